// The grid table view's controller and the drag-and-drop objects of its parts.
#include "components/grid/cxGridTableViewController.h"

#include <algorithm>
#include <memory>

#include "components/data/cxCustomData.h"
#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxClasses.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridCustomization.h"
#include "components/grid/cxGridMasterDataRowViewInfo.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

namespace {

using LinkPtr = std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter>;

// The zone where a column header drag scrolls the view horizontally.
constexpr Integer kHorzScrollZone = 15;

// Null when the view has no view info or one of another kind. Callers test for that and then do
// nothing or answer 0, dirNone or false, so the controller can be asked about geometry before a
// table layout exists.
TcxGridTableViewInfo* TableViewInfoOf(TcxCustomGridView* view) {
  return dynamic_cast<TcxGridTableViewInfo*>(view->GetViewInfo());
}

// The cell of a column in a strip (header or group-by box), nil when it shows none.
TcxGridColumnHeaderViewInfo* ColumnCell(TcxGridColumnContainerViewInfo* container, TcxGridColumn* column) {
  // Null arguments are accepted on purpose: callers pass the header strip or the group-by box
  // straight in without testing it. The search compares column pointers from the first cell on,
  // and a column without a cell in that strip gives null.
  if (!container || !column) return nullptr;
  for (Integer i = 0; i < container->Count(); ++i)
    if (container->GetItemColumn(i) == column) return container->Item(i);
  return nullptr;
}

}  // namespace

// ==== Table controller ===========================================================================

TcxGridTableView* TcxGridTableController::GridView() const { return static_cast<TcxGridTableView*>(GetGridView()); }

// FSelectedColumns holds plain pointers to columns. It is emptied before the base starts its own
// teardown, so nothing run from there finds columns in it.
void TcxGridTableController::BeforeDestruction() {
  FSelectedColumns.clear();
  inherited::BeforeDestruction();
}

TcxGridColumn* TcxGridTableController::GetFocusedColumn() const { return dynamic_cast<TcxGridColumn*>(GetFocusedItem()); }

// Tells which columns are fixed while one column's width is being forced. With the forced column
// at visible index 2 and others after it, columns 0, 1 and 2 count as fixed and 3 onwards do not.
// When the forced column is the last one, it alone is fixed. A hidden column, with a visible index
// below 0, is not fixed unless it is the forced one itself.
Boolean TcxGridTableController::IsColumnFixedDuringHorzSizing(TcxGridColumn* column) {
  auto* forced = dynamic_cast<TcxGridColumn*>(GetForcingWidthItem());
  if (!forced) return false;
  if (column == forced) return true;
  return !forced->IsLast() && column->GetVisibleIndex() >= 0 && column->GetVisibleIndex() < forced->GetVisibleIndex();
}

// The full relayout, used by SetLeftPos when the shown content cannot simply be shifted.
void TcxGridTableController::LeftPosChanged() { GridView()->LayoutChanged(); }

Boolean TcxGridTableController::IsCellMultiSelect() { return GridView()->GetOptionsSelection()->GetCellMultiSelect(); }

// True for either row above the records: the filter row, which keeps its own selected flag, or the
// new item row, whose focus the data controller keeps. The two flags live in different places, so
// code that changes the focus has to look at both.
Boolean TcxGridTableController::IsSpecialRowFocused() {
  TcxGridViewData* data = GridView()->GetViewData();
  if (data && data->GetFilterRow() && data->GetFilterRow()->GetSelected()) return true;
  return data && data->HasNewItemRecord() && GetDataController()->GetNewItemRowFocused();
}

// ---- Special rows ----

Boolean TcxGridTableController::FocusPrevToSpecialRow() {
  // One step up out of the records. The order from bottom to top is first record, new item row,
  // filter row, and a row that is not there is skipped. Returns false when a record still lies
  // above or when no higher special row exists, and the caller then goes on with its ordinary
  // move.
  TcxGridViewData* data = GridView()->GetViewData();
  if (!data) return false;
  TcxGridFilterRow* filterRow = data->GetFilterRow();
  const Boolean filterFocused = filterRow && filterRow->GetSelected();
  const Boolean hasNewItemRow = data->HasNewItemRecord();
  const Boolean newItemFocused = hasNewItemRow && GetDataController()->GetNewItemRowFocused();
  // In grid mode a record comes before unless the data controller is at its beginning: a search
  // from the top row would move the record buffer, and the Up that follows would move it again.
  TcxCustomDataController* dc = GetDataController();
  Boolean cycled = false;
  // With no focused record, or with the new item row focused, no record counts as being above, so
  // the step may go to a special row.
  const Boolean recordBefore =
      GetFocusedRecordIndex() != -1 && !newItemFocused &&
      (dc->IsGridMode() ? !dc->IsBOF() : FindNextRecord(GetFocusedRecordIndex(), false, false, cycled) != -1);
  // Every path through this block returns. Below it, hasNewItemRow therefore means that the new
  // item row has the focus now, which is why that alone is enough to go on to the filter row.
  if (hasNewItemRow && !newItemFocused) {
    if (filterFocused || recordBefore) return false;
    FocusRecord(data->GetNewItemRecord());
    // The answer is read back from the data controller, because FocusRecord can return without
    // moving the focus. A plain true would make the caller swallow the key although nothing
    // happened.
    return GetDataController()->GetNewItemRowFocused();
  }
  if (filterRow && !filterFocused && (hasNewItemRow || !recordBefore)) {
    // The new item row gives up its focus before the filter row is selected, so that the two are
    // not focused at the same time.
    if (newItemFocused) GetDataController()->SetNewItemRowFocused(false);
    filterRow->SetSelected(true);
    return true;
  }
  return false;
}

// The mirror of FocusPrevToSpecialRow: filter row, then new item row, then the records. False
// means that no special row had the focus or that the focus did not get where it was sent.
Boolean TcxGridTableController::FocusNextFromSpecialRow() {
  TcxGridViewData* data = GridView()->GetViewData();
  if (!data) return false;
  TcxGridFilterRow* filterRow = data->GetFilterRow();
  if (filterRow && filterRow->GetSelected()) {
    if (data->HasNewItemRecord()) {
      filterRow->SetSelected(false);
      FocusRecord(data->GetNewItemRecord());
      return GetDataController()->GetNewItemRowFocused();
    }
    // The search starts one above the top row, so the top row itself is the first candidate: with
    // top index 5 it starts from 4 and tries 5 first. The filter row is released only after a
    // record took the focus, so in a view with no record to go to it stays focused.
    const Boolean moved = FocusNextRecord(GetTopRecordIndex() - 1, true, false);
    if (moved) filterRow->SetSelected(false);
    return moved;
  }
  if (data->HasNewItemRecord() && GetDataController()->GetNewItemRowFocused()) {
    GetDataController()->SetNewItemRowFocused(false);
    FocusNextRecord(GetTopRecordIndex() - 1, true, false);
    // Success means that the focus landed on the top row itself. Landing elsewhere, or nowhere,
    // returns false although the new item row has already been left.
    return GetFocusedRecordIndex() == GetTopRecordIndex();
  }
  return false;
}

void TcxGridTableController::SpecialRowFocusChanging(Boolean focusing) {
  if (focusing) {
    // The data controller keeps no focused row while a special row has the focus; the view
    // stays where it is (the row taking the focus is in it).
    TcxGridEditingController* editing = FindEditingController();
    // While leaving the editor has failed with an error, the focused row index is left as it is,
    // so the record with the refused value stays the focused one.
    if (!editing || !editing->IsErrorOnEditExit()) GetDataController()->ChangeFocusedRowIndex(-1);
  } else if (TcxGridEditingController* editing = FindEditingController()) {
    // The argument is false once the view is being destroyed and true at any other time.
    editing->HideEdit(!GridView()->GetComponentState().Contains(csDestroying));
  }
}

void TcxGridTableController::SpecialRowFocusChanged() {
  // The same index goes in as previous and as current, since it is a special row and not the data
  // controller's row that changed. The base is called directly: this class's own override returns
  // early while a filter row value is being applied, and would drop the notice.
  const Integer index = GetFocusedRecordIndex();
  inherited::FocusedRecordChanged(index, index, false);
}

TcxCustomGridRecord* TcxGridTableController::GetFocusedRecord() {
  // A selected filter row is answered ahead of any data record. The editing controller recognises
  // filter row editing by casting this result, and the key handling sends keys to it, so both
  // depend on this order.
  TcxGridViewData* data = GridView()->GetViewData();
  if (data && data->HasFilterRow() && data->GetFilterRow() && data->GetFilterRow()->GetSelected())
    return data->GetFilterRow();
  return inherited::GetFocusedRecord();
}

void TcxGridTableController::FocusRecord(TcxCustomGridRecord* record) {
  // Three cases are handled before the base: the filter row is focused through its own selected
  // flag, a selected filter row is released first, and a null record also takes the focus from the
  // new item row. The rest is the base's ordinary record focusing.
  TcxGridViewData* data = GridView()->GetViewData();
  TcxGridFilterRow* filterRow = data && data->HasFilterRow() ? data->GetFilterRow() : nullptr;
  if (filterRow && record == filterRow) {
    filterRow->SetSelected(true);
    return;
  }
  if (filterRow && filterRow->GetSelected()) {
    filterRow->SetSelected(false);
    // With null the release of the filter row was the whole request. While that row is selected
    // the data controller normally has no focused row left to clear.
    if (!record) return;
  }
  // No record to focus takes the focus from the new item row too: the row index alone is already
  // none there, so the base would leave the row focused.
  if (!record && data && data->HasNewItemRecord() && GetDataController()->GetNewItemRowFocused()) {
    TcxGridEditingController* editing = FindEditingController();
    // An editor that could not be left because of an error keeps the new item row focused, so the
    // value in it can still be corrected.
    if (editing && editing->IsErrorOnEditExit()) return;
    GetDataController()->SetNewItemRowFocused(false);
  }
  inherited::FocusRecord(record);
}

void TcxGridTableController::FocusedRecordChanged(Integer prevFocusedRecordIndex, Integer focusedRecordIndex,
                                                  Boolean newItemRecordFocusingChanged) {
  TcxGridViewData* data = GridView()->GetViewData();
  TcxGridFilterRow* filterRow = data && data->HasFilterRow() ? data->GetFilterRow() : nullptr;
  // Applying a filter value can change which row index is focused. With the filter row selected
  // such a change is dropped here, base notice included, so the user stays in the filter cell.
  if (filterRow && filterRow->GetSelected() && FApplyingFilterRowValue) return;
  // The base gets the change before the filter row is deselected below, so during this call the
  // filter row may still answer as the focused record.
  inherited::FocusedRecordChanged(prevFocusedRecordIndex, focusedRecordIndex, newItemRecordFocusingChanged);
  // The new item row taking the focus moves no index, yet the filter row lets the focus go too.
  if (filterRow && (prevFocusedRecordIndex != focusedRecordIndex || newItemRecordFocusingChanged))
    filterRow->SetSelected(false);
}

void TcxGridTableController::FocusLost() {
  // Both special rows give up their focus before the base handles the loss, each through its own
  // flag. GetFilterRow may be null here, hence the test.
  if (TcxGridViewData* data = GridView()->GetViewData()) {
    if (data->GetFilterRow()) data->GetFilterRow()->SetSelected(false);
    if (data->HasNewItemRecord() && GetDataController()->GetNewItemRowFocused())
      GetDataController()->SetNewItemRowFocused(false);
  }
  inherited::FocusLost();
}

namespace {

// Narrower than IsSpecialRowFocused: the new item row does not count. CanEdit and CanInsert use
// it, so they refuse in the filter row but leave the new item row to the base's rules.
Boolean IsFilterRowFocusedIn(TcxGridTableView* view) {
  TcxGridViewData* data = view->GetViewData();
  return data && data->HasFilterRow() && data->GetFilterRow() && data->GetFilterRow()->GetSelected();
}

}  // namespace

Boolean TcxGridTableController::CanAppend(Boolean checkOptions) {
  // A new item row rules out appending only when the options are to be respected. With
  // checkOptions false the base decides alone.
  if (checkOptions && GridView()->GetViewData() && GridView()->GetViewData()->HasNewItemRecord()) return false;
  return inherited::CanAppend(checkOptions);
}

Boolean TcxGridTableController::CanDelete(Boolean checkOptions) {
  // Neither special row stands for a stored record, so there is nothing to delete while one of
  // them has the focus.
  return !IsSpecialRowFocused() && inherited::CanDelete(checkOptions);
}

Boolean TcxGridTableController::CanEdit() { return !IsFilterRowFocusedIn(GridView()) && inherited::CanEdit(); }

Boolean TcxGridTableController::CanInsert(Boolean checkOptions) {
  return !IsFilterRowFocusedIn(GridView()) && inherited::CanInsert(checkOptions);
}

TcxGridEditingControllerClass TcxGridTableController::GetEditingControllerClass() {
  return TcxGridTableEditingController::StaticClass();
}

// ---- Editing in the filter row ----

Boolean TcxGridTableEditingController::IsFilterRowFocused() {
  // Works because the table controller answers the filter row as its focused record while that row
  // is selected. Most overrides in this class branch on this test.
  return dynamic_cast<TcxGridFilterRow*>(GetController()->GetFocusedRecord()) != nullptr;
}

Boolean TcxGridTableEditingController::CanInitEditing() {
  // The filter row edits conditions: no record of the data controller goes into editing.
  return IsFilterRowFocused() || inherited::CanInitEditing();
}

Boolean TcxGridTableEditingController::CanUpdateEditValue() {
  // DoEditChanged raises the flag while it hands the typed value to the column. Refusing the
  // update meanwhile keeps that value from being written back into the editor the user is still
  // typing in.
  return !FApplyingImmediateFiltering && inherited::CanUpdateEditValue();
}

void TcxGridTableEditingController::UpdateData() {
  // In the filter row there is no record to write to. The typed value becomes the column's
  // condition through other paths, such as DoEditChanged.
  if (!IsFilterRowFocused()) inherited::UpdateData();
}

Boolean TcxGridTableEditingController::GetHideEditOnFocusedRecordChange() {
  auto* view = dynamic_cast<TcxGridTableView*>(GetGridView());
  // Having a filter row is enough, focused or not: the editor is then hidden at each change of the
  // focused record, whatever the base would choose.
  if (view && view->GetViewData() && view->GetViewData()->HasFilterRow()) return true;
  return inherited::GetHideEditOnFocusedRecordChange();
}

void TcxGridTableEditingController::InitEdit() {
  inherited::InitEdit();
  if (!IsFilterRowFocused() || !GetEdit()) return;
  TcxCustomEditProperties* properties = GetEdit()->GetActiveProperties();
  // The editor may have been set up read-only for the column's data. A condition has to be typed
  // all the same, so this is lifted for the filter row after the base has prepared the editor.
  properties->SetReadOnly(false);
  // A condition applied on leaving the cell is typed in full: the column's values complete it.
  // Only the editor's own properties take them (shared ones would carry them to every editor).
  auto* view = dynamic_cast<TcxGridTableView*>(GetGridView());
  auto* textProperties = dynamic_cast<TcxCustomTextEditProperties*>(properties);
  if (!view || !textProperties || properties != GetEdit()->GetProperties() || !GetEditingItem() ||
      view->GetFilterRow()->GetApplyChanges() != fracOnCellExit)
    return;
  // The value list is freed when the method ends, on the exception path too. Only its display
  // texts go into the editor's lookup items, so no entry of it is needed later.
  std::unique_ptr<TcxGridFilterValueList, void (*)(TcxGridFilterValueList*)> values(
      orv::grid::NewFilterValueList(GetEditingItem()), [](TcxGridFilterValueList* list) { orv::Free(list); });
  orv::grid::LoadFilterValueList(GetEditingItem(), values.get(), true, true, true);
  TStringList* lookup = textProperties->GetLookupItems();
  // BeginUpdate and EndUpdate must balance. The catch block repeats EndUpdate before rethrowing,
  // since a list left locked would stay so for the life of the editor's properties.
  lookup->BeginUpdate();
  try {
    lookup->Clear();
    for (Integer i = 0; i < values->GetCount(); ++i) lookup->Add(values->GetEntry(i).DisplayText);
  } catch (...) {
    lookup->EndUpdate();
    throw;
  }
  lookup->EndUpdate();
}

void TcxGridTableEditingController::DoEditChanged() {
  inherited::DoEditChanged();
  auto* view = dynamic_cast<TcxGridTableView*>(GetGridView());
  // Typing is applied at each change only in the immediate mode. In the other modes the text waits
  // in the editor. Editing of ordinary records passes through untouched.
  if (!view || !IsFilterRowFocused() || !GetEditingItem() || !GetEdit() ||
      view->GetFilterRow()->GetApplyChanges() != fracImmediately)
    return;
  // The flag holds only for the assignment below and is dropped on both exits. If it stayed set
  // after an exception, CanUpdateEditValue would go on refusing and the editor would no longer
  // follow its item.
  FApplyingImmediateFiltering = true;
  try {
    Variant value;
    GetEdit()->GetEditingValue(value);
    GetEditingItem()->SetEditValue(value);
  } catch (...) {
    FApplyingImmediateFiltering = false;
    throw;
  }
  FApplyingImmediateFiltering = false;
}

void TcxGridTableEditingController::DoEditKeyDown(Word& key, TShiftState shift) {
  auto* view = dynamic_cast<TcxGridTableView*>(GetGridView());
  // With immediate applying Escape takes back what was typed, and so the column's condition.
  if (key == VK_ESCAPE && view && IsFilterRowFocused() && GetEdit() &&
      view->GetFilterRow()->GetApplyChanges() == fracImmediately)
    GetEdit()->Reset();
  // The reset above comes first, while the editor still holds the typed text. The key is passed on
  // unchanged, so the base still does its own Escape handling.
  inherited::DoEditKeyDown(key, shift);
}

// ---- Horizontal position ----

Integer TcxGridTableController::DataWidth() {
  // Without a table view info the width is 0. SetLeftPos then clamps any request to 0.
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  return viewInfo ? viewInfo->DataWidth() : 0;
}

Integer TcxGridTableController::VisibleDataWidth() {
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  if (!viewInfo) return 0;
  TRect client;
  viewInfo->GetClientBounds(client);
  return client.Width();
}

void TcxGridTableController::SetLeftPos(Integer value) {
  // Keeps the position between 0 and the part that does not fit. With data 900 wide and 600
  // visible, 450 becomes 300 and -20 becomes 0. With data 400 wide in 600 the upper limit is -200,
  // and the outer max turns that into 0, so the order of min and max matters.
  value = std::max(0, std::min(value, DataWidth() - VisibleDataWidth()));
  if (value == FLeftPos) return;
  // Old minus new is the distance the content moves on screen: going from 100 to 130 gives -30, so
  // the cells shift 30 to the left.
  const Integer delta = FLeftPos - value;
  FLeftPos = value;
  // A laid-out view moves what it shows and copies the painted pixels along; only the strip
  // that comes into view is laid out and painted anew.
  TcxGridTableView* view = GridView();
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(view);
  // Shifting needs a finished layout that is not being calculated at this moment, and the view's
  // consent for this distance. If any of these fails, LeftPosChanged lays out everything again,
  // which is slower but does not depend on the old cells.
  if (view->CanOffsetHorz() && viewInfo && viewInfo->IsCalculated() && !viewInfo->GetIsCalculating() &&
      view->CanOffset(0, delta, 0))
    view->ScrollRecords(false, delta, 0);
  else
    LeftPosChanged();
  // Reached on both paths, and only when the position really changed, because the method returned
  // earlier for an equal value.
  view->DoLeftPosChanged();
}

void TcxGridTableController::MakeItemVisible(TcxCustomGridTableItem* item) {
  auto* column = dynamic_cast<TcxGridColumn*>(item);
  // Hidden columns and those that do not scroll with the others are left alone, since changing the
  // left position would not bring them into view.
  if (!column || column->GetVisibleIndex() < 0 || !column->CanScroll()) return;
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  TcxGridColumnHeaderViewInfo* cell = viewInfo ? ColumnCell(viewInfo->HeaderViewInfo(), column) : nullptr;
  if (!cell) return;
  TRect area;
  viewInfo->GetClientBounds(area);
  const TRect bounds = cell->GetBounds();
  // The cell bounds are those of the current layout, so corrections are collected in a local value
  // and applied once at the end. With the area 0 to 500, a column at 480 to 560 and a position of
  // 100, the right edge sticks out by 60 and the new position is 160.
  Integer leftPos = FLeftPos;
  if (bounds.Width() >= area.Width()) {
    // Too wide to show whole: it is shown from its left edge, wherever it lay.
    leftPos += bounds.Left - area.Left;
  } else {
    if (bounds.Right > area.Right) leftPos += bounds.Right - area.Right;
    // The left edge is tested where it will lie after the correction above, not where it lies now.
    // A column starting at -40 takes 40 off the position, so 100 becomes 60.
    if (bounds.Left - (leftPos - FLeftPos) < area.Left) leftPos -= area.Left - (bounds.Left - (leftPos - FLeftPos));
  }
  SetLeftPos(leftPos);
}

Boolean TcxGridTableController::CanScrollData(TcxDirection direction) {
  switch (direction) {
    case dirLeft: return FLeftPos > 0;
    // Repeats the clamping of SetLeftPos for one step of 10 and asks whether anything would
    // change. With a limit of 300, a position of 295 can still move to 300, while at 300 the
    // answer is false. The step must stay equal to the one in ScrollData.
    case dirRight: return std::max(0, std::min(FLeftPos + 10, DataWidth() - VisibleDataWidth())) != FLeftPos;
    case dirUp: return GetTopRecordIndex() > 0;
    case dirDown: {
      // One row further is tried out on a local copy. CheckTopRecordIndex corrects it by
      // reference, and if it comes back as the present top row there is no room left to scroll.
      Integer index = GetTopRecordIndex() + 1;
      CheckTopRecordIndex(index);
      return index != GetTopRecordIndex();
    }
    default: return false;
  }
}

// Horizontal steps are 10 pixels, the same as in CanScrollData and in the scroll bar's line step,
// and SetLeftPos clamps them. Vertical steps are single records.
void TcxGridTableController::ScrollData(TcxDirection direction) {
  switch (direction) {
    case dirLeft: SetLeftPos(FLeftPos - 10); break;
    case dirRight: SetLeftPos(FLeftPos + 10); break;
    case dirUp: ScrollRecords(false, 1); break;
    case dirDown: ScrollRecords(true, 1); break;
    default: break;
  }
}

void TcxGridTableController::CheckScrolling(const TPoint& point) {
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  if (!viewInfo) return;
  TRect area;
  viewInfo->GetClientBounds(area);
  // A dragged header lies above the rows: the zones run the view's whole height.
  if (TcxGridSite* site = GetSite()) {
    const TRect siteClient = site->GetClientRect();
    area.Top = siteClient.Top;
    area.Bottom = siteClient.Bottom;
  }
  TcxDirection direction = dirNone;
  // Right edges are exclusive. With an area from 0 to 300 the left zone is 0 to 14 and the right
  // zone 285 to 299. Outside the area the direction becomes dirNone, which ends a scroll that was
  // going on.
  if (IsPointInRect(area, point)) {
    if (point.X < area.Left + kHorzScrollZone)
      direction = dirLeft;
    else if (point.X >= area.Right - kHorzScrollZone)
      direction = dirRight;
  }
  // Set only on a change, so moving the mouse inside the same zone does not set the same direction
  // again.
  if (direction != GetScrollDirection()) SetScrollDirection(direction);
}

TcxDirection TcxGridTableController::GetDragScrollDirection(Integer x, Integer y) {
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  if (!viewInfo) return dirNone;
  const TPoint point{x, y};
  // The vertical zones are tested first, within the records area. In a corner, where both would
  // apply, the view therefore scrolls up or down: 5 pixels from the top and 5 from the left gives
  // dirUp.
  if (TcxCustomGridRecordsViewInfo* records = viewInfo->GetRecordsViewInfo()) {
    TRect area;
    records->GetBounds(area);
    if (IsPointInRect(area, point)) {
      if (y < area.Top + kHorzScrollZone) return dirUp;
      if (y >= area.Bottom - kHorzScrollZone) return dirDown;
    }
  }
  TRect area;
  viewInfo->GetClientBounds(area);
  if (IsPointInRect(area, point)) {
    if (x < area.Left + kHorzScrollZone) return dirLeft;
    if (x >= area.Right - kHorzScrollZone) return dirRight;
  }
  return dirNone;
}

Boolean TcxGridTableController::GetPullFocusingScrollingDirection(Integer x, Integer y, TcxDirection& direction) {
  // The base is asked first and its direction wins. Here the pointer must have left the client
  // area to the left or right, whatever its height, and the right edge itself already counts as
  // outside. Otherwise this method leaves the direction as it came.
  if (inherited::GetPullFocusingScrollingDirection(x, y, direction)) return true;
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  if (!viewInfo) return false;
  TRect area;
  viewInfo->GetClientBounds(area);
  if (x < area.Left)
    direction = dirLeft;
  else if (x >= area.Right)
    direction = dirRight;
  else
    return false;
  return true;
}

// Selecting cells is pulling the mouse over them: cell multi-select needs no option for it.
Boolean TcxGridTableController::SupportsPullFocusing() { return inherited::SupportsPullFocusing() || IsCellMultiSelect(); }

void TcxGridTableController::ScrollPullFocusing(TcxDirection direction) {
  if (direction != dirLeft && direction != dirRight) {
    inherited::ScrollPullFocusing(direction);
    return;
  }
  // Moving the focus can run event handlers that destroy the view, and this controller with it.
  // The link outlives the view and answers null afterwards, so it has to be asked before any
  // member is touched again.
  LinkPtr link(GetGridView()->AddListenerLink());
  TcxGridColumn* prevFocusedColumn = GetFocusedColumn();
  FocusNextItem(GetFocusedItemIndex(), direction == dirRight, false, false);
  if (!link->GetGridView()) return;
  inherited::ScrollPullFocusing(direction);
  // The selected block goes with the focused cell, as the mouse moved over the cells it passes
  // would widen it. Where no cell is left to go to, the mouse passes none: whole rows selected
  // from the indicators stay whole.
  if (link->GetGridView() && GetFocusedColumn() && NeedsCellSelectionUpdate(prevFocusedColumn))
    SelectColumnRange(FCellSelectionAnchor, GetFocusedColumn());
}

void TcxGridTableController::PullFocusingSelect(TcxCustomGridHitTest* hitTest) {
  LinkPtr link(GetGridView()->AddListenerLink());
  // The base moves the focus first, so GetFocusedColumn below is already the column under the
  // mouse. Over a row indicator whole rows are meant and all columns are taken. Over a cell the
  // block runs from the anchor to it.
  inherited::PullFocusingSelect(hitTest);
  if (!link->GetGridView() || !IsCellMultiSelect()) return;
  if (dynamic_cast<TcxGridRowIndicatorHitTest*>(hitTest))
    SelectAllColumns();
  else if (dynamic_cast<TcxGridRecordCellHitTest*>(hitTest) && GetFocusedColumn())
    SelectColumnRange(FCellSelectionAnchor, GetFocusedColumn());
}

void TcxGridTableController::InitScrollBarsParameters() {
  inherited::InitScrollBarsParameters();
  const Integer visible = VisibleDataWidth();
  const Integer data = DataWidth();
  // The range goes to data - 1 with the visible width as the page. With 900 and 600 that is 0 to
  // 899 and a page of 600, so the thumb stops at 899 - 600 + 1 = 300, the same limit as in
  // SetLeftPos. The last two flags aside, nothing is set when all columns fit.
  if (data > visible && visible > 0)
    SetScrollBarInfo(sbHorizontal, 0, data - 1, 10, visible, FLeftPos, true, true);
}

void TcxGridTableController::Scroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (kind == sbVertical) {
    // In grid mode the records go to the thumb where it is let go, not while it is dragged (each
    // step would move the dataset's buffer); elsewhere they follow it as it moves.
    const Boolean gridMode = GetDataController()->IsGridMode();
    if ((code == scTrack && gridMode) || (code == scPosition && !gridMode)) {
      // The ignored code still has to answer a position, so the thumb is given the one that
      // matches the records now shown.
      position = GetScrollBarPos();
      return;
    }
  }
  // When all columns fit there is nothing to move sideways, and the base handles the horizontal
  // bar as well as the vertical one.
  if (kind != sbHorizontal || DataWidth() <= VisibleDataWidth()) {
    inherited::Scroll(kind, code, position);
    return;
  }
  switch (code) {
    case scLineUp: ScrollData(dirLeft); break;
    case scLineDown: ScrollData(dirRight); break;
    case scPageUp: SetLeftPos(FLeftPos - VisibleDataWidth()); break;
    case scPageDown: SetLeftPos(FLeftPos + VisibleDataWidth()); break;
    case scTrack: SetLeftPos(position); break;
    default: break;
  }
  // The clamped position is handed back, so the thumb settles where the view really is and not
  // where it was asked to go. Codes without a case above, such as letting the thumb go, get the
  // same answer.
  position = FLeftPos;
}

// A page down keeps the page's last row in view on top of the next page.
void TcxGridTableController::ScrollPageDown() {
  // Ends early in an empty view, where the top index points to no row. Otherwise, with top row 20
  // and 10 rows visible, the new top is 29, which was the last row of the old page. The minimum of
  // 1 keeps the paging going when a single tall row fills the view.
  if (!GetTableViewData()->IsRowIndexInRange(GetTopRecordIndex())) return;
  SetTopRecordIndex(GetTopRecordIndex() + std::max<Integer>(GetVisibleRecordCount() - 1, 1));
}

// A page up shows the page that ends at the old top row. From the first loaded row, grid mode
// goes a whole page back in the dataset.
void TcxGridTableController::ScrollPageUp() {
  // The step counts the old top row as part of the new page, hence the + 1 in the results: from
  // top 20 with a page of 10 rows the new top is 11 and row 20 ends the page.
  const Integer top = GetTopRecordIndex();
  const Boolean gridMode = GetDataController()->IsGridMode();
  const Integer visible = GetVisibleRecordCount();
  Integer step;
  if (top == 0) {
    if (!gridMode) return;
    step = visible;
  } else {
    step = GetPageRecordCount(top, false);
    // In grid mode a page that stops short at the first loaded row is widened to a full one. From
    // top 3 with 10 visible, the 4 rows at hand become 10 and the new top is -6, an index before
    // the loaded rows that asks for earlier records.
    if (gridMode && step == top + 1 && step < visible) step = visible;
  }
  // A step of 1 means that the old top row fills a page by itself. The formula below would give
  // the same top index again, so the view goes back one row instead.
  if (step == 1) {
    SetTopRecordIndex(top - 1);
  } else if (gridMode) {
    SetTopRecordIndex(top - step + 1);
  } else {
    SetTopRecordIndexValue(top - step + 1);
  }
}

void TcxGridTableController::CheckTopRecordIndex(Integer& index) {
  inherited::CheckTopRecordIndex(index);
}

void TcxGridTableController::CheckCoordinates() {
  inherited::CheckCoordinates();
  // Assigning its own value looks idle but runs the clamping again. If narrower columns or a wider
  // view lowered the limit from 300 to 200, a position of 300 moves to 200. If it still fits,
  // SetLeftPos returns at once.
  SetLeftPos(FLeftPos);
}

// ---- Cell multi-select ----

void TcxGridTableController::ColumnSelectionChanged(TcxGridColumn* column, Boolean selected) {
  // Keeps each column in the list once at most, in the order of selection. Repeated calls with the
  // same state change nothing, which lets the selecting code report a change without knowing
  // whether it was reported before.
  auto it = std::find(FSelectedColumns.begin(), FSelectedColumns.end(), column);
  if (selected && it == FSelectedColumns.end()) FSelectedColumns.push_back(column);
  if (!selected && it != FSelectedColumns.end()) FSelectedColumns.erase(it);
}

void TcxGridTableController::SelectColumnRange(TcxGridColumn* first, TcxGridColumn* last) {
  // Selects the visible columns between two ends, in either order, and deselects the rest. The
  // range is in visible positions, so hidden columns between the ends are left out.
  TcxGridTableView* view = GridView();
  std::vector<TcxGridColumn*> columns;
  for (Integer i = 0; i < view->GetVisibleColumnCount(); ++i) columns.push_back(view->GetVisibleColumn(i));
  if (columns.empty()) return;
  // A missing or hidden first column stands for the first visible one, and a missing or hidden
  // last one for the last. Ends at 3 and 1 are swapped below and give columns 1 to 3.
  Integer from = first ? first->GetVisibleIndex() : 0;
  Integer to = last ? last->GetVisibleIndex() : Integer(columns.size()) - 1;
  if (from < 0) from = 0;
  if (to < 0) to = Integer(columns.size()) - 1;
  if (from > to) std::swap(from, to);
  std::vector<TcxGridColumn*> range(columns.begin() + from, columns.begin() + to + 1);
  // Equal size with every column of the range already selected means the same set. Returning here
  // spares the view an update and a selection event on each mouse move within one cell.
  Boolean same = range.size() == FSelectedColumns.size();
  for (TcxGridColumn* column : range)
    if (!column->GetSelected()) same = false;
  if (same) return;
  view->BeginUpdate();
  orv::TScopeExit unlock{[view] { view->EndUpdate(); }};
  // Goes over all columns and not just the visible ones, so a column hidden after it was selected
  // is deselected too.
  for (Integer i = 0; i < view->GetColumnCount(); ++i) {
    view->GetColumn(i)->SetSelected(false);
    ColumnSelectionChanged(view->GetColumn(i), false);
  }
  for (TcxGridColumn* column : range) {
    column->SetSelected(true);
    ColumnSelectionChanged(column, true);
  }
  // Raised while the view is still locked. The guard above calls EndUpdate when the method
  // returns, so the event comes before the final refresh.
  view->DoSelectionChanged();
}

void TcxGridTableController::ClearColumnSelection() {
  if (FSelectedColumns.empty()) return;
  TcxGridTableView* view = GridView();
  view->BeginUpdate();
  orv::TScopeExit unlock{[view] { view->EndUpdate(); }};
  while (!FSelectedColumns.empty()) {
    // The column is taken off the list before its flag is cleared. The loop thus gets shorter at
    // each turn, and a ColumnSelectionChanged call caused by SetSelected finds nothing more to
    // remove.
    TcxGridColumn* column = FSelectedColumns.back();
    FSelectedColumns.pop_back();
    column->SetSelected(false);
  }
  view->DoSelectionChanged();
}

Boolean TcxGridTableController::NeedsCellSelectionUpdate(TcxGridColumn* prevFocusedColumn) {
  return IsCellMultiSelect() && GetFocusedColumn() != prevFocusedColumn;
}

void TcxGridTableController::UpdateCellSelection(TShiftState shift) {
  // Shift stretches the block from the anchor and leaves the anchor in place. Without it the
  // selection shrinks to the focused record and its focused column, which becomes the new anchor
  // for a later Shift.
  if (shift.Contains(ssShift)) {
    SelectColumnRange(FCellSelectionAnchor, GetFocusedColumn());
  } else {
    // Clears rows and columns together, so it has to come before the focused row is selected again
    // below.
    ClearSelection();
    if (GetFocusedRecordIndex() != -1) GetDataController()->ChangeRowSelection(GetFocusedRecordIndex(), true);
    FCellSelectionAnchor = GetFocusedColumn();
    if (FCellSelectionAnchor) SelectColumnRange(FCellSelectionAnchor, FCellSelectionAnchor);
  }
}

void TcxGridTableController::SelectAll() {
  TcxGridTableView* view = GridView();
  // The lock spans both halves, rows in the base and columns here, so the view refreshes once for
  // the two.
  view->BeginUpdate();
  orv::TScopeExit unlock{[view] { view->EndUpdate(); }};
  inherited::SelectAll();
  SelectAllColumns();
}

void TcxGridTableController::ClearSelection() {
  TcxGridTableView* view = GridView();
  view->BeginUpdate();
  orv::TScopeExit unlock{[view] { view->EndUpdate(); }};
  // The override clears the columns as well, so every caller that clears the selection drops the
  // cell block along with the rows.
  inherited::ClearSelection();
  ClearColumnSelection();
}

void TcxGridTableController::DoRangeSelection(Boolean replace) {
  // The selected cells are the selected rows crossed with the selected columns, one block. Adding
  // a second range of rows to it would apply the same columns there, so the old range is replaced.
  inherited::DoRangeSelection(IsCellMultiSelect() ? true : replace);
}

void TcxGridTableController::DoSingleSelection() {
  inherited::DoSingleSelection();
  if (!IsCellMultiSelect()) return;
  TcxGridColumn* focused = GetFocusedColumn();
  // When the focused column is already the only selected one, neither the anchor nor the selection
  // is touched, and no second selection event is raised.
  if (focused && !(FSelectedColumns.size() == 1 && FSelectedColumns.front() == focused)) {
    FCellSelectionAnchor = focused;
    SelectColumnRange(focused, focused);
  }
}

void TcxGridTableController::MultiSelectKeyDown(Word& key, TShiftState shift) {
  if (!IsCellMultiSelect()) {
    inherited::MultiSelectKeyDown(key, shift);
    return;
  }
  if (shift.Contains(ssShift)) {
    // These calls deal with the rows. When a key also moves the focus to another column, KeyDown
    // brings the selected columns up to date after the base has handled the key.
    SelectFocusedRecordFromAnchor(true);
  } else {
    // The focused record alone, and of its cells the focused one alone, as a click on it leaves.
    SetAnchorToFocusedRecord(true);
  }
}

Boolean TcxGridTableController::CanPostponeRecordSelection(TShiftState shift) {
  return !IsCellMultiSelect() && inherited::CanPostponeRecordSelection(shift);
}

// The filter row takes the focus from a press but never the record selection: the rows selected
// below it stay selected, and Ctrl does not toggle its focus flag.
Boolean TcxGridTableController::CanProcessMultiSelect(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  if (recordHitTest && dynamic_cast<TcxGridFilterRow*>(recordHitTest->HitRecord())) return false;
  // In cell multi-select a press on the focused cell with another button (a right click that
  // opens a menu for the selected cells) keeps the selection.
  if (IsCellMultiSelect() && !shift.Contains(ssLeft))
    if (auto* cellHitTest = dynamic_cast<TcxGridRecordCellHitTest*>(hitTest))
      if (cellHitTest->HitRecord() && cellHitTest->HitRecord() == GetFocusedRecord() &&
          cellHitTest->GetItem() && cellHitTest->GetItem() == GetFocusedItem())
        return false;
  return inherited::CanProcessMultiSelect(hitTest, shift);
}

// Cell multi-select toggles no single row with Ctrl: a Ctrl+click selects the clicked row alone.
Boolean TcxGridTableController::CanToggleSelection() { return !IsCellMultiSelect() && inherited::CanToggleSelection(); }

void TcxGridTableController::SetFocusedItem(TcxCustomGridTableItem* value) {
  inherited::SetFocusedItem(value);
  // The first column to get the focus becomes the anchor, so a first Shift selection starts there.
  // Later focus changes do not move an anchor that is set.
  if (!FCellSelectionAnchor) FCellSelectionAnchor = GetFocusedColumn();
}

// While the form is designed, the clicks that select a column or a summary in the designer, or
// that expand a row, switch a detail tab or open the column list, go to the grid.
Boolean TcxGridTableController::IsDesignHitTest(TcxCustomGridHitTest* hitTest) {
  if (inherited::IsDesignHitTest(hitTest)) return true;
  if (!hitTest) return false;
  if (auto* footerCell = dynamic_cast<TcxGridFooterCellHitTest*>(hitTest)) return footerCell->GetSummaryItem() != nullptr;
  switch (hitTest->GetHitTestCode()) {
    case htTab:
    case htExpandButton:
    case htColumnHeader:
    case htIndicatorHeader:
    case htGroupSummary: return true;
    default: return false;
  }
}

// ---- Header press and click ----

void TcxGridTableController::SetPressedColumn(TcxGridColumn* value) {
  if (FPressedColumn == value) return;
  TcxGridColumn* prev = FPressedColumn;
  FPressedColumn = value;
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  // Only the repainting is skipped here: the new pressed column is stored already. While the
  // layout is being calculated the header cells are not in their final places.
  if (!viewInfo || viewInfo->GetIsCalculating() || !GetSite()) return;
  // Both the column released and the one now pressed are repainted, in the header and in the
  // group-by box, because a grouped column can have a cell in either strip.
  for (TcxGridColumn* column : {prev, value}) {
    if (!column) continue;
    for (TcxGridColumnContainerViewInfo* container :
         {static_cast<TcxGridColumnContainerViewInfo*>(viewInfo->HeaderViewInfo()),
          static_cast<TcxGridColumnContainerViewInfo*>(viewInfo->GroupByBoxViewInfo())})
      if (TcxGridColumnHeaderViewInfo* cell = ColumnCell(container, column)) GetSite()->InvalidateRect(cell->GetBounds(), false);
  }
}

void TcxGridTableController::UngroupAll() {
  TcxGridTableView* view = GridView();
  view->BeginUpdate();
  orv::TScopeExit unlock{[view] { view->EndUpdate(); }};
  // The columns are shown again while the grouped list still names them. After ClearGrouping that
  // list would no longer give them, and columns hidden by grouping would stay hidden.
  for (Integer i = 0; i < view->GetGroupedColumnCount(); ++i) view->GetGroupedColumn(i)->SetVisible(true);
  view->GetDataController()->GetGroups()->ClearGrouping();
}

void TcxGridTableController::DoColumnHeaderClickAction(TcxGridColumn* column, TShiftState shift) {
  // A plain click makes the column the sorted one, Shift adds it to the present sorting, and Ctrl
  // takes it out. With group-by-sorting the leading sorted column becomes the group column as
  // well.
  if (!column || !column->CanSort()) return;
  TcxGridTableView* view = GridView();
  const Boolean groupBySorting = view->GetOptionsCustomize()->GetGroupBySorting();
  TcxCustomDataController* dc = view->GetDataController();
  TCursor prevCursor = Screen->GetCursor();
  Screen->SetCursor(crHourGlass);
  // The cursor comes back after the inner block has ended. The sorting held back by BeginUpdate
  // runs at that block's EndUpdate, so the hourglass is still shown during it.
  orv::TScopeExit restoreCursor{[prevCursor] { Screen->SetCursor(prevCursor); }};
  {
    view->BeginUpdate();
    orv::TScopeExit unlock{[view] { view->EndUpdate(); }};
    if (shift.Contains(ssCtrl)) {
      // Under group-by-sorting the first group column owes its place to the sorting. Taking its
      // sorting away ungroups it, and it must then be shown in the header again.
      if (groupBySorting && column->GetGroupIndex() == 0 && column->CanGroup()) {
        column->SetGroupIndex(-1);
        column->SetVisible(true);
      }
      column->SetSortOrder(soNone);
      if (groupBySorting) {
        // The first sorted column that can be grouped leads the grouping.
        TcxGridColumn* first = nullptr;
        // Picks the lowest sort index among the columns that can be grouped. With A at 2, B at 0
        // but not groupable and C at 1, it picks C.
        for (Integer i = 0; i < view->GetColumnCount(); ++i) {
          TcxGridColumn* sorted = view->GetColumn(i);
          if (sorted->GetSortIndex() >= 0 && sorted->CanGroup() &&
              (!first || sorted->GetSortIndex() < first->GetSortIndex()))
            first = sorted;
        }
        if (first) first->SetGroupIndex(0);
      }
    } else {
      // Read before the sorting is cleared below. Read afterwards, the column's own order would be
      // gone, and each plain click would sort ascending instead of turning the order round.
      const TcxDataSortOrder prevOrder = column->GetSortOrder();
      // A click on a grouped column leaves the other sorting alone and only turns that column's
      // direction.
      if (!shift.Contains(ssShift) && column->GetGroupIndex() == -1) {
        if (groupBySorting && column->CanGroup()) UngroupAll();
        dc->ClearSorting(true);
      }
      // An unsorted or descending column becomes ascending, an ascending one descending.
      column->SetSortOrder(prevOrder == soAscending ? soDescending : soAscending);
      if (groupBySorting && column->GetSortIndex() == 0 && view->GetGroupedColumnCount() == 0 && column->CanGroup())
        column->SetGroupIndex(0);
    }
  }
  InvalidateFocusedRecord();
  DesignerModified();
}

void TcxGridTableController::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  LinkPtr link(GetGridView()->AddListenerLink());
  inherited::MouseDown(button, shift, x, y);
  if (!link->GetGridView()) return;
  // The hit test is taken after the base has handled the press, since focusing a cell can scroll
  // the view and put another cell under the same point.
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(x, y);
  if (IsCellMultiSelect() && button == mbLeft && !shift.Contains(ssDouble)) {
    if (dynamic_cast<TcxGridRowIndicatorHitTest*>(hitTest))
      SelectAllColumns();
    else if (dynamic_cast<TcxGridRecordCellHitTest*>(hitTest))
      SelectColumnRange(shift.Contains(ssShift) ? FCellSelectionAnchor : GetFocusedColumn(), GetFocusedColumn());
  }
}

void TcxGridTableController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  LinkPtr link(GetGridView()->AddListenerLink());
  inherited::MouseUp(button, shift, x, y);
  if (!link->GetGridView()) return;
  TcxGridColumn* pressed = FPressedColumn;
  TcxGridSite* site = GetSite();
  // The release counts as a click only near the point of the press. A real drag has cleared the
  // pressed column in EndDragAndDrop by then, so dropping a header does not also sort by it.
  if (pressed && button == mbLeft && site && site->IsInDragDetectArea(x, y)) DoColumnHeaderClickAction(pressed, shift);
  // The click action can raise events that destroy the view, so the link is asked again before
  // this controller's fields are used.
  if (link->GetGridView()) SetPressedColumn(nullptr);
}

void TcxGridTableController::CancelMouseOperation() {
  inherited::CancelMouseOperation();
  SetPressedColumn(nullptr);
}

void TcxGridTableController::EndDragAndDrop(Boolean accepted) {
  SetPressedColumn(nullptr);
  inherited::EndDragAndDrop(accepted);
}

void TcxGridTableController::CheckCustomizationFormBounds(TRect& rect) {
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  TcxGridSite* site = GetSite();
  if (!viewInfo || !site || !site->HandleAllocated()) return;
  // The form's rectangle is in screen coordinates, so the header's top is converted to them. A
  // form that would begin higher is moved down with its size kept: a top of 80 with the header at
  // 120 moves it by 40.
  const Integer headerTop = site->ClientToScreen(TPoint{0, viewInfo->HeaderViewInfo()->GetBounds().Top}).Y;
  if (rect.Top < headerTop) rect = GetOffsetRect(rect, 0, headerTop - rect.Top);
}

// ---- Scrolling over master rows ----

Boolean TcxGridTableController::NeedsExtraScrollForLastDetail(Boolean force) {
  // An expanded last row can be taller than the view, and its detail then needs one more scroll
  // position beyond the ordinary last one. The checks go from cheap to costly and leave at the
  // first that rules this out. With force set, a view of one visible record is examined too.
  TcxGridTableView* view = GridView();
  TcxGridViewData* data = view->GetViewData();
  const Integer count = data->GetRecordCount();
  if (!view->IsMaster() || count == 0) return false;
  const Integer visible = GetVisibleRecordCount();
  if (!force && visible <= 1) return false;
  // The base's count is used on purpose. This class's override of GetScrollBarRecordCount calls
  // this method, so calling that one here would recurse without end.
  const Integer scrollCount = inherited::GetScrollBarRecordCount() - GetScrollBarOffsetBegin() - GetScrollBarOffsetEnd();
  // Extra room matters only at the ordinary last top position: with 50 scrollable records and 4
  // visible that is 46. With force and a single record the position is not asked for.
  if (GetTopRecordIndex() != scrollCount - visible && !(force && count == 1)) return false;
  auto* row = dynamic_cast<TcxGridMasterDataRow*>(data->GetRow(count - 1));
  if (!row || !row->GetExpanded()) return false;
  auto* rowViewInfo = dynamic_cast<TcxGridMasterDataRowViewInfo*>(row->GetViewInfo());
  if (!rowViewInfo || !rowViewInfo->DetailsShown()) return false;
  TcxGridDetailsSiteViewInfo* site = rowViewInfo->DetailsSiteViewInfo();
  if (!site->ActiveGridViewExists()) return false;
  auto* detail = dynamic_cast<TcxCustomGridTableView*>(site->GetActiveGridView());
  if (!detail || detail->GetTableViewData()->GetRecordCount() == 0) return false;
  // A detail that shows all of its data needs no room beyond what it has.
  if (detail->GetTableController()->IsDataFullyVisible(dirDown)) return false;
  // All three must hold: the row is cut off, so is the detail in it, and the detail may still
  // grow. At its greatest height another scroll step would show nothing more.
  return !rowViewInfo->IsFullyVisible() && !site->GetFullyVisible() && !site->IsMaxDetailHeightReached();
}

Integer TcxGridTableController::GetMaxTopRecordIndex() {
  // Goes together with GetScrollBarRecordCount. Both add one under the same condition, so the
  // scroll bar's range and the highest top index agree: 46 becomes 47 in both.
  return inherited::GetMaxTopRecordIndex() + (NeedsExtraScrollForLastDetail(false) ? 1 : 0);
}

Integer TcxGridTableController::GetScrollBarRecordCount() {
  return inherited::GetScrollBarRecordCount() + (NeedsExtraScrollForLastDetail(false) ? 1 : 0);
}

Boolean TcxGridTableController::IsDataFullyVisible(TcxDirection direction) {
  // The base counts records, and two things it may miss are added: a first row shown in part, and
  // a last detail that still has hidden data. The second is asked with force, so it holds for a
  // view with a single record too.
  if (!inherited::IsDataFullyVisible(direction)) return false;
  TcxGridTableViewInfo* viewInfo = TableViewInfoOf(GridView());
  TcxGridRowsViewInfo* rows = viewInfo ? viewInfo->RowsViewInfo() : nullptr;
  if (rows && !rows->FirstRowFullyVisible()) return false;
  return !NeedsExtraScrollForLastDetail(true);
}

// ---- Keyboard ----

void TcxGridTableController::KeyDown(Word& key, TShiftState shift) {
  TcxGridColumn* prevFocused = GetFocusedColumn();
  // The base sets the key to 0 when it uses it, so the original is kept for the test further down.
  const Word pressed = key;
  LinkPtr link(GetGridView()->AddListenerLink());
  inherited::KeyDown(key, shift);
  if (!link->GetGridView()) return;
  // The keys that move the focus among a record's cells are taken by those moves (so that an open
  // editor does not act on them too), yet they are the ones that widen or reset the column
  // selection: Shift with them selects from the anchor to the newly focused column.
  const Boolean cellMoveKey =
      pressed == VK_LEFT || pressed == VK_RIGHT || pressed == VK_HOME || pressed == VK_END || pressed == VK_TAB;
  // Two conditions meet here: the key was left unused or is one of the cell moves, and the focus
  // did land on another column. A Left at the first cell that moves nothing leaves the selection
  // as it is.
  if ((key != 0 || cellMoveKey) && NeedsCellSelectionUpdate(prevFocused)) UpdateCellSelection(shift);
}

Boolean TcxGridTableController::IsKeyForController(Word key, TShiftState shift) {
  if (inherited::IsKeyForController(key, shift)) return true;
  switch (key) {
    case VK_UP:
    case VK_DOWN: return true;
    case VK_HOME:
    case VK_END: {
      // Home and End belong to the controller unless they have cells to move among, that is, when
      // cells can be selected and the focused record has some.
      TcxCustomGridRecord* record = GetFocusedRecord();
      return !(GridView()->GetOptionsSelection()->GetCellSelect() && record && record->GetHasCells());
    }
    default: return false;
  }
}

void TcxGridTableController::DoKeyDown(Word& key, TShiftState shift) {
  TcxGridTableView* view = GridView();
  switch (key) {
    case VK_PRIOR:
      if (FocusPrevToSpecialRow()) {
        key = 0;
        return;
      }
      // No higher row took the focus although a special row has it, so the focus is at the top
      // already. The key ends here and does not page the records below.
      if (IsSpecialRowFocused()) {
        key = 0;
        return;
      }
      if (GetDataController()->IsGridMode() && GetFocusedRecordIndex() != -1) {
        // As Up: a page back that found no record before the first one goes on to the row above.
        TcxCustomDataController* dc = GetDataController();
        const Integer focused = GetFocusedRecordIndex();
        // In grid mode the same row index can stand for another record once the buffer has moved.
        // The row's ID is kept to tell a page that found nothing from one that brought other
        // records under the same index.
        const Variant focusedID = dc->GetRowID(focused);
        LinkPtr link(GetGridView()->AddListenerLink());
        inherited::DoKeyDown(key, shift);
        if (!link->GetGridView()) return;
        // The row count is tested before the ID is read, as the page back may have left fewer
        // rows. The step to the special row is taken only if index and ID are both unchanged.
        if (GetFocusedRecordIndex() == focused && focused < dc->GetRowCount() &&
            VarIdentical(dc->GetRowID(focused), focusedID) && FocusPrevToSpecialRow())
          key = 0;
        return;
      }
      break;
    case VK_NEXT:
      if (FocusNextFromSpecialRow()) {
        key = 0;
        return;
      }
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      TcxCustomGridRecord* record = GetFocusedRecord();
      // Without a focused cell the move starts in the focused record: Right finds its first cell,
      // Left its last one when the focus cycles.
      if (record && record->GetHasCells() && record->CanFocusCells() &&
          FocusNextCell(key == VK_RIGHT, true, view->GetOptionsBehavior()->GetFocusCellOnCycle())) {
        key = 0;
        return;
      }
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      const Boolean down = key == VK_DOWN;
      if (down ? FocusNextFromSpecialRow() : FocusPrevToSpecialRow()) {
        key = 0;
        return;
      }
      // The record first (it may expand or collapse).
      if (TcxCustomGridRecord* record = GetFocusedRecord()) {
        // The record shows that it used the key by setting it to 0. Otherwise the focus moves on
        // to the neighbouring record.
        record->KeyDown(key, shift);
        if (key == 0) return;
      }
      LinkPtr link(GetGridView()->AddListenerLink());
      // A special row has no record index. From -1 the search begins before the first record, so
      // Down from there reaches index 0.
      const Integer from = IsSpecialRowFocused() ? -1 : GetFocusedRecordIndex();
      // Shift keeps the move inside the view (it widens the selection there).
      const Boolean moved = FocusNextRecord(from, down, false, !shift.Contains(ssShift), !shift.Contains(ssShift));
      if (!link->GetGridView()) return;
      // In grid mode a first record reached by moving is known to be the first only once the step
      // back found none: the row above the records takes the focus then, in this same key.
      if (!moved && !down && GetDataController()->IsGridMode() && !IsSpecialRowFocused() &&
          FocusPrevToSpecialRow()) {
        key = 0;
        return;
      }
      if (moved && IsSpecialRowFocused()) {
        // A record took the focus while a special row still counts as focused, so the filter row
        // is released here.
        if (TcxGridFilterRow* filterRow = view->GetViewData()->GetFilterRow()) filterRow->SetSelected(false);
      }
      key = 0;
      // Painted at once and not when the message queue gets to it, so that each step is seen while
      // the arrow key is held down. During editing the painting is left to its usual time.
      if (!IsEditing() && GetSite() && GetSite()->HandleAllocated()) GetSite()->Update();
      return;
    }
    default: break;
  }
  inherited::DoKeyDown(key, shift);
  // Left and Right that neither a cell move nor the base used scroll the view by one step, for
  // instance when the focused record has no cells.
  if (key == VK_LEFT) {
    ScrollData(dirLeft);
    key = 0;
  } else if (key == VK_RIGHT) {
    ScrollData(dirRight);
    key = 0;
  }
}

// ---- Class factories ----

TcxDragAndDropObjectClass TcxGridTableController::GetColumnHeaderMovingObjectClass() {
  return TcxGridColumnHeaderMovingObject::StaticClass();
}

TcxCustomGridPopupClass TcxGridTableController::GetItemsCustomizationPopupClass() {
  return TcxGridColumnsCustomizationPopup::StaticClass();
}

TClass TcxGridTableController::GetCustomizationFormClass() { return TcxGridTableCustomizationForm::StaticClass(); }

TCustomForm* TcxGridTableController::CreateCustomizationForm() {
  TCustomForm* form = inherited::CreateCustomizationForm();
  if (auto* tableForm = dynamic_cast<TcxCustomGridTableCustomizationForm*>(form)) tableForm->CreateItemsPage();
  return form;
}

void TcxGridTableController::RefreshCustomizationForm() {
  if (auto* form = dynamic_cast<TcxCustomGridTableCustomizationForm*>(GetCustomizationForm())) form->RefreshData();
}

// ==== Moving objects =============================================================================

TcxCustomGridTableController* TcxCustomGridTableMovingObject::TableController() const {
  return static_cast<TcxCustomGridTableController*>(Controller());
}

void TcxCustomGridTableMovingObject::DragAndDrop(const TPoint& point, Boolean& accepted) {
  // The base comes first, with the destination settled by then. The scrolling check follows, so
  // holding an item near the view's edge scrolls it during the drag.
  inherited::DragAndDrop(point, accepted);
  TableController()->CheckScrolling(point);
}

TcxCustomGridTableItemMovingObject::~TcxCustomGridTableItemMovingObject() { FreeAndNil(FDestZone); }

void TcxCustomGridTableItemMovingObject::FindDestination(TcxCustomGridHitTest* hitTest, TcxGridItemContainerKind& kind,
                                                         TcxGridItemContainerZone*& zone) {
  // Knows the customization form only. Overrides call it first and look for their own containers
  // when it answers ckNone. A zone is null unless an override creates one.
  kind = dynamic_cast<TcxGridCustomizationFormHitTest*>(hitTest) ? ckCustomizationForm : ckNone;
  zone = nullptr;
}

void TcxCustomGridTableItemMovingObject::CheckDestinationKind(TcxGridItemContainerKind& kind) {
  // An item that may not be removed cannot be dropped on the form either. One dragged from the
  // form may return to it without this test, since nothing is removed by that.
  if (!IsSourceCustomizationForm() && kind == ckCustomizationForm && !CanRemove()) kind = ckNone;
}

TWinControl* TcxCustomGridTableItemMovingObject::GetSourceListBox() {
  auto* form = dynamic_cast<TcxCustomGridTableCustomizationForm*>(CustomizationForm());
  return form ? form->GetItemsListBox() : nullptr;
}

void TcxCustomGridTableItemMovingObject::PaintSourceItemFromListBox(TcxCanvas* canvas, const TRect& rect, TObject* item) {
  auto* listBox = dynamic_cast<TcxCustomGridItemsListBox*>(GetSourceListBox());
  if (!listBox) return;
  const Integer index = listBox->IndexOfItemObject(item);
  if (index == -1) return;
  canvas->GetBrush()->SetColor(listBox->GetColor());
  canvas->GetFont()->Assign(listBox->GetFont());
  listBox->PaintItem(canvas, rect, false, index);
}

void TcxCustomGridTableItemMovingObject::GetSourceItemBounds(TRect& rect) {
  inherited::GetSourceItemBounds(rect);
  // Bounds found by the base are kept. The list box is asked only for an item dragged from the
  // form, which may have no cell in the view.
  if (rect.Width() > 0 || !IsSourceCustomizationForm()) return;
  auto* listBox = dynamic_cast<TcxCustomGridItemsListBox*>(GetSourceListBox());
  if (!listBox) return;
  const Integer index = listBox->IndexOfItemObject(GetSourceItem());
  if (index == -1) return;
  // The entry's rectangle in the window that shows it: the inner list keeps an edge of its own
  // around its items, which the outer list box's coordinates do not count.
  TcxInnerListBox* inner = listBox->GetInnerListBox();
  const TRect itemRect = inner->ItemRect(index);
  const TPoint topLeft = GetSite()->ScreenToClient(inner->ClientToScreen(TPoint{itemRect.Left, itemRect.Top}));
  rect = TRect{topLeft.X, topLeft.Y, topLeft.X + itemRect.Width(), topLeft.Y + itemRect.Height()};
}

void TcxCustomGridTableItemMovingObject::BeginDragAndDrop() {
  if (auto* form = dynamic_cast<TcxCustomGridTableCustomizationForm*>(CustomizationForm()))
    form->ActivatePage(form->GetItemsPage());
  // Set before the base begins the drag and cleared after the base has ended it in EndDragAndDrop,
  // so the controller knows the moving item for the whole drag.
  TableController()->SetMovingItem(SourceItem());
  inherited::BeginDragAndDrop();
}

void TcxCustomGridTableItemMovingObject::ReplaceDestinationZone(TcxGridItemContainerZone* zone) {
  // Takes over the zone it is given: the zone is either kept in FDestZone, which the destructor
  // frees, or freed here. Equality is asked from both sides, so a zone type that compares more
  // than the other is not taken for the same.
  const Boolean same = (!zone && !FDestZone) || (zone && FDestZone && zone->IsEqual(FDestZone) && FDestZone->IsEqual(zone));
  if (same) {
    orv::Free(zone);
    return;
  }
  // The feedback goes before the zone is replaced, because the arrows are placed from FDestZone.
  // An unchanged zone returned above, so the arrows do not flicker while the mouse stays in it.
  SetFeedbackHidden(true);
  FreeAndNil(FDestZone);
  FDestZone = zone;
}

void TcxCustomGridTableItemMovingObject::DragAndDrop(const TPoint& point, Boolean& accepted) {
  // Works from the point to the drop answer: hit test, destination kind and zone, then the check
  // whether this kind is allowed. The base is called last, with the new destination and the
  // accepted flag in place.
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(point);
  // A point over the open customization form is the form's, whatever lies under it in the view.
  TcxGridCustomizationFormHitTest formHitTest;
  if (CustomizationForm() && Controller()->IsPointInCustomizationForm(GetSite()->ClientToScreen(point)))
    hitTest = &formHitTest;
  TcxGridItemContainerKind kind = ckNone;
  TcxGridItemContainerZone* zone = nullptr;
  FindDestination(hitTest, kind, zone);
  ReplaceDestinationZone(zone);
  CheckDestinationKind(kind);
  if (kind != FDestItemContainerKind) {
    SetFeedbackHidden(true);
    FDestItemContainerKind = kind;
  }
  accepted = FDestItemContainerKind != ckNone;
  inherited::DragAndDrop(point, accepted);
}

void TcxCustomGridTableItemMovingObject::EndDragAndDrop(Boolean accepted) {
  inherited::EndDragAndDrop(accepted);
  TableController()->SetMovingItem(nullptr);
}

// ---- Column header moving ----

TcxGridTableViewInfo* TcxGridColumnHeaderMovingObject::TableViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(ViewInfo());
}

void TcxGridColumnHeaderMovingObject::Init(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  inherited::Init(p, hitTest);
  // Remembers which column is dragged and which strip or form it comes from. CanRemove,
  // IsDropChanging and EndDragAndDrop all decide by that source kind.
  if (auto* columnHitTest = dynamic_cast<TcxCustomGridColumnHitTest*>(hitTest)) {
    SetSourceItem(columnHitTest->GetColumn());
    SetSourceItemContainerKind(columnHitTest->GetHitContainerKind());
  }
}

void TcxGridColumnHeaderMovingObject::FindDestination(TcxCustomGridHitTest* hitTest, TcxGridItemContainerKind& kind,
                                                      TcxGridItemContainerZone*& zone) {
  inherited::FindDestination(hitTest, kind, zone);
  if (kind != ckNone) return;
  TcxGridTableViewInfo* viewInfo = TableViewInfo();
  const TPoint point = hitTest ? hitTest->GetPos() : GetCurMousePos();
  TcxGridGroupByBoxViewInfo* box = viewInfo->GroupByBoxViewInfo();
  Integer index = box ? box->GetInsertionZone(point) : -1;
  if (index != -1) {
    // Over the group-by box with a column that cannot be grouped, the search ends with ckNone. It
    // does not go on to the header, so such a drop is not taken for a header position.
    if (!Column()->CanGroup()) return;
    kind = ckGroupByBox;
    zone = new TcxGridItemContainerZone(index);
    return;
  }
  index = viewInfo->HeaderViewInfo() ? viewInfo->HeaderViewInfo()->GetInsertionZone(point) : -1;
  if (index != -1) {
    kind = ckHeader;
    zone = new TcxGridItemContainerZone(index);
  }
}

Boolean TcxGridColumnHeaderMovingObject::CanRemove() {
  TcxGridColumn* column = Column();
  // Dragging away means ungrouping for a column from the group-by box and hiding for one from the
  // header. Hiding also needs either the open customization form or the column hiding option.
  if (!column->GetVisibleForCustomization()) return false;
  switch (GetSourceItemContainerKind()) {
    case ckGroupByBox: return column->CanGroup();
    case ckHeader:
      return column->CanHide() && (CustomizationForm() != nullptr ||
                                   static_cast<TcxGridTableView*>(GridView())->GetOptionsCustomize()->GetColumnHiding());
    default: return false;
  }
}

Boolean TcxGridColumnHeaderMovingObject::IsDropChanging() {
  TcxGridColumn* column = Column();
  TcxGridItemContainerZone* zone = GetDestZone();
  switch (GetDestItemContainerKind()) {
    case ckHeader: {
      // A hidden or grouped column gets a new place by any drop on the header.
      if (!column->GetVisible() || GetSourceItemContainerKind() == ckGroupByBox) return true;
      const Integer index = zone ? zone->GetItemIndex() : -1;
      // Zones lie between columns, so two of them leave the column where it is. For visible index
      // 2 these are zone 2, just before it, and zone 3, just after it. The group-by box below
      // follows the same rule with the group index.
      return index != column->GetVisibleIndex() && index != column->GetVisibleIndex() + 1;
    }
    case ckGroupByBox: {
      if (column->GetGroupIndex() == -1) return true;
      const Integer index = zone ? zone->GetItemIndex() : -1;
      return index != column->GetGroupIndex() && index != column->GetGroupIndex() + 1;
    }
    default: return false;
  }
}

Boolean TcxGridColumnHeaderMovingObject::AreArrowsVisible() {
  return GetDestZone() != nullptr && (GetDestItemContainerKind() == ckHeader || GetDestItemContainerKind() == ckGroupByBox) &&
         IsDropChanging();
}

void TcxGridColumnHeaderMovingObject::GetArrowAreaBounds(TRect& rect) {
  inherited::GetArrowAreaBounds(rect);
  TRect client;
  TableViewInfo()->GetClientBounds(client);
  // Limits the arrows to the client area, so that a column scrolled partly out of view does not
  // draw them outside it.
  rect.Left = std::max(rect.Left, client.Left);
  rect.Right = std::min(rect.Right, client.Right);
}

void TcxGridColumnHeaderMovingObject::GetArrowsClientRect(TcxArrowPlace place, TRect& rect) {
  // Gives a rectangle of no width, a vertical line at the drop position. Without a destination
  // zone it stays empty. An index past the last cell is placed at the right edge of the last cell,
  // since there is no cell of its own to measure.
  rect = TRect{};
  TcxGridItemContainerZone* zone = GetDestZone();
  if (!zone) return;
  TcxGridTableViewInfo* viewInfo = TableViewInfo();
  const Integer index = zone->GetItemIndex();
  if (GetDestItemContainerKind() == ckHeader) {
    TcxGridHeaderViewInfo* header = viewInfo->HeaderViewInfo();
    if (header->Count() == 0) {
      rect = header->GetBounds();
      rect.Right = rect.Left;
    } else if (index < header->Count()) {
      rect = header->Item(index)->GetBounds();
      rect.Right = rect.Left;
    } else {
      rect = header->Item(header->Count() - 1)->GetBounds();
      rect.Left = rect.Right;
    }
    return;
  }
  TcxGridGroupByBoxViewInfo* box = viewInfo->GroupByBoxViewInfo();
  if (box->Count() == 0) {
    // With no header in the box to measure from, the line is set 6 in from the left and 8 from the
    // top and bottom of the box.
    rect = box->GetBounds();
    rect.Left += 6;
    rect.Right = rect.Left;
    rect.Top += 8;
    rect.Bottom -= 8;
  } else if (index >= box->Count()) {
    rect = box->Item(box->Count() - 1)->GetBounds();
    rect.Left = rect.Right + 2;
    rect.Right = rect.Left;
  } else {
    rect = box->Item(index)->GetBounds();
    rect.Left -= 2;
    rect.Right = rect.Left;
    // Before any header but the first, the line is raised by a quarter of the item height, halved
    // twice in whole numbers: a height of 20 gives 5, and 21 gives 5 as well.
    if (index > 0) rect = GetOffsetRect(rect, 0, -(box->ItemHeight() / 2) / 2);
  }
}

TcxCustomGridCellViewInfo* TcxGridColumnHeaderMovingObject::GetSourceItemViewInfo() {
  TcxGridTableViewInfo* viewInfo = TableViewInfo();
  switch (GetSourceItemContainerKind()) {
    case ckHeader: return ColumnCell(viewInfo->HeaderViewInfo(), Column());
    case ckGroupByBox: return ColumnCell(viewInfo->GroupByBoxViewInfo(), Column());
    default: return nullptr;
  }
}

void TcxGridColumnHeaderMovingObject::EndDragAndDrop(Boolean accepted) {
  TcxGridColumn* column = Column();
  TcxGridTableView* view = static_cast<TcxGridTableView*>(GridView());
  // Everything that describes the drop is read into locals before the base ends the drag. The code
  // below works from these copies and not from the drag's state, which may have changed by then.
  const Integer prevGroupIndex = column->GetGroupIndex();
  // `accepted` tells a drop from a cancelled drag; where the drop lands is the object's state.
  const Boolean changing = accepted && IsDropChanging();
  const Boolean removing = accepted && GetSourceItemContainerKind() != ckCustomizationForm &&
                           (GetDestItemContainerKind() == ckNone || GetDestItemContainerKind() == ckCustomizationForm) &&
                           CanRemove();
  const TcxGridItemContainerKind destKind = GetDestItemContainerKind();
  const Integer zoneIndex = GetDestZone() ? GetDestZone()->GetItemIndex() : -1;
  const TcxGridItemContainerKind sourceKind = GetSourceItemContainerKind();
  const Boolean formOpen = CustomizationForm() != nullptr;
  inherited::EndDragAndDrop(accepted);
  Boolean changed = false;
  TcxCustomGrid* grid = view->GetControlGrid();
  // The lock is on the whole grid and ends with the inner block. Order, grouping and visibility
  // thus change together, and the events after the block see the finished result.
  if (grid) grid->BeginUpdate();
  {
    orv::TScopeExit unlock{[grid] {
      if (grid) grid->EndUpdate();
    }};
    if (changing && destKind == ckHeader) {
      Integer index;
      if (zoneIndex >= 0 && zoneIndex < view->GetVisibleColumnCount()) {
        index = view->GetVisibleColumn(zoneIndex)->GetIndex();
        // The zone counts visible columns while SetIndex counts all, so the index is taken from
        // the column at that zone. Taking the dragged column out moves later ones down by one:
        // with A B C D, dropping A before D gives 3, corrected to 2, and the result is B C A D.
        if (column->GetIndex() < index) --index;
      } else {
        // Dropped after the last visible column, it goes behind all columns, hidden ones included.
        index = view->GetColumnCount() - 1;
      }
      column->SetIndex(index);
      if (sourceKind == ckGroupByBox && column->CanGroup()) column->ChangeGroupIndex(-1);
      column->SetVisible(true);
      changed = true;
    } else if (changing && destKind == ckGroupByBox) {
      Integer index = zoneIndex;
      // The same correction among the group columns: a column at group index 0 dropped at zone 2
      // goes to 1, as the ones after it move up when it leaves.
      if (column->GetGroupIndex() != -1 && column->GetGroupIndex() < index) --index;
      column->ChangeGroupIndex(index, true);
      changed = true;
    } else if (removing) {
      if (sourceKind == ckHeader) {
        if (column->CanHide()) column->SetVisible(false);
      } else if (sourceKind == ckGroupByBox) {
        // A column dragged out of the box goes back to the header unless dropping it also means
        // hiding it. That is so when it lands on the form, when the form is open, or when the
        // column may be hidden by dragging.
        const Boolean restore = !(destKind == ckCustomizationForm ||
                                  (view->GetOptionsCustomize()->GetColumnHiding() && column->CanHide()) || formOpen);
        column->ChangeGroupIndex(-1, restore);
      }
      changed = true;
    }
  }
  if (column->GetGroupIndex() != prevGroupIndex) static_cast<TcxGridTableController*>(Controller())->DesignerModified();
  if (changed) view->DoColumnPosChanged(column);
}

// ==== Sizing =====================================================================================

void TcxCustomGridSizingObject::Init(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  inherited::Init(p, hitTest);
  // The destination starts at the press point, so the size does not change until the mouse moves.
  FDestPointX = p.X;
  FDestPointY = p.Y;
}

Integer TcxCustomGridSizingObject::GetDeltaSize() {
  // Signed distance from the start along the sizing axis: a press at 200 dragged to 230 gives 30,
  // dragged to 180 gives -20.
  return IsHorizontalSizing() ? FDestPointX - GetDragStartPoint().X : FDestPointY - GetDragStartPoint().Y;
}

void TcxCustomGridSizingObject::GetHorzSizingMarkBounds(TRect& rect) {
  TRect item;
  GetSizingItemBounds(item);
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(ViewInfo());
  // The mark's right edge is where the column would end. With the item at 100, a size of 150 and a
  // mark 2 wide, it covers 248 to 250.
  rect.Right = item.Left + GetCurrentSize();
  rect.Left = rect.Right - GetSizingMarkWidth();
  rect.Top = item.Top;
  rect.Bottom = ViewInfo()->GetBounds().Bottom;
  if (viewInfo) {
    TRect bounds;
    viewInfo->GetClientBounds(bounds);
    // The mark reaches down to the end of the client area but never ends above its own top.
    rect.Bottom = std::max(rect.Top, bounds.Bottom);
  }
}

void TcxCustomGridSizingObject::GetVertSizingMarkBounds(TRect& rect) {
  TRect item;
  GetSizingItemBounds(item);
  const TRect bounds = ViewInfo()->GetBounds();
  rect.Left = bounds.Left;
  rect.Right = bounds.Right;
  rect.Bottom = item.Top + GetCurrentSize();
  rect.Top = rect.Bottom - GetSizingMarkWidth();
}

void TcxCustomGridSizingObject::GetSizingMarkBounds(TRect& rect) {
  if (IsHorizontalSizing())
    GetHorzSizingMarkBounds(rect);
  else
    GetVertSizingMarkBounds(rect);
}

void TcxCustomGridSizingObject::InvertMark() {
  TcxGridSite* site = GetSite();
  if (!site || !site->HandleAllocated()) return;
  HDC dc = GetDC(site->GetHandle());
  const RECT r{FMarkBounds.Left, FMarkBounds.Top, FMarkBounds.Right, FMarkBounds.Bottom};
  // Inverting the same rectangle twice restores the pixels, so one call both draws and removes the
  // mark. This holds only while FMarkBounds stays the same between the two calls.
  InvertRect(dc, &r);
  ReleaseDC(site->GetHandle(), dc);
}

void TcxCustomGridSizingObject::FeedbackStateChanged() {
  inherited::FeedbackStateChanged();
  const Boolean show = !GetFeedbackHidden();
  // FMarkDrawn pairs the inversions. A second call for the same state would wipe a visible mark or
  // leave a stray one.
  if (show == FMarkDrawn) return;
  // Bounds are calculated for showing only. Hiding inverts the stored rectangle, since the size
  // may have changed since the mark was drawn.
  if (show) GetSizingMarkBounds(FMarkBounds);
  InvertMark();
  FMarkDrawn = show;
}

void TcxCustomGridSizingObject::HideFeedbackBeforePaint() {
  // The paint draws over the mark: it is drawn anew afterwards.
  FMarkDrawn = false;
}

void TcxCustomGridSizingObject::DrawFeedbackAfterPaint() {
  // Only a mark that should be visible and was lost to the paint is drawn again.
  if (GetFeedbackHidden() || FMarkDrawn) return;
  GetSizingMarkBounds(FMarkBounds);
  InvertMark();
  FMarkDrawn = true;
}

void TcxCustomGridSizingObject::BeginDragAndDrop() { inherited::BeginDragAndDrop(); }

void TcxCustomGridSizingObject::DragAndDrop(const TPoint& point, Boolean& accepted) {
  const Integer prev = IsHorizontalSizing() ? FDestPointX : FDestPointY;
  const Integer next = IsHorizontalSizing() ? point.X : point.Y;
  if (next != prev) {
    // The mark is removed before the destination point changes. Movement across the sizing axis
    // does not touch it.
    SetFeedbackHidden(true);
    if (IsHorizontalSizing())
      FDestPointX = point.X;
    else
      FDestPointY = point.Y;
  }
  // Any point is a valid end for sizing. The limits are applied to the size itself in
  // GetCurrentSize.
  accepted = true;
  inherited::DragAndDrop(point, accepted);
}

void TcxCustomGridSizingObject::EndDragAndDrop(Boolean accepted) { inherited::EndDragAndDrop(accepted); }

TCursor TcxCustomGridSizingObject::GetDragAndDropCursor(Boolean accepted) {
  return IsHorizontalSizing() ? crcxGridHorzSize : crcxGridVertSize;
}

// ---- Columns ----

void TcxCustomGridColumnSizingObject::Init(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  inherited::Init(p, hitTest);
  if (auto* columnHitTest = dynamic_cast<TcxCustomGridColumnHitTest*>(hitTest))
    FColumn = static_cast<TcxGridColumn*>(columnHitTest->GetColumn());
}

TcxGridColumnHeaderViewInfo* TcxCustomGridColumnSizingObject::HeaderCell() const {
  // The cell is looked up at each call and not kept, because a new layout during the drag can
  // replace it. Without one the callers use an empty rectangle or a size of 0.
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(ViewInfo());
  return viewInfo ? ColumnCell(viewInfo->HeaderViewInfo(), FColumn) : nullptr;
}

// The header's own bounds: a header that reaches over its left neighbour's border line (a look
// without left header borders) starts where its column starts, not over that line.
void TcxCustomGridColumnSizingObject::GetSizingItemBounds(TRect& rect) {
  TcxGridColumnHeaderViewInfo* cell = HeaderCell();
  rect = cell ? cell->GetBounds() : TRect{};
  if (cell) rect.Left += cell->AdditionalWidthAtLeft();
}

void TcxGridColumnHorzSizingObject::Init(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  inherited::Init(p, hitTest);
  TcxGridColumnHeaderViewInfo* cell = HeaderCell();
  SetStartSize(cell ? cell->WidthValue() : 0);
}

Integer TcxGridColumnHorzSizingObject::GetCurrentSize() {
  Integer size = inherited::GetCurrentSize();
  // CheckWidth corrects the size by reference, so the mark follows the limits too and shows the
  // width that the drop will set.
  if (TcxGridColumnHeaderViewInfo* cell = HeaderCell()) cell->CheckWidth(size);
  return size;
}

void TcxGridColumnHorzSizingObject::EndDragAndDrop(Boolean accepted) {
  // Read before the base ends the drag, because the size depends on the drag's start and
  // destination points. A size equal to the start size leaves the column alone and raises no
  // event.
  const Integer size = GetCurrentSize();
  inherited::EndDragAndDrop(accepted);
  TcxGridColumn* column = Column();
  if (!accepted || !column || size == GetStartSize()) return;
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(ViewInfo());
  // The first column's header also spans the group rows' level indents.
  Integer width = size;
  // With a header sized to 180 and indents of 20, the column itself gets 160.
  if (viewInfo && column->IsFirst()) width -= viewInfo->GetLevelIndentsWidth();
  column->ForceWidth(width);
  static_cast<TcxGridTableView*>(GridView())->DoColumnSizeChanged(column);
}

// ---- Rows ----

void TcxGridRowSizingObject::Init(const TPoint& p, TcxCustomGridHitTest* hitTest) {
  inherited::Init(p, hitTest);
  auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  TcxCustomGridRecord* record = recordHitTest ? recordHitTest->HitRecord() : nullptr;
  // The index is kept and not the record, so Row can find the record again after the rows were
  // rebuilt. A press on no record leaves -1, and then there is no row to size.
  FRowIndex = record ? record->GetIndex() : -1;
  TcxCustomGridRowViewInfo* row = RowViewInfo();
  SetStartSize(row ? row->GetHeightForSizing() : 0);
}

TcxCustomGridRecord* TcxGridRowSizingObject::Row() const {
  auto* view = static_cast<TcxCustomGridTableView*>(GridView());
  // Null for no row or no view data. RowViewInfo passes the null on, and the sizing methods then
  // work with empty bounds and change no height.
  return FRowIndex == -1 || !view->GetTableViewData() ? nullptr : view->GetTableViewData()->CheckedRecordAt(FRowIndex);
}

TcxCustomGridRowViewInfo* TcxGridRowSizingObject::RowViewInfo() const {
  TcxCustomGridRecord* record = Row();
  return record ? dynamic_cast<TcxCustomGridRowViewInfo*>(record->GetViewInfo()) : nullptr;
}

void TcxGridRowSizingObject::GetSizingItemBounds(TRect& rect) {
  TcxCustomGridRowViewInfo* row = RowViewInfo();
  rect = row ? row->GetBounds() : TRect{};
}

Integer TcxGridRowSizingObject::GetCurrentSize() {
  Integer size = inherited::GetCurrentSize();
  if (TcxCustomGridRowViewInfo* row = RowViewInfo()) row->CheckHeight(size);
  return size;
}

void TcxGridRowSizingObject::EndDragAndDrop(Boolean accepted) {
  // Taken while the drag's points still stand. The row is looked up again afterwards, as ending
  // the drag may have changed the layout.
  const Integer size = GetCurrentSize();
  inherited::EndDragAndDrop(accepted);
  if (!accepted || size == GetStartSize()) return;
  if (TcxCustomGridRowViewInfo* row = RowViewInfo()) row->SetHeightBySizing(size);
}

// ==== Drag opening of a master row's detail tab ==================================================

TcxGridDragOpenInfoMasterDataRowTab::TcxGridDragOpenInfoMasterDataRowTab(TcxGridLevel* level,
                                                                         TcxGridMasterDataRow* gridRow)
    : TcxGridDragOpenInfoTab(level), FPlace(gridRow) {}

Boolean TcxGridDragOpenInfoMasterDataRowTab::IsSameTarget(TcxCustomGridDragOpenInfo* info) {
  // The cast is reached only after the base has accepted the other object as the same target. The
  // place is compared on top of that, since the same level shows as a tab under many master rows.
  return inherited::IsSameTarget(info) &&
         static_cast<TcxGridDragOpenInfoMasterDataRowTab*>(info)->FPlace.IsSamePlace(FPlace);
}

TcxGridMasterDataRow* TcxGridDragOpenInfoMasterDataRowTab::GetGridRow() const {
  // The row is searched for by its place each time, because rows can be rebuilt while the drag
  // waits over the tab. A place that no longer leads to a master row gives null, and Open then
  // does nothing.
  return dynamic_cast<TcxGridMasterDataRow*>(FPlace.Find());
}

void TcxGridDragOpenInfoMasterDataRowTab::Open() {
  if (TcxGridMasterDataRow* row = GetGridRow()) row->SetActiveDetailIndex(GetLevel()->GetIndex());
}

TcxCustomGridDragOpenInfo* TcxGridTableController::GetDragOpenInfo(TcxCustomGridHitTest* hitTest) {
  // A detail tab qualifies only when its owner is a master row and it has a level. The caller gets
  // a new object for it. Anything else is left to the base.
  if (auto* tab = dynamic_cast<TcxGridDetailsSiteTabHitTest*>(hitTest))
    if (auto* row = dynamic_cast<TcxGridMasterDataRow*>(tab->GetOwner()))
      if (tab->GetLevel()) return new TcxGridDragOpenInfoMasterDataRowTab(tab->GetLevel(), row);
  return inherited::GetDragOpenInfo(hitTest);
}
