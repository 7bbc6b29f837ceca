/*
 * Edits a time of day as text of fixed layout, two digits per part, with every value kept as a
 * date-time whose fraction is the time. The spin logic inherited from the number editor works in
 * whole seconds of the day, so GetValue and SetValue convert between seconds and day fractions.
 * Typed keys pass through CanInsertCharAt, which corrects the part under the caret before the mask
 * writes the key. The whole days of the assigned value stay in FDatePart and are added back
 * whenever text or a spin step makes a new value.
 */
#include "components/editors-more/cxTimeEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxTextEditPublished.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Runs during static initialisation, so the properties class and its filter helper are registered
// before the program's main code starts.
const bool kTimeEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxTimeEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryTimeItem));
  FilterEditsController()->AddRegistration(TcxTimeEditProperties::StaticClass(),
                                          TcxFilterTimeEditHelper::StaticClass());
  return true;
}();

// The row is the time format and the column is 0 for 12-hour, 1 for 24-hour, so the row order must
// match TcxTimeEditTimeFormat.
constexpr const char* kDisplayFormats[3][2] = {
    {"hh:nn:ss ampm", "hh:nn:ss"}, {"hh:nn ampm", "hh:nn"}, {"hh ampm", "hh"}};
// The digit parts are 8, 5 and 2 characters long, which is where the recurring expression 8 - 3 *
// format comes from. A new format would have to keep to this pattern or replace that arithmetic
// throughout.
constexpr const char* k24HourMasks[3] = {"00:00:00;1;0", "00:00;1;0", "00;1;0"};
constexpr Double kSecondsPerDay = 86400.0;

// An empty string counts as no value, just like Null and Empty, so callers treat it as absent
// instead of trying to parse it.
Boolean IsEmptyTimeValue(const Variant& v) {
  return VarIsNull(v) || VarIsEmpty(v) || (VarIsStr(v) && VarToStr(v).empty());
}

Boolean IsDateOrNumber(const Variant& v) { return VarType(v) == varDate || IsNumericVariant(v); }

// The sign survives, so -2.25 gives -0.25; callers that want a time of day take the absolute
// value.
Double FracOf(Double v) { return v - std::trunc(v); }

// The value of a date, number or date-time text; false when it is none of them.
Boolean ValueToDateTime(const Variant& v, TDateTime& result) {
  if (VarIsStr(v)) return TryStrToDateTime(VarToStr(v), result);
  if (IsDateOrNumber(v)) {
    result = v.AsDouble();
    return true;
  }
  return false;
}

// Reads exactly two places from a 0-based offset, and a missing or non-digit character counts as
// zero in its place: "7" gives 70, " 7" gives 7 and a text that is too short gives 0.
Integer TwoDigits(const AnsiString& text, std::size_t at) {
  Integer r = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    r *= 10;
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') r += text[i] - '0';
  }
  return r;
}

// Only ASCII letters are folded; other characters of a locale's AM/PM text have to match exactly.
char UpCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

}  // namespace

namespace orv {

void GetAmPmStrings(Byte kind, AnsiString& am, AnsiString& pm) {
  switch (kind) {
    case 0: am = "A"; pm = "P"; break;
    case 1: am = "AM"; pm = "PM"; break;
    default: am = FormatSettings.TimeAMString; pm = FormatSettings.TimePMString; break;
  }
}

// The 12-hour mask depends on the locale's PM text, so it has to be rebuilt when the locale
// settings change. With "PM" and the hour-minute format the result is "00:00 cc;1;0".
AnsiString TimeEditMask(TcxTimeEditTimeFormat format, Boolean use24Hour) {
  if (use24Hour) return k24HourMasks[format];
  // One optional any-character position per character of the locale's PM text, as noon shows it.
  const AnsiString noon = FormatDateTime("hh:mm:ss AMPM", 1.5);
  AnsiString tail;
  // Index 8 is the first character after "12:00:00", so the loop sees just the separator and the
  // PM text. An empty PM text leaves only the space, which is then trimmed away.
  for (std::size_t i = 8; i < noon.size(); ++i) tail += noon[i] == ' ' ? ' ' : 'c';
  while (!tail.empty() && tail.back() == ' ') tail.pop_back();
  // Cuts the options off the 24-hour mask so that they can be put back after the AM/PM tail.
  const AnsiString digits = AnsiString(k24HourMasks[format]).substr(0, std::size_t(8 - 3 * Integer(format)));
  return digits + tail + ";1;0";
}

}  // namespace orv

// ==== Properties ===============================================================================

TcxCustomTimeEditProperties::TcxCustomTimeEditProperties(TPersistent* owner) : TcxCustomSpinEditProperties(owner) {
  // The bounds are seconds of a day, 0 to 86399, and not day fractions. The step of 1 has no unit
  // of its own: the editor's GetIncrement scales it to hours, minutes or seconds by the caret's
  // place.
  SetValueType(vtFloat);
  UpdateEditMask();
  SetIgnoreMaskBlank(true);
  SetIncrement(1.0);
  SetMinValue(0);
  SetMaxValue(86399);
  SetAlwaysShowBlanksAndLiterals(true);
}

TcxCustomEditClass TcxCustomTimeEditProperties::GetEditClass() { return TcxTimeEdit::StaticClass(); }

// The kind is ignored, since the part rules and the '0' blanks depend on this mode being in use
// whatever mask kind is asked for.
TcxMaskEditCustomModeClass TcxCustomTimeEditProperties::GetModeClass(TcxEditMaskKind kind) {
  return TcxTimeEditMaskMode::StaticClass();
}

// A source of another class goes to the inherited code alone. For a time source, the update
// bracket joins the setters' notifications, and EndUpdate runs on the exception path too so the
// update count stays balanced.
void TcxCustomTimeEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomTimeEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetAutoCorrectHours(s->FAutoCorrectHours);
    SetShowDate(s->FShowDate);
    SetTimeFormat(s->FTimeFormat);
    SetUse24HourFormat(s->FUse24HourFormat);
    SetUseTimeFormatWhenUnfocused(s->FUseTimeFormatWhenUnfocused);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

AnsiString TcxCustomTimeEditProperties::GetDisplayFormat() {
  return kDisplayFormats[FTimeFormat][FUse24HourFormat ? 1 : 0];
}

void TcxCustomTimeEditProperties::UpdateEditMask() { SetEditMask(orv::TimeEditMask(FTimeFormat, FUse24HourFormat)); }

// The mask is left alone because the date appears only in an editor without focus, never in the
// text being typed.
void TcxCustomTimeEditProperties::SetShowDate(Boolean value) {
  if (value == FShowDate) return;
  FShowDate = value;
  Changed();
}

void TcxCustomTimeEditProperties::SetTimeFormat(TcxTimeEditTimeFormat value) {
  if (value == FTimeFormat) return;
  FTimeFormat = value;
  // The mask is rebuilt before the change is announced, so listeners find a mask that fits the new
  // format.
  UpdateEditMask();
  Changed();
}

void TcxCustomTimeEditProperties::SetUse24HourFormat(Boolean value) {
  if (value == FUse24HourFormat) return;
  FUse24HourFormat = value;
  UpdateEditMask();
  Changed();
}

void TcxCustomTimeEditProperties::SetUseTimeFormatWhenUnfocused(Boolean value) {
  if (value == FUseTimeFormatWhenUnfocused) return;
  FUseTimeFormatWhenUnfocused = value;
  Changed();
}

void TcxCustomTimeEditProperties::FormatChanged() {
  // The locale's AM/PM text shapes the 12-hour masks.
  BeginUpdate();
  try {
    UpdateEditMask();
    inherited::FormatChanged();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Maps a 1-based text position to the time part it belongs to. Callers holding a 0-based caret
// pass caret + 1, the character to the right of the caret.
Byte TcxCustomTimeEditProperties::GetTimePartAt(Integer position) {
  const Integer maxLength = GetMaxLength();
  if (maxLength > 0 && maxLength < position) position = maxLength;
  // In 12-hour form everything past the digits is the AM/PM part, including the space before it:
  // with seconds shown, position 9 already counts.
  if (!FUse24HourFormat && position > 8 - 3 * Integer(FTimeFormat)) return tpAmPm;
  const AnsiString format = UpperCase(GetDisplayFormat());
  const Integer length = Integer(format.size());
  position = std::clamp(position, 1, length);
  char c = format[std::size_t(position - 1)];
  // A colon belongs to the part on its right: position 3 holds a colon, so position 4 is looked at
  // and gives the minutes.
  if (c != 'H' && c != 'N' && c != 'S') c = format[std::size_t(std::min(position + 1, length) - 1)];
  return c == 'H' ? tpHour : c == 'N' ? tpMinute : tpSecond;
}

// Positions are 1-based. The digit parts start at 1, 4 and 7, which relies on their constants
// running 0, 1, 2 in text order. The AM/PM text starts at 10, 7 or 4, one space after the digits.
Integer TcxCustomTimeEditProperties::GetTimePartStart(Byte part) {
  return part == tpAmPm ? 10 - 3 * Integer(FTimeFormat) : 3 * Integer(part) + 1;
}

void TcxCustomTimeEditProperties::GetTimePartInfo(Integer position, TcxTimePartInfo& info) {
  info.Part = GetTimePartAt(position);
  info.Start = GetTimePartStart(info.Part);
  info.Length = GetTimePartLength(info.Part);
  info.AmPmKind = GetAmPmKind();
  info.Use24HourFormat = FUse24HourFormat;
}

// A valid text is also rewritten in the display format, which drops a date and any part not shown:
// "13:45:10" becomes "13:45" in the 24-hour hour-minute format. An unreadable text is left
// unchanged.
Boolean TcxCustomTimeEditProperties::IsDisplayValueValid(Variant& displayValue, Boolean focused) {
  TDateTime t = 0;
  if (!TryStrToDateTime(VarToStr(displayValue), t)) return false;
  displayValue = Variant(TrimRight(FormatDateTime(GetDisplayFormat(), t)));
  return true;
}

Boolean TcxCustomTimeEditProperties::AcceptsEditValueFocused(const Variant& value, Boolean focused) {
  if (VarIsStr(value)) {
    // Works on a copy because IsDisplayValueValid rewrites its argument, and a mere question must
    // not alter the caller's value.
    Variant v = value;
    return IsDisplayValueValid(v, false);
  }
  return VarIsNull(value) || VarIsEmpty(value) || IsDateOrNumber(value);
}

void TcxCustomTimeEditProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                          Boolean focused) {
  const AnsiString format = GetDisplayFormat();
  if (VarIsNull(value) || VarIsEmpty(value)) {
    // With focus an absent value shows as midnight, so that there are digits to type over; without
    // focus the field stays blank.
    displayValue = Variant(focused ? TrimRight(FormatDateTime(format, 0)) : AnsiString());
    return;
  }
  if (!VarIsStr(value) && !IsDateOrNumber(value))
    throw EConvertError(GetLocalizedResourceString(&cxSEditTimeConvertError));
  AnsiString text;
  auto formatValue = [&](TDateTime v) {
    // A date is shown only if the value has whole days: with ShowDate on, 2.5 shows date and time
    // while 0.5 shows the time alone.
    const Boolean withDate = v != 0 && FShowDate && std::trunc(v) != 0;
    // The focused text keeps the fixed layout whatever the other settings say, since the mask and
    // the caret arithmetic count on character positions.
    if (focused) return FormatDateTime(format, v);
    if (FUseTimeFormatWhenUnfocused) return withDate ? DateTimeToStr(v) : FormatDateTime(format, v);
    return withDate ? DateTimeToStr(v) : TimeToStr(v);
  };
  try {
    TDateTime v = 0;
    if (VarIsStr(value))
      v = StrToDateTime(VarToStr(value));
    else
      v = value.AsDouble();
    text = formatValue(v);
  } catch (const Exception&) {
    // A text that is no time shows the current time rather than failing the display.
    text = formatValue(Now());
  }
  displayValue = Variant(TrimRight(text));
}

// Replaces the number check of the spin editor: nothing is parsed or limited here, and the outcome
// is left to the validation handlers. An error text supplied by the caller is kept.
void TcxCustomTimeEditProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                    TcxCustomEdit* editor, Boolean& error) {
  if (errorText.empty()) errorText = GetLocalizedResourceString(&cxSEditTimeConvertError);
  Boolean changed = false;
  RunValidateHandlers(displayValue, errorText, changed, editor, error);
}

void TcxCustomTimeEditProperties::GetDefaultDisplayValue(Variant& value) {
  value = Variant(TrimRight(FormatDateTime(GetDisplayFormat(), 0)));
}

// ==== Mask mode ================================================================================

char TcxTimeEditMaskMode::GetBlankChar(Integer position) {
  // Deleted digits turn into '0', so the text remains readable as a time. AM/PM positions get no
  // such filler, and properties of another class fall back to '0' throughout.
  auto* p = dynamic_cast<TcxCustomTimeEditProperties*>(GetModeProperties());
  if (p && p->GetTimePartAt(position) == tpAmPm) return 0;
  return '0';
}

// ==== Editor ===================================================================================

TcxCustomEditPropertiesClass TcxCustomTimeEdit::GetPropertiesClass() {
  return TcxCustomTimeEditProperties::StaticClass();
}

TcxCustomEditPropertiesClass TcxTimeEdit::GetPropertiesClass() { return TcxTimeEditProperties::StaticClass(); }

void TcxCustomTimeEdit::Initialize() {
  inherited::Initialize();
  TControlStyle style = GetControlStyle();
  // With csSetCaption a control takes its own name as its text while being designed, and a name is
  // not a time.
  style.Exclude(csSetCaption);
  SetControlStyle(style);
}

void TcxCustomTimeEdit::GetDisplayValue(Variant& value) { DisplayValueToEditValue(Variant(GetText()), value, true); }

// Turns the typed text into a date-time by cutting it at fixed positions, reading the time and
// adding the remembered days. With FDatePart 3, "06:00:00" becomes 3.25.
void TcxCustomTimeEdit::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) {
  TcxCustomTimeEditProperties* p = TimeProperties();
  const AnsiString display = VarToStr(displayValue);
  const std::size_t digits = std::size_t(8 - 3 * Integer(p->GetTimeFormat()));
  AnsiString text = p->GetUse24HourFormat() ? display : display.substr(0, std::min(digits, display.size()));
  // The hour-only format leaves two digits, which are completed to "07:00" so that they parse as a
  // time and not as a bare number.
  if (text.size() == 2) text += ":00";
  if (!p->GetUse24HourFormat()) {
    const AnsiString tail = display.size() >= digits ? display.substr(digits) : AnsiString();
    const AnsiString& am = FormatSettings.TimeAMString;
    const AnsiString& pm = FormatSettings.TimePMString;
    // Only the presence of the AM text is tested, so a tail without it, even an incomplete one, is
    // read as PM.
    const AnsiString& suffix = tail.find(am) != AnsiString::npos ? am : pm;
    if (!suffix.empty()) text += " " + suffix;
  }
  TDateTime t = 0;
  // Unreadable text counts as midnight; no error is raised here.
  if (!TryStrToTime(text, t)) t = 0;
  // In a negative date-time the fraction counts away from zero: day -2 at 06:00 is -2.25, so the
  // time must be subtracted.
  const Double sign = FDatePart < 0 ? -1 : 1;
  const Double v = sign * t + FDatePart;
  // Midnight without a date is stored as the plain number 0.0, any other result as a date variant,
  // so code that tests the variant type has to allow for both.
  editValue = v != 0 ? Variant::FromDate(v) : Variant(0.0);
}

void TcxCustomTimeEdit::StoreDisplayValue(const Variant& value) {
  // In the 12-hour form an empty field shows no mask at all.
  if (!TimeProperties()->GetUse24HourFormat() && VarToStr(value).empty()) {
    SetInnerDisplayValue(Variant(AnsiString()));
    return;
  }
  inherited::StoreDisplayValue(value);
}

void TcxCustomTimeEdit::AssignEditValue(const Variant& value, Boolean isUserAction) {
  TDateTime v = 0;
  // The days are dropped if a user's value is refused, empty or not a time. The order matters:
  // ValueToDateTime comes last because it fills v, which the else branch truncates, so 3.75 leaves
  // 3.
  if ((isUserAction && !TimeProperties()->AcceptsEditValueFocused(value, Focused())) || IsEmptyTimeValue(value) ||
      !ValueToDateTime(value, v))
    FDatePart = 0;
  else
    FDatePart = std::trunc(v);
  inherited::AssignEditValue(value, isUserAction);
}

// Text shown without focus may carry a date or the locale's own time form, which doesn't fit the
// mask positions, so it is produced again from the bound value.
void TcxCustomTimeEdit::UpdateDisplayValueFromText() {
  if (Focused())
    inherited::UpdateDisplayValueFromText();
  else
    GetDataBinding()->UpdateDisplayValue();
}

void TcxCustomTimeEdit::HandlePropertiesChange(TObject* sender) {
  if (GetInnerEdit()) {
    // Without focus the display is renewed because format and date settings change how the same
    // value looks. The caret then goes to the end, as its old place may belong to another part.
    if (!Focused()) GetDataBinding()->UpdateDisplayValue();
    if (IcxInnerTextEdit* inner = GetInnerTextEdit()) inner->SetSelStart(Integer(GetText().size()));
  }
  inherited::HandlePropertiesChange(sender);
}

// With focus the result follows the text being typed, even before it is posted; otherwise it comes
// from the edit value. Days and sign are stripped, so -2.25 gives 0.25, and an empty value gives
// 0.
TDateTime TcxCustomTimeEdit::GetTime() {
  TDateTime v = 0;
  if (Focused()) {
    Variant edit;
    DisplayValueToEditValue(Variant(GetText()), edit, true);
    v = edit.AsDouble();
  } else {
    const Variant edit = GetEditValueProperty();
    if (!IsEmptyTimeValue(edit) && !ValueToDateTime(edit, v)) v = 0;
  }
  return std::fabs(FracOf(v));
}

// Replaces the time and keeps the day: whole days in the argument are ignored, so 5.25 assigned
// while FDatePart is 3 gives 3.25.
void TcxCustomTimeEdit::SetTime(TDateTime value) {
  const Double sign = FDatePart < 0 ? -1 : 1;
  ChangeEditValue(Variant::FromDate(sign * std::fabs(FracOf(value)) + FDatePart));
}

Variant TcxCustomTimeEdit::GetValue() {
  // Rounding removes the floating-point error of the day fraction, so stepping starts from a whole
  // second.
  if (!Focused()) return Variant(std::nearbyint(GetTime() * kSecondsPerDay));
  TcxCustomTimeEditProperties* p = TimeProperties();
  const AnsiString text = GetText();
  Integer hours = TwoDigits(text, 0);
  // Hour 12 becomes 0 before the PM half-day is added: "12:30 AM" gives 1800 seconds and "12:30
  // PM" gives 45000.
  if (!p->GetUse24HourFormat()) hours %= 12;
  Integer seconds = hours * 3600;
  if (p->GetTimeFormat() != tfHour) seconds += TwoDigits(text, 3) * 60;
  if (p->GetTimeFormat() == tfHourMinSec) seconds += TwoDigits(text, 6);
  const AnsiString& pm = FormatSettings.TimePMString;
  // The test for an empty PM text is needed because an empty suffix matches any text and would add
  // twelve hours every time.
  if (!p->GetUse24HourFormat() && !pm.empty() && text.size() >= pm.size() &&
      text.compare(text.size() - pm.size(), pm.size(), pm) == 0)
    seconds += 43200;
  return Variant(Double(seconds));
}

// Takes seconds of the day, the unit GetValue returns, so 43200 sets noon. Values that are not
// numeric are ignored without an error.
void TcxCustomTimeEdit::SetValue(const Variant& value) {
  if (!IsNumericVariant(value)) return;
  SetTime(value.AsDouble() / kSecondsPerDay);
}

AnsiString TcxCustomTimeEdit::ValueToDisplayText(const Variant& value) {
  return inherited::ValueToDisplayText(Variant(value.AsDouble() / kSecondsPerDay));
}

// Turns the configured step into seconds for the part right of the caret: a step of 1 with the
// caret at 3 gives 60. Without an inner editor the caret counts as 0, which means hours.
Double TcxCustomTimeEdit::GetIncrement(Integer kind) {
  const Double step = TimeProperties()->GetIncrement(kind);
  const Integer caret = GetInnerTextEdit() ? GetInnerTextEdit()->GetSelStart() : 0;
  switch (TimeProperties()->GetTimePartAt(caret + 1)) {
    case tpHour: return step * 3600;
    case tpMinute: return step * 60;
    case tpSecond: return step;
    // The direction comes from the current value and not from the spin kind, which keeps the
    // result within the day: 36000 goes to 79200 and back.
    default: return GetValue().AsDouble() < 43200 ? 43200 : -43200;  // AM and PM swap either way
  }
}

// The selection is worked out from the caret before the step, because the step rewrites the text,
// and is applied afterwards. It keeps the caret in the same part, so that repeated steps go on
// changing that part.
Boolean TcxCustomTimeEdit::IncrementValue(Integer kind) {
  TcxCustomTimeEditProperties* p = TimeProperties();
  IcxInnerTextEdit* inner = HandleAllocated() ? GetInnerTextEdit() : nullptr;
  Integer start = 0;
  Integer length = 1;
  if (inner) {
    const Integer caret = inner->GetSelStart();
    if (p->GetTimePartAt(caret + 1) == tpAmPm) {
      // Select the text the swap will show.
      const AnsiString text = GetText();
      std::size_t i = std::size_t(8 - 3 * Integer(p->GetTimeFormat()));
      while (i < text.size() && text[i] == ' ') ++i;
      start = Integer(i);
      // Uses the length of the opposite text: a time of 0.5 or later shows PM now and will show AM
      // after the swap.
      length = Integer((GetTime() >= 0.5 ? FormatSettings.TimeAMString : FormatSettings.TimePMString).size());
    } else {
      // These are the 0-based places of each part's second digit, selected with length 1. In the
      // full format caret 2, in front of the first colon, already means minutes, in line with
      // GetTimePartAt.
      start = caret < 2 ? 1 : caret < 5 ? 4 : 7;
    }
  }
  const Boolean changed = inherited::IncrementValue(kind);
  if (inner && HandleAllocated()) SetSelection(start, length);
  return changed;
}

namespace {

// Writes characters into the inner edit's text at a 1-based position, keeping the caret.
void ReplaceTextAt(TcxCustomTextEdit* edit, const AnsiString& part, Integer position) {
  IcxInnerTextEdit* inner = edit->GetInnerTextEdit();
  if (!inner) return;
  AnsiString text = edit->GetText();
  const std::size_t at = std::size_t(position - 1);
  // Pads a short text with spaces so that the replacement always lies inside the string.
  if (text.size() < at + part.size()) text.resize(at + part.size(), ' ');
  text.replace(at, part.size(), part);
  const Integer selStart = inner->GetSelStart();
  edit->SetInnerDisplayValue(Variant(text));
  inner->SetSelStart(selStart);
}

// Returning true with the key unchanged lets the mask write it; true with the key set to 0 means
// the text was already changed here; false refuses the key. A digit that makes the part invalid is
// fitted in by changing its other digit where possible.
Boolean CheckDigit(TcxCustomTextEdit* edit, char& key, Integer position, const TcxTimePartInfo& info) {
  IcxInnerTextEdit* inner = edit->GetInnerTextEdit();
  const AnsiString text = edit->GetText();
  AnsiString part = text.size() >= std::size_t(info.Start + 1) ? text.substr(std::size_t(info.Start - 1), 2) : "00";
  const std::size_t index = std::size_t(std::clamp(position - info.Start, 0, 1));
  AnsiString typed = part;
  typed[index] = key;
  const Integer low = info.Part == tpHour && !info.Use24HourFormat ? 1 : 0;
  const Integer high = info.Part == tpHour ? (info.Use24HourFormat ? 23 : 12) : 59;
  // Tests the part as it would read after the key. Most typing ends here, and only out-of-range
  // results such as 25 hours or 0 in 12-hour form go further.
  const Integer value = TwoDigits(typed, 0);
  if (value >= low && value <= high) return true;
  auto moveOn = [&] {
    if (inner) {
      // The 1-based position of the typed digit equals the 0-based caret just behind it, so the
      // next key goes to the second digit.
      inner->SetSelStart(position);
      inner->SetSelLength(0);
    }
  };
  if (index == 0) {
    // The highest usable tens digit is 2 for 24-hour hours, 1 for 12-hour hours and 5 for minutes
    // and seconds.
    const char highFirst = char('0' + high / 10);
    if (key == '0') {
      // Reached in 12-hour form, where hour 00 does not exist: typing 0 at the front of "10"
      // shifts the 1 over and gives "01".
      ReplaceTextAt(edit, AnsiString("0") + part[0], info.Start);
      moveOn();
      key = 0;
    } else if (key <= highFirst) {
      // The tens digit is valid but the old second digit is not: typing 2 at the front of "15"
      // would give 25, so the part becomes "20".
      ReplaceTextAt(edit, AnsiString(1, key) + "0", info.Start);
      moveOn();
      key = 0;
    } else {
      // The digit can only be the second one: the first becomes 0 and the mask writes the key next.
      ReplaceTextAt(edit, "0", info.Start);
      moveOn();
    }
    return true;
  }
  // As the second digit, 0 fails only where no change of the first digit to 0 could help, since
  // "00" is no 12-hour hour. Any other digit stays with a leading 0: 7 typed after 2 gives "07".
  if (key == '0') return false;
  ReplaceTextAt(edit, "0", info.Start);
  return true;
}

// Only the character where the AM and PM texts differ decides between them. Before it a key must
// match the common beginning, and after it the text already shown; both take over the stored
// letter case.
Boolean CheckAmPm(TcxCustomTextEdit* edit, char& key, Integer position, const TcxTimePartInfo& info) {
  AnsiString am, pm;
  orv::GetAmPmStrings(info.AmPmKind, am, pm);
  // The first 1-based position at which the two texts differ, ignoring case.
  std::size_t differ = 0;
  const std::size_t common = std::min(am.size(), pm.size());
  while (differ < common && UpCase(am[differ]) == UpCase(pm[differ])) ++differ;
  if (differ == common && am.size() == pm.size()) differ = std::size_t(-1);  // identical: never differ
  // Identical texts put the deciding position far beyond any real one, so each key is simply
  // compared with the common text.
  const Integer d = differ == std::size_t(-1) ? Integer(1 << 20) : Integer(differ) + 1;
  const Integer pivot = info.Start + d - 1;
  const AnsiString text = edit->GetText();
  if (position < pivot) {
    // A position on the space before the part gives a negative difference, which becomes a huge
    // unsigned index and is refused by the size test.
    const std::size_t i = std::size_t(position - info.Start);
    if (i >= am.size() || UpCase(key) != UpCase(am[i])) return false;
    key = am[i];
    return true;
  }
  if (position > pivot) {
    const std::size_t i = std::size_t(position - 1);
    if (i >= text.size() || UpCase(key) != UpCase(text[i])) return false;
    key = text[i];
    return true;
  }
  const std::size_t i = std::size_t(d - 1);
  const AnsiString* chosen = nullptr;
  if (i < am.size() && UpCase(key) == UpCase(am[i]))
    chosen = &am;
  else if (i < pm.size() && UpCase(key) == UpCase(pm[i]))
    chosen = &pm;
  if (!chosen) return false;
  // The deciding key writes the whole text at once, so "p" at the start of "AM" gives "PM" with
  // the caret behind it. Clearing the key keeps the mask from writing it again.
  ReplaceTextAt(edit, *chosen, info.Start);
  if (IcxInnerTextEdit* inner = edit->GetInnerTextEdit()) {
    inner->SetSelStart(info.Start - 1 + Integer(chosen->size()));
    inner->SetSelLength(0);
  }
  key = 0;
  return true;
}

}  // namespace

// Needs only a text editor and a filled TcxTimePartInfo, not a time editor, so the part rules stay
// independent of the properties class. The position is 1-based and must lie in the part that info
// describes.
Boolean CheckTimePartChar(TcxCustomTextEdit* edit, char& key, Integer position, const TcxTimePartInfo& info) {
  return info.Part == tpAmPm ? CheckAmPm(edit, key, position, info) : CheckDigit(edit, key, position, info);
}

Boolean TcxCustomTimeEdit::CanInsertCharAt(char& key, Integer position) {
  TcxTimePartInfo info;
  TimeProperties()->GetTimePartInfo(position, info);
  return ::CheckTimePartChar(this, key, position, info);
}

// ==== Filter helper ============================================================================

TcxCustomEditClass TcxFilterTimeEditHelper::GetFilterEditorClass() const { return TcxTimeEdit::StaticClass(); }

void TcxFilterTimeEditHelper::InitializeEdit(TcxCustomEdit* edit, TcxCustomEditProperties* sourceProperties) const {
  inherited::InitializeEdit(edit, sourceProperties);
  // Sets midnight once the inherited setup is done, so the filter editor starts with a time and
  // not with an empty value.
  if (auto* time = dynamic_cast<TcxCustomTimeEdit*>(edit)) time->SetTime(0);
}

// ==== Published ================================================================================

const orv::EnumNames<TcxTimeEditTimeFormat> kTimeFormatNames("TcxTimeEditTimeFormat",
                                                             {"tfHourMinSec", "tfHourMin", "tfHour"});

// A property equal to its Default is left out when a form is written, so each default must agree
// with what a new object holds, or loading would change the setting.
ORV_PUBLISH(TcxTimeEditProperties) {
  using T = TcxTimeEditProperties;
  orv::PublishEditPropertiesRun(p, {"Alignment", "AssignedValues"});
  p.Property("AutoCorrectHours", &T::GetAutoCorrectHours, &T::SetAutoCorrectHours).Default(true);
  orv::PublishEditPropertiesRun(p, {"AutoSelect", "BeepOnError"});
  p.Property("Circular", &T::GetCircular, &T::SetCircular).Default(false);
  orv::PublishEditPropertiesRun(p, {"ClearKey", "HideSelection", "ImeMode", "ImeName", "ImmediatePost"});
  // Floating-point steps use a Stored test against the starting value, 1 here and 10 for the large
  // step.
  p.Property("Increment", &T::GetIncrementStep, &T::SetIncrement).Stored([](T* x) { return x->GetIncrementStep() != 1.0; });
  p.Property("LargeIncrement", &T::GetLargeIncrement, &T::SetLargeIncrement)
      .Stored([](T* x) { return x->GetLargeIncrement() != 10.0; });
  orv::PublishEditPropertiesRun(p, {"ReadOnly"});
  p.Property("ShowDate", &T::GetShowDate, &T::SetShowDate).Default(false);
  p.Property("SpinButtons", &T::GetSpinButtons, &T::SetSpinButtons);
  p.Property("TimeFormat", &T::GetTimeFormat, &T::SetTimeFormat).Default(tfHourMinSec);
  p.Property("UseCtrlIncrement", &T::GetUseCtrlIncrement, &T::SetUseCtrlIncrement).Default(false);
  orv::PublishEditPropertiesRun(p, {"UseLeftAlignmentOnEditing"});
  p.Property("Use24HourFormat", &T::GetUse24HourFormat, &T::SetUse24HourFormat).Default(true);
  p.Property("UseTimeFormatWhenUnfocused", &T::GetUseTimeFormatWhenUnfocused, &T::SetUseTimeFormatWhenUnfocused)
      .Default(true);
  orv::PublishEditPropertiesRun(p, {"ValidateOnEnter", "OnChange", "OnEditValueChanged", "OnValidate"});
}

ORV_PUBLISH(TcxTimeEdit) {
  using T = TcxTimeEdit;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxTimeEditProperties* v) { x->SetProperties(v); });
  p.Property("EditValue", [](T* x) { return x->GetEditValueProperty(); },
             [](T* x, Variant v) { x->SetEditValue(v); });
  // Not stored, because EditValue already carries the time together with its date.
  p.Property("Time", [](T* x) { return x->GetTime(); }, [](T* x, TDateTime v) { x->SetTime(v); }).Stored(false);
}
