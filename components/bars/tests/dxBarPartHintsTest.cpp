// The hints of the parts of bar windows that are no items, as a user gets them: the pointer
// rests over the part and the hint timer runs out. The "More Buttons" mark of a toolbar says
// what it is; the expand button of a menu that hides rarely used items tells its key when the
// menu does not expand by itself after a delay. Moving off takes the hint away.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// The bars' hint window, recording the texts it shows.
struct TPartHintWindow {
  static inline bool Visible = false;
  static inline std::vector<std::string> Shown;
  static Boolean Show(TdxBarManager*, const AnsiString& text, const AnsiString&) {
    Visible = true;
    Shown.push_back(text);
    return true;
  }
  static void Hide() { Visible = false; }
  static Boolean IsVisible() { return Visible; }
  static void Install() {
    Visible = false;
    Shown.clear();
    BarHintServices() = TdxBarHintServices{Show, Hide, IsVisible, nullptr, nullptr};
  }
};

class BarPartHintsTest : public BarFormTest {
 protected:
  BarPartHintsTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  static void MoveTo(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // A main menu whose "File" menu ("Open", "Save") hides its rarely used "Print", opened by a
  // click.
  TdxBarSubMenuControl* OpenMenuWithHiddenItems(Boolean expandsAfterDelay) {
    Manager->SetMenusShowRecentItemsFirst(true);
    Manager->SetShowFullMenusAfterDelay(expandsAfterDelay);
    TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
    for (const char* caption : {"Open", "Save", "Print"})
      file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), caption))
          ->SetMostRecentlyUsed(AnsiString(caption) != "Print");
    Show();
    Run();
    return ClickFirstMainMenuItem(Manager);
  }
  static TPoint MenuScreenCentre(TdxBarSubMenuControl* menu, const TRect& r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(menu->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  // The pointer rests: the hint timer runs out.
  static void Rest() {
    orv::headless::AdvanceTime(1100);
    Run();
  }
};

}  // namespace

TEST_F(BarPartHintsTest, RestingOnTheMarkShowsMoreButtonsAndLeavingItHidesTheHint) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Button", dsTop, 3);
  Show();
  TPartHintWindow::Install();
  auto* toolbar = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(toolbar->IsMarkVisible());
  MoveTo(Centre(toolbar->GetMarkScreenRect()));
  EXPECT_EQ(toolbar->GetMarkState(), 1);
  EXPECT_TRUE(TPartHintWindow::Shown.empty()) << "not before the pointer rested";
  Rest();
  EXPECT_EQ(TPartHintWindow::Shown, (std::vector<std::string>{"More Buttons"}));
  EXPECT_TRUE(TPartHintWindow::Visible);

  // Off the toolbar onto the empty form: the mark goes cold and its hint goes.
  RECT window{};
  GetWindowRect(toolbar->GetHandle(), &window);
  MoveTo(TPoint{window.Left + 40, window.Bottom + 60});
  EXPECT_EQ(toolbar->GetMarkState(), 0);
  EXPECT_FALSE(TPartHintWindow::Visible);
}

// The mark of a floating toolbar stands in its caption, just below the top sizing border. The
// pointer moving up onto that border leaves the client area for the frame: the mark goes cold
// (and its hint goes) a moment later, while a pointer resting on the mark keeps it hot.
TEST_F(BarPartHintsTest, AFloatingToolbarsMarkGoesColdWhenThePointerMovesOntoTheSizingBorderAboveIt) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Button", dsNone, 3);
  bar->SetFloatLeft(150);
  bar->SetFloatTop(260);
  // Shown again at that place, away from the form.
  bar->SetVisible(false);
  bar->SetVisible(true);
  Show();
  TPartHintWindow::Install();
  auto* toolbar = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(toolbar->IsMarkVisible());
  const TRect mark = toolbar->GetMarkScreenRect();
  MoveTo(Centre(mark));
  Rest();
  EXPECT_EQ(toolbar->GetMarkState(), 1) << "resting on the mark";
  EXPECT_EQ(TPartHintWindow::Shown, (std::vector<std::string>{"More Buttons"}));
  ASSERT_TRUE(TPartHintWindow::Visible);

  RECT window{};
  GetWindowRect(toolbar->GetHandle(), &window);
  const TPoint border{Centre(mark).X, window.Top};
  ASSERT_EQ(SendMessage(toolbar->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(border.X, border.Y)), HTTOP);
  MoveTo(border);
  orv::headless::AdvanceTime(100);
  Run();
  EXPECT_EQ(toolbar->GetMarkState(), 0);
  EXPECT_FALSE(TPartHintWindow::Visible);
}

// Without the delayed expansion the hot expand button tells how to expand from the keyboard.
TEST_F(BarPartHintsTest, RestingOnTheExpandButtonShowsItsKeyAndGoingBackToAnItemHidesIt) {
  TdxBarSubMenuControl* menu = OpenMenuWithHiddenItems(false);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsMarkVisible());
  TPartHintWindow::Install();
  const TPoint item = MenuScreenCentre(menu, menu->GetViewInfoControl(0)->GetItemRect());
  MoveTo(item);
  MoveTo(MenuScreenCentre(menu, menu->GetMarkRect()));
  EXPECT_EQ(menu->GetMarkState(), 1);
  EXPECT_TRUE(TPartHintWindow::Shown.empty()) << "not before the pointer rested";
  Rest();
  EXPECT_EQ(TPartHintWindow::Shown, (std::vector<std::string>{"Expand (Ctrl-Down)"}));
  EXPECT_TRUE(TPartHintWindow::Visible);
  MoveTo(item);
  EXPECT_EQ(menu->GetMarkState(), 0);
  EXPECT_FALSE(TPartHintWindow::Visible);
}

// Straight onto the button from outside the menu, with no item selected on the way: the hot
// button shows its hint all the same.
TEST_F(BarPartHintsTest, ThePointerComingStraightOntoTheExpandButtonShowsItsKey) {
  TdxBarSubMenuControl* menu = OpenMenuWithHiddenItems(false);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsMarkVisible());
  TPartHintWindow::Install();
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  MoveTo(TPoint{window.Right + 60, window.Bottom + 60});
  ASSERT_EQ(menu->GetSelectedItemControl(), nullptr);
  MoveTo(MenuScreenCentre(menu, menu->GetMarkRect()));
  EXPECT_EQ(menu->GetMarkState(), 1);
  Rest();
  EXPECT_EQ(TPartHintWindow::Shown, (std::vector<std::string>{"Expand (Ctrl-Down)"}));
  EXPECT_TRUE(TPartHintWindow::Visible);
  MoveTo(MenuScreenCentre(menu, menu->GetViewInfoControl(0)->GetItemRect()));
  EXPECT_EQ(menu->GetMarkState(), 0);
  EXPECT_FALSE(TPartHintWindow::Visible);
}

// A menu that expands by itself after resting on its button shows no hint there: it expands.
TEST_F(BarPartHintsTest, AMenuThatExpandsAfterADelayShowsNoHintOnItsExpandButton) {
  TdxBarSubMenuControl* menu = OpenMenuWithHiddenItems(true);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsMarkVisible());
  TPartHintWindow::Install();
  MoveTo(MenuScreenCentre(menu, menu->GetViewInfoControl(0)->GetItemRect()));
  MoveTo(MenuScreenCentre(menu, menu->GetMarkRect()));
  Rest();
  for (const std::string& text : TPartHintWindow::Shown) EXPECT_NE(text, "Expand (Ctrl-Down)");
  EXPECT_EQ(menu->GetViewInfoCount(), 3) << "expanded";
}

// Moving from item to item restarts the wait: after four seconds on one item the expand button
// lights up (the menu expands only once the pointer rests on it: dxBarExpandDelayTest).
TEST_F(BarPartHintsTest, FourSecondsAfterTheLastSelectionChangeTheExpandButtonLightsUp) {
  TdxBarSubMenuControl* menu = OpenMenuWithHiddenItems(true);
  ASSERT_NE(menu, nullptr);
  orv::TObjectLinkGuard alive(menu);
  MoveTo(MenuScreenCentre(menu, menu->GetViewInfoControl(0)->GetItemRect()));
  ASSERT_EQ(menu->GetMarkState(), 0);
  orv::headless::AdvanceTime(3000);
  Run();
  // On to the next item: the wait starts again.
  MoveTo(MenuScreenCentre(menu, menu->GetViewInfoControl(1)->GetItemRect()));
  orv::headless::AdvanceTime(3000);
  Run();
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetMarkState(), 0) << "six seconds after opening, three after the change";
  orv::headless::AdvanceTime(1100);
  Run();
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetMarkState(), 1);
}

// A hint shown over a menu goes as soon as the pointer moves on, even within the part it names;
// a mouse move that leaves the pointer where it was keeps it.
TEST_F(BarPartHintsTest, AHintShownOverAMenuGoesWhenThePointerMovesOn) {
  TdxBarSubMenuControl* menu = OpenMenuWithHiddenItems(false);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsMarkVisible());
  TPartHintWindow::Install();
  MoveTo(MenuScreenCentre(menu, menu->GetViewInfoControl(0)->GetItemRect()));
  const TPoint mark = MenuScreenCentre(menu, menu->GetMarkRect());
  MoveTo(mark);
  Rest();
  ASSERT_EQ(TPartHintWindow::Shown, (std::vector<std::string>{"Expand (Ctrl-Down)"}));
  ASSERT_TRUE(TPartHintWindow::Visible);
  PostMessage(menu->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(menu->ScreenToClient(mark).X, menu->ScreenToClient(mark).Y));
  Run();
  EXPECT_TRUE(TPartHintWindow::Visible) << "the pointer did not move";
  MoveTo(TPoint{mark.X + 1, mark.Y});
  EXPECT_EQ(menu->GetMarkState(), 1) << "still on the expand button";
  EXPECT_FALSE(TPartHintWindow::Visible);
}

// Pressing the lit expand button expands the menu under the pointer; the release of that press
// (after the hand shook onto the item now standing there) runs nothing.
TEST_F(BarPartHintsTest, TheReleaseOfThePressThatExpandsAMenuRunsNoItem) {
  TClickLog log;
  Manager->SetMenusShowRecentItemsFirst(true);
  Manager->SetShowFullMenusAfterDelay(false);
  TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
  for (const char* caption : {"Open", "Save", "Print"})
    file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&log, &TClickLog::Click)))
        ->SetMostRecentlyUsed(AnsiString(caption) != "Print");
  Show();
  Run();
  TdxBarSubMenuControl* menu = ClickFirstMainMenuItem(Manager);
  ASSERT_NE(menu, nullptr);
  MoveTo(MenuScreenCentre(menu, menu->GetViewInfoControl(0)->GetItemRect()));
  const TPoint mark = MenuScreenCentre(menu, menu->GetMarkRect());
  MoveTo(mark);
  ASSERT_EQ(menu->GetMarkState(), 1);
  orv::headless::MouseDown();
  Run();
  ASSERT_EQ(menu->GetViewInfoCount(), 3) << "expanded";
  MoveTo(TPoint{mark.X + 1, mark.Y});
  ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
  EXPECT_EQ(menu->GetSelectedItemControl()->GetItem()->GetCaption(), "Print");
  orv::headless::MouseUp();
  Run();
  EXPECT_TRUE(log.Clicks.empty());
  ASSERT_NE(dynamic_cast<TdxBarSubItemControl*>(Manager->GetMainMenuBar()->GetLinks()->GetItem(0)->GetControl()), nullptr);
  EXPECT_EQ(dynamic_cast<TdxBarSubItemControl*>(Manager->GetMainMenuBar()->GetLinks()->GetItem(0)->GetControl())
                ->GetSubMenuControl(),
            menu)
      << "the menu stays open";

  // The next press and release on the item runs it.
  MoveTo(TPoint{mark.X, mark.Y});
  orv::headless::MouseDown();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(log.Clicks, (std::vector<std::string>{"Print"}));
}
