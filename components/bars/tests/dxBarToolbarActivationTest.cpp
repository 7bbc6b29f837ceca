// A toolbar taking the keyboard and giving it back (the focus, the manager's focused bar, the
// first item selected, the hot item of the bar under the pointer), its mark's hover while a menu
// of the bar is open, the keys the bars' hook takes before any window (Alt on an open "More
// Buttons" popup, Escape during a press while customizing), and what follows the toolbar window
// when it moves: the mark's open popup and the size grip of a status-bar-like toolbar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

// A named namespace: in a unity build this file shares a translation unit with other bar tests.
namespace toolbar_activation_test {

TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
TRect ScreenRect(TWinControl* window) {
  RECT r{};
  GetWindowRect(window->GetHandle(), &r);
  return TRect{r.Left, r.Top, r.Right, r.Bottom};
}
TPoint LinkScreenCentre(TdxBarItemLink* link) {
  const TPoint c = Centre(link->GetItemRect());
  POINT p{c.X, c.Y};
  ClientToScreen(link->GetBarControl()->GetHandle(), &p);
  return TPoint{p.X, p.Y};
}

class ToolbarActivationTest : public BarFormTest {
 protected:
  ToolbarActivationTest() : BarFormTest({100, 100, 420, 260}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
    Manager->BeginUpdate();
    MainMenu = Manager->AddToolbar(true);
    File = new TdxBarSubItem(Form.get());
    File->SetParentComponent(Manager);
    File->SetCaption("File");
    File->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open", TNotifyEvent(&Log, &TClickLog::Click)));
    MainMenu->GetLinks()->AddItem(File);
    MainMenu->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Find", TNotifyEvent(&Log, &TClickLog::Click)));
    MainMenu->SetVisible(true);
    Manager->EndUpdate();
    Tools = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 3, TNotifyEvent(&Log, &TClickLog::Click));
    Tools->SetVisible(true);
    Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(20, 150, 100, 20);
    Show();
    Edit->SetFocus();
    Run();
  }

  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
  static void MoveTo(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  static void Press(Word key) {
    orv::headless::PressKey(key);
    Run();
  }

  TdxBar* MainMenu = nullptr;
  TdxBar* Tools = nullptr;
  TdxBarSubItem* File = nullptr;
  TEdit* Edit = nullptr;
  TClickLog Log;
};

// ---- Keyboard mode

TEST_F(ToolbarActivationTest, KeyboardModeEndedByEscapeLeavesTheFocusWithTheControlThatHadIt) {
  struct TCase {
    const char* Name;
    std::vector<Word> Keys;  // after the menu key; Alt down and up alone when AltAlone
    bool AltAlone;
  };
  for (const TCase& c : {TCase{"F10, Escape", {VK_ESCAPE}, false},
                         TCase{"F10, the menu opened, Escape twice", {VK_DOWN, VK_ESCAPE, VK_ESCAPE}, false},
                         TCase{"Alt, Escape", {VK_ESCAPE}, true}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(GetFocus(), Edit->GetHandle());
    if (c.AltAlone) {
      orv::headless::KeyDown(VK_MENU);
      orv::headless::KeyUp(VK_MENU);
      Run();
    } else {
      Press(VK_F10);
    }
    TdxBarControl* menu = WindowOf(MainMenu);
    ASSERT_TRUE(menu->IsActive());
    EXPECT_EQ(Manager->GetFocusedBarControl(), menu);
    for (Word key : c.Keys) Press(key);
    EXPECT_FALSE(menu->IsActive());
    EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);
    EXPECT_EQ(GetFocus(), Edit->GetHandle());
    EXPECT_TRUE(Log.Clicks.empty());
  }
}

// The release of the menu key that put the main menu into keyboard mode is the bars' own: the
// focused control never sees it, and afterwards the key counts as up. The keys typed after the
// keyboard mode ended reach that control as plain keys, and the menu key works again.
TEST_F(ToolbarActivationTest, AfterTheMenuKeysKeyboardModeTheKeysTypeAndTheMenuKeyWorksAgain) {
  for (const bool altAlone : {true, false}) {
    SCOPED_TRACE(altAlone ? "Alt" : "F10");
    const AnsiString before = Edit->GetText();
    if (altAlone) {
      orv::headless::KeyDown(VK_MENU);
      orv::headless::KeyUp(VK_MENU);
      Run();
    } else {
      Press(VK_F10);
    }
    TdxBarControl* menu = WindowOf(MainMenu);
    ASSERT_TRUE(menu->IsActive());
    EXPECT_GE(GetKeyState(altAlone ? VK_MENU : VK_F10), 0);
    Press(VK_ESCAPE);
    ASSERT_FALSE(menu->IsActive());
    ASSERT_EQ(GetFocus(), Edit->GetHandle());
    orv::headless::TypeText("ab");
    Run();
    EXPECT_EQ(Edit->GetText(), before + "ab");
    Press(VK_F10);
    EXPECT_TRUE(menu->IsActive());
    Press(VK_ESCAPE);
    ASSERT_FALSE(menu->IsActive());
  }
  EXPECT_TRUE(Log.Clicks.empty());
}

// The window that had the focus gets it back when the toolbar leaves keyboard mode, also when
// something took it meanwhile.
TEST_F(ToolbarActivationTest, DeactivatingGivesTheFocusBackToTheWindowThatHadIt) {
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(150, 150, 100, 20);
  Run();
  TdxBarControl* tools = WindowOf(Tools);
  tools->ActivateWithItem(Tools->GetLinks()->GetItem(1)->GetControl());
  ASSERT_TRUE(tools->IsActive());
  other->SetFocus();
  Run();
  ASSERT_EQ(GetFocus(), other->GetHandle());
  tools->Deactivate();
  Run();
  EXPECT_FALSE(tools->IsActive());
  EXPECT_EQ(GetFocus(), Edit->GetHandle());
}

// A disabled first control is one the keyboard may select, as the arrows select it.
TEST_F(ToolbarActivationTest, ActivatingWithoutAControlSelectsTheFirstOneTheKeyboardMaySelect) {
  TdxBarControl* tools = WindowOf(Tools);
  struct TCase {
    const char* Name;
    bool FirstEnabled;
    Integer Selected;
  };
  for (const TCase& c : {TCase{"first enabled", true, 0}, TCase{"first disabled", false, 0}}) {
    SCOPED_TRACE(c.Name);
    Tools->GetLinks()->GetItem(0)->GetItem()->SetEnabled(c.FirstEnabled);
    Run();
    tools->ActivateWithItem(nullptr);
    ASSERT_TRUE(tools->IsActive());
    EXPECT_EQ(tools->GetSelectedItemControl(), Tools->GetLinks()->GetItem(c.Selected)->GetControl());
    EXPECT_EQ(Manager->GetFocusedBarControl(), tools);
    tools->Deactivate();
    Run();
    EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);
  }
}

// A bar under the pointer drops its hot item when the keyboard goes to another toolbar, and takes
// it up again (from a posted mouse move) when the keyboard mode ends.
TEST_F(ToolbarActivationTest, TheBarUnderThePointerLetsGoOfItsHotItemWhileAnotherToolbarHasTheKeyboard) {
  TdxBarControl* tools = WindowOf(Tools);
  TdxBarControl* menu = WindowOf(MainMenu);
  TdxBarItemControl* find = MainMenu->GetLinks()->GetItem(1)->GetControl();
  MoveTo(LinkScreenCentre(MainMenu->GetLinks()->GetItem(1)));
  ASSERT_EQ(menu->GetSelectedItemControl(), find);
  tools->ActivateWithItem(Tools->GetLinks()->GetItem(0)->GetControl());
  EXPECT_EQ(menu->GetSelectedItemControl(), nullptr);
  tools->Deactivate();
  Run();
  EXPECT_EQ(menu->GetSelectedItemControl(), find);
  EXPECT_TRUE(Log.Clicks.empty());
}

// The manager's keys wait only while one of its toolbars has the keyboard, not while a bar
// window is merely active from the mouse.
TEST_F(ToolbarActivationTest, TheManagersShortcutsWaitWhileAToolbarHasTheKeyboard) {
  TdxBarHookServices& hooks = BarHookServices();
  ASSERT_TRUE(hooks.HasFocusedBarControl);
  TdxBarControl* menu = WindowOf(MainMenu);
  // "File" opened with the mouse: the menu bar is active but has no keyboard.
  const TPoint file = LinkScreenCentre(MainMenu->GetLinks()->GetItem(0));
  MoveTo(file);
  orv::headless::Click(file.X, file.Y);
  Run();
  ASSERT_TRUE(menu->IsActive());
  ASSERT_NE(File->GetItemLinks()->GetBarControl(), nullptr);
  EXPECT_FALSE(hooks.HasFocusedBarControl(Manager));
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  ASSERT_FALSE(menu->IsActive());
  Press(VK_F10);
  ASSERT_TRUE(menu->IsActive());
  EXPECT_TRUE(hooks.HasFocusedBarControl(Manager));
  Press(VK_ESCAPE);
  EXPECT_FALSE(hooks.HasFocusedBarControl(Manager));
}

// ---- The mark

TEST_F(ToolbarActivationTest, TheMarkStaysDarkUnderThePointerWhileAMenuOfTheBarIsOpen) {
  // "File" stands on the toolbar, whose mark (quick customizing in this look) is beside it.
  Tools->GetLinks()->AddItem(File);
  Run();
  TdxBarControl* tools = WindowOf(Tools);
  ASSERT_TRUE(tools->IsMarkVisible());
  const TPoint mark = Centre(tools->GetMarkScreenRect());
  MoveTo(mark);
  ASSERT_EQ(tools->GetMarkState(), 1);
  MoveTo(LinkScreenCentre(Tools->GetLinks()->GetItem(0)));
  ASSERT_EQ(tools->GetMarkState(), 0);

  const TPoint file = LinkScreenCentre(Tools->GetLinks()->GetItem(3));
  MoveTo(file);
  orv::headless::Click(file.X, file.Y);
  Run();
  ASSERT_NE(File->GetItemLinks()->GetBarControl(), nullptr);
  MoveTo(mark);
  MoveTo(TPoint{mark.X + 1, mark.Y});
  EXPECT_EQ(tools->GetMarkState(), 0);
  EXPECT_NE(File->GetItemLinks()->GetBarControl(), nullptr);
}

// ---- The toolbar window moving

TEST_F(ToolbarActivationTest, AnOpenMoreButtonsPopupFollowsItsToolbarWhenTheToolbarMoves) {
  Tools->SetDockingStyle(dsNone);
  Run();
  TdxBarControl* tools = WindowOf(Tools);
  ASSERT_NE(tools, nullptr);
  ASSERT_TRUE(tools->IsMarkVisible());
  const TPoint mark = Centre(tools->GetMarkScreenRect());
  MoveTo(mark);
  orv::headless::Click(mark.X, mark.Y);
  Run();
  TdxBarQuickControl* popup = tools->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  const TRect before = ScreenRect(popup);
  const TRect toolbar = ScreenRect(tools);
  SetWindowPos(tools->GetHandle(), nullptr, toolbar.Left + 30, toolbar.Top + 20, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Run();
  ASSERT_EQ(tools->GetQuickControl(), popup);
  EXPECT_EQ(popup->GetOwnerBounds(), tools->GetMarkScreenRect());
  const TRect after = ScreenRect(popup);
  EXPECT_EQ(after.Left, before.Left + 30);
  EXPECT_EQ(after.Top, before.Top + 20);
  EXPECT_EQ(after.Width(), before.Width());
  EXPECT_EQ(after.Height(), before.Height());
}

// The popup's copy of a link the toolbar has no room for shows it as the user set it up, and a
// click on it counts as a use of the toolbar's link.
TEST_F(ToolbarActivationTest, TheMarkPopupsCopyStandsForTheToolbarsLink) {
  TdxBar* wide = AddTestToolbar(Manager, Form.get(), "Wide", dsTop, 14, TNotifyEvent(&Log, &TClickLog::Click));
  wide->SetVisible(true);
  Run();
  TdxBarControl* window = WindowOf(wide);
  ASSERT_TRUE(window->IsTruncated());
  TdxBarItemLink* hidden = wide->GetLinks()->GetItem(13);
  ASSERT_TRUE(RectIsEmpty(hidden->GetItemRect()));
  hidden->SetUserCaption("Kept");
  Run();
  const Integer uses = hidden->GetUseCount();
  const TPoint mark = Centre(window->GetMarkScreenRect());
  MoveTo(mark);
  orv::headless::Click(mark.X, mark.Y);
  Run();
  TdxBarQuickControl* popup = window->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  TdxBarItemLink* copy = nullptr;
  for (Integer i = 0; i < popup->GetItemLinks()->GetCount(); ++i)
    if (popup->GetItemLinks()->GetItem(i)->GetItem() == hidden->GetItem()) copy = popup->GetItemLinks()->GetItem(i);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetCaption(), AnsiString("Kept"));
  EXPECT_EQ(copy->GetSourceLink(), hidden);
  const TPoint at = LinkScreenCentre(copy);
  MoveTo(at);
  orv::headless::Click(at.X, at.Y);
  Run();
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"Wide14"});
  EXPECT_EQ(hidden->GetUseCount(), uses + 1);
}

TEST_F(ToolbarActivationTest, APopupToolbarHiddenClosesItsParentsMark) {
  TdxBarControl* tools = WindowOf(Tools);
  ASSERT_TRUE(tools->IsMarkVisible());
  const TPoint mark = Centre(tools->GetMarkScreenRect());
  MoveTo(mark);
  orv::headless::Click(mark.X, mark.Y);
  Run();
  TdxBarQuickControl* popup = tools->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(tools->GetMarkState(), 2);
  TcxObjectLink* link = CreateObjectLink(popup);
  ShowWindow(popup->GetHandle(), SW_HIDE);
  Run();
  EXPECT_NE(tools->GetMarkState(), 2);
  EXPECT_EQ(tools->GetQuickControl(), nullptr);
  EXPECT_EQ(link->Ref, nullptr);
  ReleaseObjectLink(link);
}

// A status-bar-like toolbar that only moves (a toolbar docked below it pushes it up) drops its
// size grip, which works only at the form's bottom edge.
TEST_F(ToolbarActivationTest, AStatusBarLikeToolbarMovedOffTheFormsBottomDropsItsSizeGrip) {
  Manager->BeginUpdate();
  TdxBar* status = AddTestToolbar(Manager, Form.get(), "Status", dsBottom, 2);
  status->SetBorderStyle(bbsNone);
  status->SetWholeRow(true);
  status->SetVisible(true);
  Manager->EndUpdate();
  Run();
  TdxBarControl* window = WindowOf(status);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsSizeGripShown());
  const TRect before = ScreenRect(window);
  TdxBar* below = AddTestToolbar(Manager, Form.get(), "Below", dsBottom, 1);
  below->SetRow(status->GetRow() + 1);
  below->SetVisible(true);
  Run();
  ASSERT_EQ(WindowOf(status), window);
  const TRect after = ScreenRect(window);
  ASSERT_LT(after.Top, before.Top);
  ASSERT_EQ(after.Width(), before.Width());
  ASSERT_EQ(after.Height(), before.Height());
  EXPECT_FALSE(status->IsSizeGripVisible());
  EXPECT_FALSE(window->IsSizeGripShown());
}

// ---- Keys the bars' hook takes first

// With the "More Buttons" popup open and no bar window active, Alt closes the popup; the key
// goes no further, so it neither starts the keyboard on the main menu nor reaches the form.
TEST_F(ToolbarActivationTest, AltClosesAnOpenMoreButtonsPopup) {
  TdxBarControl* tools = WindowOf(Tools);
  ASSERT_TRUE(tools->IsMarkVisible());
  const TPoint mark = Centre(tools->GetMarkScreenRect());
  MoveTo(mark);
  orv::headless::Click(mark.X, mark.Y);
  Run();
  ASSERT_NE(tools->GetQuickControl(), nullptr);
  ASSERT_EQ(tools->GetMarkState(), 2);
  ASSERT_FALSE(tools->IsActive());
  ASSERT_FALSE(WindowOf(MainMenu)->IsActive());
  Press(VK_MENU);
  EXPECT_EQ(tools->GetQuickControl(), nullptr);
  EXPECT_NE(tools->GetMarkState(), 2);
  EXPECT_FALSE(WindowOf(MainMenu)->IsActive());
  EXPECT_EQ(GetFocus(), Edit->GetHandle());
}

// While the bars are customized, a press on a toolbar button holds the mouse for a drag of its
// link; Escape lets go of the mouse, so moving away with the button still down drags nothing.
TEST_F(ToolbarActivationTest, EscapeWhileCustomizingLetsGoOfAPressSoNoDragStarts) {
  Manager->SetCustomizingMode(true);
  Run();
  TdxBarControl* tools = WindowOf(Tools);
  const TPoint item = LinkScreenCentre(Tools->GetLinks()->GetItem(0));
  MoveTo(item);
  orv::headless::MouseDown();
  Run();
  ASSERT_EQ(GetCapture(), tools->GetHandle());
  Press(VK_ESCAPE);
  EXPECT_NE(GetCapture(), tools->GetHandle());
  MoveTo(TPoint{item.X, item.Y + 80});
  EXPECT_EQ(GetActiveBarDrag(), nullptr);
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Tools->GetLinks()->GetCount(), 3);
  Manager->SetCustomizingMode(false);
  Run();
}

// ---- The right button

TEST_F(ToolbarActivationTest, ARightPressOnAToolbarReleasesTheMouseCapture) {
  TdxBarControl* tools = WindowOf(Tools);
  const TPoint item = LinkScreenCentre(Tools->GetLinks()->GetItem(0));
  MoveTo(item);
  SetCapture(tools->GetHandle());
  ASSERT_EQ(GetCapture(), tools->GetHandle());
  POINT p{item.X, item.Y};
  ScreenToClient(tools->GetHandle(), &p);
  SendMessage(tools->GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.X, p.Y));
  EXPECT_NE(GetCapture(), tools->GetHandle());
  if (TdxBarSubMenuControl* menu = GetBarDesignController()->GetToolbarsMenu()) menu->CloseByEscape();
  Run();
}

// A floating toolbar lying under another comes forward when pressed, and the form keeps the
// activation.
TEST_F(ToolbarActivationTest, APressOnAFloatingToolbarUnderAnotherBringsItForward) {
  TdxBar* other = AddTestToolbar(Manager, Form.get(), "Other", dsNone, 3);
  other->SetVisible(true);
  Tools->SetDockingStyle(dsNone);
  Run();
  TdxBarControl* tools = WindowOf(Tools);
  TdxBarControl* above = WindowOf(other);
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(above, nullptr);
  // The other toolbar over the right half of Tools, on top.
  const TRect lower = ScreenRect(tools);
  SetWindowPos(above->GetHandle(), HWND_TOP, lower.Left + lower.Width() / 2, lower.Top, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
  Run();
  const POINT overlap{lower.Left + lower.Width() / 2 + 4, (lower.Top + lower.Bottom) / 2};
  auto ownerAt = [](POINT p) {
    HWND window = WindowFromPoint(p);
    while (window && !dynamic_cast<TdxBarControl*>(FindControl(window))) window = GetParent(window);
    return window;
  };
  ASSERT_EQ(ownerAt(overlap), above->GetHandle());
  const HWND active = GetActiveWindow();
  // A press on the part of Tools still in view: its first item.
  const TPoint first = LinkScreenCentre(Tools->GetLinks()->GetItem(0));
  ASSERT_EQ(ownerAt(POINT{first.X, first.Y}), tools->GetHandle());
  orv::headless::Click(first.X, first.Y);
  Run();
  EXPECT_EQ(ownerAt(overlap), tools->GetHandle());
  EXPECT_EQ(GetActiveWindow(), active);
}

// A toolbar placed in a dialog keeps the arrows, Tab and all other keys for itself.
TEST_F(ToolbarActivationTest, AToolbarAsksADialogForTheArrowsTabAndAllKeys) {
  TdxBarControl* tools = WindowOf(Tools);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(SendMessage(tools->GetHandle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS);
}

// A dock site that changes its size under an open menu of its manager (the program shows or hides
// a toolbar meanwhile) closes the menu, which would stand where the bars no longer are.
TEST_F(ToolbarActivationTest, ADockSiteChangingSizeUnderAnOpenMenuClosesIt) {
  Press(VK_F10);
  Press(VK_DOWN);
  TdxBarControl* menu = WindowOf(MainMenu);
  ASSERT_TRUE(menu->IsActive());
  TCustomdxBarControl* submenu = File->GetItemLinks()->GetBarControl();
  ASSERT_NE(submenu, nullptr);
  ASSERT_TRUE(IsWindowVisible(submenu->GetHandle()));
  TdxDockControl* top = MainMenu->GetRealDockControl();
  const Integer height = top->GetHeight();
  Tools->SetVisible(false);
  Run();
  ASSERT_LT(top->GetHeight(), height);
  EXPECT_EQ(File->GetItemLinks()->GetBarControl(), nullptr);
  EXPECT_FALSE(menu->IsActive());
  EXPECT_TRUE(Log.Clicks.empty());
}

}  // namespace toolbar_activation_test
