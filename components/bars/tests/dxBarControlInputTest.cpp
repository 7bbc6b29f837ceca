// What a bar window does with the pointer: a press on a main-menu entry, a drag into its menu and
// a release over a command runs it; a menu drops its highlight when the pointer leaves it (not the
// item whose own menu is open); a toolbar left before its hint delay shows no hint; hovering other
// toolbar items while an in-place edit is being typed in keeps the editing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MainMenuFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

void MoveTo(const TPoint& p) {
  orv::headless::MouseMove(p.X, p.Y);
  Application->ProcessMessages();
}
void Press() {
  orv::headless::MouseDown();
  Application->ProcessMessages();
}
void Release() {
  orv::headless::MouseUp();
  Application->ProcessMessages();
}
// Time passes: the hint delay, a submenu's opening delay and the pointer tracker's polls.
void Wait(DWORD ms) {
  orv::headless::AdvanceTime(ms);
  Application->ProcessMessages();
}
bool HintShown() {
  const TdxBarHintServices& hints = BarHintServices();
  return hints.IsHintWindowVisible && hints.IsHintWindowVisible();
}

class MenuInputTest : public MainMenuFormTest {
 protected:
  void SetUp() override {
    MainMenuFormTest::SetUp();
    if (HasFatalFailure()) return;
    Form->Show();
    Run();
  }
  TPoint Centre(TCustomdxBarControl* window, const AnsiString& caption) {
    return CentreOf(ItemScreenRect(window, caption));
  }
  TdxBarItemControl* ControlIn(TCustomdxBarControl* window, const AnsiString& caption) {
    return LinkIn(window, caption)->GetControl();
  }
  // A point on the form well away from the bar and from any open menu.
  TPoint AwayFromMenus() const {
    const TRect form = Form->GetBoundsRect();
    return TPoint{form.Right - 20, form.Bottom - 20};
  }
};

}  // namespace

TEST_F(MenuInputTest, PressOnAMenuEntryDragAndReleaseOverACommandRunsItAndClosesTheChain) {
  MoveTo(Centre(MenuBar(), "Программа"_a));
  Press();
  TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
  ASSERT_NE(menu, nullptr);
  // The button stays down while the pointer moves into the menu: the item under it lights up.
  MoveTo(Centre(menu, "Результат поиска"_a));
  EXPECT_EQ(menu->GetSelectedItemControl(), ControlIn(menu, "Результат поиска"_a));
  MoveTo(Centre(menu, "Выход"_a));
  EXPECT_EQ(menu->GetSelectedItemControl(), ControlIn(menu, "Выход"_a));
  EXPECT_EQ(GetCapture(), nullptr);
  Release();
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"exit"}));
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  EXPECT_FALSE(MenuBar()->IsActive());
  EXPECT_EQ(BarHookServices().GetActiveBarControl(), nullptr);
}

TEST_F(MenuInputTest, ADragThroughANestedMenuRunsTheCommandReleasedOver) {
  MoveTo(Centre(MenuBar(), "Программа"_a));
  Press();
  TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
  ASSERT_NE(menu, nullptr);
  MoveTo(Centre(menu, "Результат поиска"_a));
  Wait(400);
  TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
  ASSERT_NE(nested, nullptr);
  MoveTo(Centre(nested, "Копировать в буфер"_a));
  EXPECT_EQ(nested->GetSelectedItemControl(), ControlIn(nested, "Копировать в буфер"_a));
  Release();
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"copy"}));
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  EXPECT_EQ(MenuOf("dxBarSubItem3"), nullptr);
  EXPECT_FALSE(MenuBar()->IsActive());
}

TEST_F(MenuInputTest, AReleaseOverTheEntryOrAwayFromTheMenusRunsNothingAndLeavesTheMenuOpen) {
  for (const bool away : {false, true}) {
    SCOPED_TRACE(away ? "released away from the menus" : "released over the entry");
    MoveTo(Centre(MenuBar(), "Программа"_a));
    Press();
    ASSERT_NE(MenuOf("dxBarSubItem1"), nullptr);
    if (away) MoveTo(AwayFromMenus());
    Release();
    EXPECT_TRUE(Form->Log.empty());
    TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(MenuBar()->IsActive());
    // The open menu still takes a click.
    orv::headless::Click(Centre(menu, "Выход"_a).X, Centre(menu, "Выход"_a).Y);
    Run();
    EXPECT_EQ(Form->Log, (std::vector<std::string>{"exit"}));
    EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
    Form->Log.clear();
  }
}

TEST_F(MenuInputTest, AnOpenMenuDropsItsHighlightWhenThePointerLeaves) {
  orv::headless::Click(Centre(MenuBar(), "Программа"_a).X, Centre(MenuBar(), "Программа"_a).Y);
  Run();
  TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
  ASSERT_NE(menu, nullptr);
  MoveTo(Centre(menu, "Выход"_a));
  ASSERT_EQ(menu->GetSelectedItemControl(), ControlIn(menu, "Выход"_a));
  MoveTo(AwayFromMenus());
  EXPECT_EQ(MenuOf("dxBarSubItem1"), menu);
  EXPECT_TRUE(menu->IsActive());
  EXPECT_EQ(menu->GetSelectedItemControl(), nullptr);
  EXPECT_FALSE(ControlIn(menu, "Выход"_a)->GetDrawParams()->Selected);
  // The keyboard still works in the open menu: Down selects its first item.
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_EQ(menu->GetSelectedItemControl(), ControlIn(menu, "Результат поиска"_a));
}

TEST_F(MenuInputTest, AnItemWhoseMenuIsOpenStaysSelectedWhenThePointerLeaves) {
  orv::headless::Click(Centre(MenuBar(), "Программа"_a).X, Centre(MenuBar(), "Программа"_a).Y);
  Run();
  TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
  ASSERT_NE(menu, nullptr);
  MoveTo(Centre(menu, "Результат поиска"_a));
  Wait(400);
  ASSERT_NE(MenuOf("dxBarSubItem3"), nullptr);
  MoveTo(AwayFromMenus());
  Wait(50);
  EXPECT_EQ(menu->GetSelectedItemControl(), ControlIn(menu, "Результат поиска"_a));
  EXPECT_NE(MenuOf("dxBarSubItem3"), nullptr);
}

// Crossing the group gap between "Результат поиска" (its menu open) and "Выход" is over no item:
// the item keeps its selection and its menu stays open until the pointer reaches another item.
TEST_F(MenuInputTest, ThePointerOverAGroupGapKeepsTheOpenSubmenu) {
  orv::headless::Click(Centre(MenuBar(), "Программа"_a).X, Centre(MenuBar(), "Программа"_a).Y);
  Run();
  TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
  ASSERT_NE(menu, nullptr);
  MoveTo(Centre(menu, "Результат поиска"_a));
  Wait(400);
  ASSERT_NE(MenuOf("dxBarSubItem3"), nullptr);
  const TRect upper = ItemScreenRect(menu, "Результат поиска"_a);
  const TRect lower = ItemScreenRect(menu, "Выход"_a);
  ASSERT_GT(lower.Top, upper.Bottom);
  const TPoint gap{CentreOf(upper).X, (upper.Bottom + lower.Top) / 2};
  ASSERT_EQ(menu->GetItemControlAtPos(menu->ScreenToClient(gap)), nullptr);
  MoveTo(gap);
  Wait(50);
  EXPECT_EQ(menu->GetSelectedItemControl(), ControlIn(menu, "Результат поиска"_a));
  EXPECT_NE(MenuOf("dxBarSubItem3"), nullptr);
  MoveTo(Centre(menu, "Выход"_a));
  Wait(400);
  EXPECT_EQ(menu->GetSelectedItemControl(), ControlIn(menu, "Выход"_a));
  EXPECT_EQ(MenuOf("dxBarSubItem3"), nullptr);
}

namespace {

class ToolbarInputTest : public BarFormTest {
 protected:
  ToolbarInputTest() : BarFormTest({100, 100, 420, 200}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->BeginUpdate();
    Toolbar = Manager->AddToolbar(false);
    Toolbar->SetDockingStyle(dsTop);
    Edit = new TdxBarEdit(Form.get());
    Edit->SetParentComponent(Manager);
    Edit->SetCaption("Town");
    Edit->SetWidth(90);
    Toolbar->GetLinks()->AddItem(Edit);
    for (const char* caption : {"Find", "Copy"}) {
      TdxBarButton* button = NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&Log, &TClickLog::Click));
      button->SetHint(AnsiString(caption) + " towns");
      Toolbar->GetLinks()->AddItem(button);
    }
    Toolbar->SetVisible(true);
    Manager->EndUpdate();
    Show();
  }

  TCustomdxBarControl* Window() const { return Toolbar->GetControl(); }
  TdxBarItemControl* ControlAt(Integer index) const { return Toolbar->GetLinks()->GetItem(index)->GetControl(); }
  TPoint CentreOf(const TRect& r) const {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(Window()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  TPoint ItemCentre(Integer index) const { return CentreOf(Toolbar->GetLinks()->GetItem(index)->GetItemRect()); }
  TPoint BelowTheBars() const {
    POINT p{200, 150};
    ClientToScreen(Form->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }

  TdxBar* Toolbar = nullptr;
  TdxBarEdit* Edit = nullptr;
  TClickLog Log;
};

}  // namespace

TEST_F(ToolbarInputTest, LeavingAButtonTakesItsHintAwayShownOrPending) {
  for (const DWORD stay : {500u, 1000u}) {
    SCOPED_TRACE(stay < 1000 ? "left before the hint delay" : "left with the hint shown");
    MoveTo(ItemCentre(1));
    ASSERT_EQ(Window()->GetSelectedItemControl(), ControlAt(1));
    Wait(stay);
    EXPECT_EQ(HintShown(), stay >= 1000);
    MoveTo(BelowTheBars());
    EXPECT_EQ(Window()->GetSelectedItemControl(), nullptr);
    EXPECT_FALSE(HintShown());
    Wait(1000);
    EXPECT_FALSE(HintShown());
    Wait(2000);  // past the quick reshow of a hint just hidden
  }
}

TEST_F(ToolbarInputTest, HoveringOtherItemsWhileTypingInAnEditKeepsTheEditing) {
  Edit->SetText("Moscow");
  auto* control = dynamic_cast<TdxBarEditControl*>(ControlAt(0));
  ASSERT_NE(control, nullptr);
  const TPoint editArea = CentreOf(control->GetPartRect(0));
  MoveTo(editArea);
  Press();
  Release();
  HWND edit = control->GetWindowHandle();
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(GetFocus(), edit);
  orv::headless::TypeText("Omsk");
  Run();
  for (Integer index : {1, 2, 1}) {
    MoveTo(ItemCentre(index));
    Wait(50);
  }
  MoveTo(BelowTheBars());
  Wait(50);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_TRUE(control->GetFocused());
  EXPECT_EQ(Window()->GetSelectedItemControl(), control);
  EXPECT_TRUE(IsWindowVisible(edit));
  EXPECT_TRUE(Log.Clicks.empty());
  orv::headless::KeyDown(VK_RETURN);
  orv::headless::KeyUp(VK_RETURN);
  Run();
  EXPECT_EQ(Edit->GetText(), "Omsk");
}
