// The data side of the table-like views: the changes they queue, hit tests, the records, the
// view data with its item values and texts, the items' data binding, and the grid's data
// controller.

#include "components/grid/cxGridCustomTableView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "components/editors-more/cxEditDataRegisteredRepositoryItems.h"
#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGraphics.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridCustomTableViewInternal.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "platform/controls/Clipbrd.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Streams.h"

using namespace orv::cxgridcustomtableview_internal;

namespace {

// -1, 0 or 1 as the first value sorts before, with or after the second.
Integer CompareOrder(const Variant& a, const Variant& b) {
  // Equal values and values with no order between them (vrNotEqual) both end in the default
  // branch, so a pair that cannot be ordered counts as a tie.
  switch (VarCompareValue(a, b)) {
    case vrLessThan:
      return -1;
    case vrGreaterThan:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// ==== Changes ===================================================================================

void TcxGridDataChange::Run() {
  // The view takes the change in at once; a view of another kind has no records to tell and is
  // left alone.
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) view->RecordsViewDataChanged();
}

// The checks run from the record to the view: the record must still be the one named, have a view
// info, show at least one of the changed items and lie in a visible view. Only then is it
// recalculated and an area repainted, which is the record's rectangle, one run of cells or a
// region of several runs.
void TcxGridRecordChange::Run() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView());
  if (!view) return;
  // The record is looked up by its row again: the object named at submission may have been
  // replaced since (a data change is never queued, so it does not absorb this change). The
  // new-item row and the filter row are no data rows: the view data holds them by themselves.
  TcxCustomGridTableViewData* viewData = view->GetTableViewData();
  // ExistingRecordAt makes no record object, so a row whose object has been dropped gives null
  // here and the change ends without work.
  TcxCustomGridRecord* record =
      FRecord && viewData->KindOfRecord(FRecord) != 0 ? FRecord : viewData->ExistingRecordAt(FRecordIndex);
  if (!record || record != FRecord) return;
  TcxCustomGridCellViewInfo* viewInfo = record->GetViewInfo();
  if (!viewInfo) return;
  // The index test comes first on purpose: an item that the view no longer lists is not asked for
  // its visibility.
  const auto shows = [view](TcxCustomGridTableItem* item) {
    return view->IndexOfItem(item) != -1 && item->GetActuallyVisible();
  };
  // An item change is dropped only when neither the first item nor a joined one is shown. A change
  // of the whole record (no FItem) skips this test.
  if (FItem && !shows(FItem) && std::none_of(FJoinedItems.begin(), FJoinedItems.end(), shows)) return;
  if (!view->IsVisible()) return;
  viewInfo->Recalculate();
  // The whole record repaints for a change of the record, only the changed cells for changes of
  // items (each of them once).
  auto* recordViewInfo = static_cast<TcxCustomGridRecordViewInfo*>(viewInfo);
  if (!FItem) {
    TRect bounds;
    // With an indicator from 0 to 12 and its row from 12 to 200, a rectangle of 0 to 200 is cut
    // below to 12 to 200. The cut needs the indicator to be calculated, to start at the
    // rectangle's left and to touch the row.
    recordViewInfo->GetInvalidateBounds(nullptr, bounds);
    // A row's indicator cell beside it was invalidated by the recalculation when what it shows
    // changed: the row repaints without it.
    if (auto* row = orv::GridObjectAs<TcxCustomGridRowViewInfo>(recordViewInfo))
      if (TcxCustomGridIndicatorItemViewInfo* indicator = row->IndicatorItem())
        if (indicator->GetCalculated() && bounds.Left == indicator->GetBounds().Left &&
            row->GetBounds().Left == indicator->GetBounds().Right)
          bounds.Left = row->GetBounds().Left;
    view->ViewChanged(bounds);
    return;
  }
  std::vector<TRect> cells;
  const auto add = [&](TcxCustomGridTableItem* item) {
    if (!shows(item)) return;
    TRect bounds;
    recordViewInfo->GetInvalidateBounds(item, bounds);
    // A cell with an empty rectangle adds nothing. If no cell is left, the record has been
    // recalculated but nothing is repainted.
    if (!RectIsEmpty(bounds)) cells.push_back(bounds);
  };
  add(FItem);
  for (TcxCustomGridTableItem* item : FJoinedItems) add(item);
  if (cells.empty()) return;
  // Cells side by side in one line (at most a grid line apart) repaint as one rectangle.
  std::sort(cells.begin(), cells.end(), [](const TRect& a, const TRect& b) {
    // Sorting by top and then by left puts neighbours of one line next to each other; the merge
    // below compares a cell with the latest run only and relies on this.
    return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
  });
  std::vector<TRect> runs{cells.front()};
  for (std::size_t i = 1; i < cells.size(); ++i) {
    TRect& run = runs.back();
    const TRect& cell = cells[i];
    // Cells merge when top and bottom agree and the gap is 0 or 1: 0 to 50 and 51 to 100 become 0
    // to 100, while a cell starting at 102 opens a new run. Cells of different heights stay apart.
    if (cell.Top == run.Top && cell.Bottom == run.Bottom && cell.Left >= run.Right && cell.Left <= run.Right + 1)
      run.Right = std::max(run.Right, cell.Right);
    else
      runs.push_back(cell);
  }
  if (runs.size() == 1) {
    view->ViewChanged(runs.front());
    return;
  }
  // The region covers the runs without the space between them, so cells far apart do not repaint
  // what lies in between. It is freed when this method ends.
  std::unique_ptr<TcxRegion, orv::FreeDeleter> region(new TcxRegion(runs.front()));
  for (std::size_t i = 1; i < runs.size(); ++i) region->CombineWith(new TcxRegion(runs[i]), roAdd);
  view->ViewChanged(region.get());
}

// A record's change is needless beside a layout, size or data change of the same view, as these
// cover more than one record. The same kinds of change in another view do not count.
Boolean TcxGridRecordChange::IsCoveredBy(TcxCustomGridChange* other) {
  // The kind first (each derives from the view changes), as for the view's repaints.
  if (!other->InheritsFrom(TcxGridLayoutChange::StaticClass()) && !other->InheritsFrom(TcxGridSizeChange::StaticClass()) &&
      !other->InheritsFrom(TcxGridDataChange::StaticClass()))
    return false;
  return static_cast<TcxCustomGridViewChange*>(other)->GetGridView() == GetGridView();
}

// Takes in another change of the same record. If the first call refuses, nothing has been altered.
// If it leaves this change covering the whole record, the calls for the joined items return at
// once and add nothing.
Boolean TcxGridRecordChange::JoinChangeOfSameRecord(TcxGridRecordChange* other) {
  // `other` may hold changes of more items joined to it already.
  if (!JoinChangeOfSameRecord(other->GetGridView(), other->FRecord, other->FRecordIndex, other->FItem)) return false;
  for (TcxCustomGridTableItem* item : other->FJoinedItems)
    JoinChangeOfSameRecord(other->GetGridView(), other->FRecord, other->FRecordIndex, item);
  return true;
}

// A null item stands for the whole record. For example, A then B gives FItem A with B joined; A
// again adds nothing; a null item then clears both, and later items are absorbed without being
// stored. False means that the view, the record object or its row differs and that nothing was
// changed.
Boolean TcxGridRecordChange::JoinChangeOfSameRecord(TcxCustomGridView* gridView, TcxCustomGridRecord* record,
                                                    Integer recordIndex, TcxCustomGridTableItem* item) {
  // The row is compared as well as the object, because Run looks the record up by FRecordIndex: a
  // record that moved to another row needs a change of its own.
  if (gridView != GetGridView() || record != FRecord || recordIndex != FRecordIndex) return false;
  if (!FItem) return true;
  if (!item) {
    FItem = nullptr;
    FJoinedItems.clear();
    return true;
  }
  if (item != FItem && std::find(FJoinedItems.begin(), FJoinedItems.end(), item) == FJoinedItems.end())
    FJoinedItems.push_back(item);
  return true;
}

Boolean TcxGridRecordChange::IsSameAs(TcxCustomGridChange* other) {
  // The cast below relies on this test having turned away other kinds of change.
  if (!inherited::IsSameAs(other)) return false;
  auto* change = static_cast<TcxGridRecordChange*>(other);
  return change->FRecord == FRecord && change->FRecordIndex == FRecordIndex && change->FItem == FItem;
}

// Folds a later move of the focus into this one: the start stays, the end is taken from the later
// move. Moves from 3 to 5 and from 5 to 8 become one from 3 to 8, and a change of the new-item
// row's focus in either of them is kept.
void TcxGridFocusedRecordChange::JoinDropped(TcxCustomGridChange* later) {
  auto* move = static_cast<TcxGridFocusedRecordChange*>(later);
  FFocusedRecordIndex = move->FFocusedRecordIndex;
  FNewItemRecordFocusingChanged = FNewItemRecordFocusingChanged || move->FNewItemRecordFocusingChanged;
}

// The steps go from the view's position to its painting, then to the editor, and the view's
// notification comes last, when scrolling, repainting and the editor's value have been dealt with.
void TcxGridFocusedRecordChange::Run() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView());
  if (!view) return;
  TcxCustomGridTableController* controller = view->GetTableController();
  TcxCustomGridTableViewData* viewData = view->GetTableViewData();
  if (view->GetDataController()->IsGridMode() && view->GetSite()) view->GetSite()->UpdateScrollBars();
  // Scrolling to the record is left out when the focus ended where it began, and also while the
  // controller is still in the middle of a focusing.
  if ((FFocusedRecordIndex != FPrevFocusedRecordIndex || FNewItemRecordFocusingChanged) &&
      !controller->IsFocusing())
    controller->MakeFocusedRecordVisible();
  // When heights depend on the focus, the rows around the record may move too, so the view is laid
  // out again and the single records need no repaint of their own.
  if (view->RecordHeightsVaryWithFocus()) {
    view->SizeChanged(false, false);
  } else {
    // Either index may lie outside the rows, such as -1 for no focused record; CheckedRecordAt
    // then gives null and that side is skipped. With equal indexes the record is invalidated once.
    if (TcxCustomGridRecord* record = viewData->CheckedRecordAt(FPrevFocusedRecordIndex)) record->Invalidate();
    if (FFocusedRecordIndex != FPrevFocusedRecordIndex)
      if (TcxCustomGridRecord* record = viewData->CheckedRecordAt(FFocusedRecordIndex)) record->Invalidate();
    if (FNewItemRecordFocusingChanged && viewData->GetNewItemRecord()) viewData->GetNewItemRecord()->Invalidate();
  }
  // An editor kept open across records shows the newly focused record's value; one that could
  // not stay (it closed as the focus moved) opens again on the new record once that is painted,
  // where editors are always shown.
  if (TcxGridEditingController* editing = controller->FindEditingController()) editing->UpdateEditValue();
  if (!controller->IsEditing()) controller->RequestEditorCheck();
  view->DoFocusedRecordChanged(FPrevFocusedRecordIndex, FFocusedRecordIndex, FNewItemRecordFocusingChanged);
}

// The action itself is kept by the controller; this change only gives it its turn in the queue.
void TcxGridPendingFocusActionChange::Run() {
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView()))
    view->GetTableController()->RunPendingFocusAction();
}

// ==== Hit tests =================================================================================

TcxCustomGridRecord* TcxGridRecordHitTest::HitRecord() const {
  // The record is found anew at every call from its kind and index, since a hit test may outlive
  // the record object. A row that has gone gives null, and a row in range gets its object made if
  // it has none.
  return FViewData ? FViewData->RecordOfKind(FGridRecordKind, FGridRecordIndex) : nullptr;
}

// Stores what HitRecord needs and not the pointer to the record. For null, the kind -1 matches no
// kind that RecordOfKind knows.
void TcxGridRecordHitTest::SetHitRecord(TcxCustomGridRecord* record) {
  if (record) {
    FViewData = record->GetViewData();
    FGridRecordIndex = record->GetIndex();
    FGridRecordKind = FViewData->KindOfRecord(record);
  } else {
    FViewData = nullptr;
    FGridRecordIndex = -1;
    FGridRecordKind = -1;
  }
}

// ==== Records ===================================================================================

void TcxCustomGridRecord::BeforeDestruction() {
  // The view info is let go of, not freed, before the inherited part runs. From here on Invalidate
  // finds none and queues no change that would name a dying record.
  FViewInfo = nullptr;
  inherited::BeforeDestruction();
}

TcxCustomGridTableView* TcxCustomGridRecord::GetGridView() const { return FViewData->GetGridView(); }
TcxCustomDataController* TcxCustomGridRecord::GetDataController() const { return FViewData->GetDataController(); }
TcxCustomGridTableController* TcxCustomGridRecord::GetController() const {
  return GetGridView()->GetTableController();
}

// A data row is read again by its row index. The new-item row has no such index, so it starts from
// a blank info and gets just the data record index that the controller keeps for it.
void TcxCustomGridRecord::RefreshRecordInfo() {
  if (IsNewItemRecord()) {
    FRecordInfo = TcxRowInfo();
    FRecordInfo.RecordIndex = GetDataController()->GetNewItemRecordIndex();
  } else {
    FRecordInfo = GetDataController()->GetRowInfo(FIndex);
  }
}

Boolean TcxCustomGridRecord::IsLast() { return FIndex + 1 == FViewData->GetRecordCount(); }

// At the top level the parent is the master record in the master view, or null if the view is no
// detail. Deeper down it is the nearest record above with a lower level: with levels 0, 1, 2, 2
// the last one skips its neighbour and finds the record at index 1. The walk makes the record
// objects it passes.
TcxCustomGridRecord* TcxCustomGridRecord::GetParentRecord() {
  if (GetLevel() == 0) {
    TcxCustomGridView* view = GetGridView();
    if (!view->IsDetail()) return nullptr;
    auto* master = dynamic_cast<TcxCustomGridTableView*>(view->MasterGridView());
    return master ? master->GetTableViewData()->CheckedRecordAt(view->MasterGridRecordIndex()) : nullptr;
  }
  for (Integer i = FIndex - 1; i >= 0; --i) {
    TcxCustomGridRecord* record = FViewData->RecordAt(i);
    if (record->GetLevel() < GetLevel()) return record;
  }
  return nullptr;
}

// The new-item row takes no part in the row selection, so being focused counts as being selected,
// and SetSelected moves that focus accordingly.
Boolean TcxCustomGridRecord::GetSelected() {
  if (IsNewItemRecord()) return GetDataController()->GetNewItemRowFocused();
  return GetDataController()->IsRowSelected(FIndex);
}

Boolean TcxCustomGridRecord::ReadVisible() {
  if (IsNewItemRecord()) return true;
  return FViewInfo && FViewInfo->GetVisible();
}

void TcxCustomGridRecord::SetSelected(Boolean value) {
  if (IsNewItemRecord()) {
    GetDataController()->SetNewItemRowFocused(value);
    return;
  }
  // Without multiple selection the call has no effect on a data row.
  if (GetGridView()->GetTableOptionsSelection()->GetMultiSelect()) GetDataController()->ChangeRowSelection(FIndex, value);
}

// Texts and values are read through FRecordInfo, the row as it was when last refreshed, and so
// depend on RefreshRecordInfo having run after the rows changed. Writing goes by the data record
// index instead.
void TcxCustomGridRecord::GetDisplayText(Integer itemIndex, AnsiString& text) {
  Integer index = itemIndex;
  GetDataController()->GetRowDisplayText(FRecordInfo, index, text);
}

Integer TcxCustomGridRecord::GetValueCount() { return GetDataController()->GetItemCount(); }

void TcxCustomGridRecord::GetValue(Integer itemIndex, Variant& value) {
  GetDataController()->GetRowValue(FRecordInfo, itemIndex, value);
}

void TcxCustomGridRecord::SetDisplayText(Integer itemIndex, const AnsiString& text) {
  GetDataController()->SetDisplayText(GetRecordIndex(), itemIndex, text);
}

void TcxCustomGridRecord::SetValue(Integer itemIndex, const Variant& value) {
  GetDataController()->SetValue(GetRecordIndex(), itemIndex, value);
}

// Sets the key to 0 when it has been used up, and leaves it otherwise so that others can handle
// it.
void TcxCustomGridRecord::KeyDown(Word& key, TShiftState shift) {
  // Shift+Enter edits as Enter does (Shift alone; any other modifier leaves the key alone).
  const TShiftState keyboardShift = shift * TShiftState{ssShift, ssCtrl, ssAlt};
  const Boolean modifiersAllow =
      keyboardShift.Empty() || (key == VK_RETURN && keyboardShift == TShiftState{ssShift});
  if ((key == VK_RETURN || key == VK_F2 || key == 229) && modifiersAllow && GetHasCells()) {
    TcxCustomGridTableController* controller = GetController();
    if (TcxCustomGridTableItem* item = controller->GetFocusedItem()) {
      // If the item cannot be edited, or the editor does not open, the key stays as it is. The
      // return below still ends the handling.
      if (item->CanEdit()) {
        controller->GetEditingController()->ShowEdit(item);
        // The input method's key goes on to the editor that just opened.
        if (controller->IsEditing() && key != 229) key = 0;
      }
    }
    return;
  }
  if (key == VK_ADD || key == VK_SUBTRACT) {
    // A record that cannot expand leaves the key alone, and the character that follows it is not
    // swallowed either.
    if (!GetExpandable()) return;
    // The "+" or "-" character that follows the key must reach neither the incremental search
    // nor an editor.
    GetController()->SetSwallowNextChar();
    if (key == VK_ADD)
      ExpandIfPossible(false);
    else
      CollapseIfPossible(false);
    // The key counts as used even if the record was already in the state asked for.
    key = 0;
  }
}

Boolean TcxCustomGridRecord::CanFocus() { return GetGridView()->DoCanFocusRecord(this); }

Boolean TcxCustomGridRecord::CanFocusCells() { return GetGridView()->GetTableOptionsSelection()->GetCellSelect(); }

// Without an item the whole record is meant. A record without a view info shows nothing and queues
// nothing. Joining looks at the queue's last change only, so changes that alternate between two
// records are queued one by one here.
void TcxCustomGridRecord::Invalidate(TcxCustomGridTableItem* item) {
  if (!FViewInfo) return;
  TcxCustomGridTableView* view = GetGridView();
  // Cells of a record changed one after another under the grid's lock join the record's change
  // at the queue's end, as the queue would join them when the lock ends: one change per record
  // made and sorted out, not one per cell.
  if (TcxCustomGridChange* last = view->QueuedChangesTail())
    if (last->ClassType() == TcxGridRecordChange::StaticClass() &&
        static_cast<TcxGridRecordChange*>(last)->JoinChangeOfSameRecord(view, this, FIndex, item))
      return;
  view->AddChange(new TcxGridRecordChange(view, item, FIndex, this));
}

Boolean TcxCustomGridRecord::GetFocused() { return GetController()->GetFocusedRecord() == this; }

// Taking the focus away works only on the record that has it, so clearing one record cannot take
// the focus from another.
void TcxCustomGridRecord::SetFocused(Boolean value) {
  if (value)
    GetController()->FocusRecord(this);
  else if (GetFocused())
    GetController()->FocusRecord(nullptr);
}

void TcxCustomGridRecord::SetExpanded(Boolean value) {
  if (value == GetExpanded()) return;
  if (value)
    ExpandIfPossible(false);
  else
    CollapseIfPossible(false);
}

Boolean TcxCustomGridRecord::IsEditing() { return FViewData->GetEditingRecord() == this; }
Boolean TcxCustomGridRecord::IsNewItemRecord() { return FViewData->GetNewItemRecord() == this; }

// Looks at the data record behind the row, not at the row's own index.
Boolean TcxCustomGridRecord::IsValid() {
  return GetRecordIndex() >= 0 && GetRecordIndex() < GetDataController()->GetRecordCount();
}

// Tells whether the branch that lies `depth` levels above this record ends with it. For a record
// of level 2 followed by one of level 1, depth 0 gives true (1 is less than 2) and depth 1 gives
// false (1 is not less than 1). A following child or sibling gives false for depth 0.
Boolean TcxCustomGridRecord::IsParentRecordLast(Integer depth) {
  if (IsLast()) return true;
  return FViewData->RecordAt(FIndex + 1)->GetLevel() < GetLevel() - depth;
}

// Counts how many nested branches end at this record, from the inside out. A level 2 record
// followed by level 0 gives 2, followed by level 1 gives 1, and followed by another of level 2
// gives 0. The last record of the view gives its full level.
Integer TcxCustomGridRecord::LastParentRecordCount() {
  if (GetLevel() == 0) return 0;
  Integer count = 0;
  while (count < GetLevel() && IsParentRecordLast(count)) ++count;
  return count;
}

Boolean TcxCustomGridRecord::DragHighlighted() { return GetController()->GetDragHighlightedRecord() == this; }

void TcxCustomGridRecord::MakeVisible() { GetController()->MakeRecordVisible(this); }

// ==== View data =================================================================================

TcxCustomGridTableViewData::~TcxCustomGridTableViewData() {
  DestroyNewItemRecord();
  DestroyRecords();
}

TcxCustomGridTableView* TcxCustomGridTableViewData::GetGridView() const {
  return static_cast<TcxCustomGridTableView*>(TcxGridViewHandler::GetGridView());
}

// The high bits of the index choose the page and the low bits the place in it, which needs
// kPageSize to be a power of two. With pages of 256, for instance, row 300 would be place 44 of
// page 1. The index is not checked: it must be within the rows that ResetRecords made pages for.
TcxCustomGridRecord** TcxCustomGridTableViewData::Slot(Integer index) {
  std::unique_ptr<TcxCustomGridRecord*[]>& page = FPages[std::size_t(index >> kPageShift)];
  // The parentheses fill the new page with nulls, and null is how RecordAt tells a record not made
  // yet.
  if (!page) page.reset(new TcxCustomGridRecord*[kPageSize]());
  return &page[std::size_t(index & (kPageSize - 1))];
}

// Reads without making a page, so looking for a record costs no memory. The index must be in range
// here too.
TcxCustomGridRecord* TcxCustomGridTableViewData::SlotValue(Integer index) const {
  const std::unique_ptr<TcxCustomGridRecord*[]>& page = FPages[std::size_t(index >> kPageShift)];
  return page ? page[std::size_t(index & (kPageSize - 1))] : nullptr;
}

// Records are made when first asked for, so a large data set costs objects just for the rows that
// are touched. The row's info chooses the class. The index must be in range; CheckedRecordAt is
// the form for an index that may not be.
TcxCustomGridRecord* TcxCustomGridTableViewData::RecordAt(Integer index) {
  TcxCustomGridRecord** slot = Slot(index);
  if (!*slot) {
    const TcxRowInfo info = GetDataController()->GetRowInfo(index);
    *slot = RecordClassForRow(info).Create(this, index, info);
    ++FCreatedCount;
  }
  return *slot;
}

TcxCustomGridRecord* TcxCustomGridTableViewData::CheckedRecordAt(Integer index) {
  return IsRowIndexInRange(index) ? RecordAt(index) : nullptr;
}

// In contrast to CheckedRecordAt this makes nothing: null means either an index out of range or a
// row without an object yet.
TcxCustomGridRecord* TcxCustomGridTableViewData::ExistingRecordAt(Integer index) const {
  return IsRowIndexInRange(index) ? SlotValue(index) : nullptr;
}

Integer TcxCustomGridTableViewData::CreatedRecordCount() const { return FCreatedCount; }

// Kind 0 is a data row found by its index, kind 1 the new-item row, for which the index is
// ignored. Other kinds give null.
TcxCustomGridRecord* TcxCustomGridTableViewData::RecordOfKind(Integer kind, Integer index) {
  if (kind == 1) return FNewItemRecord;
  if (kind == 0) return CheckedRecordAt(index);
  return nullptr;
}

TcxCustomGridRecord* TcxCustomGridTableViewData::RecordOfDataRecord(Integer recordIndex) {
  TcxCustomDataController* controller = GetDataController();
  // Asked before the range test, so that the new-item row is found whatever index the controller
  // uses for it.
  if (FNewItemRecord && recordIndex == controller->GetNewItemRecordIndex()) return FNewItemRecord;
  if (recordIndex < 0 || recordIndex >= controller->GetRecordCount()) return nullptr;
  if (GetGridView()->IsUpdateLocked() || !controller->IsRowModelConsistent()) {
    // The row numbering may be stale now: a record object that already shows the data record is
    // preferred. Right after a reset there is none, and the record is then found by its row as
    // usual, or an edited record would lose its editing state until the next change.
    for (std::size_t p = 0; p < FPages.size(); ++p) {
      // The search looks at existing objects only and creates none; a page that was never touched
      // is skipped whole.
      if (!FPages[p]) continue;
      for (Integer i = 0; i < kPageSize; ++i) {
        TcxCustomGridRecord* record = FPages[p][std::size_t(i)];
        // Rows that are not data rows are passed over, as a match by record index alone is not
        // enough to show the record itself.
        if (record && record->GetIsData() && record->GetRecordIndex() == recordIndex) return record;
      }
    }
  }
  // A data record that has no row at present ends as null through the range check.
  return CheckedRecordAt(controller->GetRowIndexByRecordIndex(recordIndex, false));
}

// FEditingRecord is a plain pointer kept for quick comparison, so it has to be set again whenever
// records are replaced or the rows are numbered anew.
void TcxCustomGridTableViewData::UpdateEditingRecord() {
  TcxCustomDataController* controller = GetDataController();
  FEditingRecord = controller->IsEditing() ? RecordOfDataRecord(controller->GetEditingRecordIndex()) : nullptr;
}

// Keeps the record objects and has them read their rows again, without making objects for rows
// that have none.
void TcxCustomGridTableViewData::RefreshRecordInfos() {
  if (FNewItemRecord) FNewItemRecord->RefreshRecordInfo();
  for (const auto& page : FPages)
    if (page)
      for (Integer i = 0; i < kPageSize; ++i)
        if (TcxCustomGridRecord* record = page[std::size_t(i)]) record->RefreshRecordInfo();
  // Comes after the infos, because the search for the edited record may compare the record indexes
  // that were just read.
  UpdateEditingRecord();
}

// Can be called at any time: an existing row is kept as long as one is wanted, and destroying a
// row that does not exist does nothing.
void TcxCustomGridTableViewData::SyncNewItemRecord() {
  if (HasNewItemRecord()) {
    if (!FNewItemRecord) CreateNewItemRecord();
  } else {
    DestroyNewItemRecord();
  }
}

void TcxCustomGridTableViewData::CreateNewItemRecord() {
  TcxCustomGridRecordClass recordClass = NewItemRecordClass();
  // A view data that names no class for the new-item row simply goes without one.
  if (!recordClass) return;
  FNewItemRecord = recordClass.Create(this, -1, TcxRowInfo());
  // Must follow the assignment above: the record knows itself as the new-item row by comparing
  // with FNewItemRecord, and would otherwise ask the controller for row -1.
  FNewItemRecord->RefreshRecordInfo();
}

void TcxCustomGridTableViewData::DestroyNewItemRecord() {
  // The pointer is cleared before the object is freed, so that FEditingRecord is not left pointing
  // at it.
  if (FEditingRecord == FNewItemRecord) FEditingRecord = nullptr;
  FreeAndNil(FNewItemRecord);
}

void TcxCustomGridTableViewData::DestroyRecords() {
  // Only the data rows are freed here, so an edited new-item row remains the editing record, while
  // a pointer to a data row must go.
  FEditingRecord = FEditingRecord == FNewItemRecord ? FEditingRecord : nullptr;
  for (auto& page : FPages)
    if (page)
      for (Integer i = 0; i < kPageSize; ++i) FreeAndNil(page[std::size_t(i)]);
  FPages.clear();
  FRecordCount = 0;
  FCreatedCount = 0;
}

// Replaces the record objects after the rows have changed as a whole. The new-item row is made
// again, the old rows are freed and empty pages are set up for the new count; then the editing
// record is found among them and the view is told to lay itself out.
void TcxCustomGridTableViewData::ResetRecords(Integer rowCount) {
  if (FNewItemRecord) {
    DestroyNewItemRecord();
    CreateNewItemRecord();
  }
  DestroyRecords();
  FRecordCount = std::max<Integer>(rowCount, 0);
  // Rounds up to whole pages: with pages of 256, 300 rows would need (300 + 255) >> 8 = 2. The sum
  // is done in 64 bits because it could overflow an Integer near its upper limit.
  FPages.resize(std::size_t((Int64(FRecordCount) + kPageSize - 1) >> kPageShift));
  // Has to wait until the pages exist, as it may create the record being edited.
  UpdateEditingRecord();
  GetGridView()->SizeChanged(GetDataController()->IsDetailTemplate(), false);
}

void TcxCustomGridTableViewData::CollapseAll(Boolean recursive) {
  GridTableLocked(GetGridView(), [&] {
    // Going from the last row to the first keeps the indexes still to come unaffected by the rows
    // that a collapse removes. The test inside covers a count that has fallen below the index
    // meanwhile.
    for (Integer i = GetRecordCount() - 1; i >= 0; --i)
      if (i < GetRecordCount()) RecordAt(i)->CollapseIfPossible(recursive);
  });
}

void TcxCustomGridTableViewData::ExpandAll(Boolean recursive) {
  GridTableLocked(GetGridView(), [&] {
    // The count is taken before the loop, so rows added by expanding do not make it run longer;
    // the second test ends it if the rows become fewer.
    const Integer count = GetRecordCount();
    for (Integer i = 0; i < count && i < GetRecordCount(); ++i) RecordAt(i)->ExpandIfPossible(recursive);
  });
}

// Lets the item's editor properties form the text. False means that the caller must get the text
// elsewhere and that `text` was not touched: the item index is out of range, there are no
// properties, or, unless `converted` is set, the editor does not take plain values.
Boolean TcxCustomGridTableViewData::ItemDisplayText(Integer recordIndex, Integer itemIndex, Integer mode,
                                                    Boolean converted, AnsiString& text) {
  TcxCustomGridTableView* view = GetGridView();
  if (itemIndex < 0 || itemIndex >= view->GetItemCount()) return false;
  TcxCustomEditProperties* properties = view->GetItem(itemIndex)->GetPropertiesForRecordIndex(recordIndex);
  if (!properties) return false;
  if (!converted && properties->GetValueExchangeMode(false) != 0) return false;
  Variant value = GetDataController()->GetValue(recordIndex, itemIndex);
  // A date is replaced by what it is grouped or filtered by before it is formatted, so that the
  // text fits the group or filter value and not the single record.
  if (converted && UsesDateHandling(view->GetItem(itemIndex), mode)) {
    Variant result;
    ConvertDateValue(view->GetItem(itemIndex), value, result, mode);
    value = result;
  }
  properties->EditValueToDisplayText(value, text);
  return true;
}

namespace {

// The ranges that an item's dates group by; none when they group by exact values.
TcxGridGroupingDateRanges* ActiveGroupingRanges(TcxCustomGridTableItem* item) {
  // Ranges that exist but are empty count as none, which lets the callers test a single pointer.
  TcxGridGroupingDateRanges* ranges = item ? item->GetGroupingDateRanges() : nullptr;
  return ranges && ranges->Count() > 0 ? ranges : nullptr;
}

// The form of a date that the ranges look at: its date part unless some range needs the time.
TDateTime RangeLookupDate(TcxGridDateRanges* ranges, const Variant& value) {
  const TDateTime date = VarToDateTime(value);
  // The whole part of a date-time is the day and the fraction the time, so 45000.75 becomes 45000.
  return ranges->AnyUsesTime() ? date : TDateTime(std::floor(double(date)));
}

}  // namespace

// Tells whether an item's values go through ConvertDateValue in the given mode. Grouping needs
// ranges to group by; filtering needs an item that may ignore the time.
Boolean TcxCustomGridTableViewData::UsesDateHandling(TcxCustomGridTableItem* item, Integer mode) {
  // Only grouping (1) and filtering (2) look at dates apart; a cell's text (0) never does.
  if ((mode != 1 && mode != 2) || !item || !item->GetDataBinding()) return false;
  // Time stamps hold date-times as well.
  if (!IsDateTimeValueType(item->GetDataBinding()->GetValueTypeClass())) return false;
  if (mode == 1) return ActiveGroupingRanges(item) != nullptr;
  if (mode != 2) return false;
  return item->CanIgnoreTimeForFiltering();
}

// Here mode 0 is sorting and mode 1 grouping. Grouping compares converted values whenever the item
// has ranges. Sorting does so for a grouped item above the last level, or when some range sorts by
// time: of three grouped items, those at 0 and 1 qualify by their place and the one at 2 only
// through its ranges.
Boolean TcxCustomGridTableViewData::ComparesConvertedValues(Integer itemIndex, Integer mode) {
  TcxCustomGridTableView* view = GetGridView();
  if (itemIndex < 0 || itemIndex >= view->GetItemCount() || (mode != 0 && mode != 1)) return false;
  TcxCustomGridTableItem* item = view->GetItem(itemIndex);
  if (!UsesDateHandling(item, 1)) return false;
  if (mode == 1) return true;
  const Integer groupIndex = item->GetGroupIndex();
  if (groupIndex == -1) return false;
  return groupIndex < view->GetGroupedItemCount() - 1 ||
         item->GetGroupingDateRanges()->AnySortsByTime();
}

// Turns a date into the value that stands for it: the range's sort value for mode 0, its group
// value for mode 1, and the bare day for mode 2 or for an item without ranges.
void TcxCustomGridTableViewData::ConvertDateValue(TcxCustomGridTableItem* item, const Variant& value, Variant& result,
                                                  Integer mode) {
  // Null and empty values are passed on unchanged, as they have no date to convert and must stay
  // apart from real dates.
  if (VarIsNull(value) || VarIsEmpty(value)) {
    result = value;
    return;
  }
  TcxGridGroupingDateRanges* ranges = mode < 2 ? ActiveGroupingRanges(item) : nullptr;
  if (!ranges) {
    result = VarFromDateTime(TDateTime(std::floor(double(VarToDateTime(value)))));
    return;
  }
  const TDateTime date = RangeLookupDate(ranges, value);
  TcxCustomGridDateRange* range = ranges->FindRange(date);
  // A date that falls in no range stands for itself, without its time unless some range looks at
  // times.
  if (!range)
    result = VarFromDateTime(date);
  else
    result = mode == 1 ? range->GroupValueOf(date) : range->SortValueOf(date);
}

// Compares two values by their ranges, so dates of one range tie. An item index out of range is
// allowed and leads to a comparison by day. Any mode other than 0 is treated as grouping.
Integer TcxCustomGridTableViewData::CompareItemValues(Integer itemIndex, const Variant& value1, const Variant& value2,
                                                      Integer mode) {
  TcxCustomGridTableView* view = GetGridView();
  TcxCustomGridTableItem* item = itemIndex >= 0 && itemIndex < view->GetItemCount() ? view->GetItem(itemIndex) : nullptr;
  Variant a, b;
  ConvertDateValue(item, value1, a, mode == 0 ? 0 : 1);
  ConvertDateValue(item, value2, b, mode == 0 ? 0 : 1);
  return CompareOrder(a, b);
}

// Prefers the name of the range the date falls in. The item's own text is used when there are no
// ranges, the value is null, no range fits or the range gives no text. With an item index out of
// range the text stays empty.
void TcxCustomGridTableViewData::GroupValueDisplayText(Integer recordIndex, Integer itemIndex, AnsiString& text,
                                                       Integer mode) {
  text.clear();
  TcxCustomGridTableView* view = GetGridView();
  if (mode == 1 && itemIndex >= 0 && itemIndex < view->GetItemCount()) {
    if (TcxGridGroupingDateRanges* ranges = ActiveGroupingRanges(view->GetItem(itemIndex))) {
      const Variant value = GetDataController()->GetValue(recordIndex, itemIndex);
      if (!VarIsNull(value) && !VarIsEmpty(value)) {
        const TDateTime date = RangeLookupDate(ranges, value);
        if (TcxCustomGridDateRange* range = ranges->FindRange(date)) text = range->TextOf(date);
      }
    }
  }
  if (text.empty()) ItemDisplayText(recordIndex, itemIndex, mode, true, text);
}

// ==== Item data binding =========================================================================

// What an item's editor properties take their defaults from in an unbound view.
class TcxGridDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
  ORV_CLASS(TcxGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
 public:
  explicit TcxGridDefaultValuesProvider(TPersistent* owner) : TcxCustomEditDefaultValuesProvider(owner) {}
  Boolean HasDefaultDisplayFormat(Boolean editing) override {
    // The cast holds because the binding's constructor creates the provider with itself as the
    // owner.
    return orv::grid::ItemHasDefaultDisplayFormat(static_cast<TcxGridItemDataBinding*>(GetOwner()), editing);
  }
};

// True where the text comes from the data side, either as display text stored by the controller or
// through the item's OnGetDataText handler. The item's index is checked first, as the item may not
// be among the controller's items.
Boolean orv::grid::ItemHasDefaultDisplayFormat(TcxGridItemDataBinding* binding, Boolean editing) {
  TcxCustomGridTableItem* item = binding ? binding->GetItem() : nullptr;
  if (!item) return false;
  TcxCustomDataController* controller = binding->GetDataController();
  const Integer index = item->GetIndex();
  if (controller && index >= 0 && index < controller->GetItemCount() &&
      controller->IsItemDisplayTextStored(index, !editing))
    return true;
  return bool(item->GetOnGetDataText());
}

// The provider's class is the data controller's choice (the dataset-bound one answers from the
// bound field).
TcxGridItemDataBinding::TcxGridItemDataBinding(TcxCustomGridTableItem* item) : FItem(item) {
  TClass providerClass = item->GetGridView()->GetDataControllerInterfaceValue(
      &IcxGridDataControllerNavigation::GetDefaultValuesProviderClass, nullptr);
  // Without a class from the data controller the general provider is used, so
  // FDefaultValuesProvider is set from construction on.
  if (!providerClass) providerClass = TcxGridDefaultValuesProvider::StaticClass();
  FDefaultValuesProvider = orv::ClassOf<TcxCustomEditDefaultValuesProvider>(providerClass).Create(this);
}

// The binding owns these two objects; FData belongs to others and is not freed.
TcxGridItemDataBinding::~TcxGridItemDataBinding() {
  orv::Free(FFilterMRUValueItems);
  orv::Free(FDefaultValuesProvider);
}

TcxGridFilterMRUValueItemsClass TcxGridItemDataBinding::GetFilterMRUValueItemsClass() {
  return TcxGridFilterMRUValueItems::StaticClass();
}

// The list is made at the first request and gets its limit then, from the view's filtering options
// or 5 without a view. This method does not set the limit again later.
TcxGridFilterMRUValueItems* TcxGridItemDataBinding::GetFilterMRUValueItems() {
  if (!FFilterMRUValueItems) {
    FFilterMRUValueItems = GetFilterMRUValueItemsClass().Create();
    TcxCustomGridTableView* view = GetGridView();
    FFilterMRUValueItems->SetMaxCount(view ? view->GetFiltering()->GetItemMRUItemsListCount() : 5);
  }
  return FFilterMRUValueItems;
}

void TcxGridItemDataBinding::ClearFilterMRUValueItems() {
  // An item whose list was never asked for needs none made just to be emptied.
  if (FFilterMRUValueItems) FFilterMRUValueItems->ClearItems();
}

TPersistent* TcxGridItemDataBinding::GetOwner() { return FItem; }

// The data object is shared by pointer, not copied, so both bindings then refer to the same one.
// Sources of another class are left to the inherited method.
void TcxGridItemDataBinding::Assign(TPersistent* source) {
  if (auto* binding = dynamic_cast<TcxGridItemDataBinding*>(source)) {
    SetData(binding->GetData());
    SetValueTypeClass(binding->GetValueTypeClass());
    return;
  }
  inherited::Assign(source);
}

TcxCustomGridTableView* TcxGridItemDataBinding::GetGridView() const { return FItem->GetGridView(); }
TcxCustomDataController* TcxGridItemDataBinding::GetDataController() const { return FItem->GetDataController(); }

TcxDataFilterCriteria* TcxGridItemDataBinding::GetFilterCriteria() const {
  TcxCustomDataController* controller = GetDataController();
  return controller ? controller->GetFilter() : nullptr;
}

TcxFilterCriteriaItem* TcxGridItemDataBinding::GetFilterCriteriaItem() const {
  TcxDataFilterCriteria* criteria = GetFilterCriteria();
  return criteria ? criteria->FindItemForLink(FItem) : nullptr;
}

// Null while the item has no place among the controller's items; GetValueType then gives an empty
// caption, and SetValueTypeClass does nothing.
TcxValueTypeClass TcxGridItemDataBinding::GetValueTypeClass() const {
  TcxCustomDataController* controller = GetDataController();
  if (!controller || FItem->GetIndex() < 0 || FItem->GetIndex() >= controller->GetItemCount()) return nullptr;
  return controller->GetItemValueTypeClass(FItem->GetIndex());
}

void TcxGridItemDataBinding::SetValueTypeClass(TcxValueTypeClass value) {
  TcxCustomDataController* controller = GetDataController();
  if (!controller || FItem->GetIndex() < 0 || FItem->GetIndex() >= controller->GetItemCount()) return;
  // An unchanged type stops here, which spares the controller the change and the item its
  // notification.
  if (TClass(GetValueTypeClass()) == TClass(value)) return;
  controller->SetItemValueTypeClass(FItem->GetIndex(), value);
  // The item is told after the controller has the new type, so that what it reads back is already
  // up to date.
  FItem->ValueTypeClassChanged();
}

AnsiString TcxGridItemDataBinding::GetValueType() const {
  TcxValueTypeClass valueType = GetValueTypeClass();
  return TClass(valueType) ? valueType->TypeCaption() : AnsiString();
}

void TcxGridItemDataBinding::SetValueType(const AnsiString& value) {
  if (value == GetValueType()) return;
  SetValueTypeClass(ValueTypeRegistry()->FindByCaption(value));
}

void TcxGridItemDataBinding::SetData(TObject* value) {
  if (FData == value) return;
  FData = value;
  FItem->Changed(vcProperty);
}

Boolean TcxGridItemDataBinding::GetFiltered() const { return GetFilterCriteriaItem() != nullptr; }

void TcxGridItemDataBinding::SetFiltered(Boolean value) {
  // Setting true has no effect, since it names no condition to filter by. Setting false removes
  // the conditions linked to this item.
  if (value) return;
  if (TcxDataFilterCriteria* criteria = GetFilterCriteria()) criteria->RemoveItemsByLink(FItem);
}

TcxValueTypeClass TcxGridItemDataBinding::GetDefaultValueTypeClass() { return TcxStringValueType::StaticClass(); }

Boolean TcxGridItemDataBinding::IsValueTypeClassStored() {
  return TClass(GetValueTypeClass()) != TClass(GetDefaultValueTypeClass());
}

TcxEditRepositoryItem* TcxGridItemDataBinding::GetDefaultRepositoryItem() {
  // No item once the registry has ended (a grid the program keeps to its end asks as the items go).
  TcxEditDataRegisteredRepositoryItems* registry = ValueTypeEditorRegistry();
  return registry ? registry->ItemForValueType(GetValueTypeClass()) : nullptr;
}

// ==== Comparing dates by their grouping ranges ==================================================

namespace {

// Asked for every comparison of every sort: fields of other types leave at the cheap type test.
TcxCustomGridTableItem* DateFieldItem(TcxCustomGridTableView* view, TcxCustomDataField* field) {
  // Gives the item behind a date field, or null when the dates need no care of the view's.
  // Internal fields drop out at once.
  if (!view || !field || field->GetIsInternal()) return nullptr;
  if (!IsDateTimeValueType(field->GetValueTypeClass())) return nullptr;
  auto* item = dynamic_cast<TcxCustomGridTableItem*>(field->GetItem());
  // The item must belong to the very view that is asked, because its index is used on that view's
  // data afterwards.
  return item && item->GetGridView() == view ? item : nullptr;
}

}  // namespace

// Tells the data controllers whether to compare a field through ViewCompareDates, with mode 0 for
// sorting and 1 for grouping. Without a view, a date item or view data the answer is false and the
// usual comparison applies.
Boolean orv::grid::ViewComparesDates(TcxCustomGridTableView* view, TcxCustomDataField* field, Integer mode) {
  TcxCustomGridTableItem* item = DateFieldItem(view, field);
  if (!item || (mode != 0 && mode != 1)) return false;
  TcxCustomGridTableViewData* data = view->GetTableViewData();
  if (!data) return false;
  if (data->ComparesConvertedValues(item->GetIndex(), mode)) return true;
  // The last grouping level sorts its records by their own dates, yet the records of one range
  // must stay together: relative ranges are not in date order (this week surrounds today).
  return mode == 0 && item->GetGroupIndex() != -1 && data->UsesDateHandling(item, 1);
}

// To be called only after ViewComparesDates has said true for the same view, field and mode: the
// item and the view data are used without a check.
Integer orv::grid::ViewCompareDates(TcxCustomGridTableView* view, TcxCustomDataField* field, const Variant& value1,
                                    const Variant& value2, Integer mode) {
  TcxCustomGridTableItem* item = DateFieldItem(view, field);
  TcxCustomGridTableViewData* data = view->GetTableViewData();
  const Integer result = data->CompareItemValues(item->GetIndex(), value1, value2, mode);
  // When sorting at the last grouping level, two dates of one range tie and are then ordered by
  // their own values: 3 March and 20 March share a month's range, and the second comparison puts
  // the 3rd first. Where converted values decide the sorting, the tie is returned as it stands.
  if (result != 0 || mode != 0 || data->ComparesConvertedValues(item->GetIndex(), 0)) return result;
  return CompareOrder(value1, value2);
}

void orv::grid::ViewRefreshGroupingDateRanges(TcxCustomGridTableView* view) {
  if (!view) return;
  for (Integer i = 0; i < view->GetItemCount(); ++i) view->GetItem(i)->RefreshGroupingDateRanges();
}

// ==== Grid data controller ======================================================================

TcxCustomGridTableView* TcxGridDataController::GetGridViewValue() const {
  // Null when the owner is no table view. The methods below pass that on to the view helpers,
  // which have an answer for null.
  return orv::GridObjectAs<TcxCustomGridTableView>(GetOwnerComponent());
}

TcxCustomGridView* TcxGridDataController::GetGridView() { return GetGridViewValue(); }

// Copies the data by writing the source to memory and loading it from there, so the two
// controllers share nothing through the stream.
void TcxGridDataController::AssignData(TcxCustomDataController* dataController) {
  TMemoryStream data;
  dataController->SaveDataToStream(&data);
  // Writing leaves the position at the end; loading has to start from the beginning.
  data.SetPosition(0);
  LoadDataFromStream(&data);
}

TClass TcxGridDataController::GetDefaultValuesProviderClass() { return TcxGridDefaultValuesProvider::StaticClass(); }

// Start and end follow the view's focus and not a position of the data. Without a view both are
// true, as for an empty set.
Boolean TcxGridDataController::IsBOF() { return orv::grid::ViewIsStart(GetGridViewValue()); }

Boolean TcxGridDataController::IsEOF() { return orv::grid::ViewIsFinish(GetGridViewValue()); }

namespace orv::grid {

Boolean ViewIsStart(TcxCustomGridTableView* view) { return !view || view->GetTableController()->IsStart(); }

Boolean ViewIsFinish(TcxCustomGridTableView* view) { return !view || view->GetTableController()->IsFinish(); }

// An index out of range gives null, so the callers need no check of their own.
TObject* ViewItem(TcxCustomGridTableView* view, Integer index) {
  return view && index >= 0 && index < view->GetItemCount() ? view->GetItem(index) : nullptr;
}

Integer ViewItemID(TObject* item) {
  auto* tableItem = dynamic_cast<TcxCustomGridTableItem*>(item);
  return tableItem ? tableItem->GetID() : -1;
}

// An item whose editor takes its values as text shows the record's own display text, which the
// controller forms; only items that take plain values get their text from the editor.
Boolean ViewDisplayText(TcxCustomGridTableView* view, Integer recordIndex, Integer itemIndex, AnsiString& text) {
  // Mode 0 without conversion asks for the plain cell text; false leaves `text` for the caller to
  // fill.
  return view && view->GetTableViewData() &&
         view->GetTableViewData()->ItemDisplayText(recordIndex, itemIndex, 0, false, text);
}

void ItemDataText(TcxCustomGridTableView* view, Integer recordIndex, Integer itemIndex, AnsiString& text) {
  // The text goes in and out by reference, so the item's handler can start from the text formed so
  // far.
  if (view && itemIndex >= 0 && itemIndex < view->GetItemCount())
    view->GetItem(itemIndex)->DoGetDataText(recordIndex, text);
}

AnsiString ItemFilterCaption(TcxCustomGridTableView* view, Integer itemIndex) {
  if (!view || itemIndex < 0 || itemIndex >= view->GetItemCount()) return AnsiString();
  return view->GetItem(itemIndex)->GetAlternateCaptionInEffect();
}

Boolean ItemSortByDisplayText(TcxCustomGridTableView* view, Integer itemIndex, Boolean defaultValue) {
  if (!view || itemIndex < 0 || itemIndex >= view->GetItemCount()) return defaultValue;
  return view->GetItem(itemIndex)->SortByDisplayText(defaultValue);
}

void ItemValueTypeChanged(TcxCustomGridTableView* view, Integer itemIndex) {
  if (view && itemIndex >= 0 && itemIndex < view->GetItemCount()) view->GetItem(itemIndex)->ValueTypeClassChanged();
}

void ViewFilterChanged(TcxCustomGridTableView* view) {
  if (view && view->GetFiltering()) view->GetFiltering()->ViewFilterChanged();
}

}  // namespace orv::grid

TObject* TcxGridDataController::GetItem(Integer index) { return orv::grid::ViewItem(GetGridViewValue(), index); }

// A relation leads to its detail view through the grid level that is its item; with another item,
// or with no relation, there is no detail view.
TObject* orv::grid::CreateDetailView(TcxCustomDataRelation* relation, Integer recordIndex) {
  auto* level = relation ? dynamic_cast<TcxGridLevel*>(relation->GetItem()) : nullptr;
  return level ? level->CreateDetailView(relation, recordIndex) : nullptr;
}

TcxCustomDataController* orv::grid::DetailViewDataController(TObject* linkObject) {
  auto* view = dynamic_cast<TcxCustomGridView*>(linkObject);
  return view ? view->GetDataController() : nullptr;
}

TObject* TcxGridDataController::CreateDetailLinkObject(TcxCustomDataRelation* relation, Integer recordIndex) {
  return orv::grid::CreateDetailView(relation, recordIndex);
}

TcxCustomDataController* TcxGridDataController::GetDetailDataController(TObject* linkObject) {
  return orv::grid::DetailViewDataController(linkObject);
}

Integer TcxGridDataController::GetItemID(TObject* item) { return orv::grid::ViewItemID(item); }

Boolean TcxGridDataController::CanSelectRow(Integer rowIndex) {
  TcxCustomGridTableView* view = GetGridViewValue();
  // Without a view nobody can object, so the row may be selected.
  return !view || view->DoCanSelectRecord(rowIndex);
}

void TcxGridDataController::ItemValueTypeChanged(Integer itemIndex) {
  // The controller finishes its own change first, so that the item finds the new type when it is
  // told.
  inherited::ItemValueTypeChanged(itemIndex);
  orv::grid::ItemValueTypeChanged(GetGridViewValue(), itemIndex);
}

// The text is formed in three steps: by the item's editor, failing that by the inherited
// controller, and finally the item's data text handler may replace either result.
AnsiString TcxGridDataController::GetDisplayText(Integer recordIndex, Integer itemIndex) {
  TcxCustomGridTableView* view = GetGridViewValue();
  AnsiString text;
  if (!orv::grid::ViewDisplayText(view, recordIndex, itemIndex, text)) text = inherited::GetDisplayText(recordIndex, itemIndex);
  orv::grid::ItemDataText(view, recordIndex, itemIndex, text);
  return text;
}

AnsiString TcxGridDataController::GetItemFilterCaption(Integer itemIndex) {
  return orv::grid::ItemFilterCaption(GetGridViewValue(), itemIndex);
}

Integer TcxGridDataController::CompareRecordsByField(Integer recordIndex1, Integer recordIndex2,
                                                     TcxCustomDataField* field, TcxDataControllerComparisonMode mode) {
  // The view is asked at each comparison, so a change of grouping or ranges takes effect without
  // anything to reset here.
  if (!orv::grid::ViewComparesDates(GetGridViewValue(), field, Integer(mode)))
    return inherited::CompareRecordsByField(recordIndex1, recordIndex2, field, mode);
  return orv::grid::ViewCompareDates(GetGridViewValue(), field, GetSortingValue(recordIndex1, field),
                                     GetSortingValue(recordIndex2, field), Integer(mode));
}

// Asks about grouping (mode 1) only: dates grouped by ranges need converting, and for other fields
// the inherited answer holds.
Boolean TcxGridDataController::NeedsValueConversion(TcxCustomDataField* field) {
  return orv::grid::ViewComparesDates(GetGridViewValue(), field, 1) || inherited::NeedsValueConversion(field);
}

void TcxGridDataController::Refresh() {
  // Ranges such as today and this week move with the calendar. They are renewed first, so that
  // comparisons made during the inherited refresh already use the new ones.
  orv::grid::ViewRefreshGroupingDateRanges(GetGridViewValue());
  inherited::Refresh();
}

Boolean TcxGridDataController::GetItemSortByDisplayText(Integer itemIndex, Boolean defaultValue) {
  return orv::grid::ItemSortByDisplayText(GetGridViewValue(), itemIndex, defaultValue);
}

TcxDataSummaryItemClass TcxGridDataController::GetSummaryItemClass() {
  TcxCustomGridTableView* view = GetGridViewValue();
  TcxDataSummaryItemClass cls = view ? view->GetSummaryItemClass() : TcxDataSummaryItemClass();
  // The view's choice of class goes first; a null class, or no view, leaves it to the inherited
  // one. The group item links below are handled alike.
  return cls ? cls : inherited::GetSummaryItemClass();
}

TcxDataSummaryGroupItemLinkClass TcxGridDataController::GetSummaryGroupItemLinkClass() {
  TcxCustomGridTableView* view = GetGridViewValue();
  TcxDataSummaryGroupItemLinkClass cls = view ? view->GetSummaryGroupItemLinkClass() : TcxDataSummaryGroupItemLinkClass();
  return cls ? cls : inherited::GetSummaryGroupItemLinkClass();
}

void TcxGridDataController::FilterChanged() {
  // The view's filtering is told last and so finds the filter's change already processed by the
  // controller.
  inherited::FilterChanged();
  orv::grid::ViewFilterChanged(GetGridViewValue());
}

void TcxGridDataController::UpdateEditorValue() {
  inherited::UpdateEditorValue();
  // Posting the open editor's value follows the inherited step; without a view there is no editor
  // to take one from.
  if (TcxCustomGridTableView* view = GetGridViewValue()) view->PostEditingValue();
}

// The view is locked before the controller and released after it in EndUpdate, so the view stays
// locked while the controller works through its changes. Each call needs its matching EndUpdate.
void TcxGridDataController::BeginUpdate() {
  if (TcxCustomGridTableView* view = GetGridViewValue()) view->BeginUpdate();
  inherited::BeginUpdate();
}

void TcxGridDataController::EndUpdate() {
  // The view is fetched before the inherited call, so the lock is released on the same view
  // whatever that call does.
  TcxCustomGridTableView* view = GetGridViewValue();
  try {
    inherited::EndUpdate();
  } catch (...) {
    // The view's lock is given back on an exception as well; otherwise the view would stay locked
    // and its queued changes would not run.
    if (view) view->EndUpdate();
    throw;
  }
  if (view) view->EndUpdate();
}
