// A toolbar docked in a program's own dock site inside a panel loses its window from outside: the
// panel makes its window again (as it does when a property that needs a new window changes) or
// the panel's window is destroyed. The program's OnBarVisibleChange frees the bar manager, the
// form holding it, or the toolbar meanwhile: that goes, and the program goes on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class DockSiteWindowGoesTest : public BarFormTest {
 protected:
  DockSiteWindowGoesTest() : BarFormTest({100, 100, 420, 300}) {}
};

TEST_F(DockSiteWindowGoesTest, AToolbarWhoseSitesPanelLosesItsWindowGoesCleanlyWhenItsVisibleChangeFrees) {
  auto* panel = new TPanel(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 150, 380, 100);
  auto* site = new TdxBarDockControl(Form.get());
  site->SetParent(panel);
  site->SetDockAlign(dalNone);
  site->SetBounds(0, 0, 300, 0);
  site->SetBarManager(Manager);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "InSite", dsTop, 1);
  bar->SetDockControl(site);
  Show();
  ASSERT_TRUE(bar->GetControl() && bar->GetControl()->HandleAllocated());
  for (const bool recreate : {true, false})
    for (const TBarFreesCase& c : kBarFreesCases) {
      SCOPED_TRACE(std::string(recreate ? "the panel makes its window again, " : "the panel's window is destroyed, ") +
                   "the handler frees " + c.Name);
      const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
        TdxBarManager* manager = Manager;
        orv::TObjectLinkGuard managerAlive(manager), barAlive(bar);
        TBarFreeOnce freeIt(c.Frees, manager, Form, bar);
        const auto onVisibleChange = [&](TdxBarManager*, TdxBar* b) {
          if (b == bar) freeIt();
        };
        manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisibleChange));
        if (recreate) panel->RecreateWnd();
        else DestroyWindow(panel->GetHandle());
        Run();
        orv::headless::AdvanceTime(50);
        Run();
        if (!freeIt.Done) ::_exit(3);
        if (barAlive.Alive()) ::_exit(4);
        if (managerAlive.Alive() != (c.Frees == TBarFrees::Toolbar)) ::_exit(5);
        if (Form && recreate && !(panel->HandleAllocated() && site->HandleAllocated())) ::_exit(6);
        Form.reset();
        Run();
      }, std::chrono::seconds(60));
      EXPECT_EQ(end, orv::test::TRunEnd::Returned);
    }
}

}  // namespace
