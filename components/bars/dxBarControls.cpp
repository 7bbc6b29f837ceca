// The dxBar unit, continued: the item controls that show links, the common bar window that
// holds them, and the toolbar window of a bar (docked along a side of its form or floating with
// a caption), with the painter's drawing of buttons, captions and toolbars. Kept apart from
// dxBar.cpp so that neither compile unit grows too large.

#include <algorithm>
#include <cmath>
#include <memory>

#include "components/bars/dxBar.h"
#include "components/foundation/cxGeometry.h"
#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarFadingHelpers.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxFading.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

constexpr UINT WM_DXBAR_REPAINT = 0x8065;
// Posted to an edit item's in-place window once its colours are chosen, when its bar window
// asks for that.
constexpr UINT WM_DXBAR_EDITCOLORNOTIFY = 0x8081;
// Posted to a toolbar whose mark's popup went out of sight: the mark closes once the popup's
// hiding is over. Freeing the popup inside its own hiding would pull it out from under a window
// destruction that hides it first.
UINT CloseMarkMessage() {
  static const UINT message = RegisterWindowMessage("BarCloseMarkOfHiddenPopup");
  return message;
}

std::vector<TCustomdxBarControl*>& LiveBarControls() {
  static std::vector<TCustomdxBarControl*> list;
  return list;
}

TCustomdxBarControl* gActiveBarControl = nullptr;

// Toolbars taking their window down themselves to make it again elsewhere (another dock site, or
// floating): such a window going away is not one destroyed from outside.
std::vector<TdxBarControl*>& RehomingBarControls() {
  static std::vector<TdxBarControl*> list;
  return list;
}

class TBarControlRehoming {
 public:
  explicit TBarControlRehoming(TdxBarControl* control) : FControl(control) { RehomingBarControls().push_back(control); }
  ~TBarControlRehoming() {
    auto& list = RehomingBarControls();
    list.erase(std::find(list.begin(), list.end(), FControl));
  }
  TBarControlRehoming(const TBarControlRehoming&) = delete;
  TBarControlRehoming& operator=(const TBarControlRehoming&) = delete;

 private:
  TdxBarControl* FControl;
};

// The toolbar's internal lock for a scope (none for nil).
class TBarControlUpdateScope {
 public:
  explicit TBarControlUpdateScope(TdxBarControl* control) : FControl(control) {
    if (FControl) FControl->BeginBarControlUpdate();
  }
  ~TBarControlUpdateScope() {
    if (FControl) FControl->EndBarControlUpdate();
  }
  TBarControlUpdateScope(const TBarControlUpdateScope&) = delete;
  TBarControlUpdateScope& operator=(const TBarControlUpdateScope&) = delete;

 private:
  TdxBarControl* FControl;
};

Boolean IsRehoming(TdxBarControl* control) {
  const auto& list = RehomingBarControls();
  return std::find(list.begin(), list.end(), control) != list.end();
}

// Toolbar windows whose window was destroyed from outside. They cannot go while the window is
// being destroyed (calls on them are still running, and the system has messages left for the
// window), so they are freed on the next timer tick; one their parent freed meanwhile is skipped.
std::vector<TcxObjectLink*>& OrphanedBarControls() {
  static std::vector<TcxObjectLink*> list;
  return list;
}

UINT_PTR gOrphanTimer = 0;

void FreeOrphanedBarControls(HWND, UINT, UINT_PTR, DWORD) {
  if (gOrphanTimer) KillTimer(nullptr, gOrphanTimer);
  gOrphanTimer = 0;
  std::vector<TcxObjectLink*> links;
  links.swap(OrphanedBarControls());
  for (TcxObjectLink*& link : links) {
    auto* control = static_cast<TdxBarControl*>(link->Ref);
    ReleaseObjectLink(link);
    if (control && !control->HandleAllocated() && !control->IsDestroying()) control->Free();
  }
}

void FreeOrphanedBarControlLater(TdxBarControl* control) {
  OrphanedBarControls().push_back(CreateObjectLink(control));
  if (!gOrphanTimer) gOrphanTimer = SetTimer(nullptr, 0, 0, FreeOrphanedBarControls);
}

Boolean PointInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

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

void FreeBarHintWindow() {
  orv::Free(gHintWindow);
  gHintWindow = nullptr;
}

// ==== Links and their controls ================================================================

TCustomdxBarControl* TdxBarItemLink::GetBarControl() const {
  TdxBarItemLinks* links = GetOwnerLinks();
  return links ? links->GetBarControl() : nullptr;
}

void TdxBarItemLink::CreateControl() {
  if (FControl || !GetItem() || !GetBarControl()) return;
  TClass controlClass = GetItem()->GetControlClass(GetBarControl()->IsTextRotated());
  // An item kind registered without a control class of the bars shows nothing.
  if (!controlClass || !controlClass->InheritsFrom(TdxBarItemControl::StaticClass())) return;
  FControl = TdxBarItemControlClass(controlClass).Create(this);
  FControl->Initialize();
}

void TdxBarItemLink::DestroyControl() {
  TdxBarItemControl* control = FControl;
  if (!control) return;
  FControl = nullptr;
  control->Free();
}

void TdxBarItemLink::SetItemRect(const TRect& value) {
  FItemRect = value;
  if (FControl) {
    if (FControl->GetViewInfo()) FControl->GetViewInfo()->SetBounds(value);
    FControl->CalculateParts();
  }
}

// ==== Item control ============================================================================

TdxBarItemControl::TdxBarItemControl(TdxBarItemLink* link) : FItemLink(link) {
  if (link && link->GetOwnerLinks()) FParent = link->GetOwnerLinks()->GetBarControl();
}

void TdxBarItemControl::Initialize() {
  if (FDrawParams) return;
  FDrawParams = GetDrawParamsClass().Create(this);
  FCachedImageOptions = new TdxCachedImageOptions;
  FViewInfo = new TdxBarItemControlViewInfo(this);
  CalcStyleParams();
  FHotPartIndex = -1;
  CalcDrawParams(true);
  FViewInfo->SetViewLevel(FParent ? FParent->GetLayoutKind(this) : ivlDefault);
}

void TdxBarItemControl::BeforeDestruction() {
  // Whatever still knows the control by its address lets go of it: its accessibility helper,
  // a running fade, the manager's hint (due or shown).
  ReleaseBarAccessibilityHelper(this);
  if (FFadingElementData) GetGlobalFader()->StopFading(this);
  ForgetBarHintObject(this);
  TdxBarManager* manager = GetBarManager();
  if (manager && manager->GetSelectedItem() == this) manager->StoreSelectedItem(nullptr);
  if (FItemLink) FItemLink->ForgetControl(this);
  if (FParent && TCustomdxBarControl::IsAlive(FParent) && !FParent->IsDestroying()) {
    if (FParent->GetSelectedItemControl() == this) FParent->ClearSelectedLink();
    FParent->ItemControlDestroyed(this);
  }
  inherited::BeforeDestruction();
}

TdxBarItemControl::~TdxBarItemControl() {
  InvalidateObjectLinks(this);
  if (FBkBrush) DeleteObject(FBkBrush);
  orv::Free(FViewInfo);
  delete FCachedImageOptions;
  orv::Free(FDrawParams);
}

TdxBarItem* TdxBarItemControl::GetItem() const { return FItemLink ? FItemLink->GetItem() : nullptr; }
TdxBarManager* TdxBarItemControl::GetBarManager() const { return FItemLink ? FItemLink->GetBarManager() : nullptr; }

TdxBarPainter* TdxBarItemControl::GetPainter() const {
  if (FParent) return FParent->GetPainter();
  TdxBarManager* manager = GetBarManager();
  return manager ? manager->GetPainter() : nullptr;
}

Boolean TdxBarItemControl::NeedDropDownExcludeRect() { return FParent && FParent->UsesFlatLook(); }

TcxCanvas* TdxBarItemControl::GetCanvas() const {
  return FActiveCanvas ? FActiveCanvas : FParent ? FParent->GetBarControlCanvas() : nullptr;
}

TRect TdxBarItemControl::GetItemRect() const { return FItemLink ? FItemLink->GetItemRect() : TRect(); }

HBRUSH TdxBarItemControl::GetBkBrush() const {
  if (FBkBrush) return FBkBrush;
  return FParent ? FParent->GetCurrentBackgroundBrush() : nullptr;
}

Boolean TdxBarItemControl::IsEnabled() {
  TdxBarItem* item = GetItem();
  return item && item->GetEnabled();
}

Boolean TdxBarItemControl::IsCustomizable() {
  TdxBarManager* manager = GetBarManager();
  if (manager == (GetItem() ? GetItem()->GetBarManager() : nullptr)) return true;
  return manager && manager->GetComponentState().Contains(csAncestor);
}

Boolean TdxBarItemControl::AcceptsSelection() {
  if (!FParent || !FParent->InCustomizingMode()) return true;
  return IsCustomizable();
}

Boolean TdxBarItemControl::CanDoubleClick() {
  TdxBarManager* manager = GetBarManager();
  return (manager && manager->IsDesigning()) || WantsDoubleClick();
}

Boolean TdxBarItemControl::IsInSelection() {
  if (!FParent || FParent->GetSelectedItemControl() != this) return false;
  return IsEnabled() || !FSelectedByMouse;
}

Boolean TdxBarItemControl::IsTextRotated() { return FParent && FParent->IsTextRotated(); }

TdxBarItemAlign TdxBarItemControl::GetAlign() {
  TdxBarItem* item = GetItem();
  const TdxBarItemAlign align = item ? item->GetAlign() : iaLeft;
  if (align != iaLeft && FParent && FParent->UsesRestSpace(FItemLink)) return align;
  return iaLeft;
}

Integer TdxBarItemControl::GetTextSize() const {
  if (FTextSize) return FTextSize;
  return FParent ? FParent->GetTextSize() : 0;
}

void TdxBarItemControl::SetPressed(Boolean value) {
  if (FPressed == value) return;
  FPressed = value;
  PressedChanged();
}

// The fader of the window that shows the control.
TdxFader* TdxBarItemControl::GetFader() const { return FParent ? FParent->GetFader() : nullptr; }

Boolean TdxBarItemControl::IsFadingAvailable() const {
  TdxBarPainter* painter = GetPainter();
  return GetFader() && painter && painter->SupportsFading();
}

void TdxBarItemControl::Invalidate() {
  if (FParent && FParent->HandleAllocated()) FParent->RepaintItemControl(this);
}

// ---- Notifications

void TdxBarItemControl::BeginGroupChanged() {
  if (FParent) FParent->Repaint();
}

void TdxBarItemControl::CaptionChanged() {
  if (!FParent) return;
  // A control that fills the rest of a toolbar row keeps its width whatever its caption.
  if (GetAlign() == iaClient && (FParent->GetBehaviorFlags() & 0x10))
    Invalidate();
  else
    FParent->Repaint();
}

void TdxBarItemControl::EnabledChanged() {
  // A control enabled under the mouse turns hot (and selected) without waiting for the next move.
  if (TdxBarManager* manager = GetBarManager(); manager && FParent) manager->PostMouseMoveToBar(FParent);
  if (!IsEnabled() && FParent && FParent->GetSelectedItemControl() == this) FParent->ClearSelectedLink();
  if (!IsEnabled()) FHotPartIndex = -1;
  Invalidate();
}

void TdxBarItemControl::GlyphChanged() {
  // The same list or bitmap may now hold another picture.
  ResetCachedValues();
  if (!FParent) return;
  // The bar lays out again only when the control's size can change: the glyph came or went (the
  // icon shows or not, which may also rule a view level out), or the large view measures the
  // glyph itself. A new picture of the same cell repaints the control alone.
  const TdxBarItemViewLevel level = FViewInfo ? FViewInfo->GetViewLevel() : ivlDefault;
  const Boolean levelAllowed = level == ivlDefault || GetAllowedViewLevels().Contains(level);
  const Byte shownIcon = FDrawParams ? Byte(FDrawParams->Content & ceIcon) : Byte(0);
  if (!levelAllowed || Byte(GetContentKinds() & ceIcon) != shownIcon || GetSizeMode() == smLarge)
    FParent->Repaint();
  else
    Invalidate();
}

void TdxBarItemControl::LargeGlyphChanged() {
  // Only a control showing the large image looks different; a menu item keeps its height.
  if (GetSizeMode() != smLarge) return;
  if (GetHostKind() == hkMenu || !FParent)
    Invalidate();
  else
    FParent->Repaint();
}

void TdxBarItemControl::LayoutChanged() {
  CalcDrawParams(false);
  CalculateParts();
  Invalidate();
}

void TdxBarItemControl::PressedChanged() {
  if (!FPressed) Invalidate();
}

void TdxBarItemControl::VisibleChanged() {
  if (FParent) FParent->Repaint();
}

void TdxBarItemControl::WidthChanged() {
  if (dynamic_cast<TdxBarControl*>(FParent)) FParent->Repaint();
}

// ---- Hint

void TdxBarItemControl::GetHintInfo(AnsiString& hint, AnsiString& shortCut, Boolean& enabled) {
  hint.clear();
  shortCut.clear();
  enabled = IsEnabled();
  if (!FParent || !TCustomdxBarControl::IsAlive(FParent) || !FParent->IsInactive() ||
      FParent->GetSelectedItemControl() != this)
    return;
  hint = GetHint();
  const size_t bar = hint.find('|');
  if (bar != AnsiString::npos) hint.resize(bar);
  shortCut = GetShortCutHintText(GetShortCut());
  // The item's action may change the text or keep the hint from showing.
  TdxBarItem* item = GetItem();
  if (auto* action = dynamic_cast<TCustomAction*>(item ? item->GetAction() : nullptr); action && !action->DoHint(hint)) {
    hint.clear();
    shortCut.clear();
  }
}

Boolean TdxBarItemControl::CanShowHint() { return !GetHint().empty() && dynamic_cast<TdxBarControl*>(FParent) != nullptr; }

// ---- Sources of what is shown

AnsiString TdxBarItemControl::GetCaption() { return FItemLink ? FItemLink->GetCaption() : AnsiString(); }
AnsiString TdxBarItemControl::GetHint() { return GetItem() ? GetItem()->GetHint() : AnsiString(); }
TShortCut TdxBarItemControl::GetShortCut() { return GetItem() ? GetItem()->GetShortCut() : TShortCut(0); }
Integer TdxBarItemControl::GetImageIndex() { return GetItem() ? GetItem()->GetImageIndex() : -1; }
TBitmap* TdxBarItemControl::GetGlyph() { return FItemLink ? FItemLink->GetGlyph() : nullptr; }

TCustomImageList* TdxBarItemControl::GetImages() {
  TdxBarManager* manager = GetBarManager();
  if (!manager) return nullptr;
  if (!IsEnabled() && manager->GetDisabledImages()) return manager->GetDisabledImages();
  return manager->GetImages();
}

TCustomImageList* TdxBarItemControl::GetLargeImages() {
  TdxBarManager* manager = GetBarManager();
  if (!manager) return nullptr;
  if (!IsEnabled() && manager->GetDisabledLargeImages()) return manager->GetDisabledLargeImages();
  return manager->GetLargeImages();
}

Boolean TdxBarItemControl::UsesLargeImages(Byte sizeMode) {
  TdxBarManager* manager = GetBarManager();
  if (!manager) return false;
  if (sizeMode == smLarge) return true;
  TdxBarPainter* painter = GetPainter();
  return GetHostKind() != hkMenu && manager->GetLargeIcons() && painter && painter->SupportsLargeIcons() &&
         manager->GetUseLargeImagesForLargeIcons();
}

Boolean TdxBarItemControl::GetImageSource(Byte sizeMode, Boolean hot, Integer& index, TCustomImageList*& images,
                                          TBitmap*& glyph) {
  TdxBarItem* item = GetItem();
  if (item && UsesLargeImages(sizeMode)) {
    TCustomImageList* large = GetLargeImages();
    TBitmap* largeGlyph = item->GetLargeGlyph();
    if (largeGlyph && largeGlyph->GetEmpty()) largeGlyph = nullptr;
    // Without any large source (no large list, no large glyph) the small image stays: an item
    // must not lose its glyph because the large list has not been assigned yet.
    if (large || largeGlyph) {
      images = large;
      index = large && item->GetLargeImageIndex() != -1 ? item->GetLargeImageIndex() : GetImageIndex();
      glyph = largeGlyph;
      if (glyph) return true;
      return images && index >= 0 && index < images->GetCount();
    }
  }
  images = GetImages();
  index = GetImageIndex();
  glyph = GetGlyph();
  if (glyph && glyph->GetEmpty()) glyph = nullptr;
  if (glyph) return true;
  return images && index >= 0 && index < images->GetCount();
}

TSize TdxBarItemControl::GetImageDrawSize(Byte sizeMode, TCustomImageList* images, TBitmap* glyph) {
  TSize size = glyph ? TSize{glyph->GetWidth(), glyph->GetHeight()}
                     : images ? TSize{images->GetWidth(), images->GetHeight()} : TSize{0, 0};
  // Large icons on a toolbar showing a small image (no large images in use, or none to use) show
  // it twice as big.
  TdxBarItem* item = GetItem();
  const Boolean largeSource = (images && images == GetLargeImages()) || (glyph && item && glyph == item->GetLargeGlyph());
  if (sizeMode == smLargeIcons && GetHostKind() != hkMenu && !largeSource) {
    size.cx *= 2;
    size.cy *= 2;
  }
  return size;
}

Boolean TdxBarItemControl::HasImageForSize(Byte sizeMode) {
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  return GetImageSource(sizeMode, index, images, glyph);
}

TSize TdxBarItemControl::GetGlyphSize(Byte sizeMode) {
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  if (GetImageSource(sizeMode, index, images, glyph)) {
    if (glyph) return TSize{glyph->GetWidth(), glyph->GetHeight()};
    return TSize{images->GetWidth(), images->GetHeight()};
  }
  if (sizeMode == smLarge) return TSize{20, 20};
  TCustomImageList* list = GetBarManager() ? GetBarManager()->GetImages() : nullptr;
  const Integer size = list ? list->GetWidth() : 16;
  return TSize{size, size};
}

// ---- View levels and content

TdxBarItemViewLevels TdxBarItemControl::CalcPossibleViewLevels() {
  TdxBarItemViewLevels levels{ivlSmallIconWithText};
  if (HasImageForSize(smSmall)) levels.Include(ivlSmallIcon);
  return levels;
}

TdxBarItemViewLevels TdxBarItemControl::GetPossibleViewLevels() {
  const TdxBarItemViewLevels levels = CalcPossibleViewLevels();
  if (levels.Empty()) throw EdxException(ClassName() + ".GetPossibleViewLevels = []");
  return levels;
}

TdxBarItemViewLevels TdxBarItemControl::GetAllowedViewLevels() {
  const TdxBarItemViewLevels possible = GetPossibleViewLevels();
  const TdxBarItemViewLevels allowed = FItemLink ? possible * FItemLink->GetViewLevels() : possible;
  return allowed.Empty() ? possible : allowed;
}

Byte TdxBarItemControl::GetDefaultSizeMode() {
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(FParent))
    if (menu->GetItemLinks() && menu->GetItemLinks()->GetItemSize() == misLarge) return smLarge;
  TdxBarManager* manager = GetBarManager();
  TdxBarPainter* painter = GetPainter();
  if (manager && manager->GetLargeIcons() && painter && painter->SupportsLargeIcons()) return smLargeIcons;
  return smSmall;
}

Byte TdxBarItemControl::GetSizeMode() {
  switch (FViewInfo ? FViewInfo->GetViewLevel() : ivlDefault) {
    case ivlLargeIconWithText: return smLarge;
    case ivlSmallIconWithText:
    case ivlSmallIcon: return smSmall;
    default: return GetDefaultSizeMode();
  }
}

Byte TdxBarItemControl::GetContentKinds() {
  switch (FViewInfo ? FViewInfo->GetViewLevel() : ivlDefault) {
    case ivlLargeIconWithText:
    case ivlSmallIconWithText: return Byte(ceText | (HasImageForSize(GetSizeMode()) ? ceIcon : 0));
    case ivlSmallIcon: return HasImageForSize(GetSizeMode()) ? Byte(ceIcon) : Byte(0);
    case ivlControlOnly: return 0;
    default: return GetDefaultContentKinds();
  }
}

Byte TdxBarItemControl::GetHostKind() { return FParent ? Byte(FParent->GetItemPaintKind()) : Byte(hkToolbar); }

Boolean TdxBarItemControl::IsGlyphShown() {
  return HasImageForSize(GetSizeMode()) && (GetContentKinds() & ceIcon) != 0;
}

// ---- Sizes

Integer TdxBarItemControl::GetCaptionWidth() {
  TdxBarPainter* painter = GetPainter();
  if (!painter || !GetCanvas()) return 0;
  TRect r;
  painter->CalcCaptionRect(FDrawParams, r);
  return r.Right - r.Left;
}

Integer TdxBarItemControl::GetCaptionOffset() {
  TdxBarPainter* painter = GetPainter();
  return FParent && painter ? painter->GetDropDownGap(this) : 0;
}

Integer TdxBarItemControl::GetGlyphAreaWidth() {
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(FParent); menu && GetHostKind() == hkMenu)
    return menu->GetIconAreaSize();
  if (!(FDrawParams->Content & ceIcon)) return 0;
  return IsTextRotated() ? FDrawParams->GlyphCellSize.cy : FDrawParams->GlyphCellSize.cx;
}

Integer TdxBarItemControl::GetCaptionAreaWidth() {
  if (!(FDrawParams->Content & ceText)) return 0;
  const Integer caption = GetCaptionWidth();
  if (GetHostKind() == hkMenu && FParent) {
    // Measured where the painter draws: the caption from its text indent, the shortcut after a
    // gap of the text size less 6 and ending the arrow column (text size plus 5) before the right
    // edge, with the right content margin beyond the caption or, when wider, the description.
    // (Content margins and the separator's room alone leave the shortcut touching the caption
    // and no room for a sub item's arrow.)
    TdxBarPainter* painter = GetPainter();
    TRect margins{3, 0, 3, 0};
    if (painter) painter->GetItemContentMargins(margins);
    Integer width = caption;
    TdxBarItemLinks* links = FItemLink ? FItemLink->GetOwnerLinks() : nullptr;
    const AnsiString shortCut = ShortCutToText(GetShortCut());
    if ((!links || links->GetShowShortCuts()) && !shortCut.empty() && GetCanvas())
      width += GetCanvas()->TextWidth(shortCut) + FParent->GetTextSize() - 6;
    const AnsiString description = GetItem() ? GetItem()->GetDescription() : AnsiString();
    if (links && links->GetItemSize() == misLarge && links->GetShowDescriptions() && !description.empty() &&
        GetCanvas())
      width = std::max(width, GetCanvas()->TextWidth(description));
    if (painter) width += std::max(0, painter->GetMenuTextIndent(FDrawParams) - GetGlyphAreaWidth());
    return width + margins.Right + FParent->GetTextSize() + 5;
  }
  if (!(FDrawParams->Content & ceIcon)) return caption + 2 * GetCaptionOffset();
  TRect indent;
  if (TdxBarPainter* painter = GetPainter()) painter->GetTextIndentRect(indent);
  return caption + indent.Left;
}

Integer TdxBarItemControl::GetSmallWidth() { return GetGlyphAreaWidth() + GetCaptionAreaWidth(); }

Integer TdxBarItemControl::GetSmallHeight() {
  Integer result = (FDrawParams->Content & ceText) ? std::max(GetTextSize(), 0) : 0;
  if (FDrawParams->Content & ceIcon)
    result = std::max(result, IsTextRotated() ? FDrawParams->GlyphCellSize.cx : FDrawParams->GlyphCellSize.cy);
  return result;
}

Integer TdxBarItemControl::GetLargeWidth() {
  const TSize g = GetGlyphSize(smLarge);
  const Integer glyph = IsTextRotated() ? g.cy : g.cx;
  if (!(FDrawParams->Content & ceText)) return glyph + 10;
  TdxBarItem* item = GetItem();
  auto* large = dynamic_cast<TdxBarLargeButton*>(item);
  const TdxBarGlyphLayout layout = large ? large->GetGlyphLayout() : glTop;
  if (layout == glTop || layout == glBottom) return std::max(glyph, GetCaptionWidth() + 6) + 10;
  return glyph + GetCaptionWidth() + 16;
}

Integer TdxBarItemControl::GetLargeHeight() {
  const TSize g = GetGlyphSize(smLarge);
  const Integer glyph = IsTextRotated() ? g.cx : g.cy;
  if (!(FDrawParams->Content & ceText)) return glyph + 6;
  TdxBarItem* item = GetItem();
  auto* large = dynamic_cast<TdxBarLargeButton*>(item);
  const TdxBarGlyphLayout layout = large ? large->GetGlyphLayout() : glTop;
  const Integer text = GetCanvas() ? GetCanvas()->TextHeight("Qq") : 0;
  if (layout == glTop || layout == glBottom) return glyph + text + 7;
  return std::max(glyph, text) + 6;
}

Integer TdxBarItemControl::GetWidthForSizeMode() {
  return GetSizeMode() == smLarge ? GetLargeWidth() : GetSmallWidth();
}
Integer TdxBarItemControl::GetHeightForSizeMode() {
  return GetSizeMode() == smLarge ? GetLargeHeight() : GetSmallHeight();
}
Integer TdxBarItemControl::GetWidth() {
  if (GetHostKind() == hkMenu) {
    Integer width = GetSmallWidth();
    if (TdxBarPainter* painter = GetPainter()) painter->AdjustMenuItemWidth(width);
    return width;
  }
  return IsTextRotated() ? GetHeightForSizeMode() : GetWidthForSizeMode();
}
Integer TdxBarItemControl::GetHeight() {
  if (GetHostKind() == hkMenu && FParent) {
    Integer height = FParent->GetItemTextSize(this);
    if (TdxBarPainter* painter = GetPainter()) painter->AdjustIconAreaSize(height);
    return height;
  }
  return IsTextRotated() ? GetWidthForSizeMode() : GetHeightForSizeMode();
}

namespace {

// The item style's font is in the control's canvas while it lives, also when the work fails.
class TStyleFontScope {
 public:
  explicit TStyleFontScope(TdxBarItemControl* control) : FControl(control) {
    TdxBarItem* item = control->GetItem();
    control->SelectStyleFont(nullptr, item ? item->GetStyle() : nullptr, FSaved);
  }
  ~TStyleFontScope() { FControl->RestoreFont(FSaved); }
  TStyleFontScope(const TStyleFontScope&) = delete;
  TStyleFontScope& operator=(const TStyleFontScope&) = delete;

 private:
  TdxBarItemControl* FControl;
  TdxBarSavedFont FSaved;
};

}  // namespace

Integer TdxBarItemControl::CalcWidth() {
  if (!FDrawParams) return 0;
  TStyleFontScope font(this);
  CalcDrawParams(false);
  const Integer width = GetWidth();
  if (GetAlign() == iaClient && FParent && (FParent->GetBehaviorFlags() & 0x10) && !FParent->IsVertical())
    return GetMinWidth();
  return std::max(width, GetMinWidth());
}

Integer TdxBarItemControl::CalcHeight() {
  if (!FDrawParams) return 0;
  TStyleFontScope font(this);
  CalcDrawParams(false);
  if (GetAlign() == iaClient && FParent && FParent->IsVertical())
    return IsTextRotated() ? GetMinWidth() : GetMinHeight();
  return GetHeight();
}

// ---- Style

void TdxBarItemControl::SelectStyleFont(TFont* font, TcxStyle* style, TdxBarSavedFont& saved) {
  saved.Saved = false;
  const Boolean styleFont = style && style->GetAssignedValues().Contains(svFont) && style->GetFont();
  TcxCanvas* canvas = GetCanvas();
  if (!canvas || (!font && !styleFont)) return;
  saved.Font = canvas->GetFontInfo();
  saved.Saved = true;
  saved.Canvas = canvas;
  if (!FActiveCanvas) {
    FActiveCanvas = canvas;
    saved.HeldCanvas = true;
  }
  LOGFONT result = font ? font->GetLogFont() : saved.Font;
  if (styleFont) {
    // Rotated text stays rotated in the style's font.
    const LOGFONT& current = saved.Font;
    result = style->GetFont()->GetLogFont();
    result.lfEscapement = current.lfEscapement;
    result.lfOrientation = current.lfOrientation;
    result.lfOutPrecision = current.lfOutPrecision;
  }
  canvas->SetFont(result);
}

void TdxBarItemControl::RestoreFont(const TdxBarSavedFont& saved) {
  if (!saved.Saved) return;
  saved.Canvas->SetFont(saved.Font);
  if (saved.HeldCanvas && FActiveCanvas == saved.Canvas) FActiveCanvas = nullptr;
}

void TdxBarItemControl::CalcStyleParams() {
  TStyleFontScope font(this);
  DoCalcStyleParams();
}

void TdxBarItemControl::DoCalcStyleParams() {
  if (FBkBrush) {
    DeleteObject(FBkBrush);
    FBkBrush = nullptr;
  }
  TdxBarItem* item = GetItem();
  TcxStyle* style = item ? item->GetStyle() : nullptr;
  if (style && style->GetAssignedValues().Contains(svColor) && style->GetColor() != clDefault)
    FBkBrush = CreateSolidBrush(ColorToRGB(style->GetColor()));
  // With a font of its own the item's text is as high as that font's (selected now); else the
  // window's text height holds.
  FTextSize = 0;
  TdxBarPainter* painter = GetPainter();
  if (style && style->GetAssignedValues().Contains(svFont) && painter && GetCanvas()) {
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(FParent);
    FTextSize = menu ? painter->CalcMenuTextHeight(menu, GetCanvas()) : painter->CalcTextHeight(GetCanvas());
  }
}

void TdxBarItemControl::ResetCachedValues(Boolean withViewInfo) {
  if (withViewInfo && FViewInfo) FViewInfo->ResetCachedValues();
  if (FCachedImageOptions) FCachedImageOptions->Invalidate();
}

// ---- Draw parameters, parts and painting

TdxBarItemControlDrawParamsClass TdxBarItemControl::GetDrawParamsClass() {
  return TdxBarItemControlDrawParams::StaticClass();
}

void TdxBarItemControl::CalcDrawParams(Boolean full) {
  if (!FDrawParams) return;
  TdxBarItemControlDrawParams* p = FDrawParams;
  if (full) {
    p->Caption = GetCaption();
    p->Description = GetItem() ? GetItem()->GetDescription() : AnsiString();
    p->ShortCutText.clear();
    p->HostKind = GetHostKind();
    p->Enabled = IsEnabled();
    p->Selectable = AcceptsSelection();
    p->Selected = IsInSelection();
    p->HasDropDown = HasDropDown();
    p->HotPart = FHotPartIndex;
    p->Customizing = FParent && FParent->InCustomizingMode();
    p->KeyboardSelected = p->Selected && !FSelectedByMouse;
  }
  p->Canvas = GetCanvas();
  const Byte sizeMode = GetSizeMode();
  p->SizeMode = sizeMode;
  p->Content = GetContentKinds();
  if (TdxBarPainter* painter = GetPainter()) {
    TdxBarManager* manager = GetBarManager();
    TCustomImageList* list = manager ? manager->GetImages() : nullptr;
    Integer glyph = list ? list->GetWidth() : 16;
    // Large icons on a toolbar: the cell holds the manager's large glyph size.
    if (sizeMode == smLargeIcons && p->HostKind != hkMenu && manager)
      glyph = manager->GetImageOptions()->GetGlyphSize();
    painter->CalcExtendedSize(glyph, glyph, p->GlyphCellSize);
  }
}

void TdxBarItemControl::CalculateParts() {
  const TRect rect = GetItemRect();
  FParts.assign(1, rect);
}

Integer TdxBarItemControl::GetPartAtPos(const TPoint& point) const {
  if (!PointInRect(GetItemRect(), point)) return -1;
  for (size_t i = 0; i < FParts.size(); ++i)
    if (PointInRect(FParts[i], point)) return Integer(i);
  return 100;
}

void TdxBarItemControl::UpdateHotPart(const TPoint& point) {
  if (!IsEnabled()) {
    FHotPartIndex = -1;
    return;
  }
  const Integer index = GetPartAtPos(point);
  if (index == FHotPartIndex) return;
  const Integer previous = FHotPartIndex;
  FHotPartIndex = index;
  if ((previous == -1 || index == -1) && CanFade()) {
    if (TdxFader* fader = GetFader()) {
      if (previous == -1)
        fader->FadeIn(this);
      else
        fader->FadeOut(this);
    }
  }
  Invalidate();
}

void TdxBarItemControl::ClickInActiveBar(Boolean alreadySelected, Boolean& handled) {
  if (!FParent) return;
  FParent->SetPressedDownMode(false);
  FParent->SetSelectedItemControl(this);
}

void TdxBarItemControl::Paint(TcxCanvas* canvas, const TRect& rect, Integer hostKind) {
  if (RectIsEmpty(rect) || !FDrawParams) return;
  TcxCanvas* previous = FActiveCanvas;
  FActiveCanvas = canvas;
  try {
    TStyleFontScope font(this);
    CalcDrawParams(true);
    Draw(rect, hostKind);
  } catch (...) {
    FActiveCanvas = previous;
    CalcDrawParams(false);
    throw;
  }
  FActiveCanvas = previous;
  CalcDrawParams(false);
}

// ---- Click

void TdxBarItemControl::Click(Boolean byMouse) {
  if (!IsEnabled()) return;
  TCustomdxBarControl* parent = FParent;
  orv::TObjectLinkGuard self(this);
  ControlClick(byMouse);
  if (self.Alive() && parent && TCustomdxBarControl::IsAlive(parent) && parent->HasItemControl(this))
    ExecuteClick(byMouse);
}

void TdxBarItemControl::ExecuteClick(Boolean byMouse) {
  if (dynamic_cast<TdxBarButtonControl*>(this) && FParent && FParent->GetKind() == 2) PlayMenuSound(msCommand);
  TdxBarItemLink* link = FItemLink ? FItemLink->GetSourceLink() : nullptr;
  TdxBarItem* item = GetItem();
  const Boolean clickable = IsClickable();
  const Boolean closes = CanCloseMenusOnClick();
  if (closes && link) {
    // A generated entry counts a use of the link it stands for and of its own.
    try {
      link->MarkUsed(true);
      if (FItemLink && FItemLink != link) FItemLink->MarkUsed(true);
    } catch (...) {
    }
  }
  orv::TObjectLinkGuard self(this);
  Boolean shownPressed = false;
  auto* button = dynamic_cast<TdxBarButton*>(item);
  if ((!button || button->GetUnclickAfterDoing()) && (!closes || !FParent || !FParent->IsPopup())) {
    SetPressed(true);
    shownPressed = true;
  }
  struct TUnpress {
    TdxBarItemControl* Control;
    const orv::TObjectLinkGuard& Self;
    Boolean Shown;
    ~TUnpress() {
      if (Shown && Self.Alive()) Control->SetPressed(false);
    }
  } unpress{this, self, shownPressed};
  if (closes && FParent) FParent->Close();
  if (clickable && item) {
    orv::TObjectLinkGuard itemAlive(item);
    item->SetClickItemLink(link);
    struct TClearClickLink {
      TdxBarItem* Item;
      const orv::TObjectLinkGuard& Alive;
      ~TClearClickLink() {
        if (Alive.Alive()) Item->SetClickItemLink(nullptr);
      }
    } clear{item, itemAlive};
    // The item's whole click: the manager's OnClickItem, then its own OnClick or action, under
    // the item's guard.
    item->DirectClick();
  }
}

// ==== Item control view info ==================================================================

TdxBarItemControlViewInfo::TdxBarItemControlViewInfo(TdxBarItemControl* control) : FControl(control) {
  FAllowedViewLevels = control->GetAllowedViewLevels();
}

Integer TdxBarItemControlViewInfo::GetWidth(TdxBarItemViewLevel level) {
  if (level > ivlControlOnly || !FAllowedViewLevels.Contains(level)) throw EdxException("Testing! The level is not allowed");
  if (FWidthValid[level]) return FWidths[level];
  const TdxBarItemViewLevel saved = FViewLevel;
  FViewLevel = level;
  Integer width = 0;
  try {
    width = FControl->CalcWidth();
  } catch (...) {
    FViewLevel = saved;
    throw;
  }
  FViewLevel = saved;
  FWidths[level] = width;
  FWidthValid[level] = true;
  return width;
}

TdxBarButtonGroupPosition TdxBarItemControlViewInfo::GetButtonGroupPosition() const {
  TdxBarItemLink* link = FControl->GetItemLink();
  return link && FControl->CanBeInButtonGroup() ? link->GetButtonGroup() : bgpNone;
}

void TdxBarItemControlViewInfo::ResetCachedValues() {
  for (Boolean& valid : FWidthValid) valid = false;
}

// ==== Button-like and button controls =========================================================

TdxBarItemControlDrawParamsClass TdxBarButtonLikeControl::GetDrawParamsClass() {
  return TdxBarButtonLikeControlDrawParams::StaticClass();
}

Integer TdxBarButtonLikeControl::GetArrowWidth() {
  // A menu gives its items one arrow column, whatever the manager's button arrows.
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(GetParent())) return menu->GetMenuArrowWidth();
  TdxBarPainter* painter = GetPainter();
  return painter && GetBarManager() ? painter->GetButtonArrowWidth(GetBarManager()) : 11;
}

Boolean TdxBarButtonLikeControl::IsCaptionFlat() {
  TdxBarPainter* painter = GetPainter();
  return painter && painter->AllowsItemColors();
}

Boolean TdxBarButtonLikeControl::IsCaptionSelected() {
  TdxBarPainter* painter = GetPainter();
  return painter && painter->ShiftsPressedButton();
}

void TdxBarButtonLikeControl::CalcDrawParams(Boolean full) {
  inherited::CalcDrawParams(full);
  TdxBarButtonLikeControlDrawParams* p = GetButtonDrawParams();
  if (!p) return;
  p->ArrowSize = TSize{GetArrowWidth(), GetParent() ? GetParent()->GetMenuArrowHeight() : 4};
  if (full) {
    p->ButtonGroupPosition = GetViewInfo() ? GetViewInfo()->GetButtonGroupPosition() : bgpNone;
    p->CaptionSelected = IsCaptionSelected();
    p->CaptionFlat = IsCaptionFlat();
    p->InMainMenu = IsInMainMenu();
    // The two pictures of a fade: not selected and cold, and selected.
    if (FFadeImageState >= 0) {
      p->Selected = FFadeImageState == 1;
      p->KeyboardSelected = false;
      if (FFadeImageState == 0) p->HotPart = -1;
    }
  }
}

void TdxBarButtonLikeControl::Draw(const TRect& rect, Integer hostKind) {
  // A running fade shows its frame: the whole control between its normal and its hot picture.
  if (FFadeImageState < 0 && GetFadingElementData() && GetDrawParams()->Canvas &&
      GetFadingElementData()->DrawFrame(GetDrawParams()->Canvas->GetHandle(), rect))
    return;
  if (TdxBarPainter* painter = GetPainter()) painter->DrawButtonContent(GetDrawParams(), rect);
}

Boolean TdxBarButtonLikeControl::CanFade() { return IsFadingAvailable() && !IsDroppedDown(); }

TBitmap* TdxBarButtonLikeControl::PaintFadeImage(Boolean hot) {
  const TRect r = GetItemRect();
  auto* bitmap = new TcxBitmap32(r.Width(), r.Height());
  TcxCanvas* canvas = bitmap->GetCanvas();
  HDC dc = canvas->GetHandle();
  POINT origin{};
  SetViewportOrgEx(dc, -r.Left, -r.Top, &origin);
  FFadeImageState = hot ? 1 : 0;
  try {
    Paint(canvas, r, GetHostKind());
  } catch (...) {
    FFadeImageState = -1;
    delete bitmap;
    throw;
  }
  FFadeImageState = -1;
  SetViewportOrgEx(dc, origin.X, origin.Y, nullptr);
  return bitmap;
}

void TdxBarButtonLikeControl::GetFadingBitmaps(TBitmap*& normal, TBitmap*& hot, Integer& fadeInFrameCount,
                                               Integer& fadeInFrameDelay, Integer& fadeOutFrameCount,
                                               Integer& fadeOutFrameDelay) {
  normal = hot = nullptr;
  TdxBarPainter* painter = GetPainter();
  auto* fading = painter ? Supports<IFadingPainter>(static_cast<TObject*>(painter)) : nullptr;
  if (!fading || GetHostKind() == hkMenu || RectIsEmpty(GetItemRect())) return;
  std::unique_ptr<TBitmap> out(PaintFadeImage(false));
  std::unique_ptr<TBitmap> in(PaintFadeImage(true));
  if (fading->NeedOpaqueFadeImages()) {
    static_cast<TcxBitmap32*>(out.get())->SetOpaque();
    static_cast<TcxBitmap32*>(in.get())->SetOpaque();
  }
  normal = out.release();
  hot = in.release();
}

TdxBarButton* TdxBarButtonControl::GetButton() const { return dynamic_cast<TdxBarButton*>(GetItem()); }

Boolean TdxBarButtonControl::HasDropDown() {
  TdxBarButton* button = GetButton();
  return button && (Integer(button->GetButtonStyle()) & 2) != 0;
}

Boolean TdxBarButtonControl::IsInSelection() {
  if (GetParent() && GetParent()->GetSelectedItemControl() == this && !GetParent()->InCustomizingMode()) return true;
  return GetPressed();
}

Boolean TdxBarButtonControl::IsPressedLook() {
  TCustomdxBarControl* parent = GetParent();
  if (parent && parent->GetSelectedItemControl() == this && parent->IsActive() && IsLeftMouseButtonDown() &&
      GetHotPartIndex() == 0) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(parent->GetHandle(), &cursor);
    if (PointInRect(GetItemRect(), TPoint{cursor.X, cursor.Y})) return true;
  }
  TdxBarButton* button = GetButton();
  return GetPressed() && !(button && (Integer(button->GetButtonStyle()) & 1));
}

Boolean TdxBarButtonControl::IsCaptionSelected() {
  TdxBarPainter* painter = GetPainter();
  if (!painter || !painter->IsFlatStyle()) return false;
  TdxBarButton* button = GetButton();
  const Boolean down = button && button->GetDown();
  if ((IsPressedLook() || (down && IsInSelection())) && painter->ShowsPressedState()) return true;
  if (IsPressedLook() || down || IsInSelection())
    return (IsWhiteButtonFace() && !IsDroppedDown()) || inherited::IsCaptionSelected();
  return false;
}

// A caption drawn selected takes the selected colours; any other is drawn flat.
Boolean TdxBarButtonControl::IsCaptionFlat() { return !IsCaptionSelected() || inherited::IsCaptionFlat(); }

void TdxBarButtonControl::PaintStyleChanged() {
  if (GetParent()) GetParent()->Repaint();
}

Boolean TdxBarButtonControl::CanCloseMenusOnClick() {
  TdxBarButton* button = GetButton();
  return (GetParent() && GetParent()->GetKind() == 0) || (button && button->GetCloseSubMenuOnClick());
}

void TdxBarButtonControl::CalcDrawParams(Boolean full) {
  inherited::CalcDrawParams(full);
  TdxBarButtonLikeControlDrawParams* p = GetButtonDrawParams();
  if (!p || !full) return;
  TdxBarButton* button = GetButton();
  p->ShortCutText = ShortCutToText(GetShortCut());
  p->Pressed = IsPressedLook();
  p->Down = button && button->GetDown();
  p->Sunken = p->Pressed;
  p->MenuOpen = FDroppedDown;
  p->FlatMenuOpen = FDroppedDown && GetPainter() && GetPainter()->IsFlatStyle() && IsDroppedDown();
  p->IsButton = true;
  p->DropDownEnabled = button && button->GetDropDownEnabled();
  p->Lowered = button && button->GetLowered();
}

void TdxBarButtonControl::CalculateParts() {
  inherited::CalculateParts();
  if (!HasDropDown() || !GetDrawParams()) return;
  std::vector<TRect> parts(2, GetItemRect());
  if (TdxBarPainter* painter = GetPainter()) painter->CalcButtonParts(GetDrawParams(), parts, GetItemRect());
  SetParts(parts);
}

void TdxBarButtonControl::ControlClick(Boolean byMouse) {
  // A press on the arrow part opens the menu; the main part clicks on release.
  if (HasDropDown() && byMouse && GetHotPartIndex() == 1 && IsLeftMouseButtonDown()) {
    DropDown(true);
    return;
  }
  Invalidate();
}

void TdxBarButtonControl::BeforeDestruction() {
  KillHoverTimersOf(this);
  TdxBarButton* button = GetButton();
  TdxBarPopupMenu* menu = button ? button->GetDropDownMenu() : nullptr;
  if (menu && menu->GetDropDownControl() == this) {
    menu->SetDropDownControl(nullptr);
    if (TCustomdxBarControl* window = GetDropDownBarControl()) window->HideControl();
  }
  inherited::BeforeDestruction();
}

TCustomdxBarControl* TdxBarButtonControl::GetDropDownBarControl() {
  TdxBarButton* button = GetButton();
  return button && button->GetDropDownMenu() ? button->GetDropDownMenu()->GetSubMenuControl() : nullptr;
}

Boolean TdxBarButtonControl::IsDroppedDown() { return FDroppedDown && GetDropDownBarControl(); }

Boolean TdxBarButtonControl::IsQuickControlButton() {
  return !IsDroppedDown() && dynamic_cast<TdxBarQuickControl*>(GetParent()) != nullptr;
}

Boolean TdxBarButtonControl::IsExpandKey(Word key) {
  if (!HasDropDown()) return false;
  if (GetParent() && GetParent()->GetKind() == 2) return key == VK_RIGHT;
  return key == VK_UP || key == VK_DOWN;
}

void TdxBarButtonControl::KeyDown(Word& key, TShiftState shift) {
  if (!IsExpandKey(key)) return;
  key = 0;
  DropDown(false);
}

void TdxBarButtonControl::ControlActivate(Boolean immediate, Boolean byMouse) {
  if (IsDroppedDown()) {
    KillHoverTimersOf(this);
    return;
  }
  inherited::ControlActivate(immediate, byMouse);
  TdxBarManager* manager = GetBarManager();
  if (!HasDropDown() || !(IsEnabled() || (manager && manager->IsDesigning()))) return;
  TCustomdxBarControl* parent = GetParent();
  const Boolean customizing = parent && parent->InCustomizingMode();
  // On a toolbar a menu opens only while the bar's menus are open (a press put them there).
  if (parent && parent->GetKind() != 2 && !parent->GetPressedDownMode() && !customizing) return;
  // In a menu, hovering opens it after the hover delay.
  if (parent && parent->GetKind() == 2 && !immediate && !customizing) {
    ScheduleHoverOpen(this);
    return;
  }
  orv::TObjectLinkGuard self(this);
  CloseHoverPendingNow();
  if (self.Alive()) OpenDropDown(byMouse);
}

void TdxBarButtonControl::ControlInactivate(Boolean immediate) {
  // Leaving an open drop-down button in a menu closes its menu after the hover delay.
  TCustomdxBarControl* parent = GetParent();
  if (parent && parent->GetKind() == 2 && !immediate && !parent->IsDestroying() && !parent->InCustomizingMode() &&
      IsDroppedDown() && !FOpeningDropDown) {
    ScheduleHoverClose(this);
    return;
  }
  inherited::ControlInactivate(immediate);
  // Showing the menu cancels the modes of the form and the bar (which leaves this control);
  // that is no reason to close it.
  if (FDroppedDown && !FOpeningDropDown) CloseDropDown(GetDropDownBarControl() != nullptr);
}

void TdxBarButtonControl::DropDown(Boolean byMouse) {
  if (TCustomdxBarControl* parent = GetParent()) parent->SetPressedDownMode(true);
  ControlActivate(true, byMouse);
}

void TdxBarButtonControl::OpenDropDown(Boolean byMouse) {
  TdxBarButton* button = GetButton();
  TCustomdxBarControl* parent = GetParent();
  TdxBarPopupMenu* menu = button ? button->GetDropDownMenu() : nullptr;
  if (FDroppedDown || !IsEnabled() || !menu || !button->GetDropDownEnabled() || !parent || !parent->HandleAllocated())
    return;
  FDroppedDown = true;
  {
    orv::TObjectLinkGuard self(this);
    parent->SelectionChanged(this);
    if (!self.Alive()) return;
  }
  Invalidate();
  // Below the button on a horizontal toolbar, beside it in a menu or on a vertical toolbar.
  const TRect r = GetItemRect();
  POINT anchor{r.Left, r.Bottom};
  if (parent->GetKind() == 2)
    anchor = POINT{r.Right, r.Top - parent->GetBorderOffset()};
  else if (parent->IsVertical())
    anchor = POINT{r.Right, r.Top};
  ::ClientToScreen(parent->GetHandle(), &anchor);
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard menuAlive(menu);
  menu->SetDropDownControl(this);
  FOpeningDropDown = true;
  try {
    button->DropDown(this, anchor.X, anchor.Y, byMouse);
  } catch (...) {
    if (menuAlive.Alive() && menu->GetDropDownControl() == this) menu->SetDropDownControl(nullptr);
    if (self.Alive()) FDroppedDown = FOpeningDropDown = false;
    throw;
  }
  if (!self.Alive()) return;
  FOpeningDropDown = false;
  SetShowAnimation(false);
  if (!menuAlive.Alive() || !menu->GetSubMenuControl()) {
    // The menu did not open (or closed at once).
    if (menuAlive.Alive() && menu->GetDropDownControl() == this) menu->SetDropDownControl(nullptr);
    FDroppedDown = false;
  }
  Invalidate();
}

void TdxBarButtonControl::CloseDropDown(Boolean hide) {
  TdxBarButton* button = GetButton();
  TdxBarPopupMenu* menu = button ? button->GetDropDownMenu() : nullptr;
  if (menu && menu->GetDropDownControl() == this) menu->SetDropDownControl(nullptr);
  FDroppedDown = false;
  KillHoverTimersOf(this);
  TCustomdxBarControl* window = GetDropDownBarControl();
  orv::TObjectLinkGuard self(this);
  if (hide && window) window->HideControl();
  if (self.Alive()) Invalidate();
}

void TdxBarButtonControl::ExecuteClick(Boolean byMouse) {
  if (byMouse && GetHotPartIndex() != 0) return;
  TdxBarButton* button = GetButton();
  if (button && (Integer(button->GetButtonStyle()) & 1)) button->SetDown(!button->GetDown());
  ControlInactivate(true);
  inherited::ExecuteClick(byMouse);
}

TdxBarPaintStyle TdxBarButtonControl::GetEffectivePaintStyle() {
  TdxBarPaintStyle style = GetItemLink() ? GetItemLink()->GetPaintStyle() : psStandard;
  if (GetHostKind() != hkMenu && style == psStandard && !HasImageForSize(GetSizeMode())) style = psCaption;
  return style;
}

Byte TdxBarButtonControl::GetDefaultContentKinds() {
  const Boolean menu = GetHostKind() == hkMenu;
  switch (GetEffectivePaintStyle()) {
    case psStandard:
      if (menu) return ceIcon | ceText;
      return HasImageForSize(GetSizeMode()) ? Byte(ceIcon) : Byte(ceText);
    case psCaption: return ceText;
    case psCaptionInMenu: return menu ? Byte(ceText) : Byte(ceIcon);
    case psCaptionGlyph: return ceIcon | ceText;
  }
  return ceText;
}

Byte TdxBarButtonControl::GetContentKinds() {
  if (GetViewInfo() && GetViewInfo()->GetViewLevel() == ivlSmallIcon) return ceIcon;
  return inherited::GetContentKinds();
}

Integer TdxBarButtonControl::GetWidth() {
  Integer width = inherited::GetWidth();
  if (TdxBarPainter* painter = GetPainter()) {
    painter->AdjustButtonWidth(GetDrawParams(), width);
    if (GetButton() && GetButton()->GetLowered()) width += 2 * painter->GetButtonExtraSpace();
  }
  return width;
}

Integer TdxBarButtonControl::GetHeight() {
  Integer height = inherited::GetHeight();
  if (TdxBarPainter* painter = GetPainter())
    if (GetButton() && GetButton()->GetLowered()) height += 2 * painter->GetButtonExtraSpace();
  return height;
}

Integer TdxBarButtonControl::GetSmallHeight() {
  Integer height = inherited::GetSmallHeight();
  if (GetDrawParams()->Content & ceText)
    height = std::max(height, IsTextRotated() ? GetDrawParams()->GlyphCellSize.cx : GetDrawParams()->GlyphCellSize.cy);
  return height;
}

// ---- Large buttons

Integer TdxBarLargeButtonControl::GetArrowWidth() {
  TdxBarPainter* painter = GetPainter();
  if (painter && GetBarManager() && dynamic_cast<TdxBarControl*>(GetParent()))
    return painter->GetLargeButtonArrowWidth(GetBarManager());
  return inherited::GetArrowWidth();
}

Boolean TdxBarLargeButtonControl::IsTextRotated() {
  TdxBarItem* item = GetItem();
  return inherited::IsTextRotated() && item && item->GetShowCaption();
}

Byte TdxBarLargeButtonControl::GetDefaultSizeMode() {
  return GetHostKind() == hkMenu ? inherited::GetDefaultSizeMode() : Byte(smLarge);
}

Byte TdxBarLargeButtonControl::GetDefaultContentKinds() {
  if (GetHostKind() == hkMenu) return inherited::GetDefaultContentKinds();
  TdxBarItem* item = GetItem();
  return item && item->GetShowCaption() ? Byte(ceIcon | ceText) : Byte(ceIcon);
}

TdxBarItemViewLevels TdxBarLargeButtonControl::CalcPossibleViewLevels() {
  TdxBarItemViewLevels levels = inherited::CalcPossibleViewLevels();
  levels.Include(ivlLargeIconWithText);
  return levels;
}

Boolean TdxBarLargeButtonControl::GetImageSource(Byte sizeMode, Boolean hot, Integer& index,
                                                 TCustomImageList*& images, TBitmap*& glyph) {
  if (sizeMode != smLarge) return inherited::GetImageSource(sizeMode, hot, index, images, glyph);
  index = -1;
  images = nullptr;
  glyph = nullptr;
  auto* item = dynamic_cast<TdxBarLargeButton*>(GetItem());
  TdxBarManager* manager = GetBarManager();
  if (!item || !manager) return false;
  auto holds = [](TCustomImageList* list, Integer i) { return list && i >= 0 && i < list->GetCount(); };
  auto hotSource = [&] {
    if (item->GetHotGlyph() && !item->GetHotGlyph()->GetEmpty()) {
      glyph = item->GetHotGlyph();
      return true;
    }
    if (holds(manager->GetHotImages(), item->GetHotImageIndex())) {
      images = manager->GetHotImages();
      index = item->GetHotImageIndex();
      return true;
    }
    return false;
  };
  auto largeSource = [&] {
    if (item->GetLargeGlyph() && !item->GetLargeGlyph()->GetEmpty()) {
      glyph = item->GetLargeGlyph();
      return true;
    }
    // The index is checked against the manager's large images; a disabled button then shows
    // the same index of the disabled large images when the manager has them.
    if (holds(manager->GetLargeImages(), item->GetLargeImageIndex())) {
      images = GetLargeImages();
      if (!holds(images, item->GetLargeImageIndex())) images = manager->GetLargeImages();
      index = item->GetLargeImageIndex();
      return true;
    }
    return false;
  };
  if (hot ? (hotSource() || largeSource()) : (largeSource() || hotSource())) return true;
  images = GetLargeImages() ? GetLargeImages() : manager->GetHotImages();
  return false;
}

void TdxBarLargeButtonControl::CalcDrawParams(Boolean full) {
  inherited::CalcDrawParams(full);
  TdxBarButtonLikeControlDrawParams* p = GetButtonDrawParams();
  auto* item = dynamic_cast<TdxBarLargeButton*>(GetItem());
  if (!p || !full || !item) return;
  p->GrayScaleGlyph = !p->Selected && p->Enabled && item->GetAutoGrayScale();
}

void TdxBarLargeButtonControl::LargeGlyphChanged() {
  if (GetSizeMode() != smLarge) return;
  auto* item = dynamic_cast<TdxBarLargeButton*>(GetItem());
  const Boolean fixedSize = item && item->GetWidth() != 0 && item->GetHeight() != 0;
  if (fixedSize || GetHostKind() == hkMenu || !GetParent())
    Invalidate();
  else
    GetParent()->Repaint();
}

Integer TdxBarLargeButtonControl::GetWidthForSizeMode() {
  TdxBarItem* item = GetItem();
  if (GetSizeMode() == smLarge && item && item->GetWidth() != 0) return item->GetWidth();
  return inherited::GetWidthForSizeMode();
}

Integer TdxBarLargeButtonControl::GetHeightForSizeMode() {
  auto* item = dynamic_cast<TdxBarLargeButton*>(GetItem());
  if (GetSizeMode() == smLarge && item && item->GetHeight() != 0) return item->GetHeight();
  return inherited::GetHeightForSizeMode();
}

Boolean TdxBarSubItemControl::IsInMainMenu() { return GetParent() && GetParent()->IsMainMenu(); }

Byte TdxBarSubItemControl::GetDefaultContentKinds() {
  if (GetHostKind() == hkMenu) return ceIcon | ceText;
  return HasImageForSize(GetSizeMode()) ? Byte(ceIcon | ceText) : Byte(ceText);
}

// ==== Painter: colours, glyphs, text and buttons ==============================================

TColor TdxBarPainter::GetItemTextColor(TdxBarItemControl* control, Boolean selected, Boolean flat) {
  return TColor(GetSysColor(selected && !flat ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
}

void TdxBarPainter::GetDisabledTextColorPair(TdxBarItemControl* control, Boolean selected, TColor& text,
                                             TColor& shadow, Boolean flat) {
  if (selected || flat) {
    text = shadow = TColor(GetSysColor(COLOR_GRAYTEXT));
  } else {
    text = TColor(GetSysColor(COLOR_BTNSHADOW));
    shadow = TColor(GetSysColor(COLOR_BTNHIGHLIGHT));
  }
}

void TdxBarPainter::GetItemColors(TdxBarItemControl* control, Boolean enabled, TColor& text, TColor& shadow,
                                  Boolean flat, Boolean selected) {
  if (!enabled) {
    GetDisabledTextColorPair(control, selected, text, shadow, flat);
    return;
  }
  TdxBarItem* item = control ? control->GetItem() : nullptr;
  TcxStyle* style = item ? item->GetStyle() : nullptr;
  if (style && style->GetAssignedValues().Contains(svTextColor) && style->GetTextColor() != clDefault)
    text = TColor(ColorToRGB(style->GetTextColor()));
  else
    text = GetDefaultTextColor(control, selected, flat);
  shadow = text;
}

TColor TdxBarPainter::GetDefaultTextColor(TdxBarItemControl* control, Boolean selected, Boolean flat) {
  return GetItemTextColor(control, selected, flat);
}

HBRUSH TdxBarPainter::GetToolbarBrush() { return GetSysColorBrush(COLOR_BTNFACE); }
HBRUSH TdxBarPainter::GetFaceBrush() { return GetSysColorBrush(COLOR_BTNFACE); }
HBRUSH TdxBarPainter::GetSelectionBrush() { return GetSysColorBrush(COLOR_HIGHLIGHT); }

HBRUSH TdxBarPainter::GetItemBackgroundBrush(TdxBarItemControlDrawParams* params) {
  return params && params->Owner ? params->Owner->GetBkBrush() : GetToolbarBrush();
}

Boolean TdxBarPainter::IsItemFramed(TdxBarItemControlDrawParams* params) {
  return IsFlatStyle() && (params->MenuOpen || params->Selected);
}

namespace {

// One of the rarely used items a menu shows after it was expanded.
Boolean IsNonRecentMenuItem(TdxBarItemControl* control) {
  auto* subMenu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->GetParent()) : nullptr;
  return subMenu && subMenu->IsNonRecent(control);
}

// Whether a bar window paints a picture under its items: the picture of its bar or the manager's
// toolbar picture, or the picture of the dock site it lies in. Menus paint none.
Boolean DrawsBackgroundPicture(TCustomdxBarControl* barControl) {
  auto* toolbar = dynamic_cast<TdxBarControl*>(barControl);
  if (!toolbar) return false;
  TdxDockControl* dock = toolbar->GetDockControl();
  if (dock && dock->HasBackgroundBitmap()) return true;
  TdxBar* bar = toolbar->GetBar();
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  return (bar && !orv::IsBitmapEmpty(bar->GetBackgroundBitmap())) ||
         (manager && !orv::IsBitmapEmpty(manager->GetBackgrounds()->GetBar()));
}

}  // namespace

Boolean TdxBarPainter::IsItemHighlighted(TdxBarItemControl* control, Boolean hot, Boolean flat, Boolean pressed,
                                         Boolean checked) {
  if (IsNonRecentMenuItem(control)) return true;
  if (flat) return hot || pressed || checked;
  return control && control->HasOwnBkBrush();
}

Boolean TdxBarPainter::IsGlyphOnBackground(TdxBarItemControl* control) {
  if (UsesNativeBackground()) return true;
  if (IsNonRecentMenuItem(control)) return false;
  return DrawsBackgroundPicture(control ? control->GetParent() : nullptr);
}

void TdxBarPainter::DrawParentBackground(TdxBarItemControl* control, TcxCanvas* canvas, const TRect& rect,
                                         HBRUSH brush) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  if (parent && canvas) parent->DrawBackground(canvas->GetHandle(), rect, brush, clNone);
}

void TdxBarPainter::FillItemBackground(TdxBarItemControl* control, HDC dc, Boolean useBrush, HBRUSH brush,
                                       const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  if (useBrush && brush) {
    FillRect(dc, &r, brush);
    return;
  }
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  if (parent)
    parent->DrawBackground(dc, rect, brush, clNone);
  else
    FillRect(dc, &r, GetToolbarBrush());
}

void TdxBarPainter::DrawLoweredEdge(HDC dc, TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
}

void TdxBarPainter::CalcImageRect(TdxBarItemControl* control, const TSize& size, const TRect& area,
                                  TdxBarGlyphLayout layout, Integer paintType, Byte content, TRect& rect) {
  Integer left = area.Left + (area.Width() - size.cx) / 2;
  Integer top = area.Top + (area.Height() - size.cy) / 2;
  if (content & ceText) {
    if (paintType == hkRotatedToolbar) {
      switch (layout) {
        case glLeft: top = area.Top + 4; break;
        case glRight: top = area.Bottom - 4 - size.cy; break;
        case glTop: left = area.Right - 2 - size.cx; break;
        case glBottom: left = area.Left + 2; break;
      }
    } else {
      switch (layout) {
        case glLeft: left = area.Left + 4; break;
        case glRight: left = area.Right - 4 - size.cx; break;
        case glTop: top = area.Top + 2; break;
        case glBottom: top = area.Bottom - 2 - size.cy; break;
      }
    }
  }
  rect = TRect{left, top, left + size.cx, top + size.cy};
}

namespace {

// Where the glyph of a size goes in the area: in the large view outside menus at the side its
// layout names, otherwise centred and moved by the checked and pressed shifts of the look.
TRect ItemGlyphRect(TdxBarPainter* painter, TdxBarItemControlDrawParams* params, const TSize& size,
                    const TRect& area) {
  TdxBarItemControl* control = params->Owner;
  if (params->SizeMode == smLarge && params->HostKind != hkMenu) {
    TdxBarItem* item = control->GetItem();
    TRect rect;
    painter->CalcImageRect(control, size, area, item ? item->GetGlyphLayout() : glTop, params->HostKind, params->Content,
                           rect);
    return rect;
  }
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  const Boolean down = button && button->Down;
  Integer shift = 0;
  if (down) shift += painter->GetCheckedGlyphShift(control);
  if (button && button->Sunken) shift += painter->GetPressedGlyphShift(control, down);
  const Integer left = area.Left + (area.Width() - size.cx) / 2 + shift;
  const Integer top = area.Top + (area.Height() - size.cy) / 2 + shift;
  return TRect{left, top, left + size.cx, top + size.cy};
}

// The glyph alone, without the frame around it: a toolbar button frames its whole face once.
void DrawGlyphWithoutFrame(TdxBarPainter* painter, TdxBarItemControlDrawParams* params, HDC dc, const TRect& area,
                           TRect& glyphRect) {
  glyphRect = TRect();
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  const Boolean hot = params->Selected && params->Enabled;
  if (!params->Owner->GetImageSource(params->SizeMode, hot, index, images, glyph)) return;
  const TSize size = params->Owner->GetImageDrawSize(params->SizeMode, images, glyph);
  glyphRect = ItemGlyphRect(painter, params, size, area);
  painter->DrawGlyphImage(params, dc, glyphRect, area, index, images, glyph);
}

}  // namespace

void TdxBarPainter::DrawItemGlyph(TdxBarItemControlDrawParams* params, HDC dc, const TRect& area, TRect& glyphRect) {
  TdxBarItemControl* control = params->Owner;
  glyphRect = TRect();
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  // The frame is drawn once: under the glyph when the look paints a native background there (its
  // frame fills the cell), over it otherwise.
  const Boolean frameFirst = UsesNativeBackground();
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  if (!control->GetImageSource(params->SizeMode, params->Selected && params->Enabled, index, images, glyph)) {
    // Without a glyph a checked item shows a check mark instead (only menus draw one), on the
    // brush of its state when the item is highlighted, else on the window's background.
    if (!button || !button->Down) return;
    if (frameFirst) DrawGlyphFrame(button, dc, area);
    if (!frameFirst)
      FillItemBackground(control, dc, IsItemHighlighted(control, params->Selected, IsFlatStyle(), button->Sunken, true),
                         GetEditBackgroundBrush(button, true), area);
    DrawCheckMarkCentered(control, dc, true, params->HostKind, area);
    if (!frameFirst) DrawGlyphFrame(button, dc, area);
    return;
  }
  const TSize size = control->GetImageDrawSize(params->SizeMode, images, glyph);
  glyphRect = ItemGlyphRect(this, params, size, area);
  if (button && frameFirst) DrawGlyphFrame(button, dc, area);
  DrawGlyphImage(params, dc, glyphRect, area, index, images, glyph);
  if (button && !frameFirst) DrawGlyphFrame(button, dc, area);
}

Boolean TdxBarPainter::GlyphNeedsBorder(TdxBarItemControlDrawParams* params, const TRect& rect) {
  TdxBarItemControl* control = params->Owner;
  Integer index;
  TCustomImageList* images;
  TBitmap* glyph;
  TSize size;
  if (control->GetImageSource(params->SizeMode, params->Selected && params->Enabled, index, images, glyph)) {
    size = control->GetImageDrawSize(params->SizeMode, images, glyph);
  } else {
    TdxBarManager* manager = control->GetBarManager();
    const Integer cell = manager && manager->GetImageOptions() ? manager->GetImageOptions()->GetGlyphSize() : 16;
    size = TSize{cell, cell};
  }
  return rect.Width() - size.cx >= 2 && rect.Height() - size.cy >= 2;
}

Boolean TdxBarPainter::GetFadedDisabledImages(TCustomdxBarControl* barControl) {
  TdxBarManager* manager = barControl ? barControl->GetOwnerBarManager() : GetBarManager();
  TdxBarImageOptions* options = manager ? manager->GetImageOptions() : nullptr;
  return options && options->GetMakeDisabledImagesFaded();
}

void TdxBarPainter::DrawGlyphImage(TdxBarItemControlDrawParams* params, HDC dc, const TRect& glyphRect,
                                   const TRect& area, Integer index, TCustomImageList* images, TBitmap* glyph) {
  TdxBarItemControl* control = params->Owner;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  TdxBarManager* manager = control->GetBarManager();
  TdxBarImageOptions* options = manager ? manager->GetImageOptions() : nullptr;
  const Boolean down = button && button->Down, pressed = button && button->Sunken;
  HBRUSH brush = button ? GetEditBackgroundBrush(button, false) : control->GetBkBrush();
  // A glyph on a picture (or on a native background) keeps what lies under it, with the item's
  // brush first only when the item is highlighted; otherwise the glyph's area takes the brush of
  // the item's state.
  const Boolean onBackground = IsGlyphOnBackground(control);
  if (onBackground && !UsesNativeBackground())
    FillItemBackground(control, dc, IsItemHighlighted(control, params->Selected, IsFlatStyle(), pressed, down), brush,
                       area);
  TdxBarGlyphLookFlags flags;
  // A disabled item showing the manager's disabled image draws that image as it is: the
  // disabled look would gray it a second time.
  const Boolean disabledImage = !glyph && images && manager &&
                                (images == manager->GetDisabledImages() || images == manager->GetDisabledLargeImages());
  flags.CanDrawStateImage = params->Enabled || disabledImage;
  flags.FadedDisabledImages = GetFadedDisabledImages(control->GetParent());
  flags.GrayScale = button && button->GrayScaleGlyph;
  flags.UsesGlyphShadow = UsesGlyphShadow();
  flags.Selected = params->Selected;
  flags.Down = button && button->Down;
  flags.Sunken = button && button->Sunken;
  flags.ShadowsOffset = DrawsGlyphShadowOffset();
  TdxCachedImageOptions* cache = options && options->GetCacheGlyphs() ? control->GetCachedImageOptions() : nullptr;
  DrawItemGlyphImage(cache, dc, onBackground ? nullptr : brush, !options || options->GetUseLeftBottomPixelAsTransparent(),
                     options && options->GetSmoothGlyphs(), flags, options ? options->GetImageListBkColor() : clNone,
                     index, images, glyph, area, glyphRect);
}

void TdxBarPainter::DrawItemText(TdxBarItemControl* control, HDC dc, UINT format, Boolean flat, Boolean clip,
                                 Boolean rotated, Boolean selected, Boolean enabled, Integer alignment,
                                 const TRect& rect, const AnsiString& text) {
  HGDIOBJ oldFont = nullptr;
  if (control && control->GetCanvas()) oldFont = SelectObject(dc, control->GetCanvas()->GetFontHandle());
  const int savedClip = rotated && clip ? SaveDC(dc) : 0;
  if (!clip) format |= DT_NOCLIP;
  TRect place = rect;
  AnsiString shown = text;
  Integer beforeMarker = 0, markedWidth = 0;
  Boolean marker = false;
  if (rotated) {
    // The platform cannot underline turned text: the accelerator marker comes out of the text
    // and its underline is drawn by hand beside the marked character.
    if (clip) {
      IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
      format |= DT_NOCLIP;
    }
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
      if (shown[i] != '&') continue;
      shown.erase(i, 1);
      if (shown[i] == '&') continue;  // "&&" writes one ampersand
      SIZE before{}, marked{};
      GetTextExtentPoint32(dc, shown.c_str(), Integer(i), &before);
      GetTextExtentPoint32(dc, shown.c_str() + i, 1, &marked);
      beforeMarker = before.cx;
      markedWidth = marked.cx;
      marker = true;
      break;
    }
    SIZE extent{};
    GetTextExtentPoint32(dc, shown.c_str(), Integer(shown.size()), &extent);
    // The text's top faces right: its reference point is the top-right corner of the turned text.
    place.Left += (rect.Width() + extent.cy) / 2;
    place.Top += alignment == 1 ? (rect.Height() - extent.cx) / 2 : alignment == 2 ? rect.Height() - extent.cx : 0;
    place.Right = place.Left + extent.cy;
    place.Bottom = place.Top + extent.cx;
    format = (format | DT_SINGLELINE | DT_NOPREFIX) & ~UINT(DT_VCENTER | DT_CENTER | DT_RIGHT | DT_BOTTOM);
  } else {
    format |= alignment == 1 ? DT_CENTER : alignment == 2 ? DT_RIGHT : DT_LEFT;
    format |= DT_VCENTER;
  }
  TColor textColor, shadow;
  GetItemColors(control, enabled, textColor, shadow, flat && IsFlatStyle(), selected);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = GetTextColor(dc);
  TEXTMETRIC metrics{};
  if (marker) GetTextMetrics(dc, &metrics);
  auto underline = [&](Integer offset, TColor color) {
    if (!marker) return;
    const Integer x = (rect.Left + rect.Right - Integer(metrics.tmHeight)) / 2 + Integer(metrics.tmDescent) - 2 + offset;
    const Integer top = place.Top + beforeMarker + offset;
    HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(color)));
    RECT line{x, top, x + 1, top + markedWidth};
    FillRect(dc, &line, brush);
    DeleteObject(brush);
  };
  if (textColor != shadow) {
    RECT r{place.Left + 1, place.Top + 1, place.Right + 1, place.Bottom + 1};
    SetTextColor(dc, COLORREF(shadow));
    DrawText(dc, shown.c_str(), Integer(shown.size()), &r, format);
    underline(1, shadow);
  }
  RECT r{place.Left, place.Top, place.Right, place.Bottom};
  SetTextColor(dc, COLORREF(textColor));
  DrawText(dc, shown.c_str(), Integer(shown.size()), &r, format);
  underline(0, textColor);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  if (savedClip) RestoreDC(dc, savedClip);
  if (oldFont) SelectObject(dc, oldFont);
}

void TdxBarPainter::CalcCaptionRect(TdxBarItemControlDrawParams* params, TRect& rect) {
  rect = TRect();
  TcxCanvas* canvas = params->Canvas ? params->Canvas : params->Owner->GetCanvas();
  if (!canvas) return;
  AnsiString caption = params->Caption;
  const size_t amp = caption.find('&');
  RECT r{0, 0, 0, 0};
  DrawText(canvas->GetHandle(), caption.c_str(), Integer(caption.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  (void)amp;
  rect = TRect{r.Left, r.Top, r.Right, r.Bottom};
}

void TdxBarPainter::DrawButtonCaption(TdxBarItemControlDrawParams* params, const TRect& rect, UINT format,
                                      Integer alignment) {
  if (!params->Canvas) return;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  DrawItemText(params->Owner, params->Canvas->GetHandle(), format, button && button->CaptionFlat, false,
               params->HostKind == hkRotatedToolbar, button && button->CaptionSelected, params->Enabled, alignment, rect,
               params->Caption);
}

void TdxBarPainter::DrawButtonCaptionPart(TdxBarItemControlDrawParams* params, const TRect& rect,
                                          const TRect& glyphRect) {
  if (!(params->Content & ceText)) return;
  TRect text = rect;
  Integer alignment = 0;
  CalcGlyphAndTextLayout(params, text, alignment, glyphRect);
  DrawButtonCaption(params, text, DT_SINGLELINE | DT_END_ELLIPSIS, alignment);
}

void TdxBarPainter::OffsetPressedRect(Boolean pressed, TRect& rect) {
  if (!pressed || IsFlatStyle()) return;
  rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
}

void TdxBarPainter::OffsetPressedContent(Boolean down, Boolean pressed, TRect& rect) {
  if (IsFlatStyle()) return;
  Integer shift = 0;
  if (down || pressed) shift = 1;
  if (down && pressed && !AllowsShadows()) shift = 2;
  rect = TRect{rect.Left + shift, rect.Top + shift, rect.Right + shift, rect.Bottom + shift};
}

void TdxBarPainter::CalcGlyphAndTextLayout(TdxBarItemControlDrawParams* params, TRect& textRect, Integer& alignment,
                                           const TRect& glyphRect) {
  alignment = 0;
  TdxBarItemControl* control = params->Owner;
  const Boolean vertical = params->HostKind == hkRotatedToolbar;
  if (params->SizeMode == smLarge && params->HostKind != hkMenu) {
    // The caption takes the room the glyph leaves, centred in it unless the glyph stands at
    // its start or end.
    TdxBarItem* item = control->GetItem();
    const TdxBarGlyphLayout layout = item ? item->GetGlyphLayout() : glTop;
    alignment = layout == glLeft ? 0 : layout == glRight ? 2 : 1;
    if (RectIsEmpty(glyphRect)) return;
    switch (layout) {
      case glLeft:
        if (vertical) textRect.Top = glyphRect.Bottom + 3; else textRect.Left = glyphRect.Right + 3;
        break;
      case glRight:
        if (vertical) textRect.Bottom = glyphRect.Top - 3; else textRect.Right = glyphRect.Left - 3;
        break;
      case glTop:
        if (vertical) textRect.Right = glyphRect.Left; else textRect.Top = glyphRect.Bottom;
        break;
      case glBottom:
        if (vertical) textRect.Left = glyphRect.Right; else textRect.Bottom = glyphRect.Top;
        break;
    }
    return;
  }
  if (params->Content & ceIcon) {
    if (vertical)
      textRect.Top += params->GlyphCellSize.cy;
    else
      textRect.Left += params->GlyphCellSize.cx;
  } else {
    if (vertical)
      textRect.Top += control->GetCaptionOffset();
    else
      textRect.Left += control->GetCaptionOffset();
  }
  if (!DrawsAsMenuBarItem(control)) {
    auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
    OffsetPressedContent(button && button->Down, button && button->Sunken, textRect);
  }
}

void TdxBarPainter::DrawButtonContent(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  TdxBarItemControl* control = params->Owner;
  TcxCanvas* canvas = params->Canvas;
  if (!canvas) return;
  if (params->HostKind == hkMenu) {
    DrawMenuItemContent(params, itemRect);
    return;
  }
  HDC dc = canvas->GetHandle();
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  TRect rect = itemRect;
  if (button && button->Lowered) DrawLoweredEdge(dc, rect);
  TRect content = rect;
  const Boolean dropDownButton = button && button->IsButton && params->HasDropDown;
  if (dropDownButton) content.Right -= button->ArrowSize.cx;
  // Background first: the window's own background, or the item's brush when it has one.
  FillItemBackground(control, dc, control->HasOwnBkBrush(), control->GetBkBrush(), content);
  // The face is framed once: first when the look paints a native background with the frame
  // (the glyph and caption then lie on it), otherwise last, over glyph and caption.
  const Boolean frameFirst = UsesNativeBackground();
  if (button && frameFirst) DrawGlyphFrame(button, dc, content);
  TRect glyphRect;
  if (params->SizeMode == smLarge) {
    // The large view: glyph and caption share the face inside a one-pixel margin, and move
    // together when the button is pressed.
    TRect face{content.Left + 1, content.Top + 1, content.Right - 1, content.Bottom - 1};
    OffsetPressedContent(button && button->Down, button && button->Sunken, face);
    if (params->Content & ceIcon) DrawGlyphWithoutFrame(this, params, dc, face, glyphRect);
    if (params->Content & ceText) {
      TRect text = face;
      Integer alignment = 1;
      CalcGlyphAndTextLayout(params, text, alignment, glyphRect);
      DrawButtonCaption(params, text, DT_SINGLELINE, alignment);
    }
  } else {
    if (params->Content & ceIcon) {
      TRect area = content;
      const Boolean vertical = params->HostKind == hkRotatedToolbar;
      if (vertical)
        area.Bottom = area.Top + params->GlyphCellSize.cy;
      else
        area.Right = area.Left + params->GlyphCellSize.cx;
      if (!(params->Content & ceText)) area = content;
      DrawGlyphWithoutFrame(this, params, dc, area, glyphRect);
    }
    if (params->Content & ceText) {
      TRect text = content;
      Integer alignment = 0;
      CalcGlyphAndTextLayout(params, text, alignment, glyphRect);
      DrawButtonCaption(params, text, DT_SINGLELINE, alignment);
    }
  }
  if (button && !frameFirst) DrawGlyphFrame(button, dc, content);
  if (params->HasDropDown && !(button && button->InMainMenu) && dropDownButton) DrawButtonDropDownPart(params, rect);
}

void TdxBarPainter::DrawButtonFrame(TdxBarItemControlDrawParams* params, const TRect& rect, HBRUSH brush) {
  FillItemBackground(params->Owner, params->Canvas->GetHandle(), IsItemFramed(params), brush, rect);
}

void TdxBarPainter::DrawButtonDropDownPart(TdxBarItemControlDrawParams* params, const TRect& itemRect) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  if (!button) return;
  const TRect part{itemRect.Right - button->ArrowSize.cx, itemRect.Top, itemRect.Right, itemRect.Bottom};
  DrawButtonFrame(params, part, GetItemBackgroundBrush(params));
  DrawDropDownPartArrow(params, part);
}

void TdxBarPainter::DrawDropDownPartArrow(TdxBarItemControlDrawParams* params, const TRect& rect) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  if (!button || !params->Canvas) return;
  const Boolean menu = params->HostKind == hkMenu;
  TRect arrow = rect;
  // A looks without shadows pushes the arrow of an open part in, as a pressed button; a narrow
  // toolbar part keeps it in place.
  if (!AllowsShadows() && params->MenuOpen && (rect.Width() > 9 || menu))
    arrow = TRect{arrow.Left + 1, arrow.Top + 1, arrow.Right + 1, arrow.Bottom + 1};
  const TColor color = GetItemTextColorOrDefault(params);
  const Boolean enabled = params->Enabled && button->DropDownEnabled;
  HDC dc = params->Canvas->GetHandle();
  if (menu)
    DrawDirectionArrow(dc, arrow, color, AllowsShadows(), enabled, IsItemPressedLook(params),
                       std::max(3, button->ArrowSize.cy), 3);
  else
    DrawDropDownArrow(dc, arrow, color, AllowsShadows(), IsItemPressedLook(params), enabled, 1);
}

void TdxBarPainter::DrawDropDownArrow(HDC dc, const TRect& rect, TColor color, Boolean flat, Boolean pressed,
                                      Boolean enabled, Integer direction) {
  // Sized for the rectangle: an 11 pixel wide part gets the arrow of size 4.
  const Integer along = direction == 1 ? rect.Width() : rect.Height();
  DrawItemArrow(dc, rect, direction == 1, color, flat, enabled, pressed, std::max(3, (along - 3) / 2));
}

void TdxBarPainter::DrawDirectionArrow(HDC dc, const TRect& rect, TColor color, Boolean flat, Boolean enabled,
                                       Boolean pressed, Integer size, Integer direction) {
  DrawItemArrow(dc, rect, direction == 1, color, flat, enabled, pressed, size);
}

TColor TdxBarPainter::GetItemTextColorOrDefault(TdxBarItemControlDrawParams* params) {
  if (!AllowsItemColors()) return clDefault;
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  TColor text, shadow;
  GetItemColors(params->Owner, params->Enabled, text, shadow, button && button->CaptionFlat,
                button && button->CaptionSelected);
  return text;
}

Boolean TdxBarPainter::IsItemPressedLook(TdxBarItemControlDrawParams* params) {
  const Boolean menu = params->HostKind == hkMenu;
  if (IsFlatStyle())
    return (ColorToRGB(clBtnFace) == ColorToRGB(clWhite) && params->Selected && (menu || !params->MenuOpen)) ||
           (menu && params->MenuOpen);
  return AllowsShadows() && params->MenuOpen;
}

Integer TdxBarPainter::GetDropDownGap(TdxBarItemControl* control) {
  TCustomdxBarControl* parent = control ? control->GetParent() : nullptr;
  TFont* font = parent ? parent->GetFont() : nullptr;
  return font ? -font->GetHeight() / 2 : 0;
}

void TdxBarPainter::CalcQuickCustCheckRect(Integer& right, TRect& rect) {
  rect.Right = rect.Left + rect.Height();
  right = rect.Right;
}

void TdxBarPainter::CalcButtonParts(TdxBarItemControlDrawParams* params, std::vector<TRect>& parts,
                                    const TRect& rect) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  if (parts.size() < 2 || !button) return;
  parts[1] = rect;
  parts[0] = rect;
  parts[0].Right = parts[1].Left = parts[1].Right - button->ArrowSize.cx;
}

void TdxBarPainter::AdjustButtonWidth(TdxBarItemControlDrawParams* params, Integer& width) {
  auto* button = dynamic_cast<TdxBarButtonLikeControlDrawParams*>(params);
  if (!button) return;
  if (button->IsButton) {
    if (params->HostKind == hkMenu || !params->HasDropDown) return;
    TRect indent;
    GetTextIndentRect(indent);
    width += indent.Left + button->ArrowSize.cx;
  } else if (params->HasDropDown && !button->InMainMenu && params->Owner->GetParent()) {
    width += params->Owner->GetParent()->GetTextSize() / 2;
  }
}

// ---- Toolbars, captions and borders

void TdxBarPainter::DrawBarControlBackground(TCustomdxBarControl* barControl) {
  const TRect client = barControl->GetClientRect();
  barControl->DrawBackground(barControl->GetBarControlCanvas()->GetHandle(), client,
                             barControl->GetBackgroundBrush(), clNone);
}

void TdxBarPainter::DrawToolbarSeparator(TCustomdxBarControl* barControl, HDC dc, Boolean horizontal, HBRUSH brush,
                                         const TRect& rect) {
  // The gap is cleared (its ends across it, `offset` deep, stay so); the etched line runs the
  // whole length of the gap between the cleared ends.
  const Integer offset = GetSeparatorOffset();
  barControl->DrawBackground(dc, rect, brush, clNone);
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  if (horizontal) {
    r.Top += offset;
    r.Bottom -= offset;
    DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
  } else {
    r.Left += offset;
    r.Right -= offset;
    DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
  }
}

void TdxBarPainter::CalcBarBorders(TdxBar* bar, TdxBarDockingStyle style, TRect& rect, Boolean withSizeGrip) {
  rect = TRect();
  if (style == dsNone) {
    rect = TRect{GetFloatingFrameWidth(), GetFloatingFrameHeight(), GetFloatingFrameWidth(), GetFloatingFrameHeight()};
    // A window without a floating caption (the mark's popup) has the frame alone.
    auto* toolbar = bar ? dynamic_cast<TdxBarControl*>(bar->GetControl()) : nullptr;
    if (toolbar && !toolbar->HasFloatingCaption()) return;
    rect.Left += GetFloatingSideBorder();
    rect.Right += GetFloatingSideBorder();
    rect.Top += GetFloatingCaptionHeight(bar ? bar->GetControl() : nullptr) + GetFloatingTopBorder();
    rect.Bottom += GetFloatingBottomBorder();
    return;
  }
  if (!bar || bar->GetBorderStyle() == bbsSingle) {
    GetDockedBorderSizes(bar, style, rect);
    auto* toolbar = bar ? dynamic_cast<TdxBarControl*>(bar->GetControl()) : nullptr;
    const Integer grip = (!bar || bar->CanMove()) ? GetGripAreaSize(toolbar) : GetNoGripSize();
    if (style == dsTop || style == dsBottom)
      rect.Left += grip;
    else
      rect.Top += grip;
  } else if (bar->CanHaveSizeGrip() && style == dsBottom) {
    // A bar acting as a status bar: a band on top, and room for the grip at its right end.
    TRect offsets;
    GetSizeGripBarOffsets(offsets);
    rect.Top = GetSizeGripBarBandHeight(bar->GetControl());
    rect.Left += offsets.Left;
    rect.Top += offsets.Top;
    rect.Right += offsets.Right;
    rect.Bottom += offsets.Bottom;
    if (withSizeGrip) {
      TSize grip;
      GetSizeGripSize(bar->GetBarManager(), grip);
      rect.Right += grip.cx;
    }
  }
}

namespace {

// The toolbar's background over a rectangle of its window, its pictures aligned with its client
// area as in the rest of the frame.
void FillToolbarFrame(TdxBarPainter* painter, TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  TRect borders;
  toolbar->GetBorders(borders);
  const TRect client{borders.Left, borders.Top, toolbar->GetWidth() - borders.Right,
                     toolbar->GetHeight() - borders.Bottom};
  painter->DrawToolbarBackground(toolbar, dc, clNone, brush, client, rect);
}

}  // namespace

void TdxBarPainter::DrawSizeGripBarBand(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  FillToolbarFrame(this, toolbar, dc, brush,
                   TRect{rect.Left, rect.Top, rect.Right, rect.Top + GetSizeGripBarBandHeight(toolbar)});
}

void TdxBarPainter::DrawSizeGripCorner(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  TRect offsets;
  GetSizeGripBarOffsets(offsets);
  const TRect r{rect.Left + offsets.Left, rect.Top + offsets.Top, rect.Right - offsets.Right,
                rect.Bottom - offsets.Bottom};
  FillToolbarFrame(this, toolbar, dc, brush, r);
  TSize grip;
  GetSizeGripSize(toolbar->GetOwnerBarManager(), grip);
  DrawSizeGrip(toolbar, dc, brush, TRect{r.Right - grip.cx, r.Bottom - grip.cy, r.Right, r.Bottom});
}

void TdxBarPainter::DrawSizeGrip(TCustomdxBarControl* barControl, HDC dc, HBRUSH brush, const TRect& rect) {
  // The looks that paint native backgrounds take the theme's grip while visual styles are on.
  if (UsesNativeBackground() && TdxBarXPPainter::DrawThemedSizeGrip(dc, rect)) return;
  DrawTransparentSizeGrip(dc, rect);
}

void TdxBarPainter::DrawDockedBorder(TdxBarControl* toolbar, HDC dc, HBRUSH brush, TRect& rect) {}

void TdxBarPainter::CalcFloatingCaptionRect(const TRect& windowRect, TRect& rect) {
  rect = TRect{windowRect.Left + GetFloatingFrameWidth(), windowRect.Top + GetFloatingFrameHeight(),
               windowRect.Right - GetFloatingFrameWidth(), 0};
  rect.Bottom = rect.Top + GetSmallCaptionHeight();
}

TColor TdxBarPainter::GetFloatingCaptionColor(TCustomdxBarControl* barControl, Boolean active) {
  return TColor(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
}
void TdxBarPainter::CalcHintWindowPosition(TCustomdxBarControl* barControl, const TRect& itemRect, TPoint& point,
                                           Integer hintHeight, const TPoint& cursor) {
  // Below the pointer, or above the window when the hint would cross the bottom of the screen;
  // the part's own rectangle does not move it.
  point = cursor;
  if (barControl) barControl->AdjustHintPosition(point, hintHeight);
}

TColor TdxBarPainter::GetFloatingCaptionTextColor() { return TColor(GetSysColor(COLOR_CAPTIONTEXT)); }

void TdxBarPainter::DrawFloatingCaption(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& captionRect,
                                        TRect textRect) {
  RECT line{textRect.Left, textRect.Bottom, textRect.Right, textRect.Bottom + 1};
  FillRect(dc, &line, brush);
  if (DrawsThemedCaption()) FillFloatingCaption(toolbar, dc, brush, textRect);
  if (toolbar->HasCloseButton()) {
    textRect.Right -= GetSmallCaptionHeight();
    DrawCloseButton(toolbar, dc, toolbar->GetCloseButtonRect());
  }
  // The caption's background is laid from the text rectangle's left even when the text starts
  // after the mark's button; the button is drawn over it afterwards.
  const Boolean markButton = toolbar->ShowsCaptionMarkButton();
  const Integer clipLeft = textRect.Left;
  Integer left = textRect.Left;
  if (markButton)
    GetFloatingCaptionTextOffset(toolbar, left, textRect);
  else
    left += 2;
  textRect.Left = left;
  if (textRect.Right > textRect.Left) DrawFloatingCaptionText(toolbar, dc, textRect, clipLeft);
  if (markButton) DrawCaptionMarkButton(toolbar, dc, toolbar->GetMarkWindowRect());
}

void TdxBarPainter::FillFloatingCaption(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
}

void TdxBarPainter::GetFloatingCaptionTextOffset(TdxBarControl* toolbar, Integer& left, TRect& textRect) {
  left = toolbar->GetMarkWindowRect().Right + 3;
}

void TdxBarPainter::DrawFloatingCaptionText(TdxBarControl* toolbar, HDC dc, const TRect& textRect, Integer clipLeft) {
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  HFONT font = CreateSmallCaptionFont(toolbar->GetFont(), manager && manager->GetUseSystemFont());
  HGDIOBJ old = SelectObject(dc, font);
  const TColor back = GetFloatingCaptionColor(toolbar, manager && manager->IsOwnerFormActive());
  SetTextColor(dc, COLORREF(GetFloatingCaptionTextColor()));
  SetBkColor(dc, COLORREF(back));
  const AnsiString caption = toolbar->GetCaption();
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  const Integer y = textRect.Top + (textRect.Height() - Integer(metrics.tmHeight)) / 2;
  RECT clip{clipLeft, textRect.Top, textRect.Right, textRect.Bottom};
  // A themed caption has its background already: the text is laid over it.
  const int oldMode = SetBkMode(dc, DrawsThemedCaption() ? TRANSPARENT : OPAQUE);
  ExtTextOut(dc, textRect.Left, y, DrawsThemedCaption() ? ETO_CLIPPED : ETO_OPAQUE | ETO_CLIPPED, &clip, caption.c_str(),
             UINT(caption.size()), nullptr);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
  DeleteObject(font);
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
  FState |= 0x2;
  FViewInfos.clear();
  FTrackedLink = nullptr;
  for (Integer i = 0; i < FItemLinks->GetCount(); ++i) FItemLinks->GetItem(i)->DestroyControl();
  if (!FKeepExpanded) CollapseContainerItems();
  FState &= ~0x2;
}

void TCustomdxBarControl::RecreateItemControls() {
  orv::TFlagScope keep(FKeepExpanded, ExpandsContainerItems() && !InCustomizingMode());
  DestroyItemControls();
  CreateItemControls();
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

void TCustomdxBarControl::Refresh(Boolean recreate) {
  if (IsDestroying() || !HandleAllocated() || (FState & 0x83) || IsUpdateLocked()) return;
  FState |= 0x80;
  try {
    // While customizing, the control the manager has selected here is selected again once it is
    // made anew, so that the manager (and the customization form) select it too.
    TdxBarItemLink* reselect = nullptr;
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
      FSelectedLink = nullptr;
      RecreateItemControls();
      if (selected && FItemLinks && FItemLinks->IndexOfLink(selected) >= 0) FSelectedLink = selected;
    }
    // What the window is laid out for (its bar's colour and picture, its dock site, the
    // painter) also decides whether it paints off screen.
    UpdateDoubleBuffered();
    UpdateLayout();
    if (reselect && FItemLinks && FItemLinks->IndexOfLink(reselect) >= 0 && reselect->GetControl())
      SetSelectedItemControl(reselect->GetControl());
  } catch (...) {
    FState &= ~0x80;
    throw;
  }
  FState &= ~0x80;
  Invalidate();
  // New controls learn which of them is under the mouse from a move at the cursor.
  if (recreate && !IsMouseOutside(false)) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(GetHandle(), &cursor);
    FLastMousePos = TPoint{-1, -1};
    PostMessage(GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(cursor.X, cursor.Y));
  }
}

void TCustomdxBarControl::UpdateLayout() {
  CalcMetrics();
  ArrangeItemLinks();
}

void TCustomdxBarControl::ArrangeItemLinks() {
  if (!FItemLinks) return;
  for (Integer i = 0; i < FItemLinks->GetCount(); ++i) FItemLinks->GetItem(i)->SetItemRect(TRect());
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

void TCustomdxBarControl::CreateWnd() {
  // The classic look knows no double clicks on its bars: there a second press is just a press.
  TdxBarManager* manager = GetOwnerBarManager();
  const Boolean doubleClicks = manager && (manager->GetEffectiveStyle() != bmsStandard || manager->InCustomizingMode());
  if (doubleClicks)
    SetControlStyle(GetControlStyle() + TControlStyle{csDoubleClicks});
  else
    SetControlStyle(GetControlStyle() - TControlStyle{csDoubleClicks});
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
  if (manager) manager->LockFocusChange();
  try {
    if (old && old->IsActive()) old->ControlInactivate(true);
    if (self.Alive()) {
      // A menu opened from the keyboard appears at once, whatever an earlier hover armed.
      if (auto* buttonLike = dynamic_cast<TdxBarButtonLikeControl*>(control)) buttonLike->SetShowAnimation(false);
      if (control) control->SetSelectedByMouse(false);
      ChangeSelection(control);
    }
  } catch (...) {
    if (manager && managerAlive.Alive()) manager->UnlockFocusChange();
    throw;
  }
  if (!manager || !managerAlive.Alive()) return;
  manager->UnlockFocusChange();
  if (auto* win = dynamic_cast<TdxBarWinControl*>(old); win && oldAlive.Alive() && !manager->IsFocusChangeLocked())
    win->FinishFocusHandBack();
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
  SetSelectedItemControl(control);
  if (TdxBarManager* manager = GetOwnerBarManager()) manager->HideHint();
  // A click opens a menu animated even when the pointer never rested on the item first.
  if (auto* buttonLike = dynamic_cast<TdxBarButtonLikeControl*>(control)) buttonLike->SetShowAnimation(true);
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard item(control);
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

Boolean TCustomdxBarControl::CanActivate() { return IsBarApplicationActive() || IsWindowEnabled(GetHandle()) || InCustomizingMode(); }

void TCustomdxBarControl::SetActiveState(Boolean value) {
  if (TdxBarManager* manager = GetOwnerBarManager()) manager->HideHint();
  if (value == FActive || (value && !CanActivate())) return;
  SetActive(value);
}

void TCustomdxBarControl::SetActive(Boolean value) {
  if (value) {
    FActive = true;
    FClosedByEscape = false;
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
    SetSelectedItemControl(nullptr);
  }
  if (gActiveBarControl == this) gActiveBarControl = FPreviousActive;
  if (gActiveBarControl && (!IsAlive(gActiveBarControl) || !gActiveBarControl->FActive)) gActiveBarControl = nullptr;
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
    const TRect own = control->GetItemRect();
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
  for (Integer step = 0; step < Integer(FViewInfos.size()); ++step) {
    TdxBarItemControl* control = FViewInfos[size_t(last ? Integer(FViewInfos.size()) - 1 - step : step)];
    if (control->AcceptsSelection() && control->IsEnabled()) {
      SetSelectedItemControl(control);
      return;
    }
  }
}

TdxBarItemLink* TCustomdxBarControl::FindLinkByKey(Word key, Boolean& several, TdxBarItemLink* start) {
  several = false;
  if (!FItemLinks) return nullptr;
  TdxBarItemLink* link = FItemLinks->FindAcceleratorLink(key, start);
  if (!link || !link->GetItem() || !link->GetItem()->GetEnabled()) return nullptr;
  TdxBarItemLink* next = FItemLinks->FindAcceleratorLink(key, link);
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
      if (root->IsActive()) root->Deactivate();
      if (targetAlive.Alive() && firstAlive.Alive()) TCustomdxBarControl::DoActivateWithItem(target, first);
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
  // The keys come through the keyboard hook, which may have taken the modifier's own message
  // before the thread's key state saw it: the physical state counts too.
  TShiftState shift = GetHookShiftState();
  if (GetAsyncKeyState(VK_SHIFT) < 0) shift += TShiftState{ssShift};
  if (GetAsyncKeyState(VK_CONTROL) < 0) shift += TShiftState{ssCtrl};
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
    Word offered = received;
    if (selected && selected->IsEnabled() && selected->IsExpandKey(offered)) {
      selected->KeyDown(offered, shift);
      return;
    }
    GetBarNavigationController()->NavigateByKey(
        received, shift, part ? static_cast<TdxBarAccessibilityHelper*>(part) : GetBarAccessibilityHelper(selected),
        GetBarAccessibilityHelper(this));
    return;
  }
  if (IsVertical()) {
    if (key == VK_LEFT) key = VK_UP;
    else if (key == VK_UP) key = VK_LEFT;
    else if (key == VK_RIGHT) key = VK_DOWN;
    else if (key == VK_DOWN) key = VK_RIGHT;
  }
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
      Close();
      break;
    default:
      if (IsCharacterKey(key) && key != VK_SPACE) {
        Boolean several = false;
        if (TdxBarItemLink* link = FindLinkByKey(key, several, FSelectedLink)) {
          if (!link->GetControl()) break;
          SelectAndClick(link->GetControl(), several);
        }
      }
      break;
  }
  if (!self.Alive() || !gActiveBarControl || message.WParam == 0) return;
  TdxBarItemControl* control = GetSelectedItemControl();
  Word offered = received;
  if (control && control->IsEnabled() && control->IsExpandKey(offered))
    control->KeyDown(offered, shift);
  else
    DoKeyDown(received, shift);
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

void TCustomdxBarControl::WndProc(TMessage& message) {
  switch (message.Msg) {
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
      if (((message.Msg >= 0xA0 && message.Msg <= 0xA9) || (message.Msg >= 0x200 && message.Msg <= 0x20A)) &&
          !IsInActiveChain())
        return;
      break;
  }
  inherited::WndProc(message);
  if (message.Msg == WM_MOUSELEAVE || message.Msg == CM_MOUSELEAVE) {
    if (!FClickedItemControl) DoMouseLeave();
  }
}

// ==== Toolbar window ==========================================================================

TdxBarControl::TdxBarControl(TComponent* owner, TdxBar* bar) : TCustomdxBarControl(owner), FBar(bar) {
  FDockingStyle = bar ? bar->GetDockingStyle() : dsNone;
  if (bar) {
    bar->SetControl(this);
    SetItemLinks(bar->GetItemLinks());
  }
  FMarkFadingHelper = new TdxBarControlMarkFadingHelper(this);
  for (Integer kind = 0; kind < 3; ++kind) FMDIButtonFadingHelpers[kind] = new TdxBarControlMDIButtonFadingHelper(this, kind);
}

TdxBarControl::~TdxBarControl() {
  CancelMDIButtonPress(false);
  // A fade still running ends here; its last redraw finds the window going and paints nothing.
  FreeAndNil(FMarkFadingHelper);
  for (auto*& helper : FMDIButtonFadingHelpers) FreeAndNil(helper);
  if (TdxBarQuickControl* quick = FQuickControl) {
    FQuickControl = nullptr;
    quick->FParentToolbar = nullptr;
    if (!quick->IsDestroying()) quick->Free();
  }
  ForgetDockedBarControl(this);
  if (FBar && FBar->GetControl() == this) FBar->SetControl(nullptr);
  // Freed in the middle of a move: the window set aside goes too.
  FreeMovingWindows();
  orv::Free(FFloatingShadow);
  ReleaseObjectLink(FPrevFocusedBarControl);
  ReleaseObjectLink(FSizingItemControl);
}

Boolean TdxBarControl::IsMainMenu() { return FBar && FBar->GetIsMainMenu(); }

Boolean TdxBarControl::CanCustomize() { return inherited::CanCustomize() || (FBar && FBar->GetAllowCustomizing()); }
Boolean TdxBarControl::IsTextRotated() { return IsVertical() && FBar && FBar->GetRotateWhenVertical(); }
Boolean TdxBarControl::IsMultiLine() { return FDockingStyle == dsNone || (FBar && FBar->GetMultiLine()); }
Boolean TdxBarControl::CanMove() { return FBar && FBar->CanMove(); }
AnsiString TdxBarControl::GetCaption() { return FBar ? FBar->GetCaption() : AnsiString(); }
Boolean TdxBarControl::HasCloseButton() { return FDockingStyle == dsNone && FBar && FBar->CanClose(); }

Boolean TdxBarControl::UsesRestSpace(TdxBarItemLink* link) {
  if (!FBar || !FBar->GetUseRestSpace() || !FItemLinks || FItemLinks->GetAvailableItemCount() == 0) return false;
  return FItemLinks->GetAvailableItem(FItemLinks->GetAvailableItemCount() - 1) == link;
}

Integer TdxBarControl::GetBeginGroupSize() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetToolbarSeparatorSize() : 6;
}

HBRUSH TdxBarControl::GetBackgroundBrush() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetToolbarBrushForBar(this) : GetSysColorBrush(COLOR_BTNFACE);
}

Boolean TdxBarControl::IsUpdateLocked() {
  const Boolean locked = inherited::IsUpdateLocked();
  if (locked && FBar) FBar->MarkChanged();
  return locked;
}

void TdxBarControl::UpdateFont() {
  TdxBarManager* manager = GetOwnerBarManager();
  // Taking the font is not a change the window has to answer with a new layout.
  orv::TFlagScope updating(FUpdatingFont, true);
  if (FBar && FBar->GetUseOwnFont())
    GetFont()->Assign(FBar->GetFont());
  else if (manager)
    GetFont()->Assign(manager->GetFont());
}

// The captions change size or direction: new metrics, new controls (a turned bar shows other
// controls for some items), a new layout and a new size in the dock site or on the desktop.
void TdxBarControl::BarFontChanged() {
  if (FUpdatingFont || IsDestroying() || !HandleAllocated()) return;
  orv::TFlagScope updating(FUpdatingFont, true);
  CalcMetrics();
  RebuildAndFit();
  RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TdxBarControl::Repaint() {
  const Boolean refreshes = !IsDestroying() && HandleAllocated() && !(FState & 0x83) && !IsUpdateLocked();
  inherited::Repaint();
  // A popup toolbar keeps the size it was placed with; a window being moved is sized by its move.
  if (!refreshes || !FBar || IsPopup() || FMoving || IsDestroying()) return;
  FitToLinks();
}

Boolean TdxBarControl::FitToLinks() {
  if (TdxDockControl* dock = GetDockControl()) {
    dock->Realign();
    return true;
  }
  if (FDockingStyle != dsNone) return false;
  TSize size;
  CalcBarControlSize(dsNone, size);
  SetBounds(GetLeft(), GetTop(), size.cx, size.cy);
  return true;
}

Boolean TdxBarControl::RebuildAndFit() {
  SetSelectedItemControl(nullptr);
  Refresh(true);
  return FitToLinks();
}

// ---- Sizes

namespace {

TSize EmptyItemSize(TdxBarControl* toolbar) {
  TdxBarPainter* painter = toolbar->GetPainter();
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  const Integer glyph = manager && manager->GetImages() ? manager->GetImages()->GetWidth() : 16;
  return painter ? TSize{painter->AddExtraWidth(glyph), painter->AddExtraHeight(glyph)} : TSize{glyph, glyph};
}

}  // namespace

Integer TdxBarControl::GetMinWidth(TdxBarDockingStyle style) {
  Integer width = 0;
  const Boolean vertical = style == dsLeft || style == dsRight;
  if (!FItemLinks || FItemLinks->GetVisibleItemCount() == 0) {
    width = style == dsNone ? 0 : EmptyItemSize(this).cx;
  } else if (vertical || IsMultiLine()) {
    for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i)
      if (TdxBarItemControl* c = FItemLinks->GetVisibleItem(i)->GetControl()) width = std::max(width, c->CalcWidth());
  } else {
    // A single row can shrink to its most recently used link.
    const std::vector<TdxBarItemLink*> first = RecentCutLinks(1);
    if (TdxBarItemControl* c = first.empty() ? nullptr : first.front()->GetControl()) width = c->CalcWidth();
  }
  // The buttons of a maximized child: across a column, or along a row.
  const Integer mdi = GetMDIButtonsLength();
  if (mdi > 0 && (vertical || IsMultiLine()))
    width = std::max(width, vertical ? GetMDIButtonSize().cy : mdi);
  else
    width += mdi;
  if (style == dsNone) {
    // Room for the caption's buttons: the mark and the close button.
    Integer buttons = GetMarkAreaSize();
    if (HasCloseButton()) {
      TSize button{};
      if (TdxBarPainter* painter = GetPainter()) painter->GetCaptionButtonSize(button);
      buttons += button.cx;
    }
    width = std::max(width, std::max(buttons, 51));
  }
  if (style == dsTop || style == dsBottom) width += GetMarkAreaSize();
  return width;
}

Integer TdxBarControl::GetMinHeight(TdxBarDockingStyle style) {
  Integer height = 0;
  const Boolean vertical = style == dsLeft || style == dsRight;
  if (!FItemLinks || FItemLinks->GetVisibleItemCount() == 0) {
    height = EmptyItemSize(this).cy;
  } else if (!vertical || IsMultiLine()) {
    for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i)
      if (TdxBarItemControl* c = FItemLinks->GetVisibleItem(i)->GetControl()) height = std::max(height, c->CalcHeight());
  } else {
    // A single column needs room for its most recently used link at least.
    const std::vector<TdxBarItemLink*> first = RecentCutLinks(1);
    if (TdxBarItemControl* c = first.empty() ? nullptr : first.front()->GetControl()) height = c->CalcHeight();
  }
  const Integer mdi = GetMDIButtonsLength();
  if (mdi > 0 && (!vertical || IsMultiLine()))
    height = std::max(height, vertical ? mdi : GetMDIButtonSize().cy);
  else
    height += mdi;
  if (vertical) height += GetMarkAreaSize();
  return height;
}

Boolean TdxBarControl::SizesByRecentUse() {
  TdxBarManager* manager = GetOwnerBarManager();
  return FItemLinks && FItemLinks->UsesRecentItems() && !(manager && manager->IsDesigning());
}

std::vector<TdxBarItemLink*> TdxBarControl::RecentCutLinks(Integer cut) {
  std::vector<TdxBarItemLink*> result;
  if (!FItemLinks) return result;
  if (!SizesByRecentUse() || cut < 0) {
    for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) result.push_back(FItemLinks->GetVisibleItem(i));
    return result;
  }
  // The `cut` links of the shown ones that were used last, kept in collection order.
  std::vector<TdxBarItemLink*> byUse;
  for (Integer i = 0; i < FItemLinks->GetCanVisibleItemCount(); ++i) byUse.push_back(FItemLinks->GetCanVisibleItem(i));
  std::stable_sort(byUse.begin(), byUse.end(), [this](TdxBarItemLink* a, TdxBarItemLink* b) {
    return FItemLinks->RecentIndexOf(a) < FItemLinks->RecentIndexOf(b);
  });
  if (Integer(byUse.size()) > cut) byUse.resize(size_t(cut));
  for (Integer i = 0; i < FItemLinks->GetCanVisibleItemCount(); ++i)
    if (TdxBarItemLink* link = FItemLinks->GetCanVisibleItem(i); std::find(byUse.begin(), byUse.end(), link) != byUse.end())
      result.push_back(link);
  return result;
}

void TdxBarControl::RestoreRecentCut(Integer before) {
  if (FItemLinks && FItemLinks->GetRecentItemCount() != before) FItemLinks->SetRecentItemCount(before);
}

// The links in one line: its length (group gaps included) and the thickness of the thickest.
Integer TdxBarControl::MeasureLine(Integer& across, Boolean vertical) {
  Integer along = 0;
  across = 0;
  if (!FItemLinks) return 0;
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->GetControl();
    if (!c) continue;
    along += (link->GetBeginGroup() && i > 0 ? GetBeginGroupSize() : 0) + (vertical ? c->CalcHeight() : c->CalcWidth());
    across = std::max(across, vertical ? c->CalcWidth() : c->CalcHeight());
  }
  return along;
}

Integer TdxBarControl::CalcWidthForStyle(TdxBarDockingStyle style) {
  Integer across;
  if ((style == dsLeft || style == dsRight) && !IsMultiLine()) {
    // A column is as wide as its widest link.
    MeasureLine(across, true);
    return std::max(across, GetMinWidth(style));
  }
  const Integer width = MeasureLine(across, false) + GetMDIButtonsLength() +
                        ((style == dsTop || style == dsBottom) ? GetMarkAreaSize() : 0);
  return std::max(width, GetMinWidth(style));
}

Integer TdxBarControl::CalcHeightForStyle(TdxBarDockingStyle style) {
  Integer across;
  const Boolean vertical = style == dsLeft || style == dsRight;
  if (vertical || IsMultiLine()) {
    // A column is as long as its links one below the other, and the mark at its end; a
    // multi-line bar is at most that tall (one link a row).
    const Integer height = MeasureLine(across, true) + GetMDIButtonsLength() + (vertical ? GetMarkAreaSize() : 0);
    return std::max(height, GetMinHeight(style));
  }
  MeasureLine(across, false);
  return std::max(across, GetMinHeight(style));
}

// Rows fill link by link. A link that does not fit breaks the row; when the row holds a group
// start (a link that begins a group after the row's start) the walk goes back to it and the
// whole group moves to the next row. A group that began its row, or an earlier one, breaks where
// it overflows, and the group after such a break starts a row of its own.
void TdxBarControl::CalcMultiLineSize(Boolean subtractMark, Integer wantedLength, TSize& size, Boolean vertical) {
  Integer& sizeAlong = vertical ? size.cy : size.cx;
  Integer& sizeAcross = vertical ? size.cx : size.cy;
  Integer length = std::max(wantedLength, sizeAlong);
  if (subtractMark) length -= GetMarkAreaSize();
  if (!FItemLinks) return;
  Integer position = 0, thickness = 0, sum = 0, longest = 0;
  // The row's last group start, with the position and the row thickness before it.
  Integer groupStart = -1, groupPosition = 0, groupThickness = 0;
  Boolean retrying = false, brokeWithoutGroup = false, any = false;
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* control = link->GetControl();
    if (!control) continue;
    any = true;
    Integer along = control->CalcWidth();
    Integer across = control->CalcHeight();
    if (vertical) std::swap(along, across);
    const Boolean givesGap = link->GetBeginGroup() && position > 0;
    const Integer gap = givesGap ? GetBeginGroupSize() : 0;
    if (givesGap) {
      groupStart = i;
      groupPosition = position;
      groupThickness = thickness;
    }
    const Boolean breaks = (position > 0 && position + gap + along > length) || retrying || (givesGap && brokeWithoutGroup);
    if (!breaks) {
      control->SetRowBreak(false);
      position += gap + along;
      thickness = std::max(thickness, across);
      continue;
    }
    control->SetRowBreak(true);
    if (groupStart >= 0 && groupStart < i && !retrying) {
      // Back to the group's start: it begins the next row with the rest of its group.
      i = groupStart - 1;
      position = groupPosition;
      thickness = groupThickness;
      retrying = true;
      continue;
    }
    // The row ends before the link; a group gap on the break lies between the rows.
    longest = std::max(longest, position);
    sum += gap + thickness;
    brokeWithoutGroup = groupStart < 0;
    retrying = false;
    groupStart = -1;
    position = along;
    thickness = across;
  }
  if (!any) return;
  Integer rows = sum + thickness;
  // The buttons of a maximized child end the last row where they fit, else take a row below it.
  if (const Integer mdi = GetMDIButtonsLength(); mdi > 0) {
    const Integer mdiThickness = GetMDIButtonSize().cy;
    if (position + mdi <= length) {
      position += mdi;
      rows = sum + std::max(thickness, mdiThickness);
    } else {
      rows += mdiThickness;
    }
  }
  longest = std::max(longest, position);
  sizeAcross = rows;
  sizeAlong = std::max(sizeAlong, longest);
}

void TdxBarControl::CreateShownControls() {
  if (!FItemLinks) return;
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i)
    if (TdxBarItemLink* link = FItemLinks->GetVisibleItem(i); !link->GetControl()) link->CreateControl();
}

Integer TdxBarControl::CalcDockedMultiLineAcross(TdxBarDockingStyle style, Integer length) {
  const Boolean vertical = style == dsLeft || style == dsRight;
  TSize size{GetMinWidth(style), GetMinHeight(style)};
  const Integer least = vertical ? size.cx : size.cy;
  CalcMultiLineSize(true, length, size, vertical);
  return std::max(vertical ? size.cx : size.cy, least);
}

void TdxBarControl::CalcBarControlSize(TdxBarDockingStyle style, TSize& size) {
  TRect borders;
  if (TdxBarPainter* painter = GetPainter()) painter->CalcBarBorders(FBar, style, borders, FSizeGripShown);
  const Integer horz = borders.Left + borders.Right;
  const Integer vert = borders.Top + borders.Bottom;
  if (style == dsNone) {
    // As wide as the longest row the links wrap into at the stored width (a bar that never
    // floated has none: one row); a wider stored width leaves no empty room.
    const Integer wanted = FBar && FBar->GetFloatClientWidth() > 0 ? FBar->GetFloatClientWidth() : CalcWidthForStyle(dsNone);
    const TSize client = CalcFloatingSize(wanted);
    size = TSize{client.cx + horz, client.cy + vert};
    return;
  }
  if (style == dsTop || style == dsBottom) {
    // A bar across the whole row takes the site's width; any other is as wide as its links.
    TWinControl* parent = GetParent();
    const Boolean whole = FBar && FBar->GetWholeRow() && parent;
    const Integer wanted = whole ? parent->GetClientWidth() - horz : CalcWidthForStyle(style);
    TSize client;
    if (IsMultiLine()) {
      client = TSize{GetMinWidth(style), GetMinHeight(style)};
      const Integer least = client.cy;
      CalcMultiLineSize(true, wanted, client, false);
      client.cy = std::max(client.cy, least);
    } else {
      const Integer before = FItemLinks ? FItemLinks->GetRecentItemCount() : -1;
      client = CalcFloatingSize(style, wanted);
      RestoreRecentCut(before);
    }
    size = TSize{whole ? parent->GetClientWidth() : client.cx + horz, client.cy + vert};
    return;
  }
  TWinControl* parent = GetParent();
  const Integer height = FBar && FBar->GetWholeRow() && parent ? parent->GetClientHeight() : CalcHeightForStyle(style) + vert;
  Integer width = CalcWidthForStyle(style);
  // Columns of a multi-line bar: as many as its links need in that height.
  if (IsMultiLine()) width = CalcDockedMultiLineAcross(style, height - vert);
  size = TSize{width + horz, height};
}

void TdxBarControl::GetBorders(TRect& borders) {
  borders = TRect();
  if (TdxBarPainter* painter = GetPainter()) painter->CalcBarBorders(FBar, FDockingStyle, borders, FSizeGripShown);
}

// ---- Layout: the links in rows

void TdxBarControl::ArrangeItemRows() {
  FTruncated = false;
  if (!FItemLinks) return;
  const Integer markBefore = GetMarkAreaSize();
  ArrangeItemRowsOnce();
  // Links that did not fit bring the mark, which takes room from the row: lay out again.
  if (FTruncated && FDockingStyle != dsNone && GetMarkAreaSize() != markBefore) {
    for (Integer i = 0; i < FItemLinks->GetCount(); ++i) FItemLinks->GetItem(i)->SetItemRect(TRect());
    ArrangeItemRowsOnce();
    FTruncated = true;
  }
}

void TdxBarControl::ArrangeItemRowsOnce() {
  FTruncated = false;
  const TRect client = GetClientRect();
  const Boolean vertical = IsVertical();
  const Integer clientAlong = vertical ? client.Height() : client.Width();
  const Integer clientAcross = vertical ? client.Width() : client.Height();
  const Boolean multiLine = IsMultiLine();
  // A single line leaves room for the buttons of a maximized child at its end.
  const Integer mdiLength = GetMDIButtonsLength();
  Integer length = clientAlong - (FDockingStyle != dsNone ? GetMarkAreaSize() : 0) - (multiLine ? 0 : mdiLength);
  Integer thickness = multiLine ? 0 : clientAcross;
  Integer rowOffset = 0;
  Integer position = 0;
  Integer rowStart = 0;
  TdxBarItemLink* last = nullptr;
  std::vector<TdxBarItemLink*> placed;
  if (multiLine) {
    // The rows break where the measuring says, so whole groups move down together.
    CreateShownControls();
    TSize rows{};
    CalcMultiLineSize(false, length, rows, vertical);
  }
  auto centreRow = [&](Integer from) {
    for (size_t k = size_t(from); k < placed.size(); ++k) {
      TdxBarItemLink* link = placed[k];
      TRect r = link->GetItemRect();
      link->SetRowThickness(thickness);
      // A column of a vertical bar stands from its right edge: a narrower link moves left.
      const Integer shift = vertical ? (r.Right - r.Left - thickness) / 2 : (thickness - (r.Bottom - r.Top)) / 2;
      if (vertical)
        r = TRect{r.Left + shift, r.Top, r.Right + shift, r.Bottom};
      else
        r = TRect{r.Left, r.Top + shift, r.Right, r.Bottom + shift};
      link->SetItemRect(r);
    }
  };
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    if (!link->GetControl()) link->CreateControl();
    TdxBarItemControl* control = link->GetControl();
    if (!control) continue;
    control->SetEndsRow(false);
    // The controls measure themselves in window coordinates (a rotated caption already makes a
    // control taller than wide): along a vertical bar runs the height.
    Integer along = control->CalcWidth();
    Integer across = control->CalcHeight();
    if (vertical) std::swap(along, across);
    Integer gap = link->GetBeginGroup() && position > 0 ? GetBeginGroupSize() : 0;
    if ((position > 0 && position + gap + along > length) || (multiLine && control->GetRowBreak())) {
      if (!multiLine) {
        FTruncated = true;
        break;
      }
      if (last && last->GetControl()) last->GetControl()->SetEndsRow(true);
      centreRow(rowStart);
      rowOffset += thickness + gap;
      rowStart = Integer(placed.size());
      position = 0;
      gap = 0;
      thickness = 0;
    }
    TRect r;
    if (vertical)
      r = multiLine ? TRect{client.Width() - rowOffset - across, position + gap, client.Width() - rowOffset, position + gap + along}
                    : TRect{(thickness - across) / 2, position + gap, (thickness - across) / 2 + across, position + gap + along};
    else
      r = multiLine ? TRect{position + gap, rowOffset, position + gap + along, rowOffset + across}
                    : TRect{position + gap, (thickness - across) / 2, position + gap + along, (thickness - across) / 2 + across};
    const TdxBarItemAlign align = control->GetAlign();
    Boolean takesRow = false;
    if (align != iaLeft) {
      const Integer farEdge = vertical ? r.Bottom : r.Right;
      // Rows of a multi-line bar keep clear of the buttons where a link stretches or moves along.
      if (multiLine && mdiLength > 0 && length >= mdiLength + farEdge) length -= mdiLength;
      Integer shift = 0;
      if (align == iaCenter) shift = (length - farEdge) / 2;
      if (align == iaRight) shift = length - farEdge;
      if (vertical) {
        r.Top += shift;
        r.Bottom = align == iaClient ? std::max(length, r.Top + control->GetMinWidth()) : r.Bottom + shift;
      } else {
        r.Left += shift;
        r.Right = align == iaClient ? std::max(length, r.Left + control->GetMinWidth()) : r.Right + shift;
      }
      takesRow = true;
      if (i + 1 < FItemLinks->GetVisibleItemCount()) FTruncated = true;
    }
    link->SetItemRect(r);
    link->SetRowThickness(thickness);
    placed.push_back(link);
    last = link;
    thickness = std::max(thickness, across);
    if (takesRow) {
      position = length;
      // A single line ends here; further rows of a multi-line bar take the links after it.
      if (!multiLine) break;
      continue;
    }
    position += gap + along;
  }
  if (multiLine) centreRow(rowStart);
  if (last && last->GetControl()) last->GetControl()->SetEndsRow(true);
}

// ---- Window

void TdxBarControl::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.ExStyle = 0;
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  if (FDockingStyle == dsNone) {
    params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    TdxBarManager* manager = GetOwnerBarManager();
    TWinControl* owner = manager ? manager->GetOwnerControl() : nullptr;
    // The owner's window is made first when it has none yet: a floating toolbar made before its
    // form shows would otherwise stay unowned, neither kept above the form nor hidden with it.
    // (A control with no parent to be made in has no window to give.)
    const Boolean canOwn = owner && !owner->GetComponentState().Contains(csDestroying) &&
                           (owner->HandleAllocated() || owner->GetParent() || dynamic_cast<TCustomForm*>(owner));
    params.WndParent = canOwn ? owner->GetHandle() : nullptr;
  } else {
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The docked window of a floating toolbar that starts a move is made in a site it is not in.
    if (!GetParent() && FMovingSite && FMovingSite->HandleAllocated()) params.WndParent = FMovingSite->GetHandle();
  }
}

void TdxBarControl::CreateWnd() {
  if (AdoptKeptHandle()) {
    // The window is the one kept for this style; only the item controls are made for it again.
    UpdateFont();
    CalcMetrics();
    CreateItemControls();
  } else {
    inherited::CreateWnd();
  }
  SetWindowText(GetHandle(), orv::AnsiToUtf8(GetCaption()).c_str());
  UpdateAlphaBlend();
}

void TdxBarControl::DestroyWnd() {
  if (FFloatingShadow) FFloatingShadow->SetShown(false);
  FreeMovingWindows();
  inherited::DestroyWnd();
}

void TdxBarControl::UpdateFloatingShadow() {
  // The mark's popup casts its own.
  if (IsPopup() || IsDestroying()) return;
  TdxBarPainter* painter = GetPainter();
  if (!painter || !painter->HasShadow(this) || !HandleAllocated() || !IsWindowVisible(GetHandle())) {
    if (FFloatingShadow) FFloatingShadow->SetShown(false);
    return;
  }
  if (!FFloatingShadow) FFloatingShadow = new TdxBarShadow(this);
  RECT window{};
  GetWindowRect(GetHandle(), &window);
  FFloatingShadow->SetRects(TRect(), TRect{window.Left, window.Top, window.Right, window.Bottom});
  FFloatingShadow->SetShown(true);
}

void TdxBarControl::UpdateCaption() {
  if (!HandleAllocated()) return;
  SetWindowText(GetHandle(), orv::AnsiToUtf8(GetCaption()).c_str());
  RepaintFrame();
}

void TdxBarControl::RepaintFrame() {
  if (!HandleAllocated()) return;
  Perform(WM_NCPAINT, 1, 0);
  // A frame painted across the client area covered the items: they are painted again.
  if (PaintsFrameOverClient()) Invalidate();
}

void TdxBarControl::FrameChanged() {
  if (IsDestroying() || !HandleAllocated()) return;
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Repaint();
  RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TdxBarControl::UpdateAlphaBlend() {
  if (!HandleAllocated()) return;
  // Only a window of its own on the desktop can be see-through; the mark's popup stays opaque.
  const Byte alpha = FBar && FDockingStyle == dsNone && !IsPopup() ? FBar->GetAlphaBlendValue() : Byte(255);
  const HWND window = GetHandle();
  const LONG exStyle = GetWindowLong(window, GWL_EXSTYLE);
  if (alpha < 255) {
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLong(window, GWL_EXSTYLE, exStyle | LONG(WS_EX_LAYERED));
    SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
  } else if (exStyle & WS_EX_LAYERED) {
    SetWindowLong(window, GWL_EXSTYLE, exStyle & ~LONG(WS_EX_LAYERED));
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

void TdxBarControl::SetDockingStyle(TdxBarDockingStyle value) {
  if (FDockingStyle == value) return;
  TBarControlRehoming rehoming(this);
  FTruncated = false;
  if (TdxDockControl* dock = GetDockControl()) dock->RemoveBarControl(this, true);
  // While moving, the window is kept for the next crossing; the placing takes up the other one.
  if (IsSwitchingWindows())
    SetHandleAside(true);
  else if (HandleAllocated())
    DestroyHandle();
  FDockingStyle = value;
  // The background was cached for the old side's look and size.
  ResetBackgroundCache();
  UpdatePlacement();
}

void TdxBarControl::UpdatePlacement() {
  TBarControlRehoming rehoming(this);
  // Moving: the window is set aside before a new parent would destroy it, and the one kept for
  // the style is taken up (nothing is made).
  const Boolean switching = IsSwitchingWindows();
  TBarControlUpdateScope updating(switching ? this : nullptr);
  TdxBarManager* manager = GetOwnerBarManager();
  TWinControl* form = manager ? manager->GetOwnerControl() : nullptr;
  if (FDockingStyle == dsNone) {
    if (GetParent()) {
      if (switching) SetHandleAside(true);
      SetParent(nullptr);
    }
    SetAlign(alNone);
    HandleNeeded();
    TSize size;
    CalcBarControlSize(dsNone, size);
    SetBounds(FBar ? FBar->GetFloatLeft() : 0, FBar ? FBar->GetFloatTop() : 0, size.cx, size.cy);
    SetVisible(true);
    // Not before its form shows, nor while the form is minimized or (when floating bars go with
    // it) inactive: the manager shows it when that changes.
    if (!IsWindowVisible(GetHandle()) && (IsPopup() || !manager || manager->CanShowFloatingBars()))
      ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
  } else if (TdxDockControl* dock = FBar ? FBar->GetRealDockControl() : GetFormDockControl(manager, FDockingStyle)) {
    // Docked toolbars stand in the rows of the dock site at their side of the form.
    if (GetParent() != dock) {
      if (TdxDockControl* old = GetDockControl()) old->RemoveBarControl(this, true);
      SetAlign(alNone);
      if (switching) SetHandleAside(true);
      SetParent(dock);
      // The new site's background may ask for buffering, or no longer.
      UpdateDoubleBuffered();
    }
    HandleNeeded();
    SetVisible(true);
    if (!dock->FindCol(this) && FInsertAtPoint) {
      // Dragged here: the toolbar goes where the pointer brought it.
      dock->InsertBarControl(this, FInsertPoint, false);
    } else if (!dock->FindCol(this)) {
      FPlacingFromState = true;
      try {
        POINT stored{FBar ? FBar->GetDockedLeft() : 0, FBar ? FBar->GetDockedTop() : 0};
        if (dock->HandleAllocated()) ::ClientToScreen(dock->GetHandle(), &stored);
        dock->InsertBarControl(this, TPoint{stored.X, stored.Y}, false);
      } catch (...) {
        FPlacingFromState = false;
        throw;
      }
      FPlacingFromState = false;
    }
    dock->Realign();
  } else {
    if (GetParent() != form) {
      if (switching) SetHandleAside(true);
      SetParent(form);
    }
    static const TAlign aligns[] = {alNone, alLeft, alTop, alRight, alBottom};
    SetAlign(aligns[FDockingStyle]);
    HandleNeeded();
    TSize size;
    CalcBarControlSize(FDockingStyle, size);
    if (FDockingStyle == dsTop || FDockingStyle == dsBottom)
      SetHeight(size.cy);
    else
      SetWidth(size.cx);
    SetVisible(true);
  }
  // The frame may have changed with the painter or the bar's border.
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Refresh(true);
  RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TdxBarControl::Paint() {
  if (IsDestroying()) return;
  // Items that keep track of their links the toolbar has no room for hear of each at painting.
  TdxBarManager* owner = GetOwnerBarManager();
  if (FItemLinks && !(owner && owner->IsDesigning())) {
    orv::TObjectLinkGuard alive(this);
    for (Integer i = 0; i < FItemLinks->GetAvailableItemCount() && alive.Alive(); ++i) {
      TdxBarItemLink* link = FItemLinks->GetAvailableItem(i);
      TdxBarItem* item = link->GetItem();
      const Boolean shown = link->GetControl() && !RectIsEmpty(link->GetItemRect()) && HasItemControl(link->GetControl());
      if (item && !shown && item->WantsHiddenLinkNotify()) item->HandleHiddenLink(link);
    }
    if (!alive.Alive()) return;
  }
  TcxCanvas* canvas = GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  DrawItemControls();
  DrawSeparators();
  DrawMDIButtons(dc);
  DrawMark(dc);
  if (TdxBarPainter* painter = GetPainter()) painter->DrawBarControlBackground(this);
  RestoreDC(dc, saved);
  // The toolbars of a manager wait, dimmed, while another one customizes.
  if (TdxBarManager* manager = GetOwnerBarManager(); manager && manager->IsAnotherManagerCustomizing())
    DimArea(dc, GetClientRect());
}

Boolean TdxBarControl::CalcSeparatorRect(TdxBarItemLink* link, TRect& rect, Boolean& horizontalLine) {
  if (!FItemLinks || !link || !link->GetBeginGroup() || link->GetVisibleIndex() < 1) return false;
  const TRect r = link->GetItemRect();
  if (RectIsEmpty(r)) return false;
  const Integer z = GetBeginGroupSize();
  const TRect client = GetClientRect();
  const Boolean vertical = IsVertical();
  const Integer h = link->GetRowThickness();
  // A floating toolbar's mark sits in its caption: its rows run the whole width.
  const Integer mark = FDockingStyle != dsNone ? GetMarkAreaSize() : 0;
  if (!vertical && r.Left == 0 && r.Top > 0) {
    rect = TRect{0, r.Top - (h - r.Height()) / 2 - z, client.Width() - mark, r.Top - (h - r.Height()) / 2};
    horizontalLine = true;
  } else if (vertical && r.Top > 0) {
    rect = TRect{r.Left - (h - r.Width()) / 2, r.Top - z, r.Left - (h - r.Width()) / 2 + h, r.Top};
    horizontalLine = true;
  } else if (vertical) {
    rect = TRect{r.Right + (h - r.Width()) / 2, 0, r.Right + (h - r.Width()) / 2 + z, client.Height() - mark};
    horizontalLine = false;
  } else {
    rect = TRect{r.Left - z, r.Top - (h - r.Height()) / 2, r.Left, r.Top - (h - r.Height()) / 2 + h};
    horizontalLine = false;
  }
  return true;
}

Boolean TdxBarControl::GetItemSeparatorRect(TdxBarItemControl* control, TRect& rect) {
  Boolean horizontalLine = false;
  return control && CalcSeparatorRect(control->GetItemLink(), rect, horizontalLine);
}

void TdxBarControl::DrawSeparators() {
  if (!FItemLinks) return;
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  HDC dc = GetBarControlCanvas()->GetHandle();
  for (Integer i = 1; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TRect sep;
    Boolean horizontalLine = false;
    if (!CalcSeparatorRect(FItemLinks->GetVisibleItem(i), sep, horizontalLine)) continue;
    painter->DrawToolbarSeparator(this, dc, horizontalLine, GetBackgroundBrush(), sep);
    ExcludeClipRect(dc, sep.Left, sep.Top, sep.Right, sep.Bottom);
  }
}

Boolean TdxBarControl::ItemLinkAtPos(const TPoint& point, TdxBarItemLink*& link, Boolean& vertical, Boolean& before,
                                     Boolean& onSeparator) {
  if (inherited::ItemLinkAtPos(point, link, vertical, before, onSeparator)) return true;
  if (FViewInfos.empty() || !PointInRect(GetClientRect(), point)) return false;
  const Boolean across = IsVertical();
  // The rows of the bar, each ended by its last control: the first row that reaches past the
  // point across the bar holds it (the last row also takes the room after it).
  size_t first = 0;
  for (size_t i = 0; i < FViewInfos.size(); ++i) {
    const TRect r = FViewInfos[i]->GetItemRect();
    const Boolean lastInRow = i + 1 == FViewInfos.size() || (across ? FViewInfos[i + 1]->GetItemRect().Left >= r.Right
                                                                     : FViewInfos[i + 1]->GetItemRect().Top >= r.Bottom);
    if (!lastInRow) continue;
    Integer rowEnd = 0;
    for (size_t j = first; j <= i; ++j) {
      const TRect c = FViewInfos[j]->GetItemRect();
      rowEnd = std::max(rowEnd, across ? c.Right : c.Bottom);
    }
    if ((across ? point.X : point.Y) < rowEnd || i + 1 == FViewInfos.size()) {
      TdxBarItemControl* last = FViewInfos[i];
      if (!last->GetItemLink()) return false;
      vertical = GetDrawVertical();
      onSeparator = false;
      before = (across ? point.Y : point.X) < (across ? r.Top : r.Left);
      const TdxBarItemAlign align = last->GetAlign();
      link = before && (align == iaLeft || align == iaClient) ? FViewInfos[first]->GetItemLink() : last->GetItemLink();
      return link != nullptr;
    }
    first = i + 1;
  }
  return false;
}

// ---- Frame, caption and close button

TRect TdxBarControl::GetCaptionRect() {
  TRect caption;
  if (TdxBarPainter* painter = GetPainter()) {
    TRect window{0, 0, GetWidth(), GetHeight()};
    painter->CalcFloatingCaptionRect(window, caption);
  }
  return caption;
}

TRect TdxBarControl::GetCloseButtonRect() {
  const TRect caption = GetCaptionRect();
  const Integer size = caption.Height();
  TRect square{caption.Right - size, caption.Top, caption.Right, caption.Bottom};
  // The look's caption button stands centred in the square when it is smaller.
  TdxBarPainter* painter = GetPainter();
  if (!painter) return square;
  TSize button{size, size};
  painter->GetCaptionButtonSize(button);
  if (button.cx > 0 && button.cx < size) {
    square.Left += size / 2 - button.cx / 2;
    square.Right = square.Left + button.cx;
  }
  if (button.cy > 0 && button.cy < size) {
    square.Top += size / 2 - button.cy / 2;
    square.Bottom = square.Top + button.cy;
  }
  return square;
}

Boolean TdxBarControl::PaintsFrameOverClient() {
  TdxBarPainter* painter = GetPainter();
  return painter && !painter->DrawsWholeBar() && painter->UsesNativeBackground() && FDockingStyle != dsNone;
}

void TdxBarControl::DrawNonClient(HDC dc) {
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  if (painter->DrawsWholeBar()) {
    painter->DrawBarNonClient(this, dc);
    return;
  }
  TRect borders;
  GetBorders(borders);
  const TRect window{0, 0, GetWidth(), GetHeight()};
  const int saved = SaveDC(dc);
  const TRect client{borders.Left, borders.Top, window.Right - borders.Right, window.Bottom - borders.Bottom};
  // A painter that shades the window across its frame paints the frame over the client's edges
  // too; the client's own painting leaves them.
  if (!PaintsFrameOverClient()) ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
  HBRUSH brush = GetBackgroundBrush();
  painter->DrawToolbarBackground(this, dc, clNone, brush, client, window);
  if (FDockingStyle == dsNone) {
    painter->DrawFloatingBorder(this, dc, brush, window, client);
    if (!HasFloatingCaption()) {
      RestoreDC(dc, saved);
      return;
    }
    const TRect caption = GetCaptionRect();
    TdxBarManager* manager = GetOwnerBarManager();
    HBRUSH captionBrush =
        CreateSolidBrush(COLORREF(painter->GetFloatingCaptionColor(this, manager && manager->IsOwnerFormActive())));
    RECT c{caption.Left, caption.Top, caption.Right, caption.Bottom};
    FillRect(dc, &c, captionBrush);
    DeleteObject(captionBrush);
    painter->DrawFloatingCaption(this, dc, brush, caption, caption);
  } else if (!FBar || FBar->GetBorderStyle() == bbsSingle) {
    TRect r = window;
    painter->DrawDockedBorder(this, dc, brush, r);
  } else if (FBar->CanHaveSizeGrip()) {
    painter->DrawSizeGripBarBand(this, dc, brush, window);
    if (FSizeGripShown) painter->DrawSizeGripCorner(this, dc, brush, window);
  }
  RestoreDC(dc, saved);
}

void TdxBarControl::SetActive(Boolean value) {
  // A held or hot button of a maximized child is let go unless the pointer is still on it.
  if (!value) CancelMDIButtonPress(!IsDestroying());
  // The keyboard's selection of the mark or a caption button ends with the toolbar's activity.
  if (!value)
    if (auto* part = dynamic_cast<TdxBarToolbarPartAccessibilityHelper*>(GetBarNavigationController()->GetSelectedObject());
        part && part->GetToolbar() == this)
      part->ClearSelected(nullptr);
  inherited::SetActive(value);
  if (!value) ForgetKeyboardFocus();
}

void TdxBarControl::ActivateWithItem(TdxBarItemControl* control) {
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard controlAlive(control);
  TdxBarManager* manager = GetOwnerBarManager();
  // The bar window under the pointer lets go of its hot item: the keyboard works here now.
  if (POINT cursor{}; manager && GetCursorPos(&cursor)) {
    auto* under = dynamic_cast<TCustomdxBarControl*>(FindControl(FindDeepestWindowAtPoint(TPoint{cursor.X, cursor.Y})));
    if (under && under != this && IsAlive(under) && under->HandleAllocated())
      SendMessage(under->GetHandle(), WM_MOUSELEAVE, 0, 0);
    if (!self.Alive()) return;
  }
  // A control of the active form that holds the mouse (a pressed button, an open list) lets go.
  if (TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr)
    if (TWinControl* active = form->GetActiveControl()) active->Perform(CM_CANCELMODE, 0, 0);
  if (!self.Alive()) return;
  // The window the keys went to before; the toolbar's own in-place windows do not count.
  if (HWND focus = GetFocus(); focus && HandleAllocated() && focus != GetHandle() && !IsChild(GetHandle(), focus))
    FFocusedWindow = focus;
  if (!InCustomizingMode() && IsNotBlockedByPopup()) {
    // The form the toolbar serves comes to the front for its keys.
    TCustomForm* form = GetParentForm(GetDockControl());
    if (!form && manager) form = FindBarManagerForm(manager, fsoMainOrChild);
    if (form && form->HandleAllocated() && IsWindowVisible(form->GetHandle()) &&
        (IsPopup() || GetActiveWindow() != form->GetHandle())) {
      BringWindowToTop(form->GetHandle());
      SetActiveWindow(form->GetHandle());
      if (!self.Alive()) return;
    }
  }
  if (control && !controlAlive.Alive()) control = nullptr;
  // Without a control the first one the keyboard may select (not a maximized child's icon).
  if (!control && FItemLinks)
    for (Integer i = 0; i < FItemLinks->GetCount() && !control; ++i) {
      TdxBarItemControl* candidate = FItemLinks->GetItem(i)->GetControl();
      if (candidate && !dynamic_cast<TSystemMenuSubItemControl*>(candidate) && candidate->AcceptsSelection() &&
          candidate->IsEnabled())
        control = candidate;
    }
  inherited::ActivateWithItem(control);
  if (!self.Alive() || !IsActive() || InCustomizingMode()) return;
  if (!manager || manager->GetFocusedBarControl() == this) return;
  ReleaseObjectLink(FPrevFocusedBarControl);
  FPrevFocusedBarControl = CreateObjectLink(manager->GetFocusedBarControl());
  manager->SetFocusedBarControl(this);
}

void TdxBarControl::Deactivate() {
  orv::TObjectLinkGuard self(this);
  const HWND focused = FFocusedWindow;
  FFocusedWindow = nullptr;
  inherited::Deactivate();
  if (!self.Alive()) return;
  TdxBarManager* manager = GetOwnerBarManager();
  // The bar under the pointer takes up its hot tracking where the pointer rests.
  if (manager) manager->PostMouseMoveToBar();
  // The keys go back where they went before the toolbar took them.
  TCustomForm* form = GetParentForm(GetDockControl());
  if (!form && manager) form = FindBarManagerForm(manager, fsoAnyForm);
  if (focused && IsWindow(focused) && IsWindowVisible(focused) && IsBarApplicationActive() && form &&
      form->HandleAllocated() && GetActiveWindow() == form->GetHandle() && GetFocus() != focused)
    ::SetFocus(focused);
}

void TdxBarControl::ForgetKeyboardFocus() {
  TcxObjectLink* previous = FPrevFocusedBarControl;
  FPrevFocusedBarControl = nullptr;
  auto* before = previous ? static_cast<TCustomdxBarControl*>(previous->Ref) : nullptr;
  ReleaseObjectLink(previous);
  TdxBarManager* manager = GetOwnerBarManager();
  if (!manager || manager->GetFocusedBarControl() != this) return;
  // A toolbar that took the keyboard from another one hands it back while that one is still
  // active; a focused bar that is no longer active would keep the manager's shortcuts off.
  manager->SetFocusedBarControl(before && IsAlive(before) && before->IsActive() ? before : nullptr);
}

void TdxBarControl::Resize() {
  inherited::Resize();
  if (IsDestroying() || !HandleAllocated() || FDockingStyle == dsNone) return;
  // A new width of a docked multi-line bar may wrap its links into more or fewer rows: the
  // rows are those of the length the window now has.
  const Boolean vertical = FDockingStyle == dsLeft || FDockingStyle == dsRight;
  const TSize size = CalcDockedSize(FDockingStyle, vertical ? GetHeight() : GetWidth());
  if ((FDockingStyle == dsTop || FDockingStyle == dsBottom) && size.cy != GetHeight()) SetHeight(size.cy);
  if ((FDockingStyle == dsLeft || FDockingStyle == dsRight) && size.cx != GetWidth()) SetWidth(size.cx);
}

void TdxBarControl::DoKeyDown(Word key, TShiftState shift) {
  // Escape leaves the keyboard mode of a toolbar.
  if (key == VK_ESCAPE) {
    CloseByEscape();
    return;
  }
  inherited::DoKeyDown(key, shift);
}
void TdxBarControl::DoClose() { inherited::DoClose(); }

void TdxBarControl::ClickItemControl(TdxBarItemControl* control) {
  if (control && control->IsEnabled() && control->CanPress()) {
    orv::TObjectLinkGuard self(this);
    if (FActive) {
      Boolean handled = false;
      control->ClickInActiveBar(control == GetSelectedItemControl(), handled);
      if (!self.Alive() || handled) return;
    }
    // A button of the "More Buttons" popup acts on the release, wherever the mouse goes meanwhile.
    TdxBarItemControl* selected = GetSelectedItemControl();
    if (selected && selected->IsQuickControlButton() && HandleAllocated()) {
      FClickedItemControl = selected;
      SetCapture(GetHandle());
      RepaintItemControl(selected);
    }
  } else {
    FPressedDownMode = false;
  }
  inherited::ClickItemControl(control);
}

void TdxBarControl::WndProc(TMessage& message) {
  if (message.Msg == CloseMarkMessage()) {
    if (FQuickControl && !FQuickControl->IsDestroying() &&
        (!FQuickControl->HandleAllocated() || !IsWindowVisible(FQuickControl->GetHandle())))
      SetMarkState(0);
    return;
  }
  switch (message.Msg) {
    case WM_GETDLGCODE:
      // A toolbar in a dialog keeps the arrows, Tab and every other key for itself.
      message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_MOUSEACTIVATE:
      inherited::WndProc(message);
      // A floating toolbar lying under another comes forward when pressed, without taking the
      // activation from its form.
      if (FDockingStyle == dsNone && !FActive && HandleAllocated() && !IsDestroying())
        SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return;
    case WM_SETCURSOR:
      // While an edit is being sized, and over the sizing zone of the edit selected for
      // customizing, the pointer shows that the edit can be made wider or narrower.
      if (FSizingItemControl || (HWND(message.WParam) == GetHandle() && IsPointerOverSizingZone())) {
        ::SetCursor(GetEditSizingCursor());
        message.Result = 1;
        return;
      }
      // Over the drag area the pointer shows that the toolbar can be taken and moved; the
      // common handling then sets the window's cursor.
      if (!IsMoving() && CanMove() && HandleAllocated()) {
        POINT screen{};
        GetCursorPos(&screen);
        const TPoint p = ScreenToClient(TPoint{screen.X, screen.Y});
        const TRect area = GetDragAreaRect();
        SetCursorKind(p.X >= area.Left && p.X < area.Right && p.Y >= area.Top && p.Y < area.Bottom ? crSizeAll
                                                                                                   : crDefault);
      }
      break;
    case WM_NCCALCSIZE: {
      auto* rect = reinterpret_cast<RECT*>(message.LParam);
      if (message.WParam) rect = &reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0];
      // The windows a move switches between keep the flag they had: the switch is no new frame.
      if (!IsSwitchingWindows()) FSizeGripShown = FBar && FBar->IsSizeGripVisible();
      TRect borders;
      GetBorders(borders);
      rect->Left += borders.Left;
      rect->Top += borders.Top;
      rect->Right -= borders.Right;
      rect->Bottom -= borders.Bottom;
      if (rect->Right < rect->Left) rect->Right = rect->Left;
      if (rect->Bottom < rect->Top) rect->Bottom = rect->Top;
      message.Result = 0;
      return;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(GetHandle());
      TdxBarManager* manager = GetOwnerBarManager();
      if (manager && manager->IsAnotherManagerCustomizing() && GetWidth() > 0 && GetHeight() > 0) {
        // The frame is drawn off screen, dimmed there and copied around the client area.
        const TRect window{0, 0, GetWidth(), GetHeight()};
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, window.Right, window.Bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        DrawNonClient(memory);
        DimArea(memory, window);
        TRect borders;
        GetBorders(borders);
        ExcludeClipRect(dc, borders.Left, borders.Top, window.Right - borders.Right, window.Bottom - borders.Bottom);
        BitBlt(dc, 0, 0, window.Right, window.Bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
      } else {
        DrawNonClient(dc);
      }
      ReleaseDC(GetHandle(), dc);
      message.Result = 0;
      return;
    }
    case WM_DESTROY: {
      inherited::WndProc(message);
      TdxBar* bar = FBar;
      TdxBarManager* manager = bar ? bar->GetBarManager() : nullptr;
      if (!bar || !manager || manager->InDestruction() || IsDestroying() || IsRehoming(this) || IsPopup() ||
          !bar->GetVisible() || bar->GetComponentState().Contains(csDestroying))
        return;
      // Destroyed from outside (with its dock site or the owner form): the bar hides and waits in
      // the manager's restoring list until its dock site has a window again. This window leaves
      // the bar now, and nothing is laid out while the windows around it go.
      manager->BeginUpdate();
      try {
        manager->AddRestoringBar(bar);
        if (TdxDockControl* dock = GetDockControl()) dock->RemoveBarControl(this, false);
        SetItemLinks(nullptr);
        if (bar->GetControl() == this) bar->SetControl(nullptr);
        FBar = nullptr;
        SetVisible(false);
        bar->SetVisible(false);
      } catch (...) {
        manager->EndUpdateNoRealign();
        FreeOrphanedBarControlLater(this);
        throw;
      }
      manager->EndUpdateNoRealign();
      FreeOrphanedBarControlLater(this);
      return;
    }
    case WM_NCHITTEST:
      message.Result = HitTest(TPoint{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}, HTNOWHERE);
      return;
    case WM_CANCELMODE:
      CancelMDIButtonPress(false);
      break;
    case WM_CAPTURECHANGED: {
      orv::TObjectLinkGuard self(this);
      inherited::WndProc(message);
      // An edit being sized keeps its width when the mouse is taken away.
      if (self.Alive()) FinishItemSizing(false);
      return;
    }
    case WM_LBUTTONDBLCLK:
      // A double click on the grip or the caption docks a floating toolbar and floats a docked one.
      if (FLastHitCode == HTCAPTION && !InCustomizingMode()) {
        ToggleDocking();
        message.Result = 0;
        return;
      }
      break;
    case CM_FONTCHANGED:
      inherited::WndProc(message);
      // The bar's font or the manager's, whichever the bar shows (unless this notice comes from
      // taking it).
      if (!FUpdatingFont) UpdateFont();
      BarFontChanged();
      return;
    case WM_GETMINMAXINFO: {
      inherited::WndProc(message);
      auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
      info->ptMinTrackSize = POINT{10, 10};
      info->ptMaxTrackSize = info->ptMaxSize = info->ptMaxPosition = POINT{30000, 30000};
      return;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
      if (FDockingStyle == dsNone && pos && (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        // A floating toolbar moved off every work area comes back into the one under the cursor.
        RECT now{};
        GetWindowRect(GetHandle(), &now);
        const Integer x = (pos->flags & SWP_NOMOVE) ? now.Left : pos->x;
        const Integer y = (pos->flags & SWP_NOMOVE) ? now.Top : pos->y;
        const Integer w = (pos->flags & SWP_NOSIZE) ? now.Right - now.Left : pos->cx;
        const Integer h = (pos->flags & SWP_NOSIZE) ? now.Bottom - now.Top : pos->cy;
        const TRect bounds{x, y, x + w, y + h};
        const TRect own = GetWorkAreaAtPoint(TPoint{x + w / 2, y + h / 2});
        const Boolean visible = bounds.Left < own.Right && own.Left < bounds.Right && bounds.Top < own.Bottom &&
                                own.Top < bounds.Bottom;
        if (!visible) {
          POINT cursor{};
          GetCursorPos(&cursor);
          const TRect area = GetWorkAreaAtPoint(TPoint{cursor.X, cursor.Y});
          Integer nx = x, ny = y;
          if (bounds.Right <= area.Left) nx = area.Left;
          else if (bounds.Left >= area.Right) nx = area.Right - w;
          if (bounds.Bottom <= area.Top) ny = area.Top;
          else if (bounds.Top >= area.Bottom) ny = area.Bottom - h;
          pos->x = nx;
          pos->y = ny;
          pos->flags &= ~UINT(SWP_NOMOVE);
        }
      }
      break;
    }
    case WM_WINDOWPOSCHANGED:
      inherited::WndProc(message);
      // A floating toolbar keeps its place and client size in its bar; a docked one its place
      // along its row, also when other toolbars push it along (not while it is being placed or
      // moved itself; across, its row says where it stands).
      if (!IsDestroying() && FDockingStyle == dsNone)
        StoreFloatingPosition();
      else if (!IsDestroying() && !IsRehoming(this))
        StoreRowPosition();
      UpdateFloatingShadow();
      if (const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam); pos && !IsDestroying())
        FollowWindowPosition(pos->flags);
      return;
    case WM_NCLBUTTONDOWN:
      if (message.WParam == HTLEFT || message.WParam == HTRIGHT || message.WParam == HTTOP ||
          message.WParam == HTBOTTOM) {
        SizeLoop(Integer(message.WParam));
        message.Result = 0;
        return;
      }
      // The close button and the caption's buttons hold the mouse until it is let go.
      if (TrackCaptionButtonPress(TPoint{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)})) {
        message.Result = 0;
        return;
      }
      break;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE: {
      orv::TObjectLinkGuard self(this);
      inherited::WndProc(message);
      // A hot mark goes dark (and fades out) when the pointer leaves the toolbar.
      if (self.Alive() && !IsDestroying() && FMarkState == 1) SetMarkState(0);
      return;
    }
    default:
      break;
  }
  inherited::WndProc(message);
}

void TdxBarControl::FollowWindowPosition(UINT flags) {
  if (GetComponentState().Contains(csDestroying)) return;
  orv::TObjectLinkGuard self(this);
  const Boolean moved = !(flags & SWP_NOMOVE), sized = !(flags & SWP_NOSIZE);
  // An open "More Buttons" popup stays attached to the mark.
  if ((moved || sized) && FQuickControl && !FQuickControl->IsDestroying() && HandleAllocated()) {
    FQuickControl->FollowOwner(GetMarkScreenRect());
    if (!self.Alive()) return;
  }
  // Moved without a new size, the toolbar may have left the form's bottom edge (or come back to
  // it), where alone its size grip works.
  if (moved && !sized && FBar && HandleAllocated() && FBar->IsSizeGripVisible() != FSizeGripShown) {
    FrameChanged();
    if (!self.Alive()) return;
  }
  // A popup toolbar going out of sight leaves its parent's mark closed.
  if ((flags & SWP_HIDEWINDOW) && IsPopupStyle())
    if (auto* parent = dynamic_cast<TdxBarControl*>(GetParentBarControl()); parent && parent->HandleAllocated())
      PostMessage(parent->GetHandle(), CloseMarkMessage(), 0, 0);
}

// ==== Bar windows of a manager ================================================================

void UpdateBarControls(TdxBarManager* manager) {
  if (!manager || manager->InDestruction() || manager->IsLoading() || manager->IsUpdateLocked()) return;
  TWinControl* form = manager->GetOwnerControl();
  for (Integer i = 0; i < manager->GetBarCount(); ++i) {
    TdxBar* bar = manager->GetBar(i);
    // The hidden bar of a popup toolbar belongs to its popup.
    if (bar->GetControl() && bar->GetControl()->IsPopup()) continue;
    // No toolbar window is made while the manager is designing: this system has no form
    // designer to show bars in, so the design-time looks of a toolbar window (the dotted frame of
    // a selected bar, its double frame) are never drawn.
    const Boolean shown = form && !manager->IsDesigning() && bar->GetVisible() && !bar->GetRebuildingWindow() &&
                          !bar->GetMergeTarget();
    auto* control = dynamic_cast<TdxBarControl*>(bar->GetControl());
    if (!shown) {
      if (control) control->Free();
      continue;
    }
    if (!control) {
      control = new TdxBarControl(manager, bar);
      control->UpdatePlacement();
      continue;
    }
    if (control->GetDockingStyle() != bar->GetDockingStyle())
      control->SetDockingStyle(bar->GetDockingStyle());
    else
      control->UpdatePlacement();
  }
}
