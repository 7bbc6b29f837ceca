/*
 * Answers an editor's questions about its defaults from the linked dataset field, and falls back
 * to inherited or neutral answers while that field's dataset is closed. HasActiveData is the gate
 * in front of the field's metadata; DefaultPrecision and CanEnterEditMode do not pass through it.
 * The field and the data source are linked independently and owned by neither the provider nor
 * each other here: one notifier watches both, and ComponentFreed drops the link to whichever is
 * freed.
 */
#include "components/editors-more/cxDBEdit.h"

#include "components/data/cxDBData.h"
#include "components/foundation/cxClasses.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/runtime/SysUtils.h"

TcxCustomDBEditDefaultValuesProvider::TcxCustomDBEditDefaultValuesProvider(TPersistent* owner)
    : TcxCustomEditDefaultValuesProvider(owner), FFreeNotifier(new TcxFreeNotificator(nullptr)) {
  FFreeNotifier->SetOnFreeNotification(
      TcxFreeNotificationEvent(this, &TcxCustomDBEditDefaultValuesProvider::ComponentFreed));
}

// The handler is detached while the object is still whole, so a notification arriving during
// destruction cannot call ComponentFreed on it. The notifier itself is freed later, in the
// destructor.
void TcxCustomDBEditDefaultValuesProvider::BeforeDestruction() {
  if (FFreeNotifier) FFreeNotifier->SetOnFreeNotification({});
  inherited::BeforeDestruction();
}

TcxCustomDBEditDefaultValuesProvider::~TcxCustomDBEditDefaultValuesProvider() { orv::Free(FFreeNotifier); }

// Whatever is not the current data source is taken to be the field. This holds because
// SetDataSource and SetField are the places that add senders, and both remove the old one first.
void TcxCustomDBEditDefaultValuesProvider::ComponentFreed(TComponent* sender) {
  if (sender == FDataSource)
    FDataSource = nullptr;
  else
    FField = nullptr;
}

void TcxCustomDBEditDefaultValuesProvider::SetDataSource(TDataSource* value) {
  if (value == FDataSource) return;
  // The old source must leave the notifier before the pointer changes. If it stayed and were freed
  // later, ComponentFreed would not recognise it and would clear FField instead.
  if (FDataSource) FFreeNotifier->RemoveSender(FDataSource);
  FDataSource = value;
  if (FDataSource) FFreeNotifier->AddSender(FDataSource);
}

void TcxCustomDBEditDefaultValuesProvider::SetField(TField* value) {
  if (value == FField) return;
  if (FField) FFreeNotifier->RemoveSender(FField);
  FField = value;
  if (FField) FFreeNotifier->AddSender(FField);
}

// The order of the tests guards the pointers: field, then dataset, then state. Any state other
// than dsInactive counts, so browsing is enough.
Boolean TcxCustomDBEditDefaultValuesProvider::HasActiveData() {
  return FField && FField->GetDataSet() && FField->GetDataSet()->GetState() != dsInactive;
}

// The field is not consulted. With AutoEdit on, the answer is true in any state; with it off, only
// dsEdit and dsInsert give true.
Boolean TcxCustomDBEditDefaultValuesProvider::CanEnterEditMode() {
  if (!FDataSource) return false;
  const TDataSetState state = FDataSource->GetState();
  return FDataSource->GetAutoEdit() || state == dsEdit || state == dsInsert;
}

TAlignment TcxCustomDBEditDefaultValuesProvider::DefaultAlignment() {
  return HasActiveData() ? FField->GetAlignment() : inherited::DefaultAlignment();
}

// A type not listed gives 0, the same answer as no active data, so 0 alone does not tell the two
// apart.
Integer TcxCustomDBEditDefaultValuesProvider::DefaultBlobKind() {
  if (!HasActiveData()) return 0;
  switch (FField->GetDataType()) {
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return 3;
    case ftGraphic: return 2;
    case ftParadoxOle:
    case ftDBaseOle: return 4;
    default: return 0;
  }
}

// A read-only field fails at once. Otherwise a field that cannot be modified itself still passes
// when CanModifyLookupField accepts it.
Boolean TcxCustomDBEditDefaultValuesProvider::IsModifiable() {
  return !DefaultReadOnly() && HasActiveData() && (FField->GetCanModify() || CanModifyLookupField(FField));
}

// Only numeric fields supply a format. A date field's own format is not returned here, and
// UsesFieldDisplayText relies on that empty result.
AnsiString TcxCustomDBEditDefaultValuesProvider::DefaultDisplayFormat() {
  if (!HasActiveData()) return {};
  if (auto* numeric = dynamic_cast<TNumericField*>(FField)) return numeric->GetDisplayFormat();
  return {};
}

AnsiString TcxCustomDBEditDefaultValuesProvider::DefaultEditFormat() {
  if (!HasActiveData()) return {};
  if (auto* numeric = dynamic_cast<TNumericField*>(FField)) return numeric->GetEditFormat();
  return {};
}

AnsiString TcxCustomDBEditDefaultValuesProvider::DefaultEditMask() {
  return HasActiveData() ? FField->GetEditMask() : AnsiString();
}

Boolean TcxCustomDBEditDefaultValuesProvider::IsFloatValue() {
  if (!HasActiveData()) return false;
  const TFieldType type = FField->GetDataType();
  return type == ftFloat || type == ftCurrency || type == ftBCD;
}

Integer TcxCustomDBEditDefaultValuesProvider::DefaultMaxLength() {
  if (!HasActiveData()) return 0;
  const TFieldType type = FField->GetDataType();
  return (type == ftString || type == ftWideString) ? FField->GetSize() : 0;
}

namespace {

// A float limit as the field shows it: the general format at the field's precision, read back.
Double DBEditFloatLimit(Double value, Integer precision) {
  // Digits stay within 1 to 18: a precision of 0 becomes 1, and 25 becomes 18. At precision 5,
  // 1234.567 is written as 1234.6 and read back as that number; text that cannot be read back
  // yields the unrounded value.
  const Integer digits = std::max(1, std::min(precision, 18));
  return StrToFloatDef(FloatToStrF(value, ffGeneral, digits, digits), value);
}

}  // namespace

// The inherited limit applies only without active data. An open field of a class not tested below
// gives 0 instead.
Double TcxCustomDBEditDefaultValuesProvider::DefaultMaxValue() {
  Double result = inherited::DefaultMaxValue();
  if (!HasActiveData()) return result;
  if (auto* integer = dynamic_cast<TIntegerField*>(FField)) return integer->GetMaxValue();
  if (auto* bcd = dynamic_cast<TBCDField*>(FField)) return bcd->GetMaxValue();
  if (auto* real = dynamic_cast<TFloatField*>(FField)) return DBEditFloatLimit(real->GetMaxValue(), real->GetPrecision());
  return 0;
}

Double TcxCustomDBEditDefaultValuesProvider::DefaultMinValue() {
  Double result = inherited::DefaultMinValue();
  if (!HasActiveData()) return result;
  if (auto* integer = dynamic_cast<TIntegerField*>(FField)) return integer->GetMinValue();
  if (auto* bcd = dynamic_cast<TBCDField*>(FField)) return bcd->GetMinValue();
  if (auto* real = dynamic_cast<TFloatField*>(FField)) return DBEditFloatLimit(real->GetMinValue(), real->GetPrecision());
  return 0;
}

// Needs no open dataset, since it reads the field object alone. A null field fails the cast and
// takes the inherited answer.
Integer TcxCustomDBEditDefaultValuesProvider::DefaultPrecision() {
  if (auto* real = dynamic_cast<orv::TRealField*>(FField)) return real->GetPrecision();
  return inherited::DefaultPrecision();
}

Boolean TcxCustomDBEditDefaultValuesProvider::DefaultReadOnly() { return HasActiveData() && FField->GetReadOnly(); }

Boolean TcxCustomDBEditDefaultValuesProvider::DefaultRequired() { return HasActiveData() && FField->GetRequired(); }

Boolean TcxCustomDBEditDefaultValuesProvider::IsBlobValue() { return HasActiveData() && FField->IsBlob(); }

Boolean TcxCustomDBEditDefaultValuesProvider::IsCurrency() {
  if (!HasActiveData()) return false;
  if (auto* real = dynamic_cast<orv::TRealField*>(FField)) return real->GetCurrency();
  return false;
}

// An OnGetText handler settles the answer before any format is looked at. A currency field with an
// empty display format and no handler gives true when formatsItself is true, and false otherwise.
Boolean TcxCustomDBEditDefaultValuesProvider::HasDefaultDisplayFormat(Boolean formatsItself) {
  if (!HasActiveData()) return false;
  if (FField->GetOnGetText()) return true;
  Boolean result = false;
  if (auto* real = dynamic_cast<orv::TRealField*>(FField)) result = result || (formatsItself && real->GetCurrency());
  if (auto* date = dynamic_cast<TDateTimeField*>(FField)) result = result || !date->GetDisplayFormat().empty();
  if (auto* numeric = dynamic_cast<TNumericField*>(FField)) result = result || !numeric->GetDisplayFormat().empty();
  return result;
}

Boolean TcxCustomDBEditDefaultValuesProvider::UsesFieldDisplayText() {
  return HasDefaultDisplayFormat(false) && DefaultDisplayFormat().empty();
}

Boolean TcxCustomDBEditDefaultValuesProvider::HasSetTextHandler() {
  return HasActiveData() && bool(FField->GetOnSetText());
}

// Without active data every character is accepted. The cast keeps the index within 0 to 255 where
// char is signed.
Boolean TcxCustomDBEditDefaultValuesProvider::IsValidCharacter(char c) {
  return !HasActiveData() || FField->GetValidChars().test(static_cast<unsigned char>(c));
}
