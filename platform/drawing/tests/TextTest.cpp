#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/drawing/tests/DrawingFixture.h"
#include "platform/runtime/AnsiString.h"

using drawing_test::TCanvas;

namespace {

// The test font at -8: cell 10 (ascent 8, descent 2, internal leading 2), every character 5
// wide, capitals 6 high (rows 2..7), small letters 4 (rows 4..7).
HFONT TestFont(int height = -8, int weight = FW_NORMAL, int escapement = 0, bool underline = false,
               bool strike = false) {
  return CreateFont(height, 0, escapement, escapement, weight, 0, underline, strike,
                    DEFAULT_CHARSET, 0, 0, 0, 0, orv::kTestFontFace);
}

struct TFontScope {
  TFontScope(HDC dc, HFONT font) : Dc(dc), Font(font), Old(SelectObject(dc, font)) {}
  ~TFontScope() {
    SelectObject(Dc, Old);
    DeleteObject(Font);
  }
  HDC Dc;
  HFONT Font;
  HGDIOBJ Old;
};

// The bounding box of the pixels that are not white.
TRect Inked(orv::TSurface& s) {
  TRect r{s.Width(), s.Height(), 0, 0};
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if ((s.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

TEST(TestFont, HasFixedMetricsAndExtents) {
  TCanvas c(40, 20);
  TFontScope f(c.Dc, TestFont());
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(c.Dc, &tm));
  EXPECT_EQ(tm.tmHeight, 10);
  EXPECT_EQ(tm.tmAscent, 8);
  EXPECT_EQ(tm.tmDescent, 2);
  EXPECT_EQ(tm.tmInternalLeading, 2);
  EXPECT_EQ(tm.tmAveCharWidth, 5);
  EXPECT_EQ(tm.tmCharSet, RUSSIAN_CHARSET);
  char face[32];
  GetTextFace(c.Dc, sizeof face, face);
  EXPECT_STREQ(face, orv::kTestFontFace);

  SIZE size;
  const AnsiString text = "Ab Юя"_a;
  GetTextExtentPoint32(c.Dc, text.c_str(), int(text.size()), &size);
  EXPECT_EQ(size, (SIZE{25, 10}));
  INT fit = 0, dx[5];
  GetTextExtentExPoint(c.Dc, text.c_str(), 5, 12, &fit, dx, &size);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[0], 5);
  EXPECT_EQ(dx[4], 25);
  SetTextCharacterExtra(c.Dc, 1);
  GetTextExtentPoint32(c.Dc, "ab", 2, &size);
  EXPECT_EQ(size.cx, 12);
  SetTextCharacterExtra(c.Dc, 0);
  // A positive height is the cell height.
  TFontScope g(c.Dc, TestFont(20));
  GetTextMetrics(c.Dc, &tm);
  EXPECT_EQ(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmAveCharWidth, 10);
}

TEST(TextOut, PlacesTheCellByTheTextAlignment) {
  TCanvas c(20, 12);
  TFontScope f(c.Dc, TestFont());
  SetBkMode(c.Dc, TRANSPARENT);
  TextOut(c.Dc, 1, 1, "H", 1);
  // The box of a capital: columns 1..4, rows 1+2 .. 1+7.
  EXPECT_TRUE(c.Art({0, 0, 7, 10}, R"(
      .......
      .......
      .......
      .####..
      .#..#..
      .#..#..
      .#..#..
      .#..#..
      .####..
      .......)"));
  EXPECT_EQ(c.AlphaAt(1, 3), 0);
  const RECT all{0, 0, 20, 12};
  FillRect(c.Dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextAlign(c.Dc, TA_RIGHT | TA_BASELINE);
  TextOut(c.Dc, 20, 10, "Hi", 2);
  EXPECT_EQ(Inked(c.Surface()), (TRect{10, 4, 19, 10}));
  // Opaque mode paints the cell behind the text.
  FillRect(c.Dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextAlign(c.Dc, TA_LEFT | TA_TOP);
  SetBkMode(c.Dc, OPAQUE);
  SetBkColor(c.Dc, RGB(0, 255, 0));
  TextOut(c.Dc, 2, 1, " ", 1);
  EXPECT_EQ(Inked(c.Surface()), (TRect{2, 1, 7, 11}));
  EXPECT_EQ(c.At(2, 1), RGB(0, 255, 0));
}

TEST(TextOut, UpdatesTheCurrentPosition) {
  TCanvas c(30, 12);
  TFontScope f(c.Dc, TestFont());
  SetTextAlign(c.Dc, TA_UPDATECP);
  MoveToEx(c.Dc, 3, 0, nullptr);
  TextOut(c.Dc, 0, 0, "ab", 2);
  TextOut(c.Dc, 0, 0, "c", 1);
  POINT p;
  GetCurrentPositionEx(c.Dc, &p);
  EXPECT_EQ(p, (POINT{18, 0}));
}

TEST(ExtTextOut, ClipsAndFillsItsRectangle) {
  TCanvas c(20, 12);
  TFontScope f(c.Dc, TestFont());
  SetBkColor(c.Dc, RGB(255, 0, 0));
  const RECT r{0, 0, 7, 12};
  ExtTextOut(c.Dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "HH", 2, nullptr);
  EXPECT_EQ(c.At(6, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(5, 3), 0u);         // second glyph starts at 5...
  EXPECT_EQ(c.At(7, 3), 0xFFFFFFu);  // ...and is cut at 7
  // Explicit advances.
  const INT dx[2] = {10, 10};
  const RECT all{0, 0, 20, 12};
  FillRect(c.Dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(c.Dc, TRANSPARENT);
  ExtTextOut(c.Dc, 0, 0, 0, nullptr, "HH", 2, dx);
  EXPECT_EQ(c.At(10, 2), 0u);
  EXPECT_EQ(c.At(5, 2), 0xFFFFFFu);
}

TEST(TextOut, UnderlineStrikeOutAndBold) {
  TCanvas c(12, 12);
  TFontScope f(c.Dc, TestFont(-8, FW_BOLD, 0, true, true));
  SetBkMode(c.Dc, TRANSPARENT);
  TextOut(c.Dc, 0, 0, "a ", 2);
  EXPECT_TRUE(c.Art({0, 0, 11, 10}, R"(
      ...........
      ...........
      ...........
      ...........
      ####.......
      ####.......
      ##########.
      ####.......
      ##########.
      ...........)"));
}

TEST(TextOut, EscapementTurnsTheText) {
  for (int esc : {900, 2700}) {
    TCanvas c(30, 30);
    TFontScope f(c.Dc, TestFont(-8, FW_NORMAL, esc));
    SetBkMode(c.Dc, TRANSPARENT);
    TextOut(c.Dc, 15, 15, "HHH", 3);
    const TRect ink = Inked(c.Surface());
    // Three capitals of 4 x 6 along the text: 14 long, 6 across.
    EXPECT_EQ(ink.Height(), 14) << esc;
    EXPECT_EQ(ink.Width(), 6) << esc;
    if (esc == 900) {
      EXPECT_EQ(ink.Bottom, 15);  // runs upward from the reference point
      EXPECT_EQ(ink.Left, 15 + 2);
    } else {
      EXPECT_EQ(ink.Top, 15);  // runs downward
      EXPECT_EQ(ink.Right, 15 - 2);
    }
  }
}

// Any other escapement turns the run about its reference point by that angle: its opaque cell
// and its ink lie in the turned cell, and the caller's clip rectangle still clips it.
TEST(TextOut, AnEscapementOtherThanAQuarterTurnsTheCellAndItsInk) {
  for (int esc : {300, 450, 1350, 2000}) {
    SCOPED_TRACE(esc);
    const double a = esc * M_PI / 1800;
    // Where a pixel's centre lies in the text's frame (along the text, down from its top).
    auto unturn = [&](int x, int y, double& u, double& v) {
      const double dx = x + 0.5 - 30, dy = y + 0.5 - 30;
      u = dx * std::cos(a) - dy * std::sin(a);
      v = dx * std::sin(a) + dy * std::cos(a);
    };
    TCanvas c(60, 60);
    TFontScope f(c.Dc, TestFont(-8, FW_NORMAL, esc));
    SetBkMode(c.Dc, OPAQUE);
    SetBkColor(c.Dc, RGB(255, 0, 0));
    TextOut(c.Dc, 30, 30, "HHH", 3);
    // The cell: 15 along the text, 10 across.
    int painted = 0, inked = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const COLORREF p = c.At(x, y);
        if (p == RGB(255, 255, 255)) continue;
        ++painted;
        if (p != RGB(255, 0, 0)) ++inked;
        double u, v;
        unturn(x, y, u, v);
        // Ink is sampled between the glyphs' pixels: it reaches up to a pixel's half past them.
        if (u < -0.75 || u > 15.75 || v < -0.75 || v > 10.75) ++outside;
      }
    EXPECT_NEAR(painted, 150, 6) << "the turned cell, a pixel for each of its 15 x 10";
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inked, 3 * 14) << "three capitals' outlines";

    TCanvas clipped(60, 60);
    TFontScope g(clipped.Dc, TestFont(-8, FW_NORMAL, esc));
    SetBkMode(clipped.Dc, TRANSPARENT);
    const RECT clip{0, 0, 60, 28};
    ExtTextOut(clipped.Dc, 30, 30, ETO_CLIPPED, &clip, "HHH", 3, nullptr);
    const TRect ink = Inked(clipped.Surface());
    if (esc < 1800) {
      EXPECT_GT(ink.Width(), 0) << "the part above the clip's bottom";
    }
    EXPECT_LE(ink.Bottom, 28);
  }
}

// Text drawn inside a path bracket paints nothing and adds its glyphs' shapes: filled, the path
// covers exactly the pixels the text inks (the test font's glyphs are whole pixels), turned by
// each quarter turn, with the underline, strike-out and "&" mark (their bars overlap the glyphs:
// filled by winding, the overlaps stay filled).
TEST(TextOut, TextInAPathAddsTheGlyphsShapesAndPaintsNothing) {
  struct TCase {
    int Escapement, Weight;
    bool Lines, Prefix;
  } cases[] = {{0, FW_NORMAL, false, true}, {0, FW_BOLD, true, false}, {900, FW_NORMAL, true, false},
               {1800, FW_NORMAL, false, false}, {2700, FW_BOLD, false, false}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "escapement " << k.Escapement << ", weight " << k.Weight);
    // Painted in the transparent mode; recorded with an opaque background, which a path ignores.
    auto draw = [&](HDC dc, UINT options) {
      if (k.Prefix) {
        RECT r{10, 10, 50, 30};
        DrawText(dc, "&Hb g", 5, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
      } else {
        const RECT cell{0, 0, 50, 50};
        ExtTextOut(dc, 25, 25, options, &cell, "Hb g", 4, nullptr);
      }
    };
    TCanvas painted(50, 50), filled(50, 50);
    for (TCanvas* c : {&painted, &filled}) {
      SelectObject(c->Dc, CreateFont(-8, 0, k.Escapement, k.Escapement, k.Weight, 0, k.Lines, k.Lines,
                                     DEFAULT_CHARSET, 0, 0, 0, 0, orv::kTestFontFace));
      SetBkColor(c->Dc, RGB(255, 0, 0));
    }
    SetBkMode(painted.Dc, TRANSPARENT);
    draw(painted.Dc, 0);
    SetBkMode(filled.Dc, OPAQUE);
    if (k.Lines) SetPolyFillMode(filled.Dc, WINDING);
    BeginPath(filled.Dc);
    draw(filled.Dc, ETO_OPAQUE);
    EndPath(filled.Dc);
    int painting = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) painting += filled.At(x, y) != RGB(255, 255, 255);
    EXPECT_EQ(painting, 0) << "pixels painted while the path records";
    SelectObject(filled.Dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(FillPath(filled.Dc));
    int inked = 0, differ = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        inked += painted.At(x, y) == 0;
        differ += painted.At(x, y) != filled.At(x, y);
      }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differ, 0);
    for (TCanvas* c : {&painted, &filled}) DeleteObject(SelectObject(c->Dc, GetStockObject(SYSTEM_FONT)));
  }
}

TEST(TabbedText, ExpandsTabsToStops) {
  TCanvas c(100, 12);
  TFontScope f(c.Dc, TestFont());
  EXPECT_EQ(GetTabbedTextExtent(c.Dc, "a\tb", 3, 0, nullptr), DWORD((10 << 16) | 45));
  const INT stops[1] = {12};
  EXPECT_EQ(GetTabbedTextExtent(c.Dc, "a\tb", 3, 1, stops) & 0xFFFF, 17u);
  const INT list[2] = {7, 30};
  SetBkMode(c.Dc, TRANSPARENT);
  const LONG r = TabbedTextOut(c.Dc, 0, 0, "a\tb\tc", 5, 2, list, 0);
  EXPECT_EQ(r & 0xFFFF, 35);
  EXPECT_EQ(c.At(7, 5), 0u);  // "b" at 7
  EXPECT_EQ(c.At(30, 5), 0u);  // "c" at 30
}

}  // namespace
