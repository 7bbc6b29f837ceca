// The customizing selection of bars, items and links: clicks select links and the design
// controller follows the last selected one; Delete removes the selection (at run time only the
// last selected link, while designing the selected objects with the several-links question),
// and what follows the deleted objects becomes the selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarStrs.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarDesignSelectionTest : public BarFormTest {
 protected:
  BarDesignSelectionTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Bar = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 3);
    Links = Bar->GetLinks();
    Show();
  }
  void TearDown() override {
    if (TdxBarSubMenuControl* menu = GetBarDesignController()->GetCustomizingMenu()) menu->HideControl();
    if (Manager) {
      if (Manager->GetDesigner() == &Designer) Manager->SetDesigner(nullptr);
      SetDesigning(false);
      Manager->SetCustomizingMode(false);
    }
    orv::SetMessageBoxHandler(nullptr);
    Run();
    BarFormTest::TearDown();
  }
  // The form and its components as a designer edits them, with the test designer's selection.
  void Design() {
    SetDesigning(true);
    Manager->SetDesigner(&Designer);
    Run();
  }
  void SetDesigning(Boolean on) {
    for (Integer i = 0; i < Form->GetComponentCount(); ++i)
      if (on)
        IncludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
      else
        ExcludeComponentState(Form->GetComponent(i), TComponentState{csDesigning});
  }
  void PressLink(Integer index, Integer button = 0, Boolean shift = false) {
    const TRect r = Links->GetItem(index)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(Bar->GetControl()->GetHandle(), &p);
    if (shift) orv::headless::KeyDown(VK_SHIFT);
    orv::headless::Click(p.X, p.Y, button);
    if (shift) orv::headless::KeyUp(VK_SHIFT);
    Run();
  }
  // What a click on a link does while designing: the link is selected with the operation, and
  // its bar window selects its control.
  void Select(Integer index, Integer operation) {
    Run();
    TdxBarItemLink* link = Links->GetItem(index);
    ASSERT_NE(Bar->GetControl(), nullptr);
    ASSERT_NE(link->GetControl(), nullptr);
    Bar->GetControl()->SetSelectedItemControl(link->GetControl());
    GetBarDesignController()->SelectSelectableItem(link, operation);
  }
  std::string Captions() {
    std::string text;
    for (Integer i = 0; i < Links->GetCount(); ++i) text += Links->GetItem(i)->GetItem()->GetCaption() + ";";
    return text;
  }
  // Answers each message box with `answer` and counts them.
  void AnswerMessageBoxes(Integer answer) {
    orv::SetMessageBoxHandler([this, answer](HWND, const AnsiString&, const AnsiString&, UINT) {
      ++MessageBoxes;
      return answer;
    });
  }

  // Customizing mode at run time, with the customization form moved off the toolbar.
  void StartCustomizing() {
    Manager->SetCustomizingMode(true);
    Run();
    if (TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm()) {
      form->SetBounds(560, 300, form->GetWidth(), form->GetHeight());
      Run();
    }
  }

  // The menu of the sub item at a link of the toolbar, opened as by its click.
  void OpenSubMenu(Integer index) {
    Run();
    auto* control = dynamic_cast<TdxBarSubItemControl*>(Links->GetItem(index)->GetControl());
    ASSERT_NE(control, nullptr);
    Bar->GetControl()->SetSelectedItemControl(control);
    control->OpenDropDown(true);
    Run();
  }
  // The link menu of a link of a window, opened while designing.
  TdxBarItemLinks* OpenLinkMenu(TCustomdxBarControl* window, TdxBarItemLink* link) {
    GetBarDesignController()->ShowLinkMenu(window, link);
    Run();
    TdxBarSubMenuControl* menu = GetBarDesignController()->GetCustomizingMenu();
    return menu ? menu->GetItemLinks() : nullptr;
  }
  static std::string EntryCaptions(TdxBarItemLinks* entries) {
    std::string captions;
    for (Integer i = 0; entries && i < entries->GetCount(); ++i)
      captions += entries->GetItem(i)->GetItem()->GetCaption() + ";";
    return captions;
  }
  static TdxBarItem* FindEntry(TdxBarItemLinks* entries, const AnsiString& caption) {
    for (Integer i = 0; entries && i < entries->GetCount(); ++i)
      if (entries->GetItem(i)->GetItem()->GetCaption() == caption) return entries->GetItem(i)->GetItem();
    return nullptr;
  }
  static void ClickEntry(TdxBarItem* entry) {
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->GetOnClick());
    entry->GetOnClick()(entry);
  }

  TSelectionTestDesigner Designer;
  TdxBar* Bar = nullptr;
  TdxBarItemLinks* Links = nullptr;
  Integer MessageBoxes = 0;
};

TEST_F(BarDesignSelectionTest, AtRunTimeDeleteRemovesOnlyTheLastSelectedLinkWithoutAsking) {
  TdxBarDesignController* controller = GetBarDesignController();
  StartCustomizing();
  TdxBarItem* second = Links->GetItem(1)->GetItem();
  // The second button is linked twice: its links are no reason to ask at run time.
  Bar->GetLinks()->AddItem(second);
  Run();
  PressLink(1);
  ASSERT_EQ(controller->GetLastSelectedItem(), static_cast<IdxBarSelectableItem*>(Links->GetItem(1)));
  EXPECT_TRUE(Links->GetItem(1)->IsInSelection());
  AnswerMessageBoxes(IDNO);
  const Integer commands = Manager->GetItemCount();
  // Nothing was taken for a design-time deletion.
  EXPECT_FALSE(controller->DeleteSelectedObjects(false, false));
  EXPECT_EQ(MessageBoxes, 0);
  EXPECT_EQ(Captions(), "Tools1;Tools3;Tools2;");
  EXPECT_EQ(Manager->GetItemCount(), commands);
  // The freed link is no longer the last selected item, and another Delete deletes nothing.
  EXPECT_EQ(controller->GetLastSelectedItem(), nullptr);
  EXPECT_FALSE(controller->DeleteSelectedObjects(false, false));
  EXPECT_EQ(Links->GetCount(), 3);
}

// At run time the last selected link goes when its item leaves the selection (a command chosen
// in the form's list): it would otherwise still draw as the selection's default. A link whose
// item stays selected is kept while the application is active, and forgotten on the item's next
// selection notice once the application has been left.
TEST_F(BarDesignSelectionTest, AtRunTimeTheLastSelectedLinkFollowsItsItemsSelection) {
  TdxBarDesignController* controller = GetBarDesignController();
  StartCustomizing();
  PressLink(0);
  TdxBarItemLink* first = Links->GetItem(0);
  ASSERT_EQ(controller->GetLastSelectedItem(), static_cast<IdxBarSelectableItem*>(first));
  ASSERT_NE(GetActiveWindow(), nullptr);
  EXPECT_TRUE(controller->ShouldSelectDefault(first));
  Manager->ChangeSelection(Links->GetItem(1)->GetItem(), 2);
  Run();
  EXPECT_FALSE(first->IsInSelection());
  EXPECT_EQ(controller->GetLastSelectedItem(), nullptr);
  EXPECT_FALSE(controller->ShouldSelectDefault(first));
  PressLink(2);
  TdxBarItemLink* third = Links->GetItem(2);
  ASSERT_EQ(controller->GetLastSelectedItem(), static_cast<IdxBarSelectableItem*>(third));
  third->GetItem()->SelectionChanged();
  EXPECT_EQ(controller->GetLastSelectedItem(), static_cast<IdxBarSelectableItem*>(third));
  orv::headless::SetAppActive(false);
  Run();
  third->GetItem()->SelectionChanged();
  EXPECT_EQ(controller->GetLastSelectedItem(), nullptr);
  orv::headless::SetAppActive(true);
  Run();
}

TEST_F(BarDesignSelectionTest, TheDeleteKeyDeletesTheSelectedLinkOnlyWhileCustomizing) {
  TdxBarDesignController* controller = GetBarDesignController();
  StartCustomizing();
  PressLink(0);
  ASSERT_NE(controller->GetLastSelectedItem(), nullptr);
  // Only while the manager's form has the focus, which it cannot take while it waits for the
  // customization form: the key stays the customization form's (which asks about its toolbar).
  SetFocus(Form->GetHandle());
  EXPECT_NE(GetFocus(), Form->GetHandle());
  orv::SetMessageBoxHandler([](HWND, const AnsiString&, const AnsiString&, UINT) { return IDCANCEL; });
  orv::headless::PressKey(VK_DELETE);
  Run();
  orv::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(Captions(), "Tools1;Tools2;Tools3;");
  // Asked without the focus requirement, the controller deletes it.
  EXPECT_FALSE(controller->DeleteSelectedObjects(false, false));
  EXPECT_EQ(Captions(), "Tools2;Tools3;");
  PressLink(0);
  ASSERT_NE(controller->GetLastSelectedItem(), nullptr);
  // Once customizing has ended the key is the form's again: a link that was selected stays.
  Manager->SetCustomizingMode(false);
  Run();
  SetFocus(Form->GetHandle());
  orv::headless::PressKey(VK_DELETE);
  Run();
  EXPECT_EQ(Captions(), "Tools2;Tools3;");
}

TEST_F(BarDesignSelectionTest, AfterSwitchingToAnotherProgramTheLinkSelectedWhileCustomizingIsNoLongerDeleted) {
  TdxBarDesignController* controller = GetBarDesignController();
  StartCustomizing();
  PressLink(1);
  ASSERT_EQ(controller->GetLastSelectedItem(), static_cast<IdxBarSelectableItem*>(Links->GetItem(1)));
  ASSERT_TRUE(controller->ShouldSelectDefault(Links->GetItem(1)));
  orv::headless::SetAppActive(false);
  Run();
  orv::headless::SetAppActive(true);
  Run();
  // Back in the program: the link is no longer the one a Delete removes.
  EXPECT_EQ(controller->GetLastSelectedItem(), nullptr);
  EXPECT_FALSE(controller->ShouldSelectDefault(Links->GetItem(1)));
  EXPECT_FALSE(controller->DeleteSelectedObjects(false, false));
  EXPECT_EQ(Captions(), "Tools1;Tools2;Tools3;");
}

TEST_F(BarDesignSelectionTest, SelectingLinksAndTakingTheLastSelectedOneOut) {
  Design();
  TdxBarDesignController* controller = GetBarDesignController();
  Select(0, 2);
  TdxBarItemLink* first = Links->GetItem(0);
  // A link is selected through its item.
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{first->GetItem()}));
  EXPECT_TRUE(first->IsInSelection());
  EXPECT_TRUE(controller->IsLastSelected(first));
  EXPECT_TRUE(controller->ShouldSelectDefault(first));
  // Added: the second one is the last selected.
  Select(1, 0);
  EXPECT_EQ(Designer.Selection.size(), 2u);
  EXPECT_TRUE(controller->IsLastSelected(Links->GetItem(1)));
  EXPECT_FALSE(controller->HasSingleSelection(Manager));
  EXPECT_FALSE(controller->ShouldSelectDefault(first));
  // Taken out: it was the last selected, so none is.
  Select(1, 1);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{first->GetItem()}));
  EXPECT_EQ(controller->GetLastSelectedItem(), nullptr);
  // Made the only one.
  Select(0, 0);
  Select(2, 2);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Links->GetItem(2)->GetItem()}));
}

// A button selected on its toolbar while designing is selected as its item; Escape then selects
// the toolbar the button stands on, and the button is no longer drawn as selected.
TEST_F(BarDesignSelectionTest, EscapeSelectsTheToolbarOfTheSelectedButton) {
  Design();
  Select(1, 2);
  ASSERT_EQ(Designer.Selection, (std::vector<TPersistent*>{Links->GetItem(1)->GetItem()}));
  SetFocus(Form->GetHandle());
  ASSERT_EQ(GetFocus(), Form->GetHandle());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Bar}));
  EXPECT_EQ(Bar->GetControl()->GetSelectedItemControl(), nullptr);
  // Escape on the toolbar itself leaves the selection as it is.
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Bar}));
}

// A toolbar selected while designing, alone, is framed doubly in the window-text colour around its
// client area.
TEST_F(BarDesignSelectionTest, ASelectedToolbarIsFramedWhileDesigning) {
  Design();
  auto* window = dynamic_cast<TdxBarControl*>(Bar->GetControl());
  ASSERT_NE(window, nullptr);
  // The pixels of the window-text colour down the client area's first two columns.
  auto framed = [&] {
    RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    Run();
    TRect borders;
    window->GetBorders(borders);
    const orv::TSurface s = orv::headless::CaptureWindow(window->GetHandle());
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF;
    std::vector<Integer> counts{0, 0};
    for (Integer column = 0; column < 2; ++column)
      for (Integer y = 0; y < window->GetClientHeight(); ++y)
        counts[size_t(column)] +=
            (orv::PixelToColor(s.Pixel(borders.Left + column, borders.Top + y)) & 0xFFFFFF) == text;
    return counts;
  };
  const Integer height = window->GetClientHeight();
  Select(1, 2);
  ASSERT_EQ(Designer.Selection, (std::vector<TPersistent*>{Links->GetItem(1)->GetItem()}));
  EXPECT_LT(framed()[0], height);
  // Escape selects the toolbar itself.
  SetFocus(Form->GetHandle());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_EQ(Designer.Selection, (std::vector<TPersistent*>{Bar}));
  EXPECT_EQ(framed(), (std::vector<Integer>{height, height}));
}

TEST_F(BarDesignSelectionTest, ADeletedLinkHandsTheSelectionToTheNextLink) {
  Design();
  TdxBarDesignController* controller = GetBarDesignController();
  Select(1, 2);
  ASSERT_TRUE(controller->HasDeletableSelection());
  EXPECT_TRUE(controller->DeleteSelectedObjects(false, false));
  // The item stays a command: only its link went.
  EXPECT_EQ(Captions(), "Tools1;Tools3;");
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Links->GetItem(1)->GetItem()}));
}

// A menu too long for the screen shows only its first entries; deleting the last entry it shows
// selects the entry after it, not the first entry of the menu.
TEST_F(BarDesignSelectionTest, ALinkDeletedAtTheBottomOfALongMenuHandsTheSelectionToTheEntryAfterIt) {
  auto* menuItem = new TdxBarSubItem(Form.get());
  menuItem->SetParentComponent(Manager);
  menuItem->SetCaption("Menu");
  const Integer entries = 80;
  for (Integer i = 0; i < entries; ++i)
    menuItem->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Entry" + IntToStr(i)));
  Links->AddItem(menuItem);
  Design();
  OpenSubMenu(3);
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(Links->GetItem(3)->GetControl());
  ASSERT_NE(opener, nullptr);
  TdxBarSubMenuControl* menu = opener->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  const Integer shown = menu->GetViewInfoCount();
  ASSERT_GT(shown, 1);
  ASSERT_LT(shown, entries) << "the menu shows only part of its entries";
  TdxBarItemLink* last = menu->GetViewInfoControl(shown - 1)->GetItemLink();
  TdxBarItem* after = menuItem->GetItemLinks()->GetItem(last->GetIndex() + 1)->GetItem();
  menu->SetSelectedItemControl(last->GetControl());
  TdxBarDesignController* controller = GetBarDesignController();
  controller->SelectSelectableItem(last, 2);
  EXPECT_TRUE(controller->DeleteSelectedObjects(false, false));
  EXPECT_EQ(menuItem->GetItemLinks()->GetCount(), entries - 1);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{after}));
}

TEST_F(BarDesignSelectionTest, AnItemWithSeveralLinksIsDeletedOnlyWhenTheUserAgrees) {
  Design();
  TdxBarDesignController* controller = GetBarDesignController();
  TdxBarItem* second = Links->GetItem(1)->GetItem();
  second->SetName("Second");
  Links->AddItem(second);
  Run();
  Select(1, 2);
  AnswerMessageBoxes(IDNO);
  // Declined: the selection was taken, but nothing goes.
  EXPECT_TRUE(controller->DeleteSelectedObjects(false, false));
  EXPECT_EQ(MessageBoxes, 1);
  EXPECT_EQ(Captions(), "Tools1;Tools2;Tools3;Tools2;");
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{second}));
  AnswerMessageBoxes(IDYES);
  EXPECT_TRUE(controller->DeleteSelectedObjects(false, false));
  EXPECT_EQ(MessageBoxes, 2);
  // Both links went; the item stays a command.
  EXPECT_EQ(Captions(), "Tools1;Tools3;");
  EXPECT_EQ(Manager->GetItemByName("Second"), second);
}

// The several-links question is read straight from the library's own table: a text the
// application put in the strings repository does not replace it.
TEST_F(BarDesignSelectionTest, TheSeveralLinksQuestionKeepsItsOwnTextOverAReplacement) {
  Design();
  TdxBarItem* second = Links->GetItem(1)->GetItem();
  second->SetName("Second");
  Links->AddItem(second);
  Run();
  Select(1, 2);
  TdxBarItemLinks* entries = OpenLinkMenu(Bar->GetControl(), Links->GetItem(1));
  TdxBarItem* remove = FindEntry(entries, "&Delete");
  ASSERT_NE(remove, nullptr);
  std::vector<std::string> texts;
  orv::SetMessageBoxHandler([&texts](HWND, const AnsiString& text, const AnsiString&, UINT) {
    texts.push_back(std::string(text));
    return IDNO;
  });
  cxSetResourceString(&dxSBAR_WANTTODELETECOMPLEXITEM, "Replaced");
  remove->Click();
  Run();
  cxSetResourceString(&dxSBAR_WANTTODELETECOMPLEXITEM, dxSBAR_WANTTODELETECOMPLEXITEM.DefaultText);
  EXPECT_EQ(texts, (std::vector<std::string>{"One of the selected objects is an item which has several links. "
                                             "Are you sure you want to delete these links?"}));
  EXPECT_EQ(Captions(), "Tools1;Tools2;Tools3;Tools2;");
}

TEST_F(BarDesignSelectionTest, DeletingWithItemsFreesTheItemAndSkipsWhatGoesWithIt) {
  Design();
  TdxBarDesignController* controller = GetBarDesignController();
  TdxBarItem* second = Links->GetItem(1)->GetItem();
  second->SetName("Second");
  Select(1, 2);
  // The link too: it goes with its item, so it is not deleted on its own.
  Designer.Selection.push_back(Links->GetItem(1));
  const Integer commands = Manager->GetItemCount();
  AnswerMessageBoxes(IDNO);
  EXPECT_TRUE(controller->DeleteSelectedObjects(true, false));
  EXPECT_EQ(MessageBoxes, 0);
  EXPECT_EQ(Manager->GetItemCount(), commands - 1);
  EXPECT_EQ(Manager->GetItemByName("Second"), nullptr);
  EXPECT_EQ(Captions(), "Tools1;Tools3;");
  // The command after it on the bar is selected.
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Links->GetItem(1)->GetItem()}));
}

// A form designer that will not let a component go (one an ancestor form introduced) is asked
// about that component: Delete leaves the refused toolbar and Ctrl+Delete the refused command,
// while another command goes, and the toolbar goes once the designer lets it.
TEST_F(BarDesignSelectionTest, TheDeleteKeysLeaveWhatTheDesignerRefusesToLetGo) {
  Design();
  Designer.Refused = {Bar, Links->GetItem(0)->GetItem()};
  AnswerMessageBoxes(IDOK);
  auto pressDelete = [&](bool ctrl) {
    SetFocus(Form->GetHandle());
    orv::headless::PressKey(VK_DELETE, false, ctrl);
    Run();
  };
  GetBarDesignController()->SelectSelectableItem(Bar, 2);
  Run();
  pressDelete(false);
  ASSERT_EQ(Manager->GetBarCount(), 1);
  Select(0, 2);
  pressDelete(true);
  EXPECT_EQ(Captions(), "Tools1;Tools2;Tools3;");
  Select(1, 2);
  pressDelete(true);
  EXPECT_EQ(Captions(), "Tools1;Tools3;");
  Designer.Refused.clear();
  GetBarDesignController()->SelectSelectableItem(Bar, 2);
  Run();
  pressDelete(false);
  Bar = nullptr;
  EXPECT_EQ(Manager->GetBarCount(), 0);
}

TEST_F(BarDesignSelectionTest, TheLastSelectedItemIsDroppedWhenItGoesOrTheApplicationIsLeft) {
  Design();
  TdxBarDesignController* controller = GetBarDesignController();
  Select(0, 2);
  ASSERT_NE(controller->GetLastSelectedItem(), nullptr);
  // Switching to another program drops it.
  orv::headless::SetAppActive(false);
  Run();
  EXPECT_EQ(controller->GetLastSelectedItem(), nullptr);
  orv::headless::SetAppActive(true);
  Run();
  Select(0, 2);
  ASSERT_NE(controller->GetLastSelectedItem(), nullptr);
  // Freed, the link leaves no reference behind.
  Designer.Selection.clear();
  Links->GetItem(0)->Free();
  EXPECT_EQ(controller->GetLastSelectedItem(), nullptr);
  // A bar selected and freed likewise.
  controller->SelectPersistent(Bar, 2);
  EXPECT_EQ(controller->GetLastSelectedItem(), static_cast<IdxBarSelectableItem*>(Bar));
  Designer.Selection.clear();
  Bar->Free();
  Bar = nullptr;
  EXPECT_EQ(controller->GetLastSelectedItem(), nullptr);
}

// While designing, the link menu of a toolbar button offers the add entries first, then the
// design commands less what a toolbar cannot carry out (position, view levels, button groups,
// distribution, recent use).
TEST_F(BarDesignSelectionTest, TheDesignLinkMenuOfAToolbarButton) {
  Design();
  TdxBarDesignController* controller = GetBarDesignController();
  Select(1, 2);
  TdxBarItemLink* link = Links->GetItem(1);
  controller->ShowLinkMenu(Bar->GetControl(), link);
  Run();
  TdxBarSubMenuControl* menu = controller->GetCustomizingMenu();
  ASSERT_NE(menu, nullptr);
  TdxBarItemLinks* entries = menu->GetItemLinks();
  std::string captions;
  for (Integer i = 0; i < entries->GetCount(); ++i) captions += entries->GetItem(i)->GetItem()->GetCaption() + ";";
  EXPECT_EQ(captions,
            "Add &SubItem;Add &Button;Add L&argeButton;Add &Item;"
            "&Reset;&Delete;Delete Item;Delete Link;&Caption:;Defa&ult style;&Text Only (Always);"
            "Text &Only (in Menus);Image &and Text;Begin a &Group;&Visible;");
  // "&Visible" hides the link.
  TdxBarItem* visible = entries->GetItem(entries->GetCount() - 1)->GetItem();
  visible->GetOnClick()(visible);
  EXPECT_FALSE(link->GetVisible());
}

// Menus add separators besides; a menu keeps recent use and leaves the paint styles out. With
// more than one object selected no add entry is offered.
TEST_F(BarDesignSelectionTest, TheDesignLinkMenuOfAMenuEntryAndOfASelectionOfTwo) {
  auto* sub = new TdxBarSubItem(Form.get());
  sub->SetParentComponent(Manager);
  sub->SetCaption("File");
  sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Save"));
  Links->AddItem(sub);
  Design();
  OpenSubMenu(3);
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(sub->GetItemLinks()->GetBarControl());
  ASSERT_NE(menu, nullptr);
  TdxBarItemLink* save = sub->GetItemLinks()->GetItem(1);
  GetBarDesignController()->SelectSelectableItem(save, 2);
  EXPECT_EQ(EntryCaptions(OpenLinkMenu(menu, save)),
            "Add &SubItem;Add &Button;Add L&argeButton;Add &Item;Add &Separator;"
            "&Reset;&Delete;Delete Item;Delete Link;&Caption:;Begin a &Group;&Visible;&Most recently used;");
  GetBarDesignController()->GetCustomizingMenu()->HideControl();
  Run();
  Select(0, 2);
  Select(1, 0);
  EXPECT_EQ(EntryCaptions(OpenLinkMenu(Bar->GetControl(), Links->GetItem(1))),
            "&Reset;&Delete;Delete Item;Delete Link;&Caption:;Defa&ult style;&Text Only (Always);"
            "Text &Only (in Menus);Image &and Text;Begin a &Group;&Visible;");
}

// "Add &Button" adds a button of the manager right after the link whose menu it is, named
// apart from every component of the form, in the category "Default" with the default caption,
// and makes its link the selection.
TEST_F(BarDesignSelectionTest, AddButtonPutsANewButtonAfterTheLinkAndSelectsIt) {
  Manager->GetCategories()->Insert(0, "First");
  const Integer defaultCategory = Manager->GetCategories()->IndexOf("Default");
  ASSERT_EQ(defaultCategory, 1);
  // A name the new button must not take.
  NewTestButton(Manager, Form.get(), "Taken")->SetName("dxBarButton1");
  Design();
  Select(1, 2);
  const Integer commands = Manager->GetItemCount();
  TdxBarItem* add = FindEntry(OpenLinkMenu(Bar->GetControl(), Links->GetItem(1)), "Add &Button");
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->GetEnabled());
  // Clicked in the open menu.
  TdxBarSubMenuControl* menu = GetBarDesignController()->GetCustomizingMenu();
  ASSERT_NE(menu, nullptr);
  const TRect r = menu->GetItemLinks()->GetItem(1)->GetItemRect();
  ASSERT_GT(r.Right, r.Left);
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &p);
  orv::headless::Click(p.X, p.Y);
  Run();
  ASSERT_EQ(Links->GetCount(), 4);
  EXPECT_EQ(Captions(), "Tools1;Tools2;New Button;Tools3;");
  TdxBarItem* item = Links->GetItem(2)->GetItem();
  EXPECT_EQ(item->ClassType(), TdxBarButton::StaticClass());
  EXPECT_EQ(item->GetName(), "dxBarButton2");
  EXPECT_EQ(item->GetCategory(), defaultCategory);
  EXPECT_EQ(item->GetOwner(), Form.get());
  EXPECT_EQ(Manager->GetItemCount(), commands + 1);
  EXPECT_EQ(Manager->GetItemByName("dxBarButton2"), item);
  // Selected as by a right press on it.
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{item}));
  EXPECT_TRUE(GetBarDesignController()->IsLastSelected(Links->GetItem(2)));
  ASSERT_NE(Links->GetItem(2)->GetControl(), nullptr);
  EXPECT_EQ(Bar->GetControl()->GetSelectedItemControl(), Links->GetItem(2)->GetControl());
}

// "Add &Item" lists every registered kind of item by class name; an entry adds an item of that
// class. Where the form is a frame being designed inside another, no add entry is enabled.
TEST_F(BarDesignSelectionTest, AddItemListsTheRegisteredItemKindsAndAddsTheOneClicked) {
  Design();
  Select(0, 2);
  TdxBarItemLinks* entries = OpenLinkMenu(Bar->GetControl(), Links->GetItem(0));
  auto* addItem = dynamic_cast<TdxBarSubItem*>(FindEntry(entries, "Add &Item"));
  ASSERT_NE(addItem, nullptr);
  EXPECT_TRUE(addItem->GetEnabled());
  std::string registered;
  TdxBarItemList* classes = GetBarItemClassList();
  for (Integer i = 0; i < classes->GetCount(); ++i) registered += classes->GetItemClass(i)->ClassName() + ";";
  EXPECT_EQ(EntryCaptions(addItem->GetItemLinks()), registered);
  EXPECT_NE(registered.find("TdxBarLargeButton;"), std::string::npos);
  ClickEntry(FindEntry(addItem->GetItemLinks(), "TdxBarLargeButton"));
  Run();
  ASSERT_EQ(Links->GetCount(), 4);
  TdxBarItem* item = Links->GetItem(1)->GetItem();
  EXPECT_EQ(item->ClassType(), TdxBarLargeButton::StaticClass());
  EXPECT_EQ(item->GetName(), "dxBarLargeButton1");
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{item}));
  // A frame being designed takes no new components from here.
  IncludeComponentState(Form.get(), TComponentState{csInline, csDesigning});
  entries = OpenLinkMenu(Bar->GetControl(), Links->GetItem(1));
  ExcludeComponentState(Form.get(), TComponentState{csInline, csDesigning});
  for (const char* caption : {"Add &SubItem", "Add &Button", "Add L&argeButton", "Add &Item"}) {
    TdxBarItem* entry = FindEntry(entries, caption);
    ASSERT_NE(entry, nullptr) << caption;
    EXPECT_FALSE(entry->GetEnabled()) << caption;
  }
  EXPECT_EQ(static_cast<TdxBarSubItem*>(FindEntry(entries, "Add &Item"))->GetItemLinks()->GetCount(), 0);
}

// A toolbar helper that leaves every command in, for the commands no kind of bar window here
// carries out.
class TAllCommandsDesignHelper : public TCustomdxBarControlDesignHelper {
  ORV_CLASS(TAllCommandsDesignHelper, TCustomdxBarControlDesignHelper)
 public:
  TAllCommandsDesignHelper() = default;
  Word GetUnsupportedCommands() override { return 0; }
};

// All thirteen commands where the window carries them out; the View Levels entries leave the
// submenu open, "All" turns every level on, an " ONLY" entry leaves just its own, a level entry
// toggles its level, and the checks follow each time.
TEST_F(BarDesignSelectionTest, TheViewLevelsEntriesSetTheLevelsOfTheLink) {
  TdxBarDesignController* controller = GetBarDesignController();
  controller->RegisterBarControlDesignHelper(TdxBarControl::StaticClass(), TAllCommandsDesignHelper::StaticClass());
  Design();
  Select(1, 2);
  TdxBarItemLink* link = Links->GetItem(1);
  TdxBarItemLinks* entries = OpenLinkMenu(Bar->GetControl(), link);
  controller->UnregisterBarControlDesignHelper(TdxBarControl::StaticClass(), TAllCommandsDesignHelper::StaticClass());
  EXPECT_EQ(EntryCaptions(entries),
            "Add &SubItem;Add &Button;Add L&argeButton;Add &Item;"
            "&Reset;&Delete;Delete Item;Delete Link;&Caption:;Defa&ult style;&Text Only (Always);"
            "Text &Only (in Menus);Image &and Text;&Position;View&Levels;ButtonG&roup;Dis&tributed;"
            "Begin a &Group;&Visible;&Most recently used;");
  auto* levels = dynamic_cast<TdxBarSubItem*>(FindEntry(entries, "View&Levels"));
  ASSERT_NE(levels, nullptr);
  TdxBarItemLinks* levelEntries = levels->GetItemLinks();
  ASSERT_EQ(levelEntries->GetCount(), 9);
  const char* const names[] = {"ivlLargeIconWithText", "ivlSmallIconWithText", "ivlSmallIcon", "ivlControlOnly"};
  const auto downs = [&] {
    std::string text;
    for (Integer i = 0; i < 4; ++i) text += static_cast<TdxBarButton*>(levelEntries->GetItem(i)->GetItem())->GetDown() ? "1" : "0";
    return text;
  };
  for (Integer i = 0; i < 9; ++i)
    EXPECT_FALSE(static_cast<TdxBarButton*>(levelEntries->GetItem(i)->GetItem())->GetCloseSubMenuOnClick()) << i;
  ClickEntry(FindEntry(levelEntries, "All"));
  EXPECT_EQ(link->GetViewLevels(), (TdxBarItemViewLevels{ivlLargeIconWithText, ivlSmallIconWithText, ivlSmallIcon, ivlControlOnly}));
  EXPECT_EQ(downs(), "1111");
  ClickEntry(FindEntry(levelEntries, AnsiString(names[2]) + " ONLY"));
  EXPECT_EQ(link->GetViewLevels(), TdxBarItemViewLevels{ivlSmallIcon});
  EXPECT_EQ(downs(), "0010");
  ClickEntry(FindEntry(levelEntries, names[0]));
  EXPECT_EQ(link->GetViewLevels(), (TdxBarItemViewLevels{ivlLargeIconWithText, ivlSmallIcon}));
  EXPECT_EQ(downs(), "1010");
  ClickEntry(FindEntry(levelEntries, names[2]));
  EXPECT_EQ(link->GetViewLevels(), TdxBarItemViewLevels{ivlLargeIconWithText});
  EXPECT_EQ(downs(), "1000");
}

// With two links selected, "Group" makes them one button group (the first starts it) and
// "Ungroup" undoes it; a position chosen for the link goes to the other selected link too.
TEST_F(BarDesignSelectionTest, ButtonGroupAndPositionEntriesActOnTheSelectedLinks) {
  TdxBarDesignController* controller = GetBarDesignController();
  controller->RegisterBarControlDesignHelper(TdxBarControl::StaticClass(), TAllCommandsDesignHelper::StaticClass());
  Design();
  Select(0, 2);
  Select(1, 0);
  TdxBarItemLinks* entries = OpenLinkMenu(Bar->GetControl(), Links->GetItem(1));
  controller->UnregisterBarControlDesignHelper(TdxBarControl::StaticClass(), TAllCommandsDesignHelper::StaticClass());
  auto* group = dynamic_cast<TdxBarSubItem*>(FindEntry(entries, "ButtonG&roup"));
  auto* position = dynamic_cast<TdxBarSubItem*>(FindEntry(entries, "&Position"));
  ASSERT_NE(group, nullptr);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(EntryCaptions(group->GetItemLinks()), "bgpNone;bgpStart;bgpMember;Group;Ungroup;");
  EXPECT_EQ(EntryCaptions(position->GetItemLinks()), "ipBeginsNewRow;ipBeginsNewColumn;ipContinuesRow;");
  const auto groups = [&] {
    std::string text;
    for (Integer i = 0; i < Links->GetCount(); ++i) text += std::to_string(Integer(Links->GetItem(i)->GetButtonGroup()));
    return text;
  };
  ClickEntry(FindEntry(group->GetItemLinks(), "Group"));
  EXPECT_EQ(groups(), "120");
  ClickEntry(FindEntry(group->GetItemLinks(), "Ungroup"));
  EXPECT_EQ(groups(), "000");
  ClickEntry(FindEntry(position->GetItemLinks(), "ipContinuesRow"));
  EXPECT_EQ(Links->GetItem(1)->GetPosition(), ipContinuesRow);
  EXPECT_EQ(Links->GetItem(0)->GetPosition(), ipContinuesRow);
  EXPECT_NE(Links->GetItem(2)->GetPosition(), ipContinuesRow);
}

// Building the menu adds its entries to the manager and takes them out again without a word to
// whoever lists the manager's items.
TEST_F(BarDesignSelectionTest, OpeningTheLinkMenuLeavesTheListOfItemsUnchanged) {
  Design();
  Select(1, 2);
  struct TListChanges {
    Integer Count = 0;
    void Changed(TcxComponentList*, TComponent*, orv::TComponentCollectionAction) { ++Count; }
  } changes;
  Manager->GetItemList()->SetOnComponentListChanged(TcxComponentListChangeEvent(&changes, &TListChanges::Changed));
  const Integer commands = Manager->GetItemCount();
  TdxBarItemLinks* entries = OpenLinkMenu(Bar->GetControl(), Links->GetItem(1));
  ASSERT_NE(entries, nullptr);
  EXPECT_GT(entries->GetCount(), 10);
  EXPECT_EQ(changes.Count, 0);
  EXPECT_EQ(Manager->GetItemCount(), commands);
  // A command of the manager's own is heard.
  NewTestButton(Manager, Form.get(), "Another");
  EXPECT_GT(changes.Count, 0);
  Manager->GetItemList()->SetOnComponentListChanged(TcxComponentListChangeEvent());
}

// Renaming while designing changes the item's caption; an empty name changes nothing and says
// why.
TEST_F(BarDesignSelectionTest, TheCaptionEditRenamesTheItemWhileDesigning) {
  Design();
  Select(1, 2);
  TdxBarItemLink* link = Links->GetItem(1);
  auto* edit = dynamic_cast<TdxBarEdit*>(FindEntry(OpenLinkMenu(Bar->GetControl(), link), "&Caption:"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetText(), "Tools2");
  edit->SetText("Renamed");
  EXPECT_EQ(link->GetItem()->GetCaption(), "Renamed");
  EXPECT_TRUE(link->GetUserCaption().empty());
  AnswerMessageBoxes(IDOK);
  edit->SetText("");
  EXPECT_EQ(MessageBoxes, 1);
  EXPECT_EQ(link->GetItem()->GetCaption(), "Renamed");
}

// Kept on top, the link menu comes first among the windows and the menu window of the link
// right behind it; let go, both go back among the other windows with the link menu above.
TEST_F(BarDesignSelectionTest, SetMenuTopMostOrdersTheMenuAndTheCustomizedWindows) {
  auto* sub = new TdxBarSubItem(Form.get());
  sub->SetParentComponent(Manager);
  sub->SetCaption("File");
  sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  Links->AddItem(sub);
  Design();
  OpenSubMenu(3);
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(sub->GetItemLinks()->GetBarControl());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetParentBarControl(), Bar->GetControl());
  TdxBarItemLink* open = sub->GetItemLinks()->GetItem(0);
  GetBarDesignController()->SelectSelectableItem(open, 2);
  ASSERT_NE(OpenLinkMenu(menu, open), nullptr);
  TdxBarDesignController* controller = GetBarDesignController();
  const HWND linkMenu = controller->GetCustomizingMenu()->GetHandle();
  const auto order = [] {
    std::vector<HWND> windows;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) windows.push_back(h);
    return windows;
  };
  const auto topMost = [](HWND window) { return (GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  // Another topmost window on top of all, shown without taking the activation (which would
  // close the menus): the menu window of the link comes out behind the link menu only by the call.
  HWND other = CreateWindowEx(WS_EX_TOPMOST, "STATIC", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ASSERT_EQ(GetTopWindow(nullptr), other);
  controller->SetMenuTopMost(true);
  std::vector<HWND> windows = order();
  ASSERT_GE(windows.size(), 2u);
  EXPECT_EQ(windows[0], linkMenu);
  EXPECT_EQ(windows[1], menu->GetHandle());
  EXPECT_TRUE(topMost(linkMenu));
  EXPECT_TRUE(topMost(menu->GetHandle()));
  controller->SetMenuTopMost(false);
  EXPECT_FALSE(topMost(linkMenu));
  EXPECT_FALSE(topMost(menu->GetHandle()));
  windows = order();
  const auto at = [&](HWND window) { return std::find(windows.begin(), windows.end(), window) - windows.begin(); };
  EXPECT_LT(at(linkMenu), at(menu->GetHandle()));
  // No window that stays topmost comes after them.
  for (size_t i = size_t(at(linkMenu)); i < windows.size(); ++i) EXPECT_FALSE(topMost(windows[i])) << i;
  EXPECT_TRUE(topMost(other));
  DestroyWindow(other);
}

// A menu window with a painter of its own, as a window of another look has.
class TOwnPainterMenuWindow : public TdxBarSubMenuControl {
  ORV_CLASS(TOwnPainterMenuWindow, TdxBarSubMenuControl)
 public:
  using TdxBarSubMenuControl::TdxBarSubMenuControl;
  TdxBarPainter* GetPainter() override { return Painter ? Painter : TdxBarSubMenuControl::GetPainter(); }
  TdxBarPainter* Painter = nullptr;
};

class TOwnPainterPopupMenu : public TdxBarPopupMenu {
  ORV_CLASS(TOwnPainterPopupMenu, TdxBarPopupMenu)
 public:
  using TdxBarPopupMenu::TdxBarPopupMenu;
  TdxBarSubMenuControl* CreateBarControl() override {
    auto* window = new TOwnPainterMenuWindow(GetBarManager());
    window->Painter = Painter;
    return window;
  }
  TdxBarPainter* Painter = nullptr;
};

// The link menu is owned by the window it customizes and paints with that window's painter.
TEST_F(BarDesignSelectionTest, TheLinkMenuIsOwnedByItsWindowAndPaintsWithItsPainter) {
  TdxBarDesignController* controller = GetBarDesignController();
  std::unique_ptr<TdxBarPainter, orv::FreeDeleter> own(new TdxBarFlatPainter(Manager->GetPainter()->GetSkinPainter()));
  own->SetBarManager(Manager);
  auto* popup = new TOwnPainterPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  popup->Painter = own.get();
  popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Paste"));
  Design();
  popup->PopupEx(300, 200, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* window = popup->GetSubMenuControl();
  ASSERT_NE(window, nullptr);
  TdxBarItemLink* paste = popup->GetLinks()->GetItem(0);
  controller->SelectSelectableItem(paste, 2);
  ASSERT_NE(OpenLinkMenu(window, paste), nullptr);
  TdxBarSubMenuControl* menu = controller->GetCustomizingMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetPainter(), own.get());
  EXPECT_NE(menu->GetPainter(), Manager->GetPainter());
  EXPECT_EQ(GetWindow(menu->GetHandle(), GW_OWNER), window->GetHandle());
  menu->HideControl();
  Run();
  if (TdxBarSubMenuControl* shown = popup->GetSubMenuControl()) shown->HideControl();
  Run();

  // A style change while the toolbar's menu opens replaces the painter and makes the bar
  // windows again: the menu paints with the new painter and belongs to the manager's form.
  Select(1, 2);
  orv::TObjectLinkGuard toolbar(Bar->GetControl());
  const TdxBarManagerStyle style = Manager->GetStyle() == bmsFlat ? bmsStandard : bmsFlat;
  auto restyle = [&](TdxBarManager* sender, TdxBarItemLinks*) { sender->SetStyle(style); };
  Manager->SetOnShowCustomizingPopup(TdxBarShowPopupEvent::Callable(restyle));
  ASSERT_NE(OpenLinkMenu(Bar->GetControl(), Links->GetItem(1)), nullptr);
  Manager->SetOnShowCustomizingPopup(TdxBarShowPopupEvent());
  menu = controller->GetCustomizingMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Manager->GetStyle(), style);
  ASSERT_FALSE(toolbar.Alive());
  EXPECT_EQ(menu->GetPainter(), Manager->GetPainter());
  EXPECT_EQ(GetWindow(menu->GetHandle(), GW_OWNER), Form->GetHandle());
  RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// An edit being typed into on the toolbar lets go before the manager hears of the link menu.
TEST_F(BarDesignSelectionTest, OpeningTheLinkMenuDeactivatesTheSelectedEditFirst) {
  auto* edit = new TdxBarEdit(Form.get());
  edit->SetParentComponent(Manager);
  edit->SetCaption("Town");
  edit->SetWidth(90);
  Links->AddItem(edit);
  Design();
  Select(3, 2);
  auto* control = dynamic_cast<TdxBarWinControl*>(Links->GetItem(3)->GetControl());
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(Bar->GetControl()->GetSelectedItemControl(), control);
  control->ControlActivate(true, false);
  control->ControlClick(false);
  ASSERT_TRUE(control->IsActive());
  ASSERT_TRUE(control->GetFocused());
  Integer events = 0;
  Boolean activeAtEvent = true, focusedAtEvent = true;
  auto seen = [&](TdxBarManager*, TdxBarItemLinks* links) {
    ++events;
    activeAtEvent = control->IsActive();
    focusedAtEvent = control->GetFocused();
    EXPECT_GT(links->GetCount(), 0);
  };
  Manager->SetOnShowCustomizingPopup(TdxBarShowPopupEvent::Callable(seen));
  ASSERT_NE(OpenLinkMenu(Bar->GetControl(), Links->GetItem(3)), nullptr);
  Manager->SetOnShowCustomizingPopup(TdxBarShowPopupEvent());
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(activeAtEvent);
  EXPECT_FALSE(focusedAtEvent);
  EXPECT_FALSE(control->IsActive());
}

// A toolbar a program adds becomes the only selected object of the design selection, also while
// the bars are not being customized.
TEST_F(BarDesignSelectionTest, AToolbarAddedByAProgramBecomesTheOnlySelectedObject) {
  Manager->SetDesigner(&Designer);
  Designer.Selection = {Bar};
  ASSERT_FALSE(Manager->IsCustomizing());
  TdxBar* added = Manager->AddToolbar(false);
  Run();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Designer.Selection, std::vector<TPersistent*>{added});
  ASSERT_FALSE(Designer.Operations.empty());
  EXPECT_EQ(Designer.Operations.back(), 2);
  EXPECT_TRUE(GetBarDesignController()->IsLastSelected(added));
}

}  // namespace

// A designer that, as a form designer does, drops a freed object from its selection.
class TPruningSelectionDesigner : public TSelectionTestDesigner {
 public:
  ~TPruningSelectionDesigner() override {
    for (auto& watched : Watched) ReleaseObjectLink(watched.second);
  }
  void Watch(TPersistent* object) { Watched.emplace_back(object, CreateObjectLink(object)); }
  void FillSelection(TList* list) override {
    for (TPersistent* object : Selection)
      if (IsAlive(object)) list->Add(object);
  }
  Boolean IsAlive(TPersistent* object) const {
    for (const auto& watched : Watched)
      if (watched.first == object) return watched.second->Ref != nullptr;
    return true;
  }
  std::vector<std::pair<TPersistent*, TcxObjectLink*>> Watched;
};

struct TDeletionModifiedCounter : IDesignerNotify {
  Integer Count = 0;
  void Modified() override { ++Count; }
};

// Deleting the manager's only toolbar leaves no bar to select: its owner form becomes the
// selection, and the form's designer hears of the change, though nothing of the manager is
// selected any more once the bar is gone.
TEST_F(BarDesignSelectionTest, DeletingTheOnlyToolbarSelectsItsFormAndTellsTheDesigner) {
  Design();
  TPruningSelectionDesigner designer;
  TDeletionModifiedCounter modified;
  Manager->SetDesigner(&designer);
  Form->SetDesigner(&modified);
  // Both designers are let go before they are.
  struct TReleaseDesigners {
    TdxBarManager* Manager;
    TCustomForm* Form;
    ~TReleaseDesigners() {
      Form->SetDesigner(nullptr);
      Manager->SetDesigner(nullptr);
    }
  } release{Manager, Form.get()};
  for (Integer i = 0; i < Manager->GetBarCount(); ++i)
    if (Manager->GetBar(i) != Bar) Manager->GetBar(i)->Free();
  ASSERT_EQ(Manager->GetBarCount(), 1);
  designer.Watch(Bar);
  TdxBarDesignController* controller = GetBarDesignController();
  controller->SelectPersistent(Bar, 2);
  ASSERT_EQ(designer.Selection, (std::vector<TPersistent*>{Bar}));
  modified.Count = 0;
  EXPECT_TRUE(controller->DeleteSelectedObjects(false, false));
  Bar = nullptr;
  EXPECT_EQ(Manager->GetBarCount(), 0);
  EXPECT_EQ(designer.Selection, (std::vector<TPersistent*>{Form.get()}));
  EXPECT_GE(modified.Count, 1);
}

// The last bar of a user dock site deleted while designing hands the selection to the panel that
// holds the site, not to the form.
TEST_F(BarDesignSelectionTest, ADeletedLastBarHandsTheSelectionToTheParentOfItsDockSite) {
  auto* panel = new TPanel(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(0, 100, 300, 80);
  auto* site = new TdxBarDockControl(Form.get());
  site->SetParent(panel);
  site->SetBarManager(Manager);
  Bar->SetDockControl(site);
  Run();
  Design();
  GetBarDesignController()->SelectSelectableItem(Bar, 2);
  Run();
  ASSERT_EQ(Designer.Selection, (std::vector<TPersistent*>{Bar}));
  AnswerMessageBoxes(IDOK);
  SetFocus(Form->GetHandle());
  orv::headless::PressKey(VK_DELETE);
  Run();
  Bar = nullptr;
  EXPECT_EQ(Manager->GetBarCount(), 0);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{panel}));
}

// The link menu's submenus are menus, not bars being customized, also while the customization
// form is open: "Add Item" opened by hovering adds the kind of item clicked in it.
TEST_F(BarDesignSelectionTest, WithTheCustomizationFormOpenTheLinkMenusAddItemSubmenuAddsAnItem) {
  Design();
  Manager->SetCustomizingMode(true);
  Run();
  ASSERT_TRUE(Manager->IsCustomizing());
  PressLink(1, 1);
  TdxBarSubMenuControl* menu = GetBarDesignController()->GetCustomizingMenu();
  ASSERT_NE(menu, nullptr);
  TdxBarItemLink* addItem = nullptr;
  for (Integer i = 0; i < menu->GetItemLinks()->GetCount(); ++i)
    if (menu->GetItemLinks()->GetItem(i)->GetItem()->GetCaption() == "Add &Item") addItem = menu->GetItemLinks()->GetItem(i);
  ASSERT_NE(addItem, nullptr);
  const auto centre = [](TCustomdxBarControl* window, TdxBarItemLink* link) {
    const TRect r = link->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    return p;
  };
  const POINT over = centre(menu, addItem);
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  orv::headless::AdvanceTime(500);
  Run();
  auto* nested = dynamic_cast<TdxBarSubMenuControl*>(
      static_cast<TdxBarSubItem*>(addItem->GetItem())->GetItemLinks()->GetBarControl());
  ASSERT_NE(nested, nullptr);
  ASSERT_TRUE(nested->HandleAllocated());
  EXPECT_FALSE(nested->InCustomizingMode());
  const Integer count = Links->GetCount();
  const POINT entry = centre(nested, nested->GetItemLinks()->GetItem(0));
  orv::headless::MouseMove(entry.X, entry.Y);
  Run();
  orv::headless::Click(entry.X, entry.Y);
  Run();
  EXPECT_EQ(Links->GetCount(), count + 1);
}
