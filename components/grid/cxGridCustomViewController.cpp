// The view framework's input side: the controller base with its hints and customization form,
// the design controllers, the internal drag-and-drop base and the cells' drop-down window.
#include <algorithm>
#include <memory>

#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomView.h"
#include "components/grid/cxGridLevel.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/User.h"

// ==== Design controllers ========================================================================

// The design environment's companion object does not exist here: nothing is ever selected.
Boolean TcxCustomGridDesignController::IsObjectSelected(TObject* object) { return false; }
void TcxCustomGridDesignController::SelectObject(TObject* object, Boolean clearSelection) {}
void TcxCustomGridDesignController::SelectObjects(TList* objects) {}
void TcxCustomGridDesignController::UnselectObject(TObject* object) {}

TcxCustomGrid* TcxGridViewDesignController::GetControl() { return FController->GetControl(); }

// A pattern view edits its own objects directly. For a view made from a pattern, the controller
// maps the object to its counterpart in the pattern, so that a design change lands there.
TObject* TcxGridViewDesignController::GetDesignObject(TObject* object) {
  if (FController->GetGridView()->IsPattern()) return object;
  return FController->GetDesignObject(object);
}

// ==== Controller ================================================================================

void TcxCustomGridController::BeforeDestruction() {
  // The hint is taken down before teardown starts: HideHint ends the mouse tracking that holds
  // this controller as its caller, and frees the check timer that calls back into it.
  HideHint();
  inherited::BeforeDestruction();
}

TcxCustomGridController::~TcxCustomGridController() {
  orv::Free(FHintWindow);
  orv::Free(FDesignController);
  orv::Free(FHintCheckTimer);
  // The field is cleared before the form is freed. The form's BeforeDestruction compares
  // GetCustomizationForm() with itself, and with null there it does not call
  // CustomizationFormDestroying on a half-destroyed controller.
  if (FCustomizationForm) {
    TCustomForm* form = FCustomizationForm;
    FCustomizationForm = nullptr;
    form->Free();
  }
}

// Decides whether the mouse is still over what the hint belongs to. A view cell answers for
// itself; otherwise the area stored by ShowHint counts, and an empty area stands for the whole
// site.
Boolean TcxCustomGridController::PtInCaller(const TPoint& point) {
  if (auto* cell = dynamic_cast<TcxCustomGridViewCellViewInfo*>(FHintCellViewInfo)) return cell->IsPointInHintArea(point);
  TRect bounds = FHintAreaBounds;
  if (RectIsEmpty(bounds) && GetSite()) bounds = GetSite()->GetBounds();
  return IsPointInRect(bounds, point);
}

// Painting is bracketed for a running drag: BeforePaint and AfterPaint both reach the drag object,
// so it can take its feedback off the surface and put it back. With no drag in process neither
// does anything.
void TcxCustomGridController::AfterPaint() {
  if (IsDragAndDropRunning())
    if (TcxCustomGridDragAndDropObject* object = DragAndDropObject()) object->AfterPaint();
}

void TcxCustomGridController::BeforePaint() {
  if (IsDragAndDropRunning())
    if (TcxCustomGridDragAndDropObject* object = DragAndDropObject()) object->BeforePaint();
}

// A hit test that is not tied to a view is accepted. One that is tied to a view must belong to
// this controller's view, so a point over another view, such as a detail, is refused.
Boolean TcxCustomGridController::CanHandleHitTest(TcxCustomGridHitTest* hitTest) {
  auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest);
  return !viewHitTest || viewHitTest->GetGridView() == GetGridView();
}

// FIsFocusing is true just for the duration of FocusedChanged. It is reset on the exception path
// too, or the controller would go on reporting a focus change that has ended.
void TcxCustomGridController::DoFocusedChanged(Boolean value) {
  FIsFocusing = true;
  try {
    FocusedChanged(value);
  } catch (...) {
    FIsFocusing = false;
    throw;
  }
  FIsFocusing = false;
}

TcxGridViewDesignControllerClass TcxCustomGridController::GetDesignControllerClass() {
  return TcxGridViewDesignController::StaticClass();
}

// The design-time mouse is let through for parts that can be dragged and for the design selector;
// a null hit test answers false.
Boolean TcxCustomGridController::IsDesignHitTest(TcxCustomGridHitTest* hitTest) {
  return hitTest && (hitTest->DragAndDropObjectClass() || hitTest->GetHitTestCode() == htDesignSelector);
}

// Maps an object of this view to the one that design changes should go to. A view maps to its
// pattern, a summary item to its twin in the pattern's summary, and everything else to itself.
TObject* TcxCustomGridController::GetDesignObject(TObject* object) {
  if (auto* view = dynamic_cast<TcxCustomGridView*>(object)) return view->PatternGridView();
  if (auto* item = dynamic_cast<TcxDataSummaryItem*>(object)) {
    TcxCustomGridView* pattern = GetGridView()->PatternGridView();
    // A view that is its own pattern needs no mapping, and an item outside a collection has no
    // index to look up.
    if (pattern == GetGridView() || !item->GetCollection()) return object;
    // The item at the same index of the pattern's corresponding summary collection.
    TcxDataSummary* own = GetDataController()->GetSummary();
    TcxDataSummary* theirs = pattern->GetDataController()->GetSummary();
    // The item's collection is recognised by identity, then the index is carried over: footer item
    // 2 here becomes footer item 2 of the pattern. This relies on both collections holding their
    // items in the same order.
    if (item->GetCollection() == own->GetFooterSummaryItems())
      return theirs->GetFooterSummaryItems()->GetItem(item->GetIndex());
    if (item->GetCollection() == own->GetDefaultGroupSummaryItems())
      return theirs->GetDefaultGroupSummaryItems()->GetItem(item->GetIndex());
    return object;
  }
  return object;
}

void TcxCustomGridController::RefreshCustomizationForm() {
  if (auto* form = dynamic_cast<TcxCustomGridCustomizationForm*>(FCustomizationForm)) form->RefreshData();
}

// Runs through DoFocusedChanged, for gaining and losing focus alike. The view's visibility is
// brought up to date before the site may take the window focus.
void TcxCustomGridController::FocusedChanged(Boolean value) {
  GetGridView()->SetSiteTabStop(true);
  GetViewInfo()->UpdateVisibility(true);
  TcxCustomGrid* grid = GetControl();
  TcxGridSite* site = GetSite();
  // The window focus moves to this view's site when the grid already holds it, so changing the
  // focused view does not pull focus from another control.
  if (grid && site && grid->IsFocused() && site->CanFocusWithParentForm()) site->SetFocus();
  // A detail view that gains focus reports to its master, whose controller can then react to the
  // row or level that was entered.
  if (value && GetGridView()->IsDetail())
    if (TcxCustomGridView* master = GetGridView()->MasterGridView()) master->GetController()->DetailFocused(GetGridView());
}

void TcxCustomGridController::FocusLost() {
  BeforeKillFocus();
  GetGridView()->SetSiteTabStop(false);
  // The site of a view that is no longer visible is taken out of its parent here, after
  // BeforeKillFocus and the tab stop have been dealt with.
  if (!GetGridView()->IsVisible() && GetSite()) GetSite()->SetParent(nullptr);
}

// Customization ends when the view leaves its level, since the form would otherwise outlive the
// place it customizes.
void TcxCustomGridController::LevelChanged(Boolean attached) {
  if (!attached) SetCustomization(false);
}

// Opening is silently refused for a pattern view and for a site without a window. Closing passes
// this guard in every state, so a form can still be taken down after the site has lost its handle.
void TcxCustomGridController::SetCustomization(Boolean value) {
  if (value && (GetGridView()->IsPattern() || !GetSite() || !GetSite()->HandleAllocated())) return;
  // The equality test also ends the loop between form and controller: once the flag is false, a
  // second call from a dying form changes nothing and notifies nobody.
  if (FCustomization == value) return;
  FCustomization = value;
  CustomizationChanged();
}

// Brings the form in line with FCustomization and then tells the grid's listeners and the view. A
// null form is accepted, and the notifications are sent regardless.
void TcxCustomGridController::CustomizationChanged() {
  if (FCustomization) {
    FCustomizationForm = CreateCustomizationForm();
    if (FCustomizationForm) {
      TRect bounds;
      GetCustomizationFormBounds(bounds);
      FCustomizationForm->SetBoundsRect(bounds);
      FCustomizationForm->Show();
    }
  } else if (FCustomizationForm) {
    // The field is emptied first, so the form's BeforeDestruction no longer recognises itself as
    // the current form and does not call back. A form already in destruction is left to finish by
    // itself, as freeing it again would be a double delete.
    TCustomForm* form = FCustomizationForm;
    FCustomizationForm = nullptr;
    if (!form->GetComponentState().Contains(csDestroying)) form->Free();
  }
  // Sent after the form has been made or let go, so a listener that asks for the customization
  // form sees the new state.
  if (TcxCustomGrid* grid = GetControl()) grid->NotifyListeners(gnkCustomization, GetGridView());
  GetGridView()->DoCustomization();
}

// Called by the form while it is being destroyed, for instance after the user closes it. With the
// pointer cleared first, CustomizationChanged has nothing to free but still sends its
// notifications.
void TcxCustomGridController::CustomizationFormDestroying() {
  FCustomizationForm = nullptr;
  SetCustomization(false);
}

// The point is in screen coordinates, as is the window rectangle. HandleAllocated is asked first
// because reading the handle of a VCL control creates its window.
Boolean TcxCustomGridController::IsPointInCustomizationForm(const TPoint& screenPoint) {
  return FCustomizationForm && FCustomizationForm->HandleAllocated() &&
         IsPointInRect(SafeGetWindowRect(FCustomizationForm->GetHandle()), screenPoint);
}

// Puts the form's bottom right corner on that of the site's client area. With a corner at screen
// point 900,700 and a default size of 200 by 300, the rectangle is 700,400 to 900,700 before
// CheckCustomizationFormBounds has its say.
void TcxCustomGridController::GetCustomizationFormBounds(TRect& rect) {
  TcxGridSite* site = GetSite();
  TPoint corner;
  if (site) {
    const TRect client = site->GetClientRect();
    corner = site->ClientToScreen(TPoint{client.Right, client.Bottom});
  }
  rect = TRect{corner.X - GetCustomizationFormDefaultWidth(), corner.Y - GetCustomizationFormDefaultHeight(),
               corner.X, corner.Y};
  CheckCustomizationFormBounds(rect);
}

void TcxCustomGridController::ControlFocusChanged() { GetViewInfo()->ControlFocusChanged(); }

// A point that belongs to another view gets the default cursor, because that view's own controller
// has to choose it.
TCursor TcxCustomGridController::GetCursor(Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(x, y);
  if (hitTest && CanHandleHitTest(hitTest)) return hitTest->Cursor();
  return crDefault;
}

// Returns true when the element under the point names a drag class. Until that is certain nothing
// is changed, so a refused drag leaves a visible hint alone.
Boolean TcxCustomGridController::StartDragAndDrop(const TPoint& point) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(point);
  if (!hitTest || !CanHandleHitTest(hitTest)) return false;
  TcxDragAndDropObjectClass objectClass = hitTest->DragAndDropObjectClass();
  if (!objectClass) return false;
  HideHint();
  // The class must be set before DragAndDropObject is called, since that reads the object back
  // from the site. An object not derived from the grid's drag base is not given Init, yet the drag
  // still starts.
  SetDragAndDropObjectClass(objectClass);
  if (TcxCustomGridDragAndDropObject* object = DragAndDropObject()) object->Init(point, hitTest);
  return true;
}

// Checked before a hint is shown and again on each tick of the check timer, so every condition
// here also takes down a hint that is already visible.
Boolean TcxCustomGridController::CanShowHint() {
  TcxGridSite* site = GetSite();
  if (!site) return false;
  TCustomForm* form = GetParentForm(site);
  // The application must be active, and so must the parent form, except that an MDI main form need
  // not be active itself, as its child windows take the activation. A site without a parent form
  // skips this test.
  if (form && !(Application->GetActive() && (form->GetActive() || form->GetFormStyle() == fsMDIForm))) return false;
  if (!site->HandleAllocated() || !IsWindowVisible(site->GetHandle())) return false;
  // The window directly under the cursor must be the site itself. A popup or the customization
  // form lying over the site therefore blocks the hint.
  return WindowFromPoint(SafeGetCursorPos()) == site->GetHandle();
}

THintWindowClass TcxCustomGridController::GetHintWindowClass() { return HintWindowClass; }

void TcxCustomGridController::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Recorded before the cell sees the press, so code reached from the cell's MouseDown can already
  // tell a double click from a single one.
  FIsDoubleClick = shift.Contains(ssDouble);
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(x, y);
  if (hitTest && hitTest->GetViewInfo()) hitTest->GetViewInfo()->MouseDown(hitTest, button, shift);
}

// A cell that has captured the mouse gets the move wherever the pointer is. The hit test passed to
// it still describes the point under the pointer, so it may refer to a different element. MouseUp
// follows the same rule.
void TcxCustomGridController::MouseMove(TShiftState shift, Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(x, y);
  if (TcxCustomGridCellViewInfo* capture = MouseCaptureCell())
    capture->MouseMove(hitTest, shift);
  else if (hitTest && hitTest->GetViewInfo())
    hitTest->GetViewInfo()->MouseMove(hitTest, shift);
}

void TcxCustomGridController::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(x, y);
  if (TcxCustomGridCellViewInfo* capture = MouseCaptureCell())
    capture->MouseUp(hitTest, button, shift);
  else if (hitTest && hitTest->GetViewInfo())
    hitTest->GetViewInfo()->MouseUp(hitTest, button, shift);
}

// Offers a dialog character typed in a detail view to the master's controller, which gets the
// detail view along with it. Views that are not details answer false.
Boolean TcxCustomGridController::IsDialogCharForMaster(char ch) {
  if (!GetGridView()->IsDetail()) return false;
  TcxCustomGridView* master = GetGridView()->MasterGridView();
  return master && master->GetController()->ProcessDetailDialogChar(GetGridView(), ch);
}

void TcxCustomGridController::WndProc(TMessage& message) {
  // Zeroing the message number marks the character as handled, so later processing does not act on
  // it a second time.
  if (message.Msg == CN_SYSCHAR && IsDialogCharForMaster(char(message.WParam))) message.Msg = 0;
}

// Created on first use and at design time only. At run time the result is null, so callers have to
// test it.
TcxCustomGridDesignController* TcxCustomGridController::DesignController() {
  if (!FDesignController && GetGridView()->IsDesignTime())
    FDesignController = GetDesignControllerClass().Create(this);
  return FDesignController;
}

// Null without a site, without a current drag object, or when the site's object is not of the
// grid's own drag base.
TcxCustomGridDragAndDropObject* TcxCustomGridController::DragAndDropObject() {
  TcxGridSite* site = GetSite();
  return site ? dynamic_cast<TcxCustomGridDragAndDropObject*>(site->GetDragAndDropObject()) : nullptr;
}

Boolean TcxCustomGridController::IsDragAndDropRunning() {
  return GetSite() && GetSite()->GetDragAndDropState() == ddsInProcess;
}

// The site's capture may be held by something other than a cell; the cast then gives null and the
// mouse methods fall back to the hit test.
TcxCustomGridCellViewInfo* TcxCustomGridController::MouseCaptureCell() {
  TcxGridSite* site = GetSite();
  return site ? dynamic_cast<TcxCustomGridCellViewInfo*>(site->GetMouseCaptureObject()) : nullptr;
}

void TcxCustomGridController::SetDragAndDropObjectClass(TcxDragAndDropObjectClass value) {
  if (TcxGridSite* site = GetSite()) site->SetDragAndDropObjectClass(value);
}

void TcxCustomGridController::DesignerModified() {
  if (TcxGridSite* site = GetSite()) site->NotifyDesignerModified();
}

// The previous value is restored instead of false, so a nested call leaves the flag set for the
// outer check that is still running. An exception restores it as well.
void TcxCustomGridController::CheckCoordinatesGuarded() {
  const Boolean saved = FIsCheckingCoordinates;
  FIsCheckingCoordinates = true;
  try {
    CheckCoordinates();
  } catch (...) {
    FIsCheckingCoordinates = saved;
    throw;
  }
  FIsCheckingCoordinates = saved;
}

void TcxCustomGridController::SubmitControlFocusChange() {
  GetGridView()->AddChange(new TcxGridControlFocusChange(GetGridView()));
}

void TcxCustomGridController::SetScrollBarInfo(TScrollBarKind kind, Integer min, Integer max, Integer step,
                                               Integer page, Integer pos, Boolean allowShow, Boolean allowHide) {
  if (TcxGridSite* site = GetSite()) site->SetScrollBarParams(kind, min, max, step, page, pos, allowShow, allowHide);
}

// The force flag lives on the site, so it is set for this one update and then put back, on the
// exception path too. Left behind, it would change how later updates of the same site behave.
void TcxCustomGridController::UpdateScrollBars(Boolean force) {
  TcxGridSite* site = GetSite();
  if (!site) return;
  const Boolean saved = site->GetForceScrollBarsUpdate();
  site->SetForceScrollBarsUpdate(force);
  try {
    site->UpdateScrollBars();
  } catch (...) {
    site->SetForceScrollBarsUpdate(saved);
    throw;
  }
  site->SetForceScrollBarsUpdate(saved);
}

// Undoes what ShowHint set up, and can be called with no hint showing. The window is hidden but
// kept, so the next ShowHint can use it again if the class still matches.
void TcxCustomGridController::HideHint() {
  FreeAndNil(FHintCheckTimer);
  StopMouseTracking(this);
  FHintCellViewInfo = nullptr;
  FHintAreaBounds = TRect();
  if (FHintWindow && FHintWindow->HandleAllocated()) ShowWindow(FHintWindow->GetHandle(), SW_HIDE);
}

void TcxCustomGridController::ShowHint(const TRect& hintAreaBounds, const TRect& textRect,
                                       TcxCustomGridViewCellViewInfo* cell, TFont* font, Boolean isHintMultiLine,
                                       const AnsiString& text) {
  // GetSite() is used without a test further down; CanShowHint guarantees that it is not null.
  if (!CanShowHint()) return;
  const THintWindowClass hintClass = GetHintWindowClass();
  // The existing window is reused when its class is exactly the one now wanted. A different class
  // means a new window.
  if (FHintWindow && FHintWindow->ClassType() == static_cast<TClass>(hintClass)) {
    const Boolean visible = FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->GetHandle());
    // The same text at the same place is already on screen, so it is left as it is; showing it
    // again on each mouse move would make it flicker.
    if (visible && FHintWindow->GetCaption() == text && FHintTextRect == textRect) return;
    // Tracking of the old area ends here, before StartMouseTracking is called below for the new
    // one.
    if (visible) StopMouseTracking(this);
  } else {
    FreeAndNil(FHintWindow);
    FHintWindow = hintClass.Create(nullptr);
    FHintWindow->SetColor(Application->GetHintColor());
  }
  FHintTextRect = textRect;
  // The window measures and paints its text in its own font: the cell's font is given to both.
  if (font) {
    FHintWindow->GetFont()->Assign(font);
    FHintWindow->GetCanvas()->SetFont(font);
  }
  // A multi-line hint wraps at the width of the cell's text. A single-line hint gets a limit so
  // large that it does not wrap.
  const Integer maxWidth = isHintMultiLine ? textRect.Width() : 107374182;
  TRect rect = FHintWindow->CalcHintRect(maxWidth, text, nullptr);
  rect.Right -= 6;
  rect.Bottom -= 2;
  const TPoint origin = GetSite()->ClientToScreen(textRect.TopLeft());
  // Moves the measured rectangle so that its top left corner falls on that of the cell's text on
  // screen.
  rect = GetOffsetRect(rect, origin.X - rect.Left, origin.Y - rect.Top);
  // The window's own border counts from the first hint on: a window not yet made is made, at the
  // size it is about to show, to be measured.
  if (!FHintWindow->HandleAllocated()) {
    FHintWindow->HandleNeeded();
    FHintWindow->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  }
  const TPoint clientOrigin = FHintWindow->ClientToScreen(TPoint{0, 0});
  const TRect windowRect = SafeGetWindowRect(FHintWindow->GetHandle());
  // The distance from window edge to client area, plus 2. With the window at 100 and its client
  // area at 101, the border is 3, so an 80 by 16 rectangle grows to 86 by 22, and taking 4 off the
  // bottom leaves 86 by 18.
  const TPoint border{clientOrigin.X - windowRect.Left + 2, clientOrigin.Y - windowRect.Top + 2};
  rect = GetInflatedRect(rect, border.X, border.Y);
  FitRectIntoWorkArea(rect, rect.TopLeft());
  rect.Bottom -= 4;
  ShowHintWindow(FHintWindow, rect, text);
  // The area and the cell are stored before tracking starts, because PtInCaller reads both. The
  // cell is only referred to, and HideHint drops the reference.
  FHintAreaBounds = hintAreaBounds;
  FHintCellViewInfo = cell;
  StartMouseTracking(GetSite(), FHintAreaBounds, this);
  // Mouse tracking does not notice a switch to another application or a window that comes to cover
  // the site, so the conditions are polled every 100 milliseconds. The timer is kept when one hint
  // directly replaces another.
  if (!FHintCheckTimer) {
    FHintCheckTimer = new TcxTimer(nullptr);
    FHintCheckTimer->SetInterval(100);
    FHintCheckTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridController::HintCheckTimerHandler));
  }
}

void TcxCustomGridController::HintCheckTimerHandler(TObject* sender) {
  if (!CanShowHint()) HideHint();
}

// ==== Internal drag and drop base ===============================================================

void TcxCustomGridDragAndDropObject::AfterDragAndDrop(Boolean accepted) {
  inherited::AfterDragAndDrop(accepted);
  // A drag that was cancelled or dropped in a wrong place has changed nothing, so the designer is
  // not told.
  if (accepted) Controller()->DesignerModified();
}

// The accessors below build on each other: control to site, site to view, view to controller and
// view info. The cast is unchecked, so these drag objects must be run by a grid site.
TcxGridSite* TcxCustomGridDragAndDropObject::GetSite() const { return static_cast<TcxGridSite*>(GetControl()); }
TcxCustomGridView* TcxCustomGridDragAndDropObject::GridView() const { return GetSite()->GetGridView(); }
TcxCustomGridController* TcxCustomGridDragAndDropObject::Controller() const { return GridView()->GetController(); }
TcxCustomGridViewInfo* TcxCustomGridDragAndDropObject::ViewInfo() const { return GridView()->GetViewInfo(); }
TCustomForm* TcxCustomGridDragAndDropObject::CustomizationForm() const { return Controller()->GetCustomizationForm(); }

// ==== Drop-down window of the cells =============================================================

TcxCustomGridPopup::TcxCustomGridPopup(TcxCustomGridView* gridView)
    : TcxCustomPopupWindow(gridView->GetSite()), FGridView(gridView) {
  SetColor(clWindow);
  SetTopmostWithParent(true);
  SetOwnerParent(gridView->GetSite());
}

void TcxCustomGridPopup::GetOwnerBounds(TRect& rect) {
  if (FOwner)
    FOwner->GetPopupOwnerBounds(rect);
  else
    rect = TRect();
}

// The owner's width less the frame, so that content and frame together are at least as wide as the
// owner. An owner 120 wide and a frame of 2 give 118.
Integer TcxCustomGridPopup::GetMinWidth() {
  TRect rect;
  GetOwnerBounds(rect);
  return rect.Width() - GetFrameWidth();
}

void TcxCustomGridPopup::Popup(TWinControl* focusedControl) { inherited::Popup(focusedControl); }

void TcxCustomGridPopup::Popup() {
  // Any mouse capture is released first, otherwise the control that holds it would go on receiving
  // the mouse input meant for the popup.
  SetCaptureControl(nullptr);
  TWinControl* focus = nullptr;
  // The first child in control order that can take focus gets it; if none can, null is passed on.
  for (Integer i = 0; i < GetControlCount() && !focus; ++i)
    if (auto* control = dynamic_cast<TWinControl*>(GetControl(i)))
      if (control->CanFocus()) focus = control;
  inherited::Popup(focus);
}

// Does more than the font: border style, font and owner bounds are all read afresh, so changes to
// the look, the grid or the owner since the last opening are picked up.
void TcxCustomGridPopup::InitPopupFont() {
  SetPopupBorderStyle(TcxPopupBorderStyle(FGridView->LookAndFeelPainter()->PopupFrameStyle()));
  if (FGridView->GetControlGrid()) GetFont()->Assign(FGridView->GetControlGrid()->GetFont());
  TRect bounds;
  GetOwnerBounds(bounds);
  SetOwnerBounds(bounds);
}

void TcxCustomGridPopup::SetPopupOwner(IcxCustomGridPopupOwner* value) {
  if (FOwner == value) return;
  // The popup closes while FOwner still holds the old owner, so VisibleChanged can send it
  // PopupClosed. Clearing the field first would lose that call. Replacing one owner with another
  // does not close the popup.
  if (!value && IsVisible() && FOwner && FOwner->ClosePopupOnDestruction()) CloseUp();
  FOwner = value;
}

void TcxCustomGridPopup::Paint() {
  DrawFrame();
  GetCanvas()->FillRectWithColor(GetContentBounds(), GetColor());
}

void TcxCustomGridPopup::VisibleChanged() {
  inherited::VisibleChanged();
  if (!GetVisible() && FOwner) FOwner->PopupClosed();
}

// ==== Moving objects ============================================================================

TcxCustomGridMovingObject::~TcxCustomGridMovingObject() { FreeFeedback(); }

// Called at the end of a drag and again from the destructor; the pointers are set to null, so the
// second call finds nothing to free.
void TcxCustomGridMovingObject::FreeFeedback() {
  FreeAndNil(FArrows[0]);
  FreeAndNil(FArrows[1]);
  FreeAndNil(FDragImage);
}

TcxDragAndDropArrowClass TcxCustomGridMovingObject::GetArrowClass() { return TcxDragAndDropArrow::StaticClass(); }

TcxDragImageClass TcxCustomGridMovingObject::GetDragImageClass() { return TcxDragImage::StaticClass(); }

void TcxCustomGridMovingObject::GetArrowAreaBounds(TRect& rect) { rect = ViewInfo()->GetBounds(); }

TcxArrowPlace TcxCustomGridMovingObject::ArrowPlace(Integer arrow) {
  if (ArrowsAtTopAndBottom()) return arrow == 0 ? apTop : apBottom;
  return arrow == 0 ? apLeft : apRight;
}

void TcxCustomGridMovingObject::BeginDragAndDrop() {
  // The drag image comes first because the arrows are created with its transparent colour setting.
  FDragImage = GetDragImageClass().Create();
  InitDragImage();
  for (TcxDragAndDropArrow*& arrow : FArrows) arrow = GetArrowClass().Create(FDragImage->GetTransparentColorEnabled());
  // The grid is brought up to date on screen before the inherited start of the drag.
  RedrawControlNow(GridView()->GetControlGrid());
  inherited::BeginDragAndDrop();
}

void TcxCustomGridMovingObject::ShowArrows(Boolean visible) {
  // AreArrowsVisible has the last word: a request to show becomes a request to hide when there is
  // no place to point at.
  if (!AreArrowsVisible()) visible = false;
  for (Integer i = 0; i < 2; ++i) {
    TcxDragAndDropArrow* arrow = FArrows[i];
    // The arrows do not exist before BeginDragAndDrop or after FreeFeedback, and feedback changes
    // at those times pass over them.
    if (!arrow) continue;
    if (visible) {
      // Positions are worked out anew on each showing, since the target may have moved since the
      // last one.
      TRect area;
      GetArrowAreaBounds(area);
      TRect rect;
      GetArrowsClientRect(ArrowPlace(i), rect);
      arrow->ShowAt(GetSite(), rect, ArrowPlace(i), area);
    }
    arrow->SetShowing(visible);
  }
}

void TcxCustomGridMovingObject::FeedbackStateChanged() {
  inherited::FeedbackStateChanged();
  ShowArrows(!GetFeedbackHidden());
  if (FDragImage) FDragImage->SetShowing(!GetFeedbackHidden());
}

void TcxCustomGridMovingObject::FeedbackRestored() {
  ShowArrows(true);
  inherited::FeedbackRestored();
}

void TcxCustomGridMovingObject::DragAndDrop(const TPoint& point, Boolean& accepted) {
  inherited::DragAndDrop(point, accepted);
  if (!FDragImage) return;
  // The image is placed in screen coordinates, while the mouse position is kept relative to the
  // site, hence the conversion.
  FDragImage->MoveTo(GetSite()->ClientToScreen(GetCurMousePos()));
  FDragImage->SetShowing(true);
}

void TcxCustomGridMovingObject::EndDragAndDrop(Boolean accepted) {
  // The inherited end of the drag runs while the arrows and the image still exist; they are freed
  // afterwards.
  inherited::EndDragAndDrop(accepted);
  FreeFeedback();
}

// A place that does not accept the drop can still mean removal, when CanRemove agrees; the cursor
// tells the two cases apart.
TCursor TcxCustomGridMovingObject::GetDragAndDropCursor(Boolean accepted) {
  if (accepted) return crArrow;
  return CanRemove() ? crcxGridRemove : crcxGridNoDrop;
}

void TcxCustomGridMovingObject::GetSourceItemBounds(TRect& rect) {
  if (TcxCustomGridCellViewInfo* cell = GetSourceItemViewInfo()) {
    rect = cell->GetBounds();
    return;
  }
  // An item dragged from a customization list box: the list boxes of the table views give its
  // rectangle; without one the drag image is empty.
  rect = TRect();
}

void TcxCustomGridMovingObject::InitDragImage() {
  TRect bounds;
  GetSourceItemBounds(bounds);
  FDragImage->InitBounds(bounds, GetDragStartPoint());
  if (TcxCustomGridCellViewInfo* cell = GetSourceItemViewInfo()) {
    TcxCanvas* canvas = FDragImage->GetCanvas();
    const TPoint origin = canvas->GetWindowOrigin();
    // The cell paints at its place in the view, but the image starts at 0,0. With a cell at 50,20
    // and an origin of 0,0, the origin becomes 50,20 and the cell's corner lands on the image's
    // corner. The old origin is restored afterwards.
    canvas->SetWindowOrigin(TPoint{origin.X + bounds.Left, origin.Y + bounds.Top});
    cell->Paint(canvas);
    canvas->SetWindowOrigin(origin);
  } else if (IsSourceCustomizationForm()) {
    // The list box item is painted into a rectangle of the same size moved to 0,0, so the canvas
    // origin can stay as it is.
    PaintSourceItemFromListBox(FDragImage->GetCanvas(), GetOffsetRect(bounds, -bounds.Left, -bounds.Top), FSourceItem);
  }
}

// ==== Customization form ========================================================================

#include "components/grid/cxGridStrs.h"
#include "components/pagecontrol/cxPC.h"

TClass TcxCustomGridController::GetCustomizationFormClass() { return TcxCustomGridCustomizationForm::StaticClass(); }

// A controller class that returns a null class gets no form; CustomizationChanged allows for that.
TCustomForm* TcxCustomGridController::CreateCustomizationForm() {
  TClass cls = GetCustomizationFormClass();
  if (!cls) return nullptr;
  return TcxCustomGridCustomizationFormClass(cls).Create(this);
}

TcxCustomGridCustomizationForm::TcxCustomGridCustomizationForm(TcxCustomGridController* controller)
    : TForm(nullptr), FController(controller) {
  SetCaption(GetLocalizedResourceString(&scxGridCustomizationFormCaption));
  SetBorderStyle(bsSizeToolWin);
  if (TcxCustomGrid* grid = controller->GetControl()) {
    GetFont()->Assign(grid->GetFont());
    // The form's canvas measures in the form's font: the margin around the pages follows it.
    GetCanvas()->GetFont()->Assign(GetFont());
  }
  // A new form has no size here, and the page control's anchors only follow a parent that had
  // one when they were set: laid out in an empty client area, the pages stayed empty wherever the
  // form was placed, and the form itself took every press meant for the list.
  SetBounds(GetLeft(), GetTop(), controller->GetCustomizationFormDefaultWidth(),
            controller->GetCustomizationFormDefaultHeight());
  // The margin is measured in the font assigned above and is needed for the layout, so this runs
  // after the font and before the controls are created.
  CalculateConsts();
  CreateControls();
}

// The timer goes first, so no tick can reach a form being torn down. FController is cleared before
// the controller is called, and the call is made only if the controller still regards this form as
// its own, which is not so when the controller itself is freeing it.
void TcxCustomGridCustomizationForm::BeforeDestruction() {
  FreeAndNil(FHookTimer);
  TcxCustomGridController* controller = FController;
  FController = nullptr;
  if (controller && controller->GetCustomizationForm() == this) controller->CustomizationFormDestroying();
  inherited::BeforeDestruction();
}

TcxCustomGridView* TcxCustomGridCustomizationForm::GridView() const { return FController ? FController->GetGridView() : nullptr; }

void TcxCustomGridCustomizationForm::CalculateConsts() {
  TcxCanvas canvas(GetCanvas());
  // One sixth of the text height, rounded down: a height of 18 gives a margin of 3.
  FMargin = canvas.TextHeightOf("Qq") / 6;
}

void TcxCustomGridCustomizationForm::GetContentBounds(TRect& rect) {
  rect = GetInflatedRect(GetClientRect(), -FMargin, -FMargin);
}

void TcxCustomGridCustomizationForm::CreateControls() {
  FPageControl = new TcxPageControl(this);
  FPageControl->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  TRect bounds;
  GetPageControlBounds(bounds);
  FPageControl->SetBoundsRect(bounds);
  FPageControl->SetFocusable(false);
  FPageControl->SetHotTrack(true);
  if (GridView() && GridView()->LookAndFeel()) FPageControl->GetLookAndFeel()->SetMaster(GridView()->LookAndFeel());
  // Bounds and anchors are set before the parent. InitPageControl comes last, as pages can only be
  // added to a page control that exists.
  FPageControl->SetParent(this);
  InitPageControl();
}

// Caption and tab visibility are set before the page joins the page control, so it arrives in its
// final state. The page control owns the page.
TcxTabSheet* TcxCustomGridCustomizationForm::CreatePage(const AnsiString& caption, Boolean tabVisible) {
  auto* page = new TcxTabSheet(FPageControl);
  page->SetCaption(caption);
  page->SetTabVisible(tabVisible);
  page->SetPageControl(FPageControl);
  return page;
}

// A null page or one with a hidden tab is ignored, and the current page stays.
void TcxCustomGridCustomizationForm::ActivatePage(TcxTabSheet* page) {
  if (page && page->GetTabVisible()) FPageControl->SetActivePage(page);
}

void TcxCustomGridCustomizationForm::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // For a popup-style window Windows takes WndParent as the owner, not the parent: the form stays
  // above the grid's top-level window without being clipped to it.
  params.Style |= WS_POPUP;
  if (FController && FController->GetSite() && FController->GetSite()->HandleAllocated())
    params.WndParent = FController->GetSite()->GetHandle();
}

void TcxCustomGridCustomizationForm::DoShow() {
  inherited::DoShow();
  // The form can be shown more than once, but one timer is enough.
  if (FHookTimer) return;
  FHookTimer = new TcxTimer(nullptr);
  FHookTimer->SetInterval(100);
  FHookTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridCustomizationForm::HookTimerHandler));
}

// Keeps the form in step with its view every 100 milliseconds: hidden while the main window is
// minimized, freed when the view goes out of sight, and shown again otherwise.
void TcxCustomGridCustomizationForm::HookTimerHandler(TObject* sender) {
  if (!FController) return;
  // Minimized from its title bar, the main window is iconic while its WindowState still reads as
  // before; its site then answers invisible too, and the form must not be taken for unused.
  TForm* mainForm = Application->GetMainForm();
  if (mainForm && (mainForm->GetWindowState() == wsMinimized ||
                   (mainForm->HandleAllocated() && IsIconic(mainForm->GetHandle())))) {
    // Hidden without ending customization, so a tick after the main window is restored can bring
    // the same form back.
    if (HandleAllocated()) ShowWindow(GetHandle(), SW_HIDE);
    return;
  }
  TcxGridSite* site = FController->GetSite();
  if (!GridView()->IsVisible() || !site || !site->HandleAllocated() || !IsWindowVisible(site->GetHandle())) {
    FController->SetCustomization(false);  // frees this form
    // Nothing of the form may be touched after the call above, so the handler leaves at once.
    return;
  }
  // Shown without activation, so the focus stays where the user has it.
  if (HandleAllocated() && !IsWindowVisible(GetHandle())) ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
}

void TcxCustomGridCustomizationForm::DoClose(TCloseAction& action) {
  inherited::DoClose(action);
  FreeAndNil(FHookTimer);
  // Closing frees the form instead of hiding it. BeforeDestruction then reports to the controller,
  // which switches customization off and notifies the listeners.
  action = caFree;
}
