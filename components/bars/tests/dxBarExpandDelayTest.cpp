// A menu that hides its rarely used items and expands by itself after a pause: the wait after
// the last selection change only lights the expand button; the menu expands when the pointer
// comes to rest on the button; and while the user types in an edit of the menu the button does
// not light up at all, so the menu is not rebuilt under the edit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarExpandDelayTest : public BarFormTest {
 protected:
  BarExpandDelayTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
    Manager->SetMenusShowRecentItemsFirst(true);
    Manager->SetShowFullMenusAfterDelay(true);
  }
  // A main menu whose "File" menu shows `shown` and hides a rarely used "Print", opened by a
  // click on "File".
  TdxBarSubMenuControl* OpenFileMenu(const std::vector<TdxBarItem*>& shown) {
    TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
    for (TdxBarItem* item : shown) file->GetItemLinks()->AddItem(item)->SetMostRecentlyUsed(true);
    file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Print"))->SetMostRecentlyUsed(false);
    Show();
    Run();
    return ClickFirstMainMenuItem(Manager);
  }
  // The "File" menu with an edit "Name" first and "Open", opened, and a click into the edit's
  // text; the edit's control (null when the menu or the edit did not show).
  TdxBarEditControl* OpenFileMenuAndClickIntoItsEdit(TdxBarSubMenuControl*& menu) {
    auto* edit = new TdxBarEdit(Form.get());
    edit->SetParentComponent(Manager);
    edit->SetCaption("Name");
    menu = OpenFileMenu({edit, NewTestButton(Manager, Form.get(), "Open")});
    auto* control = menu ? dynamic_cast<TdxBarEditControl*>(menu->GetViewInfoControl(0)) : nullptr;
    if (!control) return nullptr;
    const TPoint editPoint = ScreenCentre(menu, control->GetPartRect(0));
    orv::headless::Click(editPoint.X, editPoint.Y);
    Run();
    return control;
  }
  static TPoint ScreenCentre(TdxBarSubMenuControl* menu, const TRect& r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(menu->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  static void MoveTo(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  static void Wait(DWORD milliseconds) {
    orv::headless::AdvanceTime(milliseconds);
    Run();
  }
};

}  // namespace

// Four seconds on "Open" light the button; the pointer stays on "Open" and the menu keeps its
// two items however long it waits. The button lit by the wait is a sign, not a rest: the pointer
// brought straight onto it starts no pause. A move over "Save" puts the button out; brought onto
// it from there, the pointer lights it, rests and the menu expands.
TEST_F(BarExpandDelayTest, TheMenuExpandsOnlyOnceThePointerLightsTheExpandButtonAndRestsOnIt) {
  TdxBarSubMenuControl* menu =
      OpenFileMenu({NewTestButton(Manager, Form.get(), "Open"), NewTestButton(Manager, Form.get(), "Save")});
  ASSERT_NE(menu, nullptr);
  orv::TObjectLinkGuard alive(menu);
  ASSERT_TRUE(menu->IsMarkVisible());
  MoveTo(ScreenCentre(menu, menu->GetViewInfoControl(0)->GetItemRect()));
  Wait(4100);
  ASSERT_TRUE(alive.Alive());
  ASSERT_EQ(menu->GetMarkState(), 1) << "the wait lit the button";
  for (int i = 0; i < 5; ++i) Wait(1200);
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetMarkState(), 1);
  EXPECT_EQ(menu->GetViewInfoCount(), 2) << "not expanded while the pointer rests on an item";
  EXPECT_EQ(menu->GetSelectedItemControl(), menu->GetViewInfoControl(0));

  MoveTo(ScreenCentre(menu, menu->GetMarkRect()));
  Wait(1100);
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetViewInfoCount(), 2) << "the pointer came onto a button already lit";

  MoveTo(ScreenCentre(menu, menu->GetViewInfoControl(1)->GetItemRect()));
  EXPECT_EQ(menu->GetMarkState(), 0);
  MoveTo(ScreenCentre(menu, menu->GetMarkRect()));
  EXPECT_EQ(menu->GetMarkState(), 1);
  EXPECT_EQ(menu->GetViewInfoCount(), 2) << "not before the pointer rested";
  Wait(1100);
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetViewInfoCount(), 3) << "expanded";
  EXPECT_FALSE(menu->IsMarkVisible());
}

// The keyboard drives the menu (Down selects the items) and the pointer stands off the menu:
// the lit button leaves the menu as it is.
TEST_F(BarExpandDelayTest, ALitExpandButtonLeavesAMenuDrivenByTheKeyboardAsItIs) {
  TdxBarSubMenuControl* menu =
      OpenFileMenu({NewTestButton(Manager, Form.get(), "Open"), NewTestButton(Manager, Form.get(), "Save")});
  ASSERT_NE(menu, nullptr);
  orv::TObjectLinkGuard alive(menu);
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  MoveTo(TPoint{window.Right + 40, window.Bottom + 40});
  orv::headless::PressKey(VK_DOWN);
  Run();
  ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
  Wait(4100);
  ASSERT_TRUE(alive.Alive());
  ASSERT_EQ(menu->GetMarkState(), 1);
  Wait(3000);
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetViewInfoCount(), 2);
}

// Typing in the menu's edit: neither the wait nor the pointer on the expand button lights it,
// and the edit keeps the focus and the typed text.
TEST_F(BarExpandDelayTest, WhileTheUserTypesInAMenuEditTheExpandButtonStaysDark) {
  TdxBarSubMenuControl* menu = nullptr;
  TdxBarEditControl* control = OpenFileMenuAndClickIntoItsEdit(menu);
  ASSERT_NE(control, nullptr);
  orv::TObjectLinkGuard alive(menu);
  ASSERT_TRUE(menu->IsMarkVisible());
  ASSERT_TRUE(control->GetFocused());
  HWND editWindow = control->GetWindowHandle();
  orv::headless::TypeText("Om");
  Run();
  MoveTo(ScreenCentre(menu, menu->GetMarkRect()));
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetMarkState(), 0) << "the pointer on the button";
  orv::headless::TypeText("sk");
  Run();
  Wait(4100);
  Wait(1200);
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetMarkState(), 0) << "the wait";
  EXPECT_EQ(menu->GetViewInfoCount(), 2);
  EXPECT_EQ(GetFocus(), editWindow);
  AnsiString text;
  control->GetWindowText(text);
  EXPECT_EQ(text, "Omsk");
  // Escape leaves the edit, and then the menu.
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(alive.Alive() && menu->HandleAllocated() && IsWindowVisible(menu->GetHandle()));
}

// The program closes the form while the user is still typing in an open menu's edit: the form,
// its manager, the menu and the edit go, and the messages that follow find none of them.
TEST_F(BarExpandDelayTest, ClosingTheFormWhileTypingInAnOpenMenusEditFreesItCleanly) {
  TdxBarSubMenuControl* menu = nullptr;
  TdxBarEditControl* control = OpenFileMenuAndClickIntoItsEdit(menu);
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->GetFocused());
  orv::headless::TypeText("Om");
  Run();
  orv::TObjectLinkGuard alive(menu);
  Form.reset();
  Manager = nullptr;
  EXPECT_FALSE(alive.Alive());
  Run();
  orv::headless::TypeText("sk");
  orv::headless::MouseMove(150, 150);
  Wait(100);
}

// The pointer lights the expand button and leaves the menu before it rested there long enough:
// the button goes out and the menu keeps its items back.
TEST_F(BarExpandDelayTest, AnExpandButtonThePointerLeftGoesOutAndDoesNotExpandTheMenu) {
  TdxBarSubMenuControl* menu =
      OpenFileMenu({NewTestButton(Manager, Form.get(), "Open"), NewTestButton(Manager, Form.get(), "Save")});
  ASSERT_NE(menu, nullptr);
  orv::TObjectLinkGuard alive(menu);
  MoveTo(ScreenCentre(menu, menu->GetViewInfoControl(1)->GetItemRect()));
  MoveTo(ScreenCentre(menu, menu->GetMarkRect()));
  ASSERT_EQ(menu->GetMarkState(), 1);
  // Onto the form below the menu.
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  MoveTo(TPoint{(window.Left + window.Right) / 2, window.Bottom + 30});
  EXPECT_EQ(menu->GetMarkState(), 0);
  Wait(1100);
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(menu->GetViewInfoCount(), 2) << "not expanded";
  EXPECT_TRUE(menu->IsMarkVisible());
}
