// The layout and painting of the table-like views: the table view info with its docked parts,
// the records view info with one record view info per record on screen, the data cells that
// show their values through the editor's view info, the filter box, and the painters.
#include <algorithm>
#include <cmath>
#include <memory>

#include "components/data/cxCustomData.h"
#include "components/data/cxFilter.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableView.h"
#include "components/editors/cxTextEdit.h"
#include "components/grid/cxGridStrs.h"
#include "platform/drawing/Gdi.h"

namespace {

// Scope ownership for what this code creates for one operation (a painter, a listener link): the
// deleter runs on early returns and on exceptions as well, so the methods below have no release of
// their own to keep in step.
template <class T>
using Owned = std::unique_ptr<T, orv::FreeDeleter>;

// The editors' paint option bit that marks a view data measuring a cell's height (the text
// editors then measure an empty text as 0 high).
constexpr Integer kEditPaintOptionMeasuring = 1;

TcxCustomLookAndFeelPainterClass ViewPainter(TcxCustomGridView* view) {
  return view->LookAndFeelPainter();
}

}  // namespace

// ==== Cache =====================================================================================

TcxCustomGridViewInfoCacheItemClass TcxCustomGridTableViewInfoCache::GetItemClass(Integer index) {
  // The class is asked of the record at that row, so cache items may differ in type from row to
  // row. An index outside the rows, or a view without view data, gets the general table item class
  // instead.
  auto* view = static_cast<TcxCustomGridTableView*>(GetGridView());
  TcxCustomGridTableViewData* data = view->GetTableViewData();
  if (data && data->IsRowIndexInRange(index)) return data->RecordAt(index)->GetViewInfoCacheItemClass();
  return TcxCustomGridTableViewInfoCacheItem::StaticClass();
}

// ==== Records view info =========================================================================

TcxCustomGridRecordsViewInfo::~TcxCustomGridRecordsViewInfo() { ClearItems(); }

// The remembered search cell belongs to one of these items, so it is forgotten before they are
// freed. Clearing the flag as well makes the next question search again instead of returning the
// old answer.
void TcxCustomGridRecordsViewInfo::ClearItems() {
  FIncSearchingCellViewInfo = nullptr;
  FIncSearchingCellViewInfoCalculated = false;
  for (TcxCustomGridRecordViewInfo* item : FItems) orv::Free(item);
  FItems.clear();
}

TcxCustomGridTableView* TcxCustomGridRecordsViewInfo::GetGridView() const { return FGridViewInfo->GetTableView(); }

// The counterpart of PrepareCalculation, run on success and on failure: the edit view data the
// items lent to their cells ends with the calculation. The editor is then hidden if its cell left
// the view, except in an internal layout, which must not disturb the live editor.
void TcxCustomGridRecordsViewInfo::FinishCalculation() {
  TcxCustomGridTableView* view = GetGridView();
  for (Integer i = 0; i < view->GetItemCount(); ++i) view->GetItem(i)->DestroySharedEditViewData();
  if (!FGridViewInfo->IsInternalUse())
    if (TcxGridEditingController* editing = view->GetTableController()->FindEditingController())
      editing->HideEditOutOfView();
}

// The background bitmap is read once here and the record view infos return that stored pointer, so
// it has to be fetched before any record is laid out. The items' shared edit view data must also
// exist before the first cell measures or calculates itself.
void TcxCustomGridRecordsViewInfo::PrepareCalculation() {
  FBackgroundBitmap = GetBackgroundBitmap();
  TcxCustomGridTableView* view = GetGridView();
  if (!FGridViewInfo->IsInternalUse())
    if (TcxGridEditingController* editing = view->GetTableController()->FindEditingController())
      editing->ResetEditPlacement();
  for (Integer i = 0; i < view->GetItemCount(); ++i) view->GetItem(i)->CreateSharedEditViewData();
}

// Cells take the mouse position from the grid view info when they calculate, to choose their hot
// look, so it is refreshed before a single record is calculated again. The search cell is looked
// up anew too.
void TcxCustomGridRecordsViewInfo::BeforeRecordRecalculation() {
  FGridViewInfo->UpdateMousePos();
  FIncSearchingCellViewInfoCalculated = false;
}

void TcxCustomGridRecordsViewInfo::CalculateBounds() {
  GetBounds(FBounds);
  GetContentBounds(FContentBounds);
}

void TcxCustomGridRecordsViewInfo::GetBounds(TRect& rect) { FGridViewInfo->GetClientBounds(rect); }

// Each link may be missing: no search running, no searched item, no focused record, or a focused
// record without a view info among the items. Each of these gives nullptr, which callers must
// expect.
TcxGridTableDataCellViewInfo* TcxCustomGridRecordsViewInfo::FindIncSearchingCellViewInfo() {
  TcxCustomGridTableController* controller = GetGridView()->GetTableController();
  if (!controller->IsIncSearching()) return nullptr;
  TcxCustomGridTableItem* item = controller->GetIncSearchingItem();
  TcxCustomGridRecord* record = controller->GetFocusedRecord();
  if (!item || !record) return nullptr;
  TcxCustomGridRecordViewInfo* recordViewInfo = GetRecordViewInfo(record);
  return recordViewInfo ? recordViewInfo->GetCellViewInfoByItem(item) : nullptr;
}

// The flag is kept apart from the pointer so that "no such cell" is remembered too, and not
// searched for on every call. ClearItems, BeforeRecordRecalculation and OffsetRecords reset it,
// because they change which cell is the right answer.
TcxGridTableDataCellViewInfo* TcxCustomGridRecordsViewInfo::GetIncSearchingCellViewInfo() {
  if (!FIncSearchingCellViewInfoCalculated) {
    FIncSearchingCellViewInfo = FindIncSearchingCellViewInfo();
    FIncSearchingCellViewInfoCalculated = true;
  }
  return FIncSearchingCellViewInfo;
}

// The index plays no part here: each record gets the whole records area as its background area.
void TcxCustomGridRecordsViewInfo::GetRecordBackgroundArea(Integer index, TRect& rect) {
  FGridViewInfo->GetRecordsAreaBounds(rect);
}

// Two things let heights differ between cells: the automatic cell height option and a cell height
// handler on the view.
Boolean TcxCustomGridRecordsViewInfo::CellHeightsVary() {
  TcxCustomGridTableView* view = GetGridView();
  return view->GetTableOptionsView()->GetCellAutoHeight() || view->HasGetCellHeight();
}

TBitmap* TcxCustomGridRecordsViewInfo::GetBackgroundBitmap() {
  return GetGridView()->GetBackgroundBitmaps()->GetBitmap(1);
}

void TcxCustomGridRecordsViewInfo::ControlFocusChanged() {
  for (TcxCustomGridRecordViewInfo* item : FItems)
    if (item) item->ControlFocusChanged();
}

void TcxCustomGridRecordsViewInfo::VisibilityChanged(Boolean visible) {
  for (TcxCustomGridRecordViewInfo* item : FItems)
    if (item) item->VisibilityChanged(visible);
}

TcxCustomGridRecordsPainterClass TcxCustomGridRecordsViewInfo::GetPainterClass() {
  return TcxCustomGridRecordsPainter::StaticClass();
}

// At least one item has to stay on screen for a shift to be worthwhile. With 10 items, shifts from
// -9 to 9 are accepted and 10 is refused. OffsetRecords relies on this, as its count of kept items
// must stay above zero.
Boolean TcxCustomGridRecordsViewInfo::CanOffsetRecords(Integer recordCount) {
  return !FItems.empty() && std::abs(recordCount) < Count();
}

// Places without a view info hold nullptr and are skipped; the first record that answers for the
// point wins.
TcxCustomGridHitTest* TcxCustomGridRecordsViewInfo::GetHitTest(const TPoint& point) {
  for (TcxCustomGridRecordViewInfo* item : FItems)
    if (item)
      if (TcxCustomGridHitTest* hitTest = item->GetHitTest(point)) return hitTest;
  return nullptr;
}

// ItemOfRow gives -1 for a row without an item, which becomes nullptr here. A place that exists
// may hold nullptr as well, so a record inside the shown range is no guarantee of a result.
TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::GetRecordViewInfo(TcxCustomGridRecord* record) {
  if (!record) return nullptr;
  const Integer index = ItemOfRow(record->GetIndex());
  return index >= 0 && index < Count() ? FItems[std::size_t(index)] : nullptr;
}

// Turns a place on screen into a row of the view data. With row 20 first, item 3 is row 23 when
// the layout runs down and row 17 when it runs up. The result is not checked against the row
// count; CreateRecordViewInfo does that.
Integer TcxCustomGridRecordsViewInfo::RowOfItem(Integer index) {
  const Integer first = FGridViewInfo->FirstRecordIndex();
  return FGridViewInfo->CalculateDown() ? first + index : first - index;
}

// The inverse of RowOfItem, limited to the items that exist now. With row 20 first, an upward
// layout and 5 items, row 17 is item 3, while row 14 would be item 6 and gives -1.
Integer TcxCustomGridRecordsViewInfo::ItemOfRow(Integer rowIndex) {
  const Integer first = FGridViewInfo->FirstRecordIndex();
  const Integer index = FGridViewInfo->CalculateDown() ? rowIndex - first : first - rowIndex;
  return index >= 0 && index < Count() ? index : -1;
}

// How many places can hold a row, counted from the first record in the layout's direction. Of 100
// records with row 95 first, that is 5 downwards (95 to 99) and 96 upwards (95 to 0). The lower
// limit of 0 covers a first index beyond the end, such as 5 of 3 records.
Integer TcxCustomGridRecordsViewInfo::MaxCount() {
  const Integer first = FGridViewInfo->FirstRecordIndex();
  const Integer count = GetGridView()->GetTableViewData()->GetRecordCount();
  if (first == -1 || count == 0) return 0;
  return std::max<Integer>(0, FGridViewInfo->CalculateDown() ? count - first : first + 1);
}

// Returns nullptr when the place has no row behind it or the record names no view info class.
// ItemAt and OffsetRecords store that nullptr in the list, so loops over the items have to test
// for it. The new object belongs to the list, which frees it.
TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::CreateRecordViewInfo(Integer index) {
  TcxCustomGridTableViewData* data = GetGridView()->GetTableViewData();
  const Integer row = RowOfItem(index);
  if (!data->IsRowIndexInRange(row)) return nullptr;
  TcxCustomGridRecord* record = data->RecordAt(row);
  TcxCustomGridRecordViewInfoClass cls = record->GetViewInfoClass();
  if (!cls) return nullptr;
  TcxCustomGridRecordViewInfo* result = cls.Create(this, record);
  result->AfterConstruction();
  return result;
}

// Creates the view info on first use and appends it, so places must be asked for in order,
// starting at Count() at most. With 4 items, ItemAt(4) becomes item 4, whereas ItemAt(6) would put
// the view info of row place 6 at position 4.
TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::ItemAt(Integer index) {
  if (index < Count()) return FItems[std::size_t(index)];
  TcxCustomGridRecordViewInfo* item = CreateRecordViewInfo(index);
  FItems.push_back(item);
  return item;
}

// FinishCalculation runs on the failing path too, since otherwise the edit view data created for
// this pass would remain with the items.
void TcxCustomGridRecordsViewInfo::Calculate() {
  PrepareCalculation();
  try {
    CalculateBounds();
  } catch (...) {
    FinishCalculation();
    throw;
  }
  FinishCalculation();
}

// Shifts the items by n places and reuses those that stay. With 10 items, n = 3 frees 0 to 2,
// moves 3 to 9 down to 0 to 6 and makes new 7 to 9; n = -3 mirrors that. The first record index
// must already be the new one, as new items find their rows through it, and CanOffsetRecords must
// have accepted n.
void TcxCustomGridRecordsViewInfo::OffsetRecords(Integer n) {
  FItemsOffset = 0;
  if (n == 0) return;
  const Integer count = Count();
  const Integer shift = std::abs(n);
  const Integer kept = count - shift;
  // Going forward, the pixel distance is taken while the leaving items are still in place. Going
  // backward it is taken further down, after the new items in front have been laid out.
  if (n > 0) FItemsOffset = GetRecordsOffset(n);
  FIncSearchingCellViewInfo = nullptr;
  FIncSearchingCellViewInfoCalculated = false;
  // The items that leave the screen.
  for (Integer i = 0; i < shift; ++i) {
    const Integer index = n > 0 ? i : count - 1 - i;
    orv::Free(FItems[std::size_t(index)]);
    FItems[std::size_t(index)] = nullptr;
  }
  // The kept items move to their new places.
  if (n > 0) {
    // Each direction copies from the end that is being vacated, so no pointer is overwritten
    // before it has moved. The places left behind are set to nullptr, because their old pointers
    // now live elsewhere and would otherwise be freed twice.
    for (Integer i = 0; i < kept; ++i) FItems[std::size_t(i)] = FItems[std::size_t(i + shift)];
    for (Integer i = kept; i < count; ++i) FItems[std::size_t(i)] = nullptr;
    for (Integer i = 0; i < kept; ++i) OffsetRecordViewInfo(i, FItemsOffset);
  } else {
    for (Integer i = kept - 1; i >= 0; --i) FItems[std::size_t(i + shift)] = FItems[std::size_t(i)];
    for (Integer i = 0; i < shift; ++i) FItems[std::size_t(i)] = nullptr;
  }
  // Near the end of the data there may be fewer rows than places. With 100 records, row 95 first
  // and a downward layout, 5 places remain and items 5 and up are freed and cut off.
  const Integer maxCount = MaxCount();
  if (maxCount < Count()) {
    for (Integer i = maxCount; i < Count(); ++i) orv::Free(FItems[std::size_t(i)]);
    FItems.resize(std::size_t(maxCount));
  }
  // The range to fill is the tail after a forward shift and the head after a backward one. It is
  // taken after the list was cut, so it cannot run past the new end.
  const Integer from = n > 0 ? kept : 0;
  const Integer to = n > 0 ? Count() : std::min(shift, Count());
  for (Integer i = from; i < to; ++i) {
    if (FItems[std::size_t(i)]) continue;
    TcxCustomGridRecordViewInfo* item = CreateRecordViewInfo(i);
    FItems[std::size_t(i)] = item;
    if (item) item->CalculateAt(GetRecordLeft(i), GetRecordTop(i));
  }
  // The kept items still have their old coordinates at this point. The new items in front had to
  // be calculated first, and now the kept ones move by the distance found.
  if (n < 0) {
    FItemsOffset = GetRecordsOffset(n);
    for (Integer i = shift; i < Count(); ++i) OffsetRecordViewInfo(i, FItemsOffset);
  }
  // The visible count is settled first, then any item that still has no layout gets one, because
  // the painter passes over items that are not calculated.
  CalculateVisibleCount();
  for (Integer i = 0; i < Count(); ++i)
    if (TcxCustomGridRecordViewInfo* item = FItems[std::size_t(i)])
      if (!item->GetCalculated()) item->CalculateAt(GetRecordLeft(i), GetRecordTop(i));
}

// Only the two rectangles of the records area move here; the record view infos keep their
// coordinates.
void TcxCustomGridRecordsViewInfo::OffsetBy(Integer dx, Integer dy) {
  FBounds = GetOffsetRect(FBounds, dx, dy);
  FContentBounds = GetOffsetRect(FContentBounds, dx, dy);
}

// No painter class means nothing is painted. The painter lives for this one call and keeps no
// state between paints.
void TcxCustomGridRecordsViewInfo::Paint(TcxCanvas* canvas) {
  TcxCustomGridRecordsPainterClass cls = GetPainterClass();
  if (!cls) return;
  Owned<TcxCustomGridRecordsPainter> painter(cls.Create(canvas, this));
  painter->Paint();
}

// ==== Record view info ==========================================================================

TcxCustomGridRecordViewInfo::TcxCustomGridRecordViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                                         TcxCustomGridRecord* record)
    : TcxCustomGridViewCellViewInfo(recordsViewInfo->GetGridViewInfo()),
      FRecordsViewInfo(recordsViewInfo),
      FRecord(record) {
  // A record points back to one view info. When it already has one, this object counts itself as
  // foreign and leaves that link alone, so a second view info for the same record does not take
  // the place of the first.
  if (FRecord->HasViewInfo())
    FForeignRecordViewInfo = true;
  else
    FRecord->SetViewInfo(this);
}

// The link is cleared only by the view info that set it, and only if it still leads here.
// Otherwise the end of a second view info would cut the record off from the one still in use.
void TcxCustomGridRecordViewInfo::BeforeDestruction() {
  if (!FForeignRecordViewInfo && FRecord && FRecord->GetViewInfo() == this) FRecord->SetViewInfo(nullptr);
  inherited::BeforeDestruction();
}

TcxCustomGridTableView* TcxCustomGridRecordViewInfo::GetTableView() const { return FRecordsViewInfo->GetGridView(); }

Integer TcxCustomGridRecordViewInfo::GetIndex() { return FRecordsViewInfo->ItemOfRow(FRecord->GetIndex()); }

Boolean TcxCustomGridRecordViewInfo::CalculateSelected() {
  return GetTableView()->IsRecordDrawnSelected(FRecord);
}

// The answer is kept until CalculateAt drops it, so a selection change shows only after the record
// is calculated again.
Boolean TcxCustomGridRecordViewInfo::Selected() {
  if (!FSelectedCalculated) {
    FSelected = CalculateSelected();
    FSelectedCalculated = true;
  }
  return FSelected;
}

// Read once per calculation, so the expand button is painted in the state that the record had when
// the answer was first needed.
Boolean TcxCustomGridRecordViewInfo::Expanded() {
  if (!FExpandedRead) {
    FExpanded = FRecord->GetExpanded();
    FExpandedRead = true;
  }
  return FExpanded;
}

// Unlike the selection, this is asked afresh on every call: the record must have the focus and the
// view must also treat it as focused.
Boolean TcxCustomGridRecordViewInfo::Focused() {
  return FRecord->GetFocused() && GetTableView()->IsRecordFocusedInView(FRecord);
}

TcxCustomGridRecordViewInfo::TCellsCommonScope::TCellsCommonScope(TcxCustomGridRecordViewInfo* recordViewInfo)
    : FRecordViewInfo(recordViewInfo), FOuter(recordViewInfo->FCellsCommon) {
  // While this scope lives, the record's cells read the shared facts through CellsCommon() instead
  // of asking the view and controller one by one. The facts are a snapshot, so focus and selection
  // must not change within the scope; without a scope the cells ask directly.
  TcxCustomGridRecord* record = recordViewInfo->GetGridRecord();
  TcxCustomGridTableView* view = recordViewInfo->GetTableView();
  TcxCustomGridTableController* controller = view->GetTableController();
  // The focused record is read once here for all the cells (it follows the data's cursor).
  TcxCustomGridRecord* focused = controller->GetFocusedRecord();
  FCommon.RecordFocused = focused == record;
  FCommon.IncSearchRecord = FCommon.RecordFocused && controller->IsIncSearching();
  FCommon.CellsMayBeSelected = view->MayDrawRecordCellsSelected(record);
  recordViewInfo->FCellsCommon = &FCommon;
}

// The previous pointer comes back rather than nullptr, so scopes may be nested as long as they end
// in reverse order.
TcxCustomGridRecordViewInfo::TCellsCommonScope::~TCellsCommonScope() { FRecordViewInfo->FCellsCommon = FOuter; }

Boolean TcxCustomGridRecordViewInfo::HasExpandButton() { return FRecord->GetExpandable(); }

// Items may exist beyond the visible count, and a record without an item has index -1; both count
// as not visible.
Boolean TcxCustomGridRecordViewInfo::IsVisibleOnScreen() {
  const Integer index = GetIndex();
  return index >= 0 && index < FRecordsViewInfo->GetVisibleCount();
}

Boolean TcxCustomGridRecordViewInfo::HideFocusRectOnExit() {
  return GetTableView()->GetTableOptionsSelection()->GetHideFocusRectOnExit();
}

// False in just one combination: cells can be selected and InvertSelect is off. DrawFocusRect of
// the record painter uses this to leave the focus frame to the cell in that case.
Boolean TcxCustomGridRecordViewInfo::SelectsWholeRecord() {
  TcxCustomGridTableOptionsSelection* options = GetTableView()->GetTableOptionsSelection();
  return !(options->GetCellSelect() && !options->GetInvertSelect());
}

Boolean TcxCustomGridRecordViewInfo::CountsAsRecordClick(TcxCustomGridHitTest* hitTest) {
  auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  return recordHitTest && recordHitTest->CountsAsRecordClick();
}

// The second press of a double click counts as handled without focusing again. Focusing can run
// user code that destroys the view, so the link is checked afterwards, and false then tells the
// caller to stop working with it.
Boolean TcxCustomGridRecordViewInfo::ProcessRecordMouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                            TShiftState shift) {
  if (shift.Contains(ssDouble)) return true;
  Owned<TcxGridListenerLink> link(GetTableView()->AddListenerLink());
  GetTableView()->GetTableController()->FocusRecord(FRecord);
  return link->GetGridView() != nullptr;
}

// Without an item the whole record is repainted, with one only that item's cell.
void TcxCustomGridRecordViewInfo::GetInvalidateBounds(TcxCustomGridTableItem* item, TRect& rect) {
  if (item)
    GetCellBoundsForItem(item, rect);
  else
    rect = GetBounds();
}

// The remembered selection and expansion go first, because measuring and layout may ask for them.
// The expand button comes last, since it is placed within bounds that Calculate has just set.
void TcxCustomGridRecordViewInfo::CalculateAt(Integer left, Integer top) {
  FSelectedCalculated = false;
  FExpandedRead = false;
  const Integer width = CalculateWidth();
  const Integer height = CalculateHeight();
  Calculate(left, top, width, height);
  if (HasExpandButton()) CalculateExpandButtonBounds(FExpandButtonBounds);
}

// The height is measured once per record and then taken from the cache until its assigned mark is
// cleared. Internal layouts measure afresh and leave the cache untouched.
Integer TcxCustomGridRecordViewInfo::CalculateHeight() {
  auto* cache = dynamic_cast<TcxCustomGridTableViewInfoCache*>(GetTableView()->GetViewInfoCache());
  if (!cache || FRecordsViewInfo->GetGridViewInfo()->IsInternalUse()) return CalculateRecordHeight();
  // The cache grows on demand to the full record count: with 50 entries, index 49 is covered and
  // index 50 makes it grow.
  if (cache->GetCount() <= FRecord->GetIndex()) cache->SetCount(GetTableView()->GetTableViewData()->GetRecordCount());
  TcxCustomGridTableViewInfoCacheItem* item = cache->GetTableItem(FRecord->GetIndex());
  if (!item) return CalculateRecordHeight();
  if (!item->IsRecordHeightAssigned) {
    item->RecordHeight = CalculateRecordHeight();
    item->IsRecordHeightAssigned = true;
  }
  return item->RecordHeight;
}

Integer TcxCustomGridRecordViewInfo::CalculateWidth() { return FRecordsViewInfo->ContentBounds().Width(); }

TcxCanvas* TcxCustomGridRecordViewInfo::GetCanvas() { return FRecordsViewInfo->GetGridViewInfo()->Canvas(); }

TBitmap* TcxCustomGridRecordViewInfo::GetBackgroundBitmap() { return FRecordsViewInfo->BackgroundBitmap(); }

void TcxCustomGridRecordViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  inherited::InitHitTest(hitTest);
  if (auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest)) recordHitTest->SetHitRecord(FRecord);
}

// The expand button has a rectangle of its own, so it has to follow each shift, or it would be
// painted and hit at the old place.
void TcxCustomGridRecordViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  FExpandButtonBounds = GetOffsetRect(FExpandButtonBounds, dx, dy);
}

void TcxCustomGridRecordViewInfo::BeforeRecalculation() {
  inherited::BeforeRecalculation();
  FRecordsViewInfo->BeforeRecordRecalculation();
}

// The expand button's area is tested before the record's own, as it lies within the record and
// would otherwise answer as a plain record hit.
TcxCustomGridHitTest* TcxCustomGridRecordViewInfo::GetHitTest(const TPoint& point) {
  if (ExpandButtonHitEnabled() && HasExpandButton()) {
    TRect area;
    GetExpandButtonAreaBounds(area);
    if (IsPointInRect(area, point)) {
      TcxCustomGridHitTest* hitTest = TcxCustomGridHitTest::Instance(TcxGridExpandButtonHitTest::StaticClass(), point);
      InitHitTest(hitTest);
      return hitTest;
    }
  }
  return inherited::GetHitTest(point);
}

Boolean TcxCustomGridRecordViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                               TShiftState shift) {
  // Three steps, each only if the press is still free: the inherited handling, a left press on the
  // expand button, then a click on the record itself. Toggling may lay the records out again, so
  // the method returns at once and reads nothing of this object after it.
  Boolean handled = inherited::MouseDown(hitTest, button, shift);
  if (!handled && button == mbLeft && dynamic_cast<TcxGridExpandButtonHitTest*>(hitTest)) {
    FRecord->ToggleExpanded();
    return true;
  }
  if (!handled && button != mbMiddle && CountsAsRecordClick(hitTest)) {
    // A press focuses the record only if the site has the focus by now, or if there is no site.
    // When the focus did not arrive, the focused record stays as it was.
    TcxGridSite* site = GetTableView()->GetSite();
    if (!site || site->IsFocused()) handled = ProcessRecordMouseDown(hitTest, button, shift);
  }
  return handled;
}

TcxCustomGridCellPainterClass TcxCustomGridRecordViewInfo::GetPainterClass() {
  return TcxCustomGridRecordPainter::StaticClass();
}

void TcxCustomGridRecordViewInfo::GetViewParams(TcxViewParams& params) {
  GetTableView()->GetTableStyles()->GetRecordContentParams(FRecord, nullptr, params);
}

// ==== Cells =====================================================================================

TcxGridTableCellViewInfo::TcxGridTableCellViewInfo(TcxCustomGridRecordViewInfo* recordViewInfo)
    : TcxCustomGridViewCellViewInfo(recordViewInfo->GetGridViewInfo()), FRecordViewInfo(recordViewInfo) {}

// When the record's shared facts rule out selected cells, the view is not asked at all. The null
// item says that this kind of cell belongs to no item of the view.
Boolean TcxGridTableCellViewInfo::CalculateSelected() {
  if (const TcxCustomGridRecordViewInfo::TCellsCommon* common = FRecordViewInfo->CellsCommon())
    if (!common->CellsMayBeSelected) return false;
  return ParticipatesInSelection() && GetTableView()->IsRecordCellDrawnSelected(GetGridRecord(), nullptr);
}

Boolean TcxGridTableCellViewInfo::Selected() {
  if (!FSelectedCalculated) {
    FSelected = CalculateSelected();
    FSelectedCalculated = true;
  }
  return FSelected;
}

// The remembered selection is dropped before the inherited layout, which may already need the
// current one.
void TcxGridTableCellViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  FSelectedCalculated = false;
  inherited::Calculate(leftBound, topBound, width, height);
}

TcxCanvas* TcxGridTableCellViewInfo::GetCanvas() { return GetGridViewInfo()->Canvas(); }

void TcxGridTableCellViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  inherited::InitHitTest(hitTest);
  if (auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest))
    recordHitTest->SetHitRecord(GetGridRecord());
}

Boolean TcxGridTableCellViewInfo::HasBackgroundBitmap() { return FRecordViewInfo->GetBackgroundBitmap() != nullptr; }

Boolean TcxGridTableCellViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  // The record handles the press first and its answer is the result. The cell's inherited handling
  // follows only a handled press, and only if both the view and this cell outlived it.
  Owned<TcxGridListenerLink> link(GetTableView()->AddListenerLink());
  // The record's handling may make the record's cells again (a row opened by a double click).
  orv::TObjectLinkGuard self(this);
  Boolean handled = FRecordViewInfo->MouseDown(hitTest, button, shift);
  if (handled && link->GetGridView() && self.Alive()) inherited::MouseDown(hitTest, button, shift);
  return handled;
}

// ---- Data cell ----

TcxGridTableDataCellViewInfo::TcxGridTableDataCellViewInfo(TcxCustomGridRecordViewInfo* recordViewInfo,
                                                           TcxCustomGridTableItem* item)
    : TcxGridTableCellViewInfo(recordViewInfo), FItem(item) {
  // The item keeps a list of its cells, which BeforeDestruction leaves again. Without properties
  // for this record there is no editor view info, so the methods below test FEditViewInfo or
  // FProperties before using them.
  FItem->AddCell(this);
  FProperties = FItem->GetPropertiesForRecord(GetGridRecord());
  if (FProperties)
    FEditViewInfo = static_cast<TcxCustomEditViewInfo*>(orv::ClassOf<TObject>(FProperties->GetViewInfoClass()).Create());
}

// Everything that points at this cell is told before it goes. A pressed cell left in the
// controller would be a dangling pointer by the time MouseUp compares and uses it.
void TcxGridTableDataCellViewInfo::BeforeDestruction() {
  FItem->RemoveCell(this);
  TcxCustomGridTableController* controller = GetTableView()->GetTableController();
  if (controller->GetPressedCell() == this) controller->SetPressedCell(nullptr);
  inherited::BeforeDestruction();
}

TcxGridTableDataCellViewInfo::~TcxGridTableDataCellViewInfo() { orv::Free(FEditViewInfo); }

void TcxGridTableDataCellViewInfo::InitStyle() {
  TcxCustomEditStyle* style = FItem->GetCellStyle();
  if (style) FItem->InitStyle(style, Params(), GetGridRecord()->GetFocused());
}

// A non-zero value exchange mode means the editor is given the record's display text; with mode 0
// it gets the raw value and forms the text itself.
void TcxGridTableDataCellViewInfo::GetDisplayValue(Variant& value) {
  if (FProperties && FProperties->GetValueExchangeMode(false) != 0) {
    AnsiString text;
    GetGridRecord()->GetDisplayText(FItem->GetIndex(), text);
    value = Variant(text);
  } else {
    GetValue(value);
  }
}

void TcxGridTableDataCellViewInfo::GetValue(Variant& value) { GetGridRecord()->GetValue(FItem->GetIndex(), value); }

// The editor sits one pixel inside the cell's edit bounds. For a scrolling item it is also cut at
// the records area: an edit rectangle from 100 to 200 becomes 101 to 199, and with the area ending
// at 180 its right edge is 180.
void TcxGridTableDataCellViewInfo::GetEditorBounds(TRect& rect) {
  GetEditBounds(rect);
  rect = GetInflatedRect(rect, -1, -1);
  if (FItem->CanScroll()) {
    TRect area;
    static_cast<TcxCustomGridTableViewInfo*>(GetGridViewInfo())->GetRecordsAreaBounds(area);
    rect.Right = std::min(rect.Right, area.Right);
    rect.Bottom = std::min(rect.Bottom, area.Bottom);
  }
}

// A focused item has a cell in each record shown, so the item's focus alone is not enough: the
// record must be focused and this must be the item's focused cell. Inside a common scope the
// record's part is taken from the snapshot.
Boolean TcxGridTableDataCellViewInfo::IsFocusedCell() {
  if (const TcxCustomGridRecordViewInfo::TCellsCommon* common = GetRecordViewInfo()->CellsCommon())
    return common->RecordFocused && GetTableView()->GetTableController()->GetFocusedItem() == FItem &&
           FItem->GetFocusedCellViewInfo() == this;
  return GetTableView()->GetTableController()->GetFocusedItem() == FItem && GetGridRecord()->GetFocused() &&
         FItem->GetFocusedCellViewInfo() == this;
}

Integer TcxGridTableDataCellViewInfo::GetMaxLineCount() {
  return GetTableView()->GetTableOptionsView()->GetCellTextMaxLineCount();
}

// With InvertSelect the selection colours mark the cell, and an open editor marks itself, so in
// both cases no frame is drawn.
Boolean TcxGridTableDataCellViewInfo::DrawsFocusRect() {
  return !GetTableView()->GetTableOptionsSelection()->GetInvertSelect() && !IsEditing();
}

// Asked directly rather than through the records' remembered search cell: a cell is laid out
// before its record's view info joins the records, so that answer, taken during a layout, would
// leave the found cell without its highlight until the next search change.
Boolean TcxGridTableDataCellViewInfo::IsIncSearchCell() {
  TcxCustomGridTableController* controller = GetTableView()->GetTableController();
  if (const TcxCustomGridRecordViewInfo::TCellsCommon* common = GetRecordViewInfo()->CellsCommon())
    return common->IncSearchRecord && controller->GetIncSearchingItem() == FItem;
  return controller->IsIncSearching() && controller->GetIncSearchingItem() == FItem &&
         GetGridRecord() == controller->GetFocusedRecord();
}

// The found text is shown as a selection from the start of the text: searching for "Jo" gives
// SelStart 0 and SelLength 2, in the search style's colours. Other cells must set the length to 0,
// because the view data may be shared and still hold the last cell's highlight.
void TcxGridTableDataCellViewInfo::PrepareIncSearchHighlight(TcxCustomEditViewData* viewData) {
  auto* textData = dynamic_cast<TcxCustomTextEditViewData*>(viewData);
  if (!textData) return;
  if (IsIncSearchCell()) {
    TcxViewParams params;
    GetTableView()->GetTableStyles()->ResolveStyleParams(vsIncSearch, nullptr, nullptr, params);
    textData->SelStart = 0;
    textData->SelLength = Integer(GetTableView()->GetTableController()->GetIncSearchingText().size());
    textData->SelBackgroundColor = params.Color;
    textData->SelTextColor = params.TextColor;
  } else {
    textData->SelLength = 0;
  }
}

Boolean TcxGridTableDataCellViewInfo::CellHints() { return GetTableView()->GetTableOptionsBehavior()->GetCellHints(); }

Boolean TcxGridTableDataCellViewInfo::HasItemHint() { return bool(FItem->GetOnGetCellHint()); }

// Hints come from the cell hints option or from the item's own event, and are off while the cell
// is being edited.
Boolean TcxGridTableDataCellViewInfo::HasHint() { return (CellHints() || HasItemHint()) && !IsEditing(); }

void TcxGridTableDataCellViewInfo::GetHintText(AnsiString& text) {
  auto* textInfo = dynamic_cast<TcxCustomTextEditViewInfo*>(FEditViewInfo);
  if (textInfo)
    text = textInfo->ShownText;
  else
    text.clear();
}

Boolean TcxGridTableDataCellViewInfo::NeedsHint(const TPoint& mousePos, AnsiString& hintText, TRect& hintTextRect,
                                                Boolean& isHintMultiLine) {
  // The results are set at the start, so each path that finds no hint returns false with an empty
  // text.
  hintText.clear();
  isHintMultiLine = false;
  Boolean buttonHint = false;
  Boolean result = false;
  if (CellHints() && FEditViewInfo) {
    // A button's own hint comes first; the cell's text is offered only where it does not fit.
    TRect unused{};
    // The class name in the call selects the base version and bypasses any override. Here it
    // supplies just the button hints, while the hint for cut-off text is worked out below.
    buttonHint = FEditViewInfo->TcxCustomEditViewInfo::GetHint(GetCanvas(), mousePos, hintTextRect, isHintMultiLine,
                                                               hintText, unused);
    result = buttonHint;
    auto* textInfo = dynamic_cast<TcxCustomTextEditViewInfo*>(FEditViewInfo);
    if (!buttonHint && textInfo && !textInfo->ShownText.empty() && IsPointInRect(textInfo->TextArea, mousePos)) {
      TcxCanvas* canvas = GetCanvas();
      // The canvas measures with the font that is set, so the text's own font goes in before the
      // layout and the width check; otherwise the width would belong to whatever was drawn last.
      canvas->SetFont(textInfo->TextFont ? textInfo->TextFont : Params().Font);
      textInfo->PrepareTextLayout(canvas);
      // Text is multi-line only when word break is on and single line is off. A single line also
      // counts as cut off when it is wider than its area, say 120 pixels in 100; for wrapped text
      // that comparison means nothing and the editor's answer stands alone.
      const Boolean multiLine = (textInfo->TextFlags & TextFlagWordBreak) && !(textInfo->TextFlags & TextFlagSingleLine);
      const Boolean truncated = textInfo->IsTextTruncated() ||
                                (!multiLine && canvas->TextWidth(textInfo->ShownText) > textInfo->TextArea.Width());
      if (truncated) {
        hintText = textInfo->ShownText;
        isHintMultiLine = multiLine;
        hintTextRect = textInfo->TextArea;
        result = true;
      }
    }
  }
  // The item's event has the last word. Without a button hint it starts from an empty text, so a
  // hint for cut-off text found above is dropped unless the event supplies one. With a button hint
  // it starts from that text, and the result stays true even if the event empties it.
  if (HasItemHint() && (buttonHint || IsPointInRect(GetBounds(), mousePos))) {
    if (!buttonHint) {
      hintText.clear();
      isHintMultiLine = false;
      GetHintTextRect(mousePos, hintTextRect);
    }
    FItem->DoGetCellHint(GetGridRecord(), this, mousePos, hintText, isHintMultiLine, hintTextRect);
    result = buttonHint || !hintText.empty();
  }
  return result;
}

// Shown buttons are enough by themselves. Otherwise the editor must have the capability tested
// here, and the cell must be one a click would open: either the editor appears immediately or the
// cell already has the focus.
Boolean TcxGridTableDataCellViewInfo::HotTrackable() {
  if (ShowsEditButtons()) return true;
  if (!FProperties || (FProperties->GetCapabilities() & 1) == 0) return false;
  return GetTableView()->GetTableOptionsBehavior()->GetImmediateEditor() || IsFocusedCell();
}

Boolean TcxGridTableDataCellViewInfo::MouseMove(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  // The inherited handling may run user code that frees this cell, so the hot look is updated only
  // if the cell is still there.
  orv::TObjectLinkGuard self(this);
  const Boolean result = inherited::MouseMove(hitTest, shift);
  if (self.Alive() && HotTrackable()) UpdateHotTrack(hitTest->GetPos());
  return result;
}

void TcxGridTableDataCellViewInfo::StateChanged(TcxGridCellState prevState) {
  inherited::StateChanged(prevState);
  // Back to normal: the mouse has left, so the editor's look is the one for a point just outside.
  if (GetState() == gcsNone && prevState != gcsNone)
    UpdateHotTrack(TPoint{GetBounds().Left - 1, GetBounds().Top - 1});
}

// Works out the look for a mouse point in a second editor view info and compares it with the
// current one. Without a difference the fresh one is thrown away and nothing is repainted, so
// moving the mouse within one button costs no painting.
void TcxGridTableDataCellViewInfo::UpdateHotTrack(const TPoint& point) {
  if (!FEditViewInfo || !FProperties || IsDestroying()) return;
  std::unique_ptr<TcxCustomEditViewInfo, orv::FreeDeleter> fresh(
      static_cast<TcxCustomEditViewInfo*>(orv::ClassOf<TObject>(FProperties->GetViewInfoClass()).Create()));
  CalculateEditViewInfo(fresh.get(), point);
  TcxControl* site = GetControl();
  if (!site || !fresh->InvalidateChanges(site, FEditViewInfo)) return;
  // The fresh look is the one for this point: keep it rather than recalculating from the cursor.
  TcxCustomEditViewInfo* previous = FEditViewInfo;
  // The member takes the new object before the old one is freed, so it does not point to a dead
  // object at any moment.
  FEditViewInfo = fresh.release();
  orv::Free(previous);
  // The remembered inputs belong to the replaced look and its mouse position. Left valid, they
  // could let the next Calculate keep a look that does not match them.
  FEditLookInputsValid = false;
  Invalidate();
  if (IsEditing()) GetTableView()->GetTableController()->GetEditingController()->UpdateEdit();
}

Boolean TcxGridTableDataCellViewInfo::IsEditing() {
  return GetTableView()->GetTableController()->GetEditingItem() == FItem && IsFocusedCell();
}

Boolean TcxGridTableDataCellViewInfo::ShowsEditButtons() { return FItem->ShowsEditButtons(GetGridRecord()->GetFocused()); }

// Two cases open the editor on the press: a left press on a hot-tracked cell, or any button when
// the editor is to be shown constantly. A cell that cannot show an editor is ruled out first.
Boolean TcxGridTableDataCellViewInfo::ShowsEditorOnMouseDown(TMouseButton button) {
  if (!CanShowEditor()) return false;
  if (button == mbLeft && HotTrackable()) return true;
  return GetTableView()->GetTableOptionsBehavior()->GetAlwaysShowEditor();
}

// Fills an editor view info with the cell's value, style and layout for one mouse position.
// Calculate uses it for the cell's own view info and UpdateHotTrack for a trial one. Whatever it
// reads must also be compared in GetEditLookInputs, or a change there would leave the old look
// standing.
void TcxGridTableDataCellViewInfo::CalculateEditViewInfo(TcxCustomEditViewInfo* editViewInfo, const TPoint& mousePos) {
  if (!editViewInfo || !FProperties) return;
  // Properties shared by several items (a default repository item's) answer for this item while
  // the cell calculates: its field's alignment and formats.
  FItem->InitProperties(FProperties);
  Boolean mustFree = false;
  TcxCustomEditViewData* viewData = FItem->GetCellViewData(FProperties, mustFree);
  if (!viewData) return;
  // The style is the item's, shared by its cells: it holds this cell's look while it calculates.
  InitStyle();
  // The view data is either lent by the item or made for this call, and mustFree tells which. The
  // guard returns the latter kind on each way out, including an exception.
  struct TGuard {
    TcxCustomGridTableItem* Item;
    TcxCustomEditViewData*& Data;
    Boolean Free;
    ~TGuard() {
      if (Free) Item->DestroyEditViewData(Data);
    }
  } guard{FItem, viewData, mustFree};
  // The view data can serve many cells one after another, so its fields are set here from scratch.
  // For the calculation Data is the record; at the end it goes back to the item.
  viewData->Data = static_cast<TObject*>(GetGridRecord());
  viewData->PaintFlags = 0;
  viewData->MaxLineCount = 0;
  TRect offsets;
  GetEditContentOffsets(offsets);
  viewData->InplaceClientExtent = offsets;
  // The line limit goes together with the multi-line flag; without that flag it stays 0.
  // GetEditLookInputs repeats this choice and has to change along with it.
  if (AllowsMultiLineText() || GetMultiLine()) {
    viewData->PaintFlags |= cxEditPaintOptionMultiLine;
    viewData->MaxLineCount = GetMaxLineCount();
  }
  if (GetShowEndEllipsis()) viewData->PaintFlags |= cxEditPaintOptionEndEllipsis;
  viewData->IsSelectedView = Selected();
  // Over a background bitmap the editor must leave its ground unpainted, since the cell painter
  // draws the background underneath first.
  editViewInfo->IsTransparentView = HasBackgroundBitmap();
  PrepareIncSearchHighlight(viewData);
  viewData->HostItem1 = FItem;
  viewData->HostItem2 = GetGridRecord();
  // Calculate has already read the value in order to compare it and passes it through this
  // pointer, which saves a second read. In other calls, such as the hot look, the pointer is null
  // and the value is read here.
  Variant value;
  if (FReadDisplayValue)
    value = *FReadDisplayValue;
  else
    GetDisplayValue(value);
  TRect bounds;
  GetEditBounds(bounds);
  TcxCanvas* canvas = GetCanvas();
  // The value first: the layout breaks the text it holds into rows.
  viewData->SetViewInfoValue(canvas, value, editViewInfo);
  viewData->CalculateViewInfo(canvas, bounds, true, editViewInfo, TShiftState(), 0, mousePos);
  viewData->Data = static_cast<TObject*>(FItem);
}

// Collects what the cell's look depends on, so that Calculate can skip the costly part when
// nothing differs. It returns false where the look cannot be compared: without an editor, or with
// a properties or display text event, which may answer differently each time. A new influence on
// the look needs a field here.
Boolean TcxGridTableDataCellViewInfo::GetEditLookInputs(const TPoint& mousePos, TEditLookInputs& inputs) {
  if (!FEditViewInfo || !FProperties || FItem->GetOnGetProperties() || FItem->GetOnGetDisplayText()) return false;
  TcxCustomGridRecord* record = GetGridRecord();
  TcxCustomGridTableView* view = GetTableView();
  const TcxViewParams& params = Params();
  inputs.Properties = FProperties;
  // The pointer alone would miss a setting changed on the same properties object, so their change
  // count is compared too.
  inputs.PropertiesChanges = FProperties->GetChangeCount();
  inputs.Canvas = GetCanvas();
  inputs.Painter = view->LookAndFeelPainter();
  inputs.Color = params.Color;
  inputs.TextColor = params.TextColor;
  inputs.Bitmap = params.Bitmap;
  inputs.Font = params.Font;
  // A font can be changed in place while its pointer stays the same, so the values that shape the
  // text are copied as well.
  if (TFont* font = params.Font) {
    inputs.FontName = font->GetName();
    inputs.FontHeight = font->GetHeight();
    inputs.FontStyle = font->GetStyle();
    inputs.FontColor = font->GetColor();
    inputs.FontCharset = font->GetCharset();
    inputs.FontPitch = font->GetPitch();
    inputs.FontOrientation = font->GetOrientation();
  }
  inputs.Bounds = GetBounds();
  GetEditBounds(inputs.EditBounds);
  GetEditContentOffsets(inputs.ContentOffsets);
  inputs.MousePos = mousePos;
  inputs.State = GetState();
  inputs.PaintFlags = 0;
  inputs.MaxLineCount = 0;
  if (AllowsMultiLineText() || GetMultiLine()) {
    inputs.PaintFlags |= cxEditPaintOptionMultiLine;
    inputs.MaxLineCount = GetMaxLineCount();
  }
  if (GetShowEndEllipsis()) inputs.PaintFlags |= cxEditPaintOptionEndEllipsis;
  const TcxCustomGridRecordViewInfo::TCellsCommon* common = GetRecordViewInfo()->CellsCommon();
  inputs.RecordFocused = common ? common->RecordFocused : record->GetFocused();
  inputs.FocusedCell = IsDrawnFocused();
  inputs.Editing = IsEditing();
  inputs.ShowsButtons = FItem->ShowsEditButtons(inputs.RecordFocused);
  inputs.Selected = Selected();
  inputs.Transparent = HasBackgroundBitmap();
  inputs.IncSearch = IsIncSearchCell();
  // The search text and colours count only for the cell that shows them. Other cells stay equal
  // while the user types, and keep their look.
  if (inputs.IncSearch) {
    inputs.IncSearchText = view->GetTableController()->GetIncSearchingText();
    TcxViewParams found;
    view->GetTableStyles()->ResolveStyleParams(vsIncSearch, nullptr, nullptr, found);
    inputs.IncSearchColor = found.Color;
    inputs.IncSearchTextColor = found.TextColor;
  }
  // The stored text is preferred, as it needs no copy for the comparison. Only when it cannot
  // stand for the shown text is the full display value fetched.
  inputs.Shown.Plain = ReadPlainShownText(inputs.Shown.Text);
  if (!inputs.Shown.Plain) GetDisplayValue(inputs.Shown.Value);
  return true;
}

// Succeeds when the shown text is the stored text unchanged, and hands out a view into the data's
// own storage. That view holds only while the data stays as it is, so Calculate copies the text
// before keeping it. On false, text must not be used.
Boolean TcxGridTableDataCellViewInfo::ReadPlainShownText(std::string_view& text) {
  TcxCustomGridRecord* record = GetGridRecord();
  TcxCustomDataController* controller = record->GetDataController();
  // A controller of another class may make its display texts otherwise.
  if (!controller || controller->ClassType() != TcxGridDataController::StaticClass() || FItem->GetOnGetDataText())
    return false;
  // The class must match exactly: a class derived from the text properties might shape its text
  // differently, and a cast would let it through. For the same reason a special echo mode or
  // letter case rules the shortcut out.
  TcxCustomEditProperties* properties = FItem->GetPropertiesForRecordIndex(record->GetRecordIndex());
  if (!properties || properties->ClassType() != TcxTextEditProperties::StaticClass() ||
      FProperties->GetValueExchangeMode(false) == 0)
    return false;
  auto* textProperties = static_cast<TcxCustomTextEditProperties*>(properties);
  if (textProperties->GetEchoMode() != eemNormal || textProperties->GetCharCase() != ecNormal) return false;
  return controller->GetRowStoredText(record->GetRecordInfo(), FItem->GetIndex(), text);
}

void TcxGridTableDataCellViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  // The look follows the record's state (selection, focus), which may have changed since.
  ResetParamsCalculated();
  // The inherited layout sets bounds and state first, because the inputs compared below are read
  // from them.
  inherited::Calculate(leftBound, topBound, width, height);
  const TPoint mousePos = GetGridViewInfo()->GetMousePos();
  TEditLookInputs inputs;
  const Boolean known = GetEditLookInputs(mousePos, inputs);
  // The editor's look is made again unless the inputs are known, the remembered ones are valid and
  // both are equal. Scrolling back over an unchanged cell thus costs one comparison.
  if (!known || !FEditLookInputsValid || !(inputs == FEditLookInputs)) {
    // The mark is cleared before anything changes: the remembered inputs may refer to FShownText,
    // which is about to be rewritten, and an exception in the calculation must not leave them
    // counted as valid.
    FEditLookInputsValid = false;
    // FReadDisplayValue points into a local variable, so it is reset on each way out of this
    // block. Otherwise a later hot look update would read a value that no longer exists.
    const orv::TScopeExit forget{[this] { FReadDisplayValue = nullptr; }};
    if (known) {
      // The text read points into the data, which may change before the next comparison (or
      // during the calculation): the cell keeps its own copy of it first.
      if (inputs.Shown.Plain) {
        FShownText.assign(inputs.Shown.Text);
        inputs.Shown.Text = FShownText;
        inputs.Shown.Value = Variant(inputs.Shown.Text);
      }
      FReadDisplayValue = &inputs.Shown.Value;
    }
    CalculateEditViewInfo(FEditViewInfo, mousePos);
    if (known) {
      // The text view inside refers to FShownText, a member of this cell, and so it still holds
      // after the move. The inputs are marked valid only now that the look matches them.
      FEditLookInputs = std::move(inputs);
      FEditLookInputsValid = true;
    }
  }
  // An open editor follows its cell to the new place. Internal layouts leave it alone, and so does
  // a layout that runs while the editor is still being prepared.
  if (!GetGridViewInfo()->IsInternalUse() && IsEditing()) {
    TcxGridEditingController* editing = GetTableView()->GetTableController()->GetEditingController();
    if (!editing->IsEditPreparing()) editing->UpdateEditPosition();
  }
}

Integer TcxGridTableDataCellViewInfo::CalculateHeight() {
  // The font and style must be settled before measuring, since both the editor's size and the
  // default height depend on them.
  CheckCalculateParams();
  Integer height = 0;
  TcxCanvas* canvas = GetCanvas();
  // Editors with the capability tested here measure their own content; for others the item's
  // default height for the font is used.
  if (FProperties && (FProperties->GetCapabilities() & 2) != 0 && canvas) {
    Boolean mustFree = false;
    TcxCustomEditViewData* viewData = FItem->GetCellViewData(FProperties, mustFree);
    struct TGuard {
      TcxCustomGridTableItem* Item;
      TcxCustomEditViewData*& Data;
      Boolean Free;
      ~TGuard() {
        if (Free) Item->DestroyEditViewData(Data);
      }
    } guard{FItem, viewData, mustFree};
    TRect textArea;
    GetTextAreaBounds(textArea);
    // The two pixels added to the width here match the two added to the height below: a text area
    // of 98 is measured as 100 wide, and a measured height of 13 becomes 15. A width below 1 is
    // not measured and leaves the height at 0.
    const Integer width = textArea.Width() + 2;
    if (viewData && width >= 1) {
      viewData->InplaceClientExtent = TRect{};
      // Measuring: a text editor gives an empty value no height of its own, so such a cell falls
      // back to the item's default height (or keeps 0 where the cell says so).
      const Integer paintFlags = viewData->PaintFlags;
      viewData->PaintFlags |= kEditPaintOptionMeasuring;
      struct TFlagsBack {
        TcxCustomEditViewData* Data;
        Integer Flags;
        ~TFlagsBack() { Data->PaintFlags = Flags; }
      } flagsBack{viewData, paintFlags};
      viewData->MaxLineCount = GetMaxLineCount();
      viewData->Data = static_cast<TObject*>(GetGridRecord());
      Variant value;
      GetDisplayValue(value);
      TcxEditSizeProperties limits;
      limits.Width = width;
      limits.MaxLineCount = viewData->MaxLineCount;
      TSize size{0, 0};
      viewData->CalculateEditorSize(canvas, value, size, nullptr, limits);
      viewData->Data = static_cast<TObject*>(FItem);
      height = size.cy;
      // The editor breaks the text into as many rows as the width needs; the cell shows at most
      // its maximum line count of them: one row (an empty value) and the rows after it.
      if (height != 0 && limits.MaxLineCount > 0) {
        TcxEditSizeProperties oneRowLimits;
        oneRowLimits.Width = width;
        // An example of the limit: an empty row of 17, a text height of 13 and at most 3 lines
        // allow 17 + 2 * 13 = 43. A text measured at 69 is cut to 43 and ends as 45 with the two
        // added pixels, while one of 30 stays and ends as 32.
        const Integer oneRow = FProperties->CalculateEditSize(canvas, viewData->Style, true, Variant(), oneRowLimits).cy;
        canvas->SetFont(viewData->Style->GetVisibleFont());
        height = std::min(height, oneRow + (limits.MaxLineCount - 1) * canvas->TextHeight("Zg"));
      }
      if (height != 0) height += 2;
    }
    // A height of 0 means that nothing could be measured or that the text is empty. The default
    // height then stands in as it is, without the two added pixels.
    if (height == 0 && !KeepsZeroHeight()) height = FItem->CalculateDefaultCellHeight(canvas, Params().Font);
  } else if (canvas) {
    height = FItem->CalculateDefaultCellHeight(canvas, Params().Font);
  }
  // The view's height event comes last and receives the finished value by reference, so a handler
  // can override each of the cases above.
  GetTableView()->DoGetCellHeight(GetGridRecord(), FItem, this, height);
  return height;
}

void TcxGridTableDataCellViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  inherited::InitHitTest(hitTest);
  if (auto* cellHitTest = dynamic_cast<TcxGridRecordCellHitTest*>(hitTest)) cellHitTest->SetItem(FItem);
}

TcxCustomGridCellPainterClass TcxGridTableDataCellViewInfo::GetPainterClass() {
  return TcxGridTableDataCellPainter::StaticClass();
}

// The records view info may not exist yet or any more while parts are being made again; the cell
// then counts as single-line.
Boolean TcxGridTableDataCellViewInfo::GetMultiLine() {
  auto* tableViewInfo = static_cast<TcxCustomGridTableViewInfo*>(GetGridViewInfo());
  return tableViewInfo->GetRecordsViewInfo() && tableViewInfo->GetRecordsViewInfo()->ItemCellsMultiLine(FItem);
}

Boolean TcxGridTableDataCellViewInfo::GetShowEndEllipsis() {
  return GetTableView()->GetTableOptionsView()->GetCellEndEllipsis();
}

void TcxGridTableDataCellViewInfo::GetViewParams(TcxViewParams& params) {
  // Resolved again only when the styles changed since, or the record's place or selection did
  // (the defaults alternate by record index; the selection picks the selection styles).
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomGridTableViewStyles* styles = view->GetTableStyles();
  TcxCustomGridRecord* record = GetGridRecord();
  // Selected cells and others take their parameters from different sources. The choice is made in
  // one place, as both the remembered and the unremembered path need it.
  const auto resolve = [&](Boolean selected) {
    if (selected)
      styles->GetSelectionParams(record, FItem, params);
    else
      styles->GetDataCellParams(record, FItem, true, this, false, params);
  };
  // A style event may give a new answer at each call, so with one attached nothing is remembered,
  // and an earlier result is marked invalid in case the event is removed later.
  if (styles->AsksContentStyleEvents(FItem)) {
    FStyleParamsValid = false;
    resolve(IsDrawnSelected());
    return;
  }
  TStyleParamsInputs inputs;
  // The change count covers styles edited in place, which no pointer comparison would notice.
  // Together with the painter, record, index and selection it decides whether the last result
  // still holds.
  inputs.StylesChanges = orv::StylesChangeCount();
  inputs.Painter = view->LookAndFeelPainter();
  inputs.Record = record;
  inputs.RecordIndex = record ? record->GetIndex() : -1;
  inputs.Selected = IsDrawnSelected();
  // Whether the selection is active (the grid focused) is asked only of a selected cell: the
  // others' parameters never read it, and the question walks the focused controls.
  inputs.SelectionActive = inputs.Selected && view->IsSelectionActive(record);
  if (FStyleParamsValid && inputs == FStyleParamsInputs) {
    params = FStyleParams;
    return;
  }
  resolve(inputs.Selected);
  FStyleParamsInputs = inputs;
  FStyleParams = params;
  FStyleParamsValid = true;
}

Boolean TcxGridTableDataCellViewInfo::IsDrawnSelected() {
  const TcxCustomGridRecordViewInfo::TCellsCommon* common = GetRecordViewInfo()->CellsCommon();
  return (!common || common->CellsMayBeSelected) && GetTableView()->IsRecordCellDrawnSelected(GetGridRecord(), FItem);
}

// The editor's rectangles move along, so the cell can be painted at once. The remembered inputs
// still hold the old bounds and are dropped, which makes the next Calculate work the look out
// again.
void TcxGridTableDataCellViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  if (FEditViewInfo) FEditViewInfo->OffsetRects(dx, dy);
  FEditLookInputsValid = false;
}

Boolean TcxGridTableDataCellViewInfo::HasCustomDraw() {
  return bool(FItem->GetOnCustomDrawCell()) || GetTableView()->HasCustomDrawCell();
}

// The item's own handler goes first, and the view's is asked only if that one did not finish the
// drawing. True means that the cell must not draw itself.
Boolean TcxGridTableDataCellViewInfo::CustomDraw(TcxCanvas* canvas) {
  Boolean done = false;
  if (FItem->GetOnCustomDrawCell()) FItem->GetOnCustomDrawCell()(GetTableView(), canvas, this, done);
  if (!done) GetTableView()->DoCustomDrawCell(canvas, this, done);
  return done;
}

void TcxGridTableDataCellViewInfo::InvalidateCell(Boolean recalculate) {
  if (IsDestroying()) return;
  if (recalculate) Recalculate();
  Invalidate();
}

Boolean TcxGridTableDataCellViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                TShiftState shift) {
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomGridTableController* controller = view->GetTableController();
  Owned<TcxGridListenerLink> link(view->AddListenerLink());
  orv::TObjectLinkGuard self(this);
  // While the press is handled the records and items stay where the press found them: the focus
  // moves, but bringing the focused record or item into view waits.
  controller->SetIsLayoutKnown(false);
  view->SetDontMakeMasterRecordVisible(true);
  Boolean itemFocused = false;
  Boolean handled = false;
  try {
    handled = PressCell(hitTest, button, shift, itemFocused);
  } catch (...) {
    if (link->GetGridView()) {
      view->SetDontMakeMasterRecordVisible(false);
      controller->SetIsLayoutKnown(true);
    }
    throw;
  }
  // The press can destroy the view, and the controller with it, so from here on the two are
  // touched only after this check.
  if (!link->GetGridView()) return handled;
  view->SetDontMakeMasterRecordVisible(false);
  controller->SetIsLayoutKnown(true);
  // This cell may go from here on. A focused item whose cell is still there had it shown in the
  // layout the press saw, which is still the view's; else the press changed the layout (a value
  // written made the cells anew) or the focus moved without the item, and what waits runs on the
  // next layout.
  if (itemFocused && self.Alive())
    controller->RunPendingFocusAction();
  else
    controller->RunPendingFocusActionAfterLayout();
  return handled;
}

Boolean TcxGridTableDataCellViewInfo::PressCell(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift,
                                                Boolean& itemFocused) {
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomGridTableController* controller = view->GetTableController();
  // Remembered before the press moves the focus. MouseUp uses it to tell a second click on a
  // focused cell, which opens the editor after a delay, from the click that brought the focus.
  FWasFocusedBeforeClick = IsFocusedCell();
  controller->GetEditingController()->SetEditShowPending(false);
  Owned<TcxGridListenerLink> link(view->AddListenerLink());
  orv::TObjectLinkGuard self(this);
  // Both answers are taken before the focus moves, because focusing changes what makes a cell
  // hot-tracked, and this cell may be gone afterwards.
  const Boolean editorOnMouseDown = ShowsEditorOnMouseDown(button);
  // Only an editor drawn live under the mouse takes the click itself (its caret, its button).
  const Boolean hotTracks = HotTrackable();
  if (shift.Contains(ssDouble)) {
    // The double click event comes before any focusing. If it takes the click, or its handler
    // frees the cell, the press ends unhandled.
    if (view->DoCellDblClick(this, button, shift) || !self.Alive()) return false;
  }
  // Focusing the record may write an edited value back, which makes the records' cells anew and
  // frees this one: the item and the press point carry the rest of the press.
  TcxCustomGridTableItem* item = FItem;
  orv::TObjectLinkGuard itemAlive(item);
  const TPoint pos = hitTest->GetPos();
  Boolean handled = inherited::MouseDown(hitTest, button, shift);
  // The view, the item and the item's place in the view are each checked, as writing a value can
  // run code that removes any of them.
  if (!link->GetGridView() || !itemAlive.Alive() || view->IndexOfItem(item) < 0) return handled;
  TcxGridEditingController* editing = controller->GetEditingController();
  // The press took the focus from an editor whose value could not be written (the user has been
  // told why) and the editor took it back: the press ends there rather than try the same value
  // again by focusing another item.
  if (editing->IsErrorOnEditExit()) return handled;
  if (handled && !editing->IsEditPreparing() && !editing->IsEditHiding()) {
    // The item may refuse the focus, so the outcome is read back rather than assumed. MouseDown
    // uses it to decide when the delayed focus action runs.
    item->SetFocused(true);
    if (!link->GetGridView() || !itemAlive.Alive()) return handled;
    itemFocused = item->GetFocused();
    if (itemFocused) {
      // A middle button, Shift or Ctrl, or a cell that does not open on the press leaves only a
      // mark. MouseUp then decides whether an immediate editor opens.
      if (button == mbMiddle || shift.Contains(ssShift) || shift.Contains(ssCtrl) || !editorOnMouseDown) {
        editing->SetEditShowPending(true);
      } else {
        // The site needs the keyboard focus before its editor is shown. A hot-tracked cell passes
        // the press point on, so the editor receives the click itself; otherwise the timer is
        // stopped first, so that a delayed showing does not follow this one.
        if (TcxGridSite* site = view->GetSite())
          if (site->CanFocus()) site->SetFocus();
        if (hotTracks) {
          editing->ShowEditByMouse(item, shift, pos);
        } else {
          editing->StopEditShowingTimer();
          editing->SetEditShowPending(false);
          editing->ShowEdit(item);
        }
      }
    }
  }
  // The press is the cell's unless it opened the item's editor, which takes the mouse-up: the
  // mouse-up then tells OnCellClick.
  if (self.Alive() && link->GetGridView() && controller->GetEditingItem() != FItem) controller->SetPressedCell(this);
  return handled;
}

Boolean TcxGridTableDataCellViewInfo::MouseUp(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  Boolean handled = inherited::MouseUp(hitTest, button, shift);
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomGridTableController* controller = view->GetTableController();
  orv::TObjectLinkGuard self(this);
  // A click is reported only when the button comes up on the cell that was pressed. The controller
  // forgets the cell before the event runs, as the handler may free it.
  if (controller->GetPressedCell() == this) {
    controller->SetPressedCell(nullptr);
    if (view->DoCellClick(this, button, shift) || !self.Alive()) return true;
  }
  // An editor opens only after a plain left release on a focused cell that can show one. Other
  // releases return what the inherited handling said.
  if (button != mbLeft || shift.Contains(ssShift) || shift.Contains(ssCtrl) || !IsFocusedCell() || !CanShowEditor())
    return handled;
  if (IsEditing()) return true;
  TcxGridEditingController* editing = controller->GetEditingController();
  // With an immediate editor the release completes what the press left pending. Without it, only a
  // click on a cell that had the focus before opens the editor, and with a delay, so that a double
  // click can still come in between.
  if (view->GetTableOptionsBehavior()->GetImmediateEditor()) {
    if (editing->IsEditShowPending()) editing->ShowEditByMouse(FItem, shift, hitTest->GetPos());
  } else if (FWasFocusedBeforeClick && !shift.Contains(ssDouble) && !controller->IsDoubleClick()) {
    // The release of a double click's second press carries no double-click mark of its own: the
    // controller's flag tells it, so that a double click leaves no editor to open later.
    editing->ShowEditDelayed(FItem);
  }
  return true;
}

// ==== Filter box ================================================================================

void TcxGridFilterBox::Assign(TPersistent* source) {
  // The values go through the setters, so each one that differs reports its own kind of change and
  // equal ones report nothing. A source of another class leaves the fields below as they are.
  inherited::Assign(source);
  if (auto* box = dynamic_cast<TcxGridFilterBox*>(source)) {
    SetCustomizeDialog(box->FCustomizeDialog);
    SetMRUItemsListDropDownCount(box->FMRUItemsListDropDownCount);
    SetPosition(box->FPosition);
    SetVisible(box->FVisible);
  }
}

void TcxGridFilterBox::SetMRUItemsListDropDownCount(Integer value) {
  // The limit is applied before the comparison, so setting -5 when the count is 0 is no change.
  // This count affects just the drop-down, hence a property change and not a new layout.
  value = std::max<Integer>(value, 0);
  if (FMRUItemsListDropDownCount == value) return;
  FMRUItemsListDropDownCount = value;
  Changed(vcProperty);
}

void TcxGridFilterBox::SetCustomizeDialog(Boolean value) {
  if (FCustomizeDialog == value) return;
  FCustomizeDialog = value;
  Changed(vcLayout);
}

void TcxGridFilterBox::SetPosition(TcxGridFilterPosition value) {
  if (FPosition == value) return;
  FPosition = value;
  Changed(vcLayout);
}

void TcxGridFilterBox::SetVisible(TcxGridFilterVisible value) {
  if (FVisible == value) return;
  FVisible = value;
  Changed(vcSize);
}

// ---- Parts ----

TcxCustomGridPartViewInfo::TcxCustomGridPartViewInfo(TcxCustomGridTableViewInfo* gridViewInfo)
    : TcxCustomGridViewCellViewInfo(gridViewInfo) {
  // Parts enter themselves in the table view info's list and leave it in BeforeDestruction, so the
  // list does not keep a part that is gone.
  if (IsPart()) gridViewInfo->AddPart(this);
}

void TcxCustomGridPartViewInfo::BeforeDestruction() {
  GetTableViewInfo()->RemovePart(this);
  inherited::BeforeDestruction();
}

TcxCustomGridTableViewInfo* TcxCustomGridPartViewInfo::GetTableViewInfo() const {
  return static_cast<TcxCustomGridTableViewInfo*>(GetGridViewInfo());
}

void TcxCustomGridPartViewInfo::GetPartBounds(TRect& rect) { GetTableViewInfo()->GetPartBounds(this, rect); }

// A hidden part must have height 0 and not just be left unpainted: the other parts and the records
// area are placed by adding up the part heights.
void TcxCustomGridPartViewInfo::CalculateInvisible() {
  FHeight = 0;
  Calculate(0, 0, 0, 0);
}

// The height is set before the bounds are asked for, because GetPartBounds works from the heights
// of all parts, this one included.
void TcxCustomGridPartViewInfo::CalculateVisible() {
  FHeight = CalculateHeight();
  TRect rect;
  GetPartBounds(rect);
  Calculate(rect.Left, rect.Top, rect.Width(), FHeight);
}

void TcxCustomGridPartViewInfo::CalculatePart() {
  if (GetVisible())
    CalculateVisible();
  else
    CalculateInvisible();
}

// Gives -1 for a part that is not in the list.
Integer TcxCustomGridPartViewInfo::GetPartIndex() {
  TcxCustomGridTableViewInfo* owner = GetTableViewInfo();
  for (Integer i = 0; i < owner->PartCount(); ++i)
    if (owner->PartAt(i) == this) return i;
  return -1;
}

void TcxCustomGridPartViewInfo::SetPartIndex(Integer value) { GetTableViewInfo()->MovePart(this, value); }

TcxCustomGridCellPainterClass TcxCustomGridPartViewInfo::GetPainterClass() {
  return TcxCustomGridPartPainter::StaticClass();
}

Boolean TcxCustomGridPartViewInfo::HasCustomDrawBackground() {
  return static_cast<TcxCustomGridTableView*>(GetGridView())->HasCustomDrawPartBackground();
}

Boolean TcxCustomGridPartViewInfo::CustomDrawBackground(TcxCanvas* canvas) {
  Boolean done = false;
  static_cast<TcxCustomGridTableView*>(GetGridView())->DoCustomDrawPartBackground(canvas, this, done);
  return done;
}

// ---- Filter buttons ----

TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo(TcxGridFilterButtonsViewInfo* container)
    : TcxCustomGridViewCellViewInfo(container->GetFilterViewInfo()->GetGridViewInfo()), FContainer(container) {}

TcxFilterCriteria* TcxCustomGridFilterButtonViewInfo::GetCriteria() { return FContainer->GetFilterViewInfo()->GetCriteria(); }

// Without conditions there is nothing to clear, so the button goes away; ButtonsHeight and
// SideWidth then leave no room for it.
Boolean TcxGridFilterCloseButtonViewInfo::IsButtonVisible() { return !GetCriteria()->IsEmptyCriteria(); }
Integer TcxGridFilterCloseButtonViewInfo::CalculateWidth() {
  return ViewPainter(GetGridView())->FilterBoxCloseButtonSize().X;
}
Integer TcxGridFilterCloseButtonViewInfo::CalculateHeight() {
  return ViewPainter(GetGridView())->FilterBoxCloseButtonSize().Y;
}
TcxCustomGridCellPainterClass TcxGridFilterCloseButtonViewInfo::GetPainterClass() {
  return TcxGridFilterCloseButtonPainter::StaticClass();
}
void TcxGridFilterCloseButtonViewInfo::Click() { GetCriteria()->Clear(); }

Boolean TcxGridFilterActivateButtonViewInfo::IsButtonVisible() { return !GetCriteria()->IsEmptyCriteria(); }
Integer TcxGridFilterActivateButtonViewInfo::CalculateWidth() {
  return ViewPainter(GetGridView())->FilterCheckBoxSize().X;
}
Integer TcxGridFilterActivateButtonViewInfo::CalculateHeight() {
  return ViewPainter(GetGridView())->FilterCheckBoxSize().Y;
}
TcxCustomGridCellPainterClass TcxGridFilterActivateButtonViewInfo::GetPainterClass() {
  return TcxGridFilterActivateButtonPainter::StaticClass();
}
// Only the data controller's kind of criteria can be switched on and off. For another kind the box
// shows unchecked and Click does nothing.
Boolean TcxGridFilterActivateButtonViewInfo::Checked() {
  auto* criteria = dynamic_cast<TcxDataFilterCriteria*>(GetCriteria());
  return criteria && criteria->GetActive();
}
void TcxGridFilterActivateButtonViewInfo::Click() {
  if (auto* criteria = dynamic_cast<TcxDataFilterCriteria*>(GetCriteria())) criteria->SetActive(!criteria->GetActive());
}

Boolean TcxGridFilterCustomizeButtonViewInfo::IsButtonVisible() {
  return static_cast<TcxCustomGridTableView*>(GetGridView())->GetFilterBox()->GetCustomizeDialog();
}
void TcxGridFilterCustomizeButtonViewInfo::GetText(AnsiString& text) {
  text = GetLocalizedResourceString(&scxGridFilterCustomizeButtonCaption);
}
void TcxGridFilterCustomizeButtonViewInfo::GetViewParams(TcxViewParams& params) {
  GetContainer()->GetFilterViewInfo()->GetViewParams(params);
}
// Border and indent count on both sides: a border of 2, a text of 60 and an indent of 3 make 70.
// The border of the hot state is used in each state, so the button keeps its size under the mouse.
Integer TcxGridFilterCustomizeButtonViewInfo::CalculateWidth() {
  TcxCustomLookAndFeelPainterClass painter = ViewPainter(GetGridView());
  return 2 * painter->ButtonBorderWidth(cxbsHot) + TextWidth() + 2 * painter->ButtonTextIndent();
}
Integer TcxGridFilterCustomizeButtonViewInfo::CalculateHeight() {
  TcxCustomLookAndFeelPainterClass painter = ViewPainter(GetGridView());
  return 2 * painter->ButtonBorderWidth(cxbsHot) + TextHeight() + 2 * painter->ButtonTextIndent();
}
TcxCustomGridCellPainterClass TcxGridFilterCustomizeButtonViewInfo::GetPainterClass() {
  return TcxGridFilterCustomizeButtonPainter::StaticClass();
}
void TcxGridFilterCustomizeButtonViewInfo::Click() {
  static_cast<TcxCustomGridTableView*>(GetGridView())->GetFiltering()->Customize(nullptr);
}

Boolean TcxGridFilterDropDownButtonViewInfo::IsButtonVisible() {
  return static_cast<TcxCustomGridTableView*>(GetGridView())->GetFiltering()->IsMRUItemsListAvailable();
}
Integer TcxGridFilterDropDownButtonViewInfo::CalculateWidth() {
  return ViewPainter(GetGridView())->FilterBoxCloseButtonSize().X;
}
Integer TcxGridFilterDropDownButtonViewInfo::CalculateHeight() {
  return ViewPainter(GetGridView())->FilterBoxCloseButtonSize().Y;
}
TcxCustomGridCellPainterClass TcxGridFilterDropDownButtonViewInfo::GetPainterClass() {
  return TcxGridFilterDropDownButtonPainter::StaticClass();
}

TcxGridFilterButtonsViewInfo::TcxGridFilterButtonsViewInfo(TcxGridFilterViewInfo* filterViewInfo)
    : FFilterViewInfo(filterViewInfo) {
  CreateItems();
}

TcxGridFilterButtonsViewInfo::~TcxGridFilterButtonsViewInfo() { DestroyItems(); }

// The order here is the order of layout: Calculate places left-aligned buttons from the left edge
// and right-aligned ones from the right edge as they come in the list. The drop-down button is
// also kept by name, for its special place beside the text.
void TcxGridFilterButtonsViewInfo::CreateItems() {
  FItems.push_back(new TcxGridFilterCloseButtonViewInfo(this));
  FItems.push_back(new TcxGridFilterActivateButtonViewInfo(this));
  FItems.push_back(new TcxGridFilterCustomizeButtonViewInfo(this));
  FDropDownButton = new TcxGridFilterDropDownButtonViewInfo(this);
  FItems.push_back(FDropDownButton);
  for (TcxCustomGridFilterButtonViewInfo* item : FItems) item->AfterConstruction();
}

// FDropDownButton is one of the items just freed, so it is only reset and not freed again.
void TcxGridFilterButtonsViewInfo::DestroyItems() {
  for (TcxCustomGridFilterButtonViewInfo* item : FItems) orv::Free(item);
  FItems.clear();
  FDropDownButton = nullptr;
}

// Each visible button on the side takes its width and a gap of 4, and the side gets one more gap.
// Widths of 16 and 13 give 20 + 17 + 4 = 41; a side without buttons gives 0, so the text may use
// that room.
Integer TcxGridFilterButtonsViewInfo::SideWidth(Boolean right) {
  Integer width = 0;
  for (TcxCustomGridFilterButtonViewInfo* item : FItems)
    if (item->IsButtonVisible() && item->IsRightAligned() == right) width += item->CalculateWidth() + 4;
  return width == 0 ? 0 : width + 4;
}

// The start value -1 tells "no visible button", which gives 0, from a button of height 0, which
// still gives the margins of 8. A tallest button of 16 gives 24.
Integer TcxGridFilterButtonsViewInfo::ButtonsHeight() {
  Integer height = -1;
  for (TcxCustomGridFilterButtonViewInfo* item : FItems)
    if (item->IsButtonVisible()) height = std::max(height, item->CalculateHeight());
  return height < 0 ? 0 : height + 8;
}

// Fills from both edges inwards. In bounds from 0 to 300, a left button of 16 stands at 4 and the
// next left one starts at 24; a right button of 60 stands at 236 and the next right one ends at
// 232.
void TcxGridFilterButtonsViewInfo::Calculate(const TRect& bounds) {
  Integer left = bounds.Left + 4;
  Integer right = bounds.Right - 4;
  for (TcxCustomGridFilterButtonViewInfo* item : FItems) {
    if (!item->IsButtonVisible()) {
      // A hidden button gets an empty rectangle, so that no old position remains from when it was
      // visible.
      item->Calculate(0, 0, 0, 0);
      continue;
    }
    const Integer width = item->CalculateWidth();
    Integer height = item->CalculateHeight();
    // A button without a height of its own fills the strip less 4 pixels above and below.
    if (height <= 0) height = bounds.Height() - 8;
    Integer x = item->IsRightAligned() ? right - width : left;
    // The drop-down button moves up to the text, 9 pixels after its end, but no further right than
    // its normal place. This needs the strip's own bounds, so the strip must be laid out before
    // its buttons.
    if (item == FDropDownButton) x = std::min(x, FFilterViewInfo->TextRect().Right + 9);
    // The button is centred, and half pixels round away from zero: in a strip from 0 to 24, a
    // height of 13 gives 5.5 and so 6.
    const Integer y = Integer(std::lround((bounds.Top + bounds.Bottom - height) / 2.0));
    item->Calculate(x, y, width, height);
    if (item->IsRightAligned())
      right = x - 4;
    else
      left = x + width + 4;
  }
}

TcxCustomGridHitTest* TcxGridFilterButtonsViewInfo::GetHitTest(const TPoint& point) {
  for (TcxCustomGridFilterButtonViewInfo* item : FItems)
    if (item->IsButtonVisible())
      if (TcxCustomGridHitTest* hitTest = item->GetHitTest(point)) return hitTest;
  return nullptr;
}

void TcxGridFilterButtonsViewInfo::Paint(TcxCanvas* canvas) {
  for (TcxCustomGridFilterButtonViewInfo* item : FItems)
    if (item->IsButtonVisible()) item->Paint(canvas);
}

// ---- The strip ----

TcxGridFilterViewInfo::TcxGridFilterViewInfo(TcxCustomGridTableViewInfo* gridViewInfo)
    : TcxCustomGridPartViewInfo(gridViewInfo) {
  FButtonsViewInfo = ButtonsViewInfoClass().Create(this);
}

// The buttons go before the inherited teardown, as they find the view through this strip. Methods
// that can still be called during it must allow for a null FButtonsViewInfo.
void TcxGridFilterViewInfo::BeforeDestruction() {
  FreeAndNil(FButtonsViewInfo);
  inherited::BeforeDestruction();
}

TcxFilterCriteria* TcxGridFilterViewInfo::GetCriteria() { return GetGridView()->GetDataController()->GetFilter(); }

// 0 docks at the top and 1 at the bottom; GetClientBounds and GetPartBounds of the table view info
// compare with 0.
Integer TcxGridFilterViewInfo::GetAlignment() {
  return static_cast<TcxCustomGridTableView*>(GetGridView())->GetFilterBox()->GetPosition() == fpTop ? 0 : 1;
}

Boolean TcxGridFilterViewInfo::GetVisible() {
  switch (static_cast<TcxCustomGridTableView*>(GetGridView())->GetFilterBox()->GetVisible()) {
    case fvAlways:
      return true;
    case fvNonEmpty:
      return !GetCriteria()->IsEmptyCriteria();
    default:
      return false;
  }
}

// Room for the text with 6 pixels to spare, or for the buttons if they need more: a text of 13
// gives 19, and buttons asking for 24 make it 24.
Integer TcxGridFilterViewInfo::CalculateHeight() {
  return std::max(TextHeight() + 6, FButtonsViewInfo->ButtonsHeight());
}

void TcxGridFilterViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  // A hidden strip has height 0 and leaves its buttons alone. In a visible one they come after the
  // inherited layout, because the drop-down button's place depends on the text rectangle.
  if (GetPartHeight() > 0) {
    TRect area;
    GetButtonsAreaBounds(area);
    FButtonsViewInfo->Calculate(area);
  }
}

void TcxGridFilterViewInfo::GetText(AnsiString& text) {
  text = GetCriteria()->GetFilterCaption();
  if (text.empty()) text = GetLocalizedResourceString(&scxGridFilterIsEmpty);
}

// The text keeps clear of the buttons on both sides and of 3 pixels more: a left side of 41 moves
// the text in by 44, an empty right side by just 3.
void TcxGridFilterViewInfo::GetTextAreaBounds(TRect& rect) {
  inherited::GetTextAreaBounds(rect);
  rect.Left += FButtonsViewInfo->SideWidth(false) + 3;
  rect.Right -= FButtonsViewInfo->SideWidth(true) + 3;
}

// The rectangle of the caption as shown, not wider than its area and centred in height: in an area
// 24 high, a text of 13 starts 5 pixels down. Hit testing, repainting and the drop-down button's
// place all rest on it.
TRect TcxGridFilterViewInfo::TextRect() {
  TRect area;
  GetTextAreaBounds(area);
  const Integer width = std::min(TextWidth(), area.Width());
  const Integer height = TextHeight();
  const Integer top = area.Top + (area.Height() - height) / 2;
  return TRect{area.Left, top, area.Left + width, top + height};
}

void TcxGridFilterViewInfo::GetViewParams(TcxViewParams& params) {
  GetGridView()->GetStyles()->ResolveStyleParams(vsFilterBox, nullptr, nullptr, params);
}

TBitmap* TcxGridFilterViewInfo::GetBackgroundBitmap() { return GetGridView()->GetBackgroundBitmaps()->GetBitmap(2); }

// The buttons are asked before the strip, because HasPoint lets the strip answer for its text
// alone. A strip that is hidden or not laid out yet answers for nothing.
TcxCustomGridHitTest* TcxGridFilterViewInfo::GetHitTest(const TPoint& point) {
  if (!GetVisible() || GetPartHeight() == 0) return nullptr;
  if (TcxCustomGridHitTest* hitTest = FButtonsViewInfo->GetHitTest(point)) return hitTest;
  return inherited::GetHitTest(point);
}

// Only the text itself answers for the strip; the rest of it is background.
Boolean TcxGridFilterViewInfo::HasPoint(const TPoint& point) { return IsPointInRect(TextRect(), point); }

void TcxGridFilterViewInfo::StateChanged(TcxGridCellState prevState) {
  // While the strip goes its buttons go first, and the text rectangle needs them.
  if (!IsDestroying() && FButtonsViewInfo)
    if (TcxControl* control = GetControl()) control->InvalidateArea(TextRect(), false);
  inherited::StateChanged(prevState);
}

TcxCustomGridCellPainterClass TcxGridFilterViewInfo::GetPainterClass() { return TcxGridFilterPainter::StaticClass(); }

// The buttons hold absolute positions, so they must move together with the strip.
void TcxGridFilterViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  for (Integer i = 0; i < FButtonsViewInfo->Count(); ++i) FButtonsViewInfo->Item(i)->Offset(dx, dy);
}

// ==== Table view info ===========================================================================

TcxCustomGridTableViewInfo::~TcxCustomGridTableViewInfo() = default;

TcxCustomGridTableView* TcxCustomGridTableViewInfo::GetTableView() const {
  return static_cast<TcxCustomGridTableView*>(GetGridView());
}

void TcxCustomGridTableViewInfo::CreateViewInfos() {
  FFilterViewInfo = FilterViewInfoClass().Create(this);
  FFilterViewInfo->AfterConstruction();
  inherited::CreateViewInfos();
  FNavigatorSiteViewInfo = NavigatorSiteViewInfoClass().Create(this);
  // The navigator keeps its state (hot and pressed buttons, timers) across re-creation.
  if (!FNavigatorViewInfo) {
    FNavigatorViewInfo = NavigatorViewInfoClass().Create(static_cast<IcxNavigatorOwner*>(this), false);
    if (TcxNavigatorControlNotifier* notifier = GetTableView()->GetNavigatorNotifier()) notifier->AddNavigator(this);
  }
  FRecordsViewInfo = RecordsViewInfoClass().Create(this);
}

// The records go first, as their cells use the rest of the view info while they end. The filter
// strip goes after the inherited parts, the reverse of the order in CreateViewInfos.
void TcxCustomGridTableViewInfo::DestroyViewInfos(Boolean full) {
  FreeAndNil(FRecordsViewInfo);
  FreeAndNil(FNavigatorSiteViewInfo);
  // Recreation passes full; the view info's own end does not.
  if (!full) {
    if (TcxNavigatorControlNotifier* notifier = GetTableView()->GetNavigatorNotifier())
      notifier->RemoveNavigator(this);
    FreeAndNil(FNavigatorViewInfo);
  }
  inherited::DestroyViewInfos(full);
  FreeAndNil(FFilterViewInfo);
}

void TcxCustomGridTableViewInfo::RemovePart(TcxCustomGridPartViewInfo* part) {
  FParts.erase(std::remove(FParts.begin(), FParts.end(), part), FParts.end());
}

// The index is limited after the part has left the list. With 3 parts, 2 remain, so index 5
// becomes 2 and the part ends up last.
void TcxCustomGridTableViewInfo::MovePart(TcxCustomGridPartViewInfo* part, Integer index) {
  RemovePart(part);
  index = std::clamp<Integer>(index, 0, Integer(FParts.size()));
  FParts.insert(FParts.begin() + index, part);
}

// -1 stands for "not set": the layout then starts at the controller's top record. A layout made
// for another start sets the field instead and leaves the controller alone.
Integer TcxCustomGridTableViewInfo::FirstRecordIndex() {
  return FFirstRecordIndex != -1 ? FFirstRecordIndex : GetTableView()->GetTableController()->GetTopRecordIndex();
}

Integer TcxCustomGridTableViewInfo::VisibleRecordCount() {
  return FRecordsViewInfo ? FRecordsViewInfo->GetVisibleCount() : 0;
}

// The parts must be done before the records, because the records area is the client area less the
// part heights. The navigator comes after the inherited calculation.
void TcxCustomGridTableViewInfo::Calculate() {
  for (TcxCustomGridPartViewInfo* part : FParts) part->CalculatePart();
  if (FRecordsViewInfo) FRecordsViewInfo->Calculate();
  inherited::Calculate();
  CalculateNavigator();
}

// Takes the height of each part off the side it is docked to. With parts of 20 and 30 at the top
// and a client area from 0 to 400, 50 to 400 is left for the records.
void TcxCustomGridTableViewInfo::GetClientBounds(TRect& rect) {
  inherited::GetClientBounds(rect);
  for (TcxCustomGridPartViewInfo* part : FParts) {
    if (part->GetAlignment() == 0)
      rect.Top += part->GetPartHeight();
    else
      rect.Bottom -= part->GetPartHeight();
  }
}

// Starts at the records area and walks outwards from the last part to the one asked for. With top
// parts of 20 and 30 the area starts at 50: the second part gets 20 to 50, and the first, one step
// further, 0 to 20. Earlier parts thus lie further out.
void TcxCustomGridTableViewInfo::GetPartBounds(TcxCustomGridPartViewInfo* part, TRect& rect) {
  TRect content;
  GetClientBounds(content);
  rect = content;
  const TRect full = UnreducedClientBounds();
  if (part->IsFullWidth()) {
    rect.Left = full.Left;
    rect.Right = full.Right;
  } else {
    rect.Right = rect.Left + part->GetPartWidth();
  }
  for (Integer i = PartCount() - 1; i >= 0; --i) {
    TcxCustomGridPartViewInfo* p = PartAt(i);
    if (p->GetAlignment() == 0)
      rect.Top -= p->GetPartHeight();
    else
      rect.Bottom += p->GetPartHeight();
    if (p == part) break;
  }
  if (part->GetAlignment() == 0)
    rect.Bottom = rect.Top + part->GetPartHeight();
  else
    rect.Top = rect.Bottom - part->GetPartHeight();
}

void TcxCustomGridTableViewInfo::GetNoDataInfoText(AnsiString& text) {
  text = GetTableView()->GetTableOptionsView()->GetNoDataToDisplayInfoText();
}

// The text is centred over the records' content area if there is one. An empty content area is
// ignored, since intersecting with it would leave no room for the text.
void TcxCustomGridTableViewInfo::GetNoDataInfoTextAreaBounds(TRect& rect) {
  GetClientBounds(rect);
  if (FRecordsViewInfo && !RectIsEmpty(FRecordsViewInfo->ContentBounds())) {
    TRect records = FRecordsViewInfo->ContentBounds();
    IntersectRects(rect, rect, records);
  }
}

// The no-data text is part of the view's background: its Background style (grey text by default).
void TcxCustomGridTableViewInfo::GetNoDataInfoTextParams(TcxViewParams& params) {
  GetGridView()->GetStyles()->ResolveStyleParams(vsBackground, nullptr, nullptr, params);
}

// Needs an existing but empty records area and a text to show, so an empty text option switches
// the message off.
Boolean TcxCustomGridTableViewInfo::ShowsNoDataInfoText() {
  if (!FRecordsViewInfo || !FRecordsViewInfo->IsEmpty()) return false;
  AnsiString text;
  GetNoDataInfoText(text);
  return !text.empty();
}

// Adds up the height that is not available to records. The horizontal scroll bar and the navigator
// share one strip, so only one is counted: the scroll bar if visible, else the navigator.
Integer TcxCustomGridTableViewInfo::GetNonRecordsAreaHeight(Boolean withScrollBars) {
  Integer height = 0;
  for (TcxCustomGridPartViewInfo* part : FParts) height += part->GetPartHeight();
  if (withScrollBars) {
    TcxGridSite* site = GetSiteValue();
    if (site && site->IsHScrollBarVisible())
      height += site->GetHScrollBar()->GetHeight();
    else if (IsNavigatorVisible())
      height += NavigatorSiteHeight();
  }
  return height;
}

TcxCustomGridHitTest* TcxCustomGridTableViewInfo::GetContentHitTest(const TPoint& point) {
  TRect client;
  GetClientBounds(client);
  // Within the client area the docked parts are asked before the records; the navigator lies
  // outside it and is asked only there. If nobody answers, the inherited test decides.
  if (IsPointInRect(UnreducedClientBounds(), point)) {
    for (TcxCustomGridPartViewInfo* part : FParts)
      if (part->GetVisible())
        if (TcxCustomGridHitTest* hitTest = part->GetHitTest(point)) return hitTest;
    if (FRecordsViewInfo)
      if (TcxCustomGridHitTest* hitTest = FRecordsViewInfo->GetHitTest(point)) return hitTest;
  } else if (FNavigatorSiteViewInfo && FNavigatorSiteViewInfo->GetVisible()) {
    if (TcxCustomGridHitTest* hitTest = FNavigatorSiteViewInfo->GetHitTest(point)) return hitTest;
  }
  return inherited::GetContentHitTest(point);
}

void TcxCustomGridTableViewInfo::VisibilityChanged(Boolean visible) {
  if (FRecordsViewInfo) FRecordsViewInfo->VisibilityChanged(visible);
  inherited::VisibilityChanged(visible);
}

void TcxCustomGridTableViewInfo::ControlFocusChanged() {
  if (FRecordsViewInfo) FRecordsViewInfo->ControlFocusChanged();
}

void TcxCustomGridTableViewInfo::AfterCalculating() {
  inherited::AfterCalculating();
  // A focus action that waited for the layout runs on the real one, never on a page count's.
  if (!IsInternalUseAny())
    if (auto* controller = dynamic_cast<TcxCustomGridTableController*>(GetController()))
      controller->ViewLayoutCalculated();
}

void TcxCustomGridTableViewInfo::AfterOffset() {
  if (FRecordsViewInfo) FRecordsViewInfo->AfterOffset();
}

void TcxCustomGridTableViewInfo::BeforeOffset() {
  if (FRecordsViewInfo) FRecordsViewInfo->BeforeOffset();
}

void TcxCustomGridTableViewInfo::OffsetRecords(Integer recordCount) {
  if (FRecordsViewInfo) FRecordsViewInfo->OffsetRecords(recordCount);
}

void TcxCustomGridTableViewInfo::OffsetBy(Integer dx, Integer dy) {
  if (FRecordsViewInfo) FRecordsViewInfo->OffsetBy(dx, dy);
}

Boolean TcxCustomGridTableViewInfo::CanOffsetRecords(Integer recordCount) {
  return FRecordsViewInfo && FRecordsViewInfo->CanOffsetRecords(recordCount);
}

// Moves the finished layout by records or by pixels: with a record count other than 0, dx and dy
// are not used. If a shift is not possible, the whole layout is calculated again and the scrolling
// notifications are left out.
void TcxCustomGridTableViewInfo::Offset(Integer recordCount, Integer dx, Integer dy) {
  if (!CanOffset(recordCount, dx, dy)) {
    Recalculate();
    return;
  }
  TcxCustomGridTableController* controller = GetTableView()->GetTableController();
  controller->BeforeScrolling();
  BeforeOffset();
  if (recordCount != 0)
    OffsetRecords(recordCount);
  else
    OffsetBy(dx, dy);
  AfterOffset();
  controller->AfterScrolling();
  // The shifted layout is not calculated again: the scroll bars learn the new top here.
  if (!IsInternalUseAny()) controller->UpdateScrollBars(false);
}

// ==== Painters ==================================================================================

Boolean TcxCustomGridTablePainter::CanScrollWindow(Integer recordsDistance, Integer dx, Integer dy) {
  TcxCustomGridTableViewInfo* viewInfo = TableViewInfo();
  if (GetGridView()->IsDesignTime() || viewInfo->GetBackgroundBitmap()) return false;
  if (viewInfo->GetRecordsViewInfo() && viewInfo->GetRecordsViewInfo()->GetBackgroundBitmap()) return false;
  return !viewInfo->ShowsNoDataInfoText();
}

// Without a window there is nothing on screen to move. Where moving is not allowed, the whole view
// is repainted.
void TcxCustomGridTablePainter::Scroll(Integer recordsDistance, Integer dx, Integer dy) {
  TcxGridSite* site = GetSite();
  if (!site || !site->HandleAllocated()) return;
  if (!CanScrollWindow(recordsDistance, dx, dy)) {
    Invalidate();
    return;
  }
  if (recordsDistance != 0)
    ScrollRecords(recordsDistance);
  else
    ScrollPixels(dx, dy);
}

// The strip's bounds are taken out of the background area once it is painted, so that the
// background drawn afterwards does not cover it.
void TcxCustomGridTablePainter::DrawFilterBox() {
  if (TcxGridFilterViewInfo* filter = TableViewInfo()->GetFilterViewInfo())
    if (filter->GetVisible() && filter->GetPartHeight() > 0) {
      filter->Paint(Canvas());
      ExcludeFromBackground(filter->GetBounds());
    }
}

void TcxCustomGridTablePainter::DrawRecords() {
  if (TcxCustomGridRecordsViewInfo* records = TableViewInfo()->GetRecordsViewInfo()) records->Paint(Canvas());
}

void TcxCustomGridTablePainter::PaintContent() {
  DrawFilterBox();
  DrawRecords();
  DrawNavigator();
}

// The message is drawn after the background, which would otherwise paint over it.
void TcxCustomGridTablePainter::DrawBackground() {
  inherited::DrawBackground();
  if (TableViewInfo()->ShowsNoDataInfoText()) DrawNoDataInfo();
}

void TcxCustomGridTablePainter::DrawNoDataInfo() {
  TcxCustomGridTableViewInfo* viewInfo = TableViewInfo();
  TcxCanvas* canvas = Canvas();
  TcxViewParams params;
  viewInfo->GetNoDataInfoTextParams(params);
  // The colour is set after the font, so the style's text colour applies whatever colour the font
  // has. The brush is clear while drawing, to keep the background visible behind the text, and is
  // set back afterwards.
  if (params.Font) canvas->SetFont(params.Font);
  canvas->SetFontColor(params.TextColor);
  canvas->SetBrushClear(true);
  AnsiString text;
  viewInfo->GetNoDataInfoText(text);
  TRect rect;
  viewInfo->GetNoDataInfoTextAreaBounds(rect);
  canvas->DrawTextInRect(text, rect, cxAlignHCenter | cxAlignVCenter | cxWordBreak, true);
  canvas->SetBrushClear(false);
}

// Paints what the layout has made and creates nothing: empty places and items without a layout are
// passed over.
void TcxCustomGridRecordsPainter::Paint() {
  for (Integer i = 0; i < FViewInfo->Count(); ++i)
    if (TcxCustomGridRecordViewInfo* item = FViewInfo->ExistingItem(i))
      if (item->GetCalculated()) item->Paint(FCanvas);
}

// The expand button is painted either here, before the background and the cells, or at the end in
// AfterPaint. Both ask DrawExpandButtonFirst, so it is painted once.
void TcxCustomGridRecordPainter::BeforePaint() {
  TcxCustomGridRecordViewInfo* viewInfo = RecordViewInfo();
  if (viewInfo->HasExpandButton() && DrawExpandButtonFirst()) DrawExpandButton();
  if (viewInfo->HasBackground()) {
    TRect area;
    viewInfo->GetBackgroundArea(area);
    DrawBackground(area);
  }
}

// The focus frame goes over the finished content. The record's bounds are then taken out of the
// background area, so that the view's background leaves the record as painted.
void TcxCustomGridRecordPainter::AfterPaint() {
  TcxCustomGridRecordViewInfo* viewInfo = RecordViewInfo();
  DrawFocusRect();
  if (viewInfo->HasExpandButton() && !DrawExpandButtonFirst()) DrawExpandButton();
  viewInfo->GetTableView()->GetPainter()->ExcludeFromBackground(viewInfo->GetBounds());
  inherited::AfterPaint();
}

void TcxCustomGridRecordPainter::DrawExpandButton() {
  TcxCustomGridRecordViewInfo* viewInfo = RecordViewInfo();
  TcxCanvas* canvas = GetCanvas();
  // The painter may change the clipping while it draws the button. The old region comes back on an
  // exception too, since otherwise the rest of the view would be drawn clipped.
  canvas->PushClipRegion();
  try {
    ViewPainter(viewInfo->GetTableView())
        ->DrawExpandCollapseButton(canvas, viewInfo->ExpandButtonBounds(), viewInfo->Expanded(), clDefault);
  } catch (...) {
    canvas->PopClipRegion();
    throw;
  }
  canvas->PopClipRegion();
}

// The frame goes round the record only if the record is selected as a whole; when single cells are
// selected, the data cell painter draws it round the cell.
void TcxCustomGridRecordPainter::DrawFocusRect() {
  TcxCustomGridRecordViewInfo* viewInfo = RecordViewInfo();
  TcxCustomGridTableView* view = viewInfo->GetTableView();
  if (!view->GetTableOptionsView()->GetFocusRect()) return;
  if (!viewInfo->Focused() || !viewInfo->SelectsWholeRecord()) return;
  TRect rect;
  viewInfo->GetRecordContentBounds(rect);
  view->GetPainter()->DrawFocusRect(rect, viewInfo->HideFocusRectOnExit());
}

// Over a bitmap the editor's look is transparent, so the cell's background has to be painted
// first. Without a bitmap the editor paints its own ground. A cell without an editor view info
// shows no content.
void TcxGridTableDataCellPainter::DrawContent() {
  TcxGridTableDataCellViewInfo* viewInfo = CellViewInfo();
  if (viewInfo->HasBackgroundBitmap()) DrawBackground();
  if (TcxCustomEditViewInfo* editViewInfo = viewInfo->GetEditViewInfo()) editViewInfo->Paint(GetCanvas());
}

// The frame comes after the content, because the editor would paint over it.
void TcxGridTableDataCellPainter::Paint() {
  inherited::Paint();
  DrawFocusRect();
}

void TcxGridTableDataCellPainter::DrawFocusRect() {
  TcxGridTableDataCellViewInfo* viewInfo = CellViewInfo();
  TcxCustomGridTableView* view = viewInfo->GetTableView();
  if (!view->GetTableOptionsView()->GetFocusRect()) return;
  if (!viewInfo->IsDrawnFocused() || !viewInfo->DrawsFocusRect()) return;
  TRect rect;
  viewInfo->GetContentBounds(rect);
  view->GetPainter()->DrawFocusRect(rect, view->GetTableOptionsSelection()->GetHideFocusRectOnExit());
}

void TcxGridFilterPainter::DrawBackground(const TRect& rect) {
  TcxGridFilterViewInfo* viewInfo = static_cast<TcxGridFilterViewInfo*>(GetViewInfo());
  ViewPainter(viewInfo->GetGridView())
      ->DrawFilterBoxBackground(GetCanvas(), rect, viewInfo->GetBackgroundBitmap(), viewInfo->Params().Color);
}

// The caption is underlined while the strip is hot or pressed. The flag records whether the
// underline was added here, so UnprepareCanvasForDrawText does not take away one that belongs to
// the font itself.
void TcxGridFilterPainter::PrepareCanvasForDrawText() {
  TcxGridCellState state = GetViewInfo()->GetState();
  FUnderlineAdded = false;
  if (state == gcsNone) return;
  TFontStyles style = GetCanvas()->GetFont()->GetStyle();
  if (style.Contains(fsUnderline)) return;
  GetCanvas()->GetFont()->SetStyle(style + TFontStyles{fsUnderline});
  FUnderlineAdded = true;
}

// The change was made to the canvas font itself, so it must be undone after the text, or later
// drawing with that font would be underlined too.
void TcxGridFilterPainter::UnprepareCanvasForDrawText() {
  if (!FUnderlineAdded) return;
  GetCanvas()->GetFont()->SetStyle(GetCanvas()->GetFont()->GetStyle() - TFontStyles{fsUnderline});
  FUnderlineAdded = false;
}

// The buttons lie on the strip, so they are painted after its background and text.
void TcxGridFilterPainter::Paint() {
  inherited::Paint();
  static_cast<TcxGridFilterViewInfo*>(GetViewInfo())->GetButtonsViewInfo()->Paint(GetCanvas());
}

void TcxGridFilterCloseButtonPainter::Paint() {
  ViewPainter(static_cast<TcxCustomGridViewCellViewInfo*>(GetViewInfo())->GetGridView())
      ->DrawFilterBoxCloseButton(GetCanvas(), GetViewInfo()->GetBounds(), GetViewInfo()->ButtonState());
}

void TcxGridFilterActivateButtonPainter::Paint() {
  auto* viewInfo = static_cast<TcxGridFilterActivateButtonViewInfo*>(GetViewInfo());
  ViewPainter(viewInfo->GetGridView())
      ->DrawFilterActivateButton(GetCanvas(), viewInfo->GetBounds(), viewInfo->ButtonState(), viewInfo->Checked());
}

void TcxGridFilterCustomizeButtonPainter::Paint() {
  auto* viewInfo = static_cast<TcxGridFilterCustomizeButtonViewInfo*>(GetViewInfo());
  // The canvas keeps the font of the last drawing, so the strip's font is set if there is one. The
  // caption then matches the font that the button's width was measured for.
  if (viewInfo->Params().Font) GetCanvas()->SetFont(viewInfo->Params().Font);
  AnsiString caption;
  viewInfo->GetText(caption);
  ViewPainter(viewInfo->GetGridView())
      ->DrawPushButton(GetCanvas(), viewInfo->GetBounds(), caption, viewInfo->ButtonState(), true, clDefault, clDefault);
}

void TcxGridFilterDropDownButtonPainter::Paint() {
  auto* viewInfo = static_cast<TcxGridFilterDropDownButtonViewInfo*>(GetViewInfo());
  ViewPainter(viewInfo->GetGridView())
      ->DrawFilterDropDownArrowButton(GetCanvas(), viewInfo->GetBounds(), viewInfo->ButtonState(), false);
}
