// The dxBar unit, continued: menus. The sub item control that opens a submenu, the submenu
// window (placement inside the work area, scrolling, rarely used items behind an expand button,
// the show animations), its shadow, the base painter's drawing of menus, and the keyboard entry
// into the main menu by Alt or F10.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarInternal.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

Boolean MenuRectIsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
Boolean MenuPointInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

Boolean gShowFullMenus = false;

constexpr UINT kHoverDelay = 400;
constexpr UINT kFadeTime = 150;
constexpr UINT_PTR kScrollTimerID = 1;
constexpr UINT kExpandDelay = 4000;

// ---- Hover timers: one pending open and one pending close for all button-like controls.

struct THoverSlot {
  TdxBarButtonLikeControl* Control = nullptr;
  UINT_PTR Timer = 0;
};
THoverSlot gOpenSlot, gCloseSlot;

void KillSlot(THoverSlot& slot) {
  if (slot.Timer) KillTimer(nullptr, slot.Timer);
  slot = THoverSlot();
}

void KillSlotsOf(TdxBarButtonLikeControl* control) {
  if (gOpenSlot.Control == control) KillSlot(gOpenSlot);
  if (gCloseSlot.Control == control) KillSlot(gCloseSlot);
}

void HoverTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (id == gOpenSlot.Timer && gOpenSlot.Control) {
    TdxBarButtonLikeControl* control = gOpenSlot.Control;
    KillSlot(gOpenSlot);
    control->ControlActivate(true, true);
  } else if (id == gCloseSlot.Timer && gCloseSlot.Control) {
    TdxBarButtonLikeControl* control = gCloseSlot.Control;
    KillSlot(gCloseSlot);
    control->ControlInactivate(true);
  } else {
    KillTimer(nullptr, id);
  }
}

void ScheduleOpen(TdxBarButtonLikeControl* control) {
  if (gCloseSlot.Control == control) KillSlot(gCloseSlot);
  KillSlot(gOpenSlot);
  gOpenSlot.Control = control;
  gOpenSlot.Timer = SetTimer(nullptr, 0, kHoverDelay, HoverTimerProc);
}

void ScheduleClose(TdxBarButtonLikeControl* control) {
  if (gOpenSlot.Control == control) KillSlot(gOpenSlot);
  if (!control->IsDroppedDown()) return;
  KillSlot(gCloseSlot);
  gCloseSlot.Control = control;
  gCloseSlot.Timer = SetTimer(nullptr, 0, kHoverDelay, HoverTimerProc);
}

void CloseNowPending() {
  if (TdxBarButtonLikeControl* control = gCloseSlot.Control) {
    KillSlot(gCloseSlot);
    control->ControlInactivate(true);
  }
}

TdxBarManager* ManagerOfControl(TCustomdxBarControl* window) { return window ? window->GetOwnerBarManager() : nullptr; }

// The root of a chain of bar windows.
TCustomdxBarControl* RootOf(TCustomdxBarControl* window) {
  while (window && window->GetParentBarControl()) window = window->GetParentBarControl();
  return window;
}

// Per-pixel gradients need layered windows and more than 256 colours.
Boolean LayeredShadowsAvailable() {
  static const Boolean available = [] {
    HMODULE user = GetModuleHandle("user32");
    if (!user || !GetProcAddress(user, "UpdateLayeredWindow")) return false;
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    return bits > 8;
  }();
  return available;
}

}  // namespace

// ==== Hover timers of button-like controls ====================================================

void TdxBarButtonLikeControl::ScheduleHoverOpen(TdxBarButtonLikeControl* control) { ScheduleOpen(control); }
void TdxBarButtonLikeControl::ScheduleHoverClose(TdxBarButtonLikeControl* control) { ScheduleClose(control); }
void TdxBarButtonLikeControl::CloseHoverPendingNow() { CloseNowPending(); }
void TdxBarButtonLikeControl::KillHoverTimersOf(TdxBarButtonLikeControl* control) { KillSlotsOf(control); }

// ==== Sub item control ========================================================================

TClass TdxBarSubItemControl::GetAccessibilityHelperClass() {
  return TdxBarSubItemControlAccessibilityHelper::StaticClass();
}

void TdxBarSubItemControl::BeforeDestruction() {
  KillSlotsOf(this);
  if (TdxBarSubMenuControl* menu = GetSubMenuControl(); menu && menu->GetSubItemControl() == this) {
    menu->SetSubItemControl(nullptr);
    menu->HideControl();
  }
  inherited::BeforeDestruction();
}

TdxBarSubMenuControl* TdxBarSubItemControl::GetSubMenuControl() const {
  TdxBarItem* item = GetItem();
  TdxBarItemLinks* links = item ? item->GetItemLinks() : nullptr;
  return links ? dynamic_cast<TdxBarSubMenuControl*>(links->GetBarControl()) : nullptr;
}

TCustomdxBarControl* TdxBarSubItemControl::GetDropDownControl() { return GetSubMenuControl(); }

Boolean TdxBarSubItemControl::IsDroppedDown() {
  TdxBarSubMenuControl* menu = GetSubMenuControl();
  return menu && IsActive() && menu->GetSubItemControl() == this;
}

Boolean TdxBarSubItemControl::IsExpandKey(Word key) {
  if (key == VK_RETURN) return true;
  TCustomdxBarControl* parent = GetParent();
  if (parent && parent->GetKind() == 2) return key == VK_RIGHT;
  return key == VK_UP || key == VK_DOWN;
}

Boolean TdxBarSubItemControl::CanDoubleClick() {
  TdxBarManager* manager = GetBarManager();
  return !(manager && manager->IsDesigning()) && inherited::CanDoubleClick();
}

Boolean TdxBarSubItemControl::IsCaptionSelected() {
  // A main-menu entry that the look fills with the highlight while it is selected or open
  // writes its caption in the highlight's text colour. An entry with a colour of its own keeps
  // that colour (no highlight is drawn over it), and so its plain caption.
  TdxBarPainter* painter = GetPainter();
  if (painter && painter->DrawsAsMenuBarItem(this) && !HasOwnBkBrush() && (IsInSelection() || IsDroppedDown()))
    return true;
  return inherited::IsCaptionSelected();
}

Boolean TdxBarSubItemControl::IsCaptionFlat() {
  TdxBarPainter* painter = GetPainter();
  if (!painter || !painter->IsFlatStyle()) return false;
  return !IsWhiteButtonFace() || inherited::IsCaptionFlat();
}

// In the designer a disabled sub item still opens, so that its links can be edited, unless it is
// a design editor's own internal one.
Boolean TdxBarSubItemControl::CanDropDown() {
  if (IsEnabled()) return true;
  TdxBarManager* manager = GetBarManager();
  TdxBarItem* item = GetItem();
  TdxBarItemLinks* links = item ? item->GetItemLinks() : nullptr;
  return manager && manager->IsDesigning() && !(links && links->GetInternal());
}

void TdxBarSubItemControl::CalcDrawParams(Boolean full) {
  inherited::CalcDrawParams(full);
  TdxBarButtonLikeControlDrawParams* p = GetButtonDrawParams();
  if (!p || !full) return;
  const Boolean open = IsDroppedDown();
  p->Sunken = open;
  p->MenuOpen = open;
  p->FlatMenuOpen = open && GetPainter() && GetPainter()->IsFlatStyle();
  p->InMainMenu = IsInMainMenu();
}

void TdxBarSubItemControl::ControlActivate(Boolean immediate, Boolean byMouse) {
  if (!AllowsActivation()) return;
  if (IsDroppedDown()) {
    KillSlotsOf(this);
    return;
  }
  inherited::ControlActivate(immediate, byMouse);
  if (!CanDropDown()) return;
  TCustomdxBarControl* parent = GetParent();
  const Boolean customizing = parent && parent->InCustomizingMode();
  Boolean now = immediate || customizing;
  if (parent && parent->GetKind() != 2) {
    // On a toolbar a menu opens at once, and only while the bar's menus are open.
    if (!parent->GetPressedDownMode() && !customizing) return;
    now = true;
  }
  if (now) {
    orv::TObjectLinkGuard self(this);
    CloseNowPending();
    if (self.Alive()) OpenDropDown(byMouse);
  } else {
    ScheduleOpen(this);
  }
}

void TdxBarSubItemControl::ControlInactivate(Boolean immediate) {
  if (!AllowsActivation()) return;
  TCustomdxBarControl* parent = GetParent();
  if (!parent || parent->GetKind() != 2 || immediate || parent->IsDestroying() || parent->InCustomizingMode() ||
      !IsDroppedDown()) {
    const Boolean hide = GetSubMenuControl() != nullptr;
    inherited::ControlInactivate(immediate);
    CloseDropDown(hide);
  } else {
    ScheduleClose(this);
  }
}

void TdxBarSubItemControl::ControlClick(Boolean byMouse) {
  TCustomdxBarControl* parent = GetParent();
  TdxBarManager* manager = GetBarManager();
  orv::TObjectLinkGuard self(this);
  if (IsDroppedDown()) {
    if ((parent && parent->InCustomizingMode()) || (manager && manager->GetEffectiveStyle() == bmsStandard))
      ControlInactivate(true);
  } else {
    // A click on a toolbar puts its menus into the open state: hovering another sub item of
    // the bar opens that one at once.
    if (parent && parent->GetKind() != 2) parent->SetPressedDownMode(true);
    ControlActivate(true, byMouse);
  }
  if (!self.Alive() || byMouse) return;
  TdxBarSubMenuControl* menu = GetSubMenuControl();
  if (menu && menu->GetSubItemControl() == this && menu->SelectsFirstItem() && menu->HandleAllocated()) {
    // The first link that takes the selection, a disabled command too: the keyboard reaches it.
    TdxBarItemLink* first = menu->GetItemLinks() ? menu->GetItemLinks()->GetFirstSelectableLink() : nullptr;
    if (TdxBarItemControl* control = first ? first->GetControl() : nullptr) menu->SetSelectedItemControl(control);
  }
}

// Dropping down is the sub item's click: a closed menu opens (by key with its first entry
// selected); an open one is treated as a click on it. Opening first and then clicking would be a
// second click, which closes the menu again in the classic look.
void TdxBarSubItemControl::DropDown(Boolean byMouse) {
  if (TCustomdxBarControl* parent = GetParent()) parent->SetPressedDownMode(true);
  ControlClick(byMouse);
}

void TdxBarSubItemControl::KeyDown(Word& key, TShiftState shift) {
  if (IsExpandKey(key)) {
    DropDown(false);
    key = 0;
  }
}

void TdxBarSubItemControl::CreateSubMenu() {
  TdxBarItem* item = GetItem();
  TdxBarItemLinks* links = item ? item->GetItemLinks() : nullptr;
  if (!links || links->GetBarControl()) return;
  // The item makes the window of its kind; other items with links get a plain menu.
  auto* subItem = dynamic_cast<TCustomdxBarSubItem*>(item);
  TdxBarSubMenuControl* menu = subItem ? subItem->CreateBarControl() : new TdxBarSubMenuControl(GetBarManager());
  menu->SetItemLinks(links);
}

// ==== Container item control ==================================================================

namespace {

// The menu of a container item: the item fills its links when it opens; closing removes the
// generated links and marks the item so that it builds its list afresh next time.
class TContainerItemSubMenuControl : public TdxBarSubMenuControl {
  ORV_CLASS(TContainerItemSubMenuControl, TdxBarSubMenuControl)
 public:
  TContainerItemSubMenuControl(TComponent* owner, TCustomdxBarContainerItem* item)
      : TdxBarSubMenuControl(owner), FItemLink(CreateObjectLink(item)) {}
  ~TContainerItemSubMenuControl() override {
    if (TCustomdxBarContainerItem* item = GetContainerItem()) item->MarkForClear();
    ReleaseObjectLink(FItemLink);
  }
  void BeforeDestruction() override {
    inherited::BeforeDestruction();
    DeleteGeneratedLinks();
  }
  // Closed while it handles one of its own messages (Escape, a click on an entry), the menu is
  // freed only when that message returns; its generated links go with the closing all the same,
  // before the item's OnCloseUp, which hears of a closed menu however it closed.
  void HideControl() override {
    orv::TObjectLinkGuard self(this);
    inherited::HideControl();
    if (self.Alive()) DeleteGeneratedLinks();
  }
  TCustomdxBarContainerItem* GetContainerItem() const {
    return FItemLink && FItemLink->Ref ? static_cast<TCustomdxBarContainerItem*>(FItemLink->Ref) : nullptr;
  }

 private:
  void DeleteGeneratedLinks() {
    if (FLinksDeleted) return;
    FLinksDeleted = true;
    TCustomdxBarContainerItem* item = GetContainerItem();
    if (item && item->GetItemLinks()) item->DeleteListItems(item->GetItemLinks(), 0);
  }

  TcxObjectLink* FItemLink;
  Boolean FLinksDeleted = false;
};

}  // namespace

AnsiString TdxBarContainerItemControl::GetCaption() {
  AnsiString caption = inherited::GetCaption();
  auto* item = dynamic_cast<TCustomdxBarContainerItem*>(GetItem());
  if (item && GetHostKind() == hkMenu && item->HidesOwnLink()) caption = "(" + caption + ")";
  return caption;
}

void TdxBarContainerItemControl::Draw(const TRect& rect, Integer hostKind) {
  TdxBarButtonLikeControlDrawParams* params = GetButtonDrawParams();
  if (hostKind != hkMenu || !params) {
    inherited::Draw(rect, hostKind);
    return;
  }
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  const Boolean dropDown = params->HasDropDown;
  params->HasDropDown = false;
  try {
    painter->DrawMenuItemContent(params, rect);
  } catch (...) {
    params->HasDropDown = dropDown;
    throw;
  }
  params->HasDropDown = dropDown;
}

Boolean TdxBarContainerItemControl::IsInSelection() {
  TCustomdxBarControl* parent = GetParent();
  return inherited::IsInSelection() && !(parent && parent->InCustomizingMode());
}

Boolean TdxBarContainerItemControl::WantsDoubleClick() {
  TdxBarManager* manager = GetBarManager();
  return !(manager && manager->InCustomizingMode());
}

void TdxBarContainerItemControl::CreateSubMenu() {
  auto* item = dynamic_cast<TCustomdxBarContainerItem*>(GetItem());
  TdxBarManager* manager = GetBarManager();
  TdxBarItemLinks* links = item ? item->GetItemLinks() : nullptr;
  // While customizing the item behaves as an empty sub item.
  if (!links || links->GetBarControl() || !manager || manager->IsCustomizing()) return;
  auto* menu = new TContainerItemSubMenuControl(manager, item);
  menu->SetItemLinks(links);
  item->AddListItems(links, 0, GetItemLink(), true);
}

void TdxBarSubItemControl::ShowSubMenu() {
  CreateSubMenu();
  if (TdxBarSubMenuControl* menu = GetSubMenuControl()) menu->SetSubItemControl(this);
}

void TdxBarSubItemControl::GetSubMenuPosition(TPoint& point, Integer& ownerWidth, Integer& ownerHeight) {
  const TRect r = GetItemRect();
  TCustomdxBarControl* parent = GetParent();
  ownerWidth = ownerHeight = 0;
  if (parent && parent->GetKind() == 2) {
    point = TPoint{r.Right, r.Top - parent->GetBorderOffset()};
    ownerWidth = r.Width();
  } else if (parent && parent->IsVertical()) {
    point = TPoint{r.Right, r.Top};
    ownerWidth = r.Width();
  } else {
    point = TPoint{r.Left, r.Bottom};
    ownerHeight = r.Height();
  }
  if (parent && parent->HandleAllocated()) {
    POINT p{point.X, point.Y};
    ::ClientToScreen(parent->GetHandle(), &p);
    point = TPoint{p.X, p.Y};
  }
}

void TdxBarSubItemControl::OpenDropDown(Boolean byMouse) {
  auto* item = dynamic_cast<TCustomdxBarSubItem*>(GetItem());
  TCustomdxBarControl* parent = GetParent();
  if (!item || !parent || !parent->HandleAllocated()) return;
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard parentAlive(parent);
  orv::TObjectLinkGuard itemAlive(item);
  item->DoPopup();
  if (!self.Alive()) return;
  // Opening is the sub item's click: the manager's OnClickItem and the item's OnClick run before
  // the submenu is built, so a handler may still fill it.
  if (itemAlive.Alive()) item->DirectClick();
  if (!self.Alive() || !parentAlive.Alive()) return;
  ShowSubMenu();
  TdxBarSubMenuControl* menu = GetSubMenuControl();
  if (!menu || menu->HandleAllocated()) return;
  TPoint point;
  Integer ownerWidth = 0, ownerHeight = 0;
  GetSubMenuPosition(point, ownerWidth, ownerHeight);
  menu->SetOwnerWidth(ownerWidth);
  menu->SetOwnerHeight(ownerHeight);
  // Only where the look joins a menu to its opener does the menu keep clear of the item and
  // share its frame and shadow with it; a menu opened from inside a menu never does.
  if (NeedDropDownExcludeRect()) menu->SetOwnerBounds(parent->GetItemControlScreenRect(this));
  menu->SetBounds(point.X, point.Y, menu->GetWidth(), menu->GetHeight());
  parent->SetChildBarControl(menu);
  if (parent->GetKind() != 2) Invalidate();
  menu->SetShowAnimation(GetShowAnimation() && byMouse);
  SetShowAnimation(false);
  orv::TObjectLinkGuard menuAlive(menu);
  try {
    menu->PopupSubMenuControl();
  } catch (...) {
    if (menuAlive.Alive()) menu->HideControl();
    throw;
  }
  if (self.Alive()) Invalidate();
}

void TdxBarSubItemControl::CloseDropDown(Boolean hide) {
  KillSlotsOf(this);
  TdxBarSubMenuControl* menu = GetSubMenuControl();
  orv::TObjectLinkGuard self(this);
  if (hide && menu && menu->GetSubItemControl() == this) {
    menu->SetSubItemControl(nullptr);
    menu->HideControl();
  }
  if (!self.Alive()) return;
  Invalidate();
  if (hide)
    if (auto* item = dynamic_cast<TCustomdxBarSubItem*>(GetItem())) item->DoCloseUp();
}

void TdxBarSubItemControl::Draw(const TRect& rect, Integer hostKind) { inherited::Draw(rect, hostKind); }

// ==== Submenu window ==========================================================================

TdxBarSubMenuControl::TdxBarSubMenuControl(TComponent* owner) : TCustomdxBarControl(owner) {
  FShadow = new TdxBarShadow(this);
  FViewInfo = new TdxBarSubMenuControlViewInfo(this);
}

TdxBarSubMenuControl::~TdxBarSubMenuControl() {
  orv::Free(FViewInfo);
  orv::Free(FShadow);
}

void TdxBarSubMenuControl::BeforeDestruction() {
  if (TdxBarManager* manager = GetOwnerBarManager(); manager && manager->GetChangedSubMenu() == this)
    manager->SetChangedSubMenu(nullptr);
  StopAnimation();
  StopScrolling();
  StopExpandTimer();
  if (FShadow) FShadow->SetShown(false);
  const Boolean wasShown = HandleAllocated();
  inherited::BeforeDestruction();
  if (wasShown && FOnCloseUp) FOnCloseUp(this);
}

Boolean TdxBarSubMenuControl::GetShowFullMenus() { return gShowFullMenus; }
void TdxBarSubMenuControl::SetShowFullMenus(Boolean value) { gShowFullMenus = value; }

void TdxBarSubMenuControl::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  params.ExStyle = WS_EX_TOPMOST;
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;
  if (FParentWindow) {
    params.WndParent = FParentWindow;
  } else {
    TdxBarManager* manager = GetOwnerBarManager();
    TWinControl* form = manager ? manager->GetOwnerControl() : nullptr;
    params.WndParent = form && form->HandleAllocated() ? form->GetHandle() : nullptr;
  }
}

Integer TdxBarSubMenuControl::ShownLinkCount() const { return FItemLinks ? FItemLinks->GetVisibleItemCount() : 0; }
TdxBarItemLink* TdxBarSubMenuControl::ShownLink(Integer index) const { return FItemLinks->GetVisibleItem(index); }
Integer TdxBarSubMenuControl::IndexOfShownLink(TdxBarItemLink* link) const {
  for (Integer i = 0; i < ShownLinkCount(); ++i)
    if (ShownLink(i) == link) return i;
  return -1;
}

void TdxBarSubMenuControl::CreateWnd() {
  // The light background of rarely used items: the face colour lightened by 20. On a screen of
  // 8 bits or less a menu that hides items keeps a one-entry palette of that colour, selected
  // for those items so that the colour is not dithered (the surfaces here hold true colour, so
  // the brush keeps the colour itself).
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF light = RGB(std::min(255, GetRValue(face) + 20), std::min(255, GetGValue(face) + 20),
                             std::min(255, GetBValue(face) + 20));
  if (TdxBarManager* manager = GetOwnerBarManager(); manager && manager->UseRecentItems()) {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    if (bits <= 8) {
      LOGPALETTE palette{0x300, 1, {{GetRValue(light), GetGValue(light), GetBValue(light), 0}}};
      FLightPalette = CreatePalette(&palette);
    }
  }
  FLightBrush = CreateSolidBrush(light);
  inherited::CreateWnd();
  FOnShowPos = TPoint{GetLeft(), GetTop()};
  SetActiveState(true);
  if (FItemLinks) {
    UpdateRecentItemCount();
    // The lists of shown links follow the count.
    RecreateItemControls();
  }
  FTopIndex = -1;
  SetTopIndex(0);
  Boolean flippedH = false, flippedV = false;
  CalcPosition(TSize{0, 0}, flippedH, flippedV);
  FFlippedHorizontally = flippedH;
  FFlippedVertically = flippedV;
  if (FShowAnimation && (FAnimation == maUnfold || FAnimation == maSlide)) {
    FAnimationThread = new TdxBarAnimationThread(this, FAnimation, flippedH, flippedV);
    FAnimationThread->Start();
  }
  PlayMenuSound(msPopup);
}

// How many of the most recently used links the menu shows: all of them unless the manager keeps
// rarely used ones back and the menus of the chain are not expanded.
void TdxBarSubMenuControl::UpdateRecentItemCount() {
  if (!FItemLinks) return;
  TdxBarManager* manager = GetOwnerBarManager();
  if (!manager || !manager->UseRecentItems() || gShowFullMenus)
    FItemLinks->SetRecentItemCount(-1);
  else
    FItemLinks->SetRecentItemCount(FItemLinks->CalcRecentItemCount());
}

void TdxBarSubMenuControl::DestroyWnd() {
  StopAnimation();
  StopScrolling();
  StopExpandTimer();
  if (FChildBarControl && FChildBarControl->HandleAllocated()) FChildBarControl->HideControl();
  if (FActive && !FExpanding) SetActiveState(false);
  if (FShadow) FShadow->SetShown(false);
  inherited::DestroyWnd();
  // Expanding closes the menu up and shows it again: its opener hears both, so that every
  // popup it hears of has its close-up (the close of the window freed fires the last one).
  if (FExpanding && FOnCloseUp) {
    orv::TObjectLinkGuard self(this);
    FOnCloseUp(this);
    if (!self.Alive()) return;
  }
  if (FLightBrush) {
    DeleteObject(FLightBrush);
    FLightBrush = nullptr;
  }
  if (FLightPalette) {
    DeleteObject(FLightPalette);
    FLightPalette = nullptr;
  }
}

TdxBarMenuAnimations TdxBarSubMenuControl::ChooseAnimation() {
  TCustomdxBarControl* root = RootOf(this);
  TdxBarManager* manager = root && root->GetKind() == 0 ? ManagerOfControl(root) : GetOwnerBarManager();
  TdxBarMenuAnimations kind = manager ? manager->GetMenuAnimations() : maNone;
  if (kind == maRandom) {
    const int r = std::rand() % 100;
    kind = r < 33 ? maUnfold : r < 66 ? maSlide : maFade;
  }
  return kind;
}

void TdxBarSubMenuControl::PopupSubMenuControl() {
  FClosedByEscape = false;
  orv::TObjectLinkGuard self(this);
  if (FOnPopup) FOnPopup(this);
  if (!self.Alive()) return;
  FAnimation = ChooseAnimation();
  TdxBarManager* manager = GetOwnerBarManager();
  FShowAnimation = FShowAnimation && FAnimation != maNone && FAnimation != maFade && FItemLinks &&
                   FItemLinks->GetCanVisibleItemCount() > 0 && !(manager && manager->IsCustomizing());
  ShowAnimated();
}

void TdxBarSubMenuControl::ShowAnimated() {
  orv::TObjectLinkGuard self(this);
  if (FAnimation == maFade) {
    HandleNeeded();
    if (!self.Alive()) return;
    FlushPaintMessages();
    if (self.Alive() && HandleAllocated()) AnimateWindow(GetHandle(), kFadeTime, AW_BLEND);
  } else {
    HandleNeeded();
    if (!self.Alive()) return;
    SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowAnimation ? 0 : SWP_SHOWWINDOW));
    FlushPaintMessages();
  }
  if (self.Alive()) UpdateShadow();
}

void TdxBarSubMenuControl::HideControl() {
  if (IsDestroying() || (FState & 0x100)) return;
  FState |= 0x100;
  const Boolean wasShown = HandleAllocated();
  if (wasShown) ShowWindow(GetHandle(), SW_HIDE);
  if (FShadow) FShadow->SetShown(false);
  orv::TObjectLinkGuard self(this);
  Free();
  // Closed while it handles one of its own messages (a click or Enter on one of its commands),
  // the window is freed only when that message returns: its opener hears of the closing now, so
  // that a popup menu has closed up before the command runs.
  if (self.Alive() && wasShown && FOnCloseUp) {
    const TNotifyEvent closeUp = FOnCloseUp;
    FOnCloseUp = TNotifyEvent();
    closeUp(this);
  }
  // Closed under an item drag that started from one of its links, the window lives on until the
  // message that started the drag returns; meanwhile its links are free for the menu to open again.
  if (self.Alive() && IsFreeDeferred() && GetActiveBarDrag()) SetItemLinks(nullptr);
}

void TdxBarSubMenuControl::DoClose() {
  if (FParentBarControl) {
    inherited::DoClose();
    return;
  }
  orv::TObjectLinkGuard self(this);
  SetActiveState(false);
  if (!self.Alive()) return;
  SetChildBarControl(nullptr);
  HideControl();
  FlushPaintMessages();
}

void TdxBarSubMenuControl::SetActive(Boolean value) {
  // Letting go leaves an edit being typed into, whose OnExit may free the menu with this window.
  orv::TObjectLinkGuard self(this);
  inherited::SetActive(value);
  if (!self.Alive()) return;
  TdxBarManager* manager = GetOwnerBarManager();
  // The shown links are counted only after activation: the expansion checks the button itself.
  if (value && manager && manager->UseRecentItems() && !gShowFullMenus && manager->GetShowFullMenusAfterDelay())
    StartExpandTimer(3, kExpandDelay);
  if (!value) {
    // The chain has ended: the next menus hide their rarely used items again.
    if (!FParentBarControl || !FParentBarControl->IsActive()) gShowFullMenus = false;
  }
}

void TdxBarSubMenuControl::RestoreFocus() {
  if (FFocusWindow && IsWindow(FFocusWindow))
    ::SetFocus(FFocusWindow);
  else
    inherited::RestoreFocus();
}

void TdxBarSubMenuControl::UpdateFont() {
  if (FParentBarControl) {
    GetFont()->Assign(FParentBarControl->GetFont());
    return;
  }
  TdxBarManager* manager = GetOwnerBarManager();
  TComponent* owner = FItemLinks ? FItemLinks->GetOwnerComponent() : nullptr;
  if (auto* popup = dynamic_cast<TdxBarCustomPopupMenu*>(owner); popup && popup->GetUseOwnFont())
    GetFont()->Assign(popup->GetFont());
  else if (manager)
    GetFont()->Assign(manager->GetFont());
}

TFont* TdxBarSubMenuControl::GetItemFont() {
  if (FParentBarControl) return FParentBarControl->GetItemFont();
  TComponent* owner = FItemLinks ? FItemLinks->GetOwnerComponent() : nullptr;
  if (auto* popup = dynamic_cast<TdxBarCustomPopupMenu*>(owner); popup && popup->GetUseOwnFont())
    return popup->GetEditFont();
  return inherited::GetItemFont();
}

Integer TdxBarSubMenuControl::GetTextHeight() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->CalcMenuTextHeight(this, GetBarControlCanvas()) : 0;
}

void TdxBarSubMenuControl::CalcMetrics() {
  inherited::CalcMetrics();
  if (TdxBarPainter* painter = GetPainter())
    painter->CalcMenuMetrics(GetBarControlCanvas(), GetTextSize(), FMarkSize, FMenuArrowWidth);
}

Integer TdxBarSubMenuControl::GetBeginGroupSize() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetMenuSeparatorSize() : 0;
}

Integer TdxBarSubMenuControl::TopRecentGroupGap(TdxBarItemControl* control) {
  return StartsRecentGroup(control) ? 1 : 0;
}

Integer TdxBarSubMenuControl::GetBeginGroupOffset(TdxBarItemLink* link) {
  const Integer offset = inherited::GetBeginGroupOffset(link);
  return StartsRecentGroup(link->GetControl()) ? offset + 1 : offset;
}

Integer TdxBarSubMenuControl::GetBorderOffset() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetMenuBorderOffset(this) : 0;
}

Integer TdxBarSubMenuControl::GetItemTextSize(TdxBarItemControl* control) {
  const Integer size = inherited::GetItemTextSize(control);
  if (!FItemLinks || FItemLinks->GetItemSize() != misLarge) return size;
  // Two and a half text heights, a half rounded to the even neighbour.
  return FItemLinks->GetShowDescriptions() ? Integer(Round(size * 2.5)) : 2 * size;
}

HBRUSH TdxBarSubMenuControl::GetBackgroundBrush() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetMenuBrush(this) : GetSysColorBrush(COLOR_BTNFACE);
}

HBRUSH TdxBarSubMenuControl::GetItemControlBackgroundBrush(TdxBarItemControl* control) {
  TdxBarPainter* painter = GetPainter();
  if (FLightBrush && painter && !painter->HandlesNonRecentItems() && IsNonRecent(control)) return FLightBrush;
  return GetBackgroundBrush();
}

void TdxBarSubMenuControl::DrawBackground(HDC dc, const TRect& rect, HBRUSH brush, TColor color) {
  TdxBarPainter* painter = GetPainter();
  if (!painter) {
    inherited::DrawBackground(dc, rect, brush, color);
    return;
  }
  TcxCanvas canvas(dc);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  painter->DrawMenuBand(this, &canvas, color, brush, rect);
  RestoreDC(dc, saved);
}

TBitmap* TdxBarSubMenuControl::GetBackgroundBitmap() {
  TComponent* owner = FItemLinks ? FItemLinks->GetOwnerComponent() : nullptr;
  if (auto* popup = dynamic_cast<TdxBarCustomPopupMenu*>(owner); popup && !popup->GetBackgroundBitmap()->GetEmpty())
    return popup->GetBackgroundBitmap();
  TdxBarManager* manager = GetOwnerBarManager();
  return manager ? manager->GetBackgrounds()->GetSubMenu() : nullptr;
}

Boolean TdxBarSubMenuControl::NeedsDoubleBuffering() {
  if (!orv::IsBitmapEmpty(GetBackgroundBitmap())) return true;
  TdxBarPainter* painter = GetPainter();
  return painter && painter->DrawsWholeBar();
}

IdxBarSubMenuOwner* TdxBarSubMenuControl::GetSubMenuOwner() const {
  return Supports<IdxBarSubMenuOwner>(FItemLinks ? FItemLinks->GetOwnerComponent() : nullptr);
}

Integer TdxBarSubMenuControl::GetBandSize() {
  IdxBarSubMenuOwner* owner = GetSubMenuOwner();
  return owner ? owner->GetBarSize() : 0;
}

Integer TdxBarSubMenuControl::GetIconAreaSize() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetIconAreaSize(this) : GetTextSize();
}

void TdxBarSubMenuControl::GetBorderSizes(Boolean withCaption, TRect& rect) {
  TdxBarPainter* painter = GetPainter();
  const Integer width = painter ? painter->GetMenuBorderWidth() : 1;
  rect = TRect{width, width, width, width};
  if (withCaption && painter && IsDetachCaptionVisible()) rect.Top += painter->GetDetachCaptionHeight(this);
}

// ---- Detach caption

Boolean TdxBarSubMenuControl::IsDetachCaptionVisible() {
  if (!(GetBehaviorFlags() & 0x1) || !FSubItemControl) return false;
  auto* item = dynamic_cast<TCustomdxBarSubItem*>(FSubItemControl->GetItem());
  return item && item->GetDetachable();
}

TRect TdxBarSubMenuControl::GetDetachCaptionRect() {
  if (!HandleAllocated() || !IsDetachCaptionVisible()) return TRect();
  RECT window{};
  GetWindowRect(GetHandle(), &window);
  POINT origin{0, 0};
  ::ClientToScreen(GetHandle(), &origin);
  TRect r{window.Left - origin.X, window.Top - origin.Y, window.Right - origin.X, window.Bottom - origin.Y};
  if (TdxBarPainter* painter = GetPainter()) painter->DeflateDetachCaptionRect(this, r);
  // Half the height of "Qq", made odd.
  Integer height = GetBarControlCanvas()->TextHeight("Qq") / 2;
  if (height % 2 == 0) ++height;
  r.Bottom = r.Top + height;
  return r;
}

void TdxBarSubMenuControl::SetDetachCaptionSelected(Boolean value) {
  if (FDetachCaptionSelected == value || InCustomizingMode() || GetCapture()) return;
  FDetachCaptionSelected = value;
  if (!HandleAllocated()) return;
  HDC dc = GetWindowDC(GetHandle());
  DrawNonClient(dc);
  ReleaseDC(GetHandle(), dc);
  // The window's own cursor, which its WM_SETCURSOR answer then keeps over the caption.
  SetCursorKind(value ? crSizeAll : crDefault);
  // The caption says what it is for; leaving it takes the hint away unless an item is selected
  // (whose own hint stands).
  if (TdxBarManager* manager = GetOwnerBarManager()) {
    if (value)
      manager->ActivateHint(true, GetLocalizedResourceString(&dxSBAR_DRAGTOMAKEMENUFLOAT), nullptr);
    else if (!GetSelectedItemControl())
      manager->HideHint();
  }
}

void TdxBarSubMenuControl::DoMouseLeave() {
  SetDetachCaptionSelected(false);
  orv::TObjectLinkGuard self(this);
  // The pointer gone, the expand button it lit goes out: it does not expand the menu after the
  // pointer left it.
  if (FMarkState == 1) SetMarkState(0);
  if (self.Alive()) inherited::DoMouseLeave();
}

void TdxBarSubMenuControl::DetachLoop() {
  TdxBarSubItemControl* opener = FSubItemControl;
  auto* item = opener ? dynamic_cast<TCustomdxBarSubItem*>(opener->GetItem()) : nullptr;
  TCustomdxBarControl* parent = FParentBarControl;
  if (!item || !parent || !parent->HandleAllocated()) return;
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard itemAlive(item);
  item->DoDetaching();
  if (!itemAlive.Alive()) return;
  TdxBar* bar = item->GetDetachingBarObject();
  if (!bar || bar->GetControl() == parent) return;
  // The caption grown by 15 pixels on every side, on the screen: leaving it detaches.
  TRect zone = GetDetachCaptionRect();
  POINT corner{zone.Left, zone.Top};
  ::ClientToScreen(GetHandle(), &corner);
  zone = TRect{corner.X - 15, corner.Y - 15, corner.X + zone.Width() + 15, corner.Y + zone.Height() + 15};
  orv::TObjectLinkGuard barAlive(bar);
  orv::TObjectLinkGuard parentAlive(parent);
  orv::TObjectLinkGuard openerAlive(opener);
  TdxBarItemLink* openerLink = opener->GetItemLink();
  orv::TObjectLinkGuard openerLinkAlive(openerLink);
  const HWND capture = parent->GetHandle();
  // The drag reads its keys itself: while it runs the keyboard hook leaves them (Escape above all)
  // to this loop.
  struct TDraggingScope {
    TdxBarDesignController* Controller;
    explicit TDraggingScope(TdxBarDesignController* controller) : Controller(controller) {
      if (Controller) Controller->SetDragging(true);
    }
    ~TDraggingScope() {
      if (Controller) Controller->SetDragging(false);
    }
  } dragging(GetBarDesignController());
  SetCapture(capture);
  // shown: the pointer left the caption and the bar went out; madeVisible: the bar was hidden and
  // this drag showed it (a bar the user already had floating is left as it was).
  Boolean shown = false, madeVisible = false, released = false, reopen = false;
  TPoint last{-100000, -100000};
  // The bar hangs from the pointer by the middle of its floating caption's height.
  auto captionHalf = [&] {
    TdxBarManager* manager = bar->GetBarManager();
    TdxBarPainter* painter = manager ? manager->GetPainter() : nullptr;
    return painter ? painter->GetFloatingCaptionHeight(bar->GetControl()) / 2 : 0;
  };
  MSG msg{};
  const auto detaching = [&] { return GetCapture() == capture && barAlive.Alive(); };
  while (detaching()) {
    if (!GetBarLoopMessage(msg, detaching)) break;
    if (msg.message == WM_MOUSEMOVE) {
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      if (msg.hwnd) ::ClientToScreen(msg.hwnd, &p);
      if (p.X == last.X && p.Y == last.Y) continue;
      last = TPoint{p.X, p.Y};
      const Boolean inside = p.X >= zone.Left && p.X < zone.Right && p.Y >= zone.Top && p.Y < zone.Bottom;
      if (!shown) {
        if (inside) continue;
        // Out of the caption: the menu goes and the bar floats at the pointer.
        shown = true;
        if (openerAlive.Alive()) opener->ControlInactivate(true);
        // Closed under its own press, the menu goes once that press returns; its links are free
        // meanwhile, so that the way back over the caption (or Escape) opens the menu anew.
        if (self.Alive() && IsFreeDeferred()) SetItemLinks(nullptr);
        if (!barAlive.Alive()) break;
        if (bar->GetDockingStyle() != dsNone) {
          bar->SetVisible(false);
          bar->SetDockingStyle(dsNone);
        }
        if (!bar->GetVisible()) {
          bar->SetFloatLeft(p.X - 100);
          bar->SetFloatTop(p.Y - captionHalf());
          madeVisible = true;
          bar->SetVisible(true);
        }
        if (!parentAlive.Alive() || !parent->HandleAllocated()) break;
        if (GetCapture() != capture) SetCapture(capture);
        continue;
      }
      if (inside) {
        // Back over the caption: the bar hides and the menu opens again.
        bar->SetVisible(false);
        reopen = true;
        break;
      }
      if (TCustomdxBarControl* window = bar->GetControl(); window && window->HandleAllocated()) {
        RECT w{};
        GetWindowRect(window->GetHandle(), &w);
        SetWindowPos(window->GetHandle(), nullptr, p.X - (w.Right - w.Left) / 2, p.Y - captionHalf(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      released = true;
      break;
    }
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        reopen = true;
        break;
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (GetCapture() == capture) ReleaseCapture();
  if (!barAlive.Alive()) return;
  // Escape, like the way back over the caption, takes away the bar the drag showed: only a release
  // keeps it.
  if (madeVisible && !released && bar->GetVisible()) bar->SetVisible(false);
  if (released && shown) {
    if (auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl())) window->StorePosition();
  }
  if (!reopen || !openerLinkAlive.Alive()) return;
  // The toolbar may have made its controls anew meanwhile (the bar shown and hidden again): the
  // menu opens again from the control its item's link has now.
  auto* control = dynamic_cast<TdxBarSubItemControl*>(openerLink->GetControl());
  if (control && !control->IsDroppedDown()) control->DropDown(false);
}

void TdxBarSubMenuControl::GetContentOffsets(TRect& rect) {
  rect = TRect();
  if (TdxBarPainter* painter = GetPainter()) painter->GetMenuContentOffsets(this, rect);
  rect.Left += GetBandSize();
}

Boolean TdxBarSubMenuControl::IsFreePlacement() {
  if (FOwnerWidth == 0 && FOwnerHeight == 0) return true;
  auto* parent = dynamic_cast<TdxBarSubMenuControl*>(FParentBarControl);
  return parent && parent->IsFreePlacement();
}

Integer TdxBarSubMenuControl::GetScrollInterval() {
  TdxBarPainter* painter = GetPainter();
  return painter && painter->HasScrollButtonAreas() ? 200 : 80;
}

TRect TdxBarSubMenuControl::GetItemsRect() {
  TRect offsets;
  GetContentOffsets(offsets);
  const TRect client = GetClientRect();
  TRect r{client.Left + offsets.Left, client.Top + offsets.Top, client.Right - offsets.Right,
          client.Bottom - offsets.Bottom};
  if (IsMarkVisible()) r.Bottom -= FMarkSize;
  return r;
}

// ---- Size and placement

TSize TdxBarSubMenuControl::CalcNaturalSize() {
  Integer width = 0, height = 0;
  for (Integer i = std::max(FTopIndex, 0); i < ShownLinkCount(); ++i) {
    TdxBarItemLink* link = ShownLink(i);
    TdxBarItemControl* control = link->GetControl();
    if (!control) continue;
    height += i > std::max(FTopIndex, 0) ? GetBeginGroupOffset(link) : TopRecentGroupGap(control);
    height += control->CalcHeight();
    width = std::max(width, control->CalcWidth());
  }
  if (width == 0) width = 100;
  if (height <= 2) height += GetTextSize();
  if (IsMarkVisible()) height += FMarkSize;
  TRect borders, offsets;
  GetBorderSizes(true, borders);
  GetContentOffsets(offsets);
  return TSize{width + borders.Left + borders.Right + offsets.Left + offsets.Right,
               height + borders.Top + borders.Bottom + offsets.Top + offsets.Bottom};
}

void TdxBarSubMenuControl::CalcPosition(TSize size, Boolean& flippedHorizontally, Boolean& flippedVertically) {
  // A window that opens its menus over a part of itself gives them that part.
  TRect pane;
  if (FParentBarControl && FParentBarControl->GetExtraPaneScreenRect(pane)) {
    flippedHorizontally = flippedVertically = false;
    FPlacing = true;
    SetBounds(pane.Left, pane.Top, pane.Width(), pane.Height());
    FPlacing = false;
    return;
  }
  if (size.cx == 0 && size.cy == 0) size = CalcNaturalSize();
  Integer w = size.cx, h = size.cy;
  Integer l = GetLeft(), t = GetTop();
  const Integer ow = FOwnerWidth, oh = FOwnerHeight;
  const TRect wa = GetWorkAreaAtPoint(TPoint{l, t});
  flippedHorizontally = flippedVertically = false;
  if (l + w > wa.Right) {
    if (ow == 0 && oh != 0) {
      l = wa.Right - w;
    } else if (ow == 0) {
      if (l - w >= wa.Left) {
        l -= w;
        flippedHorizontally = true;
      } else {
        l = wa.Right - w;
      }
    } else if (l - ow - wa.Left > wa.Right - l) {
      l = l - ow - w;
      flippedHorizontally = true;
    }
  }
  if (l < wa.Left && ow == 0) l = wa.Left;
  if (l + w > wa.Right) l = wa.Right - w;
  if (l < wa.Left) l = wa.Left;
  if (t + h > wa.Bottom) {
    if (oh == 0 && ow != 0) {
      t = wa.Bottom - h;
    } else if (oh == 0) {
      if (t - h >= wa.Top) {
        t -= h;
        flippedVertically = true;
      } else {
        t = wa.Bottom - h;
      }
    } else if (t - oh - wa.Top > wa.Bottom - t) {
      t = t - oh - h;
      flippedVertically = true;
    } else {
      h = wa.Bottom - t;
    }
  }
  if (t < wa.Top) {
    if (flippedVertically && oh != 0) {
      h -= wa.Top - t;
      t = wa.Top;
    } else {
      t = wa.Top;
      if (t + h > wa.Bottom) h = wa.Bottom - t;
    }
  }
  FPlacing = true;
  SetBounds(l, t, w, h);
  FPlacing = false;
}

// ---- Layout and scrolling

void TdxBarSubMenuControl::SetTopIndex(Integer value) {
  if (value < 0) value = 0;
  if (value == FTopIndex) return;
  FTopIndex = value;
  if (HandleAllocated()) {
    const TRect r = GetItemsRect();
    RECT rect{r.Left, r.Top, r.Right, r.Bottom};
    InvalidateRect(GetHandle(), &rect, FALSE);
  }
}

void TdxBarSubMenuControl::UpdateLayout() {
  CalcMetrics();
  ArrangeItemLinks();
}

void TdxBarSubMenuControl::Repaint() {
  // Not while the menu expands or unfolds, which place it anyway, nor while its item controls are
  // made or freed (0x1, 0x2), it refreshes (0x80), closes (0x20) or hides (0x100).
  const Boolean refits = HandleAllocated() && IsWindowVisible(GetHandle()) && !IsDestroying() && !(FState & 0x1A3) &&
                         !FExpanding && !FPlacing && !FAnimationThread && !IsUpdateLocked();
  orv::TObjectLinkGuard self(this);
  // Links that came or went change which links are the most recently used: the menu counts the
  // ones it shows again, as when it opens, before it makes their controls anew.
  if (refits) UpdateRecentItemCount();
  inherited::Repaint();
  if (!refits || !self.Alive() || !HandleAllocated() || IsDestroying()) return;
  // Back at the place first asked for, where the placement starts from.
  FPlacing = true;
  SetBounds(FOnShowPos.X, FOnShowPos.Y, GetWidth(), GetHeight());
  FPlacing = false;
  Boolean flippedH = false, flippedV = false;
  CalcPosition(TSize{0, 0}, flippedH, flippedV);
  UpdateLayout();
  // A menu scrolled down to its end that now has room above fills its window again.
  if (FUpArrowVisible && !FDownArrowVisible) {
    while (FTopIndex > 0 && !FDownArrowVisible) {
      SetTopIndex(FTopIndex - 1);
      UpdateLayout();
    }
    if (FDownArrowVisible) {
      SetTopIndex(FTopIndex + 1);
      UpdateLayout();
    }
  }
  // The items are laid out only now, in the menu's new size: key tips shown over the menu are
  // those of the items it shows now.
  GetBarNavigationController()->ItemControlsRecreated(this);
  if (!self.Alive() || !HandleAllocated()) return;
  Invalidate();
  UpdateShadow();
}

void TdxBarSubMenuControl::ArrangeItemLinks() {
  if (!FItemLinks) return;
  FItemLinks->ClearItemRects();
  ArrangeFromTopIndex();
  RecalcViewInfo();
}

void TdxBarSubMenuControl::ArrangeFromTopIndex() {
  const Integer count = ShownLinkCount();
  if (FTopIndex >= count) FTopIndex = std::max(0, count - 1);
  const Integer top = std::max(FTopIndex, 0);
  const TRect items = GetItemsRect();
  Integer y = items.Top;
  FPlacedCount = 0;
  TRect last;
  // The bottom scroll button's band: a link that runs past the items' bottom is still placed when
  // it starts above that band (the button covers its lower part), and the column ends with it.
  TRect downArrow = items;
  if (TdxBarPainter* painter = GetPainter()) painter->GetScrollButtonRect(this, true, downArrow);
  for (Integer i = top; i < count; ++i) {
    TdxBarItemLink* link = ShownLink(i);
    TdxBarItemControl* control = link->GetControl();
    if (!control) continue;
    const Integer itemTop = y + (i > top ? GetBeginGroupOffset(link) : TopRecentGroupGap(control));
    const TRect r{items.Left, itemTop, items.Right, itemTop + control->CalcHeight()};
    const Boolean fits = r.Bottom <= items.Bottom;
    if (!fits && r.Top >= downArrow.Top) break;
    link->SetItemRect(r);
    last = r;
    ++FPlacedCount;
    y = r.Bottom;
    if (!fits) break;
  }
  FUpArrowVisible = top > 0;
  FDownArrowVisible = FPlacedCount < count - top || (top < count - 1 && last.Bottom > items.Bottom);
  TdxBarPainter* painter = GetPainter();
  if (painter && painter->HasScrollButtonAreas()) {
    FFirstVisibleIndex = top;
    FLastVisibleIndex = top + FPlacedCount - 1;
  } else {
    FFirstVisibleIndex = top + (FUpArrowVisible ? 1 : 0);
    FLastVisibleIndex = top + FPlacedCount - (FDownArrowVisible ? 2 : 1);
  }
}

void TdxBarSubMenuControl::RecalcViewInfo() {
  FViewInfo->Calculate();
  FViewInfos = FViewInfo->GetItemControls();
}

// ---- View info

void TdxBarSubMenuControlViewInfo::Clear() {
  FItemControls.clear();
  FSeparators.clear();
}

void TdxBarSubMenuControlViewInfo::Calculate() {
  Clear();
  TdxBarItemLinks* links = FMenu->GetItemLinks();
  if (!links || links->GetCanVisibleItemCount() == 0) return;
  TdxBarPainter* painter = FMenu->GetPainter();
  const TRect items = FMenu->GetItemsRect();
  const Integer top = std::max(FMenu->FTopIndex, 0);
  for (Integer i = std::max(FMenu->FFirstVisibleIndex, 0); i <= FMenu->FLastVisibleIndex && i < FMenu->ShownLinkCount();
       ++i) {
    TdxBarItemLink* link = FMenu->ShownLink(i);
    TdxBarItemControl* control = link->GetControl();
    const TRect r = link->GetItemRect();
    if (!control || MenuRectIsEmpty(r) || r.Top >= items.Bottom) continue;
    FItemControls.push_back(control);
    if (TdxBarItemControlViewInfo* viewInfo = control->GetViewInfo())
      viewInfo->SetBounds(TRect{r.Left, r.Top, r.Right, std::min(r.Bottom, items.Bottom)});
    // A group line stands in front of a link that begins a group, except at the top of the list
    // and right under the up arrow.
    if (painter && link->GetBeginGroup() && i > top && !(FMenu->FUpArrowVisible && i == top + 1)) {
      TSeparatorInfo separator;
      separator.Control = control;
      painter->CalcMenuGroupSeparatorRect(FMenu, control, separator.Bounds, r);
      FSeparators.push_back(separator);
    }
  }
}

Boolean TdxBarSubMenuControlViewInfo::FindSeparator(TdxBarItemControl* control, TRect& rect) const {
  for (const TSeparatorInfo& separator : FSeparators)
    if (separator.Control == control) {
      rect = separator.Bounds;
      return true;
    }
  return false;
}

Boolean TdxBarSubMenuControl::IsOnScrollButtonOrMark(const TPoint& point) {
  if (TdxBarPainter* painter = GetPainter()) {
    TRect r;
    if (FUpArrowVisible) {
      painter->GetScrollButtonRect(this, false, r);
      if (MenuPointInRect(r, point)) return true;
    }
    if (FDownArrowVisible) {
      painter->GetScrollButtonRect(this, true, r);
      if (MenuPointInRect(r, point)) return true;
    }
  }
  return IsMarkVisible() && MenuPointInRect(GetMarkRect(), point);
}

TdxBarItemControl* TdxBarSubMenuControl::GetItemControlAtPos(const TPoint& point) {
  if (IsOnScrollButtonOrMark(point)) return nullptr;
  return inherited::GetItemControlAtPos(point);
}

Boolean TdxBarSubMenuControl::ItemLinkAtPos(const TPoint& point, TdxBarItemLink*& link, Boolean& vertical,
                                            Boolean& before, Boolean& onSeparator) {
  link = nullptr;
  before = false;
  onSeparator = false;
  vertical = GetDrawVertical();
  if (IsOnScrollButtonOrMark(point)) return false;
  return inherited::ItemLinkAtPos(point, link, vertical, before, onSeparator);
}

Boolean TdxBarSubMenuControl::GetItemSeparatorRect(TdxBarItemControl* control, TRect& rect) {
  TdxBarItemLink* link = control ? control->GetItemLink() : nullptr;
  if (!link || IndexOfShownLink(link) <= std::max(FTopIndex, 0)) return false;
  const Integer gap = GetBeginGroupOffset(link);
  const TRect r = link->GetItemRect();
  if (gap <= 0 || MenuRectIsEmpty(r)) return false;
  rect = TRect{r.Left, r.Top - gap, r.Right, r.Top};
  return true;
}

Boolean TdxBarSubMenuControl::CanCustomize() {
  if (inherited::CanCustomize()) return true;
  TComponent* owner = FItemLinks ? FItemLinks->GetOwnerComponent() : nullptr;
  if (auto* subItem = dynamic_cast<TdxBarSubItem*>(owner)) return subItem->GetAllowCustomizing();
  return dynamic_cast<TdxBarCustomPopupMenu*>(owner) != nullptr;
}

// Hovering while an item is dragged opens sub menus and scrolls, as the mouse does; no drop is
// taken while the menu scrolls.
void TdxBarSubMenuControl::ItemDragOver(const TPoint& point, Boolean& accept) {
  if (!HandleAllocated()) return;
  // The hover lookup answers nothing while customizing: the link under the point counts here.
  TdxBarItemControl* control = nullptr;
  for (Integer i = 0; !control && i < GetViewInfoCount(); ++i)
    if (TdxBarItemLink* link = GetViewInfoControl(i)->GetItemLink(); link && MenuPointInRect(link->GetItemRect(), point))
      control = GetViewInfoControl(i);
  orv::TObjectLinkGuard self(this);
  DoMouseMove(TShiftState{}, point, control);
  if (self.Alive() && FScrollTimerID) accept = false;
}

void TdxBarSubMenuControl::MakeItemVisible(TdxBarItemControl* control) {
  if (!control || !HandleAllocated()) return;
  const Integer index = IndexOfShownLink(control->GetItemLink());
  if (index < 0) return;
  for (Integer guard = 0; guard < ShownLinkCount() + 1; ++guard) {
    UpdateLayout();
    if (FUpArrowVisible && index < FFirstVisibleIndex)
      SetTopIndex(FTopIndex - 1);
    else if (FDownArrowVisible && index > FLastVisibleIndex)
      SetTopIndex(FTopIndex + 1);
    else
      break;
  }
  UpdateLayout();
  Invalidate();
}

Boolean TdxBarSubMenuControl::InCustomizingMode() {
  if (IsInPopupChain()) return false;
  if (FItemLinks && FItemLinks->GetInternal() && dynamic_cast<TCustomdxBarSubItem*>(FItemLinks->GetOwnerComponent()))
    return false;
  return inherited::InCustomizingMode();
}

Boolean TdxBarSubMenuControl::IsUpdateLocked() {
  TdxBarManager* manager = GetOwnerBarManager();
  if (!manager || !manager->IsUpdateLocked()) return false;
  // One menu is built again: this one, unless another is noted that is not one of the menus this
  // one opened (building this one closes those).
  TdxBarSubMenuControl* changed = manager->GetChangedSubMenu();
  Boolean below = false;
  for (TCustomdxBarControl* child = GetChildBarControl(); changed && child && !below; child = child->GetChildBarControl())
    below = child == changed;
  if (!changed || below) manager->SetChangedSubMenu(this);
  return true;
}

void TdxBarSubMenuControl::SelectionChanged(TdxBarItemControl* control) {
  inherited::SelectionChanged(control);
  if (control && control == GetSelectedItemControl()) MakeItemVisible(control);
}

void TdxBarSubMenuControl::StopScrolling() {
  if (FScrollTimerID && HandleAllocated()) KillTimer(GetHandle(), kScrollTimerID);
  FScrollTimerID = 0;
  FLastScrollMousePos = TPoint{-1, -1};
}

void TdxBarSubMenuControl::ScrollTimer() {
  POINT cursor{};
  GetCursorPos(&cursor);
  ::ScreenToClient(GetHandle(), &cursor);
  const TPoint p{cursor.X, cursor.Y};
  TdxBarPainter* painter = GetPainter();
  TRect up, down;
  if (painter) {
    painter->GetScrollButtonRect(this, false, up);
    painter->GetScrollButtonRect(this, true, down);
  }
  if (FUpArrowVisible && MenuPointInRect(up, p)) {
    SetTopIndex(FTopIndex - 1);
  } else if (FDownArrowVisible && MenuPointInRect(down, p)) {
    SetTopIndex(FTopIndex + 1);
  } else {
    StopScrolling();
    // The pointer rests where it was: forgetting where it was seen lets the move below light up
    // the entry under it.
    FLastMousePos = TPoint{-1, -1};
    PostMessage(GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(cursor.X, cursor.Y));
    return;
  }
  UpdateLayout();
  Invalidate();
}

// ---- Recent items and expansion

Boolean TdxBarSubMenuControl::IsMarkVisible() {
  TdxBarManager* manager = GetOwnerBarManager();
  if (!FItemLinks || !manager || !manager->UseRecentItems() || InCustomizingMode()) return false;
  return FItemLinks->GetVisibleItemCount() < FItemLinks->GetCanVisibleItemCount();
}

TRect TdxBarSubMenuControl::GetMarkRect() {
  TdxBarPainter* painter = GetPainter();
  const Integer inner = painter ? painter->GetMenuInnerBorderWidth() : 1;
  const TRect client = GetClientRect();
  TRect r{client.Left + inner + GetBandSize(), client.Bottom - inner - FMarkSize, client.Right - inner,
          client.Bottom - inner};
  return r;
}

void TdxBarSubMenuControl::SetMarkState(Integer value) {
  TdxBarManager* manager = GetOwnerBarManager();
  if (InCustomizingMode() || !manager || !manager->UseRecentItems()) return;
  // While the user types in a menu edit the button does not light up: the menu would expand
  // and be rebuilt under the edit.
  if (value == 1) {
    auto* edit = dynamic_cast<TdxBarWinControl*>(GetSelectedItemControl());
    if (edit && edit->GetFocused()) value = 0;
  }
  if (value == FMarkState) return;
  FMarkState = value;
  if (value == 2) {
    Expand();
    return;
  }
  if (HandleAllocated()) {
    const TRect r = GetMarkRect();
    RECT rect{r.Left, r.Top, r.Right, r.Bottom};
    InvalidateRect(GetHandle(), &rect, FALSE);
  }
  if (manager->GetShowFullMenusAfterDelay()) {
    StopExpandTimer();
    // Only a pointer resting on the button expands the menu; a button lit by the wait after the
    // last selection change just shows the way.
    if (value == 1 && IsMouseOverMark()) StartRestExpandTimer();
  } else if (value == 1) {
    // Without the delayed expansion the hot button tells how to expand from the keyboard.
    manager->ActivateHint(true, GetLocalizedResourceString(&dxSBAR_EXPAND), this);
  } else {
    manager->HideHint();
  }
}

void TdxBarSubMenuControl::StartRestExpandTimer() {
  StartExpandTimer(3, BarHintServices().GetShowPause ? BarHintServices().GetShowPause() : 1000);
}

Boolean TdxBarSubMenuControl::IsMouseOverMark() {
  if (!HandleAllocated() || !IsMarkVisible()) return false;
  POINT cursor{};
  GetCursorPos(&cursor);
  ::ScreenToClient(GetHandle(), &cursor);
  return MenuPointInRect(GetMarkRect(), TPoint{cursor.X, cursor.Y});
}

void TdxBarSubMenuControl::ChangeSelection(TdxBarItemControl* control) {
  const Boolean changed = control != GetSelectedItemControl();
  orv::TObjectLinkGuard self(this);
  inherited::ChangeSelection(control);
  if (!self.Alive() || !changed) return;
  TdxBarManager* manager = GetOwnerBarManager();
  // Leaving an item for the hot expand button: the button's hint stands, not the item's.
  if (FMarkState == 1 && !control && manager && !manager->GetShowFullMenusAfterDelay())
    manager->ActivateHint(true, GetLocalizedResourceString(&dxSBAR_EXPAND), this);
  if (!self.Alive() || FMarkState != 0) return;
  StopExpandTimer();
  if (manager && manager->UseRecentItems() && !gShowFullMenus && manager->GetShowFullMenusAfterDelay() && IsActive())
    StartExpandTimer(2, kExpandDelay);
}

void TdxBarSubMenuControl::SelectAndClick(TdxBarItemControl* control, Boolean selectOnly) {
  TdxBarManager* manager = GetOwnerBarManager();
  TdxBarItemLink* link = control ? control->GetItemLink() : nullptr;
  if (link && link->GetVisibleIndex() < 0 && manager && manager->GetEffectiveStyle() != bmsStandard &&
      (selectOnly || !control->CanCloseMenusOnClick())) {
    // Expanding makes the controls anew: the link's new control is the one to select.
    orv::TObjectLinkGuard self(this);
    orv::TObjectLinkGuard linkAlive(link);
    Expand();
    if (!self.Alive() || !linkAlive.Alive()) return;
    control = link->GetControl();
    if (!control) return;
  }
  inherited::SelectAndClick(control, selectOnly);
}

void TdxBarSubMenuControl::Expand() {
  if (!IsMarkVisible() || !HandleAllocated()) return;
  gShowFullMenus = true;
  FShowAnimation = true;
  FExpanding = true;
  orv::TObjectLinkGuard self(this);
  DestroyHandle();
  if (!self.Alive()) return;
  FExpanding = false;
  FMarkState = 0;
  SetBounds(FOnShowPos.X, FOnShowPos.Y, GetWidth(), GetHeight());
  PopupSubMenuControl();
}

Boolean TdxBarSubMenuControl::IsNonRecent(TdxBarItemControl* control) {
  TdxBarManager* manager = GetOwnerBarManager();
  if (!control || !FItemLinks || !manager || !manager->UseRecentItems() || !gShowFullMenus) return false;
  // An expanded menu shows every link (count -1): the count the links would hide by tells
  // which of them were hidden before expanding.
  Integer recent = FItemLinks->GetRecentItemCount();
  if (recent < 0) recent = FItemLinks->CalcRecentItemCount();
  if (recent < 0) return false;
  return FItemLinks->RecentIndexOf(control->GetItemLink()) >= recent;
}

Boolean TdxBarSubMenuControl::StartsRecentGroup(TdxBarItemControl* control) {
  const Integer index = control ? IndexOfShownLink(control->GetItemLink()) : -1;
  if (index < 0) return false;
  // The top item has no item above it: under the detach caption a rarely used one opens the
  // framed group of the rarely used items.
  const Integer top = std::max(FTopIndex, 0);
  if (index <= top) return index == top && IsDetachCaptionVisible() && IsNonRecent(control);
  TdxBarItemControl* previous = ShownLink(index - 1)->GetControl();
  return previous && IsNonRecent(previous) != IsNonRecent(control);
}

void TdxBarSubMenuControl::StopExpandTimer() {
  if (FExpandTimerID && HandleAllocated()) KillTimer(GetHandle(), FExpandTimerID);
  FExpandTimerID = 0;
}

void TdxBarSubMenuControl::StartExpandTimer(UINT_PTR id, UINT delay) {
  if (!HandleAllocated()) return;
  StopExpandTimer();
  FExpandTimerID = SetTimer(GetHandle(), id, delay, nullptr) ? id : 0;
}

void TdxBarSubMenuControl::ExpandTimer(UINT_PTR id) {
  StopExpandTimer();
  if (id == 3)
    SetMarkState(2);
  else if (!FChildBarControl)
    SetMarkState(1);
}

// ---- Shadow and animation

Boolean TdxBarSubMenuControl::IsShadowVisible() {
  TdxBarPainter* painter = GetPainter();
  return painter && painter->HasShadow(this) && HandleAllocated() && IsWindowVisible(GetHandle()) &&
         !FAnimationThread;
}

void TdxBarSubMenuControl::UpdateShadow() {
  if (!FShadow || IsDestroying()) return;
  if (!IsShadowVisible()) {
    FShadow->SetShown(false);
    return;
  }
  RECT window{};
  GetWindowRect(GetHandle(), &window);
  TdxBarPainter* painter = GetPainter();
  TRect owner;
  const TRect bounds{window.Left, window.Top, window.Right, window.Bottom};
  // A menu kept inside the work area away from its item may meet the item's edge without lying
  // along it: its shadow is then its own.
  if (painter && painter->ShadowTouchesOwner(this) && !MenuRectIsEmpty(FOwnerBounds) &&
      orv::dxbar_internal::TouchesOwnerBounds(FOwnerBounds, bounds))
    owner = FOwnerBounds;
  FShadow->SetRects(owner, bounds);
  FShadow->SetShown(true);
}

void TdxBarSubMenuControl::StopAnimation() {
  if (FAnimationThread) FAnimationThread->Stop();
}

void TdxBarSubMenuControl::AnimationEnded() {
  FAnimationThread = nullptr;
  FShowAnimation = false;
  if (HandleAllocated()) {
    Invalidate();
    UpdateWindow(GetHandle());
  }
  UpdateShadow();
}

// ---- Painting

void TdxBarSubMenuControl::PaintTo(HDC dc, Boolean frame) {
  if (!HandleAllocated()) return;
  const int saved = SaveDC(dc);
  if (frame) {
    DrawNonClient(dc);
    TRect borders;
    GetBorderSizes(true, borders);
    SetViewportOrgEx(dc, borders.Left, borders.Top, nullptr);
  }
  TdxBarAnimationThread* animation = FAnimationThread;
  FAnimationThread = nullptr;
  try {
    PaintWindow(dc);
  } catch (...) {
    FAnimationThread = animation;
    RestoreDC(dc, saved);
    throw;
  }
  FAnimationThread = animation;
  RestoreDC(dc, saved);
}

void TdxBarSubMenuControl::Paint() {
  if (FAnimationThread || IsDestroying()) return;
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  TcxCanvas* canvas = GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  SelectClipRgn(dc, nullptr);
  painter->DrawMenuClientFrame(this, dc, GetBackgroundBrush(), GetClientRect());
  PaintMenu();
  DrawBand();
  RestoreDC(dc, saved);
}

void TdxBarSubMenuControl::PaintMenu() {
  UpdateLayout();
  const TRect items = GetItemsRect();
  if ((FItemLinks && FItemLinks->GetCanVisibleItemCount() > 0) || !FViewInfos.empty()) {
    DrawArrowsAndMark();
    DrawItemControls();
  } else {
    DrawBackground(GetBarControlCanvas()->GetHandle(), items, GetBackgroundBrush(), clNone);
  }
}

void TdxBarSubMenuControl::DrawArrowsAndMark() {
  TdxBarPainter* painter = GetPainter();
  TcxCanvas* canvas = GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  if (FUpArrowVisible) painter->DrawScrollButton(this, canvas, false);
  if (FDownArrowVisible) painter->DrawScrollButton(this, canvas, true);
  if (IsMarkVisible()) painter->DrawExpandButton(this, GetMarkRect(), FMarkState == 1);
  // What the items leave free below the last of them.
  if (!FViewInfos.empty()) {
    const TRect items = GetItemsRect();
    TdxBarItemControl* last = FViewInfos.back();
    const Integer bottom = last->GetItemRect().Bottom;
    if (bottom < items.Bottom)
      DrawBackground(dc, TRect{items.Left, bottom, items.Right, items.Bottom}, painter->GetMenuBrush(this), clNone);
  }
}

void TdxBarSubMenuControl::DrawItemControls() {
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  HDC dc = GetBarControlCanvas()->GetHandle();
  for (TdxBarItemControl* control : FViewInfos) {
    const TRect r = control->GetItemRect();
    if (MenuRectIsEmpty(r)) continue;
    DrawMenuItem(control);
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  }
}

Boolean TdxBarSubMenuControl::GetGroupSeparatorRect(TdxBarItemControl* control, TRect& rect) {
  return FViewInfo->FindSeparator(control, rect);
}

void TdxBarSubMenuControl::DrawMenuItem(TdxBarItemControl* control) {
  TdxBarPainter* painter = GetPainter();
  TcxCanvas* canvas = GetBarControlCanvas();
  const TRect r = control->GetItemRect();
  // The row kept above an item where the recent and rarely used items change: the menu's
  // background, as below its last item; the classic looks draw their group line over it, the
  // other looks draw nothing there.
  if (StartsRecentGroup(control)) {
    TdxBarItemLink* link = control->GetItemLink();
    const Integer top = r.Top - (link && IndexOfShownLink(link) > std::max(FTopIndex, 0) ? GetBeginGroupOffset(link)
                                                                                           : TopRecentGroupGap(control));
    DrawBackground(canvas->GetHandle(), TRect{r.Left, top, r.Right, r.Top}, painter->GetMenuBrush(this), clNone);
  }
  TRect gap;
  if (GetGroupSeparatorRect(control, gap)) {
    FCurrentBackgroundBrush = GetBackgroundBrush();
    painter->DrawMenuGroupSeparator(this, control, gap, canvas);
  }
  painter->DrawMenuItemFrame(this, control, IndexOfShownLink(control->GetItemLink()), r, canvas->GetHandle());
  HPALETTE previous = nullptr;
  const Boolean lightPalette = FLightPalette && IsNonRecent(control);
  if (lightPalette) {
    previous = SelectPalette(canvas->GetHandle(), FLightPalette, FALSE);
    RealizePalette(canvas->GetHandle());
  }
  DrawItemControl(control);
  if (lightPalette) SelectPalette(canvas->GetHandle(), previous, FALSE);
}

void TdxBarSubMenuControl::RepaintItemControl(TdxBarItemControl* control) {
  if (!HandleAllocated() || !control || FAnimationThread || IsDestroying()) return;
  TdxBarPainter* painter = GetPainter();
  const TRect r = control->GetItemRect();
  if (!painter || MenuRectIsEmpty(r) || IsUpdateLocked() || (FState & 0x40) ||
      std::find(FViewInfos.begin(), FViewInfos.end(), control) == FViewInfos.end())
    return;
  // While the window paints, its canvas is lent to that paint, which draws the control anyway.
  TCanvas* windowCanvas = GetCanvas();
  if (windowCanvas->HandleAllocated() || windowCanvas->GetLockCount() > 0) {
    inherited::RepaintItemControl(control);
    return;
  }
  TRect area = r;
  TRect gap;
  if (GetGroupSeparatorRect(control, gap) && !MenuRectIsEmpty(gap))
    area = TRect{std::min(r.Left, gap.Left), std::min(r.Top, gap.Top), std::max(r.Right, gap.Right),
                 std::max(r.Bottom, gap.Bottom)};
  HDC windowDC = GetDC(GetHandle());
  if (painter->UsesNativeBackground()) {
    TBitmap* cache = GetBackgroundCache();
    cache->SetSize(area.Width(), area.Height());
    HDC cacheDC = cache->GetCanvas()->GetHandle();
    POINT origin{};
    SetWindowOrgEx(cacheDC, area.Left, area.Top, &origin);
    {
      orv::TCanvasPaintScope scope(windowCanvas, cacheDC);
      DrawMenuItem(control);
    }
    SetWindowOrgEx(cacheDC, origin.X, origin.Y, nullptr);
    // The in-place editor's window shows itself.
    if (!control->IsNonEditControl()) {
      TRect bounds;
      static_cast<TdxBarEditControl*>(control)->GetEditBounds(bounds);
      ExcludeClipRect(windowDC, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
    }
    BitBlt(windowDC, area.Left, area.Top, area.Width(), area.Height(), cacheDC, 0, 0, SRCCOPY);
  } else {
    orv::TCanvasPaintScope scope(windowCanvas, windowDC);
    DrawMenuItem(control);
  }
  ReleaseDC(GetHandle(), windowDC);
}

void TdxBarSubMenuControl::DrawBand() {
  const Integer band = GetBandSize();
  if (band <= 0) return;
  const TRect items = GetItemsRect();
  const TRect r{items.Left - band, items.Top, items.Left, items.Bottom};
  // While the form is designed the band only shows where it is (the owner's painting is the
  // program's, which does not run then).
  if (TdxBarManager* manager = GetOwnerBarManager(); manager && manager->IsDesigning()) {
    DrawGradientRect(GetBarControlCanvas()->GetHandle(), r, clBlack, clBlue, false);
    return;
  }
  if (IdxBarSubMenuOwner* owner = GetSubMenuOwner()) owner->DoPaintBar(GetCanvas(), r);
}

void TdxBarSubMenuControl::DrawFrame(HDC dc, const TRect& rect) {
  if (TdxBarPainter* painter = GetPainter()) painter->DrawMenuFrame(this, dc, rect);
}

void TdxBarSubMenuControl::DrawNonClient(HDC dc) {
  RECT window{};
  GetWindowRect(GetHandle(), &window);
  const TRect r{0, 0, window.Right - window.Left, window.Bottom - window.Top};
  TRect borders;
  GetBorderSizes(true, borders);
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, borders.Left, borders.Top, r.Right - borders.Right, r.Bottom - borders.Bottom);
  DrawFrame(dc, r);
  RestoreDC(dc, saved);
}

// ---- Keys and mouse

void TdxBarSubMenuControl::DoKeyDown(Word key, TShiftState shift) {
  TCustomdxBarControl* parent = FParentBarControl;
  TdxBarItemControl* parentSelected = parent ? parent->GetSelectedItemControl() : nullptr;
  switch (key) {
    case VK_ESCAPE:
      FClosedByEscape = true;
      if (parentSelected) {
        parent->SetPressedDownMode(false);
        parentSelected->ControlInactivate(true);
      } else {
        SetActiveState(false);
        HideControl();
      }
      return;
    case VK_LEFT:
    case VK_RIGHT:
      if (auto* helper = dynamic_cast<TdxBarSubMenuControlAccessibilityHelper*>(GetBarAccessibilityHelper(this)))
        helper->MoveHorizontally(key == VK_LEFT);
      return;
    default:
      break;
  }
  inherited::DoKeyDown(key, shift);
}

void TdxBarSubMenuControl::DoMouseMove(TShiftState shift, const TPoint& point, TdxBarItemControl* control) {
  orv::TObjectLinkGuard self(this);
  StopAnimation();
  if (!self.Alive()) return;
  // The opening item stays selected while the mouse is in its menu.
  if (FParentBarControl && FSubItemControl && FParentBarControl->HasItemControl(FSubItemControl))
    FParentBarControl->SelectItemControlByMouse(FSubItemControl);
  if (!self.Alive()) return;
  if (IsMarkVisible()) SetMarkState(MenuPointInRect(GetMarkRect(), point) ? 1 : 0);
  if (!self.Alive() || !HandleAllocated()) return;
  TdxBarPainter* painter = GetPainter();
  TRect up, down;
  if (painter) {
    painter->GetScrollButtonRect(this, false, up);
    painter->GetScrollButtonRect(this, true, down);
  }
  const Boolean overArrow =
      (FUpArrowVisible && MenuPointInRect(up, point)) || (FDownArrowVisible && MenuPointInRect(down, point));
  if (overArrow) {
    POINT cursor{};
    GetCursorPos(&cursor);
    if (!FScrollTimerID && (cursor.X != FLastScrollMousePos.X || cursor.Y != FLastScrollMousePos.Y)) {
      FLastScrollMousePos = TPoint{cursor.X, cursor.Y};
      SetSelectedItemControl(nullptr);
      FScrollTimerID = SetTimer(GetHandle(), kScrollTimerID, UINT(GetScrollInterval()), nullptr);
    }
    return;
  }
  if (FScrollTimerID) {
    StopScrolling();
    Invalidate();
  }
  // The last position recorded before this move: a hint shown over the menu goes once the
  // pointer really moves on.
  const TPoint last = FLastMousePos;
  inherited::DoMouseMove(shift, point, control);
  if (!self.Alive()) return;
  if (const TdxBarHintServices& hints = BarHintServices(); hints.IsHintWindowVisible && hints.IsHintWindowVisible()) {
    POINT cursor{};
    GetCursorPos(&cursor);
    if (cursor.X != last.X || cursor.Y != last.Y)
      if (TdxBarManager* manager = GetOwnerBarManager()) manager->HideHint();
    if (!self.Alive()) return;
  }
  if (IsDetachCaptionVisible()) SetDetachCaptionSelected(MenuPointInRect(GetDetachCaptionRect(), point));
}

void TdxBarSubMenuControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard self(this);
  StopAnimation();
  if (!self.Alive() || FScrollTimerID) return;
  if (button == mbLeft && FDetachCaptionSelected && MenuPointInRect(GetDetachCaptionRect(), TPoint{x, y})) {
    DetachLoop();
    return;
  }
  if (button == mbLeft && IsMarkVisible() && MenuPointInRect(GetMarkRect(), TPoint{x, y})) {
    if (FMarkState == 0) {
      SetSelectedItemControl(nullptr);
      SetMarkState(1);
      return;
    }
    // The menu expands under the pointer: the release of this press is no click on whatever
    // item then stands there.
    SetIgnoreNextClick(true);
    SetMarkState(2);
    return;
  }
  inherited::MouseDown(button, shift, x, y);
}

void TdxBarSubMenuControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      message.Result = 7;
      return;
    case WM_NCCALCSIZE: {
      auto* rect = reinterpret_cast<RECT*>(message.LParam);
      if (message.WParam) rect = &reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0];
      TRect borders;
      GetBorderSizes(true, borders);
      rect->Left += borders.Left;
      rect->Top += borders.Top;
      rect->Right = std::max(rect->Left, rect->Right - borders.Right);
      rect->Bottom = std::max(rect->Top, rect->Bottom - borders.Bottom);
      message.Result = 0;
      return;
    }
    case WM_NCPAINT: {
      if (FAnimationThread) return;
      HDC dc = GetWindowDC(GetHandle());
      DrawNonClient(dc);
      ReleaseDC(GetHandle(), dc);
      message.Result = 0;
      return;
    }
    case WM_NCHITTEST:
      message.Result = HTCLIENT;
      return;
    case WM_PRINT:
    case WM_PRINTCLIENT:
      PaintTo(reinterpret_cast<HDC>(message.WParam), message.Msg == WM_PRINT);
      return;
    case WM_TIMER:
      if (message.WParam == kScrollTimerID) {
        ScrollTimer();
        return;
      }
      if (message.WParam == 2 || message.WParam == 3) {
        ExpandTimer(message.WParam);
        return;
      }
      break;
    case WM_KEYDOWN: {
      orv::TObjectLinkGuard self(this);
      StopAnimation();
      if (!self.Alive()) return;
      if (IsMarkVisible()) {
        // Keys reach a menu through the keyboard hook, which took the modifiers' own messages
        // before the thread's key state saw them go down: the physical state counts too.
        const TShiftState hookShift = GetHookShiftState();
        const auto held = [&hookShift](int key, TShiftStateItem state) {
          return GetKeyState(key) < 0 || GetAsyncKeyState(key) < 0 || hookShift.Contains(state);
        };
        const Boolean ctrl = held(VK_CONTROL, ssCtrl);
        if (message.WParam == VK_DOWN && ctrl) {
          Expand();
          return;
        }
        // Tab or Down alone on the last shown item moves on into the items shown by expanding;
        // with Shift, Tab moves back up in the menu as it is.
        const Boolean alone = !ctrl && !held(VK_SHIFT, ssShift) && !held(VK_MENU, ssAlt);
        TdxBarItemControl* selected = GetSelectedItemControl();
        const Integer count = ShownLinkCount();
        if ((message.WParam == VK_DOWN || message.WParam == VK_TAB) && alone && count > 0 && selected &&
            selected->GetItemLink() == ShownLink(count - 1)) {
          const WPARAM key = message.WParam;
          Expand();
          if (self.Alive() && HandleAllocated()) SendMessage(GetHandle(), WM_KEYDOWN, key, 1);
          return;
        }
      }
      break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (IsFreePlacement()) {
        SendMessage(GetHandle(), message.Msg == WM_RBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP, message.WParam,
                    message.LParam);
        return;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      inherited::WndProc(message);
      if (!FPlacing && !IsDestroying()) UpdateShadow();
      return;
    case WM_DESTROY:
      // The window may go with its owner form: its shadow goes with it.
      if (FShadow) FShadow->SetShown(false);
      break;
    default:
      break;
  }
  inherited::WndProc(message);
}

// ==== Shadow ==================================================================================

TdxBarShadow::TdxBarShadow(TCustomdxBarControl* owner) : FOwner(owner) {}

TdxBarShadow::~TdxBarShadow() { FreeParts(); }

Integer TdxBarShadow::GetStripWidth() { return UsesLayeredStrips() ? 4 : 2; }
Boolean TdxBarShadow::UsesLayeredStrips() { return LayeredShadowsAvailable(); }

Integer TdxBarShadow::GetPartCount() const {
  Integer count = 0;
  for (TdxBarShadowPart* part : FParts) count += part != nullptr;
  return count;
}

TdxBarShadowPart* TdxBarShadow::GetPart(Integer index) const {
  for (TdxBarShadowPart* part : FParts)
    if (part && index-- == 0) return part;
  return nullptr;
}

void TdxBarShadow::FreeParts() {
  for (TdxBarShadowPart*& part : FParts) {
    if (part) {
      // Hidden first: a shown layered strip destroyed while visible could outlive its object.
      part->HidePart();
      part->Free();
    }
    part = nullptr;
  }
}

void TdxBarShadow::AddPart(Byte corners, Byte kind, const TRect& rect) {
  if (MenuRectIsEmpty(rect)) return;
  for (TdxBarShadowPart*& slot : FParts) {
    if (slot) continue;
    slot = new TdxBarShadowPart(this, corners, kind);
    slot->SetPartBounds(rect);
    return;
  }
}

void TdxBarShadow::SetRects(const TRect& ownerRect, const TRect& windowRect) {
  if (FShowingParts) {
    FRectsPending = true;
    FPendingOwnerRect = ownerRect;
    FPendingWindowRect = windowRect;
    return;
  }
  FFirst = ownerRect;
  FSecond = windowRect;
  const Boolean emptyOwner = MenuRectIsEmpty(ownerRect);
  FHorizontal = emptyOwner || ownerRect.Bottom == windowRect.Top || ownerRect.Top == windowRect.Bottom;
  if (!emptyOwner &&
      ((FHorizontal && ownerRect.Top == windowRect.Bottom) || (!FHorizontal && ownerRect.Left == windowRect.Right)))
    std::swap(FFirst, FSecond);
  FreeParts();
  const TRect a = FFirst, b = FSecond;
  const Integer s = GetStripWidth();
  const Boolean aEmpty = MenuRectIsEmpty(a);
  if (FHorizontal) {
    if (!aEmpty) AddPart(0x4, 1, TRect{a.Right, a.Top + s, a.Right + s, a.Bottom});
    AddPart(0x3, 0, TRect{b.Left + s, b.Bottom, b.Right + s, b.Bottom + s});
    if (!aEmpty && a.Left + s < b.Left) AddPart(0x1, 0, TRect{a.Left + s, a.Bottom, b.Left, a.Bottom + s});
    if (!aEmpty && b.Right < a.Right) AddPart(0x2, 0, TRect{b.Right, a.Bottom, a.Right + s, a.Bottom + s});
    if (aEmpty || a.Right < b.Right)
      AddPart(0x4, 1, TRect{b.Right, b.Top + s, b.Right + s, b.Bottom});
    else
      AddPart(0, 1, TRect{b.Right, b.Top, b.Right + s, b.Bottom});
  } else {
    AddPart(0x4, 1, TRect{b.Right, b.Top + s, b.Right + s, b.Bottom});
    if (a.Top + s < b.Top) AddPart(0x4, 1, TRect{a.Right, a.Top + s, a.Right + s, b.Top});
    if (b.Bottom < a.Bottom) {
      AddPart(0x3, 0, TRect{a.Left + s, a.Bottom, a.Right + s, a.Bottom + s});
      AddPart(0, 1, TRect{a.Right, b.Bottom, a.Right + s, a.Bottom});
    } else {
      AddPart(0x1, 0, TRect{a.Left + s, a.Bottom, a.Right, a.Bottom + s});
    }
    if (a.Bottom < b.Bottom)
      AddPart(0x3, 0, TRect{b.Left + s, b.Bottom, b.Right + s, b.Bottom + s});
    else
      AddPart(0x2, 0, TRect{b.Left, b.Bottom, b.Right + s, b.Bottom + s});
  }
  if (FVisible)
    for (TdxBarShadowPart* part : FParts)
      if (part) part->ShowPart();
}

void TdxBarShadow::SetShown(Boolean value) {
  if (FVisible == value || FShowingParts) return;
  FVisible = value;
  FShowingParts = true;
  for (TdxBarShadowPart* part : FParts) {
    if (!part) continue;
    if (value)
      part->ShowPart();
    else
      part->HidePart();
  }
  FShowingParts = false;
  if (FRectsPending) {
    FRectsPending = false;
    SetRects(FPendingOwnerRect, FPendingWindowRect);
  }
}

TdxBarShadowPart::TdxBarShadowPart(TdxBarShadow* shadow, Byte corners, Byte kind)
    : TCustomControl(nullptr), FShadow(shadow), FCorners(corners), FKind(kind) {
  SetVisible(false);
}

TdxBarShadowPart::~TdxBarShadowPart() = default;

Boolean TdxBarShadowPart::IsValid() const {
  const Integer s = TdxBarShadow::GetStripWidth();
  return FCorners == 0 || (FPartBounds.Width() >= s && FPartBounds.Height() >= s);
}

void TdxBarShadowPart::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style = WS_POPUP;
  // A strip is never the active window: were it made active when the form went (the next
  // visible window takes over), the window it shades would rebuild its strips under it.
  params.ExStyle = (TdxBarShadow::UsesLayeredStrips() ? WS_EX_LAYERED : 0) | WS_EX_NOACTIVATE;
  TCustomdxBarControl* owner = FShadow ? FShadow->GetOwnerWindow() : nullptr;
  // Owned by the bar window, the strips come forward with it (a floating toolbar's with its form
  // when the form is activated again). A strip window that goes with the bar window's is made
  // again when the strip shows next.
  if (owner && owner->HandleAllocated() && (GetWindowLong(owner->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST))
    params.ExStyle |= WS_EX_TOPMOST;
  params.WndParent = owner && owner->HandleAllocated() ? owner->GetHandle() : nullptr;
  params.WindowClass.style = 0;
}

void TdxBarShadowPart::WndProc(TMessage& message) {
  if (message.Msg == WM_NCHITTEST) {
    message.Result = HTTRANSPARENT;
    return;
  }
  if (message.Msg == WM_MOUSEACTIVATE) {
    message.Result = MA_NOACTIVATE;
    return;
  }
  inherited::WndProc(message);
}

void TdxBarShadowPart::Paint() {
  const TRect r = GetClientRect();
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  FillRect(GetCanvas()->GetHandle(), &rect, GetSysColorBrush(COLOR_BTNSHADOW));
}

void TdxBarShadowPart::BuildImage() {
  const Integer w = FPartBounds.Width(), h = FPartBounds.Height();
  FAlpha.assign(size_t(std::max(0, w) * std::max(0, h)), 0);
  if (!TdxBarShadow::UsesLayeredStrips() || !IsValid()) return;
  const Integer s = TdxBarShadow::GetStripWidth();
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) FAlpha[size_t(y * w + x)] = Byte(FKind == 0 ? 15 * (h - y) : 15 * (w - x));
  auto fade = [&](Integer x, Integer y, Integer k) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Byte& a = FAlpha[size_t(y * w + x)];
    a = Byte(MulDiv(a, k + 1, s + 1));
  };
  for (Integer k = 0; k < s; ++k)
    for (Integer m = 0; m < s; ++m) {
      if (FKind == 0 && (FCorners & 0x1)) fade(k, m, k);
      if (FKind == 0 && (FCorners & 0x2)) fade(w - 1 - k, m, k);
      if (FKind == 1 && (FCorners & 0x4)) fade(m, k, k);
    }
}

Byte TdxBarShadowPart::GetAlpha(Integer x, Integer y) const {
  const Integer w = FPartBounds.Width();
  if (x < 0 || y < 0 || x >= w || y >= FPartBounds.Height()) return 0;
  return FAlpha[size_t(y * w + x)];
}

void TdxBarShadowPart::SetPartBounds(const TRect& rect) {
  FPartBounds = rect;
  BuildImage();
  if (HandleAllocated())
    SetWindowPos(GetHandle(), nullptr, rect.Left, rect.Top, rect.Width(), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (FShadow && FShadow->GetVisible()) ShowPart();
}

void TdxBarShadowPart::ShowPart() {
  if (!IsValid()) return;
  SetBounds(FPartBounds.Left, FPartBounds.Top, FPartBounds.Width(), FPartBounds.Height());
  HandleNeeded();
  const Integer w = FPartBounds.Width(), h = FPartBounds.Height();
  if (TdxBarShadow::UsesLayeredStrips()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
      // Black with the strip's alpha: premultiplied colour stays 0.
      auto* pixels = static_cast<std::uint32_t*>(bits);
      for (Integer i = 0; i < w * h; ++i) pixels[i] = std::uint32_t(FAlpha[size_t(i)]) << 24;
      HGDIOBJ old = SelectObject(dc, bitmap);
      SIZE size{w, h};
      POINT source{0, 0};
      BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      UpdateLayeredWindow(GetHandle(), nullptr, nullptr, &size, dc, &source, 0, &blend, ULW_ALPHA);
      SelectObject(dc, old);
      DeleteObject(bitmap);
    }
    DeleteDC(dc);
  }
  TCustomdxBarControl* owner = FShadow ? FShadow->GetOwnerWindow() : nullptr;
  SetWindowZOrder(GetHandle(), owner && owner->HandleAllocated() ? owner->GetHandle() : HWND_TOP, false,
                  SWP_SHOWWINDOW);
}

void TdxBarShadowPart::HidePart() {
  if (!HandleAllocated()) return;
  ShowWindow(GetHandle(), SW_HIDE);
  DestroyHandle();
}

// ==== Animation ===============================================================================

namespace {

std::map<UINT_PTR, TdxBarAnimationThread*>& AnimationTimers() {
  static std::map<UINT_PTR, TdxBarAnimationThread*> timers;
  return timers;
}

void AnimationTimerProc(HWND, UINT, UINT_PTR id, DWORD) { TdxBarAnimationThread::Tick(id); }

}  // namespace

TdxBarAnimationThread::TdxBarAnimationThread(TdxBarSubMenuControl* menu, TdxBarMenuAnimations kind, Boolean leftward,
                                             Boolean upward)
    : FMenu(menu), FKind(kind), FLeftward(leftward), FUpward(upward) {
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  FFinal = TRect{window.Left, window.Top, window.Right, window.Bottom};
  FClient = TSize{menu->GetClientWidth(), menu->GetClientHeight()};
  FBorder = TSize{FFinal.Width() - FClient.cx, FFinal.Height() - FClient.cy};
  if (kind == maUnfold) {
    FStartOffset = FClient.cy - FClient.cx;
    FTravel = std::min(FClient.cx, FClient.cy);
    FStep = 8;
  } else if (kind == maSlide) {
    FTravel = FClient.cy;
    FStep = 17;
  } else {
    FTravel = 128;
    FStep = 1;
  }
  FFrameCount = FTravel / FStep;
  // The picture of the finished menu.
  HDC screen = GetDC(nullptr);
  FMemoryDC = CreateCompatibleDC(screen);
  FBitmap = CreateCompatibleBitmap(screen, std::max(1, FClient.cx), std::max(1, FClient.cy));
  ReleaseDC(nullptr, screen);
  FPreviousBitmap = SelectObject(FMemoryDC, FBitmap);
  menu->PaintTo(FMemoryDC, false);
}

TdxBarAnimationThread::~TdxBarAnimationThread() {
  if (FTimerID) {
    KillTimer(nullptr, FTimerID);
    AnimationTimers().erase(FTimerID);
  }
  SelectObject(FMemoryDC, FPreviousBitmap);
  DeleteObject(FBitmap);
  DeleteDC(FMemoryDC);
}

TSize TdxBarAnimationThread::GetFrameSize(Integer frame) const {
  const Integer v = frame * FStep;
  TSize size;
  if (FStartOffset < 0) {
    size = TSize{v - FStartOffset, v};
  } else {
    size = TSize{v, v + FStartOffset};
    if (FKind == maSlide) size.cx = FClient.cx;
  }
  return size;
}

void TdxBarAnimationThread::Start() {
  if (FFrameCount <= 0) {
    Finish();
    return;
  }
  FTimerID = SetTimer(nullptr, 0, 10, AnimationTimerProc);
  AnimationTimers()[FTimerID] = this;
}

void TdxBarAnimationThread::Tick(UINT_PTR id) {
  auto it = AnimationTimers().find(id);
  if (it == AnimationTimers().end()) {
    KillTimer(nullptr, id);
    return;
  }
  TdxBarAnimationThread* animation = it->second;
  ++animation->FFrame;
  animation->DrawFrame(animation->FFrame);
  if (animation->FFrame >= animation->FFrameCount) animation->Finish();
}

void TdxBarAnimationThread::DrawFrame(Integer frame) {
  const TSize size = GetFrameSize(frame);
  const Integer left = FLeftward ? FFinal.Left + FClient.cx - size.cx : FFinal.Left;
  const Integer top = FUpward ? FFinal.Top + FClient.cy - size.cy : FFinal.Top;
  HWND window = FMenu->GetHandle();
  SetWindowPos(window, nullptr, left, top, FBorder.cx + size.cx, FBorder.cy + size.cy,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
  // A downward menu slides its content out of its top edge, an upward one out of its bottom;
  // horizontally the content shows from the fixed edge.
  Integer sourceX = 0, sourceY = 0;
  if (!FUpward) {
    sourceY = FClient.cy - size.cy;
    if (FLeftward) sourceX = FClient.cx - size.cx;
  }
  HDC dc = GetDC(window);
  BitBlt(dc, 0, 0, size.cx, size.cy, FMemoryDC, sourceX, sourceY, SRCCOPY);
  ReleaseDC(window, dc);
}

void TdxBarAnimationThread::Finish() {
  TdxBarSubMenuControl* menu = FMenu;
  const TRect final = FFinal;
  delete this;
  if (!TCustomdxBarControl::IsAlive(menu) || menu->IsDestroying() || !menu->HandleAllocated()) return;
  menu->FShowAnimation = false;
  menu->FAnimationThread = nullptr;
  SetWindowPos(menu->GetHandle(), nullptr, final.Left, final.Top, final.Width(), final.Height(),
               SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
  menu->AnimationEnded();
}

void TdxBarAnimationThread::Stop() { Finish(); }

// ==== Keyboard navigation =====================================================================

namespace {

TdxBarControl* MainMenuBarControl(TdxBarManager* manager) {
  TdxBar* bar = manager ? manager->GetMainMenuBar() : nullptr;
  return bar ? dynamic_cast<TdxBarControl*>(bar->GetControl()) : nullptr;
}

}  // namespace

void StartBarNavigation(TdxBarManager* manager) {
  TdxBarControl* window = MainMenuBarControl(manager);
  if (!window || !window->HandleAllocated() || !IsWindowVisible(window->GetHandle())) return;
  TdxBarItemControl* first = nullptr;
  for (Integer i = 0; i < window->GetViewInfoCount() && !first; ++i) {
    TdxBarItemControl* control = window->GetViewInfoControl(i);
    if (control->AcceptsSelection()) first = control;
  }
  if (!first) return;
  window->SetPressedDownMode(false);
  // The main menu's toolbar is the root: its default selection is itself, on its first item.
  GetBarNavigationController()->StartNavigation(GetBarAccessibilityHelper(window));
}

void EndBarNavigation() { GetBarNavigationController()->EndKeyboardNavigation(); }

Boolean IsBarNavigationActive() { return GetBarNavigationController()->IsNavigationMode(); }

// ==== Painter: menus ==========================================================================

Integer TdxBarPainter::GetIconAreaSize(TCustomdxBarControl* barControl) {
  Integer size = barControl ? barControl->GetTextSize() : 0;
  TdxBarItemLinks* links = barControl ? barControl->GetItemLinks() : nullptr;
  if (links && links->GetItemSize() == misLarge) size = Integer(Round(40 * barControl->GetSizeRatio()));
  AdjustIconAreaSize(size);
  return size;
}

void TdxBarPainter::CalcMenuMetrics(TcxCanvas* canvas, Integer textHeight, Integer& markSize, Integer& arrowWidth) {
  arrowWidth = CalcMenuArrowWidth(textHeight);
  markSize = (canvas ? canvas->TextHeight("0") : 13) + 1;
  const Integer offset = CalcDetachGripOffset(markSize);
  if (offset % 2 != 0) markSize = 2 * offset + 4;
}

Integer TdxBarPainter::GetDetachCaptionHeight(TdxBarSubMenuControl* subMenu) {
  const Integer text = subMenu ? subMenu->GetBarControlCanvas()->TextHeight("Qq") / 2 : 6;
  return (text % 2 == 0 ? text + 1 : text) + 3;
}

Integer TdxBarPainter::GetMenuGlyphColumnWidth(TdxBarSubMenuControl* subMenu) {
  return subMenu ? subMenu->GetIconAreaSize() : 0;
}

Integer TdxBarPainter::CalcMenuIconColumnWidth(TdxBarSubMenuControl* subMenu) {
  Integer size = subMenu ? subMenu->GetBandSize() + subMenu->GetIconAreaSize() : 0;
  AdjustIconAreaSize(size);
  return size;
}

Integer TdxBarPainter::GetMenuTextIndent(TdxBarItemControlDrawParams* params) {
  auto* subMenu = params && params->Owner ? dynamic_cast<TdxBarSubMenuControl*>(params->Owner->GetParent()) : nullptr;
  return GetMenuGlyphColumnWidth(subMenu) + 3;
}

void TdxBarPainter::CalcMenuIconRect(const TRect& itemRect, Integer iconAreaSize, TRect& rect) {
  rect = itemRect;
  rect.Right = rect.Left + iconAreaSize;
}

void TdxBarPainter::CalcMenuTextRect(TdxBarItemControlDrawParams* params, const TRect& itemRect, TRect& rect) {
  rect = itemRect;
  rect.Left += GetMenuTextIndent(params);
}

Integer TdxBarPainter::GetMenuTextSpacing(TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  return parent && parent->GetKind() == 2 ? parent->GetTextSize() + 1 : 0;
}

Integer TdxBarPainter::GetScrollButtonHeight(TdxBarSubMenuControl* subMenu) {
  return subMenu ? subMenu->GetTextSize() : 0;
}

void TdxBarPainter::GetScrollButtonRect(TdxBarSubMenuControl* subMenu, Boolean bottom, TRect& rect) {
  rect = subMenu ? subMenu->GetItemsRect() : TRect();
  const Integer h = GetScrollButtonHeight(subMenu);
  if (bottom)
    rect.Top = rect.Bottom - h;
  else
    rect.Bottom = rect.Top + h;
}

Boolean TdxBarPainter::TryGetMenuBrush(TCustomdxBarControl* barControl, HBRUSH& brush) {
  if (!SupportsHotTracking()) return false;
  brush = GetMenuBrush(barControl);
  return true;
}

HBRUSH TdxBarPainter::GetMenuBrush(TCustomdxBarControl* barControl) { return GetSysColorBrush(COLOR_BTNFACE); }

void TdxBarPainter::DeflateDetachCaptionRect(TdxBarSubMenuControl* subMenu, TRect& rect) {
  rect = TRect{rect.Left + 3, rect.Top + 3, rect.Right - 3, rect.Bottom - 3};
}

void TdxBarPainter::CalcMenuGroupSeparatorRect(TdxBarSubMenuControl* subMenu, TdxBarItemControl* control, TRect& rect,
                                               const TRect& itemRect) {
  rect = itemRect;
  rect.Bottom = itemRect.Top;
  if (subMenu && subMenu->IsNonRecent(control) && subMenu->StartsRecentGroup(control)) --rect.Bottom;
  rect.Top = rect.Bottom - (subMenu ? subMenu->GetBeginGroupSize() : GetMenuSeparatorSize());
}

void TdxBarPainter::DrawMenuGroupSeparator(TdxBarSubMenuControl* subMenu, TdxBarItemControl* control,
                                           const TRect& rect, TcxCanvas* canvas) {
  HDC dc = canvas->GetHandle();
  const Boolean nonRecent = subMenu && subMenu->IsNonRecent(control) && !subMenu->StartsRecentGroup(control);
  HBRUSH brush = nonRecent && subMenu->GetLightBrush() ? subMenu->GetLightBrush()
                                                       : (subMenu ? subMenu->GetBackgroundBrush() : GetMenuBrush(nullptr));
  TRect fill = rect;
  if (nonRecent && subMenu && subMenu->GetBandSize() == 0) {
    fill.Left -= 1;
    fill.Right += 2;
  }
  FillItemBackground(control, dc, nonRecent, brush, fill);
  TRect line{rect.Left + GetMenuSeparatorIndent(), rect.Top + 4, rect.Right - GetMenuSeparatorIndent(), rect.Bottom - 4};
  DrawMenuSeparatorLine(canvas, line);
}

void TdxBarPainter::DrawMenuSeparatorLine(TcxCanvas* canvas, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(canvas->GetHandle(), &r, EDGE_ETCHED, BF_TOP);
}

void TdxBarPainter::DrawMenuFrame(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  RECT left{rect.Left, rect.Top, rect.Left + 1, rect.Bottom - 1};
  FillRect(dc, &left, face);
  RECT top{rect.Left + 1, rect.Top, rect.Right - 1, rect.Top + 1};
  FillRect(dc, &top, face);
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
  if (!subMenu || !subMenu->IsDetachCaptionVisible()) return;
  RECT inner{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  DrawEdge(dc, &inner, BDR_RAISEDINNER, BF_LEFT | BF_TOP | BF_RIGHT);
  RECT caption{inner.Left + 1, inner.Top + 1, inner.Right - 1, 0};
  caption.Bottom = caption.Top + GetDetachCaptionHeight(subMenu) - 1;
  FrameRect(dc, &caption, face);
  FillMenuArea(subMenu, dc, TRect{caption.Left + 1, caption.Top + 1, caption.Right - 1, caption.Bottom - 1});
}

void TdxBarPainter::DrawMenuClientFrame(TdxBarSubMenuControl* subMenu, HDC dc, HBRUSH brush, const TRect& rect) {
  // Under a detach caption the frame's top lies in the caption's frame, so the client shows
  // only its sides there.
  const Integer top = subMenu && subMenu->IsDetachCaptionVisible() ? rect.Top - 2 : rect.Top;
  RECT r{rect.Left, top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  RECT inner{rect.Left + 1, top + 1, rect.Right - 1, rect.Bottom - 1};
  if (inner.Right > inner.Left && inner.Bottom > inner.Top) FrameRect(dc, &inner, brush);
}

void TdxBarPainter::FillMenuArea(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r,
           GetSysColorBrush(subMenu && subMenu->IsDetachCaptionSelected() ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
}

void TdxBarPainter::DrawMenuBand(TdxBarSubMenuControl* subMenu, TcxCanvas* canvas, TColor color, HBRUSH brush,
                                 const TRect& rect) {
  // The menu's picture, tiled from the window's client origin, stands behind everything.
  if (TBitmap* picture = subMenu ? subMenu->GetBackgroundBitmap() : nullptr; !orv::IsBitmapEmpty(picture)) {
    FillRectOrTile(canvas->GetHandle(), rect, TRect{0, 0, subMenu->GetClientWidth(), subMenu->GetClientHeight()},
                   picture, color, brush);
    return;
  }
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  if (color != clNone && color != clDefault) {
    HBRUSH solid = CreateSolidBrush(ColorToRGB(color));
    FillRect(canvas->GetHandle(), &r, solid);
    DeleteObject(solid);
    return;
  }
  FillRect(canvas->GetHandle(), &r, brush ? brush : GetMenuBrush(subMenu));
}

void TdxBarPainter::DrawMenuItemBackground(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  // The background of the whole row: the selection, or the window's background.
  TdxBarItemControl* control = params->Owner;
  if (IsFlatStyle() || !control || !params->Canvas) return;
  HDC dc = params->Canvas->GetHandle();
  if (params->Selected && params->Enabled)
    FillItemBackground(control, dc, true, GetSelectionBrush(), itemRect);
  else
    FillItemBackground(control, dc, control->HasOwnBkBrush(), control->GetBkBrush(), itemRect);
}

void TdxBarPainter::DrawMenuItemContent(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  TdxBarItemControl* control = params->Owner;
  TcxCanvas* canvas = params->Canvas;
  HDC dc = canvas->GetHandle();
  auto* subMenu = dynamic_cast<TdxBarSubMenuControl*>(control->GetParent());
  DrawMenuItemBackground(params, itemRect);
  // A disabled item the keyboard stands on is selected too: its text is the flat grey of a
  // selected disabled item, not the embossed one. The flat looks write their texts flat (button
  // text, plain grey) except on a white button face, where the selection is dark and a selected
  // item's texts take the selected text colour.
  const Boolean selected = params->Selected;
  TRect iconRect;
  CalcMenuIconRect(itemRect, subMenu ? subMenu->GetIconAreaSize() : itemRect.Height(), iconRect);
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  // A checked item without a glyph shows a check mark in the icon column (the flat looks draw
  // theirs, framed, with the column's background).
  if ((params->Content & ceIcon) || (button && button->Down && !IsFlatStyle())) {
    TRect glyphRect;
    DrawItemGlyph(params, dc, iconRect, glyphRect);
  }
  TRect textRect;
  CalcMenuTextRect(params, itemRect, textRect);
  const Integer offset = GetMenuTextOffset();
  textRect.Top -= offset;
  textRect.Bottom += offset;
  const Integer arrowColumn = control->GetParent() ? control->GetParent()->GetTextSize() + 5 : 0;
  TdxBarItemLinks* links = control->GetItemLink() ? control->GetItemLink()->GetOwnerLinks() : nullptr;
  // A large item that shows its description: at most two lines of it at the bottom of the text
  // rectangle, under a bold caption.
  TcxCanvas* textCanvas = control->GetCanvas() ? control->GetCanvas() : canvas;
  const Boolean description = links && control->GetMenuItemSize() == misLarge && links->GetShowDescriptions() &&
                              !params->Description.empty();
  TFontStyles captionStyle = textCanvas->GetFont()->GetStyle();
  if (description) {
    const Integer lineHeight = textCanvas->TextHeight("Wg");
    const Integer top = textRect.Bottom - (textRect.Height() - 3 * lineHeight) / 4 * 2 - 2 * lineHeight;
    const Integer right = textRect.Right - (control->GetParent() ? control->GetParent()->GetTextSize() : 0);
    textRect.Bottom = top;
    // The text broken into lines that fit (a line break in it ends a line): the first of them,
    // then the whole rest of the text, cut with an ellipsis.
    const AnsiString& text = params->Description;
    TStringList lines;
    WrapTextToLines(text, textCanvas, TRect{textRect.Left, top, right, top + lineHeight}, &lines);
    const AnsiString first = lines.GetCount() > 0 ? lines.Get(0) : AnsiString();
    const AnsiString rest = [&] {
      if (lines.GetCount() < 2) return AnsiString();
      const size_t at = text.find(first);
      // One line: a further line break in the rest would draw a third line below the second.
      AnsiString line;
      for (const char c : Trim(text.substr(at == AnsiString::npos ? 0 : at + first.size()))) {
        const Boolean lineBreak = c == '\r' || c == '\n';
        if (!lineBreak)
          line += c;
        else if (!line.empty() && line.back() != ' ')
          line += ' ';
      }
      return line;
    }();
    Integer y = top;
    for (const AnsiString* line : {&first, &rest}) {
      if (line->empty()) continue;
      DrawItemText(control, dc, DT_END_ELLIPSIS, IsFlatOnNonWhiteFace(), false, false, selected,
                   params->Enabled, 0, TRect{textRect.Left, y, right, y + lineHeight}, *line);
      y += lineHeight;
    }
    TFontStyles bold = captionStyle;
    bold.Include(fsBold);
    textCanvas->GetFont()->SetStyle(bold);
  }
  DrawItemText(control, dc, DT_SINGLELINE, IsFlatOnNonWhiteFace(), false, false, selected,
               params->Enabled, 0, textRect, params->Caption);
  if (description) textCanvas->GetFont()->SetStyle(captionStyle);
  if ((!links || links->GetShowShortCuts()) && !params->ShortCutText.empty()) {
    TRect shortCut = textRect;
    shortCut.Right -= arrowColumn;
    DrawItemText(control, dc, DT_SINGLELINE, IsFlatOnNonWhiteFace(), false, false, selected,
                 params->Enabled, 2, shortCut, params->ShortCutText);
  }
  if (!params->HasDropDown || !button) return;
  if (button->IsButton)
    DrawButtonDropDownPart(params, itemRect);
  else
    DrawSubItemArrow(params, itemRect);
}

void TdxBarPainter::DrawSubItemArrow(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  TdxBarItemControl* control = params->Owner;
  TCustomdxBarControl* parent = control->GetParent();
  const Boolean menu = params->HostKind == hkMenu;
  const Integer column = parent ? parent->GetTextSize() : itemRect.Height();
  TRect r = itemRect;
  if (menu) {
    // The arrow's left edge stands as far from the item's end as the text height less the
    // arrow's own size; its rectangle is exactly the arrow wide, so it is not centred elsewhere.
    const Integer size = std::max(3, parent ? parent->GetMenuArrowHeight() : 4);
    r.Left = r.Right - (column - size);
    r.Right = r.Left + size;
    // A selected item's arrow takes the selected colour, as its caption does: in the flat looks
    // only on a white button face, where the selection is dark.
    const Boolean selected = params->Selected && !IsFlatOnNonWhiteFace();
    // Through the look's arrow, so that a look with arrows of its own draws them here too.
    DrawDirectionArrow(params->Canvas->GetHandle(), r, GetItemTextColorOrDefault(params), IsFlatStyle(),
                       params->Enabled, selected, size, 3);
    return;
  }
  // On a toolbar the arrow moves with the face while the sub item is dropped down, and stands
  // half the font's and half the text's height before the face's far end.
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  OffsetPressedContent(false, params->MenuOpen, r);
  const Integer size = std::max(1, (button ? button->ArrowSize.cy : 4) - 1);
  const Integer start = GetDropDownGap(control) + column / 2;
  const Integer across = 2 * size - 1;
  const Boolean vertical = params->HostKind == hkRotatedToolbar;
  if (vertical) {
    r.Top = r.Bottom - start;
    r.Bottom = r.Top + across;
  } else {
    r.Left = r.Right - start;
    r.Right = r.Left + across;
  }
  DrawDirectionArrow(params->Canvas->GetHandle(), r, GetItemTextColorOrDefault(params), IsFlatStyle(),
                     params->Enabled, button && button->CaptionSelected, size, vertical ? 3 : 1);
}

void TdxBarPainter::DrawScrollButton(TdxBarSubMenuControl* subMenu, TcxCanvas* canvas, Boolean bottom) {
  TRect r;
  GetScrollButtonRect(subMenu, bottom, r);
  subMenu->DrawBackground(canvas->GetHandle(), r, GetMenuBrush(subMenu), clNone);
  DrawScrollArrow(subMenu, canvas, bottom ? 3 : 1, TColor(GetSysColor(COLOR_BTNTEXT)), r);
  AfterScrollButtonDrawn(subMenu, canvas, bottom);
  DrawScrollButtonSeparator(subMenu, canvas, bottom);
  DrawScrollButtonItemPart(subMenu, canvas, bottom);
  ExcludeClipRect(canvas->GetHandle(), r.Left, r.Top, r.Right, r.Bottom);
}

void TdxBarPainter::DrawScrollArrow(TdxBarSubMenuControl* subMenu, TcxCanvas* canvas, Integer direction, TColor color,
                                    const TRect& rect) {
  // A triangle on whole pixels: size rows of decreasing width, centred in the rectangle. The
  // rows leave the clip region, so that what the button paints after it keeps the arrow.
  const Integer textHeight = subMenu ? subMenu->GetTextSize() : rect.Height();
  Integer size = 0, remainder = 0;
  CalcArrowSize(textHeight, size, remainder);
  size = std::max(2, size);
  HDC dc = canvas->GetHandle();
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  const Integer cx = rect.Left + rect.Width() / 2;
  const Integer cy = rect.Top + (rect.Height() - size) / 2;
  for (Integer i = 0; i < size; ++i) {
    const Integer half = (direction == 1) ? i : size - 1 - i;
    RECT row{cx - half, cy + i, cx + half + 1, cy + i + 1};
    FillRect(dc, &row, brush);
    ExcludeClipRect(dc, row.Left, row.Top, row.Right, row.Bottom);
  }
  DeleteObject(brush);
}

void TdxBarPainter::DrawDetachCaption(TdxBarSubMenuControl* subMenu, HDC dc, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  RECT inner{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  FillRect(dc, &inner, subMenu && subMenu->GetLightBrush() ? subMenu->GetLightBrush() : GetMenuBrush(subMenu));
}

void TdxBarPainter::DrawDetachCaptionGrip(TdxBarSubMenuControl* subMenu, HDC dc, Boolean hot, const TRect& rect) {
  const Integer markSize = subMenu ? subMenu->GetMarkSize() : rect.Height();
  const Integer n = CalcDetachGripOffset(markSize);
  if (n <= 0) return;
  const COLORREF color = GetSysColor(IsWhiteButtonFace() && IsFlatStyle() && hot ? COLOR_BTNFACE : COLOR_BTNTEXT);
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  const Integer x0 = (rect.Left + rect.Right - n - 1) / 2;
  const Integer y0 = rect.Top + (markSize - 2 * n) / 2;
  for (Integer i = 0; i < n; ++i) {
    const Integer y = y0 + i + (i >= n / 2 ? n / 2 : 0);
    MoveToEx(dc, x0, y, nullptr);
    LineTo(dc, x0 + n / 2, y + n / 2);
    LineTo(dc, x0 + n + 1, y - 1);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void TdxBarPainter::DrawExpandButton(TdxBarSubMenuControl* subMenu, const TRect& rect, Boolean hot) {
  TcxCanvas* canvas = subMenu->GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  subMenu->DrawBackground(dc, rect, GetMenuBrush(subMenu), clNone);
  if (hot) DrawDetachCaption(subMenu, dc, rect);
  DrawDetachCaptionGrip(subMenu, dc, hot, rect);
  ExcludeClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

Boolean TdxBarPainter::HasShadow(TCustomdxBarControl* barControl) {
  if (!AllowsShadows() || !barControl) return false;
  if (barControl->GetKind() == 2) return true;
  auto* toolbar = dynamic_cast<TdxBarControl*>(barControl);
  return toolbar && toolbar->GetDockingStyle() == dsNone;
}

Boolean TdxBarPainter::ShadowTouchesOwner(TCustomdxBarControl* barControl) {
  if (!HasShadow(barControl)) return false;
  TCustomdxBarControl* parent = barControl->GetParentBarControl();
  auto* toolbar = dynamic_cast<TdxBarControl*>(parent);
  return !parent || (toolbar && toolbar->GetDockingStyle() != dsNone);
}
