// Toolbars whose windows are destroyed from outside: with the owner form's window or with a
// user-placed dock site's window. Their bars hide and wait in the manager's restoring list (still
// counted as shown for saving the layout) and come back, last to first, when the form or the site
// has a window again; a bar whose site still has no window keeps waiting, and hiding a waiting
// bar takes it off the list. A program that frees the manager when it hears a floating bar hide
// so goes on unharmed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarRestoringTest : public BarFormTest {
 protected:
  BarRestoringTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Panel = new TPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(10, 150, 380, 100);
    Site = new TdxBarDockControl(Form.get());
    Site->SetParent(Panel);
    Site->SetDockAlign(dalNone);
    Site->SetBounds(0, 0, 300, 0);
    Site->SetBarManager(Manager);
    Top = AddTestToolbar(Manager, Form.get(), "Top", dsTop, 2);
    Floating = AddTestToolbar(Manager, Form.get(), "Floating", dsNone, 1);
    Floating->SetFloatLeft(150);
    Floating->SetFloatTop(220);
    InSite = AddTestToolbar(Manager, Form.get(), "InSite", dsTop, 1);
    InSite->SetDockControl(Site);
    Manager->SetOnBarVisibleChange(TdxBarEvent(this, &BarRestoringTest::BarVisibleChanged));
    Show();
    Run();
  }

  void BarVisibleChanged(TdxBarManager*, TdxBar* bar) {
    VisibleChanges.push_back(std::string(bar->GetCaption().c_str()) + (bar->GetVisible() ? "+" : "-"));
  }

  // The toolbar windows the first timer tick after a destruction frees.
  static void FreeDestroyedWindows() {
    orv::headless::AdvanceTime(50);
    Run();
  }

  TPanel* Panel = nullptr;
  TdxBarDockControl* Site = nullptr;
  TdxBar* Top = nullptr;
  TdxBar* Floating = nullptr;
  TdxBar* InSite = nullptr;
  std::vector<std::string> VisibleChanges;
};

}  // namespace

TEST_F(BarRestoringTest, TheOwnerFormsNewWindowShowsTheBarsItsOldWindowTookAway) {
  ASSERT_NE(Top->GetControl(), nullptr);
  ASSERT_NE(Floating->GetControl(), nullptr);
  ASSERT_NE(InSite->GetControl(), nullptr);
  ASSERT_EQ(InSite->GetControl()->GetParent(), Site);

  // Taking the form's window down destroys every toolbar window from outside: each bar hides and
  // waits for the form's next window.
  DestroyWindow(Form->GetHandle());
  EXPECT_FALSE(Form->HandleAllocated());
  for (TdxBar* bar : {Top, Floating, InSite}) {
    SCOPED_TRACE(bar->GetCaption().c_str());
    EXPECT_FALSE(bar->GetVisible());
    EXPECT_EQ(bar->GetControl(), nullptr);
    EXPECT_TRUE(Manager->IsBarRestoring(bar));
  }
  // The docked bars went first with their sites; the floating one with the form window it belongs to.
  EXPECT_EQ(VisibleChanges.size(), 3u);
  FreeDestroyedWindows();

  // The form's new window brings them back, last to first, each in its own place.
  VisibleChanges.clear();
  Form->Hide();
  Form->Show();
  Run();
  EXPECT_EQ(VisibleChanges, (std::vector<std::string>{"InSite+", "Floating+", "Top+"}));
  for (TdxBar* bar : {Top, Floating, InSite}) {
    SCOPED_TRACE(bar->GetCaption().c_str());
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_FALSE(Manager->IsBarRestoring(bar));
    ASSERT_NE(bar->GetControl(), nullptr);
    EXPECT_TRUE(bar->GetControl()->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(bar->GetControl()->GetHandle()));
  }
  EXPECT_EQ(Top->GetControl()->GetParent(), GetFormDockControl(Manager, dsTop));
  EXPECT_EQ(InSite->GetControl()->GetParent(), Site);
  EXPECT_EQ(Floating->GetControl()->GetParent(), nullptr);
  RECT floating{};
  GetWindowRect(Floating->GetControl()->GetHandle(), &floating);
  EXPECT_EQ(floating.Left, 150);
  EXPECT_EQ(floating.Top, 220);
}

TEST_F(BarRestoringTest, ABarWaitsUntilItsUserSiteHasAWindowAgain) {
  // Only the panel's window goes: the bar in the site on it hides, the others stay.
  DestroyWindow(Panel->GetHandle());
  EXPECT_FALSE(InSite->GetVisible());
  EXPECT_TRUE(Manager->IsBarRestoring(InSite));
  EXPECT_TRUE(Top->GetVisible());
  EXPECT_FALSE(Manager->IsBarRestoring(Top));
  FreeDestroyedWindows();

  // Showing the waiting bars while the site still has no window leaves it waiting.
  Manager->ShowRestoredBars();
  EXPECT_FALSE(InSite->GetVisible());
  EXPECT_TRUE(Manager->IsBarRestoring(InSite));

  // The site's new window shows it again, in the site.
  Panel->SetVisible(false);
  Panel->SetVisible(true);
  Run();
  EXPECT_TRUE(InSite->GetVisible());
  EXPECT_FALSE(Manager->IsBarRestoring(InSite));
  ASSERT_NE(InSite->GetControl(), nullptr);
  EXPECT_EQ(InSite->GetControl()->GetParent(), Site);
  EXPECT_TRUE(IsWindowVisible(InSite->GetControl()->GetHandle()));
}

TEST_F(BarRestoringTest, HidingAWaitingBarTakesItOffTheList) {
  DestroyWindow(Panel->GetHandle());
  ASSERT_TRUE(Manager->IsBarRestoring(InSite));
  FreeDestroyedWindows();
  VisibleChanges.clear();
  InSite->SetVisible(false);
  EXPECT_FALSE(Manager->IsBarRestoring(InSite));
  EXPECT_TRUE(VisibleChanges.empty()) << "it was hidden already";
  Panel->SetVisible(false);
  Panel->SetVisible(true);
  Run();
  EXPECT_TRUE(Site->HandleAllocated());
  EXPECT_FALSE(InSite->GetVisible());
  EXPECT_EQ(InSite->GetControl(), nullptr);
}

// The form and the panel making their windows again take the toolbar windows down inside their
// own teardown; the bars come back with the new windows, and the old windows are freed after.
TEST_F(BarRestoringTest, WindowsMadeAgainBringTheirBarsBack) {
  TCustomdxBarControl* oldSiteWindow = InSite->GetControl();
  Panel->RecreateWnd();
  Run();
  EXPECT_EQ(VisibleChanges, (std::vector<std::string>{"InSite-", "InSite+"}));
  EXPECT_FALSE(Manager->IsBarRestoring(InSite));
  ASSERT_NE(InSite->GetControl(), nullptr);
  EXPECT_NE(InSite->GetControl(), oldSiteWindow);
  EXPECT_EQ(InSite->GetControl()->GetParent(), Site);
  EXPECT_TRUE(IsWindowVisible(InSite->GetControl()->GetHandle()));
  FreeDestroyedWindows();

  VisibleChanges.clear();
  Form->RecreateWnd();
  Run();
  FreeDestroyedWindows();
  EXPECT_EQ(VisibleChanges.size(), 6u);
  for (TdxBar* bar : {Top, Floating, InSite}) {
    SCOPED_TRACE(bar->GetCaption().c_str());
    EXPECT_TRUE(bar->GetVisible());
    ASSERT_NE(bar->GetControl(), nullptr);
    EXPECT_TRUE(IsWindowVisible(bar->GetControl()->GetHandle()));
  }
  EXPECT_EQ(Manager->GetBarCount(), 3);
}

TEST_F(BarRestoringTest, WindowsTakenDownByTheBarsThemselvesPutNothingOnTheList) {
  // Moving between sides and floating makes the window again: nothing waits.
  Top->SetDockingStyle(dsLeft);
  Top->SetDockingStyle(dsNone);
  InSite->SetDockControl(nullptr);
  Run();
  EXPECT_FALSE(Manager->IsBarRestoring(Top));
  EXPECT_FALSE(Manager->IsBarRestoring(InSite));
  EXPECT_TRUE(Top->GetVisible());
  EXPECT_TRUE(InSite->GetVisible());
  // A bar hidden by the program is not waiting for anything.
  Floating->SetVisible(false);
  EXPECT_FALSE(Manager->IsBarRestoring(Floating));
}

// Toolbars that shared a row of a site whose window is made again share it again: the windows
// going down with the site leave the bars' places as they were.
TEST_F(BarRestoringTest, ToolbarsSharingASiteRowShareItAgainAfterTheSitesWindowIsMadeAgain) {
  Manager->BeginUpdate();
  TdxBar* second = AddTestToolbar(Manager, Form.get(), "Second", dsTop, 1);
  second->SetDockControl(Site);
  second->SetRow(0);
  second->SetOneOnRow(false);
  second->SetDockedLeft(120);
  Manager->EndUpdate();
  Run();
  ASSERT_EQ(Site->GetRowCount(), 1);
  ASSERT_FALSE(InSite->GetOneOnRow());
  ASSERT_FALSE(second->GetOneOnRow());
  ASSERT_EQ(second->GetControl()->GetTop(), InSite->GetControl()->GetTop());
  Panel->RecreateWnd();
  Run();
  FreeDestroyedWindows();
  ASSERT_TRUE(InSite->GetVisible());
  ASSERT_TRUE(second->GetVisible());
  EXPECT_EQ(Site->GetRowCount(), 1);
  EXPECT_FALSE(InSite->GetOneOnRow());
  EXPECT_FALSE(second->GetOneOnRow());
  EXPECT_EQ(second->GetControl()->GetTop(), InSite->GetControl()->GetTop());
}

// The program destroys a floating toolbar's window, and its OnBarVisibleChange, told that the
// toolbar hides, frees the bar manager: the manager goes, the window is freed after, and the
// program goes on. Run in a copy of the test process, so that a crash fails the test by name.
TEST_F(BarRestoringTest, AManagerFreedWhenItsFloatingToolbarHidesWithItsWindowGoesCleanly) {
  const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
    TdxBarManager* manager = Manager;
    orv::TObjectLinkGuard managerAlive(manager);
    Boolean done = false;
    const auto onVisibleChange = [&](TdxBarManager*, TdxBar* bar) {
      if (done || bar != Floating) return;
      done = true;
      manager->Free();
    };
    manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisibleChange));
    DestroyWindow(Floating->GetControl()->GetHandle());
    Run();
    FreeDestroyedWindows();
    if (!done) ::_exit(3);
    if (managerAlive.Alive()) ::_exit(4);
    Form.reset();
    Run();
  });
  EXPECT_EQ(end, orv::test::TRunEnd::Returned);
}
