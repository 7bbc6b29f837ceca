// The grid table view painted on the headless desktop: the main window's grid at two widths and
// empty, a header with a sort mark, a footer with a summary, the rows' grid lines drawn in one
// batch, scrolling by copying pixels that repaints only the new row, the navigator in the scroll
// bar's row under the rows, and rows repainted in their new look when the selection changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "components/data/cxCustomData.h"
#include "components/editors-more/cxBlobEdit.h"
#include "components/editors-more/cxButtonEdit.h"
#include "components/editors-more/cxHyperLinkEdit.h"
#include "components/editors-more/cxLabel.h"
#include "components/editors-more/cxRadioGroup.h"
#include "components/editors/cxTextEdit.h"
#include "components/grid/cxGridGroupRowViewInfo.h"
#include "components/grid/cxGridMasterDataRowViewInfo.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/GoldenImage.h"

namespace grid_table_view_test {
namespace {

std::string GoldenPath(const char* name) {
  return std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/" + name;
}

class TableViewPaintTest : public GridTableViewTest {
 public:
  void ExpectGolden(const char* name) {
    const orv::TImageCheck check = orv::MatchGoldenImage(Capture(), GoldenPath(name));
    EXPECT_TRUE(check) << check.Message;
  }
  // Counts the records whose cells are painted, through the view's cell drawing event.
  void CountPaintedRecords(TcxCustomGridTableView* sender, TcxCanvas* canvas, TcxGridTableDataCellViewInfo* cell,
                           Boolean& done) {
    PaintedRecords.insert(cell->GetGridRecord()->GetIndex());
    ++PaintedCells;
  }
  // A style in the grid's font made bold, freed with the test.
  TcxStyle* BoldStyle() {
    BoldFont.reset(new TFont);
    BoldFont->Assign(Grid->GetFont());
    BoldFont->SetStyle(TFontStyles{fsBold});
    Bold.reset(new TcxStyle(nullptr));
    Bold->SetFont(BoldFont.get());
    return Bold.get();
  }
  // Draws a cell as a program's own drawing does: the ground in the canvas brush the cell's style
  // left, then its text over it with the brush cleared, and says the cell is drawn.
  void DrawCellOverItsGround(TcxCustomGridTableView* sender, TcxCanvas* canvas, TcxGridTableDataCellViewInfo* cell,
                             Boolean& done) {
    canvas->FillRectOrTile(cell->GetBounds(), nullptr);
    canvas->SetBrushClear(true);
    canvas->DrawTextInRect("x", cell->GetBounds(), cxSingleLine | cxAlignHCenter | cxAlignVCenter);
    done = true;
  }
  std::set<Integer> PaintedRecords;
  int PaintedCells = 0;
  Owned<TFont> BoldFont;
  Owned<TcxStyle> Bold;
};

TEST_F(TableViewPaintTest, ApplicationGridAtTwoWidthsWithTheFocusedRow) {
  ConfigureAsApplication();
  FillTowns();
  Grid->SetBounds(0, 0, 660, 260);
  Layout();
  View->GetTableController()->SetFocusedRecordIndex(2);
  View->GetDataController()->ChangeRowSelection(2, true);
  Run();
  ExpectGolden("table-view-application-660.png");
  // Narrower: the columns share the new width.
  Grid->SetBounds(0, 0, 470, 260);
  Run();
  ExpectGolden("table-view-application-470.png");
}

// The records a program loads make the vertical scroll bar come and go inside the grid. Each
// time the columns are laid out again in the room the bar leaves: the last one ends where the bar
// begins (or at the window's edge), and the window shows what a fresh layout and full paint show.
TEST_F(TableViewPaintTest, AScrollBarThatComesOrGoesWithTheRecordsLaysTheColumnsOutAgain) {
  ConfigureAsApplication();
  FillTowns(3);
  Layout();
  TcxGridSite* site = View->GetSite();
  ASSERT_FALSE(site->IsVScrollBarVisible());
  struct TCase {
    const char* Name;
    Integer Towns;
    Boolean BarShown;
  };
  const TCase cases[] = {
      {"40 towns: the bar comes", 40, true},
      {"3 towns: the bar goes", 3, false},
      {"40 towns again: the bar comes back", 40, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectChangeShowsAFreshFullPaint([&] { FillTowns(c.Towns); });
    EXPECT_EQ(site->IsVScrollBarVisible(), c.BarShown);
    const Integer barLeft = c.BarShown ? site->GetVScrollBar()->GetLeft() : site->GetClientWidth();
    EXPECT_EQ(Header()->Item(Header()->Count() - 1)->GetBounds().Right, barLeft);
  }
}

TEST_F(TableViewPaintTest, ApplicationGridWithoutTownsShowsTheNoDataText) {
  ConfigureAsApplication();
  Grid->SetBounds(0, 0, 470, 120);
  Layout();
  ExpectGolden("table-view-no-data.png");
}

// The no-data text takes the view's Background style: the application's background style gives
// only a colour, so the text shows in the style's default grey text colour.
TEST_F(TableViewPaintTest, TheNoDataTextIsDrawnInTheBackgroundStylesTextColour) {
  ConfigureAsApplication();
  Grid->SetBounds(0, 0, 470, 120);
  Layout();
  TRect area;
  ViewInfo()->GetNoDataInfoTextAreaBounds(area);
  const orv::TSurface shown = Capture();
  // The text's own colour is its darkest pixel (the edges blend it with the white background).
  const auto lightness = [](COLORREF c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
  COLORREF darkest = ColorToRGB(clWhite) & 0xFFFFFF;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      const COLORREF c = orv::PixelToColor(shown.Pixel(x, y)) & 0xFFFFFF;
      if (lightness(c) < lightness(darkest)) darkest = c;
    }
  EXPECT_EQ(darkest, COLORREF(ColorToRGB(clGrayText) & 0xFFFFFF));
}

TEST_F(TableViewPaintTest, HeaderWithSortMarksAndFooterWithASummary) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  Grid->GetLookAndFeel()->SetNativeStyle(false);
  TcxGridColumn* country = AddColumn("Страна"_a, 110);
  TcxGridColumn* city = AddColumn("Город"_a, 150);
  country->SetSortOrder(soAscending);
  city->SetSortOrder(soDescending);
  for (TcxGridColumn* column : {country, city}) column->GetOptions()->SetFiltering(false);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsView()->SetFooter(true);
  auto* count = static_cast<TcxGridTableSummaryItem*>(
      View->GetDataController()->GetSummary()->GetFooterSummaryItems()->Add());
  count->SetColumn(city);
  count->SetKind(skCount);
  FillTowns(4);
  Grid->SetBounds(0, 0, 300, 140);
  Layout();
  ExpectGolden("table-view-sort-marks-footer.png");
}

// A skin whose header cells are lime.
class TLimeHeaderSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TLimeHeaderSkin, TcxUltraFlatLookAndFeelPainter)
 public:
  void DrawHeaderCell(TcxCanvas* canvas, const TRect& bounds, const TRect& textRect, TcxNeighbors neighbors,
                      TcxBorders borders, TcxButtonState state, TcxAlignmentHorz alignmentHorz,
                      TcxAlignmentVert alignmentVert, Boolean multiLine, Boolean showEndEllipsis,
                      const AnsiString& text, TFont* font, TColor textColor, TColor backgroundColor,
                      TcxDrawBackgroundEvent onDrawBackground, Boolean isLast, Boolean isGroup) const override {
    canvas->FillRectWithColor(bounds, clLime);
  }
};

const TLimeHeaderSkin& LimeHeaderSkin() {
  static const TLimeHeaderSkin skin;
  return skin;
}

// Under a skin the indicator's cell beside the footer is drawn as a plain header cell; without
// one it is an ordinary cell on its background.
TEST_F(TableViewPaintTest, UnderASkinTheIndicatorsFooterCellIsAHeaderCell) {
  RegisterLookAndFeelPainter(&LimeHeaderSkin());
  GetExtendedStylePainters()->Register("LimeHeaderSkin", &LimeHeaderSkin());
  AddColumn("Town", 150);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsView()->SetFooter(true);
  FillTowns(4);
  Grid->SetBounds(0, 0, 300, 140);
  Layout();
  auto limePixels = [&] {
    // The view info is made anew by a layout: read it at each count.
    const TRect indicator = ViewInfo()->IndicatorViewInfo()->GetBounds();
    const TRect footer = ViewInfo()->FooterViewInfo()->GetBounds();
    const TRect item{indicator.Left, footer.Top, indicator.Right, footer.Bottom};
    const orv::TSurface surface = Capture();
    Integer count = 0;
    for (int y = item.Top; y < item.Bottom; ++y)
      for (int x = item.Left; x < item.Right; ++x)
        if (orv::PixelToColor(surface.Pixel(x, y)) == ColorToRGB(clLime)) ++count;
    return count;
  };
  EXPECT_EQ(limePixels(), 0);
  Grid->GetLookAndFeel()->SetSkinName("LimeHeaderSkin");
  Layout();
  EXPECT_GT(limePixels(), 0);
  Grid->GetLookAndFeel()->SetSkinName("");
  Layout();
  GetExtendedStylePainters()->Unregister("LimeHeaderSkin");
}

// A header glyph is drawn as a glyph: its transparent colour (the bottom-left pixel's) lets the
// header show through, and only the picture on it is drawn.
TEST_F(TableViewPaintTest, AHeaderGlyphShowsTheHeaderThroughItsTransparentColour) {
  TcxGridColumn* town = AddColumn("Town", 150);
  FillTowns(4);
  Owned<TBitmap> glyph(new TBitmap());
  glyph->SetWidth(10);
  glyph->SetHeight(10);
  glyph->GetCanvas()->GetBrush()->SetColor(clFuchsia);
  glyph->GetCanvas()->FillRect(TRect{0, 0, 10, 10});
  glyph->GetCanvas()->GetBrush()->SetColor(clBlue);
  glyph->GetCanvas()->FillRect(TRect{3, 3, 7, 7});
  town->SetHeaderGlyph(glyph.get());
  Grid->SetBounds(0, 0, 300, 140);
  Layout();
  const TRect header = Header()->Item(0)->GetBounds();
  const orv::TSurface surface = Capture();
  Integer fuchsia = 0, blue = 0;
  for (int y = header.Top; y < header.Bottom; ++y)
    for (int x = header.Left; x < header.Right; ++x) {
      const auto c = orv::PixelToColor(surface.Pixel(x, y));
      if (c == ColorToRGB(clFuchsia)) ++fuchsia;
      if (c == ColorToRGB(clBlue)) ++blue;
    }
  EXPECT_EQ(blue, 16) << "the picture on the glyph";
  EXPECT_EQ(fuchsia, 0) << "the glyph's transparent colour";
}

// A column of memo texts shown by the BLOB editor, over unbound data: the editor takes its values
// as text, so each cell shows what its record holds - the glyph of a filled memo (its lines drawn
// in the window text colour) or of an empty one, and under the text paint style the first line.
TEST_F(TableViewPaintTest, AMemoColumnOfTheBlobEditorShowsEachRecordsOwnMemo) {
  TcxGridColumn* memo = AddColumn("Заметка"_a, 100);
  memo->SetPropertiesClass(TcxBlobEditProperties::StaticClass());
  auto* properties = static_cast<TcxBlobEditProperties*>(memo->GetPropertiesObject());
  TcxCustomDataController* dc = View->GetDataController();
  dc->SetRecordCount(3);
  dc->SetValue(0, 0, Variant("memo text"_a));
  dc->SetValue(1, 0, Null());
  dc->SetValue(2, 0, Variant("Первая строка\r\nвторая строка"_a));
  Grid->SetBounds(0, 0, 300, 140);
  Layout();
  ASSERT_EQ(properties->GetValueExchangeMode(false), 1) << "the memo travels as text";
  struct TCase {
    Integer Row;
    Integer Glyph;
    Boolean Inked;
    orv::AnsiLiteral FirstLine;
  };
  const TCase cases[] = {{0, 3, true, "memo text"_a}, {1, 2, false, ""_a}, {2, 3, true, "Первая строка"_a}};
  const orv::TSurface surface = Capture();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    TcxGridDataCellViewInfo* cell = Row(c.Row)->ExistingCell(0);
    auto* blob = dynamic_cast<TcxBlobEditViewInfo*>(cell->GetEditViewInfo());
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->KindGlyphIndex, c.Glyph);
    const TRect r = cell->GetBounds();
    Integer ink = 0;
    for (Integer y = r.Top + 1; y < r.Bottom - 1; ++y)
      for (Integer x = r.Left + 1; x < r.Right - 1; ++x) ink += (surface.Pixel(x, y) & 0xFFFFFF) == ColorToRGB(clWindowText);
    EXPECT_EQ(ink > 0, c.Inked) << ink << " pixels in the window text colour";
  }
  properties->SetBlobPaintStyle(bpsText);
  Run();
  for (const TCase& c : cases) {
    auto* blob = dynamic_cast<TcxBlobEditViewInfo*>(Row(c.Row)->ExistingCell(0)->GetEditViewInfo());
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->KindGlyphIndex, -1);
    EXPECT_EQ(blob->ShownText, AnsiString(c.FirstLine)) << c.Row;
  }
}

// Best fit of a BLOB column whose cells show only the kind glyph, without a header to widen it:
// the column keeps the glyph's room and the glyph shows whole in its cell.
TEST_F(TableViewPaintTest, ABestFitBlobColumnShowsItsWholeKindGlyph) {
  TcxGridColumn* memo = AddColumn(""_a, 100);
  AddColumn("Город"_a, 140);
  memo->SetPropertiesClass(TcxBlobEditProperties::StaticClass());
  View->GetOptionsView()->SetHeader(false);
  TcxCustomDataController* dc = View->GetDataController();
  dc->SetRecordCount(2);
  dc->SetValue(0, 0, Variant("memo text"_a));
  Grid->SetBounds(0, 0, 300, 140);
  Layout();
  memo->ApplyBestFit();
  Run();
  for (Integer row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    auto* blob = dynamic_cast<TcxBlobEditViewInfo*>(Row(row)->ExistingCell(0)->GetEditViewInfo());
    ASSERT_NE(blob, nullptr);
    ASSERT_NE(blob->KindGlyphIndex, -1);
    const TRect glyph = blob->KindGlyphRect;
    const TRect client = blob->ClientRect;
    EXPECT_GE(glyph.Left, client.Left) << memo->GetWidth();
    EXPECT_LE(glyph.Right, client.Right) << memo->GetWidth();
  }
}

// The dark pixels of a text drawn on a light background.
bool IsDarkPixel(COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

// Equal values of a merging column show in one cell over their rows. Rows with a background
// bitmap fill their background before their cells: the rows below the merging cell must not
// cover the part of it that lies over them.
TEST_F(TableViewPaintTest, AMergedValueShowsOverRowsThatFillABackgroundBitmap) {
  TcxGridColumn* country = AddColumn("Страна"_a, 100);
  AddColumn("Город"_a, 140);
  View->GetOptionsView()->SetGroupByBox(false);
  FillTowns(3);
  View->GetDataController()->SetValue(2, 0, Variant("Россия"_a));
  country->GetOptions()->SetCellMerging(true);
  country->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  country->GetPropertiesObject()->GetAlignment()->SetVert(taVCenter);
  Owned<TBitmap> bitmap(new TBitmap());
  bitmap->SetWidth(8);
  bitmap->SetHeight(8);
  bitmap->GetCanvas()->GetBrush()->SetColor(clWhite);
  bitmap->GetCanvas()->FillRect(TRect{0, 0, 8, 8});
  View->GetBackgroundBitmaps()->SetContent(bitmap.get());
  Grid->SetBounds(0, 0, 300, 140);
  Layout();
  TcxGridDataCellViewInfo* merging = Row(0)->ExistingCell(0);
  ASSERT_TRUE(merging->IsMerging());
  ASSERT_EQ(merging->MergedCellCount(), 2);
  // The value stands in the middle of the merged cell: on the second row.
  const TRect middle = Row(1)->ExistingCell(0)->UnmergedBounds();
  const orv::TSurface surface = Capture();
  Integer text = 0;
  for (int y = middle.Top; y < middle.Bottom; ++y)
    for (int x = middle.Left; x < middle.Right; ++x)
      if (IsDarkPixel(orv::PixelToColor(surface.Pixel(x, y)))) ++text;
  EXPECT_GT(text, 0) << "the merged value on the second row";
}

// A label drawn in a cell whose row fills a background bitmap lets the bitmap show around its
// text, as a text cell does: a label is transparent wherever its host draws beneath it.
TEST_F(TableViewPaintTest, ALabelCellKeepsTheRowsBackgroundBitmapAroundItsText) {
  AddColumn("Страна"_a, 100);
  TcxGridColumn* town = AddColumn("Город"_a, 140);
  View->GetOptionsView()->SetGroupByBox(false);
  FillTowns(3);
  town->SetPropertiesClass(TcxLabelProperties::StaticClass());
  const TColor green = RGB(0, 200, 0);
  Owned<TBitmap> bitmap(new TBitmap());
  bitmap->SetWidth(8);
  bitmap->SetHeight(8);
  bitmap->GetCanvas()->GetBrush()->SetColor(green);
  bitmap->GetCanvas()->FillRect(TRect{0, 0, 8, 8});
  View->GetBackgroundBitmaps()->SetContent(bitmap.get());
  Grid->SetBounds(0, 0, 300, 140);
  Layout();
  const orv::TSurface surface = Capture();
  // Row 2 is neither focused nor selected; its cells' right ends hold no text.
  for (Integer column : {0, 1}) {
    const TRect cell = Row(2)->ExistingCell(column)->GetBounds();
    EXPECT_EQ(orv::PixelToColor(surface.Pixel(cell.Right - 3, cell.Bottom - 3)), ColorToRGB(green))
        << "column " << column;
  }
}

// A value merged over several rows shows the selection and focus of the rows it covers: a
// click on a covered row paints the merged cell as that row's cell would be painted, and a
// selected covered row makes the merged cell selected.
TEST_F(TableViewPaintTest, AMergedValueShowsTheSelectionAndFocusOfTheRowsItCovers) {
  struct TClick {
    Integer Row, Column;
    Boolean Ctrl;
  };
  struct TCase {
    const char* Name;
    Boolean MultiSelect, InvertSelect;
    std::vector<TClick> Clicks;
    Boolean Selected, Focused;
  };
  const TCase cases[] = {
      {"the town of a covered row clicked: its country is selected with it", false, true, {{1, 1, false}}, true, false},
      {"the town of the last covered row clicked", false, true, {{2, 1, false}}, true, false},
      {"a row below the merged rows clicked", false, true, {{3, 1, false}}, false, false},
      {"a row below clicked, then a covered row", false, true, {{3, 1, false}, {1, 1, false}}, true, false},
      {"a covered row clicked, then a row below", false, true, {{1, 1, false}, {3, 1, false}}, false, false},
      {"the country of a covered row clicked: the focused cell", false, false, {{1, 0, false}}, true, true},
      {"a covered row selected, then a row below added with Ctrl", true, false, {{1, 1, false}, {3, 1, true}}, true,
       false},
      {"a row below clicked alone in multi-select", true, false, {{3, 1, false}}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (&c != cases) {  // a fresh grid for each case
      TearDown();
      SetUp();
    }
    TcxGridColumn* country = AddColumn("Страна"_a, 100);
    AddColumn("Город"_a, 140);
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetOptionsData()->SetEditing(false);
    View->GetOptionsSelection()->SetMultiSelect(c.MultiSelect);
    View->GetOptionsSelection()->SetInvertSelect(c.InvertSelect);
    View->GetStyles()->SetContent(MakeStyle(clWhite));
    View->GetStyles()->SetSelection(MakeStyle(TColor(0x00C000)));
    FillTowns(5);
    View->GetDataController()->SetValue(2, 0, Variant("Россия"_a));
    country->GetOptions()->SetCellMerging(true);
    Grid->SetBounds(0, 0, 300, 160);
    Layout();
    for (const TClick& click : c.Clicks) {
      const TRect cell = Row(click.Row)->ExistingCell(click.Column)->UnmergedBounds();
      const TPoint p = View->GetSite()->ClientToScreen(TPoint{cell.Left + 30, (cell.Top + cell.Bottom) / 2});
      if (click.Ctrl) orv::headless::KeyDown(VK_CONTROL);
      orv::headless::Click(p.X, p.Y);
      if (click.Ctrl) orv::headless::KeyUp(VK_CONTROL);
      Run();
    }
    TcxGridDataCellViewInfo* merging = Row(0)->ExistingCell(0);
    ASSERT_TRUE(merging->IsMerging());
    ASSERT_EQ(merging->MergedCellCount(), 2);
    TRect content;
    merging->GetContentBounds(content);
    const orv::TSurface surface = Capture();
    // The fill of the merged cell, away from its text and edges, on each row it covers.
    for (Integer r = 0; r < 3; ++r) {
      const TRect band = Row(r)->ExistingCell(0)->UnmergedBounds();
      const COLORREF fill = orv::PixelToColor(surface.Pixel(content.Right - 4, (band.Top + band.Bottom) / 2));
      EXPECT_EQ(fill, ColorToRGB(c.Selected ? TColor(0x00C000) : clWhite)) << "row " << r;
    }
    // A focus rectangle around the merged cell shows as dots on its top edge, in the first row.
    const orv::TPixel fill = surface.Pixel(content.Right - 4, content.Top + 3) & 0xFFFFFF;
    Integer dots = 0;
    for (int x = content.Left; x < content.Right; ++x) dots += (surface.Pixel(x, content.Top) & 0xFFFFFF) != fill;
    EXPECT_EQ(dots > 0, c.Focused) << dots << " dots";
  }
}

// The row that holds a merged value is laid out again alone when its focus or selection changes:
// the value keeps reaching over the rows below it, and the window shows what a fresh layout shows.
TEST_F(TableViewPaintTest, AMergedValueStaysWholeWhenItsOwnRowIsLaidOutAgain) {
  TcxGridColumn* country = AddColumn("Страна"_a, 100);
  AddColumn("Город"_a, 140);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsData()->SetEditing(false);
  View->GetStyles()->SetSelection(MakeStyle(TColor(0x00C000)));
  FillTowns(5);
  View->GetDataController()->SetValue(2, 0, Variant("Россия"_a));
  country->GetOptions()->SetCellMerging(true);
  Grid->SetBounds(0, 0, 300, 160);
  Layout();
  const auto clickTown = [&](Integer row) {
    const TRect cell = Row(row)->ExistingCell(1)->GetBounds();
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{cell.Left + 30, (cell.Top + cell.Bottom) / 2});
    orv::headless::Click(p.X, p.Y);
  };
  clickTown(3);
  Run();
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"the first merged row clicked", [&] { clickTown(0); }},
      {"down to the second merged row", [] { orv::headless::PressKey(VK_DOWN); }},
      {"up to the first again", [] { orv::headless::PressKey(VK_UP); }},
      {"a row below clicked", [&] { clickTown(4); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change();
    Run();
    const orv::TSurface shown = Capture();
    TcxGridDataCellViewInfo* merging = Row(0)->ExistingCell(0);
    ASSERT_TRUE(merging->IsMerging());
    EXPECT_EQ(merging->GetBounds().Bottom, Row(2)->ExistingCell(0)->UnmergedBounds().Bottom);
    // Its own place stays the first row's: the rows below keep answering for themselves.
    const TRect town = Row(0)->ExistingCell(1)->GetBounds();
    EXPECT_EQ(merging->UnmergedBounds().Top, town.Top);
    EXPECT_EQ(merging->UnmergedBounds().Bottom, town.Bottom);
    EXPECT_EQ(CountDifferingPixels(shown, FreshFullPaint()), 0);
  }
}

// The filter row and the new-item row show their info text while they are not focused and their
// cells once focused. Moving the focus onto them, along them and away from them with the keys
// repaints them: the window shows what a fresh layout shows.
TEST_F(TableViewPaintTest, TheSpecialRowsRepaintAsTheKeysMoveTheFocusOverThem) {
  AddColumn("Страна"_a, 120);
  AddColumn("Город"_a, 140);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsData()->SetEditing(false);
  View->GetStyles()->SetSelection(MakeStyle(TColor(0x00C000)));
  View->GetNewItemRow()->SetVisible(true);
  View->GetFilterRow()->SetVisible(true);
  FillTowns(8);
  Grid->SetBounds(0, 0, 320, 220);
  Layout();
  View->GetSite()->SetFocus();
  View->GetTableController()->SetFocusedRecordIndex(0);
  Run();
  struct TCase {
    const char* Name;
    Word Key;
  };
  const TCase cases[] = {
      {"up from the first row to the new-item row", VK_UP},
      {"up to the filter row", VK_UP},
      {"right along the filter row", VK_RIGHT},
      {"down to the new-item row", VK_DOWN},
      {"up to the filter row again", VK_UP},
      {"page down to the new-item row", VK_NEXT},
      {"down to the first row", VK_DOWN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    orv::headless::PressKey(c.Key);
    Run();
    const orv::TSurface shown = Capture();
    EXPECT_EQ(CountDifferingPixels(shown, FreshFullPaint()), 0);
  }
}

// In cell multi-select the selected columns change with the focused cell: the keys that move it
// repaint the cells whose selection changed, and the window shows what a fresh layout shows.
TEST_F(TableViewPaintTest, CellsRepaintAsTheKeysChangeTheSelectedColumns) {
  AddColumn("Страна"_a, 120);
  AddColumn("Город"_a, 140);
  AddColumn("Д"_a, 80);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsData()->SetEditing(false);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  View->GetStyles()->SetSelection(MakeStyle(TColor(0x00C000)));
  FillTowns(8);
  Grid->SetBounds(0, 0, 340, 200);
  Layout();
  View->GetSite()->SetFocus();
  Run();
  struct TCase {
    const char* Name;
    Word Key;
    Boolean Shift;
  };
  const TCase cases[] = {
      {"down onto the first row", VK_DOWN, false},
      {"right to the next cell", VK_RIGHT, false},
      {"shift+right over the third column", VK_RIGHT, true},
      {"shift+down to the next row", VK_DOWN, true},
      {"left to one cell again", VK_LEFT, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    orv::headless::PressKey(c.Key, c.Shift);
    Run();
    const orv::TSurface shown = Capture();
    EXPECT_EQ(CountDifferingPixels(shown, FreshFullPaint()), 0);
  }
}

// In cell multi-select the selection is the selected rows' cells in the selected columns: a
// selected column lights the cells of the selected rows only, and the other rows keep their look.
TEST_F(TableViewPaintTest, CellMultiSelectLightsTheSelectedColumnsOnlyInTheSelectedRows) {
  AddColumn("Страна"_a, 120);
  AddColumn("Город"_a, 140);
  AddColumn("Д"_a, 80);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsData()->SetEditing(false);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  View->GetStyles()->SetContent(MakeStyle(clWhite));
  View->GetStyles()->SetSelection(MakeStyle(TColor(0x00C000)));
  FillTowns(6);
  Grid->SetBounds(0, 0, 360, 200);
  Layout();
  // A click on the second row's first cell, then Shift+Right and Shift+Down: rows 1 and 2,
  // columns 0 and 1.
  const TRect first = Row(1)->ExistingCell(0)->GetBounds();
  const TPoint p = View->GetSite()->ClientToScreen(TPoint{first.Left + 30, (first.Top + first.Bottom) / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  orv::headless::PressKey(VK_RIGHT, true);
  Run();
  orv::headless::PressKey(VK_DOWN, true);
  Run();
  ASSERT_TRUE(View->GetColumn(0)->GetSelected());
  ASSERT_TRUE(View->GetColumn(1)->GetSelected());
  ASSERT_FALSE(View->GetColumn(2)->GetSelected());
  const orv::TSurface surface = Capture();
  auto lit = [&](Integer row, Integer column) {
    TRect content;
    Row(row)->ExistingCell(column)->GetContentBounds(content);
    Integer n = 0;
    for (int y = content.Top; y < content.Bottom; ++y)
      for (int x = content.Left; x < content.Right; ++x)
        if (orv::PixelToColor(surface.Pixel(x, y)) == TColor(0x00C000)) ++n;
    return n > 0;
  };
  struct TCase {
    Integer Row, Column;
    Boolean Lit;
  };
  const TCase cases[] = {
      {1, 0, true},  {1, 1, true},  {1, 2, false},  // a selected row
      {0, 0, false}, {0, 1, false}, {0, 2, false},  // rows outside the selection
      {3, 0, false}, {4, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.Row << ", column " << c.Column);
    EXPECT_EQ(lit(c.Row, c.Column), c.Lit);
  }
}

// With multi-select the focused row need not be selected (Ctrl+Space takes it out of the
// selection). The focus leaving the grid and coming back repaints that row too: its focus
// rectangle goes with the focus and comes back with it, as a fresh layout and paint show.
TEST_F(TableViewPaintTest, AnUnselectedFocusedRowFollowsTheGridsFocusInMultiSelect) {
  ConfigureAsApplication();
  View->GetOptionsSelection()->SetMultiSelect(true);
  FillTowns(8);
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(10, 310, 100, 21);
  Grid->SetBounds(0, 0, 660, 220);
  Layout();
  const TRect row = Row(3)->GetBounds();
  const TPoint p = View->GetSite()->ClientToScreen(TPoint{(row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  orv::headless::PressKey(VK_SPACE, false, true);
  Run();
  ASSERT_EQ(View->GetTableController()->GetFocusedRecordIndex(), 3);
  ASSERT_EQ(View->GetDataController()->GetSelectedCount(), 0);
  SCOPED_TRACE("the focus goes to another control");
  ExpectChangeShowsAFreshFullPaint([&] { edit->SetFocus(); });
  SCOPED_TRACE("the focus comes back");
  ExpectChangeShowsAFreshFullPaint([&] { View->GetSite()->SetFocus(); });
}

// The focused row of a master shows its focus rectangle only while the master is the focused
// view: a click into an expanded detail takes it away, as a fresh layout and paint show.
TEST_F(TableViewPaintTest, AMastersFocusedRowLosesItsFocusRectangleWhenItsDetailTakesTheFocus) {
  ConfigureAsApplication();
  FillTowns(4);
  TcxGridLevel* detailLevel = Grid->GetRootLevel()->GetItem(0)->Add();
  auto* pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  pattern->CreateColumn()->SetCaption("Город"_a);
  detailLevel->SetGridView(pattern);
  Grid->SetBounds(0, 0, 660, 300);
  Layout();
  View->GetSite()->SetFocus();
  View->GetTableController()->SetFocusedRecordIndex(1);
  Run();
  orv::headless::PressKey(VK_ADD);
  Run();
  auto* row = dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRow(1));
  ASSERT_TRUE(row && row->GetExpanded());
  TcxCustomGridView* detail = row->GetActiveDetailGridView();
  ASSERT_NE(detail, nullptr);
  const TRect area = detail->GetSite()->GetClientRect();
  const TPoint p = detail->GetSite()->ClientToScreen(TPoint{area.Width() / 2, area.Height() - 3});
  ExpectChangeShowsAFreshFullPaint([&] { orv::headless::Click(p.X, p.Y); });
  EXPECT_EQ(Grid->GetFocusedView(), detail);
}

// Hiding the detail level while a master row shows its detail lays the master out again without
// the detail: the window shows what a fresh layout and paint show, not the detail's empty area.
TEST_F(TableViewPaintTest, HidingTheDetailLevelTakesTheDetailAreaOutOfAnExpandedMasterRow) {
  ConfigureAsApplication();
  FillTowns(6);
  TcxGridLevel* detailLevel = Grid->GetRootLevel()->GetItem(0)->Add();
  auto* pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  pattern->CreateColumn()->SetCaption("Город"_a);
  detailLevel->SetGridView(pattern);
  Grid->SetBounds(0, 0, 660, 300);
  Layout();
  View->GetSite()->SetFocus();
  View->GetTableController()->SetFocusedRecordIndex(1);
  Run();
  orv::headless::PressKey(VK_ADD);
  Run();
  auto* row = dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRow(1));
  ASSERT_TRUE(row && row->GetExpanded());
  ExpectChangeShowsAFreshFullPaint([&] { detailLevel->SetVisible(false); });
}

// A master keeps its selected rows while its expanded detail holds the focus; when the focus
// leaves the grid they take the inactive look too, as a fresh layout and paint show.
TEST_F(TableViewPaintTest, AMastersSelectionTurnsInactiveWhenTheFocusLeavesTheGridFromItsDetail) {
  ConfigureAsApplication();
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetStyles()->SetInactive(MakeStyle(TColor(0x0000C0)));
  FillTowns(6);
  TcxGridLevel* detailLevel = Grid->GetRootLevel()->GetItem(0)->Add();
  auto* pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  pattern->CreateColumn()->SetCaption("Город"_a);
  detailLevel->SetGridView(pattern);
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(10, 310, 100, 21);
  Grid->SetBounds(0, 0, 660, 300);
  Layout();
  const TRect first = Row(0)->GetBounds();
  const TPoint p = View->GetSite()->ClientToScreen(TPoint{300, (first.Top + first.Bottom) / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  orv::headless::PressKey(VK_DOWN, true);
  Run();
  orv::headless::PressKey(VK_ADD);
  Run();
  ASSERT_EQ(View->GetDataController()->GetSelectedCount(), 2);
  auto* row = dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRow(1));
  ASSERT_TRUE(row && row->GetExpanded());
  TcxCustomGridView* detail = row->GetActiveDetailGridView();
  ASSERT_NE(detail, nullptr);
  const TRect area = detail->GetSite()->GetClientRect();
  const TPoint q = detail->GetSite()->ClientToScreen(TPoint{area.Width() / 2, area.Height() - 3});
  orv::headless::Click(q.X, q.Y);
  Run();
  ASSERT_EQ(Grid->GetFocusedView(), detail);
  ASSERT_EQ(View->GetDataController()->GetSelectedCount(), 2);
  ExpectChangeShowsAFreshFullPaint([&] { edit->SetFocus(); });
}

// A master row whose detail level was hidden while its group was closed still holds its detail
// state until it is laid out again: opening the group near the bottom shows the rows down to the
// bottom of the view, the partly visible one included, as a fresh layout and paint show them.
TEST_F(TableViewPaintTest, OpeningAGroupOverAMasterWhoseDetailLevelWentFillsTheViewDownToItsBottom) {
  ConfigureAsApplication();
  FillTowns(12);
  TcxGridLevel* detailLevel = Grid->GetRootLevel()->GetItem(0)->Add();
  auto* pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  pattern->CreateColumn()->SetCaption("Город"_a);
  detailLevel->SetGridView(pattern);
  // Ten groups of one town each, but the second town's (records 1 and 11), the second last group.
  View->GetColumn(4)->SetGroupIndex(0);
  Grid->SetBounds(0, 0, 660, 280);
  Layout();
  View->GetSite()->SetFocus();
  orv::headless::PressKey(VK_END);
  orv::headless::PressKey(VK_UP);
  Run();
  TcxCustomGridRecord* group = View->GetViewData()->GetRow(8);
  ASSERT_EQ(View->GetDataController()->GetRowInfo(8).RecordIndex, 1);
  ASSERT_TRUE(group->GetFocused());
  // The group opened, its first town's detail opened, the group closed again.
  orv::headless::PressKey(VK_RIGHT);
  orv::headless::PressKey(VK_DOWN);
  orv::headless::PressKey(VK_ADD);
  orv::headless::PressKey(VK_UP);
  orv::headless::PressKey(VK_LEFT);
  Run();
  ASSERT_TRUE(View->GetDataController()->GetDetailExpanding(1));
  ASSERT_FALSE(View->GetViewData()->GetRow(8)->GetExpanded());
  detailLevel->SetVisible(false);
  Run();
  ExpectChangeShowsAFreshFullPaint([&] { orv::headless::PressKey(VK_RIGHT); });
  EXPECT_TRUE(View->GetViewData()->GetRow(8)->GetExpanded());
}

// The indicator's cell beside the footer is an indicator cell: it takes the indicator's style,
// while the footer strip beside it keeps the footer's.
TEST_F(TableViewPaintTest, TheIndicatorsFooterCellTakesTheIndicatorStyle) {
  AddColumn("Town", 150);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsView()->SetFooter(true);
  FillTowns(4);
  Owned<TcxStyle> indicatorStyle(new TcxStyle(nullptr));
  indicatorStyle->SetColor(clRed);
  Owned<TcxStyle> footerStyle(new TcxStyle(nullptr));
  footerStyle->SetColor(clBlue);
  View->GetStyles()->SetIndicator(indicatorStyle.get());
  View->GetStyles()->SetFooter(footerStyle.get());
  Grid->SetBounds(0, 0, 300, 140);
  Layout();
  const TRect footer = ViewInfo()->FooterViewInfo()->GetBounds();
  const TRect indicator = ViewInfo()->IndicatorViewInfo()->GetBounds();
  const orv::TSurface surface = Capture();
  auto count = [&](const TRect& r, TColor color) {
    Integer n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (orv::PixelToColor(surface.Pixel(x, y)) == ColorToRGB(color)) ++n;
    return n;
  };
  const TRect item{indicator.Left, footer.Top, indicator.Right, footer.Bottom};
  EXPECT_GT(count(item, clRed), 0) << "the indicator's colour";
  EXPECT_EQ(count(item, clBlue), 0) << "not the footer's";
  EXPECT_GT(count(footer, clBlue), 0) << "the footer keeps its own";
  View->GetStyles()->SetIndicator(nullptr);
  View->GetStyles()->SetFooter(nullptr);
}

TEST_F(TableViewPaintTest, VerticalGridLinesAreDrawnAfterTheRowsInTheGridLineColour) {
  ConfigureAsApplication();
  View->GetOptionsView()->SetGridLineColor(TColor(0x0000FF));
  FillTowns(3);
  Grid->SetBounds(0, 0, 400, 200);
  Layout();
  const orv::TSurface surface = Capture();
  auto rgb = [&](Integer x, Integer y) { return surface.Pixel(x, y) & 0xFFFFFF; };
  const TcxGridDataCellViewInfo* first = Row(0)->ExistingCell(0);
  const TRect& b = first->GetBounds();
  // Every cell's right border, the last row's closing line, nothing between the rows.
  for (Integer i = 0; i < 3; ++i) {
    const TRect& cell = Row(i)->ExistingCell(0)->GetBounds();
    EXPECT_EQ(rgb(cell.Right - 1, cell.Top + 2), 0xFF0000u) << "row " << i;
  }
  EXPECT_NE(rgb(b.Left + 1, b.Bottom - 1), 0xFF0000u);
  const TRect last = Row(2)->GetBounds();
  EXPECT_EQ(rgb(last.Left + 5, last.Bottom - 1), 0xFF0000u);
}

TEST_F(TableViewPaintTest, ACellDrawnByTheProgramShowsItsGroundAlsoAfterTheCellBeforeLeftTheBrushClear) {
  ConfigureAsApplication();
  FillTowns(3);
  Grid->SetBounds(0, 0, 400, 200);
  View->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(this, &TableViewPaintTest::DrawCellOverItsGround));
  Layout();
  const orv::TSurface surface = Capture();
  // Cells of one row share their ground colour: each after the first meets the brush that the
  // cell before left clear in that very colour.
  for (Integer i = 0; i < 3; ++i)
    for (Integer c = 0; c < View->GetColumnCount(); ++c) {
      TcxGridDataCellViewInfo* cell = Row(i)->ExistingCell(c);
      ASSERT_NE(cell, nullptr);
      const TRect& b = cell->GetBounds();
      EXPECT_EQ(surface.Pixel(b.Left + 2, b.Bottom - 2) & 0xFFFFFF,
                orv::ColorToPixel(ColorToRGB(cell->Params().Color)) & 0xFFFFFF)
          << "row " << i << ", column " << c;
    }
}

TEST_F(TableViewPaintTest, ScrollingDownOneRowCopiesThePixelsAndPaintsOnlyTheNewRow) {
  ConfigureAsApplication();
  FillTowns(40);
  Grid->SetBounds(0, 0, 500, 200);
  Layout();
  View->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(this, &TableViewPaintTest::CountPaintedRecords));
  Run();
  const Integer visible = Rows()->GetVisibleCount();
  ASSERT_GT(visible, 3);
  // A full repaint paints every row on screen.
  PaintedRecords.clear();
  View->GetSite()->Invalidate();
  Run();
  EXPECT_EQ(Integer(PaintedRecords.size()), Rows()->PartVisibleCount());
  // One row down: the rows that stay are copied; the newly shown row is painted, and the one
  // that was cut at the bottom before.
  PaintedRecords.clear();
  View->GetTableController()->SetTopRecordIndex(1);
  Run();
  EXPECT_EQ(Rows()->Row(0)->GetGridRecord()->GetIndex(), 1);
  EXPECT_FALSE(PaintedRecords.empty());
  EXPECT_LE(PaintedRecords.size(), 2u);
  for (Integer record : PaintedRecords) EXPECT_GE(record, visible) << "only rows new at the bottom repaint";
  // And the copied pixels are those a full repaint gives.
  const orv::TSurface scrolled = Capture();
  View->GetSite()->Invalidate();
  Run();
  const orv::TSurface repainted = Capture();
  ASSERT_EQ(scrolled.Width(), repainted.Width());
  ASSERT_EQ(scrolled.Height(), repainted.Height());
  Integer differing = 0;
  for (int y = 0; y < scrolled.Height(); ++y)
    for (int x = 0; x < scrolled.Width(); ++x)
      if ((scrolled.Pixel(x, y) & 0xFFFFFF) != (repainted.Pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(TableViewPaintTest, ABackgroundBitmapMakesEveryScrollRepaint) {
  ConfigureAsApplication();
  FillTowns(40);
  Grid->SetBounds(0, 0, 500, 200);
  Owned<TBitmap> bitmap(new TBitmap());
  bitmap->SetWidth(8);
  bitmap->SetHeight(8);
  View->GetBackgroundBitmaps()->SetBackground(bitmap.get());
  Layout();
  View->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(this, &TableViewPaintTest::CountPaintedRecords));
  Run();
  PaintedRecords.clear();
  View->GetTableController()->SetTopRecordIndex(1);
  Run();
  EXPECT_EQ(Integer(PaintedRecords.size()), Rows()->PartVisibleCount());
}

TEST_F(TableViewPaintTest, TheNavigatorIsLaidOutInTheScrollBarsRowUnderTheRowsAndPainted) {
  ConfigureAsApplication();
  FillTowns(40);
  Grid->SetBounds(0, 0, 560, 200);
  View->GetOptionsView()->SetNavigator(true);
  Layout();
  // With the navigator shown the horizontal bar stays (the columns fit, so it is idle) and the
  // navigator takes the start of its row.
  ASSERT_TRUE(View->GetSite()->IsHScrollBarVisible());
  TcxNavigatorSiteViewInfo* site = ViewInfo()->GetNavigatorSiteViewInfo();
  ASSERT_TRUE(site->GetVisible());
  TcxControlScrollBar* bar = View->GetSite()->GetHScrollBar();
  const TRect bounds = site->GetBounds();
  const TRect navigator = ViewInfo()->GetNavigatorBounds();
  EXPECT_EQ(bounds.Top, ViewInfo()->GetBounds().Bottom) << "right under the rows";
  EXPECT_EQ(bounds.Top, bar->GetTop());
  EXPECT_EQ(bounds.Height(), bar->GetHeight());
  EXPECT_EQ(bounds.Left, 0);
  EXPECT_GT(ViewInfo()->GetNavigatorSize().cx, 0);
  EXPECT_EQ(bounds.Width(), ViewInfo()->GetNavigatorSize().cx + 50) << "the buttons' width plus the offset";
  EXPECT_EQ(bar->GetLeft(), bounds.Right) << "the scroll bar makes room";
  EXPECT_EQ(navigator.Right, navigator.Left + ViewInfo()->GetNavigatorSize().cx);
  // The rows end above it.
  const Integer lastRow = Rows()->PartVisibleCount() - 1;
  ASSERT_GE(lastRow, 0);
  EXPECT_LE(Row(lastRow)->GetBounds().Top, bounds.Top);
  EXPECT_LE(Rows()->ContentBounds().Bottom, bounds.Top);
  EXPECT_EQ(ViewInfo()->GetHitTest(TPoint{navigator.Left + 3, bounds.Top + 3})->GetHitTestCode(), htNavigator);
  // Painted there: the site's colour beside the buttons, the buttons drawn.
  const orv::TSurface surface = Capture();
  auto rgb = [&](Integer x, Integer y) { return surface.Pixel(x, y) & 0xFFFFFF; };
  const COLORREF face = ColorToRGB(clBtnFace);
  const uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
  const Integer middle = (bounds.Top + bounds.Bottom) / 2;
  EXPECT_EQ(rgb(navigator.Right + 20, middle), faceRgb) << "the offset beside the buttons";
  std::set<uint32_t> colours;
  for (Integer x = navigator.Left; x < navigator.Right; ++x) colours.insert(rgb(x, middle));
  EXPECT_GE(colours.size(), 2u) << "the buttons are drawn in the strip";
}

// A selection changed by the program or by Shift+Down repaints the rows in their new look: the
// row view infos read their selected state again when the records repaint.
TEST_F(TableViewPaintTest, RowsSelectedByTheDataOrByShiftDownDrawSelected) {
  ConfigureAsApplication();
  View->GetOptionsSelection()->SetMultiSelect(true);
  FillTowns(8);
  Grid->SetBounds(0, 0, 560, 240);
  Layout();
  View->GetSite()->SetFocus();
  View->GetTableController()->SetFocusedRecordIndex(0);
  Run();
  // Beside the town's text, clear of the cell borders and the focus rectangle.
  auto rowColour = [&](Integer row) {
    const orv::TSurface surface = Capture();
    const TRect& cell = Row(row)->ExistingCell(1)->GetBounds();
    return surface.Pixel(cell.Right - 6, (cell.Top + cell.Bottom) / 2) & 0xFFFFFF;
  };
  const uint32_t selection = 0xB6B6B6;
  ASSERT_NE(rowColour(4), selection);
  View->GetDataController()->ChangeRowSelection(4, true);
  Run();
  EXPECT_EQ(rowColour(4), selection) << "selected through the data controller";
  View->GetDataController()->ChangeRowSelection(4, false);
  Run();
  EXPECT_NE(rowColour(4), selection) << "unselected through the data controller";

  orv::headless::PressKey(VK_DOWN, true, false);
  Run();
  orv::headless::PressKey(VK_DOWN, true, false);
  Run();
  ASSERT_EQ(View->GetTableController()->GetFocusedRecordIndex(), 2);
  ASSERT_EQ(View->GetDataController()->GetSelectedCount(), 3);
  for (Integer row = 0; row < 3; ++row) EXPECT_EQ(rowColour(row), selection) << "row " << row;
  EXPECT_NE(rowColour(3), selection);
}

// A repaint of a record submitted before a data change remade the record objects: it runs
// after them, finds another object at its row and paints nothing (it must not even look at the
// object it named, which is gone; the sanitizer build checks that it does not).
TEST_F(TableViewPaintTest, ARecordRepaintQueuedBeforeTheRecordsWereRemadeDoesNotReachTheOldRecord) {
  AddColumn("Страна"_a, 150);
  AddColumn("Город"_a, 200);
  FillTowns(5);
  Layout();
  View->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(this, &TableViewPaintTest::CountPaintedRecords));
  TcxCustomGridTableViewData* data = View->GetTableViewData();
  TcxCustomGridRecord* old = data->ExistingRecordAt(2);
  ASSERT_NE(old, nullptr);
  auto* change = new TcxGridRecordChange(View, nullptr, 2, old);
  View->GetDataController()->SetValue(0, 1, Variant("Тверь"_a));  // frees the record objects
  Run();
  ASSERT_NE(data->ExistingRecordAt(2), nullptr) << "the layout made the records again";
  const Boolean addressReused = data->ExistingRecordAt(2) == old;
  PaintedRecords.clear();
  Grid->AddChange(change);
  Run();
  if (addressReused)
    EXPECT_TRUE(PaintedRecords.empty() || PaintedRecords == std::set<Integer>{2});
  else
    EXPECT_TRUE(PaintedRecords.empty());

  // A record named by a change that no longer lives anywhere: never touched, nothing painted.
  auto* gone = reinterpret_cast<TcxCustomGridRecord*>(alignof(std::max_align_t));
  Grid->AddChange(new TcxGridRecordChange(View, nullptr, 2, gone));
  Run();
  EXPECT_TRUE(PaintedRecords.empty() || addressReused);
  EXPECT_EQ(View->GetDataController()->GetValue(0, 1).AsString(), "Тверь"_a);
}

// Cells of one record changed under one lock of the grid repaint their row once, when any of
// the changed columns shows; a record whose changed columns are all hidden is not repainted.
TEST_F(TableViewPaintTest, CellChangesOfARecordUnderOneLockRepaintItsRowOnceWhenAnyChangedColumnShows) {
  TcxGridColumn* country = AddColumn("Страна"_a, 150);
  TcxGridColumn* city = AddColumn("Город"_a, 200);
  TcxGridColumn* hidden = AddColumn("Код"_a, 80);
  hidden->SetVisible(false);
  FillTowns(5);
  Layout();
  View->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(this, &TableViewPaintTest::CountPaintedRecords));
  Run();
  TcxCustomGridTableViewData* data = View->GetTableViewData();
  PaintedRecords.clear();
  PaintedCells = 0;
  Grid->BeginUpdate();
  // The hidden column's change first: the row must still repaint for the shown ones after it.
  data->RecordAt(2)->Invalidate(hidden);
  data->RecordAt(2)->Invalidate(country);
  data->RecordAt(2)->Invalidate(city);
  data->RecordAt(2)->Invalidate(country);
  data->RecordAt(3)->Invalidate(hidden);
  data->RecordAt(3)->Invalidate(hidden);
  Grid->EndUpdate();
  Run();
  EXPECT_EQ(PaintedRecords, std::set<Integer>{2});
  EXPECT_EQ(PaintedCells, 2) << "each shown cell of the row painted once";
  // The whole record's change joined to a hidden column's: the row repaints too.
  PaintedRecords.clear();
  Grid->BeginUpdate();
  data->RecordAt(1)->Invalidate(hidden);
  data->RecordAt(1)->Invalidate(nullptr);
  Grid->EndUpdate();
  Run();
  EXPECT_EQ(PaintedRecords, std::set<Integer>{1});
}

// Cells changed under one lock repaint those cells alone, each once: the row's other cells and
// its indicator cell stay as they were painted, and the view shows what a fresh layout shows.
TEST_F(TableViewPaintTest, CellsChangedUnderOneLockRepaintOnlyThoseCells) {
  TcxGridColumn* country = AddColumn("Страна"_a, 150);
  TcxGridColumn* city = AddColumn("Город"_a, 200);
  TcxGridColumn* code = AddColumn("Код"_a, 80);
  View->GetOptionsView()->SetIndicator(true);
  FillTowns(5);
  Layout();
  View->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(this, &TableViewPaintTest::CountPaintedRecords));
  Integer indicatorPaints = 0;
  auto onIndicator = [&](TcxGridTableView*, TcxCanvas*, TcxCustomGridIndicatorItemViewInfo*, Boolean&) {
    ++indicatorPaints;
  };
  // The changed cells turn bold through the content-style event.
  TcxStyle* bold = BoldStyle();
  Boolean changed = false;
  auto onStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                     TcxStyle*& style) {
    const Integer index = record->GetIndex();
    if (changed && ((index == 2 && item == city) || (index == 3 && item != city))) style = bold;
  };
  View->GetTableStyles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent::Callable(onStyle));
  Run();
  const orv::TSurface before = Capture();
  TcxCustomGridTableViewData* data = View->GetTableViewData();
  PaintedRecords.clear();
  PaintedCells = 0;
  changed = true;
  Grid->BeginUpdate();
  // Row 3's cells changed before and after row 2's, those after one another: each changed cell of
  // the row repaints, once.
  data->RecordAt(3)->Invalidate(city);
  data->RecordAt(2)->Invalidate(city);
  data->RecordAt(3)->Invalidate(country);
  data->RecordAt(3)->Invalidate(code);
  data->RecordAt(3)->Invalidate(country);
  Grid->EndUpdate();
  Run();
  EXPECT_EQ(PaintedRecords, (std::set<Integer>{2, 3}));
  EXPECT_EQ(PaintedCells, 4);
  const orv::TSurface repainted = Capture();
  EXPECT_GT(CountDifferingPixels(before, repainted), 0);
  View->SizeChanged(false, false);
  Run();
  EXPECT_EQ(CountDifferingPixels(repainted, Capture()), 0) << "the repainted cells show what a full layout shows";
  // Custom drawn indicator cells repaint with their row, whatever changed in it.
  View->SetOnCustomDrawIndicatorCell(TcxGridIndicatorCellCustomDrawEvent::Callable(onIndicator));
  Run();
  indicatorPaints = 0;
  Grid->BeginUpdate();
  data->RecordAt(1)->Invalidate(city);
  Grid->EndUpdate();
  Run();
  EXPECT_EQ(indicatorPaints, 1);
}

// Changes made under one lock of the grid, as a program makes them: cells' looks changed through
// the content-style event and their records told, the focus and the selection moved; then the
// same with values set through the data controller and a column widened besides. After each
// unlock the window shows, pixel for pixel, what a fresh layout and full paint of that state show.
TEST_F(TableViewPaintTest, ChangesUnderOneLockShowWhatAFreshFullPaintShows) {
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 140);
  AddColumn("Код"_a, 60);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsView()->SetCellEndEllipsis(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  FillTowns(8);
  Layout();
  View->GetTableController()->SetFocusedRecordIndex(1);
  TcxStyle* bold = BoldStyle();
  Integer boldRecord = -1;
  auto onStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                     TcxStyle*& style) {
    if (record->GetIndex() == boldRecord && item == city) style = bold;
  };
  View->GetTableStyles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent::Callable(onStyle));
  Run();
  TcxCustomDataController* dc = View->GetDataController();
  // The first round queues record changes alone; the second lays the whole view out again.
  for (const Boolean layout : {false, true}) {
    SCOPED_TRACE(layout ? "values and a column width too" : "record changes alone");
    const orv::TSurface before = Capture();
    Grid->BeginUpdate();
    if (layout) {
      dc->SetValue(3, 1, Variant("Великий Устюг, Вологодская область"_a));
      dc->SetValue(5, 0, Variant("Беларусь"_a));
    }
    View->GetTableViewData()->RecordAt(layout ? 4 : 2)->Invalidate(city);
    boldRecord = layout ? 2 : 4;
    View->GetTableViewData()->RecordAt(boldRecord)->Invalidate(city);
    View->GetTableController()->SetFocusedRecordIndex(layout ? 6 : 3);
    dc->ChangeRowSelection(layout ? 0 : 6, true);
    dc->ChangeRowSelection(layout ? 6 : 0, false);
    if (layout) country->SetWidth(170);
    Grid->EndUpdate();
    Run();
    const orv::TSurface changed = Capture();
    EXPECT_GT(CountDifferingPixels(before, changed), 0);
    EXPECT_EQ(CountDifferingPixels(changed, FreshFullPaint()), 0);
  }
}

// Each thing a cell's look is drawn from, changed the way a user or a program changes it (under
// one lock of the grid where a program would hold one): a value, a text the display-text event
// gives anew, the focus moved by a key, a row clicked, the mouse over an edit button, an editor
// property of the column, a column border dragged, a style assigned, the grid's font. After each
// the window shows, pixel for pixel, what a fresh layout and full paint of that state show.
TEST_F(TableViewPaintTest, EachInputOfACellsLookChangedShowsWhatAFreshFullPaintShows) {
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 140);
  AddColumn("Код"_a, 60);
  city->SetPropertiesClass(TcxButtonEditProperties::StaticClass());
  View->GetOptionsView()->SetShowEditButtons(gsebForFocusedRecord);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsView()->SetCellEndEllipsis(true);
  View->GetOptionsData()->SetEditing(false);
  FillTowns(8);
  AnsiString mark;
  auto onText = [&](TcxCustomGridTableItem*, TcxCustomGridRecord* record, AnsiString& text) {
    if (record && record->GetIndex() == 4) text += mark;
  };
  city->SetOnGetDisplayText(TcxGridGetDisplayTextEvent::Callable(onText));
  Layout();
  View->GetSite()->SetFocus();
  View->GetTableController()->SetFocusedRecordIndex(1);
  Run();
  TcxCustomDataController* dc = View->GetDataController();
  TcxCustomGridTableViewData* data = View->GetTableViewData();
  const auto screenAt = [&](const TPoint& p) { return View->GetSite()->ClientToScreen(p); };
  const auto underOneLock = [&](const auto& change) {
    Grid->BeginUpdate();
    change();
    Grid->EndUpdate();
  };
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"a value set through the data controller",
       [&] { underOneLock([&] { dc->SetValue(3, 1, Variant("Великий Новгород"_a)); }); }},
      {"a text the display-text event gives anew",
       [&] {
         mark = " (столица)"_a;
         underOneLock([&] { data->RecordAt(4)->Invalidate(city); });
       }},
      {"the focus moved by a key", [&] { orv::headless::PressKey(VK_DOWN); }},
      {"a row clicked",
       [&] {
         const TRect cell = Row(5)->ExistingCell(0)->GetBounds();
         const TPoint p = screenAt(TPoint{cell.Left + 10, cell.Top + 3});
         orv::headless::Click(p.X, p.Y);
       }},
      {"the mouse over the focused row's edit button, the row changed under a lock",
       [&] {
         const TRect button = Row(5)->ExistingCell(1)->GetEditViewInfo()->GetButton(0)->Bounds;
         const TPoint p = screenAt(TPoint{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
         orv::headless::MouseMove(p.X, p.Y);
         Run();
         underOneLock([&] { data->RecordAt(5)->Invalidate(nullptr); });
       }},
      {"the mouse gone to another row, the row changed under a lock",
       [&] {
         const TRect cell = Row(2)->ExistingCell(2)->GetBounds();
         const TPoint p = screenAt(TPoint{cell.Left + 5, cell.Top + 3});
         orv::headless::MouseMove(p.X, p.Y);
         Run();
         underOneLock([&] { data->RecordAt(5)->Invalidate(nullptr); });
       }},
      {"an editor property of the column",
       [&] {
         underOneLock([&] {
           static_cast<TcxCustomTextEditProperties*>(city->GetPropertiesObject())->SetEchoMode(eemPassword);
           data->RecordAt(3)->Invalidate(city);
         });
       }},
      {"a column border dragged",
       [&] {
         const TRect header = Header()->Item(country->GetVisibleIndex())->GetBounds();
         const TPoint from = screenAt(TPoint{header.Right - 1, (header.Top + header.Bottom) / 2});
         orv::headless::MouseMove(from.X, from.Y);
         orv::headless::MouseDown();
         orv::headless::MouseMove(from.X + 40, from.Y);
         orv::headless::MouseUp();
       }},
      {"a style assigned", [&] { underOneLock([&] { View->GetStyles()->SetContent(MakeStyle(TColor(0xC0FFFF))); }); }},
      {"the grid's font", [&] { underOneLock([&] { Grid->GetFont()->SetHeight(-13); }); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectChangeShowsAFreshFullPaint(c.Change);
  }
}

// What every cell of a row shows alike (the row focused, selected, searched in) and what differs
// between the cells of one row (the focused cell, the searched item), changed by the user's keys
// and clicks; after each, every shown cell changed under one lock of the grid. Both times the
// window shows, pixel for pixel, what a fresh layout and full paint of that state show.
TEST_F(TableViewPaintTest, RowWideInputsOfTheCellsLookChangedShowWhatAFreshFullPaintShows) {
  AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 140);
  AddColumn("Долгота"_a, 80);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetIncSearch(true);
  View->GetOptionsBehavior()->SetIncSearchItem(city);
  View->GetOptionsData()->SetEditing(false);
  FillTowns(8);
  Layout();
  View->GetSite()->SetFocus();
  Run();
  TcxCustomGridTableViewData* data = View->GetTableViewData();
  const auto clickCell = [&](Integer row, Integer cell, Boolean ctrl) {
    const TRect bounds = Row(row)->ExistingCell(cell)->GetBounds();
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{bounds.Left + 10, bounds.Top + 3});
    if (ctrl) orv::headless::KeyDown(VK_CONTROL);
    orv::headless::Click(p.X, p.Y);
    if (ctrl) orv::headless::KeyUp(VK_CONTROL);
  };
  // The first cell of a row focused, the row selected with it.
  clickCell(2, 0, false);
  Run();
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"the focus moved to the next cell of the row by a key", [] { orv::headless::PressKey(VK_RIGHT); }},
      {"the focus moved to another row by a key", [] { orv::headless::PressKey(VK_DOWN); }},
      {"rows selected with Shift and a key", [] { orv::headless::PressKey(VK_DOWN, true); }},
      {"another row added to the selection with Ctrl and a click", [&] { clickCell(6, 0, true); }},
      {"a selected row taken out of the selection with Ctrl and a click", [&] { clickCell(3, 2, true); }},
      {"a row clicked, the selection gone with it", [&] { clickCell(1, 1, false); }},
      {"an incremental search typed", [] { orv::headless::TypeUtf8("Бе"); }},
      {"a letter of the search taken back", [] { orv::headless::PressKey(VK_BACK); }},
      {"the incremental search ended", [] { orv::headless::PressKey(VK_ESCAPE); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectChangeShowsAFreshFullPaint(c.Change);
    Grid->BeginUpdate();
    for (Integer r = 0; r < data->GetRecordCount(); ++r)
      for (Integer i = 0; i < View->GetColumnCount(); ++i) data->RecordAt(r)->Invalidate(View->GetColumn(i));
    Grid->EndUpdate();
    Run();
    EXPECT_EQ(CountDifferingPixels(Capture(), FreshFullPaint()), 0);
  }
}

// A plain text cell's shown text is its stored value read in place; each thing that decides it,
// changed the way a program changes it under one lock of the grid, repaints the row as a fresh
// full paint shows it: the stored text rewritten with no notice (as long as it was) and the rows
// invalidated, a value set through the data controller, a data-text event assigned, the column's editor given a case conversion or a password echo.
TEST_F(TableViewPaintTest, EachInputOfAPlainTextCellsShownTextChangedShowsWhatAFreshFullPaintShows) {
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  AddColumn("Город"_a, 140);
  country->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsData()->SetEditing(false);
  FillTowns(6);
  Layout();
  Run();
  TcxCustomDataController* dc = View->GetDataController();
  TcxCustomGridTableViewData* data = View->GetTableViewData();
  auto* properties = static_cast<TcxCustomTextEditProperties*>(country->GetPropertiesObject());
  const auto shownText = [&](Integer row) {
    return static_cast<TcxCustomTextEditViewInfo*>(Row(row)->ExistingCell(0)->GetEditViewInfo())->ShownText;
  };
  const auto rowsInvalidatedUnderOneLock = [&](const std::function<void()>& change) {
    Grid->BeginUpdate();
    change();
    for (Integer r = 0; r < data->GetRecordCount(); ++r) data->RecordAt(r)->Invalidate(country);
    Grid->EndUpdate();
  };
  AnsiString mark;
  auto onDataText = [&](TcxCustomGridTableItem*, Integer recordIndex, AnsiString& text) {
    if (recordIndex == 2) text += mark;
  };
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    orv::AnsiLiteral Shown;  // what row 2 shows after the change
  };
  const TCase cases[] = {
      {"the stored text rewritten as long as it was, with no notice, and the rows invalidated",
       [&] {
         rowsInvalidatedUnderOneLock(
             [&] { dc->GetDataStorage()->StoreValue(2, dc->GetItemField(0)->GetValueDef(), Variant("Фрагция"_a)); });
       },
       "Фрагция"_a},
      {"a value set through the data controller",
       [&] { rowsInvalidatedUnderOneLock([&] { dc->SetValue(2, 0, Variant("Франкия"_a)); }); }, "Франкия"_a},
      {"a data-text event assigned",
       [&] {
         mark = " (!)"_a;
         rowsInvalidatedUnderOneLock([&] { country->SetOnGetDataText(TcxGridGetDataTextEvent::Callable(onDataText)); });
       },
       "Франкия (!)"_a},
      {"the data-text event taken away",
       [&] { rowsInvalidatedUnderOneLock([&] { country->SetOnGetDataText(TcxGridGetDataTextEvent()); }); }, "Франкия"_a},
      {"the editor's case conversion", [&] { rowsInvalidatedUnderOneLock([&] { properties->SetCharCase(ecUpperCase); }); },
       "ФРАНКИЯ"_a},
      {"the editor's password echo",
       [&] {
         rowsInvalidatedUnderOneLock([&] {
           properties->SetCharCase(ecNormal);
           properties->SetEchoMode(eemPassword);
         });
       },
       "*******"_a},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const orv::TSurface before = Capture();
    c.Change();
    Run();
    EXPECT_EQ(shownText(2), AnsiString(c.Shown));
    const orv::TSurface changed = Capture();
    EXPECT_GT(CountDifferingPixels(before, changed), 0);
    EXPECT_EQ(CountDifferingPixels(changed, FreshFullPaint()), 0);
  }
}

// Each thing a data cell's colours and font are resolved from, changed the way a user or a program
// changes it: a style's colour, a style given to a column, a style sheet put in place, the
// look-and-feel, rows selected by keys, the focus gone to another control, a content-style event
// answering anew, the rows sorted by a header click. Then a program repaints every shown row
// under one lock; the window shows, pixel for pixel, what a fresh layout and full paint show.
TEST_F(TableViewPaintTest, EachInputOfACellsStyleChangedShowsWhatAFreshFullPaintShows) {
  Form->SetBounds(0, 0, 660, 340);
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 140);
  AddColumn("Код"_a, 60);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsData()->SetEditing(false);
  TcxStyle* odd = MakeStyle(TColor(0xE0E0FF));
  View->GetStyles()->SetContentOdd(odd);
  FillTowns(8);
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(10, 310, 100, 21);
  Integer boldRecord = 3;
  TcxStyle* bold = BoldStyle();
  auto onStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord* record, TcxCustomGridTableItem* item,
                     TcxStyle*& style) {
    if (record->GetIndex() == boldRecord && item == country) style = bold;
  };
  Layout();
  View->GetSite()->SetFocus();
  View->GetTableController()->SetFocusedRecordIndex(1);
  Run();
  TcxCustomGridTableViewData* data = View->GetTableViewData();
  const auto screenAt = [&](TControl* control, const TPoint& p) { return control->ClientToScreen(p); };
  const auto repaintRowsUnderOneLock = [&] {
    Grid->BeginUpdate();
    for (Integer r = 0; r < data->GetRecordCount(); ++r) data->RecordAt(r)->Invalidate(nullptr);
    Grid->EndUpdate();
  };
  auto* sheet = new TcxGridTableViewStyleSheet(Form.get());
  sheet->GetStylesValue()->SetContentEven(MakeStyle(TColor(0xC0FFC0)));
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"a style's colour", [&] { odd->SetColor(TColor(0xFFE0E0)); }},
      {"a style given to a column", [&] { city->GetStyles()->SetContent(MakeStyle(TColor(0xC0FFFF))); }},
      {"a style sheet put in place", [&] { View->GetStyles()->SetStyleSheet(sheet); }},
      {"the look-and-feel", [&] { Grid->GetLookAndFeel()->SetKind(lfOffice11); }},
      {"rows selected by keys",
       [&] {
         orv::headless::PressKey(VK_DOWN, true);
         orv::headless::PressKey(VK_DOWN, true);
       }},
      {"a row selected by a program under a lock",
       [&] {
         Grid->BeginUpdate();
         View->GetDataController()->ChangeRowSelection(6, true);
         data->RecordAt(6)->Invalidate(nullptr);
         Grid->EndUpdate();
       }},
      {"the focus gone to another control",
       [&] {
         const TPoint p = screenAt(edit, TPoint{5, 5});
         orv::headless::Click(p.X, p.Y);
       }},
      {"a content-style event assigned",
       [&] { View->GetTableStyles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent::Callable(onStyle)); }},
      {"a content-style event answering anew", [&] { boldRecord = 5; }},
      {"the rows sorted by a header click",
       [&] {
         const TRect header = Header()->Item(city->GetVisibleIndex())->GetBounds();
         const TPoint p = screenAt(View->GetSite(), TPoint{header.Left + 10, (header.Top + header.Bottom) / 2});
         orv::headless::Click(p.X, p.Y);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const orv::TSurface before = Capture();
    c.Change();
    Run();
    repaintRowsUnderOneLock();
    Run();
    const orv::TSurface changed = Capture();
    EXPECT_GT(CountDifferingPixels(before, changed), 0);
    EXPECT_EQ(CountDifferingPixels(changed, FreshFullPaint()), 0);
  }
}

// A program that moves the focus more than once under one lock of the grid: after the unlock the
// last focused row shows the focus, as a fresh full paint shows it, and the focus-changed event
// tells the whole move once, from the first previous row to the last focused one.
TEST_F(TableViewPaintTest, FocusMovedTwiceUnderOneLockShowsOnTheLastFocusedRow) {
  AddColumn("Страна"_a, 150);
  AddColumn("Город"_a, 200);
  View->GetOptionsView()->SetIndicator(true);
  FillTowns(8);
  Layout();
  View->GetTableController()->SetFocusedRecordIndex(2);
  Run();
  std::vector<std::pair<Integer, Integer>> moves;
  auto onFocus = [&](TcxCustomGridTableView*, TcxCustomGridRecord* prev, TcxCustomGridRecord* focused, Boolean) {
    moves.push_back({prev ? prev->GetIndex() : -1, focused ? focused->GetIndex() : -1});
  };
  View->SetOnFocusedRecordChanged(TcxGridFocusedRecordChangedEvent::Callable(onFocus));
  Grid->BeginUpdate();
  View->GetTableController()->SetFocusedRecordIndex(3);
  View->GetTableController()->SetFocusedRecordIndex(4);
  Grid->EndUpdate();
  Run();
  EXPECT_EQ(moves, (std::vector<std::pair<Integer, Integer>>{{2, 4}}));
  const orv::TSurface changed = Capture();
  View->SizeChanged(false, false);
  View->GetSite()->Invalidate();
  Run();
  EXPECT_EQ(CountDifferingPixels(changed, Capture()), 0);
}

// A program that selects one row and then another through the data controller: both rows show
// selected, as a fresh full paint shows them, and so does the one left after the other is
// unselected again.
TEST_F(TableViewPaintTest, RowsSelectedOneAfterAnotherByTheProgramAllDrawSelected) {
  AddColumn("Страна"_a, 150);
  AddColumn("Город"_a, 200);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  FillTowns(8);
  Layout();
  TcxCustomDataController* dc = View->GetDataController();
  const auto showsAsAFreshFullPaint = [&] {
    const orv::TSurface shown = Capture();
    return CountDifferingPixels(shown, FreshFullPaint());
  };
  for (const auto& [row, select] : {std::pair{1, true}, std::pair{6, true}, std::pair{1, false}, std::pair{3, true}}) {
    SCOPED_TRACE((select ? "row selected: " : "row unselected: ") + std::to_string(row));
    dc->ChangeRowSelection(row, select);
    Run();
    EXPECT_EQ(showsAsAFreshFullPaint(), 0);
  }
}

// Whole records changed under one lock repaint their rows; a row's indicator cell joins only when
// what it shows changed (here the focus arrow leaving one row for another).
TEST_F(TableViewPaintTest, RecordsChangedUnderOneLockRepaintTheirIndicatorCellsOnlyWhenTheyChanged) {
  AddColumn("Страна"_a, 150);
  AddColumn("Город"_a, 200);
  View->GetOptionsView()->SetIndicator(true);
  FillTowns(6);
  Layout();
  View->GetTableController()->SetFocusedRecordIndex(0);
  Run();
  const HWND site = View->GetSite()->GetHandle();
  const TRect indicator = Row(2)->IndicatorItem()->GetBounds();
  const auto invalidatedUnderOneLock = [&](const auto& change) -> TRect {
    Grid->BeginUpdate();
    change();
    Grid->EndUpdate();
    TRect update{};
    if (!GetUpdateRect(site, &update, FALSE)) update = TRect{};
    Run();
    return update;
  };
  const TRect rows = invalidatedUnderOneLock([&] {
    View->GetTableViewData()->RecordAt(2)->Invalidate(nullptr);
    View->GetTableViewData()->RecordAt(3)->Invalidate(nullptr);
  });
  EXPECT_EQ(rows.Top, Row(2)->GetBounds().Top);
  EXPECT_EQ(rows.Bottom, Row(3)->GetBounds().Bottom);
  EXPECT_GE(rows.Left, indicator.Right) << "the indicator cells show what they showed";
  const TRect focused = invalidatedUnderOneLock([&] { View->GetTableController()->SetFocusedRecordIndex(2); });
  EXPECT_EQ(focused.Left, indicator.Left) << "the focus arrow moved";
}

// Typing into a cell puts its record into editing: the indicator shows the editing mark at once,
// as a fresh layout of the view shows it.
TEST_F(TableViewPaintTest, TypingIntoACellShowsTheEditingMarkInTheIndicator) {
  AddColumn("Страна"_a, 150);
  TcxGridColumn* city = AddColumn("Город"_a, 200);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsData()->SetEditing(true);
  FillTowns(5);
  Layout();
  View->GetTableController()->SetFocusedRecordIndex(2);
  View->GetTableController()->SetFocusedItem(city);
  View->GetSite()->SetFocus();
  Run();
  const orv::TSurface before = Capture();
  orv::headless::TypeUtf8("Т");
  Run();
  ASSERT_TRUE(View->GetTableViewData()->RecordAt(2)->IsEditing());
  const orv::TSurface typed = Capture();
  EXPECT_GT(CountDifferingPixels(before, typed), 0);
  View->SizeChanged(false, false);
  Run();
  EXPECT_EQ(CountDifferingPixels(typed, Capture()), 0);
}

// A row repainted under a lock keeps nothing of its old text layout that its new look changes:
// a bold font given to the row by the content-style event, and the narrower text area the
// focused row's edit buttons leave, both with texts cut by an ellipsis, paint as a fresh layout
// of the whole view paints them.
TEST_F(TableViewPaintTest, ARowRepaintedUnderALockLaysItsTextOutForItsNewLook) {
  AddColumn("Страна"_a, 40);
  TcxGridColumn* city = AddColumn("Город"_a, 60);
  city->SetPropertiesClass(TcxButtonEditProperties::StaticClass());
  View->GetOptionsView()->SetShowEditButtons(gsebForFocusedRecord);
  View->GetOptionsView()->SetCellEndEllipsis(true);
  FillTowns(5);
  View->GetDataController()->SetValue(2, 0, Variant("Российская Федерация"_a));
  View->GetDataController()->SetValue(2, 1, Variant("Санкт-Петербург"_a));
  Layout();
  Run();
  TcxStyle* bold = BoldStyle();
  Boolean boldRow = false;
  auto onStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord* record, TcxCustomGridTableItem*, TcxStyle*& style) {
    if (boldRow && record->GetIndex() == 2) style = bold;
  };
  View->GetTableStyles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent::Callable(onStyle));
  auto differing = [](const orv::TSurface& a, const orv::TSurface& b) {
    Integer n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) n += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF);
    return n;
  };
  auto freshLayout = [&] {
    View->SizeChanged(false, false);
    Run();
    return Capture();
  };
  const orv::TSurface before = Capture();
  // The row turns bold: only its record's change is queued.
  boldRow = true;
  Grid->BeginUpdate();
  View->GetTableViewData()->RecordAt(2)->Invalidate(nullptr);
  Grid->EndUpdate();
  Run();
  const orv::TSurface repainted = Capture();
  EXPECT_GT(differing(before, repainted), 0);
  EXPECT_EQ(differing(repainted, freshLayout()), 0);
  // The focus moves to the row: its town cell shows the edit button beside a shorter text.
  const orv::TSurface unfocused = Capture();
  View->GetTableController()->SetFocusedRecordIndex(2);
  Run();
  const orv::TSurface focused = Capture();
  EXPECT_GT(differing(unfocused, focused), 0);
  EXPECT_EQ(differing(focused, freshLayout()), 0);
}

// A link column draws its cells as links: underlined in the link colour; a selected row keeps
// the selection's text colour.
TEST_F(TableViewPaintTest, LinkCellsAreDrawnUnderlinedInTheLinkColour) {
  AddColumn("Страна"_a, 120);
  TcxGridColumn* site = AddColumn("Сайт"_a, 200);
  site->SetPropertiesClass(TcxHyperLinkEditProperties::StaticClass());
  auto* link = static_cast<TcxHyperLinkEditProperties*>(site->GetPropertiesObject());
  FillTowns(3);
  for (Integer r = 0; r < 3; ++r) View->GetDataController()->SetValue(r, 1, Variant(AnsiString("example.org/towns")));
  Layout();
  View->GetTableController()->SetFocusedRecordIndex(0);
  View->GetDataController()->ChangeRowSelection(0, true);
  Run();
  // The longest run of the colour along one line of the cell, and how many pixels have it.
  auto measure = [&](Integer row, COLORREF color, int& longest, int& count) {
    const orv::TSurface s = Capture();
    const TRect& b = Row(row)->Cell(site->GetVisibleIndex())->GetBounds();
    longest = count = 0;
    for (int y = b.Top; y < b.Bottom; ++y) {
      int run = 0;
      for (int x = b.Left; x < b.Right; ++x) {
        const std::uint32_t p = s.Pixel(x, y);
        const bool match = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == color;
        run = match ? run + 1 : 0;
        count += match ? 1 : 0;
        longest = std::max(longest, run);
      }
    }
  };
  int longest = 0, count = 0;
  measure(1, RGB(0, 0, 255), longest, count);
  EXPECT_GT(longest, 60) << "underlined in the default link colour";
  measure(0, RGB(0, 0, 255), longest, count);
  EXPECT_EQ(count, 0) << "the selected row keeps the selection's text colour";
  link->SetLinkColor(clRed);
  Run();
  measure(2, RGB(255, 0, 0), longest, count);
  EXPECT_GT(longest, 60);
}

// A window resized so that the rows area ends inside a row. Wherever the user scrolls from, by
// key or wheel, the row cut by the bottom edge is drawn, as a fresh full paint draws it; from
// the end of the list the rows move down and a row comes into view under the last whole one.
TEST_F(TableViewPaintTest, ScrollingByKeysAndWheelDrawsThePartlyVisibleRowAtTheBottom) {
  AddColumn("Страна"_a, 120);
  AddColumn("Город"_a, 140);
  AddColumn("Код"_a, 60);
  View->GetOptionsView()->SetIndicator(true);
  FillTowns(30);
  Grid->SetBounds(0, 0, 560, 260);
  Layout();
  struct TCase {
    const char* Name;
    Boolean FromEnd;
    int Key;        // 0: a wheel notch
    int WheelDelta;
    int Steps;
  };
  const TCase cases[] = {
      {"Down from the first record", false, VK_DOWN, 0, 20},
      {"Up from the last record", true, VK_UP, 0, 20},
      {"PageDown from the first record", false, VK_NEXT, 0, 2},
      {"PageUp from the last record", true, VK_PRIOR, 0, 2},
      {"wheel towards the user from the top", false, 0, -WHEEL_DELTA, 5},
      {"wheel away from the user from the end", true, 0, WHEEL_DELTA, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    View->GetSite()->SetFocus();
    orv::headless::PressKey(c.FromEnd ? VK_END : VK_HOME, false, true);
    Run();
    ASSERT_EQ(View->GetTableController()->GetFocusedRecordIndex(), c.FromEnd ? 29 : 0);
    const Integer firstTop = View->GetTableController()->GetTopRecordIndex();
    const TPoint inRows = View->GetSite()->ClientToScreen(TPoint{100, Row(0)->GetBounds().Top + 5});
    orv::headless::MouseMove(inRows.X, inRows.Y);
    int cutRowScrolls = 0;
    for (int step = 0; step < c.Steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step + 1));
      const Integer top = View->GetTableController()->GetTopRecordIndex();
      if (c.Key)
        orv::headless::PressKey(c.Key);
      else
        orv::headless::Wheel(c.WheelDelta);
      Run();
      if (View->GetTableController()->GetTopRecordIndex() == top) continue;
      if (Rows()->PartVisibleCount() > Rows()->GetVisibleCount()) ++cutRowScrolls;
      const orv::TSurface scrolled = Capture();
      EXPECT_EQ(CountDifferingPixels(scrolled, FreshFullPaint()), 0)
          << "top record " << View->GetTableController()->GetTopRecordIndex();
    }
    EXPECT_NE(View->GetTableController()->GetTopRecordIndex(), firstTop) << "the rows scrolled";
    EXPECT_GT(cutRowScrolls, 0) << "a scroll left a row cut by the bottom edge";
  }
}

// Group rows are taller than town rows: scrolling up from the end of a grouped list brings them
// in at the top and pushes the rows under them past the bottom of the rows area. What the user
// sees and reaches stays what a fresh layout gives: the window, the counts of whole and cut rows
// that the keys and the scroll bar go by, and a click on the footer under the rows, which focuses
// no record.
TEST_F(TableViewPaintTest, TallerGroupRowsScrolledInLeaveTheViewAsAFreshLayoutShowsIt) {
  ConfigureAsApplication();
  FillTowns(30);
  View->GetColumn(0)->SetGroupIndex(0);
  View->GetOptionsView()->SetFooter(true);
  View->GetDataController()->GetGroups()->FullExpand();
  Integer pushedOut = 0;
  for (Integer height : {183, 189, 195, 201}) {
    SCOPED_TRACE("grid height " + std::to_string(height));
    Grid->SetBounds(0, 0, 560, height);
    Layout();
    View->GetSite()->SetFocus();
    orv::headless::PressKey(VK_END, false, true);
    Run();
    const TPoint inRows = View->GetSite()->ClientToScreen(TPoint{100, Rows()->ContentBounds().Top + 5});
    for (int step = 0; step < 8; ++step) {
      SCOPED_TRACE("wheel notch " + std::to_string(step + 1));
      orv::headless::MouseMove(inRows.X, inRows.Y);
      orv::headless::Wheel(WHEEL_DELTA);
      Run();
      const Integer bottom = Rows()->ContentBounds().Bottom;
      for (Integer i = 0; i < Rows()->Count(); ++i)
        if (Rows()->ExistingItem(i) && Rows()->ExistingItem(i)->GetBounds().Top >= bottom) ++pushedOut;
      const Integer focused = View->GetTableController()->GetFocusedRecordIndex();
      const TPoint onFooter = View->GetSite()->ClientToScreen(TPoint{200, bottom + 3});
      orv::headless::MouseMove(onFooter.X, onFooter.Y);
      orv::headless::Click(onFooter.X, onFooter.Y);
      Run();
      EXPECT_EQ(View->GetTableController()->GetFocusedRecordIndex(), focused);
      const orv::TSurface scrolled = Capture();
      const Integer visible = Rows()->GetVisibleCount();
      const Integer partVisible = Rows()->PartVisibleCount();
      View->SizeChanged(false, false);
      View->GetSite()->Invalidate();
      Run();
      EXPECT_EQ(CountDifferingPixels(scrolled, Capture()), 0);
      EXPECT_EQ(visible, Rows()->GetVisibleCount());
      EXPECT_EQ(partVisible, Rows()->PartVisibleCount());
    }
  }
  EXPECT_GT(pushedOut, 0) << "a scroll pushed rows past the bottom of the rows area";
}

// Up from the first record focuses the new-item row above it, Down leaves it again: each time
// both rows show their new looks.
TEST_F(TableViewPaintTest, TheFocusMovedIntoAndOutOfTheNewItemRowShowsWhatAFreshFullPaintShows) {
  AddColumn("Страна"_a, 150);
  AddColumn("Город"_a, 200);
  View->GetOptionsView()->SetIndicator(true);
  View->GetNewItemRow()->SetVisible(true);
  FillTowns(8);
  Layout();
  View->GetSite()->SetFocus();
  View->GetTableController()->SetFocusedRecordIndex(0);
  Run();
  for (const int key : {VK_UP, VK_DOWN}) {
    SCOPED_TRACE(key == VK_UP ? "Up into the new-item row" : "Down out of it");
    orv::headless::PressKey(key);
    Run();
    const orv::TSurface shown = Capture();
    EXPECT_EQ(CountDifferingPixels(shown, FreshFullPaint()), 0);
  }
  EXPECT_EQ(View->GetDataController()->GetFocusedRecordIndex(), 0);
}

// A radio group column draws each cell's items itself: the item the value matches is drawn
// checked, the others as in a cell whose value matches none.
TEST_F(TableViewPaintTest, RadioGroupCellsDrawTheItemOfTheirValueChecked) {
  AddColumn("Страна"_a, 150);
  TcxGridColumn* side = AddColumn("Сторона"_a, 200);
  side->SetPropertiesClass(TcxRadioGroupProperties::StaticClass());
  auto* radio = static_cast<TcxRadioGroupProperties*>(side->GetPropertiesObject());
  radio->SetColumns(2);
  radio->GetRadioItems()->Add()->SetCaption("West");
  radio->GetRadioItems()->Add()->SetCaption("East");
  FillTowns(5);
  // Row 0 holds the focus; rows 1 and 3, and rows 2 and 4, share their background.
  const char* values[] = {"West", "West", "East", "North", "North"};
  for (Integer r = 0; r < 5; ++r) View->GetDataController()->SetValue(r, 1, Variant(AnsiString(values[r])));
  Layout();
  const orv::TSurface surface = Capture();
  // The pixels of the left (first item) or right (second item) half of a row's cell.
  auto half = [&](Integer row, bool left) {
    const TRect& cell = Row(row)->ExistingCell(1)->GetBounds();
    const Integer middle = (cell.Left + cell.Right) / 2;
    std::vector<uint32_t> pixels;
    for (Integer y = cell.Top + 1; y < cell.Bottom - 1; ++y)
      for (Integer x = left ? cell.Left + 1 : middle; x < (left ? middle : cell.Right - 1); ++x)
        pixels.push_back(surface.Pixel(x, y) & 0xFFFFFF);
    return pixels;
  };
  EXPECT_NE(half(1, true), half(3, true)) << "West checked";
  EXPECT_EQ(half(1, false), half(3, false)) << "East unchecked beside West";
  EXPECT_EQ(half(2, true), half(4, true)) << "West unchecked beside East";
  EXPECT_NE(half(2, false), half(4, false)) << "East checked";
  std::set<uint32_t> colours;
  for (const uint32_t c : half(3, true)) colours.insert(c);
  EXPECT_GE(colours.size(), 3u) << "a glyph and a caption on the background";
}


// Columns wider than the view scrolled sideways by the arrow keys: the header, rows and footer
// move by copying pixels and the strip they uncover is painted, so each step shows what a fresh
// layout and full paint show.
TEST_F(TableViewPaintTest, ScrollingSidewaysByKeysShowsWhatAFreshFullPaintShows) {
  for (const char* caption : {"Страна", "Город", "Долгота", "Широта", "Население"})
    AddColumn(AnsiString(caption), 170);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsView()->SetFooter(true);
  View->GetOptionsSelection()->SetCellSelect(false);
  View->GetOptionsData()->SetEditing(false);
  FillTowns(8);
  Layout();
  View->GetSite()->SetFocus();
  Run();
  auto* ctrl = static_cast<TcxGridTableController*>(View->GetController());
  for (int key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}) {
    SCOPED_TRACE(key);
    const Integer leftPos = ctrl->GetLeftPos();
    ExpectChangeShowsAFreshFullPaint([key] { orv::headless::PressKey(key); });
    EXPECT_EQ(ctrl->GetLeftPos(), leftPos + (key == VK_RIGHT ? 10 : -10));
  }
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// Beside the group footer under the last row of a group, the group's indent keeps the group
// colour down to the row separator: the footer closes the group, so no grid line is drawn above
// the separator there.
TEST_F(TableViewPaintTest, AnIndentBesideAGroupFooterKeepsTheGroupColourDownToTheSeparator) {
  Grid->GetLookAndFeel()->SetKind(lfStandard);
  Grid->GetLookAndFeel()->SetNativeStyle(false);
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 160);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsView()->SetGridLines(glBoth);
  View->GetOptionsView()->SetRowSeparatorWidth(4);
  View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
  View->GetStyles()->SetGroup(MakeStyle(clYellow));
  FillTowns(10);
  country->SetGroupIndex(0);
  city->GetSummary()->SetGroupFooterKind(skCount);
  View->GetDataController()->GetGroups()->FullExpand();
  Grid->SetBounds(0, 0, 400, 300);
  Layout();
  TcxCustomGridRowViewInfo* lastOfGroup = nullptr;
  for (Integer i = 0; i < Rows()->Count() && !lastOfGroup; ++i) {
    auto* row = dynamic_cast<TcxCustomGridRowViewInfo*>(Rows()->ExistingItem(i));
    if (row && row->GetGridRecord()->GetIsData() && row->FootersViewInfo()) lastOfGroup = row;
  }
  ASSERT_NE(lastOfGroup, nullptr);
  TRect indent;
  lastOfGroup->GetLevelIndentBounds(0, indent);
  const orv::TSurface shot = Capture();
  const Integer x = indent.Left + 2;
  auto at = [&](Integer y) { return orv::PixelToColor(shot.Pixel(x, y)) & 0xFFFFFF; };
  TRect separator;
  lastOfGroup->GetSeparatorBounds(separator);
  ASSERT_LE(separator.Left, x) << "the separator runs under the ending group's indent";
  for (Integer y = indent.Top; y < separator.Top; ++y) EXPECT_EQ(at(y), ColorToRGB(clYellow)) << "y " << y;
  for (Integer y = separator.Top; y < separator.Bottom; ++y) EXPECT_EQ(at(y), ColorToRGB(lastOfGroup->GetSeparatorColor())) << "y " << y;
}


// Where only the focused row shows edit buttons, a height handler may make the focused row taller
// than the others: a key or a click that moves the focus lays the rows out again, so the row left
// takes its own height back and the new one grows, as a fresh layout shows them.
TEST_F(TableViewPaintTest, AFocusMoveLaysOutRowsWhoseHeightFollowsTheFocusWhereTheFocusedRowShowsEditButtons) {
  AddColumn("Страна"_a, 100);
  TcxGridColumn* city = AddColumn("Город"_a, 140);
  city->SetPropertiesClass(TcxButtonEditProperties::StaticClass());
  View->GetOptionsView()->SetShowEditButtons(gsebForFocusedRecord);
  View->GetOptionsData()->SetEditing(false);
  auto onHeight = [](TcxCustomGridTableView*, TcxCustomGridRecord* record, TcxCustomGridTableItem*,
                     TcxGridTableDataCellViewInfo*, Integer& height) {
    if (record && record->GetFocused()) height = 40;
  };
  View->SetOnGetCellHeight(TcxGridGetCellHeightEvent::Callable(onHeight));
  FillTowns(5);
  Layout();
  View->GetSite()->SetFocus();
  View->GetTableController()->SetFocusedRecordIndex(0);
  FreshFullPaint();
  const Integer tall = Row(0)->GetBounds().Height();
  const Integer plain = Row(1)->GetBounds().Height();
  ASSERT_GT(tall, plain);
  SCOPED_TRACE("Down");
  ExpectChangeShowsAFreshFullPaint([&] { orv::headless::PressKey(VK_DOWN); });
  EXPECT_EQ(Row(0)->GetBounds().Height(), plain);
  EXPECT_EQ(Row(1)->GetBounds().Height(), tall);
  SCOPED_TRACE("a click on the fourth row");
  const TRect row = Row(3)->GetBounds();
  const TPoint p = View->GetSite()->ClientToScreen(TPoint{row.Left + 30, (row.Top + row.Bottom) / 2});
  ExpectChangeShowsAFreshFullPaint([&] { orv::headless::Click(p.X, p.Y); });
  EXPECT_EQ(View->GetTableController()->GetFocusedRecordIndex(), 3);
  EXPECT_EQ(Row(1)->GetBounds().Height(), plain);
  EXPECT_EQ(Row(3)->GetBounds().Height(), tall);
}

}  // namespace
}  // namespace grid_table_view_test
