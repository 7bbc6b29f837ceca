// List and container items on a toolbar: a click opens a menu of the links the item generates
// (a list item's numbered entries; a container item's menu lists its own links), an entry runs
// its command, and closing the menu removes the generated links; while customizing no menu opens.
// Inside a menu both show their links in place of their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

struct TContainerLog {
  std::vector<std::string> Events;
  void Click(TObject* sender) { Events.push_back("click " + static_cast<TdxBarItem*>(sender)->GetCaption()); }
  void GetData(TObject* sender) { Events.push_back("data"); }
};

class BarContainerItemTest : public BarFormTest {
 protected:
  BarContainerItemTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->BeginUpdate();
    Bar = Manager->AddToolbar(false);
    List = new TdxBarListItem(Form.get());
    List->SetParentComponent(Manager);
    List->SetCaption("Towns");
    List->GetItems()->Add("Omsk");
    List->GetItems()->Add("Tara");
    List->SetOnClick(TNotifyEvent(&Log, &TContainerLog::Click));
    List->SetOnGetData(TNotifyEvent(&Log, &TContainerLog::GetData));
    Bar->GetLinks()->AddItem(List);
    Container = new TdxBarContainerItem(Form.get());
    Container->SetParentComponent(Manager);
    Container->SetCaption("Tools");
    for (const char* caption : {"Measure", "Route"}) {
      auto* button = NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&Log, &TContainerLog::Click));
      Container->GetLinks()->AddItem(button);
    }
    Bar->GetLinks()->AddItem(Container);
    // A sub item whose menu holds both between two buttons.
    Places = new TdxBarSubItem(Form.get());
    Places->SetParentComponent(Manager);
    Places->SetCaption("Places");
    Places->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Find", TNotifyEvent(&Log, &TContainerLog::Click)));
    Places->GetItemLinks()->AddItem(List);
    Places->GetItemLinks()->AddItem(Container);
    Places->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Print", TNotifyEvent(&Log, &TContainerLog::Click)));
    Bar->GetLinks()->AddItem(Places);
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
    Manager->EndUpdate();
    Show();
    Run();
  }

  TdxBarSubItemControl* ControlOf(Integer index) const {
    return dynamic_cast<TdxBarSubItemControl*>(Bar->GetLinks()->GetItem(index)->GetControl());
  }
  void ClickAt(TCustomdxBarControl* window, const TRect& r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  TdxBarSubMenuControl* Open(Integer index) {
    TdxBarSubItemControl* control = ControlOf(index);
    if (!control) return nullptr;
    ClickAt(Bar->GetControl(), Bar->GetLinks()->GetItem(index)->GetItemRect());
    return control->GetSubMenuControl();
  }
  static std::vector<AnsiString> Shown(TdxBarSubMenuControl* menu) {
    std::vector<AnsiString> captions;
    for (Integer i = 0; i < menu->GetViewInfoCount(); ++i) captions.push_back(menu->GetViewInfoControl(i)->GetCaption());
    return captions;
  }

  TdxBar* Bar = nullptr;
  TdxBarListItem* List = nullptr;
  TdxBarContainerItem* Container = nullptr;
  TdxBarSubItem* Places = nullptr;
  TContainerLog Log;
};

}  // namespace

TEST_F(BarContainerItemTest, AListItemsMenuShowsItsEntriesAndAnEntrySelectsAndClicksIt) {
  ASSERT_NE(dynamic_cast<TdxBarContainerItemControl*>(ControlOf(0)), nullptr);
  TdxBarSubMenuControl* menu = Open(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsActive());
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"&1 Omsk", "&2 Tara"}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data"}));
  // Below the item, as a sub item's menu.
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  const TRect item = Bar->GetLinks()->GetItem(0)->GetItemRect();
  POINT bottomLeft{item.Left, item.Bottom};
  ClientToScreen(Bar->GetControl()->GetHandle(), &bottomLeft);
  EXPECT_EQ(window.Left, bottomLeft.X);
  EXPECT_EQ(window.Top, bottomLeft.Y);

  ClickAt(menu, menu->GetViewInfoControl(1)->GetItemRect());
  EXPECT_EQ(List->GetItemIndex(), 1);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data", "click Towns"}));
  EXPECT_EQ(ControlOf(0)->GetSubMenuControl(), nullptr) << "the menu goes with the click";
  EXPECT_EQ(List->GetItemLinks()->GetCount(), 0) << "the generated links go with the menu";

  // Opened again, the item asks for its data again and lists its entries once.
  menu = Open(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"&1 Omsk", "&2 Tara"}));
  EXPECT_EQ(Log.Events.back(), "data");
}

TEST_F(BarContainerItemTest, AContainerItemsMenuShowsItsLinksWhichRunTheirCommands) {
  TdxBarSubMenuControl* menu = Open(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"Measure", "Route"}));
  ClickAt(menu, menu->GetViewInfoControl(1)->GetItemRect());
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"click Route"}));
  EXPECT_EQ(ControlOf(1)->GetSubMenuControl(), nullptr);
  EXPECT_EQ(Container->GetLinks()->GetCount(), 2) << "closing leaves its own links alone";

  // Escape closes an open one; opened again it lists the same links once.
  menu = Open(1);
  ASSERT_NE(menu, nullptr);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(ControlOf(1)->GetSubMenuControl(), nullptr);
  orv::headless::PressKey(VK_ESCAPE);  // and the toolbar leaves keyboard mode
  Run();
  orv::headless::AdvanceTime(1000);  // the next press is no double click
  menu = Open(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"Measure", "Route"}));
}

TEST_F(BarContainerItemTest, WhileCustomizingAContainerItemOpensNoMenu) {
  Manager->SetCustomizingMode(true);
  TdxBarSubItemControl* control = ControlOf(1);
  ASSERT_NE(control, nullptr);
  control->DropDown(false);
  Run();
  EXPECT_EQ(control->GetSubMenuControl(), nullptr);
  Manager->SetCustomizingMode(false);
}

// The item's OnCloseUp hears of a closed menu: the links the item generated are gone by then,
// whether Escape, a click on an entry or a second click on the item closed it; so a handler that
// changes the list leaves no entry of the old list behind for the next opening.
TEST_F(BarContainerItemTest, TheOnCloseUpOfAListOrContainerItemFindsItsGeneratedLinksGone) {
  struct TCloseUpLog {
    TCustomdxBarSubItem* Item = nullptr;
    std::vector<Integer> LinkCounts;
    void CloseUp(TObject*) { LinkCounts.push_back(Item->GetItemLinks()->GetCount()); }
  };
  struct TCase {
    const char* Name;
    Integer Index;
    Integer OwnLinks;
    int How;  // 0 Escape, 1 a click on the second entry, 2 a second click on the item
  };
  const TCase cases[] = {{"list, Escape", 0, 0, 0},        {"list, entry", 0, 0, 1},
                         {"list, item again", 0, 0, 2},    {"container, Escape", 1, 2, 0},
                         {"container, entry", 1, 2, 1},    {"container, item again", 1, 2, 2}};
  Manager->SetStyle(bmsStandard);  // where a second click on an open item closes its menu
  Run();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* item = dynamic_cast<TCustomdxBarSubItem*>(Bar->GetLinks()->GetItem(c.Index)->GetItem());
    ASSERT_NE(item, nullptr);
    TCloseUpLog closeUps{item, {}};
    item->SetOnCloseUp(TNotifyEvent(&closeUps, &TCloseUpLog::CloseUp));
    TdxBarSubMenuControl* menu = Open(c.Index);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetViewInfoCount(), 2);
    if (c.How == 0) {
      orv::headless::PressKey(VK_ESCAPE);
      Run();
    } else if (c.How == 1) {
      ClickAt(menu, menu->GetViewInfoControl(1)->GetItemRect());
    } else {
      ClickAt(Bar->GetControl(), Bar->GetLinks()->GetItem(c.Index)->GetItemRect());
    }
    EXPECT_EQ(ControlOf(c.Index)->GetSubMenuControl(), nullptr);
    EXPECT_EQ(closeUps.LinkCounts, (std::vector<Integer>{c.OwnLinks}));
    item->SetOnCloseUp(TNotifyEvent());
    orv::headless::PressKey(VK_ESCAPE);  // the toolbar leaves keyboard mode
    Run();
    orv::headless::AdvanceTime(1000);  // the next press is no double click
  }
  // A list changed on close-up opens with the new entries only.
  struct TRefill {
    TdxBarListItem* List;
    void CloseUp(TObject*) {
      List->GetItems()->Clear();
      List->GetItems()->Add("Ishim");
    }
  } refill{List};
  List->SetOnCloseUp(TNotifyEvent(&refill, &TRefill::CloseUp));
  ASSERT_NE(Open(0), nullptr);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  List->SetOnCloseUp(TNotifyEvent());
  EXPECT_EQ(List->GetItemLinks()->GetCount(), 0);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  orv::headless::AdvanceTime(1000);
  TdxBarSubMenuControl* menu = Open(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"&1 Ishim"}));
}

// A list item standing twice in a menu asks for its data once per opening and shows its entries
// at both places; closed, the menu has its two own links back.
TEST_F(BarContainerItemTest, AListItemTwiceInAMenuAsksForItsDataOncePerOpening) {
  Places->GetItemLinks()->AddItem(List);
  Run();
  const Integer designed = Places->GetItemLinks()->GetCount();
  TdxBarSubMenuControl* menu = Open(2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu),
            (std::vector<AnsiString>{"Find", "&1 Omsk", "&2 Tara", "Measure", "Route", "Print", "&1 Omsk", "&2 Tara"}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data"}));
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_EQ(ControlOf(2)->GetSubMenuControl(), nullptr);
  EXPECT_EQ(Places->GetItemLinks()->GetCount(), designed);
  orv::headless::AdvanceTime(1000);
  menu = Open(2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data", "data"}));
}

// A submenu takes the item options of the menu that opened it unless it sets its own.
TEST_F(BarContainerItemTest, ASubmenuTakesTheOptionsOfTheMenuThatOpenedIt) {
  auto* more = new TdxBarSubItem(Form.get());
  more->SetParentComponent(Manager);
  more->SetCaption("More");
  more->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Inside", TNotifyEvent(&Log, &TContainerLog::Click)));
  Places->GetItemLinks()->AddItem(more);
  Places->GetItemOptions()->SetShowDescriptions(true);
  Places->GetItemOptions()->SetShowShortCuts(false);
  more->GetItemOptions()->SetShowShortCuts(true);
  Run();
  TdxBarSubMenuControl* menu = Open(2);
  ASSERT_NE(menu, nullptr);
  auto* moreControl = dynamic_cast<TdxBarSubItemControl*>(more->GetLink(0)->GetControl());
  ASSERT_NE(moreControl, nullptr);
  ClickAt(menu, moreControl->GetItemRect());
  TdxBarSubMenuControl* submenu = moreControl->GetSubMenuControl();
  ASSERT_NE(submenu, nullptr);
  EXPECT_TRUE(submenu->GetItemLinks()->GetShowDescriptions()) << "the opening menu's option";
  EXPECT_TRUE(submenu->GetItemLinks()->GetShowShortCuts()) << "its own option";
  EXPECT_EQ(submenu->GetItemLinks()->GetItemSize(), misNormal);
}

TEST_F(BarContainerItemTest, InsideAMenuTheyShowTheirLinksInPlaceOfTheirOwnUntilItCloses) {
  auto linkItems = [this] {
    std::vector<TdxBarItem*> items;
    for (Integer i = 0; i < Places->GetItemLinks()->GetCount(); ++i) items.push_back(Places->GetItemLinks()->GetItem(i)->GetItem());
    return items;
  };
  const std::vector<TdxBarItem*> designed = linkItems();
  TdxBarItemLink* listLink = Places->GetItemLinks()->GetItem(1);
  TdxBarSubMenuControl* menu = Open(2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"Find", "&1 Omsk", "&2 Tara", "Measure", "Route", "Print"}));
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data"}));
  // Each stands apart from its neighbours as a group.
  EXPECT_TRUE(Places->GetItemLinks()->GetItem(1)->GetBeginGroup());
  EXPECT_TRUE(Places->GetItemLinks()->GetItem(3)->GetBeginGroup());
  EXPECT_EQ(listLink->GetCollection(), nullptr) << "the list item's own link is out meanwhile";

  ClickAt(menu, menu->GetViewInfoControl(2)->GetItemRect());
  EXPECT_EQ(List->GetItemIndex(), 1);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data", "click Towns"}));
  EXPECT_EQ(ControlOf(2)->GetSubMenuControl(), nullptr);
  // Closed, the menu's links are the designed ones again, the own links back in their places.
  EXPECT_EQ(linkItems(), designed);
  EXPECT_EQ(Places->GetItemLinks()->GetItem(1), listLink);
  EXPECT_EQ(Container->GetLinks()->GetCount(), 2);

  // Opened again it shows the entries once; a container's link runs its command.
  orv::headless::AdvanceTime(1000);
  menu = Open(2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"Find", "&1 Omsk", "&2 Tara", "Measure", "Route", "Print"}));
  ClickAt(menu, menu->GetViewInfoControl(4)->GetItemRect());
  EXPECT_EQ(Log.Events.back(), "click Route");
  EXPECT_EQ(linkItems(), designed);
}

// While customizing a menu shows the list and container items' own entries, which read as their
// captions in parentheses; on the toolbar the captions stand plain.
TEST_F(BarContainerItemTest, WhileCustomizingTheirOwnEntriesInAMenuReadInParentheses) {
  Manager->SetCustomizingMode(true);
  Run();
  TdxBarSubMenuControl* menu = Open(2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"Find", "(Towns)", "(Tools)", "Print"}));
  EXPECT_EQ(ControlOf(0)->GetCaption(), "Towns");
  EXPECT_EQ(ControlOf(1)->GetCaption(), "Tools");
  menu->HideControl();
  Manager->SetCustomizingMode(false);
  Run();
}

// Such an own entry in a menu is drawn as a plain menu entry: its caption, and no submenu arrow at
// the right end, where a sub item shows one.
TEST_F(BarContainerItemTest, WhileCustomizingTheirOwnEntriesInAMenuShowNoSubmenuArrow) {
  auto* nested = new TdxBarSubItem(Form.get());
  nested->SetParentComponent(Manager);
  nested->SetCaption("More");
  Places->GetItemLinks()->AddItem(nested);
  Manager->SetCustomizingMode(true);
  Run();
  TdxBarSubMenuControl* menu = Open(2);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(Shown(menu), (std::vector<AnsiString>{"Find", "(Towns)", "(Tools)", "Print", "More"}));
  const orv::TSurface shot = orv::headless::CaptureWindow(menu->GetHandle());
  RECT window{};
  GetWindowRect(menu->GetHandle(), &window);
  POINT origin{0, 0};
  ClientToScreen(menu->GetHandle(), &origin);
  // The pixels of an entry's arrow column (the column as wide as the menu's text), framed off.
  auto arrowColumn = [&](Integer index) {
    const TRect r = menu->GetViewInfoControl(index)->GetItemRect();
    std::vector<orv::TPixel> pixels;
    for (Integer y = r.Top + 2; y < r.Bottom - 2; ++y)
      for (Integer x = r.Right - menu->GetTextSize(); x < r.Right - 2; ++x)
        pixels.push_back(shot.Pixel(x + origin.X - window.Left, y + origin.Y - window.Top));
    return pixels;
  };
  const std::vector<orv::TPixel> plain = arrowColumn(0);
  ASSERT_NE(arrowColumn(4), plain) << "a sub item shows its arrow there";
  EXPECT_EQ(arrowColumn(1), plain);
  EXPECT_EQ(arrowColumn(2), plain);
  menu->HideControl();
  Manager->SetCustomizingMode(false);
  Run();
}

// While customizing, a press selects a list or container item for customizing without lighting it
// up as a hot item: it opens nothing then, and only the customization frame marks it. A sub item,
// whose menu opens, does light up.
TEST_F(BarContainerItemTest, WhileCustomizingAPressedListOrContainerItemDoesNotLightUp) {
  Manager->SetStyle(bmsOffice11);
  Manager->SetCustomizingMode(true);
  Run();
  TCustomdxBarControl* toolbar = Bar->GetControl();
  // The inside of a link on the toolbar, clear of the customization frame along its edge.
  auto inside = [&](Integer index) {
    const orv::TSurface shot = orv::headless::CaptureWindow(toolbar->GetHandle());
    RECT window{};
    GetWindowRect(toolbar->GetHandle(), &window);
    POINT origin{0, 0};
    ClientToScreen(toolbar->GetHandle(), &origin);
    const TRect r = Bar->GetLinks()->GetItem(index)->GetItemRect();
    std::vector<orv::TPixel> pixels;
    for (Integer y = r.Top + 3; y < r.Bottom - 3; ++y)
      for (Integer x = r.Left + 3; x < r.Right - 3; ++x)
        pixels.push_back(shot.Pixel(x + origin.X - window.Left, y + origin.Y - window.Top));
    return pixels;
  };
  for (Integer index : {0, 1, 2}) {
    const std::vector<orv::TPixel> before = inside(index);
    ClickAt(toolbar, Bar->GetLinks()->GetItem(index)->GetItemRect());
    ASSERT_EQ(toolbar->GetSelectedItemControl(), ControlOf(index)) << index;
    if (index < 2)
      EXPECT_EQ(inside(index), before) << Bar->GetLinks()->GetItem(index)->GetItem()->GetCaption();
    else
      EXPECT_NE(inside(index), before) << "the sub item lights up with its menu open";
  }
  if (TdxBarSubMenuControl* menu = ControlOf(2)->GetSubMenuControl()) menu->HideControl();
  Manager->SetCustomizingMode(false);
  Run();
}

// While customizing, the second press of a double click on a list or container item is a press
// like the first: held, it may start dragging the item (the window takes the mouse for it).
TEST_F(BarContainerItemTest, WhileCustomizingTheSecondPressOfADoubleClickOnAListItemMayStartItsDrag) {
  Manager->SetCustomizingMode(true);
  Run();
  TCustomdxBarControl* toolbar = Bar->GetControl();
  for (Integer index : {0, 1}) {
    const TRect r = Bar->GetLinks()->GetItem(index)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(toolbar->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Run();
    ASSERT_EQ(toolbar->GetSelectedItemControl(), ControlOf(index));
    ASSERT_NE(GetCapture(), toolbar->GetHandle()) << "the first click is over";
    orv::headless::MouseDown();
    Run();
    EXPECT_EQ(GetCapture(), toolbar->GetHandle()) << Bar->GetLinks()->GetItem(index)->GetItem()->GetCaption();
    orv::headless::MouseUp();
    Run();
  }
  Manager->SetCustomizingMode(false);
  Run();
}

// A toolbar reset to its designed layout gives a container item in one of its menus its links
// back without counting a use of the item: a rarely used container stays behind the menu's
// expand button.
TEST_F(BarContainerItemTest, AResetBarLeavesARarelyUsedContainerItemOfItsMenusRarelyUsed) {
  Manager->SetStyle(bmsOffice11);
  Manager->SetUseFullReset(true);
  Form->SetName("Main");
  Manager->SetName("Bars");
  Places->SetName("Places");
  List->SetName("Towns");
  Container->SetName("Tools");
  for (Integer i = 0; i < Manager->GetItemCount(); ++i)
    if (Manager->GetItem(i)->GetName().empty()) Manager->GetItem(i)->SetName("Command" + IntToStr(i));
  TdxBarItemLinks* links = Places->GetItemLinks();
  links->GetItem(2)->SetMostRecentlyUsed(false);
  ASSERT_EQ(links->GetItem(2)->GetRecentIndex(), links->GetCount() - 1);
  Manager->WriteSnapshot();

  Bar->Reset();
  Run();
  ASSERT_EQ(links->GetItem(2)->GetItem(), Container);
  EXPECT_EQ(links->GetItem(2)->GetRecentIndex(), links->GetCount() - 1);
  // The menu shows the three used commands and keeps the container behind its expand button.
  EXPECT_EQ(links->CalcRecentItemCount(), 3);
}
