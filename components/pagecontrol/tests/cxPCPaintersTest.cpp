// The tab painters: the shared drawing routines, the sizes each style gives, and one golden
// image per style (classic system colours, the test font).
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/tests/PaintFixture.h"
#include "components/pagecontrol/tests/PCFixture.h"

using namespace pc_test;

namespace {

COLORREF Pixel(TWinControl* c, int x, int y) {
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  return orv::PixelToColor(surface.Pixel(x, y));
}

// The pixels where two captures of one control differ.
int DifferingPixels(const orv::TSurface& a, const orv::TSurface& b) {
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) differing += a.Pixel(x, y) != b.Pixel(x, y);
  return differing;
}

}  // namespace

// ---- Drawing utilities ----

TEST(PCPainterUtilitiesTest, DrawRectLinesMovesEachSideInwards) {
  paint_test::TPaintDC dc(12, 12);
  TcxCanvas canvas(dc.Dc);
  TRect r{0, 0, 10, 10};
  DrawRectLines(&canvas, r, {0, 1, 2, 3}, {clRed, clLime, clBlue, clBlack}, true);
  EXPECT_EQ(r, Rect(1, 1, 9, 9));
  EXPECT_TRUE(dc.Art({0, 0, 10, 10},
                     "RGGGGGGGGG\n"
                     "R........B\n"
                     "R........B\n"
                     "R........B\n"
                     "R........B\n"
                     "R........B\n"
                     "R........B\n"
                     "R........B\n"
                     "R........B\n"
                     "RKKKKKKKKB\n",
                     {{'R', 0x0000FF}, {'G', 0x00FF00}, {'B', 0xFF0000}, {'K', 0x000000}, {'.', 0xFFFFFF}}));
  // Only the inside stays paintable.
  canvas.FillRectWithColor({0, 0, 12, 12}, clYellow);
  EXPECT_EQ(dc.At(0, 5), COLORREF(0x0000FF));
  EXPECT_EQ(dc.At(5, 5), COLORREF(0x00FFFF));
  EXPECT_EQ(dc.At(10, 10), COLORREF(0x00FFFF));
}

TEST(PCPainterUtilitiesTest, HueSaturationValue) {
  struct TCase {
    TColor Color;
    double H, S, V;
  };
  const TCase cases[] = {{TColor(RGB(255, 0, 0)), 0, 100, 100},
                         {TColor(RGB(0, 0, 255)), 240, 100, 100},
                         {TColor(RGB(128, 128, 128)), 0, 0, 128 * 100.0 / 255},
                         {TColor(RGB(255, 0, 255)), 300, 100, 100}};
  for (const TCase& k : cases) {
    double h, s, v;
    ColorToHSV(k.Color, h, s, v);
    EXPECT_DOUBLE_EQ(h, k.H);
    EXPECT_DOUBLE_EQ(s, k.S);
    EXPECT_DOUBLE_EQ(v, k.V);
  }
  EXPECT_EQ(HSVToColor(0, 0, 100), TColor(RGB(255, 255, 255)));
  EXPECT_EQ(HSVToColor(0, 0, 50), TColor(RGB(127, 127, 127)));
  EXPECT_EQ(HSVToColor(120, 100, 100), TColor(RGB(0, 255, 0)));
  // Value 90 raised by 20 percent stops at 100.
  double h, s, v;
  ColorToHSV(BrightenColor(HSVToColor(200, 50, 90), 20), h, s, v);
  EXPECT_NEAR(v, 100, 0.5);
  EXPECT_EQ(BrightenColor(TColor(RGB(0, 0, 0)), 50), TColor(RGB(0, 0, 0)));
  EXPECT_EQ(BrightenColor(TColor(RGB(255, 255, 255)), 50), TColor(RGB(255, 255, 255)));
}

TEST(PCPainterUtilitiesTest, FigureRegionMovesOneGroupOfSegments) {
  // A 10 x 10 square: left edge up, top edge right, right edge down.
  const TPoints points{{0, 9}, {0, 0}, {9, 0}, {9, 9}};
  const TLinePositions positions{lpL, lpT, lpR};
  std::unique_ptr<TcxRegion, orv::FreeDeleter> left(CreateFigureRegion(points, positions, true));
  std::unique_ptr<TcxRegion, orv::FreeDeleter> right(CreateFigureRegion(points, positions, false));
  // The left group moves the left edge right and the top edge down.
  EXPECT_FALSE(left->PtInRegion(0, 5));
  EXPECT_TRUE(left->PtInRegion(1, 5));
  EXPECT_TRUE(right->PtInRegion(0, 5));
  EXPECT_TRUE(right->PtInRegion(9, 5));
}

// ---- Sizes by style ----

TEST_F(PCTest, TabSizesFollowTheStyle) {
  auto* c = Add(0, 0, 289, 193);
  AddTabs(c, {"abcde", "abcdefgh"});  // 30 and 48 pixels of text
  struct TCase {
    TcxPCStyleID Style;
    Integer Height, Width0, Width1;
  };
  const TCase cases[] = {{1, 18, 42, 60}, {2, 20, 42, 60}, {3, 20, 42, 60},
                         {5, 17, 39, 57}, {6, 17, 39, 57}, {8, 17, 39, 57}, {7, 18, 42, 60}};
  for (const TCase& k : cases) {
    c->SetStyle(k.Style);
    EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), k.Height) << k.Style;
    EXPECT_EQ(c->GetTabs()->GetTab(0)->GetNormalWidth(), k.Width0) << k.Style;
    EXPECT_EQ(c->GetTabs()->GetTab(1)->GetNormalWidth(), k.Width1) << k.Style;
  }
  c->SetStyle(1);
  c->SetTabWidth(100);
  EXPECT_EQ(c->GetTabs()->GetTab(0)->GetNormalWidth(), 100);
  c->SetTabHeight(10);
  EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), 18);
  c->SetTabHeight(30);
  EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), 30);
}

TEST_F(PCTest, Office11WithoutTabsIsOneGradient) {
  auto* c = Add(10, 10, 100, 60);
  c->SetStyle(8);
  Show();
  EXPECT_EQ(Pixel(c, 50, 0), COLORREF(ColorToRGB(Office11BackgroundColor1)));
  EXPECT_EQ(Pixel(c, 50, 59), COLORREF(ColorToRGB(Office11BackgroundColor2)));
  c->SetOptions(cxPCDefaultOptions - TcxPCOptions{pcoGradient});
  Run();
  const COLORREF mix = ColorToRGB(BlendColors(Office11BackgroundColor1, Office11BackgroundColor2, 50));
  EXPECT_EQ(Pixel(c, 50, 0), mix);
  EXPECT_EQ(Pixel(c, 50, 59), mix);
  c->SetShowFrame(true);
  Run();
  EXPECT_EQ(Pixel(c, 0, 30), COLORREF(ColorToRGB(Office11HighlightColor)));
  EXPECT_EQ(Pixel(c, 1, 30), mix);
}

// Office11 gradients run across the strip's direction: left to right for tabs on the left or
// right, the page's gradient too.
TEST_F(PCTest, Office11PageGradientRunsLeftToRightBesideLeftOrRightTabs) {
  for (TcxTabPosition position : {tpLeft, tpRight}) {
    SCOPED_TRACE(int(position));
    auto* c = Add(10, 10, 100, 60);
    c->SetStyle(8);
    c->SetTabPosition(position);
    Show();
    EXPECT_EQ(Pixel(c, 0, 30), COLORREF(ColorToRGB(Office11BackgroundColor1)));
    EXPECT_EQ(Pixel(c, 99, 30), COLORREF(ColorToRGB(Office11BackgroundColor2)));
    EXPECT_EQ(Pixel(c, 50, 0), Pixel(c, 50, 59));
    c->Free();
  }
}

TEST_F(PCTest, ExtraFlatLinesBetweenRowAndPage) {
  auto* c = Add(10, 10, 200, 80);
  c->SetStyle(5);
  AddTabs(c, {"One", "Two"});
  Show();
  const TRect second = TabRect(c, 1);
  const Integer x = second.Left + 5;
  EXPECT_EQ(second.Bottom, 17);
  EXPECT_EQ(Pixel(c, x, 17), COLORREF(0xFFFFFF));
  EXPECT_EQ(Pixel(c, x, 18), COLORREF(ColorToRGB(clBtnFace)));
  EXPECT_EQ(Pixel(c, x, 19), COLORREF(ColorToRGB(clBtnFace)));
}

// ---- One golden image per style ----

class PCStyleGoldenTest : public PCTest, public ::testing::WithParamInterface<TcxPCStyleID> {};

TEST_P(PCStyleGoldenTest, Paints) {
  auto* c = Add(10, 10, 240, 90);
  c->SetStyle(GetParam());
  AddTabs(c, {"One", "Two", "Three", "Off"});
  c->GetTabs()->GetTab(3)->SetEnabled(false);
  c->SetTabIndex(1);
  c->SetShowFrame(true);
  Show();
  EXPECT_TRUE(Golden(c, "style-" + std::to_string(GetParam()) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Styles, PCStyleGoldenTest, ::testing::Values(1, 2, 3, 5, 6, 7, 8, 9, 10));

TEST_F(PCTest, GoldenVerticalCaptionsAndNavigator) {
  auto* left = Add(10, 10, 120, 150);
  left->SetStyle(1);
  left->SetTabPosition(tpLeft);
  AddTabs(left, {"One", "Two", "Three"});
  auto* scrolled = Add(140, 10, 200, 60);
  scrolled->SetStyle(6);
  scrolled->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoGoDialog, pcoCloseButton});
  AddTabs(scrolled, {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"});
  auto* bottom = Add(140, 80, 200, 80);
  bottom->SetStyle(8);
  bottom->SetTabPosition(tpBottom);
  AddTabs(bottom, {"One", "Two", "Three"});
  bottom->SetTabIndex(2);
  Show();
  EXPECT_TRUE(Golden(left, "tabs-left.png"));
  EXPECT_TRUE(Golden(scrolled, "ultraflat-navigator.png"));
  EXPECT_TRUE(Golden(bottom, "office11-bottom.png"));
}

TEST_F(PCTest, SlantedTabsKeepTheirHeightFromLayoutToLayout) {
  auto* c = Add(10, 10, 240, 90);
  c->SetStyle(9);
  AddTabs(c, {"One", "Two"});
  const Integer height = c->GetTabs()->GetTabNormalHeight();
  const Integer cut = static_cast<TcxPCSlantedPainter*>(c->GetPainter())->GetCutValue();
  c->RequestLayout();
  c->RequestLayout();
  EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), height);
  EXPECT_EQ(static_cast<TcxPCSlantedPainter*>(c->GetPainter())->GetCutValue(), cut);
  EXPECT_EQ(cut, height - 1);
  // Without slant positions: vertical ends with small cut corners, an extra width of 8.
  c->GetTabSlants()->SetPositions({});
  EXPECT_EQ(static_cast<TcxPCSlantedPainter*>(c->GetPainter())->GetMinTabExtraWidth(), 8);
  c->SetRotate(true);
  EXPECT_EQ(static_cast<TcxPCSlantedPainter*>(c->GetPainter())->GetMinTabExtraWidth(), 0);
}

// Turned tabs keep their thickness too: with the slant kind the cut follows the tab height, so it
// may not widen the caption's margins across, or every layout would be wider than the one before.
// With cut corners the cut is a fixed 6 pixels and widens the margins across the caption.
TEST_F(PCTest, SlantedTabsKeepTheirHeightWhenRotatedAndResized) {
  auto* c = Add(10, 10, 240, 200);
  c->SetStyle(9);
  AddTabs(c, {"One", "Two"});
  Show();
  c->SetRotate(true);
  const Integer height = c->GetTabs()->GetTabNormalHeight();
  c->SetBounds(10, 10, 250, 200);
  c->SetBounds(10, 10, 260, 210);
  EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), height);
  const Integer text = c->GetTabs()->GetTabNormalHeight() - 4;  // caption height and margins 3 and 1
  c->GetTabSlants()->SetKind(skCutCorner);
  c->SetBounds(10, 10, 250, 200);
  EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), text + 6 + 3 + 6 + 1);
  c->SetRotate(false);
  c->SetBounds(10, 10, 260, 210);
  EXPECT_EQ(c->GetTabs()->GetTabNormalHeight(), text + 6 + 4 + 1);
}

TEST_F(PCTest, GoldenMultiLineAndOtherSides) {
  auto makeRows = [&](Integer x, Integer y, TcxPCStyleID style, TcxTabPosition position) {
    auto* c = Add(x, y, 180, 110);
    c->SetStyle(style);
    c->SetTabPosition(position);
    c->SetMultiLine(true);
    AddTabs(c, {"One", "Two", "Three", "Four", "Five", "Six", "Seven"});
    c->SetTabIndex(1);
    return c;
  };
  auto* tabs = makeRows(5, 5, 1, tpTop);
  auto* office = makeRows(195, 5, 8, tpTop);
  auto* extraFlat = makeRows(5, 125, 5, tpBottom);
  auto* slanted = Add(195, 125, 180, 110);
  slanted->SetStyle(9);
  slanted->SetTabPosition(tpRight);
  AddTabs(slanted, {"One", "Two", "Three"});
  slanted->SetTabIndex(1);
  Show();
  EXPECT_EQ(tabs->GetRowCount(), 2);
  EXPECT_TRUE(Golden(tabs, "multiline-tabs.png"));
  EXPECT_TRUE(Golden(office, "multiline-office11.png"));
  EXPECT_TRUE(Golden(extraFlat, "multiline-extraflat-bottom.png"));
  EXPECT_TRUE(Golden(slanted, "slanted-right.png"));
}

namespace {

// A bound visual-styles library whose themes all open; it draws nothing itself.
HTHEME OpenAnyPCTheme(HANDLE, const char16_t*) { return HTHEME(1); }
HRESULT ClosePCTheme(HTHEME) { return S_OK; }
BOOL PCThemeActive() { return 1; }

std::vector<orv::TPixel> PCPixels(TWinControl* c) {
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  std::vector<orv::TPixel> pixels;
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x) pixels.push_back(surface.Pixel(x, y));
  return pixels;
}

}  // namespace

TEST_F(PCTest, TheTabsStyleDrawsAsClassicAlsoWithAVisualStylesLibraryBound) {
  // The Tabs style has no themed drawing: with a library bound it must still lay out and draw
  // its captions the classic way, not as for a themed tab picture that nothing fills.
  auto draw = [this] {
    auto* c = Add(10, 10, 240, 90);
    c->GetLookAndFeel()->SetNativeStyle(true);
    c->SetStyle(1);
    c->SetFocusable(false);  // no focus frame, which only one of the two would get
    AddTabs(c, {"One", "Two", "Three"});
    c->SetTabIndex(1);
    Show();
    Run();
    EXPECT_NE(dynamic_cast<TcxPCTabsPainter*>(c->GetPainter()), nullptr);
    EXPECT_FALSE(c->GetPainter()->IsNativePainting());
    std::vector<orv::TPixel> pixels = PCPixels(c);
    orv::Free(c);
    return pixels;
  };
  const std::vector<orv::TPixel> classic = draw();
  orv::TThemeLibrary library;
  library.OpenThemeData = OpenAnyPCTheme;
  library.CloseThemeData = ClosePCTheme;
  library.IsThemeActive = PCThemeActive;
  orv::BindThemeLibrary(&library);
  const std::vector<orv::TPixel> bound = draw();
  orv::BindThemeLibrary(nullptr);
  EXPECT_TRUE(bound == classic) << "the tabs drew differently with a visual-styles library bound";
}

namespace {

// A bound visual-styles library showing the stock theme in the colour scheme named here.
std::u16string gPCThemeColorName;
HRESULT StockPCThemeName(char16_t* file, int, char16_t* color, int, char16_t*, int) {
  std::u16string(u"C:\\Themes\\Luna.msstyles").copy(file, 1000);
  const std::size_t n = gPCThemeColorName.copy(color, 1000);
  color[n] = u'\0';
  return S_OK;
}

// What the system does when the user picks another colour scheme: it sets its colours and tells
// every top-level window (WM_SYSCOLORCHANGE), then repaints them.
void ApplySystemColourScheme() {
  const INT element = COLOR_BTNFACE;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  SetSysColors(1, &element, &face);
}

}  // namespace

// The OneNote tabs' edges follow the system colour scheme: blue, then olive, then the classic
// look once the visual styles are gone, each on the system's own colour broadcast.
TEST_F(PCTest, OneNoteTabsTakeTheColourSchemeOfAPaletteChange) {
  auto* c = Add(10, 10, 240, 90);
  c->SetStyle(10);
  AddTabs(c, {"One", "Two"});
  Show();
  auto count = [&](COLORREF color) {
    const std::vector<orv::TPixel> pixels = PCPixels(c);
    return std::count_if(pixels.begin(), pixels.end(), [&](orv::TPixel p) { return orv::PixelToColor(p) == color; });
  };
  const COLORREF blue = RGB(59, 97, 156), olive = RGB(96, 128, 88);
  EXPECT_EQ(OneNoteSchemeColor(1), clBtnShadow);
  EXPECT_EQ(count(blue), 0);

  orv::TThemeLibrary library;
  library.OpenThemeData = OpenAnyPCTheme;
  library.CloseThemeData = ClosePCTheme;
  library.IsThemeActive = PCThemeActive;
  library.GetCurrentThemeName = StockPCThemeName;
  gPCThemeColorName = u"NormalColor";
  orv::BindThemeLibrary(&library);
  ApplySystemColourScheme();
  Run();
  EXPECT_EQ(ColorToRGB(OneNoteSchemeColor(1)), blue);
  EXPECT_GT(count(blue), 0) << "the border is drawn in the blue scheme's colour";

  gPCThemeColorName = u"HomeStead";
  ApplySystemColourScheme();
  Run();
  EXPECT_EQ(ColorToRGB(OneNoteSchemeColor(1)), olive);
  EXPECT_EQ(count(blue), 0);
  EXPECT_GT(count(olive), 0) << "the border is drawn in the olive scheme's colour";

  orv::BindThemeLibrary(nullptr);
  ApplySystemColourScheme();
  Run();
  EXPECT_EQ(OneNoteSchemeColor(1), clBtnShadow);
  EXPECT_EQ(count(olive), 0);
}

// Rotated flat buttons are separated from the button of the next row that starts where they do.
TEST_F(PCTest, GoldenRotatedFlatButtonsInRows) {
  auto* c = Add(10, 10, 100, 200);
  c->SetStyle(3);
  c->SetRotate(true);
  c->SetMultiLine(true);
  AddTabs(c, {"One", "Two", "Three", "Four", "Five", "Six"});
  c->SetTabIndex(1);
  Show();
  ASSERT_EQ(c->GetRowCount(), 2);
  EXPECT_TRUE(Golden(c, "flatbuttons-rotated-rows.png"));
}

namespace {

// The across extent of one visible row of tabs (top and bottom edge of a top strip's row).
struct TRowSpan {
  Integer Top = -1, Bottom = -1, End = 0;  // End: the right edge of the row's last tab
};

TRowSpan RowSpan(TcxCustomTabControl* c, Integer visibleRow) {
  TRowSpan span;
  for (Integer i = 0; i < c->GetTabs()->GetCount(); ++i) {
    TcxTab* tab = c->GetTabs()->GetTab(i);
    if (!tab->GetVisible() || tab->GetVisibleRow() != visibleRow) continue;
    const TRect r = tab->GetNormalRect();
    span.Top = r.Top;
    span.Bottom = r.Bottom;
    span.End = std::max(span.End, r.Right);
  }
  return span;
}

TcxTabControl* AddSlantedRows(TcxTabControl* c, TcxPCStyleID style, TcxTabSlantPositions slants,
                              Boolean raggedRight) {
  c->SetStyle(style);
  c->SetMultiLine(true);
  c->SetRaggedRight(raggedRight);
  c->GetTabSlants()->SetPositions(slants);
  for (const char* caption : {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"})
    c->GetTabs()->Add(caption);
  c->SetTabIndex(1);
  return c;
}

}  // namespace

// Rows of slanted tabs on top: the row that meets the page is painted first and keeps its slant
// open; the rows behind it stand as one block, each on a base line, closed by a line across the
// row on every slanted end. A base line runs the whole control width for the first and last row
// painted and for a row reaching a slanted end of the strip, otherwise under the row's own tabs.
TEST_F(PCTest, SlantedRowsBehindTheFirstFormABlockOnTheirBaseLines) {
  struct TCase {
    const char* Name;
    TcxTabSlantPositions Slants;
    Boolean RaggedRight;
    Boolean WallOnTheLeft;         // a line across the rows behind the first at the left edge
    Boolean MiddleLineToTheRight;  // ragged rows: the middle row's base line reaches the right edge
  };
  const TCase cases[] = {
      {"left slants, rows filled", {spLeft}, false, true, true},
      {"left slants, ragged rows", {spLeft}, true, true, true},
      {"no slants, ragged rows", {}, true, false, false},
  };
  const COLORREF border = ColorToRGB(clBtnShadow);
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    auto* c = AddSlantedRows(Add(10, 10, 150, 140), 9, k.Slants, k.RaggedRight);
    Show();
    ASSERT_EQ(c->GetRowCount(), 3);
    const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
    auto at = [&](int x, int y) { return orv::PixelToColor(surface.Pixel(x, y)); };
    const TRowSpan outer = RowSpan(c, 0), middle = RowSpan(c, 1), front = RowSpan(c, 2);
    ASSERT_EQ(c->GetTabs()->GetTab(1)->GetVisibleRow(), 2) << "the main tab's row meets the page";
    // Every row lies on its base line; the first and the last row painted across the whole control.
    EXPECT_EQ(at(c->GetWidth() - 1, outer.Bottom), border);
    EXPECT_EQ(at(c->GetWidth() - 1, front.Bottom), border);
    // Under the front row's tabs nothing of the middle row's line shows: look beyond both rows
    // where they are ragged.
    if (k.RaggedRight) {
      const int beyond = std::max(middle.End, front.End) + 2;
      ASSERT_LT(beyond, c->GetWidth() - 1);
      EXPECT_EQ(at(beyond, middle.Bottom) == border, k.MiddleLineToTheRight);
      EXPECT_EQ(at(c->GetWidth() - 2, middle.Bottom) == border, k.MiddleLineToTheRight);
    }
    // The wall on the slanted left end closes both rows behind the first, and only them.
    if (k.WallOnTheLeft) {
      for (int y = outer.Top; y <= middle.Bottom; ++y) EXPECT_EQ(at(0, y), border) << "left edge at y " << y;
      EXPECT_NE(at(0, front.Bottom - 2), border) << "the front row's slant stays open";
    }
    c->SetVisible(false);
  }
}

// Golden images of rows of Slanted and OneNote tabs: filled rows with the default slant on the
// left, ragged rows slanted on the right (the short middle row closed on its own slanted end),
// OneNote rows on top and at the bottom.
TEST_F(PCTest, GoldenSlantedAndOneNoteRows) {
  auto* slanted = AddSlantedRows(Add(10, 10, 150, 140), 9, {spLeft}, false);
  auto* ragged = AddSlantedRows(Add(170, 10, 150, 140), 9, {spRight}, true);
  Show();
  ASSERT_EQ(slanted->GetRowCount(), 3);
  ASSERT_EQ(ragged->GetRowCount(), 3);
  EXPECT_TRUE(Golden(slanted, "multiline-slanted.png"));
  EXPECT_TRUE(Golden(ragged, "multiline-slanted-ragged-right.png"));
  slanted->SetVisible(false);
  ragged->SetVisible(false);
  auto* oneNote = AddSlantedRows(Add(10, 10, 150, 140), 10, {spLeft}, false);
  auto* oneNoteBottom = AddSlantedRows(Add(170, 10, 150, 140), 10, {spLeft}, true);
  oneNoteBottom->SetTabPosition(tpBottom);
  Show();
  ASSERT_GE(oneNote->GetRowCount(), 2);
  ASSERT_GE(oneNoteBottom->GetRowCount(), 2);
  EXPECT_TRUE(Golden(oneNote, "multiline-onenote.png"));
  EXPECT_TRUE(Golden(oneNoteBottom, "multiline-onenote-bottom.png"));
}

// A caption is drawn on a bitmap of its own; with Office11 that bitmap carries the tab's gradient,
// so the caption sits on the tab without a box around it, turned captions of side tabs too.
TEST_F(PCTest, Office11CaptionBackgroundContinuesTheTabGradient) {
  struct TCase {
    TcxTabPosition Position;
    Boolean TopToBottom;
  };
  for (const TCase& k : {TCase{tpTop, false}, TCase{tpLeft, false}, TCase{tpRight, false}, TCase{tpLeft, true}}) {
    SCOPED_TRACE(testing::Message() << int(k.Position) << " " << k.TopToBottom);
    auto* c = Add(10, 10, 200, 150);
    c->SetStyle(8);
    c->SetTabPosition(k.Position);
    if (k.TopToBottom) c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoTopToBottomText});
    AddTabs(c, {"One", "      "});
    Show();
    // Across the second (not selected) tab: a line through its caption and one beside it.
    const TRect r = TabRect(c, 1);
    const Boolean horizontal = k.Position == tpTop;
    const Integer across = horizontal ? r.Height() : r.Width();
    const TPoint middle = Center(r);
    Integer differences = 0;
    for (Integer i = 0; i < across; ++i) {
      const COLORREF caption = horizontal ? Pixel(c, middle.X, r.Top + i) : Pixel(c, r.Left + i, middle.Y);
      const COLORREF beside = horizontal ? Pixel(c, r.Left + 3, r.Top + i) : Pixel(c, r.Left + i, r.Top + 3);
      if (caption != beside) ++differences;
    }
    EXPECT_EQ(differences, 0);
    c->Free();
  }
}

// Captions that read up or down are drawn once into a turned bitmap and kept. A control that is
// disabled, or given another colour, after it painted them shows them as one that starts that way
// does: the disabled captions embossed, the captions on the new body colour (Slanted tabs take
// the control's colour).
TEST_F(PCTest, TurnedCaptionsFollowTheControlsEnabledStateAndColour) {
  struct TCase {
    Integer Style;
    std::function<void(TcxTabControl*)> Change;
  };
  const TCase cases[] = {
      {1, [](TcxTabControl* c) { c->SetEnabled(false); }},
      {9, [](TcxTabControl* c) { c->SetColor(clYellow); }},
  };
  for (const TCase& k : cases) {
    auto make = [&](Integer x) {
      auto* c = Add(x, 10, 120, 150);
      c->SetStyle(k.Style);
      c->SetTabPosition(tpLeft);
      c->SetFocusable(false);
      AddTabs(c, {"One", "Two"});
      return c;
    };
    TcxTabControl* changed = make(10);
    TcxTabControl* fresh = make(140);
    k.Change(fresh);
    Show();
    k.Change(changed);
    Run();
    const orv::TSurface a = orv::headless::CaptureWindow(changed->GetHandle());
    const orv::TSurface b = orv::headless::CaptureWindow(fresh->GetHandle());
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (orv::PixelToColor(a.Pixel(x, y)) != orv::PixelToColor(b.Pixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0) << "style " << k.Style;
    changed->Free();
    fresh->Free();
  }
}

// A Slanted tabs container keeps its row ends off the control's edges: one pixel where a slant
// position is and two elsewhere, the two ends exchanged for tabs at the bottom or on the right,
// on top of the pixel the tabs area gives a slanted end. Measured from the control's edge at the
// row's start to the foot of the first tab's outline on its page side.
TEST_F(PCTest, SlantedTabsContainerRowStartsOffTheEdge) {
  struct TCase {
    TcxTabPosition Position;
    TcxTabSlantPosition Slant;
    int Inset;
  };
  const TCase cases[] = {{tpTop, spLeft, 2},    {tpTop, spRight, 2},  {tpBottom, spLeft, 2}, {tpBottom, spRight, 2},
                         {tpLeft, spLeft, 3},   {tpLeft, spRight, 1}, {tpRight, spLeft, 3},  {tpRight, spRight, 1}};
  const COLORREF border = ColorToRGB(clBtnShadow);
  for (const TCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "position " << int(k.Position) << ", slant " << int(k.Slant));
    auto* c = Add(10, 10, 160, 120);
    c->SetStyle(9);
    c->SetIsTabsContainer(true);
    c->GetTabSlants()->SetPositions({k.Slant});
    c->SetTabPosition(k.Position);
    AddTabs(c, {"One", "Two", "Three"});
    c->SetTabIndex(1);
    Show();
    const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
    auto at = [&](int x, int y) { return orv::PixelToColor(surface.Pixel(x, y)); };
    // The first tab starts the row: at the left end of a horizontal strip, at the bottom of a
    // vertical one (side captions read bottom to top).
    const TRect first = TabRect(c, 0);
    int inset = -1;
    for (int d = 0; d < 10 && inset == -1; ++d) {
      switch (k.Position) {
        case tpTop: if (at(d, first.Bottom - 1) == border) inset = d; break;
        case tpBottom: if (at(d, first.Top) == border) inset = d; break;
        case tpLeft: if (at(first.Right - 1, c->GetHeight() - 1 - d) == border) inset = d; break;
        case tpRight: if (at(first.Left, c->GetHeight() - 1 - d) == border) inset = d; break;
      }
    }
    EXPECT_EQ(inset, k.Inset);
    c->Free();
  }
}

namespace {

// Covers the control's window with a colour no style paints, then has the control repaint
// itself: pixels still in that colour were left as the screen had them.
int PixelsLeftUnpainted(TWinControl* c) {
  const COLORREF stale = RGB(255, 0, 255);
  HDC dc = GetDC(c->GetHandle());
  HBRUSH brush = CreateSolidBrush(stale);
  const RECT all{0, 0, c->GetWidth(), c->GetHeight()};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(c->GetHandle(), dc);
  c->Invalidate();
  Application->ProcessMessages();
  const orv::TSurface surface = orv::headless::CaptureWindow(c->GetHandle());
  int count = 0;
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x)
      if (orv::PixelToColor(surface.Pixel(x, y)) == stale) ++count;
  return count;
}

}  // namespace

// Every pixel of the control is painted, whatever the screen showed there before: beside
// navigator buttons that cover the caption of a half-hidden tab (Office11 tabs let the row
// background show through), and around a selected FlatButtons button.
TEST_F(PCTest, EveryPixelIsPaintedOverWhatTheScreenShowedBefore) {
  for (TcxPCStyleID style : {1, 2, 3, 5, 6, 7, 8, 9, 10}) {
    for (TcxTabPosition position : {tpTop, tpBottom, tpLeft, tpRight}) {
      for (Boolean navigator : {false, true}) {
        SCOPED_TRACE(testing::Message() << "style " << style << ", position " << int(position) << ", navigator "
                                        << navigator);
        auto* c = Add(10, 10, 200, 120);
        c->SetStyle(style);
        c->SetTabPosition(position);
        if (navigator) c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoGoDialog, pcoCloseButton});
        AddTabs(c, {"One", "Two", "Three", "Four", "Five", "Six"});
        c->SetTabIndex(1);
        Show();
        EXPECT_EQ(PixelsLeftUnpainted(c), 0);
        c->Free();
      }
    }
  }
}

// ScrollOpposite puts the rows behind the main tab's on the other side of the page. There the
// row next to the page draws the page's edge: along the whole control, as the row meeting the
// page on the tabs' side does. Rows that reach no slanted end of the strip (ragged rows; rows
// running down from the top of a left or right strip while the slant is at the bottom; no slant
// at all) drew it under their own tabs only, and the rest of that edge kept whatever the screen
// showed there before (an earlier style's frame, another control's colour).
TEST_F(PCTest, TheRowsMovedToTheOtherSideCloseThePageAlongTheWholeEdge) {
  struct TCase {
    const char* Name;
    TcxPCStyleID Style;
    TcxTabPosition Position;
    TcxTabSlantPositions Slants;
    Boolean TopToBottom;
    Integer TabIndex;
  };
  const TCase cases[] = {
      {"Slanted on top, no slants", 9, tpTop, {}, false, 0},
      {"Slanted at the bottom, slant on the right", 9, tpBottom, {spRight}, false, 3},
      {"Slanted on the left, read downwards", 9, tpLeft, {spLeft}, true, 10},
      {"OneNote on the right, read downwards", 10, tpRight, {spLeft}, true, 6},
      {"OneNote on the left, read downwards", 10, tpLeft, {spLeft}, true, 10},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    const Boolean vertical = k.Position == tpLeft || k.Position == tpRight;
    auto* c = Add(10, 10, vertical ? 220 : 130, vertical ? 130 : 220);
    c->SetStyle(k.Style);
    c->SetTabPosition(k.Position);
    c->GetTabSlants()->SetPositions(k.Slants);
    if (k.TopToBottom) c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoTopToBottomText});
    c->SetMultiLine(true);
    c->SetRaggedRight(true);
    c->SetScrollOpposite(true);
    AddTabs(c, {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve"});
    Show();
    // Rows on both sides of the page, two or more of them below it or right of it.
    c->SetTabIndex(k.TabIndex);
    Run();
    const Integer rows = c->GetRowCount(), nearRows = c->GetTopOrLeftPartRowCount();
    ASSERT_GT(nearRows, 0);
    ASSERT_GE(rows - nearRows, 2);
    EXPECT_EQ(PixelsLeftUnpainted(c), 0);
    // The far part's row next to the page: the edge line lies on its page side, and reaches the
    // ends of the control also where the row's tabs stop short of them.
    const Integer farRow = nearRows;
    Integer across = -1, first = INT32_MAX, last = INT32_MIN;
    for (Integer i = 0; i < c->GetTabs()->GetCount(); ++i) {
      TcxTab* tab = c->GetTabs()->GetTab(i);
      if (tab->GetVisibleRow() != farRow) continue;
      const TRect r = tab->GetNormalRect();
      across = vertical ? r.Left : r.Top;
      first = std::min(first, vertical ? r.Top : r.Left);
      last = std::max(last, vertical ? r.Bottom : r.Right);
    }
    ASSERT_GE(across, 0);
    const Integer length = vertical ? c->GetHeight() : c->GetWidth();
    ASSERT_TRUE(first > 0 || last < length) << "the row stops short of an end of the control";
    const COLORREF border = ColorToRGB(k.Style == 10 ? OneNoteSchemeColor(1) : clBtnShadow);
    for (Integer along : {Integer(0), length - 1}) {
      const Integer x = vertical ? across - 1 : along, y = vertical ? along : across - 1;
      EXPECT_EQ(Pixel(c, x, y), border) << "edge at " << x << "," << y;
    }
    c->Free();
  }
}

// The strip where the main tab meets the page takes the main tab's colour (ExtraFlat, UltraFlat
// and Office11: the band between the tabs and the page; Slanted and OneNote: the line under the
// main tab). A colour or highlight given to the main tab while the control is shown repaints that
// strip too: the control then looks as one that had the setting from the start.
TEST_F(PCTest, TheMainTabsColourSetAtRunTimeReachesWhereItMeetsThePage) {
  struct TCase {
    const char* Name;
    std::function<void(TcxTab*)> Change;
  };
  const TCase changes[] = {{"colour", [](TcxTab* tab) { tab->SetColor(clYellow); }},
                           {"highlight", [](TcxTab* tab) { tab->SetHighlighted(true); }}};
  for (TcxPCStyleID style : {5, 6, 8, 9, 10}) {
    for (TcxTabPosition position : {tpTop, tpLeft}) {
      for (const TCase& k : changes) {
        SCOPED_TRACE(testing::Message() << "style " << style << ", position " << int(position) << ", " << k.Name);
        auto make = [&](int y) {
          auto* c = Add(10, y, 220, 90);
          c->SetStyle(style);
          c->SetTabPosition(position);
          c->SetFocusable(false);
          AddTabs(c, {"One", "Two", "Three"});
          c->SetTabIndex(1);
          return c;
        };
        TcxTabControl* changed = make(10);
        TcxTabControl* fresh = make(140);
        k.Change(fresh->GetTabs()->GetTab(1));
        Show();
        k.Change(changed->GetTabs()->GetTab(1));
        Run();
        const orv::TSurface a = orv::headless::CaptureWindow(changed->GetHandle());
        const orv::TSurface b = orv::headless::CaptureWindow(fresh->GetHandle());
        int differing = 0;
        for (int y = 0; y < a.Height(); ++y)
          for (int x = 0; x < a.Width(); ++x)
            if (orv::PixelToColor(a.Pixel(x, y)) != orv::PixelToColor(b.Pixel(x, y))) ++differing;
        EXPECT_EQ(differing, 0);
        changed->Free();
        fresh->Free();
      }
    }
  }
}

// The band where the tabs meet the page takes the selected tab's colour also while that tab is
// scrolled out of view: a colour given to it then left the band in the old colour until something
// else repainted it.
TEST_F(PCTest, TheSelectedTabsColourReachesThePageAlsoWhileTheTabIsScrolledOutOfView) {
  for (TcxPCStyleID style : {5, 8}) {
    for (TcxTabPosition position : {tpTop, tpRight}) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", position " << int(position));
      auto* c = Add(10, 10, 160, 120);
      c->SetStyle(style);
      c->SetTabPosition(position);
      AddTabs(c, {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF", "GGGG", "HHHH"});
      Show();
      c->SetFocus();
      c->SetTabIndex(7);
      Run();
      TcxTab* selected = c->GetTabs()->GetTab(7);
      const TRect first = c->GetTabs()->GetVisibleTab(c->GetFirstShownTab())->GetVisibleRect();
      Move(c, Center(first).X, Center(first).Y);
      for (int i = 0; i < 8 && selected->IsShown(); ++i) {
        orv::headless::Wheel(WHEEL_DELTA);  // back towards the first tab
        Run();
      }
      ASSERT_FALSE(selected->IsShown());
      selected->SetColor(clYellow);
      Run();
      const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
      c->Invalidate();
      Run();
      const orv::TSurface repainted = orv::headless::CaptureWindow(c->GetHandle());
      EXPECT_EQ(DifferingPixels(shown, repainted), 0);
      c->Free();
      Run();
    }
  }
}

// Slanted and OneNote tabs are shaded; a caption that reads up or down sits on the same shading as
// the rest of its tab, not in a box with a shading of its own. A blank caption therefore leaves
// its tab as one without a caption looks.
TEST_F(PCTest, TurnedSlantedCaptionsSitOnTheirTabsShading) {
  struct TCase {
    TcxPCStyleID Style;
    TcxTabPosition Position;
    Boolean Rotate;
    Boolean TopToBottom;  // captions read from top to bottom: turned the other way
  };
  const TCase cases[] = {{9, tpLeft, false, false},  {9, tpRight, false, false}, {9, tpTop, true, false},
                         {10, tpLeft, false, false}, {10, tpRight, false, false}, {9, tpTop, false, false},
                         {9, tpLeft, false, true},   {9, tpTop, true, true},     {10, tpRight, false, true}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "style " << k.Style << ", position " << int(k.Position) << ", rotate "
                                    << k.Rotate << ", top to bottom " << k.TopToBottom);
    auto make = [&](Integer x, const char* caption) {
      auto* c = Add(x, 10, 150, 150);
      c->SetStyle(k.Style);
      c->SetTabPosition(k.Position);
      c->SetRotate(k.Rotate);
      if (k.TopToBottom) c->SetOptions(cxPCDefaultOptions + TcxPCOptions{pcoTopToBottomText});
      c->SetTabWidth(60);
      c->SetFocusable(false);
      AddTabs(c, {"One", caption, "Three"});
      return c;
    };
    TcxTabControl* blank = make(10, "      ");
    TcxTabControl* none = make(170, "");
    Show();
    const orv::TSurface a = orv::headless::CaptureWindow(blank->GetHandle());
    const orv::TSurface b = orv::headless::CaptureWindow(none->GetHandle());
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (orv::PixelToColor(a.Pixel(x, y)) != orv::PixelToColor(b.Pixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
    blank->Free();
    none->Free();
  }
}

// OneNote tabs draw the corners of their outline blended with the tab that lies next to them (in
// ragged multi-line rows, a corner of one row stands beside a tab of the next). A tab highlighted
// or given another colour by the program has those corners of its neighbours drawn again over
// its new colour, as a fresh layout draws them.
TEST_F(PCTest, OneNoteCornersBlendedWithATabFollowItsNewColour) {
  auto* images = new TImageList(Form.get());
  images->SetSize(16, 16);
  for (const TColor colour : {clRed, clGreen, clBlue}) {
    Owned<TBitmap> bitmap(new TBitmap);
    bitmap->SetSize(16, 16);
    bitmap->GetCanvas()->GetBrush()->SetColor(colour);
    bitmap->GetCanvas()->FillRect({0, 0, 16, 16});
    images->Add(bitmap.get(), nullptr);
  }
  struct TChange {
    const char* Name;
    std::function<void(TcxTab*)> Apply;
  };
  const TChange changes[] = {{"highlighted", [](TcxTab* tab) { tab->SetHighlighted(true); }},
                             {"coloured", [](TcxTab* tab) { tab->SetColor(clBlue); }}};
  for (const TcxTabPosition position : {tpTop, tpBottom, tpLeft, tpRight})
    for (const TChange& change : changes) {
      int differing = 0;
      for (Integer changed = 0; changed < 10; ++changed) {
        auto* c = Add(10, 10, position <= tpBottom ? 120 : 240, position <= tpBottom ? 240 : 120);
        c->SetStyle(10);
        c->SetTabPosition(position);
        c->SetMultiLine(true);
        c->SetRaggedRight(true);
        c->SetImages(images);
        AddTabs(c, {"Alpha", "Be", "Gamma", "Delta", "Ep", "Zeta long", "Eta", "Theta", "Iota", "Kappa"});
        c->GetTabs()->GetTab(3)->SetImageIndex(1);
        c->SetTabIndex(1);
        Show();
        ASSERT_GT(c->GetRowCount(), 2);
        change.Apply(c->GetTabs()->GetTab(changed));
        Run();
        const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
        c->RequestLayout();
        Run();
        const orv::TSurface relaid = orv::headless::CaptureWindow(c->GetHandle());
        differing += DifferingPixels(shown, relaid);
        c->Free();
        Run();
      }
      EXPECT_EQ(differing, 0) << change.Name << " with tabs at " << position;
    }
}

// A tabs container paints its page in the colour of the selected tab, so giving that tab another
// colour (or highlighting it) at run time repaints the page too, as a full repaint draws it.
TEST_F(PCTest, TabsContainerPageTakesTheSelectedTabsColourSetAtRunTime) {
  struct TChange {
    const char* Name;
    std::function<void(TcxTab*)> Apply;
    bool RecoloursPage;
  };
  const TChange changes[] = {{"coloured", [](TcxTab* tab) { tab->SetColor(clYellow); }, true},
                             {"highlighted", [](TcxTab* tab) { tab->SetHighlighted(true); }, false}};
  for (const TcxPCStyleID style : {9, 10})
    for (const TcxTabPosition position : {tpTop, tpRight})
      for (const TChange& change : changes) {
        SCOPED_TRACE(testing::Message() << "style " << style << ", tabs at " << position << ", " << change.Name);
        auto* c = Add(10, 10, 200, 150);
        c->SetStyle(style);
        c->SetTabPosition(position);
        c->SetIsTabsContainer(true);
        c->SetFocusable(false);
        AddTabs(c, {"One", "Two", "Three"});
        c->SetTabIndex(1);
        Show();
        const TPoint centre = Center(c->GetPainter()->GetPageClientRect());
        const COLORREF before = Pixel(c, centre.X, centre.Y);
        change.Apply(c->GetTabs()->GetTab(1));
        Run();
        const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
        c->Invalidate();
        Run();
        const orv::TSurface repainted = orv::headless::CaptureWindow(c->GetHandle());
        EXPECT_EQ(DifferingPixels(shown, repainted), 0);
        if (change.RecoloursPage) {
          EXPECT_NE(Pixel(c, centre.X, centre.Y), before) << "the page keeps its old colour";
        }
        c->Free();
        Run();
      }
}

namespace {

// One flat colour per tab: a pixel's colour names the tab drawn there.
const TColor kTabColours[] = {TColor(RGB(250, 10, 10)),  TColor(RGB(10, 250, 10)),  TColor(RGB(10, 10, 250)),
                              TColor(RGB(250, 250, 10)), TColor(RGB(10, 250, 250)), TColor(RGB(250, 10, 250)),
                              TColor(RGB(130, 60, 10)),  TColor(RGB(60, 130, 10)),  TColor(RGB(10, 60, 130)),
                              TColor(RGB(130, 130, 60)), TColor(RGB(60, 130, 130)), TColor(RGB(130, 60, 130))};

}  // namespace

// Slanted and OneNote rows overlap across by a few pixels, and the row nearer the page is drawn
// over the one behind it. A click on what shows of a tab selects that tab, also on its edge that
// lies over the row behind: the tab behind took those clicks (and the hot track there). The
// selected tab, drawn before all others, keeps what it covers of its neighbour.
TEST_F(PCTest, SlantedRowsTakeTheClickWhereTheyAreDrawnOverTheRowBehind) {
  const auto& colours = kTabColours;
  for (const TcxPCStyleID style : {9, 10}) {
    for (const TcxTabPosition position : {tpTop, tpBottom, tpLeft, tpRight}) {
      for (const Integer selected : {0, 5}) {
        SCOPED_TRACE(testing::Message() << "style " << style << ", tabs at " << position << ", tab " << selected
                                        << " selected");
        const Boolean vertical = position == tpLeft || position == tpRight;
        auto* c = Add(10, 10, vertical ? 260 : 180, vertical ? 180 : 260);
        c->SetStyle(style);
        c->SetTabPosition(position);
        c->SetFocusable(false);
        // Flat tab bodies, each in its own colour: a pixel's colour names the tab drawn there.
        c->SetOptions(cxPCDefaultOptions - TcxPCOptions{pcoGradient});
        c->SetMultiLine(true);
        AddTabs(c, {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve"});
        for (int i = 0; i < 12; ++i) c->GetTabs()->GetTab(i)->SetColor(colours[i]);
        c->SetTabIndex(selected);
        Show();
        ASSERT_GE(c->GetRowCount(), 3);
        auto outwards = [&](int x, int y) {  // larger towards the control's edge on the tabs' side
          switch (position) {
            case tpTop: return -y;
            case tpBottom: return y;
            case tpLeft: return -x;
            default: return x;
          }
        };
        for (Integer target = 0; target < 12; ++target) {
          if (target == selected) continue;
          c->SetTabIndex(selected);
          Run();
          // The tab's body pixel nearest the control's edge on the tabs' side: in the rows nearer
          // the page it lies over the row behind.
          const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
          const COLORREF colour = ColorToRGB(colours[target]);
          int bestX = -1, bestY = -1;
          for (int y = 0; y < shown.Height(); ++y)
            for (int x = 0; x < shown.Width(); ++x)
              if (orv::PixelToColor(shown.Pixel(x, y)) == colour && (bestX == -1 || outwards(x, y) > outwards(bestX, bestY))) {
                bestX = x;
                bestY = y;
              }
          ASSERT_NE(bestX, -1) << "tab " << target << " is drawn";
          Click(c, bestX, bestY);
          EXPECT_EQ(c->GetTabIndex(), target) << "clicked at " << bestX << "," << bestY;
        }
        // The selected tab is drawn over the end of the tab before it: a click there keeps it.
        c->SetTabIndex(selected);
        Run();
        if (selected > 0) {
          const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
          const TRect before = TabRect(c, selected - 1);
          int overX = -1, overY = -1;
          for (int y = before.Top; y < before.Bottom && overX == -1; ++y)
            for (int x = before.Left; x < before.Right && overX == -1; ++x)
              if (orv::PixelToColor(shown.Pixel(x, y)) == ColorToRGB(colours[selected])) {
                overX = x;
                overY = y;
              }
          ASSERT_NE(overX, -1) << "the selected tab covers the end of the one before it";
          Click(c, overX, overY);
          EXPECT_EQ(c->GetTabIndex(), selected) << "clicked at " << overX << "," << overY;
        }
        c->Free();
        Run();
      }
    }
  }
}

// A OneNote tab answers the mouse one pixel beyond its rect all round, and that ring lies over the
// tabs beside it, drawn after it where it is the selected tab or in a row nearer the page. Where
// such a neighbour shows, the click is the neighbour's: every pixel a tab shows next to another
// tab selects the tab shown.
TEST_F(PCTest, OneNoteTabsTakeTheClickOnEveryPixelTheyShowBesideAnotherTab) {
  for (const TcxTabPosition position : {tpTop, tpRight}) {
    for (const Boolean multiLine : {false, true}) {
      SCOPED_TRACE(testing::Message() << "tabs at " << position << (multiLine ? ", in rows" : ", in one row"));
      const Boolean vertical = position == tpRight;
      auto* c = Add(10, 10, vertical ? 260 : 180, vertical ? 180 : 260);
      c->SetStyle(10);
      c->SetTabPosition(position);
      c->SetFocusable(false);
      c->SetOptions(cxPCDefaultOptions - TcxPCOptions{pcoGradient});
      c->SetMultiLine(multiLine);
      AddTabs(c, {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve"});
      for (int i = 0; i < 12; ++i) c->GetTabs()->GetTab(i)->SetColor(kTabColours[i]);
      const Integer selected = 4;
      c->SetTabIndex(selected);
      Show();
      const orv::TSurface shown = orv::headless::CaptureWindow(c->GetHandle());
      int clicks = 0, wrong = 0;
      std::string firstWrong;
      for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) {
          const auto drawn = std::find_if(std::begin(kTabColours), std::end(kTabColours), [&](TColor colour) {
            return ColorToRGB(colour) == orv::PixelToColor(shown.Pixel(x, y));
          });
          if (drawn == std::end(kTabColours)) continue;
          const Integer tab = Integer(drawn - std::begin(kTabColours));
          // Within a pixel of another tab's rect, outside it.
          bool beside = false;
          for (Integer other = 0; other < 12; ++other) {
            const TRect r = c->GetTabs()->GetTab(other)->GetVisibleRect();
            if (other == tab || RectIsEmpty(r)) continue;
            if (IsPointInRect(r, x, y)) {
              beside = false;
              break;
            }
            beside = beside || IsPointInRect(GetInflatedRect(r, 1, 1), x, y);
          }
          if (!beside) continue;
          ++clicks;
          Click(c, x, y);
          if (c->GetTabIndex() != tab && wrong++ == 0)
            firstWrong = testing::PrintToString(std::make_tuple(x, y, tab, c->GetTabIndex()));
          if (c->GetTabIndex() != selected) {
            c->SetTabIndex(selected);
            Run();
          }
        }
      EXPECT_GT(clicks, 0);
      EXPECT_EQ(wrong, 0) << "of " << clicks << " clicks; first (x, y, tab shown, tab selected): " << firstWrong;
      c->Free();
      Run();
    }
  }
}
