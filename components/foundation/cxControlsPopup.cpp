// The cxControls unit, continued: the popup windows and their hooks, the drop-down window of
// the editors, drag images, the size frame, the drop arrow and the hint window.

#include "components/foundation/cxControls.h"

#include <algorithm>

#include "components/foundation/cxContainer.h"
#include "components/foundation/cxControlsInternal.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxCore.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/Menus.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/User.h"

using namespace orv::cxcontrols_internal;

namespace {

using TLinkGuard = orv::TObjectLinkGuard;

}  // namespace

// ==== Popup windows, drag images, size frame, drop arrow, hint window =========================

namespace {

// Set when the unit has ended at program end: its hooks are removed, its list is gone and no
// popup counts as open any more.
Boolean gPopupUnitEnded = false;

// State shared by the popup hooks and the popup windows. There is one instance, reached through
// Popups(). Code that can run at program end tests gPopupUnitEnded first, because the instance
// must not be touched after its destructor has run.
struct TPopupUnit {
  // The unit's end.
  ~TPopupUnit();
  // In opening order; the last one is the top popup.
  std::vector<TcxCustomPopupWindow*> OpenPopups;
  // Raised while a popup closes.
  Integer ActivationLock = 0;
  // Set while a popup is being shown and while the mouse hook closes a popup.
  Boolean PopupOperation = false;
  // The three hooks are put in place and taken out together, so one of them can stand for all when
  // asking whether they are installed.
  HHOOK CallWndProcHook = nullptr;
  HHOOK GetMessageHook = nullptr;
  HHOOK MouseHook = nullptr;
  // Windows whose next message is swallowed, with the procedure they get back.
  std::vector<std::pair<HWND, WNDPROC>> Swallowing;
};

// The instance is built on the first call. Statics of this kind end in the reverse order of their
// construction, so the moment of the first call also decides which units end before this one.
TPopupUnit& Popups() {
  static TPopupUnit unit;
  return unit;
}

void InstallPopupHooks();
void RemovePopupHooksWhenIdle();

// Raises the activation lock for its scope. The call-window hook that swallows the activation
// messages is in place while the lock is raised, whether popups are open or not.
class TActivationLock {
 public:
  // Only the first lock taken with no popup open has to install the hooks; with a popup listed
  // they are there already. A nested lock just raises the count, from 1 to 2 for example.
  TActivationLock() {
    if (gPopupUnitEnded) return;
    TPopupUnit& unit = Popups();
    if (unit.ActivationLock++ == 0 && unit.OpenPopups.empty()) InstallPopupHooks();
  }
  // The hooks go only if this was the last lock and the list is empty. When the last popup closes,
  // its removal from the list leaves the hooks in place because the lock still counts 1, and this
  // destructor then removes them.
  ~TActivationLock() {
    if (gPopupUnitEnded) return;
    --Popups().ActivationLock;
    RemovePopupHooksWhenIdle();
  }
  TActivationLock(const TActivationLock&) = delete;
  TActivationLock& operator=(const TActivationLock&) = delete;
};

// Looks the function up at run time, so that a system without it gets an answer of false instead
// of a program that fails to load. The unit is initialized first because its User32 handle starts
// out null.
Boolean LayeredWindowsAvailable() {
  orv::InitializeControlsUnit();
  HMODULE user32 = Unit().User32;
  return user32 && GetProcAddress(user32, "SetLayeredWindowAttributes") != nullptr;
}

Boolean AnimateWindowAvailable() {
  orv::InitializeControlsUnit();
  HMODULE user32 = Unit().User32;
  return user32 && GetProcAddress(user32, "AnimateWindow") != nullptr;
}

}  // namespace

// ---- Popup window -----------------------------------------------------------------------------

TcxPopupWindow::TcxPopupWindow() : TForm(nullptr), FCanvas(new TcxCanvas(TCustomForm::GetCanvas())) {
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
}

TcxPopupWindow::~TcxPopupWindow() { orv::Free(FCanvas); }

// The inherited handling runs first for the activation messages and the visibility change. The
// popup then reacts to the result: it keeps the previous window's caption drawn active, and it
// closes when the program as a whole loses the activation.
void TcxPopupWindow::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ACTIVATE:
      inherited::Dispatch(message);
      if (LOWORD(message.WParam) != WA_INACTIVE) {
        // The window losing the activation keeps its caption drawn active while the popup is up.
        FPrevActiveWindow = reinterpret_cast<HWND>(message.LParam);
        if (FPrevActiveWindow) SendMessage(FPrevActiveWindow, WM_NCACTIVATE, 1, 0);
      }
      return;
    case WM_ACTIVATEAPP:
      inherited::Dispatch(message);
      if (!message.WParam) {
        // The window remembered at activation may have been destroyed since, hence the IsWindow
        // test. Its caption was kept active artificially, so it has to be told to draw itself
        // inactive now.
        if (FPrevActiveWindow && IsWindow(FPrevActiveWindow)) SendMessage(FPrevActiveWindow, WM_NCACTIVATE, 0, 0);
        CloseUp();
      }
      return;
    case CM_VISIBLECHANGED:
      inherited::Dispatch(message);
      VisibleChanged();
      return;
    default: break;
  }
  inherited::Dispatch(message);
}

// SetOwnerParent asks for this notification. Without clearing the pointer here,
// GetOwnerScreenBounds and InitPopupFont would use a freed control.
void TcxPopupWindow::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FOwnerParent) FOwnerParent = nullptr;
}

void TcxPopupWindow::SetOwnerParent(TControl* value) {
  if (value == FOwnerParent) return;
  if (FOwnerParent) FOwnerParent->RemoveFreeNotification(this);
  FOwnerParent = value;
  if (FOwnerParent) FOwnerParent->FreeNotification(this);
}

TcxCanvas* TcxPopupWindow::GetCanvas() { return FCanvas; }

void TcxPopupWindow::Deactivate() {
  inherited::Deactivate();
  CloseUp();
}

void TcxPopupWindow::Paint() {
  inherited::Paint();
  DrawFrame();
}

// Fits the popup around its children and moves them inside the frame. With a border of 1 and a
// space of 2, a child at 0,0 of 100 x 20 moves to 3,3 and the popup becomes 106 x 26. A second
// call subtracts the stored offset of 3 first, so it gives the same size and the child does not
// creep.
void TcxPopupWindow::CalculateSize() {
  if (!FAdjustable) return;
  // Extents in content coordinates (without the offset the children were given before).
  const TPoint offset{GetNonClientSize(0), GetNonClientSize(1)};
  Integer right = 0, bottom = 0;
  const Integer count = GetControlCount();
  for (Integer i = 0; i < count; ++i) {
    TControl* child = GetControl(i);
    const TRect r = child->GetBoundsRect();
    right = std::max(right, r.Right - FChildrenOffset.X);
    bottom = std::max(bottom, r.Bottom - FChildrenOffset.Y);
  }
  for (Integer i = 0; i < count; ++i) {
    TControl* child = GetControl(i);
    child->SetBounds(child->GetLeft() - FChildrenOffset.X + offset.X, child->GetTop() - FChildrenOffset.Y + offset.Y,
                     child->GetWidth(), child->GetHeight());
  }
  FChildrenOffset = offset;
  // A popup without children keeps the size it has. With children the size is set even if their
  // extent is 0, which leaves just the frame. Extents start from 0, so a child lying wholly at
  // negative coordinates adds nothing.
  if (right != 0 || count > 0) SetWidth(GetNonClientSize(0) + right + GetNonClientSize(2));
  if (bottom != 0 || count > 0) SetHeight(GetNonClientSize(1) + bottom + GetNonClientSize(3));
}

// Takes the frame's offset off the children again, which puts them back into content coordinates.
// It uses the offset stored by CalculateSize, not the present border, and the next CalculateSize
// adds the new one.
void TcxPopupWindow::ShiftChildrenByFrame() {
  for (Integer i = 0; i < GetControlCount(); ++i) {
    TControl* child = GetControl(i);
    child->SetBounds(child->GetLeft() - FChildrenOffset.X, child->GetTop() - FChildrenOffset.Y, child->GetWidth(),
                     child->GetHeight());
  }
  FChildrenOffset = {0, 0};
}

void TcxPopupWindow::SetPopupBorderStyle(TcxPopupBorderStyle value) {
  if (value == FPopupBorderStyle) return;
  ShiftChildrenByFrame();
  FPopupBorderStyle = value;
}

// These widths must match what DrawFrame paints: one line or edge for the single and raised
// styles, two nested edges for the double one. Otherwise children would cover the frame or leave a
// gap.
Integer TcxPopupWindow::GetBorderStyleWidth() {
  switch (FPopupBorderStyle) {
    case pbsSingle:
    case pbsRaised: return 1;
    case pbsDouble: return 2;
    default: return 0;
  }
}

// The callers number the sides 0 left, 1 top, 2 right and 3 bottom. The answer here is the same
// for all four.
Integer TcxPopupWindow::GetNonClientSize(Integer side) { return GetBorderStyleWidth() + FBorderSpace; }

TRect TcxPopupWindow::GetContentBounds() {
  TRect r = GetClientRect();
  r.Left += GetNonClientSize(0);
  r.Top += GetNonClientSize(1);
  r.Right -= GetNonClientSize(2);
  r.Bottom -= GetNonClientSize(3);
  return r;
}

// With an owner parent the stored bounds are in its client coordinates and both corners are
// converted. Without one they are taken as screen coordinates already.
TRect TcxPopupWindow::GetOwnerScreenBounds() {
  if (!FOwnerParent) return FOwnerBounds;
  const TPoint topLeft = FOwnerParent->ClientToScreen(TPoint{FOwnerBounds.Left, FOwnerBounds.Top});
  const TPoint bottomRight = FOwnerParent->ClientToScreen(TPoint{FOwnerBounds.Right, FOwnerBounds.Bottom});
  return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

void TcxPopupWindow::InitPopupFont() {
  if (FOwnerParent) GetFont()->Assign(FOwnerParent->GetFont());
}

void TcxPopupWindow::DrawFrame() {
  if (FPopupBorderStyle == pbsNone) return;
  TcxCanvas* canvas = GetCanvas();
  TRect r{0, 0, GetWidth(), GetHeight()};
  switch (FPopupBorderStyle) {
    case pbsSingle: canvas->DrawBorderLines(r, FFrameColor, 1, cxBordersAll); break;
    case pbsRaised: canvas->Draw3DEdge(r, false, false); break;
    case pbsDouble:
      canvas->Draw3DEdge(r, false, true);
      r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      canvas->Draw3DEdge(r, false, false);
      break;
    default: break;
  }
}

void TcxPopupWindow::CalculatePosition(TPoint& position) {
  // Local copies: a flip does not change the stored alignments.
  TcxPopupAlignHorz horz = FAlignHorz;
  TcxPopupAlignVert vert = FAlignVert;
  const TRect owner = GetOwnerScreenBounds();
  const Integer width = GetWidth(), height = GetHeight();
  // Computes the position from the current horz and vert, so it can simply run again after a flip.
  // In the vertical direction the popup lies above or below the owner and lines up with its left
  // or right edge; in the horizontal direction it lies beside the owner and lines up with its top
  // or bottom.
  auto place = [&] {
    if (horz == pahCenter) position.X = (owner.Left + owner.Right - width) / 2;
    if (vert == pavCenter) position.Y = (owner.Top + owner.Bottom - height) / 2;
    if (FDirection == pdVertical) {
      if (horz == pahLeft) position.X = owner.Left;
      if (horz == pahRight) position.X = owner.Right - width;
      if (vert == pavTop) position.Y = owner.Top - height;
      if (vert == pavBottom) position.Y = owner.Bottom;
    } else {
      if (horz == pahLeft) position.X = owner.Left - width;
      if (horz == pahRight) position.X = owner.Right;
      if (vert == pavTop) position.Y = owner.Top;
      if (vert == pavBottom) position.Y = owner.Bottom - height;
    }
  };
  place();
  // The work area is looked up at the owner's edge, not at the popup's corner. The corner of a
  // popup opening upwards or to the left can already lie on a neighbouring monitor, whose area
  // would be the wrong one to fit into. A centred axis keeps the popup's own coordinate.
  TPoint reference = position;
  if (horz == pahLeft) reference.X = owner.Left;
  if (horz == pahRight) reference.X = owner.Right;
  if (vert == pavTop) reference.Y = owner.Top;
  if (vert == pavBottom) reference.Y = owner.Bottom;
  const TRect area = GetWorkAreaAtPoint(reference);
  if (FDirection == pdVertical) {
    // Flips only towards the side with more room. Take an owner from 700 to 720, a work area from
    // 0 to 750 and a height of 80: below, the popup would end at 800, and there is room of 700
    // above against 30 below, so it opens at 620. With equal room a popup meant for below stays
    // there, and one meant for above that does not fit goes below.
    const Boolean moreRoomAbove = owner.Top - area.Top > area.Bottom - owner.Bottom;
    if (vert == pavBottom && position.Y + height > area.Bottom && moreRoomAbove) {
      vert = pavTop;
      place();
    } else if (vert == pavTop && position.Y < area.Top && !moreRoomAbove) {
      vert = pavBottom;
      place();
    }
  } else {
    const Boolean moreRoomLeft = owner.Left - area.Left > area.Right - owner.Right;
    if (horz == pahRight && position.X + width > area.Right && moreRoomLeft) {
      horz = pahLeft;
      place();
    } else if (horz == pahLeft && position.X < area.Left && !moreRoomLeft) {
      horz = pahRight;
      place();
    }
  }
  // Whatever side it opens on, the popup ends inside the work area (the left and top edges win
  // for a popup larger than the area).
  if (position.X + width > area.Right) position.X = area.Right - width;
  if (position.X < area.Left) position.X = area.Left;
  if (position.Y + height > area.Bottom) position.Y = area.Bottom - height;
  if (position.Y < area.Top) position.Y = area.Top;
}

// The order matters: the position depends on the width and height, so the size has to be settled
// before CalculatePosition reads it.
void TcxPopupWindow::ShowPopup() {
  InitPopupFont();
  CalculateSize();
  TPoint position;
  CalculatePosition(position);
  SetBounds(position.X, position.Y, GetWidth(), GetHeight());
  Show();
}

void TcxPopupWindow::CloseUp() { Hide(); }

// ---- Popup hooks ------------------------------------------------------------------------------

namespace {

// Null counts as not being destroyed, so callers that need a live object test for null as well.
Boolean IsBeingDestroyed(TComponent* component) {
  return component && component->GetComponentState().Contains(csDestroying);
}

// Answers null past the end, which the loops below use as their stop condition. The list is read
// afresh at each step, so a loop stays within range when closing a popup shortens the list.
TcxCustomPopupWindow* OpenPopupAt(std::size_t index) {
  const auto& list = Popups().OpenPopups;
  return index < list.size() ? list[index] : nullptr;
}

// Asks for the handle only if there is one, because reading it would otherwise create the window.
// A control that is no window control, or is null, gives null.
HWND ControlWindow(TControl* control) {
  auto* w = dynamic_cast<TWinControl*>(control);
  return w && w->HandleAllocated() ? w->GetHandle() : nullptr;
}

HWND PopupWindowHandle(TcxCustomPopupWindow* popup) {
  return popup->HandleAllocated() ? popup->GetHandle() : nullptr;
}

TCustomForm* OwnerFormOf(TcxCustomPopupWindow* popup) {
  return popup->GetOwnerControl() ? GetParentForm(popup->GetOwnerControl()) : nullptr;
}

// The procedure a swallowing window has for one message: the old one comes back, the message is
// answered 1 without being handled.
LRESULT SwallowingWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The old procedure and the list entry are dealt with before the answer, so the trap works for
  // exactly one message. The iterator is not used after the erase.
  auto& swallowing = Popups().Swallowing;
  for (auto it = swallowing.begin(); it != swallowing.end(); ++it)
    if (it->first == window) {
      SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second));
      swallowing.erase(it);
      return 1;
    }
  return DefWindowProc(window, message, wParam, lParam);
}

// The message being sent to the window reaches nothing but the swallowing procedure.
void SwallowMessage(HWND window) {
  // A call-window hook can watch a message but not stop it. The window's procedure is therefore
  // exchanged from within the hook, just before the message is delivered, and SwallowingWndProc
  // undoes the exchange.
  auto& swallowing = Popups().Swallowing;
  for (const auto& entry : swallowing)
    if (entry.first == window) return;
  // A window that already has the swallowing procedure is left alone. Storing that procedure as
  // the previous one would mean the real one never came back.
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
  if (!previous || previous == SwallowingWndProc) return;
  swallowing.emplace_back(window, previous);
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowingWndProc));
}

// The first window up the parent chain that is no child window.
HWND TopLevelWindowOf(HWND window) {
  while (window && HasChildStyle(window)) window = GetParent(window);
  return window;
}

// Deals with a popup whose own window is being destroyed. Closing the form can free the popup, so
// the link guard is asked before CloseUp is called on it.
void CloseOnDestroy(HWND window) {
  for (std::size_t i = 0; TcxCustomPopupWindow* popup = OpenPopupAt(i); ++i) {
    if (IsBeingDestroyed(popup) || PopupWindowHandle(popup) != window) continue;
    TLinkGuard alive(popup);
    popup->Close();
    if (alive.Alive()) popup->CloseUp();
    return;
  }
}

void CloseOnClose(HWND window) {
  for (std::size_t i = 0; TcxCustomPopupWindow* popup = OpenPopupAt(i); ++i) {
    if (IsBeingDestroyed(popup)) continue;
    TControl* owner = popup->GetOwnerControl();
    if (PopupWindowHandle(popup) == window) {
      TLinkGuard alive(popup);
      if (popup->CloseQuery() && alive.Alive()) popup->CloseUp();
      if (alive.Alive() && !popup->IsVisible() && popup->GetCaptureFocus() && owner && !IsBeingDestroyed(owner))
        if (HWND top = TopLevelWindowOf(ControlWindow(owner))) SendMessage(top, WM_CLOSE, 0, 0);
      return;
    }
    // Reached when the message is for some window other than this popup's. Popups with capture
    // focus are passed over; the first one without it decides, closing if its owner's form is the
    // window being closed or has no window, and the search ends there in either case.
    if (!popup->GetCaptureFocus() && !IsBeingDestroyed(owner)) {
      TCustomForm* form = OwnerFormOf(popup);
      if (!form || !form->HandleAllocated() || form->GetHandle() == window) popup->CloseUp();
      return;
    }
  }
}

// Searches from the top, so it starts with the last opened popup whose owner is the hidden window.
// With A, B and C open and B's owner hidden, C closes, then B, and A stays. The loop gives up if
// the last popup is still the last after its CloseUp, as it would never end otherwise.
void CloseOnOwnerHidden(HWND window) {
  auto& list = Popups().OpenPopups;
  for (std::size_t i = list.size(); i-- > 0;) {
    TcxCustomPopupWindow* popup = list[i];
    TControl* owner = popup->GetOwnerControl();
    if (IsBeingDestroyed(popup) || !owner || IsBeingDestroyed(owner) || ControlWindow(owner) != window) continue;
    // That popup and every popup opened after it, the last first.
    while (list.size() > i) {
      TcxCustomPopupWindow* last = list.back();
      last->CloseUp();
      if (!list.empty() && list.back() == last) break;
    }
    return;
  }
}

void CloseOnAppDeactivation() {
  auto& list = Popups().OpenPopups;
  for (std::size_t i = 0; i < list.size();) {
    TcxCustomPopupWindow* popup = list[i];
    // Posted rather than sent, because the call-window hook sees sent messages only and swallows a
    // caption's deactivation for the form of an open popup's owner.
    if (TCustomForm* form = OwnerFormOf(popup))
      if (form->HandleAllocated()) PostMessage(form->GetHandle(), WM_NCACTIVATE, 0, 0);
    const HWND handle = PopupWindowHandle(popup);
    // The window system tells the windows of their deactivation before the program's: the form
    // the program had active when it lost the activation is the screen's active form.
    const Boolean active = popup->GetActive() || (Screen && Screen->GetActiveCustomForm() == popup);
    // Two kinds of popup survive the loss of activation: one with capture focus that is the active
    // form, and one whose window is disabled, as a modal dialog does to the windows behind it.
    const Boolean stays = (popup->GetCaptureFocus() && active) || (handle && !IsWindowEnabled(handle));
    if (stays) {
      ++i;
      continue;
    }
    TLinkGuard alive(popup);
    popup->CloseUp();
    if (alive.Alive()) popup->NotifyOwnerFocusChanged();
    if (alive.Alive() && popup->IsVisible()) {
      ++i;  // a popup that opened again under its handlers stays
      continue;
    }
    // The handlers run by closing may have changed the list in any way, so the walk starts again.
    // It still ends, because the popup just handled is no longer listed.
    i = 0;
  }
}

// Runs on each position change but acts only if the owner's window has become invisible, since
// such a change can also hide a window. An owner that merely moves leaves its popup open.
void CloseOnOwnerMoved(HWND window) {
  auto& list = Popups().OpenPopups;
  for (std::size_t i = 0; i < list.size();) {
    TcxCustomPopupWindow* popup = list[i];
    TControl* owner = popup->GetOwnerControl();
    const HWND ownerWindow = ControlWindow(owner);
    if (!IsBeingDestroyed(popup) && popup->HandleAllocated() && owner && !IsBeingDestroyed(owner) && ownerWindow &&
        ownerWindow == window && !IsWindowVisible(ownerWindow)) {
      popup->CloseUp();
      if (!popup->IsVisible()) {
        i = 0;
        continue;
      }
    }
    ++i;
  }
}

// While a popup is being shown or closed by a click, the caption deactivation of any window is
// swallowed. At other times only the forms that own an open popup are covered, so their captions
// stay drawn active.
Boolean SwallowsNCDeactivation(HWND window) {
  if (Popups().PopupOperation) return true;
  for (std::size_t i = 0; TcxCustomPopupWindow* popup = OpenPopupAt(i); ++i) {
    TCustomForm* form = OwnerFormOf(popup);
    if (form && form->HandleAllocated() && form->GetHandle() == window) return true;
  }
  return false;
}

// Passes the call on first and returns the next hook's result on every path. The messages are then
// sorted to the Close routines, which may run handlers and change the list.
LRESULT PopupCallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
  TPopupUnit& unit = Popups();
  const LRESULT result = CallNextHookEx(unit.CallWndProcHook, code, wParam, lParam);
  if (code != HC_ACTION) return result;
  const CWPSTRUCT& m = *reinterpret_cast<const CWPSTRUCT*>(lParam);
  // Tested before the check for an empty list, because CloseUp takes its popup off the list first
  // and the activation messages follow while only the lock is left.
  if ((m.message == CM_ACTIVATE || m.message == CM_DEACTIVATE) && unit.ActivationLock > 0) {
    SwallowMessage(m.hwnd);
    return result;
  }
  if (unit.OpenPopups.empty()) return result;
  try {
    switch (m.message) {
      case WM_DESTROY: CloseOnDestroy(m.hwnd); break;
      case WM_CLOSE: CloseOnClose(m.hwnd); break;
      case WM_SHOWWINDOW:
        if (!m.wParam) CloseOnOwnerHidden(m.hwnd);
        break;
      case WM_ACTIVATEAPP:
        if (!m.wParam) CloseOnAppDeactivation();
        break;
      case WM_WINDOWPOSCHANGED: CloseOnOwnerMoved(m.hwnd); break;
      case WM_NCACTIVATE:
        if (!m.wParam && SwallowsNCDeactivation(m.hwnd)) SwallowMessage(m.hwnd);
        break;
      default: break;
    }
  } catch (...) {
    // A hook must not let an exception into the window system's sending.
    if (Application) Application->HandleException(nullptr);
  }
  return result;
}

// Acts only on messages being removed from the queue, as one merely looked at will come by again.
// Turning the message number into 0 makes it a null message that nothing reacts to. A top popup
// with capture focus and its own loop is left out, since RunOwnLoop filters these keys itself.
LRESULT PopupGetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  TPopupUnit& unit = Popups();
  if (code == HC_ACTION && wParam == PM_REMOVE && !unit.OpenPopups.empty()) {
    MSG& msg = *reinterpret_cast<MSG*>(lParam);
    TcxCustomPopupWindow* top = unit.OpenPopups.back();
    if (msg.message == WM_SYSKEYDOWN && !(top->GetCaptureFocus() && top->GetOwnLoop()) &&
        !top->AllowsSysKey(Word(msg.wParam)))
      msg.message = 0;
  }
  return CallNextHookEx(unit.GetMessageHook, code, wParam, lParam);
}

// The owner's form holds the window, or the form's window sits inside another window chain whose
// top-level window holds it.
Boolean IsWindowInOwnerForm(TcxCustomPopupWindow* popup, HWND window) {
  TCustomForm* form = OwnerFormOf(popup);
  if (!form || !form->HandleAllocated()) return false;
  if (IsSelfOrChildWindow(form->GetHandle(), window)) return true;
  // A form that has no parent control but whose window is a child window, such as an MDI child, is
  // looked at through its top-level window. A click anywhere within that window then counts as one
  // on the owner's form.
  if (!form->GetParent() && HasChildStyle(form->GetHandle())) {
    const HWND top = TopLevelWindowOf(form->GetHandle());
    return IsSelfOrChildWindow(top, window);
  }
  return false;
}

// The click went to the frame of the MDI child the owner lies in: its client area, the frame
// itself or a window on it, or another child of the frame.
Boolean IsWindowInMDIFrame(TcxCustomPopupWindow* popup, HWND window) {
  TCustomForm* form = OwnerFormOf(popup);
  if (!form || !form->HandleAllocated() || !window) return false;
  // The parent window of an MDI child is the frame's client window, so the frame is found by
  // comparing client handles across the program's forms.
  const HWND client = GetParent(form->GetHandle());
  if (!client) return false;
  if (window == client) return true;
  for (Integer i = 0; Screen && i < Screen->GetFormCount(); ++i) {
    TForm* frame = Screen->GetForm(i);
    if (frame && frame->GetFormStyle() == fsMDIForm && frame->HandleAllocated() && frame->GetClientHandle() == client)
      return IsSelfOrChildWindow(frame->GetHandle(), window);
  }
  return false;
}

// Whether the click may go on to its window; closes the popups it concerns.
Boolean ProcessOutsideClick(HWND window, UINT message, const TPoint& point) {
  TPopupUnit& unit = Popups();
  Boolean pass = true;
  Boolean ownerArea = false;
  const TShiftState shift = KeyboardStateToShiftState();
  for (std::size_t i = 0; i < unit.OpenPopups.size();) {
    TcxCustomPopupWindow* popup = unit.OpenPopups[i];
    const HWND handle = PopupWindowHandle(popup);
    // A popup with capture focus that is not active is not concerned by the click, and neither is
    // one that was clicked inside.
    if ((popup->GetCaptureFocus() && !popup->GetActive()) || (handle && IsSelfOrChildWindow(handle, window))) {
      ++i;
      continue;
    }
    // A popup can belong to a control on another popup. If that other popup is already closed,
    // this one closes too, wherever the click landed.
    auto* ownerForm = dynamic_cast<TcxCustomPopupWindow*>(OwnerFormOf(popup));
    if (!IsWindowInOwnerForm(popup, window) && !(ownerForm && !ownerForm->IsVisible())) {
      // A click on the frame around the MDI child that owns the popup, or on another child of
      // it, closes the popup too.
      TCustomForm* parentForm = OwnerFormOf(popup);
      if (parentForm && parentForm->GetFormStyle() == fsMDIChild && IsWindowInMDIFrame(popup, window)) {
        TLinkGuard alive(popup);
        // Once one popup has consumed the click, the others are no longer asked, because the test
        // stops at the first false.
        pass = pass && !popup->ConsumesOutsideClick(window, message, point, shift);
        if (alive.Alive()) popup->CloseUp();
        i = alive.Alive() && popup->IsVisible() ? i + 1 : 0;
        continue;
      }
      ++i;
      continue;
    }
    TControl* owner = popup->GetOwnerControl();
    Boolean consumedByOwner = false;
    const HWND ownerWindow = ControlWindow(owner);
    // A left press within the owner's bounds is marked on the popup instead of being held back, so
    // the click still reaches the owner and the flag tells that it closed the popup. The popup is
    // then not asked a second time below.
    if (ownerWindow && IsSelfOrChildWindow(ownerWindow, window) &&
        (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) &&
        IsPointInRect(popup->GetOwnerScreenBounds(), point)) {
      ownerArea = true;
      if (popup->ConsumesOutsideClick(window, message, point, shift)) popup->SetClosedByOwnerClick(true);
      consumedByOwner = true;
    }
    TLinkGuard alive(popup);
    // Closing sets off activation changes. The operation flag lets the hook swallow caption
    // deactivations, and the closing lock makes this popup's Deactivate return at once. The flag's
    // former value is put back instead of false, since a click can be processed while another
    // operation is running.
    const Boolean savedOperation = unit.PopupOperation;
    unit.PopupOperation = true;
    popup->LockClosing(true);
    try {
      if (!consumedByOwner) pass = pass && !popup->ConsumesOutsideClick(window, message, point, shift);
      popup->CloseUp();
      if (ownerArea && (!owner || IsBeingDestroyed(owner) || !ControlWindow(owner) || !IsWindowVisible(ControlWindow(owner))))
        pass = false;
    } catch (...) {
      if (alive.Alive()) popup->LockClosing(false);
      unit.PopupOperation = savedOperation;
      throw;
    }
    if (alive.Alive()) popup->LockClosing(false);
    unit.PopupOperation = savedOperation;
    // A popup that stayed open (its handlers opened it again) is passed over.
    i = alive.Alive() && popup->IsVisible() ? i + 1 : 0;
  }
  return pass;
}

// Looks only at button presses and double clicks, in client and non-client areas; moves and
// releases pass. Answering 1 makes the window system discard the click. If a handler throws, pass
// is still true and the click goes on to its window.
LRESULT PopupMouseHook(int code, WPARAM wParam, LPARAM lParam) {
  TPopupUnit& unit = Popups();
  if (code == HC_ACTION && !unit.OpenPopups.empty()) {
    switch (wParam) {
      case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
      case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: {
        const auto& info = *reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        Boolean pass = true;
        try {
          pass = ProcessOutsideClick(info.hwnd, UINT(wParam), TPoint(info.pt));
        } catch (...) {
          if (Application) Application->HandleException(nullptr);
        }
        if (!pass) return 1;
        break;
      }
      default: break;
    }
  }
  return CallNextHookEx(unit.MouseHook, code, wParam, lParam);
}

void InstallPopupHooks() {
  TPopupUnit& unit = Popups();
  // Hooks the desktop removed from outside (the test desktop's reset) leave stale handles.
  RemoveThreadHook(unit.MouseHook);
  RemoveThreadHook(unit.GetMessageHook);
  RemoveThreadHook(unit.CallWndProcHook);
  InstallThreadHook(unit.CallWndProcHook, WH_CALLWNDPROC, &PopupCallWndProcHook);
  InstallThreadHook(unit.GetMessageHook, WH_GETMESSAGE, &PopupGetMessageHook);
  InstallThreadHook(unit.MouseHook, WH_MOUSE, &PopupMouseHook);
}

// Called after each removal from the list and each release of a lock, so whichever comes last
// takes the hooks out.
void RemovePopupHooksWhenIdle() {
  TPopupUnit& unit = Popups();
  if (!unit.OpenPopups.empty() || unit.ActivationLock > 0) return;
  RemoveThreadHook(unit.MouseHook);
  RemoveThreadHook(unit.GetMessageHook);
  RemoveThreadHook(unit.CallWndProcHook);
}

TPopupUnit::~TPopupUnit() {
  // The windows that the units ending after this one destroy (a popup left open at program end
  // keeps the hooks in place) reach nothing of it.
  RemoveThreadHook(MouseHook);
  RemoveThreadHook(GetMessageHook);
  RemoveThreadHook(CallWndProcHook);
  // The swallowing procedure looks its window up in the list that ends here, so waiting windows
  // get their own procedure back. A window that got yet another procedure in the meantime is left
  // as it is, because restoring would cut that one off.
  for (const auto& [window, previous] : Swallowing)
    if (IsWindow(window) &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC)) == &SwallowingWndProc)
      SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  // The flag is a plain global without a destructor, so it can still be read after the unit's end,
  // by windows that other units destroy later.
  gPopupUnitEnded = true;
}

}  // namespace

// Forces the unit into being at a chosen moment. Whatever static object is built before this call
// ends after the popup unit, and finds the flag set.
void orv::StartPopupUnit() {
  if (!gPopupUnitEnded) Popups();
}

// ---- The drop-down window of the editors ------------------------------------------------------

Boolean IsInOpenPopupList(TControl* control) {
  // Compares addresses only, so the control need not be a popup and null gives false.
  if (gPopupUnitEnded) return false;
  const auto& list = Popups().OpenPopups;
  return control && std::find(list.begin(), list.end(), control) != list.end();
}

void AddToOpenPopupList(TcxCustomPopupWindow* popup) {
  // A popup opens no more once the unit has ended.
  if (gPopupUnitEnded) return;
  auto& list = Popups().OpenPopups;
  if (!popup || std::find(list.begin(), list.end(), popup) != list.end())
    throw EAssertionFailed("Assertion failure (cxContainer, line 999)");
  list.push_back(popup);
  // Only the first popup installs the hooks. Installing drops hooks already in place first, so a
  // popup opened while an activation lock holds them does not double them.
  if (list.size() == 1) InstallPopupHooks();
}

// Taking out a popup that is not listed is an error and throws, so callers ask IsVisible or
// IsInOpenPopupList beforehand.
void RemoveFromOpenPopupList(TcxCustomPopupWindow* popup) {
  if (gPopupUnitEnded) return;
  auto& list = Popups().OpenPopups;
  auto it = std::find(list.begin(), list.end(), popup);
  if (it == list.end()) throw EAssertionFailed("Assertion failure (cxContainer, line 1009)");
  list.erase(it);
  RemovePopupHooksWhenIdle();
}

Boolean ArePopupHooksInstalled() { return !gPopupUnitEnded && Popups().MouseHook != nullptr; }

Integer GetOpenPopupCount() { return gPopupUnitEnded ? 0 : Integer(Popups().OpenPopups.size()); }

TcxCustomPopupWindow* GetOpenPopup(Integer index) {
  if (gPopupUnitEnded) return nullptr;
  const auto& list = Popups().OpenPopups;
  return index >= 0 && index < Integer(list.size()) ? list[std::size_t(index)] : nullptr;
}

// Tells whether an activation lock is held. That covers more than closing, as SetFocusedControl
// takes the same lock.
Boolean IsPopupClosing() { return !gPopupUnitEnded && Popups().ActivationLock > 0; }

// Undoes the stay-on-top style of the base class: CreateParams and Popup decide about that for
// each opening. Key preview lets the form see keys before its focused control does, which KeyDown
// needs for Escape.
TcxCustomPopupWindow::TcxCustomPopupWindow(TControl* ownerControl) : FOwnerControl(ownerControl) {
  SetFormStyle(fsNormal);
  SetKeyPreview(true);
  if (FOwnerControl) FOwnerControl->FreeNotification(this);
}

// The style is made when first asked for, but not during destruction, so the answer can be null
// then. GetViewInfo follows the same rule.
TcxContainerStyle* TcxCustomPopupWindow::GetStyle() {
  if (!FStyle && !GetComponentState().Contains(csDestroying)) {
    FStyle = GetStyleClass().Create(this, false, nullptr, csNormalStyle);
    FStyle->SetOnChanged(TcxContainerStyleChangedEvent(this, &TcxCustomPopupWindow::PopupStyleChanged));
  }
  return FStyle;
}

TcxContainerViewInfo* TcxCustomPopupWindow::GetViewInfo() {
  if (!FViewInfo && !GetComponentState().Contains(csDestroying)) FViewInfo = GetViewInfoClass().Create();
  return FViewInfo;
}

// The destroying state comes first, so nothing freed here is made again on request. Invalidating
// the links tells every guard still on the stack that the popup is gone. The style loses its
// change handler before it is freed, so it cannot call back into a popup that is half taken down.
void TcxCustomPopupWindow::BeforeDestruction() {
  Destroying();
  InvalidateObjectLinks(this);
  if (IsInOpenPopupList(this)) RemoveFromOpenPopupList(this);
  FreeAndNil(FViewInfo);
  if (FStyle) {
    FStyle->SetOnChanged({});
    FreeAndNil(FStyle);
  }
  inherited::BeforeDestruction();
}

TcxCustomPopupWindow::~TcxCustomPopupWindow() {
  // Nothing may stay listed once the object is gone (a popup freed without its teardown).
  if (!gPopupUnitEnded) {
    // Erased directly, because RemoveFromOpenPopupList throws for a popup that is not listed,
    // which is the normal state after BeforeDestruction.
    auto& list = Popups().OpenPopups;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  InvalidateObjectLinks(this);
}

orv::ClassOf<TcxContainerStyle> TcxCustomPopupWindow::GetStyleClass() { return TcxContainerStyle::StaticClass(); }

orv::ClassOf<TcxContainerViewInfo> TcxCustomPopupWindow::GetViewInfoClass() {
  return TcxContainerViewInfo::StaticClass();
}

void TcxCustomPopupWindow::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FOwnerControl) FOwnerControl = nullptr;
  if (component == FFocusedControl) FFocusedControl = nullptr;
}

TCustomForm* TcxCustomPopupWindow::OwnerParentForm() const {
  return FOwnerControl ? GetParentForm(FOwnerControl) : nullptr;
}

// Visible here means listed as open, not that the window shows. The two differ while closing, when
// the popup leaves the list before its window is hidden, and while CreateHandle lists it for a
// moment.
Boolean TcxCustomPopupWindow::IsVisible() const { return IsInOpenPopupList(const_cast<TcxCustomPopupWindow*>(this)); }

Boolean TcxCustomPopupWindow::IsOwnerControlVisible() {
  auto* owner = dynamic_cast<TWinControl*>(FOwnerControl);
  return owner && owner->HandleAllocated() && IsWindowVisible(owner->GetHandle());
}

void TcxCustomPopupWindow::NotifyOwnerFocusChanged() {
  if (auto* container = dynamic_cast<TcxContainer*>(FOwnerControl)) container->FocusChanged();
}

// The locks are counted, so they nest. An unlock without a matching lock is ignored and the count
// never goes below 0. Deactivate reads the count.
void TcxCustomPopupWindow::LockClosing(Boolean lock) {
  if (lock)
    ++FLockCount;
  else if (FLockCount > 0)
    --FLockCount;
}

void TcxCustomPopupWindow::NotifyClosed() {
  if (FOnClosed) FOnClosed(this);
}

void TcxCustomPopupWindow::NotifyClosing() {
  if (FOnClosing) FOnClosing(this);
}

void TcxCustomPopupWindow::NotifyShown() {
  if (FOnShown) FOnShown(this);
}

void TcxCustomPopupWindow::NotifyShowing() {
  if (FOnShowing) FOnShowing(this);
}

// The virtual key codes from VK_PRIOR to VK_DOWN are contiguous: Page Up, Page Down, End, Home and
// the four arrows. Together with F4 they get through with Alt held; the message hook blanks the
// other system keys.
Boolean TcxCustomPopupWindow::AllowsSysKey(Word key) { return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_F4; }

// Unlike CalculatePosition, which moves the popup, this cuts its size so that it keeps its place
// next to the owner.
void TcxCustomPopupWindow::FitToWorkArea(TPoint& position) {
  if (!MustFitWorkArea()) return;
  Integer width = GetWidth(), height = GetHeight();
  const TRect area = GetWorkAreaAtPoint(position);
  if (position.X < area.Left) {
    width -= area.Left - position.X;
    position.X = area.Left;
  }
  // Say the area starts at 0, the popup at -30 and its height is 200: it moves to 0 and is to be
  // 170 high. If the popup insists on 200, the last step moves it back to -30, so its bottom stays
  // at 170, where it meets the owner.
  if (position.Y < area.Top) {
    height -= area.Top - position.Y;
    position.Y = area.Top;
  }
  height = std::min(height, area.Bottom - position.Y);
  SetWidth(std::min(width, area.Right - position.X));
  SetHeight(height);
  // A popup that keeps a larger height than asked for stays with its bottom where it was meant.
  if (GetHeight() != height && position.Y == area.Top) position.Y += height - GetHeight();
}

// Bounds are converted only if the owner's window is a child window and has a parent to convert
// from. Otherwise they are taken as screen coordinates.
TRect TcxCustomPopupWindow::GetOwnerScreenBounds() {
  TRect r = GetOwnerBounds();
  auto* owner = dynamic_cast<TWinControl*>(FOwnerControl);
  TControl* parent = GetOwnerParent();
  if (parent && owner && owner->HandleAllocated() && HasChildStyle(owner->GetHandle())) {
    const TPoint topLeft = parent->ClientToScreen(TPoint{r.Left, r.Top});
    const TPoint bottomRight = parent->ClientToScreen(TPoint{r.Right, r.Bottom});
    r = {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
  }
  return r;
}

// Takes the wanted control if it can have the focus and is a tab stop, then the first such control
// in tab order, and at last the popup itself. The answer is never null.
TWinControl* TcxCustomPopupWindow::ChooseFocusTarget(TWinControl* control) {
  if (!control) return this;
  if (control->CanFocus() && control->GetTabStop()) return control;
  TList list;
  GetTabOrderList(&list);
  for (Integer i = 0; i < list.GetCount(); ++i) {
    auto* c = static_cast<TWinControl*>(list.Get(i));
    if (c->CanFocus() && c->GetTabStop()) return c;
  }
  return this;
}

// A popup without capture focus is always topmost. One with it follows its owner's form, so it
// does not float over other programs when the form does not; without a form it is topmost.
Boolean TcxCustomPopupWindow::IsTopmost() {
  if (!FCaptureFocus) return true;
  TCustomForm* form = OwnerParentForm();
  return !form || (form->HandleAllocated() && (GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST));
}

// Does nothing if the popup is open already or its owner does not show. Size and position are
// worked out before any handler runs, and with an own loop the call returns only after that loop
// has ended.
void TcxCustomPopupWindow::Popup(TWinControl* focusedControl) {
  if (gPopupUnitEnded || IsVisible() || !IsOwnerControlVisible()) return;
  InitPopupFont();
  CalculateSize();
  TPoint position;
  CalculatePosition(position);
  FitToWorkArea(position);
  TLinkGuard self(this);
  TPopupUnit& unit = Popups();
  unit.PopupOperation = true;
  try {
    // Listed before the window shows, so the hooks are in place when the activation moves, and the
    // handlers of NotifyShowing already find the popup open.
    AddToOpenPopupList(this);
    NotifyShowing();
    SetBounds(position.X, position.Y, GetWidth(), GetHeight());
    Show();
    // Only a popup with capture focus looks for a substitute when the wanted control cannot take
    // the focus. Without it the given control is kept as it is, null included.
    FFocusedControl = FCaptureFocus ? ChooseFocusTarget(focusedControl) : focusedControl;
    if (FFocusedControl && FFocusedControl != this) FFocusedControl->FreeNotification(this);
    TWinControl* target = FFocusedControl ? FFocusedControl : this;
    if (target->CanFocus()) target->SetFocus();
    SetWindowPos(GetHandle(), IsTopmost() ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } catch (...) {
    unit.PopupOperation = false;
    throw;
  }
  unit.PopupOperation = false;
  if (!self.Alive()) return;
  // A result left over from the last use would end the popup's own loop in its first round.
  SetModalResult(mrNone);
  NotifyShown();
  if (self.Alive() && FCaptureFocus && FOwnLoop) RunOwnLoop();
}

// Pumps messages until the popup hides, is freed or the program ends. The guard is asked after
// each step that can run handlers, as any of them may free the popup.
void TcxCustomPopupWindow::RunOwnLoop() {
  TLinkGuard self(this);
  while (self.Alive() && GetVisible() && !Application->GetTerminated()) {
    MSG msg;
    // Takes Alt+Enter, Alt itself and Alt+Space out of the queue before they are handled. The
    // message hook leaves popups with their own loop alone, so this is the place where these keys
    // are stopped. Looking first without removing leaves other system keys in the queue.
    if (PeekMessage(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_MENU || msg.wParam == VK_SPACE))
      PeekMessage(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
    // A result set by a handler asks for closing. If CloseQuery refuses, the result is cleared,
    // otherwise the question would come up again with every message.
    if (GetModalResult() != mrNone) {
      if (CloseQuery())
        CloseOnModalResult();
      else
        SetModalResult(mrNone);
      // Waiting for one more message would hang a popup that has closed.
      if (!self.Alive() || !GetVisible()) break;
    }
    Application->HandleMessage();
  }
}

void TcxCustomPopupWindow::CloseUp() {
  if (!IsVisible()) return;
  TLinkGuard self(this);
  TPopupUnit& unit = Popups();
  {
    // Held until the window is hidden and the mouse released, so the activation messages caused by
    // this are swallowed. It also keeps the hooks alive after the list has become empty.
    TActivationLock lock;
    // Done before any handler runs: a CloseUp called from a handler finds the popup no longer
    // listed and returns at its first line.
    RemoveFromOpenPopupList(this);
    NotifyClosing();
    if (!self.Alive()) return;
    if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
    Hide();
    NotifyClosed();
    if (!self.Alive()) return;
    // A hidden window that kept the mouse capture would go on receiving the mouse input meant for
    // others. A capture held outside the popup is left alone.
    HWND capture = GetCapture();
    if (capture && HandleAllocated() && IsSelfOrChildWindow(FHandle, capture)) ReleaseCapture();
  }
  // The owner's form shows its caption inactive once no popup keeps it drawn active, unless it
  // is active: the active window, or the active child of the active MDI frame.
  TCustomForm* form = OwnerParentForm();
  if (unit.OpenPopups.empty() && form && form->HandleAllocated() && form->GetFormStyle() != fsMDIForm &&
      GetActiveWindow() != form->GetHandle() && !(IsMDIChildForm(form) && IsFormActive(form)))
    SendMessage(form->GetHandle(), WM_NCACTIVATE, 0, 0);
}

// Moving the focus within the popup also sends activation messages. The lock has the hook swallow
// them.
bool TcxCustomPopupWindow::SetFocusedControl(TWinControl* control) {
  TActivationLock lock;
  return inherited::SetFocusedControl(control);
}

// For closing from within the popup's own handlers: the work waits in the queue until they have
// returned. Without a window there is nothing to post to and nothing happens.
void TcxCustomPopupWindow::PostCloseUp() {
  if (HandleAllocated()) PostMessage(FHandle, CM_CLOSEUPPOPUPWINDOW, 0, 0);
}

// The window's styles are fixed at its creation, so a changed setting needs a new window. The
// focused control is noted before closing, so that it can be handed to Popup again. A closed popup
// gets its window rebuilt as well but stays closed.
void TcxCustomPopupWindow::Reopen() {
  const Boolean wasOpen = IsVisible();
  TWinControl* target = FFocusedControl;
  TLinkGuard self(this);
  if (wasOpen) CloseUp();
  if (!self.Alive()) return;
  if (HandleAllocated()) RecreateWnd();
  if (wasOpen) Popup(target);
}

void TcxCustomPopupWindow::SetCaptureFocus(Boolean value) {
  if (value == FCaptureFocus) return;
  FCaptureFocus = value;
  Reopen();
}

void TcxCustomPopupWindow::SetTopmostWithParent(Boolean value) {
  if (value == FTopmostWithParent) return;
  FTopmostWithParent = value;
  Reopen();
}

void TcxCustomPopupWindow::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_CLOSEUPPOPUPWINDOW: {
      TLinkGuard self(this);
      {
        TActivationLock lock;
        CloseUp();
      }
      if (!self.Alive()) return;
      if (auto* owner = dynamic_cast<TWinControl*>(FOwnerControl))
        if (owner->HandleAllocated()) SendMessage(owner->GetHandle(), WM_SETFOCUS, 0, 0);
      return;
    }
    case CM_SHOWPOPUPWINDOW: Popup(FFocusedControl); return;
    // Kept away from the base class, which would close the popup whenever the program is
    // deactivated. CloseOnAppDeactivation decides this instead and lets some popups stay.
    case WM_ACTIVATEAPP: return;
    case WM_ERASEBKGND:
      if (!ErasesBackground()) {
        message.Result = 1;
        return;
      }
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      inherited::Dispatch(message);
      // The message carries the child control that the mouse entered or left; null stands for the
      // popup itself.
      TControl* control = reinterpret_cast<TControl*>(message.LParam);
      if (!control) control = this;
      if (message.Msg == CM_MOUSEENTER)
        MouseEnter(control);
      else
        MouseLeave(control);
      return;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

void TcxCustomPopupWindow::AdjustClientRect(TRect& rect) {
  inherited::AdjustClientRect(rect);
  // A view info that was never calculated leaves the whole client area to the children.
  if (TcxContainerViewInfo* viewInfo = GetViewInfo())
    if (!RectIsEmpty(viewInfo->ClientRect)) rect = viewInfo->ClientRect;
}

void TcxCustomPopupWindow::CreateHandle() {
  // The hooks treat the messages of a window being made as a popup's.
  const Boolean listed = IsVisible();
  // A popup that is being opened is listed already, and adding it twice would throw. The entry
  // made here is taken back on both ways out, but only if it is still there.
  if (!listed) AddToOpenPopupList(this);
  try {
    inherited::CreateHandle();
  } catch (...) {
    if (!listed && IsVisible()) RemoveFromOpenPopupList(this);
    throw;
  }
  if (!listed && IsVisible()) RemoveFromOpenPopupList(this);
}

void TcxCustomPopupWindow::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // With capture focus the window is a real popup window owned by the form's window, so the window
  // system keeps it above the form. Without it, it is created as a child of the hidden message
  // window, and CreateWnd then moves it to the desktop.
  if (FCaptureFocus) {
    params.Style = (params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
    TCustomForm* form = OwnerParentForm();
    if (form && form->HandleAllocated()) params.WndParent = form->GetHandle();
    if (FTopmostWithParent &&
        (!form || (form->HandleAllocated() && (GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST))))
      params.ExStyle |= WS_EX_TOPMOST;
  } else {
    params.Style = WS_CHILD;
    params.ExStyle |= WS_EX_TOOLWINDOW;
    if (TcxMessageWindow* window = GetHiddenMessageWindow()) params.WndParent = window->GetHandle();
  }
  // Set last, because the branch without capture focus overwrites all style bits.
  params.Style |= WS_CLIPCHILDREN;
}

void TcxCustomPopupWindow::CreateWnd() {
  inherited::CreateWnd();
  // Shown on the desktop without ever taking the activation.
  if (!FCaptureFocus) ::SetParent(FHandle, nullptr);
}

void TcxCustomPopupWindow::Deactivate() {
  // A locked popup ignores the loss of activation completely; even the inherited handling is
  // skipped.
  if (FLockCount > 0) return;
  TLinkGuard self(this);
  // Goes past TcxPopupWindow::Deactivate, which would close the popup at once, before the loop
  // below can look at which window is active now.
  TCustomForm::Deactivate();
  if (!self.Alive() || gPopupUnitEnded) return;
  auto& list = Popups().OpenPopups;
  // Closes from the top down and stops at the popup that has become active: with A and B open and
  // A clicked, B closes and A ends the walk. Disabled and locked popups are skipped. One CloseUp
  // may take several entries off the list, hence the test of the index against its size.
  for (Integer i = Integer(list.size()) - 1; i >= 0; --i) {
    if (i >= Integer(list.size())) continue;
    TcxCustomPopupWindow* popup = list[std::size_t(i)];
    if (popup->HandleAllocated() && GetActiveWindow() == popup->GetHandle()) break;
    if ((!popup->HandleAllocated() || IsWindowEnabled(popup->GetHandle())) && popup->FLockCount == 0)
      popup->CloseUp();
    if (!self.Alive()) return;
  }
  if (!list.empty()) CloseUp();
}

// If something in the popup holds the mouse, as during a drag, Escape only ends that. The key is
// set to 0 so the same press does nothing further; the next Escape takes the normal way.
void TcxCustomPopupWindow::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_ESCAPE && IsVisible() && HandleAllocated()) {
    HWND capture = GetCapture();
    if (capture && IsSelfOrChildWindow(FHandle, capture)) {
      ReleaseCapture();
      key = 0;
      return;
    }
  }
  inherited::KeyDown(key, shift);
}

// The shortcuts of the owner's form keep working while the popup has the focus. Comparing with
// this prevents endless recursion if the owner lies on the popup itself.
bool TcxCustomPopupWindow::IsShortCut(TMessage& message) {
  if (inherited::IsShortCut(message)) return true;
  TCustomForm* form = OwnerParentForm();
  return form && form != this && form->IsShortCut(message);
}

bool TcxCustomPopupWindow::Focused() {
  return IsVisible() && FCaptureFocus && HandleAllocated() && IsSelfOrChildWindow(FHandle, GetFocus());
}

// The inherited painting is not called, so the frame of TcxPopupWindow is not drawn; the view info
// paints everything. It is null only during destruction.
void TcxCustomPopupWindow::Paint() {
  TcxContainerViewInfo* viewInfo = GetViewInfo();
  if (!viewInfo) return;
  TcxCanvas* canvas = GetCanvas();
  canvas->SetFontHandle(GetFont()->GetHandle());
  canvas->SetFontColor(GetFont()->GetColor());
  viewInfo->PaintOn(canvas);
}

// Hiding the popup can leave the focus on the owner's form itself. It is then passed on to the
// owner control; a focus that has gone anywhere else is not touched.
void TcxCustomPopupWindow::VisibleChanged() {
  if (!FCaptureFocus || !FOwnerControl || GetVisible()) return;
  TCustomForm* form = OwnerParentForm();
  auto* owner = dynamic_cast<TWinControl*>(FOwnerControl);
  if (form && owner && form->HandleAllocated() && GetFocus() == form->GetHandle() && owner->CanFocus() &&
      !form->GetComponentState().Contains(csDesigning))
    owner->SetFocus();
}

// ---- Drag images --------------------------------------------------------------------------------

TcxCustomDragImage::TcxCustomDragImage() {
  // The form has no extent until InitBounds gives it one. An alpha value of 180 out of 255 makes
  // it about 70 percent opaque, so the target under it can be seen.
  SetBounds(0, 0, 0, 0);
  SetAlphaBlend(true);
  SetAlphaBlendValue(180);
}

// The image is owned by the given form or else by the active one, which keeps it above that
// window. CS_SAVEBITS lets the window system keep the pixels underneath, so moving the image
// causes less repainting.
void TcxCustomDragImage::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  TCustomForm* parent = FPopupParent ? FPopupParent : (Screen ? Screen->GetActiveForm() : nullptr);
  if (parent && parent != this) params.WndParent = parent->GetHandle();
  params.WindowClass.style |= CS_SAVEBITS;
}

void TcxCustomDragImage::SetPopupParent(TCustomForm* value) {
  if (value == FPopupParent) return;
  if (FPopupParent) FPopupParent->RemoveFreeNotification(this);
  FPopupParent = value;
  if (FPopupParent) FPopupParent->FreeNotification(this);
}

void TcxCustomDragImage::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND: message.Result = 1; return;
    // The image never catches the mouse: the window underneath gets it.
    case WM_NCHITTEST: message.Result = HTTRANSPARENT; return;
    default: break;
  }
  inherited::Dispatch(message);
}

// Stores the hot spot relative to the corner of the rectangle. For a rectangle starting at 100,50
// and a hot spot at 110,55 this is 10,5, and MoveTo with 300,200 then puts the corner at 290,195.
void TcxCustomDragImage::InitBounds(const TRect& rect, const TPoint& hotSpot) {
  SetBounds(GetLeft(), GetTop(), rect.Width(), rect.Height());
  FHotSpot = {hotSpot.X - rect.Left, hotSpot.Y - rect.Top};
}

void TcxCustomDragImage::MoveTo(const TPoint& position) {
  HandleNeeded();
  SetBounds(position.X - FHotSpot.X, position.Y - FHotSpot.Y, GetWidth(), GetHeight());
}

// Asks the window itself, because SetShowing shows and hides it directly and the form's own
// Visible does not follow.
Boolean TcxCustomDragImage::GetShowing() { return HandleAllocated() && IsWindowVisible(FHandle); }

void TcxCustomDragImage::SetShowing(Boolean value) {
  if (value == GetShowing()) return;
  if (value) {
    // Shown without taking the activation, which would disturb the drag in progress. Update paints
    // at once instead of waiting for the queue to run empty.
    ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
    Update();
  } else if (HandleAllocated()) {
    ShowWindow(FHandle, SW_HIDE);
  }
}

Boolean TcxCustomDragImage::CanUseAlphaBlend() { return GetAlphaBlend() && LayeredWindowsAvailable(); }

TcxDragImage::TcxDragImage() : FImage(new TcxBitmap(0, 0, pf32bit)) {}

TcxDragImage::~TcxDragImage() { orv::Free(FImage); }

void TcxDragImage::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  inherited::SetBounds(left, top, width, height);
  // Constructing forms set their bounds before the image exists.
  if (FImage) FImage->SetSize(GetWidth(), GetHeight());
}

TcxCanvas* TcxDragImage::GetImageCanvas() { return FImage->GetCanvas(); }

void TcxDragImage::Paint() {
  inherited::Paint();
  if (FImage->GetWidth() > 0 && FImage->GetHeight() > 0)
    BitBlt(TCustomForm::GetCanvas()->GetHandle(), 0, 0, FImage->GetWidth(), FImage->GetHeight(),
           FImage->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// ---- Size frame -------------------------------------------------------------------------------

TcxSizeFrame::TcxSizeFrame(Integer frameWidth) : FFrameWidth(frameWidth), FRegion(new TcxRegion) {
  SetAlphaBlend(false);
  // An 8 x 8 checker of black and white.
  static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  // Rows of a one-bit bitmap are word aligned, so each row of 8 pixels takes a whole WORD. Bits of
  // 0 come out in the text colour and bits of 1 in the background colour, which is why Paint sets
  // both before filling.
  FPatternBitmap = CreateBitmap(8, 8, 1, 1, kChecker);
  FPatternBrush = CreatePatternBrush(FPatternBitmap);
}

TcxSizeFrame::~TcxSizeFrame() {
  orv::Free(FRegion);
  if (FPatternBrush) DeleteObject(FPatternBrush);
  if (FPatternBitmap) DeleteObject(FPatternBitmap);
}

// The region becomes the full rectangle first, since SetBounds then cuts the inside out of it. In
// the other order the frame would be cut from the region of the previous call.
void TcxSizeFrame::SetFrameRect(const TRect& rect) {
  HandleNeeded();
  FRegion->CombineWith(new TcxRegion(0, 0, rect.Width(), rect.Height()), roSet);
  SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void TcxSizeFrame::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  inherited::SetBounds(left, top, width, height);
  // A rectangle too small for two frame widths keeps the window region it had.
  if (FRegion && HandleAllocated() && 2 * FFrameWidth < GetWidth() && 2 * FFrameWidth < GetHeight())
    UpdateWindowRegion();
}

// Turns the full rectangle into a frame. For 100 x 60 and a frame width of 4, the four shifted
// copies have 4..96 by 4..56 in common; taking that away leaves a border 4 wide on each side. With
// FFillSelection the rectangle stays whole.
void TcxSizeFrame::UpdateWindowRegion() {
  if (!FFillSelection) {
    // The inner part: the region intersected with itself moved by the frame width each way.
    auto* inner = new TcxRegion;
    inner->CombineWith(FRegion, roSet, false);
    const Integer w = FFrameWidth;
    const TPoint shifts[4] = {{w, 0}, {0, w}, {-w, 0}, {0, -w}};
    for (const TPoint& shift : shifts) {
      auto* moved = new TcxRegion;
      moved->CombineWith(FRegion, roSet, false);
      moved->Offset(shift);
      inner->CombineWith(moved, roIntersect);
    }
    FRegion->CombineWith(inner, roSubtract);
  }
  // Setting a window region makes the window redraw, so it is skipped if the window already has an
  // equal one. GetWindowRgn answers ERROR for a window without a region, which counts as
  // different.
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  const Boolean hasRegion = GetWindowRgn(FHandle, current) != ERROR;
  const Boolean same = hasRegion && FRegion->IsEqualHandle(current);
  DeleteObject(current);
  if (same) return;
  // The window takes ownership of the copy.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(copy, FRegion->GetHandle(), nullptr, RGN_COPY);
  SetWindowRgn(FHandle, copy, TRUE);
}

// The brush has no colours of its own and takes those of the device context. The former ones are
// put back because the context belongs to the canvas.
void TcxSizeFrame::Paint() {
  HDC dc = TCustomForm::GetCanvas()->GetHandle();
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
  const RECT r = GetClientRect();
  FillRect(dc, &r, FPatternBrush);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}

// ---- Drop arrow -------------------------------------------------------------------------------

TcxDragAndDropArrow::TcxDragAndDropArrow(Boolean transparent) : FTransparent(transparent) {
  // The base class turns alpha blending on. The arrow is drawn opaque and gets its shape from a
  // transparent colour instead, where layered windows exist; ShowAt cuts a window region in the
  // other cases.
  SetAlphaBlend(false);
  if (FTransparent && LayeredWindowsAvailable()) {
    SetTransparentColorValue(GetTransparentColor());
    SetTransparentColor(true);
  }
}

Boolean TcxDragAndDropArrow::UsesColorKey() { return FTransparent && LayeredWindowsAvailable(); }

void TcxDragAndDropArrow::ShowAt(TControl* site, const TRect& targetRect, TcxArrowPlace place,
                                 const TRect& boundingRect) {
  TRect r = GetDragAndDropArrowBounds(targetRect, boundingRect, place);
  if (site) {
    const TPoint topLeft = site->ClientToScreen(TPoint{r.Left, r.Top});
    r = {topLeft.X, topLeft.Y, topLeft.X + r.Width(), topLeft.Y + r.Height()};
  }
  HandleNeeded();
  // Comes before the drawing, because changing the bounds also resizes the image that the arrow is
  // drawn into.
  SetBoundsRect(r);
  const TRect local{0, 0, r.Width(), r.Height()};
  TcxCanvas* canvas = GetImageCanvas();
  // What the arrow leaves uncovered keeps the transparent colour. The window system leaves it out
  // when the colour key is in use; otherwise the region below cuts it away.
  canvas->FillRect(local, GetTransparentColor());
  DrawDragAndDropArrow(canvas, local, place);
  if (!UsesColorKey()) {
    TcxArrowPoints points;
    GetDragAndDropArrowPoints(local, place, points, 1);
    // The region is handed over to the window system by SetWindowRgn, so it is not deleted here.
    HRGN region = CreatePolygonRgn(points.data(), Integer(points.size()), WINDING);
    SetWindowRgn(FHandle, region, TRUE);
  }
  Invalidate();
}

// ---- Hint window ------------------------------------------------------------------------------

void ShowHintWindow(THintWindow* window, const TRect& rect, const AnsiString& text) {
  if (!window) return;
  if (!MonitorFromPoint(POINT{rect.Left, rect.Top}, MONITOR_DEFAULTTONEAREST)) return;
  window->ActivateHint(rect, text);
}

TcxBaseHintWindow::TcxBaseHintWindow(TComponent* owner) : THintWindow(owner) {}

// A standard hint keeps the inherited style untouched. The hint's own style drops the border if
// none is wanted and is created topmost.
void TcxBaseHintWindow::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  if (FStandardHint) return;
  if (!FBorder) params.Style &= ~DWORD(WS_BORDER);
  params.ExStyle |= WS_EX_TOPMOST;
}

void TcxBaseHintWindow::Dispatch(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND && !FNeedEraseBackground) {
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

// Moves the hint into the work area without changing its size. With a right edge at 800 and a
// width of 100, a left of 750 becomes 700. With a width of 900 it would become -100, and the outer
// max brings it back to the area's left edge, so the start of the text shows.
void TcxBaseHintWindow::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  const TRect area = GetWorkAreaAtPoint(TPoint{left, top});
  left = std::max(std::min(left, area.Right - width), area.Left);
  top = std::max(std::min(top, area.Bottom - height), area.Top);
  inherited::SetBounds(left, top, width, height);
}

void TcxBaseHintWindow::ResetWindowRegion() {
  if (HandleAllocated()) SetWindowRgn(FHandle, nullptr, TRUE);
}

void TcxBaseHintWindow::ShowNoActivate() { ShowWindow(GetHandle(), SW_SHOWNOACTIVATE); }

// The user's system setting comes first: with tooltip animation off, or if it cannot be read, even
// an explicitly chosen style gives none. Automatic follows the fade setting, and a failed query
// leaves it FALSE, which means sliding.
TcxHintAnimate TcxBaseHintWindow::GetEffectiveAnimationStyle() {
  if (FAnimationStyle == cxhaNone) return cxhaNone;
  BOOL animation = FALSE;
  if (!SystemParametersInfo(SPI_GETTOOLTIPANIMATION, 0, &animation, 0) || !animation) return cxhaNone;
  if (FAnimationStyle != cxhaAuto) return FAnimationStyle;
  BOOL fade = FALSE;
  SystemParametersInfo(SPI_GETTOOLTIPFADE, 0, &fade, 0);
  return fade ? cxhaFadeIn : cxhaSlideDownward;
}

void TcxBaseHintWindow::ActivateHint(TRect rect, const AnsiString& hint) {
  if (!MonitorFromPoint(POINT{rect.Left, rect.Top}, MONITOR_DEFAULTTONEAREST)) return;
  if (FStandardHint) {
    inherited::ActivateHint(rect, hint);
    return;
  }
  // Caption and bounds are set while the window is still hidden, so the first thing shown is the
  // finished hint. The call after them puts it on top without activating it.
  SetCaption(hint);
  SetBoundsRect(rect);
  SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // PrepareShow runs once on either path: before the animation when OsWinXP is set, and after it
  // otherwise, where the window region is also reset before animating.
  if (OsWinXP) PrepareShow();
  // Longer texts appear at once: 99 bytes are still animated, 100 are not.
  if (hint.size() < 100 && AnimateWindowAvailable()) {
    static const DWORD kFlags[] = {AW_HOR_POSITIVE, AW_HOR_NEGATIVE, AW_VER_POSITIVE, AW_VER_NEGATIVE, AW_CENTER,
                                   AW_HIDE,         AW_ACTIVATE,     AW_BLEND};
    const TcxHintAnimate style = GetEffectiveAnimationStyle();
    // Styles before cxhaAuto are used as an index into kFlags, so the order of the enumeration
    // must match that of the table. The others skip the animation, and ShowNoActivate brings the
    // window up.
    if (style < cxhaAuto) {
      if (!OsWinXP) ResetWindowRegion();
      AnimateWindow(FHandle, FAnimationDelay, kFlags[style] | AW_SLIDE);
    }
  }
  if (!OsWinXP) PrepareShow();
  ShowNoActivate();
  Invalidate();
}
