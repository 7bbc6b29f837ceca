// The keyboard reaches every part of a toolbar, not only its items: after the last item come
// the "More Buttons" mark and the bar's caption buttons, in Tab order (and back by Shift+Tab;
// Left and Right step through the items alone). The mark shows hot while the keyboard is on it
// and Enter opens its popup; a caption button lights up and Enter clicks it.

#include <gtest/gtest.h>

#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarCaptionButtons.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

struct TPartClicks {
  Integer Count = 0;
  void Click(TObject*) { ++Count; }
};

class BarPartKeyboardTest : public BarFormTest {
 protected:
  BarPartKeyboardTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
    Manager->BeginUpdate();
    Main = Manager->AddToolbar(true);
    Main->SetCaption("Main");
    for (const char* caption : {"Find", "Copy"}) Main->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), caption));
    Pin = Main->GetCaptionButtons()->Add();
    Pin->SetHint("Pin");
    Pin->SetOnClick(TNotifyEvent(&Clicks, &TPartClicks::Click));
    Main->SetVisible(true);
    Manager->EndUpdate();
    Show();
    Run();
    // The caption button stands at the far end of the bar, past the mark (window coordinates).
    RECT window{};
    GetWindowRect(Toolbar()->GetHandle(), &window);
    const Integer width = window.Right - window.Left;
    Pin->SetRect(TRect{width - 40, 2, width - 28, 14});
  }

  TdxBarControl* Toolbar() const { return dynamic_cast<TdxBarControl*>(Main->GetControl()); }
  static void Press(Word key, bool shift = false) {
    if (shift) orv::headless::KeyDown(VK_SHIFT);
    Run();
    orv::headless::KeyDown(key);
    orv::headless::KeyUp(key);
    Run();
    if (shift) orv::headless::KeyUp(VK_SHIFT);
    Run();
  }
  // What the keyboard is on: the selected item's caption, "mark", "Pin", or "<none>" while the
  // toolbar does not have the keyboard.
  std::string Where() {
    TdxBarControl* toolbar = Toolbar();
    if (!toolbar || !toolbar->IsActive()) return "<none>";
    if (TdxBarItemControl* selected = toolbar->GetSelectedItemControl()) return std::string(selected->GetCaption());
    std::string parts;
    if (toolbar->GetMarkState() == 1) parts += "mark";
    if (Pin->GetState() == TdxBarCaptionButton::bsHot) parts += "Pin";
    return parts.empty() ? "<nothing>" : parts;
  }

  TdxBar* Main = nullptr;
  TdxBarCaptionButton* Pin = nullptr;
  TPartClicks Clicks;
};

}  // namespace

TEST_F(BarPartKeyboardTest, TabAndShiftTabStepOverTheItemsTheMarkAndTheCaptionButtonRound) {
  ASSERT_TRUE(Toolbar()->IsMarkVisible());
  Press(VK_F10);
  ASSERT_EQ(Where(), "Find");
  for (const char* expected : {"Copy", "mark", "Pin", "Find"}) {
    Press(VK_TAB);
    EXPECT_EQ(Where(), expected);
  }
  for (const char* expected : {"Pin", "mark", "Copy"}) {
    Press(VK_TAB, true);
    EXPECT_EQ(Where(), expected);
  }
  // Right steps through the items only; from the mark Left goes to what stands left of it (the
  // caption button here), and on to the last item.
  Press(VK_RIGHT);
  EXPECT_EQ(Where(), "Find");
  Press(VK_TAB, true);
  ASSERT_EQ(Where(), "Pin");
  Press(VK_TAB, true);
  ASSERT_EQ(Where(), "mark");
  Press(VK_LEFT);
  EXPECT_EQ(Where(), "Pin");
  Press(VK_LEFT);
  EXPECT_EQ(Where(), "Copy");
  // Leaving the toolbar by Escape leaves no part lit.
  Press(VK_TAB);
  ASSERT_EQ(Where(), "mark");
  Press(VK_ESCAPE);
  EXPECT_EQ(Where(), "<none>");
  EXPECT_EQ(Toolbar()->GetMarkState(), 0);
}

TEST_F(BarPartKeyboardTest, TabReachesTheMarkAndTheCaptionButtonAndEnterClicksTheButton) {
  Press(VK_F10);
  ASSERT_EQ(Where(), "Find");
  for (const char* expected : {"Copy", "mark", "Pin"}) {
    Press(VK_TAB);
    EXPECT_EQ(Where(), expected);
  }
  Press(VK_RETURN);
  EXPECT_EQ(Clicks.Count, 1);
  EXPECT_EQ(Where(), "<none>") << "the click ends the keyboard's work on the bar";
  EXPECT_EQ(Pin->GetState(), TdxBarCaptionButton::bsNormal);
  EXPECT_FALSE(Pin->GetKeyboardSelected());
}

TEST_F(BarPartKeyboardTest, ShiftTabGoesBackToTheMarkAndEnterOpensItsPopup) {
  Press(VK_F10);
  ASSERT_EQ(Where(), "Find");
  Press(VK_TAB, true);
  EXPECT_EQ(Where(), "Pin") << "round from the first item to the last part";
  Press(VK_TAB, true);
  EXPECT_EQ(Where(), "mark");
  Press(VK_RETURN);
  EXPECT_EQ(Toolbar()->GetMarkState(), 2);
  EXPECT_NE(Toolbar()->GetQuickControl(), nullptr);
  EXPECT_EQ(Clicks.Count, 0);
}

// The accessibility bridge sees the mark as "More Buttons" at the mark's place on the screen.
TEST_F(BarPartKeyboardTest, TheMarkAndTheCaptionButtonAreChildrenOfTheToolbarsHelper) {
  auto* toolbar = dynamic_cast<TdxBarControlAccessibilityHelper*>(GetBarAccessibilityHelper(Toolbar()));
  ASSERT_NE(toolbar, nullptr);
  TdxBarControlMarkAccessibilityHelper* mark = toolbar->GetMarkHelper();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(toolbar->GetNavigationChild(2), mark);
  EXPECT_EQ(mark->QueryName(0), "More Buttons");
  TRect rect;
  mark->QueryScreenRect(0, rect);
  EXPECT_EQ(rect, Toolbar()->GetMarkScreenRect());
  EXPECT_TRUE(mark->CanBeSelected());
  TdxBarCaptionButtonsAccessibilityHelper* buttons = toolbar->GetCaptionButtonsHelper();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(toolbar->GetNavigationChild(3), buttons);
  ASSERT_EQ(buttons->GetNavigationChildCount(), 1);
  EXPECT_EQ(buttons->GetNavigationChild(0)->QueryName(0), "Pin");
  // A button without a rectangle is no stop.
  Pin->SetRect(TRect());
  EXPECT_FALSE(buttons->GetNavigationChild(0)->CanBeSelected());
}

// Navigation starts at the main menu's default selection, its own helper on its first item; the
// controller then drives that bar by the keyboard until Escape leaves it.
TEST_F(BarPartKeyboardTest, TheControllerStartsAtTheRootsDefaultSelectionAndKnowsTheBarItDrives) {
  TdxBarNavigationController* controller = GetBarNavigationController();
  IdxBarAccessibilityHelper* root = GetBarAccessibilityHelper(Toolbar());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetDefaultSelection(), root->GetBarHelper());
  EXPECT_FALSE(controller->IsNavigationMode());
  controller->StartNavigation(root->GetBarHelper());
  Run();
  ASSERT_EQ(Where(), "Find");
  EXPECT_TRUE(controller->IsNavigationMode());
  EXPECT_TRUE(controller->IsKeyboardNavigatedBar(Toolbar()));
  Press(VK_TAB);
  Press(VK_TAB);
  ASSERT_EQ(Where(), "mark");
  auto* toolbar = static_cast<TdxBarControlAccessibilityHelper*>(GetBarAccessibilityHelper(Toolbar()));
  EXPECT_TRUE(toolbar->GetMarkHelper()->IsCurrentSelection());
  Press(VK_ESCAPE);
  EXPECT_FALSE(controller->IsNavigationMode());
  EXPECT_FALSE(controller->IsKeyboardNavigatedBar(Toolbar()));
}

// Alt released alone starts on the main menu's first item also when that item is disabled (or
// every item is), as an arrow key stops on a disabled item and a submenu opened from the keyboard
// starts on its first entry: the keyboard selects it, and Right goes on to the next.
TEST_F(BarPartKeyboardTest, AltStartsOnTheMainMenusFirstItemAlsoWhenItIsDisabled) {
  for (const Boolean allDisabled : {false, true}) {
    SCOPED_TRACE(allDisabled ? "every item disabled" : "the first item disabled");
    Main->GetLinks()->GetItem(0)->GetItem()->SetEnabled(false);
    Main->GetLinks()->GetItem(1)->GetItem()->SetEnabled(!allDisabled);
    Run();
    orv::headless::KeyDown(VK_MENU);
    Run();
    orv::headless::KeyUp(VK_MENU);
    Run();
    EXPECT_EQ(Where(), "Find");
    Press(VK_RIGHT);
    EXPECT_EQ(Where(), "Copy");
    Press(VK_ESCAPE);
    EXPECT_EQ(Where(), "<none>");
  }
}
