// The painters' drawing for item kinds the program's bars do not hold yet (arrow items, date
// navigator buttons, a label's caption part), drawn from draw parameter blocks built here; the
// frame of a floating toolbar drawn from the rectangles it is given; and the toolbar window's
// use of its painter for the mark, the close button's place and the links it has no room for.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/bars/dxBarEdit.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace painter_item_kinds_test {

std::uint32_t Rgb(TColor color) { return std::uint32_t(ColorToRGB(color)) & 0xFFFFFF; }
std::uint32_t Sys(int index) { return std::uint32_t(GetSysColor(index)) & 0xFFFFFF; }

// A 32-bit memory DC of a size filled with one colour, for drawing painter operations into.
class TPikSurface {
 public:
  TPikSurface(Integer width, Integer height, COLORREF fill = RGB(255, 0, 255))
      : FDC(CreateCompatibleDC(nullptr)) {
    HDC screen = GetDC(nullptr);
    FBitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    FOld = SelectObject(FDC, FBitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, width, height};
    FillRect(FDC, &all, brush);
    DeleteObject(brush);
  }
  ~TPikSurface() {
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  TPikSurface(const TPikSurface&) = delete;
  TPikSurface& operator=(const TPikSurface&) = delete;
  HDC DC() const { return FDC; }
  std::uint32_t At(Integer x, Integer y) const { return std::uint32_t(GetPixel(FDC, x, y)) & 0xFFFFFF; }
  // The smallest rectangle holding every pixel of the colour inside `area` (empty when none).
  TRect Bounds(std::uint32_t color, const TRect& area) const {
    TRect found{area.Right, area.Bottom, area.Left, area.Top};
    for (Integer y = area.Top; y < area.Bottom; ++y)
      for (Integer x = area.Left; x < area.Right; ++x)
        if (At(x, y) == color) {
          found.Left = std::min(found.Left, x);
          found.Top = std::min(found.Top, y);
          found.Right = std::max(found.Right, x + 1);
          found.Bottom = std::max(found.Bottom, y + 1);
        }
    return found.Right > found.Left ? found : TRect();
  }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
};

// The colour a brush paints with.
std::uint32_t BrushRgb(HBRUSH brush) {
  TPikSurface s(1, 1);
  RECT r{0, 0, 1, 1};
  FillRect(s.DC(), &r, brush);
  return s.At(0, 0);
}

// Holds the Office 2003 palette for a test that draws with it.
struct TPikOffice11Colors {
  TPikOffice11Colors() { AcquireOffice11Resources(); }
  ~TPikOffice11Colors() { ReleaseOffice11Resources(); }
};

enum TPikLook { plStandard, plFlat, plOffice11 };

// One painter of each look, made without a manager.
struct TPikPainters {
  TdxBarStandardPainter Standard{TcxCustomLookAndFeelPainterClass()};
  TdxBarFlatPainter Flat{TcxCustomLookAndFeelPainterClass()};
  TdxBarOffice11Painter Office11{TcxCustomLookAndFeelPainterClass()};
  TdxBarPainter& Of(TPikLook look) {
    if (look == plFlat) return Flat;
    if (look == plOffice11) return Office11;
    return Standard;
  }
};


// ==== Arrow items ===================================================================================

// The arrow's colour follows the look and the item's state: the flat look lights it for an open,
// selected item and greys it for a disabled one; the Office 2003 look takes its palette.
TEST(PainterArrowItemTest, TheArrowColourFollowsTheLookAndTheState) {
  TPikOffice11Colors palette;
  TPikPainters painters;
  const struct {
    TPikLook Look;
    Boolean Selected, MenuOpen, Enabled;
    TColor Expected;
  } cases[] = {
      {plStandard, false, false, true, clBtnText},   {plStandard, true, true, false, clBtnText},
      {plFlat, true, true, true, clHighlightText},   {plFlat, true, false, true, clBtnText},
      {plFlat, false, false, false, clBtnShadow},    {plFlat, false, false, true, clBtnText},
      {plOffice11, false, false, false, Office11DisabledTextColor},
      {plOffice11, true, true, true, clHighlightText}, {plOffice11, true, false, true, Office11ItemTextColor},
      {plOffice11, false, false, true, Office11ItemTextColor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "look " << int(c.Look) << " selected " << c.Selected << " open " << c.MenuOpen
                                    << " enabled " << c.Enabled);
    TdxBarItemControlDrawParams params(nullptr);
    params.Selected = c.Selected;
    params.MenuOpen = c.MenuOpen;
    params.Enabled = c.Enabled;
    EXPECT_EQ(Rgb(painters.Of(c.Look).GetArrowColor(&params)), Rgb(c.Expected));
  }
}

// An arrow item: its body in the arrow-item brush (the selection brush when hot), its bottom row
// in the parent's background, and its arrow in the arrow colour at the right end unless the look
// hides it. The flat looks light arrow items up only in menus and hide a selected item's arrow.
TEST(PainterArrowItemTest, BodyBottomRowAndArrowFollowTheLookAndTheState) {
  TPikOffice11Colors palette;
  TPikPainters painters;
  const struct {
    TPikLook Look;
    Byte HostKind;
    Boolean Selected;
    Boolean Hot, ArrowShown;
  } cases[] = {
      {plStandard, hkToolbar, false, false, true}, {plStandard, hkToolbar, true, true, true},
      {plFlat, hkToolbar, false, false, true},     {plFlat, hkToolbar, true, false, false},
      {plFlat, hkMenu, true, true, false},         {plOffice11, hkToolbar, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "look " << int(c.Look) << " host " << int(c.HostKind) << " selected "
                                    << c.Selected);
    TdxBarPainter& painter = painters.Of(c.Look);
    TPikSurface s(60, 20);
    TcxCanvas canvas(s.DC());
    TdxBarArrowItemControlDrawParams params(nullptr);
    params.Canvas = &canvas;
    params.HostKind = c.HostKind;
    params.Selected = c.Selected;
    params.Enabled = true;
    EXPECT_EQ(painter.IsArrowItemHot(&params), c.Hot);
    painter.DrawArrowItem(&params, TRect{0, 0, 60, 20});
    const std::uint32_t body = BrushRgb(c.Hot ? painter.GetSelectionBrush() : painter.GetArrowItemBrush());
    EXPECT_EQ(s.At(10, 10), body);
    EXPECT_EQ(s.At(10, 19), BrushRgb(painter.GetToolbarBrush()));
    const TRect arrow = s.Bounds(Rgb(painter.GetArrowColor(&params)), TRect{41, 0, 60, 19});
    EXPECT_EQ(!RectIsEmpty(arrow), c.ArrowShown);
    // Nothing of the arrow's colour left of its square.
    EXPECT_TRUE(RectIsEmpty(s.Bounds(Rgb(painter.GetArrowColor(&params)), TRect{0, 0, 41, 19})));
  }
}

// The item's second kind points its arrow down: a triangle wider than high, where the first
// kind's points right (higher than wide).
TEST(PainterArrowItemTest, TheSecondKindPointsItsArrowDown) {
  TdxBarStandardPainter painter{TcxCustomLookAndFeelPainterClass()};
  for (const Boolean down : {false, true}) {
    SCOPED_TRACE(down);
    TPikSurface s(60, 20);
    TcxCanvas canvas(s.DC());
    TdxBarArrowItemControlDrawParams params(nullptr);
    params.Canvas = &canvas;
    params.Enabled = true;
    params.DownArrow = down;
    painter.DrawArrowItem(&params, TRect{0, 0, 60, 20});
    const TRect arrow = s.Bounds(Sys(COLOR_BTNTEXT), TRect{41, 0, 60, 19});
    ASSERT_FALSE(RectIsEmpty(arrow));
    if (down)
      EXPECT_GT(arrow.Width(), arrow.Height());
    else
      EXPECT_GT(arrow.Height(), arrow.Width());
  }
}

// ==== Date navigator buttons =========================================================================

// The plain look's raised button is drawn by hand; the flat look's is two frames. Pressed, the
// plain look takes the platform's pushed button.
TEST(PainterCalendarButtonTest, RaisedAndFlatButtonsHaveTheirRings) {
  TPikPainters painters;
  struct TPoint2 {
    Integer X, Y;
    int Color;
  };
  const struct {
    TPikLook Look;
    std::vector<TPoint2> Pixels;
  } cases[] = {
      {plStandard,
       {{0, 10, COLOR_BTNFACE}, {10, 0, COLOR_BTNFACE}, {29, 10, COLOR_BTNTEXT}, {10, 19, COLOR_BTNTEXT},
        {29, 0, COLOR_BTNTEXT}, {1, 10, COLOR_BTNHIGHLIGHT}, {10, 1, COLOR_BTNHIGHLIGHT}, {28, 10, COLOR_BTNSHADOW},
        {10, 18, COLOR_BTNSHADOW}, {28, 1, COLOR_BTNFACE}}},
      {plFlat, {{0, 10, COLOR_BTNSHADOW}, {29, 10, COLOR_BTNSHADOW}, {10, 19, COLOR_BTNSHADOW}, {1, 10, COLOR_BTNFACE},
                {28, 10, COLOR_BTNFACE}, {10, 1, COLOR_BTNFACE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Look));
    TPikSurface s(30, 20);
    painters.Of(c.Look).DrawCalendarButton(nullptr, s.DC(), false, "", TRect{0, 0, 30, 20});
    for (const auto& p : c.Pixels) EXPECT_EQ(s.At(p.X, p.Y), Sys(p.Color)) << p.X << "," << p.Y;
  }
  // Pressed: the two outer rings are the platform's pushed button.
  TPikSurface pressed(30, 20), reference(30, 20);
  painters.Standard.DrawCalendarButton(nullptr, pressed.DC(), true, "", TRect{0, 0, 30, 20});
  RECT r{0, 0, 30, 20};
  DrawFrameControl(reference.DC(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 30; ++x)
      if (x < 2 || y < 2 || x >= 28 || y >= 18) {
        EXPECT_EQ(pressed.At(x, y), reference.At(x, y)) << x << "," << y;
      }
}

// A pressed button's text moves one pixel right and down; the text sits in the button's face
// colour when opaque and leaves what is under it when transparent; the DC's background mode
// comes back as it was.
TEST(PainterCalendarButtonTest, CentredTextMovesWhenPressedAndKeepsTheDCsMode) {
  TdxBarStandardPainter painter{TcxCustomLookAndFeelPainterClass()};
  TPikSurface plain(40, 20), moved(40, 20);
  painter.DrawCalendarButton(nullptr, plain.DC(), false, "12", TRect{0, 0, 40, 20});
  painter.DrawCalendarButton(nullptr, moved.DC(), true, "12", TRect{0, 0, 40, 20});
  const TRect inside{2, 2, 38, 18};
  const TRect a = plain.Bounds(Sys(COLOR_BTNTEXT), inside), b = moved.Bounds(Sys(COLOR_BTNTEXT), inside);
  ASSERT_FALSE(RectIsEmpty(a));
  EXPECT_EQ(b, (TRect{a.Left + 1, a.Top + 1, a.Right + 1, a.Bottom + 1}));
  for (const Boolean opaque : {false, true}) {
    SCOPED_TRACE(opaque);
    TPikSurface s(40, 20);
    SetBkMode(s.DC(), TRANSPARENT);
    painter.DrawCenteredButtonText(s.DC(), TRect{0, 0, 40, 20}, opaque, "12", 0);
    EXPECT_EQ(GetBkMode(s.DC()), TRANSPARENT);
    const TRect text = s.Bounds(Sys(COLOR_BTNTEXT), TRect{0, 0, 40, 20});
    ASSERT_FALSE(RectIsEmpty(text));
    EXPECT_EQ(RectIsEmpty(s.Bounds(Sys(COLOR_BTNFACE), TRect{0, 0, 40, 20})), !opaque);
  }
}

// ==== A label's caption part ========================================================================

// Along the bar, before and after the glyph area, the parent's background is painted; the glyph
// area keeps what it shows; the border is drawn over the rectangle.
TEST(PainterStaticCaptionTest, PaintsBesideTheGlyphAreaAlongTheBar) {
  TdxBarStandardPainter painter{TcxCustomLookAndFeelPainterClass()};
  const std::uint32_t face = BrushRgb(painter.GetToolbarBrush()), untouched = 0xFF00FF;
  const struct {
    Byte HostKind;
    TRect Glyph;
    TPoint Before, Inside, After;
  } cases[] = {
      {hkToolbar, TRect{10, 0, 20, 40}, TPoint{5, 20}, TPoint{15, 20}, TPoint{30, 20}},
      {hkRotatedToolbar, TRect{0, 10, 40, 20}, TPoint{20, 5}, TPoint{20, 15}, TPoint{20, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.HostKind));
    TPikSurface s(40, 40);
    TcxCanvas canvas(s.DC());
    TdxBarStaticLikeControlDrawParams params(nullptr);
    params.HostKind = c.HostKind;
    params.GlyphArea = c.Glyph;
    params.BorderStyle = 1;
    painter.DrawStaticCaption(&params, &canvas, TRect{0, 0, 40, 40});
    EXPECT_EQ(s.At(c.Before.X, c.Before.Y), face);
    EXPECT_EQ(s.At(c.Inside.X, c.Inside.Y), untouched);
    EXPECT_EQ(s.At(c.After.X, c.After.Y), face);
    // The sunken border's shadow side runs over the glyph area too.
    EXPECT_EQ(s.At(15, 0), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(s.At(0, 15), Sys(COLOR_BTNSHADOW));
  }
}

// ==== A floating toolbar's frame =======================================================================

// The flat frame: a border line, a highlight line, then rings of the given brush until the client
// rectangle it is given begins.
TEST(PainterFloatingBorderTest, FlatRingsOfTheBrushReachTheGivenClientRectangle) {
  TdxBarFlatPainter painter{TcxCustomLookAndFeelPainterClass()};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  for (const Integer inset : {3, 5}) {
    SCOPED_TRACE(inset);
    TPikSurface s(40, 30);
    painter.DrawFloatingBorder(nullptr, s.DC(), red, TRect{0, 0, 40, 30}, TRect{inset, inset, 40 - inset, 30 - inset});
    EXPECT_EQ(s.At(0, 15), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(s.At(1, 15), Sys(COLOR_BTNHIGHLIGHT));
    for (Integer x = 2; x < inset; ++x) EXPECT_EQ(s.At(x, 15), 0x0000FFu) << x;
    EXPECT_EQ(s.At(inset, 15), 0xFF00FFu);
  }
  DeleteObject(red);
}

// ==== The toolbar window and its painter ===============================================================

// A flat look that paints the whole mark in green and notes where, and whose caption buttons
// may be smaller than the caption.
class TPikWindowPainter : public TdxBarFlatPainter {
  ORV_CLASS(TPikWindowPainter, TdxBarFlatPainter)
 public:
  using TdxBarFlatPainter::TdxBarFlatPainter;
  static inline std::vector<TRect> gMarks;
  static inline TSize gCaptionButton{0, 0};
  // Text and default item heights instead of the look's own, when set.
  static inline Integer gTextHeight = 0, gItemHeight = 0;
  Integer CalcTextHeight(TcxCanvas* canvas) override {
    return gTextHeight > 0 ? gTextHeight : TdxBarFlatPainter::CalcTextHeight(canvas);
  }
  Integer GetDefaultItemHeight() override { return gItemHeight > 0 ? gItemHeight : TdxBarFlatPainter::GetDefaultItemHeight(); }
  void DrawMark(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) override {
    gMarks.push_back(rect);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    FillRect(dc, &r, green);
    DeleteObject(green);
  }
  void GetCaptionButtonSize(TSize& size) override {
    if (gCaptionButton.cx > 0)
      size = gCaptionButton;
    else
      TdxBarFlatPainter::GetCaptionButtonSize(size);
  }
};

class TPikSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TPikSkin, TcxUltraFlatLookAndFeelPainter)
};

const TPikSkin& PikSkin() {
  static const TPikSkin skin;
  return skin;
}

// An item that wants to hear of its links the toolbar has no room for, and notes them.
class TPikHiddenLinkButton : public TdxBarButton {
  ORV_CLASS(TPikHiddenLinkButton, TdxBarButton)
 public:
  using TdxBarButton::TdxBarButton;
  std::vector<TdxBarItemLink*> Hidden;
  Boolean WantsHiddenLinkNotify() override { return true; }
  void HandleHiddenLink(TdxBarItemLink* link) override { Hidden.push_back(link); }
};

// Toolbars of a manager whose look is the test painter.
class PainterWindowTest : public BarFormTest {
 protected:
  PainterWindowTest() : BarFormTest({100, 100, 200, 120}) {}
  void SetUp() override {
    BarFormTest::SetUp();
    FSaved = dxBarSkinPainterClass;
    dxBarSkinPainterClass = TPikWindowPainter::StaticClass();
    RegisterLookAndFeelPainter(&PikSkin());
    GetExtendedStylePainters()->Register("BarPainterWindowTestSkin", &PikSkin());
    Manager->GetLookAndFeel()->SetSkinName("BarPainterWindowTestSkin");
    Manager->SetStyle(bmsUseLookAndFeel);
    TPikWindowPainter::gMarks.clear();
    TPikWindowPainter::gCaptionButton = TSize{0, 0};
    TPikWindowPainter::gTextHeight = TPikWindowPainter::gItemHeight = 0;
  }
  void TearDown() override {
    Form.reset();
    TPikWindowPainter::gTextHeight = TPikWindowPainter::gItemHeight = 0;
    dxBarSkinPainterClass = FSaved;
    GetExtendedStylePainters()->Unregister("BarPainterWindowTestSkin");
    BarFormTest::TearDown();
  }
  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }

 private:
  TdxBarPainterClass FSaved;
};

// A docked toolbar's mark is drawn by its painter's DrawMark, at the mark's rectangle.
TEST_F(PainterWindowTest, TheDockedMarkIsDrawnByThePainter) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Button", dsTop, 12);
  Show();
  Run();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(dynamic_cast<TPikWindowPainter*>(window->GetPainter()));
  ASSERT_TRUE(window->IsMarkVisible());
  TPikWindowPainter::gMarks.clear();
  window->Repaint();
  Run();
  ASSERT_FALSE(TPikWindowPainter::gMarks.empty());
  const TRect mark = window->GetMarkRect();
  EXPECT_EQ(TPikWindowPainter::gMarks.back(), mark);
  const orv::TSurface shown = orv::headless::CaptureWindow(window->GetHandle());
  RECT client{};
  GetClientRect(window->GetHandle(), &client);
  POINT origin{0, 0};
  ClientToScreen(window->GetHandle(), &origin);
  RECT bounds{};
  GetWindowRect(window->GetHandle(), &bounds);
  const Integer dx = origin.X - bounds.Left, dy = origin.Y - bounds.Top;
  EXPECT_EQ(orv::PixelToColor(shown.Pixel(dx + (mark.Left + mark.Right) / 2, dy + (mark.Top + mark.Bottom) / 2)),
            std::uint32_t(RGB(0, 255, 0)));
}

// The close button takes the look's caption button size, centred in the caption's square; a
// button as large as the square keeps the square.
TEST_F(PainterWindowTest, TheCloseButtonIsTheLooksButtonCentredInItsSquare) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsNone, 3);
  Show();
  Run();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->HasCloseButton());
  const TRect square = window->GetCloseButtonRect();
  const Integer side = square.Height();
  ASSERT_EQ(square.Width(), side);
  ASSERT_GT(side, 9);
  const struct {
    TSize Button;
    TRect Expected;
  } cases[] = {
      {TSize{side, side}, square},
      {TSize{side - 4, side - 6},
       TRect{square.Left + side / 2 - (side - 4) / 2, square.Top + side / 2 - (side - 6) / 2,
             square.Left + side / 2 - (side - 4) / 2 + side - 4, square.Top + side / 2 - (side - 6) / 2 + side - 6}},
      {TSize{side + 5, side - 3},
       TRect{square.Left, square.Top + side / 2 - (side - 3) / 2, square.Right,
             square.Top + side / 2 - (side - 3) / 2 + side - 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Button.cx << "x" << c.Button.cy);
    TPikWindowPainter::gCaptionButton = c.Button;
    EXPECT_EQ(window->GetCloseButtonRect(), c.Expected);
  }
}

// Painting a toolbar offers each link it has no room for to its item, when the item asks; the
// links shown are not offered.
TEST_F(PainterWindowTest, PaintingOffersTheLinksWithoutRoomToTheirItems) {
  RegisterBarItem(TPikHiddenLinkButton::StaticClass(), TdxBarButtonControl::StaticClass(), false);
  struct TUnregister {
    ~TUnregister() {
      TdxBarItemList* list = GetBarItemClassList();
      list->DeleteRecord(list->GetCount() - 1);
    }
  } unregister;
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(false);
  auto* item = new TPikHiddenLinkButton(Form.get());
  item->SetParentComponent(Manager);
  item->SetCaption("Wide caption of a button");
  for (Integer i = 0; i < 8; ++i) bar->GetLinks()->AddItem(item);
  bar->SetOneOnRow(true);
  bar->SetDockingStyle(dsTop);
  Manager->EndUpdate();
  Show();
  Run();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  item->Hidden.clear();
  window->Repaint();
  Run();
  std::vector<TdxBarItemLink*> expected;
  for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i) {
    TdxBarItemLink* link = bar->GetLinks()->GetItem(i);
    if (!link->GetControl() || RectIsEmpty(link->GetItemRect())) expected.push_back(link);
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_LT(expected.size(), size_t(8));
  // Each paint offers them all, in order.
  ASSERT_FALSE(item->Hidden.empty());
  ASSERT_EQ(item->Hidden.size() % expected.size(), 0u);
  for (size_t i = 0; i < item->Hidden.size(); ++i) EXPECT_EQ(item->Hidden[i], expected[i % expected.size()]) << i;
}

// In an Office 2003 menu an edit's caption margin reaches from the item's left edge to where the
// menu's icon band ends (it used to be the flat look's fixed 7 pixels).
TEST_F(PainterWindowTest, AnOffice2003MenuEditsCaptionMarginEndsWithTheIconBand) {
  Manager->SetStyle(bmsOffice11);
  auto* edit = new TdxBarEdit(Form.get());
  edit->SetParentComponent(Manager);
  edit->SetCaption("Name");
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(edit);
  Show();
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  TdxBarItemControl* control = popup->GetLinks()->GetItem(0)->GetControl();
  ASSERT_NE(control, nullptr);
  TdxBarItemControlDrawParams* params = control->GetDrawParams();
  ASSERT_EQ(params->HostKind, hkMenu);
  TRect margins{-1, -1, -1, -1};
  menu->GetPainter()->GetEditCaptionMargins(params, margins);
  const Integer bandEnd = control->GetItemRect().Left + margins.Left;
  EXPECT_EQ(margins.Top, 0);
  EXPECT_EQ(margins.Right, 0);
  EXPECT_NE(margins.Left, 7);
  // The band's last column and the menu's background right of it, on a row of no item.
  const orv::TSurface shown = orv::headless::CaptureWindow(menu->GetHandle());
  POINT origin{0, 0};
  ClientToScreen(menu->GetHandle(), &origin);
  RECT bounds{};
  GetWindowRect(menu->GetHandle(), &bounds);
  const Integer dx = origin.X - bounds.Left, dy = origin.Y - bounds.Top;
  const Integer y = dy + control->GetItemRect().Top + 1;
  EXPECT_EQ(orv::PixelToColor(shown.Pixel(dx + bandEnd - 1, y)) & 0xFFFFFF, Rgb(Office11MenuBandColor2));
  EXPECT_NE(orv::PixelToColor(shown.Pixel(dx + bandEnd, y)) & 0xFFFFFF, Rgb(Office11MenuBandColor2));
}

// Only the Office 2003 look answers a chunked progress bar in a menu as solid; a bar that is
// already solid, a bar on a toolbar and every other look answer no.
TEST_F(PainterWindowTest, OnlyAnOffice2003MenuMakesAChunkedProgressBarSolid) {
  auto* button = new TdxBarButton(Form.get());
  button->SetParentComponent(Manager);
  button->SetCaption("Load");
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(button);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 1);
  struct Case {
    TdxBarManagerStyle style;
    Boolean inMenu, solid, expected;
  };
  const Case cases[] = {
      {bmsOffice11, true, false, true},   {bmsOffice11, true, true, false}, {bmsOffice11, false, false, false},
      {bmsFlat, true, false, false},      {bmsEnhanced, true, false, false}, {bmsStandard, true, false, false},
  };
  Show();
  for (const Case& c : cases) {
    Manager->SetStyle(c.style);
    Run();
    TdxBarItemControl* control = nullptr;
    if (c.inMenu) {
      popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
      Run();
      ASSERT_NE(popup->GetSubMenuControl(), nullptr);
      control = popup->GetLinks()->GetItem(0)->GetControl();
    } else {
      control = bar->GetLinks()->GetItem(0)->GetControl();
    }
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->GetDrawParams()->HostKind, c.inMenu ? hkMenu : hkToolbar);
    TdxBarProgressControlDrawParams params(control);
    params.Solid = c.solid;
    EXPECT_EQ(control->GetPainter()->IsProgressSolid(&params), c.expected)
        << "style " << int(c.style) << (c.inMenu ? " in a menu" : " on a toolbar") << (c.solid ? ", solid" : "");
    if (c.inMenu) {
      popup->GetSubMenuControl()->Hide();
      Run();
    }
  }
}

// The standard close button's frame takes the caption's colour: the active one while the
// program's form is active, the inactive one otherwise (it was always the active one).
TEST_F(PainterWindowTest, TheStandardCloseButtonsFrameFollowsTheFormsActiveState) {
  Manager->SetStyle(bmsStandard);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsNone, 3);
  Show();
  Run();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(Sys(COLOR_ACTIVECAPTION), Sys(COLOR_INACTIVECAPTION));
  for (const Boolean active : {true, false}) {
    SCOPED_TRACE(active);
    Manager->SetOwnerFormActive(active, true);
    TPikSurface s(16, 16);
    window->GetPainter()->DrawCloseButton(window, s.DC(), TRect{0, 0, 16, 16});
    const std::uint32_t caption = Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    EXPECT_EQ(s.At(0, 8), caption);
    EXPECT_EQ(s.At(8, 0), caption);
    EXPECT_EQ(s.At(15, 8), caption);
  }
}

// The glyph column of large menu items is 40 pixels scaled by the menu's size ratio, a half
// rounded to the even neighbour: 40 x 21 / 16 = 52.5 gives 52 (then the flat look's 2 more).
TEST_F(PainterWindowTest, LargeMenuItemsIconColumnRoundsHalvesToEven) {
  // The flat look's menus are one pixel taller than its text: 21.
  TPikWindowPainter::gTextHeight = 20;
  TPikWindowPainter::gItemHeight = 16;
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  popup->GetLinks()->GetItemOptions()->SetSize(misLarge);
  Show();
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetTextSize(), 21);
  ASSERT_DOUBLE_EQ(menu->GetSizeRatio(), 21.0 / 16.0);
  EXPECT_EQ(menu->GetPainter()->GetIconAreaSize(menu), 52 + 2);
}

// Large menu items that show their descriptions are two and a half text heights high, a half
// rounded to the even neighbour: 13 x 2.5 = 32.5 gives 32, 15 x 2.5 = 37.5 gives 38 (then the
// flat look's 2 more); without descriptions twice the text height.
TEST_F(PainterWindowTest, LargeMenuItemsWithDescriptionsRoundTheirTextHeightHalvesToEven) {
  struct TCase {
    Integer MenuTextHeight;
    Boolean Descriptions;
    Integer ItemHeight;
  };
  for (const TCase& c : {TCase{13, true, 32 + 2}, TCase{15, true, 38 + 2}, TCase{13, false, 26 + 2}}) {
    SCOPED_TRACE(testing::Message() << "text height " << c.MenuTextHeight << " descriptions " << c.Descriptions);
    // The flat look's menus are one pixel taller than its text.
    TPikWindowPainter::gTextHeight = c.MenuTextHeight - 1;
    auto* popup = new TdxBarPopupMenu(Form.get());
    auto* open = NewTestButton(Manager, Form.get(), "Open");
    open->SetDescription("Opens a file");
    popup->GetLinks()->AddItem(open);
    popup->GetLinks()->GetItemOptions()->SetSize(misLarge);
    popup->GetLinks()->GetItemOptions()->SetShowDescriptions(c.Descriptions);
    Show();
    popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetTextSize(), c.MenuTextHeight);
    EXPECT_EQ(popup->GetLinks()->GetItem(0)->GetItemRect().Height(), c.ItemHeight);
    orv::headless::PressKey(VK_ESCAPE);
    Run();
  }
}


// Sub items on toolbars other than the main menu: their arrow at the far end of the face.
class SubItemArrowTest : public BarFormTest {
 protected:
  SubItemArrowTest() : BarFormTest({100, 100, 320, 260}) {}
};

// A sub item on a toolbar shows its arrow, one pixel smaller than the bar's menu arrow, half the
// font's and half the text's height before the far end of its face: pointing down on a
// horizontal toolbar, right on a vertical one; in the plain and in the flat look.
TEST_F(SubItemArrowTest, AToolbarSubItemShowsItsArrowBeforeTheFarEndOfItsFace) {
  for (const TdxBarManagerStyle style : {bmsStandard, bmsFlat}) {
    for (const TdxBarDockingStyle side : {dsTop, dsLeft}) {
      SCOPED_TRACE(testing::Message() << "style " << Integer(style) << " side " << Integer(side));
      // A fresh form and manager for each case.
      Form.reset();
      ResetBarServices();
      orv::test::ResetHeadlessDesktop();
      Form = orv::test::MakeHeadlessForm({100, 100, 320, 260});
      Manager = NewTestBarManager(Form.get());
      Manager->SetStyle(style);
      Manager->BeginUpdate();
      TdxBar* bar = Manager->AddToolbar(false);
      auto* item = new TdxBarSubItem(Form.get());
      item->SetParentComponent(Manager);
      item->SetCaption("Sub");
      bar->GetLinks()->AddItem(item);
      bar->SetRow(0);
      bar->SetOneOnRow(true);
      bar->SetDockingStyle(side);
      Manager->EndUpdate();
      Show();
      Run();
      auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
      ASSERT_NE(window, nullptr);
      const TRect face = bar->GetLinks()->GetItem(0)->GetItemRect();
      const Integer size = window->GetMenuArrowHeight() - 1;
      const Integer start = -window->GetFont()->GetHeight() / 2 + window->GetTextSize() / 2;
      TRect expected;
      if (side == dsTop) {
        const Integer top = face.Top + (face.Height() - size) / 2;
        expected = TRect{face.Right - start, top, face.Right - start + 2 * size - 1, top + size};
      } else {
        const Integer left = face.Left + (face.Width() - size) / 2;
        expected = TRect{left, face.Bottom - start, left + size, face.Bottom - start + 2 * size - 1};
      }
      const orv::TSurface shown = orv::headless::CaptureWindow(window->GetHandle());
      POINT origin{0, 0};
      ClientToScreen(window->GetHandle(), &origin);
      RECT bounds{};
      GetWindowRect(window->GetHandle(), &bounds);
      const Integer dx = origin.X - bounds.Left, dy = origin.Y - bounds.Top;
      // The arrow's pixels: the button text colour in the arrow's end of the face (the caption
      // lies before it).
      const std::uint32_t text = Sys(COLOR_BTNTEXT);
      TRect found{face.Right, face.Bottom, face.Left, face.Top};
      for (Integer y = (side == dsTop ? face.Top : expected.Top - 1); y < face.Bottom; ++y)
        for (Integer x = (side == dsTop ? expected.Left - 1 : face.Left); x < face.Right; ++x)
          if (orv::PixelToColor(shown.Pixel(dx + x, dy + y)) == text) {
            found.Left = std::min(found.Left, x);
            found.Top = std::min(found.Top, y);
            found.Right = std::max(found.Right, x + 1);
            found.Bottom = std::max(found.Bottom, y + 1);
          }
      EXPECT_EQ(found, expected) << "face " << face.Left << "," << face.Top << "," << face.Right << ","
                                 << face.Bottom;
    }
  }
}

}  // namespace painter_item_kinds_test
