// When a floating toolbar shows: not before its form is on the screen, nor while the form is
// minimized; a manager whose floating bars go with an inactive form hides them when the
// application or the form loses the activation and shows them again when it comes back, unless
// the activation went to a window that leaves them (the customization form while customizing);
// a manager whose floating bars stay keeps them through all of it. A toolbar hidden under a hot
// mark shows it cold when it comes back.

#include <gtest/gtest.h>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class FloatingVisibilityTest : public BarFormTest {
 protected:
  FloatingVisibilityTest() : BarFormTest({100, 100, 320, 120}) {}

  // A floating toolbar of two buttons at (150, 260), below the form.
  TdxBar* AddFloatingBar() {
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tools", dsNone, 2);
    bar->SetFloatLeft(150);
    bar->SetFloatTop(260);
    Run();
    return bar;
  }
  // Whether the bar has a window and it is on the screen.
  static bool Shown(TdxBar* bar) {
    TCustomdxBarControl* window = bar->GetControl();
    return window && window->HandleAllocated() && IsWindowVisible(window->GetHandle());
  }
  // A second form of the program, shown (and so active).
  orv::test::Owned<TForm> ShowOtherForm() {
    orv::test::Owned<TForm> other = orv::test::MakeHeadlessForm({500, 100, 200, 100});
    other->Show();
    Run();
    return other;
  }
};

TEST_F(FloatingVisibilityTest, AFloatingBarOfAFormNotYetShownWaitsForTheForm) {
  TdxBar* bar = AddFloatingBar();
  ASSERT_TRUE(bar->GetVisible());
  ASSERT_NE(bar->GetControl(), nullptr);
  EXPECT_FALSE(Shown(bar));

  Show();
  EXPECT_TRUE(Shown(bar));
}

TEST_F(FloatingVisibilityTest, AFloatingBarShownWhileItsFormIsMinimizedWaitsForTheRestore) {
  Show();
  TdxBar* bar = AddFloatingBar();
  ASSERT_TRUE(Shown(bar));
  bar->SetVisible(false);
  ShowWindow(Form->GetHandle(), SW_MINIMIZE);
  Run();

  bar->SetVisible(true);
  Run();
  EXPECT_FALSE(Shown(bar));

  ShowWindow(Form->GetHandle(), SW_RESTORE);
  Run();
  EXPECT_TRUE(Shown(bar));
}

// The application losing the activation, and another form of the program taking it, hide the
// floating bars of a manager whose bars go with its form; its form active again shows them.
TEST_F(FloatingVisibilityTest, FloatingBarsGoAndComeBackWithTheActivation) {
  Show();
  TdxBar* bar = AddFloatingBar();
  ASSERT_TRUE(Manager->GetHideFloatingBarsWhenInactive());
  ASSERT_TRUE(Shown(bar));

  orv::headless::SetAppActive(false);
  Run();
  EXPECT_FALSE(Shown(bar));
  orv::headless::SetAppActive(true);
  Run();
  EXPECT_TRUE(Shown(bar));

  orv::test::Owned<TForm> other = ShowOtherForm();
  ASSERT_EQ(GetActiveWindow(), other->GetHandle());
  EXPECT_FALSE(Shown(bar));
  // Placed again meanwhile (shown anew), it still waits for its form.
  bar->SetVisible(false);
  bar->SetVisible(true);
  Run();
  EXPECT_FALSE(Shown(bar));
  SetActiveWindow(Form->GetHandle());
  Run();
  EXPECT_TRUE(Shown(bar));
}

// The pointer rests on a floating toolbar's mark when the application loses the activation:
// the toolbar hides, and comes back with its mark cold.
TEST_F(FloatingVisibilityTest, AFloatingToolbarHiddenUnderAHotMarkComesBackWithItCold) {
  Show();
  TdxBar* bar = AddFloatingBar();
  auto* toolbar = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(toolbar->IsMarkVisible());
  const TRect mark = toolbar->GetMarkScreenRect();
  orv::headless::MouseMove((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2);
  Run();
  ASSERT_EQ(toolbar->GetMarkState(), 1);

  orv::headless::SetAppActive(false);
  Run();
  ASSERT_FALSE(Shown(bar));
  EXPECT_EQ(toolbar->GetMarkState(), 0);
  orv::headless::SetAppActive(true);
  Run();
  ASSERT_TRUE(Shown(bar));
  EXPECT_EQ(toolbar->GetMarkState(), 0);
}

TEST_F(FloatingVisibilityTest, FloatingBarsThatStayOutliveTheActivation) {
  Manager->SetHideFloatingBarsWhenInactive(false);
  Show();
  TdxBar* bar = AddFloatingBar();
  ASSERT_TRUE(Shown(bar));

  orv::test::Owned<TForm> other = ShowOtherForm();
  EXPECT_TRUE(Shown(bar));
  orv::headless::SetAppActive(false);
  Run();
  EXPECT_TRUE(Shown(bar));
  // Made while the form is inactive, a floating bar shows at once.
  TdxBar* second = AddTestToolbar(Manager, Form.get(), "More", dsNone, 1);
  Run();
  EXPECT_TRUE(Shown(second));
}

// A program may make two of its forms owners of each other (the owner set after their windows
// are made). The form of the bars is still found showing: floating bars made to stay come back at
// once, and a bar shown anew shows; with the other form of the two minimized they wait.
TEST_F(FloatingVisibilityTest, FloatingBarsOfAFormThatOwnsItsOwnerStillShow) {
  Show();
  TdxBar* bar = AddFloatingBar();
  orv::test::Owned<TForm> other = ShowOtherForm();
  ASSERT_FALSE(Shown(bar));
  SetWindowLongPtr(Form->GetHandle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other->GetHandle()));
  SetWindowLongPtr(other->GetHandle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Form->GetHandle()));
  ASSERT_EQ(GetParent(Form->GetHandle()), other->GetHandle());
  ASSERT_EQ(GetParent(other->GetHandle()), Form->GetHandle());

  Manager->SetHideFloatingBarsWhenInactive(false);
  Run();
  EXPECT_TRUE(Shown(bar));
  bar->SetVisible(false);
  bar->SetVisible(true);
  Run();
  EXPECT_TRUE(Shown(bar));

  bar->SetVisible(false);
  ShowWindow(other->GetHandle(), SW_MINIMIZE);
  Run();
  ASSERT_TRUE(IsWindowVisible(Form->GetHandle()));
  bar->SetVisible(true);
  Run();
  EXPECT_FALSE(Shown(bar));
  // The other form goes first: the program takes it off as the owner of the bars' form.
  SetWindowLongPtr(Form->GetHandle(), GWLP_HWNDPARENT, 0);
}

// The customization form takes the activation from the form; the bars it customizes stay.
TEST_F(FloatingVisibilityTest, CustomizingKeepsTheFloatingBarsShown) {
  Show();
  TdxBar* bar = AddFloatingBar();
  ASSERT_TRUE(Shown(bar));

  Manager->SetCustomizingMode(true);
  Run();
  ASSERT_NE(GetActiveWindow(), Form->GetHandle());
  EXPECT_TRUE(Shown(bar));
  // Shown anew while the customization form is active, it shows at once.
  bar->SetVisible(false);
  bar->SetVisible(true);
  Run();
  EXPECT_TRUE(Shown(bar));

  Manager->SetCustomizingMode(false);
  Run();
  EXPECT_TRUE(Shown(bar));
}

// Another form of the program comes up while a menu of the form is open (a program's message
// shown on a timer): the form is no longer active, so the menu closes, the floating bars go, and
// what the user types reaches the new form instead of the menu.
TEST_F(FloatingVisibilityTest, AnotherFormShownWhileAMenuIsOpenClosesItAndTakesTheKeys) {
  TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  Show();
  TdxBar* bar = AddFloatingBar();
  ASSERT_TRUE(Shown(bar));
  TdxBarSubMenuControl* menu = ClickFirstMainMenuItem(Manager);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(IsWindowVisible(menu->GetHandle()));
  ASSERT_TRUE(Manager->IsOwnerFormActive());

  orv::test::Owned<TForm> other = orv::test::MakeHeadlessForm({500, 100, 200, 100});
  auto* edit = new TEdit(other.get());
  edit->SetParent(other.get());
  other->Show();
  Run();
  ASSERT_EQ(GetActiveWindow(), other->GetHandle());
  EXPECT_FALSE(Manager->IsOwnerFormActive());
  EXPECT_FALSE(Shown(bar));
  TdxBar* main = Manager->GetMainMenuBarRaw();
  ASSERT_NE(main->GetControl(), nullptr);
  EXPECT_FALSE(main->GetControl()->IsActive());
  edit->SetFocus();
  Run();
  orv::headless::TypeText("ok");
  Run();
  EXPECT_EQ(edit->GetText(), "ok");

  SetActiveWindow(Form->GetHandle());
  Run();
  EXPECT_TRUE(Manager->IsOwnerFormActive());
  EXPECT_TRUE(Shown(bar));
}

// A desktop that gives the keyboard to every window it maps activates the windows an open menu
// shows beside itself (its shadow strips, a hint): the menu stays open and the form active.
TEST_F(FloatingVisibilityTest, AHintWindowTakingTheActivationLeavesTheMenuOpen) {
  TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  Show();
  TdxBarSubMenuControl* menu = ClickFirstMainMenuItem(Manager);
  ASSERT_NE(menu, nullptr);
  orv::test::Owned<THintWindow> hint(new THintWindow(nullptr));
  hint->SetBounds(400, 400, 60, 20);
  ShowWindow(hint->GetHandle(), SW_SHOWNA);
  SetActiveWindow(hint->GetHandle());
  Run();
  ASSERT_EQ(GetActiveWindow(), hint->GetHandle());
  EXPECT_TRUE(Manager->IsOwnerFormActive());
  EXPECT_TRUE(IsWindowVisible(menu->GetHandle()));
  EXPECT_TRUE(menu->IsActive());
}

}  // namespace
