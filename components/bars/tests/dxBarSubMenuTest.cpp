// Menus of the program's main menu on the headless desktop: "Программа" opens its submenu under
// the bar item, hovering "Результат поиска" opens the nested one beside it, F10 and Alt enter
// keyboard mode, the arrows and Enter run an item, Escape closes one level at a time and a
// click outside closes all; placement against the work area; popup menus at a point and as a
// control's context menu; shadows; the slide animation; golden images of an open menu.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/tests/MainMenuFixture.h"
#include "components/foundation/cxControls.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/SysUtils.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

using orv::test::Owned;

class SubMenuTest : public MainMenuFormTest {
 protected:
  void SetUp() override {
    MainMenuFormTest::SetUp();
    if (HasFatalFailure()) return;
    Form->Show();
    Run();
  }
  // A panel on the form whose context menu is a popup menu holding "Выход", through the
  // manager's popup menu link (answered).
  TdxBarPopupMenuLink* LinkedPanel(TPanel*& panel, TdxBarPopupMenu*& popup) {
    panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetBounds(200, 150, 200, 150);
    popup = new TdxBarPopupMenu(Form.get());
    popup->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton4"));
    TdxBarPopupMenuLink* link = Manager->GetPopupMenuLinks()->Add();
    link->SetControl(panel);
    link->SetPopupMenu(popup);
    return link;
  }
  void Press(Word key, bool shift = false, bool ctrl = false) {
    orv::headless::PressKey(key, shift, ctrl);
    Run();
  }
  void ClickAt(const TPoint& p) {
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  void MoveTo(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // "Результат поиска" with 80 more entries, opened by resting on it in the open "Программа"
  // menu: a menu taller than the screen.
  TdxBarSubMenuControl* OpenTallResultsMenu() {
    auto* sub = Find<TdxBarSubItem>("dxBarSubItem3");
    for (Integer i = 0; i < 80; ++i) {
      auto* button = new TdxBarButton(Form.get());
      button->SetParentComponent(Manager);
      button->SetCaption("Пункт "_a + IntToStr(i));
      sub->GetLinks()->AddItem(button);
    }
    TdxBarSubMenuControl* menu = OpenProgram();
    if (!menu) return nullptr;
    MoveTo(CentreOf(ItemScreenRect(menu, "Результат поиска"_a)));
    orv::headless::AdvanceTime(400);
    Run();
    return MenuOf("dxBarSubItem3");
  }
  TdxBarSubMenuControl* OpenProgram() {
    ClickAt(CentreOf(ItemScreenRect(MenuBar(), "Программа"_a)));
    return MenuOf("dxBarSubItem1");
  }
};

TEST_F(SubMenuTest, AClickOnProgramOpensItsMenuUnderTheItem) {
  const TRect item = ItemScreenRect(MenuBar(), "Программа"_a);
  TdxBarSubMenuControl* menu = OpenProgram();
  ASSERT_NE(menu, nullptr);
  // A real popup window, its top-left corner at the item's bottom-left corner.
  EXPECT_TRUE(GetWindowLong(menu->GetHandle(), GWL_STYLE) & WS_POPUP);
  // A topmost window of its own class style: redrawn whole on a size change, double clicks, a
  // device context of its own, the screen under it kept.
  EXPECT_TRUE(GetWindowLong(menu->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetClassLong(menu->GetHandle(), GCL_STYLE),
            DWORD(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS));
  const TRect window = WindowRect(menu);
  EXPECT_EQ(window.Left, item.Left);
  EXPECT_EQ(window.Top, item.Bottom);
  EXPECT_FALSE(menu->IsFlippedVertically());
  EXPECT_EQ(menu->GetParentBarControl(), MenuBar());
  EXPECT_TRUE(menu->IsActive());
  // Its two links one under the other, the second after a group gap, both as wide as the menu.
  ASSERT_EQ(menu->GetViewInfoCount(), 2);
  const TRect results = menu->GetViewInfoControl(0)->GetItemRect();
  const TRect exit = menu->GetViewInfoControl(1)->GetItemRect();
  EXPECT_EQ(menu->GetViewInfoControl(0)->GetCaption(), "Результат поиска"_a);
  EXPECT_EQ(exit.Top, results.Bottom + menu->GetBeginGroupSize());
  EXPECT_EQ(results.Width(), exit.Width());
  EXPECT_EQ(results.Width(), menu->GetItemsRect().Width());
  // The opening item shows open; a second click leaves the menu open.
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(LinkIn(MenuBar(), "Программа"_a)->GetControl());
  ASSERT_NE(opener, nullptr);
  EXPECT_TRUE(opener->IsDroppedDown());
  ClickAt(CentreOf(item));
  EXPECT_EQ(MenuOf("dxBarSubItem1"), menu);
}

TEST_F(SubMenuTest, AClickOnAnOpenSubItemClosesItsMenuOnlyInAStandardLook) {
  // The look that counts is the one in effect: the standard look reached through the look and
  // feel closes the menu as the standard style set directly does.
  struct Case {
    TdxBarManagerStyle Style;
    TcxLookAndFeelKind Kind;
    bool Closes;
  };
  const Case cases[] = {{bmsStandard, lfOffice11, true},
                        {bmsUseLookAndFeel, lfStandard, true},
                        {bmsUseLookAndFeel, lfUltraFlat, false},
                        {bmsOffice11, lfStandard, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.Style) << ", kind " << int(c.Kind));
    Manager->GetLookAndFeel()->SetKind(c.Kind);
    Manager->SetStyle(c.Style);
    Run();
    TdxBarSubMenuControl* menu = OpenProgram();
    ASSERT_NE(menu, nullptr);
    // "Результат поиска" opens its menu when the pointer rests on it; then a click on it.
    const TPoint results = CentreOf(ItemScreenRect(menu, "Результат поиска"_a));
    MoveTo(results);
    orv::headless::AdvanceTime(400);
    Run();
    ASSERT_NE(MenuOf("dxBarSubItem3"), nullptr);
    ClickAt(results);
    orv::headless::AdvanceTime(1000);
    Run();
    EXPECT_EQ(MenuOf("dxBarSubItem3") == nullptr, c.Closes);
    EXPECT_NE(MenuOf("dxBarSubItem1"), nullptr) << "the menu the item stands in stays open";
    // A click outside leaves every menu for the next case.
    const TRect form = Form->GetBoundsRect();
    ClickAt(TPoint{form.Right - 20, form.Bottom - 20});
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
}

// The look is set after the main menu's window was made.
TEST_F(SubMenuTest, ASecondClickOnAnOpenMainMenuEntryClosesItsMenuOnlyInAStandardLook) {
  struct Case {
    TdxBarManagerStyle Style;
    TcxLookAndFeelKind Kind;
    bool Closes;
  };
  const Case cases[] = {{bmsStandard, lfOffice11, true},
                        {bmsUseLookAndFeel, lfStandard, true},
                        {bmsFlat, lfStandard, false},
                        {bmsOffice11, lfStandard, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.Style) << ", kind " << int(c.Kind));
    Manager->GetLookAndFeel()->SetKind(c.Kind);
    Manager->SetStyle(c.Style);
    Run();
    ASSERT_NE(OpenProgram(), nullptr);
    // At once, as a double click would come: the classic look knows no double click.
    ClickAt(CentreOf(ItemScreenRect(MenuBar(), "Программа"_a)));
    orv::headless::AdvanceTime(1000);
    Run();
    EXPECT_EQ(MenuOf("dxBarSubItem1") == nullptr, c.Closes);
    // A click outside leaves every menu for the next case.
    const TRect form = Form->GetBoundsRect();
    ClickAt(TPoint{form.Right - 20, form.Bottom - 20});
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
}

TEST_F(SubMenuTest, HoveringResultsOpensTheNestedMenuBesideItAfterTheDelay) {
  TdxBarSubMenuControl* menu = OpenProgram();
  ASSERT_NE(menu, nullptr);
  const TRect results = ItemScreenRect(menu, "Результат поиска"_a);
  MoveTo(CentreOf(results));
  EXPECT_EQ(MenuOf("dxBarSubItem3"), nullptr);  // not before the hover delay
  orv::headless::AdvanceTime(400);
  Run();
  TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
  ASSERT_NE(nested, nullptr);
  const TRect window = WindowRect(nested);
  EXPECT_EQ(window.Left, results.Right);
  EXPECT_EQ(window.Top, results.Top - menu->GetBorderOffset());
  EXPECT_EQ(nested->GetParentBarControl(), menu);
  EXPECT_EQ(nested->GetOwnerWidth(), results.Width());
  // The nested menu lists the two commands with their shortcuts; a click runs one and closes
  // every level.
  ASSERT_EQ(nested->GetViewInfoCount(), 2);
  EXPECT_EQ(nested->GetViewInfoControl(1)->GetDrawParams()->ShortCutText, "Ctrl+C");
  ClickAt(CentreOf(ItemScreenRect(nested, "Копировать в буфер"_a)));
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"copy"}));
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  EXPECT_EQ(MenuOf("dxBarSubItem3"), nullptr);
  EXPECT_FALSE(MenuBar()->IsActive());
}

TEST_F(SubMenuTest, HoveringAnotherBarItemWhileAMenuIsOpenSwitchesMenus) {
  ASSERT_NE(OpenProgram(), nullptr);
  MoveTo(CentreOf(ItemScreenRect(MenuBar(), "Сведения"_a)));
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  TdxBarSubMenuControl* about = MenuOf("dxBarSubItem2");
  ASSERT_NE(about, nullptr);
  ClickAt(CentreOf(ItemScreenRect(about, "О программе"_a)));
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"about"}));
}

TEST_F(SubMenuTest, F10AndAltEnterKeyboardModeAndTheArrowsAndEnterRunAnItem) {
  struct TCase {
    const char* name;
    Word key;
  } cases[] = {{"F10", VK_F10}, {"Alt", VK_MENU}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Form->Log.clear();
    Press(c.key);
    ASSERT_TRUE(MenuBar()->IsActive());
    ASSERT_NE(MenuBar()->GetSelectedItemControl(), nullptr);
    EXPECT_EQ(MenuBar()->GetSelectedItemControl()->GetCaption(), "Программа"_a);
    EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
    // Down opens the menu with its first item selected; Down again moves to "Выход".
    Press(VK_DOWN);
    TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
    EXPECT_EQ(menu->GetSelectedItemControl()->GetCaption(), "Результат поиска"_a);
    Press(VK_DOWN);
    EXPECT_EQ(menu->GetSelectedItemControl()->GetCaption(), "Выход"_a);
    Press(VK_UP);
    // Right opens the nested menu, Enter there runs "Записать в файл...".
    Press(VK_RIGHT);
    TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetSelectedItemControl()->GetCaption(), "Записать в файл..."_a);
    Press(VK_RETURN);
    EXPECT_EQ(Form->Log, (std::vector<std::string>{"write"}));
    EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
    EXPECT_FALSE(MenuBar()->IsActive());
  }
}

// Down and Enter open a main-menu entry's menu in every look, the classic one too, with its first
// entry selected, and Right goes on into the nested menu and then to the next entry's menu; a
// second click on an open entry closes it only in the classic look, but opening by key is no
// second click.
TEST_F(SubMenuTest, DownAndEnterOpenAMainMenuEntryInEveryLook) {
  struct Case {
    TdxBarManagerStyle Style;
    TcxLookAndFeelKind Kind;
  };
  const Case cases[] = {{bmsStandard, lfOffice11}, {bmsUseLookAndFeel, lfStandard}, {bmsFlat, lfStandard},
                        {bmsOffice11, lfStandard}};
  for (const Case& c : cases) {
    for (Word key : {Word(VK_DOWN), Word(VK_RETURN)}) {
      SCOPED_TRACE(testing::Message() << "style " << int(c.Style) << ", kind " << int(c.Kind) << ", key " << key);
      Manager->GetLookAndFeel()->SetKind(c.Kind);
      Manager->SetStyle(c.Style);
      Run();
      Press(VK_F10);
      ASSERT_TRUE(MenuBar()->IsActive());
      Press(key);
      TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
      ASSERT_NE(menu, nullptr);
      ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
      EXPECT_EQ(menu->GetSelectedItemControl()->GetCaption(), "Результат поиска"_a);
      // Right opens the nested menu; Right on its command opens the next bar item's menu.
      Press(VK_RIGHT);
      TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
      ASSERT_NE(nested, nullptr);
      ASSERT_NE(nested->GetSelectedItemControl(), nullptr);
      EXPECT_EQ(nested->GetSelectedItemControl()->GetCaption(), "Записать в файл..."_a);
      Press(VK_RIGHT);
      EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
      TdxBarSubMenuControl* about = MenuOf("dxBarSubItem2");
      ASSERT_NE(about, nullptr);
      ASSERT_NE(about->GetSelectedItemControl(), nullptr);
      EXPECT_EQ(about->GetSelectedItemControl()->GetCaption(), "О программе"_a);
      Press(VK_ESCAPE);
      Press(VK_ESCAPE);
      ASSERT_EQ(MenuOf("dxBarSubItem2"), nullptr);
      ASSERT_FALSE(MenuBar()->IsActive());
    }
  }
}

// Before a search both export commands are disabled; a menu opened from the keyboard still starts
// on its first entry (the keyboard reaches disabled commands too), for Right and for Enter.
TEST_F(SubMenuTest, AMenuOpenedByTheKeyboardStartsOnItsFirstEntryAlsoWhenThatIsDisabled) {
  Find<TAction>("aWriteToFile")->SetEnabled(false);
  Find<TAction>("aCopyToClipboard")->SetEnabled(false);
  for (Word key : {Word(VK_RIGHT), Word(VK_RETURN)}) {
    SCOPED_TRACE(key);
    Press(VK_F10);
    Press(VK_RETURN);
    TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
    ASSERT_EQ(menu->GetSelectedItemControl()->GetCaption(), "Результат поиска"_a);
    Press(key);
    TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->GetSelectedItemControl(), nullptr);
    EXPECT_EQ(nested->GetSelectedItemControl()->GetCaption(), "Записать в файл..."_a);
    // Enter on the disabled command runs nothing.
    Press(VK_RETURN);
    EXPECT_TRUE(Form->Log.empty());
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    ASSERT_FALSE(MenuBar()->IsActive());
  }
}

TEST_F(SubMenuTest, EscapeClosesOneLevelAtATimeAndRightMovesToTheNextBarItem) {
  Press(VK_F10);
  Press(VK_RETURN);
  ASSERT_NE(MenuOf("dxBarSubItem1"), nullptr);
  Press(VK_RETURN);
  ASSERT_NE(MenuOf("dxBarSubItem3"), nullptr);
  Press(VK_ESCAPE);
  EXPECT_EQ(MenuOf("dxBarSubItem3"), nullptr);
  ASSERT_NE(MenuOf("dxBarSubItem1"), nullptr);
  EXPECT_TRUE(MenuOf("dxBarSubItem1")->IsActive());
  Press(VK_ESCAPE);
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  EXPECT_TRUE(MenuBar()->IsActive());  // still in keyboard mode on the bar
  Press(VK_RIGHT);
  EXPECT_EQ(MenuBar()->GetSelectedItemControl()->GetCaption(), "Сведения"_a);
  EXPECT_EQ(MenuOf("dxBarSubItem2"), nullptr);
  Press(VK_ESCAPE);
  EXPECT_FALSE(MenuBar()->IsActive());
  EXPECT_TRUE(Form->Log.empty());

  // In an open menu, Right on a command moves to the next bar item's menu.
  Press(VK_F10);
  Press(VK_DOWN);
  Press(VK_DOWN);  // "Выход"
  Press(VK_RIGHT);
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  TdxBarSubMenuControl* about = MenuOf("dxBarSubItem2");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->GetSelectedItemControl()->GetCaption(), "О программе"_a);
  Press(VK_RETURN);
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"about"}));
}

TEST_F(SubMenuTest, LeftClosesANestedMenuThenMovesToThePreviousBarItemsMenu) {
  Press(VK_F10);
  Press(VK_RETURN);
  Press(VK_RETURN);
  ASSERT_NE(MenuOf("dxBarSubItem3"), nullptr);
  Press(VK_LEFT);
  EXPECT_EQ(MenuOf("dxBarSubItem3"), nullptr);
  ASSERT_NE(MenuOf("dxBarSubItem1"), nullptr) << "Left closes only the nested menu";
  EXPECT_TRUE(MenuOf("dxBarSubItem1")->IsActive());
  // From the first bar item's menu Left goes round to the last bar item and opens its menu.
  Press(VK_LEFT);
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  EXPECT_EQ(MenuBar()->GetSelectedItemControl()->GetCaption(), "Сведения"_a);
  EXPECT_NE(MenuOf("dxBarSubItem2"), nullptr);
  EXPECT_TRUE(Form->Log.empty());
}

TEST_F(SubMenuTest, AClickOutsideClosesEveryLevel) {
  TdxBarSubMenuControl* menu = OpenProgram();
  ASSERT_NE(menu, nullptr);
  MoveTo(CentreOf(ItemScreenRect(menu, "Результат поиска"_a)));
  orv::headless::AdvanceTime(400);
  Run();
  ASSERT_NE(MenuOf("dxBarSubItem3"), nullptr);
  const TRect form = Form->GetBoundsRect();
  ClickAt(TPoint{form.Right - 20, form.Bottom - 20});
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  EXPECT_EQ(MenuOf("dxBarSubItem3"), nullptr);
  EXPECT_FALSE(MenuBar()->IsActive());
  EXPECT_TRUE(Form->Log.empty());
  // The bar works as before: a click opens the menu again.
  EXPECT_NE(OpenProgram(), nullptr);
}

TEST_F(SubMenuTest, AMenuPlacesItselfInsideTheWorkArea) {
  const TRect wa = GetWorkAreaAtPoint(TPoint{0, 0});
  Owned<TdxBarSubMenuControl> menu(new TdxBarSubMenuControl(Manager));
  menu->SetItemLinks(Find<TdxBarSubItem>("dxBarSubItem1")->GetLinks());
  menu->HandleNeeded();
  const TSize size = menu->CalcNaturalSize();
  ASSERT_GT(size.cx, 100);
  struct TCase {
    const char* name;
    TPoint at;
    Integer ownerWidth, ownerHeight;
    TPoint expected;
    Boolean flippedH, flippedV;
  } cases[] = {
      {"fits", {100, 100}, 0, 20, {100, 100}, false, false},
      {"below an item at the right edge: shifted left", {wa.Right - 10, 100}, 0, 20, {wa.Right - size.cx, 100}, false, false},
      {"below an item near the bottom: above it", {100, wa.Bottom - 5}, 0, 20, {100, wa.Bottom - 5 - 20 - size.cy}, false, true},
      {"beside an item at the right edge: on its left", {wa.Right - 5, 100}, 80, 0, {wa.Right - 5 - 80 - size.cx, 100}, true, false},
      {"at a point in the bottom-right corner: up and left", {wa.Right - 5, wa.Bottom - 5}, 0, 0,
       {wa.Right - 5 - size.cx, wa.Bottom - 5 - size.cy}, true, true},
      {"at a point left of the work area", {wa.Left - 50, 100}, 0, 0, {wa.Left, 100}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    menu->SetOwnerWidth(c.ownerWidth);
    menu->SetOwnerHeight(c.ownerHeight);
    menu->SetBounds(c.at.X, c.at.Y, 10, 10);
    Boolean h = false, v = false;
    menu->CalcPosition(TSize{0, 0}, h, v);
    EXPECT_EQ(menu->GetLeft(), c.expected.X);
    EXPECT_EQ(menu->GetTop(), c.expected.Y);
    EXPECT_EQ(menu->GetWidth(), size.cx);
    EXPECT_EQ(h, c.flippedH);
    EXPECT_EQ(v, c.flippedV);
  }
  // With more room below than above, a menu too tall for the room below is shortened instead.
  menu->SetOwnerWidth(0);
  menu->SetOwnerHeight(20);
  menu->SetBounds(100, wa.Top + 40, 10, 10);
  Boolean h = false, v = false;
  menu->CalcPosition(TSize{size.cx, wa.Height()}, h, v);
  EXPECT_FALSE(v);
  EXPECT_EQ(menu->GetTop(), wa.Top + 40);
  EXPECT_EQ(menu->GetHeight(), wa.Bottom - (wa.Top + 40));
}

TEST_F(SubMenuTest, AMenuTallerThanTheScreenScrollsWithItsArrows) {
  TdxBarSubMenuControl* nested = OpenTallResultsMenu();
  ASSERT_NE(nested, nullptr);
  const TRect wa = GetWorkAreaAtPoint(TPoint{0, 0});
  EXPECT_LE(WindowRect(nested).Bottom, wa.Bottom);
  EXPECT_FALSE(nested->IsUpArrowVisible());
  EXPECT_TRUE(nested->IsDownArrowVisible());
  const Integer last = nested->GetLastVisibleIndex();
  // Resting on the down arrow scrolls one link per tick.
  const TRect window = WindowRect(nested);
  MoveTo(TPoint{(window.Left + window.Right) / 2, window.Bottom - 4});
  EXPECT_TRUE(nested->IsScrolling());
  orv::headless::AdvanceTime(Integer(nested->GetScrollInterval()));
  Run();
  orv::headless::AdvanceTime(Integer(nested->GetScrollInterval()));
  Run();
  EXPECT_EQ(nested->GetTopIndex(), 2);
  EXPECT_TRUE(nested->IsUpArrowVisible());
  EXPECT_EQ(nested->GetLastVisibleIndex(), last + 2);
  // The keyboard brings a selected link into view.
  MoveTo(TPoint{(window.Left + window.Right) / 2, (window.Top + window.Bottom) / 2});
  nested->SetSelectedItemControl(nested->GetItemLinks()->GetVisibleItem(0)->GetControl());
  nested->MakeItemVisible(nested->GetItemLinks()->GetVisibleItem(0)->GetControl());
  EXPECT_EQ(nested->GetTopIndex(), 0);
}

// Resting on the up arrow scrolls the menu back to its first entry; there the arrow goes, the
// scrolling stops, and the entry now under the resting pointer lights up without another move.
TEST_F(SubMenuTest, WhenScrollingStopsTheEntryUnderTheRestingPointerLightsUp) {
  TdxBarSubMenuControl* nested = OpenTallResultsMenu();
  ASSERT_NE(nested, nullptr);
  const TRect window = WindowRect(nested);
  const Integer x = (window.Left + window.Right) / 2;
  MoveTo(TPoint{x, window.Bottom - 4});
  for (Integer tick = 0; tick < 2; ++tick) {
    orv::headless::AdvanceTime(Integer(nested->GetScrollInterval()));
    Run();
  }
  ASSERT_EQ(nested->GetTopIndex(), 2);
  MoveTo(TPoint{x, (window.Top + window.Bottom) / 2});
  ASSERT_FALSE(nested->IsScrolling());
  MoveTo(TPoint{x, window.Top + 6});
  ASSERT_TRUE(nested->IsScrolling());
  ASSERT_EQ(nested->GetSelectedItemControl(), nullptr) << "the arrow takes the selection away";
  for (Integer tick = 0; tick < 3 && nested->IsScrolling(); ++tick) {
    orv::headless::AdvanceTime(Integer(nested->GetScrollInterval()));
    Run();
  }
  ASSERT_FALSE(nested->IsScrolling());
  EXPECT_EQ(nested->GetTopIndex(), 0);
  EXPECT_FALSE(nested->IsUpArrowVisible());
  TdxBarItemControl* first = nested->GetItemLinks()->GetVisibleItem(0)->GetControl();
  ASSERT_NE(first, nullptr);
  const TRect under = ItemScreenRect(nested, first->GetCaption());
  ASSERT_TRUE(window.Top + 6 >= under.Top && window.Top + 6 < under.Bottom) << "the first entry is under the pointer";
  EXPECT_EQ(nested->GetSelectedItemControl(), first);
}

// End in a menu too tall for the screen selects its last entry, out of sight below (not the last
// one in sight); Home goes back to the first.
TEST_F(SubMenuTest, EndAndHomeReachTheEntriesOfAScrollingMenuOutOfSight) {
  TdxBarSubMenuControl* nested = OpenTallResultsMenu();
  ASSERT_NE(nested, nullptr);
  ASSERT_TRUE(nested->IsDownArrowVisible());
  TdxBarItemLinks* links = nested->GetItemLinks();
  TdxBarItemLink* lastLink = links->GetVisibleItem(links->GetVisibleItemCount() - 1);
  ASSERT_LT(nested->GetLastVisibleIndex(), links->GetVisibleItemCount() - 1);
  Press(VK_END);
  EXPECT_EQ(nested->GetSelectedLink(), lastLink);
  Press(VK_HOME);
  EXPECT_EQ(nested->GetSelectedLink(), links->GetVisibleItem(0));
}

// The keyboard walks a menu too tall for the screen through every entry, those out of sight too,
// and the menu scrolls to show the entry it selects: Down past the last entry in sight, Up from
// the first entry round to the last one, End and Home.
TEST_F(SubMenuTest, TheKeysScrollAMenuTooTallForTheScreenToTheEntryTheySelect) {
  TdxBarSubMenuControl* nested = OpenTallResultsMenu();
  ASSERT_NE(nested, nullptr);
  ASSERT_TRUE(nested->IsDownArrowVisible());
  TdxBarItemLinks* links = nested->GetItemLinks();
  const Integer count = links->GetVisibleItemCount();
  auto selectedIndex = [&] {
    TdxBarItemControl* selected = nested->GetSelectedItemControl();
    for (Integer i = 0; selected && i < count; ++i)
      if (links->GetVisibleItem(i) == selected->GetItemLink()) return i;
    return Integer(-1);
  };
  auto inSight = [&](Integer index) {
    return index >= nested->GetFirstVisibleIndex() && index <= nested->GetLastVisibleIndex();
  };
  const Integer lastInSight = nested->GetLastVisibleIndex();
  Press(VK_HOME);
  ASSERT_EQ(selectedIndex(), 0);
  for (Integer i = 0; i < lastInSight + 2; ++i) Press(VK_DOWN);
  EXPECT_EQ(selectedIndex(), lastInSight + 2);
  EXPECT_GT(nested->GetTopIndex(), 0);
  EXPECT_TRUE(inSight(selectedIndex())) << "top " << nested->GetTopIndex() << ", last in sight "
                                        << nested->GetLastVisibleIndex();
  Press(VK_END);
  EXPECT_EQ(selectedIndex(), count - 1);
  EXPECT_TRUE(inSight(count - 1));
  EXPECT_FALSE(nested->IsDownArrowVisible());
  Press(VK_HOME);
  EXPECT_EQ(selectedIndex(), 0);
  EXPECT_EQ(nested->GetTopIndex(), 0);
  Press(VK_UP);
  EXPECT_EQ(selectedIndex(), count - 1);
  EXPECT_TRUE(inSight(count - 1));
}

// In a menu too tall for the screen the entry the keys select is never under a scroll arrow,
// measured by its rectangle against the arrows' own: Down walks the whole menu and Up walks it
// back, and at every step the entry lies whole between the arrows shown, among the entries the
// menu paints.
TEST_F(SubMenuTest, TheEntryTheKeysSelectInATallMenuIsNeverUnderAScrollArrow) {
  TdxBarSubMenuControl* nested = OpenTallResultsMenu();
  ASSERT_NE(nested, nullptr);
  ASSERT_TRUE(nested->IsDownArrowVisible());
  TdxBarPainter* painter = nested->GetPainter();
  ASSERT_NE(painter, nullptr);
  const Integer count = nested->GetItemLinks()->GetVisibleItemCount();
  // What is wrong with the selection where it stands; empty when it is whole in sight.
  auto fault = [&]() -> std::string {
    TdxBarItemControl* selected = nested->GetSelectedItemControl();
    if (!selected) return "nothing selected";
    const TRect r = selected->GetItemRect();
    std::ostringstream where;
    where << "'" << orv::AnsiToUtf8(selected->GetCaption()) << "' rows " << r.Top << ".." << r.Bottom << ", top index "
          << nested->GetTopIndex() << ": ";
    const TRect items = nested->GetItemsRect();
    if (r.Top < items.Top || r.Bottom > items.Bottom) return where.str() + "outside the items";
    TRect arrow;
    if (nested->IsUpArrowVisible()) {
      painter->GetScrollButtonRect(nested, false, arrow);
      if (r.Top < arrow.Bottom) return where.str() + "under the up arrow, rows up to " + std::to_string(arrow.Bottom);
    }
    if (nested->IsDownArrowVisible()) {
      painter->GetScrollButtonRect(nested, true, arrow);
      if (r.Bottom > arrow.Top) return where.str() + "under the down arrow, rows from " + std::to_string(arrow.Top);
    }
    for (Integer i = 0; i < nested->GetViewInfoCount(); ++i)
      if (nested->GetViewInfoControl(i) == selected) return std::string();
    return where.str() + "not painted";
  };
  Press(VK_HOME);
  for (Integer step = 1; step <= 2 * (count - 1); ++step) {
    Press(step < count ? VK_DOWN : VK_UP);
    const std::string wrong = fault();
    if (!wrong.empty()) {
      ADD_FAILURE() << (step < count ? "Down " : "Up ") << step << ": " << wrong;
      break;
    }
  }
  EXPECT_EQ(nested->GetSelectedLink(), nested->GetItemLinks()->GetVisibleItem(0));
}

TEST_F(SubMenuTest, ShadowsJoinTheOpeningItemOrFollowAPointMenu) {
  const Integer s = TdxBarShadow::GetStripWidth();
  Owned<TdxBarSubMenuControl> menu(new TdxBarSubMenuControl(Manager));
  TdxBarShadow shadow(menu.get());
  // A menu at a point: its right strip faded at the top and its bottom strip at both ends.
  shadow.SetRects(TRect(), TRect{100, 100, 200, 300});
  ASSERT_EQ(shadow.GetPartCount(), 2);
  EXPECT_EQ(shadow.GetPart(0)->GetPartBounds(), (TRect{100 + s, 300, 200 + s, 300 + s}));
  EXPECT_EQ(shadow.GetPart(0)->GetCorners(), 0x3);
  EXPECT_EQ(shadow.GetPart(1)->GetPartBounds(), (TRect{200, 100 + s, 200 + s, 300}));
  EXPECT_EQ(shadow.GetPart(1)->GetCorners(), 0x4);
  // Under a narrower bar item: the item's right strip, the menu's bottom and right strips.
  shadow.SetRects(TRect{100, 80, 160, 100}, TRect{100, 100, 200, 300});
  ASSERT_EQ(shadow.GetPartCount(), 3);
  EXPECT_EQ(shadow.GetPart(0)->GetPartBounds(), (TRect{160, 80 + s, 160 + s, 100}));
  EXPECT_EQ(shadow.GetPart(2)->GetPartBounds(), (TRect{200, 100 + s, 200 + s, 300}));
  // A menu flipped above its item: the menu is the upper rectangle.
  shadow.SetRects(TRect{100, 300, 160, 320}, TRect{100, 100, 200, 300});
  EXPECT_EQ(shadow.GetPart(0)->GetPartBounds(), (TRect{200, 100 + s, 200 + s, 300}));
  if (TdxBarShadow::UsesLayeredStrips()) {
    // The gradient: 60, 45, 30, 15 away from the edge, faded towards the ends.
    shadow.SetRects(TRect(), TRect{100, 100, 200, 300});
    TdxBarShadowPart* bottom = shadow.GetPart(0);
    EXPECT_EQ(bottom->GetAlpha(50, 0), 60);
    EXPECT_EQ(bottom->GetAlpha(50, 3), 15);
    EXPECT_EQ(bottom->GetAlpha(0, 0), MulDiv(60, 1, 5));
  }
}

// The bar item lies beyond the work area's right edge (a panel docked at the screen's side): its
// menu, kept inside the work area, hangs from the item's bottom edge but not under the item. Its
// shadow then does not join the item: the room between the menu and the item, and the item's
// right side, stay as they were.
TEST_F(SubMenuTest, AMenuNotUnderItsItemCastsItsShadowAlone) {
  const Integer s = TdxBarShadow::GetStripWidth();
  const TRect item = ItemScreenRect(MenuBar(), "Сведения"_a);
  orv::SystemSettings().WorkArea = TRect{0, 0, item.Left - 40, Screen->GetHeight()};
  const orv::TSurface before = orv::headless::CaptureScreen();
  ClickAt(CentreOf(item));
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(Find<TdxBarSubItem>("dxBarSubItem2")->GetLinks()->GetBarControl());
  ASSERT_NE(menu, nullptr);
  RECT w{};
  GetWindowRect(menu->GetHandle(), &w);
  ASSERT_EQ(w.Top, item.Bottom);
  ASSERT_LE(w.Right, item.Left - 40);
  ASSERT_TRUE(menu->GetShadow()->GetVisible());
  const orv::TSurface after = orv::headless::CaptureScreen();
  const auto changed = [&](const TRect& area) {
    Integer count = 0;
    for (Integer y = area.Top; y < area.Bottom; ++y)
      for (Integer x = area.Left; x < area.Right; ++x) count += after.Pixel(x, y) != before.Pixel(x, y);
    return count;
  };
  EXPECT_EQ(changed(TRect{w.Right, w.Top, item.Left, w.Top + s}), 0);
  EXPECT_EQ(changed(TRect{item.Right, item.Top, item.Right + s, item.Bottom + s}), 0);
}

TEST_F(SubMenuTest, TheSlideAnimationGrowsTheMenuFrameByFrameAndAKeyEndsIt) {
  Manager->SetMenuAnimations(maSlide);
  TdxBarSubMenuControl* menu = nullptr;
  ClickAt(CentreOf(ItemScreenRect(MenuBar(), "Программа"_a)));
  menu = dynamic_cast<TdxBarSubMenuControl*>(Find<TdxBarSubItem>("dxBarSubItem1")->GetLinks()->GetBarControl());
  ASSERT_NE(menu, nullptr);
  TdxBarAnimationThread* animation = menu->GetAnimationThread();
  ASSERT_NE(animation, nullptr);
  const Integer height = menu->GetClientHeight();
  EXPECT_EQ(animation->GetFrameCount(), height / 17);
  orv::headless::AdvanceTime(10);
  Run();
  EXPECT_EQ(animation->GetFramesDrawn(), 1);
  EXPECT_EQ(menu->GetClientHeight(), 17);
  EXPECT_FALSE(menu->GetShadow()->GetVisible());
  // A key shows the finished menu at once, then is handled.
  Press(VK_DOWN);
  EXPECT_EQ(menu->GetAnimationThread(), nullptr);
  EXPECT_EQ(menu->GetClientHeight(), height);
  ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
}

TEST_F(SubMenuTest, AClickOnANeverHoveredItemOpensItsMenuAnimatedAndTheKeyboardDoesNot) {
  Manager->SetMenuAnimations(maSlide);
  TdxBarControl* bar = MenuBar();
  auto* program = dynamic_cast<TdxBarButtonLikeControl*>(LinkIn(bar, "Программа"_a)->GetControl());
  ASSERT_NE(program, nullptr);
  // The click comes without any hover before it (a click routed from elsewhere, or a press
  // without a move): the menu still opens with the animation a click asks for.
  ASSERT_FALSE(program->GetShowAnimation());
  bar->ClickItemControl(program);
  Run();
  // While the animation runs the window shows its own frames, so it is not visible yet.
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(Find<TdxBarSubItem>("dxBarSubItem1")->GetLinks()->GetBarControl());
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->GetAnimationThread(), nullptr);
  menu->StopAnimation();
  ASSERT_EQ(MenuOf("dxBarSubItem1"), menu);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  // A hover arms the flag; a keyboard selection afterwards disarms it again.
  bar->SetSelectedItemControl(nullptr);
  bar->SelectItemControlByMouse(program);
  EXPECT_TRUE(program->GetShowAnimation());
  bar->SetSelectedItemControl(nullptr);
  bar->SetSelectedItemControl(program);
  EXPECT_FALSE(program->GetShowAnimation());
}

TEST_F(SubMenuTest, ARightPressBesideTheOpenItemClosesTheMenusBeforeTheToolbarsMenuOpens) {
  // The pointer rests on the free room right of the last item of the menu bar while the
  // keyboard opens a menu; the right press then comes without a move before it.
  TdxBarControl* bar = MenuBar();
  const TRect window = WindowRect(bar);
  const TRect item = ItemScreenRect(bar, "Сведения"_a);
  ASSERT_LT(item.Right + 10, window.Right);
  const TPoint free{window.Right - 5, CentreOf(item).Y};
  MoveTo(free);
  Press(VK_F10);
  Press(VK_DOWN);
  ASSERT_NE(MenuOf("dxBarSubItem1"), nullptr);
  ASSERT_TRUE(bar->IsActive());
  orv::headless::Click(free.X, free.Y, 1);
  Run();
  EXPECT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  EXPECT_FALSE(bar->IsActive());
  EXPECT_EQ(bar->GetSelectedItemControl(), nullptr);
  EXPECT_NE(GetBarDesignController()->GetToolbarsMenu(), nullptr);
}

// While the bars are customized a popup menu shows the commands that show only while customizing,
// as the menus of sub items do; afterwards they are gone again.
TEST_F(SubMenuTest, APopupMenuShownWhileCustomizingShowsTheCommandsOnlyCustomizingShows) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton1"));
  auto* extra = new TdxBarButton(Form.get());
  extra->SetParentComponent(Manager);
  extra->SetCaption("Extra");
  extra->SetVisible(ivInCustomizing);
  popup->GetLinks()->AddItem(extra);
  const auto shownCount = [&] {
    popup->PopupEx(300, 250, 0, 0, false, nullptr, false, nullptr);
    Run();
    TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
    const Integer count = menu ? menu->GetItemLinks()->GetVisibleItemCount() : -1;
    if (menu) menu->Hide();
    Run();
    return count;
  };
  EXPECT_EQ(shownCount(), 1);
  Manager->SetCustomizingMode(true);
  Run();
  EXPECT_EQ(shownCount(), 2);
  Manager->SetCustomizingMode(false);
  Run();
  EXPECT_EQ(shownCount(), 1);
}

TEST_F(SubMenuTest, APopupMenuShowsAtAPointAndRunsItsItems) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton1"));
  popup->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton2"))->SetBeginGroup(true);
  static int popups = 0, closeUps = 0;
  popups = closeUps = 0;
  struct THandlers : TObject {
    void Popup(TObject*) { ++popups; }
    void CloseUp(TObject*) { ++closeUps; }
  } handlers;
  popup->SetOnPopup(TNotifyEvent(&handlers, &THandlers::Popup));
  popup->SetOnCloseUp(TNotifyEvent(&handlers, &THandlers::CloseUp));
  popup->PopupEx(300, 250, 0, 0, true, nullptr, false, nullptr);
  Run();
  ASSERT_TRUE(popup->IsShown());
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(WindowRect(menu).Left, 300);
  EXPECT_EQ(WindowRect(menu).Top, 250);
  EXPECT_EQ(popups, 1);
  // Popping up again while shown does nothing.
  popup->PopupEx(10, 10, 0, 0, true, nullptr, false, nullptr);
  EXPECT_EQ(popup->GetSubMenuControl(), menu);
  // A right click in a menu at a point acts as a left click.
  const TPoint item = CentreOf(ItemScreenRect(menu, "Копировать в буфер"_a));
  orv::headless::Click(item.X, item.Y, 1);
  Run();
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"copy"}));
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(popup->GetSubMenuControl(), nullptr);
  EXPECT_EQ(closeUps, 1);
  // Escape closes a root popup menu.
  popup->PopupEx(300, 250, 0, 0, true, nullptr, false, nullptr);
  Run();
  Press(VK_DOWN);
  Press(VK_ESCAPE);
  EXPECT_FALSE(popup->IsShown());
}

// A popup menu closes up before the command chosen in it runs, however the command was chosen:
// the handler of OnCloseUp comes first in the log, at the root level and one level down.
TEST_F(SubMenuTest, APopupMenuClosesUpBeforeTheCommandChosenInItRuns) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton1"));
  popup->GetLinks()->AddItem(Find<TdxBarSubItem>("dxBarSubItem3"));
  static std::vector<std::string>* log = nullptr;
  log = &Form->Log;
  struct THandlers : TObject {
    void CloseUp(TObject*) { log->push_back("closeup"); }
  } handlers;
  popup->SetOnCloseUp(TNotifyEvent(&handlers, &THandlers::CloseUp));
  enum TWay { wLeftClick, wRightClick, wEnter, wNestedClick };
  const struct {
    const char* Name;
    TWay Way;
    std::vector<std::string> Log;
  } cases[] = {{"left click", wLeftClick, {"closeup", "about"}},
               {"right click", wRightClick, {"closeup", "about"}},
               {"Enter", wEnter, {"closeup", "about"}},
               {"click one level down", wNestedClick, {"closeup", "copy"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->Log.clear();
    popup->PopupEx(300, 250, 0, 0, true, nullptr, false, nullptr);
    Run();
    TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    const TPoint about = CentreOf(ItemScreenRect(menu, "О программе"_a));
    switch (c.Way) {
      case wLeftClick:
        ClickAt(about);
        break;
      case wRightClick:
        orv::headless::Click(about.X, about.Y, 1);
        Run();
        break;
      case wEnter:
        Press(VK_DOWN);
        Press(VK_RETURN);
        break;
      case wNestedClick: {
        MoveTo(CentreOf(ItemScreenRect(menu, "Результат поиска"_a)));
        orv::headless::AdvanceTime(400);
        Run();
        TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
        ASSERT_NE(nested, nullptr);
        const TPoint copy = CentreOf(ItemScreenRect(nested, "Копировать в буфер"_a));
        MoveTo(copy);
        ClickAt(copy);
        break;
      }
    }
    EXPECT_EQ(Form->Log, c.Log);
    EXPECT_FALSE(popup->IsShown());
  }
  // A command that frees the popup menu it was chosen in: the menu closed up once, before it.
  static TdxBarPopupMenu* freed = nullptr;
  freed = popup;
  struct TFree : TObject {
    void Click(TObject*) {
      log->push_back("free");
      freed->Free();
    }
  } freer;
  Find<TdxBarButton>("dxBarButton1")->SetOnClick(TNotifyEvent(&freer, &TFree::Click));
  Form->Log.clear();
  popup->PopupEx(300, 250, 0, 0, true, nullptr, false, nullptr);
  Run();
  ASSERT_NE(popup->GetSubMenuControl(), nullptr);
  ClickAt(CentreOf(ItemScreenRect(popup->GetSubMenuControl(), "О программе"_a)));
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"closeup", "free"}));
}

// A command of a popup menu that shows the same menu again (a "repeat" entry, a menu re-shown at
// another point) gets a new menu on the screen, however the command was chosen: the menu it was
// chosen in has closed up, though its window still finishes the message of that choice.
TEST_F(SubMenuTest, ACommandThatShowsItsPopupMenuAgainGetsTheMenuShown) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton1"));
  static TdxBarPopupMenu* reopened = nullptr;
  static int popups = 0;
  reopened = popup;
  struct THandlers : TObject {
    Boolean Again = true;
    void Click(TObject*) {
      if (Again) reopened->PopupEx(150, 120, 0, 0, true, nullptr, false, nullptr);
    }
    void Popup(TObject*) { ++popups; }
  } handlers;
  Find<TdxBarButton>("dxBarButton1")->SetOnClick(TNotifyEvent(&handlers, &THandlers::Click));
  popup->SetOnPopup(TNotifyEvent(&handlers, &THandlers::Popup));
  enum TWay { wLeftClick, wRightClick, wEnter };
  const struct {
    const char* Name;
    TWay Way;
  } cases[] = {{"left click", wLeftClick}, {"right click", wRightClick}, {"Enter", wEnter}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    popups = 0;
    handlers.Again = true;
    popup->PopupEx(300, 250, 0, 0, true, nullptr, false, nullptr);
    Run();
    TdxBarSubMenuControl* first = popup->GetSubMenuControl();
    ASSERT_NE(first, nullptr);
    const TPoint about = CentreOf(ItemScreenRect(first, "О программе"_a));
    switch (c.Way) {
      case wLeftClick:
        ClickAt(about);
        break;
      case wRightClick:
        orv::headless::Click(about.X, about.Y, 1);
        Run();
        break;
      case wEnter:
        Press(VK_DOWN);
        Press(VK_RETURN);
        break;
    }
    // Shown anew at the command's point, a live window with its entry, after the first has gone.
    EXPECT_EQ(popups, 2);
    EXPECT_TRUE(popup->IsShown());
    TdxBarSubMenuControl* again = popup->GetSubMenuControl();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(again->GetHandle()));
    EXPECT_EQ(WindowRect(again).Left, 150);
    EXPECT_EQ(WindowRect(again).Top, 120);
    EXPECT_TRUE(again->IsActive());
    // The new menu takes the keys and runs its command as any: this time the command leaves it
    // closed.
    handlers.Again = false;
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(popup->GetSubMenuControl(), nullptr);
  }
  // The same with the menu's own loop, as a program shows it: the command shows the menu again
  // with Popup, whose loop runs until Escape closes the new menu.
  struct TAgain : TObject {
    void Click(TObject*) { reopened->Popup(150, 120); }
  } again;
  Find<TdxBarButton>("dxBarButton1")->SetOnClick(TNotifyEvent(&again, &TAgain::Click));
  popups = 0;
  TdxBarSubMenuControl* first = nullptr;
  TdxBarSubMenuControl* second = nullptr;
  orv::headless::SetIdleHandler([&] {
    TdxBarSubMenuControl* shown = popup->GetSubMenuControl();
    if (!shown) return false;
    if (!first) {
      first = shown;
      const TPoint about = CentreOf(ItemScreenRect(first, "О программе"_a));
      orv::headless::Click(about.X, about.Y);
      return true;
    }
    if (!second && shown != first && shown->HandleAllocated() && IsWindowVisible(shown->GetHandle())) {
      second = shown;
      orv::headless::PressKey(VK_ESCAPE, false, false);
      return true;
    }
    return false;
  });
  popup->Popup(300, 250);
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(popups, 2);
  EXPECT_FALSE(popup->IsShown());
}

// Every level of a popup menu takes the right button as the left one: "Результат поиска" in a
// popup at a point opens its menu beside it, where a right click runs "Копировать в буфер". The
// same nested menu under the main menu's "Программа" lets the right click pass, both menus open.
TEST_F(SubMenuTest, ARightClickRunsAnItemInEveryLevelOfAPopupMenuButNotUnderTheMainMenu) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(Find<TdxBarSubItem>("dxBarSubItem3"));
  const struct {
    const char* Name;
    bool FromPopup;
    std::vector<std::string> Log;
  } cases[] = {{"popup menu", true, {"copy"}}, {"main menu", false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->Log.clear();
    TCustomdxBarControl* first = nullptr;
    if (c.FromPopup) {
      popup->PopupEx(300, 250, 0, 0, true, nullptr, false, nullptr);
      Run();
      first = popup->GetSubMenuControl();
    } else {
      first = OpenProgram();
    }
    ASSERT_NE(first, nullptr);
    MoveTo(CentreOf(ItemScreenRect(first, "Результат поиска"_a)));
    orv::headless::AdvanceTime(400);
    Run();
    TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->GetParentBarControl(), first);
    const TPoint item = CentreOf(ItemScreenRect(nested, "Копировать в буфер"_a));
    MoveTo(item);
    orv::headless::Click(item.X, item.Y, 1);
    Run();
    EXPECT_EQ(Form->Log, c.Log);
    EXPECT_EQ(MenuOf("dxBarSubItem3") != nullptr, c.Log.empty());
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }
}

TEST_F(SubMenuTest, AControlsContextMenuComesFromItsPopupMenuLink) {
  TPanel* panel = nullptr;
  TdxBarPopupMenu* popup = nullptr;
  LinkedPanel(panel, popup);
  Run();
  const TPoint at = panel->ClientToScreen(TPoint{30, 40});
  // The menu runs its own loop while shown: the click on its item is queued first.
  TdxBarSubMenuControl* seen = nullptr;
  orv::headless::SetIdleHandler([&] {
    if (!seen && popup->GetSubMenuControl()) {
      seen = popup->GetSubMenuControl();
      EXPECT_EQ(WindowRect(seen).Left, at.X);
      EXPECT_EQ(WindowRect(seen).Top, at.Y);
      const TPoint item = CentreOf(ItemScreenRect(seen, "Выход"_a));
      orv::headless::Click(item.X, item.Y);
      return true;
    }
    return false;
  });
  orv::headless::Click(at.X, at.Y, 1);
  Run();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"exit"}));
  EXPECT_FALSE(popup->IsShown());
}

// A foundation control takes a popup menu as its PopupMenu: a right click on it shows the menu
// at the click, and a shortcut of the menu's items runs while the control has the focus.
TEST_F(SubMenuTest, AFoundationControlShowsItsPopupMenuAndRunsItsShortCuts) {
  struct TPlainControl : TcxControl {
    using TcxControl::TcxControl;
  };
  auto* control = new TPlainControl(Form.get());
  control->SetParent(Form.get());
  control->SetBounds(200, 150, 200, 150);
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton4"));
  struct TClicks : TObject {
    std::vector<std::string> Log;
    void Click(TObject*) { Log.push_back("refresh"); }
  } clicks;
  auto* refresh = new TdxBarButton(Form.get());
  refresh->SetParentComponent(Manager);
  refresh->SetCaption("Обновить"_a);
  refresh->SetShortCut(TShortCut(0x4000 + 'K'));
  refresh->SetOnClick(TNotifyEvent(&clicks, &TClicks::Click));
  popup->GetLinks()->AddItem(refresh);
  control->SetPopupMenu(popup);
  ASSERT_EQ(control->GetPopupMenuValue(), popup);
  Run();
  const TPoint at = control->ClientToScreen(TPoint{30, 40});
  TRect shown{};
  bool seen = false;
  orv::headless::SetIdleHandler([&] {
    if (TdxBarSubMenuControl* menu = popup->GetSubMenuControl(); menu && !seen) {
      seen = true;
      shown = WindowRect(menu);
      orv::headless::PressKey(VK_ESCAPE);
      return true;
    }
    return false;
  });
  orv::headless::Click(at.X, at.Y, 1);
  Run();
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_TRUE(seen);
  EXPECT_EQ(shown.Left, at.X);
  EXPECT_EQ(shown.Top, at.Y);
  EXPECT_FALSE(popup->IsShown());
  control->SetFocus();
  Run();
  ASSERT_TRUE(control->Focused());
  Press('K', false, true);
  EXPECT_EQ(clicks.Log, std::vector<std::string>{"refresh"});
}

// A context menu asked for from the keyboard (the message without a point) opens at the
// control's top left, and the link's action hears it was not a click.
TEST_F(SubMenuTest, AKeyboardContextMenuOfALinkedControlOpensAtTheControlsTopLeft) {
  TPanel* panel = nullptr;
  TdxBarPopupMenu* popup = nullptr;
  TdxBarPopupMenuLink* link = LinkedPanel(panel, popup);
  struct TActions {
    std::vector<bool> ByMouse;
    void Action(TdxBarPopupMenuLink*, Integer, Integer, Boolean byMouse, Boolean&) { ByMouse.push_back(byMouse); }
  } actions;
  link->SetOnAction(TdxBarPopupMenuLinkActionEvent(&actions, &TActions::Action));
  Run();
  const TPoint corner = panel->ClientToScreen(TPoint{-1, -1});
  TRect shown{};
  bool seen = false;
  orv::headless::SetIdleHandler([&] {
    if (TdxBarSubMenuControl* menu = popup->GetSubMenuControl(); menu && !seen) {
      seen = true;
      shown = WindowRect(menu);
      orv::headless::PressKey(VK_ESCAPE);
      return true;
    }
    return false;
  });
  SendMessage(panel->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->GetHandle()), MAKELPARAM(0xFFFF, 0xFFFF));
  Run();
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_TRUE(seen);
  EXPECT_EQ(shown.Left, corner.X);
  EXPECT_EQ(shown.Top, corner.Y);
  EXPECT_EQ(actions.ByMouse, std::vector<bool>{false});
  EXPECT_FALSE(popup->IsShown());
}

// Two links of one panel: removing the first leaves the panel with the second, whose menu a right
// click still shows; the panel called the removed link before, and crashed on any message.
TEST_F(SubMenuTest, RemovingOneOfTwoLinksOfAControlLeavesTheOtherShowingItsMenu) {
  TPanel* panel = nullptr;
  TdxBarPopupMenu* first = nullptr;
  LinkedPanel(panel, first);
  auto* second = new TdxBarPopupMenu(Form.get());
  second->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton4"));
  TdxBarPopupMenuLink* link = Manager->GetPopupMenuLinks()->Add();
  link->SetControl(panel);
  link->SetPopupMenu(second);
  Run();
  Manager->GetPopupMenuLinks()->Delete(0);
  ASSERT_EQ(Manager->GetPopupMenuLinks()->GetCount(), 1);
  const TPoint at = panel->ClientToScreen(TPoint{30, 40});
  Boolean shown = false;
  orv::headless::SetIdleHandler([&] {
    if (!shown && second->GetSubMenuControl()) {
      shown = true;
      orv::headless::PressKey(VK_ESCAPE);
      return true;
    }
    return false;
  });
  orv::headless::Click(at.X, at.Y, 1);
  Run();
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(first->IsShown());
  EXPECT_FALSE(second->IsShown());
  // With the last link gone the panel has its own window procedure back: no menu shows.
  Manager->GetPopupMenuLinks()->Delete(0);
  orv::headless::Click(at.X, at.Y, 1);
  Run();
  EXPECT_FALSE(second->IsShown());
  EXPECT_EQ(second->GetSubMenuControl(), nullptr);
}

// The link's rules on a right click: without ProcessChildren a click on a child of the linked
// panel (an edit, a label) shows no menu while one on the panel itself does; an OnAction that
// refuses the popup keeps both the menu and the menu's shortcuts away; a control of another form
// is no control of the link.
TEST_F(SubMenuTest, ALinksChildrenRuleAndItsActionDecideWhetherTheMenuShows) {
  TPanel* panel = nullptr;
  TdxBarPopupMenu* popup = nullptr;
  TdxBarPopupMenuLink* link = LinkedPanel(panel, popup);
  auto* edit = new TEdit(Form.get());
  edit->SetParent(panel);
  edit->SetBounds(10, 10, 80, 21);
  auto* label = new TLabel(Form.get());
  label->SetParent(panel);
  label->SetBounds(10, 60, 80, 20);
  label->SetCaption("Метка"_a);
  struct TActions {
    Boolean Allow = true;
    Integer Count = 0;
    void Action(TdxBarPopupMenuLink*, Integer, Integer, Boolean, Boolean& allow) {
      ++Count;
      allow = allow && Allow;
    }
  } actions;
  link->SetOnAction(TdxBarPopupMenuLinkActionEvent(&actions, &TActions::Action));
  Run();
  // Whether a right click at a point of the panel shows the menu (closed again by Escape).
  const auto shows = [&](const TPoint& client) {
    const TPoint at = panel->ClientToScreen(client);
    bool seen = false;
    orv::headless::SetIdleHandler([&] {
      if (popup->GetSubMenuControl() && !seen) {
        seen = true;
        orv::headless::PressKey(VK_ESCAPE);
        return true;
      }
      return false;
    });
    orv::headless::Click(at.X, at.Y, 1);
    Run();
    orv::headless::SetIdleHandler(nullptr);
    return seen;
  };
  const TPoint onPanel{150, 120}, onEdit{20, 20}, onLabel{20, 65};
  EXPECT_TRUE(shows(onEdit));
  EXPECT_TRUE(shows(onLabel));
  link->SetProcessChildren(false);
  EXPECT_FALSE(shows(onEdit));
  EXPECT_FALSE(shows(onLabel));
  EXPECT_TRUE(shows(onPanel));

  actions.Allow = false;
  const Integer before = actions.Count;
  EXPECT_FALSE(shows(onPanel));
  EXPECT_EQ(actions.Count, before + 1);
  EXPECT_FALSE(Manager->GetPopupMenuLinks()->ExecuteShortCut(panel, TShortCut(VK_F10)));

  auto* other = new TForm(nullptr);
  Owned<TForm> otherForm(other);
  auto* foreign = new TPanel(other);
  foreign->SetParent(other);
  link->SetControl(foreign);
  EXPECT_EQ(link->GetControl(), nullptr);
}

// A popup menu shown by the program runs its own loop: a click on a button of the form closes
// the menu and still presses that button; a quit request arriving meanwhile ends the loop and
// stays for the application.
TEST_F(SubMenuTest, AClickThatClosesAPopupMenuStillReachesItsButton) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->GetLinks()->AddItem(Find<TdxBarButton>("dxBarButton4"));
  struct TPresses : TObject {
    Integer Count = 0;
    void Press(TObject*) { ++Count; }
  } presses;
  auto* button = new TButton(Form.get());
  button->SetParent(Form.get());
  button->SetBounds(250, 200, 80, 25);
  button->SetOnClick(TNotifyEvent(&presses, &TPresses::Press));
  Run();
  const TPoint at = button->ClientToScreen(TPoint{40, 12});
  bool seen = false;
  orv::headless::SetIdleHandler([&] {
    if (popup->GetSubMenuControl() && !seen) {
      seen = true;
      orv::headless::Click(at.X, at.Y);
      return true;
    }
    return false;
  });
  const TPoint origin = Form->ClientToScreen(TPoint{10, 40});
  popup->Popup(origin.X, origin.Y);
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(popup->IsShown());
  Run();
  EXPECT_EQ(presses.Count, 1);

  seen = false;
  orv::headless::SetIdleHandler([&] {
    if (popup->GetSubMenuControl() && !seen) {
      seen = true;
      PostQuitMessage(7);
      return true;
    }
    return false;
  });
  popup->Popup(origin.X, origin.Y);
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_TRUE(seen);
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  Press(VK_ESCAPE);
}

// A form placed inside the linked panel has a manager of its own without links: while its edit
// has the focus, a shortcut of the panel's popup menu still runs, found through the manager of
// the form the inner form lies in.
TEST_F(SubMenuTest, AShortCutOfAnEnclosingFormsLinkedMenuRunsInAFormPlacedInsideIt) {
  TPanel* panel = nullptr;
  TdxBarPopupMenu* popup = nullptr;
  LinkedPanel(panel, popup);
  struct TClicks : TObject {
    std::vector<std::string> Log;
    void Click(TObject*) { Log.push_back("refresh"); }
  } clicks;
  auto* refresh = new TdxBarButton(Form.get());
  refresh->SetParentComponent(Manager);
  refresh->SetCaption("Обновить"_a);
  refresh->SetShortCut(TShortCut(0x4000 + 'K'));
  refresh->SetOnClick(TNotifyEvent(&clicks, &TClicks::Click));
  popup->GetLinks()->AddItem(refresh);
  auto* inner = new TForm(Form.get());
  inner->SetBorderStyle(bsNone);
  inner->SetParent(panel);
  inner->SetBounds(10, 10, 150, 100);
  auto* innerManager = new TdxBarManager(inner);
  (void)innerManager;
  auto* edit = new TEdit(inner);
  edit->SetParent(inner);
  edit->SetBounds(5, 5, 100, 21);
  inner->Show();
  Run();
  ClickAt(edit->ClientToScreen(TPoint{10, 10}));
  ASSERT_EQ(GetFocus(), edit->GetHandle());
  ASSERT_EQ(FindComponentBarManager(edit), innerManager);
  Press('K', false, true);
  EXPECT_EQ(clicks.Log, std::vector<std::string>{"refresh"});
  EXPECT_FALSE(popup->IsShown());
}

// An item of a kind that may stand only on toolbars is refused by a popup menu as by a submenu,
// with the item's own reason.
TEST_F(SubMenuTest, APopupMenuRefusesAnItemThatMayNotStandInMenus) {
  class TToolbarOnlyButton : public TdxBarButton {
   public:
    using TdxBarButton::TdxBarButton;
    Boolean CanBePlacedOn(Integer barKind, TdxBar* bar, AnsiString& errorText) override {
      if (barKind != 1) return true;
      errorText = "Toolbars only";
      return false;
    }
  };
  auto* item = new TToolbarOnlyButton(Form.get());
  item->SetParentComponent(Manager);
  auto* popup = new TdxBarPopupMenu(Form.get());
  auto* sub = new TdxBarSubItem(Form.get());
  sub->SetParentComponent(Manager);
  for (TdxBarItemLinks* links : {popup->GetLinks(), sub->GetItemLinks()}) {
    try {
      links->AddItem(item);
      ADD_FAILURE() << "the item was added";
    } catch (const EdxException& e) {
      EXPECT_EQ(e.GetMessage(), "Toolbars only");
    }
    EXPECT_EQ(links->GetCount(), 0);
  }
}

// The open menus drawn as the screen shows them: the bar, the first menu with its group gap and
// the nested one with its shortcut column, and their shadows.
TEST_F(SubMenuTest, GoldenImageOfAnOpenMenu) {
  struct TCase {
    TdxBarManagerStyle style;
    const char* golden;
  } cases[] = {{bmsOffice11, "menu-office11.png"}, {bmsFlat, "menu-flat.png"}, {bmsStandard, "menu-standard.png"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.golden);
    Manager->SetStyle(c.style);
    Run();
    TdxBarSubMenuControl* menu = OpenProgram();
    ASSERT_NE(menu, nullptr);
    MoveTo(CentreOf(ItemScreenRect(menu, "Результат поиска"_a)));
    orv::headless::AdvanceTime(400);
    Run();
    TdxBarSubMenuControl* nested = MenuOf("dxBarSubItem3");
    ASSERT_NE(nested, nullptr);
    MoveTo(CentreOf(ItemScreenRect(nested, "Копировать в буфер"_a)));
    const TRect bar = WindowRect(MenuBar());
    const TRect last = WindowRect(nested);
    const orv::TSurface screen = orv::headless::CaptureScreen();
    orv::TSurface area(last.Right + 8 - bar.Left, WindowRect(menu).Bottom + 8 - bar.Top);
    for (Integer y = 0; y < area.Height(); ++y)
      for (Integer x = 0; x < area.Width(); ++x) area.SetPixel(x, y, screen.Pixel(bar.Left + x, bar.Top + y));
    const orv::TImageCheck check =
        orv::MatchGoldenImage(area, std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/" + c.golden);
    EXPECT_TRUE(check) << check.Message;
    ClickAt(TPoint{bar.Right - 5, WindowRect(menu).Bottom + 100});
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
}

}  // namespace
