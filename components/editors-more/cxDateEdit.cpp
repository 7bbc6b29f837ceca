/*
 * Edits a date, or a date and time, as typed text or through a drop-down calendar; the value is a
 * date variant or Null. The properties choose the input mask from Kind and InputKind and convert
 * between text and dates. For a date-only editor, FSavedTime keeps the time of day that the text
 * leaves out and adds it back when text becomes a value. CheckDisplayValue parses typed text, runs
 * the handlers, checks the bounds and rewrites the text, while a calendar pick goes through
 * CalendarDateTimeChosen to SetDate. A filter helper and the published properties follow.
 */
#include "components/editors-more/cxDateEdit.h"

#include <algorithm>
#include <cmath>

#include "components/data/cxDateUtils.h"
#include "components/data/cxFormats.h"
#include "components/data/cxVariants.h"
#include "components/editors/cxButtons.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxTextEditPublished.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The constant exists for its initialiser: the classes are registered while the program's static
// objects are set up, with no explicit call.
const bool kDateEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxDateEditProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryDateItem));
  FilterEditsController()->AddRegistration(TcxDateEditProperties::StaticClass(),
                                          TcxFilterDateEditHelper::StaticClass());
  return true;
}();

// The time part of a negative date counts away from zero, so it has to be added with the date's
// sign: -1.25 is day -1 at 06:00, put together again as -1 + (-1 * 0.25).
Double DateSignOf(Double v) { return v < 0 ? -1 : 1; }
// The fraction comes without a sign: 1.75 and -1.75 both give 0.75, which is 18:00.
Double TimeOf(Double v) { return std::fabs(v - std::trunc(v)); }

Boolean IsEmptyDateValue(const Variant& v) {
  return VarIsNull(v) || VarIsEmpty(v) || (VarIsStr(v) && VarToStr(v).empty());
}

// Plain numbers are taken as day counts, just like values of the date type.
Boolean IsDateOrNumberValue(const Variant& v) { return VarType(v) == varDate || IsNumericVariant(v); }

// Unfilled mask positions leave spaces at the end of a text, so texts are trimmed there before
// they are compared or shown.
AnsiString TrimTrailing(AnsiString text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// ==== Assigned values ==========================================================================

void TcxDateEditPropertiesValues::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* s = dynamic_cast<TcxDateEditPropertiesValues*>(source)) {
    SetDateButtons(s->FDateButtons);
    SetInputKind(s->FInputKind);
  }
}

void TcxDateEditPropertiesValues::ResetToDefaults() {
  inherited::ResetToDefaults();
  SetDateButtons(false);
  SetInputKind(false);
}

// The flag records that DateButtons was set explicitly. While it is false, GetDateButtons answers
// with a set that depends on Kind.
void TcxDateEditPropertiesValues::SetDateButtons(Boolean value) {
  if (value == FDateButtons) return;
  FDateButtons = value;
  Changed();
}

void TcxDateEditPropertiesValues::SetInputKind(Boolean value) {
  if (value == FInputKind) return;
  FInputKind = value;
  Changed();
}

// ==== Properties ===============================================================================

TcxCustomDateEditProperties::TcxCustomDateEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner) {
  SetCaseInsensitive(true);
  SetImmediateDropDown(false);
  // The calendar decides how large the popup is, not the user.
  SetPopupSizeable(false);
  // No change has been announced yet, so the mask for the initial kind is made directly.
  UpdateEditMask();
}

TcxCustomEditClass TcxCustomDateEditProperties::GetEditClass() { return TcxDateEdit::StaticClass(); }

orv::ClassOf<TcxCustomEditPopupWindow> TcxCustomDateEditProperties::GetPopupWindowClass() {
  return TcxDateEditPopupWindow::StaticClass();
}

TcxMaskEditCustomModeClass TcxCustomDateEditProperties::GetModeClass(TcxEditMaskKind kind) {
  // The standard mask needs its own mode class because its blanks differ by position; see
  // GetBlankCharAt.
  if (kind == emkStandard) return TcxDateEditMaskStandardMode::StaticClass();
  return inherited::GetModeClass(kind);
}

void TcxCustomDateEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomDateEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    SetArrowsForYear(s->FArrowsForYear);
    // SetDateButtons also marks the property as assigned. For a source that never set it, the mark
    // is cleared instead, so that the buttons go on following Kind. InputKind is treated the same
    // way below.
    if (s->GetDateAssignedValues()->GetDateButtons())
      SetDateButtons(s->FDateButtons);
    else
      GetDateAssignedValues()->SetDateButtons(false);
    SetDateOnError(s->FDateOnError);
    if (s->GetDateAssignedValues()->GetInputKind())
      SetInputKind(s->FInputKind);
    else
      GetDateAssignedValues()->SetInputKind(false);
    SetKind(s->FKind);
    SetSaveTime(s->FSaveTime);
    SetShowTime(s->FShowTime);
    SetWeekNumbers(s->FWeekNumbers);
    SetYearsInMonthList(s->FYearsInMonthList);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomDateEditProperties::NotifyChanged() {
  // The mask follows Kind and InputKind on every change.
  if (!FUpdatingMask) {
    // The mask setters may announce a change themselves, which would lead straight back here; the
    // flag breaks that circle.
    FUpdatingMask = true;
    try {
      UpdateEditMask();
    } catch (...) {
      FUpdatingMask = false;
      throw;
    }
    FUpdatingMask = false;
  }
  // Called last so that whoever is notified finds the new mask already in place.
  inherited::NotifyChanged();
}

void TcxCustomDateEditProperties::UpdateEditMask() {
  TcxFormatController* formats = GetFormatController();
  const Boolean dateTime = FKind == ckDateTime;
  switch (GetInputKind()) {
    case ikMask:
      // The mask kind goes first because the mask text is written in that kind's syntax.
      if (GetMaskKind() != emkStandard) SetMaskKind(emkStandard);
      SetEditMask(dateTime ? formats->GetStandardDateTimeMask() : formats->GetStandardDateMask());
      break;
    case ikRegExpr:
      if (GetMaskKind() != emkRegExprEx) SetMaskKind(emkRegExprEx);
      SetEditMask(dateTime ? formats->GetRegExprDateTimeMask() : formats->GetRegExprDateMask());
      break;
    // The standard input kind has no mask: the text is typed freely and judged when it is parsed.
    default: SetEditMask(AnsiString()); break;
  }
}

// An equal value returns without a change notice. Kind and InputKind have setters of their own
// because they must also remake the mask.
#define ORV_DATE_SETTER(Name, Type, Field) \
  void TcxCustomDateEditProperties::Set##Name(Type value) { \
    if (value == Field) return;                             \
    Field = value;                                          \
    Changed();                                              \
  }
ORV_DATE_SETTER(ArrowsForYear, Boolean, FArrowsForYear)
ORV_DATE_SETTER(DateOnError, TDateOnError, FDateOnError)
ORV_DATE_SETTER(SaveTime, Boolean, FSaveTime)
ORV_DATE_SETTER(ShowTime, Boolean, FShowTime)
ORV_DATE_SETTER(WeekNumbers, Boolean, FWeekNumbers)
ORV_DATE_SETTER(YearsInMonthList, Boolean, FYearsInMonthList)
#undef ORV_DATE_SETTER

void TcxCustomDateEditProperties::SetKind(TcxCalendarKind value) {
  if (value == FKind) return;
  FKind = value;
  InputSettingsChanged();
}

void TcxCustomDateEditProperties::InputSettingsChanged() {
  // While a form description is read, change notices wait until the end and never reach
  // NotifyChanged: the mask is made here, so an editor read with a date-and-time kind or the
  // standard input types as its kind asks instead of keeping the mask it was created with.
  WithoutNotice([this] { UpdateEditMask(); });
  Changed();
}

TDateButtons TcxCustomDateEditProperties::GetDateButtons() {
  // Until they are set explicitly, the buttons follow Kind, so switching to ckDateTime replaces
  // Today with Now.
  if (GetDateAssignedValues()->GetDateButtons()) return FDateButtons;
  return FKind == ckDateTime ? TDateButtons{btnClear, btnNow} : TDateButtons{btnClear, btnToday};
}

void TcxCustomDateEditProperties::SetDateButtons(TDateButtons value) {
  // An equal value is ignored only when the property is already marked as assigned. Otherwise,
  // setting the value the field happens to hold would not fix it against later changes of Kind.
  if (GetDateAssignedValues()->GetDateButtons() && value == FDateButtons) return;
  FDateButtons = value;
  GetDateAssignedValues()->SetDateButtons(true);
  Changed();
}

TcxInputKind TcxCustomDateEditProperties::GetInputKind() {
  // Under a calendar other than the Gregorian one the masks are not used at all, even if InputKind
  // was set explicitly.
  if (!IsGregorianCalendar(nullptr)) return ikStandard;
  if (GetDateAssignedValues()->GetInputKind()) return FInputKind;
  return FKind == ckDateTime ? ikMask : ikRegExpr;
}

void TcxCustomDateEditProperties::SetInputKind(TcxInputKind value) {
  if (GetDateAssignedValues()->GetInputKind() && value == FInputKind) return;
  FInputKind = value;
  GetDateAssignedValues()->SetInputKind(true);
  InputSettingsChanged();
}

// Bound 0 asks for the minimum, any other number for the maximum, and a limit of 0 means none.
// When both are set they count only if the maximum is greater: minimum 200 with maximum 100 puts
// neither in force.
Boolean TcxCustomDateEditProperties::IsValueBoundDefined(Integer bound) {
  if (GetMinValue() != 0 && GetMaxValue() != 0) return GetMaxValue() > GetMinValue();
  return (bound == 0 ? GetMinValue() : GetMaxValue()) != 0;
}

// Here one limit is enough, where IsValueBoundDefined asks about a particular one; a reversed or
// equal pair again counts as none.
Boolean TcxCustomDateEditProperties::IsValueBoundsDefined() {
  if (GetMinValue() != 0 && GetMaxValue() != 0) return GetMaxValue() > GetMinValue();
  return GetMinValue() != 0 || GetMaxValue() != 0;
}

Boolean TcxCustomDateEditProperties::GetTimeElementAt(Integer position, TcxTimePartInfo& element) {
  TcxFormatController* formats = GetFormatController();
  // Text positions can be matched to format items only in a date-and-time mask derived from the
  // format, so a fixed mask has no time elements.
  if (FKind != ckDateTime || GetInputKind() != ikMask || formats->GetStandardDateTimeMaskFixed()) return false;
  const TcxDateTimeFormatInfo& info = formats->GetDateTimeFormatItems();
  TcxFormatItemPosition found;
  if (!TcxFormatController::FindFormatItemAt(info, position, found)) return false;
  switch (found.Kind) {
    case dfiHour: element.Part = tpHour; break;
    case dfiMinute: element.Part = tpMinute; break;
    case dfiSecond: element.Part = tpSecond; break;
    case dfiAmPm: element.Part = tpAmPm; break;
    // Date parts and separators are not time elements, so the caller treats them as ordinary mask
    // positions.
    default: return false;
  }
  element.Start = found.Start;
  element.Length = found.Length;
  element.AmPmKind = Byte(std::min(found.AmPmStyle, 2));
  // A format without an am/pm item is read as a 24-hour clock.
  element.Use24HourFormat = !info.HasItem(dfiAmPm);
  return true;
}

char TcxCustomDateEditProperties::GetBlankCharAt(Integer position) {
  TcxTimePartInfo element;
  // Blank time digits become '0', so an emptied time still reads as midnight or a round hour,
  // while date positions become spaces.
  if (GetTimeElementAt(position, element)) return element.Part == tpAmPm ? char(0) : '0';
  return ' ';
}

AnsiString TcxCustomDateEditProperties::EmptyDisplayText(Boolean editing) {
  AnsiString text;
  // The mode is compiled for this call alone and has to be freed here. Without one the text stays
  // empty.
  if (TcxMaskEditCustomMode* mode = CreateCompiledMode()) {
    mode->GetEmptyText(text);
    mode->Free();
  }
  TcxFormatController* formats = GetFormatController();
  if (editing && FKind == ckDateTime && GetInputKind() == ikMask && !formats->GetStandardDateTimeMaskFixed()) {
    // An empty date-and-time mask shows midnight in its time part.
    AnsiString midnight;
    DateTimeToEditText(true, true, false, midnight, 0);
    const Integer timeLength = TcxFormatController::FormatTextLength(formats->GetTimeFormatItems());
    // The time stands at the end of the mask, so both texts are matched from the right. With 8
    // time characters in a 19-character text, positions 11 to 18 (counted from 0) become
    // "00:00:00". The smaller length keeps the replacement inside both texts.
    const std::size_t n = std::size_t(std::min<Integer>(timeLength, Integer(std::min(text.size(), midnight.size()))));
    if (n > 0) text.replace(text.size() - n, n, midnight.substr(midnight.size() - n));
  }
  return text;
}

Boolean TcxCustomDateEditProperties::IsNullDateValue(const Variant& v) {
  // NullDate stored as a number stands for no date, and callers check it alongside Null.
  return IsDateOrNumberValue(v) && v.AsDouble() == NullDate;
}

Variant TcxCustomDateEditProperties::TextToDateValue(const AnsiString& text) {
  // Empty text comes in several forms: the general empty string, the untouched mask, and the mask
  // without its trailing spaces.
  if (text == GetEmptyString() || text == EmptyDisplayText(true) || TrimTrailing(text) == TrimTrailing(EmptyDisplayText(true)))
    return Null();
  TDateTime d = NullDate;
  // A text that parses to NullDate is handled like one that cannot be read.
  if (TryTextToDateTime(text, d) && d != NullDate) return Variant::FromDate(d);
  // deNoChange and deNull give the same Null here; the difference between them is made in
  // CheckDisplayValue.
  if (FDateOnError == deToday) return Variant::FromDate(FKind == ckDateTime ? Now() : Date());
  return Null();
}

// Tells whether the text for d includes its time. While editing, a date-and-time value at midnight
// leaves the time off, unless ikMask is used and its time positions have to be filled. A date-only
// editor shows a non-zero time just in free text, and then only with ShowTime.
Boolean TcxCustomDateEditProperties::IsTimeShown(Boolean editing, TDateTime d) {
  if (!editing) return FKind == ckDateTime || FShowTime;
  if (FKind == ckDateTime) return TimeOf(d) != 0 || GetInputKind() == ikMask;
  return FShowTime && TimeOf(d) != 0 && GetInputKind() == ikStandard;
}

AnsiString TcxCustomDateEditProperties::DateText(TDateTime d) {
  AnsiString text;
  DateTimeToEditText(GetInputKind() == ikMask, FKind == ckDateTime, false, text, d);
  text = TrimTrailing(text);
  // A two-digit year that would read back in another century is written out whole, so that
  // confirming the text unchanged keeps the date.
  TDateTime back = NullDate;
  // Whole days are compared, because a time missing from the text is no reason to rewrite it. If 1
  // May 1930 is written with the year 30 and read as 2030, the days differ by 36525 and the full
  // year is used.
  if (GetInputKind() != ikMask && !text.empty() &&
      (!TryTextToDateTime(text, back) || std::trunc(back) != std::trunc(d))) {
    DateTimeToEditText(false, FKind == ckDateTime, true, text, d);
    text = TrimTrailing(text);
  }
  return text;
}

void TcxCustomDateEditProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                          Boolean focused) {
  if (IsEmptyDateValue(value) || IsNullDateValue(value)) {
    displayValue = Variant(EmptyDisplayText(focused));
    return;
  }
  // Anything other than text, a number or a date is refused with a conversion error.
  if (!VarIsStr(value) && !IsDateOrNumberValue(value))
    throw EConvertError(GetLocalizedResourceString(&cxSEditDateConvertError));
  Variant v = value;
  if (VarIsStr(value)) {
    // With deToday an unreadable string becomes today's date at this point; with the other
    // settings it gives Null and raises the error.
    v = TextToDateValue(VarToStr(value));
    if (VarIsNull(v) || IsNullDateValue(v)) throw EConvertError(GetLocalizedResourceString(&cxSEditDateConvertError));
  }
  TDateTime d = v.AsDouble();
  // A time that will not be shown is cut off first, so that the formatting below cannot print it.
  if (!IsTimeShown(focused, d)) d = GetDatePart(d);
  AnsiString text;
  // The focused text must read back as the same day, hence DateText; the unfocused one is for
  // display alone.
  if (focused)
    text = DateText(d);
  else
    DateTimeToEditText(false, false, false, text, d);
  text = TrimTrailing(text);
  if (focused && IsMasked()) {
    // Fitted into the mask by the masked conversion.
    Variant masked;
    inherited::EditValueToDisplayValue(Variant(text), masked, focused);
    displayValue = masked;
    return;
  }
  displayValue = Variant(text);
}

Boolean TcxCustomDateEditProperties::IsDisplayValueValid(Variant& displayValue, Boolean focused) {
  // Masked text is judged by the inherited mask check. Free text is valid when it parses to a real
  // date, so an empty one is not.
  if (GetInputKind() != ikStandard) return inherited::IsDisplayValueValid(displayValue, focused);
  TDateTime d = NullDate;
  return TryTextToDateTime(VarToStr(displayValue), d) && d != NullDate;
}

Boolean TcxCustomDateEditProperties::AcceptsEditValueFocused(const Variant& value, Boolean focused) {
  if (VarIsStr(value)) {
    // This follows TextToDateValue's rules, so with deToday an unreadable string is accepted as
    // today.
    const Variant v = TextToDateValue(VarToStr(value));
    return !VarIsNull(v) && !IsNullDateValue(v);
  }
  return IsEmptyDateValue(value) || IsDateOrNumberValue(value);
}

// Works in a fixed order: parse, run handlers or apply DateOnError, check the bounds, settle the
// kept time, rewrite the text. On return, displayValue is the text to show and error tells whether
// the input was refused.
void TcxCustomDateEditProperties::CheckDisplayValue(Variant& displayValue, AnsiString& errorText,
                                                    TcxCustomEdit* editor, Boolean& error) {
  auto* edit = dynamic_cast<TcxCustomDateEdit*>(editor);
  const AnsiString empty = EmptyDisplayText(true);
  // Evaluated afresh at each use, because a handler may empty or fill the text on the way.
  auto isEmpty = [&] { return VarToStr(displayValue) == empty; };
  errorText = GetLocalizedResourceString(&cxSDateError);
  error = false;
  Boolean handled = false;
  TDateTime d = 0;
  // The text goes back to what the editor showed for its value before the unreadable text.
  auto restore = [&] {
    if (!edit) return;
    // The editor's value may itself be impossible to show; then the current text is kept.
    try {
      Variant shown;
      EditValueToDisplayValue(edit->GetEditValueProperty(), shown, true);
      displayValue = shown;
    } catch (const Exception&) {
      displayValue = Variant(edit->GetText());
    }
  };
  auto* own = editor ? editor->GetProperties() : nullptr;
  // A handler may sit on these properties or on the editor's own ones, and either is enough.
  const Boolean hasHandler = GetOnValidate() || (own && own->GetOnValidate());
  try {
    if (!isEmpty()) {
      error = !TryParseDateText(VarToStr(displayValue), d);
      // NullDate marks that there is no usable date, so the later steps do not work with a
      // leftover number.
      if (error) d = NullDate;
    }
    if (hasHandler) {
      // Handlers receive a readable date in its normal written form, not as it was typed.
      if (!isEmpty() && !error) displayValue = Variant(DateText(d));
      const AnsiString before = VarToStr(displayValue);
      RunValidateHandlers(displayValue, errorText, handled, editor, error);
      // A text changed by a handler counts as handled, so that restore does not overwrite it after
      // an error.
      handled = handled || VarToStr(displayValue) != before;
      // The text is parsed again since a handler may have replaced it. One that clears the error
      // but leaves the text unreadable gets the error set again here.
      if (!error && !isEmpty()) {
        error = !TryParseDateText(VarToStr(displayValue), d);
        if (error) d = NullDate;
      }
    } else if (error) {
      // DateOnError applies when no handler is assigned. deNoChange matches neither branch, so the
      // error stands and the old text comes back.
      if (FDateOnError == deToday) {
        error = false;
        d = FKind == ckDateTime ? Now() : Date();
      } else if (FDateOnError == deNull) {
        error = false;
        d = NullDate;
      }
    }
  } catch (const Exception&) {
    // An exception during parsing or from a handler counts as refused input.
    error = true;
  }
  if (error) {
    if (!handled) restore();
    return;
  }
  if (d != NullDate && !isEmpty()) {
    if (IsValueBoundsDefined()) {
      Variant bound = Variant::FromDate(d);
      // A date outside the limits brings back the earlier text even if a handler supplied the new
      // one.
      ValidateValueBounds(bound, errorText, editor, error);
      if (error) {
        restore();
        return;
      }
    }
    if (FKind == ckDate && edit) {
      // A typed time replaces the kept one. Otherwise, with SaveTime, the kept time joins the new
      // day: 45000 with 0.5 kept becomes 45000.5. Without SaveTime the kept time is cleared
      // afterwards.
      if (TimeOf(d) != 0)
        edit->SetSavedTime(TimeOf(d));
      else if (FSaveTime)
        d = d + DateSignOf(d) * edit->GetSavedTime();
      if (!FSaveTime) edit->SetSavedTime(0);
    }
    displayValue = Variant(DateText(d));
    return;
  }
  // This point is reached with a date in d only when the text is empty. The kept time is then
  // shown by itself, as a value on day zero: 0.5 stands for noon.
  if (d != NullDate && FKind == ckDate && FSaveTime && edit && edit->GetSavedTime() != 0) {
    displayValue = Variant(DateText(edit->GetSavedTime()));
    return;
  }
  // No date is left, so the kept time must go too, or it would be added to the next date typed.
  if (edit) edit->SetSavedTime(0);
  displayValue = Variant(empty);
}

// ==== Popup window and mask mode ===============================================================

TcxDateEditPopupWindow::TcxDateEditPopupWindow(TControl* ownerControl) : TcxPopupEditPopupWindow(ownerControl) {
  // Key preview hands keys to this window before the focused control, which is what lets KeyDown
  // pass them on to the calendar.
  SetKeyPreview(true);
}

Boolean TcxDateEditPopupWindow::IsCalendarKey(Word key, TShiftState shift) {
  auto* edit = dynamic_cast<TcxCustomDateEdit*>(OwnerEditor());
  TcxPopupCalendar* calendar = edit ? edit->GetCalendar() : nullptr;
  if (!calendar) return false;
  // Escape counts as a calendar key only while the time editor or one of the calendar's buttons
  // has the focus.
  if (key == VK_ESCAPE) {
    TWinControl* focused = GetActiveControl();
    if (!focused) return false;
    // The keyboard of the time editor is its inner edit, not the editor itself.
    TcxTimeEdit* time = calendar->GetTimeEdit();
    // If the time was changed, the first Escape is left to the time editor; if not, it goes to the
    // calendar.
    if (focused == time || time->ContainsControl(focused)) return !time->GetModifiedAfterEnter();
    for (TCalendarButton b : {btnClear, btnNow, btnToday, btnOk})
      if (focused == calendar->GetButton(b)) return true;
    return false;
  }
  if ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)) return true;
  // Alt+F4 is left out because Windows uses it to close a window.
  return key == VK_F4 && !shift.Contains(ssAlt);
}

void TcxDateEditPopupWindow::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // A key of 0 has already been used up by the inherited handling.
  if (key == 0 || !IsCalendarKey(key, shift)) return;
  auto* edit = dynamic_cast<TcxCustomDateEdit*>(OwnerEditor());
  // The calendar holding the focus gets the key itself next.
  if (edit && edit->GetCalendar() && !edit->GetCalendar()->Focused()) edit->GetCalendar()->CalendarKeyDown(key, shift);
}

char TcxDateEditMaskStandardMode::GetBlankChar(Integer position) {
  auto* p = dynamic_cast<TcxCustomDateEditProperties*>(GetModeProperties());
  return p ? p->GetBlankCharAt(position) : ' ';
}

// ==== Editor ===================================================================================

TcxCustomEditPropertiesClass TcxCustomDateEdit::GetPropertiesClass() {
  return TcxCustomDateEditProperties::StaticClass();
}

TcxCustomEditPropertiesClass TcxDateEdit::GetPropertiesClass() { return TcxDateEditProperties::StaticClass(); }

void TcxCustomDateEdit::Initialize() {
  inherited::Initialize();
  TControlStyle style = GetControlStyle();
  // With csSetCaption a control takes its name as its text, and a component name is not a date.
  style.Exclude(csSetCaption);
  SetControlStyle(style);
  FPopupStartValue = NullDate;
}

void TcxCustomDateEdit::BeforeDestruction() {
  if (FCalendar) {
    // The callback and the link to the editor are cut before the calendar is freed, so that its
    // destruction cannot call back into an editor that is going away.
    FCalendar->SetOnHidePopup({});
    FCalendar->SetEdit(nullptr);
    // Not owned by the popup window, which the inherited destruction frees.
    FCalendar->Free();
    FCalendar = nullptr;
  }
  inherited::BeforeDestruction();
}

void TcxCustomDateEdit::GetDisplayValue(Variant& value) { DisplayValueToEditValue(Variant(GetText()), value, true); }

void TcxCustomDateEdit::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) {
  TcxCustomDateEditProperties* p = DateProperties();
  Variant v = p->TextToDateValue(VarToStr(displayValue));
  if (!VarIsNull(v) && !p->IsNullDateValue(v) && p->GetKind() == ckDate && p->GetSaveTime()) {
    const TDateTime d = v.AsDouble();
    // The text's own time is replaced by FSavedTime, which CheckDisplayValue updates when a time
    // is typed. Day 45000 with 0.25 kept gives 45000.25, and a negative day gets the time
    // subtracted.
    v = Variant::FromDate(std::trunc(d) + DateSignOf(d) * FSavedTime);
  }
  editValue = v;
}

void TcxCustomDateEdit::SaveTimeOf(const Variant& value) {
  TcxCustomDateEditProperties* p = DateProperties();
  // A date-and-time value carries its own time, so nothing has to be kept for it.
  if (p->GetKind() != ckDate) return;
  // Cleared first, so that a value without a time, or one that cannot be read, does not inherit
  // the time of the value before it.
  FSavedTime = 0;
  if (!p->GetSaveTime()) return;
  TDateTime d = 0;
  if (VarIsStr(value)) {
    if (TryTextToDateTime(VarToStr(value), d) && d != NullDate) FSavedTime = TimeOf(d);
  } else if (IsDateOrNumberValue(value)) {
    FSavedTime = TimeOf(value.AsDouble());
  }
}

void TcxCustomDateEdit::AssignEditValue(const Variant& value, Boolean isUserAction) {
  // The time is taken before the inherited assignment, because a conversion from text during that
  // call adds FSavedTime.
  SaveTimeOf(value);
  inherited::AssignEditValue(value, isUserAction);
}

void TcxCustomDateEdit::HandlePropertiesChange(TObject* sender) {
  // The time of day kept under typed dates is the value's own after any change of the settings:
  // a date-and-time editor that becomes a date editor kept none, or one of an older value, and
  // SaveTime turned on had kept none.
  if (!GetComponentState().Contains(csDestroying)) SaveTimeOf(GetEditValueProperty());
  inherited::HandlePropertiesChange(sender);
}

void TcxCustomDateEdit::ApplyValidatedDisplayValue(const Variant& value) {
  // Text takes the inherited route of conversion. Anything else is already a value and is assigned
  // directly, with the modified flags put back afterwards, also after an exception.
  if (VarIsStr(value)) {
    inherited::ApplyValidatedDisplayValue(value);
    return;
  }
  SaveModifiedFlags();
  try {
    ChangeEditValue(value);
  } catch (...) {
    RestoreModifiedFlags();
    throw;
  }
  RestoreModifiedFlags();
}

TDateTime TcxCustomDateEdit::DisplayTextToDate(const AnsiString& text) {
  Variant v;
  DisplayValueToEditValue(Variant(text), v, Focused());
  return VarIsNull(v) ? NullDate : v.AsDouble();
}

TDateTime TcxCustomDateEdit::GetDate() {
  const Variant v = GetEditValueProperty();
  if (VarIsNull(v) || VarIsEmpty(v)) return NullDate;
  if (IsDateOrNumberValue(v)) return v.AsDouble();
  // A string value is read by the same rules as typed text, the kept time included.
  if (VarIsStr(v)) return DisplayTextToDate(VarToStr(v));
  return NullDate;
}

void TcxCustomDateEdit::SetDate(TDateTime value) {
  if (value == NullDate) {
    SetEditValue(Null());
    return;
  }
  TcxCustomDateEditProperties* p = DateProperties();
  // A date without a time takes the kept one when SaveTime is on: 45000 with 0.5 kept is stored as
  // 45000.5. A value that brings its own time is stored unchanged.
  if (p->GetKind() == ckDate && TimeOf(value) == 0)
    value = p->GetSaveTime() ? std::trunc(value) + DateSignOf(value) * FSavedTime : std::trunc(value);
  SetEditValue(Variant::FromDate(value));
}

TDateTime TcxCustomDateEdit::GetCurrentDate() {
  // Text typed but not yet validated is newer than the edit value, so the calendar opens on what
  // the user sees.
  if (Focused() && GetModifiedAfterEnter() && !IsEditValidated()) return DisplayTextToDate(GetText());
  return GetDate();
}

AnsiString TcxCustomDateEdit::GetDateDisplayText(TDateTime date) {
  TcxCustomDateEditProperties* p = DateProperties();
  Variant display;
  // Only free text needs the read-back test; masked text is returned as the mask shows it.
  if (p->GetInputKind() == ikStandard && date != NullDate) {
    p->EditValueToDisplayValue(Variant::FromDate(date), display, true);
    Variant back;
    DisplayValueToEditValue(display, back, true);
    if (VarIsNull(back) || std::trunc(back.AsDouble()) != std::trunc(date)) {
      // A text that would not read back as the same day (a two-digit year) shows the whole date.
      const TDateTime shown = p->IsTimeShown(true, date) ? date : GetDatePart(date);
      AnsiString text;
      DateTimeToEditText(false, p->GetKind() == ckDateTime, true, text, shown);
      return TrimTrailing(text);
    }
    return VarToStr(display);
  }
  p->EditValueToDisplayValue(date == NullDate ? Null() : Variant::FromDate(date), display, true);
  return VarToStr(display);
}

void TcxCustomDateEdit::ClampValueToBounds() {
  // Setting the clamped date may lead back here, and the flag stops the second round. An empty
  // date has nothing to clamp.
  if (FClamping || GetDate() == NullDate) return;
  TcxCustomDateEditProperties* p = DateProperties();
  FClamping = true;
  try {
    // One limit at most is applied. That is enough, because two limits are in force only when the
    // maximum is above the minimum, so moving to one cannot break the other.
    if (p->IsValueBoundDefined(0) && p->GetMinValue() > GetDate())
      SetDate(p->GetMinValue());
    else if (p->IsValueBoundDefined(1) && GetDate() > p->GetMaxValue())
      SetDate(p->GetMaxValue());
  } catch (...) {
    FClamping = false;
    throw;
  }
  FClamping = false;
}

Boolean TcxCustomDateEdit::CanInsertCharAt(char& key, Integer position) {
  TcxTimePartInfo element;
  // Positions outside the time part have no extra rule here, so their characters are let through.
  if (!DateProperties()->GetTimeElementAt(position, element)) return true;
  // The time portion of a date-and-time mask follows the time editor's rule.
  return ::CheckTimePartChar(this, key, position, element);
}

// ---- Popup ------------------------------------------------------------------------------------

void TcxCustomDateEdit::CreatePopupWindow() {
  inherited::CreatePopupWindow();
  GetPopupWindow()->SetOwnLoop(false);
}

void TcxCustomDateEdit::CreateCalendar() {
  // Not owned: it must go before the popup window it sits in.
  FCalendar = static_cast<TcxPopupCalendar*>(GetCalendarClass().Create(nullptr));
  FCalendar->SetEdit(this);
  FCalendar->SetParent(GetPopupWindow());
  FCalendar->SetOnHidePopup(TcxCalendarHidePopupEvent(this, &TcxCustomDateEdit::CalendarHidePopup));
  FCalendar->GetLookAndFeel()->SetMaster(GetPopupLookAndFeel());
}

void TcxCustomDateEdit::CalendarHidePopup(TObject* sender, Integer reason) {
  ClosePopup(TcxDropDownCloseReason(reason));
}

void TcxCustomDateEdit::DropDown() {
  if (!FCalendar) CreateCalendar();
  // Set on every opening, since the effective properties may be a different object from the last
  // time, and before the inherited call, which shows the popup control.
  DateProperties()->SetPopupControl(FCalendar);
  inherited::DropDown();
}

void TcxCustomDateEdit::ApplyPopupWindowProperties() {
  inherited::ApplyPopupWindowProperties();
  // Only the window is being fitted. Configuring the calendar again would throw the month and day
  // the user has moved to back to the editor's date.
  if (FFittingPopupToCalendar) return;
  // The settings below change the calendar's size; the flag keeps CalendarSizeChanged from setting
  // up the popup while they are half applied.
  FConfiguringCalendar = true;
  try {
    ConfigureCalendar();
  } catch (...) {
    FConfiguringCalendar = false;
    throw;
  }
  FConfiguringCalendar = false;
}

void TcxCustomDateEdit::CalendarSizeChanged() {
  // A size change matters only for an open popup, and not while this editor is itself causing it.
  if (FConfiguringCalendar || FFittingPopupToCalendar || !HasOpenPopup()) return;
  FFittingPopupToCalendar = true;
  try {
    SetupPopupWindow();
  } catch (...) {
    FFittingPopupToCalendar = false;
    throw;
  }
  FFittingPopupToCalendar = false;
}

void TcxCustomDateEdit::ConfigureCalendar() {
  TcxCustomDateEditProperties* p = DateProperties();
  FCalendar->HandleNeeded();
  FCalendar->SetColor(GetActiveStyle()->GetColor());
  FCalendar->SetFlat(GetPopupLookAndFeel()->GetKind() != lfStandard);
  FCalendar->SetDateButtons(p->GetDateButtons());
  // Unhooked until the end of the method, so that preselecting the date below is not taken for a
  // choice by the user.
  FCalendar->SetOnDateTimeChosen({});
  // Kept for CalendarDateTimeChosen, which gives the chosen day the time of this value. With no
  // date the calendar opens on today, but the start value stays NullDate, so no time is carried
  // over.
  FPopupStartValue = GetCurrentDate();
  const TDateTime d = FPopupStartValue == NullDate ? Date() : FPopupStartValue;
  if (p->GetKind() == ckDateTime) FCalendar->GetTimeEdit()->SetTime(TimeOf(d));
  FCalendar->SetDisplayMonth(GetDatePart(d));
  FCalendar->SetSelectedDate(GetDatePart(d));
  FCalendar->GetFont()->Assign(GetStyle()->GetVisibleFont());
  FCalendar->GetFont()->SetColor(clBtnText);
  FCalendar->SetArrowsForYear(p->GetArrowsForYear());
  FCalendar->SetKind(p->GetKind());
  const TcxDateTimeFormatInfo& info = GetFormatController()->GetDateTimeFormatItems();
  const Boolean seconds = info.HasItem(dfiSecond);
  const Boolean minutes = info.HasItem(dfiMinute);
  const Boolean hours = info.HasItem(dfiHour);
  Boolean hours24 = false;
  // The clock is a 24-hour one when the data of the format's hour item contains "24".
  for (const TcxDateTimeFormatItem& item : info.Items)
    if (item.Kind == dfiHour && item.Data.find("24") != AnsiString::npos) hours24 = true;
  // The finest time part in the format decides: hours and minutes without seconds give tfHourMin.
  // A format with no time part at all gets the full hours, minutes and seconds.
  FCalendar->SetTimeFormat(seconds ? tfHourMinSec : minutes ? tfHourMin : hours ? tfHour : tfHourMinSec);
  FCalendar->SetUse24HourFormat(hours24);
  FCalendar->SetWeekNumbers(p->GetWeekNumbers());
  FCalendar->SetYearsInMonthList(p->GetYearsInMonthList());
  // The size is applied after the font, kind and week numbers, since these determine the room the
  // calendar needs.
  FCalendar->ApplySize();
  FCalendar->SetOnDateTimeChosen(TNotifyEvent(this, &TcxCustomDateEdit::CalendarDateTimeChosen));
}

void TcxCustomDateEdit::SetupPopupWindow() {
  inherited::SetupPopupWindow();
  // The open drop-down set up again (new settings, a calendar of another size) may stand elsewhere
  // now: above the editor it grows or shrinks at its top, and the captions move under the resting
  // mouse. The hot caption is the one under the mouse where the calendar stands now.
  if (FCalendar && HasOpenPopup()) FCalendar->UpdateHotPart();
}

void TcxCustomDateEdit::PopupWindowShowed(TObject* sender) {
  inherited::PopupWindowShowed(sender);
  if (!FCalendar) return;
  // The layout is brought up to date first, because the hot part is found by where the captions
  // stand.
  FCalendar->LayoutChanged();
  FCalendar->UpdateHotPart();
}

void TcxCustomDateEdit::PopupWindowClosed(TObject* sender) {
  inherited::PopupWindowClosed(sender);
  if (FCalendar) FCalendar->UpdateHotPart();
}

void TcxCustomDateEdit::CalendarDateTimeChosen(TObject* sender) {
  // Set before the early returns, so that picking the date already shown still closes the popup as
  // accepted.
  SetCloseReason(dcrAccept);
  TcxCustomDateEditProperties* p = DateProperties();
  TDateTime d = FCalendar->GetSelectedDate();
  if (d != NullDate) {
    // The calendar supplies only the day. A date-and-time editor takes the time from the time
    // editor, so day 45000 at 18:00 gives 45000.75. A date editor with SaveTime takes it from the
    // value the popup opened with.
    if (p->GetKind() == ckDateTime)
      d = std::trunc(d) + DateSignOf(d) * TimeOf(FCalendar->GetTimeEdit()->GetTime());
    else if (p->GetSaveTime() && FPopupStartValue != NullDate)
      d = d + DateSignOf(d) * TimeOf(FPopupStartValue);
  }
  const AnsiString text = GetDateDisplayText(d);
  // Both are compared, because typed text may not have become the value yet; equal dates with
  // different texts still need the update.
  if (GetDate() == d && GetText() == text) return;
  // DoEditing can refuse the change, and then neither value nor text is touched.
  if (!DoEditing()) return;
  // Change events are held back until both value and text are set, so that a handler does not meet
  // the new date beside the old text.
  orv::TEditChangeEventsLock changeLock(this);
  {
    // The day taken is the user's change: Escape still returns to the value before it.
    TcxValueAtEnterKeeper keeper(this);
    SetDate(d);
  }
  // SetDate is also the way a program assigns a date, so the user's change is marked explicitly
  // here.
  SetModifiedAfterEnter(true);
  SetInnerDisplayValue(Variant(text));
  SelectAll();
  changeLock.Unlock();
}

// ==== Filter helper ============================================================================

TcxCustomEditClass TcxFilterDateEditHelper::GetFilterEditorClass() const { return TcxDateEdit::StaticClass(); }

void TcxFilterDateEditHelper::GetSupportedOperators(TcxCustomEditProperties* properties,
                                                    TcxValueTypeClass valueTypeClass,
                                                    TcxFilterControlOperators& operators, Boolean extended) const {
  // The numbers are positions in the operator enumeration and must follow it. The extended set
  // adds 11 to 36, both included, which makes 34 operators with these eight.
  operators = TcxFilterControlOperators{1, 2, 3, 4, 5, 6, 9, 10};
  if (extended)
    for (Integer i = 11; i <= 36; ++i) operators.Include(i);
}

void TcxFilterDateEditHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* sourceProperties,
                                                   Boolean keepButtons) const {
  // The inherited call runs first, so that the settings below win over whatever it took from the
  // source properties.
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  if (auto* p = dynamic_cast<TcxCustomDateEditProperties*>(properties)) {
    p->SetDateButtons(TDateButtons{btnClear, btnToday});
    // Unreadable text in a filter becomes an empty value instead of an error.
    p->SetDateOnError(deNull);
    p->SetInputKind(ikRegExpr);
    p->SetSaveTime(true);
  }
}

// ==== Published ================================================================================

const orv::EnumNames<TcxInputKind> kInputKindNames("TcxInputKind", {"ikStandard", "ikMask", "ikRegExpr"});
// The names must stand in the order of the enumeration's values, as do those in the neighbouring
// tables.
const orv::EnumNames<TDateOnError> kDateOnErrorNames("TDateOnError", {"deNoChange", "deToday", "deNull"});
const orv::EnumNames<TCalendarButton> kDateButtonNames("TDateButton", {"btnClear", "btnNow", "btnToday", "btnOk"});
const orv::EnumNames<TcxCalendarKind> kCalendarKindNames("TcxCalendarKind", {"ckDate", "ckDateTime"});

Boolean TcxDateEditPropertiesValues::IsMaxDateStored() {
  // The flag is written only for a maximum explicitly set to 0, which could not be told from no
  // maximum otherwise. A limit such as 45000 needs no flag. IsMinDateStored does the same for the
  // minimum.
  return GetMaxValue() && Properties() && Properties()->GetMaxValue() == 0;
}

Boolean TcxDateEditPropertiesValues::IsMinDateStored() {
  return GetMinValue() && Properties() && Properties()->GetMinValue() == 0;
}

ORV_PUBLISH(TcxDateEditPropertiesValues) {
  using T = TcxDateEditPropertiesValues;
  // These two flags are never written: reading DateButtons or InputKind back calls its setter,
  // which raises the flag.
  p.Property("DateButtons", &T::GetDateButtons, &T::SetDateButtons).Stored([](T*) { return false; });
  p.Property("InputKind", &T::GetInputKind, &T::SetInputKind).Stored([](T*) { return false; });
  p.Property("MaxDate", &T::GetMaxValue, &T::SetMaxValue).Stored([](T* x) { return x->IsMaxDateStored(); });
  p.Property("MinDate", &T::GetMinValue, &T::SetMinValue).Stored([](T* x) { return x->IsMinDateStored(); });
}

ORV_PUBLISH(TcxDateEditProperties) {
  using T = TcxDateEditProperties;
  orv::PublishEditPropertiesRun(p, {"Alignment"});
  // A property equal to its declared default is not written, so the defaults here must match the
  // values a new object starts with.
  p.Property("ArrowsForYear", &T::GetArrowsForYear, &T::SetArrowsForYear).Default(true);
  orv::PublishEditPropertiesRun(p, {"AssignedValues", "AutoSelect", "ButtonGlyph", "ClearKey"});
  // Written whenever it was set explicitly, even if it equals the set for the current Kind, so
  // that the assigned mark survives saving.
  p.Property("DateButtons", &T::GetDateButtons, &T::SetDateButtons)
      .Stored([](T* x) { return x->GetDateAssignedValues()->GetDateButtons(); });
  p.Property("DateOnError", &T::GetDateOnError, &T::SetDateOnError).Default(deNoChange);
  orv::PublishEditPropertiesRun(p, {"ImeMode", "ImeName", "ImmediatePost"});
  p.Property("InputKind", &T::GetInputKind, &T::SetInputKind)
      .Stored([](T* x) { return x->GetDateAssignedValues()->GetInputKind(); });
  p.Property("Kind", &T::GetKind, &T::SetKind).Default(ckDate);
  p.Property("MaxDate", &T::GetMaxDate, &T::SetMaxDate).Stored([](T* x) { return x->IsMaxValueStored(); });
  p.Property("MinDate", &T::GetMinDate, &T::SetMinDate).Stored([](T* x) { return x->IsMinValueStored(); });
  orv::PublishEditPropertiesRun(p, {"PostPopupValueOnTab", "ReadOnly"});
  p.Property("SaveTime", &T::GetSaveTime, &T::SetSaveTime).Default(true);
  p.Property("ShowTime", &T::GetShowTime, &T::SetShowTime).Default(true);
  orv::PublishEditPropertiesRun(p, {"UseLeftAlignmentOnEditing", "ValidateOnEnter"});
  p.Property("WeekNumbers", &T::GetWeekNumbers, &T::SetWeekNumbers).Default(false);
  p.Property("YearsInMonthList", &T::GetYearsInMonthList, &T::SetYearsInMonthList).Default(true);
  orv::PublishEditPropertiesRun(p, {"OnChange", "OnCloseUp", "OnEditValueChanged", "OnInitPopup", "OnPopup",
                                    "OnValidate"});
}

ORV_PUBLISH(TcxDateEdit) {
  using T = TcxDateEdit;
  orv::PublishTextEditorSet(p);
  orv::PublishBiDiMode(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxDateEditProperties* v) { x->SetProperties(v); });
  // No value (Null) is the editor's empty state and is not written.
  p.Property("EditValue", [](T* x) { return x->GetEditValueProperty(); }, [](T* x, Variant v) { x->SetEditValue(v); })
      .Stored([](T* x) { return x->IsEditValueStored(); });
  // Date is another view of EditValue, which is the one written; storing both would set the value
  // twice on reading.
  p.Property("Date", [](T* x) { return x->GetDate(); }, [](T* x, TDateTime v) { x->SetDate(v); }).Stored(false);
}
