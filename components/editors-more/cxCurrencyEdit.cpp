/*
 * Implements an editor for floating-point amounts, with its properties, its filter helper and its
 * published members. Typed text passes a check per character, is turned into a number or Null by
 * the properties, and becomes the edit value; the way back formats the value, with special
 * treatment of empty ones. Parsing goes through TextToCurrencyValue for both typing and
 * validation, so they agree on what a number is. Separators and the default number of decimals
 * come from the global FormatSettings at the moment of use, so a change there affects existing
 * editors.
 */
#include "components/editors-more/cxCurrencyEdit.h"

#include <cmath>

#include "components/data/cxFormats.h"
#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxTextEditPublished.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Registers the properties class and its filter helper during static initialization. The constant
// exists only to make the lambda run; its value carries no information.
const bool kCurrencyEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxCurrencyEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryCurrencyItem));
  FilterEditsController()->AddRegistration(TcxCurrencyEditProperties::StaticClass(),
                                          TcxFilterCurrencyEditHelper::StaticClass());
  return true;
}();

// Drops the separator wherever it stands and does not check the grouping: with "," as the
// separator both "1,234" and "12,34" become "1234".
AnsiString WithoutThousandSeparators(const AnsiString& text) {
  AnsiString plain;
  for (char c : text)
    if (c != FormatSettings.ThousandSeparator) plain += c;
  return plain;
}

// Null, unassigned and the empty string count as empty. A zero does not, so it is formatted like
// any other number.
Boolean IsEmptyValue(const Variant& value) {
  return VarIsNull(value) || VarIsEmpty(value) || (VarIsStr(value) && VarToStr(value).empty());
}

}  // namespace

// ==== Assigned values ==========================================================================

void TcxCurrencyEditPropertiesValues::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* s = dynamic_cast<TcxCurrencyEditPropertiesValues*>(source)) SetDecimalPlaces(s->FDecimalPlaces);
}

void TcxCurrencyEditPropertiesValues::ResetToDefaults() {
  inherited::ResetToDefaults();
  SetDecimalPlaces(false);
}

// The early return keeps Changed from firing when nothing changed, which matters because Assign
// and ResetToDefaults call this without comparing first.
void TcxCurrencyEditPropertiesValues::SetDecimalPlaces(Boolean value) {
  if (value == FDecimalPlaces) return;
  FDecimalPlaces = value;
  Changed();
}

// ==== Properties ===============================================================================

TcxCustomCurrencyEditProperties::TcxCustomCurrencyEditProperties(TPersistent* owner)
    : TcxCustomTextEditProperties(owner) {
  // Both starting values must agree with the defaults given where the properties are published. A
  // property equal to its published default is not written to the form, so a mismatch would load
  // as the wrong value.
  FNullable = true;
  SetValidateOnEnter(true);
}

TcxCustomEditClass TcxCustomCurrencyEditProperties::GetEditClass() { return TcxCurrencyEdit::StaticClass(); }

void TcxCustomCurrencyEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomCurrencyEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // Holds change notifications back until all values are copied, so that listeners do not react to
  // a half-copied state. The catch block ends the update as well, or a failed copy would leave the
  // object locked.
  BeginUpdate();
  try {
    inherited::Assign(source);
    // Clears the assigned mark first. If the source follows the locale's decimals, the target must
    // do so too, and a count it had before would otherwise survive the copy.
    GetCurrencyAssignedValues()->SetDecimalPlaces(false);
    if (s->IsDecimalPlacesStored()) SetDecimalPlaces(s->GetDecimalPlaces());
    SetNullable(s->FNullable);
    SetNullString(s->FNullString);
    SetUseThousandSeparator(s->FUseThousandSeparator);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

Integer TcxCustomCurrencyEditProperties::GetDecimalPlaces() {
  // Without an assigned count the locale's currency decimals are read anew on each call, so they
  // are not frozen at creation.
  return IsDecimalPlacesStored() ? FDecimalPlaces : Integer(FormatSettings.CurrencyDecimals);
}

void TcxCustomCurrencyEditProperties::SetDecimalPlaces(Integer value) {
  // Compares only when a count is already assigned. If the locale gives 2 and the caller sets 2,
  // the value still has to be marked as assigned, so that it stays 2 when the locale setting
  // changes.
  if (IsDecimalPlacesStored() && value == FDecimalPlaces) return;
  GetCurrencyAssignedValues()->SetDecimalPlaces(true);
  FDecimalPlaces = value;
  Changed();
}

void TcxCustomCurrencyEditProperties::SetNullable(Boolean value) {
  if (value == FNullable) return;
  FNullable = value;
  Changed();
}

void TcxCustomCurrencyEditProperties::SetNullString(const AnsiString& value) {
  if (value == FNullString) return;
  FNullString = value;
  Changed();
}

void TcxCustomCurrencyEditProperties::SetUseThousandSeparator(Boolean value) {
  if (value == FUseThousandSeparator) return;
  FUseThousandSeparator = value;
  Changed();
}

// Parses text without its thousand separators. Empty text, or text made up only of separators,
// succeeds with 0; unreadable text fails, and `value` is then 0 too.
Boolean TcxCustomCurrencyEditProperties::TextToCurrencyValue(const AnsiString& text, Double& value) {
  const AnsiString plain = WithoutThousandSeparators(text);
  double d = 0;
  if (TextToFloat(plain, d)) {
    const double magnitude = std::fabs(d);
    // Zero is let through by itself because it lies below the lower limit. NaN fails every
    // comparison and infinity exceeds the upper limit, so neither gets out as a value.
    if (magnitude == 0 || (magnitude >= 5.0E-324 && magnitude <= 1.7E308)) {
      value = d;
      return true;
    }
  }
  value = 0;
  return plain.empty();
}

// Counts the digits between the decimal separator and an exponent or the end, then requires the
// text to parse as well. With "." and two places, "12.345" has 6 - 2 - 1 = 3 digits and fails,
// while "1.25e3" has 4 - 1 - 1 = 2 and passes this step.
Boolean TcxCustomCurrencyEditProperties::FitsDecimalPlaces(const AnsiString& text) {
  const std::size_t separator = text.find(FormatSettings.DecimalSeparator);
  if (separator != AnsiString::npos) {
    std::size_t end = text.find_first_of("eE", separator + 1);
    if (end == AnsiString::npos) end = text.size();
    if (Integer(end - separator - 1) > GetDecimalPlaces()) return false;
  }
  Double value = 0;
  return TextToCurrencyValue(text, value);
}

// Empty text, the null string and unreadable text all end in the same result: Null if the
// properties are nullable, otherwise 0. No error is raised here; rejecting bad input is the task
// of CheckDisplayValue.
Variant TcxCustomCurrencyEditProperties::DisplayTextToValue(const AnsiString& text) {
  Double value = 0;
  if (!text.empty() && text != FNullString && TextToCurrencyValue(text, value)) return Variant(value);
  return FNullable ? Null() : Variant(0.0);
}

Boolean TcxCustomCurrencyEditProperties::UsesEditingFormat(TcxCustomEdit* editor) {
  Boolean isCurrency = false, useFieldText = false;
  AnsiString format;
  GetEditingFormat(isCurrency, useFieldText, format, editor);
  return !format.empty() || useFieldText;
}

AnsiString TcxCustomCurrencyEditProperties::GetDefaultDisplayFormat() {
  return GetFormatController()->GetCurrencyPattern();
}

Integer TcxCustomCurrencyEditProperties::GetValueExchangeMode(Boolean focused) {
  if (focused) return 0;
  IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
  return provider && provider->UsesFieldDisplayText() ? 1 : 0;
}

Boolean TcxCustomCurrencyEditProperties::IsDisplayValueValid(Variant& displayValue, Boolean focused) {
  // With an editing format or field text in use, the focused text may hold characters that do not
  // parse as a number, so it is accepted unchanged. In the other cases the trimmed text is written
  // back on success.
  if (focused && UsesEditingFormat(nullptr)) return true;
  const AnsiString text = Trim(VarToStr(displayValue));
  Double value = 0;
  if (!TextToCurrencyValue(text, value)) return false;
  displayValue = Variant(text);
  return true;
}

void TcxCustomCurrencyEditProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                              Boolean focused) {
  // An empty value shows as blank while focused, so that typing starts clean. Unfocused it shows
  // the null string, or a formatted 0 when Null is not allowed.
  if (IsEmptyValue(value)) {
    if (focused)
      displayValue = Variant(AnsiString());
    else if (FNullable)
      displayValue = Variant(FNullString);
    else
      inherited::EditValueToDisplayValue(Variant(0.0), displayValue, false);
    return;
  }
  try {
    inherited::EditValueToDisplayValue(value, displayValue, focused);
  } catch (const EConvertError&) {
    // A value that cannot be formatted does not stop the display: the editor starts blank when
    // focused, and otherwise shows the raw value.
    displayValue = focused ? Variant(AnsiString()) : value;
  } catch (const EVariantError&) {
    displayValue = focused ? Variant(AnsiString()) : value;
  }
}

void TcxCustomCurrencyEditProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                        TcxCustomEdit* editor, Boolean& error) {
  Double value = 0;
  // Only ever raises the flag and never clears it, so an error the caller has already found stays.
  // It is set before the inherited call so that the call sees it.
  if (!TextToCurrencyValue(VarToStr(displayValue), value)) error = true;
  inherited::CheckDisplayValue(displayValue, errorText, editor, error);
}

// ==== Editor ===================================================================================

TcxCustomEditPropertiesClass TcxCustomCurrencyEdit::GetPropertiesClass() {
  return TcxCustomCurrencyEditProperties::StaticClass();
}

TcxCustomEditPropertiesClass TcxCurrencyEdit::GetPropertiesClass() { return TcxCurrencyEditProperties::StaticClass(); }

void TcxCustomCurrencyEdit::Initialize() {
  inherited::Initialize();
  TControlStyle style = GetControlStyle();
  // With this style the platform copies the component's name into the text at design time, and a
  // name is not a number.
  style.Exclude(csSetCaption);
  SetControlStyle(style);
}

Double TcxCustomCurrencyEdit::GetValue() {
  // While the user's typing is not yet validated, the edit value is still the old one, so the
  // number is taken from the text on screen. Text that gives no number yields 0.
  if (Focused() && GetModifiedAfterEnter() && !IsEditValidated()) {
    Variant v;
    GetDisplayValue(v);
    return IsNumericVariant(v) ? v.AsDouble() : 0;
  }
  const Variant v = GetEditValueProperty();
  if (VarIsNull(v) || VarIsEmpty(v)) return 0;
  if (IsNumericVariant(v)) return v.AsDouble();
  double d = 0;
  // An edit value may also be a string. With "," for thousands and "." for decimals, "1,234.5"
  // gives 1234.5, and unreadable text gives 0.
  return TextToFloat(WithoutThousandSeparators(VarToStr(v)), d) ? d : 0;
}

// Pulls the value into whichever bounds are defined before it is stored. With bounds 0 and 100,
// 150 is stored as 100 and -5 as 0; an undefined bound does not limit anything.
void TcxCustomCurrencyEdit::SetValue(Double value) {
  TcxCustomCurrencyEditProperties* p = CurrencyProperties();
  if (p->IsValueBoundDefined(0) && p->GetMinValue() > value)
    value = p->GetMinValue();
  else if (p->IsValueBoundDefined(1) && p->GetMaxValue() < value)
    value = p->GetMaxValue();
  ChangeEditValue(Variant(value));
}

void TcxCustomCurrencyEdit::GetDisplayValue(Variant& value) {
  value = CurrencyProperties()->DisplayTextToValue(GetText());
}

void TcxCustomCurrencyEdit::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue,
                                                    Boolean focused) {
  editValue = CurrencyProperties()->DisplayTextToValue(VarToStr(displayValue));
}

Boolean TcxCustomCurrencyEdit::IsValidChar(char c) {
  // Control characters such as Backspace are not part of a number and are left to the inherited
  // rule.
  if (Byte(c) < 32) return inherited::IsValidChar(c);
  TcxCustomCurrencyEditProperties* p = CurrencyProperties();
  const Boolean candidate = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E' ||
                            c == FormatSettings.DecimalSeparator ||
                            (p->GetUseThousandSeparator() && c == FormatSettings.ThousandSeparator);
  if (!candidate) return false;
  AnsiString text = GetText();
  // Text that already breaks the rules, as formatted text can, would make the trial below refuse
  // each key and block the user, so any candidate character is accepted here.
  if (p->UsesEditingFormat(this) && !p->FitsDecimalPlaces(text)) return true;
  // Builds the text as it would be after the key, with the selection replaced. For "12.34" and two
  // places, typing 5 at the end gives "12.345" and is refused; with the "3" selected it gives
  // "12.54" and is accepted. The limits keep the selection within the text, since substr throws on
  // a start past the end.
  const Integer start = std::max(0, std::min(GetSelectionStart(), Integer(text.size())));
  const Integer length = std::max(0, std::min(GetSelectionLength(), Integer(text.size()) - start));
  text = text.substr(0, std::size_t(start)) + c + text.substr(std::size_t(start + length));
  // A lone minus does not parse yet, but a negative number has to begin with it.
  if (text == "-") return true;
  return p->FitsDecimalPlaces(text);
}

void TcxCustomCurrencyEdit::DoEditKeyPress(char& key) {
  // A thousand separator in use goes in as typed; otherwise "." and "," stand for the decimal
  // separator, so the keypad's full stop types the decimal comma beside grouped digits too.
  const Boolean thousandSeparator =
      CurrencyProperties()->GetUseThousandSeparator() && key == FormatSettings.ThousandSeparator;
  if (!thousandSeparator && (key == '.' || key == ',')) key = FormatSettings.DecimalSeparator;
  inherited::DoEditKeyPress(key);
}

// Writes only when the value is out of bounds, so a valid one is not stored again. An empty value
// reads as 0 here, and with a lower bound of 10 it becomes 10.
void TcxCustomCurrencyEdit::ClampValueToBounds() {
  TcxCustomCurrencyEditProperties* p = CurrencyProperties();
  // The mark covers the reading and the possible write, so that a correction following user input
  // counts as part of the user's change. It is taken before SetValue can alter the modified state.
  SetUserChangeInProgress(GetModifiedAfterEnter());
  const Double value = GetValue();
  if (p->IsValueBoundDefined(0) && value < p->GetMinValue())
    SetValue(p->GetMinValue());
  else if (p->IsValueBoundDefined(1) && value > p->GetMaxValue())
    SetValue(p->GetMaxValue());
  SetUserChangeInProgress(false);
}

void TcxCustomCurrencyEdit::PasteFromClipboard() {
  if (CanModify()) inherited::PasteFromClipboard();
}

void TcxCustomCurrencyEdit::HandlePropertiesChange(TObject* sender) {
  // Changes announced while the properties are adjusting their own format are skipped, so the
  // editor does not react to an intermediate state.
  if (CurrencyProperties()->GetInFormatChange()) return;
  inherited::HandlePropertiesChange(sender);
}

// ==== Filter helper ============================================================================

TcxCustomEditClass TcxFilterCurrencyEditHelper::GetFilterEditorClass() const {
  return TcxCurrencyEdit::StaticClass();
}

void TcxFilterCurrencyEditHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                       TcxCustomEditProperties* sourceProperties,
                                                       Boolean keepButtons) const {
  // The inherited step comes first because the settings below must replace what it leaves in the
  // properties. A filter value may be blank, whatever the source column allows.
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  auto* currency = dynamic_cast<TcxCustomCurrencyEditProperties*>(properties);
  if (!currency) return;
  currency->SetMinValue(0);
  currency->SetMaxValue(0);
  currency->SetNullable(true);
  currency->SetNullString(AnsiString());
}

void TcxFilterCurrencyEditHelper::GetSupportedOperators(TcxCustomEditProperties* properties,
                                                        TcxValueTypeClass valueTypeClass,
                                                        TcxFilterControlOperators& operators,
                                                        Boolean extended) const {
  // Replaces the set passed in and does not add to it. The properties and the value type have no
  // influence; `extended` alone adds the numbers 11 to 14.
  operators = TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10};
  if (extended)
    for (Integer i = 11; i <= 14; ++i) operators.Include(i);
}

// ==== Published ================================================================================

ORV_PUBLISH(TcxCurrencyEditPropertiesValues) {
  using T = TcxCurrencyEditPropertiesValues;
  // The mark itself is not written to the form. Loading a written DecimalPlaces goes through its
  // setter, which sets the mark again.
  p.Property("DecimalPlaces", &T::GetDecimalPlaces, &T::SetDecimalPlaces).Stored([](T*) { return false; });
}

ORV_PUBLISH(TcxCurrencyEditProperties) {
  using T = TcxCurrencyEditProperties;
  // The runs are split around the properties of this class so that the list stays alphabetical,
  // with the events at the end.
  orv::PublishEditPropertiesRun(p, {"Alignment", "AssignedValues", "AutoSelect", "ClearKey"});
  p.Property("DecimalPlaces", &T::GetDecimalPlaces, &T::SetDecimalPlaces)
      .Stored([](T* x) { return x->IsDecimalPlacesStored(); });
  orv::PublishEditPropertiesRun(p, {"DisplayFormat", "EchoMode", "EditFormat", "HideSelection", "ImeMode", "ImeName", "MaxLength"});
  p.Property("MaxValue", &T::GetMaxValue, &T::SetMaxValue).Stored([](T* x) { return x->IsMaxValueStored(); });
  p.Property("MinValue", &T::GetMinValue, &T::SetMinValue).Stored([](T* x) { return x->IsMinValueStored(); });
  p.Property("Nullable", &T::GetNullable, &T::SetNullable).Default(true);
  p.Property("NullString", &T::GetNullString, &T::SetNullString);
  orv::PublishEditPropertiesRun(p, {"PasswordChar", "ReadOnly", "UseDisplayFormatWhenEditing",
                                    "UseLeftAlignmentOnEditing"});
  p.Property("UseThousandSeparator", &T::GetUseThousandSeparator, &T::SetUseThousandSeparator).Default(false);
  p.Property("ValidateOnEnter", &T::GetValidateOnEnter, &T::SetValidateOnEnter).Default(true);
  orv::PublishEditPropertiesRun(p, {"OnChange", "OnEditValueChanged", "OnNewLookupDisplayText", "OnValidate"});
}

ORV_PUBLISH(TcxCurrencyEdit) {
  using T = TcxCurrencyEdit;
  orv::PublishTextEditorSet(p);
  orv::PublishBiDiMode(p, false);
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxCurrencyEditProperties* v) { x->SetProperties(v); });
  p.Property("EditValue", [](T* x) { return x->GetEditValueProperty(); },
             [](T* x, Variant v) { x->ChangeEditValueProperty(v); })
      .Stored([](T* x) { return !VarIsNull(x->GetEditValueProperty()); });
  // Not stored, because it is a numeric view of EditValue, which is written whenever it is not
  // Null. Storing both would keep the same amount twice.
  p.Property("Value", [](T* x) { return x->GetValue(); }, [](T* x, double v) { x->SetValue(v); })
      .Stored([](T*) { return false; });
}
