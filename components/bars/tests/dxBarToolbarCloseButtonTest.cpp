// A floating toolbar's close button keeps the mouse from its press to its release: it looks
// pressed while the pointer is over it and not while the pointer is elsewhere on the toolbar,
// and only a release over it hides the bar and fires the manager's OnBarClose, unless the
// program's OnBarVisibleChange freed the bar, its manager or the form meanwhile.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// What the close button showed at one step of a press.
struct TCloseButtonStep {
  Integer State = -1;
  std::vector<orv::TPixel> Pixels;
  Boolean Captured = false;
};

class ToolbarCloseButtonTest : public BarFormTest {
 protected:
  ToolbarCloseButtonTest() : BarFormTest({100, 100, 320, 120}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Tools = AddTestToolbar(Manager, Form.get(), "Tools", dsNone, 3);
    Tools->SetFloatLeft(150);
    Tools->SetFloatTop(260);
    // Shown again at that place, away from the form.
    Tools->SetVisible(false);
    Tools->SetVisible(true);
    Manager->SetOnBarClose(TdxBarEvent(this, &ToolbarCloseButtonTest::BarClosed));
    Show();
    Run();
    ASSERT_NE(Window(), nullptr);
    ASSERT_TRUE(Window()->HasCloseButton());
    RECT bounds{};
    GetWindowRect(Window()->GetHandle(), &bounds);
    Bounds = TRect{bounds.Left, bounds.Top, bounds.Right, bounds.Bottom};
    Close = Window()->GetCloseButtonRect();
  }

  void BarClosed(TdxBarManager*, TdxBar* bar) { Closed.push_back(bar); }

  TdxBarControl* Window() const { return dynamic_cast<TdxBarControl*>(Tools->GetControl()); }
  TPoint OnClose() const { return TPoint{Bounds.Left + (Close.Left + Close.Right) / 2, Bounds.Top + (Close.Top + Close.Bottom) / 2}; }
  // A point in the toolbar's client area, away from its links.
  TPoint OnToolbar() const { return TPoint{Bounds.Left + 6, Bounds.Bottom - 4}; }

  TCloseButtonStep Look() {
    TCloseButtonStep step;
    TdxBarControl* window = Window();
    if (!window) return step;
    step.State = window->GetCloseButtonState();
    step.Captured = GetCapture() == window->GetHandle();
    const orv::TSurface surface = orv::headless::CaptureWindow(window->GetHandle());
    for (Integer y = Close.Top; y < Close.Bottom; ++y)
      for (Integer x = Close.Left; x < Close.Right; ++x) step.Pixels.push_back(surface.Pixel(x, y));
    return step;
  }

  // Presses the close button, moves through `path` (the look is taken before each move while the
  // button holds the mouse) and lets go at the last point.
  std::vector<TCloseButtonStep> Press(const std::vector<TPoint>& path) {
    std::vector<TCloseButtonStep> seen;
    size_t next = 0;
    PressCloseButton([&] {
      if (!Window() || GetCapture() != Window()->GetHandle()) return false;
      seen.push_back(Look());
      if (next < path.size()) {
        orv::headless::MouseMove(path[next].X, path[next].Y);
        ++next;
      } else {
        orv::headless::MouseUp();
      }
      return true;
    });
    return seen;
  }

  // Presses the close button with `onIdle` run each time the application waits for input, until
  // the press is done with.
  void PressCloseButton(std::function<bool()> onIdle) {
    orv::headless::SetIdleHandler(std::move(onIdle));
    const TPoint at = OnClose();
    orv::headless::MouseMove(at.X, at.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    orv::headless::SetIdleHandler(nullptr);
  }

  TdxBar* Tools = nullptr;
  TRect Bounds;
  TRect Close;
  std::vector<TdxBar*> Closed;
};

}  // namespace

TEST_F(ToolbarCloseButtonTest, ThePressedLookFollowsThePointerAndAReleaseElsewhereKeepsTheBar) {
  const TCloseButtonStep normal = Look();
  ASSERT_EQ(normal.State, 0);
  const std::vector<TCloseButtonStep> seen = Press({OnToolbar(), OnClose(), OnToolbar()});
  ASSERT_EQ(seen.size(), 4u);
  // Pressed at once, with the mouse held by the toolbar.
  EXPECT_EQ(seen[0].State, 2);
  EXPECT_TRUE(seen[0].Captured);
  EXPECT_NE(seen[0].Pixels, normal.Pixels);
  // Off the button it no longer looks pressed (the classic look has no hot button).
  EXPECT_EQ(seen[1].State, 1);
  EXPECT_EQ(seen[1].Pixels, normal.Pixels);
  // Back over it, pressed again.
  EXPECT_EQ(seen[2].State, 2);
  EXPECT_EQ(seen[2].Pixels, seen[0].Pixels);
  EXPECT_EQ(seen[3].State, 1);
  // Let go off the button: the mouse is free, the button normal, the bar still there.
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(Tools->GetVisible());
  EXPECT_TRUE(Closed.empty());
  EXPECT_EQ(Look().State, 0);
  EXPECT_EQ(Look().Pixels, normal.Pixels);
}

TEST_F(ToolbarCloseButtonTest, AReleaseOverTheButtonClosesTheBarInEveryLook) {
  for (const TdxBarManagerStyle style : {bmsStandard, bmsFlat, bmsXP}) {
    SCOPED_TRACE(int(style));
    Closed.clear();
    Manager->SetStyle(style);
    Tools->SetVisible(true);
    Run();
    ASSERT_NE(Window(), nullptr);
    RECT bounds{};
    GetWindowRect(Window()->GetHandle(), &bounds);
    Bounds = TRect{bounds.Left, bounds.Top, bounds.Right, bounds.Bottom};
    Close = Window()->GetCloseButtonRect();
    orv::headless::AdvanceTime(1000);  // no double click with the previous round's press
    // Out and back in before the release.
    const std::vector<TCloseButtonStep> seen = Press({OnToolbar(), OnClose()});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].State, 2);
    EXPECT_NE(seen[1].State, 2);
    EXPECT_EQ(seen[2].State, 2);
    EXPECT_FALSE(Tools->GetVisible());
    EXPECT_EQ(Tools->GetControl(), nullptr);
    EXPECT_EQ(Closed, std::vector<TdxBar*>{Tools});
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// The user closes the floating toolbar with its close button, and the program's OnBarVisibleChange
// frees the bar manager, the form holding it, or the toolbar itself: that goes, OnBarClose is not
// told of a toolbar that is gone, and the program goes on. Each case runs in a copy of the test
// process, so that a crash fails it by name.
TEST_F(ToolbarCloseButtonTest, AToolbarClosedWhileItsVisibleChangeFreesItOrItsManagerGoesCleanly) {
  for (const TBarFreesCase& c : kBarFreesCases) {
    SCOPED_TRACE(c.Name);
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBarManager* manager = Manager;
      orv::TObjectLinkGuard managerAlive(manager), toolbarAlive(Tools);
      TBarFreeOnce freeIt(c.Frees, manager, Form, Tools);
      const auto onVisibleChange = [&](TdxBarManager*, TdxBar*) { freeIt(); };
      manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisibleChange));
      // Press the close button and let go over it while it holds the mouse.
      const HWND window = Window()->GetHandle();
      PressCloseButton([window] {
        if (GetCapture() != window) return false;
        orv::headless::MouseUp();
        return true;
      });
      if (!freeIt.Done) ::_exit(3);
      if (toolbarAlive.Alive()) ::_exit(4);
      if (managerAlive.Alive() != (c.Frees == TBarFrees::Toolbar)) ::_exit(5);
      if (!Closed.empty()) ::_exit(6);
      Run();
      Form.reset();
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}
