/*
 * Moves field values between a dataset's native record format and strings, numbers, dates,
 * variants and blob streams. Reads of fixed-size values end in TField::GetData or GetDataText,
 * which ask the dataset; writes end in SetData, which checks the dataset state and passes the
 * native bytes on, with nil standing for null. The typed classes convert on either side of that
 * pair, while blob fields use streams from the dataset instead. TFields keeps the ordered list of
 * a dataset's fields and the back pointer FDataSet in each. Bind must have matched a data field to
 * its definition before its field number means anything.
 */
#include "platform/dataset/Fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/dataset/DBConsts.h"
#include "platform/dataset/DataSet.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"

using namespace orv::db;

namespace {

// A native value buffer: on the stack for the usual sizes, on the heap for long texts.
class ValueBuffer {
 public:
  explicit ValueBuffer(std::size_t size) {
    // The heap block is made only above 512 bytes, and Data() picks the storage by whether FHeap
    // is set, so this line has to run before the memset. The zero fill matters to the text
    // setters: they copy the characters only and rely on the rest of the buffer being zero.
    if (size > FLocal.size()) FHeap.reset(new char[size]);
    std::memset(Data(), 0, size);
  }
  char* Data() { return FHeap ? FHeap.get() : FLocal.data(); }

 private:
  std::array<char, 512> FLocal;
  std::unique_ptr<char[]> FHeap;
};

// Integer kinds and Booleans: stored without a detour through floating point.
bool VarIsOrdinal(const Variant& v) {
  switch (VarType(v)) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean:
      return true;
    default:
      return false;
  }
}

// ftWideString is deliberately not in this group: its native characters are 16 bits wide, so it
// must not pass as interchangeable with 8-bit text in CompatibleTypes or take part in the size
// check in Bind.
bool IsStringType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftGuid;
}

// Whether a field of `fieldType` may stand for a definition of `defType`: the same native
// format.
bool CompatibleTypes(TFieldType fieldType, TFieldType defType) {
  if (fieldType == defType) return true;
  if (IsStringType(fieldType) && IsStringType(defType)) return true;
  if ((fieldType == ftInteger || fieldType == ftAutoInc) &&
      (defType == ftInteger || defType == ftAutoInc))
    return true;
  if ((fieldType == ftFloat || fieldType == ftCurrency) &&
      (defType == ftFloat || defType == ftCurrency))
    return true;
  // The range test depends on the fixed ordinals of TFieldType: 15 to 21 are the blob kinds, and
  // the two Oracle kinds at 30 and 31 have to be named one by one. A kind inserted into that range
  // would count as a blob.
  const auto isBlob = [](TFieldType t) {
    return (t >= ftBlob && t <= ftTypedBinary) || t == ftOraBlob || t == ftOraClob;
  };
  return isBlob(fieldType) && isBlob(defType);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TComponent* owner) : TComponent(owner) { FValidChars.set(); }

TField::~TField() = default;

// An active dataset is closed before the field leaves its list, since the open dataset was bound
// with this field in it. A dataset that is itself being destroyed is not closed from here. When
// TFields::Clear frees a field it has already reset FDataSet, so this block is skipped and the
// list is not touched a second time.
void TField::BeforeDestruction() {
  if (FDataSet) {
    TDataSet* dataSet = FDataSet;
    if (dataSet->GetActive() && !dataSet->GetComponentState().Contains(csDestroying)) {
      try {
        dataSet->Close();
      } catch (...) {
        // Teardown never throws.
      }
    }
    dataSet->FFields.Remove(this);
    FDataSet = nullptr;
  }
  inherited::BeforeDestruction();
}

void TField::CheckInactive() const {
  if (FDataSet) FDataSet->CheckInactive();
}

// The checks on both datasets and on the name come before the first change, so a failure leaves
// the field where it was. Remove and Add maintain FDataSet themselves and report the changed list.
// Fields without a name are let through, as several of them may exist before they are named.
void TField::SetDataSet(TDataSet* value) {
  if (value == FDataSet) return;
  if (FDataSet) FDataSet->CheckInactive();
  if (value) {
    value->CheckInactive();
    TField* other = value->FindField(FFieldName);
    if (other && !FFieldName.empty()) DatabaseErrorFmt(SDuplicateFieldName, {FFieldName}, value);
  }
  if (FDataSet) FDataSet->FFields.Remove(this);
  FDataSet = nullptr;
  if (value) value->FFields.Add(this);
}

void TField::SetFieldName(const AnsiString& value) {
  if (value == FFieldName) return;
  if (FDataSet) {
    FDataSet->CheckInactive();
    // The lookup may find this very field, for example when only the letter case of its name
    // changes, and that is no duplicate.
    TField* other = FDataSet->FindField(value);
    if (other && other != this) DatabaseErrorFmt(SDuplicateFieldName, {value}, FDataSet);
  }
  FFieldName = value;
  if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

// The size is part of how the field is matched to its definition in Bind, so it may change only
// while the dataset is closed. A field without a dataset passes the check, which lets constructors
// call this.
void TField::SetSize(Integer value) {
  CheckInactive();
  if (value < 0) DatabaseError(SInvalidFieldSize, this);
  FSize = value;
}

void TField::SetFieldType(TFieldType value) { FDataType = value; }

void TField::SetFieldKind(TFieldKind value) {
  // Leaving early for an unchanged kind comes before the inactive check, so setting the same kind
  // again is allowed on an open dataset.
  if (value == FFieldKind) return;
  CheckInactive();
  FFieldKind = value;
}

// Turning the flag off goes back to fkData only from fkCalculated. On a lookup field,
// SetCalculated(false) changes nothing; SetLookup follows the same pattern.
void TField::SetCalculated(bool value) {
  if (value)
    SetFieldKind(fkCalculated);
  else if (FFieldKind == fkCalculated)
    SetFieldKind(fkData);
}

void TField::SetLookup(bool value) {
  if (value)
    SetFieldKind(fkLookup);
  else if (FFieldKind == fkLookup)
    SetFieldKind(fkData);
}

Integer TField::GetIndex() const { return FDataSet ? FDataSet->FFields.IndexOf(this) : -1; }

// SetFieldIndex only reorders the list and sends no event, so the layout change is reported here.
void TField::SetIndex(Integer value) {
  if (!FDataSet) return;
  FDataSet->FFields.SetFieldIndex(this, value);
  PropertyChanged(true);
}

bool TField::GetIsIndexField() const {
  return FDataSet && FDataSet->GetIsIndexField(const_cast<TField*>(this));
}

// Only an active dataset is told. Changes to label, width, visibility and order count as layout
// changes; alignment, read-only and formats only ask for the data to be shown again.
void TField::PropertyChanged(bool layoutAffected) {
  if (FDataSet && FDataSet->GetActive())
    FDataSet->DataEvent(layoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetDisplayLabel(const AnsiString& value) {
  if (value == FDisplayLabel) return;
  FDisplayLabel = value;
  PropertyChanged(true);
}

const AnsiString& TField::GetDisplayName() const {
  return FDisplayLabel.empty() ? FFieldName : FDisplayLabel;
}

Integer TField::GetDisplayWidth() const {
  // A stored width of 0 or less means that none was set. Text fields then take their size, but at
  // least 1, and other types take 10. A string field of size 20 is thus 20 wide until a width is
  // assigned.
  if (FDisplayWidth > 0) return FDisplayWidth;
  if (IsStringType(FDataType) || FDataType == ftWideString) return FSize > 0 ? FSize : 1;
  return 10;
}

void TField::SetDisplayWidth(Integer value) {
  if (value == FDisplayWidth) return;
  FDisplayWidth = value;
  PropertyChanged(true);
}

void TField::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  PropertyChanged(false);
}

void TField::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  PropertyChanged(false);
}

bool TField::GetCanModify() const {
  // Bind gives calculated and lookup fields the number 0, so the test on FFieldNo rules them out
  // along with fields that have not been bound. While a key is being entered, only index fields
  // can be changed, whatever the dataset itself allows.
  if (FReadOnly || !FDataSet || FFieldNo <= 0) return false;
  if (FDataSet->GetState() == dsSetKey) return GetIsIndexField();
  return FDataSet->GetCanModify();
}

void TField::SetLookupDataSet(TDataSet* value) {
  if (value == FLookupDataSet) return;
  CheckInactive();
  // The free notification has to follow the pointer: Notification resets FLookupDataSet when that
  // dataset is destroyed, and without the registration the field would keep a dangling pointer.
  if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = value;
  if (FLookupDataSet) FLookupDataSet->FreeNotification(this);
}

void TField::SetKeyFields(const AnsiString& value) {
  CheckInactive();
  FKeyFields = value;
}

void TField::SetLookupKeyFields(const AnsiString& value) {
  CheckInactive();
  FLookupKeyFields = value;
}

void TField::SetLookupResultField(const AnsiString& value) {
  CheckInactive();
  FLookupResultField = value;
}

void TField::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FLookupDataSet) FLookupDataSet = nullptr;
}

bool TField::GetData(void* buffer) const {
  // While an OnValidate handler runs, the value comes from the buffer being stored. A nil
  // FValueBuffer then means that null is being stored, so the result is false. A nil `buffer` asks
  // only whether there is a value, which is how GetIsNull uses it.
  if (FValidating) {
    if (!FValueBuffer) return false;
    if (buffer) std::memcpy(buffer, FValueBuffer, static_cast<std::size_t>(GetDataSize()));
    return true;
  }
  if (!FDataSet || FDataSet->FBuffers.empty()) return false;
  return FDataSet->GetFieldData(const_cast<TField*>(this), buffer);
}

bool TField::GetDataText(AnsiString& value) const {
  // The dataset fills the string directly when it has record buffers. During validation the text
  // must come from the pending buffer, so the code below reads the native block through GetData
  // and cuts it at the first zero byte, or at the data size if there is none.
  if (!FValidating && FDataSet && !FDataSet->FBuffers.empty()) return FDataSet->GetFieldText(const_cast<TField*>(this), value);
  const std::size_t size = static_cast<std::size_t>(GetDataSize());
  value.assign(size, '\0');
  if (!GetData(value.data())) {
    value.clear();
    return false;
  }
  value.resize(strnlen(value.data(), size));
  return true;
}

// Common end of the typed setters; a nil buffer stores null. The state is checked before the
// read-only flag, and that flag blocks only data fields in dsEdit and dsInsert. Other write
// states, such as dsCalcFields or dsFilter, can still set a read-only field.
void TField::SetData(const void* buffer) {
  if (!FDataSet) DatabaseErrorFmt(SNoDataSet, {}, this);
  const TDataSetState state = FDataSet->GetState();
  if (!orv::IsWriteState(state)) DatabaseError(SNotEditing, FDataSet);
  if (FReadOnly && FFieldKind == fkData && (state == dsEdit || state == dsInsert))
    DatabaseErrorFmt(SFieldReadOnly, {GetDisplayName()}, FDataSet);
  FDataSet->SetFieldData(this, buffer);
}

// Lets the handler reject a value by raising. The flag and the pointer are reset on both ways out,
// because `buffer` belongs to the caller: if they stayed set, later reads would go to memory that
// may be gone.
void TField::Validate(const void* buffer) {
  if (!FOnValidate) return;
  // The handler reads the value being stored, not the one in the record.
  FValidating = true;
  FValueBuffer = buffer;
  try {
    FOnValidate(this);
  } catch (...) {
    FValidating = false;
    FValueBuffer = nullptr;
    throw;
  }
  FValidating = false;
  FValueBuffer = nullptr;
}

void TField::Change() {
  if (FOnChange) FOnChange(this);
}

bool TField::GetIsNull() const { return !GetData(nullptr); }

void TField::Clear() { SetData(nullptr); }

// The non-void getters below have no return statement, so this must end in an exception. A field
// class supports a conversion by overriding the accessor; whatever it leaves alone reports the
// field's display name and the type asked for.
void TField::AccessError(const char* typeName) const {
  DatabaseErrorFmt(SFieldAccessError, {GetDisplayName(), typeName}, const_cast<TField*>(this));
}

AnsiString TField::GetAsString() const {
  AccessError("String");
}
void TField::SetAsString(const AnsiString& value) { AccessError("String"); }
Integer TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(Integer value) { AccessError("Integer"); }
Int64 TField::GetAsLargeInt() const { return GetAsInteger(); }
void TField::SetAsLargeInt(Int64 value) {
  // The range is tested before narrowing, so 2147483648 raises an error here instead of wrapping
  // to a negative Integer.
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
    AccessError("LargeInt");
  SetAsInteger(static_cast<Integer>(value));
}
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double value) { AccessError("Float"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool value) { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime value) { AccessError("DateTime"); }
Variant TField::GetAsVariant() const { AccessError("Variant"); }

void TField::SetAsVariant(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value))
    Clear();
  else
    SetAsString(VarToStr(value));
}

void TField::GetText(AnsiString& text, bool displayText) const { text = GetAsString(); }

AnsiString TField::GetDisplayText() const {
  // A handler replaces GetText entirely rather than adjusting its result: it starts with an empty
  // string, and that is what is shown if it assigns nothing. GetEditText works the same way with
  // the flag false.
  AnsiString text;
  if (FOnGetText)
    FOnGetText(const_cast<TField*>(this), text, true);
  else
    GetText(text, true);
  return text;
}

AnsiString TField::GetEditText() const {
  AnsiString text;
  if (FOnGetText)
    FOnGetText(const_cast<TField*>(this), text, false);
  else
    GetText(text, false);
  return text;
}

void TField::SetEditText(const AnsiString& value) { SetText(value); }

void TField::SetText(const AnsiString& value) {
  if (FOnSetText)
    FOnSetText(this, value);
  else
    SetTextValue(value);
}

void TField::FocusControl() {
  if (!FDataSet || !FDataSet->GetActive()) return;
  // The event carries the address of this local pointer, not the field itself, so a receiver may
  // use it only while DataEvent runs.
  TField* field = this;
  FDataSet->DataEvent(deFocusControl, reinterpret_cast<NativeInt>(&field));
}

// A missing source and a null source have the same effect. Other values travel as a variant, so
// source and target may be of different field classes as long as the target accepts the variant.
void TField::AssignValue(const TField* source) {
  if (!source || source->GetIsNull())
    Clear();
  else
    SetAsVariant(source->GetAsVariant());
}

// Gives the field its number for the open dataset. Unbinding does nothing, so the old number stays
// until the next bind. The data branch uses FDataSet without a test and needs the field to belong
// to a dataset.
void TField::Bind(bool binding) {
  if (!binding) return;
  switch (FFieldKind) {
    case fkCalculated:
      FFieldNo = 0;
      break;
    case fkLookup:
      FFieldNo = 0;
      // A lookup needs its dataset, the key fields here, the key fields there and the result
      // field; with one of them missing the bind fails now rather than on the first record.
      if (!FLookupDataSet || FKeyFields.empty() || FLookupKeyFields.empty() ||
          FLookupResultField.empty())
        DatabaseErrorFmt(SLookupInfoError, {GetDisplayName()}, FDataSet);
      break;
    default: {
      TFieldDef* def = FDataSet->GetFieldDefs().FindDef(FFieldName);
      if (!def) DatabaseErrorFmt(SFieldNotFound, {GetDisplayName()}, FDataSet);
      // A string field may be larger than its definition but not smaller: size 20 against a
      // definition of 10 is accepted, while 20 against 30 is a mismatch, as values could be cut
      // off. Sizes of other types are not compared.
      if (!CompatibleTypes(FDataType, def->GetDataType()) ||
          (IsStringType(FDataType) && FSize < def->GetSize()))
        DatabaseErrorFmt(SFieldTypeMismatch, {GetDisplayName()}, FDataSet);
      FFieldNo = def->GetFieldNo();
      break;
    }
  }
}

// With the lookup dataset missing or closed, the field is left as it is. Otherwise the result is
// assigned through SetAsVariant, so a null result clears the field, and for fields that store
// through SetData the dataset must be in a write state such as dsCalcFields.
void TField::CalcLookupValue() {
  if (!FLookupDataSet || !FLookupDataSet->GetActive() || !FDataSet) return;
  const Variant key = FDataSet->GetFieldValues(FKeyFields);
  SetAsVariant(FLookupDataSet->Lookup(FLookupKeyFields, key, FLookupResultField));
}

// ---------------------------------------------------------------------------------------------
// TStringField

TStringField::TStringField(TComponent* owner) : TField(owner) {
  SetDataTypeInternal(ftString);
  SetSize(20);
}

bool TStringField::GetValueText(AnsiString& value) const {
  // Straight into the result, whose memory a caller reading many records reuses.
  if (!GetDataText(value)) return false;
  // Blanks are removed only when both flags are set. "AB   " then reads as "AB", and a value of
  // blanks alone becomes an empty text that still counts as not null.
  if (FFixedChar && FTransliterate) {
    while (!value.empty() && value.back() == ' ') value.pop_back();
  }
  return true;
}

// A null value and an empty text both come back as "". Callers that must tell them apart use
// GetValueText or GetAsVariant.
AnsiString TStringField::GetAsString() const {
  AnsiString value;
  GetValueText(value);
  return value;
}

// At most size - 1 bytes are copied, so the last byte of the zeroed buffer stays the terminator:
// with a data size of 21, a text of 25 characters is cut to 20 without an error. An empty string
// is passed on as an empty text, not as null; only Clear or a null variant sends nil.
void TStringField::SetAsString(const AnsiString& value) {
  const std::size_t size = static_cast<std::size_t>(GetDataSize());
  ValueBuffer buffer(size);
  std::memcpy(buffer.Data(), value.data(), std::min(value.size(), size - 1));
  SetData(buffer.Data());
}

// The conversions go through the text, so a null value reaches the parser as an empty string,
// unlike in the numeric fields, where null reads as 0.
Integer TStringField::GetAsInteger() const { return StrToInt(GetAsString()); }
void TStringField::SetAsInteger(Integer value) { SetAsString(IntToStr(value)); }
Int64 TStringField::GetAsLargeInt() const { return StrToInt64(GetAsString()); }
void TStringField::SetAsLargeInt(Int64 value) { SetAsString(IntToStr(value)); }
double TStringField::GetAsFloat() const { return StrToFloat(GetAsString()); }
void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }

bool TStringField::GetAsBoolean() const {
  const AnsiString s = GetAsString();
  // Only the first character counts: "Yes" and "true" are true, while "1", an empty text and null
  // are false.
  return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}

void TStringField::SetAsBoolean(bool value) { SetAsString(value ? "T" : "F"); }
TDateTime TStringField::GetAsDateTime() const { return StrToDateTime(GetAsString()); }
void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }

Variant TStringField::GetAsVariant() const {
  AnsiString value;
  if (!GetValueText(value)) return Null();
  return Variant(value);
}

TGuidField::TGuidField(TComponent* owner) : TStringField(owner) {
  SetDataTypeInternal(ftGuid);
  SetSize(38);
}

// ---------------------------------------------------------------------------------------------
// TWideStringField

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) {
  // The base constructor has already set a size of 20, which stays; only the data type is
  // replaced.
  SetDataTypeInternal(ftWideString);
}

// The size counts 16-bit units, the data size counts bytes. The scan stops at the size or at the
// first zero unit, so a value that fills the field completely needs no terminator.
WideString TWideStringField::GetAsWideString() const {
  const std::size_t size = static_cast<std::size_t>(GetDataSize());
  ValueBuffer buffer(size);
  if (!GetData(buffer.Data())) return WideString();
  const auto* text = reinterpret_cast<const char16_t*>(buffer.Data());
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(GetSize()) && text[length] != 0) ++length;
  return WideString(text, length);
}

// Longer values are cut to the size in 16-bit units, and the multiplication turns that count into
// bytes. Units not written stay zero, which ends a shorter text.
void TWideStringField::SetAsWideString(const WideString& value) {
  const std::size_t size = static_cast<std::size_t>(GetDataSize());
  ValueBuffer buffer(size);
  const std::size_t count = std::min(value.size(), static_cast<std::size_t>(GetSize()));
  std::memcpy(buffer.Data(), value.data(), count * sizeof(char16_t));
  SetData(buffer.Data());
}

AnsiString TWideStringField::GetAsString() const { return orv::WideToAnsi(GetAsWideString()); }
void TWideStringField::SetAsString(const AnsiString& value) { SetAsWideString(orv::AnsiToWide(value)); }

// Overridden because the inherited version reads 8-bit text through GetValueText. Null is tested
// first, since GetAsString returns an empty string for it.
Variant TWideStringField::GetAsVariant() const {
  if (GetIsNull()) return Null();
  return Variant(GetAsString());
}

// ---------------------------------------------------------------------------------------------
// Numeric fields

TNumericField::TNumericField(TComponent* owner) : TField(owner) {
  SetDefaultAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const AnsiString& value) {
  if (value == FDisplayFormat) return;
  FDisplayFormat = value;
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(const AnsiString& value) {
  if (value == FEditFormat) return;
  FEditFormat = value;
  PropertyChanged(false);
}

TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner) {
  SetDataTypeInternal(ftInteger);
}

// GetValueInt and StoreInt are the two places that know the native width; the conversions in this
// class work on Int64 and serve the narrower and wider descendants too. The local variable must
// match the native format, because GetData writes that many bytes into it. On false, `value` is
// left untouched.
bool TIntegerField::GetValueInt(Int64& value) const {
  Integer v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

// Limits of 0 and 0 mean none were set. As soon as one is non-zero both apply, so a minimum of 10
// alone leaves 0 as the maximum. The field's limits can only narrow the type's range: on a
// smallint field, 0 to 100000 becomes 0 to 32767, and the error shows these effective bounds.
void TIntegerField::CheckRange(Int64 value, Int64 typeMin, Int64 typeMax) const {
  Int64 low = typeMin, high = typeMax;
  if (FMinValue != 0 || FMaxValue != 0) {
    low = std::max<Int64>(low, FMinValue);
    high = std::min<Int64>(high, FMaxValue);
  }
  if (value < low || value > high)
    DatabaseErrorFmt(SFieldRangeError, {IntToStr(value), GetDisplayName(), IntToStr(low), IntToStr(high)},
                     const_cast<TIntegerField*>(this));
}

void TIntegerField::StoreInt(Int64 value) {
  // The check must come before the cast, which would otherwise turn a value that is too large into
  // a different valid one.
  CheckRange(value, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max());
  const Integer v = static_cast<Integer>(value);
  SetData(&v);
}

AnsiString TIntegerField::GetAsString() const {
  Int64 v;
  return GetValueInt(v) ? IntToStr(v) : AnsiString();
}

// An empty text means null. The text is parsed as 64 bits and checked afterwards, so "70000" on a
// smallint field is reported as out of range and not as an invalid number.
void TIntegerField::SetAsString(const AnsiString& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  Int64 v;
  if (!TryStrToInt64(value, v)) DatabaseErrorFmt(SNotAnInteger, {value, GetDisplayName()}, this);
  StoreInt(v);
}

Integer TIntegerField::GetAsInteger() const {
  // GetValueInt leaves `v` alone for a null value, so null reads as 0.
  Int64 v = 0;
  GetValueInt(v);
  return static_cast<Integer>(v);
}

void TIntegerField::SetAsInteger(Integer value) { StoreInt(value); }

Int64 TIntegerField::GetAsLargeInt() const {
  Int64 v = 0;
  GetValueInt(v);
  return v;
}

void TIntegerField::SetAsLargeInt(Int64 value) { StoreInt(value); }

double TIntegerField::GetAsFloat() const { return static_cast<double>(GetAsLargeInt()); }

void TIntegerField::SetAsFloat(double value) {
  // Written as a negated range test so that NaN, for which both comparisons are false, is rejected
  // as well. The bound lies just below 2^63, about 9.22e18, which keeps the rounded value within
  // Int64.
  if (!(value >= -9.2e18 && value <= 9.2e18))
    DatabaseErrorFmt(SNotAnInteger, {FloatToStr(value), GetDisplayName()}, this);
  StoreInt(Round(value));
}

Variant TIntegerField::GetAsVariant() const {
  Int64 v;
  if (!GetValueInt(v)) return Null();
  // Only large integers are handed out as 64-bit variants; the other kinds fit an Integer.
  if (GetDataType() == ftLargeint) return Variant(v);
  return Variant(static_cast<Integer>(v));
}

void TIntegerField::SetAsVariant(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value)) {
    Clear();
  } else if (VarIsStr(value)) {
    // Strings are parsed and ordinals stored directly, so a 64-bit value keeps its digits; through
    // a double, 2^53 + 1 would become 2^53. Other numeric variants are rounded, so 2.7 is stored
    // as 3.
    SetAsString(VarToStr(value));
  } else if (VarIsOrdinal(value)) {
    StoreInt(value.AsInt64());
  } else {
    SetAsFloat(value.AsDouble());
  }
}

void TIntegerField::GetText(AnsiString& text, bool displayText) const {
  Int64 v;
  if (!GetValueInt(v)) {
    text.clear();
    return;
  }
  // The edit format applies only to edit text and only when set; otherwise the display format
  // serves both.
  const AnsiString& format =
      displayText || GetEditFormat().empty() ? GetDisplayFormat() : GetEditFormat();
  // Formatted from the integer's own digits: a double would show a neighbouring number beyond 2^53.
  text = format.empty() ? IntToStr(v) : FormatInteger(format, v);
}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) {
  SetDataTypeInternal(ftSmallint);
}

// Reads into a SmallInt of its own: with a wider variable the two native bytes would fill only
// part of it, and the sign would be lost.
bool TSmallintField::GetValueInt(Int64& value) const {
  SmallInt v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

void TSmallintField::StoreInt(Int64 value) {
  CheckRange(value, std::numeric_limits<SmallInt>::min(), std::numeric_limits<SmallInt>::max());
  const SmallInt v = static_cast<SmallInt>(value);
  SetData(&v);
}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner) { SetDataTypeInternal(ftWord); }

bool TWordField::GetValueInt(Int64& value) const {
  Word v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

void TWordField::StoreInt(Int64 value) {
  // Word is unsigned, so a negative value is refused here; the cast would turn -1 into 65535.
  CheckRange(value, 0, std::numeric_limits<Word>::max());
  const Word v = static_cast<Word>(value);
  SetData(&v);
}

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) {
  SetDataTypeInternal(ftAutoInc);
}

TLargeintField::TLargeintField(TComponent* owner) : TIntegerField(owner) {
  SetDataTypeInternal(ftLargeint);
}

bool TLargeintField::GetValueInt(Int64& value) const {
  Int64 v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

// Uses its own 64-bit limits with the same rule that 0 and 0 mean none. There is no check against
// the type's range, since an Int64 cannot leave it.
void TLargeintField::StoreInt(Int64 value) {
  if ((FLargeMinValue != 0 || FLargeMaxValue != 0) &&
      (value < FLargeMinValue || value > FLargeMaxValue))
    DatabaseErrorFmt(SFieldRangeError,
                     {IntToStr(value), GetDisplayName(), IntToStr(FLargeMinValue), IntToStr(FLargeMaxValue)},
                     this);
  SetData(&value);
}

// ---------------------------------------------------------------------------------------------
// Floating-point fields

namespace {

// The default texts of float and BCD values: the display or edit format when set, else the
// general format at `precision` digits (money amounts with the locale's currency digits).
AnsiString FloatText(double value, bool displayText, const AnsiString& displayFormat,
                     const AnsiString& editFormat, bool currency, Integer precision) {
  const AnsiString& format = displayText || editFormat.empty() ? displayFormat : editFormat;
  if (!format.empty()) return FormatFloat(format, value);
  // Reached only without a format. Display text uses the currency form, while edit text uses plain
  // fixed notation that can be typed back in; both take the number of decimals from the locale
  // settings.
  if (currency)
    return FloatToStrF(value, displayText ? ffCurrency : ffFixed, precision,
                       FormatSettings.CurrencyDecimals);
  return FloatToStrF(value, ffGeneral, precision, 0);
}

}  // namespace

namespace orv {

// The descendants pass in their default precision and the bounds that SetPrecision clamps to. They
// supply GetValueFloat and StoreFloat for the native format, and everything else here works on a
// double.
TRealField::TRealField(TComponent* owner, Integer precision, Integer minPrecision,
                       Integer maxPrecision)
    : TNumericField(owner),
      FPrecision(precision),
      FMinPrecision(minPrecision),
      FMaxPrecision(maxPrecision) {}

void TRealField::SetCurrency(bool value) {
  if (value == FCurrency) return;
  FCurrency = value;
  PropertyChanged(false);
}

void TRealField::SetPrecision(Integer value) {
  // Clamped first and compared afterwards, so a request that ends at the current value sends no
  // event: on a TFloatField with precision 15, asking for 20 changes nothing.
  value = std::clamp(value, FMinPrecision, FMaxPrecision);
  if (value == FPrecision) return;
  FPrecision = value;
  PropertyChanged(false);
}

// Gives the plain number without display format, currency or precision; those affect only GetText.
AnsiString TRealField::GetAsString() const {
  double v;
  return GetValueFloat(v) ? FloatToStr(v) : AnsiString();
}

void TRealField::SetAsString(const AnsiString& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  double v;
  if (!TryStrToFloat(value, v)) DatabaseErrorFmt(SNotAFloat, {value, GetDisplayName()}, this);
  SetAsFloat(v);
}

Integer TRealField::GetAsInteger() const { return static_cast<Integer>(Round(GetAsFloat())); }
void TRealField::SetAsInteger(Integer value) { SetAsFloat(value); }
Int64 TRealField::GetAsLargeInt() const { return Round(GetAsFloat()); }
void TRealField::SetAsLargeInt(Int64 value) { SetAsFloat(static_cast<double>(value)); }

double TRealField::GetAsFloat() const {
  double v = 0;
  GetValueFloat(v);
  return v;
}

// The integer and string setters come through here as well, so the limits hold for them too. As
// with the integer fields, 0 and 0 switch the limits off, and one non-zero limit activates both.
void TRealField::SetAsFloat(double value) {
  if ((FMinValue != 0 || FMaxValue != 0) && (value < FMinValue || value > FMaxValue))
    DatabaseErrorFmt(SFieldRangeError,
                     {FloatToStr(value), GetDisplayName(), FloatToStr(FMinValue), FloatToStr(FMaxValue)},
                     this);
  StoreFloat(value);
}

Variant TRealField::GetAsVariant() const {
  double v;
  if (!GetValueFloat(v)) return Null();
  return Variant(v);
}

void TRealField::SetAsVariant(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value))
    Clear();
  else if (VarIsStr(value))
    SetAsString(VarToStr(value));
  else
    SetAsFloat(value.AsDouble());
}

void TRealField::GetText(AnsiString& text, bool displayText) const {
  double v;
  if (!GetValueFloat(v)) {
    text.clear();
    return;
  }
  // The precision comes from TextPrecision and not straight from FPrecision, so that TBCDField can
  // limit it.
  text = FloatText(v, displayText, GetDisplayFormat(), GetEditFormat(), FCurrency, TextPrecision());
}

}  // namespace orv

TFloatField::TFloatField(TComponent* owner) : TRealField(owner, 15, 2, 15) {
  SetDataTypeInternal(ftFloat);
}

bool TFloatField::GetValueFloat(double& value) const {
  double v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

void TFloatField::StoreFloat(double value) { SetData(&value); }

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner) {
  // Same native double as the float field. The type and the currency flag differ, and the flag
  // changes only the default texts.
  SetDataTypeInternal(ftCurrency);
  SetCurrency(true);
}

// ---------------------------------------------------------------------------------------------
// TBCDField

TBCDField::TBCDField(TComponent* owner) : TRealField(owner, 0, 0, 32) {
  SetDataTypeInternal(ftBCD);
  SetSize(4);
}

bool TBCDField::GetValueFloat(double& value) const {
  // The value travels as a double in the first 8 bytes of the block. The whole block is needed
  // because GetData may fill the field's full data size, which must not exceed it.
  Byte block[34] = {};
  if (!GetData(block)) return false;
  std::memcpy(&value, block, sizeof value);
  return true;
}

void TBCDField::StoreFloat(double value) {
  // The bytes after the double are zeroed, so that no stack contents end up in the record.
  Byte block[34] = {};
  std::memcpy(block, &value, sizeof value);
  SetData(block);
}

Integer TBCDField::TextPrecision() const {
  // The value is held as a double, which carries 15 reliable decimal digits, so a larger precision
  // is cut to that. A precision of 0, the default, also means 15: precision 10 gives 10 digits, 32
  // gives 15.
  return GetPrecision() > 0 ? std::min(GetPrecision(), 15) : 15;
}

// ---------------------------------------------------------------------------------------------
// TBooleanField

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) {
  SetDataTypeInternal(ftBoolean);
  SetDisplayValues("True;False");
}

void TBooleanField::SetDisplayValues(const AnsiString& value) {
  FDisplayValues = value;
  // Split at the first semicolon: "Yes;No" gives "Yes" for true and "No" for false. Without a
  // semicolon the whole text stands for true, and false is shown as an empty text.
  const std::size_t p = value.find(';');
  if (p == AnsiString::npos) {
    FTextTrue = value;
    FTextFalse.clear();
  } else {
    FTextTrue = value.substr(0, p);
    FTextFalse = value.substr(p + 1);
  }
  PropertyChanged(false);
}

bool TBooleanField::GetAsBoolean() const {
  Word v = 0;
  // Any non-zero word is true, so values written as 1 are read correctly as well as 0xFFFF. Null
  // reads as false; GetAsVariant keeps the difference.
  return GetData(&v) && v != 0;
}

void TBooleanField::SetAsBoolean(bool value) {
  // The platform's 16-bit true is all bits set.
  const Word v = value ? 0xFFFF : 0;
  SetData(&v);
}

AnsiString TBooleanField::GetAsString() const {
  Word v = 0;
  if (!GetData(&v)) return AnsiString();
  return v != 0 ? FTextTrue : FTextFalse;
}

void TBooleanField::SetAsString(const AnsiString& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  // A prefix of either text is enough: "T", "f", "Tr" ...
  const auto matches = [&](const AnsiString& text) {
    // The comparison ignores case and covers as many characters as were entered, so a value longer
    // than the text does not match.
    return AnsiCompareText(value, text.substr(0, value.size())) == 0;
  };
  // The false text is tried first and wins when both texts start alike: with "Open;Off", entering
  // "O" stores false and "Op" stores true.
  if (matches(FTextFalse))
    SetAsBoolean(false);
  else if (matches(FTextTrue))
    SetAsBoolean(true);
  else
    DatabaseErrorFmt(SNotABoolean, {value, GetDisplayName()}, this);
}

Integer TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }
void TBooleanField::SetAsInteger(Integer value) { SetAsBoolean(value != 0); }

Variant TBooleanField::GetAsVariant() const {
  Word v = 0;
  if (!GetData(&v)) return Null();
  return Variant(v != 0);
}

void TBooleanField::SetAsVariant(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value))
    Clear();
  else if (VarIsStr(value))
    SetAsString(VarToStr(value));
  else
    SetAsBoolean(value.AsBoolean());
}

void TBooleanField::GetText(AnsiString& text, bool displayText) const { text = GetAsString(); }

// ---------------------------------------------------------------------------------------------
// Date and time fields

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner) {
  SetDataTypeInternal(ftDateTime);
}

void TDateTimeField::SetDisplayFormat(const AnsiString& value) {
  if (value == FDisplayFormat) return;
  FDisplayFormat = value;
  PropertyChanged(false);
}

bool TDateTimeField::GetValueDateTime(TDateTime& value) const {
  // A native value that names no moment (a damaged record) reads as no value rather than
  // failing every display of the record.
  try {
    switch (GetDataType()) {
      case ftDate: {
        Integer day = 0;
        if (!GetData(&day)) return false;
        // A day number alone, with zero milliseconds, gives midnight of that day.
        value = TimeStampToDateTime(TTimeStamp{0, day});
        return true;
      }
      case ftTime: {
        Integer ms = 0;
        if (!GetData(&ms)) return false;
        // DateDelta is the day number of TDateTime zero, so the result has no day part: 43200000
        // ms, half of the 86400000 in a day, reads as 0.5.
        value = TimeStampToDateTime(TTimeStamp{ms, DateDelta});
        return true;
      }
      default: {
        double ms = 0;
        if (!GetData(&ms)) return false;
        value = TimeStampToDateTime(MSecsToTimeStamp(ms));
        return true;
      }
    }
  } catch (const EConvertError&) {
    // Callers treat this like null: GetAsDateTime returns 0, GetAsVariant Null and GetText an
    // empty text. Only conversion errors are caught; errors from the dataset pass through.
    return false;
  }
}

TDateTime TDateTimeField::GetAsDateTime() const {
  TDateTime v = 0;
  GetValueDateTime(v);
  return v;
}

// Splits the moment into day number and milliseconds and stores the part the type holds. For 2.75,
// a date field stores DateDelta + 2 and drops the time, a time field stores 64800000 and drops the
// day, and a date-time field stores both as one count of milliseconds.
void TDateTimeField::SetAsDateTime(TDateTime value) {
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  switch (GetDataType()) {
    case ftDate: {
      const Integer day = stamp.Date;
      SetData(&day);
      break;
    }
    case ftTime: {
      const Integer ms = stamp.Time;
      SetData(&ms);
      break;
    }
    default: {
      const double ms = TimeStampToMSecs(stamp);
      SetData(&ms);
      break;
    }
  }
}

double TDateTimeField::GetAsFloat() const { return GetAsDateTime(); }
void TDateTimeField::SetAsFloat(double value) { SetAsDateTime(value); }

// Uses the edit form, so the display format is left out and SetAsString can parse the result with
// the matching locale conversion.
AnsiString TDateTimeField::GetAsString() const {
  AnsiString text;
  GetText(text, false);
  return text;
}

void TDateTimeField::SetAsString(const AnsiString& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  TDateTime v;
  bool ok;
  // The parser follows the field type, so each type expects its own form of text. `v` is used only
  // after `ok` has been checked.
  switch (GetDataType()) {
    case ftDate:
      ok = TryStrToDate(value, v);
      break;
    case ftTime:
      ok = TryStrToTime(value, v);
      break;
    default:
      ok = TryStrToDateTime(value, v);
      break;
  }
  if (!ok) DatabaseErrorFmt(SNotADate, {value, GetDisplayName()}, this);
  SetAsDateTime(v);
}

Variant TDateTimeField::GetAsVariant() const {
  TDateTime v;
  if (!GetValueDateTime(v)) return Null();
  return VarFromDateTime(v);
}

void TDateTimeField::SetAsVariant(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value))
    Clear();
  else if (VarIsStr(value))
    SetAsString(VarToStr(value));
  else
    SetAsDateTime(VarToDateTime(value));
}

void TDateTimeField::GetText(AnsiString& text, bool displayText) const {
  TDateTime v;
  if (!GetValueDateTime(v)) {
    text.clear();
    return;
  }
  // The display format is for display only; edit text keeps the locale's default form even when a
  // format is set.
  if (displayText && !FDisplayFormat.empty()) {
    text = FormatDateTime(FDisplayFormat, v);
    return;
  }
  switch (GetDataType()) {
    case ftDate:
      text = DateToStr(v);
      break;
    case ftTime:
      text = TimeToStr(v);
      break;
    default:
      text = DateTimeToStr(v);
      break;
  }
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner) { SetDataTypeInternal(ftDate); }

TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner) { SetDataTypeInternal(ftTime); }

// ---------------------------------------------------------------------------------------------
// Blob fields

TBlobField::TBlobField(TComponent* owner) : TField(owner) { SetDataTypeInternal(ftBlob); }

// Reads the whole blob through a stream that is freed on return, also when reading fails. The
// string is sized from the stream and then cut to the number of bytes actually read, so a short
// read leaves no zero bytes at the end. A closed or missing dataset gives an empty string.
AnsiString TBlobField::GetAsBytes() const {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet || !dataSet->GetActive()) return AnsiString();
  std::unique_ptr<TStream, orv::FreeDeleter> stream(
      dataSet->CreateBlobStream(const_cast<TBlobField*>(this), bmRead));
  if (!stream) return AnsiString();
  AnsiString bytes(static_cast<std::size_t>(std::max<Int64>(stream->GetSize(), 0)), '\0');
  const Integer read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<Integer>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max(read, 0)));
  return bytes;
}

// A blob has no separate null flag here: it is null when its stream is empty, so storing an empty
// string and clearing the field give the same result.
bool TBlobField::GetIsNull() const {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet || !dataSet->GetActive()) return true;
  std::unique_ptr<TStream, orv::FreeDeleter> stream(
      dataSet->CreateBlobStream(const_cast<TBlobField*>(this), bmRead));
  return !stream || stream->GetSize() == 0;
}

// SetData(nil), as in the base class, is not used: opening a write stream and writing nothing to
// it is what empties the blob.
void TBlobField::Clear() { SetAsString(AnsiString()); }

AnsiString TBlobField::GetAsString() const { return GetAsBytes(); }

void TBlobField::SetAsString(const AnsiString& value) {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) DatabaseError(SNoDataSet, this);
  // The value is written through the stream and not through SetData. The stream is freed on
  // leaving the function, after the write.
  std::unique_ptr<TStream, orv::FreeDeleter> stream(dataSet->CreateBlobStream(this, bmWrite));
  if (!stream) return;
  if (!value.empty()) stream->WriteBuffer(value.data(), static_cast<Integer>(value.size()));
}

void TBlobField::LoadFromStream(TStream* stream) {
  // Takes what lies between the current position and the end, not the whole stream, so a caller
  // that wants everything must rewind first.
  const Int64 size = stream->GetSize() - stream->GetPosition();
  AnsiString bytes(static_cast<std::size_t>(std::max<Int64>(size, 0)), '\0');
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  SetAsString(bytes);
}

void TBlobField::SaveToStream(TStream* stream) const {
  const AnsiString bytes = GetAsBytes();
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

Variant TBlobField::GetAsVariant() const {
  const AnsiString bytes = GetAsBytes();
  if (bytes.empty()) return Null();
  return Variant(bytes);
}

void TBlobField::SetAsVariant(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value))
    Clear();
  else
    SetAsString(VarToStr(value));
}

void TBlobField::GetText(AnsiString& text, bool displayText) const {
  // Only a marker is shown, in capitals when the blob has contents. The contents themselves are
  // binary and are not turned into text here.
  text = GetIsNull() ? "(blob)" : "(BLOB)";
}

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) { SetDataTypeInternal(ftMemo); }

// Display text is just the marker, while edit text is the full memo, so that an editor works on
// the real contents.
void TMemoField::GetText(AnsiString& text, bool displayText) const {
  if (displayText)
    text = GetIsNull() ? "(memo)" : "(MEMO)";
  else
    text = GetAsString();
}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) {
  SetDataTypeInternal(ftGraphic);
}

// ---------------------------------------------------------------------------------------------
// Field classes by type

TFieldClass DefaultFieldClass(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
      return TStringField::StaticClass();
    case ftGuid:
      return TGuidField::StaticClass();
    case ftWideString:
      return TWideStringField::StaticClass();
    case ftSmallint:
      return TSmallintField::StaticClass();
    case ftInteger:
      return TIntegerField::StaticClass();
    case ftWord:
      return TWordField::StaticClass();
    case ftAutoInc:
      return TAutoIncField::StaticClass();
    case ftLargeint:
      return TLargeintField::StaticClass();
    case ftBoolean:
      return TBooleanField::StaticClass();
    case ftFloat:
      return TFloatField::StaticClass();
    case ftCurrency:
      return TCurrencyField::StaticClass();
    case ftBCD:
      return TBCDField::StaticClass();
    case ftDate:
      return TDateField::StaticClass();
    case ftTime:
      return TTimeField::StaticClass();
    case ftDateTime:
      return TDateTimeField::StaticClass();
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
      return TMemoField::StaticClass();
    case ftGraphic:
      return TGraphicField::StaticClass();
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
      return TBlobField::StaticClass();
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// TFields

TField* TFields::GetField(Integer index) const {
  if (index < 0 || index >= GetCount()) DatabaseError(SFieldIndexError, FDataSet);
  return FList[static_cast<std::size_t>(index)];
}

// Names are compared without regard to case, and the first match in list order wins. Nil means not
// found; FieldByName turns that into an error.
TField* TFields::FindField(const AnsiString& fieldName) const {
  for (TField* field : FList)
    if (AnsiCompareText(field->GetFieldName(), fieldName) == 0) return field;
  return nullptr;
}

TField* TFields::FieldByName(const AnsiString& fieldName) const {
  TField* field = FindField(fieldName);
  if (!field) DatabaseErrorFmt(SFieldNotFound, {fieldName}, FDataSet);
  return field;
}

// Only positive numbers identify a field: calculated and lookup fields share the number 0 after
// binding, so searching for 0 returns whichever unbound or computed field comes first.
TField* TFields::FieldByNumber(Integer fieldNo) const {
  for (TField* field : FList)
    if (field->GetFieldNo() == fieldNo) return field;
  return nullptr;
}

Integer TFields::IndexOf(const TField* field) const {
  auto it = std::find(FList.begin(), FList.end(), field);
  return it == FList.end() ? -1 : static_cast<Integer>(it - FList.begin());
}

// The back pointer is set before the event goes out, so receivers see the field fully attached.
// Duplicate names are not checked here; TField::SetDataSet does that first.
void TFields::Add(TField* field) {
  FList.push_back(field);
  field->FDataSet = FDataSet;
  if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

// The field is unlinked on both sides before the event, and a field not in the list is ignored. No
// event is sent while the dataset is being destroyed.
void TFields::Remove(TField* field) {
  auto it = std::find(FList.begin(), FList.end(), field);
  if (it == FList.end()) return;
  FList.erase(it);
  field->FDataSet = nullptr;
  if (FDataSet && !FDataSet->GetComponentState().Contains(csDestroying))
    FDataSet->DataEvent(deFieldListChange, 0);
}

// A field leaves the list and loses its dataset before it is freed, so its BeforeDestruction
// neither closes the dataset nor changes the list during this loop. Only fields owned by the
// dataset are freed; others are merely detached and stay with their owner.
void TFields::Clear() {
  while (!FList.empty()) {
    TField* field = FList.back();
    FList.pop_back();
    field->FDataSet = nullptr;
    if (FDataSet && field->GetOwner() == FDataSet) field->Free();
  }
}

void TFields::SetFieldIndex(TField* field, Integer index) {
  const Integer current = IndexOf(field);
  if (current < 0) return;
  index = std::clamp(index, 0, GetCount() - 1);
  if (index == current) return;
  // The index means the position after the move, so no correction for the removed entry is needed:
  // moving A to 2 in A, B, C, D first gives B, C, D and then B, C, A, D.
  FList.erase(FList.begin() + current);
  FList.insert(FList.begin() + index, field);
}

// The states in which SetData accepts a value. Besides editing and inserting, they cover the times
// when fields are filled for keys, filters and calculations; a state added to the enumeration is
// refused until it is listed here.
bool orv::IsWriteState(TDataSetState state) {
  switch (state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
      return true;
    default:
      return false;
  }
}
