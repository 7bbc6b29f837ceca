// What a toolbar window leaves to its painter around its client area: the whole non-client area
// for a look that draws whole bars, the background under a themed floating caption, the plain
// background of a bar that acts as a status bar under the toolbars' picture, and the mark's
// rectangle.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

using orv::test::Owned;

namespace {

constexpr COLORREF kTfMagenta = RGB(255, 0, 255);
constexpr COLORREF kTfGreen = RGB(0, 160, 0);

void TfFill(HDC dc, const TRect& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The enhanced look with the operations a test turns on.
class TFrameTestPainter : public TdxBarEnhancedPainter {
  ORV_CLASS(TFrameTestPainter, TdxBarEnhancedPainter)
 public:
  using TdxBarEnhancedPainter::TdxBarEnhancedPainter;
  // Draws whole bars: their non-client area magenta.
  static inline Boolean gWholeBar = false;
  // A themed caption whose background is magenta.
  static inline Boolean gThemedCaption = false;
  // The mark's rectangle the windows are to take.
  static inline TRect gMarkRect{};
  static inline Integer gNonClientCalls = 0;

  Boolean DrawsWholeBar() override { return gWholeBar; }
  void DrawBarNonClient(TdxBarControl* toolbar, HDC dc) override {
    ++gNonClientCalls;
    TfFill(dc, TRect{0, 0, toolbar->GetWidth(), toolbar->GetHeight()}, kTfMagenta);
  }
  Boolean DrawsThemedCaption() override { return gThemedCaption; }
  void FillFloatingCaption(TdxBarControl*, HDC dc, HBRUSH, const TRect& rect) override { TfFill(dc, rect, kTfMagenta); }
  void GetMarkRectForBar(TdxBarControl* toolbar, TRect& rect) override {
    if (RectIsEmpty(gMarkRect))
      TdxBarEnhancedPainter::GetMarkRectForBar(toolbar, rect);
    else
      rect = gMarkRect;
  }
};

class TFrameTestSkin : public TcxUltraFlatLookAndFeelPainter {
  ORV_CLASS(TFrameTestSkin, TcxUltraFlatLookAndFeelPainter)
};

const TFrameTestSkin& FrameTestSkin() {
  static const TFrameTestSkin skin;
  return skin;
}

// A theme library whose themed parts paint their whole rectangle green.
HTHEME TfThemeOpen(HANDLE, const char16_t* classList) { return classList && *classList ? 100 + HTHEME(*classList) : 7; }
HRESULT TfThemeClose(HTHEME) { return S_OK; }
BOOL TfThemeActive() { return TRUE; }
HRESULT TfThemeDraw(HTHEME, HDC dc, int, int, const RECT* rect, const RECT*) {
  TfFill(dc, TRect{rect->Left, rect->Top, rect->Right, rect->Bottom}, kTfGreen);
  return S_OK;
}

class ToolbarFramePaintTest : public BarFormTest {
 protected:
  ToolbarFramePaintTest() : BarFormTest({100, 100, 420, 200}) {}

  void TearDown() override {
    Form.reset();
    if (FSkinned) {
      dxBarSkinPainterClass = FSavedSkinPainterClass;
      GetExtendedStylePainters()->Unregister("BarFrameTestSkin");
    }
    TFrameTestPainter::gWholeBar = false;
    TFrameTestPainter::gThemedCaption = false;
    TFrameTestPainter::gMarkRect = TRect();
    BarFormTest::TearDown();
    if (FThemed) {
      orv::BindThemeLibrary(nullptr);
      TdxBarXPPainter::MeasureThemeMetrics();
    }
  }
  // The manager paints with the test painter.
  void UseTestPainter() {
    FSavedSkinPainterClass = dxBarSkinPainterClass;
    dxBarSkinPainterClass = TFrameTestPainter::StaticClass();
    RegisterLookAndFeelPainter(&FrameTestSkin());
    GetExtendedStylePainters()->Register("BarFrameTestSkin", &FrameTestSkin());
    FSkinned = true;
    Manager->GetLookAndFeel()->SetSkinName("BarFrameTestSkin");
    Manager->SetStyle(bmsUseLookAndFeel);
    ASSERT_EQ(Manager->GetPainterClass(), TFrameTestPainter::StaticClass());
  }
  void UseThemedLook() {
    FTheme.OpenThemeData = TfThemeOpen;
    FTheme.CloseThemeData = TfThemeClose;
    FTheme.IsThemeActive = TfThemeActive;
    FTheme.DrawThemeBackground = TfThemeDraw;
    orv::BindThemeLibrary(&FTheme);
    TdxBarXPPainter::MeasureThemeMetrics();
    FThemed = true;
  }
  // A toolbar of two buttons floating away from the form, or docked at the top.
  TdxBar* NewToolbar(Boolean floating) {
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", floating ? dsNone : dsTop, 2);
    if (floating) {
      bar->SetFloatLeft(150);
      bar->SetFloatTop(260);
      bar->SetVisible(false);
      bar->SetVisible(true);
    }
    return bar;
  }
  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
  void Repaint(TdxBar* bar) {
    RedrawWindow(WindowOf(bar)->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    Run();
  }
  // The pixels of a colour in a rectangle of the window's picture (window coordinates).
  static Integer Count(const orv::TSurface& s, const TRect& r, COLORREF color) {
    Integer count = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        count += (orv::PixelToColor(s.Pixel(x, y)) & 0xFFFFFF) == (color & 0xFFFFFF);
    return count;
  }

  orv::TThemeLibrary FTheme;
  Boolean FThemed = false;
  Boolean FSkinned = false;
  TdxBarPainterClass FSavedSkinPainterClass;
};

// A look that draws whole bars paints the non-client area of docked and floating toolbars
// alone: no border, grip or caption of the window's own is drawn over it.
TEST_F(ToolbarFramePaintTest, ALookThatDrawsWholeBarsPaintsTheNonClientAreaAlone) {
  TFrameTestPainter::gWholeBar = true;
  UseTestPainter();
  TdxBar* docked = NewToolbar(false);
  TdxBar* floating = NewToolbar(true);
  Show();
  for (TdxBar* bar : {docked, floating}) {
    SCOPED_TRACE(bar == docked ? "docked" : "floating");
    ASSERT_NE(WindowOf(bar), nullptr);
    TFrameTestPainter::gNonClientCalls = 0;
    Repaint(bar);
    EXPECT_GT(TFrameTestPainter::gNonClientCalls, 0);
    TRect borders;
    WindowOf(bar)->GetBorders(borders);
    ASSERT_GT(borders.Top, 0);
    const orv::TSurface s = orv::headless::CaptureWindow(WindowOf(bar)->GetHandle());
    // The whole band above the client area, the caption of the floating bar included.
    const TRect top{0, 0, s.Width(), borders.Top};
    EXPECT_EQ(Count(s, top, kTfMagenta), top.Width() * top.Height());
  }
  // The classic look draws its frame itself.
  TFrameTestPainter::gWholeBar = false;
  TFrameTestPainter::gNonClientCalls = 0;
  Repaint(docked);
  EXPECT_EQ(TFrameTestPainter::gNonClientCalls, 0);
  const orv::TSurface s = orv::headless::CaptureWindow(WindowOf(docked)->GetHandle());
  EXPECT_EQ(Count(s, TRect{0, 0, s.Width(), 2}, kTfMagenta), 0);
}

// A themed caption has its background filled by the look before the text is laid over it,
// without the text's own opaque background; the classic caption is written opaque.
TEST_F(ToolbarFramePaintTest, AThemedCaptionsTextLiesOnTheFilledBackground) {
  UseTestPainter();
  TdxBar* bar = NewToolbar(true);
  bar->SetCaption("Town search");
  Show();
  ASSERT_NE(WindowOf(bar), nullptr);
  ASSERT_TRUE(WindowOf(bar)->HasFloatingCaption());
  const TRect caption = WindowOf(bar)->GetCaptionRect();
  const COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
  for (Boolean themed : {false, true}) {
    SCOPED_TRACE(themed);
    TFrameTestPainter::gThemedCaption = themed;
    Repaint(bar);
    const orv::TSurface s = orv::headless::CaptureWindow(WindowOf(bar)->GetHandle());
    const Integer magenta = Count(s, caption, kTfMagenta);
    EXPECT_EQ(magenta > caption.Width() * 4, themed) << magenta;
    EXPECT_GT(Count(s, caption, text), 10);
  }
}

// The XP look fills its caption in the caption colour of the owner form's state, whatever brush
// it is given.
TEST(BarThemedCaptionTest, TheXPLookFillsItsCaptionInTheCaptionColour) {
  TdxBarXPPainter painter{TcxCustomLookAndFeelPainterClass()};
  EXPECT_TRUE(painter.DrawsThemedCaption());
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 10);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  painter.FillFloatingCaption(nullptr, dc, red, TRect{0, 0, 20, 10});
  EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF);
  EXPECT_EQ(GetPixel(dc, 19, 9) & 0xFFFFFF, GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF);
  DeleteObject(red);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// A borderless whole-row bar at the bottom (a status bar) keeps its plain background under the
// manager's toolbar picture, or the themed status background in the XP look; it used to tile
// the picture. A toolbar beside it shows the picture.
TEST_F(ToolbarFramePaintTest, AStatusBarLikeToolbarKeepsItsBackgroundUnderTheToolbarsPicture) {
  Owned<TBitmap> yellow(new TBitmap);
  yellow->SetSize(8, 8);
  yellow->GetCanvas()->GetBrush()->SetColor(clYellow);
  yellow->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  Manager->GetBackgrounds()->SetBar(yellow.get());
  Manager->BeginUpdate();
  TdxBar* status = AddTestToolbar(Manager, Form.get(), "Status", dsBottom, 1);
  status->SetBorderStyle(bbsNone);
  status->SetWholeRow(true);
  TdxBar* floating = NewToolbar(true);
  Manager->EndUpdate();
  Show();
  ASSERT_TRUE(status->CanHaveSizeGrip());
  struct TCase {
    TdxBarManagerStyle style;
    Boolean themed;
    COLORREF background;
  } cases[] = {{bmsStandard, false, GetSysColor(COLOR_BTNFACE)}, {bmsXP, true, kTfGreen}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.style));
    if (c.themed) UseThemedLook();
    Manager->SetStyle(c.style);
    Run();
    Repaint(status);
    TdxBarControl* window = WindowOf(status);
    ASSERT_NE(window, nullptr);
    const orv::TSurface s = orv::headless::CaptureWindow(window->GetHandle());
    // The band on top and the client area right of the button.
    const Integer y = s.Height() - 3;
    for (const TPoint& p : {TPoint{s.Width() / 2, 0}, TPoint{s.Width() / 2, y}})
      EXPECT_EQ(orv::PixelToColor(s.Pixel(p.X, p.Y)) & 0xFFFFFF, c.background & 0xFFFFFF) << p.X << "," << p.Y;
    EXPECT_EQ(Count(s, TRect{0, 0, s.Width(), s.Height()}, RGB(255, 255, 0)), 0);
  }
  Manager->SetStyle(bmsStandard);
  Run();
  Repaint(floating);
  const orv::TSurface s = orv::headless::CaptureWindow(WindowOf(floating)->GetHandle());
  EXPECT_GT(Count(s, TRect{0, 0, s.Width(), s.Height()}, RGB(255, 255, 0)), 20);
}

// A toolbar window's mark is where its painter's GetMarkRectForBar puts it; the Office 2003 look
// widens the docked band into its frame.
TEST_F(ToolbarFramePaintTest, TheMarkRectangleComesFromThePainter) {
  UseTestPainter();
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsMarkVisible());
  TRect band;
  Manager->GetPainter()->CalcMarkRect(window, band);
  EXPECT_EQ(window->GetMarkRect(), band);
  EXPECT_EQ(band.Right, window->GetClientWidth());
  TFrameTestPainter::gMarkRect = TRect{1, 2, 3, 4};
  EXPECT_EQ(window->GetMarkRect(), (TRect{1, 2, 3, 4}));

  Manager->SetStyle(bmsOffice11);
  Run();
  window = WindowOf(bar);
  ASSERT_TRUE(window->IsMarkVisible());
  Manager->GetPainter()->CalcMarkRect(window, band);
  EXPECT_EQ(window->GetMarkRect(), (TRect{band.Left, band.Top - 1, band.Right + 2, band.Bottom + 1}));
}

}  // namespace

namespace {

Boolean TfSamePicture(const orv::TSurface& a, const orv::TSurface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

// Renaming a docked toolbar repaints its frame; in the looks that shade the window across its
// frame that repaint used to cover the buttons with the background, and nothing drew them again.
TEST_F(ToolbarFramePaintTest, RenamingADockedToolbarKeepsItsButtonsPainted) {
  TdxBar* bar = NewToolbar(false);
  Show();
  for (TdxBarManagerStyle style : {bmsOffice11, bmsXP, bmsFlat, bmsEnhanced}) {
    SCOPED_TRACE(int(style));
    Manager->SetStyle(style);
    Run();
    ASSERT_NE(WindowOf(bar), nullptr);
    Repaint(bar);
    const orv::TSurface before = orv::headless::CaptureWindow(WindowOf(bar)->GetHandle());
    bar->SetCaption(bar->GetCaption() + "!");
    Run();
    const orv::TSurface after = orv::headless::CaptureWindow(WindowOf(bar)->GetHandle());
    EXPECT_TRUE(TfSamePicture(before, after));
  }
}

}  // namespace

namespace {

// The Office 2003 mark of a docked toolbar reaches into the frame, which is drawn in the mark's
// state: lighting the mark up and letting it go show the same picture as a full repaint (the
// frame's strip used to keep the old state's colours).
TEST_F(ToolbarFramePaintTest, TheOffice2003MarksFrameStripFollowsItsState) {
  Manager->SetStyle(bmsOffice11);
  TdxBar* bar = NewToolbar(false);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsMarkVisible());
  Repaint(bar);
  for (Integer state : {1, 0}) {
    SCOPED_TRACE(state);
    const orv::TSurface before = orv::headless::CaptureWindow(window->GetHandle());
    window->SetMarkState(state);
    Run();
    const orv::TSurface shown = orv::headless::CaptureWindow(window->GetHandle());
    EXPECT_FALSE(TfSamePicture(before, shown));
    Repaint(bar);
    EXPECT_TRUE(TfSamePicture(shown, orv::headless::CaptureWindow(window->GetHandle())));
  }
}

}  // namespace

namespace {

// The mark's pixels in the text colour, one string per row ('#' for the colour), in client
// coordinates of the mark's rectangle.
std::vector<std::string> TfMarkRows(TdxBarControl* window, COLORREF color) {
  TRect borders;
  window->GetBorders(borders);
  const TRect mark = window->GetMarkRect();
  const orv::TSurface s = orv::headless::CaptureWindow(window->GetHandle());
  std::vector<std::string> rows;
  for (Integer y = mark.Top; y < mark.Bottom; ++y) {
    std::string row;
    for (Integer x = mark.Left; x < mark.Right; ++x)
      row += (orv::PixelToColor(s.Pixel(x + borders.Left, y + borders.Top)) & 0xFFFFFF) == (color & 0xFFFFFF) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// A docked toolbar whose buttons do not all fit shows two pairs of chevrons and the customize
// arrow on its mark: pointing right and down across a top toolbar, down and left along a left one.
TEST_F(ToolbarFramePaintTest, ATruncatedToolbarsMarkShowsChevronsAndTheCustomizeArrow) {
  TdxBar* top = AddTestToolbar(Manager, Form.get(), "Top", dsTop, 40);
  TdxBar* left = AddTestToolbar(Manager, Form.get(), "Left", dsLeft, 40);
  Show();
  Manager->SetStyle(bmsEnhanced);
  Run();
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);

  TdxBarControl* across = WindowOf(top);
  ASSERT_TRUE(across->IsTruncated());
  Repaint(top);
  std::vector<std::string> rows = TfMarkRows(across, text);
  ASSERT_EQ(rows.size(), 22u);
  ASSERT_EQ(rows[0].size(), 11u);
  const std::vector<std::string> chevrons{"..##..##...", "...##..##..", "....##..##.", "...##..##..", "..##..##..."};
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.begin() + 9), chevrons);
  // Seven above the bottom: a triangle of 5, 3 and 1 pixels starting 3 from the mark's left.
  EXPECT_EQ(rows[15], "...#####...");
  EXPECT_EQ(rows[16], "....###....");
  EXPECT_EQ(rows[17], ".....#.....");
  for (Integer y : {0, 3, 9, 14, 18, 21}) EXPECT_EQ(rows[y], std::string(11, '.')) << y;

  TdxBarControl* along = WindowOf(left);
  ASSERT_TRUE(along->IsTruncated());
  Repaint(left);
  rows = TfMarkRows(along, text);
  ASSERT_EQ(rows.size(), 11u);
  // Client width 23: each chevron spans columns 15 to 19, the pairs start 2 and 6 rows down.
  const std::vector<std::string> expected{
      ".......................", ".......................", "...............#...#...",
      ".....#.........##.##...", "....##..........###....", "...###...........#.....",
      "....##.........#...#...", ".....#.........##.##...", "................###....",
      ".................#.....", "......................."};
  EXPECT_EQ(rows, expected);
}

}  // namespace
