// The click path as the user starts it with the mouse: a click on a bar's button runs the
// manager's OnClickItem and then the item's OnClick under the item's guard; opening a sub item
// by a click is the sub item's click; an entry a list item generates counts as a use of the
// list's own link, while opening the list's menu clicks nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/runtime/Exceptions.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// What ran, in order: "manager X" for the manager's OnClickItem, "X" for an item's OnClick, and
// "error X: text" for a failure the application's handler was given with X as the sender.
struct TClickPathLog {
  std::vector<std::string> Events;
  void ManagerClick(TdxBarManager* sender, TdxBarItem* item) { Events.push_back("manager " + item->GetCaption()); }
  void Click(TObject* sender) { Events.push_back(static_cast<TdxBarItem*>(sender)->GetCaption()); }
  void FailingClick(TObject* sender) {
    Click(sender);
    throw Exception("no export folder");
  }
  void Error(TObject* sender, Exception& e) {
    auto* item = dynamic_cast<TdxBarItem*>(sender);
    Events.push_back("error " + (item ? item->GetCaption() : std::string("?")) + ": " + e.GetMessage());
  }
};

class BarClickPathTest : public BarFormTest {
 protected:
  BarClickPathTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetOnClickItem(TdxBarClickItemEvent(&Log, &TClickPathLog::ManagerClick));
    Application->SetOnException(TExceptionEvent(&Log, &TClickPathLog::Error));
    Manager->BeginUpdate();
    Bar = Manager->AddToolbar(true);
    Copy = NewTestButton(Manager, Form.get(), "Copy", TNotifyEvent(&Log, &TClickPathLog::Click));
    Bar->GetLinks()->AddItem(Copy);
    File = NewSubItem("File");
    Exit = NewTestButton(Manager, Form.get(), "Exit", TNotifyEvent(&Log, &TClickPathLog::Click));
    File->GetItemLinks()->AddItem(Exit);
    Bar->GetLinks()->AddItem(File);
    View = NewSubItem("View");
    View->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Grid", TNotifyEvent(&Log, &TClickPathLog::Click)));
    Bar->GetLinks()->AddItem(View);
    Recent = new TdxBarListItem(Form.get());
    Recent->SetParentComponent(Manager);
    Recent->SetCaption("Recent");
    Recent->GetItems()->Add("Omsk");
    Recent->GetItems()->Add("Tara");
    Recent->SetOnClick(TNotifyEvent(&Log, &TClickPathLog::Click));
    Bar->GetLinks()->AddItem(Recent);
    Manager->EndUpdate();
    Show();
  }
  void TearDown() override {
    Application->SetOnException(TExceptionEvent());
    BarFormTest::TearDown();
  }

  TdxBarSubItem* NewSubItem(const AnsiString& caption) {
    auto* item = new TdxBarSubItem(Form.get());
    item->SetParentComponent(Manager);
    item->SetCaption(caption);
    item->SetOnClick(TNotifyEvent(&Log, &TClickPathLog::Click));
    return item;
  }
  TdxBarItemLink* LinkOf(TdxBarItem* item) const {
    for (Integer i = 0; i < Bar->GetLinks()->GetCount(); ++i)
      if (Bar->GetLinks()->GetItem(i)->GetItem() == item) return Bar->GetLinks()->GetItem(i);
    return nullptr;
  }
  // A left press and release at the centre of a rectangle of a bar window's client area.
  static void ClickIn(TCustomdxBarControl* window, const TRect& r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
  }
  void ClickOnBar(TdxBarItem* item) { ClickIn(Bar->GetControl(), LinkOf(item)->GetItemRect()); }
  TdxBarSubMenuControl* MenuOf(TdxBarItem* item) const {
    auto* control = dynamic_cast<TdxBarSubItemControl*>(LinkOf(item)->GetControl());
    return control ? control->GetSubMenuControl() : nullptr;
  }

  TClickPathLog Log;
  TdxBar* Bar = nullptr;
  TdxBarButton* Copy = nullptr;
  TdxBarSubItem* File = nullptr;
  TdxBarButton* Exit = nullptr;
  TdxBarSubItem* View = nullptr;
  TdxBarListItem* Recent = nullptr;
};

}  // namespace

TEST_F(BarClickPathTest, AMouseClickRunsTheManagersOnClickItemThenTheItemsOnClick) {
  ClickOnBar(Copy);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"manager Copy", "Copy"}));

  // A command in an open menu goes the same way.
  Log.Events.clear();
  ClickOnBar(File);
  TdxBarSubMenuControl* menu = MenuOf(File);
  ASSERT_NE(menu, nullptr);
  Log.Events.clear();
  ClickIn(menu, Exit->GetLink(0)->GetItemRect());
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"manager Exit", "Exit"}));
  EXPECT_EQ(MenuOf(File), nullptr);
}

TEST_F(BarClickPathTest, AFailingOnClickIsReportedWithTheItemAndTheBarGoesOn) {
  Copy->SetOnClick(TNotifyEvent(&Log, &TClickPathLog::FailingClick));
  ClickOnBar(Copy);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"manager Copy", "Copy", "error Copy: no export folder"}));
  // The button is not left pressed, and the next click runs again.
  EXPECT_FALSE(LinkOf(Copy)->GetControl()->GetPressed());
  Log.Events.clear();
  ClickOnBar(Copy);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"manager Copy", "Copy", "error Copy: no export folder"}));
}

TEST_F(BarClickPathTest, OpeningASubItemByAClickIsItsClick) {
  ClickOnBar(File);
  ASSERT_NE(MenuOf(File), nullptr);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"manager File", "File"}));
  // A click on the open sub item leaves its menu open and clicks nothing more.
  ClickOnBar(File);
  EXPECT_NE(MenuOf(File), nullptr);
  EXPECT_EQ(Log.Events.size(), 2u);
  // Moving on to the next sub item while the menus are open opens it: its click.
  const TRect r = LinkOf(View)->GetItemRect();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(Bar->GetControl()->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_NE(MenuOf(View), nullptr);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"manager File", "File", "manager View", "View"}));
}

TEST_F(BarClickPathTest, AListEntryCountsAUseOfTheListsOwnLinkAndOpeningTheListClicksNothing) {
  TdxBarItemLink* own = LinkOf(Recent);
  const Integer uses = own->GetUseCount();
  ClickOnBar(Recent);
  TdxBarSubMenuControl* menu = MenuOf(Recent);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(Log.Events.empty()) << "opening the list's menu is no click of the list";
  ASSERT_EQ(menu->GetViewInfoCount(), 2);
  TdxBarItemControl* entry = menu->GetViewInfoControl(1);
  EXPECT_EQ(entry->GetItemLink()->GetSourceLink(), own);
  ClickIn(menu, entry->GetItemRect());
  EXPECT_EQ(Recent->GetItemIndex(), 1);
  EXPECT_EQ(Log.Events.back(), "Recent");
  EXPECT_EQ(own->GetUseCount(), uses + 1);
}
