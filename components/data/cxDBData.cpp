#include "components/data/cxDBData.h"

#include <algorithm>
#include <memory>

#include "components/data/cxDBDataInternal.h"
#include "components/data/cxDataConsts.h"
#include "components/data/cxVariants.h"
#include "components/foundation/cxClasses.h"
#include "platform/dataset/Params.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

namespace orv::cxdbdata_internal {

Boolean IsEditState(TDataSet* dataSet) {
  const TDataSetState state = dataSet->GetState();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

}  // namespace orv::cxdbdata_internal

using namespace orv::cxdbdata_internal;

namespace {

[[noreturn]] void RaiseDBControllerError(const TResStringRec& rec) {
  throw EcxInvalidDataControllerOperation(GetLocalizedResourceString(&rec));
}

Boolean SameValueTypeClass(TcxValueTypeClass a, TcxValueTypeClass b) { return TClass(a) == TClass(b); }

Boolean IsIdentifier(const AnsiString& name) {
  auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) {
    return letter(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9');
  });
}

TcxDBDataField* AsDBField(TcxCustomDataField* field) { return dynamic_cast<TcxDBDataField*>(field); }

// The dataset field a value definition belongs to, or nil.
TcxDBDataField* DBFieldOfDef(TcxValueDef* def) { return dynamic_cast<TcxDBDataField*>(def->GetLinkedObject()); }

// Watches a table whose record was being edited when the view that filtered it went: the filter
// goes once that edit is posted or cancelled (changing it before would post the record). Owned
// by the table, it goes with it; one serves every view gone from the table.
class TFilterGiveBackAfterEdit : public TDataSource {
 public:
  TFilterGiveBackAfterEdit(TDataSet* dataSet, const AnsiString& text) : TDataSource(dataSet), FText(text) {
    SetOnStateChange(TNotifyEvent(this, &TFilterGiveBackAfterEdit::StateChanged));
    SetDataSet(dataSet);
  }
  void Renew(const AnsiString& text) {
    FText = text;
    FPending = true;
  }

 private:
  void StateChanged(TObject* sender) {
    if (!FPending) return;
    TDataSet* dataSet = GetDataSet();
    if (dataSet && dataSet->GetActive() && orv::cxdbdata_internal::IsEditState(dataSet)) return;
    FPending = false;
    if (!dataSet) return;
    // A view put over the table meanwhile may have given it the same conditions: they stay.
    for (TcxDBDataProvider* provider : TcxDBDataProvider::ProvidersOf(dataSet)) {
      auto* other = dynamic_cast<TcxDBDataFilterCriteria*>(provider->DataController()->FindFilter());
      if (other && other->GetFilteredDataSet() == dataSet && other->GetDataSetFilterText() == FText) return;
    }
    GiveBackFilterOfViewGone(dataSet, FText);
  }

  AnsiString FText;
  Boolean FPending = true;
};

}  // namespace

// The filter a freed view's conditions gave a table goes, when the table still holds it. A
// table whose record is being edited gives it back when the edit ends.
void orv::cxdbdata_internal::GiveBackFilterOfViewGone(TDataSet* given, const AnsiString& text) {
  if (given->GetComponentState().Contains(csDestroying) || given->GetFilter() != text ||
      (!given->GetFiltered() && text.empty()))
    return;
  if (given->GetActive() && orv::cxdbdata_internal::IsEditState(given)) {
    for (Integer i = 0; i < given->GetComponentCount(); ++i)
      if (auto* watch = dynamic_cast<TFilterGiveBackAfterEdit*>(given->GetComponent(i))) {
        watch->Renew(text);
        return;
      }
    new TFilterGiveBackAfterEdit(given, text);
    return;
  }
  given->DisableControls();
  try {
    given->SetFiltered(false);
    given->SetFilter(AnsiString());
  } catch (...) {
  }
  try {
    given->EnableControls();
  } catch (...) {
  }
}

// ==== Field routines =========================================================================

Boolean orv::IsLargeObjectFieldType(TFieldType type) {
  return type == ftBytes || type == ftVarBytes || (type >= ftBlob && type <= ftCursor) || (type >= ftADT && type <= ftDataSet);
}

TcxValueTypeClass GetFieldValueTypeClass(TField* field) {
  if (!field) return TcxStringValueType::StaticClass();
  switch (field->GetDataType()) {
    case ftString:
      return TcxStringValueType::StaticClass();
    case ftSmallint:
      return TcxSmallintValueType::StaticClass();
    case ftInteger:
    case ftAutoInc:
      return TcxIntegerValueType::StaticClass();
    case ftWord:
      return TcxWordValueType::StaticClass();
    case ftBoolean:
      return TcxBooleanValueType::StaticClass();
    case ftFloat:
    case ftCurrency:
      return TcxFloatValueType::StaticClass();
    case ftBCD:
      return TcxCurrencyValueType::StaticClass();
    case ftDate:
    case ftTime:
    case ftDateTime:
      return TcxDateTimeValueType::StaticClass();
    case ftWideString:
      return TcxWideStringValueType::StaticClass();
    case ftLargeint:
      return TcxLargeIntValueType::StaticClass();
    case ftTimeStamp:
      return TcxSQLTimeStampValueType::StaticClass();
    case ftFMTBcd:
      return TcxFMTBcdValueType::StaticClass();
    default:
      return TcxVariantValueType::StaticClass();
  }
}

Boolean IsFieldDisplayTextStored(TField* field, Boolean flag) {
  if (!field) return false;
  if (field->GetOnGetText() || !field->GetEditMask().empty()) return true;
  const TFieldType type = field->GetDataType();
  if (orv::IsLargeObjectFieldType(type) || type == ftBoolean) return flag;
  if (auto* numeric = dynamic_cast<TNumericField*>(field)) {
    if (!numeric->GetDisplayFormat().empty() || !numeric->GetEditFormat().empty()) return true;
    auto* real = dynamic_cast<orv::TRealField*>(field);
    return real && real->GetCurrency();
  }
  if (auto* dateTime = dynamic_cast<TDateTimeField*>(field)) return !dateTime->GetDisplayFormat().empty();
  return false;
}

Boolean IsCurrencyField(TField* field) {
  auto* real = dynamic_cast<orv::TRealField*>(field);
  return real && real->GetCurrency() && real->GetDisplayFormat().empty() && !field->GetOnGetText();
}

Boolean CanModifyField(TField* field, Boolean anyType) {
  if (!field || !field->GetCanModify()) return false;
  return anyType || !orv::IsLargeObjectFieldType(field->GetDataType()) || bool(field->GetOnSetText());
}

Boolean CanModifyLookupField(TField* field) {
  TDataSet* dataSet = field ? field->GetDataSet() : nullptr;
  if (!dataSet) return false;
  const std::vector<AnsiString> names = orv::ExtractFieldNames(field->GetKeyFields());
  if (names.empty()) return false;
  for (const AnsiString& name : names) {
    TField* keyField = dataSet->FindField(name);
    if (!keyField || !keyField->GetCanModify()) return false;
  }
  return true;
}

void QuoteFieldName(AnsiString& name) {
  if (!IsIdentifier(name)) name = "[" + name + "]";
}

AnsiString GetFilterFieldName(TField* field, Boolean ignoreOrigin) {
  if (!field) return AnsiString();
  AnsiString name = ignoreOrigin ? AnsiString() : field->GetOrigin();
  if (name.empty()) {
    name = field->GetFieldName();
    QuoteFieldName(name);
  }
  return name;
}

Boolean SameFieldName(const AnsiString& name1, const AnsiString& name2) {
  return AnsiUpperCase(name1) == AnsiUpperCase(name2);
}

Integer GetFieldNameCount(const AnsiString& names) { return Integer(orv::ExtractFieldNames(names).size()); }

Boolean HasSeveralFieldNames(const AnsiString& names) { return GetFieldNameCount(names) > 1; }

void SplitFieldNames(const AnsiString& names, TStrings* list) {
  list->Clear();
  for (const AnsiString& name : orv::ExtractFieldNames(names)) list->Add(name);
}

Variant ReadFieldValue(TField* field) {
  if (auto* wide = dynamic_cast<TWideStringField*>(field)) return wide->IsNull() ? Null() : Variant(wide->GetAsWideString());
  // Every field class answers Null for a null value.
  return field->GetAsVariant();
}

Variant ReadFieldValues(TDataSet* dataSet, const std::vector<TField*>& fields) {
  if (fields.empty()) return Null();
  if (fields.size() == 1) return ReadFieldValue(fields.front());
  Variant result = VarArrayCreate(0, Integer(fields.size()) - 1, varVariant);
  for (std::size_t i = 0; i < fields.size(); ++i) result.PutElement(Integer(i), ReadFieldValue(fields[i]));
  return result;
}

void WriteFieldValue(TField* field, const Variant& value) {
  const TVarType type = VarType(value);
  if (dynamic_cast<TDateTimeField*>(field) && (type == varDouble || type == varSingle || type == varCurrency))
    field->SetAsDateTime(value.AsDouble());
  else
    field->SetAsVariant(value);
}

void WriteFieldValues(TDataSet* dataSet, const std::vector<TField*>& fields, const Variant& value) {
  if (fields.size() == 1) {
    WriteFieldValue(fields.front(), value);
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) WriteFieldValue(fields[i], value.GetElement(Integer(i)));
}

Boolean CheckKeyValues(TDataSet* dataSet, const AnsiString& names, const Variant& value) {
  if (!dataSet) return false;
  const std::vector<AnsiString> list = orv::ExtractFieldNames(names);
  if (list.empty()) return false;
  std::vector<TField*> fields;
  for (const AnsiString& name : list) {
    TField* field = dataSet->FindField(name);
    if (!field) return false;
    fields.push_back(field);
  }
  auto fits = [](TField* field, const Variant& v) { return !v.IsNull() || field->GetDataType() != ftAutoInc; };
  if (value.IsArray()) {
    if (VarArrayDimCount(value) != 1 || value.HighBound() - value.LowBound() + 1 != Integer(fields.size())) return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (!fits(fields[i], value.GetElement(value.LowBound() + Integer(i)))) return false;
    return true;
  }
  return fields.size() == 1 && fits(fields.front(), value);
}

// ==== Dataset field ==========================================================================

TcxDBDataField::TcxDBDataField(TcxCustomDataFieldList* fieldList) : TcxCustomDataField(fieldList) {}

TcxDBDataController* TcxDBDataField::DataController() const {
  return static_cast<TcxDBDataController*>(OwnerController());
}

void TcxDBDataField::TakeOverValueDef(TcxCustomDataField* source) {
  inherited::TakeOverValueDef(source);
  auto* dbSource = AsDBField(source);
  if (!dbSource) return;
  FField = dbSource->FField;
  FIsCurrency = dbSource->FIsCurrency;
  dbSource->FField = nullptr;
  FFields = std::move(dbSource->FFields);
  dbSource->FFields.clear();
  for (TcxDBDataField* field : FFields) field->FParentField = this;
}

void TcxDBDataField::ComponentRemoved(TComponent* component) {
  if (GetReferenceField() || component != FField) return;
  TcxDBDataProvider* provider = DataController()->GetDBProvider();
  TDataSet* dataSet = provider->GetDataSet();
  if (provider->IsInFirst() && provider->GetDBDataLink()->GetActive() && dataSet && !dataSet->GetActive())
    provider->SetFieldsRecreated(true);
  FField = nullptr;
  if (provider->GetLockCount() == 0) provider->LayoutChanged(1);
}

Boolean TcxDBDataField::CanModify(Integer editValueSource) {
  if (IsUnbound()) return inherited::CanModify(editValueSource);
  TField* field = GetField();
  if (!inherited::CanModify(editValueSource) || !field) return false;
  if (IsLookup()) {
    if (editValueSource != 2) return false;
    for (Integer i = 0; i < GetFieldCount(); ++i)
      if (!GetFieldItem(i)->CanModify(0)) return false;
    return true;
  }
  return CanModifyField(field, editValueSource == 0);
}

Boolean TcxDBDataField::IsUnbound() {
  return !GetIsInternal() && FFieldName.empty() && !GetField() && GetValueDef() != nullptr;
}

Boolean TcxDBDataField::IsValueDefInternal() {
  TcxDBDataController* controller = DataController();
  if (GetField()) return controller->IsGridMode();
  return !controller->IsInUnboundCopy();
}

TField* TcxDBDataField::GetField() const {
  if (auto* reference = AsDBField(GetReferenceField())) return reference->FField;
  return FField;
}

void TcxDBDataField::SetField(TField* value) {
  if (value && value->GetComponentState().Contains(csDestroying)) value = nullptr;
  if (value == FField) return;
  FField = value;
  if (value && DataController()->FFieldNotifier) value->FreeNotification(DataController()->FFieldNotifier);
  ClearFields();
}

Boolean TcxDBDataField::GetIsCurrency() const {
  if (auto* reference = AsDBField(GetReferenceField())) return reference->FIsCurrency;
  return FIsCurrency;
}

Integer TcxDBDataField::GetFieldCount() const {
  if (auto* reference = AsDBField(GetReferenceField())) return Integer(reference->FFields.size());
  return Integer(FFields.size());
}

TcxDBDataField* TcxDBDataField::GetFieldItem(Integer index) const {
  if (auto* reference = AsDBField(GetReferenceField())) return reference->FFields.at(std::size_t(index));
  return FFields.at(std::size_t(index));
}

Boolean TcxDBDataField::IsLookup() const {
  TField* field = GetField();
  return field && field->GetLookup();
}

void TcxDBDataField::AddField(TcxDBDataField* field) {
  if (field->FParentField) throw EcxInvalidDataControllerOperation("ADataField.FParentField <> nil");
  if (std::find(FFields.begin(), FFields.end(), field) != FFields.end()) return;
  FFields.push_back(field);
  field->FParentField = this;
}

void TcxDBDataField::RemoveField(TcxDBDataField* field) {
  const auto it = std::find(FFields.begin(), FFields.end(), field);
  if (it == FFields.end()) return;
  FFields.erase(it);
  field->FParentField = nullptr;
}

void TcxDBDataField::ClearFields() {
  while (!FFields.empty()) FFields.back()->Free();  // each leaves the list in its teardown
}

void TcxDBDataField::BeforeDestruction() {
  if (FParentField) FParentField->RemoveField(this);
  ClearFields();
  inherited::BeforeDestruction();
}

// ==== Reader =================================================================================

namespace {

// How a reader reads a definition's field.
enum : Byte {
  kReadNone,     // no dataset field
  kReadWide,     // Unicode text
  kReadText,     // plain text, GetValueText gives what GetAsVariant holds
  kReadFloat,    // a double, GetValueFloat gives what GetAsVariant holds
  kReadVariant,  // any other field
};

Byte ReadKindOf(TField* field) {
  if (!field) return kReadNone;
  const TClass c = field->ClassType();
  if (c == TStringField::StaticClass()) return kReadText;
  if (c == TFloatField::StaticClass() || c == TCurrencyField::StaticClass() || c == TBCDField::StaticClass())
    return kReadFloat;
  if (dynamic_cast<TWideStringField*>(field)) return kReadWide;
  return kReadVariant;
}

}  // namespace

const TcxValueDefDBReader::TFieldRead& TcxValueDefDBReader::Find(TcxValueDef* def) {
  std::size_t i = 0;
  while (i < FReads.size() && FReads[i].Def != def) ++i;
  if (i < FReads.size() && IsCurrent(FReads[i])) {
    FNextRead = i + 1;
    return FReads[i];
  }
  TcxDBDataField* dataField = DBFieldOfDef(def);
  TField* field = dataField ? dataField->GetField() : nullptr;
  const Byte kind = ReadKindOf(field);
  TFieldDirectRead direct;
  if (kind == kReadText || kind == kReadFloat) FindFieldDirectRead(field, direct);
  const TFieldRead read{def, dataField, field, kind, direct};
  if (i < FReads.size())
    FReads[i] = read;
  else
    FReads.push_back(read);
  FNextRead = i + 1;
  return FReads[i];
}

AnsiString TcxValueDefDBReader::ProvideDisplayText(TcxValueDef* def) {
  if (TField* field = Resolve(def).Field) return field->GetDisplayText();
  return inherited::ProvideDisplayText(def);
}

Variant TcxValueDefDBReader::ProvideValue(TcxValueDef* def) {
  const TFieldRead& read = Resolve(def);
  switch (read.Kind) {
    case kReadNone:
      return inherited::ProvideValue(def);
    case kReadWide: {
      auto* wide = static_cast<TWideStringField*>(read.Field);
      return wide->IsNull() ? Null() : Variant(wide->GetAsWideString());
    }
    default:
      return read.Field->GetAsVariant();
  }
}

Boolean TcxValueDefDBReader::SkipsValueDef(TcxValueDef* def) {
  if (TcxDBDataField* field = Resolve(def).DataField) return field->IsValueDefInternal();
  return inherited::SkipsValueDef(def);
}

Boolean TcxValueDefDBReader::ProvidesTextValue(TcxValueDef* def) {
  return ReadsFieldValues() && Resolve(def).Kind == kReadText;
}

Boolean TcxValueDefDBReader::ProvidesFloatValue(TcxValueDef* def) {
  return ReadsFieldValues() && Resolve(def).Kind == kReadFloat;
}

namespace {

// The dataset's current record buffer as the field's own read takes it, or nil where that read
// would not reach the dataset's record (no buffers yet, no current record).
TRecordBuffer CurrentRecord(TDataSet* dataSet) {
  return dataSet && dataSet->ActiveBuffer() ? dataSet->GetActiveRecordBuffer() : nullptr;
}

}  // namespace

void TcxValueDefDBReader::StartRecord() {
  FRecordPerFill = true;
  FRecordDataSet = nullptr;
  FRecord = nullptr;
}

TRecordBuffer TcxValueDefDBReader::TakeRecord(TField* field) {
  TDataSet* dataSet = field->GetDataSet();
  const TRecordBuffer record = CurrentRecord(dataSet);
  if (FRecordPerFill) {
    FRecordDataSet = dataSet;
    FRecord = record;
  }
  return record;
}

namespace {

// A value read as text or as a double where the definition's field is no longer a field of that
// kind (it went with the dataset's fields in the middle of a fill): what ProvideValue gives.
Boolean VariantText(const Variant& value, AnsiString& text) {
  if (VarIsNull(value) || VarIsEmpty(value)) return false;
  text = value.AsString();
  return true;
}

Boolean VariantFloat(const Variant& value, double& number) {
  if (VarIsNull(value) || VarIsEmpty(value)) return false;
  number = value.AsDouble();
  return true;
}

}  // namespace

Boolean TcxValueDefDBReader::ProvideTextValue(TcxValueDef* def, AnsiString& value) {
  const TFieldRead& read = Resolve(def);
  if (read.Kind != kReadText) return VariantText(ProvideValue(def), value);
  auto* field = static_cast<TStringField*>(read.Field);
  if (read.Direct.Text) {
    if (const TRecordBuffer record = DirectRecord(field)) {
      if (!read.Direct.Text(read.Direct.Source, record, value)) return false;
      // As the field's GetValueText trims.
      if (field->GetFixedChar() && field->GetTransliterate())
        while (!value.empty() && value.back() == ' ') value.pop_back();
      return true;
    }
  }
  return field->GetValueText(value);
}

Boolean TcxValueDefDBReader::ProvidesStoredText(TcxValueDef* def) {
  return ReadsFieldValues() && Resolve(def).Kind == kReadText;
}

Boolean TcxValueDefDBReader::ProvideStoredText(TcxValueDef* def, TStoredText& text) {
  const TFieldRead& read = Resolve(def);
  auto* field = static_cast<TStringField*>(read.Field);
  if (read.Kind == kReadText && read.Direct.StoredText) {
    if (const TRecordBuffer record = DirectRecord(field)) {
      TFieldStoredText stored;
      if (!read.Direct.StoredText(read.Direct.Source, record, stored)) return false;
      Integer length = stored.Length;
      // As the field's GetValueText trims (the characters, after translation).
      if (field->GetFixedChar() && field->GetTransliterate()) {
        if (stored.Table)
          while (length > 0 && stored.Table[stored.Bytes[length - 1]] == ' ') --length;
        else
          while (length > 0 && stored.Bytes[length - 1] == ' ') --length;
      }
      text.Bytes = stored.Bytes;
      text.Length = length;
      text.Table = stored.Table;
      return true;
    }
  }
  if (!ProvideTextValue(def, FText)) return false;
  text.Bytes = reinterpret_cast<const Byte*>(FText.data());
  text.Length = Integer(FText.size());
  text.Table = nullptr;
  return true;
}

Boolean TcxValueDefDBReader::ProvidesColumn(TcxValueDef* def) {
  if (!ReadsFieldValues()) return false;
  const TFieldRead& read = Resolve(def);
  if (read.Kind == kReadText) return read.Direct.StoredTexts != nullptr;
  if (read.Kind == kReadFloat) return read.Direct.Floats != nullptr;
  return false;
}

void TcxValueDefDBReader::ProvideStoredTexts(TcxValueDef* def, Byte* const* records, Integer count, TStoredText* texts) {
  const TFieldRead& read = Resolve(def);
  auto* field = static_cast<TStringField*>(read.Field);
  // Read straight into the storage's column, then trimmed as ProvideStoredText trims.
  read.Direct.StoredTexts(read.Direct.Source, records, count, texts);
  if (!field->GetFixedChar() || !field->GetTransliterate()) return;
  for (Integer i = 0; i < count; ++i) {
    Integer length = texts[i].Length;
    const Byte* bytes = texts[i].Bytes;
    const Byte* table = texts[i].Table;
    if (length <= 0) continue;
    if (table)
      while (length > 0 && table[bytes[length - 1]] == ' ') --length;
    else
      while (length > 0 && bytes[length - 1] == ' ') --length;
    texts[i].Length = length;
  }
}

void TcxValueDefDBReader::ProvideFloatValues(TcxValueDef* def, Byte* const* records, Integer count, double* values,
                                             bool* assigned) {
  const TFieldRead& read = Resolve(def);
  read.Direct.Floats(read.Direct.Source, records, count, values, assigned);
}

Boolean TcxValueDefDBReader::ProvideFloatValue(TcxValueDef* def, double& value) {
  const TFieldRead& read = Resolve(def);
  if (read.Kind != kReadFloat) return VariantFloat(ProvideValue(def), value);
  if (read.Direct.Float)
    if (const TRecordBuffer record = DirectRecord(read.Field)) return read.Direct.Float(read.Direct.Source, record, value);
  return static_cast<orv::TRealField*>(read.Field)->GetValueFloat(value);
}

// ==== Data link ==============================================================================

TcxDBDataLink::TcxDBDataLink(TcxDBDataProvider* provider) : FProvider(provider) { SetVisualControl(true); }

void TcxDBDataLink::ActiveChanged() {
  if (!FProvider) return;
  FProvider->SetActiveChanging(true);
  try {
    FProvider->ActiveChanged(GetActive());
  } catch (...) {
    FProvider->SetActiveChanging(false);
    throw;
  }
  FProvider->SetActiveChanging(false);
  TDataSet* dataSet = GetDataSet();
  FProvider->FInSetDataSource = dataSet && dataSet->GetState() == dsInsert;
  if (!GetActive()) FLayoutChanged = false;
  // The data source may have another dataset now: criteria that filter through the dataset
  // give it their conditions (and take them out of the one left). Left with no dataset at all
  // (the data source let go of its table, or went itself), the table left gives them back too,
  // or it goes on hiding the towns of conditions no view shows for it.
  if (GetActive() || !GetDataSet()) FProvider->DataController()->CheckDataSetFilterInUse();
}

void TcxDBDataLink::DataEvent(TDataEvent event, NativeInt info) {
  inherited::DataEvent(event, info);
  // The dataset closed while its controls were disabled: the change sent when they are enabled
  // again is a layout change.
  if (event == deDisabledStateChange && info == 0) FLayoutChanged = true;
}

void TcxDBDataLink::DataSetChanged() {
  if (FProvider) FProvider->DataSetChanged();
}

void TcxDBDataLink::DataSetScrolled(Integer distance) {
  if (FProvider) FProvider->DataScrolled(distance);
}

void TcxDBDataLink::EditingChanged() {
  if (!FProvider) return;
  TDataSet* dataSet = GetDataSet();
  const Boolean editing = GetActive() && dataSet && IsEditState(dataSet);
  // Conditions kept from a dataset that was editing when the link became active on it go to it
  // once the program has posted or cancelled (not while the controller itself reads the
  // dataset: the activation runs the check when it is done).
  const Boolean editEnded = GetActive() && !editing && !FProvider->GetActiveChanging();
  const Boolean handOver = editEnded && !FProvider->DataController()->IsProviderFrozen();
  // An edit the controller's own reading gave up (a frozen walk cancels it): the conditions go
  // to the dataset once the walk is over.
  if (editEnded && !handOver) FProvider->FFilterHandOverDue = true;
  if (!FProvider->IsSyncMode()) {
    if (handOver) FProvider->DataController()->CheckDataSetFilterInUse();
    return;
  }
  if (!editing) {
    FProvider->FInSetDataSource = false;
    FProvider->KeepPostedNewItemRecord();
    FProvider->ResetEditing();
    if (handOver) FProvider->DataController()->CheckDataSetFilterInUse();
    return;
  }
  if (dataSet->GetState() == dsInsert) {
    // The link became active on a dataset already inserting, or a new buffer size reloaded the
    // buffer under an insert: the new record is mirrored (again).
    TcxDBDataController* controller = FProvider->DataController();
    if (!dataSet->ControlsDisabled() && (FProvider->FInSetDataSource || controller->IsInBufferCountUpdate()) &&
        FProvider->IsGridMode() && !FProvider->FInInsert && FProvider->GetEditingRecordIndex() == cxNullEditingRecordIndex)
      FProvider->MirrorInsert();
    FProvider->FInSetDataSource = false;
    return;
  }
  FProvider->FInSetDataSource = false;
  if (dataSet->GetState() != dsEdit) return;
  // The dataset went into edit state (through the controller or from outside): the focused
  // record becomes the editing record.
  TcxDBDataController* controller = FProvider->DataController();
  controller->BeginInternalRecordRead();
  try {
    FProvider->StartEditing();
  } catch (...) {
    controller->EndInternalRecordRead();
    throw;
  }
  controller->EndInternalRecordRead();
}

void TcxDBDataLink::UpdateData() {
  if (!FProvider) return;
  FProvider->UpdateData();
  FProvider->RecordChanged(nullptr);
  FProvider->ResetChanging();
}

void TcxDBDataLink::FocusControl(TField*& field) {
  if (!FProvider || !field) return;
  TcxDBDataController* controller = FProvider->DataController();
  for (Integer i = 0; i < controller->GetItemCount(); ++i) {
    auto* dataField = static_cast<TcxDBDataField*>(static_cast<TcxCustomDataController*>(controller)->GetItemField(i));
    if (dataField->GetField() != field) continue;
    Boolean done = false;
    controller->FocusControl(i, done);
    if (done) field = nullptr;
    return;
  }
}

void TcxDBDataLink::LayoutChanged() {
  if (!FProvider) return;
  TDataSet* dataSet = GetDataSet();
  // A delete under smart refresh announces no new layout: it is an ordinary data-set change.
  if ((dataSet && dataSet->GetState() == dsInsert) ||
      (FPreventLayoutChanged && FProvider->DataController()->IsSmartRefresh())) {
    FLayoutChanged = false;
    FPreventLayoutChanged = false;
    FProvider->DataSetChanged();
    return;
  }
  FProvider->LayoutChanged(3);
  FLayoutChanged = false;
}

void TcxDBDataLink::RecordChanged(TField* field) {
  if (FProvider) FProvider->RecordChanged(field);
}

// ==== Data mode settings =====================================================================

void TcxDBDataModeController::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TcxDBDataModeController*>(source)) {
    SetDetailInSQLMode(other->FDetailInSQLMode);
    SetDetailSyncMode(other->FDetailSyncMode);
    SetGridMode(other->FGridMode);
    SetGridModeBufferCount(other->FGridModeBufferCount);
    SetSmartRefresh(other->FSmartRefresh);
    SetInsertTracking(other->FInsertTracking);
    SetSyncMode(other->FSyncMode);
    FOnDetailFirst = other->FOnDetailFirst;
    FOnDetailIsCurrentQuery = other->FOnDetailIsCurrentQuery;
    return;
  }
  inherited::Assign(source);
}

Boolean TcxDBDataModeController::DetailIsCurrentQuery(const AnsiString& masterDetailKeyFieldNames,
                                                      const Variant& masterDetailKeyValues) {
  if (FOnDetailIsCurrentQuery)
    return FOnDetailIsCurrentQuery(this, FDataController->GetDataSet(), masterDetailKeyFieldNames,
                                   masterDetailKeyValues);
  return FDataController->GetDetailFilterAdapter()->IsCurrentQuery(FDataController->GetDataSet(),
                                                                    masterDetailKeyFieldNames, masterDetailKeyValues);
}

void TcxDBDataModeController::DetailFirst(const AnsiString& masterDetailKeyFieldNames, const Variant& masterDetailKeyValues,
                                          Boolean& reopened) {
  reopened = false;
  if (FOnDetailFirst) {
    FOnDetailFirst(this, FDataController->GetDataSet(), masterDetailKeyFieldNames, masterDetailKeyValues, reopened);
    return;
  }
  FDataController->GetDetailFilterAdapter()->SelectDetail(FDataController->GetDataSet(), masterDetailKeyFieldNames,
                                                          masterDetailKeyValues, FDetailInSQLMode, reopened);
}

// ==== Detail filter adapters =====================================================================

namespace {

// The dataset's published Params, or nil.
TParams* DetailDataSetParams(TDataSet* dataSet) {
  if (!dataSet) return nullptr;
  orv::BoundProperty bound;
  if (!orv::FindProperty(orv::Instance::Of(dataSet), "Params", bound)) return nullptr;
  return dynamic_cast<TParams*>(bound.Info->GetObject(bound.Self));
}

}  // namespace

Boolean TcxDBProviderDetailFilterAdapter::IsCurrentQuery(TDataSet* dataSet, const AnsiString& paramName,
                                                         const Variant& value) {
  TParams* params = DetailDataSetParams(dataSet);
  TParam* param = params ? params->FindParam(paramName) : nullptr;
  // By value: the parameter may hold the key in another variant type than the master's field.
  return param && SameVariants(param->GetValue(), value);
}

void TcxDBProviderDetailFilterAdapter::ReopenSQL(TDataSet* dataSet, const AnsiString& paramName, const Variant& value,
                                                 Boolean& reopened) {
  TParams* params = DetailDataSetParams(dataSet);
  TParam* param = params ? params->FindParam(paramName) : nullptr;
  // Without the parameter the query cannot be made for the key.
  if (!param) return;
  if (SameVariants(param->GetValue(), value)) {
    dataSet->First();
    return;
  }
  dataSet->DisableControls();
  try {
    dataSet->Close();
    param->SetValue(value);
    dataSet->Open();
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
  reopened = true;
}

void TcxDBProviderDetailFilterAdapter::SelectDetail(TDataSet* dataSet, const AnsiString& names, const Variant& values,
                                                    Boolean sqlMode, Boolean& reopened) {
  if (sqlMode) {
    ReopenSQL(dataSet, names, values, reopened);
    return;
  }
  if (!dataSet || !dataSet->Locate(names, values, TLocateOptions())) return;
  // A locate may stop on any record of the key (a dataset whose current record holds it already
  // stays there): the detail starts at the first of them.
  std::vector<TField*> fields;
  dataSet->GetFieldList(fields, names);
  while (!dataSet->GetBOF()) {
    dataSet->Prior();
    if (dataSet->GetBOF()) break;
    if (CompareVariants(ReadFieldValues(dataSet, fields), values) != 0) {
      dataSet->Next();
      break;
    }
  }
}

TcxDBAdapterList* cxDetailFilterControllers() {
  static const std::unique_ptr<TcxDBAdapterList, orv::FreeDeleter> adapters = [] {
    std::unique_ptr<TcxDBAdapterList, orv::FreeDeleter> list(new TcxDBAdapterList);
    list->RegisterAdapter(TDataSet::StaticClass(), TcxDBProviderDetailFilterAdapter::StaticClass());
    return list;
  }();
  return adapters.get();
}

TcxDBProviderDetailFilterAdapter* TcxDBDataController::GetDetailFilterAdapter() {
  TDataSet* dataSet = GetDataSet();
  auto* adapter = dynamic_cast<TcxDBProviderDetailFilterAdapter*>(
      cxDetailFilterControllers()->FindAdapterFor(dataSet ? dataSet->ClassType() : TDataSet::StaticClass()));
  if (!adapter) RaiseDBControllerError(cxSDBDetailFilterControllerNotFound);
  return adapter;
}

void TcxDBDataModeController::SetGridMode(Boolean value) {
  if (value == FGridMode) return;
  const Boolean wasGridMode = FDataController->IsGridMode();
  FGridMode = value;
  if (FDataController->IsGridMode() == wasGridMode) return;
  // The rebuild hands the conditions to the dataset when smart refresh ends with it.
  FDataController->RebuildStructure();
}

void TcxDBDataModeController::SetGridModeBufferCount(Integer value) {
  value = std::max<Integer>(value, 0);
  if (value == FGridModeBufferCount) return;
  FGridModeBufferCount = value;
  if (FDataController->IsGridMode()) FDataController->UpdateGridModeBufferCount();
}

void TcxDBDataModeController::SetSmartRefresh(Boolean value) {
  if (value == FSmartRefresh) return;
  FSmartRefresh = value;
  if (FDataController->IsGridMode()) return;
  FDataController->GetDBProvider()->DataScrolled(0);
  FDataController->CheckDataSetFilterInUse();
}

void TcxDBDataModeController::SetSyncMode(Boolean value) {
  if (value == FSyncMode) return;
  FSyncMode = value;
  TcxDBDataProvider* provider = FDataController->GetDBProvider();
  if (provider->IsActive()) provider->DataScrolled(0);
}

ORV_PUBLISH(TcxDBDataModeController) {
  using T = TcxDBDataModeController;
  p.Property("DetailInSQLMode", &T::GetDetailInSQLMode, &T::SetDetailInSQLMode).Default(false);
  p.Property("GridMode", &T::GetGridMode, &T::SetGridMode).Default(false);
  p.Property("GridModeBufferCount", &T::GetGridModeBufferCount, &T::SetGridModeBufferCount).Default(0);
  p.Property("SmartRefresh", &T::GetSmartRefresh, &T::SetSmartRefresh).Default(false);
  p.Property("SyncMode", &T::GetSyncMode, &T::SetSyncMode).Default(true);
  p.Property("OnDetailFirst", &T::GetOnDetailFirst, &T::SetOnDetailFirst);
  p.Property("OnDetailIsCurrentQuery", &T::GetOnDetailIsCurrentQuery, &T::SetOnDetailIsCurrentQuery);
}

// ==== Controller =============================================================================

Boolean TcxDBDataController::IsSmartRefresh() {
  return FDataModeController->GetSmartRefresh() && !IsGridMode() && HasRecordKeys();
}

void TcxDBDataController::UpdateGridModeBufferCount() {
  auto* provider = GetDBProvider();
  if (!IsGridMode() || !provider->FDataLink->GetActive()) return;
  FInBufferCountUpdate = true;
  try {
    provider->RefillGridModeBuffer();
  } catch (...) {
    FInBufferCountUpdate = false;
    throw;
  }
  FInBufferCountUpdate = false;
}

void TcxDBDataController::GridModeBufferScrolled() { Change(dccLayout); }

Integer TcxDBDataController::GetGridModeBufferCount() {
  const Integer count = FDataModeController->GetGridModeBufferCount();
  return count > 0 ? count : GetDefaultGridModeBufferCount();
}

TcxDBDataController::TcxDBDataController(TComponent* owner) : TcxCustomDataController(owner) {
  FDataModeController = new TcxDBDataModeController(this);
  FFieldNotifier = new TcxDataControllerNotifier(this);
}

void TcxDBDataController::BeforeDestruction() {
  // The conditions this view gave its table go with the view, as they go when the view leaves
  // the table for none: left there, the table hid towns from every other view, under no
  // condition on show. Not while another view over the table filters it by the same text (a
  // detail's views share their table); a record of the table being edited keeps it until the
  // edit ends (taking the filter out would post it).
  TDataSet* given = nullptr;
  AnsiString givenText;
  auto* criteria = dynamic_cast<TcxDBDataFilterCriteria*>(FindFilter());
  if (criteria && criteria->GetFilteredDataSet() && criteria->GetFilteredDataSet() == GetDataSet()) {
    given = criteria->GetFilteredDataSet();
    givenText = criteria->GetDataSetFilterText();
    for (TcxDBDataProvider* provider : GetDBProvider()->ProvidersOverDataSet(false)) {
      auto* other = dynamic_cast<TcxDBDataFilterCriteria*>(provider->DataController()->FindFilter());
      if (other && other->GetFilteredDataSet() == given && other->GetDataSetFilterText() == givenText) {
        given = nullptr;
        break;
      }
    }
  }
  InvalidateObjectLinks(this);
  FreeAndNil(FFieldNotifier);
  if (FKeyField) {
    TcxDBDataField* keyField = FKeyField;
    FKeyField = nullptr;
    keyField->Free();
  }
  FreeAndNil(FDataModeController);
  inherited::BeforeDestruction();
  // The view's own link is gone: only the other views over the table hear of it.
  if (given) GiveBackFilterOfViewGone(given, givenText);
}

void TcxDBDataController::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* other = dynamic_cast<TcxDBDataController*>(source)) {
    FDataModeController->Assign(other->FDataModeController);
    SetDataSource(other->GetDataSource());
    SetKeyFieldNames(other->FKeyFieldNames);
    SetDetailKeyFieldNames(other->FDetailKeyFieldNames);
    SetMasterKeyFieldNames(other->FMasterKeyFieldNames);
    FOnDetailHasChildren = other->FOnDetailHasChildren;
  }
}

TDataSource* TcxDBDataController::GetDataSource() { return GetDBProvider()->GetDataSource(); }

void TcxDBDataController::SetDataSource(TDataSource* value) {
  TDataSource* old = GetDataSource();
  GetDBProvider()->SetDataSource(value);
  if (old == GetDataSource()) return;
  DataSourceChanged();
  // Criteria that filter through the dataset hand their conditions to the new one.
  CheckDataSetFilterInUse();
}

void TcxDBDataController::SetKeyFieldNames(const AnsiString& value) {
  if (value == FKeyFieldNames) return;
  FKeyFieldNames = value;
  if (value.empty()) {
    if (FKeyField) {
      TcxDBDataField* keyField = FKeyField;
      FKeyField = nullptr;
      keyField->Free();
    }
    Change(dccData);
    CheckDataSetFilterInUse();
    return;
  }
  if (!FKeyField) FKeyField = static_cast<TcxDBDataField*>(AddInternalField(nullptr, TcxValueTypeClass()));
  ChangeFieldName(FKeyField, value);
  // Keys given to a controller set to refresh smartly start the smart refresh: the controller
  // filters its rows itself from then on, and the dataset gives back what the criteria gave it.
  CheckDataSetFilterInUse();
}

void TcxDBDataController::CheckDataSetFilterInUse() {
  if (auto* criteria = dynamic_cast<TcxDBDataFilterCriteria*>(FindFilter())) criteria->CheckDataSetFilterInUse();
}

// ---- Master-detail ----

void TcxDBDataController::SetDetailKeyFieldNames(const AnsiString& value) {
  if (value == FDetailKeyFieldNames) return;
  FDetailKeyFieldNames = value;
  MasterDetailKeyFieldNamesChanged();
}

void TcxDBDataController::SetMasterKeyFieldNames(const AnsiString& value) {
  if (value == FMasterKeyFieldNames) return;
  FMasterKeyFieldNames = value;
  MasterDetailKeyFieldNamesChanged();
}

void TcxDBDataController::MasterDetailKeyFieldNamesChanged() {
  ForgetMasterDetailKeyFields();
  if (auto* relation = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation())) relation->KeyFieldNamesChanged();
}

AnsiString TcxDBDataController::GetMasterDetailKeyFieldNames() {
  return FMasterKeyFieldNames.empty() ? AnsiString() : FDetailKeyFieldNames;
}

void TcxDBDataController::ForgetMasterDetailKeyFields() {
  FMasterDetailKeyFields.clear();
  FMasterDetailKeyFieldsFound = false;
}

const std::vector<TField*>& TcxDBDataController::GetMasterDetailKeyFields() {
  if (!FMasterDetailKeyFieldsFound) {
    FMasterDetailKeyFields.clear();
    TDataSet* dataSet = GetDataSet();
    const AnsiString names = GetMasterDetailKeyFieldNames();
    if (dataSet && !names.empty()) {
      dataSet->GetFieldList(FMasterDetailKeyFields, names);
      // A key field that goes takes the list with it.
      for (TField* field : FMasterDetailKeyFields) field->FreeNotification(FFieldNotifier);
    }
    FMasterDetailKeyFieldsFound = true;
  }
  return FMasterDetailKeyFields;
}

void TcxDBDataController::RemoveNotification(TComponent* component) {
  if (std::find(FMasterDetailKeyFields.begin(), FMasterDetailKeyFields.end(), component) != FMasterDetailKeyFields.end())
    ForgetMasterDetailKeyFields();
  if (auto* criteria = dynamic_cast<TcxDBDataFilterCriteria*>(FindFilter())) criteria->DataSetRemoved(component);
  inherited::RemoveNotification(component);
}

void TcxDBDataController::SetMasterRelation(TcxCustomDataRelation* relation, Integer masterRecordIndex) {
  LockUpdate();
  try {
    inherited::SetMasterRelation(relation, masterRecordIndex);
    // A clone finds the templates of its own relations only now, through its pattern: the copy
    // of the pattern's relations it was given before knew none, so their master key fields
    // were never bound, and the details of its records (the streets of a town under a country)
    // read no key and showed nothing.
    UpdateRelationMasterKeyFields();
    // Another master record: the shared dataset stands for this detail once it is positioned,
    // and rows kept for the master record before are not this one's.
    GetDBProvider()->FDataSetCurrent = false;
    GetDBProvider()->ForgetKeptRows();
    auto* dbRelation = dynamic_cast<TcxDBDataRelation*>(relation);
    if (dbRelation && masterRecordIndex != -1) {
      FMasterDetailKeyValues = dbRelation->GetMasterKeyValues(masterRecordIndex);
      LayoutChanged(2);
      // A detail read a buffer at a time shows the records its dataset holds: a query made for
      // another master record is made for this one before the buffer is read.
      if (GetDBProvider()->IsQueriedDetailInGridMode()) CheckDetailDataSetCurrent();
    } else {
      FMasterDetailKeyValues = Variant();
    }
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

void TcxDBDataController::RelationChanged(TcxCustomDataRelation* relation) {
  inherited::RelationChanged(relation);
  UpdateRelationMasterKeyFields();
}

void TcxDBDataController::UpdateRelationMasterKeyFields() {
  if (IsDestroying()) return;
  if (TcxCustomDataRelationList* relations = FindRelationList())
    for (Integer i = 0; i < relations->Count(); ++i)
      if (auto* dbRelation = dynamic_cast<TcxDBDataRelation*>(relations->GetItem(i))) dbRelation->UpdateMasterKeyField();
}

void TcxDBDataController::RecordDeleted(Integer recordIndex) {
  inherited::RecordDeleted(recordIndex);
  TcxDBDataProvider* provider = GetDBProvider();
  if (recordIndex == provider->FUpdatingRecordIndex) provider->ForgetUpdatingRecord();
  if (recordIndex == provider->FPrevFocusedRecordIndex) provider->FPrevFocusedRecordIndex = -1;
}

void TcxDBDataController::FocusedRecordChanged(Integer prevFocusedRecordIndex, Integer focusedRecordIndex) {
  inherited::FocusedRecordChanged(prevFocusedRecordIndex, focusedRecordIndex);
  if (focusedRecordIndex == -1 || FInResetDataSetCurrent || GetDetailMode() != 2) return;
  // Rows kept while the query holds another master's records: a focus their rebuild gives back
  // (the query's fields made anew as it opens for that master) does not make the query this
  // detail's; the user's focus makes the query for it first.
  TcxDBDataProvider* provider = GetDBProvider();
  if (provider->FKeptRows.Held && provider->HoldsAnotherMastersRecords()) return;
  const orv::TFlagScope resetting(FInResetDataSetCurrent, true);
  provider->SetDataSetCurrent(true);
}

Boolean TcxDBDataController::CanChangeFocusedRow() {
  if (FInResetDataSetCurrent) return true;
  if (!dynamic_cast<TcxDBDataRelation*>(GetMasterRelation())) return true;
  TcxCustomDataController* master = GetMasterDataController();
  if (!master) return true;
  if (!master->CanChangeFocusedRow()) return false;
  // Posting runs the application's handlers, which may free either controller.
  const orv::TObjectLinkGuard masterAlive(master);
  const orv::TObjectLinkGuard selfAlive(this);
  master->CheckBrowseMode();
  if (!masterAlive.Alive() || !selfAlive.Alive()) return false;
  CheckBrowseMode();
  return masterAlive.Alive() && selfAlive.Alive();
}

Boolean TcxDBDataController::CanChangeDetailExpanding(Integer recordIndex, Boolean expanded) {
  if (expanded && IsGridMode()) {
    // The buffer's rows show other records as the dataset scrolls: details are opened for the
    // record the dataset stands on. Focusing may scroll the buffer once, so it is tried twice.
    for (Integer attempt = 0; attempt < 2 && GetFocusedRecordIndex() != recordIndex; ++attempt)
      ChangeFocusedRecordIndex(recordIndex);
    if (GetFocusedRecordIndex() != recordIndex) return false;
  }
  return inherited::CanChangeDetailExpanding(recordIndex, expanded);
}

void TcxDBDataController::CheckDetailDataSetCurrent() {
  if (GetDetailMode() != 2 || !FDataModeController->GetDetailSyncMode()) return;
  CheckCurrentQuery();
}

void TcxDBDataController::CheckCurrentQuery() {
  if (!FDataModeController->GetDetailInSQLMode() || FInCheckCurrentQuery) return;
  const AnsiString names = GetMasterDetailKeyFieldNames();
  if (names.empty() || VarIsEmpty(FMasterDetailKeyValues) || VarIsNull(FMasterDetailKeyValues)) return;
  TDataSet* dataSet = GetDataSet();
  if (!dataSet || !dataSet->GetActive()) return;
  TcxDBDataProvider* provider = GetDBProvider();
  if (FDataModeController->DetailIsCurrentQuery(names, FMasterDetailKeyValues)) {
    // The query holds this detail's records already (the program made it for this master
    // record again): it stands for this detail, which may edit and add records through it.
    if (!provider->IsDataSetCurrent()) {
      const orv::TFlagScope resetting(FInResetDataSetCurrent, true);
      provider->SetDataSetCurrent(true);
    }
    return;
  }
  // Rows kept while the query held another master's records: made again for this detail, the
  // query reads from its first record, and rows scrolled down before would show other records
  // than they did; a click on one would focus, and an edit reach, another record than the one
  // the user chose. The rows are given back the records they showed, a single row too.
  const Integer keptCount = provider->FKeptRows.Held ? Integer(provider->FKeptRows.Values.size()) : 0;
  AnsiString keptFieldNames;
  Variant keptFirst;
  if (keptCount > 0 && FKeyField) {
    keptFieldNames = FKeyFieldNames;
    keptFirst = GetRecordID(0);
  } else if (keptCount > 0) {
    // Without keys the first kept row's record is found by every stored value it showed.
    std::vector<Variant> values;
    for (std::size_t i = 0; i < provider->FKeptRows.FieldNames.size(); ++i) {
      TField* field = dataSet->FindField(provider->FKeptRows.FieldNames[i]);
      if (!field || field->GetFieldKind() != fkData || field->IsBlob()) continue;
      if (!keptFieldNames.empty()) keptFieldNames += ";";
      keptFieldNames += provider->FKeptRows.FieldNames[i];
      values.push_back(provider->FKeptRows.Values[0][i]);
    }
    if (values.size() == 1) {
      keptFirst = values.front();
    } else if (values.size() > 1) {
      keptFirst = VarArrayCreate(0, Integer(values.size()) - 1, varVariant);
      for (std::size_t i = 0; i < values.size(); ++i) keptFirst.PutElement(Integer(i), values[i]);
    }
  }
  const orv::TFlagScope checking(FInCheckCurrentQuery, true);
  provider->Freeze();
  try {
    provider->First();
    provider->SavePos();
    provider->RestorePos();
    provider->FCurrentRecordIndex = 0;
  } catch (...) {
    provider->Unfreeze();
    throw;
  }
  provider->Unfreeze();
  if (!VarIsEmpty(keptFirst) && !VarIsNull(keptFirst)) ShowKeptRowsAgain(keptFieldNames, keptFirst, keptCount);
  // The views over the dataset that waited for the query to run again take its records now.
  provider->NotifyListeners();
}

namespace {

// The master's detail controller of the relation for the master's focused record, that record's
// details expanded; nil when nothing is focused or the record stays collapsed. A detail of the
// record's active relation whose dataset already stands on the key values answers instead.
TcxCustomDataController* DetailOfFocusedMasterRecord(TcxCustomDataController* master, Integer relationIndex,
                                                     const Variant& keyValues) {
  const Integer recordIndex = master->GetFocusedRecordIndex();
  if (recordIndex < 0) return nullptr;
  if (!master->ChangeDetailExpanding(recordIndex, true) || !master->GetDetailExpanding(recordIndex)) return nullptr;
  const Integer activeIndex = master->GetDetailActiveRelationIndex(recordIndex);
  if (activeIndex != relationIndex && activeIndex >= 0 && master->IsDetailDataControllerExist(recordIndex, activeIndex)) {
    if (auto* active = dynamic_cast<TcxDBDataController*>(master->GetDetailDataController(recordIndex, activeIndex))) {
      TDataSet* dataSet = active->GetDataSet();
      const std::vector<TField*>& fields = active->GetMasterDetailKeyFields();
      if (dataSet && dataSet->GetActive() && !fields.empty() &&
          CompareVariants(ReadFieldValues(dataSet, fields), keyValues) == 0)
        return active;
    }
  }
  master->ChangeDetailActiveRelationIndex(recordIndex, relationIndex);
  return master->GetDetailDataController(recordIndex, relationIndex);
}

// The controllers from the master up to the root follow their datasets by keys, edit nothing
// and make no detail at the moment.
Boolean MasterChainFollowsDataSets(TcxCustomDataController* master) {
  for (TcxCustomDataController* controller = master; controller; controller = controller->GetMasterDataController()) {
    auto* dbController = dynamic_cast<TcxDBDataController*>(controller);
    if (!dbController) return false;
    TcxDBDataProvider* provider = dbController->GetDBProvider();
    if (!provider->IsSyncMode() || !dbController->HasRecordKeys() || provider->IsEditing()) return false;
  }
  return true;
}

}  // namespace

TcxCustomDataController* TcxDBDataController::FindDetailForDataSetPosition() {
  TcxCustomDataRelation* masterRelation = GetMasterRelation();
  if (!masterRelation || GetMasterDetailKeyFieldNames().empty()) return this;
  auto* relation = dynamic_cast<TcxDBDataRelation*>(masterRelation);
  auto* master = dynamic_cast<TcxDBDataController*>(GetMasterDataController());
  if (!relation || !master || !GetDBProvider()->IsSyncMode() || !MasterChainFollowsDataSets(master) ||
      master->IsCreatingLinkObject())
    return nullptr;
  TDataSet* dataSet = GetDataSet();
  TDataSet* masterDataSet = master->GetDataSet();
  if (!dataSet || !masterDataSet || dataSet->IsEmpty()) return nullptr;
  TcxCustomDataController* result = nullptr;
  {
    const orv::TFlagScope positioning(master->FInUpdateDataSetPos, true);
    std::vector<TField*> detailFields;
    std::vector<TField*> masterFields;
    dataSet->GetFieldList(detailFields, FDetailKeyFieldNames);
    masterDataSet->GetFieldList(masterFields, FMasterKeyFieldNames);
    // Read before the master moves: with one dataset for both, the locate moves this one too.
    const Variant keyValues = ReadFieldValues(dataSet, detailFields);
    const Boolean sameKey = CompareVariants(keyValues, ReadFieldValues(masterDataSet, masterFields)) == 0;
    // The master moved its details onto their first rows itself: the cursor went where it stands.
    if (sameKey && master->IsFocusingDetails()) return nullptr;
    if (!sameKey) {
      TcxDBDataProvider* masterProvider = master->GetDBProvider();
      Boolean found = false;
      masterProvider->LockLocate();
      try {
        found = masterDataSet->Locate(FMasterKeyFieldNames, keyValues, TLocateOptions());
      } catch (...) {
        masterProvider->UnlockLocate();
        throw;
      }
      masterProvider->UnlockLocate();
      // Views over the master dataset that follow it by their keys waited for this locate to
      // end: they take the move now.
      master->DataLoaded();
      if (!found) return nullptr;
    }
    if (TcxCustomDataController* masterDetail = master->FindDetailForDataSetPosition())
      result = DetailOfFocusedMasterRecord(masterDetail, masterRelation->GetIndex(), keyValues);
  }
  DataLoaded();
  return result;
}

void TcxDBDataController::LocateDetailForDataSetPosition() {
  if (!IsDetailTemplate() || IsLoading() || FInUpdateDataSetPos || FInCheckBrowseMode) return;
  TcxDBDataProvider* provider = GetDBProvider();
  if (provider->GetActiveChanging() || !provider->IsSyncMode()) return;
  // A controller reading, notifying or locating over the dataset moved it itself.
  for (TcxDBDataProvider* other : provider->ProvidersOverDataSet(true))
    if (other->GetLockCount() > 0 || other->FInNotify || other->GetLocateCount() > 0) return;
  TcxCustomDataController* detail = FindDetailForDataSetPosition();
  if (detail && detail != this) detail->CheckFocusedRow();
}

// ==== Dataset relation ========================================================================

void TcxDBDataRelation::BeforeDestruction() {
  FreeMasterKeyField();
  inherited::BeforeDestruction();
}

void TcxDBDataRelation::FreeMasterKeyField() {
  if (!FMasterKeyField) return;
  TcxDBDataField* field = FMasterKeyField;
  FMasterKeyField = nullptr;
  field->Free();
}

void TcxDBDataRelation::ForgetField(TcxCustomDataField* field) {
  inherited::ForgetField(field);
  if (field == FMasterKeyField) FMasterKeyField = nullptr;
}

TcxDBDataController* TcxDBDataRelation::DetailTemplate() {
  TcxCustomDataController* master = GetDataController();
  if (!master) return nullptr;
  // A master clone's relations have no templates of their own: its template's relation has.
  TcxCustomDataController* pattern = master->GetPatternDataController();
  TcxCustomDataRelationList* relations = pattern ? pattern->FindRelationList() : nullptr;
  const Integer index = GetIndex();
  TcxCustomDataRelation* patternRelation =
      relations && index >= 0 && index < relations->Count() ? relations->GetItem(index) : this;
  TcxCustomDataController* detail = patternRelation->GetDetailDataController();
  if (!detail && patternRelation != this) detail = GetDetailDataController();
  return dynamic_cast<TcxDBDataController*>(detail);
}

AnsiString TcxDBDataRelation::GetDetailKeyFieldNames() {
  TcxDBDataController* detail = DetailTemplate();
  return detail ? detail->GetDetailKeyFieldNames() : AnsiString();
}

AnsiString TcxDBDataRelation::GetMasterKeyFieldNames() {
  TcxDBDataController* detail = DetailTemplate();
  return detail ? detail->GetMasterKeyFieldNames() : AnsiString();
}

Boolean TcxDBDataRelation::HasKeyLink() { return FMasterKeyField && !GetDetailKeyFieldNames().empty(); }

void TcxDBDataRelation::UpdateMasterKeyField() {
  auto* master = dynamic_cast<TcxDBDataController*>(GetDataController());
  const AnsiString names = GetMasterKeyFieldNames();
  if (!master || names.empty()) {
    if (FMasterKeyField) {
      FreeMasterKeyField();
      if (master) master->Change(TcxCustomDataController::dccData);
    }
    return;
  }
  if (!FMasterKeyField)
    FMasterKeyField = static_cast<TcxDBDataField*>(master->AddInternalField(nullptr, TcxValueTypeClass()));
  if (FMasterKeyField->GetFieldName() != names) master->ChangeFieldName(FMasterKeyField, names);
}

void TcxDBDataRelation::GetMasterKeyFieldList(std::vector<TcxCustomDataField*>& list) {
  if (!FMasterKeyField) return;
  if (FMasterKeyField->GetFieldCount() == 0) {
    list.push_back(FMasterKeyField);
    return;
  }
  for (Integer i = 0; i < FMasterKeyField->GetFieldCount(); ++i) list.push_back(FMasterKeyField->GetFieldItem(i));
}

Variant TcxDBDataRelation::GetMasterKeyValues(Integer recordIndex) {
  TcxCustomDataController* master = GetDataController();
  if (!master || recordIndex < 0 || recordIndex >= master->GetRecordCount())
    RaiseDBControllerError(cxSDataRecordIndexError);
  if (!HasKeyLink()) return Null();
  std::vector<TcxCustomDataField*> fields;
  GetMasterKeyFieldList(fields);
  return master->GetRecordKeyValues(recordIndex, fields);
}

void TcxDBDataRelation::KeyFieldNamesChanged() {
  TcxCustomDataController* master = GetDataController();
  if (master && master->GetDetailMode() != 2) Changed();
}

TDataSet* TcxDBDataController::GetDataSet() {
  TDataSource* source = GetDataSource();
  return source ? source->GetDataSet() : nullptr;
}

Integer TcxDBDataController::GetDataSetRecordCount() {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->GetActive() ? dataSet->GetRecordCount() : 0;
}

Integer TcxDBDataController::GetDataSetRecNo() {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->GetActive() ? dataSet->GetRecNo() : -1;
}

void TcxDBDataController::SetDataSetRecNo(Integer value) {
  if (TDataSet* dataSet = GetDataSet()) dataSet->SetRecNo(value);
}

Boolean TcxDBDataController::IsDataSetSequenced() {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->IsSequenced();
}

// ---- Items and their dataset fields ----

TField* TcxDBDataController::GetItemField(Integer itemIndex) {
  return AsDBField(inherited::GetItemField(itemIndex))->GetField();
}

AnsiString TcxDBDataController::GetItemFieldName(Integer itemIndex) {
  return AsDBField(inherited::GetItemField(itemIndex))->GetFieldName();
}

TObject* TcxDBDataController::GetItemByFieldName(const AnsiString& fieldName) {
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (SameFieldName(AsDBField(inherited::GetItemField(i))->GetFieldName(), fieldName)) return GetItem(i);
  return nullptr;
}

void TcxDBDataController::ChangeItemFieldName(Integer itemIndex, const AnsiString& fieldName) {
  TcxDBDataField* field = AsDBField(inherited::GetItemField(itemIndex));
  if (field->GetFieldName() != fieldName) ChangeFieldName(field, fieldName);
}

AnsiString TcxDBDataController::GetItemFilterFieldName(Integer itemIndex) {
  auto* criteria = dynamic_cast<TcxDBDataFilterCriteria*>(GetFilter());
  return GetItemFilterFieldName(itemIndex, criteria ? criteria->GetIgnoreOrigin() : true);
}

AnsiString TcxDBDataController::GetItemFilterFieldName(Integer itemIndex, Boolean ignoreOrigin) {
  TcxDBDataField* field = AsDBField(inherited::GetItemField(itemIndex));
  if (field->IsLookup()) {
    AnsiString names;
    for (Integer i = 0; i < field->GetFieldCount(); ++i) {
      if (i > 0) names += ";";
      names += field->GetFieldItem(i)->GetFieldName();
    }
    return names;
  }
  if (!field->GetField()) return field->GetFieldName();
  return GetFilterFieldName(field->GetField(), ignoreOrigin);
}

void TcxDBDataController::ChangeFieldName(TcxDBDataField* field, const AnsiString& fieldName) {
  const TcxValueTypeClass oldType = field->GetValueTypeClass();
  field->ClearFields();
  if (field->FFieldName != fieldName) {
    // The fields that shared this field's storage keep the old name: the first of them takes
    // the storage (and the bound TField) over, the others refer to it.
    TcxDBDataField* heir = nullptr;
    TcxCustomDataFieldList* fields = GetFields();
    for (Integer i = 0; i < fields->Count(); ++i) {
      TcxDBDataField* other = AsDBField(fields->GetField(i));
      if (!other || other == field || other->GetReferenceField() != field) continue;
      if (!heir) {
        heir = other;
        heir->TakeOverValueDef(field);
      } else {
        other->ShareStorageWith(heir);
      }
    }
    field->FField = nullptr;
    field->FFieldName = fieldName;
  }
  if (HasSeveralFieldNames(fieldName)) {
    // A multi-field key: no storage of its own, one internal sub-field per name.
    LockUpdate();
    try {
      field->ShareStorageWith(nullptr);
      field->ChangeValueType(TcxValueTypeClass());
      for (const AnsiString& name : orv::ExtractFieldNames(fieldName)) {
        auto* subField = static_cast<TcxDBDataField*>(AddInternalField(nullptr, TcxValueTypeClass()));
        field->AddField(subField);
        ChangeFieldName(subField, name);
      }
    } catch (...) {
      UnlockUpdate();
      throw;
    }
    UnlockUpdate();
  } else {
    TcxDBDataField* same = nullptr;
    if (!fieldName.empty()) {
      TcxCustomDataFieldList* fields = GetFields();
      for (Integer i = 0; i < fields->Count() && !same; ++i) {
        TcxDBDataField* other = AsDBField(fields->GetField(i));
        if (other && other != field && SameFieldName(other->FFieldName, fieldName)) same = other;
      }
    }
    if (same) {
      field->ShareStorageWith(same);
      Change(dccData);
    } else {
      field->ShareStorageWith(nullptr);
      LayoutChanged(1);
    }
  }
  if (!SameValueTypeClass(oldType, field->GetValueTypeClass()) && !field->GetIsInternal()) ItemValueTypeChanged(field->GetIndex());
}

void TcxDBDataController::SetupField(TcxDBDataField* field, Boolean force) {
  if (field->GetReferenceField()) return;
  TField* dataSetField = field->FField;
  const Boolean textStored = IsFieldDisplayTextStored(dataSetField, !field->GetIsInternal());
  const TcxValueTypeClass valueType = GetFieldValueTypeClass(dataSetField);
  const Boolean isCurrency = IsCurrencyField(dataSetField);
  const Boolean typeChanged = !SameValueTypeClass(valueType, field->GetValueTypeClass()) || isCurrency != field->FIsCurrency;
  if (typeChanged || textStored != field->GetTextStored()) {
    // One rebuild of the value definition for all three.
    field->BeginRecreate();
    try {
      field->ChangeValueType(valueType);
      field->ChangeTextStored(textStored);
      field->FIsCurrency = isCurrency;
    } catch (...) {
      field->EndRecreate();
      throw;
    }
    field->EndRecreate();
  }
  if (typeChanged || force) ItemValueTypeChangedWithSharers(field);
}

void TcxDBDataController::ItemValueTypeChangedWithSharers(TcxDBDataField* field) {
  TcxCustomDataFieldList* fields = GetFields();
  for (Integer i = 0; i < fields->Count(); ++i) {
    TcxCustomDataField* other = fields->GetField(i);
    if (other != field && other->GetReferenceField() != field) continue;
    GetDataControllerInfo()->FieldComparisonChanged(other);
    if (!other->GetIsInternal()) ItemValueTypeChanged(other->GetIndex());
  }
}

void TcxDBDataController::UpdateField(TcxCustomDataField* f) {
  TcxDBDataField* field = AsDBField(f);
  TDataSet* dataSet = GetDataSet();
  if (!field || field->GetReferenceField() || !dataSet) return;
  TField* dataSetField = nullptr;
  if (!FResetDataSetFields && !field->FFieldName.empty() && !HasSeveralFieldNames(field->FFieldName))
    dataSetField = dataSet->FindField(field->FFieldName);
  field->SetField(dataSetField);
  if (field->FField) {
    SetupField(field, false);
    TField* bound = field->FField;
    if (bound->GetLookup() && field->FFields.empty()) {
      for (const AnsiString& name : orv::ExtractFieldNames(bound->GetKeyFields())) {
        auto* subField = static_cast<TcxDBDataField*>(AddInternalField(nullptr, TcxValueTypeClass()));
        field->AddField(subField);
        subField->FFieldName = name;
      }
    }
  } else if (!field->GetIsInternal()) {
    ItemValueTypeChangedWithSharers(field);
  }
}

void TcxDBDataController::UpdateFields() {
  ForgetMasterDetailKeyFields();
  inherited::UpdateFields();
  // The key fields of lookups are bound after the lookups themselves.
  TcxCustomDataFieldList* fields = GetFields();
  for (Integer i = 0; i < fields->Count(); ++i) {
    TcxDBDataField* field = AsDBField(fields->GetField(i));
    if (field && field->GetParentField() && field->GetParentField()->IsLookup()) UpdateField(field);
  }
}

// ---- Keys ----

void TcxDBDataController::GetKeyFieldList(std::vector<TcxCustomDataField*>& list) {
  if (!FKeyField) return;
  if (FKeyField->GetFieldCount() == 0) {
    list.push_back(FKeyField);
    return;
  }
  for (Integer i = 0; i < FKeyField->GetFieldCount(); ++i) list.push_back(FKeyField->GetFieldItem(i));
}

Boolean TcxDBDataController::HasRecordKeys() { return FKeyField != nullptr && !IsGridMode(); }

Variant TcxDBDataController::GetRecordID(Integer recordIndex) {
  if (recordIndex < 0 || recordIndex >= GetRecordCount()) RaiseDBControllerError(cxSDataRecordIndexError);
  std::vector<TcxCustomDataField*> keyFields;
  GetKeyFieldList(keyFields);
  if (keyFields.empty()) return Null();
  return GetRecordKeyValues(recordIndex, keyFields);
}

Variant TcxDBDataController::GetDataSetKeyValues() {
  std::vector<TcxCustomDataField*> keyFields;
  GetKeyFieldList(keyFields);
  std::vector<TField*> fields;
  for (TcxCustomDataField* keyField : keyFields) {
    TField* field = AsDBField(keyField)->GetField();
    if (!field) RaiseDBControllerError(cxSDBKeyFieldNotFound);
    fields.push_back(field);
  }
  return ReadFieldValues(GetDataSet(), fields);
}

Integer TcxDBDataController::FindRecordIndexByKey(const Variant& keyValue) {
  std::vector<TcxCustomDataField*> keyFields;
  GetKeyFieldList(keyFields);
  if (keyFields.empty()) return -1;
  if (IsGridMode()) {
    // The buffer's records, read from the dataset row by row. A Null key equals nothing: an
    // empty lookup value stays on no row, even while the buffer holds a record being appended
    // whose key is not filled in yet.
    if (VarIsNull(keyValue)) return -1;
    for (Integer r = 0; r < GetRecordCount(); ++r)
      if (SameVariants(GetRecordID(r), keyValue)) return r;
    return -1;
  }
  const std::size_t count = keyFields.size();
  TcxValueDefUnboundReader reader;
  if (count == 1 && !keyValue.IsArray()) {
    if (!keyFields.front()->GetValueDef()) return -1;
    reader.SetValue(keyFields.front()->GetValueDef(), keyValue);
  } else if (count > 1 && keyValue.IsArray() && VarArrayDimCount(keyValue) == 1 && keyValue.LowBound() <= 0 &&
             keyValue.HighBound() >= Integer(count) - 1) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!keyFields[i]->GetValueDef()) return -1;
      reader.SetValue(keyFields[i]->GetValueDef(), keyValue.GetElement(Integer(i)));
    }
  } else {
    return -1;
  }
  std::unique_ptr<TcxDataControllerKeyLocateObject, orv::FreeDeleter> locate(new TcxDataControllerKeyLocateObject(this));
  locate->KeyFields() = keyFields;
  locate->ReadData(&reader);
  return locate->FindRecordIndex();
}

Boolean TcxDBDataController::LocateByKey(const Variant& keyValue) {
  const Integer recordIndex = FindRecordIndexByKey(keyValue);
  if (recordIndex == -1) {
    // Grid mode holds only the buffer: a key outside it is looked for in the dataset.
    TDataSet* dataSet = GetDataSet();
    if (IsGridMode() && dataSet && CheckKeyValues(dataSet, FKeyFieldNames, keyValue)) {
      TcxDBDataProvider* provider = GetDBProvider();
      Boolean found = false;
      provider->LockLocate();
      try {
        found = dataSet->Locate(FKeyFieldNames, keyValue, TLocateOptions());
      } catch (...) {
        provider->UnlockLocate();
        throw;
      }
      provider->UnlockLocate();
      // Views over the dataset that follow it by their keys waited for the locate to end: they
      // take the move now, as after a focus change.
      DataLoaded();
      if (found) {
        SetFocusedSelected(true);
        return GetFocusedRowIndex() != -1;
      }
    }
    ChangeFocusedRowIndex(-1);
    return false;
  }
  const Integer rowIndex = GetRowIndexByRecordIndex(recordIndex, true);
  // A record the filter hides has no row to focus: no row stands for it.
  ChangeFocusedRowIndex(rowIndex);
  if (rowIndex == -1) return false;
  return GetFocusedRowIndex() == rowIndex;
}

Integer TcxDBDataController::LocateRecordByCurrentKey() {
  std::vector<TcxCustomDataField*> keyFields;
  GetKeyFieldList(keyFields);
  if (keyFields.empty() || !GetDBProvider()->HasOpenDataSet()) return -1;
  std::unique_ptr<TcxDataControllerKeyLocateObject, orv::FreeDeleter> locate(new TcxDataControllerKeyLocateObject(this));
  locate->KeyFields() = keyFields;
  std::unique_ptr<TcxValueDefReader, orv::FreeDeleter> reader(GetProvider()->CreateValueDefReader());
  locate->ReadData(reader.get());
  return locate->FindRecordIndex();
}

// ---- Loading and structure ----

Boolean TcxDBDataController::IsProviderField(TcxCustomDataField* field) {
  if (inherited::IsProviderField(field)) return true;
  TcxDBDataField* dbField = AsDBField(field);
  return dbField && dbField->GetField();
}

Boolean TcxDBDataController::IsDataStructureChanging() {
  // A new grid-mode buffer size reloads the buffer with new rows, not new data.
  if (inherited::IsDataStructureChanging() || FInBufferCountUpdate) return true;
  TDataSet* dataSet = GetDataSet();
  if (!dataSet || dataSet->GetActive() || !dataSet->GetDefaultFields()) return false;
  return (GetProvider()->GetActiveChanging() && FResetDataSetFields) || dataSet->ControlsDisabled();
}

void TcxDBDataController::LoadData() {
  // While the view is read from its description (its dataset bound at the description's end,
  // its items still coming) a load of every record would be thrown away by the one its Loaded
  // runs. (Grid mode reads one buffer and keeps its place in the dataset from that read.)
  if (!FLoaded && IsLoading() && !IsGridMode()) {
    FLoadPending = true;
    return;
  }
  FLoadPending = false;
  // A stored record is known again after the reload only by its key: a new filter puts other
  // records at the old record indexes. The bookmarked record is found again by its key, or let
  // go; without keys the selected records are let go too. Either would otherwise stand for a
  // record the user never chose (and a deletion of the selection would remove it). Grid mode
  // keeps both by dataset bookmarks.
  const Boolean bookmarked = !IsGridMode() && HasBookmark();
  Variant bookmarkKey;
  if (bookmarked) {
    const Integer record = GetBookmarkRecordIndex();
    if (HasRecordKeys() && record >= 0 && record < GetRecordCount()) bookmarkKey = GetRecordID(record);
    ClearBookmark();
  }
  if (!IsGridMode() && !HasRecordKeys()) ForgetSelectedRecords();
  // Expanded details and selected rows are found again by their keys after the reload.
  BeginSaveState();
  try {
    inherited::LoadData();
  } catch (...) {
    EndSaveState();
    if (bookmarked) Change(dccBookmark);
    throw;
  }
  EndSaveState();
  GetDBProvider()->FPostLocate = false;
  if (bookmarked) {
    const Integer record = VarIsEmpty(bookmarkKey) ? -1 : FindRecordIndexByKey(bookmarkKey);
    if (record == -1) {
      Change(dccBookmark);
    } else {
      SetBookmarkRecordIndex(record);
      CheckBookmark(-1);
    }
  }
}

void TcxDBDataController::ForgetSelectedRecords() {
  if (GetSelectedCount() == 0) return;
  TcxDataSelection* selection = GetSelection();
  Integer first = 0;
  while (first < selection->Count() && selection->GetItem(first).Level == -1) ++first;
  if (first == selection->Count()) return;
  // Deleted last first: only kept group entries move; one notice for all.
  for (Integer i = selection->Count() - 1; i > first; --i)
    if (selection->GetItem(i).Level != -1) selection->DeleteItem(i);
  selection->Delete(first);
}

void TcxDBDataController::NotifyDataLoaded() { GetDBProvider()->NotifyListeners(); }

void TcxDBDataController::RebuildStructure() {
  // A full load reads the dataset record by record; grid mode keeps the buffer it shows (the
  // buffer load sizes it), so that a link made active again shows the records it showed.
  if (!IsGridMode()) GetDBProvider()->GetDBDataLink()->SetBufferCount(1);
  inherited::RebuildStructure();
  // Grid mode came or went (grouping ended or began in a grid-mode view, too), and with it
  // smart refresh: criteria that now filter through the dataset give it their conditions.
  CheckDataSetFilterInUse();
}

void TcxDBDataController::ActiveChanged(Boolean active) {
  if (!active) {
    inherited::ActiveChanged(active);
    return;
  }
  // The rebuild and the item update each ask for a reload: inside one lock it runs once, at the
  // unlock.
  LockUpdate();
  try {
    RebuildStructure();
    inherited::ActiveChanged(active);
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

void TcxDBDataController::CheckFocusedRow() {
  if (IsDetailTemplate()) {
    // A template holds no records: the dataset's position picks the detail that has them.
    LocateDetailForDataSetPosition();
    return;
  }
  LockUpdate();
  try {
    inherited::CheckFocusedRow();
    TcxDBDataProvider* provider = GetDBProvider();
    if (HasRecordKeys() && provider->IsSyncMode()) {
      const Integer recordIndex = LocateRecordByCurrentKey();
      if (recordIndex != provider->FCurrentRecordIndex) {
        provider->FCurrentRecordIndex = recordIndex;
        inherited::CheckFocusedRow();
      }
    }
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

Boolean TcxDBDataController::CanFocusRecord(Integer recordIndex) {
  // A re-queried detail first makes its dataset hold its own master's records again.
  if (recordIndex >= 0) CheckDetailDataSetCurrent();
  TcxDBDataProvider* provider = GetDBProvider();
  if (provider->IsInserting() && recordIndex == provider->GetEditingRecordIndex()) return true;
  if (GetUseNewItemRowForEditing() && recordIndex < -1) {
    if (!provider->IsInserting()) Post(false);
    return true;
  }
  Boolean result;
  provider->LockLocate();
  try {
    result = provider->IsSyncMode() ? MoveDataSetToRecord(recordIndex) : inherited::CanFocusRecord(recordIndex);
  } catch (...) {
    provider->UnlockLocate();
    throw;
  }
  provider->UnlockLocate();
  DataLoaded();
  return result;
}

void TcxDBDataController::ShowKeptRowsAgain(const AnsiString& fieldNames, const Variant& firstValues,
                                            Integer rowCount) {
  TDataSet* dataSet = GetDataSet();
  TcxDBDataProvider* provider = GetDBProvider();
  // The first kept row's record at the top of the rows: a move to the last row's record past
  // the rows shown scrolls them down to end with it, and a move back within them scrolls none.
  if (!dataSet->Locate(fieldNames, firstValues, {})) return;
  dataSet->MoveBy(rowCount - 1);
  dataSet->MoveBy(-(rowCount - 1));
  provider->FCurrentRecordIndex = provider->FDataLink->GetActiveRecord();
}

Boolean TcxDBDataController::MoveDataSetToRecord(Integer recordIndex) {
  if (recordIndex < 0) return false;
  TcxDBDataProvider* provider = GetDBProvider();
  if (HasRecordKeys()) {
    const Variant recordKeys = GetRecordID(recordIndex);
    const Variant currentKeys = GetDataSetKeyValues();
    if (recordIndex == provider->FCurrentRecordIndex && CompareVariants(recordKeys, currentKeys) == 0) {
      CheckBrowseMode();
      return true;
    }
    CheckBrowseMode();
    if (!GetDataSet()->Locate(FKeyFieldNames, recordKeys, {})) return false;
    provider->FCurrentRecordIndex = recordIndex;
    return true;
  }
  CheckBrowseMode();
  provider->MoveBy(recordIndex - provider->FCurrentRecordIndex);
  return true;
}

void TcxDBDataController::CheckBrowseMode() {
  if (FInCheckBrowseMode) return;
  const orv::TFlagScope checking(FInCheckBrowseMode, true);
  TDataSet* dataSet = GetDataSet();
  if (dataSet && dataSet->GetState() != dsInactive) {
    dataSet->DataEvent(deCheckBrowseMode, 0);
    const TDataSetState state = dataSet->GetState();
    if (state == dsEdit || state == dsInsert) {
      dataSet->UpdateRecord();
      if (GetDBProvider()->IsDataSetModified()) {
        // A full reload waits for the post's change notice until the post is over; smart refresh
        // and grid mode take it as the dataset sends it.
        const Boolean holdNotices = !IsSmartRefresh() && !IsGridMode();
        if (holdNotices) dataSet->DisableControls();
        try {
          dataSet->Post();
        } catch (...) {
          if (holdNotices) dataSet->EnableControls();
          throw;
        }
        if (holdNotices) dataSet->EnableControls();
      } else {
        Cancel();
      }
    }
  }
  // The details' datasets leave their edits too, before the master row they belong to goes.
  CheckDetailsBrowseMode();
}

void TcxDBDataController::RefreshExternalData() {
  TDataSet* dataSet = GetDataSet();
  if (dataSet && dataSet->GetActive()) dataSet->Refresh();
}

void TcxDBDataController::Loaded() {
  const Boolean first = !FLoaded;
  FLoaded = true;
  if (first && (FLoadPending || GetProvider()->AreFieldsAvailable())) LayoutChanged(1);
  inherited::Loaded();
  // The data source is known only at the description's end: criteria read before it that filter
  // through the dataset hand it their conditions now.
  CheckDataSetFilterInUse();
}

void TcxDBDataController::SetItemValueTypeClass(Integer itemIndex, TcxValueTypeClass valueTypeClass) {
  // A bound item keeps the type of its dataset field.
  if (AsDBField(inherited::GetItemField(itemIndex))->GetField()) return;
  inherited::SetItemValueTypeClass(itemIndex, valueTypeClass);
}

Boolean TcxDBDataController::IsItemDisplayTextStored(Integer itemIndex, Boolean flag) {
  const Boolean stored = inherited::IsItemDisplayTextStored(itemIndex, flag);
  TField* field = AsDBField(inherited::GetItemField(itemIndex))->GetField();
  if (flag && field && IsCurrencyField(field)) return false;
  return stored;
}

namespace {

// A lookup field's key value(s) in a record: one key field gives its value, several a variant
// array (0..n-1), none Null.
Variant LookupKeyValue(TcxDBDataController* controller, Integer recordIndex, TcxDBDataField* field) {
  const Integer count = field->GetFieldCount();
  if (count == 0) return Null();
  if (count == 1) return controller->GetFieldValue(recordIndex, field->GetFieldItem(0));
  Variant result = VarArrayCreate(0, count - 1, varVariant);
  for (Integer i = 0; i < count; ++i) result.PutElement(i, controller->GetFieldValue(recordIndex, field->GetFieldItem(i)));
  return result;
}

}  // namespace

Variant TcxDBDataController::GetGroupingValue(Integer recordIndex, TcxCustomDataField* field) {
  TcxDBDataField* dbField = AsDBField(field);
  if (!dbField || !dbField->IsLookup() || dbField->GetFieldCount() == 0) return inherited::GetGroupingValue(recordIndex, field);
  return LookupKeyValue(this, recordIndex, dbField);
}

Variant TcxDBDataController::GetFilterValue(Integer recordIndex, TcxCustomDataField* field) {
  TcxDBDataField* dbField = AsDBField(field);
  if (!dbField || !dbField->IsLookup()) return inherited::GetFilterValue(recordIndex, field);
  return LookupKeyValue(this, recordIndex, dbField);
}

// ==== Dataset summary item ===================================================================

TcxDataSummaryItemClass TcxDBDataController::GetSummaryItemClass() { return TcxDBDataSummaryItem::StaticClass(); }

void TcxDBDataSummaryItem::BeforeDestruction() {
  if (FDataField) {
    TcxDBDataField* field = FDataField;
    FDataField = nullptr;
    // The controller frees its fields itself when it goes.
    TcxCustomDataController* controller = GetDataController();
    if (controller && !controller->IsDestroying()) field->Free();
  }
  inherited::BeforeDestruction();
}

void TcxDBDataSummaryItem::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TcxDBDataSummaryItem*>(source)) {
    TCollection* collection = GetCollection();
    if (collection) collection->BeginUpdate();
    try {
      inherited::Assign(source);
      SetFieldName(other->FFieldName);
    } catch (...) {
      if (collection) collection->EndUpdate();
      throw;
    }
    if (collection) collection->EndUpdate();
    return;
  }
  inherited::Assign(source);
}

Boolean TcxDBDataSummaryItem::IsCurrency(TVarType varType) {
  if (auto* field = dynamic_cast<TcxDBDataField*>(GetDataField()); field && field->GetField()) return field->GetIsCurrency();
  return inherited::IsCurrency(varType);
}

TcxCustomDataField* TcxDBDataSummaryItem::GetDataField() {
  return FDataField ? FDataField : inherited::GetDataField();
}

void TcxDBDataSummaryItem::SetFieldName(const AnsiString& value) {
  if (FFieldName == value) return;
  FFieldName = value;
  auto* controller = dynamic_cast<TcxDBDataController*>(GetDataController());
  if (!controller) return;
  if (value.empty()) {
    if (FDataField) {
      TcxDBDataField* field = FDataField;
      FDataField = nullptr;
      field->Free();
    }
    controller->Change(TcxCustomDataController::dccData);
  } else {
    if (!FDataField) FDataField = static_cast<TcxDBDataField*>(controller->AddInternalField(nullptr, TcxValueTypeClass()));
    controller->ChangeFieldName(FDataField, value);
  }
  Changed(true);
}

ORV_PUBLISH(TcxDBDataSummaryItem) {
  using T = TcxDBDataSummaryItem;
  p.Property("FieldName", &T::GetFieldName, &T::SetFieldName);
  p.Property("Sorted", &T::GetSorted, &T::SetSorted).Default(false);
}
