// The popup list box, the quick customization popup and the customization form's item lists.
#include "components/grid/cxGridCustomization.h"

#include <algorithm>
#include <memory>

#include "components/editors-more/cxCheckListBox.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridStrs.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

namespace {

// Both kinds of list in this unit, the popup list and the customization form lists, get their look
// here. The border is removed from the normal, focused and hot styles separately, so that no frame
// appears when the list changes state. A null view, or one without a look and feel, leaves the
// list on its own look and feel settings.
void InitItemListStyle(TcxListBox* listBox, TcxCustomGridView* view) {
  listBox->GetStyle()->SetBorderStyle(cbsNone);
  listBox->GetStyle()->SetHotTrack(false);
  listBox->GetStyle()->SetTransparentBorder(false);
  listBox->GetStyleFocused()->SetBorderStyle(cbsNone);
  listBox->GetStyleHot()->SetBorderStyle(cbsNone);
  listBox->SetParentFont(true);
  if (view && view->LookAndFeel()) listBox->GetStyle()->GetLookAndFeel()->SetMaster(view->LookAndFeel());
}

// DrawFocusRect combines its dots with the pixels by XOR, so a second call on the same rectangle
// would erase the frame. Call it once per painted row, after the fills.
void DrawFocusFrame(TcxCanvas* canvas, const TRect& rect) {
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  DrawFocusRect(canvas->GetHandle(), &r);
}

}  // namespace

// ==== Popup list box =============================================================================

// The inner list of a popup list box hands the mouse and the keys to its list box.
class TcxGridPopupInnerListBox : public TcxInnerListBox {
  ORV_CLASS(TcxGridPopupInnerListBox, TcxInnerListBox)
 public:
  explicit TcxGridPopupInnerListBox(TComponent* owner) : TcxInnerListBox(owner) {}
  // The list box reacts after the inherited handling is finished. If the owner is not a
  // TcxGridPopupListBox the cast yields null and the message has no further effect, as in the
  // other overrides of this class.
  void Dispatch(TMessage& message) override {
    inherited::Dispatch(message);
    if (message.Msg == CM_MOUSELEAVE)
      if (auto* list = dynamic_cast<TcxGridPopupListBox*>(OwnerListBox())) list->InnerMouseLeave();
  }

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override {
    if (auto* list = dynamic_cast<TcxGridPopupListBox*>(OwnerListBox())) list->InnerMouseDown(button, shift, x, y);
    inherited::MouseDown(button, shift, x, y);
  }
  void MouseMove(TShiftState shift, Integer x, Integer y) override {
    if (auto* list = dynamic_cast<TcxGridPopupListBox*>(OwnerListBox())) list->InnerMouseMove(shift, x, y);
    inherited::MouseMove(shift, x, y);
  }
  // The inherited call comes first here, unlike in MouseDown, because InnerMouseUp may run an
  // action that closes the popup or even destroys the list. Nothing may touch this object after
  // that call.
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override {
    inherited::MouseUp(button, shift, x, y);
    if (auto* list = dynamic_cast<TcxGridPopupListBox*>(OwnerListBox())) list->InnerMouseUp(button, shift, x, y);
  }
  // The key is passed by reference, so InnerKeyDown can set it to 0 to mark it as used and keep
  // the list from moving the selection a second time.
  void KeyDown(Word& key, TShiftState shift) override {
    inherited::KeyDown(key, shift);
    if (auto* list = dynamic_cast<TcxGridPopupListBox*>(OwnerListBox())) list->InnerKeyDown(key, shift);
  }
};

// The popup is both owner and parent. FPopup is set before InitListBox runs, which reads the grid
// view from it.
TcxGridPopupListBox::TcxGridPopupListBox(TcxCustomGridPopup* popup) : TcxListBox(popup), FPopup(popup) {
  SetParent(popup);
  InitListBox();
}

TcxInnerListBoxClass TcxGridPopupListBox::GetInnerListBoxClass() { return TcxGridPopupInnerListBox::StaticClass(); }

void TcxGridPopupListBox::InitListBox() {
  SetListStyle(lbOwnerDrawFixed);
  InitItemListStyle(this, FPopup ? FPopup->GetGridView() : nullptr);
}

// The row must hold the text with its spacing above and below and, if checks are shown, the check
// box area too; the larger one wins. With a text height of 13, a spacing of 1 and a check box 13
// high, the text needs 15 and the check area 13 + 4 = 17, so the row is 17 high.
Integer TcxGridPopupListBox::CalculateItemHeight() {
  TcxCanvas* canvas = GetCanvasOrScreenCanvas();
  canvas->GetFont()->Assign(GetStyle()->GetDisplayFont());
  Integer height = canvas->TextHeightOf("Qq") + 2 * FVertItemSpacing;
  if (GetShowChecks()) height = std::max(height, CheckAreaHeight());
  return height;
}

// The extra 4 pixels become a margin of 2 on each side, because DrawCheck centres the box in this
// area. DoDrawItem and AdjustSize both take the width from here, so the drawn and the measured
// layout agree.
Integer TcxGridPopupListBox::CheckAreaWidth() {
  return GetStyle()->GetLookAndFeel()->CurrentPainter()->CheckBoxSize().cx + 4;
}

Integer TcxGridPopupListBox::CheckAreaHeight() {
  return GetStyle()->GetLookAndFeel()->CurrentPainter()->CheckBoxSize().cy + 4;
}

Boolean TcxGridPopupListBox::IsChecked(Integer index) const {
  return std::find(FCheckedItems.begin(), FCheckedItems.end(), index) != FCheckedItems.end();
}

// The early return keeps a checked index from being added twice and makes sure that erase gets a
// valid position, since the index is known to be in the list when it is unchecked. No event is
// fired; only the row is repainted.
void TcxGridPopupListBox::SetChecked(Integer index, Boolean value) {
  if (IsChecked(index) == value) return;
  if (value)
    FCheckedItems.push_back(index);
  else
    FCheckedItems.erase(std::find(FCheckedItems.begin(), FCheckedItems.end(), index));
  InvalidateItem(index);
}

// Replaces the whole set, so rows missing from the new indexes become unchecked. The entire list
// is repainted because any row may have changed.
void TcxGridPopupListBox::SetCheckedIndexes(const TcxGridIndexes& indexes) {
  FCheckedItems = indexes;
  Invalidate();
}

// Only the old and the new pressed row can look different, so just these two are repainted. Either
// may be -1 for no row, which InvalidateItem ignores.
void TcxGridPopupListBox::SetPressedIndex(Integer index) {
  if (FPressedIndex == index) return;
  const Integer prev = FPressedIndex;
  FPressedIndex = index;
  InvalidateItem(prev);
  InvalidateItem(index);
}

// A change of mode drops all checks, so turn checks on before passing indexes to
// SetCheckedIndexes; in the reverse order they would be lost.
void TcxGridPopupListBox::SetShowChecks(Boolean value) {
  if (FShowChecks == value) return;
  FShowChecks = value;
  FCheckedItems.clear();
  Invalidate();
}

// Indexes out of range, including -1, are accepted and ignored, which lets callers pass them
// unchecked. The handle test avoids creating the window merely to repaint it. The background is
// not erased because drawing a row fills its area itself, which avoids flicker.
void TcxGridPopupListBox::InvalidateItem(Integer index) {
  if (index < 0 || index >= GetCount() || !GetInnerListBox()->HandleAllocated()) return;
  const TRect rect = GetInnerListBox()->ItemRect(index);
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::InvalidateRect(GetInnerListBox()->GetHandle(), &r, FALSE);
}

// Takes client coordinates of the inner list. Passing true limits the answer to existing rows, so
// a point below the last row gives -1, as does a list without a window.
Integer TcxGridPopupListBox::ItemAt(Integer x, Integer y) {
  if (!GetInnerListBox()->HandleAllocated()) return -1;
  return GetInnerListBox()->ItemAtPos(TPoint{x, y}, true);
}

// The fill uses the brush colour already set on the canvas, so the caller must choose the row's
// colours first. The indent is applied after the fill, so the strip left of the text is coloured
// too.
void TcxGridPopupListBox::DrawItemText(TcxCanvas* canvas, Integer index, TOwnerDrawState state, const TRect& rect) {
  canvas->FillRect(rect, canvas->GetBrush()->GetColor());
  TRect textRect = rect;
  textRect.Left += FLeftTextIndent;
  canvas->DrawTextInRect(GetItems()->Get(index), textRect, cxSingleLine | cxAlignVCenter | cxAlignLeft);
}

// The box is centred: in an area 17 wide, a box 13 wide starts (17 - 13) / 2 = 2 pixels in. The
// area is filled with the list's own colour, so the selection colour of the row stops at the check
// column. Only the focused and selected row can look hot, or pressed if the mouse button went down
// on it.
void TcxGridPopupListBox::DrawCheck(TcxCanvas* canvas, Integer index, TOwnerDrawState state, const TRect& rect) {
  TcxCustomLookAndFeelPainterClass painter = GetStyle()->GetLookAndFeel()->CurrentPainter();
  const TSize size = painter->CheckBoxSize();
  TRect box{rect.Left + (rect.Width() - size.cx) / 2, rect.Top + (rect.Height() - size.cy) / 2, 0, 0};
  box.Right = box.Left + size.cx;
  box.Bottom = box.Top + size.cy;
  TcxButtonState buttonState = cxbsNormal;
  if (state.Contains(odFocused) && state.Contains(odSelected))
    buttonState = index == FPressedIndex ? cxbsPressed : cxbsHot;
  canvas->FillRectWithColor(rect, GetStyle()->GetVisibleColor());
  painter->DrawCheckBox(canvas, box, buttonState, IsChecked(index));
}

// A true result from the inherited call means the row is already drawn, and nothing is added.
// Otherwise the row is split into a check area on the left and the text; checked rows that can be
// checked get the selection colours. The focus frame comes last because the fills for text and
// check would cover it.
Boolean TcxGridPopupListBox::DoDrawItem(TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  if (inherited::DoDrawItem(canvas, index, rect, state)) return true;
  TRect textRect = rect;
  TRect checkRect = rect;
  if (GetShowChecks()) {
    checkRect.Right = checkRect.Left + CheckAreaWidth();
    textRect.Left = checkRect.Right;
    if (IsCheckable(index) && IsChecked(index)) {
      TcxCustomLookAndFeelPainterClass painter = GetStyle()->GetLookAndFeel()->CurrentPainter();
      canvas->GetBrush()->SetColor(painter->DefaultSelectionColor());
      canvas->GetFont()->SetColor(painter->DefaultSelectionTextColor());
    }
  }
  DrawItemText(canvas, index, state, textRect);
  if (HasCheck(index)) DrawCheck(canvas, index, state, checkRect);
  if (state.Contains(odFocused)) DrawFocusFrame(canvas, rect);
  return true;
}

// A maximum of 0 means no limit. With a maximum of 8, a list of 5 shows 5 rows and a list of 20
// shows 8 and needs a scroll bar.
Integer TcxGridPopupListBox::GetDropDownItemCount(TStrings* items) {
  const Integer count = items->GetCount();
  return FMaxVisibleItemCount != 0 && count >= FMaxVisibleItemCount ? FMaxVisibleItemCount : count;
}

// Measures the given strings, or the list's own if null is passed, and sizes the client area to
// them. The order of the limits matters: the maximum caps the text, the scroll bar is added on
// top, and the popup's minimum wins over both. With 130 measured, a maximum of 100, a scroll bar
// of 17 and a minimum of 150, the width goes 130, 100, 117, 150.
void TcxGridPopupListBox::AdjustSize(TStrings* items) {
  if (!items) items = GetItems();
  TcxCanvas* canvas = GetCanvasOrScreenCanvas();
  canvas->GetFont()->Assign(GetStyle()->GetDisplayFont());
  const Integer itemHeight = CalculateItemHeight();
  SetItemHeight(itemHeight);
  const Integer shown = GetDropDownItemCount(items);
  Integer width = 0;
  for (Integer i = 0; i < items->GetCount(); ++i) width = std::max(width, canvas->TextWidthOf(items->Get(i)));
  width += FLeftTextIndent + FRightTextIndent;
  if (GetShowChecks()) width += CheckAreaWidth();
  if (FMaxWidth != 0) width = std::min(width, FMaxWidth);
  if (shown < items->GetCount()) width += GetSystemMetrics(SM_CXVSCROLL);
  // Read again on each call, so that a minimum left over from an earlier size of the popup is not
  // used.
  FMinWidth = FPopup ? FPopup->GetMinWidth() : 0;
  if (FMinWidth > 0 && width < FMinWidth) width = FMinWidth;
  SetClientWidth(width);
  SetClientHeight(shown * itemHeight);
}

// A row with a check is toggled and the popup stays open; any other row closes the popup before
// FOnAction fires. Either step can run code that destroys the list, so the guard is asked before
// the event is read. An index of -1, such as Enter with nothing selected, does nothing.
void TcxGridPopupListBox::DoAction(Integer index) {
  if (index == -1) return;
  orv::TObjectLinkGuard guard(this);
  if (HasCheck(index))
    ToggleCheck(index);
  else if (FPopup)
    FPopup->CloseUp();
  if (guard.Alive() && FOnAction) FOnAction(this, index);
}

void TcxGridPopupListBox::InnerMouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  SetPressedIndex(ItemAt(x, y));
}

// The selection follows the mouse, and rows that cannot be selected count as no row. Leaving the
// pressed row drops the press for good: coming back to it does not restore FPressedIndex.
void TcxGridPopupListBox::InnerMouseMove(TShiftState shift, Integer x, Integer y) {
  Integer index = ItemAt(x, y);
  if (index != -1 && !IsItemSelectable(index)) index = -1;
  if (GetItemIndex() != index) SetItemIndex(index);
  if (index != FPressedIndex) SetPressedIndex(-1);
}

// A plain row acts on release wherever the press began, while a row with a check must be released
// where it was pressed. Press on row 2, slide to row 4 and release: row 4 acts if it is plain and
// is ignored if it has a check. The action may destroy the list, so the pressed index is reset
// only if the guard is still alive.
void TcxGridPopupListBox::InnerMouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  const Integer index = ItemAt(x, y);
  if (index != -1 && IsItemSelectable(index) && (!HasCheck(index) || index == FPressedIndex)) {
    orv::TObjectLinkGuard guard(this);
    DoAction(index);
    if (!guard.Alive()) return;
  }
  SetPressedIndex(-1);
}

void TcxGridPopupListBox::InnerMouseLeave() {
  SetItemIndex(-1);
  SetPressedIndex(-1);
}

void TcxGridPopupListBox::InnerKeyDown(Word& key, TShiftState shift) {
  // An arrow key steps over the entries that cannot be selected.
  if ((key == VK_UP || key == VK_DOWN) && GetCount() > 0) {
    // The search starts one row away and runs on while rows cannot be selected. With row 1
    // selected and row 2 not selectable, Down starts at 2 and stops at 3.
    const Integer step = key == VK_DOWN ? 1 : -1;
    Integer index = GetItemIndex() + step;
    while (index >= 0 && index < GetCount() && !IsItemSelectable(index)) index += step;
    // True only if at least one row was skipped; a plain step of one is left to the list's own
    // handling. If the search runs off either end, the selection stays, but the key is still used
    // up so the list does not land on the row that was skipped.
    if (index != GetItemIndex() + step) {
      if (index >= 0 && index < GetCount()) SetItemIndex(index);
      key = 0;
      return;
    }
  }
  switch (key) {
    case VK_RETURN:
    // With nothing selected the index is -1, which DoAction ignores. Because the action may end
    // this object, no code follows the switch.
    case VK_SPACE: DoAction(GetItemIndex()); break;
    case VK_ESCAPE:
      if (FPopup) FPopup->CloseUp();
      break;
    default: break;
  }
}

// ==== Quick customization popup ==================================================================

TcxCustomGridCustomizationPopup::TcxCustomGridCustomizationPopup(TcxCustomGridView* gridView)
    : TcxCustomGridPopup(gridView) {
  CreateControls();
}

// The events form two paths. A click on a check goes through CheckClick and ItemCheckChanged to
// SetItemChecked. A drag starts in ListStartDrag, is tracked by ListDragOver, and reaches the view
// through ListDragDrop and DropSelectedAt; ListEndDrag stops the scrolling.
void TcxCustomGridCustomizationPopup::CreateControls() {
  FCheckListBox = new TcxCheckListBox(this);
  FCheckListBox->SetEditValueFormat(cvfIndices);
  if (GetGridView()->LookAndFeel()) FCheckListBox->GetStyle()->GetLookAndFeel()->SetMaster(GetGridView()->LookAndFeel());
  FCheckListBox->GetStyle()->SetBorderStyle(cbsNone);
  FCheckListBox->GetStyleFocused()->SetBorderStyle(cbsNone);
  FCheckListBox->GetStyleHot()->SetBorderStyle(cbsNone);
  FCheckListBox->GetStyle()->SetHotTrack(false);
  FCheckListBox->GetStyle()->SetTransparentBorder(false);
  FCheckListBox->SetParentFont(true);
  FCheckListBox->SetParent(this);
  FCheckListBox->SetOnClickCheck(TcxClickCheckEvent(this, &TcxCustomGridCustomizationPopup::CheckClick));
  // The list drags as a whole: its inner list hands presses and drops over to it, in its own
  // client coordinates.
  FCheckListBox->SetOnDragOver(TDragOverEvent(this, &TcxCustomGridCustomizationPopup::ListDragOver));
  FCheckListBox->SetOnDragDrop(TDragDropEvent(this, &TcxCustomGridCustomizationPopup::ListDragDrop));
  FCheckListBox->SetOnStartDrag(TStartDragEvent(this, &TcxCustomGridCustomizationPopup::ListStartDrag));
  FCheckListBox->SetOnEndDrag(TEndDragEvent(this, &TcxCustomGridCustomizationPopup::ListEndDrag));
  FCheckListBox->SetOnKeyDown(TKeyEvent(this, &TcxCustomGridCustomizationPopup::ListKeyDown));
}

Integer TcxCustomGridCustomizationPopup::GetColumnCount() const { return FCheckListBox->GetColumns(); }

// The width of one column: the widest entry plus 10 pixels. An empty list therefore gives 10 and
// not 0.
Integer TcxCustomGridCustomizationPopup::ItemWidth() {
  Integer width = 0;
  for (Integer i = 0; i < FCheckListBox->GetItems()->GetCount(); ++i) width = std::max(width, FCheckListBox->GetItemWidth(i));
  return width + 10;
}

// Sizes the list from its current column count, so set the columns first. In one column,
// DropDownCount limits the rows and 0 means no limit. With keepHeight the present height is taken
// and room for a horizontal scroll bar is added to it, so each such call makes the list taller.
void TcxCustomGridCustomizationPopup::AdjustSize(Boolean keepHeight) {
  const Integer count = FCheckListBox->GetItems()->GetCount();
  const Integer columns = FCheckListBox->GetColumns();
  Integer rows = 0;
  if (!keepHeight) {
    if (columns < 2)
      rows = DropDownCount() != 0 ? std::min(DropDownCount(), count) : count;
    else
      rows = (count + columns / 2) / columns;
  }
  Integer width;
  if (columns < 2) {
    width = FCheckListBox->CalcFullWidth();
    if (rows < count) width += GetSystemMetrics(SM_CXVSCROLL);
  } else {
    width = ItemWidth() * columns;
  }
  // An empty list still gets the height of one row.
  rows = std::max(rows, 1);
  // The list's own height for the rows: its window takes up the list's item height before it shows
  // (a row measured in the window now may still have the height of the font it was made with).
  Integer height = keepHeight ? FCheckListBox->GetHeight() + GetSystemMetrics(SM_CYHSCROLL)
                              : FCheckListBox->GetHeightForItemCount(rows);
  width = std::max(width, GetMinWidth());
  FCheckListBox->SetBounds(FCheckListBox->GetLeft(), FCheckListBox->GetTop(), width, height);
}

// The order matters: font, drag mode and entries must be settled before the list is measured, and
// the size must be set before the inherited call opens the popup.
void TcxCustomGridCustomizationPopup::Popup() {
  if (TcxCustomGrid* grid = GetGridView()->GetControlGrid()) grid->SetFocusedView(GetGridView());
  // The list is measured in the font it will show.
  InitPopupFont();
  // The inner list follows the control's mode (and takes it back after every press).
  FCheckListBox->SetDragMode(AllowsReordering() ? dmAutomatic : dmManual);
  // While this flag is set CheckClick returns at once, so that states set during filling are not
  // taken for clicks and written back to the items. The scope exit clears it even if FillItems
  // throws.
  FFilling = true;
  {
    orv::TScopeExit done{[this] { FFilling = false; }};
    FillItems();
  }
  FCheckListBox->HandleNeeded();
  AdjustSize(false);
  inherited::Popup();
}

// The column count goes back to 0, so the next opening is measured as a single column and
// FitToWorkArea decides anew whether more are needed. The handle test keeps a list without a
// window from getting one just to clear its selection.
void TcxCustomGridCustomizationPopup::CloseUp() {
  inherited::CloseUp();
  if (FCheckListBox->GetInnerCheckListBox()->HandleAllocated()) FCheckListBox->SetItemIndex(-1);
  FCheckListBox->SetColumns(0);
}

// Goes from the row to the object stored with it, since a row number need not equal the item's
// index in the view.
void TcxCustomGridCustomizationPopup::ItemCheckChanged(Integer index, Boolean checked) {
  SetItemChecked(FCheckListBox->GetItems()->GetItemObject(index), checked);
}

// Only cbsChecked counts as checked; any other new state is passed on as false.
void TcxCustomGridCustomizationPopup::CheckClick(TObject* sender, Integer index, TcxCheckBoxState prevState,
                                                 TcxCheckBoxState newState) {
  if (FFilling) return;
  ItemCheckChanged(index, newState == cbsChecked);
}

void TcxCustomGridCustomizationPopup::ListKeyDown(TObject* sender, Word& key, TShiftState shift) {
  if (key == VK_ESCAPE) CloseUp();
}

// Takes a point in the inner list's client coordinates and returns the position to insert at, from
// 0 to the count, or -1 for no target. For row 2 reaching from 32 to 48 the middle is 40: a Y of
// 40 gives 2 and a Y of 44 gives 3. Free space below the last row means the end of the list; an
// empty list has no target.
Integer TcxCustomGridCustomizationPopup::DropTargetAt(const TPoint& point) {
  TcxCustomInnerCheckListBox* inner = FCheckListBox->GetInnerCheckListBox();
  const Integer count = FCheckListBox->GetItems()->GetCount();
  const Integer index = inner->ItemAtPos(point, true);
  if (index != -1) {
    const TRect rect = inner->ItemRect(index);
    return point.Y > (rect.Top + rect.Bottom) / 2 ? index + 1 : index;
  }
  if (count == 0) return -1;
  const TRect last = inner->ItemRect(count - 1);
  const TRect client = inner->GetClientRect();
  return point.Y >= last.Bottom && IsPointInRect(client, point) ? count : -1;
}

// Both rectangles stay empty if there is nothing to mark, and callers test for that. The mark lies
// on the top edge of the target row, or on the bottom edge of the last row if the target is the
// end. With 5 entries, target 3 uses the top of row 3 and target 5 the bottom of row 4.
void TcxCustomGridCustomizationPopup::GetDropArrowRects(Integer target, TRect& left, TRect& right) {
  left = right = TRect{};
  TcxCustomInnerCheckListBox* inner = FCheckListBox->GetInnerCheckListBox();
  const Integer count = FCheckListBox->GetItems()->GetCount();
  if (target < 0 || count == 0 || !inner->HandleAllocated()) return;
  const TRect item = inner->ItemRect(std::min(target, count - 1));
  const Integer y = target < count ? item.Top : item.Bottom;
  const TRect line{item.Left + 9, y, item.Right - 9, y};
  left = GetDragAndDropArrowBounds(line, TRect{}, apLeft);
  right = GetDragAndDropArrowBounds(line, TRect{}, apRight);
}

void TcxCustomGridCustomizationPopup::SetDropTargetIndex(Integer value) {
  if (FDropTargetIndex == value) return;
  TcxCustomInnerCheckListBox* inner = FCheckListBox->GetInnerCheckListBox();
  TRect left, right;
  // The old mark goes with a repaint of its two arrows only; the new one is drawn at once.
  GetDropArrowRects(FDropTargetIndex, left, right);
  if (inner->HandleAllocated() && !RectIsEmpty(left)) {
    InvalidateRect(inner->GetHandle(), &left, TRUE);
    InvalidateRect(inner->GetHandle(), &right, TRUE);
  }
  FDropTargetIndex = value;
  GetDropArrowRects(value, left, right);
  if (!inner->HandleAllocated() || RectIsEmpty(left)) return;
  // The pending repaint of the old arrows is carried out now. Left for later, it could paint over
  // the new arrows, which are drawn directly and not from a paint message.
  inner->Update();
  HDC dc = GetDC(inner->GetHandle());
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    TcxCanvas cxCanvas(&canvas);
    DrawDragAndDropArrow(&cxCanvas, left, apLeft);
    DrawDragAndDropArrow(&cxCanvas, right, apRight);
    // The canvas gives up the device context before it is destroyed, because the context was
    // obtained with GetDC and is released below.
    canvas.SetHandle(nullptr);
  }
  ReleaseDC(inner->GetHandle(), dc);
}

// If the popup would stick out above or below the work area, its single column is broken into
// several until it fits. This needs at least two entries and more free height than the frame
// takes. In every case the inherited call then places the popup at its final size.
void TcxCustomGridCustomizationPopup::FitToWorkArea(TPoint& position) {
  const TRect area = GetWorkAreaAtPoint(position);
  const Integer count = FCheckListBox->GetItems()->GetCount();
  const Integer frameWidth = GetWidth() - FCheckListBox->GetWidth();
  const Integer frameHeight = GetHeight() - FCheckListBox->GetHeight();
  const Integer top = std::max(position.Y, area.Top);
  const Integer available = area.Bottom - top;
  // The columns are set before AdjustSize, which reads them. The popup is then resized to the list
  // plus the frame measured at the start, so the loop below can test the popup's real height.
  auto resize = [&](Integer columns, Boolean keepHeight) {
    FCheckListBox->SetColumns(columns);
    AdjustSize(keepHeight);
    SetBounds(GetLeft(), GetTop(), FCheckListBox->GetWidth() + frameWidth, FCheckListBox->GetHeight() + frameHeight);
  };
  if (count > 1 && available > frameHeight && (position.Y < area.Top || position.Y + GetHeight() > area.Bottom)) {
    // A first estimate, at least 2, taken from the height of the single column. A popup 900 high
    // with 300 available starts at (900 + 150) / 300 = 3 columns. The loop then adds a column at a
    // time until the height fits or there are as many columns as entries.
    Integer columns = std::max<Integer>(2, (GetHeight() + available / 2) / available);
    for (resize(columns, false); columns < count && GetHeight() > available; resize(++columns, false)) {
    }
    // Fewer columns than the rows need: the list keeps the height that fits and scrolls sideways.
    if (position.X + GetWidth() > area.Right) {
      // The lower bound of 1 keeps the division defined. With the right edge at 1000, a position
      // of 600, a frame of 10 and columns 120 wide, (1000 - 600 - 10) / 120 gives 3 columns. At
      // least 2 are kept even if they do not fit.
      const Integer itemWidth = std::max<Integer>(1, ItemWidth());
      resize(std::max<Integer>(2, (area.Right - position.X - frameWidth) / itemWidth), true);
    }
  }
  inherited::FitToWorkArea(position);
}

// In automatic drag mode a press on empty space can start a drag too, so a drag that does not
// begin on an entry is cancelled here. The drop mark is reset, so that none remains from an
// earlier drag.
void TcxCustomGridCustomizationPopup::ListStartDrag(TObject* sender, TDragObject*& dragObject) {
  TcxCustomInnerCheckListBox* inner = FCheckListBox->GetInnerCheckListBox();
  const TPoint point = inner->ScreenToClient(SafeGetCursorPos());
  if (inner->ItemAtPos(point, true) == -1) FCheckListBox->EndDrag(false);
  SetDropTargetIndex(-1);
}

// Keeps the mark, the acceptance and the scrolling in step with the mouse. Leaving the list gives
// a target of -1, which removes the mark, refuses the drop and stops the scrolling.
void TcxCustomGridCustomizationPopup::ListDragOver(TObject* sender, TObject* source, Integer x, Integer y,
                                                   TDragState state, bool& accept) {
  // From the control's client coordinates to the inner list's.
  TcxCustomInnerCheckListBox* inner = FCheckListBox->GetInnerCheckListBox();
  x -= inner->GetLeft();
  y -= inner->GetTop();
  const Integer target = state == dsDragLeave ? -1 : DropTargetAt(TPoint{x, y});
  SetDropTargetIndex(target);
  accept = target != -1;
  // A list of several columns scrolls sideways while the entry rests at its left or right edge.
  Integer direction = 0;
  if (state != dsDragLeave && GetColumnCount() >= 2) {
    // Direction 1 scrolls left and 2 scrolls right. In a client area 200 wide, an x up to 14
    // scrolls left and an x from 185 on scrolls right.
    if (x <= 14)
      direction = 1;
    else if (x >= inner->GetClientWidth() - 15)
      direction = 2;
  }
  SetAutoScrollDirection(direction);
}

// Runs when the drag is over, so the timer does not go on scrolling after a drop or a cancel.
void TcxCustomGridCustomizationPopup::ListEndDrag(TObject* sender, TObject* target, Integer x, Integer y) {
  SetAutoScrollDirection(0);
}

// The early return matters: ListDragOver calls this for each mouse move, and restarting the timer
// each time would keep it from ever firing while the mouse moves along the edge.
void TcxCustomGridCustomizationPopup::SetAutoScrollDirection(Integer value) {
  if (FAutoScrollDirection == value) return;
  FAutoScrollDirection = value;
  // A new direction waits the whole interval again (the timer may be the caller: it is stopped
  // and started, never freed here).
  if (!FAutoScrollTimer) {
    // The timer is created only when scrolling is first needed, and it is owned by the popup,
    // which frees it. It is disabled until its interval and handler are set.
    if (value == 0) return;
    FAutoScrollTimer = new TcxTimer(this);
    FAutoScrollTimer->SetEnabled(false);
    FAutoScrollTimer->SetInterval(400);
    FAutoScrollTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridCustomizationPopup::AutoScrollTimerHandler));
  }
  FAutoScrollTimer->SetEnabled(false);
  FAutoScrollTimer->SetEnabled(value != 0);
}

void TcxCustomGridCustomizationPopup::AutoScrollTimerHandler(TObject* sender) {
  TcxCustomInnerCheckListBox* inner = FCheckListBox->GetInnerCheckListBox();
  const Integer count = FCheckListBox->GetItems()->GetCount();
  const Integer top = inner->GetTopIndex();
  // A step past the start is not tried, and the other branch gives up at the last entry, so the
  // timer can keep firing at either end without effect.
  if (FAutoScrollDirection == 1) {
    if (top > 0) inner->SetTopIndex(top - 1);
  } else {
    // The list moves by whole columns: step on until its first entry actually changes.
    for (Integer next = top + 1; next < count && inner->GetTopIndex() == top; ++next) inner->SetTopIndex(next);
  }
  // The entry under the resting mouse is another one now.
  const TPoint point = FCheckListBox->ScreenToClient(SafeGetCursorPos());
  // The drag over handling is repeated by hand, as a resting mouse sends no moves. It places the
  // mark on the entry now under the mouse and stops the timer if the mouse has left the edge. The
  // acceptance is not needed here, and the null source is not read.
  bool accept = false;
  ListDragOver(FCheckListBox, nullptr, point.X, point.Y, dsDragMove, accept);
}

// The target is worked out again from the drop point and not taken from the mark, after the same
// change from the control's to the inner list's coordinates as in ListDragOver.
void TcxCustomGridCustomizationPopup::ListDragDrop(TObject* sender, TObject* source, Integer x, Integer y) {
  TcxCustomInnerCheckListBox* inner = FCheckListBox->GetInnerCheckListBox();
  DropSelectedAt(DropTargetAt(TPoint{x - inner->GetLeft(), y - inner->GetTop()}));
  SetDropTargetIndex(-1);
}

// Moves the selected entries in the view, then rebuilds the list from the view, so the rows show
// the order that the view really took.
void TcxCustomGridCustomizationPopup::DropSelectedAt(Integer target) {
  if (target == -1) return;
  TcxCheckListBoxItems* items = FCheckListBox->GetItems();
  const Integer count = items->GetCount();
  if (count == 0) return;
  // Turns a row into an index of the view, which may differ because FillItems leaves some items
  // out. If item 1 of five is left out, the rows hold items 0, 2, 3 and 4, and a drop before row 1
  // means view index 2. A drop at the end goes right after the last listed item.
  Integer index = target < count ? GetItemIndex(items->GetItemObject(target))
                                 : GetItemIndex(items->GetItemObject(count - 1)) + 1;
  // The objects are collected before anything moves, since row numbers no longer hold once the
  // list is refilled. With no row selected, the row with the focus is moved.
  std::vector<TObject*> moved;
  for (Integer i = 0; i < count; ++i)
    if (FCheckListBox->GetSelected(i)) moved.push_back(items->GetItemObject(i));
  if (moved.empty() && FCheckListBox->GetItemIndex() != -1) moved.push_back(items->GetItemObject(FCheckListBox->GetItemIndex()));
  TcxCustomGridView* view = GetGridView();
  view->BeginUpdate();
  {
    orv::TScopeExit unlock{[view] { view->EndUpdate(); }};
    for (TObject* object : moved) {
      MoveItem(object, index);
      // The next object goes right behind the one just moved, which keeps their order. Moving A
      // and B of A B C D E to index 4 gives B C D A E, then C D A B E.
      index = GetItemIndex(object) + 1;
    }
  }
  FFilling = true;
  {
    orv::TScopeExit done{[this] { FFilling = false; }};
    items->BeginUpdate();
    // Declared after the scope exit that clears FFilling and therefore run before it, so clicks
    // reported when the update ends are still ignored.
    orv::TScopeExit endUpdate{[items] { items->EndUpdate(); }};
    FillItems();
  }
  // Refilling loses the selection. It is restored by object because the rows have changed; an
  // object that is no longer listed is skipped.
  for (TObject* object : moved) {
    const Integer i = items->IndexOfItemObject(object);
    if (i != -1) FCheckListBox->SetSelected(i, true);
  }
}

// ---- Items of a table view ----

TcxCustomGridTableView* TcxCustomGridItemsCustomizationPopup::TableView() const {
  // The cast is not checked, so this popup must be created for a table view only.
  return static_cast<TcxCustomGridTableView*>(GetGridView());
}

// Rows follow the order of the view's items, each with its item attached for later lookups.
// Setting the states here must not count as clicking, so callers set FFilling first.
void TcxCustomGridItemsCustomizationPopup::FillItems() {
  TcxCheckListBoxItems* items = GetCheckListBox()->GetItems();
  items->BeginUpdate();
  orv::TScopeExit endUpdate{[items] { items->EndUpdate(); }};
  items->Clear();
  TcxCustomGridTableView* view = TableView();
  for (Integer i = 0; i < view->GetItemCount(); ++i) {
    TcxCustomGridTableItem* item = view->GetItem(i);
    if (!item->GetVisibleInQuickCustomizationPopup()) continue;
    TcxCheckListBoxItem* entry = items->Add();
    entry->SetText(item->GetCaption());
    entry->SetItemObject(item);
    entry->SetState(item->GetVisible() ? cbsChecked : cbsUnchecked);
  }
}

Integer TcxCustomGridItemsCustomizationPopup::DropDownCount() {
  return TableView()->GetOptionsCustomize()->GetItemsQuickCustomizationMaxDropDownCount();
}

// An explicit setting decides first, and any other value follows the general option for moving
// items. At design time reordering is possible even when it is disabled for the user.
Boolean TcxCustomGridItemsCustomizationPopup::AllowsReordering() {
  TcxCustomGridTableOptionsCustomize* options = TableView()->GetOptionsCustomize();
  switch (options->GetItemsQuickCustomizationReordering()) {
    case qcrEnabled: return true;
    case qcrDisabled: return TableView()->IsDesignTime();
    default: return TableView()->IsDesignTime() || options->GetItemMoving();
  }
}

void TcxCustomGridItemsCustomizationPopup::SetItemChecked(TObject* item, Boolean checked) {
  static_cast<TcxCustomGridTableItem*>(item)->SetVisible(checked);
  TableView()->GetController()->DesignerModified();
}

Integer TcxCustomGridItemsCustomizationPopup::GetItemIndex(TObject* item) {
  return static_cast<TcxCustomGridTableItem*>(item)->GetIndex();
}

// The index is an insertion position counted while the item is still in its old place. Taking out
// an item that lies before it shifts the rest down by one, hence the index - 1. An item at 1 moved
// to position 4 gets index 3; an item at 4 moved to position 1 gets index 1.
void TcxCustomGridItemsCustomizationPopup::MoveItem(TObject* item, Integer index) {
  auto* tableItem = static_cast<TcxCustomGridTableItem*>(item);
  tableItem->SetIndex(tableItem->GetIndex() < index ? index - 1 : index);
  TableView()->GetController()->DesignerModified();
}

// The view is told after the inherited call, so whoever handles the event finds the column's new
// visibility. MoveItem follows the same order for the new index.
void TcxGridColumnsCustomizationPopup::SetItemChecked(TObject* item, Boolean checked) {
  inherited::SetItemChecked(item, checked);
  static_cast<TcxGridTableView*>(GetGridView())->DoColumnPosChanged(static_cast<TcxGridColumn*>(item));
}

void TcxGridColumnsCustomizationPopup::MoveItem(TObject* item, Integer index) {
  inherited::MoveItem(item, index);
  static_cast<TcxGridTableView*>(GetGridView())->DoColumnPosChanged(static_cast<TcxGridColumn*>(item));
}

// The indicator header opens the quick customization popup; it survives a recalculation, whose
// new header cell takes it over.
TcxCustomGridPopup* TcxGridIndicatorHeaderItemViewInfo::GetPopup() {
  // Callers must expect null: it is returned without support for quick customization and also if
  // the controller is not one of a table view.
  if (!SupportsQuickCustomization()) return nullptr;
  auto* controller = dynamic_cast<TcxCustomGridTableController*>(GetGridView()->GetController());
  return controller ? controller->GetItemsCustomizationPopup() : nullptr;
}

// ==== Customization form item lists ==============================================================

TcxCustomGridItemsInnerListBox::TcxCustomGridItemsInnerListBox(TComponent* owner) : TcxInnerListBox(owner) {
  // The list orders its rows by text, so a row number says nothing about the item's place in the
  // view. Use the object attached to a row to find its item.
  SetSorted(true);
  SetStyle(lbOwnerDrawFixed);
}

void TcxCustomGridItemsInnerListBox::Dispatch(TMessage& message) {
  // The system cancels mouse operations with this message, so a press that was waiting to become a
  // drag is forgotten before the inherited handling.
  if (message.Msg == WM_CANCELMODE) FDragStartItemIndex = -1;
  inherited::Dispatch(message);
  // Without a border of its own the list keeps a one-pixel sunken edge around its items.
  if (GetBorderStyle() != bsNone) return;
  if (message.Msg == WM_NCCALCSIZE) {
    // If WParam is set, LParam points to a structure whose first rectangle is the proposed window
    // area; otherwise it points to the rectangle itself. Shrinking it by one pixel on each side
    // leaves the room that WM_NCPAINT fills with the edge.
    RECT* r = message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(message.LParam);
    *r = GetInflatedRect(*r, -1, -1);
  } else if (message.Msg == WM_NCPAINT) {
    // The edge lies outside the client area, so a window device context is needed, with
    // coordinates that start at the window's top left corner.
    HDC dc = GetWindowDC(GetHandle());
    RECT r{0, 0, GetWidth(), GetHeight()};
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    ReleaseDC(GetHandle(), dc);
  }
}

// Matches the list's border to the painter's header cells: wider than one pixel gives a normal
// border, otherwise the border is removed and Dispatch draws the thin edge.
void TcxCustomGridItemsInnerListBox::RefreshBorder() {
  auto* list = dynamic_cast<TcxListBox*>(OwnerListBox());
  TcxLookAndFeel* lookAndFeel = list ? list->GetStyle()->GetLookAndFeel() : nullptr;
  if (!lookAndFeel) return;
  SetBorderStyle(lookAndFeel->CurrentPainter()->HeaderCellBorderWidth() > 1 ? bsSingle : bsNone);
}

void TcxCustomGridItemsInnerListBox::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // A list made taller is painted anew as a whole, not only in the strip it gained.
  params.WindowClass.style |= CS_VREDRAW;
}

// A press only notes the row and the point; MouseMove decides whether it becomes a drag. A press
// on empty space stores -1, so no drag can follow from it.
void TcxCustomGridItemsInnerListBox::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  FDragStartItemIndex = ItemAtPos(TPoint{x, y}, true);
  FDragStartPoint = TPoint{x, y};
}

void TcxCustomGridItemsInnerListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  if (FDragStartItemIndex == -1) return;
  const Integer threshold = Mouse->GetDragThreshold();
  // The drag waits while the mouse is within the threshold on both axes and still on the same row.
  // With a threshold of 5, a move of 3 pixels starts nothing inside the row but starts the drag if
  // it crosses into the next one.
  if (std::abs(x - FDragStartPoint.X) < threshold && std::abs(y - FDragStartPoint.Y) < threshold &&
      ItemAtPos(TPoint{x, y}, true) == FDragStartItemIndex)
    return;
  // The stored row is cleared before the drag begins, so that later moves cannot start it again.
  // The drag gets the point of the press and not the present one.
  const Integer index = FDragStartItemIndex;
  FDragStartItemIndex = -1;
  if (auto* list = dynamic_cast<TcxCustomGridItemsListBox*>(OwnerListBox())) list->BeginItemDrag(index, FDragStartPoint);
}

void TcxCustomGridItemsInnerListBox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  FDragStartItemIndex = -1;
  inherited::MouseUp(button, shift, x, y);
}

// Escape reaches the list that has the focus, while the drag itself belongs to the grid's site, so
// the cancel is passed on to it. Each link on the way may be null.
void TcxCustomGridItemsInnerListBox::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_ESCAPE)
    if (auto* list = dynamic_cast<TcxCustomGridItemsListBox*>(OwnerListBox()))
      if (TcxCustomGridCustomizationForm* form = list->CustomizationForm())
        if (TcxGridSite* site = form->GridView() ? form->GridView()->GetSite() : nullptr) site->FinishDragAndDrop(false);
  inherited::KeyDown(key, shift);
}

TcxCustomGridItemsListBox::TcxCustomGridItemsListBox(TComponent* owner) : TcxListBox(owner) {
  SetSorted(true);
  SetListStyle(lbOwnerDrawFixed);
  TcxCustomGridCustomizationForm* form = CustomizationForm();
  InitItemListStyle(this, form ? form->GridView() : nullptr);
}

TcxInnerListBoxClass TcxCustomGridItemsListBox::GetInnerListBoxClass() {
  return TcxCustomGridItemsInnerListBox::StaticClass();
}

// Searches up the chain of owners, not parents. A list created without the form among its owners
// finds no view and stays empty.
TcxCustomGridCustomizationForm* TcxCustomGridItemsListBox::CustomizationForm() const {
  for (TComponent* owner = const_cast<TcxCustomGridItemsListBox*>(this)->GetOwner(); owner; owner = owner->GetOwner())
    if (auto* form = dynamic_cast<TcxCustomGridCustomizationForm*>(owner)) return form;
  return nullptr;
}

// Border and row height depend on the painter and the font in effect, so they are set again
// whenever the window is created.
void TcxCustomGridItemsListBox::CreateHandle() {
  inherited::CreateHandle();
  if (auto* inner = dynamic_cast<TcxCustomGridItemsInnerListBox*>(GetInnerListBox())) inner->RefreshBorder();
  SetItemHeight(CalculateItemHeight());
}

Integer TcxCustomGridItemsListBox::IndexOfItemObject(TObject* item) const {
  TStrings* items = GetItems();
  for (Integer i = 0; i < items->GetCount(); ++i)
    if (items->GetObject(i) == item) return i;
  return -1;
}

// Rebuilding the rows loses the scroll position and the selection, so both are saved and put back
// afterwards. They are kept by number, so the selection may land on a different item.
void TcxCustomGridItemsListBox::Refresh() {
  if (GetInnerListBox()->HandleAllocated()) {
    if (auto* inner = dynamic_cast<TcxCustomGridItemsInnerListBox*>(GetInnerListBox())) inner->RefreshBorder();
    SetItemHeight(CalculateItemHeight());
  }
  const Integer top = GetInnerListBox()->HandleAllocated() ? GetTopIndex() : 0;
  const Integer index = GetInnerListBox()->HandleAllocated() ? GetItemIndex() : -1;
  {
    TStrings* items = GetItems();
    items->BeginUpdate();
    orv::TScopeExit endUpdate{[items] { items->EndUpdate(); }};
    RefreshItems();
  }
  if (!GetInnerListBox()->HandleAllocated()) return;
  SetTopIndex(top);
  // Keeps the selection in range if the list got shorter: index 4 with 3 rows left becomes 2, and
  // an empty list gives -1. No selection stays no selection.
  SetItemIndex(std::min(index, GetCount() - 1));
}

Boolean TcxCustomGridItemsListBox::DoDrawItem(TcxCanvas* canvas, Integer index, const TRect& rect,
                                              TOwnerDrawState state) {
  if (inherited::DoDrawItem(canvas, index, rect, state)) return true;
  PaintItem(canvas, rect, state.Contains(odFocused), index);
  if (state.Contains(odFocused)) DrawFocusFrame(canvas, rect);
  return true;
}

// Hands a press in the list over to the grid's site as a drag. The point is in the inner list's
// coordinates and goes through screen coordinates to those of the site. The object's class must be
// set before the object is requested, and the object must be initialised before the drag begins.
void TcxCustomGridItemsListBox::BeginItemDrag(Integer index, const TPoint& point) {
  TcxCustomGridCustomizationForm* form = CustomizationForm();
  TcxCustomGridView* view = form ? form->GridView() : nullptr;
  TcxGridSite* site = view ? view->GetSite() : nullptr;
  if (!site) return;
  SetItemIndex(index);
  TcxCustomGridHitTest* hitTest = GetDragAndDropHitTest(index);
  if (!hitTest) return;
  const TPoint sitePoint = site->ScreenToClient(GetInnerListBox()->ClientToScreen(point));
  view->GetController()->SetDragAndDropObjectClass(hitTest->DragAndDropObjectClass());
  if (TcxCustomGridDragAndDropObject* object = view->GetController()->DragAndDropObject())
    object->Init(sitePoint, hitTest);
  site->BeginDragAndDrop();
}

TcxCustomGridTableView* TcxCustomGridTableItemsListBox::GridView() const {
  TcxCustomGridCustomizationForm* form = CustomizationForm();
  return form ? static_cast<TcxCustomGridTableView*>(form->GridView()) : nullptr;
}

// Lists just the items that are hidden now but may be moved and offered for customization. The
// item is attached to its row because painting, sorting and dragging work with rows, and
// GetDragAndDropHitTest needs the item back. Without a view the list is left empty.
void TcxCustomGridTableItemsListBox::RefreshTableItems() {
  TStrings* items = GetItems();
  items->BeginUpdate();
  orv::TScopeExit endUpdate{[items] { items->EndUpdate(); }};
  items->Clear();
  TcxCustomGridTableView* view = GridView();
  if (!view) return;
  for (Integer i = 0; i < view->GetItemCount(); ++i) {
    TcxCustomGridTableItem* item = view->GetItem(i);
    if (item->CanMove() && item->ReadVisibleForCustomization() && !item->ReadVisible())
      items->AddObject(item->GetAlternateCaptionInEffect(), item);
  }
}

TcxGridTableItemsListBox::TcxGridTableItemsListBox(TComponent* owner) : TcxCustomGridTableItemsListBox(owner) {
  GetStyle()->SetColor(clBtnFace);
}

// Leaves a border and 2 pixels above and below the text, like a header cell. With a border of 2
// and a text height of 13 a row is 2 * (2 + 2) + 13 = 21 high.
Integer TcxGridTableItemsListBox::CalculateItemHeight() {
  TcxCanvas* canvas = GetCanvasOrScreenCanvas();
  canvas->GetFont()->Assign(GetStyle()->GetDisplayFont());
  return 2 * (GetStyle()->GetLookAndFeel()->CurrentPainter()->HeaderCellBorderWidth() + 2) + canvas->TextHeightOf("Qq");
}

// Each row is painted as a column header, with the view's setting for the ellipsis. The selected
// row is drawn hot first and then gets the pressed look on top. The handle is tested before the
// selection is read, so painting does not create the window.
void TcxGridTableItemsListBox::PaintItem(TcxCanvas* canvas, const TRect& rect, Boolean focused, Integer index) {
  TcxCustomLookAndFeelPainterClass painter = GetStyle()->GetLookAndFeel()->CurrentPainter();
  const Integer border = painter->HeaderCellBorderWidth();
  TRect textRect = GetInflatedRect(rect, -border, -border);
  textRect.Left += 2;
  textRect.Right -= 2;
  TcxGridTableView* view = dynamic_cast<TcxGridTableView*>(GridView());
  const Boolean ellipsis = view && view->GetOptionsView()->GetHeaderEndEllipsis();
  const Boolean selected = GetInnerListBox()->HandleAllocated() && GetItemIndex() == index;
  painter->DrawHeaderCell(canvas, rect, textRect, TcxNeighbors(), cxBordersAll, selected ? cxbsHot : cxbsNormal,
                          taLeftJustify, vaCenter, false, ellipsis, GetItems()->Get(index), GetStyle()->GetDisplayFont(),
                          clBtnText, clBtnFace);
  if (selected) painter->DrawHeaderCellPressed(canvas, rect);
}

// The hit test is filled in by hand as if a column header had been hit, so the drag runs like one
// from the grid. The point of -1, -1 stands for no place in the view, and the container kind tells
// that the column comes from the form.
TcxCustomGridHitTest* TcxGridTableItemsListBox::GetDragAndDropHitTest(Integer index) {
  auto* hitTest = static_cast<TcxGridColumnHeaderHitTest*>(
      TcxCustomGridHitTest::Instance(TcxGridColumnHeaderHitTest::StaticClass(), TPoint{-1, -1}));
  hitTest->SetGridView(GridView());
  hitTest->SetColumn(static_cast<TcxCustomGridTableItem*>(GetItems()->GetObject(index)));
  hitTest->SetHitContainerKind(ckCustomizationForm);
  return hitTest;
}

// ==== Customization forms ========================================================================

TcxCustomGridTableCustomizationForm::TcxCustomGridTableCustomizationForm(TcxCustomGridController* controller)
    : TcxCustomGridCustomizationForm(controller) {}

Boolean TcxCustomGridTableCustomizationForm::ItemsPageVisible() {
  return static_cast<TcxCustomGridTableView*>(GridView())->GetOptionsCustomize()->GetItemMoving();
}

// Can be called again without effect once the page exists. The form is passed as owner because the
// list finds its view through it; the list must be in place before Refresh fills it. Without a
// list class the page stays empty and is not activated.
void TcxCustomGridTableCustomizationForm::CreateItemsPage() {
  if (FItemsPage) return;
  AnsiString caption;
  GetItemsPageCaption(caption);
  FItemsPage = CreatePage(caption, ItemsPageVisible());
  TcxCustomGridTableItemsListBoxClass listClass = ItemsListBoxClass();
  if (!listClass) return;
  FItemsListBox = listClass.Create(this);
  FItemsListBox->SetAlign(alClient);
  FItemsListBox->SetParent(FItemsPage);
  FItemsListBox->Refresh();
  ActivatePage(FItemsPage);
}

void TcxCustomGridTableCustomizationForm::RefreshData() {
  // The list is null until its page has been created and also when there is no list class.
  if (FItemsListBox) FItemsListBox->Refresh();
}

void TcxGridTableCustomizationForm::GetItemsPageCaption(AnsiString& text) {
  text = GetLocalizedResourceString(&scxGridCustomizationFormColumnsPageCaption);
}
