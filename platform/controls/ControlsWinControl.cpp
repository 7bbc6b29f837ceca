// TWinControl: the window handle and the one window procedure, bounds and alignment of the
// children, focus and tab order, keys, reflected notifications, the cursor and painting.
#include "platform/controls/Controls.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/controls/ControlProperties.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Forms.h"
#include "platform/controls/UserControls.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/User.h"

using namespace orv::controls_internal;

namespace {

// CreateWnd sets this just before CreateWindowEx, because the system sends the first messages
// before that call returns, when the window has no property to look its control up by. The first
// message without a property takes the pointer and clears it, so that a window created by a
// handler meanwhile is not tied to the same control.
TWinControl* gCreationControl = nullptr;

// The walks of DestroyHandle under way over a control's children, each with the flag that the
// control's free sets.
std::vector<std::pair<const TWinControl*, bool*>> gChildHandlesWalks;

// Registers a walk for the length of a scope. The destructor pops the last entry without looking
// for its own, so walks must end in the reverse order of their start, as stack objects do. A copy
// would pop twice, hence no copying. The flag is a local of DestroyHandle and has to live as long
// as the entry.
class TChildHandlesWalk {
 public:
  TChildHandlesWalk(const TWinControl* control, bool* freed) { gChildHandlesWalks.emplace_back(control, freed); }
  ~TChildHandlesWalk() { gChildHandlesWalks.pop_back(); }
  TChildHandlesWalk(const TChildHandlesWalk&) = delete;
  TChildHandlesWalk& operator=(const TChildHandlesWalk&) = delete;
};

// The two wheel messages lie within the mouse range but carry screen coordinates, while the others
// carry client ones. Hit-testing them as client points in IsControlMouseMsg would pick the wrong
// child, so they stay with the window.
bool HasMouseMessageCoordinates(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL; }

// Lowers the window origin, which moves the drawing right and down. With an origin of 0,0 and a
// child at 30,10 the origin becomes -30,-10, and what the child draws at 0,0 lands on 30,10 of its
// parent. The shift is relative to the present origin; the caller undoes it with RestoreDC.
void MoveWindowOrg(HDC dc, Integer dx, Integer dy) {
  POINT p;
  GetWindowOrgEx(dc, &p);
  SetWindowOrgEx(dc, p.X - dx, p.Y - dy, nullptr);
}

// Lists are made on first use, so a null pointer stands for an empty list and readers have to test
// the pointer before the count.
void ListAdd(TList*& list, void* item) {
  if (!list) list = new TList;
  list->Add(item);
}

// The list goes with its last entry. A loop that runs handlers must therefore test the pointer
// again after them, as PaintControls and DestroyHandle do.
void ListRemove(TList*& list, void* item) {
  if (!list) return;
  list->Remove(item);
  if (list->GetCount() == 0) FreeAndNil(list);
}

// Tells whether c1 is placed before c2 among controls of one alignment: the one nearer the shared
// edge goes first. Of two alBottom controls ending at 100 and 80, the one at 100 is placed first
// and stays lowest. On a tie, c1 goes after c2 at the top and left, but before it at the bottom
// and right. The default appends, so other alignments keep the order in which they were collected.
bool InsertBefore(TControl* c1, TControl* c2, TAlign align) {
  switch (align) {
    case alTop: return c1->GetTop() < c2->GetTop();
    case alBottom: return c1->GetTop() + c1->GetHeight() >= c2->GetTop() + c2->GetHeight();
    case alLeft: return c1->GetLeft() < c2->GetLeft();
    case alRight: return c1->GetLeft() + c1->GetWidth() >= c2->GetLeft() + c2->GetWidth();
    default: return false;
  }
}

}  // namespace

// The one window procedure of every control's window class.
LRESULT ControlWndProcImpl(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = static_cast<TWinControl*>(GetProp(window, kControlProp));
  if (!control) {
    control = gCreationControl;
    if (!control) return DefWindowProc(window, msg, wParam, lParam);
    gCreationControl = nullptr;
    control->FHandle = window;
    SetProp(window, kControlProp, control);
  }
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  control->MainWndProc(m);
  // The property is needed up to the very last message, so it goes after the control has handled
  // it. The control may have been freed by then, which is why just the window and the local
  // message are used from here on.
  if (msg == WM_NCDESTROY) RemoveProp(window, kControlProp);
  return m.Result;
}

// ---- TWinControl ------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner), FBrush(new TBrush) {
  FBrush->SetColor(FColor);
}

// The lists hold plain pointers, so freeing them does not free the controls in them.
// BeforeDestruction has already dealt with children and docked clients.
TWinControl::~TWinControl() {
  orv::Free(FDockClients);
  FBrush->Free();
  orv::Free(FControls);
  orv::Free(FWinControls);
  orv::Free(FTabList);
}

// Takes the control apart in a fixed order. Destroying comes first because later steps test
// csDestroying: AlignControl then does nothing, and DestroyWindowHandle unties a window that
// outlives the call. The control's own window goes before the children are freed, and
// DestroyHandle has destroyed theirs if it was the way in.
void TWinControl::BeforeDestruction() {
  Destroying();
  // One control can have several walks under way, when a handler inside one starts another, so the
  // loop does not stop at the first match.
  for (const auto& [control, freed] : gChildHandlesWalks)
    if (control == this) *freed = true;
  // Docked clients stay where they are, no longer docked.
  if (FDockClients)
    for (Integer i = 0; i < FDockClients->GetCount(); ++i)
      static_cast<TControl*>(FDockClients->Get(i))->FHostDockSite = nullptr;
  if (FDockClients) FDockClients->Clear();
  if (FParent) RemoveFocus(true);
  if (FHandle) DestroyWindowHandle();
  // Children go with their parent, whoever owns them.
  for (Integer n = GetControlCount(); n > 0; n = GetControlCount()) {
    // Freeing a child may free its siblings too, so the count is read again after each one. Taking
    // from the end keeps the index valid. Remove clears the child's FParent first, so its own
    // BeforeDestruction skips RemoveFocus and finds no parent to go back to.
    TControl* child = GetControl(n - 1);
    Remove(child);
    child->Free();
  }
  inherited::BeforeDestruction();
}

// The way in for messages from the system. No exception may pass through the system's code that
// called the window procedure, so it ends here and goes to Application. EnterDispatch holds back a
// free of this control asked for by a handler; LeaveDispatch may carry it out, so nothing touches
// the object after it.
void TWinControl::MainWndProc(TMessage& message) {
  EnterDispatch();
  try {
    FWindowProc(message);
  } catch (...) {
    FreeDeviceContexts();
    if (Application)
      Application->HandleException(this);
    LeaveDispatch();
    return;
  }
  FreeDeviceContexts();
  LeaveDispatch();
}

// Sees a message before Dispatch does. Returning from a case keeps it from Dispatch and so from
// the default handling; breaking out hands it on to the inherited WndProc.
void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = GetParentForm(this);
      // When the form refuses the focus change the message ends here, and WMSetFocus does not run.
      if (form && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      if (FControlState.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST: {
      inherited::WndProc(message);
      // HTTRANSPARENT would send the mouse to a window underneath. If a child without a window of
      // its own lies at the point, this window has to claim the mouse as HTCLIENT, since such a
      // child gets its messages through IsControlMouseMsg.
      if (message.Result == HTTRANSPARENT &&
          ControlAtPos(ScreenToClient({GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}), false))
        message.Result = HTCLIENT;
      return;
    }
    case WM_CANCELMODE:
      // A child without a window captures the mouse through this window, so the system tells the
      // window alone that the capture is cancelled. The child that really holds it has to be told
      // from here.
      if (FHandle && GetCapture() == FHandle && gCaptureControl && gCaptureControl->GetParent() == this)
        gCaptureControl->Perform(WM_CANCELMODE, 0, 0);
      break;
    default:
      if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && HasMouseMessageCoordinates(message.Msg) &&
          IsControlMouseMsg(message)) {
        // The plain DefWindowProc is called, not FDefWndProc: the click belonged to the child, and
        // the window class's own procedure must not act on it as if it were its own. FHandle is
        // tested again because the child's handler may have destroyed the window.
        if (message.Result == 0 && FHandle) DefWindowProc(FHandle, message.Msg, message.WParam, message.LParam);
        return;
      }
      if (message.Msg >= WM_KEYFIRST && message.Msg <= WM_KEYLAST && gDrag.Control && gDrag.Active) {
        // While dragging, Escape cancels the drag and Ctrl or Shift let the target answer again
        // (a copy cursor); no key reaches the focused control.
        if (message.Msg == WM_KEYDOWN || message.Msg == WM_KEYUP) {
          if (message.WParam == VK_ESCAPE && message.Msg == WM_KEYDOWN) {
            CancelDrag();
          } else if (message.WParam == VK_CONTROL || message.WParam == VK_SHIFT) {
            POINT p;
            GetCursorPos(&p);
            DragTo(p);
          }
        }
        return;
      }
      break;
  }
  inherited::WndProc(message);
}

// Three kinds of message meet here: WM_ messages, CN_ messages that a parent window sent back to
// the control they concern, and CM_ messages the controls send one another. A case that returns
// has to call DefaultHandler or the inherited Dispatch itself if the default is still wanted; a
// break falls through to the inherited Dispatch.
void TWinControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: WMPaint(message); return;
    case WM_ERASEBKGND: WMEraseBkgnd(message); return;
    case WM_SIZE: WMSize(message); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChangedWin(message); return;
    case WM_SETCURSOR: WMSetCursor(message); return;
    case WM_KEYDOWN: WMKeyDown(message); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(message); return;
    case WM_KEYUP: WMKeyUp(message); return;
    case WM_SYSKEYUP: WMSysKeyUp(message); return;
    case WM_CHAR: WMChar(message); return;
    case WM_COMMAND: WMCommand(message); return;
    case WM_NOTIFY: WMNotify(message); return;
    case WM_DRAWITEM: WMDrawItem(message); return;
    case WM_MEASUREITEM: WMMeasureItem(message); return;
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL: WMScroll(message); return;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The system asks the parent window for the colors of a child and names the child's window
      // in LParam. The question goes on to the child under CN_BASE plus the message number, so
      // that the child answers with its own font and brush below.
      if (TWinControl* child = FindControl(reinterpret_cast<HWND>(message.LParam))) {
        message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
        return;
      }
      break;
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
      // The system paints with the returned brush but does not take it over. It stays the property
      // of FBrush, which has to be alive while the window paints.
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      SetTextColor(dc, ColorToRGB(FFont->GetColor()));
      SetBkColor(dc, ColorToRGB(FBrush->GetColor()));
      message.Result = reinterpret_cast<LRESULT>(FBrush->GetHandle());
      return;
    }
    case WM_NCDESTROY: WMNCDestroy(message); return;
    case WM_SETFOCUS: WMSetFocus(message); return;
    case WM_KILLFOCUS: WMKillFocus(message); return;
    case WM_MOUSEWHEEL: WMMouseWheelWin(message); return;
    case CN_KEYDOWN: CNKeyDown(message); return;
    case CN_KEYUP: CNKeyUp(message); return;
    case CN_CHAR: CNChar(message); return;
    case CN_SYSKEYDOWN: CNSysKeyDown(message); return;
    case CN_SYSCHAR: CNSysChar(message); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(message); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(message); return;
    case CM_SHOWINGCHANGED: CMShowingChanged(message); return;
    case CM_COLORCHANGED: CMColorChanged(message); return;
    case CM_FONTCHANGED: CMFontChanged(message); return;
    case CM_CTL3DCHANGED: CMCtl3DChanged(message); return;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(message); return;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(message); return;
    case CM_CURSORCHANGED: CMCursorChanged(message); return;
    case CM_ENTER: CMEnter(message); return;
    case CM_EXIT: CMExit(message); return;
    case CM_INVALIDATE: CMInvalidate(message); return;
    case CM_RECREATEWND: CMRecreateWnd(message); return;
    case CM_DIALOGKEY: CMDialogKey(message); return;
    case CM_DIALOGCHAR: CMDialogChar(message); return;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(message); return;
    case CM_FOCUSCHANGED: Broadcast(message); return;
    case WM_SYSCOLORCHANGE:
      // The system tells the top-level windows; the controls hear it as CM_SYSCOLORCHANGE.
      inherited::Dispatch(message);
      Perform(CM_SYSCOLORCHANGE, 0, 0);
      return;
    case CM_SYSCOLORCHANGE: Broadcast(message); return;
    case WM_WININICHANGE:
      // Likewise a settings change: the controls hear it as CM_WININICHANGE, with its action and
      // section.
      inherited::Dispatch(message);
      Perform(CM_WININICHANGE, message.WParam, message.LParam);
      return;
    case CM_WININICHANGE: Broadcast(message); return;
    default: break;
  }
  inherited::Dispatch(message);
}

// The last stop for a message nobody has used up. A context menu request goes to the parent first,
// and a nonzero answer ends it there. The rest goes to the window class's own procedure kept by
// CreateWnd, which is how a control built on a system class keeps that class's behavior.
void TWinControl::DefaultHandler(TMessage& message) {
  if (!FHandle) {
    inherited::DefaultHandler(message);
    return;
  }
  if (message.Msg == WM_CONTEXTMENU && FParent) {
    message.Result = FParent->Perform(message.Msg, message.WParam, message.LParam);
    if (message.Result) return;
  }
  message.Result = CallWindowProc(FDefWndProc ? FDefWndProc : DefWindowProc, FHandle, message.Msg,
                                  message.WParam, message.LParam);
}

// ---- Window handle -----

void TWinControl::CreateParams(TCreateParams& params) {
  params = TCreateParams{};
  params.Caption = FText;
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    params.Style |= WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  // While designing, the window is left enabled even if the control is not, so that it still gets
  // the mouse. CMEnabledChanged follows the same rule.
  if (!GetComponentState().Contains(csDesigning) && !GetEnabled()) params.Style |= WS_DISABLED;
  if (FTabStop) params.Style |= WS_TABSTOP;
  params.X = FLeft;
  params.Y = FTop;
  params.Width = FWidth;
  params.Height = FHeight;
  if (FParent)
    params.WndParent = FParent->GetHandle();
  else
    params.WndParent = FParentWindow;
  // The procedure given here is not the one the window runs: CreateWnd keeps it as FDefWndProc and
  // registers ControlWndProcImpl in its place. The class has no background brush because
  // WMEraseBkgnd fills the window with FBrush.
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  params.WindowClass.lpfnWndProc = DefWindowProc;
  params.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  params.WindowClass.hbrBackground = nullptr;
  params.WinClassName = ClassName();
}

// Bases the control's window class on a registered one, whose procedure ends up as FDefWndProc.
// The redraw and double-click bits come from params, the other style bits from the class. If the
// class has CS_DBLCLKS | CS_PARENTDC and params has just CS_HREDRAW, the result is CS_PARENTDC |
// CS_HREDRAW. The name is cleared because CreateWnd fills in WinClassName.
void TWinControl::CreateSubClass(TCreateParams& params, const char* controlClassName) {
  WNDCLASS info;
  if (!GetClassInfo(nullptr, controlClassName, &info))
    throw EInvalidOperation(Format("Window class %s is not registered", {AnsiString(controlClassName)}));
  const UINT keep = params.WindowClass.style & (CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  params.WindowClass = info;
  params.WindowClass.style = (info.style & ~(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) | keep;
  params.WindowClass.lpszClassName = nullptr;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if (!params.WndParent && (params.Style & WS_CHILD))
    throw EInvalidOperation(Format("Control '%s' has no parent window", {GetName()}));
  // Must be set before the window is created, since DefaultHandler may need it for the first
  // message.
  FDefWndProc = params.WindowClass.lpfnWndProc;
  WNDCLASS registered;
  const bool known = GetClassInfo(nullptr, params.WinClassName.c_str(), &registered);
  // The class is registered once and then shared by the controls of that name. One found with
  // another procedure is replaced, as its windows would never reach their controls.
  // UnregisterClass fails while windows of that class exist; RegisterClass then fails too and the
  // exception is thrown.
  if (!known || registered.lpfnWndProc != ControlWndProcImpl) {
    if (known) UnregisterClass(params.WinClassName.c_str(), nullptr);
    WNDCLASS wc = params.WindowClass;
    wc.lpfnWndProc = ControlWndProcImpl;
    wc.lpszClassName = params.WinClassName.c_str();
    if (!RegisterClass(&wc)) throw EOSError("Cannot register the window class " + params.WinClassName);
  }
  gCreationControl = this;
  try {
    CreateWindowHandle(params);
  } catch (...) {
    // Left set after a failure, the pointer would tie this control to the next window that has no
    // property.
    gCreationControl = nullptr;
    throw;
  }
  gCreationControl = nullptr;
  if (!FHandle) throw EOSError("Error creating window");
  // A child window without an identifier gets one from its handle, cut to 31 bits so that it stays
  // positive: a handle of 0x50A2C gives the identifier 0x50A2C. WMMeasureItem finds the child by
  // this number.
  if ((GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD) && GetWindowLongPtr(FHandle, GWLP_ID) == 0)
    SetWindowLongPtr(FHandle, GWLP_ID, LONG_PTR(reinterpret_cast<std::intptr_t>(FHandle) & 0x7FFFFFFF));
  // From here on the window holds the text. DestroyWnd reads it back into FText, from where
  // CreateParams gives it to the next window as its caption.
  FText.clear();
  UpdateBounds();
  Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->GetHandle()), 1);
}

// FHandle is normally set already, by ControlWndProcImpl on the first message. A failed call
// returns null and is not stored; CreateWnd makes an error of it if FHandle is still null.
void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  HWND handle = CreateWindowEx(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                               params.Style, params.X, params.Y, params.Width, params.Height,
                               params.WndParent, nullptr, nullptr, params.Param);
  if (handle) FHandle = handle;
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  SetProp(FHandle, kControlProp, this);
  if (FParent) SetWindowPos(FHandle, FParent->PrecedingWindow(this), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (Integer i = 0; i < GetControlCount(); ++i) GetControl(i)->UpdateAnchorRules();
}

void TWinControl::DestroyHandle() {
  // Once its own window is being destroyed, the handle goes with that call (a control freed by a
  // message of it leaves its parent, which asks again).
  if (!FHandle || FControlState.Contains(csDestroyingHandle)) return;
  // The messages of these destructions reach a program's handlers, which may free this control
  // or others of its list. The walk passes over controls no longer listed and ends when this one
  // was freed; freed while its own window goes, the control waits until that is done.
  if (FWinControls) {
    // The children's windows go first and through their own DestroyHandle, so that each child's
    // DestroyWnd can save its text. Left to the DestroyWindow call of this control, they would go
    // without that.
    bool freed = false;
    const TChildHandlesWalk walk(this, &freed);
    // The walk uses a copy because handlers may change FWinControls. IndexOf compares the pointer
    // value alone, so asking about a child that has been freed does not read its memory.
    std::vector<TWinControl*> children;
    for (Integer i = 0; i < FWinControls->GetCount(); ++i)
      children.push_back(static_cast<TWinControl*>(FWinControls->Get(i)));
    for (TWinControl* child : children) {
      if (FWinControls && FWinControls->IndexOf(child) >= 0) child->DestroyHandle();
      if (freed) return;
    }
  }
  if (!FHandle) return;
  EnterDispatch();
  try {
    DestroyWnd();
  } catch (...) {
    LeaveDispatch();
    throw;
  }
  LeaveDispatch();
}

// The text has to be fetched while the window still exists, as it is the window that holds it. The
// device contexts also go before their window does.
void TWinControl::DestroyWnd() {
  FText = GetText();
  FreeDeviceContexts();
  DestroyWindowHandle();
}

// The handle is kept in a local because WMNCDestroy clears FHandle while DestroyWindow is still
// running. During that time csDestroyingHandle stops a second DestroyHandle and keeps
// WMWindowPosChangedWin from reading the bounds.
void TWinControl::DestroyWindowHandle() {
  FControlState.Include(csDestroyingHandle);
  HWND handle = FHandle;
  DestroyWindow(handle);
  // A window already being destroyed further up the stack (an owned popup that goes with its
  // owner, and whose control is freed by a message of that destruction) outlives this call. A
  // control that stays gets the window's last messages as usual; one being freed must not be
  // pointed at any more, or those messages reach freed memory.
  if (GetComponentState().Contains(csDestroying) && IsWindow(handle) && GetProp(handle, kControlProp) == this)
    RemoveProp(handle, kControlProp);
  FControlState.Exclude(csDestroyingHandle);
  FHandle = nullptr;
  FShowing = false;
}

// The default handling comes first because DefaultHandler needs FHandle. Clearing it here also
// covers a window the system destroyed by itself, for instance along with its parent, without
// DestroyHandle being called.
void TWinControl::WMNCDestroy(TMessage& message) {
  DefaultHandler(message);
  FHandle = nullptr;
  FShowing = false;
}

HWND TWinControl::GetHandle() {
  HandleNeeded();
  return FHandle;
}

// Creates the missing windows from the top down. For a button on a panel on a form, the call
// climbs to the form, then creates the form's window, the panel's and the button's. A control that
// already has a window ends the climb.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::RecreateWnd() {
  if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

// Destroys the window and lets UpdateControlState decide about a new one. A control that is
// hidden, or has an ancestor that is not showing, ends up without a window until one is needed,
// and the focus is then not restored. The focus has to be noted first, as Focused compares against
// the old handle.
void TWinControl::CMRecreateWnd(TMessage& message) {
  const bool wasFocused = Focused();
  FControlState.Include(csRecreating);
  try {
    DestroyHandle();
    UpdateControlState();
  } catch (...) {
    FControlState.Exclude(csRecreating);
    throw;
  }
  FControlState.Exclude(csRecreating);
  if (FHandle && wasFocused) ::SetFocus(FHandle);
}

// For a control placed in a window that is not a control; with an FParent it does nothing. A live
// window is moved just when both the old and the new parent exist. Otherwise it is destroyed, and
// UpdateControlState creates another if the new parent is not null.
void TWinControl::SetParentWindow(HWND value) {
  if (FParent || value == FParentWindow) return;
  if (FHandle && FParentWindow && value) {
    FParentWindow = value;
    ::SetParent(FHandle, value);
  } else {
    DestroyHandle();
    FParentWindow = value;
  }
  UpdateControlState();
}

HWND TWinControl::PrecedingWindow(TWinControl* control) const {
  if (FWinControls) {
    for (Integer i = FWinControls->IndexOf(control) + 1; i < FWinControls->GetCount(); ++i) {
      auto* c = static_cast<TWinControl*>(FWinControls->Get(i));
      if (c->FHandle) return c->FHandle;
    }
  }
  return HWND_BOTTOM;
}

// Shows or hides the control if all its ancestors are showing. When one is not, nothing is done
// now: that ancestor's UpdateShowing runs down through its children once it is shown. The topmost
// control must be a form or sit in a foreign parent window, otherwise there is nowhere to create a
// window.
void TWinControl::UpdateControlState() {
  TWinControl* control = this;
  while (control->FParent) {
    control = control->FParent;
    if (!control->FShowing) return;
  }
  if (dynamic_cast<TCustomForm*>(control) || control->FParentWindow) UpdateShowing();
}

// Creates the window before those of the children, which need it as parent, and sends the showing
// message after the children have had theirs, so a window appears with its children in place. A
// hidden control is not given a window, but keeps one it already has.
void TWinControl::UpdateShowing() {
  const bool show = (GetVisible() || (GetComponentState().Contains(csDesigning) && !FControlStyle.Contains(csNoDesignVisible))) &&
                    !FControlState.Contains(csReadingState);
  if (show) {
    if (!FHandle) CreateHandle();
    if (FWinControls)
      for (Integer i = 0; i < FWinControls->GetCount(); ++i)
        static_cast<TWinControl*>(FWinControls->Get(i))->UpdateShowing();
  }
  if (FHandle && FShowing != show) {
    // Set before the message because CMShowingChanged reads it to choose between showing and
    // hiding. If a handler throws, the old value comes back, so that a later call sees the
    // difference and tries again.
    FShowing = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      FShowing = !show;
      throw;
    }
  }
}

void TWinControl::CMShowingChanged(TMessage& message) {
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& message) {
  if (!GetVisible() && FParent) RemoveFocus(false);
  if (!GetComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible)) UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage& message) {
  if (!GetEnabled() && FParent) RemoveFocus(false);
  if (FHandle && !GetComponentState().Contains(csDesigning)) EnableWindow(FHandle, GetEnabled());
  Invalidate();
}

// The brush has to follow FColor, since WMEraseBkgnd and the CN_CTLCOLOR answers use FBrush.
// Invalidating first does no harm, because the window is repainted by a later message.
void TWinControl::CMColorChanged(TMessage& message) {
  Invalidate();
  FBrush->SetColor(FColor);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& message) {
  Invalidate();
  if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->GetHandle()), 0);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage& message) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

// Setting the value directly ends the following of the parent. CMParentCtl3DChanged comes through
// here as well and puts FParentCtl3D back afterwards.
void TWinControl::SetCtl3D(bool value) {
  if (value == FCtl3D) return;
  FCtl3D = value;
  FParentCtl3D = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool value) {
  if (value == FParentCtl3D) return;
  FParentCtl3D = value;
  if (FParent && !GetComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::CMCtl3DChanged(TMessage& message) {
  Invalidate();
  NotifyControls(CM_PARENTCTL3DCHANGED);
}

// With a nonzero WParam the new value comes in LParam; with zero, as NotifyControls sends it, it
// is read from the parent. The last line is needed because SetCtl3D clears FParentCtl3D when the
// value changes, and without it the control would follow its parent just once.
void TWinControl::CMParentCtl3DChanged(TMessage& message) {
  if (!FParentCtl3D) return;
  if (message.WParam)
    SetCtl3D(message.LParam != 0);
  else if (FParent)
    SetCtl3D(FParent->FCtl3D);
  FParentCtl3D = true;
}

void TWinControl::CMBiDiModeChanged(TMessage& message) {
  Invalidate();
  NotifyControls(CM_PARENTBIDIMODECHANGED);
}

// The system asks for a cursor when the mouse moves. To make a change show at once, the question
// is put here by hand, but just when the mouse is over this control.
void TWinControl::CMCursorChanged(TMessage& message) {
  if (!FHandle) return;
  POINT p;
  GetCursorPos(&p);
  if (FindDragTarget(p, false) == this) Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(FHandle), HTCLIENT);
}

// WParam 0 means that this control is to be repainted, 1 that a child was invalidated. The notice
// climbs through the parents without repainting them. An opaque control paints its whole area, so
// its background is not erased first.
void TWinControl::CMInvalidate(TMessage& message) {
  if (!FHandle) return;
  if (FParent) FParent->Perform(CM_INVALIDATE, 1, 0);
  if (message.WParam == 0) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// ---- Bounds and alignment -----

TRect TWinControl::GetClientRect() {
  RECT r;
  ::GetClientRect(GetHandle(), &r);
  return r;
}

TPoint TWinControl::GetClientOrigin() {
  POINT p{0, 0};
  ::ClientToScreen(GetHandle(), &p);
  return p;
}

void TWinControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  if (!CheckNewSize(width, height)) return;
  // The same comparison again: it matters when CheckNewSize has altered the size asked for back to
  // the present one, and then no window call is made.
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  if (FHandle && !IsIconic(FHandle)) {
    // With a window the fields are not set here: SetWindowPos brings WM_WINDOWPOSCHANGED, and
    // UpdateBounds sets them from there. Without one, the branch below has to store them and ask
    // for the alignment itself.
    SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    UpdateAnchorRules();
    RequestAlign();
  }
}

void TWinControl::UpdateBounds() {
  RECT r;
  GetWindowRect(FHandle, &r);
  if (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD) {
    if (HWND parent = ::GetParent(FHandle)) MapWindowPoints(nullptr, parent, &r, 1);
  }
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = r.Width();
  FHeight = r.Height();
  UpdateAnchorRules();
}

void TWinControl::WMWindowPosChangedWin(TMessage& message) {
  if (!FControlState.Contains(csDestroyingHandle) && FHandle) UpdateBounds();
  DefaultHandler(message);
}

void TWinControl::WMSize(TMessage& message) {
  if (FHandle) UpdateBounds();
  DefaultHandler(message);
  Realign();
  if (!GetComponentState().Contains(csLoading)) Resize();
}

void TWinControl::DisableAlign() { ++FAlignLevel; }

// Calls nest: after two DisableAlign calls the first EnableAlign brings the level to 1 and does
// nothing more. Requests made in the meantime are kept as one flag, so a single Realign answers
// them all, whichever controls asked.
void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Aligning moves children, and their moves ask for aligning again. The raised level turns those
// requests into a flag, which is cleared before EnableAlign; left set, it would make EnableAlign
// start over each time without end.
void TWinControl::AlignControl(TControl* control) {
  if (!FHandle || GetComponentState().Contains(csDestroying)) return;
  if (FAlignLevel != 0) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  DisableAlign();
  try {
    TRect r = GetClientRect();
    AlignControls(control, r);
  } catch (...) {
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
    throw;
  }
  FControlState.Exclude(csAlignmentNeeded);
  EnableAlign();
}

void TWinControl::AdjustClientRect(TRect& rect) {
  rect.Left += FBorderWidth;
  rect.Top += FBorderWidth;
  rect.Right -= FBorderWidth;
  rect.Bottom -= FBorderWidth;
}

// Lays the children out by letting each aligned one cut its strip from rect. In a client area of
// 200 by 100, an alTop control 20 high leaves 200 by 80, an alLeft one 50 wide then gets that
// height of 80, and alClient gets the remaining 150 by 80 at 50,20. If no child is aligned or
// anchored beyond left and top, nothing is moved.
void TWinControl::AlignControls(TControl* control, TRect& rect) {
  bool work = false;
  for (Integer i = 0; i < GetControlCount() && !work; ++i) {
    TControl* c = GetControl(i);
    work = c->FAlign != alNone || !(c->FAnchors == TAnchors{akLeft, akTop});
  }
  if (work) {
    AdjustClientRect(rect);
    std::vector<TControl*> list;
    auto position = [&](TControl* c, TAlign align) {
      if (align == alNone) {
        // Zero means there is no earlier parent size to measure the anchors against, and the
        // center rule below divides by it, so the control stays where it is.
        if (c->FOriginalParentSize.X == 0 || c->FOriginalParentSize.Y == 0) return;
        Integer left = c->FLeft, top = c->FTop, width = c->FWidth, height = c->FHeight;
        const TPoint parentSize = FHandle ? GetClientRect().BottomRight() : TPoint{FWidth, FHeight};
        const TAnchors a = c->FAnchors;
        // If the parent was 400 wide and is now 500, left and right anchors turn a rule of 300
        // into a width of 500 - (400 - 300) = 400; right alone turns the same rule into a left
        // edge of 400. With neither side anchored the rule is a center that moves in proportion: a
        // center of 200 becomes 250, and a control 50 wide starts at 225. Heights work the same
        // way.
        if (a.Contains(akRight)) {
          if (a.Contains(akLeft))
            width = parentSize.X - (c->FOriginalParentSize.X - c->FAnchorRules.X);
          else
            left = parentSize.X - (c->FOriginalParentSize.X - c->FAnchorRules.X);
        } else if (!a.Contains(akLeft)) {
          left = MulDiv(c->FAnchorRules.X, parentSize.X, c->FOriginalParentSize.X) - width / 2;
        }
        if (a.Contains(akBottom)) {
          if (a.Contains(akTop))
            height = parentSize.Y - (c->FOriginalParentSize.Y - c->FAnchorRules.Y);
          else
            top = parentSize.Y - (c->FOriginalParentSize.Y - c->FAnchorRules.Y);
        } else if (!a.Contains(akTop)) {
          top = MulDiv(c->FAnchorRules.Y, parentSize.Y, c->FOriginalParentSize.Y) - height / 2;
        }
        c->FControlState.Include(csAligning);
        c->FAnchorMove = true;
        c->SetBounds(left, top, width, height);
        c->FAnchorMove = false;
        c->FControlState.Exclude(csAligning);
        return;
      }
      Integer width = rect.Width();
      // A control keeps its own size in the direction in which it is stacked and takes the other
      // from rect. Rect turns negative when earlier controls used up more than there was; the
      // control then keeps its own size in that direction too.
      if (width < 0 || align == alLeft || align == alRight || align == alCustom) width = c->FWidth;
      Integer height = rect.Height();
      if (height < 0 || align == alTop || align == alBottom || align == alCustom) height = c->FHeight;
      Integer left = rect.Left, top = rect.Top;
      switch (align) {
        case alTop: rect.Top += height; break;
        case alBottom:
          rect.Bottom -= height;
          top = rect.Bottom;
          break;
        case alLeft: rect.Left += width; break;
        case alRight:
          rect.Right -= width;
          left = rect.Right;
          break;
        case alCustom:
          left = c->FLeft;
          top = c->FTop;
          break;
        default: break;
      }
      c->FAnchorMove = true;
      c->SetBounds(left, top, width, height);
      c->FAnchorMove = false;
      // A control that did not take the size asked for leaves the rest to the others.
      switch (align) {
        // If an alTop control asked to be 20 high ends up 25, Top goes down by 20 - 25 = -5, that
        // is, 5 further on, so the next control does not overlap it.
        case alTop: rect.Top -= height - c->FHeight; break;
        case alBottom: rect.Bottom += height - c->FHeight; break;
        case alLeft: rect.Left -= width - c->FWidth; break;
        case alRight: rect.Right += width - c->FWidth; break;
        case alClient:
          rect.Right += width - c->FWidth;
          rect.Bottom += height - c->FHeight;
          break;
        default: break;
      }
    };
    // The order settles the corners: top and bottom controls take the full width, left and right
    // ones share the height between them, and alClient gets what is left. Anchored controls come
    // last and are measured against the whole client area, not against rect.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) {
      list.clear();
      // The control that asked for the alignment enters the list first. On an equal edge, top and
      // left controls line up after it, while bottom and right ones go before it, as InsertBefore
      // decides.
      if (control && control->FAlign == align && (align == alNone || control->FVisible)) list.push_back(control);
      for (Integer i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControl(i);
        if (c == control || c->FAlign != align) continue;
        if (align != alNone && !c->FVisible) continue;
        std::size_t j = 0;
        while (j < list.size() && !InsertBefore(c, list[j], align)) ++j;
        list.insert(list.begin() + std::ptrdiff_t(j), c);
      }
      for (TControl* c : list) position(c, align);
    }
  }
  if (FShowing) AdjustSize();
}

void TWinControl::AdjustSize() {
  if (!GetComponentState().Contains(csLoading) && FHandle) {
    SetWindowPos(FHandle, nullptr, 0, 0, FWidth, FHeight, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER);
    RequestAlign();
  }
}

bool TWinControl::CanAutoSize(Integer& newWidth, Integer& newHeight) {
  // The children's extent, as far as they are not aligned to a side that follows this size.
  if (GetControlCount() == 0) return true;
  Integer right = 0, bottom = 0;
  for (Integer i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControl(i);
    // An alClient child takes its size from this control, so counting it would keep the control
    // from ever getting smaller.
    if (!c->FVisible || c->FAlign == alClient) continue;
    right = std::max(right, c->FLeft + c->FWidth);
    bottom = std::max(bottom, c->FTop + c->FHeight);
  }
  TRect client = FHandle ? GetClientRect() : TRect{0, 0, FWidth, FHeight};
  // The frame is the difference between the window and its client area. With a width of 110, a
  // client width of 100, the farthest child ending at 80 and a border of 2, the new width is 110 -
  // 100 + 80 + 2 = 92. If no child counts, frame and border are what remains.
  newWidth = FWidth - client.Width() + right + FBorderWidth;
  newHeight = FHeight - client.Height() + bottom + FBorderWidth;
  return true;
}

// Aligning waits until the children and the control itself are scaled. In between, old and new
// sizes are mixed, and an alignment then would be worked out from both.
void TWinControl::ChangeScale(Integer m, Integer d) {
  DisableAlign();
  for (Integer i = 0; i < GetControlCount(); ++i) GetControl(i)->ChangeScale(m, d);
  inherited::ChangeScale(m, d);
  EnableAlign();
}

// The end of FWinControls is the top of the stacking order, which is why ControlAtPos searches
// backwards. Deleting comes first, so the count is then the last position: of three controls the
// first leaves a list of two and is inserted at 2. The tab order is not touched.
void TWinControl::SetZOrder(bool topMost) {
  if (!FParent || !FParent->FWinControls) return;
  TList* list = FParent->FWinControls;
  const Integer i = list->IndexOf(this);
  if (i < 0) return;
  list->Delete(i);
  list->Insert(topMost ? list->GetCount() : 0, this);
  if (FHandle) SetWindowPos(FHandle, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TWinControl::SetBorderWidth(TBorderWidth value) {
  if (value == FBorderWidth) return;
  FBorderWidth = value;
  Realign();
  Invalidate();
}

void TWinControl::SetParentBackground(bool value) {
  if (value == GetParentBackground()) return;
  SetParentBackgroundFlag(value);
  Invalidate();
}

void TWinControl::SetParentBackgroundFlag(bool value) {
  if (value)
    FControlStyle.Include(csParentBackground);
  else
    FControlStyle.Exclude(csParentBackground);
}

// ---- Children -----

Integer TWinControl::GetControlCount() const {
  return (FControls ? FControls->GetCount() : 0) + (FWinControls ? FWinControls->GetCount() : 0);
}

// Numbers the children without windows first, then those with one. With two in FControls and three
// in FWinControls, index 3 is entry 1 of FWinControls. An index is good just until a child is
// added or removed.
TControl* TWinControl::GetControl(Integer index) const {
  const Integer n = FControls ? FControls->GetCount() : 0;
  if (index < n) return static_cast<TControl*>(FControls->Get(index));
  if (!FWinControls) throw EListError("List index out of bounds");
  return static_cast<TControl*>(FWinControls->Get(index - n));
}

// A child with a window is in two lists with the same members but separate orders: SetZOrder
// changes FWinControls, SetTabOrder changes FTabList.
void TWinControl::Insert(TControl* control) {
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    ListAdd(FWinControls, win);
    ListAdd(FTabList, win);
  } else {
    ListAdd(FControls, control);
  }
  control->FParent = this;
}

// Changes just the lists and the parent pointer. Focus, window, notices and realigning are left to
// RemoveControl, which has to deal with the first two while the control still has its parent.
void TWinControl::Remove(TControl* control) {
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    ListRemove(FTabList, win);
    ListRemove(FWinControls, win);
  } else {
    ListRemove(FControls, control);
  }
  control->FParent = nullptr;
}

// The child takes over the parent's color, font and other settings before UpdateControlState may
// create its window, so the window starts with them. Aligning follows once it can be moved. A
// control still being read from a stream skips these steps and gets just the two notices.
void TWinControl::InsertControl(TControl* control) {
  if (!control) return;
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
  Insert(control);
  if (!control->GetComponentState().Contains(csReading)) {
    control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    control->Perform(CM_PARENTFONTCHANGED, 0, 0);
    control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    control->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
      win->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      win->UpdateControlState();
    }
    else if (FHandle)
      control->Invalidate();
    AlignControl(control);
  }
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
}

void TWinControl::RemoveControl(TControl* control) {
  // The control's window is destroyed first, and a program's handler of that may free the control
  // or this parent (those frees wait until the control is out) or take the control out itself.
  EnterDispatch();
  control->EnterDispatch();
  // Either call may free its object, so the control is let go first and this parent last, and
  // neither is touched after its own LeaveDispatch.
  const auto leave = [this, control] {
    control->LeaveDispatch();
    LeaveDispatch();
  };
  try {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
      win->RemoveFocus(true);
      win->DestroyHandle();
    } else if (FHandle) {
      control->InvalidateControl(control->FVisible, false);
    }
    // A handler may have taken the control out or given it another parent by now; removing it then
    // would clear the new parent pointer.
    if (control->FParent == this) {
      Remove(control);
      Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
      Realign();
    }
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

bool TWinControl::ContainsControl(TControl* control) const {
  while (control && control != this) control = control->FParent;
  // A control contains itself. For null, or a chain that ends without meeting this control, the
  // answer is false.
  return control == this;
}

// Returns the topmost child at a client point. Children with windows are tried first because they
// lie over what the parent paints, and both lists run backwards, from the top down.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) {
  auto hit = [&](TControl* c) {
    if (!(c->FVisible || (c->GetComponentState().Contains(csDesigning) && !c->FControlStyle.Contains(csNoDesignVisible))))
      return false;
    if (!(c->FEnabled || allowDisabled)) return false;
    // A point of 35,12 in a control at 30,10 becomes 5,2. The right and bottom edges lie outside:
    // a width of 20 covers 0 to 19. A point within the bounds can still be refused by the
    // control's answer to CM_HITTEST.
    const TPoint p{pos.X - c->FLeft, pos.Y - c->FTop};
    if (p.X < 0 || p.Y < 0 || p.X >= c->FWidth || p.Y >= c->FHeight) return false;
    return c->Perform(CM_HITTEST, 0, MAKELPARAM(p.X, p.Y)) != 0;
  };
  if (allowWinControls && FWinControls)
    for (Integer i = FWinControls->GetCount() - 1; i >= 0; --i) {
      auto* c = static_cast<TControl*>(FWinControls->Get(i));
      if (hit(c)) return c;
    }
  if (FControls)
    for (Integer i = FControls->GetCount() - 1; i >= 0; --i) {
      auto* c = static_cast<TControl*>(FControls->Get(i));
      if (hit(c)) return c;
    }
  return nullptr;
}

TControl* TWinControl::FindChildControl(const AnsiString& controlName) const {
  for (Integer i = 0; i < GetControlCount(); ++i)
    if (SameText(GetControl(i)->GetName(), controlName)) return GetControl(i);
  return nullptr;
}

// Sends one message object to the direct children in turn, so a change one makes to it is seen by
// the next. The first nonzero result ends the round, which lets one child claim a dialog key; a
// notice meant for all of them must leave the result at zero. A child freed by its own handler
// stays alive until LeaveDispatch.
void TWinControl::Broadcast(TMessage& message) {
  for (Integer i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControl(i);
    if (!c->FWindowProc) continue;
    c->EnterDispatch();
    try {
      c->FWindowProc(message);
    } catch (...) {
      c->LeaveDispatch();
      throw;
    }
    c->LeaveDispatch();
    if (message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg) {
  TMessage m;
  m.Msg = msg;
  Broadcast(m);
}

void TWinControl::ShowControl(TControl* control) {
  // Passes itself on, not the control it was given, so that the parent is asked about a direct
  // child of its own.
  if (FParent) FParent->ShowControl(this);
}

// ---- Focus and tab order -----

bool TWinControl::CanFocus() {
  // The control and its parents below the form must be visible and enabled; the state of the form
  // itself is not asked. The null test in the loop ends a chain that does not reach the form.
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (TControl* c = this; c != form; c = c->FParent)
    if (!c || !c->FVisible || !c->FEnabled) return false;
  return true;
}

bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this))
    form->FocusControl(this);
  else if (FParentWindow)
    ::SetFocus(GetHandle());
  else
    ValidParentForm(this);
}

void TWinControl::RemoveFocus(bool removing) {
  if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, removing);
}

TTabOrder TWinControl::GetTabOrder() const {
  return FParent && FParent->FTabList ? TTabOrder(FParent->FTabList->IndexOf(const_cast<TWinControl*>(this))) : TTabOrder(-1);
}

// A value out of range means the last place: among four controls, -1 and 9 both give 3. Moving one
// control shifts the numbers of those between its old and new place.
void TWinControl::SetTabOrder(TTabOrder value) {
  if (!FParent || !FParent->FTabList) return;
  TList* list = FParent->FTabList;
  const Integer cur = list->IndexOf(this);
  if (cur < 0) return;
  Integer target = value;
  if (target < 0 || target >= list->GetCount()) target = list->GetCount() - 1;
  if (target != cur) list->Move(cur, target);
}

void TWinControl::SetTabStop(bool value) {
  if (value == FTabStop) return;
  FTabStop = value;
  if (FHandle) {
    LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
    SetWindowLongPtr(FHandle, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Adds a control and then its children before going on to its neighbor. A panel A with a1 and a2,
// followed by B, gives A, a1, a2, B, the order in which Tab goes through them.
void TWinControl::GetTabOrderList(TList* list) {
  if (!FTabList) return;
  for (Integer i = 0; i < FTabList->GetCount(); ++i) {
    auto* c = static_cast<TWinControl*>(FTabList->Get(i));
    list->Add(c);
    c->GetTabOrderList(list);
  }
}

// Walks the flat tab list round from curControl. An unknown or null control starts at the last
// entry going forward, so that the first one tried is index 0, and at 0 going backward, so that it
// is the last. The start is tried last, so curControl itself can be the answer when nothing else
// fits.
TWinControl* TWinControl::FindNextControl(TWinControl* curControl, bool goForward, bool checkTabStop,
                                          bool checkParent) {
  TWinControl* result = nullptr;
  std::unique_ptr<TList, orv::FreeDeleter> list(new TList);
  GetTabOrderList(list.get());
  const Integer count = list->GetCount();
  if (count == 0) return nullptr;
  Integer start = list->IndexOf(curControl);
  if (start < 0) start = goForward ? count - 1 : 0;
  Integer i = start;
  do {
    if (goForward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    auto* c = static_cast<TWinControl*>(list->Get(i));
    if (c->CanFocus() && (!checkTabStop || c->FTabStop) && (!checkParent || c->FParent == this)) result = c;
  } while (!result && i != start);
  return result;
}

void TWinControl::SelectNext(TWinControl* curControl, bool goForward, bool checkTabStop) {
  // The parent check is the reverse of the tab stop check: a step that ignores tab stops stays
  // among the direct children of this control.
  if (TWinControl* next = FindNextControl(curControl, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::SelectFirst() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  TWinControl* c = FindNextControl(nullptr, true, true, false);
  // With no tab stop to be found, the first control that can take the focus will do.
  if (!c) c = FindNextControl(nullptr, true, false, false);
  if (c) c->SetFocus();
}

void TWinControl::WMSetFocus(TMessage& message) { DefaultHandler(message); }

void TWinControl::WMKillFocus(TMessage& message) { DefaultHandler(message); }

void TWinControl::CMEnter(TMessage& message) { DoEnter(); }

void TWinControl::CMExit(TMessage& message) { DoExit(); }

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

// ---- Keys -----

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (FOnKeyDown) FOnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (FOnKeyPress) FOnKeyPress(this, key);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (FOnKeyUp) FOnKeyUp(this, key, shift);
}

// Offers a key to the form first if it previews keys, then to this control's own event. A handler
// uses the key up by setting it to 0, and true then keeps it from the default handling. Any other
// change is written back, so the default handling sees the new key. The test against this keeps
// the form from asking itself.
bool TWinControl::DoKey(TMessage& message, bool down) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->GetKeyPreview() && form->DoKey(message, down)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Word key = Word(message.WParam);
    if (down)
      KeyDown(key, KeyDataToShiftState(message.LParam));
    else
      KeyUp(key, KeyDataToShiftState(message.LParam));
    message.WParam = key;
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyDown(TMessage& message) { return DoKey(message, true); }

bool TWinControl::DoKeyPress(TMessage& message) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->GetKeyPreview() && form->DoKeyPress(message)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    char ch = char(message.WParam);
    KeyPress(ch);
    // Where char is signed, a character such as 0xE9 is negative and would widen to a huge WPARAM;
    // going through Byte keeps it 0xE9.
    message.WParam = WPARAM(Byte(ch));
    if (ch == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TMessage& message) { return DoKey(message, false); }

void TWinControl::WMKeyDown(TMessage& message) {
  if (!DoKeyDown(message)) DefaultHandler(message);
}

void TWinControl::WMSysKeyDown(TMessage& message) {
  if (!DoKeyDown(message)) DefaultHandler(message);
}

void TWinControl::WMKeyUp(TMessage& message) {
  if (!DoKeyUp(message)) DefaultHandler(message);
}

void TWinControl::WMSysKeyUp(TMessage& message) {
  if (!DoKeyUp(message)) DefaultHandler(message);
}

void TWinControl::WMChar(TMessage& message) {
  if (!DoKeyPress(message)) DefaultHandler(message);
}

// Looks for a shortcut from near to far: the popup menus of this control and its parents, then the
// form, then the application. While designing just the application is asked, so the designed
// form's own menus do not react.
bool TWinControl::IsMenuKey(TMessage& message) {
  if (!GetComponentState().Contains(csDesigning)) {
    const TShortCut shortCut = ShortCutFromMessage(message.WParam);
    for (TControl* c = this; c; c = c->FParent)
      if (TPopupMenu* menu = c->GetPopupMenuComponent())
        if (menu->IsShortCut(shortCut)) return true;
    TCustomForm* form = GetParentForm(this);
    if (form && form->IsShortCut(message)) return true;
  }
  return Application && Application->IsShortCut(message);
}

// Decides before normal key handling whether a key is used up; a result of 1 says it is, and 0
// lets it go on. Menu shortcuts come first, then CM_CHILDKEY, which lets parents step in, then the
// form's dialog keys. The result is set to 1 at the start so that each early return means used up.
void TWinControl::CNKeyDown(TMessage& message) {
  message.Result = 1;
  if (IsMenuKey(message)) return;
  if (!GetComponentState().Contains(csDesigning)) {
    if (Perform(CM_CHILDKEY, message.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
    LRESULT mask = 0;
    switch (message.WParam) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
      default: break;
    }
    // A control can keep a navigation key in two ways, by answering CM_WANTSPECIALKEY or by its
    // dialog code. An edit field that reports DLGC_WANTTAB gets Tab itself; otherwise Tab goes to
    // the form as CM_DIALOGKEY. Keys with a mask of 0 skip this.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, message.WParam, 0) == 0 &&
        (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
      TCustomForm* form = GetParentForm(this);
      if (form && form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0) return;
    }
  }
  message.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& message) {
  if (GetComponentState().Contains(csDesigning)) return;
  switch (message.WParam) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: message.Result = Perform(CM_WANTSPECIALKEY, message.WParam, 0); break;
    default: break;
  }
}

// A control that reports DLGC_WANTCHARS keeps its characters. For the others the form may take the
// character as an accelerator, and it is then not typed.
void TWinControl::CNChar(TMessage& message) {
  if (GetComponentState().Contains(csDesigning)) return;
  message.Result = 1;
  TCustomForm* form = GetParentForm(this);
  if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0 && form &&
      form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0)
    return;
  message.Result = 0;
}

// Unlike CNKeyDown, this does not ask the control whether it wants the key: a system key goes to
// the form as a dialog key in each case that got past the menus and CM_CHILDKEY.
void TWinControl::CNSysKeyDown(TMessage& message) {
  message.Result = 1;
  if (IsMenuKey(message)) return;
  if (!GetComponentState().Contains(csDesigning)) {
    if (Perform(CM_CHILDKEY, message.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
    TCustomForm* form = GetParentForm(this);
    if (form && form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0) return;
  }
  message.Result = 0;
}

void TWinControl::CNSysChar(TMessage& message) {
  // Alt+Space opens the window's system menu, so it is left to the default handling.
  if (GetComponentState().Contains(csDesigning) || message.WParam == WPARAM(VK_SPACE)) return;
  if (TCustomForm* form = GetParentForm(this))
    message.Result = form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam);
}

void TWinControl::CMDialogKey(TMessage& message) { Broadcast(message); }

void TWinControl::CMDialogChar(TMessage& message) { Broadcast(message); }

// ---- Reflected notifications -----

void TWinControl::WMCommand(TMessage& message) {
  // A child's notification comes to the parent window with the child's handle in LParam. It is
  // sent back to the child as CN_COMMAND, so each control class can handle its own. A command that
  // does not come from a control goes to the default handling.
  if (TWinControl* child = FindControl(reinterpret_cast<HWND>(message.LParam))) {
    message.Result = child->Perform(CN_COMMAND, message.WParam, message.LParam);
    return;
  }
  DefaultHandler(message);
}

void TWinControl::WMNotify(TMessage& message) { DefaultHandler(message); }

void TWinControl::WMDrawItem(TMessage& message) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
  if (item) {
    if (TWinControl* child = FindControl(item->hwndItem)) {
      message.Result = child->Perform(CN_DRAWITEM, message.WParam, message.LParam);
      return;
    }
  }
  DefaultHandler(message);
}

void TWinControl::WMMeasureItem(TMessage& message) {
  auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
  // MEASUREITEMSTRUCT carries an identifier but no window handle, unlike DRAWITEMSTRUCT, so the
  // child has to be searched for. The match relies on the identifier that CreateWnd gives to child
  // windows without one. Menu items belong to no child and are left out.
  if (item && item->CtlType != ODT_MENU) {
    // The item's window is the child whose identifier is the control identifier.
    for (Integer i = 0; i < GetControlCount(); ++i) {
      auto* c = dynamic_cast<TWinControl*>(GetControl(i));
      if (c && c->FHandle && UINT(GetWindowLongPtr(c->FHandle, GWLP_ID)) == item->CtlID) {
        message.Result = c->Perform(CN_MEASUREITEM, message.WParam, message.LParam);
        return;
      }
    }
  }
  DefaultHandler(message);
}

void TWinControl::WMScroll(TMessage& message) {
  // For a scroll message, zero means the window's own scroll bar, which the default handling deals
  // with; otherwise it is the handle of a scroll bar control.
  if (message.LParam) {
    if (TWinControl* child = FindControl(reinterpret_cast<HWND>(message.LParam))) {
      message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
      return;
    }
  }
  DefaultHandler(message);
}

void TWinControl::WMMouseWheelWin(TMessage& message) {
  inherited::Dispatch(message);
}

// ---- Cursor -----

void TWinControl::WMSetCursor(TMessage& message) {
  // Hit codes can be negative, such as HTTRANSPARENT, while LOWORD is unsigned; the cast to SHORT
  // brings the sign back. The cursor is then taken from Screen, from the child without a window
  // under the mouse, or from this control, the first that is not crDefault. If none is set, the
  // default handling shows the cursor of the window class.
  if (reinterpret_cast<HWND>(message.WParam) == FHandle && SHORT(LOWORD(std::uintptr_t(message.LParam))) == HTCLIENT) {
    TCursor cursor = Screen ? Screen->GetCursor() : crDefault;
    if (cursor == crDefault) {
      POINT p;
      GetCursorPos(&p);
      TControl* control = ControlAtPos(ScreenToClient(p), false);
      if (control) cursor = control->GetCursor();
      if (cursor == crDefault) cursor = GetCursor();
    }
    if (cursor != crDefault && Screen) {
      ::SetCursor(Screen->GetCursors(cursor));
      message.Result = 1;
      return;
    }
  }
  DefaultHandler(message);
}

// ---- Painting -----

void TWinControl::WMEraseBkgnd(TMessage& message) {
  // When double buffered, a background filled straight on the screen would flicker, so it is
  // skipped. WMPaint passes its memory context in both parameters to mark the one call that has to
  // fill. The result is 1 either way, so that the system does not erase the window itself.
  if (!FDoubleBuffered || message.WParam == WPARAM(message.LParam)) {
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    const RECT r = GetClientRect();
    FillRect(dc, &r, FBrush->GetHandle());
  }
  message.Result = 1;
}

// Passes a mouse message to a child without a window. While this window has the capture, the child
// holding it gets the message wherever the mouse is; if none of its children holds it, the message
// stays with the window. Without capture, the child under the mouse gets it.
bool TWinControl::IsControlMouseMsg(TMessage& message) {
  TControl* control = nullptr;
  if (FHandle && GetCapture() == FHandle) {
    if (gCaptureControl && gCaptureControl->FParent == this) control = gCaptureControl;
  } else {
    control = ControlAtPos(MessagePos(message), false);
  }
  if (!control) return false;
  const TPoint p = MessagePos(message);
  // The position becomes relative to the child: 25,8 for a child at 30,10 gives -5,-2. Such
  // negative values occur during capture and survive the packing, since GET_X_LPARAM and
  // GET_Y_LPARAM read signed halves.
  message.Result = control->Perform(message.Msg, message.WParam, MAKELPARAM(p.X - control->FLeft, p.Y - control->FTop));
  return true;
}

// Goes straight to the default handler with the context in WParam. Performing WM_PAINT instead
// would come back through WMPaint and PaintHandler.
void TWinControl::PaintWindow(HDC dc) {
  TMessage m;
  m.Msg = WM_PAINT;
  m.WParam = reinterpret_cast<WPARAM>(dc);
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  if (!FControls) return;
  Integer i = 0;
  if (first) {
    i = FControls->IndexOf(first);
    if (i < 0) i = 0;
  }
  // A child's paint handler may remove children or, with the last one, free the list, so pointer
  // and count are read again each time.
  for (; i < (FControls ? FControls->GetCount() : 0); ++i) {
    auto* c = static_cast<TControl*>(FControls->Get(i));
    if (!c->FVisible) continue;
    const RECT r = c->GetBoundsRect();
    if (!RectVisible(dc, &r)) continue;
    if (FControlState.Contains(csPaintCopy)) c->FControlState.Include(csPaintCopy);
    // Each child draws with its own 0,0 at its top left corner and is clipped to its bounds.
    // RestoreDC undoes both, so the next child starts from the parent's coordinates.
    const int saved = SaveDC(dc);
    MoveWindowOrg(dc, c->FLeft, c->FTop);
    IntersectClipRect(dc, 0, 0, c->FWidth, c->FHeight);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
    c->FControlState.Exclude(csPaintCopy);
  }
}

// Paints the window, then its children without windows from the bottom up. Areas of opaque
// children are first cut out of the clip region, so they are not painted twice. That clip is
// undone before PaintControls, or those children could not draw there. BeginPaint and EndPaint are
// used just when the caller gave no context.
void TWinControl::PaintHandler(TMessage& message) {
  PAINTSTRUCT ps;
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  const bool own = dc == nullptr;
  if (own) dc = BeginPaint(FHandle, &ps);
  if (!FControls) {
    PaintWindow(dc);
  } else {
    const int saved = SaveDC(dc);
    int clip = SIMPLEREGION;
    for (Integer i = 0; i < FControls->GetCount(); ++i) {
      auto* c = static_cast<TControl*>(FControls->Get(i));
      if (c->FVisible && c->FControlStyle.Contains(csOpaque)) {
        clip = ExcludeClipRect(dc, c->FLeft, c->FTop, c->FLeft + c->FWidth, c->FTop + c->FHeight);
        if (clip == NULLREGION) break;
      }
    }
    if (clip != NULLREGION) PaintWindow(dc);
    RestoreDC(dc, saved);
  }
  PaintControls(dc, nullptr);
  if (own) EndPaint(FHandle, &ps);
}

void TWinControl::WMPaint(TMessage& message) {
  // A context in WParam means that the caller chose where to paint. This also ends the recursion
  // below, which calls WMPaint with the memory context.
  if (!FDoubleBuffered || message.WParam != 0) {
    if (!FControlState.Contains(csCustomPaint) && GetControlCount() == 0)
      DefaultHandler(message);
    else
      PaintHandler(message);
    return;
  }
  // Double buffered: the whole client area is painted into a bitmap first.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  const RECT client = GetClientRect();
  HDC memDC = CreateCompatibleDC(dc);
  // An empty client area still gets a bitmap of 1 by 1, since a size of zero does not give a
  // bitmap in the window's color format.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1, client.Right), std::max(1, client.Bottom));
  HGDIOBJ old = SelectObject(memDC, bitmap);
  // The bitmap starts as the window shows now, so that pixels the painting leaves alone (a frame
  // drawn across the client area, the parent's background) come out as they do unbuffered.
  BitBlt(memDC, 0, 0, client.Right, client.Bottom, dc, 0, 0, SRCCOPY);
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memDC), reinterpret_cast<LPARAM>(memDC));
  TMessage paint;
  paint.Msg = WM_PAINT;
  paint.WParam = reinterpret_cast<WPARAM>(memDC);
  WMPaint(paint);
  BitBlt(dc, 0, 0, client.Right, client.Bottom, memDC, 0, 0, SRCCOPY);
  // The old bitmap goes back in first, because a bitmap still selected into a context cannot be
  // deleted.
  SelectObject(memDC, old);
  DeleteObject(bitmap);
  DeleteDC(memDC);
  EndPaint(FHandle, &ps);
}

// Draws the control and its child windows into a foreign context, with its top left corner at x, y
// in device units. Erasing is sent with an LParam of 0, so a double-buffered control skips the
// fill here.
void TWinControl::PaintTo(HDC dc, Integer x, Integer y) {
  const int saved = SaveDC(dc);
  SetViewportOrgEx(dc, x, y, nullptr);
  IntersectClipRect(dc, 0, 0, FWidth, FHeight);
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  RestoreDC(dc, saved);
  if (FWinControls)
    for (Integer i = 0; i < FWinControls->GetCount(); ++i) {
      auto* c = static_cast<TWinControl*>(FWinControls->Get(i));
      // The viewport origin is set, not added to, so offsets are summed up on the way down: for
      // this control at 100,50 a child at 10,5 is drawn at 110,55. The list runs from bottom to
      // top, so overlapping children cover one another as on the screen.
      if (c->FVisible) c->PaintTo(dc, x + c->FLeft, y + c->FTop);
    }
}

HDC TWinControl::GetDeviceContext(HWND& windowHandle) {
  windowHandle = GetHandle();
  return GetDC(windowHandle);
}

void TWinControl::GetChildren(TGetChildProc proc, TComponent* root) {
  for (Integer i = 0; i < GetControlCount(); ++i) {
    TControl* control = GetControl(i);
    // Children with another owner are passed over, even though they sit in this control; ownership
    // and parentage are separate.
    if (control->GetOwner() == root) proc(control);
  }
}

ORV_PUBLISH(TWinControl) {}
