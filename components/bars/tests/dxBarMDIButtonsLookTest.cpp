// How the frame's main menu looks with a maximized child: golden images of the menu with the
// child's icon, its merged menu and its three buttons in each bar look (the XP look through a
// bound theme library), and a hot button fading in and out under a look that fades.

#include <gtest/gtest.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarFadingHelpers.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MDIFrameFixture.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

// The bound theme library draws every part as a box of its own colour (part and state mixed
// in), framed in black, so that a picture tells the parts and states apart.
HTHEME MdiThemeOpen(HANDLE, const char16_t* classList) { return classList && *classList ? 300 + HTHEME(*classList) : 9; }
HRESULT MdiThemeClose(HTHEME) { return S_OK; }
BOOL MdiThemeActive() { return TRUE; }
HRESULT MdiThemeDraw(HTHEME, HDC dc, int part, int state, const RECT* rect, const RECT*) {
  HBRUSH fill = CreateSolidBrush(RGB((part * 53) % 256, (state * 61) % 256, 160));
  RECT r = *rect;
  FillRect(dc, &r, fill);
  DeleteObject(fill);
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  return S_OK;
}

class MDIButtonsLookTest : public MDIFrameTest {
 protected:
  void TearDown() override {
    orv::BindThemeLibrary(nullptr);
    TdxBarXPPainter::MeasureThemeMetrics();
    MDIFrameTest::TearDown();
  }
  void BindTheme() {
    FTheme.OpenThemeData = MdiThemeOpen;
    FTheme.CloseThemeData = MdiThemeClose;
    FTheme.IsThemeActive = MdiThemeActive;
    FTheme.DrawThemeBackground = MdiThemeDraw;
    orv::BindThemeLibrary(&FTheme);
    TdxBarXPPainter::MeasureThemeMetrics();
  }
  orv::TThemeLibrary FTheme;
};

TEST_F(MDIButtonsLookTest, GoldenImagesOfAMaximizedChildsMainMenuInEveryLook) {
  ClickMaximize(ChildA);
  ASSERT_TRUE(IsZoomed(ChildA->GetHandle()));
  struct TCase {
    TdxBarManagerStyle Style;
    Boolean Themed;
    const char* Golden;
  };
  const TCase cases[] = {
      {bmsStandard, false, "mdi-mainmenu-standard.png"}, {bmsEnhanced, false, "mdi-mainmenu-enhanced.png"},
      {bmsFlat, false, "mdi-mainmenu-flat.png"},         {bmsOffice11, false, "mdi-mainmenu-office11.png"},
      {bmsXP, true, "mdi-mainmenu-xp.png"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Golden);
    if (c.Themed) BindTheme();
    FrameManager->SetStyle(c.Style);
    Run();
    if (c.Themed) {
      ASSERT_NE(dynamic_cast<TdxBarXPPainter*>(FrameManager->GetPainter()), nullptr);
    }
    ASSERT_TRUE(FrameMenuWindow()->HasMDIButtons());
    EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(FrameMenuWindow()->GetHandle()), c.Golden));
  }
}

// The Office 2003 look with the buttons drawn red when normal and blue when hot into the
// fader's pictures: a look a program may give its bars.
class TMDIFadingPainter : public TdxBarOffice11Painter, public IFadingPainter {
  ORV_CLASS(TMDIFadingPainter, TdxBarOffice11Painter)
 public:
  using TdxBarOffice11Painter::TdxBarOffice11Painter;
  using TdxBarOffice11Painter::DrawMark;
  static constexpr COLORREF kNormal = RGB(255, 0, 0);
  static constexpr COLORREF kHot = RGB(0, 0, 255);
  void DrawMark(TObject* toolbar, HDC dc, Boolean hot, const TRect& rect) override {}
  Boolean NeedOpaqueFadeImages() override { return true; }
  void DrawMDIChildButton(TdxBarControl*, Integer, const TRect& rect, HDC dc, Integer state) override {
    HBRUSH brush = CreateSolidBrush(state == 2 ? kHot : kNormal);
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
};

class TMDIFadingSkin : public TcxOffice11LookAndFeelPainter {
  ORV_CLASS(TMDIFadingSkin, TcxOffice11LookAndFeelPainter)
};

const TMDIFadingSkin& MDIFadingSkin() {
  static const TMDIFadingSkin skin;
  return skin;
}

class MDIButtonFadingTest : public MDIFrameTest {
 protected:
  void SetUp() override {
    MDIFrameTest::SetUp();
    SystemParametersInfo(SPI_SETMENUANIMATION, 0, reinterpret_cast<void*>(1), 0);
    FSavedSkinPainterClass = dxBarSkinPainterClass;
    dxBarSkinPainterClass = TMDIFadingPainter::StaticClass();
    RegisterLookAndFeelPainter(&MDIFadingSkin());
    GetExtendedStylePainters()->Register("MDIFadingSkin", &MDIFadingSkin());
    FrameManager->GetLookAndFeel()->SetSkinName("MDIFadingSkin");
    FrameManager->SetStyle(bmsUseLookAndFeel);
    Run();
  }
  void TearDown() override {
    if (ChildB) ChildB->Free();
    if (ChildA) ChildA->Free();
    if (Frame) Frame->Free();
    ChildA = ChildB = nullptr;
    Frame = nullptr;
    dxBarSkinPainterClass = FSavedSkinPainterClass;
    GetExtendedStylePainters()->Unregister("MDIFadingSkin");
    MDIFrameTest::TearDown();
  }
  COLORREF ButtonPixel(Integer kind) const {
    const TRect r = FrameMenuWindow()->GetMDIButtonRect(kind);
    HDC dc = GetDC(FrameMenuWindow()->GetHandle());
    const COLORREF color = GetPixel(dc, r.Left + 2, r.Top + 2);
    ReleaseDC(FrameMenuWindow()->GetHandle(), dc);
    return color;
  }
  static void Tick(int count = 1) {
    orv::headless::AdvanceTime(Cardinal(10 * count));
    Run();
  }
  TdxBarPainterClass FSavedSkinPainterClass;
};

TEST_F(MDIButtonFadingTest, AHotButtonFadesInAndOut) {
  ClickMaximize(ChildA);
  ASSERT_TRUE(FrameManager->GetPainter()->SupportsFading());
  TdxBarControl* window = FrameMenuWindow();
  ASSERT_TRUE(window->HasMDIButtons());
  TdxBarControlMDIButtonFadingHelper* close = window->GetMDIButtonFadingHelper(2);
  EXPECT_EQ(ButtonPixel(2), TMDIFadingPainter::kNormal);
  MoveTo(FrameMenuPoint(window->GetMDIButtonRect(2)));
  ASSERT_EQ(window->GetMDIButtonDrawState(2), 2);
  ASSERT_NE(GetGlobalFader()->FindElement(close), nullptr);
  EXPECT_EQ(GetGlobalFader()->FindElement(close)->GetState(), dxFadingIn);
  EXPECT_EQ(ButtonPixel(2), TMDIFadingPainter::kNormal) << "the first frame is the normal picture";
  Tick(2);
  const COLORREF between = ButtonPixel(2);
  EXPECT_GT(GetBValue(between), 0);
  EXPECT_LT(GetBValue(between), 255);
  Tick(4);
  EXPECT_EQ(GetGlobalFader()->FindElement(close), nullptr);
  EXPECT_EQ(ButtonPixel(2), TMDIFadingPainter::kHot);
  // Off the button the fade runs back out to the normal look.
  MoveTo(TPoint{FrameMenuPoint(window->GetMDIButtonRect(2)).X, FrameMenuPoint(window->GetMDIButtonRect(2)).Y + 80});
  ASSERT_NE(GetGlobalFader()->FindElement(close), nullptr);
  EXPECT_EQ(GetGlobalFader()->FindElement(close)->GetState(), dxFadingOut);
  Tick(40);
  EXPECT_EQ(GetGlobalFader()->FindElement(close), nullptr);
  EXPECT_EQ(ButtonPixel(2), TMDIFadingPainter::kNormal);
}

}  // namespace
