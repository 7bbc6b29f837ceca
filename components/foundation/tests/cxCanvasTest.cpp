/*
 * Draws on small in-memory device contexts and compares the result pixel by pixel, mostly with
 * letter pictures in which each letter stands for a colour. The tests cover fills, borders, tiles,
 * clipping, text layout, saved states and regions, the last of them also against a plain bitmask
 * computed alongside. Two kinds of canvas are used: one made straight on a device context, and one
 * wrapped around a platform bitmap's canvas, where both share the same brush, font and pen. The
 * shared paint and screen canvases are process-wide, so their tests leave them closed again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxStyles.h"
#include "components/foundation/tests/PaintFixture.h"
#include "platform/drawing/Gdi.h"

namespace {

using paint_test::TPaintDC;
using CanvasPtr = std::unique_ptr<TcxCanvas, orv::FreeDeleter>;
using RegionPtr = std::unique_ptr<TcxRegion, orv::FreeDeleter>;
using BitmapPtr = std::unique_ptr<TcxBitmap, orv::FreeDeleter>;

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// A negative height asks for the height of the characters and not of the line cell. With -8 the
// test font has cells 10 high and 5 wide, and the positions expected below are worked out from
// these.
LOGFONT TestFont(int height = -8) {
  LOGFONT lf{};
  lf.lfHeight = height;
  std::strcpy(lf.lfFaceName, orv::kTestFontFace);
  return lf;
}

// The bounding box of the pixels that differ from the background.
TRect Ink(TPaintDC& dc, const TRect& area, COLORREF background = 0xFFFFFF) {
  // The box starts inside out, so the first differing pixel sets all four sides. If none is found,
  // Left is still INT32_MAX and an empty rectangle is returned. Right and Bottom lie one past the
  // last pixel.
  TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (dc.At(x, y) != background) {
        box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
               std::max(box.Bottom, y + 1)};
      }
  return box.Left == INT32_MAX ? TRect{} : box;
}

TEST(TcxCanvas, FillsHonourNoneAndDefault) {
  TPaintDC dc(4, 2);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  canvas->SetBrushColor(clBlue);
  // clNone paints nothing, clDefault paints with the brush the canvas holds, here blue, and any
  // other colour is painted as given.
  canvas->FillRectWithColor({0, 0, 4, 2}, clNone);
  canvas->FillRectWithColor({0, 0, 2, 2}, clDefault);
  canvas->FillRectWithColor({2, 0, 4, 1}, clRed);
  canvas->FillRect({3, 1, 4, 2}, clBtnFace);
  EXPECT_TRUE(dc.Art({0, 0, 4, 2}, R"(
      bbrr
      bb.f)", {{'.', 0xFFFFFF}, {'b', kBlue}, {'r', kRed}, {'f', RGB(212, 208, 200)}}));
  // FillRect with a colour leaves that colour in the brush, so later fills with clDefault would
  // use it.
  EXPECT_EQ(canvas->GetBrushColor(), clBtnFace);
  canvas->SetBrushClear(true);
  EXPECT_TRUE(canvas->IsBrushClear());
  canvas->FillRectWithColor({0, 0, 4, 2}, clDefault);  // a clear brush fills nothing
  EXPECT_EQ(dc.At(0, 0), kBlue);
  // Choosing a colour makes a clear brush solid again.
  canvas->SetBrushColor(clRed);
  EXPECT_FALSE(canvas->IsBrushClear());
}

// Text drawn over a ground leaves the brush clear in the ground's colour. Every drawing that is
// given a colour, and a style applied with a colour, then draws in it, as it does when the brush
// was clear in any other colour.
TEST(TcxCanvas, ColouredStripsFramesAndRegionsDrawAfterTextLeftTheBrushClearInThatColour) {
  const struct {
    const char* Name;
    void (*Draw)(TcxCanvas*);
    const char* Art;
  } cases[] = {
      {"DrawBorderLines", [](TcxCanvas* c) { c->DrawBorderLines({0, 0, 4, 3}, clRed, 1, {bLeft, bTop}); },
       "rrrr\nr...\nr..."},
      {"DrawTwoColorFrame", [](TcxCanvas* c) { c->DrawTwoColorFrame({0, 0, 4, 3}, clRed, clRed, {bLeft, bBottom}, 1); },
       "r...\nr...\nrrrr"},
      {"FillRectWithBorders",
       [](TcxCanvas* c) { c->FillRectWithBorders({0, 0, 4, 3}, clRed, nullptr, {}, clDefault, 0, false); },
       "rrrr\nrrrr\nrrrr"},
      {"FillRegionWithColor",
       [](TcxCanvas* c) {
         RegionPtr region(new TcxRegion(1, 0, 3, 3));
         c->FillRegionWithColor(region->GetHandle(), clRed);
       },
       ".rr.\n.rr.\n.rr."},
      {"FrameRegionWithColor",
       [](TcxCanvas* c) {
         RegionPtr region(new TcxRegion(0, 0, 4, 3));
         c->FrameRegionWithColor(region->GetHandle(), clRed, 1, 1);
       },
       "rrrr\nr..r\nrrrr"},
      // A cell's style applied, as before a custom drawing, then its ground in the canvas brush.
      {"ApplyStyleParams",
       [](TcxCanvas* c) {
         TcxViewParams params;
         params.Color = clRed;
         params.TextColor = clBlack;
         c->ApplyStyleParams(params);
         c->FillRectOrTile({0, 0, 4, 3}, nullptr);
       },
       "rrrr\nrrrr\nrrrr"},
  };
  for (const auto& c : cases) {
    TPaintDC dc(4, 3);
    CanvasPtr canvas(new TcxCanvas(dc.Dc));
    canvas->SetFont(TestFont());
    canvas->FillRectWithColor({0, 0, 4, 3}, clRed);
    // The brush is now clear but still carries red. A drawing that compared only the colours would
    // find red already set, keep the clear brush and paint nothing.
    canvas->SetBrushClear(true);
    canvas->DrawTextInRect("a", {0, 0, 4, 3}, cxSingleLine);
    // Wipes the red ground and the text, so that only what the case itself draws is compared.
    dc.Clear(0xFFFFFF);
    c.Draw(canvas.get());
    EXPECT_TRUE(dc.Art({0, 0, 4, 3}, c.Art, {{'.', 0xFFFFFF}, {'r', kRed}})) << c.Name;
  }
}

TEST(TcxCanvas, BorderLinesFramesAndEdges) {
  TPaintDC dc(12, 10);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // Width 5 on a rectangle 3 pixels wide: each strip is the whole 3 pixels.
  canvas->DrawBorderLines({0, 0, 3, 2}, clRed, 5, {bLeft, bRight});
  // Left and top take the first colour, right and bottom the second. Where they meet, at the top
  // right and bottom left corners, the second colour shows.
  canvas->DrawTwoColorFrame({4, 0, 9, 4}, clRed, clBlue, cxBordersAll, 1);
  // The top strip is 5 x 2 pixels and the left one 2 x 5, and they overlap in the corner.
  canvas->DrawBorderLines({0, 5, 5, 10}, clBlue, 2, {bTop, bLeft});
  canvas->Draw3DEdge({6, 5, 12, 10}, true, false);
  EXPECT_TRUE(dc.Art({0, 0, 12, 10}, R"(
      rrr.rrrrb...
      rrr.r...b...
      ....r...b...
      ....bbbbb...
      ............
      bbbbb.kkkkkl
      bbbbb.k....l
      bb....k....l
      bb....k....l
      bb....llllll)",
      {{'.', 0xFFFFFF}, {'r', kRed}, {'b', kBlue}, {'k', RGB(64, 64, 64)}, {'l', RGB(212, 208, 200)}}));
}

TEST(TcxCanvas, ExcludingStripsLeavesThemOutOfTheClip) {
  TPaintDC dc(6, 3);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // The last argument takes each strip out of the clip once it is drawn. The blue fill over the
  // whole area then leaves the red columns 0 and 5 standing.
  canvas->DrawBorderLines({0, 0, 6, 3}, clRed, 1, {bLeft, bRight}, true);
  canvas->FillRectWithColor({0, 0, 6, 3}, clBlue);
  EXPECT_TRUE(dc.Art({0, 0, 6, 3}, R"(
      rbbbbr
      rbbbbr
      rbbbbr)", {{'r', kRed}, {'b', kBlue}}));
}

TEST(TcxCanvas, TilesSitOnTheCanvasGridAlsoLeftOfTheOrigin) {
  BitmapPtr tile(new TcxBitmap(4, 4, pf32bit));
  // Each tile pixel carries its own position in its colour, red for the column and green for the
  // row, so a tile shifted by one pixel shows up.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(tile->GetCanvas()->GetDCHandle(), x, y, RGB(x * 60, y * 60, 0));
  TPaintDC dc(12, 8);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  // The window origin puts logical (-6, -6) at the top-left pixel.
  canvas->SetWindowOrigin({-6, -6});
  // Logical (-5, -5) is device pixel (1, 1), so the fill covers device columns 1 to 10 and rows 1
  // to 6.
  canvas->FillRectOrTile({-5, -5, 5, 1}, tile.get());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const int lx = x - 6, ly = y - 6;
      const bool inside = lx >= -5 && lx < 5 && ly >= -5 && ly < 1;
      // The remainder of a negative number is negative in C++, so 4 is added and the remainder
      // taken again. For lx -5 that is -1, then 3: the fill starts with the last column of a tile.
      const int tx = ((lx % 4) + 4) % 4, ty = ((ly % 4) + 4) % 4;
      EXPECT_EQ(dc.At(x, y), inside ? RGB(tx * 60, ty * 60, 0) : 0xFFFFFFu) << x << "," << y;
    }
  // Tiles stay on the grid of the origin: a 16 x 16 tile into (8, 8, 40, 24) starts at tile
  // offset (8, 8).
  BitmapPtr big(new TcxBitmap(16, 16, pf32bit));
  big->GetCanvas()->FillRectWithColor(big->GetBoundsRect(), clBlue);
  SetPixel(big->GetCanvas()->GetDCHandle(), 8, 8, kRed);
  TPaintDC wide(48, 32);
  CanvasPtr c2(new TcxCanvas(wide.Dc));
  c2->FillRectOrTile({8, 8, 40, 24}, big.get());
  EXPECT_EQ(wide.At(8, 8), kRed);
  // The red pixel at tile offset 8 repeats each 16 pixels, at 8 and 24. The next one, at 40, is
  // already outside the rectangle.
  EXPECT_EQ(wide.At(24, 8), kRed);
  EXPECT_EQ(Ink(wide, {0, 0, 48, 32}), (TRect{8, 8, 40, 24}));
}

TEST(TcxCanvas, ClipRegionStackNests) {
  TPaintDC dc(8, 4);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  RegionPtr none(canvas->CreateClipRegion());
  RECT box{};
  GetRgnBox(none->GetHandle(), &box);
  // With no clip set, the canvas hands back a region of 30000 x 30000 in place of an empty one.
  EXPECT_EQ(box, (TRect{0, 0, 30000, 30000}));
  canvas->PopClipRegion();  // empty stack: nothing
  canvas->PushClipRegion();
  canvas->IntersectClip({0, 0, 6, 4});
  canvas->PushClipRegion();
  // The clip is now columns 0 to 5 without 2 and 3, which gives the first row. The pop brings back
  // 0 to 5 for the second row.
  canvas->ExcludeFromClip({2, 0, 4, 4});
  canvas->FillRectWithColor({0, 0, 8, 1}, clRed);
  canvas->PopClipRegion();
  canvas->FillRectWithColor({0, 1, 8, 2}, clRed);
  // Intersecting 0 to 5 with 1 to 2 leaves two columns for the third row. The following pop
  // returns to the clip before the first push, so the last row is filled to its full width.
  canvas->SetClipRegion(new TcxRegion(1, 0, 3, 4), roIntersect);
  canvas->FillRectWithColor({0, 2, 8, 3}, clRed);
  canvas->PopClipRegion();
  canvas->FillRectWithColor({0, 3, 8, 4}, clRed);
  EXPECT_EQ(canvas->GetClipRegionStackDepth(), 0);
  EXPECT_TRUE(dc.Art({0, 0, 8, 4}, R"(
      rr..rr..
      rrrrrr..
      .rr.....
      rrrrrrrr)", {{'.', 0xFFFFFF}, {'r', kRed}}));
}

TEST(TcxCanvas, ClipRegionsAreRelativeToTheOrigin) {
  TPaintDC dc(8, 4);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  canvas->SetWindowOrigin({-2, 0});
  // The region is given in logical coordinates: columns 0 and 1 are device pixels 2 and 3 with the
  // origin at -2.
  canvas->SetClipRegion(new TcxRegion(0, 0, 2, 4), roSet);
  canvas->FillRectWithColor({-2, 0, 6, 4}, clRed);
  RegionPtr clip(canvas->CreateClipRegion(true));
  // Asked for relative to the origin, the clip comes back in the coordinates it was set with, not
  // in device pixels.
  EXPECT_TRUE(clip->IsEqual(RegionPtr(new TcxRegion(0, 0, 2, 4)).get()));
  EXPECT_TRUE(dc.Art({0, 0, 8, 1}, "..rr....", {{'.', 0xFFFFFF}, {'r', kRed}}));
}

TEST(TcxCanvas, StateStackRestoresColoursFontAndClip) {
  TPaintDC dc(8, 2);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  canvas->SetBrushColor(clRed);
  canvas->SetFontColor(clBlue);
  canvas->PushState();
  canvas->SetBrushColor(clLime);
  canvas->SetFontColor(clRed);
  canvas->SetFont(TestFont());
  canvas->IntersectClip({0, 0, 1, 1});
  canvas->PopState();
  canvas->PopState();  // empty stack: nothing
  EXPECT_EQ(canvas->GetBrushColor(), clRed);
  EXPECT_EQ(canvas->GetFontColor(), clBlue);
  // The font name is compared because the test font was chosen only after the push.
  EXPECT_NE(std::strcmp(canvas->GetFontInfo().lfFaceName, orv::kTestFontFace), 0);
  canvas->FillRectWithColor({0, 0, 8, 2}, clDefault);
  // Pixel (7, 1) lies outside the 1 x 1 clip set after the push, so red here shows that both the
  // clip and the brush are back.
  EXPECT_EQ(dc.At(7, 1), kRed);
}

TEST(TcxCanvas, TextFlagsTranslate) {
  // An ampersand is plain text unless cxShowPrefix is given, so no flags at all still yield
  // DT_NOPREFIX.
  EXPECT_EQ(cxFlagsToDTFlags(0), DT_NOPREFIX);
  EXPECT_EQ(cxFlagsToDTFlags(cxAlignRight | cxAlignBottom | cxSingleLine),
            DT_NOPREFIX | DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  // Word break also brings DT_EDITCONTROL, which lets a word too long for the line be split.
  // cxDontBreakChars leaves it out.
  EXPECT_EQ(cxFlagsToDTFlags(cxShowPrefix | cxWordBreak), DT_WORDBREAK | DT_EDITCONTROL);
  EXPECT_EQ(cxFlagsToDTFlags(cxWordBreak | cxDontBreakChars), DT_NOPREFIX | DT_WORDBREAK);
  EXPECT_EQ(cxFlagsToDTFlags(cxWordBreak | cxDontBreakChars | cxNoFullWidthCharBreak),
            DT_NOPREFIX | DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK);
  EXPECT_EQ(cxFlagsToDTFlags(cxDontPrint | cxShowEndEllipsis | cxShowPathEllipsis | cxExpandTabs |
                             cxDontClip | cxAlignHCenter | cxAlignVCenter),
            DT_NOPREFIX | DT_CALCRECT | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_EXPANDTABS |
                DT_NOCLIP | DT_CENTER | DT_VCENTER);
}

TEST(TcxCanvas, MeasuringAlignsTheTextInTheGivenRectangle) {
  TPaintDC dc(100, 40);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  canvas->SetFont(TestFont());  // cell 10 high, characters 5 wide
  EXPECT_EQ(canvas->GetTextSize("abcd"), (TSize{20, 10}));
  EXPECT_EQ(canvas->FontHeight(canvas->GetFontHandle()), 10);
  TRect r{10, 0, 60, 30};
  // Four characters take 20 x 10. Against the right and bottom edges that is 60 - 20 = 40 and 30 -
  // 10 = 20.
  canvas->MeasureTextRect("abcd", r, cxSingleLine | cxAlignRight | cxAlignBottom);
  EXPECT_EQ(r, (TRect{40, 20, 60, 30}));
  r = {10, 0, 60, 30};
  canvas->MeasureTextRect("abcd", r, cxSingleLine | cxAlignHCenter | cxAlignVCenter);
  // Centred across, the middle of 10 to 60 is 35, so the text runs from 25 to 45.
  EXPECT_EQ(r, (TRect{25, 10, 45, 20}));
  // No width: measured as if one pixel wide (a word per line).
  r = {0, 0, 0, 0};
  canvas->MeasureTextRect("ab cd", r, cxWordBreak | cxDontBreakChars);
  // Two words on two lines of 10. When words may be split as well, each of the four letters gets
  // its own line, which makes 40.
  EXPECT_EQ(r.Height(), 20);
  r = {0, 0, 0, 0};
  canvas->MeasureTextRect("ab cd", r, cxWordBreak);  // breaks between characters too
  EXPECT_EQ(r.Height(), 40);
  TRect a{0, 0, 50, 40};
  // In a width of 50 the text fits on one line of 10. The value 1 puts it at the bottom, 40 - 10 =
  // 30, and 2 centres it, (40 - 10) / 2 = 15.
  canvas->AlignMultiLineTextVertically(a, "ab cd", 1, false, false);
  EXPECT_EQ(a.Top, 30);
  a = {0, 0, 50, 40};
  canvas->AlignMultiLineTextVertically(a, "ab cd", 2, false, false, false);
  EXPECT_EQ(a.Top, 15);
  // With end ellipsis and word break: whole lines that fit.
  a = {0, 0, 50, 35};
  canvas->AlignMultiLineTextVertically(a, "x", 1, true, false, true, false, true);
  // Three whole lines of 10 fit into 35, and placed at the bottom they leave 5 above.
  EXPECT_EQ(a.Top, 5);
}

TEST(TcxCanvas, AlignedAndDisabledTextGolden) {
  TPaintDC dc(120, 64);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  canvas->SetFont(TestFont());
  canvas->SetBrushClear(true);
  canvas->SetFontColor(clBlack);
  const struct {
    TRect Rect;
    Integer Flags;
  } cells[] = {
      {{0, 0, 40, 20}, cxSingleLine | cxAlignLeft | cxAlignTop},
      {{40, 0, 80, 20}, cxSingleLine | cxAlignHCenter | cxAlignVCenter},
      {{80, 0, 120, 20}, cxSingleLine | cxAlignRight | cxAlignBottom},
      {{0, 20, 40, 64}, cxWordBreak | cxAlignBottom},
      {{40, 20, 80, 64}, cxWordBreak | cxAlignVCenter | cxAlignHCenter},
  };
  for (const auto& c : cells) canvas->DrawTextInRect("ab cd", c.Rect, c.Flags);
  // The last argument draws the text as disabled, which needs other colours for a moment. The
  // checks below make sure that the clear brush and the black font colour are back afterwards.
  canvas->DrawTextInRect("ab", {80, 20, 120, 40}, cxSingleLine | cxAlignHCenter | cxAlignVCenter, false);
  // Clipped: the text is wider than its cell.
  canvas->DrawTextInRect("abcdefgh", {80, 44, 100, 64}, cxSingleLine);
  EXPECT_TRUE(canvas->IsBrushClear());
  EXPECT_EQ(canvas->GetFontColor(), clBlack);
  EXPECT_EQ(Ink(dc, {0, 0, 40, 20}).Left, 0);
  EXPECT_LE(Ink(dc, {80, 44, 120, 64}).Right, 100);
  // Eight characters would reach 120, but the cell ends at 100. Ink from 96 on shows that the text
  // runs up to that edge and is not cut earlier.
  EXPECT_GE(Ink(dc, {80, 44, 120, 64}).Right, 96);
  // Five characters are 25 wide, so the spare 15 of the 40 pixels are halved to 7 and the ink
  // starts at 47.
  EXPECT_EQ(Ink(dc, {40, 0, 80, 20}).Left, 40 + (40 - 25) / 2);
  // Disabled text: a highlight copy one pixel right and down, then the shadow copy.
  TPaintDC grey(40, 20, RGB(212, 208, 200));
  CanvasPtr g(new TcxCanvas(grey.Dc));
  g->SetFont(TestFont());
  g->SetFontColor(clBlack);
  g->SetBrushColor(clBtnFace);
  g->DrawTextInRect("ab", {0, 0, 40, 20}, cxSingleLine, false);
  EXPECT_FALSE(g->IsBrushClear());
  EXPECT_EQ(g->GetFontColor(), clBlack);
  // The shadow copy's ink starts at its glyphs' top, the highlight copy ends one pixel lower.
  const TRect ink = Ink(grey, {0, 0, 40, 20}, RGB(212, 208, 200));
  EXPECT_EQ(ink, (TRect{0, 2, 10, 9}));
  int shadow = 0, highlight = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // RGB(128, 128, 128) is the shadow copy and white the highlight copy. Adding the comparisons
      // counts the pixels of each.
      shadow += grey.At(x, y) == RGB(128, 128, 128);
      highlight += grey.At(x, y) == RGB(255, 255, 255);
      // Every shadow pixel has its highlight twin one pixel down and right, or covers it.
      if (grey.At(x, y) == RGB(255, 255, 255)) {
        EXPECT_NE(grey.At(x - 1, y - 1), RGB(212, 208, 200)) << x << "," << y;
      }
    }
  EXPECT_GT(shadow, 10);
  EXPECT_GT(highlight, 3);
  EXPECT_TRUE(dc.Golden("canvas-text.png"));
}

TEST(TcxCanvas, FocusFramesAndInversion) {
  TPaintDC dc(6, 6);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  canvas->InvertArea({0, 0, 6, 6});
  // The first inversion has turned the white ground black, so the dots of the frames appear in
  // white.
  canvas->DrawFocusFrames({0, 0, 6, 6}, 2);
  canvas->SetFontColor(clRed);
  canvas->InvertArea({4, 4, 6, 6});
  // Two dotted rings, one inside the other, over the inverted (black) area; then the corner
  // inverted again.
  EXPECT_TRUE(dc.Art({0, 0, 6, 6}, R"(
      .#.#.#
      #.#.#.
      .###.#
      #.###.
      .#.##.
      #.#..#)", {{'.', 0xFFFFFF}, {'#', 0}}));
  // Focus frames are exclusive-or frames: drawing them again takes them away.
  canvas->InvertArea({4, 4, 6, 6});
  canvas->DrawFocusFrames({0, 0, 6, 6}, 2);
  // After both steps are repeated the area is evenly black, so measuring against black finds no
  // ink and returns the empty rectangle.
  EXPECT_EQ(Ink(dc, {0, 0, 6, 6}, 0), TRect{});
  // An inversion gives the plain copy back: a bitmap ground tiled after it shows the bitmap.
  BitmapPtr tile(new TcxBitmap(2, 2, pf32bit));
  tile->GetCanvas()->FillRectWithColor(tile->GetBoundsRect(), clRed);
  canvas->FillRectOrTile({0, 0, 6, 6}, tile.get());
  EXPECT_EQ(dc.At(0, 0), kRed);
  EXPECT_EQ(dc.At(5, 5), kRed);
}

TEST(TcxCanvas, RegionsFillAndFrame) {
  TPaintDC dc(6, 5);
  CanvasPtr canvas(new TcxCanvas(dc.Dc));
  RegionPtr region(new TcxRegion(0, 0, 6, 5));
  // The frame is drawn inside the region's edge and over the fill, so a 6 x 5 region keeps a blue
  // middle of 4 x 3.
  canvas->FillAndFrameRegion(region.get(), clBlue, clRed);
  EXPECT_TRUE(dc.Art({0, 0, 6, 5}, R"(
      rrrrrr
      rbbbbr
      rbbbbr
      rbbbbr
      rrrrrr)", {{'r', kRed}, {'b', kBlue}}));
}

// ---- Regions against a bitmask ----

using Mask = std::vector<bool>;
constexpr int kField = 24;

// Asks the region about each pixel of the 24 x 24 field, row by row. The result has the same order
// as RectMask, so the two can be compared directly.
Mask MaskOf(const TcxRegion& region) {
  Mask m(kField * kField);
  for (int y = 0; y < kField; ++y)
    for (int x = 0; x < kField; ++x) m[std::size_t(y * kField + x)] = region.PtInRegion(x, y);
  return m;
}

Mask RectMask(const TRect& r) {
  Mask m(kField * kField);
  for (int y = 0; y < kField; ++y)
    for (int x = 0; x < kField; ++x)
      m[std::size_t(y * kField + x)] = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
  return m;
}

TEST(TcxRegion, ArithmeticMatchesABruteForceBitmask) {
  std::mt19937 random(7);
  // Both ends are possible, 0 and 24, so a rectangle can reach the edge of the field. If two sides
  // come out equal, it is empty, which also tests operations with an empty region.
  std::uniform_int_distribution<int> coordinate(0, kField);
  for (int round = 0; round < 200; ++round) {
    RegionPtr region(new TcxRegion());
    Mask expected(kField * kField);
    for (int step = 0; step < 6; ++step) {
      int l = coordinate(random), t = coordinate(random), r = coordinate(random), b = coordinate(random);
      const TRect rect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
      // Turns a number from 0 to 3 straight into an operation, so this line and the switch below
      // have to be kept in step with the enumeration.
      const auto op = TcxRegionOperation(random() % 4);
      const Mask m = RectMask(rect);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        switch (op) {
          case roSet: expected[i] = m[i]; break;
          case roAdd: expected[i] = expected[i] || m[i]; break;
          case roSubtract: expected[i] = expected[i] && !m[i]; break;
          case roIntersect: expected[i] = expected[i] && m[i]; break;
        }
      }
      // The last argument lets CombineWith free the temporary region, so no pointer to it is kept
      // here.
      region->CombineWith(new TcxRegion(rect), op, true);
      // Checked after each step and not only at the end, so a failure names the first operation
      // that went wrong. ASSERT stops there, as later steps would only carry the error on.
      ASSERT_EQ(MaskOf(*region), expected) << "round " << round << " step " << step;
      bool any = false;
      for (bool bit : expected) any = any || bit;
      EXPECT_EQ(region->IsEmpty(), !any);
    }
    const int dx = coordinate(random) - kField / 2, dy = coordinate(random) - kField / 2;
    region->OffsetBy(dx, dy);
    for (int y = 0; y < kField; ++y)
      for (int x = 0; x < kField; ++x) {
        // The pixel at (x, y) was at (x - dx, y - dy) before the move. With dx 5, column 7 is
        // compared with 2, while column 3 would need -2, outside the mask, and is skipped.
        const int sx = x - dx, sy = y - dy;
        const bool was = sx >= 0 && sy >= 0 && sx < kField && sy < kField && expected[std::size_t(sy * kField + sx)];
        if (sx >= 0 && sy >= 0 && sx < kField && sy < kField) {
          ASSERT_EQ(region->PtInRegion(x, y), was);
        }
      }
  }
}

TEST(TcxRegion, EqualityEmptinessAndOwnership) {
  RegionPtr a(new TcxRegion()), b(new TcxRegion(5, 5, 5, 9));
  EXPECT_TRUE(a->IsEmpty());
  EXPECT_TRUE(a->IsEqual(b.get()));  // two empty regions, made differently
  EXPECT_FALSE(a->IsEqual(nullptr));
  RegionPtr c(new TcxRegion(0, 0, 4, 4)), d(new TcxRegion(0, 0, 2, 4));
  // Two halves of 2 x 4 joined together equal the 4 x 4 region made in one go: only the area
  // counts, not how it was put together.
  d->CombineWith(new TcxRegion(2, 0, 4, 4), roAdd);
  EXPECT_TRUE(c->IsEqual(d.get()));
  // Set copies; the other region survives unless asked to be freed.
  RegionPtr e(new TcxRegion(10, 10, 12, 12));
  a->CombineWith(e.get(), roSet, false);
  EXPECT_TRUE(a->IsEqual(e.get()));
  EXPECT_TRUE(e->PtInRegion(11, 11));
  // The round rectangle starts one pixel in.
  RegionPtr round(TcxRegion::CreateRoundFromRect({0, 0, 10, 10}, 4, 4));
  RECT box{};
  GetRgnBox(round->GetHandle(), &box);
  EXPECT_EQ(box, (TRect{1, 1, 10, 10}));
  // Destroying the handle leaves the object alive with a null handle, and RegionPtr still frees it
  // at the end.
  round->DestroyHandle();
  EXPECT_EQ(round->GetHandle(), nullptr);
}

// ---- Shared canvases ----

TEST(TcxPaintCanvas, NestedBeginsReturnToThePreviousHandle) {
  TPaintDC first(4, 4), second(4, 4);
  TcxPaintCanvas* canvas = GetPaintCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(GetPaintCanvas(), canvas);
  canvas->EndPaintOnDC();  // nothing open: nothing happens
  canvas->BeginPaintOnDC(first.Dc);
  canvas->SetBrushColor(clRed);
  // The second begin puts the red brush aside with the first DC. Blue then belongs to the second
  // one only.
  canvas->BeginPaintOnDC(second.Dc);
  EXPECT_EQ(canvas->GetDCHandle(), second.Dc);
  canvas->SetBrushColor(clBlue);
  canvas->FillRectWithColor({0, 0, 4, 4}, clDefault);
  CanvasPtr other(new TcxCanvas(first.Dc));
  // Opens a third level on a canvas that wraps the first DC again, so the same handle is in use on
  // two levels at once.
  canvas->BeginPaintOnCanvas(other.get());
  EXPECT_EQ(canvas->GetDCHandle(), first.Dc);
  canvas->EndPaintOnDC();
  canvas->EndPaintOnDC();
  EXPECT_EQ(canvas->GetDCHandle(), first.Dc);
  // Two ends have closed the third and second levels, so clDefault means the red brush of the
  // first level again.
  canvas->FillRectWithColor({0, 0, 4, 4}, clDefault);
  canvas->EndPaintOnDC();
  EXPECT_EQ(canvas->GetPaintDepth(), 0);
  EXPECT_FALSE(canvas->HandleAllocated());
  EXPECT_EQ(second.At(0, 0), kBlue);
  EXPECT_EQ(first.At(0, 0), kRed);
  // The second DC's own state came back: its brush is not the blue one.
  EXPECT_NE(GetCurrentObject(second.Dc, OBJ_BRUSH), GetStockObject(DC_BRUSH));
}

TEST(TcxScreenCanvas, MakesItsDCOnDemandAndLetsItGo) {
  TcxScreenCanvas* screen = GetScreenCanvas();
  ASSERT_NE(screen, nullptr);
  screen->FreeScreenHandle();  // an earlier test in this process may have drawn on the screen
  EXPECT_FALSE(screen->HandleAllocated());
  // Asking for the handle is what creates the DC, and FreeScreenHandle lets it go until the next
  // request.
  EXPECT_EQ(GetDeviceCaps(screen->GetDCHandle(), BITSPIXEL), 32);
  EXPECT_TRUE(screen->HandleAllocated());
  screen->FreeScreenHandle();
  EXPECT_FALSE(screen->HandleAllocated());
}

}  // namespace

namespace {

// A platform bitmap's canvas: the component canvas wraps it, as a control's or a bitmap's.
struct TWrappedBitmap {
  TWrappedBitmap(int width, int height) : Bitmap(new TBitmap) {
    Bitmap->SetPixelFormat(pf32bit);
    Bitmap->SetSize(width, height);
    Canvas.reset(new TcxCanvas(Bitmap->GetCanvas()));
  }
  ~TWrappedBitmap() {
    // The canvas wraps the bitmap's own canvas, so it has to go first. Left to the member's
    // destructor, it would be freed after the bitmap.
    Canvas.reset();
    orv::Free(Bitmap);
  }
  COLORREF At(int x, int y) { return ColorToRGB(Bitmap->GetCanvas()->GetPixels(x, y)); }
  TBitmap* Bitmap;
  CanvasPtr Canvas;
};

}  // namespace

TEST(TcxCanvas, WrapsThePlatformCanvasAndItsObjects) {
  TWrappedBitmap w(6, 2);
  TCanvas* platform = w.Bitmap->GetCanvas();
  EXPECT_EQ(w.Canvas->GetCanvas(), platform);
  EXPECT_EQ(w.Canvas->GetBrush(), platform->GetBrush());
  EXPECT_EQ(w.Canvas->GetFont(), platform->GetFont());
  // Equal colours change nothing, so no change notification reaches the platform canvas.
  w.Canvas->SetBrushColor(clRed);
  Integer changes = 0;
  struct TCounter : TObject {
    Integer* Count;
    void Changed(TObject*) { ++*Count; }
  } counter;
  counter.Count = &changes;
  platform->GetBrush()->SetOnChange(TNotifyEvent(&counter, &TCounter::Changed));
  w.Canvas->SetBrushColor(clRed);
  EXPECT_EQ(changes, 0);
  // The counter is destroyed before the bitmap, so the brush must not keep a handler that points
  // to it. The colour changes further down are not meant to be counted either.
  platform->GetBrush()->SetOnChange({});
  // Drawing through either canvas shares one brush.
  w.Canvas->FillRectWithColor({0, 0, 3, 2}, clDefault);
  // The colour is set on the platform's brush, and the next fill through the component canvas is
  // blue, because both hold the same object.
  platform->GetBrush()->SetColor(clBlue);
  w.Canvas->FillRectWithColor({3, 0, 6, 2}, clDefault);
  EXPECT_EQ(w.At(0, 0), kRed);
  EXPECT_EQ(w.At(5, 1), kBlue);
  // Style parameters: brush colour, font and font colour, and back.
  TcxViewParams params = w.Canvas->GetStyleParams();
  EXPECT_EQ(params.Color, clBlue);
  EXPECT_EQ(params.Font, platform->GetFont());
  TFont font;
  font.SetName(orv::kTestFontFace);
  font.SetHeight(-10);
  params.Font = &font;
  params.Color = clLime;
  // The text colour comes from the parameters and replaces that of the font, which has none set
  // here.
  params.TextColor = clMaroon;
  w.Canvas->ApplyStyleParams(params);
  EXPECT_EQ(platform->GetBrush()->GetColor(), clLime);
  EXPECT_EQ(platform->GetFont()->GetHeight(), -10);
  EXPECT_EQ(platform->GetFont()->GetColor(), clMaroon);
}

TEST(TcxCanvas, RestoringTheDCNeverLeavesStaleObjectsSelected) {
  // A brush changed after a save must be the one that draws after the restore, although the
  // restored DC holds the objects of the moment it was saved.
  TWrappedBitmap w(4, 1);
  w.Canvas->SetBrushColor(clRed);
  w.Canvas->FillRectWithColor({0, 0, 1, 1}, clDefault);
  w.Canvas->SetFontColor(clRed);
  w.Canvas->SaveDC();
  // SaveDC locks the platform canvas and RestoreDC unlocks it, so the two have to come in pairs.
  EXPECT_EQ(w.Bitmap->GetCanvas()->GetLockCount(), 1);
  w.Canvas->SetBrushColor(clBlue);
  w.Canvas->SetFontColor(clBlue);
  w.Canvas->FillRectWithColor({1, 0, 2, 1}, clDefault);
  // The DC now has the red brush from the time of the save selected, while the canvas's own brush
  // is blue. The canvas must select its objects anew before the next drawing, or columns 2 and 3
  // would turn red.
  w.Canvas->RestoreDC();
  EXPECT_EQ(w.Bitmap->GetCanvas()->GetLockCount(), 0);
  // Whoever asks for the DC finds the canvas's own objects and text colour in it.
  HDC dc = w.Canvas->GetDCHandle();
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), w.Canvas->GetBrushHandle());
  EXPECT_EQ(GetTextColor(dc), kBlue);
  w.Canvas->FillRectWithColor({2, 0, 4, 1}, clDefault);
  EXPECT_EQ(w.At(0, 0), kRed);
  EXPECT_EQ(w.At(1, 0), kBlue);
  EXPECT_EQ(w.At(3, 0), kBlue);
}

TEST(TcxCanvas, PushAndPopStateRestoreTheObjects) {
  TWrappedBitmap w(2, 1);
  w.Canvas->SetBrushColor(clRed);
  w.Canvas->SetFontColor(clGreen);
  w.Canvas->SetPenColor(clNavy);
  w.Canvas->GetFont()->SetHeight(-12);
  w.Canvas->PushState();
  w.Canvas->SetBrushColor(clBlue);
  w.Canvas->SetBrushClear(true);
  w.Canvas->SetFontColor(clYellow);
  // The height is changed on the font object itself, past the canvas. PopState still has to bring
  // back -12, so the state must hold the font's values and not just a pointer to it.
  w.Canvas->GetFont()->SetHeight(-20);
  w.Canvas->SetPenColor(clWhite);
  w.Canvas->PopState();
  EXPECT_EQ(w.Canvas->GetBrushColor(), clRed);
  EXPECT_FALSE(w.Canvas->IsBrushClear());
  EXPECT_EQ(w.Canvas->GetFontColor(), clGreen);
  EXPECT_EQ(w.Canvas->GetFont()->GetHeight(), -12);
  EXPECT_EQ(w.Canvas->GetPenColor(), clNavy);
  w.Canvas->FillRectWithColor({0, 0, 2, 1}, clDefault);
  EXPECT_EQ(w.At(1, 0), kRed);
  EXPECT_EQ(w.Canvas->GetStateStackDepth(), 0);
}

TEST(TcxCanvas, SynchronizesWithTheObjectsSelectedIntoADC) {
  TPaintDC dc(2, 2);
  const struct {
    LOGBRUSH Brush;
    TBrushStyle Style;
  } brushes[] = {
      {{BS_SOLID, kRed, 0}, bsSolid},
      {{BS_NULL, 0, 0}, bsClear},
      {{BS_HATCHED, kBlue, HS_CROSS}, bsCross},
      {{BS_HATCHED, kBlue, HS_BDIAGONAL}, bsBDiagonal},
  };
  for (const auto& c : brushes) {
    HBRUSH brush = CreateBrushIndirect(&c.Brush);
    HGDIOBJ old = SelectObject(dc.Dc, brush);
    // This canvas has no DC of its own, so whatever its brush holds afterwards was read from the
    // DC passed to SynchronizeObjects.
    CanvasPtr canvas(new TcxCanvas(static_cast<HDC>(nullptr)));
    canvas->SynchronizeObjects(dc.Dc);
    EXPECT_EQ(canvas->GetBrush()->GetStyle(), c.Style) << c.Brush.lbStyle;
    // A null brush has no colour of its own to compare.
    if (c.Style != bsClear) {
      EXPECT_EQ(ColorToRGB(canvas->GetBrushColor()), c.Brush.lbColor);
    }
    canvas.reset();
    // The old brush goes back into the DC before the new one is deleted, since a GDI object must
    // not be deleted while it is selected.
    SelectObject(dc.Dc, old);
    DeleteObject(brush);
  }
  // The width in LOGPEN is a point of which only x counts, here 3.
  LOGPEN pen{PS_DOT, {3, 0}, kBlue};
  HPEN hpen = CreatePenIndirect(&pen);
  HGDIOBJ old = SelectObject(dc.Dc, hpen);
  SetROP2(dc.Dc, R2_XORPEN);
  SetTextColor(dc.Dc, kRed);
  // Pen, drawing mode and text colour are all set on the DC before this line, because the canvas
  // reads them when it is made.
  CanvasPtr canvas(new TcxCanvas(dc.Dc));  // takes up what the DC holds
  EXPECT_EQ(canvas->GetPen()->GetStyle(), psDot);
  EXPECT_EQ(canvas->GetPen()->GetWidth(), 3);
  EXPECT_EQ(ColorToRGB(canvas->GetPenColor()), kBlue);
  EXPECT_EQ(canvas->GetPen()->GetMode(), pmXor);
  EXPECT_EQ(ColorToRGB(canvas->GetFontColor()), kRed);
  canvas.reset();
  SelectObject(dc.Dc, old);
  DeleteObject(hpen);
}

TEST(TcxPaintCanvas, PaintsOnAnotherCanvasAndGivesItBackUnchanged) {
  TWrappedBitmap w(2, 1);
  w.Canvas->SetBrushColor(clRed);
  TcxPaintCanvas* paint = GetPaintCanvas();
  TCanvas* own = paint->GetCanvas();
  paint->BeginPaintOnCanvas(w.Canvas.get());
  // The paint canvas borrows the other canvas's platform canvas for the time being and returns to
  // its own at the end.
  EXPECT_EQ(paint->GetCanvas(), w.Bitmap->GetCanvas());
  paint->FillRectWithColor({0, 0, 1, 1}, clBlue);
  paint->EndPaintOnDC();
  EXPECT_EQ(paint->GetCanvas(), own);
  EXPECT_EQ(w.Canvas->GetBrushColor(), clRed);  // the state pushed at the begin is back
  EXPECT_EQ(w.At(0, 0), kBlue);
  paint->EndPaintOnDC();  // nothing open: nothing happens
  EXPECT_EQ(paint->GetPaintDepth(), 0);
}

TEST(TcxCanvas, DrawsGraphicsAndComponentBitmaps) {
  TWrappedBitmap w(4, 2);
  w.Canvas->FillRectWithColor({0, 0, 4, 2}, clWhite);
  BitmapPtr glyph(new TcxBitmap(2, 2));
  glyph->GetCanvas()->FillRectWithColor({0, 0, 2, 2}, clRed);
  // The 2 x 2 glyph lands on columns 2 and 3, so (1, 1) keeps the white ground and (3, 1) is its
  // last pixel.
  w.Canvas->DrawGraphic(2, 0, glyph.get());  // a component bitmap is a platform graphic
  EXPECT_EQ(w.At(1, 1), 0xFFFFFFu);
  EXPECT_EQ(w.At(2, 0), kRed);
  EXPECT_EQ(w.At(3, 1), kRed);
}
