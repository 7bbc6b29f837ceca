// The view framework's layout, painting and window: cell view infos, the view info and its
// cache, the cell and view painters, the view data and the grid site.
#include <algorithm>
#include <memory>

#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridSortingBySummary.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

// ==== Cell view infos ===========================================================================

TcxCustomGridCellViewInfo::TcxCustomGridCellViewInfo() = default;

// Lets a rebuilt cell take over a dropdown that is still open: BeforeDestruction of the earlier
// cell left the popup without an owner, and this cell becomes its owner. FState is written
// directly, because SetState would run StateChanged and with it the repaint, the mouse capture and
// ShowPopup. Cells that close their popup on destruction have nothing to take over.
void TcxCustomGridCellViewInfo::AfterConstruction() {
  if (ClosePopupOnDestruction() || !UsesPopup()) return;
  TcxCustomGridPopup* popup = GetPopup();
  if (popup && popup->IsVisible() && IsPopupUnowned()) {
    popup->SetPopupOwner(this);
    FState = gcsPressed;
  }
}

void TcxCustomGridCellViewInfo::BeforeDestruction() {
  // The mouse tracker knows this cell through a link: it must be stopped while the link still
  // finds the cell, or it stays behind in the tracker list once the cell is gone.
  StopMouseTracking(this);
  // A cell's own steps hold a link on it across calls that may make the cells again.
  InvalidateObjectLinks(this);
  // The flag goes up before the steps below, because SetState at the end still runs StateChanged,
  // which can ask a half-dismantled cell to invalidate itself.
  FDestroying = true;
  // Makes the linked hit test drop its pointer to this cell, so a later mouse message does not
  // reach a freed cell through it.
  SetLinkedHitTest(nullptr);
  if (UsesPopup()) {
    TcxCustomGridPopup* popup = GetPopup();
    // Only the popup's present owner lets go of it. The popup is not closed here, so a visible one
    // stays open without an owner until AfterConstruction of a new cell adopts it.
    if (popup && popup->GetPopupOwner() == static_cast<IcxCustomGridPopupOwner*>(this)) popup->SetPopupOwner(nullptr);
  }
  SetMouseCapture(false);
  SetState(gcsNone);
  inherited::BeforeDestruction();
}

// Last chance to cut a link that still exists after BeforeDestruction. The hit test's field is
// cleared directly, without going through SetViewInfo, as this cell is already being torn down.
TcxCustomGridCellViewInfo::~TcxCustomGridCellViewInfo() {
  if (FLinkedHitTest) FLinkedHitTest->FViewInfo = nullptr;
}

void TcxCustomGridCellViewInfo::MouseCaptureLost() { SetState(gcsNone); }

// A cell that holds the mouse capture keeps its state when the mouse leaves, since the press is
// still going on. A pressed cell with a popup stays pressed too, for as long as the dropdown is
// open; PopupClosed resets it.
void TcxCustomGridCellViewInfo::MouseLeave() {
  if (HasMouseCapture()) return;
  if (FState == gcsSelected) SetState(gcsNone);
  if (FState == gcsPressed && !HasPopup()) SetState(gcsNone);
}

void TcxCustomGridCellViewInfo::PopupClosed() { SetState(gcsNone); }

void TcxCustomGridCellViewInfo::AfterCalculateBounds(TRect& bounds) { ClearCachedBounds(); }

// An empty rectangle is the mark for "not worked out yet" in both caches, so ClientBounds and
// CachedContentRect fill them again on the next request. An area that really is empty is therefore
// worked out anew on each call.
void TcxCustomGridCellViewInfo::ClearCachedBounds() {
  FClientBounds = TRect();
  FContentBounds = TRect();
}

// Only drops the flag. The params are read again by the next CheckCalculateParams, so several
// calls in a row cost one calculation.
void TcxCustomGridCellViewInfo::BeforeRecalculation() { FParamsCalculated = false; }

// A width or height of -1 asks the cell for its own size: Calculate(10, 5, -1, 20) on a cell whose
// CalculateWidth gives 80 sets the bounds to 10, 5, 90, 25. The params come first, because
// measuring needs the font, text and borders.
void TcxCustomGridCellViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  CheckCalculateParams();
  if (width == -1) width = CalculateWidth();
  if (height == -1) height = CalculateHeight();
  FBounds = TRect{leftBound, topBound, leftBound + width, topBound + height};
  // Has to follow the new bounds: measuring the text height above may have filled the client and
  // content caches from the old ones. FBounds goes in by reference, so an override can still
  // adjust it.
  AfterCalculateBounds(FBounds);
  FCalculated = true;
}

// Negative sizes are raised to 0 here, because -1 has a meaning of its own in the other overload.
// A rectangle from 10 to 9 has width -1 and would otherwise be given the cell's natural width
// instead of none.
void TcxCustomGridCellViewInfo::Calculate(const TRect& bounds) {
  Calculate(bounds.Left, bounds.Top, std::max(0, bounds.Width()), std::max(0, bounds.Height()));
}

// Wrapped text has to be measured as it breaks in the cell's text area; for a single line the
// height of the font is enough and the text is not looked at.
Integer TcxCustomGridCellViewInfo::CalculateDefaultHeight(TcxCustomGridViewInfo* viewInfo, Integer extra) {
  CheckCalculateParams();
  const Integer textHeight = FMultiLine ? TextHeight() : viewInfo->GetFontHeight(FParams.Font);
  return GetCellHeight(textHeight, extra);
}

// Reads everything the cell's look depends on in one go. The width comes last, because
// CalculateWidth may measure the text and then needs the font, borders, text and alignment set
// above it.
void TcxCustomGridCellViewInfo::CalculateParams() {
  FAlignmentHorz = GetAlignmentHorz();
  FAlignmentVert = GetAlignmentVert();
  GetViewParams(FParams);
  FBorders = GetBorders();
  GetText(FText);
  FMultiLine = GetMultiLine();
  FPaintsMultiLine = GetPaintsMultiLine();
  SetWidth(CalculateWidth());
}

// Params are worked out on first use. FCalculatingParams stops the recursion that arises when
// CalculateParams measures text, since TextWidth and TextHeight call back here; they then use the
// fields filled so far.
void TcxCustomGridCellViewInfo::CheckCalculateParams() {
  if (FParamsCalculated || FCalculatingParams) return;
  FCalculatingParams = true;
  try {
    CalculateParams();
  } catch (...) {
    FCalculatingParams = false;
    // A failed calculation also counts as done, so the same exception is not raised again by each
    // later access. BeforeRecalculation clears the flag and allows another try.
    FParamsCalculated = true;
    throw;
  }
  FCalculatingParams = false;
  FParamsCalculated = true;
}

const TcxViewParams& TcxCustomGridCellViewInfo::Params() {
  CheckCalculateParams();
  return FParams;
}

// Keeps the place and size and reads the params again. The flag must be dropped before Calculate,
// which otherwise finds the params valid and keeps the old text and colours.
void TcxCustomGridCellViewInfo::Recalculate() {
  BeforeRecalculation();
  Calculate(FBounds);
}

void TcxCustomGridCellViewInfo::RecalculateAndInvalidate() {
  Recalculate();
  Invalidate();
}

// Moves a laid-out cell without a new layout and drops its hot or pressed state, which belonged to
// the old place under the mouse. The bounds move first, so the repaint that SetState may ask for
// covers the new place. A cell that was never calculated has no place to move.
void TcxCustomGridCellViewInfo::OffsetCell(Integer dx, Integer dy) {
  if (!FCalculated) return;
  Offset(dx, dy);
  SetState(gcsNone);
  MouseLeave();
}

// The cached areas keep their position relative to the bounds, so shifting them saves working them
// out again. Empty ones are skipped, as they stand for "not worked out yet".
void TcxCustomGridCellViewInfo::Offset(Integer dx, Integer dy) {
  FBounds = GetOffsetRect(FBounds, dx, dy);
  if (!RectIsEmpty(FClientBounds)) FClientBounds = GetOffsetRect(FClientBounds, dx, dy);
  if (!RectIsEmpty(FContentBounds)) FContentBounds = GetOffsetRect(FContentBounds, dx, dy);
}

const TRect& TcxCustomGridCellViewInfo::ClientBounds() {
  if (RectIsEmpty(FClientBounds)) GetClientBounds(FClientBounds);
  return FClientBounds;
}

const TRect& TcxCustomGridCellViewInfo::CachedContentRect() {
  if (RectIsEmpty(FContentBounds)) GetContentBounds(FContentBounds);
  return FContentBounds;
}

// The client area is the bounds less the borders in use: bounds 0, 0, 100, 20 with only a bottom
// border of 1 give 0, 0, 100, 19. It must not call ClientBounds, which fills its cache through
// this method.
void TcxCustomGridCellViewInfo::GetClientBounds(TRect& rect) {
  rect = FBounds;
  rect.Left += BorderWidth(bLeft);
  rect.Top += BorderWidth(bTop);
  rect.Right -= BorderWidth(bRight);
  rect.Bottom -= BorderWidth(bBottom);
}

void TcxCustomGridCellViewInfo::GetContentBounds(TRect& rect) { rect = ClientBounds(); }

// Text keeps 2 pixels away from each edge of the content. GetBestFitWidth adds the same margin as
// a fixed 4, so the two have to change together.
void TcxCustomGridCellViewInfo::GetTextAreaBounds(TRect& rect) {
  rect = CachedContentRect();
  rect = GetInflatedRect(rect, -2, -2);
}

// Gives 0 for a side that has no border, whereas GetBorderWidth gives the thickness the side would
// have. FBorders is read as it stands, so the params should be calculated before.
Integer TcxCustomGridCellViewInfo::BorderWidth(TcxBorder side) {
  return FBorders.Contains(side) ? GetBorderWidth(side) : 0;
}

// The border strips lie just outside the client area. With bounds 0, 0, 100, 20 and four borders
// of 1 the client area is 1, 1, 99, 19, the top strip is 1, 0, 99, 1 and the left strip starts out
// as 0, 1, 1, 19.
void TcxCustomGridCellViewInfo::GetBorderBounds(TcxBorder side, TRect& rect) {
  rect = ClientBounds();
  switch (side) {
    case bLeft:
      rect.Right = rect.Left;
      rect.Left -= GetBorderWidth(bLeft);
      break;
    case bTop:
      rect.Bottom = rect.Top;
      rect.Top -= GetBorderWidth(bTop);
      break;
    case bRight:
      rect.Left = rect.Right;
      rect.Right += GetBorderWidth(bRight);
      break;
    case bBottom:
      rect.Top = rect.Bottom;
      rect.Bottom += GetBorderWidth(bBottom);
      break;
  }
  // The corners belong to the left and right strips, which grow over the top and bottom borders in
  // use: the left strip of the example above becomes 0, 0, 1, 20. Without this the corner pixels
  // would stay unpainted.
  if (side == bLeft || side == bRight) {
    if (FBorders.Contains(bTop)) rect.Top -= GetBorderWidth(bTop);
    if (FBorders.Contains(bBottom)) rect.Bottom += GetBorderWidth(bBottom);
  }
}

void TcxCustomGridCellViewInfo::GetFocusRectBounds(TRect& rect) {
  rect = FBounds;
  rect = GetInflatedRect(rect, -1, -1);
}

// The 4 is the text margin of 2 on both sides taken off by GetTextAreaBounds. A text of 60 between
// two borders of 1 needs 60 + 4 + 2 = 66.
Integer TcxCustomGridCellViewInfo::GetBestFitWidth() {
  return BorderWidth(bLeft) + TextWidth() + 4 + BorderWidth(bRight);
}

// Turns the alignment and wrapping fields into canvas flags. Measuring and painting may differ in
// wrapping: the cell can be measured by FMultiLine and painted by FPaintsMultiLine. The fields are
// read directly, so callers see to it that the params are calculated first.
Integer TcxCustomGridCellViewInfo::GetTextAttributes(Boolean forPainting) {
  Integer flags = 0;
  switch (FAlignmentHorz) {
    case taLeftJustify: flags |= cxAlignLeft; break;
    case taRightJustify: flags |= cxAlignRight; break;
    case taCenter: flags |= cxAlignHCenter; break;
  }
  switch (FAlignmentVert) {
    case vaTop: flags |= cxAlignTop; break;
    case vaBottom: flags |= cxAlignBottom; break;
    case vaCenter: flags |= cxAlignVCenter; break;
  }
  const Boolean wordBreak = forPainting ? FPaintsMultiLine : FMultiLine;
  flags |= wordBreak ? cxWordBreak : cxSingleLine;
  if (GetShowEndEllipsis()) flags |= cxShowEndEllipsis;
  return flags;
}

// Measures in a practically endless rectangle, so no edge limits the width. Returns 0 when there
// is no canvas. The cell's font stays selected on the canvas, while a rotated font is turned back
// to angle 0 for whoever draws next.
Integer TcxCustomGridCellViewInfo::TextWidth(Integer angle) {
  CheckCalculateParams();
  TcxCanvas* canvas = GetCanvas();
  if (!canvas) return 0;
  TRect rect{0, 0, 0x3FFFFFFF, 0x3FFFFFFF};
  if (FParams.Font) canvas->SetFont(FParams.Font);
  if (angle != 0) canvas->SetFontAngle(angle);
  // The alignment has no say in how wide the text is, and placing it at the right or centre of the
  // huge rectangle makes no sense, so left alignment replaces the cell's own.
  const Integer flags = (GetTextAttributes(false) & ~(cxAlignRight | cxAlignHCenter | cxAlignVCenter)) | cxAlignLeft;
  canvas->MeasureTextRect(FText, rect, flags);
  if (angle != 0) canvas->SetFontAngle(0);
  return rect.Width();
}

// Measures inside the present text area, so the width of the cell decides where wrapped text
// breaks and must be in place before the height is asked for. The call also fills the client and
// content caches from the bounds of the moment.
Integer TcxCustomGridCellViewInfo::TextHeight(Boolean forPainting, Integer angle) {
  CheckCalculateParams();
  TcxCanvas* canvas = GetCanvas();
  if (!canvas) return 0;
  TRect rect;
  GetTextAreaBounds(rect);
  if (FParams.Font) canvas->SetFont(FParams.Font);
  if (angle != 0) canvas->SetFontAngle(angle);
  const Integer flags = (GetTextAttributes(forPainting) & ~(cxAlignBottom | cxAlignVCenter)) | cxAlignTop;
  canvas->MeasureTextRect(FText, rect, flags);
  if (angle != 0) canvas->SetFontAngle(0);
  return rect.Height();
}

// Narrows the text area to the place the text takes up, in one or both directions. The result may
// stick out of the area: a centred text of 60 in an area from 10 to 50 gets the left edge (10 + 50
// - 60) / 2 = 0 and the right edge 60. NeedsHint relies on that to notice cut text.
void TcxCustomGridCellViewInfo::GetTextBounds(Boolean horizontal, Boolean vertical, TRect& rect) {
  GetTextAreaBounds(rect);
  if (horizontal) {
    const Integer width = TextWidth();
    // Text that has to wrap fills the width of the area, so the area is handed back whole. The
    // return also skips the vertical step, even if it was asked for.
    if (FPaintsMultiLine && width > rect.Width()) return;
    switch (FAlignmentHorz) {
      case taLeftJustify: rect.Right = rect.Left + width; break;
      case taRightJustify: rect.Left = rect.Right - width; break;
      case taCenter:
        rect.Left = (rect.Left + rect.Right - width) / 2;
        rect.Right = rect.Left + width;
        break;
    }
  }
  if (vertical) {
    const Integer height = TextHeight();
    switch (FAlignmentVert) {
      case vaTop: rect.Bottom = rect.Top + height; break;
      case vaBottom: rect.Top = rect.Bottom - height; break;
      case vaCenter:
        rect.Top = (rect.Top + rect.Bottom - height) / 2;
        rect.Bottom = rect.Top + height;
        break;
    }
  }
}

TcxCustomGridCellPainterClass TcxCustomGridCellViewInfo::GetPainterClass() {
  return TcxCustomGridCellPainter::StaticClass();
}

// Takes over what a custom draw handler changed on the canvas, so the default drawing that follows
// uses the handler's colours and font. The cell painter's Paint saves the params before and
// restores them after, which limits the change to one painting.
void TcxCustomGridCellViewInfo::ReadCanvasParams(TcxCanvas* canvas) {
  FParams.Color = canvas->GetBrushColor();
  FParams.Font = canvas->GetFont();
  FParams.TextColor = canvas->GetFontColor();
}

void TcxCustomGridCellViewInfo::ApplyParamsToCanvas(TcxCanvas* canvas) { canvas->ApplyStyleParams(FParams); }

// True means the handler has drawn the cell's content itself. The canvas gets the cell's params
// first, so the handler starts from the normal look and what it leaves unchanged reads back the
// same.
Boolean TcxCustomGridCellViewInfo::DoCustomDraw(TcxCanvas* canvas) {
  if (!HasCustomDraw()) return false;
  ApplyParamsToCanvas(canvas);
  const Boolean done = CustomDraw(canvas);
  if (!done) ReadCanvasParams(canvas);
  return done;
}

// Covers the background alone: the text is drawn afterwards in either case. When the handler
// leaves the background to the cell, its changes to the font and text colour still reach that
// text.
Boolean TcxCustomGridCellViewInfo::DoCustomDrawBackground(TcxCanvas* canvas) {
  if (!HasCustomDrawBackground()) return false;
  ApplyParamsToCanvas(canvas);
  const Boolean done = CustomDrawBackground(canvas);
  if (!done) ReadCanvasParams(canvas);
  return done;
}

// Null tells the caller to go on looking elsewhere: the cell takes no hits, the point lies outside
// it or it has no hit test class. InitHitTest ties the result to this cell and, for view cells, to
// the view.
TcxCustomGridHitTest* TcxCustomGridCellViewInfo::GetHitTest(const TPoint& point) {
  if (!GetVisibleForHitTest() || !HasHitTestPoint(point)) return nullptr;
  TClass hitTestClass = GetHitTestClass();
  if (!hitTestClass) return nullptr;
  TcxCustomGridHitTest* hitTest = TcxCustomGridHitTest::Instance(hitTestClass, point);
  InitHitTest(hitTest);
  return hitTest;
}

// An empty clip area means there is no clipping, not that nothing can be hit. Otherwise only the
// visible part of the cell counts.
Boolean TcxCustomGridCellViewInfo::HasPoint(const TPoint& point) {
  TRect area = FBounds;
  TRect clip;
  GetClipArea(clip);
  if (!RectIsEmpty(clip)) area = orv::RectIntersection(area, clip);
  return IsPointInRect(area, point);
}

// Compares the exact class, so a hit test of a derived class does not match. It does not look at
// which cell was hit: two cells with one hit test class both answer yes unless an override narrows
// it.
Boolean TcxCustomGridCellViewInfo::IsHitTestMine(TcxCustomGridHitTest* hitTest) {
  return hitTest && GetHitTestClass() && hitTest->ClassType() == GetHitTestClass();
}

void TcxCustomGridCellViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) { hitTest->SetViewInfo(this); }

// Works from the hit test's side through SetViewInfo; FLinkedHitTest is not written here. Passing
// null cuts the link that exists, if there is one.
void TcxCustomGridCellViewInfo::SetLinkedHitTest(TcxCustomGridHitTest* value) {
  if (FLinkedHitTest == value) return;
  if (value)
    value->SetViewInfo(this);
  else if (FLinkedHitTest)
    FLinkedHitTest->SetViewInfo(nullptr);
}

Boolean TcxCustomGridCellViewInfo::HasMouseCapture() {
  TcxControl* control = GetControl();
  return control && control->GetMouseCaptureObject() == static_cast<TObject*>(this);
}

// Releasing does nothing unless this very cell holds the capture, so a cell on its way out cannot
// take the mouse from another object.
void TcxCustomGridCellViewInfo::SetMouseCapture(Boolean value) {
  TcxControl* control = GetControl();
  if (!control || value == HasMouseCapture()) return;
  control->SetMouseCaptureObject(value ? static_cast<TObject*>(this) : nullptr);
}

// For a cell with a popup each press switches between pressed and selected, and entering pressed
// opens the dropdown through StateChanged. Such a cell in the state gcsNone stays as it is, yet
// the press still counts as handled. Without a popup the cell just becomes pressed.
Boolean TcxCustomGridCellViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  if (button != mbLeft || !HotTrackable() || !IsHitTestMine(hitTest)) return false;
  if (HasPopup()) {
    if (FState == gcsPressed)
      SetState(gcsSelected);
    else if (FState == gcsSelected)
      SetState(gcsPressed);
  } else {
    SetState(gcsPressed);
  }
  return true;
}

// Makes the cell act like a button. While it holds the capture, dragging off it turns pressed into
// selected and coming back turns it into pressed again, so a release outside finds no pressed
// state and MouseUp makes no click.
Boolean TcxCustomGridCellViewInfo::MouseMove(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  if (!HotTrackable()) return false;
  const Boolean mine = IsHitTestMine(hitTest);
  if (HasPopup()) {
    // An open dropdown keeps its cell pressed wherever the mouse goes.
    if (FState == gcsPressed) return false;
    SetState(mine ? gcsSelected : gcsNone);
  } else if (mine) {
    SetState(HasMouseCapture() ? gcsPressed : gcsSelected);
  } else {
    SetState(HasMouseCapture() ? gcsSelected : gcsNone);
  }
  return true;
}

// The state is reset before Click, whose handler may do anything, even have the cells made again.
// For the same reason the earlier state is kept in a local, and no field is read after the click.
Boolean TcxCustomGridCellViewInfo::MouseUp(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  if (button != mbLeft || HasPopup()) return false;
  const TcxGridCellState prev = FState;
  SetState(gcsNone);
  if (prev == gcsPressed) Click();
  return prev == gcsPressed;
}

// The one way to change the state with its side effects. BeforeStateChange still sees the old
// state, StateChanged sees the new one and gets the old as its argument. Setting the same state
// again does nothing, which ends any loop through the callbacks.
void TcxCustomGridCellViewInfo::SetState(TcxGridCellState value) {
  if (FState == value) return;
  BeforeStateChange();
  const TcxGridCellState prev = FState;
  FState = value;
  StateChanged(prev);
}

// Carries out what the new state needs: gcsNone ends the mouse tracking, gcsSelected starts it
// over the cell's bounds, gcsPressed may take the capture and open the popup. A press does not end
// the tracking begun before it, hence the capture check in MouseLeave.
void TcxCustomGridCellViewInfo::StateChanged(TcxGridCellState prevState) {
  if (InvalidateOnStateChange()) Invalidate();
  switch (FState) {
    case gcsNone: StopMouseTracking(this); break;
    case gcsSelected:
      if (TcxControl* control = GetControl()) StartMouseTracking(control, FBounds, this);
      break;
    case gcsPressed:
      if (CaptureMouseOnPress()) SetMouseCapture(true);
      if (HasPopup()) ShowPopup();
      break;
  }
}

void TcxCustomGridCellViewInfo::DoInvalidate() {
  if (TcxControl* control = GetControl()) control->InvalidateArea(FBounds, false);
}

Boolean TcxCustomGridCellViewInfo::IsPopupUnowned() {
  TcxCustomGridPopup* popup = GetPopup();
  return popup && !popup->GetPopupOwner();
}

// A popup that is already visible is left alone, whoever owns it. The owner is set before the
// popup opens, so it knows its cell from the start.
void TcxCustomGridCellViewInfo::ShowPopup() {
  TcxCustomGridPopup* popup = GetPopup();
  if (!popup || popup->IsVisible()) return;
  popup->SetPopupOwner(this);
  popup->Popup();
}

// A painter is made for each painting and freed when this method ends, also after an exception, so
// it must not keep anything for the next one. A null canvas means the cell's own.
void TcxCustomGridCellViewInfo::Paint(TcxCanvas* canvas) {
  if (!CanDraw()) return;
  TcxCustomGridCellPainterClass painterClass = GetPainterClass();
  if (!painterClass) return;
  std::unique_ptr<TcxCustomGridCellPainter, orv::FreeDeleter> painter(
      painterClass.Create(canvas ? canvas : GetCanvas(), this));
  painter->MainPaint();
}

// ---- View cells ----

TcxCustomGridViewCellViewInfo::TcxCustomGridViewCellViewInfo(TcxCustomGridViewInfo* gridViewInfo)
    : FGridViewInfo(gridViewInfo) {}

// The view info's list of active cells and the controller's hint hold plain pointers to the cell.
// Both are cleared before the inherited steps, while the view can still be reached.
void TcxCustomGridViewCellViewInfo::BeforeDestruction() {
  if (FGridViewInfo) {
    FGridViewInfo->RemoveActiveCell(this);
    TcxCustomGridController* controller = GetController();
    if (controller && controller->GetHintCell() == this) controller->HideHint();
  }
  inherited::BeforeDestruction();
}

TcxCustomGridView* TcxCustomGridViewCellViewInfo::GetGridView() const { return FGridViewInfo->GetGridView(); }

TcxCustomGridController* TcxCustomGridViewCellViewInfo::GetController() const {
  return FGridViewInfo->GetGridView()->GetController();
}

// Makes a cell hot when a layout places it under a resting mouse, since no mouse move will come to
// do it. It works with the position stored by UpdateMousePos, and only when the site has a window
// and the view may refresh.
void TcxCustomGridViewCellViewInfo::AfterCalculateBounds(TRect& bounds) {
  inherited::AfterCalculateBounds(bounds);
  if (!HotTrackAfterCalculate() || !HotTrackable()) return;
  TcxGridSite* site = FGridViewInfo->GetSiteValue();
  if (!site || !site->HandleAllocated() || !FGridViewInfo->CanRefresh()) return;
  const TPoint mousePos = FGridViewInfo->GetMousePos();
  if (!IsPointInRect(GetBounds(), mousePos)) return;
  TcxCustomGridHitTest* hitTest = TcxCustomGridHitTest::Instance(GetHitTestClass(), mousePos);
  InitHitTest(hitTest);
  MouseMove(hitTest, TShiftState());
}

void TcxCustomGridViewCellViewInfo::DoInvalidate() { GetGridView()->ViewChanged(GetBounds()); }

TcxCanvas* TcxCustomGridViewCellViewInfo::GetCanvas() { return FGridViewInfo->Canvas(); }

TcxControl* TcxCustomGridViewCellViewInfo::GetControl() { return FGridViewInfo->GetSiteValue(); }

// The same hit test class also turns up in other views, such as the detail views under a master
// row, so the view must match too. A hit test that knows no view is accepted by its class alone.
Boolean TcxCustomGridViewCellViewInfo::IsHitTestMine(TcxCustomGridHitTest* hitTest) {
  if (!inherited::IsHitTestMine(hitTest)) return false;
  auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest);
  return !viewHitTest || viewHitTest->GetGridView() == GetGridView();
}

void TcxCustomGridViewCellViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  inherited::InitHitTest(hitTest);
  FGridViewInfo->InitHitTest(hitTest);
}

// AfterCalculateBounds compares the new bounds with the stored mouse position. A cell recalculated
// on its own gets no BeforeCalculating from the view info, so the position is refreshed here.
void TcxCustomGridViewCellViewInfo::BeforeRecalculation() {
  FGridViewInfo->UpdateMousePos();
  inherited::BeforeRecalculation();
}

// A cell being destroyed must neither read its params from the view again nor ask for a repaint;
// the SetState in BeforeDestruction can lead here.
void TcxCustomGridViewCellViewInfo::Invalidate() {
  if (IsDestroying()) return;
  CheckCalculateParams();
  inherited::Invalidate();
}

// The hint is looked at after the state has changed and whatever the base method returned, since a
// cell that is not hot-trackable can have a hint as well.
Boolean TcxCustomGridViewCellViewInfo::MouseMove(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  const Boolean result = inherited::MouseMove(hitTest, shift);
  if (GetVisible() && HasHint()) CheckHint(hitTest);
  return result;
}

Boolean TcxCustomGridViewCellViewInfo::IsPointInHintArea(const TPoint& p) {
  TRect area;
  GetHintAreaBounds(area);
  TRect clip;
  GetHintClipArea(clip);
  if (!RectIsEmpty(clip)) area = orv::RectIntersection(area, clip);
  return IsPointInRect(area, p);
}

void TcxCustomGridViewCellViewInfo::GetHintInfo(const TPoint& mousePos, AnsiString& hintText, TRect& hintTextRect,
                                                Boolean& isHintMultiLine) {
  GetHintText(hintText);
  GetHintTextRect(mousePos, hintTextRect);
  isHintMultiLine = IsHintMultiLine();
}

// The output arguments are filled only when the answer is true. Without text, or with the mouse
// outside the visible hint area, there is no hint. When a hint is meant only for cut text, the
// text must not fit.
Boolean TcxCustomGridViewCellViewInfo::NeedsHint(const TPoint& mousePos, AnsiString& hintText, TRect& hintTextRect,
                                                 Boolean& isHintMultiLine) {
  AnsiString text;
  GetHintText(text);
  if (text.empty() || !IsPointInHintArea(mousePos)) return false;
  if (HintOnlyWhenTruncated()) {
    TRect textArea;
    GetTextAreaBounds(textArea);
    Boolean truncated;
    // Three ways to be cut, tried in turn: the painted text is higher than its area; a single line
    // is wider than it, say 60 in an area of 50; or wrapped text reaches beyond the part of the
    // hint area that the clipping leaves visible.
    if (textArea.Height() < TextHeight(true))
      truncated = true;
    else if (!PaintsMultiLine())
      truncated = textArea.Width() < TextWidth();
    else {
      TRect textBounds;
      GetTextBounds(true, true, textBounds);
      TRect area;
      GetHintAreaBounds(area);
      TRect clip;
      GetHintClipArea(clip);
      if (!RectIsEmpty(clip)) area = orv::RectIntersection(area, clip);
      truncated = orv::RectIntersection(textBounds, area) != textBounds;
    }
    if (!truncated) return false;
  }
  GetHintInfo(mousePos, hintText, hintTextRect, isHintMultiLine);
  return true;
}

// Runs on mouse moves over the cell, so it also takes the hint away again once the mouse or the
// text no longer calls for one.
void TcxCustomGridViewCellViewInfo::CheckHint(TcxCustomGridHitTest* hitTest) {
  AnsiString text;
  TRect textRect;
  Boolean multiLine = false;
  TcxCustomGridController* controller = GetController();
  if (!NeedsHint(hitTest->GetPos(), text, textRect, multiLine)) {
    controller->HideHint();
    return;
  }
  TRect clip;
  GetHintClipArea(clip);
  if (!RectIsEmpty(clip)) {
    const TRect r = orv::RectIntersection(textRect, clip);
    // The hint's text is kept inside the clip area, but if the two do not meet at all the
    // rectangle stays as it was, as an empty one would leave no place to show the text.
    if (!RectIsEmpty(r)) textRect = r;
  }
  TRect area;
  GetHintAreaBounds(area);
  if (!RectIsEmpty(clip)) area = orv::RectIntersection(area, clip);
  controller->ShowHint(area, textRect, this, Params().Font, multiLine, text);
}

// ---- Design selector ----

TcxGridDesignSelectorViewInfo::TcxGridDesignSelectorViewInfo(TcxCustomGridViewInfo* gridViewInfo)
    : TcxCustomGridViewCellViewInfo(gridViewInfo) {}

TcxGridDesignSelectorViewInfo::~TcxGridDesignSelectorViewInfo() { orv::Free(FRegion); }

// The region depends on the bounds and is made anew with them. It is the upper left triangle:
// bounds 0, 0, 20, 20 give the corners 0, 0 and 20, 0 and 0, 20.
void TcxGridDesignSelectorViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  orv::Free(FRegion);
  const TRect& b = GetBounds();
  const TPoint points[3] = {TPoint{b.Left, b.Top}, TPoint{b.Left + b.Width(), b.Top},
                            TPoint{b.Left, b.Top + b.Height()}};
  FRegion = new TcxRegion(CreatePolygonRgn(points, 3, WINDING));
}

// Only the triangle takes the mouse. Points in the other half of the bounds go on to the view's
// content, and before the first Calculate nothing is hit.
Boolean TcxGridDesignSelectorViewInfo::HasPoint(const TPoint& point) { return FRegion && FRegion->PtInRegion(point); }

TcxCustomGridCellPainterClass TcxGridDesignSelectorViewInfo::GetPainterClass() {
  return TcxGridDesignSelectorPainter::StaticClass();
}

Boolean TcxGridDesignSelectorViewInfo::IsSelected() {
  TcxCustomGridDesignController* design = GetController()->DesignController();
  return design && design->IsObjectSelected(GetGridView());
}

// Two things set the colours: whether the view is selected in the designer, and whether the mouse
// is over the cell. The state gcsSelected means the latter and has nothing to do with the
// designer's selection. The text colour serves for the frame and the hatch.
void TcxGridDesignSelectorViewInfo::GetViewParams(TcxViewParams& params) {
  params = TcxViewParams();
  const Boolean selected = IsSelected();
  const Boolean hot = GetState() == gcsSelected;
  TColor color, textColor;
  if (!selected) {
    color = hot ? TColor(0x0068B7F9) : TColor(0x008DD5FF);
    textColor = TColor(0x003695F2);
  } else {
    color = hot ? TColor(0x00D69E67) : TColor(0x00E4C19D);
    textColor = hot ? TColor(0x00808080) : TColor(0x00AF8C68);
  }
  params.Color = orv::GridNearestScreenColor(color);
  params.TextColor = orv::GridNearestScreenColor(textColor);
}

// A left press never reaches the inherited method, so the selector does not become pressed or take
// the capture. It counts as handled even without a design controller and so goes no further into
// the view.
Boolean TcxGridDesignSelectorViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                 TShiftState shift) {
  if (button != mbLeft) return inherited::MouseDown(hitTest, button, shift);
  if (TcxCustomGridDesignController* design = GetController()->DesignController())
    design->SelectObject(GetGridView(), !shift.Contains(ssShift));
  return true;
}

// ==== View info =================================================================================

TcxCustomGridViewInfo::TcxCustomGridViewInfo(TcxCustomGridView* gridView) : TcxGridViewHandler(gridView) {}

// The site and the cells are made here and not in the constructor, because GetSiteClass and
// CreateViewInfos are virtual: during construction C++ would call this class's versions instead of
// the derived ones.
void TcxCustomGridViewInfo::AfterConstruction() {
  FSite = GetSiteClass().Create(this);
  CreateViewInfos();
}

// The cells go first and the site only in the destructor, since a dying cell still uses the site
// to release the mouse capture.
void TcxCustomGridViewInfo::BeforeDestruction() {
  DestroyViewInfos(false);
  inherited::BeforeDestruction();
}

// Takes the place of AfterConstruction when the view is laid out on a site that belongs to someone
// else. FSiteBorrowed then keeps this object from moving, resizing or freeing that site.
void TcxCustomGridViewInfo::AfterConstructionOnSite(TcxGridSite* site) {
  FSite = site;
  FSiteBorrowed = true;
  CreateViewInfos();
}

TcxCustomGridViewInfo::~TcxCustomGridViewInfo() {
  if (!FSiteBorrowed) orv::Free(FSite);
}

void TcxCustomGridViewInfo::CreateViewInfos() {
  if (GetGridView()->IsDesignTime()) FDesignSelector = GetDesignSelectorViewInfoClass().Create(this);
}

void TcxCustomGridViewInfo::DestroyViewInfos(Boolean full) { FreeAndNil(FDesignSelector); }

// Forgets assigned client bounds together with the cells, so ClientBounds works them out until
// SetClientBounds is called again.
void TcxCustomGridViewInfo::RecreateViewInfos() {
  FClientBoundsAssigned = false;
  DestroyViewInfos(true);
  CreateViewInfos();
}

TcxGridDesignSelectorViewInfoClass TcxCustomGridViewInfo::GetDesignSelectorViewInfoClass() {
  return TcxGridDesignSelectorViewInfo::StaticClass();
}

orv::ClassOf<TcxGridSite> TcxCustomGridViewInfo::GetSiteClass() { return TcxGridSite::StaticClass(); }

// Tells whether the site may lose its parent. Without a grid, or with the view going away, nothing
// speaks against it.
Boolean TcxCustomGridViewInfo::CanHideSite() {
  TcxCustomGrid* grid = GetControl();
  if (!grid || GetGridView()->IsDestroying()) return true;
  if (!FAllowHideSite || (FSite && FSite->IsFocused())) return false;
  TcxCustomGridView* focused = grid->GetFocusedView();
  if (!focused || !focused->GetSite()) return true;
  // Walks up from the focused view's site. If this site is among its parents, for example a
  // master's site around a focused detail, hiding it would take the focused window away as well.
  for (TWinControl* p = focused->GetSite(); p; p = p->GetParent())
    if (p == FSite) return false;
  return true;
}

// Runs once FIsCalculating is down again, because the site ignores UpdateScrollBars during a
// layout. Views for internal use have neither scroll bars nor coordinates to bring up to date.
void TcxCustomGridViewInfo::AfterCalculating() {
  if (!IsInternalUseAny()) GetController()->UpdateScrollBars(true);
  if (CanCheckCoordinates()) GetController()->CheckCoordinatesGuarded();
}

void TcxCustomGridViewInfo::BeforeCalculating() { UpdateMousePos(); }

void TcxCustomGridViewInfo::Calculate() {
  if (FDesignSelector) {
    TPoint p;
    GetDesignSelectorPosition(p);
    FDesignSelector->Calculate(p.X, p.Y);
  }
}

// Adds to the height passed in, which an override must have set before. Only a bar that is visible
// takes room.
void TcxCustomGridViewInfo::CalculateHeight(const TPoint& maxSize, Integer& height, Boolean& fullyVisible) {
  if (FSite && FSite->IsHScrollBarVisible()) height += FSite->GetHScrollBar()->GetHeight();
}

// The limit applies after the bar is added: 300 plus a bar of 17 under a limit of 310 gives 310.
void TcxCustomGridViewInfo::CalculateWidth(const TPoint& maxSize, Integer& width) {
  if (FSite && FSite->IsVScrollBarVisible()) width += FSite->GetVScrollBar()->GetWidth();
  width = std::min(width, maxSize.X);
}

Boolean TcxCustomGridViewInfo::CanCheckCoordinates() { return !IsInternalUseAny() && FAllowCheckCoordinates; }

TcxCustomGridHitTest* TcxCustomGridViewInfo::GetContentHitTest(const TPoint& point) {
  TcxCustomGridHitTest* hitTest = TcxCustomGridHitTest::Instance(TcxGridViewNoneHitTest::StaticClass(), point);
  hitTest->SetViewInfo(nullptr);
  InitHitTest(hitTest);
  return hitTest;
}

// Asked by the site before it reacts to a new size. A layout sets the size of the site itself, and
// reacting to that would start a layout inside the running one.
Boolean TcxCustomGridViewInfo::CanHandleBoundsChange() { return !FIsCalculating && !FVisibilityChanging; }

TBitmap* TcxCustomGridViewInfo::GetBackgroundBitmap() { return GetGridView()->GetBackgroundBitmaps()->GetBitmap(0); }

TColor TcxCustomGridViewInfo::GetBackgroundColor() {
  TcxViewParams params;
  GetGridView()->GetStyles()->ResolveStyleParams(vsBackground, nullptr, nullptr, params);
  return params.Color;
}

Boolean TcxCustomGridViewInfo::CanRefresh() {
  return !IsInternalUseAny() && !FSizeCalculating && !(GetDataController() && GetDataController()->IsDataStructureChanging());
}

void TcxCustomGridViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  if (auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest)) viewHitTest->SetGridView(GetGridView());
}

// A hidden site normally loses its parent. If it holds the focus, directly or through a detail
// inside it, it keeps parent and window and is only moved far out of view, so typing still has a
// window to go to.
void TcxCustomGridViewInfo::VisibilityChanged(Boolean visible) {
  UpdateMousePos();
  if (!FSite) return;
  if (visible)
    FSite->SetParent(SiteParent());
  else if (CanHideSite())
    FSite->SetParent(nullptr);
  else
    FSite->SetLeft(30000);
}

// The customization form is asked first, as it can lie over the site; that takes screen
// coordinates and therefore a window. Then comes the design selector, which is drawn over the
// content, and last the content itself.
TcxCustomGridHitTest* TcxCustomGridViewInfo::GetHitTest(const TPoint& point) {
  if (FSite && FSite->HandleAllocated() &&
      GetController()->IsPointInCustomizationForm(FSite->ClientToScreen(point))) {
    TcxCustomGridHitTest* hitTest = TcxCustomGridHitTest::Instance(TcxGridCustomizationFormHitTest::StaticClass(), point);
    hitTest->SetViewInfo(nullptr);
    InitHitTest(hitTest);
    return hitTest;
  }
  if (FDesignSelector)
    if (TcxCustomGridHitTest* hitTest = FDesignSelector->GetHitTest(point)) return hitTest;
  return GetContentHitTest(point);
}

TcxCanvas* TcxCustomGridViewInfo::Canvas() { return FSite ? FSite->GetCanvasOrScreenCanvas() : nullptr; }

TRect TcxCustomGridViewInfo::ClientBounds() {
  if (FClientBoundsAssigned) return FClientBounds;
  TRect rect;
  GetClientBounds(rect);
  return rect;
}

void TcxCustomGridViewInfo::SetClientBounds(const TRect& rect) {
  FClientBounds = rect;
  FClientBoundsAssigned = true;
}

// Climbs the chain of master views: a detail counts as internal as soon as one view above it is.
Boolean TcxCustomGridViewInfo::IsInternalUseAny() {
  if (IsInternalUse()) return true;
  TcxCustomGridView* master = GetGridView()->MasterGridView();
  return master && master->GetViewInfo() && master->GetViewInfo()->IsInternalUseAny();
}

// Sites are nested like their views: a detail's site sits on its master's, the topmost one on the
// grid.
TWinControl* TcxCustomGridViewInfo::SiteParent() {
  if (TcxCustomGridView* master = GetGridView()->MasterGridView()) return master->GetSite();
  return GetControl();
}

Boolean TcxCustomGridViewInfo::IsActiveCell(TcxCustomGridCellViewInfo* cell) const {
  return std::find(FActiveCells.begin(), FActiveCells.end(), cell) != FActiveCells.end();
}

void TcxCustomGridViewInfo::RemoveActiveCell(TcxCustomGridCellViewInfo* cell) {
  FActiveCells.erase(std::remove(FActiveCells.begin(), FActiveCells.end(), cell), FActiveCells.end());
}

// A parked site keeps the last known position, since its own place says nothing about the mouse.
// Without a window, or in the designer, the position is set far outside, so no cell turns hot
// during a layout.
void TcxCustomGridViewInfo::UpdateMousePos() {
  if (FSite && FSite->IsParked()) return;
  if (FSite && FSite->HandleAllocated() && !FSite->IsDesigning()) {
    TPoint p = SafeGetCursorPos();
    FMousePos = FSite->ScreenToClient(p);
  } else {
    FMousePos = TPoint{orv::kGridMaxInt, orv::kGridMaxInt};
  }
}

// The flag is up while the site changes its parent or place, so the size notices this causes do
// not start a new layout. Passing false hides the site whatever the view says. The flag is lowered
// after an exception too, or the site would ignore later sizes.
void TcxCustomGridViewInfo::UpdateVisibility(Boolean checkVisible) {
  if (!CanRefresh()) return;
  FVisibilityChanging = true;
  try {
    VisibilityChanged(checkVisible && GetGridView()->IsVisible());
  } catch (...) {
    FVisibilityChanging = false;
    throw;
  }
  FVisibilityChanging = false;
}

Integer TcxCustomGridViewInfo::GetFontHeight(TFont* font) {
  TcxCanvas* canvas = Canvas();
  if (!canvas) return 0;
  return canvas->FontHeight(font);
}

// Only measures. While FSizeCalculating is set, CanRefresh is false, so visibility and hot cells
// stay untouched. The height serves as both input and output, and is also returned.
Integer TcxCustomGridViewInfo::GetHeight(const TPoint& maxSize, Integer& height, Boolean& fullyVisible) {
  FSizeCalculating = true;
  try {
    CalculateHeight(maxSize, height, fullyVisible);
  } catch (...) {
    FSizeCalculating = false;
    throw;
  }
  FSizeCalculating = false;
  return height;
}

Integer TcxCustomGridViewInfo::GetWidth(const TPoint& maxSize, Integer& width) {
  FSizeCalculating = true;
  try {
    CalculateWidth(maxSize, width);
  } catch (...) {
    FSizeCalculating = false;
    throw;
  }
  FSizeCalculating = false;
  return width;
}

// Lays the view out in the rectangle. A call from inside a running layout is dropped, since moving
// the site below can lead back here.
void TcxCustomGridViewInfo::Calculate(const TRect& rect) {
  if (FIsCalculating) return;
  BeforeCalculating();
  FIsCalculating = true;
  try {
    if (FSiteBorrowed) {
      FBounds = rect;
    } else {
      // On its own site the rectangle is the site's place on its parent, while FBounds is the area
      // inside the site. On a borrowed site both are the same.
      FSite->SetBoundsRect(rect);
      FBounds = FSite->GetClientBounds();
    }
    Calculate();
  } catch (...) {
    // A failed layout is closed with the same steps as a good one, in the same order, so scroll
    // bars and visibility are not left behind; the exception then goes on.
    FIsCalculating = false;
    AfterCalculating();
    UpdateVisibility(true);
    throw;
  }
  FIsCalculating = false;
  AfterCalculating();
  UpdateVisibility(true);
}

// Must start from the site's place, not from FBounds: for a site at 100, 50 the inner area may
// begin at 0, 0, and laying out from that would move the site to the corner of its parent.
void TcxCustomGridViewInfo::Recalculate() { Calculate(FSiteBorrowed ? FBounds : FSite->GetBoundsRect()); }

// ---- Cache ----

TcxCustomGridViewInfoCache::~TcxCustomGridViewInfoCache() { Clear(); }

// Looks up without creating, so null means the record has not been asked for yet. GetItem is the
// variant that makes the item.
TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::GetItems(Integer index) const {
  const auto found = FItems.find(index);
  return found == FItems.end() ? nullptr : found->second;
}

// Items are made on demand and the count grows with the index: with a count of 5, GetItem(9)
// raises it to 10 but creates only item 9. A negative index gives null.
TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::GetItem(Integer index) {
  if (index < 0) return nullptr;
  if (index >= FCount) FCount = index + 1;
  TcxCustomGridViewInfoCacheItem*& item = FItems[index];
  if (!item) item = GetItemClass(index).Create(this, index);
  return item;
}

// Frees the cached items even if the count stays the same. The count is set after Clear, which
// resets it to 0.
void TcxCustomGridViewInfoCache::SetCount(Integer value) {
  Clear();
  FCount = std::max(0, value);
}

void TcxCustomGridViewInfoCache::Clear() {
  for (auto& entry : FItems) orv::Free(entry.second);
  FItems.clear();
  FCount = 0;
}

// Forgets stored values, here and, unless keepMaster is set, in the masters above: a detail that
// changes its size changes the master record that holds it. The flag stops the call from running
// into itself when an item's work leads back to this cache.
void TcxCustomGridViewInfoCache::UnassignValues(Boolean keepMaster) {
  if (FUnassigningValues) return;
  FUnassigningValues = true;
  try {
    for (auto& entry : FItems)
      if (entry.second) entry.second->UnassignValues(keepMaster);
    if (!keepMaster) {
      TcxCustomGridView* view = GetGridView();
      for (TcxCustomGridView* master = view->MasterGridView(); master; master = master->MasterGridView()) {
        const Integer index = view->MasterGridRecordIndex();
        // The index is this view's record in its master, -1 if it has none. The next round asks
        // the same for the master in its own master, so view moves up together with master.
        if (master->GetViewInfoCache() && index != -1) master->GetViewInfoCache()->GetItem(index)->UnassignValues(false);
        view = master;
      }
    }
  } catch (...) {
    FUnassigningValues = false;
    throw;
  }
  FUnassigningValues = false;
}

// ==== Painters ==================================================================================

void TcxCustomGridCellPainter::AfterPaint() {
  if (CanDrawFocusRect()) DrawFocusRect(FCanvas, FViewInfo);
}

// What is painted later cannot draw over a cell taken out of the clipping, so overlapping parts
// are painted from the topmost down.
void TcxCustomGridCellPainter::ExcludeFromClipping() { FCanvas->ExcludeFromClip(FViewInfo->GetBounds()); }

void TcxCustomGridCellPainter::DrawBackground() { DrawBackground(FViewInfo->ClientBounds()); }

void TcxCustomGridCellPainter::DrawBackground(const TRect& rect) {
  if (FViewInfo->HasBackgroundBitmap()) {
    DrawBackgroundBitmap(FCanvas, rect);
  } else {
    FCanvas->SetBrushColor(FViewInfo->Params().Color);
    FCanvas->FillRectOrTile(rect, nullptr, false);
  }
}

Boolean TcxCustomGridCellPainter::DrawBackgroundBitmap(TcxCanvas* canvas, const TRect& rect) {
  TBitmap* bitmap = FViewInfo->GetBackgroundBitmap();
  if (!bitmap) return false;
  canvas->FillRectOrTile(rect, bitmap, false);
  return true;
}

void TcxCustomGridCellPainter::DrawBorder(TcxBorder side) {
  const TColor color = FViewInfo->GetBorderColor(side);
  if (FCanvas->GetBrushColor() != color) FCanvas->SetBrushColor(color);
  TRect rect;
  FViewInfo->GetBorderBounds(side, rect);
  FCanvas->FillRectOrTile(rect, nullptr, false);
}

// Runs after Paint has restored the params, so a custom draw handler's colours do not stay in them
// for the borders.
void TcxCustomGridCellPainter::DrawBorders() {
  const TcxBorders borders = FViewInfo->Borders();
  for (TcxBorder side : {bLeft, bTop, bRight, bBottom})
    if (borders.Contains(side)) DrawBorder(side);
}

void TcxCustomGridCellPainter::DrawContent() {
  if (FViewInfo->HasBackground() && !FViewInfo->DoCustomDrawBackground(FCanvas)) DrawBackground();
  DrawText();
}

// The brush is made clear so that the text leaves the background under it visible, and is set back
// afterwards. Font and colour come from the params, which may hold a custom draw handler's changes
// at this point. Without text the canvas is not touched.
void TcxCustomGridCellPainter::DrawText() {
  AnsiString text;
  FViewInfo->GetTextForPainting(text);
  if (text.empty()) return;
  TRect rect;
  FViewInfo->GetTextAreaBounds(rect);
  if (FViewInfo->Params().Font) FCanvas->SetFont(FViewInfo->Params().Font);
  FCanvas->SetFontColor(FViewInfo->Params().TextColor);
  FCanvas->SetBrushClear(true);
  PrepareCanvasForDrawText();
  FCanvas->DrawTextInRect(text, rect, FViewInfo->GetTextAttributes(true), true);
  UnprepareCanvasForDrawText();
  FCanvas->SetBrushClear(false);
}

// A cell without a layout has no valid bounds, and one outside the canvas's clipping would be
// painted for nothing.
Boolean TcxCustomGridCellPainter::CanPaint() {
  if (!FViewInfo->GetCalculated()) return false;
  TRect bounds;
  FViewInfo->GetPaintBounds(bounds);
  return FCanvas->IsRectVisible(bounds);
}

// A custom draw handler may change the params for this one painting; they are restored on success
// and on failure. Borders are drawn in any case, even if the handler has drawn the content itself.
void TcxCustomGridCellPainter::Paint() {
  TcxViewParams saved;
  FViewInfo->SaveParams(saved);
  try {
    if (!FViewInfo->DoCustomDraw(FCanvas)) DrawContent();
  } catch (...) {
    FViewInfo->RestoreParams(saved);
    throw;
  }
  FViewInfo->RestoreParams(saved);
  DrawBorders();
}

// The order matters: the focus frame goes over content and borders, and only then is the cell
// taken out of the clipping, as the frame would be cut off otherwise.
void TcxCustomGridCellPainter::MainPaint() {
  if (!CanPaint()) return;
  BeforePaint();
  Paint();
  AfterPaint();
  if (ExcludeFromClipRect()) ExcludeFromClipping();
}

void TcxCustomGridCellPainter::DoDrawFocusRect(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo) {
  TRect rect;
  viewInfo->GetFocusRectBounds(rect);
  canvas->DrawFocusFrames(rect, viewInfo->GetFocusRectWidth());
}

void TcxCustomGridCellPainter::DrawFocusRect(TcxCanvas* canvas, TcxCustomGridCellViewInfo* viewInfo) {
  // A cell painted onto a canvas other than its own gets no focus frame.
  if (viewInfo->HasFocusRect() && canvas == viewInfo->GetCanvas()) DoDrawFocusRect(canvas, viewInfo);
}

void TcxGridDesignSelectorPainter::ExcludeFromClipping() {
  auto* selector = static_cast<TcxGridDesignSelectorViewInfo*>(GetViewInfo());
  if (!selector->GetRegion()) return;
  // The clipping gets a copy, so the selector keeps its own region for HasPoint and the next
  // painting.
  auto* region = new TcxRegion();
  region->CombineWith(selector->GetRegion(), roSet, false);
  GetCanvas()->SetClipRegion(region, roSubtract);
}

void TcxGridDesignSelectorPainter::Paint() {
  auto* selector = static_cast<TcxGridDesignSelectorViewInfo*>(GetViewInfo());
  if (selector->GetRegion())
    GetCanvas()->FillAndFrameRegion(selector->GetRegion(), selector->Params().Color, selector->Params().TextColor);
  DrawHatch(selector->Params().TextColor);
}

// Draws a small triangle of lines. Bounds 0, 0, 20, 20 shrink to 3, 3, 12, 12: a column at 3, then
// rows at 3, 5, 7 and 9 that start at 4 and end at 12, 10, 8 and 6. The check on the right edge
// leaves out rows that have shrunk to nothing.
void TcxGridDesignSelectorPainter::DrawHatch(TColor color) {
  TRect r = GetViewInfo()->GetBounds();
  r.Left += 3;
  r.Top += 3;
  r.Right -= 8;
  r.Bottom -= 8;
  GetCanvas()->FillRectWithColor(TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, color);
  Integer right = r.Right;
  for (Integer i = 0; i < r.Height() / 2; ++i) {
    const Integer y = r.Top + i * 2;
    if (right > r.Left + 1) GetCanvas()->FillRectWithColor(TRect{r.Left + 1, y, right, y + 1}, color);
    right -= 2;
  }
}

TcxCustomGridPainter::~TcxCustomGridPainter() {
  orv::Free(FBackgroundRegion);
  orv::Free(FSavedClipRegion);
}

TcxCanvas* TcxCustomGridPainter::Canvas() { return FCanvas ? FCanvas : ViewInfo()->Canvas(); }

// Outside a painting, or when Paint was given null, the view's own view info is used; Canvas falls
// back in the same way. The site paints with two nulls.
TcxCustomGridViewInfo* TcxCustomGridPainter::ViewInfo() { return FViewInfo ? FViewInfo : GetGridView()->GetViewInfo(); }

// Canvas and view info are set for this one painting only and cleared on each way out, so a later
// painting cannot use a canvas that is gone. After an exception the regions are freed here, since
// AfterPaint may not have run.
void TcxCustomGridPainter::Paint(TcxCanvas* canvas, TcxCustomGridViewInfo* viewInfo) {
  FCanvas = canvas;
  FViewInfo = viewInfo;
  try {
    GetController()->BeforePaint();
    BeforePaint();
    PaintContent();
    AfterPaint();
    GetController()->AfterPaint();
  } catch (...) {
    FreeAndNil(FBackgroundRegion);
    FreeAndNil(FSavedClipRegion);
    FCanvas = nullptr;
    FViewInfo = nullptr;
    throw;
  }
  FCanvas = nullptr;
  FViewInfo = nullptr;
}

// The background region starts as the whole view and shrinks by what the content paints. The
// design selector is painted first, so that it can take itself out of the clipping and stay on top
// of the content.
void TcxCustomGridPainter::BeforePaint() {
  FreeAndNil(FSavedClipRegion);
  FSavedClipRegion = Canvas()->CreateClipRegion();
  FreeAndNil(FBackgroundRegion);
  FBackgroundRegion = new TcxRegion(ViewInfo()->GetBounds());
  if (TcxGridDesignSelectorViewInfo* selector = ViewInfo()->GetDesignSelector()) selector->Paint(Canvas());
}

// The background comes last and fills only what the content left over, which avoids flicker from
// painting twice. Then the clipping found at the start is put back; the saved region is handed
// over to the canvas, so its pointer is dropped without freeing it.
void TcxCustomGridPainter::AfterPaint() {
  DrawBackground();
  FreeAndNil(FBackgroundRegion);
  if (FSavedClipRegion) {
    Canvas()->SetClipRegion(FSavedClipRegion, roSet, true);
    FSavedClipRegion = nullptr;
  }
}

void TcxCustomGridPainter::DrawBackground() {
  if (!FBackgroundRegion) return;
  TcxCanvas* canvas = Canvas();
  if (TBitmap* bitmap = ViewInfo()->GetBackgroundBitmap()) {
    // FillRectOrTile takes a rectangle, so the clipping does the cutting: the bitmap is tiled over
    // the full bounds, which keeps its pattern in place, and shows only in the remaining region.
    // The previous clipping is then restored.
    TcxRegion* saved = canvas->CreateClipRegion();
    auto* region = new TcxRegion();
    region->CombineWith(FBackgroundRegion, roSet, false);
    canvas->SetClipRegion(region, roIntersect);
    canvas->FillRectOrTile(ViewInfo()->GetBounds(), bitmap, false);
    canvas->SetClipRegion(saved, roSet);
  } else {
    canvas->SetBrushColor(ViewInfo()->GetBackgroundColor());
    FillRgn(canvas->GetDCHandle(), FBackgroundRegion->GetHandle(), canvas->GetBrushHandle());
  }
}

// Called for each area already painted, so that DrawBackground skips it. Outside a painting there
// is no region and nothing to do.
void TcxCustomGridPainter::ExcludeFromBackground(const TRect& rect) {
  if (!FBackgroundRegion) return;
  FBackgroundRegion->CombineWith(new TcxRegion(rect), roSubtract, true);
}

void TcxCustomGridPainter::DrawFocusRect(const TRect& rect, Boolean hideFocusRect) {
  TcxCanvas* canvas = Canvas();
  if (GetGridView()->IsControlFocused()) {
    canvas->DrawFocusFrame(rect);
  } else if (!hideFocusRect) {
    // Inverts a frame one pixel wide. The side strips start below the top one and end above the
    // bottom one, as a corner inverted twice would get its old colour back.
    canvas->InvertArea(TRect{rect.Left, rect.Top, rect.Right, rect.Top + 1});
    canvas->InvertArea(TRect{rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom});
    canvas->InvertArea(TRect{rect.Left, rect.Top + 1, rect.Left + 1, rect.Bottom - 1});
    canvas->InvertArea(TRect{rect.Right - 1, rect.Top + 1, rect.Right, rect.Bottom - 1});
  }
}

void TcxCustomGridPainter::Invalidate() {
  if (TcxGridSite* site = GetSite()) site->Invalidate();
}

void TcxCustomGridPainter::Invalidate(const TRect& rect) {
  if (TcxGridSite* site = GetSite()) site->InvalidateArea(rect, false);
}

void TcxCustomGridPainter::Invalidate(TcxRegion* region) {
  if (TcxGridSite* site = GetSite()) site->InvalidateRegion(region, false);
}

TClass TcxCustomGridViewData::GetSortingBySummaryEngineClass() { return TcxGridSortingBySummaryEngine::StaticClass(); }

Boolean TcxCustomGridViewData::IsEmpty() { return !GetDataController() || GetDataController()->GetRowCount() == 0; }

// ==== The site ==================================================================================

TcxGridSite::TcxGridSite(TcxCustomGridViewInfo* viewInfo) : TcxControl(nullptr), FViewInfo(viewInfo) {
  SetWantedKeys(TcxKeys{kArrows, kChars});
  SetParentColor(false);
}

TcxGridSite::~TcxGridSite() { orv::Free(FBoundsChangeTimer); }

TcxCustomGridView* TcxGridSite::GetGridView() const { return FViewInfo->GetGridView(); }
TcxCustomGridController* TcxGridSite::GetController() const { return GetGridView()->GetController(); }
TcxCustomGrid* TcxGridSite::GetContainer() const { return GetGridView()->GetControlGrid(); }

// The controller sees each message first and swallows it by setting Msg to 0; nothing inherited
// runs then.
void TcxGridSite::WndProc(TMessage& message) {
  if (TcxCustomGridController* controller = GetController()) {
    controller->WndProc(message);
    if (message.Msg == 0) return;
  }
  inherited::WndProc(message);
}

// Offers a key to the grid's listeners before the site handles it. They get a pointer to a copy of
// the message, cast to TObject*, so only the copy's Result comes back. A key taken without a
// result is answered with 1, which marks it as handled.
void TcxGridSite::Dispatch(TMessage& message) {
  if ((message.Msg == CN_KEYDOWN || message.Msg == CN_SYSKEYDOWN) && GetContainer()) {
    message.Result = 0;
    TMessage copy = message;
    if (GetContainer()->NotifyListeners(gnkKeyDown, reinterpret_cast<TObject*>(&copy)) || copy.Result != 0) {
      message.Result = copy.Result ? copy.Result : 1;
      return;
    }
  }
  inherited::Dispatch(message);
}

// During a layout the cells have no settled places, and a parked site is out of view, so both skip
// painting.
void TcxGridSite::Paint() {
  if (FViewInfo->GetIsCalculating() || IsParked()) return;
  inherited::Paint();
  GetGridView()->GetPainter()->Paint(nullptr, nullptr);
}

// The inherited call runs event handlers, which may destroy the site. The guard tells whether it
// still exists before the controller is reached through it, and a key set to 0 has been used up.
// KeyPress and KeyUp follow the same pattern.
void TcxGridSite::KeyDown(Word& key, TShiftState shift) {
  orv::TObjectLinkGuard guard(this);
  inherited::KeyDown(key, shift);
  if (guard.Alive() && key != 0) GetController()->KeyDown(key, shift);
}

void TcxGridSite::KeyPress(char& key) {
  orv::TObjectLinkGuard guard(this);
  inherited::KeyPress(key);
  if (guard.Alive() && key != 0) GetController()->KeyPress(key);
}

void TcxGridSite::KeyUp(Word& key, TShiftState shift) {
  orv::TObjectLinkGuard guard(this);
  inherited::KeyUp(key, shift);
  if (guard.Alive() && key != 0) GetController()->KeyUp(key, shift);
}

void TcxGridSite::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  // Noted before the inherited call, so a site that was on no form to begin with is not mistaken
  // for one that was taken off.
  const Boolean onForm = GetParentForm(this) != nullptr;
  inherited::MouseDown(button, shift, x, y);
  // The press may have taken this detail's site off the grid with its view (focusing it posted
  // a master's edit, which read the details again): nothing is left to press.
  if (guard.Alive() && HandleAllocated() && (!onForm || GetParentForm(this)))
    GetController()->MouseDown(button, shift, x, y);
}

void TcxGridSite::MouseMove(TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  // While a drag and drop runs, moves reach the controller through DragAndDrop instead.
  if (guard.Alive() && GetDragAndDropState() != ddsInProcess) GetController()->MouseMove(shift, x, y);
}

// The order depends on the drag: one in progress is finished by the inherited method before the
// controller sees the release, otherwise the controller goes first. The guard stands between the
// two, as either may destroy the site.
void TcxGridSite::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  if (GetDragAndDropState() == ddsInProcess) {
    inherited::MouseUp(button, shift, x, y);
    if (guard.Alive()) GetController()->MouseUp(button, shift, x, y);
  } else {
    GetController()->MouseUp(button, shift, x, y);
    if (guard.Alive()) inherited::MouseUp(button, shift, x, y);
  }
}

void TcxGridSite::MouseLeave(TControl* control) {
  inherited::MouseLeave(control);
  GetController()->MouseLeave();
}

void TcxGridSite::CancelMouseOperation() {
  inherited::CancelMouseOperation();
  GetController()->CancelMouseOperation();
}

Boolean TcxGridSite::AllowMouseDownWithoutFocus() {
  return (GetContainer() && GetContainer()->GetSiteFocused()) || inherited::AllowMouseDownWithoutFocus();
}

Boolean TcxGridSite::CanFocusOnClickAt(Integer x, Integer y) {
  return inherited::CanFocusOnClickAt(x, y) && GetController()->CanFocusOnClick(x, y);
}

Boolean TcxGridSite::FocusWhenChildIsClicked(TControl* child) {
  return inherited::FocusWhenChildIsClicked(child) && !(GetContainer() && GetContainer()->IsFocused());
}

Boolean TcxGridSite::MayFocus() {
  // A site without a parent does not ask the controller.
  return inherited::MayFocus() && (!GetParent() || GetController()->MayFocus());
}

// Wider than the window's own focus: it also holds when the grid reports a focused site, or when a
// control of the controller has the focus. CanHideSite depends on this answer.
Boolean TcxGridSite::IsFocused() {
  return (GetContainer() && GetContainer()->GetSiteFocused()) || inherited::IsFocused() ||
         GetController()->HasFocusedControl();
}

void TcxGridSite::DoEnter() {
  inherited::DoEnter();
  GetController()->DoEnter();
}

void TcxGridSite::DoExit() {
  inherited::DoExit();
  // The controller is not told once its view is being destroyed.
  if (!GetGridView()->IsDestroying()) GetController()->DoExit();
}

void TcxGridSite::FocusChanged() {
  orv::TObjectLinkGuard guard(this);
  inherited::FocusChanged();
  if (!guard.Alive()) return;
  // Focusing the view can itself take this site away, so the guard is checked again before the
  // grid is told.
  if (Focused()) GetGridView()->SetFocused(true);
  if (guard.Alive() && GetContainer()) GetContainer()->SiteFocusChanged(GetGridView()->IsControlFocused());
}

void TcxGridSite::SetFocus() {
  orv::TObjectLinkGuard guard(this);
  TcxCustomGrid* grid = GetContainer();
  const Boolean onForm = GetParentForm(this) != nullptr;
  // The view that has the focus is told before it loses it, and only when that is a different
  // view.
  if (grid && !GetGridView()->GetIsFocused() && grid->GetFocusedView())
    grid->GetFocusedView()->GetController()->BeforeKillFocus();
  // Leaving the focused view posts its edit, which may read a master's records again and take
  // this detail's site off the grid (a country's code changed while its towns were clicked):
  // the site is then no longer shown and takes no focus.
  if (!guard.Alive() || (onForm && !GetParentForm(this))) return;
  inherited::SetFocus();
}

bool TcxGridSite::ExecuteAction(TBasicAction* action) {
  if (inherited::ExecuteAction(action)) return true;
  TcxCustomGridView* view = GetGridView();
  return view->GetIsFocused() && view->GetDataController() && view->GetDataController()->ExecuteAction(action);
}

TCursor TcxGridSite::GetCurrentCursor(Integer x, Integer y) {
  const TCursor cursor = GetController()->GetCursor(x, y);
  return cursor != crDefault ? cursor : inherited::GetCurrentCursor(x, y);
}

Boolean TcxGridSite::IsDesigning() const {
  if (TcxCustomGrid* grid = GetContainer()) return grid->IsDesigning();
  return GetGridView()->IsDesignTime();
}

// Tells whether a click in the designer works on the site itself. Right clicks are left to the
// designer, and while the grid's updates are locked no cell is looked up.
Boolean TcxGridSite::GetDesignHitTest(Integer x, Integer y, TShiftState shift) {
  if (inherited::GetDesignHitTest(x, y, shift)) return true;
  if (shift.Contains(ssRight) || (GetContainer() && GetContainer()->IsUpdateLocked())) return false;
  return GetController()->IsDesignHitTest(FViewInfo->GetHitTest(TPoint{x, y}));
}

Boolean TcxGridSite::AllowAutoDragAt(Integer x, Integer y) {
  return inherited::AllowAutoDragAt(x, y) && GetController()->AllowAutoDrag(x, y);
}

void TcxGridSite::DoContextPopup(TPoint mousePos, bool& handled) {
  inherited::DoContextPopup(mousePos, handled);
  if (!handled && GetContainer())
    handled = GetContainer()->NotifyListeners(gnkContextMenu,
                                              reinterpret_cast<TObject*>(mousePos.X == -1 && mousePos.Y == -1 ? 1 : 0));
}

void TcxGridSite::SetParent(TWinControl* value) {
  TWinControl* old = GetParent();
  if (old != value) {
    // The look is linked before the site gets its new parent, so it does not first appear in
    // another one.
    if (value && GetGridView()->LookAndFeel()) GetLookAndFeel()->SetMaster(GetGridView()->LookAndFeel());
    auto* level = dynamic_cast<TcxGridLevel*>(GetGridView()->GetLevel());
    // Only the site of a top level is a tab stop; a view without a level is none.
    GetGridView()->SetSiteTabStop(level && level->IsTop());
    // The grid's focused view keeps a window to type into: its old parent. The grid parks that
    // view's site instead of taking it away, so this runs only for a caller that takes it.
    if (!value && old && GetGridView()->GetIsFocused()) {
      const Boolean oldDestroying = old->GetComponentState().Contains(csDestroying);
      if (!oldDestroying && old->CanFocus()) old->SetFocus();
    }
  }
  inherited::SetParent(value);
}

// The site's own scroll bars lie inside its client area: the room its view is laid out in is
// what they leave, and a bar that comes or goes changes it as a new size of the site does.
void TcxGridSite::StoreClientSize() {
  // Without a window the outer size stands in for the client size. A client width of 400 with a
  // visible bar of 17 is stored as 383, and a site smaller than its bar as 0.
  FLastClientWidth = HandleAllocated() ? GetClientWidth() : GetWidth();
  FLastClientHeight = HandleAllocated() ? GetClientHeight() : GetHeight();
  if (IsVScrollBarVisible()) FLastClientWidth = std::max<Integer>(FLastClientWidth - GetVScrollBar()->GetWidth(), 0);
  if (IsHScrollBarVisible()) FLastClientHeight = std::max<Integer>(FLastClientHeight - GetHScrollBar()->GetHeight(), 0);
}

void TcxGridSite::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // Stores the size before it changes, so that BoundsChanged has the old one to compare with.
  if (width != GetWidth() || height != GetHeight()) StoreClientSize();
  inherited::SetBounds(left, top, width, height);
}

void TcxGridSite::CreateWnd() {
  const orv::TFlagScope creating(FCreatingWindow, true);
  inherited::CreateWnd();
}

void TcxGridSite::BoundsChanged() {
  // Has to be read before StoreClientSize overwrites both fields.
  const Integer prevWidth = FLastClientWidth;
  const Integer prevHeight = FLastClientHeight;
  StoreClientSize();
  if (FViewInfo->IsVisibilityChanging()) return;
  // The size a window is made with is the one the layout gave the site before, without a window
  // to tell: no new size to lay the view out for. Laid out from inside the making, the grid may
  // take this very site away again (a detail's site under a master row) and its window with it.
  if (FCreatingWindow) {
    inherited::BoundsChanged();
    return;
  }
  // A stored size of 0 by 0 means there was none before, so the first size does not count as a
  // change.
  if ((prevWidth != 0 || prevHeight != 0) && (prevWidth != FLastClientWidth || prevHeight != FLastClientHeight)) {
    Boolean canHandle = FViewInfo->CanHandleBoundsChange();
    // A layout running in any master above also forbids reacting, as that master may be placing
    // this very site.
    for (TcxCustomGridView* master = GetGridView()->MasterGridView(); canHandle && master; master = master->MasterGridView())
      canHandle = master->GetViewInfo()->CanHandleBoundsChange();
    if (canHandle) {
      GetGridView()->BoundsChanged(true, false);
    } else if (FUpdatingScrollBars && !FBoundsChangeTimer) {
      // A bar flipped while a layout runs: the view follows once that layout is done. A new size
      // given by a layout needs nothing more: that layout goes on in it.
      FBoundsChangeTimer = new TcxTimer(nullptr);
      FBoundsChangeTimer->SetInterval(1);
      FBoundsChangeTimer->SetOnTimer(TNotifyEvent(this, &TcxGridSite::BoundsChangeTimerHandler));
    }
  }
  inherited::BoundsChanged();
}

// The timer fires once. Freeing it first leaves the field null, so a further change during the
// layout below can start a new one.
void TcxGridSite::BoundsChangeTimerHandler(TObject* sender) {
  FreeAndNil(FBoundsChangeTimer);
  GetGridView()->BoundsChanged(false, false);
}

TRect TcxGridSite::GetClientBounds() {
  TRect rect = inherited::GetClientBounds();
  FViewInfo->AdjustClientBounds(rect);
  return rect;
}

TRect TcxGridSite::GetHScrollBarBounds() {
  TRect rect = inherited::GetHScrollBarBounds();
  FViewInfo->AdjustHScrollBarBounds(rect);
  return rect;
}

void TcxGridSite::InitScrollBarsParameters() { GetController()->InitScrollBarsParameters(); }

void TcxGridSite::Scroll(TScrollBarKind kind, TScrollCode code, Integer& position) {
  GetController()->Scroll(kind, code, position);
}

TcxMouseWheelScrollingKind TcxGridSite::GetMouseWheelScrollingKind() {
  return GetController()->GetMouseWheelScrollingKind();
}

Boolean TcxGridSite::IsPixelScrollBar(TScrollBarKind kind) { return GetController()->IsPixelScrollBar(kind); }

// Skipped during a layout, for a view that is not visible and while the grid is locked, unless the
// update is forced; AfterCalculating asks again after a layout. The flag lets BoundsChanged tell a
// bar that came or went from a new size of the site.
void TcxGridSite::UpdateScrollBars() {
  if (FViewInfo->GetIsCalculating() || !GetGridView()->IsVisible()) return;
  if (!FForceScrollBarsUpdate && GetContainer() && GetContainer()->IsUpdateLocked()) return;
  orv::TFlagScope updating(FUpdatingScrollBars, true);
  inherited::UpdateScrollBars();
}

// The controller is called on both sides of the inherited step: before it to prepare, after it
// because only then may an event handler have supplied its own drag object.
void TcxGridSite::DoStartDrag(TDragObject*& dragObject) {
  GetController()->BeforeStartDrag();
  inherited::DoStartDrag(dragObject);
  GetController()->StartDrag(dragObject);
}

// The controller comes after the inherited method and its event handler, so it has the last word
// on accept. In DragDrop and DoEndDrag it comes first.
void TcxGridSite::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  inherited::DragOver(source, x, y, state, accept);
  GetController()->DragOver(source, x, y, state, accept);
}

void TcxGridSite::DragDrop(TObject* source, Integer x, Integer y) {
  GetController()->DragDrop(source, x, y);
  inherited::DragDrop(source, x, y);
}

void TcxGridSite::DoEndDrag(TObject* target, Integer x, Integer y) {
  GetController()->EndDrag(target, x, y);
  inherited::DoEndDrag(target, x, y);
}

void TcxGridSite::BeginDragAndDrop() {
  GetController()->BeginDragAndDrop();
  inherited::BeginDragAndDrop();
}

void TcxGridSite::DragAndDrop(const TPoint& point, Boolean& accepted) {
  inherited::DragAndDrop(point, accepted);
  GetController()->DragAndDrop(point, accepted);
}

void TcxGridSite::EndDragAndDrop(Boolean accepted) {
  GetController()->EndDragAndDrop(accepted);
  inherited::EndDragAndDrop(accepted);
}

Boolean TcxGridSite::StartDragAndDrop(const TPoint& p) { return GetController()->StartDragAndDrop(p); }

void TcxGridSite::DrawDragImage(TcxCanvas* canvas, const TRect& rect) { GetController()->DrawDragImage(canvas, rect); }

TSize TcxGridSite::GetDragImagesSize() {
  // Stays 0 by 0 if the controller does not set a size.
  TSize size{0, 0};
  GetController()->GetDragImagesSize(size);
  return size;
}

Boolean TcxGridSite::HasDragImages() { return GetController()->HasDragImages(); }
