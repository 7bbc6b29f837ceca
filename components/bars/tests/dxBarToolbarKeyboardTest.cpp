// Ctrl+Tab hands the keyboard from one toolbar to the next that has something to select, around
// the ring of the manager's bars; Ctrl+Shift+Tab goes the other way.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarToolbarKeyboardTest : public BarFormTest {
 protected:
  BarToolbarKeyboardTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    MakeBars();
    Show();
  }
  void MakeBars() {
    Manager->BeginUpdate();
    MainMenu = AddBar("Main menu", true);
    Standard = AddBar("Standard", true);
    Hidden = AddBar("Hidden", false);
    Tools = AddBar("Tools", true);
    MainMenu->SetIsMainMenu(true);
    Manager->EndUpdate();
  }
  TdxBar* AddBar(const char* caption, Boolean visible) {
    TdxBar* bar = Manager->AddToolbar(false);
    bar->SetCaption(caption);
    bar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), AnsiString(caption) + " button"));
    bar->SetVisible(visible);
    return bar;
  }
  // The modifiers go down one message run ahead of the key, as a person's fingers do.
  static void Press(Word key, bool shift = false, bool ctrl = false) {
    if (shift) orv::headless::KeyDown(VK_SHIFT);
    if (ctrl) orv::headless::KeyDown(VK_CONTROL);
    Run();
    orv::headless::KeyDown(key);
    orv::headless::KeyUp(key);
    Run();
    if (ctrl) orv::headless::KeyUp(VK_CONTROL);
    if (shift) orv::headless::KeyUp(VK_SHIFT);
    Run();
  }
  // The caption of the bar whose window has the keyboard, with its selected item.
  std::string Active() {
    std::string text;
    for (TdxBar* bar : {MainMenu, Standard, Hidden, Tools}) {
      TCustomdxBarControl* window = bar->GetControl();
      if (!window || !window->IsActive()) continue;
      if (!text.empty()) text += " + ";
      text += bar->GetCaption();
      text += ": ";
      TdxBarItemControl* selected = window->GetSelectedItemControl();
      text += selected ? std::string(selected->GetCaption()) : "<none>";
    }
    return text.empty() ? "<none>" : text;
  }

  TdxBar *MainMenu = nullptr, *Standard = nullptr, *Hidden = nullptr, *Tools = nullptr;
};

TEST_F(BarToolbarKeyboardTest, CtrlTabMovesToTheNextToolbarSkippingBarsWithoutAWindowAndWrapsAround) {
  Press(VK_F10);
  ASSERT_EQ(Active(), "Main menu: Main menu button");
  const char* forward[] = {"Standard: Standard button", "Tools: Tools button", "Main menu: Main menu button"};
  for (const char* expected : forward) {
    Press(VK_TAB, false, true);
    EXPECT_EQ(Active(), expected);
  }
  const char* backward[] = {"Tools: Tools button", "Standard: Standard button"};
  for (const char* expected : backward) {
    Press(VK_TAB, true, true);
    EXPECT_EQ(Active(), expected);
  }
}

TEST_F(BarToolbarKeyboardTest, CtrlTabChangesNothingWhenNoOtherToolbarHasAnythingToSelect) {
  Standard->SetVisible(false);
  Tools->SetVisible(false);
  Run();
  Press(VK_F10);
  ASSERT_EQ(Active(), "Main menu: Main menu button");
  Press(VK_TAB, false, true);
  EXPECT_EQ(Active(), "Main menu: Main menu button");
}


// Keys typed faster than they are handled: Shift or Ctrl goes down, the key goes down and up and
// the modifier comes up again before any of it is handled. The bars take the modifier's own
// key-down, so the thread's key state never shows it, and it is up again by the time the key is
// handled; the keys must still move as when pressed one by one.
TEST_F(BarToolbarKeyboardTest, ModifiersQueuedWithTheirKeyMoveAsKeysPressedOneByOne) {
  struct TStroke {
    Word Key;
    bool Shift, Ctrl;
  };
  const TStroke strokes[] = {{VK_TAB, false, true}, {VK_TAB, true, false}, {VK_TAB, true, false},
                             {VK_TAB, false, false}, {VK_TAB, false, true}, {VK_TAB, true, true},
                             {VK_TAB, true, false}};
  const auto trail = [&](bool queued) {
    Press(VK_F10);
    std::vector<std::string> seen{Active()};
    for (const TStroke& s : strokes) {
      if (queued) {
        if (s.Shift) orv::headless::KeyDown(VK_SHIFT);
        if (s.Ctrl) orv::headless::KeyDown(VK_CONTROL);
        orv::headless::KeyDown(s.Key);
        orv::headless::KeyUp(s.Key);
        if (s.Ctrl) orv::headless::KeyUp(VK_CONTROL);
        if (s.Shift) orv::headless::KeyUp(VK_SHIFT);
        Run();
      } else {
        Press(s.Key, s.Shift, s.Ctrl);
      }
      seen.push_back(Active());
    }
    for (int i = 0; i < 5 && Active() != "<none>"; ++i) Press(VK_ESCAPE);
    return seen;
  };
  const std::vector<std::string> slow = trail(false);
  ASSERT_EQ(slow[1], "Standard: Standard button");
  EXPECT_EQ(trail(true), slow);
}

// A Shift the bars took while it went down is forgotten when its key-up never reaches the bars:
// released while another program had the keyboard, while no bar manager (and so no keyboard hook)
// existed, or inside a modal dialog a bar button opened. A Tab afterwards moves forward.
TEST_F(BarToolbarKeyboardTest, ATakenShiftIsForgottenWhenItsKeyUpGoesElsewhere) {
  struct TModal {
    void Click(TObject*) {
      std::unique_ptr<TForm, orv::FreeDeleter> dialog(new TForm(nullptr));
      dialog->SetBounds(150, 150, 120, 80);
      orv::headless::SetIdleHandler([&] {
        if (!dialog->GetVisible()) return false;
        orv::headless::KeyUp(VK_SHIFT);
        orv::headless::ProcessMessages();
        dialog->SetModalResult(mrCancel);
        return true;
      });
      dialog->ShowModal();
      orv::headless::SetIdleHandler(nullptr);
      ++Shown;
    }
    int Shown = 0;
  } modal;
  const std::function<void()> ways[] = {
      [] {
        orv::headless::SetAppActive(false);
        orv::headless::KeyUp(VK_SHIFT);
        Run();
        orv::headless::SetAppActive(true);
        Run();
      },
      [&] {
        Manager->Free();
        Manager = nullptr;
        Run();
        orv::headless::KeyUp(VK_SHIFT);
        Run();
        Manager = NewTestBarManager(Form.get());
        MakeBars();
        Run();
      },
      [&] {
        TdxBarItem* button = MainMenu->GetLinks()->GetItem(0)->GetItem();
        button->SetOnClick(TNotifyEvent(&modal, &TModal::Click));
        orv::headless::KeyDown(VK_RETURN);
        orv::headless::KeyUp(VK_RETURN);
        Run();
        ASSERT_EQ(modal.Shown, 1);
      },
  };
  for (size_t i = 0; i < std::size(ways); ++i) {
    SCOPED_TRACE(i);
    Press(VK_F10);
    ASSERT_EQ(Active(), "Main menu: Main menu button");
    orv::headless::KeyDown(VK_SHIFT);
    Run();
    ways[i]();
    ASSERT_GE(GetKeyState(VK_SHIFT), 0);
    ASSERT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    for (int n = 0; n < 5 && Active() != "<none>"; ++n) Press(VK_ESCAPE);
    Press(VK_F10);
    ASSERT_EQ(Active(), "Main menu: Main menu button");
    Press(VK_TAB, false, true);
    EXPECT_EQ(Active(), "Standard: Standard button");
    for (int n = 0; n < 5 && Active() != "<none>"; ++n) Press(VK_ESCAPE);
  }
}

// F10 and Alt open the main menu of the form also while the focus lies in a panel that holds a
// bar manager of its own with no main menu: the menu keys pass that manager by.
TEST_F(BarToolbarKeyboardTest, MenuKeysFromAPanelWithAManagerOfItsOwnSelectTheFormsMainMenu) {
  auto* panel = new TPanel(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(10, 120, 300, 120);
  auto* edit = new TEdit(Form.get());
  edit->SetParent(panel);
  edit->SetBounds(10, 60, 100, 20);
  auto* inner = new TdxBarManager(panel);
  TdxBar* panelBar = inner->AddToolbar(false);
  panelBar->GetLinks()->AddItem(NewTestButton(inner, Form.get(), "Panel button"));
  Run();
  edit->SetFocus();
  Run();
  ASSERT_EQ(GetFocus(), edit->GetHandle());
  Press(VK_F10);
  EXPECT_EQ(Active(), "Main menu: Main menu button");
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  edit->SetFocus();
  Run();
  ASSERT_EQ(Active(), "<none>");
  orv::headless::KeyDown(VK_MENU);
  Run();
  orv::headless::KeyUp(VK_MENU);
  Run();
  EXPECT_EQ(Active(), "Main menu: Main menu button");
}

}  // namespace

// On a toolbar docked at the side the arrows turn with it: Down moves to the next item and Right
// opens the drop-down of a split button or a sub item; moving onto one opens nothing.
TEST_F(BarToolbarKeyboardTest, OnASideToolbarDownMovesOnAndRightOpensTheDropDown) {
  Manager->BeginUpdate();
  auto* split = NewTestButton(Manager, Form.get(), "Open");
  split->SetButtonStyle(bsDropDown);
  auto* menu = new TdxBarPopupMenu(Form.get());
  menu->SetBarManager(Manager);
  menu->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Recent"));
  split->SetDropDownMenu(menu);
  auto* more = new TdxBarSubItem(Form.get());
  more->SetParentComponent(Manager);
  more->SetCaption("More");
  more->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Print"));
  Tools->GetLinks()->AddItem(split);
  Tools->GetLinks()->AddItem(more);
  Tools->SetDockingStyle(dsLeft);
  Manager->EndUpdate();
  Run();
  ASSERT_TRUE(Tools->GetControl()->IsVertical());
  Press(VK_F10);
  Press(VK_TAB, false, true);
  Press(VK_TAB, false, true);
  ASSERT_EQ(Active(), "Tools: Tools button");
  Press(VK_DOWN);
  EXPECT_EQ(Active(), "Tools: Open");
  EXPECT_FALSE(menu->IsShown());
  Press(VK_RIGHT);
  EXPECT_TRUE(menu->IsShown());
  Press(VK_ESCAPE);
  ASSERT_FALSE(menu->IsShown());
  ASSERT_EQ(Active(), "Tools: Open");
  Press(VK_DOWN);
  EXPECT_EQ(Active(), "Tools: More");
  auto* control = dynamic_cast<TdxBarSubItemControl*>(Tools->GetControl()->GetSelectedItemControl());
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->IsDroppedDown());
  Press(VK_RIGHT);
  EXPECT_TRUE(control->IsDroppedDown());
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
}
