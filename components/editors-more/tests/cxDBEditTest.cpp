// The dataset default-values provider: answers from an open dataset's field, base defaults for
// a closed one, references cleared when the field or data source goes, and the answers reaching
// an editor's properties.
#include <gtest/gtest.h>

#include "components/editors-more/cxBlobEdit.h"
#include "components/editors-more/cxDBEdit.h"
#include "components/editors/cxTextEdit.h"
#include "memdata/RxMemDS.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/runtime/Locale.h"

namespace {

template <class T>
using OwnedPtr = std::unique_ptr<T, orv::FreeDeleter>;

// An open table without records, plus a data source on it. Root owns both components, so Data and
// Source are plain pointers that must not be deleted through the struct; a test that frees one
// early must not use its pointer again.
struct TownData {
  TownData() : Root(new TComponent(nullptr)) {
    Data = new TRxMemoryData(Root.get());
    // The definitions have to be in place before Open, which makes the fields that the tests look
    // up by name.
    Data->GetFieldDefs().Add("CITY", ftString, 40);
    Data->GetFieldDefs().Add("LON", ftFloat);
    Data->GetFieldDefs().Add("ID", ftInteger);
    Data->Open();
    Source = new TDataSource(Root.get());
    Source->SetDataSet(Data);
  }
  OwnedPtr<TComponent> Root;
  TRxMemoryData* Data;
  TDataSource* Source;
};

}  // namespace

// One provider is taken through three states: a float field, a string field that becomes
// read-only, and a closed dataset. Each block relies on the state left by the one before, so the
// order matters.
TEST(cxDBEditDefaults, AnswersFromTheOpenField) {
  orv::TLocaleScope english(orv::TLocaleProfile::EnglishUS);
  TownData towns;
  OwnedPtr<TcxCustomDBEditDefaultValuesProvider> provider(new TcxCustomDBEditDefaultValuesProvider(nullptr));
  auto* lon = static_cast<TFloatField*>(towns.Data->FieldByName("LON"));
  lon->SetDisplayFormat("0.00");
  lon->SetPrecision(3);
  lon->SetMaxValue(1.23456789);
  provider->SetField(lon);
  provider->SetDataSource(towns.Source);
  EXPECT_EQ(provider->DefaultDisplayFormat(), "0.00");
  EXPECT_FALSE(provider->UsesFieldDisplayText()) << "a numeric format goes to the editor";
  EXPECT_TRUE(provider->IsFloatValue());
  // The precision of 3 counts significant digits, not decimals: 1.23456789 becomes 1.23, where
  // three decimals would give 1.235.
  EXPECT_EQ(provider->DefaultMaxValue(), 1.23);
  EXPECT_EQ(provider->DefaultPrecision(), 3);
  EXPECT_EQ(provider->DefaultAlignment(), taRightJustify);
  provider->SetField(towns.Data->FieldByName("CITY"));
  // The length is the size given to CITY in its field definition.
  EXPECT_EQ(provider->DefaultMaxLength(), 40);
  EXPECT_TRUE(provider->IsModifiable());
  towns.Data->FieldByName("CITY")->SetReadOnly(true);
  EXPECT_TRUE(provider->DefaultReadOnly());
  EXPECT_FALSE(provider->IsModifiable());
  // Read-only stops modification but not entering edit mode, so the two answers differ for the
  // same field.
  EXPECT_TRUE(provider->CanEnterEditMode());
  towns.Data->Close();
  // Closing frees the dataset's own fields: the provider lets go of its field and answers the
  // base defaults.
  EXPECT_EQ(provider->GetField(), nullptr);
  EXPECT_FALSE(provider->DefaultReadOnly());
  EXPECT_EQ(provider->DefaultMaxLength(), 0);
  EXPECT_FALSE(provider->IsModifiable());
  // No longer the 3 set on LON: without a field the provider falls back to 15.
  EXPECT_EQ(provider->DefaultPrecision(), 15);
}

// The provider tracks its field and its data source separately, so the two are freed one at a
// time, source first.
TEST(cxDBEditDefaults, FreedComponentsAreForgotten) {
  TownData towns;
  OwnedPtr<TcxCustomDBEditDefaultValuesProvider> provider(new TcxCustomDBEditDefaultValuesProvider(nullptr));
  provider->SetField(towns.Data->FieldByName("ID"));
  provider->SetDataSource(towns.Source);
  towns.Source->Free();
  EXPECT_EQ(provider->GetDataSource(), nullptr);
  // The field belongs to the dataset, which is still open, so it outlives the source; edit mode is
  // refused all the same.
  EXPECT_NE(provider->GetField(), nullptr);
  EXPECT_FALSE(provider->CanEnterEditMode());
  towns.Data->Free();
  EXPECT_EQ(provider->GetField(), nullptr);
  EXPECT_FALSE(provider->HasActiveData());
}

TEST(cxDBEditDefaults, DisplayFormatAndReadOnlyReachTheEditorsProperties) {
  TownData towns;
  OwnedPtr<TcxCustomDBEditDefaultValuesProvider> provider(new TcxCustomDBEditDefaultValuesProvider(nullptr));
  auto* lon = static_cast<TFloatField*>(towns.Data->FieldByName("LON"));
  lon->SetDisplayFormat("0.000");
  lon->SetReadOnly(true);
  // No data source is set here: the field alone is enough for the format and the read-only flag.
  provider->SetField(lon);
  OwnedPtr<TcxTextEditProperties> properties(new TcxTextEditProperties(nullptr));
  // Checked before the provider is attached, which shows that the later true comes from the field.
  EXPECT_FALSE(properties->GetReadOnly());
  properties->SetDefaultValuesProvider(provider.get());
  EXPECT_EQ(properties->GetDisplayFormat(), "0.000");
  EXPECT_TRUE(properties->GetReadOnly());
  properties->SetDisplayFormat("0.0");
  EXPECT_EQ(properties->GetDisplayFormat(), "0.0") << "an assigned format wins";
  // Detached while both objects are still alive.
  properties->SetDefaultValuesProvider(nullptr);
}

// A BLOB editor left to decide its kind asks the field: memo texts (an Oracle CLOB among them)
// open the memo popup, graphics the picture popup, other BLOBs none.
TEST(cxDBEditDefaults, TheFieldsTypeDecidesTheKindOfAnAutomaticBlobEditor) {
  struct Case {
    TFieldType Type;
    TcxBlobEditKind Kind;
  };
  const Case cases[] = {{ftMemo, bekMemo}, {ftOraClob, bekMemo}, {ftGraphic, bekPict}, {ftBlob, bekBlob}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Type));
    // The field type is fixed by its definition, so each case builds its own table. Locals are
    // destroyed in reverse order, so the properties and the provider go before the root that owns
    // the dataset and source.
    OwnedPtr<TComponent> root(new TComponent(nullptr));
    auto* data = new TRxMemoryData(root.get());
    data->GetFieldDefs().Add("DATA", c.Type);
    data->Open();
    auto* source = new TDataSource(root.get());
    source->SetDataSet(data);
    OwnedPtr<TcxCustomDBEditDefaultValuesProvider> provider(new TcxCustomDBEditDefaultValuesProvider(nullptr));
    provider->SetDataSource(source);
    provider->SetField(data->FieldByName("DATA"));
    OwnedPtr<TcxBlobEditProperties> properties(new TcxBlobEditProperties(nullptr));
    properties->SetDefaultValuesProvider(provider.get());
    // Detection needs the provider attached and its field set, since the kind is derived from the
    // field's type.
    properties->AutoDetectBlobKind();
    EXPECT_EQ(properties->GetBlobEditKind(), c.Kind);
    properties->SetDefaultValuesProvider(nullptr);
  }
}
