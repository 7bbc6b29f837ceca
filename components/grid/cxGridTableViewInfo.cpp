// The layout of the grid table view: the table view info with its strips and indicator, the
// rows view info that lays the rows from the first visible record down, the row, data row and
// data cell view infos, the column headers with their areas, the footer and the group-by box.
#include "components/grid/cxGridTableViewInfo.h"
#include "components/grid/cxGridGroupRowViewInfo.h"

#include <algorithm>
#include <memory>

#include "components/data/cxCustomData.h"
#include "components/data/cxFilter.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridStrs.h"
#include "components/grid/cxGridTableViewController.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"

namespace {

TcxCustomLookAndFeelPainterClass TableViewPainter(TcxCustomGridView* view) { return view->LookAndFeelPainter(); }

// Answers whether a cell carries a line at its bottom. The row, group row and preview heights add
// one grid line width when it does, so a mode that draws horizontal lines has to be listed here or
// the line would be taken out of the content's height.
Boolean HasHorzGridLines(TcxGridLines lines) { return lines == glBoth || lines == glHorizontal; }

// The height of "Qq" in the font, plus the usual 4.
Integer FontBasedHeight(TcxCustomGridViewInfo* viewInfo, TFont* font) { return viewInfo->GetFontHeight(font) + 4; }

}  // namespace

// ==== Table view info ============================================================================

TcxGridTableView* TcxGridTableViewInfo::GridView() const { return static_cast<TcxGridTableView*>(GetGridView()); }

// The cast relies on RecordsViewInfoClass below returning TcxGridRowsViewInfo. The result can be
// null while the view infos are not made, which is why the callers in the height and page methods
// test it and fall back to a row height of 0.
TcxGridRowsViewInfo* TcxGridTableViewInfo::RowsViewInfo() const {
  return static_cast<TcxGridRowsViewInfo*>(GetRecordsViewInfo());
}

// CreateViewInfos makes its strips through the class getters from here on, so the kind of strip is
// settled by what the getter returns and the creation code needs no change for another kind.
orv::ClassOf<TcxGridFooterViewInfo> TcxGridTableViewInfo::GetFooterViewInfoClass() {
  return TcxGridFooterViewInfo::StaticClass();
}
orv::ClassOf<TcxGridGroupByBoxViewInfo> TcxGridTableViewInfo::GetGroupByBoxViewInfoClass() {
  return TcxGridGroupByBoxViewInfo::StaticClass();
}
orv::ClassOf<TcxGridHeaderViewInfo> TcxGridTableViewInfo::GetHeaderViewInfoClass() {
  return TcxGridHeaderViewInfo::StaticClass();
}
orv::ClassOf<TcxGridIndicatorViewInfo> TcxGridTableViewInfo::GetIndicatorViewInfoClass() {
  return TcxGridIndicatorViewInfo::StaticClass();
}
TcxGridHeaderViewInfoSpecificClass TcxGridTableViewInfo::GetHeaderViewInfoSpecificClass() {
  return TcxGridHeaderViewInfoSpecific::StaticClass();
}
TcxCustomGridRecordsViewInfoClass TcxGridTableViewInfo::RecordsViewInfoClass() {
  return TcxGridRowsViewInfo::StaticClass();
}
TcxCustomGridCellPainterClass TcxGridTableViewInfo::GetFooterPainterClass() {
  return TcxGridFooterPainter::StaticClass();
}

// The strips come before the inherited call because rows look them up as they are made: a data row
// sizes its cell array by the header's item count, and a row adds its cell to the indicator in
// AfterConstruction if there is one. Create does not run AfterConstruction, so it is called by
// hand; the footer collects its summary items there.
void TcxGridTableViewInfo::CreateViewInfos() {
  FGroupByBoxViewInfo = GetGroupByBoxViewInfoClass().Create(this);
  FGroupByBoxViewInfo->AfterConstruction();
  FHeaderViewInfo = GetHeaderViewInfoClass().Create(this);
  FHeaderViewInfo->AfterConstruction();
  FFooterViewInfo = GetFooterViewInfoClass().Create(this);
  FFooterViewInfo->AfterConstruction();
  FIndicatorViewInfo = GetIndicatorViewInfoClass().Create(this);
  FIndicatorViewInfo->AfterConstruction();
  inherited::CreateViewInfos();
  // The filter box stands next to the header above the rows or next to the footer below them.
  if (TcxGridFilterViewInfo* filter = GetFilterViewInfo()) {
    if (filter->GetAlignment() == 0)
      filter->SetPartIndex(FHeaderViewInfo->GetPartIndex());
    else
      filter->SetPartIndex(FFooterViewInfo->GetPartIndex());
  }
}

void TcxGridTableViewInfo::DestroyViewInfos(Boolean full) {
  // The rows first: they free their indicator cells.
  inherited::DestroyViewInfos(full);
  // The strips go in the reverse of the order they were made in. FreeAndNil leaves null pointers
  // behind, and IndicatorWidth, GetPartBounds and CalculateDataWidth test for null, so a question
  // asked between two layouts still gets an answer.
  FreeAndNil(FIndicatorViewInfo);
  FreeAndNil(FFooterViewInfo);
  FreeAndNil(FHeaderViewInfo);
  FreeAndNil(FGroupByBoxViewInfo);
}

// Works out the width of one group level: the button plus 3 pixels on either side, so a 9 pixel
// button gives an indent of 15. It has to run before the layout, since the first column's width,
// the rows' left edges and the automatic group row height are all built on these values.
void TcxGridTableViewInfo::CalculateExpandButtonParams() {
  FExpandButtonIndent = 3;
  FExpandButtonSize = TableViewPainter(GetGridView())->ExpandCollapseButtonSize();
  FLevelIndent = FExpandButtonSize + 2 * FExpandButtonIndent;
}

void TcxGridTableViewInfo::BeforeCalculating() {
  inherited::BeforeCalculating();
  CalculateExpandButtonParams();
  // Keeps the row height of the layout that is about to be replaced, for AfterCalculating to
  // compare with the new one. Trial layouts (internal use or size calculation) leave it alone, and
  // the same conditions stand in AfterCalculating, so a trial height is not taken for a change of
  // the real one.
  if (!IsInternalUse() && !IsSizeCalculating() && RowsViewInfo()) FPrevDataRowHeight = RowsViewInfo()->GetDataRowHeight();
}

void TcxGridTableViewInfo::AfterCalculating() {
  // A changed row height changes how many rows a grid-mode buffer needs: the controller checks
  // its buffer once the layout has settled.
  if (!IsInternalUse() && !IsSizeCalculating() && RowsViewInfo() && RowsViewInfo()->GetDataRowHeight() != FPrevDataRowHeight)
    GridView()->GetTableController()->PostCheckTopRecordIndex();
  inherited::AfterCalculating();
}

void TcxGridTableViewInfo::CalculateParts() {
  // The header stands before the footer because footer cells take their left edges, widths and
  // visibility from the column headers. Laid out the other way round, the footer would be built on
  // header bounds that are not there yet. A view without a filter part puts null in the list, and
  // the loop skips it.
  for (TcxCustomGridPartViewInfo* part :
       {static_cast<TcxCustomGridPartViewInfo*>(FGroupByBoxViewInfo), static_cast<TcxCustomGridPartViewInfo*>(GetFilterViewInfo()),
        static_cast<TcxCustomGridPartViewInfo*>(FHeaderViewInfo), static_cast<TcxCustomGridPartViewInfo*>(FFooterViewInfo)})
    if (part) part->CalculatePart();
}

// Lays the view out from the outside in. The cached width and the frozen client bounds are dropped
// first, then the strips take their places, what they leave is frozen as the client area, and the
// indicator, the rows and the base layout follow. Rows and cells ask for the client bounds very
// often, and from the freeze on they get the same stored rectangle.
void TcxGridTableViewInfo::Calculate() {
  FDataWidth = 0;
  FClientBoundsFrozen = false;
  RecreateViewInfos();
  try {
    CalculateParts();
    GetClientBounds(FFrozenClientBounds);
    FClientBoundsFrozen = true;
    const Integer headerHeight = FHeaderViewInfo->GetPartHeight();
    // The indicator starts level with the header, not with the rows: with a client top of 60 and a
    // header 20 high it starts at 40. When the header takes no height the two tops are the same.
    FIndicatorViewInfo->Calculate(GetBounds().Left, FFrozenClientBounds.Top - headerHeight);
  } catch (...) {
    // A failure in the strips still leaves a usable layout: the client bounds are frozen from
    // whatever has been placed, the rows and the base are laid out, and then the exception goes on
    // to the caller. The freeze is skipped if it had already happened, so bounds that are in use
    // do not change.
    if (!FClientBoundsFrozen) {
      GetClientBounds(FFrozenClientBounds);
      FClientBoundsFrozen = true;
    }
    if (GetRecordsViewInfo()) GetRecordsViewInfo()->Calculate();
    TcxCustomGridViewInfo::Calculate();
    throw;
  }
  if (GetRecordsViewInfo()) GetRecordsViewInfo()->Calculate();
  TcxCustomGridViewInfo::Calculate();
  // The navigator strip under the rows (or in the scroll bar's row) is laid out last: its width
  // follows the navigator's buttons.
  CalculateNavigator();
}

// Gives the area in which columns scroll, which is the inherited area without the indicator at its
// left. Until Calculate freezes it the answer is worked out on each call, because it still changes
// as the strips are placed.
void TcxGridTableViewInfo::GetClientBounds(TRect& rect) {
  if (FClientBoundsFrozen) {
    rect = FFrozenClientBounds;
    return;
  }
  inherited::GetClientBounds(rect);
  rect.Left += IndicatorWidth();
}

// Header and footer scroll sideways with the columns, while the other parts keep their place. The
// footer takes its edges from the header's unshifted bounds, so the shift below is applied once to
// either. With a header at 20 to 520 and a left position of 100, both end up at -80 to 420.
void TcxGridTableViewInfo::GetPartBounds(TcxCustomGridPartViewInfo* part, TRect& rect) {
  inherited::GetPartBounds(part, rect);
  if (part == FFooterViewInfo && FHeaderViewInfo) {
    // The footer spans what the header spans.
    TRect header;
    inherited::GetPartBounds(FHeaderViewInfo, header);
    rect.Left = header.Left;
    rect.Right = header.Right;
  }
  if (part == FHeaderViewInfo || part == FFooterViewInfo) rect = GetOffsetRect(rect, -LeftPos(), 0);
}

// Zero for a hidden or missing indicator. GetClientBounds takes this width off the left of the
// client area, so the answer has to match the width the indicator gives itself in its own
// CalculateWidth.
Integer TcxGridTableViewInfo::IndicatorWidth() {
  return FIndicatorViewInfo && FIndicatorViewInfo->GetVisible() ? GridView()->GetOptionsView()->GetIndicatorWidth() : 0;
}

// How far the columns are scrolled to the left, in pixels. A controller of another kind has no
// such position and counts as not scrolled.
Integer TcxGridTableViewInfo::LeftPos() {
  auto* controller = dynamic_cast<TcxGridTableController*>(GridView()->GetController());
  return controller ? controller->GetLeftPos() : 0;
}

// The width the auto-width columns share out. A view narrower than its indicator would give a
// negative width, which is cut to 0 before it reaches the distribution.
Integer TcxGridTableViewInfo::ClientWidthForAutoWidth() {
  TRect client;
  GetClientBounds(client);
  return std::max(0, client.Width());
}

// Zero stands for "not worked out yet", so Calculate resets the field to 0 to have it summed
// again. A view whose width really is 0 is summed on each call, which costs time but gives the
// same answer.
Integer TcxGridTableViewInfo::DataWidth() {
  if (FDataWidth == 0) FDataWidth = CalculateDataWidth();
  return FDataWidth;
}

// The sum of the column header widths. A view with no visible columns has a sum of 0; with auto
// width on it then takes the whole client width, so that its rows still have an extent to paint
// in.
Integer TcxGridTableViewInfo::CalculateDataWidth() {
  Integer width = FHeaderViewInfo ? FHeaderViewInfo->GetWidth() : 0;
  if (width == 0 && GridView()->GetOptionsView()->GetColumnAutoWidth()) width = ClientWidthForAutoWidth();
  return width;
}

void TcxGridTableViewInfo::CalculateWidth(const TPoint& maxSize, Integer& width) {
  if (GridView()->GetOptionsView()->GetColumnAutoWidth())
    width = ClientWidthForAutoWidth();
  else
    width = IndicatorWidth() + DataWidth();
  inherited::CalculateWidth(maxSize, width);
}

TColor TcxGridTableViewInfo::GetGridLineColor() {
  const TColor color = GridView()->GetOptionsView()->GetGridLineColor();
  return color == clDefault ? TableViewPainter(GetGridView())->DefaultGridLineColor() : color;
}

// A cell draws its right and bottom lines and leaves the left and top ones to its neighbours, so
// that no line is drawn twice. With horizontal lines alone the rightmost cell still gets a right
// line, which closes the table at its end; the other cells have just the bottom one.
TcxBorders TcxGridTableViewInfo::GetCellBorders(Boolean isRightMost) {
  switch (GridView()->GetOptionsView()->GetGridLines()) {
    case glBoth: return TcxBorders{bRight, bBottom};
    case glNone: return TcxBorders();
    case glVertical: return TcxBorders{bRight};
    case glHorizontal: return isRightMost ? TcxBorders{bRight, bBottom} : TcxBorders{bBottom};
  }
  return TcxBorders();
}

// Counts the indents left of the data cells. Two grouped columns give 2, or 1 in the grsOffice11
// style, where data rows stand under the innermost group row without an indent of their own. A
// master view adds one level for its expand buttons, so the same two groups then give 3 or 2.
Integer TcxGridTableViewInfo::GetVisualLevelCount() {
  TcxGridTableView* view = GridView();
  Integer count = view->GetGroupedColumnCount();
  if (count > 0 && view->GetOptionsView()->GetGroupRowStyle() == grsOffice11) --count;
  if (view->IsMaster()) ++count;
  return count;
}

Integer TcxGridTableViewInfo::GetLevelIndentsWidth() { return GetVisualLevelCount() * FLevelIndent; }

// Turns a row's level into the number of indents it is drawn with. With two grouped columns in the
// grsOffice11 style, levels 0 and 1 stay as they are and the data rows' level 2 becomes 1. Level 0
// is left out of the rule, since an ungrouped view would otherwise come to -1.
Integer TcxGridTableViewInfo::GetVisualLevel(Integer level) {
  TcxGridTableView* view = GridView();
  if (level != 0 && level == view->GetGroupedColumnCount() &&
      view->GetOptionsView()->GetGroupRowStyle() == grsOffice11)
    return level - 1;
  return level;
}

void TcxGridTableViewInfo::CalculateVerticalScrollRects(Integer delta, TRect& scrollRect, TRect& updateRect) {
  // The rows are already laid at their new places. `updateRect` is the rows area (with the
  // indicator beside it): what in it gets no copied pixels is repainted. `scrollRect` is where
  // the rows that show whole both before and after the scroll were, so that a row cut by the
  // bottom edge is never copied.
  TcxGridRowsViewInfo* rows = RowsViewInfo();
  TRect client;
  GetClientBounds(client);
  // The area starts at the view's left edge, because the indicator cells scroll with their rows.
  // Its top is the content top, below the filter row and the new item row, which stay in place
  // during a vertical scroll.
  updateRect = client;
  updateRect.Left = GetBounds().Left;
  updateRect.Top = rows->ContentBounds().Top;
  const Integer top = updateRect.Top;
  const Integer bottom = updateRect.Bottom;
  // A negative delta means the rows moved up. Take an area of 100 to 300 and rows 20 high. With
  // -20 the copied rows land from 100 to 280 and came from 120 to 300. With +20 the row that came
  // in at 100 is skipped, the landing place is 120 to 300 and the source is 100 to 280.
  Integer destTop = delta < 0 ? top : top + delta;
  Integer destBottom = destTop;
  for (Integer i = 0; i < rows->Count(); ++i) {
    TcxCustomGridRowViewInfo* row = rows->Row(i);
    if (!row || !row->GetCalculated()) continue;
    const TRect& b = row->GetBounds();
    if (b.Top < destTop) continue;
    // Whole now and whole before the scroll.
    if (b.Bottom > bottom || b.Bottom - delta > bottom) break;
    destBottom = b.Bottom;
  }
  scrollRect = updateRect;
  scrollRect.Top = destTop - delta;
  // When no row shows whole both before and after, destBottom is still destTop and the source
  // rectangle is empty, so nothing is copied and the whole update area is painted. The max keeps
  // the bottom from getting above the top.
  scrollRect.Bottom = std::max(scrollRect.Top, destBottom - delta);
}

// Header and footer move sideways together with the rows, so the copied band reaches from the
// header's top to the footer's bottom where they take height. The indicator does not move and
// stays outside. The band uncovered by the move is what gets painted: in a client area of 20 to
// 420, a delta of -30 uncovers 390 to 420 and +30 uncovers 20 to 50. A longer move is cut to the
// whole width.
void TcxGridTableViewInfo::CalculateHorizontalScrollRects(Integer delta, TRect& scrollRect, TRect& updateRect) {
  TRect client;
  GetClientBounds(client);
  scrollRect = client;
  scrollRect.Top = FHeaderViewInfo->GetPartHeight() > 0 ? FHeaderViewInfo->GetBounds().Top : client.Top;
  scrollRect.Bottom = FFooterViewInfo->GetPartHeight() > 0 ? FFooterViewInfo->GetBounds().Bottom : client.Bottom;
  updateRect = scrollRect;
  if (delta < 0)
    updateRect.Left = std::max(scrollRect.Left, scrollRect.Right + delta);
  else
    updateRect.Right = std::min(scrollRect.Right, scrollRect.Left + delta);
}

TcxCustomGridHitTest* TcxGridTableViewInfo::GetContentHitTest(const TPoint& point) {
  // The indicator lies inside the unreduced client area but outside the client bounds the columns
  // use, so it is asked on its own and before the inherited search. A point its own test declines
  // goes on to that search.
  if (IsPointInRect(UnreducedClientBounds(), point)) {
    if (FIndicatorViewInfo && FIndicatorViewInfo->GetVisible())
      if (TcxCustomGridHitTest* hitTest = FIndicatorViewInfo->GetHitTest(point)) return hitTest;
  }
  return inherited::GetContentHitTest(point);
}

// The filter row and the new item row are not records, so their heights are counted with the
// strips. They are read from the rows' bounds, which means this is meaningful once those rows have
// been laid out.
Integer TcxGridTableViewInfo::GetNonRecordsAreaHeight(Boolean withScrollBars) {
  Integer height = inherited::GetNonRecordsAreaHeight(withScrollBars);
  if (TcxGridRowsViewInfo* rows = RowsViewInfo()) {
    if (rows->FilterRowViewInfo()) height += rows->FilterRowViewInfo()->GetBounds().Height();
    if (rows->NewItemRowViewInfo()) height += rows->NewItemRowViewInfo()->GetBounds().Height();
  }
  return height;
}

// The height at which this many equal rows show whole. Where rows have no horizontal line of their
// own, one pixel is added: ten rows of 17 under 40 pixels of other parts need 210, or 211 with
// vertical lines or none.
Integer TcxGridTableViewInfo::HeightForRecordCount(Integer count) {
  Integer height = GetNonRecordsAreaHeight(true) + count * (RowsViewInfo() ? RowsViewInfo()->GetRowHeight() : 0);
  const TcxGridLines lines = GridView()->GetOptionsView()->GetGridLines();
  if (lines == glNone || lines == glVertical) ++height;
  return height;
}

// Rounds a proposed height down to whole rows, with no more rows than there are records. With 40
// pixels of other parts and rows of 17, a height of 200 has room for 9 rows and becomes 193; with
// only 5 records it becomes 125, and `extraRecord` allows a sixth row. Before the first layout the
// row height is 0 and the height is returned unchanged.
Integer TcxGridTableViewInfo::AdjustHeightToRecords(Integer height, Boolean extraRecord) {
  const Integer rowHeight = RowsViewInfo() ? RowsViewInfo()->GetRowHeight() : 0;
  if (rowHeight <= 0) return height;
  const Integer nonRows = GetNonRecordsAreaHeight(true);
  Integer rows = (height - nonRows) / rowHeight;
  rows = std::min(rows, GridView()->GetViewData()->GetRecordCount() + (extraRecord ? 1 : 0));
  // Room for one row at least, where the no-data text shows too.
  rows = std::max<Integer>(rows, 1);
  return nonRows + rows * rowHeight;
}

Integer TcxGridTableViewInfo::EqualHeightPageRecordCount() {
  Integer rest = 0;
  return EqualHeightPageRecordCount(rest);
}

// Counts the rows on a page from the row step, that is the row height with its separator, and puts
// the pixels left over into `rest`. A free height of 200 and a step of 18 give 11 rows and a rest
// of 2. Without a row height everything is rest and the count is 0, which also keeps the division
// from running on 0.
Integer TcxGridTableViewInfo::EqualHeightPageRecordCount(Integer& rest) {
  const Integer free = std::max<Integer>(0, UnreducedClientBounds().Height() - GetNonRecordsAreaHeight(false));
  const Integer step = RowsViewInfo() ? RowsViewInfo()->GetRowStep() : 0;
  if (step <= 0) {
    rest = free;
    return 0;
  }
  rest = free % step;
  return free / step;
}

Integer TcxGridTableViewInfo::BufferRecordCount() {
  const Integer rowHeight = RowsViewInfo() ? RowsViewInfo()->GetDataRowHeight() : 0;
  if (rowHeight <= 0) {
    // Not laid out yet: asked again after the layout.
    GridView()->GetTableController()->PostCheckTopRecordIndex();
    return 0;
  }
  // Based on the screen's height and not on the view's, so the buffer still suffices when the view
  // grows up to the size of the screen. The two extra rows more than make up for the remainder the
  // division drops: 1080 pixels and rows of 17 give 63 + 2 = 65.
  return Screen->GetHeight() / rowHeight + 2;
}

// The header has to move first. When the footer and the data rows move they ask the column headers
// which columns are in view, and they lay out cells of columns that have just come in at the
// headers' new places. Moved earlier, they would go by the old positions.
void TcxGridTableViewInfo::OffsetBy(Integer dx, Integer dy) {
  FHeaderViewInfo->Offset(dx, dy);
  FFooterViewInfo->Offset(dx, dy);
  inherited::OffsetBy(dx, dy);
}

// ==== Column container ===========================================================================

TcxGridTableView* TcxGridColumnContainerViewInfo::GridView() const {
  return static_cast<TcxGridTableView*>(GetGridView());
}

TcxGridTableViewInfo* TcxGridColumnContainerViewInfo::GridViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo());
}

void TcxGridColumnContainerViewInfo::BeforeDestruction() {
  DestroyItems();
  inherited::BeforeDestruction();
}

void TcxGridColumnContainerViewInfo::DestroyItems() {
  for (TcxGridColumnHeaderViewInfo* item : FItems) orv::Free(item);
  FItems.clear();
}

TcxGridColumnHeaderViewInfoClass TcxGridColumnContainerViewInfo::GetItemClass() {
  return TcxGridColumnHeaderViewInfo::StaticClass();
}

// The defaults here and in GetItemCount describe a container without items; the header, the footer
// and the group-by box each supply their own pair. The two belong together: the column is asked
// for indexes below the count.
TcxGridColumn* TcxGridColumnContainerViewInfo::GetItemColumn(Integer index) { return nullptr; }

Integer TcxGridColumnContainerViewInfo::GetItemCount() { return 0; }

TcxGridColumnHeaderViewInfo* TcxGridColumnContainerViewInfo::CreateItem(Integer index) {
  TcxGridColumnHeaderViewInfo* item = GetItemClass().Create(this, GetItemColumn(index));
  item->AfterConstruction();
  return item;
}

// Makes items on first use. The vector grows to the item count with null entries and is not shrunk
// here, so an item made for an index stays until DestroyItems. The index must be below
// GetItemCount. Code that must not create an item goes through FItems or ExistingItem instead.
TcxGridColumnHeaderViewInfo* TcxGridColumnContainerViewInfo::Item(Integer index) {
  if (Integer(FItems.size()) < GetItemCount()) FItems.resize(std::size_t(GetItemCount()), nullptr);
  TcxGridColumnHeaderViewInfo*& item = FItems[std::size_t(index)];
  if (!item) item = CreateItem(index);
  return item;
}

// -1 marks a height that has not been measured. Measuring can lay every item out to wrap its
// caption, so the result is kept for the life of the container.
Integer TcxGridColumnContainerViewInfo::ItemHeight() {
  if (FItemHeight == -1) FItemHeight = CalculateItemHeight();
  return FItemHeight;
}

// The tallest item sets the height for all of them. A container without items would come to 0, so
// it is given the height of one text line plus two borders, and an empty header still shows as a
// strip.
Integer TcxGridColumnContainerViewInfo::CalculateItemHeight() {
  Integer height = 0;
  for (Integer i = 0; i < GetItemCount(); ++i) height = std::max(height, Item(i)->CalculateHeight());
  if (height == 0) {
    TcxViewParams params;
    GetViewParams(params);
    height = FontBasedHeight(GetGridViewInfo(), params.Font) +
             2 * TcxGridColumnHeaderViewInfo::GetBorderWidthByPainter(TableViewPainter(GetGridView()));
  }
  return height;
}

// The first column's header also covers the level indents, so its width is the column's own width
// plus those indents: a column of 100 with two levels of 15 gets a header of 130. RealWidth takes
// the indents off again for the data cells.
Integer TcxGridColumnContainerViewInfo::GetColumnWidth(TcxGridColumn* column) {
  Integer width = column->GetWidth();
  if (column->IsFirst()) width += GridViewInfo()->GetLevelIndentsWidth();
  return width;
}

// The minimum grows by the same indents as the width does. If it did not, the first column could
// be sized so narrow that its data cells would have no width left beside the indents.
Integer TcxGridColumnContainerViewInfo::GetColumnMinWidth(TcxGridColumn* column) {
  Integer width = column->GetMinWidth();
  if (column->IsFirst()) width += GridViewInfo()->GetLevelIndentsWidth();
  return width;
}

void TcxGridColumnContainerViewInfo::GetItemClipBounds(TcxGridColumnHeaderViewInfo* item, TRect& rect) {
  // The cells are cut where the horizontally scrolling area ends.
  GridViewInfo()->GetClientBounds(rect);
  rect.Top = GetBounds().Top;
  rect.Bottom = GetBounds().Bottom;
}

TcxCustomGridHitTest* TcxGridColumnContainerViewInfo::GetItemHitTest(const TPoint& point) {
  // Goes through the existing items directly, so that a mouse move creates none. Items that were
  // not laid out, or whose column is scrolled out of view, are passed over because their bounds do
  // not show on screen.
  for (Integer i = 0; i < Integer(FItems.size()); ++i)
    if (TcxGridColumnHeaderViewInfo* item = FItems[std::size_t(i)])
      if (item->GetCalculated() && item->GetVisible())
        if (TcxCustomGridHitTest* hitTest = item->GetHitTest(point)) return hitTest;
  return nullptr;
}

TcxCustomGridHitTest* TcxGridColumnContainerViewInfo::GetHitTest(const TPoint& point) {
  if (!GetVisible() || !IsPointInRect(GetBounds(), point)) return nullptr;
  if (TcxCustomGridHitTest* hitTest = GetItemHitTest(point)) return hitTest;
  return inherited::GetHitTest(point);
}

// The area in which a dragged column header finds a place to drop. It reaches 15 pixels above and
// below the strip, so a header at 40 to 60 takes drops from 25 to 75, and sideways it is cut to
// the visible client area, since the strip itself may be scrolled beyond it.
void TcxGridColumnContainerViewInfo::GetZonesAreaBounds(TRect& rect) {
  rect = GetBounds();
  TRect client;
  GridViewInfo()->GetClientBounds(client);
  rect.Left = client.Left;
  rect.Right = client.Right;
  rect.Top -= 15;
  rect.Bottom += 15;
}

// The box gives no extra margin above or below: the drag has to be inside it. Sideways it is held
// to the client area as for the header.
void TcxGridGroupByBoxViewInfo::GetZonesAreaBounds(TRect& rect) {
  rect = GetBounds();
  TRect client;
  GridViewInfo()->GetClientBounds(client);
  rect.Left = client.Left;
  rect.Right = client.Right;
}

// Tells where a dragged column would be put in, as an index from 0 to the item count, or -1 when
// the point is outside the zone area. An item counts as passed once the point is right of its
// middle. With three headers 100 wide starting at 0, x = 160 has passed the middles 50 and 150 and
// gives 2, while x = 150 gives 1.
Integer TcxGridColumnContainerViewInfo::GetInsertionZone(const TPoint& point) {
  if (!GetVisible()) return -1;
  TRect area;
  GetZonesAreaBounds(area);
  if (!IsPointInRect(area, point)) return -1;
  Integer zone = 0;
  for (Integer i = 0; i < GetItemCount(); ++i) {
    const TRect& b = Item(i)->GetBounds();
    if ((b.Left + b.Right) / 2 < point.X) zone = i + 1;
  }
  return zone;
}

void TcxGridColumnContainerViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  for (TcxGridColumnHeaderViewInfo* item : FItems)
    if (item && item->GetCalculated()) item->Offset(dx, dy);
  // Visibility depends on the new position, so it is worked out after the move. The data rows and
  // the footer read it from here when their own Offset runs, to decide which cells to move, lay
  // out or let go.
  for (TcxGridColumnHeaderViewInfo* item : FItems)
    if (item && item->GetCalculated()) item->CalculateVisible(item->GetBounds().Left, item->GetBounds().Width());
}

// Writes the widths the auto-width layout came to back into the columns. RealWidth is used because
// it leaves the level indents out: a first header of 130 with indents of 30 stores 100, where
// storing 130 would add the indents again at the next layout. The update lock holds the view back
// while the loop still reads this layout's items, and it is released on failure too.
void TcxGridColumnContainerViewInfo::ApplyAutoWidthsToColumns() {
  TcxGridTableView* view = GridView();
  view->BeginUpdate();
  try {
    for (Integer i = 0; i < GetItemCount(); ++i)
      if (TcxGridColumn* column = GetItemColumn(i)) column->SetWidth(Item(i)->RealWidth());
  } catch (...) {
    view->EndUpdate();
    throw;
  }
  view->EndUpdate();
}

// ==== Header =====================================================================================

Integer TcxGridHeaderViewInfoSpecific::GetItemHeight() { return FHeaderViewInfo->ItemHeight(); }

// The helper object takes part in the header's height: CalculateHeight asks it, and it asks back
// for ItemHeight. Its class comes from the table view info. The footer, built on this class, gets
// one as well but works its height out itself.
TcxGridHeaderViewInfo::TcxGridHeaderViewInfo(TcxCustomGridTableViewInfo* gridViewInfo)
    : TcxGridColumnContainerViewInfo(gridViewInfo) {
  FSpecific = static_cast<TcxGridTableViewInfo*>(gridViewInfo)->GetHeaderViewInfoSpecificClass().Create(this);
}

void TcxGridHeaderViewInfo::BeforeDestruction() {
  FreeAndNil(FSpecific);
  inherited::BeforeDestruction();
}

Integer TcxGridHeaderViewInfo::GetItemCount() { return GridView()->GetVisibleColumnCount(); }

// Item i is the header of visible column i. The data rows, the footer and the width limits all
// depend on this when they look a header up by a column's visible index.
TcxGridColumn* TcxGridHeaderViewInfo::GetItemColumn(Integer index) { return GridView()->GetVisibleColumn(index); }

Boolean TcxGridHeaderViewInfo::IsHeightAssigned() { return GridView()->GetOptionsView()->GetHeaderHeight() != 0; }

// A header height other than 0 in the options wins over measuring; 0 stands for the automatic
// height, taken from the tallest caption.
Integer TcxGridHeaderViewInfo::CalculateItemHeight() {
  if (IsHeightAssigned()) return GridView()->GetOptionsView()->GetHeaderHeight();
  return inherited::CalculateItemHeight();
}

Boolean TcxGridHeaderViewInfo::IsItemMultiLine() {
  return GridView()->GetOptionsView()->GetHeaderAutoHeight() && GridViewInfo()->SupportsSizeOptions();
}

// Tells the painter which sides touch another header. The painter leaves out a border that the
// neighbour already draws, and the column header's Calculate then stretches over that neighbour's
// border.
TcxNeighbors TcxGridHeaderViewInfo::GetColumnNeighbors(TcxGridColumn* column) {
  TcxNeighbors neighbors;
  if (!column->IsFirst()) neighbors.Include(nLeft);
  if (!column->IsLast()) neighbors.Include(nRight);
  return neighbors;
}

Boolean TcxGridHeaderViewInfo::IsColumnAutoWidth() { return GridView()->GetOptionsView()->GetColumnAutoWidth(); }

// Shares the client width out among the columns. All minimum and present widths are collected
// first and the results are written back in a second loop, since a fixed column's minimum is its
// present width and must be read before any width changes. Both widths of the first column include
// the level indents, so they match the client width that is shared out.
void TcxGridHeaderViewInfo::CalculateColumnAutoWidths() {
  const Integer count = GetItemCount();
  if (count == 0) return;
  TcxAutoWidthObject autoWidth(count);
  for (Integer i = 0; i < count; ++i) {
    TcxGridColumnHeaderViewInfo* item = Item(i);
    TcxAutoWidthItem* entry = autoWidth.NewItem();
    entry->MinWidth = item->CalculateMinWidth();
    entry->Width = item->WidthValue();
    entry->Fixed = item->GetColumn()->GetFixed();
  }
  autoWidth.SetAvailableWidth(GridViewInfo()->ClientWidthForAutoWidth());
  autoWidth.DistributeWidth();
  for (Integer i = 0; i < count; ++i) Item(i)->SetWidthValue(autoWidth.GetItemAt(i)->AutoWidth);
}

void TcxGridHeaderViewInfo::CalculateAutoWidthsIfNeeded() {
  if (IsColumnAutoWidth()) CalculateColumnAutoWidths();
}

// Adds the widths without the border overlap, so the sum is the distance from the first header's
// left to the last one's right. DataWidth keeps this sum for the rest of the layout.
Integer TcxGridHeaderViewInfo::GetWidth() {
  Integer width = 0;
  for (Integer i = 0; i < GetItemCount(); ++i) width += Item(i)->WidthValue();
  return width;
}

Integer TcxGridHeaderViewInfo::GetPartWidth() { return GridViewInfo()->DataWidth(); }

Boolean TcxGridHeaderViewInfo::GetVisible() { return GridView()->GetOptionsView()->GetHeader(); }

Integer TcxGridHeaderViewInfo::CalculateHeight() { return FSpecific->GetHeight(); }

void TcxGridHeaderViewInfo::CalculateVisible() {
  // The auto widths must be settled before the inherited layout: it can ask for the part's width,
  // which goes through DataWidth, and DataWidth keeps the first sum it gets. Taken too early, that
  // sum would hold the columns' old widths for the header, the footer and the rows alike.
  CalculateAutoWidthsIfNeeded();
  inherited::CalculateVisible();
}

void TcxGridHeaderViewInfo::CalculateInvisible() {
  if (!CalculatesWhenInvisible()) {
    inherited::CalculateInvisible();
    return;
  }
  // The data cells take their places from the column headers, so they are laid out anyway.
  CalculateAutoWidthsIfNeeded();
  inherited::CalculateInvisible();
  TRect rect;
  GetPartBounds(rect);
  // The same walk as in CalculateItems, but started from the part's bounds, as the header's own
  // bounds are those of a hidden part here. The items get real positions and widths although the
  // strip takes no height.
  Integer left = rect.Left;
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = Item(i);
    item->Calculate(left, rect.Top, -1, ItemHeight());
    left += item->WidthValue();
  }
}

void TcxGridHeaderViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  // Hidden headers get their items from CalculateInvisible instead, so the items are laid out here
  // just for a header that shows and takes height.
  if (GetVisible() && GetPartHeight() > 0) CalculateItems();
}

// Lays the headers side by side. With a left edge of 20 and widths of 130, 80 and 60 they start at
// 20, 150 and 230. The step is the plain width; a header may reach one border further left than
// its start, to share the line with its neighbour.
void TcxGridHeaderViewInfo::CalculateItems() {
  Integer left = GetBounds().Left;
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = Item(i);
    item->Calculate(left, GetBounds().Top, -1, ItemHeight());
    left += item->WidthValue();
  }
}

void TcxGridHeaderViewInfo::GetViewParams(TcxViewParams& params) { GridView()->GetStyles()->GetHeaderParams(nullptr, params); }

TBitmap* TcxGridHeaderViewInfo::GetBackgroundBitmap() { return GridView()->GetBackgroundBitmaps()->GetBitmap(bbHeader); }

// The return value tells the caller whether a bitmap was painted. False means the area is still
// bare and needs its colour.
Boolean TcxGridHeaderViewInfo::PaintBackgroundBitmap(TcxCanvas* canvas, const TRect& rect) {
  TBitmap* bitmap = GetBackgroundBitmap();
  if (!bitmap) return false;
  canvas->FillRectOrTile(rect, bitmap, false);
  return true;
}

// The cell beside the header sits at the indicator's top and has the header's height. That lines
// the two up because the table view info starts the indicator one header height above the client
// area.
TcxCustomGridIndicatorItemViewInfo* TcxGridHeaderViewInfo::CreateIndicatorItem(TcxGridIndicatorViewInfo* indicator,
                                                                               Integer index) {
  return indicator->AddItemAt(indicator->GetBounds().Top, GetPartHeight(),
                              TcxGridIndicatorHeaderItemViewInfo::StaticClass());
}

// ==== Column header ==============================================================================

TcxGridColumnHeaderViewInfo::TcxGridColumnHeaderViewInfo(TcxGridColumnContainerViewInfo* container,
                                                         TcxGridColumn* column)
    : TcxCustomGridViewCellViewInfo(container->GetGridViewInfo()), FColumn(column), FContainer(container) {}

void TcxGridColumnHeaderViewInfo::AfterConstruction() {
  inherited::AfterConstruction();
  // The areas are chosen once, from what the column is like at this moment. A column that is
  // sorted or gets a glyph later shows its mark when its header is made anew with the next layout.
  std::vector<TcxGridColumnHeaderAreaViewInfoClass> classes;
  EnumAreaClasses(classes);
  for (const TcxGridColumnHeaderAreaViewInfoClass& cls : classes) {
    FAreaViewInfos.push_back(cls.Create(this));
    // An area that opens a drop-down takes over the one its former self left open.
    FAreaViewInfos.back()->AfterConstruction();
  }
}

void TcxGridColumnHeaderViewInfo::BeforeDestruction() {
  for (TcxGridColumnHeaderAreaViewInfo* area : FAreaViewInfos) orv::Free(area);
  FAreaViewInfos.clear();
  inherited::BeforeDestruction();
}

TcxGridTableView* TcxGridColumnHeaderViewInfo::GridView() const { return static_cast<TcxGridTableView*>(GetGridView()); }

TcxGridTableViewInfo* TcxGridColumnHeaderViewInfo::GridViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo());
}

Boolean TcxGridColumnHeaderViewInfo::IsLast() { return FColumn && FColumn->IsLast(); }

// The order of the list matters twice. An area that comes earlier takes its slice of the text area
// first, so of two on the same side it lies further out. And GetHitTest asks in this order, so the
// sizing edge wins where it lies over the filter button.
void TcxGridColumnHeaderViewInfo::EnumAreaClasses(std::vector<TcxGridColumnHeaderAreaViewInfoClass>& classes) {
  if (CanHorzSize()) classes.push_back(TcxGridColumnHeaderHorzSizingEdgeViewInfo::StaticClass());
  if (HasFilterButton()) classes.push_back(TcxGridColumnHeaderFilterButtonViewInfo::StaticClass());
  if (HasSortingMark()) classes.push_back(TcxGridColumnHeaderSortingMarkViewInfo::StaticClass());
  if (HasHeaderGlyph()) classes.push_back(TcxGridColumnHeaderGlyphViewInfo::StaticClass());
}

// Just the headers in the header strip can be sized by dragging; a header in the group-by box
// belongs to the same kind of column but takes its width from its caption.
Boolean TcxGridColumnHeaderViewInfo::CanHorzSize() {
  return FColumn && FColumn->CanHorzSize() && FContainer->GetContainerKind() == ckHeader;
}

Boolean TcxGridColumnHeaderViewInfo::HasFilterButton() { return FColumn && FColumn->CanFilter(true); }

Boolean TcxGridColumnHeaderViewInfo::HasSortingMark() { return FColumn && FColumn->GetSortOrder() != soNone; }

Boolean TcxGridColumnHeaderViewInfo::HasHeaderGlyph() {
  return FColumn && FColumn->GetHeaderGlyph() && !FColumn->GetHeaderGlyph()->GetEmpty();
}

// Counts an area only when it shows and takes room from the caption, so the gap that goes with it
// in the best fit is added exactly where CalculateAreas would leave one.
Boolean TcxGridColumnHeaderViewInfo::HasAreaAtSide(TAlignment side) {
  for (TcxGridColumnHeaderAreaViewInfo* area : FAreaViewInfos)
    if (area->GetVisible() && area->OccupiesTextArea() && area->GetAlignmentHorz() == side) return true;
  return false;
}

// -1 marks a width not yet taken from the column. In an auto-width view SetWidthValue later
// replaces it with the shared-out width, and from then on that is the answer.
Integer TcxGridColumnHeaderViewInfo::WidthValue() {
  if (FWidth == -1) FWidth = FContainer->GetColumnWidth(FColumn);
  return FWidth;
}

// The width of the column's data cells: the header's width, less the level indents for the first
// column of the header strip. A first header of 130 with indents of 30 gives cells of 100. Zero
// marks a value that has not been worked out.
Integer TcxGridColumnHeaderViewInfo::RealWidth() {
  if (FRealWidth == 0) {
    FRealWidth = WidthValue();
    if (FColumn && FColumn->IsFirst() && FContainer->GetContainerKind() == ckHeader)
      FRealWidth -= GridViewInfo()->GetLevelIndentsWidth();
  }
  return FRealWidth;
}

// Measured from the right edge, because both the level indents and the border overlap lie at the
// left. A first header at 20 to 150 with cells of 100 puts the cells' left at 50.
Integer TcxGridColumnHeaderViewInfo::GetDataCellLeft() { return GetBounds().Right - RealWidth(); }

// A fixed column counts with its present width, so neither the distribution nor the sizing of
// another column can count on taking room from it.
Integer TcxGridColumnHeaderViewInfo::CalculateMinWidth() {
  if (FColumn->GetFixed()) return WidthValue();
  return FContainer->GetColumnMinWidth(FColumn);
}

// How wide the column may be dragged. Without auto width there is no limit. With it, the columns
// to the left keep their widths and those to the right can shrink to their minimum: in a client
// width of 500 with four columns 100 wide and minimums of 20, the second one can reach 500 - 100 -
// 20 - 20 = 360. For the last column the ones before it give way instead, as nothing lies to its
// right.
Integer TcxGridColumnHeaderViewInfo::CalculateMaxWidth() {
  if (!GridView()->GetOptionsView()->GetColumnAutoWidth()) return orv::kGridMaxInt;
  Integer width = GridViewInfo()->ClientWidthForAutoWidth();
  const Integer count = FContainer->GetItemCount();
  const Integer index = FColumn->GetVisibleIndex();
  if (index == count - 1) {
    for (Integer i = 0; i < count - 1; ++i) width -= FContainer->Item(i)->CalculateMinWidth();
  } else {
    for (Integer i = 0; i < index; ++i) width -= FContainer->Item(i)->WidthValue();
    for (Integer i = index + 1; i < count; ++i) width -= FContainer->Item(i)->CalculateMinWidth();
  }
  return std::max(width, CalculateMinWidth());
}

void TcxGridColumnHeaderViewInfo::CheckWidth(Integer& width) {
  // std::clamp requires that its lower bound is not above its upper one, which the inner max
  // guarantees when the other columns leave less room than this column's minimum.
  width = std::clamp(width, CalculateMinWidth(), std::max(CalculateMinWidth(), CalculateMaxWidth()));
}

// A header is in view as soon as a part of it lies in the client area. One that merely touches an
// edge is not: in an area of 20 to 420, a header that ends at 20 or starts at 420 is out. Data and
// footer cells are made and kept by this flag.
void TcxGridColumnHeaderViewInfo::CalculateVisible(Integer left, Integer width) {
  TRect client;
  GridViewInfo()->GetClientBounds(client);
  SetVisible(left < client.Right && left + width > client.Left);
}

Integer TcxGridColumnHeaderViewInfo::CalculateWidth() { return WidthValue(); }

Integer TcxGridColumnHeaderViewInfo::CalculateHeight() {
  CheckCalculateParams();
  const Integer borders = 2 * GetBorderWidthByPainter(TableViewPainter(GetGridView()));
  const Integer oneLine = GetGridViewInfo()->GetFontHeight(Params().Font) + 4 + borders;
  // A single line needs the font height, 4 pixels and both borders: 13 + 4 + 2 = 19. For wrapping
  // captions the trial layout below gets this value as its height on purpose: passing -1 would
  // make Calculate ask this method for the height again, without end. The bounds it leaves at 0, 0
  // last until the container places the header.
  if (!GetMultiLine()) return oneLine;
  // The caption wraps in the text area the header's width leaves beside its sort mark, filter
  // button and glyph. The header is measured before the layout places it: it is laid out at its
  // width here first, so that the caption is measured in the area it will be painted in.
  Calculate(0, 0, -1, oneLine);
  return TextHeight(false) + 4 + borders;
}

void TcxGridColumnHeaderViewInfo::BeforeRecalculation() {
  inherited::BeforeRecalculation();
  // The bounds drop what the neighbour overlap added.
  TRect b = GetBounds();
  // Calculate adds the overlap again from zero. If the bounds kept the old one, a header laid out
  // again at its own bounds would grow by one border to the left and top each time.
  b.Left += FAdditionalWidthAtLeft;
  b.Top += FAdditionalHeightAtTop;
  SetBounds(b);
  FAdditionalWidthAtLeft = 0;
  FAdditionalHeightAtTop = 0;
}

// Places the header and then its areas. Width and height of -1 stand for the header's own values.
// Where the painter leaves the left or top border out because a neighbour draws it, the header is
// stretched over that neighbour's border: at 150 with a width of 80 and a border of 1 it covers
// 149 to 230, so its right edge stays put.
void TcxGridColumnHeaderViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  FAdditionalWidthAtLeft = 0;
  FAdditionalHeightAtTop = 0;
  if (width == -1) width = WidthValue();
  if (height == -1) height = CalculateHeight();
  // Decided on the plain position, before the overlap is added. Otherwise a header starting
  // exactly at the client's right edge would count as visible by its border alone.
  CalculateVisible(leftBound, width);
  FNeighbors = FContainer->GetColumnNeighbors(FColumn);
  TcxCustomLookAndFeelPainterClass painter = TableViewPainter(GetGridView());
  const TcxBorders painterBorders = painter->HeaderCellBorders(FNeighbors);
  const Integer borderWidth = GetBorderWidthByPainter(painter);
  if (!painterBorders.Contains(bLeft)) {
    leftBound -= borderWidth;
    width += borderWidth;
    FAdditionalWidthAtLeft = borderWidth;
  }
  if (!painterBorders.Contains(bTop)) {
    topBound -= borderWidth;
    height += borderWidth;
    FAdditionalHeightAtTop = borderWidth;
  }
  inherited::Calculate(leftBound, topBound, width, height);
  CalculateAreas();
}

// Divides the header between its areas and its caption. It starts from the content bounds each
// time, so it can be run again when an area comes or goes. With content from 22 to 148 the text
// area starts as 24 to 146; a button 15 wide at the right cuts it to 131, and the gap for a
// caption that is not empty leaves 129.
void TcxGridColumnHeaderViewInfo::CalculateAreas() {
  GetContentBounds(FTextAreaBounds);
  FTextAreaBounds = GetInflatedRect(FTextAreaBounds, -2, -2);
  Boolean leftArea = false, rightArea = false;
  for (TcxGridColumnHeaderAreaViewInfo* area : FAreaViewInfos) {
    // An area inside the text area gets what the areas before it have left over; one outside it,
    // such as an edge on the border, is placed in the whole header.
    const TRect available = area->ResidesInTextArea() ? FTextAreaBounds : GetBounds();
    area->CalculateArea(available, FTextAreaBounds);
    if (area->GetVisible() && area->OccupiesTextArea()) {
      if (area->GetAlignmentHorz() == taLeftJustify) leftArea = true;
      if (area->GetAlignmentHorz() == taRightJustify) rightArea = true;
    }
  }
  if (!Text().empty()) {
    if (leftArea) FTextAreaBounds.Left += 2;
    if (rightArea) FTextAreaBounds.Right -= 2;
  }
}

TAlignment TcxGridColumnHeaderViewInfo::GetAlignmentHorz() {
  return FColumn ? FColumn->GetHeaderAlignmentHorz() : taLeftJustify;
}

TcxAlignmentVert TcxGridColumnHeaderViewInfo::GetAlignmentVert() {
  return FColumn ? FColumn->GetHeaderAlignmentVert() : vaTop;
}

TcxBorders TcxGridColumnHeaderViewInfo::GetBorders() { return cxBordersAll; }

Integer TcxGridColumnHeaderViewInfo::GetBorderWidth(TcxBorder side) {
  return GetBorderWidthByPainter(TableViewPainter(GetGridView()));
}

void TcxGridColumnHeaderViewInfo::GetCaption(AnsiString& text) {
  if (FColumn && FColumn->GetOptions()->GetShowCaption())
    text = FColumn->GetCaption();
  else
    text.clear();
}

Boolean TcxGridColumnHeaderViewInfo::GetMultiLine() { return FContainer->IsItemMultiLine(); }

// A header with an assigned height may have room for several lines, so its caption wraps when
// painted, although the height was not measured from wrapped text. That is the difference from
// GetMultiLine, which governs the measuring.
Boolean TcxGridColumnHeaderViewInfo::GetPaintsMultiLine() {
  return GetMultiLine() || FContainer->IsItemMultiLinePainting(this) ||
         (FContainer->GetContainerKind() == ckHeader && GridView()->GetOptionsView()->GetHeaderHeight() != 0);
}

Boolean TcxGridColumnHeaderViewInfo::GetShowEndEllipsis() { return GridView()->GetOptionsView()->GetHeaderEndEllipsis(); }

void TcxGridColumnHeaderViewInfo::GetClipArea(TRect& rect) { FContainer->GetItemClipBounds(this, rect); }

void TcxGridColumnHeaderViewInfo::GetViewParams(TcxViewParams& params) {
  GridView()->GetStyles()->GetHeaderParams(FColumn, params);
}

TBitmap* TcxGridColumnHeaderViewInfo::GetBackgroundBitmap() { return FContainer->GetBackgroundBitmap(); }

// The width at which the caption shows in full. The overlap is taken off because it does not
// belong to the column, and the 2 pixel gaps match those of CalculateAreas. The areas' widths are
// added without asking whether they show now, so a column fitted while its filter button is hidden
// has room for it when it appears.
Integer TcxGridColumnHeaderViewInfo::GetBestFitWidth() {
  Integer width = inherited::GetBestFitWidth() - FAdditionalWidthAtLeft;
  if (HasAreaAtSide(taLeftJustify)) width += 2;
  if (HasAreaAtSide(taRightJustify)) width += 2;
  for (TcxGridColumnHeaderAreaViewInfo* area : FAreaViewInfos)
    if (area->OccupiesTextArea()) width += area->CalculateWidth();
  return width;
}

void TcxGridColumnHeaderViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  inherited::InitHitTest(hitTest);
  if (auto* columnHitTest = dynamic_cast<TcxCustomGridColumnHitTest*>(hitTest)) {
    columnHitTest->SetColumn(FColumn);
    columnHitTest->SetHitContainerKind(FContainer->GetContainerKind());
  }
}

TcxCustomGridHitTest* TcxGridColumnHeaderViewInfo::GetHitTest(const TPoint& point) {
  // The areas lie on top of the header, so they are asked first. An area without a hit test class
  // is passed over, and the point then counts as the header's own.
  for (TcxGridColumnHeaderAreaViewInfo* area : FAreaViewInfos)
    if (area->GetCalculated() && area->GetHitTestClass())
      if (TcxCustomGridHitTest* hitTest = area->GetHitTest(point)) return hitTest;
  return inherited::GetHitTest(point);
}

// The text area and the areas hold absolute coordinates and have to follow; left behind, the
// caption and marks would be painted at the old place.
void TcxGridColumnHeaderViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  FTextAreaBounds = GetOffsetRect(FTextAreaBounds, dx, dy);
  for (TcxGridColumnHeaderAreaViewInfo* area : FAreaViewInfos)
    if (area->GetCalculated()) area->Offset(dx, dy);
}

// Mouse tracking is needed even with a painter that has no hot look when an area appears only
// under the mouse, as otherwise nothing would bring that area up.
Boolean TcxGridColumnHeaderViewInfo::HotTrackable() {
  if (TableViewPainter(GetGridView())->SupportsHeaderHotTrack()) return true;
  for (TcxGridColumnHeaderAreaViewInfo* area : FAreaViewInfos)
    if (area->ShowsOnlyWhenHot()) return true;
  return false;
}

// An area that shows only when hot changes the room left for the caption, so the areas are laid
// out again. This is done before the inherited handling, so that any painting it leads to finds
// the new text area.
void TcxGridColumnHeaderViewInfo::StateChanged(TcxGridCellState prevState) {
  Boolean hotOnlyAreas = false;
  for (TcxGridColumnHeaderAreaViewInfo* area : FAreaViewInfos)
    if (area->ShowsOnlyWhenHot()) hotOnlyAreas = true;
  if (hotOnlyAreas && GetCalculated()) CalculateAreas();
  inherited::StateChanged(prevState);
}

Boolean TcxGridColumnHeaderViewInfo::HasHint() { return GridView()->GetOptionsBehavior()->GetColumnHeaderHints(); }

Boolean TcxGridColumnHeaderViewInfo::IsHeaderPressed() {
  if (!CanPress()) return false;
  if (GetState() == gcsPressed) return true;
  // The press the controller holds shows also where the look does not track the mouse.
  auto* controller = dynamic_cast<TcxGridTableController*>(GridView()->GetController());
  return controller && FColumn && controller->GetPressedColumn() == FColumn;
}

// Goes past the inherited handling for a plain left press on a header that can be pressed. At
// design time the press selects the column and Shift adds it to the selection; at run time the
// controller is given the pressed column first and then the column's click is raised. The second
// press of a double click stops early and so raises no click of its own.
Boolean TcxGridColumnHeaderViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button, TShiftState shift) {
  const Boolean handled = inherited::MouseDown(hitTest, button, shift);
  if (button != mbLeft || shift.Contains(ssDouble) || !CanPress() || !FColumn) return handled;
  TcxGridTableView* view = GridView();
  if (view->IsDesignTime()) {
    if (TcxCustomGridDesignController* design = view->GetController()->DesignController())
      design->SelectObject(FColumn, !shift.Contains(ssShift));
    return true;
  }
  if (auto* controller = dynamic_cast<TcxGridTableController*>(view->GetController())) controller->SetPressedColumn(FColumn);
  // The handlers may lay the view out again, which frees this header: nothing of it is used after.
  FColumn->DoHeaderClick();
  return true;
}

Boolean TcxGridColumnHeaderViewInfo::HasCustomDraw() {
  return (FColumn && FColumn->HasCustomDrawHeader()) || GridView()->HasCustomDrawColumnHeader();
}

// The column's handler goes first, and the view's is asked if that one did not report the drawing
// as done. The result tells the painter whether its own drawing is still needed.
Boolean TcxGridColumnHeaderViewInfo::CustomDraw(TcxCanvas* canvas) {
  Boolean done = false;
  if (FColumn) FColumn->DoCustomDrawHeader(canvas, this, done);
  if (!done) GridView()->DoCustomDrawColumnHeader(canvas, this, done);
  return done;
}

// ---- Areas ----

TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo(TcxGridColumnHeaderViewInfo* columnHeaderViewInfo)
    : TcxCustomGridViewCellViewInfo(columnHeaderViewInfo->GetGridViewInfo()),
      FColumnHeaderViewInfo(columnHeaderViewInfo) {}

TcxCanvas* TcxGridColumnHeaderAreaViewInfo::GetCanvas() { return GetGridViewInfo()->Canvas(); }

// The header fills in the column and the container kind, so a hit on one of its areas carries the
// same facts. The area then puts itself in as the view info; done before the header's turn, it
// could be overwritten.
void TcxGridColumnHeaderAreaViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  FColumnHeaderViewInfo->InitHitTest(hitTest);
  hitTest->SetViewInfo(this);
}

// Places the area at its side of `available` and cuts the slice it takes off `textArea`. In 24 to
// 146 an area 15 wide aligned right gets 131 to 146 and the text ends at 131. A width or height of
// 0 means the area fills that direction.
void TcxGridColumnHeaderAreaViewInfo::CalculateArea(const TRect& available, TRect& textArea) {
  CheckCalculateParams();
  const Integer width = CalculateWidth();
  const Integer height = CalculateHeight();
  TRect rect = available;
  if (width != 0) {
    switch (GetAlignmentHorz()) {
      case taLeftJustify:
        rect.Right = rect.Left + width;
        if (OccupiesTextArea()) textArea.Left = rect.Right;
        break;
      case taRightJustify:
        rect.Left = rect.Right - width;
        if (OccupiesTextArea()) textArea.Right = rect.Left;
        break;
      case taCenter: {
        TcxGridColumnHeaderViewInfo* header = FColumnHeaderViewInfo;
        const Boolean oppositeVert = (GetAlignmentVert() == vaTop && header->AlignmentVert() == vaBottom) ||
                                     (GetAlignmentVert() == vaBottom && header->AlignmentVert() == vaTop);
        const Integer space = rect.Width();
        // A centred glyph beside a centred caption is treated as one block with it. In a space of
        // 100 from 0, a glyph of 16 and a text of 40 leave 44 free, so the glyph lies at 22 to 38
        // and the text at 38 to 78. A pair too wide for the space starts at the left edge. If one
        // is at the top and the other at the bottom they share no line, and the glyph is centred
        // alone.
        if (OccupiesTextArea() && header->AlignmentHorz() == taCenter && !oppositeVert) {
          const Integer textWidth = header->Text().empty() ? 0 : header->TextWidth();
          if (width + textWidth < space) rect.Left += (space - width - textWidth) / 2;
          rect.Right = rect.Left + width;
          textArea.Left = rect.Right;
          textArea.Right = std::min(textArea.Right, textArea.Left + textWidth);
        } else {
          rect.Left += (space - width) / 2;
          rect.Right = rect.Left + width;
        }
        break;
      }
    }
  }
  if (height != 0) {
    switch (GetAlignmentVert()) {
      case vaTop: rect.Bottom = rect.Top + height; break;
      case vaBottom: rect.Top = rect.Bottom - height; break;
      case vaCenter:
        // Centred by the full available height: an area 10 high in 20 starts 5 below the top. One
        // taller than the space gets a negative shift and sticks out on both sides.
        rect.Top += (available.Height() - height) / 2;
        rect.Bottom = rect.Top + height;
        break;
    }
  }
  Calculate(rect);
}

void TcxGridColumnHeaderHorzSizingEdgeViewInfo::CalculateArea(const TRect& available, TRect& textArea) {
  inherited::CalculateArea(available, textArea);
  // Centred on the header's right border.
  Offset(CalculateWidth() / 2, 0);
}

Boolean TcxGridColumnHeaderHorzSizingEdgeViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                             TShiftState shift) {
  // A double click on the edge fits the column to its content. It is caught here, before the
  // inherited handling would see it as an ordinary press.
  if (button == mbLeft && shift.Contains(ssDouble)) {
    GetColumn()->ApplyBestFit(true, true);
    return true;
  }
  return inherited::MouseDown(hitTest, button, shift);
}

Boolean TcxGridColumnHeaderFilterButtonViewInfo::IsAlwaysShown() {
  return ColumnHeaderViewInfo()->GridView()->GetOptionsView()->GetShowColumnFilterButtons() == sfbAlways;
}

// Unless the button is set to show at all times, it appears while its header is hot or pressed.
// Its own pressed state counts too, so the button stays while it is held or open even if the mouse
// has left the header.
Boolean TcxGridColumnHeaderFilterButtonViewInfo::GetVisible() {
  if (IsAlwaysShown()) return true;
  const TcxGridCellState state = ColumnHeaderViewInfo()->GetState();
  return state == gcsSelected || state == gcsPressed || GetState() == gcsPressed;
}

void TcxGridColumnHeaderFilterButtonViewInfo::StateChanged(TcxGridCellState prevState) {
  inherited::StateChanged(prevState);
  // When the button disappears its place goes back to the caption, which needs a new layout of the
  // areas and a repaint. A header that is being destroyed is left alone, since the state of its
  // button may still change on the way down.
  if (!FWasVisible || GetVisible()) return;
  TcxGridColumnHeaderViewInfo* header = ColumnHeaderViewInfo();
  if (header->GetCalculated() && !header->IsDestroying()) {
    header->CalculateAreas();
    header->Invalidate();
  }
}

Integer TcxGridColumnHeaderFilterButtonViewInfo::CalculateWidth() {
  return TableViewPainter(GetGridView())->FilterDropDownArrowButtonSize().X;
}

Integer TcxGridColumnHeaderFilterButtonViewInfo::CalculateHeight() {
  return TableViewPainter(GetGridView())->FilterDropDownArrowButtonSize().Y;
}

// With no hit test class at design time the header's search passes the button over, so the press
// reaches the header and selects the column.
TClass TcxGridColumnHeaderFilterButtonViewInfo::GetHitTestClass() {
  if (GetGridView()->IsDesignTime()) return nullptr;
  return TcxGridColumnHeaderFilterButtonHitTest::StaticClass();
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderFilterButtonViewInfo::GetPainterClass() {
  return TcxGridColumnHeaderFilterButtonPainter::StaticClass();
}

Integer TcxGridColumnHeaderSortingMarkViewInfo::CalculateWidth() {
  return TableViewPainter(GetGridView())->SortArrowAreaSize().X;
}

Integer TcxGridColumnHeaderSortingMarkViewInfo::CalculateHeight() {
  return TableViewPainter(GetGridView())->SortArrowAreaSize().Y;
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderSortingMarkViewInfo::GetPainterClass() {
  return TcxGridColumnHeaderSortingMarkPainter::StaticClass();
}

// The glyph is used without a test for null here and in CalculateHeight, because the area is made
// only when HasHeaderGlyph has found a glyph that is not empty.
Integer TcxGridColumnHeaderGlyphViewInfo::CalculateWidth() { return GetColumn()->GetHeaderGlyph()->GetWidth(); }

Integer TcxGridColumnHeaderGlyphViewInfo::CalculateHeight() { return GetColumn()->GetHeaderGlyph()->GetHeight(); }

TAlignment TcxGridColumnHeaderGlyphViewInfo::GetAlignmentHorz() { return GetColumn()->GetHeaderGlyphAlignmentHorz(); }

TcxAlignmentVert TcxGridColumnHeaderGlyphViewInfo::GetAlignmentVert() {
  return GetColumn()->GetHeaderGlyphAlignmentVert();
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderGlyphViewInfo::GetPainterClass() {
  return TcxGridColumnHeaderGlyphPainter::StaticClass();
}

// ==== Footer =====================================================================================

TcxGridFooterViewInfo::TcxGridFooterViewInfo(TcxCustomGridTableViewInfo* gridViewInfo)
    : TcxGridHeaderViewInfo(gridViewInfo) {}

void TcxGridFooterViewInfo::AfterConstruction() {
  inherited::AfterConstruction();
  // The summary items are gathered before any cell exists, since the cells are made later on
  // demand and CreateItem picks each one's summary by its index in that list.
  CreateItems();
}

// The cell gets its summary item before anyone can ask for its caption or style. The cast depends
// on GetItemClass returning a footer cell class.
TcxGridColumnHeaderViewInfo* TcxGridFooterViewInfo::CreateItem(Integer index) {
  TcxGridColumnHeaderViewInfo* item = inherited::CreateItem(index);
  static_cast<TcxGridFooterCellViewInfo*>(item)->SetSummaryItem(FSummaryItems[std::size_t(index)]);
  return item;
}

// Adds to the list it is given without clearing it, in the order the summary holds them. A
// controller without a summary leaves the list as it was.
void TcxGridFooterViewInfo::GetSummaryItemsList(std::vector<TcxDataSummaryItem*>& items) {
  TcxDataSummary* summary = GridView()->GetDataController()->GetSummary();
  if (!summary) return;
  TcxDataFooterSummaryItems* footer = summary->GetFooterSummaryItems();
  for (Integer i = 0; i < footer->GetCount(); ++i) items.push_back(static_cast<TcxDataSummaryItem*>(footer->GetItem(i)));
}

Boolean TcxGridFooterViewInfo::AllowsMultipleSummaries() {
  return GridView()->GetOptionsView()->GetFooterMultiSummaries() && GridViewInfo()->SupportsMultiSummaries();
}

// Picks the summaries that get a cell: those placed in the footer whose column is visible and
// belongs to this view. Unless several per column are allowed, the first one for a column wins.
// With a sum and a count both linked to one column, the first setting gives two cells, one above
// the other, and the second gives just the sum.
void TcxGridFooterViewInfo::CreateItems() {
  FSummaryItems.clear();
  std::vector<TcxDataSummaryItem*> all;
  GetSummaryItemsList(all);
  std::vector<TcxGridColumn*> seen;
  for (TcxDataSummaryItem* item : all) {
    if (item->GetPosition() != spFooter) continue;
    auto* column = dynamic_cast<TcxGridColumn*>(item->GetItemLink());
    if (!column || column->GetVisibleIndex() < 0 || column->GetGridView() != GridView()) continue;
    if (!AllowsMultipleSummaries()) {
      if (std::find(seen.begin(), seen.end(), column) != seen.end()) continue;
      seen.push_back(column);
    }
    FSummaryItems.push_back(item);
  }
  PrepareSummaryItems(FSummaryItems);
}

// An index here counts summary items, not visible columns, so a column can come up several times
// or not at all. The cast holds because CreateItems let in only items linked to a grid column.
TcxGridColumn* TcxGridFooterViewInfo::GetItemColumn(Integer index) {
  return static_cast<TcxGridColumn*>(FSummaryItems[std::size_t(index)]->GetItemLink());
}

TcxGridColumnHeaderViewInfoClass TcxGridFooterViewInfo::GetItemClass() {
  return TcxGridFooterCellViewInfo::StaticClass();
}

// A cell's row is the number of earlier cells of the same column. For items on the columns A, B, A
// the rows are 0, 0 and 1, so each column's cells stack downwards from the top.
Integer TcxGridFooterViewInfo::GetCellRowIndex(Integer index) {
  Integer row = 0;
  for (Integer i = 0; i < index; ++i)
    if (GetItemColumn(i) == GetItemColumn(index)) ++row;
  return row;
}

// The deepest stack of cells decides, and a footer without summaries still has one row, so that it
// keeps its height. Being at least 1, the result lets RowCount use 0 as its mark for "not
// counted".
Integer TcxGridFooterViewInfo::CalculateRowCount() {
  if (GetItemCount() == 0) return 1;
  Integer rows = 1;
  for (Integer i = 0; i < GetItemCount(); ++i) rows = std::max(rows, GetCellRowIndex(i) + 1);
  return rows;
}

Integer TcxGridFooterViewInfo::RowCount() {
  if (FRowCount == 0) FRowCount = CalculateRowCount();
  return FRowCount;
}

// Wrapping is limited to a footer of one row. The rows all share one item height, so a wrapped
// text in one cell would make every row that tall.
Boolean TcxGridFooterViewInfo::IsItemMultiLine() {
  return GridView()->GetOptionsView()->GetFooterAutoHeight() && GridViewInfo()->SupportsSizeOptions() && !IsMultiRow();
}

Integer TcxGridFooterViewInfo::CalculateItemHeight() {
  // The header's rule for the cells, without the header's own height option.
  return TcxGridColumnContainerViewInfo::CalculateItemHeight() + 2 * TableViewPainter(GetGridView())->FooterCellIndent();
}

TcxBorders TcxGridFooterViewInfo::GetBorders() { return TableViewPainter(GetGridView())->FooterBorders(); }

Integer TcxGridFooterViewInfo::GetBorderWidth(TcxBorder side) { return TableViewPainter(GetGridView())->FooterBorderWidth(); }

Integer TcxGridFooterViewInfo::BorderSize(TcxBorder side) { return GetBorders().Contains(side) ? GetBorderWidth(side) : 0; }

Integer TcxGridFooterViewInfo::GetFooterSeparatorHeight() {
  return HasFooterSeparator() ? TableViewPainter(GetGridView())->FooterSeparatorSize() : 0;
}

// One border above and below, the rows, and the separator on top of it all: with borders of 1, two
// rows of 21 and a separator of 2 this gives 46. GetItemsAreaBounds takes the same pieces off
// again, so the two must stay in step.
Integer TcxGridFooterViewInfo::CalculateHeight() {
  return BorderSize(bTop) + RowCount() * ItemHeight() + BorderSize(bBottom) + GetFooterSeparatorHeight();
}

Boolean TcxGridFooterViewInfo::GetVisible() { return GridView()->GetOptionsView()->GetFooter(); }

Integer TcxGridFooterViewInfo::GetPartWidth() { return GridViewInfo()->DataWidth(); }

void TcxGridFooterViewInfo::GetSeparatorAreaBounds(TRect& rect) {
  rect = GetBounds();
  rect.Bottom = rect.Top + GetFooterSeparatorHeight();
}

void TcxGridFooterViewInfo::GetBoundsBelowSeparator(TRect& rect) {
  rect = GetBounds();
  rect.Top += GetFooterSeparatorHeight();
}

// What is left for the cells, found from the outside in: the separator goes off the top first and
// the borders are then taken off inside the part below it.
void TcxGridFooterViewInfo::GetItemsAreaBounds(TRect& rect) {
  GetBoundsBelowSeparator(rect);
  rect.Left += BorderSize(bLeft);
  rect.Top += BorderSize(bTop);
  rect.Right -= BorderSize(bRight);
  rect.Bottom -= BorderSize(bBottom);
}

// The first column's cell starts at the area's own left edge, just inside the footer's border. The
// others start at their header's left, with the overlap added back, so they stand under the
// header's plain position and not under its stretched border.
Integer TcxGridFooterViewInfo::GetCellLeftForColumn(TcxGridColumn* column) {
  TRect area;
  GetItemsAreaBounds(area);
  if (column->IsFirst()) return area.Left;
  TcxGridColumnHeaderViewInfo* header = GridViewInfo()->HeaderViewInfo()->Item(column->GetVisibleIndex());
  return header->GetBounds().Left + header->AdditionalWidthAtLeft();
}

Integer TcxGridFooterViewInfo::GetCellTopAt(Integer index) {
  TRect area;
  GetItemsAreaBounds(area);
  return area.Top + GetCellRowIndex(index) * ItemHeight() + GridViewInfo()->GetCellTopOffset();
}

Boolean TcxGridFooterViewInfo::IsCellVisible(Integer index) {
  return GridViewInfo()->HeaderViewInfo()->Item(GetItemColumn(index)->GetVisibleIndex())->GetVisible();
}

// The counterpart of GetCellLeftForColumn: the first cell starts after the left border, so its
// width gives that border up, and the last one stops before the right border. With a header 130
// wide at 20, a border of 1 and an indent of 2, the cell is 125 wide and runs from 23 to 148, one
// indent short of the header's end at 150.
Integer TcxGridFooterViewInfo::GetCellWidthForColumn(TcxGridColumn* column) {
  TcxGridColumnHeaderViewInfo* header = GridViewInfo()->HeaderViewInfo()->Item(column->GetVisibleIndex());
  Integer width = header->WidthValue();
  if (column->IsFirst()) width -= BorderSize(bLeft);
  if (column->IsLast()) width -= BorderSize(bRight);
  return width - 2 * TableViewPainter(GetGridView())->FooterCellIndent();
}

void TcxGridFooterViewInfo::CalculateCell(Integer index) {
  TcxGridColumn* column = GetItemColumn(index);
  const Integer indent = TableViewPainter(GetGridView())->FooterCellIndent();
  const TRect rect{GetCellLeftForColumn(column) + indent, GetCellTopAt(index) + indent, 0, 0};
  // The item height includes the indents, as CalculateItemHeight added them above and below, so
  // they come off again here for the cell itself.
  Item(index)->Calculate(rect.Left, rect.Top, GetCellWidthForColumn(column), ItemHeight() - 2 * indent);
}

// Cells of columns that are out of view are not laid out, and so not made by this loop. Offset
// catches up with them when their column scrolls in.
void TcxGridFooterViewInfo::CalculateItems() {
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (IsCellVisible(i)) CalculateCell(i);
}

TcxCustomGridHitTest* TcxGridFooterViewInfo::GetItemHitTest(const TPoint& point) {
  if (TcxCustomGridHitTest* hitTest = inherited::GetItemHitTest(point)) return hitTest;
  TRect area;
  GetItemsAreaBounds(area);
  TcxGridHeaderViewInfo* header = GridViewInfo()->HeaderViewInfo();
  // A point under a column that has no cell there still names the column, with a null summary
  // item, so that a summary can be chosen for it. In a footer of one row the place is one item
  // high; with several rows it takes the full height of the items' area.
  for (Integer i = 0; i < header->GetItemCount(); ++i) {
    TcxGridColumnHeaderViewInfo* columnHeader = header->Item(i);
    TRect cell{columnHeader->GetBounds().Left, area.Top, columnHeader->GetBounds().Right, area.Bottom};
    if (!IsMultiRow()) cell.Bottom = cell.Top + ItemHeight();
    if (IsPointInRect(cell, point)) {
      auto* hitTest = static_cast<TcxGridFooterCellHitTest*>(
          TcxCustomGridHitTest::Instance(GetCellHitTestClass(), point));
      // The footer's own filling comes first, so that the column, the container kind and the null
      // summary item set after it are what the caller finds. The hit test comes from Instance, so
      // these fields are set each time and hold nothing from an earlier hit.
      InitHitTest(hitTest);
      hitTest->SetColumn(columnHeader->GetColumn());
      hitTest->SetHitContainerKind(GetContainerKind());
      hitTest->SetSummaryItem(nullptr);
      return hitTest;
    }
  }
  return nullptr;
}

void TcxGridFooterViewInfo::GetViewParams(TcxViewParams& params) {
  GridView()->GetStyles()->GetFooterParams(nullptr, nullptr, -1, nullptr, params);
}

TBitmap* TcxGridFooterViewInfo::GetBackgroundBitmap() { return GridView()->GetBackgroundBitmaps()->GetBitmap(bbFooter); }

// The widest of the column's summary cells with the indents around it, or 0 when the column has
// none, so that it does not affect the column's best fit.
Integer TcxGridFooterViewInfo::GetBestFitWidth(TcxGridColumn* column) {
  Integer width = 0;
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (GetItemColumn(i) == column)
      width = std::max(width, Item(i)->GetBestFitWidth() + 2 * TableViewPainter(GetGridView())->FooterCellIndent());
  return width;
}

void TcxGridFooterViewInfo::Offset(Integer dx, Integer dy) {
  // Calls the part's Offset directly and goes round the container's, which would move every cell
  // that is laid out. The cells need a choice instead: those in view are moved, or laid out if
  // they are new, and the headers they are placed by have already been moved.
  TcxCustomGridPartViewInfo::Offset(dx, dy);
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = ExistingItem(i);
    if (!IsCellVisible(i)) {
      // Its column left the view: the cell stays where it was, so it is neither painted nor hit
      // there, and it is laid out anew under its column when the column comes back.
      if (item) item->ResetCalculated();
      continue;
    }
    if (item && item->GetCalculated())
      item->Offset(dx, dy);
    else
      CalculateCell(i);
  }
}

// ---- Footer cells ----

TAlignment TcxGridFooterCellViewInfo::GetAlignmentHorz() {
  return GetColumn() ? GetColumn()->GetFooterAlignmentHorz() : taLeftJustify;
}

Integer TcxGridFooterCellViewInfo::GetBorderWidth(TcxBorder side) {
  return TableViewPainter(GetGridView())->FooterCellBorderWidth();
}

Integer TcxGridFooterCellViewInfo::CalculateHeight() {
  CheckCalculateParams();
  const Integer borders = 2 * GetBorderWidth(bTop);
  const Integer oneLine = GetGridViewInfo()->GetFontHeight(Params().Font) + 4 + borders;
  // The trial layout below is given a height for the same reason as in a column header, so that it
  // does not come back here. A cell without a column has no width to wrap in and stays at one
  // line.
  if (!GetMultiLine() || !GetColumn()) return oneLine;
  // As a header's caption, the text wraps in the text area the cell's width leaves: the cell is
  // laid out at that width before its text is measured.
  Calculate(0, 0, static_cast<TcxGridFooterViewInfo*>(GetContainer())->GetCellWidthForColumn(GetColumn()), oneLine);
  return TextHeight(false) + 4 + borders;
}

void TcxGridFooterCellViewInfo::GetCaption(AnsiString& text) {
  text.clear();
  auto* footer = static_cast<TcxGridFooterViewInfo*>(GetContainer());
  TcxDataSummary* summary = GridView()->GetDataController()->GetSummary();
  if (!summary || !FSummaryItem) return;
  TcxDataFooterSummaryItems* items = summary->GetFooterSummaryItems();
  // The summary text is asked for by index among all the footer's summary items. A cell's own
  // index does not serve, since CreateItems leaves items out, so the item is looked up in the full
  // list.
  for (Integer i = 0; i < items->GetCount(); ++i)
    if (items->GetItem(i) == FSummaryItem) {
      try {
        text = summary->GetFooterSummaryText(i);
      } catch (Exception&) {
        // A value the format (or the item's text handler) fails on is reported to the
        // application; the cell keeps its text.
        if (Application) Application->HandleException(GridView()->GetControl());
      }
      break;
    }
  (void)footer;
}

void TcxGridFooterCellViewInfo::GetViewParams(TcxViewParams& params) {
  GridView()->GetStyles()->GetFooterCellParams(nullptr, GetColumn(), -1, FSummaryItem, params);
}

TBitmap* TcxGridFooterCellViewInfo::GetBackgroundBitmap() { return GridView()->GetBackgroundBitmaps()->GetBitmap(bbFooter); }

void TcxGridFooterCellViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  inherited::InitHitTest(hitTest);
  if (auto* cellHitTest = dynamic_cast<TcxGridFooterCellHitTest*>(hitTest)) cellHitTest->SetSummaryItem(FSummaryItem);
}

Boolean TcxGridFooterCellViewInfo::HasCustomDraw() {
  return (GetColumn() && GetColumn()->HasCustomDrawFooterCell()) || GridView()->HasCustomDrawFooterCell();
}

// The column's handler has the first say and the view's is asked if it leaves the cell undone, as
// for the headers.
Boolean TcxGridFooterCellViewInfo::CustomDraw(TcxCanvas* canvas) {
  Boolean done = false;
  if (GetColumn()) GetColumn()->DoCustomDrawFooterCell(canvas, this, done);
  if (!done) GridView()->DoCustomDrawFooterCell(canvas, this, done);
  return done;
}

// ==== Group-by box ===============================================================================

Integer TcxGridGroupByBoxViewInfo::GetItemCount() { return GridView()->GetGroupedColumnCount(); }

TcxGridColumn* TcxGridGroupByBoxViewInfo::GetItemColumn(Integer index) { return GridView()->GetGroupedColumn(index); }

TcxGridColumnHeaderViewInfoClass TcxGridGroupByBoxViewInfo::GetItemClass() {
  return TcxGridGroupByBoxColumnHeaderViewInfo::StaticClass();
}

// The headers in the box have one text line each, whatever the header strip's wrapping says, so
// the height is taken from each one's font directly and not from CalculateHeight. With no grouped
// columns the general header style supplies the font.
Integer TcxGridGroupByBoxViewInfo::CalculateItemHeight() {
  Integer height = 0;
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = Item(i);
    item->CheckCalculateParams();
    height = std::max(height, GetGridViewInfo()->GetFontHeight(item->Params().Font) + 4 +
                                  2 * TcxGridColumnHeaderViewInfo::GetBorderWidthByPainter(TableViewPainter(GetGridView())));
  }
  if (height == 0) {
    TcxViewParams params;
    GridView()->GetStyles()->GetHeaderParams(nullptr, params);
    height = FontBasedHeight(GetGridViewInfo(), params.Font) +
             2 * TcxGridColumnHeaderViewInfo::GetBorderWidthByPainter(TableViewPainter(GetGridView()));
  }
  return height;
}

Boolean TcxGridGroupByBoxViewInfo::GetVisible() { return GridView()->GetOptionsView()->GetGroupByBox(); }

// The headers step down by half their height, with 8 pixels above the first and below the last.
// Three headers 21 high need 10 * 4 + 1 + 16 = 57: the last starts at 8 + 20 = 28 and ends at 49.
// The odd pixel is added on its own because the halves drop it. An empty box is as high as its one
// line of text, with the same margins.
Integer TcxGridGroupByBoxViewInfo::CalculateHeight() {
  const Integer count = GetItemCount();
  if (count == 0) {
    CheckCalculateParams();
    return GetGridViewInfo()->GetFontHeight(Params().Font) + 4 + 2 + 16;
  }
  const Integer itemHeight = ItemHeight();
  return itemHeight / 2 * (count + 1) + itemHeight % 2 + 16;
}

void TcxGridGroupByBoxViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  Integer x = GetBounds().Left + 6;
  Integer y = GetBounds().Top + 8;
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TcxGridColumnHeaderViewInfo* item = Item(i);
    // While the flag is set, a header gives the width its caption needs; otherwise it gives the
    // width it already has. A layout has to measure anew, so the flag is raised around this one
    // call and lowered on failure too, or later questions would measure each time.
    FCalculatingColumnWidth = true;
    Integer itemWidth;
    try {
      itemWidth = item->CalculateWidth();
    } catch (...) {
      FCalculatingColumnWidth = false;
      throw;
    }
    FCalculatingColumnWidth = false;
    item->Calculate(x, y, itemWidth, ItemHeight());
    // The next header starts 4 pixels to the right and half a height down. GetLinkLineBounds is
    // built on the same gap, so the two change together.
    x += itemWidth + 4;
    y += ItemHeight() / 2;
  }
}

// The prompt shows only in a box without grouped columns. Once there are headers the text is empty
// and does not lie behind them.
void TcxGridGroupByBoxViewInfo::GetText(AnsiString& text) {
  if (GetItemCount() == 0)
    text = GetLocalizedResourceString(&scxGridGroupByBoxCaption);
  else
    text.clear();
}

void TcxGridGroupByBoxViewInfo::GetTextAreaBounds(TRect& rect) {
  inherited::GetTextAreaBounds(rect);
  rect.Left += 6;
}

void TcxGridGroupByBoxViewInfo::GetViewParams(TcxViewParams& params) {
  GridView()->GetStyles()->ResolveStyleParams(vsGroupByBox, nullptr, nullptr, params);
}

TBitmap* TcxGridGroupByBoxViewInfo::GetBackgroundBitmap() {
  return GridView()->GetBackgroundBitmaps()->GetBitmap(bbGroupByBox);
}

// The link to the next header is two strokes: 4 pixels down from a point 8 before the right edge,
// then across to the next header. For a header ending at 106, 29 they are 98 to 99 by 29 to 33 and
// 98 to 110 by 32 to 33, and the next header starts at x = 110.
void TcxGridGroupByBoxViewInfo::GetLinkLineBounds(Integer index, Boolean vertical, TRect& rect) {
  const TRect& b = Item(index)->GetBounds();
  if (vertical)
    rect = TRect{b.Right - 8, b.Bottom, b.Right - 7, b.Bottom + 4};
  else
    rect = TRect{b.Right - 8, b.Bottom + 3, b.Right + 4, b.Bottom + 4};
}

// Once laid out, a header answers with the width it has, so that asking again does not measure the
// caption. The best fit is taken before that, and during the box's own layout, when old bounds
// must not count.
Integer TcxGridGroupByBoxColumnHeaderViewInfo::CalculateWidth() {
  auto* box = static_cast<TcxGridGroupByBoxViewInfo*>(GetContainer());
  if (box->IsCalculatingColumnWidth()) return GetBestFitWidth();
  return GetBounds().Width() > 0 ? GetBounds().Width() : GetBestFitWidth();
}

Boolean TcxGridGroupByBoxColumnHeaderViewInfo::IsMultiLineDriven() {
  return static_cast<TcxGridGroupByBoxViewInfo*>(GetContainer())->IsCalculatingColumnWidth() || inherited::IsMultiLineDriven();
}

void TcxGridGroupByBoxColumnHeaderViewInfo::GetCaption(AnsiString& text) {
  text = GetColumn() ? GetColumn()->GetAlternateCaptionInEffect() : AnsiString();
}

// ==== Indicator ==================================================================================

TcxGridTableViewInfo* TcxGridIndicatorViewInfo::GridViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo());
}

// Each item takes itself out of FItems as it is destroyed, which is what lets the loop end and why
// it always takes the last one afresh and keeps no iterator over the list.
void TcxGridIndicatorViewInfo::BeforeDestruction() {
  while (!FItems.empty()) orv::Free(FItems.back());
  inherited::BeforeDestruction();
}

Boolean TcxGridIndicatorViewInfo::SupportsQuickCustomization() {
  return static_cast<TcxGridTableView*>(GetGridView())->GetOptionsCustomize()->GetColumnsQuickCustomization();
}

// Quick customization needs the indicator even when the option for it is off, because the cell
// beside the header is where it is reached.
Boolean TcxGridIndicatorViewInfo::GetVisible() {
  return static_cast<TcxGridTableView*>(GetGridView())->GetOptionsView()->GetIndicator() || SupportsQuickCustomization();
}

TcxCustomGridIndicatorItemViewInfoClass TcxGridIndicatorViewInfo::GetRowItemClass(TcxCustomGridRowViewInfo* row) {
  return TcxGridIndicatorRowItemViewInfo::StaticClass();
}

TcxCustomGridIndicatorItemViewInfo* TcxGridIndicatorViewInfo::AddItem(TcxCustomGridIndicatorItemViewInfoClass itemClass) {
  TcxCustomGridIndicatorItemViewInfo* item = itemClass.Create(this);
  item->AfterConstruction();
  FItems.push_back(item);
  return item;
}

// For cells that belong to no row: the place is known at once, so the item is laid out at the
// indicator's full width as it is made. Row cells are added by AddRowItem without a place and get
// theirs when the row is laid out.
TcxCustomGridIndicatorItemViewInfo* TcxGridIndicatorViewInfo::AddItemAt(Integer top, Integer height,
                                                                        TcxCustomGridIndicatorItemViewInfoClass itemClass) {
  TcxCustomGridIndicatorItemViewInfo* item = AddItem(itemClass);
  item->Calculate(GetBounds().Left, top, GetBounds().Width(), height);
  return item;
}

TcxCustomGridIndicatorItemViewInfo* TcxGridIndicatorViewInfo::AddRowItem(TcxCustomGridRowViewInfo* row) {
  TcxCustomGridIndicatorItemViewInfo* item = AddItem(GetRowItemClass(row));
  if (auto* rowItem = dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(item)) rowItem->SetRowViewInfo(row);
  return item;
}

// The cell takes its top and height from the row, so the row must have its bounds first. It keeps
// the indicator's own left and width, which makes it independent of sideways scrolling.
void TcxGridIndicatorViewInfo::CalculateRowItem(TcxCustomGridRowViewInfo* row, TcxCustomGridIndicatorItemViewInfo* item) {
  if (!item) return;
  item->Calculate(GetBounds().Left, row->GetBounds().Top, GetBounds().Width(), row->GetBounds().Height());
}

// Looks through the cells for the one whose row shows the record. A record that has no row in the
// present layout gives an empty rectangle.
TRect TcxGridIndicatorViewInfo::GetRowItemBounds(TcxCustomGridRecord* record) {
  for (TcxCustomGridIndicatorItemViewInfo* item : FItems)
    if (auto* rowItem = dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(item))
      if (rowItem->GetRowViewInfo() && rowItem->GetRowViewInfo()->GetGridRecord() == record) return rowItem->GetBounds();
  return TRect{};
}

void TcxGridIndicatorViewInfo::RemoveItem(TcxCustomGridIndicatorItemViewInfo* item) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
}

Integer TcxGridIndicatorViewInfo::CalculateWidth() {
  return GetVisible() ? static_cast<TcxGridTableView*>(GetGridView())->GetOptionsView()->GetIndicatorWidth() : 0;
}

// Covers the header, the rows and the footer, matching the top that Calculate of the table view
// info passes in. All three heights must be settled before this is asked.
Integer TcxGridIndicatorViewInfo::CalculateHeight() {
  TcxGridTableViewInfo* viewInfo = GridViewInfo();
  TRect client;
  viewInfo->GetClientBounds(client);
  return client.Height() + viewInfo->HeaderViewInfo()->GetPartHeight() + viewInfo->FooterViewInfo()->GetPartHeight();
}

// Adds the corner cells beside the header and the footer. Each call puts new cells into the list,
// so it is meant to run once for an indicator, in a layout that starts with fresh view infos. The
// footer's cell is measured up from the indicator's bottom edge.
void TcxGridIndicatorViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  TcxGridTableViewInfo* viewInfo = GridViewInfo();
  if (viewInfo->HeaderViewInfo()->GetVisible() && viewInfo->HeaderViewInfo()->GetPartHeight() > 0)
    viewInfo->HeaderViewInfo()->CreateIndicatorItem(this, 0);
  if (viewInfo->FooterViewInfo()->GetVisible() && viewInfo->FooterViewInfo()->GetPartHeight() > 0) {
    const Integer footerHeight = viewInfo->FooterViewInfo()->GetPartHeight();
    AddItemAt(GetBounds().Bottom - footerHeight, footerHeight, TcxGridIndicatorFooterItemViewInfo::StaticClass());
  }
}

void TcxGridIndicatorViewInfo::GetViewParams(TcxViewParams& params) {
  params = TcxViewParams();
  params.Color = GetGridViewInfo()->GetBackgroundColor();
}

TcxCustomGridHitTest* TcxGridIndicatorViewInfo::GetHitTest(const TPoint& point) {
  if (!GetVisible() || !IsPointInRect(GetBounds(), point)) return nullptr;
  for (TcxCustomGridIndicatorItemViewInfo* item : FItems)
    if (item->GetCalculated())
      if (TcxCustomGridHitTest* hitTest = item->GetHitTest(point)) return hitTest;
  return inherited::GetHitTest(point);
}

// ---- Items ----

TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo(TcxGridIndicatorViewInfo* container)
    : TcxCustomGridViewCellViewInfo(container->GetGridViewInfo()), FContainer(container) {}

// Leaves the indicator's list before the rest is torn down. The indicator does not clear the entry
// itself, so without this the list would hold a dead pointer.
void TcxCustomGridIndicatorItemViewInfo::BeforeDestruction() {
  FContainer->RemoveItem(this);
  inherited::BeforeDestruction();
}

TcxGridTableView* TcxCustomGridIndicatorItemViewInfo::GridView() const {
  return static_cast<TcxGridTableView*>(GetGridView());
}

void TcxCustomGridIndicatorItemViewInfo::GetViewParams(TcxViewParams& params) {
  GridView()->GetStyles()->ResolveStyleParams(vsIndicator, nullptr, nullptr, params);
}

Boolean TcxCustomGridIndicatorItemViewInfo::HasCustomDraw() { return GridView()->HasCustomDrawIndicatorCell(); }

Boolean TcxCustomGridIndicatorItemViewInfo::CustomDraw(TcxCanvas* canvas) {
  Boolean done = false;
  GridView()->DoCustomDrawIndicatorCell(canvas, this, done);
  return done;
}

void TcxGridIndicatorHeaderItemViewInfo::GetViewParams(TcxViewParams& params) {
  GridView()->GetStyles()->GetHeaderParams(nullptr, params);
}

TBitmap* TcxGridIndicatorHeaderItemViewInfo::GetBackgroundBitmap() {
  return GridView()->GetBackgroundBitmaps()->GetBitmap(bbHeader);
}

void TcxGridIndicatorHeaderItemViewInfo::GetHintText(AnsiString& text) {
  text = GetLocalizedResourceString(&scxGridColumnsQuickCustomizationHint);
}

void TcxGridIndicatorHeaderItemViewInfo::GetHintTextRect(const TPoint& mousePos, TRect& rect) {
  rect = GetOffsetRect(GetBounds(), 0, GetBounds().Height() + 5);
}

void TcxGridIndicatorRowItemViewInfo::BeforeDestruction() {
  // A row and its cell point at each other, and either may go first. The cell clears the row's
  // pointer only if it still names this cell, so a row that has already let go, or has another
  // cell, is not touched.
  if (FRowViewInfo && FRowViewInfo->IndicatorItem() == this) FRowViewInfo->ClearIndicatorItem();
  inherited::BeforeDestruction();
}

// Picks one number for the row's state, and the order of the tests is the precedence. The filter
// row gives 6 even while it is edited. A record being edited gives 3 for an insert and 2
// otherwise, whether or not it is selected. Selection counts only with multiselect: a focused
// record gives 5 when selected and 1 when not, and one without focus gives 4 or 0.
Integer TcxGridIndicatorRowItemViewInfo::GetIndicatorKind() {
  if (!FRowViewInfo) return 0;
  TcxCustomGridRecord* record = FRowViewInfo->GetGridRecord();
  TcxGridTableView* view = GridView();
  if (dynamic_cast<TcxGridFilterRow*>(record)) return 6;
  if (record->IsNewItemRecord()) return 3;
  if (record->IsEditing())
    return (view->GetDataController()->GetEditState() & TcxCustomDataController::dceInsert) != 0 ? 3 : 2;
  const Boolean selected = view->GetOptionsSelection()->GetMultiSelect() && record->GetSelected();
  if (record->GetFocused()) return selected ? 5 : 1;
  return selected ? 4 : 0;
}

// A band 4 pixels to either side of the row's bottom: for a bottom of 100 it covers 96 to 104.
// Half of it lies over the next row, so it reaches outside this cell's own bounds.
void TcxGridIndicatorRowItemViewInfo::GetSizingEdgeBounds(TRect& rect) {
  rect = GetBounds();
  rect.Top = rect.Bottom - 4;
  rect.Bottom += 4;
}

TBitmap* TcxGridIndicatorRowItemViewInfo::GetBackgroundBitmap() {
  return GridView()->GetBackgroundBitmaps()->GetBitmap(bbIndicator);
}

TcxCustomGridHitTest* TcxGridIndicatorRowItemViewInfo::GetHitTest(const TPoint& point) {
  // The sizing band is tested before the cell's own bounds, as it is partly outside them and lies
  // over the cell's lower pixels. Rows that cannot be sized have no band, and the point goes to
  // the usual test.
  if (FRowViewInfo && FRowViewInfo->CanSize()) {
    TRect edge;
    GetSizingEdgeBounds(edge);
    if (IsPointInRect(edge, point)) {
      TcxCustomGridHitTest* hitTest = TcxCustomGridHitTest::Instance(TcxGridRowSizingEdgeHitTest::StaticClass(), point);
      InitHitTest(hitTest);
      return hitTest;
    }
  }
  return inherited::GetHitTest(point);
}

void TcxGridIndicatorRowItemViewInfo::InitHitTest(TcxCustomGridHitTest* hitTest) {
  inherited::InitHitTest(hitTest);
  if (auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest))
    if (FRowViewInfo) recordHitTest->SetHitRecord(FRowViewInfo->GetGridRecord());
  if (auto* indicatorHitTest = dynamic_cast<TcxGridRowIndicatorHitTest*>(hitTest))
    indicatorHitTest->SetMultiSelect(GridView()->GetOptionsSelection()->GetMultiSelect());
}

Boolean TcxGridIndicatorRowItemViewInfo::MouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                   TShiftState shift) {
  if (button == mbLeft && shift.Contains(ssDouble) && dynamic_cast<TcxGridRowSizingEdgeHitTest*>(hitTest) &&
      FRowViewInfo) {
    // Back to the automatic height.
    FRowViewInfo->SetHeightBySizing(0);
    return true;
  }
  const Boolean handled = inherited::MouseDown(hitTest, button, shift);
  // The indicator cell belongs to its row: a press on it is a press on the row, which focuses the
  // row as a press on one of its cells does, so that the selection steps that follow meet it.
  if (FRowViewInfo && button != mbMiddle && dynamic_cast<TcxGridRowIndicatorHitTest*>(hitTest) &&
      FRowViewInfo->CountsAsRecordClick(hitTest)) {
    TcxGridSite* site = GridView()->GetSite();
    // The row's handler stands first in the expression, so it runs even if the inherited handling
    // has already reported the press as handled.
    if (!site || site->IsFocused()) return FRowViewInfo->ProcessRecordMouseDown(hitTest, button, shift) || handled;
  }
  return handled;
}

TcxBorders TcxGridIndicatorFooterItemViewInfo::GetBorders() { return TableViewPainter(GetGridView())->FooterBorders(); }

// The separator is counted into the top border, so the cell's content starts at the same height as
// the footer's beside it. The painter draws the separator itself from the bounds below.
Integer TcxGridIndicatorFooterItemViewInfo::GetBorderWidth(TcxBorder side) {
  Integer width = TableViewPainter(GetGridView())->FooterBorderWidth();
  if (side == bTop) width += GetContainer()->GridViewInfo()->FooterViewInfo()->GetFooterSeparatorHeight();
  return width;
}

void TcxGridIndicatorFooterItemViewInfo::GetFooterSeparatorBounds(TRect& rect) {
  rect = GetBounds();
  rect.Bottom = rect.Top + GetContainer()->GridViewInfo()->FooterViewInfo()->GetFooterSeparatorHeight();
}

void TcxGridIndicatorFooterItemViewInfo::GetFooterContentBounds(TRect& rect) {
  rect = GetBounds();
  rect.Top += GetContainer()->GridViewInfo()->FooterViewInfo()->GetFooterSeparatorHeight();
}

TBitmap* TcxGridIndicatorFooterItemViewInfo::GetBackgroundBitmap() {
  return GridView()->GetBackgroundBitmaps()->GetBitmap(bbFooter);
}

// ==== Rows view info =============================================================================

TcxGridRowsViewInfo::TcxGridRowsViewInfo(TcxCustomGridTableViewInfo* gridViewInfo)
    : TcxCustomGridRecordsViewInfo(gridViewInfo) {
  // The filter row and the new item row are kept apart from the records' items: they have a fixed
  // place above the records and do not scroll with them. Each is made when its option is on and
  // the view data holds such a row. AfterConstruction is called by hand and adds their cells to
  // the indicator.
  TcxGridViewData* data = TableView()->GetViewData();
  if (IsFilterRowVisible() && data->GetFilterRow()) {
    FFilterRowViewInfo = static_cast<TcxCustomGridRowViewInfo*>(GetFilterRowViewInfoClass().Create(this, data->GetFilterRow()));
    FFilterRowViewInfo->AfterConstruction();
  }
  if (IsNewItemRowVisible() && data->GetNewItemRow()) {
    FNewItemRowViewInfo =
        static_cast<TcxCustomGridRowViewInfo*>(GetNewItemRowViewInfoClass().Create(this, data->GetNewItemRow()));
    FNewItemRowViewInfo->AfterConstruction();
  }
}

TcxGridRowsViewInfo::~TcxGridRowsViewInfo() {
  // The rows are freed here, while this object is still a whole TcxGridRowsViewInfo, because a row
  // can ask its rows view info for things as it goes. Left to the base destructor, they would meet
  // an object that has already lost this part.
  ClearItems();
  ClearSpecialRows();
}

void TcxGridRowsViewInfo::ClearSpecialRowsOf(TcxCustomGridView* view) {
  if (auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(view->GetViewInfo()))
    if (TcxGridRowsViewInfo* rows = viewInfo->RowsViewInfo()) rows->ClearSpecialRows();
}

// The pointers are set to null along with the freeing, so GetContentBounds stops adding these
// rows' heights and the hit tests stop asking them.
void TcxGridRowsViewInfo::ClearSpecialRows() {
  FreeAndNil(FNewItemRowViewInfo);
  FreeAndNil(FFilterRowViewInfo);
}

TcxGridTableViewInfo* TcxGridRowsViewInfo::TableViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo());
}

TcxGridTableView* TcxGridRowsViewInfo::TableView() const { return static_cast<TcxGridTableView*>(GetGridView()); }

// Returns null for an index outside the items and for an item that has not been made. It does not
// create a row, so it suits loops over what is laid out.
TcxCustomGridRowViewInfo* TcxGridRowsViewInfo::Row(Integer index) const {
  return index >= 0 && index < Count() ? static_cast<TcxCustomGridRowViewInfo*>(ExistingItem(index)) : nullptr;
}

TcxCustomGridRecordViewInfoClass TcxGridRowsViewInfo::GetFilterRowViewInfoClass() {
  return TcxGridFilterRowViewInfo::StaticClass();
}

TcxCustomGridRecordViewInfoClass TcxGridRowsViewInfo::GetNewItemRowViewInfoClass() {
  return TcxGridNewItemRowViewInfo::StaticClass();
}

Boolean TcxGridRowsViewInfo::IsFilterRowVisible() { return TableView()->GetFilterRow()->GetVisible(); }

Boolean TcxGridRowsViewInfo::IsNewItemRowVisible() { return TableView()->GetNewItemRow()->GetVisible(); }

Boolean TcxGridRowsViewInfo::IsDataRowHeightAssigned() {
  return TableViewInfo()->SupportsSizeOptions() && TableView()->GetOptionsView()->GetDataRowHeight() != 0;
}

Boolean TcxGridRowsViewInfo::IsDataRowSizingAllowed() {
  return TableViewInfo()->SupportsSizeOptions() && TableView()->GetOptionsCustomize()->GetDataRowSizing();
}

// Rows get heights of their own when the cells can differ in height and nothing fixes the row
// height, or when a handler supplies the cell heights; such a handler counts even beside an
// assigned row height. Views without size options keep equal rows.
Boolean TcxGridRowsViewInfo::RowHeightsFollowContent() {
  TcxGridTableView* view = TableView();
  if (!CellHeightsVary() || !TableViewInfo()->SupportsSizeOptions()) return false;
  return view->GetOptionsView()->GetDataRowHeight() == 0 || view->HasGetCellHeight();
}

// Text wraps where a row can be higher than one line: because the height was assigned or because
// it follows the content. The item makes no difference here.
Boolean TcxGridRowsViewInfo::ItemCellsMultiLine(TcxCustomGridTableItem* item) {
  return IsDataRowHeightAssigned() || RowHeightsFollowContent();
}

// The highest default cell among the visible columns, measured with each column's content font, so
// that one row height suits all of them. No record is passed to the styles, so a style chosen by
// record has no effect on it. Without visible columns the view's content font gives the height.
Integer TcxGridRowsViewInfo::CalculateDataRowHeight() {
  TcxGridTableView* view = TableView();
  Integer height = 0;
  if (view->GetVisibleColumnCount() > 0) {
    TcxCanvas* canvas = TableViewInfo()->Canvas();
    for (Integer i = 0; i < view->GetVisibleColumnCount(); ++i) {
      TcxGridColumn* column = view->GetVisibleColumn(i);
      TcxViewParams params;
      view->GetStyles()->GetContentParams(nullptr, column, params);
      height = std::max(height, column->CalculateDefaultCellHeight(canvas, params.Font));
    }
  } else {
    TcxViewParams params;
    view->GetStyles()->GetContentParams(nullptr, nullptr, params);
    height = FontBasedHeight(TableViewInfo(), params.Font);
  }
  if (HasHorzGridLines(view->GetOptionsView()->GetGridLines())) height += TableViewInfo()->GetGridLineWidth();
  return height;
}

Integer TcxGridRowsViewInfo::CalculateRowHeight() {
  if (IsDataRowHeightAssigned()) return TableView()->GetOptionsView()->GetDataRowHeight();
  return CalculateDataRowHeight();
}

Integer TcxGridRowsViewInfo::GetGroupRowSeparatorHeight() {
  return TableView()->GetOptionsView()->GetGroupRowStyle() == grsOffice11 ? 2 : 0;
}

// The text or the expand button, whichever is higher, plus 4. With a font of 13 and a button of 9
// this is 17, and 18 with a horizontal line of 1. In the grsOffice11 style the height is doubled
// unless `single` is set and the 2 pixel separator takes the line's place, which gives 36.
Integer TcxGridRowsViewInfo::CalculateGroupRowHeightByParams(Boolean single, const TcxViewParams& params) {
  TcxGridTableView* view = TableView();
  Integer height = std::max(TableViewInfo()->GetFontHeight(params.Font), TableViewInfo()->ExpandButtonSize()) + 4;
  if (view->GetOptionsView()->GetGroupRowStyle() == grsOffice11) {
    if (!single) height *= 2;
    height += GetGroupRowSeparatorHeight();
  } else if (HasHorzGridLines(view->GetOptionsView()->GetGridLines())) {
    height += TableViewInfo()->GetGridLineWidth();
  }
  return height;
}

Integer TcxGridRowsViewInfo::CalculateGroupRowHeight(Boolean single) {
  TcxViewParams params;
  TableView()->GetStyles()->GetGroupParams(nullptr, 0, params);
  return CalculateGroupRowHeightByParams(single, params);
}

// Fills in the three heights the whole layout uses; Calculate runs it before anything is measured,
// since rows of equal height just return FRowHeight. A group row height of 0 in the options means
// automatic.
void TcxGridRowsViewInfo::CalculateRowHeights() {
  FRowHeight = CalculateRowHeight();
  FDataRowHeight = FRowHeight;
  const Integer groupRowHeight = TableView()->GetOptionsView()->GetGroupRowHeight();
  FGroupRowHeight = groupRowHeight != 0 ? groupRowHeight : CalculateGroupRowHeight(false);
}

Integer TcxGridRowsViewInfo::GetRowSeparatorWidth() { return TableView()->GetOptionsView()->GetRowSeparatorWidth(); }

Integer TcxGridRowsViewInfo::GetRowStep() { return GetRowSeparatorWidth() + FDataRowHeight; }

Integer TcxGridRowsViewInfo::GetDataWidth() { return TableViewInfo()->DataWidth(); }

// With vertical lines alone, the column lines would hang open under the last row. It then gets a
// line of its own at the bottom, unless a separator already closes it. Without a row the view's
// separator option decides.
Boolean TcxGridRowsViewInfo::NeedsClosingGridLine(TcxCustomGridRowViewInfo* row) {
  if (TableView()->GetOptionsView()->GetGridLines() != glVertical) return false;
  return (row ? row->GetSeparatorWidth() : GetRowSeparatorWidth()) == 0;
}

Integer TcxGridRowsViewInfo::GetRestHeight(Integer top) { return ContentBounds().Bottom - top; }

// During the counting pass rows have no position yet, so the room left is what
// CalculateVisibleCount has put into FRestHeight just before it measured the row. Outside that
// pass it follows from the given top.
Integer TcxGridRowsViewInfo::GetAvailableHeight(Integer top) {
  return FCalculating ? FRestHeight : ContentBounds().Bottom - top;
}

// The whole width of the data, moved left by the scroll position, so the rectangle can reach out
// of view on both sides: a client area of 20 to 420 scrolled by 100 with data 600 wide gives -80
// to 520. Top and bottom are those of the client area.
void TcxGridRowsViewInfo::GetBounds(TRect& rect) {
  TcxGridTableViewInfo* viewInfo = TableViewInfo();
  viewInfo->GetClientBounds(rect);
  if (IsScrollableHorizontally()) rect = GetOffsetRect(rect, -viewInfo->LeftPos(), 0);
  rect.Right = rect.Left + GetDataWidth();
}

// The records start below the filter row and the new item row. Their heights are asked for and not
// read from bounds, so this works before those rows have been placed.
void TcxGridRowsViewInfo::GetContentBounds(TRect& rect) {
  GetBounds(rect);
  if (FFilterRowViewInfo) rect.Top += FFilterRowViewInfo->CalculateHeight();
  if (FNewItemRowViewInfo) rect.Top += FNewItemRowViewInfo->CalculateHeight();
}

Integer TcxGridRowsViewInfo::GetRecordLeft(Integer index) { return ContentBounds().Left; }

// A row starts where the one before it ends, so rows have to be placed from the top down. The
// first row, or one whose predecessor does not exist, starts at the content top.
Integer TcxGridRowsViewInfo::GetRecordTop(Integer index) {
  if (index == 0 || !ExistingItem(index - 1)) return ContentBounds().Top;
  return ExistingItem(index - 1)->GetBounds().Bottom;
}

// The distance the rows move when the first visible record changes by `count`. Going forward moves
// them up: two rows of 17 give -34, and going back gives a positive distance. No more rows are
// summed than there are.
Integer TcxGridRowsViewInfo::GetRecordsOffset(Integer count) {
  Integer extent = 0;
  const Integer n = std::abs(count);
  for (Integer i = 0; i < n && i < Count(); ++i)
    if (TcxCustomGridRecordViewInfo* item = ExistingItem(i)) extent += item->GetBounds().Height();
  return count > 0 ? -extent : extent;
}

void TcxGridRowsViewInfo::OffsetRecordViewInfo(Integer index, Integer offset) {
  if (TcxCustomGridRecordViewInfo* item = ExistingItem(index)) item->Offset(0, offset);
}

// Counts the rows that show at all and those that show whole. In 100 pixels, rows of 30 end at 30,
// 60, 90 and 120, so 4 show and 3 are whole; with rows of 25 the fourth ends exactly at the bottom
// and both counts are 4. During a layout rows are made as needed; at other times the existing ones
// are counted.
void TcxGridRowsViewInfo::CalculateVisibleCount() {
  FPartVisibleCount = 0;
  Integer visible = 0;
  FFirstRowFullyVisible = true;
  const Integer bottom = ContentBounds().Bottom;
  Integer top = ContentBounds().Top;
  const Integer maxCount = FCalculating ? MaxCount() : Count();
  for (Integer i = 0; i < maxCount; ++i) {
    TcxCustomGridRecordViewInfo* item = FCalculating ? ItemAt(i) : ExistingItem(i);
    if (!item) break;
    ++FPartVisibleCount;
    // Stored before the row is measured, since GetAvailableHeight hands this value to a row that
    // limits itself to the room left. Set afterwards, the row would be measured with its
    // predecessor's room.
    FRestHeight = bottom - top;
    top += item->CalculateHeight();
    if (top > bottom) break;
    ++visible;
    if (top == bottom) break;
  }
  if (FPartVisibleCount > 0 && visible == FPartVisibleCount) {
    // The last row counts only when it shows whole.
    auto* last = static_cast<TcxCustomGridRowViewInfo*>(FCalculating ? ItemAt(visible - 1) : ExistingItem(visible - 1));
    if (last && !last->IsFullyVisible()) --visible;
  }
  // Paging needs at least one row to go by, so a first row that does not fit still counts as
  // visible, and the flag remembers that it is cut.
  if (visible == 0 && FPartVisibleCount > 0) {
    visible = 1;
    FFirstRowFullyVisible = false;
  }
  SetVisibleCount(visible);
}

// Heights come first, then the bounds, the two special rows, the count of rows that fit, and the
// placing of those rows. Merging is last, because a merged cell stretches over rows below it and
// needs their final places. FCalculating changes where GetAvailableHeight and
// CalculateVisibleCount get their values from, so it is cleared on failure as well.
void TcxGridRowsViewInfo::Calculate() {
  FCalculating = true;
  PrepareCalculation();
  try {
    CalculateRowHeights();
    CalculateBounds();
    if (TableViewInfo()->CalculateDown()) {
      Integer top = Bounds().Top;
      if (FFilterRowViewInfo) {
        FFilterRowViewInfo->CalculateAt(ContentBounds().Left, top);
        top = FFilterRowViewInfo->GetBounds().Bottom;
      }
      if (FNewItemRowViewInfo) FNewItemRowViewInfo->CalculateAt(ContentBounds().Left, top);
    }
    CalculateVisibleCount();
    // A layout made only to count a page places no rows: a detail shown in a master row stays
    // where the view's own layout put it.
    const Integer placed = TableViewInfo()->IsPaging() ? 0 : FPartVisibleCount;
    // Rows created for counting past the last laid one go.
    Integer top = ContentBounds().Top;
    for (Integer i = 0; i < placed; ++i) {
      TcxCustomGridRecordViewInfo* item = ItemAt(i);
      if (!item) break;
      item->CalculateAt(ContentBounds().Left, top);
      top = item->GetBounds().Bottom;
    }
    // A row may come out lower when it is laid than when the rows were counted: a master row
    // whose detail state goes as its details are first asked for (its detail level was hidden
    // meanwhile) shows no detail area. The records after the last counted row then follow it down
    // to the bottom, as a fresh layout lays them.
    if (placed > 0 && TableViewInfo()->CalculateDown()) {
      // Cleared before the fill, not after it: the rows now have real positions, so the room left
      // is taken from them, and the recount at the end of the fill goes over existing rows and
      // creates no more.
      FCalculating = false;
      AddRowsDownToContentBottom();
    }
    if (!TableViewInfo()->IsPaging())
      for (Integer i = 0; i < Count(); ++i)
        if (auto* row = static_cast<TcxCustomGridRowViewInfo*>(ExistingItem(i))) row->CalculateCellMerging();
  } catch (...) {
    FCalculating = false;
    FinishCalculation();
    throw;
  }
  FCalculating = false;
  FinishCalculation();
}

void TcxGridRowsViewInfo::OffsetRecords(Integer recordCount) {
  // Merged cells hold pointers to cells of other rows, and the shift may drop some of those rows.
  // All links are therefore cut in every row before anything moves, and values are merged again
  // once the new rows are in and placed.
  for (Integer i = 0; i < Count(); ++i)
    if (auto* row = static_cast<TcxCustomGridRowViewInfo*>(ExistingItem(i))) row->ResetCellMerging();
  inherited::OffsetRecords(recordCount);
  AddRowsDownToContentBottom();
  for (Integer i = 0; i < Count(); ++i)
    if (auto* row = static_cast<TcxCustomGridRowViewInfo*>(ExistingItem(i))) row->CalculateCellMerging();
}

void TcxGridRowsViewInfo::AddRowsDownToContentBottom() {
  // A shift keeps the number of rows. Rows laid out down to the last record may stop above the
  // content bottom; once they move down (or shorter rows come in) the records after them
  // would leave the bottom of the area, a partly visible row included, unpainted.
  const Integer bottom = ContentBounds().Bottom;
  Boolean added = false;
  // Stops when the last row reaches or passes the bottom, or when the records run out. Each new
  // row is placed under the one before it, so the bottom edge grows with each turn as long as rows
  // have height.
  while (Count() > 0 && Count() < MaxCount()) {
    TcxCustomGridRecordViewInfo* last = ExistingItem(Count() - 1);
    if (!last || last->GetBounds().Bottom >= bottom) break;
    const Integer index = Count();
    TcxCustomGridRecordViewInfo* item = ItemAt(index);
    if (!item) break;
    item->CalculateAt(GetRecordLeft(index), GetRecordTop(index));
    added = true;
  }
  // The added rows change how many show whole and how many in part, and the scroll bars and paging
  // go by those counts.
  if (added) CalculateVisibleCount();
}

void TcxGridRowsViewInfo::OffsetBy(Integer dx, Integer dy) {
  inherited::OffsetBy(dx, dy);
  if (FFilterRowViewInfo) FFilterRowViewInfo->Offset(dx, dy);
  if (FNewItemRowViewInfo) FNewItemRowViewInfo->Offset(dx, dy);
  for (Integer i = 0; i < Count(); ++i)
    if (TcxCustomGridRecordViewInfo* item = ExistingItem(i)) item->Offset(dx, dy);
  // A sideways move frees the cells of the columns that leave the view and makes new ones for
  // those that come in: equal values merge again over the rows.
  if (dx == 0 || TableViewInfo()->IsPaging()) return;
  for (Integer i = 0; i < Count(); ++i)
    if (auto* row = static_cast<TcxCustomGridRowViewInfo*>(ExistingItem(i))) row->ResetCellMerging();
  for (Integer i = 0; i < Count(); ++i)
    if (auto* row = static_cast<TcxCustomGridRowViewInfo*>(ExistingItem(i))) row->CalculateCellMerging();
}

TcxCustomGridHitTest* TcxGridRowsViewInfo::GetHitTest(const TPoint& point) {
  // The special rows are not among the records' items, so the inherited search does not find them
  // and they are asked separately afterwards.
  if (TcxCustomGridHitTest* hitTest = inherited::GetHitTest(point)) return hitTest;
  if (FFilterRowViewInfo)
    if (TcxCustomGridHitTest* hitTest = FFilterRowViewInfo->GetHitTest(point)) return hitTest;
  if (FNewItemRowViewInfo)
    if (TcxCustomGridHitTest* hitTest = FNewItemRowViewInfo->GetHitTest(point)) return hitTest;
  return nullptr;
}

// The special rows' records are compared directly, as they are kept outside the item list that the
// inherited lookup goes by.
TcxCustomGridRecordViewInfo* TcxGridRowsViewInfo::GetRecordViewInfo(TcxCustomGridRecord* record) {
  if (!record) return nullptr;
  if (FFilterRowViewInfo && FFilterRowViewInfo->GetGridRecord() == record) return FFilterRowViewInfo;
  if (FNewItemRowViewInfo && FNewItemRowViewInfo->GetGridRecord() == record) return FNewItemRowViewInfo;
  return inherited::GetRecordViewInfo(record);
}

TcxCustomGridRecordsPainterClass TcxGridRowsViewInfo::GetPainterClass() { return TcxGridRowsPainter::StaticClass(); }

// ==== Rows =======================================================================================

TcxCustomGridRowViewInfo::TcxCustomGridRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                                   TcxCustomGridRecord* record)
    : TcxCustomGridRecordViewInfo(recordsViewInfo, record) {}

void TcxCustomGridRowViewInfo::AfterConstruction() {
  inherited::AfterConstruction();
  if (TcxGridIndicatorViewInfo* indicator = TableViewInfo()->IndicatorViewInfo()) FIndicatorItem = indicator->AddRowItem(this);
}

// Both pointers between the row and its indicator cell are cleared before the cell is freed. The
// cell's own clean-up would otherwise reach back into a row that is already half gone.
void TcxCustomGridRowViewInfo::BeforeDestruction() {
  FreeAndNil(FFootersViewInfo);
  if (FIndicatorItem) {
    TcxCustomGridIndicatorItemViewInfo* item = FIndicatorItem;
    FIndicatorItem = nullptr;
    if (auto* rowItem = dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(item)) rowItem->SetRowViewInfo(nullptr);
    item->Free();
  }
  inherited::BeforeDestruction();
}

TcxGridRowsViewInfo* TcxCustomGridRowViewInfo::RowsViewInfo() const {
  return static_cast<TcxGridRowsViewInfo*>(GetRecordsViewInfo());
}

TcxGridTableViewInfo* TcxCustomGridRowViewInfo::TableViewInfo() const {
  return static_cast<TcxGridTableViewInfo*>(GetRecordsViewInfo()->GetGridViewInfo());
}

TcxGridTableView* TcxCustomGridRowViewInfo::GridView() const {
  return static_cast<TcxGridTableView*>(GetRecordsViewInfo()->GetGridView());
}

Integer TcxCustomGridRowViewInfo::GetLevel() { return GetGridRecord()->GetLevel(); }

Integer TcxCustomGridRowViewInfo::GetVisualLevel() { return TableViewInfo()->GetVisualLevel(GetLevel()); }

Integer TcxCustomGridRowViewInfo::LevelIndent() { return GetVisualLevel() * TableViewInfo()->LevelIndent(); }

void TcxCustomGridRowViewInfo::CheckHeight(Integer& height) {
  if (height <= 0) height = 1;
}

Integer TcxCustomGridRowViewInfo::GetSeparatorWidth() { return HasSeparator() ? RowsViewInfo()->GetRowSeparatorWidth() : 0; }

TColor TcxCustomGridRowViewInfo::GetSeparatorColor() {
  return GridView()->GetOptionsView()->GetRowSeparatorColorInEffect();
}

// Here `level` counts outwards from the row's innermost group, and in the gfAlwaysVisible mode it
// starts one later, so it is shifted by one. A footer belongs under the last record of its group
// and needs a column that has footers. For a row at level 2, a level of 0 after the shift means
// grouped column 1 and a level of 1 means grouped column 0.
Boolean TcxCustomGridRowViewInfo::HasGroupFooter(Integer level) {
  const TcxGridGroupFootersMode mode = GridView()->GetOptionsView()->GetGroupFooters();
  if (mode == gfInvisible) return false;
  if (mode == gfAlwaysVisible) --level;
  if (level < 0 || level >= GetLevel()) return false;
  if (!GetGridRecord()->IsParentRecordLast(level)) return false;
  TcxGridColumn* column = GridView()->GetGroupedColumn(GetLevel() - level - 1);
  return column && column->HasGroupFooters();
}

Boolean TcxCustomGridRowViewInfo::HasClosingGridLine() {
  return RowsViewInfo()->NeedsClosingGridLine(this) && GetGridRecord()->IsLast();
}

// All that lies under the row's data: the group footers, the separator and the closing line.
// Heights add it and the cells' area leaves it out, so a new piece at the bottom of a row belongs
// here.
Integer TcxCustomGridRowViewInfo::GetBottomPartHeight() {
  Integer height = GetSeparatorWidth() + GetFootersHeight();
  if (HasClosingGridLine()) height += TableViewInfo()->GetGridLineWidth();
  return height;
}

Integer TcxCustomGridRowViewInfo::GetFullHeight() { return CalculateHeight(); }

Integer TcxCustomGridRowViewInfo::GetDataLeft() { return GetBounds().Left + LevelIndent(); }

Integer TcxCustomGridRowViewInfo::GetCellsAreaWidth() { return GetBounds().Width() - LevelIndent(); }

Integer TcxCustomGridRowViewInfo::CalculateWidth() { return RowsViewInfo()->GetDataWidth(); }

// The larger of the two counts is used, so a row that is cut by the bottom edge still counts as on
// screen.
Boolean TcxCustomGridRowViewInfo::IsVisibleOnScreen() {
  const Integer index = GetIndex();
  return index >= 0 && index < std::max(RowsViewInfo()->PartVisibleCount(), RowsViewInfo()->GetVisibleCount());
}

void TcxCustomGridRowViewInfo::GetClosingGridLineBounds(TRect& rect) {
  rect = GetBounds();
  rect.Top = rect.Bottom - TableViewInfo()->GetGridLineWidth();
}

// How many groups end with this row, counted from the innermost outwards. It stops at the first
// group that goes on, since no group around that one can end here either.
Integer TcxCustomGridRowViewInfo::EndingGroupLevelCount() {
  Integer count = 0;
  while (count < GetLevel() && GetGridRecord()->IsParentRecordLast(count)) ++count;
  return count;
}

// The separator lies at the row's bottom edge, above the closing line if there is one. Where
// groups end with the row it reaches left under their indents: a row at level 2 that ends one
// group, with indents of 15, starts its separator 15 further left. Levels are compared as drawn,
// so in the grsOffice11 style, where levels 1 and 2 share an indent, it does not move.
void TcxCustomGridRowViewInfo::GetSeparatorBounds(TRect& rect) {
  rect = GetBounds();
  rect.Left = GetDataLeft();
  rect.Right = rect.Left + GetCellsAreaWidth();
  rect.Top = rect.Bottom - GetSeparatorWidth();
  if (HasClosingGridLine()) {
    rect.Top -= TableViewInfo()->GetGridLineWidth();
    rect.Bottom -= TableViewInfo()->GetGridLineWidth();
  }
  const Integer ending = EndingGroupLevelCount();
  if (ending > 0) {
    const Integer visualLevel = GetVisualLevel();
    const Integer outer = TableViewInfo()->GetVisualLevel(GetLevel() - ending);
    rect.Left -= (visualLevel - outer) * TableViewInfo()->LevelIndent();
  }
}

void TcxCustomGridRowViewInfo::GetLevelIndentBounds(Integer level, TRect& rect) {
  rect = GetBounds();
  const Integer indent = TableViewInfo()->LevelIndent();
  // A level of -1 asks for all the indents as one block; any other level gives its own strip, so
  // with an indent of 15 level 1 starts 15 from the left and ends at 30.
  if (level == -1) {
    rect.Right = rect.Left + LevelIndent();
  } else {
    rect.Left += level * indent;
    rect.Right = rect.Left + indent;
  }
  if (HasClosingGridLine()) rect.Bottom -= TableViewInfo()->GetGridLineWidth();
  // A group footer starts under its group's own indent: the indents of the groups further out go
  // on beside it, and an indent ends where the first footer lying under it begins.
  Integer footerTop;
  if (TcxGridRowFootersViewInfo* footers = FootersViewInfo())
    if (footers->GetFooterTopForLevel(level == -1 ? 0 : GetLevel() - level, footerTop))
      rect.Bottom = std::min(rect.Bottom, footerTop);
}

void TcxCustomGridRowViewInfo::CalculateAt(Integer left, Integer top) { inherited::CalculateAt(left, top); }

Boolean TcxCustomGridRowViewInfo::ProcessRecordMouseDown(TcxCustomGridHitTest* hitTest, TMouseButton button,
                                                        TShiftState shift) {
  if (button != mbLeft || !shift.Contains(ssDouble)) return inherited::ProcessRecordMouseDown(hitTest, button, shift);
  // The row may be made again as it opens or closes: nothing of this view info is touched after.
  auto* row = dynamic_cast<TcxCustomGridRow*>(GetGridRecord());
  if (row && row->ExpandOnDblClick()) row->ToggleExpanded();
  // The double click counts as handled even for a row that does not expand, so it is not taken
  // further as an ordinary press.
  return true;
}

void TcxCustomGridRowViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  // The footers are thrown away with each layout and looked for anew, as the row may have become
  // or stopped being the last of its group. Clearing FFootersChecked is what lets FootersViewInfo
  // make them again. They are placed at the top of the bottom part.
  FreeAndNil(FFootersViewInfo);
  FFootersChecked = false;
  if (TcxGridRowFootersViewInfo* footers = FootersViewInfo()) {
    const TRect& bounds = GetBounds();
    footers->Calculate(bounds.Left, bounds.Bottom - GetBottomPartHeight());
  }
  if (FIndicatorItem) {
    // Where the cell was is noted before it is laid out again, as a comparison afterwards needs
    // the old bounds. When a row is merely recalculated, its indicator cell is repainted only if
    // its state or place changed, or if it has custom drawing or a bitmap whose result cannot be
    // told from those. A cell of another class has no known state (-1) and is repainted each time.
    const TRect shownAt = FIndicatorItem->GetCalculated() ? FIndicatorItem->GetBounds() : TRect{};
    TableViewInfo()->IndicatorViewInfo()->CalculateRowItem(this, FIndicatorItem);
    auto* rowItem = dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(FIndicatorItem);
    const Integer kind = rowItem ? rowItem->GetIndicatorKind() : -1;
    if (FRecalculating && (kind < 0 || kind != FIndicatorKind || shownAt != FIndicatorItem->GetBounds() ||
                           FIndicatorItem->HasCustomDraw() || FIndicatorItem->GetBackgroundBitmap()))
      FIndicatorItem->Invalidate();
    FIndicatorKind = kind;
  }
  FRecalculating = false;
}

void TcxCustomGridRowViewInfo::BeforeRecalculation() {
  inherited::BeforeRecalculation();
  // Tells the Calculate that follows that the row is already on screen. Calculate clears the mark
  // at its end, so a first layout does not invalidate indicator cells one by one.
  FRecalculating = true;
}

void TcxCustomGridRowViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  if (FFootersViewInfo) FFootersViewInfo->Offset(dx, dy);
  // The indicator does not scroll sideways, so its cell follows vertical moves only.
  if (FIndicatorItem && dy != 0) FIndicatorItem->Offset(0, dy);
}

void TcxCustomGridRowViewInfo::GetInvalidateBounds(TcxCustomGridTableItem* item, TRect& rect) {
  inherited::GetInvalidateBounds(item, rect);
  // Repainting the whole row takes the indicator cell in by moving the left edge out to it. For a
  // single item the rectangle stays with that item's cell.
  if (!item && FIndicatorItem && FIndicatorItem->GetCalculated()) rect.Left = FIndicatorItem->GetBounds().Left;
}

TcxCustomGridCellPainterClass TcxCustomGridRowViewInfo::GetPainterClass() {
  return TcxCustomGridRowPainter::StaticClass();
}

// ---- Cells ----

TColor TcxGridCellViewInfo::GetBorderColor(TcxBorder side) {
  return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo())->GetGridLineColor();
}

void TcxGridCellViewInfo::GetViewParams(TcxViewParams& params) {
  GetTableView()->GetTableStyles()->GetRecordContentParams(GetGridRecord(), nullptr, params);
}

// With no visible columns there are no cells to paint the row's background, so the area does it in
// their stead.
Boolean TcxGridDataRowCellsAreaViewInfo::IsVisibleAsArea() { return GetTableView()->GetVisibleItemCount() == 0; }

Boolean TcxGridDataRowCellsAreaViewInfo::HasBottomBorder() {
  auto* row = static_cast<TcxGridDataRowViewInfo*>(GetRecordViewInfo());
  TcxGridTableView* view = static_cast<TcxGridTableView*>(GetTableView());
  // A preview below the cells draws the line at the bottom of the row, so the cells' area leaves
  // its own out. A preview of height 0 draws nothing and does not count.
  return !(row->HasPreview() && view->GetPreview()->GetPlace() == ppBottom && row->PreviewHeight() > 0);
}

Boolean TcxGridDataRowCellsAreaViewInfo::HasRowBackgroundBitmap() { return GetRecordViewInfo()->GetBackgroundBitmap() != nullptr; }

TcxBorders TcxGridDataRowCellsAreaViewInfo::GetBorders() {
  TcxBorders borders = static_cast<TcxGridTableViewInfo*>(GetGridViewInfo())->GetCellBorders(true);
  if (!HasBottomBorder()) borders.Exclude(bBottom);
  return borders;
}

TcxCustomGridCellPainterClass TcxGridDataRowCellsAreaViewInfo::GetPainterClass() {
  return TcxGridDataRowCellsAreaPainter::StaticClass();
}

TcxGridDataRowViewInfo* TcxGridDataCellViewInfo::RowViewInfo() const {
  return static_cast<TcxGridDataRowViewInfo*>(GetRecordViewInfo());
}

TcxBorders TcxGridDataCellViewInfo::GetBorders() {
  return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo())->GetCellBorders(GetItem()->IsLast());
}

TColor TcxGridDataCellViewInfo::GetBorderColor(TcxBorder side) {
  return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo())->GetGridLineColor();
}

// The header decides the width, which keeps cells and headers in line. An item that is not a
// visible column, as the preview's can be, falls back on the inherited width.
Integer TcxGridDataCellViewInfo::CalculateWidth() {
  const Integer index = GetItem()->GetVisibleIndex();
  return index >= 0 ? RowViewInfo()->GetCellWidth(index) : inherited::CalculateWidth();
}

Boolean TcxGridDataCellViewInfo::GetMultiLine() {
  auto* rows = static_cast<TcxGridRowsViewInfo*>(GetRecordViewInfo()->GetRecordsViewInfo());
  return rows->IsDataRowHeightAssigned() || rows->RowHeightsFollowContent();
}

TcxCustomGridCellPainterClass TcxGridDataCellViewInfo::GetPainterClass() { return TcxGridDataCellPainter::StaticClass(); }

// ---- Merging ----

void TcxGridDataCellViewInfo::BeforeDestruction() {
  // Links between merged cells go both ways and are undone both ways. Cells this one covers become
  // ordinary cells again, and if another cell covers this one it is taken off that cell's list, so
  // no pointer to a freed cell remains whichever of them goes first.
  for (TcxGridDataCellViewInfo* cell : FMergedCells)
    if (cell->FMergingCell == this) {
      cell->FMergingCell = nullptr;
      cell->FIsMerged = false;
    }
  FMergedCells.clear();
  if (FMergingCell) {
    auto& list = FMergingCell->FMergedCells;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FMergingCell = nullptr;
  }
  inherited::BeforeDestruction();
}

void TcxGridDataCellViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  // CalculateWithin lays the cell out over several rows through the same path. Returning here
  // keeps FUnmergedBounds at the cell's own place in its row, which the merging and the hit test
  // go by.
  if (FCalculatingMerged) return;
  FUnmergedBounds = GetBounds();
  // Its row laid out again alone (its focus or selection changed): the value keeps reaching over
  // the rows below that it shows for.
  if (FIsMerging && !FMergedCells.empty()) {
    TRect bounds = FUnmergedBounds;
    bounds.Bottom = std::max(bounds.Bottom, FMergedCells.back()->FUnmergedBounds.Bottom);
    CalculateWithin(bounds);
  }
  // The cell that shows this value for it follows.
  if (FIsMerged && FMergingCell && FMergingCell->GetCalculated() && !FMergingCell->FCalculatingMerged) {
    FMergingCell->CalculateWithin(FMergingCell->GetBounds());
  }
}

void TcxGridDataCellViewInfo::CalculateWithin(const TRect& bounds) {
  // Laid out over the merged rows (or back over its own): no merging bookkeeping on the way.
  FCalculatingMerged = true;
  try {
    inherited::Calculate(bounds);
  } catch (...) {
    FCalculatingMerged = false;
    throw;
  }
  FCalculatingMerged = false;
}

void TcxGridDataCellViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  FUnmergedBounds = GetOffsetRect(FUnmergedBounds, dx, dy);
}

void TcxGridDataCellViewInfo::Paint(TcxCanvas* canvas) {
  inherited::Paint(canvas);
  // A row that fills its background bitmap first has covered the part of the merging cell above
  // that lies over it: the merging cell paints again.
  if (FIsMerged && FMergingCell && GetRecordViewInfo()->GetBackgroundBitmap()) FMergingCell->Paint(canvas);
}

Boolean TcxGridDataCellViewInfo::HasHitTestPoint(const TPoint& point) {
  // A merging cell answers only for its own row, although it is painted over several. The covered
  // cells take the points in theirs, so a click on the lower part of a merged value reaches the
  // record that lies there.
  if (FIsMerging) return IsPointInRect(FUnmergedBounds, point);
  return inherited::HasHitTestPoint(point);
}

Boolean TcxGridDataCellViewInfo::MouseMove(TcxCustomGridHitTest* hitTest, TShiftState shift) {
  // The covered cell is not what shows on screen, so hot tracking goes to the cell that is.
  if (FIsMerged && FMergingCell) return FMergingCell->MouseMove(hitTest, shift);
  return inherited::MouseMove(hitTest, shift);
}

TcxGridDataCellViewInfo* TcxGridDataCellViewInfo::FocusedMergedCell() const {
  for (TcxGridDataCellViewInfo* cell : FMergedCells)
    if (cell->GetGridRecord()->GetFocused()) return cell;
  return nullptr;
}

// A merged value is drawn once for several rows, so their states have to be made into one. If a
// covered row has the focus, its cell's state is shown. If no row has it, one selected row is
// enough. The covered cells are asked through the inherited method, which gives their plain state
// without the merging rules.
Boolean TcxGridDataCellViewInfo::IsDrawnSelected() {
  const Boolean selected = inherited::IsDrawnSelected();
  if (!FIsMerging) return selected;
  const auto anyCoveredSelected = [this] {
    return std::any_of(FMergedCells.begin(), FMergedCells.end(),
                       [](TcxGridDataCellViewInfo* cell) { return cell->inherited::IsDrawnSelected(); });
  };
  if (GetGridRecord()->GetFocused()) {
    // This row's cell of the focused column is the focused cell: it keeps its own look.
    TcxCustomGridTableOptionsSelection* options = GetTableView()->GetTableOptionsSelection();
    return selected || (options->GetMultiSelect() && !options->GetInvertSelect() && !GetItem()->GetFocused() &&
                        anyCoveredSelected());
  }
  if (TcxGridDataCellViewInfo* focused = FocusedMergedCell()) return focused->inherited::IsDrawnSelected();
  return selected || anyCoveredSelected();
}

Boolean TcxGridDataCellViewInfo::IsDrawnFocused() {
  // When the focus is on a covered row, the covering cell shows the focus for it, since the
  // focused cell itself is hidden under the merged value.
  if (FIsMerging && !GetGridRecord()->GetFocused())
    if (TcxGridDataCellViewInfo* focused = FocusedMergedCell()) return focused->IsFocusedCell();
  return inherited::IsDrawnFocused();
}

// Clears this cell's side of the links only, without telling the others. It is therefore run over
// all rows before any of them merges again. A cell that was laid out goes back to its own bounds.
void TcxGridDataCellViewInfo::ResetMerging() {
  FIsMerged = false;
  FIsMerging = false;
  FMergedCells.clear();
  FMergingCell = nullptr;
  if (GetCalculated()) RestoreUnmergedBounds();
}

// An expanded row has its details under its cells, so a value starting in it cannot reach on to
// the rows below.
Boolean TcxGridDataCellViewInfo::CanBeMerged() { return !GetRecordViewInfo()->Expanded(); }

Boolean TcxGridDataCellViewInfo::CanMerge() {
  auto* column = dynamic_cast<TcxGridColumn*>(GetItem());
  return CanBeMerged() && column && column->CanCellMerging() && !GetGridViewInfo()->IsInternalUse();
}

void TcxGridDataCellViewInfo::RestoreUnmergedBounds() {
  if (GetBounds() == FUnmergedBounds) return;
  CalculateWithin(FUnmergedBounds);
}

// Run from the top row down, so a cell already covered by one above is passed over. The first
// cell's value is compared with each row below until one differs: for A, A, B, B the first covers
// the second and the third covers the fourth.
void TcxGridDataCellViewInfo::CalculateMerging() {
  if (!GetCalculated()) return;
  if (!FIsMerged && CanMerge()) {
    auto* column = static_cast<TcxGridColumn*>(GetItem());
    TcxGridDataRowViewInfo* row = RowViewInfo();
    TcxGridRowsViewInfo* rows = row->RowsViewInfo();
    const Integer index = column->GetVisibleIndex();
    Variant value;
    GetValue(value);
    // The test for 1 stops a row outside the list, whose index is -1, from starting at the first
    // record. ExistingCell is used so that no cell is made for the comparison, and a row that is
    // not a data row, such as a group row, ends the run.
    for (Integer i = row->GetIndex() + 1; i >= 1 && i < rows->Count(); ++i) {
      auto* next = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(i));
      if (!next || !next->GetCalculated() || index >= next->CellCount()) break;
      TcxGridDataCellViewInfo* other = next->ExistingCell(index);
      if (!other || !other->GetCalculated() || other->FIsMerged) break;
      Variant otherValue;
      other->GetValue(otherValue);
      if (!column->CompareValuesForCellMerging(static_cast<TcxGridDataRow*>(row->GetGridRecord()), GetProperties(),
                                               value, static_cast<TcxGridDataRow*>(next->GetGridRecord()),
                                               other->GetProperties(), otherValue))
        break;
      FIsMerging = true;
      FMergedCells.push_back(other);
      other->FIsMerged = true;
      other->FMergingCell = this;
      // An expanded row can be the last one covered, as its cells lie directly below, but the
      // value must not run on across its details.
      if (next->Expanded()) break;
    }
  }
  if (FIsMerging) {
    // The value is laid out from its own top to the bottom of the last cell it covers: a cell at
    // 100 to 117 that covers three rows of 17 reaches down to 168. The covered cell's unmerged
    // bounds are used, since that is its true place.
    TRect bounds = FUnmergedBounds;
    bounds.Bottom = FMergedCells.back()->FUnmergedBounds.Bottom;
    CalculateWithin(bounds);
  } else {
    RestoreUnmergedBounds();
  }
}

void TcxGridDataRowViewInfo::CalculateCellMerging() {
  for (TcxGridDataCellViewInfo* cell : FCells)
    if (cell) cell->CalculateMerging();
}

void TcxGridDataRowViewInfo::ResetCellMerging() {
  for (TcxGridDataCellViewInfo* cell : FCells)
    if (cell) cell->ResetMerging();
}

// ---- Preview ----

TcxBorders TcxGridPreviewCellViewInfo::GetBorders() {
  // The preview spans the whole row, so it takes the borders of a rightmost cell.
  return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo())->GetCellBorders(true);
}

// The preview is measured for its height before its row is placed: the row will be as wide as
// the records' area then.
Integer TcxGridPreviewCellViewInfo::CalculateWidth() {
  TcxGridDataRowViewInfo* row = RowViewInfo();
  return row->GetCalculated() ? row->GetCellsAreaWidth() : row->CalculateWidth() - row->LevelIndent();
}

Integer TcxGridPreviewCellViewInfo::GetMaxLineCount() {
  return static_cast<TcxGridTableView*>(GetTableView())->GetPreview()->GetMaxLineCount();
}

// With automatic height the text decides; otherwise a line count sets it, and with neither the
// preview has no height at all. Three lines of a 13 pixel font give 3 * 13 + 4 = 43, or 44 with a
// horizontal line of 1. The line is not added to a height of 0, so an unused preview leaves no
// stripe.
Integer TcxGridPreviewCellViewInfo::CalculateHeight() {
  TcxGridPreview* preview = static_cast<TcxGridTableView*>(GetTableView())->GetPreview();
  Integer height;
  if (preview->GetAutoHeight()) {
    height = inherited::CalculateHeight();
  } else if (preview->GetMaxLineCount() != 0) {
    CheckCalculateParams();
    height = preview->GetMaxLineCount() * GetGridViewInfo()->GetFontHeight(Params().Font) + 4;
  } else {
    height = 0;
  }
  auto* view = static_cast<TcxGridTableView*>(GetTableView());
  if (height != 0 && HasHorzGridLines(view->GetOptionsView()->GetGridLines()))
    height += static_cast<TcxGridTableViewInfo*>(GetGridViewInfo())->GetGridLineWidth();
  return height;
}

void TcxGridPreviewCellViewInfo::GetTextAreaBounds(TRect& rect) {
  TcxGridPreview* preview = static_cast<TcxGridTableView*>(GetTableView())->GetPreview();
  GetContentBounds(rect);
  rect.Top += 2;
  rect.Bottom -= 2;
  rect.Left += preview->GetLeftIndent();
  rect.Right -= preview->GetRightIndent();
}

void TcxGridPreviewCellViewInfo::GetEditContentOffsets(TRect& rect) {
  TcxGridPreview* preview = static_cast<TcxGridTableView*>(GetTableView())->GetPreview();
  // Each offset is one pixel less than the matching inset of the text area, so the editor's box
  // stands one pixel outside the text all round.
  rect = TRect{preview->GetLeftIndent() - 1, 1, preview->GetRightIndent() - 1, 1};
}

TBitmap* TcxGridPreviewCellViewInfo::GetBackgroundBitmap() {
  return static_cast<TcxGridTableView*>(GetTableView())->GetBackgroundBitmaps()->GetBitmap(bbPreview);
}

// ---- Data rows ----

TcxGridDataRowViewInfo::TcxGridDataRowViewInfo(TcxCustomGridRecordsViewInfo* recordsViewInfo,
                                               TcxCustomGridRecord* record)
    : TcxCustomGridRowViewInfo(recordsViewInfo, record) {
  // One empty place for each column header; the cells are made when they are first needed. The
  // number is fixed for the row's life, so a change in the visible columns needs new rows, and the
  // header must exist before any row.
  FCells.resize(std::size_t(TableViewInfo()->HeaderViewInfo()->GetItemCount()), nullptr);
}

// Made once the row is whole, so that a row kind without some of them (the new item row and the
// filter row show no preview) is heard: the constructor would ask this class.
void TcxGridDataRowViewInfo::AfterConstruction() {
  FCellsAreaViewInfo = GetCellsAreaViewInfoClass().Create(this);
  if (HasPreview()) {
    FPreviewViewInfo = static_cast<TcxGridDataCellViewInfo*>(
        GetPreviewViewInfoClass().Create(this, GridView()->GetPreview()->GetColumn()));
    FPreviewViewInfo->AfterConstruction();
  }
  inherited::AfterConstruction();
}

void TcxGridDataRowViewInfo::BeforeDestruction() {
  for (TcxGridDataCellViewInfo*& cell : FCells) FreeAndNil(cell);
  FreeAndNil(FPreviewViewInfo);
  FreeAndNil(FCellsAreaViewInfo);
  inherited::BeforeDestruction();
}

TcxGridDataRowCellsAreaViewInfoClass TcxGridDataRowViewInfo::GetCellsAreaViewInfoClass() {
  return TcxGridDataRowCellsAreaViewInfo::StaticClass();
}

TcxGridTableDataCellViewInfoClass TcxGridDataRowViewInfo::GetCellViewInfoClass(Integer index) {
  return TcxGridDataCellViewInfo::StaticClass();
}

TcxGridTableDataCellViewInfoClass TcxGridDataRowViewInfo::GetPreviewViewInfoClass() {
  return TcxGridPreviewCellViewInfo::StaticClass();
}

Boolean TcxGridDataRowViewInfo::HasPreview() { return GridView()->GetPreview()->GetActive(); }

// Makes the cell if it is missing, so the index must be below CellCount. Searches and hit tests
// read FCells instead, because they should see only what is there.
TcxGridDataCellViewInfo* TcxGridDataRowViewInfo::Cell(Integer index) {
  TcxGridDataCellViewInfo*& cell = FCells[std::size_t(index)];
  if (!cell) {
    cell = static_cast<TcxGridDataCellViewInfo*>(GetCellViewInfoClass(index).Create(this, GridView()->GetVisibleColumn(index)));
    cell->AfterConstruction();
  }
  return cell;
}

// Measuring wrapped text is slow and rows are measured often, so the height is kept for each
// record in the view's cache. A flag marks a stored value, since 0 is a height that can occur. The
// cache is brought up to the record count when it is too short. Internal layouts go round it, and
// so do records with a negative index.
Integer TcxGridDataRowViewInfo::PreviewHeight() {
  if (!FPreviewViewInfo) return 0;
  auto* cache = dynamic_cast<TcxCustomGridTableViewInfoCache*>(GridView()->GetViewInfoCache());
  TcxGridTableViewInfoCacheItem* item = nullptr;
  if (cache && !TableViewInfo()->IsInternalUse()) {
    if (cache->GetCount() <= GetGridRecord()->GetIndex()) cache->SetCount(GridView()->GetViewData()->GetRecordCount());
    if (GetGridRecord()->GetIndex() >= 0)
      item = dynamic_cast<TcxGridTableViewInfoCacheItem*>(cache->GetTableItem(GetGridRecord()->GetIndex()));
  }
  if (item && item->IsPreviewHeightAssigned) return item->PreviewHeight;
  const Integer height = FPreviewViewInfo->CalculateHeight();
  if (item) {
    item->PreviewHeight = height;
    item->IsPreviewHeightAssigned = true;
  }
  return height;
}

Boolean TcxGridDataRowViewInfo::HasAutoHeight() { return RowsViewInfo()->RowHeightsFollowContent(); }

// With heights that follow the content, all cells are measured, those scrolled out of view too, so
// the height does not jump during sideways scrolling. A tallest cell of 30, a line of 1 and a
// preview of 44 make 75. The common row height is the least, except where a handler gives the cell
// heights and may go below it.
Integer TcxGridDataRowViewInfo::CalculateRecordHeight() {
  Integer height;
  if (HasAutoHeight()) {
    height = 0;
    for (Integer i = 0; i < CellCount(); ++i) height = std::max(height, Cell(i)->CalculateHeight());
    if (HasHorzGridLines(GridView()->GetOptionsView()->GetGridLines())) height += TableViewInfo()->GetGridLineWidth();
    if (!GridView()->HasGetCellHeight()) height = std::max(height, RowsViewInfo()->GetRowHeight());
  } else {
    height = RowsViewInfo()->GetRowHeight();
  }
  return height + PreviewHeight() + GetBottomPartHeight();
}

Integer TcxGridDataRowViewInfo::GetResizableHeight() { return GetDataHeight() - PreviewHeight(); }

Boolean TcxGridDataRowViewInfo::CanSize() { return RowsViewInfo()->IsDataRowSizingAllowed(); }

// What a sizing does not change: the bottom part and the preview, and a master row's expanded
// details, which the row's bounds (and so the sized height) take in below its data part.
void TcxGridDataRowViewInfo::CheckHeight(Integer& height) {
  // The fixed part is taken off, the rest is raised to the automatic row height, and the fixed
  // part goes back on. With a fixed part of 20 and an automatic height of 18, a drag to 30 leaves
  // 10, which becomes 18 and returns as 38.
  const Integer nonResizable = GetNonResizableHeight();
  height -= nonResizable;
  if (height <= 0) height = 1;
  height = std::max(height, RowsViewInfo()->CalculateDataRowHeight());
  height += nonResizable;
}

void TcxGridDataRowViewInfo::SetHeightBySizing(Integer value) {
  if (value == GetBounds().Height()) return;
  // The height goes into the view's option, so sizing one row sizes all the data rows. The fixed
  // part is left out, as each row adds its own again.
  GridView()->GetOptionsView()->SetDataRowHeight(value - GetNonResizableHeight());
}

// The data height includes the preview, which is taken off at the side where it stands. With a row
// top of 100, a data height of 62 and a preview of 44, the cells get 144 to 162 with the preview
// on top and 100 to 118 with it below.
void TcxGridDataRowViewInfo::CalculateCellsAreaBounds(TRect& rect) {
  rect.Left = GetCellsAreaLeft();
  rect.Right = rect.Left + GetCellsAreaWidth();
  rect.Top = GetBounds().Top;
  rect.Bottom = rect.Top + GetDataHeight();
  if (FPreviewViewInfo) {
    if (GridView()->GetPreview()->GetPlace() == ppTop)
      rect.Top += PreviewHeight();
    else
      rect.Bottom -= PreviewHeight();
  }
}

// With content-driven heights the cells fill what the row came to without its preview, so they all
// end on the same line. Otherwise the common row height is used directly.
Integer TcxGridDataRowViewInfo::CalculateCellHeight() {
  if (HasAutoHeight()) return GetDataHeight() - PreviewHeight();
  return RowsViewInfo()->GetRowHeight();
}

Integer TcxGridDataRowViewInfo::GetCellHeightAt(Integer index) { return TableViewInfo()->GetCellHeight(FCellHeight); }

// Left edge, width and visibility of a cell come from the column header with the same index, so
// the header's items have to be laid out before any row, even when the header itself is hidden.
Integer TcxGridDataRowViewInfo::GetCellLeft(Integer index) {
  return TableViewInfo()->HeaderViewInfo()->Item(index)->GetDataCellLeft();
}

Integer TcxGridDataRowViewInfo::GetCellTop(Integer index) { return FCellsAreaBounds.Top + TableViewInfo()->GetCellTopOffset(); }

Integer TcxGridDataRowViewInfo::GetCellWidth(Integer index) { return TableViewInfo()->HeaderViewInfo()->Item(index)->RealWidth(); }

Boolean TcxGridDataRowViewInfo::IsCellVisible(Integer index) { return TableViewInfo()->HeaderViewInfo()->Item(index)->GetVisible(); }

TcxBorders TcxGridDataRowViewInfo::GetCellBorders(Boolean isRightMost, Boolean isBottom) {
  return TableViewInfo()->GetCellBorders(isRightMost);
}

void TcxGridDataRowViewInfo::CalculateCell(Integer index) {
  Cell(index)->Calculate(GetCellLeft(index), GetCellTop(index), GetCellWidth(index), GetCellHeightAt(index));
}

// The order follows the dependencies: the row's bounds give the cells' area, that gives the
// preview's place, and FCellHeight has to be set before CalculateCell reads it. Cells of columns
// out of view are left for Offset to make when they scroll in.
void TcxGridDataRowViewInfo::Calculate(Integer leftBound, Integer topBound, Integer width, Integer height) {
  inherited::Calculate(leftBound, topBound, width, height);
  CalculateCellsAreaBounds(FCellsAreaBounds);
  const TCellsCommonScope common(this);
  if (FPreviewViewInfo) {
    const Integer top = GridView()->GetPreview()->GetPlace() == ppTop ? GetBounds().Top : FCellsAreaBounds.Bottom;
    FPreviewViewInfo->Calculate(FCellsAreaBounds.Left, top, GetCellsAreaWidth(), PreviewHeight());
  }
  FCellHeight = CalculateCellHeight();
  for (Integer i = 0; i < CellCount(); ++i)
    if (IsCellVisible(i)) CalculateCell(i);
  if (FCellsAreaViewInfo->IsVisibleAsArea()) FCellsAreaViewInfo->Calculate(FCellsAreaBounds);
}

void TcxGridDataRowViewInfo::Offset(Integer dx, Integer dy) {
  inherited::Offset(dx, dy);
  // Moved before the loop below, because a cell laid out there for a column that has just come
  // into view takes its top from this rectangle.
  FCellsAreaBounds = GetOffsetRect(FCellsAreaBounds, dx, dy);
  if (FCellsAreaViewInfo->GetCalculated()) FCellsAreaViewInfo->Offset(dx, dy);
  if (FPreviewViewInfo && FPreviewViewInfo->GetCalculated()) FPreviewViewInfo->Offset(dx, dy);
  for (Integer i = 0; i < CellCount(); ++i) {
    if (IsCellVisible(i)) {
      if (FCells[std::size_t(i)] && FCells[std::size_t(i)]->GetCalculated())
        FCells[std::size_t(i)]->Offset(dx, dy);
      else
        CalculateCell(i);
    } else if (dx != 0) {
      // Cells whose columns leave the view are freed on a sideways move, so a wide table does not
      // keep a cell for each column it has shown. A vertical move changes no column's visibility
      // and leaves them.
      FreeAndNil(FCells[std::size_t(i)]);
    }
  }
}

void TcxGridDataRowViewInfo::GetRecordContentBounds(TRect& rect) {
  rect = GetBounds();
  rect.Left = GetDataLeft();
  rect.Bottom -= GetBottomPartHeight();
}

// The answer may be null for a visible column too, when its cell has not been made. The preview is
// tested first because its column need not be a visible one. While the view is being destroyed the
// item is not asked for its index.
TcxGridTableDataCellViewInfo* TcxGridDataRowViewInfo::GetCellViewInfoByItem(TcxCustomGridTableItem* item) {
  if (!item) return nullptr;
  if (FPreviewViewInfo && item == FPreviewViewInfo->GetItem()) return FPreviewViewInfo;
  if (GridView()->IsDestroying()) return nullptr;
  const Integer index = item->GetVisibleIndex();
  if (index < 0 || index >= CellCount()) return nullptr;
  return FCells[std::size_t(index)];
}

void TcxGridDataRowViewInfo::GetCellBoundsForItem(TcxCustomGridTableItem* item, TRect& rect) {
  TcxGridTableDataCellViewInfo* cell = GetCellViewInfoByItem(item);
  rect = cell && cell->GetCalculated() ? cell->GetBounds() : TRect{};
}

// A merged value is painted by its merging cell and shows the state of every row it covers: the
// row's repaint reaches over the merging cells it has and over those that cover its cells.
void TcxGridDataRowViewInfo::GetInvalidateBounds(TcxCustomGridTableItem* item, TRect& rect) {
  inherited::GetInvalidateBounds(item, rect);
  // A row with nothing to repaint stays that way: growing an empty rectangle would turn it into
  // one that starts at the origin.
  if (RectIsEmpty(rect)) return;
  for (TcxGridDataCellViewInfo* cell : FCells) {
    if (!cell || !cell->GetCalculated() || (item && cell->GetItem() != item)) continue;
    TcxGridDataCellViewInfo* merging = cell->IsMerging() ? cell : cell->MergingCell();
    if (!merging || !merging->GetCalculated()) continue;
    const TRect& bounds = merging->GetBounds();
    rect.Top = std::min(rect.Top, bounds.Top);
    rect.Bottom = std::max(rect.Bottom, bounds.Bottom);
    if (item) {
      rect.Left = std::min(rect.Left, bounds.Left);
      rect.Right = std::max(rect.Right, bounds.Right);
    }
  }
}

TcxCustomGridHitTest* TcxGridDataRowViewInfo::GetHitTest(const TPoint& point) {
  TcxCustomGridHitTest* hitTest = inherited::GetHitTest(point);
  // The comparison is for the exact class, not for its descendants. A plain record hit means the
  // point is somewhere on the row, and the cells may know better; a more specific hit, such as one
  // on an expand button, is already the answer.
  if (!hitTest || hitTest->ClassType() != TcxGridRecordHitTest::StaticClass()) return hitTest;
  for (TcxGridDataCellViewInfo* cell : FCells)
    if (cell && cell->GetCalculated())
      if (TcxCustomGridHitTest* cellHitTest = cell->GetHitTest(point)) return cellHitTest;
  if (FPreviewViewInfo && FPreviewViewInfo->GetCalculated())
    if (TcxCustomGridHitTest* previewHitTest = FPreviewViewInfo->GetHitTest(point)) return previewHitTest;
  return hitTest;
}

TcxCustomGridCellPainterClass TcxGridDataRowViewInfo::GetPainterClass() { return TcxGridDataRowPainter::StaticClass(); }

// ---- New-item row and filter row ----

TcxCustomGridOptions* TcxGridNewItemRowViewInfo::GetSpecialRowOptions() { return GridView()->GetNewItemRow(); }

TcxCustomGridOptions* TcxGridFilterRowViewInfo::GetSpecialRowOptions() { return GridView()->GetFilterRow(); }

void TcxGridNewItemRowViewInfo::GetRowInfoText(AnsiString& text) {
  text = static_cast<TcxGridSpecialRowOptions*>(GetSpecialRowOptions())->GetInfoText();
}

// The hint text gives way as soon as the row has the focus, so that it does not cover the cells
// being filled in.
Boolean TcxGridNewItemRowViewInfo::ShowInfoText() { return !GetGridRecord()->GetFocused(); }

Boolean TcxGridFilterRowViewInfo::ShowInfoText() {
  // A filter that is set shows its values in the row, so the hint appears only while the criteria
  // are empty.
  return inherited::ShowInfoText() && GridView()->GetDataController()->GetFilter()->IsEmptyCriteria();
}

// Neither a preview nor a content-driven height plays a part here: the special rows have the
// common row height plus their bottom part.
Integer TcxGridNewItemRowViewInfo::CalculateRecordHeight() {
  return RowsViewInfo()->GetRowHeight() + GetBottomPartHeight();
}

// Kept after the first call, with 0 as the mark for "not measured", because the content bounds ask
// for it each time they are worked out. It depends on the common row height, so
// CalculateRowHeights has to come first.
Integer TcxGridNewItemRowViewInfo::CalculateHeight() {
  if (FHeight == 0) FHeight = CalculateRecordHeight();
  return FHeight;
}

// The special rows stand outside the groups and have no indents, so the first cell takes the full
// header width. For a first header of 130 ending at 150 it starts at 20, where a data cell with
// indents of 30 starts at 50.
Integer TcxGridNewItemRowViewInfo::GetCellLeft(Integer index) {
  TcxGridColumnHeaderViewInfo* header = TableViewInfo()->HeaderViewInfo()->Item(index);
  return header->GetBounds().Right - header->WidthValue();
}

Integer TcxGridNewItemRowViewInfo::GetCellWidth(Integer index) {
  return TableViewInfo()->HeaderViewInfo()->Item(index)->WidthValue();
}

// The separator of a special row has its own width, and its own colour below, taken from that
// row's options and independent of the separator between records.
Integer TcxGridNewItemRowViewInfo::GetSeparatorWidth() {
  return static_cast<TcxGridSpecialRowOptions*>(GetSpecialRowOptions())->GetSeparatorWidth();
}

TColor TcxGridNewItemRowViewInfo::GetSeparatorColor() {
  return static_cast<TcxGridSpecialRowOptions*>(GetSpecialRowOptions())->GetSeparatorColorInEffect();
}

// The text is placed in the part of the row that shows, not across its whole width, so it stays
// readable when the columns are scrolled. For cells from -80 to 520 in a client area of 20 to 420
// the text gets 20 to 420.
void TcxGridNewItemRowViewInfo::GetInfoTextAreaBounds(TRect& rect) {
  rect = CellsAreaBounds();
  TRect client;
  TableViewInfo()->GetClientBounds(client);
  rect.Left = std::max(rect.Left, client.Left);
  rect.Right = std::min(rect.Right, client.Right);
}

void TcxGridNewItemRowViewInfo::GetInfoTextParams(TcxViewParams& params) {
  GridView()->GetStyles()->ResolveStyleParams(GetInfoTextStyleIndex(), GetGridRecord(), nullptr, params);
}

TcxCustomGridCellPainterClass TcxGridNewItemRowViewInfo::GetPainterClass() {
  return TcxGridNewItemRowPainter::StaticClass();
}
