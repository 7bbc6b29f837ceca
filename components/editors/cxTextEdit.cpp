// The text editor itself: its life cycle, text, display and edit values, selection and
// clipboard, window messages, incremental search and lookup navigation; the filter helper and
// the unit's start. Its properties live in cxTextEditProperties.cpp, its inner edit window in
// cxTextEditInnerEdit.cpp, its popup list and lookup data in cxTextEditLookup.cpp, and its view
// info and view data in cxTextEditViewInfo.cpp.
#include "components/editors/cxTextEdit.h"

#include <algorithm>
#include <memory>

#include "components/editors/cxEditConsts.h"
#include "components/editors/cxExtEditConsts.h"
#include "components/editors/cxTextEditInternal.h"
#include "components/editors/cxTextEditPublished.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/UserControls.h"
#include "platform/forms/Published.h"
#include "platform/runtime/CodePages.h"
#include "platform/windowing/User.h"

using namespace orv::cxtextedit_internal;

namespace {

// The deleter is FreeDeleter, so an object held this way is released the way the library frees its
// objects, on an early return or an exception as well.
template <class T>
using TextEditOwned = std::unique_ptr<T, orv::FreeDeleter>;

// A flag of an editor set for a scope and put back after it, unless a handler run inside the
// scope freed the editor (and the flag with it).
class TTextEditLiveFlagSave {
 public:
  // FOld is read from the flag in the initializer list, before the body overwrites the flag with
  // the new value.
  TTextEditLiveFlagSave(const TextEditLinkGuard& guard, Boolean& flag, Boolean value)
      : FGuard(guard), FFlag(flag), FOld(flag) {
    flag = value;
  }
  ~TTextEditLiveFlagSave() {
    if (FGuard.Alive()) FFlag = FOld;
  }
  // Not copyable: a second copy would write the old value back a second time, perhaps over a later
  // change.
  TTextEditLiveFlagSave(const TTextEditLiveFlagSave&) = delete;
  TTextEditLiveFlagSave& operator=(const TTextEditLiveFlagSave&) = delete;

 private:
  // Held by reference, so the guard must be declared before this object and outlive it. The
  // destructor asks it before touching the flag.
  const TextEditLinkGuard& FGuard;
  Boolean& FFlag;
  Boolean FOld;
};

// Both ids stay 0 until EnsureTextEditUnitStarted has run, so read them through the getters below,
// which call it first.
UINT gRedrawMisspellingsMessage = 0;
UINT gSpellCheckerAutoCorrectMessage = 0;

// The text editor's window messages, registered on first use.
struct TTextEditUnitStart {
  // Windows hands the same id to every caller that registers the same string, which is how a spell
  // checker and the editor agree on these messages without a shared constant.
  TTextEditUnitStart() {
    gRedrawMisspellingsMessage = RegisterWindowMessage("WM_REDRAWMISSPELLINGS");
    gSpellCheckerAutoCorrectMessage = RegisterWindowMessage("WM_SPELLCHECKERAUTOCORRECT");
  }
};

// Registered at start-up, so that a program finds the text editor by its properties' class name
// (a grid column read from a form description) before it has made one.
const bool kTextEditRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxTextEditProperties::StaticClass(),
                                        TextEditResText(&scxSEditRepositoryTextItem));
  FilterEditsController()->AddRegistration(TcxTextEditProperties::StaticClass(),
                                          TcxFilterTextEditHelper::StaticClass());
  // The value itself carries nothing; it gives the constant an initializer, so that the two
  // registrations run during static initialization.
  return true;
}();

}  // namespace

namespace orv::cxtextedit_internal {

// Puts thousand separators where they belong in a number being typed. With ',' and '.' as
// separators, "12,34567.5e3" is split into "12,34567.5" and "e3", stripped to "1234567.5",
// regrouped to "1,234,567.5" and returned as "1,234,567.5e3". Returns false and leaves result
// alone when the text is blank or not a number.
Boolean RegroupedThousands(const AnsiString& text, AnsiString& result) {
  const char thousand = FormatSettings.ThousandSeparator;
  const char decimal = FormatSettings.DecimalSeparator;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == AnsiString::npos) return false;
  const std::size_t last = text.find_last_not_of(' ');
  AnsiString body = text.substr(first, last - first + 1);
  AnsiString exponent;
  // The exponent is set aside before the number is tested, so a half-typed one does not stop the
  // regrouping: "1234e" gives "1,234e".
  const std::size_t e = body.find_first_of("eE");
  if (e != AnsiString::npos) {
    exponent = body.substr(e);
    body.erase(e);
  }
  // All old separators go first, so the new grouping does not depend on where typing or deleting
  // left them.
  AnsiString plain;
  for (char c : body)
    if (c != thousand) plain += c;
  Double number = 0;
  if (!TryStrToFloat(plain, number)) return false;
  body = plain;
  // Without a decimal separator the integer part runs to the end of the body.
  std::size_t p = body.find(decimal);
  if (p == AnsiString::npos) p = body.size();
  Integer digits = 0;
  // Walks left from the end of the integer part and stops at the first character that is not a
  // digit, so a sign gets no separator after it: "-123456" becomes "-123,456". Inserting at i
  // shifts only what has been passed already, so the indexes still to visit stay right.
  for (std::size_t i = p; i > 0 && body[i - 1] >= '0' && body[i - 1] <= '9'; --i) {
    if (digits > 0 && digits % 3 == 0) body.insert(i, 1, thousand);
    ++digits;
  }
  // The outer spaces go back as they were, so only the separators differ from the typed text.
  result = text.substr(0, first) + body + exponent + text.substr(last + 1);
  return true;
}

// Gives text for a variant without letting a conversion error out: null, empty and unconvertible
// values all give an empty string. Other kinds of exception still pass through.
AnsiString TextEditPlainText(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value)) return {};
  try {
    if (TextEditVarIsDate(value)) return DateTimeToStr(VarToDateTime(value));
    return VarToStr(value);
  } catch (const EVariantError&) {
    return {};
  }
}

Boolean TextEditShowsStringAsIs(TcxCustomTextEditProperties* properties, const Variant& value) {
  // Compares the exact class and not the ancestry, so properties of a descendant class answer
  // false even for a string.
  return VarIsStr(value) && properties->ClassType() == TcxTextEditProperties::StaticClass();
}

void EnsureTextEditUnitStarted() {
  // A static local is built on the first call and not again, so the messages are registered once
  // however often this is called.
  static TTextEditUnitStart start;
  orv::StartExtEditConstsUnit();
}

}  // namespace orv::cxtextedit_internal

UINT GetRedrawMisspellingsMessage() {
  EnsureTextEditUnitStarted();
  return gRedrawMisspellingsMessage;
}

UINT GetSpellCheckerAutoCorrectMessage() {
  EnsureTextEditUnitStarted();
  return gSpellCheckerAutoCorrectMessage;
}

ORV_PUBLISH(TcxTextEdit) {
  using T = TcxTextEdit;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", &T::GetProperties);
  p.Property("Text", &T::GetTextProperty, &T::SetTextProperty);
}

// ==== The text editor: life cycle =============================================================

void TcxCustomTextEdit::Initialize() {
  // Makes the message ids ready before the base class sets the editor up.
  EnsureTextEditUnitStarted();
  inherited::Initialize();
  // BeepOnEnter starts True with the object and keeps what a caller set before this first use.
  FIncrementalSearchShown = false;
  // An editor may have no inner edit, so its setup is conditional here, as it is in the other
  // methods.
  if (IcxInnerTextEdit* inner = GetInnerTextEdit()) {
    inner->GetControl()->SetColor(clWindow);
    inner->SetOnSelChange(TNotifyEvent(this, &TcxCustomTextEdit::InnerEditChanged));
  }
  // A stand-alone editor starts at a default size in its present position. The qualified call goes
  // straight to the container's SetBounds, past any override. An in-place editor keeps the bounds
  // it has.
  if (!IsInplace()) {
    TcxContainer::SetBounds(GetLeft(), GetTop(), 121, 21);
  }
  // The properties are used as text properties only after their class is checked. Any other class
  // leaves lookupClass null, and the editor then runs without lookup data, which is why
  // FLookupData is tested before use elsewhere.
  TClass lookupClass = GetProperties()->InheritsFrom(TcxCustomTextEditProperties::StaticClass())
                           ? GetTextProperties()->GetLookupDataClass()
                           : nullptr;
  if (lookupClass) {
    // The class to create is chosen at run time by the properties, and the cast is unchecked:
    // GetLookupDataClass must name a descendant of TcxCustomTextEditLookupData. The editor owns
    // the object and frees it in its destructor.
    FLookupData = static_cast<TcxCustomTextEditLookupData*>(
        orv::ClassOf<TcxInterfacedPersistent>(lookupClass).Create(static_cast<TPersistent*>(this)));
    FLookupData->SetOnSelectItem(TNotifyEvent(this, &TcxCustomTextEdit::LookupDataSelectItem));
  }
  // The flag records that the editor is on the controller's list, so that BeforeDestruction takes
  // it off once and only if it was added.
  GetFormatController()->AddFormatListener(this);
  FFormatListening = true;
}

// Both parts are guarded by flags, so a second call neither reads the text again nor removes the
// listener twice.
void TcxCustomTextEdit::BeforeDestruction() {
  if (!FDestructionStarted) {
    // The text is read while the text messages still ask the inner edit; from here on they
    // answer with this copy.
    try {
      if (GetInnerEdit()) FTextAtDestruction = GetText();
    } catch (const Exception&) {
      // A failure to read the text must not stop the destruction; the text messages then answer
      // with an empty string.
      FTextAtDestruction.clear();
    }
    // Set after the copy is taken. From this point WM_GETTEXT and WM_GETTEXTLENGTH use
    // FTextAtDestruction and no longer reach for the inner edit.
    FDestructionStarted = true;
  }
  if (FFormatListening) {
    FFormatListening = false;
    // The controller may already be gone when the program shuts down, hence the test.
    if (TcxFormatController* controller = GetFormatController()) controller->RemoveFormatListener(this);
  }
  inherited::BeforeDestruction();
}

TcxCustomTextEdit::~TcxCustomTextEdit() { orv::Free(FLookupData); }

void TcxCustomTextEdit::Loaded() {
  inherited::Loaded();
  RefreshStateAtCursor(false);
}

TcxCustomEditPropertiesClass TcxCustomTextEdit::GetPropertiesClass() {
  return TcxCustomTextEditProperties::StaticClass();
}

TClass TcxCustomTextEdit::GetInnerEditClass() { return TcxCustomInnerTextEdit::StaticClass(); }

// The properties are told first, then the shown text is built again from the edit value, so that
// it follows the new format.
void TcxCustomTextEdit::FormatChanged() {
  GetProperties()->Changed();
  UpdateDisplayValue();
}

// ==== Text, display value and edit value ======================================================

void TcxCustomTextEdit::GetDisplayText(AnsiString& text) {
  // Cleared up front, so a missing inner edit gives an empty text and not what the caller passed
  // in.
  text.clear();
  if (IcxCustomInnerEdit* inner = GetInnerEdit()) {
    Variant v;
    inner->GetEditValue(v);
    text = VarIsNull(v) ? AnsiString() : VarToStr(v);
  }
}

// Writes straight to the inner edit and goes round the data binding, which lets
// RegroupThousandSeparators adjust the text without showing a new value.
void TcxCustomTextEdit::SetInnerDisplayValue(const Variant& value) {
  if (IcxCustomInnerEdit* inner = GetInnerEdit()) inner->SetEditValue(value);
}

// Shows a value and, when the program is the source, commits it at once. During a user's change
// only the text is replaced: the edit value stays as it was until validation takes the text.
void TcxCustomTextEdit::StoreDisplayValue(const Variant& value) {
  GetDataBinding()->ShowDisplayValue(value);
  if (!GetUserChangeInProgress()) {
    ResetIncrementalSearch();
    // Must follow the showing, because UpdateEditValue reads the text back from the inner edit.
    UpdateEditValue();
    // UpdateEditValue clears the flag before it raises its change events; clearing it again here
    // covers what happens during those events.
    SetModified(false);
  }
}

// The text is checked before DoEditing is asked, so a text that is refused does not put the editor
// into editing. What is stored is the value as it stands after the check.
Boolean TcxCustomTextEdit::TrySetDisplayText(const AnsiString& text) {
  Variant value(text);
  if (!TextProperties()->IsDisplayValueValid(value, IsFocusedForDisplay())) return false;
  if (GetUserChangeInProgress() && !DoEditing()) return false;
  StoreDisplayValue(value);
  return true;
}

// Rebuilds the shown text from the edit value, the reverse of UpdateEditValue. Writing to the
// inner edit sets off its change handling, so the modified flags are saved around it and showing a
// value does not count as an edit.
void TcxCustomTextEdit::UpdateDisplayValue() {
  TcxCustomTextEditProperties* properties = TextProperties();
  Variant display;
  Variant e;
  GetEditValue(e);
  const Boolean focused = IsFocusedForDisplay();
  if (properties->SupportsValidation()) {
    // With validation there are three outcomes: an accepted value is formatted, a refused value in
    // a focused editor gives the default display value, and a refused value without focus is shown
    // as plain text so that it can still be seen.
    if (properties->AcceptsEditValueFocused(e, focused) || Focused()) {
      if (properties->AcceptsEditValueFocused(e, focused))
        EditValueToDisplayValue(e, display, focused);
      else
        properties->GetDefaultDisplayValue(display);
    } else {
      display = Variant(TextEditPlainText(e));
    }
  } else {
    EditValueToDisplayValue(e, display, focused);
  }
  SaveModifiedFlags();
  // HandleInnerEditChange passes this flag on when it asks about thousand separators, so a text
  // the editor writes can be told from one the user types.
  FWritingDisplayValue = true;
  try {
    GetDataBinding()->ShowDisplayValue(display);
  } catch (...) {
    // The flag and the modified state are put back before the exception goes on; left set, later
    // typing would be taken for the editor's own writing.
    FWritingDisplayValue = false;
    RestoreModifiedFlags();
    throw;
  }
  FWritingDisplayValue = false;
  RestoreModifiedFlags();
  ResetIncrementalSearch();
  RefreshFocusDependentText();
}

// Turns the shown text into the edit value. The new value is stored before the flags and the
// events, so a change handler already reads the new one.
void TcxCustomTextEdit::UpdateEditValue() {
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  const Boolean comparable = properties->IsEditValueComparable();
  Variant old;
  // The old value is read only if the properties can compare values. Without a comparison this
  // method raises no change events.
  if (comparable) GetEditValue(old);
  AnsiString text;
  GetDisplayText(text);
  Variant value;
  DisplayValueToEditValue(Variant(text), value, IsFocusedForDisplay());
  StoreEditValueField(value);
  if (GetUserChangeInProgress())
    SetModifiedAfterEnter(true);
  else
    SetModified(false);
  // The types are compared as well as the values, so going from the string "5" to the number 5
  // counts as a change even if the two compare as equal.
  if (comparable && !(VarType(old) == VarType(value) && AreVariantsEqual(old, value))) {
    DoEditValueChanged();
    // Properties with separate change events do not get OnChange from here; for the others a
    // change of value also counts as a change of the text.
    if (!properties->HasSeparateChangeEvents()) DoChange();
  }
}

void TcxCustomTextEdit::ApplyValidatedDisplayValue(const Variant& value) {
  TcxCustomTextEditProperties* properties = TextProperties();
  // In style 0 the text need not be in the list. One that is missing is announced before the base
  // class applies the value, so a handler can add it first.
  if (properties->GetEditingStyle() == 0 && properties->UseLookupData() && FLookupData) {
    const AnsiString text = TextEditPlainText(value);
    if (!FLookupData->ContainsText(text)) DoNewLookupDisplayText(text);
  }
  inherited::ApplyValidatedDisplayValue(value);
}

void TcxCustomTextEdit::HandleInnerEditChange(TObject* sender) {
  // Holds the change events back until the text has been redrawn and regrouped, so that handlers
  // see its final form when Unlock lets them go.
  orv::TEditChangeEventsLock changeLock(this);
  inherited::HandleInnerEditChange(sender);
  // When the editor draws the text itself, a change in the inner edit has to be carried into the
  // view info to become visible.
  if (!GetTextViewInfo()->InnerEditShowsText) RefreshFocusDependentText();
  if (Focused() && TextProperties()->IsEditValueNumeric() &&
      TextProperties()->NeedRemoveThousandSeparators(FWritingDisplayValue))
    RegroupThousandSeparators();
  changeLock.Unlock();
}

// Regroups the digits while the caret keeps its place among the characters that are not
// separators. In "1,23456" with the caret at 4, three such characters stand before it; in the new
// "123,456" the caret lands after three, at 3.
void TcxCustomTextEdit::RegroupThousandSeparators() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner) return;
  const AnsiString text = GetText();
  AnsiString newText;
  // Writing the new text may raise another inner change and lead back here; that pass finds the
  // text already grouped and stops.
  if (!RegroupedThousands(text, newText) || newText == text) return;
  const char thousand = FormatSettings.ThousandSeparator;
  const Integer caret = inner->GetSelStart();
  Integer kept = 0;
  for (Integer i = 0; i < caret && i < Integer(text.size()); ++i)
    if (text[std::size_t(i)] != thousand) ++kept;
  SetInnerDisplayValue(Variant(newText));
  Integer pos = 0;
  for (Integer seen = 0; pos < Integer(newText.size()) && seen < kept; ++pos)
    if (newText[std::size_t(pos)] != thousand) ++seen;
  // Set after the text, since replacing the text does not keep the caret. Any selection is
  // dropped.
  inner->SetSelStart(pos);
  inner->SetSelLength(0);
}

void TcxCustomTextEdit::DoEditValueChanged() {
  inherited::DoEditValueChanged();
  // The spell checker hears of the change after the base class has dealt with it.
  InnerEditTextChanged();
}

Boolean TcxCustomTextEdit::IsValidChar(char c) {
  // The cast to Byte matters for characters from 128 up: a signed char would be negative and turn
  // into a huge index.
  return inherited::IsValidChar(c) || TextProperties()->GetExtraValidChars().test(Byte(c));
}

Boolean TcxCustomTextEdit::IsValueChangingChar(char c) {
  // 8 is Backspace, 22 is Ctrl+V and 24 is Ctrl+X; the other control characters leave the text
  // alone. The Byte cast keeps letters from 128 up on the printing side.
  return c == 8 || c == 22 || c == 24 || Byte(c) >= 32;
}

// True for styles 0 and 1 at run time. In the other styles, and in the form designer, the editor
// draws the text and the inner edit stays hidden.
Boolean TcxCustomTextEdit::InnerEditDisplaysText() {
  return TextProperties()->GetEditingStyle() <= 1 && !IsInnerEditPending() &&
         !GetComponentState().Contains(csDesigning);
}

void TcxCustomTextEdit::CalculateChildClipRect(const TRect& containerRect, TControl* child,
                                               TcxContainerInnerControlClipState& clipState) {
  if (InnerEditDisplaysText()) {
    inherited::CalculateChildClipRect(containerRect, child, clipState);
    return;
  }
  // An empty visible rectangle clips the whole inner edit away, so it does not cover the text the
  // editor draws.
  clipState.IsWhollyVisible = false;
  clipState.VisibleRect = TRect{};
}

void TcxCustomTextEdit::GetAutoSizeLimits(TcxEditSizeProperties& limits) {
  inherited::GetAutoSizeLimits(limits);
  limits.MaxLineCount = 1;
}

// Measures on the editor's canvas with the inner edit's font. "W" and "g" give a full ascent and
// descent. The canvas also serves the painting, so its font is copied first and put back
// afterwards.
Integer TcxCustomTextEdit::GetInnerEditTextHeight() {
  IcxCustomInnerEdit* inner = GetInnerEdit();
  if (!inner) return 0;
  TCanvas* canvas = GetCanvas()->GetCanvas();
  TFont* saved = new TFont;
  saved->Assign(canvas->GetFont());
  canvas->GetFont()->Assign(inner->GetControl()->GetFont());
  const Integer h = canvas->TextHeight("Wg");
  canvas->GetFont()->Assign(saved);
  saved->Free();
  return h;
}

void TcxCustomTextEdit::AdjustInnerEditPosition() {
  IcxCustomInnerEdit* inner = GetInnerEdit();
  if (!inner || FPlacingInnerEdit) return;
  // Moving or aligning the inner edit can lead back into this method; the flag makes such a nested
  // call return at once.
  TTextEditFlagSave placing(FPlacingInnerEdit, true);
  const Integer h = GetInnerEditTextHeight();
  const TRect c = GetViewInfo()->ClientRect;
  const TRect offsets = GetEditMetricsRecord().TextOffsets;
  Integer top = c.Top + offsets.Top;
  switch (GetEffectiveProperties()->GetAlignment()->GetVert()) {
    case taBottomJustify: top = c.Bottom - h - offsets.Bottom; break;
    // Centres the text between the offsets. With a client area from 2 to 21, a text height of 13
    // and offsets of 1, the top is 2 + 1 + (19 - 13 - 2) / 2 = 5.
    case taVCenter: top = c.Top + offsets.Top + (c.Bottom - c.Top - h - offsets.Top - offsets.Bottom) / 2; break;
    default: break;
  }
  // A text taller than the area would start above it when centred or set to the bottom; it is held
  // at the top offset, so the overflow is at the bottom.
  if (top < c.Top + offsets.Top) top = c.Top + offsets.Top;
  const Integer left = c.Left + offsets.Left;
  const Integer width = c.Right - c.Left + 1 - offsets.Left - offsets.Right;
  TWinControl* control = inner->GetControl();
  const TRect wanted{left, top, left + width, top + h};
  // Bounds that are already right are not set again, which spares the window a needless move and
  // repaint.
  if (control->GetBoundsRect() != wanted) control->SetBounds(left, top, width, h);
  // The inner edit's window region follows from the position and from whether it shows the text
  // (an editor drawing its value itself hides it): a window made after it was placed, or a change
  // of style that kept its place, gets its region here.
  if (control->HandleAllocated()) AlignControl(control);
}

// The client area, less a pixel at the top and bottom in place, and less one at the right and
// bottom of a stand-alone themed editor whose text can be typed.
TRect TcxCustomTextEdit::InnerEditAlignRect() {
  TRect r = GetViewInfo()->ClientRect;
  if (IsInplace()) {
    ++r.Top;
    --r.Bottom;
  } else if (GetViewInfo()->NativeStyle && GetViewInfo()->NativeState != 0 &&
             TextProperties()->GetEditingStyle() < 2) {
    --r.Right;
    --r.Bottom;
  }
  return r;
}

void TcxCustomTextEdit::AlignControls(TControl* control, TRect& rect) {
  // A multi-line inner edit (the memo's) fills the text area and keeps the whole window.
  IcxCustomInnerEdit* inner = GetInnerEdit();
  if (control && inner && control == inner->GetControl() && !TextProperties()->IsMultiLine() &&
      !IsContainerDestroying()) {
    // A local rectangle goes to the base class, so the caller's rect stays as it was for the
    // controls still to be aligned.
    TRect r = InnerEditAlignRect();
    inherited::AlignControls(control, r);
    return;
  }
  inherited::AlignControls(control, rect);
}

void TcxCustomTextEdit::UpdateInnerEditStyle() {
  IcxCustomInnerEdit* inner = GetInnerEdit();
  if (!inner || IsInnerEditPending()) return;
  // Bounds stay locked while the colour and the font change, since a font change may make a
  // control resize itself. Both ways out release the lock.
  inner->LockBounds(true);
  try {
    TWinControl* control = inner->GetControl();
    control->SetColor(GetViewInfo()->BackgroundColor);
    // The colour is changed on a temporary copy, so the active font itself keeps its own colour.
    TFont* font = new TFont;
    font->Assign(GetActiveFont());
    font->SetColor(GetEditViewInfo()->DefaultTextColor);
    control->SetFont(font);
    font->Free();
  } catch (...) {
    inner->LockBounds(false);
    throw;
  }
  inner->LockBounds(false);
}

Boolean TcxCustomTextEdit::RefreshViewState(const TPoint& point, Integer button, Boolean isMouseEvent,
                                            TShiftState shift) {
  const Boolean result = inherited::RefreshViewState(point, button, isMouseEvent, shift);
  // Comes after the base class, because the background and text colours are read from the view
  // info it has just refreshed.
  UpdateInnerEditStyle();
  return result;
}

// Carries changed properties over to the inner edit, the lookup data and the display. The lookup
// data is updated first, because checking and showing the value may depend on the list.
void TcxCustomTextEdit::HandlePropertiesChange(TObject* sender) {
  TcxCustomTextEditProperties* properties = TextProperties();
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (inner) inner->SetAlignment(properties->GetAlignment()->GetHorz());
  if (properties->UseLookupData() && FLookupData) {
    FLookupData->ItemsChanged();
    // Skipped while a picked item or a typed search is being applied: matching the item to the
    // edit text then could undo the choice just made.
    if (!FLookupSyncSuppressed) FLookupData->SyncWithEditText();
  }
  if (!IsInnerEditPending() && !InnerEditDisplaysText()) RefreshFocusDependentText();
  if (inner) {
    SetImeMode(properties->GetImeMode());
    SetImeName(properties->GetImeName());
    inner->SetAlignment(properties->GetAlignment()->GetHorz());
    // An in-place editor's inner edit keeps its own auto-select setting.
    if (!IsInplace()) inner->SetAutoSelect(properties->GetAutoSelect());
    inner->SetCharCase(properties->GetCharCase());
    inner->SetEchoMode(properties->GetEchoMode());
    inner->SetHideSelection(properties->GetHideSelection());
    inner->SetImeMode(properties->GetImeMode());
    inner->SetImeName(properties->GetImeName());
    inner->SetMaxLength(properties->GetMaxLength());
    inner->SetOEMConvert(properties->GetOEMConvert());
    inner->SetPasswordChar(properties->GetPasswordChar());
  }
  CheckValueBounds();
  if (!GetComponentState().Contains(csDestroying)) RefreshDisplayValue();
  RefreshFocusDependentText();
  inherited::HandlePropertiesChange(sender);
  // Placed last, when the settings that affect the position have been applied, and only if there
  // is a window to place it in.
  if (inner && HandleAllocated()) AdjustInnerEditPosition();
}

// Styles 0 and 3 rebuild the text from the edit value. The other styles either check the shown
// text against the properties or, when bound to data or in place, rebuild it as well.
void TcxCustomTextEdit::RefreshDisplayValue() {
  if (IsInnerEditPending()) return;
  TcxCustomTextEditProperties* properties = TextProperties();
  const Integer style = properties->GetEditingStyle();
  const Boolean loading = GetComponentState().Contains(csLoading);
  if (style == 0 || style == 3) {
    // Text the user has typed and not yet validated stays: the edit value under it is older, and
    // showing that would lose the typing (validation takes the text when the editor is left, or
    // when it turns read-only).
    const Boolean typing = Focused() && GetModifiedAfterEnter();
    if (!loading && !typing) UpdateDisplayValue();
    return;
  }
  // While loading, and in a stand-alone unbound editor, the shown text is the one to trust: it
  // stays if it is valid and gives way to the default display value if not.
  if (loading || NeedValidateListText()) {
    Variant value(GetText());
    if (!properties->IsDisplayValueValid(value, true)) {
      SaveModifiedFlags();
      Variant display;
      properties->GetDefaultDisplayValue(display);
      GetDataBinding()->ShowDisplayValue(display);
      RestoreModifiedFlags();
      // The edit value follows the replaced text, except while loading, when stored properties may
      // still be on their way.
      if (!loading) UpdateEditValue();
    }
    return;
  }
  UpdateDisplayValue();
}

// Recomputes what the view info draws from the current text, then marks the search match. It runs
// wherever the text, the focus or the search state changes.
void TcxCustomTextEdit::RefreshFocusDependentText() {
  if (IsInnerEditPending()) return;
  TextEditOwned<TcxCustomEditViewData> viewData(CreateViewData());
  auto* textViewData = dynamic_cast<TcxCustomTextEditViewData*>(viewData.get());
  TcxCustomTextEditViewInfo* info = GetTextViewInfo();
  AnsiString text;
  GetDisplayText(text);
  if (textViewData) textViewData->DisplayValueToDrawValue(Variant(text), info);
  viewData.reset();
  // Without a window the draw value is kept up to date, but there is nothing to mark or repaint.
  if (!HandleAllocated()) return;
  RefreshStateAtCursor(false);
  const Integer style = TextProperties()->GetEditingStyle();
  if (style == 2 || style == 3) {
    IcxInnerTextEdit* inner = GetInnerTextEdit();
    if (style == 3 || !FIncrementalSearchShown || !TextProperties()->GetKeepFixedListPrefix() || !inner) {
      info->MarkLength = 0;
    } else if (info->SelectionBarShown) {
      // For "Ap" completed to "Apple" the inner selection is "ple". With the selection bar shown,
      // the mark covers the typed part, start 0 and length 5 - 3 = 2, in the highlight colours
      // swapped, so that it stands out from the bar.
      info->MarkStart = 0;
      info->MarkLength = Integer(text.size()) - inner->GetSelLength();
      info->MarkTextColor = clHighlight;
      info->MarkBackColor = clHighlightText;
    } else {
      // Without the bar the mark covers the completion itself, "ple" at start 2 and length 3, like
      // an ordinary selection.
      info->MarkStart = inner->GetSelStart();
      info->MarkLength = inner->GetSelLength();
      info->MarkTextColor = clHighlightText;
      info->MarkBackColor = clHighlight;
    }
    info->InvalidateTextLayout();
  }
  Invalidate();
}

// The value is clamped only when the binding allows the check, the value is numeric, the inner
// edit is ready and bounds are defined.
void TcxCustomTextEdit::CheckValueBounds() {
  TcxCustomTextEditProperties* properties = TextProperties();
  if (GetDataBinding()->CanCheckEditorValue() && properties->IsEditValueNumeric() && !IsInnerEditPending() &&
      properties->IsValueBoundsDefined())
    ClampValueToBounds();
}

void TcxCustomTextEdit::DoNewLookupDisplayText(const AnsiString& text) {
  // The new text is reported to the editor's own properties and then to those of its repository
  // item, if it has one, so handlers on either can react.
  GetTextProperties()->DoNewLookupDisplayText(this, text);
  if (TcxEditRepositoryItem* item = GetRepositoryItem())
    if (auto* p = dynamic_cast<TcxCustomTextEditProperties*>(item->GetProperties()))
      p->DoNewLookupDisplayText(this, text);
}

// Any echo mode other than the normal one refuses, since its text is not shown plainly.
Boolean TcxCustomTextEdit::CanEditPlainText() {
  return TextProperties()->GetEchoMode() == eemNormal && GetEffectiveProperties()->CanModifyValue();
}

void TcxCustomTextEdit::SetTextIfEditable(const AnsiString& text) {
  if (!DoEditing()) return;
  {
    // The text is the user's change: Escape still returns to the value before it.
    TcxValueAtEnterKeeper keeper(this);
    SetText(text);
  }
  // Set after the text is stored, because storing a text the program gives can clear the modified
  // state.
  SetModifiedAfterEnter(true);
}

void TcxCustomTextEdit::RequestRevertValue() { GetDataBinding()->Reset(); }

// ==== Spell-checker notices ===================================================================

void TcxCustomTextEdit::RedrawMisspellings() {
  // Like the three notices below, this needs both an installed spell checker and an inner edit;
  // without either it does nothing.
  if (SpellCheckerHook && GetInnerEdit()) SpellCheckerHook->RedrawMisspellings(GetInnerEdit()->GetControl());
}

void TcxCustomTextEdit::InnerEditScrolled() {
  // Recorded even without a spell checker, because CheckSelectionChange compares against it.
  if (IcxInnerTextEdit* inner = GetInnerTextEdit()) FKnownFirstVisibleChar = inner->GetFirstVisibleCharIndex();
  if (SpellCheckerHook && GetInnerEdit()) SpellCheckerHook->Scrolled(GetInnerEdit()->GetControl());
}

void TcxCustomTextEdit::InnerEditSelectionChanged() {
  if (SpellCheckerHook && GetInnerEdit()) SpellCheckerHook->SelectionChanged(GetInnerEdit()->GetControl());
}

void TcxCustomTextEdit::InnerEditTextChanged() {
  if (SpellCheckerHook && GetInnerEdit()) SpellCheckerHook->TextChanged(GetInnerEdit()->GetControl());
}

// Finds scrolling and selection changes by comparing with the last known state, as the edit
// control reports neither reliably. Without a window there is nothing to ask.
void TcxCustomTextEdit::CheckSelectionChange() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  if (inner->GetFirstVisibleCharIndex() != FKnownFirstVisibleChar) {
    // Scrolling is reported first and alone. The known selection is not updated on this path, so a
    // selection that changed too is found by the next call.
    InnerEditScrolled();
    return;
  }
  const Integer start = inner->GetSelStart();
  const Integer length = inner->GetSelLength();
  if (start != FKnownSelStart || length != FKnownSelLength) {
    FKnownSelStart = start;
    FKnownSelLength = length;
    InnerEditSelectionChanged();
  }
}

void TcxCustomTextEdit::UpdateInnerScrollBars(Boolean skipPlacing) {
  inherited::UpdateInnerScrollBars(skipPlacing);
  CheckSelectionChange();
}

// Watches the inner edit's messages on behalf of the spell checker; it consumes none of them.
void TcxCustomTextEdit::ProcessInnerEditMessage(TMessage& message) {
  if (!SpellCheckerHook) return;
  TWinControl* control = GetInnerEdit() ? GetInnerEdit()->GetControl() : nullptr;
  if (!control) return;
  // Posted and not sent, so the marks are drawn after the current painting has finished. The
  // message comes back through the default branch below.
  auto postRedraw = [&] {
    if (control->HandleAllocated()) PostMessage(control->GetHandle(), GetRedrawMisspellingsMessage(), 0, 0);
  };
  switch (message.Msg) {
    // A new size or font changes which characters are visible, so it is treated as scrolling.
    case WM_SIZE:
    case WM_SETFONT: InnerEditScrolled(); break;
    case WM_SETFOCUS: SpellCheckerHook->FocusEnter(control); break;
    case WM_KILLFOCUS: SpellCheckerHook->FocusExit(); break;
    case WM_PAINT: postRedraw(); break;
    case EM_UNDO:
    case WM_UNDO: SpellCheckerHook->Undo(); break;
    // The selection can have moved by the time a key or a mouse button is released, so these are
    // the moments to compare.
    case WM_KEYUP:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: CheckSelectionChange(); break;
    case CN_CTLCOLOREDIT: postRedraw(); break;
    default:
      // A registered id is known only at run time and cannot be a case label.
      if (message.Msg == GetRedrawMisspellingsMessage()) RedrawMisspellings();
      break;
  }
}

Boolean TcxCustomTextEdit::HandleInnerControlMessage(TMessage& message) {
  // The spell checker looks first, because the base class may consume the message.
  ProcessInnerEditMessage(message);
  return inherited::HandleInnerControlMessage(message);
}

Boolean TcxCustomTextEdit::IsOwnWindow(HWND window) {
  // The spell checker's windows count as the editor's own, so moving to one is not taken as
  // leaving the editor.
  return inherited::IsOwnWindow(window) || (SpellCheckerHook && SpellCheckerHook->IsOwnWindow(window));
}

// ==== Selection and clipboard =================================================================

Integer TcxCustomTextEdit::GetSelectionStart() {
  const Integer style = TextProperties()->GetEditingStyle();
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  // In style 3, and in style 2 outside a search, the editor draws its text itself, so the hidden
  // inner edit's selection means nothing to a caller and 0 is returned.
  if (!inner || style == 3 || (style == 2 && !FIncrementalSearchShown)) return 0;
  return inner->GetSelStart();
}

Integer TcxCustomTextEdit::GetSelectionLength() {
  const Integer style = TextProperties()->GetEditingStyle();
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner || style == 3 || (style == 2 && !FIncrementalSearchShown)) return 0;
  return inner->GetSelLength();
}

void TcxCustomTextEdit::SetSelectionStart(Integer value) {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  // Unlike the getter, this also works in style 2 while no search is shown.
  if (inner && TextProperties()->GetEditingStyle() != 3) inner->SetSelStart(value);
}

void TcxCustomTextEdit::SetSelectionLength(Integer value) {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (inner && TextProperties()->GetEditingStyle() != 3) inner->SetSelLength(value);
}

// The start goes first, because the length is counted from it.
void TcxCustomTextEdit::SetSelection(Integer start, Integer length) {
  SetSelectionStart(start);
  SetSelectionLength(length);
}

AnsiString TcxCustomTextEdit::GetSelectedText() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  return inner ? inner->GetSelText() : AnsiString();
}

void TcxCustomTextEdit::SelectAll() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  // Does nothing until the inner edit has a window; it does not force one to be made.
  if (inner && inner->GetControl()->HandleAllocated()) inner->SelectAll();
}

// Works out the text and the caret that would follow from replacing the selection, and whether
// that is allowed. It stores nothing, but it can select all the text and, for a user's change,
// start editing.
Boolean TcxCustomTextEdit::CanReplaceSelection(const AnsiString& text, AnsiString& newText, Integer& newCaret) {
  const Integer style = TextProperties()->GetEditingStyle();
  const Boolean user = GetUserChangeInProgress();
  if (style == 3 && user) return false;
  // These styles hold one whole value, so a replacement covers all of it.
  if (style == 2 || style == 3) SelectAll();
  AnsiString current;
  GetDisplayText(current);
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  const Integer length = Integer(current.size());
  // The selection is clamped to the text, so that the substr calls stay in range even if the two
  // are out of step.
  const Integer start = std::clamp(inner ? inner->GetSelStart() : 0, 0, length);
  const Integer selLength = std::clamp(inner ? inner->GetSelLength() : 0, 0, length - start);
  const AnsiString before = current.substr(0, std::size_t(start));
  const AnsiString after = current.substr(std::size_t(start + selLength));
  const Integer maxLength = TextProperties()->GetMaxLength();
  // The length limit binds the user, not the program. With "abcdef", "cd" selected, "XYZ" inserted
  // and a limit of 6: "abXYZ" puts the caret at 5, then "ef" is added and the whole is cut to
  // "abXYZe".
  if (user && (style == 0 || style == 3) && maxLength > 0) {
    // Windows-1251 has one byte per character.
    newText = (before + text).substr(0, std::size_t(maxLength));
    newCaret = Integer(newText.size());
    // Happens when the text before the selection already exceeds the limit: cutting it would
    // remove text the user did not select, so the change is refused.
    if (newCaret < start) return false;
    newText = (newText + after).substr(0, std::size_t(maxLength));
  } else {
    newText = style == 2 ? text : before + text + after;
    newCaret = start + Integer(text.size());
  }
  Variant value(newText);
  if (!TextProperties()->IsDisplayValueValid(value, IsFocusedForDisplay())) return false;
  if (user && !DoEditing()) return false;
  // Taken from the value after the check, so that any adjustment made by the check reaches the
  // caller.
  newText = TextEditPlainText(value);
  return true;
}

void TcxCustomTextEdit::SetSelectedText(const AnsiString& text) {
  // The change counts as the user's if the editor has focus or ApplyExternalText is running. Then
  // StoreDisplayValue leaves the edit value alone; otherwise it commits at once.
  TTextEditUserChange user(this, Focused() || FInExternalText);
  AnsiString newText;
  Integer newCaret = 0;
  if (!CanReplaceSelection(text, newText, newCaret)) return;
  StoreDisplayValue(Variant(newText));
  if (IcxInnerTextEdit* inner = GetInnerTextEdit()) {
    // The caret is set after the text, because storing the text moves it.
    inner->SetSelStart(newCaret);
    inner->SetSelLength(0);
  }
}

void TcxCustomTextEdit::ClearSelection() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner || inner->GetSelLength() == 0) return;
  TTextEditUserChange user(this, Focused() || FInExternalText);
  AnsiString text;
  GetDisplayText(text);
  const Integer start = std::clamp(inner->GetSelStart(), 0, Integer(text.size()));
  const Integer length = std::clamp(inner->GetSelLength(), 0, Integer(text.size()) - start);
  text.erase(std::size_t(start), std::size_t(length));
  // A refused text leaves both the text and the selection as they were.
  if (TrySetDisplayText(text)) {
    inner->SetSelStart(start);
    inner->SetSelLength(0);
  }
}

void TcxCustomTextEdit::CopyToClipboard() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner) return;
  const Integer style = TextProperties()->GetEditingStyle();
  // The whole value is copied in these styles, whatever the inner edit has selected.
  if (style == 2 || style == 3) SelectAll();
  // With nothing selected the clipboard keeps what it holds.
  if (inner->GetSelLength() > 0) inner->CopyToClipboard();
}

void TcxCustomTextEdit::CutToClipboard() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner || inner->GetSelLength() == 0) return;
  if (Focused()) {
    TTextEditUserChange user(this, true);
    // With focus, CanReplaceSelection only answers whether the cut is allowed. Its text and caret
    // are not used, because the edit window makes the change itself.
    AnsiString newText;
    Integer newCaret = 0;
    // An edit window showing a password character cuts nothing, as it copies nothing.
    if (CanReplaceSelection(AnsiString(), newText, newCaret) && inner->CallDefWndProc(EM_GETPASSWORDCHAR, 0, 0) == 0) {
      // Copy and an undoable removal straight in the edit window, whose own cut would come back
      // here as a clear.
      inner->CallDefWndProc(WM_COPY, 0, 0);
      // The 1 makes the removal undoable in the edit window.
      inner->CallDefWndProc(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(""));
    }
    return;
  }
  // Without focus the change goes through SetSelectedText, which stores the new text itself.
  inner->CopyToClipboard();
  SetSelectedText(AnsiString());
}

void TcxCustomTextEdit::PasteFromClipboard() {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner || !Clipboard()->HasFormat(CF_TEXT)) return;
  const AnsiString text = Clipboard()->GetAsText();
  if (Focused()) {
    TTextEditUserChange user(this, true);
    AnsiString newText;
    Integer newCaret = 0;
    // The computed text serves only as a test. The edit window does the pasting, so its own undo
    // covers it.
    if (CanReplaceSelection(text, newText, newCaret)) inner->CallDefWndProc(WM_PASTE, 0, 0);
    return;
  }
  SetSelectedText(text);
}

void TcxCustomTextEdit::ApplyExternalText(const AnsiString& text, Boolean post) {
  // An outside caller's text counts as a user edit even while the editor is not focused.
  TextEditLinkGuard guard(this);
  TTextEditLiveFlagSave external(guard, FInExternalText, true);
  // Change handlers may free the editor during this call, so the guard is asked before any member
  // is used again, and likewise after each later step that can run handlers.
  SetSelectedText(text);
  if (!guard.Alive()) return;
  // Posting happens here only for a stand-alone editor without focus.
  if (post && !IsInplace() && CanPostEditValue() && !Focused()) {
    orv::TEditChangeEventsLock changeLock(this);
    AnsiString shown;
    GetDisplayText(shown);
    // The text was stored as a user's change, which left the edit value behind; it must catch up
    // before it is posted. The change events wait until the posting is done.
    SetEditValueExternally(Variant(shown));
    PostEditValue(false);
    if (!guard.Alive()) return;
    changeLock.Unlock();
    if (!guard.Alive()) return;
  }
  SetModifiedAfterEnter(true);
}

void TcxCustomTextEdit::Activate(TcxCustomEditData*& editData) {
  inherited::Activate(editData);
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (inner && HandleAllocated()) {
    // The caret goes to the start first, which holds if auto-select is off.
    inner->SetSelStart(0);
    if (GetEffectiveProperties()->GetAutoSelect()) SelectAll();
  }
}

// ==== Window messages =========================================================================

void TcxCustomTextEdit::WndProc(TMessage& message) {
  // The id is 0 if registration failed, and 0 is also WM_NULL; the second test keeps such messages
  // from being read as corrections.
  if (message.Msg == GetSpellCheckerAutoCorrectMessage() && message.Msg != 0) {
    // The record a spell checker hands over: a replacement, the range it replaces and the caret.
    struct TAutoCorrect {
      // The order and types of these fields are a contract with the sender, since the record
      // arrives as a bare pointer in LParam.
      const char16_t* Text;
      Integer SelStart;
      Integer SelLength;
      Integer NewCaret;
    };
    IcxInnerTextEdit* inner = GetInnerTextEdit();
    if (inner && inner->GetControl()->HandleAllocated() && message.LParam) {
      const auto* record = reinterpret_cast<const TAutoCorrect*>(message.LParam);
      const Boolean hide = inner->GetHideSelection();
      // The range is selected only to be replaced, so the selection is hidden to avoid a flash.
      // The earlier setting comes back on an exception too.
      inner->SetHideSelection(true);
      try {
        inner->SetSelStart(record->SelStart);
        inner->SetSelLength(record->SelLength);
        // A missing text counts as empty, so the range is simply deleted.
        const AnsiString text = orv::WideToAnsi(record->Text ? record->Text : u"");
        SendMessage(inner->GetControl()->GetHandle(), EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(text.c_str()));
        inner->SetSelStart(record->NewCaret);
        inner->SetSelLength(0);
      } catch (...) {
        inner->SetHideSelection(hide);
        throw;
      }
      inner->SetHideSelection(hide);
    }
  }
  // Reached after a correction as well, so the base class sees all messages.
  inherited::WndProc(message);
}

void TcxCustomTextEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_GETTEXT: {
      const Integer size = Integer(message.WParam);
      // WParam counts the closing zero, so a buffer below 1 cannot hold even an empty text.
      if (size < 1 || !message.LParam) {
        message.Result = 0;
        return;
      }
      AnsiString text;
      if (FDestructionStarted || !GetInnerEdit())
        text = FTextAtDestruction;
      else
        DoGetText(text);
      // One character is kept for the closing zero: a size of 5 and "abcdef" give "abcd", and the
      // result is 4.
      if (Integer(text.size()) > size - 1) text.resize(std::size_t(size - 1));
      char* buffer = reinterpret_cast<char*>(message.LParam);
      std::copy(text.begin(), text.end(), buffer);
      buffer[text.size()] = 0;
      message.Result = LRESULT(text.size());
      return;
    }
    case WM_GETTEXTLENGTH: {
      AnsiString text;
      // Uses the same source as WM_GETTEXT, so the length a caller asks for matches the text it
      // then reads.
      if (FDestructionStarted || !GetInnerEdit())
        text = FTextAtDestruction;
      else
        DoGetText(text);
      message.Result = LRESULT(text.size());
      return;
    }
    case WM_SETTEXT: {
      // Setting the text can send WM_SETTEXT to the same window again. The flag passes the inner
      // message on to the base class and so ends the recursion.
      if (FInSetTextMessage || !GetInnerEdit()) {
        inherited::Dispatch(message);
        return;
      }
      message.Result = 0;
      TTextEditFlagSave inSetText(FInSetTextMessage, true);
      const char* text = reinterpret_cast<const char*>(message.LParam);
      // A refused text leaves the result at 0, which tells the sender that nothing was set.
      if (!DoSetText(text ? AnsiString(text) : AnsiString())) return;
      message.Result = 1;
      // A text the program gives the focused editor before the user changed anything is the one
      // Escape returns to, as a value it sets is.
      if (!GetUserChangeInProgress() && !GetModifiedAfterEnter() && Focused() &&
          GetEffectiveProperties()->IsValueRevertible()) {
        Variant value;
        GetEditValue(value);
        SetValueAtEnter(value);
      }
      return;
    }
    case WM_SETFOCUS:
      if (IcxCustomInnerEdit* inner = GetInnerEdit())
        if (!IsInplace() && !GetComponentState().Contains(csDestroying)) inner->GetControl()->HandleNeeded();
      break;
    case WM_COMMAND: {
      // Read before the base class handles the message, which may alter it. The spell checker is
      // told afterwards, when the editor has taken in the change.
      const WORD code = HIWORD(message.WParam);
      inherited::Dispatch(message);
      if (code == EN_CHANGE) InnerEditTextChanged();
      if (code == EN_HSCROLL || code == EN_VSCROLL) InnerEditScrolled();
      return;
    }
    case WM_CLEAR:
      // A read-only editor, or one without active data, swallows the message and keeps its text.
      if (!TextProperties()->GetReadOnly() && GetDataBinding()->HasActiveData()) {
        TTextEditUserChange user(this, true);
        ClearSelection();
      }
      return;
    default: break;
  }
  inherited::Dispatch(message);
}

void TcxCustomTextEdit::InnerEditWndProc(TMessage& message) {
  if (message.Msg == WM_SETFOCUS) {
    IcxInnerTextEdit* inner = GetInnerTextEdit();
    // Selects on entry according to the inner edit's own setting, then ends here without the base
    // class.
    if (inner && inner->GetAutoSelect()) SelectAll();
    return;
  }
  inherited::InnerEditWndProc(message);
}

void TcxCustomTextEdit::UnhookInnerEdit() {
  inherited::UnhookInnerEdit();
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (!inner || !inner->GetControl()->HandleAllocated()) return;
  const Boolean autoSelect = inner->GetAutoSelect();
  // Auto-select is off while the focus message is sent, so that the current selection survives,
  // and is put back afterwards.
  inner->SetAutoSelect(false);
  SendMessage(inner->GetControl()->GetHandle(), WM_SETFOCUS, 0, 0);
  inner->SetAutoSelect(autoSelect);
}

void TcxCustomTextEdit::DoExit() {
  inherited::DoExit();
  // A search does not outlast the focus.
  SetIncrementalSearchShown(false);
}

// ==== Incremental search and lookup navigation ================================================

void TcxCustomTextEdit::SetIncrementalSearchShown(Boolean value) {
  // Without a window, or without a change, nothing needs redrawing; the flag also keeps its value
  // when there is no window.
  if (!HandleAllocated() || FIncrementalSearchShown == value) return;
  FIncrementalSearchShown = value;
  RefreshStateAtCursor(false);
  RefreshFocusDependentText();
}

void TcxCustomTextEdit::ResetIncrementalSearch() {
  if (TextProperties()->UseLookupData()) SetIncrementalSearchShown(false);
}

Integer TcxCustomTextEdit::GetItemIndex() {
  // Returns -1 when there is no lookup data or no current item; GetItemObject relies on that
  // value.
  return FLookupData ? LookupKeyToItemIndex(FLookupData->GetKey()) : -1;
}

TObject* TcxCustomTextEdit::GetItemObject() {
  const Integer index = GetItemIndex();
  if (index == -1) return nullptr;
  return TextProperties()->GetLookupItems()->GetObject(index);
}

Integer TcxCustomTextEdit::LookupKeyToItemIndex(const Variant& key) {
  return VarIsNull(key) || VarIsEmpty(key) ? -1 : key.AsInteger();
}

// Goes from the key to the item's text and from there to the edit value, so the result is what
// typing that text would give.
Variant TcxCustomTextEdit::LookupKeyToEditValue(const Variant& key) {
  const AnsiString text = FLookupData ? FLookupData->GetKeyText(LookupKeyToItemIndex(key)) : AnsiString();
  Variant value;
  DisplayValueToEditValue(Variant(text), value, false);
  return value;
}

// True for a stand-alone unbound editor, where no data source supplies the value;
// RefreshDisplayValue then checks the shown text itself.
Boolean TcxCustomTextEdit::NeedValidateListText() {
  return !IsInplace() && !GetDataBinding()->GetDefaultValuesProviderIntf()->IsDataBound();
}

void TcxCustomTextEdit::LookupDataSelectItem(TObject* sender) {
  const Variant v = LookupKeyToEditValue(FLookupData->GetKey());
  Variant current;
  GetEditValue(current);
  const Boolean changed = !AreVariantsEqual(v, current);
  // Taking the item that is already current needs no permission to edit; the text is just selected
  // again.
  if (changed && !DoEditing()) return;
  SaveModifiedFlags();
  // Changing the value may come back through HandlePropertiesChange, which must not match the list
  // to the text while the item is being taken.
  FLookupSyncSuppressed = true;
  try {
    // The item taken is the user's change: Escape still returns to the value before it.
    TcxValueAtEnterKeeper keeper(this);
    ChangeEditValue(v);
  } catch (...) {
    FLookupSyncSuppressed = false;
    RestoreModifiedFlags();
    throw;
  }
  FLookupSyncSuppressed = false;
  RestoreModifiedFlags();
  // Must follow RestoreModifiedFlags, which would otherwise put the old state back over it.
  if (changed) SetModifiedAfterEnter(true);
  SelectAll();
  RefreshStateAtCursor(false);
}

void TcxCustomTextEdit::SetItemIndex(Integer value) {
  const Integer old = GetItemIndex();
  // Clicks are locked while the key and the value change, so the program gets a single click at
  // the end, and only if the index really differs.
  LockClick(true);
  try {
    if (FLookupData) {
      FLookupData->SelectKey(ItemIndexToLookupKey(value));
      const Variant v = LookupKeyToEditValue(FLookupData->GetKey());
      Variant current;
      GetEditValue(current);
      // Selecting the key may already have stored the value through LookupDataSelectItem; it is
      // set here only if it still differs.
      if (!AreVariantsEqual(v, current)) SetEditValue(v);
    }
  } catch (...) {
    LockClick(false);
    throw;
  }
  LockClick(false);
  if (GetItemIndex() != old) {
    SetModified(false);
    // The item the program gives the focused editor is the one Escape returns to, as a value it
    // sets is; the list's taking of the item kept the earlier one.
    if (Focused() && GetEffectiveProperties()->IsValueRevertible()) {
      Variant v;
      GetEditValue(v);
      SetValueAtEnter(v);
    }
    Click();
  }
}

// Searches the list for an item beginning with the text and shows it with the untyped part
// selected. For "Ap" and the item "Apple" the tail is "ple", so the caret goes to 2 and 3
// characters are selected; the next key replaces them. The text comes by value, so the caller's
// string is left as it was.
Boolean TcxCustomTextEdit::SearchStep(AnsiString text, Integer editingStyle) {
  AnsiString tail;
  const Boolean found = FLookupData && FLookupData->LocateTextEx(text, tail, false, false);
  FIncrementalSearchShown = found;
  // An empty prefix ends the search. In style 2 the current text stays, because the value there is
  // not cleared by erasing.
  if (text.empty()) {
    if (editingStyle != 2) StoreDisplayValue(Variant(AnsiString()));
    FIncrementalSearchShown = false;
  }
  if (found) {
    GetDataBinding()->ShowDisplayValue(Variant(text + tail));
    if (IcxInnerTextEdit* inner = GetInnerTextEdit()) {
      inner->SetSelStart(Integer(text.size()));
      inner->SetSelLength(Integer(tail.size()));
    }
  }
  RefreshFocusDependentText();
  return found;
}

void TcxCustomTextEdit::KeyPress(char& key) {
  if (key == '\x1b' && GetEscapeReverted() && !HasOpenPopup()) FKeyClosedPopup = false;
  inherited::KeyPress(key);
}

// Runs the incremental search for a typed character or Backspace. A key the search has used up is
// set to 0 so that the edit window does not insert it as well.
void TcxCustomTextEdit::DoEditKeyPress(char& key) {
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  // Assumed handled from the start and taken back on the last line if the key is still alive, so
  // an early return leaves it marked as handled.
  if (inner) inner->SetKeyHandled(true);
  inherited::DoEditKeyPress(key);
  if (key == 0) return;
  // A search leaves this flag set after its key; each new key starts with it off.
  FLookupSyncSuppressed = false;
  TcxCustomTextEditProperties* properties = TextProperties();
  const Integer s = properties->GetEditingStyle();
  TextEditLinkGuard guard(this);
  // Without a kept prefix, Backspace in style 2 just drops the search. The key is then 0 and falls
  // through the branches below.
  if (s == 2 && key == '\b' && !properties->GetKeepFixedListPrefix()) {
    key = 0;
    SetIncrementalSearchShown(false);
  }
  const Variant oldKey = FLookupData ? FLookupData->GetKey() : Variant();
  const Boolean searchWasShown = FIncrementalSearchShown;
  Boolean found = false;
  LockClick(true);
  // SearchStep stores its text as a user's change, so the edit value waits for validation.
  SetUserChangeInProgress(true);
  // Runs on the normal and the failing way out. It releases the locks, then reports one change if
  // the search moved to another item; comparing with oldKey keeps a key without effect silent.
  auto finish = [&] {
    if (!guard.Alive()) return;
    LockClick(false);
    SetUserChangeInProgress(false);
    if (properties->UseLookupData() && FLookupData && !AreVariantsEqual(FLookupData->GetKey(), oldKey))
      MarkModifiedAndClick();
  };
  try {
    // Style 0 searches only if the properties ask for it; styles 1 and 2 do so whenever lookup
    // data is in use.
    const Boolean searchAllowed =
        properties->UseLookupData() && FLookupData &&
        ((s == 0 && properties->GetIncrementalSearch()) || s == 1 || s == 2);
    AnsiString text;
    GetDisplayText(text);
    const Integer selStart = inner ? inner->GetSelStart() : 0;
    const Integer selLength = inner ? inner->GetSelLength() : 0;
    if (key == '\b' && searchAllowed) {
      // The first Backspace in style 1 starts a search from the caret. With "Apple" and the caret
      // at 5, nothing is selected, the prefix is "Apple" and loses its last letter, and the search
      // for "Appl" shows "Apple" with "e" selected.
      if (s == 1 && !text.empty() && !FIncrementalSearchShown) {
        SetSelectionLength(Integer(text.size()) - selStart);
        SetIncrementalSearchShown(true);
      }
      if (FIncrementalSearchShown) {
        // The text without its selected tail (the completion): a caret moved into the text keeps
        // what stands after it.
        const Integer length = Integer(text.size());
        const Integer tail = inner ? inner->GetSelLength() : 0;
        AnsiString prefix = text.substr(0, std::size_t(std::clamp(length - tail, 0, length)));
        if (!prefix.empty()) prefix.pop_back();
        FLookupSyncSuppressed = true;
        found = SearchStep(prefix, s);
      }
      if (s == 2) key = 0;
    } else if (Byte(key) >= 32 && properties->UseLookupData() && searchAllowed &&
               (s == 1 || s == 2 || (selLength == 0 && selStart == Integer(text.size())) || FIncrementalSearchShown ||
                selLength > 0)) {
      FLookupSyncSuppressed = true;
      AnsiString t = text;
      // The typed character replaces the completion: "Ap" with "ple" selected and then "r"
      // searches for "Apr".
      if (selLength > 0) {
        t = text.substr(0, std::size_t(selStart)) + key;
      } else if (s != 2) {
        t.insert(std::size_t(std::clamp(selStart, 0, Integer(t.size()))), 1, key);
      } else if (FIncrementalSearchShown) {
        t += key;
        found = SearchStep(t, s);
        if (!found) t = AnsiString(1, key);
      } else {
        t = AnsiString(1, key);
      }
      if (!found) found = SearchStep(t, s);
      // Without a kept prefix a failed search starts over from the new character, so after "Ap" a
      // "z" goes to the first item beginning with "z".
      if (s == 2 && !properties->GetKeepFixedListPrefix() && !found) found = SearchStep(AnsiString(1, key), s);
    }
    // Styles 1 and 2 accept only text from the list, so a character without a match is swallowed.
    // The failed search switched its display off, and it is switched on again for the text that
    // remains.
    if ((s == 1 || s == 2) && Byte(key) >= 32 && !found) {
      key = 0;
      AnsiString now;
      GetDisplayText(now);
      if (s == 1 && !now.empty()) SetIncrementalSearchShown(true);
      if (s == 2 && properties->GetKeepFixedListPrefix() && searchWasShown) SetIncrementalSearchShown(true);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // Reporting the change runs handlers that can free the editor; after that neither its members
  // nor the inner edit may be touched.
  if (!guard.Alive()) return;
  if (found) key = 0;
  if (key != 0 && inner) inner->SetKeyHandled(false);
}

// Moves the current item for the keys and the wheel. Callers must have checked that lookup data
// exists. At the end of the list the key does not change, and nothing is reported or posted.
void TcxCustomTextEdit::MoveLookup(Integer direction) {
  const Variant oldKey = FLookupData->GetKey();
  // The move itself raises no click; MarkModifiedAndClick reports it once below.
  LockClick(true);
  try {
    FLookupData->MoveCurrent(direction, false);
  } catch (...) {
    LockClick(false);
    throw;
  }
  LockClick(false);
  if (!AreVariantsEqual(FLookupData->GetKey(), oldKey)) {
    TextEditLinkGuard guard(this);
    MarkModifiedAndClick();
    if (!guard.Alive()) return;  // OnClick freed the editor
    // Immediate posting still goes through validation, so a value that fails it stays in the
    // editor.
    if (CanPostEditValue() && GetEffectiveProperties()->GetImmediatePost() && ValidateEditValue(true))
      PostEditValue(false);
  }
}

void TcxCustomTextEdit::DoEditKeyDown(Word& key, TShiftState shift) {
  TcxCustomTextEditProperties* properties = TextProperties();
  const Integer s = properties->GetEditingStyle();
  const TShortCut shortCut = ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
  TextEditLinkGuard guard(this);
  // These keys would move or delete in an inner edit that does not show the text. They end the
  // search and go to the owner, unless one of them is set up as the clear key or the button's
  // click key.
  if (s == 2 && !(properties->GetClearKey() != 0 && shortCut == properties->GetClearKey()) &&
      !(GetDefaultButtonIndex() >= 0 && shortCut == properties->GetClickKey()) &&
      (key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE)) {
    SetIncrementalSearchShown(false);
    NotifyKeyToOwner(key, shift);
    key = 0;
    return;
  }
  IcxInnerTextEdit* inner = GetInnerTextEdit();
  if (inner) inner->SetKeyHandled(true);
  // The base class may set key to 0, but the tests for Enter and End below need the key as
  // pressed.
  const Word oldKey = key;
  const Boolean searchWasShown = FIncrementalSearchShown;
  inherited::DoEditKeyDown(key, shift);
  if (!guard.Alive()) return;
  // Enter accepts the completed match, so the whole text is selected and not just its tail.
  if (oldKey == VK_RETURN && searchWasShown) SelectAll();
  if (key != 0) {
    switch (key) {
      case VK_LEFT:
      case VK_RIGHT:
        // An arrow without Shift closes the selection at the side it points to: with "ple"
        // selected in "Apple", Left goes to 2 and Right to 5.
        if (!shift.Contains(ssShift) && inner && inner->GetSelLength() > 0) {
          const Integer start = inner->GetSelStart();
          const Integer length = inner->GetSelLength();
          inner->SetSelStart(key == VK_LEFT ? start : start + length);
          inner->SetSelLength(0);
          key = 0;
        }
        SetIncrementalSearchShown(false);
        break;
      case VK_DELETE:
        // In style 1 the text must stay in the list, so Delete goes to the owner and does not
        // remove a character.
        if (s == 1) {
          NotifyKeyToOwner(key, shift);
          key = 0;
        } else {
          SetIncrementalSearchShown(false);
        }
        break;
      case VK_PRIOR:
      case VK_NEXT:
      case VK_END:
      case VK_HOME:
      case VK_UP:
      case VK_DOWN: {
        const Boolean homeEnd = key == VK_HOME || key == VK_END;
        // Outside style 2, Home and End belong to the caret in the text.
        if (homeEnd && s != 2) break;
        if (properties->UseLookupData() && FLookupData && IsLookupNavigationAllowed(false) &&
            !FLookupData->IsListEmpty()) {
          // The caught change events fire while the editor still navigates.
          TTextEditLiveFlagSave navigating(guard, FNavigatingLookupItems, true);
          orv::TEditChangeEventsLock changeLock(this);
          Integer direction = cxLookupNext;
          switch (key) {
            case VK_PRIOR: direction = shift.Contains(ssCtrl) ? cxLookupFirst : cxLookupPageUp; break;
            case VK_NEXT: direction = shift.Contains(ssCtrl) ? cxLookupLast : cxLookupPageDown; break;
            case VK_END: direction = cxLookupLast; break;
            case VK_HOME: direction = cxLookupFirst; break;
            case VK_UP: direction = cxLookupPrev; break;
            default: direction = cxLookupNext; break;
          }
          MoveLookup(direction);
          // A handler may have freed the editor during the move; the flag saver asks the guard for
          // the same reason.
          if (!guard.Alive()) return;
          changeLock.Unlock();
          key = 0;
        }
        if (homeEnd || key == 0) break;
        // A multi-line edit needs these keys to move its caret between lines; for a single line
        // they go to the owner, such as a grid.
        if (!(inner && inner->GetMultiLine())) {
          NotifyKeyToOwner(key, shift);
          key = 0;
        }
        break;
      }
      default: break;
    }
  }
  if (!guard.Alive()) return;
  // End with nothing selected has left the completion behind, so the search is over.
  if (oldKey == VK_END && s != 2 && inner && inner->GetSelLength() == 0) SetIncrementalSearchShown(false);
  if (key != 0 && inner) inner->SetKeyHandled(false);
}

// With a list to walk through, the navigation keys also change the value, because each move takes
// another item. With the popup open, or with Alt on Up and Down, they do not count.
Boolean TcxCustomTextEdit::IsValueChangingKey(Word key, TShiftState shift) {
  if (inherited::IsValueChangingKey(key, shift) || key == VK_DELETE) return true;
  if (TextProperties()->UseLookupData() && FLookupData && !FLookupData->IsListEmpty() &&
      IsLookupNavigationAllowed(false)) {
    if ((key == VK_PRIOR || key == VK_NEXT) && !HasOpenPopup()) return true;
    if ((key == VK_UP || key == VK_DOWN) && !shift.Contains(ssAlt) && !HasOpenPopup()) return true;
  }
  return false;
}

bool TcxCustomTextEdit::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  if (inherited::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  // The wheel moves through items only while no popup is open and there is a list to move in.
  const Boolean taken = IsLookupNavigationAllowed(true) && !HasOpenPopup() && TextProperties()->UseLookupData() &&
                        FLookupData && !FLookupData->IsListEmpty() && CanUseMouseWheel(shift);
  // If editing is refused the wheel still counts as taken, so it does not go on to scroll
  // something else.
  if (!taken || !DoEditing()) return taken;
  TextEditLinkGuard guard(this);
  // The caught change events fire while the editor still navigates.
  TTextEditLiveFlagSave navigating(guard, FNavigatingLookupItems, true);
  orv::TEditChangeEventsLock changeLock(this);
  // One item per message, whatever the size of the delta; turning away from the user, a positive
  // delta, goes to the previous item.
  MoveLookup(wheelDelta >= 1 ? cxLookupPrev : cxLookupNext);
  changeLock.Unlock();
  return true;
}

// ==== Filter helper ===========================================================================

TcxCustomEditClass TcxFilterTextEditHelper::GetFilterEditorClass() const { return TcxTextEdit::StaticClass(); }

void TcxFilterTextEditHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                   TcxCustomEditProperties* sourceProperties,
                                                   Boolean keepButtons) const {
  // The base class sets the properties up from the source first, so the settings below win over
  // it.
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  auto* text = dynamic_cast<TcxCustomTextEditProperties*>(properties);
  // Properties that are not text properties keep just what the base class gave them.
  if (!text) return;
  text->SetAutoSelect(true);
  text->SetHideSelection(true);
  text->SetViewStyle(vsNormal);
}
