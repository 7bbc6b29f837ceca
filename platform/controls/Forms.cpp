/*
 * Runs a program's windows: forms and data modules, the application object with its message loop
 * and hints, and the screen object holding the form lists and the active form. A message taken
 * from the queue in TApplication::ProcessMessage passes the hint check, the OnMessage handlers and
 * the MDI and key filters before it reaches a window, where TCustomForm::Dispatch picks out the
 * form's own. ShowModal runs the same loop nested. Focus changes go through SetFocusedControl,
 * which updates Screen before it notifies controls. AfterConstruction must run before a form is
 * shown; CreateForm, Show and ShowModal each call it.
 */
#include "platform/controls/Forms.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "platform/controls/AppEvnts.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Dialogs.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/User.h"
#include "platform/windowing/WinIcon.h"
#include "platform/windowing/WindowWalk.h"

// Both globals are built while the program's statics initialise, Application first. Until then
// they are null, which is why form and module constructors test Screen before they register.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {

constexpr UINT_PTR kHintTimer = 1;
// Counts the calls of SetFocusedControl. A caller that saw one value before sending a message and
// sees another afterwards knows that a handler has moved the focus.
Integer gFocusCount = 0;

// One entry point for both questions about an action: with execute set the event components may
// run it, otherwise they may update its state. False leaves the action to whoever asked.
bool RouteAction(TBasicAction* action, bool execute) {
  if (!Application) return false;
  return execute ? Application->ExecuteAction(action) : Application->UpdateAction(action);
}

// The comma expression performs the registration as a side effect of initialising the constant, so
// the router is in place before main starts and no explicit call is needed.
const bool kRouterInstalled = (orv::SetApplicationActionRouter(RouteAction), true);

// An action nothing else handled, offered to the controls inside a showing container: each
// visible control in turn, a windowed one's own controls after it, depth first.
bool OfferToControls(TWinControl* container, TBasicAction* action) {
  // A container that is not showing ends the descent here, so controls on a hidden page or panel
  // are not offered the action even when their own Visible is true.
  if (!container->GetShowing()) return false;
  for (Integer i = 0; i < container->GetControlCount(); ++i) {
    TControl* control = container->GetControl(i);
    if (control->GetVisible() && control->ExecuteAction(action)) return true;
    // A windowed control that declined is searched in turn. The first control that accepts stops
    // the whole walk, because true is passed up through every level of the recursion.
    if (auto* inner = dynamic_cast<TWinControl*>(control); inner && OfferToControls(inner, action)) return true;
  }
  return false;
}

// ... to a showing form: its active control first, then the form, then the rest.
bool OfferToForm(TCustomForm* form, TBasicAction* action) {
  // Forms open in the designer are passed over, so an action cannot run against a form that is
  // being edited.
  if (!form || form->GetComponentState().Contains(csDesigning) || !form->GetShowing()) return false;
  if (TWinControl* active = form->GetActiveControl(); active && active->ExecuteAction(action)) return true;
  // The walk can reach the active control a second time, after it has already declined, so
  // ExecuteAction of a control must tolerate being asked twice for one action.
  return form->ExecuteAction(action) || OfferToControls(form, action);
}

// ... to the active form, then to the main form.
bool RouteActionToTargets(TBasicAction* action) {
  if (!Application || !Screen) return false;
  TCustomForm* active = Screen->GetActiveForm();
  if (OfferToForm(active, action)) return true;
  TCustomForm* main = Application->GetMainForm();
  // When the active form is the main form it has just declined, and the comparison spares it a
  // second offer.
  return main != active && OfferToForm(main, action);
}

const bool kTargetRouterInstalled = (orv::SetActionTargetRouter(RouteActionToTargets), true);

// Sends a focus message; false when the focus moved elsewhere meanwhile.
bool SendFocusMessage(HWND window, UINT msg) {
  // With the count at 7 before the message, a handler that focuses another control raises it to 8.
  // The result is then false and the outer focus change must stop, as the newer one has already
  // settled the focus.
  const Integer count = gFocusCount;
  SendMessage(window, msg, 0, 0);
  return gFocusCount == count;
}

// Reads the styles of the live window rather than FFormStyle, because a form's style property can
// change before its window is made anew. Both the MDI extended style and WS_CHILD must be present.
bool IsMDIChildWindow(HWND window) {
  return window && (GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_MDICHILD) && (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD);
}

// Minimizing uses the command that does not activate the window, so a form put on the task bar
// does not take the activation.
int ShowCommand(TWindowState state) {
  switch (state) {
    case wsMinimized: return SW_SHOWMINNOACTIVE;
    case wsMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
  }
}

}  // namespace

// Collects first and disables afterwards, so window states do not change during the enumeration.
// The returned list holds just the windows this call disabled, which makes nesting work: if an
// outer dialog disabled A and B, an inner one collects only the outer dialog's window C, and
// ending the inner one enables C while A and B stay disabled.
std::vector<HWND> orv::DisableTaskWindows(HWND except) {
  struct TCollect {
    HWND Except;
    std::vector<HWND> Windows;
  } collect{except, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        auto* c = reinterpret_cast<TCollect*>(param);
        // Hidden or already disabled windows are left out; enabling them later would undo a state
        // that somebody else had set.
        if (window != c->Except && IsWindowVisible(window) && IsWindowEnabled(window)) c->Windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&collect));
  for (HWND w : collect.Windows) EnableWindow(w, FALSE);
  return collect.Windows;
}

// A window in the list may have been destroyed while the dialog ran, so each handle is checked
// before it is enabled.
void orv::EnableTaskWindows(const std::vector<HWND>& windows) {
  for (HWND w : windows)
    if (IsWindow(w)) EnableWindow(w, TRUE);
}

// ---- TScrollingWinControl ---------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

// ---- TCustomForm ------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner), FCanvas(new TControlCanvas), FIcon(new TIcon) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // While fsCreating is set, the form's SetVisible merely notes the wish in fsVisible. The next
  // line therefore names TControl::SetVisible, which really clears the property.
  FFormState.Include(fsCreating);
  TControl::SetVisible(false);
  SetParentColor(false);
  SetParentFont(false);
  SetColor(clBtnFace);
  FCanvas->SetControl(this);
  // A form built before the Screen global exists is not entered in the form list.
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // Leaving the screen's lists comes first, so neither the active form nor the saved focus list
  // still points to this form while its parts are freed.
  if (Screen) Screen->RemoveForm(this);
  FCanvas->Free();
  FIcon->Free();
}

// Finishes a form once its most derived constructor is done. It may be called repeatedly, as
// CreateForm, Show and ShowModal each call it; FCreated is set before anything else runs, so an
// OnCreate handler that calls Show does not start it again.
void TCustomForm::AfterConstruction() {
  if (FCreated) return;
  FCreated = true;
  orv::InitInheritedComponent(this, InheritsFrom(TForm::StaticClass()) ? TForm::StaticClass()
                                                                        : TCustomForm::StaticClass());
  // From here on SetVisible acts at once, so an OnCreate handler can really show the form.
  FFormState.Exclude(fsCreating);
  // With FOldCreateOrder set, OnCreate is not raised here, and BeforeDestruction skips OnDestroy
  // in the same way.
  if (!FOldCreateOrder) DoCreate();
  // An activation that arrived while the form was being read was parked by CMActivate and is
  // delivered now, after OnCreate.
  if (FFormState.Contains(fsActivated)) {
    FFormState.Exclude(fsActivated);
    Activate();
  }
  // The Visible value noted during construction takes effect as the last step, so OnShow follows
  // OnCreate.
  if (FFormState.Contains(fsVisible)) {
    FFormState.Exclude(fsVisible);
    SetVisible(true);
  }
}

// The order matters: the form is marked as being destroyed, taken out of the focus bookkeeping,
// hidden, and then OnDestroy is raised while its controls and components still exist. The
// inherited teardown comes last.
void TCustomForm::BeforeDestruction() {
  Destroying();
  if (Screen) {
    // ShowModal puts saved forms back into focus from this list when it ends, so a dying form must
    // not stay in it.
    Screen->GetSaveFocusedList()->Remove(this);
    if (Screen->GetFocusedForm() == this) Screen->SetFocusedForm(nullptr);
  }
  if (FFormStyle != fsMDIChild && FHandle && GetVisible()) {
    try {
      Hide();
    } catch (...) {
      // Teardown goes on; the error was the form's own hide handler's.
    }
  }
  if (FCreated && !FOldCreateOrder) DoDestroy();
  inherited::BeforeDestruction();
}

// An error in OnCreate is reported and swallowed, so the form still gets finished. The report has
// to be made inside the catch block, because HandleException picks up the exception currently
// being handled.
void TCustomForm::DoCreate() {
  if (!FOnCreate) return;
  try {
    FOnCreate(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

// The error is caught for the sake of the teardown: BeforeDestruction carries on although the
// handler failed.
void TCustomForm::DoDestroy() {
  if (!FOnDestroy) return;
  try {
    FOnDestroy(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

// Has no catch of its own; CMShowingChangedForm reports an error from the handler and shows the
// window nevertheless.
void TCustomForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

// The caller fills action with its default, and the handler may change it by reference. Close and
// CloseModal then act on whatever comes back.
void TCustomForm::DoClose(TCloseAction& action) {
  if (FOnClose) FOnClose(this, action);
}

void TCustomForm::Activate() {
  if (FOnActivate) FOnActivate(this);
}

void TCustomForm::Deactivate() {
  if (FOnDeactivate) FOnDeactivate(this);
}

void TCustomForm::Paint() {
  if (FOnPaint) FOnPaint(this);
}

// SetActiveControl accepts a control that cannot take the focus while the form is loading, since
// its properties may not be complete yet. The check is made up for here.
void TCustomForm::Loaded() {
  inherited::Loaded();
  if (FActiveControl && !FActiveControl->CanFocus()) FActiveControl = nullptr;
}

// The client size found in the description is held back in FDesignSize and applied after
// everything else has been read, when settings such as the border style are known. Alignment stays
// off meanwhile and is turned on again on the error path too, to keep the disable and enable calls
// paired.
void TCustomForm::ReadState(TReader* reader) {
  DisableAlign();
  FDesignSize = {};
  try {
    inherited::ReadState(reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  // Zero means the description named no client width, and the present one is kept. The qualified
  // call goes past the form's override, which might park the value again.
  if (FDesignSize.X > 0) TControl::SetClientWidth(FDesignSize.X);
  if (FDesignSize.Y > 0) TControl::SetClientHeight(FDesignSize.Y);
  EnableAlign();
}

// Child controls come from the inherited method. Components without a parent, such as a timer, are
// added only when this form is the root, because they belong to the root's description and not to
// that of a form nested in another.
void TCustomForm::GetChildren(TGetChildProc proc, TComponent* root) {
  inherited::GetChildren(proc, root);
  if (root != this) return;
  for (Integer i = 0; i < GetComponentCount(); ++i)
    if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
}

// TextHeight is accepted in descriptions but not written: the writer is empty and the last
// argument says there is no data to store.
void TCustomForm::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty("TextHeight", TReaderProc(this, &TCustomForm::ReadTextHeight), TWriterProc(), false);
}

// The value is read and dropped. It has to be consumed, or the reader would stand in the middle of
// this property when it looks for the next one.
void TCustomForm::ReadTextHeight(TReader* reader) { reader->ReadInteger(); }

// Translates border style, icons, window state and form style into window styles. Since these are
// fixed at creation, the border setters call RecreateWnd to come through here again.
void TCustomForm::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // Without a parent the form becomes a top-level window. With WS_CHILD removed, WndParent names
  // the owner, so the form is owned by the application's window.
  if (!FParent && !GetParentWindow()) {
    params.WndParent = Application ? Application->GetHandle() : nullptr;
    params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  }
  // Replaces the inherited class style instead of adding to it. CS_DBLCLKS is needed for the
  // window to receive double-click messages at all.
  params.WindowClass.style = CS_DBLCLKS;
  switch (FBorderStyle) {
    case bsNone:
      if (!FParent && !GetParentWindow()) params.Style |= WS_POPUP;
      break;
    case bsSingle:
    case bsToolWindow: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      params.WindowClass.style |= CS_SAVEBITS;
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
  // Only these border styles can carry minimize and maximize boxes or start in such a state. For
  // dialogs and tool windows the state falls back to wsNormal, so the property agrees with the
  // window.
  if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable || FBorderStyle == bsNone) {
    if (FBorderIcons.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
    if (FBorderIcons.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    if (FWindowState == wsMinimized) params.Style |= WS_MINIMIZE;
    if (FWindowState == wsMaximized) params.Style |= WS_MAXIMIZE;
  } else {
    FWindowState = wsNormal;
  }
  if (FBorderIcons.Contains(biSystemMenu) && FBorderStyle != bsNone) params.Style |= WS_SYSMENU;
  if (FFormStyle == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  if (FFormStyle == fsMDIChild && !FParent && !GetComponentState().Contains(csDesigning)) {
    // A child window of the main form's MDI client, with a frame and caption of its own.
    TForm* main = Application ? Application->GetMainForm() : nullptr;
    // The frame must already have its client window, which CreateWnd makes for an fsMDIForm main
    // form. A child created before the main form exists, or as the main form itself, ends in this
    // error.
    if (!main || main == this || main->GetFormStyle() != fsMDIForm || !main->FClientHandle)
      throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    params.WndParent = main->FClientHandle;
    // The popup and state bits do not go with a child window, so they are removed. FWindowState
    // keeps its value and is applied by ShowWindow when the form is shown.
    params.Style = (params.Style & ~(WS_POPUP | WS_MAXIMIZE | WS_MINIMIZE)) | WS_CHILD | WS_CLIPSIBLINGS;
    params.ExStyle |= WS_EX_MDICHILD;
  }
  // The style alone does not set opacity or key colour; CreateWnd supplies those as soon as the
  // window exists.
  if (FAlphaBlend || FTransparentColor) params.ExStyle |= WS_EX_LAYERED;
}

// The layered-window attributes of the form's transparency settings; without either the window
// stops being layered.
static void ApplyFormLayering(HWND handle, bool alphaBlend, Byte alpha, bool keyed, TColor key) {
  const LONG exStyle = GetWindowLong(handle, GWL_EXSTYLE);
  if (!alphaBlend && !keyed) {
    // A window that was not layered needs no change and is not repainted.
    if (exStyle & WS_EX_LAYERED) {
      // The window shows whole and opaque again: no opacity and no key stay behind the style.
      SetLayeredWindowAttributes(handle, 0, 255, 0);
      // After the style is gone the frame, the form and its children have to be drawn again,
      // because the layered image is no longer used.
      SetWindowLong(handle, GWL_EXSTYLE, exStyle & ~LONG(WS_EX_LAYERED));
      RedrawWindow(handle, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return;
  }
  // The style must be on the window before the next call, which fails for a window that is not
  // layered.
  if (!(exStyle & WS_EX_LAYERED)) SetWindowLong(handle, GWL_EXSTYLE, exStyle | LONG(WS_EX_LAYERED));
  // The flags decide which values count. With alpha blending alone at 128, LWA_ALPHA makes the
  // window half transparent and the key is ignored; with the colour key alone, alpha is passed but
  // has no effect.
  SetLayeredWindowAttributes(handle, ColorToRGB(key), alpha, (alphaBlend ? LWA_ALPHA : 0) | (keyed ? LWA_COLORKEY : 0));
}

// This setter and the three after it store the value, and touch the window only if there is one.
// Otherwise CreateWnd applies the stored settings later, so they can be set in any order before
// the form is shown.
void TCustomForm::SetAlphaBlend(bool value) {
  if (value == FAlphaBlend) return;
  FAlphaBlend = value;
  if (HandleAllocated()) ApplyFormLayering(FHandle, FAlphaBlend, FAlphaBlendValue, FTransparentColor, FTransparentColorValue);
}

void TCustomForm::SetAlphaBlendValue(Byte value) {
  if (value == FAlphaBlendValue) return;
  FAlphaBlendValue = value;
  if (HandleAllocated()) ApplyFormLayering(FHandle, FAlphaBlend, FAlphaBlendValue, FTransparentColor, FTransparentColorValue);
}

void TCustomForm::SetTransparentColor(bool value) {
  if (value == FTransparentColor) return;
  FTransparentColor = value;
  if (HandleAllocated()) ApplyFormLayering(FHandle, FAlphaBlend, FAlphaBlendValue, FTransparentColor, FTransparentColorValue);
}

void TCustomForm::SetTransparentColorValue(TColor value) {
  if (value == FTransparentColorValue) return;
  FTransparentColorValue = value;
  if (HandleAllocated()) ApplyFormLayering(FHandle, FAlphaBlend, FAlphaBlendValue, FTransparentColor, FTransparentColorValue);
}

void TCustomForm::CreateWnd() {
  inherited::CreateWnd();
  if (FAlphaBlend || FTransparentColor)
    ApplyFormLayering(FHandle, FAlphaBlend, FAlphaBlendValue, FTransparentColor, FTransparentColorValue);
  // Whether a control can take the focus may have changed since it was chosen, so the choice is
  // checked again for the new window.
  if (FActiveControl && !FActiveControl->CanFocus()) FActiveControl = nullptr;
  // The main form of an MDI program gets a system MDICLIENT window, which is the parent of the
  // child forms. It is not made in the designer or for a form placed inside another control.
  if (FFormStyle == fsMDIForm && !FParent && !GetComponentState().Contains(csDesigning)) {
    CLIENTCREATESTRUCT create;
    create.idFirstChild = 0xFF00;
    const TRect client = GetClientRect();
    FClientHandle = CreateWindowEx(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                                   client.Width(), client.Height(), FHandle, nullptr, nullptr, &create);
    if (!FClientHandle) throw EOSError("Error creating window");
    // At the bottom of the z-order the client area cannot cover the form's toolbars and other
    // controls.
    SetWindowPos(FClientHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Leads to AlignControls, which fits the client window into the space the aligned controls
    // leave free.
    Realign();
  }
}

// The client window is a child and goes with the frame's window. Clearing the handle keeps
// DefaultHandler and AlignControls from using it after that.
void TCustomForm::DestroyWindowHandle() {
  inherited::DestroyWindowHandle();
  FClientHandle = nullptr;
}

// MDI needs its own default procedures: DefFrameProc passes activation, menu and size messages on
// to the client window, and DefMDIChildProc handles a child's maximizing and its system menu. An
// ordinary form takes the inherited way.
void TCustomForm::DefaultHandler(TMessage& message) {
  if (FHandle && FClientHandle) {
    message.Result = DefFrameProc(FHandle, FClientHandle, message.Msg, message.WParam, message.LParam);
    return;
  }
  if (FFormStyle == fsMDIChild && IsMDIChildWindow(FHandle)) {
    message.Result = DefMDIChildProc(FHandle, message.Msg, message.WParam, message.LParam);
    return;
  }
  inherited::DefaultHandler(message);
}

// The inherited pass cuts rect down to the space left over, and the MDI client gets that. In a
// client area of 800 by 600 with a top toolbar 40 high, it lands at (0, 40) with 800 by 560. A
// negative remainder is raised to zero.
void TCustomForm::AlignControls(TControl* control, TRect& rect) {
  inherited::AlignControls(control, rect);
  if (FClientHandle)
    SetWindowPos(FClientHandle, nullptr, rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- MDI -----

TForm* TCustomForm::GetActiveMDIChild() {
  // Null for a form that is not a frame, for a frame without its client window and when the active
  // window is not a TForm.
  if (FFormStyle != fsMDIForm || !FClientHandle) return nullptr;
  return dynamic_cast<TForm*>(FindControl(reinterpret_cast<HWND>(SendMessage(FClientHandle, WM_MDIGETACTIVE, 0, 0))));
}

namespace {

// The MDI child forms of a frame's client in z-order, the front-most first.
std::vector<TForm*> MDIChildForms(HWND client) {
  std::vector<TForm*> forms;
  if (!client) return forms;
  // The client can have children that are not forms of the program; those fail the cast or the
  // style test and are skipped.
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (auto* form = dynamic_cast<TForm*>(FindControl(h)); form && form->GetFormStyle() == fsMDIChild)
      forms.push_back(form);
  return forms;
}

}  // namespace

Integer TCustomForm::GetMDIChildCount() {
  return FFormStyle == fsMDIForm ? Integer(MDIChildForms(FClientHandle).size()) : 0;
}

// The index follows the z-order, 0 being the front-most child, and the list is gathered anew on
// each call. Activating or closing a child inside a loop therefore shifts the indexes. An index
// out of range gives null, not an error.
TForm* TCustomForm::GetMDIChildren(Integer index) {
  if (FFormStyle != fsMDIForm) return nullptr;
  const std::vector<TForm*> forms = MDIChildForms(FClientHandle);
  return index >= 0 && std::size_t(index) < forms.size() ? forms[std::size_t(index)] : nullptr;
}

// Like the four methods after it, this does nothing on a form that is not an MDI frame or has no
// client window yet.
void TCustomForm::Cascade() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessage(FClientHandle, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessage(FClientHandle, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

void TCustomForm::ArrangeIcons() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessage(FClientHandle, WM_MDIICONARRANGE, 0, 0);
}

void TCustomForm::Next() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessage(FClientHandle, WM_MDINEXT, 0, 0);
}

// The same message as in Next; the nonzero last parameter reverses the direction.
void TCustomForm::Previous() {
  if (FFormStyle == fsMDIForm && FClientHandle) SendMessage(FClientHandle, WM_MDINEXT, 0, 1);
}

// Both the child losing the activation and the one gaining it receive this message. LParam holds
// the window being activated, so comparing it with the own handle tells the two apart. The default
// procedure runs first, as it does the system's part of the switch.
void TCustomForm::WMMDIActivate(TMessage& message) {
  DefaultHandler(message);
  if (FFormStyle != fsMDIChild || !FHandle) return;
  FActive = reinterpret_cast<HWND>(message.LParam) == FHandle;
  if (!FActive) return;
  // A child activated for the first time has no active control yet and starts with the first one
  // in tab order.
  if (!FActiveControl && !GetComponentState().Contains(csDesigning))
    FActiveControl = FindNextControl(nullptr, true, true, false);
  // The focus follows the active child while its frame is the active window.
  if (GetActiveWindow() == GetAncestor(FHandle, GA_ROOT)) SetWindowFocus();
}

void TCustomForm::SetParent(TWinControl* value) {
  if (value == GetParent()) return;
  // A top-level window does not become a child by itself (leaving a parent frees the window).
  if (!GetParent() && HandleAllocated()) DestroyHandle();
  // When the form has lost its parent and is not being destroyed, the control state is updated
  // afterwards so that it can appear as a top-level window again.
  inherited::SetParent(value);
  if (!value && !GetComponentState().Contains(csDestroying)) UpdateControlState();
}

// Sorts out the messages a form treats in its own way. A case that returns has dealt with the
// message completely; one that breaks, and everything not listed, goes on to the inherited
// dispatch.
void TCustomForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_CLOSE: WMClose(message); return;
    case WM_ACTIVATE: WMActivate(message); return;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(message); return;
    case WM_MDIACTIVATE: WMMDIActivate(message); return;
    case WM_PAINT: WMPaintForm(message); return;
    case CM_ACTIVATE: CMActivate(message); return;
    case CM_DEACTIVATE: CMDeactivate(message); return;
    case CM_SHOWINGCHANGED: CMShowingChangedForm(message); return;
    case CM_DIALOGKEY: CMDialogKeyForm(message); return;
    case CM_RELEASE: CMRelease(message); return;
    case WM_GETICON: {
      // The form's own icon for every size asked, else the application's; a window without
      // either keeps what WM_SETICON gave it.
      HICON icon = message.WParam <= ICON_SMALL2 ? FIcon->GetHandle() : nullptr;
      if (!icon && message.WParam <= ICON_SMALL2 && Application) icon = Application->GetIcon()->GetHandle();
      if (icon) {
        message.Result = reinterpret_cast<LRESULT>(icon);
        return;
      }
      break;
    }
    case WM_SIZE:
      // A window minimized or restored by the user (its title bar, the task bar) is in that state
      // for the program too.
      inherited::Dispatch(message);
      // FWindowState is assigned directly, as the setter would call ShowWindow once more.
      // SIZE_RESTORED also arrives on ordinary resizing and during creation, so it counts only for
      // a showing form that was minimized or is an MDI child; otherwise a stored state could be
      // lost before the first showing applies it.
      if (message.WParam == SIZE_MINIMIZED)
        FWindowState = wsMinimized;
      else if (message.WParam == SIZE_MAXIMIZED)  // an MDI child maximized in its frame
        FWindowState = wsMaximized;
      else if (message.WParam == SIZE_RESTORED && FShowing &&
               (FWindowState == wsMinimized || (FFormStyle == fsMDIChild && IsMDIChildWindow(FHandle))))
        FWindowState = wsNormal;
      return;
    case WM_NEXTDLGCTL:
      // The dialog step a control asks for: with LParam set WParam is the window to focus, else
      // 0 goes to the next control in the tab order and anything else to the previous one.
      if (message.LParam) {
        TWinControl* control = FindControl(reinterpret_cast<HWND>(message.WParam));
        // A window that is no control of the program, or a control that cannot take the focus,
        // leaves the focus where it is.
        if (control && control->CanFocus()) control->SetFocus();
      } else {
        SelectNext(GetActiveControl(), message.WParam == 0, true);
      }
      message.Result = 0;
      return;
    default: break;
  }
  inherited::Dispatch(message);
}

// csCustomPaint is raised just while the inherited code handles WM_PAINT and is lowered again on
// the error path, so a failing OnPaint handler does not leave the flag set. A minimized window has
// no client area to draw and skips this.
void TCustomForm::WMPaintForm(TMessage& message) {
  if (FHandle && IsIconic(FHandle)) {
    inherited::Dispatch(message);
    return;
  }
  FControlState.Include(csCustomPaint);
  try {
    inherited::Dispatch(message);
  } catch (...) {
    FControlState.Exclude(csCustomPaint);
    throw;
  }
  FControlState.Exclude(csCustomPaint);
}

// The scope object ties the form's canvas to the given device context for the length of the paint,
// so OnPaint draws with the form's ordinary Canvas.
void TCustomForm::PaintWindow(HDC dc) {
  orv::TCanvasPaintScope scope(FCanvas, dc);
  Paint();
}

// The message is not passed on, because the default handling of WM_CLOSE destroys the window at
// once. Close asks the handlers first.
void TCustomForm::WMClose(TMessage& message) { Close(); }

// The high word of WParam reports whether the window is minimized, so only the low word is
// compared.
void TCustomForm::WMActivate(TMessage& message) { SetActive(LOWORD(message.WParam) != WA_INACTIVE); }

// The default handler fills in the structure first, and the constraints are then laid over it. A
// constraint of 0 means no limit: with MinWidth 300 and the others 0, just ptMinTrackSize.X is
// changed.
void TCustomForm::WMGetMinMaxInfo(TMessage& message) {
  auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
  DefaultHandler(message);
  if (!info) return;
  if (GetConstraints()->GetMinWidth() > 0) info->ptMinTrackSize.X = GetConstraints()->GetMinWidth();
  if (GetConstraints()->GetMinHeight() > 0) info->ptMinTrackSize.Y = GetConstraints()->GetMinHeight();
  if (GetConstraints()->GetMaxWidth() > 0) info->ptMaxTrackSize.X = GetConstraints()->GetMaxWidth();
  if (GetConstraints()->GetMaxHeight() > 0) info->ptMaxTrackSize.Y = GetConstraints()->GetMaxHeight();
}

void TCustomForm::ConstraintsChanged(TObject* sender) {
  inherited::ConstraintsChanged(sender);
  // The window's tracking size follows through WM_GETMINMAXINFO; the current size is checked.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

// While the form is still being read its handlers are not ready to run, so the activation is noted
// in fsActivated and raised by AfterConstruction.
void TCustomForm::CMActivate(TMessage& message) {
  if (GetComponentState().Contains(csReading))
    FFormState.Include(fsActivated);
  else
    Activate();
}

void TCustomForm::CMDeactivate(TMessage& message) {
  if (!GetComponentState().Contains(csReading)) Deactivate();
}

// Nothing may touch the form after this call; Dispatch returns straight away.
void TCustomForm::CMRelease(TMessage& message) { Free(); }

// Does the real showing and hiding after the showing state has changed. fsShowing covers the whole
// run, so a handler that changes Visible from OnShow or OnHide gets the error instead of a nested
// change, and the flag is cleared on both ways out.
void TCustomForm::CMShowingChangedForm(TMessage& message) {
  if (FFormState.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  FFormState.Include(fsShowing);
  try {
    // OnShow runs before the window appears, so the handler can still change size, position or
    // window state without a visible jump.
    if (FShowing) {
      try {
        DoShow();
      } catch (...) {
        Application->HandleException(this);
      }
      if (FPosition == poScreenCenter || FPosition == poDesktopCenter || FPosition == poMainFormCenter ||
          FPosition == poOwnerFormCenter) {
        // The form is centred in the desktop unless another form serves as reference. With
        // poOwnerFormCenter an owner that is not a form, such as the application, fails the cast
        // and the desktop stays in use. On a desktop of 1920 by 1080, a form of 800 by 600 goes to
        // (560, 240).
        TRect around = Screen->GetDesktopRect();
        if (FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
          TCustomForm* center = Application->GetMainForm();
          if (FPosition == poOwnerFormCenter) center = dynamic_cast<TCustomForm*>(GetOwner());
          if (center && center != this && center->HandleAllocated()) around = center->GetBoundsRect();
        }
        Integer x = around.Left + (around.Width() - FWidth) / 2;
        Integer y = around.Top + (around.Height() - FHeight) / 2;
        const TRect work = Screen->GetWorkAreaRect();
        // Keeps the form in the work area. Centred on a form at Left 1700 with width 300, one 800
        // wide would start at 1450; with the work area ending at 1920 it is moved back to 1120.
        // For a form larger than the work area the outer max wins, so its top-left corner stays
        // reachable.
        x = std::max(work.Left, std::min(x, work.Right - FWidth));
        y = std::max(work.Top, std::min(y, work.Bottom - FHeight));
        SetBounds(x, y, FWidth, FHeight);
      }
      // The placement rule is used up by the first showing. When the form is hidden and shown
      // again it stays where the user left it.
      FPosition = poDesigned;
      ShowWindow(FHandle, ShowCommand(FWindowState));
      if (FFormStyle == fsStayOnTop) SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
      // OnHide runs while the window is still on the screen, and an error in it does not keep the
      // form open.
      try {
        DoHide();
      } catch (...) {
        Application->HandleException(this);
      }
      // Has to be read before the window is hidden, since hiding can move the activation
      // elsewhere.
      const bool wasActive = GetActiveWindow() == FHandle;
      if (IsMDIChildWindow(FHandle))
        ShowWindow(FHandle, SW_HIDE);  // the frame's next child becomes the active one
      else
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The next visible form of the program takes the activation.
      if (wasActive) {
        // TScreen::SetActive moves a form to the front of this list when it becomes active, so the
        // search finds the form used most recently before this one that is visible and enabled.
        for (Integer i = 0; i < Screen->GetCustomFormCount(); ++i) {
          TCustomForm* f = Screen->GetCustomForm(i);
          if (f != this && f->HandleAllocated() && IsWindowVisible(f->FHandle) && IsWindowEnabled(f->FHandle)) {
            SetActiveWindow(f->FHandle);
            break;
          }
        }
      }
    }
  } catch (...) {
    FFormState.Exclude(fsShowing);
    throw;
  }
  FFormState.Exclude(fsShowing);
}

void TCustomForm::SetVisible(bool value) {
  // During construction neither showing nor hiding takes place; the last value wins and
  // AfterConstruction carries it out.
  if (FFormState.Contains(fsCreating)) {
    if (value)
      FFormState.Include(fsVisible);
    else
      FFormState.Exclude(fsVisible);
    return;
  }
  // Hiding an MDI child is refused, except while it is being destroyed or designed. Closing it
  // therefore minimizes by default, as Close shows.
  if (!value && GetVisible() && FFormStyle == fsMDIChild &&
      !GetComponentState().Contains(csDestroying) && !GetComponentState().Contains(csDesigning))
    throw EInvalidOperation("Cannot hide an MDI Child Form");
  TControl::SetVisible(value);
}

// AfterConstruction comes first so that a form created directly, without CreateForm, is complete.
// For a finished form that call does nothing.
void TCustomForm::Show() {
  AfterConstruction();
  SetVisible(true);
  // Needed for a form that is already visible: setting Visible again changes nothing, but the
  // caller still expects the form in front.
  BringToFront();
  // A child shown again comes to the front of its frame as the active child.
  if (FFormStyle == fsMDIChild && IsMDIChildWindow(FHandle)) BringWindowToTop(FHandle);
}

// Shows the form and runs a message loop of its own until a modal result is accepted. The thread's
// other windows are disabled meanwhile; focus, cursor, activation and enabled windows are put back
// at the end, whether the run ends normally or by an exception. Calls may be nested.
Integer TCustomForm::ShowModal() {
  AfterConstruction();
  CancelDrag();
  // The form must be hidden, enabled, not already modal and no MDI child. Disabling the thread's
  // windows takes in the visible ones, so a form already showing would lock itself.
  if (GetVisible() || !GetEnabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A control in the middle of a mouse operation, such as a drag of a scroll bar, is told to give
  // it up, because the button's release would no longer reach it.
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  FFormState.Include(fsModal);
  HWND activeWindow = GetActiveWindow();
  // The focused form is pushed on the front of the list, so nested dialogs take back their own
  // entry, the last one in being the first one out.
  Screen->GetSaveFocusedList()->Insert(0, Screen->GetFocusedForm());
  Screen->SetFocusedForm(this);
  const TCursor saveCursor = Screen->GetCursor();
  // A wait cursor set by the caller would otherwise cover the dialog too.
  Screen->SetCursor(crDefault);
  // Taken before Show, while this form's window is still hidden, so the form does not disable
  // itself.
  std::vector<HWND> disabled = orv::DisableTaskWindows(nullptr);
  Integer result = mrNone;
  // Undoes the preparations on both exits. The windows are enabled before one of them is
  // activated, since a disabled window could not take the focus. The saved list can be empty if
  // the form in it was destroyed during the dialog, as RemoveForm takes it out; then no form is
  // marked as focused.
  auto restore = [&] {
    orv::EnableTaskWindows(disabled);
    TList* saved = Screen->GetSaveFocusedList();
    if (saved->GetCount() > 0) {
      Screen->SetFocusedForm(static_cast<TCustomForm*>(saved->First()));
      saved->Delete(0);
    } else {
      Screen->SetFocusedForm(nullptr);
    }
    // A window still disabled by whoever runs this form (a message box's caller disables its
    // windows too) is activated by that caller once it enables it: activated now, it could
    // not take the focus back, and the later activation would find it active already.
    if (activeWindow && IsWindow(activeWindow) && IsWindowEnabled(activeWindow)) SetActiveWindow(activeWindow);
    Screen->SetCursor(saveCursor);
    FFormState.Exclude(fsModal);
  };
  try {
    Show();
    try {
      SendMessage(FHandle, CM_ACTIVATE, 0, 0);
      // Clears what an earlier run left behind, and also a result set in OnShow or OnActivate, so
      // the loop below starts without one.
      FModalResult = mrNone;
      // HandleMessage treats one message or idles. A result other than mrNone is a request:
      // CloseModal asks the handlers and sets it back to mrNone if they refuse, which keeps the
      // loop going. When the program is ending, mrCancel closes the form without asking.
      do {
        Application->HandleMessage();
        if (Application->GetTerminated())
          FModalResult = mrCancel;
        else if (FModalResult != mrNone)
          CloseModal();
      } while (FModalResult == mrNone);
      result = FModalResult;
      if (FHandle) SendMessage(FHandle, CM_DEACTIVATE, 0, 0);
      // If the user has gone to another window meanwhile, the one active before the dialog is not
      // brought back over it.
      if (GetActiveWindow() != FHandle) activeWindow = nullptr;
    } catch (...) {
      Hide();
      throw;
    }
    Hide();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

// Decides whether a modal result stands. A refusal by CloseQuery leaves caNone, and so does
// OnClose if it sets that value; both reset the result. caFree posts the release, so the form
// outlives the rest of ShowModal, and other actions simply keep the result.
void TCustomForm::CloseModal() {
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    switch (action) {
      case caNone: FModalResult = mrNone; break;
      case caFree: Release(); break;
      default: break;
    }
  } catch (...) {
    // After an error in a handler the dialog stays open, and the user sees the message.
    FModalResult = mrNone;
    Application->HandleException(this);
  }
}

// The handler gets true to start with, so a form without a handler, or with one that changes
// nothing, may close.
bool TCustomForm::CloseQuery() {
  bool result = true;
  if (FOnCloseQuery) FOnCloseQuery(this, result);
  return result;
}

// For a modal form this just sets mrCancel; the loop in ShowModal then calls CloseModal, which
// asks CloseQuery and OnClose. Asking here as well would raise both events twice.
void TCustomForm::Close() {
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // An MDI child cannot be hidden, so minimizing is what it offers by default. OnClose may choose
  // something else.
  TCloseAction action = FFormStyle == fsMDIChild ? caMinimize : caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the program, whichever action other than caNone was chosen.
  if (Application->GetMainForm() == this)
    Application->Terminate();
  else if (action == caHide)
    Hide();
  else if (action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

// Posting the message lets a handler of the form ask for its deletion and still return through the
// form's code. Without a window there is no queue to post to, and the form is freed immediately.
void TCustomForm::Release() {
  if (FHandle)
    PostMessage(FHandle, CM_RELEASE, 0, 0);
  else
    Free();
}

// ---- Focus -----

bool TCustomForm::CanFocus() { return GetVisible() && GetEnabled(); }

void TCustomForm::SetFocus() {
  if (FActive) return;
  if (!(GetVisible() && GetEnabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetWindowFocus();
}

// Gives the system focus to the active control's window, or to the form's own window if it has
// none.
void TCustomForm::SetWindowFocus() {
  HWND focus = FActiveControl ? FActiveControl->GetHandle() : GetHandle();
  // A frame without a control of its own to focus hands the focus to its active child.
  if (!FActiveControl && FFormStyle == fsMDIForm)
    if (TForm* child = GetActiveMDIChild())
      focus = child->FActiveControl ? child->FActiveControl->GetHandle() : child->GetHandle();
  if (focus) ::SetFocus(focus);
}

// The state is noted first: on an active form SetActiveControl has already moved the focus, while
// an inactive one has merely remembered the control and still needs SetFocus.
void TCustomForm::FocusControl(TWinControl* control) {
  const bool wasActive = FActive;
  SetActiveControl(control);
  if (!wasActive) SetFocus();
}

// Accepts null or a control on this very form, and not the form itself. During loading the test
// for CanFocus is left out, because the control may be read before its properties are complete;
// Loaded repeats it.
void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  if (!(control == nullptr ||
        (control != this && GetParentForm(control) == this &&
         (GetComponentState().Contains(csLoading) || control->CanFocus()))))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FActiveControl = control;
  // On an inactive form the control is remembered, and SetActive focuses it when the form is
  // activated.
  if (!GetComponentState().Contains(csLoading) && FActive) SetWindowFocus();
}

// When the form becomes active it returns to the control that was active last, or picks the first
// one in tab order. Losing the activation changes just the flag, so FActiveControl survives for
// the next time.
void TCustomForm::SetActive(bool value) {
  FActive = value;
  if (!value) return;
  if (!FActiveControl && !GetComponentState().Contains(csDesigning))
    FActiveControl = FindNextControl(nullptr, true, true, false);
  SetWindowFocus();
}

// Makes control the focused one and sends the exit and enter messages along the way. Handlers may
// move the focus themselves; after each message the count is checked, and an outdated call gives
// up and returns false.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
  ++gFocusCount;
  // Focus on the form itself is recorded as having no active control.
  if (control != this)
    FActiveControl = control;
  else
    FActiveControl = nullptr;
  Screen->SetActive(this, control);
  // A handler that focuses the same control again while its change is under way gets false here,
  // which ends the recursion.
  if (control->FControlState.Contains(csFocusing)) return false;
  control->FControlState.Include(csFocusing);
  bool result = false;
  auto finish = [&] {
    control->FControlState.Exclude(csFocusing);
  };
  try {
    // The loop runs once; it exists so that break can leave the sequence from several places and
    // still reach finish.
    do {
      if (Screen->GetFocusedForm() != this) {
        if (TCustomForm* old = Screen->GetFocusedForm()) {
          HWND h = old->FHandle;
          // Between the two messages no form counts as focused, so a handler of the form being
          // left does not find itself still marked as the focused one.
          Screen->SetFocusedForm(nullptr);
          if (h && !SendFocusMessage(h, CM_DEACTIVATE)) break;
        }
        Screen->SetFocusedForm(this);
        if (!SendFocusMessage(FHandle, CM_ACTIVATE)) break;
      }
      if (!FFocusedControl) FFocusedControl = this;
      if (FFocusedControl != control) {
        bool aborted = false;
        // Climbs from the old control until a container is reached that also holds the new one.
        // Going from an edit in panel A to an edit in panel B sends CM_EXIT to the first edit and
        // to panel A, and stops at the form.
        while (FFocusedControl && !FFocusedControl->ContainsControl(control)) {
          HWND h = FFocusedControl->FHandle;
          // FFocusedControl moves up before the message goes out, so a handler that changes the
          // focus starts from a correct position. The handle was read beforehand for that reason.
          FFocusedControl = FFocusedControl->GetParent();
          if (h && !SendFocusMessage(h, CM_EXIT)) {
            aborted = true;
            break;
          }
        }
        if (aborted) break;
        // Goes down again from the common container. Each round climbs from the target to the
        // child just below FFocusedControl, so CM_ENTER reaches panel B first and its edit after
        // that.
        while (FFocusedControl != control) {
          TWinControl* temp = control;
          while (temp->GetParent() != FFocusedControl) temp = temp->GetParent();
          FFocusedControl = temp;
          if (!SendFocusMessage(temp->GetHandle(), CM_ENTER)) {
            aborted = true;
            break;
          }
        }
        if (aborted) break;
        // Sent once the whole chain has been left and entered, when FFocusedControl is the new
        // control.
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
      }
      result = true;
    } while (false);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // The screen's change events wait for a focus change that ran to its end; changes overtaken by a
  // newer one stay unannounced here.
  if (result) Screen->UpdateLastActive();
  return result;
}

// Drops references to a control, or to anything inside it, that can no longer hold the focus. On
// removal FFocusedControl moves to the parent without exit messages, so that later walks do not
// start from a control no longer on the form.
void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  if (removing && FFocusedControl && control->ContainsControl(FFocusedControl)) FFocusedControl = control->GetParent();
  if (FActiveControl && control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
}

// ---- Keys -----

void TCustomForm::CMDialogKeyForm(TMessage& message) {
  // GetKeyState is negative while a key is held, so this lets the keys through only with Alt up.
  // The tests for Ctrl and Shift below work alike.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (message.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Tab steps through the form's tab stops, and holding Shift reverses the direction.
          // Ctrl+Tab is left to the inherited handling.
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (FActiveControl && FActiveControl->GetParent()) {
          // Arrow keys move among the controls in the active control's own container, and controls
          // that are no tab stops count too. Right and Down go forward, Left and Up back.
          FActiveControl->GetParent()->SelectNext(
              FActiveControl, message.WParam == WPARAM(VK_RIGHT) || message.WParam == WPARAM(VK_DOWN), false);
          message.Result = 1;
        }
        return;
      default: break;
    }
  }
  inherited::Dispatch(message);
}

// OnShortCut has the first say. After it the action lists among the form's components are asked in
// component order, and the first match wins.
bool TCustomForm::IsShortCut(TMessage& message) {
  bool handled = false;
  if (FOnShortCut) FOnShortCut(message, handled);
  if (handled) return true;
  const TShortCut shortCut = ShortCutFromMessage(message.WParam);
  for (Integer i = 0; i < GetComponentCount(); ++i)
    if (auto* list = dynamic_cast<TCustomActionList*>(GetComponent(i)))
      if (list->IsShortCut(shortCut)) return true;
  return false;
}

void TCustomForm::UpdateActions() {
  if (GetComponentState().Contains(csDesigning) || !FShowing) return;
  InitiateAction();
  // A std::function is used because the lambda calls itself for nested containers. Controls in a
  // container that is not showing are skipped, so hidden pages cost no update work.
  std::function<void(TWinControl*)> traverse = [&](TWinControl* container) {
    if (!container->GetShowing()) return;
    for (Integer i = 0; i < container->GetControlCount(); ++i) {
      TControl* c = container->GetControl(i);
      if (c->GetControlStyle().Contains(csActionClient) && c->GetVisible()) c->InitiateAction();
      if (auto* w = dynamic_cast<TWinControl*>(c); w && w->GetControlCount() > 0) traverse(w);
    }
  };
  traverse(this);
}

// ---- Properties -----

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  // The frame is decided in CreateParams, so a new border style needs a new window.
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  if (value == FBorderIcons) return;
  FBorderIcons = value;
  RecreateWnd();
}

// A hidden form just stores the state, and CMShowingChangedForm applies it on showing. The field
// is set before ShowWindow, so the WM_SIZE that follows finds the state already up to date.
void TCustomForm::SetWindowState(TWindowState value) {
  if (value == FWindowState) return;
  FWindowState = value;
  if (FShowing) ShowWindow(FHandle, ShowCommand(value));
}

void TCustomForm::SetIcon(TIcon* value) { FIcon->Assign(value); }

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (value == FFormStyle) return;
  const TFormStyle old = FFormStyle;
  FFormStyle = value;
  // Going into or out of an MDI role changes the window's parent and class of behaviour, which an
  // existing window cannot do. The other styles differ in the topmost setting alone, and
  // SetWindowPos below is enough.
  if (value == fsMDIChild || value == fsMDIForm || old == fsMDIChild || old == fsMDIForm) {
    // The window is made anew, in or out of the frame; an MDI child shows from its creation on.
    if (FHandle && !FParent && !GetComponentState().Contains(csDestroying)) {
      DestroyHandle();
      UpdateControlState();
    }
    // During construction this is noted like any other wish to show, and AfterConstruction carries
    // it out.
    if (value == fsMDIChild && !GetComponentState().Contains(csDesigning)) SetVisible(true);
    return;
  }
  if (FHandle)
    SetWindowPos(FHandle, value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// While the form is being read, the value is parked for ReadState, which applies it at the end.
// Applied at once, it would be turned into an outer size with a border that may still change.
// SetClientHeight works the same way.
void TCustomForm::SetClientWidth(Integer value) {
  if (FControlState.Contains(csReadingState)) {
    FDesignSize.X = value;
    return;
  }
  TControl::SetClientWidth(value);
}

void TCustomForm::SetClientHeight(Integer value) {
  if (FControlState.Contains(csReadingState)) {
    FDesignSize.Y = value;
    return;
  }
  TControl::SetClientHeight(value);
}

// The recorded resolution scales along with the controls: from 96 with m = 120 and d = 96 it
// becomes 120. MulDiv rounds to the nearest whole number.
void TCustomForm::ChangeScale(Integer m, Integer d) {
  inherited::ChangeScale(m, d);
  FPixelsPerInch = MulDiv(FPixelsPerInch, m, d);
}

// ---- TDataModule ------------------------------------------------------------------------------

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {
  if (Screen) Screen->AddDataModule(this);
}

// Works as for a form: FCreated is set first so that a repeated or nested call does nothing, and
// OnCreate comes after the stored components are in place.
void TDataModule::AfterConstruction() {
  if (FCreated) return;
  FCreated = true;
  orv::InitInheritedComponent(this, TDataModule::StaticClass());
  if (!FOldCreateOrder) DoCreate();
}

// OnDestroy runs before the module leaves the screen's list, so a handler can still find it there,
// and before the inherited teardown of its components.
void TDataModule::BeforeDestruction() {
  Destroying();
  if (FCreated && !FOldCreateOrder) DoDestroy();
  if (Screen) Screen->RemoveDataModule(this);
  inherited::BeforeDestruction();
}

// Hands out the components that have no parent. There is no test of root here, unlike in a form.
void TDataModule::GetChildren(TGetChildProc proc, TComponent* root) {
  for (Integer i = 0; i < GetComponentCount(); ++i)
    if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
}

// The design size is no published property, so it travels through these reader and writer pairs.
// It is kept merely to be written back; the module has no window of its own to size.
void TDataModule::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty("Height", TReaderProc(this, &TDataModule::ReadHeight),
                        TWriterProc(this, &TDataModule::WriteHeight), true);
  filer->DefineProperty("Width", TReaderProc(this, &TDataModule::ReadWidth),
                        TWriterProc(this, &TDataModule::WriteWidth), true);
}

void TDataModule::ReadHeight(TReader* reader) { FDesignSize.Y = reader->ReadInteger(); }
void TDataModule::WriteHeight(TWriter* writer) { writer->WriteInteger(FDesignSize.Y); }
void TDataModule::ReadWidth(TReader* reader) { FDesignSize.X = reader->ReadInteger(); }
void TDataModule::WriteWidth(TWriter* writer) { writer->WriteInteger(FDesignSize.X); }

// Errors are reported and not passed on, so the module counts as created even if its handler
// fails.
void TDataModule::DoCreate() {
  if (!FOnCreate) return;
  try {
    FOnCreate(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

void TDataModule::DoDestroy() {
  if (!FOnDestroy) return;
  try {
    FOnDestroy(this);
  } catch (...) {
    Application->HandleException(this);
  }
}

// ---- TApplication -----------------------------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner), FIcon(new TIcon), FEvents(new TList) {
  // The title defaults to the program's file name without extension: Demo.exe gives Demo.
  const AnsiString exe = ExtractFileName(orv::ExecutableFileName());
  FTitle = ChangeFileExt(exe, "");
  // Message boxes are the program's own forms, drawn as every other window is.
  orv::SetMessageBoxProvider(&orv::ShowMessageBoxForm);
}

// The window may have been destroyed by the system before this runs, hence the test. The event
// list holds components it does not own, so just the list is freed.
TApplication::~TApplication() {
  if (FHandle && IsWindow(FHandle)) DeallocateHWnd(FHandle);
  FEvents->Free();
  FIcon->Free();
}

void TApplication::SetIcon(TIcon* value) { FIcon->Assign(value); }

// Makes the window on first use, and again if it has been destroyed meanwhile. A new window is
// given the current title, as SetTitle writes only to an existing one.
HWND TApplication::GetHandle() {
  if (!FHandle || !IsWindow(FHandle)) {
    FHandle = AllocateHWnd(TWndMethod(this, &TApplication::WndProc));
    SetWindowText(FHandle, FTitle.c_str());
  }
  return FHandle;
}

void TApplication::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_APPKEYDOWN: {
      // The key arrives under a message number of its own and is put back into the form of
      // WM_KEYDOWN, which shortcut handlers expect. A result of 1 tells the sender that the key
      // was used.
      TMessage key;
      key.Msg = WM_KEYDOWN;
      key.WParam = message.WParam;
      key.LParam = message.LParam;
      message.Result = IsShortCut(key) ? 1 : 0;
      return;
    }
    case WM_ACTIVATEAPP:
      FActive = message.WParam != 0;
      if (FActive) {
        if (FOnActivate) FOnActivate(this);
        // Counting down asks the component registered last first. It also keeps the loop valid
        // when a handler removes its own component, as the entries still to come keep their
        // places.
        for (Integer i = FEvents->GetCount() - 1; i >= 0; --i)
          static_cast<TCustomApplicationEvents*>(FEvents->Get(i))->DoActivate(this);
      } else {
        if (FOnDeactivate) FOnDeactivate(this);
        for (Integer i = FEvents->GetCount() - 1; i >= 0; --i)
          static_cast<TCustomApplicationEvents*>(FEvents->Get(i))->DoDeactivate(this);
      }
      return;
    case WM_TIMER:
      if (message.WParam == kHintTimer) {
        // The system timer repeats, so it is stopped at once to fire a single time. One timer
        // serves both phases: FHintTimerShows tells whether the wait before the hint or the time
        // on the screen has run out.
        StopHintTimer();
        if (FHintTimerShows) {
          POINT p;
          GetCursorPos(&p);
          ActivateHint(p);
        } else {
          // The hide delay passed: the hint goes until the mouse moves to another control.
          HideHint();
          // FHintControl keeps its value, so HintMouseMessage sees the same control and does not
          // start the hint over while the mouse stays inside its rectangle.
          FHintActive = false;
        }
      }
      return;
    default:
      message.Result = DefWindowProc(FHandle, message.Msg, message.WParam, message.LParam);
      return;
  }
}

void TApplication::SetTitle(const AnsiString& value) {
  if (value == FTitle) return;
  FTitle = value;
  if (FHandle && IsWindow(FHandle)) SetWindowText(FHandle, value.c_str());
}

AnsiString TApplication::GetExeName() const { return orv::ExecutableFileName(); }

// Creates a form or data module and completes it. The caller's variable is filled before
// AfterConstruction, so OnCreate handlers can already use it; if completion fails it is set back
// to null, the instance is freed and the error goes on to the caller.
void TApplication::CreateForm(TComponentClass instanceClass, const std::function<void(TComponent*)>& store) {
  TComponent* instance = instanceClass.Create(this);
  if (store) store(instance);
  try {
    if (auto* form = dynamic_cast<TCustomForm*>(instance))
      form->AfterConstruction();
    else if (auto* module = dynamic_cast<TDataModule*>(instance))
      module->AfterConstruction();
  } catch (...) {
    if (store) store(nullptr);
    instance->Free();
    throw;
  }
  // The first TForm to be completed becomes the main form; data modules created earlier do not
  // count. Its window is made beforehand, so FMainForm is set just when that has worked.
  if (!FMainForm)
    if (auto* form = dynamic_cast<TForm*>(instance)) {
      form->HandleNeeded();
      FMainForm = form;
    }
}

// Without a main form the program ends at once. An error that comes out of a message is reported
// and the loop goes on; it stops when ProcessMessage has seen WM_QUIT.
void TApplication::Run() {
  if (!FMainForm) return;
  if (FShowMainForm) FMainForm->SetVisible(true);
  do {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  } while (!FTerminate);
}

// Takes one message from the queue and offers it, in this order, to the hint window, OnMessage,
// the event components, the MDI accelerators and the key filter. What nobody takes is translated
// and dispatched. True means that a message was removed, not that somebody handled it.
bool TApplication::ProcessMessage(MSG& msg) {
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  // The quit message belongs to no window, so it sets the flag that Run and ShowModal test and
  // goes no further.
  if (msg.message == WM_QUIT) {
    FTerminate = true;
    return true;
  }
  if (FHintWindow && FHintWindow->IsHintMsg(msg)) CancelHint();
  bool handled = false;
  if (FOnMessage) FOnMessage(msg, handled);
  for (Integer i = FEvents->GetCount() - 1; i >= 0 && !handled; --i)
    static_cast<TCustomApplicationEvents*>(FEvents->Get(i))->DoMessage(msg, handled);
  if (!handled && !IsMDIMsg(msg) && !IsKeyMsg(msg)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (msg.message == WM_MOUSEMOVE) DoMouseIdle();
  return true;
}

// Empties the queue without waiting, so a long operation can keep the windows alive. Handlers run
// inside this call, and the caller must be ready to be entered again.
void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle(msg);
}

// Runs when the queue is empty. A handler that sets done to false wants more idle time: the action
// update is skipped and there is no waiting, so the loop comes back here at once unless messages
// arrive.
void TApplication::Idle(const MSG& msg) {
  DoMouseIdle();
  bool done = true;
  try {
    if (FOnIdle) FOnIdle(this, done);
    for (Integer i = FEvents->GetCount() - 1; i >= 0; --i)
      static_cast<TCustomApplicationEvents*>(FEvents->Get(i))->DoIdle(this, done);
    if (done) DoActionIdle();
  } catch (...) {
    HandleException(this);
  }
  // Sleeps until a new message comes, which keeps a program with nothing to do from using the
  // processor.
  if (done) WaitMessage();
}

// Forms disabled by a modal dialog are passed over, as are hidden ones; their actions are brought
// up to date once they can be used again.
void TApplication::DoActionIdle() {
  for (Integer i = 0; i < Screen->GetCustomFormCount(); ++i) {
    TCustomForm* form = Screen->GetCustomForm(i);
    if (form->HandleAllocated() && IsWindowVisible(form->GetHandle()) && IsWindowEnabled(form->GetHandle()))
      form->UpdateActions();
  }
}

void TApplication::DoMouseIdle() {
  POINT p;
  GetCursorPos(&p);
  TControl* control = FindDragTarget(p, true);
  if (control != FMouseControl) {
    TControl* old = FMouseControl;
    // The new control is stored before the messages go out. The leave handler may destroy it, in
    // which case ControlDestroyed clears FMouseControl and the enter message is not sent.
    FMouseControl = control;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    if (FMouseControl && FMouseControl == control) FMouseControl->Perform(CM_MOUSEENTER, 0, 0);
  }
  // The hint of the control under the mouse (its own, or the first parent's that has one).
  AnsiString hint;
  for (TControl* c = control; c && hint.empty(); c = c->GetParent()) hint = c->GetHint();
  // A hint may hold two texts parted by a bar: for "Save|Saves the document" this passes on "Saves
  // the document". Without a bar the whole text is used.
  const std::size_t bar = hint.find('|');
  SetHint(bar == AnsiString::npos ? hint : hint.substr(bar + 1));
}

// Clears each reference that the application and the screen hold to a control going away, so that
// no later message or timer reaches it.
void TApplication::ControlDestroyed(TControl* control) {
  if (FMainForm == control) FMainForm = nullptr;
  if (FHintControl == control) {
    FHintControl = nullptr;
    HideHint();
    StopHintTimer();
  }
  if (FHintWindow == control) FHintWindow = nullptr;
  if (FMouseControl == control) FMouseControl = nullptr;
  if (Screen) {
    // If the form itself goes, no form remains active; if it is a control on the form, the form
    // stays active without a control.
    if (Screen->GetActiveControl() == control || Screen->GetActiveCustomForm() == control)
      Screen->SetActive(Screen->GetActiveCustomForm() == control ? nullptr : Screen->GetActiveCustomForm(), nullptr);
    if (Screen->GetFocusedForm() == control) Screen->SetFocusedForm(nullptr);
    Screen->UpdateLastActive();
  }
}

bool TApplication::IsKeyMsg(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  // Escape ends a drag without a drop; other keys wait until it is over.
  if (GetDragObject()) {
    if (msg.message == WM_KEYDOWN && msg.wParam == WPARAM(VK_ESCAPE)) CancelDrag();
    // Reporting the key as handled keeps it from being dispatched during the drag.
    return true;
  }
  // A window holding the mouse capture gets the keys first. If it belongs to no control the
  // message takes the ordinary way.
  HWND window = GetCapture();
  if (!window) {
    // The first window up from the message's that belongs to a control; windows a program made
    // owners of each other end the walk without one.
    window = nullptr;
    for (orv::TParentWindowWalk walk(msg.hwnd); walk.Window() && !window; walk.Next())
      if (FindControl(walk.Window())) window = walk.Window();
    if (!window) window = msg.hwnd;
  } else if (!FindControl(window)) {
    return false;
  }
  // The control sees the key as CN_BASE plus the message number before the real message is
  // dispatched, which gives shortcuts and dialog keys their chance. A nonzero answer uses the key
  // up.
  return window && SendMessage(window, CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

// Lets the system's MDI keys, such as Ctrl+F4 and Ctrl+F6, work while an MDI child is the active
// form. They are key-down messages, so others are ruled out first.
bool TApplication::IsMDIMsg(MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  TForm* active = Screen->GetActiveForm();
  return FMainForm && FMainForm->GetFormStyle() == fsMDIForm && FMainForm->GetClientHandle() && active &&
         active->GetFormStyle() == fsMDIChild && TranslateMDISysAccel(FMainForm->GetClientHandle(), &msg);
}

// After the application's own handler and the event components, the main form is asked even when
// another form is active. A main form disabled by a modal dialog does not answer.
bool TApplication::IsShortCut(TMessage& message) {
  bool handled = false;
  if (FOnShortCut) FOnShortCut(message, handled);
  for (Integer i = FEvents->GetCount() - 1; i >= 0 && !handled; --i)
    static_cast<TCustomApplicationEvents*>(FEvents->Get(i))->DoShortCut(message, handled);
  if (handled) return true;
  return FMainForm && FMainForm->HandleAllocated() && IsWindowEnabled(FMainForm->GetHandle()) &&
         FMainForm->IsShortCut(message);
}

// Just posts the request, so the calling handler finishes normally. FTerminate is set when the
// message loop fetches WM_QUIT.
void TApplication::Terminate() { PostQuitMessage(0); }

Integer TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
  // Activation and focus are noted before the windows are disabled, because disabling the focused
  // window takes the focus away.
  HWND active = GetActiveWindow();
  HWND focus = GetFocus();
  std::vector<HWND> disabled = orv::DisableTaskWindows(nullptr);
  Integer result;
  try {
    result = ::MessageBox(active, text.c_str(), caption.c_str(), flags);
  } catch (...) {
    orv::EnableTaskWindows(disabled);
    throw;
  }
  // The windows must be enabled again before the next line, or the former window would be
  // activated while it cannot take input.
  orv::EnableTaskWindows(disabled);
  if (active && IsWindow(active)) SetActiveWindow(active);
  // A box window takes the activation and gives it back, and the form then gives the focus back
  // to its control. A box answered without a window (a handler, or a desktop that takes no input)
  // moves no activation: the focus that disabling the windows took goes back here.
  if (!GetFocus() && focus && GetActiveWindow() == active && IsWindow(focus) && IsWindowVisible(focus) &&
      IsWindowEnabled(focus))
    SetFocus(focus);
  return result;
}

void TApplication::HandleException(TObject* sender) {
  // A window still holding the mouse would swallow the clicks meant for the message box, so it is
  // told to give up its mouse operation first.
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
  // Works on the exception being handled, so it must be called from within a catch block.
  // Elsewhere there is none and the call returns.
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    std::rethrow_exception(current);
  } catch (EAbort&) {
    // Silent by design.
  } catch (Exception& e) {
    // Each event component is offered the exception, even after one has taken it, and OnException
    // gets it as well. The message box appears only when none of them did.
    bool routed = false;
    for (Integer i = FEvents->GetCount() - 1; i >= 0; --i) routed |= static_cast<TCustomApplicationEvents*>(FEvents->Get(i))->DoException(sender, e);
    if (FOnException) {
      FOnException(sender, e);
      routed = true;
    }
    if (!routed) ShowException(e);
  } catch (std::exception& e) {
    // Standard and unknown exceptions are wrapped and shown directly; they do not pass through
    // OnException or the event components.
    Exception wrapped(e.what());
    ShowException(wrapped);
  } catch (...) {
    Exception wrapped("Unknown exception");
    ShowException(wrapped);
  }
}

void TApplication::ShowException(Exception& e) {
  AnsiString text = e.GetMessage();
  // Adds a full stop when the last character sorts after it: a letter such as d gets one, while an
  // exclamation mark or a full stop does not. The cast to Byte makes characters above 127 count as
  // large instead of negative.
  if (!text.empty() && Byte(text.back()) > Byte('.')) text += '.';
  MessageBox(text, FTitle, MB_OK | MB_ICONSTOP);
}

void TApplication::SetHint(const AnsiString& value) {
  // DoMouseIdle comes here on each mouse move, so an unchanged text must end the call before the
  // handlers are bothered.
  if (value == FHint) return;
  FHint = value;
  bool handled = bool(FOnHint);
  if (FOnHint) FOnHint(this);
  for (Integer i = FEvents->GetCount() - 1; i >= 0; --i) {
    auto* events = static_cast<TCustomApplicationEvents*>(FEvents->Get(i));
    handled = handled || bool(events->GetOnHint());
    events->DoHint(this);
  }
  // Without a handler of its own the application hands the hint on as a hint action, which a
  // control showing hints (a status bar's AutoHint panel) picks up.
  if (handled) return;
  std::unique_ptr<THintAction, orv::FreeDeleter> action(new THintAction(nullptr));
  action->SetHint(value);
  action->Execute();
}

namespace {

// The control whose hint shows over `control`: the first one up the parents with ShowHint.
TControl* HintControlOf(TControl* control) {
  while (control && !control->GetShowHint()) control = control->GetParent();
  // In the designer the climb still ends at the control with ShowHint, but no hint is shown for
  // it.
  if (control && control->GetComponentState().Contains(csDesigning)) return nullptr;
  return control;
}

// Takes the nearest text up the parents, whatever their ShowHint says, so a control without a text
// of its own can show its container's. The text comes back whole, with both parts if it has a bar.
AnsiString HintOf(TControl* control) {
  for (; control; control = control->GetParent())
    if (!control->GetHint().empty()) return control->GetHint();
  return AnsiString();
}

}  // namespace

// There is one timer, so starting a new wait cancels the running one, and show records what its
// end will do. A delay of 0 is raised to 1 millisecond.
void TApplication::StartHintTimer(Integer delay, bool show) {
  StopHintTimer();
  FHintTimerShows = show;
  FHintTimerRunning = SetTimer(GetHandle(), kHintTimer, UINT(std::max(1, delay)), nullptr) != 0;
}

void TApplication::StopHintTimer() {
  if (!FHintTimerRunning) return;
  FHintTimerRunning = false;
  if (FHandle && IsWindow(FHandle)) KillTimer(FHandle, kHintTimer);
}

// Hides the window without freeing it, so the next hint can use it again. The test for an
// allocated handle avoids making a window just to hide it.
void TApplication::HideHint() {
  if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->GetHandle()))
    ShowWindow(FHintWindow->GetHandle(), SW_HIDE);
}

// Forgets the control as well, unlike HideHint, so the next mouse move over it begins a fresh
// wait.
void TApplication::CancelHint() {
  if (!FHintControl) return;
  HideHint();
  FHintControl = nullptr;
  FHintActive = false;
  StopHintTimer();
}

void TApplication::HintMouseMessage(TControl* control, TMessage& message) {
  // The point is looked up again on the screen, because the control that received the message need
  // not be the one under the mouse, for instance while it has the capture.
  const TPoint screen = control->ClientToScreen({GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)});
  TControl* hintControl = HintControlOf(FindDragTarget(screen, true));
  if (!hintControl || !FShowHint) {
    CancelHint();
    return;
  }
  // Left and top belong to the rectangle, right and bottom do not: from 100 to 150, the position
  // 149 is inside and 150 is outside.
  const TRect& r = FHintCursorRect;
  const bool inRect = screen.X >= r.Left && screen.X < r.Right && screen.Y >= r.Top && screen.Y < r.Bottom;
  if (hintControl != FHintControl || !inRect) {
    // Has to be read before CancelHint clears it. Coming from a control whose hint is showing, the
    // next hint appears after the short pause.
    const bool wasActive = FHintActive;
    CancelHint();
    FHintControl = hintControl;
    // No point lies in an empty rectangle, so until the hint shows each further mouse move starts
    // the wait again. The hint therefore appears only once the mouse rests.
    FHintCursorRect = {};
    StartHintTimer(wasActive ? FHintShortPause : FHintPause, true);
  }
}

void TApplication::ActivateHint(TPoint cursorPos) {
  FHintActive = false;
  // The mouse may have left the control, or hints may have been turned off, while the timer ran,
  // so everything is checked again.
  if (!FShowHint || !FHintControl || FHintControl != HintControlOf(FindDragTarget(cursorPos, true))) {
    CancelHint();
    return;
  }
  // Collects the proposal for the hint: below the pointer, in the screen's width, valid over the
  // whole control. The control and then OnShowHint may change any of it before it is used.
  THintInfo info;
  info.HintControl = FHintControl;
  // Moves down by the height of a cursor so the pointer does not cover the text: for a pointer at
  // Y 200 and a cursor height of 32 the hint starts at 232.
  info.HintPos = {cursorPos.X, cursorPos.Y + GetSystemMetrics(SM_CYCURSOR)};
  info.HintMaxWidth = Screen->GetWidth();
  info.HintColor = FHintColor;
  const TPoint origin = FHintControl->ClientToScreen({0, 0});
  info.CursorRect = Bounds(origin.X, origin.Y, FHintControl->GetWidth(), FHintControl->GetHeight());
  info.CursorPos = FHintControl->ScreenToClient(cursorPos);
  info.HintStr = GetShortHint(HintOf(FHintControl));
  info.HideTimeout = FHintHidePause;
  info.HintWindowClass = HintWindowClass;
  // The control receives a pointer to info and may edit it in place; a nonzero answer refuses the
  // hint.
  bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (canShow && FOnShowHint) FOnShowHint(info.HintStr, canShow, info);
  // FHintControl is tested again because a handler may have cancelled the hint or destroyed the
  // control.
  FHintActive = canShow && FHintControl;
  if (!FHintActive || info.HintStr.empty()) {
    // A control that has nothing to show yet can ask to be tried again after this time; otherwise
    // the hint is dropped.
    if (info.ReshowTimeout > 0)
      StartHintTimer(info.ReshowTimeout, true);
    else
      CancelHint();
    return;
  }
  // The existing window is used again as long as the requested class is the same.
  if (!FHintWindow || FHintWindow->ClassType() != info.HintWindowClass.Get()) {
    orv::Free(FHintWindow);
    FHintWindow = info.HintWindowClass ? info.HintWindowClass.Create(this) : new THintWindow(this);
  }
  FHintWindow->SetColor(info.HintColor);
  TRect rect = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  // CalcHintRect gives a rectangle around the text near the origin, which is moved here to the
  // screen position.
  rect = {rect.Left + info.HintPos.X, rect.Top + info.HintPos.Y, rect.Right + info.HintPos.X, rect.Bottom + info.HintPos.Y};
  FHintWindow->ActivateHintData(rect, info.HintStr, info.HintData);
  // From now on HintMouseMessage leaves the hint alone while the mouse stays in this rectangle. A
  // control can narrow CursorRect to get a separate hint for each of its items.
  FHintCursorRect = info.CursorRect;
  // Starts the second phase, whose end hides the hint.
  StartHintTimer(info.HideTimeout, false);
}

// Adding a component twice has no effect, so it receives each event once.
void TApplication::AddEvents(TCustomApplicationEvents* events) {
  if (FEvents->IndexOf(events) < 0) FEvents->Add(events);
}

void TApplication::RemoveEvents(TCustomApplicationEvents* events) { FEvents->Remove(events); }

// The component registered last is asked first, and the walk stops as soon as one reports the
// action as handled. UpdateAction works alike.
bool TApplication::ExecuteAction(TBasicAction* action) {
  bool handled = false;
  for (Integer i = FEvents->GetCount() - 1; i >= 0 && !handled; --i)
    static_cast<TCustomApplicationEvents*>(FEvents->Get(i))->DoActionExecute(action, handled);
  return handled;
}

bool TApplication::UpdateAction(TBasicAction* action) {
  bool handled = false;
  for (Integer i = FEvents->GetCount() - 1; i >= 0 && !handled; --i)
    static_cast<TCustomApplicationEvents*>(FEvents->Get(i))->DoActionUpdate(action, handled);
  return handled;
}

// ---- TScreen ----------------------------------------------------------------------------------

TScreen::TScreen(TComponent* owner)
    : TComponent(owner),
      FCustomForms(new TList),
      FDataModules(new TList),
      FSaveFocusedList(new TList),
      FHintFont(new TFont),
      FIconFont(new TFont),
      FMenuFont(new TFont) {
  FHintFont->SetColor(clInfoText);
}

// Frees the lists and fonts but not the forms and modules in the lists, which the screen does not
// own.
TScreen::~TScreen() {
  FCustomForms->Free();
  FDataModules->Free();
  FSaveFocusedList->Free();
  orv::Free(FFonts);
  FHintFont->Free();
  FIconFont->Free();
  FMenuFont->Free();
}

Integer TScreen::GetCustomFormCount() const { return FCustomForms->GetCount(); }
TCustomForm* TScreen::GetCustomForm(Integer index) const {
  return static_cast<TCustomForm*>(FCustomForms->Get(index));
}

// Counts just the TForm descendants, so these indexes can differ from those of GetCustomForm.
// GetForm counts in the same way.
Integer TScreen::GetFormCount() const {
  Integer n = 0;
  for (Integer i = 0; i < FCustomForms->GetCount(); ++i)
    if (dynamic_cast<TForm*>(GetCustomForm(i))) ++n;
  return n;
}

TForm* TScreen::GetForm(Integer index) const {
  // The index is counted down at each TForm found: for index 1 the first one lowers it to 0 and
  // the second is returned. An index too large or negative runs off the list and ends in the
  // error.
  for (Integer i = 0; i < FCustomForms->GetCount(); ++i)
    if (auto* f = dynamic_cast<TForm*>(GetCustomForm(i)))
      if (index-- == 0) return f;
  throw EListError("List index out of bounds");
}

Integer TScreen::GetDataModuleCount() const { return FDataModules->GetCount(); }
TDataModule* TScreen::GetDataModule(Integer index) const {
  return static_cast<TDataModule*>(FDataModules->Get(index));
}

void TScreen::AddForm(TCustomForm* form) { FCustomForms->Add(form); }

void TScreen::RemoveForm(TCustomForm* form) {
  FCustomForms->Remove(form);
  FSaveFocusedList->Remove(form);
  if (FFocusedForm == form) FFocusedForm = nullptr;
  if (FActiveCustomForm == form) SetActive(nullptr, nullptr);
}

void TScreen::AddDataModule(TDataModule* module) { FDataModules->Add(module); }
void TScreen::RemoveDataModule(TDataModule* module) { FDataModules->Remove(module); }

// Records the active form and control without raising events; UpdateLastActive does that once the
// focus has settled. Moving the form to the front keeps the list in order of last use, on which
// CMShowingChangedForm relies when it looks for the next form to activate.
void TScreen::SetActive(TCustomForm* form, TWinControl* control) {
  FActiveCustomForm = form;
  FActiveControl = control;
  // Null when the active form is a TCustomForm but no TForm, so FActiveForm can be empty while
  // FActiveCustomForm is set.
  FActiveForm = dynamic_cast<TForm*>(form);
  if (form) {
    FCustomForms->Remove(form);
    FCustomForms->Insert(0, form);
  }
}

// Compares with what was announced last, so repeated calls raise an event only for a real change.
// The new value is stored before the handler runs, which keeps a nested call from announcing it
// twice.
void TScreen::UpdateLastActive() {
  static TCustomForm* lastForm = nullptr;
  static TWinControl* lastControl = nullptr;
  if (lastForm != FActiveCustomForm) {
    lastForm = FActiveCustomForm;
    if (FOnActiveFormChange) FOnActiveFormChange(this);
  }
  if (lastControl != FActiveControl) {
    lastControl = FActiveControl;
    if (FOnActiveControlChange) FOnActiveControlChange(this);
  }
}

void TScreen::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  if (value == crDefault) {
    // Back to each control's own cursor: ask the window under the mouse.
    POINT p;
    GetCursorPos(&p);
    if (HWND window = WindowFromPoint(p)) {
      // WM_SETCURSOR needs to know which part of the window the pointer is on, so the window is
      // asked for its hit-test code first.
      const LRESULT code = SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y));
      SendMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(int(code), WM_MOUSEMOVE));
      return;
    }
  }
  ::SetCursor(GetCursors(value));
}

// The program's own table is searched first, so an entry made with SetCursors can also replace a
// built-in cursor. An unknown index gives the arrow, and crNone gives null, which shows no
// pointer.
HCURSOR TScreen::GetCursors(Integer index) {
  for (const auto& entry : FCursorTable)
    if (entry.first == index) return entry.second;
  const char* name = nullptr;
  switch (index) {
    case crNone: return nullptr;
    case crCross: name = IDC_CROSS; break;
    case crIBeam: name = IDC_IBEAM; break;
    case crSizeNESW: name = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: name = IDC_SIZENS; break;
    case crSizeNWSE: name = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: name = IDC_SIZEWE; break;
    case crUpArrow: name = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: name = IDC_WAIT; break;
    case crNoDrop:
    case crNo: name = IDC_NO; break;
    case crAppStart: name = IDC_APPSTARTING; break;
    case crHelp: name = IDC_HELP; break;
    case crHandPoint: name = IDC_HAND; break;
    case crSizeAll: name = IDC_SIZEALL; break;
    default: name = IDC_ARROW; break;
  }
  return LoadCursor(nullptr, name);
}

void TScreen::SetCursors(Integer index, HCURSOR handle) {
  for (auto& entry : FCursorTable)
    if (entry.first == index) {
      entry.second = handle;
      return;
    }
  FCursorTable.emplace_back(index, handle);
}

// Built on first use from a fixed set of names; the system is not asked for its fonts. FFonts is
// set when the sorted list is complete.
TStrings* TScreen::GetFonts() {
  if (!FFonts) {
    auto* list = new TStringList;
    for (const char* face : {"Arial", "Courier New", "MS Sans Serif", "Segoe UI", "Symbol", "System",
                             "Tahoma", "Times New Roman", orv::kTestFontFace})
      list->Add(face);
    list->Sort();
    FFonts = list;
  }
  return FFonts;
}

Integer TScreen::GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
Integer TScreen::GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

// The desktop without the task bar and similar bars, which is what form centring is held to.
TRect TScreen::GetWorkAreaRect() const {
  RECT r;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// ---- Form descriptions ------------------------------------------------------------------------

namespace {

const orv::EnumNames<TFormStyle> kFormStyleNames("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
const orv::EnumNames<TPosition> kPositionNames("TPosition",
                                               {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                                "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                                "poOwnerFormCenter"});
const orv::EnumNames<TWindowState> kWindowStateNames("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
const orv::EnumNames<TBorderIcon> kBorderIconNames("TBorderIcon",
                                                   {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});

}  // namespace

ORV_PUBLISH(TScrollingWinControl) {}
ORV_PUBLISH(TCustomForm) {}

// A form stores its client size, not its outer size.
ORV_PUBLISH(TForm) {
  using T = TForm;
  // Outer sizes can still be read from a description, but they are not written, because the client
  // size below takes their place.
  p.Property("Width", &T::GetWidth, &T::SetWidth).Stored(false);
  p.Property("Height", &T::GetHeight, &T::SetHeight).Stored(false);
  p.Property("ActiveControl", &T::GetActiveControl, &T::SetActiveControl);
  orv::PublishLayout(p);
  // A value equal to its Default is left out when the form is stored, so each default must match
  // what a newly built form holds. The constructor sets Color to clBtnFace and Visible to false,
  // as given below.
  p.Property("AlphaBlend", &T::GetAlphaBlend, &T::SetAlphaBlend).Default(false);
  p.Property("AlphaBlendValue", &T::GetAlphaBlendValue, &T::SetAlphaBlendValue).Default(Byte(255));
  p.Property("AutoSize", &T::GetAutoSize, &T::SetAutoSize).Default(false);
  p.Property("BorderIcons", &T::GetBorderIcons, &T::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  p.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSizeable);
  p.Property("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(0);
  orv::PublishCaption(p);
  // Goes through the form's own setter, which parks the value while a description is being read
  // and leaves it to ReadState.
  p.Property("ClientHeight", [](T* f) { return f->GetClientHeight(); },
             [](T* f, Integer value) { f->SetClientHeight(value); });
  p.Property("ClientWidth", [](T* f) { return f->GetClientWidth(); },
             [](T* f, Integer value) { f->SetClientWidth(value); });
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Default(clBtnFace);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  orv::PublishFont(p, false);
  p.Property("FormStyle", &T::GetFormStyle, &T::SetFormStyle).Default(fsNormal);
  // Has no setter here: the form owns its TIcon for life, and the icon's data is read into that
  // object.
  p.Property("Icon", &T::GetIcon);
  p.Property("KeyPreview", &T::GetKeyPreview, &T::SetKeyPreview).Default(false);
  p.Property("OldCreateOrder", &T::GetOldCreateOrder, &T::SetOldCreateOrder);
  p.Property("ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
  p.Property("PopupMenu", [](T* f) { return f->GetPopupMenu(); },
             [](T* f, TPopupMenu* value) { f->SetPopupMenu(value); });
  p.Property("Position", &T::GetPosition, &T::SetPosition).Default(poDesigned);
  p.Property("Scaled", &T::GetScaled, &T::SetScaled).Default(true);
  // Stored just when the form sets it itself; a value taken over from the parent would otherwise
  // be frozen into the description.
  p.Property("ShowHint", &T::GetShowHint, &T::SetShowHint).Stored([](T* f) { return !f->GetParentShowHint(); });
  p.Property("TransparentColor", &T::GetTransparentColor, &T::SetTransparentColor).Default(false);
  p.Property("TransparentColorValue", &T::GetTransparentColorValue, &T::SetTransparentColorValue)
      .Kind("TColor")
      .Default(clBlack);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(false);
  p.Property("WindowState", &T::GetWindowState, &T::SetWindowState).Default(wsNormal);
  p.Property("OnActivate", &T::GetOnActivate, &T::SetOnActivate);
  orv::PublishClickEvents(p);
  p.Property("OnClose", &T::GetOnClose, &T::SetOnClose);
  p.Property("OnCloseQuery", &T::GetOnCloseQuery, &T::SetOnCloseQuery);
  p.Property("OnCreate", &T::GetOnCreate, &T::SetOnCreate);
  p.Property("OnDeactivate", &T::GetOnDeactivate, &T::SetOnDeactivate);
  p.Property("OnDestroy", &T::GetOnDestroy, &T::SetOnDestroy);
  p.Property("OnHide", &T::GetOnHide, &T::SetOnHide);
  p.Property("OnKeyDown", &T::GetOnKeyDown, &T::SetOnKeyDown);
  p.Property("OnKeyPress", &T::GetOnKeyPress, &T::SetOnKeyPress);
  p.Property("OnKeyUp", &T::GetOnKeyUp, &T::SetOnKeyUp);
  orv::PublishMouseEvents(p);
  p.Property("OnMouseWheel", &T::GetOnMouseWheel, &T::SetOnMouseWheel);
  p.Property("OnMouseWheelDown", &T::GetOnMouseWheelDown, &T::SetOnMouseWheelDown);
  p.Property("OnMouseWheelUp", &T::GetOnMouseWheelUp, &T::SetOnMouseWheelUp);
  p.Property("OnPaint", &T::GetOnPaint, &T::SetOnPaint);
  p.Property("OnResize", &T::GetOnResize, &T::SetOnResize);
  p.Property("OnShortCut", &T::GetOnShortCut, &T::SetOnShortCut);
  p.Property("OnShow", &T::GetOnShow, &T::SetOnShow);
  p.Property("PixelsPerInch", &T::GetPixelsPerInch, &T::SetPixelsPerInch);
}

// Left and Top (the designer position) and the design size are the module's own values.
ORV_PUBLISH(TDataModule) {
  using T = TDataModule;
  p.Property("OldCreateOrder", &T::GetOldCreateOrder, &T::SetOldCreateOrder);
  p.Property("OnCreate", &T::GetOnCreate, &T::SetOnCreate);
  p.Property("OnDestroy", &T::GetOnDestroy, &T::SetOnDestroy);
}
