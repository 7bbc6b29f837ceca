// The table controller's multi-selection by keys and mouse on top of the data controller's row
// selection, its mouse handlers, pull focusing (dragging the pressed mouse over records moves the
// focus and widens the selection, scrolling at the edges), the data scroll timer of the moving
// objects, the view as a source or target of the platform's drag and drop (drag cursor and image,
// scrolling at the edges, highlighting, focusing and opening what the drag rests on) and the quick
// customization popup it makes on demand.
#include "components/data/cxCustomData.h"
#include "components/foundation/cxClasses.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableView.h"
#include "components/grid/cxGridCustomization.h"
#include "components/grid/cxGridDBTableView.h"
#include "platform/runtime/SysUtils.h"

#include <memory>

namespace {

using LinkPtr = std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter>;

// The modifier keys of a shift state.
TShiftState Modifiers(TShiftState shift) {
  TShiftState result;
  for (TShiftStateItem flag : {ssShift, ssAlt, ssCtrl})
    if (shift.Contains(flag)) result.Include(flag);
  return result;
}

Boolean IsRecordClick(TcxCustomGridHitTest* hitTest) {
  auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  return recordHitTest && recordHitTest->CountsAsRecordClick() && !dynamic_cast<TcxGridExpandButtonHitTest*>(hitTest);
}

TcxCustomGridRecord* HitRecordOf(TcxCustomGridHitTest* hitTest) {
  auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  return recordHitTest ? recordHitTest->HitRecord() : nullptr;
}

using HitTestPtr = std::unique_ptr<TcxCustomGridHitTest, orv::FreeDeleter>;

// A copy of a hit test of its own (class, point, view, record and item), which no later query
// changes. The record is kept as its view data, row index and kind, as the shared instance keeps it.
HitTestPtr CopyOf(TcxCustomGridHitTest* hitTest) {
  if (!hitTest) return nullptr;
  HitTestPtr copy(orv::ClassOf<TcxCustomGridHitTest>(hitTest->ClassType()).Create());
  copy->SetPos(hitTest->GetPos());
  if (auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest))
    static_cast<TcxCustomGridViewHitTest*>(copy.get())->SetGridView(viewHitTest->GetGridView());
  if (auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest))
    static_cast<TcxGridRecordHitTest*>(copy.get())->SetHitRecord(recordHitTest->HitRecord());
  if (auto* cellHitTest = dynamic_cast<TcxGridRecordCellHitTest*>(hitTest))
    static_cast<TcxGridRecordCellHitTest*>(copy.get())->SetItem(cellHitTest->GetItem());
  return copy;
}

}  // namespace

void TcxCustomGridTableController::FreeSelectionState() {
  SetDragScrollDirection(dirNone);
  FDragHighlightedRecord = nullptr;
  StopPullFocusing();
  SetScrollDirection(dirNone);
  FreeAndNil(FCheckTopRecordTimer);
  FreeAndNil(FItemsCustomizationPopup);
}

// ---- Navigation in step with the selection ------------------------------------------------------

Boolean TcxCustomGridTableController::NavigateRecord(Integer recordIndex, Boolean forward, Boolean goOnCycle,
                                                     Boolean syncSelection, Boolean goIntoDetail,
                                                     Boolean goOutOfDetail) {
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(GetGridView()->AddListenerLink());
  const Boolean moved = FocusNextRecord(recordIndex, forward, goOnCycle, goIntoDetail, goOutOfDetail);
  // An event handler may have freed the view on the way. A move into another view (a detail's,
  // the master's) left the focused record there selected alone already; this view's record stays
  // as leaving the view left it.
  if (moved && syncSelection && link->GetGridView() && IsMultiSelectActive()) {
    TcxCustomGrid* grid = GetGridView()->GetControlGrid();
    if (!grid || grid->GetFocusedView() == GetGridView()) DoSingleSelection();
  }
  return moved;
}

void TcxCustomGridTableController::PostCheckTopRecordIndex() {
  if (FCheckTopRecordTimer || !GetDataController()->IsGridMode()) return;
  FCheckTopRecordTimer = new TcxTimer(nullptr);
  FCheckTopRecordTimer->SetInterval(1);
  FCheckTopRecordTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::CheckTopRecordTimerHandler));
}

void TcxCustomGridTableController::CheckTopRecordTimerHandler(TObject* sender) {
  FreeAndNil(FCheckTopRecordTimer);
  TcxCustomGridViewInfo* viewInfo = GetGridView()->GetViewInfo();
  if (!viewInfo || !viewInfo->IsCalculated()) return;
  if (auto* navigation = dynamic_cast<IcxGridDataControllerNavigation*>(GetDataController()))
    navigation->UpdateGridModeBufferCount();
}

// ---- Multi-selection ----------------------------------------------------------------------------

Boolean TcxCustomGridTableController::CanPostponeRecordSelection(TShiftState shift) {
  if (shift.Contains(ssLeft) && IsEditing()) return false;
  if (shift.Contains(ssDouble) && !shift.Contains(ssRight)) return false;
  return true;
}

Boolean TcxCustomGridTableController::IsMultiSelectActive(Boolean checkFocus) {
  if (!GetTableView()->GetTableOptionsSelection()->GetMultiSelect()) return false;
  if (!checkFocus) return true;
  TcxCustomGrid* grid = GetGridView()->GetControlGrid();
  return !grid || grid->GetFocusedView() == GetGridView();
}

Boolean TcxCustomGridTableController::CanProcessMultiSelect(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  if (!IsMultiSelectActive() || !IsRecordClick(hitTest)) return false;
  TcxCustomGridRecord* record = HitRecordOf(hitTest);
  return record && record == GetFocusedRecord();
}

Boolean TcxCustomGridTableController::IsKeyForMultiSelect(Word key, TShiftState shift, Boolean focusedRecordChanged) {
  // A key that took the focus into another view (Up onto a master row with an open detail) left
  // that view's record selected alone and this view's focused row unselected: the row this view
  // focused on the way does not join its selection behind the other view.
  return IsMultiSelectActive(true) && IsKeyForMultiSelectCore(key, shift, focusedRecordChanged);
}

Boolean TcxCustomGridTableController::IsKeyForMultiSelectCore(Word key, TShiftState shift,
                                                              Boolean focusedRecordChanged) {
  if (key == VK_SPACE || key == VK_PRIOR || key == VK_NEXT) return true;
  // Ctrl+Insert and Ctrl+C copy the selection.
  if (shift.Contains(ssCtrl) && (key == VK_INSERT || key == 'C')) return false;
  return focusedRecordChanged;
}

void TcxCustomGridTableController::DoSingleSelection() {
  TcxCustomDataController* dc = GetDataController();
  const Integer focused = GetFocusedRecordIndex();
  if (dc->GetSelectedCount() == 1 && dc->GetSelectedRowIndex(0) == focused) return;
  TcxCustomGridView* view = GetGridView();
  view->BeginUpdate();
  orv::TScopeExit unlock{[view] { view->EndUpdate(); }};
  dc->ClearSelection();
  if (focused != -1) dc->ChangeRowSelection(focused, true);
}

void TcxCustomGridTableController::SelectAll() { GetDataController()->SelectAll(); }

void TcxCustomGridTableController::ClearSelection() { GetDataController()->ClearSelection(); }

void TcxCustomGridTableController::ResetUnselecting() {
  FPendingUnselect = false;
  FUnselectingRecordIndex = -1;
  FUnselectingRecordId = Variant();
  FUnselectingToggles = false;
}

void TcxCustomGridTableController::SetUnselecting(TcxCustomGridRecord* record, Boolean toggle) {
  FPendingUnselect = true;
  FUnselectingToggles = toggle;
  FUnselectingRecordIndex = record->GetIndex();
  FUnselectingRecordId = GetDataController()->GetRowID(FUnselectingRecordIndex);
}

void TcxCustomGridTableController::InvalidateFocusedRecord() {
  if (TcxCustomGridRecord* record = GetFocusedRecord()) record->Invalidate();
}

void TcxCustomGridTableController::InvalidateSelection() {
  TcxCustomDataController* dc = GetDataController();
  TcxCustomGridTableViewData* viewData = GetTableViewData();
  if (!viewData) return;
  for (Integer i = 0; i < dc->GetSelectedCount(); ++i)
    if (TcxCustomGridRecord* record = viewData->CheckedRecordAt(dc->GetSelectedRowIndex(i))) record->Invalidate();
}

void TcxCustomGridTableController::MultiSelectKeyDown(Word& key, TShiftState shift) {
  if (key == VK_SPACE && shift.Contains(ssCtrl)) {
    ToggleFocusedRecordSelection();
    SetSwallowNextChar();
    return;
  }
  if (key != 0 && shift.Contains(ssShift)) {
    SelectFocusedRecordFromAnchor(true);
    return;
  }
  SetAnchorToFocusedRecord(false);
  // Ctrl with a moving key moves the focus and the anchor and keeps the selection.
  if (Modifiers(shift) != TShiftState{ssCtrl}) DoSingleSelection();
}

void TcxCustomGridTableController::MultiSelectMouseDown(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  const TShiftState modifiers = Modifiers(shift);
  TcxCustomGridRecord* record = HitRecordOf(hitTest);
  if (modifiers.Empty() || modifiers == TShiftState{ssCtrl}) SetAnchorToFocusedRecord(false);
  if (modifiers == TShiftState{ssCtrl} && CanToggleSelection()) {
    // A selected record waits for the mouse-up, so that a drag of the selection can start.
    if (CanPostponeRecordSelection(shift) && record && record->GetSelected()) {
      SetUnselecting(record, true);
    } else {
      ToggleFocusedRecordSelection();
    }
    return;
  }
  if (modifiers == TShiftState{ssShift} || modifiers == TShiftState{ssShift, ssCtrl}) {
    DoRangeSelection(!(modifiers == TShiftState{ssShift, ssCtrl} && CanRangeSelectAdd()));
    return;
  }
  if (CanPostponeRecordSelection(shift) && record && record->GetSelected()) {
    SetUnselecting(record, false);
  } else {
    DoNormalSelection();
  }
}

void TcxCustomGridTableController::MultiSelectMouseUp(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  if (!FPendingUnselect) return;
  TcxCustomDataController* dc = GetDataController();
  TcxCustomGridRecord* record = HitRecordOf(hitTest);
  // Anywhere over that record, its expand button too; over an open detail the hit test names the
  // detail's record, another record whatever its number. The same row, but in grid mode maybe no
  // longer the same record.
  Boolean overPressed = record && record->GetGridView() == GetGridView() &&
                        record->GetIndex() == FUnselectingRecordIndex &&
                        VarIdentical(dc->GetRowID(FUnselectingRecordIndex), FUnselectingRecordId);
  // The press itself may have moved the pressed record (a row cut off at the bottom brought whole
  // into view), putting another under the mouse: the release point, moved as far as that record
  // moved, is over it when the mouse went up where the record was pressed. A release over another
  // record that stayed where it was is no release over the pressed one, however near, nor is one
  // past the records' edge, where no record lay before the press either.
  TcxDirection edge = dirNone;
  if (!overPressed && hitTest && VarIdentical(FPressedRecordId, FUnselectingRecordId) &&
      !GetPullFocusingScrollingDirection(hitTest->GetPos().X, hitTest->GetPos().Y, edge)) {
    const Integer moved = PressedRecordShift();
    const TPoint pos = hitTest->GetPos();
    overPressed = moved != 0 && HitRecordOf(GetViewInfo()->GetHitTest(pos.X, pos.Y + moved)) == GetFocusedRecord();
  }
  if (!overPressed) return;
  // The press decides what its release does: Ctrl let go (or pressed) in between changes nothing,
  // and the record pressed is the one decided, wherever the keys moved the focus meanwhile.
  if (!FUnselectingToggles) {
    DoSingleSelection();
  } else if (TcxCustomGridRecord* focused = GetFocusedRecord(); focused && focused->GetIndex() == FUnselectingRecordIndex) {
    ToggleFocusedRecordSelection();
  } else if (TcxCustomGridRecord* pressed = GetTableViewData()->CheckedRecordAt(FUnselectingRecordIndex)) {
    pressed->SetSelected(!pressed->GetSelected());
  }
}

Integer TcxCustomGridTableController::PressedRecordShift() {
  TcxCustomDataController* dc = GetDataController();
  TcxCustomGridRecord* focused = GetFocusedRecord();
  auto* info = focused ? dynamic_cast<TcxCustomGridRecordViewInfo*>(focused->GetViewInfo()) : nullptr;
  if (!info || FPressedRecordId.IsNull() || FPressedRecordId.IsEmpty() || focused->GetIndex() < 0 ||
      focused->GetIndex() >= dc->GetRowCount() || !VarIdentical(dc->GetRowID(focused->GetIndex()), FPressedRecordId))
    return 0;
  return info->GetBounds().Top - FPressedRecordTop;
}

// Once the pull has left the pressed record, where that record was pressed no longer counts: it
// moves with the pull's own scrolling, not by the press.
void TcxCustomGridTableController::ForgetPressedRecordOnceLeft() {
  if (!VarIdentical(FPullFocusingRecordId, FPressedRecordId)) FPressedRecordId = Variant();
}

void TcxCustomGridTableController::ToggleFocusedRecordSelection() {
  TcxCustomGridRecord* record = GetFocusedRecord();
  // The new item row and the filter row are selected while they are focused: toggling them would
  // take the focus away, leaving no row focused.
  if (record && GetTableViewData()->KindOfRecord(record) == 0) record->SetSelected(!record->GetSelected());
}

void TcxCustomGridTableController::SelectFocusedRecordFromAnchor(Boolean replace) {
  const Integer focused = GetFocusedRecordIndex();
  if (focused == -1) return;
  GetDataController()->SelectFromAnchor(focused, !replace);
}

void TcxCustomGridTableController::SetAnchorToFocusedRecord(Boolean single) {
  if (GetFocusedRecordIndex() != -1) GetDataController()->SetSelectionAnchor(GetFocusedRecordIndex());
  if (single) DoSingleSelection();
}

void TcxCustomGridTableController::UnselectRecordOnExit(TcxCustomGridRecord* record) {
  if (!GetTableView()->GetTableOptionsSelection()->GetUnselectFocusedRecordOnExit() || !IsMultiSelectActive() ||
      !record)
    return;
  if (GetDataController()->GetSelectedCount() == 1 && record->GetSelected()) record->SetSelected(false);
}

void TcxCustomGridTableController::FocusLost() {
  UnselectRecordOnExit(GetFocusedRecord());
  inherited::FocusLost();
  // The focused record no longer shows the view's focus.
  InvalidateFocusedRecord();
}

// ---- Focus of the site ----------------------------------------------------------------------

Boolean TcxCustomGridTableController::CanFocusOnClick(Integer x, Integer y) {
  if (!inherited::CanFocusOnClick(x, y)) return false;
  TcxGridSite* site = GetSite();
  if (!site || !site->IsFocused() || !IsEditing()) return true;
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(x, y);
  return !hitTest || hitTest->GetHitTestCode() != htNavigator;
}

void TcxCustomGridTableController::ControlFocusChanged() {
  inherited::ControlFocusChanged();
  InvalidateSelection();
  // The focused record shows the control's focus too (its focus rectangle), also when it is not
  // among the selected ones.
  if (TcxCustomGridRecord* record = GetFocusedRecord())
    if (!record->GetSelected()) record->Invalidate();
}

void TcxCustomGridTableController::DetailFocused(TcxCustomGridView* detail) {
  LinkPtr link(GetGridView()->AddListenerLink());
  FAllowFocusRecordChange = false;
  orv::TScopeExit allow{[this, &link] {
    if (link->GetGridView()) FAllowFocusRecordChange = true;
  }};
  inherited::DetailFocused(detail);
  if (!link->GetGridView()) return;
  const Integer row = detail->MasterGridRecordIndex();
  TcxCustomGridTableViewData* viewData = GetTableViewData();
  if (!viewData || !viewData->IsRowIndexInRange(row) || row == GetFocusedRecordIndex()) return;
  if (!viewData->RecordAt(row)->CanFocus()) return;
  SetFocusedRecordIndex(row);
}

void TcxCustomGridTableController::DoEnter() {
  inherited::DoEnter();
  RequestEditorCheck();
}

void TcxCustomGridTableController::DoExit() {
  LinkPtr link(GetGridView()->AddListenerLink());
  if (IsCancelOnExitNeeded())
    GetDataController()->Cancel();
  else
    GetDataController()->UpdateData();
  if (link->GetGridView()) inherited::DoExit();
}

void TcxCustomGridTableController::FocusedChanged(Boolean value) {
  // An editor that holds the focus keeps it (the base would hand it to the site).
  if (FEditingController && !FEditingController->CanRemoveEditFocus()) return;
  LinkPtr link(GetGridView()->AddListenerLink());
  inherited::FocusedChanged(value);
  if (!link->GetGridView()) return;
  InvalidateFocusedRecord();
  RequestEditorCheck();
}

TObject* TcxCustomGridTableController::GetDesignObject(TObject* object) {
  if (auto* item = dynamic_cast<TcxCustomGridTableItem*>(object))
    if (auto* pattern = dynamic_cast<TcxCustomGridTableView*>(GetGridView()->PatternGridView()))
      if (TcxCustomGridTableItem* patternItem = pattern->FindItemByID(item->GetID())) return patternItem;
  return inherited::GetDesignObject(object);
}

Boolean TcxCustomGridTableController::MayFocus() {
  if (!inherited::MayFocus()) return false;
  TcxGridSite* site = GetSite();
  if (site && !site->IsFocused()) return true;
  TcxGridEditingController* editing = FEditingController;
  if (!editing || !editing->IsEditing() || !editing->GetEdit()) return true;
  // Asked before a press moves the focus: an invalid value keeps it in the editor, silently
  // (leaving the editor reports the error).
  return !GetTableView()->GetTableOptionsBehavior()->GetAlwaysShowEditor() &&
         editing->GetEdit()->ValidateEditValue(false);
}

// ---- Mouse ----------------------------------------------------------------------------------

void TcxCustomGridTableController::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // A new press ends whatever an earlier one left to open the editor later, also when that press
  // never got its release here (another window took the mouse).
  if (TcxGridEditingController* editing = FindEditingController()) {
    editing->StopEditShowingTimer();
    editing->SetEditShowPending(false);
  }
  TcxCustomDataController* dc = GetDataController();
  const Boolean secondPress = shift.Contains(ssDouble);
  // The second press of a double click goes where the first went: that press may have moved its
  // record (a row cut off at the bottom brought whole into view), putting another under the mouse.
  if (secondPress)
    y += PressedRecordShift();
  else
    FPressedRecordId = Variant();
  // The record pressed, by its data record and level (by its identity in grid mode, where the
  // buffer moving on changes the record indexes).
  Integer pressedRecordIndex = -1;
  Integer pressedLevel = -1;
  Variant pressedId;
  {
    TcxCustomGridRecord* record = HitRecordOf(GetViewInfo()->GetHitTest(x, y));
    auto* info = record ? dynamic_cast<TcxCustomGridRecordViewInfo*>(record->GetViewInfo()) : nullptr;
    if (info && record->GetGridView() == GetGridView() && record->GetIndex() >= 0 &&
        record->GetIndex() < dc->GetRowCount()) {
      pressedRecordIndex = record->GetRecordIndex();
      pressedLevel = record->GetLevel();
      pressedId = dc->GetRowID(record->GetIndex());
      if (!secondPress) {
        FPressedRecordId = pressedId;
        FPressedRecordTop = info->GetBounds().Top;
      }
    }
  }
  // The steps after the cell's handling go by what the press hit, kept in a copy: the shared
  // instance may answer other queries meanwhile, and the press may have brought its record whole
  // into view (a row cut off at the bottom), so that another record lies under the point now.
  const HitTestPtr pressed = CopyOf(GetViewInfo()->GetHitTest(x, y));
  TcxCustomGridHitTest* hitTest = pressed.get();
  LinkPtr link(GetGridView()->AddListenerLink());
  auto afterBase = [&] {
    if (!link->GetGridView()) return;
    auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest);
    if (viewHitTest && viewHitTest->GetGridView() && viewHitTest->GetGridView() != GetGridView()) return;
    // Leaving the record edited before posts it, which may sort the rows anew: the record pressed,
    // which the press focused, is followed to its new row.
    if (auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest); recordHitTest && pressedLevel != -1) {
      TcxCustomGridRecord* focused = GetFocusedRecord();
      if (focused && focused != recordHitTest->HitRecord() && focused->GetIndex() >= 0 &&
          focused->GetIndex() < dc->GetRowCount() &&
          (dc->IsGridMode() ? VarIdentical(dc->GetRowID(focused->GetIndex()), pressedId)
                            : focused->GetRecordIndex() == pressedRecordIndex && focused->GetLevel() == pressedLevel))
        recordHitTest->SetHitRecord(focused);
    }
    if (CanProcessMultiSelect(hitTest, shift)) MultiSelectMouseDown(hitTest, shift);
    if (!link->GetGridView()) return;
    TcxGridSite* site = GetSite();
    if (shift == TShiftState{ssLeft} && IsRecordClick(hitTest) && SupportsPullFocusing() && site &&
        site->GetMouseCapture() && site->GetDragMode() == dmManual)
      StartPullFocusing(true);
  };
  try {
    inherited::MouseDown(button, shift, x, y);
  } catch (...) {
    afterBase();
    throw;
  }
  afterBase();
}

void TcxCustomGridTableController::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  if (!FPullFocusing || PullFocusingLostMouse()) return;
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(x, y);
  // The press may have brought its record whole into view (a row cut off at the bottom), putting
  // the next record where the mouse pressed: until the pull leaves the pressed record, a point that,
  // moved as far as that record moved, lies over it is still over it. A point past the records'
  // edge lay there before the press too: the pull scrolls from there as from any other row.
  TcxDirection edge = dirNone;
  if (const Integer moved = PressedRecordShift();
      moved != 0 && HitRecordOf(hitTest) != GetFocusedRecord() && !GetPullFocusingScrollingDirection(x, y, edge)) {
    TcxCustomGridHitTest* shifted = GetViewInfo()->GetHitTest(x, y + moved);
    hitTest = IsRecordClick(shifted) && HitRecordOf(shifted) == GetFocusedRecord() ? shifted
                                                                                  : GetViewInfo()->GetHitTest(x, y);
  }
  const TPoint point{x, y};
  // Over an open detail the hit test names the detail's record: the pull stays with this view's
  // own records and takes such a point for one off them.
  TcxCustomGridRecord* hitRecord = IsRecordClick(hitTest) ? HitRecordOf(hitTest) : nullptr;
  if (hitRecord && hitRecord->GetGridView() == GetGridView()) {
    if (point != FPullFocusingMousePos) {
      FreeAndNil(FPullFocusingScrollingTimer);
      FPullFocusingScrollingDirection = dirNone;
      PullFocusingSelect(hitTest);
      if (GetFocusedRecordIndex() != -1) FPullFocusingRecordId = GetDataController()->GetRowID(GetFocusedRecordIndex());
      ForgetPressedRecordOnceLeft();
      FPullFocusingItem = GetFocusedItem();
      if (GetSite() && GetSite()->HandleAllocated()) GetSite()->Update();
    }
  } else {
    TcxDirection direction = dirNone;
    if (GetPullFocusingScrollingDirection(x, y, direction)) {
      if (!FPullFocusingScrollingTimer || direction != FPullFocusingScrollingDirection) {
        FPullFocusingScrollingDirection = direction;
        if (!FPullFocusingScrollingTimer) {
          FPullFocusingScrollingTimer = new TcxTimer(nullptr);
          FPullFocusingScrollingTimer->SetInterval(50);
          FPullFocusingScrollingTimer->SetOnTimer(
              TNotifyEvent(this, &TcxCustomGridTableController::PullFocusingTimerHandler));
        }
      }
    } else {
      // Back level with the records where no record lies (beside the last column): no edge to
      // scroll towards any more.
      FreeAndNil(FPullFocusingScrollingTimer);
      FPullFocusingScrollingDirection = dirNone;
    }
  }
  FPullFocusingMousePos = point;
}

void TcxCustomGridTableController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  LinkPtr link(GetGridView()->AddListenerLink());
  inherited::MouseUp(button, shift, x, y);
  if (!link->GetGridView()) return;
  // The press ends here wherever the mouse went up: a later release on its cell is no click, and
  // an editor it left to open on its release opens on no later one.
  SetPressedCell(nullptr);
  if (TcxGridEditingController* editing = FindEditingController()) editing->SetEditShowPending(false);
  if (button == mbLeft) MultiSelectMouseUp(GetViewInfo()->GetHitTest(x, y), shift);
  if (!link->GetGridView()) return;
  ResetUnselecting();
  StopPullFocusing();
}

void TcxCustomGridTableController::CancelMouseOperation() {
  inherited::CancelMouseOperation();
  SetPressedCell(nullptr);
  StopPullFocusing();
  ResetUnselecting();
}

void TcxCustomGridTableController::EndDragAndDrop(Boolean accepted) {
  SetScrollDirection(dirNone);
  inherited::EndDragAndDrop(accepted);
  ShowEditorIfNeeded();
}

// ---- Pull focusing --------------------------------------------------------------------------

Boolean TcxCustomGridTableController::SupportsPullFocusing() {
  return GetTableView()->GetTableOptionsBehavior()->GetPullFocusing();
}

void TcxCustomGridTableController::StartPullFocusing(Boolean rangeReplace) {
  FPullFocusing = true;
  FPullFocusingMousePos = GetViewInfo()->GetMousePos();
  FPullFocusingReplace = rangeReplace;
  FPullFocusingRecordId = Variant();
  FPullFocusingItem = nullptr;
}

// The pull holds while the site holds the mouse. A press whose mouse was taken from the site
// (another window took it, the grid was hidden) gets no release here: losing the mouse ends it.
Boolean TcxCustomGridTableController::PullFocusingLostMouse() {
  TcxGridSite* site = GetSite();
  if (site && site->GetMouseCapture()) return false;
  StopPullFocusing();
  return true;
}

void TcxCustomGridTableController::StopPullFocusing() {
  FreeAndNil(FPullFocusingScrollingTimer);
  FPullFocusingScrollingDirection = dirNone;
  FPullFocusingRecordId = Variant();
  FPullFocusingItem = nullptr;
  FPullFocusing = false;
}

void TcxCustomGridTableController::PullFocusingSelect(TcxCustomGridHitTest* hitTest) {
  TcxCustomGridRecord* record = HitRecordOf(hitTest);
  if (!record) return;
  LinkPtr link(GetGridView()->AddListenerLink());
  FocusRecord(record);
  if (!link->GetGridView()) return;
  if (auto* cellHitTest = dynamic_cast<TcxGridRecordCellHitTest*>(hitTest))
    if (cellHitTest->GetItem()) SetFocusedItem(cellHitTest->GetItem());
  if (!link->GetGridView() || !IsMultiSelectActive() || GetFocusedRecordIndex() == -1) return;
  // The identity is compared byte for byte: in grid mode it is the record's bookmark, whose bytes
  // a text comparison may take for equal ones.
  const Variant id = GetDataController()->GetRowID(GetFocusedRecordIndex());
  if (FPullFocusingRecordId.IsNull() || FPullFocusingRecordId.IsEmpty() || !VarIdentical(id, FPullFocusingRecordId) ||
      FPullFocusingItem != GetFocusedItem())
    DoRangeSelection(FPullFocusingReplace);
}

Boolean TcxCustomGridTableController::GetPullFocusingScrollingDirection(Integer x, Integer y,
                                                                        TcxDirection& direction) {
  auto* viewInfo = dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
  TcxCustomGridRecordsViewInfo* records = viewInfo ? viewInfo->GetRecordsViewInfo() : nullptr;
  if (!records) return false;
  TRect area;
  records->GetBounds(area);
  if (GetScrollOrientation() == 0) {
    if (y < area.Top)
      direction = dirUp;
    else if (y >= area.Bottom)
      direction = dirDown;
    else
      return false;
  } else {
    if (x < area.Left)
      direction = dirLeft;
    else if (x >= area.Right)
      direction = dirRight;
    else
      return false;
  }
  return true;
}

void TcxCustomGridTableController::ScrollPullFocusing(TcxDirection direction) {
  LinkPtr link(GetGridView()->AddListenerLink());
  const Integer prev = GetFocusedRecordIndex();
  // In grid mode a step past the buffer's edge moves the rows on under the focus, which stays on
  // the same row now holding another record: the record's identity tells whether the focus moved.
  TcxCustomDataController* dc = GetDataController();
  const Boolean gridMode = dc->IsGridMode() && prev != -1;
  const Variant prevID = gridMode ? dc->GetRowID(prev) : Variant();
  if (direction == dirUp || direction == dirDown) {
    Integer from = direction == dirUp ? GetTopRecordIndex()
                                      : GetTopRecordIndex() + std::max(0, GetVisibleRecordCount() - 1);
    // The row at the edge takes the focus first, so that a pointer pulled past rows it never
    // crossed still reaches that edge where no further row follows.
    if (TcxCustomGridRecord* edge = GetTableViewData()->CheckedRecordAt(from)) FocusRecord(edge);
    if (!link->GetGridView()) return;
    const Boolean allowAppend = GetAllowAppend();
    SetAllowAppend(false);
    orv::TScopeExit restore{[this, allowAppend] { SetAllowAppend(allowAppend); }};
    FocusNextRecord(from, direction == dirDown, false);
  }
  if (!link->GetGridView()) return;
  Boolean moved = GetFocusedRecordIndex() != prev;
  if (!moved && gridMode && dc->IsGridMode() && prev < dc->GetRowCount())
    moved = !VarIdentical(dc->GetRowID(prev), prevID);
  if (IsMultiSelectActive() && moved) DoRangeSelection(FPullFocusingReplace);
  if (!link->GetGridView()) return;
  // The row and cell reached are the last ones passed: the mouse brought back onto the row it
  // passed before it left the rows takes the selection back to that row.
  if (GetFocusedRecordIndex() != -1) FPullFocusingRecordId = dc->GetRowID(GetFocusedRecordIndex());
  ForgetPressedRecordOnceLeft();
  FPullFocusingItem = GetFocusedItem();
  if (GetSite() && GetSite()->HandleAllocated()) GetSite()->Update();
  FPullFocusingMousePos = GetViewInfo()->GetMousePos();
}

void TcxCustomGridTableController::PullFocusingTimerHandler(TObject* sender) {
  if (PullFocusingLostMouse()) return;
  ScrollPullFocusing(FPullFocusingScrollingDirection);
}

// ---- Data scrolling of the moving objects ---------------------------------------------------

void TcxCustomGridTableController::SetScrollDirection(TcxDirection direction) {
  FreeAndNil(FScrollTimer);
  FScrollDirection = direction;
  if (direction == dirNone) return;
  FScrollTimer = new TcxTimer(nullptr);
  FScrollTimer->SetInterval(GetScrollDataTimeInterval(direction));
  FScrollTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::ScrollTimerHandler));
}

void TcxCustomGridTableController::ScrollTimerHandler(TObject* sender) {
  if (!CanScrollData(FScrollDirection)) return;
  TcxCustomGridDragAndDropObject* dragObject = IsDragAndDropRunning() ? DragAndDropObject() : nullptr;
  if (dragObject) dragObject->SetFeedbackHidden(true);
  ScrollData(FScrollDirection);
  if (dragObject && GetSite()) {
    if (GetSite()->HandleAllocated()) GetSite()->Update();
    dragObject->SetFeedbackHidden(false);
    Boolean accepted = false;
    dragObject->DragAndDrop(GetSite()->ScreenToClient(SafeGetCursorPos()), accepted);
  }
}

// ---- Moving item and popups -----------------------------------------------------------------

void TcxCustomGridTableController::SetMovingItem(TcxCustomGridTableItem* value) {
  if (FMovingItem == value) return;
  FMovingItem = value;
  // Only a repaint: a recalculation would free the pressed header, whose mouse capture the drag
  // that is starting needs.
  if (GetSite()) GetSite()->Invalidate();
}

TcxCustomGridPopupClass TcxCustomGridTableController::GetItemsCustomizationPopupClass() {
  return TcxCustomGridItemsCustomizationPopup::StaticClass();
}

TcxCustomGridPopup* TcxCustomGridTableController::GetItemsCustomizationPopup() {
  if (!FItemsCustomizationPopup) {
    TcxCustomGridPopupClass popupClass = GetItemsCustomizationPopupClass();
    if (popupClass) FItemsCustomizationPopup = popupClass.Create(GetGridView());
  }
  return FItemsCustomizationPopup;
}

// ---- The platform's drag and drop ---------------------------------------------------------------

namespace {

// Expands a record once a drag has rested on its expand button. The record is found again when
// the wait ends: a timer or a message handled meanwhile may have changed the data.
class TcxGridDragOpenInfoExpand : public TcxCustomGridDragOpenInfo {
  ORV_CLASS(TcxGridDragOpenInfoExpand, TcxCustomGridDragOpenInfo)
 public:
  explicit TcxGridDragOpenInfoExpand(TcxCustomGridRecord* record) : FPlace(record) {}
  Boolean IsSameTarget(TcxCustomGridDragOpenInfo* info) override {
    return inherited::IsSameTarget(info) && static_cast<TcxGridDragOpenInfoExpand*>(info)->FPlace.IsSamePlace(FPlace);
  }
  void Open() override {
    if (TcxCustomGridRecord* record = FPlace.Find()) record->ExpandIfPossible(false);
  }

 private:
  orv::grid::TGridRecordPlace FPlace;
};

TcxCustomGridRecordsViewInfo* RecordsViewInfoOf(TcxCustomGridViewInfo* viewInfo) {
  auto* tableViewInfo = dynamic_cast<TcxCustomGridTableViewInfo*>(viewInfo);
  return tableViewInfo ? tableViewInfo->GetRecordsViewInfo() : nullptr;
}

}  // namespace

Boolean TcxCustomGridTableController::AllowAutoDrag(Integer x, Integer y) {
  return inherited::AllowAutoDrag(x, y) && IsRecordClick(GetViewInfo()->GetHitTest(x, y));
}

void TcxCustomGridTableController::BeginDragAndDrop() {
  if (FEditingController) FEditingController->HideEdit(true);
  inherited::BeginDragAndDrop();
}

void TcxCustomGridTableController::BeforeStartDrag() {
  inherited::BeforeStartDrag();
  TcxCustomDataController* dc = GetDataController();
  if (!dc->IsEditing()) return;
  if (dc->GetEditState() & TcxCustomDataController::dceModified)
    dc->Post();
  else
    dc->Cancel();
}

void TcxCustomGridTableController::StartDrag(TDragObject*& dragObject) {
  inherited::StartDrag(dragObject);
  if (TcxGridSite* site = GetSite())
    site->SetDragCursor(GetDataController()->GetSelectedCount() < 2 ? crcxGridDrag : crcxGridMultiDrag);
  FDragDropText = GetDragDropText();
}

AnsiString TcxCustomGridTableController::GetDragDropText() {
  AnsiString text;
  if (!GetTableView()->GetTableOptionsBehavior()->GetDragDropText()) return text;
  if (TcxCustomGridRecord* record = GetFocusedRecord()) GetTableView()->DoGetDragDropText(record, GetFocusedItem(), text);
  return text;
}

void TcxCustomGridTableController::GetDragDropTextViewParams(TcxViewParams& params) {
  GetTableView()->GetTableStyles()->GetContentParams(nullptr, nullptr, params);
}

void TcxCustomGridTableController::GetDragImagesSize(TSize& size) {
  size = TSize{0, 0};
  if (FDragDropText.empty()) return;
  TcxViewParams params;
  GetDragDropTextViewParams(params);
  std::unique_ptr<TBitmap, orv::FreeDeleter> bitmap(new TBitmap);
  bitmap->SetSize(1, 1);
  TcxCanvas canvas(bitmap->GetCanvas());
  if (params.Font) canvas.SetFont(params.Font);
  const TSize text = canvas.GetTextSize(FDragDropText);
  size = TSize{text.cx + 35, text.cy + 10};
}

void TcxCustomGridTableController::DrawDragImage(TcxCanvas* canvas, const TRect& rect) {
  if (FDragDropText.empty()) return;
  TcxViewParams params;
  GetDragDropTextViewParams(params);
  canvas->FillRect(rect, params.Color);
  TRect r = rect;
  r.Left += 25;
  canvas->DrawFocusFrames(r, 3);
  r = TRect{r.Left + 5, r.Top + 5, r.Right - 5, r.Bottom - 5};
  if (params.Font) canvas->SetFont(params.Font);
  canvas->SetFontColor(params.TextColor);
  canvas->GetBrush()->SetStyle(bsClear);
  canvas->DrawTextInRect(FDragDropText, r, 0);
}

Boolean TcxCustomGridTableController::IsFirstPageRecord(TcxCustomGridRecord* record) {
  return record && record->GetIndex() == GetTopRecordIndex();
}

Boolean TcxCustomGridTableController::IsLastPageRecord(TcxCustomGridRecord* record) {
  TcxCustomGridRecordsViewInfo* records = RecordsViewInfoOf(GetViewInfo());
  if (!record || !records || records->Count() == 0) return false;
  TcxCustomGridRecordViewInfo* last = records->ExistingItem(records->Count() - 1);
  return last && last->GetGridRecord() == record;
}

TcxDirection TcxCustomGridTableController::GetDragScrollDirection(Integer x, Integer y) {
  // The table views lay their records out top to bottom.
  TcxCustomGridRecord* record = HitRecordOf(GetViewInfo()->GetHitTest(x, y));
  if (IsFirstPageRecord(record)) return dirUp;
  if (IsLastPageRecord(record)) return dirDown;
  return dirNone;
}

orv::grid::TGridRecordPlace::TGridRecordPlace(TcxCustomGridRecord* record)
    : FLink(record->GetGridView()->AddListenerLink()), FRowIndex(record->GetIndex()),
      FRecordIndex(record->GetRecordIndex()), FLevel(record->GetLevel()) {}

orv::grid::TGridRecordPlace::~TGridRecordPlace() { orv::Free(FLink); }

TcxCustomGridRecord* orv::grid::TGridRecordPlace::Find() const {
  auto* view = static_cast<TcxCustomGridTableView*>(FLink->GetGridView());
  if (!view) return nullptr;
  TcxCustomGridRecord* record = view->GetTableViewData()->CheckedRecordAt(FRowIndex);
  return record && record->GetRecordIndex() == FRecordIndex && record->GetLevel() == FLevel ? record : nullptr;
}

Boolean orv::grid::TGridRecordPlace::IsSamePlace(const TGridRecordPlace& other) const {
  return FLink->GetGridView() == other.FLink->GetGridView() && FRowIndex == other.FRowIndex &&
         FRecordIndex == other.FRecordIndex && FLevel == other.FLevel;
}

TcxCustomGridDragOpenInfo* TcxCustomGridTableController::GetDragOpenInfo(TcxCustomGridHitTest* hitTest) {
  if (hitTest && hitTest->GetHitTestCode() == htExpandButton)
    if (TcxCustomGridRecord* record = HitRecordOf(hitTest)) return new TcxGridDragOpenInfoExpand(record);
  return nullptr;
}

void TcxCustomGridTableController::SetDragScrollDirection(TcxDirection direction) {
  if (direction == dirNone) {
    FreeAndNil(FDragScrollTimer);
    FDragScrollDirection = dirNone;
    return;
  }
  FDragScrollDirection = direction;
  if (FDragScrollTimer) return;
  FDragScrollTimer = new TcxTimer(nullptr);
  FDragScrollTimer->SetInterval(Cardinal(GetDragScrollInterval()));
  FDragScrollTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::DragScrollTimerHandler));
}

void TcxCustomGridTableController::DragScrollTimerHandler(TObject* sender) {
  if (!CanScrollData(FDragScrollDirection)) return;
  TDragObject* dragObject = GetDragObject();
  if (dragObject) dragObject->HideDragImage();
  ScrollData(FDragScrollDirection);
  if (TcxGridSite* site = GetSite())
    if (site->HandleAllocated()) site->Update();
  if (dragObject && GetDragObject() == dragObject) dragObject->ShowDragImage();
}

void TcxCustomGridTableController::SetDragHighlightedRecord(TcxCustomGridRecord* record) {
  if (FDragHighlightedRecord == record) return;
  TcxCustomGridRecord* old = FDragHighlightedRecord;
  FDragHighlightedRecord = record;
  if (old) old->Invalidate();
  if (record) record->Invalidate();
}

void TcxCustomGridTableController::FocusRecordAtPoint(Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(x, y);
  auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest);
  if (viewHitTest && viewHitTest->GetGridView() && viewHitTest->GetGridView() != GetGridView()) {
    if (TcxCustomGrid* grid = GetGridView()->GetControlGrid()) grid->SetFocusedView(viewHitTest->GetGridView());
    return;
  }
  if (TcxCustomGridRecord* record = HitRecordOf(hitTest)) FocusRecord(record);
}

void TcxCustomGridTableController::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  inherited::DragOver(source, x, y, state, accept);
  LinkPtr link(GetGridView()->AddListenerLink());
  TcxCustomGridTableOptionsBehavior* options = GetTableView()->GetTableOptionsBehavior();
  const Boolean leaving = state == dsDragLeave;
  if (options->GetDragScrolling()) {
    const TcxDirection direction = leaving ? dirNone : GetDragScrollDirection(x, y);
    SetDragScrollDirection(direction);
  }
  if (options->GetDragOpening()) {
    TcxCustomGrid* grid = GetGridView()->GetControlGrid();
    TcxGridController* gridController = grid ? grid->GetController() : nullptr;
    if (gridController)
      gridController->DragOpen(leaving ? nullptr : GetDragOpenInfo(GetViewInfo()->GetHitTest(x, y)));
  }
  if (options->GetDragHighlighting())
    SetDragHighlightedRecord(leaving ? nullptr : HitRecordOf(GetViewInfo()->GetHitTest(x, y)));
  if (!leaving && options->GetDragFocusing() == dfDragOver && link->GetGridView()) FocusRecordAtPoint(x, y);
}

void TcxCustomGridTableController::DragDrop(TObject* source, Integer x, Integer y) {
  LinkPtr link(GetGridView()->AddListenerLink());
  if (GetTableView()->GetTableOptionsBehavior()->GetDragFocusing() == dfDragDrop) {
    FocusRecordAtPoint(x, y);
    if (!link->GetGridView()) return;
  }
  inherited::DragDrop(source, x, y);
  // The drop ends the drag over this view, also when it came from another control (whose end of
  // drag the view never hears): nothing it rested on opens later, and the view stops scrolling.
  if (link->GetGridView()) EndDragOver();
}

void TcxCustomGridTableController::EndDragOver() {
  SetDragHighlightedRecord(nullptr);
  if (TcxCustomGrid* grid = GetGridView()->GetControlGrid())
    if (grid->GetController()) grid->GetController()->StopDragOpen();
  SetDragScrollDirection(dirNone);
}

void TcxCustomGridTableController::EndDrag(TObject* target, Integer x, Integer y) {
  EndDragOver();
  inherited::EndDrag(target, x, y);
}
