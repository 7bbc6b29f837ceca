// The dxBar unit, continued: the controls that show item links in a bar window, their view
// info, and the button-like, button and large button controls.

#include "components/bars/dxBar.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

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
#include "components/foundation/dxOffice11.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

using namespace orv::dxbar_internal;

// ==== Links and their controls ================================================================

TCustomdxBarControl* TdxBarItemLink::GetBarControl() const {
  // A link that stands in no collection has no bar window, so callers get nil here and must test
  // for it, as CreateControl does.
  TdxBarItemLinks* links = GetOwnerLinks();
  return links ? links->GetBarControl() : nullptr;
}

void TdxBarItemLink::CreateControl() {
  // A link holds at most one control, so a second call changes nothing. A link without an item or
  // a bar window gets none, and neither does one whose window is being destroyed.
  if (FControl || !GetItem() || !GetBarControl() || GetBarControl()->IsDestroying()) return;
  TClass controlClass = GetItem()->GetControlClass(GetBarControl()->IsTextRotated());
  // An item kind registered without a control class of the bars shows nothing.
  if (!controlClass || !controlClass->InheritsFrom(TdxBarItemControl::StaticClass())) return;
  FControl = TdxBarItemControlClass(controlClass).Create(this);
  // The set-up is a second step because it calls virtual methods such as GetDrawParamsClass and
  // CalcDrawParams; inside the base constructor these would not reach the overrides of the derived
  // controls. FControl is already set, so code that comes back through the link finds the control.
  FControl->Initialize();
}

void TdxBarItemLink::DestroyControl() {
  TdxBarItemControl* control = FControl;
  if (!control) return;
  // A bar window that drops its own controls ends the typing first; a control still typed into
  // goes because the program takes its link or item away.
  auto* win = dynamic_cast<TdxBarWinControl*>(control);
  // The bar window is read before the control is freed, as the control cannot be asked afterwards.
  // It stays nil for a control without the focus, and then nothing is closed at the end.
  TCustomdxBarControl* bar = win && win->GetFocused() ? win->GetParent() : nullptr;
  orv::TObjectLinkGuard barAlive(bar);
  // The link lets go first, so code that runs during the destruction finds no control on the link
  // rather than one half destroyed.
  FControl = nullptr;
  control->Free();
  // The typing ended as when the focus leaves the window from outside: the bar window closes.
  // Left active, it would take the keys the user goes on typing as its items' accelerators.
  if (bar && barAlive.Alive() && !bar->IsDestroying() && bar->IsActive()) bar->Close();
}

void TdxBarItemLink::SetItemRect(const TRect& value) {
  // The rectangle, the view info's bounds and the parts have to agree: GetPartAtPos tests a point
  // against the link's rectangle first and then against the parts, so a new rectangle with old
  // parts would report wrong hits.
  FItemRect = value;
  if (FControl) {
    if (FControl->GetViewInfo()) FControl->GetViewInfo()->SetBounds(value);
    FControl->CalculateParts();
  }
}

// ==== Item control ============================================================================

namespace {

// The sizes measured in the current measuring scopes (none outside them).
struct TItemMeasures {
  // The count of living measuring scopes; sizes are kept while it is above zero.
  Integer Depth = 0;
  struct TSizes {
    // An empty optional means not measured yet, which lets a measured size of 0 be kept like any
    // other.
    std::optional<Integer> Width, Height;
  };
  // The keys are bare addresses and own nothing. Entries go in two places: in the control's
  // destructor and at the end of the outermost scope.
  std::unordered_map<const TdxBarItemControl*, TSizes> Sizes;
};

TItemMeasures& ItemMeasures() {
  static TItemMeasures measures;
  return measures;
}

// The control's entry while a scope lives (nil outside any).
TItemMeasures::TSizes* MeasuredSizes(const TdxBarItemControl* control) {
  TItemMeasures& measures = ItemMeasures();
  // The subscript makes an empty entry for a control met for the first time, so inside a scope the
  // result is not nil.
  return measures.Depth > 0 ? &measures.Sizes[control] : nullptr;
}

// The size `measure` gives, measured once while a scope lives: the control's entry keeps it.
// (Entries stay where they are while others come and go, and the scope outlives the measuring.)
template <class TMeasure>
Integer MeasuredOnce(const TdxBarItemControl* control, std::optional<Integer> TItemMeasures::TSizes::*size,
                     TMeasure measure) {
  TItemMeasures::TSizes* known = MeasuredSizes(control);
  // Outside a scope each call measures afresh. Inside one the first call stores the result and the
  // next ones read it. If the measuring throws, the optional stays empty and the next call tries
  // again.
  if (!known) return measure();
  if (!(known->*size)) known->*size = measure();
  return *(known->*size);
}

}  // namespace

namespace orv::dxbar_internal {

TItemMeasuringScope::TItemMeasuringScope() { ++ItemMeasures().Depth; }

TItemMeasuringScope::~TItemMeasuringScope() {
  TItemMeasures& measures = ItemMeasures();
  // With two nested scopes the depth runs 1, 2, 1, 0, and the sizes are cleared at the last step
  // alone; the inner scope leaves them for the outer one.
  if (--measures.Depth == 0) measures.Sizes.clear();
}

}  // namespace orv::dxbar_internal

TdxBarItemControl::TdxBarItemControl(TdxBarItemLink* link) : FItemLink(link) {
  // The window stays nil for a link outside any collection, which is why the methods below test
  // FParent before they use it.
  if (link && link->GetOwnerLinks()) FParent = link->GetOwnerLinks()->GetBarControl();
}

void TdxBarItemControl::Initialize() {
  // The draw parameters double as the mark that the set-up has run. CalcWidth and CalcHeight give
  // 0 and Paint does nothing until they exist.
  if (FDrawParams) return;
  FDrawParams = GetDrawParamsClass().Create(this);
  FCachedImageOptions = new TdxCachedImageOptions;
  // The view info asks the control for its allowed view levels in its own constructor, while
  // FViewInfo is still nil. Whatever that call reaches must cope with a missing view info, as
  // GetSizeMode and GetContentKinds do.
  FViewInfo = new TdxBarItemControlViewInfo(this);
  CalcStyleParams();
  // This has to come before the full calculation, which copies the index into the draw parameters'
  // HotPart.
  FHotPartIndex = -1;
  CalcDrawParams(true);
  // A control without a window has no layout to take a level from. It gets ivlDefault, for which
  // GetSizeMode and GetContentKinds turn to their default methods.
  FViewInfo->SetViewLevel(FParent ? FParent->GetLayoutKind(this) : ivlDefault);
}

void TdxBarItemControl::BeforeDestruction() {
  // Whatever still knows the control by its address lets go of it: its accessibility helper,
  // a running fade, the manager's hint (due or shown), and the selection of any manager: the one
  // that owns the window the control stands in took note of it, and that is another manager than
  // its link's when a form's menu merged another form's.
  ReleaseBarAccessibilityHelper(this);
  if (FFadingElementData) GetGlobalFader()->StopFading(this);
  ForgetBarHintObject(this);
  if (TdxBarManagerList* managers = dxBarManagerList())
    for (Integer i = 0; i < managers->GetCount(); ++i)
      if (managers->GetManager(i)->GetSelectedItem() == this) managers->GetManager(i)->StoreSelectedItem(nullptr);
  if (FItemLink) FItemLink->ForgetControl(this);
  // FParent is a plain pointer, so the window is looked up with IsAlive before the pointer is
  // followed. The selection is dropped before the window is told of the loss, so that it does not
  // go on pointing at this control.
  if (FParent && TCustomdxBarControl::IsAlive(FParent) && !FParent->IsDestroying()) {
    if (FParent->GetSelectedItemControl() == this) FParent->ClearSelectedLink();
    FParent->ItemControlDestroyed(this);
  }
  inherited::BeforeDestruction();
}

TdxBarItemControl::~TdxBarItemControl() {
  InvalidateObjectLinks(this);
  ItemMeasures().Sizes.erase(this);
  // The control owns its brush, view info, image options and draw parameters and frees them here.
  // The link and the window are not its own and are left alone.
  if (FBkBrush) DeleteObject(FBkBrush);
  orv::Free(FViewInfo);
  delete FCachedImageOptions;
  orv::Free(FDrawParams);
}

TdxBarItem* TdxBarItemControl::GetItem() const { return FItemLink ? FItemLink->GetItem() : nullptr; }
TdxBarManager* TdxBarItemControl::GetBarManager() const { return FItemLink ? FItemLink->GetBarManager() : nullptr; }

TdxBarPainter* TdxBarItemControl::GetPainter() const {
  // The window decides the look. The manager's painter serves a control without a window, and with
  // neither the result is nil, which callers have to expect.
  if (FParent) return FParent->GetPainter();
  TdxBarManager* manager = GetBarManager();
  return manager ? manager->GetPainter() : nullptr;
}

Boolean TdxBarItemControl::NeedDropDownExcludeRect() { return FParent && FParent->UsesFlatLook(); }

TcxCanvas* TdxBarItemControl::GetCanvas() const {
  // While Paint runs or a style font is selected, FActiveCanvas names the canvas in use, so that
  // measuring and drawing go to the same one. At other times the window's canvas serves, and
  // without a window there is none.
  return FActiveCanvas ? FActiveCanvas : FParent ? FParent->GetBarControlCanvas() : nullptr;
}

TRect TdxBarItemControl::GetItemRect() const { return FItemLink ? FItemLink->GetItemRect() : TRect(); }

HBRUSH TdxBarItemControl::GetBkBrush() const {
  // The control has a brush of its own when the item's style assigns a colour; DoCalcStyleParams
  // makes it. The window's current brush fills in otherwise.
  if (FBkBrush) return FBkBrush;
  return FParent ? FParent->GetCurrentBackgroundBrush() : nullptr;
}

Boolean TdxBarItemControl::IsEnabled() {
  TdxBarItem* item = GetItem();
  return item && item->GetEnabled();
}

Boolean TdxBarItemControl::IsCustomizable() {
  TdxBarManager* manager = GetBarManager();
  // The link's manager and the item's manager are compared, and equal ones allow customizing. For
  // an item that belongs to another manager, the link's manager must carry csAncestor in its
  // component state.
  if (manager == (GetItem() ? GetItem()->GetBarManager() : nullptr)) return true;
  return manager && manager->GetComponentState().Contains(csAncestor);
}

Boolean TdxBarItemControl::AcceptsSelection() {
  // Outside customizing mode nothing keeps a control from being selected; the ownership test of
  // IsCustomizable counts only while the bars are being customized.
  if (!FParent || !FParent->InCustomizingMode()) return true;
  return IsCustomizable();
}

Boolean TdxBarItemControl::CanDoubleClick() {
  TdxBarManager* manager = GetBarManager();
  return (manager && manager->IsDesigning()) || WantsDoubleClick();
}

Boolean TdxBarItemControl::IsInSelection() {
  if (!FParent || FParent->GetSelectedItemControl() != this) return false;
  // A disabled control counts as selected when the keyboard reached it, but not when the mouse
  // did.
  return IsEnabled() || !FSelectedByMouse;
}

Boolean TdxBarItemControl::IsTextRotated() { return FParent && FParent->IsTextRotated(); }

TdxBarItemAlign TdxBarItemControl::GetAlign() {
  TdxBarItem* item = GetItem();
  const TdxBarItemAlign align = item ? item->GetAlign() : iaLeft;
  // An alignment other than left holds only if the window's UsesRestSpace accepts the link. An
  // iaClient item in a window that refuses it is reported as iaLeft, and the measuring and caption
  // code then treat it as an ordinary item.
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
  // A disabled control keeps -1 as its hot part, the same value UpdateHotPart gives it on a mouse
  // move.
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
  // Content still holds what the last calculation showed, while GetContentKinds tells what would
  // be shown now. If the image has just been removed, the first has ceIcon and the second has not,
  // so the window lays out again. An image replaced by another leaves both equal.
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
  // SetPressed calls this after the new value is stored. The base repaints on release alone, so a
  // control that needs a repaint when it goes down must override this.
  if (!FPressed) Invalidate();
}

TdxBarAccessibilityHelper* TdxBarItemControl::GetAccessibilityHelper() { return GetBarAccessibilityHelper(this); }

TClass TdxBarItemControl::GetAccessibilityHelperClass() { return TdxBarItemControlAccessibilityHelper::StaticClass(); }

void TdxBarItemControl::VisibleChanged() {
  if (FParent) FParent->Repaint();
}

void TdxBarItemControl::WidthChanged() {
  if (dynamic_cast<TdxBarControl*>(FParent)) FParent->Repaint();
}

// ---- Hint

void TdxBarItemControl::GetHintInfo(AnsiString& hint, AnsiString& shortCut, Boolean& enabled) {
  // The results are emptied first, so each early return below means no hint. A hint needs a
  // living, inactive window in which this control is the selected one.
  hint.clear();
  shortCut.clear();
  enabled = IsEnabled();
  if (!FParent || !TCustomdxBarControl::IsAlive(FParent) || !FParent->IsInactive() ||
      FParent->GetSelectedItemControl() != this)
    return;
  hint = GetHint();
  // The part before the first bar is the short hint: "Save|Saves the document" shows "Save". A
  // text without a bar is shown whole.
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
TBitmap* TdxBarItemControl::GetLargeGlyph() { return GetItem() ? GetItem()->GetLargeGlyph() : nullptr; }
Integer TdxBarItemControl::GetLargeImageIndex() { return GetItem() ? GetItem()->GetLargeImageIndex() : -1; }

TCustomImageList* TdxBarItemControl::GetImages() {
  TdxBarManager* manager = GetBarManager();
  if (!manager) return nullptr;
  // A disabled item takes the disabled images when the manager has such a list. Without one the
  // normal list is given, so the item keeps its picture.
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
  // The mode smLarge asks for large images in menus and toolbars alike. The other modes get them
  // outside menus only, and there the manager's large icons, its option for large images and the
  // painter's support must all be on.
  if (sizeMode == smLarge) return true;
  TdxBarPainter* painter = GetPainter();
  return GetHostKind() != hkMenu && manager->GetLargeIcons() && painter && painter->SupportsLargeIcons() &&
         manager->GetUseLargeImagesForLargeIcons();
}

// Large images are in use for a size mode when the mode asks for them and a large source (the
// large image list or a large glyph) exists: without one the small image stays, so that an item
// does not lose its glyph before the large list is assigned.
static Boolean HasLargeSourceFor(TdxBarItemControl* control, Byte sizeMode) {
  TdxBarItem* item = control->GetItem();
  if (!item || !control->UsesLargeImages(sizeMode)) return false;
  TBitmap* largeGlyph = control->GetLargeGlyph();
  return control->GetLargeImages() || (largeGlyph && !largeGlyph->GetEmpty());
}

TCustomImageList* TdxBarItemControl::GetImagesForSize(Byte sizeMode) {
  // When a large glyph is the only large source, this returns nil, since GetLargeImages is empty.
  // The glyph is what gets drawn then, so nil here does not mean that there is no picture.
  return HasLargeSourceFor(this, sizeMode) ? GetLargeImages() : GetImages();
}

Integer TdxBarItemControl::GetImageIndexForSize(Byte sizeMode) {
  // The index falls back on its own, apart from the list. With a large list, ImageIndex 5 and
  // LargeImageIndex -1, the result is 5, and GetImagesForSize gives the large list, so picture 5
  // of that list is shown.
  if (HasLargeSourceFor(this, sizeMode) && GetLargeImages() && GetLargeImageIndex() != -1)
    return GetLargeImageIndex();
  return GetImageIndex();
}

TdxBarMenuItemSize TdxBarItemControl::GetMenuItemSize() {
  TdxBarItemLinks* links = FItemLink ? FItemLink->GetOwnerLinks() : nullptr;
  return links ? links->GetItemSize() : misNormal;
}

Integer TdxBarItemControl::GetContentOffset() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetMenuTextSpacing(this) : 0;
}

Boolean TdxBarItemControl::GetImageSource(Byte sizeMode, Boolean hot, Integer& index, TCustomImageList*& images,
                                          TBitmap*& glyph) {
  TdxBarItem* item = GetItem();
  if (item && UsesLargeImages(sizeMode)) {
    TCustomImageList* large = GetLargeImages();
    TBitmap* largeGlyph = GetLargeGlyph();
    if (largeGlyph && largeGlyph->GetEmpty()) largeGlyph = nullptr;
    // Without any large source (no large list, no large glyph) the small image stays: an item
    // must not lose its glyph because the large list has not been assigned yet.
    if (large || largeGlyph) {
      images = GetImagesForSize(sizeMode);
      index = GetImageIndexForSize(sizeMode);
      glyph = largeGlyph;
      if (glyph) return true;
      // A glyph needs no index, but a list does: of 10 images the indexes 0 to 9 count, while -1
      // and 10 give false. The out parameters are filled in either case, so the caller has to go
      // by the result.
      return images && index >= 0 && index < images->GetCount();
    }
  }
  images = GetImagesForSize(sizeMode);
  index = GetImageIndexForSize(sizeMode);
  glyph = GetGlyph();
  // An empty bitmap counts as no glyph, which lets the image list supply the picture.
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
  const Boolean largeSource = (images && images == GetLargeImages()) || (glyph && item && glyph == GetLargeGlyph());
  // A 16 by 16 image on such a toolbar is drawn 32 by 32, whereas a 32 by 32 image from the large
  // list keeps its size. The other size modes and menus are not doubled.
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
  // With no image at all the size of its place is given: 20 by 20 for a large item, otherwise the
  // manager's glyph size, or 16 by 16 without a manager or its image options.
  if (sizeMode == smLarge) return TSize{20, 20};
  TdxBarManager* manager = GetBarManager();
  const Integer size = manager && manager->GetImageOptions() ? manager->GetImageOptions()->GetGlyphSize() : 16;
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
  // The base set holds the small icon with text whatever the images, so it cannot be empty. The
  // exception catches an override that leaves no level at all.
  if (levels.Empty()) throw EdxException(ClassName() + ".GetPossibleViewLevels = []");
  return levels;
}

TdxBarItemViewLevels TdxBarItemControl::GetAllowedViewLevels() {
  const TdxBarItemViewLevels possible = GetPossibleViewLevels();
  const TdxBarItemViewLevels allowed = FItemLink ? possible * FItemLink->GetViewLevels() : possible;
  // The levels are intersected. If the control can show a small icon with or without text and the
  // link allows the small icon alone, that one is left. If the link allows only a level the
  // control lacks, the intersection is empty and the possible levels stand.
  return allowed.Empty() ? possible : allowed;
}

Byte TdxBarItemControl::GetDefaultSizeMode() {
  // A menu that shows large items decides this before the manager's large icons are asked.
  if (dynamic_cast<TdxBarSubMenuControl*>(FParent) && GetMenuItemSize() == misLarge) return smLarge;
  TdxBarManager* manager = GetBarManager();
  TdxBarPainter* painter = GetPainter();
  if (manager && manager->GetLargeIcons() && painter && painter->SupportsLargeIcons()) return smLargeIcons;
  return smSmall;
}

Byte TdxBarItemControl::GetSizeMode() {
  // A set view level fixes the size, whatever the menu or the manager says. The levels ivlDefault
  // and ivlControlOnly leave it to GetDefaultSizeMode, which derived controls override.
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
    // Both text levels drop the icon when there is no image for the size, leaving ceText alone.
    // The small icon level has no text to fall back on and gives 0 in that case.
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
  // The painter measures the caption kept in the draw parameters with the font now in the canvas.
  // Both must be current before the call; MeasureWidth sees to the font through its scope.
  painter->CalcCaptionRect(FDrawParams, r);
  return r.Right - r.Left;
}

Integer TdxBarItemControl::GetCaptionOffset() {
  TFont* font = FParent ? FParent->GetFont() : nullptr;
  // The division drops the remainder: a font size of 8 or 9 gives 4. GetCaptionAreaWidth puts the
  // offset on both sides of a caption without an icon, so such a caption grows by 8.
  return font ? font->GetSize() / 2 : 0;
}

Integer TdxBarItemControl::GetGlyphAreaWidth() {
  if (auto* menu = dynamic_cast<TdxBarSubMenuControl*>(FParent); menu && GetHostKind() == hkMenu)
    return menu->GetIconAreaSize();
  if (!(FDrawParams->Content & ceIcon)) return 0;
  // Rotated text turns the item on its side, so the height of the glyph cell is what counts along
  // the text.
  return IsTextRotated() ? FDrawParams->GlyphCellSize.cy : FDrawParams->GlyphCellSize.cx;
}

Integer TdxBarItemControl::GetCaptionAreaWidth() {
  if (!(FDrawParams->Content & ceText)) return 0;
  const Integer caption = GetCaptionWidth();
  if (GetHostKind() == hkMenu && FParent) {
    // Caption, then the shortcut after a gap of the text size less 6; a wider description of a
    // large item sets the width instead; then the content margins and the look's separator room.
    TdxBarPainter* painter = GetPainter();
    // The margins begin at 3 on the left and right and may be changed by the painter; an override
    // of AdjustContentRect can give its own.
    TRect margins{3, 0, 3, 0};
    AdjustContentRect(1, margins);
    TdxBarItemLinks* links = FItemLink ? FItemLink->GetOwnerLinks() : nullptr;
    // Only button controls draw their shortcut's text; any item with a shortcut keeps the gap.
    const AnsiString shortCut =
        dynamic_cast<TdxBarButtonControl*>(this) ? ShortCutToText(GetShortCut()) : AnsiString();
    const Boolean showsShortCut = (!links || links->GetShowShortCuts()) && GetShortCut() != 0 && GetCanvas();
    // With a caption of 60, a shortcut text of 40 and a text size of 19 the width is 60 + 40 + 19
    // - 6 = 113. An item that has a shortcut but is no button measures an empty text and gets 60 +
    // 13 = 73. Margins of 3 on each side then add 6 to either.
    Integer width = caption + (showsShortCut ? GetCanvas()->TextWidth(shortCut) + FParent->GetTextSize() - 6 : 0);
    const AnsiString description = GetItem() ? GetItem()->GetDescription() : AnsiString();
    if (links && GetMenuItemSize() == misLarge && links->GetShowDescriptions() && !description.empty() &&
        GetCanvas())
      width = std::max(width, GetCanvas()->TextWidth(description));
    return width + margins.Left + margins.Right + (painter ? painter->GetSeparatorItemSize(FDrawParams) : 0);
  }
  // A caption that stands alone has its offset on both sides. Beside an icon only the painter's
  // left indent is added, because the glyph cell already brings its own width.
  if (!(FDrawParams->Content & ceIcon)) return caption + 2 * GetCaptionOffset();
  TRect indent;
  if (TdxBarPainter* painter = GetPainter()) painter->GetTextIndentRect(indent);
  return caption + indent.Left;
}

Integer TdxBarItemControl::GetSmallWidth() { return GetGlyphAreaWidth() + GetCaptionAreaWidth(); }

Integer TdxBarItemControl::GetSmallHeight() {
  // The height is the larger of text and glyph cell: a text of 17 beside a cell 22 high gives 22.
  // With neither text nor icon it is 0.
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
  // Above or below the text, the glyph shares its width: a glyph of 32 and a caption of 50 need
  // max(32, 56) + 10 = 66. Side by side they add up to 32 + 50 + 16 = 98. An item that is no large
  // button is laid out as glTop.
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
  // A capital and a letter with a descender give the height of a full line, so the item's height
  // does not depend on which letters its caption has.
  const Integer text = GetCanvas() ? GetCanvas()->TextHeight("Qq") : 0;
  // A glyph of 32 and a line of 13 need 32 + 13 + 7 = 52 when stacked, but max(32, 13) + 6 = 38
  // side by side.
  if (layout == glTop || layout == glBottom) return glyph + text + 7;
  return std::max(glyph, text) + 6;
}

Integer TdxBarItemControl::GetWidthForSizeMode() {
  return GetSizeMode() == smLarge ? GetLargeWidth() : GetSmallWidth();
}
Integer TdxBarItemControl::GetHeightForSizeMode() {
  return GetSizeMode() == smLarge ? GetLargeHeight() : GetSmallHeight();
}
void TdxBarItemControl::AdjustContentRect(Integer part, TRect& margins) {
  // The base takes the same margins for every part; the part number is there for overrides.
  if (TdxBarPainter* painter = GetPainter()) painter->GetItemContentMargins(margins);
}
Integer TdxBarItemControl::GetInMenuWidth() {
  Integer width = GetSmallWidth();
  TdxBarPainter* painter = GetPainter();
  if (!painter) return width;
  painter->AdjustMenuItemWidth(width);
  // A command's shortcut is drawn right-aligned before the arrow column, its caption from the
  // look's text indent. The width above leaves them the classic look's gap only there: a look that
  // indents its text further or keeps narrower group gaps would let the caption of the widest
  // command run into its shortcut. The command is made wide enough for the text it draws.
  TdxBarItemLinks* links = FItemLink ? FItemLink->GetOwnerLinks() : nullptr;
  const Boolean showsShortCut = (FDrawParams->Content & ceText) && dynamic_cast<TdxBarButtonControl*>(this) &&
                                (!links || links->GetShowShortCuts()) && GetShortCut() != 0;
  if (showsShortCut && FParent && GetCanvas()) {
    constexpr Integer kShortCutGap = 2;
    TRect text;
    painter->CalcMenuTextRect(FDrawParams, TRect{0, 0, width, 0}, text);
    const Integer arrowColumn = FParent->GetTextSize() + 5;
    // For a width of 150 with the text running from 30 to 145, a caption of 60, a shortcut of 40
    // and a text size of 19, the room is 30 + 5 + 60 + 2 + 40 + 24 = 161. The item then grows from
    // 150 to 161; a room below 150 would leave it unchanged.
    const Integer room = text.Left + (width - text.Right) + GetCaptionWidth() + kShortCutGap +
                         GetCanvas()->TextWidth(ShortCutToText(GetShortCut())) + arrowColumn;
    width = std::max(width, room);
  }
  return width;
}
Integer TdxBarItemControl::GetInMenuHeight() {
  Integer height = FParent ? FParent->GetItemTextSize(this) : 0;
  if (TdxBarPainter* painter = GetPainter()) painter->AdjustIconAreaSize(height);
  return height;
}
Integer TdxBarItemControl::GetWidth() {
  if (GetHostKind() == hkMenu) return GetInMenuWidth();
  // The size methods reckon as if the text ran from left to right. For rotated text the two are
  // exchanged, here and in GetHeight, so both have to change together. Menus are left out of this.
  return IsTextRotated() ? GetHeightForSizeMode() : GetWidthForSizeMode();
}
Integer TdxBarItemControl::GetHeight() {
  if (GetHostKind() == hkMenu && FParent) return GetInMenuHeight();
  return IsTextRotated() ? GetWidthForSizeMode() : GetHeightForSizeMode();
}

namespace {

// The item style's font is in the control's canvas while it lives, also when the work fails.
class TStyleFontScope {
 public:
  explicit TStyleFontScope(TdxBarItemControl* control) : FControl(control) {
    TdxBarItem* item = control->GetItem();
    // The saved font records whether anything was selected. For an item without a style font the
    // canvas is not touched, and the destructor then restores nothing.
    control->SelectStyleFont(nullptr, item ? item->GetStyle() : nullptr, FSaved);
  }
  ~TStyleFontScope() { FControl->RestoreFont(FSaved); }
  // A copy would put the saved font back a second time, possibly over a font selected since.
  TStyleFontScope(const TStyleFontScope&) = delete;
  TStyleFontScope& operator=(const TStyleFontScope&) = delete;

 private:
  TdxBarItemControl* FControl;
  TdxBarSavedFont FSaved;
};

}  // namespace

Integer TdxBarItemControl::CalcWidth() {
  if (!FDrawParams) return 0;
  return MeasuredOnce(this, &TItemMeasures::TSizes::Width, [this] { return MeasureWidth(); });
}

Integer TdxBarItemControl::MeasureWidth() {
  // The style's font has to be in the canvas before anything is measured, and it must stay there
  // until the last text width has been taken.
  TStyleFontScope font(this);
  CalcDrawParams(false);
  const Integer width = GetWidth();
  // A client-aligned control in a horizontal window with the flag 0x10 asks for its minimum alone,
  // however wide its content is. Any other control gives the larger value: 40 measured against a
  // minimum of 60 makes 60.
  if (GetAlign() == iaClient && FParent && (FParent->GetBehaviorFlags() & 0x10) && !FParent->IsVertical())
    return GetMinWidth();
  return std::max(width, GetMinWidth());
}

Integer TdxBarItemControl::CalcHeight() {
  if (!FDrawParams) return 0;
  return MeasuredOnce(this, &TItemMeasures::TSizes::Height, [this] { return MeasureHeight(); });
}

Integer TdxBarItemControl::MeasureHeight() {
  TStyleFontScope font(this);
  CalcDrawParams(false);
  // In a vertical window client alignment works along the height, so here the height shrinks to
  // the minimum. With rotated text the item lies on its side and its minimum width takes that
  // place.
  if (GetAlign() == iaClient && FParent && FParent->IsVertical())
    return IsTextRotated() ? GetMinWidth() : GetMinHeight();
  return GetHeight();
}

// ---- Style

void TdxBarItemControl::SelectStyleFont(TFont* font, TcxStyle* style, TdxBarSavedFont& saved) {
  // This is cleared before the early return, so that RestoreFont does nothing when no font was
  // selected.
  saved.Saved = false;
  const Boolean styleFont = style && style->GetAssignedValues().Contains(svFont) && style->GetFont();
  TcxCanvas* canvas = GetCanvas();
  if (!canvas || (!font && !styleFont)) return;
  const LOGFONT current = canvas->GetFontInfo();
  // A font passed in is the start, and the style's font replaces it when there is one. With
  // neither, the method has already returned.
  LOGFONT result = font ? font->GetLogFont() : current;
  if (styleFont) {
    // Rotated text stays rotated in the style's font.
    result = style->GetFont()->GetLogFont();
    result.lfEscapement = current.lfEscapement;
    result.lfOrientation = current.lfOrientation;
    result.lfOutPrecision = current.lfOutPrecision;
  }
  PutCanvasFont(result, saved);
}

void TdxBarItemControl::PutCanvasFont(const LOGFONT& font, TdxBarSavedFont& saved) {
  saved.Saved = false;
  TcxCanvas* canvas = GetCanvas();
  if (!canvas) return;
  // Each save keeps the font found at that moment, so nested saves must be restored in reverse
  // order; otherwise an inner font would stay in the canvas.
  saved.Font = canvas->GetFontInfo();
  saved.Saved = true;
  saved.Canvas = canvas;
  // The control keeps to this canvas while the font is in it (a window may hand out another).
  if (!FActiveCanvas) {
    FActiveCanvas = canvas;
    // This marks the save that took hold of the canvas. A nested save finds FActiveCanvas already
    // set, leaves the mark off, and so does not release the canvas when it is restored.
    saved.HeldCanvas = true;
  }
  canvas->SetFont(font);
}

void TdxBarItemControl::RestoreFont(const TdxBarSavedFont& saved) {
  if (!saved.Saved) return;
  saved.Canvas->SetFont(saved.Font);
  // The canvas is released only by the save that took it, and only if no other has taken its place
  // meanwhile.
  if (saved.HeldCanvas && FActiveCanvas == saved.Canvas) FActiveCanvas = nullptr;
}

void TdxBarItemControl::CalcStyleParams() {
  TStyleFontScope font(this);
  DoCalcStyleParams();
}

void TdxBarItemControl::DoCalcStyleParams() {
  // The old brush goes before the style is looked at. If the style has lost its colour, FBkBrush
  // stays nil and GetBkBrush returns to the window's brush.
  if (FBkBrush) {
    DeleteObject(FBkBrush);
    FBkBrush = nullptr;
  }
  TdxBarItem* item = GetItem();
  TcxStyle* style = item ? item->GetStyle() : nullptr;
  // The value clDefault counts as no colour. Others pass through ColorToRGB first, because a
  // system colour such as clBtnFace is no RGB value that CreateSolidBrush could take.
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
  // A full run reads the texts and the state of the control. A partial one renews just the canvas,
  // size mode, content and glyph cell, which is enough for measuring. It still reads HostKind
  // below, so a full run must have come first; Initialize makes it.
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
    // The width of the image list serves for both sides of the cell, and 16 stands in without a
    // list. The painter turns this square into the final cell size.
    Integer glyph = list ? list->GetWidth() : 16;
    // Large icons on a toolbar: the cell holds the manager's large glyph size.
    if (sizeMode == smLargeIcons && p->HostKind != hkMenu && manager)
      glyph = manager->GetImageOptions()->GetGlyphSize();
    painter->CalcExtendedSize(glyph, glyph, p->GlyphCellSize);
  }
}

void TdxBarItemControl::CalculateParts() {
  const TRect rect = GetItemRect();
  // The base has a single part, index 0, that covers the whole item. Controls with more parts call
  // this first and then replace the list.
  FParts.assign(1, rect);
}

Integer TdxBarItemControl::GetPartAtPos(const TPoint& point) const {
  // The result is -1 outside the item, the index of the first part that holds the point, or 100
  // for a point inside the item but in no part. UpdateHotPart takes 100 as hot, while a button's
  // ExecuteClick does not take it as its main part.
  if (!PointInRect(GetItemRect(), point)) return -1;
  for (size_t i = 0; i < FParts.size(); ++i)
    if (PointInRect(FParts[i], point)) return Integer(i);
  return 100;
}

void TdxBarItemControl::UpdateHotPart(const TPoint& point) {
  if (!IsEnabled()) {
    // No repaint is asked for here; EnabledChanged does that when the control becomes disabled.
    FHotPartIndex = -1;
    return;
  }
  const Integer index = GetPartAtPos(point);
  if (index == FHotPartIndex) return;
  const Integer previous = FHotPartIndex;
  FHotPartIndex = index;
  // A fade belongs to the pointer entering or leaving the control as a whole: from -1 to 0 it
  // fades in, from 1 to -1 it fades out. Going from part 0 to part 1 just repaints.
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
  // The mode is switched off before the control is selected, because a button on a toolbar opens
  // its menu on activation while the mode is on.
  FParent->SetPressedDownMode(false);
  FParent->SetSelectedItemControl(this);
}

void TdxBarItemControl::Paint(TcxCanvas* canvas, const TRect& rect, Integer hostKind) {
  if (RectIsEmpty(rect) || !FDrawParams) return;
  // Painted into a canvas of its own (a picture of a fade), the control draws in its window's
  // font, which that canvas does not have; the canvas gets its font back afterwards.
  TcxCanvas* normal = FParent ? FParent->GetBarControlCanvas() : nullptr;
  std::unique_ptr<TFont> canvasFont;
  if (canvas && normal && canvas != normal) {
    canvasFont = std::make_unique<TFont>();
    canvasFont->Assign(canvas->GetFont());
    canvas->SetFont(normal->GetFont());
  }
  // The canvas in use before is put back and not simply cleared, since a paint can start while
  // another canvas is held, as when a fade picture is made.
  TcxCanvas* previous = FActiveCanvas;
  FActiveCanvas = canvas;
  try {
    // The scope ends with this block, also on an exception. The style's font is therefore out of
    // the canvas before FActiveCanvas changes back and before the canvas gets its own font again.
    TStyleFontScope font(this);
    CalcDrawParams(true);
    Draw(rect, hostKind);
  } catch (...) {
    FActiveCanvas = previous;
    CalcDrawParams(false);
    if (canvasFont) canvas->SetFont(canvasFont.get());
    throw;
  }
  FActiveCanvas = previous;
  // The draw parameters still name the canvas just painted into, which may belong to a bitmap that
  // is soon freed. This run turns them back to the canvas the control normally uses.
  CalcDrawParams(false);
  if (canvasFont) canvas->SetFont(canvasFont.get());
}

// ---- Click

void TdxBarItemControl::Click(Boolean byMouse) {
  if (!IsEnabled()) return;
  // The window is copied first because FParent cannot be read once ControlClick has freed the
  // control. ExecuteClick follows only if the control and the window still live and the window
  // still has the control.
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
  // Both answers are taken now, along with the link and the item, because closing the menus below
  // may free this control.
  const Boolean clickable = IsClickable();
  const Boolean closes = CanCloseMenusOnClick();
  if (closes && link) {
    // A generated entry counts a use of the link it stands for and of its own.
    try {
      // A failure while counting is swallowed, so that it cannot stop the click itself.
      link->MarkUsed(true);
      if (FItemLink && FItemLink != link) FItemLink->MarkUsed(true);
    } catch (...) {
    }
  }
  orv::TObjectLinkGuard self(this);
  Boolean shownPressed = false;
  auto* button = dynamic_cast<TdxBarButton*>(item);
  // The pressed look is left out when the click closes the popup the control stands in, and for a
  // button whose UnclickAfterDoing is off.
  if ((!button || button->GetUnclickAfterDoing()) && (!closes || !FParent || !FParent->IsPopup())) {
    SetPressed(true);
    shownPressed = true;
  }
  // The destructor releases the button on each way out, also when a handler throws, but only if
  // the control still lives. It keeps a reference to the guard, so the guard must be declared
  // before it and go after it.
  struct TUnpress {
    TdxBarItemControl* Control;
    const orv::TObjectLinkGuard& Self;
    Boolean Shown;
    ~TUnpress() {
      if (Shown && Self.Alive()) Control->SetPressed(false);
    }
  } unpress{this, self, shownPressed};
  // The menus close before the item's handlers run, so a handler does not work under open menus.
  // From here on the code uses the locals, as the control may be gone.
  if (closes && FParent) FParent->Close();
  if (clickable && item) {
    orv::TObjectLinkGuard itemAlive(item);
    // The link is set for the length of the click alone, so handlers can ask which link was
    // clicked. It is cleared even after an exception, unless a handler has freed the item.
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
  // The range is tested before anything else because the level is also the index into the two
  // arrays below.
  if (level > ivlControlOnly || !FAllowedViewLevels.Contains(level)) throw EdxException("Testing! The level is not allowed");
  if (FWidthValid[level]) return FWidths[level];
  const TdxBarItemViewLevel saved = FViewLevel;
  // GetSizeMode and GetContentKinds read the level from here, so it is switched for the length of
  // the call. The field is written directly and put back also on an exception, so the control's
  // real level does not change.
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
  // The numbers themselves stay, but GetWidth does not read one whose flag is off.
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

TClass TdxBarButtonLikeControl::GetAccessibilityHelperClass() {
  return TdxBarButtonLikeControlAccessibilityHelper::StaticClass();
}

void TdxBarButtonLikeControl::CalcDrawParams(Boolean full) {
  inherited::CalcDrawParams(full);
  TdxBarButtonLikeControlDrawParams* p = GetButtonDrawParams();
  if (!p) return;
  // The arrow size is renewed on a partial run too, because GetWidth hands these parameters to the
  // painter's AdjustButtonWidth while measuring.
  p->ArrowSize = TSize{GetArrowWidth(), GetParent() ? GetParent()->GetMenuArrowHeight() : 4};
  if (full) {
    p->ButtonGroupPosition = GetViewInfo() ? GetViewInfo()->GetButtonGroupPosition() : bgpNone;
    p->CaptionSelected = IsCaptionSelected();
    p->CaptionFlat = IsCaptionFlat();
    p->InMainMenu = IsInMainMenu();
    // The two pictures of a fade: not selected and cold, and selected.
    if (FFadeImageState >= 0) {
      // State 0 paints the cold picture, unselected and without a hot part. State 1 paints the
      // selected one and leaves the hot part as it is. Outside of PaintFadeImage the state is -1
      // and the real selection holds.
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
  // The pictures of a fade are themselves painted through here, with the state at 0 or 1. They
  // skip the frame test above, or a running fade would end up inside its own pictures.
  if (TdxBarPainter* painter = GetPainter()) painter->DrawButtonContent(GetDrawParams(), rect);
}

Boolean TdxBarButtonLikeControl::CanFade() { return IsFadingAvailable() && !IsDroppedDown(); }

TBitmap* TdxBarButtonLikeControl::PaintFadeImage(Boolean hot) {
  const TRect r = GetItemRect();
  auto* bitmap = new TcxBitmap32(r.Width(), r.Height());
  TcxCanvas* canvas = bitmap->GetCanvas();
  HDC dc = canvas->GetHandle();
  POINT origin{};
  // The control paints at its place in the window, so the origin is moved to bring that place to
  // the bitmap's corner: an item at 120, 4 needs an origin of -120, -4. The old origin is put back
  // before the bitmap is returned.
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
  // Two nil pictures tell the caller that there is nothing to fade, as for a menu item, an empty
  // rectangle or a painter without fading. The frame counts and delays are left as the caller set
  // them.
  normal = hot = nullptr;
  TdxBarPainter* painter = GetPainter();
  auto* fading = painter ? Supports<IFadingPainter>(static_cast<TObject*>(painter)) : nullptr;
  if (!fading || GetHostKind() == hkMenu || RectIsEmpty(GetItemRect())) return;
  // Both pictures are held by smart pointers until they are finished, so a failure in the second
  // frees the first. After the release below they belong to the caller.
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

TClass TdxBarButtonControl::GetAccessibilityHelperClass() { return TdxBarButtonControlAccessibilityHelper::StaticClass(); }

Boolean TdxBarButtonControl::HasDropDown() {
  TdxBarButton* button = GetButton();
  // The style is read as bits: 2 gives the button a menu, and 1 makes ExecuteClick toggle its Down
  // state. A value of 3 has both.
  return button && (Integer(button->GetButtonStyle()) & 2) != 0;
}

Boolean TdxBarButtonControl::IsInSelection() {
  // Unlike the base, a button selected by the mouse counts as selected even when it is disabled.
  // During customizing the selection does not count, and the pressed state decides alone.
  if (GetParent() && GetParent()->GetSelectedItemControl() == this && !GetParent()->InCustomizingMode()) return true;
  return GetPressed();
}

Boolean TdxBarButtonControl::IsPressedLook() {
  TCustomdxBarControl* parent = GetParent();
  if (parent && parent->GetSelectedItemControl() == this && parent->IsActive() && IsLeftMouseButtonDown() &&
      GetHotPartIndex() == 0) {
    // The hot part tells where the pointer was at the last update. The present position is tested
    // as well, so a button held down looks released once the pointer has left it.
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(parent->GetHandle(), &cursor);
    if (PointInRect(GetItemRect(), TPoint{cursor.X, cursor.Y})) return true;
  }
  TdxBarButton* button = GetButton();
  // A button that toggles does not look pressed through this state; CalcDrawParams passes its Down
  // state on separately.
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
  // Any toolbar window closes the menus, the popup of a toolbar's mark (itself a toolbar) too.
  return dynamic_cast<TdxBarControl*>(GetParent()) != nullptr || (button && button->GetCloseSubMenuOnClick());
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
  // The first value follows the flag alone, while FlatMenuOpen below also needs a flat look and
  // the menu's window to exist.
  p->MenuOpen = FDroppedDown;
  p->FlatMenuOpen = FDroppedDown && GetPainter() && GetPainter()->IsFlatStyle() && IsDroppedDown();
  p->IsButton = true;
  p->DropDownEnabled = button && button->GetDropDownEnabled();
  p->Lowered = button && button->GetLowered();
}

void TdxBarButtonControl::CalculateParts() {
  inherited::CalculateParts();
  if (!HasDropDown() || !GetDrawParams()) return;
  // Part 0 is the main part and part 1 the arrow; ControlClick and ExecuteClick count on this
  // order. Both start as the whole item for the painter to divide. Without a painter they overlap,
  // and GetPartAtPos finds part 0 first.
  std::vector<TRect> parts(2, GetItemRect());
  if (TdxBarPainter* painter = GetPainter()) painter->CalcButtonParts(GetDrawParams(), parts, GetItemRect());
  SetParts(parts);
}

void TdxBarButtonControl::ControlClick(Boolean byMouse) {
  // A press on the arrow part opens the menu; the main part clicks on release.
  if (HasDropDown() && byMouse && GetHotPartIndex() == 1 && IsLeftMouseButtonDown()) {
    // Click still goes on to ExecuteClick after this, but that returns at once for a mouse click
    // whose hot part is not 0, so opening the menu does not run the command.
    DropDown(true);
    return;
  }
  Invalidate();
}

void TdxBarButtonControl::BeforeDestruction() {
  // A hover open or close still waiting would otherwise come to a control that no longer exists.
  KillHoverTimersOf(this);
  TdxBarButton* button = GetButton();
  TdxBarPopupMenu* menu = button ? button->GetDropDownMenu() : nullptr;
  if (menu && menu->GetDropDownControl() == this) {
    // The menu lets go of the button before its window is hidden, so that nothing done while
    // hiding can come back to a button half destroyed. A menu that now belongs to another control
    // is left alone.
    menu->SetDropDownControl(nullptr);
    if (TCustomdxBarControl* window = GetDropDownBarControl()) window->HideControl();
  }
  inherited::BeforeDestruction();
}

TCustomdxBarControl* TdxBarButtonControl::GetDropDownBarControl() {
  TdxBarButton* button = GetButton();
  return button && button->GetDropDownMenu() ? button->GetDropDownMenu()->GetSubMenuControl() : nullptr;
}

// The flag is set before the menu is asked to open, so it does not prove that a menu shows. The
// menu's window has to exist as well.
Boolean TdxBarButtonControl::IsDroppedDown() { return FDroppedDown && GetDropDownBarControl(); }

Boolean TdxBarButtonControl::IsQuickControlButton() {
  return !IsDroppedDown() && dynamic_cast<TdxBarQuickControl*>(GetParent()) != nullptr;
}

Boolean TdxBarButtonControl::IsExpandKey(Word key) {
  if (!HasDropDown()) return false;
  // In a menu the right arrow opens the submenu; on other bar windows the up and down arrows do.
  if (GetParent() && GetParent()->GetKind() == 2) return key == VK_RIGHT;
  return key == VK_UP || key == VK_DOWN;
}

void TdxBarButtonControl::KeyDown(Word& key, TShiftState shift) {
  if (!IsExpandKey(key)) return;
  // A key set to 0 counts as used, so that it is not handled again elsewhere.
  key = 0;
  DropDown(false);
}

void TdxBarButtonControl::ControlActivate(Boolean immediate, Boolean byMouse) {
  if (IsDroppedDown()) {
    // The pointer has come back to a button whose menu is open: a close that ControlInactivate
    // scheduled is called off.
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
  // Menus waiting for their hover delay to close do so now, before this one opens. That can free
  // this control, hence the guard.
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
  // The mode comes first, because ControlActivate does not open a menu on a toolbar while it is
  // off.
  if (TCustomdxBarControl* parent = GetParent()) parent->SetPressedDownMode(true);
  ControlActivate(true, byMouse);
}

void TdxBarButtonControl::OpenDropDown(Boolean byMouse) {
  TdxBarButton* button = GetButton();
  TCustomdxBarControl* parent = GetParent();
  TdxBarPopupMenu* menu = button ? button->GetDropDownMenu() : nullptr;
  if (FDroppedDown || !IsEnabled() || !menu || !button->GetDropDownEnabled() || !parent || !parent->HandleAllocated())
    return;
  // The flag is set before the window hears of the change, so that a call coming back here returns
  // at the test above and does not open the menu twice.
  FDroppedDown = true;
  {
    orv::TObjectLinkGuard self(this);
    parent->SelectionChanged(this);
    if (!self.Alive()) return;
  }
  Invalidate();
  // Below the button on a horizontal toolbar, beside it in a menu or on a vertical toolbar.
  const TRect r = GetItemRect();
  // For an item from 100, 2 to 150, 24 the menu opens at 100, 24 under a horizontal toolbar and at
  // 150, 2 beside a vertical one. In a menu with a border offset of 3 it opens at 150, -1.
  POINT anchor{r.Left, r.Bottom};
  if (parent->GetKind() == 2)
    anchor = POINT{r.Right, r.Top - parent->GetBorderOffset()};
  else if (parent->IsVertical())
    anchor = POINT{r.Right, r.Top};
  ::ClientToScreen(parent->GetHandle(), &anchor);
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard menuAlive(menu);
  menu->SetDropDownControl(this);
  // While this is set, ControlInactivate neither closes the menu nor schedules its closing.
  FOpeningDropDown = true;
  try {
    button->DropDown(this, anchor.X, anchor.Y, byMouse);
  } catch (...) {
    // The button takes itself off the menu only if the menu still names it; another control may
    // have taken the menu over while it was opening.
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
  // The state is cleared before the window is hidden. If hiding leads back to ControlInactivate,
  // it finds no open menu and does not close it again. With hide false just the state is reset,
  // for a menu that is already gone.
  FDroppedDown = false;
  KillHoverTimersOf(this);
  TCustomdxBarControl* window = GetDropDownBarControl();
  orv::TObjectLinkGuard self(this);
  if (hide && window) window->HideControl();
  if (self.Alive()) Invalidate();
}

void TdxBarButtonControl::ExecuteClick(Boolean byMouse) {
  // A mouse click counts on the main part alone: the arrow is 1, and 100 or -1 is no part. A click
  // from the keyboard passes whatever part is hot.
  if (byMouse && GetHotPartIndex() != 0) return;
  TdxBarButton* button = GetButton();
  // The state is toggled before the inherited click, so the item's handlers already see the new
  // value.
  if (button && (Integer(button->GetButtonStyle()) & 1)) button->SetDown(!button->GetDown());
  ControlInactivate(true);
  inherited::ExecuteClick(byMouse);
}

TdxBarPaintStyle TdxBarButtonControl::GetEffectivePaintStyle() {
  TdxBarPaintStyle style = GetItemLink() ? GetItemLink()->GetPaintStyle() : psStandard;
  // Outside a menu a standard button without an image for its size turns into a caption button, so
  // that it does not stand there empty.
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
  // The inherited method would give 0 for this level when there is no image. A button keeps the
  // icon kind and with it the place of its glyph cell.
  if (GetViewInfo() && GetViewInfo()->GetViewLevel() == ivlSmallIcon) return ceIcon;
  return inherited::GetContentKinds();
}

Integer TdxBarButtonControl::GetWidth() {
  Integer width = inherited::GetWidth();
  if (TdxBarPainter* painter = GetPainter()) {
    painter->AdjustButtonWidth(GetDrawParams(), width);
    // The extra space is added on both sides: a space of 2 makes a lowered button 4 wider, and
    // GetHeight adds the same to its height.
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
  // A button that shows text is at least as high as the glyph cell even without an icon. A text of
  // 17 with a cell of 22 gives 22, the height of an icon button beside it.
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
  // Without its caption a large button has no text to turn, so its width and height are not
  // exchanged on a vertical toolbar.
  return inherited::IsTextRotated() && item && item->GetShowCaption();
}

Byte TdxBarLargeButtonControl::GetDefaultSizeMode() {
  // On a toolbar a large button is large by default, whether or not the manager shows large icons.
  // In a menu it follows the menu's item size like other items.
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
      // If the disabled list holds 5 images and the index is 7, the normal large list is used, so
      // the button keeps a picture.
      if (!holds(images, item->GetLargeImageIndex())) images = manager->GetLargeImages();
      index = item->GetLargeImageIndex();
      return true;
    }
    return false;
  };
  // The first source that succeeds fills the out parameters and ends the search. A hot button
  // tries its hot picture first and any other its large one, so a button with just one of the two
  // shows it in both states.
  if (hot ? (hotSource() || largeSource()) : (largeSource() || hotSource())) return true;
  // The result is false and the index stays -1, yet a list is handed out; a caller must test the
  // result and not the list.
  images = GetLargeImages() ? GetLargeImages() : manager->GetHotImages();
  return false;
}

void TdxBarLargeButtonControl::CalcDrawParams(Boolean full) {
  inherited::CalcDrawParams(full);
  TdxBarButtonLikeControlDrawParams* p = GetButtonDrawParams();
  auto* item = dynamic_cast<TdxBarLargeButton*>(GetItem());
  if (!p || !full || !item) return;
  // The inherited run has set Selected by now, also for the pictures of a fade. The cold picture
  // is therefore grey and the selected one coloured, and the fade runs between the two.
  p->GrayScaleGlyph = !p->Selected && p->Enabled && item->GetAutoGrayScale();
}

void TdxBarLargeButtonControl::LargeGlyphChanged() {
  if (GetSizeMode() != smLarge) return;
  auto* item = dynamic_cast<TdxBarLargeButton*>(GetItem());
  // With both sides fixed a new glyph cannot change the layout, so a repaint of the button is
  // enough. If either is 0, that side is measured from the glyph and the window has to lay out
  // again.
  const Boolean fixedSize = item && item->GetWidth() != 0 && item->GetHeight() != 0;
  if (fixedSize || GetHostKind() == hkMenu || !GetParent())
    Invalidate();
  else
    GetParent()->Repaint();
}

Integer TdxBarLargeButtonControl::GetWidthForSizeMode() {
  TdxBarItem* item = GetItem();
  // A width of 0 means that none is set, and the width is measured. The same holds for the height
  // below.
  if (GetSizeMode() == smLarge && item && item->GetWidth() != 0) return item->GetWidth();
  return inherited::GetWidthForSizeMode();
}

Integer TdxBarLargeButtonControl::GetHeightForSizeMode() {
  auto* item = dynamic_cast<TdxBarLargeButton*>(GetItem());
  if (GetSizeMode() == smLarge && item && item->GetHeight() != 0) return item->GetHeight();
  return inherited::GetHeightForSizeMode();
}

Boolean TdxBarSubItemControl::IsInMainMenu() { return GetParent() && GetParent()->IsMainMenu(); }

Integer TdxBarSubItemControl::GetCaptionOffset() {
  TdxBarPainter* painter = GetPainter();
  // The painter's gap takes the place of the base's half font size. A gap of 6 adds 12 to a
  // caption without an icon, as GetCaptionAreaWidth counts it on both sides.
  return GetParent() && painter ? painter->GetDropDownGap(this) : 0;
}

Integer TdxBarSubItemControl::GetCaptionAreaWidth() {
  Integer width = inherited::GetCaptionAreaWidth();
  if (TdxBarPainter* painter = GetPainter()) painter->AdjustButtonWidth(GetDrawParams(), width);
  return width;
}

Byte TdxBarSubItemControl::GetDefaultContentKinds() {
  TdxBarItem* item = GetItem();
  // A menu shows the caption whatever the item's ShowCaption says; on a toolbar that setting
  // decides.
  const Boolean text = GetHostKind() == hkMenu || (item && item->GetShowCaption());
  // Without its caption the sub item keeps its icon place even when it has no image.
  if (text && !HasImageForSize(GetSizeMode())) return ceText;
  return text ? Byte(ceIcon | ceText) : Byte(ceIcon);
}
