// The table controller of the table-like views: top record and pages, record navigation, keys
// and incremental search.

#include "components/grid/cxGridCustomTableView.h"

#include <algorithm>
#include <memory>

#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxControls.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"

// ==== Table controller ==========================================================================

TcxCustomGridTableView* TcxCustomGridTableController::GetTableView() const {
  return static_cast<TcxCustomGridTableView*>(GetGridView());
}

TcxCustomGridTableViewData* TcxCustomGridTableController::GetTableViewData() const {
  return GetTableView()->GetTableViewData();
}

Integer TcxCustomGridTableController::GetFocusedRecordIndex() { return GetDataController()->GetFocusedRowIndex(); }

Integer TcxCustomGridTableController::GetFocusedItemIndex() const {
  return FFocusedItem ? FFocusedItem->GetVisibleIndex() : -1;
}

Boolean TcxCustomGridTableController::GetNewItemRecordFocused() { return GetDataController()->GetNewItemRowFocused(); }

Integer TcxCustomGridTableController::GetSelectedRecordCount() { return GetDataController()->GetSelectedCount(); }

TcxCustomGridRecord* TcxCustomGridTableController::GetSelectedRecords(Integer index) {
  return GetTableViewData()->CheckedRecordAt(GetDataController()->GetSelectedRowIndex(index));
}

void TcxCustomGridTableController::FocusRecordIndex(Integer index) {
  // Leaving the editor failed: it keeps the focus, and its record stays focused with it.
  if (FEditingController && FEditingController->IsErrorOnEditExit()) return;
  TcxCustomGridTableViewData* viewData = GetTableViewData();
  if (viewData && viewData->IsRowIndexInRange(index) && !viewData->RecordAt(index)->CanFocus()) return;
  const Integer prevIndex = GetFocusedRecordIndex();
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(GetGridView()->AddListenerLink());
  GetDataController()->ChangeFocusedRowIndex(index);
  if (!link->GetGridView() || GetFocusedRecordIndex() != index || !FAllowFocusRecordChange) return;
  // Focused again (no move): it is brought into view all the same.
  if (index == prevIndex) MakeFocusedRecordVisible();
  // A focused record makes its view the grid's focused one (a detail's record, say).
  if (link->GetGridView() && GetFocusedRecord()) GetTableView()->SetFocused(true);
}

Boolean TcxCustomGridTableController::IsFocusedRecord(TcxCustomGridRecord* record) {
  return record && record->GetFocused();
}

TcxCustomGridRecord* TcxCustomGridTableController::GetFocusedRecord() {
  TcxCustomGridTableViewData* viewData = GetTableViewData();
  if (!viewData) return nullptr;
  if (GetDataController()->GetNewItemRowFocused() && viewData->GetNewItemRecord()) return viewData->GetNewItemRecord();
  return viewData->CheckedRecordAt(GetFocusedRecordIndex());
}

void TcxCustomGridTableController::FocusRecord(TcxCustomGridRecord* record) {
  if (FEditingController && FEditingController->IsErrorOnEditExit()) return;
  if (record && record->IsNewItemRecord()) {
    GetDataController()->SetNewItemRowFocused(true);
    return;
  }
  if (record && !record->CanFocus()) return;
  FocusRecordIndex(record ? record->GetIndex() : -1);
}

void TcxCustomGridTableController::SetFocusedItem(TcxCustomGridTableItem* value) {
  if (value && !value->CanFocus(GetFocusedRecord())) return;
  if (FFocusedItem == value) {
    MakeFocusedItemVisible();
    return;
  }
  if (FFocusedItem && FEditingController && !FEditingController->IsEditPreparing())
    FEditingController->HideEdit(true);
  if (IsIncSearching()) CancelIncSearching();
  TcxCustomGridTableItem* prev = FFocusedItem;
  FFocusedItem = value;
  // While the view is read or torn down (its items freed one by one) nobody hears of the change.
  if (!GetTableView()->IsLoading() && !GetTableView()->IsDestroying()) {
    MakeFocusedItemVisible();
    if (TcxCustomGridRecord* record = GetFocusedRecord()) record->Invalidate();
    // Editing needs a focused item: the navigator's Edit follows.
    if (!prev || !value) GetTableView()->RefreshNavigators();
    GetTableView()->DoFocusedItemChanged(prev, value);
  }
  ShowEditorIfNeeded();
}

Boolean TcxCustomGridTableController::FocusFirstAvailableItem() { return FocusNextItem(-1, true, true, false); }

Integer TcxCustomGridTableController::FindNextItem(Integer fromVisibleIndex, Boolean goForward, Boolean goOnCycle,
                                                   Boolean& cycled, TcxCustomGridRecord* record) {
  cycled = false;
  TcxCustomGridTableView* view = GetTableView();
  const Integer count = view->GetVisibleItemCount();
  Integer index = fromVisibleIndex;
  for (Integer step = 0; step < count; ++step) {
    index += goForward ? 1 : -1;
    if (index >= count || index < 0) {
      if (!goOnCycle) return -1;
      // From no item, a search backwards starts at the last one: that is no wrap yet.
      if (fromVisibleIndex >= 0 || step > 0) cycled = true;
      index = goForward ? 0 : count - 1;
    }
    if (index == fromVisibleIndex) break;
    if (view->GetVisibleItem(index)->CanFocus(record)) return index;
  }
  return -1;
}

Boolean TcxCustomGridTableController::FocusNextItem(Integer fromVisibleIndex, Boolean goForward, Boolean goOnCycle,
                                                   Boolean goToNextRecordOnCycle) {
  Boolean cycled = false;
  const Integer next =
      FindNextItem(fromVisibleIndex, goForward, goOnCycle || goToNextRecordOnCycle, cycled, GetFocusedRecord());
  if (!CanFocusNextItem(fromVisibleIndex, next, goForward, goOnCycle, cycled)) return false;
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomGridTableItem* item = view->GetVisibleItem(next);
  if (cycled && goToNextRecordOnCycle) {
    // The search went round the record's end: the focus goes on to the next (previous) record,
    // at the item found.
    std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(view->AddListenerLink());
    TcxCustomGridRecord* record = GetFocusedRecord();
    if (record && record->IsNewItemRecord()) {
      // Past the new-item row's end the record typed there is posted and the row, focused again,
      // starts the next one.
      TcxCustomDataController* dc = GetDataController();
      if (dc->IsEditing()) {
        dc->UpdateData();
        if (!link->GetGridView()) return true;
        dc->Post();
        if (!link->GetGridView()) return true;
      }
      TcxCustomGridTableViewData* viewData = GetTableViewData();
      if (viewData && viewData->GetNewItemRecord()) FocusRecord(viewData->GetNewItemRecord());
      if (!link->GetGridView()) return true;
      if (!dc->GetNewItemRowFocused()) return false;
    } else {
      // A move that ends without leaving the record still counts (an untouched new record
      // dropped): the item is focused in the record that stands there now.
      if (!FocusNextRecord(GetFocusedRecordIndex(), goForward, false)) return false;
      if (!link->GetGridView()) return true;
    }
  }
  SetFocusedItem(item);
  return FFocusedItem == item;
}

Boolean TcxCustomGridTableController::FocusNextCell(Boolean goForward, Boolean stopAtRecordEnd,
                                                   Boolean nextRecordOnCycle) {
  TcxCustomGridTableView* view = GetTableView();
  const Boolean onCycle = view->GetTableOptionsBehavior()->GetFocusCellOnCycle();
  TcxCustomGridRecord* record = GetFocusedRecord();
  if (record && record->GetHasCells() && record->CanFocusCells()) {
    // Past the record's last (first) cell the search goes round to its first (last) one and the
    // focus on to the next (previous) record only when asked and the focus cycles; from no
    // focused cell the search starts at the record's first cell forwards and its last backwards.
    const Integer from = FFocusedItem ? FFocusedItem->GetVisibleIndex() : -1;
    return FocusNextItem(from, goForward, false, nextRecordOnCycle && onCycle);
  }
  if (stopAtRecordEnd || !onCycle) return false;
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(view->AddListenerLink());
  if (!FocusNextRecord(GetFocusedRecordIndex(), goForward, false) || !link->GetGridView()) return false;
  record = GetFocusedRecord();
  if (record && record->GetHasCells() && record->CanFocusCells())
    FocusNextItem(goForward ? -1 : view->GetVisibleItemCount(), goForward, false, false);
  return true;
}

TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchingItem() const {
  TcxDataControllerSearch* search = GetDataController()->GetSearch();
  if (!search->GetSearching()) return nullptr;
  const Integer index = search->GetItemIndex();
  TcxCustomGridTableView* view = GetTableView();
  return index >= 0 && index < view->GetItemCount() ? view->GetItem(index) : nullptr;
}

// ---- Top record and pages ----

void TcxCustomGridTableController::SetTopRecordIndex(Integer value) {
  CheckTopRecordIndex(value);
  SetTopRecordIndexValue(value);
}

void TcxCustomGridTableController::SetTopRecordIndexValue(Integer value) {
  if (FTopRecordIndex == value) return;
  // Only the press's own bringing its record into view moves that record from under the mouse.
  if (!FShowingPressedRecord) FPressedRecordId = Variant();
  const Integer distance = value - FTopRecordIndex;
  FTopRecordIndex = value;
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomGridTableViewInfo* viewInfo = view->GetTableViewInfo();
  {
    // The top is stored already: the layout this change runs does not check it again, which would
    // start a second change (and a second notice) inside this one.
    struct TCheckHeldOff {
      TcxCustomGridViewInfo* ViewInfo;
      Boolean Allowed;
      ~TCheckHeldOff() {
        if (ViewInfo) ViewInfo->SetAllowCheckCoordinates(Allowed);
      }
    } heldOff{viewInfo, viewInfo && viewInfo->GetAllowCheckCoordinates()};
    if (viewInfo) viewInfo->SetAllowCheckCoordinates(false);
    // A laid-out view, a detail too, shifts the records that stay on screen instead of laying
    // itself out again; a detail keeps its bounds, so its master need not measure it again.
    if (viewInfo && viewInfo->IsCalculated() && !viewInfo->GetIsCalculating() && view->CanOffset(distance, 0, 0) &&
        viewInfo->CanOffsetRecords(distance)) {
      view->ScrollRecords(true, 0, distance);
    } else {
      // A master's height and its details' places follow its top (the expanded details it
      // shows), so it is measured again; another view is laid out again within its bounds.
      auto* level = dynamic_cast<TcxGridLevel*>(view->GetLevel());
      if (level && level->GetCount() > 0)
        view->SizeChanged(false, false);
      else
        view->LayoutChanged(true);
    }
  }
  view->DoTopRecordIndexChanged();
}

void TcxCustomGridTableController::CheckTopRecordIndex(Integer& index) {
  if (FCheckingTopRecordIndex) return;
  FCheckingTopRecordIndex = true;
  struct TGuard {
    Boolean& Flag;
    ~TGuard() { Flag = false; }
  } guard{FCheckingTopRecordIndex};
  // In grid mode a top beyond the loaded records moves the record buffer instead, as far as the
  // dataset goes. Not while the view is loading: it makes its records only once loaded, so the
  // buffer would move past records it holds, and the grid open away from the dataset's record.
  TcxCustomDataController* dc = GetDataController();
  const Boolean gridMode = dc->IsGridMode() && !GetGridView()->IsLoading();
  Integer count = GetTableViewData()->GetRecordCount();
  if (index < 0) {
    const Boolean inserting = (dc->GetEditState() & TcxCustomDataController::dceInsert) != 0;
    // Not while the layout checks its coordinates: the buffer would move under that check.
    if (gridMode && !inserting && !IsCheckingCoordinates() && !dc->IsBOF()) dc->Scroll(index);
    index = 0;
  }
  count = GetTableViewData()->GetRecordCount();
  if (index > count - 1) {
    // A view showing no records has no buffer to move on from: the dataset holds records the
    // view has not read yet (a detail whose query was made again with the views held back), and
    // a scroll would only move the dataset's cursor away from its record, under the program's
    // feet (a post's change notice lays the view out before the after-post event reads it).
    if (gridMode && count > 0 && !dc->IsEOF()) dc->Scroll(index - count + 1);
    count = GetTableViewData()->GetRecordCount();
    index = std::max<Integer>(count - 1, 0);
  }
  if (index > 0) {
    // An unchanged top whose page is still full stays.
    if (!gridMode && index == FTopRecordIndex && GetVisibleRecordCount() < count - index) return;
    Integer maxTop = std::max<Integer>(GetMaxTopRecordIndex(), 0);
    if (index > maxTop) {
      if (gridMode && !dc->IsEOF()) {
        dc->Scroll(index - maxTop);
        maxTop = std::max<Integer>(GetMaxTopRecordIndex(), 0);
      }
      index = maxTop;
    }
  }
}

void TcxCustomGridTableController::CheckCoordinates() {
  inherited::CheckCoordinates();
  // A detail too, laid out inside its master's layout: a top that no longer fits shifts its
  // records when it can, else the detail is laid out again within its bounds.
  SetTopRecordIndex(FTopRecordIndex);
}

Integer TcxCustomGridTableController::GetPageRecordCount(Integer recordIndex, Boolean forward) {
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomGridTableViewInfo* viewInfo = view->GetTableViewInfo();
  const Integer left = forward ? GetTableViewData()->GetRecordCount() - recordIndex : recordIndex + 1;
  if (left <= 0) return 0;
  if (viewInfo) {
    TRect client;
    viewInfo->GetClientBounds(client);
    if (client.Width() <= 0 || client.Height() <= 0) return 0;
    // Records of one height: the page is counted without laying records out, so it does not
    // depend on the records the layout happens to show (a top near the end shows few).
    if (view->RecordHeightsFixed()) {
      const Integer page = viewInfo->EqualHeightPageRecordCount();
      if (page >= 0) return std::min(page, left);
    }
    // Records of different heights: a layout of their own, from the record in the direction
    // asked, counts the records that show whole (the current layout may start elsewhere).
    return std::min(CountPageRecords(viewInfo, recordIndex, forward), left);
  }
  return std::max<Integer>(0, std::min(GetVisibleRecordCount(), left));
}

Integer TcxCustomGridTableController::CountPageRecords(TcxCustomGridTableViewInfo* viewInfo, Integer recordIndex,
                                                       Boolean forward) {
  TcxCustomGridTableView* view = GetTableView();
  auto* paging = dynamic_cast<TcxCustomGridTableViewInfo*>(view->GetViewInfoClass().Create(view));
  if (!paging) return 0;
  Integer result = 0;
  try {
    paging->SetIsInternalUse(true);
    paging->SetFirstRecordIndex(recordIndex);
    paging->SetCalculateDown(forward);
    paging->AfterConstructionOnSite(viewInfo->GetSiteValue());
    static_cast<TcxCustomGridViewInfo*>(paging)->Calculate(viewInfo->UnreducedClientBounds());
    result = paging->VisibleRecordCount();
  } catch (...) {
    orv::Free(paging);
    throw;
  }
  orv::Free(paging);
  return result;
}

Boolean TcxCustomGridTableController::IsDataFullyVisible(TcxDirection direction) {
  TcxCustomGridTableViewData* viewData = GetTableViewData();
  return GetVisibleRecordCount() == (viewData ? viewData->GetRecordCount() : 0);
}

Integer TcxCustomGridTableController::GetMaxTopRecordIndex() {
  const Integer count = GetTableViewData()->GetRecordCount();
  return count - GetPageRecordCount(count - 1, false);
}

namespace {

// Whether none of the view's records is on screen yet: the view has not been laid out, or its
// records were laid out and none fitted or there were none. A layout that does not lay records
// out at all cannot tell and moves nothing. While the grid is locked the layout keeps what its
// last calculation showed, so a reload under the lock keeps the page the user sees.
Boolean ShowsNoRecordYet(TcxCustomGridTableView* view) {
  TcxCustomGridViewInfo* viewInfo = view->GetViewInfo();
  if (!viewInfo || !viewInfo->IsCalculated()) return true;
  TcxCustomGridTableViewInfo* tableViewInfo = view->GetTableViewInfo();
  return tableViewInfo && tableViewInfo->VisibleRecordCount() == 0;
}

}  // namespace

void TcxCustomGridTableController::MakeRecordVisible(TcxCustomGridRecord* record) {
  if (!record || record->IsNewItemRecord() || record->GetIndex() < 0) return;
  // A focused detail that keeps its masters still (a press handed to its editor) keeps them all.
  if (TcxCustomGrid* grid = GetGridView()->GetControlGrid())
    if (auto* focused = dynamic_cast<TcxCustomGridTableView*>(grid->GetFocusedView()))
      if (focused != GetGridView() && focused->HasAsMaster(GetGridView()) && focused->GetDontMakeMasterRecordVisible())
        return;
  const Integer index = record->GetIndex();
  if (index < FTopRecordIndex) {
    SetTopRecordIndex(index);
  } else if (GetVisibleRecordCount() > 0) {
    // Rows of different heights (expanded master rows): the page is counted again from the new
    // top until the record is on it.
    while (index >= FTopRecordIndex + GetVisibleRecordCount()) {
      const Integer prevTop = FTopRecordIndex;
      SetTopRecordIndex(index - GetPageRecordCount(index, false) + 1);
      if (FTopRecordIndex == prevTop) break;
    }
  } else if (index > FTopRecordIndex && ShowsNoRecordYet(GetTableView())) {
    // No page to keep yet: the record starts the first one.
    SetTopRecordIndex(index);
  }
  // A detail's record is only in view once the master row that holds the detail is.
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView());
  if (view && view->IsDetail()) view->CheckMasterRecordVisible();
}

void TcxCustomGridTableView::CheckMasterRecordVisible() {
  if (FDontMakeMasterRecordVisible) return;
  auto* master = dynamic_cast<TcxCustomGridTableView*>(MasterGridView());
  // A master expanding or collapsing a detail keeps its page where the user left it.
  if (!master || master->GetDataController()->IsDetailExpanding()) return;
  const Integer rowIndex = MasterGridRecordIndex();
  TcxCustomGridTableViewData* data = master->GetTableViewData();
  if (!data->IsRowIndexInRange(rowIndex)) return;
  data->RecordAt(rowIndex)->MakeVisible();
}

Boolean TcxCustomGridTableView::RecordHeightsFixed() {
  TcxCustomGridTableViewInfo* viewInfo = GetTableViewInfo();
  TcxCustomGridRecordsViewInfo* records = viewInfo ? viewInfo->GetRecordsViewInfo() : nullptr;
  return !(records && records->RecordHeightsVary());
}

Boolean TcxCustomGridTableView::RecordHeightsVary() {
  TcxCustomGridTableViewInfo* viewInfo = GetTableViewInfo();
  TcxCustomGridRecordsViewInfo* records = viewInfo ? viewInfo->GetRecordsViewInfo() : nullptr;
  return records && records->RecordHeightsVary();
}

Boolean TcxCustomGridTableView::IsDetailVisible(TcxCustomGridView* detail) {
  if (!detail || detail->MasterGridView() != this) return false;
  const Integer rowIndex = detail->MasterGridRecordIndex();
  TcxCustomGridTableViewData* data = GetTableViewData();
  if (!data || !data->IsRowIndexInRange(rowIndex)) return false;
  auto* viewInfo = dynamic_cast<TcxCustomGridRecordViewInfo*>(data->RecordAt(rowIndex)->GetViewInfo());
  return viewInfo && viewInfo->IsDetailVisible(detail);
}

Boolean TcxCustomGridTableController::ProcessDetailDialogChar(TcxCustomGridView* detail, char ch) {
  if (inherited::ProcessDetailDialogChar(detail, ch)) return true;
  if (!detail || detail->MasterGridView() != GetGridView()) return false;
  TcxCustomGridRecord* masterRecord = GetTableViewData()->CheckedRecordAt(detail->MasterGridRecordIndex());
  auto* viewInfo = masterRecord ? dynamic_cast<TcxCustomGridRecordViewInfo*>(masterRecord->GetViewInfo()) : nullptr;
  return viewInfo && viewInfo->ProcessDialogChar(ch);
}

Boolean TcxCustomGridTableController::IsDialogCharForMaster(char ch) {
  TcxCustomGridRecord* focused = GetFocusedRecord();
  auto* viewInfo = focused ? dynamic_cast<TcxCustomGridRecordViewInfo*>(focused->GetViewInfo()) : nullptr;
  if (viewInfo && viewInfo->ProcessDialogChar(ch)) return true;
  return inherited::IsDialogCharForMaster(ch);
}

void TcxCustomGridTableController::ShowNextPage(Boolean syncSelection) {
  MakeFocusedRecordVisible();
  const Integer visible = GetVisibleRecordCount();
  if (visible <= 0) return;
  if (GetFocusedRecordIndex() == FTopRecordIndex + visible - 1) ScrollPageDown();
  const Integer last = std::min(FTopRecordIndex + GetVisibleRecordCount(), GetTableViewData()->GetRecordCount()) - 1;
  if (last < 0) return;
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(GetGridView()->AddListenerLink());
  SetFocusedRecordIndex(last);
  if (syncSelection && link->GetGridView() && IsMultiSelectActive()) DoSingleSelection();
}

void TcxCustomGridTableController::ShowPrevPage(Boolean syncSelection) {
  MakeFocusedRecordVisible();
  if (GetFocusedRecordIndex() == FTopRecordIndex) ScrollPageUp();
  if (GetTableViewData()->GetRecordCount() == 0) return;
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(GetGridView()->AddListenerLink());
  SetFocusedRecordIndex(FTopRecordIndex);
  if (syncSelection && link->GetGridView() && IsMultiSelectActive()) DoSingleSelection();
}

// ---- Record navigation ----

Integer TcxCustomGridTableController::FindNextRecord(Integer recordIndex, Boolean forward, Boolean goOnCycle,
                                                     Boolean& cycled) {
  cycled = false;
  TcxCustomGridTableViewData* data = GetTableViewData();
  // Grid mode: a step past either end of the loaded records first moves the record buffer one
  // record on, and the start follows the records it held.
  TcxCustomDataController* dc = GetDataController();
  if (dc->IsGridMode() && recordIndex != -1) {
    if (forward && recordIndex == data->GetRecordCount() - 1 && !dc->IsEOF()) {
      dc->Scroll(1);
      if (!dc->IsEOF()) --recordIndex;
    } else if (!forward && recordIndex == 0 && !dc->IsBOF()) {
      dc->Scroll(-1);
      if (!dc->IsBOF()) ++recordIndex;
    }
  }
  const Integer count = data->GetRecordCount();
  if (count == 0) return -1;
  // From no record a backward search starts at the last record only when it may cycle.
  if (recordIndex == -1 && !forward && !goOnCycle) return -1;
  Integer index = recordIndex;
  for (Integer step = 0; step < count; ++step) {
    index += forward ? 1 : -1;
    if (index >= count || index < 0) {
      if (!goOnCycle) return -1;
      if (recordIndex != -1) cycled = true;
      index = forward ? 0 : count - 1;
    }
    if (index == recordIndex) return -1;
    if (data->RecordAt(index)->CanFocus()) return index;
  }
  return -1;
}

Boolean TcxCustomGridTableController::FocusNextRecord(Integer recordIndex, Boolean forward, Boolean goOnCycle,
                                                     Boolean goIntoDetail, Boolean goOutOfDetail) {
  TcxCustomDataController* controller = GetDataController();
  if (controller->IsEditing()) {
    // The open editor's value belongs to the record being left: it is written before the move.
    std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> editLink(GetGridView()->AddListenerLink());
    controller->UpdateData();
    if (!editLink->GetGridView()) return true;
    if ((controller->GetEditState() & TcxCustomDataController::dceModified) != 0) {
      controller->Post();
      recordIndex = GetFocusedRecordIndex();
    } else if (controller->GetEditState() == TcxCustomDataController::dceInsert &&
               forward != controller->IsEOF()) {
      // An untouched new record goes when the move leaves it inward: forward from inside the
      // records, or backward from the end (Down on an appended last record keeps it).
      controller->Cancel();
      return true;
    }
  }
  // Grid mode: the first record is the dataset's, loaded first; the last one only for a walk that
  // may leave the view (go-to-last into details), else the last loaded record.
  if (recordIndex == -1 && controller->IsGridMode()) {
    if (forward)
      controller->GotoFirst();
    else if (goOutOfDetail)
      controller->GotoLast();
  }
  TcxCustomGridTableViewData* viewData = GetTableViewData();
  // When the walk hands the grid's focus to another view, the record this view had focused leaves
  // the selection as on leaving the view, and the view taking the focus selects its focused record
  // alone (both under multi-selection).
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> viewLink(GetGridView()->AddListenerLink());
  TcxCustomGrid* grid = GetGridView()->GetControlGrid();
  TcxCustomGridView* focusedViewBefore = grid ? grid->GetFocusedView() : nullptr;
  const Integer rowBefore = GetFocusedRecordIndex();
  auto syncSelections = [&] {
    if (!viewLink->GetGridView() || !grid || grid->GetFocusedView() == focusedViewBefore) return;
    TcxCustomGridView* focusedView = grid->GetFocusedView();
    TcxCustomGridTableViewData* data = GetTableViewData();
    if (focusedView != GetGridView() && data && data->IsRowIndexInRange(rowBefore))
      UnselectRecordOnExit(data->RecordAt(rowBefore));
    if (auto* focusedTableView = dynamic_cast<TcxCustomGridTableView*>(focusedView))
      if (TcxCustomGridTableController* focusedController = focusedTableView->GetTableController())
        if (focusedController->IsMultiSelectActive()) focusedController->DoSingleSelection();
  };
  // A record of another view (a detail's, a master's) takes the focus, and its view with it.
  // Focusing it may read that view's records anew (a detail making its query again), and the
  // record object goes with its rows: whether it took the focus is asked by its index.
  auto focusElsewhere = [&](TcxCustomGridRecord* target) {
    std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(target->GetGridView()->AddListenerLink());
    TcxCustomGridTableController* targetController = target->GetController();
    const Integer targetIndex = target->GetIndex();
    target->SetFocused(true);
    const Boolean done = !link->GetGridView() || targetController->GetFocusedRecordIndex() == targetIndex;
    syncSelections();
    return done;
  };
  // Forward from an expanded master row: the first record of its detail.
  if (forward && goIntoDetail && viewData->IsRowIndexInRange(recordIndex))
    if (TcxCustomGridRecord* child = viewData->RecordAt(recordIndex)->GetFirstChildToFocus())
      return focusElsewhere(child);
  Boolean cycled = false;
  const Integer next = FindNextRecord(recordIndex, forward, goOnCycle, cycled);
  if (next == -1) {
    // Past the last record a new one is appended when the view allows it.
    if (forward && CanAppend(true) && (controller->GetEditState() & TcxCustomDataController::dceInsert) == 0) {
      CreateNewRecord(true);
      return true;
    }
    // Past a detail's ends: on in the master view, or backward onto the master row.
    TcxCustomGridView* view = GetGridView();
    if (goOutOfDetail && !controller->IsGridMode() && view->IsDetail())
      if (auto* master = dynamic_cast<TcxCustomGridTableView*>(view->MasterGridView())) {
        const Integer masterRow = view->MasterGridRecordIndex();
        TcxCustomGridTableViewData* masterData = master->GetTableViewData();
        TcxCustomGridRecord* masterRecord =
            masterData && masterData->IsRowIndexInRange(masterRow) ? masterData->RecordAt(masterRow) : nullptr;
        if (forward || !masterRecord || !masterRecord->CanFocus()) {
          const Boolean moved = master->GetTableController()->FocusNextRecord(masterRow, forward, false, false, true);
          syncSelections();
          return moved;
        }
        return focusElsewhere(masterRecord);
      }
    return false;
  }
  TcxCustomGridRecord* target = viewData->RecordAt(next);
  // Backward onto an expanded master row: the last record of its detail (at any depth).
  if (!forward && goIntoDetail)
    if (TcxCustomGridRecord* child = target->GetLastChildToFocus(true)) return focusElsewhere(child);
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(GetGridView()->AddListenerLink());
  target->SetFocused(true);
  if (!link->GetGridView()) return true;
  syncSelections();
  return GetFocusedRecordIndex() == next;
}

Boolean TcxCustomGridTableController::IsStart() {
  if (GetDataController()->IsGridMode()) return GetDataController()->IsBOF();
  Boolean cycled = false;
  return FindNextRecord(GetFocusedRecordIndex(), false, false, cycled) == -1;
}

Boolean TcxCustomGridTableController::IsFinish() {
  if (GetDataController()->IsGridMode()) return GetDataController()->IsEOF();
  Boolean cycled = false;
  return FindNextRecord(GetFocusedRecordIndex(), true, false, cycled) == -1;
}

// ---- Keyboard ----

void TcxCustomGridTableController::KeyDown(Word& key, TShiftState shift) {
  // The character to swallow is the one of the key that asked for it: a key that typed none
  // (Ctrl+Alt+Space) must not take the character of the next key pressed.
  FSwallowNextChar = false;
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(GetGridView()->AddListenerLink());
  if (IsIncSearching()) {
    IncSearchKeyDown(key, shift);
    if (!link->GetGridView()) {
      key = 0;
      return;
    }
  }
  const Integer prevTop = FTopRecordIndex;
  const Integer prevFocused = GetFocusedRecordIndex();
  // In grid mode a move past the buffer's edge scrolls the buffer and leaves the focus on the same
  // row, now holding another record: the record's identity tells whether the focus moved.
  TcxCustomDataController* dc = GetDataController();
  const Boolean gridMode = dc->IsGridMode() && prevFocused != -1;
  const Variant prevFocusedID = gridMode ? dc->GetRowID(prevFocused) : Variant();
  Word pressed = key;
  inherited::KeyDown(key, shift);
  if (!link->GetGridView()) {
    key = 0;
    return;
  }
  Boolean focusedMoved = GetFocusedRecordIndex() != prevFocused;
  if (!focusedMoved && gridMode && dc->IsGridMode() && prevFocused < dc->GetRowCount())
    focusedMoved = !VarIdentical(dc->GetRowID(prevFocused), prevFocusedID);
  if (IsKeyForMultiSelect(pressed, shift, focusedMoved)) {
    MultiSelectKeyDown(pressed, shift);
    if (!link->GetGridView()) {
      key = 0;
      return;
    }
  }
  if (FTopRecordIndex != prevTop && GetSite() && GetSite()->HandleAllocated()) GetSite()->Update();
}

void TcxCustomGridTableController::DoKeyDown(Word& key, TShiftState shift) {
  // A key the editor passed on is not the record's (Enter would open the editor again).
  if (TcxCustomGridRecord* record = FKeyFromEditor ? nullptr : GetFocusedRecord()) {
    record->KeyDown(key, shift);
    if (key == 0) return;
  }
  const Boolean ctrl = shift.Contains(ssCtrl);
  TcxCustomGridRecord* focused = GetFocusedRecord();
  const Boolean hasCells = focused && focused->GetHasCells() && focused->CanFocusCells();
  switch (key) {
    // The walk over the records; Home and End go to the first and last cell of a record whose
    // cells take the focus, else (and with Ctrl) to the first and last record; the last record is
    // inside an expanded last row's detail when it has one.
    case VK_UP:
    case VK_DOWN:
      FocusNextRecord(GetFocusedRecordIndex(), key == VK_DOWN, false);
      key = 0;
      break;
    case VK_HOME:
      if (ctrl || !hasCells)
        GoToFirst(false);
      else
        FocusNextItem(-1, true, false, false);
      key = 0;
      break;
    case VK_END:
      if (ctrl || !hasCells)
        GoToLast(true, false);
      else
        FocusNextItem(GetTableView()->GetVisibleItemCount(), false, false, false);
      key = 0;
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // Past the record's last (first) cell the key is left to the view, which scrolls.
      if (hasCells && FFocusedItem && FocusNextItem(FFocusedItem->GetVisibleIndex(), key == VK_RIGHT, false, false))
        key = 0;
      break;
    case VK_TAB:
      if (GetTableView()->GetTableOptionsBehavior()->GetFocusCellOnTab()) {
        const Boolean back = shift.Contains(ssShift);
        TcxCustomGrid* grid = GetGridView()->GetControlGrid();
        if (ctrl) {
          if (grid) grid->FocusNextControl(!back);
        } else if (!FocusNextCell(!back, false, true) && !IsEditing() && grid) {
          grid->FocusNextControl(!back);
        }
        key = 0;
      }
      break;
    case VK_RETURN:
      if (GetTableView()->GetTableOptionsBehavior()->GetGoToNextCellOnEnter() && !ctrl) {
        // Consumed even when the focus cannot move: Enter never leaves the grid here.
        FocusNextCell(!shift.Contains(ssShift), false, true);
        key = 0;
      }
      break;
    case VK_ESCAPE:
      if (GetDataController()->IsEditing()) {
        GetDataController()->Cancel();
        key = 0;
        // The record left editing: with multi-selection it is the selected one again.
        if (!GetDataController()->IsEditing() && GetTableView()->GetTableOptionsSelection()->GetMultiSelect() &&
            GetFocusedRecordIndex() != -1)
          GetDataController()->ChangeRowSelection(GetFocusedRecordIndex(), true);
      }
      break;
    case VK_PRIOR:
      ShowPrevPage(false);
      key = 0;
      break;
    case VK_NEXT:
      ShowNextPage(false);
      key = 0;
      break;
    case VK_INSERT:
      if (ctrl && !IsEditing()) {
        GetTableView()->CopyToClipboard(false);
      } else if (shift.Empty() && CanInsert(true)) {
        CreateNewRecord(false);
      }
      break;
    case VK_DELETE:
      if ((shift.Empty() || shift == TShiftState{ssCtrl}) && CanDelete(true)) {
        DeleteSelection();
        key = 0;
      }
      break;
    case 'A':
      if (ctrl) SelectAll();
      break;
    case 'C':
      // With an editor open the copy is the editor's.
      if (ctrl && !IsEditing()) GetTableView()->CopyToClipboard(false);
      break;
    default:
      break;
  }
}

void TcxCustomGridTableController::KeyPress(char& key) {
  if (FSwallowNextChar) {
    FSwallowNextChar = false;
    return;
  }
  const Boolean printable = Byte(key) >= 32 && key != 127;
  if ((printable || key == '\b') && !GetDataController()->IsEditing()) {
    TcxCustomGridTableItem* item = IsIncSearching() ? GetIncSearchingItem() : GetItemForIncSearching();
    if (item && item->CanIncSearch()) {
      // Backspace already shortened the text as its key went down (IncSearchKeyDown).
      if (key != '\b') SetIncSearchingText(GetIncSearchingText() + key);
      key = 0;
      return;
    }
  }
  // A typed character opens the focused cell's editor with it.
  const Boolean editingChar = printable || key == '\b' || key == 0x16 || key == 0x18;
  if (editingChar && GetFocusedRecord() && GetFocusedRecord()->GetHasCells() && FFocusedItem) {
    GetEditingController()->ShowEditByKey(FFocusedItem, key);
    if (IsEditing()) key = 0;
  }
}

// ---- Incremental search ----

TcxCustomGridTableItem* TcxCustomGridTableController::GetItemForIncSearching() {
  TcxCustomGridTableView* view = GetTableView();
  if (view->GetTableOptionsSelection()->GetCellSelect()) return FFocusedItem;
  if (TcxCustomGridTableItem* item = view->GetTableOptionsBehavior()->GetIncSearchItem()) return item;
  return view->GetVisibleItemCount() > 0 ? view->GetVisibleItem(0) : nullptr;
}

Boolean TcxCustomGridTableController::IsIncSearching() { return GetDataController()->GetSearch()->GetSearching(); }

AnsiString TcxCustomGridTableController::GetIncSearchingText() {
  return IsIncSearching() ? GetDataController()->GetSearch()->GetSearchText() : AnsiString();
}

void TcxCustomGridTableController::SetIncSearchingText(const AnsiString& value) {
  if (value == GetIncSearchingText()) return;
  TcxCustomGridTableItem* item = IsIncSearching() ? GetIncSearchingItem() : GetItemForIncSearching();
  if (!item) return;
  if (value.empty())
    CancelIncSearching();
  else
    GetDataController()->GetSearch()->Locate(item->GetIndex(), value);
}

void TcxCustomGridTableController::CancelIncSearching() { GetDataController()->GetSearch()->Cancel(); }

void TcxCustomGridTableController::IncSearchKeyDown(Word& key, TShiftState shift) {
  switch (key) {
    case VK_BACK: {
      const AnsiString text = GetIncSearchingText();
      SetIncSearchingText(text.substr(0, text.empty() ? 0 : text.size() - 1));
      key = 0;
      break;
    }
    case VK_ESCAPE:
      CancelIncSearching();
      key = 0;
      break;
    case VK_UP:
    case VK_DOWN:
      if (shift.Contains(ssCtrl)) {
        GetDataController()->GetSearch()->LocateNext(key == VK_DOWN);
        key = 0;
      }
      break;
    default:
      break;
  }
}

void TcxCustomGridTableController::MakeFocusedRecordVisible() {
  // Scrolling now would move the records under a press that is being handled.
  if (!FIsLayoutKnown) {
    FFocusedRecordVisiblePending = true;
    return;
  }
  if (TcxCustomGridRecord* record = GetFocusedRecord()) MakeRecordVisible(record);
}

void TcxCustomGridTableController::MakeFocusedItemVisible() {
  if (!FIsLayoutKnown) {
    FFocusedItemVisiblePending = true;
    return;
  }
  if (FFocusedItem) MakeItemVisible(FFocusedItem);
}

void TcxCustomGridTableController::RunPendingFocusAction() {
  if (!FIsLayoutKnown || !HasPendingFocusAction()) return;
  const Boolean record = FFocusedRecordVisiblePending;
  const Boolean item = FFocusedItemVisiblePending;
  FFocusedRecordVisiblePending = false;
  FFocusedItemVisiblePending = false;
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(GetGridView()->AddListenerLink());
  if (record) {
    FShowingPressedRecord = true;
    orv::TScopeExit done{[this, &link] {
      if (link->GetGridView()) FShowingPressedRecord = false;
    }};
    MakeFocusedRecordVisible();
  }
  if (!link->GetGridView()) return;
  if (item) MakeFocusedItemVisible();
  // An editor that is always shown could not open over a cell that was cut off; it is tried
  // again now that the cell is in view.
  if (link->GetGridView()) RequestEditorCheck();
}

void TcxCustomGridTableController::RunPendingFocusActionAfterLayout() {
  if (HasPendingFocusAction()) GetTableView()->AddChange(new TcxGridPendingFocusActionChange(GetTableView()));
}

void TcxCustomGridTableController::ViewLayoutCalculated() { RunPendingFocusAction(); }

void TcxCustomGridTableController::FocusedRecordChanged(Integer prevFocusedRecordIndex, Integer focusedRecordIndex,
                                                        Boolean newItemRecordFocusingChanged) {
  if (FEditingController && FEditingController->IsEditing()) {
    if (FEditingController->GetHideEditOnFocusedRecordChange()) FEditingController->HideEdit(true);
  } else if (FEditingController) {
    // An editor a click on the record left was waiting to open opens on no other record.
    FEditingController->StopEditShowingTimer();
  }
  // The first range selected with Shift starts at the record focused before it.
  TcxCustomDataController* data = GetDataController();
  if (!data->IsSelectionAnchorSet() && focusedRecordIndex != -1) data->SetSelectionAnchor(focusedRecordIndex);
  GetTableView()->FocusedRecordChanged(prevFocusedRecordIndex, focusedRecordIndex, newItemRecordFocusingChanged);
}

void TcxCustomGridTableController::ItemRemoved(TcxCustomGridTableItem* item) {
  if (FForcingWidthItem == item) FForcingWidthItem = nullptr;
  if (FFocusedItem == item) {
    const Integer visibleIndex = item->GetVisibleIndex();
    FFocusedItem = nullptr;
    if (visibleIndex >= 0) FocusNextItem(visibleIndex - 1, true, true, false);
  }
}
