// The hint window base on the headless window system: kept inside the work area, shown topmost
// without activation, animated only for short texts and as the system settings choose, its
// border and background flags, and the standard-hint mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/foundation/cxControls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

using orv::test::Owned;

// Records whether the window was already on screen when the final showing came (it is when an
// animation showed it).
class TTestHint : public TcxBaseHintWindow {
  // Test double for the real hint window: it counts one step of the showing and looks at the
  // window during another, so a test can tell which path ActivateHint took.
  ORV_CLASS(TTestHint, TcxBaseHintWindow)
 public:
  explicit TTestHint(TComponent* owner) : TcxBaseHintWindow(owner) {}
  void PrepareShow() override { ++Prepares; }
  void ShowNoActivate() override {
    // Sampled before the inherited call, because after it the window is visible on either path.
    // The value is overwritten at the next showing and not reset between showings.
    VisibleBeforeShow = IsWindowVisible(GetHandle());
    inherited::ShowNoActivate();
  }
  int Prepares = 0;
  bool VisibleBeforeShow = false;
};

// Both settings travel as the pointer value itself, not as an address to read from. They outlive a
// test and nothing here puts them back, so a test that depends on them sets both before it
// activates the hint.
void SetTooltipAnimation(bool animation, bool fade) {
  SystemParametersInfo(SPI_SETTOOLTIPANIMATION, 0, reinterpret_cast<void*>(std::uintptr_t(animation)), 0);
  SystemParametersInfo(SPI_SETTOOLTIPFADE, 0, reinterpret_cast<void*>(std::uintptr_t(fade)), 0);
}

class HintWindowTest : public orv::test::HeadlessFormTest {
 protected:
  HintWindowTest() : HeadlessFormTest({100, 100, 300, 200}) {}
  void SetUp() override {
    HeadlessFormTest::SetUp();
    // The form is shown and its messages are run before the hint exists, so that there is an
    // active window which a hint could wrongly take activation from.
    Form->Show();
    Application->ProcessMessages();
    Hint.reset(new TTestHint(nullptr));
  }
  void TearDown() override {
    // The hint has no owner to free it, so it goes here, before the base class takes the form
    // down.
    Hint.reset();
    HeadlessFormTest::TearDown();
  }
  Owned<TTestHint> Hint;
};

TEST_F(HintWindowTest, DefaultsAnimateAutomaticallyAfterATenthOfASecond) {
  EXPECT_EQ(Hint->GetAnimationStyle(), cxhaAuto);
  EXPECT_EQ(Hint->GetAnimationDelay(), 100u);
  EXPECT_FALSE(Hint->GetStandardHint());
  EXPECT_FALSE(Hint->GetNeedEraseBackground());
}

TEST_F(HintWindowTest, StaysInsideTheWorkArea) {
  const TRect area = GetWorkAreaAtPoint(TPoint{0, 0});
  // The hint is 80 x 20. Asked for at Right - 10 it would reach 70 pixels past the edge, so its
  // left moves to Right - 80; the last case is pushed back on both axes at once.
  struct {
    TPoint Asked;
    TPoint Expected;
  } const cases[] = {
      {{50, 60}, {50, 60}},
      {{area.Right - 10, 60}, {area.Right - 80, 60}},
      {{50, area.Bottom - 5}, {50, area.Bottom - 20}},
      {{area.Left - 30, area.Top - 40}, {area.Left, area.Top}},
  };
  for (const auto& c : cases) {
    Hint->SetBounds(c.Asked.X, c.Asked.Y, 80, 20);
    EXPECT_EQ(Hint->GetLeft(), c.Expected.X) << c.Asked.X;
    EXPECT_EQ(Hint->GetTop(), c.Expected.Y) << c.Asked.Y;
  }
}

TEST_F(HintWindowTest, ActivateShowsTopmostWithoutActivation) {
  // With both settings off the automatic style comes out as no animation, so the window is shown
  // in one step.
  SetTooltipAnimation(false, false);
  Hint->ActivateHint({200, 150, 300, 170}, "Подсказка"_a);
  Application->ProcessMessages();
  EXPECT_TRUE(IsWindowVisible(Hint->GetHandle()));
  EXPECT_EQ(Hint->GetBoundsRect(), (TRect{200, 150, 300, 170}));
  EXPECT_EQ(Hint->GetCaption(), "Подсказка"_a);
  EXPECT_TRUE(GetWindowLong(Hint->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
  EXPECT_EQ(Hint->Prepares, 1);
}

TEST_F(HintWindowTest, OnlyShortTextsAreAnimated) {
  SetTooltipAnimation(true, true);
  // The limit is probed from both sides: 99 characters are still animated, 100 are not.
  for (const std::size_t length : {std::size_t(5), std::size_t(99), std::size_t(100), std::size_t(250)}) {
    // Destroying the window makes the next round start hidden. Otherwise the window left from the
    // round before would still be on screen, and VisibleBeforeShow would be true for a long text
    // too.
    Hint->ReleaseHandle();
    Hint->ActivateHint({200, 150, 300, 170}, AnsiString(length, 'x'));
    EXPECT_EQ(Hint->VisibleBeforeShow, length < 100) << length;
    EXPECT_TRUE(IsWindowVisible(Hint->GetHandle()));
  }
  // No animation style: shown at once.
  Hint->SetAnimationStyle(cxhaNone);
  Hint->ReleaseHandle();
  Hint->ActivateHint({200, 150, 300, 170}, "x");
  EXPECT_FALSE(Hint->VisibleBeforeShow);
}

TEST_F(HintWindowTest, TheSystemSettingsChooseTheAutomaticAnimation) {
  // Fading matters only while animation is on: then Auto fades in, or slides down without fading.
  // With animation off even an explicitly chosen slide becomes cxhaNone, and cxhaNone stays as it
  // is whatever the system says.
  struct {
    TcxHintAnimate Style;
    bool Animation;
    bool Fade;
    TcxHintAnimate Expected;
  } const cases[] = {
      {cxhaAuto, true, true, cxhaFadeIn},          {cxhaAuto, true, false, cxhaSlideDownward},
      {cxhaAuto, false, true, cxhaNone},           {cxhaSlideFromLeft, true, false, cxhaSlideFromLeft},
      {cxhaSlideFromLeft, false, false, cxhaNone}, {cxhaNone, true, true, cxhaNone},
  };
  for (const auto& c : cases) {
    SetTooltipAnimation(c.Animation, c.Fade);
    Hint->SetAnimationStyle(c.Style);
    EXPECT_EQ(Hint->GetEffectiveAnimationStyle(), c.Expected) << int(c.Style) << c.Animation << c.Fade;
  }
}

// A hint window has no border of the platform's until it asks for one.
TEST_F(HintWindowTest, BorderAndStandardModeShapeTheWindow) {
  Hint->ActivateHint({200, 150, 300, 170}, "x");
  EXPECT_FALSE(GetWindowLong(Hint->GetHandle(), GWL_STYLE) & WS_BORDER);
  Hint->SetHasBorder(true);
  // The border is a window style given at creation, so the handle is released and made again
  // before the style is read.
  Hint->ReleaseHandle();
  Hint->HandleNeeded();
  EXPECT_TRUE(GetWindowLong(Hint->GetHandle(), GWL_STYLE) & WS_BORDER);
  // Turned off again so that the border found below can come from standard mode alone.
  Hint->SetHasBorder(false);
  // The platform's own window in standard-hint mode.
  Hint->SetStandardHint(true);
  Hint->ReleaseHandle();
  Hint->HandleNeeded();
  EXPECT_TRUE(GetWindowLong(Hint->GetHandle(), GWL_STYLE) & WS_BORDER);
}

TEST_F(HintWindowTest, StandardModeLeavesPlacementToThePlatform) {
  // Animation is allowed here, so the count of zero prepares below comes from the standard mode
  // and not from the settings.
  SetTooltipAnimation(true, true);
  Hint->SetStandardHint(true);
  Hint->ActivateHint({200, 150, 300, 170}, "x");
  EXPECT_TRUE(IsWindowVisible(Hint->GetHandle()));
  EXPECT_EQ(Hint->Prepares, 0);
  EXPECT_EQ(Hint->GetLeft(), 200);
  EXPECT_EQ(Hint->GetTop(), 150);
}

TEST_F(HintWindowTest, ErasesItsBackgroundOnlyWhenAsked) {
  Hint->HandleNeeded();
  HDC dc = GetDC(Hint->GetHandle());
  // A result of 1 tells the system that the background is dealt with, so it does no erasing of its
  // own while the flag is off.
  EXPECT_EQ(SendMessage(Hint->GetHandle(), WM_ERASEBKGND, WPARAM(dc), 0), 1);
  Hint->SetNeedEraseBackground(true);
  SendMessage(Hint->GetHandle(), WM_ERASEBKGND, WPARAM(dc), 0);
  ReleaseDC(Hint->GetHandle(), dc);
}

TEST_F(HintWindowTest, ShowHintWindowActivatesTheWindow) {
  SetTooltipAnimation(false, false);
  ShowHintWindow(Hint.get(), {20, 30, 120, 50}, "text");
  EXPECT_TRUE(IsWindowVisible(Hint->GetHandle()));
  EXPECT_EQ(Hint->GetBoundsRect(), (TRect{20, 30, 120, 50}));
  ShowHintWindow(nullptr, {20, 30, 120, 50}, "text");  // nothing to show
}

}  // namespace
