// The dxBar unit, continued: the common bar window that holds the item controls (its item
// controls, painting, selection, activation and closing, mouse and keys), and what all bar
// windows share: the active one, the hint window of the bars and the services the manager's
// hooks ask of them.

#include "components/bars/dxBar.h"

#include <algorithm>
#include <optional>

#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarFadingHelpers.h"
#include "components/bars/dxBarInternal.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxFading.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace orv::dxbar_internal {

Boolean PointInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

Boolean TouchesOwnerBounds(const TRect& owner, const TRect& window) {
  return ((owner.Bottom == window.Top || owner.Top == window.Bottom) && owner.Left < window.Right &&
          window.Left < owner.Right) ||
         ((owner.Right == window.Left || owner.Left == window.Right) && owner.Top < window.Bottom &&
          window.Top < owner.Bottom);
}

}  // namespace orv::dxbar_internal

using namespace orv::dxbar_internal;

namespace {

// Posted to an edit item's in-place window once its colours are chosen, when its bar window
// asks for that.
constexpr UINT WM_DXBAR_EDITCOLORNOTIFY = 0x8081;

std::vector<TCustomdxBarControl*>& LiveBarControls() {
  static std::vector<TCustomdxBarControl*> list;
  return list;
}

TCustomdxBarControl* gActiveBarControl = nullptr;

// ---- The shared hint window of the bars

TdxBarHintWindow* gHintWindow = nullptr;

Boolean ShowBarHintWindow(TdxBarManager* manager, const AnsiString& text, const AnsiString& shortCut) {
  if (!gHintWindow) gHintWindow = new TdxBarHintWindow(nullptr);
  return gHintWindow->ShowHint(manager, text, shortCut);
}
void HideBarHintWindow() {
  if (gHintWindow && gHintWindow->HandleAllocated()) ShowWindow(gHintWindow->GetHandle(), SW_HIDE);
}
Boolean IsBarHintWindowVisible() {
  return gHintWindow && gHintWindow->HandleAllocated() && IsWindowVisible(gHintWindow->GetHandle());
}
UINT BarHintShowPause() { return gHintWindow ? gHintWindow->GetShowPause() : 1000; }
UINT BarHintHidePause() { return gHintWindow ? gHintWindow->GetHidePause() : 10000; }

// ---- What the manager's hooks ask of the bar windows

TCustomdxBarControl* HookActiveBarControl() { return gActiveBarControl; }
TdxBarManager* HookBarControlManager(TCustomdxBarControl* control) {
  return control ? control->GetOwnerBarManager() : nullptr;
}
Boolean HookIsBarControlVisible(TCustomdxBarControl* control) {
  return control && control->HandleAllocated() && IsWindowVisible(control->GetHandle());
}
Boolean HookBarControlAllowsShortCuts(TCustomdxBarControl* control) { return HookIsBarControlVisible(control); }
// The selected control of a bar window when it is a windowed control whose in-place window is
// being typed into: its keys and wheel belong to that window.
TdxBarWinControl* EditingWinControl(TCustomdxBarControl* control) {
  auto* win = control ? dynamic_cast<TdxBarWinControl*>(control->GetSelectedItemControl()) : nullptr;
  return win && win->GetFocused() ? win : nullptr;
}
// The manager's selected control when its in-place window has the focus (typing is under way).
TdxBarWinControl* ManagerEditingWinControl(TdxBarManager* manager) {
  auto* win = manager ? dynamic_cast<TdxBarWinControl*>(manager->GetSelectedItem()) : nullptr;
  return win && win->GetFocused() ? win : nullptr;
}
Boolean HookActiveBarControlTakesKeys() {
  TCustomdxBarControl* active = gActiveBarControl;
  return active && active->HandleAllocated() && IsWindowEnabled(active->GetHandle()) && !active->InCustomizingMode() &&
         !EditingWinControl(active);
}
Boolean HookSendKeyToActiveBarControl(UINT message, WPARAM key, LPARAM data) {
  TCustomdxBarControl* active = gActiveBarControl;
  if (!active || !active->HandleAllocated()) return false;
  SendMessage(active->GetHandle(), message, key, data);
  return TCustomdxBarControl::IsAlive(active) && active->IsActive();
}
// A toolbar in keyboard mode takes the manager's keys itself.
Boolean HookHasFocusedBarControl(TdxBarManager* manager) { return manager && manager->GetFocusedBarControl(); }
void HookAcceleratorLinkPressed(TdxBarItemLink* link, Boolean unique) {
  TCustomdxBarControl* window = link ? link->GetBarControl() : nullptr;
  if (!window || !link->GetControl()) return;
  window->ActivateWithItem(link->GetControl());
  if (unique && TCustomdxBarControl::IsAlive(window)) window->SelectAndClick(link->GetControl(), false);
}
void HookCloseActiveBarControls() {
  if (gActiveBarControl) gActiveBarControl->Close();
}
Boolean HookIsInActiveBarChain(HWND window) {
  for (TCustomdxBarControl* c = gActiveBarControl; c; c = c->GetParentBarControl()) {
    if (c->HandleAllocated() && (c->GetHandle() == window || IsChild(c->GetHandle(), window))) return true;
    // A combo's open list is a window of its own but part of its bar window.
    if (auto* win = dynamic_cast<TdxBarWinControl*>(c->GetSelectedItemControl()); win && win->IsOwnWindow(window))
      return true;
  }
  return false;
}

// The services are installed with the first bar window, where nothing else has claimed them.
void InstallBarWindowServices() {
  TdxBarHookServices& hooks = BarHookServices();
  if (!hooks.GetActiveBarControl) hooks.GetActiveBarControl = HookActiveBarControl;
  if (!hooks.GetBarControlManager) hooks.GetBarControlManager = HookBarControlManager;
  if (!hooks.IsBarControlVisible) hooks.IsBarControlVisible = HookIsBarControlVisible;
  if (!hooks.BarControlAllowsShortCuts) hooks.BarControlAllowsShortCuts = HookBarControlAllowsShortCuts;
  if (!hooks.CloseActiveBarControls) hooks.CloseActiveBarControls = HookCloseActiveBarControls;
  if (!hooks.ActiveBarControlTakesKeys) hooks.ActiveBarControlTakesKeys = HookActiveBarControlTakesKeys;
  if (!hooks.SendKeyToActiveBarControl) hooks.SendKeyToActiveBarControl = HookSendKeyToActiveBarControl;
  if (!hooks.HasFocusedBarControl) hooks.HasFocusedBarControl = HookHasFocusedBarControl;
  if (!hooks.AcceleratorLinkPressed) hooks.AcceleratorLinkPressed = HookAcceleratorLinkPressed;
  if (!hooks.IsInActiveBarChain) hooks.IsInActiveBarChain = HookIsInActiveBarChain;
  if (!hooks.StartNavigation) hooks.StartNavigation = StartBarNavigation;
  if (!hooks.EndKeyboardNavigation) hooks.EndKeyboardNavigation = EndBarNavigation;
  InstallBarKeyTipServices();
  TdxBarHintServices& hints = BarHintServices();
  if (!hints.ShowHintWindow && !hints.HideHintWindow && !hints.IsHintWindowVisible)
    hints = TdxBarHintServices{ShowBarHintWindow, HideBarHintWindow, IsBarHintWindowVisible, BarHintShowPause,
                               BarHintHidePause};
}

}  // namespace

Boolean orv::dxbar_internal::IsBarHintWindowScreenTip() { return gHintWindow && gHintWindow->GetIsScreenTip(); }
TdxBarCustomHintViewInfo* orv::dxbar_internal::BarHintViewInfo() { return gHintWindow ? gHintWindow->GetViewInfo() : nullptr; }
void orv::dxbar_internal::HideBarHint() { HideBarHintWindow(); }

void FreeBarHintWindow() {
  orv::Free(gHintWindow);
  gHintWindow = nullptr;
}

// ==== Common bar window =======================================================================

TCustomdxBarControl::TCustomdxBarControl(TComponent* owner) : TCustomControl(owner) {
  InstallBarWindowServices();
  // The window captures the mouse itself, and a press and release is a click of an item, not
  // of the window.
  SetControlStyle(GetControlStyle() - TControlStyle{csCaptureMouse, csClickEvents});
  SetColor(clBtnFace);
  SetBounds(100, 100, 50, 30);
  SetVisible(false);
  LiveBarControls().push_back(this);
}

void TCustomdxBarControl::SetChildBarControl(TCustomdxBarControl* value) {
  if (FChildBarControl == value) return;
  TCustomdxBarControl* old = FChildBarControl;
  FChildBarControl = value;
  if (old && old->FParentBarControl == this) old->FParentBarControl = nullptr;
  if (value) {
    if (value->FParentBarControl && value->FParentBarControl != this)
      value->FParentBarControl->FChildBarControl = nullptr;
    value->FParentBarControl = this;
  }
}

void TCustomdxBarControl::SetParentBarControl(TCustomdxBarControl* value) {
  if (value)
    value->SetChildBarControl(this);
  else if (FParentBarControl)
    FParentBarControl->SetChildBarControl(nullptr);
}

void TCustomdxBarControl::BeforeDestruction() {
  FState |= 0x8;
  if (TCustomdxBarControl* child = FChildBarControl) {
    FChildBarControl = nullptr;
    child->FParentBarControl = nullptr;
    if (!child->IsDestroying()) child->Free();
  }
  if (FParentBarControl) SetParentBarControl(nullptr);
  if (FActive) SetActive(false);
  if (gActiveBarControl == this) gActiveBarControl = FPreviousActive;
  TdxBarManager* manager = GetOwnerBarManager();
  if (manager) {
    TdxBarItemControl* selected = manager->GetSelectedItem();
    if (selected && selected->GetParent() == this) manager->StoreSelectedItem(nullptr);
    manager->EndBarMouseTracking(this);
  }
  inherited::BeforeDestruction();
}

TCustomdxBarControl::~TCustomdxBarControl() {
  StopMouseTracking(this);
  DoDestroying();
  DestroyItemControls();
  if (FItemLinks && FItemLinks->GetBarControl() == this) FItemLinks->SetBarControl(nullptr);
  auto& live = LiveBarControls();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  for (TCustomdxBarControl* other : live)
    if (other->FPreviousActive == this) other->FPreviousActive = FPreviousActive;
  if (gActiveBarControl == this) gActiveBarControl = nullptr;
  // A hint asked for the window itself (its mark's) does not outlive it.
  ForgetBarHintObject(this);
  InvalidateObjectLinks(this);
  DisposeObjectField(FBackgroundCache);
  orv::Free(FCanvas);
  FreeScreenCanvas();
  FState |= 0x10;
}

void TCustomdxBarControl::FreeScreenCanvas() {
  if (FScreenCanvas) FreeAndNil(FScreenCanvas);
  if (FScreenDC) {
    ReleaseDC(nullptr, FScreenDC);
    FScreenDC = nullptr;
  }
}

Boolean TCustomdxBarControl::IsAlive(TCustomdxBarControl* control) {
  const auto& live = LiveBarControls();
  return control && std::find(live.begin(), live.end(), control) != live.end();
}

TdxBarManager* TCustomdxBarControl::GetOwnerBarManager() const {
  return dynamic_cast<TdxBarManager*>(const_cast<TCustomdxBarControl*>(this)->GetOwner());
}

void TCustomdxBarControl::SetItemLinks(TdxBarItemLinks* value) {
  if (FItemLinks == value) return;
  DestroyItemControls();
  if (FItemLinks && FItemLinks->GetBarControl() == this) FItemLinks->SetBarControl(nullptr);
  FItemLinks = value;
  if (FItemLinks) FItemLinks->SetBarControl(this);
}

TcxCanvas* TCustomdxBarControl::GetBarControlCanvas() {
  if (HandleAllocated()) {
    if (!FCanvas) FCanvas = new TcxCanvas(GetCanvas());
    FreeScreenCanvas();
    GetCanvas()->SetFont(GetFont());
    // Captions on a bar that turns them run down the bar: the canvas writes a quarter turn
    // clockwise (extents stay those of upright text).
    if (IsTextRotated()) GetCanvas()->GetFont()->SetOrientation(-900);
    return FCanvas;
  }
  if (!FScreenCanvas) {
    FScreenDC = GetDC(nullptr);
    FScreenCanvas = new TcxCanvas(FScreenDC);
  }
  FScreenCanvas->SetFont(GetFont());
  if (IsTextRotated()) FScreenCanvas->GetFont()->SetOrientation(-900);
  return FScreenCanvas;
}

TFont* TCustomdxBarControl::GetItemFont() {
  TdxBarManager* manager = GetOwnerBarManager();
  return manager ? manager->GetEditFont() : GetFont();
}

TdxBarPainter* TCustomdxBarControl::GetPainter() {
  if (FParentBarControl) return FParentBarControl->GetPainter();
  TdxBarManager* manager = GetOwnerBarManager();
  return manager ? manager->GetPainter() : nullptr;
}

TdxFader* TCustomdxBarControl::GetFader() { return GetGlobalFader(); }

Boolean TCustomdxBarControl::UsesFlatLook() {
  TdxBarPainter* painter = GetPainter();
  return painter && painter->HasFlatLook();
}

TRect TCustomdxBarControl::GetItemControlScreenRect(TdxBarItemControl* control) {
  if (!control) return TRect{};
  const TRect r = control->GetItemRect();
  if (!HandleAllocated()) return r;
  POINT corners[2] = {{r.Left, r.Top}, {r.Right, r.Bottom}};
  ::ClientToScreen(GetHandle(), &corners[0]);
  ::ClientToScreen(GetHandle(), &corners[1]);
  return TRect{corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
}

Boolean TCustomdxBarControl::InCustomizingMode() {
  TdxBarManager* manager = GetOwnerBarManager();
  return manager && manager->IsCustomizing();
}

Boolean TCustomdxBarControl::CanCustomize() {
  TdxBarManager* manager = GetOwnerBarManager();
  return manager && manager->IsDesigning();
}

Boolean TCustomdxBarControl::IsMouseOverWindow() {
  if (!HandleAllocated()) return false;
  POINT cursor{};
  GetCursorPos(&cursor);
  return WindowFromPoint(cursor) == GetHandle();
}

Integer TCustomdxBarControl::GetBehaviorFlags() { return FParentBarControl ? FParentBarControl->GetBehaviorFlags() : 19; }

Integer TCustomdxBarControl::GetItemTextSize(TdxBarItemControl* control) {
  const Integer own = control ? control->GetTextSize() : 0;
  return own ? own : FTextSize;
}

Integer TCustomdxBarControl::GetBeginGroupOffset(TdxBarItemLink* link) {
  return link->GetBeginGroup() && link->GetVisibleIndex() > 0 ? GetBeginGroupSize() : 0;
}

Integer TCustomdxBarControl::GetTextHeight() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->CalcTextHeight(GetBarControlCanvas()) : 0;
}

void TdxBarManager::RepaintBars() {
  if (IsLoading() || InDestruction()) return;
  for (Integer i = 0; i < GetBarCount(); ++i)
    if (TCustomdxBarControl* control = GetBar(i)->GetControl()) control->Repaint();
}

void TCustomdxBarControl::CalcMetrics() {
  FTextSize = GetTextHeight();
  TdxBarPainter* painter = GetPainter();
  const Integer base = painter ? painter->GetDefaultItemHeight() : 0;
  FSizeRatio = base > 0 ? std::max(1.0, double(FTextSize) / base) : 1.0;
  FMenuArrowHeight = std::max(FTextSize / 5, 4);
  // Edits and combos measure "0" in the item font, which may differ from the window's: the look's
  // text height for it and the combo arrow's width made from the width of "0".
  HDC dc = GetDC(nullptr);
  {
    TcxCanvas canvas(dc);
    canvas.SetFont(GetItemFont());
    const TSize zero = canvas.GetTextSize("0");
    FEditTextHeight = painter ? painter->CalcTextHeight(&canvas) : zero.cy + 6;
    FComboArrowWidth = painter ? painter->CalcComboArrowWidth(this, zero.cx) : zero.cx * 2 - 1;
  }
  ReleaseDC(nullptr, dc);
}

HBRUSH TCustomdxBarControl::GetBackgroundBrush() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetToolbarBrushForBar(this) : GetSysColorBrush(COLOR_BTNFACE);
}

void TCustomdxBarControl::DrawBackground(HDC dc, const TRect& rect, HBRUSH brush, TColor color) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush ? brush : GetBackgroundBrush());
}

Boolean TCustomdxBarControl::IsUpdateLocked() {
  TdxBarManager* manager = GetOwnerBarManager();
  return manager && manager->IsUpdateLocked();
}

// ---- Item controls

void TCustomdxBarControl::ExpandContainerItems() {
  if (!FExpandedLinks.empty() || !FItemLinks || !ExpandsContainerItems() || InCustomizingMode()) return;
  std::vector<TdxBarItem*> met;
  // Links without container items are left untouched: even an empty update reports a change.
  Boolean updating = false;
  try {
    for (Integer i = 0; i < FItemLinks->GetCount(); ++i) {
      TdxBarItemLink* link = FItemLinks->GetItem(i);
      auto* container = dynamic_cast<TCustomdxBarContainerItem*>(link->GetItem());
      if (!container || link->GetCanVisibleIndex() < 0) continue;
      if (!updating) FItemLinks->BeginUpdate();
      updating = true;
      const Boolean first = std::find(met.begin(), met.end(), container) == met.end();
      if (first) met.push_back(container);
      const Boolean hidden = container->HidesOwnLink();
      FExpandedLinks.push_back(TExpandedLink{link, CreateObjectLink(container), i, hidden});
      const Integer before = FItemLinks->GetCount();
      container->AddListItems(FItemLinks, i + 1, link, first);
      const Integer added = FItemLinks->GetCount() - before;
      if (hidden) {
        link->SaveRecentIndex();
        link->SetCollection(nullptr);
        i += added - 1;
      } else {
        i += added;
      }
    }
  } catch (...) {
    if (updating) FItemLinks->EndUpdate();
    throw;
  }
  if (updating) FItemLinks->EndUpdate();
}

void TCustomdxBarControl::CollapseContainerItems() {
  if (FExpandedLinks.empty()) return;
  std::vector<TExpandedLink> expanded;
  expanded.swap(FExpandedLinks);
  if (FItemLinks) FItemLinks->BeginUpdate();
  for (auto it = expanded.rbegin(); it != expanded.rend(); ++it) {
    auto* container = static_cast<TCustomdxBarContainerItem*>(it->Item->Ref);
    ReleaseObjectLink(it->Item);
    // An item freed meanwhile took its links with it.
    if (!container || !FItemLinks) continue;
    container->DeleteListItems(FItemLinks, it->Hidden ? it->Index : it->Index + 1);
    container->MarkForClear();
    if (it->Hidden) {
      it->Link->SetCollection(FItemLinks);
      it->Link->SetIndex(std::min(it->Index, FItemLinks->GetCount() - 1));
      it->Link->RestoreRecentIndex();
    }
  }
  if (FItemLinks) FItemLinks->EndUpdate();
}

void TCustomdxBarControl::CreateItemControls() {
  if (FState & 0x3 || !FItemLinks) return;
  FState |= 0x1;
  try {
    ExpandContainerItems();
    for (Integer i = 0; i < FItemLinks->GetCanVisibleItemCount(); ++i) FItemLinks->GetCanVisibleItem(i)->CreateControl();
  } catch (...) {
    FState &= ~0x1;
    throw;
  }
  FState &= ~0x1;
}

void TCustomdxBarControl::DestroyItemControls() {
  if (FState & 0x3 || !FItemLinks) return;
  // An in-place window being typed into is left before any control goes: the leave runs the
  // item's handlers, which may free the item and its link, and must not do so under the walk below.
  // They may also free this window, whose own teardown then frees the controls.
  for (Integer i = 0; i < FItemLinks->GetCount(); ++i) {
    auto* win = dynamic_cast<TdxBarWinControl*>(FItemLinks->GetItem(i)->GetControl());
    if (!win || !win->GetFocused()) continue;
    orv::TObjectLinkGuard self(this);
    win->SetFocused(false);
    if (!self.Alive()) return;
    break;
  }
  if (FState & 0x3 || !FItemLinks) return;
  FState |= 0x2;
  FViewInfos.clear();
  FTrackedLink = nullptr;
  for (Integer i = 0; i < FItemLinks->GetCount(); ++i) FItemLinks->GetItem(i)->DestroyControl();
  if (!FKeepExpanded) CollapseContainerItems();
  FState &= ~0x2;
}

void TCustomdxBarControl::RecreateItemControls() {
  const Boolean keptExpanded = FKeepExpanded;
  FKeepExpanded = ExpandsContainerItems() && !InCustomizingMode();
  // Leaving an edit as its control goes runs the item's handlers, which may free this window.
  orv::TObjectLinkGuard self(this);
  try {
    DestroyItemControls();
    if (self.Alive() && !IsDestroying()) CreateItemControls();
  } catch (...) {
    if (self.Alive()) FKeepExpanded = keptExpanded;
    throw;
  }
  if (self.Alive()) FKeepExpanded = keptExpanded;
}

Boolean TCustomdxBarControl::HasItemControl(TdxBarItemControl* control) const {
  if (!FItemLinks || !control) return false;
  for (Integer i = 0; i < FItemLinks->GetCount(); ++i)
    if (FItemLinks->GetItem(i)->GetControl() == control) return true;
  return false;
}

TdxBarItemControl* TCustomdxBarControl::GetSelectedItemControl() const {
  return FSelectedLink ? FSelectedLink->GetControl() : nullptr;
}

namespace {
// Typing the bar window could not hand over to a control made anew ends as when the focus leaves
// the edit: with AlwaysSaveText the text typed so far is stored (not into a read-only edit).
void StoreEndedTyping(TdxBarWindowItem* item, orv::TObjectLinkGuard& itemAlive, const AnsiString& typed) {
  if (!item || !itemAlive.Alive()) return;
  TdxBarManager* manager = item->GetBarManager();
  auto* edit = dynamic_cast<TdxBarEdit*>(item);
  if (manager && manager->GetAlwaysSaveText() && !(edit && edit->GetReadOnly())) item->SetText(typed);
}
}  // namespace

void TCustomdxBarControl::Refresh(Boolean recreate) {
  if (IsDestroying() || !HandleAllocated() || (FState & 0x83) || IsUpdateLocked()) return;
  FState |= 0x80;
  Boolean typingEnded = false;
  try {
    // While customizing, the control the manager has selected here is selected again once it is
    // made anew, so that the manager (and the customization form) select it too.
    TdxBarItemLink* reselect = nullptr;
    TdxBarItemLink* typing = nullptr;
    AnsiString typed;
    DWORD typedStart = 0, typedEnd = 0;
    Integer browsedIndex = -1;
    TdxBarWindowItem* typingItem = nullptr;
    TdxBarWinControl* handingOver = nullptr;
    std::optional<orv::TObjectLinkGuard> selectedAlive, reselectAlive, typingAlive, typingItemAlive;
    if (recreate) {
      TdxBarItemLink* selected = FSelectedLink;
      if (TdxBarManager* manager = GetOwnerBarManager(); manager && InCustomizingMode()) {
        TdxBarItemControl* managerSelected = manager->GetSelectedItem();
        if (managerSelected && managerSelected->GetParent() == this) {
          reselect = managerSelected->GetItemLink();
          orv::TObjectLinkGuard self(this);
          manager->SetSelectedItem(nullptr);
          if (!self.Alive()) return;
        }
        selected = nullptr;
      }
      // The user may be typing into an in-place window here when the program changes the bar
      // (a caption, a hidden item, a width): the control made anew for the same link takes the
      // typing over, with the text typed so far and the caret, instead of dropping it.
      if (TdxBarWinControl* editing = InCustomizingMode() ? nullptr : EditingWinControl(this)) {
        typing = FSelectedLink;
        editing->GetWindowText(typed);
        if (HWND window = editing->GetWindowHandle())
          SendMessage(window, EM_GETSEL, WPARAM(&typedStart), LPARAM(&typedEnd));
        // A combo browsed by the arrow keys goes on from the item it shows.
        if (auto* combo = dynamic_cast<TdxBarComboControl*>(editing)) browsedIndex = combo->GetLocalItemIndex();
        // Not stored on the way out: the typing goes on in the new control, and Escape there must
        // still leave the value as it was.
        editing->HandOverTyping(true);
        typingItem = editing->GetWindowItem();
        handingOver = editing;
      }
      // The handlers the old controls run as they go (an edit's OnExit) may free the links
      // remembered here: each is looked at again only while it lives.
      selectedAlive.emplace(selected);
      reselectAlive.emplace(reselect);
      typingAlive.emplace(typing);
      typingItemAlive.emplace(typingItem);
      FSelectedLink = nullptr;
      orv::TObjectLinkGuard self(this);
      orv::TObjectLinkGuard handingOverAlive(handingOver);
      RecreateItemControls();
      if (handingOverAlive.Alive()) handingOver->HandOverTyping(false);
      if (!self.Alive() || IsDestroying()) {
        if (self.Alive()) FState &= ~0x80;
        StoreEndedTyping(typingItem, *typingItemAlive, typed);
        return;
      }
      if (selectedAlive->Alive() && FItemLinks && FItemLinks->IndexOfLink(selected) >= 0) FSelectedLink = selected;
    }
    // What the window is laid out for (its bar's colour and picture, its dock site, the
    // painter) also decides whether it paints off screen.
    UpdateDoubleBuffered();
    UpdateLayout();
    if (reselectAlive && reselectAlive->Alive() && FItemLinks && FItemLinks->IndexOfLink(reselect) >= 0 &&
        reselect->GetControl())
      SetSelectedItemControl(reselect->GetControl());
    // The typing stops when its link is gone or no longer shows a control that takes it.
    typingEnded = typing != nullptr;
    if (typingAlive && typingAlive->Alive() && FItemLinks && FItemLinks->IndexOfLink(typing) >= 0) {
      auto* win = dynamic_cast<TdxBarWinControl*>(typing->GetControl());
      // Only a control still laid out here and still able to take the keyboard.
      if (win && win->IsEnabled() && win->AcceptsSelection() &&
          std::find(FViewInfos.begin(), FViewInfos.end(), win) != FViewInfos.end()) {
        orv::TObjectLinkGuard self(this);
        SetSelectedItemControl(win);
        if (self.Alive() && GetSelectedItemControl() == win) {
          orv::TObjectLinkGuard winAlive(win);
          win->ResumeTyping(typed, Integer(typedStart), Integer(typedEnd));
          auto* combo = dynamic_cast<TdxBarComboControl*>(win);
          if (combo && winAlive.Alive() && combo->GetFocused()) combo->StoreLocalItemIndex(browsedIndex);
          typingEnded = !winAlive.Alive() || !win->GetFocused();
        }
        if (!self.Alive()) return;
      }
    }
    if (typingEnded && typingItemAlive) {
      orv::TObjectLinkGuard self(this);
      StoreEndedTyping(typingItem, *typingItemAlive, typed);
      if (!self.Alive()) return;
    }
  } catch (...) {
    FState &= ~0x80;
    throw;
  }
  FState &= ~0x80;
  // The program took away the control being typed into: the window closes as when the focus
  // leaves the edit from outside. Left active, it would take the keys the user goes on typing as
  // its items' accelerators. Nothing here is touched afterwards: a menu frees itself.
  if (typingEnded && IsActive()) {
    Close();
    return;
  }
  // Key tips shown over the window belong to the items laid out now.
  if (recreate) GetBarNavigationController()->ItemControlsRecreated(this);
  Invalidate();
  // New controls learn which of them is under the mouse from a move at the cursor, which then
  // counts as the pointer coming in and selects as hovering does. Not while the keys move this
  // window's selection (Tab out of an edit whose OnExit changed the bar): the control under the
  // resting pointer lights up at once, and the selection stays where the keys put it.
  if (recreate && !IsMouseOutside(false)) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(GetHandle(), &cursor);
    TdxBarManager* manager = GetOwnerBarManager();
    if (FActive && manager && manager->IsSelectionChangeLocked()) {
      orv::TObjectLinkGuard self(this);
      TakeUpRestingPointer();
      if (!self.Alive() || !HandleAllocated()) return;
    } else {
      FLastMousePos = TPoint{-1, -1};
    }
    PostMessage(GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(cursor.X, cursor.Y));
  }
}

void TCustomdxBarControl::UpdateLayout() {
  CalcMetrics();
  ArrangeItemLinks();
}

void TCustomdxBarControl::ArrangeItemLinks() {
  if (!FItemLinks) return;
  FItemLinks->ClearItemRects();
  ArrangeItemRows();
  RecalcViewInfo();
}

void TCustomdxBarControl::RecalcViewInfo() {
  FViewInfos.clear();
  if (!FItemLinks) return;
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    if (link->GetControl() && !RectIsEmpty(link->GetItemRect())) FViewInfos.push_back(link->GetControl());
  }
}

TdxBarItemControl* TCustomdxBarControl::GetItemControlAtPos(const TPoint& point) {
  const Boolean customizing = InCustomizingMode();
  // While customizing nothing is hit on a window whose links may not be changed.
  if (customizing && !CanCustomize()) return nullptr;
  for (TdxBarItemControl* control : FViewInfos)
    if (PointInRect(control->GetItemRect(), point))
      return customizing && control->IgnoredInCustomizingHitTest() ? nullptr : control;
  return nullptr;
}

void TCustomdxBarControl::GetItemControlRect(TdxBarItemControl* control, TRect& rect) {
  rect = control ? control->GetItemRect() : TRect();
}

void TCustomdxBarControl::ItemControlDestroyed(TdxBarItemControl* control) {
  FViewInfos.erase(std::remove(FViewInfos.begin(), FViewInfos.end(), control), FViewInfos.end());
}

void TCustomdxBarControl::DoActivateWithItem(TCustomdxBarControl* barControl, TdxBarItemControl* control) {
  if (barControl) barControl->ActivateWithItem(control);
}

void TCustomdxBarControl::ShowNoActivate() {
  if (!HandleAllocated()) return;
  ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
  if (TdxBarItemControl* selected = GetSelectedItemControl()) selected->ParentVisibilityChanged(true);
}

void TCustomdxBarControl::SetViewState(Byte value) {
  if (InCustomizingMode() || FViewState == value) return;
  const Byte old = FViewState;
  FViewState = value;
  ViewStateChanged(old);
}

Boolean TCustomdxBarControl::ContainsScreenPoint(const TPoint& point) {
  if (!HandleAllocated()) return false;
  TdxBarManager* manager = GetOwnerBarManager();
  if (manager && manager->GetFocusedBarControl() == this) {
    RECT bounds{};
    GetWindowRect(GetHandle(), &bounds);
    return point.X >= bounds.Left && point.X < bounds.Right && point.Y >= bounds.Top && point.Y < bounds.Bottom;
  }
  if (WindowFromPoint(POINT{point.X, point.Y}) == GetHandle()) return true;
  return GetItemControlAtPos(ScreenToClient(point)) != nullptr;
}

void TCustomdxBarControl::TakeUpRestingPointer() {
  if (!HandleAllocated() || IsMouseOutside(false)) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  const TPoint screen{cursor.X, cursor.Y};
  ::ScreenToClient(GetHandle(), &cursor);
  const TPoint at{cursor.X, cursor.Y};
  orv::TObjectLinkGuard self(this);
  DoMouseEnter(at, GetItemControlAtPos(at));
  if (self.Alive()) FLastMousePos = screen;
}

void TCustomdxBarControl::MouseLeave() {
  FLastMousePos = TPoint{-1, -1};
  // Only the window its manager watches leaves here: another one already left when the mouse
  // entered the watched one.
  if (TdxBarManager* manager = GetOwnerBarManager()) {
    if (manager->GetMouseTrackingBarControl() != this) return;
    manager->EndBarMouseTracking(this);
  } else {
    StopMouseTracking(this);
  }
  if (!FClickedItemControl) DoMouseLeave();
}

void TCustomdxBarControl::DoDestroying() {
  // Told once: the listener may free what it kept for the window.
  const TNotifyEvent notify = FDestroyNotification;
  FDestroyNotification = TNotifyEvent();
  if (notify) notify(this);
}

TBitmap* TCustomdxBarControl::GetBackgroundCache() {
  if (!FBackgroundCache) FBackgroundCache = new TBitmap;
  return FBackgroundCache;
}

void TCustomdxBarControl::ResetBackgroundCache() {
  if (FBackgroundCache) FBackgroundCache->SetSize(0, 0);
}

void TdxBarControl::HideControl() {
  if (!HandleAllocated()) return;
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  if (TdxBarItemControl* selected = GetSelectedItemControl()) selected->ParentVisibilityChanged(false);
}

void TCustomdxBarControl::RepaintItemControl(TdxBarItemControl* control) {
  if (!HandleAllocated() || !control) return;
  const TRect r = control->GetItemRect();
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(GetHandle(), &rect, FALSE);
}

void TCustomdxBarControl::UpdateDoubleBuffered() {
  TdxBarManager* manager = GetOwnerBarManager();
  if (NeedsDoubleBuffering() || (manager && manager->IsAnotherManagerCustomizing())) {
    SetDoubleBuffered(true);
    return;
  }
  TdxBarPainter* painter = GetPainter();
  SetDoubleBuffered(painter && painter->NeedsDoubleBuffering());
}

// ---- Painting

void TCustomdxBarControl::Paint() {
  if (IsDestroying()) return;
  TcxCanvas* canvas = GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  DrawItemControls();
  if (TdxBarPainter* painter = GetPainter()) painter->DrawBarControlBackground(this);
  RestoreDC(dc, saved);
}

void TCustomdxBarControl::DrawItemControls() {
  HDC dc = GetBarControlCanvas()->GetHandle();
  for (TdxBarItemControl* control : FViewInfos) {
    DrawItemControl(control);
    const TRect r = control->GetItemRect();
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  }
}

void TCustomdxBarControl::DrawItemControl(TdxBarItemControl* control) {
  if (IsUpdateLocked() || (FState & 0x40)) return;
  FState |= 0x40;
  FCurrentBackgroundBrush = GetItemControlBackgroundBrush(control);
  TcxCanvas* canvas = GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  const TRect r = control->GetItemRect();
  IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  try {
    control->Paint(canvas, r, GetItemPaintKind());
    DrawCustomizingSelection(dc, control, r);
  } catch (...) {
    RestoreDC(dc, saved);
    FState &= ~0x40;
    throw;
  }
  RestoreDC(dc, saved);
  FState &= ~0x40;
}

void TCustomdxBarControl::DrawCustomizingSelection(HDC dc, TdxBarItemControl* control, const TRect& rect) {
  TdxBarItemLink* link = control->GetItemLink();
  TdxBarDesignController* controller = GetBarDesignController();
  if (!link || !controller || !(link->IsInSelection() || controller->IsLastSelected(link))) return;
  // The solid frame marks the one link that the commands act on; a focus rectangle marks a link
  // among several selected.
  if (controller->ShouldSelectDefault(link))
    DrawDoubleFrame(dc, rect, COLOR_WINDOWTEXT);
  else
    DrawDottedFocusRect(dc, rect);
}

void TCustomdxBarControl::UpdateDoubleClicks() {
  // The classic look knows no double clicks on its bars: there a second press is just a press.
  TdxBarManager* manager = GetOwnerBarManager();
  const Boolean doubleClicks = manager && (manager->GetEffectiveStyle() != bmsStandard || manager->InCustomizingMode());
  if (doubleClicks)
    SetControlStyle(GetControlStyle() + TControlStyle{csDoubleClicks});
  else
    SetControlStyle(GetControlStyle() - TControlStyle{csDoubleClicks});
}

void TCustomdxBarControl::CreateWnd() {
  UpdateDoubleClicks();
  inherited::CreateWnd();
  UpdateFont();
  CalcMetrics();
  CreateItemControls();
  UpdateDoubleBuffered();
}

void TCustomdxBarControl::DestroyWnd() {
  if (FItemLinks)
    for (Integer i = 0; i < FItemLinks->GetCount(); ++i)
      if (TdxBarItemControl* control = FItemLinks->GetItem(i)->GetControl()) control->ParentChanged();
  DestroyItemControls();
  inherited::DestroyWnd();
}

void TCustomdxBarControl::Resize() {
  inherited::Resize();
  // A popup-style window lets its look shape the window (its region) for the new size.
  if (!IsDestroying() && HandleAllocated() && IsPopupStyle())
    if (TdxBarPainter* painter = GetPainter()) {
      TRect bounds{0, 0, GetWidth(), GetHeight()};
      painter->AdjustPopupWindow(GetHandle(), bounds, true);
    }
  if (!IsDestroying() && HandleAllocated() && !(FState & 0x83)) {
    ArrangeItemLinks();
    Invalidate();
  }
}

// ---- Selection

void TCustomdxBarControl::SetSelectedItemControl(TdxBarItemControl* control) {
  if (!HandleAllocated() || IsDestroying() || GetSelectedItemControl() == control) return;
  orv::TObjectLinkGuard self(this);
  TdxBarItemControl* old = GetSelectedItemControl();
  // Moving from one control to another, an in-place window that loses the focus leaves it for
  // the next control instead of handing it back to the form in the middle of the move.
  TdxBarManager* manager = old && control ? GetOwnerBarManager() : nullptr;
  orv::TObjectLinkGuard managerAlive(manager);
  orv::TObjectLinkGuard oldAlive(old);
  orv::TObjectLinkGuard newAlive(control);
  if (manager) manager->LockFocusChange();
  try {
    if (old && old->IsActive()) old->ControlInactivate(true);
    // Leaving the old control runs its item's handlers, which may make the controls anew and free
    // the one to be selected: nothing is selected then.
    if (self.Alive() && (!control || newAlive.Alive())) {
      // A menu opened from the keyboard appears at once, whatever an earlier hover armed.
      if (auto* buttonLike = dynamic_cast<TdxBarButtonLikeControl*>(control)) buttonLike->SetShowAnimation(false);
      if (control) control->SetSelectedByMouse(false);
      ChangeSelection(control);
    }
  } catch (...) {
    if (manager && managerAlive.Alive()) manager->UnlockFocusChange();
    throw;
  }
  if (manager && managerAlive.Alive()) {
    manager->UnlockFocusChange();
    if (auto* win = oldAlive.Alive() ? dynamic_cast<TdxBarWinControl*>(old) : nullptr;
        win && !manager->IsFocusChangeLocked())
      win->FinishFocusHandBack();
  }
  // The window hears of the control it has selected once the move is over.
  if (control && self.Alive() && newAlive.Alive()) SelectionChanged(control);
}

void TCustomdxBarControl::SelectItemControlByMouse(TdxBarItemControl* control) {
  if (!HandleAllocated() || IsDestroying() || GetSelectedItemControl() == control) return;
  // The pointer does not take the selection from an in-place window being typed in.
  if (EditingWinControl(this)) return;
  orv::TObjectLinkGuard self(this);
  TdxBarItemControl* old = GetSelectedItemControl();
  if (old && old->IsActive()) old->ControlInactivate(false);
  if (!self.Alive()) return;
  if (control) control->SetSelectedByMouse(true);
  ChangeSelection(control);
  if (!self.Alive()) return;
  if (TdxBarItemControl* selected = GetSelectedItemControl()) {
    // A menu that could not take the item being dragged does not open under it.
    if (TdxBarDragInfo* drag = GetActiveBarDrag(); drag && drag->GetItem() && selected->HasDropDown()) {
      TdxBarItemLinks* links = selected->GetItem() ? selected->GetItem()->GetItemLinks() : nullptr;
      AnsiString error;
      if (links && !links->CanContainItem(drag->GetItem(), error)) return;
    }
    if (auto* buttonLike = dynamic_cast<TdxBarButtonLikeControl*>(selected)) buttonLike->SetShowAnimation(true);
    selected->ControlActivate(false, true);
  }
}

namespace {
// The chain of windows opened from a popup menu that hands its hints to the application.
Boolean PassesHintsToApplication(TCustomdxBarControl* window) {
  while (window->GetParentBarControl()) window = window->GetParentBarControl();
  if (!dynamic_cast<TdxBarSubMenuControl*>(window) || !window->GetItemLinks()) return false;
  auto* popup = dynamic_cast<TdxBarCustomPopupMenu*>(window->GetItemLinks()->GetOwnerComponent());
  return popup && popup->PassesHintsToApplication();
}
}  // namespace

void TCustomdxBarControl::ChangeSelection(TdxBarItemControl* control) {
  TdxBarItemControl* old = GetSelectedItemControl();
  if (old == control) return;
  FSelectedLink = control ? control->GetItemLink() : nullptr;
  TdxBarManager* manager = GetOwnerBarManager();
  if (manager && InCustomizingMode()) {
    // The manager knows the control being customized, whichever way it was selected.
    orv::TObjectLinkGuard self(this);
    manager->SetSelectedItem(control);
    if (!self.Alive()) return;
  } else if (manager && !manager->IsCustomizing()) {
    manager->StoreSelectedItem(control);
  }
  // An open "More Buttons" popup looks a moment later whether the selection stayed elsewhere.
  if (TdxBarQuickControl* quick = TdxBarQuickControl::GetOpenQuickControl())
    if (control && quick != this && !quick->IsActive()) quick->StartHidingTimer();
  RepaintItemControl(old);
  RepaintItemControl(control);
  // A cursor a control's zone asked for (an item being sized, a caption to drag) goes with it.
  if (!control) SetCursorKind(crDefault);
  // A toolbar that loses its selection asks too, so that the hint of the item left (pending or
  // shown) goes; not while its mark is hot or open, which has a hint of its own.
  auto* toolbar = dynamic_cast<TdxBarControl*>(this);
  if (manager && (control || GetKind() == 2 || (toolbar && toolbar->GetMarkState() == 0)))
    manager->ActivateHint(true, AnsiString(), control);
  AnsiString hint;
  if (control && (control->IsEnabled() || (manager && manager->GetShowHintForDisabledItems()))) {
    hint = control->GetHint();
    const size_t bar = hint.find('|');
    if (bar != AnsiString::npos) hint = hint.substr(bar + 1);
  }
  SetHint(hint);
  if (Application && PassesHintsToApplication(this)) Application->SetHint(hint);
}

void TCustomdxBarControl::ClickItemControl(TdxBarItemControl* control) {
  if (!control || !control->IsEnabled() || !control->CanPress()) return;
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard item(control);
  // Leaving an edit for the new selection runs its item's handlers, which may make the controls anew.
  SetSelectedItemControl(control);
  if (!self.Alive() || !item.Alive()) return;
  if (TdxBarManager* manager = GetOwnerBarManager()) manager->HideHint();
  // A click opens a menu animated even when the pointer never rested on the item first.
  if (auto* buttonLike = dynamic_cast<TdxBarButtonLikeControl*>(control)) buttonLike->SetShowAnimation(true);
  control->ControlClick(true);
  if (!self.Alive() || !item.Alive()) return;
  control->Invalidate();
  // A plain button's flag must not outlive the click (a drop-down part opened later by key).
  if (HasItemControl(control))
    if (auto* button = dynamic_cast<TdxBarButtonControl*>(GetSelectedItemControl())) button->SetShowAnimation(false);
}

void TCustomdxBarControl::SelectNextLink(Boolean forward) {
  if (!FItemLinks || FViewInfos.empty()) return;
  const Integer count = Integer(FViewInfos.size());
  Integer index = -1;
  for (Integer i = 0; i < count; ++i)
    if (FViewInfos[size_t(i)] == GetSelectedItemControl()) index = i;
  // With nothing selected either direction starts at the first item.
  for (Integer step = 0; step < count; ++step) {
    index = index < 0 ? 0 : (index + (forward ? 1 : count - 1)) % count;
    TdxBarItemControl* control = FViewInfos[size_t(index)];
    if (control->AcceptsSelection() && control->IsEnabled()) {
      SetSelectedItemControl(control);
      return;
    }
  }
}

// ---- Activation and closing

// Asked also while the window's handle is gone with its form's (the form being freed): a window
// without a handle is not made one for the question.
Boolean TCustomdxBarControl::CanActivate() {
  return IsBarApplicationActive() || (HandleAllocated() && IsWindowEnabled(GetHandle())) || InCustomizingMode();
}

void TCustomdxBarControl::SetActiveState(Boolean value) {
  if (TdxBarManager* manager = GetOwnerBarManager()) manager->HideHint();
  if (value == FActive) return;
  // A window that could not be activated now (the program in the background and the window
  // disabled) keeps its state, except that while the bars are customized it may always let go.
  if (!CanActivate() && (value || !InCustomizingMode())) return;
  SetActive(value);
}

void TCustomdxBarControl::SetActive(Boolean value) {
  if (value) {
    FActive = true;
    FClosedByEscape = false;
    // The first window of a chain decides whether its menus show all their items: while the bars
    // are customized every item must be there to be moved.
    if (!gActiveBarControl) TdxBarSubMenuControl::SetShowFullMenus(InCustomizingMode());
    FPreviousActive = gActiveBarControl;
    gActiveBarControl = this;
    if (!InCustomizingMode() && FItemLinks) FItemLinks->UpdateActions();
    return;
  }
  FActive = false;
  FPressedDownMode = false;
  if (InCustomizingMode()) {
    // The link stays the manager's (and the customization form's) selection: only this window
    // stops showing it as its own.
    TdxBarItemControl* old = GetSelectedItemControl();
    FSelectedLink = nullptr;
    if (!IsDestroying()) RepaintItemControl(old);
  } else if (!IsDestroying()) {
    orv::TObjectLinkGuard self(this);
    SetSelectedItemControl(nullptr);
    // Leaving an edit runs its item's handlers, which may free this window (a popup menu freed by
    // its edit's OnExit): its teardown has left the chain already.
    if (!self.Alive()) return;
  }
  if (gActiveBarControl == this) gActiveBarControl = FPreviousActive;
  if (gActiveBarControl && (!IsAlive(gActiveBarControl) || !gActiveBarControl->FActive)) gActiveBarControl = nullptr;
  // The keyboard's hold ends with the chain it held: a window activated later by other means
  // (a popup the program opens) must not be taken for one the keyboard activated.
  if (!gActiveBarControl) GetBarNavigationController()->LeaveNavigationMode();
}

void TCustomdxBarControl::ActivateWithItem(TdxBarItemControl* control) {
  SetSelectedItemControl(control);
  SetActiveState(true);
}

void TCustomdxBarControl::Deactivate() {
  SetSelectedItemControl(nullptr);
  SetActiveState(false);
}

TCustomdxBarControl* TCustomdxBarControl::GetPreviousInChain(TCustomdxBarControl* window) {
  TCustomdxBarControl* parent = window ? window->FParentBarControl : nullptr;
  if (parent && window->IsInPopupChain() && !parent->IsInPopupChain()) return nullptr;
  return parent;
}

Boolean TCustomdxBarControl::IsInActiveChain() {
  if (!gActiveBarControl) return true;
  // A popup (the "More Buttons" popup, a customizing menu) keeps the window under it out of the
  // chain: that window takes no mouse input while the popup is active.
  for (TCustomdxBarControl* c = gActiveBarControl; c; c = GetPreviousInChain(c))
    if (c == this) return true;
  return false;
}

void TCustomdxBarControl::Close() {
  if (FState & 0x20) return;
  FState |= 0x20;
  orv::TObjectLinkGuard self(this);
  DoClose();
  if (self.Alive()) FState &= ~0x20;
}

void TCustomdxBarControl::DoClose() {
  orv::TObjectLinkGuard self(this);
  SetActiveState(false);
  if (self.Alive() && FParentBarControl && !FClosedByEscape) FParentBarControl->Close();
}

void TCustomdxBarControl::SelectOrClose(TdxBarItemControl* control) {
  if (GetBehaviorFlags() & 0x2)
    ChangeSelection(control);
  else
    CloseByEscape();
}

void TCustomdxBarControl::CloseByEscape() {
  FClosedByEscape = true;
  Close();
}

Boolean TCustomdxBarControl::AcceptsMouseMessage(TdxBarManager* manager, HWND window) {
  TdxBarManager* own = GetOwnerBarManager();
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  if (own && own->IsCustomizing() && manager && form && manager->GetOwner() == form &&
      (!HandleAllocated() || window != GetHandle()))
    return true;
  TdxBarItemControl* selected = GetSelectedItemControl();
  return !selected || selected->CanDeactivateFor(manager);
}

Boolean TCustomdxBarControl::CanDeactivateChain() {
  if (TdxBarItemControl* selected = GetSelectedItemControl(); selected && !selected->CanDeactivate()) return false;
  return !FChildBarControl || FChildBarControl->CanDeactivateChain();
}

Boolean TCustomdxBarControl::ItemLinkAtPos(const TPoint& point, TdxBarItemLink*& link, Boolean& vertical,
                                           Boolean& before, Boolean& onSeparator) {
  link = nullptr;
  before = false;
  onSeparator = false;
  vertical = GetDrawVertical();
  for (TdxBarItemControl* control : FViewInfos) {
    if (!control->GetItemLink() || !control->IsCustomizable()) continue;
    const TRect own = GetItemDrawRect(control);
    TRect separator;
    const Boolean hasSeparator = GetItemSeparatorRect(control, separator);
    const Boolean onOwn = PointInRect(own, point);
    if (!onOwn && !(hasSeparator && PointInRect(separator, point))) continue;
    link = control->GetItemLink();
    TRect rect = own;
    if (!onOwn) {
      onSeparator = true;
      rect = separator;
      // A separator above the link (a new row, a menu's group line) is crossed top to bottom.
      if (point.Y < own.Top) vertical = true;
    }
    before = vertical ? point.Y - rect.Top < rect.Bottom - point.Y : point.X - rect.Left < rect.Right - point.X;
    return true;
  }
  return false;
}

// ---- Mouse and keys

Boolean TCustomdxBarControl::IsMouseOutside(Boolean checkLastPosition) {
  if (InCustomizingMode()) return true;
  POINT cursor{};
  GetCursorPos(&cursor);
  if (checkLastPosition && cursor.X == FLastMousePos.X && cursor.Y == FLastMousePos.Y) return true;
  if (!HandleAllocated()) return true;
  RECT window{};
  GetWindowRect(GetHandle(), &window);
  return !(cursor.X >= window.Left && cursor.X < window.Right && cursor.Y >= window.Top && cursor.Y < window.Bottom);
}

void TCustomdxBarControl::DoMouseEnter(const TPoint& point, TdxBarItemControl* control) {
  if (control) control->MouseEnter(point.X, point.Y);
  FTrackedLink = control ? control->GetItemLink() : nullptr;
  // The leaving is watched from now on, also when no message tells the window of it.
  orv::TObjectLinkGuard self(this);
  if (TdxBarManager* manager = GetOwnerBarManager())
    manager->BeginBarMouseTracking(this);
  else
    StartMouseTracking(this, GetClientRect(), this);
  if (!self.Alive()) return;
  SetViewState(1);
}

void TCustomdxBarControl::DoMouseMove(TShiftState shift, const TPoint& point, TdxBarItemControl* control) {
  // A move that did not move the pointer (one posted at the cursor) leaves the selection as the
  // keyboard made it.
  if (IsMouseOutside(true)) return;
  // Hot tracking of the item under the mouse.
  TdxBarItemLink* link = control ? control->GetItemLink() : nullptr;
  if (link != FTrackedLink) {
    if (FTrackedLink && FTrackedLink->GetControl()) FTrackedLink->GetControl()->MouseLeave();
    FTrackedLink = link;
    if (control) control->MouseEnter(point.X, point.Y);
  }
  if (control) control->MouseMove(point.X, point.Y);
  if (ManagerEditingWinControl(GetOwnerBarManager())) return;
  if (control && !control->CanSelectByMouse()) control = nullptr;
  if (FClickedItemControl) return;
  // Over no item (a group gap, a border) the selection stays while it has a menu open: the menu
  // it opened must not close because the pointer crossed an empty spot on the way to it.
  if (!control && FChildBarControl) return;
  if (GetKind() == 0 && FActive && !control) return;
  SelectItemControlByMouse(control);
}

void TCustomdxBarControl::DoMouseLeave() {
  FLastMousePos = TPoint{-1, -1};
  SetViewState(0);
  if (FTrackedLink && FTrackedLink->GetControl()) FTrackedLink->GetControl()->MouseLeave();
  FTrackedLink = nullptr;
  if (FClickedItemControl || !FSelectedLink) return;
  TdxBarItemControl* selected = GetSelectedItemControl();
  if (selected && !selected->IsDroppedDown() && !InCustomizingMode()) SelectItemControlByMouse(nullptr);
}

void TCustomdxBarControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  const TPoint point{x, y};
  TdxBarItemControl* control = GetItemControlAtPos(point);
  if (shift.Contains(ssDouble)) {
    if (control && control == GetSelectedItemControl() && control->CanDoubleClick()) {
      DoubleClickItemControl(control);
      return;
    }
    // Any other double click is the second press it is.
    shift -= TShiftState{ssDouble};
  }
  if (InCustomizingMode()) {
    PressCustomizedItemControl(control, button, shift, point);
    return;
  }
  if (FLastMousePos.X == -1 && !InCustomizingMode()) DoMouseEnter(point, control);
  if (control) control->MouseDown(button, shift, x, y);
  if (button == mbRight) {
    // A right press elsewhere than on the selected control takes the keyboard from a toolbar
    // activated for it; the window's context menu comes after that.
    orv::TObjectLinkGuard self(this);
    orv::TObjectLinkGuard pressed(control);
    if (control != GetSelectedItemControl()) DeactivateIfFocused();
    if (self.Alive() && AllowsContextMenu(true)) OpenItemContext(pressed.Alive() ? control : nullptr);
    return;
  }
  if (button == mbLeft && control && control->IsEnabled() && control->CanPress()) {
    orv::TObjectLinkGuard self(this);
    orv::TObjectLinkGuard pressed(control);
    // Toolbars and the mark's popup take the keyboard with the press.
    if (GetKind() != 2 && !FActive) SetActiveState(true);
    if (!self.Alive() || !pressed.Alive()) return;
    ClickItemControl(control);
    if (!self.Alive() || !pressed.Alive()) return;
    // A toolbar button holds the mouse until the release: it looks pressed only under the pointer
    // and a release elsewhere runs nothing. A press in a menu, or one that opened a menu, leaves
    // the mouse free: with the button still down the pointer moves into the menu, lights up the
    // item under it, and the release over an item runs that item.
    if (GetKind() != 2 && !control->IsDroppedDown() && GetSelectedItemControl() == control) {
      FClickedItemControl = control;
      SetCapture(GetHandle());
    }
  }
}

void TCustomdxBarControl::DoubleClickItemControl(TdxBarItemControl* control) {
  TdxBarManager* manager = GetOwnerBarManager();
  if (manager && manager->IsDesigning()) {
    if (TdxBarItem* item = control->GetItem()) item->ActivateInDesigner();
    return;
  }
  if (!control->WantsDoubleClick()) {
    control->DoubleClick();
    return;
  }
  // A sub item's menu that keeps its rarely used items back shows them all.
  TdxBarItem* item = control->GetItem();
  TdxBarItemLinks* links = item ? item->GetItemLinks() : nullptr;
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(links ? links->GetBarControl() : nullptr))
    if (menu->IsMarkVisible()) menu->SetMarkState(2);
}

// While the bars are customized a press selects the link under the mouse (Shift adds it to the
// selection or takes it out) and a left press may start dragging it.
void TCustomdxBarControl::PressCustomizedItemControl(TdxBarItemControl* control, TMouseButton button,
                                                     TShiftState shift, const TPoint& point) {
  // On a window whose links may not be changed the hit test finds no link: the press selects
  // what the window shows its links for, as a press beside them does.
  // A link of another manager's item is left as it is: neither selected nor dragged.
  if (control && !control->IsCustomizable()) return;
  TdxBarItemLink* link = control ? control->GetItemLink() : nullptr;
  TdxBarManager* manager = GetOwnerBarManager();
  if (!manager || (control && !link)) return;
  const Boolean pressedOnSelected = control && manager->GetSelectedItem() == control;
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard pressed(control);
  IdxBarSelectableItem* object = link;
  if (!control) {
    if (GetKind() == 0) SetPressedDownMode(false);
    // A press beside the links selects what the window shows them for: a toolbar its bar, a
    // menu the link that opened it (else its sub item or popup menu).
    TdxBarItemLink* opening = FParentBarControl ? FParentBarControl->GetSelectedLink() : nullptr;
    object = opening ? opening : QuerySelectableItem(FItemLinks ? FItemLinks->GetOwner() : nullptr);
    if (!object) return;
  } else {
    // The window takes the keyboard with the pressed link selected.
    DoActivateWithItem(this, control);
    if (!self.Alive() || !pressed.Alive()) return;
  }
  if (button == mbLeft) {
    if (GetViewInfoCount() == 0) return;
    if (control && GetSelectedItemControl() == control) {
      // A left press on the selected link toggles it: a sub item's menu opens, the next press
      // closes it.
      if (control->IsActive())
        control->ControlInactivate(true);
      else
        control->ControlActivate(true, true);
      if (!self.Alive() || !pressed.Alive()) return;
      manager->SetSelectedItem(control);
      if (!self.Alive()) return;
    }
  } else if (button == mbRight) {
    // A right press leaves the selected control inactive (an edit stops editing, a menu closes)
    // before the link's menu opens; Shift does not count for it.
    if (TdxBarItemControl* selected = GetSelectedItemControl(); selected && selected->IsActive())
      selected->ControlInactivate(true);
    if (!self.Alive() || (control && !pressed.Alive())) return;
    if (control && GetSelectedItemControl() == control) manager->SetSelectedItem(control);
    SetSelectedItemControl(control);
    if (!self.Alive() || (control && !pressed.Alive())) return;
  }
  TdxBarDesignController* controller = GetBarDesignController();
  if (!controller) return;
  Integer operation = 2;
  if (button == mbRight)
    operation = object->IsInSelection() && !controller->HasComplexSelection(manager) ? 0 : 2;
  else if (shift.Contains(ssShift) && !shift.Contains(ssCtrl))
    operation = object->IsInSelection() ? 1 : 0;
  controller->SelectSelectableItem(object, operation);
  if (!link) return;
  if (self.Alive() && button == mbLeft && HandleAllocated())
    StartItemDrag(point, link, pressedOnSelected && pressed.Alive());
  // A right press opens the link's customizing menu.
  if (self.Alive() && button == mbRight && pressed.Alive() && AllowsContextMenu(true)) OpenItemContext(control);
}

void TCustomdxBarControl::StartItemDrag(const TPoint& point, TdxBarItemLink* link, Boolean pressedOnSelected) {
  BeginPendingItemDrag(this, link, point);
}

void TCustomdxBarControl::DeactivateIfFocused() {
  TdxBarManager* manager = GetOwnerBarManager();
  if (manager && manager->GetFocusedBarControl() == this) Deactivate();
}

Boolean TCustomdxBarControl::AllowsContextMenu(Boolean onPress) {
  const Boolean ownMenuOnRelease = (GetBehaviorFlags() & 0x100) != 0;
  const Boolean onPressAllowed = (!ownMenuOnRelease && !IsInPopupChain()) || InCustomizingMode();
  return onPress ? onPressAllowed : ownMenuOnRelease && !onPressAllowed;
}

void TCustomdxBarControl::OpenItemContext(TdxBarItemControl* control) {
  // Only a link selected for customizing has a menu of its own.
  TdxBarItemLink* link = control ? control->GetItemLink() : nullptr;
  TdxBarDesignController* controller = GetBarDesignController();
  if (!link || !controller || !InCustomizingMode()) return;
  controller->ShowLinkMenu(this, link);
}

void TCustomdxBarControl::SetCursorKind(TCursor kind) {
  if (GetCursor() == kind) return;
  SetCursor(kind);
  // The pointer over the window takes the new cursor at once, not at its next move, wherever the
  // window answers its hit test as client area (a menu's detach caption in its frame does too).
  if (!Screen || !IsMouseOverWindow()) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  if (SendMessage(GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(cursor.X, cursor.Y)) == HTCLIENT)
    ::SetCursor(Screen->GetCursors(kind));
}

void TCustomdxBarControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  if (IsDestroying()) return;
  const TPoint point{x, y};
  // A press on a customized link turns into its drag once the mouse moves far enough.
  if (ContinuePendingItemDrag(this, point)) return;
  TdxBarItemControl* control = GetItemControlAtPos(point);
  if (FLastMousePos.X == -1 && !IsMouseOutside(true)) DoMouseEnter(point, control);
  orv::TObjectLinkGuard self(this);
  if (!IsMouseOutside(false)) DoMouseMove(shift, point, control);
  if (!self.Alive()) return;
  if (IsMouseOutside(false)) {
    if (!FClickedItemControl) DoMouseLeave();
  } else {
    POINT cursor{};
    GetCursorPos(&cursor);
    FLastMousePos = TPoint{cursor.X, cursor.Y};
  }
  if (FClickedItemControl) RepaintItemControl(FClickedItemControl);
}

void TCustomdxBarControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseUp(button, shift, x, y);
  if (button == mbRight) {
    // Only a window that keeps its context menu for the release opens it here.
    if (AllowsContextMenu(false) && !IsMouseOutside(false)) OpenItemContext(GetItemControlAtPos(TPoint{x, y}));
    return;
  }
  if (button != mbLeft) return;
  if (CancelPendingItemDrag(this)) return;
  TdxBarItemControl* clicked = FClickedItemControl;
  FClickedItemControl = nullptr;
  if (clicked && GetCapture() == GetHandle()) ReleaseCapture();
  // The release runs the selected item under the pointer, whichever window had the press: the
  // press may have opened this menu from its parent window.
  const TPoint point{x, y};
  const TRect client = GetClientRect();
  TdxBarItemControl* control = PointInRect(client, point) && FActive ? GetItemControlAtPos(point) : nullptr;
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard clickedAlive(clicked);
  if (control && control->IsEnabled() && control == GetSelectedItemControl() && !InCustomizingMode() &&
      control->CanPress()) {
    control->ExecuteClick(true);
  } else if (control && !control->IsEnabled() && control != GetSelectedItemControl() && !InCustomizingMode() &&
             control->CanPress() && GetKind() == 0) {
    // A click on a disabled item of a toolbar in keyboard mode ends that mode, unless the selected
    // button's menu is open (the click then belongs to the menu's closing).
    auto* button = dynamic_cast<TdxBarButtonControl*>(GetSelectedItemControl());
    if (!button || !button->IsDroppedDown()) Close();
  }
  if (!clicked) return;
  // A press that opened a menu leaves the chain open, and so does a click on an item that keeps
  // the menus open (a quick-customization entry, a button that does not close its submenu).
  const Boolean opened = clickedAlive.Alive() && (clicked->IsDroppedDown() || !clicked->CanCloseMenusOnClick());
  if (self.Alive() && !opened) Close();
  if (self.Alive()) {
    // The item under the mouse is hot again once the click is over.
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(GetHandle(), &cursor);
    FLastMousePos = TPoint{-1, -1};
    TdxBarItemControl* under = GetItemControlAtPos(TPoint{cursor.X, cursor.Y});
    if (!IsMouseOutside(false)) DoMouseMove(shift, TPoint{cursor.X, cursor.Y}, under);
  }
}

void TCustomdxBarControl::SelectEdgeLink(Boolean last) {
  if (!FItemLinks) return;
  // The first or last of the links shown whole (in a menu: of all its shown links, also those
  // scrolled out of sight) whose control takes the selection.
  TdxBarItemLink* link = last ? FItemLinks->GetLastSelectableLink() : FItemLinks->GetFirstSelectableLink();
  if (TdxBarItemControl* control = link ? link->GetControl() : nullptr) SetSelectedItemControl(control);
}

namespace {
// The modifiers of the key being handled. The keys come through the keyboard hook, which may have
// taken the modifier's own message before the thread's key state saw it: the physical state
// counts too.
TShiftState BarKeyShiftState() {
  TShiftState shift = GetHookShiftState();
  if (GetAsyncKeyState(VK_SHIFT) < 0) shift += TShiftState{ssShift};
  if (GetAsyncKeyState(VK_CONTROL) < 0) shift += TShiftState{ssCtrl};
  return shift;
}
}  // namespace

TdxBarItemLink* TCustomdxBarControl::FindLinkByKey(Word key, TShiftState shift, Boolean& several,
                                                  TdxBarItemLink* start) {
  several = false;
  if (!FItemLinks) return nullptr;
  TdxBarItemLink* link = FItemLinks->FindAcceleratorLink(key, shift, start);
  if (!link || !link->GetItem() || !link->GetItem()->GetEnabled()) return nullptr;
  TdxBarItemLink* next = FItemLinks->FindAcceleratorLink(key, shift, link);
  several = next && next != link;
  return link;
}

void TCustomdxBarControl::SelectAndClick(TdxBarItemControl* control, Boolean selectOnly) {
  SetSelectedItemControl(control);
  if (!selectOnly && HandleAllocated()) SendMessage(GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
}

// Keys while the window is the focused bar window: the arrows, Tab, Home and End move the
// selection (along the column on vertical windows), Alt closes, a letter finds its item.
namespace {

// The first control of a bar window the keyboard may select, in the order of its links.
TdxBarItemControl* FirstSelectableControl(TCustomdxBarControl* window) {
  TdxBarItemLinks* links = window ? window->GetItemLinks() : nullptr;
  if (!links) return nullptr;
  for (Integer i = 0; i < links->GetCount(); ++i)
    if (TdxBarItemControl* control = links->GetItem(i)->GetControl())
      if (control->AcceptsSelection() && control->IsEnabled()) return control;
  return nullptr;
}

// Ctrl+Tab: the keyboard moves on to the next toolbar (of this manager, then of the other
// managers that have bars) that has something to select; around the ring back to the start
// nothing changes.
void SelectNextToolbar(TCustomdxBarControl* window, Boolean forward) {
  TCustomdxBarControl* root = window;
  while (root->GetParentBarControl()) root = root->GetParentBarControl();
  auto* toolbar = dynamic_cast<TdxBarControl*>(root);
  TdxBar* start = toolbar ? toolbar->GetBar() : nullptr;
  TdxBarManager* manager = toolbar ? toolbar->GetOwnerBarManager() : nullptr;
  if (!start || !manager || !manager->GetBars()) return;
  TdxBarManagerList* managers = dxBarManagerList();
  Integer index = start->GetIndex();
  for (;;) {
    index += forward ? 1 : -1;
    if (index < 0 || index >= manager->GetBars()->GetCount()) {
      // On to the next manager in the global list that has bars.
      const Integer count = managers->GetCount();
      Integer m = managers->IndexOf(manager);
      if (m < 0 || count == 0) return;
      TdxBarManager* next = nullptr;
      for (Integer step = 0; step < count && !next; ++step) {
        m = (m + (forward ? 1 : count - 1)) % count;
        TdxBarManager* candidate = managers->GetManager(m);
        if (candidate && candidate->GetBars() && candidate->GetBars()->GetCount() > 0) next = candidate;
      }
      if (!next) return;
      manager = next;
      index = forward ? 0 : manager->GetBars()->GetCount() - 1;
    }
    TdxBar* bar = manager->GetBars()->GetItem(index);
    if (bar == start) return;
    TCustomdxBarControl* target = bar->GetControl();
    if (TdxBarItemControl* first = FirstSelectableControl(target)) {
      orv::TObjectLinkGuard targetAlive(target);
      orv::TObjectLinkGuard firstAlive(first);
      {
        // The keys move the selection: the bar under the resting pointer, to which the toolbar
        // letting go posts a move, must not take it from them.
        TdxBarManager* locked = root->GetOwnerBarManager();
        orv::TObjectLinkGuard lockedAlive(locked);
        if (locked) locked->LockSelectionChange();
        struct TUnlock {
          TdxBarManager* Manager;
          orv::TObjectLinkGuard& Alive;
          ~TUnlock() {
            if (Manager && Alive.Alive()) Manager->UnlockSelectionChange();
          }
        } unlock{locked, lockedAlive};
        // Key tips shown over the window the keyboard leaves go with it: a letter typed next
        // belongs to the toolbar it comes to.
        GetBarNavigationController()->HideKeyTips();
        if (!targetAlive.Alive() || !firstAlive.Alive()) return;
        if (root->IsActive()) root->Deactivate();
        if (targetAlive.Alive() && firstAlive.Alive()) TCustomdxBarControl::DoActivateWithItem(target, first);
      }
      return;
    }
  }
}

}  // namespace

void TCustomdxBarControl::HandleKeyDown(TMessage& message) {
  orv::TObjectLinkGuard self(this);
  if (!gActiveBarControl) return;
  const Word received = Word(message.WParam);
  Word key = received;
  // On a window docked at the side the arrows turn with it, also for the item that is offered
  // the key (Right opens the drop-down that Down opens on a horizontal toolbar).
  Word turned = received;
  if (IsVertical()) {
    if (received == VK_LEFT) turned = VK_UP;
    else if (received == VK_UP) turned = VK_LEFT;
    else if (received == VK_RIGHT) turned = VK_DOWN;
    else if (received == VK_DOWN) turned = VK_RIGHT;
  }
  // The keys come through the keyboard hook, which may have taken the modifier's own message
  // before the thread's key state saw it: the physical state counts too.
  const TShiftState shift = BarKeyShiftState();
  // On toolbars the arrows and Tab move through the accessibility tree (so Down may reach the
  // toolbar below), once the selected item has not taken the key to open its menu.
  const Boolean navigationKey =
      (received >= VK_LEFT && received <= VK_DOWN) || (received == VK_TAB && !shift.Contains(ssCtrl));
  // The keyboard may have selected a part of the toolbar that is no item (its mark, a caption
  // button): it takes the keys it wants itself, and the arrows and Tab move on from it.
  TdxBarToolbarPartAccessibilityHelper* part = nullptr;
  if (GetKind() != 2 && !GetSelectedItemControl())
    if (auto* selectedPart =
            dynamic_cast<TdxBarToolbarPartAccessibilityHelper*>(GetBarNavigationController()->GetSelectedObject());
        selectedPart && selectedPart->GetToolbar() == this)
      part = selectedPart;
  if (part && part->AcceptsNavigationKey(received)) {
    Word processed = received;
    if (part->ProcessNavigationKey(processed)) return;
  }
  if (GetKind() != 2 && navigationKey) {
    TdxBarItemControl* selected = GetSelectedItemControl();
    Word offered = turned;
    if (selected && selected->IsEnabled() && selected->IsExpandKey(offered)) {
      selected->KeyDown(offered, shift);
      return;
    }
    GetBarNavigationController()->NavigateByKey(
        received, shift, part ? static_cast<TdxBarAccessibilityHelper*>(part) : GetBarAccessibilityHelper(selected),
        GetBarAccessibilityHelper(this));
    return;
  }
  key = turned;
  if (GetKind() == 2) {
    if (key == VK_LEFT || key == VK_RIGHT) key = 0;
    else if (key == VK_UP) key = VK_LEFT;
    else if (key == VK_DOWN) key = VK_RIGHT;
  }
  if (key == VK_TAB && !shift.Contains(ssCtrl)) key = shift.Contains(ssShift) ? VK_LEFT : VK_RIGHT;
  TdxBarManager* manager = GetOwnerBarManager();
  if (key == VK_F10 && manager && manager->GetUseF10ForMenu()) key = VK_MENU;
  switch (key) {
    case 0:
    case VK_F10: break;
    case VK_TAB:
      // Only Ctrl+Tab is left here: it moves to the next toolbar.
      SelectNextToolbar(this, !shift.Contains(ssShift));
      break;
    case VK_END: SelectEdgeLink(true); break;
    case VK_HOME: SelectEdgeLink(false); break;
    case VK_LEFT:
    case VK_RIGHT:
      // In a menu Up and Down go through the menu's accessibility helper.
      if (auto* helper = GetKind() == 2 ? dynamic_cast<TdxBarSubMenuControlAccessibilityHelper*>(
                                              GetBarAccessibilityHelper(this))
                                        : nullptr)
        helper->MoveVertically(key == VK_LEFT, received == VK_TAB);
      else
        SelectNextLink(key == VK_RIGHT);
      break;
    case VK_MENU:
      message.WParam = 0;
      // The menu key leaves the bars, and the key tips shown over them go with them: a letter
      // typed next is the form's.
      GetBarNavigationController()->HideKeyTips();
      if (!self.Alive()) return;
      Close();
      break;
    default:
      if (IsCharacterKey(key) && key != VK_SPACE) {
        Boolean several = false;
        if (TdxBarItemLink* link = FindLinkByKey(key, BarKeyShiftState(), several, FSelectedLink)) {
          if (!link->GetControl()) break;
          SelectAndClick(link->GetControl(), several);
        }
      }
      break;
  }
  if (!self.Alive() || !gActiveBarControl || message.WParam == 0) return;
  TdxBarItemControl* control = GetSelectedItemControl();
  Word offered = turned;
  if (control && control->IsEnabled() && control->IsExpandKey(offered))
    control->KeyDown(offered, shift);
  else
    DoKeyDown(turned, shift);
}

void TCustomdxBarControl::RestoreFocus() {
  TdxBarManager* manager = GetOwnerBarManager();
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  if (manager && manager->IsCustomizing() && form && form->HandleAllocated() && HandleAllocated()) {
    // The form comes to the front with the focus; the window stays above it for the moment the
    // form takes it, so that the form does not cover the bar being customized.
    SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetFocus(form->GetHandle());
    if (HandleAllocated())
      SetWindowPos(GetHandle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  // The window behind may be another bar window that hands the focus back the same way (a
  // floating toolbar and its mark's popup once their form is hidden): a window given the focus
  // while one is being passed on keeps it, so the focus comes to rest.
  static bool passing = false;
  if (passing) return;
  passing = true;
  TWinControl* owner = manager ? manager->GetOwnerControl() : nullptr;
  if (owner && owner->HandleAllocated() && IsWindowVisible(owner->GetHandle()))
    ::SetFocus(owner->GetHandle());
  else if (HandleAllocated())
    ::SetFocus(GetWindow(GetHandle(), GW_HWNDNEXT));
  passing = false;
}

void TCustomdxBarControl::DoKeyDown(Word key, TShiftState shift) {
  TdxBarItemControl* control = key == VK_RETURN ? GetSelectedItemControl() : nullptr;
  if (!control) return;
  // Enter runs the element: the key tips and the keyboard navigation that led to it end first,
  // so that they do not outlive a command that closes the menus.
  TdxBarNavigationController* navigation = GetBarNavigationController();
  if (IsBarNavigationActive() || navigation->IsShowingKeyTips()) {
    orv::TObjectLinkGuard item(control);
    if (BarHookServices().EndKeyboardNavigation)
      BarHookServices().EndKeyboardNavigation();
    else {
      EndBarNavigation();
      navigation->HideKeyTips();
    }
    if (!item.Alive()) return;
  }
  control->Click(false);
}

void TCustomdxBarControl::AdjustHintPosition(TPoint& point, Integer hintHeight) {
  point.Y += ScaleByScreenDPI(20);
  const TRect area = GetWorkAreaAtPoint(point);
  if (point.Y + hintHeight > area.Bottom && HandleAllocated()) {
    POINT origin{0, 0};
    ::ClientToScreen(GetHandle(), &origin);
    point.Y = origin.Y - hintHeight;
  }
}

Boolean TCustomdxBarControl::DropsMouseMessage(UINT message) {
  const Boolean mouse = (message >= 0xA0 && message <= 0xA9) || (message >= 0x200 && message <= 0x20A);
  return mouse && !IsInActiveChain();
}

void TCustomdxBarControl::WndProc(TMessage& message) {
  // Mouse input, presses included, belongs to the windows of the active chain only: a window
  // under an active popup of its own (the "More Buttons" popup) takes none of it meanwhile.
  if (DropsMouseMessage(message.Msg)) return;
  switch (message.Msg) {
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // The style may have changed since the window was made: a window made in another look
      // that now shows the classic one takes the second press as a press.
      UpdateDoubleClicks();
      break;
    case WM_ERASEBKGND:
      message.Result = 1;
      return;
    case WM_MOUSEACTIVATE:
      message.Result = MA_NOACTIVATE;
      return;
    case WM_DXBAR_REPAINT:
      Repaint();
      return;
    case WM_SETFOCUS:
      // A windowed control's in-place window keeps the focus it is given.
      if (dynamic_cast<TdxBarWinControl*>(GetSelectedItemControl())) break;
      RestoreFocus();
      return;
    case WM_NCACTIVATE:
      // The form a bar window belongs to keeps its active caption while the window is active,
      // and the window itself always paints as active.
      if (TdxBarManager* manager = GetOwnerBarManager();
          message.WParam && HandleAllocated() && manager && !manager->IsCustomizing())
        if (HWND owner = ::GetParent(GetHandle())) SendMessage(owner, WM_NCACTIVATE, 1, 0);
      message.WParam = 1;
      break;
    case WM_SETCURSOR:
      if (HWND(message.WParam) == GetHandle() && SHORT(LOWORD(std::uintptr_t(message.LParam))) == HTCLIENT && Screen) {
        ::SetCursor(Screen->GetCursors(GetCursor()));
        message.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The press that closed a popup of the window does not reach it.
      if (FIgnoreNextClick) return;
      if (message.Msg == WM_LBUTTONDBLCLK) UpdateDoubleClicks();
      break;
    case WM_LBUTTONUP:
      if (FIgnoreNextClick) {
        FIgnoreNextClick = false;
        return;
      }
      break;
    case WM_KILLFOCUS: {
      inherited::WndProc(message);
      if (message.WParam == 0 && FActive) Close();
      return;
    }
    case WM_PAINT:
      if (IsDestroying()) return;
      break;
    case WM_WINDOWPOSCHANGED: {
      // A background kept for the old place or size no longer fits.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      if (pos && (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ResetBackgroundCache();
      break;
    }
    case WM_CAPTURECHANGED: {
      orv::TObjectLinkGuard self(this);
      inherited::WndProc(message);
      if (!self.Alive()) return;
      // A press on a customized link that had not turned into a drag yet is forgotten with the
      // mouse it held.
      CancelPendingItemDrag(this);
      FClickedItemControl = nullptr;
      return;
    }
    case WM_COMMAND: {
      inherited::WndProc(message);
      // An in-place edit's change notice goes back to the edit, whose control reports it; other
      // notices and ones already answered stay here.
      HWND child = HWND(message.LParam);
      if (message.Result == 0 && HIWORD(message.WParam) == EN_CHANGE && child && HandleAllocated() &&
          IsChild(GetHandle(), child))
        message.Result = SendMessage(child, WM_COMMAND, message.WParam, message.LParam);
      return;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (FItemLinks)
        for (Integer i = 0; i < FItemLinks->GetCount(); ++i) {
          auto* edit = dynamic_cast<TdxBarCustomEditControl*>(FItemLinks->GetItem(i)->GetControl());
          if (!edit || edit->GetWindowHandle() != HWND(message.LParam) || !GetPainter()) continue;
          TColor text = clWindowText, color = clWindow;
          edit->CalcDrawParams(true);
          GetPainter()->GetEditColors(edit->GetDrawParams(), text, color);
          SetTextColor(HDC(message.WParam), ColorToRGB(text));
          SetBkColor(HDC(message.WParam), ColorToRGB(color));
          message.Result = LRESULT(edit->PrepareEditBrush());
          // A window that asks for it has the edit repaint itself once its colours are known.
          if (edit->GetEditColorNotifyPending()) {
            edit->SetEditColorNotifyPending(false);
            PostMessage(HWND(message.LParam), WM_DXBAR_EDITCOLORNOTIFY, 0, 0);
          }
          return;
        }
      break;
    case WM_KEYDOWN:
      inherited::WndProc(message);
      HandleKeyDown(message);
      return;
    default:
      break;
  }
  inherited::WndProc(message);
  if (message.Msg == WM_MOUSELEAVE || message.Msg == CM_MOUSELEAVE) {
    if (!FClickedItemControl) DoMouseLeave();
  }
}
