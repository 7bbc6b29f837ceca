// Links, items, bars and menus while windows show them: a command used deep in a menu counts a
// use of every menu on the way; a link hidden or shown again on a shown toolbar (or a command in an open popup menu) leaves or joins
// the toolbar at once; a list standing in for its own link in an open menu keeps that link's
// place among the recent ones; and items, bars and menus freed while their windows are open (by
// a click's own handler, or while a menu is open) take their windows along without harm.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarLinkLifetimeTest : public BarFormTest {
 protected:
  BarLinkLifetimeTest() : BarFormTest({100, 100, 420, 300}) {}

  TdxBarSubItem* NewSubItem(const AnsiString& caption) {
    auto* item = new TdxBarSubItem(Form.get());
    item->SetParentComponent(Manager);
    item->SetCaption(caption);
    return item;
  }
  static TdxBarItemLink* LinkIn(TdxBarItemLinks* links, TdxBarItem* item) {
    for (Integer i = 0; i < links->GetCount(); ++i)
      if (links->GetItem(i)->GetItem() == item) return links->GetItem(i);
    return nullptr;
  }
  static TPoint ScreenCentre(TdxBarItemLink* link) {
    const TRect r = link->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(link->GetBarControl()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  // A left click at the centre of a shown link.
  static void ClickLink(TdxBarItemLink* link) {
    const TPoint p = ScreenCentre(link);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  static TdxBarSubMenuControl* MenuOf(TdxBarItemLink* link) {
    auto* control = link ? dynamic_cast<TdxBarSubItemControl*>(link->GetControl()) : nullptr;
    return control ? control->GetSubMenuControl() : nullptr;
  }
  // A main menu whose "File" holds "Open", a list of `entries` towns and "Exit", shown in the
  // Office 2003 look (whose menus keep rarely used links back); the list.
  TdxBarListItem* ShowFileMenuWithList(Integer entries) {
    Manager->SetStyle(bmsOffice11);
    MenuBar = Manager->AddToolbar(true);
    File = NewSubItem("File");
    auto* recent = new TdxBarListItem(Form.get());
    recent->SetParentComponent(Manager);
    const char* const towns[] = {"Omsk", "Tara"};
    for (Integer i = 0; i < entries; ++i) recent->GetItems()->Add(towns[i % 2]);
    File->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
    File->GetItemLinks()->AddItem(recent);
    File->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Exit"));
    MenuBar->GetLinks()->AddItem(File);
    Show();
    return recent;
  }
  // A click on the form below the bars closes every open menu.
  static void CloseMenus() {
    orv::headless::MouseMove(300, 330);
    orv::headless::Click(300, 330);
    Run();
  }
  // The link of `item` in the menu open from `link`.
  static TdxBarItemLink* OpenLinkOf(TdxBarItemLink* link, TdxBarItem* item) {
    TdxBarSubMenuControl* menu = MenuOf(link);
    return menu ? LinkIn(menu->GetItemLinks(), item) : nullptr;
  }

  TdxBar* MenuBar = nullptr;
  TdxBarSubItem* File = nullptr;
};

}  // namespace

TEST_F(BarLinkLifetimeTest, ACommandUsedDeepInAMenuCountsAUseOfEveryMenuOnTheWay) {
  Manager->SetStyle(bmsOffice11);
  TdxBar* bar = Manager->AddToolbar(true);
  TdxBarSubItem* file = NewSubItem("File");
  TdxBarSubItem* exportTo = NewSubItem("Export");
  TdxBarButton* open = NewTestButton(Manager, Form.get(), "Open");
  TdxBarButton* text = NewTestButton(Manager, Form.get(), "Text");
  exportTo->GetItemLinks()->AddItem(text);
  file->GetItemLinks()->AddItem(open);
  file->GetItemLinks()->AddItem(exportTo);
  bar->GetLinks()->AddItem(file);
  Show();
  TdxBarItemLink* exportLink = LinkIn(file->GetItemLinks(), exportTo);
  TdxBarItemLink* openLink = LinkIn(file->GetItemLinks(), open);
  TdxBarItemLink* fileLink = LinkIn(bar->GetLinks(), file);
  ASSERT_EQ(exportLink->GetRecentIndex(), 0);
  openLink->MarkUsed(true);
  ASSERT_EQ(exportLink->GetRecentIndex(), 1);
  const Integer exportUses = exportLink->GetUseCount();
  const Integer fileUses = fileLink->GetUseCount();

  ClickLink(fileLink);
  ClickLink(OpenLinkOf(fileLink, exportTo));
  TdxBarItemLink* textLink = OpenLinkOf(OpenLinkOf(fileLink, exportTo), text);
  ASSERT_NE(textLink, nullptr) << "the Export menu is open";
  ClickLink(textLink);
  EXPECT_EQ(MenuOf(fileLink), nullptr) << "the command closed the menus";
  EXPECT_EQ(exportLink->GetUseCount(), exportUses + 1);
  EXPECT_EQ(exportLink->GetRecentIndex(), 0) << "Export is the most recently used entry of File";
  EXPECT_EQ(fileLink->GetUseCount(), fileUses + 1);
}

TEST_F(BarLinkLifetimeTest, ALinkHiddenOnAShownToolbarLeavesItAtOnceAndComesBack) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
  Show();
  TdxBarItemLink* middle = bar->GetLinks()->GetItem(1);
  TCustomdxBarControl* window = bar->GetControl();
  ASSERT_NE(middle->GetControl(), nullptr);
  const Integer width = window->GetWidth();
  const TRect last = bar->GetLinks()->GetItem(2)->GetItemRect();

  middle->SetVisible(false);
  Run();
  EXPECT_EQ(middle->GetControl(), nullptr);
  EXPECT_EQ(window->GetViewInfoCount(), 2);
  EXPECT_LT(window->GetWidth(), width);
  EXPECT_LT(bar->GetLinks()->GetItem(2)->GetItemRect().Left, last.Left);

  middle->SetVisible(true);
  Run();
  ASSERT_NE(middle->GetControl(), nullptr);
  EXPECT_EQ(window->GetViewInfoCount(), 3);
  EXPECT_EQ(window->GetWidth(), width);
  EXPECT_EQ(bar->GetLinks()->GetItem(2)->GetItemRect(), last);
}

// Links copied from another collection (the ItemLinks of a toolbar or a sub item given the links
// of another) keep each link's visibility: a link the source hides stays hidden in the copy.
TEST_F(BarLinkLifetimeTest, LinksCopiedFromAnotherBarKeepTheirHiddenLinksHidden) {
  TdxBar* source = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
  TdxBar* copy = AddTestToolbar(Manager, Form.get(), "Copy", dsBottom, 1);
  Show();
  source->GetLinks()->GetItem(1)->SetVisible(false);
  Run();
  copy->SetItemLinks(source->GetLinks());
  TdxBarSubItem* menu = NewSubItem("Menu");
  menu->SetItemLinks(source->GetLinks());
  Run();
  for (TdxBarItemLinks* links : {copy->GetLinks(), menu->GetItemLinks()}) {
    ASSERT_EQ(links->GetCount(), 3);
    EXPECT_FALSE(links->GetItem(1)->GetVisible());
    EXPECT_EQ(links->GetVisibleItemCount(), 2);
    EXPECT_EQ(links->GetItem(1)->GetVisibleIndex(), -1);
  }
  // The copied toolbar shows the two links its source shows.
  EXPECT_EQ(copy->GetLinks()->GetItem(1)->GetControl(), nullptr);
  EXPECT_EQ(copy->GetControl()->GetViewInfoCount(), 2);
}

// A shown link of a docked toolbar that the program sends to the bottom of the recent ones (no
// longer most recently used) asks the toolbar for a repaint once the waiting messages are
// handled, in the looks that show recently used items; the standard look does not.
TEST_F(BarLinkLifetimeTest, AShownToolbarLinkSentToTheBottomPostsTheToolbarsRepaintInTheRecentItemsLooks) {
  constexpr UINT kPostedRepaint = 0x8065;
  const struct {
    TdxBarManagerStyle Style;
    bool Posted;
  } cases[] = {{bmsOffice11, true}, {bmsFlat, true}, {bmsStandard, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Manager->SetStyle(c.Style);
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
    Show();
    TdxBarItemLink* middle = bar->GetLinks()->GetItem(1);
    HWND window = bar->GetControl()->GetHandle();
    MSG msg{};
    ASSERT_FALSE(PeekMessage(&msg, window, kPostedRepaint, kPostedRepaint, PM_NOREMOVE));
    middle->SetMostRecentlyUsed(false);
    EXPECT_EQ(bool(PeekMessage(&msg, window, kPostedRepaint, kPostedRepaint, PM_NOREMOVE)), c.Posted);
    Run();
    EXPECT_FALSE(PeekMessage(&msg, window, kPostedRepaint, kPostedRepaint, PM_NOREMOVE)) << "handled";
    EXPECT_EQ(bar->GetControl()->GetViewInfoCount(), 3) << "a toolbar shows its rarely used links";
    bar->Free();
    Run();
  }
}

TEST_F(BarLinkLifetimeTest, AListInAnOpenMenuKeepsItsLinksPlaceAmongTheRecentOnes) {
  TdxBarListItem* recent = ShowFileMenuWithList(2);
  TdxBarSubItem* file = File;
  TdxBar* bar = MenuBar;
  TdxBarItemLinks* links = file->GetItemLinks();
  TdxBarItemLink* own = LinkIn(links, recent);
  own->MarkUsed(false);
  ASSERT_EQ(own->GetRecentIndex(), 0);
  TdxBarItemLink* fileLink = LinkIn(bar->GetLinks(), file);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClickLink(fileLink);
    ASSERT_NE(MenuOf(fileLink), nullptr);
    // The two entries stand where the list's link stood; the link itself is out of the menu.
    EXPECT_EQ(own->GetOwnerLinks(), nullptr);
    EXPECT_EQ(links->GetCount(), 4);
    for (Integer i = 0; i < links->GetCount(); ++i)
      EXPECT_GE(links->GetItem(i)->GetRecentIndex(), 0) << "every link of the menu is in its recent list";
    CloseMenus();
    ASSERT_EQ(MenuOf(fileLink), nullptr);
    ASSERT_EQ(own->GetOwnerLinks(), links);
    EXPECT_EQ(links->GetCount(), 3);
    EXPECT_EQ(own->GetRecentIndex(), 0);
    EXPECT_EQ(links->GetCanVisibleItemCount(), 3);
  }
}

TEST_F(BarLinkLifetimeTest, AListFreedWhileItsEntriesShowInAnOpenMenuLeavesTheMenuWhole) {
  TdxBarListItem* recent = ShowFileMenuWithList(1);
  TdxBarSubItem* file = File;
  TdxBar* bar = MenuBar;
  TdxBarItemLink* fileLink = LinkIn(bar->GetLinks(), file);
  ClickLink(fileLink);
  ASSERT_NE(MenuOf(fileLink), nullptr);

  recent->Free();
  Run();
  CloseMenus();
  ASSERT_EQ(MenuOf(fileLink), nullptr);
  // Opened again, the menu shows what is left and works out its recent entries from it.
  ClickLink(fileLink);
  TdxBarSubMenuControl* menu = MenuOf(fileLink);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(file->GetItemLinks()->GetCount(), 2);
  EXPECT_EQ(menu->GetViewInfoCount(), 2);
}

// A command the program takes off a toolbar under the manager's update lock while the mouse rests
// on it is forgotten as the one under the mouse: the pointer then leaving it, or moving on to the
// next button, reaches no freed link (the sanitizer build reads nothing freed), and the next
// button lights up.
TEST_F(BarLinkLifetimeTest, ALinkFreedUnderTheUpdateLockWhileTheMouseRestsOnItIsForgotten) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
  Show();
  TdxBarItemLink* first = bar->GetLinks()->GetItem(0);
  TdxBarItemLink* second = bar->GetLinks()->GetItem(1);
  const TPoint onFirst = ScreenCentre(first);
  const TPoint onSecond = ScreenCentre(second);
  orv::headless::MouseMove(onSecond.X, onSecond.Y);
  Run();
  ASSERT_EQ(bar->GetControl()->GetSelectedLink(), second);

  Manager->BeginUpdate();
  second->GetItem()->Free();
  ASSERT_EQ(bar->GetLinks()->GetCount(), 2);
  orv::headless::MouseMove(onFirst.X, onFirst.Y);
  Run();
  orv::headless::MouseMove(300, 250);
  Run();
  Manager->EndUpdate();
  Run();

  orv::headless::MouseMove(onFirst.X, onFirst.Y);
  Run();
  EXPECT_EQ(bar->GetControl()->GetSelectedLink(), first);
}

TEST_F(BarLinkLifetimeTest, ClickHandlersThatFreeWhatWasClickedLeaveTheBarsWorking) {
  struct TFreeing {
    TObject* Victim = nullptr;
    Integer Clicks = 0;
    void Click(TObject*) {
      ++Clicks;
      orv::Free(Victim);
      Victim = nullptr;
    }
  };
  TFreeing freeing;
  TdxBar* tools = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 2);
  TdxBar* menuBar = Manager->AddToolbar(true);
  TdxBarSubItem* file = NewSubItem("File");
  TdxBarButton* close = NewTestButton(Manager, Form.get(), "Close", TNotifyEvent(&freeing, &TFreeing::Click));
  file->GetItemLinks()->AddItem(close);
  menuBar->GetLinks()->AddItem(file);
  Show();

  // A toolbar button whose click frees the button itself.
  TdxBarItem* first = tools->GetLinks()->GetItem(0)->GetItem();
  first->SetOnClick(TNotifyEvent(&freeing, &TFreeing::Click));
  freeing.Victim = first;
  ClickLink(tools->GetLinks()->GetItem(0));
  EXPECT_EQ(freeing.Clicks, 1);
  ASSERT_EQ(tools->GetLinks()->GetCount(), 1);

  // A toolbar button whose click frees its whole toolbar.
  TdxBarItem* second = tools->GetLinks()->GetItem(0)->GetItem();
  second->SetOnClick(TNotifyEvent(&freeing, &TFreeing::Click));
  freeing.Victim = tools;
  ClickLink(tools->GetLinks()->GetItem(0));
  EXPECT_EQ(freeing.Clicks, 2);
  EXPECT_EQ(Manager->GetBarByCaption("Tool"), nullptr);

  // A menu command whose click frees the sub item whose menu showed it.
  TdxBarItemLink* fileLink = LinkIn(menuBar->GetLinks(), file);
  ClickLink(fileLink);
  TdxBarItemLink* closeLink = OpenLinkOf(fileLink, close);
  ASSERT_NE(closeLink, nullptr);
  freeing.Victim = file;
  ClickLink(closeLink);
  EXPECT_EQ(freeing.Clicks, 3);
  EXPECT_EQ(menuBar->GetLinks()->GetCount(), 0);
  // The bars still take the keyboard and the mouse.
  orv::headless::PressKey(VK_MENU);
  orv::headless::PressKey(VK_ESCAPE);
  orv::headless::Click(300, 250);
  Run();
}

TEST_F(BarLinkLifetimeTest, APopupMenuFreedWhileOpenTakesItsWindowAlong) {
  Manager->SetStyle(bmsFlat);
  struct TFreeing {
    TObject* Victim = nullptr;
    void Click(TObject*) {
      orv::Free(Victim);
      Victim = nullptr;
    }
  };
  TFreeing freeing;
  for (Boolean byItsOwnCommand : {false, true}) {
    SCOPED_TRACE(byItsOwnCommand ? "freed by its own command" : "freed from outside");
    auto* popup = new TdxBarPopupMenu(Form.get());
    popup->SetBarManager(Manager);
    TdxBarButton* command = NewTestButton(Manager, Form.get(), "Delete", TNotifyEvent(&freeing, &TFreeing::Click));
    popup->GetLinks()->AddItem(command);
    popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Rename"));
    popup->PopupEx(250, 200, 0, 0, false, nullptr, false, nullptr);
    Run();
    ASSERT_TRUE(popup->IsShown());
    TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    TcxObjectLink* window = CreateObjectLink(menu);
    if (byItsOwnCommand) {
      freeing.Victim = popup;
      ClickLink(LinkIn(menu->GetItemLinks(), command));
    } else {
      // The pointer rests on an entry, so that the menu has a hot item and a hint pending.
      const TPoint p = ScreenCentre(LinkIn(menu->GetItemLinks(), command));
      orv::headless::MouseMove(p.X, p.Y);
      Run();
      popup->Free();
      Run();
    }
    EXPECT_EQ(window->Ref, nullptr);
    ReleaseObjectLink(window);
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(260, 210);
    orv::headless::Click(300, 250);
    orv::headless::PressKey(VK_ESCAPE);
    Run();
  }
}

// A sub item freed while its menu is open closes that menu: whether a command of the menu that
// leaves the menus open frees it, or the program frees it meanwhile, its window goes with it and no
// stray menu stays on the screen.
TEST_F(BarLinkLifetimeTest, ASubItemFreedWhileItsMenuIsOpenTakesTheMenuAlong) {
  struct TFreeing {
    TObject* Victim = nullptr;
    void Click(TObject*) {
      orv::Free(Victim);
      Victim = nullptr;
    }
  };
  TFreeing freeing;
  MenuBar = Manager->AddToolbar(true);
  for (Boolean byItsOwnCommand : {false, true}) {
    SCOPED_TRACE(byItsOwnCommand ? "freed by a command of its menu" : "freed from outside");
    TdxBarSubItem* file = NewSubItem("File");
    TdxBarButton* forget = NewTestButton(Manager, Form.get(), "Forget", TNotifyEvent(&freeing, &TFreeing::Click));
    forget->SetCloseSubMenuOnClick(false);
    file->GetItemLinks()->AddItem(forget);
    file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Exit"));
    MenuBar->GetLinks()->AddItem(file);
    Show();
    TdxBarItemLink* fileLink = LinkIn(MenuBar->GetLinks(), file);
    ClickLink(fileLink);
    TdxBarSubMenuControl* menu = MenuOf(fileLink);
    ASSERT_NE(menu, nullptr);
    const HWND handle = menu->GetHandle();
    ASSERT_TRUE(IsWindowVisible(handle));
    TcxObjectLink* window = CreateObjectLink(menu);
    freeing.Victim = file;
    if (byItsOwnCommand)
      ClickLink(LinkIn(menu->GetItemLinks(), forget));
    else
      freeing.Click(nullptr);
    Run();
    EXPECT_EQ(freeing.Victim, nullptr);
    EXPECT_EQ(window->Ref, nullptr) << "the menu window went with its sub item";
    EXPECT_FALSE(IsWindow(handle) && IsWindowVisible(handle)) << "no menu is left on the screen";
    ReleaseObjectLink(window);
    // The bars still take the keyboard and the mouse.
    orv::headless::PressKey(VK_ESCAPE);
    orv::headless::Click(300, 250);
    Run();
  }
}

// A drop-down button freed while its menu is dropped down from it closes that menu, and the menu
// no longer reports to the button's freed control when it closes.
TEST_F(BarLinkLifetimeTest, ADropDownButtonFreedWhileItsMenuIsOpenClosesTheMenu) {
  struct TFreeing {
    TObject* Victim = nullptr;
    void Click(TObject*) {
      orv::Free(Victim);
      Victim = nullptr;
    }
  };
  TFreeing freeing;
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 1);
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  TdxBarButton* forget = NewTestButton(Manager, Form.get(), "Forget", TNotifyEvent(&freeing, &TFreeing::Click));
  forget->SetCloseSubMenuOnClick(false);
  popup->GetLinks()->AddItem(forget);
  popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Other"));
  Show();
  for (Boolean byItsOwnCommand : {false, true}) {
    SCOPED_TRACE(byItsOwnCommand ? "freed by a command of its menu" : "freed from outside");
    TdxBarButton* open = NewTestButton(Manager, Form.get(), "Open");
    open->SetButtonStyle(bsDropDown);
    open->SetDropDownMenu(popup);
    TdxBarItemLink* openLink = bar->GetLinks()->AddItem(open);
    Run();
    auto* control = dynamic_cast<TdxBarButtonControl*>(openLink->GetControl());
    ASSERT_NE(control, nullptr);
    const TRect arrow = control->GetPartRect(1);
    POINT p{(arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2};
    ClientToScreen(bar->GetControl()->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
    TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(popup->GetDropDownControl(), control);
    TcxObjectLink* window = CreateObjectLink(menu);
    freeing.Victim = open;
    if (byItsOwnCommand)
      ClickLink(LinkIn(menu->GetItemLinks(), forget));
    else
      freeing.Click(nullptr);
    Run();
    EXPECT_EQ(freeing.Victim, nullptr);
    EXPECT_EQ(popup->GetDropDownControl(), nullptr) << "the menu forgot the freed control";
    EXPECT_EQ(window->Ref, nullptr) << "the menu window went with its button";
    EXPECT_FALSE(popup->IsShown());
    ReleaseObjectLink(window);
    // The bars still take the keyboard and the mouse.
    orv::headless::PressKey(VK_ESCAPE);
    orv::headless::Click(300, 250);
    Run();
  }
}

namespace {

// A menu command that shows or hides another command of the same menu and leaves the menu open.
struct TToggleOther {
  TdxBarItem* Other = nullptr;
  void Click(TObject*) { Other->SetVisible(Other->GetVisible() == ivAlways ? ivNever : ivAlways); }
};

}  // namespace

// A command hidden while a popup menu shows it leaves the open menu at once, and comes back into it
// when shown again: the menu takes away or makes its entry and arranges its entries anew.
TEST_F(BarLinkLifetimeTest, AnItemHiddenOrShownWhileAPopupMenuShowsItLeavesOrJoinsTheOpenMenu) {
  TToggleOther toggle;
  TdxBarButton* more = NewTestButton(Manager, Form.get(), "More", TNotifyEvent(&toggle, &TToggleOther::Click));
  more->SetCloseSubMenuOnClick(false);
  TdxBarButton* purge = NewTestButton(Manager, Form.get(), "Purge");
  toggle.Other = purge;
  Show();
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(more);
  TdxBarItemLink* purgeLink = popup->GetLinks()->AddItem(purge);
  TdxBarItemLink* exitLink = popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Exit"));
  popup->PopupEx(300, 250, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(purgeLink->GetControl(), nullptr);
  ASSERT_EQ(menu->GetViewInfoCount(), 3);
  const TRect purgeRect = purgeLink->GetItemRect();
  const TRect exitRect = exitLink->GetItemRect();

  ClickLink(popup->GetLinks()->GetItem(0));
  ASSERT_EQ(popup->GetSubMenuControl(), menu) << "More leaves its menu open";
  EXPECT_EQ(purgeLink->GetControl(), nullptr);
  EXPECT_EQ(menu->GetViewInfoCount(), 2);
  EXPECT_EQ(exitLink->GetItemRect().Top, purgeRect.Top) << "Exit moves up into Purge's place";

  ClickLink(popup->GetLinks()->GetItem(0));
  ASSERT_EQ(popup->GetSubMenuControl(), menu);
  EXPECT_NE(purgeLink->GetControl(), nullptr);
  EXPECT_EQ(menu->GetViewInfoCount(), 3);
  EXPECT_EQ(purgeLink->GetItemRect(), purgeRect);
  EXPECT_EQ(exitLink->GetItemRect(), exitRect);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

namespace {

// A menu command that adds another command to the menu it stands in and leaves the menu open.
struct TAddTo {
  TdxBarItemLinks* Links = nullptr;
  TdxBarItem* Added = nullptr;
  void Click(TObject*) { Links->AddItem(Added); }
};

}  // namespace

// A command the program adds to an open popup menu shows at once: the menu grows by its entry
// instead of scrolling in its old size, and shrinks again when a command leaves it.
TEST_F(BarLinkLifetimeTest, AnOpenPopupMenuGrowsAndShrinksWithTheCommandsItShows) {
  TAddTo add;
  TdxBarButton* more = NewTestButton(Manager, Form.get(), "More", TNotifyEvent(&add, &TAddTo::Click));
  more->SetCloseSubMenuOnClick(false);
  TdxBarButton* recent = NewTestButton(Manager, Form.get(), "Recent");
  Show();
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(more);
  popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Exit"));
  add.Links = popup->GetLinks();
  add.Added = recent;
  popup->PopupEx(300, 250, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  const Integer height = menu->GetHeight();
  const Integer left = menu->GetLeft(), top = menu->GetTop();
  const Integer itemHeight = popup->GetLinks()->GetItem(1)->GetItemRect().Height();

  ClickLink(popup->GetLinks()->GetItem(0));
  ASSERT_EQ(popup->GetSubMenuControl(), menu) << "More leaves its menu open";
  TdxBarItemLink* added = LinkIn(popup->GetLinks(), recent);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(menu->GetHeight(), height + itemHeight);
  EXPECT_EQ(menu->GetLeft(), left);
  EXPECT_EQ(menu->GetTop(), top);
  const TRect r = added->GetItemRect();
  EXPECT_GT(r.Width(), 0);
  EXPECT_GT(r.Height(), 0);
  EXPECT_LE(r.Bottom, menu->GetClientHeight());
  EXPECT_FALSE(menu->IsDownArrowVisible());
  EXPECT_EQ(menu->GetViewInfoCount(), 3);

  recent->SetVisible(ivNever);
  Run();
  ASSERT_EQ(popup->GetSubMenuControl(), menu);
  EXPECT_EQ(menu->GetHeight(), height);
  EXPECT_EQ(menu->GetViewInfoCount(), 2);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}


// A command the program adds to an open menu that keeps its rarely used commands back joins the
// commands the menu shows: the ones shown before stay shown, and the rarely used one stays
// behind the expand button, as when the menu is opened anew.
TEST_F(BarLinkLifetimeTest, ACommandAddedToAnOpenMenuThatHidesRarelyUsedOnesLeavesTheShownOnesShown) {
  Manager->SetStyle(bmsOffice11);
  Manager->SetMenusShowRecentItemsFirst(true);
  Manager->SetShowFullMenusAfterDelay(false);
  TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
  TAddTo add;
  TdxBarButton* open = NewTestButton(Manager, Form.get(), "Open");
  TdxBarButton* more = NewTestButton(Manager, Form.get(), "More", TNotifyEvent(&add, &TAddTo::Click));
  more->SetCloseSubMenuOnClick(false);
  TdxBarButton* print = NewTestButton(Manager, Form.get(), "Print");
  file->GetItemLinks()->AddItem(open)->SetMostRecentlyUsed(true);
  file->GetItemLinks()->AddItem(more)->SetMostRecentlyUsed(true);
  file->GetItemLinks()->AddItem(print)->SetMostRecentlyUsed(false);
  add.Links = file->GetItemLinks();
  add.Added = NewTestButton(Manager, Form.get(), "New");
  Show();
  Run();
  TdxBarSubMenuControl* menu = ClickFirstMainMenuItem(Manager);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetViewInfoCount(), 2);
  ASSERT_TRUE(menu->IsMarkVisible());

  orv::TObjectLinkGuard alive(menu);
  ClickLink(LinkIn(file->GetItemLinks(), more));
  ASSERT_TRUE(alive.Alive()) << "More leaves its menu open";
  TdxBarItemLink* added = LinkIn(file->GetItemLinks(), add.Added);
  ASSERT_NE(added, nullptr);
  for (TdxBarItem* item : std::vector<TdxBarItem*>{open, more, add.Added}) {
    TdxBarItemLink* link = LinkIn(file->GetItemLinks(), item);
    EXPECT_GE(link->GetVisibleIndex(), 0) << item->GetCaption();
    EXPECT_GT(link->GetItemRect().Height(), 0) << item->GetCaption();
  }
  EXPECT_LT(LinkIn(file->GetItemLinks(), print)->GetVisibleIndex(), 0);
  EXPECT_EQ(menu->GetViewInfoCount(), 3);
  EXPECT_TRUE(menu->IsMarkVisible());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// Commands the program adds to an open popup menu between BeginUpdate and EndUpdate show once the
// update ends: the menu is built again then, grown by their entries.
TEST_F(BarLinkLifetimeTest, CommandsAddedToAnOpenPopupMenuUnderTheUpdateLockShowWhenItEnds) {
  TdxBarButton* first = NewTestButton(Manager, Form.get(), "First");
  TdxBarButton* second = NewTestButton(Manager, Form.get(), "Second");
  Show();
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Exit"));
  popup->PopupEx(300, 250, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  const Integer height = menu->GetHeight();
  const Integer itemHeight = popup->GetLinks()->GetItem(0)->GetItemRect().Height();

  Manager->BeginUpdate();
  Manager->BeginUpdate();
  popup->GetLinks()->AddItem(first);
  Manager->EndUpdate();
  popup->GetLinks()->AddItem(second);
  EXPECT_EQ(menu->GetViewInfoCount(), 1) << "nothing changes while the update lasts";
  Manager->EndUpdate();
  Run();
  ASSERT_EQ(popup->GetSubMenuControl(), menu);
  EXPECT_EQ(menu->GetViewInfoCount(), 3);
  EXPECT_EQ(menu->GetHeight(), height + 2 * itemHeight);
  for (TdxBarItem* item : {static_cast<TdxBarItem*>(first), static_cast<TdxBarItem*>(second)}) {
    TdxBarItemLink* link = LinkIn(popup->GetLinks(), item);
    ASSERT_NE(link, nullptr);
    EXPECT_GT(link->GetItemRect().Height(), 0) << item->GetCaption();
  }
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// The program hides, shows and adds commands of a main-menu sub item while the user has its menu
// open: the menu stays open and takes the change, also when it comes inside BeginUpdate and
// EndUpdate (a command's visibility changes so by itself). A toolbar the change left alone keeps
// the control that holds the menu open.
TEST_F(BarLinkLifetimeTest, AnOpenMainMenuStaysOpenWhileTheProgramChangesItsCommands) {
  Manager->SetStyle(bmsOffice11);
  TdxBarSubItem* file = AddTestMainMenuSubItem(Manager, Form.get(), "File");
  TdxBarButton* open = NewTestButton(Manager, Form.get(), "Open");
  file->GetItemLinks()->AddItem(open);
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Exit"));
  Show();
  Run();
  TdxBarSubMenuControl* menu = ClickFirstMainMenuItem(Manager);
  ASSERT_NE(menu, nullptr);
  orv::TObjectLinkGuard alive(menu);
  const Integer height = menu->GetHeight();
  const Integer itemHeight = file->GetItemLinks()->GetItem(0)->GetItemRect().Height();

  open->SetVisible(ivNever);
  Run();
  ASSERT_TRUE(alive.Alive()) << "hiding a command leaves its menu open";
  EXPECT_TRUE(IsWindowVisible(menu->GetHandle()));
  EXPECT_EQ(menu->GetViewInfoCount(), 1);
  EXPECT_EQ(menu->GetHeight(), height - itemHeight);

  open->SetVisible(ivAlways);
  Run();
  ASSERT_TRUE(alive.Alive()) << "showing it again leaves the menu open";
  EXPECT_EQ(menu->GetViewInfoCount(), 2);

  Manager->BeginUpdate();
  TdxBarButton* print = NewTestButton(Manager, Form.get(), "Print");
  file->GetItemLinks()->AddItem(print);
  Manager->EndUpdate();
  Run();
  ASSERT_TRUE(alive.Alive()) << "a command added under the update lock leaves the menu open";
  EXPECT_EQ(menu->GetViewInfoCount(), 3);
  EXPECT_EQ(menu->GetHeight(), height + itemHeight);
  TdxBarItemLink* printLink = LinkIn(file->GetItemLinks(), print);
  ASSERT_NE(printLink, nullptr);
  EXPECT_GT(printLink->GetItemRect().Height(), 0);
  EXPECT_EQ(MenuOf(Manager->GetMainMenuBar()->GetLinks()->GetItem(0)), menu) << "File still holds its menu";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

namespace {

// A program's handlers for the manager's link events: each notes what it was told (the caption
// of the link's item, or "-" for a link without one, and whether the link still stood in its
// links) and may free the link it is told about or the link's item, as a program does that frees
// a button with its last link.
struct TLinkWatcher {
  std::vector<std::string> Added, Deleted;
  Boolean FreeNewLink = false;
  Boolean FreeDeletedLinksItem = false;
  // Frees the bar or menu whose last link goes.
  Boolean FreeLastLinksOwner = false;
  TdxBarItemLinks* Watched = nullptr;

  static std::string Describe(TdxBarItemLink* link) {
    TdxBarItem* item = link->GetItem();
    return (item ? std::string(item->GetCaption()) : std::string("-")) + (link->GetOwnerLinks() ? "" : " (no links)");
  }
  void ItemLinkAdd(TdxBarManager*, TdxBarItemLink* link) {
    if (Watched && link->GetOwnerLinks() != Watched) return;
    Added.push_back(Describe(link));
    if (FreeNewLink) link->Free();
  }
  void ItemLinkDelete(TdxBarManager*, TdxBarItemLink* link) {
    if (Watched && link->GetOwnerLinks() != Watched) return;
    Deleted.push_back(Describe(link));
    if (FreeDeletedLinksItem) orv::Free(link->GetItem());
    if (TdxBarItemLinks* links = link->GetOwnerLinks(); FreeLastLinksOwner && links && links->GetCount() == 1)
      orv::Free(links->GetOwnerComponent());
  }
  void Attach(TdxBarManager* manager) {
    manager->SetOnItemLinkAdd(TdxBarItemLinkEvent(this, &TLinkWatcher::ItemLinkAdd));
    manager->SetOnItemLinkDelete(TdxBarItemLinkEvent(this, &TLinkWatcher::ItemLinkDelete));
  }
  static void Detach(TdxBarManager* manager) {
    manager->SetOnItemLinkAdd({});
    manager->SetOnItemLinkDelete({});
  }
};

using TNoted = std::vector<std::string>;

}  // namespace

// A program frees a button that stands on a toolbar and in a menu, and its OnItemLinkDelete
// frees the item of each link that goes (its way of freeing a button with its last link): the
// button goes once, each of its links is told, and the bars show what they kept.
TEST_F(BarLinkLifetimeTest, AButtonFreedByTheProgramWhileItsLinkHandlerFreesItGoesOnce) {
  TdxBar* tools = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
  TdxBar* menuBar = Manager->AddToolbar(true);
  TdxBarSubItem* file = NewSubItem("File");
  TdxBarItem* print = tools->GetLinks()->GetItem(1)->GetItem();
  file->GetItemLinks()->AddItem(print);
  file->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Exit"));
  menuBar->GetLinks()->AddItem(file);
  Show();
  TLinkWatcher watcher;
  watcher.FreeDeletedLinksItem = true;
  watcher.Attach(Manager);
  orv::TObjectLinkGuard printAlive(print);

  print->Free();

  TLinkWatcher::Detach(Manager);
  EXPECT_FALSE(printAlive.Alive());
  EXPECT_EQ(watcher.Deleted, (TNoted{"Tool2", "Tool2"})) << "each link of the button is told once";
  ASSERT_EQ(tools->GetLinks()->GetCount(), 2);
  EXPECT_EQ(tools->GetLinks()->GetItem(1)->GetCaption(), "Tool3");
  ASSERT_EQ(file->GetItemLinks()->GetCount(), 1);
  EXPECT_EQ(file->GetItemLinks()->GetItem(0)->GetCaption(), "Exit");
  Run();
  for (Integer i = 0; i < 2; ++i) EXPECT_NE(tools->GetLinks()->GetItem(i)->GetControl(), nullptr) << i;
  UpdateWindow(tools->GetControl()->GetHandle());
  // The menu opens with the command it kept.
  TdxBarItemLink* fileLink = LinkIn(menuBar->GetLinks(), file);
  ClickLink(fileLink);
  TdxBarSubMenuControl* menu = MenuOf(fileLink);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetViewInfoCount(), 1);
  CloseMenus();
}

// A link that the program's OnItemLinkAdd frees at once is deleted like any other: the program
// hears of its deletion after its addition, while the link still stands in the toolbar's links,
// and the toolbar is left as it was.
TEST_F(BarLinkLifetimeTest, ALinkFreedByItsOwnAddHandlerIsToldAsDeleted) {
  TdxBar* tools = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 2);
  Show();
  TdxBarButton* print = NewTestButton(Manager, Form.get(), "Print");
  TLinkWatcher watcher;
  watcher.Watched = tools->GetLinks();
  watcher.FreeNewLink = true;
  watcher.Attach(Manager);

  EXPECT_EQ(tools->GetLinks()->AddItem(print), nullptr);
  EXPECT_EQ(tools->GetLinks()->Add(), nullptr);

  TLinkWatcher::Detach(Manager);
  EXPECT_EQ(watcher.Added, (TNoted{"-", "-"}));
  EXPECT_EQ(watcher.Deleted, (TNoted{"-", "-"})) << "each link freed in its own addition is told as deleted";
  EXPECT_EQ(print->GetLinkCount(), 0);
  ASSERT_EQ(tools->GetLinks()->GetCount(), 2);
  Run();
  EXPECT_NE(tools->GetLinks()->GetItem(1)->GetControl(), nullptr);
}

// A toolbar the program frees at run time takes its links along, and the program hears of each
// link's deletion, last first; a handler that frees each link's button as it goes, or the toolbar
// with its last link, leaves the other toolbar whole.
TEST_F(BarLinkLifetimeTest, AToolbarFreedAtRunTimeTellsTheDeletionOfEachOfItsLinks) {
  enum class THandler { Listens, FreesButtons, FreesToolbarWithLastLink };
  const struct {
    const char* Name;
    THandler Handler;
  } cases[] = {
      {"the handler only listens", THandler::Listens},
      {"the handler frees each link's button", THandler::FreesButtons},
      {"the handler frees the toolbar with its last link", THandler::FreesToolbarWithLastLink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    TdxBar* tools = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
    TdxBar* other = AddTestToolbar(Manager, Form.get(), "Other", dsBottom, 2);
    Show();
    orv::TObjectLinkGuard first(tools->GetLinks()->GetItem(0)->GetItem());
    orv::TObjectLinkGuard last(tools->GetLinks()->GetItem(2)->GetItem());
    TLinkWatcher watcher;
    watcher.FreeDeletedLinksItem = c.Handler == THandler::FreesButtons;
    watcher.FreeLastLinksOwner = c.Handler == THandler::FreesToolbarWithLastLink;
    watcher.Attach(Manager);
    const Integer bars = Manager->GetBarCount();

    tools->Free();

    TLinkWatcher::Detach(Manager);
    EXPECT_EQ(Manager->GetBarByCaption("Tool"), nullptr);
    EXPECT_EQ(Manager->GetBarCount(), bars - 1);
    EXPECT_EQ(watcher.Deleted, (TNoted{"Tool3", "Tool2", "Tool1"}));
    EXPECT_EQ(first.Alive(), c.Handler != THandler::FreesButtons);
    EXPECT_EQ(last.Alive(), c.Handler != THandler::FreesButtons);
    ASSERT_EQ(other->GetLinks()->GetCount(), 2);
    Run();
    EXPECT_NE(other->GetLinks()->GetItem(1)->GetControl(), nullptr);
    UpdateWindow(other->GetControl()->GetHandle());
  }
}

// A program frees a button, or a shown toolbar, and a handler run by its own destruction (the
// button's OnDestroy, the manager's OnItemLinkDelete for one of its links, or the manager's
// OnBarDelete for the toolbar) frees the bar manager or the form that holds them all: the
// manager (or form) goes, the button or toolbar goes with it (the toolbar's buttons too), and the
// program goes on (the form then closes without harm). Run in a copy of the test process with a
// deadline, so that a manager that waits for the button or toolbar to leave fails the case
// instead of hanging. The toolbar may hold another toolbar merged into it, or be the bar a sub
// item detaches into: that toolbar, or the sub item, goes with the manager too.
TEST_F(BarLinkLifetimeTest, AButtonOrToolbarWhoseDestructionFreesItsManagerOrFormGoesWithIt) {
  enum class TFreed { Button, Toolbar };
  enum class THandler { OnDestroy, OnItemLinkDelete, OnBarDelete };
  using TFrees = TBarFrees;
  enum class TTies { Nothing, AnotherMergedIn, SubItemDetachesIntoIt };
  struct TCase {
    const char* Name;
    TFreed Freed;
    THandler Handler;
    TFrees Frees;
    TTies Ties = TTies::Nothing;
  };
  const TCase cases[] = {
      {"button: OnDestroy frees the manager", TFreed::Button, THandler::OnDestroy, TFrees::Manager},
      {"button: OnItemLinkDelete frees the manager", TFreed::Button, THandler::OnItemLinkDelete, TFrees::Manager},
      {"button: OnDestroy frees the form", TFreed::Button, THandler::OnDestroy, TFrees::Form},
      {"button: OnItemLinkDelete frees the form", TFreed::Button, THandler::OnItemLinkDelete, TFrees::Form},
      {"toolbar: OnItemLinkDelete frees the manager", TFreed::Toolbar, THandler::OnItemLinkDelete, TFrees::Manager},
      {"toolbar: OnItemLinkDelete frees the form", TFreed::Toolbar, THandler::OnItemLinkDelete, TFrees::Form},
      {"toolbar: OnBarDelete frees the manager", TFreed::Toolbar, THandler::OnBarDelete, TFrees::Manager},
      {"toolbar: OnBarDelete frees the form", TFreed::Toolbar, THandler::OnBarDelete, TFrees::Form},
      {"toolbar with another merged in: OnItemLinkDelete frees the manager", TFreed::Toolbar,
       THandler::OnItemLinkDelete, TFrees::Manager, TTies::AnotherMergedIn},
      {"toolbar with another merged in: OnItemLinkDelete frees the form", TFreed::Toolbar, THandler::OnItemLinkDelete,
       TFrees::Form, TTies::AnotherMergedIn},
      {"toolbar with another merged in: OnBarDelete frees the manager", TFreed::Toolbar, THandler::OnBarDelete,
       TFrees::Manager, TTies::AnotherMergedIn},
      {"a sub item's detaching toolbar: OnBarDelete frees the manager", TFreed::Toolbar, THandler::OnBarDelete,
       TFrees::Manager, TTies::SubItemDetachesIntoIt},
      {"a sub item's detaching toolbar: OnBarDelete frees the form", TFreed::Toolbar, THandler::OnBarDelete,
       TFrees::Form, TTies::SubItemDetachesIntoIt},
      {"a sub item's detaching toolbar: OnItemLinkDelete frees the manager", TFreed::Toolbar,
       THandler::OnItemLinkDelete, TFrees::Manager, TTies::SubItemDetachesIntoIt},
  };
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
  auto* button = NewTestButton(Manager, Form.get(), "Print");
  bar->GetLinks()->AddItem(button);
  TdxBar* side = AddTestToolbar(Manager, Form.get(), "Side", dsBottom, 2);
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBarManager* manager = Manager;
      orv::TObjectLinkGuard managerAlive(manager);
      TComponent* freed = c.Freed == TFreed::Button ? static_cast<TComponent*>(button) : side;
      orv::TObjectLinkGuard freedAlive(freed);
      orv::TObjectLinkGuard sideButtonAlive(side->GetLinks()->GetItem(0)->GetItem());
      // What the freed toolbar is tied to: a toolbar merged into it, or a sub item detaching into it.
      TComponent* tied = nullptr;
      switch (c.Ties) {
        case TTies::Nothing: break;
        case TTies::AnotherMergedIn:
          side->Merge(bar);
          tied = bar;
          break;
        case TTies::SubItemDetachesIntoIt: {
          auto* sub = NewSubItem("Sub");
          sub->SetDetachingBar(side->GetIndex());
          if (sub->GetDetachingBarObject() != side) ::_exit(8);
          bar->GetLinks()->AddItem(sub);
          tied = sub;
          break;
        }
      }
      Run();
      orv::TObjectLinkGuard tiedAlive(tied);
      TForm* form = Form.get();
      // The manager or form is freed once, however often the handler is called.
      TBarFreeOnce freeIt(c.Frees, manager, Form);
      const auto onDestroy = [&](TObject*) { freeIt(); };
      const auto onLinkDelete = [&](TdxBarManager*, TdxBarItemLink*) { freeIt(); };
      const auto onBarDelete = [&](TdxBarManager*, TdxBar*) { freeIt(); };
      switch (c.Handler) {
        case THandler::OnDestroy: button->SetOnDestroy(TNotifyEvent::Callable(onDestroy)); break;
        case THandler::OnItemLinkDelete:
          manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLinkDelete));
          break;
        case THandler::OnBarDelete: manager->SetOnBarDelete(TdxBarEvent::Callable(onBarDelete)); break;
      }
      freed->Free();
      if (!freeIt.Done) ::_exit(5);
      if (managerAlive.Alive()) ::_exit(3);
      if (freedAlive.Alive()) ::_exit(4);
      if (sideButtonAlive.Alive()) ::_exit(6);
      if (tiedAlive.Alive()) ::_exit(7);
      if (c.Frees == TFrees::Manager) {
        Run();
        form->Free();
        Form.release();
      }
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}

// The program shows a hidden toolbar, merges one toolbar into another or unmerges it, and a
// handler run meanwhile (OnBarVisibleChange for a toolbar shown, OnItemLinkAdd for a link the
// merge adds, OnItemLinkDelete for a link the unmerge takes away) frees the bar manager, the form
// holding it, or one of the toolbars: that goes (the toolbars too with the manager), and the
// program goes on (the form then closes without harm). Each case runs in a copy of the test
// process with a deadline, so that a crash or a hang fails it by name.
TEST_F(BarLinkLifetimeTest, ShowingMergingOrUnmergingToolbarsSurvivesAHandlerThatFreesTheirManagerOrForm) {
  enum class TCall { Show, Merge, UnMerge };
  enum class THandler { OnBarVisibleChange, OnItemLinkAdd, OnItemLinkDelete };
  enum class TVictim { Target, Merged };
  struct TCase {
    const char* Name;
    TCall Call;
    THandler Handler;
    TBarFrees Frees;
    TVictim Victim = TVictim::Target;
  };
  const TCase cases[] = {
      {"show: OnBarVisibleChange frees the manager", TCall::Show, THandler::OnBarVisibleChange, TBarFrees::Manager},
      {"show: OnBarVisibleChange frees the form", TCall::Show, THandler::OnBarVisibleChange, TBarFrees::Form},
      {"unmerge: OnBarVisibleChange frees the manager", TCall::UnMerge, THandler::OnBarVisibleChange,
       TBarFrees::Manager},
      {"unmerge: OnBarVisibleChange frees the form", TCall::UnMerge, THandler::OnBarVisibleChange, TBarFrees::Form},
      {"merge: OnItemLinkAdd frees the manager", TCall::Merge, THandler::OnItemLinkAdd, TBarFrees::Manager},
      {"merge: OnItemLinkAdd frees the form", TCall::Merge, THandler::OnItemLinkAdd, TBarFrees::Form},
      {"merge: OnItemLinkAdd frees the target toolbar", TCall::Merge, THandler::OnItemLinkAdd, TBarFrees::Toolbar},
      {"merge: OnItemLinkAdd frees the merged toolbar", TCall::Merge, THandler::OnItemLinkAdd, TBarFrees::Toolbar,
       TVictim::Merged},
      {"unmerge: OnItemLinkDelete frees the manager", TCall::UnMerge, THandler::OnItemLinkDelete, TBarFrees::Manager},
      {"unmerge: OnItemLinkDelete frees the form", TCall::UnMerge, THandler::OnItemLinkDelete, TBarFrees::Form},
      {"unmerge: OnItemLinkDelete frees the target toolbar", TCall::UnMerge, THandler::OnItemLinkDelete,
       TBarFrees::Toolbar},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    TdxBar* target = AddTestToolbar(Manager, Form.get(), "Tool", dsTop, 3);
    TdxBar* merged = AddTestToolbar(Manager, Form.get(), "Other", dsBottom, 2);
    if (c.Call == TCall::Show) target->SetVisible(false);
    if (c.Call == TCall::UnMerge) target->Merge(merged);
    Show();
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBarManager* manager = Manager;
      TForm* form = Form.get();
      TdxBar* victim = c.Victim == TVictim::Target ? target : merged;
      orv::TObjectLinkGuard managerAlive(manager), victimAlive(victim);
      TBarFreeOnce freeIt(c.Frees, manager, Form, victim);
      const auto onVisibleChange = [&](TdxBarManager*, TdxBar*) { freeIt(); };
      const auto onLink = [&](TdxBarManager*, TdxBarItemLink*) { freeIt(); };
      switch (c.Handler) {
        case THandler::OnBarVisibleChange:
          manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent::Callable(onVisibleChange));
          break;
        case THandler::OnItemLinkAdd: manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onLink)); break;
        case THandler::OnItemLinkDelete: manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onLink)); break;
      }
      switch (c.Call) {
        case TCall::Show: target->SetVisible(true); break;
        case TCall::Merge: target->Merge(merged); break;
        case TCall::UnMerge: target->UnMerge(merged); break;
      }
      if (!freeIt.Done) ::_exit(3);
      if (victimAlive.Alive()) ::_exit(4);
      if (managerAlive.Alive() != (c.Frees == TBarFrees::Toolbar)) ::_exit(5);
      Run();
      if (c.Frees == TBarFrees::Manager) {
        form->Free();
        Form.release();
      }
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}
