#include "components/bars/dxBar.h"

#include <algorithm>

#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarApplicationMenu.h"
#include "components/bars/dxBarCaptionButtons.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/dxBarNameEd.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarQuickCust.h"
#include "components/bars/dxBarScreenTip.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxContainer.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxFading.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"
#include "components/bars/dxBarInternal.h"

namespace {

// ---- Process-wide state of the bars -----------------------------------------------------------

Boolean gFinalizing = false;
TdxBarManagerList* gManagerList = nullptr;
TdxBarItemList* gItemClassList = nullptr;
TdxBarManagerCallback gOnRegistered = nullptr;
TdxBarManagerCallback gOnUnregistered = nullptr;

HHOOK gKeyboardHook = nullptr;
HHOOK gMouseHook = nullptr;
HHOOK gCallWndHook = nullptr;

// The key whose key-down was consumed: its key-up is consumed too.
Word gRememberedKey = 0;
Boolean gKeyRemembered = false;
// A bare Alt or F10 went down and nothing else happened since.
Boolean gAltAlone = false;
Boolean gMDIButtonPressed = false;
Boolean gDirectCall = false;
Boolean gAppDeactivating = false;
Boolean gAppActive = true;
Boolean gLookupGuard = false;
Boolean gMouseGuard = false;

// Frees the process-wide objects at exit (the hooks went with the last manager).
struct TUnitFinalization {
  ~TUnitFinalization() {
    gFinalizing = true;
    orv::Free(gItemClassList);
    gItemClassList = nullptr;
    orv::Free(gManagerList);
    gManagerList = nullptr;
  }
} gUnitFinalization;

// Shift and Ctrl whose key-down the hook consumed, until their key-up: a consumed key leaves the
// thread's key state as it was, so a Tab queued behind a consumed Shift would read no Shift.
Boolean gShiftTaken = false;
Boolean gCtrlTaken = false;

Boolean KeyIsDown(int key) {
  if (key == VK_SHIFT && gShiftTaken) return true;
  if (key == VK_CONTROL && gCtrlTaken) return true;
  return GetKeyState(key) < 0;
}
Boolean IsKeyUpData(LPARAM data) { return (DWORD(data) & 0x80000000u) != 0; }

// Notes a Shift or Ctrl key message the hook has dealt with.
void NoteModifierKey(WPARAM key, LPARAM data, Boolean consumed) {
  Boolean* taken = key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT       ? &gShiftTaken
                   : key == VK_CONTROL || key == VK_LCONTROL || key == VK_RCONTROL ? &gCtrlTaken
                                                                                  : nullptr;
  if (taken) *taken = consumed && !IsKeyUpData(data);
}

// A key-up the hook consumed whose key-down went on to a window (the release of a bare Alt or
// F10 that selects the main menu): the thread's key state, which only the delivered key messages
// change, would keep the key down, and every later key would reach the windows as pressed with
// it (typed letters as Alt keys, F10 no longer the menu key). The release is noted there.
void ReleaseConsumedKey(WPARAM key) {
  BYTE state[256];
  const BYTE vk = BYTE(key);
  if (!GetKeyboardState(state) || !(state[vk] & 0x80)) return;
  state[vk] &= BYTE(~0x80);
  const BYTE sides[][2] = {{VK_LSHIFT, VK_RSHIFT}, {VK_LCONTROL, VK_RCONTROL}, {VK_LMENU, VK_RMENU}};
  const Integer modifier = vk == VK_SHIFT ? 0 : vk == VK_CONTROL ? 1 : vk == VK_MENU ? 2 : -1;
  if (modifier >= 0)
    for (BYTE side : sides[modifier]) state[side] &= BYTE(~0x80);
  SetKeyboardState(state);
}

}  // namespace

namespace orv::dxbar_internal {

TdxBarHookServices gServices;

void ClearAltAlone() { gAltAlone = false; }
Boolean IsAltAlone() { return gAltAlone; }

TCustomdxBarControl* ActiveBarControl() {
  return gServices.GetActiveBarControl ? gServices.GetActiveBarControl() : nullptr;
}

Boolean IsChildWindow(HWND window) { return (GetWindowLong(window, GWL_STYLE) & WS_CHILD) != 0; }

}  // namespace orv::dxbar_internal

using namespace orv::dxbar_internal;

// ==== Lists ===================================================================================

Integer TdxObjectList::AddUnique(TObject* object) {
  if (!object) return -1;
  const Integer index = IndexOf(object);
  return index >= 0 ? index : Add(object);
}

TObject* TdxObjectList::ItemOrNil(Integer index) const {
  return index >= 0 && index < GetCount() ? Get(index) : nullptr;
}

void TdxObjectList::CopyTo(TList* target) const {
  target->Clear();
  target->SetCapacity(GetCount());
  auto* unique = dynamic_cast<TdxObjectList*>(target);
  for (Integer i = 0; i < GetCount(); ++i) {
    if (unique)
      unique->AddUnique(Get(i));
    else
      target->Add(Get(i));
  }
}

void TdxBarComponentList::HandleItemNotification(TComponent* component, TListNotification action) {
  if (auto* barComponent = dynamic_cast<TdxBarComponent*>(component)) {
    if (action == lnAdded)
      barComponent->AddChangeNotify(this);
    else if (!barComponent->GetComponentState().Contains(csDestroying))
      barComponent->RemoveChangeNotify(this);
  }
  inherited::HandleItemNotification(component, action);
}

TClass TdxBarComponentList::GetAcceptedClass() { return TdxBarComponent::StaticClass(); }

// ==== The manager list, registries and lookups ================================================

TdxBarManagerList* dxBarManagerList() {
  if (!gManagerList && !gFinalizing) gManagerList = new TdxBarManagerList;
  return gManagerList;
}

TdxBarManager* TdxBarManagerList::GetManager(Integer index) const {
  return static_cast<TdxBarManager*>(ItemOrNil(index));
}

TdxBarManager* TdxBarManagerList::GetCustomizingManager() const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetManager(i)->IsCustomizing()) return GetManager(i);
  return nullptr;
}

Boolean TdxBarManagerList::IsManagerOfForm(TdxBarManager* manager, TCustomForm* form) const {
  if (!manager || !form || !form->HandleAllocated()) return false;
  if (!IsBarManagerOwnerWindow(manager, form->GetHandle())) {
    // The owner's window must be the form's window or lie inside it.
    TWinControl* owner = manager->GetOwnerControl();
    if (!owner || !owner->HandleAllocated()) return false;
    HWND window = owner->GetHandle();
    if (window != form->GetHandle() && !IsChild(form->GetHandle(), window)) return false;
  }
  TCustomForm* managerForm = FindBarManagerForm(manager, fsoMainOrChild);
  return !managerForm || managerForm->GetFormStyle() != fsMDIChild ||
         managerForm->GetHandle() == GetActiveMDIChildWindow();
}

TdxBarManager* TdxBarManagerList::GetNextManager(TdxBarManager* manager, Boolean forward) const {
  const Integer start = IndexOf(manager);
  if (start < 0 || GetCount() == 0) return manager;
  TCustomForm* form = manager->GetMainForm();
  Integer index = start;
  for (;;) {
    index = forward ? (index + 1) % GetCount() : (index + GetCount() - 1) % GetCount();
    if (index == start) return manager;
    if (IsManagerOfForm(GetManager(index), form)) return GetManager(index);
  }
}

TdxBarItemList::~TdxBarItemList() = default;

void TdxBarItemList::BeforeDestruction() {
  for (Integer i = GetCount() - 1; i >= 0; --i) DeleteRecord(i);
  inherited::BeforeDestruction();
}

Integer TdxBarItemList::GetVisibleItemCount() const {
  Integer count = 0;
  for (Integer i = 0; i < GetCount(); ++i) count += GetRecord(i)->Visible ? 1 : 0;
  return count;
}

TClass TdxBarItemList::GetVisibleItemClass(Integer index) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetRecord(i)->Visible && index-- == 0) return GetRecord(i)->ItemClass;
  return nullptr;
}

void TdxBarItemList::DeleteRecord(Integer index) {
  TRegItemRecord* record = GetRecord(index);
  if (!gFinalizing) UnRegisterClass(record->ItemClass);
  Delete(index);
  orv::Free(record);
}

TClass TdxBarItemList::FindControlClass(TClass itemClass) const {
  for (TClass c = itemClass; c; c = c->ClassParent())
    for (Integer i = GetCount() - 1; i >= 0; --i)
      if (GetRecord(i)->ItemClass == c) return GetRecord(i)->ControlClass;
  return nullptr;
}

TdxBarItemList* GetBarItemClassList() {
  if (!gItemClassList && !gFinalizing) gItemClassList = new TdxBarItemList;
  return gItemClassList;
}

void RegisterBarItem(TClass itemClass, TClass controlClass, Boolean visible) {
  if (TdxBarItemList* list = GetBarItemClassList()) {
    list->Add(new TRegItemRecord(itemClass, controlClass, visible));
    RegisterClass(itemClass);
  }
}

namespace {
// The item kinds built here with the controls that show them, in the order lists of item kinds
// offer them; a label is no kind the user adds, nor are a pane of recent files, the entries the
// bars make for themselves (an application menu's row, a mark's popup) or a system menu.
[[maybe_unused]] const Boolean kItemKindsRegistered = [] {
  RegisterBarItem(TdxBarButton::StaticClass(), TdxBarButtonControl::StaticClass(), true);
  RegisterBarItem(TdxBarLargeButton::StaticClass(), TdxBarLargeButtonControl::StaticClass(), true);
  RegisterBarItem(TdxBarEdit::StaticClass(), TdxBarEditControl::StaticClass(), true);
  RegisterBarItem(TCustomdxBarCombo::StaticClass(), TCustomdxBarComboControl::StaticClass(), true);
  RegisterBarItem(TdxBarCombo::StaticClass(), TdxBarComboControl::StaticClass(), true);
  RegisterBarItem(TdxBarSubItem::StaticClass(), TdxBarSubItemControl::StaticClass(), true);
  RegisterBarItem(TdxBarListItem::StaticClass(), TdxBarContainerItemControl::StaticClass(), true);
  RegisterBarItem(TdxBarContainerItem::StaticClass(), TdxBarContainerItemControl::StaticClass(), true);
  RegisterBarItem(TdxBarExtraPaneListItem::StaticClass(), TdxBarContainerItemControl::StaticClass(), false);
  RegisterBarItem(TdxBarLabel::StaticClass(), TdxBarCustomStaticControl::StaticClass(), false);
  RegisterBarItem(TdxBarSeparator::StaticClass(), TdxBarSeparatorControl::StaticClass(), true);
  RegisterBarItem(TdxBarApplicationMenuButtonItem::StaticClass(), TdxBarApplicationMenuButtonControl::StaticClass(),
                  false);
  RegisterBarItem(TdxBarQuickCustExtButton::StaticClass(), TdxBarQuickCustExtButtonControl::StaticClass(), false);
  RegisterBarItem(TdxBarQuickCustItem::StaticClass(), TdxBarQuickCustItemControl::StaticClass(), false);
  RegisterBarItem(TdxBarQuickAccessItem::StaticClass(), TdxBarSubItemControl::StaticClass(), false);
  RegisterBarItem(TSystemMenuSubItem::StaticClass(), TSystemMenuSubItemControl::StaticClass(), false);
  RegisterClass(TdxBarScreenTip::StaticClass());
  RegisterClass(TdxBarScreenTipRepository::StaticClass());
  return true;
}();
}  // namespace

void SetBarManagerRegistrationCallbacks(TdxBarManagerCallback registered, TdxBarManagerCallback unregistered) {
  gOnRegistered = registered;
  gOnUnregistered = unregistered;
}

// ---- Hooks

void RegisterBarManager(TdxBarManager* manager) {
  TdxBarManagerList* list = dxBarManagerList();
  if (list->IndexOf(manager) < 0) {
    if (list->GetCount() == 0) {
      InstallThreadHook(gKeyboardHook, WH_KEYBOARD, KeyboardHookProc);
      InstallThreadHook(gMouseHook, WH_MOUSE, MouseHookProc);
      InstallThreadHook(gCallWndHook, WH_CALLWNDPROC, CallWndProcHookProc);
      // The activation flags follow the broadcasts only while the hook is in: what the last
      // hook saw (say, a deactivation just before the last manager went) is stale by now, and
      // an active program sends no new broadcast, so the new hook starts from the program's
      // start-up state.
      gAppActive = true;
      gAppDeactivating = false;
      gShiftTaken = gCtrlTaken = false;
      // The first menu sound must not wait behind a sound still playing from before.
      StopMenuSound();
    }
    list->Add(manager);
    if (gOnRegistered) gOnRegistered(manager);
  }
  // The shared hint window is created here outside design mode once it exists.
}

void UnregisterBarManager(TdxBarManager* manager) {
  TdxBarManagerList* list = dxBarManagerList();
  if (!list) return;
  list->Remove(manager);
  if (list->GetCount() == 0) {
    RemoveThreadHook(gCallWndHook);
    RemoveThreadHook(gMouseHook);
    RemoveThreadHook(gKeyboardHook);
    gKeyRemembered = false;
    gAltAlone = false;
  }
  if (gOnUnregistered) gOnUnregistered(manager);
}

Boolean BarHooksInstalled() { return gKeyboardHook && gMouseHook && gCallWndHook; }
void SetKeyboardHookDirectCall(Boolean value) { gDirectCall = value; }
void SetMDIButtonPressed(Boolean value) { gMDIButtonPressed = value; }
Boolean IsApplicationDeactivating() { return gAppDeactivating; }
Boolean IsApplicationActive() { return gAppActive; }

Boolean GetBarLoopMessage(MSG& msg, const std::function<Boolean()>& goOn) {
  for (;;) {
    if (!goOn()) return false;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    WaitMessage();
  }
  if (msg.message == WM_QUIT) {
    PostQuitMessage(Integer(msg.wParam));
    return false;
  }
  return true;
}
TdxBarHookServices& BarHookServices() { return gServices; }

TShiftState GetHookShiftState() {
  TShiftState shift;
  if (KeyIsDown(VK_SHIFT)) shift += TShiftState{ssShift};
  if (KeyIsDown(VK_MENU)) shift += TShiftState{ssAlt};
  if (KeyIsDown(VK_CONTROL)) shift += TShiftState{ssCtrl};
  return shift;
}

TShortCut KeyToShortCut(Word key, LPARAM keyData) {
  if (key == 0) return 0;
  Word result = key;
  if (KeyIsDown(VK_SHIFT)) result += scShift;
  if (KeyIsDown(VK_CONTROL)) result += scCtrl;
  if (DWORD(keyData) & (1u << 29)) result += scAlt;
  return TShortCut(result);
}

namespace {

// Walks from a window up through child windows to the first that owns a manager; for the menu
// keys, to the first whose manager has a main menu to open (its root of keyboard navigation), so
// that a manager without one on a panel leaves them to the form's manager.
TdxBarManager* ManagerFromWindowUp(HWND window, Boolean needsRoot) {
  for (; window; window = GetParent(window)) {
    if (TdxBarManager* manager = FindBarManagerOfWindow(window))
      if (!needsRoot || FindRootAccessibilityHelper(manager)) return manager;
    if (!IsChildWindow(window)) break;
  }
  return nullptr;
}

TdxBarManager* FindKeyTargetManager(Boolean altOrF10) {
  TdxBarManager* manager = ManagerFromWindowUp(GetFocus(), altOrF10);
  if (!manager)
    if (TCustomForm* form = FindActiveEnabledForm(); form && form->HandleAllocated())
      manager = ManagerFromWindowUp(form->GetHandle(), altOrF10);
  if (!manager && Application)
    if (TForm* mainForm = Application->GetMainForm();
        mainForm && mainForm->HandleAllocated() && IsWindowEnabled(mainForm->GetHandle()))
      if (TdxBarManager* candidate = ManagerFromWindowUp(mainForm->GetHandle(), altOrF10);
          candidate && candidate->GetAllowCallFromAnotherForm())
        manager = candidate;
  if (!manager && !altOrF10) {
    HWND activeWindow = GetActiveWindow();
    auto* form = dynamic_cast<TCustomForm*>(FindControl(activeWindow));
    if (form && IsWindowEnabled(activeWindow)) {
      TdxBarManagerList* list = dxBarManagerList();
      for (Integer i = 0; i < list->GetCount() && !manager; ++i)
        if (list->GetManager(i)->GetMainForm() == form) manager = list->GetManager(i);
    }
  }
  if (!manager || manager->InCustomizingMode()) return nullptr;
  if (gServices.HasFocusedBarControl) {
    if (gServices.HasFocusedBarControl(manager)) return nullptr;
    TdxBarManagerList* list = dxBarManagerList();
    for (TdxBarManager* other = list->GetNextManager(manager); other && other != manager;
         other = list->GetNextManager(other))
      if (gServices.HasFocusedBarControl(other)) return nullptr;
  }
  return manager;
}

void RememberKey(Word key) {
  gRememberedKey = key;
  gKeyRemembered = true;
}

// Whether the key is taken by the active bar window, the navigation controller or a
// remembered key-down.
Boolean ProcessActiveBarKey(WPARAM key, LPARAM data) {
  const Boolean keyDown = !IsKeyUpData(data);
  if (gKeyRemembered && gRememberedKey == key && !keyDown) {
    gKeyRemembered = false;
    return true;
  }
  // A drag (an item's, a menu's caption torn off) reads its keys in its own loop.
  if (TdxBarDesignController* controller = GetBarDesignController(); controller && controller->IsDragging())
    return false;
  const TShiftState shift = GetHookShiftState();
  if (gServices.NavigationWantsKey && gServices.NavigationWantsKey(key, shift)) {
    if (keyDown) {
      RememberKey(Word(key));
      gAltAlone = false;
      if (gServices.NavigationProcessKey) gServices.NavigationProcessKey(key, shift);
    }
    return true;
  }
  // A character the navigation does not take ends it while key tips wait or show. So does any
  // other key going down while key tips show without a bar window that has the keyboard (Alt was
  // held until they came): the key is the form's, and the letters after it must be too. The
  // modifiers do not end it. F10 does, also where it is the menu key: its own release then gives
  // the main menu the keyboard with the key tips again.
  if (gServices.EndKeyboardNavigation) {
    TdxBarNavigationController* navigation = GetBarNavigationController();
    const Boolean modifier =
        key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || (key >= VK_LSHIFT && key <= VK_RMENU);
    if (IsCharacterKey(Word(key)) ? navigation->IsWaitingForKeyTips() || navigation->IsShowingKeyTips()
                                  : keyDown && !modifier && navigation->IsShowingKeyTips() && !ActiveBarControl())
      gServices.EndKeyboardNavigation();
  }
  const Boolean takesKeys = gServices.ActiveBarControlTakesKeys && gServices.ActiveBarControlTakesKeys();
  if (!takesKeys) {
    TCustomdxBarControl* active = ActiveBarControl();
    if (key == VK_MENU) {
      // Alt closes a "More Buttons" popup open while no bar window is active; the form does not
      // see that Alt.
      TdxBarQuickControl* quick = TdxBarQuickControl::GetOpenQuickControl();
      if (active || !quick) return false;
      RememberKey(Word(key));
      quick->Close();
      if (!KeyIsDown(VK_MENU)) gKeyRemembered = false;
      return true;
    }
    // Escape first ends a capture of the (customizing) active bar window.
    if (key == VK_ESCAPE && active && active->HandleAllocated() && GetCapture() == active->GetHandle()) {
      ReleaseCapture();
      return true;
    }
    // While bars are customized Delete deletes the selection (Ctrl: items too) and Escape
    // selects the parent of the selected object.
    TdxBarDesignController* controller = keyDown ? GetBarDesignController() : nullptr;
    // A drag takes its keys itself.
    if (!controller || controller->IsDragging() || (key != VK_DELETE && key != VK_ESCAPE)) return false;
    TdxBarManager* manager = controller->FindCustomizedManager();
    if (!manager || !manager->InCustomizingMode()) return false;
    return key == VK_DELETE ? controller->DeleteSelectedObjects(KeyIsDown(VK_CONTROL), true)
                            : controller->SelectParentOfSelection();
  }
  if (keyDown) RememberKey(Word(key));
  const Boolean stillActive =
      gServices.SendKeyToActiveBarControl &&
      gServices.SendKeyToActiveBarControl(keyDown ? WM_KEYDOWN : WM_KEYUP, key, data);
  // The menu key (Alt, F10) that closed the bar windows keeps its key-up here: F10 coming up
  // would start the menu again.
  const Boolean menuKey = key == VK_MENU || key == VK_F10;
  if (!keyDown || (!stillActive && !menuKey)) gKeyRemembered = false;
  return true;
}

Boolean ProcessShortCutKey(TdxBarManager* manager, Word key, LPARAM data) {
  if (manager->ExecuteShortCut(KeyToShortCut(key, data))) return true;
  if (!KeyIsDown(VK_MENU)) return false;
  TShiftState shift = GetHookShiftState();
  shift -= TShiftState{ssAlt};
  TdxBarItemLink* link = manager->FindAcceleratorLink(key, shift);
  if (!link || !link->GetItem() || !link->GetItem()->GetEnabled()) return false;
  // Another link with the same letter makes the press select instead of click.
  TdxBarItemLink* next = link->GetOwnerLinks()->FindAcceleratorLink(key, shift, link);
  if (gServices.AcceleratorLinkPressed) gServices.AcceleratorLinkPressed(link, next == link);
  return true;
}

// Alt, F10 and the shortcut dispatch; true when the key is consumed.
Boolean ProcessManagerKey(WPARAM key, LPARAM data) {
  const Boolean altOrF10 = key == VK_MENU || key == VK_F10;
  TdxBarManager* manager = FindKeyTargetManager(altOrF10);
  if (!manager) return false;
  const Boolean noModifiers = !KeyIsDown(VK_SHIFT) && !KeyIsDown(VK_MENU) && !KeyIsDown(VK_CONTROL);
  if (!IsKeyUpData(data)) {
    const Boolean bareAlt = key == VK_MENU && !KeyIsDown(VK_CONTROL);
    const Boolean bareF10 = key == VK_F10 && manager->GetUseF10ForMenu() && noModifiers;
    if ((bareAlt || bareF10) && !(gKeyRemembered && gRememberedKey == key)) {
      manager->HideHint();
      gAltAlone = true;
      if (gServices.MenuKey) gServices.MenuKey(manager, true);
      return false;  // the form still sees Alt
    }
    gAltAlone = false;
    if (gServices.MenuKey) gServices.MenuKey(manager, false);
    return ProcessShortCutKey(manager, Word(key), data);
  }
  const Boolean altUp = key == VK_MENU && gAltAlone;
  const Boolean f10Up = key == VK_F10 && manager->GetUseF10ForMenu() && noModifiers;
  if (altUp || f10Up) {
    gAltAlone = false;
    if (gServices.StartNavigation) gServices.StartNavigation(manager);
    return true;
  }
  // Any other key coming up (Shift released while Alt is held, as the layout switch does) ends
  // the wait for key tips, and with it the Alt-alone state, as a key going down does.
  gAltAlone = false;
  if (gServices.MenuKey) gServices.MenuKey(manager, false);
  return false;
}

}  // namespace

LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  Boolean consumed = false;
  if (code != HC_NOREMOVE) {
    if (gMDIButtonPressed) {
      consumed = true;
    } else if (wParam != VK_PROCESSKEY && code >= 0) {
      try {
        consumed = ProcessActiveBarKey(wParam, lParam);
        if (!consumed && !GetCapture()) {
          consumed = ProcessManagerKey(wParam, lParam);
          // The key-up of a consumed key-down is consumed too.
          if (consumed && !IsKeyUpData(lParam)) RememberKey(Word(wParam));
        }
      } catch (...) {
        // A failure inside a handler run from the hook must not leave the hook: it is shown as
        // any handler's failure is, and the key counts as handled so that it does not run a
        // second time elsewhere.
        consumed = true;
        if (Application) Application->HandleException(nullptr);
      }
    }
    // Noted on every way through, the keys a held MDI button swallows and a failing handler's
    // included: a Shift or Ctrl whose key-up went unnoted would stay down for the bars.
    if (code >= 0) NoteModifierKey(wParam, lParam, consumed);
    // A key the windows saw go down and not come up is released for them (a control calling the
    // hook itself has its key message already).
    if (code >= 0 && consumed && !gDirectCall && IsKeyUpData(lParam)) ReleaseConsumedKey(wParam);
  }
  if (gDirectCall) return consumed ? 1 : 0;
  const LRESULT next = CallNextHookEx(gKeyboardHook, code, wParam, lParam);
  return consumed ? 1 : next;
}

HWND BarWindowFromPoint(POINT point, HWND window) {
  if (!window) window = WindowFromPoint(point);
  for (; window;) {
    POINT client = point;
    ScreenToClient(window, &client);
    const HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child || child == window) break;
    window = child;
  }
  return window;
}

namespace {

// While the customization form shows, the form of the customized manager is disabled too, and the
// system makes every mouse message over it an error hit on that form. The bars of that manager
// stay usable all the same: the bar window under the point takes such a message as its own when
// it accepts it (a selected control of it may keep the input for itself). The bar window found
// here, nil when the message is not one of those.
TCustomdxBarControl* CustomizingBarControlAt(HWND window, Integer hitTest, POINT point) {
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  if (hitTest != HTERROR || !window || !form || !form->HandleAllocated() || !FindControl(window)) return nullptr;
  TdxBarManager* manager = form->GetBarManager();
  TWinControl* owner = manager->GetOwnerControl();
  const HWND active = GetActiveWindow();
  if (active != form->GetHandle() && !(active && owner && owner->HandleAllocated() && IsChild(active, owner->GetHandle())))
    return nullptr;
  const HWND target = window;
  for (window = BarWindowFromPoint(point, window); window; window = IsChildWindow(window) ? GetParent(window) : nullptr)
    if (auto* control = dynamic_cast<TCustomdxBarControl*>(FindControl(window))) {
      // Another manager's bars wait while the form shows.
      if (control->GetOwnerBarManager() != manager) return nullptr;
      if (control->AcceptsMouseMessage(manager, target)) return control;
    }
  return nullptr;
}

// Hands a mouse message that the customizing bar window took over to that window: as the client
// message at the point in its coordinates, with the key flags of the moment. A press also brings
// the customization form forward, where the user goes on working.
void ResendCustomizingMouseMessage(TCustomdxBarControl* control, UINT message, POINT point) {
  if (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) message += WM_MOUSEMOVE - WM_NCMOUSEMOVE;
  const HWND window = control->GetHandle();
  // A window that takes no double clicks gets a second press.
  if ((message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK) &&
      !(GetClassLong(window, GCL_STYLE) & CS_DBLCLKS))
    message -= 2;
  if (message != WM_MOUSEMOVE)
    if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm(); form && form->HandleAllocated())
      SetForegroundWindow(form->GetHandle());
  WPARAM keys = 0;
  if (GetAsyncKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  if (GetAsyncKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetAsyncKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
  if (GetAsyncKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (GetAsyncKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  ScreenToClient(window, &point);
  // Posted, not sent: a press may start a drag that runs a message loop of its own, which must
  // not run inside the hook.
  PostMessage(window, message, keys, MAKELPARAM(point.X, point.Y));
}

// Whether the point lies over `target` or one of its child windows, the windows searched from
// its top-level window down (disabled windows count: the search is not the system's).
Boolean IsPointOverWindow(HWND target, POINT point) {
  HWND window = GetAncestor(target, GA_ROOT);
  RECT bounds{};
  if (!window || !GetWindowRect(window, &bounds) || point.X < bounds.Left || point.X >= bounds.Right ||
      point.Y < bounds.Top || point.Y >= bounds.Bottom)
    return false;
  while (window) {
    if (window == target) return true;
    POINT client = point;
    ScreenToClient(window, &client);
    const HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child || child == window) break;
    window = child;
  }
  return false;
}

// While the customization form shows, the customized manager's owner is out of the user's hands
// also where it is a child window in a form that still takes input: a message over it is taken
// as the error hit on the owner that the disabled form gives, so that the bar under the point
// takes it as its own (a client message becomes its non-client form).
void RedirectCustomizingOwnerMessage(UINT& message, HWND& window, Integer& hitTest, POINT point) {
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  TWinControl* owner = form ? form->GetBarManager()->GetOwnerControl() : nullptr;
  if (!owner || !owner->HandleAllocated() || !IsChildWindow(owner->GetHandle())) return;
  if (!IsPointOverWindow(owner->GetHandle(), point)) return;
  if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) message -= WM_MOUSEMOVE - WM_NCMOUSEMOVE;
  window = owner->GetHandle();
  hitTest = HTERROR;
}

// A move over a window embedded in a bar window (an edit, a hosted control) reaches that bar
// window too, at the same place, so that its hot item follows the mouse there.
void ForwardMoveToBarControl(HWND window, POINT point) {
  if (!window || !IsChildWindow(window)) return;
  for (HWND parent = GetParent(window); parent; parent = IsChildWindow(parent) ? GetParent(parent) : nullptr)
    if (dynamic_cast<TCustomdxBarControl*>(FindControl(parent))) {
      ScreenToClient(parent, &point);
      SendMessage(parent, WM_MOUSEMOVE, 0, MAKELPARAM(point.X, point.Y));
      return;
    }
}

}  // namespace

LRESULT MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  Boolean consumed = false;
  try {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    const UINT message = UINT(wParam);
    if (code == HC_ACTION && IsButtonDownMessage(message) && gServices.EndKeyboardNavigation) {
      // A bar window that the keyboard activated (a bare Alt or F10 lit the main menu's first
      // item) holds that item only for the keys: a press ends the keyboard's hold and the window
      // lets go of the keyboard too, unless it has a menu open that the press may be about to use.
      TCustomdxBarControl* keyboardWindow =
          GetBarNavigationController()->IsNavigationMode() ? ActiveBarControl() : nullptr;
      orv::TObjectLinkGuard keyboardWindowAlive(keyboardWindow);
      gServices.EndKeyboardNavigation();
      if (keyboardWindow && keyboardWindowAlive.Alive() && !keyboardWindow->GetChildBarControl())
        keyboardWindow->DeactivateIfFocused();
    }
    if (code >= 0 && message == WM_MOUSEWHEEL && gServices.ActiveBarControlTakesKeys &&
        gServices.ActiveBarControlTakesKeys())
      consumed = true;
    if (!consumed && code >= 0 && info && !gMouseGuard &&
        (GetCapture() != info->hwnd || message == WM_RBUTTONUP)) {
      HWND window = info->hwnd;
      Integer hitTest = Integer(info->wHitTestCode);
      UINT hookMessage = message;
      RedirectCustomizingOwnerMessage(hookMessage, window, hitTest, info->pt);
      // A customizing bar window under a disabled form answers the hit test and sets the cursor
      // itself; the message goes to it below.
      TCustomdxBarControl* customizing = CustomizingBarControlAt(window, hitTest, info->pt);
      orv::TObjectLinkGuard customizingAlive(customizing);
      if (customizing) {
        window = customizing->GetHandle();
        hitTest = Integer(SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(info->pt.X, info->pt.Y)));
        const UINT base = message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK
                              ? message + (WM_MOUSEMOVE - WM_NCMOUSEMOVE) : message;
        if (customizingAlive.Alive()) SendMessage(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(hitTest, base));
      }
      // The release of a right or middle press outside the open menus goes nowhere: the control
      // there would take it for a click of its own (and open its context menu).
      if ((message == WM_RBUTTONUP || message == WM_NCRBUTTONUP || message == WM_MBUTTONUP ||
           message == WM_NCMBUTTONUP) &&
          ActiveBarControl() && hitTest >= 0 &&
          !(gServices.IsInActiveBarChain && gServices.IsInActiveBarChain(window)))
        consumed = true;
      // Outside clicks close the open menus innermost first.
      if (!consumed && IsButtonDownMessage(message) && ActiveBarControl() && hitTest >= 0) {
        gMouseGuard = true;
        const Boolean inside = gServices.IsInActiveBarChain && gServices.IsInActiveBarChain(window);
        if (!inside && gServices.CloseActiveBarControls) {
          gServices.CloseActiveBarControls();
          // The press reaches its window unless closing the menus took that window away.
          consumed = window && !IsWindowVisible(window);
        }
        gMouseGuard = false;
      }
      // A press elsewhere hides a "More Buttons" popup nobody is using.
      if (!consumed && IsButtonDownMessage(message)) TdxBarQuickControl::HandleMouseDownOutside(window, message);
      if (!consumed && customizing && customizingAlive.Alive() && customizing->HandleAllocated()) {
        ResendCustomizingMouseMessage(customizing, hookMessage, info->pt);
        consumed = true;
      }
      if (!consumed && hookMessage == WM_MOUSEMOVE) ForwardMoveToBarControl(window, info->pt);
    }
  } catch (...) {
    gMouseGuard = false;
  }
  const LRESULT next = CallNextHookEx(gMouseHook, code, wParam, lParam);
  return consumed ? 1 : next;
}

namespace {

// Every listed manager whose owner window lies inside `window` (but is not it) hears a state
// message of the window too.
void BroadcastOwnerMessage(HWND window, UINT message, LPARAM lParam, WPARAM wParam) {
  switch (message) {
    case WM_ACTIVATE: case WM_SYSCOLORCHANGE: case WM_SETTINGCHANGE: case WM_ACTIVATEAPP:
    case WM_CHILDACTIVATE: case WM_WINDOWPOSCHANGING: case WM_WINDOWPOSCHANGED: case WM_SYSCOMMAND:
    case WM_MDIACTIVATE:
      break;
    default:
      return;
  }
  TdxBarManagerList* list = dxBarManagerList();
  for (Integer i = 0; i < list->GetCount(); ++i) {
    TdxBarManager* manager = list->GetManager(i);
    TWinControl* owner = manager->GetOwnerControl();
    if (!owner || !owner->HandleAllocated() || owner->GetHandle() == window) continue;
    if (IsBarManagerOwnerWindow(manager, window) && manager->GetMainForm())
      manager->OwnerWindowMessage(window, message, lParam, wParam);
  }
}

TdxBarManager* LookupManager(HWND window) {
  gLookupGuard = true;
  TdxBarManager* manager = nullptr;
  try {
    manager = FindBarManagerOfWindow(window);
  } catch (...) {
  }
  gLookupGuard = false;
  return manager;
}

void HandleHookedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) {
    HWND other = reinterpret_cast<HWND>(lParam);
    if (other && !IsOtherProcessWindow(other) && (GetParent(window) == other || GetParent(other) == window)) return;
  }
  TdxBarManager* manager = LookupManager(window);
  if (!manager && message == WM_ACTIVATE) {
    HWND parent = GetParent(window);
    if (parent && IsWindowVisible(parent)) manager = LookupManager(parent);
  }
  if (manager) manager->OwnerWindowMessage(window, message, lParam, wParam);
  BroadcastOwnerMessage(window, message, lParam, wParam);
}

// The customization form shows and hides with an MDI frame that is the program's main form,
// unless a popup menu is open.
void FollowMDIFrame(HWND window, LPARAM lParam) {
  TForm* mainForm = Application ? Application->GetMainForm() : nullptr;
  if (!mainForm || mainForm->GetFormStyle() != fsMDIForm || !mainForm->HandleAllocated() ||
      mainForm->GetHandle() != window)
    return;
  TdxBarManagerList* list = dxBarManagerList();
  for (Integer i = 0; list && i < list->GetCount(); ++i)
    for (Integer j = 0; j < list->GetManager(i)->GetPopupMenuCount(); ++j)
      if (auto* menu = dynamic_cast<TdxBarPopupMenu*>(list->GetManager(i)->GetPopupMenu(j)); menu && menu->IsShown())
        return;
  TdxBarCustomCustomizationForm* customization = GetActiveCustomizationForm();
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (!customization || !customization->HandleAllocated() || !pos) return;
  if (pos->flags & SWP_SHOWWINDOW)
    ShowWindow(customization->GetHandle(), SW_SHOW);
  else if (pos->flags & SWP_HIDEWINDOW)
    ShowWindow(customization->GetHandle(), SW_HIDE);
}

// A child of a frame's client area was activated, shown maximized or restored, or goes: the
// manager of the program's main form follows the frame's active child.
void NoteMDIChildMessage(HWND window) {
  HWND parent = window ? GetParent(window) : nullptr;
  if (!parent) return;
  char className[16] = {};
  GetClassName(parent, className, int(sizeof(className)));
  if (CompareText(AnsiString(className), "MDICLIENT") != 0) return;
  TCustomForm* mainForm = Application ? Application->GetMainForm() : nullptr;
  TdxBarManager* manager = mainForm ? GetBarManagerOwnedBy(mainForm) : nullptr;
  if (manager && !manager->InDestruction()) manager->ActiveMDIChildChanged(window);
}

}  // namespace

LRESULT CallWndProcHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) {
    try {
      if (const auto* info = reinterpret_cast<const CWPSTRUCT*>(lParam)) {
        if (info->message == WM_ACTIVATE && LOWORD(info->wParam) == WA_INACTIVE &&
            IsOtherProcessWindow(reinterpret_cast<HWND>(info->lParam)) && info->lParam)
          gAppDeactivating = true;
        else if (info->message == WM_ACTIVATEAPP) {
          gAppDeactivating = false;
          gAppActive = info->wParam != 0;
          // A modifier released while another program had the keyboard sends this one no key-up.
          gShiftTaken = gCtrlTaken = false;
          // A link selected while customizing stays selected only while the program is active.
          GetBarDesignController()->SyncLastSelectedItem();
        }
        if (!gLookupGuard) {
          HandleHookedMessage(info->hwnd, info->message, info->wParam, info->lParam);
          if (info->message == WM_WINDOWPOSCHANGED) FollowMDIFrame(info->hwnd, info->lParam);
        }
      }
    } catch (...) {
      // A failure of the bars' own processing leaves the message to its window.
    }
  }
  const LRESULT next = CallNextHookEx(gCallWndHook, code, wParam, lParam);
  if (code >= 0) {
    try {
      if (const auto* info = reinterpret_cast<const CWPSTRUCT*>(lParam))
        if (info->message == WM_DESTROY || info->message == WM_CHILDACTIVATE || info->message == WM_MDIACTIVATE)
          NoteMDIChildMessage(info->hwnd);
    } catch (...) {
    }
  }
  return next;
}

// ---- Lookups

TdxBarManager* GetBarManagerOwnedBy(TObject* object) {
  if (!object) return nullptr;
  if (auto* manager = dynamic_cast<TdxBarManager*>(object)) return manager;
  TdxBarManagerList* list = dxBarManagerList();
  if (!list) return nullptr;
  for (Integer i = 0; i < list->GetCount(); ++i)
    if (list->GetManager(i)->GetOwner() == object) return list->GetManager(i);
  return nullptr;
}

TdxBarManager* FindBarManagerOfWindow(HWND window) {
  return window ? GetBarManagerOwnedBy(FindControl(window)) : nullptr;
}

TWinControl* FindWindowedOwner(TComponent* component) {
  for (; component; component = component->GetOwner())
    if (auto* control = dynamic_cast<TWinControl*>(component)) return control;
  return nullptr;
}

TdxBarManager* FindComponentBarManager(TComponent* component) {
  TWinControl* control = FindWindowedOwner(component);
  if (!control || !control->HandleAllocated()) return nullptr;
  for (HWND window = control->GetHandle(); window; window = GetParent(window)) {
    if (TdxBarManager* manager = FindBarManagerOfWindow(window)) return manager;
    if (!IsChildWindow(window)) break;
  }
  return nullptr;
}

TWinControl* FindControlOfChildWindow(HWND window) {
  while (window && IsChildWindow(window)) {
    window = GetParent(window);
    if (TWinControl* control = FindControl(window)) return control;
  }
  return nullptr;
}

TWinControl* FindVCLControlOfWindow(HWND window) {
  for (TParentWindowWalk walk(window); HWND w = walk.Window(); walk.Next())
    if (TWinControl* control = FindControl(w)) return control;
  return nullptr;
}

TCustomForm* FindControlForm(TControl* control, TdxBarFormSearchKind kind) {
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (!windowed && control) windowed = control->GetParent();
  if (!windowed || !windowed->HandleAllocated()) return dynamic_cast<TCustomForm*>(control);
  TCustomForm* result = nullptr;
  for (HWND window = windowed->GetHandle(); window; window = GetParent(window)) {
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(window))) {
      result = form;
      if (kind == fsoAnyForm || (kind == fsoMainOrChild && form->GetFormStyle() == fsMDIChild)) break;
    }
    if (!IsChildWindow(window)) break;
  }
  return result;
}

TCustomForm* FindBarManagerForm(TdxBarManager* manager, TdxBarFormSearchKind kind) {
  return manager ? FindControlForm(manager->GetOwnerControl(), kind) : nullptr;
}

TCustomForm* FormOfComponent(TComponent* component) { return FindControlForm(FindWindowedOwner(component), fsoAnyForm); }

Boolean IsBarManagerOwnerWindow(TdxBarManager* manager, HWND window) {
  TWinControl* owner = manager ? manager->GetOwnerControl() : nullptr;
  if (!owner || !owner->HandleAllocated() || !window) return false;
  for (HWND w = owner->GetHandle(); w; w = GetParent(w)) {
    if (w == window) return true;
    if (!IsChildWindow(w)) break;
  }
  return false;
}

Boolean IsWindowInControl(TControl* control, TControl* inner) {
  if (!control || !inner) return false;
  auto* windowed = dynamic_cast<TWinControl*>(control);
  auto* innerWindowed = dynamic_cast<TWinControl*>(inner);
  if (!innerWindowed) innerWindowed = inner->GetParent();
  if (windowed && innerWindowed && windowed->HandleAllocated() && innerWindowed->HandleAllocated())
    return windowed->GetHandle() == innerWindowed->GetHandle() || IsChild(windowed->GetHandle(), innerWindowed->GetHandle());
  for (TControl* c = inner; c; c = c->GetParent())
    if (c == control) return true;
  return false;
}

Boolean IsControlOfManagerOwner(TdxBarManager* manager, TControl* control) {
  return manager && IsWindowInControl(manager->GetOwnerControl(), control);
}

Boolean HasAsParent(HWND window, HWND parent) {
  for (TParentWindowWalk walk(GetParent(window)); HWND w = walk.Window(); walk.Next())
    if (w == parent) return true;
  return false;
}

TCustomForm* FindActiveEnabledForm() {
  HWND active = GetActiveWindow();
  if (!active || !IsWindowEnabled(active)) return nullptr;
  auto* form = dynamic_cast<TCustomForm*>(FindControl(active));
  // A frame stands for the child the user works in (none while it has no active child).
  if (auto* frame = dynamic_cast<TForm*>(form); frame && frame->GetFormStyle() == fsMDIForm)
    return frame->GetActiveMDIChild();
  return form;
}

HWND GetActiveMDIChildWindow() {
  TForm* mainForm = Application ? Application->GetMainForm() : nullptr;
  if (!mainForm || mainForm->GetFormStyle() != fsMDIForm || !mainForm->HandleAllocated()) return nullptr;
  HWND client = mainForm->GetClientHandle();
  return client ? reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

Boolean IsOtherProcessWindow(HWND window) {
  if (!window) return true;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process != GetCurrentProcessId();
}

TdxBarItem* GetLinkItem(TdxBarItemLink* link) { return link ? link->GetItem() : nullptr; }

TdxBarItemLinks* GetOwnerItemLinks(TObject* object) {
  auto* owner = dynamic_cast<IdxBarLinksOwner*>(object);
  return owner ? owner->GetItemLinks() : nullptr;
}

Boolean IsCharacterKey(Word key) {
  const UINT c = MapVirtualKey(key, 2);
  return c < 65536 && c != ' ' && c >= 32;
}

AnsiString GetShortCutHintText(TShortCut shortCut) {
  const AnsiString text = ShortCutToText(shortCut);
  return text.empty() ? AnsiString() : " (" + text + ")";
}

AnsiString GetPlainCaption(const AnsiString& caption) { return StripHotkey(caption); }

Integer GetAcceleratorPosition(AnsiString& caption, Boolean remove) {
  Integer result = 0;
  if (remove) {
    AnsiString plain;
    for (size_t i = 0; i < caption.size(); ++i) {
      if (caption[i] == '&') {
        if (i + 1 < caption.size() && caption[i + 1] == '&') {
          plain.push_back('&');
          ++i;
        } else if (i + 1 < caption.size()) {
          result = Integer(plain.size()) + 1;
        }
        continue;
      }
      plain.push_back(caption[i]);
    }
    caption = plain;
    return result;
  }
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (i + 1 < caption.size() && caption[i + 1] == '&') {
      ++i;
      continue;
    }
    if (i + 1 < caption.size()) result = Integer(i) + 2;
  }
  return result;
}

AnsiString GetIniPathSeparator(Boolean registry) { return registry ? "\\" : "."; }

Boolean IsButtonDownMessage(UINT message) {
  switch (message) {
    case 161: case 163: case 164: case 166: case 167: case 169:
    case 513: case 515: case 516: case 518: case 519: case 521:
      return true;
    default:
      return false;
  }
}

void RemovePendingCharMessages(HWND window) {
  MSG msg;
  while (PeekMessage(&msg, window, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(Integer(msg.wParam));
      break;
    }
  }
}

Boolean IsAncestorBeingLoaded(TComponent* component) {
  const auto state = component->GetComponentState();
  return state.Contains(csLoading) && state.Contains(csInline) && !state.Contains(csReading);
}

void SetWindowZOrder(HWND window, HWND insertAfter, Boolean activate, UINT extraFlags) {
  SetWindowPos(window, insertAfter, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | (activate ? 0 : SWP_NOACTIVATE) | extraFlags);
}

void ActivateTopWindowOf(HWND window) {
  while (window && IsChildWindow(window)) window = GetParent(window);
  if (window) SetActiveWindow(window);
}

void DestroyWindowAndClear(HWND& window, Boolean destroy) {
  if (window && destroy) DestroyWindow(window);
  window = nullptr;
}

void StopWindowTimer(HWND window, UINT_PTR& id) {
  if (id) KillTimer(window, id);
  id = 0;
}

// ==== Form descriptions =======================================================================

const orv::EnumNames<TdxBarManagerStyle> kBarManagerStyleNames(
    "TdxBarManagerStyle", {"bmsStandard", "bmsEnhanced", "bmsFlat", "bmsXP", "bmsOffice11", "bmsUseLookAndFeel"});
const orv::EnumNames<TdxBarMenuAnimations> kMenuAnimationNames("TdxBarMenuAnimations",
                                                                {"maNone", "maRandom", "maUnfold", "maSlide", "maFade"});
const orv::EnumNames<TdxBarDockingStyle> kDockingStyleNames("TdxBarDockingStyle",
                                                             {"dsNone", "dsLeft", "dsTop", "dsRight", "dsBottom"});
const orv::EnumNames<TdxBarItemVisible> kItemVisibleNames("TdxBarItemVisible", {"ivNever", "ivInCustomizing", "ivAlways"});

ORV_PUBLISH(TdxBarManager) {
  using T = TdxBarManager;
  p.Property("AllowCallFromAnotherForm", &T::GetAllowCallFromAnotherForm, &T::SetAllowCallFromAnotherForm).Default(false);
  p.Property("AllowReset", &T::GetAllowReset, &T::SetAllowReset).Default(true);
  p.Property("AlwaysMerge", &T::GetAlwaysMerge, &T::SetAlwaysMerge).Default(false);
  p.Property("AlwaysSaveText", &T::GetAlwaysSaveText, &T::SetAlwaysSaveText).Default(false);
  p.Property("AutoAlignBars", &T::GetAutoAlignBars, &T::SetAutoAlignBars).Default(false);
  p.Property("AutoDockColor", &T::GetAutoDockColor, &T::SetAutoDockColor).Default(true);
  p.Property("AutoHideEmptyBars", &T::GetAutoHideEmptyBars, &T::SetAutoHideEmptyBars).Default(false);
  p.Property("Scaled", &T::GetScaled, &T::SetScaled).Default(true);
  p.Property("Font", &T::GetFont);
  p.Property("Backgrounds", &T::GetBackgrounds);
  p.Property("ButtonArrowWidth", &T::GetButtonArrowWidth, &T::SetButtonArrowWidth).Default(11);
  p.Property("CanCustomize", &T::GetCanCustomize, &T::SetCanCustomize).Default(true);
  p.Property("Categories", &T::GetCategories);
  p.Property("DockColor", &T::GetDockColor, &T::SetDockColor).Kind("TColor").Stored(&T::IsDockColorStored);
  p.Property("FlatCloseButton", &T::GetFlatCloseButton, &T::SetFlatCloseButton).Default(false);
  p.Property("HelpButtonGlyph", &T::GetHelpButtonGlyph);
  p.Property("HelpContext", &T::GetHelpContext, &T::SetHelpContext).Default(0);
  p.Property("HideFloatingBarsWhenInactive", &T::GetHideFloatingBarsWhenInactive,
             &T::SetHideFloatingBarsWhenInactive).Default(true);
  p.Property("ImageOptions", &T::GetImageOptions);
  // Shortcuts to the image options of the same names: read from older descriptions, while the
  // options object writes the values.
  p.Property("DisabledImages", &T::GetDisabledImages, &T::SetDisabledImages).Stored(false);
  p.Property("DisabledLargeImages", &T::GetDisabledLargeImages, &T::SetDisabledLargeImages).Stored(false);
  p.Property("HotImages", &T::GetHotImages, &T::SetHotImages).Stored(false);
  p.Property("ImageListBkColor", &T::GetImageListBkColor, &T::SetImageListBkColor).Kind("TColor").Stored(false);
  p.Property("Images", &T::GetImages, &T::SetImages).Stored(false);
  p.Property("LargeImages", &T::GetLargeImages, &T::SetLargeImages).Stored(false);
  p.Property("LargeIcons", &T::GetLargeIcons, &T::SetLargeIcons).Stored(false);
  p.Property("MakeDisabledImagesFaded", &T::GetMakeDisabledImagesFaded, &T::SetMakeDisabledImagesFaded).Stored(false);
  p.Property("StretchGlyphs", &T::GetStretchGlyphs, &T::SetStretchGlyphs).Stored(false);
  p.Property("UseLargeImagesForLargeIcons", &T::GetUseLargeImagesForLargeIcons, &T::SetUseLargeImagesForLargeIcons)
      .Stored(false);
  p.Property("IniFileName", &T::GetIniFileName, &T::SetIniFileName);
  p.Property("LargeButtonArrowWidth", &T::GetLargeButtonArrowWidth, &T::SetLargeButtonArrowWidth).Default(13);
  p.Property("LookAndFeel", &T::GetLookAndFeel);
  p.Property("MenuAnimations", &T::GetMenuAnimations, &T::SetMenuAnimations).Default(maNone);
  p.Property("MenusShowRecentItemsFirst", &T::GetMenusShowRecentItemsFirst, &T::SetMenusShowRecentItemsFirst)
      .Default(true);
  p.Property("MostRecentItemsPercents", &T::GetMostRecentItemsPercents, &T::SetMostRecentItemsPercents)
      .Default(Byte(95));
  p.Property("NotDocking", &T::GetNotDocking, &T::SetNotDocking).Default(TdxBarDockingStyles{});
  p.Property("PopupMenuLinks", &T::GetPopupMenuLinks);
  p.Property("RegistryPath", &T::GetRegistryPath, &T::SetRegistryPath);
  p.Property("ShowCloseButton", &T::GetShowCloseButton, &T::SetShowCloseButton).Default(false);
  p.Property("ShowFullMenusAfterDelay", &T::GetShowFullMenusAfterDelay, &T::SetShowFullMenusAfterDelay).Default(true);
  p.Property("ShowHelpButton", &T::GetShowHelpButton, &T::SetShowHelpButton).Default(false);
  p.Property("ShowHint", &T::GetShowHint, &T::SetShowHint).Default(true);
  p.Property("ShowHintForDisabledItems", &T::GetShowHintForDisabledItems, &T::SetShowHintForDisabledItems)
      .Default(true);
  p.Property("ShowShortCutInHint", &T::GetShowShortCutInHint, &T::SetShowShortCutInHint).Default(false);
  p.Property("StoreInIniFile", &T::GetStoreInIniFile, &T::SetStoreInIniFile).Default(false);
  p.Property("StoreInRegistry", &T::GetStoreInRegistry, &T::SetStoreInRegistry).Default(false);
  p.Property("Style", &T::GetStyle, &T::SetStyle).Default(bmsEnhanced);
  p.Property("SunkenBorder", &T::GetSunkenBorder, &T::SetSunkenBorder).Default(false);
  p.Property("UseF10ForMenu", &T::GetUseF10ForMenu, &T::SetUseF10ForMenu).Default(true);
  p.Property("UseFullReset", &T::GetUseFullReset, &T::SetUseFullReset).Default(false);
  p.Property("UseSystemFont", &T::GetUseSystemFont, &T::SetUseSystemFont);
  p.Property("WaitForDockingTime", &T::GetWaitForDockingTime, &T::SetWaitForDockingTime).Default(21);
  p.Property("OnBarAdd", &T::GetOnBarAdd, &T::SetOnBarAdd);
  p.Property("OnBarAfterReset", &T::GetOnBarAfterReset, &T::SetOnBarAfterReset);
  p.Property("OnBarBeforeReset", &T::GetOnBarBeforeReset, &T::SetOnBarBeforeReset);
  p.Property("OnBarClose", &T::GetOnBarClose, &T::SetOnBarClose);
  p.Property("OnBarDelete", &T::GetOnBarDelete, &T::SetOnBarDelete);
  p.Property("OnBarDockingStyleChange", &T::GetOnBarDockingStyleChange, &T::SetOnBarDockingStyleChange);
  p.Property("OnBarVisibleChange", &T::GetOnBarVisibleChange, &T::SetOnBarVisibleChange);
  p.Property("OnItemLinkAdd", &T::GetOnItemLinkAdd, &T::SetOnItemLinkAdd);
  p.Property("OnItemLinkChange", &T::GetOnItemLinkChange, &T::SetOnItemLinkChange);
  p.Property("OnItemLinkDelete", &T::GetOnItemLinkDelete, &T::SetOnItemLinkDelete);
  p.Property("OnMergeItemLink", &T::GetOnMergeItemLink, &T::SetOnMergeItemLink);
  p.Property("OnCloseButtonClick", &T::GetOnCloseButtonClick, &T::SetOnCloseButtonClick);
  p.Property("OnHelpButtonClick", &T::GetOnHelpButtonClick, &T::SetOnHelpButtonClick);
  p.Property("OnHideCustomizingForm", &T::GetOnHideCustomizingForm, &T::SetOnHideCustomizingForm);
  p.Property("OnShowCustomizingForm", &T::GetOnShowCustomizingForm, &T::SetOnShowCustomizingForm);
  p.Property("OnDocking", &T::GetOnDocking, &T::SetOnDocking);
  p.Property("OnMenuMerge", &T::GetOnMenuMerge, &T::SetOnMenuMerge);
  p.Property("OnMerge", &T::GetOnMerge, &T::SetOnMerge);
  p.Property("OnShowCustomizingPopup", &T::GetOnShowCustomizingPopup, &T::SetOnShowCustomizingPopup);
  p.Property("OnShowToolbarsPopup", &T::GetOnShowToolbarsPopup, &T::SetOnShowToolbarsPopup);
  p.Property("OnClickItem", &T::GetOnClickItem, &T::SetOnClickItem);
}

ORV_PUBLISH(TdxBarImageOptions) {
  using T = TdxBarImageOptions;
  p.Property("CacheGlyphs", &T::GetCacheGlyphs, &T::SetCacheGlyphs).Default(true);
  p.Property("DisabledImages", &T::GetDisabledImages, &T::SetDisabledImages);
  p.Property("DisabledLargeImages", &T::GetDisabledLargeImages, &T::SetDisabledLargeImages);
  p.Property("HotImages", &T::GetHotImages, &T::SetHotImages);
  p.Property("ImageListBkColor", &T::GetImageListBkColor, &T::SetImageListBkColor).Kind("TColor").Default(clFuchsia);
  p.Property("Images", &T::GetImages, &T::SetImages);
  p.Property("LargeImages", &T::GetLargeImages, &T::SetLargeImages);
  p.Property("LargeIcons", &T::GetLargeIcons, &T::SetLargeIcons).Default(false);
  p.Property("MakeDisabledImagesFaded", &T::GetMakeDisabledImagesFaded, &T::SetMakeDisabledImagesFaded).Default(false);
  p.Property("SmoothGlyphs", &T::GetSmoothGlyphs, &T::SetSmoothGlyphs).Default(false);
  p.Property("StretchGlyphs", &T::GetStretchGlyphs, &T::SetStretchGlyphs).Default(true);
  p.Property("UseLargeImagesForLargeIcons", &T::GetUseLargeImagesForLargeIcons, &T::SetUseLargeImagesForLargeIcons)
      .Default(false);
  p.Property("UseLeftBottomPixelAsTransparent", &T::GetUseLeftBottomPixelAsTransparent,
             &T::SetUseLeftBottomPixelAsTransparent).Default(true);
}

ORV_PUBLISH(TdxBarBackgrounds) {
  using T = TdxBarBackgrounds;
  p.Property("Bar", &T::GetBar);
  p.Property("SubMenu", &T::GetSubMenu);
}

ORV_PUBLISH(TdxBarGroup) {
  using T = TdxBarGroup;
  p.Property("Enabled", &T::GetEnabledValue, &T::SetEnabled).Default(true);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(ivAlways);
}

const orv::EnumNames<TdxBarItemAlign> kItemAlignNames("TdxBarItemAlign", {"iaLeft", "iaCenter", "iaRight", "iaClient"});
const orv::EnumNames<TdxBarItemMergeKind> kMergeKindNames("TdxBarItemMergeKind", {"mkAdd", "mkMergeByCaption", "mkNone"});
const orv::EnumNames<TdxBarPaintStyle> kPaintStyleNames("TdxBarPaintStyle",
                                                         {"psStandard", "psCaption", "psCaptionInMenu", "psCaptionGlyph"});
const orv::EnumNames<TdxBarGlyphLayout> kGlyphLayoutNames("TdxBarGlyphLayout", {"glLeft", "glRight", "glTop", "glBottom"});
const orv::EnumNames<TdxBarButtonStyle> kButtonStyleNames("TdxBarButtonStyle",
                                                           {"bsDefault", "bsChecked", "bsDropDown", "bsCheckedDropDown"});
const orv::EnumNames<TdxBarUserDefine> kUserDefineNames("TdxBarUserDefine",
                                                         {"udCaption", "udGlyph", "udPaintStyle", "udWidth"});
const orv::EnumNames<TdxBarItemPosition> kItemPositionNames("TdxBarItemPosition",
                                                             {"ipBeginsNewRow", "ipBeginsNewColumn", "ipContinuesRow"});
const orv::EnumNames<TdxBarItemViewLevel> kViewLevelNames(
    "TdxBarItemViewLevel", {"ivlLargeIconWithText", "ivlSmallIconWithText", "ivlSmallIcon", "ivlControlOnly"});
const orv::EnumNames<TdxBarButtonGroupPosition> kButtonGroupNames("TdxBarButtonGroupPosition",
                                                                   {"bgpNone", "bgpStart", "bgpMember"});
const orv::EnumNames<TdxBarItemOption> kItemOptionNames("TdxBarItemOption",
                                                         {"ioShowDescriptions", "ioShowShortCuts", "ioSize"});
const orv::EnumNames<TdxBarMenuItemSize> kMenuItemSizeNames("TdxBarMenuItemSize", {"misNormal", "misLarge"});

ORV_PUBLISH(TdxBarItem) {
  using T = TdxBarItem;
  p.Property("Action", &T::GetAction, &T::SetAction);
  p.Property("Align", &T::GetAlign, &T::SetAlign).Default(iaLeft);
  p.Property("Caption", &T::GetCaption, &T::SetCaption).Stored(&T::IsCaptionStored);
  p.Property("Category", &T::GetCategory, &T::SetCategory);
  p.Property("Description", &T::GetDescription, &T::SetDescription);
  p.Property("Enabled", &T::GetEnabledValue, &T::SetEnabled).Default(true).Stored(&T::IsEnabledStored);
  p.Property("HelpContext", &T::GetHelpContext, &T::SetHelpContext).Default(0).Stored(&T::IsHelpContextStored);
  p.Property("Hint", &T::GetHint, &T::SetHint).Stored(&T::IsHintStored);
  p.Property("KeyTip", &T::GetKeyTip, &T::SetKeyTip);
  p.Property("MergeKind", &T::GetMergeKind, &T::SetMergeKind).Default(mkAdd);
  p.Property("MergeOrder", &T::GetMergeOrder, &T::SetMergeOrder).Default(0);
  p.Property("Style", &T::GetStyle, &T::SetStyle);
  p.Property("ScreenTip", &T::GetScreenTip, &T::SetScreenTip);
  p.Property("Visible", &T::GetVisibleValue, &T::SetVisible).Stored(&T::IsVisibleStored);
  p.Property("OnDestroy", &T::GetOnDestroy, &T::SetOnDestroy);
}

namespace {

// The glyph, image and click properties the button-like kinds publish.
template <class T>
void PublishBarItemImages(orv::Published<T>& p) {
  p.Property("Glyph", &T::GetGlyph, &T::SetGlyph);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1).Stored(&T::IsImageIndexStored);
  p.Property("LargeGlyph", &T::GetLargeGlyph, &T::SetLargeGlyph);
  p.Property("LargeImageIndex", &T::GetLargeImageIndex, &T::SetLargeImageIndex).Default(-1);
}

Boolean ItemOptionsShowDescriptionsStored(TdxBarItemOptions* o) { return o->IsOptionStored(ioShowDescriptions); }
Boolean ItemOptionsShowShortCutsStored(TdxBarItemOptions* o) { return o->IsOptionStored(ioShowShortCuts); }
Boolean ItemOptionsSizeStored(TdxBarItemOptions* o) { return o->IsOptionStored(ioSize); }

}  // namespace

ORV_PUBLISH(TdxBarButton) {
  using T = TdxBarButton;
  p.Property("AllowAllUp", &T::GetAllowAllUp, &T::SetAllowAllUp).Default(false);
  p.Property("ButtonStyle", &T::GetButtonStyle, &T::SetButtonStyle).Default(bsDefault);
  p.Property("CloseSubMenuOnClick", &T::GetCloseSubMenuOnClick, &T::SetCloseSubMenuOnClick).Default(true);
  p.Property("DropDownEnabled", &T::GetDropDownEnabled, &T::SetDropDownEnabled).Default(true);
  p.Property("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Default(0);
  p.Property("Down", &T::GetDown, &T::SetDown).Default(false).Stored(&T::IsDownStored);
  p.Property("DropDownMenu", &T::GetDropDownMenu, &T::SetDropDownMenu);
  PublishBarItemImages(p);
  p.Property("Lowered", &T::GetLowered, &T::SetLowered).Default(false);
  p.Property("PaintStyle", &T::GetPaintStyle, &T::SetPaintStyle).Default(psStandard);
  p.Property("ShortCut", &T::GetShortCutValue, &T::SetShortCutValue).Default(0).Stored(&T::IsShortCutStored);
  p.Property("UnclickAfterDoing", &T::GetUnclickAfterDoing, &T::SetUnclickAfterDoing).Default(true);
  p.Property("OnClick", &T::GetOnClick, &T::SetOnClick).Stored(&T::IsOnClickStored);
}

ORV_PUBLISH(TdxBarLargeButton) {
  using T = TdxBarLargeButton;
  p.Property("AutoGrayScale", &T::GetAutoGrayScale, &T::SetAutoGrayScale).Default(true);
  p.Property("GlyphLayout", &T::GetGlyphLayout, &T::SetGlyphLayout).Default(glTop);
  p.Property("Height", &T::GetHeight, &T::SetHeight).Default(0);
  p.Property("HotGlyph", &T::GetHotGlyph, &T::SetHotGlyph);
  p.Property("HotImageIndex", &T::GetHotImageIndex, &T::SetHotImageIndex).Default(-1);
  p.Property("LargeImageIndex", &T::GetLargeImageIndex, &T::SetLargeImageIndex)
      .Default(-1)
      .Stored(&T::IsLargeImageIndexStored);
  p.Property("ShowCaption", &T::GetShowCaption, &T::SetShowCaption).Default(true);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Default(0);
  // Written as a value of its own, and only while it does not mirror LargeImageIndex.
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Stored([](T*) { return false; });
  p.Property("SyncImageIndex", &T::GetSyncImageIndex, &T::SetSyncImageIndex).Default(true);
}

ORV_PUBLISH(TdxBarLabel) {}

ORV_PUBLISH(TdxBarSeparator) {
  using T = TdxBarSeparator;
  p.Property("ShowCaption", &T::GetShowCaption, &T::SetShowCaption).Default(true);
}

ORV_PUBLISH(TdxBarItemOptions) {
  using T = TdxBarItemOptions;
  p.Property("AssignedValues", &T::GetAssignedValues, &T::SetAssignedValues).Stored([](T*) { return false; });
  p.Property("ShowDescriptions", &T::GetShowDescriptions, &T::SetShowDescriptions).Stored(ItemOptionsShowDescriptionsStored);
  p.Property("ShowShortCuts", &T::GetShowShortCuts, &T::SetShowShortCuts).Stored(ItemOptionsShowShortCutsStored);
  p.Property("Size", &T::GetSize, &T::SetSize).Stored(ItemOptionsSizeStored);
}

ORV_PUBLISH(TCustomdxBarSubItem) {
  using T = TCustomdxBarSubItem;
  p.Property("BarSize", &T::GetBarSize, &T::SetBarSize).Default(0);
  p.Property("Detachable", &T::GetDetachable, &T::SetDetachable).Default(false);
  p.Property("DetachingBar", &T::GetDetachingBar, &T::SetDetachingBar).Default(-1);
  PublishBarItemImages(p);
  p.Property("ShowCaption", &T::GetShowCaption, &T::SetShowCaption).Default(true);
  p.Property("OnClick", &T::GetOnClick, &T::SetOnClick).Stored(&T::IsOnClickStored);
  p.Property("OnDetaching", &T::GetOnDetaching, &T::SetOnDetaching);
  p.Property("OnPaintBar", &T::GetOnPaintBar, &T::SetOnPaintBar);
}

ORV_PUBLISH(TdxBarSubItem) {
  using T = TdxBarSubItem;
  p.Property("AllowCustomizing", &T::GetAllowCustomizing, &T::SetAllowCustomizing).Default(true);
  p.Property("ItemLinks", &T::GetLinks);
  p.Property("ItemOptions", &T::GetItemOptions);
  p.Property("OnCloseUp", &T::GetOnCloseUp, &T::SetOnCloseUp);
  p.Property("OnPopup", &T::GetOnPopup, &T::SetOnPopup);
}

ORV_PUBLISH(TCustomdxBarContainerItem) {
  using T = TCustomdxBarContainerItem;
  p.Property("OnGetData", &T::GetOnGetData, &T::SetOnGetData);
}

ORV_PUBLISH(TdxBarListItem) {
  using T = TdxBarListItem;
  p.Property("DataIndex", &T::GetDataIndex, &T::SetDataIndex).Stored([](T*) { return false; });
  p.Property("ItemIndex", &T::GetItemIndex, &T::SetItemIndex).Default(-1);
  p.Property("Items", &T::GetItems);
  p.Property("ShowCheck", &T::GetShowCheck, &T::SetShowCheck).Default(false);
  p.Property("ShowNumbers", &T::GetShowNumbers, &T::SetShowNumbers).Default(true);
}

// Its entries come from the program at run time: nothing of its own is published.
ORV_PUBLISH(TdxBarExtraPaneListItem) {}

ORV_PUBLISH(TdxBarContainerItem) {
  using T = TdxBarContainerItem;
  p.Property("ItemLinks", &T::GetLinks);
}

ORV_PUBLISH(TdxBarItemLink) {
  using T = TdxBarItemLink;
  p.Property("BeginGroup", &T::GetBeginGroupValue, &T::SetBeginGroup).Default(false);
  p.Property("ButtonGroup", &T::GetButtonGroup, &T::SetButtonGroup).Default(bgpNone);
  p.Property("Distributed", &T::GetDistributed, &T::SetDistributed).Default(true);
  // Descriptions name the item by "ItemName" (read when loading ends), never by this reference.
  // Read as a reference it relinks; nil frees a linked link, and leaves a link being read (which
  // has no item yet) as it is.
  p.Property("Item", &T::GetItem, &T::SetItem).Stored(false);
  p.Property("MostRecentlyUsed", &T::GetMostRecentlyUsed, &T::SetMostRecentlyUsed).Default(true);
  p.Property("Position", &T::GetPosition, &T::SetPosition).Default(ipBeginsNewRow);
  p.Property("UserCaption", &T::GetUserCaption, &T::SetUserCaption);
  p.Property("UserDefine", &T::GetUserDefine, &T::SetUserDefine).Default(TdxBarUserDefines{});
  p.Property("UserGlyph", &T::GetUserGlyph, &T::SetUserGlyph);
  p.Property("UserPaintStyle", &T::GetUserPaintStyle, &T::SetUserPaintStyle).Default(psStandard);
  p.Property("UserWidth", &T::GetUserWidth, &T::SetUserWidth).Default(0);
  p.Property("ViewLevels", &T::GetViewLevels, &T::SetViewLevels)
      .Default(TdxBarItemViewLevels{ivlLargeIconWithText, ivlSmallIconWithText, ivlSmallIcon, ivlControlOnly});
  p.Property("Visible", &T::GetVisible, &T::SetVisible);
}

const orv::EnumNames<TdxBarBorderStyle> kBarBorderStyleNames("TdxBarBorderStyle", {"bbsNone", "bbsSingle"});

ORV_PUBLISH(TdxBar) {
  using T = TdxBar;
  // Only older descriptions, which held the bars as one list, name a bar among its values.
  p.Property("Name", [](T* self) { return self->GetName(); }, [](T* self, const AnsiString& value) { self->SetName(value); })
      .Stored(false);
  p.Property("AllowClose", &T::GetAllowClose, &T::SetAllowClose).Default(true);
  p.Property("AllowCustomizing", &T::GetAllowCustomizing, &T::SetAllowCustomizing).Default(true);
  p.Property("AllowQuickCustomizing", &T::GetAllowQuickCustomizing, &T::SetAllowQuickCustomizing).Default(true);
  p.Property("AllowReset", &T::GetAllowReset, &T::SetAllowReset).Default(true);
  p.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bbsSingle);
  p.Property("Caption", &T::GetCaption, &T::SetCaption);
  p.Property("CaptionButtons", &T::GetCaptionButtons, &T::SetCaptionButtons);
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Default(clDefault);
  p.Property("DockControl", &T::GetDockControl, &T::SetDockControl);
  p.Property("DockedDockControl", &T::GetDockedDockControl, &T::SetDockedDockControl);
  // A side is written only for a bar that is not in a user dock site: the site gives its side.
  p.Property("DockedDockingStyle", &T::GetDockedDockingStyle, &T::SetDockedDockingStyle)
      .Stored([](T* self) { return self->GetDockedDockControl() == nullptr; });
  p.Property("DockedLeft", &T::GetDockedLeft, &T::SetDockedLeft);
  p.Property("DockedTop", &T::GetDockedTop, &T::SetDockedTop);
  p.Property("DockingStyle", &T::GetDockingStyle, &T::SetDockingStyle)
      .Stored([](T* self) { return self->GetDockControl() == nullptr; });
  p.Property("FloatLeft", &T::GetFloatLeft, &T::SetFloatLeft);
  p.Property("FloatTop", &T::GetFloatTop, &T::SetFloatTop);
  p.Property("FloatClientWidth", &T::GetFloatClientWidth, &T::SetFloatClientWidth);
  p.Property("FloatClientHeight", &T::GetFloatClientHeight, &T::SetFloatClientHeight);
  p.Property("Font", &T::GetFont, &T::SetFont).Stored(&T::IsFontStored);
  p.Property("Glyph", &T::GetGlyph, &T::SetGlyph);
  p.Property("Hidden", &T::GetHidden, &T::SetHidden).Default(false);
  p.Property("IsMainMenu", &T::GetIsMainMenu, &T::SetIsMainMenu).Default(false);
  p.Property("ItemLinks", &T::GetLinks);
  p.Property("KeyTip", &T::GetKeyTip, &T::SetKeyTip);
  p.Property("MultiLine", &T::GetMultiLine, &T::SetMultiLine).Default(false);
  p.Property("NotDocking", &T::GetNotDocking, &T::SetNotDocking).Default(TdxBarDockingStyles{});
  p.Property("OldName", &T::GetOldName, &T::SetOldName);
  p.Property("OneOnRow", &T::GetOneOnRow, &T::SetOneOnRow);
  p.Property("RotateWhenVertical", &T::GetRotateWhenVertical, &T::SetRotateWhenVertical).Default(true);
  p.Property("Row", &T::GetRow, &T::SetRow);
  p.Property("ShowMark", &T::GetShowMark, &T::SetShowMark).Default(true);
  p.Property("SizeGrip", &T::GetSizeGrip, &T::SetSizeGrip).Default(true);
  p.Property("UseOwnFont", &T::GetUseOwnFont, &T::SetUseOwnFont);
  p.Property("UseRecentItems", &T::GetUseRecentItems, &T::SetUseRecentItems).Default(true);
  p.Property("UseRestSpace", &T::GetUseRestSpace, &T::SetUseRestSpace).Default(false);
  p.Property("Visible", &T::GetVisible, &T::SetVisible);
  p.Property("WholeRow", &T::GetWholeRow, &T::SetWholeRow);
  p.Property("BackgroundBitmap", &T::GetBackgroundBitmap, &T::SetBackgroundBitmap);
  p.Property("AlphaBlendValue", &T::GetAlphaBlendValue, &T::SetAlphaBlendValue).Default(Byte(255));
}

