#include "app/UDM.h"

#include "dbf/DsDatabase.h"
#include "dbf/DsDbfTable.h"
#include "memdata/RxMemDS.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/WinTypes.h"

TDM* DM = nullptr;

namespace {

// The data module as the form designer left it: UDM.form beside this unit, embedded by the build.
// Both tables store the field definitions the program expects of ORVANE.DBF; they are opened
// without persistent fields, so the engine takes the file's own descriptors.
const char kDataModuleDescription[] = {
#include "UDM.form.inc"
    0};

struct TDataModuleDescription {
  TDataModuleDescription() { orv::RegisterFormDescription("TDM", kDataModuleDescription); }
};
const TDataModuleDescription kDescription;

}  // namespace

AnsiString TDM::DataFolder() const { return ExtractFilePath(Application->GetExeName()) + "DB\\"; }

void TDM::DataModuleCreate(TObject* sender) {
  DataReady = false;
  try {
    DsDatabase->SetDatabaseName(DataFolder());
    DsDatabase->SetConnected(true);
    tblOrvane->SetFilter(AnsiString());
    tblOrvane->SetFiltered(false);
    tblOrvane->SetActive(true);
    DataReady = true;
  } catch (const Exception&) {
    // The reason (no folder, no file, a file of another kind) is not shown: one box names them.
    Application->MessageBox(orv::ConnectionErrorText(), "Ошибка"_a, MB_ICONERROR);
  }
}

void TDM::DataModuleDestroy(TObject* sender) {
  if (DataReady) DsDatabase->SetConnected(false);
}

namespace orv {

AnsiString ConnectionErrorText() {
  // Each break is LF then CR, as the box has always shown it.
  const AnsiString lineBreak = "\n\r";
  return "Ошибка подключения к базе:"_a + lineBreak + "либо не найден файл DB\\Orvane.DBF,"_a + lineBreak +
         "либо у него неверный формат!"_a;
}

}  // namespace orv

ORV_PUBLISH(TDM) {
  using T = TDM;
  p.Method("DataModuleCreate", &T::DataModuleCreate);
  p.Method("DataModuleDestroy", &T::DataModuleDestroy);
  p.Field("DsDatabase", &T::DsDatabase);
  p.Field("tblOrvane", &T::tblOrvane);
  p.Field("tblCountry_City", &T::tblCountry_City);
  p.Field("mdCountry_City", &T::mdCountry_City);
}
