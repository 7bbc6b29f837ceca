// The painters' ellipsis and spin buttons and progress bars, drawn from draw parameter blocks
// alone: their sizes and part rectangles, their pixels in the looks that differ (hot, pressed,
// disabled), the themed parts the XP look picks (against a recording theme library) and its plain
// look without a theme; and the arrow size of a submenu's scroll buttons.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MainMenuFixture.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace edit_button_painting_test {

std::uint32_t Sys(int index) { return std::uint32_t(GetSysColor(index)) & 0xFFFFFF; }

// A 32-bit memory DC filled with a colour (the window colour unless given), with a canvas on it,
// for drawing painter operations into.
class TEbSurface {
 public:
  TEbSurface(Integer width, Integer height, Integer fillSysColor = COLOR_WINDOW) : FDC(CreateCompatibleDC(nullptr)) {
    HDC screen = GetDC(nullptr);
    FBitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    FOld = SelectObject(FDC, FBitmap);
    RECT all{0, 0, width, height};
    FillRect(FDC, &all, GetSysColorBrush(fillSysColor));
    FCanvas = new TcxCanvas(FDC);
  }
  ~TEbSurface() {
    delete FCanvas;
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  TEbSurface(const TEbSurface&) = delete;
  TEbSurface& operator=(const TEbSurface&) = delete;
  HDC DC() const { return FDC; }
  TcxCanvas* Canvas() const { return FCanvas; }
  std::uint32_t At(Integer x, Integer y) const { return std::uint32_t(GetPixel(FDC, x, y)) & 0xFFFFFF; }
  // The pixels of a row from x0 to x1 (exclusive) whose colour is `color`.
  Integer CountInRow(Integer y, Integer x0, Integer x1, std::uint32_t color) const {
    Integer n = 0;
    for (Integer x = x0; x < x1; ++x) n += At(x, y) == color ? 1 : 0;
    return n;
  }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
  TcxCanvas* FCanvas = nullptr;
};

// One painter of each look, with the Office 2003 palette resolved from the system colours.
struct TEbPainters {
  // The Office 2003 brushes exist while something holds them, in the program a bar manager; a
  // test run on its own has none, so the painters hold them here.
  TEbPainters() { AcquireOffice11Resources(); }
  ~TEbPainters() { ReleaseOffice11Resources(); }
  TEbPainters(const TEbPainters&) = delete;
  TEbPainters& operator=(const TEbPainters&) = delete;
  TdxBarPainter Base{TcxCustomLookAndFeelPainterClass()};
  TdxBarStandardPainter Standard{TcxCustomLookAndFeelPainterClass()};
  TdxBarFlatPainter Flat{TcxCustomLookAndFeelPainterClass()};
  TdxBarOffice11Painter Office11{TcxCustomLookAndFeelPainterClass()};
  TdxBarXPPainter XP{TcxCustomLookAndFeelPainterClass()};
};

// ==== Sizes and parts ===========================================================================

TEST(EditButtonMetricsTest, EllipsisAndSpinWidthsFollowTheHeightAndTheLooksOffsets) {
  TEbPainters p;
  struct TCase {
    TdxBarPainter* painter;
    Integer height, ellipsis, spin;
  } cases[] = {
      // Sevenths of (height - 4), less the edit button offsets (2 + 2 base, 1 + 1 flat), plus 4.
      {&p.Base, 22, 14, 17},     {&p.Base, 24, 14, 21},  {&p.Base, 25, 21, 21},
      {&p.Flat, 22, 16, 17},     {&p.Office11, 22, 16, 17},
      // The spin buttons lose no offsets in the XP look: 7 + 8 + 4.
      {&p.XP, 22, 14, 19},
      // Too low for dots or arrows.
      {&p.Base, 6, 0, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " height " << c.height);
    const TRect rect{0, 0, 80, c.height};
    EXPECT_EQ(c.painter->CalcEllipsisButtonWidth(hkToolbar, rect), c.ellipsis);
    EXPECT_EQ(c.painter->CalcSpinButtonWidth(hkToolbar, rect), c.spin);
  }
  struct TArrow {
    Integer height;
    TSize size;
  } arrows[] = {{22, {7, 4}}, {16, {5, 3}}, {13, {3, 2}}, {8, {1, 1}}, {6, {0, 0}}};
  for (const TArrow& a : arrows) {
    SCOPED_TRACE(a.height);
    TSize size;
    p.Base.CalcSpinArrowSize(a.height, size);
    EXPECT_EQ(size, a.size);
  }
  // The room the spin buttons take with their offsets, for the block's height.
  TdxBarItemControlDrawParams params(nullptr);
  TSize size{0, 22};
  p.Base.CalcSpinButtonsWidth(&params, size);
  EXPECT_EQ(size, (TSize{19, 22}));
  // A scroll button's arrow: a third of the text height less 1, and what the third leaves.
  Integer arrow = 0, remainder = 0;
  p.Base.CalcArrowSize(17, arrow, remainder);
  EXPECT_EQ(arrow, 4);
  EXPECT_EQ(remainder, 2);
  p.Base.CalcArrowSize(18, arrow, remainder);
  EXPECT_EQ(arrow, 5);
  EXPECT_EQ(remainder, 0);
}

// The ellipsis button sits at the item's right end inside the edit button offsets, the drop-down
// button before it as wide as the combo arrow, the edit area one split line before that; the
// ellipsis is left out when hidden or when it would take half of the edit area.
TEST(EditButtonMetricsTest, ButtonEditPartsPutTheEllipsisLastAndTheDropDownBeforeIt) {
  TdxBarStandardPainter painter{TcxCustomLookAndFeelPainterClass()};
  TEbSurface s(10, 10);
  struct TCase {
    Boolean visible;
    Integer width;
    TRect ellipsis;
  } cases[] = {
      {true, 100, TRect{84, 2, 98, 20}},
      {false, 100, TRect()},
      {true, 28, TRect()},  // 14 of 28: half the edit area
      {true, 29, TRect{13, 2, 27, 20}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.visible << " " << c.width);
    TdxBarEditButtonsControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.EllipsisVisible = c.visible;
    const TRect item{0, 0, c.width, 22};
    TRect ellipsis{1, 1, 2, 2};
    painter.CalcEllipsisButtonRect(&params, item, ellipsis);
    EXPECT_EQ(ellipsis, c.ellipsis);
    std::vector<TRect> parts{TRect{2, 2, c.width - 2, 20}};
    painter.CalcButtonEditParts(&params, parts, item, 4);
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[4], c.ellipsis);
    const Integer end = (c.ellipsis.Right > c.ellipsis.Left ? c.ellipsis.Left : c.width) - 2;
    EXPECT_EQ(parts[3].Right, end);
    EXPECT_EQ(parts[3].Top, 2);
    EXPECT_EQ(parts[3].Bottom, 20);
    EXPECT_GT(parts[3].Width(), 0);
    EXPECT_EQ(parts[0].Right, parts[3].Left - 1);
  }
}

// Up button the upper half, down button the lower half of the spin at the right end; the edit
// area ends before them; the flat looks reach one pixel lower with the down button.
TEST(EditButtonMetricsTest, SpinPartsSplitTheButtonsAtTheRightEnd) {
  TEbPainters p;
  struct TCase {
    TdxBarPainter* painter;
    Integer width;
    TRect up, down;
    Integer editRight;
  } cases[] = {
      {&p.Base, 60, TRect{42, 0, 59, 11}, TRect{42, 11, 59, 22}, 41},
      {&p.Flat, 60, TRect{42, 0, 59, 11}, TRect{42, 11, 59, 23}, 41},
      {&p.XP, 60, TRect{41, 0, 60, 11}, TRect{41, 11, 60, 22}, 41},
      {&p.Base, 34, TRect(), TRect(), 32},  // 17 of 34: half the edit area
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " " << c.width);
    TdxBarEditButtonsControlDrawParams params(nullptr);
    std::vector<TRect> parts{TRect{2, 2, c.width - 2, 20}};
    c.painter->CalcSpinParts(&params, parts, TRect{0, 0, c.width, 22});
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[3], c.up);
    EXPECT_EQ(parts[4], c.down);
    EXPECT_EQ(parts[0].Right, c.editRight);
  }
}

TEST(EditButtonMetricsTest, SpinButtonStatesAreDisabledPressedHotOrNormal) {
  TdxBarPainter painter{TcxCustomLookAndFeelPainterClass()};
  struct TCase {
    Boolean enabled;
    Integer hotPart;
    Boolean pressed;
    Integer part, state;
  } cases[] = {
      {false, 3, true, 3, 4}, {true, 3, true, 3, 3}, {true, 3, false, 3, 2},
      {true, 4, true, 3, 1},  {true, -1, false, 4, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << c.hotPart << c.pressed << c.part);
    TdxBarItemControlDrawParams params(nullptr);
    params.Enabled = c.enabled;
    params.HotPart = c.hotPart;
    params.Pressed = c.pressed;
    EXPECT_EQ(painter.GetSpinButtonState(&params, c.part), c.state);
  }
}

// ==== Ellipsis buttons ==========================================================================

// Three dots a seventh of the button wide, two dot sizes apart, centred, one dot size above the
// bottom (two in the XP look); a pressed button moves them one pixel except in the flat looks;
// disabled dots are shadows (with a highlight below right in the classic look).
TEST(EllipsisButtonPaintingTest, DotsSitAlongTheBottomInEachLookAndState) {
  TEbPainters p;
  const std::uint32_t text = Sys(COLOR_BTNTEXT), shadow = Sys(COLOR_BTNSHADOW), light = Sys(COLOR_BTNHIGHLIGHT);
  struct TCase {
    TdxBarPainter* painter;
    Boolean enabled, pressed;
    Integer left, top;  // the first dot's top-left pixel
    std::uint32_t dot;
    Boolean embossed;
  } cases[] = {
      {&p.Standard, true, false, 3, 12, text, false},  {&p.Standard, true, true, 4, 13, text, false},
      {&p.Flat, true, true, 3, 12, text, false},       {&p.Office11, true, false, 3, 12, text, false},
      {&p.Standard, false, false, 3, 12, shadow, true}, {&p.Flat, false, false, 3, 12, shadow, false},
      {&p.XP, true, false, 3, 9, text, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " enabled " << c.enabled << " pressed " << c.pressed);
    TEbSurface s(21, 18);
    TdxBarEditButtonsControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.Enabled = c.enabled;
    params.Pressed = c.pressed;
    params.Selected = c.pressed;
    c.painter->DrawEllipsisButton(&params, TRect{0, 0, 21, 18});
    const std::uint32_t face = s.At(c.left - 1, c.top);
    EXPECT_NE(face, c.dot);
    for (Integer i = 0; i < 3; ++i) {
      const Integer x = c.left + 6 * i;
      EXPECT_EQ(s.At(x, c.top), c.dot) << "dot " << i;
      EXPECT_EQ(s.At(x + 2, c.top + 2), c.dot) << "dot " << i;
      EXPECT_EQ(s.At(x, c.top - 1), face) << "dot " << i;
      EXPECT_EQ(s.At(x - 1, c.top + 1), face) << "dot " << i;
    }
    EXPECT_EQ(s.At(c.left + 3, c.top + 3), c.embossed ? light : face);
  }
}

// ==== Spin buttons ==============================================================================

// The up arrow's tip is its top row, the down arrow's its bottom row, centred in the button; a
// pressed button moves the arrow in the classic look only; a disabled arrow is a shadow, embossed
// with a highlight in the classic look.
TEST(SpinButtonPaintingTest, ArrowsPointTheirWayAndMoveOrEmbossByLook) {
  TEbPainters p;
  const std::uint32_t text = Sys(COLOR_BTNTEXT), shadow = Sys(COLOR_BTNSHADOW), light = Sys(COLOR_BTNHIGHLIGHT);
  struct TCase {
    TdxBarPainter* painter;
    Integer part;
    Boolean enabled, pressed;
    Integer tipX, tipY, baseY;  // the tip pixel and the row of the arrow's 7-pixel base
    std::uint32_t color;
    Boolean embossed;
  } cases[] = {
      {&p.Standard, 3, true, false, 50, 3, 6, text, false},  {&p.Standard, 4, true, false, 50, 17, 14, text, false},
      {&p.Standard, 3, true, true, 51, 4, 7, text, false},   {&p.Flat, 3, true, true, 50, 3, 6, text, false},
      {&p.Standard, 3, false, false, 50, 3, 6, shadow, true}, {&p.Flat, 3, false, false, 50, 3, 6, shadow, false},
      {&p.Office11, 4, true, false, 50, 17, 14, text, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " part " << c.part << " enabled " << c.enabled
                                    << " pressed " << c.pressed);
    TEbSurface s(60, 22);
    TdxBarEditButtonsControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.Enabled = c.enabled;
    params.Pressed = c.pressed;
    params.HotPart = c.pressed ? c.part : -1;
    c.painter->CalcSpinArrowSize(22, params.ArrowSize);
    const TRect button = c.part == 3 ? TRect{42, 0, 59, 11} : TRect{42, 11, 59, 22};
    c.painter->DrawSpinButton(&params, button, c.part);
    const std::uint32_t face = s.At(button.Left + 2, c.tipY);
    EXPECT_NE(face, c.color);
    EXPECT_EQ(s.At(c.tipX, c.tipY), c.color);
    EXPECT_EQ(s.At(c.tipX - 1, c.tipY), face);
    EXPECT_EQ(s.At(c.tipX + 1, c.tipY), face);
    EXPECT_EQ(s.CountInRow(c.baseY, button.Left, button.Right, c.color), 7);
    // The emboss shows one row past the base, one pixel right.
    const Integer past = c.baseY + (c.part == 3 ? 1 : -1);
    if (c.part == 3) {
      EXPECT_EQ(s.At(c.tipX, past), c.embossed ? light : face);
    }
  }
}

// A spin button without an arrow size of its own takes the painter's small arrow (5 x 3).
TEST(SpinButtonPaintingTest, ABlockWithoutArrowSizeDrawsTheSmallArrow) {
  TdxBarStandardPainter painter{TcxCustomLookAndFeelPainterClass()};
  TEbSurface s(60, 22);
  TdxBarEditButtonsControlDrawParams params(nullptr);
  params.Canvas = s.Canvas();
  params.Enabled = true;
  painter.DrawSpinButton(&params, TRect{42, 0, 59, 11}, 3);
  // 5 x 3 centred in 17 x 11: starts at (48, 4).
  EXPECT_EQ(s.At(50, 4), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(s.CountInRow(6, 42, 59, Sys(COLOR_BTNTEXT)), 5);
  EXPECT_EQ(s.CountInRow(7, 42, 59, Sys(COLOR_BTNTEXT)), 0);
}

// ==== Progress bars =============================================================================

// The filled length is the position's share of Min..Max; positions outside count as the nearest
// end, a range that is empty or reversed fills nothing, and extreme ranges do not overflow.
TEST(ProgressPaintingTest, TheFilledLengthIsThePositionsShareOfTheRange) {
  TdxBarPainter painter{TcxCustomLookAndFeelPainterClass()};
  const std::uint32_t color = 0x0000FF;
  struct TCase {
    Integer position, min, max, filled;
  } cases[] = {
      {50, 0, 100, 50},  {0, 0, 100, 0},   {100, 0, 100, 100}, {150, 0, 100, 100},
      {-5, 0, 100, 0},   {1, 0, 3, 33},    {2, 0, 3, 67},       {5, 5, 5, 0},
      {7, 10, 3, 0},     {0, INT_MIN, INT_MAX, 50},           {INT_MAX, INT_MIN, INT_MAX, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " of " << c.min << ".." << c.max);
    TEbSurface s(100, 10);
    TdxBarProgressControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.Position = c.position;
    params.Min = c.min;
    params.Max = c.max;
    params.Solid = true;
    painter.DrawProgress(&params, TRect{0, 0, 100, 10}, TColor(color));
    EXPECT_EQ(s.CountInRow(5, 0, 100, color), c.filled);
    if (c.filled > 0) {
      EXPECT_EQ(s.At(0, 5), color);
    }
  }
}

// Chunks two thirds of the bar's thickness long, 2 pixels apart, the last one cut where the
// filled part ends; inside the classic look's one-pixel border; top down on vertical toolbars.
TEST(ProgressPaintingTest, ChunksAreTwoThirdsOfTheThicknessWithTwoPixelGaps) {
  TdxBarStandardPainter painter{TcxCustomLookAndFeelPainterClass()};
  const std::uint32_t color = 0x0000FF;
  for (const Boolean vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    TEbSurface s(vertical ? 12 : 52, vertical ? 52 : 12);
    TdxBarProgressControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.HostKind = vertical ? hkRotatedToolbar : hkToolbar;
    params.Position = 50;
    painter.DrawProgress(&params, TRect{0, 0, vertical ? 12 : 52, vertical ? 52 : 12}, TColor(color));
    // Along the bar: 25 of 50 pixels from 1, chunks of 6 every 8.
    std::string along;
    for (Integer i = 0; i < 28; ++i) along += (vertical ? s.At(5, i) : s.At(i, 5)) == color ? '#' : '.';
    EXPECT_EQ(along, ".######..######..######..#..");
    // Across: the border's pixel and then the bar's 10.
    std::string across;
    for (Integer i = 0; i < 12; ++i) across += (vertical ? s.At(i, 2) : s.At(2, i)) == color ? '#' : '.';
    EXPECT_EQ(across, ".##########.");
    EXPECT_EQ(vertical ? s.At(0, 2) : s.At(2, 0), Sys(COLOR_BTNFACE));
  }
}

// ==== The XP look against a recording theme library, and without one ============================

struct TEbThemeCall {
  HTHEME theme;
  int part, state;
};
std::vector<TEbThemeCall>& EbThemeCalls() {
  static std::vector<TEbThemeCall> calls;
  return calls;
}
// Each class opens as a handle of its own: 100 + its first letter.
HTHEME EbOpen(HANDLE, const char16_t* classList) { return classList && *classList ? 100 + HTHEME(*classList) : 7; }
HRESULT EbClose(HTHEME) { return S_OK; }
BOOL EbActive() { return TRUE; }
HRESULT EbDrawBackground(HTHEME theme, HDC, int part, int state, const RECT*, const RECT*) {
  EbThemeCalls().push_back(TEbThemeCall{theme, part, state});
  return S_OK;
}

class XPEditButtonPaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FLibrary.OpenThemeData = EbOpen;
    FLibrary.CloseThemeData = EbClose;
    FLibrary.IsThemeActive = EbActive;
    FLibrary.DrawThemeBackground = EbDrawBackground;
    orv::BindThemeLibrary(&FLibrary);
    EbThemeCalls().clear();
  }
  void TearDown() override {
    orv::BindThemeLibrary(nullptr);
    TdxBarXPPainter::MeasureThemeMetrics();
  }
  orv::TThemeLibrary FLibrary;
};

// Spin buttons take the spin class's up or down part in the state of GetSpinButtonState; progress
// bars the bar and then the chunk part, the vertical ones on vertical toolbars; the ellipsis
// button the toolbar button in its hot or pressed state.
TEST_F(XPEditButtonPaintingTest, ThemedPartsAndStatesFollowTheBlock) {
  TdxBarXPPainter painter{TcxCustomLookAndFeelPainterClass()};
  const HTHEME spin = 100 + HTHEME(u'S'), progress = 100 + HTHEME(u'P'), toolbar = 100 + HTHEME(u'T');
  struct TSpin {
    Integer part;
    Boolean enabled, pressed, hot;
    int themePart, state;
  } spins[] = {
      {3, true, false, false, 1, 1}, {4, true, false, true, 2, 2}, {3, true, true, true, 1, 3},
      {4, false, false, true, 2, 4},
  };
  for (const TSpin& c : spins) {
    SCOPED_TRACE(testing::Message() << "spin part " << c.part << c.enabled << c.pressed << c.hot);
    TEbSurface s(20, 12);
    TdxBarEditButtonsControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.Enabled = c.enabled;
    params.Pressed = c.pressed;
    params.HotPart = c.hot ? c.part : -1;
    EbThemeCalls().clear();
    painter.DrawSpinButton(&params, TRect{0, 0, 20, 12}, c.part);
    ASSERT_EQ(EbThemeCalls().size(), 1u);
    EXPECT_EQ(EbThemeCalls()[0].theme, spin);
    EXPECT_EQ(EbThemeCalls()[0].part, c.themePart);
    EXPECT_EQ(EbThemeCalls()[0].state, c.state);
  }
  for (const Boolean vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    TEbSurface s(40, 40);
    TdxBarProgressControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.HostKind = vertical ? hkRotatedToolbar : hkToolbar;
    params.Position = 40;
    EbThemeCalls().clear();
    painter.DrawProgress(&params, TRect{0, 0, 40, 40}, clHighlight);
    ASSERT_EQ(EbThemeCalls().size(), 2u);
    EXPECT_EQ(EbThemeCalls()[0].theme, progress);
    EXPECT_EQ(EbThemeCalls()[0].part, vertical ? 2 : 1);
    EXPECT_EQ(EbThemeCalls()[1].part, vertical ? 4 : 3);
    EXPECT_EQ(EbThemeCalls()[1].state, 0);
  }
  for (const Boolean pressed : {false, true}) {
    SCOPED_TRACE(pressed);
    TEbSurface s(21, 18);
    TdxBarEditButtonsControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.Enabled = true;
    params.Selected = true;
    params.Pressed = pressed;
    EbThemeCalls().clear();
    painter.DrawEllipsisButton(&params, TRect{0, 0, 21, 18});
    ASSERT_EQ(EbThemeCalls().size(), 1u);
    EXPECT_EQ(EbThemeCalls()[0].theme, toolbar);
    EXPECT_EQ(EbThemeCalls()[0].part, 1);
    EXPECT_EQ(EbThemeCalls()[0].state, pressed ? 3 : 2);
  }
}

// Without visual styles the XP look draws spin buttons and progress bars as the plain look does.
TEST(XPEditButtonPlainTest, WithoutAThemeSpinsAndProgressBarsDrawAsThePlainLook) {
  TdxBarPainter plain{TcxCustomLookAndFeelPainterClass()};
  TdxBarXPPainter xp{TcxCustomLookAndFeelPainterClass()};
  auto draw = [](TdxBarPainter& painter) {
    TEbSurface s(60, 22);
    TdxBarEditButtonsControlDrawParams spin(nullptr);
    spin.Canvas = s.Canvas();
    spin.Enabled = true;
    painter.DrawSpinButton(&spin, TRect{40, 0, 60, 11}, 3);
    TdxBarProgressControlDrawParams progress(nullptr);
    progress.Canvas = s.Canvas();
    progress.Position = 70;
    painter.DrawProgress(&progress, TRect{0, 12, 40, 22}, clHighlight);
    std::vector<std::uint32_t> pixels;
    for (Integer y = 0; y < 22; ++y)
      for (Integer x = 0; x < 60; ++x) pixels.push_back(s.At(x, y));
    return pixels;
  };
  const std::vector<std::uint32_t> expected = draw(plain);
  EXPECT_EQ(draw(xp), expected);
  // Something was drawn: the progress bar's first chunk.
  EXPECT_EQ(expected[size_t(15 * 60 + 1)], Sys(COLOR_HIGHLIGHT));
}

// ==== Scroll buttons of a menu taller than the screen ===========================================

class ScrollButtonPartsTest : public MainMenuFormTest {
 protected:
  // The program's results menu with 80 more links, open and showing its down scroll button.
  TdxBarSubMenuControl* OpenTallMenu() {
    auto* sub = Find<TdxBarSubItem>("dxBarSubItem3");
    for (Integer i = 0; i < 80; ++i) {
      auto* button = new TdxBarButton(Form.get());
      button->SetParentComponent(Manager);
      button->SetCaption(AnsiString("Item ") + IntToStr(i));
      sub->GetLinks()->AddItem(button);
    }
    Form->Show();
    Run();
    const TRect program = ItemScreenRect(MenuBar(), "Программа"_a);
    orv::headless::Click(CentreOf(program).X, CentreOf(program).Y);
    Run();
    TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
    if (!menu) return nullptr;
    const TRect results = ScreenRectOf(menu, menu->GetViewInfoControl(0)->GetItemRect());
    orv::headless::MouseMove(CentreOf(results).X, CentreOf(results).Y);
    Run();
    orv::headless::AdvanceTime(400);
    Run();
    return MenuOf("dxBarSubItem3");
  }
};

// The down scroll button keeps its arrow over the last item's background, and the item part
// paints the last visible item's rectangle in the menu's background.
TEST_F(ScrollButtonPartsTest, TheBottomButtonKeepsItsArrowOverTheLastItemsBackground) {
  TdxBarSubMenuControl* menu = OpenTallMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsDownArrowVisible());
  TdxBarPainter* painter = menu->GetPainter();
  TRect button;
  painter->GetScrollButtonRect(menu, true, button);
  // The arrow's widest row, centred: rows of a third of the text height less 1.
  Integer size = 0, remainder = 0;
  painter->CalcArrowSize(menu->GetTextSize(), size, remainder);
  const TPoint tip{button.Left + button.Width() / 2, button.Top + (button.Height() - size) / 2 + size - 1};
  RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
  Run();
  const orv::TSurface image = orv::headless::CaptureWindow(menu->GetHandle());
  POINT origin{0, 0};
  ClientToScreen(menu->GetHandle(), &origin);
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  const Integer dx = origin.X - window.Left, dy = origin.Y - window.Top;
  auto at = [&](Integer x, Integer y) { return std::uint32_t(orv::PixelToColor(image.Pixel(x + dx, y + dy))) & 0xFFFFFF; };
  EXPECT_EQ(at(tip.X, tip.Y), Sys(COLOR_BTNTEXT));
  EXPECT_EQ(at(tip.X, tip.Y - size + 1), Sys(COLOR_BTNTEXT));
  EXPECT_NE(at(tip.X - size, tip.Y - size + 1), Sys(COLOR_BTNTEXT));
  // The item part alone, on a surface of the menu's size: the last item's rectangle in the
  // background the menu shows beside its items.
  const TRect last = menu->GetViewInfoControl(menu->GetViewInfoCount() - 1)->GetItemRect();
  TEbSurface s(menu->GetClientWidth(), menu->GetClientHeight(), COLOR_BTNSHADOW);
  painter->DrawScrollButtonItemPart(menu, s.Canvas(), true);
  const std::uint32_t background = s.At(last.Left + last.Width() / 2, last.Top + last.Height() / 2);
  EXPECT_NE(background, Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(s.At(last.Right - 1, last.Bottom - 1), background);
  EXPECT_EQ(s.At(last.Left + last.Width() / 2, last.Top - 1), Sys(COLOR_BTNSHADOW));
  // Without a change between recent and non-recent items no separator line is drawn.
  TEbSurface line(menu->GetClientWidth(), menu->GetClientHeight(), COLOR_BTNSHADOW);
  painter->DrawScrollButtonSeparator(menu, line.Canvas(), true);
  for (Integer x = last.Left - 1; x <= last.Right; ++x) EXPECT_EQ(line.At(x, last.Top), Sys(COLOR_BTNSHADOW));
}

// ==== Combo drop-down arrows ====================================================================

// The combo button's arrow takes the look's arrow colour: white-on-highlight for the flat look's
// open combo, the Office 2003 item text colours, and the plain button text elsewhere. The arrow
// of a 12-pixel button is 3 rows, 9 pixels in all.
TEST(ComboArrowTest, TheDropDownArrowIsDrawnInTheLooksArrowColour) {
  TEbPainters p;
  struct TCase {
    const char* name;
    TdxBarPainter* painter;
    Boolean enabled, selected, menuOpen;
    std::uint32_t color;
  } cases[] = {
      {"standard", &p.Standard, true, false, false, Sys(COLOR_BTNTEXT)},
      {"flat, open", &p.Flat, true, true, true, Sys(COLOR_HIGHLIGHTTEXT)},
      {"flat, idle", &p.Flat, true, false, false, Sys(COLOR_BTNTEXT)},
      {"flat, disabled", &p.Flat, false, false, false, Sys(COLOR_BTNSHADOW)},
      {"office 2003, idle", &p.Office11, true, false, false, std::uint32_t(ColorToRGB(Office11ItemTextColor))},
      {"office 2003, disabled", &p.Office11, false, false, false,
       std::uint32_t(ColorToRGB(Office11DisabledTextColor))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEbSurface s(40, 30);
    TdxBarItemControlDrawParams params(nullptr);
    params.Canvas = s.Canvas();
    params.Enabled = c.enabled;
    params.Selected = c.selected;
    params.MenuOpen = c.menuOpen;
    const TRect button{20, 6, 32, 22};
    c.painter->DrawComboDropDownButton(&params, button);
    Integer n = 0;
    for (Integer y = button.Top; y < button.Bottom; ++y) n += s.CountInRow(y, button.Left, button.Right, c.color);
    EXPECT_EQ(n, 9);
  }
}

// ==== The looks side by side ====================================================================

// Each look's row: an idle and a hot ellipsis button, an idle up button over a pressed down
// button, a disabled spin, and a chunked and a solid progress bar.
TEST(EditButtonGoldenTest, EllipsisSpinAndProgressInEveryLook) {
  TEbPainters p;
  TdxBarEnhancedPainter enhanced{TcxCustomLookAndFeelPainterClass()};
  TdxBarPainter* looks[] = {&p.Base, &p.Standard, &enhanced, &p.Flat, &p.Office11, &p.XP};
  const Integer rowHeight = 24;
  TEbSurface s(200, rowHeight * 6);
  Integer y = 0;
  for (TdxBarPainter* painter : looks) {
    const TRect row{0, y, 200, y + rowHeight};
    RECT r{row.Left, row.Top, row.Right, row.Bottom};
    FillRect(s.DC(), &r, GetSysColorBrush(COLOR_BTNFACE));
    TdxBarEditButtonsControlDrawParams edit(nullptr);
    edit.Canvas = s.Canvas();
    edit.Enabled = true;
    painter->DrawEllipsisButton(&edit, TRect{2, y + 2, 23, y + 20});
    edit.Selected = true;
    painter->DrawEllipsisButton(&edit, TRect{26, y + 2, 47, y + 20});
    edit.Selected = false;
    painter->CalcSpinArrowSize(22, edit.ArrowSize);
    painter->DrawSpinButton(&edit, TRect{52, y + 1, 69, y + 12}, 3);
    edit.HotPart = 4;
    edit.Pressed = true;
    painter->DrawSpinButton(&edit, TRect{52, y + 12, 69, y + 23}, 4);
    edit.HotPart = -1;
    edit.Pressed = false;
    edit.Enabled = false;
    painter->DrawSpinButton(&edit, TRect{72, y + 1, 89, y + 12}, 3);
    painter->DrawSpinButton(&edit, TRect{72, y + 12, 89, y + 23}, 4);
    TdxBarProgressControlDrawParams progress(nullptr);
    progress.Canvas = s.Canvas();
    progress.Position = 60;
    painter->DrawProgress(&progress, TRect{94, y + 4, 150, y + 18}, painter->GetProgressColor());
    progress.Solid = true;
    painter->DrawProgress(&progress, TRect{154, y + 4, 198, y + 18}, painter->GetProgressColor());
    y += rowHeight;
  }
  EXPECT_TRUE(MatchBarGolden(*orv::GetDCSurface(s.DC()), "edit-buttons-and-progress.png"));
}

}  // namespace edit_button_painting_test
