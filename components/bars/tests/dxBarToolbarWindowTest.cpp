// The toolbar window's caption and frame under the mouse: the close button and the caption's
// buttons light up under the pointer and go dark when it leaves, a press holds the mouse until
// it is let go and acts only when let go over the pressed button, a pressed floating toolbar
// brings its form forward when floating bars stay while that form is inactive; a mark that only
// offered quick customizing takes no room once the bar stops offering it, and a floating
// toolbar's caption shows its mark gone and back as the program switches it; and the looks that
// paint native backgrounds take the theme's size grip while visual styles are on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCaptionButtons.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

TdxBarControl* TwWindowOf(TdxBar* bar) { return bar ? dynamic_cast<TdxBarControl*>(bar->GetControl()) : nullptr; }

bool TwSameSurface(const orv::TSurface& a, const orv::TSurface& b, const TRect& r) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// A floating toolbar of three buttons at (150, 260), away from its form.
class ToolbarWindowTest : public BarFormTest {
 protected:
  ToolbarWindowTest() : BarFormTest({100, 100, 320, 120}) {}

  TdxBar* AddFloatingBar(TdxBarManagerStyle style) {
    Manager->SetStyle(style);
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsNone, 3);
    bar->SetFloatLeft(150);
    bar->SetFloatTop(260);
    // Shown again at that place.
    bar->SetVisible(false);
    bar->SetVisible(true);
    Show();
    Run();
    return bar;
  }
  // A window point of the bar's window in screen coordinates.
  static TPoint Screen(TdxBarControl* window, const TPoint& local) {
    RECT bounds{};
    GetWindowRect(window->GetHandle(), &bounds);
    return TPoint{bounds.Left + local.X, bounds.Top + local.Y};
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  // A point of the client area, near its left (window coordinates).
  static TPoint OnClientArea(TdxBarControl* window) {
    TRect borders;
    window->GetBorders(borders);
    return TPoint{borders.Left + 2, borders.Top + window->GetClientHeight() / 2};
  }
  void MoveTo(const TPoint& screen) {
    orv::headless::MouseMove(screen.X, screen.Y);
    Run();
  }
  // Off every toolbar, onto the form.
  void MoveAway() {
    MoveTo(TPoint{105, 215});
    orv::headless::AdvanceTime(50);
    Run();
  }
};

// -- The close button -----------------------------------------------------------------------------

TEST_F(ToolbarWindowTest, TheCloseButtonLightsUpUnderThePointerInTheLooksThatTrackIt) {
  struct TCase {
    TdxBarManagerStyle Style;
    bool Tracks;
  };
  // The raised looks leave the close button to the system's frame (their hit test gives it the
  // button), so the toolbar never sees the pointer over it.
  for (const TCase c : {TCase{bmsFlat, true}, TCase{bmsOffice11, true}, TCase{bmsEnhanced, false},
                        TCase{bmsStandard, false}}) {
    SCOPED_TRACE(int(c.Style));
    TdxBar* bar = AddFloatingBar(c.Style);
    TdxBarControl* window = TwWindowOf(bar);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->HasCloseButton());
    const TRect close = window->GetCloseButtonRect();
    const orv::TSurface normal = orv::headless::CaptureWindow(window->GetHandle());
    ASSERT_EQ(window->GetCloseButtonState(), 0);

    MoveTo(Screen(window, Centre(close)));
    EXPECT_EQ(window->GetCloseButtonState(), c.Tracks ? 1 : 0);
    const orv::TSurface over = orv::headless::CaptureWindow(window->GetHandle());
    EXPECT_EQ(TwSameSurface(normal, over, close), !c.Tracks);

    // Elsewhere on the toolbar it is normal again, and hot again back over it.
    MoveTo(Screen(window, OnClientArea(window)));
    EXPECT_EQ(window->GetCloseButtonState(), 0);
    EXPECT_TRUE(TwSameSurface(normal, orv::headless::CaptureWindow(window->GetHandle()), close));
    MoveTo(Screen(window, Centre(close)));
    EXPECT_EQ(window->GetCloseButtonState(), c.Tracks ? 1 : 0);

    // Leaving the toolbar from the button leaves it normal.
    MoveAway();
    EXPECT_EQ(window->GetCloseButtonState(), 0);
    EXPECT_TRUE(TwSameSurface(normal, orv::headless::CaptureWindow(window->GetHandle()), close));
    bar->Free();
    Run();
  }
}

// A press on the close button or on the toolbar of a manager whose floating bars stay while its
// form is inactive brings that form forward.
TEST_F(ToolbarWindowTest, APressedFloatingToolbarBringsItsFormForwardWhenFloatingBarsStay) {
  Manager->SetHideFloatingBarsWhenInactive(false);
  TdxBar* bar = AddFloatingBar(bmsFlat);
  orv::test::Owned<TForm> other = orv::test::MakeHeadlessForm({400, 100, 200, 100});
  other->Show();
  Run();
  auto activateOther = [&] {
    SetActiveWindow(other->GetHandle());
    Run();
    ASSERT_EQ(GetActiveWindow(), other->GetHandle());
    ASSERT_NE(TwWindowOf(bar), nullptr);
  };

  // The close button, let go off it: the bar stays and the form is active.
  activateOther();
  TdxBarControl* window = TwWindowOf(bar);
  orv::headless::SetIdleHandler([&] {
    if (GetCapture() != window->GetHandle()) return false;
    orv::headless::MouseMove(Screen(window, OnClientArea(window)).X, Screen(window, OnClientArea(window)).Y);
    orv::headless::MouseUp();
    return true;
  });
  MoveTo(Screen(window, Centre(window->GetCloseButtonRect())));
  orv::headless::MouseDown();
  Run();
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_EQ(TwWindowOf(bar), window);
  EXPECT_TRUE(bar->GetVisible());
  EXPECT_EQ(GetActiveWindow(), Form->GetHandle());

  // A button of the toolbar.
  activateOther();
  TdxBarItemLink* link = bar->GetLinks()->GetItem(1);
  POINT p{Centre(link->GetItemRect()).X, Centre(link->GetItemRect()).Y};
  ClientToScreen(window->GetHandle(), &p);
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
}

// -- Caption buttons ------------------------------------------------------------------------------

// A floating toolbar with three caption buttons laid out at the left of its caption, the middle
// one disabled; clicks are counted by index.
class CaptionButtonsTest : public ToolbarWindowTest {
 protected:
  void SetUp() override {
    ToolbarWindowTest::SetUp();
    Bar = AddFloatingBar(bmsFlat);
    for (Integer i = 0; i < 3; ++i) {
      TdxBarCaptionButton* button = Bar->GetCaptionButtons()->Add();
      button->SetOnClick(TNotifyEvent(this, &CaptionButtonsTest::ButtonClicked));
    }
    Button(1)->SetEnabled(false);
    const TRect caption = Window()->GetCaptionRect();
    for (Integer i = 0; i < 3; ++i)
      Button(i)->SetRect(TRect{caption.Left + 2 + 12 * i, caption.Top, caption.Left + 12 + 12 * i, caption.Bottom});
    Run();
  }

  void ButtonClicked(TObject* sender) {
    for (Integer i = 0; i < 3; ++i)
      if (sender == Button(i)) Clicks.push_back(i);
  }
  TdxBarControl* Window() const { return TwWindowOf(Bar); }
  TdxBarCaptionButton* Button(Integer index) const { return Bar->GetCaptionButtons()->GetButton(index); }
  std::vector<Integer> States() const {
    std::vector<Integer> states;
    for (Integer i = 0; i < 3; ++i) states.push_back(Button(i)->GetState());
    return states;
  }
  TPoint OnButton(Integer index) const { return Screen(Window(), Centre(Button(index)->GetRect())); }

  // Presses button 0, moves through `path` (the states are taken before each move while the
  // toolbar holds the mouse) and lets go at the last point.
  std::vector<std::vector<Integer>> Press(const std::vector<TPoint>& path) {
    std::vector<std::vector<Integer>> seen;
    size_t next = 0;
    HWND handle = Window()->GetHandle();
    orv::headless::SetIdleHandler([&] {
      if (GetCapture() != handle) return false;
      seen.push_back(States());
      if (next < path.size()) {
        orv::headless::MouseMove(path[next].X, path[next].Y);
        ++next;
      } else {
        orv::headless::MouseUp();
      }
      return true;
    });
    MoveTo(OnButton(0));
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseDown();
    Run();
    orv::headless::SetIdleHandler(nullptr);
    return seen;
  }

  TdxBar* Bar = nullptr;
  std::vector<Integer> Clicks;
};

using TwStates = std::vector<Integer>;

TEST_F(CaptionButtonsTest, TheButtonsFollowThePointerAndGoNormalWhenItLeaves) {
  ASSERT_EQ(States(), (TwStates{0, 1, 0}));
  MoveTo(OnButton(0));
  EXPECT_EQ(States(), (TwStates{2, 1, 0}));
  // The disabled button is passed over and keeps its state.
  MoveTo(OnButton(1));
  EXPECT_EQ(States(), (TwStates{0, 1, 0}));
  MoveTo(OnButton(2));
  EXPECT_EQ(States(), (TwStates{0, 1, 2}));
  MoveTo(Screen(Window(), OnClientArea(Window())));
  EXPECT_EQ(States(), (TwStates{0, 1, 0}));
  MoveTo(OnButton(2));
  ASSERT_EQ(States(), (TwStates{0, 1, 2}));
  MoveAway();
  EXPECT_EQ(States(), (TwStates{0, 1, 0}));
  EXPECT_TRUE(Clicks.empty());
}

TEST_F(CaptionButtonsTest, APressHoldsTheMouseAndClicksOnlyWhenLetGoOverThePressedButton) {
  const TPoint away = Screen(Window(), OnClientArea(Window()));
  // Off and back on before letting go: pressed only while over it, clicked once.
  std::vector<std::vector<Integer>> seen = Press({away, OnButton(0)});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (TwStates{4, 1, 0}));
  EXPECT_EQ(seen[1], (TwStates{0, 1, 0}));
  EXPECT_EQ(seen[2], (TwStates{4, 1, 0}));
  EXPECT_EQ(Clicks, std::vector<Integer>{0});
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Bar->GetVisible());

  // Let go over another button: neither is clicked, and the other one was never pressed.
  Clicks.clear();
  seen = Press({OnButton(2)});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (TwStates{0, 1, 0}));
  EXPECT_TRUE(Clicks.empty());
  EXPECT_EQ(GetCapture(), nullptr);

  // Let go off the toolbar: nothing, and every button is normal afterwards.
  seen = Press({TPoint{105, 215}});
  EXPECT_TRUE(Clicks.empty());
  EXPECT_EQ(GetCapture(), nullptr);
  MoveAway();
  EXPECT_EQ(States(), (TwStates{0, 1, 0}));
}

// -- The mark ---------------------------------------------------------------------------------------

// A mark that only offered quick customizing takes no room once the bar does not offer it: a bar
// that stops offering it, or never did, is as large as one without a mark, docked and floating.
// (The first layout of a new window, in its small starting size, cuts links off and brings the
// mark; measured with that stale mark, a vertical bar used to keep its room.)
TEST_F(ToolbarWindowTest, AMarkThatOnlyOfferedQuickCustomizingLeavesNoRoomWhenTheBarDoesNotOfferIt) {
  for (const TdxBarManagerStyle style : {bmsStandard, bmsEnhanced, bmsFlat, bmsOffice11, bmsXP}) {
    for (const TdxBarDockingStyle docking : {dsTop, dsLeft, dsNone}) {
      for (const bool offeredFirst : {true, false}) {
        SCOPED_TRACE(std::to_string(int(style)) + " " + std::to_string(int(docking)) + " " +
                     std::to_string(offeredFirst));
        Manager->SetStyle(style);
        Manager->BeginUpdate();
        TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
        bar->SetFloatLeft(150);
        bar->SetFloatTop(260);
        bar->SetDockingStyle(docking);
        if (!offeredFirst) bar->SetAllowQuickCustomizing(false);
        Manager->EndUpdate();
        Show();
        ASSERT_NE(TwWindowOf(bar), nullptr);
        const TSize first{TwWindowOf(bar)->GetWidth(), TwWindowOf(bar)->GetHeight()};
        EXPECT_EQ(TwWindowOf(bar)->IsMarkVisible(), offeredFirst && style != bmsStandard);
        bar->SetAllowQuickCustomizing(false);
        Run();
        TdxBarControl* window = TwWindowOf(bar);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->IsMarkVisible());
        EXPECT_FALSE(window->IsTruncated());
        const TSize without{window->GetWidth(), window->GetHeight()};
        bar->SetShowMark(false);
        Run();
        window = TwWindowOf(bar);
        EXPECT_EQ(without.cx, window->GetWidth());
        EXPECT_EQ(without.cy, window->GetHeight());
        // Docked, the room the shown mark took is given back along the bar.
        if (offeredFirst && style != bmsStandard && docking == dsTop) {
          EXPECT_LT(without.cx, first.cx);
        }
        if (offeredFirst && style != bmsStandard && docking == dsLeft) {
          EXPECT_LT(without.cy, first.cy);
        }
        bar->Free();
        Run();
      }
    }
  }
}

// The program turns a floating toolbar's mark off and on again: the caption, where the mark
// stands, shows it gone and back, as a toolbar shown anew shows it.
TEST_F(ToolbarWindowTest, AFloatingToolbarsCaptionShowsItsMarkGoneAndBackWhenTheProgramSwitchesIt) {
  for (const TdxBarManagerStyle style : {bmsFlat, bmsOffice11, bmsXP}) {
    SCOPED_TRACE(int(style));
    TdxBar* bar = AddFloatingBar(style);
    ASSERT_NE(TwWindowOf(bar), nullptr);
    ASSERT_TRUE(TwWindowOf(bar)->IsMarkVisible());
    const TRect caption = TwWindowOf(bar)->GetCaptionRect();
    // The window as the program's change left it, and the same bar's window shown anew.
    auto change = [&](Boolean showMark, orv::TSurface& changed, orv::TSurface& anew) {
      bar->SetShowMark(showMark);
      Run();
      changed = orv::headless::CaptureWindow(TwWindowOf(bar)->GetHandle());
      EXPECT_EQ(TwWindowOf(bar)->IsMarkVisible(), showMark);
      bar->SetVisible(false);
      bar->SetVisible(true);
      Run();
      anew = orv::headless::CaptureWindow(TwWindowOf(bar)->GetHandle());
    };
    orv::TSurface off, offAnew, on, onAnew;
    change(false, off, offAnew);
    EXPECT_TRUE(TwSameSurface(off, offAnew, caption));
    change(true, on, onAnew);
    EXPECT_TRUE(TwSameSurface(on, onAnew, caption));
    EXPECT_FALSE(TwSameSurface(offAnew, onAnew, caption));
    bar->Free();
    Run();
  }
}

// The flat look marks a checked quick-customization entry with the selection's frame around its
// check and a 2-pixel strip of the selection colour along its right side; an unchecked entry
// gets neither.
TEST_F(ToolbarWindowTest, TheFlatLookMarksACheckedQuickCustomizationEntryWithAStripAtItsRight) {
  Manager->SetStyle(bmsFlat);
  TdxBarPainter* painter = Manager->GetPainter();
  const TRect item{0, 0, 30, 16};
  const TRect check{2, 2, 14, 14};
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked);
    orv::test::Owned<TBitmap> bitmap(new TBitmap);
    bitmap->SetSize(40, 16);
    HDC dc = bitmap->GetCanvas()->GetHandle();
    const RECT all{0, 0, 40, 16};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    // The selection colour, painted beside for comparison.
    const RECT sample{36, 0, 40, 16};
    FillRect(dc, &sample, painter->GetSelectionBrush());
    const COLORREF selection = GetPixel(dc, 38, 8);
    const COLORREF window = GetPixel(dc, 33, 8);
    ASSERT_NE(selection, window);
    painter->DrawQuickCustCheck(nullptr, dc, checked, check, item);
    for (Integer y = 0; y < 16; ++y) {
      EXPECT_EQ(GetPixel(dc, 30, y), checked ? selection : window) << y;
      EXPECT_EQ(GetPixel(dc, 31, y), checked ? selection : window) << y;
      EXPECT_EQ(GetPixel(dc, 32, y), window) << y;
    }
    // Inside the entry only the check's frame changed.
    EXPECT_EQ(GetPixel(dc, 20, 8), window);
    EXPECT_EQ(GetPixel(dc, 29, 8), window);
    if (checked) {
      EXPECT_NE(GetPixel(dc, check.Left, check.Top), window);
    }
  }
}

// -- The size grip of a status-bar-like toolbar ---------------------------------------------------

// A theme library whose status grip (the "Status" class opens as 100 + 'S', its grip is part 3)
// paints its rectangle green and measures 20 by 18; every other part paints blue.
constexpr HTHEME kTwStatusTheme = 100 + 'S';
HTHEME TwThemeOpen(HANDLE, const char16_t* classList) { return classList && *classList ? 100 + HTHEME(*classList) : 7; }
HRESULT TwThemeClose(HTHEME) { return S_OK; }
BOOL TwThemeActive() { return TRUE; }
HRESULT TwThemeDraw(HTHEME theme, HDC dc, int part, int, const RECT* rect, const RECT*) {
  HBRUSH brush = CreateSolidBrush(theme == kTwStatusTheme && part == 3 ? RGB(0, 160, 0) : RGB(0, 0, 160));
  FillRect(dc, rect, brush);
  DeleteObject(brush);
  return S_OK;
}
HRESULT TwThemePartSize(HTHEME theme, HDC, int part, int, const RECT*, int, SIZE* size) {
  if (theme == kTwStatusTheme && part == 3) {
    *size = SIZE{20, 18};
    return S_OK;
  }
  return E_FAIL;
}

class ThemedSizeGripTest : public ToolbarWindowTest {
 protected:
  void SetUp() override {
    FTheme.OpenThemeData = TwThemeOpen;
    FTheme.CloseThemeData = TwThemeClose;
    FTheme.IsThemeActive = TwThemeActive;
    FTheme.DrawThemeBackground = TwThemeDraw;
    FTheme.GetThemePartSize = TwThemePartSize;
    // Bound before the manager is made, which then finds visual styles on.
    orv::BindThemeLibrary(&FTheme);
    TdxBarXPPainter::MeasureThemeMetrics();
    ToolbarWindowTest::SetUp();
  }
  void TearDown() override {
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
    orv::BindThemeLibrary(nullptr);
    TdxBarXPPainter::MeasureThemeMetrics();
  }
  orv::TThemeLibrary FTheme;
};

TEST_F(ThemedSizeGripTest, TheLooksWithNativeBackgroundsTakeTheThemesGripWhileVisualStylesAreOn) {
  struct TCase {
    TdxBarManagerStyle Style;
    bool Themed;
  };
  for (const TCase c : {TCase{bmsXP, true}, TCase{bmsOffice11, true}, TCase{bmsFlat, false},
                        TCase{bmsEnhanced, false}}) {
    SCOPED_TRACE(int(c.Style));
    Manager->SetStyle(c.Style);
    Manager->BeginUpdate();
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Status", dsBottom, 2);
    bar->SetBorderStyle(bbsNone);
    bar->SetWholeRow(true);
    Manager->EndUpdate();
    Show();
    TdxBarControl* window = TwWindowOf(bar);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsSizeGripShown());
    const TSize grip = c.Themed ? TSize{20, 18} : TSize{GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
    TSize size;
    Manager->GetPainter()->GetSizeGripSize(Manager, size);
    EXPECT_EQ(size.cx, grip.cx);
    EXPECT_EQ(size.cy, grip.cy);
    TRect borders;
    window->GetBorders(borders);
    EXPECT_EQ(borders.Right, grip.cx);
    // The grip's square at the bottom right: the theme's green all over it, or none of it.
    const orv::TSurface surface = orv::headless::CaptureWindow(window->GetHandle());
    const Integer w = surface.Width(), h = surface.Height();
    Integer green = 0;
    for (Integer y = h - grip.cy; y < h; ++y)
      for (Integer x = w - grip.cx; x < w; ++x)
        if ((surface.Pixel(x, y) & 0xFFFFFF) == 0x00A000) ++green;
    EXPECT_EQ(green, c.Themed ? grip.cx * grip.cy : 0);
    // The grip answers the form's sizing corner over its whole square.
    RECT bounds{};
    GetWindowRect(window->GetHandle(), &bounds);
    EXPECT_EQ(SendMessage(window->GetHandle(), WM_NCHITTEST, 0,
                          MAKELPARAM(bounds.Right - grip.cx, bounds.Bottom - grip.cy)),
              HTBOTTOMRIGHT);
    bar->Free();
    Run();
  }
}

}  // namespace

// A floating toolbar made while its form has no window yet is owned by the form's window once
// the form shows, so that it stays above the form.
TEST_F(ToolbarWindowTest, AFloatingToolbarMadeBeforeItsFormHasAWindowIsOwnedByTheForm) {
  ASSERT_FALSE(Form->HandleAllocated());
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsNone, 3);
  ASSERT_NE(TwWindowOf(bar), nullptr);
  ASSERT_TRUE(TwWindowOf(bar)->HandleAllocated());
  Show();
  Run();
  ASSERT_NE(TwWindowOf(bar), nullptr);
  EXPECT_TRUE(IsWindowVisible(TwWindowOf(bar)->GetHandle()));
  EXPECT_EQ(GetWindow(TwWindowOf(bar)->GetHandle(), GW_OWNER), Form->GetHandle());
}
