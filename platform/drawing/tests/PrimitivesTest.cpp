/*
 * Drives GDI drawing calls on canvases a few pixels wide and checks the exact pixels, return
 * values and object states that result. Drawing tests make a TCanvas, set up state on its Dc,
 * draw, then compare: Art matches a block of pixels against a picture in letters, At gives a
 * COLORREF, and Surface gives the raw 32-bit pixels with their alpha. Brushes and pens made here
 * belong to the test, which selects a stock object in their place before deleting them. The system
 * colour table is shared outside any one canvas, so a test that changes it has to reset it.
 */
#include <gtest/gtest.h>

#include "platform/drawing/tests/DrawingFixture.h"

using drawing_test::TCanvas;

namespace {

// The caller owns the brush and has to delete it, after selecting another one if it was in a DC.
HBRUSH Solid(COLORREF c) { return CreateSolidBrush(c); }

TEST(Primitives, FillRectExcludesRightAndBottomAndWritesAlphaZero) {
  TCanvas c(6, 4);
  orv::TSurface& s = c.Surface();
  // The non-zero starting alpha tells drawn pixels from untouched ones, since drawing writes alpha
  // 0.
  s.Fill(orv::MakePixel(255, 255, 255, 0x80));
  HBRUSH red = Solid(RGB(255, 0, 0));
  // Covers columns 1..3 and rows 1..2; column 4 and row 3 stay as they were.
  const RECT r{1, 1, 4, 3};
  FillRect(c.Dc, &r, red);
  EXPECT_TRUE(c.Art({0, 0, 6, 4}, R"(
      ......
      .rrr..
      .rrr..
      ......)"));
  EXPECT_EQ(c.AlphaAt(1, 1), 0);     // drawn: alpha 0
  EXPECT_EQ(c.AlphaAt(4, 1), 0x80);  // untouched
  // A system colour index + 1 in place of a brush.
  const RECT one{0, 0, 1, 1};
  FillRect(c.Dc, &one, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1)));
  EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNFACE));
  DeleteObject(red);
}

TEST(Primitives, LinesOmitTheirLastPixel) {
  TCanvas c(8, 6);
  SelectObject(c.Dc, GetStockObject(BLACK_PEN));
  MoveToEx(c.Dc, 1, 0, nullptr);
  LineTo(c.Dc, 5, 0);  // horizontal: 1..4
  MoveToEx(c.Dc, 7, 1, nullptr);
  LineTo(c.Dc, 7, 4);  // vertical: 1..3
  MoveToEx(c.Dc, 0, 1, nullptr);
  LineTo(c.Dc, 4, 5);  // diagonal: 4 pixels
  EXPECT_TRUE(c.Art({0, 0, 8, 6}, R"(
      .####...
      #......#
      .#.....#
      ..#....#
      ...#....
      ........)"));
  // The position ends on the end point although that pixel was not painted, so a following LineTo
  // starts there and paints it once.
  POINT p;
  GetCurrentPositionEx(c.Dc, &p);
  EXPECT_EQ(p, (POINT{4, 5}));
}

TEST(Primitives, PenMixesWorkOnWholePixels) {
  TCanvas c(4, 1);
  orv::TSurface& s = c.Surface();
  s.Fill(orv::MakePixel(0x10, 0x20, 0x30, 0x40));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xFF, 0, 0));
  SelectObject(c.Dc, pen);
  // Only the red byte changes: 0x10 ^ 0xFF = 0xEF. The pen's colour has a zero top byte, so the
  // exclusive or leaves alpha 0x40 alone, and a second pass gives back the first value.
  SetROP2(c.Dc, R2_XORPEN);
  MoveToEx(c.Dc, 0, 0, nullptr);
  LineTo(c.Dc, 2, 0);
  EXPECT_EQ(s.Pixel(0, 0), orv::MakePixel(0xEF, 0x20, 0x30, 0x40));  // alpha kept
  MoveToEx(c.Dc, 0, 0, nullptr);
  LineTo(c.Dc, 2, 0);
  EXPECT_EQ(s.Pixel(0, 0), orv::MakePixel(0x10, 0x20, 0x30, 0x40));  // twice: restored
  SetROP2(c.Dc, R2_NOT);
  // The previous line left the position at (2, 0), a pixel neither pass painted, so it still holds
  // the fill colour when it is inverted.
  LineTo(c.Dc, 3, 0);  // from (2, 0)
  EXPECT_EQ(s.Pixel(2, 0), ~orv::MakePixel(0x10, 0x20, 0x30, 0x40));  // all 32 bits
  SetROP2(c.Dc, R2_COPYPEN);
  SelectObject(c.Dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Primitives, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  TCanvas c(7, 6);
  HBRUSH green = Solid(RGB(0, 255, 0));
  SelectObject(c.Dc, green);
  // The outline takes columns 0..4 and rows 0..3, which leaves 3 x 2 pixels for the brush.
  Rectangle(c.Dc, 0, 0, 5, 4);
  SelectObject(c.Dc, GetStockObject(NULL_PEN));
  // Fills columns 4..5 and rows 3..4 only. Its first pixel, (4, 3), covers the black corner of the
  // first rectangle.
  Rectangle(c.Dc, 4, 3, 7, 6);  // without a pen: one pixel smaller
  EXPECT_TRUE(c.Art({0, 0, 7, 6}, R"(
      #####..
      #ggg#..
      #ggg#..
      ####gg.
      ....gg.
      .......)"));
  SelectObject(c.Dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(green);
}

TEST(Primitives, PolygonFillModesAndOutline) {
  // Two overlapping squares as one polygon set: alternate leaves the overlap empty, winding
  // (same direction) fills it.
  const POINT pts[8] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {6, 2}, {6, 6}, {2, 6}};
  const INT counts[2] = {4, 4};
  // The squares share columns 2..3 and rows 2..3. A ray from there crosses two edges, an even
  // count, so ALTERNATE leaves it empty; the winding number is 2, not zero, so WINDING fills it.
  for (int mode : {ALTERNATE, WINDING}) {
    TCanvas c(7, 7);
    HBRUSH red = Solid(RGB(255, 0, 0));
    SelectObject(c.Dc, red);
    // Without a pen the picture shows the fill alone, which leaves out each square's right and
    // bottom edge.
    SelectObject(c.Dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(c.Dc, mode);
    PolyPolygon(c.Dc, pts, counts, 2);
    const char* art = mode == ALTERNATE ? R"(
        rrrr...
        rrrr...
        rr..rr.
        rr..rr.
        ..rrrr.
        ..rrrr.
        .......)"
                                        : R"(
        rrrr...
        rrrr...
        rrrrrr.
        rrrrrr.
        ..rrrr.
        ..rrrr.
        .......)";
    EXPECT_TRUE(c.Art({0, 0, 7, 7}, art)) << "mode " << mode;
    SelectObject(c.Dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
  }
  // A triangle with a pen: filled, then outlined through every vertex.
  TCanvas c(6, 5);
  SelectObject(c.Dc, GetStockObject(BLACK_BRUSH));
  // The pen closes the figure and reaches the vertices themselves, so row 0 is five pixels wide,
  // 0..4, where a fill alone would stop at 3.
  const POINT tri[3] = {{0, 0}, {4, 0}, {2, 2}};
  Polygon(c.Dc, tri, 3);
  EXPECT_TRUE(c.Art({0, 0, 6, 3}, R"(
      #####.
      .###..
      ..#...)"));
}

TEST(Primitives, EllipseStaysInsideItsBoxAndIsSymmetric) {
  TCanvas c(12, 10);
  SelectObject(c.Dc, GetStockObject(BLACK_BRUSH));
  // The box holds columns 1..10 and rows 1..8, so the mirror of x is 11 - x and that of y is 9 -
  // y.
  Ellipse(c.Dc, 1, 1, 11, 9);
  orv::TSurface& s = c.Surface();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      // Compares all 32 bits: a blended edge pixel would count as other, and so would a non-zero
      // alpha.
      const bool other = s.Pixel(x, y) != 0x00FFFFFFu && s.Pixel(x, y) != 0;
      EXPECT_FALSE(other) << x << "," << y;  // only black or white
      const bool black = (s.Pixel(x, y) & 0xFFFFFF) == 0;
      if (x == 0 || y == 0 || x == 11 || y == 9) {
        EXPECT_FALSE(black) << x << "," << y;
      }
      EXPECT_EQ(black, (s.Pixel(11 - x, y) & 0xFFFFFF) == 0) << x << "," << y;
      EXPECT_EQ(black, (s.Pixel(x, 9 - y) & 0xFFFFFF) == 0) << x << "," << y;
    }
  EXPECT_EQ(c.At(1, 4), 0u);   // touches the left edge
  EXPECT_EQ(c.At(10, 4), 0u);  // and the right one (right - 1)
  EXPECT_EQ(c.At(5, 1), 0u);
  EXPECT_EQ(c.At(5, 8), 0u);
}

TEST(Primitives, StyledPensAndBackgroundMode) {
  TCanvas c(12, 2);
  HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(c.Dc, dot);
  // Set before both lines, yet only the second shows it: TRANSPARENT leaves the gaps between dots
  // alone, OPAQUE paints them in this colour.
  SetBkColor(c.Dc, RGB(255, 0, 0));
  SetBkMode(c.Dc, TRANSPARENT);
  MoveToEx(c.Dc, 0, 0, nullptr);
  LineTo(c.Dc, 12, 0);
  SetBkMode(c.Dc, OPAQUE);
  MoveToEx(c.Dc, 0, 1, nullptr);
  LineTo(c.Dc, 12, 1);
  EXPECT_TRUE(c.Art({0, 0, 12, 2}, R"(
      ###...###...
      ###rrr###rrr)"));
  SelectObject(c.Dc, GetStockObject(BLACK_PEN));
  DeleteObject(dot);
}

TEST(Primitives, HatchAndPatternBrushesFollowTheBrushOrigin) {
  TCanvas c(8, 8);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  SetBkMode(c.Dc, TRANSPARENT);
  const RECT r{0, 0, 8, 8};
  FillRect(c.Dc, &r, hatch);
  EXPECT_EQ(c.At(7, 0), 0u);
  EXPECT_EQ(c.At(0, 7), 0u);
  EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);  // transparent background
  // The cross has its lines in column 7 and row 7 of an 8 x 8 cell. With the origin at 1, device x
  // = 0 falls on cell column (0 - 1) mod 8 = 7, and device (1, 1) on cell (0, 0), which is
  // background.
  SetBrushOrgEx(c.Dc, 1, 1, nullptr);
  SetBkMode(c.Dc, OPAQUE);
  SetBkColor(c.Dc, RGB(255, 0, 0));
  FillRect(c.Dc, &r, hatch);
  EXPECT_EQ(c.At(0, 0), 0u);  // the hatch lines moved to x = 0 and y = 0
  EXPECT_EQ(c.At(1, 1), 0x0000FFu);
  DeleteObject(hatch);

  // An 8 x 8 monochrome pattern: 0 bits in the text colour, 1 bits in the background colour.
  const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  // Bitmap rows are padded to 16 bits, so each WORD is one row, and its low byte holds the eight
  // pixels with the leftmost in the highest bit. 0x55 is 01010101, which reads text, background,
  // text, background: "bgbg".
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH checker = CreatePatternBrush(mono);
  // The brush keeps its own copy of the pattern, so the bitmap can go before the brush is used.
  DeleteObject(mono);
  SetBrushOrgEx(c.Dc, 0, 0, nullptr);
  // A monochrome pattern takes its colours from the DC when it is painted, so setting them after
  // creating the brush works.
  SetTextColor(c.Dc, RGB(0, 0, 255));
  SetBkColor(c.Dc, RGB(0, 255, 0));
  FillRect(c.Dc, &r, checker);
  EXPECT_TRUE(c.Art({0, 0, 4, 2}, R"(
      bgbg
      gbgb)"));
  DeleteObject(checker);
}

// A frame far larger than the device (a control given a huge border) draws only the part that
// lies on it, at once.
TEST(Primitives, AFocusRectFarLargerThanTheDeviceDrawsThePartOnIt) {
  TCanvas c(6, 5);
  // The right and bottom edges lie far off the canvas, so only the top and left edges show. The
  // dots fall where x + y is even: x = 1, 3, 5 on row 1, then y = 3 in column 1.
  const RECT r{1, 1, 2000000000, 2000000000};
  DrawFocusRect(c.Dc, &r);
  EXPECT_TRUE(c.Art({0, 0, 6, 5}, R"(
      ......
      .#.#.#
      ......
      .#....
      ......)"));
}

TEST(Primitives, FocusRectIsAnExclusiveOrFrame) {
  TCanvas c(6, 5);
  const RECT r{0, 0, 6, 5};
  DrawFocusRect(c.Dc, &r);
  EXPECT_TRUE(c.Art({0, 0, 6, 5}, R"(
      #.#.#.
      .....#
      #.....
      .....#
      #.#.#.)"));
  // The same frame again inverts the same pixels back to white, which is how a focus mark is
  // removed.
  DrawFocusRect(c.Dc, &r);
  EXPECT_TRUE(c.Art({0, 0, 6, 5}, R"(
      ......
      ......
      ......
      ......
      ......)"));
}

TEST(Primitives, PatBltAndInvertUseRasterOperations) {
  TCanvas c(4, 1);
  orv::TSurface& s = c.Surface();
  s.Fill(orv::MakePixel(0x10, 0x20, 0x30, 0x40));
  const RECT r{0, 0, 2, 1};
  InvertRect(c.Dc, &r);
  EXPECT_EQ(s.Pixel(0, 0), ~orv::MakePixel(0x10, 0x20, 0x30, 0x40));
  SelectObject(c.Dc, GetStockObject(BLACK_BRUSH));
  // The last two numbers are a width and a height, not a right and bottom edge: this paints x = 2
  // and 3.
  PatBlt(c.Dc, 2, 0, 2, 1, PATCOPY);
  EXPECT_EQ(s.Pixel(2, 0), 0u);
  EXPECT_FALSE(PatBlt(c.Dc, 0, 0, 1, 1, SRCCOPY));  // no source
}

TEST(Primitives, ClippingRectanglesRegionsAndSaveRestore) {
  TCanvas c(6, 4);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT all{0, 0, 6, 4};
  const int level = SaveDC(c.Dc);
  EXPECT_EQ(level, 1);
  IntersectClipRect(c.Dc, 1, 0, 5, 4);
  ExcludeClipRect(c.Dc, 2, 1, 4, 3);
  RECT box;
  EXPECT_EQ(GetClipBox(c.Dc, &box), COMPLEXREGION);
  // The hole lies wholly inside, so the bounding box does not shrink; only COMPLEXREGION tells
  // that something was cut out.
  EXPECT_EQ(box, (RECT{1, 0, 5, 4}));
  EXPECT_TRUE(RectVisible(c.Dc, &box));
  const RECT hole{2, 1, 4, 3};
  EXPECT_FALSE(RectVisible(c.Dc, &hole));
  EXPECT_TRUE(PtVisible(c.Dc, 1, 1));
  SaveDC(c.Dc);
  // The clip stays in device coordinates when the origin moves: the fill still starts at device
  // column 1, not 2.
  SetWindowOrgEx(c.Dc, -1, 0, nullptr);  // logical x = device x - 1
  FillRect(c.Dc, &all, black);
  // A positive number names a saved level. Going back to level 1 also drops the second save, which
  // is why the relative restore below fails.
  RestoreDC(c.Dc, level);  // back past both levels
  EXPECT_TRUE(c.Art({0, 0, 6, 4}, R"(
      .####.
      .#..#.
      .#..#.
      .####.)"));
  // GetClipRgn copies into a region that has to exist already, and returns 0 for no clip or 1 when
  // it copied one.
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(c.Dc, probe), 0);  // the clip is gone
  EXPECT_FALSE(RestoreDC(c.Dc, -1));       // nothing left to restore
  // A selected clip region is copied: changing the region later does not move the clip.
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  SelectClipRgn(c.Dc, r);
  OffsetRgn(r, 3, 3);
  HBRUSH red = Solid(RGB(255, 0, 0));
  // Asks for the whole canvas, but the clip lets through only (0, 0). Pixel (3, 3) keeps the black
  // of the earlier fill; it would be red had the clip followed the moved region.
  FillRect(c.Dc, &all, red);
  EXPECT_EQ(c.At(0, 0), 0x0000FFu);
  EXPECT_EQ(c.At(3, 3), 0x000000u);
  EXPECT_EQ(GetClipRgn(c.Dc, probe), 1);
  RECT rb;
  GetRgnBox(probe, &rb);
  EXPECT_EQ(rb, (RECT{0, 0, 1, 1}));
  SelectClipRgn(c.Dc, nullptr);
  DeleteObject(r);
  DeleteObject(probe);
  DeleteObject(red);
}

TEST(Primitives, ViewportAndWindowOriginsShiftDrawing) {
  TCanvas c(4, 4);
  SetViewportOrgEx(c.Dc, 2, 1, nullptr);
  SetWindowOrgEx(c.Dc, 1, 0, nullptr);
  POINT p{0, 0};
  LPtoDP(c.Dc, &p, 1);
  // Device = logical - window origin + viewport origin: x = 0 - 1 + 2 = 1, y = 0 - 0 + 1 = 1.
  EXPECT_EQ(p, (POINT{1, 1}));
  SetPixel(c.Dc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(c.At(1, 1), 0x0000FFu);
  EXPECT_EQ(GetPixel(c.Dc, 0, 0), 0x0000FFu);
  // Logical x = 100 maps to device 101, outside the canvas, so there is no colour to return.
  EXPECT_EQ(GetPixel(c.Dc, 100, 0), CLR_INVALID);
}

TEST(Primitives, DeletingASelectedObjectWaitsUntilItIsDeselected) {
  TCanvas c(2, 1);
  HBRUSH b = Solid(RGB(255, 0, 0));
  SelectObject(c.Dc, b);
  // Reports success at once although the brush is still selected; the PatBlt below still paints
  // with it.
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(GetObjectType(b), OBJ_BRUSH);  // still alive while selected
  PatBlt(c.Dc, 0, 0, 1, 1, PATCOPY);
  EXPECT_EQ(c.At(0, 0), 0x0000FFu);
  SelectObject(c.Dc, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetObjectType(b), 0u);  // freed now
  // Deleting a stock object succeeds and does nothing, so the handle stays valid.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
}

TEST(Primitives, ObjectQueriesDescribeWhatWasCreated) {
  HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  LOGPEN lp{};
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(4, 5, 6));
  LOGBRUSH lb{};
  GetObject(hatch, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_BDIAGONAL));
  LOGBRUSH sys{};
  // This brush belongs to the system, so it is not deleted with the others below.
  GetObject(GetSysColorBrush(COLOR_WINDOW), sizeof sys, &sys);
  EXPECT_EQ(sys.lbColor, GetSysColor(COLOR_WINDOW));
  DeleteObject(pen);
  DeleteObject(hatch);
}

TEST(Primitives, SystemColoursComeFromASettableTable) {
  TCanvas c(1, 1);
  orv::SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
  const RECT r{0, 0, 1, 1};
  FillRect(c.Dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(c.At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  // Passing null drops the colour set above, so it does not leak into tests that run later.
  orv::SetSysColorTable(nullptr);
  EXPECT_NE(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
}

TEST(Primitives, PathsFillAsPolygons) {
  TCanvas c(6, 6);
  SelectObject(c.Dc, GetStockObject(BLACK_BRUSH));
  BeginPath(c.Dc);
  MoveToEx(c.Dc, 1, 1, nullptr);
  LineTo(c.Dc, 5, 1);
  LineTo(c.Dc, 5, 5);
  LineTo(c.Dc, 1, 5);
  CloseFigure(c.Dc);
  EndPath(c.Dc);
  EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);  // nothing drawn while recording
  // Uses the brush alone. The corners run from 1 to 5, and as with other fills the right and
  // bottom edges are left out, giving 4 x 4 pixels.
  FillPath(c.Dc);
  EXPECT_TRUE(c.Art({0, 0, 6, 6}, R"(
      ......
      .####.
      .####.
      .####.
      .####.
      ......)"));
  EXPECT_FALSE(FillPath(c.Dc));  // the path is used up
}

}  // namespace
