// The text editor's inner edit window: the window control that holds the text and passes its
// keys, mouse and messages to the editor.
#include "components/editors/cxTextEdit.h"

#include "components/editors/cxTextEditInternal.h"
#include "platform/controls/UserControls.h"
#include "platform/windowing/User.h"

using namespace orv::cxtextedit_internal;

// ==== Inner edit window =======================================================================

TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(TComponent* owner) : TCustomEdit(owner) {
  // The timer is a one-shot window in which a second press counts as part of a double click. It
  // stays off until WndProc starts it on a press that brings the focus in.
  FDoubleClickTimer = new TcxTimer(this);
  FDoubleClickTimer->SetEnabled(false);
  FDoubleClickTimer->SetInterval(GetDoubleClickTime());
  FDoubleClickTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomInnerTextEdit::DoubleClickTimerHandler));
  TControlStyle style = GetControlStyle();
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetParentColor(true);
  SetParentFont(false);
  TCustomEdit::SetAutoSize(false);
  FShownAlignment = taLeftJustify;
  FKeyHandled = false;
  FEchoMode = eemNormal;
  // Called directly because SetEchoMode returns early when the mode it gets equals the stored one.
  ApplyPasswordChar();
  // SetBounds ignores calls while this flag is set, so bounds take effect only once the fields
  // above are ready.
  FCreatingInner = false;
}

void TcxCustomInnerTextEdit::BeforeDestruction() {
  Destroying();
  // Its own message handlers watch it through links while they call into the editor, whose
  // handlers may free both.
  InvalidateObjectLinks(this);
  // EM_SETSEL handling in Dispatch calls this event, so it is emptied before teardown goes on and
  // late selection messages notify nobody.
  FOnSelChange = TNotifyEvent();
  inherited::BeforeDestruction();
}

// Gives null when the owner is missing or is not a text editor, which is why callers test the
// result before using it.
TcxCustomTextEdit* TcxCustomInnerTextEdit::GetEdit() const {
  return dynamic_cast<TcxCustomTextEdit*>(const_cast<TcxCustomInnerTextEdit*>(this)->GetOwner());
}

TcxContainer* TcxCustomInnerTextEdit::GetControlContainer() { return GetEdit(); }

// Reaches the window's default procedure directly, so the message passes through neither WndProc
// nor Dispatch. Without a handle the answer is 0 and no window is created.
LRESULT TcxCustomInnerTextEdit::CallDefWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!HandleAllocated()) return 0;
  return CallWindowProc(GetDefWndProc(), GetHandle(), msg, wParam, lParam);
}

// Locks nest: SetBounds stays blocked until each lock has its unlock. A surplus unlock is ignored,
// so the count never drops below zero.
void TcxCustomInnerTextEdit::LockBounds(Boolean lock) {
  if (lock)
    ++FBoundsLock;
  else if (FBoundsLock > 0)
    --FBoundsLock;
}

// Auto-select is off only while the focus moves, so taking the focus this way does not select the
// whole text. The old setting comes back on both the normal and the exception path.
void TcxCustomInnerTextEdit::SafelySetFocus() {
  const Boolean autoSelect = TCustomEdit::GetAutoSelect();
  TCustomEdit::SetAutoSelect(false);
  try {
    SetFocus();
  } catch (...) {
    TCustomEdit::SetAutoSelect(autoSelect);
    throw;
  }
  TCustomEdit::SetAutoSelect(autoSelect);
}

void TcxCustomInnerTextEdit::SetEditValue(const Variant& value) {
  // Null is shown as empty text, without going through VarToStr.
  const AnsiString text = VarIsNull(value) ? AnsiString() : VarToStr(value);
  const AnsiString old = GetText();
  SetText(text);
  // At design time a changed text is reported here by an explicit Change call; setting the same
  // text again reports nothing.
  if (GetComponentState().Contains(csDesigning) && old != text) Change();
}

Integer TcxCustomInnerTextEdit::GetFirstVisibleCharIndex() {
  if (!HandleAllocated()) return 0;
  // For an edit control, EM_CHARFROMPOS returns the character index in the low word and the line
  // index in the high word. Point (0, 0) is the client area's top left corner.
  return Integer(LOWORD(SendMessage(GetHandle(), EM_CHARFROMPOS, 0, MAKELPARAM(0, 0))));
}

// Without a window this request and the two selection setters below are dropped, not kept for
// later.
void TcxCustomInnerTextEdit::SelectAll() {
  if (HandleAllocated()) TCustomEdit::SelectAll();
}

void TcxCustomInnerTextEdit::SetSelLength(Integer value) {
  if (HandleAllocated()) TCustomEdit::SetSelLength(value);
}

void TcxCustomInnerTextEdit::SetSelStart(Integer value) {
  if (HandleAllocated()) TCustomEdit::SetSelStart(value);
}

void TcxCustomInnerTextEdit::SetEchoMode(TcxEditEchoMode value) {
  if (FEchoMode == value) return;
  FEchoMode = value;
  ApplyPasswordChar();
}

void TcxCustomInnerTextEdit::SetPasswordChar(char value) {
  if (FPasswordValue == value) return;
  FPasswordValue = value;
  // Outside password mode the character is only stored; SetEchoMode applies it when it later
  // switches to eemPassword.
  if (FEchoMode == eemPassword) ApplyPasswordChar();
}

void TcxCustomInnerTextEdit::ApplyPasswordChar() {
  // In password mode a stored '#' shows '#', and a stored 0 falls back to '*'. Other modes pass 0,
  // which turns masking off.
  TCustomEdit::SetPasswordChar(FEchoMode == eemPassword ? (FPasswordValue ? FPasswordValue : '*') : char(0));
}

Boolean TcxCustomInnerTextEdit::LeftAlignmentOnEditingApplies() {
  TcxCustomTextEdit* edit = GetEdit();
  if (!edit) return false;
  TcxCustomEditProperties* properties = edit->GetEffectiveProperties();
  return properties->GetUseLeftAlignmentOnEditing() && properties->GetAlignment()->GetHorz() != taLeftJustify;
}

void TcxCustomInnerTextEdit::SetAlignment(TAlignment value) {
  if (FAlignmentLock) return;
  TcxCustomTextEdit* edit = GetEdit();
  // An in-place editor stays left aligned while the option applies, even when
  // ApplyAlignmentForFocus asks for the configured alignment after focus loss.
  if (edit && edit->IsInplace() && LeftAlignmentOnEditingApplies()) value = taLeftJustify;
  if (value == FShownAlignment) return;
  FShownAlignment = value;
  // Recreating the window can move the focus and lead back here through ApplyAlignmentForFocus.
  // The lock makes such nested calls return at once.
  TTextEditFlagSave lock(FAlignmentLock, true);
  TCustomEdit::SetAlignment(value);
  // CreateParams turns FShownAlignment into a window style, so the field must be set before the
  // window is rebuilt.
  if (HandleAllocated()) RecreateControlWnd(this);
}

// With the option on, text aligned right or centre moves to the left while the editor is active
// and returns to its configured alignment when focus goes.
void TcxCustomInnerTextEdit::ApplyAlignmentForFocus(Boolean focused) {
  if (!LeftAlignmentOnEditingApplies()) return;
  TcxCustomTextEdit* edit = GetEdit();
  if (focused && edit->IsActiveControl()) {
    SetAlignment(taLeftJustify);
    edit->RefreshStateAtCursor(false);
  } else {
    SetAlignment(edit->GetEffectiveProperties()->GetAlignment()->GetHorz());
  }
}

// Stopping at the first tick makes an enabled timer mean that the last counted press is less than
// one double-click time old.
void TcxCustomInnerTextEdit::DoubleClickTimerHandler(TObject* sender) { FDoubleClickTimer->SetEnabled(false); }

void TcxCustomInnerTextEdit::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  if (FCreatingInner || FBoundsLock > 0) return;
  TcxCustomTextEdit* edit = GetEdit();
  // The editor is told that the inner control is moving for the whole inherited call, and the
  // exception path releases the lock too, so it cannot stay held.
  if (edit) edit->LockInnerControlMove(true);
  try {
    inherited::SetBounds(left, top, width, height);
  } catch (...) {
    if (edit) edit->LockInnerControlMove(false);
    throw;
  }
  if (edit) edit->LockInnerControlMove(false);
}

bool TcxCustomInnerTextEdit::CanFocus() {
  TcxCustomTextEdit* edit = GetEdit();
  return edit ? edit->CanFocus() : inherited::CanFocus();
}

void TcxCustomInnerTextEdit::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // Indexed by the alignment value: taCenter is 2 and picks ES_CENTER. The alignment bits are
  // cleared first, since the new style is added with OR and would otherwise mix with an old one.
  static constexpr DWORD kAlignStyles[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  params.Style &= ~DWORD(ES_RIGHT | ES_CENTER | WS_BORDER | WS_CAPTION | WS_THICKFRAME);
  // Without ES_AUTOHSCROLL, typing would stop at the right edge of the window instead of
  // scrolling.
  params.Style |= kAlignStyles[FShownAlignment] | ES_AUTOHSCROLL;
  params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
}

void TcxCustomInnerTextEdit::CreateWnd() {
  inherited::CreateWnd();
  // Margins belong to the window, so each new handle needs them again: left 0 in the low word,
  // right 1 in the high word.
  SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, 1));
}

void TcxCustomInnerTextEdit::DefaultHandler(TMessage& message) {
  TcxCustomTextEdit* edit = GetEdit();
  // The editor sees messages that reach the default handler first; a true answer ends the handling
  // here.
  if (edit && edit->TryHandleInnerControlMessage(message)) return;
  inherited::DefaultHandler(message);
}

void TcxCustomInnerTextEdit::Click() {
  TextEditLinkGuard guard(this);
  inherited::Click();
  // Handlers run by the inherited call can free this control, so the editor is looked up only
  // after the guard confirms that it still exists.
  if (guard.Alive() && GetEdit()) GetEdit()->InnerClick();
}

void TcxCustomInnerTextEdit::DblClick() {
  TextEditLinkGuard guard(this);
  inherited::DblClick();
  if (guard.Alive() && GetEdit()) GetEdit()->InnerDblClick();
}

void TcxCustomInnerTextEdit::KeyDown(Word& key, TShiftState shift) {
  // A key between two presses ends the double-click window, so the next press counts as a new
  // click.
  FDoubleClickTimer->SetEnabled(false);
  FKeyHandled = false;
  TextEditLinkGuard guard(this);
  if (TcxCustomTextEdit* edit = GetEdit()) edit->InnerKeyDown(key, shift);
  if (!guard.Alive()) return;
  // The editor marks a key as used by setting it to 0. Dispatch reads this flag after the
  // inherited handling to tell used keys from those left to the edit control.
  FKeyHandled = key == 0;
  if (key != 0) inherited::KeyDown(key, shift);
}

void TcxCustomInnerTextEdit::KeyPress(char& key) {
  FKeyHandled = false;
  if (key == '\t') key = 0;
  TextEditLinkGuard guard(this);
  TcxCustomTextEdit* edit = GetEdit();
  if (edit) edit->InnerKeyPress(key);
  if (!guard.Alive()) return;
  // Enter and Escape are swallowed in place or when the key has just closed the popup. Elsewhere
  // Enter passes on only if GetBeepOnEnter is true, while Escape always passes on.
  if (edit && (key == '\r' || key == '\x1b') &&
      (edit->IsInplace() || edit->GetKeyClosedPopup() || (key == '\r' && !edit->GetBeepOnEnter()))) {
    key = 0;
    edit->SetKeyClosedPopup(false);
  }
  FKeyHandled = key == 0;
  if (key != 0) inherited::KeyPress(key);
}

void TcxCustomInnerTextEdit::KeyUp(Word& key, TShiftState shift) {
  FKeyHandled = false;
  if (key == VK_TAB) key = 0;
  TextEditLinkGuard guard(this);
  if (TcxCustomTextEdit* edit = GetEdit()) edit->InnerKeyUp(key, shift);
  if (!guard.Alive()) return;
  FKeyHandled = key == 0;
  if (key != 0) inherited::KeyUp(key, shift);
}

void TcxCustomInnerTextEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TextEditLinkGuard guard(this);
  inherited::MouseDown(button, shift, x, y);
  TcxCustomTextEdit* edit = GetEdit();
  if (!guard.Alive() || !edit) return;
  // The editor needs a guard of its own, because its mouse handler may free it and the flag must
  // then not be touched.
  TextEditLinkGuard editGuard(edit);
  edit->SetInnerControlMouseDown(true);
  try {
    // Coordinates are shifted from the inner window to the editor: with the inner window at left
    // 3, an x of 10 becomes 13.
    edit->InnerMouseDown(button, shift, x + GetLeft(), y + GetTop());
  } catch (...) {
    if (editGuard.Alive()) edit->SetInnerControlMouseDown(false);
    throw;
  }
  if (editGuard.Alive()) edit->SetInnerControlMouseDown(false);
}

void TcxCustomInnerTextEdit::MouseMove(TShiftState shift, Integer x, Integer y) {
  TextEditLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  if (guard.Alive() && GetEdit()) GetEdit()->InnerMouseMove(shift, x + GetLeft(), y + GetTop());
}

void TcxCustomInnerTextEdit::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  // Drags over the inner window are handled as drags over the editor, in the editor's coordinates;
  // the inherited handling runs only without an editor.
  if (TcxCustomTextEdit* edit = GetEdit())
    edit->DragOver(source, x + GetLeft(), y + GetTop(), state, accept);
  else
    inherited::DragOver(source, x, y, state, accept);
}

void TcxCustomInnerTextEdit::DragDrop(TObject* source, Integer x, Integer y) {
  if (TcxCustomTextEdit* edit = GetEdit())
    edit->DragDrop(source, x + GetLeft(), y + GetTop());
  else
    inherited::DragDrop(source, x, y);
}

void TcxCustomInnerTextEdit::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TextEditLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  if (guard.Alive() && GetEdit()) GetEdit()->InnerMouseUp(button, shift, x + GetLeft(), y + GetTop());
}

void TcxCustomInnerTextEdit::WndProc(TMessage& message) {
  TcxCustomTextEdit* edit = GetEdit();
  if (edit && edit->PreprocessInnerKeyMessage(message)) return;
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
      // Applies to a press on an unfocused control that still shows its configured alignment. The
      // focus it brings can realign the text to the left through WM_SETFOCUS.
      if (edit && HandleAllocated() && LeftAlignmentOnEditingApplies() && GetFocus() != GetHandle() &&
          edit->GetEffectiveProperties()->GetAlignment()->GetHorz() == FShownAlignment) {
        inherited::WndProc(message);
        FDoubleClickTimer->SetEnabled(true);
        FClickSelectPending = true;
        return;
      }
      // With automatic dragging the press starts a drag of the editor and never reaches the edit
      // control. At design time it is handled normally.
      if (edit && edit->GetDragMode() == dmAutomatic && !GetComponentState().Contains(csDesigning)) {
        edit->BeginDrag(false);
        return;
      }
      if (FDoubleClickTimer->GetEnabled()) {
        // Off and on again restarts the full interval. The press becomes a double click and goes
        // straight to the inherited handler, since the switch has already chosen its case and the
        // timer test below is not run.
        FDoubleClickTimer->SetEnabled(false);
        FDoubleClickTimer->SetEnabled(true);
        message.Msg = WM_LBUTTONDBLCLK;
      }
      FClickSelectPending = false;
      break;
    case WM_LBUTTONDBLCLK:
      if (edit && edit->GetDragMode() == dmAutomatic && !GetComponentState().Contains(csDesigning)) {
        edit->BeginDrag(false);
        return;
      }
      if (FDoubleClickTimer->GetEnabled()) return;
      break;
    case WM_MOUSEMOVE: {
      TextEditLinkGuard guard(this);
      inherited::WndProc(message);
      if (guard.Alive() && FClickSelectPending) {
        // Only the first move after the focusing press collapses the selection to its end: start 2
        // with length 3 puts the caret at 5 with length 0.
        FClickSelectPending = false;
        const Integer end = GetSelStart() + GetSelLength();
        TCustomEdit::SetSelStart(end);
        TCustomEdit::SetSelLength(0);
      }
      return;
    }
    default: break;
  }
  inherited::WndProc(message);
}

void TcxCustomInnerTextEdit::Dispatch(TMessage& message) {
  TcxCustomTextEdit* edit = GetEdit();
  // EM_GETSEL gives start and end, so 2 and 5 become start 2, length 3. Without a window both stay
  // 0.
  auto selectionOf = [this](Integer& start, Integer& length) {
    DWORD s = 0;
    DWORD e = 0;
    if (HandleAllocated()) SendMessage(GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = Integer(s);
    length = Integer(e) - Integer(s);
  };
  switch (message.Msg) {
    case WM_KEYDOWN: {
      // While the popup is open, navigation keys go to the lookup list's window, so the list can
      // move although the focus stays in the edit.
      if (edit && edit->HasOpenPopup() &&
          edit->TextProperties()->IsLookupNavigationKey(Word(message.WParam), KeyDataToShiftState(message.LParam))) {
        if (IcxTextEditLookupData* data = edit->GetLookupDataInterface())
          if (TWinControl* list = data->GetListControl())
            if (list->HandleAllocated()) SendMessage(list->GetHandle(), WM_KEYDOWN, message.WParam, message.LParam);
        if (message.Result == 0) return;
      }
      // Text and selection are recorded before the key is handled, because comparing them
      // afterwards is how the code learns whether the key did anything.
      const AnsiString oldText = GetText();
      Integer oldStart = 0;
      Integer oldLength = 0;
      selectionOf(oldStart, oldLength);
      FKeyHandled = false;
      TextEditLinkGuard guard(this);
      inherited::Dispatch(message);
      if (!guard.Alive() || !edit) return;
      Word key = Word(message.WParam);
      Integer start = 0;
      Integer length = 0;
      selectionOf(start, length);
      // A key that changed nothing, such as Left with the caret already at the start, is offered
      // to the owner if PassesUnchangedKeyToOwner accepts it.
      if (key != 0 && !FKeyHandled && oldText == GetText() && start == oldStart && length == oldLength &&
          PassesUnchangedKeyToOwner(key)) {
        edit->NotifyKeyToOwner(key, KeyDataToShiftState(message.LParam));
        message.WParam = key;
      }
      return;
    }
    case WM_CHAR: {
      const AnsiString oldText = GetText();
      Integer oldStart = 0;
      Integer oldLength = 0;
      selectionOf(oldStart, oldLength);
      FKeyHandled = false;
      TextEditLinkGuard guard(this);
      inherited::Dispatch(message);
      if (!guard.Alive() || !edit) return;
      // Ends the suppression after each character, whether or not the editor used it.
      edit->SetLookupSyncSuppressed(false);
      Integer start = 0;
      Integer length = 0;
      selectionOf(start, length);
      // The incremental search display is dropped only when the edit control itself changed the
      // text or selection, not when the editor consumed the character.
      if (!FKeyHandled && (oldText != GetText() || start != oldStart || length != oldLength))
        edit->SetIncrementalSearchShown(false);
      return;
    }
    case WM_GETDLGCODE:
      inherited::Dispatch(message);
      message.Result |= DLGC_WANTCHARS;
      if (edit) {
        // GetKeyState is negative while a key is down, so Ctrl+Tab is left to the dialog even when
        // the editor wants Tab.
        if (edit->WantsTabKey() && GetKeyState(VK_CONTROL) >= 0) message.Result |= DLGC_WANTTAB;
        // In place or with an open popup, keys such as Enter and Escape must arrive here instead
        // of being taken by the dialog.
        if (edit->IsInplace() || edit->HasOpenPopup()) message.Result |= DLGC_WANTALLKEYS;
      }
      return;
    case EM_REPLACESEL:
      // A replacement is dropped when the focused editor refuses editing; without the focus it
      // goes through unasked.
      if (edit && edit->Focused() && !edit->DoEditing()) return;
      break;
    case EM_SETSEL: {
      TextEditLinkGuard guard(this);
      inherited::Dispatch(message);
      if (guard.Alive() && FOnSelChange) FOnSelChange(this);
      return;
    }
    case WM_CLEAR:
      if (TCustomEdit::GetReadOnly()) return;
      if (edit) {
        // Deletion goes through the editor's own ClearSelection, marked as a user change, in place
        // of the edit control's default clearing.
        TTextEditUserChange user(edit, true);
        edit->ClearSelection();
        return;
      }
      break;
    case WM_UNDO: {
      TextEditLinkGuard guard(this);
      inherited::Dispatch(message);
      if (guard.Alive() && edit) edit->UndoPerformed();
      return;
    }
    // Result 1 tells Windows that the background is done, so nothing is erased before painting.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT: message.Result = 0; return;
    case WM_SETFOCUS: {
      if (!GetComponentState().Contains(csDestroying)) ApplyAlignmentForFocus(true);
      TextEditLinkGuard guard(this);
      inherited::Dispatch(message);
      if (!guard.Alive() || GetComponentState().Contains(csDestroying) || !edit ||
          edit->IsContainerDestroying())
        return;
      // WParam is the window that lost the focus. A move from the editor's own window to this one
      // stays inside the editor and is not reported as a focus change.
      if (!edit->HandleAllocated() || reinterpret_cast<HWND>(message.WParam) != edit->GetHandle())
        static_cast<TcxContainer*>(edit)->FocusChanged();
      return;
    }
    case WM_KILLFOCUS: {
      TextEditLinkGuard guard(this);
      inherited::Dispatch(message);
      if (!guard.Alive() || GetComponentState().Contains(csDestroying) || !edit || edit->IsContainerDestroying())
        return;
      // A press after the focus returns must not pair with one made before it left.
      FDoubleClickTimer->SetEnabled(false);
      ApplyAlignmentForFocus(false);
      static_cast<TcxContainer*>(edit)->FocusChanged();
      return;
    }
    case WM_SIZE: {
      inherited::Dispatch(message);
      if (HandleAllocated())
        SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, 1));
      return;
    }
    // Mouse entry stops here and is not passed on, while mouse leave below also makes the editor
    // refresh its state.
    case CM_MOUSEENTER: return;
    case CM_MOUSELEAVE:
      inherited::Dispatch(message);
      if (edit) edit->RefreshStateAtCursor(true);
      return;
    default: break;
  }
  inherited::Dispatch(message);
}
