// The quick-customization menu of a toolbar ("Add or Remove Buttons"): one check entry per
// link of the toolbar; a click hides or shows that link on the toolbar and leaves the menu open
// with the check updated.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarQuickCust.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarQuickCustTest : public orv::test::HeadlessFormTest {
 protected:
  BarQuickCustTest() : HeadlessFormTest({100, 100, 320, 200}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
    Manager->SetStyle(bmsFlat);
    Manager->BeginUpdate();
    Toolbar = Manager->AddToolbar(false);
    for (const char* caption : {"Find", "Copy", "Export"}) {
      auto* button = new TdxBarButton(Form.get());
      button->SetParentComponent(Manager);
      button->SetCaption(caption);
      Toolbar->GetLinks()->AddItem(button);
    }
    Toolbar->SetVisible(true);
    Manager->EndUpdate();
  }
  void TearDown() override {
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }

  // Clicks the centre of a link's rectangle in its bar window.
  void ClickLink(TdxBarItemLink* link) {
    TCustomdxBarControl* window = link->GetBarControl();
    ASSERT_NE(window, nullptr);
    const TRect r = link->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    orv::headless::Click(p.X, p.Y);
    Run();
  }

  // Opens a popup menu holding the toolbar's quick-customization entry and clicks the entry: the
  // list of the toolbar's buttons opens; null when it does not. ClosePopup frees the menu.
  TdxBarItemLinks* OpenButtonList() {
    Popup = new TdxBarPopupMenu(Form.get());
    Popup->SetBarManager(Manager);
    TdxBarQuickAccessItem* access = AddQuickCustomizationItem(Toolbar, Popup->GetItemLinks());
    if (!access) return nullptr;
    Show();
    Popup->PopupEx(150, 150, 0, 0, true, nullptr, false, nullptr);
    Run();
    ClickLink(Popup->GetItemLinks()->GetItem(0));
    TdxBarItemLinks* entries = access->GetLinks();
    return entries->GetBarControl() ? entries : nullptr;
  }
  // Unchecks "Copy" in the open list while its button is on the toolbar (the button leaves it),
  // rests the mouse on the entry and paints the menu: the entry, or null when it is not the
  // unchecked entry under the mouse.
  TdxBarQuickCustItemControl* HoverUncheckedCopy(TdxBarItemLinks* entries) {
    if (Toolbar->GetLinks()->GetItem(1)->GetVisible()) ClickLink(entries->GetItem(1));
    TCustomdxBarControl* menu = entries->GetBarControl();
    auto* entry = dynamic_cast<TdxBarQuickCustItemControl*>(entries->GetItem(1)->GetControl());
    if (!menu || !entry || entry->IsChecked()) return nullptr;
    PointAt(entries->GetItem(1));
    if (menu->GetSelectedItemControl() != entry) return nullptr;
    UpdateWindow(menu->GetHandle());
    return entry;
  }
  void ClosePopup() {
    orv::Free(Popup);
    Popup = nullptr;
    Run();
  }

  // Moves the pointer to the centre of a link's rectangle in its bar window.
  void PointAt(TdxBarItemLink* link) {
    const TRect r = link->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(link->GetBarControl()->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // Paints a bar window whole, as after it was covered.
  static void RepaintWhole(TCustomdxBarControl* window) {
    InvalidateRect(window->GetHandle(), nullptr, FALSE);
    UpdateWindow(window->GetHandle());
  }

  // What the calling program takes away next (a toolbar link or button), from a handler of its
  // own: TakeAwayVictim frees it once. The manager's OnClickItem is such a handler from
  // TakeAwayOnClickItem on; TakeAwayByTimer makes a timer one and runs the clock until it fired.
  void TakeAwayVictim() {
    TObject* gone = Victim;
    Victim = nullptr;
    orv::Free(gone);
  }
  void TakeAwayOnClickItem() { Manager->SetOnClickItem(TdxBarClickItemEvent(this, &BarQuickCustTest::ItemClicked)); }
  void TakeAwayByTimer() {
    orv::test::Owned<TTimer> timer(new TTimer(nullptr));
    timer->SetInterval(100);
    timer->SetOnTimer(TNotifyEvent(this, &BarQuickCustTest::TimerFired));
    for (Integer i = 0; i < 10 && Victim; ++i) {
      orv::headless::AdvanceTime(100);
      Run();
    }
  }

  TdxBarManager* Manager = nullptr;
  TdxBar* Toolbar = nullptr;
  TdxBarPopupMenu* Popup = nullptr;
  TObject* Victim = nullptr;

 private:
  void ItemClicked(TdxBarManager*, TdxBarItem*) {
    if (Victim) TakeAwayVictim();
  }
  void TimerFired(TObject*) {
    if (Victim) TakeAwayVictim();
  }
};

}  // namespace

TEST_F(BarQuickCustTest, ACheckEntryHidesItsToolbarButtonAndTheMenuStaysOpen) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  TdxBarQuickAccessItem* access = AddQuickCustomizationItem(Toolbar, popup->GetItemLinks());
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->GetCaption(), "&Add or Remove Buttons");
  Show();
  TdxBarItemLink* copy = Toolbar->GetLinks()->GetItem(1);
  EXPECT_FALSE(RectIsEmpty(copy->GetItemRect()));
  popup->PopupEx(150, 150, 0, 0, true, nullptr, false, nullptr);
  Run();
  ASSERT_TRUE(popup->IsShown());
  ClickLink(popup->GetItemLinks()->GetItem(0));
  TdxBarItemLinks* entries = access->GetLinks();
  // The three check entries and "&Customize..." (a manager made in code offers no reset).
  ASSERT_EQ(entries->GetCount(), 4);
  ASSERT_NE(entries->GetBarControl(), nullptr);
  auto* entry = dynamic_cast<TdxBarQuickCustItemControl*>(entries->GetItem(1)->GetControl());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetCaption(), "Copy");
  EXPECT_TRUE(entry->IsChecked());
  {
    const orv::TImageCheck check = orv::MatchGoldenImage(
        orv::headless::CaptureWindow(entries->GetBarControl()->GetHandle()),
        std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/bar_quickcust_menu_flat.png");
    EXPECT_TRUE(check) << check.Message;
  }
  ClickLink(entries->GetItem(1));
  // The toolbar no longer shows the button; the menu is still open, the entry unchecked.
  EXPECT_FALSE(copy->GetVisible());
  EXPECT_TRUE(RectIsEmpty(copy->GetItemRect()) || !copy->GetControl());
  ASSERT_NE(entries->GetBarControl(), nullptr);
  EXPECT_TRUE(IsWindowVisible(entries->GetBarControl()->GetHandle()));
  entry = dynamic_cast<TdxBarQuickCustItemControl*>(entries->GetItem(1)->GetControl());
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->IsChecked());
  // A second click shows it again.
  ClickLink(entries->GetItem(1));
  EXPECT_TRUE(copy->GetVisible());
  EXPECT_FALSE(RectIsEmpty(copy->GetItemRect()));
}

TEST_F(BarQuickCustTest, NoEntryForAToolbarThatDoesNotAllowQuickCustomizing) {
  Toolbar->SetAllowQuickCustomizing(false);
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  EXPECT_EQ(AddQuickCustomizationItem(Toolbar, popup->GetItemLinks()), nullptr);
  EXPECT_EQ(popup->GetItemLinks()->GetCount(), 0);
}

// The toolbar's own mark: its popup ends with the "Add or Remove Buttons" entry, whose menu
// hides a button of the toolbar; the look without quick customizing adds none.
TEST_F(BarQuickCustTest, TheMarkPopupsEntryHidesAToolbarButton) {
  Show();
  auto* window = dynamic_cast<TdxBarControl*>(Toolbar->GetControl());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsMarkVisible());
  const TRect mark = window->GetMarkScreenRect();
  orv::headless::Click((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2);
  Run();
  TdxBarQuickControl* popup = window->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(IsWindowVisible(popup->GetHandle()));
  // Every button fits, so the entry is all the popup lists.
  ASSERT_EQ(popup->GetItemLinks()->GetCount(), 1);
  TdxBarItemLink* entryLink = popup->GetItemLinks()->GetItem(0);
  auto* access = dynamic_cast<TdxBarQuickAccessItem*>(entryLink->GetItem());
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->GetToolbar(), Toolbar);

  ClickLink(entryLink);
  TdxBarItemLinks* entries = access->GetLinks();
  ASSERT_EQ(entries->GetCount(), 4);
  ASSERT_NE(entries->GetBarControl(), nullptr);
  TdxBarItemLink* copy = Toolbar->GetLinks()->GetItem(1);
  ASSERT_FALSE(RectIsEmpty(copy->GetItemRect()));
  ClickLink(entries->GetItem(1));
  EXPECT_FALSE(copy->GetVisible());
  EXPECT_TRUE(RectIsEmpty(copy->GetItemRect()) || !copy->GetControl());
  ASSERT_NE(entries->GetBarControl(), nullptr);
  EXPECT_TRUE(IsWindowVisible(entries->GetBarControl()->GetHandle()));

  // Escape closes the menus one at a time; the mark is normal again and, a moment later, the
  // entry made for the popup is gone. The mark opens again.
  TcxObjectLink* accessLink = CreateObjectLink(access);
  for (Integer i = 0; i < 3 && window->GetMarkState() == 2; ++i) {
    orv::headless::KeyDown(VK_ESCAPE);
    orv::headless::KeyUp(VK_ESCAPE);
    Run();
  }
  EXPECT_NE(window->GetMarkState(), 2);
  orv::headless::AdvanceTime(50);
  Run();
  EXPECT_EQ(accessLink->Ref, nullptr);
  // The mark, nearer now that the toolbar shows a button less.
  const TRect markNow = window->GetMarkScreenRect();
  orv::headless::Click((markNow.Left + markNow.Right) / 2, (markNow.Top + markNow.Bottom) / 2);
  Run();
  EXPECT_EQ(window->GetMarkState(), 2);
  ReleaseObjectLink(accessLink);
}

// The mark's popup and the menu of its "Add or Remove Buttons" entry are the quick-customization
// windows (a toolbar is not). In the Office 2003 look the entry whose menu is open is drawn in its
// state, pressed in a popup, where an open item elsewhere is joined to its menu by the gradient
// of the joint colours.
TEST_F(BarQuickCustTest, TheEntrysMenuIsAQuickCustomizationWindowAndTheOpenEntryKeepsItsStateColour) {
  Manager->SetStyle(bmsOffice11);
  Show();
  auto* window = dynamic_cast<TdxBarControl*>(Toolbar->GetControl());
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsQuickControl());
  const TRect mark = window->GetMarkScreenRect();
  orv::headless::Click((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2);
  Run();
  TdxBarQuickControl* popup = window->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->IsQuickControl());
  TdxBarItemLink* entryLink = popup->GetItemLinks()->GetItem(0);
  auto* access = dynamic_cast<TdxBarQuickAccessItem*>(entryLink->GetItem());
  ASSERT_NE(access, nullptr);
  const TRect r = entryLink->GetItemRect();
  const std::uint32_t closed = orv::PixelToColor(orv::headless::CaptureClient(popup->GetHandle()).Pixel(r.Left + 3, r.Top + 3));
  ClickLink(entryLink);
  TCustomdxBarControl* menu = access->GetLinks()->GetBarControl();
  ASSERT_NE(dynamic_cast<TdxBarQuickAccessSubControl*>(menu), nullptr);
  EXPECT_TRUE(menu->IsQuickControl());
  ASSERT_TRUE(entryLink->GetControl()->IsDroppedDown());
  // Pressed in a popup: one colour from top to bottom, not the gradient of the joint colours.
  const orv::TSurface surface = orv::headless::CaptureClient(popup->GetHandle());
  const std::uint32_t pressed = std::uint32_t(ColorToRGB(Office11PopupOwnerColor));
  EXPECT_NE(closed, pressed);
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(r.Left + 3, r.Top + 3)), pressed);
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(r.Left + 3, r.Bottom - 4)), pressed);
}

// The standard look draws no customize arrow and its mark opens only from the keyboard, on a
// toolbar too long for its row; the popup it opens ends with the entry all the same, the toolbar
// allowing quick customizing.
TEST_F(BarQuickCustTest, TheStandardLooksMarkPopupEndsWithTheEntryToo) {
  Manager->SetStyle(bmsStandard);
  Manager->BeginUpdate();
  TdxBar* main = Manager->AddToolbar(true);
  main->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Menu"));
  main->SetVisible(true);
  for (Integer i = 0; i < 30; ++i) Toolbar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "More"));
  Manager->EndUpdate();
  Show();
  Run();
  auto* window = dynamic_cast<TdxBarControl*>(Toolbar->GetControl());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsMarkVisible());
  const auto press = [](Word key) {
    orv::headless::PressKey(key);
    Run();
  };
  press(VK_F10);
  orv::headless::KeyDown(VK_CONTROL);
  press(VK_TAB);
  orv::headless::KeyUp(VK_CONTROL);
  Run();
  ASSERT_TRUE(window->IsActive());
  for (Integer i = 0; i < 40 && window->GetMarkState() != 1; ++i) press(VK_TAB);
  ASSERT_EQ(window->GetMarkState(), 1);
  press(VK_RETURN);
  TdxBarQuickControl* popup = window->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  TdxBarItemLinks* links = popup->GetItemLinks();
  ASSERT_GT(links->GetCount(), 1) << "the buttons without room, then the entry";
  auto* entry = dynamic_cast<TdxBarQuickAccessItem*>(links->GetItem(links->GetCount() - 1)->GetItem());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetToolbar(), Toolbar);
  EXPECT_TRUE(links->GetItem(links->GetCount() - 1)->GetBeginGroup());
}

TEST_F(BarQuickCustTest, AnEntryForgetsItsToolbarWhenTheToolbarGoes) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  TdxBarQuickAccessItem* access = AddQuickCustomizationItem(Toolbar, popup->GetItemLinks());
  ASSERT_NE(access, nullptr);
  Toolbar->Free();
  EXPECT_EQ(access->GetToolbar(), nullptr);
  // Opening its menu now lists nothing instead of reading the freed toolbar.
  access->FillQuickCustomizationMenu(access->GetLinks());
  EXPECT_EQ(access->GetLinks()->GetCount(), 0);
}

TEST_F(BarQuickCustTest, CustomizeEntryOpensTheFormAndIsDisabledWhileItIsOpen) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  TdxBarQuickAccessItem* access = AddQuickCustomizationItem(Toolbar, popup->GetItemLinks());
  ASSERT_NE(access, nullptr);
  Show();
  TdxBarItemLinks* entries = access->GetLinks();
  access->FillQuickCustomizationMenu(entries);
  ASSERT_EQ(entries->GetCount(), 4);
  TdxBarItemLink* customize = entries->GetItem(3);
  EXPECT_EQ(customize->GetItem()->GetCaption(), "&Customize...");
  EXPECT_NE(dynamic_cast<TdxBarQuickCustExtButton*>(customize->GetItem()), nullptr);
  // Without a reset entry before it, it starts the group itself.
  EXPECT_TRUE(customize->GetBeginGroup());
  EXPECT_TRUE(customize->GetItem()->GetEnabled());
  // The entry is none of the manager's commands.
  EXPECT_LT(Manager->GetItemList()->IndexOf(customize->GetItem()), 0);
  customize->GetItem()->Click();
  Run();
  EXPECT_NE(GetActiveCustomizationForm(), nullptr);
  entries->Clear();
  access->FillQuickCustomizationMenu(entries);
  ASSERT_EQ(entries->GetCount(), 4);
  EXPECT_FALSE(entries->GetItem(3)->GetItem()->GetEnabled());
  Manager->SetCustomizingMode(false);
  Run();

  // A manager that may not be customized offers no such entry.
  Manager->SetCanCustomize(false);
  entries->Clear();
  access->FillQuickCustomizationMenu(entries);
  EXPECT_EQ(entries->GetCount(), 3);
}

namespace {

const char* const kQuickResetForm = R"(object FQuickReset: TForm
  Left = 60
  Top = 60
  Caption = 'Quick reset'
  ClientHeight = 160
  ClientWidth = 360
  object dxBarManager1: TdxBarManager
    Style = bmsFlat
    object dxBarManager1Bar1: TdxBar
      Caption = 'Edit'
      DockingStyle = dsTop
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bCut'
        end
        item
          Visible = True
          ItemName = 'bCopy'
        end
        item
          Visible = True
          ItemName = 'sbMore'
        end>
      Row = 0
      Visible = True
    end
    object bCut: TdxBarButton
      Caption = 'Cut'
    end
    object bCopy: TdxBarButton
      Caption = 'Copy'
    end
    object bPaste: TdxBarButton
      Caption = 'Paste'
    end
    object sbMore: TdxBarSubItem
      Caption = 'More'
      ItemLinks = <
        item
          Visible = True
          ItemName = 'bPaste'
        end>
    end
  end
end
)";

class BarQuickResetTest : public orv::test::HeadlessFormTest {
 protected:
  BarQuickResetTest() : HeadlessFormTest({100, 100, 360, 160}) {}
  void SetUp() override {
    HeadlessFormTest::SetUp();
    ResetBarServices();
  }
  void TearDown() override {
    orv::SetMessageBoxHandler(nullptr);
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }
};

}  // namespace

TEST_F(BarQuickResetTest, ResetEntryAsksAndReadsTheDesignedToolbarBack) {
  TdxBarManager* manager = ShowFormFromText(Form.get(), kQuickResetForm);
  ASSERT_NE(manager, nullptr);
  TdxBar* bar = manager->GetBar(0);
  std::vector<std::string> events;
  auto before = [&events](TdxBarManager* m, TdxBar* b) {
    events.push_back("before " + b->GetCaption() + (m->IsUpdateLocked() ? " locked" : ""));
  };
  auto after = [&events](TdxBarManager* m, TdxBar* b) {
    events.push_back("after " + b->GetCaption() + (m->IsUpdateLocked() ? " locked" : ""));
  };
  manager->SetOnBarBeforeReset(TdxBarEvent::Callable(before));
  manager->SetOnBarAfterReset(TdxBarEvent::Callable(after));
  // The user hides Copy and empties the sub item's menu.
  TdxBarItemLink* copy = bar->GetLinks()->GetItem(1);
  copy->SetVisible(false);
  auto* more = dynamic_cast<TdxBarSubItem*>(manager->GetItemByName("sbMore"));
  ASSERT_NE(more, nullptr);
  more->GetItemLinks()->GetItem(0)->Free();

  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(manager);
  TdxBarQuickAccessItem* access = AddQuickCustomizationItem(bar, popup->GetItemLinks());
  ASSERT_NE(access, nullptr);
  TdxBarItemLinks* entries = access->GetLinks();
  access->FillQuickCustomizationMenu(entries);
  // Three check entries (the hidden link too), then the reset entry starting its group and the
  // customize entry right after it.
  ASSERT_EQ(entries->GetCount(), 5);
  TdxBarItemLink* reset = entries->GetItem(3);
  EXPECT_EQ(reset->GetItem()->GetCaption(), "&Reset Toolbar");
  EXPECT_TRUE(reset->GetBeginGroup());
  EXPECT_EQ(entries->GetItem(4)->GetItem()->GetCaption(), "&Customize...");
  EXPECT_FALSE(entries->GetItem(4)->GetBeginGroup());

  std::vector<std::string> questions;
  Integer answer = IDCANCEL;
  orv::SetMessageBoxHandler([&](HWND, const AnsiString& text, const AnsiString&, UINT type) {
    questions.push_back(text + ((type & MB_OKCANCEL) && (type & MB_ICONWARNING) ? " (ok/cancel, warning)" : ""));
    return answer;
  });
  reset->GetItem()->Click();
  EXPECT_EQ(questions, (std::vector<std::string>{
                           "Are you sure you want to reset the changes made to the 'Edit' toolbar? (ok/cancel, warning)"}));
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(bar->GetLinks()->GetItem(1)->GetVisible());

  answer = IDOK;
  reset->GetItem()->Click();
  Run();
  // The events stand outside the manager's update lock; the bar's links are the designed ones,
  // the sub item's own links stay as the user left them.
  EXPECT_EQ(events, (std::vector<std::string>{"before Edit", "after Edit"}));
  ASSERT_EQ(bar->GetLinks()->GetCount(), 3);
  EXPECT_TRUE(bar->GetLinks()->GetItem(1)->GetVisible());
  EXPECT_EQ(more->GetItemLinks()->GetCount(), 0);

  // A full reset gives the sub item its designed links back as well.
  manager->SetUseFullReset(true);
  bar->Reset();
  ASSERT_EQ(more->GetItemLinks()->GetCount(), 1);
  EXPECT_EQ(more->GetItemLinks()->GetItem(0)->GetItem()->GetName(), "bPaste");

  // A bar whose caption the designed layout does not know is left alone, without events.
  events.clear();
  bar->SetCaption("Renamed");
  bar->GetLinks()->GetItem(0)->SetVisible(false);
  bar->Reset();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(bar->GetLinks()->GetItem(0)->GetVisible());
}

// The toolbar read back by its reset entry shows every designed button again, as wide as it was
// designed: the links read back get their controls, not only the window its place.
TEST_F(BarQuickResetTest, AResetToolbarShowsEveryDesignedButtonAgain) {
  TdxBarManager* manager = ShowFormFromText(Form.get(), kQuickResetForm);
  ASSERT_NE(manager, nullptr);
  TdxBar* bar = manager->GetBar(0);
  ASSERT_NE(bar->GetControl(), nullptr);
  RECT designed{};
  GetWindowRect(bar->GetControl()->GetHandle(), &designed);
  // The user hides Copy.
  bar->GetLinks()->GetItem(1)->SetVisible(false);
  Run();

  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(manager);
  TdxBarQuickAccessItem* access = AddQuickCustomizationItem(bar, popup->GetItemLinks());
  ASSERT_NE(access, nullptr);
  access->FillQuickCustomizationMenu(access->GetLinks());
  TdxBarItemLink* reset = access->GetLinks()->GetItem(3);
  ASSERT_EQ(reset->GetItem()->GetCaption(), "&Reset Toolbar");
  orv::SetMessageBoxHandler([](HWND, const AnsiString&, const AnsiString&, UINT) { return IDOK; });
  reset->GetItem()->Click();
  Run();

  ASSERT_NE(bar->GetControl(), nullptr);
  RECT shown{};
  GetWindowRect(bar->GetControl()->GetHandle(), &shown);
  EXPECT_EQ(shown.Right - shown.Left, designed.Right - designed.Left);
  ASSERT_EQ(bar->GetLinks()->GetCount(), 3);
  for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i) {
    TdxBarItemLink* link = bar->GetLinks()->GetItem(i);
    EXPECT_NE(link->GetControl(), nullptr) << link->GetItem()->GetName();
    EXPECT_FALSE(RectIsEmpty(link->GetItemRect())) << link->GetItem()->GetName();
  }
}

// The entry under the mouse shows its check area in the selection's look, as a checked menu
// item under the mouse does: the check area is part of the highlighted entry.
TEST_F(BarQuickCustTest, TheCheckAreaOfTheEntryUnderTheMouseIsHighlighted) {
  TdxBarItemLinks* entries = OpenButtonList();
  ASSERT_NE(entries, nullptr);
  HWND menu = entries->GetBarControl()->GetHandle();
  // A point inside the check area, clear of the check mark: near its top-left corner.
  auto checkAreaPixel = [&](Integer index) {
    const TRect r = entries->GetItem(index)->GetItemRect();
    const orv::TSurface pixels = orv::headless::CaptureClient(menu);
    return pixels.Pixel(r.Left + 4, r.Top + 4) & 0xFFFFFF;
  };
  const orv::TPixel before = checkAreaPixel(1);
  const TRect r = entries->GetItem(1)->GetItemRect();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(menu, &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_EQ(entries->GetBarControl()->GetSelectedItemControl(), entries->GetItem(1)->GetControl());
  UpdateWindow(menu);
  EXPECT_NE(checkAreaPixel(1), before);
  EXPECT_EQ(checkAreaPixel(2), before);
}

// In the classic looks an entry's check area under the mouse is not raised like a button: a
// check mark in a menu gets an edge only while checked (sunken), and the area of an unchecked
// entry stays in the selection's colour up to its edge.
TEST_F(BarQuickCustTest, TheClassicLooksRaiseNoEdgeAroundTheCheckAreaOfAnUncheckedEntry) {
  for (const TdxBarManagerStyle style : {bmsStandard, bmsEnhanced}) {
    SCOPED_TRACE(style == bmsStandard ? "standard" : "enhanced");
    Manager->SetStyle(style);
    TdxBarItemLinks* entries = OpenButtonList();
    ASSERT_NE(entries, nullptr);
    ASSERT_NE(HoverUncheckedCopy(entries), nullptr);
    // The check area is the square at the entry's left end.
    const TRect r = entries->GetItem(1)->GetItemRect();
    const orv::TSurface pixels = orv::headless::CaptureClient(entries->GetBarControl()->GetHandle());
    const std::uint32_t selection = std::uint32_t(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF;
    const Integer side = r.Height();
    for (const TPoint corner : {TPoint{r.Left, r.Top}, TPoint{r.Left + side - 1, r.Bottom - 1}}) {
      SCOPED_TRACE(testing::Message() << corner.X << "," << corner.Y);
      EXPECT_EQ(orv::PixelToColor(pixels.Pixel(corner.X, corner.Y)) & 0xFFFFFF, selection);
    }
    ClosePopup();
  }
}

// In the Office 2003 look the check area of an unchecked entry under the mouse is filled with the
// selection's colour up to its edge: only a checked entry's area gets a frame.
TEST_F(BarQuickCustTest, AnOffice2003UncheckedEntryUnderTheMouseHasNoFrameAroundItsCheckArea) {
  Manager->SetStyle(bmsOffice11);
  TdxBarItemLinks* entries = OpenButtonList();
  ASSERT_NE(entries, nullptr);
  ASSERT_NE(HoverUncheckedCopy(entries), nullptr);
  const TRect r = entries->GetItem(1)->GetItemRect();
  const TRect check{r.Left + 1, r.Top + 1, r.Left + r.Height() - 1, r.Bottom - 1};
  const std::uint32_t selection = std::uint32_t(ColorToRGB(Office11SelectedColor)) & 0xFFFFFF;
  const orv::TSurface pixels = orv::headless::CaptureClient(entries->GetBarControl()->GetHandle());
  const Integer midX = (check.Left + check.Right) / 2, midY = (check.Top + check.Bottom) / 2;
  for (const TPoint at : {TPoint{check.Left, check.Top}, TPoint{check.Right - 1, check.Bottom - 1},
                          TPoint{midX, check.Top}, TPoint{check.Left, midY}}) {
    SCOPED_TRACE(testing::Message() << at.X << "," << at.Y);
    EXPECT_EQ(orv::PixelToColor(pixels.Pixel(at.X, at.Y)) & 0xFFFFFF, selection);
  }
  ClosePopup();
}

// In the flat look an unchecked entry's square is edged with the toolbar colour, and under the
// mouse the area inside that edge is the selection's colour up to the edge: the edge takes the
// square's outermost pixels, not the highlighted area's.
TEST_F(BarQuickCustTest, AFlatUncheckedEntryUnderTheMouseIsHighlightedUpToTheToolbarColouredEdgeOfItsSquare) {
  TdxBarItemLinks* entries = OpenButtonList();
  ASSERT_NE(entries, nullptr);
  ASSERT_NE(HoverUncheckedCopy(entries), nullptr);
  const TRect r = entries->GetItem(1)->GetItemRect();
  LOGBRUSH toolbar{}, selection{};
  GetObject(Manager->GetFlatToolbarBrush(), sizeof(toolbar), &toolbar);
  GetObject(Manager->GetPainter()->GetSelectionBrush(), sizeof(selection), &selection);
  ASSERT_NE(toolbar.lbColor & 0xFFFFFF, selection.lbColor & 0xFFFFFF);
  const Integer side = r.Height();
  const TRect square{r.Left, r.Top, r.Left + side, r.Bottom};
  const TRect inside{square.Left + 1, square.Top + 1, square.Right - 1, square.Bottom - 1};
  const orv::TSurface pixels = orv::headless::CaptureClient(entries->GetBarControl()->GetHandle());
  struct Case {
    TPoint at;
    COLORREF expected;
  };
  const Integer midX = (square.Left + square.Right) / 2, midY = (square.Top + square.Bottom) / 2;
  const Case cases[] = {
      {{square.Left, square.Top}, toolbar.lbColor},          {{square.Right - 1, square.Bottom - 1}, toolbar.lbColor},
      {{midX, square.Top}, toolbar.lbColor},                 {{square.Left, midY}, toolbar.lbColor},
      {{inside.Left, inside.Top}, selection.lbColor},        {{inside.Right - 1, inside.Bottom - 1}, selection.lbColor},
      {{midX, inside.Top}, selection.lbColor},               {{inside.Left, midY}, selection.lbColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
    EXPECT_EQ(orv::PixelToColor(pixels.Pixel(c.at.X, c.at.Y)) & 0xFFFFFF, c.expected & 0xFFFFFF);
  }
  ClosePopup();
}

namespace {

// A theme library whose themed parts paint their whole rectangle green.
const COLORREF kQcThemeGreen = RGB(0, 160, 0);
HTHEME QcThemeOpen(HANDLE, const char16_t* classList) { return classList && *classList ? 100 + HTHEME(*classList) : 7; }
HRESULT QcThemeClose(HTHEME) { return S_OK; }
BOOL QcThemeActive() { return TRUE; }
HRESULT QcThemeDraw(HTHEME, HDC dc, int, int, const RECT* rect, const RECT*) {
  HBRUSH brush = CreateSolidBrush(kQcThemeGreen);
  FillRect(dc, rect, brush);
  DeleteObject(brush);
  return S_OK;
}

}  // namespace

// In the XP look the check area of an unchecked entry under the mouse is a check mark's cell: a
// plain fill of the selection, not a hot themed button; a checked entry's cell is the themed
// checked button.
TEST_F(BarQuickCustTest, AnXPUncheckedEntryUnderTheMouseHasAPlainSelectedCheckArea) {
  orv::TThemeLibrary theme;
  theme.OpenThemeData = QcThemeOpen;
  theme.CloseThemeData = QcThemeClose;
  theme.IsThemeActive = QcThemeActive;
  theme.DrawThemeBackground = QcThemeDraw;
  orv::BindThemeLibrary(&theme);
  TdxBarXPPainter::MeasureThemeMetrics();
  struct TUnbind {
    ~TUnbind() {
      orv::BindThemeLibrary(nullptr);
      TdxBarXPPainter::MeasureThemeMetrics();
    }
  } unbind;
  Manager->SetStyle(bmsXP);
  ASSERT_EQ(Manager->GetPainterClass(), TdxBarXPPainter::StaticClass());
  TdxBarItemLinks* entries = OpenButtonList();
  ASSERT_NE(entries, nullptr);
  ASSERT_NE(HoverUncheckedCopy(entries), nullptr);
  const std::uint32_t selection = std::uint32_t(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF;
  const orv::TSurface pixels = orv::headless::CaptureClient(entries->GetBarControl()->GetHandle());
  auto centreOfCheck = [&](Integer index) {
    const TRect r = entries->GetItem(index)->GetItemRect();
    return orv::PixelToColor(pixels.Pixel(r.Left + r.Height() / 2, r.Top + 3)) & 0xFFFFFF;
  };
  EXPECT_EQ(centreOfCheck(1), selection);
  // "Export" is checked and not under the mouse.
  EXPECT_EQ(centreOfCheck(2), std::uint32_t(kQcThemeGreen));
  ClosePopup();
}

// The user opens the toolbar's mark, its "Add or Remove Buttons" and clicks "Customize...": the
// mark's popup closes with the click and customizing starts; the mark is normal again.
TEST_F(BarQuickCustTest, CustomizeChosenFromTheMarksPopupStartsCustomizing) {
  Manager->SetStyle(bmsOffice11);
  Show();
  auto* toolbar = dynamic_cast<TdxBarControl*>(Toolbar->GetControl());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(toolbar->IsMarkVisible());
  const TRect mark = toolbar->GetMarkScreenRect();
  const TPoint at{(mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2};
  orv::headless::MouseMove(at.X, at.Y);
  Run();
  orv::headless::Click(at.X, at.Y);
  Run();
  TdxBarQuickControl* quick = toolbar->GetQuickControl();
  ASSERT_NE(quick, nullptr);
  TdxBarItemLinks* offered = quick->GetItemLinks();
  ASSERT_GT(offered->GetCount(), 0);
  TdxBarItemLink* addOrRemove = offered->GetItem(offered->GetCount() - 1);
  ASSERT_EQ(addOrRemove->GetItem()->GetCaption(), "&Add or Remove Buttons");
  ClickLink(addOrRemove);
  auto* access = static_cast<TdxBarQuickAccessItem*>(addOrRemove->GetItem());
  TdxBarItemLinks* entries = access->GetLinks();
  ASSERT_NE(entries->GetBarControl(), nullptr);
  TdxBarItemLink* customize = entries->GetItem(entries->GetCount() - 1);
  ASSERT_EQ(customize->GetItem()->GetCaption(), "&Customize...");
  ClickLink(customize);
  EXPECT_TRUE(Manager->IsCustomizing());
  EXPECT_NE(GetActiveCustomizationForm(), nullptr);
  EXPECT_EQ(toolbar->GetQuickControl(), nullptr);
  Manager->SetCustomizingMode(false);
  Run();
  ASSERT_NE(Toolbar->GetControl(), nullptr);
  EXPECT_EQ(static_cast<TdxBarControl*>(Toolbar->GetControl())->GetMarkState(), 0);
}

// In a menu of large entries a check entry shows the large image of the button it stands for:
// that button's large glyph, or its large image index into the manager's large images.
TEST_F(BarQuickCustTest, ACheckEntryInALargeMenuShowsItsButtonsLargeImage) {
  TdxBarItem* copy = Toolbar->GetLinks()->GetItem(1)->GetItem();
  orv::test::Owned<TBitmap> largeGlyph(new TBitmap);
  largeGlyph->SetSize(32, 32);
  orv::test::Owned<TImageList> large(new TImageList(nullptr));
  large->SetWidth(24);
  large->SetHeight(24);
  for (Integer i = 0; i < 3; ++i) {
    orv::test::Owned<TBitmap> picture(new TBitmap);
    picture->SetSize(24, 24);
    large->AddMasked(picture.get(), clFuchsia);
  }
  Popup = new TdxBarPopupMenu(Form.get());
  Popup->SetBarManager(Manager);
  Popup->GetItemLinks()->GetItemOptions()->SetSize(misLarge);
  TdxBarQuickAccessItem* access = AddQuickCustomizationItem(Toolbar, Popup->GetItemLinks());
  ASSERT_NE(access, nullptr);
  Show();
  Popup->PopupEx(150, 150, 0, 0, true, nullptr, false, nullptr);
  Run();
  ClickLink(Popup->GetItemLinks()->GetItem(0));
  TdxBarItemLinks* entries = access->GetLinks();
  ASSERT_NE(entries->GetBarControl(), nullptr);
  auto* entry = dynamic_cast<TdxBarQuickCustItemControl*>(entries->GetItem(1)->GetControl());
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->GetSizeMode(), smLarge);
  Integer index = -1;
  TCustomImageList* images = nullptr;
  TBitmap* glyph = nullptr;
  copy->SetLargeGlyph(largeGlyph.get());
  EXPECT_TRUE(entry->GetImageSource(smLarge, index, images, glyph));
  EXPECT_EQ(glyph, copy->GetLargeGlyph());
  orv::test::Owned<TBitmap> empty(new TBitmap);
  copy->SetLargeGlyph(empty.get());
  Manager->SetLargeImages(large.get());
  copy->SetLargeImageIndex(2);
  EXPECT_TRUE(entry->GetImageSource(smLarge, index, images, glyph));
  EXPECT_EQ(glyph, nullptr);
  EXPECT_EQ(images, large.get());
  EXPECT_EQ(index, 2);
  Manager->SetLargeImages(nullptr);
  ClosePopup();
}

// The calling program frees a toolbar button's link, or the button itself, while the "Add or
// Remove Buttons" list is open: from the OnClickItem of that button's own entry, or from a timer,
// after which the list repaints. The entry lets go of the gone link: nothing crashes, the entry is
// disabled and shows neither the button's caption nor a check, a click on it changes nothing, and
// the other entries still show and hide their buttons.
TEST_F(BarQuickCustTest, AnEntryLetsGoOfAToolbarButtonTheProgramFreesWhileTheListIsOpen) {
  enum class TGone { Link, Button };
  enum class TWhen { EntryClick, Timer };
  struct TCase {
    const char* Name;
    TGone Gone;
    TWhen When;
  };
  const TCase cases[] = {
      {"link freed by the entry's click", TGone::Link, TWhen::EntryClick},
      {"button freed by the entry's click", TGone::Button, TWhen::EntryClick},
      {"link freed by a timer", TGone::Link, TWhen::Timer},
      {"button freed by a timer", TGone::Button, TWhen::Timer},
  };
  TakeAwayOnClickItem();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh button at the toolbar's end for each case: its entry is the last check entry.
    TdxBarButton* paste = NewTestButton(Manager, Form.get(), "Paste");
    TdxBarItemLink* pasteLink = Toolbar->GetLinks()->AddItem(paste);
    const Integer index = Toolbar->GetLinks()->GetCount() - 1;
    TdxBarItemLinks* entries = OpenButtonList();
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->GetCount(), index + 2);
    TCustomdxBarControl* menu = entries->GetBarControl();
    auto* entry = dynamic_cast<TdxBarQuickCustItemControl*>(entries->GetItem(index)->GetControl());
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetCaption(), "Paste");
    ASSERT_TRUE(entry->IsChecked());

    Victim = c.Gone == TGone::Link ? static_cast<TObject*>(pasteLink) : paste;
    if (c.When == TWhen::EntryClick)
      ClickLink(entries->GetItem(index));
    else
      TakeAwayByTimer();
    ASSERT_EQ(Victim, nullptr) << "the program's handler ran";
    ASSERT_EQ(Toolbar->GetLinks()->GetCount(), index);
    // The list, still open, repaints.
    ASSERT_EQ(entries->GetBarControl(), menu);
    RepaintWhole(menu);
    Run();
    entry = dynamic_cast<TdxBarQuickCustItemControl*>(entries->GetItem(index)->GetControl());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetCaption(), "");
    EXPECT_FALSE(entry->IsChecked());
    EXPECT_FALSE(entry->IsEnabled());

    // A click on the entry changes nothing on the toolbar.
    ClickLink(entries->GetItem(index));
    for (Integer i = 0; i < Toolbar->GetLinks()->GetCount(); ++i)
      EXPECT_TRUE(Toolbar->GetLinks()->GetItem(i)->GetVisible()) << i;
    // "Export" still hides and shows its button.
    ASSERT_EQ(entries->GetBarControl(), menu);
    TdxBarItemLink* exportLink = Toolbar->GetLinks()->GetItem(2);
    ClickLink(entries->GetItem(2));
    EXPECT_FALSE(exportLink->GetVisible());
    ClickLink(entries->GetItem(2));
    EXPECT_TRUE(exportLink->GetVisible());
    ClosePopup();
  }
}

namespace {

// The pixels of an entry's row as the list shows them now.
std::vector<std::uint32_t> EntryRowPixels(TdxBarItemLink* entry) {
  const TRect r = entry->GetItemRect();
  const orv::TSurface pixels = orv::headless::CaptureClient(entry->GetBarControl()->GetHandle());
  std::vector<std::uint32_t> row;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x) row.push_back(orv::PixelToColor(pixels.Pixel(x, y)) & 0xFFFFFF);
  return row;
}

Integer DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return Integer(std::max(a.size(), b.size()));
  Integer count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
  return count;
}

}  // namespace

// The calling program takes a toolbar button away while the "Add or Remove Buttons" list is open,
// freeing its link or the button itself: from the OnClickItem of another entry ("Export"), or from
// a timer. The list shows that button's entry as dead at once, before the pointer or a key reaches
// it: the row the list paints by itself is the one a full repaint draws, no longer the captioned,
// checked entry.
TEST_F(BarQuickCustTest, AnOpenListShowsTheEntryOfAButtonTheProgramTakesAwayAsDeadAtOnce) {
  enum class TGone { Link, Button };
  enum class TWhen { AnotherEntrysClick, Timer };
  struct TCase {
    const char* Name;
    TGone Gone;
    TWhen When;
  };
  const TCase cases[] = {
      {"link freed by Export's click", TGone::Link, TWhen::AnotherEntrysClick},
      {"button freed by Export's click", TGone::Button, TWhen::AnotherEntrysClick},
      {"link freed by a timer", TGone::Link, TWhen::Timer},
      {"button freed by a timer", TGone::Button, TWhen::Timer},
  };
  TakeAwayOnClickItem();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh button at the toolbar's end for each case: its entry is the last check entry.
    TdxBarButton* paste = NewTestButton(Manager, Form.get(), "Paste");
    TdxBarItemLink* pasteLink = Toolbar->GetLinks()->AddItem(paste);
    const Integer index = Toolbar->GetLinks()->GetCount() - 1;
    TdxBarItemLinks* entries = OpenButtonList();
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->GetCount(), index + 2);
    TCustomdxBarControl* menu = entries->GetBarControl();
    // The pointer rests on "Find", away from the entry.
    PointAt(entries->GetItem(0));
    const std::vector<std::uint32_t> live = EntryRowPixels(entries->GetItem(index));

    Victim = c.Gone == TGone::Link ? static_cast<TObject*>(pasteLink) : paste;
    if (c.When == TWhen::AnotherEntrysClick)
      ClickLink(entries->GetItem(2));
    else
      TakeAwayByTimer();
    ASSERT_EQ(Victim, nullptr) << "the program's handler ran";
    ASSERT_EQ(entries->GetBarControl(), menu);
    Run();
    const std::vector<std::uint32_t> shown = EntryRowPixels(entries->GetItem(index));
    // What the list draws for the entry now, painted in full.
    RepaintWhole(menu);
    const std::vector<std::uint32_t> dead = EntryRowPixels(entries->GetItem(index));
    EXPECT_GT(DifferingPixels(dead, live), 0) << "a dead entry looks unlike the live one";
    EXPECT_EQ(DifferingPixels(shown, dead), 0);
    ClosePopup();
    // "Export" shows again for the next case.
    Toolbar->GetLinks()->GetItem(2)->SetVisible(true);
  }
}

// The pointer rests on a disabled entry (the entry of a button the program took away): the entry
// is the menu's selected control, yet its check area is not drawn selected. It looks as it does
// with the pointer elsewhere, and unlike a live unchecked entry's check area under the pointer.
TEST_F(BarQuickCustTest, TheCheckAreaOfADisabledEntryUnderThePointerIsNotDrawnSelected) {
  const struct {
    const char* Name;
    TdxBarManagerStyle Style;
  } looks[] = {
      {"standard", bmsStandard}, {"enhanced", bmsEnhanced}, {"flat", bmsFlat}, {"XP", bmsXP}, {"Office 2003", bmsOffice11},
  };
  for (const auto& look : looks) {
    SCOPED_TRACE(look.Name);
    Manager->SetStyle(look.Style);
    // Two buttons at the toolbar's end: "Hidden", whose link is hidden (a live unchecked entry),
    // and "Gone", which the program frees while the list is open.
    TdxBarButton* hidden = NewTestButton(Manager, Form.get(), "Hidden");
    Toolbar->GetLinks()->AddItem(hidden)->SetVisible(false);
    TdxBarButton* gone = NewTestButton(Manager, Form.get(), "Gone");
    Toolbar->GetLinks()->AddItem(gone);
    const Integer hiddenIndex = Toolbar->GetLinks()->GetCount() - 2, goneIndex = hiddenIndex + 1;
    TdxBarItemLinks* entries = OpenButtonList();
    ASSERT_NE(entries, nullptr);
    TCustomdxBarControl* menu = entries->GetBarControl();
    orv::Free(gone);
    Run();
    // A point inside an entry's check area, clear of a check mark: near its top-left corner.
    auto checkAreaPixel = [&](Integer index) {
      const TRect r = entries->GetItem(index)->GetItemRect();
      const orv::TSurface pixels = orv::headless::CaptureClient(menu->GetHandle());
      return orv::PixelToColor(pixels.Pixel(r.Left + 4, r.Top + 4)) & 0xFFFFFF;
    };
    auto pointAt = [&](Integer index) {
      PointAt(entries->GetItem(index));
      UpdateWindow(menu->GetHandle());
    };
    pointAt(goneIndex);
    TdxBarItemControl* dead = entries->GetItem(goneIndex)->GetControl();
    ASSERT_EQ(menu->GetSelectedItemControl(), dead);
    ASSERT_FALSE(dead->IsEnabled());
    const std::uint32_t deadUnderPointer = checkAreaPixel(goneIndex);
    pointAt(hiddenIndex);
    ASSERT_EQ(menu->GetSelectedItemControl(), entries->GetItem(hiddenIndex)->GetControl());
    const std::uint32_t deadElsewhere = checkAreaPixel(goneIndex);
    const std::uint32_t liveUnderPointer = checkAreaPixel(hiddenIndex);
    EXPECT_EQ(deadUnderPointer, deadElsewhere);
    EXPECT_NE(deadUnderPointer, liveUnderPointer);
    ClosePopup();
    orv::Free(hidden);
  }
}

namespace {

// What the open list shows, entry by entry: the caption each entry draws ("" for a dead one).
std::vector<std::string> EntryCaptions(TdxBarItemLinks* entries) {
  std::vector<std::string> captions;
  for (Integer i = 0; i < entries->GetCount(); ++i) {
    TdxBarItemControl* control = entries->GetItem(i)->GetControl();
    captions.push_back(control ? std::string(control->GetCaption().c_str()) : "<no control>");
  }
  return captions;
}

}  // namespace

// The program's OnItemLinkAdd handler, run as the list adds each of its entries, takes a toolbar
// button away (its link or the button itself). The list holds an entry for every toolbar button
// still there, none for one that went before its entry was made, and each live entry hides and
// shows its own button.
TEST_F(BarQuickCustTest, AButtonTheProgramTakesAwayWhileTheListFillsLeavesTheOtherEntriesWhole) {
  enum class TGone { Link, Button };
  struct TCase {
    const char* Name;
    Integer AtEntry;  // the handler acts as this entry (counted from 1) is added
    Integer Victim;   // the toolbar link taken away
    TGone Gone;
    std::vector<std::string> Captions;
  };
  const TCase cases[] = {
      {"Copy's link, as its own entry is added", 2, 1, TGone::Link, {"Find", "Export", "&Customize..."}},
      {"Copy's button, as its own entry is added", 2, 1, TGone::Button, {"Find", "Export", "&Customize..."}},
      {"Find's link, as Copy's entry is added", 2, 0, TGone::Link, {"", "Copy", "Export", "&Customize..."}},
      {"Export's link, as Find's entry is added", 1, 2, TGone::Link, {"Find", "Copy", "&Customize..."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    Integer added = 0;
    Boolean acted = false;
    const auto onItemLinkAdd = [&](TdxBarManager*, TdxBarItemLink* link) {
      auto* owner = link->GetOwnerLinks() ? link->GetOwnerLinks()->GetOwnerComponent() : nullptr;
      if (acted || !dynamic_cast<TdxBarQuickAccessItem*>(owner) || ++added != c.AtEntry) return;
      acted = true;
      TdxBarItemLink* victim = Toolbar->GetLinks()->GetItem(c.Victim);
      if (c.Gone == TGone::Link)
        orv::Free(victim);
      else
        orv::Free(victim->GetItem());
    };
    Manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onItemLinkAdd));
    TdxBarItemLinks* entries = OpenButtonList();
    Manager->SetOnItemLinkAdd({});
    ASSERT_TRUE(acted) << "the program's handler ran";
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(Toolbar->GetLinks()->GetCount(), 2);
    UpdateWindow(entries->GetBarControl()->GetHandle());
    EXPECT_EQ(EntryCaptions(entries), c.Captions);
    // Each live entry hides its own button and shows it again.
    for (Integer i = 0; i + 1 < entries->GetCount(); ++i) {
      auto* entry = dynamic_cast<TdxBarQuickCustItemControl*>(entries->GetItem(i)->GetControl());
      if (!entry || c.Captions[i].empty()) continue;
      TdxBarItemLink* target = nullptr;
      for (Integer k = 0; k < Toolbar->GetLinks()->GetCount(); ++k)
        if (Toolbar->GetLinks()->GetItem(k)->GetCaption() == c.Captions[i]) target = Toolbar->GetLinks()->GetItem(k);
      ASSERT_NE(target, nullptr) << c.Captions[i];
      ClickLink(entries->GetItem(i));
      EXPECT_FALSE(target->GetVisible()) << c.Captions[i];
      ClickLink(entries->GetItem(i));
      EXPECT_TRUE(target->GetVisible()) << c.Captions[i];
    }
    ClosePopup();
  }
}

// The keys select "Copy" in the open list, then the program takes Copy's button away (its link or
// the button) from a timer. The entry, now disabled, is no longer the selected one and is drawn as
// an unselected dead entry, as a plain menu button disabled while selected loses the selection.
TEST_F(BarQuickCustTest, AnEntrySelectedByTheKeysLosesTheSelectionWhenTheProgramTakesItsButtonAway) {
  enum class TGone { Link, Button };
  const struct {
    const char* Name;
    TGone Gone;
  } cases[] = {{"link freed", TGone::Link}, {"button freed", TGone::Button}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    TdxBarItemLinks* entries = OpenButtonList();
    ASSERT_NE(entries, nullptr);
    TCustomdxBarControl* menu = entries->GetBarControl();
    // The pointer away from the list; the keys select the second entry.
    orv::headless::MouseMove(5, 5);
    Run();
    orv::headless::PressKey(VK_HOME);
    orv::headless::PressKey(VK_DOWN);
    Run();
    TdxBarItemLink* copyEntry = entries->GetItem(1);
    ASSERT_EQ(menu->GetSelectedItemControl(), copyEntry->GetControl());
    TdxBarItemLink* copyLink = Toolbar->GetLinks()->GetItem(1);
    Victim = c.Gone == TGone::Link ? static_cast<TObject*>(copyLink) : copyLink->GetItem();
    TakeAwayByTimer();
    ASSERT_EQ(Victim, nullptr) << "the program's handler ran";
    ASSERT_EQ(entries->GetBarControl(), menu);
    Run();
    ASSERT_FALSE(copyEntry->GetControl()->IsEnabled());
    EXPECT_NE(menu->GetSelectedItemControl(), copyEntry->GetControl());
    const std::vector<std::uint32_t> shown = EntryRowPixels(copyEntry);
    // The dead entry drawn unselected: the keys select "Find", and the list is painted in full.
    orv::headless::PressKey(VK_HOME);
    Run();
    ASSERT_EQ(menu->GetSelectedItemControl(), entries->GetItem(0)->GetControl());
    RepaintWhole(menu);
    EXPECT_EQ(DifferingPixels(shown, EntryRowPixels(copyEntry)), 0);
    ClosePopup();
  }
}

// A program builds its own menu of check entries: links of its own quick-customization item,
// each carrying a toolbar link as its Data. Each entry shows its button, hides and shows it, and
// turns dead once the program takes that button away; an entry whose Data names no toolbar link
// stands for nothing.
TEST_F(BarQuickCustTest, AProgramsOwnCheckEntriesStandForTheToolbarLinksTheirDataNames) {
  auto* item = new TdxBarQuickCustItem(Form.get());
  item->SetParentComponent(Manager);
  Popup = new TdxBarPopupMenu(Form.get());
  Popup->SetBarManager(Manager);
  TdxBarItemLinks* entries = Popup->GetItemLinks();
  for (Integer i = 0; i < Toolbar->GetLinks()->GetCount(); ++i)
    entries->AddItem(item)->SetData(reinterpret_cast<NativeInt>(Toolbar->GetLinks()->GetItem(i)));
  // Data naming a link of the menu itself, not of a toolbar.
  TdxBarItemLink* stray = entries->AddItem(item);
  stray->SetData(reinterpret_cast<NativeInt>(entries->GetItem(0)));
  Show();
  Popup->PopupEx(150, 150, 0, 0, true, nullptr, false, nullptr);
  Run();
  TCustomdxBarControl* menu = entries->GetBarControl();
  ASSERT_NE(menu, nullptr);
  UpdateWindow(menu->GetHandle());
  EXPECT_EQ(EntryCaptions(entries), (std::vector<std::string>{"Find", "Copy", "Export", ""}));
  EXPECT_FALSE(stray->GetControl()->IsEnabled());

  TdxBarItemLink* find = Toolbar->GetLinks()->GetItem(0);
  ClickLink(entries->GetItem(0));
  EXPECT_FALSE(find->GetVisible());
  ASSERT_EQ(entries->GetBarControl(), menu);
  ClickLink(entries->GetItem(0));
  EXPECT_TRUE(find->GetVisible());

  orv::Free(Toolbar->GetLinks()->GetItem(1));
  Run();
  ASSERT_EQ(entries->GetBarControl(), menu);
  EXPECT_EQ(EntryCaptions(entries), (std::vector<std::string>{"Find", "", "Export", ""}));
  EXPECT_FALSE(entries->GetItem(1)->GetControl()->IsEnabled());
  ClosePopup();
}

// The program's OnItemLinkAdd and OnItemLinkDelete handlers free what they are told about: the
// new link, the button it is made for, or the quick-access item whose list fills; told of a
// link's deletion, the link's own button, as a program does that frees a button with its last
// link. The bars go on without the freed objects, and the toolbar keeps its other buttons.
TEST_F(BarQuickCustTest, TheManagersLinkHandlersMayFreeTheLinkTheyAreToldAboutOrWhatHoldsIt) {
  enum class TFreed { NewLink, NewLinksButton, FillingList, DeletedLinksButton };
  const struct {
    const char* Name;
    TFreed Freed;
  } cases[] = {
      {"OnItemLinkAdd frees the new toolbar link", TFreed::NewLink},
      {"OnItemLinkAdd frees the button the new link is made for", TFreed::NewLinksButton},
      {"OnItemLinkAdd frees the quick-access item whose list fills", TFreed::FillingList},
      {"OnItemLinkDelete frees the button of the link going", TFreed::DeletedLinksButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    Show();
    TdxBarItemLinks* links = Toolbar->GetLinks();
    auto* button = new TdxBarButton(Form.get());
    button->SetParentComponent(Manager);
    button->SetCaption("Print");
    orv::TObjectLinkGuard buttonAlive(button);
    Boolean acted = false;
    const auto onItemLinkAdd = [&](TdxBarManager*, TdxBarItemLink* link) {
      TComponent* owner = link->GetOwnerLinks() ? link->GetOwnerLinks()->GetOwnerComponent() : nullptr;
      if (acted || c.Freed == TFreed::DeletedLinksButton) return;
      if (c.Freed == TFreed::FillingList) {
        if (!dynamic_cast<TdxBarQuickAccessItem*>(owner)) return;
        acted = true;
        orv::Free(owner);
        return;
      }
      if (owner != Toolbar) return;
      acted = true;
      if (c.Freed == TFreed::NewLink)
        orv::Free(link);
      else
        orv::Free(button);
    };
    const auto onItemLinkDelete = [&](TdxBarManager*, TdxBarItemLink* link) {
      if (acted || c.Freed != TFreed::DeletedLinksButton || link->GetOwnerLinks() != links) return;
      acted = true;
      orv::Free(link->GetItem());
    };
    Manager->SetOnItemLinkAdd(TdxBarItemLinkEvent::Callable(onItemLinkAdd));
    Manager->SetOnItemLinkDelete(TdxBarItemLinkEvent::Callable(onItemLinkDelete));
    switch (c.Freed) {
      case TFreed::NewLink:
      case TFreed::NewLinksButton:
        EXPECT_EQ(links->AddItem(button), nullptr);
        break;
      case TFreed::FillingList: {
        Popup = new TdxBarPopupMenu(Form.get());
        Popup->SetBarManager(Manager);
        orv::TObjectLinkGuard accessAlive(AddQuickCustomizationItem(Toolbar, Popup->GetItemLinks()));
        ASSERT_TRUE(accessAlive.Alive());
        Popup->PopupEx(150, 150, 0, 0, true, nullptr, false, nullptr);
        Run();
        ClickLink(Popup->GetItemLinks()->GetItem(0));
        EXPECT_FALSE(accessAlive.Alive());
        EXPECT_EQ(Popup->GetItemLinks()->GetCount(), 0);
        ClosePopup();
        break;
      }
      case TFreed::DeletedLinksButton:
        ASSERT_NE(links->AddItem(button), nullptr);
        orv::Free(links->GetItem(3));
        EXPECT_FALSE(buttonAlive.Alive());
        break;
    }
    Manager->SetOnItemLinkAdd({});
    Manager->SetOnItemLinkDelete({});
    EXPECT_TRUE(acted) << "the program's handler ran";
    EXPECT_EQ(buttonAlive.Alive(), c.Freed == TFreed::NewLink || c.Freed == TFreed::FillingList);
    // The toolbar shows the buttons it kept.
    Run();
    ASSERT_EQ(links->GetCount(), 3);
    for (Integer i = 0; i < 3; ++i) EXPECT_NE(links->GetItem(i)->GetControl(), nullptr) << i;
    EXPECT_EQ(links->GetItem(2)->GetCaption(), "Export");
    UpdateWindow(links->GetBarControl()->GetHandle());
  }
}

// A program's own check entries stand for the toolbar links their Data names whether Data is set
// before or after the entry's item, and also for a link of another form's toolbar: each shows
// its button's caption and hides and shows that button.
TEST_F(BarQuickCustTest, AProgramsCheckEntryStandsForItsLinkInEitherOrderAndOnAnotherFormsToolbar) {
  orv::test::Owned<TForm> otherForm(new TForm(nullptr));
  auto* otherManager = new TdxBarManager(otherForm.get());
  TdxBar* otherToolbar = otherManager->AddToolbar(false);
  auto* elsewhere = new TdxBarButton(otherForm.get());
  elsewhere->SetParentComponent(otherManager);
  elsewhere->SetCaption("Elsewhere");
  TdxBarItemLink* elsewhereLink = otherToolbar->GetLinks()->AddItem(elsewhere);

  auto* item = new TdxBarQuickCustItem(Form.get());
  item->SetParentComponent(Manager);
  Popup = new TdxBarPopupMenu(Form.get());
  Popup->SetBarManager(Manager);
  TdxBarItemLinks* entries = Popup->GetItemLinks();
  TdxBarItemLink* copy = Toolbar->GetLinks()->GetItem(1);
  // Data first, then the item.
  TdxBarItemLink* dataFirst = entries->Add();
  dataFirst->SetData(reinterpret_cast<NativeInt>(copy));
  dataFirst->SetItem(item);
  // Another manager's toolbar link, in the usual order.
  entries->AddItem(item)->SetData(reinterpret_cast<NativeInt>(elsewhereLink));
  Show();
  Popup->PopupEx(150, 150, 0, 0, true, nullptr, false, nullptr);
  Run();
  TCustomdxBarControl* menu = entries->GetBarControl();
  ASSERT_NE(menu, nullptr);
  UpdateWindow(menu->GetHandle());
  EXPECT_EQ(EntryCaptions(entries), (std::vector<std::string>{"Copy", "Elsewhere"}));
  for (Integer i = 0; i < 2; ++i) {
    TdxBarItemLink* target = i == 0 ? copy : elsewhereLink;
    SCOPED_TRACE(target->GetCaption());
    ASSERT_TRUE(entries->GetItem(i)->GetControl()->IsEnabled());
    ClickLink(entries->GetItem(i));
    EXPECT_FALSE(target->GetVisible());
    ClickLink(entries->GetItem(i));
    EXPECT_TRUE(target->GetVisible());
  }
  ClosePopup();
}
