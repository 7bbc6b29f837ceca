// Which bar window the mouse counts as over: one window at a time is watched for the mouse
// leaving it, and a docked toolbar of an inactive form stays cold under the pointer.

#include <gtest/gtest.h>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

// A named namespace: in a unity build this file shares a translation unit with other bar tests.
namespace bar_mouse_tracking_test {

TPoint LinkScreenCentre(TdxBarItemLink* link) {
  const TRect r = link->GetItemRect();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(link->GetBarControl()->GetHandle(), &p);
  return TPoint{p.X, p.Y};
}

class BarMouseTrackingTest : public BarFormTest {
 protected:
  BarMouseTrackingTest() : BarFormTest({100, 100, 420, 260}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
    Upper = AddTestToolbar(Manager, Form.get(), "Upper", dsTop, 2);
    Lower = AddTestToolbar(Manager, Form.get(), "Lower", dsTop, 2);
    Upper->SetVisible(true);
    Lower->SetVisible(true);
    Show();
    Run();
  }

  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
  static void MoveTo(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // Whether anything of the window is lit: its hot view, a selected item, an item's hot part.
  static bool LooksHot(TdxBarControl* window, TdxBar* bar) {
    if (window->GetViewState() != 0 || window->GetSelectedItemControl()) return true;
    for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i) {
      TdxBarItemControl* control = bar->GetLinks()->GetItem(i)->GetControl();
      if (control && control->GetHotPartIndex() >= 0) return true;
    }
    return false;
  }

  TdxBar* Upper = nullptr;
  TdxBar* Lower = nullptr;
};

TEST_F(BarMouseTrackingTest, APointerMovedStraightOntoAnotherToolbarLeavesNothingHotOnTheFirst) {
  TdxBarControl* upper = WindowOf(Upper);
  TdxBarControl* lower = WindowOf(Lower);
  ASSERT_TRUE(upper && lower);
  MoveTo(LinkScreenCentre(Upper->GetLinks()->GetItem(0)));
  ASSERT_TRUE(LooksHot(upper, Upper));
  EXPECT_EQ(Manager->GetMouseTrackingBarControl(), upper);

  // The pointer jumps onto the other toolbar and only that window hears of it: no leave message
  // reaches the first and its watch has no time to run.
  const TPoint target = LinkScreenCentre(Lower->GetLinks()->GetItem(1));
  SetCursorPos(target.X, target.Y);
  POINT client{target.X, target.Y};
  ScreenToClient(lower->GetHandle(), &client);
  SendMessage(lower->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(client.X, client.Y));

  EXPECT_FALSE(LooksHot(upper, Upper));
  EXPECT_TRUE(LooksHot(lower, Lower));
  EXPECT_EQ(Manager->GetMouseTrackingBarControl(), lower);
}

// The pointer leaves a lit mark straight for another toolbar: the mark goes dark with the rest of
// the first toolbar, though no leave message reaches its window.
TEST_F(BarMouseTrackingTest, APointerMovedFromAMarkOntoAnotherToolbarPutsTheMarkOut) {
  TdxBarControl* upper = WindowOf(Upper);
  TdxBarControl* lower = WindowOf(Lower);
  ASSERT_TRUE(upper && lower);
  ASSERT_TRUE(upper->IsMarkVisible());
  const TRect mark = upper->GetMarkScreenRect();
  MoveTo(TPoint{(mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2});
  ASSERT_EQ(upper->GetMarkState(), 1);

  const TPoint target = LinkScreenCentre(Lower->GetLinks()->GetItem(1));
  SetCursorPos(target.X, target.Y);
  POINT client{target.X, target.Y};
  ScreenToClient(lower->GetHandle(), &client);
  SendMessage(lower->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(client.X, client.Y));

  EXPECT_EQ(Manager->GetMouseTrackingBarControl(), lower);
  EXPECT_EQ(upper->GetMarkState(), 0);
}

TEST_F(BarMouseTrackingTest, AFreedWatchedWindowIsForgotten) {
  MoveTo(LinkScreenCentre(Upper->GetLinks()->GetItem(0)));
  ASSERT_EQ(Manager->GetMouseTrackingBarControl(), WindowOf(Upper));
  Upper->SetVisible(false);
  Run();
  ASSERT_EQ(WindowOf(Upper), nullptr);
  EXPECT_EQ(Manager->GetMouseTrackingBarControl(), nullptr);
  // The next window entered is watched as usual.
  MoveTo(LinkScreenCentre(Lower->GetLinks()->GetItem(0)));
  EXPECT_EQ(Manager->GetMouseTrackingBarControl(), WindowOf(Lower));
}

TEST_F(BarMouseTrackingTest, ADockedToolbarOfAnInactiveFormLightsNeitherItsItemsNorItsMark) {
  // Another form of the program takes the activation; the pointer then passes over the toolbar's
  // first item and its mark.
  TForm* other = new TForm(Form.get());
  other->SetBounds(500, 400, 200, 150);
  other->Show();
  Run();
  ASSERT_FALSE(Manager->IsOwnerFormActive());
  TdxBarControl* upper = WindowOf(Upper);
  ASSERT_TRUE(upper->IsMarkVisible());
  const TPoint item = LinkScreenCentre(Upper->GetLinks()->GetItem(0));
  MoveTo(item);
  EXPECT_FALSE(LooksHot(upper, Upper));
  const TRect mark = upper->GetMarkScreenRect();
  MoveTo(TPoint{(mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2});
  EXPECT_EQ(upper->GetMarkState(), 0);

  // Once the form is active again the same moves light them.
  Form->Show();
  Form->SetFocus();
  Run();
  ASSERT_TRUE(Manager->IsOwnerFormActive());
  MoveTo(item);
  EXPECT_TRUE(LooksHot(upper, Upper));
  MoveTo(TPoint{(mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2});
  EXPECT_EQ(upper->GetMarkState(), 1);
}

// Another form taking the activation puts out what the pointer lit, though the pointer stays.
TEST_F(BarMouseTrackingTest, TheWatchedToolbarGoesColdWhenAnotherFormIsActivated) {
  TdxBarControl* upper = WindowOf(Upper);
  MoveTo(LinkScreenCentre(Upper->GetLinks()->GetItem(0)));
  ASSERT_TRUE(LooksHot(upper, Upper));
  TForm* other = new TForm(Form.get());
  other->SetBounds(500, 400, 200, 150);
  other->Show();
  Run();
  ASSERT_FALSE(Manager->IsOwnerFormActive());
  EXPECT_FALSE(LooksHot(upper, Upper));
  EXPECT_EQ(Manager->GetMouseTrackingBarControl(), nullptr);
}

// The program losing the activation puts out the item the pointer lit, though the pointer stays
// on it: the system tells every window of the program, the form included, that it is inactive.
TEST_F(BarMouseTrackingTest, TheLitToolbarGoesColdWhenTheProgramIsDeactivated) {
  TdxBarControl* upper = WindowOf(Upper);
  MoveTo(LinkScreenCentre(Upper->GetLinks()->GetItem(0)));
  ASSERT_TRUE(LooksHot(upper, Upper));
  SendMessage(Form->GetHandle(), WM_ACTIVATEAPP, FALSE, 0);
  Run();
  EXPECT_FALSE(LooksHot(upper, Upper));
  EXPECT_EQ(Manager->GetSelectedItem(), nullptr);
  SendMessage(Form->GetHandle(), WM_ACTIVATEAPP, TRUE, 0);
}

}  // namespace bar_mouse_tracking_test
