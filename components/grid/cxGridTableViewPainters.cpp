// The painters of the grid table view: the whole view in its order (strips, indicator, rows with
// their grid lines drawn in one call, background), scrolling by copying the window's pixels,
// the strips and their cells, the indicator, and the rows with their cells.
#include <algorithm>
#include <memory>
#include <vector>

#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridGroupRowViewInfo.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/User.h"

namespace {

// Everything that depends on the look goes through this call. The painters below settle bounds,
// state, text and order, then hand much of the drawing to the object it returns. It is asked for
// anew at each paint and kept in no field here, so a changed look needs no update in these
// classes.
TcxCustomLookAndFeelPainterClass GridViewPainter(TcxCustomGridView* view) { return view->LookAndFeelPainter(); }

// Null when the view's painter is of another class. Callers have to test the result, as
// TcxGridDataCellPainter::DrawBorders does before it batches its lines.
TcxGridTablePainter* TablePainterOf(TcxCustomGridView* view) {
  return dynamic_cast<TcxGridTablePainter*>(view->GetPainter());
}

// Runs `paint` with the canvas's clip region saved and put back afterwards, also on a throw.
template <class F>
void WithSavedClip(TcxCanvas* canvas, F&& paint) {
  // The push stands outside the try block, so a push that throws is not followed by a pop. After
  // it, exactly one of the two pops runs, which keeps nested calls balanced.
  canvas->PushClipRegion();
  try {
    paint();
  } catch (...) {
    canvas->PopClipRegion();
    throw;
  }
  canvas->PopClipRegion();
}

}  // namespace

// ==== The painters of the view infos =============================================================

TcxCustomGridCellPainterClass TcxGridColumnContainerViewInfo::GetPainterClass() {
  return TcxGridColumnContainerPainter::StaticClass();
}
TcxCustomGridCellPainterClass TcxGridHeaderViewInfo::GetPainterClass() { return TcxGridHeaderPainter::StaticClass(); }
// The class comes from the table view info instead of being named here, so a view info can supply
// its own footer painter.
TcxCustomGridCellPainterClass TcxGridFooterViewInfo::GetPainterClass() { return GridViewInfo()->GetFooterPainterClass(); }
TcxCustomGridCellPainterClass TcxGridGroupByBoxViewInfo::GetPainterClass() {
  return TcxGridGroupByBoxPainter::StaticClass();
}
TcxCustomGridCellPainterClass TcxGridColumnHeaderViewInfo::GetPainterClass() {
  return TcxGridColumnHeaderPainter::StaticClass();
}
TcxCustomGridCellPainterClass TcxGridFooterCellViewInfo::GetPainterClass() {
  return TcxGridFooterCellPainter::StaticClass();
}
TcxCustomGridCellPainterClass TcxGridIndicatorViewInfo::GetPainterClass() { return TcxGridIndicatorPainter::StaticClass(); }
TcxCustomGridCellPainterClass TcxCustomGridIndicatorItemViewInfo::GetPainterClass() {
  return TcxCustomGridIndicatorItemPainter::StaticClass();
}
TcxCustomGridCellPainterClass TcxGridIndicatorHeaderItemViewInfo::GetPainterClass() {
  return TcxGridIndicatorHeaderItemPainter::StaticClass();
}
TcxCustomGridCellPainterClass TcxGridIndicatorRowItemViewInfo::GetPainterClass() {
  return TcxGridIndicatorRowItemPainter::StaticClass();
}
TcxCustomGridCellPainterClass TcxGridIndicatorFooterItemViewInfo::GetPainterClass() {
  return TcxGridIndicatorFooterItemPainter::StaticClass();
}

// ==== Table painter ==============================================================================

void TcxGridTablePainter::PaintGroupByBox() {
  TcxGridGroupByBoxViewInfo* box = GridViewInfo()->GroupByBoxViewInfo();
  // A strip that is absent, hidden or of zero height returns before ExcludeFromBackground, so its
  // place still counts as background. The other strips follow the same pattern.
  if (!box || !box->GetVisible() || box->GetPartHeight() == 0) return;
  box->Paint(Canvas());
  ExcludeFromBackground(box->GetBounds());
}

void TcxGridTablePainter::PaintIndicator() {
  TcxGridIndicatorViewInfo* indicator = GridViewInfo()->IndicatorViewInfo();
  // The indicator stands upright beside the rows, so its width, not its height, tells whether it
  // takes up any room.
  if (!indicator || !indicator->GetVisible() || indicator->GetBounds().Width() == 0) return;
  indicator->Paint(Canvas());
  ExcludeFromBackground(indicator->GetBounds());
}

void TcxGridTablePainter::PaintHeader() {
  TcxGridHeaderViewInfo* header = GridViewInfo()->HeaderViewInfo();
  if (!header || !header->GetVisible() || header->GetPartHeight() == 0) return;
  header->Paint(Canvas());
  ExcludeFromBackground(header->GetBounds());
}

void TcxGridTablePainter::PaintFooter() {
  TcxGridFooterViewInfo* footer = GridViewInfo()->FooterViewInfo();
  if (!footer || !footer->GetVisible() || footer->GetPartHeight() == 0) return;
  footer->Paint(Canvas());
  ExcludeFromBackground(footer->GetBounds());
}

// The strips come before the records, and each one reports its bounds as it is painted. The
// batched grid lines are already on the canvas when DrawNavigator runs, because DrawRecords draws
// them before it returns.
void TcxGridTablePainter::PaintContent() {
  PaintGroupByBox();
  DrawFilterBox();
  PaintIndicator();
  PaintHeader();
  PaintFooter();
  DrawRecords();
  DrawNavigator();
}

// FGridLines is set only while DrawRecords runs. Outside that time a line is dropped without
// notice, so a caller must check IsCollectingGridLines first and draw the line itself if nothing
// is being collected.
void TcxGridTablePainter::AddGridLine(const TRect& rect) {
  if (FGridLines && !RectIsEmpty(rect)) FGridLines->push_back(rect);
}

// Turns each rectangle into a polyline of two points and draws them all in one call. The pen is
// one pixel wide, so each rectangle must be one pixel thick. {10,20,60,21} has height 1 and
// becomes (10,20)-(60,20), covering x 10 to 59; {10,20,11,40} becomes (10,20)-(10,40), covering y
// 20 to 39.
void TcxGridTablePainter::DrawGridLines(TcxCanvas* canvas, const std::vector<TRect>& lines, TColor color) {
  if (lines.empty()) return;
  std::vector<POINT> points;
  // PolyPolyline wants the number of points of each polyline. Here that is 2 for every line,
  // matching the two push_back calls made per rectangle.
  std::vector<DWORD> counts(lines.size(), 2);
  points.reserve(lines.size() * 2);
  for (const TRect& r : lines) {
    points.push_back(TPoint{r.Left, r.Top});
    // A line omits its end point, so it covers exactly its rectangle.
    if (r.Height() == 1)
      points.push_back(TPoint{r.Right, r.Top});
    else
      points.push_back(TPoint{r.Left, r.Bottom});
  }
  HDC dc = canvas->GetDCHandle();
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  PolyPolyline(dc, points.data(), counts.data(), DWORD(counts.size()));
  // GDI does not delete a pen that is still selected into a device context, so the old pen has to
  // go back first or the new one would leak.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void TcxGridTablePainter::DrawRecords() {
  std::vector<TRect> lines;
  // The pointer refers to a local vector, so it must be cleared on both ways out. Left set after a
  // throw, it would dangle and the next AddGridLine would write to dead memory.
  FGridLines = &lines;
  try {
    // The data cells painted in this call add their borders to the vector through AddGridLine.
    inherited::DrawRecords();
  } catch (...) {
    FGridLines = nullptr;
    throw;
  }
  FGridLines = nullptr;
  // Reached only when every row was painted without a throw; otherwise the collected lines are
  // discarded. Drawing them here puts them on top of all row content.
  DrawGridLines(Canvas(), lines, GridViewInfo()->GetGridLineColor());
}

// Tells whether existing pixels may be copied when scrolling. The inherited check comes first,
// then the cases in which a shifted copy would differ from a fresh paint. A footer background
// bitmap rules out copying in every direction.
Boolean TcxGridTablePainter::CanScrollWindow(Integer recordsDistance, Integer dx, Integer dy) {
  if (!inherited::CanScrollWindow(recordsDistance, dx, dy)) return false;
  TcxGridTableViewInfo* viewInfo = GridViewInfo();
  auto* view = static_cast<TcxGridTableView*>(GetGridView());
  if (viewInfo->FooterViewInfo() && viewInfo->FooterViewInfo()->GetBackgroundBitmap()) return false;
  // A purely horizontal move. It is refused for a master view, for a header with a background
  // bitmap and while a special row shows its info text.
  if (recordsDistance == 0 && dx != 0) {
    if (view->IsMaster()) return false;
    if (viewInfo->HeaderViewInfo()->GetBackgroundBitmap()) return false;
    TcxGridRowsViewInfo* rows = viewInfo->RowsViewInfo();
    // Either row may be missing or of another class; the cast gives null for both and the loop
    // goes on. Info text is centred in its own area instead of following the columns, so copied
    // pixels would carry it away from its place. An empty text does not matter.
    for (TcxCustomGridRowViewInfo* special : {rows->FilterRowViewInfo(), rows->NewItemRowViewInfo()}) {
      auto* row = dynamic_cast<TcxGridNewItemRowViewInfo*>(special);
      if (!row || !row->ShowInfoText()) continue;
      AnsiString text;
      row->GetRowInfoText(text);
      if (!text.empty()) return false;
    }
  }
  // Merged cells block moves by records as well as by vertical pixels, while a horizontal move is
  // still allowed with them.
  if (recordsDistance != 0 || dy != 0)
    if (view->IsCellMergingActive()) return false;
  return true;
}

// Moves the rows by copying window pixels, with distance in pixels down the window.
// BeforeScrolling and AfterScrolling form a bracket that is closed on a throw too, so the
// controller is never left in its scrolling state.
void TcxGridTablePainter::ScrollRecords(Integer distance) {
  TcxGridSite* site = GetSite();
  TcxGridTableViewInfo* viewInfo = GridViewInfo();
  TRect scrollRect, clipRect;
  viewInfo->CalculateVerticalScrollRects(distance, scrollRect, clipRect);
  TcxCustomGridTableController* controller = static_cast<TcxCustomGridTableView*>(GetGridView())->GetTableController();
  controller->BeforeScrolling();
  try {
    // What lies in the clip rectangle and gets no copied pixels is invalidated by the call.
    ScrollWindowEx(site->GetHandle(), 0, distance, &scrollRect, &clipRect, nullptr, nullptr, SW_INVALIDATE);
    // ScrollWindowEx is called without SW_SCROLLCHILDREN and so leaves child windows where they
    // are. An open editor therefore has to be moved to its cell's new place separately.
    if (TcxGridEditingController* editing = controller->FindEditingController()) {
      editing->UpdateEditPosition();
      // The editor's window is invalidated together with its children, since its old picture may
      // not suit the new position. The handle test keeps this to an editor whose window already
      // exists.
      if (editing->IsEditing() && editing->GetEdit() && editing->GetEdit()->HandleAllocated())
        RedrawWindow(editing->GetEdit()->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
  } catch (...) {
    controller->AfterScrolling();
    throw;
  }
  controller->AfterScrolling();
}

void TcxGridTablePainter::ScrollPixels(Integer dx, Integer dy) {
  // Without a horizontal part no pixels are copied; the whole view is invalidated and the
  // controller's scrolling bracket is not entered.
  if (dx == 0) {
    Invalidate();
    return;
  }
  TcxGridSite* site = GetSite();
  TRect scrollRect, updateRect;
  GridViewInfo()->CalculateHorizontalScrollRects(dx, scrollRect, updateRect);
  TcxCustomGridTableController* controller = static_cast<TcxCustomGridTableView*>(GetGridView())->GetTableController();
  controller->BeforeScrolling();
  try {
    // The same rectangle is both source and clip, so pixels pushed past its edge are dropped. With
    // dx = -30 and x from 50 to 450, columns 80 to 449 land on 50 to 419, and 420 to 449 are
    // invalidated for repainting.
    if (!RectIsEmpty(scrollRect))
      ScrollWindowEx(site->GetHandle(), dx, 0, &scrollRect, &scrollRect, nullptr, nullptr, SW_INVALIDATE);
    // Covers the part that changes with the scroll but cannot be had by copying. It is computed
    // along with the scroll rectangle and may be empty.
    if (!RectIsEmpty(updateRect)) Invalidate(updateRect);
    if (TcxGridEditingController* editing = controller->FindEditingController()) editing->UpdateEditPosition();
    // The pending repaint is forced while the bracket is still open and after the editor has
    // moved, so AfterScrolling runs with the window already up to date.
    site->Update();
  } catch (...) {
    controller->AfterScrolling();
    throw;
  }
  controller->AfterScrolling();
}

// ==== Strips =====================================================================================

void TcxGridColumnContainerPainter::DrawItems() {
  // ExistingItem can return null, so an index without a view info is skipped rather than given one
  // during painting. An item that is not calculated has no valid bounds yet and must not be
  // painted.
  TcxGridColumnContainerViewInfo* container = ContainerViewInfo();
  for (Integer i = 0; i < container->GetItemCount(); ++i)
    if (TcxGridColumnHeaderViewInfo* item = container->ExistingItem(i))
      if (item->GetCalculated() && item->GetVisible()) item->Paint(GetCanvas());
}

void TcxGridColumnContainerPainter::DrawContent() {
  TcxCanvas* canvas = GetCanvas();
  WithSavedClip(canvas, [&] {
    // Keeps items that reach past the strip's edge, such as a header scrolled partly out of sight,
    // from painting over neighbouring parts. The saved region comes back when the lambda ends.
    canvas->IntersectClip(GetViewInfo()->GetBounds());
    // The look decides whether the items or the strip's own content come first. Each derived strip
    // painter answers for its kind, so swapping the order here would affect all strips at once.
    if (ItemsDrawnFirst()) {
      DrawItems();
      inherited::DrawContent();
    } else {
      inherited::DrawContent();
      DrawItems();
    }
  });
}

Boolean TcxGridHeaderPainter::ItemsDrawnFirst() {
  return GridViewPainter(ContainerViewInfo()->GetGridView())->HeaderItemsDrawnFirst();
}

Boolean TcxGridGroupByBoxPainter::ItemsDrawnFirst() {
  return GridViewPainter(ContainerViewInfo()->GetGridView())->GroupByBoxItemsDrawnFirst();
}

void TcxGridGroupByBoxPainter::DrawBackground(const TRect& rect) {
  TcxGridColumnContainerViewInfo* box = ContainerViewInfo();
  GridViewPainter(box->GetGridView())
      ->DrawGroupByBoxBackground(GetCanvas(), rect, false, box->Params().Color, box->GetBackgroundBitmap());
}

void TcxGridGroupByBoxPainter::Paint() {
  inherited::Paint();
  auto* box = static_cast<TcxGridGroupByBoxViewInfo*>(GetViewInfo());
  // Links each item to the next, so the loop stops one short: three items give i = 0 and 1, and
  // none or one gives no link. Each link consists of two rectangles, fetched with true and then
  // false, and is drawn over the finished box.
  for (Integer i = 0; i + 1 < box->GetItemCount(); ++i) {
    TRect line;
    box->GetLinkLineBounds(i, true, line);
    GetCanvas()->FillRectWithColor(line, clBtnText);
    box->GetLinkLineBounds(i, false, line);
    GetCanvas()->FillRectWithColor(line, clBtnText);
  }
}

Boolean TcxGridFooterPainter::ItemsDrawnFirst() {
  return GridViewPainter(ContainerViewInfo()->GetGridView())->FooterCellsDrawnFirst();
}

void TcxGridFooterPainter::DrawBackground(const TRect& rect) {
  GridViewPainter(ContainerViewInfo()->GetGridView())->DrawFooterArea(GetCanvas(), rect, GetViewInfo()->Params());
}

void TcxGridFooterPainter::DrawSeparator() {
  auto* footer = static_cast<TcxGridFooterViewInfo*>(GetViewInfo());
  TRect rect;
  footer->GetSeparatorAreaBounds(rect);
  GridViewPainter(footer->GetGridView())->DrawFooterSeparator(GetCanvas(), rect);
}

// The separator takes the upper part of the footer when there is one. The frame then goes around
// what GetBoundsBelowSeparator leaves, so the two do not overlap.
void TcxGridFooterPainter::DrawBorders() {
  auto* footer = static_cast<TcxGridFooterViewInfo*>(GetViewInfo());
  if (footer->HasFooterSeparator()) DrawSeparator();
  TRect rect;
  footer->GetBoundsBelowSeparator(rect);
  GridViewPainter(footer->GetGridView())->DrawFooterFrame(GetCanvas(), rect);
}

// ==== Column headers and footer cells ============================================================

Boolean TcxGridColumnHeaderPainter::DrawHeaderBackground(TcxCanvas* canvas, const TRect& bounds) {
  TBitmap* bitmap = HeaderViewInfo()->GetBackgroundBitmap();
  if (!bitmap) return false;
  canvas->FillRectOrTile(bounds, bitmap, false);
  return true;
}

void TcxGridColumnHeaderPainter::DrawContent() {
  TcxGridColumnHeaderViewInfo* header = HeaderViewInfo();
  TcxCanvas* canvas = GetCanvas();
  TcxButtonState state = cxbsNormal;
  // The pressed and button states show only on the header's own canvas. When the header is painted
  // onto another canvas it looks at rest, whatever the mouse is doing. A press outranks the
  // ordinary button state.
  if (canvas == header->GetCanvas()) state = header->IsHeaderPressed() ? cxbsPressed : header->ButtonState();
  const TcxViewParams& params = header->Params();
  TcxDrawBackgroundEvent background;
  // The event stays empty without a bitmap, so the look painter fills the header with params.Color
  // instead of calling back.
  if (header->GetBackgroundBitmap()) background = TcxDrawBackgroundEvent(this, &TcxGridColumnHeaderPainter::DrawHeaderBackground);
  AnsiString text;
  header->GetTextForPainting(text);
  GridViewPainter(header->GetGridView())
      ->DrawHeaderCell(canvas, header->GetBounds(), header->TextAreaBounds(), header->Neighbors(), header->Borders(),
                       state, header->AlignmentHorz(), header->AlignmentVert(), header->GetPaintsMultiLine(),
                       header->GetShowEndEllipsis(), text, params.Font, params.TextColor, params.Color, background,
                       header->IsLast(), header->GetContainer()->GetContainerKind() == ckGroupByBox);
}

void TcxGridColumnHeaderPainter::DrawAreas() {
  TcxGridColumnHeaderViewInfo* header = HeaderViewInfo();
  TcxCanvas* canvas = GetCanvas();
  // The areas share one saved clip region, so any clipping done while painting them ends before
  // the pressed effect is drawn.
  WithSavedClip(canvas, [&] {
    for (Integer i = 0; i < header->AreaCount(); ++i) {
      TcxGridColumnHeaderAreaViewInfo* area = header->Area(i);
      if (area->GetCalculated() && area->GetVisible()) area->Paint(canvas);
    }
  });
}

void TcxGridColumnHeaderPainter::DrawPressed() {
  GridViewPainter(HeaderViewInfo()->GetGridView())->DrawHeaderCellPressed(GetCanvas(), HeaderViewInfo()->GetBounds());
}

// The pressed effect comes last so that it lies over the text and the areas. Its canvas test
// matches the one in DrawContent, which keeps a copy on another canvas free of both signs of a
// press.
void TcxGridColumnHeaderPainter::Paint() {
  inherited::Paint();
  DrawAreas();
  TcxGridColumnHeaderViewInfo* header = HeaderViewInfo();
  if (header->IsHeaderPressed() && GetCanvas() == header->GetCanvas()) DrawPressed();
}

void TcxGridFooterCellPainter::DrawContent() {
  TcxGridColumnHeaderViewInfo* cell = HeaderViewInfo();
  const TcxViewParams& params = cell->Params();
  TcxDrawBackgroundEvent background;
  // Footer cells use the header's view info type and take over its background callback. Unlike a
  // header, they pass no button state, neighbours or separate text area.
  if (cell->GetBackgroundBitmap()) background = TcxDrawBackgroundEvent(this, &TcxGridColumnHeaderPainter::DrawHeaderBackground);
  AnsiString text;
  cell->GetTextForPainting(text);
  GridViewPainter(cell->GetGridView())
      ->DrawFooterCell(GetCanvas(), cell->GetBounds(), cell->AlignmentHorz(), cell->AlignmentVert(),
                       cell->GetPaintsMultiLine(), text, params.Font, params.TextColor, params.Color, background);
}

void TcxGridColumnHeaderSortingMarkPainter::Paint() {
  TcxGridColumnHeaderAreaViewInfo* area = AreaViewInfo();
  // Only soAscending gives true; any other sort order is drawn with the arrow for the opposite
  // direction.
  GridViewPainter(area->GetGridView())
      ->DrawSortArrow(GetCanvas(), area->GetBounds(), area->GetColumn()->GetSortOrder() == soAscending);
}

void TcxGridColumnHeaderFilterButtonPainter::Paint() {
  TcxGridColumnHeaderAreaViewInfo* area = AreaViewInfo();
  GridViewPainter(area->GetGridView())
      ->DrawFilterDropDownArrowButton(GetCanvas(), area->GetBounds(), area->ButtonState(), area->GetColumn()->GetFiltered());
}

void TcxGridColumnHeaderGlyphPainter::Paint() {
  TcxGridColumnHeaderAreaViewInfo* area = AreaViewInfo();
  TBitmap* glyph = area->GetColumn()->GetHeaderGlyph();
  if (!glyph || glyph->GetEmpty()) return;
  // Drawn as a glyph: its own transparent colour lets the header show through.
  std::unique_ptr<TcxBitmap, orv::FreeDeleter> source(new TcxBitmap);
  // The drawing call takes a TcxBitmap, so the column's glyph is copied into a temporary one that
  // is freed when this method ends, also on a throw. The column's glyph is left unchanged.
  source->Assign(glyph);
  DrawGlyphOrImage(GetCanvas()->GetDCHandle(), area->GetBounds(), area->GetBounds(), source.get(), nullptr, -1, idmNormal,
                   false, nullptr, clNone);
}

// ==== Indicator ==================================================================================

Boolean TcxGridIndicatorPainter::ItemsDrawnFirst() {
  return GridViewPainter(static_cast<TcxGridIndicatorViewInfo*>(GetViewInfo())->GetGridView())->IndicatorItemsDrawnFirst();
}

void TcxGridIndicatorPainter::DrawItems() {
  auto* indicator = static_cast<TcxGridIndicatorViewInfo*>(GetViewInfo());
  for (Integer i = 0; i < indicator->Count(); ++i) {
    TcxCustomGridIndicatorItemViewInfo* item = indicator->Item(i);
    // Only the calculated flag is tested here, with no visibility check as for the column strips.
    if (item->GetCalculated()) item->Paint(GetCanvas());
  }
}

void TcxGridIndicatorPainter::DrawContent() {
  if (ItemsDrawnFirst()) {
    DrawItems();
    inherited::DrawContent();
  } else {
    inherited::DrawContent();
    DrawItems();
  }
}

Boolean TcxCustomGridIndicatorItemPainter::DrawItemBackground(TcxCanvas* canvas, const TRect& bounds) {
  TBitmap* bitmap = ItemViewInfo()->GetBackgroundBitmap();
  if (!bitmap) return false;
  canvas->FillRectOrTile(bounds, bitmap, false);
  return true;
}

void TcxGridIndicatorHeaderItemPainter::DrawQuickCustomizationMark() {
  TcxCustomGridIndicatorItemViewInfo* item = ItemViewInfo();
  GridViewPainter(item->GetGridView())->DrawIndicatorCustomizationGlyph(GetCanvas(), item->GetBounds(), item->Params().TextColor);
}

// The parts are stacked: an empty header cell, then the customization mark if the item supports
// it, then the pressed effect over both. The cell has no text, so clNone as its text colour has no
// effect.
void TcxGridIndicatorHeaderItemPainter::DrawContent() {
  auto* item = static_cast<TcxGridIndicatorHeaderItemViewInfo*>(ItemViewInfo());
  TcxDrawBackgroundEvent background;
  if (item->GetBackgroundBitmap())
    background = TcxDrawBackgroundEvent(this, &TcxCustomGridIndicatorItemPainter::DrawItemBackground);
  TcxCustomLookAndFeelPainterClass painter = GridViewPainter(item->GetGridView());
  painter->DrawHeaderCell(GetCanvas(), item->GetBounds(), item->GetBounds(), TcxNeighbors{nRight}, cxBordersAll,
                          item->ButtonState(), taLeftJustify, vaTop, false, false, AnsiString(), item->Params().Font,
                          clNone, item->Params().Color, background);
  if (item->SupportsQuickCustomization()) DrawQuickCustomizationMark();
  if (item->GetState() == gcsPressed) painter->DrawHeaderCellPressed(GetCanvas(), item->GetBounds());
}

void TcxGridIndicatorRowItemPainter::DrawContent() {
  auto* item = static_cast<TcxGridIndicatorRowItemViewInfo*>(ItemViewInfo());
  TcxDrawBackgroundEvent background;
  if (item->GetBackgroundBitmap())
    background = TcxDrawBackgroundEvent(this, &TcxCustomGridIndicatorItemPainter::DrawItemBackground);
  GridViewPainter(item->GetGridView())
      ->DrawIndicatorCell(GetCanvas(), item->GetBounds(), item->GetIndicatorKind(), item->Params().Color, background);
}

void TcxGridIndicatorFooterItemPainter::DrawContent() {
  TcxCustomGridIndicatorItemViewInfo* item = ItemViewInfo();
  TcxControl* grid = item->GetGridView()->GetControl();
  // Under a skin the cell beside the footer is a plain header cell in the skin's look; otherwise an
  // ordinary cell on its background.
  if (!grid || !grid->GetLookAndFeel()->GetSkinPainter()) {
    // The inherited path also serves an item whose view has no control, because then there is no
    // look and feel to ask about a skin.
    inherited::DrawContent();
    return;
  }
  TcxDrawBackgroundEvent background;
  if (item->GetBackgroundBitmap())
    background = TcxDrawBackgroundEvent(this, &TcxCustomGridIndicatorItemPainter::DrawItemBackground);
  GridViewPainter(item->GetGridView())
      ->DrawHeaderCell(GetCanvas(), item->GetBounds(), item->GetBounds(), TcxNeighbors(), cxBordersAll, cxbsNormal,
                       taLeftJustify, vaTop, false, false, AnsiString(), item->Params().Font, clNone,
                       item->Params().Color, background);
}

// Mirrors TcxGridFooterPainter::DrawBorders for the cell beside the footer. The footer itself is
// asked whether there is a separator, so the line and frame continue at the same height across
// both parts. The item relies on a footer being present.
void TcxGridIndicatorFooterItemPainter::DrawBorders() {
  auto* item = static_cast<TcxGridIndicatorFooterItemViewInfo*>(ItemViewInfo());
  TcxCustomLookAndFeelPainterClass painter = GridViewPainter(item->GetGridView());
  TcxGridFooterViewInfo* footer = item->GetContainer()->GridViewInfo()->FooterViewInfo();
  if (footer->HasFooterSeparator()) {
    TRect separator;
    item->GetFooterSeparatorBounds(separator);
    painter->DrawFooterSeparator(GetCanvas(), separator);
  }
  TRect content;
  item->GetFooterContentBounds(content);
  painter->DrawFooterFrame(GetCanvas(), content);
}

// ==== Rows =======================================================================================

void TcxGridRowsPainter::DrawDataRowCells(TcxGridDataRowViewInfo* row) {
  TcxCanvas* canvas = row->GetCanvas();
  for (Integer i = 0; i < row->CellCount(); ++i)
    if (TcxGridDataCellViewInfo* cell = row->ExistingCell(i))
      if (cell->GetCalculated()) cell->Paint(canvas);
  // The cells area is painted after the cells and so lies on top of them.
  // TcxGridDataCellPainter::DrawBorders depends on this order when it decides whether a line may
  // wait for the batch.
  row->CellsAreaViewInfo()->Paint(canvas);
}

// The filter row and the new item row are held apart from the ordinary rows, so they are painted
// here by hand before the inherited method. Either may be missing or not yet calculated.
void TcxGridRowsPainter::Paint() {
  auto* rows = static_cast<TcxGridRowsViewInfo*>(GetViewInfo());
  if (TcxCustomGridRowViewInfo* filterRow = rows->FilterRowViewInfo())
    if (filterRow->GetCalculated()) filterRow->Paint(GetCanvas());
  if (TcxCustomGridRowViewInfo* newItemRow = rows->NewItemRowViewInfo())
    if (newItemRow->GetCalculated()) newItemRow->Paint(GetCanvas());
  inherited::Paint();
}

void TcxCustomGridRowPainter::DrawIndent() {
  TcxCustomGridRowViewInfo* row = RowViewInfo();
  for (Integer level = 0; level < row->GetVisualLevel(); ++level) {
    TRect rect;
    row->GetLevelIndentBounds(level, rect);
    DrawIndentPart(level, rect);
  }
}

// Fills one level's piece of the indent and draws the lines at its right and bottom. Take rect
// {0,0,20,18}, horizontal lines of width 1, a group that ends here without a footer and a
// separator of 2. The background shrinks to {0,0,19,15}, the right line is {19,0,20,15} and the
// bottom line {0,15,20,16}, leaving y 16 and 17 to the separator.
void TcxCustomGridRowPainter::DrawIndentPart(Integer level, const TRect& rect) {
  TcxCustomGridRowViewInfo* row = RowViewInfo();
  TcxGridTableView* view = row->GridView();
  TcxGridTableViewInfo* viewInfo = row->TableViewInfo();
  const TcxGridLines lines = view->GetOptionsView()->GetGridLines();
  const Boolean horzLines = lines == glBoth || lines == glHorizontal;
  const Integer lineWidth = viewInfo->GetGridLineWidth();
  TRect background = rect;
  if (horzLines) background.Right -= lineWidth;
  // The group of this level ends after this row: its closing line and separator show here.
  const Integer depth = row->GetLevel() - 1 - level;
  // Depth counts outward from the row's nearest parent. For a row at level 2, indent level 1 gives
  // depth 0 and indent level 0 gives depth 1. A negative depth means the indent belongs to no
  // parent of this row, so no group can end there.
  const Boolean groupEnds = depth >= 0 && row->GetGridRecord()->IsParentRecordLast(depth);
  if (groupEnds && horzLines) background.Bottom -= lineWidth;
  // A group that shows its footer here is closed by the footer, not by the row separator.
  Boolean footerShown = false;
  // The footers are looked up only when the group ends; otherwise the pointer is null and the
  // search is skipped. It stops at the first footer of this level.
  if (TcxGridRowFootersViewInfo* footers = groupEnds ? row->FootersViewInfo() : nullptr)
    for (Integer i = 0; i < footers->Count() && !footerShown; ++i) footerShown = footers->Item(i)->GroupLevel() == level;
  if (groupEnds && !footerShown) background.Bottom -= row->GetSeparatorWidth();
  TcxCanvas* canvas = GetCanvas();
  // The rows' background bitmap takes precedence over the colour of the group style, which is
  // fetched for this level only when there is no bitmap.
  if (TBitmap* bitmap = row->RowsViewInfo()->GetRowBackgroundBitmap()) {
    canvas->FillRectOrTile(background, bitmap, false);
  } else {
    TcxViewParams params;
    view->GetStyles()->GetGroupParams(row->GetGridRecord(), level, params);
    canvas->FillRectWithColor(background, params.Color);
  }
  const TColor lineColor = viewInfo->GetGridLineColor();
  // Both lines are made from what was cut off the background. With nothing taken from the right
  // the first rectangle is empty, and with nothing taken from the bottom the second is; std::min
  // keeps the second inside the indent.
  canvas->FillRectWithColor(TRect{background.Right, rect.Top, rect.Right, background.Bottom}, lineColor);
  canvas->FillRectWithColor(
      TRect{rect.Left, background.Bottom, rect.Right, std::min(rect.Bottom, background.Bottom + lineWidth)}, lineColor);
}

void TcxCustomGridRowPainter::DrawClosingGridLine() {
  TRect rect;
  RowViewInfo()->GetClosingGridLineBounds(rect);
  GetCanvas()->FillRectWithColor(rect, RowViewInfo()->TableViewInfo()->GetGridLineColor());
}

void TcxCustomGridRowPainter::DrawRowSeparator() {
  TRect rect;
  RowViewInfo()->GetSeparatorBounds(rect);
  GetCanvas()->FillRectWithColor(rect, RowViewInfo()->GetSeparatorColor());
}

// Paints what surrounds the cells. Derived rows add their cells before calling this, and
// DrawRowSeparator comes last and can be replaced, as the new item row does.
void TcxCustomGridRowPainter::Paint() {
  TcxCustomGridRowViewInfo* row = RowViewInfo();
  DrawFooters();
  DrawIndent();
  if (row->HasClosingGridLine()) DrawClosingGridLine();
  if (row->GetSeparatorWidth() != 0) DrawRowSeparator();
}

void TcxGridDataRowPainter::DrawCells() {
  TcxGridDataRowViewInfo* row = DataRowViewInfo();
  TcxGridRowsPainter::DrawDataRowCells(row);
  // The preview is optional: it may be absent, not calculated or collapsed to zero height, and in
  // each case only the cells are drawn.
  if (TcxGridDataCellViewInfo* preview = row->PreviewViewInfo())
    if (preview->GetCalculated() && preview->GetBounds().Height() > 0) preview->Paint(GetCanvas());
}

void TcxGridDataRowPainter::Paint() {
  // The clip region is restored as soon as the cells are done, so nothing they exclude from it can
  // cut into the footers, indents and separators that the inherited method draws next.
  if (DrawsCells()) WithSavedClip(GetCanvas(), [&] { DrawCells(); });
  inherited::Paint();
}

// Info text takes the place of the cells, so the two are never drawn together.
// TcxGridDataRowPainter::Paint asks this before it draws cells.
Boolean TcxGridNewItemRowPainter::DrawsCells() {
  return !static_cast<TcxGridNewItemRowViewInfo*>(GetViewInfo())->ShowInfoText();
}

void TcxGridNewItemRowPainter::DrawBackground(const TRect& rect) {
  auto* row = static_cast<TcxGridNewItemRowViewInfo*>(GetViewInfo());
  // With info text and no bitmap only the cells area is filled, in the info text's colour, and
  // rect is not used. In the other cases the inherited background applies.
  if (row->ShowInfoText() && !row->GetBackgroundBitmap()) {
    TcxViewParams params;
    row->GetInfoTextParams(params);
    GetCanvas()->FillRectWithColor(row->CellsAreaBounds(), params.Color);
  } else {
    inherited::DrawBackground(rect);
  }
}

void TcxGridNewItemRowPainter::DrawRowSeparator() {
  auto* row = static_cast<TcxGridNewItemRowViewInfo*>(GetViewInfo());
  TRect rect;
  row->GetSeparatorBounds(rect);
  TcxCustomLookAndFeelPainterClass painter = GridViewPainter(row->GetGridView());
  // The separator is drawn as an empty header cell with all its borders. The null font is
  // acceptable because there is no text to draw.
  painter->DrawHeaderCell(GetCanvas(), rect, rect, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false,
                          false, AnsiString(), nullptr, painter->DefaultHeaderTextColor(), row->GetSeparatorColor());
}

void TcxGridNewItemRowPainter::Paint() {
  auto* row = static_cast<TcxGridNewItemRowViewInfo*>(GetViewInfo());
  // The row paints no cells while it shows info text, so the background has to be laid down
  // explicitly. The inherited call then adds indents and separator, and the text is drawn last. An
  // empty text leaves just the background and those parts.
  if (row->ShowInfoText()) DrawBackground(row->GetBounds());
  inherited::Paint();
  if (!row->ShowInfoText()) return;
  AnsiString text;
  row->GetRowInfoText(text);
  if (text.empty()) return;
  TcxViewParams params;
  row->GetInfoTextParams(params);
  TRect area;
  row->GetInfoTextAreaBounds(area);
  TcxCanvas* canvas = GetCanvas();
  if (params.Font) canvas->SetFont(params.Font);
  canvas->SetFontColor(params.TextColor);
  // A clear brush lets the text keep the background painted earlier instead of filling a box
  // behind it. The setting belongs to the shared canvas and is therefore put back after drawing.
  canvas->SetBrushClear(true);
  canvas->DrawTextInRect(text, area, cxAlignHCenter | cxAlignVCenter | cxSingleLine, true);
  canvas->SetBrushClear(false);
}

void TcxGridDataCellPainter::DrawBorders() {
  auto* cell = static_cast<TcxGridDataCellViewInfo*>(GetViewInfo());
  // Lines in the batch appear after all rows and would cover a cells area that is painted on top
  // of its cells. Such a row's borders are therefore drawn at once.
  if (ExcludeFromClipRect()) {
    inherited::DrawBorders();
    return;
  }
  // The lines go to the view's batch, drawn once after every row.
  TcxGridTablePainter* tablePainter = TablePainterOf(cell->GetGridView());
  // Cells may also be painted outside DrawRecords, when no batch is open. The border then has to
  // be drawn directly, since AddGridLine would drop it.
  if (!tablePainter || !tablePainter->IsCollectingGridLines()) {
    inherited::DrawBorders();
    return;
  }
  const TcxBorders borders = cell->Borders();
  // Only the sides the cell owns are collected, each as its own rectangle. AddGridLine leaves out
  // the empty ones.
  for (TcxBorder side : {bLeft, bTop, bRight, bBottom})
    if (borders.Contains(side)) {
      TRect rect;
      cell->GetBorderBounds(side, rect);
      tablePainter->AddGridLine(rect);
    }
}

Boolean TcxGridDataCellPainter::ExcludeFromClipRect() {
  auto* cell = static_cast<TcxGridDataCellViewInfo*>(GetViewInfo());
  return cell->RowViewInfo()->CellsAreaViewInfo()->IsVisibleAsArea();
}
