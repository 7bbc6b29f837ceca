// Alt and a letter, and a letter in an open menu, reach the link the user sees: links that do not
// show (a hidden item, a hidden link, a disabled item, a toolbar button showing only its icon)
// are passed over even when they stand first with the same letter.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/KeyboardLayouts.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "platform/runtime/AnsiString.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarAcceleratorSearchTest : public BarFormTest {
 protected:
  BarAcceleratorSearchTest() : BarFormTest({100, 100, 420, 300}) {}

  TdxBarButton* Button(const AnsiString& caption) {
    return NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&Log, &TClickLog::Click));
  }
  // A shown main menu of menus, each with one command: pairs of captions in UTF-8, as typed here.
  void AddMainMenu(std::initializer_list<std::pair<const char*, const char*>> menus) {
    Manager->BeginUpdate();
    TdxBar* bar = Manager->AddToolbar(true);
    for (const auto& [caption, command] : menus) {
      auto* menu = new TdxBarSubItem(Form.get());
      menu->SetParentComponent(Manager);
      menu->SetCaption(orv::Utf8ToAnsi(caption));
      menu->GetItemLinks()->AddItem(Button(orv::Utf8ToAnsi(command)));
      bar->GetLinks()->AddItem(menu);
    }
    bar->SetVisible(true);
    Manager->EndUpdate();
  }
  static void AltPress(int key) {
    orv::headless::KeyDown(VK_MENU);
    orv::headless::PressKey(key);
    orv::headless::KeyUp(VK_MENU);
    Run();
  }

  TClickLog Log;
};

// How the first of two links with the same letter is kept from showing.
struct THiddenFirstCase {
  const char* Name;
  std::function<void(TdxBarItemLink* link)> Hide;
};

std::vector<THiddenFirstCase> HiddenFirstCases() {
  return {
      {"a hidden item", [](TdxBarItemLink* link) { link->GetItem()->SetVisible(ivNever); }},
      {"a hidden link", [](TdxBarItemLink* link) { link->SetVisible(false); }},
      {"a disabled item", [](TdxBarItemLink* link) { link->GetItem()->SetEnabled(false); }},
  };
}

}  // namespace

TEST_F(BarAcceleratorSearchTest, AltLetterOnAToolbarPassesOverLinksThatDoNotShowTheirCaption) {
  std::vector<THiddenFirstCase> cases = HiddenFirstCases();
  // On a toolbar a button that shows only its icon has no reachable caption.
  cases.push_back({"an icon-only button", [](TdxBarItemLink* link) {
                     TBitmap glyph;
                     glyph.SetWidth(16);
                     glyph.SetHeight(16);
                     link->GetItem()->SetGlyph(&glyph);
                   }});
  for (const THiddenFirstCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form.reset();
    ResetBarServices();
    orv::test::ResetHeadlessDesktop();
    Form = orv::test::MakeHeadlessForm({100, 100, 420, 300});
    Manager = NewTestBarManager(Form.get());
    Log.Clicks.clear();
    Manager->BeginUpdate();
    TdxBar* bar = Manager->AddToolbar(true);
    TdxBarItemLink* first = bar->GetLinks()->AddItem(Button("&Hide"));
    bar->GetLinks()->AddItem(Button("&Help"));
    Manager->EndUpdate();
    c.Hide(first);
    Show();
    AltPress('H');
    EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"&Help"}));
  }
}

TEST_F(BarAcceleratorSearchTest, ALetterInAnOpenMenuPassesOverLinksThatDoNotShow) {
  for (const THiddenFirstCase& c : HiddenFirstCases()) {
    SCOPED_TRACE(c.Name);
    Form.reset();
    ResetBarServices();
    orv::test::ResetHeadlessDesktop();
    Form = orv::test::MakeHeadlessForm({100, 100, 420, 300});
    Manager = NewTestBarManager(Form.get());
    Log.Clicks.clear();
    Manager->BeginUpdate();
    TdxBar* bar = Manager->AddToolbar(true);
    auto* file = new TdxBarSubItem(Form.get());
    file->SetParentComponent(Manager);
    file->SetCaption("&File");
    TdxBarItemLink* first = file->GetItemLinks()->AddItem(Button("E&xport"));
    file->GetItemLinks()->AddItem(Button("E&xit"));
    bar->GetLinks()->AddItem(file);
    Manager->EndUpdate();
    c.Hide(first);
    Show();
    AltPress('F');
    auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->GetLinks()->GetItem(0)->GetControl());
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetSubMenuControl(), nullptr) << "Alt+F opens the menu";
    orv::headless::PressKey('X');
    Run();
    EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"E&xit"}));
  }
}

// A menu's letter also reaches an entry that the menu hides as rarely used; a toolbar's Alt+letter
// does not reach into a closed menu.
TEST_F(BarAcceleratorSearchTest, ALetterInAnOpenMenuReachesAnEntryHiddenAsRarelyUsed) {
  Manager->SetMenusShowRecentItemsFirst(true);
  Manager->SetShowFullMenusAfterDelay(false);
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(true);
  auto* file = new TdxBarSubItem(Form.get());
  file->SetParentComponent(Manager);
  file->SetCaption("&File");
  file->GetItemLinks()->AddItem(Button("&Open"));
  file->GetItemLinks()->AddItem(Button("E&xport"))->SetMostRecentlyUsed(false);
  bar->GetLinks()->AddItem(file);
  bar->SetVisible(true);
  Manager->EndUpdate();
  Show();
  AltPress('X');
  EXPECT_TRUE(Log.Clicks.empty()) << "Alt+X on the toolbar does not reach into the closed menu";
  AltPress('F');
  auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  ASSERT_NE(control->GetSubMenuControl(), nullptr) << "Alt+F opens the menu";
  TdxBarItemLink* exportLink = file->GetItemLinks()->GetItem(1);
  ASSERT_LT(exportLink->GetVisibleIndex(), 0) << "the menu opens with the rarely used entry hidden";
  orv::headless::PressKey('X');
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"E&xport"}));
}

// A menu opened by the mouse has no selected entry: a letter that two entries share starts its
// search after the first entry, so the second is selected first, and the next press goes back
// round to the first. Neither runs, since the letter is not unique.
TEST_F(BarAcceleratorSearchTest, ALetterInAMenuOpenedByTheMouseStartsAfterItsFirstEntry) {
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(true);
  auto* file = new TdxBarSubItem(Form.get());
  file->SetParentComponent(Manager);
  file->SetCaption("&File");
  TdxBarItemLink* alpha = file->GetItemLinks()->AddItem(Button("&Alpha"));
  TdxBarItemLink* another = file->GetItemLinks()->AddItem(Button("&Another"));
  file->GetItemLinks()->AddItem(Button("&Close"));
  bar->GetLinks()->AddItem(file);
  bar->SetVisible(true);
  Manager->EndUpdate();
  Show();
  TdxBarSubMenuControl* menu = ClickFirstMainMenuItem(Manager);
  ASSERT_NE(menu, nullptr) << "a click on File opens its menu";
  ASSERT_EQ(menu->GetSelectedItemControl(), nullptr) << "a menu opened by the mouse selects nothing";
  orv::headless::PressKey('A');
  Run();
  EXPECT_EQ(menu->GetSelectedItemControl(), another->GetControl());
  orv::headless::PressKey('A');
  Run();
  EXPECT_EQ(menu->GetSelectedItemControl(), alpha->GetControl());
  EXPECT_TRUE(Log.Clicks.empty());
}

// Cyrillic accelerators answer the keys of the Russian layout: Alt with the key that types "ф"
// opens "&Файл", and in the open menu the key that types "в" runs "&Выход".
TEST_F(BarAcceleratorSearchTest, CyrillicAcceleratorsAnswerTheKeysOfTheRussianLayout) {
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(true);
  auto* file = new TdxBarSubItem(Form.get());
  file->SetParentComponent(Manager);
  file->SetCaption("&Файл"_a);
  file->GetItemLinks()->AddItem(Button("&Открыть"_a));
  file->GetItemLinks()->AddItem(Button("&Выход"_a));
  bar->GetLinks()->AddItem(file);
  bar->SetVisible(true);
  Manager->EndUpdate();
  Show();
  AltPress('A');
  auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  ASSERT_NE(control->GetSubMenuControl(), nullptr) << "Alt+Ф opens the menu";
  orv::headless::PressKey('D');
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{std::string("&Выход"_a)}));
}

// The desktop's keyboard layout decides which menu a key opens: where "&Файл" stands beside
// "&Action", the key that types "ф" in the Russian layout and "a" in the Latin one opens "&Файл"
// while the desktop types Russian and "&Action" while it types Latin; the key of a command in the
// open menu then runs it.
TEST_F(BarAcceleratorSearchTest, AKeyOpensTheMenuWhoseLetterTheActiveLayoutTypes) {
  AddMainMenu({{"&Файл", "&Выход"}, {"&Action", "&Run"}});
  Show();
  struct TCase {
    const char* Name;
    orv::TKeyboardLayout Layout;
    int CommandKey;
    const char* Runs;
  };
  const TCase cases[] = {{"Russian", orv::TKeyboardLayout::Russian, 'D', "&Выход"},
                         {"Latin", orv::TKeyboardLayout::Latin, 'R', "&Run"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.Clicks.clear();
    orv::headless::SetKeyboardLayout(c.Layout);
    AltPress('A');
    orv::headless::PressKey(c.CommandKey);
    Run();
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{std::string(orv::Utf8ToAnsi(c.Runs))});
  }
  orv::headless::SetKeyboardLayout(orv::TKeyboardLayout::Unknown);
}

// The keys that choose in the main menu entered from an edit (by F10 or by Alt alone) type
// nothing into it where the desktop sends their characters after them; the command runs and the
// edit has the focus again.
TEST_F(BarAcceleratorSearchTest, KeysTheMainMenuTakesTypeNothingIntoTheFocusedEdit) {
  AddMainMenu({{"&Файл", "&Выход"}, {"&Action", "&Run"}});
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(10, 100, 200, 21);
  Show();
  struct TCase {
    const char* Name;
    bool F10;
    orv::TKeyboardLayout Layout;
    const char* Typed;  // UTF-8
    const char* Runs;
  };
  const TCase cases[] = {{"F10, Latin", true, orv::TKeyboardLayout::Latin, "ar", "&Run"},
                         {"Alt alone, Latin", false, orv::TKeyboardLayout::Latin, "ar", "&Run"},
                         {"F10, Russian", true, orv::TKeyboardLayout::Russian, "фв", "&Выход"},
                         {"Alt alone, Russian", false, orv::TKeyboardLayout::Russian, "фв", "&Выход"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    orv::headless::SetKeyboardLayout(c.Layout);
    Log.Clicks.clear();
    edit->SetText("");
    edit->SetFocus();
    Run();
    if (c.F10) {
      orv::headless::PressKey(VK_F10);
    } else {
      orv::headless::KeyDown(VK_MENU);
      orv::headless::KeyUp(VK_MENU);
    }
    Run();
    for (char ch : orv::Utf8ToAnsi(c.Typed)) {
      orv::test::TypeTextCharsFollowingKeys(AnsiString(1, ch));
      Run();
    }
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{std::string(orv::Utf8ToAnsi(c.Runs))});
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_TRUE(edit->Focused());
  }
  orv::headless::SetKeyboardLayout(orv::TKeyboardLayout::Unknown);
}

// Any layout the desktop types with decides: under the Ukrainian layout the key of "ф" opens
// "&Файл" and that of "ї" "&Їжа", while no key types the "a" of "&Action"; under the German one
// the keys that type "z" and "y" (at the US layout's Y and Z, named by their letters) open
// "&Zurück" and "&Yes", under the French one the key that types "a" (at the US layout's Q, named
// 'A') "&Action". The key of a command in the open menu, as the layout types it, then runs it.
TEST_F(BarAcceleratorSearchTest, AKeyOpensTheMenuWhoseLetterAnyLayoutTypesOnIt) {
  AddMainMenu(
      {{"&Файл", "&Выход"}, {"&Action", "&Run"}, {"&Їжа", "&Хліб"}, {"&Yes", "&OK"}, {"&Zurück", "&Nein"}});
  Show();
  const orv::TKeyboardMap& ukrainian = orv::test::UkrainianLayout();
  const orv::TKeyboardMap& german = orv::test::GermanLayout();
  const orv::TKeyboardMap& french = orv::test::FrenchLayout();
  const orv::TKeyboardMap& us = orv::UsKeyboardMap();
  struct TCase {
    const char* Name;
    const orv::TKeyboardMap* Layout;
    int MenuKey, CommandKey;
    const char* Runs;
  };
  const TCase cases[] = {
      {"Ukrainian, the key of \"ф\"", &ukrainian, 'A', 'D', "&Выход"},
      {"Ukrainian, the key of \"ї\"", &ukrainian, VK_OEM_6, VK_OEM_4, "&Хліб"},
      {"German, the key of \"a\"", &german, 'A', 'R', "&Run"},
      {"German, the key of \"z\"", &german, 'Z', 'N', "&Nein"},
      {"German, the key of \"y\"", &german, 'Y', 'O', "&OK"},
      {"French, the key of \"a\"", &french, 'A', 'R', "&Run"},
      {"US, the key of \"y\"", &us, 'Y', 'O', "&OK"},
      {"US, the key of \"a\"", &us, 'A', 'R', "&Run"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Log.Clicks.clear();
    orv::headless::SetKeyboardLayout(*c.Layout);
    AltPress(c.MenuKey);
    orv::headless::PressKey(c.CommandKey);
    Run();
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{std::string(orv::Utf8ToAnsi(c.Runs))});
    // A menu left open (a command key that chose nothing) is closed for the next case.
    orv::headless::PressKey(VK_ESCAPE);
    orv::headless::PressKey(VK_ESCAPE);
    Run();
  }
  orv::headless::SetKeyboardLayout(orv::TKeyboardLayout::Unknown);
}

// Alt and a letter that several toolbar buttons share selects the first without running it; the
// letter again moves on to the next button with it, round from the last to the first; a letter
// of one button alone runs that button.
TEST_F(BarAcceleratorSearchTest, ALetterSharedOnAToolbarStepsFromTheSelectedButtonToTheNext) {
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(true);
  bar->GetLinks()->AddItem(Button("&Alpha"));
  bar->GetLinks()->AddItem(Button("&Beta"));
  bar->GetLinks()->AddItem(Button("A&xe"));
  bar->GetLinks()->AddItem(Button("&Again"));
  Manager->EndUpdate();
  Show();
  const auto selected = [bar] {
    TdxBarItemLink* link = bar->GetControl() ? bar->GetControl()->GetSelectedLink() : nullptr;
    return link ? std::string(link->GetCaption()) : std::string();
  };
  AltPress('A');
  EXPECT_EQ(selected(), "&Alpha");
  orv::headless::PressKey('A');
  Run();
  EXPECT_EQ(selected(), "&Again");
  orv::headless::PressKey('A');
  Run();
  EXPECT_EQ(selected(), "&Alpha");
  EXPECT_TRUE(Log.Clicks.empty());
  orv::headless::PressKey('X');
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"A&xe"}));
}
