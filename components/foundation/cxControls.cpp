/*
 * Builds the base windowed control and the services it leans on: shared timers, mouse tracking,
 * internal drag and drop, scroll bars, popup menus and small window helpers. Window messages enter
 * the control's WndProc, pass through Dispatch to the virtual handlers, and return to WndProc for
 * the work that must follow a press. State common to the controls sits in one unit record, filled
 * by the first InitializeControlsUnit and emptied by FinalizeControlsUnit, after which no new
 * shared window is made. Much of the code runs handlers that may free the control, so a link guard
 * is taken before such calls and asked again after them.
 */
#include "components/foundation/cxControls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
#include "platform/runtime/Locale.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/User.h"
#include "platform/windowing/UtilWindow.h"
#include "platform/windowing/WindowWalk.h"

// ==== Unit state ==============================================================================

namespace orv::cxcontrols_internal {

// A function-local static is built at first use, so a timer or control made by another static's
// constructor already finds it. It also exists before the guard made in InitializeControlsUnit;
// statics die in reverse order, so the guard's FinalizeControlsUnit still works on a live record.
TControlsUnit& Unit() {
  static TControlsUnit unit;
  return unit;
}

}  // namespace orv::cxcontrols_internal

using namespace orv::cxcontrols_internal;

namespace {

// Runs the unit's end at exit. Made at the end of the start-up, after the window system has
// made its own state, so that it ends before the window system does.
struct TControlsUnitGuard {
  ~TControlsUnitGuard() { orv::FinalizeControlsUnit(); }
};

// The system cursors that stand in for the library's cursor pictures.
struct TCursorResource {
  TCursor Id;
  const char* Name;
  const char* Shape;
};
// Several ids share one system shape, since the system has fewer cursors than the library has
// roles: crcxHorScroll, crcxLeftScroll and crcxRightScroll all get IDC_SIZEWE. They stay separate
// entries so that a program can register its own picture for each name.
const TCursorResource kCursors[] = {
    {crcxDragCopy, "CX_DRAGCOPYCURSOR", IDC_ARROW},
    {crcxFullScroll, "CX_FULLSCROLLCURSOR", IDC_SIZEALL},
    {crcxHorScroll, "CX_HORSCROLLCURSOR", IDC_SIZEWE},
    {crcxVerScroll, "CX_VERSCROLLCURSOR", IDC_SIZENS},
    {crcxUpScroll, "CX_UPSCROLLCURSOR", IDC_UPARROW},
    {crcxRightScroll, "CX_RIGHTSCROLLCURSOR", IDC_SIZEWE},
    {crcxDownScroll, "CX_DOWNSCROLLCURSOR", IDC_SIZENS},
    {crcxLeftScroll, "CX_LEFTSCROLLCURSOR", IDC_SIZEWE},
    {crcxRemove, "CX_REMOVECURSOR", IDC_NO},
    {crcxVertSize, "CX_VERTSIZECURSOR", IDC_SIZENS},
    {crcxHorzSize, "CX_HORZSIZECURSOR", IDC_SIZEWE},
    {crcxMultiDrag, "CX_MULTIDRAGCURSOR", IDC_ARROW},
    {crcxNoDrop, "CX_NODROPCURSOR", IDC_NO},
    {crcxDrag, "CX_DRAGCURSOR", IDC_ARROW},
    {crcxColorPicker, "CX_COLORPICKERCURSOR", IDC_CROSS},
    {crcxMultiDragCopy, "CX_MULTIDRAGCOPYCURSOR", IDC_ARROW},
};

// The program's cursor resource of that name; a system cursor of the same role stands in when
// the program registered none.
HCURSOR LoadLibraryCursor(const TCursorResource& c) {
  if (HCURSOR own = LoadCursor(GetModuleHandle(nullptr), c.Name)) return own;
  // Registers the system shape under the library's name, so that the load by name below, and later
  // ones, find it in the same way as a picture the program brought itself.
  orv::RegisterCursorResource(c.Name, LoadCursor(nullptr, c.Shape));
  return LoadCursor(GetModuleHandle(nullptr), c.Name);
}

}  // namespace

// Null while no spell checker is attached. DoContextPopup asks it before the control's own menu,
// and FinalizeControlsUnit clears it.
IcxSpellCheckerHook* SpellCheckerHook = nullptr;

namespace orv {

// Can be called any number of times: routines that need the unit call it first, so the start-up
// happens at whichever comes first. Started is set before the work, so a call that comes back here
// from inside the start-up returns at once. Once finalizing has begun the unit does not start
// again.
void InitializeControlsUnit() {
  TControlsUnit& u = Unit();
  if (u.Started || u.Finalizing) return;
  u.Started = true;
  // The popup unit watches the windows of this one: it starts first, so that it ends after.
  StartPopupUnit();
  // Without a Screen there is nothing to hold the cursors, so the table is skipped while the rest
  // of the start-up still runs.
  if (Screen) {
    for (const TCursorResource& c : kCursors) Screen->SetCursors(c.Id, LoadLibraryCursor(c));
    Screen->SetCursors(crcxHandPoint, LoadCursor(nullptr, IDC_HAND));
  }
  // Kept for the unit's lifetime, because GetWorkAreaAtPoint looks up the monitor functions
  // through this handle; FinalizeControlsUnit gives it back.
  u.User32 = LoadLibrary("USER32");
  // The system hands out the same number for the same string in every program of the session, so
  // these texts must stay exactly as they are. The positions 0 and 1 are the indexes
  // ControlsRegisteredMessage takes.
  u.RegisteredMessages[0] = RegisterWindowMessage("{B2CE3777-44D8-4998-9701-47BBBC10B656}");
  u.RegisteredMessages[1] = RegisterWindowMessage("{B2CE3777-44D8-1321-4656-12C54AA613BB}");
  u.SystemController = new TcxSystemController;
  static TControlsUnitGuard guard;
}

// Finalizing is set first and not taken back: from here on the functions that make shared windows
// on demand return null instead of a new one. The order below matters, since freeing a mouse
// tracker stops its timer, and that needs the timer window, which therefore goes later.
void FinalizeControlsUnit() {
  TControlsUnit& u = Unit();
  if (u.Finalizing) return;
  u.Finalizing = true;
  FreeAndNil(u.SystemController);
  if (!u.MouseTrackers.empty()) {
    // A tracked object forgot to stop its tracking; the list cannot be left behind.
    std::fputs("cxControls: MouseTrackingTimerList.Count <> 0\n", stderr);
    // Each tracker leaves the list before it is freed, so the list holds no dead pointer while the
    // tracker's teardown runs.
    while (!u.MouseTrackers.empty()) {
      TMouseTrackingTimer* t = u.MouseTrackers.back();
      u.MouseTrackers.pop_back();
      t->Free();
    }
  }
  if (u.User32) FreeLibrary(u.User32);
  u.User32 = nullptr;
  FreeAndNil(u.SettingsController);
  FreeAndNil(u.TimerWindow);
  // A timer that outlives the unit still has FTimerOn set. Its later StopTimer finds no window to
  // ask, and erasing an id that is already absent does nothing.
  u.ActiveTimers.clear();
  FreeAndNil(u.HiddenMessageWindow);
  SpellCheckerHook = nullptr;
}

Boolean IsControlsUnitFinalizing() { return Unit().Finalizing; }

// Starts the unit first, so the ids are registered before they are read. An index other than 0 or
// 1 gives 0, which is no registered message.
UINT ControlsRegisteredMessage(Integer index) {
  InitializeControlsUnit();
  return index >= 0 && index < 2 ? Unit().RegisteredMessages[index] : 0;
}

}  // namespace orv

// ==== Timers ==================================================================================

ORV_PUBLISH(TcxTimer) {
  using T = TcxTimer;
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("Interval", &T::GetInterval, &T::SetInterval).Default(1000);
  p.Property("OnTimer", &T::GetOnTimer, &T::SetOnTimer);
}

// All timers share one window, so the id alone tells them apart when WM_TIMER arrives. It comes
// from a counter in the unit that grows by one for each timer and is not handed back, so a late
// message for a freed timer does not hit a newer one.
TcxTimer::TcxTimer(TComponent* owner) : TComponent(owner), FTimerId(++Unit().LastTimerId) {
  orv::InitializeControlsUnit();
}

// Destroying comes first: with csDestroying set, StartTimer refuses, so nothing later in the
// teardown can switch the timer on again. Stopping then takes the pointer out of ActiveTimers
// before the object goes.
void TcxTimer::BeforeDestruction() {
  Destroying();
  StopTimer();
  inherited::BeforeDestruction();
}

void TcxTimer::SetEnabled(Boolean value) {
  if (FEnabled == value) return;
  FEnabled = value;
  Restart();
}

void TcxTimer::SetInterval(Cardinal value) {
  // Zero is ignored and the former interval stays. An equal value returns too, so that setting the
  // same interval again does not push the next tick back.
  if (value == 0 || value == FInterval) return;
  FInterval = value;
  Restart();
}

// The handler is part of the running condition: giving one to an enabled timer starts it, and
// giving an empty one stops it, because StartTimer refuses without a handler.
void TcxTimer::SetOnTimer(const TNotifyEvent& value) {
  FOnTimer = value;
  Restart();
}

void TcxTimer::TimerExpired() {
  if (FOnTimer) FOnTimer(this);
}

// Stops even when the timer only needs new settings, so a running timer begins a full interval
// from now. Whether it runs again is left to the conditions in StartTimer.
void TcxTimer::Restart() {
  StopTimer();
  StartTimer();
}

// Runs the system timer only for a timer that is enabled, has a handler, is not running yet and is
// not being destroyed. Failing any of these it returns quietly, so the setters can call Restart
// without checking first.
void TcxTimer::StartTimer() {
  if (!FEnabled || FTimerOn || !FOnTimer) return;
  if (GetComponentState().Contains(csDestroying)) return;
  TcxTimerWindow* window = GetTimerWindow();
  if (!window) return;
  // The null callback makes the system post WM_TIMER to the shared window, where TcxTimerWindow
  // looks the id up. If SetTimer fails the timer stays marked as off, and a later Restart tries
  // again.
  SetTimerOn(SetTimer(window->GetHandle(), FTimerId, FInterval, nullptr) != 0);
}

void TcxTimer::StopTimer() {
  if (!FTimerOn) return;
  // Reads the unit's window directly instead of calling GetTimerWindow, which would make a new
  // window merely to stop a timer in it.
  if (TcxTimerWindow* window = Unit().TimerWindow) KillTimer(window->GetHandle(), FTimerId);
  SetTimerOn(false);
}

// The single place that changes FTimerOn, so that the flag and ActiveTimers agree: a timer is in
// the map while the flag is set. The early return keeps a repeated call from touching the map.
void TcxTimer::SetTimerOn(Boolean value) {
  if (FTimerOn == value) return;
  FTimerOn = value;
  if (value)
    Unit().ActiveTimers[FTimerId] = this;
  else
    Unit().ActiveTimers.erase(FTimerId);
}

// Gives the window all running timers share, making it on first need, or null once the unit is
// finalizing. Callers must check for null.
TcxTimerWindow* GetTimerWindow() {
  TControlsUnit& u = Unit();
  if (u.Finalizing) return nullptr;
  orv::InitializeControlsUnit();
  if (u.TimerWindow && !IsWindow(u.TimerWindow->GetHandle())) {
    // The window was destroyed from outside, taking its timers along: they run no more.
    std::vector<TcxTimer*> orphans;
    // The pointers are copied first because SetTimerOn(false) erases from ActiveTimers, which
    // would invalidate the iterator of a loop over the map itself. SetTimerOn is used rather than
    // StopTimer, since no window is left to kill the timers in. A later Restart brings such a
    // timer back in the new window.
    for (const auto& entry : u.ActiveTimers) orphans.push_back(entry.second);
    for (TcxTimer* timer : orphans) timer->SetTimerOn(false);
    FreeAndNil(u.TimerWindow);
  }
  if (!u.TimerWindow) u.TimerWindow = new TcxTimerWindow;
  return u.TimerWindow;
}

Boolean IsActiveTimerId(UINT_PTR id) { return Unit().ActiveTimers.count(id) != 0; }

Integer GetActiveTimerCount() { return Integer(Unit().ActiveTimers.size()); }

// ==== Hidden message windows ==================================================================

TcxMessageWindow::TcxMessageWindow() {
  // Messages of the window arrive at MainWndProc, which passes them to the virtual WndProc; a
  // descendant overrides that and needs no window of its own.
  FHandle = AllocateHWnd(TWndMethod(this, &TcxMessageWindow::MainWndProc));
}

TcxMessageWindow::~TcxMessageWindow() {
  if (FHandle) DeallocateHWnd(FHandle);
}

void TcxMessageWindow::MainWndProc(TMessage& message) { WndProc(message); }

void TcxMessageWindow::WndProc(TMessage& message) {
  message.Result = DefWindowProc(FHandle, message.Msg, message.WParam, message.LParam);
}

void TcxTimerWindow::WndProc(TMessage& message) {
  if (message.Msg != WM_TIMER) {
    inherited::WndProc(message);
    return;
  }
  const auto& active = Unit().ActiveTimers;
  // A WM_TIMER already in the queue survives KillTimer, so an id may belong to a timer that was
  // stopped or freed meanwhile. Looking it up in ActiveTimers drops such a message instead of
  // calling a dead object.
  const auto it = active.find(UINT_PTR(message.WParam));
  // The last step on purpose: the handler may free the timer or change the map, so neither the
  // iterator nor the timer may be touched after it.
  if (it != active.end()) it->second->TimerExpired();
}

void TcxSystemController::WndProc(TMessage& message) {
  if (message.Msg == DXM_SYNCHRONIZE) return;  // no worker threads queue calls here
  inherited::WndProc(message);
}

// Keeps the controls that want to hear of changed window metrics. The notificator reports a
// listener that is freed without leaving, and ControlFreed then takes it out of the list.
TcxSettingsController::TcxSettingsController() : FNotificator(new TcxFreeNotificator(nullptr)) {
  FNotificator->SetOnFreeNotification(
      TcxFreeNotificationEvent(this, &TcxSettingsController::ControlFreed));
}

TcxSettingsController::~TcxSettingsController() {
  if (FWindow) DeallocateHWnd(FWindow);
  FNotificator->Free();
}

// Null and a control already in the list are ignored, so a control is told once per change and one
// RemoveListener is enough to take it out.
void TcxSettingsController::AddListener(TWinControl* control) {
  if (!control) return;
  for (TWinControl* c : FList)
    if (c == control) return;
  FList.push_back(control);
  FNotificator->AddSender(control);
  // The window that receives the system's broadcast exists only while somebody listens: it is made
  // with the first listener and dropped with the last in RemoveListener.
  if (FList.size() == 1)
    FWindow = AllocateHWnd(TWndMethod(this, &TcxSettingsController::MainWndProc));
}

void TcxSettingsController::RemoveListener(TWinControl* control) {
  for (auto it = FList.begin(); it != FList.end(); ++it)
    if (*it == control) {
      // Erasing invalidates the iterator, so the loop must not go on; the return below is safe for
      // the list because AddListener lets no duplicate in.
      FList.erase(it);
      FNotificator->RemoveSender(control);
      if (FList.empty() && FWindow) {
        DeallocateHWnd(FWindow);
        FWindow = nullptr;
      }
      return;
    }
}

void TcxSettingsController::ControlFreed(TComponent* sender) {
  if (auto* control = dynamic_cast<TWinControl*>(sender)) RemoveListener(control);
}

// An exception must not travel out through the system's call of a window procedure, so it is
// handed to the application's handler here.
void TcxSettingsController::MainWndProc(TMessage& message) {
  try {
    WndProc(message);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TcxSettingsController::WndProc(TMessage& message) {
  if (message.Msg == WM_SETTINGCHANGE && message.WParam == SPI_SETNONCLIENTMETRICS) {
    // A copy: a receiver may leave the list while it is told.
    const std::vector<TWinControl*> listeners = FList;
    // Each control is looked up again in the live list before it is touched: one told earlier may
    // have caused another to leave or be freed, and the copy would still hold that pointer.
    // Checking membership first means a dead control is never asked for its handle.
    for (TWinControl* control : listeners) {
      bool listed = false;
      for (TWinControl* c : FList) listed = listed || c == control;
      // Only a control with a window has frame metrics to correct. The message reaches
      // TcxControl::Dispatch, which calls UpdateScrollBarsMetrics.
      if (listed && control->HandleAllocated())
        SendNotifyMessage(control->GetHandle(), DXM_NCSIZECHANGED, 0, 0);
    }
    message.Result = 0;
    return;
  }
  message.Result = DefWindowProc(FWindow, message.Msg, message.WParam, message.LParam);
}

// May return null: once finalizing has freed the controller no new one is made. A control created
// or destroyed that late has to check the result.
TcxSettingsController* GetSettingsController() {
  TControlsUnit& u = Unit();
  if (!u.SettingsController && !u.Finalizing) {
    orv::InitializeControlsUnit();
    u.SettingsController = new TcxSettingsController;
  }
  return u.SettingsController;
}

Integer ShowMessageDialogCentered(const AnsiString& text, const AnsiString& caption, TMsgDlgType dialogType,
                                  TMsgDlgButtons buttons, LongInt helpContext) {
  // The holder frees the dialog after ShowModal has given its result, and also when a step in
  // between throws.
  std::unique_ptr<TForm, orv::FreeDeleter> dialog(CreateMessageDialog(text, dialogType, buttons));
  // An empty caption leaves the title that CreateMessageDialog gave the dialog.
  if (!caption.empty()) dialog->SetCaption(caption);
  dialog->SetHelpContext(helpContext);
  dialog->SetPosition(poScreenCenter);
  dialog->AfterConstruction();
  return dialog->ShowModal();
}

// Gives one shared window, made on first need. While the unit is finalizing nothing new is made,
// so the result can be null.
TcxMessageWindow* GetHiddenMessageWindow() {
  TControlsUnit& u = Unit();
  // A window destroyed from outside (the test desktop's reset) is made again.
  if (u.HiddenMessageWindow && !IsWindow(u.HiddenMessageWindow->GetHandle())) FreeAndNil(u.HiddenMessageWindow);
  if (!u.HiddenMessageWindow && !u.Finalizing) {
    orv::InitializeControlsUnit();
    u.HiddenMessageWindow = new TcxMessageWindow;
  }
  return u.HiddenMessageWindow;
}

// ==== Mouse tracking ==========================================================================

TMouseTrackingTimer::TMouseTrackingTimer(TComponent* owner) : TcxTimer(owner) {}

// The link and the free notification are given back before the base class stops the timer, so
// neither the caller's link nor the control keeps a reference to a tracker that is gone.
void TMouseTrackingTimer::BeforeDestruction() {
  Destroying();
  ReleaseObjectLink(FCallerLink);
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = nullptr;
  inherited::BeforeDestruction();
}

void TMouseTrackingTimer::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The control died while being tracked. The tracker stays, and its next tick, finding no window,
  // treats the pointer as having left.
  if (operation == opRemove && component == FControl) FControl = nullptr;
}

// Prepares the tracker and starts it as its last step. The control is watched through a free
// notification and the caller through an object link, as either may die before the pointer leaves.
void TMouseTrackingTimer::Setup(TWinControl* control, const TRect& screenBounds,
                                IcxMouseTrackingCaller* caller) {
  FControl = control;
  if (control) control->FreeNotification(this);
  FBounds = screenBounds;
  FCaller = caller;
  // A link can be made only to a TObject. For another kind of caller FCallerLink stays null and
  // CallerAlive answers true, so such a caller has to call StopMouseTracking before it goes away.
  if (auto* object = dynamic_cast<TObject*>(caller)) FCallerLink = CreateObjectLink(object);
  SetInterval(10);
  // Setting the handler is what starts the timer; until then StartTimer refuses, so the interval
  // above takes effect without a first run at the old one. From here the pointer is looked at
  // about every 10 milliseconds.
  SetOnTimer(TNotifyEvent(this, &TMouseTrackingTimer::TimerHandler));
}

Boolean TMouseTrackingTimer::CallerAlive() const { return !FCallerLink || FCallerLink->Ref; }

namespace {

// Only takes the tracker out of the list; freeing it is left to the caller. A tracker already gone
// from the list changes nothing.
void RemoveTracker(TMouseTrackingTimer* tracker) {
  auto& list = Unit().MouseTrackers;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == tracker) {
      list.erase(it);
      return;
    }
}

}  // namespace

// Runs at each tick and ends the tracking the first time the pointer is outside or the control can
// no longer take the mouse. While the pointer is inside it returns without any effect.
void TMouseTrackingTimer::TimerHandler(TObject* sender) {
  if (!CallerAlive()) {
    // The caller died without stopping: nothing is left to tell.
    RemoveTracker(this);
    Free();
    return;
  }
  const TPoint cursor = SafeGetCursorPos();
  const Boolean hasWindow = FControl && FControl->HandleAllocated();
  Boolean inside;
  // A caller that can test points itself decides, in client coordinates, which suits areas that
  // move or are not rectangles. Otherwise the screen rectangle stored at the start is used.
  if (auto* hitTest = dynamic_cast<IcxMouseTrackingHitTest*>(FCaller))
    inside = hasWindow && hitTest->PtInCaller(FControl->ScreenToClient(cursor));
  else
    inside = IsPointInRect(FBounds, cursor);
  // A control without a window, or one disabled itself or through a parent, counts as left even
  // with the pointer above it, since it gets no more mouse messages that would end the tracking.
  const Boolean gone = !hasWindow || !IsWindowEnabledWithParents(FControl->GetHandle());
  if (inside && !gone) return;

  // Leave the list first: whatever the notices below do (stop the tracking themselves, start it
  // again, free the control or the caller), this tracker is no longer theirs.
  RemoveTracker(this);
  SetEnabled(false);
  if (hasWindow && FControl) {
    const HWND window = FControl->GetHandle();
    const TPoint client = FControl->ScreenToClient(cursor);
    // The control is told of a leave only if the pointer is off its whole client area or the
    // control is disabled. When the tracked area is just a part, such as one button drawn inside a
    // larger control, moving off the button but staying in the control tells only the caller.
    if (gone || !IsPointInRect(FControl->GetClientRect(), client))
      SendMessage(window, CM_MOUSELEAVE, 0, LPARAM(FControl));
  }
  // Asked again because the message sent above runs the control's handlers, and these may have
  // freed the caller.
  if (CallerAlive()) FCaller->MouseLeave();
  Free();
}

// Starts watching the pointer for a caller. A second start while a live tracker exists for the
// same caller is ignored, so the first bounds stay in force until the tracking ends.
void StartMouseTracking(TWinControl* control, const TRect& bounds, IcxMouseTrackingCaller* caller) {
  if (!caller || orv::IsControlsUnitFinalizing() || FindMouseTrackingTimer(caller)) return;
  orv::InitializeControlsUnit();
  TRect screenBounds = bounds;
  if (control) {
    // Only the corner is mapped and the size is added again. For bounds (10, 5, 60, 25) whose
    // corner lies at screen point (110, 205), the result is (110, 205, 160, 225).
    const TPoint topLeft = control->ClientToScreen(bounds.TopLeft());
    screenBounds = TRect{topLeft.X, topLeft.Y, topLeft.X + bounds.Width(), topLeft.Y + bounds.Height()};
  }
  auto* tracker = new TMouseTrackingTimer(nullptr);
  // Listed before Setup starts the timer, so the tracker can already be found by its caller when
  // the first tick comes.
  Unit().MouseTrackers.push_back(tracker);
  tracker->Setup(control, screenBounds, caller);
}

void StopMouseTracking(IcxMouseTrackingCaller* caller) {
  if (!caller || orv::IsControlsUnitFinalizing()) return;
  // The caller itself asks, also from its own teardown, when its link already reads it gone: its
  // trackers go now rather than at their next tick.
  auto& list = Unit().MouseTrackers;
  // Runs backward, and checks the index against the size each turn, because freeing a tracker runs
  // code that may shorten the list. The tracker is taken out before it is freed, for the same
  // reason as in TimerHandler.
  for (size_t i = list.size(); i-- > 0;)
    if (i < list.size() && list[i]->GetCaller() == caller) {
      TMouseTrackingTimer* tracker = list[i];
      list.erase(list.begin() + std::ptrdiff_t(i));
      tracker->Free();
    }
}

TMouseTrackingTimer* FindMouseTrackingTimer(IcxMouseTrackingCaller* caller) {
  if (!caller || orv::IsControlsUnitFinalizing()) return nullptr;
  // A tracker whose linked caller has died does not match, so a new object that happens to get the
  // old address can start its own tracking. StopMouseTracking leaves this check out on purpose.
  for (TMouseTrackingTimer* t : Unit().MouseTrackers)
    if (t->GetCaller() == caller && t->CallerAlive()) return t;
  return nullptr;
}

Boolean IsMouseTrackingActive(IcxMouseTrackingCaller* caller) {
  return FindMouseTrackingTimer(caller) != nullptr;
}

Integer GetMouseTrackingCount() { return Integer(Unit().MouseTrackers.size()); }

// ==== Hourglass ===============================================================================

void ShowHourglassCursor() {
  // Calls may be nested. Only the step from 0 to 1 saves the cursor, so a second Show does not
  // save the hourglass itself. For Show, Show, Hide, Hide the cursor changes at the first call and
  // returns at the fourth.
  TControlsUnit& u = Unit();
  if (u.HourglassCount == 0 && Screen) {
    u.SavedCursor = Screen->GetCursor();
    Screen->SetCursor(crHourGlass);
  }
  ++u.HourglassCount;
}

void HideHourglassCursor() {
  TControlsUnit& u = Unit();
  // A Hide without a matching Show is ignored; the count cannot go below zero and the saved cursor
  // is not applied twice.
  if (u.HourglassCount == 0) return;
  if (--u.HourglassCount == 0 && Screen) Screen->SetCursor(u.SavedCursor);
}

// ==== Design-time notifications ===============================================================

void TcxDesignController::NotifyDesignerModified(TCustomForm* form) {
  // Silent while locked, and while a notice is already under way, so a designer that changes
  // something in answer does not call itself without end.
  if (FLockCount > 0 || FNotifying) return;
  if (!form || !form->GetDesigner()) return;
  FNotifying = true;
  try {
    form->GetDesigner()->Modified();
  } catch (...) {
    // Cleared on the way out of an exception as well; left set, it would silence all later
    // notices.
    FNotifying = false;
    throw;
  }
  FNotifying = false;
}

TcxDesignController* cxDesignController() {
  static TcxDesignController controller;
  return &controller;
}

void NotifyRootDesignerModified(TControl* control) {}

// ==== Drop-position arrow =====================================================================

TRect GetDragAndDropArrowBounds(const TRect& targetRect, const TRect& boundingRect, TcxArrowPlace place) {
  // Computes the box the arrow is drawn in: 9 pixels along its direction and 11 across, touching
  // the target from outside. Left and right arrows are centred on the target's top edge, the
  // others on its left edge. For target (100, 50, 200, 70) and apLeft the box is (91, 45, 100,
  // 56).
  TRect t = targetRect;
  // An empty bounding rectangle means no limit. Otherwise each edge is pulled inside it, up to
  // Right - 1 and Bottom - 1, because the right and bottom edges are not part of a rectangle: with
  // a limit of 150, a target edge at 200 becomes 149. Only the target is clamped, so the arrow
  // itself may still reach outside.
  if (!RectIsEmpty(boundingRect)) {
    auto clamp = [](Integer v, Integer lo, Integer hi) { return v < lo ? lo : v > hi ? hi : v; };
    t.Left = clamp(t.Left, boundingRect.Left, boundingRect.Right - 1);
    t.Right = clamp(t.Right, boundingRect.Left, boundingRect.Right - 1);
    t.Top = clamp(t.Top, boundingRect.Top, boundingRect.Bottom - 1);
    t.Bottom = clamp(t.Bottom, boundingRect.Top, boundingRect.Bottom - 1);
  }
  TRect r;
  if (place == apLeft || place == apRight) {
    r.Top = t.Top - 5;
    r.Bottom = t.Top + 6;
    if (place == apLeft) {
      r.Right = t.Left;
      r.Left = r.Right - 9;
    } else {
      r.Left = t.Right;
      r.Right = r.Left + 9;
    }
  } else {
    r.Left = t.Left - 5;
    r.Right = t.Left + 6;
    if (place == apTop) {
      r.Bottom = t.Top;
      r.Top = r.Bottom - 9;
    } else {
      r.Top = t.Bottom;
      r.Bottom = r.Top + 9;
    }
  }
  return r;
}

// Lists the seven corners of the arrow, its tip on the side next to the target. The fixed offsets
// fit the 9 by 11 box of GetDragAndDropArrowBounds. For apLeft, rect (0, 0, 9, 11) and d = 0 the
// shaft starts at x = 0, the head at x = 3, and the tip is (8, 5). The value d pushes outer edges
// outward: with d = 1 that tip lies at x = 9.
void GetDragAndDropArrowPoints(const TRect& rect, TcxArrowPlace place, TcxArrowPoints& p, Integer d) {
  const Integer L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
  switch (place) {
    case apLeft:
      p = {TPoint{L + 3, T - d}, {L + 3, T + 3}, {L, T + 3}, {L, B + d - 4}, {L + 3, B + d - 4},
           {L + 3, B + d - 1}, {R + d - 1, T + 5}};
      break;
    case apTop:
      p = {TPoint{L + 3, T}, {R + d - 4, T}, {R + d - 4, T + 3}, {R + d - 1, T + 3},
           {L + 5, B + d - 1}, {L, T + 3}, {L + 3, T + 3}};
      break;
    case apRight:
      p = {TPoint{R + d - 4, T - d}, {R + d - 4, T + 3}, {R + d - 1, T + 3}, {R + d - 1, B + d - 4},
           {R + d - 4, B + d - 4}, {R + d - 4, B + d - 1}, {L, T + 5}};
      break;
    default:
      p = {TPoint{L + 3, B + d - 1}, {R + d - 4, B + d - 1}, {R + d - 4, B + d - 4},
           {R + d - 1, B + d - 4}, {L + 5, T - d}, {L - d, B + d - 4}, {L + 3, B - 4}};
      break;
  }
}

// ==== Popup menus =============================================================================

Boolean IsPopupMenuShortCut(TComponent* popupMenu, TMessage& message) {
  // The library's own menu interface is tried before the platform's menu class, so a component
  // that is both is handled by its own rules. ShowPopupMenu keeps the same order, so the menu
  // whose shortcuts are tested is the one that would be shown.
  if (!popupMenu) return false;
  if (auto* support = dynamic_cast<IcxPopupMenuSupport*>(popupMenu))
    return support->IsShortCutKey(message);
  if (auto* menu = dynamic_cast<TPopupMenu*>(popupMenu))
    return menu->IsShortCut(ShortCutFromMessage(message.WParam));
  return false;
}

// The result tells whether a menu was shown, and DoContextPopup passes it on as handled. A null
// menu, an unknown kind of component and a platform menu with AutoPopup off all give false, which
// leaves the request open for others.
Boolean ShowPopupMenu(TControl* control, TComponent* popupMenu, Integer x, Integer y) {
  if (!popupMenu) return false;
  if (auto* support = dynamic_cast<IcxPopupMenuSupport*>(popupMenu)) {
    support->Popup(x, y);
    return true;
  }
  if (auto* menu = dynamic_cast<TPopupMenu*>(popupMenu)) {
    if (!menu->GetAutoPopup()) return false;
    // Set before the menu opens, so that handlers running while it is up can ask which control it
    // was opened for.
    menu->SetPopupComponent(control);
    menu->Popup(x, y);
    return true;
  }
  return false;
}

// The height the platform's menu window shows the items in: each item measured as the window
// measures it (images included), the frame added.
Integer GetPopupMenuHeight(TComponent* popupMenu) { return PopupMenuWindowHeight(dynamic_cast<TMenu*>(popupMenu)); }

// ==== Window, geometry and keyboard routines ==================================================

Boolean CanAllocateHandle(TWinControl* control) {
  // Answers whether a window could be made for the control without making one. It climbs the
  // parents until it meets one that has a window or a parent window; a form at the top without
  // either depends on the application having its own window. A control being destroyed ends the
  // climb with false.
  if (!control) return false;
  if (control->HandleAllocated()) return true;
  if (control->GetComponentState().Contains(csDestroying)) return false;
  if (control->GetParentWindow()) return true;
  if (control->GetParent()) return CanAllocateHandle(control->GetParent());
  if (dynamic_cast<TCustomForm*>(control)) return Application && Application->GetHandle() != nullptr;
  return false;
}

// Translates with the keyboard state of this moment, so Shift and the lock keys count. Anything
// but exactly one character gives 0: a key without a character, a dead key waiting for the next
// one, or a pair of characters.
char VirtualKeyToChar(Word key) {
  BYTE state[256];
  if (!GetKeyboardState(state)) return 0;
  WORD chars[2] = {0, 0};
  const UINT scan = MapVirtualKey(key, 0);
  return ToAscii(key, scan, state, chars, 0) == 1 ? char(chars[0]) : 0;
}

UINT QueryDoubleClickTime() { return GetDoubleClickTime(); }

// Gives the work area of the monitor nearest to the point, which exists even for a point off every
// screen. If the monitor functions cannot be found or fail, the work area of the primary monitor
// is used instead.
TRect GetWorkAreaAtPoint(const TPoint& point) {
  orv::InitializeControlsUnit();
  TRect result;
  if (HMODULE user32 = Unit().User32) {
    using TMonitorFromPoint = HMONITOR (*)(POINT, DWORD);
    using TGetMonitorInfo = BOOL (*)(HMONITOR, MONITORINFO*);
    auto fromPoint = reinterpret_cast<TMonitorFromPoint>(GetProcAddress(user32, "MonitorFromPoint"));
    auto getInfo = reinterpret_cast<TGetMonitorInfo>(GetProcAddress(user32, "GetMonitorInfoA"));
    if (fromPoint && getInfo)
      if (HMONITOR monitor = fromPoint(point, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info{};
        // The system reads the size to learn which form of the structure it was given and refuses
        // the call without it.
        info.cbSize = sizeof(info);
        if (getInfo(monitor, &info)) return info.rcWork;
      }
  }
  SystemParametersInfo(SPI_GETWORKAREA, 0, &result, 0);
  return result;
}

// When the position cannot be read, (-1, -1) comes back instead of an uninitialized point. Callers
// do not check for it; they treat it as an ordinary position.
TPoint SafeGetCursorPos() {
  POINT p;
  if (!GetCursorPos(&p)) return {-1, -1};
  return p;
}

Boolean HasChildStyle(HWND window) { return (GetWindowLong(window, GWL_STYLE) & WS_CHILD) != 0; }

// Unlike IsWindowAncestor, a window counts as belonging to itself. A null parent gives false even
// when both arguments are null.
Boolean IsSelfOrChildWindow(HWND parent, HWND window) {
  return parent && (parent == window || IsChild(parent, window));
}

// At design time a form is edited as an ordinary window whatever its style says, so neither this
// nor IsMDIParentForm recognizes it then.
Boolean IsMDIChildForm(TCustomForm* form) {
  return form && !form->GetComponentState().Contains(csDesigning) && form->GetFormStyle() == fsMDIChild;
}

Boolean IsMDIParentForm(TCustomForm* form) {
  return form && !form->GetComponentState().Contains(csDesigning) && form->GetFormStyle() == fsMDIForm;
}

Boolean IsEditingChar(char ch) {
  // The cast matters: where char is signed, characters from 128 up are negative and would fail the
  // comparison with 32. The two functions below cast for the same reason.
  const Byte c = Byte(ch);
  return c >= 32 || c == 8 || c == 22 || c == 24;
}

Boolean IsPrintableOrBackspace(char ch) { return Byte(ch) >= 32 || ch == 8; }

Boolean IsPrintableChar(char ch) { return Byte(ch) >= 32; }

Boolean IsWindowAncestor(HWND ancestor, HWND window) {
  if (!ancestor || !window) return false;
  // The walk starts at the parent, so a window is not its own ancestor.
  for (orv::TParentWindowWalk walk(GetParent(window)); HWND w = walk.Window(); walk.Next())
    if (w == ancestor) return true;
  return false;
}

Boolean IsWindowEnabledWithParents(HWND window) {
  if (!IsWindowEnabled(window)) return false;
  // Climbs only while the window has the child style. For a top-level window GetParent gives its
  // owner, and a disabled owner, as behind a modal dialog, does not stop the owned window from
  // taking input. The top-level window reached by the climb is still checked.
  while (HasChildStyle(window)) {
    window = GetParent(window);
    if (!window) break;
    if (!IsWindowEnabled(window)) return false;
  }
  return true;
}

Boolean IsWithinDragThresholdOf(const TPoint& point, Integer x, Integer y) {
  // Five pixels stand in while no Mouse object exists. The comparison is strict: with 5, an offset
  // of 4 on both axes is within the threshold and an offset of 5 on either is not.
  const Integer threshold = Mouse ? Mouse->GetDragThreshold() : 5;
  return std::abs(x - point.X) < threshold && std::abs(y - point.Y) < threshold;
}

// Checks the character alone, not its place in the text, so a sign is accepted anywhere. Digits
// and signs pass for each kind, the decimal separator for kinds 1 and 2, and the exponent letter
// for kind 2 only. The separator is read from the current format settings at each call.
Boolean CharIsValidInNumber(char ch, Integer kind) {
  if (ch == '+' || ch == '-' || (ch >= '0' && ch <= '9')) return true;
  if (kind == 1 || kind == 2)
    if (ch == FormatSettings.DecimalSeparator) return true;
  return kind == 2 && (ch == 'e' || ch == 'E');
}

// Takes virtual key codes, not characters. The gaps between the ranges hold the keys that type:
// the digits 48 to 57 and the letters 65 to 90 are not special, while F1, 112, is.
Boolean IsSpecialKey(Word key) {
  if (key > 255) return false;
  return key == 3 || key == 8 || key == 9 || key == 12 || key == 13 || (key >= 16 && key <= 20) ||
         key == 27 || (key >= 33 && key <= 47) || (key >= 91 && key <= 145) ||
         (key >= 160 && key <= 165) || key == 229 || (key >= 246 && key <= 254);
}

// Moves the rectangle into the work area around the point and keeps its size. Right and bottom are
// corrected before left and top, so an oversized rectangle shows its upper left part. In an area
// from 0 to 1000, a span of 900 to 1100 becomes 800 to 1000, while 100 to 1300 is first moved to
// -200 and then to 0, giving 0 to 1200.
void FitRectIntoWorkArea(TRect& rect, const TPoint& point) {
  const TRect area = GetWorkAreaAtPoint(point);
  const Integer width = rect.Width(), height = rect.Height();
  if (rect.Right > area.Right) rect.Left = area.Right - width;
  if (rect.Bottom > area.Bottom) rect.Top = area.Bottom - height;
  if (rect.Left < area.Left) rect.Left = area.Left;
  if (rect.Top < area.Top) rect.Top = area.Top;
  rect.Right = rect.Left + width;
  rect.Bottom = rect.Top + height;
}

void MapPointBetweenWindows(HWND from, HWND to, TPoint& point) {
  POINT p = point;
  MapWindowPoints(from, to, &p, 1);
  point = p;
}

void MapRectBetweenWindows(HWND from, HWND to, TRect& rect) {
  RECT r = rect;
  MapWindowPoints(from, to, &r, 1);
  rect = r;
}

// A window that is null or already destroyed yields a default rectangle instead of an error, so
// callers can use it during teardown. SafeGetWindowRect does the same for the outer rectangle in
// screen coordinates.
TRect SafeGetClientRect(HWND window) {
  RECT r{};
  if (!GetClientRect(window, &r)) return {};
  return r;
}

TRect SafeGetWindowRect(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return {};
  return r;
}

TRect GetControlWindowRect(TWinControl* control) {
  if (!control || !control->HandleAllocated()) return {};
  return SafeGetWindowRect(control->GetHandle());
}

// WindowFromPoint passes over disabled windows, so from its result the search goes down one level
// of children per turn and skips only invisible ones. A disabled child under the point is
// therefore found. The point is converted afresh each turn, because each level has its own client
// coordinates.
HWND FindDeepestWindowAtPoint(const TPoint& point) {
  HWND window = WindowFromPoint(point);
  while (window) {
    POINT client = point;
    ScreenToClient(window, &client);
    HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    // The system returns the window itself when no child lies under the point, and null when the
    // point is outside; both end the descent.
    if (!child || child == window) break;
    window = child;
  }
  return window;
}

namespace {

// One body for both string types. The text "&File && E&xit" becomes "File & Exit". An ampersand at
// the very end has no character to mark: it is dropped, or shown as an underscore if asked, so
// "Save&" gives "Save" or "Save_".
template <class S>
S StripAccel(const S& text, Boolean underscoreTrailing) {
  S result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      result.push_back(text[i]);
      continue;
    }
    if (i + 1 < text.size()) {
      // "&&" gives "&"; a single "&" goes, the character after it stays.
      result.push_back(text[++i]);
    } else if (underscoreTrailing) {
      result.push_back('_');
    }
  }
  return result;
}

}  // namespace

AnsiString StripAccelChars(const AnsiString& text, Boolean underscoreTrailing) {
  return StripAccel(text, underscoreTrailing);
}

WideString StripAccelCharsW(const WideString& text, Boolean underscoreTrailing) {
  return StripAccel(text, underscoreTrailing);
}

// Joins the names along the owner chain, outermost first, so a button owned by a panel that a form
// owns reads like "Form1.Panel1.Button1". Owners are followed, not visual parents. Null gives an
// empty path.
AnsiString GetComponentNamePath(TComponent* component) {
  AnsiString path;
  for (TComponent* c = component; c; c = c->GetOwner())
    path = path.empty() ? c->GetName() : c->GetName() + "." + path;
  return path;
}

// Builds the key flags a mouse message carries in its WParam. Shift items without a flag there,
// such as ssDouble, are lost, so the conversion cannot be fully turned back.
template <>
WPARAM ShiftStateToMouseKeys<TShiftStateItem>(TShiftState shift) {
  WPARAM keys = 0;
  if (shift.Contains(ssShift)) keys |= MK_SHIFT;
  if (shift.Contains(ssCtrl)) keys |= MK_CONTROL;
  if (shift.Contains(ssLeft)) keys |= MK_LBUTTON;
  if (shift.Contains(ssRight)) keys |= MK_RBUTTON;
  if (shift.Contains(ssMiddle)) keys |= MK_MBUTTON;
  return keys;
}

// Gives the form a font and resizes its contents by the ratio of the new to the old text height.
// The old height must be measured before the font changes. With heights 13 and 16, a client width
// of 400 becomes 492.
void ApplyFontToForm(TCustomForm* form, TFont* font) {
  if (!form || !font) return;
  TCanvas* canvas = form->GetCanvas();
  const Integer oldHeight = canvas->TextHeight("Qq");
  form->GetFont()->Assign(font);
  canvas->GetFont()->Assign(font);
  const Integer newHeight = canvas->TextHeight("Qq");
  // Nothing to scale when the height stays the same. The test for a height of zero or less also
  // protects the divisions below.
  if (oldHeight <= 0 || newHeight == oldHeight) return;
  // Read before the children are scaled and applied after them, so the form's new size comes from
  // its original one. Alignment is off in between, so that aligned children are not laid out again
  // after each step while the form still has its old size.
  const Integer clientWidth = form->GetClientWidth(), clientHeight = form->GetClientHeight();
  // The form's controls only: scaling the form itself would move it and scale the font it was
  // just given a second time.
  form->DisableAlign();
  for (Integer i = 0; i < form->GetControlCount(); ++i) form->GetControl(i)->ScaleBy(newHeight, oldHeight);
  form->EnableAlign();
  form->SetClientWidth(MulDiv(clientWidth, newHeight, oldHeight));
  form->SetClientHeight(MulDiv(clientHeight, newHeight, oldHeight));
}

// ==== The base control ========================================================================

namespace {

constexpr UINT_PTR kMiddleButtonTimerInterval = 20;
// The message coordinates are 16-bit: larger controls read the point from the cursor.
constexpr Integer kMaxMessageCoordinate = 32768;

using TLinkGuard = orv::TObjectLinkGuard;

// Takes the point from the message while the control is small enough for 16-bit coordinates. In
// the other case the pointer's present position is used, which may be slightly later than the
// message.
TPoint MessagePoint(TControl* control, const TMessage& message) {
  if (control->GetWidth() > kMaxMessageCoordinate || control->GetHeight() > kMaxMessageCoordinate)
    return control->ScreenToClient(SafeGetCursorPos());
  return {GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
}

// The high bit is the state of the key at this moment; the other bits of the result are not a
// reliable sign that it is down.
Boolean IsKeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

}  // namespace

// ---- Internal drag and drop -------------------------------------------------------------------

TcxDragAndDropObject::TcxDragAndDropObject(TcxControl* control)
    : FControl(control), FCanvas(control->GetCanvas()) {}

// Calls FeedbackStateChanged on a real change only, so repeated drag steps, each of which asks for
// visible feedback, do not redraw it.
void TcxDragAndDropObject::SetFeedbackHidden(Boolean value) {
  if (FFeedbackHidden == value) return;
  FFeedbackHidden = value;
  FeedbackStateChanged();
}

TCursor TcxDragAndDropObject::GetDragAndDropCursor(Boolean accepted) { return accepted ? crDrag : crNoDrop; }

// The base step only shows the feedback again and sets the cursor from accepted. A descendant
// therefore decides accepted before it calls this version.
void TcxDragAndDropObject::DragAndDrop(const TPoint& point, Boolean& accepted) {
  SetFeedbackHidden(false);
  Screen->SetCursor(GetDragAndDropCursor(accepted));
}

// ---- Platform drag ----------------------------------------------------------------------------

TCursor TcxDragControlObject::GetDragCursor(bool accepted, Integer x, Integer y) {
  auto* control = dynamic_cast<TcxControl*>(GetControl());
  // Asks the control at each call, so pressing or releasing the copy key during the drag changes
  // the cursor at the next request.
  if (accepted && control && control->IsCopyDragDrop()) return crcxDragCopy;
  return inherited::GetDragCursor(accepted, x, y);
}

// The drag object owns itself and is freed here at the end of the drag; nothing may use it after
// this returns.
void TcxDragControlObject::Finished(TObject* target, Integer x, Integer y, bool accepted) {
  inherited::Finished(target, x, y, accepted);
  Free();
}

// Holds the press in its own message loop until it is clear what it means. Returns 1 when the
// pointer leaves the square around the start, 0 when a button is released inside it, and 2 when
// Escape, a lost capture or the end of the program breaks it off. Handlers run meanwhile, so the
// caller must check that it still exists.
Integer WaitForDragStart(HWND window) {
  Integer result = 2;
  TPoint start = SafeGetCursorPos();
  const Integer threshold = Mouse->GetDragThreshold();
  const TRect dragRect = Rect(start.X - threshold, start.Y - threshold, start.X + threshold, start.Y + threshold);
  SetCapture(window);
  while (GetCapture() == window) {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // The quit message was taken out of the queue here, so it is posted again for the program's
      // main loop to see.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    Boolean done = false;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
        if (msg.wParam == VK_ESCAPE) done = true;
        break;
      case WM_MOUSEMOVE:
        // Only moves of the captured window count. Their coordinates are relative to its client
        // area and must be mapped to the screen, where the square was laid out.
        if (msg.hwnd == window) {
          POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
          ::ClientToScreen(window, &p);
          if (!IsPointInRect(dragRect, p)) {
            result = 1;
            done = true;
          }
        }
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
        result = 0;
        done = true;
        break;
      default: break;
    }
    // Also done for the message that ended the wait, so the control still receives its button
    // release or key.
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    if (done) break;
  }
  // If the capture has moved on, it belongs to another window and must be left alone.
  if (GetCapture() == window) ReleaseCapture();
  return result;
}

// ---- Scroll bars of the control ---------------------------------------------------------------

TcxControlScrollBar::TcxControlScrollBar(TComponent* owner) : TcxScrollBar(owner) {
  // The bar starts hidden and without a tab stop; ApplyParameters shows it once the control has
  // computed that it is needed.
  SetColor(clBtnFace);
  TControlStyle style = GetControlStyle();
  style.Exclude(csFramed);
  style.Include(csNoDesignVisible);
  SetControlStyle(style);
  SetTabStop(false);
  SetVisible(false);
}

// Makes link guards on this bar read it as gone, which WndProc relies on when a focus change frees
// the bar.
TcxControlScrollBar::~TcxControlScrollBar() { InvalidateObjectLinks(this); }

// Carries FData, which the control's calculation filled, over to the real bar. The calculation
// changes only FData, so it can run several passes without the window flickering. The range is set
// before the visibility, so a newly shown bar appears with its proper thumb.
void TcxControlScrollBar::ApplyParameters() {
  Boolean enabled = FData.Enabled;
  if (FData.Visible) {
    // The bar refuses a page above its Max, which a range below zero can ask for: the page is
    // kept within Max, and a range wholly below zero cannot be shown and leaves the bar
    // inactive instead of raising in the middle of an update.
    if (FData.Max >= 0) {
      // The true range and position are passed on unchanged; only the page is cut. A range of -10
      // to 4 with a page of 6 is set with a page of 4.
      SetScrollParameters(FData.Min, FData.Max, FData.Position, std::min(FData.PageSize, FData.Max), true);
      SetSmallChange(FData.SmallChange);
      SetLargeChange(FData.LargeChange);
    } else {
      enabled = false;
    }
  }
  SetEnabled(enabled);
  if (GetVisible() != FData.Visible) SetVisible(FData.Visible);
}

// A click on the bar moves the focus to the control behind it, as a click in the content would.
// The library's own controls can refuse through FocusWhenChildIsClicked; other parents only have
// to be able to take the focus.
void TcxControlScrollBar::FocusParentOnClick() {
  TWinControl* parent = GetParent();
  if (!parent) return;
  if (auto* control = dynamic_cast<TcxControl*>(parent)) {
    if (control->FocusWhenChildIsClicked(this)) control->SetFocus();
  } else if (parent->CanFocus()) {
    parent->SetFocus();
  }
}

void TcxControlScrollBar::WndProc(TMessage& message) {
  if (message.Msg == WM_LBUTTONDOWN) {
    // Moving the focus runs exit handlers of the control that had it, and these may free the bar
    // together with its parent. The press is then dropped.
    TLinkGuard guard(this);
    FocusParentOnClick();
    if (!guard.Alive()) return;
  }
  inherited::WndProc(message);
}

TcxSizeGrip::TcxSizeGrip(TComponent* owner) : TCustomControl(owner) {
  SetColor(clBtnFace);
  TControlStyle style = GetControlStyle();
  style.Include(csNoDesignVisible);
  SetControlStyle(style);
  // The grip owns this object. CreateScrollBars makes the control's look and feel its master, so a
  // change there reaches LookAndFeelChanged and repaints the grip.
  FLookAndFeel = new TcxLookAndFeel(this);
  FLookAndFeel->SetOnChanged(TcxLookAndFeelChangedEvent(this, &TcxSizeGrip::LookAndFeelChanged));
}

TcxSizeGrip::~TcxSizeGrip() { orv::Free(FLookAndFeel); }

void TcxSizeGrip::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues values) { Invalidate(); }

void TcxSizeGrip::Dispatch(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {
    // Reports the background as erased without drawing, since Paint fills the whole area; erasing
    // first would only flicker.
    message.Result = 1;
    return;
  }
  inherited::Dispatch(message);
}

void TcxSizeGrip::Paint() {
  TcxCanvas canvas(TCustomControl::GetCanvas());
  canvas.FillRect(Rect(0, 0, GetWidth(), GetHeight()),
                  FLookAndFeel->CurrentPainter()->DefaultSizeGripAreaColor());
}

// ---- The base control -------------------------------------------------------------------------

TcxControl::TcxControl(TComponent* owner) : TCustomControl(owner) {
  // The component canvas draws through the control's own canvas, which holds the paint DC while
  // the control paints and makes a window DC on demand otherwise.
  FCanvas = new TcxCanvas(TCustomControl::GetCanvas());
  FDefaultCursor = GetCursor();
  FLookAndFeel = new TcxLookAndFeel(this);
  FLookAndFeel->SetOnChanged(TcxLookAndFeelChangedEvent(this, &TcxControl::LookAndFeelChangeHandler));
  // Comes after FLookAndFeel is made, because the bars and the grip take it as their master.
  CreateScrollBars();
  // A descendant that may not take the focus (the grid, the status bar) clears its TabStop.
  SetTabStop(MayFocus());
  TControlStyle style = GetControlStyle();
  style.Include(csParentBackground);
  SetControlStyle(style);
  GetResourceStringsRepository()->AddListener(this);
}

// Ends whatever is under way while the object is still whole: the virtual calls made here still
// reach a descendant's versions, which they would not from the destructor. Destroying comes first
// so that the steps below, and the handlers they trigger, see a control on its way out.
void TcxControl::BeforeDestruction() {
  Destroying();
  GetResourceStringsRepository()->RemoveListener(this);
  EndDrag(false);
  FinishDragAndDrop(false);
  DestroyScrollBars();
  FFontListeners.clear();
  inherited::BeforeDestruction();
}

// Releases what the control owns. Invalidating the links makes each TLinkGuard still on the stack
// above read the control as gone, which is how the message handlers learn that they must not touch
// it again.
TcxControl::~TcxControl() {
  orv::Free(FDragAndDropObject);
  orv::Free(FDragImages);
  orv::Free(FMeasuringCanvas);
  orv::Free(FCanvas);
  orv::Free(FLookAndFeel);
  InvalidateObjectLinks(this);
}

// ---- Canvas, look and feel ----

TcxCanvas* TcxControl::GetCanvas() { return FCanvas; }

// Gives a canvas for measuring text even before the control has a window. Once the window exists
// the screen canvas is freed, so a pointer got earlier must not be kept.
TcxCanvas* TcxControl::GetCanvasOrScreenCanvas() {
  if (HandleAllocated()) {
    FreeAndNil(FMeasuringCanvas);
    return GetCanvas();
  }
  if (!FMeasuringCanvas) FMeasuringCanvas = new TcxScreenCanvas;
  return FMeasuringCanvas;
}

void TcxControl::SetLookAndFeel(TcxLookAndFeel* value) { FLookAndFeel->Assign(value); }

TcxCustomLookAndFeelPainterClass TcxControl::GetPainter() { return FLookAndFeel->CurrentPainter(); }

void TcxControl::LookAndFeelChangeHandler(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) {
  // While the application or the control is going down a change has nothing left to repaint, and a
  // descendant's handler could meet parts already freed.
  if ((Application && Application->GetComponentState().Contains(csDestroying)) || IsDestroying()) return;
  LookAndFeelChanged(sender, changedValues);
}

void TcxControl::PrepareCanvas() {
  FCanvas->SetFont(GetFont());
}

// ---- Bounds and painting ----

void TcxControl::SetBorderStyle(TcxControlBorderStyle value) {
  if (FBorderStyle == value) return;
  FBorderStyle = value;
  // The border takes room from the client bounds, so the scroll bars have to be computed and
  // placed again.
  BoundsChanged();
  Invalidate();
}

Integer TcxControl::GetBorderSize() {
  return FBorderStyle == cxcbsNone ? 0 : GetPainter()->ControlBorderWidth();
}

// FBounds replaces the window's area when it is not empty. Without it the client rectangle counts,
// and before there is a window the control's width and height do, so a layout can be computed
// early.
TRect TcxControl::GetBounds() {
  if (!RectIsEmpty(FBounds)) return FBounds;
  if (HandleAllocated()) return GetClientRect();
  return Rect(0, 0, GetWidth(), GetHeight());
}

// The area left for content inside the border and the visible scroll bars. A control of 200 by 100
// with a border of 2 and a vertical bar 17 wide gives (2, 2, 181, 98). During
// CalculateScrollBarParameters the visibility just computed counts, not the one on screen.
TRect TcxControl::GetClientBounds() {
  TRect r = GetBounds();
  const Integer border = GetBorderSize();
  r = Rect(r.Left + border, r.Top + border, r.Right - border, r.Bottom - border);
  if (IsHScrollBarVisible()) r.Bottom -= FHScrollBar->GetHeight();
  if (IsVScrollBarVisible()) r.Right -= FVScrollBar->GetWidth();
  return r;
}

void TcxControl::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // Keeps the control's own painting out of its child windows, so drawing the content does not
  // wipe over the scroll bars.
  params.Style |= WS_CLIPCHILDREN;
}

void TcxControl::CreateWnd() {
  // True only while the window is being made, so other code can tell this phase; it is taken back
  // when the creation throws as well.
  FCreatingWindow = true;
  try {
    if (HasDragImages()) {
      TControlStyle style = GetControlStyle();
      style.Include(csDisplayDragImage);
      SetControlStyle(style);
    }
    inherited::CreateWnd();
    // Only after the inherited call is there a window the bars can be children of.
    UpdateScrollBarsPresence();
    SetInternalControlsParent();
  } catch (...) {
    FCreatingWindow = false;
    throw;
  }
  FCreatingWindow = false;
}

void TcxControl::DestroyWindowHandle() {
  inherited::DestroyWindowHandle();
  TControlState state = GetControlState();
  // A press may have begun in the window now destroyed. Left set, the flag would make the next
  // button release in a new window count as a click in Dispatch.
  state.Exclude(csClicked);
  SetControlState(state);
}

void TcxControl::Paint() {
  PrepareCanvas();
  // The border is drawn before the clip is narrowed to the client bounds; afterwards painting
  // cannot reach the border.
  if (FBorderStyle == cxcbsDefault) {
    GetPainter()->DrawControlBorder(FCanvas, GetBounds());
    FCanvas->IntersectClip(GetClientBounds());
  }
  inherited::Paint();
  UpdateScrollBarControlsState();
}

void TcxControl::Resize() {
  inherited::Resize();
  BoundsChanged();
}

// Called when the size or the border changes or a scroll bar appears or goes. UpdateScrollBars may
// call it again from inside, and that method holds the limit that ends the exchange.
void TcxControl::BoundsChanged() {
  UpdateScrollBars();
  if (NeedsRedrawOnResize()) Invalidate();
}

// ---- Invalidation ----

void TcxControl::InvalidateArea(const TRect& rect, Boolean erase) {
  if (HandleAllocated()) ::InvalidateRect(GetHandle(), &rect, erase);
}

void TcxControl::InvalidateRegion(TcxRegion* region, Boolean erase) {
  if (HandleAllocated() && region && !region->IsEmpty())
    InvalidateRgn(GetHandle(), region->GetHandle(), erase);
}

void TcxControl::RedrawAll() {
  if (HandleAllocated()) RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_ALLCHILDREN);
}

void RedrawControlNow(TWinControl* control) {
  // Paints at once what is already marked as invalid, children included; it marks nothing itself.
  if (control->HandleAllocated())
    RedrawWindow(control->GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Marks the control, and if asked its children, for repainting. The parent is told with a WParam
// of 1, so a TcxControl parent only passes the notice further up and does not repaint itself or
// send it back down.
void InvalidateControlAndChildren(TWinControl* control, Boolean invalidateSelf, Boolean includeChildren) {
  if (!control->HandleAllocated()) return;
  if (control->GetParent()) control->GetParent()->Perform(CM_INVALIDATE, 1, 0);
  if (invalidateSelf)
    ::InvalidateRect(control->GetHandle(), nullptr, !control->GetControlStyle().Contains(csOpaque));
  if (!includeChildren) return;
  for (Integer i = 0; i < control->GetControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(control->GetControl(i));
    if (!child) continue;
    const TControlStyle style = child->GetControlStyle();
    // Only children that let the parent show through need a repaint when it changes. An opaque
    // child that does not take the parent's background is left as it is.
    if (!style.Contains(csOpaque) || style.Contains(csParentBackground)) child->Invalidate();
  }
}

// After the content has moved under a resting pointer, this posts a mouse move at the pointer's
// present place so that cursor and hover state catch up. It is posted, not sent, so the current
// work finishes first.
void TcxControl::RecheckMousePosition() {
  if (!HandleAllocated()) return;
  const TPoint p = ScreenToClient(SafeGetCursorPos());
  PostMessage(GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
}

// ---- Focus ----

Boolean TcxControl::CanFocusOnClick() {
  return !IsDesigning() && FFocusOnClick && MayFocus() && CanFocus();
}

// The control's own answer is not enough when its form is hidden, disabled or cannot take the
// focus. A control outside any form is judged by itself alone.
Boolean TcxControl::CanFocusWithParentForm() {
  if (!CanFocus()) return false;
  TCustomForm* form = GetParentForm(this);
  return !form || (form->CanFocus() && form->GetEnabled() && form->GetVisible());
}

void TcxControl::FocusChanged() {
  if (FOnFocusChanged) FOnFocusChanged(this);
}

void TcxControl::FontChanged() {
  // The canvas gets the new font first, so a listener that measures text with it already sees the
  // new sizes.
  TCustomControl::GetCanvas()->SetFont(GetFont());
  // A listener may remove itself while it hears of the change.
  const std::vector<IcxControlFontListener*> listeners = FFontListeners;
  for (IcxControlFontListener* listener : listeners) listener->ControlFontChanged(this, GetFont());
  Invalidate();
}

void TcxControl::RemoveFontListener(IcxControlFontListener* listener) {
  auto it = std::find(FFontListeners.begin(), FFontListeners.end(), listener);
  // Removing a listener that is not in the list does nothing, so it can be done twice without
  // harm.
  if (it != FFontListeners.end()) FFontListeners.erase(it);
}

// Every enter or leave notice fires the event once, with the control as sender: the control's
// own (from the application or from the mouse-leave tracker, which names the control) and its
// children's (the scroll bars), so that the pointer moving onto a bar counts for the control too.
void TcxControl::MouseEnter(TControl* control) {
  if (GetOnMouseEnter()) GetOnMouseEnter()(this);
}

void TcxControl::MouseLeave(TControl* control) {
  if (GetOnMouseLeave()) GetOnMouseLeave()(this);
}

Boolean TcxControl::IsInternalControl(TControl* control) {
  return control && (control == FHScrollBar || control == FVScrollBar || control == FSizeGrip);
}

void TcxControl::NotifyDesignerModified() {
  for (TControl* c = this; c; c = c->GetParent()) {
    const TComponentState state = c->GetComponentState();
    if (state.Contains(csLoading) || state.Contains(csWriting) || state.Contains(csDestroying)) return;
  }
  NotifyRootDesignerModified(this);
}

Boolean TcxControl::GetDesignHitTest(Integer x, Integer y, TShiftState shift) {
  // At design time the control takes mouse messages itself only while a drag or a press is under
  // way in it; otherwise they belong to the designer.
  return FDragAndDropState != ddsNone || FMouseButtonPressed;
}

// ---- Popup menu ----

void TcxControl::SetPopupMenu(TComponent* value) {
  // A component that is neither a platform menu nor supports the library's menu interface is
  // stored as no menu at all, so later code need not handle a third kind.
  if (value && !dynamic_cast<TPopupMenu*>(value) && !Supports<IcxPopupMenuSupport>(value)) value = nullptr;
  if (FPopupMenu == value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = value;
  // Asks to be told when the menu is freed; Notification then clears FPopupMenu, which would
  // otherwise point to a dead component.
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

TPopupMenu* TcxControl::GetPopupMenu() { return dynamic_cast<TPopupMenu*>(FPopupMenu); }

Boolean TcxControl::DoShowPopupMenu(TComponent* menu, Integer x, Integer y) {
  return ShowPopupMenu(this, menu, x, y);
}

// Order of preference: the inherited handling with its event, then the spell checker, then the
// control's menu. The first that handles the request ends it.
void TcxControl::DoContextPopup(TPoint mousePos, bool& handled) {
  inherited::DoContextPopup(mousePos, handled);
  if (handled) return;
  // The pair (-1, -1) marks a request from the keyboard, which has no position; the menu then
  // opens at the control's upper left corner.
  const TPoint client = mousePos.X == -1 && mousePos.Y == -1 ? TPoint{0, 0} : mousePos;
  const TPoint screen = ClientToScreen(client);
  if (SpellCheckerHook && SpellCheckerHook->ShowPopupMenu(FPopupMenu, screen)) {
    handled = true;
    return;
  }
  handled = DoShowPopupMenu(FPopupMenu, screen.X, screen.Y);
}

Boolean TcxControl::HandlePopupMenuShortCut(TMessage& message) {
  if (IsDesigning()) return false;
  // Starts at this control and climbs, so an inner menu wins over an outer one and the shortcuts
  // of an outer control's menu work while a control inside it has the focus. Parents that are not
  // TcxControl are passed over.
  for (TWinControl* c = this; c; c = c->GetParent()) {
    auto* control = dynamic_cast<TcxControl*>(c);
    if (control && control->FPopupMenu && IsPopupMenuShortCut(control->FPopupMenu, message)) return true;
  }
  return false;
}

void TcxControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

// ---- Mouse capture ----

void TcxControl::SetMouseCaptureObject(TObject* value) {
  if (FMouseCaptureObject == value) return;
  // Worked out before the capture changes, because SetMouseCapture below alters what
  // GetMouseCapture answers.
  const Boolean releasingWhileStarting = !value && GetMouseCapture() && FDragAndDropState == ddsStarting;
  TcxObjectLink* link = CreateObjectLink(this);
  // The former owner is told while FMouseCaptureObject still names it. Its answer may free this
  // control, so a link is taken around the call and the fields are touched only if the control is
  // still there.
  if (auto* owner = dynamic_cast<IcxMouseCaptureOwner*>(FMouseCaptureObject)) owner->MouseCaptureChanged();
  const Boolean alive = link->Ref != nullptr;
  ReleaseObjectLink(link);
  if (!alive) return;
  FMouseCaptureObject = value;
  SetMouseCapture(value != nullptr);
  // The capture was taken away while a press waited to become a drag. WM_CANCELMODE brings
  // Dispatch to end that waiting drag.
  if (releasingWhileStarting) Perform(WM_CANCELMODE);
}

void TcxControl::CancelMouseOperation() {
  FMouseButtonPressed = false;
  SetMouseCaptureObject(nullptr);
}

// The regular end of a press: a drag in progress counts as accepted. CancelMouseOperation only
// drops the capture and the pressed flag.
void TcxControl::EndMouseOperation() {
  FinishDragAndDrop(true);
  SetMouseCaptureObject(nullptr);
}

// ---- Mouse ----

void TcxControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Handles a press in a fixed order: take the focus, prepare or cancel an internal drag, then
  // call BeforeMouseDown and the inherited handler with its event. Most steps run foreign code, so
  // the guard is asked after each of them.
  TLinkGuard guard(this);
  FMouseDownPos = Point(x, y);
  if (CanFocusOnClickAt(x, y) && !shift.Contains(ssDouble)) {
    const TRect before = GetBoundsRect();
    const Boolean onForm = GetParentForm(this) != nullptr;
    SetFocus();
    // Leaving the focused control may take this one off its form (a grid's detail read again):
    // the press then ends here.
    if (!guard.Alive() || (onForm && !GetParentForm(this))) return;
    TCustomForm* form = GetParentForm(this);
    // The form already holds this control as active, yet the system focus is elsewhere, so the
    // focus is set directly on the window.
    if (form && form->GetActiveControl() == this && !IsFocused() && HandleAllocated()) ::SetFocus(GetHandle());
    if (!guard.Alive()) return;
    // The focus was refused, for instance because the control that had it kept it. The press ends
    // here and the capture is given back, so that no half-started operation remains.
    if (!IsFocused() && !AllowMouseDownWithoutFocus()) {
      SetMouseCapture(false);
      return;
    }
    // Taking the focus may move the control. The point is shifted so that it names the same place
    // on the screen: if the left edge goes from 100 to 80, x grows by 20. FMouseDownPos follows,
    // or the drag threshold would be measured from a wrong start.
    if (CorrectMouseDownPosOnFocus()) {
      x += before.Left - GetLeft();
      y += before.Top - GetTop();
      FMouseDownPos = Point(x, y);
    }
  }
  if (button == mbLeft && !shift.Contains(ssDouble) && StartDragAndDrop(Point(x, y))) {
    if (!guard.Alive()) return;
    // An object with an immediate start begins dragging at the press. Otherwise the state waits at
    // ddsStarting until MouseMove sees the pointer leave the threshold area around FMouseDownPos.
    if (GetDragAndDropObject()->GetImmediateStart())
      BeginDragAndDrop();
    else
      SetDragAndDropState(ddsStarting);
  } else {
    if (!guard.Alive()) return;
    // Any press that does not start a drag, such as another button, cancels one still under way.
    FinishDragAndDrop(false);
  }
  if (!guard.Alive()) return;
  BeforeMouseDown(button, shift, x, y);
  if (!guard.Alive()) return;
  inherited::MouseDown(button, shift, x, y);
  // Set only if the capture is still held; a handler that opened a dialog or moved the capture has
  // ended the press already.
  if (guard.Alive() && GetMouseCapture()) FMouseButtonPressed = true;
}

void TcxControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  // The cursor of the point is shown without becoming the default cursor.
  const TCursor defaultCursor = FDefaultCursor;
  SetCursor(GetCurrentCursor(x, y));
  FDefaultCursor = defaultCursor;
  inherited::MouseMove(shift, x, y);
  if (!guard.Alive()) return;
  // The move that crosses the threshold begins the drag and, since the state is then ddsInProcess,
  // also serves as its first step below.
  if (FDragAndDropState == ddsStarting && !IsInDragDetectArea(x, y)) BeginDragAndDrop();
  if (!guard.Alive()) return;
  if (FDragAndDropState == ddsInProcess) {
    Boolean accepted = false;
    DragAndDrop(Point(x, y), accepted);
  }
}

void TcxControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  // The pressed flag is cleared and the drag ended before the inherited handler fires the event,
  // so a handler sees the control at rest.
  FMouseButtonPressed = false;
  EndMouseOperation();
  if (!guard.Alive()) return;
  inherited::MouseUp(button, shift, x, y);
}

// Called by WndProc once a press has been handled completely. The left button may turn into a
// platform drag and the middle one into scrolling; both run their own message loops and return
// only when these end.
void TcxControl::AfterMouseDown(TMouseButton button, Integer x, Integer y) {
  if (button == mbLeft) {
    if (GetDragMode() == dmAutomatic && GetMouseCapture() &&
        (!IsDesigning() || CanAutoDragAtDesignTime(x, y, {})) && AllowAutoDragAt(x, y)) {
      TLinkGuard guard(this);
      const Integer started = WaitForDragStart(GetHandle());
      // The wait dispatched messages, so the control may be gone. Only 1, the pointer having left
      // the square, starts the drag; a release or a break-off leaves it a plain click.
      if (guard.Alive() && started == 1) BeginDrag(true, -1);
    }
  } else if (button == mbMiddle) {
    RunMiddleButtonScrolling();
  }
}

Boolean TcxControl::IsInDragDetectArea(Integer x, Integer y) {
  // Measured from FMouseDownPos with a strict comparison: at a threshold of 5, an offset of 4
  // still waits and an offset of 5 starts the drag.
  const Integer threshold = Mouse->GetDragThreshold();
  return std::abs(x - FMouseDownPos.X) < threshold && std::abs(y - FMouseDownPos.Y) < threshold;
}

Boolean TcxControl::IsWithinDragThreshold(Integer x, Integer y) {
  return GetDragMode() == dmManual || IsInDragDetectArea(x, y);
}

// ---- Internal drag and drop ----

TcxDragAndDropObjectClass TcxControl::GetDragAndDropObjectClass() {
  return FDragAndDropObjectClass ? FDragAndDropObjectClass : TcxDragAndDropObjectClass(TcxDragAndDropObject::StaticClass());
}

// Made at first need and freed by FinishDragAndDrop, so each drag works with a fresh object. A
// pointer to it must not be kept past the end of the drag.
TcxDragAndDropObject* TcxControl::GetDragAndDropObject() {
  if (!FDragAndDropObject) FDragAndDropObject = GetDragAndDropObjectClass().Create(this);
  return FDragAndDropObject;
}

void TcxControl::SetDragAndDropState(TcxDragAndDropState value) {
  if (FDragAndDropState == value) return;
  FDragAndDropState = value;
  // A direct return to ddsNone also drops the mouse capture. During FinishDragAndDrop this is left
  // out, because the end of the drag deals with the capture itself.
  if (value == ddsNone && !FFinishingDragAndDrop) CancelMouseOperation();
}

// Both stored positions start equal, so the first step measures its movement from here. The cursor
// is saved before any step sets a drag cursor, and the state changes last, when the object is
// ready for DragAndDrop.
void TcxControl::BeginDragAndDrop() {
  TcxDragAndDropObject* object = GetDragAndDropObject();
  const TPoint p = HandleAllocated() ? ScreenToClient(SafeGetCursorPos()) : FMouseDownPos;
  object->FCurMousePos = p;
  object->FPrevMousePos = p;
  object->BeginDragAndDrop();
  SetMouseCapture(true);
  FDragAndDropPrevCursor = Screen->GetCursor();
  SetDragAndDropState(ddsInProcess);
}

void TcxControl::DragAndDrop(const TPoint& point, Boolean& accepted) {
  TcxDragAndDropObject* object = GetDragAndDropObject();
  // The former position must be moved over before the new one is stored, or both would be the same
  // and the object could not see a movement.
  object->FPrevMousePos = object->FCurMousePos;
  object->FCurMousePos = point;
  object->DragAndDrop(point, accepted);
}

// State, cursor and capture are put back before the object hears of the end, so its code may
// change or lay out the control as if no drag were running. The object itself is still alive here.
void TcxControl::EndDragAndDrop(Boolean accepted) {
  SetDragAndDropState(ddsNone);
  Screen->SetCursor(FDragAndDropPrevCursor);
  SetMouseCapture(false);
  SetMouseCaptureObject(nullptr);
  TcxDragAndDropObject* object = GetDragAndDropObject();
  object->EndDragAndDrop(accepted);
  object->AfterDragAndDrop(accepted);
}

// The common way out of a drag, used by a release, a new press, a key, a cancelled mode and the
// destruction. Giving up the capture can bring further calls here, and the flag turns those away.
// On each way out, an exception included, the flag is cleared and the drag object freed.
void TcxControl::FinishDragAndDrop(Boolean accepted) {
  if (FFinishingDragAndDrop) return;
  FFinishingDragAndDrop = true;
  try {
    if (FDragAndDropState == ddsInProcess)
      EndDragAndDrop(accepted);
    else
      SetDragAndDropState(ddsNone);
  } catch (...) {
    FFinishingDragAndDrop = false;
    FreeAndNil(FDragAndDropObject);
    throw;
  }
  FFinishingDragAndDrop = false;
  FreeAndNil(FDragAndDropObject);
}

// ---- Platform drag ----

Boolean TcxControl::IsCopyDragDrop() { return IsKeyDown(VK_CONTROL); }

void TcxControl::DoStartDrag(TDragObject*& dragObject) {
  // Paints what is pending first, so that the drag image is not drawn over outdated content.
  Update();
  inherited::DoStartDrag(dragObject);
  // An object supplied by the inherited call, from the event for example, has priority; the
  // control's own class is used only when there is none.
  if (!dragObject && GetDragObjectClass()) dragObject = GetDragObjectClass().Create(this);
  if (dragObject && !CanBeginDrag(dragObject)) {
    // A refused object is freed at once and the reference cleared, so that the platform does not
    // go on with it, before the drag is called off.
    FreeAndNil(dragObject);
    CancelDrag();
  }
}

namespace {
// The drag object that is over a control now (WM_PAINT and window scrolling would hide its image).
TObject* gCurrentDragObject = nullptr;
}  // namespace

TObject* GetCurrentDragObject() { return gCurrentDragObject; }

void TcxControl::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  // Only a drag object or a control as the source is remembered, and leaving the control clears
  // the pointer.
  if (dynamic_cast<TDragObject*>(source) || dynamic_cast<TControl*>(source))
    gCurrentDragObject = state == dsDragLeave ? nullptr : source;
  inherited::DragOver(source, x, y, state, accept);
}

void TcxControl::DoEndDrag(TObject* target, Integer x, Integer y) {
  inherited::DoEndDrag(target, x, y);
  // Cleared even if no leave notice came, so the pointer does not outlive the drag. The images go
  // too and are drawn anew for the next drag.
  gCurrentDragObject = nullptr;
  FreeAndNil(FDragImages);
}

TDragImageList* TcxControl::GetDragImages() {
  if (!HasDragImages()) return nullptr;
  if (!FDragImages) {
    FDragImages = GetDragImagesClass().Create(nullptr);
    InitDragImages(FDragImages);
  }
  // A list that stayed empty is reported as no images, so the drag runs without a picture.
  return FDragImages->GetCount() > 0 ? FDragImages : nullptr;
}

void TcxControl::InitDragImages(TDragImageList* dragImages) {
  const TSize size = GetDragImagesSize();
  // No image (an empty size, which an image list refuses): the list stays empty.
  if (size.cx <= 0 || size.cy <= 0) return;
  dragImages->SetWidth(size.cx);
  dragImages->SetHeight(size.cy);
  std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
  bitmap->SetSize(size.cx, size.cy);
  TcxCanvas canvas(bitmap->GetCanvas());
  DrawDragImage(&canvas, Rect(0, 0, size.cx, size.cy));
  // The bitmap's transparent colour is left out of the image, so DrawDragImage should leave
  // unpainted parts in that colour. The list takes its own copy, and the bitmap is freed on
  // return.
  dragImages->AddMasked(bitmap.get(), bitmap->GetTransparentColor());
}

// ---- Child components ----

void TcxControl::AddChildComponent(TcxControlChildComponent* component) { component->SetControl(this); }

void TcxControl::RemoveChildComponent(TcxControlChildComponent* component) { component->SetControl(nullptr); }

// ---- Scroll bars ----

void TcxControl::CreateScrollBars() {
  // The two bars and the grip are made and dropped together, so testing FSizeGrip alone tells
  // whether all three exist; other methods rely on that.
  if (FSizeGrip) return;
  FHScrollBar = new TcxControlScrollBar(nullptr);
  FHScrollBar->SetKind(sbHorizontal);
  FHScrollBar->SetOnScroll(TScrollEvent(this, &TcxControl::ScrollBarScroll));
  FVScrollBar = new TcxControlScrollBar(nullptr);
  FVScrollBar->SetKind(sbVertical);
  FVScrollBar->SetOnScroll(TScrollEvent(this, &TcxControl::ScrollBarScroll));
  FSizeGrip = new TcxSizeGrip(nullptr);
  FSizeGrip->SetVisible(false);
  FSizeGrip->GetLookAndFeel()->SetMaster(FLookAndFeel);
  for (TControl* c : {static_cast<TControl*>(FHScrollBar), static_cast<TControl*>(FVScrollBar),
                      static_cast<TControl*>(FSizeGrip)}) {
    TControlStyle style = c->GetControlStyle();
    style.Include(csReplicatable);
    c->SetControlStyle(style);
  }
  FHScrollBar->GetLookAndFeel()->SetMaster(FLookAndFeel);
  FVScrollBar->GetLookAndFeel()->SetMaster(FLookAndFeel);
  // After the unit is finalized (a control made or freed by a static's destructor at exit) there
  // is no controller left to tell.
  if (TcxSettingsController* settings = GetSettingsController()) settings->AddListener(this);
}

void TcxControl::DestroyScrollBars() {
  if (!FSizeGrip) return;
  if (TcxSettingsController* settings = GetSettingsController()) settings->RemoveListener(this);
  if (!(IsDestroying() && FSizeGrip->GetParent() == this)) {
    // Without this branch's condition a grip and bars that are children of a dying window would be
    // freed twice. The pointers are cleared in both cases, so later size queries see a control
    // without bars.
    FSizeGrip->Free();
    FVScrollBar->Free();
    FHScrollBar->Free();
  }
  // Otherwise the window frees its children itself.
  FSizeGrip = nullptr;
  FVScrollBar = nullptr;
  FHScrollBar = nullptr;
}

// Brings the bars in line with NeedsScrollBars, which may change over the control's life. They can
// exist without a window and get their parent only once there is one.
void TcxControl::UpdateScrollBarsPresence() {
  if (NeedsScrollBars()) {
    CreateScrollBars();
    if (HandleAllocated()) SetInternalControlsParent();
  } else {
    DestroyScrollBars();
  }
}

void TcxControl::SetInternalControlsParent() {
  if (!NeedsScrollBars() || !FSizeGrip) return;
  FHScrollBar->SetParent(this);
  FVScrollBar->SetParent(this);
  FSizeGrip->SetParent(this);
}

void TcxControl::ScrollBarScroll(TObject* sender, TScrollCode code, Integer& position) {
  // Both bars share this handler, so the kind of the sender tells which direction is meant. Scroll
  // may change position, and the bar takes over the result.
  Scroll(static_cast<TcxScrollBar*>(sender)->GetKind(), code, position);
}

void TcxControl::SetScrollBars(TScrollStyle value) {
  if (FScrollBars == value) return;
  FScrollBars = value;
  BoundsChanged();
}

Boolean TcxControl::IsHScrollBarVisible() {
  if (!NeedsScrollBars() || !FHScrollBar) return false;
  // During the calculation the question is whether the bar is going to be visible, which FData
  // holds; at other times it is whether the bar is visible now. So GetClientBounds gives each pass
  // the room that the previous result leaves.
  return FCalculatingScrollBarsParams ? FHScrollBar->GetData().Visible : FHScrollBar->GetVisible();
}

Boolean TcxControl::IsVScrollBarVisible() {
  if (!NeedsScrollBars() || !FVScrollBar) return false;
  return FCalculatingScrollBarsParams ? FVScrollBar->GetData().Visible : FVScrollBar->GetVisible();
}

// The client bounds already leave out a visible bar, so the bar's strip starts where they end.
// This holds only while the bar is visible, as SetScrollBarsBounds checks first.
TRect TcxControl::GetHScrollBarBounds() {
  TRect r = GetClientBounds();
  r.Top = r.Bottom;
  r.Bottom = r.Top + FHScrollBar->GetHeight();
  return r;
}

TRect TcxControl::GetVScrollBarBounds() {
  TRect r = GetClientBounds();
  r.Left = r.Right;
  r.Right = r.Left + FVScrollBar->GetWidth();
  return r;
}

// The corner between the two bars. For a control of 200 by 100 with a border of 2 and bars of 17,
// the horizontal bar is (2, 81, 181, 98), the vertical one (181, 2, 198, 81) and the grip (181,
// 81, 198, 98).
TRect TcxControl::GetSizeGripBounds() {
  const TRect h = GetHScrollBarBounds();
  const TRect v = GetVScrollBarBounds();
  return Rect(v.Left, h.Top, v.Right, h.Bottom);
}

void TcxControl::SetScrollBarsBounds() {
  if (FHScrollBar->GetVisible()) FHScrollBar->SetBoundsRect(GetHScrollBarBounds());
  if (FVScrollBar->GetVisible()) FVScrollBar->SetBoundsRect(GetVScrollBarBounds());
  if (FSizeGrip->GetVisible()) FSizeGrip->SetBoundsRect(GetSizeGripBounds());
}

void TcxControl::BringScrollBarsToFront() {
  FHScrollBar->BringToFront();
  FVScrollBar->BringToFront();
  FSizeGrip->BringToFront();
}

void TcxControl::UpdateScrollBarControlsState() {
  if (!NeedsScrollBars() || !FSizeGrip) return;
  if (FHScrollBar->GetVisible()) FHScrollBar->UpdateControlState();
  if (FVScrollBar->GetVisible()) FVScrollBar->UpdateControlState();
  if (FSizeGrip->GetVisible()) FSizeGrip->UpdateControlState();
}

// Records in FData what a bar is to show; nothing changes on screen until ApplyParameters.
// Descendants reach it from InitScrollBarsParameters, possibly several times in one update.
void TcxControl::SetScrollBarParams(TScrollBarKind kind, Integer min, Integer max, Integer smallChange,
                                    Integer pageSize, Integer position, Boolean allowShow, Boolean allowHide) {
  TcxControlScrollBar* bar = kind == sbHorizontal ? FHScrollBar : FVScrollBar;
  if (!bar) return;
  TcxControlScrollBar::TData& data = bar->GetData();
  const Boolean permitted = kind == sbHorizontal ? (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
                                                 : (FScrollBars == ssVertical || FScrollBars == ssBoth);
  data.AllowShow = allowShow && permitted;
  data.AllowHide = allowHide;
  // A bar that the control's ScrollBars setting or the caller rules out is hidden, even when
  // allowHide is false.
  if (!data.AllowShow) {
    data.Visible = false;
    return;
  }
  // Nothing to scroll when the page covers the range. For 0 to 99 the range has 100 steps: a page
  // of 100 needs no bar, a page of 99 does. The 64-bit sums keep ranges near the integer limits
  // from overflowing. A bar that may not be hidden stays visible but inactive and keeps its former
  // range.
  if (min > max || Int64(pageSize) >= Int64(max) - min + 1 || min > position) {
    if (allowHide) {
      data.Visible = false;
    } else {
      data.Enabled = false;
      data.Visible = true;
    }
    return;
  }
  data.Min = min;
  data.Max = max;
  // A position past the range is kept in it: the bar would clamp it anyway.
  data.Position = std::min(position, max);
  data.PageSize = pageSize;
  // The bar takes 16-bit steps, so larger ones are cut to the limit instead of wrapping: 40000
  // becomes 32767, not a negative step. PageSize itself stays whole.
  data.SmallChange = SmallInt(std::clamp(smallChange, -32768, 32767));
  data.LargeChange = SmallInt(std::clamp(pageSize, -32768, 32767));
  data.Enabled = true;
  data.Visible = true;
}

void TcxControl::CalculateScrollBarParameters() {
  if (FCalculatingScrollBarsParams) return;
  FCalculatingScrollBarsParams = true;
  try {
    // Starting with both bars hidden makes the first pass measure the full area, so a bar shows
    // only if the content does not fit without it.
    FHScrollBar->GetData().Visible = false;
    FVScrollBar->GetData().Visible = false;
    // A descendant may make its page depend on whether the other bar shows: run until the
    // visibilities settle (they can only flip a bounded number of times for a sane layout; a
    // layout that keeps flipping is caught by UpdateScrollBars' freeze).
    for (Integer pass = 0; pass < 8; ++pass) {
      const Boolean h = FHScrollBar->GetData().Visible;
      const Boolean v = FVScrollBar->GetData().Visible;
      InitScrollBarsParameters();
      if (h == FHScrollBar->GetData().Visible && v == FVScrollBar->GetData().Visible) break;
    }
    TcxControlScrollBar::TData& hd = FHScrollBar->GetData();
    TcxControlScrollBar::TData& vd = FVScrollBar->GetData();
    // Each bar may be needed only for the room the other one takes. With a range of 200, a page of
    // 183 and a bar of 17, the sum 183 + 17 reaches 200, so the content would fit without the
    // other bar. If this is true both ways, neither is needed. Bars not counting in pixels are
    // left out, as their page cannot be added to a width.
    if (hd.Visible && hd.Enabled && hd.AllowHide && vd.Visible && vd.Enabled && vd.AllowHide) {
      const Boolean hMarked = IsPixelScrollBar(sbHorizontal) &&
                              Int64(FVScrollBar->GetWidth()) + hd.PageSize >= Int64(hd.Max) - hd.Min + 1;
      const Boolean vMarked = IsPixelScrollBar(sbVertical) &&
                              Int64(FHScrollBar->GetHeight()) + vd.PageSize >= Int64(vd.Max) - vd.Min + 1;
      if (hMarked && vMarked) {
        const TcxControlScrollBar::TData h = hd;
        const TcxControlScrollBar::TData v = vd;
        // The page is set as if the other bar were gone. It then covers the range, and
        // SetScrollBarParams hides the bar by its usual rule, since AllowHide is known to be true
        // here.
        SetScrollBarParams(sbHorizontal, h.Min, h.Max, h.SmallChange, h.PageSize + FVScrollBar->GetWidth(),
                           h.Position, h.AllowShow, h.AllowHide);
        SetScrollBarParams(sbVertical, v.Min, v.Max, v.SmallChange, v.PageSize + FHScrollBar->GetHeight(),
                           v.Position, v.AllowShow, v.AllowHide);
      }
    }
  } catch (...) {
    FCalculatingScrollBarsParams = false;
    throw;
  }
  FCalculatingScrollBarsParams = false;
}

// Locks may be nested. The first one forgets old requests; those made while locked are noted by
// UpdateScrollBars and answered by one update when the last lock goes.
void TcxControl::LockScrollBars() {
  if (FScrollBarsLockCount++ == 0) FScrollBarsUpdateNeeded = false;
}

void TcxControl::UnlockScrollBars() {
  // An unlock without a lock is ignored, so the count does not go negative and block the next
  // lock.
  if (FScrollBarsLockCount == 0) return;
  if (--FScrollBarsLockCount == 0 && FScrollBarsUpdateNeeded) {
    // Cleared before the update, so the request is answered once even if the update locks and
    // unlocks again.
    FScrollBarsUpdateNeeded = false;
    UpdateScrollBars();
  }
}

// Computes, applies and places the bars. When a bar appears or goes, the client area changes and
// BoundsChanged calls this method again from inside; the recursion ends once a level changes no
// visibility. The outermost level keeps the visibility from the start, against which inner levels
// detect a layout that does not settle.
void TcxControl::UpdateScrollBars() {
  if (!NeedsScrollBars() || !FSizeGrip || IsDestroying()) return;
  if (FScrollBarsLockCount > 0) {
    FScrollBarsUpdateNeeded = true;
    return;
  }
  const Boolean outermost = !FUpdatingScrollBars;
  if (outermost) {
    FInitialHScrollBarVisible = FHScrollBar->GetVisible();
    FInitialVScrollBarVisible = FVScrollBar->GetVisible();
  }
  FUpdatingScrollBars = true;
  try {
    const Boolean hVisible = FHScrollBar->GetVisible();
    const Boolean vVisible = FVScrollBar->GetVisible();
    if (!FScrollBarsParametersFrozen) {
      CalculateScrollBarParameters();
      // An inner level runs because the outer one changed a bar. If its result is the starting
      // state again, the two states would alternate for ever. Say the horizontal bar was hidden,
      // the first level shows it, and the smaller area then asks to hide it: the values are frozen
      // and the bar stays visible but disabled.
      if (!outermost && FHScrollBar->GetData().Visible == FInitialHScrollBarVisible &&
          FVScrollBar->GetData().Visible == FInitialVScrollBarVisible) {
        // The bars flip back and forth: keep them, the one that flipped shown but inactive.
        FScrollBarsParametersFrozen = true;
        for (TcxControlScrollBar* bar : {FHScrollBar, FVScrollBar}) {
          const Boolean initial = bar == FHScrollBar ? FInitialHScrollBarVisible : FInitialVScrollBarVisible;
          if (bar->GetVisible() != initial) {
            bar->GetData().Enabled = false;
            bar->GetData().Visible = true;
            bar->ApplyParameters();
          }
        }
      } else {
        FHScrollBar->ApplyParameters();
        FVScrollBar->ApplyParameters();
      }
    }
    // Compared with the state at the start of this level, not of the outermost. After a change the
    // inner call places the bars, so this level does not need to.
    if (FHScrollBar->GetVisible() != hVisible || FVScrollBar->GetVisible() != vVisible) {
      BoundsChanged();
    } else {
      FSizeGrip->SetVisible(FHScrollBar->GetVisible() && FVScrollBar->GetVisible());
      SetScrollBarsBounds();
      if (NeedsBringScrollBarsToFront()) BringScrollBarsToFront();
    }
  } catch (...) {
    // Only the outermost level resets the flags. Clearing them further in would lift the freeze
    // while outer levels are still working.
    if (outermost) {
      FUpdatingScrollBars = false;
      FScrollBarsParametersFrozen = false;
    }
    throw;
  }
  if (outermost) {
    FUpdatingScrollBars = false;
    FScrollBarsParametersFrozen = false;
  }
}

void TcxControl::UpdateScrollBarsMetrics() {
  if (!NeedsScrollBars() || !FSizeGrip) return;
  const Integer h = GetSystemMetrics(SM_CYHSCROLL);
  const Integer w = GetSystemMetrics(SM_CXVSCROLL);
  // Returning when the sizes already match matters, because each WM_NCCALCSIZE posts the message
  // that leads here; the layout is redone only when the system's bar sizes really differ.
  if (h == FHScrollBar->GetHeight() && w == FVScrollBar->GetWidth()) return;
  FHScrollBar->SetHeight(h);
  FVScrollBar->SetWidth(w);
  BoundsChanged();
}

TcxMouseWheelScrollingKind TcxControl::GetMouseWheelScrollingKind() {
  return IsVScrollBarVisible() ? mwskVertical : mwskNone;
}

void TcxControl::ScrollInDirection(TcxDirection direction, Boolean page) {
  if (direction == dirNone) return;
  const Boolean ownBars = NeedsScrollBars() && FSizeGrip;
  // A control without bars of its own scrolls only if it allows this for the direction. Scroll
  // then gets position 0, as there is no bar to read one from.
  if (!ownBars && !CanScrollWithoutScrollBars(direction)) return;
  const TScrollBarKind kind = direction == dirLeft || direction == dirRight ? sbHorizontal : sbVertical;
  const Boolean back = direction == dirLeft || direction == dirUp;
  const TScrollCode code = page ? (back ? scPageUp : scPageDown) : (back ? scLineUp : scLineDown);
  Integer position = 0;
  if (ownBars) position = (kind == sbHorizontal ? FHScrollBar : FVScrollBar)->GetPosition();
  Scroll(kind, code, position);
  // Paints at once, so that a run of steps, from the wheel or the middle button, shows each of
  // them instead of one jump.
  Update();
}

bool TcxControl::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  TLinkGuard guard(this);
  if (inherited::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  // The event freed the control. True tells the caller that the message is used up, so nothing
  // more is tried with it.
  if (!guard.Alive()) return true;
  const TcxMouseWheelScrollingKind kind = GetMouseWheelScrollingKind();
  if (kind == mwskNone) return false;
  TcxDirection direction;
  if (kind == mwskHorizontal)
    direction = wheelDelta > 0 ? dirLeft : dirRight;
  else
    direction = wheelDelta > 0 ? dirUp : dirDown;
  const Integer lines = Mouse->GetWheelScrollLines();
  // A desktop set to scroll a screen at a time scrolls a page a notch.
  if (lines == Integer(WHEEL_PAGESCROLL))
    ScrollInDirection(direction, true);
  else
    for (Integer i = lines; i > 0 && guard.Alive(); --i) ScrollInDirection(direction);
  return true;
}

void TcxControl::ScrollWindowArea(Integer dx, Integer dy, const TRect& rect) {
  if (!HandleAllocated()) return;
  // Moving the window's content can cause requests to update the bars. The lock gathers them into
  // one update after the scroll.
  LockScrollBars();
  // The rectangle is given both as the area to move and as the clip, so pixels outside it neither
  // move nor get painted over. The uncovered strip is invalidated for painting.
  ScrollWindowEx(GetHandle(), dx, dy, &rect, &rect, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
  UnlockScrollBars();
}

// ---- Middle-button scrolling ----

namespace {

// The anchor's picture: a ring with arrow marks for the directions that scroll.
HBITMAP CreateAnchorBitmap(Boolean horizontal, Boolean vertical) {
  // The caller owns the returned bitmap and must delete it. The bitmap is made compatible with the
  // screen, because a fresh memory DC by itself would give a monochrome one.
  constexpr int kSize = 28;
  HDC screen = orv::CreateScreenDC();
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
  HDC dc = CreateCompatibleDC(screen);
  DeleteDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, kSize, kSize};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const int c = kSize / 2;
  auto arrow = [&](int dx, int dy) {
    // A small triangle pointing (dx, dy) from the centre.
    POINT p[3];
    const int tip = 11, base = 6, half = 3;
    // The base corners are set off across the direction by swapping dx and dy. With the centre at
    // 14, the arrow up, (0, -1), has its tip at (14, 3) and its base at (11, 8) and (17, 8).
    p[0] = {c + dx * tip, c + dy * tip};
    p[1] = {c + dx * base + dy * half, c + dy * base + dx * half};
    p[2] = {c + dx * base - dy * half, c + dy * base - dx * half};
    Polygon(dc, p, 3);
  };
  if (vertical) {
    arrow(0, -1);
    arrow(0, 1);
  }
  if (horizontal) {
    arrow(-1, 0);
    arrow(1, 0);
  }
  Ellipse(dc, c - 2, c - 2, c + 3, c + 3);
  // The former objects go back before the DC is deleted. This also frees the bitmap from this DC,
  // since a bitmap can be selected into only one at a time and the caller selects it again.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

TCursor MiddleScrollCursor(TcxDirection direction, Boolean horizontal, Boolean vertical) {
  switch (direction) {
    case dirUp: return crcxUpScroll;
    case dirRight: return crcxRightScroll;
    case dirDown: return crcxDownScroll;
    case dirLeft: return crcxLeftScroll;
    default: break;
  }
  // With no direction yet the cursor shows which ways are open; at least one is, because
  // RunMiddleButtonScrolling returns early when no bar is visible.
  if (horizontal && vertical) return crcxFullScroll;
  return horizontal ? crcxHorScroll : crcxVerScroll;
}

}  // namespace

// Runs the scrolling mode of the middle button in its own message loop until a click, Escape, the
// wheel, a lost capture or a release after moving ends it. A timer drives the steps, while the
// distance from the starting point sets direction and speed.
void TcxControl::RunMiddleButtonScrolling() {
  const Boolean horizontal = IsHScrollBarVisible();
  const Boolean vertical = IsVScrollBarVisible();
  if (!horizontal && !vertical) return;
  TLinkGuard guard(this);
  FScrollingContent = true;
  const TPoint start = SafeGetCursorPos();
  HBITMAP bitmap = CreateAnchorBitmap(horizontal, vertical);
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  const Integer width = info.bmWidth;
  const Integer height = info.bmHeight;
  HWND anchor = CreateWindowEx(WS_EX_TOPMOST, "STATIC", "", WS_POPUP, start.X - width / 2, start.Y - height / 2,
                               width, height, GetHandle(), nullptr, nullptr, nullptr);
  if (anchor) {
    // The window takes over this region, so it is not deleted here, unlike the second one below.
    // One is added to width and height because a region leaves out its right and bottom edge.
    SetWindowRgn(anchor, CreateEllipticRgn(0, 0, width + 1, height + 1), FALSE);
    SetWindowPos(anchor, nullptr, 0, 0, 0, 0, 0x57);  // show, no activation, no move, no size, no z-order
    HDC dc = GetWindowDC(anchor);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    HRGN frame = CreateEllipticRgn(0, 0, width + 1, height + 1);
    FrameRgn(dc, frame, GetSysColorBrush(COLOR_WINDOWTEXT), 1, 1);
    DeleteObject(frame);
    ReleaseDC(anchor, dc);
  }
  TcxDirection direction = dirNone;
  Integer speed = 1;
  Integer counter = 0;
  Boolean pointerMoved = false;
  TPoint last = start;
  const TCursor previousCursor = Screen->GetCursor();
  Screen->SetCursor(MiddleScrollCursor(direction, horizontal, vertical));
  // A timer without a window gets its id from the system, and its messages carry a null window.
  // The loop checks both, so timers of other parts pass through to their own handling.
  const UINT_PTR timer = SetTimer(nullptr, 0, kMiddleButtonTimerInterval, nullptr);
  HWND window = GetHandle();
  SetCapture(window);
  // The neutral zone: the anchor's width around the start, the whole screen width (height)
  // when no horizontal (vertical) bar could scroll.
  const Integer half = width / 2;
  auto computeDirection = [&](const TPoint& p) {
    const Integer dx = p.X - start.X;
    const Integer dy = p.Y - start.Y;
    // An axis that cannot scroll counts as inside at any distance, so movement along it gives no
    // direction.
    const Boolean insideX = !horizontal || std::abs(dx) <= half;
    const Boolean insideY = !vertical || std::abs(dy) <= half;
    if (insideX && insideY) {
      direction = dirNone;
      speed = 0;
      return;
    }
    pointerMoved = true;
    Integer distance;
    // The axis with the larger offset wins, and a tie goes to vertical. With a single scrollable
    // axis that one is taken.
    if (!horizontal || (vertical && std::abs(dy) >= std::abs(dx))) {
      direction = dy < 0 ? dirUp : dirDown;
      distance = std::abs(dy);
    } else {
      direction = dx < 0 ? dirLeft : dirRight;
      distance = std::abs(dx);
    }
    // The speed grows by one for each 5 pixels beyond the neutral zone, from 1 up to 12. With a
    // half width of 14, a distance of 24 gives 3 and a distance of 69 or more gives 12.
    speed = std::min((distance - half) / 5 + 1, 12);
    if (speed < 1) speed = 1;
  };
  while (guard.Alive() && GetCapture() == window) {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (anchor && msg.message == WM_PAINT && msg.hwnd == anchor) {
      // The picture was copied straight into the window. Marking it as painted keeps the static
      // control from drawing its own empty face over it.
      ValidateRect(anchor, nullptr);
      continue;
    }
    const UINT m = msg.message;
    // The release of the middle button is left out, because it follows the very press that started
    // the mode and would end it at once.
    if ((m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK && m != WM_MBUTTONUP) || m == WM_MOUSEWHEEL)
      break;  // ends the mode; the press is not passed on
    Boolean done = false;
    if ((m == WM_KEYDOWN || m == WM_KEYUP) && msg.wParam == VK_ESCAPE) {
      done = true;
    } else if (m == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
      ++counter;
      // Speed turns into a number of ticks between steps: speed 3 scrolls at each 10th tick, about
      // every 200 milliseconds, and speed 12 at every tick of 20. While the direction is still
      // dirNone, ScrollInDirection returns without scrolling.
      if (speed > 0 && counter % (13 - speed) == 0) ScrollInDirection(direction);
      continue;
    } else if (m == WM_MOUSEMOVE) {
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ::ClientToScreen(msg.hwnd, &p);
      if (!(p == last)) {
        computeDirection(p);
        Screen->SetCursor(MiddleScrollCursor(direction, horizontal, vertical));
        last = p;
      }
    } else if (m == WM_MBUTTONUP) {
      // Two ways of use: hold, move and release ends the mode here; a short click without leaving
      // the neutral zone keeps it on until the next click.
      done = pointerMoved;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    if (done) break;
  }
  // The clean-up uses locals only, so it also works when the control was freed in the loop. Only
  // the flag at the end belongs to the control and needs the guard.
  if (GetCapture() == window) ReleaseCapture();
  KillTimer(nullptr, timer);
  if (anchor) DestroyWindow(anchor);
  DeleteObject(bitmap);
  Screen->SetCursor(previousCursor);
  if (guard.Alive()) FScrollingContent = false;
}

// ---- Messages ----

void TcxControl::WndProc(TMessage& message) {
  // Wraps the platform's handling: chooses the path for a left press before it, and does the work
  // that may only follow the finished message after it.
  TLinkGuard guard(this);
  const UINT msg = message.Msg;
  TPoint point{};
  // The point is read before the message is handled, since its handlers may move the control or
  // change its size, and AfterMouseDown needs the place of the press.
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)
    point = MessagePoint(this, message);
  Boolean shortPath = false;
  if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && !GetDragObject())
    shortPath = IsDesigning() ? GetDesignHitTest(point.X, point.Y, TShiftState{ssLeft})
                              : GetDragMode() == dmAutomatic;
  if (shortPath) {
    // The press goes to the handlers directly, past the platform's automatic drag start: the
    // control decides itself whether a drag begins (AfterMouseDown).
    if (!IsControlMouseMsg(message)) {
      TControlState state = GetControlState();
      // The flag that the platform's own path would set around the press is kept here by hand and
      // taken back only if the control survived.
      state.Include(csLButtonDown);
      SetControlState(state);
      Dispatch(message);
      if (guard.Alive()) {
        state = GetControlState();
        state.Exclude(csLButtonDown);
        SetControlState(state);
      }
    }
  } else {
    // True during the handling of the release, and taken back below, so that code run by it can
    // tell that the right button has just gone up.
    if (msg == WM_RBUTTONUP) FMouseRightButtonReleased = true;
    inherited::WndProc(message);
  }
  if (!guard.Alive() || IsDestroying()) return;
  switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: FocusChanged(); break;
    case WM_PAINT:
      // A change of the parent background setting is noticed at the next paint by comparing it
      // with the value seen last.
      if (GetParentBackground() != FLastParentBackground) {
        FLastParentBackground = GetParentBackground();
        ParentBackgroundChanged();
      }
      break;
    case WM_RBUTTONUP: FMouseRightButtonReleased = false; break;
    // Only single presses arrive here. A double click took part in the path choice above but
    // starts neither a drag nor scrolling.
    case WM_LBUTTONDOWN: AfterMouseDown(mbLeft, point.X, point.Y); break;
    case WM_RBUTTONDOWN: AfterMouseDown(mbRight, point.X, point.Y); break;
    case WM_MBUTTONDOWN: AfterMouseDown(mbMiddle, point.X, point.Y); break;
    default: break;
  }
}

void TcxControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_CANCELMODE: {
      TLinkGuard guard(this);
      // The inherited handling comes first and may free the control. Only then is a drag ended as
      // not accepted and the capture dropped.
      inherited::Dispatch(message);
      if (!guard.Alive()) return;
      FinishDragAndDrop(false);
      CancelMouseOperation();
      return;
    }
    case WM_LBUTTONUP: {
      // The click comes first and the release is still handed to MouseUp afterwards (unless
      // the click freed the control): the mouse operation and the drag and drop end there.
      TLinkGuard guard(this);
      DefaultHandler(message);
      // The capture goes before Click, so a handler that opens a dialog or a menu does not do so
      // with the mouse still held by this control.
      if (GetControlStyle().Contains(csCaptureMouse)) SetMouseCapture(false);
      TControlState state = GetControlState();
      if (state.Contains(csClicked)) {
        state.Exclude(csClicked);
        SetControlState(state);
        const TPoint p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        // The press counts as a click only if the release is still inside the control; csClicked
        // has been cleared in either case.
        if (p.X >= 0 && p.Y >= 0 && p.X < GetWidth() && p.Y < GetHeight()) Click();
      }
      if (guard.Alive()) DoMouseUp(message, mbLeft);
      return;
    }
    case WM_CONTEXTMENU:
      // The own scroll bars, the size grip and the border lie outside the client bounds: a
      // request there goes on to the parent, as one from outside the control does.
      if (message.Result == 0 && !IsDesigning()) {
        const TPoint p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        // The message carries screen coordinates. The pair (-1, -1) from the keyboard has no place
        // to test and goes on to the normal handling.
        if (!(p.X == -1 && p.Y == -1) && !IsPointInRect(GetClientBounds(), ScreenToClient(p))) {
          DefaultHandler(message);
          return;
        }
      }
      inherited::Dispatch(message);
      return;
    case WM_ERASEBKGND:
      if (NeedsEraseBackground())
        inherited::Dispatch(message);
      else
        message.Result = 0;
      return;
    case WM_GETDLGCODE: {
      LRESULT result = 0;
      if (FKeys.Contains(kAll)) result += DLGC_WANTALLKEYS;
      if (FKeys.Contains(kArrows)) result += DLGC_WANTARROWS;
      if (FKeys.Contains(kChars)) result += DLGC_WANTCHARS;
      // Tab is asked for only while Ctrl is up, so Ctrl+Tab still reaches the form's own
      // navigation. The values are separate bits, so adding them combines them.
      if (FKeys.Contains(kTab) && !IsKeyDown(VK_CONTROL)) result += DLGC_WANTTAB;
      message.Result = result;
      return;
    }
    case WM_NCCALCSIZE:
      inherited::Dispatch(message);
      // Posted, because the frame is still being computed here; the check of the bar sizes runs
      // when this is finished.
      if (HandleAllocated()) PostMessage(GetHandle(), DXM_NCSIZECHANGED, 0, 0);
      return;
    case DXM_NCSIZECHANGED: UpdateScrollBarsMetrics(); return;
    case WM_SETCURSOR:
      if (IsDesigning() && FDragAndDropState == ddsNone) {
        const TPoint p = ScreenToClient(SafeGetCursorPos());
        // At design time the control's own cursor is shown where it takes the mouse itself. The
        // result 1 keeps the designer's cursor from replacing it.
        if (GetDesignHitTest(p.X, p.Y, TShiftState{ssLeft})) {
          Screen->SetCursor(GetCurrentCursor(p.X, p.Y));
          message.Result = 1;
          return;
        }
      }
      inherited::Dispatch(message);
      return;
    case CM_COLORCHANGED:
      ControlColorChanged();
      inherited::Dispatch(message);
      return;
    case CM_CURSORCHANGED:
      CursorChanged();
      inherited::Dispatch(message);
      return;
    case CM_DESIGNHITTEST: {
      inherited::Dispatch(message);
      if (message.Result == 0) {
        // Asked only when the inherited handling has not claimed the point already.
        const TPoint p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        message.Result = GetDesignHitTest(p.X, p.Y, KeysToShiftState(message.WParam));
      }
      return;
    }
    case CM_FONTCHANGED:
      inherited::Dispatch(message);
      FontChanged();
      return;
    case CM_INVALIDATE:
      // WParam 1: a child reports its own invalidation; its siblings need nothing (and a child
      // that reports again would make the two go round for ever).
      if (HandleAllocated() && !IsDestroying())
        InvalidateControlAndChildren(this, message.WParam == 0, message.WParam == 0 && NeedsRedrawOnResize());
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      TLinkGuard guard(this);
      TControl* control = message.LParam ? reinterpret_cast<TControl*>(message.LParam) : this;
      // The platform fires the events itself only for a notice that names no control; the
      // notice goes on naming this control, so that MouseEnter/MouseLeave below fire them once.
      TMessage named = message;
      named.LParam = reinterpret_cast<LPARAM>(control);
      inherited::Dispatch(named);
      message.Result = named.Result;
      if (!guard.Alive()) return;
      if (message.Msg == CM_MOUSEENTER)
        MouseEnter(control);
      else
        MouseLeave(control);
      return;
    }
    case CM_TEXTCHANGED:
      DefaultHandler(message);
      TextChanged();
      return;
    case CM_VISIBLECHANGED:
      inherited::Dispatch(message);
      VisibleChanged();
      return;
    case CN_KEYDOWN:
      if (HandlePopupMenuShortCut(message)) {
        message.Result = 1;
        return;
      }
      // While a drag is waiting or running, a key that is no menu shortcut cancels it and is used
      // up, so it has no second effect in the control.
      if (FDragAndDropState != ddsNone) {
        FinishDragAndDrop(false);
        message.Result = 1;
        return;
      }
      inherited::Dispatch(message);
      return;
    case CN_SYSKEYDOWN:
      if (HandlePopupMenuShortCut(message)) {
        message.Result = 1;
        return;
      }
      inherited::Dispatch(message);
      return;
    default: inherited::Dispatch(message); return;
  }
}

// ---- Child components -------------------------------------------------------------------------

TcxControlChildComponent* TcxControlChildComponent::CreateForControl(
    orv::ClassOf<TcxControlChildComponent> cls, TcxControl* control, Boolean takeOwner) {
  // The new component is owned by the control's owner, not by the control; without takeOwner, or
  // without a control, it has no owner and the caller must free it. It is initialized before it is
  // attached, so the control gets a finished component.
  TcxControlChildComponent* component = cls.Create(takeOwner && control ? control->GetOwner() : nullptr);
  component->InitializeOnce();
  component->SetControl(control);
  return component;
}

// Both ways of making a component lead here: CreateForControl from code and SetParentComponent
// when it is given a parent. The flag lets Initialize run once, and it is set first so that a call
// from inside Initialize does not repeat it.
void TcxControlChildComponent::InitializeOnce() {
  if (FInitialized) return;
  FInitialized = true;
  Initialize();
}

void TcxControlChildComponent::BeforeDestruction() {
  Destroying();
  // Leaves the control before the object goes, so that the control is not left with a pointer to a
  // freed component.
  if (FControl) FControl->RemoveChildComponent(this);
  inherited::BeforeDestruction();
}

TComponent* TcxControlChildComponent::GetParentComponent() const { return FControl; }

void TcxControlChildComponent::SetParentComponent(TComponent* value) {
  inherited::SetParentComponent(value);
  InitializeOnce();
  // A parent that is not a TcxControl is accepted by the inherited call, but the component is then
  // not attached to a control here.
  if (auto* control = dynamic_cast<TcxControl*>(value)) control->AddChildComponent(this);
}
