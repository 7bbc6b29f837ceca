// The record navigator of the table-like views: the view as the navigated data control (its
// buttons act on the focused record of the data controller), the table view info as the
// navigator's host with the site it lays the button row out in, the site's painting, and the
// table controller's data operations the buttons and the Insert and Delete keys share.
#include <memory>

#include "components/data/cxCustomData.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableView.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridStrs.h"
#include "platform/controls/Dialogs.h"
#include "platform/windowing/User.h"

namespace {

// A confirmation box centred on the screen, captioned with the grid's own text.
Boolean NavAskDeleteConfirmation(const AnsiString& caption, const AnsiString& text) {
  // Only the OK button counts as consent; Cancel or any other result gives false. The dialog takes
  // the text before the caption, the reverse of this function's own parameter order.
  return ShowMessageDialogCentered(text, caption, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk;
}

}  // namespace

// ==== Data operations of the table controller ===================================================

Boolean (*TcxCustomGridTableController::DeleteConfirmationQuestion)(const AnsiString& caption,
                                                                   const AnsiString& text) = NavAskDeleteConfirmation;

// FAllowAppend is a temporary lock as well as a condition: ScrollRecords clears it while it
// scrolls, so appending is refused until the scroll is over. With checkOptions false only the data
// controller's permission counts; with true the view's Appending option must agree too.
Boolean TcxCustomGridTableController::CanAppend(Boolean checkOptions) {
  TcxCustomDataController* data = GetDataController();
  return FAllowAppend && data && (data->GetAllowedOperations() & TcxCustomDataController::dcoAppend) != 0 &&
         (!checkOptions || GetTableView()->GetTableOptionsData()->GetAppending());
}

// Tells whether deleting is permitted at all, not whether there is a record to delete. The view's
// CanDelete adds the focused record test, and DeleteSelection works out its own target.
Boolean TcxCustomGridTableController::CanDelete(Boolean checkOptions) {
  TcxCustomDataController* data = GetDataController();
  return data && (data->GetAllowedOperations() & TcxCustomDataController::dcoDelete) != 0 &&
         (!checkOptions || GetTableView()->GetTableOptionsData()->GetDeleting());
}

// Unlike its neighbours this has no way round the options: Editing must be on and an item must be
// focused. The data controller must grant both the edit and the sync bit; one of them alone is not
// enough.
Boolean TcxCustomGridTableController::CanEdit() {
  TcxCustomDataController* data = GetDataController();
  if (!data || !FFocusedItem || !GetTableView()->GetTableOptionsData()->GetEditing()) return false;
  const Integer operations = data->GetAllowedOperations();
  return (operations & TcxCustomDataController::dcoEdit) != 0 && (operations & TcxCustomDataController::dcoSync) != 0;
}

Boolean TcxCustomGridTableController::CanInsert(Boolean checkOptions) {
  TcxCustomDataController* data = GetDataController();
  return data && (data->GetAllowedOperations() & TcxCustomDataController::dcoInsert) != 0 &&
         (!checkOptions || GetTableView()->GetTableOptionsData()->GetInserting());
}

// The navigator sits at the left end of the horizontal scroll bar's row, so the bar may not hide
// while the navigator is shown. InitScrollBarsParameters passes the answer on.
Boolean TcxCustomGridTableController::CanHScrollBarHide() {
  TcxCustomGridTableViewInfo* viewInfo = GetTableView()->GetTableViewInfo();
  return !(viewInfo && viewInfo->IsNavigatorVisible());
}

// Checks what the data controller permits but not the Appending and Inserting options, so a caller
// bound by those must ask CanAppend(true) or CanInsert(true) first. Focusing, inserting and moving
// the focus can each end the view; a null view in the link is the sign to stop before any member
// is touched again.
void TcxCustomGridTableController::CreateNewRecord(Boolean append) {
  TcxCustomGridTableView* view = GetTableView();
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(view->AddListenerLink());
  view->SetFocused(true);
  if (!link->GetGridView()) return;
  // Read before the record is created, because what counts later is whether the user was editing
  // when the command came. Only then is the editor opened again in the new record.
  const Boolean wasEditing = IsEditing();
  TcxCustomDataController* data = GetDataController();
  if (append) {
    if (!CanAppend(false)) return;
    data->Append();
  } else {
    if (!CanInsert(false)) return;
    data->Insert();
    // The focused index is read after the insert, so it is the new record's row that joins the
    // selection. An index of -1 means no row is focused and there is nothing to select.
    if (link->GetGridView() && view->GetTableOptionsSelection()->GetMultiSelect() && GetFocusedRecordIndex() != -1)
      data->ChangeRowSelection(GetFocusedRecordIndex(), true);
  }
  // If the data controller did not enter the insert state, no new record is pending and the
  // focused item stays where it was. The link is tested first because data may not be used once
  // the view is gone.
  if (!link->GetGridView() || (data->GetEditState() & TcxCustomDataController::dceInsert) == 0) return;
  if (view->GetTableOptionsBehavior()->GetFocusFirstCellOnNewRecord()) {
    FocusFirstAvailableItem();
    // The view is tested again since moving the focus may have ended it. The editor opens in the
    // item focused by now, which need not be the one that was edited before.
    if (link->GetGridView() && wasEditing && FFocusedItem) GetEditingController()->ShowEdit(FFocusedItem);
  }
}

// Deletes either the whole selection or just the focused record, and the confirmation text follows
// that choice. The Deleting option is not consulted here, only the data controller's permission.
void TcxCustomGridTableController::DeleteSelection() {
  if (!CanDelete(false)) return;
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomDataController* data = GetDataController();
  const Integer focused = GetFocusedRecordIndex();
  // With multiselect on, three selected rows mean the selection is deleted. One selected row means
  // the same if the focus is on another row or on none; if the focused row is itself the selected
  // one, the focused record is deleted. With multiselect off it is always the focused record.
  const Integer selected = data->GetSelectedCount();
  // With no focused row, a single selected row is not the focused one either (and asking whether
  // row -1 is selected is an error).
  const Boolean several = view->GetTableOptionsSelection()->GetMultiSelect() &&
                          (selected > 1 || (selected == 1 && (focused == -1 || !data->IsRowSelected(focused))));
  // Neither a selection to delete nor a focused record, so the user is not asked about nothing.
  if (!several && focused == -1) return;
  // The question is put only when the option asks for it. It comes before the editor is closed, so
  // a user who declines keeps the open editor and the value typed so far.
  if (view->GetTableOptionsData()->GetDeletingConfirmation() &&
      !DeleteConfirmationQuestion(GetLocalizedResourceString(&scxGridDeletingConfirmationCaption),
                                  GetLocalizedResourceString(several ? &scxGridDeletingSelectedConfirmationText
                                                                     : &scxGridDeletingFocusedConfirmationText)))
    return;
  // The editor is closed without storing its value, since the record it belongs to may be about to
  // go.
  if (TcxGridEditingController* editing = FindEditingController()) editing->HideEdit(false);
  if (several)
    data->DeleteSelection();
  else
    data->DeleteFocused();
}

// ==== The view as the navigated control ========================================================

Boolean TcxCustomGridTableView::CanAppend() {
  TcxCustomGridTableController* controller = GetTableController();
  return controller && controller->CanAppend(true);
}

// The button needs a focused record even where DeleteSelection could act on a selection alone.
Boolean TcxCustomGridTableView::CanDelete() {
  TcxCustomGridTableController* controller = GetTableController();
  return controller && controller->GetFocusedRecordIndex() != -1 && controller->CanDelete(true);
}

Boolean TcxCustomGridTableView::CanEdit() {
  TcxCustomGridTableController* controller = GetTableController();
  return controller && controller->GetFocusedRecordIndex() != -1 && controller->CanEdit();
}

Boolean TcxCustomGridTableView::CanInsert() {
  TcxCustomGridTableController* controller = GetTableController();
  return controller && controller->CanInsert(true);
}

// The provider is asked only when the data controller is not in unbound mode.
Boolean TcxCustomGridTableView::IsActive() {
  // Records kept by the data controller itself are always there; a provider's data may be shut.
  TcxCustomDataController* data = GetDataController();
  return data && (data->IsUnboundMode() || data->GetProvider()->IsActive());
}

// Without a controller both IsBof and IsEof answer true, which tells the navigator there is
// nowhere to move in either direction.
Boolean TcxCustomGridTableView::IsBof() {
  TcxCustomGridTableController* controller = GetTableController();
  return !controller || controller->IsStart();
}

Boolean TcxCustomGridTableView::IsEof() {
  TcxCustomGridTableController* controller = GetTableController();
  return !controller || controller->IsFinish();
}

Boolean TcxCustomGridTableView::IsBookmarkAvailable() {
  TcxCustomDataController* data = GetDataController();
  return data && data->HasBookmark();
}

Boolean TcxCustomGridTableView::IsEditing() {
  TcxCustomDataController* data = GetDataController();
  return data && data->IsEditing();
}

void TcxCustomGridTableView::ClearBookmark() {
  if (TcxCustomDataController* data = GetDataController()) data->ResetBookmark();
}

// Runs one button's command. The link is taken before the command because any of them may run
// handlers that end the view; after such a call, the view, its controller and its data are used
// only if the link still holds the view. An unknown index does nothing but still refreshes the
// navigators.
void TcxCustomGridTableView::DoAction(Integer buttonIndex) {
  TcxCustomGridTableController* controller = GetTableController();
  TcxCustomDataController* data = GetDataController();
  if (!controller || !data) return;
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(AddListenerLink());
  switch (buttonIndex) {
    case NBDI_FIRST: controller->GoToFirst(); break;
    case NBDI_PRIORPAGE: controller->ShowPrevPage(true); break;
    case NBDI_PRIOR: controller->GoToPrev(); break;
    case NBDI_NEXT: controller->GoToNext(); break;
    case NBDI_NEXTPAGE: controller->ShowNextPage(true); break;
    // The last record is the dataset's in grid mode, which only the walk into details loads.
    case NBDI_LAST: controller->GoToLast(true); break;
    // Insert and append share one method and differ only in its argument: false inserts, true
    // appends.
    case NBDI_INSERT: controller->CreateNewRecord(false); break;
    case NBDI_APPEND: controller->CreateNewRecord(true); break;
    case NBDI_DELETE: controller->DeleteSelection(); break;
    case NBDI_EDIT:
      // Editing starts in the focused cell, as a typed key would start it.
      if (controller->GetFocusedItem()) {
        controller->GetEditingController()->ShowEdit(controller->GetFocusedItem());
        // Showing the editor may have no effect, for instance if the item refuses it. The record
        // is then put into edit state directly, as in the case without a focused item.
        if (link->GetGridView() && !controller->IsEditing()) data->Edit();
      } else {
        data->Edit();
      }
      break;
    case NBDI_POST:
      // The open editor's value goes into the record first.
      if (TcxGridEditingController* editing = controller->FindEditingController())
        if (editing->IsEditing()) editing->HideEdit(true);
      if (link->GetGridView()) data->Post();
      break;
    // The mirror of posting: the editor closes without storing its value, so the typed text does
    // not reach the record before the record's own changes are cancelled.
    case NBDI_CANCEL:
      if (TcxGridEditingController* editing = controller->FindEditingController())
        if (editing->IsEditing()) editing->HideEdit(false);
      if (link->GetGridView()) data->Cancel();
      break;
    case NBDI_REFRESH:
      if (TcxGridEditingController* editing = controller->FindEditingController())
        if (editing->IsEditing()) editing->HideEdit(true);
      if (link->GetGridView()) {
        // The order matters: pending changes are posted before the data are read again, and the
        // rows are rebuilt last so that they show what was just read.
        data->PostEditing();
        // A dataset-bound view reads its dataset again (what another table object on the same
        // file changed shows); the rows are rebuilt in any case.
        data->RefreshExternalData();
        data->Refresh();
      }
      break;
    case NBDI_SAVEBOOKMARK: data->SaveBookmark(); break;
    case NBDI_GOTOBOOKMARK: data->GotoBookmark(); break;
    // The filter dialog of the whole filter.
    case NBDI_FILTER:
      if (TcxCustomGridTableFiltering* filtering = GetFiltering()) filtering->Customize(nullptr);
      break;
    default: break;
  }
  // The command may have changed the position or the edit state, and with them which buttons are
  // enabled.
  if (link->GetGridView()) RefreshNavigators();
}

// Two sets of navigators may show this view: those attached to the view itself and those attached
// to the grid. The grid's follow its focused view, so they are told only while that is this view.
void TcxCustomGridTableView::RefreshNavigators() {
  if (IsDestroying()) return;
  if (FNavigatorNotifier) FNavigatorNotifier->NotifyNavigators();
  TcxCustomGrid* grid = GetControlGrid();
  if (grid && grid->GetFocusedView() == this && grid->GetNavigatorNotifier())
    grid->GetNavigatorNotifier()->NotifyNavigators();
}

// ==== The navigator's host =====================================================================

Boolean TcxCustomGridTableViewInfo::IsNavigatorVisible() {
  return GetTableView()->GetTableOptionsView()->GetNavigator();
}

Integer TcxCustomGridTableViewInfo::NavigatorOffset() { return GetTableView()->GetTableOptionsView()->GetNavigatorOffset(); }

// The navigator is as high as the horizontal scroll bar, whose row it may share. Before there is a
// site to ask, the system's standard bar height stands in.
Integer TcxCustomGridTableViewInfo::NavigatorSiteHeight() {
  TcxGridSite* site = GetSiteValue();
  return site ? site->GetHScrollBar()->GetHeight() : GetSystemMetrics(SM_CYHSCROLL);
}

// The strip starts at the bottom edge of the view's bounds and is as wide as NavigatorSiteWidth
// says. With bounds from 0 to 300 across, a bottom of 200, a height of 17 and a site width of 180,
// it becomes 0, 200, 180, 217.
void TcxCustomGridTableViewInfo::GetNavigatorSiteBounds(TRect& rect) {
  TcxGridSite* site = GetSiteValue();
  const TRect bounds = GetBounds();
  rect = TRect{bounds.Left, bounds.Bottom, bounds.Right, bounds.Bottom + NavigatorSiteHeight()};
  if (site && site->IsHScrollBarVisible()) {
    // In the scroll bar's row, where the bar began before it made room.
    rect.Top = bounds.Bottom;
    rect.Bottom = rect.Top + site->GetHScrollBar()->GetHeight();
  } else if (site && site->IsVScrollBarVisible()) {
    rect.Right += site->GetVScrollBar()->GetWidth();
  }
  rect.Right = rect.Left + NavigatorSiteWidth();
}

// Uses the width last measured, so the result is current only after CalculateNavigator or
// NavigatorStateChanged has stored FNavigatorSize.
TRect TcxCustomGridTableViewInfo::GetNavigatorBounds() {
  TRect rect;
  GetNavigatorSiteBounds(rect);
  rect.Right = rect.Left + FNavigatorSize.cx;
  return rect;
}

// Space is taken from the client area only when no horizontal scroll bar is visible; otherwise the
// bar's row already holds the navigator and the space would be lost twice. With a height of 17, a
// client bottom of 300 becomes 283.
void TcxCustomGridTableViewInfo::AdjustClientBounds(TRect& rect) {
  inherited::AdjustClientBounds(rect);
  TcxGridSite* site = GetSiteValue();
  if (FCalculateDown && IsNavigatorVisible() && !(site && site->IsHScrollBarVisible()))
    rect.Bottom -= NavigatorSiteHeight();
}

// The bar gives up its left end to the navigator and keeps its right edge: with a site width of
// 180, a bar from 0 to 400 runs from 180 to 400.
void TcxCustomGridTableViewInfo::AdjustHScrollBarBounds(TRect& rect) {
  inherited::AdjustHScrollBarBounds(rect);
  if (IsNavigatorVisible()) rect.Left += NavigatorSiteWidth();
}

// Counts the strip under the same scroll bar condition as AdjustClientBounds, so that the height
// asked for matches the space taken. It is added before the inherited calculation, which therefore
// works with a height that includes it.
void TcxCustomGridTableViewInfo::CalculateHeight(const TPoint& maxSize, Integer& height, Boolean& fullyVisible) {
  TcxGridSite* site = GetSiteValue();
  if (IsNavigatorVisible() && !(site && site->IsHScrollBarVisible())) height += NavigatorSiteHeight();
  inherited::CalculateHeight(maxSize, height, fullyVisible);
}

// Layout takes two passes because site and navigator depend on each other: the site's height is
// needed to measure the navigator, and the navigator's width is needed to place the site. The
// buttons are laid out last, once the site has its final bounds.
void TcxCustomGridTableViewInfo::CalculateNavigator() {
  if (!FNavigatorSiteViewInfo || !FNavigatorViewInfo) return;
  if (!IsNavigatorVisible()) {
    FNavigatorSiteViewInfo->SetVisible(false);
    return;
  }
  FNavigatorSiteViewInfo->SetVisible(true);
  TRect site;
  GetNavigatorSiteBounds(site);
  Integer width = 0;
  Integer height = site.Height();
  FNavigatorViewInfo->CalculateBounds(width, height);
  FNavigatorSize = TSize{width, height};
  // The site's width follows the navigator's.
  GetNavigatorSiteBounds(site);
  FNavigatorSiteViewInfo->Calculate(site);
  FNavigatorViewInfo->Calculate();
}

// A change type of 0 is reported as a property change, anything else as a layout change.
void TcxCustomGridTableViewInfo::NavigatorChanged(Integer changeType) {
  TcxCustomGridTableView* view = GetTableView();
  if (view->IsDestroying() || !view->GetControlGrid()) return;
  view->Changed(changeType == 0 ? vcProperty : vcLayout);
}

TcxCustomNavigatorButtons* TcxCustomGridTableViewInfo::GetNavigatorButtons() {
  return GetTableView()->GetNavigatorButtons();
}

// During painting this is the canvas that DrawContent lends; at other times, as when measuring, it
// is the view info's own. The result is null if there is neither.
TCanvas* TcxCustomGridTableViewInfo::GetNavigatorCanvas() {
  TcxCanvas* canvas = FNavigatorPaintCanvas ? FNavigatorPaintCanvas : Canvas();
  return canvas ? canvas->GetCanvas() : nullptr;
}

TWinControl* TcxCustomGridTableViewInfo::GetNavigatorControl() { return GetSiteValue(); }

TcxLookAndFeel* TcxCustomGridTableViewInfo::GetNavigatorLookAndFeel() { return GetGridView()->LookAndFeel(); }

TComponent* TcxCustomGridTableViewInfo::GetNavigatorOwner() { return GetGridView(); }

Boolean TcxCustomGridTableViewInfo::GetNavigatorShowHint() {
  return GetTableView()->GetTableOptionsBehavior()->GetNavigatorHints();
}

void TcxCustomGridTableViewInfo::RefreshNavigator() {
  if (FNavigatorViewInfo && IsNavigatorVisible()) FNavigatorViewInfo->UpdateButtonsEnabled();
}

// Measures the navigator again and does the least that is needed: an unchanged size only repaints,
// while a new one is stored and lays the view out again. Going from 180 by 17 to 200 by 17, for
// example, moves the start of the scroll bar, so a repaint would not do.
void TcxCustomGridTableViewInfo::NavigatorStateChanged() {
  TcxCustomGridTableView* view = GetTableView();
  if (!FNavigatorViewInfo || view->IsDestroying() || view->IsPattern() || !view->GetControlGrid()) return;
  // Done before the visibility test, so that a hidden navigator does not come back with an
  // outdated layout.
  FNavigatorViewInfo->MakeDirty();
  if (!IsNavigatorVisible()) return;
  Integer width = 0;
  Integer height = FNavigatorSize.cy;
  FNavigatorViewInfo->CalculateBounds(width, height);
  if (width == FNavigatorSize.cx && height == FNavigatorSize.cy) {
    view->ViewChanged();
  } else {
    FNavigatorSize = TSize{width, height};
    view->Changed(vcLayout);
  }
}

// ==== The navigator site =======================================================================

TcxCustomGridTableViewInfo* TcxNavigatorSiteViewInfo::GetTableViewInfo() const {
  // The cast is unchecked: this cell may only be created for a table view info or a class derived
  // from it.
  return static_cast<TcxCustomGridTableViewInfo*>(GetGridViewInfo());
}

TcxNavigatorViewInfo* TcxNavigatorSiteViewInfo::GetNavigatorViewInfo() const {
  return GetTableViewInfo()->GetNavigatorViewInfo();
}

Integer TcxNavigatorSiteViewInfo::CalculateHeight() { return GetTableViewInfo()->NavigatorSiteHeight(); }

Integer TcxNavigatorSiteViewInfo::CalculateWidth() { return GetTableViewInfo()->NavigatorSiteWidth(); }

TClass TcxNavigatorSiteViewInfo::GetHitTestClass() { return TcxGridNavigatorHitTest::StaticClass(); }

TcxCustomGridCellPainterClass TcxNavigatorSiteViewInfo::GetPainterClass() {
  return TcxNavigatorSitePainter::StaticClass();
}

// Starts from empty parameters, so only the colour is set. DrawNavigator fills the rest of the
// strip with the same colour.
void TcxNavigatorSiteViewInfo::GetViewParams(TcxViewParams& params) {
  params = TcxViewParams();
  params.Color = GetGridView()->LookAndFeelPainter()->DefaultGridDetailsSiteColor();
}

void TcxNavigatorSiteViewInfo::StateChanged(TcxGridCellState prevState) {
  inherited::StateChanged(prevState);
  // The mouse left the site: no button stays hot.
  if (GetState() == gcsNone) GetNavigatorViewInfo()->TrackMouse(-1, -1);
}

// Only the left button is handled; the others return false. The cell goes into the pressed state
// before the navigator looks for the button under the point.
Boolean TcxNavigatorSiteViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  if (button != mbLeft || !hitTest) return false;
  SetState(gcsPressed);
  GetNavigatorViewInfo()->MouseDown(hitTest->GetPos().X, hitTest->GetPos().Y);
  return true;
}

Boolean TcxNavigatorSiteViewInfo::MouseMove(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  const Boolean result = inherited::MouseMove(hitTest, shift);
  // The state is read after the inherited call, which may just have changed it. While it is
  // gcsNone no button is tracked.
  if (hitTest && GetState() != gcsNone) GetNavigatorViewInfo()->TrackMouse(hitTest->GetPos().X, hitTest->GetPos().Y);
  return result;
}

Boolean TcxNavigatorSiteViewInfo::MouseUp(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  if (button != mbLeft) return false;
  // Without a hit test the point is -1, -1, the same position outside the buttons that
  // StateChanged uses, so the release hits no button.
  const TPoint point = hitTest ? hitTest->GetPos() : TPoint{-1, -1};
  // Fetched now, so that the final call needs nothing from this cell, which may be gone once the
  // click has been carried out.
  TcxNavigatorViewInfo* navigator = GetNavigatorViewInfo();
  SetMouseCapture(false);
  // Released over the site, the cell stays hot; released elsewhere, it returns to gcsNone and
  // StateChanged clears the hot button.
  SetState(IsHitTestMine(hitTest) ? gcsSelected : gcsNone);
  // Last: the click may change the view's layout and with it this cell.
  navigator->MouseUp(point.X, point.Y);
  return true;
}

void TcxNavigatorSitePainter::DrawContent() {
  DrawBackground();
  auto* site = static_cast<TcxNavigatorSiteViewInfo*>(GetViewInfo());
  TcxCustomGridTableViewInfo* viewInfo = site->GetTableViewInfo();
  // GetNavigatorCanvas hands this canvas to the navigator while it paints. It is taken back on
  // both the normal and the exception path, as it must not be used once this paint is over.
  viewInfo->SetNavigatorPaintCanvas(GetCanvas());
  try {
    // Options and edit states change without telling the navigator: the buttons are laid out
    // and their states read again for every paint.
    site->GetNavigatorViewInfo()->MakeDirty();
    site->GetNavigatorViewInfo()->Paint();
  } catch (...) {
    viewInfo->SetNavigatorPaintCanvas(nullptr);
    throw;
  }
  viewInfo->SetNavigatorPaintCanvas(nullptr);
}

void TcxCustomGridTablePainter::DrawNavigator() {
  TcxNavigatorSiteViewInfo* site = TableViewInfo()->GetNavigatorSiteViewInfo();
  if (!site || !site->GetVisible() || !TableViewInfo()->IsNavigatorVisible()) return;
  site->Paint(Canvas());
  // Without a scroll bar beside it, the rest of the strip takes the site's colour.
  TcxGridSite* control = GetSite();
  // A visible scroll bar fills the row beside the navigator. Without one, a site ending at 180 in
  // a client area 400 wide leaves 180 to 400 to be filled here; nothing is drawn if the site
  // already reaches the edge.
  if (control && !control->IsHScrollBarVisible()) {
    const TRect bounds = site->GetBounds();
    const TRect rest{bounds.Right, bounds.Top, control->GetClientRect().Right, bounds.Bottom};
    if (rest.Right > rest.Left) {
      Canvas()->SetBrushColor(site->Params().Color);
      Canvas()->FillRectOrTile(rest, nullptr, false);
    }
  }
}

// Options such as Appending, Deleting and Editing decide which buttons are enabled. The cast is
// checked because the options hold a general grid view, and any other kind is skipped.
void TcxCustomGridTableOptionsData::Changed(TcxGridViewChangeKind changeKind) {
  inherited::Changed(changeKind);
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) view->RefreshNavigators();
}

// ==== Scroll bars of the table controller ======================================================

Integer TcxCustomGridTableController::GetScrollBarOffsetBegin() {
  TcxCustomDataController* data = GetDataController();
  return data && data->IsGridMode() && !data->IsBOF() ? 1 : 0;
}

Integer TcxCustomGridTableController::GetScrollBarOffsetEnd() {
  TcxCustomDataController* data = GetDataController();
  return data && data->IsGridMode() && !data->IsEOF() ? 1 : 0;
}

// A data controller that offers the navigation interface may supply its own position. The value -1
// means it has none, and the position is then worked out from the top record.
Integer TcxCustomGridTableController::GetScrollBarPos() {
  const Integer position =
      GetTableView()->GetDataControllerInterfaceValue(&IcxGridDataControllerNavigation::RememberScrollPosition, -1);
  if (position != -1) return position;
  return GetScrollBarOffsetBegin() + GetTopRecordIndex();
}

Integer TcxCustomGridTableController::GetScrollBarRecordCount() {
  const Integer count =
      GetTableView()->GetDataControllerInterfaceValue(&IcxGridDataControllerNavigation::GetScrollBarRecordCount, -1);
  if (count != -1) return count;
  TcxCustomGridTableViewData* data = GetTableViewData();
  return GetScrollBarOffsetBegin() + (data ? data->GetRecordCount() : 0) + GetScrollBarOffsetEnd();
}

// The reverse of GetScrollBarPos. In grid mode with records before the loaded ones, position 1 is
// top record 0, and position 0 gives -1, a request for what lies before the first loaded record.
// Nothing more is done if the data controller's interface takes the position itself.
void TcxCustomGridTableController::SetScrollBarPos(Integer value) {
  TcxCustomDataController* data = GetDataController();
  if (GetTableView()->GetDataControllerInterfaceValue(&IcxGridDataControllerNavigation::SetScrollBarPosition, false,
                                                      value))
    return;
  if (data && data->IsGridMode())
    SetTopRecordIndex(value - GetScrollBarOffsetBegin());
  else
    SetTopRecordIndexValue(value);
}

// Appending is locked for the whole scroll, so that moving past the last record cannot create a
// new one. The former value is put back, not simply true, and also when an exception passes
// through.
void TcxCustomGridTableController::ScrollRecords(Boolean forward, Integer count) {
  const Boolean allowAppend = FAllowAppend;
  FAllowAppend = false;
  try {
    // The interface receives only the direction, so count matters just for the fallback: from top
    // record 20, one step back gives 19.
    if (!GetTableView()->GetDataControllerInterfaceValue(&IcxGridDataControllerNavigation::ScrollRecord, false,
                                                         forward))
      SetTopRecordIndex(FTopRecordIndex + (forward ? count : -count));
  } catch (...) {
    FAllowAppend = allowAppend;
    throw;
  }
  FAllowAppend = allowAppend;
}

void TcxCustomGridTableController::ScrollPage(Boolean forward) {
  if (GetTableView()->GetDataControllerInterfaceValue(&IcxGridDataControllerNavigation::ScrollPage, false, forward))
    return;
  if (forward)
    ScrollPageDown();
  else
    ScrollPageUp();
}

void TcxCustomGridTableController::InitScrollBarsParameters() {
  // Positions run from 0 to the count less one, so 12 positions give 0 to 11, with the visible
  // records as the page. An empty view gives 0 to -1, the same empty range the horizontal bar has
  // below.
  SetScrollBarInfo(sbVertical, 0, GetScrollBarRecordCount() - 1, 1, GetVisibleRecordCount(), GetScrollBarPos(), true,
                   true);
  SetScrollBarInfo(sbHorizontal, 0, -1, 1, 0, 0, true, CanHScrollBarHide());
}

// Only vertical scrolling is handled; for the horizontal bar the position is returned untouched.
void TcxCustomGridTableController::Scroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  if (kind != sbVertical) return;
  switch (code) {
    case scLineUp: ScrollRecords(false, 1); break;
    case scLineDown: ScrollRecords(true, 1); break;
    case scPageUp: ScrollPage(false); break;
    case scPageDown: ScrollPage(true); break;
    case scTop: SetTopRecordIndex(0); break;
    case scBottom: SetTopRecordIndex(GetMaxTopRecordIndex()); break;
    // Dragging the thumb scrolls at once, not only when it is released.
    case scTrack:
    case scPosition: SetScrollBarPos(position); break;
    default: break;
  }
  // The position actually reached is handed back, so the thumb settles there even if the move was
  // limited or had no effect.
  position = GetScrollBarPos();
}
