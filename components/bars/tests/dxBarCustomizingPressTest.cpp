// Presses on the links of a toolbar while the bars are customized: the window takes the keyboard
// with the pressed link, a right press leaves the pressed control inactive and selects its link
// for the link menu, and a link of another manager's item is left alone.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// A toolbar with an edit, a sub item holding one button, two buttons and a button of another
// manager.
class BarCustomizingPressTest : public BarFormTest {
 protected:
  BarCustomizingPressTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    // Under one update, so the toolbar is sized for all its links.
    Manager->BeginUpdate();
    Bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
    Links = Bar->GetLinks();
    Edit = new TdxBarEdit(Form.get());
    Edit->SetParentComponent(Manager);
    Edit->SetCaption("Find");
    Edit->SetWidth(60);
    Links->AddItem(Edit)->SetIndex(0);
    Sub = new TdxBarSubItem(Form.get());
    Sub->SetParentComponent(Manager);
    Sub->SetCaption("More");
    Sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Inside"));
    Links->AddItem(Sub)->SetIndex(1);
    // Last, a link of an item of another form's manager.
    Other.reset(new TForm(nullptr));
    Links->AddItem(NewTestButton(new TdxBarManager(Other.get()), Other.get(), "Foreign"));
    Manager->EndUpdate();
    Show();
  }
  void TearDown() override {
    if (TdxBarSubMenuControl* menu = GetBarDesignController()->GetCustomizingMenu()) menu->HideControl();
    if (Manager) {
      Manager->SetCustomizingMode(false);
      if (Manager->GetDesigner() == &Designer) Manager->SetDesigner(nullptr);
      SetDesigning(false);
    }
    Run();
    // The other manager's item goes with its form, before the toolbar that shows it.
    Other.reset();
    BarFormTest::TearDown();
  }

  void SetDesigning(Boolean on) {
    for (Integer i = 0; i < Form->GetComponentCount(); ++i)
      if (on)
        IncludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
      else
        ExcludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
  }
  // Customizing, while designing with the test designer when asked; the customization form
  // moved off the toolbar.
  void StartCustomizing(Boolean designing = false) {
    if (designing) {
      SetDesigning(true);
      Manager->SetDesigner(&Designer);
    }
    Manager->SetCustomizingMode(true);
    Run();
    if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm()) {
      form->SetBounds(560, 300, form->GetWidth(), form->GetHeight());
      Run();
    }
  }
  TCustomdxBarControl* Window() const { return Bar->GetControl(); }
  TPoint LinkCentre(Integer index) const {
    const TRect r = Links->GetItem(index)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(Window()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  // Presses a link with a button (0 left, 1 right) and lets go unless told to hold the button
  // down. With Shift held, a link menu the press opened is closed before Shift is let go (the
  // open menu would take the key).
  void PressLink(Integer index, Integer button, Boolean shift = false, Boolean release = true) {
    PressAt(LinkCentre(index), button, shift, release);
  }
  void PressAt(const TPoint& p, Integer button, Boolean shift = false, Boolean release = true) {
    orv::headless::MouseMove(p.X, p.Y);
    if (shift) orv::headless::KeyDown(VK_SHIFT);
    orv::headless::MouseDown(button);
    Run();
    if (release) {
      orv::headless::MouseUp(button);
      Run();
    }
    if (shift) {
      CloseLinkMenu();
      orv::headless::KeyUp(VK_SHIFT);
      Run();
    }
  }
  void CloseLinkMenu() {
    if (TdxBarSubMenuControl* menu = GetBarDesignController()->GetCustomizingMenu()) menu->HideControl();
    Run();
  }
  Boolean SubMenuOpen() const {
    TCustomdxBarControl* menu = Sub->GetItemLinks()->GetBarControl();
    return menu && menu->HandleAllocated() && IsWindowVisible(menu->GetHandle());
  }

  TSelectionTestDesigner Designer;
  TdxBar* Bar = nullptr;
  TdxBarItemLinks* Links = nullptr;
  TdxBarEdit* Edit = nullptr;
  TdxBarSubItem* Sub = nullptr;
  std::unique_ptr<TForm, orv::FreeDeleter> Other;
};

TEST_F(BarCustomizingPressTest, ALeftPressActivatesTheWindowWithThePressedLink) {
  StartCustomizing();
  ASSERT_FALSE(Window()->IsActive());
  PressLink(2, 0);
  EXPECT_TRUE(Window()->IsActive());
  EXPECT_EQ(Window()->GetSelectedLink(), Links->GetItem(2));
  EXPECT_EQ(Manager->GetSelectedItem(), Links->GetItem(2)->GetControl());
}

// The window leaving its active state only stops showing its link as selected: the link stays
// the manager's selection, which the customization form follows.
TEST_F(BarCustomizingPressTest, ClosingTheWindowKeepsTheManagersSelection) {
  StartCustomizing();
  ASSERT_NE(GetActiveCustomizationForm(), nullptr);
  PressLink(2, 0);
  TdxBarItemControl* control = Links->GetItem(2)->GetControl();
  ASSERT_TRUE(Window()->IsActive());
  ASSERT_EQ(Manager->GetSelectedItem(), control);
  Window()->Close();
  Run();
  EXPECT_FALSE(Window()->IsActive());
  EXPECT_EQ(Window()->GetSelectedLink(), nullptr);
  EXPECT_EQ(Manager->GetSelectedItem(), control);
  // Another link pressed takes the selection as before.
  PressLink(3, 0);
  EXPECT_EQ(Window()->GetSelectedLink(), Links->GetItem(3));
  EXPECT_EQ(Manager->GetSelectedItem(), Links->GetItem(3)->GetControl());
}

// Of an item standing twice on the bar, the selected link is the one the manager holds as
// selected, also after the window stopped showing it as selected.
TEST_F(BarCustomizingPressTest, AnItemsSelectedLinkIsTheManagersSelectionAmongItsLinks) {
  TdxBarItem* item = Links->GetItem(2)->GetItem();
  TdxBarItemLink* second = Links->AddItem(item);
  Run();
  StartCustomizing();
  PressLink(second->GetIndex(), 0);
  ASSERT_EQ(Manager->GetSelectedItem(), second->GetControl());
  EXPECT_EQ(item->GetSelectedLink(), second);
  Window()->Close();
  Run();
  ASSERT_EQ(Window()->GetSelectedLink(), nullptr);
  ASSERT_EQ(Manager->GetSelectedItem(), second->GetControl());
  EXPECT_EQ(item->GetSelectedLink(), second);
  // Another item selected: the item's own first link.
  PressLink(3, 0);
  EXPECT_EQ(item->GetSelectedLink(), Links->GetItem(2));
}

// Outside customizing a window that could not be activated now (the program is in the
// background and the window disabled) is not deactivated either.
TEST_F(BarCustomizingPressTest, AWindowThatCannotBeActivatedStaysActiveWhenClosed) {
  TdxBarItemControl* control = Links->GetItem(2)->GetControl();
  Window()->ActivateWithItem(control);
  Run();
  ASSERT_TRUE(Window()->IsActive());
  EnableWindow(Window()->GetHandle(), false);
  orv::headless::SetAppActive(false);
  Run();
  Window()->Close();
  const Boolean stayed = Window()->IsActive();
  EnableWindow(Window()->GetHandle(), true);
  orv::headless::SetAppActive(true);
  Run();
  EXPECT_TRUE(stayed);
  // Once it could be activated again it closes as usual.
  Window()->Close();
  Run();
  EXPECT_FALSE(Window()->IsActive());
}

// The left press toggles the pressed control; a right press on it afterwards leaves it inactive
// (the edit stops, the sub item's menu closes), keeps its link selected and opens the link menu.
TEST_F(BarCustomizingPressTest, ARightPressOnTheActiveControlDeactivatesItAndKeepsItSelected) {
  StartCustomizing();
  for (const Integer index : {0, 1}) {
    SCOPED_TRACE(index);
    PressLink(index, 0);
    TdxBarItemControl* control = Links->GetItem(index)->GetControl();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->IsActive());
    EXPECT_EQ(SubMenuOpen(), index == 1);
    PressLink(index, 1);
    ASSERT_EQ(Links->GetItem(index)->GetControl(), control);
    EXPECT_FALSE(control->IsActive());
    EXPECT_FALSE(SubMenuOpen());
    EXPECT_EQ(Window()->GetSelectedLink(), Links->GetItem(index));
    EXPECT_EQ(Manager->GetSelectedItem(), control);
    EXPECT_NE(GetBarDesignController()->GetCustomizingMenu(), nullptr);
    EXPECT_EQ(GetBarDesignController()->GetCustomizingLink(), Links->GetItem(index));
    CloseLinkMenu();
  }
}

// In the designer a disabled sub item still opens its menu when pressed, so that its links can be
// edited; customized at run time, or when it is an editor's own internal sub item, it stays closed.
TEST_F(BarCustomizingPressTest, ADisabledSubItemOpensWhenPressedOnlyInTheDesigner) {
  Sub->SetEnabled(false);
  StartCustomizing();
  PressLink(1, 0);
  EXPECT_FALSE(SubMenuOpen());
  Manager->SetCustomizingMode(false);
  Run();
  StartCustomizing(true);
  PressLink(1, 0);
  EXPECT_TRUE(SubMenuOpen());
  PressLink(2, 0);
  ASSERT_FALSE(SubMenuOpen());
  Sub->SetInternal(true);
  PressLink(1, 0);
  EXPECT_FALSE(SubMenuOpen());
  Sub->SetInternal(false);
}

// In the designer a double click on a command hands it to the designer to edit; on a sub item it
// is a second press, which leaves the item to its menu.
TEST_F(BarCustomizingPressTest, InTheDesignerADoubleClickEditsACommandButNotASubItem) {
  // A look that knows double clicks (the classic one takes them as two presses).
  Manager->SetStyle(bmsFlat);
  SetDesigning(true);
  Manager->SetDesigner(&Designer);
  Run();
  for (const Integer index : {1, 2}) {
    SCOPED_TRACE(index);
    const TPoint p = LinkCentre(index);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::DoubleClick(p.X, p.Y);
    Run();
    if (TCustomdxBarControl* menu = Sub->GetItemLinks()->GetBarControl()) menu->HideControl();
    Run();
  }
  ASSERT_EQ(Designer.Edited.size(), 1u);
  EXPECT_EQ(Designer.Edited[0], Links->GetItem(2)->GetItem());
}

// The designer is told to add the pressed link to the selection (0) only when it is selected
// already and no selected item has several links; else it becomes the only one (2). Shift does
// not count for the right button.
TEST_F(BarCustomizingPressTest, TheSelectionOperationOfARightPress) {
  struct TCase {
    const char* Name;
    Boolean LinkedTwice;     // the pressed link's item has a second link on the toolbar
    Integer SelectedBefore;  // the link a left press selected first
    Boolean Shift;
    Integer Operation;
  };
  const TCase cases[] = {
      {"selected", false, 3, false, 0},
      {"selected, linked twice", true, 3, false, 2},
      {"another selected", false, 2, false, 2},
      {"another selected, Shift", false, 2, true, 2},
  };
  StartCustomizing(true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBarItem* pressed = Links->GetItem(3)->GetItem();
    if (c.LinkedTwice) Links->AddItem(pressed);
    Run();
    PressLink(c.SelectedBefore, 0);
    ASSERT_EQ(Designer.Selection, (std::vector<TPersistent*>{Links->GetItem(c.SelectedBefore)->GetItem()}));
    Designer.Operations.clear();
    PressLink(3, 1, c.Shift);
    EXPECT_EQ(Designer.Operations, (std::vector<Integer>{c.Operation}));
    EXPECT_EQ(Window()->GetSelectedLink(), Links->GetItem(3));
    CloseLinkMenu();
    if (c.LinkedTwice) Links->Delete(Links->GetCount() - 1);
  }
  // A left press with Shift on a link not selected adds it, unlike the right press.
  PressLink(2, 0);
  Designer.Operations.clear();
  PressLink(3, 0, true);
  EXPECT_EQ(Designer.Operations, (std::vector<Integer>{0}));
}

// A link of another manager's item may not be customized here: a press on it selects nothing,
// starts no drag, opens no menu and leaves the window inactive.
TEST_F(BarCustomizingPressTest, APressOnALinkOfAnotherManagersItemChangesNothing) {
  const Integer foreign = 4;
  ASSERT_NE(Links->GetItem(foreign)->GetControl(), nullptr);
  EXPECT_FALSE(Links->GetItem(foreign)->GetControl()->IsCustomizable());
  EXPECT_TRUE(Links->GetItem(2)->GetControl()->IsCustomizable());
  StartCustomizing(true);
  for (const Integer button : {0, 1}) {
    SCOPED_TRACE(button);
    PressLink(foreign, button, false, false);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(ContinuePendingItemDrag(Window(), Window()->ScreenToClient(LinkCentre(foreign))));
    orv::headless::MouseUp(button);
    Run();
    EXPECT_EQ(Window()->GetSelectedLink(), nullptr);
    EXPECT_FALSE(Window()->IsActive());
    EXPECT_EQ(Manager->GetSelectedItem(), nullptr);
    EXPECT_TRUE(Designer.Operations.empty());
    EXPECT_EQ(GetBarDesignController()->GetCustomizingMenu(), nullptr);
  }
  // A customizable link beside it is pressed as usual: held, it waits for the drag.
  PressLink(2, 0, false, false);
  EXPECT_EQ(GetCapture(), Window()->GetHandle());
  EXPECT_TRUE(ContinuePendingItemDrag(Window(), Window()->ScreenToClient(LinkCentre(2))));
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Window()->GetSelectedLink(), Links->GetItem(2));
}

// A press beside the links selects the toolbar's bar: alone with the left button, added or taken
// out with Shift, kept by the right button, which clears the window's selection and opens no link
// menu; nothing waits for a drag.
TEST_F(BarCustomizingPressTest, APressBesideTheLinksSelectsTheBar) {
  // Across the whole row: room beside the links.
  Bar->SetWholeRow(true);
  Run();
  StartCustomizing(true);
  ASSERT_GT(Window()->GetClientWidth() - Links->GetItem(4)->GetItemRect().Right, 20);
  POINT beside{Window()->GetClientWidth() - 8, Window()->GetClientHeight() / 2};
  ClientToScreen(Window()->GetHandle(), &beside);
  const TPoint at{beside.X, beside.Y};
  const auto press = [&](Integer button, Boolean shift) {
    Designer.Operations.clear();
    PressAt(at, button, shift, false);
    EXPECT_EQ(GetCapture(), nullptr);
    orv::headless::MouseUp(button);
    Run();
    return Designer.Operations;
  };
  TdxBarItem* tools1 = Links->GetItem(2)->GetItem();
  EXPECT_EQ(press(0, false), (std::vector<Integer>{2}));
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Bar}));
  PressLink(2, 0);
  EXPECT_EQ(press(0, true), (std::vector<Integer>{0}));
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{tools1, Bar}));
  EXPECT_EQ(Window()->GetSelectedLink(), Links->GetItem(2));
  EXPECT_EQ(press(0, true), (std::vector<Integer>{1}));
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{tools1}));
  EXPECT_EQ(press(1, false), (std::vector<Integer>{2}));
  EXPECT_EQ(press(1, false), (std::vector<Integer>{0}));
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Bar}));
  EXPECT_EQ(Window()->GetSelectedLink(), nullptr);
  EXPECT_EQ(GetBarDesignController()->GetCustomizingMenu(), nullptr);
}

// On a toolbar that may not be customized a press on a link finds no link: it selects the bar
// (alone with the left button, kept with the right one), leaves the link unselected and the
// window inactive, waits for no drag and opens no link menu.
TEST_F(BarCustomizingPressTest, APressOnABarThatMayNotBeCustomizedSelectsTheBar) {
  // At run time (while designing every bar may be customized), the selection seen by the test's
  // designer instead of the form's.
  StartCustomizing();
  Manager->SetDesigner(&Designer);
  Bar->SetAllowCustomizing(false);
  for (const Integer button : {0, 1}) {
    SCOPED_TRACE(button);
    Designer.Operations.clear();
    PressLink(2, button, false, false);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(ContinuePendingItemDrag(Window(), Window()->ScreenToClient(LinkCentre(2))));
    orv::headless::MouseUp(button);
    Run();
    EXPECT_EQ(Designer.Operations, (std::vector<Integer>{button == 0 ? 2 : 0}));
    EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Bar}));
    EXPECT_EQ(Window()->GetSelectedLink(), nullptr);
    EXPECT_FALSE(Window()->IsActive());
    EXPECT_EQ(Manager->GetSelectedItem(), nullptr);
    EXPECT_EQ(GetBarDesignController()->GetCustomizingMenu(), nullptr);
  }
  Bar->SetAllowCustomizing(true);
}

// While customizing the hit test finds the link under a point of a window whose links may be
// changed, and nothing on a bar that may not be customized.
TEST_F(BarCustomizingPressTest, TheHitTestFindsLinksWhileCustomizing) {
  StartCustomizing();
  const TPoint p = Window()->ScreenToClient(LinkCentre(2));
  EXPECT_EQ(Window()->GetItemControlAtPos(p), Links->GetItem(2)->GetControl());
  Bar->SetAllowCustomizing(false);
  EXPECT_EQ(Window()->GetItemControlAtPos(p), nullptr);
  Bar->SetAllowCustomizing(true);
  Manager->SetCustomizingMode(false);
  Run();
  EXPECT_EQ(Window()->GetItemControlAtPos(p), Links->GetItem(2)->GetControl());
}

// A link selected in the window while customizing, by keys or by the program, is the manager's
// selected item too.
TEST_F(BarCustomizingPressTest, ASelectionWhileCustomizingTellsTheManager) {
  StartCustomizing();
  PressLink(2, 0);
  ASSERT_EQ(Manager->GetSelectedItem(), Links->GetItem(2)->GetControl());
  Window()->SetSelectedItemControl(Links->GetItem(3)->GetControl());
  EXPECT_EQ(Manager->GetSelectedItem(), Links->GetItem(3)->GetControl());
  Window()->SetSelectedItemControl(nullptr);
  EXPECT_EQ(Manager->GetSelectedItem(), nullptr);
}

// While customizing one link of all the bars is selected: a link selected on another toolbar
// takes the selection from the first one, whose selected sub item closes its menu; a link selected
// in that menu takes it while the menu stays open and its sub item selected; clearing the
// manager's selection clears the window's; and the link menu lets its selection go too.
TEST_F(BarCustomizingPressTest, AnotherWindowTakingTheSelectionClearsTheFirstOnesSelection) {
  TdxBar* second = AddTestToolbar(Manager, Form.get(), "Second", dsBottom, 2);
  Run();
  TCustomdxBarControl* other = second->GetControl();
  ASSERT_NE(other, nullptr);
  TdxBarItemLinks* otherLinks = second->GetItemLinks();
  StartCustomizing();
  TdxBarItemControl* sub = Links->GetItem(1)->GetControl();
  const auto openSub = [&] {
    Window()->SetSelectedItemControl(sub);
    sub->ControlActivate(true, true);
    Run();
  };
  // The sub item selected with its menu open, then a link of the other toolbar.
  openSub();
  ASSERT_TRUE(SubMenuOpen());
  ASSERT_EQ(Manager->GetSelectedItem(), sub);
  other->SetSelectedItemControl(otherLinks->GetItem(0)->GetControl());
  Run();
  EXPECT_EQ(Manager->GetSelectedItem(), otherLinks->GetItem(0)->GetControl());
  EXPECT_EQ(Window()->GetSelectedLink(), nullptr);
  EXPECT_FALSE(sub->IsActive());
  EXPECT_FALSE(SubMenuOpen());
  // The sub item again, then the link in its menu: the menu stays open with its link selected.
  openSub();
  ASSERT_TRUE(SubMenuOpen());
  EXPECT_EQ(other->GetSelectedLink(), nullptr);
  TCustomdxBarControl* menu = Sub->GetItemLinks()->GetBarControl();
  TdxBarItemControl* inside = Sub->GetItemLinks()->GetItem(0)->GetControl();
  ASSERT_NE(inside, nullptr);
  menu->SetSelectedItemControl(inside);
  Run();
  EXPECT_TRUE(SubMenuOpen());
  EXPECT_TRUE(sub->IsActive());
  EXPECT_EQ(Manager->GetSelectedItem(), inside);
  EXPECT_EQ(menu->GetSelectedLink(), Sub->GetItemLinks()->GetItem(0));
  EXPECT_EQ(Window()->GetSelectedLink(), Links->GetItem(1));
  sub->ControlInactivate(true);
  Run();
  ASSERT_FALSE(SubMenuOpen());
  // Nothing selected any more.
  Window()->SetSelectedItemControl(Links->GetItem(2)->GetControl());
  ASSERT_EQ(Manager->GetSelectedItem(), Links->GetItem(2)->GetControl());
  Manager->SetSelectedItem(nullptr);
  EXPECT_EQ(Window()->GetSelectedLink(), nullptr);
  EXPECT_EQ(Manager->GetSelectedItem(), nullptr);
  // The link menu's selected entry; the link is selected first, as the right-click that opens
  // the menu selects it (the toolbar added above is the last selected object until then).
  GetBarDesignController()->SelectSelectableItem(Links->GetItem(3), 2);
  GetBarDesignController()->ShowLinkMenu(Window(), Links->GetItem(3));
  Run();
  TdxBarSubMenuControl* linkMenu = GetBarDesignController()->GetCustomizingMenu();
  ASSERT_NE(linkMenu, nullptr);
  TdxBarItemControl* entry = linkMenu->GetItemLinks()->GetItem(0)->GetControl();
  ASSERT_NE(entry, nullptr);
  linkMenu->SetSelectedItemControl(entry);
  Manager->StoreSelectedItem(entry);
  other->SetSelectedItemControl(otherLinks->GetItem(1)->GetControl());
  EXPECT_EQ(linkMenu->GetSelectedLink(), nullptr);
  EXPECT_EQ(GetBarDesignController()->GetCustomizingMenu(), linkMenu);
  EXPECT_EQ(Manager->GetSelectedItem(), otherLinks->GetItem(1)->GetControl());
  CloseLinkMenu();
}

}  // namespace
