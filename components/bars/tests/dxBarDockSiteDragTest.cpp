// Toolbars dragged by the mouse to and from a dock site the user placed in a panel of the form:
// dropped on the site, a toolbar docks in it; dragged from it to the form's edge of the same
// side, it leaves the site; where another window covers the site at the pointer, or where the
// bar may not dock in it, the toolbar floats instead.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// Says no to docking in one site, and yes elsewhere.
class TRefuseSite : public TObject {
  ORV_CLASS(TRefuseSite, TObject)
 public:
  TRefuseSite() = default;
  void Docking(TdxBar*, TdxBarDockingStyle, TdxDockControl* site, Boolean& canDocking) {
    if (site == Refused) canDocking = false;
  }
  TdxDockControl* Refused = nullptr;
};

class DockSiteDragTest : public BarFormTest {
 protected:
  DockSiteDragTest() : BarFormTest({100, 100, 420, 300}) {}

  // A panel in the middle of the form, far from the form's edges, with a top-aligned site of the
  // user's along its top; docking happens at once, without the wait over a site.
  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetWaitForDockingTime(0);
    Panel = new TPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(60, 110, 280, 120);
    Site = new TdxBarDockControl(Form.get());
    Site->SetParent(Panel);
    Site->SetBarManager(Manager);
  }
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    BarFormTest::TearDown();
  }

  TdxBar* AddFloatingToolbar() {
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsNone, 3);
    bar->SetFloatLeft(200);
    bar->SetFloatTop(300);
    return bar;
  }
  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
  static TRect ScreenRect(TWinControl* control) {
    RECT r{};
    GetWindowRect(control->GetHandle(), &r);
    return TRect{r.Left, r.Top, r.Right, r.Bottom};
  }
  static TPoint ClientToScreenPoint(TWinControl* control, Integer x, Integer y) {
    POINT p{x, y};
    ClientToScreen(control->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  // Where the pointer takes hold of a toolbar: its grip when docked, the middle of its caption
  // (clear of the mark and the close button) when floating.
  static TPoint HoldPoint(TdxBarControl* window) {
    const TRect r = ScreenRect(window);
    if (window->GetDockingStyle() != dsNone) return TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
    const TRect caption = window->GetCaptionRect();
    return TPoint{r.Left + (caption.Left + caption.Right) / 2, r.Top + (caption.Top + caption.Bottom) / 2};
  }
  // A point of the site's (empty or filled) band, 6 pixels below its top and `x` pixels in.
  TPoint SitePoint(Integer x) const {
    const TRect r = ScreenRect(Site);
    return TPoint{r.Left + x, r.Top + 6};
  }
  // Takes hold of the toolbar, moves the pointer away (off any site), then to `to`,
  // and lets go there. A drag that starts where the last one ended is no double click.
  static void Drag(TdxBarControl* window, const TPoint& to) {
    orv::headless::AdvanceTime(GetDoubleClickTime() + 1);
    const TPoint from = HoldPoint(window);
    std::deque<std::function<void()>> steps;
    for (const TPoint& p : {TPoint{from.X + 60, from.Y + 40}, to})
      steps.push_back([p] { orv::headless::MouseMove(p.X, p.Y); });
    steps.push_back([] { orv::headless::MouseUp(); });
    PressAndRunLoopSteps(from, steps);
    EXPECT_TRUE(steps.empty()) << "the move loop ended before the pointer was let go";
  }

  TPanel* Panel = nullptr;
  TdxBarDockControl* Site = nullptr;
};

}  // namespace

TEST_F(DockSiteDragTest, AFloatingToolbarDroppedOnTheSiteDocksInIt) {
  TdxBar* bar = AddFloatingToolbar();
  Show();
  ASSERT_EQ(WindowOf(bar)->GetDockingStyle(), dsNone);
  ASSERT_EQ(Site->GetHeight(), 0);

  Drag(WindowOf(bar), SitePoint(40));
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(bar->GetDockControl(), Site);
  EXPECT_EQ(bar->GetDockingStyle(), dsTop);
  EXPECT_EQ(window->GetParent(), Site);
  EXPECT_NE(Site->FindCol(window), nullptr);
  EXPECT_EQ(GetFormDockControl(Manager, dsTop)->FindCol(window), nullptr);
  EXPECT_EQ(Site->GetHeight(), window->GetHeight()) << "the site grew to hold the toolbar";
  EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
  EXPECT_FALSE(window->IsMoving());
  // The bar keeps the place it took, to come back to it.
  EXPECT_EQ(bar->GetDockedDockControl(), Site);
  EXPECT_EQ(bar->GetDockedDockingStyle(), dsTop);
}

TEST_F(DockSiteDragTest, ADockedToolbarMovesBetweenTheFormsTopEdgeAndTheTopSiteBothWays) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 3);
  Show();
  TdxDockControl* top = GetFormDockControl(Manager, dsTop);
  ASSERT_EQ(WindowOf(bar)->GetParent(), top);

  // From the form's top edge into the site on the same side.
  Drag(WindowOf(bar), SitePoint(40));
  TdxBarControl* window = WindowOf(bar);
  EXPECT_EQ(bar->GetDockControl(), Site);
  EXPECT_EQ(window->GetParent(), Site);
  EXPECT_NE(Site->FindCol(window), nullptr);
  EXPECT_EQ(top->FindCol(window), nullptr);
  EXPECT_EQ(top->GetHeight(), 0);

  // And back to the form's top edge: the side stays top, the site changes.
  Drag(window, ClientToScreenPoint(Form.get(), 150, 2));
  window = WindowOf(bar);
  EXPECT_EQ(bar->GetDockControl(), nullptr);
  EXPECT_EQ(bar->GetDockingStyle(), dsTop);
  EXPECT_EQ(window->GetParent(), top);
  EXPECT_NE(top->FindCol(window), nullptr);
  EXPECT_EQ(Site->FindCol(window), nullptr);
  EXPECT_EQ(Site->GetHeight(), 0) << "the site gave up the toolbar's row";
  EXPECT_EQ(top->GetHeight(), window->GetHeight());
  EXPECT_EQ(bar->GetDockedDockControl(), nullptr) << "the stored place is the form's edge";
}

TEST_F(DockSiteDragTest, ASiteCoveredByAnotherWindowAtThePointerTakesNoToolbarThere) {
  // A panel over the right half of the site's panel.
  auto* cover = new TPanel(Form.get());
  cover->SetParent(Form.get());
  cover->SetBounds(200, 100, 200, 60);
  TdxBar* bar = AddFloatingToolbar();
  Show();
  cover->BringToFront();
  const TPoint covered = SitePoint(200);
  ASSERT_EQ(WindowFromPoint(POINT{covered.X, covered.Y}), cover->GetHandle());

  Drag(WindowOf(bar), covered);
  TdxBarControl* window = WindowOf(bar);
  EXPECT_EQ(bar->GetDockingStyle(), dsNone);
  EXPECT_EQ(window->GetParent(), nullptr);
  EXPECT_EQ(Site->FindCol(window), nullptr);

  // Where the site shows, it takes the toolbar.
  Drag(window, SitePoint(40));
  EXPECT_EQ(bar->GetDockControl(), Site);
  EXPECT_EQ(WindowOf(bar)->GetParent(), Site);
}

TEST_F(DockSiteDragTest, ASiteTheBarMayNotDockInLeavesItFloating) {
  TRefuseSite refuse;
  const struct {
    const char* Why;
    std::function<void()> Refuse;
    std::function<void()> Allow;
  } cases[] = {
      {"the site takes no toolbars", [&] { Site->SetAllowDocking(false); }, [&] { Site->SetAllowDocking(true); }},
      {"the manager's event refuses the site",
       [&] {
         refuse.Refused = Site;
         Manager->SetOnDocking(TdxBarCanDockingEvent(&refuse, &TRefuseSite::Docking));
       },
       [&] { Manager->SetOnDocking(TdxBarCanDockingEvent()); }},
  };
  TdxBar* bar = AddFloatingToolbar();
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    c.Refuse();
    Drag(WindowOf(bar), SitePoint(40));
    TdxBarControl* window = WindowOf(bar);
    EXPECT_EQ(bar->GetDockingStyle(), dsNone);
    EXPECT_EQ(bar->GetDockControl(), nullptr);
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(Site->FindCol(window), nullptr);
    EXPECT_EQ(Site->GetHeight(), 0);
    c.Allow();
  }
  // Allowed again, the same drop docks it.
  Drag(WindowOf(bar), SitePoint(40));
  EXPECT_EQ(bar->GetDockControl(), Site);
}
