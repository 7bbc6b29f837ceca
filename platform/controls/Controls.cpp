// The free routines of the controls (shift states, finding controls, the mouse capture, the
// drag in progress), the size constraints, the action link, the control canvas, the graphic and
// custom controls, the hint window, the mouse and the names form descriptions use. TControl
// lives in ControlsControl.cpp and TWinControl in ControlsWinControl.cpp.
#include "platform/controls/Controls.h"

#include <algorithm>
#include <vector>

#include "platform/controls/ControlProperties.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/windowing/User.h"
#include "platform/windowing/WindowWalk.h"

using namespace orv::controls_internal;

TMouse* Mouse = new TMouse;

namespace orv::controls_internal {

// The control without a window of its own that has the mouse through its parent's window. It stays
// null when a windowed control takes the capture, since the window then identifies the control.
TControl* gCaptureControl = nullptr;
// Event handlers may end the drag while it is being processed. Code that calls one has to test
// gDrag.Object again before it touches the drag object.
TDragProgress gDrag;

// Bounds are relative to the parent's client area, or already on the screen when there is no
// parent. Bounds {10, 20, 40, 30} in a parent whose client area starts at (100, 50) give {110, 70,
// 140, 80}.
TRect ControlScreenRect(TControl* control) {
  const TRect b = control->GetBoundsRect();
  const TPoint origin = control->GetParent() ? control->GetParent()->ClientToScreen(TPoint{b.Left, b.Top})
                                             : TPoint{b.Left, b.Top};
  return TRect{origin.X, origin.Y, origin.X + b.Width(), origin.Y + b.Height()};
}

}  // namespace orv::controls_internal

namespace {

// The canvases that hold a device context now: CreateHandle adds one and FreeHandle takes it out,
// which the destructor also goes through, so no deleted canvas stays listed.
std::vector<TControlCanvas*> gCanvasList;

// Shows the drag images over targets that display them, hides them elsewhere.
void UpdateDragImages(TControl* target) {
  if (!gDrag.Images) return;
  // A drag object can ask for its images everywhere; otherwise the control under the mouse must
  // have csDisplayDragImage. With no target they are hidden.
  const bool show = gDrag.Object && (gDrag.Object->GetAlwaysShowDragImages() ||
                                     (target && target->GetControlStyle().Contains(csDisplayDragImage)));
  if (show)
    gDrag.Images->ShowDragImage();
  else
    gDrag.Images->HideDragImage();
}

}  // namespace

// ---- Free routines ----------------------------------------------------------------------------

TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  // The MK_ flags of a mouse message have no bit for Alt, so it is read from the keyboard. A
  // negative GetKeyState result means the key is down.
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// For key messages: Alt comes from the message's own data, Shift and Ctrl from the key state.
// Mouse buttons are not reported.
TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (keyData & KF_ALTDOWN_BIT) s.Include(ssAlt);
  return s;
}

// For callers with no message at hand: keys and buttons are all read from the key state.
TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

TWinControl* FindControl(HWND handle) {
  // A handle whose window is gone gives nullptr before the property is read.
  if (!handle || !IsWindow(handle)) return nullptr;
  // The property comes back as an untyped pointer, so whatever stores it must store a TWinControl
  // pointer for this cast to hold. A window without the property gives nullptr.
  return static_cast<TWinControl*>(GetProp(handle, kControlProp));
}

TControl* FindDragTarget(TPoint pos, bool allowDisabled) {
  TWinControl* control = nullptr;
  // The window right under the point may belong to no control, so the walk goes on until it meets
  // one that does.
  for (orv::TParentWindowWalk walk(WindowFromPoint(pos)); walk.Window() && !control; walk.Next())
    control = FindControl(walk.Window());
  if (!control) return nullptr;
  TControl* result = control;
  // Controls without a window cannot be found by WindowFromPoint, so the windowed control is asked
  // for a child at the point. If there is none, it is the target itself.
  TControl* child = control->ControlAtPos(control->ScreenToClient(pos), allowDisabled);
  if (child) result = child;
  return result;
}

TCustomForm* GetParentForm(TControl* control) {
  while (control && control->GetParent()) control = control->GetParent();
  // The loop stops at the outermost control, so a form placed inside another form yields the outer
  // one. A null control, or an outermost control that is not a form, gives nullptr.
  return dynamic_cast<TCustomForm*>(control);
}

// For callers that cannot go on without a form: it throws where GetParentForm returns nullptr. A
// null control is reported with an empty name.
TCustomForm* ValidParentForm(TControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (!form)
    throw EInvalidOperation(Format("Control '%s' has no parent window", {control ? control->GetName() : AnsiString()}));
  return form;
}

TControl* GetCaptureControl() {
  HWND capture = GetCapture();
  if (!capture) {
    // The capture was lost without SetCaptureControl, so the remembered control is dropped.
    gCaptureControl = nullptr;
    return nullptr;
  }
  // The remembered control counts only while its parent's window is the one with the capture. If
  // another window has taken it, the control of that window is the answer.
  if (gCaptureControl && gCaptureControl->GetParent() && gCaptureControl->GetParent()->HandleAllocated() &&
      gCaptureControl->GetParent()->GetHandle() == capture)
    return gCaptureControl;
  return FindControl(capture);
}

void SetCaptureControl(TControl* control) {
  // The old capture is released before the remembered control is cleared and a new one set, so the
  // two never mix. Passing nullptr ends here with nothing captured.
  ReleaseCapture();
  gCaptureControl = nullptr;
  if (!control) return;
  auto* win = dynamic_cast<TWinControl*>(control);
  if (!win) {
    // Without a parent there is no window to capture through, so the mouse stays released.
    if (!control->GetParent()) return;
    gCaptureControl = control;
    win = control->GetParent();
  }
  SetCapture(win->GetHandle());
}

void FreeDeviceContexts() {
  // FreeHandle removes the canvas from this very list. Walking from the end keeps the remaining
  // indexes right, and the second test covers a call that removes more than one entry.
  for (std::size_t i = gCanvasList.size(); i-- > 0;)
    if (i < gCanvasList.size()) gCanvasList[i]->FreeHandle();
}

// A drag object that exists before the drag has become active is not reported.
TDragObject* GetDragObject() { return gDrag.Active ? gDrag.Object : nullptr; }

namespace {

// The dock site under the screen point that takes the client: the innermost window control with
// DockSite whose influence rectangle holds the point; never the client or one of its children.
TWinControl* FindDockSite(TControl* client, TPoint p) {
  TWinControl* control = nullptr;
  for (orv::TParentWindowWalk walk(WindowFromPoint(p)); walk.Window() && !control; walk.Next())
    control = FindControl(walk.Window());
  // Starts at the innermost control and moves outwards, so a nested site is asked before the one
  // around it.
  for (; control; control = control->GetParent()) {
    if (!control->GetDockSite() || control == client) continue;
    auto* clientWin = dynamic_cast<TWinControl*>(client);
    // Docking a control into its own descendant would make it its own ancestor.
    if (clientWin && clientWin->ContainsControl(control)) continue;
    TRect influence = ControlScreenRect(control);
    // The site is offered a margin of 10 pixels: a site spanning 100 to 200 starts with 90 to 210.
    // GetSiteInfo gets the rectangle and canDock before they are tested, which lets the site
    // change the area or refuse.
    influence = TRect{influence.Left - 10, influence.Top - 10, influence.Right + 10, influence.Bottom + 10};
    bool canDock = true;
    control->GetSiteInfo(client, influence, p, canDock);
    if (canDock && p.X >= influence.Left && p.X < influence.Right && p.Y >= influence.Top && p.Y < influence.Bottom)
      return control;
  }
  return nullptr;
}

// One mouse step of a docking drag: the old site is told of the leave, the floating rectangle is
// set, the new site is asked, and then target and cursor are updated. The tests after each
// DockOver return at once if a handler ended the drag, because dock may no longer exist.
void DockDragTo(TDragDockObject* dock, TPoint p) {
  TControl* client = dock->GetControl();
  auto* target = FindDockSite(client, p);
  auto* old = static_cast<TWinControl*>(dock->GetDragTarget());
  if (old && old != target) {
    bool accept = false;
    const TPoint op = old->ScreenToClient(p);
    old->DockOver(dock, op.X, op.Y, dsDragLeave, accept);
    if (!gDrag.Object) return;
  }
  // Away from every site the control would float where the mouse has taken it.
  const TRect own = ControlScreenRect(client);
  // The control's rectangle moved by the mouse's travel since the drag began. A control at (300,
  // 200), picked up at (310, 205) with the mouse now at (350, 225), would float at (340, 220).
  const TRect floating = Bounds(own.Left + p.X - gDrag.Start.X, own.Top + p.Y - gDrag.Start.Y, own.Width(), own.Height());
  dock->SetDockRect(floating);
  gDrag.Accepted = false;
  if (target) {
    const TPoint tp = target->ScreenToClient(p);
    // Starts as accepted, so a site that leaves the flag alone takes the control. An ordinary drag
    // in DragTo starts as refused.
    gDrag.Accepted = true;
    target->DockOver(dock, tp.X, tp.Y, old != target ? dsDragEnter : dsDragMove, gDrag.Accepted);
    if (!gDrag.Object) return;
    if (!gDrag.Accepted) {
      // The site may have put its own docking rectangle in place before refusing, so the floating
      // one is restored. With target cleared, the next move over this site is sent as dsDragEnter
      // again.
      dock->SetDockRect(floating);
      target = nullptr;
    }
  }
  dock->SetDragTarget(target);
  Screen->SetCursor(dock->GetDragCursor(gDrag.Accepted, p.X, p.Y));
}

}  // namespace

// One mouse step of a drag, ignored unless a drag is active. It moves the object and its images,
// then either hands over to DockDragTo or sends the leave, enter and move events and picks the
// cursor.
void DragTo(TPoint p) {
  if (!gDrag.Control || !gDrag.Active || !gDrag.Object) return;
  gDrag.Object->SetDragPos(p);
  if (gDrag.Images) gDrag.Images->DragMove(p.X, p.Y);
  if (auto* dock = dynamic_cast<TDragDockObject*>(gDrag.Object)) {
    DockDragTo(dock, p);
    return;
  }
  // Disabled controls are not offered as targets.
  TControl* target = FindDragTarget(p, false);
  TControl* old = gDrag.Object->GetDragTarget();
  // Targets see the dragged control for a drag object the drag made, else the object.
  TObject* source = gDrag.OwnObject ? static_cast<TObject*>(gDrag.Control) : gDrag.Object;
  // The leave goes to the old target before the new one hears of the enter, so the two never both
  // believe they are under the mouse.
  if (old && old != target) {
    bool accept = false;
    const TPoint op = old->ScreenToClient(p);
    old->DragOver(source, op.X, op.Y, dsDragLeave, accept);
    if (!gDrag.Object) return;  // the drag ended in the handler
  }
  gDrag.Accepted = false;
  if (target) {
    const TPoint tp = target->ScreenToClient(p);
    target->DragOver(source, tp.X, tp.Y, old != target ? dsDragEnter : dsDragMove, gDrag.Accepted);
    if (!gDrag.Object) return;
  }
  // The target is recorded even if it refused, so it goes on getting dsDragMove and may accept at
  // another point.
  gDrag.Object->SetDragTarget(target);
  UpdateDragImages(target);
  // The cursor is asked for in the target's client coordinates, or in screen coordinates when
  // there is no target.
  const TPoint tp = target ? target->ScreenToClient(p) : p;
  Screen->SetCursor(gDrag.Object->GetDragCursor(gDrag.Accepted, tp.X, tp.Y));
}

void CancelDrag() {
  // False ends the drag without a drop.
  if (gDrag.Control) gDrag.Control->EndDrag(false);
}

// ---- TSizeConstraints -------------------------------------------------------------------------

void TSizeConstraints::Assign(TPersistent* source) {
  if (auto* c = dynamic_cast<TSizeConstraints*>(source)) {
    FMinHeight = c->FMinHeight;
    FMaxHeight = c->FMaxHeight;
    FMinWidth = c->FMinWidth;
    FMaxWidth = c->FMaxWidth;
    // The fields are copied directly, so listeners hear of one change rather than up to four, and
    // no half-copied pair is adjusted on the way.
    Change();
    return;
  }
  inherited::Assign(source);
}

void TSizeConstraints::Change() {
  if (FOnChange) FOnChange(this);
}

// Zero means no limit. A maximum below the minimum pulls the minimum down: with a minimum of 100,
// setting 80 makes both 80. The other field is written directly, so Change runs once.
void TSizeConstraints::SetMaxHeight(TConstraintSize value) {
  if (value == FMaxHeight) return;
  FMaxHeight = value;
  if (value > 0 && value < FMinHeight) FMinHeight = value;
  Change();
}

// The same rule for the width: the value set last wins and the minimum gives way.
void TSizeConstraints::SetMaxWidth(TConstraintSize value) {
  if (value == FMaxWidth) return;
  FMaxWidth = value;
  if (value > 0 && value < FMinWidth) FMinWidth = value;
  Change();
}

// The mirror case: with a maximum of 80, a minimum of 120 raises the maximum to 120. A maximum of
// 0 is no limit and stays 0.
void TSizeConstraints::SetMinHeight(TConstraintSize value) {
  if (value == FMinHeight) return;
  FMinHeight = value;
  if (FMaxHeight > 0 && value > FMaxHeight) FMaxHeight = value;
  Change();
}

// As for the height, a nonzero maximum is raised to the new minimum.
void TSizeConstraints::SetMinWidth(TConstraintSize value) {
  if (value == FMinWidth) return;
  FMinWidth = value;
  if (FMaxWidth > 0 && value > FMaxWidth) FMaxWidth = value;
  Change();
}

// ---- TControlActionLink -----------------------------------------------------------------------

TControlActionLink::TControlActionLink(TObject* client) : TActionLink(client) { AssignClient(client); }

// The constructor calls this itself, because a base class constructor cannot reach a derived
// class's override. A client that is not a TControl leaves FClient null.
void TControlActionLink::AssignClient(TObject* client) { FClient = dynamic_cast<TControl*>(client); }

// A property counts as linked while the control still shows the action's value. Giving the control
// a caption of its own therefore breaks the link, and giving it the action's caption again
// restores it.
bool TControlActionLink::IsCaptionLinked() {
  return inherited::IsCaptionLinked() && FClient->GetCaption() == CustomAction()->GetCaption();
}
bool TControlActionLink::IsEnabledLinked() {
  return inherited::IsEnabledLinked() && FClient->GetEnabled() == CustomAction()->GetEnabled();
}
bool TControlActionLink::IsHintLinked() {
  return inherited::IsHintLinked() && FClient->GetHint() == CustomAction()->GetHint();
}
bool TControlActionLink::IsVisibleLinked() {
  return inherited::IsVisibleLinked() && FClient->GetVisible() == CustomAction()->GetVisible();
}
bool TControlActionLink::IsHelpContextLinked() {
  return inherited::IsHelpContextLinked() && FClient->GetHelpContext() == CustomAction()->GetHelpContext();
}
// Linked while the control's click handler is the action's execute handler; a control with a
// handler of its own keeps it.
bool TControlActionLink::IsOnExecuteLinked() {
  return FAction && FClient->GetOnClick() == FAction->GetOnExecute();
}
// The link is tested against the action's present caption, so an action has to call this before it
// stores the new one. If it stored "Save as" first, a control showing "Save" would no longer match
// and would be left behind. The setters below depend on the same order.
void TControlActionLink::SetCaption(const AnsiString& value) {
  if (IsCaptionLinked()) FClient->SetCaption(value);
}
void TControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) FClient->SetEnabled(value);
}
void TControlActionLink::SetHint(const AnsiString& value) {
  if (IsHintLinked()) FClient->SetHint(value);
}
void TControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) FClient->SetVisible(value);
}
void TControlActionLink::SetHelpContext(Integer value) {
  if (IsHelpContextLinked()) FClient->SetHelpContext(value);
}
void TControlActionLink::SetOnExecute(TNotifyEvent value) {
  if (IsOnExecuteLinked()) FClient->SetOnClick(value);
}

// ---- TControlCanvas ---------------------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* value) {
  if (value == FControl) return;
  // The context belongs to the old control, so it is released before FControl changes.
  FreeHandle();
  FControl = value;
}

void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  if (!FDeviceContext) {
    // GetDeviceContext fills in FWindowHandle too, which FreeHandle needs for ReleaseDC. A context
    // already held is used again, so the canvas is listed only once.
    FDeviceContext = FControl->GetDeviceContext(FWindowHandle);
    gCanvasList.push_back(this);
  }
  SetHandle(FDeviceContext);
  UpdateTextFlags();
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  // The canvas lets go of the context before it is released, so it is never left with a handle
  // that is no longer its own.
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, FDeviceContext);
  FDeviceContext = nullptr;
  gCanvasList.erase(std::remove(gCanvasList.begin(), gCanvasList.end(), this), gCanvasList.end());
}

// ---- TGraphicControl --------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
  auto* canvas = new TControlCanvas;
  canvas->SetControl(this);
  FCanvas = canvas;
}

TGraphicControl::~TGraphicControl() { FCanvas->Free(); }

void TGraphicControl::Dispatch(TMessage& message) {
  if (message.Msg == WM_PAINT) {
    // A graphic control has no window and paints on the context passed in WParam, normally its
    // parent's. Without one there is nothing to paint on, and the message is still finished here.
    if (message.WParam) {
      orv::TCanvasPaintScope scope(FCanvas, reinterpret_cast<HDC>(message.WParam));
      Paint();
    }
    return;
  }
  inherited::Dispatch(message);
}

// ---- TCustomControl ---------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  auto* canvas = new TControlCanvas;
  canvas->SetControl(this);
  FCanvas = canvas;
}

TCustomControl::~TCustomControl() { FCanvas->Free(); }

void TCustomControl::Dispatch(TMessage& message) {
  if (message.Msg == WM_PAINT) {
    // Marks the control as painting itself while the inherited handler runs. The flag is cleared
    // on an exception as well, or later messages would find it still set.
    FControlState.Include(csCustomPaint);
    try {
      inherited::Dispatch(message);
    } catch (...) {
      FControlState.Exclude(csCustomPaint);
      throw;
    }
    FControlState.Exclude(csCustomPaint);
    return;
  }
  inherited::Dispatch(message);
}

void TCustomControl::PaintWindow(HDC dc) {
  // The scope ties the canvas to dc while Paint runs, so Paint can draw through GetCanvas without
  // knowing where the context came from.
  orv::TCanvasPaintScope scope(FCanvas, dc);
  Paint();
}

// ---- Hints ------------------------------------------------------------------------------------

THintWindowClass HintWindowClass = THintWindow::StaticClass();

// "Open|Opens a file" gives "Open"; a hint without a bar is returned whole.
AnsiString GetShortHint(const AnsiString& hint) {
  const std::size_t bar = hint.find('|');
  return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

// Splits at the first bar only: "a|b|c" gives "b|c". Without a bar the short and long hints are
// the same text.
AnsiString GetLongHint(const AnsiString& hint) {
  const std::size_t bar = hint.find('|');
  return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetColor(clInfoBk);
  GetCanvas()->SetFont(Screen->GetHintFont());
  GetFont()->Assign(Screen->GetHintFont());
  // The qualified call runs TControl's version directly instead of any override. ActivateHint
  // later shows the window with ShowWindow, not through this property.
  TControl::SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // Replaces the inherited styles: a popup without a parent is not clipped to a form, and the tool
  // window style keeps it off the taskbar.
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
  params.WndParent = nullptr;
}

void THintWindow::Paint() {
  TCanvas* c = GetCanvas();
  c->SetFont(GetFont());
  c->GetFont()->SetColor(Screen->GetHintFont()->GetColor());
  RECT r = GetClientRect();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(r);
  r.Left += 2;
  r.Top += 2;
  SetBkMode(c->GetHandle(), TRANSPARENT);
  const AnsiString text = GetText();
  // These flags must match those in CalcHintRect: with other wrapping or & handling the text would
  // not fit the size measured there.
  DrawText(c->GetHandle(), text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// Measures the text wrapped at maxWidth and adds room around it: text of 80 by 13 gives 86 by 15.
// The old font is selected back before the screen context is released.
TRect THintWindow::CalcHintRect(Integer maxWidth, const AnsiString& hint, void* data) {
  RECT r{0, 0, maxWidth, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
  DrawText(dc, hint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(TRect rect, const AnsiString& hint) {
  SetCaption(hint);
  // Adds to the margin from CalcHintRect, so its 86 by 15 becomes a window of 88 by 19.
  rect.Bottom += 4;
  rect.Right += 2;
  const Integer w = rect.Width(), h = rect.Height();
  const TRect desk = Screen->GetDesktopRect();
  // The right and bottom edges are corrected first, the left and top last, so a hint larger than
  // the desktop still shows its beginning. On a desktop 1024 wide, a hint of width 88 asked for at
  // 1000 moves to 936.
  if (rect.Top + h > desk.Bottom) rect.Top = desk.Bottom - h;
  if (rect.Left + w > desk.Right) rect.Left = desk.Right - w;
  if (rect.Left < desk.Left) rect.Left = desk.Left;
  if (rect.Top < desk.Top) rect.Top = desk.Top;
  SetBounds(rect.Left, rect.Top, w, h);
  // Neither this call nor ShowWindow activates the hint, so the user's window keeps the focus.
  SetWindowPos(GetHandle(), HWND_TOPMOST, rect.Left, rect.Top, w, h, SWP_NOACTIVATE);
  ShowWindow(FHandle, SW_SHOWNOACTIVATE);
  Invalidate();
}

bool THintWindow::IsHintMsg(const MSG& msg) {
  const UINT m = msg.message;
  // Mouse messages count only above WM_MOUSEMOVE: buttons and the wheel do, a plain move over a
  // client area does not. A move over a window's frame does count.
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == CM_ACTIVATE || m == CM_DEACTIVATE ||
         m == CM_APPKEYDOWN || m == CM_APPSYSCOMMAND || m == WM_COMMAND ||
         (m > WM_MOUSEMOVE && m <= WM_MOUSELAST) || m == WM_NCMOUSEMOVE;
}

void THintWindow::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // The hint is transparent to the mouse, so hit testing goes on to the window of the same
    // thread beneath it.
    case WM_NCHITTEST: message.Result = HTTRANSPARENT; return;
    case WM_NCPAINT: {
      // Uses the window context, whose origin is the window's corner rather than the client
      // area's, because the edge runs around the outside. Returning here keeps the default frame
      // from being drawn.
      HDC dc = GetWindowDC(FHandle);
      RECT r{0, 0, GetWidth(), GetHeight()};
      DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
      ReleaseDC(FHandle, dc);
      return;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

// ---- TMouse -----------------------------------------------------------------------------------

HWND TMouse::GetCapture() const { return ::GetCapture(); }

void TMouse::SetCapture(HWND value) {
  // A null window releases the capture. The :: is needed: without it the name would find this
  // method and call itself.
  if (value)
    ::SetCapture(value);
  else
    ReleaseCapture();
}

TPoint TMouse::GetCursorPos() const {
  POINT p;
  ::GetCursorPos(&p);
  return p;
}

void TMouse::SetCursorPos(TPoint value) { ::SetCursorPos(value.X, value.Y); }

Integer TMouse::GetWheelScrollLines() const {
  // The 3 remains if the system call does not fill in a value. A setting of one page per notch is
  // UINT_MAX and comes back as -1.
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return Integer(lines);
}

// ---- Form descriptions ------------------------------------------------------------------------

namespace {

// These tables pass names without values, so a name's position is its only tie to an enumerator.
// The order must follow the enum's declaration, and a new enumerator needs its name at the same
// place.
const orv::EnumNames<TAlign> kAlignNames("TAlign",
                                         {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
const orv::EnumNames<TBiDiMode> kBiDiModeNames(
    "TBiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
const orv::EnumNames<TAnchorKind> kAnchorKindNames("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
// Registered under the name of the set, TShiftState, though the names are those of its items.
const orv::EnumNames<TShiftStateItem> kShiftStateNames("TShiftState", {"ssShift", "ssAlt", "ssCtrl", "ssLeft",
                                                                       "ssRight", "ssMiddle", "ssDouble"});
const orv::EnumNames<TMouseButton> kMouseButtonNames("TMouseButton", {"mbLeft", "mbRight", "mbMiddle"});
const orv::EnumNames<TDragMode> kDragModeNames("TDragMode", {"dmManual", "dmAutomatic"});
const orv::EnumNames<TDragKind> kDragKindNames("TDragKind", {"dkDrag", "dkDock"});
const orv::EnumNames<TScrollStyle> kScrollStyleNames("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
const orv::EnumNames<TFormBorderStyle> kBorderStyleNames(
    "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
const orv::EnumNames<TImeMode> kImeModeNames("TImeMode",
                                             {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha",
                                              "imHira", "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel"});
const orv::EnumNames<TAlignment> kAlignmentNames("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});

// Cursors are written by name where the platform names them.
const bool kCursorIdents = (orv::RegisterIntegerIdents("TCursor", {{crDefault, "crDefault"},
                                                                   {crNone, "crNone"},
                                                                   {crArrow, "crArrow"},
                                                                   {crCross, "crCross"},
                                                                   {crIBeam, "crIBeam"},
                                                                   {crSizeNESW, "crSizeNESW"},
                                                                   {crSizeNS, "crSizeNS"},
                                                                   {crSizeNWSE, "crSizeNWSE"},
                                                                   {crSizeWE, "crSizeWE"},
                                                                   {crUpArrow, "crUpArrow"},
                                                                   {crHourGlass, "crHourGlass"},
                                                                   {crDrag, "crDrag"},
                                                                   {crNoDrop, "crNoDrop"},
                                                                   {crHSplit, "crHSplit"},
                                                                   {crVSplit, "crVSplit"},
                                                                   {crMultiDrag, "crMultiDrag"},
                                                                   {crSQLWait, "crSQLWait"},
                                                                   {crNo, "crNo"},
                                                                   {crAppStart, "crAppStart"},
                                                                   {crHelp, "crHelp"},
                                                                   {crHandPoint, "crHandPoint"},
                                                                   {crSizeAll, "crSizeAll"}}),
                            true);

}  // namespace

ORV_PUBLISH(TSizeConstraints) {
  using T = TSizeConstraints;
  // The default 0 means no limit. The setters keep a nonzero maximum at or above its minimum, so a
  // stored pair such as 80 and 50 loads unchanged whichever is read first.
  p.Property("MaxHeight", &T::GetMaxHeight, &T::SetMaxHeight).Default(0);
  p.Property("MaxWidth", &T::GetMaxWidth, &T::SetMaxWidth).Default(0);
  p.Property("MinHeight", &T::GetMinHeight, &T::SetMinHeight).Default(0);
  p.Property("MinWidth", &T::GetMinWidth, &T::SetMinWidth).Default(0);
}

// Both blocks are empty: these bases add no published properties, and a concrete class chooses its
// own.
ORV_PUBLISH(TGraphicControl) {}
ORV_PUBLISH(TCustomControl) {}
