// The dxBar unit, continued: the bars of a manager and their collection.

#include "components/bars/dxBar.h"

#include <algorithm>
#include <memory>

#include "components/bars/dxBarCaptionButtons.h"
#include "components/bars/dxBarStrs.h"
#include "platform/windowing/User.h"

// ==== Bars ====================================================================================

TdxBar::TdxBar(TComponent* owner)
    : TcxComponentCollectionItem(owner),
      FFont(new TFont),
      FItemFont(new TFont),
      FGlyph(new TBitmap),
      FBackgroundBitmap(new TBitmap) {
  FFont->SetOnChange(TNotifyEvent(this, &TdxBar::FontChanged));
  FBackgroundBitmap->SetOnChange(TNotifyEvent(this, &TdxBar::BackgroundBitmapChanged));
  FItemLinks = new TdxBarControlItemLinks(nullptr, this);
}

TdxBar::~TdxBar() {
  orv::Free(FItemLinks);
  orv::Free(FBackgroundBitmap);
  orv::Free(FGlyph);
  orv::Free(FItemFont);
  orv::Free(FFont);
}

void TdxBar::BeforeDestruction() {
  Destroying();
  // The handler sees the bar as it stood: shown, with its window, in its row.
  if (TdxBarManager* manager = GetBarManager(); manager && !manager->InDestruction()) manager->DoBarDelete(this);
  FreeCaptionButtons();
  InvalidateObjectLinks(this);
  if (TCustomdxBarControl* control = FControl) {
    FControl = nullptr;
    if (auto* barControl = dynamic_cast<TdxBarControl*>(control)) barControl->ForgetBar();
    control->Free();
  }
  if (FDockRow) FDockRow->RemoveBar(this, true);
  if (TdxBarManager* manager = GetBarManager())
    if (manager->GetMainMenuBarRaw() == this) manager->SetMainMenuBar(nullptr);
  // A merged bar leaves its target, and bars merged here go back, visible as before.
  if (FMergeTarget) FMergeTarget->UnmergeFrom(this, true);
  UnmergeFrom(nullptr, true);
  // Bars that keep this one among their saved merges forget it.
  for (TdxBar* target : FSavingTargets)
    target->FSavedMerges.erase(std::remove(target->FSavedMerges.begin(), target->FSavedMerges.end(), this),
                               target->FSavedMerges.end());
  FSavingTargets.clear();
  DropSavedMerges();
  SetVisible(false);
  // Each sub item that refers to the bar hears of its removal once per reference.
  while (!FSubItems.empty()) {
    TCustomdxBarSubItem* subItem = FSubItems.front();
    FSubItems.erase(FSubItems.begin());
    subItem->BarRemoved(this);
  }
  // The links go while the bar still belongs to its manager, so that the program hears of each
  // one's deletion (its handler may free the link's item, or this bar: see DeferFree).
  if (TdxBarManager* manager = GetBarManager(); manager && !manager->InDestruction()) FItemLinks->Clear();
  inherited::BeforeDestruction();
}

bool TdxBar::DeferFree() {
  // A second Free while the first one tears the bar down changes nothing.
  if (FFreeing) return true;
  if (inherited::DeferFree()) return true;
  FFreeing = true;
  return false;
}

TdxBarManager* TdxBar::GetBarManager() const {
  auto* bars = static_cast<TdxBars*>(GetCollection());
  return bars ? bars->GetBarManager() : nullptr;
}

// ---- The bar as a selectable object

Boolean TdxBar::IsDeletable(Boolean withItems) {
  TdxBarManager* manager = GetBarManager();
  if (!manager) return false;
  return (manager->IsDesigning() || (!FPredefined && CanClose())) && manager->AllowsDeletion(this);
}

void TdxBar::DeleteSelectable(TObject*& selection, Boolean withItems) {
  selection = nullptr;
  Free();
}

void TdxBar::AddOwnerObjects(TdxObjectList* list) {
  if (TdxBarManager* manager = GetBarManager()) list->AddUnique(manager->GetOwner());
}

TObject* TdxBar::GetNextSelectable() {
  TdxBarManager* manager = GetBarManager();
  const Integer count = manager ? manager->GetBarCount() : 0;
  const Integer index = GetIndex();
  return count > 0 && index >= 0 ? manager->GetBar((index + 1) % count) : nullptr;
}

TObject* TdxBar::GetSelectableParent() {
  // The designer's object around the bar: the nearest parent of its dock site that a form
  // description can hold (a class known by name), else the manager's owner.
  if (TdxDockControl* site = GetRealDockControl())
    for (TWinControl* parent = site->GetParent(); parent; parent = parent->GetParent())
      if (GetClass(parent->ClassName()) == parent->ClassType()) return parent;
  TdxBarManager* manager = GetBarManager();
  return manager ? manager->GetOwner() : nullptr;
}

Integer TdxBar::GetSelectionState() {
  TdxBarManager* manager = GetBarManager();
  return manager ? manager->GetSelectionState(this) : 0;
}

void TdxBar::InvalidateSelection() {
  if (FControl) FControl->Invalidate();
}

void TdxBar::SelectObject(Integer operation) {
  if (TdxBarManager* manager = GetBarManager()) manager->ChangeSelection(this, operation);
}

Boolean TdxBar::IsLoadingValues() const {
  if (FApplyingLoadedValues) return false;
  TdxBarManager* manager = GetBarManager();
  return GetComponentState().Contains(csLoading) || (manager && manager->IsLoading());
}

void TdxBar::SetParentComponent(TComponent* value) {
  const Boolean joining = !GetCollection();
  inherited::SetParentComponent(value);
  TdxBarManager* manager = GetBarManager();
  if (!joining || !manager) return;
  // The bar starts with the manager's font without taking it as its own.
  {
    orv::TFlagScope internal(FInternalFontChange, true);
    FFont->Assign(manager->GetFont());
  }
  if (!manager->IsLoading() && !GetComponentState().Contains(csLoading)) {
    manager->DoBarAdd(this);
    ReportChange();
  }
}

void TdxBar::SetAllowClose(Boolean value) {
  if (FAllowClose == value) return;
  FAllowClose = value;
  RefreshFloatingCaption();
  ReportChange();
}

void TdxBar::SetAllowQuickCustomizing(Boolean value) {
  if (FAllowQuickCustomizing == value) return;
  FAllowQuickCustomizing = value;
  // The mark shows the customize arrow (and, docked, may come or go) only outside the standard look.
  if (GetDockingStyle() == dsNone) {
    RefreshFloatingCaption();
  } else if (TdxBarManager* manager = GetBarManager(); manager && manager->GetEffectiveStyle() != bmsStandard) {
    RepaintControl();
  }
}

void TdxBar::SetAllowCustomizing(Boolean value) {
  if (FAllowCustomizing == value) return;
  FAllowCustomizing = value;
  ReportChange();
}

void TdxBar::SetAllowReset(Boolean value) {
  if (FAllowReset == value) return;
  FAllowReset = value;
  ReportChange();
}

void TdxBar::SetBorderStyle(TdxBarBorderStyle value) {
  if (FBorderStyle == value) return;
  FBorderStyle = value;
  RepaintControl(true);
  ReportChange();
}

void TdxBar::SetCaption(const AnsiString& value) {
  if (FCaption == value) return;
  if (TdxBarManager* manager = GetBarManager())
    if (TdxBar* other = manager->GetBarByCaption(value); other && other != this) return;
  FCaption = value;
  if (auto* toolbar = dynamic_cast<TdxBarControl*>(FControl)) toolbar->UpdateCaption();
  ReportChange();
}

void TdxBar::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  RepaintControl(true);
  ReportChange();
}

void TdxBar::SetNotDocking(TdxBarDockingStyles value) {
  if (FNotDocking == value) return;
  FNotDocking = value;
  // The grip comes or goes with whether the bar can still move.
  RepaintControl(true);
}

void TdxBar::SetShowMark(Boolean value) {
  if (FShowMark == value) return;
  FShowMark = value;
  RepaintControl();
  // A floating toolbar's mark stands in its caption, which the client's repaint leaves.
  RefreshFloatingCaption();
}

void TdxBar::SetSizeGrip(Boolean value) {
  if (FSizeGrip == value) return;
  FSizeGrip = value;
  if (CanHaveSizeGrip()) RepaintControl(true);
  ReportChange();
}

void TdxBar::SetUseRestSpace(Boolean value) {
  if (FUseRestSpace == value) return;
  FUseRestSpace = value;
  RepaintControl();
}

void TdxBar::SetAlphaBlendValue(Byte value) {
  if (FAlphaBlendValue == value) return;
  FAlphaBlendValue = value;
  if (auto* toolbar = dynamic_cast<TdxBarControl*>(FControl); toolbar && IsFloating()) toolbar->UpdateAlphaBlend();
  ReportChange();
}

// The picture shows across the frame too.
void TdxBar::BackgroundBitmapChanged(TObject*) { RepaintControl(true); }

void TdxBar::RepaintControl(Boolean frameChanged) {
  auto* toolbar = dynamic_cast<TdxBarControl*>(FControl);
  if (!toolbar || toolbar->IsDestroying() || !toolbar->HandleAllocated()) return;
  if (frameChanged)
    toolbar->FrameChanged();
  else
    toolbar->Repaint();
}

namespace {

TRect BarBorders(const TdxBar* bar, TdxBarDockingStyle style) {
  TRect borders{};
  TdxDockControl* site = style == dsNone ? nullptr : bar->GetRealDockControl();
  TdxBarPainter* painter = site ? site->GetPainter() : nullptr;
  if (!painter && bar->GetBarManager()) painter = bar->GetBarManager()->GetPainter();
  if (painter) painter->CalcBarBorders(const_cast<TdxBar*>(bar), style, borders, bar->IsSizeGripVisible());
  return borders;
}

}  // namespace

Integer TdxBar::GetHorzBorderSize(TdxBarDockingStyle style) const {
  const TRect borders = BarBorders(this, style);
  return borders.Left + borders.Right;
}

Integer TdxBar::GetVertBorderSize(TdxBarDockingStyle style) const {
  const TRect borders = BarBorders(this, style);
  return borders.Top + borders.Bottom;
}

Boolean TdxBar::IsSizeGripVisible() const {
  if (!CanHaveSizeGrip() || !FSizeGrip) return false;
  TdxBarManager* manager = GetBarManager();
  TWinControl* form = manager ? manager->GetOwnerControl() : nullptr;
  if (form && form->HandleAllocated() && IsZoomed(form->GetHandle())) return false;
  if (!FControl || !FControl->HandleAllocated()) return true;
  // The grip sizes the form only from the form's own bottom edge.
  for (HWND window = FControl->GetHandle(); GetWindowLong(window, GWL_STYLE) & WS_CHILD;) {
    // An MDI child is sized by its own frame.
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(window)); form && form->GetFormStyle() == fsMDIChild) break;
    const HWND parent = ::GetParent(window);
    if (!parent) break;
    RECT bounds{}, client{};
    GetWindowRect(window, &bounds);
    GetClientRect(parent, &client);
    POINT bottom{bounds.Left, bounds.Bottom};
    ::ScreenToClient(parent, &bottom);
    if (bottom.Y != client.Bottom) return false;
    window = parent;
  }
  return true;
}

void TdxBar::RefreshFloatingCaption() {
  auto* toolbar = dynamic_cast<TdxBarControl*>(FControl);
  if (toolbar && IsFloating() && !toolbar->IsDestroying()) toolbar->UpdateCaption();
}

void TdxBar::SetDockedDockingStyle(TdxBarDockingStyle value) {
  if (FDockedDockingStyle == value) return;
  FDockedDockingStyle = value;
  ReportChange();
}

void TdxBar::SetDockedLeft(Integer value) {
  value = std::max(value, 0);
  if (FDockedLeft == value) return;
  FDockedLeft = value;
  Reposition();
  ReportChange();
}

void TdxBar::SetDockedTop(Integer value) {
  value = std::max(value, 0);
  if (FDockedTop == value) return;
  FDockedTop = value;
  Reposition();
  ReportChange();
}

void TdxBar::SetFloatLeft(Integer value) {
  if (FFloatLeft == value) return;
  FFloatLeft = value;
  Reposition();
  ReportChange();
}

void TdxBar::SetFloatTop(Integer value) {
  if (FFloatTop == value) return;
  FFloatTop = value;
  Reposition();
  ReportChange();
}

void TdxBar::SetFloatClientWidth(Integer value) {
  if (FFloatClientWidth == value) return;
  FFloatClientWidth = value;
  Reposition();
  ReportChange();
}

void TdxBar::SetFloatClientHeight(Integer value) {
  if (FFloatClientHeight == value) return;
  FFloatClientHeight = value;
  Reposition();
  ReportChange();
}

void TdxBar::Reposition() {
  auto* toolbar = dynamic_cast<TdxBarControl*>(FControl);
  if (!toolbar || toolbar->IsDestroying() || toolbar->IsPopup() || FStoringPosition) return;
  // A layout being read places the bars itself once it is read.
  if (TdxBarManager* manager = GetBarManager();
      !manager || manager->InDestruction() || manager->IsLoading() || manager->IsLoadingBars() || FReadingLayout)
    return;
  // A reader setting several values at once moves the window once, when it is done.
  if (GetComponentState().Contains(csUpdating)) {
    FPositionUpdatePending = true;
    return;
  }
  // The move loop places the toolbar itself.
  if (toolbar->IsMoving() || GetBarManager()->GetBars()->GetMovingBarControl()) return;
  if (toolbar->GetDockingStyle() != dsNone)
    if (TdxDockControl* site = toolbar->GetDockControl()) site->RemoveBarControl(toolbar, false);
  toolbar->UpdatePlacement();
}

void TdxBar::Updating() {
  inherited::Updating();
  FPositionUpdatePending = false;
}

void TdxBar::Updated() {
  inherited::Updated();
  if (!FPositionUpdatePending) return;
  FPositionUpdatePending = false;
  Reposition();
}

TdxBarDockingStyle TdxBar::GetDockingStyle() const {
  // A bar in a user dock site takes the site's side, also while what was read waits to be
  // applied: its description names the site and no side.
  if (IsLoadingValues()) return FLoadedDockControl ? FLoadedDockControl->GetDockingStyle() : FLoadedDockingStyle;
  return FDockControl ? FDockControl->GetDockingStyle() : FDockingStyle;
}

void TdxBar::SetDockingStyle(TdxBarDockingStyle value) {
  if (IsLoadingValues()) {
    FLoadedDockingStyle = value;
    return;
  }
  // A bar in a user dock site stands at the site's side, which the site's alignment may have
  // changed since the bar took it: the side asked for is compared with the one the bar shows.
  if (FChangingDockingStyle ? FDockingStyle == value : GetDockingStyle() == value) return;
  FDockingStyle = value;
  // A side of its own takes the bar out of its user dock site.
  if (!FChangingDockingStyle) FDockControl = nullptr;
  // A bar that changes sides shows all its links again until it has measured its new room.
  FItemLinks->SetRecentItemCount(-1);
  TdxBarManager* manager = GetBarManager();
  // The window takes the new side before the event tells of it (a site setting the side for its
  // bar moves the window itself, and tells once it has).
  if (manager && !FChangingDockingStyle) UpdateBarControls(manager);
  if (manager && !FChangingDockingStyle) {
    // The program's handler may free this bar (or its manager, and so the bar).
    orv::TObjectLinkGuard self(this);
    manager->DoBarDockingStyleChange(this);
    if (!self.Alive()) return;
  }
  ReportChange();
}

void TdxBar::DockTo(TdxBarDockingStyle style, TdxDockControl* dockControl) {
  auto* site = dynamic_cast<TdxBarDockControl*>(dockControl);
  // The same side, or another site: the bar goes into that site (none: the form's edge).
  if (style == GetDockingStyle() || (site && site != GetDockControl()))
    SetDockControl(site);
  else
    SetDockingStyle(style);
}

Boolean TdxBar::CanClose() const {
  if (!FAllowClose || FIsMainMenu) return false;
  if (!FControl) return true;
  auto* toolbar = dynamic_cast<TdxBarControl*>(FControl);
  return toolbar && toolbar->HasFloatingCaption();
}

Boolean TdxBar::GetVisible() const { return IsLoadingValues() ? FLoadedVisible : FVisible; }

void TdxBar::SetVisible(Boolean value) {
  TdxBarManager* manager = GetBarManager();
  if (value && manager && manager->InDestruction()) return;
  if (!value && !FVisible && manager) manager->RemoveRestoringBar(this);
  if (IsLoadingValues()) {
    if (FLoadedVisible != value) FHiddenBecauseEmpty = false;
    FLoadedVisible = value;
    return;
  }
  if (FVisible == value) return;
  FHiddenBecauseEmpty = false;
  // The window keeps, in the bar, where it stood, so that it comes back there.
  if (!value && !FReadingLayout)
    if (auto* toolbar = dynamic_cast<TdxBarControl*>(FControl); toolbar && !toolbar->IsPopup()) toolbar->StorePosition();
  FVisible = value;
  // The window comes or goes first: the event's handler sees the bar as it now stands.
  if (manager) UpdateBarControls(manager);
  ReportChange();
  // The program's OnBarVisibleChange may free this bar, or the manager (and so the bar).
  orv::TObjectLinkGuard self(this), managerAlive(manager);
  if (manager && !manager->InDestruction()) manager->DoBarVisibleChange(this);
  // A bar shown no longer waits for its dock site's window.
  if (value && manager && managerAlive.Alive() && self.Alive()) manager->RemoveRestoringBar(this);
}

void TdxBar::ApplyLoadedValues() {
  orv::TFlagScope applying(FApplyingLoadedValues, true);
  FPredefined = true;
  if (FLoadedDockControl)
    SetDockControl(FLoadedDockControl);
  else
    SetDockingStyle(FLoadedDockingStyle);
  SetVisible(FLoadedVisible);
}

void TdxBar::SetIsMainMenu(Boolean value) {
  if (FIsMainMenu == value) return;
  TdxBarManager* manager = GetBarManager();
  if (manager) manager->BeginUpdate();
  try {
    if (value) {
      if (manager)
        if (TdxBar* previous = manager->GetMainMenuBarRaw(); previous && previous != this) previous->SetIsMainMenu(false);
      FIsMainMenu = true;
      if (manager) manager->SetMainMenuBar(this);
      SetWholeRow(true);
      SetMultiLine(true);
    } else {
      FIsMainMenu = false;
      if (manager && manager->GetMainMenuBarRaw() == this) manager->SetMainMenuBar(nullptr);
      SetMultiLine(false);
      SetWholeRow(false);
    }
  } catch (...) {
    if (manager) manager->EndUpdate();
    throw;
  }
  if (manager) manager->EndUpdate();
  ReportChange();
}

void TdxBar::SetMultiLine(Boolean value) {
  if (FMultiLine == value || (!value && FIsMainMenu)) return;
  FMultiLine = value;
  // A docked toolbar wraps (or unwraps) its items at once.
  if (GetDockingStyle() != dsNone) RepaintControl();
  ReportChange();
}

void TdxBar::SetRotateWhenVertical(Boolean value) {
  if (FRotateWhenVertical == value) return;
  FRotateWhenVertical = value;
  // The window writes its captions the other way now.
  if (FControl && FControl->HandleAllocated()) FControl->Perform(CM_FONTCHANGED, 0, 0);
  ReportChange();
}

void TdxBar::SetHidden(Boolean value) {
  if (FHidden == value) return;
  FHidden = value;
  ReportChange();
}

void TdxBar::SetWholeRow(Boolean value) {
  if (FWholeRow == value || (!value && FIsMainMenu)) return;
  FWholeRow = value;
  ReportChange();
  // A docked window is made again, so that it takes (or gives back) the rest of its row.
  TdxBarManager* manager = GetBarManager();
  if (manager && FControl && FDockingStyle != dsNone && !FRebuildingWindow) {
    if (auto* toolbar = dynamic_cast<TdxBarControl*>(FControl)) toolbar->StorePosition();
    FRebuildingWindow = true;
    UpdateBarControls(manager);
    FRebuildingWindow = false;
    UpdateBarControls(manager);
  }
}

void TdxBar::SetOneOnRow(Boolean value) {
  if (FOneOnRow == value) return;
  FOneOnRow = value;
  ReportChange();
}

void TdxBar::SetRow(Integer value) {
  value = std::max(value, 0);
  // An unchanged value is passed over only for a bar that stands in a row; for any other bar
  // the value is stored and reported again.
  if (FDockRow && GetRow() == value) return;
  FRow = value;
  // While a description loads, a bar has no site yet: the value waits for the placement.
  TdxDockControl* site = GetRealDockControl();
  if (site && (FDockRow || !IsLoadingValues())) {
    // A bar with a dock site, also a docked one that has not shown yet, takes the row asked for
    // at once; shown, it is placed in the row it holds.
    MoveToRow(value);
  } else if (!site && FDockRow) {
    // A floating bar lets go of the row it held where it stood docked: docked again, it goes to
    // the row asked for, and Row reads that meanwhile.
    SetDockRow(nullptr);
  }
  ReportChange();
}

Boolean TdxBar::GetUseRecentItems() const { return FItemLinks->GetUseRecentItems(); }

void TdxBar::SetUseRecentItems(Boolean value) { FItemLinks->SetUseRecentItems(value); }

void TdxBar::SetUseOwnFont(Boolean value) {
  if (FUseOwnFont == value) return;
  FUseOwnFont = value;
  orv::TFlagScope internal(FInternalFontChange, true);
  if (value) {
    ApplyOwnFont();
  } else if (TdxBarManager* manager = GetBarManager()) {
    FFont->Assign(manager->GetFont());
  }
  // The window takes the font it shows now and lays its captions out again.
  if (FControl && FControl->HandleAllocated()) FControl->Perform(CM_FONTCHANGED, 0, 0);
  ReportChange();
}

void TdxBar::FontChanged(TObject* sender) {
  if (!FInternalFontChange) FUseOwnFont = true;
  if (!FUseOwnFont) return;
  ApplyOwnFont();
  if (FControl && FControl->HandleAllocated()) FControl->Perform(CM_FONTCHANGED, 0, 0);
}

void TdxBar::ApplyOwnFont() { FItemFont->Assign(FFont); }

void TdxBar::ManagerFontChanged() {
  TdxBarManager* manager = GetBarManager();
  if (FUseOwnFont || !manager) return;
  {
    orv::TFlagScope internal(FInternalFontChange, true);
    FFont->Assign(manager->GetFont());
  }
  if (FControl && FControl->HandleAllocated()) FControl->Perform(CM_FONTCHANGED, 0, 0);
}

Boolean TdxBar::CanMove() const {
  // Only a list that refuses every style, the bar's own or the manager's, takes the grip away.
  const auto refusesAll = [](const TdxBarDockingStyles& styles) {
    for (TdxBarDockingStyle style : {dsNone, dsLeft, dsTop, dsRight, dsBottom})
      if (!styles.Contains(style)) return false;
    return true;
  };
  TdxBarManager* manager = GetBarManager();
  return !refusesAll(FNotDocking) && !(manager && refusesAll(manager->GetNotDocking()));
}

// ---- Merging

void TdxBar::MergeWith(TdxBar* bar, Boolean keepVisibility) {
  if (FMergeTarget) throw EdxException(GetLocalizedResourceString(&dxSBAR_CANTMERGEWITHMERGEDTOOLBAR));
  if (!bar || bar == this) throw EdxException(GetLocalizedResourceString(&dxSBAR_CANTMERGETOOLBAR));
  if (bar->FMergeTarget == this)
    throw EdxException(Format(GetLocalizedResourceString(&dxSBAR_TOOLBARSALREADYMERGED), {bar->FCaption, FCaption}));
  if (!bar->FMergedBars.empty())
    throw EdxException(Format(GetLocalizedResourceString(&dxSBAR_TOOLBARHASMERGEDTOOLBARS), {bar->FCaption}));
  TdxBar* const previousTarget = bar->FMergeTarget;
  const Boolean wasMerged = previousTarget != nullptr;
  orv::TObjectLinkGuard self(this), barAlive(bar), previousAlive(previousTarget);
  if (wasMerged) {
    // The program hears of each link the other bar lets go, and its OnItemLinkDelete may free
    // either bar, or the form and so both: a bar that lives on, merged into nothing, shows as it
    // did before it was merged.
    previousTarget->UnmergeFrom(bar, false);
    if (!self.Alive() || !barAlive.Alive()) {
      if (barAlive.Alive() && !bar->FMergeTarget) bar->SetVisibleKeepingMDIBounds(bar->FVisibleBeforeMerge);
      return;
    }
  }
  bar->FMergeTarget = this;
  FMergedBars.push_back(bar);
  // Known before the links merge: a handler that frees this bar meanwhile gives the bar back
  // its visibility.
  if (!wasMerged && keepVisibility) bar->FVisibleBeforeMerge = bar->GetVisible();
  TdxBarManager* manager = GetBarManager();
  // The program's OnItemLinkAdd may free either bar, or the manager and so both: the update is
  // closed only on a manager that lives on, and a bar freed meanwhile has left the merge by itself
  // (its destruction unmerges it).
  orv::TObjectLinkGuard managerAlive(manager);
  if (manager) manager->BeginUpdate();
  try {
    FItemLinks->Merge(bar->FItemLinks);
    if (!self.Alive() || !barAlive.Alive()) {
      if (managerAlive.Alive() && !manager->InDestruction()) manager->EndUpdate();
      return;
    }
  } catch (...) {
    // A merge that fails half way is taken back on what lives on (the handler that raised may
    // have freed either bar, the bar this one came from, or the manager and so every bar): the
    // links it added go, the bar is merged into nothing here, and a bar moved from another target
    // goes back there. A bar freed meanwhile has left the merge by itself.
    if (self.Alive() && barAlive.Alive()) FItemLinks->Unmerge(bar);
    if (barAlive.Alive() && bar->FMergeTarget == this) bar->FMergeTarget = nullptr;
    if (self.Alive()) FMergedBars.erase(std::remove(FMergedBars.begin(), FMergedBars.end(), bar), FMergedBars.end());
    if (managerAlive.Alive() && !manager->InDestruction()) manager->EndUpdate();
    if (previousAlive.Alive() && barAlive.Alive() && !bar->FMergeTarget) {
      try {
        previousTarget->MergeWith(bar, false);
      } catch (...) {
        // It stays merged into nothing; the first failure is the one reported.
      }
    }
    // A moved bar left merged into nothing (the bar it came from is gone, or refused it back)
    // shows as it did before it was first merged, or the user would lose it.
    if (wasMerged && barAlive.Alive() && !bar->FMergeTarget) {
      try {
        bar->SetVisibleKeepingMDIBounds(bar->FVisibleBeforeMerge);
      } catch (...) {
        // The first failure is the one reported.
      }
    }
    throw;
  }
  if (manager) manager->EndUpdate();
  if (!wasMerged && keepVisibility) bar->FVisibleBeforeMerge = bar->GetVisible();
  bar->SetVisibleKeepingMDIBounds(false);
}

void TdxBar::AddMergedBarOnly(TdxBar* bar) {
  if (!bar || bar == this || bar->FMergeTarget) return;
  bar->FMergeTarget = this;
  FMergedBars.push_back(bar);
  bar->FVisibleBeforeMerge = bar->GetVisible();
  bar->SetVisibleKeepingMDIBounds(false);
}

// An MDI child's window lives in the MDI client of the main form: with that frame gone (freed
// before its children, taking their windows along) a child without a window can get none.
static Boolean MDIChildCanHaveWindow(TCustomForm* child) {
  if (child->HandleAllocated()) return true;
  TForm* frame = Application ? Application->GetMainForm() : nullptr;
  return frame && frame != child && frame->GetFormStyle() == fsMDIForm && frame->GetClientHandle();
}

void TdxBar::SetVisibleKeepingMDIBounds(Boolean value) {
  if (GetVisible() == value) return;
  TdxBarManager* manager = GetBarManager();
  auto* form = dynamic_cast<TCustomForm*>(manager ? manager->GetOwnerControl() : nullptr);
  // Such a child's bar stays hidden rather than ask for a window.
  if (value && form && form->GetFormStyle() == fsMDIChild && !MDIChildCanHaveWindow(form)) return;
  if (!form || form->GetFormStyle() != fsMDIChild || !form->HandleAllocated()) {
    SetVisible(value);
    return;
  }
  // The realignment that follows would take the form's recorded bounds for where its window is
  // to go; the window stays where it is, and the bounds come back afterwards.
  const TRect saved = form->GetBoundsRect();
  RECT r{};
  GetWindowRect(form->GetHandle(), &r);
  if (HWND parent = ::GetParent(form->GetHandle())) MapWindowPoints(nullptr, parent, &r, 1);
  form->UpdateBoundsRect(TRect{r.Left, r.Top, r.Right, r.Bottom});
  // The program's OnBarVisibleChange may free the form (and with it this bar), or only the
  // manager or this bar: the bounds come back only on a form that lives on.
  orv::TObjectLinkGuard formAlive(form);
  try {
    SetVisible(value);
  } catch (...) {
    if (formAlive.Alive()) form->UpdateBoundsRect(saved);
    throw;
  }
  if (formAlive.Alive()) form->UpdateBoundsRect(saved);
}

void TdxBar::UnmergeFrom(TdxBar* bar, Boolean restoreVisibility) {
  if (bar == this) throw EdxException(GetLocalizedResourceString(&dxSBAR_CANTUNMERGETOOLBAR));
  if (bar && !bar->FMergeTarget) return;
  if (bar && bar->FMergeTarget != this)
    throw EdxException(Format(GetLocalizedResourceString(&dxSBAR_TOOLBARSARENOTMERGED), {bar->FCaption, FCaption}));
  if (FMergedBars.empty()) return;
  // The program hears of each merged link's deletion (and of each bar shown again), and its
  // handler may free this bar, or the manager and so every bar: the update is closed only on a
  // manager that lives on (still this bar's), and a merged bar freed meanwhile has left this one
  // by itself (its destruction unmerges it).
  orv::TObjectLinkGuard self(this);
  TdxBarManager* const manager = GetBarManager();
  orv::TObjectLinkGuard managerAlive(manager);
  const auto endUpdate = [&] {
    if (managerAlive.Alive() && (self.Alive() ? GetBarManager() == manager : !manager->InDestruction()))
      manager->EndUpdate();
  };
  if (manager) manager->BeginUpdate();
  try {
    FItemLinks->Unmerge(bar);
  } catch (...) {
    endUpdate();
    throw;
  }
  endUpdate();
  // Freed meanwhile, this bar let every merged bar go in its destruction.
  if (!self.Alive()) return;
  const std::vector<TdxBar*> leaving = bar ? std::vector<TdxBar*>{bar} : FMergedBars;
  for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) {
    if (!self.Alive()) return;
    TdxBar* merged = *it;
    if (std::find(FMergedBars.begin(), FMergedBars.end(), merged) == FMergedBars.end()) continue;
    merged->FMergeTarget = nullptr;
    FMergedBars.erase(std::remove(FMergedBars.begin(), FMergedBars.end(), merged), FMergedBars.end());
    if (restoreVisibility) merged->SetVisibleKeepingMDIBounds(merged->FVisibleBeforeMerge);
  }
}

void TdxBar::UnmergeAllOf(TdxBarManager* manager, Boolean restoreVisibility) {
  for (Integer i = GetMergedBarCount() - 1; i >= 0; --i)
    if (i < GetMergedBarCount() && (!manager || FMergedBars[size_t(i)]->GetBarManager() == manager))
      UnmergeFrom(FMergedBars[size_t(i)], restoreVisibility);
}

void TdxBar::DropSavedMerges() {
  for (TdxBar* bar : FSavedMerges)
    bar->FSavingTargets.erase(std::remove(bar->FSavingTargets.begin(), bar->FSavingTargets.end(), this),
                              bar->FSavingTargets.end());
  FSavedMerges.clear();
}

void TdxBar::SaveMerges() {
  // A save never restored is replaced: its bars must not keep pointing at this one.
  DropSavedMerges();
  FSavedMerges = FMergedBars;
  for (TdxBar* bar : FSavedMerges) bar->FSavingTargets.push_back(this);
}

void TdxBar::RestoreMerges() {
  // The saved list goes only once every bar is merged again: a merge that fails leaves it, and
  // the saved bars' knowledge of this bar, whole. A saved bar freed meanwhile has left the list.
  const std::vector<TdxBar*> saved = FSavedMerges;
  for (TdxBar* bar : saved)
    if (std::find(FSavedMerges.begin(), FSavedMerges.end(), bar) != FSavedMerges.end())
      MergeWith(bar, bar->GetBarManager() == GetBarManager());
  DropSavedMerges();
}

void TdxBar::RemoveFreeNotification(TCustomdxBarSubItem* subItem) {
  auto it = std::find(FSubItems.begin(), FSubItems.end(), subItem);
  if (it != FSubItems.end()) FSubItems.erase(it);
}

void TdxBar::MarkChanged() {
  TdxBarManager* manager = GetBarManager();
  if (manager && manager->IsUpdateLocked()) FChanged = true;
}

void TdxBar::Assign(TPersistent* source) {
  auto* bar = dynamic_cast<TdxBar*>(source);
  if (!bar) {
    inherited::Assign(source);
    return;
  }
  SetAllowClose(bar->FAllowClose);
  SetAllowCustomizing(bar->FAllowCustomizing);
  SetAllowQuickCustomizing(bar->FAllowQuickCustomizing);
  SetAllowReset(bar->FAllowReset);
  if (bar->FCaptionButtons) GetCaptionButtons()->Assign(bar->FCaptionButtons);
  SetBorderStyle(bar->FBorderStyle);
  SetCaption(bar->FCaption);
  SetDockedDockControl(bar->FDockedDockControl);
  SetDockedDockingStyle(bar->FDockedDockingStyle);
  SetDockedLeft(bar->FDockedLeft);
  SetDockedTop(bar->FDockedTop);
  SetFloatLeft(bar->FFloatLeft);
  SetFloatTop(bar->FFloatTop);
  SetFloatClientWidth(bar->FFloatClientWidth);
  SetFloatClientHeight(bar->FFloatClientHeight);
  SetHidden(bar->FHidden);
  SetIsMainMenu(bar->FIsMainMenu);
  SetItemLinks(bar->FItemLinks);
  SetNotDocking(bar->FNotDocking);
  SetOldName(bar->FOldName);
  SetOneOnRow(bar->FOneOnRow);
  SetRotateWhenVertical(bar->FRotateWhenVertical);
  SetRow(bar->GetRow());
  SetShowMark(bar->FShowMark);
  SetSizeGrip(bar->FSizeGrip);
  SetWholeRow(bar->FWholeRow);
  DockTo(bar->GetDockingStyle(), bar->GetDockControl());
  SetUseRecentItems(bar->GetUseRecentItems());
  SetUseRestSpace(bar->FUseRestSpace);
  SetColor(bar->FColor);
  SetFont(bar->FFont);
  SetUseOwnFont(bar->FUseOwnFont);
  SetVisible(bar->GetVisible());
}

void TdxBar::SetName(const AnsiString& newName) {
  // A name read from the older list of bars is kept aside; the bar keeps its own.
  if (TdxBarManager* manager = GetBarManager(); manager && manager->IsReadingOldBars()) {
    FOldName = newName;
    return;
  }
  inherited::SetName(newName);
}

void TdxBar::SetItemLinks(TdxBarItemLinks* value) { FItemLinks->Assign(value); }

Boolean TdxBar::IsShortCut(TShortCut shortCut) { return FItemLinks->IsShortCut(shortCut); }

Boolean TdxBar::CanContainItem(TdxBarItem* item, AnsiString& errorText) { return item->CanBePlacedOn(0, this, errorText); }

TcxComponentCollection* TdxBar::GetParentCollection(TComponent* parent) {
  auto* manager = dynamic_cast<TdxBarManager*>(parent);
  TcxComponentCollection* bars = manager ? manager->GetBars() : nullptr;
  // A main-menu bar read before it joined its manager registers now.
  if (bars && FIsMainMenu && !manager->GetMainMenuBarRaw()) manager->SetMainMenuBar(this);
  return bars;
}

TdxBars::TdxBars(TdxBarManager* barManager)
    : TcxComponentCollection(barManager, TdxBar::StaticClass()), FBarManager(barManager) {}

TdxDockControl* TdxBars::GetDockControl(TdxBarDockingStyle style) const { return FDockControls[style]; }

void TdxBars::SetDockControl(TdxBarDockingStyle style, TdxDockControl* value) { FDockControls[style] = value; }

void TdxBars::CollectionChanged(TcxComponentCollectionItem* item, orv::TComponentCollectionAction action) {
  inherited::CollectionChanged(item, action);
  if (item && action == orv::ccaChanged && FBarManager) FBarManager->DesignerModified();
}

void TdxBars::NameNewItem(TcxComponentCollectionItem* item) {
  TComponent* owner = item->GetOwner();
  if (!owner || !FBarManager) return;
  // The manager's name, "Bar" and the first free number (the designer's choice while designing).
  item->SetName(FBarManager->GetUniqueBarName(FBarManager->GetName() + "Bar"));
}
