// The dxBar unit, continued: popup menus (bar item links shown as a menu window at a screen
// point) and the manager's popup menu links, which show a control's menu on its context-menu
// message and let the menu's items take shortcuts while the control has the focus.

#include <algorithm>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxControls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

TdxBarManager* PopupMenuManagerFor(TComponent* owner) {
  if (auto* manager = dynamic_cast<TdxBarManager*>(owner)) return manager;
  if (TdxBarManager* manager = GetBarManagerOwnedBy(owner)) return manager;
  TdxBarManagerList* list = dxBarManagerList();
  return list && list->GetCount() > 0 ? list->GetManager(0) : nullptr;
}

// Whether `links` hold `target` at any depth.
Boolean LinksContain(TdxBarItemLinks* links, TdxBarItemLinks* target, Integer depth = 0) {
  if (!links || depth > 64) return false;
  if (links == target) return true;
  for (Integer i = 0; i < links->GetCount(); ++i) {
    TdxBarItem* item = links->GetItem(i)->GetItem();
    if (item && LinksContain(item->GetItemLinks(), target, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// ==== Popup menu ==============================================================================

TdxBarCustomPopupMenu::TdxBarCustomPopupMenu(TComponent* owner) : TdxBarComponent(owner) {
  TdxBarManager* manager = PopupMenuManagerFor(owner);
  if (!manager) throw EdxException(GetLocalizedResourceString(&dxSBAR_NOBARMANAGERS));
  FBackgroundBitmap = new TBitmap();
  FEditFont = new TFont();
  FEditFont->Assign(manager->GetFont());
  FFont = new TFont();
  FFont->Assign(manager->GetFont());
  FFont->SetOnChange(TNotifyEvent(this, &TdxBarCustomPopupMenu::FontChanged));
  FItemLinks = new TdxBarSubMenuControlItemLinks(manager, this);
  FItemLinks->SetUseRecentItems(false);
  SetBarManager(manager);
}

TdxBarCustomPopupMenu::~TdxBarCustomPopupMenu() {
  orv::Free(FItemLinks);
  orv::Free(FFont);
  orv::Free(FEditFont);
  orv::Free(FBackgroundBitmap);
}

void TdxBarCustomPopupMenu::BeforeDestruction() {
  if (TdxBarSubMenuControl* menu = GetSubMenuControl()) {
    orv::TObjectLinkGuard alive(menu);
    menu->Free();
    // A window busy with a message of its own (the click of one of its commands, which freed this
    // menu) goes once that message is done: it no longer reports to this menu, which closes up
    // now, as the window going at once would have told it.
    if (alive.Alive()) {
      menu->SetOnPopup(TNotifyEvent());
      menu->SetOnCloseUp(TNotifyEvent());
      if (FShown) MenuCloseUp(menu);
    }
  }
  if (FBarManager) FBarManager->RemovePopupMenu(this);
  inherited::BeforeDestruction();
}

void TdxBarCustomPopupMenu::SetBarManager(TdxBarManager* value) {
  if (!value || value == FBarManager) return;
  if (FBarManager) FBarManager->RemovePopupMenu(this);
  TdxBarComponent::SetBarManager(value);
  FItemLinks->SetBarManager(value);
  value->AddPopupMenu(this);
}

void TdxBarCustomPopupMenu::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FOwnerControl) FOwnerControl = nullptr;
}

void TdxBarCustomPopupMenu::SetBackgroundBitmap(TBitmap* value) { FBackgroundBitmap->Assign(value); }

void TdxBarCustomPopupMenu::SetFont(TFont* value) { FFont->Assign(value); }

void TdxBarCustomPopupMenu::FontChanged(TObject* sender) {
  if (FFontChanging) return;
  FUseOwnFont = true;
  AssignBarFont(FFont, FEditFont, false);
}

void TdxBarCustomPopupMenu::SetUseOwnFont(Boolean value) {
  if (FUseOwnFont == value) return;
  FUseOwnFont = value;
  if (value) AssignBarFont(FFont, FEditFont, false);
  if (!value && FBarManager) {
    FFontChanging = true;
    FFont->Assign(FBarManager->GetFont());
    FFontChanging = false;
  }
}

void TdxBarCustomPopupMenu::ManagerFontChanged() {
  if (FUseOwnFont || !FBarManager) return;
  FFontChanging = true;
  FFont->Assign(FBarManager->GetFont());
  FFontChanging = false;
}

Boolean TdxBarCustomPopupMenu::CanContainItem(TdxBarItem* item, AnsiString& errorText) {
  if (!item || !item->CanBePlacedOn(1, nullptr, errorText)) return false;
  if (TdxBarItemLinks* links = item->GetItemLinks(); links && LinksContain(links, FItemLinks)) {
    errorText = GetLocalizedResourceString(&dxSBAR_RECURSIVEMENUS);
    return false;
  }
  return true;
}

TdxBarSubMenuControl* TdxBarCustomPopupMenu::GetSubMenuControl() const {
  return dynamic_cast<TdxBarSubMenuControl*>(FItemLinks->GetBarControl());
}

Boolean TdxBarCustomPopupMenu::IsShortCutKey(TShortCut shortCut) { return shortCut && FItemLinks->IsShortCut(shortCut); }

Boolean TdxBarCustomPopupMenu::IsShortCutKey(TMessage& message) {
  return IsShortCutKey(KeyToShortCut(Word(message.WParam), message.LParam));
}

void TdxBarCustomPopupMenu::Loaded() {
  inherited::Loaded();
  // The links taking their items is part of reading the form, no change to tell its designer.
  TcxDesignController* designController = cxDesignController();
  designController->LockDesignerModified();
  try {
    FItemLinks->ResolveLoadedItems();
  } catch (...) {
    designController->UnlockDesignerModified();
    throw;
  }
  designController->UnlockDesignerModified();
}

void TdxBarCustomPopupMenu::MenuPopup(TObject* sender) {
  FShown = true;
  FireNotifyEvent(this, FOnPopup);
}

void TdxBarCustomPopupMenu::MenuCloseUp(TObject* sender) {
  FShown = false;
  // A menu closed up only to show again with every item stays the drop-down of its button.
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(sender);
  if (TdxBarButtonControl* control = menu && menu->IsExpanding() ? nullptr : FDropDownControl) {
    FDropDownControl = nullptr;
    control->CloseDropDown(false);
  }
  FireNotifyEvent(this, FOnCloseUp);
}

void TdxBarCustomPopupMenu::Popup(Integer x, Integer y) {
  // A command chosen in the menu has closed it, but its window lives on until the message of that
  // choice returns: a command that shows the menu again takes the links back from it.
  if (TdxBarSubMenuControl* closed = GetSubMenuControl(); closed && closed->IsFreeDeferred())
    closed->SetItemLinks(nullptr);
  if (GetSubMenuControl() || !FBarManager) return;
  orv::TObjectLinkGuard self(this);
  // Opened from inside an open popup (a drop-down button in a menu or in a toolbar's "More
  // Buttons" popup), the menu is that chain's next level: cancelling the form's modes would close
  // the popup under it.
  auto* ownerBar = dynamic_cast<TCustomdxBarControl*>(FOwnerControl);
  const Boolean nextLevel = ownerBar && ownerBar->IsPopup() && ownerBar->IsInActiveChain();
  if (TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr; form && form->HandleAllocated() && !nextLevel)
    SendMessage(form->GetHandle(), WM_CANCELMODE, 0, 0);
  if (!self.Alive()) return;
  if (!FBarManager->IsCustomizing())
    if (HWND capture = GetCapture()) {
      SendMessage(capture, 45060, 0, 0);
      ReleaseCapture();
    }
  // A bar window left active closes, unless the focus lies in its chain (an edit of a toolbar
  // being typed into whose handler shows the menu).
  TdxBarHookServices& hooks = BarHookServices();
  if (!FOwnerControl && hooks.GetActiveBarControl)
    if (TCustomdxBarControl* active = hooks.GetActiveBarControl())
      if (!(hooks.IsInActiveBarChain && hooks.IsInActiveBarChain(GetFocus()))) active->Close();
  if (!self.Alive()) return;

  TdxBarSubMenuControl* menu = CreateBarControl();
  menu->SetItemLinks(FItemLinks);
  menu->SetBounds(x, y, menu->GetWidth(), menu->GetHeight());
  menu->SetOwnerWidth(FOwnerWidth);
  menu->SetOwnerHeight(FOwnerHeight);
  if (FHasOwnerBounds) menu->SetOwnerBounds(FOwnerBounds);
  if (auto* ownerWindow = dynamic_cast<TWinControl*>(GetOwner()); ownerWindow && ownerWindow->HandleAllocated())
    menu->SetFocusWindow(ownerWindow->GetHandle());
  // Bar windows never keep the focus (they hand it on to their form): the focus goes back to the
  // form instead of to the bar window the menu dropped down from.
  if (FOwnerControl && FOwnerControl->HandleAllocated() && !ownerBar) menu->SetFocusWindow(FOwnerControl->GetHandle());
  // Dropped down from an item control, the menu is the next level of that control's bar window:
  // clicks on that window stay inside the chain, and a command of the menu closes the chain.
  if (FOwnerItemControl)
    if (TCustomdxBarControl* parent = FOwnerItemControl->GetParent(); parent && TCustomdxBarControl::IsAlive(parent))
      menu->SetParentBarControl(parent);
  menu->SetOnCloseUp(TNotifyEvent(this, &TdxBarCustomPopupMenu::MenuCloseUp));
  menu->SetOnPopup(TNotifyEvent(this, &TdxBarCustomPopupMenu::MenuPopup));
  menu->SetShowAnimation(FAnimate);
  orv::TObjectLinkGuard menuAlive(menu);
  try {
    menu->PopupSubMenuControl();
  } catch (...) {
    if (menuAlive.Alive()) menu->HideControl();
    throw;
  }
  if (!FOwnMessageLoop) return;
  // The menu's own loop: it returns once the menu has closed, handing the message that closed
  // it back to its window.
  MSG msg{};
  const auto open = [&] { return self.Alive() && FShown; };
  while (open()) {
    if (!GetBarLoopMessage(msg, open)) break;
    if (!self.Alive() || !FShown) {
      PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      break;
    }
    if (msg.message == WM_COMMAND) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

TdxBarSubMenuControl* TdxBarCustomPopupMenu::CreateBarControl() { return new TdxBarSubMenuControl(FBarManager); }

void TdxBarCustomPopupMenu::PopupEx(Integer x, Integer y, Integer ownerWidth, Integer ownerHeight, Boolean animate,
                                    const TRect* ownerBounds, Boolean ownMessageLoop, TWinControl* ownerControl) {
  FOwnerWidth = ownerWidth;
  FOwnerHeight = ownerHeight;
  FAnimate = animate;
  FHasOwnerBounds = ownerBounds != nullptr;
  if (ownerBounds) FOwnerBounds = *ownerBounds;
  FOwnMessageLoop = ownMessageLoop;
  FOwnerControl = ownerControl;
  if (ownerControl) ownerControl->FreeNotification(this);
  struct TRestore {
    TdxBarCustomPopupMenu* Menu;
    orv::TObjectLinkGuard Alive;
    ~TRestore() {
      if (!Alive.Alive()) return;
      Menu->FOwnMessageLoop = true;
      Menu->FOwnerControl = nullptr;
      Menu->FOwnerWidth = Menu->FOwnerHeight = 0;
      Menu->FAnimate = true;
      Menu->FHasOwnerBounds = false;
    }
  } restore{this, orv::TObjectLinkGuard(this)};
  Popup(x, y);
}

void TdxBarCustomPopupMenu::PopupFromCursorPos() {
  POINT cursor{};
  GetCursorPos(&cursor);
  Popup(cursor.X, cursor.Y);
}

ORV_PUBLISH(TdxBarPopupMenu) {
  using T = TdxBarPopupMenu;
  p.Property("BackgroundBitmap", &T::GetBackgroundBitmap, &T::SetBackgroundBitmap);
  p.Property("BarManager", &T::GetBarManager, &T::SetBarManager);
  p.Property("BarSize", &T::GetBarSize, &T::SetBarSize).Default(0);
  p.Property("Font", &T::GetFont, &T::SetFont).Stored(&T::GetUseOwnFont);
  p.Property("ItemLinks", &T::GetLinks);
  p.Property("ItemOptions", &T::GetItemOptions);
  p.Property("UseOwnFont", &T::GetUseOwnFont, &T::SetUseOwnFont).Default(false);
  p.Property("UseRecentItems", &T::GetUseRecentItems, &T::SetUseRecentItems).Default(false);
  p.Property("OnCloseUp", &T::GetOnCloseUp, &T::SetOnCloseUp);
  p.Property("OnPaintBar", &T::GetOnPaintBar, &T::SetOnPaintBar);
  p.Property("OnPopup", &T::GetOnPopup, &T::SetOnPopup);
}

// ==== Popup menu links ========================================================================

TdxBarPopupMenuLink::TdxBarPopupMenuLink(TCollection* collection) : TCollectionItem(collection) {}

TdxBarPopupMenuLink::~TdxBarPopupMenuLink() { SetControl(nullptr); }

// The control lets go of the link while the link still knows the other links of its collection.
void TdxBarPopupMenuLink::BeforeDestruction() {
  SetControl(nullptr);
  inherited::BeforeDestruction();
}

TdxBarManager* TdxBarPopupMenuLink::GetBarManager() const {
  auto* links = dynamic_cast<TdxBarPopupMenuLinks*>(GetCollection());
  return links ? links->GetBarManager() : nullptr;
}

void TdxBarPopupMenuLink::SetControl(TControl* value) {
  TdxBarManager* manager = GetBarManager();
  if (value && manager) {
    // Only controls of the manager's own window can have its menus.
    TWinControl* owner = manager->GetOwnerControl();
    if (!owner || (value != owner && !IsWindowInControl(owner, value))) value = nullptr;
  }
  if (value == FControl) return;
  if (FControl) {
    const TWndMethod own(this, &TdxBarPopupMenuLink::LinkWndProc);
    if (FControl->GetWindowProc() == own) {
      FControl->SetWindowProc(FPreviousWndProc);
    } else if (auto* links = dynamic_cast<TdxBarPopupMenuLinks*>(GetCollection())) {
      // Another link of the control hooked it after this one and calls this one next: it calls
      // what this one called instead, so that the control never reaches a link that is gone.
      for (Integer i = 0; i < links->GetCount(); ++i)
        if (TdxBarPopupMenuLink* other = links->GetItem(i);
            other != this && other->FControl == FControl && other->FPreviousWndProc == own)
          other->FPreviousWndProc = FPreviousWndProc;
    }
  }
  FControl = value;
  if (FControl) {
    FPreviousWndProc = FControl->GetWindowProc();
    FControl->SetWindowProc(TWndMethod(this, &TdxBarPopupMenuLink::LinkWndProc));
    if (manager) FControl->FreeNotification(manager);
  }
}

void TdxBarPopupMenuLink::SetPopupMenu(TdxBarPopupMenu* value) {
  if (value == FPopupMenu) return;
  FPopupMenu = value;
  if (value && GetBarManager()) value->FreeNotification(GetBarManager());
}

void TdxBarPopupMenuLink::ComponentRemoved(TComponent* component) {
  if (component == FControl) {
    FControl = nullptr;
    FPreviousWndProc = TWndMethod();
  }
  if (component == FPopupMenu) FPopupMenu = nullptr;
}

void TdxBarPopupMenuLink::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TdxBarPopupMenuLink*>(source);
  if (!other) {
    inherited::Assign(source);
    return;
  }
  TdxBarManager* manager = GetBarManager();
  TComponent* owner = manager ? manager->GetOwner() : nullptr;
  SetControl(owner && other->FControl ? dynamic_cast<TControl*>(owner->FindComponent(other->FControl->GetName()))
                                      : nullptr);
  SetPopupMenu(owner && other->FPopupMenu
                   ? dynamic_cast<TdxBarPopupMenu*>(owner->FindComponent(other->FPopupMenu->GetName()))
                   : nullptr);
  FProcessChildren = other->FProcessChildren;
}

void TdxBarPopupMenuLink::LinkWndProc(TMessage& message) {
  TControl* control = FControl;
  TdxBarManager* manager = GetBarManager();
  const Boolean designing = manager && manager->GetComponentState().Contains(csDesigning);
  const TContextPopupEvent own(this, &TdxBarPopupMenuLink::ContextPopup);
  if (message.Msg == WM_CONTEXTMENU && control && !designing && !(control->GetOnContextPopup() == own)) {
    FPreviousContextPopup = control->GetOnContextPopup();
    control->SetOnContextPopup(own);
    orv::TObjectLinkGuard alive(control);
    TWndMethod previous = FPreviousWndProc;
    // The menu's own loop runs inside, and program code may free this link (with its manager)
    // meanwhile: the handler the control had is put back from here, not from the link.
    struct TRestore {
      TControl* Control;
      const orv::TObjectLinkGuard& Alive;
      TContextPopupEvent Previous;
      ~TRestore() {
        if (Alive.Alive()) Control->SetOnContextPopup(Previous);
      }
    } restore{control, alive, FPreviousContextPopup};
    previous(message);
    return;
  }
  if (FPreviousWndProc) FPreviousWndProc(message);
}

void TdxBarPopupMenuLink::ContextPopup(TObject* sender, TPoint mousePos, Boolean& handled) {
  if (FPreviousContextPopup) FPreviousContextPopup(sender, mousePos, handled);
  if (handled || !FControl) return;
  // Without its children the link leaves alone a point on any child, windowed ones (an edit)
  // included.
  if (!FProcessChildren)
    if (auto* windowed = dynamic_cast<TWinControl*>(FControl); windowed && windowed->ControlAtPos(mousePos, true, true))
      return;
  Boolean allowPopup = FPopupMenu != nullptr;
  const Boolean byMouse = !(mousePos.X == -1 && mousePos.Y == -1);
  orv::TObjectLinkGuard self(FControl);
  if (FOnAction) FOnAction(this, mousePos.X, mousePos.Y, byMouse, allowPopup);
  if (!self.Alive()) return;
  if (allowPopup && FPopupMenu) {
    // A context menu asked for from the keyboard (no point) opens at the control's top left.
    const TPoint screen = FControl->ClientToScreen(mousePos);
    FPopupMenu->Popup(screen.X, screen.Y);
  }
  handled = allowPopup;
}

Boolean TdxBarPopupMenuLink::ExecuteShortCut(TShortCut shortCut) {
  Boolean allowPopup = FPopupMenu != nullptr;
  if (FOnAction) FOnAction(this, -1, -1, false, allowPopup);
  return allowPopup && FPopupMenu && FPopupMenu->GetLinks()->IsShortCut(shortCut);
}

TdxBarPopupMenuLinks::TdxBarPopupMenuLinks(TdxBarManager* owner)
    : TCollection(TdxBarPopupMenuLink::StaticClass()), FBarManager(owner) {}

TPersistent* TdxBarPopupMenuLinks::GetOwner() { return FBarManager; }

Boolean TdxBarPopupMenuLinks::ExecuteShortCut(TControl* focused, TShortCut shortCut) {
  if (!focused) return false;
  // A form placed inside a control of another form: when no link here handles the shortcut, the
  // links of that form's manager come next, and so on up. Forms a program made owners of each
  // other lead back to a manager asked already: the search ends there.
  std::vector<TdxBarManager*> asked;
  for (TdxBarPopupMenuLinks* links = this; links;) {
    if (links->ExecuteOwnShortCut(focused, shortCut)) return true;
    asked.push_back(links->FBarManager);
    TWinControl* owner = links->FBarManager ? links->FBarManager->GetOwnerControl() : nullptr;
    HWND parent = owner && owner->HandleAllocated() ? GetParent(owner->GetHandle()) : nullptr;
    TdxBarManager* next = parent ? FindComponentBarManager(FindControl(parent)) : nullptr;
    links = next && std::find(asked.begin(), asked.end(), next) == asked.end() ? next->GetPopupMenuLinks() : nullptr;
  }
  return false;
}

Boolean TdxBarPopupMenuLinks::ExecuteOwnShortCut(TControl* focused, TShortCut shortCut) {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetItem(i)->GetControl() == focused && GetItem(i)->ExecuteShortCut(shortCut)) return true;
  for (Integer i = 0; i < GetCount(); ++i) {
    TdxBarPopupMenuLink* link = GetItem(i);
    auto* windowed = dynamic_cast<TWinControl*>(link->GetControl());
    if (link->GetProcessChildren() && windowed && windowed != focused && IsWindowInControl(windowed, focused) &&
        link->ExecuteShortCut(shortCut))
      return true;
  }
  return false;
}

ORV_PUBLISH(TdxBarPopupMenuLink) {
  using T = TdxBarPopupMenuLink;
  p.Property("Control", &T::GetControl, &T::SetControl);
  p.Property("PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
  p.Property("ProcessChildren", &T::GetProcessChildren, &T::SetProcessChildren).Default(true);
  p.Property("OnAction", &T::GetOnAction, &T::SetOnAction);
}
