/*
 * Lays out, hit-tests and paints a table row that can expand to show a detail view under its data
 * cells. An expanded row owns a details area, a details site that hosts the tabs and the active
 * detail, and, like a collapsed one, an expand button cell. Height flows from the row to the site
 * and back: the row works out the room left below its data, the site measures the detail within
 * it, and the results are kept in a cache item that outlives the row's layout objects. Painters
 * then draw from these objects, and the last method measures a table view that is itself a detail.
 */
#include "components/grid/cxGridMasterDataRowViewInfo.h"

#include <algorithm>
#include <memory>

#include "components/foundation/cxGeometry.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridLevel.h"

namespace {

// Gives null both for a null view and for a view whose level is not a TcxGridLevel, so code that
// uses the level has to test it first.
TcxGridLevel* LevelOfView(TcxCustomGridView* view) {
  return view ? dynamic_cast<TcxGridLevel*>(view->GetLevel()) : nullptr;
}

Boolean HasHorzLines(TcxGridTableView* view) {
  const TcxGridLines lines = view->GetOptionsView()->GetGridLines();
  return lines == glBoth || lines == glHorizontal;
}

// Restores the canvas clip region however the step ends.
template <class F>
void WithClipSaved(TcxCanvas* canvas, F&& step) {
  canvas->PushClipRegion();
  try {
    step();
  } catch (...) {
    canvas->PopClipRegion();
    throw;
  }
  canvas->PopClipRegion();
}

}  // namespace

// The master row's layout classes live with the layout itself.
orv::ClassOf<TcxCustomGridRecordViewInfo> TcxGridMasterDataRow::GetViewInfoClass() {
  return TcxGridMasterDataRowViewInfo::StaticClass();
}

// CacheItem() casts the cache entry of this row to this class. With another class the cast would
// give null, and the details site would measure afresh on each request.
TcxCustomGridViewInfoCacheItemClass TcxGridMasterDataRow::GetViewInfoCacheItemClass() {
  return TcxGridMasterTableViewInfoCacheItem::StaticClass();
}

// ==== Cache item ================================================================================

TcxGridMasterTableViewInfoCacheItem::~TcxGridMasterTableViewInfoCacheItem() { orv::Free(DetailsSiteCachedInfo); }

// Finds the row by the item's index in the view's current records. The result is null while the
// view is being destroyed, when the index is no longer in range, or when the record there is not a
// master row, so callers must test it.
TcxGridMasterDataRow* TcxGridMasterTableViewInfoCacheItem::MasterRow() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GetOwner()->GetGridView());
  if (!view || view->IsDestroying()) return nullptr;
  TcxCustomGridTableViewData* data = view->GetTableViewData();
  if (!data || !data->IsRowIndexInRange(GetIndex())) return nullptr;
  return dynamic_cast<TcxGridMasterDataRow*>(data->RecordAt(GetIndex()));
}

void TcxGridMasterTableViewInfoCacheItem::UnassignValues(Boolean keepMaster) {
  // Resetting the detail's cache below can lead back to this item. The flag ends such a nested
  // call at once, and it is cleared on the exception path too, since a flag left set would block
  // later resets.
  if (FUnassigningValues) return;
  FUnassigningValues = true;
  try {
    inherited::UnassignValues(keepMaster);
    IsDetailsSiteFullyVisibleAssigned = false;
    IsDetailsSiteHeightAssigned = false;
    IsDetailsSiteNormalHeightAssigned = false;
    IsDetailsSiteWidthAssigned = false;
    // The detail is measured again with the row, only if it has been made already.
    if (TcxGridMasterDataRow* row = MasterRow()) {
      TcxCustomDataController* controller = row->GetDataController();
      const Integer index = row->GetActiveDetailIndex();
      if (index >= 0 && controller->IsDetailDataControllerExist(row->GetRecordIndex(), index))
        if (TcxCustomGridView* detail = row->GetActiveDetailGridView())
          if (TcxCustomGridViewInfoCache* cache = detail->GetViewInfoCache()) cache->UnassignValues(true);
    }
  } catch (...) {
    FUnassigningValues = false;
    throw;
  }
  FUnassigningValues = false;
}

// ==== Cells =====================================================================================

TcxGridMasterDataRowViewInfo* TcxGridDetailsAreaViewInfo::MasterDataRowViewInfo() const {
  return static_cast<TcxGridMasterDataRowViewInfo*>(GetRecordViewInfo());
}

Integer TcxGridDetailsAreaViewInfo::CalculateHeight() {
  TcxGridDetailsSiteViewInfo* site = MasterDataRowViewInfo()->DetailsSiteViewInfo();
  return site ? site->GetHeight() : 0;
}

// Takes the widest room the site may use, not the width of the detail, so the area reaches across
// the client area even beside a narrow detail.
Integer TcxGridDetailsAreaViewInfo::CalculateWidth() {
  TcxGridDetailsSiteViewInfo* site = MasterDataRowViewInfo()->DetailsSiteViewInfo();
  return site ? site->GetMaxWidth() : 0;
}

TcxBorders TcxGridDetailsAreaViewInfo::GetBorders() {
  return HasHorzLines(MasterDataRowViewInfo()->GridView()) ? TcxBorders{bBottom} : TcxBorders();
}

TcxGridMasterDataRowViewInfo* TcxGridExpandButtonCellViewInfo::MasterDataRowViewInfo() const {
  return static_cast<TcxGridMasterDataRowViewInfo*>(GetRecordViewInfo());
}

Integer TcxGridExpandButtonCellViewInfo::GetIndentWidth() { return MasterDataRowViewInfo()->TableViewInfo()->LevelIndent(); }

// The cell runs down beside the details as well as the data. With data 20 high and details 150
// high it is 170 high; collapsed it is 20.
Integer TcxGridExpandButtonCellViewInfo::CalculateHeight() {
  TcxGridMasterDataRowViewInfo* row = MasterDataRowViewInfo();
  Integer height = row->GetDataHeight();
  if (row->DetailsShown()) height += row->DetailsAreaViewInfo()->CalculateHeight();
  return height;
}

Integer TcxGridExpandButtonCellViewInfo::CalculateWidth() {
  // The details always begin one indent right of the row's own level indent, whatever the
  // horizontal scroll position.
  TcxGridMasterDataRowViewInfo* row = MasterDataRowViewInfo();
  // The cell starts at GetDataLeft(), so its width has to make up for scrolling. With client left
  // 0, level indent 20 and indent width 18, a data left of 20 gives width 18; scrolled to -30 it
  // gives 68. Both end at 38, where CalculateDetails places the details.
  TRect client;
  row->TableViewInfo()->GetClientBounds(client);
  return client.Left + row->LevelIndent() + GetIndentWidth() - row->GetDataLeft();
}

TBitmap* TcxGridExpandButtonCellViewInfo::GetBackgroundBitmap() { return MasterDataRowViewInfo()->GetBackgroundBitmap(); }

TcxBorders TcxGridExpandButtonCellViewInfo::GetBorders() {
  TcxGridMasterDataRowViewInfo* row = MasterDataRowViewInfo();
  TcxBorders borders = row->TableViewInfo()->GetCellBorders(false);
  // The right border separates the cell from the details, so it is drawn only for an expanded row,
  // and only when the grid has horizontal lines at the bottom of cells.
  if (row->Expanded() && borders.Contains(bBottom))
    borders.Include(bRight);
  else
    borders.Exclude(bRight);
  return borders;
}

void TcxGridExpandButtonCellViewInfo::GetBorderBounds(TcxBorder side, TRect& rect) {
  inherited::GetBorderBounds(side, rect);
  if (side != bRight) return;
  // The right border runs beside the details only.
  rect.Top += MasterDataRowViewInfo()->GetDataHeight();
  // Moves the start up by the thickness of the bottom border so that the vertical line meets the
  // horizontal one under the data. If the inherited strip starts at 100, the data is 20 high and
  // the border 1, the line starts at 119.
  if (Borders().Contains(bBottom)) rect.Top -= BorderWidth(bBottom);
}

void TcxGridExpandButtonCellViewInfo::GetRightBorderRestBounds(TRect& rect) {
  // The inherited call gives the full-height strip, while the call below gives the shortened one.
  // The rest is what lies above the shortened border: from 100 to 119 in a strip that starts at
  // 100 and whose border starts at 119.
  inherited::GetBorderBounds(bRight, rect);
  TRect border;
  GetBorderBounds(bRight, border);
  rect.Bottom = border.Top;
}

TcxCustomGridCellPainterClass TcxGridExpandButtonCellViewInfo::GetPainterClass() {
  return TcxGridExpandButtonCellPainter::StaticClass();
}

// ==== Details site ==============================================================================

TcxGridTableViewInfo* TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo::MasterGridViewInfo() const {
  return static_cast<TcxGridDetailsSiteViewInfo*>(GetSiteViewInfo())->MasterGridViewInfo();
}

Boolean TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo::HasBottomGridLine() {
  return MasterGridViewInfo()->GetCellBorders(false).Contains(bBottom);
}

void TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo::GetBottomGridLineBounds(TRect& rect) {
  rect = GetBounds();
  rect.Top = rect.Bottom - MasterGridViewInfo()->GetGridLineWidth();
}

Integer TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo::CalculateHeight() {
  // The grid line gets height of its own here, and GetTabControlBounds takes the same amount off
  // the tabs. The two must change together, or the line would be drawn over the tabs or leave a
  // gap.
  Integer height = inherited::CalculateHeight();
  if (HasBottomGridLine()) height += MasterGridViewInfo()->GetGridLineWidth();
  return height;
}

void TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo::GetTabControlBounds(TRect& rect) {
  inherited::GetTabControlBounds(rect);
  if (HasBottomGridLine()) rect.Bottom -= MasterGridViewInfo()->GetGridLineWidth();
}

TcxGridDetailsSiteTabsPainterClass TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo::GetPainterClass() {
  return TcxGridMasterDataRowDetailsSiteTabsPainter::StaticClass();
}

TcxGridDetailsSiteViewInfo::TcxGridDetailsSiteViewInfo(TcxGridMasterDataRowViewInfo* masterDataRowViewInfo)
    : TcxCustomGridDetailsSiteViewInfo(LevelOfView(masterDataRowViewInfo->GridView())),
      FMasterDataRowViewInfo(masterDataRowViewInfo) {}

void TcxGridDetailsSiteViewInfo::BeforeDestruction() {
  // Set before anything else so that ActiveGridViewExists() no longer looks up the detail through
  // the row while the site is going away.
  FDestroying = true;
  // The tab state is handed to the cache item so that a later site of this row can take it up
  // again. Layouts made for internal use save nothing, since their state is not the one on screen.
  if (!MasterGridViewInfo()->IsInternalUseAny())
    if (TcxGridMasterTableViewInfoCacheItem* item = CacheItem()) {
      // A second save would lose the first; the one already kept stays (it is the older state of
      // the same tabs and is consumed by the next site of the row).
      if (!item->IsDetailsSiteCachedInfoAssigned()) GetCachedInfo(item->DetailsSiteCachedInfo);
    }
  inherited::BeforeDestruction();
}

void TcxGridDetailsSiteViewInfo::VisibilityChanged(Boolean visible) {
  // A layout made only to count a page must not show or hide the real detail view, so the change
  // is passed on only for other layouts.
  if (!MasterGridViewInfo()->IsPaging()) inherited::VisibilityChanged(visible);
}

TcxGridMasterTableViewInfoCacheItem* TcxGridDetailsSiteViewInfo::CacheItem() { return FMasterDataRowViewInfo->CacheItem(); }

TcxGridTableView* TcxGridDetailsSiteViewInfo::MasterGridView() const { return FMasterDataRowViewInfo->GridView(); }

TcxGridTableViewInfo* TcxGridDetailsSiteViewInfo::MasterGridViewInfo() const {
  return FMasterDataRowViewInfo->TableViewInfo();
}

Boolean TcxGridDetailsSiteViewInfo::IsMaxDetailHeightReached() {
  // A limit of 0 means no limit, and so does a missing level. With a limit of 200, a site 200 high
  // has reached it and one 150 high has not.
  const Integer maxHeight = GetLevel() ? GetLevel()->GetMaxDetailHeight() : 0;
  return maxHeight != 0 && GetHeight() == maxHeight;
}

void TcxGridDetailsSiteViewInfo::ControlFocusChanged() {
  if (ActiveGridViewExists()) GetActiveGridView()->GetController()->ControlFocusChanged();
}

TcxCanvas* TcxGridDetailsSiteViewInfo::GetCanvas() { return MasterGridViewInfo()->Canvas(); }

TcxControl* TcxGridDetailsSiteViewInfo::GetContainer() { return MasterGridViewInfo()->GetSiteValue(); }

TcxCustomGridDesignController* TcxGridDetailsSiteViewInfo::GetDesignController() {
  return MasterGridView()->GetController()->DesignController();
}

TcxCustomGridRecord* TcxGridDetailsSiteViewInfo::GetMasterRecord() { return FMasterDataRowViewInfo->GetGridRecord(); }

TcxCustomGridView* TcxGridDetailsSiteViewInfo::FindActiveGridView() {
  TcxCustomGridView* view = FMasterDataRowViewInfo->MasterRow()->GetActiveDetailGridView();
  if (view) view->CheckSynchronizationAssignNeeded();
  return view;
}

TcxCustomGridView* TcxGridDetailsSiteViewInfo::GetActiveGridView() {
  TcxCustomGridView* view = inherited::GetActiveGridView();
  // A layout of the master made only to count a page measures the detail as the master's own
  // layout does (the detail checks its top as it would there).
  TcxCustomGridViewInfo* master = MasterGridViewInfo()->IsPaging() ? MasterGridView()->GetViewInfo() : MasterGridViewInfo();
  // Fetching the view has a side effect: the detail's internal-use flag is set again from the
  // master on each call, so it follows whichever master layout is asking.
  if (view && view->GetViewInfo() && master) view->GetViewInfo()->SetIsInternalUse(master->IsInternalUseAny());
  return view;
}

Boolean TcxGridDetailsSiteViewInfo::ActiveGridViewExists() {
  // The inherited answer can be no although the row already has its detail, so the row is asked as
  // well. The data controller is checked before the view is requested, which ends the question
  // early for a detail that has not been made.
  if (inherited::ActiveGridViewExists()) return true;
  if (FDestroying) return false;
  TcxGridMasterDataRow* row = FMasterDataRowViewInfo->MasterRow();
  if (!row->GetExpanded()) return false;
  const Integer index = row->GetActiveDetailIndex();
  if (index < 0 || !row->GetDataController()->IsDetailDataControllerExist(row->GetRecordIndex(), index)) return false;
  TcxCustomGridView* view = row->GetActiveDetailGridView();
  return view && !view->IsDestroying();
}

TcxGridLevel* TcxGridDetailsSiteViewInfo::GetActiveLevel() {
  TcxGridLevel* level = GetLevel();
  // The row's active detail index counts all child levels, hidden ones included, because it is
  // used with GetItem and not GetVisibleItem. An index out of range, such as -1, gives null.
  const Integer index = FMasterDataRowViewInfo->MasterRow()->GetActiveDetailIndex();
  return level && index >= 0 && index < level->GetCount() ? level->GetItem(index) : nullptr;
}

Boolean TcxGridDetailsSiteViewInfo::GetVisible() { return FMasterDataRowViewInfo->DetailsSiteVisible(); }

// Several expanded rows can show the same tab captions at once. Limiting accelerators to the
// focused row keeps one letter from applying to more than one of them.
Boolean TcxGridDetailsSiteViewInfo::SupportsTabAccelerators() { return FMasterDataRowViewInfo->RecordIsFocused(); }

Boolean TcxGridDetailsSiteViewInfo::GetFullyVisible() {
  // Without a cache item, as in internal-use layouts, the value is worked out on each call.
  // GetHeight, GetNormalHeight and GetWidth follow the same rule.
  TcxGridMasterTableViewInfoCacheItem* item = CacheItem();
  if (!item) return inherited::GetFullyVisible();
  if (!item->IsDetailsSiteFullyVisibleAssigned) {
    // The answer comes out of measuring the height (which asks for it once it is known).
    if (!FMeasuringHeight && !item->IsDetailsSiteHeightAssigned) GetHeight();
    item->DetailsSiteFullyVisible = inherited::GetFullyVisible();
    item->IsDetailsSiteFullyVisibleAssigned = true;
  }
  return item->DetailsSiteFullyVisible;
}

Integer TcxGridDetailsSiteViewInfo::GetHeight() {
  TcxGridMasterTableViewInfoCacheItem* item = CacheItem();
  if (!item) return inherited::GetHeight();
  if (!item->IsDetailsSiteHeightAssigned) {
    // A visibility answer from an earlier measurement must not be read during this one.
    // FMeasuringHeight then keeps GetFullyVisible() from calling back into GetHeight() while the
    // height is still unknown, which would recurse without end.
    item->IsDetailsSiteFullyVisibleAssigned = false;
    FMeasuringHeight = true;
    Integer height;
    try {
      height = inherited::GetHeight();
    } catch (...) {
      FMeasuringHeight = false;
      throw;
    }
    // Cleared before the results are stored, and also when measuring throws. Left set, it would
    // make GetFullyVisible() skip the measurement it depends on.
    FMeasuringHeight = false;
    item->DetailsSiteHeight = height;
    item->IsDetailsSiteHeightAssigned = true;
    // Measured together: keep them from this very measurement.
    item->DetailsSiteFullyVisible = inherited::GetFullyVisible();
    item->IsDetailsSiteFullyVisibleAssigned = true;
    item->DetailsSiteNormalHeight = inherited::GetNormalHeight();
    item->IsDetailsSiteNormalHeightAssigned = true;
  }
  return item->DetailsSiteHeight;
}

Integer TcxGridDetailsSiteViewInfo::GetNormalHeight() {
  TcxGridMasterTableViewInfoCacheItem* item = CacheItem();
  if (!item) return inherited::GetNormalHeight();
  if (!item->IsDetailsSiteNormalHeightAssigned) {
    // Called for its effect, not its result: the detail has to be measured before the inherited
    // normal height can be read.
    GetHeight();
    item->DetailsSiteNormalHeight = inherited::GetNormalHeight();
    item->IsDetailsSiteNormalHeightAssigned = true;
  }
  return item->DetailsSiteNormalHeight;
}

Integer TcxGridDetailsSiteViewInfo::GetWidth() {
  TcxGridMasterTableViewInfoCacheItem* item = CacheItem();
  if (!item) return inherited::GetWidth();
  if (!item->IsDetailsSiteWidthAssigned) {
    item->DetailsSiteWidth = inherited::GetWidth();
    item->IsDetailsSiteWidthAssigned = true;
  }
  return item->DetailsSiteWidth;
}

Integer TcxGridDetailsSiteViewInfo::GetMaxHeight() {
  // RestHeight() is the room below the row's data, which the row's CalculateHeight() stores just
  // before it asks for the site's height. The level's CheckHeight may then change it in place.
  Integer height = FMasterDataRowViewInfo->RestHeight();
  if (GetLevel()) GetLevel()->CheckHeight(height);
  return height;
}

Integer TcxGridDetailsSiteViewInfo::GetMaxNormalHeight() {
  Integer height = inherited::GetMaxNormalHeight();
  if (GetLevel()) GetLevel()->CheckHeight(height);
  return height;
}

Integer TcxGridDetailsSiteViewInfo::GetMaxWidth() {
  TRect client;
  MasterGridViewInfo()->GetClientBounds(client);
  TcxGridExpandButtonCellViewInfo* cell = FMasterDataRowViewInfo->ExpandButtonCellViewInfo();
  // The row's constructor creates the button cell after the site, and BeforeDestruction frees it
  // first. At those times there is no cell to ask, and the view's level indent stands in for its
  // width.
  const Integer indent = cell ? cell->GetIndentWidth() : MasterGridViewInfo()->LevelIndent();
  // With a client width of 500, a level indent of 20 and a cell indent of 18, the details get 462.
  // A client area narrower than the indents gives 0, not a negative width.
  return std::max(0, client.Width() - FMasterDataRowViewInfo->LevelIndent() - indent);
}

TcxCustomGridDetailsSiteTabsViewInfoClass TcxGridDetailsSiteViewInfo::GetTabsViewInfoClass() {
  TcxCustomGridDetailsSiteTabsViewInfoClass tabsClass = inherited::GetTabsViewInfoClass();
  // Only the exact left-tabs class is replaced, by the variant that leaves room for the master's
  // bottom grid line. Another class, or none, passes through unchanged.
  if (tabsClass && tabsClass.Get() == TcxGridDetailsSiteLeftTabsViewInfo::StaticClass())
    return TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo::StaticClass();
  return tabsClass;
}

void TcxGridDetailsSiteViewInfo::InitTabHitTest(TcxGridDetailsSiteTabHitTest* hitTest) {
  hitTest->SetOwner(FMasterDataRowViewInfo->GetGridRecord());
}

void TcxGridDetailsSiteViewInfo::ActiveLevelChanged(TcxGridLevel* level, Boolean focusView) {
  // Changing the active detail makes the master lay out again, which frees this site: nothing of
  // it is used afterwards.
  if (!level) return;
  // The master view and the record index are copied to locals because they are needed after the
  // change, when neither this site nor its row layout may be used.
  TcxGridTableView* master = MasterGridView();
  const Integer recordIndex = FMasterDataRowViewInfo->MasterRow()->GetRecordIndex();
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(master->AddListenerLink());
  FMasterDataRowViewInfo->MasterRow()->SetActiveDetailIndex(level->GetIndex());
  // The listener link tells whether the master view survived the change. When it no longer holds a
  // view, the master pointer must not be used.
  if (!link->GetGridView() || !focusView) return;
  // The row is looked up again: the change may have rebuilt the master's rows.
  auto* row = dynamic_cast<TcxGridMasterDataRow*>(master->GetViewData()->RecordOfDataRecord(recordIndex));
  if (TcxCustomGridView* view = row ? row->GetActiveDetailGridView() : nullptr) view->SetFocused(true);
}

Boolean TcxGridDetailsSiteViewInfo::HasData(TcxGridLevel* level) {
  TcxGridMasterDataRow* row = FMasterDataRowViewInfo->MasterRow();
  return row->GetDataController()->HasDetailData(row->GetRecordIndex(), level->GetIndex());
}

// ==== The master row ============================================================================

TcxGridMasterDataRowViewInfo::TcxGridMasterDataRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                                           TcxCustomGridRecord* record)
    : TcxGridDataRowViewInfo(recordsViewInfo, record) {
  // The details objects exist only in a layout made for an expanded row. The tabs are created
  // before the cached state is applied, because that state describes those tabs.
  if (DetailsSiteVisible()) {
    FDetailsAreaViewInfo = GetDetailsAreaViewInfoClass().Create(this);
    FDetailsSiteViewInfo = GetDetailsSiteViewInfoClass().Create(this);
    FDetailsSiteViewInfo->CreateTabs();
    if (TcxGridMasterTableViewInfoCacheItem* item = CacheItem())
      FDetailsSiteViewInfo->SetCachedInfo(item->DetailsSiteCachedInfo);
  }
  FExpandButtonCellViewInfo = GetExpandButtonCellViewInfoClass().Create(this);
}

void TcxGridMasterDataRowViewInfo::BeforeDestruction() {
  // The parts go before the inherited teardown because the site, while being destroyed, still
  // reaches through this row for the cache item and the master's view info.
  FreeAndNil(FExpandButtonCellViewInfo);
  FreeAndNil(FDetailsSiteViewInfo);
  FreeAndNil(FDetailsAreaViewInfo);
  inherited::BeforeDestruction();
}

TcxGridMasterDataRow* TcxGridMasterDataRowViewInfo::MasterRow() const {
  return static_cast<TcxGridMasterDataRow*>(GetGridRecord());
}

TcxGridMasterTableViewInfoCacheItem* TcxGridMasterDataRowViewInfo::CacheItem() {
  auto* cache = dynamic_cast<TcxCustomGridTableViewInfoCache*>(GridView()->GetViewInfoCache());
  const Integer index = GetGridRecord()->GetIndex();
  // Null here means that nothing is cached: internal-use layouts must not overwrite values of the
  // layout on screen, and a record with a negative index has no entry.
  if (!cache || TableViewInfo()->IsInternalUse() || index < 0) return nullptr;
  // The cache may not have been sized for the current records yet. It grows to the whole record
  // count at once, not just to this index.
  if (cache->GetCount() <= index) cache->SetCount(GridView()->GetViewData()->GetRecordCount());
  return dynamic_cast<TcxGridMasterTableViewInfoCacheItem*>(cache->GetTableItem(index));
}

Integer TcxGridMasterDataRowViewInfo::CalculateRestHeight(Integer dataHeight) {
  return RowsViewInfo()->GetAvailableHeight(GetBounds().Top) - dataHeight;
}

Boolean TcxGridMasterDataRowViewInfo::DetailsSiteVisible() { return Expanded(); }

TcxGridDetailsAreaViewInfoClass TcxGridMasterDataRowViewInfo::GetDetailsAreaViewInfoClass() {
  return TcxGridDetailsAreaViewInfo::StaticClass();
}

TcxGridDetailsSiteViewInfoClass TcxGridMasterDataRowViewInfo::GetDetailsSiteViewInfoClass() {
  return TcxGridDetailsSiteViewInfo::StaticClass();
}

TcxGridExpandButtonCellViewInfoClass TcxGridMasterDataRowViewInfo::GetExpandButtonCellViewInfoClass() {
  return TcxGridExpandButtonCellViewInfo::StaticClass();
}

Boolean TcxGridMasterDataRowViewInfo::RecordIsFocused() {
  return GridView()->GetTableController()->IsFocusedRecord(GetGridRecord());
}

Integer TcxGridMasterDataRowViewInfo::CalculateHeight() {
  const Integer height = inherited::CalculateHeight();
  if (!DetailsShown()) return height;
  // Has to be stored before the site is measured, since the site's GetMaxHeight() reads it. With
  // 300 available from the row's top and data 20 high, the details may take 280; a detail of 150
  // makes the row 170.
  FRestHeight = CalculateRestHeight(height);
  return height + FDetailsSiteViewInfo->GetHeight();
}

Integer TcxGridMasterDataRowViewInfo::GetDataHeight() {
  Integer height = inherited::GetDataHeight();
  // The inherited figure includes the details, so their height is taken off again: 170 less 150
  // leaves 20 for the data.
  if (DetailsShown()) height -= FDetailsSiteViewInfo->GetHeight();
  return height;
}

// The expand button takes one level indent at the left of the cells. GetCellsAreaWidth() gives up
// the same amount, so the right edge of the cells stays where it was.
Integer TcxGridMasterDataRowViewInfo::GetCellsAreaLeft() { return inherited::GetCellsAreaLeft() + TableViewInfo()->LevelIndent(); }

Integer TcxGridMasterDataRowViewInfo::GetCellsAreaWidth() {
  return inherited::GetCellsAreaWidth() - TableViewInfo()->LevelIndent();
}

void TcxGridMasterDataRowViewInfo::GetExpandButtonAreaBounds(TRect& rect) {
  rect.Left = GetDataLeft();
  rect.Right = GetCellsAreaLeft();
  rect.Top = GetBounds().Top;
  rect.Bottom = rect.Top + GetDataHeight();
}

void TcxGridMasterDataRowViewInfo::CalculateExpandButtonBounds(TRect& rect) {
  TRect area;
  GetExpandButtonAreaBounds(area);
  const Integer size = TableViewInfo()->ExpandButtonSize();
  rect.Left = area.Left + TableViewInfo()->ExpandButtonIndent();
  // Centred on the data part only, so the button keeps its place when the row expands. For a top
  // of 100, data height of 21 and size of 9, it lies from 106 to 115, with 6 free on either side.
  rect.Top = (area.Top + area.Bottom - size) / 2;
  rect.Right = rect.Left + size;
  rect.Bottom = rect.Top + size;
}

Integer TcxGridMasterDataRowViewInfo::GetFullHeight() {
  const Integer height = inherited::GetFullHeight();
  if (!DetailsShown()) return height;
  // When rows are not being laid out downwards, a row with cut-off details reports a huge height
  // in place of its real one, so it cannot pass for a row that fits. The first row, and details
  // already at their level's limit, still report a real height.
  if (!FDetailsSiteViewInfo->GetFullyVisible() && !TableViewInfo()->CalculateDown() && GetIndex() != 0 &&
      !FDetailsSiteViewInfo->IsMaxDetailHeightReached())
    return 0x3FFFFFFF;
  // Replaces the height the details have now with the one they would like. A row of 170 with
  // details of 150 and a normal details height of 400 reports 420.
  return height - FDetailsSiteViewInfo->GetHeight() + FDetailsSiteViewInfo->GetNormalHeight();
}

Boolean TcxGridMasterDataRowViewInfo::IsFullyVisible() {
  // Before the row is laid out, its cut-off details alone tell (the rows view info counts the
  // rows that show whole before laying them).
  if (!inherited::IsFullyVisible()) return false;
  // Details that stop at their level's maximum height are as tall as they may get, so being
  // shortened by that limit does not make the row count as cut off.
  if (DetailsShown() && !FDetailsSiteViewInfo->IsMaxDetailHeightReached()) return FDetailsSiteViewInfo->GetFullyVisible();
  return true;
}

Boolean TcxGridMasterDataRowViewInfo::IsDetailVisible(TcxCustomGridView* detail) {
  return DetailsShown() && detail && FDetailsSiteViewInfo->GetActiveLevel() == LevelOfView(detail);
}

void TcxGridMasterDataRowViewInfo::ControlFocusChanged() {
  inherited::ControlFocusChanged();
  if (DetailsShown()) FDetailsSiteViewInfo->ControlFocusChanged();
}

void TcxGridMasterDataRowViewInfo::VisibilityChanged(Boolean visible) {
  inherited::VisibilityChanged(visible);
  if (DetailsShown()) FDetailsSiteViewInfo->VisibilityChanged(visible);
}

Boolean TcxGridMasterDataRowViewInfo::ProcessDialogChar(char c) {
  if (inherited::ProcessDialogChar(c)) return true;
  return DetailsShown() && FDetailsSiteViewInfo->ProcessDialogChar(c);
}

void TcxGridMasterDataRowViewInfo::BeforeRecalculation() {
  inherited::BeforeRecalculation();
  if (DetailsShown()) {
    FDetailsSiteViewInfo->UpdateTabAccelerators();
    FDetailsAreaViewInfo->BeforeRecalculation();
  }
  FExpandButtonCellViewInfo->BeforeRecalculation();
}

void TcxGridMasterDataRowViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  // The button cell is laid out before the details because its right edge is their left edge.
  FExpandButtonCellViewInfo->Calculate(GetDataLeft(), topBound);
  CalculateDetails(false);
}

void TcxGridMasterDataRowViewInfo::CalculateDetails(Boolean force) {
  if (!DetailsShown()) return;
  // A row made while the master merely scrolls leaves a detail already in place where it is; a
  // detail put away (parked, or without a parent window) is placed again.
  if (!force && !TableViewInfo()->GetIsCalculating()) {
    TcxCustomGridView* view = FDetailsSiteViewInfo->ActiveGridViewExists() ? FDetailsSiteViewInfo->GetActiveGridView() : nullptr;
    TcxGridSite* site = view ? view->GetSite() : nullptr;
    if (site && !site->IsParked() && site->GetParent()) return;
  }
  // The details start at the right edge of the button cell, directly below the data. The button
  // cell and the row's own bounds must therefore be up to date before this point.
  const Integer x = FExpandButtonCellViewInfo->GetBounds().Right;
  const Integer y = GetBounds().Top + GetDataHeight();
  FDetailsSiteViewInfo->Calculate(x, y);
  FDetailsAreaViewInfo->Calculate(x, y);
}

void TcxGridMasterDataRowViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  // Moved before the details are placed, since CalculateDetails() reads the cell's right edge. In
  // the other order the detail would land at the old horizontal position.
  if (FExpandButtonCellViewInfo->GetCalculated()) FExpandButtonCellViewInfo->Offset(dx, dy);
  // The detail view is a window of its own: it moves with the row.
  if (DetailsShown() && FDetailsAreaViewInfo->GetCalculated()) CalculateDetails(true);
}

TcxCustomGridHitTest* TcxGridMasterDataRowViewInfo::GetHitTest(const TPoint& point) {
  // The site is asked first, so a point over the details reports the tabs or the detail and not
  // the row around them.
  if (DetailsShown() && IsPointInRect(FDetailsSiteViewInfo->GetBounds(), point))
    return FDetailsSiteViewInfo->GetHitTest(point);
  return inherited::GetHitTest(point);
}

TcxCustomGridCellPainterClass TcxGridMasterDataRowViewInfo::GetPainterClass() {
  return TcxGridMasterDataRowPainter::StaticClass();
}

// ==== Painters ==================================================================================

void TcxGridMasterDataRowPainter::DrawDetailsSite() {
  TcxGridMasterDataRowViewInfo* row = MasterRowViewInfo();
  TcxGridDetailsSiteViewInfo* site = row->DetailsSiteViewInfo();
  site->Paint(GetCanvas());
  if (row->DetailsAreaViewInfo()->GetCalculated()) row->DetailsAreaViewInfo()->Paint(GetCanvas());
  // Keeps the view's background painting off the rectangle the details occupy, so it does not
  // cover what was just drawn there.
  row->GetTableView()->GetPainter()->ExcludeFromBackground(site->GetBounds());
}

void TcxGridMasterDataRowPainter::DrawExpandButtonCell() {
  TcxGridMasterDataRowViewInfo* row = MasterRowViewInfo();
  TcxCanvas* canvas = GetCanvas();
  WithClipSaved(canvas, [&] {
    // In a scrolled grid the button cell is widened to reach the fixed left edge of the details
    // and can overlap the data cells. Clipping their area out keeps it from painting over them.
    canvas->ExcludeFromClip(row->CellsAreaBounds());
    row->ExpandButtonCellViewInfo()->Paint(canvas);
  });
}

void TcxGridMasterDataRowPainter::DrawCells() {
  inherited::DrawCells();
  DrawExpandButtonCell();
}

void TcxGridMasterDataRowPainter::Paint() {
  if (MasterRowViewInfo()->DetailsShown()) DrawDetailsSite();
  inherited::Paint();
}

void TcxGridExpandButtonCellPainter::DrawBorder(TcxBorder side) {
  inherited::DrawBorder(side);
  auto* cell = static_cast<TcxGridExpandButtonCellViewInfo*>(GetViewInfo());
  // The border proper begins below the data, which leaves the strip above it unpainted. It is
  // filled with the cell's colour, except over a background bitmap, where a plain fill would show
  // as a stripe.
  if (side != bRight || cell->HasBackgroundBitmap()) return;
  TRect rest;
  cell->GetRightBorderRestBounds(rest);
  GetCanvas()->FillRectWithColor(rest, cell->Params().Color);
}

void TcxGridMasterDataRowDetailsSiteTabsPainter::DrawBottomGridLine() {
  auto* tabs = static_cast<TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo*>(GetViewInfo());
  TRect rect;
  tabs->GetBottomGridLineBounds(rect);
  GetCanvas()->FillRectWithColor(rect, tabs->MasterGridViewInfo()->GetGridLineColor());
}

void TcxGridMasterDataRowDetailsSiteTabsPainter::Paint() {
  inherited::Paint();
  if (static_cast<TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo*>(GetViewInfo())->HasBottomGridLine())
    DrawBottomGridLine();
}

// ==== Detail views sizing to their rows ==========================================================

void TcxGridTableViewInfo::CalculateHeight(const TPoint& maxSize, Integer& height, Boolean& fullyVisible) {
  TcxGridSite* site = GetSiteValue();
  // A view with no site cannot be laid out here, and one already calculating must not start a
  // second layout inside the first. Both leave the answer to the inherited method.
  if (!site || GetIsCalculating()) {
    inherited::CalculateHeight(maxSize, height, fullyVisible);
    return;
  }
  // Laid out off screen (parked at left 30000) at the offered size; a view shown elsewhere is laid
  // out there again afterwards, so measuring does not move what is on screen.
  const TRect placed = site->GetBoundsRect();
  // Only a view that has a parent, is not parked and has a non-empty rectangle is put back
  // afterwards.
  const Boolean wasPlaced = site->GetParent() && !site->IsParked() && !RectIsEmpty(placed);
  TcxCustomGridViewInfo::Calculate(TRect{30000, 0, 30000 + std::max(0, maxSize.X), std::max(0, maxSize.Y)});
  TcxGridRowsViewInfo* rows = RowsViewInfo();
  const TRect content = rows->ContentBounds();
  Integer unused;
  // The space left under the last row that shows at least in part. It is negative when that row
  // runs past the content's bottom. With no rows at all, the height of one row is kept, so an
  // empty detail does not shrink to nothing.
  if (rows->PartVisibleCount() > 0 && rows->Row(rows->PartVisibleCount() - 1)) {
    unused = content.Bottom - rows->Row(rows->PartVisibleCount() - 1)->GetBounds().Bottom;
  } else {
    unused = content.Height() - rows->GetRowHeight();
  }
  // Only spare space is taken off. A view laid out 400 high with 250 unused needs 150; with -30
  // unused it keeps the full 400.
  height = GetBounds().Height() - std::max(0, unused);
  const Integer recordCount = GridView()->GetViewData()->GetRecordCount();
  const Integer top = std::max<Integer>(0, GridView()->GetTableController()->GetTopRecordIndex());
  // Rows scrolled off above the top record are not counted as missing. With 10 records and top
  // index 2, at least 8 rows must show, and the last one must not be cut off.
  fullyVisible = unused >= 0 && (recordCount == 0 || rows->GetVisibleCount() >= recordCount - top);
  // Must follow the reads above, because laying the view out again replaces the bounds and row
  // positions that the height and visibility came from.
  if (wasPlaced) TcxCustomGridViewInfo::Calculate(placed);
  inherited::CalculateHeight(maxSize, height, fullyVisible);
}
