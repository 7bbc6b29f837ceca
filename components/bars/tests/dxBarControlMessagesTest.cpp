// A bar window's answers to the user beyond plain clicks: a right press (the keyboard leaves a
// toolbar first, then the toolbars menu; a menu item shows none), the toolbar its manager's
// keyboard is in, Enter ending the keyboard navigation, where the focus goes, the clicks it
// swallows, and the window messages it answers itself (focus, activation, cursor, edit colours,
// commands of its child windows, a lost mouse capture).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/bars/tests/MainMenuFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

// A named namespace, not an anonymous one: in a unity build this file shares a translation unit
// with other input tests that have helpers of the same names.
namespace bar_messages_test {

void RunMessages() { Application->ProcessMessages(); }
void MoveTo(const TPoint& p) {
  orv::headless::MouseMove(p.X, p.Y);
  RunMessages();
}
void ClickAt(const TPoint& p, int button = 0) {
  orv::headless::Click(p.X, p.Y, button);
  RunMessages();
}
// The modifiers go down one message run ahead of the key, as a person's fingers do.
void PressKey(Word key, bool shift = false, bool ctrl = false) {
  if (shift) orv::headless::KeyDown(VK_SHIFT);
  if (ctrl) orv::headless::KeyDown(VK_CONTROL);
  RunMessages();
  orv::headless::KeyDown(key);
  orv::headless::KeyUp(key);
  RunMessages();
  if (ctrl) orv::headless::KeyUp(VK_CONTROL);
  if (shift) orv::headless::KeyUp(VK_SHIFT);
  RunMessages();
}
// A press and release where the pointer already is: no move comes before them.
void ClickInPlace(int button = 0) {
  orv::headless::MouseDown(button);
  orv::headless::MouseUp(button);
  RunMessages();
}

// A window of the form that can hold the focus and tells when it takes it.
class TFocusProbe : public TCustomControl {
  ORV_CLASS(TFocusProbe, TCustomControl)
 public:
  explicit TFocusProbe(TComponent* owner) : TCustomControl(owner) {}
  std::vector<TdxBarItemControl*> SelectedWhenFocused;
  TCustomdxBarControl* Watched = nullptr;

 protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_SETFOCUS && Watched) SelectedWhenFocused.push_back(Watched->GetSelectedItemControl());
    inherited::WndProc(message);
  }
};

// Whether the toolbar still had the keyboard when the toolbars menu was being filled.
struct TToolbarsMenuWatch {
  TCustomdxBarControl* Window = nullptr;
  std::vector<bool> ActiveWhenShown;
  void Shown(TdxBarManager*, TdxBarItemLinks*) { ActiveWhenShown.push_back(Window->IsActive()); }
};

class BarControlMessagesTest : public BarFormTest {
 protected:
  BarControlMessagesTest() : BarFormTest({100, 100, 420, 200}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->BeginUpdate();
    Toolbar = Manager->AddToolbar(false);
    Toolbar->SetCaption("Search");
    Toolbar->SetDockingStyle(dsTop);
    Toolbar->SetOneOnRow(true);
    Edit = new TdxBarEdit(Form.get());
    Edit->SetParentComponent(Manager);
    Edit->SetCaption("Town");
    Edit->SetWidth(90);
    Toolbar->GetLinks()->AddItem(Edit);
    for (const char* caption : {"Find", "Copy"})
      Toolbar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&Log, &TClickLog::Click)));
    Toolbar->SetVisible(true);
    Manager->EndUpdate();
    Tools = AddTestToolbar(Manager, Form.get(), "Tools", dsBottom, 2, TNotifyEvent(&Log, &TClickLog::Click));
    Tools->SetVisible(true);
    Probe = new TFocusProbe(Form.get());
    Probe->SetParent(Form.get());
    Probe->SetBounds(300, 80, 40, 30);
    Show();
    ::SetFocus(Probe->GetHandle());
    RunMessages();
  }
  void TearDown() override {
    if (Manager && Manager->IsCustomizing()) Manager->SetCustomizingMode(false);
    BarFormTest::TearDown();
  }

  TCustomdxBarControl* Window() const { return Toolbar->GetControl(); }
  TdxBarItemControl* ControlAt(Integer index) const { return Toolbar->GetLinks()->GetItem(index)->GetControl(); }
  TPoint ScreenPoint(TCustomdxBarControl* window, Integer x, Integer y) const {
    POINT p{x, y};
    ClientToScreen(window->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  TPoint ItemCentre(Integer index) const {
    const TRect r = Toolbar->GetLinks()->GetItem(index)->GetItemRect();
    return ScreenPoint(Window(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // The toolbar's room right of its last item.
  TPoint BesideTheItems() const {
    const TRect last = Toolbar->GetLinks()->GetItem(2)->GetItemRect();
    return ScreenPoint(Window(), last.Right + 20, (last.Top + last.Bottom) / 2);
  }
  // Clicks into the edit area of the edit item: its in-place window shows with the focus.
  HWND StartEditing() {
    auto* control = dynamic_cast<TdxBarEditControl*>(ControlAt(0));
    if (!control) return nullptr;
    const TRect part = control->GetPartRect(0);
    ClickAt(ScreenPoint(Window(), (part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2));
    return control->GetWindowHandle();
  }

  TdxBar* Toolbar = nullptr;
  TdxBar* Tools = nullptr;
  TdxBarEdit* Edit = nullptr;
  TFocusProbe* Probe = nullptr;
  TClickLog Log;
};

// ---- Right press

TEST_F(BarControlMessagesTest, ARightPressOffTheSelectedItemTakesTheKeyboardFromTheToolbarBeforeTheToolbarsMenu) {
  TToolbarsMenuWatch watch;
  watch.Window = Window();
  Manager->SetOnShowToolbarsPopup(TdxBarShowPopupEvent(&watch, &TToolbarsMenuWatch::Shown));
  struct TCase {
    const char* Name;
    Integer Pressed;  // -1: beside the items
    bool ActiveWhenShown;
  };
  // The pointer rests where it presses while the keyboard selects "Find"; the press comes with
  // no move before it.
  for (const TCase& c : {TCase{"another item", 2, false}, TCase{"beside the items", -1, false},
                         TCase{"the selected item", 1, true}}) {
    SCOPED_TRACE(c.Name);
    watch.ActiveWhenShown.clear();
    MoveTo(c.Pressed < 0 ? BesideTheItems() : ItemCentre(c.Pressed));
    Window()->ActivateWithItem(ControlAt(1));
    ASSERT_TRUE(Window()->IsActive());
    ASSERT_EQ(Manager->GetFocusedBarControl(), Window());
    ClickInPlace(1);
    EXPECT_EQ(watch.ActiveWhenShown, std::vector<bool>{c.ActiveWhenShown});
    EXPECT_NE(GetBarDesignController()->GetToolbarsMenu(), nullptr);
    // Either way the toolbar has left keyboard mode once the menu is up.
    EXPECT_FALSE(Window()->IsActive());
    EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);
    if (TdxBarSubMenuControl* menu = GetBarDesignController()->GetToolbarsMenu()) menu->CloseByEscape();
    RunMessages();
    ASSERT_EQ(GetBarDesignController()->GetToolbarsMenu(), nullptr);
    EXPECT_TRUE(Log.Clicks.empty());
  }
}

TEST_F(BarControlMessagesTest, TheFocusedBarIsTheToolbarTheKeyboardIsIn) {
  // A click activates the toolbar without handing it the keyboard.
  ClickAt(ItemCentre(1));
  EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);
  Log.Clicks.clear();

  Window()->ActivateWithItem(ControlAt(1));
  EXPECT_EQ(Manager->GetFocusedBarControl(), Window());
  // Ctrl+Tab hands the keyboard to the next toolbar, which becomes the focused one.
  PressKey(VK_TAB, false, true);
  TCustomdxBarControl* tools = Tools->GetControl();
  ASSERT_TRUE(tools->IsActive());
  EXPECT_FALSE(Window()->IsActive());
  EXPECT_EQ(Manager->GetFocusedBarControl(), tools);
  // Escape ends keyboard mode: no toolbar is focused any more.
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(tools->IsActive());
  EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);
  EXPECT_TRUE(Log.Clicks.empty());
}

TEST_F(BarControlMessagesTest, AFocusedToolbarFreedLeavesNoFocusedBarBehind) {
  TCustomdxBarControl* tools = Tools->GetControl();
  tools->ActivateWithItem(Tools->GetLinks()->GetItem(0)->GetControl());
  ASSERT_EQ(Manager->GetFocusedBarControl(), tools);
  Tools->Free();
  RunMessages();
  EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);
}

// ---- Release over a disabled item

TEST_F(BarControlMessagesTest, AReleaseOverADisabledItemEndsTheToolbarsKeyboardMode) {
  Toolbar->GetLinks()->GetItem(2)->GetItem()->SetEnabled(false);
  RunMessages();
  // The pointer rests on "Copy" while the keyboard selects "Find".
  MoveTo(ItemCentre(2));
  Window()->ActivateWithItem(ControlAt(1));
  ASSERT_TRUE(Window()->IsActive());
  ClickInPlace();
  EXPECT_FALSE(Window()->IsActive());
  EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);
  EXPECT_TRUE(Log.Clicks.empty());
  // A toolbar out of keyboard mode takes such a click without a change.
  ClickAt(ItemCentre(2));
  EXPECT_FALSE(Window()->IsActive());
  EXPECT_TRUE(Log.Clicks.empty());
}

// ---- Keys

TEST_F(BarControlMessagesTest, EnterEndsTheKeyboardNavigationBeforeItRunsTheItem) {
  // Alt alone starts the navigation on the main menu, with its first item (the edit) selected.
  Toolbar->SetIsMainMenu(true);
  RunMessages();
  orv::headless::KeyDown(VK_MENU);
  orv::headless::KeyUp(VK_MENU);
  RunMessages();
  ASSERT_TRUE(IsBarNavigationActive());
  ASSERT_EQ(Window()->GetSelectedItemControl(), ControlAt(0));
  PressKey(VK_RETURN);
  // The edit is being typed in, the toolbar keeps the keyboard, the navigation is over.
  auto* edit = dynamic_cast<TdxBarWinControl*>(ControlAt(0));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->GetFocused());
  EXPECT_TRUE(Window()->IsActive());
  EXPECT_FALSE(IsBarNavigationActive());
}

// ---- Swallowed clicks

TEST_F(BarControlMessagesTest, TheClickToIgnoreIsSwallowedPressAndReleaseAndOnlyOnce) {
  Window()->SetIgnoreNextClick(true);
  ClickAt(ItemCentre(1));
  EXPECT_TRUE(Log.Clicks.empty());
  EXPECT_FALSE(Window()->GetIgnoreNextClick());
  EXPECT_FALSE(Window()->IsActive());
  ClickAt(ItemCentre(1));
  EXPECT_EQ(Log.Clicks, std::vector<std::string>{"Find"});
}

// ---- Focus

TEST_F(BarControlMessagesTest, MovingTheSelectionOffAnEditHandsTheFocusBackOnceTheMoveIsDone) {
  Probe->Watched = Window();
  HWND edit = StartEditing();
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(GetFocus(), edit);
  Probe->SelectedWhenFocused.clear();
  Window()->SetSelectedItemControl(ControlAt(1));
  RunMessages();
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_EQ(GetFocus(), Probe->GetHandle());
  // The form's window had the focus back once, with the new item already selected.
  EXPECT_EQ(Probe->SelectedWhenFocused, std::vector<TdxBarItemControl*>{ControlAt(1)});
  EXPECT_FALSE(Manager->IsFocusChangeLocked());
}

// A toolbar given the focus keeps it, whatever it has selected, docked or floating: it does not
// hand it on to its form as a menu does.
TEST_F(BarControlMessagesTest, AToolbarGivenTheFocusKeepsItWhateverItHasSelected) {
  struct TCase {
    const char* Name;
    Integer Selected;
    TdxBarDockingStyle Docking;
  };
  for (const TCase& c : {TCase{"a button selected", 1, dsTop}, TCase{"the edit selected", 0, dsTop},
                         TCase{"floating, a button selected", 1, dsNone}}) {
    SCOPED_TRACE(c.Name);
    Toolbar->SetDockingStyle(c.Docking);
    RunMessages();
    Window()->ActivateWithItem(ControlAt(c.Selected));
    ::SetFocus(Window()->GetHandle());
    RunMessages();
    EXPECT_EQ(GetFocus(), Window()->GetHandle());
    Window()->Deactivate();
    ::SetFocus(Probe->GetHandle());
    RunMessages();
  }
}

// A toolbar keeps a focus it is given; a menu hands it on, while customizing to the
// customization form, where the user works.
TEST_F(BarControlMessagesTest, WhileCustomizingTheFocusGoesToTheCustomizationForm) {
  auto* sub = new TdxBarSubItem(Form.get());
  sub->SetParentComponent(Manager);
  sub->SetCaption("More");
  sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Inside"));
  Toolbar->GetLinks()->AddItem(sub);
  RunMessages();
  Manager->SetCustomizingMode(true);
  RunMessages();
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  ASSERT_NE(form, nullptr);
  ClickAt(ItemCentre(3));
  TCustomdxBarControl* menu = sub->GetItemLinks()->GetBarControl();
  ASSERT_TRUE(menu && menu->HandleAllocated() && IsWindowVisible(menu->GetHandle()));
  ::SetFocus(menu->GetHandle());
  RunMessages();
  const HWND focus = GetFocus();
  EXPECT_TRUE(focus == form->GetHandle() || IsChild(form->GetHandle(), focus));
  EXPECT_TRUE(IsWindowVisible(menu->GetHandle()));
}

// ---- Window messages

TEST_F(BarControlMessagesTest, ALostCaptureForgetsAPressThatWasAboutToDragALink) {
  Manager->SetCustomizingMode(true);
  RunMessages();
  MoveTo(ItemCentre(1));
  orv::headless::MouseDown();
  RunMessages();
  ASSERT_EQ(GetCapture(), Window()->GetHandle());
  SetCapture(Form->GetHandle());
  RunMessages();
  // Nothing is pending any more: a move far away with the button down drags nothing.
  EXPECT_FALSE(CancelPendingItemDrag(Window()));
  ReleaseCapture();
  orv::headless::MouseUp();
  RunMessages();
  EXPECT_EQ(GetActiveBarDrag(), nullptr);
}

namespace {

std::vector<std::pair<UINT, WPARAM>> gFormNcActivations;
WNDPROC gFormProc = nullptr;
LRESULT NcActivationWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCACTIVATE) gFormNcActivations.push_back({message, wParam});
  return CallWindowProc(gFormProc, window, message, wParam, lParam);
}

}  // namespace

TEST_F(BarControlMessagesTest, AnActivatedFloatingToolbarKeepsItsFormsCaptionActive) {
  Tools->SetDockingStyle(dsNone);
  RunMessages();
  HWND floating = Tools->GetControl()->GetHandle();
  ASSERT_EQ(::GetParent(floating), Form->GetHandle());
  gFormNcActivations.clear();
  gFormProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(Form->GetHandle(), GWLP_WNDPROC,
                                                         reinterpret_cast<LONG_PTR>(&NcActivationWatch)));
  struct TCase {
    const char* Name;
    WPARAM Activated;
    bool Customizing;
    bool Forwarded;
  };
  for (const TCase& c : {TCase{"activated", 1, false, true}, TCase{"deactivated", 0, false, false},
                         TCase{"activated while customizing", 1, true, false}}) {
    SCOPED_TRACE(c.Name);
    if (c.Customizing) {
      Manager->SetCustomizingMode(true);
      RunMessages();
    }
    gFormNcActivations.clear();
    SendMessage(floating, WM_NCACTIVATE, c.Activated, 0);
    if (c.Forwarded)
      EXPECT_EQ(gFormNcActivations, (std::vector<std::pair<UINT, WPARAM>>{{WM_NCACTIVATE, 1}}));
    else
      EXPECT_TRUE(gFormNcActivations.empty());
  }
  SetWindowLongPtr(Form->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFormProc));
}

TEST_F(BarControlMessagesTest, TheWindowShowsItsOwnCursorUntilItsSelectionGoes) {
  // A toolbar that can move sets its cursor by the drag area itself: this one cannot.
  Toolbar->SetNotDocking(TdxBarDockingStyles{dsNone, dsLeft, dsTop, dsRight, dsBottom});
  MoveTo(ItemCentre(1));
  ASSERT_EQ(Window()->GetSelectedItemControl(), ControlAt(1));
  Window()->SetCursorKind(crSizeAll);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crSizeAll));
  // Every move over the client area keeps it.
  MoveTo(TPoint{ItemCentre(1).X + 2, ItemCentre(1).Y});
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crSizeAll));
  // Off the items the selection goes, and the cursor with it.
  MoveTo(BesideTheItems());
  EXPECT_EQ(Window()->GetSelectedItemControl(), nullptr);
  EXPECT_EQ(Window()->GetCursor(), crDefault);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crDefault));
}

TEST_F(BarControlMessagesTest, AnEditItemsWindowTakesItsColoursWhetherEditableOrNot) {
  HWND edit = StartEditing();
  ASSERT_NE(edit, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  const COLORREF sentinel = RGB(1, 2, 3);
  // Per message: text colour, background colour and the colour of the brush answered.
  std::vector<std::vector<COLORREF>> answers;
  for (UINT message : {UINT(WM_CTLCOLOREDIT), UINT(WM_CTLCOLORSTATIC)}) {
    SetTextColor(dc, sentinel);
    SetBkColor(dc, sentinel);
    auto brush = HBRUSH(SendMessage(Window()->GetHandle(), message, WPARAM(dc), LPARAM(edit)));
    ASSERT_NE(brush, nullptr);
    LOGBRUSH fill{};
    ASSERT_EQ(GetObject(brush, sizeof(fill), &fill), int(sizeof(fill)));
    answers.push_back({GetTextColor(dc), GetBkColor(dc), fill.lbColor});
  }
  EXPECT_NE(answers[0][0], sentinel);
  EXPECT_NE(answers[0][1], sentinel);
  EXPECT_EQ(answers[0][2], answers[0][1]);
  EXPECT_EQ(answers[1], answers[0]);
  // Another sender is not coloured as the edit.
  SetBkColor(dc, sentinel);
  SendMessage(Window()->GetHandle(), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(Probe->GetHandle()));
  EXPECT_NE(GetBkColor(dc), answers[0][1]);
  DeleteDC(dc);
}

namespace {

std::vector<WORD> gChildCommands;
LRESULT CommandChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    gChildCommands.push_back(HIWORD(wParam));
    return 7;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

TEST_F(BarControlMessagesTest, OnlyAChildsChangeNoticeGoesBackToTheChild) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &CommandChildProc;
  wc.lpszClassName = "BarControlMessagesTestChild";
  RegisterClass(&wc);
  HWND child = CreateWindowEx(0, "BarControlMessagesTestChild", "", WS_CHILD, 0, 0, 4, 4, Window()->GetHandle(),
                              nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  struct TCase {
    const char* Name;
    WORD Code;
    HWND From;
    LRESULT Result;
  };
  for (const TCase& c : {TCase{"a change", EN_CHANGE, child, 7}, TCase{"another notice", EN_SETFOCUS, child, 0},
                         TCase{"a change from elsewhere", EN_CHANGE, Probe->GetHandle(), 0}}) {
    SCOPED_TRACE(c.Name);
    gChildCommands.clear();
    const LRESULT result =
        SendMessage(Window()->GetHandle(), WM_COMMAND, MAKEWPARAM(1, c.Code), LPARAM(c.From));
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(gChildCommands, c.Result ? std::vector<WORD>{EN_CHANGE} : std::vector<WORD>{});
  }
  DestroyWindow(child);
}

// ---- Menus

namespace {

class MenuMessagesTest : public MainMenuFormTest {
 protected:
  void SetUp() override {
    MainMenuFormTest::SetUp();
    if (HasFatalFailure()) return;
    Form->Show();
    Run();
  }
};

}  // namespace

// An open menu given the focus hands it on to the form, the menu staying open.
TEST_F(MenuMessagesTest, AMenuGivenTheFocusHandsItOnToItsForm) {
  ClickAt(CentreOf(ItemScreenRect(MenuBar(), "Программа"_a)));
  TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
  ASSERT_NE(menu, nullptr);
  ::SetFocus(menu->GetHandle());
  Run();
  EXPECT_EQ(GetFocus(), Form->GetHandle());
  EXPECT_EQ(MenuOf("dxBarSubItem1"), menu);
}

TEST_F(MenuMessagesTest, ARightClickOnAMenuItemShowsNoMenuAndRunsNothing) {
  ClickAt(CentreOf(ItemScreenRect(MenuBar(), "Программа"_a)));
  TdxBarSubMenuControl* menu = MenuOf("dxBarSubItem1");
  ASSERT_NE(menu, nullptr);
  const TPoint exit = CentreOf(ItemScreenRect(menu, "Выход"_a));
  MoveTo(exit);
  ClickAt(exit, 1);
  EXPECT_EQ(MenuOf("dxBarSubItem1"), menu);
  EXPECT_EQ(GetBarDesignController()->GetToolbarsMenu(), nullptr);
  EXPECT_TRUE(Form->Log.empty());
}

// The pointer over a docked toolbar's grip shows that the toolbar can be taken and moved; over
// its items it is the plain arrow again.
TEST_F(BarControlMessagesTest, TheGripOfAToolbarThatCanMoveShowsTheMoveCursor) {
  RECT frame{};
  GetWindowRect(Window()->GetHandle(), &frame);
  const TPoint grip{frame.Left + 3, (frame.Top + frame.Bottom) / 2};
  MoveTo(grip);
  EXPECT_EQ(Window()->GetCursor(), crSizeAll);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crSizeAll));
  MoveTo(ItemCentre(1));
  EXPECT_EQ(Window()->GetCursor(), crDefault);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crDefault));
  // A toolbar that may go nowhere cannot be moved: its grip shows no move cursor.
  Toolbar->SetNotDocking(TdxBarDockingStyles{dsNone, dsLeft, dsTop, dsRight, dsBottom});
  MoveTo(grip);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crDefault));
}

}  // namespace bar_messages_test
