// Edit and combo items on a toolbar on the headless desktop: a click opens the in-place edit,
// typing changes only the window until Enter (or Tab) stores it, Escape leaves the value, the
// item's events in their order, and a string combo browsed by the arrow keys, dropped down by
// F4, Alt+Down and its button, and picked from its list by keys and by the mouse.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxStyles.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/UserControls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

struct TEditEventLog {
  std::vector<std::string> Events;
  void Change(TObject* sender) { Events.push_back("change:" + static_cast<TdxBarWindowItem*>(sender)->GetText()); }
  void CurChange(TObject* sender) { Events.push_back("cur"); }
  void Enter(TObject* sender) { Events.push_back("enter"); }
  void Exit(TObject* sender) { Events.push_back("exit"); }
  Integer Count(const std::string& prefix) const {
    Integer n = 0;
    for (const std::string& e : Events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
};

class BarEditTest : public orv::test::HeadlessFormTest {
 protected:
  BarEditTest() : HeadlessFormTest({100, 100, 420, 200}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Manager = NewTestBarManager(Form.get());
    Manager->SetStyle(bmsFlat);
    Manager->BeginUpdate();
    Toolbar = Manager->AddToolbar(false);
    Toolbar->SetDockingStyle(dsTop);
    Edit = new TdxBarEdit(Form.get());
    Edit->SetParentComponent(Manager);
    Edit->SetCaption("Town");
    Edit->SetWidth(90);
    Hook(Edit);
    Combo = new TdxBarCombo(Form.get());
    Combo->SetParentComponent(Manager);
    Combo->SetCaption("Country");
    Combo->SetWidth(90);
    Combo->GetItems()->Add("ALPHA");
    Combo->GetItems()->Add("ALBUM");
    Combo->GetItems()->Add("BETA");
    Combo->GetItems()->Add("GAMMA");
    Hook(Combo);
    Toolbar->GetLinks()->AddItem(Edit);
    Toolbar->GetLinks()->AddItem(Combo);
    Toolbar->SetVisible(true);
    Manager->EndUpdate();
  }
  void TearDown() override {
    Form.reset();
    ResetBarServices();
    HeadlessFormTest::TearDown();
  }

  void Hook(TdxBarWindowItem* item) {
    item->SetOnChange(TNotifyEvent(&Log, &TEditEventLog::Change));
    item->SetOnCurChange(TNotifyEvent(&Log, &TEditEventLog::CurChange));
    item->SetOnEnter(TNotifyEvent(&Log, &TEditEventLog::Enter));
    item->SetOnExit(TNotifyEvent(&Log, &TEditEventLog::Exit));
  }

  TCustomdxBarControl* Window() const { return Toolbar->GetControl(); }
  TdxBarItemLink* LinkOf(TdxBarItem* item) const {
    for (Integer i = 0; i < Toolbar->GetLinks()->GetCount(); ++i)
      if (Toolbar->GetLinks()->GetItem(i)->GetItem() == item) return Toolbar->GetLinks()->GetItem(i);
    return nullptr;
  }
  template <class T>
  T* ControlOf(TdxBarItem* item) const {
    return dynamic_cast<T*>(LinkOf(item)->GetControl());
  }
  TPoint ScreenPoint(TdxBarItem* item, const TRect& r, Integer dx = 0) const {
    POINT p{(r.Left + r.Right) / 2 + dx, (r.Top + r.Bottom) / 2};
    ClientToScreen(Window()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  void ClickAt(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
  }
  // A click on the edit area (part 0) of an item.
  void ClickEditArea(TdxBarItem* item) {
    auto* control = ControlOf<TdxBarCustomEditControl>(item);
    ASSERT_NE(control, nullptr);
    ClickAt(ScreenPoint(item, control->GetPartRect(0)));
  }
  void Type(const std::string& text) {
    orv::headless::TypeText(text);
    Run();
  }
  void Key(Word key) {
    orv::headless::KeyDown(key);
    orv::headless::KeyUp(key);
    Run();
  }
  // The system's menu font at another height, set as the user sets it: the manager's Font follows
  // it, while its edit font keeps the height of the icon-title font.
  void SetSystemMenuFontHeight(LONG height) {
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    metrics.lfMenuFont.lfHeight = height;
    SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    SendMessage(Form->GetHandle(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    Run();
  }
  AnsiString WindowText(TdxBarItem* item) {
    AnsiString text;
    ControlOf<TdxBarWinControl>(item)->GetWindowText(text);
    return text;
  }

  TdxBarManager* Manager = nullptr;
  TdxBar* Toolbar = nullptr;
  TdxBarEdit* Edit = nullptr;
  TdxBarCombo* Combo = nullptr;
  TEditEventLog Log;
};

}  // namespace

TEST_F(BarEditTest, AClickOpensTheInPlaceEditAndEnterStoresTheTypedText) {
  Edit->SetText("Moscow");
  Show();
  Log.Events.clear();
  ClickEditArea(Edit);
  auto* control = ControlOf<TdxBarEditControl>(Edit);
  ASSERT_NE(control, nullptr);
  HWND window = control->GetWindowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetFocus(), window);
  EXPECT_EQ(::GetParent(window), Window()->GetHandle());
  EXPECT_EQ(WindowText(Edit), "Moscow");
  // The whole text is selected: typing replaces it, and only the window changes.
  Type("Omsk");
  EXPECT_EQ(WindowText(Edit), "Omsk");
  EXPECT_EQ(Edit->GetText(), "Moscow");
  EXPECT_EQ(Edit->GetCurText(), "Omsk");
  EXPECT_GE(Log.Count("cur"), 1);
  EXPECT_EQ(Log.Count("change"), 0);
  Key(VK_RETURN);
  EXPECT_EQ(Edit->GetText(), "Omsk");
  EXPECT_EQ(Log.Count("change:Omsk"), 1);
  // The window is hidden again and the focus back on the form.
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetFocus(), Form->GetHandle());
  EXPECT_FALSE(Window()->IsActive());
  ASSERT_FALSE(Log.Events.empty());
  EXPECT_EQ(Log.Events.front(), "enter");
  EXPECT_EQ(Log.Count("exit"), 1);
}

// Tab in an edit being typed into stores the text and moves the keyboard on to the next item,
// which takes the focus in turn (Shift+Tab goes back).
TEST_F(BarEditTest, TabStoresTheTextAndMovesTheKeyboardToTheNextItem) {
  Show();
  ClickEditArea(Edit);
  Type("Omsk");
  Key(VK_TAB);
  EXPECT_EQ(Edit->GetText(), "Omsk");
  EXPECT_EQ(Log.Count("change:Omsk"), 1);
  auto* combo = ControlOf<TdxBarWinControl>(Combo);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(Window()->IsActive());
  EXPECT_EQ(Window()->GetSelectedItemControl(), combo);
  EXPECT_TRUE(combo->GetFocused());
  EXPECT_EQ(GetFocus(), combo->GetWindowHandle());
  orv::headless::KeyDown(VK_SHIFT);
  Key(VK_TAB);
  orv::headless::KeyUp(VK_SHIFT);
  Run();
  EXPECT_EQ(Window()->GetSelectedItemControl(), LinkOf(Edit)->GetControl());
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
}

TEST_F(BarEditTest, EscapeLeavesTheValueEvenWithAlwaysSaveText) {
  Manager->SetAlwaysSaveText(true);
  Edit->SetText("Moscow");
  Show();
  ClickEditArea(Edit);
  Type("Omsk");
  Key(VK_ESCAPE);
  EXPECT_EQ(Edit->GetText(), "Moscow");
  EXPECT_EQ(Log.Count("change"), 1);  // the one of SetText before showing
  EXPECT_FALSE(IsWindowVisible(ControlOf<TdxBarEditControl>(Edit)->GetWindowHandle()));
}

// Escape in a toolbar's edit leaves the typing, not the toolbar: the edit stays its selected
// item, and a second Escape leaves the toolbar.
TEST_F(BarEditTest, EscapeInAToolbarEditKeepsTheEditSelectedAndASecondEscapeLeavesTheToolbar) {
  Edit->SetText("Moscow");
  Show();
  ClickEditArea(Edit);
  auto* control = ControlOf<TdxBarEditControl>(Edit);
  ASSERT_NE(control, nullptr);
  Type("Omsk");
  Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(control->GetWindowHandle()));
  EXPECT_EQ(Edit->GetText(), "Moscow");
  EXPECT_TRUE(Window()->IsActive());
  EXPECT_EQ(Window()->GetSelectedItemControl(), control);
  Key(VK_ESCAPE);
  EXPECT_FALSE(Window()->IsActive());
  EXPECT_EQ(Window()->GetSelectedItemControl(), nullptr);
}

// The focus leaves the toolbar's in-place windows for the window that had it before the first
// of them was entered, also after Tab moved the typing from one to the next.
TEST_F(BarEditTest, LeavingTheEditsHandsTheFocusBackToTheWindowThatHadItBeforeTheFirst) {
  auto* box = new TEdit(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(10, 60, 120, 24);
  Show();
  box->SetFocus();
  Run();
  ASSERT_EQ(GetFocus(), box->GetHandle());
  ClickEditArea(Edit);
  ASSERT_EQ(GetFocus(), ControlOf<TdxBarEditControl>(Edit)->GetWindowHandle());
  Key(VK_TAB);
  auto* combo = ControlOf<TdxBarWinControl>(Combo);
  ASSERT_TRUE(combo->GetFocused());
  Key(VK_ESCAPE);
  EXPECT_FALSE(combo->GetFocused());
  EXPECT_EQ(GetFocus(), box->GetHandle());
  Key(VK_ESCAPE);
  EXPECT_EQ(GetFocus(), box->GetHandle());
}

// A toolbar the program hides while its edit is typed into hands the keyboard back to the window
// that had it, not to the dock site the hidden window passed it to.
TEST_F(BarEditTest, HidingTheToolbarOfAnEditBeingTypedIntoHandsTheFocusBack) {
  auto* box = new TEdit(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(10, 60, 120, 24);
  Show();
  box->SetFocus();
  Run();
  ClickEditArea(Edit);
  ASSERT_EQ(GetFocus(), ControlOf<TdxBarEditControl>(Edit)->GetWindowHandle());
  Type("Om");
  Toolbar->SetVisible(false);
  Run();
  EXPECT_EQ(GetFocus(), box->GetHandle());
  Type("x");
  EXPECT_EQ(box->GetText(), "x");
}

TEST_F(BarEditTest, ClickingElsewhereStoresTheTextOnlyWithAlwaysSaveText) {
  for (const Boolean save : {false, true}) {
    SCOPED_TRACE(save ? "AlwaysSaveText" : "without AlwaysSaveText");
    Manager->SetAlwaysSaveText(save);
    Edit->SetText("Moscow");
    if (!Form->GetVisible()) Show();
    ClickEditArea(Edit);
    Type("Omsk");
    // A click on the form below the toolbar.
    POINT p{200, 150};
    ClientToScreen(Form->GetHandle(), &p);
    ClickAt(TPoint{p.X, p.Y});
    EXPECT_EQ(Edit->GetText(), save ? "Omsk" : "Moscow");
    EXPECT_FALSE(IsWindowVisible(ControlOf<TdxBarEditControl>(Edit)->GetWindowHandle()));
  }
}

TEST_F(BarEditTest, KeyEventsAndMaxLengthReachTheEditWindow) {
  struct TKeys {
    std::string Pressed;
    void Press(TObject*, char& key) {
      Pressed += key;
      if (key == 'x') key = 0;          // dropped
      if (key == 'a') key = 'A';        // replaced
    }
  } keys;
  Edit->SetOnKeyPress(TKeyPressEvent(&keys, &decltype(keys)::Press));
  Edit->SetMaxLength(4);
  Show();
  ClickEditArea(Edit);
  Type("paxris");
  EXPECT_EQ(keys.Pressed, "paxris");
  EXPECT_EQ(WindowText(Edit), "pAri");
}

TEST_F(BarEditTest, ComboArrowsBrowseWithoutChangingTheItemUntilEnter) {
  Combo->SetItemIndex(0);
  Show();
  Log.Events.clear();
  ClickEditArea(Combo);
  auto* control = ControlOf<TdxBarComboControl>(Combo);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetLocalItemIndex(), 0);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(WindowText(Combo), "BETA");
  EXPECT_EQ(Combo->GetItemIndex(), 0);
  EXPECT_EQ(Log.Count("change"), 0);
  Key(VK_DOWN);
  Key(VK_DOWN);  // at the end: stays on the last entry
  EXPECT_EQ(WindowText(Combo), "GAMMA");
  Key(VK_RETURN);
  EXPECT_EQ(Combo->GetItemIndex(), 3);
  EXPECT_EQ(Combo->GetText(), "GAMMA");
  EXPECT_EQ(Log.Count("change:GAMMA"), 1);
}

// Near the bottom of the work area the list opens above the combo, where there is more room.
// The wheel over the typed-into combo browses its strings one entry a notch, the item unchanged
// until Enter; over the dropped list it scrolls the list one line a notch; a read-only combo
// ignores it.
TEST_F(BarEditTest, ComboWheelBrowsesTheStringsOrScrollsTheDroppedList) {
  for (Integer i = 0; i < 20; ++i) Combo->GetItems()->Add("ENTRY " + IntToStr(i));
  Combo->SetItemIndex(1);
  Show();
  ClickEditArea(Combo);
  ASSERT_EQ(WindowText(Combo), "ALBUM");
  orv::headless::Wheel(-WHEEL_DELTA);  // towards the user
  Run();
  EXPECT_EQ(WindowText(Combo), "BETA");
  orv::headless::Wheel(-WHEEL_DELTA);
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(WindowText(Combo), "ENTRY 0");
  orv::headless::Wheel(WHEEL_DELTA);
  Run();
  EXPECT_EQ(WindowText(Combo), "GAMMA");
  EXPECT_EQ(Combo->GetItemIndex(), 1);
  Key(VK_RETURN);
  EXPECT_EQ(Combo->GetItemIndex(), 3);

  ClickEditArea(Combo);
  Key(VK_F4);
  ASSERT_TRUE(ControlOf<TdxBarComboControl>(Combo)->IsDroppedDown());
  TdxBarDropDownListBox* list = Combo->GetListBox();
  const Integer top = list->GetTopIndex();
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(list->GetTopIndex(), top + 1);
  orv::headless::Wheel(WHEEL_DELTA);
  Run();
  EXPECT_EQ(list->GetTopIndex(), top);
  EXPECT_EQ(WindowText(Combo), "GAMMA") << "scrolling the list leaves the edit's string";
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);

  Combo->SetReadOnly(true);
  Run();
  ClickEditArea(Combo);
  const AnsiString shown = WindowText(Combo);
  orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  EXPECT_EQ(WindowText(Combo), shown);
  EXPECT_EQ(Combo->GetItemIndex(), 3);
}

TEST_F(BarEditTest, ComboNearTheWorkAreasBottomDropsTheListAboveIt) {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  Form->SetBounds(100, work.Bottom - 45, 420, 200);
  Show();
  ClickEditArea(Combo);
  auto* control = ControlOf<TdxBarComboControl>(Combo);
  Key(VK_F4);
  ASSERT_TRUE(control->IsDroppedDown());
  HWND list = Combo->GetListBox()->GetHandle();
  RECT listRect{};
  GetWindowRect(list, &listRect);
  const TRect item = LinkOf(Combo)->GetItemRect();
  POINT top{item.Left, item.Top};
  ClientToScreen(Window()->GetHandle(), &top);
  ASSERT_GT(top.Y + (listRect.Bottom - listRect.Top), work.Bottom) << "the list would not fit below";
  EXPECT_EQ(listRect.Bottom, top.Y);
  EXPECT_LE(listRect.Bottom, work.Bottom);
  Key(VK_ESCAPE);
}

TEST_F(BarEditTest, ComboF4AndAltDownDropTheListAndKeysPickAnEntry) {
  Show();
  ClickEditArea(Combo);
  auto* control = ControlOf<TdxBarComboControl>(Combo);
  Key(VK_F4);
  ASSERT_TRUE(control->IsDroppedDown());
  HWND list = Combo->GetListBox()->GetHandle();
  EXPECT_TRUE(IsWindowVisible(list));
  // Below the edit area, the list is a top-level window of the combo's entries (owned by the
  // form while it is dropped down, a child of no window).
  EXPECT_EQ(GetAncestor(list, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetWindowLongPtr(list, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_EQ(GetWindow(list, GW_OWNER), Form->GetHandle());
  RECT listRect{};
  GetWindowRect(list, &listRect);
  const TRect item = LinkOf(Combo)->GetItemRect();
  POINT below{item.Left, item.Bottom};
  ClientToScreen(Window()->GetHandle(), &below);
  EXPECT_EQ(listRect.Top, below.Y);
  EXPECT_EQ(Combo->GetListBox()->GetCount(), 4);
  // Nothing is selected in the list yet: the first Down takes the top entry, the next one steps on.
  Key(VK_DOWN);
  EXPECT_EQ(Combo->GetListBox()->GetItemIndex(), 0);
  EXPECT_EQ(WindowText(Combo), "ALPHA");
  Key(VK_DOWN);
  EXPECT_EQ(Combo->GetListBox()->GetItemIndex(), 1);
  EXPECT_EQ(WindowText(Combo), "ALBUM");
  EXPECT_EQ(Combo->GetItemIndex(), -1);
  Key(VK_RETURN);
  EXPECT_EQ(Combo->GetItemIndex(), 1);
  EXPECT_FALSE(IsWindowVisible(list));
  // Alt+Down toggles the list too.
  ClickEditArea(Combo);
  orv::headless::KeyDown(VK_MENU);
  orv::headless::KeyDown(VK_DOWN);
  orv::headless::KeyUp(VK_DOWN);
  orv::headless::KeyUp(VK_MENU);
  Run();
  EXPECT_TRUE(control->IsDroppedDown());
  EXPECT_TRUE(IsWindowVisible(list));
  Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(Combo->GetItemIndex(), 1);
}

// An open list where no entry is chosen: with a text that begins no entry the first Down takes the
// top entry, as Down in the closed combo takes the first one; with a text that begins an entry (the
// list scrolled to it) Down steps on from that entry, as in the closed combo.
TEST_F(BarEditTest, TheFirstDownInAnOpenListWithNothingChosenGoesOnAsInTheClosedCombo) {
  struct TCase {
    const char* Typed;
    Integer Top, Taken;
  };
  const TCase cases[] = {{"", 0, 0}, {"X", 0, 0}, {"BE", 2, 3}};
  Combo->SetDropDownCount(2);
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.Typed + "'");
    Combo->SetItemIndex(-1);
    ClickEditArea(Combo);
    auto* control = ControlOf<TdxBarComboControl>(Combo);
    Type(c.Typed);
    Key(VK_F4);
    ASSERT_TRUE(control->IsDroppedDown());
    ASSERT_EQ(Combo->GetListBox()->GetItemIndex(), -1);
    ASSERT_EQ(Combo->GetListBox()->GetTopIndex(), c.Top);
    Key(VK_DOWN);
    EXPECT_EQ(Combo->GetListBox()->GetItemIndex(), c.Taken);
    EXPECT_EQ(WindowText(Combo), Combo->GetItems()->Get(c.Taken));
    Key(VK_RETURN);
    EXPECT_EQ(Combo->GetItemIndex(), c.Taken);
    EXPECT_FALSE(control->IsDroppedDown());
    // The closed combo browsed from the same text goes to the same entry.
    Combo->SetItemIndex(-1);
    ClickEditArea(Combo);
    Type(c.Typed);
    Key(VK_DOWN);
    EXPECT_EQ(WindowText(Combo), Combo->GetItems()->Get(c.Taken));
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
  }
}

// A key that chooses no entry in the open list (it is empty: the program fills it later) leaves the
// typed text in the edit; Enter stores what was typed, not the value the combo had before.
TEST_F(BarEditTest, AKeyThatChoosesNoEntryInTheOpenListKeepsTheTypedText) {
  Combo->GetItems()->Clear();
  Combo->SetText("Moscow");
  Show();
  ClickEditArea(Combo);
  Type("Om");
  Key(VK_F4);
  ASSERT_TRUE(ControlOf<TdxBarComboControl>(Combo)->IsDroppedDown());
  for (const Word key : {Word(VK_DOWN), Word(VK_UP), Word(VK_NEXT), Word(VK_PRIOR)}) {
    SCOPED_TRACE(key);
    Key(key);
    EXPECT_EQ(WindowText(Combo), "Om");
  }
  Type("sk");
  Key(VK_RETURN);
  EXPECT_EQ(Combo->GetText(), "Omsk");
}

TEST_F(BarEditTest, ComboButtonOpensTheListAndAClickInItPicksTheEntry) {
  Show();
  auto* control = ControlOf<TdxBarComboControl>(Combo);
  ASSERT_GE(control->GetPartCount(), 4);
  ClickAt(ScreenPoint(Combo, control->GetPartRect(3)));
  ASSERT_TRUE(control->IsDroppedDown());
  HWND list = Combo->GetListBox()->GetHandle();
  ASSERT_TRUE(IsWindowVisible(list));
  // The third entry of the list.
  const TRect entry = Combo->GetListBox()->ItemRect(2);
  POINT p{(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2};
  ClientToScreen(list, &p);
  ClickAt(TPoint{p.X, p.Y});
  EXPECT_EQ(Combo->GetItemIndex(), 2);
  EXPECT_EQ(Combo->GetText(), "BETA");
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_FALSE(Window()->IsActive());
  EXPECT_EQ(Log.Count("change:BETA"), 1);
}

// A combo whose strings the program fills as the user types (towns that begin with the text) shows
// the new strings in its open list, and a click on one of them picks the string clicked.
TEST_F(BarEditTest, AnOpenComboListShowsTheStringsTheProgramGivesWhileTypingAndPicksTheOneClicked) {
  struct TTowns {
    TdxBarCombo* Combo;
    void Fill(TObject*) {
      Combo->GetItems()->Clear();
      for (const char* town : {"OMSK", "ORSK", "OREL"}) Combo->GetItems()->Add(town);
    }
  } towns{Combo};
  Combo->SetOnCurChange(TNotifyEvent(&towns, &TTowns::Fill));
  Show();
  auto* control = ControlOf<TdxBarComboControl>(Combo);
  ClickEditArea(Combo);
  Key(VK_F4);
  ASSERT_TRUE(control->IsDroppedDown());
  Type("O");
  TCustomListBox* list = Combo->GetListBox();
  ASSERT_TRUE(IsWindowVisible(list->GetHandle()));
  ASSERT_EQ(list->GetItems()->GetCount(), 3);
  EXPECT_EQ(list->GetItems()->Get(2), "OREL");
  const TRect entry = list->ItemRect(2);
  POINT p{(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2};
  ClientToScreen(list->GetHandle(), &p);
  ClickAt(TPoint{p.X, p.Y});
  EXPECT_EQ(Combo->GetText(), "OREL");
  EXPECT_FALSE(IsWindowVisible(list->GetHandle()));
}

// A press on the button opens the list at once; a click on the button of the open list closes it
// when the button is let go, and chooses nothing. Without its editor the combo's edit area acts as
// its button.
TEST_F(BarEditTest, AClickOnTheButtonOfAnOpenComboListClosesItOnRelease) {
  struct Case {
    const char* Name;
    Boolean ShowEditor;
    Integer Part;
  } cases[] = {{"button", true, 3}, {"button without editor", false, 3}, {"edit area without editor", false, 0}};
  Combo->SetItemIndex(1);
  Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Combo->SetShowEditor(c.ShowEditor);
    Run();
    auto* control = ControlOf<TdxBarComboControl>(Combo);
    ASSERT_NE(control, nullptr);
    ASSERT_GE(control->GetPartCount(), 4);
    const TPoint at = ScreenPoint(Combo, control->GetPartRect(c.Part));
    orv::headless::MouseMove(at.X, at.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    ASSERT_TRUE(control->IsDroppedDown()) << "the press opens the list";
    orv::headless::MouseUp();
    Run();
    ASSERT_TRUE(control->IsDroppedDown()) << "the release of that press keeps it open";
    HWND list = Combo->GetListBox()->GetHandle();
    ASSERT_TRUE(IsWindowVisible(list));
    orv::headless::MouseDown();
    Run();
    EXPECT_TRUE(control->IsDroppedDown()) << "a press on the open list's button waits for the release";
    orv::headless::MouseUp();
    Run();
    EXPECT_FALSE(control->IsDroppedDown());
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Combo->GetItemIndex(), 1);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    ASSERT_FALSE(Window()->IsActive());
  }
}

// The mouse over an open list marks the entry under it; the edit keeps the shown string until an
// entry is chosen (a click, or a key in the list).
TEST_F(BarEditTest, HoveringTheOpenComboListLeavesTheEditsStringAlone) {
  Combo->SetItemIndex(0);
  Show();
  ClickEditArea(Combo);
  auto* control = ControlOf<TdxBarComboControl>(Combo);
  ASSERT_NE(control, nullptr);
  Key(VK_F4);
  ASSERT_TRUE(control->IsDroppedDown());
  const AnsiString shown = WindowText(Combo);
  EXPECT_EQ(shown, Combo->GetItems()->Get(0));
  HWND list = Combo->GetListBox()->GetHandle();
  const TRect entry = Combo->GetListBox()->ItemRect(2);
  POINT p{(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2};
  ClientToScreen(list, &p);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  EXPECT_EQ(Combo->GetListBox()->GetItemIndex(), 2);
  EXPECT_EQ(WindowText(Combo), shown);
  EXPECT_EQ(control->GetLocalItemIndex(), 0);
  EXPECT_EQ(Combo->GetItemIndex(), 0);
}

TEST_F(BarEditTest, ComboTextAndItemIndexKeepInStep) {
  Combo->SetText("BETA");
  EXPECT_EQ(Combo->GetItemIndex(), 2);
  Combo->SetText("Delta");
  EXPECT_EQ(Combo->GetItemIndex(), -1);
  Combo->SetItemIndex(7);
  EXPECT_EQ(Combo->GetItemIndex(), -1);
  Combo->SetText("ALBUM");
  Log.Events.clear();
  // The index of the entry equal to the text still reports one change.
  Combo->SetItemIndex(1);
  Combo->SetItemIndex(1);
  EXPECT_EQ(Log.Count("change"), 0);
  Combo->GetItems()->Delete(3);
  Combo->GetItems()->Delete(2);
  Combo->GetItems()->Delete(1);
  EXPECT_EQ(Combo->GetItemIndex(), -1);
  EXPECT_EQ(Combo->GetText(), "");
}

TEST_F(BarEditTest, FindItemPrefersTheFirstFullPrefixThenTheLongestCommonOne) {
  struct TCase {
    const char* Text;
    Integer Index;
  };
  for (const TCase& c : {TCase{"al", 0}, TCase{"alb", 1}, TCase{"alx", 0}, TCase{"z", -1}, TCase{"", -1},
                         TCase{"beta", 2}, TCase{"gz", 3}}) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Combo->FindItem(c.Text), c.Index);
  }
}

TEST_F(BarEditTest, EditWidthIgnoresNonPositiveValuesAndAReadOnlyComboNeverDropsDown) {
  Edit->SetWidth(0);
  Edit->SetWidth(-5);
  EXPECT_EQ(Edit->GetWidth(), 90);
  Edit->SetMaxLength(-3);
  EXPECT_EQ(Edit->GetMaxLength(), 0);
  Combo->SetReadOnly(true);
  Combo->SetItemIndex(0);
  Show();
  ClickEditArea(Combo);
  auto* control = ControlOf<TdxBarComboControl>(Combo);
  Key(VK_F4);
  EXPECT_FALSE(control->IsDroppedDown());
  Key(VK_DOWN);
  EXPECT_EQ(WindowText(Combo), "ALPHA");
}

// An edit without a length limit keeps all the user typed, past 255 characters too, and the typing
// in progress reads whole.
TEST_F(BarEditTest, ALongTextTypedIntoAnEditIsStoredWhole) {
  Show();
  ClickEditArea(Edit);
  const std::string typed = std::string(280, 'a') + "Z";
  Type(typed);
  EXPECT_EQ(Edit->GetCurText(), typed);
  Key(VK_RETURN);
  EXPECT_EQ(Edit->GetText(), typed);
}

// A read-only edit gives the user nothing to store: Enter in one leaves a text the program set
// meanwhile as it is, and an edit made read-only while typed into takes no more typing and stores
// none of it.
TEST_F(BarEditTest, AReadOnlyEditTakesNoTypingAndWritesNothingBack) {
  Edit->SetText("Moscow");
  Edit->SetReadOnly(true);
  Show();
  ClickEditArea(Edit);
  auto* control = ControlOf<TdxBarEditControl>(Edit);
  ASSERT_TRUE(control->GetFocused());
  Edit->SetText("Omsk");
  Key(VK_RETURN);
  EXPECT_EQ(Edit->GetText(), "Omsk");
  EXPECT_EQ(Log.Count("change:Moscow"), 1);  // the one of SetText before showing

  Edit->SetReadOnly(false);
  Edit->SetText("Moscow");
  Log.Events.clear();
  ClickEditArea(Edit);
  ASSERT_TRUE(control->GetFocused());
  Type("Om");
  Edit->SetReadOnly(true);
  Run();
  Type("sk");
  EXPECT_EQ(WindowText(Edit), "Om");
  Key(VK_RETURN);
  EXPECT_EQ(Edit->GetText(), "Moscow");
  EXPECT_EQ(Log.Count("change"), 0);
}

// A combo the program makes read-only while its list is open (its drop-down handler, say) still
// closes that list when the user leaves it: read-only keeps a list from opening, not from closing.
// Nor does a click on an entry of that list choose it: the combo no longer takes the user's value.
TEST_F(BarEditTest, AComboMadeReadOnlyWhileDroppedClosesItsListWhenLeft) {
  struct TLock {
    TdxBarCombo* Combo;
    void DropDown(TObject*) { Combo->SetReadOnly(true); }
  } lock{Combo};
  Combo->SetOnDropDown(TNotifyEvent(&lock, &TLock::DropDown));
  Combo->SetItemIndex(1);
  Show();
  for (const char* way : {"Escape", "a click on the form", "a click on an entry"}) {
    SCOPED_TRACE(way);
    Combo->SetReadOnly(false);
    auto* control = ControlOf<TdxBarComboControl>(Combo);
    ClickAt(ScreenPoint(Combo, control->GetPartRect(3)));
    ASSERT_TRUE(control->IsDroppedDown());
    HWND list = Combo->GetListBox()->GetHandle();
    ASSERT_TRUE(IsWindowVisible(list));
    ASSERT_TRUE(Combo->GetReadOnly());
    if (std::string(way) == "Escape") {
      Key(VK_ESCAPE);
      Key(VK_ESCAPE);
    } else if (std::string(way) == "a click on the form") {
      POINT p{200, 150};
      ClientToScreen(Form->GetHandle(), &p);
      ClickAt(TPoint{p.X, p.Y});
    } else {
      const TRect entry = Combo->GetListBox()->ItemRect(3);
      POINT p{(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2};
      ClientToScreen(list, &p);
      ClickAt(TPoint{p.X, p.Y});
    }
    EXPECT_FALSE(Window()->IsActive());
    EXPECT_FALSE(control->IsDroppedDown());
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Combo->GetItemIndex(), 1);
  }
}

TEST_F(BarEditTest, TheToolbarWithAnEditAndAComboLooksRight) {
  Edit->SetText("Omsk");
  Combo->SetItemIndex(2);
  Show();
  // The two items only (the rest of the toolbar is not theirs).
  const orv::TSurface client = orv::headless::CaptureClient(Window()->GetHandle());
  const TRect first = LinkOf(Edit)->GetItemRect(), last = LinkOf(Combo)->GetItemRect();
  orv::TSurface bar(last.Right - first.Left, last.Bottom - first.Top);
  for (int y = 0; y < bar.Height(); ++y)
    for (int x = 0; x < bar.Width(); ++x) bar.SetPixel(x, y, client.Pixel(first.Left + x, first.Top + y));
  const orv::TImageCheck check =
      orv::MatchGoldenImage(bar, std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/bar_edit_combo_flat.png");
  EXPECT_TRUE(check) << check.Message;
}

namespace {

LONG EditWindowFontHeight(HWND window) {
  LOGFONT font{};
  auto handle = reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
  if (!handle || !GetObject(handle, sizeof(font), &font)) return 0;
  return font.lfHeight;
}

}  // namespace

// Edits are typed in the edit font. The manager's is its Font at the height of the system's
// icon-title font, so with a larger system menu font (the manager's Font follows it) the edit
// keeps the icon-title height; a popup menu with a font of its own gives its edits a copy of it.
TEST_F(BarEditTest, EditsAreTypedInTheManagersEditFontOrInTheOwnFontOfTheirPopupMenu) {
  LOGFONT iconTitle{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(iconTitle), &iconTitle, 0));
  SetSystemMenuFontHeight(-16);
  Show();
  ASSERT_EQ(Manager->GetFont()->GetHeight(), -16);
  ClickEditArea(Edit);
  HWND window = ControlOf<TdxBarEditControl>(Edit)->GetWindowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(EditWindowFontHeight(window), iconTitle.lfHeight);
  Key(VK_ESCAPE);

  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  popup->GetFont()->SetHeight(-20);
  ASSERT_TRUE(popup->GetUseOwnFont());
  auto* menuEdit = new TdxBarEdit(Form.get());
  menuEdit->SetParentComponent(Manager);
  menuEdit->SetCaption("Street");
  menuEdit->SetWidth(90);
  popup->GetLinks()->AddItem(menuEdit);
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  auto* control = dynamic_cast<TdxBarEditControl*>(popup->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  const TRect part = control->GetPartRect(0);
  POINT p{(part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2};
  ClientToScreen(menu->GetHandle(), &p);
  ClickAt(TPoint{p.X, p.Y});
  ASSERT_NE(control->GetWindowHandle(), nullptr);
  EXPECT_EQ(EditWindowFontHeight(control->GetWindowHandle()), -20);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
}

namespace {

// Shows a popup menu of one entry at a point of the screen when F2 goes down in the edit.
struct TMenuOnF2 {
  TdxBarPopupMenu* Menu = nullptr;
  void KeyDown(TObject*, Word& key, TShiftState) {
    if (key == VK_F2) Menu->PopupEx(300, 300, 0, 0, false, nullptr, false, nullptr);
  }
};

}  // namespace

// A popup menu shown by the handler of a toolbar edit being typed into leaves the toolbar and its
// edit as they are: the focus lies in the toolbar's chain.
TEST_F(BarEditTest, APopupMenuShownWhileTypingInAToolbarEditKeepsTheEdit) {
  TMenuOnF2 handler;
  handler.Menu = new TdxBarPopupMenu(Form.get());
  handler.Menu->SetBarManager(Manager);
  handler.Menu->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Copy"));
  Edit->SetOnKeyDown(TKeyEvent(&handler, &TMenuOnF2::KeyDown));
  Show();
  ClickEditArea(Edit);
  HWND window = ControlOf<TdxBarEditControl>(Edit)->GetWindowHandle();
  ASSERT_EQ(GetFocus(), window);
  Type("Om");
  Key(VK_F2);
  EXPECT_TRUE(handler.Menu->IsShown());
  EXPECT_TRUE(Window()->IsActive()) << "the toolbar stays selected";
  EXPECT_TRUE(IsWindowVisible(window)) << "its edit stays open";
  EXPECT_EQ(Edit->GetCurText(), "Om");
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
}

// Edits and combos measure their text in the item font, not in the toolbar's: with a larger
// system menu font the toolbar's font grows while the edit font keeps the icon-title height, and
// the edit's and the combo's boxes and the combo's arrow button keep their sizes.
TEST_F(BarEditTest, EditsAndCombosAreSizedByTheItemFontNotByTheToolbarsFont) {
  Show();
  struct TSizes {
    Integer EditHeight, ComboHeight, ArrowWidth;
  };
  const auto measure = [&] {
    auto* edit = ControlOf<TdxBarCustomEditControl>(Edit);
    auto* combo = ControlOf<TdxBarCustomEditControl>(Combo);
    return TSizes{edit->GetPartRect(0).Height(), combo->GetPartRect(0).Height(), combo->GetPartRect(3).Width()};
  };
  const TSizes before = measure();
  const Integer textSize = Window()->GetTextSize();
  SetSystemMenuFontHeight(-24);
  ASSERT_EQ(Manager->GetFont()->GetHeight(), -24);
  ASSERT_GT(Window()->GetTextSize(), textSize) << "the toolbar's own font grew";
  ASSERT_NE(Window()->GetItemFont()->GetHeight(), -24);
  const TSizes after = measure();
  EXPECT_EQ(after.EditHeight, before.EditHeight);
  EXPECT_EQ(after.ComboHeight, before.ComboHeight);
  EXPECT_EQ(after.ArrowWidth, before.ArrowWidth);
}

// The dropped list shows the strings in the font the edit shows them in, the item font, also
// when the toolbar's own font is larger.
TEST_F(BarEditTest, TheComboListShowsItsStringsInTheEditsFont) {
  Show();
  SetSystemMenuFontHeight(-24);
  const LONG editFont = Window()->GetItemFont()->GetHeight();
  ASSERT_NE(editFont, -24);
  ClickEditArea(Combo);
  Key(VK_F4);
  ASSERT_TRUE(ControlOf<TdxBarComboControl>(Combo)->IsDroppedDown());
  EXPECT_EQ(Combo->GetListBox()->GetFont()->GetHeight(), editFont);
  EXPECT_EQ(EditWindowFontHeight(ControlOf<TdxBarEditControl>(Combo)->GetWindowHandle()), editFont);
  Key(VK_ESCAPE);
}

// The whole edit area of an empty edit and of an empty combo is painted in the window colour: in
// a look whose frame is a single ring, nothing is left unpainted between the frame and the text.
// With a larger system menu font a caption button makes the row taller and the items move down;
// the edit areas are painted whole there as well, with nothing of the old row showing through.
TEST_F(BarEditTest, AnEmptyEditAreaIsPaintedWholeAlsoAfterTheMenuFontGrows) {
  auto* button = new TdxBarButton(Form.get());
  button->SetParentComponent(Manager);
  button->SetCaption("Go");
  button->SetPaintStyle(psCaption);
  Toolbar->GetLinks()->AddItem(button);
  Show();
  const auto unpainted = [&](TdxBarItem* item) {
    const orv::TSurface client = orv::headless::CaptureClient(Window()->GetHandle());
    const TRect area = ControlOf<TdxBarCustomEditControl>(item)->GetPartRect(0);
    const orv::TPixel window = orv::ColorToPixel(GetSysColor(COLOR_WINDOW));
    Integer count = 0;
    for (Integer y = area.Top; y < area.Bottom; ++y)
      for (Integer x = area.Left; x < area.Right; ++x) count += (client.Pixel(x, y) & 0xFFFFFF) != (window & 0xFFFFFF);
    return count;
  };
  EXPECT_EQ(unpainted(Edit), 0);
  EXPECT_EQ(unpainted(Combo), 0);
  const Integer top = LinkOf(Edit)->GetItemRect().Top;
  SetSystemMenuFontHeight(-24);
  ASSERT_GT(LinkOf(Edit)->GetItemRect().Top, top) << "the row grew and the edit moved down";
  EXPECT_EQ(unpainted(Edit), 0);
  EXPECT_EQ(unpainted(Combo), 0);
}

// An edit style's font sizes the edit box as the window's item font does: an edit whose style
// sets the very item font is as tall as the combo beside it, which has no style, and an edit with
// a larger style font is taller by the difference of the two fonts' text heights.
TEST_F(BarEditTest, AnEditStyleFontSizesTheEditBoxLikeTheItemFont) {
  auto* same = new TcxStyle(Form.get());
  same->SetFont(Manager->GetEditFont());
  Edit->SetStyleEdit(same);
  auto* larger = new TcxStyle(Form.get());
  auto* font = new TFont();
  font->Assign(Manager->GetEditFont());
  font->SetHeight(font->GetHeight() < 0 ? font->GetHeight() - 8 : font->GetHeight() + 8);
  larger->SetFont(font);
  font->Free();
  auto* large = new TdxBarEdit(Form.get());
  large->SetParentComponent(Manager);
  large->SetWidth(90);
  large->SetStyleEdit(larger);
  Toolbar->GetLinks()->AddItem(large);
  Show();
  const Integer plain = ControlOf<TdxBarCustomEditControl>(Combo)->GetPartRect(0).Height();
  EXPECT_EQ(ControlOf<TdxBarCustomEditControl>(Edit)->GetPartRect(0).Height(), plain);

  TcxCanvas* canvas = Window()->GetBarControlCanvas();
  const LOGFONT saved = canvas->GetFontInfo();
  canvas->SetFont(Manager->GetEditFont());
  const Integer itemText = canvas->TextHeight("Wg");
  canvas->SetFont(larger->GetFont());
  const Integer styleText = canvas->TextHeight("Wg");
  canvas->SetFont(saved);
  ASSERT_GT(styleText, itemText);
  EXPECT_EQ(ControlOf<TdxBarCustomEditControl>(large)->GetPartRect(0).Height(), plain + styleText - itemText);
}

// The dropped list draws and measures its entries: every entry's row shows text, and each row is
// as high as the combo's ItemHeight, through the list's own owner-draw requests.
TEST_F(BarEditTest, TheDroppedComboListShowsEveryEntryAtTheCombosItemHeight) {
  Combo->SetItemHeight(21);
  Show();
  ClickEditArea(Combo);
  Key(VK_F4);
  ASSERT_TRUE(ControlOf<TdxBarComboControl>(Combo)->IsDroppedDown());
  TdxBarDropDownListBox* list = Combo->GetListBox();
  UpdateWindow(list->GetHandle());
  const orv::TSurface pixels = orv::headless::CaptureClient(list->GetHandle());
  const orv::TPixel text = orv::ColorToPixel(GetSysColor(COLOR_WINDOWTEXT)) & 0xFFFFFF;
  for (Integer i = 0; i < list->GetCount(); ++i) {
    const TRect row = list->ItemRect(i);
    EXPECT_EQ(row.Height(), 21) << "entry " << i;
    Integer inked = 0;
    for (Integer y = row.Top; y < std::min<Integer>(row.Bottom, pixels.Height()); ++y)
      for (Integer x = row.Left; x < std::min<Integer>(row.Right, pixels.Width()); ++x)
        inked += (pixels.Pixel(x, y) & 0xFFFFFF) == text;
    EXPECT_GT(inked, 0) << "entry " << i << " shows no text";
  }
  Key(VK_ESCAPE);
}

// The dropped list draws as the focused window it stands in for, without taking the focus: the
// entry the keys reach has the dotted focus frame, and the keyboard stays with the combo's edit.
TEST_F(BarEditTest, TheDroppedComboListDrawsItsCurrentEntryFocusedWithoutTakingTheFocus) {
  Show();
  ClickEditArea(Combo);
  HWND edit = ControlOf<TdxBarComboControl>(Combo)->GetWindowHandle();
  ASSERT_EQ(GetFocus(), edit);
  Key(VK_F4);
  ASSERT_TRUE(ControlOf<TdxBarComboControl>(Combo)->IsDroppedDown());
  Key(VK_DOWN);
  Key(VK_DOWN);
  TdxBarDropDownListBox* list = Combo->GetListBox();
  ASSERT_EQ(list->GetItemIndex(), 1);
  EXPECT_EQ(GetFocus(), edit);
  UpdateWindow(list->GetHandle());
  const orv::TSurface pixels = orv::headless::CaptureClient(list->GetHandle());
  const orv::TPixel highlight = orv::ColorToPixel(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF;
  const TRect row = list->ItemRect(1);
  // Along the top edge of the entry every other pixel is inverted; inside, the highlight.
  Integer dotted = 0;
  for (Integer x = row.Left; x < row.Right && x < pixels.Width(); ++x)
    dotted += (pixels.Pixel(x, row.Top) & 0xFFFFFF) != highlight;
  EXPECT_GE(dotted, row.Width() / 2 - 1);
  EXPECT_EQ(pixels.Pixel(row.Right - 3, row.Top + 1) & 0xFFFFFF, highlight);
  Key(VK_ESCAPE);
}

namespace {

struct DropDownEditSource {
  HWND Window = nullptr;
  void GetWindow(TObject*, HWND& window) { window = Window; }
};

}  // namespace

// A combo dropping a window of its own hands that window the characters typed while it is down:
// they go into the drop-down window, not into the combo's edit.
TEST_F(BarEditTest, CharactersTypedWhileDroppedGoToTheComboDropDownWindow) {
  auto* target = new TEdit(Form.get());
  target->SetVisible(false);
  target->SetParent(Form.get());
  DropDownEditSource source{target->GetHandle()};
  Manager->BeginUpdate();
  auto* combo = new TCustomdxBarCombo(Form.get());
  combo->SetParentComponent(Manager);
  combo->SetWidth(90);
  combo->SetCaption("Date");
  Toolbar->GetLinks()->Clear();
  combo->SetOnGetDropDownWindow(TdxBarGetDropDownWindowEvent(&source, &DropDownEditSource::GetWindow));
  Toolbar->GetLinks()->AddItem(combo);
  Manager->EndUpdate();
  Show();
  auto* control = ControlOf<TCustomdxBarComboControl>(combo);
  ASSERT_NE(control, nullptr);
  combo->SetFocus();
  Run();
  ASSERT_TRUE(control->GetFocused());
  Key(VK_F4);
  ASSERT_TRUE(control->IsDroppedDown());
  Type("x");
  EXPECT_EQ(target->GetText(), "x");
  EXPECT_EQ(combo->GetCurText(), "");
  Key(VK_ESCAPE);
  combo->SetOnGetDropDownWindow(TdxBarGetDropDownWindowEvent());
}

// A dropped string list browses with the arrow and page keys only: characters whose codes equal
// those keys ("&", "(", "!", '"'), typed without Shift as another keyboard layout or the input method
// gives them, land in the edit like any other character.
TEST_F(BarEditTest, CharactersTypedIntoADroppedStringComboGoToItsEditNotToTheList) {
  Show();
  ClickEditArea(Combo);
  auto* control = ControlOf<TdxBarComboControl>(Combo);
  ASSERT_NE(control, nullptr);
  Key(VK_F4);
  ASSERT_TRUE(control->IsDroppedDown());
  Key(VK_DOWN);
  Key(VK_DOWN);
  ASSERT_EQ(Combo->GetListBox()->GetItemIndex(), 1);
  Key(VK_END);
  orv::headless::TypeUtf8("&(!\"");
  Run();
  EXPECT_EQ(WindowText(Combo), "ALBUM&(!\"");
  EXPECT_TRUE(control->IsDroppedDown());
  // The page keys themselves still reach the list.
  Key(VK_NEXT);
  EXPECT_EQ(Combo->GetListBox()->GetItemIndex(), 3);
  Key(VK_ESCAPE);
}

// The dropped list's frame is the painter's: as wide as its list border on every side, outlined in
// the button-shadow colour with the list's own colour inside.
TEST_F(BarEditTest, TheDroppedComboListHasThePaintersBorder) {
  Show();
  ClickEditArea(Combo);
  Key(VK_F4);
  ASSERT_TRUE(ControlOf<TdxBarComboControl>(Combo)->IsDroppedDown());
  TdxBarDropDownListBox* list = Combo->GetListBox();
  const Integer border = ControlOf<TdxBarComboControl>(Combo)->GetPainter()->GetDropDownListBorderSize();
  RECT window{}, client{};
  GetWindowRect(list->GetHandle(), &window);
  GetClientRect(list->GetHandle(), &client);
  EXPECT_EQ(client.Right, window.Right - window.Left - 2 * border);
  EXPECT_EQ(client.Bottom, window.Bottom - window.Top - 2 * border);
  RedrawWindow(list->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  const orv::TSurface pixels = orv::headless::CaptureWindow(list->GetHandle());
  const orv::TPixel shadow = orv::ColorToPixel(GetSysColor(COLOR_BTNSHADOW)) & 0xFFFFFF;
  const orv::TPixel inside = orv::ColorToPixel(ColorToRGB(list->GetColor())) & 0xFFFFFF;
  const Integer w = pixels.Width(), h = pixels.Height();
  for (const auto& [x, y] : std::vector<std::pair<Integer, Integer>>{{0, 0}, {w - 1, h / 2}, {w / 2, h - 1}, {0, h / 2}})
    EXPECT_EQ(pixels.Pixel(x, y) & 0xFFFFFF, shadow) << x << "," << y;
  EXPECT_EQ(pixels.Pixel(1, h / 2) & 0xFFFFFF, inside);
  EXPECT_EQ(pixels.Pixel(w / 2, 1) & 0xFFFFFF, inside);
  Key(VK_ESCAPE);
}

// A combo's list dropped on a docked toolbar, on a floating toolbar and in a popup menu draws its
// entries and leaves the keyboard in the combo's edit and the active window as they were; once
// closed (by a pick, by a click outside) it is hidden and owned by no window, the form active.
TEST_F(BarEditTest, TheDroppedComboListWorksOnEveryHostAndLeavesFocusAndActivationAlone) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  popup->GetLinks()->AddItem(Combo);
  Show();
  const orv::TPixel ink = orv::ColorToPixel(GetSysColor(COLOR_WINDOWTEXT)) & 0xFFFFFF;
  enum THost { Docked, Floating, Menu };
  for (const THost host : {Docked, Floating, Menu}) {
    SCOPED_TRACE(int(host));
    TdxBarComboControl* control = nullptr;
    HWND window = nullptr;
    if (host == Menu) {
      popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
      Run();
      ASSERT_NE(popup->GetSubMenuControl(), nullptr);
      window = popup->GetSubMenuControl()->GetHandle();
      control = dynamic_cast<TdxBarComboControl*>(popup->GetLinks()->GetItem(0)->GetControl());
    } else {
      if (host == Floating) {
        Toolbar->SetDockingStyle(dsNone);
        Run();
        ASSERT_TRUE(Toolbar->IsFloating());
      }
      window = Window()->GetHandle();
      control = ControlOf<TdxBarComboControl>(Combo);
    }
    ASSERT_NE(control, nullptr);
    const TRect part = control->GetPartRect(0);
    POINT p{(part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2};
    ClientToScreen(window, &p);
    ClickAt(TPoint{p.X, p.Y});
    const HWND edit = control->GetWindowHandle();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(GetFocus(), edit);
    const HWND active = GetActiveWindow();
    Key(VK_F4);
    ASSERT_TRUE(control->IsDroppedDown());
    HWND list = Combo->GetListBox()->GetHandle();
    ASSERT_TRUE(IsWindowVisible(list));
    EXPECT_NE(GetWindow(list, GW_OWNER), nullptr);
    UpdateWindow(list);
    const orv::TSurface pixels = orv::headless::CaptureClient(list);
    Integer inked = 0;
    for (Integer y = 0; y < pixels.Height(); ++y)
      for (Integer x = 0; x < pixels.Width(); ++x) inked += (pixels.Pixel(x, y) & 0xFFFFFF) == ink;
    EXPECT_GT(inked, 0) << "the entries are drawn";
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), active);
    if (host == Menu) {
      // A click on the form, outside the menu and the list, closes both.
      POINT outside{300, 60};
      ClientToScreen(Form->GetHandle(), &outside);
      ClickAt(TPoint{outside.X, outside.Y});
      EXPECT_FALSE(popup->IsShown());
    } else {
      Key(VK_DOWN);
      Key(VK_RETURN);
    }
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(GetWindow(list, GW_OWNER), nullptr);
    EXPECT_EQ(GetActiveWindow(), Form->GetHandle()) << "the bars closed, the form is active again";
    if (GetFocus() == edit) Key(VK_ESCAPE);
  }
  // Dropped once more and the form freed meanwhile: the list goes with it.
  Toolbar->SetDockingStyle(dsTop);
  Run();
  ClickEditArea(Combo);
  Key(VK_F4);
  ASSERT_TRUE(ControlOf<TdxBarComboControl>(Combo)->IsDroppedDown());
  Form.reset();
  Run();
}

// A combo in an open popup menu with its edit window shown: a repaint of the menu (a window
// that covered it going away) leaves nothing more to paint. The menu lays its items out as it
// paints, and the edit window moved there to a wider place and back left the menu invalid at
// each paint, so it painted again and again.
TEST_F(BarEditTest, ARepaintedMenuWithAnOpenComboEditIsLeftWithNothingToPaint) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  popup->GetLinks()->AddItem(Combo);
  Show();
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  ASSERT_NE(popup->GetSubMenuControl(), nullptr);
  const HWND menu = popup->GetSubMenuControl()->GetHandle();
  auto* control = dynamic_cast<TdxBarComboControl*>(popup->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  const TRect part = control->GetPartRect(0);
  POINT p{(part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2};
  ClientToScreen(menu, &p);
  ClickAt(TPoint{p.X, p.Y});
  const HWND edit = control->GetWindowHandle();
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(IsWindowVisible(edit));
  RECT update{};
  ASSERT_FALSE(GetUpdateRect(menu, &update, FALSE));
  InvalidateRect(menu, nullptr, TRUE);
  UpdateWindow(menu);
  EXPECT_FALSE(GetUpdateRect(menu, &update, FALSE));
  EXPECT_FALSE(GetUpdateRect(edit, &update, FALSE));
  // The edit window stands on the edit area, left of the drop-down button.
  RECT window{};
  GetWindowRect(edit, &window);
  POINT origin{window.Left, window.Top};
  ScreenToClient(menu, &origin);
  const TRect area = control->GetPartRect(0);
  EXPECT_EQ((TRect{origin.X, origin.Y, origin.X + window.Right - window.Left, origin.Y + window.Bottom - window.Top}), area);
  EXPECT_LE(area.Right, control->GetPartRect(3).Left);
}

// A press beside the window of the edit being typed into (on its frame) is the window's: the
// caret goes to the press, the typed text stays as it is and the edit keeps the focus; the whole
// text is selected only by the click that opens the edit.
TEST_F(BarEditTest, APressOnTheFrameOfTheEditBeingTypedIntoMovesTheCaretThere) {
  Edit->SetText("Moscow");
  Show();
  ClickEditArea(Edit);
  auto* control = ControlOf<TdxBarEditControl>(Edit);
  ASSERT_NE(control, nullptr);
  HWND window = control->GetWindowHandle();
  ASSERT_EQ(GetFocus(), window);
  Type("Omsk");
  RECT bounds{};
  ::GetWindowRect(window, &bounds);
  struct Case {
    const char* Name;
    TPoint Press;  // on the screen
    DWORD Caret;
  };
  const Case cases[] = {
      {"right of the window, past the text", TPoint{bounds.Right, (bounds.Top + bounds.Bottom) / 2}, 4},
      {"above the window, before the first letter", TPoint{bounds.Left, bounds.Top - 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The press lies on the item, outside its window.
    POINT inBar{c.Press.X, c.Press.Y};
    ScreenToClient(Window()->GetHandle(), &inBar);
    const TRect item = control->GetItemRect();
    ASSERT_TRUE(inBar.X >= item.Left && inBar.X < item.Right && inBar.Y >= item.Top && inBar.Y < item.Bottom);
    SendMessage(window, EM_SETSEL, 2, 2);
    ClickAt(c.Press);
    DWORD start = 0, end = 0;
    SendMessage(window, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, c.Caret);
    EXPECT_EQ(end, c.Caret);
    EXPECT_EQ(GetFocus(), window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WindowText(Edit), "Omsk");
    EXPECT_EQ(Edit->GetText(), "Moscow");
  }
}

// An edit style given to a shown edit, and a later change of that style's font, size the edit
// box as a style given before the edit showed does.
TEST_F(BarEditTest, AnEditStyleGivenOrChangedWhileShownSizesTheEditBox) {
  Show();
  const Integer plain = ControlOf<TdxBarCustomEditControl>(Combo)->GetPartRect(0).Height();
  ASSERT_EQ(ControlOf<TdxBarCustomEditControl>(Edit)->GetPartRect(0).Height(), plain);
  auto* style = new TcxStyle(Form.get());
  auto* font = new TFont();
  font->Assign(Manager->GetEditFont());
  font->SetHeight(font->GetHeight() < 0 ? font->GetHeight() - 8 : font->GetHeight() + 8);
  style->SetFont(font);
  font->Free();
  Edit->SetStyleEdit(style);
  Run();
  EXPECT_GT(ControlOf<TdxBarCustomEditControl>(Edit)->GetPartRect(0).Height(), plain);
  style->SetFont(Manager->GetEditFont());
  Run();
  EXPECT_EQ(ControlOf<TdxBarCustomEditControl>(Edit)->GetPartRect(0).Height(), plain);
}

// An edit's StyleEdit read from a form description names the style it held when written, and a
// style freed while held leaves the edit without one.
TEST_F(BarEditTest, AnEditStyleIsReadFromAndWrittenToAFormDescription) {
  const AnsiString text =
      "object EditForm: TForm\n"
      "  object dxBarManager1: TdxBarManager\n"
      "    Categories.Strings = (\n"
      "      'Default')\n"
      "    object Town: TdxBarEdit\n"
      "      Category = 0\n"
      "      Width = 90\n"
      "      StyleEdit = Wide\n"
      "    end\n"
      "  end\n"
      "  object Looks: TcxStyleRepository\n"
      "    object Wide: TcxStyle\n"
      "      AssignedValues = [svTextColor]\n"
      "      TextColor = clRed\n"
      "    end\n"
      "  end\n"
      "end\n";
  orv::test::Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), text);
  auto* town = dynamic_cast<TdxBarEdit*>(form->FindComponent("Town"));
  ASSERT_NE(town, nullptr);
  auto* looks = dynamic_cast<TcxStyleRepository*>(form->FindComponent("Looks"));
  ASSERT_NE(looks, nullptr);
  ASSERT_EQ(looks->GetCount(), 1);
  auto* wide = static_cast<TcxStyle*>(looks->GetItem(0));
  EXPECT_EQ(town->GetStyleEdit(), wide);
  EXPECT_EQ(town->GetStyle(), nullptr);

  const AnsiString written = orv::WriteComponentToText(form.get());
  EXPECT_NE(written.find("StyleEdit = Wide"), AnsiString::npos) << written;
  orv::test::Owned<TForm> again(new TForm(nullptr));
  orv::ReadComponentFromText(again.get(), written);
  auto* copy = dynamic_cast<TdxBarEdit*>(again->FindComponent("Town"));
  ASSERT_NE(copy, nullptr);
  auto* copyLooks = dynamic_cast<TcxStyleRepository*>(again->FindComponent("Looks"));
  ASSERT_NE(copyLooks, nullptr);
  ASSERT_EQ(copyLooks->GetCount(), 1);
  EXPECT_EQ(copy->GetStyleEdit(), copyLooks->GetItem(0));

  wide->Free();
  EXPECT_EQ(town->GetStyleEdit(), nullptr);
  EXPECT_EQ(orv::WriteComponentToText(form.get()).find("StyleEdit ="), AnsiString::npos);
}

// One style given as both Style and StyleEdit of an edit listens once; it stops listening only
// when neither holds it, and a change to it while StyleEdit alone holds it still reaches the edit.
TEST_F(BarEditTest, AStyleHeldAsBothStyleAndStyleEditListensOnceUntilNeitherHoldsIt) {
  Show();
  auto* style = new TcxStyle(Form.get());
  Edit->SetStyle(style);
  Edit->SetStyleEdit(style);
  EXPECT_EQ(style->GetListenerCount(), 1);
  Edit->SetStyle(nullptr);
  EXPECT_EQ(style->GetListenerCount(), 1);
  const Integer plain = ControlOf<TdxBarCustomEditControl>(Edit)->GetPartRect(0).Height();
  auto* font = new TFont();
  font->Assign(Manager->GetEditFont());
  font->SetHeight(font->GetHeight() < 0 ? font->GetHeight() - 8 : font->GetHeight() + 8);
  style->SetFont(font);
  font->Free();
  Run();
  EXPECT_GT(ControlOf<TdxBarCustomEditControl>(Edit)->GetPartRect(0).Height(), plain);
  Edit->SetStyleEdit(nullptr);
  EXPECT_EQ(style->GetListenerCount(), 0);
}

// An OnChange handler that leaves the edit (it focuses a box of the form, or disables the item)
// hides the edit window: the Tab or Enter that stored the text then leaves the keyboard where
// the handler left it; Tab does not move on to the next item, which would take the focus back.
TEST_F(BarEditTest, TabOrEnterWhoseChangeHandlerLeavesTheEditLeaveTheKeyboardThere) {
  // The form's first box holds the focus when it shows; a handler may move it to the second.
  auto* first = new TEdit(Form.get());
  first->SetParent(Form.get());
  first->SetBounds(10, 60, 120, 24);
  auto* box = new TEdit(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(140, 60, 120, 24);
  struct THandler {
    TEdit* Box;
    TdxBarEdit* Edit;
    Boolean Disable;
    void Change(TObject*) {
      if (Disable)
        Edit->SetEnabled(false);
      else
        Box->SetFocus();
    }
  } handler{box, Edit, false};
  Edit->SetOnChange(TNotifyEvent(&handler, &THandler::Change));
  Show();
  for (const Boolean disable : {false, true}) {
    for (const Word key : {Word(VK_TAB), Word(VK_RETURN)}) {
      SCOPED_TRACE(std::string(key == VK_TAB ? "Tab" : "Enter") + (disable ? ", disabling" : ", focusing a box"));
      handler.Disable = false;
      Edit->SetEnabled(true);
      Edit->SetText("Moscow");
      handler.Disable = disable;
      first->SetFocus();
      Run();
      ClickEditArea(Edit);
      auto* control = ControlOf<TdxBarEditControl>(Edit);
      ASSERT_EQ(GetFocus(), control->GetWindowHandle());
      Type("Omsk");
      Key(key);
      EXPECT_EQ(Edit->GetText(), "Omsk");
      EXPECT_FALSE(IsWindowVisible(control->GetWindowHandle()));
      EXPECT_FALSE(ControlOf<TdxBarWinControl>(Combo)->GetFocused());
      EXPECT_EQ(GetFocus(), disable ? first->GetHandle() : box->GetHandle());
      EXPECT_NE(Window()->GetSelectedItemControl(), LinkOf(Combo)->GetControl());
    }
  }
}

// The program disables an edit while the user types into it: the typing ends, and the keys that
// follow reach the window that had the keyboard before, as after a click elsewhere. The toolbar
// does not stay in keyboard mode, where the next letter typed would click the button it names.
TEST_F(BarEditTest, AnEditDisabledWhileTypedIntoHandsTheFollowingKeysToTheForm) {
  struct TCounter {
    Integer Clicks = 0;
    void Click(TObject*) { ++Clicks; }
  } counter;
  auto* box = new TEdit(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(10, 60, 120, 24);
  auto* save = new TdxBarButton(Form.get());
  save->SetParentComponent(Manager);
  save->SetCaption("&Save");
  save->SetOnClick(TNotifyEvent(&counter, &TCounter::Click));
  Toolbar->GetLinks()->AddItem(save);
  Show();
  for (const Boolean byClick : {true, false}) {
    SCOPED_TRACE(byClick ? "entered by a click" : "entered by SetFocus");
    Edit->SetEnabled(true);
    box->SetText("");
    box->SetFocus();
    Run();
    if (byClick) {
      ClickEditArea(Edit);
    } else {
      Edit->SetFocus();
      Run();
    }
    ASSERT_TRUE(ControlOf<TdxBarWinControl>(Edit)->GetFocused());
    Type("Om");
    Edit->SetEnabled(false);
    Run();
    EXPECT_EQ(GetFocus(), box->GetHandle());
    EXPECT_FALSE(Window()->IsActive());
    Type("sk");
    EXPECT_EQ(box->GetText(), "sk");
    EXPECT_EQ(counter.Clicks, 0);
  }
}

// The same in a menu, whether the program disables the edit, frees or hides it or its link: the
// menu closes, and the letter typed next does not click its command.
TEST_F(BarEditTest, AnEditDisabledOrTakenAwayWhileTypedIntoInAMenuClosesTheMenu) {
  struct TCounter {
    Integer Clicks = 0;
    void Click(TObject*) { ++Clicks; }
  } counter;
  struct TCase {
    const char* Name;
    std::function<void(TdxBarEdit*, TdxBarItemLink*)> EndTyping;
  };
  const TCase cases[] = {
      {"the item disabled", [](TdxBarEdit* edit, TdxBarItemLink*) { edit->SetEnabled(false); }},
      {"the item freed", [](TdxBarEdit* edit, TdxBarItemLink*) { edit->Free(); }},
      {"the item hidden", [](TdxBarEdit* edit, TdxBarItemLink*) { edit->SetVisible(ivNever); }},
      {"the link hidden", [](TdxBarEdit*, TdxBarItemLink* link) { link->SetVisible(false); }},
      {"the link freed", [](TdxBarEdit*, TdxBarItemLink* link) { link->Free(); }},
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    counter.Clicks = 0;
    auto* popup = new TdxBarPopupMenu(Form.get());
    popup->SetBarManager(Manager);
    auto* street = new TdxBarEdit(Form.get());
    street->SetParentComponent(Manager);
    street->SetCaption("Street");
    street->SetWidth(90);
    popup->GetLinks()->AddItem(street);
    auto* save = new TdxBarButton(Form.get());
    save->SetParentComponent(Manager);
    save->SetCaption("&Save");
    save->SetOnClick(TNotifyEvent(&counter, &TCounter::Click));
    popup->GetLinks()->AddItem(save);
    popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    auto* control = dynamic_cast<TdxBarEditControl*>(popup->GetLinks()->GetItem(0)->GetControl());
    ASSERT_NE(control, nullptr);
    const TRect part = control->GetPartRect(0);
    POINT p{(part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2};
    ClientToScreen(menu->GetHandle(), &p);
    ClickAt(TPoint{p.X, p.Y});
    ASSERT_TRUE(control->GetFocused());
    Type("Om");
    orv::TObjectLinkGuard alive(street);
    c.EndTyping(street, popup->GetLinks()->GetItem(0));
    Run();
    EXPECT_EQ(popup->GetSubMenuControl(), nullptr);
    Type("s");
    EXPECT_EQ(counter.Clicks, 0);
    popup->Free();
    save->Free();
    if (alive.Alive()) street->Free();
  }
}

// The program takes away the edit the user types into (frees it or its link, hides it or its link):
// the typing ends, and the keys that follow reach the window that had the keyboard before, not the
// toolbar left in keyboard mode.
TEST_F(BarEditTest, AnEditTakenAwayWhileTypedIntoHandsTheFollowingKeysToTheForm) {
  struct TCase {
    const char* Name;
    std::function<void(TdxBarEdit*, TdxBarItemLink*)> TakeAway;
  };
  const TCase cases[] = {
      {"the item freed", [](TdxBarEdit* edit, TdxBarItemLink*) { edit->Free(); }},
      {"the item hidden", [](TdxBarEdit* edit, TdxBarItemLink*) { edit->SetVisible(ivNever); }},
      {"the link hidden", [](TdxBarEdit*, TdxBarItemLink* link) { link->SetVisible(false); }},
      {"the link freed", [](TdxBarEdit*, TdxBarItemLink* link) { link->Free(); }},
  };
  auto* box = new TEdit(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(10, 60, 120, 24);
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* street = new TdxBarEdit(Form.get());
    street->SetParentComponent(Manager);
    street->SetCaption("Street");
    street->SetWidth(90);
    Toolbar->GetLinks()->AddItem(street);
    Run();
    box->SetText("");
    box->SetFocus();
    Run();
    ClickEditArea(street);
    ASSERT_TRUE(ControlOf<TdxBarWinControl>(street)->GetFocused());
    Type("Om");
    orv::TObjectLinkGuard alive(street);
    c.TakeAway(street, LinkOf(street));
    Run();
    EXPECT_EQ(GetFocus(), box->GetHandle());
    EXPECT_FALSE(Window()->IsActive());
    Type("sk");
    EXPECT_EQ(box->GetText(), "sk");
    if (alive.Alive()) street->Free();
  }
}

// Tab from an edit stops on a disabled edit after it, as the arrow keys stop on disabled items, but
// the disabled edit takes no typing: its window gets no focus, and nothing typed becomes its text.
TEST_F(BarEditTest, TabOntoADisabledEditSelectsItButTheEditTakesNoTyping) {
  Manager->BeginUpdate();
  auto* street = new TdxBarEdit(Form.get());
  street->SetParentComponent(Manager);
  street->SetCaption("Street");
  street->SetWidth(90);
  street->SetEnabled(false);
  Hook(street);
  Toolbar->GetLinks()->AddItem(street)->SetIndex(1);
  Manager->EndUpdate();
  Show();
  ClickEditArea(Edit);
  Type("Om");
  Key(VK_TAB);
  auto* control = ControlOf<TdxBarWinControl>(street);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Window()->GetSelectedItemControl(), control);
  EXPECT_FALSE(control->GetFocused());
  EXPECT_NE(GetFocus(), control->GetWindowHandle());
  Type("x");
  Key(VK_RETURN);
  EXPECT_FALSE(control->GetFocused());
  Type("y");
  Key(VK_RETURN);
  EXPECT_EQ(street->GetText(), "");
  EXPECT_EQ(Log.Count("change:x"), 0);
  EXPECT_EQ(Log.Count("change:y"), 0);
  // Asked by the program, a disabled edit takes the keyboard no more.
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  street->SetFocus();
  Run();
  EXPECT_FALSE(ControlOf<TdxBarWinControl>(street)->GetFocused());
}

// In a menu of large items an edit's row takes the large items' text size (twice the menu's),
// not only the height of its box.
TEST_F(BarEditTest, AnEditInAMenuOfLargeItemsTakesTheLargeItemsTextSize) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  popup->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Open"));
  popup->GetLinks()->AddItem(Edit);
  popup->GetLinks()->GetItemOptions()->SetSize(misLarge);
  Show();
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  const TRect edit = popup->GetLinks()->GetItem(1)->GetItemRect();
  EXPECT_EQ(edit.Bottom - edit.Top, 2 * menu->GetTextSize());
  menu->Close();
  Run();
}

// A read-only edit on a toolbar is a display: the pointer on it sinks the whole item, caption and
// value together, not the value's box alone; an edit that can be typed into sinks only its box.
TEST_F(BarEditTest, APointedReadOnlyToolbarEditSinksAsAWholeAndAnEditableOneOnlyItsBox) {
  Manager->SetStyle(bmsStandard);
  Edit->SetShowCaption(true);
  Edit->SetText("Omsk");
  const orv::TPixel shadow = orv::ColorToPixel(GetSysColor(COLOR_BTNSHADOW)) & 0xFFFFFF;
  for (const Boolean readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "editable");
    Edit->SetReadOnly(readOnly);
    Show();
    auto* control = ControlOf<TdxBarCustomEditControl>(Edit);
    ASSERT_NE(control, nullptr);
    const TPoint over = ScreenPoint(Edit, control->GetPartRect(0));
    orv::headless::MouseMove(over.X, over.Y);
    Run();
    ASSERT_TRUE(control->GetDrawParams()->Selected);
    const TRect item = control->GetItemRect();
    const TRect caption = control->GetPartRect(2);
    ASSERT_GT(caption.Width(), 8);
    const orv::TSurface shown = orv::headless::CaptureClient(Window()->GetHandle());
    // The sunken edge's dark top row over the caption, and its dark left column at the item's
    // start (editable: the caption stands on the bar's ground there).
    const Integer middle = (item.Top + item.Bottom) / 2;
    EXPECT_EQ((shown.Pixel(caption.Left + 4, item.Top) & 0xFFFFFF) == shadow, readOnly);
    EXPECT_EQ((shown.Pixel(item.Left, middle) & 0xFFFFFF) == shadow, readOnly);
    // Nothing of the item is left unpainted: no black seam between the caption and the value
    // (on a row above the texts).
    for (Integer x = item.Left; x < item.Right; ++x)
      ASSERT_NE(shown.Pixel(x, item.Top + 3) & 0xFFFFFF, orv::TPixel(0)) << x;
    orv::headless::MouseMove(0, 0);
    Run();
  }
}

// A combo with a colour of its own shows it in its drop-down button too, in the classic looks as
// in the flat look: idle within the frame of that colour, and under the pointer (classic looks)
// inside the raised edge.
TEST_F(BarEditTest, AComboWithItsOwnColourFillsItsButtonWithIt) {
  auto* style = new TcxStyle(Form.get());
  style->SetColor(clYellow);
  Combo->SetStyle(style);
  const orv::TPixel yellow = orv::ColorToPixel(ColorToRGB(clYellow)) & 0xFFFFFF;
  Show();
  for (const Boolean hot : {false, true}) {
    for (const TdxBarManagerStyle look : {bmsStandard, bmsEnhanced, bmsFlat}) {
      if (hot && look == bmsFlat) continue;  // the flat look lights a hot button with its selection
      SCOPED_TRACE(std::string(hot ? "under the pointer, look " : "idle, look ") + std::to_string(int(look)));
      Manager->SetStyle(look);
      Run();
      auto* control = ControlOf<TdxBarCustomEditControl>(Combo);
      ASSERT_NE(control, nullptr);
      if (hot) {
        const TPoint over = ScreenPoint(Combo, control->GetPartRect(0));
        orv::headless::MouseMove(over.X, over.Y);
        Run();
      }
      ASSERT_EQ(Boolean(control->GetDrawParams()->Selected), hot);
      const TRect button = control->GetPartRect(3);
      const orv::TSurface shown = orv::headless::CaptureClient(Window()->GetHandle());
      // Beside the arrow, which stands in the button's middle.
      EXPECT_EQ(shown.Pixel(button.Left + 2, button.Top + 2) & 0xFFFFFF, yellow);
      EXPECT_EQ(shown.Pixel(button.Right - 3, button.Bottom - 3) & 0xFFFFFF, yellow);
    }
  }
}

// The program changes the toolbar while the user types into its edit: a neighbour's new caption,
// a neighbour hidden, the edit's own new width, a new font for the bars. The toolbar makes its item controls anew, and the
// edit of the same item takes the typing over: the focus, the text typed so far and the caret
// stay, nothing is stored yet, and Enter stores what was typed before and after the change.
TEST_F(BarEditTest, TypingGoesOnWhenTheProgramChangesTheToolbarMeanwhile) {
  struct TCase {
    const char* Name;
    std::function<void()> Change, Undo;
  };
  const TCase cases[] = {
      {"a neighbour's caption", [this] { Combo->SetCaption("Land"); },
       [this] { Combo->SetCaption("Country"); }},
      {"a neighbour hidden", [this] { Combo->SetVisible(ivNever); },
       [this] { Combo->SetVisible(ivAlways); }},
      {"the edit's width", [this] { Edit->SetWidth(120); },
       [this] { Edit->SetWidth(90); }},
      {"the bars' font", [this] { Manager->GetFont()->SetSize(Manager->GetFont()->GetSize() + 4); },
       [this] { Manager->GetFont()->SetSize(Manager->GetFont()->GetSize() - 4); }},
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetText("Moscow");
    Log.Events.clear();
    ClickEditArea(Edit);
    Type("Om");
    ASSERT_EQ(WindowText(Edit), "Om");
    c.Change();
    Run();
    auto* control = ControlOf<TdxBarEditControl>(Edit);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(Window()->IsActive());
    EXPECT_EQ(Window()->GetSelectedItemControl(), control);
    EXPECT_TRUE(control->GetFocused());
    EXPECT_EQ(GetFocus(), control->GetWindowHandle());
    EXPECT_EQ(WindowText(Edit), "Om");
    EXPECT_EQ(Edit->GetText(), "Moscow");
    EXPECT_EQ(Log.Count("change"), 0);
    Type("sk");
    EXPECT_EQ(WindowText(Edit), "Omsk");
    Key(VK_RETURN);
    EXPECT_EQ(Edit->GetText(), "Omsk");
    EXPECT_EQ(Log.Count("change:Omsk"), 1);
    EXPECT_EQ(GetFocus(), Form->GetHandle());
    c.Undo();
    Run();
  }
}

// With AlwaysSaveText the typing the program's change of the toolbar lets go on is not stored on
// the way: Escape afterwards still leaves the value, and Enter stores only the whole text. When the
// change takes the edit away, the typing ends as the focus leaving it does, and is stored then.
TEST_F(BarEditTest, WithAlwaysSaveTextAToolbarChangeWhileTypingStoresNothingUntilTheTypingEnds) {
  Manager->SetAlwaysSaveText(true);
  Show();
  struct TCase {
    const char* Name;
    Word Key;
    const char* Stored;
    Integer Changes;
  };
  const TCase cases[] = {{"Escape", VK_ESCAPE, "Moscow", 0}, {"Enter", VK_RETURN, "Omsk", 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Edit->SetText("Moscow");
    Log.Events.clear();
    ClickEditArea(Edit);
    Type("Om");
    Combo->SetCaption(Combo->GetCaption() == "Land" ? "Country" : "Land");
    Run();
    ASSERT_TRUE(ControlOf<TdxBarWinControl>(Edit)->GetFocused());
    EXPECT_EQ(Edit->GetText(), "Moscow");
    Type("sk");
    Key(c.Key);
    EXPECT_EQ(Edit->GetText(), c.Stored);
    EXPECT_EQ(Log.Count("change"), c.Changes);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
  }
  // The program hides the edit's link: the typing so far is stored as the focus leaves the edit.
  Edit->SetText("Moscow");
  Log.Events.clear();
  ClickEditArea(Edit);
  Type("Om");
  LinkOf(Edit)->SetVisible(false);
  Run();
  EXPECT_FALSE(Window()->IsActive());
  EXPECT_EQ(Edit->GetText(), "Om");
  EXPECT_EQ(Log.Count("change:Om"), 1);
}

// The item's OnExit handler frees the item when the user leaves its edit. The program changes the
// toolbar while the user types there (a neighbour's caption, the toolbar hidden): the leave runs
// while the toolbar's controls are freed, and the toolbar goes on without the freed item.
TEST_F(BarEditTest, AnEditFreedByItsOnExitWhileTheToolbarDropsItsControlsLeavesTheToolbarWorking) {
  struct TFreeOnExit {
    TdxBarEdit** Item;
    void Exit(TObject*) {
      TdxBarEdit* item = *Item;
      *Item = nullptr;
      item->Free();
    }
  } freeOnExit{&Edit};
  struct TCase {
    const char* Name;
    std::function<void()> Change, Undo;
  };
  const TCase cases[] = {
      {"a neighbour's caption", [this] { Combo->SetCaption("Land"); }, [] {}},
      {"the toolbar hidden", [this] { Toolbar->SetVisible(false); }, [this] { Toolbar->SetVisible(true); }},
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!Edit) {
      Edit = new TdxBarEdit(Form.get());
      Edit->SetParentComponent(Manager);
      Edit->SetWidth(90);
      Toolbar->GetLinks()->AddItem(Edit)->SetIndex(0);
      Run();
    }
    Edit->SetText("Moscow");
    Edit->SetOnExit(TNotifyEvent(&freeOnExit, &TFreeOnExit::Exit));
    ClickEditArea(Edit);
    Type("Om");
    c.Change();
    Run();
    c.Undo();
    Run();
    EXPECT_EQ(Edit, nullptr);
    EXPECT_EQ(GetFocus(), Form->GetHandle());
    ASSERT_EQ(Toolbar->GetLinks()->GetCount(), 1);
    EXPECT_EQ(Toolbar->GetLinks()->GetItem(0)->GetItem(), Combo);
    Combo->SetText("");
    ClickEditArea(Combo);
    Type("BETA");
    Key(VK_RETURN);
    EXPECT_EQ(Combo->GetText(), "BETA");
  }
}

// The user browses the combo's items with the arrow keys when the program changes the toolbar: the
// combo made anew goes on from the item it shows, and Enter stores the item reached.
TEST_F(BarEditTest, BrowsingAComboGoesOnFromTheShownItemWhenTheProgramChangesTheToolbar) {
  Show();
  ClickEditArea(Combo);
  Key(VK_DOWN);
  Key(VK_DOWN);
  ASSERT_EQ(WindowText(Combo), "ALBUM");
  Edit->SetCaption("Place");
  Run();
  ASSERT_TRUE(ControlOf<TdxBarComboControl>(Combo)->GetFocused());
  ASSERT_EQ(WindowText(Combo), "ALBUM");
  Key(VK_DOWN);
  EXPECT_EQ(WindowText(Combo), "BETA");
  Key(VK_RETURN);
  EXPECT_EQ(Combo->GetText(), "BETA");
  EXPECT_EQ(Combo->GetItemIndex(), 2);
}

// The item's OnExit handler hides the edit when the user leaves it. The program changes the
// toolbar while the user types there: the keyboard goes back to the form, not to the toolbar.
TEST_F(BarEditTest, AnEditHiddenByItsOnExitWhileTheToolbarIsRebuiltHandsTheFocusBack) {
  struct THideOnExit {
    TdxBarEdit* Item;
    void Exit(TObject*) { Item->SetVisible(ivNever); }
  } hideOnExit{Edit};
  Edit->SetText("Moscow");
  Show();
  Edit->SetOnExit(TNotifyEvent(&hideOnExit, &THideOnExit::Exit));
  ClickEditArea(Edit);
  Type("Om");
  Combo->SetCaption("Land");
  Run();
  EXPECT_EQ(LinkOf(Edit)->GetControl(), nullptr);
  EXPECT_EQ(GetFocus(), Form->GetHandle());
  EXPECT_EQ(Edit->GetText(), "Moscow");
  Edit->SetOnExit(TNotifyEvent());
}

// The item's OnExit handler hides the toolbar when the user leaves its edit. The program changes
// the toolbar while the user types there: the toolbar making its controls anew leaves the edit,
// the handler frees the toolbar's window, and the program goes on; shown again, the toolbar takes
// typing as before.
TEST_F(BarEditTest, AnEditWhoseOnExitHidesItsToolbarWhileTheToolbarChangesLeavesTheProgramRunning) {
  struct THideOnExit {
    TdxBar* Bar;
    Integer Exits = 0;
    void Exit(TObject*) {
      ++Exits;
      Bar->SetVisible(false);
    }
  } hideOnExit{Toolbar};
  struct TCase {
    const char* Name;
    std::function<void()> Change, Undo;
  };
  const TCase cases[] = {
      {"a neighbour's caption", [this] { Combo->SetCaption("Land"); }, [this] { Combo->SetCaption("Country"); }},
      {"a neighbour hidden", [this] { Combo->SetVisible(ivNever); }, [this] { Combo->SetVisible(ivAlways); }},
      {"the edit's width", [this] { Edit->SetWidth(120); }, [this] { Edit->SetWidth(90); }},
      {"the bars' font", [this] { Manager->GetFont()->SetSize(Manager->GetFont()->GetSize() + 4); },
       [this] { Manager->GetFont()->SetSize(Manager->GetFont()->GetSize() - 4); }},
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    hideOnExit.Exits = 0;
    Edit->SetText("Moscow");
    Edit->SetOnExit(TNotifyEvent(&hideOnExit, &THideOnExit::Exit));
    ClickEditArea(Edit);
    Type("Om");
    c.Change();
    Run();
    EXPECT_EQ(hideOnExit.Exits, 1);
    EXPECT_FALSE(Toolbar->GetVisible());
    EXPECT_EQ(Toolbar->GetControl(), nullptr);
    Edit->SetOnExit({});
    c.Undo();
    Toolbar->SetVisible(true);
    Run();
    ASSERT_NE(Window(), nullptr);
    Combo->SetText("");
    ClickEditArea(Combo);
    Type("BETA");
    Key(VK_RETURN);
    EXPECT_EQ(Combo->GetText(), "BETA");
  }
}

// The item's OnExit handler writes into the caption of a label on the same toolbar, which makes
// the toolbar's controls anew. The user types into the edit and clicks a button of the toolbar: the
// edit is left and the label changes; a button that stays under the pointer runs, one that the
// longer label pushed away does not, and the program goes on either way.
TEST_F(BarEditTest, ClickingAButtonAfterTypingWhenTheEditsOnExitRelabelsTheToolbar) {
  for (const Boolean labelFirst : {false, true}) {
    SCOPED_TRACE(labelFirst ? "the label before the button" : "the label after the button");
    TClickLog clicks;
    auto* go = NewTestButton(Manager, Form.get(), "Go", TNotifyEvent(&clicks, &TClickLog::Click));
    auto* label = NewTestButton(Manager, Form.get(), "none");
    Toolbar->GetLinks()->AddItem(labelFirst ? label : go);
    Toolbar->GetLinks()->AddItem(labelFirst ? go : label);
    struct TRelabelOnExit {
      TdxBarButton* Label;
      Integer Exits = 0;
      void Exit(TObject*) {
        ++Exits;
        Label->SetCaption("Town left");
      }
    } relabel{label};
    Show();
    Edit->SetOnExit(TNotifyEvent(&relabel, &TRelabelOnExit::Exit));
    ClickEditArea(Edit);
    Type("Omsk");
    ClickAt(ScreenPoint(go, LinkOf(go)->GetItemRect()));
    EXPECT_EQ(relabel.Exits, 1);
    EXPECT_EQ(label->GetCaption(), "Town left");
    EXPECT_EQ(clicks.Clicks.size(), labelFirst ? 0u : 1u);
    Edit->SetOnExit({});
    Key(VK_ESCAPE);
    // The button where it stands now clicks.
    ClickAt(ScreenPoint(go, LinkOf(go)->GetItemRect()));
    EXPECT_EQ(clicks.Clicks.size(), labelFirst ? 1u : 2u);
    EXPECT_EQ(GetFocus(), Form->GetHandle());
    go->Free();
    label->Free();
    Run();
  }
}

// The item's OnExit handler writes into the caption of a label on the same toolbar, which makes
// the toolbar's controls anew. The user types into the edit and presses Tab: the keyboard moves on
// to the combo made anew, which takes the typing that follows.
TEST_F(BarEditTest, TabFromAnEditWhoseOnExitRelabelsTheToolbarMovesOnToTheNextEdit) {
  for (const Boolean labelFirst : {true, false}) {
    SCOPED_TRACE(labelFirst ? "the label before the edit" : "the label after the combo");
    auto* label = NewTestButton(Manager, Form.get(), "none");
    if (labelFirst)
      Toolbar->GetLinks()->Insert(0)->SetItem(label);
    else
      Toolbar->GetLinks()->AddItem(label);
    struct TRelabelOnExit {
      TdxBarButton* Label;
      Integer Exits = 0;
      void Exit(TObject*) {
        ++Exits;
        Label->SetCaption("Town left");
      }
    } relabel{label};
    Show();
    Edit->SetOnExit(TNotifyEvent(&relabel, &TRelabelOnExit::Exit));
    Combo->SetText("");
    ClickEditArea(Edit);
    Type("Om");
    Key(VK_TAB);
    EXPECT_EQ(relabel.Exits, 1);
    EXPECT_EQ(label->GetCaption(), "Town left");
    EXPECT_EQ(Edit->GetText(), "Om");
    auto* combo = ControlOf<TdxBarWinControl>(Combo);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Window()->GetSelectedItemControl(), combo);
    EXPECT_TRUE(combo->GetFocused());
    EXPECT_EQ(GetFocus(), combo->GetWindowHandle());
    Type("BETA");
    Key(VK_RETURN);
    EXPECT_EQ(Combo->GetText(), "BETA");
    Edit->SetOnExit({});
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    label->Free();
    Run();
  }
}

// The same with a button next: the rebuild that OnExit causes lights up the new control under the
// pointer, which has not moved since the click into the edit, but leaves the selection where Tab
// put it. Enter then clicks the button. Without the handler Tab ends on the button the same way.
TEST_F(BarEditTest, TabFromAnEditWhoseOnExitRelabelsTheToolbarStaysOnTheNextButton) {
  for (const Boolean relabelOnExit : {true, false}) {
    SCOPED_TRACE(relabelOnExit ? "OnExit relabels the toolbar" : "no OnExit");
    TClickLog clicks;
    auto* go = NewTestButton(Manager, Form.get(), "Go", TNotifyEvent(&clicks, &TClickLog::Click));
    auto* label = NewTestButton(Manager, Form.get(), "none");
    Toolbar->GetLinks()->Insert(1)->SetItem(go);
    Toolbar->GetLinks()->AddItem(label);
    struct TRelabelOnExit {
      TdxBarButton* Label;
      Integer Exits = 0;
      void Exit(TObject*) {
        ++Exits;
        Label->SetCaption("Town left");
      }
    } relabel{label};
    Show();
    if (relabelOnExit) Edit->SetOnExit(TNotifyEvent(&relabel, &TRelabelOnExit::Exit));
    ClickEditArea(Edit);
    Type("Om");
    Key(VK_TAB);
    EXPECT_EQ(relabel.Exits, relabelOnExit ? 1 : 0);
    EXPECT_EQ(Edit->GetText(), "Om");
    EXPECT_EQ(Window()->GetSelectedItemControl(), LinkOf(go)->GetControl());
    // The edit's control under the pointer is hot, also when it was made anew.
    auto* edit = ControlOf<TdxBarItemControl>(Edit);
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(edit->GetHotPartIndex(), -1);
    Key(VK_RETURN);
    EXPECT_EQ(clicks.Clicks, std::vector<std::string>{"Go"});
    Edit->SetOnExit({});
    Key(VK_ESCAPE);
    go->Free();
    label->Free();
    Run();
  }
}

// The same in a menu: the user types into a menu's edit and clicks a command of the menu while the
// edit's OnExit changes another item of the menu (its caption, or hides it), which makes the
// menu's controls anew. The command runs and the menus close.
TEST_F(BarEditTest, ClickingAMenuCommandAfterTypingWhenTheEditsOnExitChangesTheMenu) {
  struct TCase {
    const char* Name;
    Boolean LabelFirst;
    Boolean Hide;
  };
  const TCase cases[] = {
      {"a caption before the command", true, false},
      {"a caption after the command", false, false},
      {"an item hidden after the command", false, true},
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* file = new TdxBarSubItem(Form.get());
    file->SetParentComponent(Manager);
    file->SetCaption("File");
    Toolbar->GetLinks()->AddItem(file);
    TClickLog clicks;
    auto* label = NewTestButton(Manager, Form.get(), "none");
    auto* open = NewTestButton(Manager, Form.get(), "Open", TNotifyEvent(&clicks, &TClickLog::Click));
    auto* town = new TdxBarEdit(Form.get());
    town->SetParentComponent(Manager);
    town->SetCaption("Town");
    town->SetWidth(90);
    file->GetItemLinks()->AddItem(town);
    file->GetItemLinks()->AddItem(c.LabelFirst ? label : open);
    file->GetItemLinks()->AddItem(c.LabelFirst ? open : label);
    struct TChangeOnExit {
      TdxBarButton* Label;
      Boolean Hide;
      void Exit(TObject*) {
        if (Hide)
          Label->SetVisible(ivNever);
        else
          Label->SetCaption("Town left here");
      }
    } change{label, c.Hide};
    Run();
    ClickAt(ScreenPoint(file, LinkOf(file)->GetItemRect()));
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(file->GetItemLinks()->GetBarControl());
    ASSERT_NE(menu, nullptr);
    const auto onScreen = [&](const TRect& r) {
      POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
      ClientToScreen(menu->GetHandle(), &p);
      return TPoint{p.X, p.Y};
    };
    auto* edit = dynamic_cast<TdxBarCustomEditControl*>(file->GetItemLinks()->GetItem(0)->GetControl());
    ASSERT_NE(edit, nullptr);
    ClickAt(onScreen(edit->GetPartRect(0)));
    Type("Om");
    town->SetOnExit(TNotifyEvent(&change, &TChangeOnExit::Exit));
    const Integer openIndex = c.LabelFirst ? 2 : 1;
    ClickAt(onScreen(file->GetItemLinks()->GetItem(openIndex)->GetItemRect()));
    EXPECT_EQ(clicks.Clicks, std::vector<std::string>{"Open"});
    EXPECT_EQ(c.Hide ? label->GetVisible() == ivNever : label->GetCaption() == "Town left here", true);
    EXPECT_EQ(file->GetItemLinks()->GetBarControl(), nullptr) << "the menus closed";
    EXPECT_EQ(GetFocus(), Form->GetHandle());
    town->SetOnExit({});
    file->Free();
    town->Free();
    open->Free();
    label->Free();
    Run();
  }
}


// A popup menu with an edit: the user types into the edit and leaves the menu (a click outside it,
// Escape or a click on a command of the menu) while the edit's OnExit frees the popup menu, the
// program's way to be done with it. The menu goes with its window and the program goes on.
TEST_F(BarEditTest, LeavingAPopupMenuWhoseEditsOnExitFreesTheMenuLeavesTheProgramRunning) {
  enum TLeave { lkClickOutside, lkEscape, lkClickCommand };
  struct TCase {
    const char* Name;
    TLeave Leave;
  };
  const TCase cases[] = {
      {"a click outside the menu", lkClickOutside},
      {"Escape", lkEscape},
      {"a click on a command", lkClickCommand},
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* popup = new TdxBarPopupMenu(Form.get());
    popup->SetBarManager(Manager);
    TClickLog clicks;
    auto* open = NewTestButton(Manager, Form.get(), "Open", TNotifyEvent(&clicks, &TClickLog::Click));
    auto* town = new TdxBarEdit(Form.get());
    town->SetParentComponent(Manager);
    town->SetCaption("Town");
    town->SetWidth(90);
    popup->GetItemLinks()->AddItem(town);
    popup->GetItemLinks()->AddItem(open);
    struct TFreeOnExit {
      TdxBarPopupMenu* Popup;
      Integer Exits = 0;
      void Exit(TObject*) {
        ++Exits;
        if (Popup) Popup->Free();
        Popup = nullptr;
      }
    } freeOnExit{popup};
    popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    auto* menu = dynamic_cast<TCustomdxBarControl*>(popup->GetItemLinks()->GetBarControl());
    ASSERT_NE(menu, nullptr);
    const auto onScreen = [&](const TRect& r) {
      POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
      ClientToScreen(menu->GetHandle(), &p);
      return TPoint{p.X, p.Y};
    };
    auto* edit = dynamic_cast<TdxBarCustomEditControl*>(popup->GetItemLinks()->GetItem(0)->GetControl());
    ASSERT_NE(edit, nullptr);
    const TPoint command = onScreen(popup->GetItemLinks()->GetItem(1)->GetItemRect());
    ClickAt(onScreen(edit->GetPartRect(0)));
    Type("Om");
    town->SetOnExit(TNotifyEvent(&freeOnExit, &TFreeOnExit::Exit));
    switch (c.Leave) {
      case lkClickOutside: ClickAt(TPoint{110, 110}); break;
      case lkEscape: Key(VK_ESCAPE); break;
      case lkClickCommand: ClickAt(command); break;
    }
    EXPECT_EQ(freeOnExit.Exits, 1);
    EXPECT_EQ(freeOnExit.Popup, nullptr) << "the menu was freed";
    town->SetOnExit({});
    town->Free();
    open->Free();
    Run();
    // The toolbar still takes typing.
    Combo->SetText("");
    ClickEditArea(Combo);
    Type("BETA");
    Key(VK_RETURN);
    EXPECT_EQ(Combo->GetText(), "BETA");
  }
}

// The same in a menu: the user types into the menu's edit and presses Tab while the edit's OnExit
// relabels another item of the menu, which makes the menu's controls anew under the pointer that
// rests on the edit. The selection stays on the command Tab moved to, and Enter runs it.
TEST_F(BarEditTest, TabInAMenuFromAnEditWhoseOnExitRelabelsTheMenuStaysOnTheNextCommand) {
  Show();
  for (const Boolean relabelOnExit : {true, false}) {
    SCOPED_TRACE(relabelOnExit ? "OnExit relabels the menu" : "no OnExit");
    auto* file = new TdxBarSubItem(Form.get());
    file->SetParentComponent(Manager);
    file->SetCaption("File");
    Toolbar->GetLinks()->AddItem(file);
    TClickLog clicks;
    auto* label = NewTestButton(Manager, Form.get(), "none");
    auto* open = NewTestButton(Manager, Form.get(), "Open", TNotifyEvent(&clicks, &TClickLog::Click));
    auto* town = new TdxBarEdit(Form.get());
    town->SetParentComponent(Manager);
    town->SetCaption("Town");
    town->SetWidth(90);
    file->GetItemLinks()->AddItem(town);
    file->GetItemLinks()->AddItem(open);
    file->GetItemLinks()->AddItem(label);
    struct TChangeOnExit {
      TdxBarButton* Label;
      void Exit(TObject*) { Label->SetCaption("Town left here"); }
    } change{label};
    Run();
    ClickAt(ScreenPoint(file, LinkOf(file)->GetItemRect()));
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(file->GetItemLinks()->GetBarControl());
    ASSERT_NE(menu, nullptr);
    auto* edit = dynamic_cast<TdxBarCustomEditControl*>(file->GetItemLinks()->GetItem(0)->GetControl());
    ASSERT_NE(edit, nullptr);
    TRect r = edit->GetPartRect(0);
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(menu->GetHandle(), &p);
    ClickAt(TPoint{p.X, p.Y});
    Type("Om");
    if (relabelOnExit) town->SetOnExit(TNotifyEvent(&change, &TChangeOnExit::Exit));
    Key(VK_TAB);
    EXPECT_EQ(town->GetText(), "Om");
    EXPECT_EQ(menu->GetSelectedItemControl(), file->GetItemLinks()->GetItem(1)->GetControl());
    Key(VK_RETURN);
    EXPECT_EQ(clicks.Clicks, std::vector<std::string>{"Open"});
    town->SetOnExit({});
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    file->Free();
    town->Free();
    open->Free();
    label->Free();
    Run();
  }
}

// Tab out of a toolbar's last item, an edit, goes on to the first item of the toolbar below, "Go";
// Enter then clicks it. Also when the pointer rests over the toolbar below (the move posted there
// when the first toolbar lets the keyboard go must not take the selection to the item under the
// pointer) and when the edit's OnExit relabels the toolbar below (its controls, "Go"'s among them,
// are made anew between the first toolbar letting go and the second one taking the keyboard).
TEST_F(BarEditTest, TabFromTheLastEditOfAToolbarGoesOnToTheFirstButtonOfTheNextToolbar) {
  for (const Boolean relabelOnExit : {false, true})
    for (const Boolean pointerOverNext : {false, true}) {
      SCOPED_TRACE(std::string(relabelOnExit ? "OnExit relabels the next toolbar" : "no OnExit") +
                   (pointerOverNext ? ", pointer resting over its last button" : ", pointer away"));
      TClickLog clicks;
      Manager->BeginUpdate();
      TdxBar* next = Manager->AddToolbar(false);
      next->SetDockingStyle(dsTop);
      next->SetDockedTop(40);
      auto* go = NewTestButton(Manager, Form.get(), "Go", TNotifyEvent(&clicks, &TClickLog::Click));
      auto* label = NewTestButton(Manager, Form.get(), "none", TNotifyEvent(&clicks, &TClickLog::Click));
      next->GetLinks()->AddItem(go);
      next->GetLinks()->AddItem(label);
      next->SetVisible(true);
      Toolbar->SetShowMark(false);
      next->SetShowMark(false);
      Combo->SetVisible(ivNever);
      Manager->EndUpdate();
      struct TRelabelOnExit {
        TdxBarButton* Label;
        void Exit(TObject*) { Label->SetCaption("Town left"); }
      } relabel{label};
      Show();
      if (relabelOnExit) Edit->SetOnExit(TNotifyEvent(&relabel, &TRelabelOnExit::Exit));
      ClickEditArea(Edit);
      Type("Om");
      TPoint rest{5, 5};
      if (pointerOverNext) {
        TdxBarItemControl* control = next->GetLinks()->GetItem(1)->GetControl();
        ASSERT_NE(control, nullptr);
        const TRect r = control->GetItemRect();
        POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        ClientToScreen(next->GetControl()->GetHandle(), &p);
        rest = TPoint{p.X, p.Y};
      }
      orv::headless::MouseMove(rest.X, rest.Y);
      Run();
      Key(VK_TAB);
      EXPECT_EQ(Edit->GetText(), "Om");
      EXPECT_FALSE(Window()->IsActive());
      TCustomdxBarControl* window = next->GetControl();
      EXPECT_TRUE(window->IsActive());
      EXPECT_EQ(window->GetSelectedItemControl(), next->GetLinks()->GetItem(0)->GetControl());
      Key(VK_RETURN);
      EXPECT_EQ(clicks.Clicks, std::vector<std::string>{"Go"});
      Edit->SetOnExit({});
      Key(VK_ESCAPE);
      Combo->SetVisible(ivAlways);
      next->Free();
      go->Free();
      label->Free();
      Run();
    }
}

// Ctrl+Tab from the edit moves the keyboard to the next toolbar's first item, "Go", also when the
// pointer rests over that toolbar's other item: the move posted when the first toolbar lets go
// does not take the selection to the item under the pointer. Enter clicks "Go".
TEST_F(BarEditTest, CtrlTabIntoTheToolbarUnderTheRestingPointerStartsOnItsFirstItem) {
  for (const Boolean pointerOverNext : {false, true}) {
    SCOPED_TRACE(pointerOverNext ? "pointer resting over the next toolbar's last button" : "pointer away");
    TClickLog clicks;
    Manager->BeginUpdate();
    TdxBar* next = Manager->AddToolbar(false);
    next->SetDockingStyle(dsTop);
    next->SetDockedTop(40);
    auto* go = NewTestButton(Manager, Form.get(), "Go", TNotifyEvent(&clicks, &TClickLog::Click));
    auto* label = NewTestButton(Manager, Form.get(), "none", TNotifyEvent(&clicks, &TClickLog::Click));
    next->GetLinks()->AddItem(go);
    next->GetLinks()->AddItem(label);
    next->SetVisible(true);
    Manager->EndUpdate();
    Show();
    ClickEditArea(Edit);
    TPoint rest{5, 5};
    if (pointerOverNext) {
      TdxBarItemControl* control = next->GetLinks()->GetItem(1)->GetControl();
      ASSERT_NE(control, nullptr);
      const TRect r = control->GetItemRect();
      POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
      ClientToScreen(next->GetControl()->GetHandle(), &p);
      rest = TPoint{p.X, p.Y};
    }
    orv::headless::MouseMove(rest.X, rest.Y);
    Run();
    orv::headless::KeyDown(VK_CONTROL);
    Run();
    Key(VK_TAB);
    orv::headless::KeyUp(VK_CONTROL);
    Run();
    TCustomdxBarControl* window = next->GetControl();
    EXPECT_TRUE(window->IsActive());
    EXPECT_EQ(window->GetSelectedItemControl(), next->GetLinks()->GetItem(0)->GetControl());
    Key(VK_RETURN);
    EXPECT_EQ(clicks.Clicks, std::vector<std::string>{"Go"});
    Key(VK_ESCAPE);
    next->Free();
    go->Free();
    label->Free();
    Run();
  }
}
