// The text editor's properties: their assigned values, formats, bounds, lookup items and the
// conversions between edit, display and drawn values, with the properties they publish.
#include "components/editors/cxTextEdit.h"

#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxTextEditInternal.h"
#include "components/editors/cxTextEditPublished.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

using namespace orv::cxtextedit_internal;

namespace {

// A string holding digits counts as no integer here, so FormatNumber formats it from the double
// parsed out of it.
Boolean IsIntegerVariant(const Variant& v) {
  switch (VarType(v)) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

// A format applied to a number: an integer value with its own digits, which its double (number)
// would lose beyond 2^53 and so show a neighbouring number.
AnsiString FormatNumber(const AnsiString& format, const Variant& value, Double number) {
  // 9007199254740993 is 2^53 + 1: as a double it becomes 9007199254740992, so the integer path
  // must take the Variant's own Int64 and not the number passed beside it.
  return IsIntegerVariant(value) ? FormatInteger(format, value.AsInt64()) : FormatFloat(format, number);
}

// Whether the class or one of its bases publishes a property of that name.
Boolean TextEditClassPublishes(TClass c, const char* name) {
  // The search starts at the object's actual class and climbs, so a property counts when a base
  // publishes it; a null class gives false.
  for (; c; c = c->ClassParent())
    if (const orv::PropertyList* list = orv::FindPublished(c))
      if (list->FindProperty(name)) return true;
  return false;
}

// A bound of 0 (the owner's default value) may travel as its assigned flag alone: the flag is
// written for a zero bound of an owner that publishes that bound.
Boolean ZeroBoundFlagStored(TcxTextEditPropertiesValues* values, Boolean assigned,
                            Double (TcxCustomEditProperties::*bound)(), const char* name) {
  // The bound is read from the owner through the member pointer, so one test serves both MinValue
  // and MaxValue. A bound other than 0 leaves the flag unwritten, as does an owner that is not a
  // text properties object.
  auto* owner = dynamic_cast<TcxCustomTextEditProperties*>(values->GetOwner());
  return assigned && owner && (owner->*bound)() == 0 && TextEditClassPublishes(owner->ClassType(), name);
}

}  // namespace

// ==== Published ===============================================================================

const orv::EnumNames<TcxEditEchoMode> kEchoModeNames("TcxEditEchoMode", {"eemNormal", "eemPassword"});
const orv::EnumNames<TcxTextEditViewStyle> kTextEditViewStyleNames(
    "TcxTextEditViewStyle", {"vsNormal", "vsHideCursor", "vsButtonsOnly", "vsButtonsAutoWidth"});

ORV_PUBLISH(TcxTextEditPropertiesValues) {
  using T = TcxTextEditPropertiesValues;
  // Read always; written for a zero bound (see ZeroBoundFlagStored).
  p.Property("MaxValue", &T::GetMaxValue, &T::SetMaxValue).Stored([](T* v) {
    return ZeroBoundFlagStored(v, v->GetMaxValue(), &TcxCustomEditProperties::GetMaxValue, "MaxValue");
  });
  p.Property("MinValue", &T::GetMinValue, &T::SetMinValue).Stored([](T* v) {
    return ZeroBoundFlagStored(v, v->GetMinValue(), &TcxCustomEditProperties::GetMinValue, "MinValue");
  });
  p.Property("DisplayFormat", &T::GetDisplayFormat, &T::SetDisplayFormat)
      .Stored([](T* v) { return v->IsDisplayFormatStored(); });
  p.Property("EditFormat", &T::GetEditFormat, &T::SetEditFormat).Stored([](T* v) { return v->IsEditFormatStored(); });
  // The flag is never written: the properties' SetMaxLength turns it on itself whenever a length
  // is set.
  p.Property("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Stored([](T*) { return false; });
}

ORV_PUBLISH(TcxTextEditProperties) {
  // DisplayFormat, EditFormat, MinValue and MaxValue are absent from this list. Unless a base
  // class publishes them, TextEditClassPublishes finds none of them for this class and the flags
  // above stay unwritten.
  orv::PublishEditPropertiesRun(
      p, {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError", "CharCase", "ClearKey", "EchoMode",
          "HideSelection", "ImeMode", "ImeName", "IncrementalSearch", "LookupItems", "LookupItemsSorted", "MaxLength", "OEMConvert",
          "PasswordChar", "ReadOnly", "UseLeftAlignmentOnEditing", "ValidateOnEnter", "OnChange",
          "OnEditValueChanged", "OnNewLookupDisplayText", "OnValidate"});
}

// ==== Assigned values =========================================================================

void TcxTextEditPropertiesValues::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxTextEditPropertiesValues*>(source)) {
    // Each BeginUpdate needs its EndUpdate on every way out, so the catch block closes the update
    // before it rethrows. The other update blocks of these classes are built the same way and have
    // to stay balanced when a step is added.
    Properties()->BeginUpdate();
    try {
      inherited::Assign(source);
      // The flags go straight into the fields: neither Changed nor MaxLengthChanged runs for them
      // here.
      FDisplayFormat = s->FDisplayFormat;
      FEditFormat = s->FEditFormat;
      FMaxLength = s->FMaxLength;
    } catch (...) {
      Properties()->EndUpdate();
      throw;
    }
    Properties()->EndUpdate();
    return;
  }
  inherited::Assign(source);
}

// Only the flags are cleared. The format texts and the length stay in the properties' fields but
// no longer count, because the getters look at a field only while its flag is on.
void TcxTextEditPropertiesValues::ResetToDefaults() {
  Properties()->BeginUpdate();
  try {
    inherited::ResetToDefaults();
    FDisplayFormat = false;
    FEditFormat = false;
    FMaxLength = false;
  } catch (...) {
    Properties()->EndUpdate();
    throw;
  }
  Properties()->EndUpdate();
}

void TcxTextEditPropertiesValues::SetDisplayFormat(Boolean value) {
  if (FDisplayFormat == value) return;
  FDisplayFormat = value;
  Changed();
}

void TcxTextEditPropertiesValues::SetEditFormat(Boolean value) {
  if (FEditFormat == value) return;
  FEditFormat = value;
  Changed();
}

void TcxTextEditPropertiesValues::SetMaxLength(Boolean value) {
  if (FMaxLength == value) return;
  FMaxLength = value;
  // A length reports through MaxLengthChanged, where the format flags use Changed. When the
  // properties are of another class the flag changes without a notice.
  if (auto* p = dynamic_cast<TcxCustomTextEditProperties*>(Properties())) p->MaxLengthChanged();
}

// Needed for a format that was deliberately set to an empty text: a text that is not empty turns
// its flag on again through SetDisplayFormat, while an empty one leaves the flag as the only sign
// that the defaults are overridden.
Boolean TcxTextEditPropertiesValues::IsDisplayFormatStored() {
  auto* p = dynamic_cast<TcxCustomTextEditProperties*>(Properties());
  return FDisplayFormat && p && p->IsDisplayFormatStored() && p->GetDisplayFormat().empty() &&
         TextEditClassPublishes(p->ClassType(), "DisplayFormat");
}

Boolean TcxTextEditPropertiesValues::IsEditFormatStored() {
  auto* p = dynamic_cast<TcxCustomTextEditProperties*>(Properties());
  // With the flag on, GetEditFormat returns the assigned text and looks at no default, so the
  // empty test is about that text alone.
  return FEditFormat && p && p->GetEditFormat().empty() && TextEditClassPublishes(p->ClassType(), "EditFormat");
}

// ==== Properties ==============================================================================

TcxCustomTextEditProperties::TcxCustomTextEditProperties(TPersistent* owner) : TcxCustomEditProperties(owner) {
  EnsureTextEditUnitStarted();
  FLookupItems = new TStringList;
  // Duplicates matter once the list is sorted: a sorted string list would otherwise drop a
  // repeated item, and the item count and indexes would shift.
  FLookupItems->SetDuplicates(dupAccept);
  FLookupItems->SetOnChange(TNotifyEvent(this, &TcxCustomTextEditProperties::LookupItemsChanged));
  // The controller keeps this object as a listener until BeforeDestruction takes it out. There may
  // be no controller, hence the test at both ends.
  if (TcxFormatController* controller = GetFormatController()) controller->AddFormatListener(this);
}

// The listener is removed before any destructor runs, so the controller cannot reach an object
// that is already partly destroyed.
void TcxCustomTextEditProperties::BeforeDestruction() {
  if (TcxFormatController* controller = GetFormatController()) controller->RemoveFormatListener(this);
  inherited::BeforeDestruction();
}

TcxCustomTextEditProperties::~TcxCustomTextEditProperties() { orv::Free(FLookupItems); }

void TcxCustomTextEditProperties::Assign(TPersistent* source) {
  // A source that is not a text properties object is left wholly to the base class; nothing of
  // this class changes then.
  auto* s = dynamic_cast<TcxCustomTextEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetCharCase(s->FCharCase);
    SetEchoMode(s->FEchoMode);
    SetKeepFixedListPrefix(s->FKeepFixedListPrefix);
    SetHideCursor(s->FHideCursor);
    SetHideSelection(s->FHideSelection);
    // This field, FExtraValidChars and the lookup event are copied without a setter, so they send
    // no notice of their own.
    FImmediateUpdateText = s->FImmediateUpdateText;
    SetIncrementalSearch(s->FIncrementalSearch);
    SetRecentItemsMode(s->FRecentItemsMode);
    FExtraValidChars = s->FExtraValidChars;
    // Sorting is off during the copy so that the items keep the source's order. Were the target
    // still sorted, an unsorted source's B, A would arrive as A, B. Turning sorting on afterwards
    // follows the source's own setting.
    FLookupItems->SetSorted(false);
    FLookupItems->Assign(s->FLookupItems);
    FLookupItems->SetSorted(s->FLookupItems->GetSorted());
    TcxTextEditPropertiesValues* values = GetTextAssignedValues();
    TcxTextEditPropertiesValues* sourceValues = s->GetTextAssignedValues();
    // Each flag is cleared first and set again only by the value's setter, when the source has
    // that value assigned. A target with its own "0.0" thus falls back to the defaults when the
    // source has no format assigned; the old text stays in the field, unused.
    values->SetDisplayFormat(false);
    if (sourceValues->GetDisplayFormat()) SetDisplayFormat(s->FDisplayFormat);
    values->SetEditFormat(false);
    if (sourceValues->GetEditFormat()) SetEditFormat(s->FEditFormat);
    values->SetMaxLength(false);
    if (sourceValues->GetMaxLength()) SetMaxLength(s->FMaxLength);
    SetOEMConvert(s->FOEMConvert);
    SetImeMode(s->FImeMode);
    SetImeName(s->FImeName);
    SetPasswordChar(s->FPasswordChar);
    SetUseDisplayFormatWhenEditing(s->FUseDisplayFormatWhenEditing);
    FOnNewLookupDisplayText = s->FOnNewLookupDisplayText;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomTextEditProperties::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // This entry is only read: it has no writer and reports that it has no data to store.
  filer->DefineProperty("IsDisplayFormatAssigned",
                        TReaderProc(this, &TcxCustomTextEditProperties::ReadIsDisplayFormatAssigned), TWriterProc(),
                        false);
}

void TcxCustomTextEditProperties::ReadIsDisplayFormatAssigned(TReader* reader) {
  // A stored False is read past and leaves the flag as it stands.
  if (reader->ReadBoolean()) GetTextAssignedValues()->SetDisplayFormat(true);
}

void TcxCustomTextEditProperties::FormatChanged() {
  // The guard puts the former value back, not False, so a nested call does not clear the flag for
  // the outer one, and an exception from Changed does not leave it set.
  TTextEditFlagSave inFormatChange(FInFormatChange, true);
  Changed();
}

void TcxCustomTextEditProperties::AlignmentChanged(TObject* sender) {
  BeginUpdate();
  try {
    inherited::AlignmentChanged(sender);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TcxCustomTextEditProperties::GetDisplayFormat() {
  // The assigned format wins even when it is empty; that is how a provider's format is switched
  // off. Without an assignment, an empty provider format counts as none and the class default
  // follows.
  if (GetTextAssignedValues()->GetDisplayFormat()) return FDisplayFormat;
  if (IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider()) {
    AnsiString format = provider->DefaultDisplayFormat();
    if (!format.empty()) return format;
  }
  return GetDefaultDisplayFormat();
}

void TcxCustomTextEditProperties::SetDisplayFormat(const AnsiString& value) {
  TcxTextEditPropertiesValues* values = GetTextAssignedValues();
  // The text alone is not enough to leave early: setting an empty format while the flag is off
  // must still turn the flag on.
  if (values->GetDisplayFormat() && FDisplayFormat == value) return;
  BeginUpdate();
  try {
    // The flag goes on before the text is stored, and its setter reports a change. The surrounding
    // update keeps that notice from being handled while the flag still stands beside the old text.
    values->SetDisplayFormat(true);
    FDisplayFormat = value;
    Changed();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TcxCustomTextEditProperties::GetEditFormat() {
  Boolean isCurrency = false;
  Boolean useFieldText = false;
  AnsiString format;
  // Without an editor the search takes the path of a stand-alone one. The two flags are dropped,
  // so currency editing and field text both read as an empty format here.
  GetEditingFormat(isCurrency, useFieldText, format, nullptr);
  return format;
}

void TcxCustomTextEditProperties::SetEditFormat(const AnsiString& value) {
  TcxTextEditPropertiesValues* values = GetTextAssignedValues();
  if (values->GetEditFormat() && FEditFormat == value) return;
  BeginUpdate();
  try {
    values->SetEditFormat(true);
    FEditFormat = value;
    Changed();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

Integer TcxCustomTextEditProperties::GetMaxLength() {
  return GetTextAssignedValues()->GetMaxLength() ? FMaxLength : GetDefaultMaxLength();
}

void TcxCustomTextEditProperties::SetMaxLength(Integer value) {
  // A negative length is stored as 0.
  if (value < 0) value = 0;
  TcxTextEditPropertiesValues* values = GetTextAssignedValues();
  if (values->GetMaxLength() && FMaxLength == value) return;
  BeginUpdate();
  try {
    // The length is stored before the flag because the flag's setter may call MaxLengthChanged at
    // once, and that has to find the new length.
    FMaxLength = value;
    values->SetMaxLength(true);
    // Needed when the flag was on already: going from 10 to 20, SetMaxLength(true) returns early
    // and reports nothing.
    MaxLengthChanged();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

Integer TcxCustomTextEditProperties::GetDefaultMaxLength() {
  IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
  return provider ? provider->DefaultMaxLength() : 0;
}

// An equal value returns without a notice here and in the plain setters below, so assigning
// properties that are already alike sends no notices from them.
void TcxCustomTextEditProperties::SetCharCase(TEditCharCase value) {
  if (FCharCase == value) return;
  FCharCase = value;
  Changed();
}

void TcxCustomTextEditProperties::SetEchoMode(TcxEditEchoMode value) {
  if (FEchoMode == value) return;
  FEchoMode = value;
  Changed();
}

void TcxCustomTextEditProperties::SetHideCursor(Boolean value) {
  if (FHideCursor == value) return;
  FHideCursor = value;
  Changed();
}

void TcxCustomTextEditProperties::SetHideSelection(Boolean value) {
  if (FHideSelection == value) return;
  FHideSelection = value;
  Changed();
}

void TcxCustomTextEditProperties::SetIncrementalSearch(Boolean value) {
  if (FIncrementalSearch == value) return;
  FIncrementalSearch = value;
  Changed();
}

void TcxCustomTextEditProperties::SetKeepFixedListPrefix(Boolean value) {
  if (FKeepFixedListPrefix == value) return;
  FKeepFixedListPrefix = value;
  // The value is stored for every editing style, but a change is reported only under style 2.
  if (GetEditingStyle() == 2) Changed();
}

void TcxCustomTextEditProperties::SetImeMode(TImeMode value) {
  if (FImeMode == value) return;
  FImeMode = value;
  Changed();
}

void TcxCustomTextEditProperties::SetImeName(const TImeName& value) {
  if (FImeName == value) return;
  FImeName = value;
  Changed();
}

void TcxCustomTextEditProperties::SetOEMConvert(Boolean value) {
  if (FOEMConvert == value) return;
  FOEMConvert = value;
  Changed();
}

void TcxCustomTextEditProperties::SetPasswordChar(char value) {
  if (FPasswordChar == value) return;
  FPasswordChar = value;
  Changed();
}

void TcxCustomTextEditProperties::SetRecentItemsMode(Boolean value) {
  if (FRecentItemsMode == value) return;
  FRecentItemsMode = value;
  Changed();
}

void TcxCustomTextEditProperties::SetUseDisplayFormatWhenEditing(Boolean value) {
  if (FUseDisplayFormatWhenEditing == value) return;
  FUseDisplayFormatWhenEditing = value;
  Changed();
}

TcxTextEditViewStyle TcxCustomTextEditProperties::GetViewStyle() {
  // The view style has no field of its own: it is worked out from the buttons' style and
  // FHideCursor, and the buttons' style takes precedence.
  switch (GetButtonsViewStyle()) {
    case 1: return vsButtonsOnly;
    case 2: return vsButtonsAutoWidth;
    default: return FHideCursor ? vsHideCursor : vsNormal;
  }
}

void TcxCustomTextEditProperties::SetViewStyle(TcxTextEditViewStyle value) {
  if (GetViewStyle() == value) return;
  BeginUpdate();
  try {
    SetButtonsViewStyle(value == vsButtonsOnly ? 1 : value == vsButtonsAutoWidth ? 2 : 0);
    // The two button styles hide the cursor as well. After vsButtonsOnly the fields hold 1 and
    // True, so setting the buttons' style alone back to 0 gives vsHideCursor; vsNormal resets
    // both.
    SetHideCursor(value != vsNormal);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The editor does the conversion and is used without a test, so the caller must pass one. The
// error flag is only ever raised here, never cleared, so it must come in with a defined value.
void TcxCustomTextEditProperties::ValidateValueBounds(Variant& displayValue, AnsiString& errorText,
                                                      TcxCustomEdit* editor, Boolean& error) {
  Variant value;
  editor->DisplayValueToEditValue(displayValue, value, editor->IsFocusedForDisplay());
  // What does not convert to a number or a date has no place between bounds and passes without an
  // error.
  if (!VarIsNumeric(value) && !TextEditVarIsDate(value)) return;
  const Double v = value.AsDouble();
  // Both bounds are inclusive: with 1 and 10 defined, 10 passes and 10.5 is refused. A date is
  // compared through its Double value.
  if ((IsValueBoundDefined(0) && v < GetMinValue()) || (IsValueBoundDefined(1) && v > GetMaxValue())) {
    error = true;
    errorText = TextEditResText(&cxSEditValueOutOfBounds);
  }
}

Boolean TcxCustomTextEditProperties::IsLookupText(const AnsiString& text) {
  // The whole text must match an item, ignoring case, as in the lookup data's FindItem: with the
  // item "Red", "RED" is found and "Re" is not.
  const AnsiString upper = AnsiUpperCase(text);
  for (Integer i = 0; i < FLookupItems->GetCount(); ++i)
    if (AnsiUpperCase(FLookupItems->Get(i)) == upper) return true;
  return false;
}

TClass TcxCustomTextEditProperties::GetLookupDataClass() { return TcxCustomTextEditLookupData::StaticClass(); }

void TcxCustomTextEditProperties::GetEditingFormat(Boolean& isCurrency, Boolean& useFieldText, AnsiString& format,
                                                   TcxCustomEdit* editor) {
  isCurrency = false;
  useFieldText = false;
  format.clear();
  // The first source that applies decides: the assigned edit format, the field's own text, the
  // provider's edit format, and last the display format. An assigned edit format ends the search
  // even when it is empty.
  if (GetTextAssignedValues()->GetEditFormat()) {
    format = FEditFormat;
    return;
  }
  IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
  // An in-place editor does not take the field's text and goes on to the formats; a missing editor
  // counts as stand-alone.
  if ((!editor || !editor->IsInplace()) && provider && provider->UsesFieldDisplayText()) {
    useFieldText = true;
    return;
  }
  if (provider && !provider->DefaultEditFormat().empty()) {
    format = provider->DefaultEditFormat();
    return;
  }
  // An assigned but empty display format does not end the search at this point: the provider's and
  // then the class default are still tried.
  if (GetTextAssignedValues()->GetDisplayFormat()) format = FDisplayFormat;
  if (format.empty() && provider) format = provider->DefaultDisplayFormat();
  if (format.empty()) format = GetDefaultDisplayFormat();
  // Currency is considered only when no display format was found, so the search has to run even if
  // the format will not be used for editing. Clearing the format before this test would make
  // values with a display format pass for currency.
  if (format.empty() && provider)
    isCurrency = !(GetDisplayFormatOptions() & dfoNoCurrencyValue) && provider->IsCurrency();
  // With "0.00" as display format and this option off, both the format and the currency flag end
  // up unset, and FormatNumericValue writes the plain number.
  if (!FUseDisplayFormatWhenEditing) format.clear();
}

Boolean TcxCustomTextEditProperties::IsValueBoundDefined(Integer bound) {
  TcxCustomEditPropertiesValues* values = GetAssignedValues();
  // When exactly one bound is assigned, it counts alone: with only the maximum assigned, bound 1
  // is defined and bound 0 is not.
  if (values->GetMinValue() != values->GetMaxValue()) return bound == 0 ? values->GetMinValue() : values->GetMaxValue();
  // With both or neither assigned, the bounds count as a pair and only when the maximum is
  // greater. Two unassigned zeros therefore set no limit, and neither do two assigned fives.
  return GetMaxValue() > GetMinValue();
}

void TcxCustomTextEditProperties::ApplyEchoModeAndCharCase(AnsiString& text) {
  if (FEchoMode == eemPassword) {
    // The mask keeps the text's length and uses '*' when no password character is set. Case is not
    // applied after it, which would alter a letter used as the mask.
    text.assign(text.size(), FPasswordChar ? FPasswordChar : '*');
    return;
  }
  if (FCharCase == ecUpperCase)
    text = AnsiUpperCase(text);
  else if (FCharCase == ecLowerCase)
    text = AnsiLowerCase(text);
}

Boolean TcxCustomTextEditProperties::IsDisplayValueValid(Variant& displayValue, Boolean focused) {
  AnsiString text = TextEditPlainText(displayValue);
  const Integer style = GetEditingStyle();
  // Under styles 1 and 2 with lookup data, a text must be one of the items; an empty text is let
  // through. A refusal returns before displayValue is touched.
  if (!text.empty() && (style == 1 || style == 2) && UseLookupData() && !IsLookupText(text)) return false;
  if (FCharCase == ecUpperCase)
    text = AnsiUpperCase(text);
  else if (FCharCase == ecLowerCase)
    text = AnsiLowerCase(text);
  // An accepted value is replaced by its text in the editor's case: with the item "Red" and
  // ecUpperCase, "red" is accepted and becomes "RED". Callers that need the original must pass a
  // copy.
  displayValue = Variant(text);
  return true;
}

TcxCustomEditViewDataClass TcxCustomTextEditProperties::GetViewDataClass() {
  return TcxCustomTextEditViewData::StaticClass();
}

TcxCustomEditClass TcxCustomTextEditProperties::GetEditClass() { return TcxTextEdit::StaticClass(); }

TcxCustomEditViewInfoClass TcxCustomTextEditProperties::GetViewInfoClass() {
  return TcxCustomTextEditViewInfo::StaticClass();
}

Boolean TcxCustomTextEditProperties::AreDisplayValuesEqual(const Variant& v1, const Variant& v2) {
  AnsiString a;
  AnsiString b;
  // The texts shown when not editing: cells compared for merging show those.
  EditValueToDisplayTextFocused(v1, a, false);
  EditValueToDisplayTextFocused(v2, b, false);
  // Different values can be equal here: under the format "0" the numbers 1.2 and 1.4 both show as
  // 1. The comparison of the texts is case-sensitive.
  return AnsiCompareStr(a, b) == 0;
}

void TcxCustomTextEditProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  // Where the text depends on the focus, this gives the text of the unfocused state.
  EditValueToDisplayTextFocused(value, text, !IsFocusDependent());
}

void TcxCustomTextEditProperties::EditValueToDisplayTextFocused(const Variant& value, AnsiString& text,
                                                                Boolean focused) {
  text.clear();
  try {
    // The order matters: a value shown as it is, or one formatted by its data, skips both the
    // lookup check and the conversion. Other values are converted only if accepted.
    if (TextEditShowsStringAsIs(this, value) || HasDataDisplayFormat()) {
      text = TextEditPlainText(value);
    } else if (AcceptsEditValueFocused(value, focused)) {
      Variant display;
      EditValueToDisplayValue(value, display, focused);
      text = TextEditPlainText(display);
    } else {
      // A refused value, such as a string missing from the lookup items, still shows as its plain
      // text instead of a blank.
      text = TextEditPlainText(value);
    }
  } catch (const Exception&) {
    // A failed conversion leaves too with the mask and case applied to whatever the caller's text
    // holds by then.
    ApplyEchoModeAndCharCase(text);
    throw;
  }
  ApplyEchoModeAndCharCase(text);
}

Word TcxCustomTextEditProperties::GetCapabilities() { return Word(inherited::GetCapabilities() | 0x15E); }

Boolean TcxCustomTextEditProperties::AcceptsEditValue(const Variant& value) {
  return AcceptsEditValueFocused(value, false);
}

Boolean TcxCustomTextEditProperties::AcceptsEditValueFocused(const Variant& value, Boolean focused) {
  if (VarIsNull(value) || !VarIsStr(value)) return true;
  // The check rewrites its argument in the editor's case, so it works on a copy and the caller's
  // value stays as it was. Values other than strings need no check.
  Variant v = value;
  return IsDisplayValueValid(v, focused);
}

AnsiString TcxCustomTextEditProperties::FormatNumericValue(const Variant& value, Boolean focused) {
  const AnsiString text = TextEditPlainText(value);
  Double number = 0;
  // A numeric value gives its double directly; anything else counts as a number only if its text
  // parses, so the string "3" is formatted like the number 3.
  const Boolean isNumber = VarIsNumeric(value) ? (number = value.AsDouble(), true) : TryStrToFloat(text, number);
  if (focused) {
    Boolean isCurrency = false;
    Boolean useFieldText = false;
    AnsiString format;
    GetEditingFormat(isCurrency, useFieldText, format, nullptr);
    IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
    // Fifteen is the number of decimal digits a double holds reliably; a provider can set its own
    // precision.
    const Integer precision = provider ? provider->DefaultPrecision() : 15;
    if (isCurrency) {
      // Currency has fixed decimals: with two of them 12.5 becomes 12.50. Text that is no number
      // comes back unchanged.
      return isNumber ? FloatToStrF(number, ffFixed, precision, FormatSettings.CurrencyDecimals) : text;
    }
    if (!format.empty() && isNumber) return FormatNumber(format, value, number);
    if (!isNumber) return text;
    // An integer value is written with all its digits: at fifteen a longer 64-bit integer would
    // turn into an exponent that shows another number and no longer reads back as an integer.
    AnsiString general = IsIntegerVariant(value) ? text : FloatToStrF(number, ffGeneral, precision, 0);
    AnsiString grouped;
    // If regrouping fails, the ungrouped text stands. With a comma as separator 1234567.5 becomes
    // 1,234,567.5.
    if (NeedRemoveThousandSeparators(false) && RegroupedThousands(general, grouped)) general = grouped;
    return general;
  }
  // Unfocused without a display format the value shows as its own text: a 64-bit integer keeps
  // every digit, which a double's fifteen would turn into an exponent.
  const AnsiString format = GetDisplayFormat();
  if (!format.empty() && isNumber) return FormatNumber(format, value, number);
  return text;
}

void TcxCustomTextEditProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                          Boolean focused) {
  if (IsEditValueNumeric()) {
    // Null, an unset value and an empty string all become an empty text, so a missing number is
    // not shown as 0.
    if (VarIsNull(value) || VarIsEmpty(value) || (VarIsStr(value) && VarToStr(value).empty())) {
      displayValue = Variant(AnsiString());
      return;
    }
    // A date, for one, is neither numeric nor a string and raises the error. A string that is no
    // number passes and keeps its own text in FormatNumericValue.
    if (!VarIsNumeric(value) && !VarIsStr(value))
      throw EConvertError(TextEditResText(&cxSEditNumericValueConvertError));
    displayValue = Variant(FormatNumericValue(value, focused));
    return;
  }
  // Only a one-dimensional array goes on to be read as text; one with more dimensions shows as
  // empty.
  if (VarIsArray(value) && VarArrayDimCount(value) != 1) {
    displayValue = Variant(AnsiString());
    return;
  }
  displayValue = Variant(TextEditPlainText(value));
}

void TcxCustomTextEditProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                    TcxCustomEdit* editor, Boolean& error) {
  // The bounds are checked first, and the inherited check runs even after they have failed,
  // receiving the error flag and text as they stand.
  if (IsEditValueNumeric() && IsValueBoundsDefined()) ValidateValueBounds(displayValue, errorText, editor, error);
  inherited::CheckDisplayValue(displayValue, errorText, editor, error);
}

void TcxCustomTextEditProperties::DoNewLookupDisplayText(TObject* sender, const AnsiString& text) {
  if (FOnNewLookupDisplayText) FOnNewLookupDisplayText(sender, text);
}
