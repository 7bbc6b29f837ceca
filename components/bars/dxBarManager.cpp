// The dxBar unit, continued: the bar manager with its categories, image options, backgrounds
// and owner window.

#include "components/bars/dxBar.h"

#include <algorithm>
#include <memory>

#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/dxBarNameEd.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxContainer.h"
#include "components/foundation/dxOffice11.h"
#include "platform/forms/Filer.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/User.h"
#include "components/bars/dxBarInternal.h"

using namespace orv::dxbar_internal;

// ==== Categories, image options and backgrounds ===============================================

TPersistent* TdxBarPersistent::GetOwner() { return FBarManager; }

TdxBarManagerCategories::TdxBarManagerCategories(TdxBarManager* barManager) : FBarManager(barManager) {
  if (!barManager->IsLoading()) EnsureDefault();
}

TdxBarManagerCategories::~TdxBarManagerCategories() {
  for (Integer i = 0; i < GetCount(); ++i) orv::Free(GetObject(i));
}

void TdxBarManagerCategories::EnsureDefault() {
  if (GetCount() == 0) Add(GetLocalizedResourceString(&dxSBAR_DEFAULTCATEGORYNAME));
}

TdxBarCategoryData* TdxBarManagerCategories::FindData(Integer index) const {
  return index >= 0 && index < GetCount() ? static_cast<TdxBarCategoryData*>(GetObject(index)) : nullptr;
}

TdxBarCategoryData* TdxBarManagerCategories::GetData(Integer index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  auto* data = static_cast<TdxBarCategoryData*>(GetObject(index));
  if (!data) {
    data = new TdxBarCategoryData;
    PutObject(index, data);
  }
  return data;
}

void TdxBarManagerCategories::RenumberItems(Integer from, Integer to) {
  for (Integer i = 0; i < FBarManager->GetItemCount(); ++i)
    if (TdxBarItem* item = FBarManager->GetItem(i); item->GetCategory() == from) item->StoreCategory(to);
}

void TdxBarManagerCategories::Clear() {
  for (Integer i = 0; i < GetCount(); ++i) orv::Free(GetObject(i));
  inherited::Clear();
}

void TdxBarManagerCategories::Delete(Integer index) {
  if (FMoving) {
    inherited::Delete(index);
    return;
  }
  if (index < 0 || index >= GetCount()) {
    inherited::Delete(index);  // the list reports the bad index
    return;
  }
  if (!FBarManager->InDestruction()) {
    for (Integer i = FBarManager->GetItemCount() - 1; i >= 0; --i)
      if (TdxBarItem* item = FBarManager->GetItem(i); item && item->GetCategory() == index) item->Free();
    for (Integer c = index + 1; c < GetCount(); ++c) RenumberItems(c, c - 1);
  }
  orv::Free(GetObject(index));
  PutObject(index, nullptr);
  inherited::Delete(index);
  if (!FBarManager->InDestruction()) EnsureDefault();
}

void TdxBarManagerCategories::Insert(Integer index, const AnsiString& s) {
  if (!FMoving && index >= 0 && index < GetCount())
    for (Integer c = GetCount() - 1; c >= index; --c) RenumberItems(c, c + 1);
  inherited::Insert(index, s);
}

void TdxBarManagerCategories::Exchange(Integer index1, Integer index2) {
  if (index1 < 0 || index2 < 0 || index1 >= GetCount() || index2 >= GetCount()) {
    inherited::Exchange(index1, index2);
    return;
  }
  std::vector<TdxBarItem*> first, second;
  for (Integer i = 0; i < FBarManager->GetItemCount(); ++i) {
    TdxBarItem* item = FBarManager->GetItem(i);
    if (item->GetCategory() == index1) first.push_back(item);
    if (item->GetCategory() == index2) second.push_back(item);
  }
  // The items keep their places in the item list: only their category indexes change.
  for (TdxBarItem* item : first) item->StoreCategory(index2);
  for (TdxBarItem* item : second) item->StoreCategory(index1);
  inherited::Exchange(index1, index2);
}

void TdxBarManagerCategories::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex || curIndex < 0 || newIndex < 0 || curIndex >= GetCount() || newIndex >= GetCount())
    return;
  constexpr Integer kParked = -1000;
  RenumberItems(curIndex, kParked);
  if (curIndex < newIndex)
    for (Integer c = curIndex + 1; c <= newIndex; ++c) RenumberItems(c, c - 1);
  else
    for (Integer c = curIndex - 1; c >= newIndex; --c) RenumberItems(c, c + 1);
  RenumberItems(kParked, newIndex);
  FMoving = true;
  try {
    inherited::Move(curIndex, newIndex);
  } catch (...) {
    FMoving = false;
    throw;
  }
  FMoving = false;
}

void TdxBarManagerCategories::AddStrings(TStrings* strings) {
  // Another list's objects are not category data of this list (another manager's would be freed
  // twice, anything else read as category data): the categories come by name, with the settings
  // of a new category.
  // The names are taken first: the list given may be this one, which grows as they are added.
  std::vector<AnsiString> names;
  names.reserve(size_t(strings->GetCount()));
  for (Integer i = 0; i < strings->GetCount(); ++i) names.push_back(strings->Get(i));
  BeginUpdate();
  try {
    for (const AnsiString& name : names) Add(name);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TdxBarManagerCategories::Changed() {
  inherited::Changed();
  FBarManager->DesignerModified();
}

void TdxBarManagerCategories::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineProperty("ItemsVisibles", TReaderProc(this, &TdxBarManagerCategories::ReadItemsVisibles),
                        TWriterProc(this, &TdxBarManagerCategories::WriteItemsVisibles), true);
  filer->DefineProperty("Visibles", TReaderProc(this, &TdxBarManagerCategories::ReadVisibles),
                        TWriterProc(this, &TdxBarManagerCategories::WriteVisibles), true);
}

void TdxBarManagerCategories::ReadItemsVisibles(TReader* reader) {
  BeginUpdate();
  reader->ReadListBegin();
  for (Integer i = 0; !reader->EndOfList(); ++i) {
    const Integer value = reader->ReadInteger();
    if (i < GetCount() && value >= ivNever && value <= ivAlways)
      FBarManager->SetCategoryItemsVisible(i, TdxBarItemVisible(value));
  }
  reader->ReadListEnd();
  EndUpdate();
}

void TdxBarManagerCategories::WriteItemsVisibles(TWriter* writer) {
  writer->WriteListBegin();
  for (Integer i = 0; i < GetCount(); ++i) writer->WriteInteger(FBarManager->GetCategoryItemsVisible(i));
  writer->WriteListEnd();
}

void TdxBarManagerCategories::ReadVisibles(TReader* reader) {
  BeginUpdate();
  reader->ReadListBegin();
  for (Integer i = 0; !reader->EndOfList(); ++i) {
    const Boolean value = reader->ReadBoolean();
    if (i < GetCount()) FBarManager->SetCategoryVisible(i, value);
  }
  reader->ReadListEnd();
  EndUpdate();
}

void TdxBarManagerCategories::WriteVisibles(TWriter* writer) {
  writer->WriteListBegin();
  for (Integer i = 0; i < GetCount(); ++i) writer->WriteBoolean(FBarManager->GetCategoryVisible(i));
  writer->WriteListEnd();
}

TdxBarImageOptions::TdxBarImageOptions(TdxBarManager* barManager)
    : TdxBarPersistent(barManager), FFreeNotificator(new TcxFreeNotificator(nullptr)) {
  FFreeNotificator->SetOnFreeNotification(TcxFreeNotificationEvent(this, &TdxBarImageOptions::ImageListFreed));
  for (auto& link : FChangeLinks) link = new TChangeLink;
  UpdateGlyphSize();
}

TdxBarImageOptions::~TdxBarImageOptions() {
  for (Integer kind = 0; kind < kImageListCount; ++kind) {
    if (FImages[kind]) FImages[kind]->UnRegisterChanges(FChangeLinks[kind]);
    orv::Free(FChangeLinks[kind]);
  }
  orv::Free(FFreeNotificator);
}

void TdxBarImageOptions::SetImageListChangeHandler(Integer kind, const TNotifyEvent& handler) {
  FChangeLinks[kind]->SetOnChange(handler);
}

void TdxBarImageOptions::SetImageList(Integer kind, TCustomImageList* value) {
  if (FImages[kind] == value) return;
  if (TCustomImageList* old = FImages[kind]) {
    old->UnRegisterChanges(FChangeLinks[kind]);
    FImages[kind] = nullptr;
    // One list may serve several kinds: it stays watched while another kind still holds it, so
    // that its destruction clears that kind too.
    if (std::find(std::begin(FImages), std::end(FImages), old) == std::end(FImages))
      FFreeNotificator->RemoveSender(old);
  }
  FImages[kind] = value;
  if (value) {
    value->RegisterChanges(FChangeLinks[kind]);
    FFreeNotificator->AddSender(value);
  }
  if (const TNotifyEvent& handler = FChangeLinks[kind]->GetOnChange()) handler(this);
}

void TdxBarImageOptions::SetLargeImages(TCustomImageList* value) {
  if (FImages[kLarge] == value) return;
  SetImageList(kLarge, value);
  if (FLargeIcons && FUseLargeImagesForLargeIcons) GlyphSizeChanged();
}

void TdxBarImageOptions::ImageListFreed(TComponent* sender) {
  for (Integer kind = 0; kind < kImageListCount; ++kind)
    if (FImages[kind] == sender) {
      FImages[kind] = nullptr;
      if (const TNotifyEvent& handler = FChangeLinks[kind]->GetOnChange()) handler(this);
      // Large icons sized by the large images that went take their own size again.
      if (kind == kLarge && FLargeIcons && FUseLargeImagesForLargeIcons && FBarManager &&
          !FBarManager->InDestruction())
        GlyphSizeChanged();
    }
}

void TdxBarImageOptions::GlyphOptionsChanged() {
  if (FOnGlyphOptionsChanged) FOnGlyphOptionsChanged(this);
}

void TdxBarImageOptions::GlyphSizeChanged() {
  if (FOnGlyphSizeChanged) FOnGlyphSizeChanged(this);
}

void TdxBarImageOptions::SetImageListBkColor(TColor value) {
  if (FImageListBkColor == value) return;
  FImageListBkColor = value;
  GlyphOptionsChanged();
}

void TdxBarImageOptions::SetLargeIcons(Boolean value) {
  if (FLargeIcons == value) return;
  FLargeIcons = value;
  GlyphSizeChanged();
}

void TdxBarImageOptions::SetMakeDisabledImagesFaded(Boolean value) {
  if (FMakeDisabledImagesFaded == value) return;
  FMakeDisabledImagesFaded = value;
  GlyphOptionsChanged();
}

void TdxBarImageOptions::SetUseLargeImagesForLargeIcons(Boolean value) {
  if (FUseLargeImagesForLargeIcons == value) return;
  FUseLargeImagesForLargeIcons = value;
  GlyphOptionsChanged();
  // Large icons already on now take, or give up, the large images' size.
  if (FLargeIcons && GetLargeImages()) GlyphSizeChanged();
}

void TdxBarImageOptions::SetUseLeftBottomPixelAsTransparent(Boolean value) {
  if (FUseLeftBottomPixelAsTransparent == value) return;
  FUseLeftBottomPixelAsTransparent = value;
  GlyphOptionsChanged();
}

Boolean TdxBarImageOptions::IsLoading() const {
  for (TCustomImageList* list : FImages)
    if (list && list->GetComponentState().Contains(csLoading)) return true;
  return false;
}

void TdxBarImageOptions::UpdateGlyphSize() {
  if (!FLargeIcons)
    FGlyphSize = 16;
  else
    FGlyphSize = UseLargeImages() ? GetLargeImages()->GetWidth() : 32;
}

void TdxBarImageOptions::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TdxBarImageOptions*>(source);
  if (!other) {
    inherited::Assign(source);
    return;
  }
  SetDisabledImages(other->GetDisabledImages());
  SetDisabledLargeImages(other->GetDisabledLargeImages());
  SetHotImages(other->GetHotImages());
  SetImageListBkColor(other->GetImageListBkColor());
  SetImages(other->GetImages());
  SetLargeIcons(other->GetLargeIcons());
  SetLargeImages(other->GetLargeImages());
  SetMakeDisabledImagesFaded(other->GetMakeDisabledImagesFaded());
  FSmoothGlyphs = other->FSmoothGlyphs;
  FStretchGlyphs = other->FStretchGlyphs;
  SetUseLargeImagesForLargeIcons(other->GetUseLargeImagesForLargeIcons());
  SetUseLeftBottomPixelAsTransparent(other->GetUseLeftBottomPixelAsTransparent());
}

TdxBarBackgrounds::TdxBarBackgrounds(TdxBarManager* barManager)
    : TdxBarPersistent(barManager), FBar(new TBitmap), FSubMenu(new TBitmap) {
  FBar->SetOnChange(TNotifyEvent(this, &TdxBarBackgrounds::BarChanged));
}

TdxBarBackgrounds::~TdxBarBackgrounds() {
  orv::Free(FBar);
  orv::Free(FSubMenu);
}

void TdxBarBackgrounds::BarChanged(TObject* sender) {
  if (FBarManager && !FBarManager->InDestruction()) FBarManager->StyleChanged();
}

void TdxBarBackgrounds::SetBar(TBitmap* value) {
  const Boolean wasEmpty = FBar->GetEmpty();
  if (value) {
    FBar->Assign(value);
  } else {
    FBar->Assign(nullptr);
    if (!wasEmpty) BarChanged(FBar);
  }
}

void TdxBarBackgrounds::SetSubMenu(TBitmap* value) { FSubMenu->Assign(value); }

void TdxBarBackgrounds::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TdxBarBackgrounds*>(source)) {
    SetBar(other->GetBar());
    SetSubMenu(other->GetSubMenu());
  } else {
    inherited::Assign(source);
  }
}

// ==== The bar manager =========================================================================

TdxBarPainterClass dxBarSkinPainterClass = TdxBarStandardPainter::StaticClass();

// ---- The painter's metrics and style answers

Boolean TdxBarPainter::SupportsFading() { return Supports<IFadingPainter>(static_cast<TObject*>(this)) != nullptr; }

void TdxBarPainter::FillColorRect(TcxCanvas* canvas, const TRect& rect, TColor color) {
  canvas->FillRectWithColor(rect, color);
}

Integer TdxBarPainter::CalcTextHeight(TcxCanvas* canvas) { return canvas->TextHeight("Wg") + 6; }

Boolean TdxBarPainter::IsFlatOnNonWhiteFace() { return IsFlatStyle() && !IsWhiteButtonFace(); }

Integer TdxBarPainter::GetFloatingFrameWidth() { return GetSystemMetrics(SM_CXFRAME); }
Integer TdxBarPainter::GetFloatingFrameHeight() { return GetSystemMetrics(SM_CYFRAME); }

Integer TdxBarPainter::GetButtonArrowWidth(TdxBarManager* manager) {
  Integer width = manager->GetButtonArrowWidth();
  if (manager->GetLargeIcons()) width *= 2;
  // Always odd, so that the arrow has a middle column.
  return width % 2 == 0 ? width + 1 : width;
}

Integer TdxBarPainter::GetLargeButtonArrowWidth(TdxBarManager* manager) { return manager->GetLargeButtonArrowWidth(); }

void TdxBarPainter::GetDockedBorderMargins(TCustomdxBarControl* barControl, TRect& rect) {
  const Integer margin = GetDockedBorderMargin();
  rect = TRect{margin, margin, margin, margin};
}

Integer TdxBarPainter::GetSmallCaptionHeight() {
  NONCLIENTMETRICS metrics;
  return SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) ? metrics.iSmCaptionHeight : 0;
}

void TdxBarPainter::GetCaptionButtonSize(TSize& size) {
  const Integer side = GetSmallCaptionHeight();
  size = TSize{side, side};
}

void TdxBarPainter::GetSizeGripSize(TdxBarManager* manager, TSize& size) {
  // The looks that paint native backgrounds take the theme's grip while visual styles are on.
  if (UsesNativeBackground() && TdxBarXPPainter::GetThemedSizeGripSize(size)) return;
  size = TSize{GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
}

void TdxBarPainter::GetMenuContentOffsets(TCustomdxBarControl* subMenu, TRect& rect) {
  const Integer border = GetMenuInnerBorderWidth();
  rect = TRect{border, border, border, border};
}

void TdxBarPainter::ApplyLookAndFeel(TdxBarManager* manager, TcxLookAndFeel* lookAndFeel) {
  if (manager && lookAndFeel) manager->SetLookAndFeel(lookAndFeel);
}

TColor TdxBarPainter::GetEditDefaultColor(TdxBarItemControl* control) { return TColor(GetSysColor(COLOR_WINDOW)); }
TColor TdxBarPainter::GetEditTextDefaultColor() { return TColor(GetSysColor(COLOR_WINDOWTEXT)); }
TColor TdxBarPainter::GetEditDisabledTextColor() { return TColor(GetSysColor(COLOR_GRAYTEXT)); }
TColor TdxBarPainter::GetProgressColor() { return TColor(GetSysColor(COLOR_HIGHLIGHT)); }
HBRUSH TdxBarPainter::GetArrowItemBrush() { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNSHADOW + 1)); }

namespace {
// The manager carries the skinning mark from the start.
[[maybe_unused]] const Boolean kBarManagerSkinnable = (RegisterSkinnableClass(TdxBarManager::StaticClass()), true);
}  // namespace

namespace {

// Runs before the component exists, so that a refused owner leaves nothing behind.
TComponent* CheckedManagerOwner(TComponent* owner) {
  if (!owner && Application) owner = Application->GetMainForm();
  if (!dynamic_cast<TWinControl*>(owner))
    throw EdxException(GetLocalizedResourceString(&dxSBAR_BARMANAGERBADOWNER));
  if (GetBarManagerOwnedBy(owner))
    throw EdxException(GetLocalizedResourceString(&dxSBAR_BARMANAGERMORETHANONE));
  return owner;
}

// Each channel c raised by (255 - c) * percent / 100, rounded as MulDiv rounds.
COLORREF LightenColor(COLORREF color, Integer percent) {
  auto channel = [&](Integer c) { return Byte(c + MulDiv(255 - c, percent, 100)); };
  return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

COLORREF ScaleColor(COLORREF color, Integer numerator, Integer denominator) {
  auto channel = [&](Integer c) { return Byte(MulDiv(c, numerator, denominator)); };
  return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

}  // namespace

TdxBarManager::TdxBarManager(TComponent* owner) : TComponent(CheckedManagerOwner(owner)) {
  RegisterBarManager(this);
  FBackgrounds = new TdxBarBackgrounds(this);
  FLookAndFeel = new TcxLookAndFeel(this);
  FLookAndFeel->SetOnChanged(TcxLookAndFeelChangedEvent(this, &TdxBarManager::LookAndFeelChanged));
  StyleChanged();  // Style starts as bmsEnhanced: builds the painter
  FInternalItems = new TdxObjectList;
  FItemList = new TdxBarComponentList;
  // The category a new manager starts with is part of making it, not an edit: a form opened in
  // the designer is not reported changed for it.
  LockDesignerModified(true);
  FCategories = new TdxBarManagerCategories(this);
  LockDesignerModified(false, false);
  FBars = new TdxBars(this);
  FPopupMenuLinks = new TdxBarPopupMenuLinks(this);
  for (auto& handlers : FHandlers) handlers = new TcxEventHandlerCollection;
  FBarCaptionFont = new TFont;
  FEditFont = new TFont;
  FFont = new TFont;
  FFont->SetOnChange(TNotifyEvent(this, &TdxBarManager::FontChanged));
  FGroups = new TdxBarComponentList;
  FHelpButtonGlyph = new TBitmap;
  FHelpButtonGlyph->SetOnChange(TNotifyEvent(this, &TdxBarManager::HelpButtonGlyphChanged));
  FThemeNotificator = new TdxThemeChangedNotificator;
  FThemeNotificator->SetOnThemeChanged(TNotifyEvent(this, &TdxBarManager::ThemeChanged));
  RecalcRecentUseThreshold();
  SetUseSystemFont(true);
  CreateBrushes();
  AcquireOffice11Resources();
  FOffice11Acquired = true;
  FImageOptions = new TdxBarImageOptions(this);
  using Opt = TdxBarImageOptions;
  FImageOptions->SetImageListChangeHandler(Opt::kImages, TNotifyEvent(this, &TdxBarManager::ImagesChanged));
  FImageOptions->SetImageListChangeHandler(Opt::kDisabled, TNotifyEvent(this, &TdxBarManager::ImagesChanged));
  FImageOptions->SetImageListChangeHandler(Opt::kHot, TNotifyEvent(this, &TdxBarManager::HotImagesChanged));
  FImageOptions->SetImageListChangeHandler(Opt::kLarge, TNotifyEvent(this, &TdxBarManager::LargeImagesChanged));
  FImageOptions->SetImageListChangeHandler(Opt::kDisabledLarge,
                                           TNotifyEvent(this, &TdxBarManager::LargeImagesChanged));
  FImageOptions->SetOnGlyphOptionsChanged(TNotifyEvent(this, &TdxBarManager::GlyphOptionsChanged));
  FImageOptions->SetOnGlyphSizeChanged(TNotifyEvent(this, &TdxBarManager::GlyphSizeChanged));
  if (!IsDesigning()) FSnapshot = new TMemIniFile(AnsiString());
  // The four form-edge sites, made with the bars on a windowed owner (a form); empty, they take
  // no room.
  for (TdxBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom}) GetFormDockControl(this, style);
}

void TdxBarManager::BeforeDestruction() {
  Destroying();
  InvalidateObjectLinks(this);
  UnregisterBarManager(this);
  // No longer listed, the manager is not told of item controls that go from now on: it forgets
  // the one it keeps as selected, which its bars' windows would otherwise ask about as they go.
  FSelectedItem = nullptr;
  ForgetHintOf(this);
  // The entries of a closed "More Buttons" popup still know this manager.
  FreeClosedPopupEntries();
  SetCustomizingMode(false);
  orv::Free(FSnapshot);
  FSnapshot = nullptr;
  orv::Free(FImageOptions);
  FImageOptions = nullptr;
  orv::Free(FThemeNotificator);
  FThemeNotificator = nullptr;
  DestroyBrushes();
  if (FOffice11Acquired) ReleaseOffice11Resources();
  FOffice11Acquired = false;
  // The manager frees the bars, items and groups still listed, whoever owns them.
  while (!FPopupMenus.empty()) {
    TdxBarComponent* menu = FPopupMenus.back();
    FPopupMenus.pop_back();
    menu->Free();
  }
  while (FGroups->GetCount()) FGroups->Get(FGroups->GetCount() - 1)->Free();
  // A bar already going (whose own destruction ran the handler that frees this manager) only
  // leaves the list, and so its manager: its Free returns at once, and the rest of its
  // destruction must not reach this manager once it is gone.
  for (Integer i = FBars->GetCount() - 1; i >= 0; --i)
    if (TdxBar* bar = FBars->GetItem(i); bar->GetComponentState().Contains(csDestroying)) bar->SetCollection(nullptr);
  FBars->Clear();
  FMainMenuBar = nullptr;
  for (Integer i = FInternalItems->GetCount() - 1; i >= 0; --i) FInternalItems->Get(i)->Free();
  FInternalItems->Clear();
  // An item already going (whose own destruction ran the handler that frees this manager) is
  // only let go: its Free returns at once, and it must not reach this manager once it is gone.
  while (FItemList->GetCount()) {
    const Integer last = FItemList->GetCount() - 1;
    auto* item = static_cast<TdxBarComponent*>(FItemList->Get(last));  // the list takes only these
    if (item->GetComponentState().Contains(csDestroying)) {
      FItemList->Delete(last);
      item->RemoveChangeNotify(FItemList);
      item->SetBarManager(nullptr);
    } else {
      item->Free();
    }
  }
  FDockControls.clear();
  inherited::BeforeDestruction();
}

TdxBarManager::~TdxBarManager() {
  ReleaseObjectLink(FMouseTrackingBarLink);
  orv::Free(FLookAndFeel);
  orv::Free(FHelpButtonGlyph);
  orv::Free(FGroups);
  orv::Free(FFont);
  orv::Free(FEditFont);
  orv::Free(FBarCaptionFont);
  orv::Free(FBars);
  orv::Free(FPopupMenuLinks);
  for (auto* handlers : FHandlers) orv::Free(handlers);
  orv::Free(FInternalItems);
  orv::Free(FItemList);
  orv::Free(FCategories);
  orv::Free(FRestoringList);
  orv::Free(FBackgrounds);
  orv::Free(FPainter);
}

// ---- Queries

TWinControl* TdxBarManager::GetOwnerControl() const {
  return dynamic_cast<TWinControl*>(const_cast<TdxBarManager*>(this)->GetOwner());
}

TCustomForm* TdxBarManager::GetMainForm() const { return FindBarManagerForm(const_cast<TdxBarManager*>(this), fsoMainOnly); }

TdxBar* TdxBarManager::GetMainMenuBar() const {
  TCustomdxBarControl* control = FMainMenuBar ? FMainMenuBar->GetControl() : nullptr;
  if (control && gServices.IsBarControlVisible && !gServices.IsBarControlVisible(control)) return nullptr;
  return FMainMenuBar;
}

TCustomdxBarControl* TdxBarManager::GetMainMenuControl() const {
  return FMainMenuBar ? FMainMenuBar->GetControl() : nullptr;
}

TdxBarManagerStyle TdxBarManager::GetEffectiveStyle() const {
  if (FStyle != bmsUseLookAndFeel) return FStyle;
  if (FLookAndFeel->GetNativeStyle() && FThemeAvailable) return bmsXP;
  switch (FLookAndFeel->GetKind()) {
    case lfFlat: return bmsEnhanced;
    case lfStandard: return bmsStandard;
    case lfUltraFlat: return bmsFlat;
    default: return bmsOffice11;
  }
}

TdxBarManagerStyle TdxBarManager::GetPainterStyle() const {
  const TdxBarManagerStyle style = GetEffectiveStyle();
  return style == bmsXP && !FThemeAvailable ? bmsEnhanced : style;
}

TdxBarPainterClass TdxBarManager::GetPainterClass() {
  if (FStyle == bmsUseLookAndFeel && FLookAndFeel->GetSkinPainter() && !FLookAndFeel->GetNativeStyle())
    return dxBarSkinPainterClass;
  switch (GetPainterStyle()) {
    case bmsEnhanced: return TdxBarEnhancedPainter::StaticClass();
    case bmsFlat: return TdxBarFlatPainter::StaticClass();
    case bmsXP: return TdxBarXPPainter::StaticClass();
    case bmsOffice11: return TdxBarOffice11Painter::StaticClass();
    default: return TdxBarStandardPainter::StaticClass();
  }
}

Boolean TdxBarManager::UseRecentItems() const {
  return FMenusShowRecentItemsFirst && SupportsRecentItems() && !IsDesigning();
}

TdxBarItem* TdxBarManager::GetItem(Integer index) const {
  return index >= 0 && index < GetItemCount() ? static_cast<TdxBarItem*>(FItemList->Get(index)) : nullptr;
}

Integer TdxBarManager::GetBarCount() const { return FBars ? FBars->GetCount() : 0; }

TdxBar* TdxBarManager::GetBar(Integer index) const {
  return index >= 0 && index < GetBarCount() ? FBars->GetItem(index) : nullptr;
}

TdxBarGroup* TdxBarManager::GetGroup(Integer index) const {
  return index >= 0 && index < GetGroupCount() ? static_cast<TdxBarGroup*>(FGroups->Get(index)) : nullptr;
}

TdxBarDockControl* TdxBarManager::GetDockControl(Integer index) const {
  return index >= 0 && index < GetDockControlCount() ? FDockControls[index] : nullptr;
}

HWND TdxBarManager::GetParentHandle() const {
  // While customizing, the dialogs of the customization stand over its form.
  if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
      form && form->GetBarManager() == this && form->HandleAllocated())
    return form->GetHandle();
  if (Application) {
    HWND appWindow = Application->GetHandle();
    if (appWindow && IsWindowVisible(appWindow)) return appWindow;
  }
  TWinControl* owner = GetOwnerControl();
  return owner ? owner->GetHandle() : nullptr;
}

Boolean TdxBarManager::IsDragging() const {
  TdxBarDragInfo* drag = GetActiveBarDrag();
  return drag && drag->GetBarManager() == this;
}

Boolean TdxBarManager::IsAnotherManagerCustomizing() const {
  TdxBarManager* customizing = dxBarManagerList()->GetCustomizingManager();
  return customizing && customizing != this;
}

// ---- Lookups

TdxBarItem* TdxBarManager::GetItemByName(const AnsiString& name) const {
  // Items made at run time have no name; an empty name (a link stored without its item's name)
  // must not pick the first of them.
  if (name.empty()) return nullptr;
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (SameText(GetItem(i)->GetName(), name)) return GetItem(i);
  return nullptr;
}

TdxBar* TdxBarManager::GetBarByName(const AnsiString& name) const {
  for (Integer i = 0; i < GetBarCount(); ++i)
    if (GetBar(i)->GetName() == name) return GetBar(i);
  return nullptr;
}

TdxBar* TdxBarManager::GetBarByCaption(const AnsiString& caption) const {
  for (Integer i = 0; i < GetBarCount(); ++i)
    if (GetBar(i)->GetCaption() == caption) return GetBar(i);
  return nullptr;
}

void TdxBarManager::GetItemsByCategory(Integer category, TList* list) {
  list->Clear();
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TdxBarItem* item = GetItem(i);
    if (item->GetCategory() != category) continue;
    if (IsDesigning()) {
      list->Add(item);
      continue;
    }
    if (item->IsHiddenFromCategory()) continue;
    const TdxBarItemVisible visible = item->GetVisible();
    if ((visible == ivAlways && (item->CanBeVisible() || FIsCustomizing)) ||
        (visible == ivInCustomizing && FIsCustomizing))
      list->Add(item);
  }
}

Integer TdxBarManager::GetRealCategoryIndex(Integer index) {
  if (IsDesigning()) return index;
  for (Integer i = 0; i < FCategories->GetCount(); ++i)
    if (GetCategoryVisible(i) && index-- == 0) return i;
  return -1;
}

// ---- Naming

AnsiString TdxBarManager::GetUniqueBarCaption(const AnsiString& prefix) const {
  for (Integer n = 1;; ++n) {
    const AnsiString caption = prefix + IntToStr(n);
    if (!GetBarByCaption(caption)) return caption;
  }
}

AnsiString TdxBarManager::GetUniqueBarName(const AnsiString& prefix) {
  AnsiString name;
  TComponent* owner = GetOwner();
  const auto isFree = [&](const AnsiString& candidate) {
    return !candidate.empty() && !GetBarByName(candidate) && !(owner && owner->FindComponent(candidate));
  };
  // A designer's name that is already taken would fail as the bar's name: counted instead.
  if (IsDesigning() && !IsLoading() && FDesigner && FDesigner->MakeUniqueName(prefix, name) && isFree(name))
    return name;
  for (Integer n = 1;; ++n) {
    name = prefix + IntToStr(n);
    if (isFree(name)) return name;
  }
}

AnsiString TdxBarManager::GetUniqueItemName(TClass itemClass) {
  const AnsiString prefix = AnsiString(itemClass->ClassName()).substr(1);
  AnsiString name;
  if (IsDesigning() && FDesigner && FDesigner->MakeUniqueName(prefix, name)) return name;
  TComponent* owner = GetOwner();
  for (Integer n = 1;; ++n) {
    name = prefix + IntToStr(n);
    if (!GetItemByName(name) && !(owner && owner->FindComponent(name))) return name;
  }
}

// ---- Changes

void TdxBarManager::AddItem(TdxBarItem* item) {
  if (!item || FItemList->IndexOf(item) >= 0) return;
  if (TdxBarManager* previous = item->GetBarManager(); previous && previous != this) previous->FItemList->Remove(item);
  item->SetBarManager(this);
  FItemList->Add(item);
}

void TdxBarManager::AddGroupToList(TdxBarGroup* group) {
  if (!group || FGroups->IndexOf(group) >= 0) return;
  group->SetBarManager(this);
  FGroups->Add(group);
}

TdxBarGroup* TdxBarManager::AddGroup() {
  auto* group = new TdxBarGroup(GetOwner());
  AddGroupToList(group);
  return group;
}

void TdxBarManager::RenameToolbar(TdxBar* bar) {
  if (!bar) return;
  AnsiString caption = bar->GetCaption();
  if (ShowNameEditor(caption, 0, 1, bar, this)) bar->SetCaption(caption);
}

void TdxBarManager::ResetToolbar(TdxBar* bar) {
  if (bar && bar->CanReset()) bar->ResetWithConfirmation();
}

TdxBar* TdxBarManager::AddToolbar(Boolean mainMenu, Boolean askName) {
  AnsiString caption = GetUniqueBarCaption(GetLocalizedResourceString(&dxSBAR_TOOLBARNEWNAME));
  // The name is settled before anything changes: the toolbar is made under it, and a cancel
  // leaves the bars as they were.
  if (askName && !ShowNameEditor(caption, 0, 0, nullptr, this)) return nullptr;
  TdxBar* bar = nullptr;
  BeginUpdate();
  try {
    FBars->BeginUpdate();
    bar = FBars->Add();
    bar->SetCaption(caption);
    if (TWinControl* owner = GetOwnerControl()) {
      const TRect area = GetWorkAreaAtPoint(TPoint{owner->GetLeft(), owner->GetTop()});
      Integer left = owner->GetLeft() - 50;
      if (left < area.Left) left = owner->GetLeft() + owner->GetWidth() + 10;
      bar->SetFloatLeft(left);
      bar->SetFloatTop(owner->GetTop() < area.Top ? area.Top + 10 : owner->GetTop());
    }
    bar->SetDockingStyle(dsTop);
    if (mainMenu) {
      bar->SetRow(0);
      bar->SetIsMainMenu(true);
      bar->SetVisible(true);
    } else {
      // A new last row of the top site: the bars already there, the main menu first, stay put.
      // Under a lock the site has not laid out the bars shown for it yet, nor those docked to it
      // from a floating window or another side (still in their old rows); each of them still
      // takes a row, in the order added, so the new bar comes after them too.
      TdxDockControl* top = FBars->GetDockControl(dsTop);
      Integer row = top ? top->GetRowCount() : 0;
      for (Integer i = 0; i < GetBarCount(); ++i) {
        TdxBar* other = GetBar(i);
        const TdxDockRow* placed = other->GetDockRow();
        if (other != bar && other->GetVisible() && (!placed || placed->GetDockControl() != top) &&
            !other->GetMergeTarget() && other->GetDockingStyle() == dsTop && other->GetRealDockControl() == top)
          ++row;
      }
      bar->SetRow(row);
      // Alone in that row when its window is placed.
      bar->SetOneOnRow(true);
      bar->SetVisible(true);
    }
    FBars->EndUpdate();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // The flag only served the placement: once the toolbar stands in its new row it is cleared
  // again (the row sets it anew whenever its bars change). Under the caller's own update lock the
  // window, and with it the row, comes only when that lock ends, placed by Row and this flag; it
  // stays set then, or the toolbar would be put into the last row there is.
  if (bar && !mainMenu && bar->GetDockRow()) bar->SetOneOnRow(false);
  // The new toolbar becomes the only selected object of the design selection.
  if (bar) GetBarDesignController()->SelectPersistent(bar, 2);
  return bar;
}

void TdxBarManager::MoveItem(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex || curIndex < 0 || newIndex < 0 || curIndex >= GetItemCount() ||
      newIndex >= GetItemCount())
    return;
  FItemList->Move(curIndex, newIndex);
  DesignerModified();
}

void TdxBarManager::SetCustomizingMode(Boolean value) {
  if (FIsCustomizing == value) return;
  // One customization form in the process: another manager's stays open, this one stays out.
  if (value && GetActiveCustomizationForm()) return;
  // Open menus close first; the flag itself stops shortcuts and hints.
  if (ActiveBarControl() && gServices.CloseActiveBarControls) gServices.CloseActiveBarControls();
  if (value) HideHint();
  FIsCustomizing = value;
  // Every shown list follows the customizing state (items visible only while customizing).
  for (Integer i = 0; i < GetBarCount(); ++i) GetBar(i)->GetLinks()->RefreshLists();
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (TdxBarItemLinks* links = GetItem(i)->GetItemLinks(); links && links->GetBarManager() == this)
      links->RefreshLists();
  for (TdxBarComponent* component : std::vector<TdxBarComponent*>(FPopupMenus))
    if (auto* menu = dynamic_cast<TdxBarCustomPopupMenu*>(component)) menu->GetLinks()->RefreshLists();
  // The user customizes the bars as designed: merges are taken apart meanwhile, and made again
  // once the form is gone and the program was told so.
  if (value) {
    UnmergeAll();
    ShowCustomizationForm(this, true);
  } else {
    ShowCustomizationForm(this, false);
    RemergeAll();
  }
  // The bar windows show the links of the new state (items shown only while customizing come
  // and go) and take or leave their customizing look.
  RebuildBarControls();
}

void TdxBarManager::DisableToolbars() {
  for (Integer i = 0; i < GetBarCount(); ++i) {
    TdxBar* bar = GetBar(i);
    TCustomdxBarControl* control = bar->GetControl();
    if (control && bar->GetDockingStyle() == dsNone && control->HandleAllocated())
      DisableWindowAndRemember(&FDisabledToolbars, control->GetHandle());
  }
}

void TdxBarManager::EnableToolbars() {
  std::vector<HWND> windows;
  windows.swap(FDisabledToolbars);
  ReenableWindows(&windows);
}

void TdxBarManager::UnmergeAll() {
  // The bars of this manager merged into another bar of it come back into view afterwards.
  std::vector<TdxBar*> ownMerged;
  for (Integer i = 0; i < GetBarCount(); ++i)
    if (TdxBar* target = GetBar(i)->GetMergeTarget(); target && target->GetBarManager() == this)
      ownMerged.push_back(GetBar(i));
  for (Integer i = GetBarCount() - 1; i >= 0; --i) {
    if (i >= GetBarCount()) continue;
    TdxBar* bar = GetBar(i);
    bar->SaveMerges();
    bar->UnmergeAllOf(nullptr, false);
  }
  for (TdxBar* bar : ownMerged)
    if (FBars->IndexOf(bar) >= 0) bar->SetVisibleKeepingMDIBounds(bar->GetVisibleBeforeMerge());
}

void TdxBarManager::RemergeAll() {
  for (Integer i = 0; i < GetBarCount(); ++i) GetBar(i)->RestoreMerges();
}

void TdxBarManager::SetSelectedItem(TdxBarItemControl* value) {
  TdxBarItemControl* old = FSelectedItem;
  TCustomdxBarControl* window = old ? old->GetParent() : nullptr;
  // A window whose selected control opened the menu the new selection lies in keeps it: that
  // control stays selected while its menu is open, as outside customizing.
  Boolean opensNewWindow = false;
  TCustomdxBarControl* parent = value && value->GetParent() ? value->GetParent()->GetParentBarControl() : nullptr;
  for (; window && parent && !opensNewWindow; parent = parent->GetParentBarControl()) opensNewWindow = parent == window;
  // While customizing one link of all the bars is selected: a window that held the selection
  // lets it go when another window takes it (or nothing is selected any more). An item drag
  // opens and closes the menus under it itself and keeps them open until the drop.
  if (IsCustomizing() && old != value && window && TCustomdxBarControl::IsAlive(window) &&
      (!value || value->GetParent() != window) && !opensNewWindow && !GetActiveBarDrag()) {
    if (dynamic_cast<TdxBarCustomizingPopup*>(window)) {
      // The link menu only stops showing it.
      if (window->GetSelectedItemControl() == old) {
        window->ClearSelectedLink();
        window->RepaintItemControl(old);
      }
    } else {
      orv::TObjectLinkGuard alive(value);
      window->SetSelectedItemControl(nullptr);
      if (value && !alive.Alive()) value = nullptr;
    }
  }
  StoreSelectedItem(value);
}

void TdxBarManager::PostMouseMoveToBar(TCustomdxBarControl* control) {
  POINT cursor{};
  if (!GetCursorPos(&cursor)) return;
  const HWND window = FindDeepestWindowAtPoint(TPoint{cursor.X, cursor.Y});
  auto* target = dynamic_cast<TCustomdxBarControl*>(FindControl(window));
  if (!target || (control && target != control)) return;
  // While the keys move the selection (out of one toolbar into another under the pointer, which
  // may belong to another manager), the bar under the pointer takes up its hot tracking at once: the posted move must not take the
  // selection the keys are about to give it.
  if (IsSelectionChangeLocked()) {
    orv::TObjectLinkGuard alive(target);
    target->TakeUpRestingPointer();
    if (!alive.Alive() || !IsWindow(window)) return;
  }
  ::ScreenToClient(window, &cursor);
  PostMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.X, cursor.Y));
}

TCustomdxBarControl* TdxBarManager::GetMouseTrackingBarControl() const {
  return FMouseTrackingBarLink ? dynamic_cast<TCustomdxBarControl*>(FMouseTrackingBarLink->Ref) : nullptr;
}

void TdxBarManager::BeginBarMouseTracking(TCustomdxBarControl* control) {
  orv::TObjectLinkGuard alive(control);
  TCustomdxBarControl* previous = GetMouseTrackingBarControl();
  if (previous && previous != control) previous->MouseLeave();
  if (!alive.Alive()) return;
  ReleaseObjectLink(FMouseTrackingBarLink);
  FMouseTrackingBarLink = CreateObjectLink(control);
  if (!control || !control->HandleAllocated()) return;
  // The whole window is watched, its frame too, in the window's client coordinates.
  RECT window{};
  GetWindowRect(control->GetHandle(), &window);
  const TPoint topLeft = control->ScreenToClient(TPoint{window.Left, window.Top});
  const TPoint bottomRight = control->ScreenToClient(TPoint{window.Right, window.Bottom});
  StartMouseTracking(control, TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y}, control);
}

void TdxBarManager::EndBarMouseTracking(TCustomdxBarControl* control) {
  if (!control || GetMouseTrackingBarControl() != control) return;
  ReleaseObjectLink(FMouseTrackingBarLink);
  StopMouseTracking(control);
}

void TdxBarManager::AddDockControl(TdxBarDockControl* dockControl) {
  if (!dockControl) return;
  // A dock site unregisters itself (RemoveDockControl) when it goes.
  FDockControls.push_back(dockControl);
}

void TdxBarManager::RemoveDockControl(TdxBarDockControl* dockControl) {
  // A site that leaves while its drawing is held draws again.
  if (FDockSitesRedrawOff && dockControl && dockControl->GetVisible() && dockControl->HandleAllocated() &&
      !dockControl->GetComponentState().Contains(csDestroying))
    SendMessage(dockControl->GetHandle(), WM_SETREDRAW, 1, 0);
  // Every bar forgets the site, and those docked in it are hidden.
  if (dockControl && !InDestruction()) {
    std::vector<TdxBar*> bars;
    for (Integer i = 0; i < GetBarCount(); ++i) bars.push_back(GetBar(i));
    // A bar freed by an event of one hidden before it is skipped.
    std::vector<TcxObjectLink*> links;
    for (TdxBar* bar : bars) links.push_back(CreateObjectLink(bar));
    for (size_t i = 0; i < bars.size(); ++i)
      if (links[i]->Ref) bars[i]->DockControlRemoved(dockControl);
    for (TcxObjectLink*& link : links) ReleaseObjectLink(link);
  }
  FDockControls.erase(std::remove(FDockControls.begin(), FDockControls.end(), dockControl), FDockControls.end());
  for (TdxBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom})
    if (FBars->GetDockControl(style) == dockControl) FBars->SetDockControl(style, nullptr);
  if (dockControl && !dockControl->GetComponentState().Contains(csDestroying)) dockControl->SetParentColor(true);
}

TdxBarComponent* TdxBarManager::GetPopupMenu(Integer index) const {
  return index >= 0 && index < GetPopupMenuCount() ? FPopupMenus[index] : nullptr;
}

void TdxBarManager::AddPopupMenu(TdxBarComponent* popupMenu) {
  if (popupMenu && std::find(FPopupMenus.begin(), FPopupMenus.end(), popupMenu) == FPopupMenus.end()) {
    FPopupMenus.push_back(popupMenu);
    popupMenu->FreeNotification(this);
  }
}

void TdxBarManager::RemovePopupMenu(TdxBarComponent* popupMenu) {
  FPopupMenus.erase(std::remove(FPopupMenus.begin(), FPopupMenus.end(), popupMenu), FPopupMenus.end());
}

void TdxBarManager::AddRestoringBar(TdxBar* bar) {
  if (!FRestoringList) FRestoringList = new TdxObjectList;
  FRestoringList->AddUnique(bar);
}

Boolean TdxBarManager::IsBarRestoring(TdxBar* bar) const { return FRestoringList && FRestoringList->IndexOf(bar) >= 0; }

void TdxBarManager::ShowRestoredBars() {
  if (!FRestoringList) return;
  // Last to first; a bar whose dock site still has no window keeps waiting. Showing a bar can
  // change the list (a handler hides or frees bars), so it is read afresh each time.
  for (Integer i = FRestoringList->GetCount() - 1; FRestoringList && i >= 0; --i) {
    if (i >= FRestoringList->GetCount()) continue;
    auto* bar = static_cast<TdxBar*>(FRestoringList->Get(i));
    TdxDockControl* site = bar->GetDockingStyle() != dsNone ? bar->GetRealDockControl() : nullptr;
    if (site && !site->HandleAllocated()) continue;
    FRestoringList->Delete(i);
    bar->SetVisible(true);
  }
  if (FRestoringList && !FRestoringList->GetCount()) {
    orv::Free(FRestoringList);
    FRestoringList = nullptr;
  }
}

// ---- Categories

TdxBarItemVisible TdxBarManager::GetCategoryItemsVisible(Integer index) {
  if (index < 0 || index >= FCategories->GetCount()) return ivNever;
  TdxBarCategoryData* data = FCategories->FindData(index);
  return data ? data->ItemsVisible : ivAlways;
}

void TdxBarManager::SetCategoryItemsVisible(Integer index, TdxBarItemVisible value) {
  if (index < 0 || index >= FCategories->GetCount()) return;
  const TdxBarItemVisible old = GetCategoryItemsVisible(index);
  TdxBarCategoryData* data = FCategories->GetData(index);
  if (IsLoading()) {
    data->LoadedItemsVisible = value;
    data->HasLoadedItemsVisible = true;
    return;
  }
  data->ItemsVisible = value;
  if (!IsDesigning()) {
    // With AutoHideEmptyBars a bar left without links by this change hides, and a bar hidden so
    // shows again once it has links.
    std::vector<TdxBar*> emptyBefore;
    if (FAutoHideEmptyBars)
      for (Integer i = 0; i < GetBarCount(); ++i)
        if (GetBar(i)->GetLinks()->GetVisibleItemCount() == 0) emptyBefore.push_back(GetBar(i));
    BeginUpdate();
    try {
      if (value == ivAlways) {
        for (Integer i = GetItemCount() - 1; i >= 0; --i)
          if (TdxBarItem* item = GetItem(i); item->GetCategory() == index && item->GetVisible() == old)
            item->SetVisible(value);
      } else {
        for (Integer i = 0; i < GetItemCount(); ++i)
          if (TdxBarItem* item = GetItem(i); item->GetCategory() == index && item->GetVisible() == old)
            item->SetVisible(value);
      }
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    if (FAutoHideEmptyBars) {
      for (Integer i = 0; i < GetBarCount(); ++i) {
        TdxBar* bar = GetBar(i);
        const Boolean empty = bar->GetLinks()->GetVisibleItemCount() == 0;
        const Boolean wasEmpty = std::find(emptyBefore.begin(), emptyBefore.end(), bar) != emptyBefore.end();
        if (value == ivNever && empty && !wasEmpty && bar->GetVisible()) {
          bar->SetVisible(false);
          bar->SetHiddenBecauseEmpty(true);
        } else if (value == ivAlways && !empty && bar->GetHiddenBecauseEmpty()) {
          bar->SetVisible(true);
          bar->SetHiddenBecauseEmpty(false);
        }
      }
    }
  }
  if (old != value) DesignerModified();
}

Boolean TdxBarManager::GetCategoryVisible(Integer index) {
  if (index < 0 || index >= FCategories->GetCount()) return false;
  TdxBarCategoryData* data = FCategories->FindData(index);
  return data ? data->Visible : true;
}

void TdxBarManager::SetCategoryVisible(Integer index, Boolean value) {
  if (index < 0 || index >= FCategories->GetCount() || GetCategoryVisible(index) == value) return;
  FCategories->GetData(index)->Visible = value;
  DesignerModified();
  // At run time an open customization form lists only the visible categories.
  if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm())
    if (form->GetBarManager() == this) form->CategoryVisibleChanged();
}

// ---- Update lock

void TdxBarManager::BeginUpdate() {
  if (FLockUpdate++ == 0 && !InDestruction()) SetDockSitesRedraw(false);
}

void TdxBarManager::EndUpdate() {
  if (FLockUpdate <= 0) return;
  if (--FLockUpdate > 0) return;
  if (InDestruction())
    SetDockSitesRedraw(true);
  else
    UpdateBars();
}

void TdxBarManager::EndUpdateNoRealign() {
  if (FLockUpdate > 0 && --FLockUpdate == 0) SetDockSitesRedraw(true);
}

void TdxBarManager::SetDockSitesRedraw(Boolean redraw) {
  if (redraw != FDockSitesRedrawOff || !FBars) return;
  FDockSitesRedrawOff = !redraw;
  ForEachDockSite([redraw](TdxDockControl* site) {
    // A hidden site keeps its window hidden: turning drawing on would show it.
    if (!site->GetVisible() || !site->HandleAllocated() || site->GetComponentState().Contains(csDestroying)) return;
    SendMessage(site->GetHandle(), WM_SETREDRAW, redraw ? 1 : 0, 0);
    // What changed meanwhile was not drawn: the site and its bars paint once as they stand now.
    if (redraw)
      RedrawWindow(site->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  });
}

void TdxBarManager::UpdateBars(Boolean realignChanged) {
  if (!IsUpdateLocked()) SetDockSitesRedraw(true);
  if (TdxBarSubMenuControl* changed = FChangedSubMenu; changed && !IsUpdateLocked()) {
    FChangedSubMenu = nullptr;
    if (TCustomdxBarControl::IsAlive(changed)) changed->Repaint();
  }
  ++FRealignCount;
  // The bars marked changed under the lock make their controls anew; the others keep them.
  UpdateBarControls(this);
  if (realignChanged)
    for (Integer i = 0; i < GetBarCount(); ++i) GetBar(i)->SetChanged(false);
  if (gServices.RealignBars) gServices.RealignBars(this);
}

// ---- Design support

void TdxBarManager::DesignerModified() {
  if (IsLoading() || FApplyingLoadedValues || InDestruction()) return;
  if (FDesignerModifiedLock > 0) {
    FDesignerModifiedDue = true;
    return;
  }
  FModified = true;
  if (IsDesigning() && !GetComponentState().Contains(csUpdating) && !GetComponentState().Contains(csWriting) &&
      !FRestoringBars && !(FImageOptions && FImageOptions->IsLoading()))
    cxDesignController()->NotifyDesignerModified(FindBarManagerForm(this, fsoAnyForm));
}

void TdxBarManager::LockDesignerModified(Boolean lock, Boolean notify) {
  if (lock) {
    if (FDesignerModifiedLock++ == 0) FDesignerModifiedDue = false;
    return;
  }
  if (FDesignerModifiedLock > 0 && --FDesignerModifiedLock == 0 && notify && FDesignerModifiedDue) {
    FDesignerModifiedDue = false;
    DesignerModified();
  }
}

void TdxBarManager::GetSelectedComponents(TList* list) {
  list->Clear();
  if (!FDesigner) return;
  TList selection;
  FDesigner->FillSelection(&selection);
  for (Integer i = 0; i < selection.GetCount(); ++i) {
    auto* object = static_cast<TPersistent*>(selection.Get(i));
    if (FDesigner->GetSelectionState(object) == 1) list->Add(object);
  }
}

Boolean TdxBarManager::AllowsDeletion(TComponent* component) {
  return FDesigner ? FDesigner->AllowsDeletion(component) : true;
}
void TdxBarManager::FillSelection(TList* list) {
  if (FDesigner) FDesigner->FillSelection(list);
}
Integer TdxBarManager::GetSelectionState(TPersistent* object) {
  return FDesigner ? FDesigner->GetSelectionState(object) : 0;
}
Boolean TdxBarManager::IsSelectedObject(TPersistent* object) { return GetSelectionState(object) == 1; }
void TdxBarManager::ChangeSelection(TPersistent* object, Integer operation) {
  if (FDesigner) FDesigner->ChangeSelection(object, operation);
}
void TdxBarManager::ReplaceSelection(TList* list) {
  if (FDesigner) FDesigner->ReplaceSelection(list);
}
void TdxBarManager::EditItem(TdxBarItem* item) {
  if (FDesigner) FDesigner->EditItem(item);
}
Boolean TdxBarManager::MakeUniqueName(const AnsiString& prefix, AnsiString& name) {
  return FDesigner && FDesigner->MakeUniqueName(prefix, name);
}

// ---- Events

void TdxBarManager::DoClickItem(TdxBarItem* item) {
  if (FOnClickItem) FOnClickItem(this, item);
}

Boolean TdxBarManager::CanDock(TdxBar* bar, TdxBarDockingStyle style, TdxDockControl* dockControl) {
  Boolean result = !bar->GetNotDocking().Contains(style);
  if (result) {
    Boolean defaultSite = !dockControl;
    for (TdxBarDockingStyle s : {dsLeft, dsTop, dsRight, dsBottom})
      if (reinterpret_cast<void*>(FBars->GetDockControl(s)) == reinterpret_cast<void*>(dockControl))
        defaultSite = true;
    // A site the user placed answers for itself (it may refuse all toolbars, or one whose
    // window holds it); the form's edges follow the manager's own refusals.
    if (defaultSite)
      result = !FNotDocking.Contains(style);
    else
      result = dockControl->CanDockBar(bar);
  }
  if (FOnDocking) FOnDocking(bar, style, dockControl, result);
  return result;
}

void TdxBarManager::DoBarAfterReset(TdxBar* bar) {
  if (FOnBarAfterReset) FOnBarAfterReset(this, bar);
}
void TdxBarManager::DoBarBeforeReset(TdxBar* bar) {
  if (FOnBarBeforeReset) FOnBarBeforeReset(this, bar);
}
void TdxBarManager::DoBarClose(TdxBar* bar) {
  if (FOnBarClose) FOnBarClose(this, bar);
}
void TdxBarManager::DoBarAdd(TdxBar* bar) {
  if (FOnBarAdd) FOnBarAdd(this, bar);
}

void TdxBarManager::DoBarDelete(TdxBar* bar) {
  if (FOnBarDelete) FOnBarDelete(this, bar);
}

void TdxBarManager::DoBarVisibleChange(TdxBar* bar) {
  if (FOnBarVisibleChange) FOnBarVisibleChange(this, bar);
}

void TdxBarManager::RemoveRestoringBar(TdxBar* bar) {
  if (!FRestoringList) return;
  FRestoringList->Remove(bar);
  if (FRestoringList->GetCount() == 0) {
    orv::Free(FRestoringList);
    FRestoringList = nullptr;
  }
}

void TdxBarManager::DoBarDockingStyleChange(TdxBar* bar) {
  if (FApplyingLoadedValues) return;
  // The program's handler may free the bar (or this manager, and so the bar).
  orv::TObjectLinkGuard barAlive(bar);
  if (FOnBarDockingStyleChange) FOnBarDockingStyleChange(this, bar);
  if (barAlive.Alive()) bar->SetChanged(true);
}
void TdxBarManager::DoItemLinkChange(TdxBarItemLink* link) {
  if (!IsLoading() && FOnItemLinkChange) FOnItemLinkChange(this, link);
}
void TdxBarManager::DoCloseButtonClick() { ::FireNotifyEvent(this, FOnCloseButtonClick); }
void TdxBarManager::DoHelpButtonClick() { ::FireNotifyEvent(this, FOnHelpButtonClick); }
void TdxBarManager::DoMergeItemLink(TdxBarItemLinks* dst, TdxBarItemLinks* src, TdxBarItemLink* srcLink,
                                    TdxBarItemMergeKind kind, Integer& mergeIndex) {
  if (FOnMergeItemLink) FOnMergeItemLink(this, dst, src, srcLink, kind, mergeIndex);
}
void TdxBarManager::DoShowCustomizingPopup(TdxBarItemLinks* links) {
  if (FOnShowCustomizingPopup) FOnShowCustomizingPopup(this, links);
}
void TdxBarManager::DoShowToolbarsPopup(TdxBarItemLinks* links) {
  if (FOnShowToolbarsPopup) FOnShowToolbarsPopup(this, links);
}

// ---- Style, painter, brushes and fonts

void TdxBarManager::StyleChanged() {
  FChangingStyle = true;
  FThemeAvailable = IsVisualStyleActive(TdxThemedObjectKinds{totToolBar});
  TdxBarPainter* old = FPainter;
  FPainter = GetPainterClass().Create(FLookAndFeel->GetSkinPainter());
  FPainter->SetBarManager(this);
  orv::Free(old);
  FChangingStyle = false;
  // The bar windows' kept backgrounds are of the old look or the old theme: they are drawn anew.
  for (Integer i = 0; i < GetBarCount(); ++i)
    if (TCustomdxBarControl* window = GetBar(i)->GetControl()) window->ResetBackgroundCache();
  // The bar windows measure, frame and paint themselves again with the new painter.
  UpdateBarControls(this);
  // The dock sites' kept pictures are of the old look or the old theme: they are drawn anew.
  ForEachDockSite([](TdxDockControl* site) {
    site->ResetBackgroundCache();
    if (site->HandleAllocated()) site->Invalidate();
  });
  // An open customization form takes the new look (painter, options panel, list colours). Only
  // the customized manager's: the form's own inner manager follows it and must not refresh
  // the form again.
  if (IsCustomizing()) RefreshCustomizationFormStyle();
}

void TdxBarManager::SetShowHelpButton(Boolean value) {
  if (FShowHelpButton == value) return;
  FShowHelpButton = value;
  if (IsCustomizing()) RefreshCustomizationFormHelpButton();
}

void TdxBarManager::HelpButtonGlyphChanged(TObject* sender) {
  if (IsCustomizing()) RefreshCustomizationFormHelpButton();
}

void TdxBarManager::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changed) {
  if (!InDestruction()) StyleChanged();
}

void TdxBarManager::ThemeChanged(TObject* sender) {
  if (!InDestruction()) StyleChanged();
}

void TdxBarManager::AssignLookAndFeelFromStyle(TcxLookAndFeel* lookAndFeel) {
  lookAndFeel->ResetAssignedValues();
  lookAndFeel->SetSkinName(AnsiString());
  if (FStyle == bmsUseLookAndFeel && FLookAndFeel->GetSkinPainter() && !FLookAndFeel->GetNativeStyle()) {
    lookAndFeel->Assign(FLookAndFeel);
    return;
  }
  switch (GetPainterStyle()) {
    case bmsFlat: lookAndFeel->AssignStyleId(2); break;
    case bmsXP: lookAndFeel->AssignStyleId(3); break;
    case bmsOffice11: lookAndFeel->AssignStyleId(4); break;
    default: lookAndFeel->AssignStyleId(0); break;
  }
}

void TdxBarManager::CreateBrushes() {
  // Our screens show every colour, so the nearest screen colour is the colour itself.
  FFlatBrushes[0] = CreateSolidBrush(ScaleColor(ColorToRGB(clBtnShadow), 8, 10));
  FFlatBrushes[1] = CreateSolidBrush(LightenColor(ColorToRGB(clBtnFace), 16));
  FFlatBrushes[2] = CreateSolidBrush(MixSystemColors(11, 9, 73));
  FFlatBrushes[3] = CreateSolidBrush(MixSystemColors(14, 44, 40));
  FFlatBrushes[4] = CreateSolidBrush(MixSystemColors(-2, 30, 72));
  if (FThemeAvailable) {
    // The theme's toolbar fill colour (property 3802).
    COLORREF color = 0;
    if (GetThemeColor(GetThemeHandle(totToolBar), 0, 0, 3802, color) == S_OK)
      FThemedToolbarBrush = CreateSolidBrush(color);
  }
}

void TdxBarManager::DestroyBrushes() {
  for (auto& brush : FFlatBrushes) {
    if (brush) DeleteObject(brush);
    brush = nullptr;
  }
  if (FThemedToolbarBrush) DeleteObject(FThemedToolbarBrush);
  FThemedToolbarBrush = nullptr;
}

void TdxBarManager::RecalcRecentUseThreshold() {
  if (FMostRecentItemsPercents >= 100) {
    FRecentUseThreshold = 0;
    return;
  }
  Integer n = 1;
  while (n * (100 - FMostRecentItemsPercents) / 100 <= 0) ++n;
  FRecentUseThreshold = n;
}

void TdxBarManager::ApplySystemFont() {
  NONCLIENTMETRICS metrics;
  if (!SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return;
  const Boolean wasInternal = FInternalFontChange;
  FInternalFontChange = true;
  try {
    if (FUseSystemFont)
      FFont->SetHandle(CreateFontIndirect(&metrics.lfMenuFont));
    else if (FScaled)
      FFont->SetHeight(metrics.lfMenuFont.lfHeight);
  } catch (...) {
    FInternalFontChange = wasInternal;
    throw;
  }
  FInternalFontChange = wasInternal;
}

void TdxBarManager::FontChanged(TObject* sender) {
  if (!FInternalFontChange) {
    FUseSystemFont = false;
    if (FScaled) {
      NONCLIENTMETRICS metrics;
      if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        const TNotifyEvent handler = FFont->GetOnChange();
        FFont->SetOnChange(TNotifyEvent());
        FFont->SetHeight(metrics.lfMenuFont.lfHeight);
        FFont->SetOnChange(handler);
      }
    }
  }
  AssignBarFont(FFont, FEditFont, FScaled);
  if (HFONT caption = CreateSmallCaptionFont(FFont, FUseSystemFont)) FBarCaptionFont->SetHandle(caption);
  FHandlers[3]->InvokeAll(this, nullptr);
  // Bars and popup menus without a font of their own show the new one.
  for (Integer i = 0; i < GetBarCount(); ++i) GetBar(i)->ManagerFontChanged();
  for (TdxBarComponent* component : FPopupMenus)
    if (auto* menu = dynamic_cast<TdxBarCustomPopupMenu*>(component)) menu->ManagerFontChanged();
}

// ---- Shortcut search

Boolean TdxBarManager::ManagerExecuteShortCut(TShortCut shortCut) {
  if (TdxBar* mainMenu = GetMainMenuBar())
    if (mainMenu->IsShortCut(shortCut)) return true;
  for (Integer i = 0; i < GetBarCount(); ++i) {
    TdxBar* bar = GetBar(i);
    if (bar == FMainMenuBar) continue;
    // A bar takes part while it is shown in a window or waits for one.
    TCustomdxBarControl* control = bar->GetControl();
    const Boolean shown =
        (bar->GetVisible() && control &&
         (!gServices.BarControlAllowsShortCuts || gServices.BarControlAllowsShortCuts(control))) ||
        IsBarRestoring(bar);
    if (shown && bar->IsShortCut(shortCut)) return true;
  }
  for (TdxBarComponent* component : FPopupMenus)
    if (auto* menu = dynamic_cast<TdxBarCustomPopupMenu*>(component); menu && menu->IsShortCut(shortCut)) return true;
  return false;
}

Boolean TdxBarManager::ExecuteShortCut(TShortCut shortCut) {
  // The popup menu links of the focused control come first: those of the manager the control
  // lies in, which need not be this one (the menu keys go to the manager with a main menu).
  TWinControl* focused = FindControl(GetFocus());
  if (TdxBarManager* manager = FindComponentBarManager(focused);
      manager && manager->FPopupMenuLinks && manager->FPopupMenuLinks->ExecuteShortCut(focused, shortCut))
    return true;
  TWinControl* owner = GetOwnerControl();
  if (owner && owner->HandleAllocated()) {
    for (HWND window = owner->GetHandle(); window; window = GetParent(window)) {
      if (TdxBarManager* manager = FindBarManagerOfWindow(window))
        if (manager->ManagerExecuteShortCut(shortCut)) return true;
      if (!IsChildWindow(window)) break;
    }
  }
  TdxBarManagerList* list = dxBarManagerList();
  for (TdxBarManager* manager = list->GetNextManager(this); manager && manager != this;
       manager = list->GetNextManager(manager)) {
    if (manager->ManagerExecuteShortCut(shortCut)) return true;
  }
  return false;
}

namespace {

// The accelerator search within one manager: the main-menu bar, then the other shown bars.
TdxBarItemLink* ManagerFindAcceleratorLink(TdxBarManager* manager, Word key, TShiftState shift) {
  TdxBar* mainMenu = manager->GetMainMenuBar();
  if (mainMenu && mainMenu->GetControl())
    if (TdxBarItemLink* link = mainMenu->GetLinks()->FindAcceleratorLink(key, shift)) return link;
  for (Integer i = 0; i < manager->GetBarCount(); ++i) {
    TdxBar* bar = manager->GetBar(i);
    if (bar == mainMenu || !bar->GetVisible() || !bar->GetControl()) continue;
    if (TdxBarItemLink* link = bar->GetLinks()->FindAcceleratorLink(key, shift)) return link;
  }
  return nullptr;
}

}  // namespace

TdxBarItemLink* TdxBarManager::FindAcceleratorLink(Word key, TShiftState shift) {
  TWinControl* owner = GetOwnerControl();
  if (owner && owner->HandleAllocated()) {
    for (HWND window = owner->GetHandle(); window; window = GetParent(window)) {
      if (TdxBarManager* manager = FindBarManagerOfWindow(window))
        if (TdxBarItemLink* link = ManagerFindAcceleratorLink(manager, key, shift)) return link;
      if (!IsChildWindow(window)) break;
    }
  }
  TdxBarManagerList* list = dxBarManagerList();
  for (TdxBarManager* manager = list->GetNextManager(this); manager && manager != this;
       manager = list->GetNextManager(manager))
    if (TdxBarItemLink* link = ManagerFindAcceleratorLink(manager, key, shift)) return link;
  return nullptr;
}

// ---- Component overrides

void TdxBarManager::ReadState(TReader* reader) {
  ++FReadStateCount;
  inherited::ReadState(reader);
}

void TdxBarManager::Loaded() {
  inherited::Loaded();
  if (FLockUpdate > 0) return;
  FLoadingBars = true;
  {
    // Applying what was read is no change the designer has to hear of.
    orv::TFlagScope applying(FApplyingLoadedValues, true);
    for (Integer i = 0; i < GetItemCount(); ++i) GetItem(i)->ApplyLoadedVisible();
    for (Integer i = 0; i < GetItemCount(); ++i)
      if (TdxBarItemLinks* links = GetItem(i)->GetItemLinks(); links && links->GetBarManager() == this)
        links->ResolveLoadedItems();
    for (Integer i = 0; i < GetBarCount(); ++i) GetBar(i)->GetLinks()->ResolveLoadedItems();
    // The bars present now are the designed ones; they take their side and visibility.
    for (Integer i = 0; i < GetBarCount(); ++i) GetBar(i)->ApplyLoadedValues();
    // The designed layout is kept before a stored one replaces it.
    WriteSnapshot();
    if (!IsDesigning()) {
      if (FStoreInRegistry) LoadFromRegistry(FRegistryPath);
      if (FStoreInIniFile) LoadFromIniFile(FIniFileName);
    }
  }
  if (IsDesigning()) {
    // A stable sort of the items by category, one neighbour swap at a time.
    Boolean swapped = true;
    while (swapped) {
      swapped = false;
      for (Integer i = 0; i + 1 < GetItemCount(); ++i)
        if (GetItem(i)->GetCategory() > GetItem(i + 1)->GetCategory()) {
          MoveItem(i + 1, i);
          swapped = true;
        }
    }
  }
  BeginUpdate();
  try {
    for (Integer i = 0; i < FCategories->GetCount(); ++i)
      if (TdxBarCategoryData* data = FCategories->FindData(i); data && data->HasLoadedItemsVisible) {
        data->HasLoadedItemsVisible = false;
        SetCategoryItemsVisible(i, data->LoadedItemsVisible);
      }
  } catch (...) {
    EndUpdate();
    FLoadingBars = false;
    throw;
  }
  EndUpdate();
  FLoadingBars = false;
  // The dock colour read with the form reaches the sites read before the manager.
  ForEachDockSite([](TdxDockControl* site) { site->ColorChanged(); });
  if (IsDesigning()) CheckBrokenLinks();
}

void TdxBarManager::CheckBrokenLinks() {
  std::vector<TdxBarItemLink*> broken;
  auto collect = [&](TdxBarItemLinks* links) {
    for (Integer i = 0; i < links->GetCount(); ++i)
      if (!links->GetItem(i)->GetItemRaw()) broken.push_back(links->GetItem(i));
  };
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (TdxBarItemLinks* links = GetItem(i)->GetItemLinks(); links && links->GetBarManager() == this) collect(links);
  for (Integer i = 0; i < GetBarCount(); ++i) collect(GetBar(i)->GetLinks());
  if (broken.empty()) return;
  // The manager's dotted path: its owners' names, outermost first, and its own.
  AnsiString path = GetName();
  for (TComponent* owner = GetOwner(); owner; owner = owner->GetOwner())
    if (!owner->GetName().empty()) path = owner->GetName() + "." + path;
  const AnsiString text =
      path +
      " has broken bar item links. These links are not associated with any bar item, and may cause "
      "problems when creating a bar layout.\r\n\r\nDo you want to delete broken bar item links?";
  switch (::MessageBox(nullptr, text.c_str(), "Bar manager", MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
      for (TdxBarItemLink* link : broken) link->Free();
      DesignerModified();
      break;
    case IDCANCEL:
      throw EAbort("");
    default:
      break;
  }
}

void TdxBarManager::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (auto* group = dynamic_cast<TdxBarGroup*>(component)) FGroups->Remove(group);
  if (auto* menu = dynamic_cast<TdxBarComponent*>(component)) RemovePopupMenu(menu);
  if (FInternalItems) FInternalItems->Remove(component);
  if (FPopupMenuLinks)
    for (Integer i = 0; i < FPopupMenuLinks->GetCount(); ++i) FPopupMenuLinks->GetItem(i)->ComponentRemoved(component);
}

void TdxBarManager::SetName(const AnsiString& newName) {
  const AnsiString oldName = GetName();
  inherited::SetName(newName);
  if (!IsDesigning() || oldName == newName || oldName.empty() || !GetOwner()) return;
  TComponent* owner = GetOwner();
  for (Integer i = 0; i < owner->GetComponentCount(); ++i) {
    auto* item = dynamic_cast<TdxBarItem*>(owner->GetComponent(i));
    if (!item) continue;
    const AnsiString name = item->GetName();
    if (name.size() > oldName.size() && SameText(name.substr(0, oldName.size()), oldName)) {
      try {
        item->SetName(newName + name.substr(oldName.size()));
      } catch (EComponentError&) {
        // A name the owner refuses keeps the item's old name.
      }
    }
  }
}

void TdxBarManager::GetChildren(TGetChildProc proc, TComponent* root) {
  for (Integer i = 0; i < GetBarCount(); ++i)
    if (GetBar(i)->GetOwner() == root) proc(GetBar(i));
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (TdxBarItem* item = GetItem(i); item->GetOwner() == root && item->GetCategory() >= 0) proc(item);
  for (Integer i = 0; i < GetGroupCount(); ++i)
    if (GetGroup(i)->GetOwner() == root) proc(GetGroup(i));
}

void TdxBarManager::SetChildOrder(TComponent* child, Integer order) {
  inherited::SetChildOrder(child, order);
  if (auto* item = dynamic_cast<TdxBarItem*>(child)) {
    const Integer from = FItemList->IndexOf(item), to = order - GetBarCount();
    if (from >= 0 && to >= 0 && to < GetItemCount()) FItemList->Move(from, to);
  } else if (auto* group = dynamic_cast<TdxBarGroup*>(child)) {
    const Integer from = FGroups->IndexOf(group), to = order - GetBarCount() - GetItemCount();
    if (from >= 0 && to >= 0 && to < GetGroupCount()) FGroups->Move(from, to);
  }
}

void TdxBarManager::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // Older descriptions held the bars as one list; they are read, never written.
  filer->DefineProperty("Bars", TReaderProc(this, &TdxBarManager::ReadBars), TWriterProc(), false);
  filer->DefineProperty("DockControlHeights", TReaderProc(this, &TdxBarManager::ReadDockControlHeights),
                        TWriterProc(this, &TdxBarManager::WriteDockControlHeights), true);
}

void TdxBarManager::ReadBars(TReader* reader) {
  orv::TFlagScope scope(FReadingOldBars, true);
  reader->ReadCollectionInto([this](Integer index) -> TPersistent* {
    return index < GetBarCount() ? GetBar(index) : FBars->Add();
  });
}

namespace {
// The form-edge sites in the order their sizes are stored: the widths of the left and right ones,
// then the heights of the top and bottom ones.
constexpr TdxBarDockingStyle kStoredSiteOrder[] = {dsLeft, dsRight, dsTop, dsBottom};
}  // namespace

void TdxBarManager::ReadDockControlHeights(TReader* reader) {
  reader->ReadListBegin();
  for (Integer i = 0; !reader->EndOfList(); ++i) {
    const Integer value = reader->ReadInteger();
    if (i >= 4) continue;
    const TdxBarDockingStyle style = kStoredSiteOrder[i];
    if (TdxDockControl* site = FBars->GetDockControl(style)) {
      if (style == dsLeft || style == dsRight)
        site->SetWidth(value);
      else
        site->SetHeight(value);
    }
  }
  reader->ReadListEnd();
}

void TdxBarManager::WriteDockControlHeights(TWriter* writer) {
  writer->WriteListBegin();
  for (TdxBarDockingStyle style : kStoredSiteOrder) {
    TdxDockControl* site = FBars->GetDockControl(style);
    writer->WriteInteger(!site ? 0 : style == dsLeft || style == dsRight ? site->GetWidth() : site->GetHeight());
  }
  writer->WriteListEnd();
}

// ---- Property setters

void TdxBarManager::SetAutoAlignBars(Boolean value) {
  if (FAutoAlignBars == value) return;
  FAutoAlignBars = value;
  UpdateBars(true);
}

void TdxBarManager::ForEachDockSite(const std::function<void(TdxDockControl*)>& action) {
  std::vector<TdxDockControl*> sites(FDockControls.begin(), FDockControls.end());
  for (TdxBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom})
    if (TdxDockControl* site = FBars ? FBars->GetDockControl(style) : nullptr;
        site && std::find(sites.begin(), sites.end(), site) == sites.end())
      sites.push_back(site);
  for (TdxDockControl* site : sites) action(site);
}

void TdxBarManager::DockColorChanged() {
  if (IsLoading()) return;
  ForEachDockSite([](TdxDockControl* site) { site->ColorChanged(); });
}

void TdxBarManager::RebuildBarControls() {
  if (InDestruction() || IsLoading()) return;
  for (Integer i = 0; i < GetBarCount(); ++i) {
    TCustomdxBarControl* control = GetBar(i)->GetControl();
    if (!control || !TCustomdxBarControl::IsAlive(control)) continue;
    // New controls laid out; a toolbar also takes the size its links now need.
    control->Repaint();
  }
}

void TdxBarManager::SetAutoDockColor(Boolean value) {
  if (FAutoDockColor == value) return;
  FAutoDockColor = value;
  DockColorChanged();
}

TColor TdxBarManager::GetDockColor() const {
  if (FAutoDockColor)
    if (TWinControl* owner = GetOwnerControl()) return owner->GetColor();
  return FDockColor;
}

void TdxBarManager::SetDockColor(TColor value) {
  if (FDockColor == value && !FAutoDockColor) return;
  FDockColor = value;
  FAutoDockColor = false;
  DockColorChanged();
}

void TdxBarManager::SetAutoHideEmptyBars(Boolean value) {
  if (FAutoHideEmptyBars == value) return;
  FAutoHideEmptyBars = value;
  if (!value)
    for (Integer i = 0; i < GetBarCount(); ++i) GetBar(i)->SetHiddenBecauseEmpty(false);
}

void TdxBarManager::SetScaled(Boolean value) {
  if (FScaled == value) return;
  FScaled = value;
  if (value && !FUseSystemFont) ApplySystemFont();
}

void TdxBarManager::SetButtonArrowWidth(Integer value) {
  if (value <= 1 || FButtonArrowWidth == value) return;
  FButtonArrowWidth = value;
  RepaintBars();
}

void TdxBarManager::SetCategories(TStrings* value) { FCategories->Assign(value); }

namespace {

// The main menu's window shows the close button (or its look) anew.
void MainMenuCloseButtonChanged(TdxBarManager* manager) {
  TdxBar* bar = manager->GetMainMenuBarRaw();
  if (auto* window = dynamic_cast<TdxBarControl*>(bar ? bar->GetControl() : nullptr)) window->MDIButtonsChanged();
}

}  // namespace

void TdxBarManager::SetFlatCloseButton(Boolean value) {
  if (FFlatCloseButton == value) return;
  FFlatCloseButton = value;
  MainMenuCloseButtonChanged(this);
}

void TdxBarManager::SetHideFloatingBarsWhenInactive(Boolean value) {
  if (FHideFloatingBarsWhenInactive == value) return;
  FHideFloatingBarsWhenInactive = value;
  UpdateFloatingBarsActivation(FOwnerFormActive || !value, true);
}

#define ORV_IMAGE_OPTION(Type, Name)                                                          \
  Type TdxBarManager::Get##Name() const { return FImageOptions->Get##Name(); }              \
  void TdxBarManager::Set##Name(Type value) { FImageOptions->Set##Name(value); }
ORV_IMAGE_OPTION(TCustomImageList*, DisabledImages)
ORV_IMAGE_OPTION(TCustomImageList*, DisabledLargeImages)
ORV_IMAGE_OPTION(TCustomImageList*, HotImages)
ORV_IMAGE_OPTION(TColor, ImageListBkColor)
ORV_IMAGE_OPTION(TCustomImageList*, Images)
ORV_IMAGE_OPTION(TCustomImageList*, LargeImages)
ORV_IMAGE_OPTION(Boolean, LargeIcons)
ORV_IMAGE_OPTION(Boolean, MakeDisabledImagesFaded)
ORV_IMAGE_OPTION(Boolean, StretchGlyphs)
ORV_IMAGE_OPTION(Boolean, UseLargeImagesForLargeIcons)
#undef ORV_IMAGE_OPTION

void TdxBarManager::SetLargeButtonArrowWidth(Integer value) {
  if (value < 2 || FLargeButtonArrowWidth == value) return;
  FLargeButtonArrowWidth = value;
  // The arrow parts change the width of large buttons: every bar lays its controls out anew.
  RebuildBarControls();
}

void TdxBarManager::SetMenuAnimations(TdxBarMenuAnimations value) {
  if (FMenuAnimations == value) return;
  FMenuAnimations = value;
  DesignerModified();
  // An open customization form shows the change.
  RefreshCustomizationFormOptions();
}

void TdxBarManager::SetMenusShowRecentItemsFirst(Boolean value) {
  if (FMenusShowRecentItemsFirst == value) return;
  FMenusShowRecentItemsFirst = value;
  DesignerModified();
  // An open customization form shows the change.
  RefreshCustomizationFormOptions();
}

void TdxBarManager::SetMostRecentItemsPercents(Integer value) {
  value = std::clamp<Integer>(value, 0, 100);
  if (FMostRecentItemsPercents == value) return;
  FMostRecentItemsPercents = Byte(value);
  RecalcRecentUseThreshold();
}

void TdxBarManager::SetNotDocking(TdxBarDockingStyles value) {
  if (FNotDocking == value) return;
  FNotDocking = value;
  StyleChanged();
}

void TdxBarManager::SetRegistryPath(const AnsiString& value) {
  AnsiString path = value;
  if (!path.empty()) {
    if (path.front() != '\\') path.insert(path.begin(), '\\');
    if (path.back() != '\\') path.push_back('\\');
  }
  FRegistryPath = path;
}

void TdxBarManager::SetShowCloseButton(Boolean value) {
  if (FShowCloseButton == value) return;
  FShowCloseButton = value;
  MainMenuCloseButtonChanged(this);
}

void TdxBarManager::SetShowFullMenusAfterDelay(Boolean value) {
  if (FShowFullMenusAfterDelay == value) return;
  FShowFullMenusAfterDelay = value;
  DesignerModified();
  // An open customization form shows the change.
  RefreshCustomizationFormOptions();
}

void TdxBarManager::SetShowHint(Boolean value) {
  if (FShowHint == value) return;
  FShowHint = value;
  DesignerModified();
  // An open customization form shows the change.
  RefreshCustomizationFormOptions();
}

void TdxBarManager::SetShowShortCutInHint(Boolean value) {
  if (FShowShortCutInHint == value) return;
  FShowShortCutInHint = value;
  DesignerModified();
  // An open customization form shows the change.
  RefreshCustomizationFormOptions();
}

void TdxBarManager::SetStyle(TdxBarManagerStyle value) {
  if (FStyle == value) return;
  FStyle = value;
  StyleChanged();
}

void TdxBarManager::SetSunkenBorder(Boolean value) {
  if (FSunkenBorder == value) return;
  FSunkenBorder = value;
  if (!IsLoading()) ForEachDockSite([](TdxDockControl* site) { site->RefreshFrames(); });
}

void TdxBarManager::SetUseSystemFont(Boolean value) {
  if (FUseSystemFont == value) return;
  FUseSystemFont = value;
  if (value) ApplySystemFont();
}

void TdxBarManager::SetWaitForDockingTime(Integer value) {
  if (value >= 0) FWaitForDockingTime = value;
}

void TdxBarManager::ImagesChanged(TObject* sender) {
  if (IsLoading() || InDestruction()) return;
  BeginUpdate();
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (GetItem(i)->GetImageIndex() >= 0) GetItem(i)->GlyphChanged();
  EndUpdate();
}

void TdxBarManager::HotImagesChanged(TObject* sender) {
  if (IsLoading() || InDestruction()) return;
  BeginUpdate();
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (GetItem(i)->HasHotImage()) GetItem(i)->HotGlyphChanged();
  EndUpdate();
}

void TdxBarManager::LargeImagesChanged(TObject* sender) {
  if (IsLoading() || InDestruction()) return;
  BeginUpdate();
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (GetItem(i)->HasImage()) GetItem(i)->LargeGlyphChanged();
  EndUpdate();
}

void TdxBarManager::GlyphOptionsChanged(TObject* sender) { RepaintBars(); }

void TdxBarManager::GlyphSizeChanged(TObject* sender) {
  FImageOptions->UpdateGlyphSize();
  DesignerModified();
  // An open customization form shows the change (its "Large icons" check boxes).
  RefreshCustomizationFormOptions();
  RepaintBars();
}

// ==== The owner window ========================================================================

void TdxBarManager::OwnerWindowMessage(HWND window, UINT message, LPARAM lParam, WPARAM wParam) {
  TWinControl* owner = GetOwnerControl();
  if (owner && !owner->GetComponentState().Contains(csDestroying)) {
    if (!FBars) return;
    switch (message) {
      case WM_ACTIVATE:
      case WM_SYSCOLORCHANGE:
      case WM_SETTINGCHANGE:
      case WM_ACTIVATEAPP:
      case WM_CHILDACTIVATE:
      case WM_WINDOWPOSCHANGING:
      case WM_WINDOWPOSCHANGED:
      case WM_SYSCOMMAND:
      case WM_MDIACTIVATE:
        StateMessage(window, message, wParam, lParam);
        break;
      default:
        OtherMessage(window, message, wParam, lParam);
        break;
    }
  }
  else if (message == WM_DESTROY && !IsDesigning() && (FStoreInRegistry || FStoreInIniFile)) {
    // The window goes whatever happens to the files; a file that cannot be written keeps its
    // previous layout whole, and the failure is reported as any failure in a window's message
    // handling is, so that the user learns the layout was not kept. Each store is saved on its
    // own: one that fails does not cost the other its layout.
    if (FStoreInRegistry) {
      try {
        SaveToRegistry(FRegistryPath);
      } catch (const Exception&) {
        if (Application) Application->HandleException(this);
      }
    }
    if (FStoreInIniFile) {
      try {
        SaveToIniFile(FIniFileName);
      } catch (const Exception&) {
        if (Application) Application->HandleException(this);
      }
    }
  }
}

void TdxBarManager::StateMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      WMActivate(LOWORD(wParam), HIWORD(wParam) != 0, reinterpret_cast<HWND>(lParam), window);
      break;
    case WM_SYSCOLORCHANGE: {
      ReadScreenColorDepth();
      // The pattern of checked items is made of the highlight and face colours, so it
      // is made again from the new ones.
      RebuildCheckeredBrush();
      DestroyBrushes();
      CreateBrushes();
      RefreshOffice11Colors();
      // Dock sites keep their shaded backgrounds and bar windows their items' glyph looks, both
      // made of the old colours; floating toolbars make their shadows again.
      std::vector<TdxDockControl*> sites(FDockControls.begin(), FDockControls.end());
      if (FBars)
        for (TdxBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom})
          if (TdxDockControl* site = FBars->GetDockControl(style)) sites.push_back(site);
      for (TdxDockControl* site : sites) {
        site->ResetBackgroundCache();
        if (site->HandleAllocated()) site->Invalidate();
      }
      RepaintBars();
      for (Integer i = 0; i < GetBarCount(); ++i)
        if (auto* toolbar = dynamic_cast<TdxBarControl*>(GetBar(i)->GetControl());
            toolbar && GetBar(i)->GetDockingStyle() == dsNone)
          toolbar->UpdateFloatingShadow();
      break;
    }
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETNONCLIENTMETRICS)
        ApplySystemFont();
      else if (wParam == SPI_SETWORKAREA)
        KeepFloatingBarsInWorkArea();
      break;
    case WM_ACTIVATEAPP:
      WMActivateApp(wParam != 0);
      break;
    case WM_CHILDACTIVATE:
      SetOwnerFormActive(true, false);
      break;
    case WM_WINDOWPOSCHANGING:
      if (auto* pos = reinterpret_cast<WINDOWPOS*>(lParam); pos && (pos->flags & SWP_HIDEWINDOW))
        SetOwnerFormActive(false, true);
      break;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // The customization form goes with the form it customizes: hidden while that form is
      // hidden, shown again with it.
      if (pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && IsCustomizing())
        if (TdxBarCustomCustomizationForm* customization = GetActiveCustomizationForm();
            customization && customization->GetBarManager() == this && customization->HandleAllocated())
          ShowWindow(customization->GetHandle(), (pos->flags & SWP_SHOWWINDOW) ? SW_SHOW : SW_HIDE);
      TCustomForm* form = FindBarManagerForm(this, fsoMainOrChild);
      const Boolean inMDIChild = form && form->GetFormStyle() == fsMDIChild;
      if (pos && (pos->flags & SWP_SHOWWINDOW) && !inMDIChild) SetOwnerFormActive(true, true);
      break;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE && IsDesigning() && gServices.CloseActiveBarControls &&
          gServices.GetBarControlManager && ActiveBarControl() &&
          gServices.GetBarControlManager(ActiveBarControl()) == this)
        gServices.CloseActiveBarControls();
      break;
    case WM_MDIACTIVATE:
      SetOwnerFormActive(reinterpret_cast<HWND>(lParam) == window, false);
      break;
  }
}

void TdxBarManager::OtherMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (FRestoringList) {
        orv::TFlagScope restoring(FRestoringBars, true);
        // The user-placed dock sites get their windows first, so that their bars can show.
        std::vector<TdxDockControl*> sites(FDockControls.begin(), FDockControls.end());
        if (FBars)
          for (TdxBarDockingStyle style : {dsLeft, dsTop, dsRight, dsBottom})
            if (TdxDockControl* site = FBars->GetDockControl(style)) sites.push_back(site);
        for (TdxDockControl* site : sites)
          if (site->GetParent() && !site->HandleAllocated()) site->HandleNeeded();
        ShowRestoredBars();
      }
      break;
    case WM_CANCELMODE:
      // Another window takes the mouse: Alt held down no longer waits to show the key tips, and
      // an open menu (a submenu or a popup toolbar) of this manager closes with its chain. A
      // toolbar keeps its selection: a popup menu dropped from one of its buttons cancels the
      // form's modes this way and stays the next level of the toolbar's chain.
      if (gServices.MenuKey) gServices.MenuKey(this, false);
      if (!FProcessingCancelMode) {
        FProcessingCancelMode = true;
        TCustomdxBarControl* active = ActiveBarControl();
        if (active && active->IsPopup() && gServices.GetBarControlManager &&
            gServices.GetBarControlManager(active) == this && gServices.CloseActiveBarControls)
          gServices.CloseActiveBarControls();
        FProcessingCancelMode = false;
      }
      break;
    case WM_DISPLAYCHANGE:
      // A new colour depth changes the looks chosen for glyphs and shadows.
      ReadScreenColorDepth();
      KeepFloatingBarsInWorkArea();
      break;
    default:
      break;
  }
}

void TdxBarManager::WMActivate(Integer state, Boolean minimized, HWND other, HWND window) {
  if (FProcessingActivation) return;
  FProcessingActivation = true;
  try {
    TCustomForm* form = FindBarManagerForm(this, fsoMainOrChild);
    const Boolean otherMDIChild =
        form && form->GetFormStyle() == fsMDIChild && form->GetHandle() != GetActiveMDIChildWindow();
    if (!otherMDIChild) {
      // Losing the activation to a bar window of a manager of the same main form is no
      // deactivation: the form's own menus are open. Nor is losing it to a window the selected
      // control of the open bar window owns (a combo's drop-down list). Any other form, say
      // another form of the program shown while a menu is open, takes it: the menus close and
      // the keys go to that form.
      Boolean keepsActivation = false;
      if (state == WA_INACTIVE && other) {
        TWinControl* otherControl = FindControl(other);
        if (auto* otherBar = dynamic_cast<TCustomdxBarControl*>(otherControl)) {
          TdxBarManager* otherManager = otherBar->GetOwnerBarManager();
          keepsActivation = otherManager && otherManager->GetMainForm() == GetMainForm();
        } else if (otherControl && !dynamic_cast<TCustomForm*>(otherControl) && ActiveBarControl()) {
          // The windows an open menu shows beside itself (its shadow strips, a hint) are shown
          // without the activation; they take it only on a desktop that gives the keyboard to
          // every window it maps, and the menu stays.
          keepsActivation = true;
        }
        if (TCustomdxBarControl* active = ActiveBarControl(); !keepsActivation && active)
          if (auto* win = dynamic_cast<TdxBarWinControl*>(active->GetSelectedItemControl()))
            keepsActivation = win->IsOwnWindow(other);
      }
      if (!keepsActivation) {
        TCustomForm* mainForm = GetMainForm();
        HWND mainWindow = mainForm && mainForm->HandleAllocated() ? mainForm->GetHandle() : nullptr;
        const Boolean active = state != WA_INACTIVE || (other && other == mainWindow) ||
                               (FOwnerFormActive && mainWindow && !IsWindowEnabled(mainWindow) && !IsDesigning());
        SetOwnerFormActive(active, false, other);
        // The form waits disabled while this manager is customized: activated all the same (from
        // the task bar, say), it shows the customization form as the active one, where the user
        // works.
        TdxBarCustomCustomizationForm* customization = GetActiveCustomizationForm();
        if (state != WA_INACTIVE && FIsCustomizing && customization && customization->GetBarManager() == this &&
            customization->HandleAllocated() && mainWindow && !IsWindowEnabled(mainWindow)) {
          const HWND customizationWindow = customization->GetHandle();
          if (window != customizationWindow && !IsChild(customizationWindow, window))
            SendMessage(customizationWindow, WM_ACTIVATE, MAKEWPARAM(state, minimized ? 1 : 0),
                        reinterpret_cast<LPARAM>(mainWindow));
        }
        // Another window than the main form takes the activation: what the pointer lit in a bar
        // goes out now, not when the pointer next leaves it.
        if (state == WA_INACTIVE && (!other || other != mainWindow))
          if (TCustomdxBarControl* tracked = GetMouseTrackingBarControl()) tracked->MouseLeave();
      }
    }
  } catch (...) {
    FProcessingActivation = false;
    throw;
  }
  FProcessingActivation = false;
}

void TdxBarManager::WMActivateApp(Boolean active) {
  if (FProcessingCancelMode) return;
  if (!active) {
    TCustomForm* mainForm = GetMainForm();
    if (FOwnerFormActive && mainForm && mainForm->HandleAllocated() && !IsWindowEnabled(mainForm->GetHandle()))
      FMainFormDisabled = true;
    SetOwnerFormActive(false, false);
    TCustomdxBarControl* activeBar = ActiveBarControl();
    if (activeBar && gServices.GetBarControlManager && gServices.GetBarControlManager(activeBar) == this &&
        gServices.CloseActiveBarControls)
      gServices.CloseActiveBarControls();
    // What the pointer lit goes out with the program's activation, though the pointer stays.
    if (TCustomdxBarControl* window = FSelectedItem ? FSelectedItem->GetParent() : nullptr;
        window && TCustomdxBarControl::IsAlive(window) && window->HandleAllocated())
      SendMessage(window->GetHandle(), WM_MOUSELEAVE, 0, 0);
  } else if (FMainFormDisabled) {
    SetOwnerFormActive(true, false);
    FMainFormDisabled = false;
  }
}

void TdxBarManager::SetOwnerFormActive(Boolean active, Boolean force, HWND other) {
  if (!force && FOwnerFormActive == active) return;
  FOwnerFormActive = active;
  UpdateFloatingBarsActivation(active, force, other);
}

Boolean TdxBarManager::IsOwnerWindowShowing() const {
  TWinControl* owner = GetOwnerControl();
  if (!owner || !owner->HandleAllocated() || !IsWindowVisible(owner->GetHandle())) return false;
  for (TParentWindowWalk walk(owner->GetHandle()); HWND window = walk.Window(); walk.Next())
    if (IsIconic(window)) return false;
  return true;
}

Boolean TdxBarManager::CanShowFloatingBars() const {
  return IsOwnerWindowShowing() && (!FHideFloatingBarsWhenInactive || FIsCustomizing || FOwnerFormActive);
}

void TdxBarManager::UpdateFloatingBarsActivation(Boolean active, Boolean force, HWND other) {
  if (FUpdatingFloatingActivation) return;
  orv::TFlagScope updating(FUpdatingFloatingActivation, true);
  // The floating toolbars of the manager (not the popup toolbar of a mark), by their bars.
  auto floatingWindows = [this] {
    std::vector<TdxBarControl*> windows;
    for (Integer i = 0; i < GetBarCount(); ++i) {
      auto* toolbar = dynamic_cast<TdxBarControl*>(GetBar(i)->GetControl());
      if (toolbar && !toolbar->IsPopup() && !toolbar->IsDestroying() && toolbar->GetDockingStyle() == dsNone &&
          toolbar->HandleAllocated())
        windows.push_back(toolbar);
    }
    return windows;
  };
  const Boolean barsStay = !FHideFloatingBarsWhenInactive && !force;
  // Their captions show whether the form is active.
  if (barsStay)
    for (TdxBarControl* toolbar : floatingWindows())
      RedrawWindow(toolbar->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  if (active) {
    TCustomForm* form = FindBarManagerForm(this, fsoMainOrChild);
    if (IsOwnerWindowShowing() || (form && form->GetFormStyle() == fsMDIChild))
      for (TdxBarControl* toolbar : floatingWindows()) {
        TdxBar* bar = toolbar->GetBar();
        if (bar && bar->GetVisible() && !IsWindowVisible(toolbar->GetHandle())) toolbar->ShowNoActivate();
      }
    return;
  }
  // A window of the main form taking the activation leaves everything as it is.
  TCustomForm* mainForm = GetMainForm();
  if (other && mainForm && mainForm->HandleAllocated() && GetParent(other) == mainForm->GetHandle()) return;
  // Open menus stay while a control in them holds on to the input.
  TCustomdxBarControl* activeBar = ActiveBarControl();
  if (activeBar && activeBar->CanDeactivateChain() && gServices.CloseActiveBarControls)
    gServices.CloseActiveBarControls();
  if (gServices.EndKeyboardNavigation) gServices.EndKeyboardNavigation();
  if (barsStay) {
    if (TdxBarQuickControl* quick = TdxBarQuickControl::GetOpenQuickControl())
      if (quick->GetOwnerBarManager() == this)
        if (TdxBarControl* parent = quick->GetParentToolbar()) parent->SetMarkState(0);
    return;
  }
  // Another window of the program that is not a form (a drop-down, a hint), or the customization
  // form while it customizes these bars, leaves them shown.
  if (other && !IsOtherProcessWindow(other) && !(Application && other == Application->GetHandle())) {
    TWinControl* control = FindControl(other);
    const Boolean isForm = dynamic_cast<TCustomForm*>(control) != nullptr;
    if (!isForm || (FIsCustomizing && control == GetActiveCustomizationForm())) return;
  }
  for (TdxBarControl* toolbar : floatingWindows())
    if (IsWindowVisible(toolbar->GetHandle())) toolbar->HideControl();
  if (!force)
    if (TCustomForm* form = FindBarManagerForm(this, fsoAnyForm); form && form->HandleAllocated())
      SendMessage(form->GetHandle(), WM_NCACTIVATE, 0, 0);
}

void TdxBarManager::KeepFloatingBarsInWorkArea() {
  TWinControl* owner = GetOwnerControl();
  if (!owner) return;
  const TRect area = GetWorkAreaAtPoint(
      TPoint{owner->GetLeft() + owner->GetWidth() / 2, owner->GetTop() + owner->GetHeight() / 2});
  for (Integer i = 0; i < GetBarCount(); ++i) {
    TdxBar* bar = GetBar(i);
    if (bar->GetDockingStyle() != dsNone) continue;
    // A shown bar by its window; any other by the place and size it will float at, frame counted.
    TCustomdxBarControl* control = bar->GetControl();
    const Boolean windowed = control && control->HandleAllocated();
    TRect r;
    if (windowed) {
      RECT bounds{};
      GetWindowRect(control->GetHandle(), &bounds);
      r = TRect{bounds.Left, bounds.Top, bounds.Right, bounds.Bottom};
    } else {
      r = TRect{bar->GetFloatLeft(), bar->GetFloatTop(),
                bar->GetFloatLeft() + bar->GetFloatClientWidth() + bar->GetHorzBorderSize(dsNone),
                bar->GetFloatTop() + bar->GetFloatClientHeight() + bar->GetVertBorderSize(dsNone)};
    }
    auto shift = [&r](Integer dx, Integer dy) {
      r.Left += dx;
      r.Right += dx;
      r.Top += dy;
      r.Bottom += dy;
    };
    if (r.Bottom > area.Bottom) shift(0, area.Bottom - r.Bottom);
    if (r.Top < area.Top) shift(0, area.Top - r.Top);
    if (r.Right > area.Right) shift(area.Right - r.Right, 0);
    if (r.Left < area.Left) shift(area.Left - r.Left, 0);
    if (windowed) {
      control->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      continue;
    }
    LockDesignerModified(true);
    bar->SetFloatLeft(r.Left);
    bar->SetFloatTop(r.Top);
    LockDesignerModified(false, false);
  }
}

namespace {

// What the main menu does with a child's main menu when the child's state changes.
enum TMDIMergeKind { mmkNone, mmkMerge, mmkUnmerge };

}  // namespace

void TdxBarManager::ActiveMDIChildChanged(HWND window) {
  HWND active = GetActiveMDIChildWindow();
  const Boolean wasMaximized = FMaximizedMDIChild;
  FMaximizedMDIChild = active && IsZoomed(active);
  // Locked without holding the dock sites' drawing back: the frame shows the change at once.
  ++FLockUpdate;
  try {
    if (active != FPrevActiveMDIChild) {
      MDIStateChanged(1, FPrevActiveMDIChild);
      MDIStateChanged(0, active);
    } else if (wasMaximized != FMaximizedMDIChild) {
      MDIStateChanged(2, active);
    }
  } catch (...) {
    FPrevActiveMDIChild = active;
    if (--FLockUpdate == 0 && !InDestruction()) UpdateBars();
    throw;
  }
  Boolean changed = false;
  for (Integer i = 0; i < GetBarCount(); ++i) changed = changed || GetBar(i)->GetChanged();
  if (--FLockUpdate == 0 && changed && !InDestruction()) UpdateBars();
  if (FMaximizedMDIChild && FMainMenuBar)
    if (TCustomdxBarControl* control = FMainMenuBar->GetControl(); control && control->HandleAllocated())
      PostMessage(control->GetHandle(), WM_DXBAR_REPAINT, 0, 0);
  FPrevActiveMDIChild = active;
}

void TdxBarManager::MDIStateChanged(Integer state, HWND child) {
  if (!FMainMenuBar) return;
  // The maximized child's system menu stands first on the main menu.
  if (state != 1 && FMaximizedMDIChild) {
    AddSystemMenuItem(child);
  } else if (state == 1 || (state == 2 && !FMaximizedMDIChild)) {
    for (Integer i = FInternalItems->GetCount() - 1; i >= 0; --i)
      if (i < FInternalItems->GetCount()) FInternalItems->Get(i)->Free();
    FInternalItems->Clear();
  }
  // The child's main menu joins the frame's while the child is maximized (always with
  // AlwaysMerge) and leaves it when the child goes or is restored.
  TMDIMergeKind kind = mmkNone;
  if (state == 2 && FAlwaysMerge)
    kind = mmkNone;
  else if (state != 1 && (FAlwaysMerge || FMaximizedMDIChild))
    kind = mmkMerge;
  else if (state == 1 || (state == 2 && !FMaximizedMDIChild))
    kind = mmkUnmerge;
  TdxBarManager* childManager = child && IsWindow(child) ? FindBarManagerOfWindow(child) : nullptr;
  if (childManager == this) childManager = nullptr;
  TdxBar* childMenu = childManager ? childManager->GetMainMenuBarRaw() : nullptr;
  // The program's handlers run meanwhile may free the child's manager: a manager gone is named
  // to the program no more.
  orv::TObjectLinkGuard childManagerAlive(childManager);
  if (childMenu && kind != mmkNone) {
    if (kind == mmkMerge)
      MergeMDIChildMenu(childManager, childMenu);
    else
      UnmergeMDIChildMenu(childManager);
  }
  // The program hears of every merge and unmerge, a child without bars of its own (no manager
  // named) or without a main menu too.
  if (FOnMerge && kind != mmkNone)
    FOnMerge(this, childManagerAlive.Alive() ? childManager : nullptr, kind == mmkMerge);
  struct {
    Integer State;
    HWND Child;
  } args{state, child};
  FHandlers[2]->InvokeAll(this, &args);
}

void TdxBarManager::MergeMDIChildMenu(TdxBarManager* childManager, TdxBar* childMenu) {
  if (!FOnMenuMerge) {
    FMainMenuBar->Merge(childMenu);
    return;
  }
  // The program merges what it wants itself; the child's menu only counts as merged and hides.
  FOnMenuMerge(this, childManager, true);
  if (!childMenu->GetMergeTarget()) FMainMenuBar->AddMergedBarOnly(childMenu);
}

void TdxBarManager::UnmergeMDIChildMenu(TdxBarManager* childManager) {
  std::vector<TdxBar*> merged;
  for (Integer i = 0; i < FMainMenuBar->GetMergedBarCount(); ++i) merged.push_back(FMainMenuBar->GetMergedBar(i));
  // While the bars are customized the merges are kept aside, to be made again when customizing
  // ends: the leaving child's menu goes from there too, or it would come back beside the next
  // child's.
  for (TdxBar* bar : FMainMenuBar->GetSavedMerges())
    if (std::find(merged.begin(), merged.end(), bar) == merged.end()) merged.push_back(bar);
  // The program hears of each link leaving the main menu, of the unmerge and of each bar shown
  // again, and its handlers may free a child's manager and with it its bars, or this manager:
  // only what lives on is touched afterwards.
  std::vector<std::unique_ptr<orv::TObjectLinkGuard>> mergedAlive;
  for (TdxBar* bar : merged) mergedAlive.push_back(std::make_unique<orv::TObjectLinkGuard>(bar));
  orv::TObjectLinkGuard self(this), childManagerAlive(childManager);
  FMainMenuBar->DropSavedMerges();
  FMainMenuBar->UnmergeFrom(nullptr, false);
  if (!self.Alive()) return;
  if (FOnMenuMerge) FOnMenuMerge(this, childManagerAlive.Alive() ? childManager : nullptr, false);
  for (size_t i = 0; i < merged.size(); ++i)
    if (mergedAlive[i]->Alive()) merged[i]->SetVisibleKeepingMDIBounds(merged[i]->GetVisibleBeforeMerge());
}

void TdxBarManager::AddSystemMenuItem(HWND child) {
  TSystemMenuSubItem* item = ::AddSystemMenuItem(this, child);
  if (!item) return;
  FInternalItems->AddUnique(item);
  // The item belongs to the form, which frees it first of all when it goes before its children
  // (last made, first freed): the list must hear of it.
  item->FreeNotification(this);
}
