/*
 * Lays out, hit-tests and paints a grid's group rows, with their caption cell, expand button and
 * summary cells, and the group footers that hang under rows. A group row builds its caption cell,
 * summary cells and spacers after construction and frees them before destruction. Calculate places
 * the caption first, since the summaries take the space its text leaves, either in one run after
 * the caption or under the column headers. Offset moves what is already placed, and the painters
 * draw the caption before the summaries that lie on it. Footers are created on first request by
 * the row they belong to and stacked below one another.
 */
#include "components/grid/cxGridGroupRowViewInfo.h"

#include <algorithm>

#include "components/data/cxCustomData.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGraphics.h"
#include "components/grid/cxGridTableView.h"
#include "platform/controls/Forms.h"

namespace {

// An inverted rectangle counts as empty too, so callers can subtract edges freely and test the
// result here.
Boolean GroupRowRectEmpty(const TRect& rect) { return rect.Right <= rect.Left || rect.Bottom <= rect.Top; }

}  // namespace

// ==== Group cell =================================================================================

TcxGridGroupRowViewInfo* TcxGridGroupCellViewInfo::RowViewInfo() const {
  // The cast is unchecked, so this cell may be created for a group row's view info and no other,
  // as TcxGridGroupRowViewInfo::AfterConstruction does.
  return static_cast<TcxGridGroupRowViewInfo*>(GetRecordViewInfo());
}

// The view's handler is asked after the inherited drawing has declined, and the returned flag
// tells the caller whether the default painting is still needed.
Boolean TcxGridGroupCellViewInfo::CustomDraw(TcxCanvas* canvas) {
  Boolean done = inherited::CustomDraw(canvas);
  if (!done) RowViewInfo()->GridView()->DoCustomDrawGroupCell(canvas, this, done);
  return done;
}

Boolean TcxGridGroupCellViewInfo::HasCustomDraw() { return RowViewInfo()->GridView()->HasCustomDrawGroupCell(); }

Integer TcxGridGroupCellViewInfo::CalculateHeight() { return RowViewInfo()->GetDataHeight(); }

// The row's Calculate starts this cell at LevelIndent, so taking the same indent off the width
// ends it at the row's right edge: a row 500 wide with an indent of 36 gives a cell of 464.
Integer TcxGridGroupCellViewInfo::CalculateWidth() {
  return RowViewInfo()->GetBounds().Width() - RowViewInfo()->LevelIndent();
}

// The plain caption is stored in text first, because the grouped column's DoGetDisplayText
// receives that text and may replace it. With no grouped column the caption stands as it is.
void TcxGridGroupCellViewInfo::GetText(AnsiString& text) {
  TcxGridGroupRow* row = RowViewInfo()->GroupRow();
  text = row->GetCaption();
  if (TcxGridColumn* column = row->GetGroupedColumn()) column->DoGetDisplayText(row, text);
}

void TcxGridGroupCellViewInfo::GetTextAreaBounds(TRect& rect) {
  inherited::GetTextAreaBounds(rect);
  // The expand button takes one level indent at the left of the content. GetExpandButtonAreaBounds
  // reserves the same width, so the two must change together.
  if (RowViewInfo()->HasExpandButton()) rect.Left += RowViewInfo()->TableViewInfo()->LevelIndent();
}

// The Office 11 style puts the caption at the bottom of the row. CalculateExpandButtonBounds keeps
// the button on that text line, and the spacers and summary cells copy this alignment.
TcxAlignmentVert TcxGridGroupCellViewInfo::GetAlignmentVert() {
  return RowViewInfo()->RowStyle() == grsOffice11 ? vaBottom : vaCenter;
}

TBitmap* TcxGridGroupCellViewInfo::GetBackgroundBitmap() { return RowViewInfo()->GetBackgroundBitmap(); }

void TcxGridGroupCellViewInfo::GetViewParams(TcxViewParams& params) {
  TcxGridGroupRowViewInfo* row = RowViewInfo();
  auto* styles = static_cast<TcxGridTableViewStyles*>(row->GridView()->GetStyles());
  // Selection replaces the group style completely; the row's level matters just for the unselected
  // look.
  if (Selected())
    styles->GetSelectionParams(row->GetGridRecord(), nullptr, params);
  else
    styles->GetGroupParams(row->GetGridRecord(), row->GetLevel(), params);
}

TcxBorders TcxGridGroupCellViewInfo::GetBorders() {
  TcxBorders borders = RowViewInfo()->TableViewInfo()->GetCellBorders(true);
  // The Office 11 style needs its bottom line whatever borders the grid lines give, and its colour
  // and thickness come from GetBorderColor and GetBorderWidth.
  if (RowViewInfo()->RowStyle() == grsOffice11) borders.Include(bBottom);
  return borders;
}

TColor TcxGridGroupCellViewInfo::GetBorderColor(TcxBorder side) {
  // The Office 2003 group row line: the button-shadow colour of the system.
  if (side == bBottom && RowViewInfo()->RowStyle() == grsOffice11) return clBtnShadow;
  return RowViewInfo()->TableViewInfo()->GetGridLineColor();
}

// The Office 11 bottom border stands in for the row separator, so it takes the separator's height.
// HasSeparator returns false for that style to keep the line from appearing twice.
Integer TcxGridGroupCellViewInfo::GetBorderWidth(TcxBorder side) {
  if (side == bBottom && RowViewInfo()->RowStyle() == grsOffice11)
    return RowViewInfo()->RowsViewInfo()->GetGroupRowSeparatorHeight();
  return RowViewInfo()->TableViewInfo()->GetGridLineWidth();
}

// With a cell starting at 20 and a level indent of 18, the bottom line of an expanded standard row
// starts at 38. The min keeps a cell narrower than the indent from getting an inverted rectangle.
void TcxGridGroupCellViewInfo::GetBorderBounds(TcxBorder side, TRect& rect) {
  inherited::GetBorderBounds(side, rect);
  // The line under an expanded standard group row does not run under its children's indent.
  if (side == bBottom && RowViewInfo()->RowStyle() == grsStandard && RowViewInfo()->Expanded())
    rect.Left = std::min(rect.Right, GetBounds().Left + RowViewInfo()->TableViewInfo()->LevelIndent());
}

// Returns the strip that GetBorderBounds cut from the bottom line: the inherited, full-width line
// from its left edge to where the shortened one begins. For a line from 20 shortened to start at
// 38 that is 20 to 38. If nothing was cut, left equals right and the strip is empty.
void TcxGridGroupCellViewInfo::GetBottomBorderRestBounds(TRect& rect) {
  inherited::GetBorderBounds(bBottom, rect);
  TRect actual;
  GetBorderBounds(bBottom, actual);
  rect.Right = actual.Left;
}

TcxCustomGridCellPainterClass TcxGridGroupCellViewInfo::GetPainterClass() {
  return TcxGridGroupCellPainter::StaticClass();
}

// ==== Spacers ====================================================================================

TcxGridGroupRowSpacerViewInfo::TcxGridGroupRowSpacerViewInfo(TcxGridGroupRowViewInfo* rowViewInfo,
                                                             const AnsiString& text)
    : TcxCustomGridViewCellViewInfo(rowViewInfo->GetGridViewInfo()), FRowViewInfo(rowViewInfo), FText(text) {}

// The view params must be ready before the text is measured, hence the check first. Empty text
// counts as width 0, which is how the last summary's separator takes no room.
Integer TcxGridGroupRowSpacerViewInfo::SpacerWidth() {
  CheckCalculateParams();
  return FText.empty() ? 0 : TextWidth();
}

Integer TcxGridGroupRowSpacerViewInfo::CalculateWidth() { return SpacerWidth(); }

// Spacers and summary cells both take the caption's content height, so the whole run shares one
// line with the caption.
Integer TcxGridGroupRowSpacerViewInfo::CalculateHeight() { return FRowViewInfo->CellViewInfo()->ContentHeight(); }

// The same 2 pixel inset as in the summary cells keeps brackets and separators level with the
// summary texts.
void TcxGridGroupRowSpacerViewInfo::GetTextAreaBounds(TRect& rect) {
  GetContentBounds(rect);
  rect.Top += 2;
  rect.Bottom -= 2;
}

TcxAlignmentVert TcxGridGroupRowSpacerViewInfo::GetAlignmentVert() {
  return FRowViewInfo->CellViewInfo()->GetAlignmentVert();
}

// Passing no summary item asks for the general summary style of the row, as a spacer belongs to no
// single item.
void TcxGridGroupRowSpacerViewInfo::GetViewParams(TcxViewParams& params) {
  static_cast<TcxGridTableViewStyles*>(FRowViewInfo->GridView()->GetStyles())
      ->GetGroupRowSummaryParams(FRowViewInfo->GroupRow(), nullptr, params);
}

// A spacer reports itself as part of the record, not as a summary, so a hit on a bracket carries
// no summary item.
TClass TcxGridGroupRowSpacerViewInfo::GetHitTestClass() { return TcxGridRecordHitTest::StaticClass(); }

// ==== Summary cells ==============================================================================

TcxGridGroupSummaryCellViewInfo::TcxGridGroupSummaryCellViewInfo(TcxGridGroupRowViewInfo* rowViewInfo,
                                                                 const Variant& value,
                                                                 TcxDataSummaryItem* summaryItem)
    : TcxCustomGridViewCellViewInfo(rowViewInfo->GetGridViewInfo()),
      FRowViewInfo(rowViewInfo),
      FSummaryItem(summaryItem),
      FValue(value) {
  // The separator spacer exists from construction until BeforeDestruction, so the methods in
  // between use it without a null check.
  AnsiString separator;
  GetSeparatorText(separator);
  FSeparatorViewInfo = rowViewInfo->CreateSpacer(separator);
}

void TcxGridGroupSummaryCellViewInfo::BeforeDestruction() {
  FreeAndNil(FSeparatorViewInfo);
  inherited::BeforeDestruction();
}

// Null when the item is not linked to a grid column. Such cells are collected by
// GetColumnSummaryCells(nullptr) and stay in the run after the caption even when the others are
// aligned with columns.
TcxGridColumn* TcxGridGroupSummaryCellViewInfo::Column() const {
  return dynamic_cast<TcxGridColumn*>(FSummaryItem->GetItemLink());
}

// Handlers are asked from the narrowest to the widest scope: the inherited one, the linked column,
// then the view. The first that reports the cell as done ends the chain.
Boolean TcxGridGroupSummaryCellViewInfo::CustomDraw(TcxCanvas* canvas) {
  Boolean done = inherited::CustomDraw(canvas);
  if (!done && Column()) Column()->DoCustomDrawGroupSummaryCell(canvas, this, done);
  if (!done) FRowViewInfo->GridView()->DoCustomDrawGroupSummaryCell(canvas, this, done);
  return done;
}

Boolean TcxGridGroupSummaryCellViewInfo::HasCustomDraw() {
  return inherited::HasCustomDraw() || (Column() && Column()->HasCustomDrawGroupSummaryCell()) ||
         FRowViewInfo->GridView()->HasCustomDrawGroupSummaryCell();
}

// A cell that is not last ends with the separator and a blank, which is ", " when the row has no
// group summary items to ask. The last cell ends with nothing.
void TcxGridGroupSummaryCellViewInfo::GetSeparatorText(AnsiString& text) {
  text.clear();
  if (FIsLast) return;
  TcxDataGroupSummaryItems* items = FRowViewInfo->GroupSummaryItems();
  text = (items ? items->GetSeparator() : AnsiString(",")) + " ";
}

// Changing the separator text changes the cell's width, so this has to run before the cells are
// measured in LayoutSummaryCells.
void TcxGridGroupSummaryCellViewInfo::SetIsLast(Boolean value) {
  if (FIsLast == value) return;
  FIsLast = value;
  AnsiString separator;
  GetSeparatorText(separator);
  FSeparatorViewInfo->SetText(separator);
}

// The width covers the text and its trailing separator, so neighbouring cells can be placed edge
// to edge without extra gaps.
Integer TcxGridGroupSummaryCellViewInfo::CalculateWidth() {
  CheckCalculateParams();
  return FSeparatorViewInfo->SpacerWidth() + TextWidth();
}

Integer TcxGridGroupSummaryCellViewInfo::CalculateHeight() { return FRowViewInfo->CellViewInfo()->ContentHeight(); }

void TcxGridGroupSummaryCellViewInfo::GetText(AnsiString& text) {
  text.clear();
  try {
    text = FSummaryItem->FormatValue(FValue, false);
  } catch (Exception&) {
    // A value the format (or the item's text handler) fails on is reported to the application
    // and leaves the cell empty.
    text.clear();
    // The grid control is passed as the sender. With no Application object the exception ends here
    // and the cell is just empty.
    if (Application) Application->HandleException(FRowViewInfo->GridView()->GetControl());
  }
}

// The separator's width is kept free at the right, so long text is cut before it reaches the
// separator. In a cell narrower than its separator the max makes the text area empty rather than
// inverted.
void TcxGridGroupSummaryCellViewInfo::GetTextAreaBounds(TRect& rect) {
  GetContentBounds(rect);
  rect.Top += 2;
  rect.Bottom -= 2;
  rect.Right = std::max(rect.Left, rect.Right - FSeparatorViewInfo->SpacerWidth());
}

// The separator follows the text itself, not the cell's right edge, which matters when a cell was
// widened. In a cell from 100 to 200 whose text ends at 150, it starts at 150. Text that is too
// long is capped at the end of the text area, leaving the reserved width.
void TcxGridGroupSummaryCellViewInfo::GetSeparatorBounds(TRect& rect) {
  rect = GetBounds();
  TRect textBounds;
  GetTextBounds(true, false, textBounds);
  TRect area;
  GetTextAreaBounds(area);
  rect.Left = std::min(textBounds.Right, area.Right);
}

// Just the distributed layout can make a cell wider than its text, so the column's alignment
// applies inside the cell there. In the other layouts LayoutSummaryCells shifts the whole group of
// cells and the text stays at the left.
TAlignment TcxGridGroupSummaryCellViewInfo::GetAlignmentHorz() {
  if (Column() && FRowViewInfo->SummaryLayout() == gslAlignWithColumnsAndDistribute)
    return Column()->GetGroupSummaryAlignment();
  return taLeftJustify;
}

TcxAlignmentVert TcxGridGroupSummaryCellViewInfo::GetAlignmentVert() {
  return FRowViewInfo->CellViewInfo()->GetAlignmentVert();
}

void TcxGridGroupSummaryCellViewInfo::GetViewParams(TcxViewParams& params) {
  static_cast<TcxGridTableViewStyles*>(FRowViewInfo->GridView()->GetStyles())
      ->GetGroupRowSummaryParams(FRowViewInfo->GroupRow(), FSummaryItem, params);
}

void TcxGridGroupSummaryCellViewInfo::GetFocusRectBounds(TRect& rect) {
  rect = GetBounds();
  rect.Top += 1;
  rect.Bottom -= 1;
}

TClass TcxGridGroupSummaryCellViewInfo::GetHitTestClass() { return TcxGridGroupSummaryHitTest::StaticClass(); }

// The inherited setup must come first, as the view info it leaves may be replaced here. At design
// time it is kept, so the hit stays on the summary cell itself.
void TcxGridGroupSummaryCellViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  inherited::InitHitTest(hitTest);
  // A click on a summary acts on its row.
  if (!FRowViewInfo->GridView()->IsDesignTime()) hitTest->SetViewInfo(FRowViewInfo);
  if (auto* summaryHitTest = dynamic_cast<TcxGridGroupSummaryHitTest*>(hitTest)) {
    summaryHitTest->SetHitRecord(FRowViewInfo->GetGridRecord());
    summaryHitTest->SetSummaryItem(FSummaryItem);
  }
}

void TcxGridGroupSummaryCellViewInfo::BeforeRecalculation() {
  inherited::BeforeRecalculation();
  FSeparatorViewInfo->BeforeRecalculation();
}

void TcxGridGroupSummaryCellViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  // A separator that has not been placed yet has no position to move; it gets one from the next
  // Calculate.
  if (FSeparatorViewInfo->GetCalculated()) FSeparatorViewInfo->Offset(dx, dy);
}

// The separator is placed last because its bounds are derived from the cell's own bounds and text
// position, which the inherited call sets.
void TcxGridGroupSummaryCellViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  TRect separator;
  GetSeparatorBounds(separator);
  FSeparatorViewInfo->Calculate(separator);
}

TcxCustomGridCellPainterClass TcxGridGroupSummaryCellViewInfo::GetPainterClass() {
  return TcxGridGroupSummaryCellPainter::StaticClass();
}

// ==== Group row ==================================================================================

TcxGridGroupRowViewInfo::TcxGridGroupRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                                 TcxCustomGridRecord* record)
    : TcxCustomGridRowViewInfo(recordsViewInfo, record) {}

// The order matters: the cells without columns are picked from the finished summary cells, and
// CreateSpacers asks HasInlineRun, which looks at that list.
void TcxGridGroupRowViewInfo::AfterConstruction() {
  inherited::AfterConstruction();
  FCellViewInfo = new TcxGridGroupCellViewInfo(this);
  FCellViewInfo->AfterConstruction();
  CreateSummaryCells();
  GetColumnSummaryCells(nullptr, FSummaryCellsWithoutColumns);
  CreateSpacers();
}

// The row owns the spacers, the summary cells and the caption cell. FSummaryCellsWithoutColumns
// borrows its pointers from FSummaryCells, so it is cleared and not freed.
void TcxGridGroupRowViewInfo::BeforeDestruction() {
  DestroySpacers();
  DestroySummaryCells();
  FSummaryCellsWithoutColumns.clear();
  FreeAndNil(FCellViewInfo);
  inherited::BeforeDestruction();
}

TcxGridGroupRow* TcxGridGroupRowViewInfo::GroupRow() const { return static_cast<TcxGridGroupRow*>(GetGridRecord()); }

TcxGridGroupRowStyle TcxGridGroupRowViewInfo::RowStyle() const {
  return GridView()->GetOptionsView()->GetGroupRowStyle();
}

TcxGridGroupSummaryLayout TcxGridGroupRowViewInfo::SummaryLayout() const {
  return GridView()->GetOptionsView()->GetGroupSummaryLayoutInEffect();
}

// May return null, in which case the spacer and separator texts fall back to brackets and a comma.
TcxDataGroupSummaryItems* TcxGridGroupRowViewInfo::GroupSummaryItems() const {
  return dynamic_cast<TcxDataGroupSummaryItems*>(GroupRow()->GetGroupSummaryItems());
}

// The caller owns the spacer: the row frees its two in DestroySpacers, a summary cell frees its
// separator.
TcxGridGroupRowSpacerViewInfo* TcxGridGroupRowViewInfo::CreateSpacer(const AnsiString& text) {
  auto* spacer = new TcxGridGroupRowSpacerViewInfo(this, text);
  spacer->AfterConstruction();
  return spacer;
}

Boolean TcxGridGroupRowViewInfo::HasInlineRun() {
  return SummaryLayout() == gslStandard || !FSummaryCellsWithoutColumns.empty();
}

// The returned reference is to a member list, so it stays valid as long as the summary cells are
// not rebuilt.
const std::vector<TcxGridGroupSummaryCellViewInfo*>& TcxGridGroupRowViewInfo::InlineSummaryCells() {
  return SummaryLayout() == gslStandard ? FSummaryCells : FSummaryCellsWithoutColumns;
}

// Both spacers are created together or not at all, which lets CalculateSummaryCells test the
// beginning one and then use the ending one. They are needed where cells follow the caption, not
// where every summary sits under a column.
void TcxGridGroupRowViewInfo::CreateSpacers() {
  if (FSummaryCells.empty() || !HasInlineRun()) return;
  AnsiString text;
  GetSummaryBeginningSpacerText(text);
  FBeginningSpacer = CreateSpacer(text);
  GetSummaryEndingSpacerText(text);
  FEndingSpacer = CreateSpacer(text);
}

void TcxGridGroupRowViewInfo::DestroySpacers() {
  FreeAndNil(FEndingSpacer);
  FreeAndNil(FBeginningSpacer);
}

void TcxGridGroupRowViewInfo::AddSummaryCell(TcxDataSummaryItem* item, const Variant& value) {
  auto* cell = new TcxGridGroupSummaryCellViewInfo(this, value, item);
  cell->AfterConstruction();
  FSummaryCells.push_back(cell);
}

// Values are matched to items by index, so skipped items still count: with positions group,
// footer, group, the cells take values 0 and 2. An item beyond the end of the array, or every item
// if the values are no array, gets a null value. If the group has no summary info, no cells are
// made.
void TcxGridGroupRowViewInfo::CreateSummaryCells() {
  TcxDataSummaryItems* items = nullptr;
  Variant values;
  TcxDataSummary* summary = GroupRow()->GetDataController()->GetSummary();
  if (!summary->GetGroupSummaryInfo(GroupRow()->GetIndex(), items, values)) return;
  const Integer count = values.IsArray() ? values.HighBound() + 1 : 0;
  for (Integer i = 0; i < items->GetCount(); ++i) {
    auto* item = static_cast<TcxDataSummaryItem*>(items->GetItem(i));
    if (item->GetPosition() != spGroup) continue;
    AddSummaryCell(item, i < count ? values.GetElement(i) : Variant::NullValue());
  }
}

// The loop takes each pointer by reference so that FreeAndNil clears the list's own entry.
// FSummaryCellsWithoutColumns still holds the old pointers afterwards and must be cleared by the
// caller.
void TcxGridGroupRowViewInfo::DestroySummaryCells() {
  for (TcxGridGroupSummaryCellViewInfo*& cell : FSummaryCells) FreeAndNil(cell);
  FSummaryCells.clear();
}

// The cells keep their order from FSummaryCells, so the last one returned is the one that goes
// without a separator. The list is emptied first and can be reused from column to column.
void TcxGridGroupRowViewInfo::GetColumnSummaryCells(TcxGridColumn* column,
                                                    std::vector<TcxGridGroupSummaryCellViewInfo*>& cells) {
  cells.clear();
  for (TcxGridGroupSummaryCellViewInfo* cell : FSummaryCells)
    if (cell->Column() == column) cells.push_back(cell);
}

// The leading blank parts the opening text from the caption; the fallback gives " (".
void TcxGridGroupRowViewInfo::GetSummaryBeginningSpacerText(AnsiString& text) {
  TcxDataGroupSummaryItems* items = GroupSummaryItems();
  text = " " + (items ? items->GetBeginText() : AnsiString("("));
}

void TcxGridGroupRowViewInfo::GetSummaryEndingSpacerText(AnsiString& text) {
  TcxDataGroupSummaryItems* items = GroupSummaryItems();
  text = items ? items->GetEndText() : AnsiString(")");
}

Boolean TcxGridGroupRowViewInfo::IsSummaryDistributed() { return SummaryLayout() == gslAlignWithColumnsAndDistribute; }

// ---- Height ----

Boolean TcxGridGroupRowViewInfo::HasAutoHeight() {
  // A group row height of 0 in the options means no fixed height, so the row may follow its
  // content. Any other value switches this off.
  return RowsViewInfo()->RowHeightsFollowContent() && GridView()->GetOptionsView()->GetGroupRowHeight() == 0;
}

Integer TcxGridGroupRowViewInfo::CalculateRecordHeight() {
  Integer height;
  if (HasAutoHeight()) {
    // The params are read directly below, so they have to be brought up to date first.
    FCellViewInfo->CheckCalculateParams();
    height = RowsViewInfo()->CalculateGroupRowHeightByParams(false, FCellViewInfo->Params());
  } else {
    height = RowsViewInfo()->GetGroupRowHeight();
  }
  return height + GetBottomPartHeight();
}

Boolean TcxGridGroupRowViewInfo::CanSize() { return GridView()->GetOptionsCustomize()->GetGroupRowSizing(); }

// Limits apply to the resizable part alone, so the fixed part is taken off and put back at the
// end. With a fixed part of 5, a minimum of 20 and an inherited check that changes nothing, 18
// becomes 13, is raised to 20 and returns as 25. A remainder of 0 or less is not raised to the
// minimum.
void TcxGridGroupRowViewInfo::CheckHeight(Integer& height) {
  const Integer nonResizable = GetNonResizableHeight();
  height -= nonResizable;
  inherited::CheckHeight(height);
  const Integer minimum = RowsViewInfo()->CalculateGroupRowHeight(false);
  if (height > 0 && height < minimum) height = minimum;
  height += nonResizable;
}

// The option holds the height without the fixed part, so 30 with a fixed part of 5 is stored as
// 25. An unchanged height returns early, which keeps an automatic height of 0 from turning into a
// fixed one.
void TcxGridGroupRowViewInfo::SetHeightBySizing(Integer value) {
  if (value == GetHeightForSizing()) return;
  GridView()->GetOptionsView()->SetGroupRowHeight(value - GetNonResizableHeight());
}

TBitmap* TcxGridGroupRowViewInfo::GetBackgroundBitmap() { return RowsViewInfo()->GetRowBackgroundBitmap(); }

// ---- Geometry ----

void TcxGridGroupRowViewInfo::GetExpandButtonAreaBounds(TRect& rect) {
  FCellViewInfo->GetContentBounds(rect);
  rect.Right = rect.Left + TableViewInfo()->LevelIndent();
}

// The button is centred vertically: in an area from 10 to 30 a size of 9 gives a top of (10 + 30 -
// 9) / 2 = 15 and a bottom of 24. In the Office 11 style the area is first cut to the text line at
// the bottom, where the caption stands. An empty area gives an empty button.
void TcxGridGroupRowViewInfo::CalculateExpandButtonBounds(TRect& rect) {
  TRect area;
  FCellViewInfo->GetContentBounds(area);
  if (RowStyle() == grsOffice11) area.Top = area.Bottom - FCellViewInfo->TextHeightWithOffset();
  if (GroupRowRectEmpty(area)) {
    rect = TRect{};
    return;
  }
  const Integer size = TableViewInfo()->ExpandButtonSize();
  rect.Left = area.Left + TableViewInfo()->ExpandButtonIndent();
  rect.Top = (area.Top + area.Bottom - size) / 2;
  rect.Right = rect.Left + size;
  rect.Bottom = rect.Top + size;
}

void TcxGridGroupRowViewInfo::GetRecordContentBounds(TRect& rect) {
  inherited::GetRecordContentBounds(rect);
  TRect content;
  FCellViewInfo->GetContentBounds(content);
  rect.Bottom = content.Bottom;
}

// Under an expanded row the separator leaves out the first level indent, which belongs to the
// children.
void TcxGridGroupRowViewInfo::GetSeparatorBounds(TRect& rect) {
  inherited::GetSeparatorBounds(rect);
  if (Expanded()) rect.Left += TableViewInfo()->LevelIndent();
}

// The part left out by GetSeparatorBounds: from the left edge of the inherited separator to the
// start of the shortened one. It is empty for a collapsed row, and DrawRowSeparator then skips it.
void TcxGridGroupRowViewInfo::GetSeparatorIndentPartBounds(TRect& rect) {
  inherited::GetSeparatorBounds(rect);
  TRect own;
  GetSeparatorBounds(own);
  rect.Right = own.Left;
}

Boolean TcxGridGroupRowViewInfo::HasSeparator() { return RowStyle() != grsOffice11 && inherited::HasSeparator(); }

Boolean TcxGridGroupRowViewInfo::HasGroupFooter(Integer level) {
  if (inherited::HasGroupFooter(level)) return true;
  // With footers always shown, a collapsed group shows its own footer right under its row.
  if (level != 0 || GridView()->GetOptionsView()->GetGroupFooters() != gfAlwaysVisible) return false;
  // Needs a grouped column that has group footers; an expanded row gets no footer by this path.
  TcxGridColumn* column = GroupRow()->GetGroupedColumn();
  return !Expanded() && column && column->HasGroupFooters();
}

// ---- Calculation ----

void TcxGridGroupRowViewInfo::BeforeRecalculation() {
  inherited::BeforeRecalculation();
  FCellViewInfo->BeforeRecalculation();
  if (FBeginningSpacer) FBeginningSpacer->BeforeRecalculation();
  for (TcxGridGroupSummaryCellViewInfo* cell : FSummaryCells) cell->BeforeRecalculation();
  if (FEndingSpacer) FEndingSpacer->BeforeRecalculation();
}

void TcxGridGroupRowViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  // The inherited call sets the row's bounds, which place the caption cell. The summaries come
  // last since they read the caption's content and text bounds.
  inherited::Calculate(leftBound, topBound, width, height);
  FCellViewInfo->Calculate(GetBounds().Left + LevelIndent(), GetBounds().Top);
  CalculateSummaryCells();
}

// In the aligned layouts a summary whose column header is not visible is never placed, so each
// part is checked before it is moved.
void TcxGridGroupRowViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  if (FCellViewInfo->GetCalculated()) FCellViewInfo->Offset(dx, dy);
  if (FBeginningSpacer && FBeginningSpacer->GetCalculated()) FBeginningSpacer->Offset(dx, dy);
  for (TcxGridGroupSummaryCellViewInfo* cell : FSummaryCells)
    if (cell->GetCalculated()) cell->Offset(dx, dy);
  if (FEndingSpacer && FEndingSpacer->GetCalculated()) FEndingSpacer->Offset(dx, dy);
}

// Computes the room left for summaries after the caption text. With text ending at 100, a text
// area ending at 300 and spacers 8 and 5 wide, the run after the caption gets 108 to 295. For
// columns the area starts 4 pixels after the ending spacer, or after the caption text if there is
// no run. That spacer must therefore be placed before the columns are laid out.
void TcxGridGroupRowViewInfo::GetSummaryCellsAreaBounds(Boolean forColumns, TRect& rect) {
  FCellViewInfo->GetContentBounds(rect);
  TRect textArea;
  FCellViewInfo->GetTextAreaBounds(textArea);
  rect.Right = textArea.Right;
  TRect textBounds;
  FCellViewInfo->GetTextBounds(true, false, textBounds);
  rect.Left = std::min(textBounds.Right, rect.Right);
  if (forColumns) {
    if (HasInlineRun() && FEndingSpacer) rect.Left = FEndingSpacer->GetBounds().Right;
    rect.Left += 4;
  } else {
    if (FBeginningSpacer) rect.Left += FBeginningSpacer->SpacerWidth();
    if (FEndingSpacer) rect.Right = std::max(rect.Left, rect.Right - FEndingSpacer->SpacerWidth());
  }
}

// The cells' area begins after this spacer, so stepping back by the spacer's width returns to the
// end of the caption text: an area starting at 108 with a width of 8 gives 100 to 108. The right
// edge is capped by the text area when the caption leaves no room.
void TcxGridGroupRowViewInfo::GetSummaryBeginningSpacerBounds(TRect& rect) {
  GetSummaryCellsAreaBounds(false, rect);
  rect.Right = rect.Left;
  rect.Left -= FBeginningSpacer->SpacerWidth();
  TRect textArea;
  FCellViewInfo->GetTextAreaBounds(textArea);
  rect.Right = std::min(rect.Right, textArea.Right);
}

// The closing spacer follows the last cell of the run, so those cells must have their bounds
// already. With a last cell ending at 180 and a width of 5 it takes 180 to 185. With no cells it
// sits at the start of the area.
void TcxGridGroupRowViewInfo::GetSummaryEndingSpacerBounds(TRect& rect) {
  GetSummaryCellsAreaBounds(false, rect);
  const std::vector<TcxGridGroupSummaryCellViewInfo*>& cells = InlineSummaryCells();
  if (!cells.empty()) rect.Left = cells.back()->GetBounds().Right;
  rect.Right = rect.Left + FEndingSpacer->SpacerWidth();
  TRect textArea;
  FCellViewInfo->GetTextAreaBounds(textArea);
  rect.Right = std::min(rect.Right, textArea.Right);
}

// Intersects the free area with the column, keeping 2 pixels clear on either side. If the free
// area is 154 to 400 and the column's data runs from 120 to 220, the cells get 154 to 218. A
// caption that runs past the column leaves left beyond right, which LayoutSummaryCells turns into
// empty cells.
void TcxGridGroupRowViewInfo::GetColumnSummaryCellsAreaBounds(TcxGridColumnHeaderViewInfo* header, TRect& rect) {
  GetSummaryCellsAreaBounds(true, rect);
  rect.Left = std::max(rect.Left, header->GetDataCellLeft() + 2);
  rect.Right = std::min(rect.Right, header->GetBounds().Right - 2);
}

void TcxGridGroupRowViewInfo::LayoutSummaryCells(const std::vector<TcxGridGroupSummaryCellViewInfo*>& cells,
                                                 const TRect& area, Boolean distribute, TAlignment alignment) {
  // Each cell's natural width is also its minimum. DistributeWidth sets AutoWidth when the space
  // is to be shared out; otherwise it is set by hand to the natural width, because the placing
  // loop below reads AutoWidth in both cases.
  TcxAutoWidthObject widths(Integer(cells.size()));
  for (TcxGridGroupSummaryCellViewInfo* cell : cells) {
    TcxAutoWidthItem* item = widths.NewItem();
    item->Width = cell->CalculateWidth();
    item->MinWidth = item->Width;
    item->Fixed = false;
    if (!distribute) item->AutoWidth = item->Width;
  }
  widths.SetAvailableWidth(std::max(0, area.Width()));
  if (distribute) widths.DistributeWidth();
  Integer x = area.Left;
  const Int64 total = widths.GetTotalWidth();
  // Alignment applies while there is space to spare. Cells of 30 and 40 in an area from 100 to 200
  // start at 100 when left-aligned, at 130 when right-aligned and at (100 + 200 - 70) / 2 = 115
  // when centred. A group that does not fit starts at the left, so its first cells remain visible.
  if (!distribute && total < widths.GetAvailableWidth()) {
    if (alignment == taRightJustify)
      x = area.Right - Integer(total);
    else if (alignment == taCenter)
      x = (area.Left + area.Right - Integer(total)) / 2;
  }
  // Cells are cut at the right edge of the area: widths 80 and 40 from 100 to 200 give 100 to 180
  // and 180 to 200, and a further cell would be empty at 200. The max keeps rectangles from
  // inverting when the area itself has left beyond right.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Integer right = std::min(x + widths.GetItemAt(Integer(i))->AutoWidth, area.Right);
    cells[i]->Calculate(TRect{x, area.Top, std::max(x, right), area.Bottom});
    x = std::max(x, right);
  }
}

void TcxGridGroupRowViewInfo::CalculateSummaryCells() {
  if (FSummaryCells.empty()) return;
  // The steps depend on each other: SetIsLast drops the last separator before widths are measured,
  // and the ending spacer needs the bounds of the last cell.
  if (HasInlineRun() && FBeginningSpacer) {
    TRect rect;
    GetSummaryBeginningSpacerBounds(rect);
    FBeginningSpacer->Calculate(rect);
    const std::vector<TcxGridGroupSummaryCellViewInfo*>& cells = InlineSummaryCells();
    if (!cells.empty()) cells.back()->SetIsLast(true);
    TRect area;
    GetSummaryCellsAreaBounds(false, area);
    LayoutSummaryCells(cells, area, false, taLeftJustify);
    GetSummaryEndingSpacerBounds(rect);
    FEndingSpacer->Calculate(rect);
  }
  // In the standard layout the run has taken every cell. Otherwise the cells linked to columns are
  // still to be placed, after the ending spacer is.
  if (SummaryLayout() == gslStandard) return;
  TcxGridHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo();
  std::vector<TcxGridGroupSummaryCellViewInfo*> cells;
  for (Integer i = 0; i < header->GetItemCount(); ++i) {
    TcxGridColumnHeaderViewInfo* columnHeader = header->Item(i);
    // Summaries of a column with no visible header get no place. Hit testing, moving and painting
    // skip them by checking GetCalculated.
    if (!columnHeader->GetVisible()) continue;
    GetColumnSummaryCells(columnHeader->GetColumn(), cells);
    if (cells.empty()) continue;
    cells.back()->SetIsLast(true);
    TRect area;
    GetColumnSummaryCellsAreaBounds(columnHeader, area);
    LayoutSummaryCells(cells, area, IsSummaryDistributed(), columnHeader->GetColumn()->GetGroupSummaryAlignment());
  }
}

TcxCustomGridHitTest* TcxGridGroupRowViewInfo::GetHitTest(const TPoint& point) {
  TcxCustomGridHitTest* hitTest = inherited::GetHitTest(point);
  // Without an inherited hit the summaries are not asked. With one they go before the row, since
  // they lie on top of the caption cell.
  if (!hitTest) return nullptr;
  for (TcxGridGroupSummaryCellViewInfo* cell : FSummaryCells)
    if (cell->GetCalculated())
      if (TcxCustomGridHitTest* cellHitTest = cell->GetHitTest(point)) return cellHitTest;
  return inherited::GetHitTest(point);
}

TcxCustomGridCellPainterClass TcxGridGroupRowViewInfo::GetPainterClass() {
  return TcxGridGroupRowPainter::StaticClass();
}

// Group rows are laid out by this unit's view info.
orv::ClassOf<TcxCustomGridRecordViewInfo> TcxGridGroupRow::GetViewInfoClass() {
  return TcxGridGroupRowViewInfo::StaticClass();
}

// ==== Group footers ==============================================================================

void TcxGridRowFooterCellViewInfo::GetCaption(AnsiString& text) {
  // The summary text is requested by index, so the cell's item is looked up by identity in the
  // list of the footer's group level. The caption stays empty when the cell has no item or the
  // item is not in that list.
  text.clear();
  auto* footer = static_cast<TcxGridRowFooterViewInfo*>(GetContainer());
  TcxCustomGridRow* row = footer->Row();
  TcxDataSummary* summary = GridView()->GetDataController()->GetSummary();
  TcxDataGroupSummaryItems* items = summary->GetGroupSummaryItems(footer->GroupLevel());
  if (!items || !GetSummaryItem()) return;
  for (Integer i = 0; i < items->GetCount(); ++i)
    if (items->GetItem(i) == GetSummaryItem()) {
      try {
        text = summary->GetGroupFooterSummaryText(row->GetIndex(), footer->GroupLevel(), i);
      } catch (Exception&) {
        // A value the format (or the item's text handler) fails on is reported to the
        // application and leaves the cell empty.
        text.clear();
        if (Application) Application->HandleException(GridView()->GetControl());
      }
      return;
    }
}

void TcxGridRowFooterCellViewInfo::GetViewParams(TcxViewParams& params) {
  auto* footer = static_cast<TcxGridRowFooterViewInfo*>(GetContainer());
  GridView()->GetStyles()->GetFooterCellParams(footer->Row(), GetColumn(), footer->GroupLevel(), GetSummaryItem(),
                                               params);
}

TClass TcxGridRowFooterCellViewInfo::GetHitTestClass() { return TcxGridGroupFooterCellHitTest::StaticClass(); }

TcxGridRowFooterViewInfo::TcxGridRowFooterViewInfo(TcxGridRowFootersViewInfo* container, Integer level)
    : TcxGridFooterViewInfo(container->RowViewInfo()->TableViewInfo()), FContainer(container), FLevel(level) {}

void TcxGridRowFooterViewInfo::AfterConstruction() {
  // Not one of the view's parts: the row lays it out.
  GetTableViewInfo()->RemovePart(this);
  inherited::AfterConstruction();
}

TcxCustomGridRow* TcxGridRowFooterViewInfo::Row() const {
  return static_cast<TcxCustomGridRow*>(FContainer->RowViewInfo()->GetGridRecord());
}

// FLevel counts upwards from the row's own level, so a row at level 2 with FLevel 1 shows the
// footer of level 1. When footers are visible for expanded groups, the result is one lower, here
// 0. It can reach -1, which GetSummaryItemsList treats as having no items.
Integer TcxGridRowFooterViewInfo::GroupLevel() {
  Integer level = FContainer->RowViewInfo()->GetLevel() - FLevel;
  if (GridView()->GetOptionsView()->GetGroupFooters() == gfVisibleWhenExpanded) --level;
  return level;
}

// The footer of a group `FLevel` levels above its row starts at the indent of that distance; the
// row's outer indents stop at its top (GetLevelIndentBounds), so the footer covers the rest.
Integer TcxGridRowFooterViewInfo::GetVisualGroupLevel() {
  return GridViewInfo()->GetVisualLevel(FContainer->RowViewInfo()->GetLevel() - FLevel);
}

Integer TcxGridRowFooterViewInfo::IndentWidth() { return GetVisualGroupLevel() * GridViewInfo()->LevelIndent(); }

// Items are appended and the list is not cleared, so whatever the caller put there stays.
void TcxGridRowFooterViewInfo::GetSummaryItemsList(std::vector<TcxDataSummaryItem*>& items) {
  const Integer level = GroupLevel();
  if (level < 0) return;
  TcxDataGroupSummaryItems* groupItems = GridView()->GetDataController()->GetSummary()->GetGroupSummaryItems(level);
  if (!groupItems) return;
  for (Integer i = 0; i < groupItems->GetCount(); ++i)
    items.push_back(static_cast<TcxDataSummaryItem*>(groupItems->GetItem(i)));
}

Boolean TcxGridRowFooterViewInfo::AllowsMultipleSummaries() {
  return GridView()->GetOptionsView()->GetGroupFooterMultiSummaries() && GridViewInfo()->SupportsMultiSummaries();
}

// The header's width as a part, not its bounds: a hidden header has empty bounds, yet its columns
// still place the footers' cells.
Integer TcxGridRowFooterViewInfo::GetPartWidth() {
  // Calculate in the footers' container moves the footer right by IndentWidth, so the same amount
  // comes off here to keep its right edge in line with the header's: 600 with an indent of 36
  // gives 564.
  return GridViewInfo()->HeaderViewInfo()->GetPartWidth() - IndentWidth();
}

// The header item is found by visible index, so the column has to be visible. The first column
// gives up the footer's indent and left border, the last one the right border, so cells still line
// up with the headers. With a header of 100, border 1, indent 36 and cell indent 2, the first cell
// is 100 - 37 - 4 = 59 wide.
Integer TcxGridRowFooterViewInfo::GetCellWidthForColumn(TcxGridColumn* column) {
  TcxGridColumnHeaderViewInfo* header = GridViewInfo()->HeaderViewInfo()->Item(column->GetVisibleIndex());
  Integer width = header->WidthValue();
  if (column->IsFirst()) width -= BorderSize(bLeft) + IndentWidth();
  if (column->IsLast()) width -= BorderSize(bRight);
  return std::max(0, width) - 2 * GetGridView()->LookAndFeelPainter()->FooterCellIndent();
}

void TcxGridRowFooterViewInfo::CalculateCell(Integer index) {
  TcxGridColumn* column = GetItemColumn(index);
  const Integer indent = GetGridView()->LookAndFeelPainter()->FooterCellIndent();
  // The rectangle carries just the left and top; the zeros are not used, as the size is passed
  // separately below.
  const TRect rect{GetCellLeftForColumn(column) + indent, GetCellTopAt(index) + indent, 0, 0};
  Item(index)->Calculate(rect.Left, rect.Top, GetCellWidthForColumn(column), ItemHeight() - 2 * indent);
}

// Names the column container's version directly instead of going through inherited. The items are
// placed afterwards because they depend on the footer's bounds.
void TcxGridRowFooterViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  TcxGridColumnContainerViewInfo::Calculate(leftBound, topBound, width, height);
  CalculateItems();
}

TcxGridColumnHeaderViewInfoClass TcxGridRowFooterViewInfo::GetItemClass() {
  return TcxGridRowFooterCellViewInfo::StaticClass();
}

void TcxGridRowFooterViewInfo::GetViewParams(TcxViewParams& params) {
  GridView()->GetStyles()->GetFooterParams(Row(), nullptr, GroupLevel(), nullptr, params);
}

TClass TcxGridRowFooterViewInfo::GetHitTestClass() { return TcxGridGroupFooterHitTest::StaticClass(); }

TcxGridRowFootersViewInfo::TcxGridRowFootersViewInfo(TcxCustomGridRowViewInfo* rowViewInfo)
    : FRowViewInfo(rowViewInfo) {
  // Levels run from the row's own group outwards, so FItems is ordered by rising distance.
  // Calculate stacks the footers in that order and GetFooterTopForLevel relies on it.
  for (Integer level = 0; level <= rowViewInfo->GetLevel(); ++level)
    if (rowViewInfo->HasGroupFooter(level)) {
      auto* footer = new TcxGridRowFooterViewInfo(this, level);
      FItems.push_back(footer);
      footer->AfterConstruction();
    }
}

void TcxGridRowFootersViewInfo::BeforeDestruction() {
  for (TcxGridRowFooterViewInfo*& item : FItems) FreeAndNil(item);
  FItems.clear();
  inherited::BeforeDestruction();
}

void TcxGridRowFootersViewInfo::BeforeRecalculation() {
  for (TcxGridRowFooterViewInfo* item : FItems) item->BeforeRecalculation();
}

Integer TcxGridRowFootersViewInfo::CalculateHeight() {
  Integer height = 0;
  for (TcxGridRowFooterViewInfo* item : FItems) height += item->CalculateHeight();
  return height;
}

// An FHeight of -1 marks a height not computed yet; after the first call the stored sum is
// returned.
Integer TcxGridRowFootersViewInfo::GetFootersHeight() {
  if (FHeight == -1) FHeight = CalculateHeight();
  return FHeight;
}

// Each footer begins where the previous one ends, so heights of 20 and 25 from a top of 100 give
// tops of 100 and 120. The left edge differs, since each footer has its own indent.
void TcxGridRowFootersViewInfo::Calculate(Integer left, Integer top) {
  for (TcxGridRowFooterViewInfo* item : FItems) {
    const Integer height = item->CalculateHeight();
    item->Calculate(left + item->IndentWidth(), top, item->GetPartWidth(), height);
    top += height;
  }
}

TcxCustomGridHitTest* TcxGridRowFootersViewInfo::GetHitTest(const TPoint& point) {
  for (TcxGridRowFooterViewInfo* item : FItems)
    if (item->GetCalculated())
      if (TcxCustomGridHitTest* hitTest = item->GetHitTest(point)) return hitTest;
  return nullptr;
}

void TcxGridRowFootersViewInfo::Offset(Integer dx, Integer dy) {
  for (TcxGridRowFooterViewInfo* item : FItems)
    if (item->GetCalculated()) item->Offset(dx, dy);
}

// The widest need among the footers decides; with no footers the result is 0.
Integer TcxGridRowFootersViewInfo::GetFootersBestFitWidth(TcxGridColumn* column) {
  Integer width = 0;
  for (TcxGridRowFooterViewInfo* item : FItems) width = std::max(width, item->GetBestFitWidth(column));
  return width;
}

// Finds the first footer at the given distance or further out. With footers at 0 and 2, asking for
// 1 gives the top of the footer at 2, while asking for 3 returns false and leaves top unchanged.
// The footers must be placed before the answer means anything.
Boolean TcxGridRowFootersViewInfo::GetFooterTopForLevel(Integer level, Integer& top) {
  for (TcxGridRowFooterViewInfo* item : FItems)
    if (item->Level() >= level) {
      top = item->GetBounds().Top;
      return true;
    }
  return false;
}

void TcxGridRowFootersViewInfo::PaintFooters(TcxCanvas* canvas) {
  for (TcxGridRowFooterViewInfo* item : FItems)
    if (item->GetCalculated()) item->Paint(canvas);
}

// ==== Painters ===================================================================================

void TcxGridGroupRowPainter::DrawSummaryCells() {
  TcxGridGroupRowViewInfo* row = GroupRowViewInfo();
  TcxCanvas* canvas = GetCanvas();
  // Spacers may be missing altogether or exist without having been placed, so both conditions are
  // tested.
  if (row->BeginningSpacer() && row->BeginningSpacer()->GetCalculated()) row->BeginningSpacer()->Paint(canvas);
  for (Integer i = 0; i < row->SummaryCellCount(); ++i)
    if (row->SummaryCell(i)->GetCalculated()) row->SummaryCell(i)->Paint(canvas);
  if (row->EndingSpacer() && row->EndingSpacer()->GetCalculated()) row->EndingSpacer()->Paint(canvas);
}

void TcxGridGroupRowPainter::DrawRowSeparator() {
  TRect rect;
  GroupRowViewInfo()->GetSeparatorIndentPartBounds(rect);
  // The inherited separator starts after the indent of an expanded row, so that gap is painted
  // separately here.
  if (!GroupRowRectEmpty(rect)) DrawIndentPart(GroupRowViewInfo()->GetVisualLevel(), rect);
  inherited::DrawRowSeparator();
}

void TcxGridGroupRowPainter::Paint() {
  // The caption cell spans the area in which the summaries lie, so painting it later would cover
  // them.
  GroupRowViewInfo()->CellViewInfo()->Paint(GetCanvas());
  DrawSummaryCells();
  inherited::Paint();
}

void TcxGridGroupCellPainter::DrawBorder(TcxBorder side) {
  inherited::DrawBorder(side);
  auto* cell = static_cast<TcxGridGroupCellViewInfo*>(GetViewInfo());
  TcxGridGroupRowViewInfo* row = cell->RowViewInfo();
  // The bottom line of an expanded standard row is shortened, and the strip left beside it has to
  // be filled here with the row's background. In other cases there is no strip and nothing more is
  // drawn.
  if (side != bBottom || !row->Expanded()) return;
  TRect rest;
  cell->GetBottomBorderRestBounds(rest);
  if (GroupRowRectEmpty(rest)) return;
  if (TBitmap* bitmap = row->RowsViewInfo()->GetRowBackgroundBitmap()) {
    GetCanvas()->FillRectOrTile(rest, bitmap, false);
  } else {
    // The group colour is used even when the row is selected, unlike the cell's own GetViewParams,
    // so the selection does not reach into the strip.
    TcxViewParams params;
    row->GridView()->GetStyles()->GetGroupParams(row->GetGridRecord(), row->GetLevel(), params);
    GetCanvas()->FillRectWithColor(rest, params.Color);
  }
}

void TcxGridGroupSummaryCellPainter::Paint() {
  inherited::Paint();
  auto* cell = static_cast<TcxGridGroupSummaryCellViewInfo*>(GetViewInfo());
  if (cell->SeparatorViewInfo()->GetCalculated()) cell->SeparatorViewInfo()->Paint(GetCanvas());
}

// ==== Rows' group footers ========================================================================

TcxGridRowFootersViewInfo* TcxCustomGridRowViewInfo::FootersViewInfo() {
  // The flag is set before anything is built, so a row without footers is not examined again and a
  // call arriving during construction does not start a second container. A top-level row has just
  // its own group to ask about, hence the test of level 0. A container that ends up empty is freed
  // and null is returned.
  if (!FFootersChecked) {
    FFootersChecked = true;
    if (GridView()->GetOptionsView()->GetGroupFooters() != gfInvisible && HasFooters() &&
        (GetLevel() > 0 || HasGroupFooter(0))) {
      auto* footers = new TcxGridRowFootersViewInfo(this);
      if (footers->Count() == 0)
        footers->Free();
      else
        FFootersViewInfo = footers;
    }
  }
  return FFootersViewInfo;
}

Integer TcxCustomGridRowViewInfo::GetFootersHeight() {
  // The option is tested before the footers are requested, so none are created just to report a
  // height of 0.
  if (GridView()->GetOptionsView()->GetGroupFooters() == gfInvisible) return 0;
  TcxGridRowFootersViewInfo* footers = FootersViewInfo();
  return footers ? footers->GetFootersHeight() : 0;
}

TcxCustomGridHitTest* TcxCustomGridRowViewInfo::GetHitTest(const TPoint& point) {
  // Reads the field and not FootersViewInfo, so hit testing does not create footers. They are
  // asked before the row itself.
  if (FFootersViewInfo)
    if (TcxCustomGridHitTest* hitTest = FFootersViewInfo->GetHitTest(point)) return hitTest;
  return inherited::GetHitTest(point);
}

void TcxCustomGridRowPainter::DrawFooters() {
  if (TcxGridRowFootersViewInfo* footers = RowViewInfo()->FootersViewInfo()) footers->PaintFooters(GetCanvas());
}
