// In-place editing of a table view's cells: the editing controller with its one editor over the
// focused cell, the items' edit values, and the view's editing and cell events.
#include <algorithm>
#include <memory>

#include "components/data/cxCustomData.h"
#include "components/foundation/cxControls.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableView.h"
#include "components/grid/cxGridLevel.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Opens, fills, places and closes a single editor over the focused cell, and passes the editor's
// events on to the view's handlers. An opening request reaches SetEditingItem or PrepareEdit,
// which settle the item, take an editor from the edit list, and hook it up in InitEdit; the Show
// methods then activate it. The value goes from the data controller through the item into the
// editor, and WriteEditValue takes it back. HideEdit undoes the setup, writing the value first
// when asked to accept. Flags for setting, preparing, hiding and initiating guard these paths,
// because focus changes, painting and data changes can call back into them.
template <class T>
using Owned = std::unique_ptr<T, orv::FreeDeleter>;

// Sets a flag for a scope and clears it on the way out, also when the work raises.
struct TFlagHold {
  Boolean& Flag;
  explicit TFlagHold(Boolean& flag) : Flag(flag) { Flag = true; }
  // The flag is cleared, not put back to its former value, so two holds on one flag must not nest:
  // the inner one would clear it while the outer still runs. The methods here test the flag and
  // return before they take a hold.
  ~TFlagHold() { Flag = false; }
};

// The item's kept editor state for `edit`; state another kind of editor left (properties that
// differ per record) is dropped first, for the editor to make its own.
TcxCustomEditData*& EditDataFor(TcxCustomGridTableItem* item, TcxCustomEdit* edit) {
  // A reference to the item's own slot is returned, so what Activate is handed is the item's
  // pointer itself and not a copy of it.
  TcxCustomEditData*& data = item->GetEditDataRef();
  // The class must match exactly; state of a derived or base class is dropped as well.
  if (data && data->ClassType() != TClass(edit->GetEditDataClass())) FreeAndNil(data);
  return data;
}

}  // namespace

// ==== Records ===================================================================================

orv::ClassOf<TcxCustomGridRecordViewInfo> TcxCustomGridRecord::GetViewInfoClass() {
  return orv::ClassOf<TcxCustomGridRecordViewInfo>();
}

TcxCustomGridViewInfoCacheItemClass TcxCustomGridRecord::GetViewInfoCacheItemClass() {
  return TcxCustomGridTableViewInfoCacheItem::StaticClass();
}

// ==== Items =====================================================================================

void TcxCustomGridTableItem::RemoveCell(TcxGridTableDataCellViewInfo* cell) {
  // Drops each entry equal to the cell and keeps the others in order; a cell that is not listed
  // changes nothing.
  FCells.erase(std::remove(FCells.begin(), FCells.end(), cell), FCells.end());
}

// Null is an ordinary answer here: there may be no focused record, the record may have no cells,
// or it may not be laid out at the moment. Callers have to test for it.
TcxGridTableDataCellViewInfo* TcxCustomGridTableItem::GetFocusedCellViewInfo() {
  TcxCustomGridTableController* controller = GetController();
  TcxCustomGridRecord* record = controller ? controller->GetFocusedRecord() : nullptr;
  if (!record || !record->GetHasCells() || !record->GetViewInfo()) return nullptr;
  auto* recordViewInfo = dynamic_cast<TcxCustomGridRecordViewInfo*>(record->GetViewInfo());
  return recordViewInfo ? recordViewInfo->GetCellViewInfoByItem(this) : nullptr;
}

// True means the focused cell sticks out of the client area, so an editor would not fit over it.
// With a client area from 0 to 200, a cell from 180 to 240 gives true, and so does one wholly
// outside, while one ending exactly at 200 gives false. An item that cannot scroll, or a cell with
// no view info, also gives false.
Boolean TcxCustomGridTableItem::IsFocusedCellViewInfoPartVisible() {
  if (!CanScroll()) return false;
  TcxGridTableDataCellViewInfo* cell = GetFocusedCellViewInfo();
  if (!cell || !FGridView->GetViewInfo()) return false;
  TRect client;
  FGridView->GetViewInfo()->GetClientBounds(client);
  const TRect& bounds = cell->GetBounds();
  return bounds.Left < client.Left || bounds.Top < client.Top || bounds.Right > client.Right ||
         bounds.Bottom > client.Bottom;
}

// While this item is edited the open editor's active properties count, since they can differ from
// the item's own, for instance when a repository item is shown through an editor kept for other
// properties.
TcxCustomEditProperties* TcxCustomGridTableItem::GetEditingProperties() {
  TcxCustomGridTableController* controller = GetController();
  if (controller && IsEditing())
    if (TcxCustomEdit* edit = controller->GetEditingController()->GetEdit()) return edit->GetActiveProperties();
  return GetPropertiesForEdit();
}

void TcxCustomGridTableItem::GetEditValue(Variant& value) {
  TcxCustomGridTableController* controller = GetController();
  // With no focused record there is nothing to read, and the caller gets an empty Variant in place
  // of whatever it passed in.
  if (!controller || !controller->GetFocusedRecord()) {
    value = Variant();
    return;
  }
  value = GetDataController()->GetEditValue(FIndex, EditValueSource());
}

void TcxCustomGridTableItem::SetEditValue(const Variant& value) {
  // Uses the same value source as GetEditValue, so a value is written back in the form in which it
  // was read. That source depends on whether the item is being edited, so writing an editor's
  // value has to come before the editing item is cleared.
  GetDataController()->SetEditValue(FIndex, value, EditValueSource());
}

TcxDataEditValueSource TcxCustomGridTableItem::EditValueSource() {
  // The editor's own exchange: its value, its text, or a lookup's key values.
  TcxCustomEditProperties* properties = GetEditingProperties();
  // The exchange mode is cast straight to the data controller's enumeration, so the two must keep
  // matching numeric values. Without properties the plain value is exchanged.
  return properties ? TcxDataEditValueSource(properties->GetValueExchangeMode(true)) : evsValue;
}

// More than a question: it calls EditItem on the data controller, so it belongs at the point where
// editing really begins and not in code that merely wants to know.
Boolean TcxCustomGridTableItem::CanInitEditing() { return GetDataController()->EditItem(FIndex); }

Boolean TcxCustomGridTableItem::IsEditing() {
  TcxCustomGridTableController* controller = GetController();
  return controller && controller->GetEditingItem() == this;
}

// Asking for true is a request that may be turned down, so read IsEditing afterwards. Asking for
// false on an item that is not being edited leaves another item's editor alone.
void TcxCustomGridTableItem::SetItemEditing(Boolean value) {
  TcxCustomGridTableController* controller = GetController();
  if (!controller) return;
  if (value)
    controller->GetEditingController()->SetEditingItem(this);
  else if (IsEditing())
    controller->GetEditingController()->SetEditingItem(nullptr);
}

// ==== Table view: editing and cell events =======================================================

TcxCustomGridTableViewInfo* TcxCustomGridTableView::GetTableViewInfo() const {
  return dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
}

void TcxCustomGridTableView::SetFilterBox(TcxGridFilterBox* value) { GetFilterBox()->Assign(value); }

TcxGridFilterBoxClass TcxCustomGridTableView::GetFilterBoxClass() { return TcxGridFilterBox::StaticClass(); }

TcxCustomGridPainterClass TcxCustomGridTableView::GetPainterClass() {
  return TcxCustomGridTablePainter::StaticClass();
}

TcxCustomGridViewInfoCacheClass TcxCustomGridTableView::GetViewInfoCacheClass() {
  return TcxCustomGridTableViewInfoCache::StaticClass();
}

Boolean TcxCustomGridTableView::IsRecordPartVisible(TcxCustomGridPartViewInfo* part) {
  TcxCustomGrid* grid = GetControlGrid();
  // Nothing counts as visible while the grid's updates are locked; a part must also have a height
  // above zero, not just its visible flag.
  if ((grid && grid->IsUpdateLocked()) || !IsVisible() || !part) return false;
  return part->GetVisible() && part->GetPartHeight() > 0;
}

Boolean TcxCustomGridTableView::ShowItemEditor(Integer index) {
  if (index < 0 || index >= GetItemCount()) return false;
  TcxCustomGridTableItem* item = GetItem(index);
  item->SetItemEditing(true);
  // The result is read back because the item, an OnEditing handler or a grid without the focus can
  // refuse the editor.
  return item->IsEditing();
}

// Gives the index of the first visible child level, so a hidden first child is passed over for the
// second. The result is -1 when the view has no such level or all children are hidden.
Integer TcxCustomGridTableView::GetDefaultActiveDetailIndex() {
  auto* level = dynamic_cast<TcxGridLevel*>(GetLevel());
  if (!level) return -1;
  for (Integer i = 0; i < level->GetCount(); ++i)
    if (level->GetItem(i)->GetVisible()) return level->GetItem(i)->GetIndex();
  return -1;
}

void TcxCustomGridTableView::ScrollRecords(Boolean byRows, Integer dx, Integer dy) {
  TcxCustomGridTableViewInfo* viewInfo = GetTableViewInfo();
  if (!viewInfo) return;
  // Scrolling by rows puts dy in the first argument and ignores dx: a dy of 3 becomes Offset(3, 0,
  // 0). Otherwise both distances go in the last two arguments, and a dx of 10 with a dy of 0
  // becomes Offset(0, 10, 0). The view info is moved before the painter scrolls, as the painter is
  // given the resulting items offset.
  viewInfo->Offset(byRows ? dy : 0, byRows ? 0 : dx, byRows ? 0 : dy);
  auto* painter = dynamic_cast<TcxCustomGridTablePainter*>(GetPainter());
  if (!painter) return;
  if (byRows && viewInfo->GetRecordsViewInfo())
    painter->Scroll(viewInfo->GetRecordsViewInfo()->GetItemsOffset(), 0, 0);
  else
    painter->Scroll(0, dx, dy);
}

void TcxCustomGridTableView::PostEditingValue() {
  // Writes a modified value to the data but leaves the editor open; an unmodified editor writes
  // nothing.
  if (TcxGridEditingController* editing = GetTableController()->FindEditingController()) editing->WriteEditValue();
}

void TcxCustomGridTableView::GroupingChanging() {
  for (TcxCustomGridTableItem* item : FItems) item->SaveActuallyVisible();
}

void TcxCustomGridTableView::ItemValueTypeClassChanged(Integer index) {
  if (index >= 0 && index < GetItemCount()) GetItem(index)->ValueTypeClassChanged();
}

void TcxCustomGridTableView::SearchChanged() {
  TcxCustomGridTableViewInfo* viewInfo = GetTableViewInfo();
  if (!viewInfo || !viewInfo->GetRecordsViewInfo()) return;
  TcxCustomGridRecordsViewInfo* records = viewInfo->GetRecordsViewInfo();
  records->BeforeOffset();
  // The focused record is repainted below even when no cell is found here, so a search that no
  // longer matches still updates it.
  if (TcxGridTableDataCellViewInfo* cell = records->GetIncSearchingCellViewInfo()) cell->InvalidateCell(true);
  TcxCustomGridTableController* controller = GetTableController();
  if (TcxCustomGridRecord* record = controller->GetFocusedRecord()) record->Invalidate();
}

Boolean TcxCustomGridTableView::DoCellClick(TcxGridTableDataCellViewInfo* cell, TMouseButton button,
                                            TShiftState shift) {
  Boolean handled = false;
  if (FOnCellClick) FOnCellClick(this, cell, button, shift, handled);
  return handled;
}

Boolean TcxCustomGridTableView::DoCellDblClick(TcxGridTableDataCellViewInfo* cell, TMouseButton button,
                                               TShiftState shift) {
  Boolean handled = false;
  if (FOnCellDblClick) FOnCellDblClick(this, cell, button, shift, handled);
  return handled;
}

Boolean TcxCustomGridTableView::DoEditing(TcxCustomGridTableItem* item) {
  // Editing is allowed unless a handler clears the flag. SetEditingItem asks this before it moves
  // the focus or closes the former editor, so a refusal leaves both as they were.
  Boolean allow = true;
  if (FOnEditing) FOnEditing(this, item, allow);
  return allow;
}

void TcxCustomGridTableView::DoCustomDrawCell(TcxCanvas* canvas, TcxGridTableDataCellViewInfo* viewInfo,
                                              Boolean& done) {
  if (FOnCustomDrawCell) FOnCustomDrawCell(this, canvas, viewInfo, done);
}

void TcxCustomGridTableView::DoCustomDrawPartBackground(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo,
                                                        Boolean& done) {
  if (FOnCustomDrawPartBackground) FOnCustomDrawPartBackground(this, canvas, viewInfo, done);
}

void TcxCustomGridTableView::DoEditChanged(TcxCustomGridTableItem* item) {
  if (FOnEditChanged) FOnEditChanged(this, item);
}

void TcxCustomGridTableView::DoEditKeyDown(TcxCustomGridTableItem* item, TcxCustomEdit* edit, Word& key,
                                           TShiftState shift) {
  if (FOnEditKeyDown) FOnEditKeyDown(this, item, edit, key, shift);
}

void TcxCustomGridTableView::DoEditKeyPress(TcxCustomGridTableItem* item, TcxCustomEdit* edit, char& key) {
  if (FOnEditKeyPress) FOnEditKeyPress(this, item, edit, key);
}

void TcxCustomGridTableView::DoEditKeyUp(TcxCustomGridTableItem* item, TcxCustomEdit* edit, Word& key,
                                         TShiftState shift) {
  if (FOnEditKeyUp) FOnEditKeyUp(this, item, edit, key, shift);
}

void TcxCustomGridTableView::DoEditValueChanged(TcxCustomGridTableItem* item) {
  if (FOnEditValueChanged) FOnEditValueChanged(this, item);
}

void TcxCustomGridTableView::DoGetCellHeight(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                             TcxGridTableDataCellViewInfo* cellViewInfo, Integer& height) {
  if (FOnGetCellHeight) FOnGetCellHeight(this, record, item, cellViewInfo, height);
}

void TcxCustomGridTableView::DoGetDragDropText(TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                                               AnsiString& text) {
  // The text starts as the cell's display text, or empty without a record or item, and the handler
  // may then change or replace it.
  text.clear();
  if (record && item) record->GetDisplayText(item->GetIndex(), text);
  if (FOnGetDragDropText) FOnGetDragDropText(this, record, item, text);
}

void TcxCustomGridTableView::DoInitEdit(TcxCustomGridTableItem* item, TcxCustomEdit* edit) {
  if (FOnInitEdit) FOnInitEdit(this, item, edit);
}

void TcxCustomGridTableView::DoInitEditValue(TcxCustomGridTableItem* item, TcxCustomEdit* edit, Variant& value) {
  if (FOnInitEditValue) FOnInitEditValue(this, item, edit, value);
}

// ==== Table controller: editing =================================================================

void TcxCustomGridTableController::BeforeDestruction() {
  // The editor is closed while the controller is still whole, because HideEdit uses the focused
  // record and the site through it. The editing controller's own destructor just stops its timer
  // and frees the edit list.
  if (FEditingController) FEditingController->HideEdit(false);
  FreeAndNil(FEditingController);
  FreeSelectionState();
  FreeFilterPopups();
  inherited::BeforeDestruction();
}

TcxGridEditingController* TcxCustomGridTableController::GetEditingController() {
  // Made on first use. Code that just wants to know the state tests the field instead, as
  // GetEditingItem does, so that asking does not create a controller.
  if (!FEditingController) FEditingController = GetEditingControllerClass().Create(this);
  return FEditingController;
}

TcxGridEditingControllerClass TcxCustomGridTableController::GetEditingControllerClass() {
  return TcxGridEditingController::StaticClass();
}

TcxCustomGridTableItem* TcxCustomGridTableController::GetEditingItem() const {
  return FEditingController ? FEditingController->GetEditingItem() : nullptr;
}

Boolean TcxCustomGridTableController::IsEditing() const { return GetEditingItem() != nullptr; }

Integer TcxCustomGridTableController::GetVisibleRecordCount() {
  TcxCustomGridTableViewInfo* viewInfo = GetTableView()->GetTableViewInfo();
  // Before the view info is calculated its count means nothing yet, so zero is given.
  return viewInfo && viewInfo->IsCalculated() ? viewInfo->VisibleRecordCount() : 0;
}

// Tells which keys typed in the editor are the grid's. Left and Right count just when the editor
// is always shown; otherwise they stay with the editor, to move within its text. The shift state
// plays no part in the choice.
Boolean TcxCustomGridTableController::IsKeyForController(Word key, TShiftState shift) {
  switch (key) {
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_ESCAPE:
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      return GetTableView()->GetTableOptionsBehavior()->GetAlwaysShowEditor();
    default:
      return false;
  }
}

void TcxCustomGridTableController::ShowEditorIfNeeded() {
  // Cleared before the checks, not after them: the focusing branch below may raise the request
  // anew, and a later reset would lose it.
  FEditorCheckRequested = false;
  if (!FEditorCheckAllowed || !GetTableView()->GetTableOptionsBehavior()->GetAlwaysShowEditor()) return;
  // While the view takes the focus the editor would pull it away mid-way: look again after the
  // next paint.
  if (IsFocusing()) {
    RequestEditorCheck();
    return;
  }
  GetEditingController()->EditShowingByController();
}

void TcxCustomGridTableController::AfterPaint() {
  inherited::AfterPaint();
  if (FEditorCheckRequested) ShowEditorIfNeeded();
}

void TcxCustomGridTableController::BeforePaint() {
  inherited::BeforePaint();
  // Placement put off by UpdateEditPosition is taken up here, ahead of the painting.
  if (FEditingController) FEditingController->UpdateEditIfNeeded();
}

void TcxCustomGridTableController::BeforeKillFocus() {
  inherited::BeforeKillFocus();
  TcxCustomGridTableView* view = GetTableView();
  // Accepting can raise when the value is refused; the posting below is then skipped, and the
  // record stays in edit state with its editor open.
  if (FEditingController) FEditingController->HideEdit(!view->IsDestroying());
  if (view->IsDestroying() || !GetDataController()->IsEditing()) return;
  // The pending edit is posted as the view loses the focus; a master stays where it is meanwhile.
  view->SetDontMakeMasterRecordVisible(true);
  try {
    GetDataController()->CheckBrowseMode();
  } catch (...) {
    // The flag has to be cleared on both ways out, or a failed post would leave it set for good.
    view->SetDontMakeMasterRecordVisible(false);
    throw;
  }
  view->SetDontMakeMasterRecordVisible(false);
}

void TcxCustomGridTableController::BeforeScrolling() {
  if (FEditingController) FEditingController->ResetEditPlacement();
}

void TcxCustomGridTableController::AfterScrolling() {
  if (!FEditingController) return;
  // The order matters: UpdateEditPosition marks the editor as placed if its cell has bounds, and
  // HideEditOutOfView reads that mark to decide whether the editor may stay where it is.
  FEditingController->UpdateEditPosition();
  FEditingController->HideEditOutOfView();
}

// ==== Editing controller ========================================================================

TcxGridEditingController::TcxGridEditingController(TcxCustomGridTableController* controller)
    : FController(controller) {
  FEditList = new TcxInplaceEditList(controller->GetGridView());
}

TcxGridEditingController::~TcxGridEditingController() {
  StopEditShowingTimer();
  orv::Free(FEditList);
}

TcxCustomGridTableView* TcxGridEditingController::GetGridView() const { return FController->GetTableView(); }

TcxCustomEditProperties* TcxGridEditingController::EditingProperties() {
  return FEditingItem ? FEditingItem->GetPropertiesForEdit() : nullptr;
}

TcxGridTableDataCellViewInfo* TcxGridEditingController::FocusedCellViewInfo() {
  return FEditingItem ? FEditingItem->GetFocusedCellViewInfo() : nullptr;
}

// The editor stays in place when it has been placed, its cell exists and the cell is not cut off.
// Otherwise it is moved out of sight but not closed, so its value and the editing state survive
// the scrolling.
void TcxGridEditingController::HideEditOutOfView() {
  if (!IsEditing() || !FEdit) return;
  TcxGridTableDataCellViewInfo* cell = FocusedCellViewInfo();
  if (FEditPlaced && cell && !FEditingItem->IsFocusedCellViewInfoPartVisible()) return;
  FEditUpdateNeeded = false;
  if (!FEditPreparing) FEdit->SetLeft(30000);
}

Boolean TcxGridEditingController::CanInitEditing() { return FEditingItem && FEditingItem->CanInitEditing(); }

// Refuses while the editor holds the focus, except during HideEdit, which itself moves the focus
// back to the site.
Boolean TcxGridEditingController::CanRemoveEditFocus() {
  return !(IsEditing() && FEdit && FEdit->IsFocused() && !FEditHiding);
}

// Also refuses while the data controller is being switched to editing, so the record's value
// cannot overwrite what the user has just begun to type.
Boolean TcxGridEditingController::CanUpdateEditValue() {
  // Not while the editor writes its own value: the record's change would hand it back to it.
  return !GetGridView()->GetDataController()->IsDetailTemplate() && FEditingItem && FEdit && !FEditHiding &&
         !FInitiatingEditing && !FEdit->IsPosting();
}

// False lets the editor stay open and be refilled for the next record. That needs an editor that
// is always shown and an item whose properties, buttons and setup cannot differ from record to
// record; any handler that could make them differ gives true.
Boolean TcxGridEditingController::GetHideEditOnFocusedRecordChange() {
  TcxCustomGridTableView* view = GetGridView();
  if (!view->GetTableOptionsBehavior()->GetAlwaysShowEditor() || !FEditingItem) return true;
  if (FEditingItem->GetOnGetProperties() || FEditingItem->GetOnGetPropertiesForEdit()) return true;
  if (FEditingItem->ShowsEditButtons(false)) return true;
  TcxCustomEditProperties* properties = FEditingItem->GetPropertiesForEdit();
  if (properties && (properties->GetCapabilities() & 1) != 0) return true;
  return bool(view->GetOnEditing()) || bool(view->GetOnInitEdit());
}

void TcxGridEditingController::SetEditingItem(TcxCustomGridTableItem* value) {
  // The second test stops re-entry: closing one editor and opening the next can lead back here
  // through focus changes.
  if (value == FEditingItem || FEditingItemSetting) return;
  TFlagHold setting(FEditingItemSetting);
  if (value) {
    if (!value->CanEdit()) return;
    if (!GetGridView()->DoEditing(value)) return;
    value->FocusWithSelection();
  }
  // The former editor is closed without accepting, so this call does not write what it still
  // holds.
  HideEdit(false);
  FEditingItem = value;
  if (!value) return;
  try {
    // ShowEdit comes back to PrepareEdit with the setting flag still up, which tells PrepareEdit
    // to build the editor for this item instead of treating it as already open.
    ShowEdit(value);
  } catch (...) {
    // An editor that failed while it was made ready or activated is taken down whole (unhooked,
    // off the site, the site's focus and tab stop back): left standing over the cell with no
    // item, nothing would ever close it, and the site would free it under the edit list.
    if (FEdit && FEditingItem == value) {
      try {
        HideEdit(false);
      } catch (...) {
      }
    }
    FEditingItem = nullptr;
    throw;
  }
  // Reached when PrepareEdit itself asked for the item: the nested ShowEdit did nothing, and the
  // outer PrepareEdit, which finds the item set, goes on to make the editor. Clearing the item
  // here would stop it.
  if (FEditPreparing) return;
  // PrepareEdit turned the request down, so the item must not go on counting as edited with no
  // editor.
  if (!FEdit) FEditingItem = nullptr;
}

// Makes the editor ready and returns true if the caller should activate it. It is entered either
// from SetEditingItem, with the item already set, or directly from a Show method, in which case it
// sets the item itself.
Boolean TcxGridEditingController::PrepareEdit(TcxCustomGridTableItem* item, Boolean byMouse) {
  // The editor is about to show (or not): an editor check after the next paint has nothing left to do.
  FController->ClearEditorCheckRequest();
  FController->SetKeyFromEditor(false);
  if (FEditPreparing || FEditHiding || !item || !FController->GetFocusedRecord()) return false;
  Boolean result = false;
  {
    TFlagHold preparing(FEditPreparing);
    TcxGridSite* site = GetGridView()->GetSite();
    if (item == FEditingItem && !FEditingItemSetting) {
      // The item already has its editor, so nothing is built. It is activated again for a mouse
      // click, or when the site holds the focus that the editor should have.
      result = FEdit && (byMouse || (site && site->IsFocused() && !FEdit->IsFocused()));
      if (result)
        if (TcxGridTableDataCellViewInfo* cell = FocusedCellViewInfo()) cell->Recalculate();
      return result;
    }
    // The editor opens only in a grid that has the focus, also when asked from the program; a
    // site with no window yet (its grid not shown) has none.
    if (site && !site->IsFocused()) return false;
    if (!FEditingItemSetting) {
      // This runs SetEditingItem with its checks and events. Its inner call to PrepareEdit returns
      // at once because of the preparing flag, so just the item is set; if it was refused, the
      // comparison below ends the attempt.
      item->SetItemEditing(true);
      if (FEditingItem != item) return false;
    } else if (FEditingItem != item) {
      return false;
    }
    if (item->IsFocusedCellViewInfoPartVisible()) {
      // Within SetEditingItem this call has no effect because the setting flag is up;
      // SetEditingItem then clears the item itself, as there is no editor.
      item->SetItemEditing(false);
      return false;
    }
    try {
      TcxCustomEditProperties* properties = EditingProperties();
      if (!properties) return false;
      // An item with its own properties and a repository item of a kind that takes them edits
      // with an editor kept for its own properties, which then shows the repository item's.
      TcxEditRepositoryItem* repositoryItem = item->GetRepositoryItem();
      const Boolean ownUsed = UseOwnPropertiesIfCompatible(item->GetPropertiesObject(), repositoryItem, properties);
      FEdit = FEditList->GetEdit(properties);
      if (ownUsed) FEdit->SetRepositoryItem(repositoryItem);
    } catch (...) {
      // InitEdit has not run yet, so there are no hooks to take off, and clearing both pointers is
      // enough to end the editing.
      FEdit = nullptr;
      FEditingItem = nullptr;
      throw;
    }
    if (!FEdit) return false;
    // The cell around the editor loses its focus rectangle and selected look.
    if (TcxGridTableDataCellViewInfo* cell = FocusedCellViewInfo()) cell->RecalculateAndInvalidate();
    try {
      InitEdit();
    } catch (...) {
      // Half made (no value, no events), the editor would open later as it stands and never
      // write or close: it is taken down and the editing ends before the failure goes on.
      HideEdit(false);
      throw;
    }
    result = true;
  }
  if (result)
    if (TcxGridSite* site = GetGridView()->GetSite()) site->SetTabStop(false);
  return result;
}

// The order keeps the opening quiet: the properties' handlers are saved and blanked before the
// value is filled in, and the controller's own hooks come last. UnassignEditEvents later restores
// the two saved handlers, so each InitEdit needs its matching undoing.
void TcxGridEditingController::InitEdit() {
  if (TcxCustomEditProperties* properties = FEdit->GetActiveProperties()) {
    FPrevEditOnChange = properties->GetOnChange();
    FPrevEditOnEditValueChanged = properties->GetOnEditValueChanged();
    properties->SetOnChange(TNotifyEvent());
    properties->SetOnEditValueChanged(TNotifyEvent());
  }
  if (TcxCustomGridTableController* controller = FController) {
    TcxCustomGridRecord* record = controller->GetFocusedRecord();
    FEdit->SetInplacePosition(FEditingItem, record ? record->GetRecordIndex() : -1);
  }
  FEdit->SetParent(GetGridView()->GetSite());
  UpdateEditPosition();
  UpdateEditValue();
  AssignEditEvents();
}

// While the editor is being prepared it is placed at once. In other cases, or while the data
// controller is being switched to editing, the placement is just noted for the next paint. A cell
// without bounds leaves the placed mark untouched.
void TcxGridEditingController::UpdateEditPosition() {
  if (!FEdit) return;
  TcxGridTableDataCellViewInfo* cell = FocusedCellViewInfo();
  if (!cell || RectIsEmpty(cell->GetBounds())) return;
  if (FInitiatingEditing || !FEditPreparing)
    FEditUpdateNeeded = true;
  else
    UpdateEdit();
  FEditPlaced = true;
}

void TcxGridEditingController::UpdateEdit() {
  FEditUpdateNeeded = false;
  TcxGridTableDataCellViewInfo* cell = FocusedCellViewInfo();
  if (!FEdit || !cell || FEditingItem->IsFocusedCellViewInfoPartVisible() || RectIsEmpty(cell->GetBounds())) return;
  TRect bounds;
  cell->GetEditorBounds(bounds);
  FEdit->SetBoundsRect(bounds);
  // The editor takes the look of its cell: the cell fills the item's shared cell style (which
  // holds whatever cell was laid out last, or is gone after the layout) for itself first.
  TcxCustomEditStyle* style = FEditingItem->AcquireCellStyle();
  try {
    cell->InitStyle();
    FEdit->GetStyle()->Assign(style);
  } catch (...) {
    FEditingItem->ReleaseCellStyle();
    throw;
  }
  FEditingItem->ReleaseCellStyle();
  // Comes after the style is assigned, so a handler can override the cell's look. It runs at each
  // placement and not just once per opening, so a handler must bear being called repeatedly.
  GetGridView()->DoInitEdit(FEditingItem, FEdit);
}

void TcxGridEditingController::UpdateEditValue() {
  if (!CanUpdateEditValue()) return;
  // The editor may now stand on another record than the one it was opened on.
  if (TcxCustomGridRecord* record = FController->GetFocusedRecord())
    FEdit->SetInplacePosition(FEditingItem, record->GetRecordIndex());
  Variant value;
  FEditingItem->GetEditValue(value);
  // The handler may replace the value before the editor gets it; the record itself is not touched.
  GetGridView()->DoInitEditValue(FEditingItem, FEdit, value);
  {
    // The record's value is no change of the user's: what it causes is dropped.
    orv::TEditChangeEventsLock changeLock(FEdit, false);
    FEdit->SetEditValue(value);
  }
  FEdit->SelectAll();
}

void TcxGridEditingController::WriteEditValue() {
  // Needs the editing item to be set still, so HideEdit calls this before it clears the item. An
  // editor the user has not changed writes nothing.
  if (!IsEditing() || !FEdit || !FEdit->GetModified()) return;
  FEdit->ValidateEditValue(true);
  Variant value;
  FEdit->GetEditValue(value);
  FEditingItem->SetEditValue(value);
  // A value the record took ends a failed exit's hold on the focused record.
  FErrorOnEditExit = false;
  // Written: a later hide (after the record was left, say) has nothing of its own to write, so
  // the value never lands in the record that took the focus.
  FEdit->SetModified(false);
}

void TcxGridEditingController::UpdateData() { GetGridView()->GetDataController()->UpdateData(); }

void TcxGridEditingController::AssignEditEvents() {
  FEdit->SetOnOwnerKeyDown(TKeyEvent(this, &TcxGridEditingController::EditOwnerKey));
  FEdit->SetOnEditing(TcxEditEditingEvent(this, &TcxGridEditingController::EditEditing));
  FEdit->SetOnOwnerPostEditValue(TNotifyEvent(this, &TcxGridEditingController::EditPostEditValue));
  FEdit->SetOnExit(TNotifyEvent(this, &TcxGridEditingController::EditExit));
  FEdit->SetOnFocusChanged(TNotifyEvent(this, &TcxGridEditingController::EditFocusChanged));
  FEdit->SetOnKeyDown(TKeyEvent(this, &TcxGridEditingController::EditKeyDown));
  FEdit->SetOnKeyPress(TKeyPressEvent(this, &TcxGridEditingController::EditKeyPress));
  FEdit->SetOnKeyUp(TKeyEvent(this, &TcxGridEditingController::EditKeyUp));
  if (TcxCustomEditProperties* properties = FEdit->GetActiveProperties()) {
    properties->SetOnChange(TNotifyEvent(this, &TcxGridEditingController::EditChanged));
    properties->SetOnEditValueChanged(TNotifyEvent(this, &TcxGridEditingController::EditValueChanged));
  }
}

// Undoes AssignEditEvents and returns the saved handlers to the properties, which outlive this
// editing session. The saved copies are then emptied so they cannot be restored a second time.
void TcxGridEditingController::UnassignEditEvents() {
  if (!FEdit) return;
  FEdit->SetOnOwnerKeyDown(TKeyEvent());
  FEdit->SetOnEditing(TcxEditEditingEvent());
  FEdit->SetOnOwnerPostEditValue(TNotifyEvent());
  FEdit->SetOnExit(TNotifyEvent());
  FEdit->SetOnFocusChanged(TNotifyEvent());
  FEdit->SetOnKeyDown(TKeyEvent());
  FEdit->SetOnKeyPress(TKeyPressEvent());
  FEdit->SetOnKeyUp(TKeyEvent());
  if (TcxCustomEditProperties* properties = FEdit->GetActiveProperties()) {
    properties->SetOnChange(FPrevEditOnChange);
    properties->SetOnEditValueChanged(FPrevEditOnEditValueChanged);
  }
  FPrevEditOnChange = TNotifyEvent();
  FPrevEditOnEditValueChanged = TNotifyEvent();
}

// Closing goes in a fixed order: write, clear the item, unhook, move the focus, detach. Pending
// work is cancelled first and even when nothing is edited, so a delayed opening is dropped too. A
// refused value raises before the item is cleared, and the editing goes on as before.
void TcxGridEditingController::HideEdit(Boolean accept) {
  FController->ClearEditorCheckRequest();
  FEditUpdateNeeded = false;
  FEditShowPending = false;
  StopEditShowingTimer();
  if (FEditHiding || !IsEditing()) return;
  TFlagHold hiding(FEditHiding);
  TcxCustomGridTableView* view = GetGridView();
  if (accept && FEdit) {
    // A refused value keeps the editor open, and whoever wanted it closed stops too (silently:
    // the editor has reported the value).
    if (!FEdit->Deactivate()) throw EAbort(AnsiString());
    WriteEditValue();
    UpdateData();
    // What the editor gathered while open (an MRU list, say) stays with the item's properties.
    if (TcxCustomEditProperties* target = FEditingItem->GetProperties(FController->GetFocusedRecord()))
      if (TcxCustomEditProperties* source = FEdit->GetActiveProperties())
        if (source != target) source->CopyStateTo(target);
  }
  TcxCustomGridTableItem* edited = FEditingItem;
  // From here IsEditing is false, so calls that come back during the unhooking and the focus
  // change find no editing to close or write.
  FEditingItem = nullptr;
  // Its cell shows its focus rectangle and selected look again.
  if (TcxCustomGridRecord* record = FController->GetFocusedRecord()) record->Invalidate(edited);
  TcxGridSite* site = view->GetSite();
  // The site takes back the tab stop the grid allows it (none while the grid's TabStop is off).
  if (site && view->GetIsFocused()) view->SetSiteTabStop(true);
  if (FEdit) {
    UninitEdit();
    if (FEdit->IsFocused() && site && !view->IsDestroying()) {
      FEdit->SetModifiedAfterEnter(false);
      // The site taking the focus back must not reopen the editor being closed.
      if (site->CanFocus()) {
        const Boolean checkAllowed = FController->IsEditorCheckAllowed();
        FController->SetEditorCheckAllowed(false);
        try {
          site->SetFocus();
        } catch (...) {
          FController->SetEditorCheckAllowed(checkAllowed);
          throw;
        }
        FController->SetEditorCheckAllowed(checkAllowed);
      }
    } else if (TcxCustomGridRecord* record = FController->GetFocusedRecord()) {
      record->Invalidate();
    }
    FEdit->SetParent(nullptr);
    FEdit->SetRepositoryItem(nullptr);
    // The editor is detached, not freed: the edit list owns it and can hand it out again for the
    // same properties.
    FEdit = nullptr;
  }
  FErrorOnEditExit = false;
}

void TcxGridEditingController::EditPropertiesRemoved(TcxCustomEditProperties* properties) {
  // The editor in use is closed before the list drops it, since HideEdit still has to unhook and
  // detach it.
  if (IsEditing() && FEdit && FEditList->FindEditorFor(properties) == FEdit) SetEditingItem(nullptr);
  FEditList->RemoveByProperties(properties);
}

void TcxGridEditingController::ShowEdit(TcxCustomGridTableItem* item) {
  // Null stands for the focused item. ShowEditByKey and ShowEditByMouse have no such default, and
  // PrepareEdit refuses a null item from them.
  if (!item) item = FController->GetFocusedItem();
  if (PrepareEdit(item, false)) FEdit->Activate(EditDataFor(FEditingItem, FEdit));
}

void TcxGridEditingController::ShowEditByKey(TcxCustomGridTableItem* item, char key) {
  if (PrepareEdit(item, false)) FEdit->ActivateByKey(key, EditDataFor(FEditingItem, FEdit));
}

void TcxGridEditingController::ShowEditByMouse(TcxCustomGridTableItem* item, TShiftState shift, const TPoint& point) {
  StopEditShowingTimer();
  FEditShowPending = false;
  if (PrepareEdit(item, true)) FEdit->ActivateByMouse(shift, point.X, point.Y, EditDataFor(FEditingItem, FEdit));
}

void TcxGridEditingController::ShowEditDelayed(TcxCustomGridTableItem* item) {
  // A new request replaces the one still waiting, so at most one item is due to open.
  StopEditShowingTimer();
  FEditShowingTimerItem = item;
  FEditShowingTimer = new TcxTimer(nullptr);
  // A second click inside the user's double-click time is a double click, not an editor opening.
  FEditShowingTimer->SetInterval(QueryDoubleClickTime());
  FEditShowingTimer->SetOnTimer(TNotifyEvent(this, &TcxGridEditingController::EditShowingTimerHandler));
  FEditShowingTimer->SetEnabled(true);
}

void TcxGridEditingController::EditShowingTimerHandler(TObject* sender) {
  // Copied first, because StopEditShowingTimer clears the field.
  TcxCustomGridTableItem* item = FEditShowingTimerItem;
  StopEditShowingTimer();
  if (item) item->SetItemEditing(true);
}

void TcxGridEditingController::StopEditShowingTimer() {
  FEditShowingTimerItem = nullptr;
  FreeAndNil(FEditShowingTimer);
}

// An editor whose cell is no longer laid out is closed without writing. In the other case ShowEdit
// opens one for the focused item, or activates the open one again if the site has taken its focus.
void TcxGridEditingController::EditShowingByController() {
  if (IsEditing() && !FocusedCellViewInfo())
    HideEdit(false);
  else
    ShowEdit(nullptr);
}

// ---- The editor's hooks ----

void TcxGridEditingController::EditOwnerKey(TObject* sender, Word& key, TShiftState shift) {
  if (FController->IsKeyForController(key, shift)) FController->KeyDown(key, shift);
}

void TcxGridEditingController::EditChanged(TObject* sender) {
  DoEditChanged();
  // The handler saved by InitEdit is called from here, as the controller's hook has taken its
  // place in the properties; without this call it would stay silent during grid editing.
  FireNotifyEvent(sender, FPrevEditOnChange);
  GetGridView()->DoEditChanged(FEditingItem);
}

void TcxGridEditingController::EditEditing(TObject* sender, Boolean& canEdit) {
  if (FInitiatingEditing) return;
  // While this is set, changes the data controller causes neither refill the editor nor move it at
  // once, and a second call leaves canEdit as it came.
  TFlagHold initiating(FInitiatingEditing);
  canEdit = CanInitEditing();
}

void TcxGridEditingController::EditExit(TObject* sender) {
  if (!GetHideEditOnExit()) return;
  try {
    // Leaving the editor normally writes its value; leaving a new record being inserted, with the
    // cancel option on, discards it.
    HideEdit(!FController->IsCancelOnExitNeeded());
  } catch (...) {
    if (IsEditing() && FEdit && FEdit->CanFocus()) {
      // The value was refused and the editor is still open, so it takes the focus back, and the
      // error mark records the failed exit. The exception goes on, to stop whatever was moving the
      // focus.
      FEdit->SetFocus();
      FErrorOnEditExit = true;
    }
    throw;
  }
}

void TcxGridEditingController::EditFocusChanged(TObject* sender) {
  TcxCustomGridTableView* view = GetGridView();
  if (TcxCustomGrid* grid = view->GetControlGrid()) grid->SiteFocusChanged(view->IsControlFocused());
}

void TcxGridEditingController::EditKeyDown(TObject* sender, Word& key, TShiftState shift) {
  // A modifier key pressed alone does not scroll the focused item into view, as it may be just the
  // start of a key combination.
  if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) FController->MakeFocusedItemVisible();
  GetGridView()->DoEditKeyDown(FEditingItem, FEdit, key, shift);
  // A handler that sets the key to zero has used it up, and the controller's own handling is
  // skipped.
  if (key != 0) DoEditKeyDown(key, shift);
}

void TcxGridEditingController::EditKeyPress(TObject* sender, char& key) {
  GetGridView()->DoEditKeyPress(FEditingItem, FEdit, key);
}

void TcxGridEditingController::EditKeyUp(TObject* sender, Word& key, TShiftState shift) {
  GetGridView()->DoEditKeyUp(FEditingItem, FEdit, key, shift);
}

void TcxGridEditingController::EditPostEditValue(TObject* sender) { WriteEditValue(); }

void TcxGridEditingController::EditValueChanged(TObject* sender) {
  FireNotifyEvent(sender, FPrevEditOnEditValueChanged);
  GetGridView()->DoEditValueChanged(FEditingItem);
}

void TcxGridEditingController::DoEditKeyDown(Word& key, TShiftState shift) {
  switch (key) {
    case VK_RETURN: {
      HideEdit(true);
      if (IsEditing()) return;  // the value was refused; the editor stays
      if (GetGridView()->GetTableOptionsBehavior()->GetGoToNextCellOnEnter()) {
        // KeyDown takes the key by reference and may change it, so it gets a copy. The key itself
        // is set to zero below, after the move to the next cell.
        Word k = VK_RETURN;
        FController->SetKeyFromEditor(true);
        try {
          FController->KeyDown(k, shift);
        } catch (...) {
          FController->SetKeyFromEditor(false);
          throw;
        }
        FController->SetKeyFromEditor(false);
        ShowEdit(nullptr);
      } else {
        FController->ShowEditorIfNeeded();
      }
      key = 0;
      break;
    }
    case VK_ESCAPE: {
      // Read before HideEdit, which lets go of the editor. A first Escape on a changed value is
      // used up by dropping the change; pressed again with nothing changed, it can reach the grid.
      const Boolean modified = FEdit && FEdit->GetModified();
      TcxCustomEdit* edit = FEdit;
      HideEdit(false);
      FController->ShowEditorIfNeeded();
      if (modified) {
        key = 0;
        break;
      }
      // Unchanged, the Escape is the grid's (it cancels the record's edit). The editor just closed
      // no longer hands keys on to the grid; one opened again at once does so itself.
      if (IsEditing() && FEdit == edit) break;
      // The grid's handling of the key may destroy the view and this controller with it. The link
      // tells afterwards whether the view still exists, and the controller is touched again just
      // in that case.
      std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(GetGridView()->AddListenerLink());
      FController->SetKeyFromEditor(true);
      try {
        FController->KeyDown(key, shift);
      } catch (...) {
        if (link->GetGridView()) FController->SetKeyFromEditor(false);
        throw;
      }
      if (link->GetGridView()) FController->SetKeyFromEditor(false);
      break;
    }
    case VK_DELETE:
      // Ctrl must be the sole modifier: Ctrl+Delete goes to the grid, while Delete or
      // Ctrl+Shift+Delete stays with the editor.
      if (shift == TShiftState{ssCtrl}) FController->KeyDown(key, shift);
      break;
    default:
      break;
  }
}

// Both conditions are needed, so an edit of an existing record is written on exit even with the
// option on.
Boolean TcxCustomGridTableController::IsCancelOnExitNeeded() {
  return GetTableView()->GetTableOptionsData()->GetCancelOnExit() &&
         GetDataController()->GetEditState() == TcxCustomDataController::dceInsert;
}

void TcxCustomGridTableView::ClearRecordViewInfos() {
  if (TcxCustomGridTableViewInfo* viewInfo = GetTableViewInfo())
    if (TcxCustomGridRecordsViewInfo* records = viewInfo->GetRecordsViewInfo()) records->ClearItems();
}
