// A form's system menu and icon as a program reads and changes them through the window
// system's calls: the standard entries, their states following the form, the program's own
// entries and commands, and the icon a window hands out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Surface.h"
#include "platform/runtime/AnsiString.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"
#include "platform/windowing/WinIcon.h"
#include "platform/windowing/WinMenu.h"

namespace {

using orv::test::HeadlessFormTest;
using orv::test::Owned;

struct TSysMenuEntry {
  UINT Type;
  UINT Id;
  std::string Text;
  HBITMAP Bitmap;
  bool operator==(const TSysMenuEntry& o) const {
    return Type == o.Type && Id == o.Id && Text == o.Text && Bitmap == o.Bitmap;
  }
};

std::ostream& operator<<(std::ostream& out, const TSysMenuEntry& e) {
  return out << "{type " << e.Type << ", id " << std::hex << e.Id << std::dec << ", \"" << e.Text << "\", bitmap "
             << reinterpret_cast<std::uintptr_t>(e.Bitmap) << "}";
}

// Every entry of the menu as a program lists it: by position, its text into a buffer.
std::vector<TSysMenuEntry> SysMenuEntries(HMENU menu) {
  std::vector<TSysMenuEntry> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    MENUITEMINFO info;
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = sizeof(text);
    EXPECT_TRUE(GetMenuItemInfo(menu, UINT(i), TRUE, &info));
    out.push_back({info.fType, info.fType == MFT_SEPARATOR ? 0 : info.wID, text, info.hbmpItem});
  }
  return out;
}

bool SysMenuEnabled(HMENU menu, WPARAM command) {
  const UINT state = GetMenuState(menu, UINT(command), MF_BYCOMMAND);
  EXPECT_NE(state, UINT(-1)) << std::hex << command;
  return !(state & (MF_GRAYED | MF_DISABLED));
}

// Windows-1251 as the menu holds it.
std::string SysMenuText(orv::AnsiLiteral text) { return std::string(text.View()); }

class SystemMenuTest : public HeadlessFormTest {
 protected:
  SystemMenuTest() : HeadlessFormTest({100, 100, 300, 200}, false) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Form->SetCaption("Form");
    FForm = Form.get();
    Form->SetWindowProc(TWndMethod(this, &SystemMenuTest::FormProc));
  }

  // What the program hears of the form (the form's own handling runs on).
  void FormProc(TMessage& message) {
    if (message.Msg == WM_SYSCOMMAND) Commands.push_back(message.WParam);
    FForm->WndProc(message);
  }

  HMENU Menu() { return GetSystemMenu(Form->GetHandle(), FALSE); }

  std::vector<WPARAM> Commands;
  TForm* FForm = nullptr;
};

TEST_F(SystemMenuTest, AFormsSystemMenuListsTheStandardEntriesWithCloseAsDefault) {
  Show();
  HMENU menu = Menu();
  ASSERT_TRUE(menu);
  const std::vector<TSysMenuEntry> expected = {
      {MFT_STRING, UINT(SC_RESTORE), SysMenuText("&Восстановить"_a), HBMMENU_POPUP_RESTORE},
      {MFT_STRING, UINT(SC_MOVE), SysMenuText("&Переместить"_a), nullptr},
      {MFT_STRING, UINT(SC_SIZE), SysMenuText("&Размер"_a), nullptr},
      {MFT_STRING, UINT(SC_MINIMIZE), SysMenuText("&Свернуть"_a), HBMMENU_POPUP_MINIMIZE},
      {MFT_STRING, UINT(SC_MAXIMIZE), SysMenuText("Р&азвернуть"_a), HBMMENU_POPUP_MAXIMIZE},
      {MFT_SEPARATOR, 0, "", nullptr},
      {MFT_STRING, UINT(SC_CLOSE), SysMenuText("&Закрыть\tAlt+F4"_a), HBMMENU_POPUP_CLOSE},
  };
  EXPECT_EQ(SysMenuEntries(menu), expected);
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), UINT(SC_CLOSE));
  EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 6u);
  char text[8];
  EXPECT_EQ(GetMenuString(menu, UINT(SC_CLOSE), text, sizeof(text), MF_BYCOMMAND), 7);
  EXPECT_EQ(std::string(text), SysMenuText("&Закрыт"_a));
  // The same window gives the same menu; another window its own.
  EXPECT_EQ(Menu(), menu);
  Owned<TForm> other(new TForm(nullptr));
  other->AfterConstruction();
  HMENU otherMenu = GetSystemMenu(other->GetHandle(), FALSE);
  EXPECT_TRUE(otherMenu);
  EXPECT_NE(otherMenu, menu);
  // A window without a system menu has none.
  Form->SetBorderIcons({biMinimize, biMaximize});
  EXPECT_FALSE(Menu());
}

// Restore, Move, Size, Minimize and Maximize follow the form's state and border; Close stays.
TEST_F(SystemMenuTest, EntriesFollowTheFormsStateAndBorder) {
  struct TCase {
    const char* Name;
    void (*Setup)(TForm*);
    bool Restore, Move, Size, Minimize, Maximize;
  };
  const TCase cases[] = {
      {"normal", [](TForm*) {}, false, true, true, true, true},
      // A form described as maximized shows maximized.
      {"maximized", [](TForm* f) { f->SetWindowState(wsMaximized); }, true, false, false, true, false},
      {"minimized", [](TForm* f) { SendMessage(f->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0); }, true, true,
       false, false, true},
      {"no maximize box", [](TForm* f) { f->SetBorderIcons({biSystemMenu, biMinimize}); }, false, true, true, true,
       false},
      {"no minimize box", [](TForm* f) { f->SetBorderIcons({biSystemMenu, biMaximize}); }, false, true, true, false,
       true},
      {"fixed border", [](TForm* f) { f->SetBorderStyle(bsSingle); }, false, true, false, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Owned<TForm> form(new TForm(nullptr));
    form->SetBounds(50, 50, 200, 150);
    form->AfterConstruction();
    const bool beforeShowing = std::string(c.Name) == "maximized";
    if (beforeShowing) c.Setup(form.get());
    form->Show();
    Run();
    if (!beforeShowing) c.Setup(form.get());
    Run();
    HMENU menu = GetSystemMenu(form->GetHandle(), FALSE);
    ASSERT_TRUE(menu);
    EXPECT_EQ(SysMenuEnabled(menu, SC_RESTORE), c.Restore);
    EXPECT_EQ(SysMenuEnabled(menu, SC_MOVE), c.Move);
    EXPECT_EQ(SysMenuEnabled(menu, SC_SIZE), c.Size);
    EXPECT_EQ(SysMenuEnabled(menu, SC_MINIMIZE), c.Minimize);
    EXPECT_EQ(SysMenuEnabled(menu, SC_MAXIMIZE), c.Maximize);
    EXPECT_TRUE(SysMenuEnabled(menu, SC_CLOSE));
  }
}

TEST_F(SystemMenuTest, RestoringTheWindowBringsTheStatesBack) {
  Show();
  SendMessage(Form->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Run();
  EXPECT_TRUE(IsIconic(Form->GetHandle()));
  EXPECT_FALSE(SysMenuEnabled(Menu(), SC_MINIMIZE));
  SendMessage(Form->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  Run();
  EXPECT_FALSE(IsIconic(Form->GetHandle()));
  EXPECT_TRUE(SysMenuEnabled(Menu(), SC_MINIMIZE));
  EXPECT_FALSE(SysMenuEnabled(Menu(), SC_RESTORE));
}

// Move chosen from the menu: the arrow keys move the form by steps until Enter; Escape puts it
// back where it was.
TEST_F(SystemMenuTest, MoveChosenFromTheMenuFollowsTheArrowKeys) {
  Show();
  const TRect start = Form->GetBoundsRect();
  orv::headless::PressKey(VK_RIGHT);
  orv::headless::PressKey(VK_RIGHT);
  orv::headless::PressKey(VK_DOWN);
  orv::headless::PressKey(VK_RETURN);
  SendMessage(Form->GetHandle(), WM_SYSCOMMAND, SC_MOVE, 0);
  Run();
  RECT r{};
  GetWindowRect(Form->GetHandle(), &r);
  EXPECT_EQ(r.Left, start.Left + 16);
  EXPECT_EQ(r.Top, start.Top + 8);
  EXPECT_EQ(Form->GetLeft(), start.Left + 16);

  orv::headless::PressKey(VK_LEFT);
  orv::headless::PressKey(VK_ESCAPE);
  SendMessage(Form->GetHandle(), WM_SYSCOMMAND, SC_MOVE, 0);
  Run();
  GetWindowRect(Form->GetHandle(), &r);
  EXPECT_EQ(r.Left, start.Left + 16);
  EXPECT_EQ(r.Top, start.Top + 8);
}

// A program adds its own entries and hears them chosen; it may take standard ones away or
// disable Close, which stays so; reverting gives the standard menu back.
TEST_F(SystemMenuTest, AProgramsOwnEntriesReachTheFormAndRevertRestoresTheStandardMenu) {
  constexpr UINT kAbout = 0x0100;
  Show();
  HMENU menu = Menu();
  ASSERT_TRUE(AppendMenu(menu, MF_SEPARATOR, 0, nullptr));
  const AnsiString about = "О форме..."_a;
  ASSERT_TRUE(AppendMenu(menu, MF_STRING, kAbout, about.c_str()));
  ASSERT_TRUE(InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 0x0110, "Top"));
  ASSERT_TRUE(DeleteMenu(menu, UINT(SC_SIZE), MF_BYCOMMAND));
  EXPECT_EQ(EnableMenuItem(menu, UINT(SC_CLOSE), MF_BYCOMMAND | MF_GRAYED), int(MF_ENABLED));
  menu = Menu();
  ASSERT_EQ(GetMenuItemCount(menu), 9);
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, UINT(SC_SIZE), MF_BYCOMMAND), UINT(-1));
  EXPECT_FALSE(SysMenuEnabled(menu, SC_CLOSE));
  // Close is the default still, but a disabled default counts only when asked for.
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), UINT(-1));
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, GMDI_USEDISABLED), UINT(SC_CLOSE));
  const std::vector<TSysMenuEntry> entries = SysMenuEntries(menu);
  EXPECT_EQ(entries.back(), (TSysMenuEntry{MFT_STRING, kAbout, about, nullptr}));

  SendMessage(Form->GetHandle(), WM_SYSCOMMAND, kAbout, 0);
  EXPECT_EQ(Commands, std::vector<WPARAM>{kAbout});
  EXPECT_TRUE(Form->GetVisible());

  EXPECT_FALSE(GetSystemMenu(Form->GetHandle(), TRUE));
  menu = Menu();
  EXPECT_EQ(GetMenuItemCount(menu), 7);
  EXPECT_TRUE(SysMenuEnabled(menu, SC_CLOSE));
  EXPECT_TRUE(SysMenuEnabled(menu, SC_SIZE));
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), UINT(SC_CLOSE));

  // The standard commands still run: Close closes the form.
  SendMessage(Form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Run();
  EXPECT_FALSE(Form->GetVisible());
}

// Menus a program builds: entries found by command inside submenus, submenus freed with their
// entry, texts cut to the buffer.
TEST(NativeMenuTest, SubmenusAreSearchedByCommandAndFreedWithTheirEntry) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(sub, MF_STRING, 20, "Inner"));
  ASSERT_TRUE(AppendMenu(menu, MF_STRING, 10, "First"));
  ASSERT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub"));
  // By command, inside the submenu: inserted before the entry named.
  ASSERT_TRUE(InsertMenu(menu, 20, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 21, "Before inner"));
  EXPECT_EQ(GetMenuItemCount(sub), 2);
  EXPECT_EQ(GetMenuState(menu, 21, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), MF_POPUP | (2u << 8));
  MENUITEMINFO info;
  info.cbSize = sizeof(info);
  info.fMask = MIIM_SUBMENU | MIIM_TYPE;
  ASSERT_TRUE(GetMenuItemInfo(menu, 1, TRUE, &info));
  EXPECT_EQ(info.hSubMenu, sub);
  EXPECT_EQ(info.cch, 3u);  // no buffer: the length
  char text[4];
  EXPECT_EQ(GetMenuString(menu, 21, text, sizeof(text), MF_BYCOMMAND), 3);
  EXPECT_STREQ(text, "Bef");
  EXPECT_EQ(GetMenuString(menu, 99, text, sizeof(text), MF_BYCOMMAND), 0);
  EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND | MF_ENABLED), -1);
  ASSERT_TRUE(SetMenuDefaultItem(sub, 20, FALSE));
  ASSERT_TRUE(SetMenuDefaultItem(menu, 1, TRUE));
  EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 1u);
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, GMDI_GOINTOPOPUPS), 20u);
  ASSERT_TRUE(DeleteMenu(menu, 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(menu), 1);
  ASSERT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
}

// ---- Icons ----

Owned<TIcon> SysMenuIcon(int size, orv::TPixel fill) {
  Owned<TBitmap> b(new TBitmap);
  b->SetPixelFormat(pf32bit);
  b->SetSize(size, size);
  for (int y = 0; y < size; ++y) {
    auto* row = static_cast<orv::TPixel*>(b->ScanLine(y));
    // The left half filled, the right half transparent.
    for (int x = 0; x < size; ++x) row[x] = x < size / 2 ? fill : 0;
  }
  Owned<TIcon> icon(new TIcon);
  icon->GetImage()->Assign(b.get());
  return icon;
}

class WindowIconTest : public HeadlessFormTest {
 protected:
  void TearDown() override {
    Application->GetIcon()->Assign(nullptr);
    HeadlessFormTest::TearDown();
  }
  HICON Ask(WPARAM which) {
    return reinterpret_cast<HICON>(SendMessage(Form->GetHandle(), WM_GETICON, which, 0));
  }
};

TEST_F(WindowIconTest, AFormAnswersWithItsIconOrTheApplications) {
  Show();
  EXPECT_FALSE(Ask(ICON_SMALL));
  EXPECT_FALSE(Ask(ICON_BIG));
  Owned<TIcon> blue = SysMenuIcon(32, 0xFF0000FF);
  Application->SetIcon(blue.get());
  EXPECT_EQ(Ask(ICON_BIG), Application->GetIcon()->GetHandle());
  Owned<TIcon> red = SysMenuIcon(32, 0xFFFF0000);
  Form->SetIcon(red.get());
  HICON own = Ask(ICON_SMALL);
  ASSERT_TRUE(own);
  EXPECT_EQ(own, Form->GetIcon()->GetHandle());
  EXPECT_EQ(Ask(ICON_BIG), own);
  orv::TSurface image;
  ASSERT_TRUE(orv::GetIconImage(own, image));
  EXPECT_EQ(image.Pixel(0, 0), 0xFFFF0000u);
  // A new picture gives a new icon.
  Form->SetIcon(blue.get());
  ASSERT_TRUE(orv::GetIconImage(Ask(ICON_SMALL), image));
  EXPECT_EQ(image.Pixel(0, 0), 0xFF0000FFu);
}

// The small copy a program makes of a window's icon, drawn over a background: the opaque half
// covers it, the transparent half lets it show, the edge between them is averaged.
TEST_F(WindowIconTest, ASmallCopyOfTheIconDrawsBlendedByItsAlpha) {
  Show();
  Owned<TIcon> red = SysMenuIcon(32, 0xFFFF0000);
  Form->SetIcon(red.get());
  HICON big = reinterpret_cast<HICON>(SendMessage(Form->GetHandle(), WM_GETICON, ICON_BIG, 0));
  auto* small = static_cast<HICON>(CopyImage(big, IMAGE_ICON, 16, 16, LR_COPYFROMRESOURCE));
  ASSERT_TRUE(small);
  orv::TSurface image;
  ASSERT_TRUE(orv::GetIconImage(small, image));
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(image.Pixel(7, 3), 0xFFFF0000u);
  EXPECT_EQ(image.Pixel(8, 3), 0u);
  EXPECT_FALSE(CopyImage(big, IMAGE_BITMAP, 16, 16, 0));

  Owned<TBitmap> target(new TBitmap);
  target->SetPixelFormat(pf32bit);
  target->SetSize(20, 20);
  target->GetCanvas()->GetBrush()->SetColor(clWhite);
  target->GetCanvas()->FillRect(Rect(0, 0, 20, 20));
  EXPECT_TRUE(DrawIconEx(target->GetCanvas()->GetHandle(), 2, 2, small, 8, 8, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(target->GetCanvas()->GetHandle(), 3, 3), COLORREF(0x0000FF));  // red, as BGR
  EXPECT_EQ(GetPixel(target->GetCanvas()->GetHandle(), 8, 3), COLORREF(0xFFFFFF));
  EXPECT_EQ(GetPixel(target->GetCanvas()->GetHandle(), 10, 10), COLORREF(0xFFFFFF));
  EXPECT_TRUE(DestroyIcon(small));
}

}  // namespace
