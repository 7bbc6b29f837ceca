// The program's main menu as its window's description holds it: the menu bar with the sub
// items "Программа", "Результат поиска" and "Сведения", the buttons with their shortcuts,
// images and group starts, two of them bound to actions; read into a manager, written back
// unchanged, and run by its shortcuts.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "components/bars/dxBar.h"
#include "components/bars/tests/MainMenuFixture.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

class BarMainMenuTest : public MainMenuFormTest {
 protected:
  void Press(Word key, bool shift = false, bool ctrl = false) {
    orv::headless::PressKey(key, shift, ctrl);
    Run();
  }
};

TEST_F(BarMainMenuTest, TheDescriptionBuildsTheMenuAndIsWrittenBackUnchanged) {
  EXPECT_EQ(Manager->GetStyle(), bmsOffice11);
  EXPECT_EQ(Manager->GetMenuAnimations(), maFade);
  EXPECT_TRUE(Manager->GetUseSystemFont());
  EXPECT_FALSE(Manager->GetMenusShowRecentItemsFirst());
  EXPECT_TRUE(Manager->GetShowShortCutInHint());
  EXPECT_TRUE(Manager->GetUseF10ForMenu());
  ASSERT_EQ(Manager->GetItemCount(), 7);

  TdxBar* bar = Manager->GetMainMenuBarRaw();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetCaption(), "Главное меню"_a);
  // One whole row at the top, shown, and designed (so it can be reset).
  EXPECT_EQ(bar->GetDockingStyle(), dsTop);
  EXPECT_TRUE(bar->GetVisible());
  EXPECT_TRUE(bar->GetWholeRow());
  EXPECT_TRUE(bar->GetMultiLine());
  EXPECT_TRUE(bar->CanReset());
  TdxBarItemLinks* links = bar->GetLinks();
  ASSERT_EQ(links->GetVisibleItemCount(), 2);
  EXPECT_EQ(links->GetItem(0)->GetCaption(), "Программа"_a);
  EXPECT_EQ(links->GetItem(1)->GetCaption(), "Сведения"_a);
  EXPECT_TRUE(links->GetItem(1)->GetBeginGroup());

  auto* program = Find<TdxBarSubItem>("dxBarSubItem1");
  auto* results = Find<TdxBarSubItem>("dxBarSubItem3");
  ASSERT_TRUE(program && results);
  ASSERT_EQ(program->GetLinks()->GetCount(), 2);
  EXPECT_EQ(program->GetLinks()->GetItem(0)->GetItem(), results);
  EXPECT_EQ(program->GetLinks()->GetItem(1)->GetCaption(), "Выход"_a);
  EXPECT_TRUE(program->GetLinks()->GetItem(1)->GetBeginGroup());

  // Action-bound captions, images from the image list, shortcuts.
  struct {
    const char* name;
    AnsiString caption;
    Integer image;
    TShortCut shortCut;
  } buttons[] = {{"dxBarButton3", "Записать в файл..."_a, 3, VK_F2},
                 {"dxBarButton2", "Копировать в буфер"_a, 5, ShortCut('C', false, true, false)},
                 {"dxBarButton4", "Выход"_a, 2, VK_F10},
                 {"dxBarButton1", "О программе"_a, 1, VK_F1}};
  for (auto b : buttons) {
    auto* button = Find<TdxBarButton>(b.name);
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->GetCaption(), b.caption) << b.name;
    EXPECT_EQ(button->GetImageIndex(), b.image) << b.name;
    EXPECT_TRUE(button->IsImageValid()) << b.name;
    EXPECT_EQ(button->GetShortCut(), b.shortCut) << b.name;
    EXPECT_EQ(button->GetCategory(), 0) << b.name;
  }
  EXPECT_EQ(Manager->GetImages(), Find<TImageList>("ImageList1"));

  // Written back as read, but for the form-edge sites' sizes, which are those of the sites here
  // (the top one as high as the menu bar in this machine's font).
  const Integer top = Manager->GetBars()->GetDockControl(dsTop)->GetHeight();
  ASSERT_GT(top, 0);
  AnsiString expected = Text;
  const AnsiString designed = "    DockControlHeights = (\n      0\n      0\n      26\n      0)\n";
  ASSERT_NE(expected.find(designed), AnsiString::npos);
  expected.replace(expected.find(designed), designed.size(),
                   "    DockControlHeights = (\n      0\n      0\n      " + std::to_string(top) + "\n      0)\n");
  const AnsiString written = orv::WriteComponentToText(Form.get());
  EXPECT_EQ(written, expected);
}

TEST_F(BarMainMenuTest, ShortcutsRunTheClicksAndTheActions) {
  Form->Show();
  Run();
  Manager->SetUseF10ForMenu(false);  // with the menu key F10 enters the menu instead
  Press(VK_F1);
  Press(VK_F2);
  Press('C', false, true);
  Press(VK_F10);
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"about", "write", "copy", "exit"}));

  // A disabled action disables its button: its shortcut runs nothing.
  Form->Log.clear();
  Find<TAction>("aWriteToFile")->SetEnabled(false);
  EXPECT_FALSE(Find<TdxBarButton>("dxBarButton3")->GetEnabled());
  Press(VK_F2);
  EXPECT_TRUE(Form->Log.empty());
  Find<TAction>("aWriteToFile")->SetEnabled(true);
  Press(VK_F2);
  EXPECT_EQ(Form->Log, (std::vector<std::string>{"write"}));
}

// An item of any kind that takes its click from an action leaves the click out of the
// description it is written to, and takes it from the action again when read back.
TEST_F(BarMainMenuTest, AClickTakenFromTheActionIsNotWrittenForAnyItemKind) {
  const char* kinds[] = {"TdxBarButton", "TdxBarSubItem", "TdxBarEdit", "TdxBarCombo"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    TdxBarItem* item = orv::ClassOf<TdxBarItem>(FindClass(kind)).Create(static_cast<TComponent*>(Form.get()));
    item->SetName("Bound");
    item->SetParentComponent(Manager);
    item->SetCategory(0);
    item->SetAction(Find<TAction>("aWriteToFile"));
    ASSERT_TRUE(item->GetOnClick() == TNotifyEvent(Form.get(), &TMainMenuForm::aWriteToFileExecute));
    const std::string written = orv::WriteComponentToText(Form.get());
    const size_t from = written.find("object Bound:");
    ASSERT_NE(from, std::string::npos) << written;
    const std::string block = written.substr(from, written.find("end", from) - from);
    EXPECT_EQ(block.find("OnClick"), std::string::npos) << block;
    item->Free();
  }
}

TEST_F(BarMainMenuTest, TheShownMenuIsAChildWindowAtTheTopWithItsCaptionsInOneRow) {
  Form->Show();
  Run();
  TdxBar* bar = Manager->GetMainMenuBar();
  ASSERT_NE(bar, nullptr);
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(window, nullptr);
  // In the dock site along the top of the form.
  EXPECT_EQ(::GetParent(::GetParent(window->GetHandle())), Form->GetHandle());
  EXPECT_EQ(window->GetTop(), 0);
  EXPECT_EQ(window->GetWidth(), Form->GetClientWidth());
  ASSERT_EQ(window->GetViewInfoCount(), 2);
  TdxBarItemControl* program = window->GetViewInfoControl(0);
  TdxBarItemControl* about = window->GetViewInfoControl(1);
  EXPECT_EQ(program->GetCaption(), "Программа"_a);
  EXPECT_EQ(about->GetCaption(), "Сведения"_a);
  // Both carry their image and caption, side by side in one row ("Сведения" starts a group).
  EXPECT_EQ(program->GetContentKinds(), Byte(ceIcon | ceText));
  EXPECT_EQ(program->GetItemRect().Top, about->GetItemRect().Top);
  EXPECT_EQ(about->GetItemRect().Left,
            program->GetItemRect().Right + Manager->GetPainter()->GetToolbarSeparatorSize());
  EXPECT_EQ(window->GetClientHeight(), program->GetItemRect().Height());
  // The glyph is drawn at the start of the item: its cell holds more than the face colour.
  const orv::TSurface surface = orv::headless::CaptureClient(window->GetHandle());
  const TRect r = program->GetItemRect();
  Integer inked = 0;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Left + 22; ++x) inked += orv::PixelToColor(surface.Pixel(x, y)) != std::uint32_t(ColorToRGB(clBtnFace));
  EXPECT_GT(inked, 20);
}

TEST_F(BarMainMenuTest, F10EntersTheMenuWhileItIsTheMenuKey) {
  static int starts = 0;
  starts = 0;
  BarHookServices().StartNavigation = [](TdxBarManager*) { ++starts; };
  Form->Show();
  Run();
  Press(VK_F10);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(Form->Log.empty());
}

// Where no window manager runs, the desktop focuses every window it maps, a menu's popup too,
// and says it activated it. Such a popup never takes the activation: when the menu closes, by
// Escape or by a command chosen from it, the form is still active and its controls take Tab and
// typing.
TEST_F(BarMainMenuTest, KeysReachTheFormAfterTheDesktopActivatedAnOpenMenu) {
  struct TCase {
    const char* Name;
    std::vector<Word> Open;   // after F10: the keys that open a menu
    std::vector<Word> Close;  // the keys that leave it
    std::vector<std::string> Log;
  };
  const TCase cases[] = {
      {"closed by Escape", {VK_DOWN}, {VK_ESCAPE, VK_ESCAPE}, {}},
      {"a command chosen", {VK_RIGHT, VK_DOWN}, {VK_RETURN}, {"about"}},
  };
  auto* first = new TEdit(Form.get());
  first->SetParent(Form.get());
  first->SetBounds(10, 100, 120, 24);
  auto* second = new TEdit(Form.get());
  second->SetParent(Form.get());
  second->SetBounds(10, 140, 120, 24);
  Form->Show();
  Run();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Form->Log.clear();
    first->SetText("");
    second->SetText("");
    first->SetFocus();
    Run();
    ASSERT_EQ(GetFocus(), first->GetHandle());
    Press(VK_F10);
    for (Word key : c.Open) Press(key);
    HWND popup = nullptr;
    for (const char* sub : {"dxBarSubItem1", "dxBarSubItem2"})
      if (TdxBarSubMenuControl* menu = MenuOf(sub)) popup = menu->GetHandle();
    ASSERT_NE(popup, nullptr);
    orv::headless::SetAppActive(true, popup);
    Run();
    for (Word key : c.Close) Press(key);
    EXPECT_EQ(Form->Log, c.Log);
    EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
    orv::headless::PressKey(VK_TAB);
    orv::headless::TypeText("12");
    Run();
    EXPECT_EQ(second->GetText(), "12");
    EXPECT_EQ(first->GetText(), "");
  }
}

}  // namespace
