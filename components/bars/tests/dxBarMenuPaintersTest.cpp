// The flat and Office 2003 looks of an open menu of the program's main menu on the headless
// desktop: the frame and its joint with the bar item that opened it, the icon column (the
// gradient band in the Office 2003 look), the selection, the group separator line, the check
// mark of a checked item without a glyph, and golden images of the open menus with their
// shortcut column and shadows.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/MainMenuFixture.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"
#include "platform/drawing/Gdi.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

std::uint32_t Rgb(TColor color) { return std::uint32_t(ColorToRGB(color)) & 0xFFFFFF; }

class MenuPaintersTest : public MainMenuFormTest {
 protected:
  void SetUp() override {
    MainMenuFormTest::SetUp();
    if (HasFatalFailure()) return;
    // No fading in: the menu is on screen as soon as it opens.
    Manager->SetMenuAnimations(maNone);
    Form->Show();
    Run();
  }
  void Hover(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  TdxBarSubMenuControl* OpenProgram(TdxBarManagerStyle style) {
    Manager->SetStyle(style);
    Run();
    const TPoint p = CentreOf(ItemScreenRect(MenuBar(), "Программа"_a));
    orv::headless::Click(p.X, p.Y);
    Run();
    return MenuOf("dxBarSubItem1");
  }
  // Hovers "Результат поиска" until its nested menu opens.
  TdxBarSubMenuControl* OpenResults(TdxBarSubMenuControl* menu) {
    Hover(CentreOf(ItemScreenRect(menu, "Результат поиска"_a)));
    orv::headless::AdvanceTime(400);
    Run();
    return MenuOf("dxBarSubItem3");
  }
  static std::uint32_t ScreenRgb(Integer x, Integer y) {
    const orv::TSurface screen = orv::headless::CaptureScreen();
    return orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF;
  }
};

// The menu's frame is open where it touches the bar item above it, and the item's frame is
// open towards the menu: one outline runs around both.
TEST_F(MenuPaintersTest, TheMenuFrameJoinsTheOpeningBarItem) {
  struct TCase {
    TdxBarManagerStyle style;
    const char* name;
  } cases[] = {{bmsFlat, "flat"}, {bmsOffice11, "office11"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TdxBarSubMenuControl* menu = OpenProgram(c.style);
    ASSERT_NE(menu, nullptr);
    const TRect item = ItemScreenRect(MenuBar(), "Программа"_a);
    const TRect window = WindowRect(menu);
    ASSERT_EQ(window.Top, item.Bottom);
    ASSERT_GT(window.Width(), item.Width() + 4);
    // Flat: the manager's flat border brush and the owner link brush (its flat toolbar brush).
    LOGBRUSH flatBorder{}, flatToolbar{};
    GetObject(Manager->GetFlatBrush(0), sizeof(flatBorder), &flatBorder);
    GetObject(Manager->GetFlatBrush(1), sizeof(flatToolbar), &flatToolbar);
    const std::uint32_t border =
        c.style == bmsFlat ? std::uint32_t(flatBorder.lbColor) & 0xFFFFFF : Rgb(Office11BorderColor);
    const std::uint32_t link =
        c.style == bmsFlat ? std::uint32_t(flatToolbar.lbColor) & 0xFFFFFF : Rgb(Office11MenuBackgroundColor);
    const orv::TSurface screen = orv::headless::CaptureScreen();
    auto at = [&](Integer x, Integer y) { return orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF; };
    // The menu's top row: open under the item (between its corners), the border beyond it.
    const std::uint32_t joint = at(item.Left + item.Width() / 2, window.Top);
    EXPECT_NE(joint, at(window.Right - 3, window.Top));
    EXPECT_EQ(at(item.Left + 1, window.Top), joint);
    EXPECT_EQ(at(item.Right - 2, window.Top), joint);
    EXPECT_EQ(at(window.Left, window.Top + 5), at(window.Right - 3, window.Top));
    EXPECT_EQ(joint, link);
    EXPECT_EQ(at(window.Right - 3, window.Top), border);
    EXPECT_EQ(at(window.Left, window.Top + 5), border);
    // The item's own frame: its sides framed, its bottom row open towards the menu.
    const std::uint32_t side = at(item.Left, item.Top + item.Height() / 2);
    EXPECT_NE(at(item.Left + item.Width() / 2, item.Bottom - 1), side);
    EXPECT_EQ(at(item.Right - 1, item.Top + item.Height() / 2), side);
    orv::headless::Click(window.Right + 50, window.Bottom + 50);
    Run();
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
}

// A menu keeps clear of the bar item it opens from, and joins it, only in the flat looks; a
// menu opened from an item of another menu never does, so its frame runs unbroken beside it.
TEST_F(MenuPaintersTest, OnlyABarItemsMenuInAFlatLookHasOwnerBounds) {
  struct TCase {
    TdxBarManagerStyle style;
    const char* name;
    Boolean flat;
  } cases[] = {{bmsStandard, "standard", false}, {bmsFlat, "flat", true}, {bmsOffice11, "office11", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TdxBarSubMenuControl* menu = OpenProgram(c.style);
    ASSERT_NE(menu, nullptr);
    const TRect item = ItemScreenRect(MenuBar(), "Программа"_a);
    EXPECT_EQ(menu->GetOwnerBounds(), c.flat ? item : TRect{});
    TdxBarSubMenuControl* nested = OpenResults(menu);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetOwnerBounds(), TRect{});
    const TRect window = WindowRect(nested);
    const TRect opener = ItemScreenRect(menu, "Результат поиска"_a);
    EXPECT_EQ(ScreenRgb(window.Left, opener.Top + opener.Height() / 2), ScreenRgb(window.Left, window.Bottom - 3));
    orv::headless::Click(window.Right + 50, window.Bottom + 50);
    Run();
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
}

// The icon column: button face in the flat look, the band gradient in the Office 2003 look;
// the text area white or the palette's menu colour; the begin-group gap's line starts 8 pixels
// after the column in the separator colour and ends one pixel beyond the item.
TEST_F(MenuPaintersTest, IconColumnTextAreaAndGroupSeparator) {
  struct TCase {
    TdxBarManagerStyle style;
    const char* name;
  } cases[] = {{bmsFlat, "flat"}, {bmsOffice11, "office11"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TdxBarSubMenuControl* menu = OpenProgram(c.style);
    ASSERT_NE(menu, nullptr);
    // Away from the items so that none is selected.
    Hover(TPoint{WindowRect(menu).Right + 40, WindowRect(menu).Bottom + 40});
    const TRect exitItem = ItemScreenRect(menu, "Выход"_a);
    const Integer column = menu->GetIconAreaSize() + 1;
    const TPoint client = CentreOf(exitItem);
    const orv::TSurface screen = orv::headless::CaptureScreen();
    auto at = [&](Integer x, Integer y) { return orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF; };
    const std::uint32_t text = at(exitItem.Right - 3, exitItem.Top + 1);
    const std::uint32_t shadow = c.style == bmsFlat ? Rgb(TColor(GetSysColor(COLOR_BTNSHADOW)))
                                                    : Rgb(Office11SeparatorDarkColor);
    if (c.style == bmsFlat) {
      EXPECT_EQ(text, Rgb(TColor(GetSysColor(COLOR_WINDOW))));
      // The icon column in the manager's flat toolbar brush.
      LOGBRUSH toolbar{};
      GetObject(Manager->GetFlatBrush(1), sizeof(toolbar), &toolbar);
      const std::uint32_t face = std::uint32_t(toolbar.lbColor) & 0xFFFFFF;
      EXPECT_EQ(at(exitItem.Left + 1, exitItem.Top + 1), face);
      EXPECT_EQ(at(exitItem.Left + column - 1, client.Y), face);
    } else {
      EXPECT_EQ(text, Rgb(Office11MenuBackgroundColor));
      // The band: the first colour at the window's client edge, the second at the column's end.
      EXPECT_EQ(at(WindowRect(menu).Left + 1, exitItem.Top + 1), Rgb(Office11MenuBandColor1));
      EXPECT_NE(at(exitItem.Left + column - 2, exitItem.Top + 1), Rgb(Office11MenuBandColor1));
    }
    // The separator gap above "Выход": a line on its middle row from the column plus 8 to one
    // pixel beyond the item's right edge, across the menu's inner frame.
    const Integer gap = menu->GetBeginGroupSize();
    const Integer y = exitItem.Top - gap + gap / 2;
    EXPECT_EQ(at(exitItem.Left + column + 8, y), shadow);
    EXPECT_EQ(at(exitItem.Right - 1, y), shadow);
    EXPECT_EQ(at(exitItem.Right, y), shadow);
    EXPECT_NE(at(exitItem.Left + column + 6, y), shadow);
    EXPECT_NE(at(exitItem.Left + column + 8, y - 1), shadow);
    orv::headless::Click(WindowRect(menu).Right + 50, WindowRect(menu).Bottom + 50);
    Run();
  }
}

// A hot menu item: framed and filled with the selection colour across the icon column too.
TEST_F(MenuPaintersTest, TheHotItemIsFramedAndFilledWithTheSelection) {
  struct TCase {
    TdxBarManagerStyle style;
    const char* name;
  } cases[] = {{bmsFlat, "flat"}, {bmsOffice11, "office11"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TdxBarSubMenuControl* menu = OpenProgram(c.style);
    ASSERT_NE(menu, nullptr);
    const TRect exitItem = ItemScreenRect(menu, "Выход"_a);
    Hover(TPoint{exitItem.Right - 4, exitItem.Top + 3});
    const orv::TSurface screen = orv::headless::CaptureScreen();
    auto at = [&](Integer x, Integer y) { return orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF; };
    TdxBarPainter* painter = Manager->GetPainter();
    LOGBRUSH selection{};
    GetObject(painter->GetSelectionBrush(), sizeof(selection), &selection);
    const std::uint32_t fill = std::uint32_t(selection.lbColor) & 0xFFFFFF;
    EXPECT_EQ(at(exitItem.Right - 3, exitItem.Top + 2), fill);
    EXPECT_EQ(at(exitItem.Left + 2, exitItem.Top + 2), fill);
    const std::uint32_t frame = at(exitItem.Left, exitItem.Top + exitItem.Height() / 2);
    EXPECT_NE(frame, fill);
    EXPECT_EQ(at(exitItem.Right - 1, exitItem.Top + exitItem.Height() / 2), frame);
    EXPECT_EQ(at(exitItem.Left + exitItem.Width() / 2, exitItem.Top), frame);
    orv::headless::Click(WindowRect(menu).Right + 50, WindowRect(menu).Bottom + 50);
    Run();
  }
}

// The keyboard reaches a disabled command too (a mouse over it selects nothing): the command it
// stands on shows the selection in every look, so that the user sees where the keyboard is.
TEST_F(MenuPaintersTest, ADisabledItemSelectedByTheKeyboardShowsTheSelection) {
  struct TCase {
    TdxBarManagerStyle style;
    const char* name;
  } cases[] = {{bmsStandard, "standard"}, {bmsFlat, "flat"}, {bmsOffice11, "office11"}};
  Find<TdxBarButton>("dxBarButton4")->SetEnabled(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TdxBarSubMenuControl* menu = OpenProgram(c.style);
    ASSERT_NE(menu, nullptr);
    // Away from the menu: the mouse selects nothing in it.
    const TRect window = WindowRect(menu);
    Hover(TPoint{window.Right + 40, window.Bottom + 40});
    TdxBarItemLink* exitLink = LinkIn(menu, "Выход"_a);
    ASSERT_NE(exitLink, nullptr);
    for (Integer i = 0; i < 8 && menu->GetSelectedLink() != exitLink; ++i) {
      orv::headless::PressKey(VK_DOWN, false, false);
      Run();
    }
    ASSERT_EQ(menu->GetSelectedLink(), exitLink);
    const TRect exitItem = ItemScreenRect(menu, "Выход"_a);
    LOGBRUSH selection{};
    GetObject(Manager->GetPainter()->GetSelectionBrush(), sizeof(selection), &selection);
    EXPECT_EQ(ScreenRgb(exitItem.Right - 3, exitItem.Top + 2), std::uint32_t(selection.lbColor) & 0xFFFFFF);
    orv::headless::PressKey(VK_ESCAPE, false, false);
    Run();
    orv::headless::Click(window.Right + 50, window.Bottom + 50);
    Run();
  }
}

// In the classic look the text of that disabled item is flat grey on the selection: the embossed
// text of an unselected disabled item (a light copy under the grey) would stand out there.
TEST_F(MenuPaintersTest, ADisabledItemSelectedByTheKeyboardHasFlatGreyTextInTheClassicLook) {
  Find<TdxBarButton>("dxBarButton4")->SetEnabled(false);
  TdxBarSubMenuControl* menu = OpenProgram(bmsStandard);
  ASSERT_NE(menu, nullptr);
  const TRect window = WindowRect(menu);
  Hover(TPoint{window.Right + 40, window.Bottom + 40});
  TdxBarItemLink* exitLink = LinkIn(menu, "Выход"_a);
  ASSERT_NE(exitLink, nullptr);
  for (Integer i = 0; i < 8 && menu->GetSelectedLink() != exitLink; ++i) {
    orv::headless::PressKey(VK_DOWN, false, false);
    Run();
  }
  ASSERT_EQ(menu->GetSelectedLink(), exitLink);
  const TRect row = ItemScreenRect(menu, "Выход"_a);
  const orv::TSurface screen = orv::headless::CaptureScreen();
  const std::uint32_t grey = std::uint32_t(GetSysColor(COLOR_GRAYTEXT)) & 0xFFFFFF;
  const std::uint32_t light = std::uint32_t(GetSysColor(COLOR_BTNHIGHLIGHT)) & 0xFFFFFF;
  Integer greyPixels = 0, lightPixels = 0;
  // The text area: right of the icon column, inside the row's frame.
  for (Integer y = row.Top + 2; y < row.Bottom - 2; ++y)
    for (Integer x = row.Left + menu->GetIconAreaSize() + 3; x < row.Right - 2; ++x) {
      const std::uint32_t c = orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF;
      greyPixels += c == grey;
      lightPixels += c == light;
    }
  EXPECT_GT(greyPixels, 0);
  EXPECT_EQ(lightPixels, 0);
  orv::headless::PressKey(VK_ESCAPE, false, false);
  Run();
}

// A hot item of a flat menu that shows a background picture stands wholly on the selection:
// the ring around its glyph takes the selection brush, not the picture under the menu.
TEST_F(MenuPaintersTest, AHotFlatMenuItemShowsNoBackgroundPictureAroundItsGlyph) {
  TBitmap* picture = Manager->GetBackgrounds()->GetSubMenu();
  picture->SetSize(8, 8);
  picture->GetCanvas()->GetBrush()->SetColor(clLime);
  picture->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  TdxBarSubMenuControl* menu = OpenProgram(bmsFlat);
  ASSERT_NE(menu, nullptr);
  const TRect item = ItemScreenRect(menu, "Выход"_a);
  Hover(CentreOf(item));
  ASSERT_EQ(menu->GetSelectedLink(), LinkIn(menu, "Выход"_a));
  LOGBRUSH selection{};
  GetObject(Manager->GetFlatBrush(4), sizeof(selection), &selection);
  const orv::TSurface screen = orv::headless::CaptureScreen();
  Integer pictureInside = 0, selectionInside = 0;
  for (Integer y = item.Top + 1; y < item.Bottom - 1; ++y)
    for (Integer x = item.Left + 1; x < item.Right - 1; ++x) {
      const std::uint32_t c = orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF;
      pictureInside += c == Rgb(clLime);
      selectionInside += c == (std::uint32_t(selection.lbColor) & 0xFFFFFF);
    }
  EXPECT_EQ(pictureInside, 0);
  EXPECT_GT(selectionInside, 0);
  // Beside the item the menu still shows its picture.
  const TRect other = ItemScreenRect(menu, "Результат поиска"_a);
  EXPECT_EQ(ScreenRgb(other.Right - 3, other.Top + other.Height() / 2), Rgb(clLime));
  orv::headless::PressKey(VK_ESCAPE, false, false);
  Run();
}

// The flat check mark (also the Office 2003 one): a tick two pixels thick in black, one row
// lower in the shadow colour for a disabled item.
TEST_F(MenuPaintersTest, TheFlatCheckMarkIsATwoPixelTick) {
  Manager->SetStyle(bmsFlat);
  TdxBarPainter* painter = Manager->GetPainter();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 12, 10);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 12, 10};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  painter->DrawCheckMarkCentered(nullptr, dc, true, hkMenu, TRect{0, 0, 11, 9});
  // A 9 x 7 mark centred in 11 x 9: its top-left at (1, 1); the tick from (x+1, y+2) down to
  // (x+3, y+4), then up to (x+8, y-1), twice.
  std::string art;
  for (Integer y = 0; y < 10; ++y) {
    for (Integer x = 0; x < 12; ++x) art += (GetPixel(dc, x, y) & 0xFFFFFF) == 0 ? '#' : '.';
    art += '\n';
  }
  EXPECT_EQ(art,
            "............\n"
            "........#...\n"
            ".......##...\n"
            "..#...##....\n"
            "..##.##.....\n"
            "...###......\n"
            "....#.......\n"
            "............\n"
            "............\n"
            "............\n");
  // Outside submenus, or unchecked, nothing is drawn.
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  painter->DrawCheckMarkCentered(nullptr, dc, true, hkToolbar, TRect{0, 0, 11, 9});
  painter->DrawCheckMarkCentered(nullptr, dc, false, hkMenu, TRect{0, 0, 11, 9});
  for (Integer y = 0; y < 10; ++y)
    for (Integer x = 0; x < 12; ++x) ASSERT_NE(GetPixel(dc, x, y) & 0xFFFFFF, 0u) << x << "," << y;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The open menus as the screen shows them: the bar with the open item, the first menu with its
// group gap, the nested one with its shortcut column ("Ctrl+C") and a hot item, the shadows.
TEST_F(MenuPaintersTest, GoldenImagesOfOpenMenus) {
  struct TCase {
    TdxBarManagerStyle style;
    const char* golden;
  } cases[] = {{bmsOffice11, "menu-open-office11.png"}, {bmsFlat, "menu-open-flat.png"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.golden);
    TdxBarSubMenuControl* menu = OpenProgram(c.style);
    ASSERT_NE(menu, nullptr);
    TdxBarSubMenuControl* nested = OpenResults(menu);
    ASSERT_NE(nested, nullptr);
    Hover(CentreOf(ItemScreenRect(nested, "Копировать в буфер"_a)));
    const TRect bar = WindowRect(MenuBar());
    const TRect last = WindowRect(nested);
    const Integer bottom = std::max(WindowRect(menu).Bottom, last.Bottom);
    const orv::TSurface screen = orv::headless::CaptureScreen();
    orv::TSurface area(last.Right + 8 - bar.Left, bottom + 8 - bar.Top);
    for (Integer y = 0; y < area.Height(); ++y)
      for (Integer x = 0; x < area.Width(); ++x) area.SetPixel(x, y, screen.Pixel(bar.Left + x, bar.Top + y));
    const orv::TImageCheck check =
        orv::MatchGoldenImage(area, std::string(ORV_SOURCE_DIR) + "/components/bars/tests/golden/" + c.golden);
    EXPECT_TRUE(check) << check.Message;
    orv::headless::Click(bar.Right - 5, bottom + 100);
    Run();
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
}

}  // namespace

// The menu picture the program sets at run time is tiled behind the items of an open menu; a
// popup menu's own picture takes its place in that popup.
TEST_F(MenuPaintersTest, AnOpenMenuShowsTheManagersMenuPictureBehindItsItems) {
  const auto solid = [](TColor color) {
    auto* picture = new TBitmap;
    picture->SetSize(8, 8);
    picture->GetCanvas()->GetBrush()->SetColor(color);
    picture->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
    return orv::test::Owned<TBitmap>(picture);
  };
  orv::test::Owned<TBitmap> yellow = solid(clYellow);
  Manager->GetBackgrounds()->SetSubMenu(yellow.get());
  struct TCase {
    TdxBarManagerStyle style;
    const char* name;
  } cases[] = {{bmsStandard, "standard"}, {bmsFlat, "flat"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TdxBarSubMenuControl* menu = OpenProgram(c.style);
    ASSERT_NE(menu, nullptr);
    // The far end of an item that is not selected, clear of its text and arrow, and the items
    // area beside the icon column.
    const TRect item = ItemScreenRect(menu, "Результат поиска"_a);
    EXPECT_EQ(ScreenRgb(item.Right - 30, item.Top + 1), Rgb(clYellow));
    const TRect window = WindowRect(menu);
    orv::headless::Click(window.Right + 50, window.Bottom + 50);
    Run();
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
  // Without the picture the menu is back to its plain face.
  Manager->GetBackgrounds()->SetSubMenu(nullptr);
  TdxBarSubMenuControl* menu = OpenProgram(bmsStandard);
  ASSERT_NE(menu, nullptr);
  const TRect item = ItemScreenRect(menu, "Результат поиска"_a);
  EXPECT_EQ(ScreenRgb(item.Right - 30, item.Top + 1), std::uint32_t(GetSysColor(COLOR_BTNFACE)) & 0xFFFFFF);
}

namespace {

// A theme library that opens every class and draws nothing, so that the XP look is in use.
HTHEME GapOpenTheme(HANDLE, const char16_t*) { return HTHEME(1); }
HRESULT GapCloseTheme(HTHEME) { return S_OK; }
BOOL GapThemeActive() { return TRUE; }
HRESULT GapDrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*) { return S_OK; }

// A menu command with a shortcut: its caption and its shortcut are drawn apart, with as much room
// between them in the flat and themed looks as in the classic ones, when the command is the widest of its
// menu ("Копировать в буфер" and "Ctrl+C" in the nested menu of the program's menu).
TEST_F(MenuPaintersTest, ACaptionAndItsShortcutKeepTheirGapInEveryLook) {
  orv::TThemeLibrary library;
  library.OpenThemeData = GapOpenTheme;
  library.CloseThemeData = GapCloseTheme;
  library.IsThemeActive = GapThemeActive;
  library.DrawThemeBackground = GapDrawThemeBackground;
  struct TUnbind {
    ~TUnbind() { orv::BindThemeLibrary(nullptr); }
  } unbind;
  // The inked columns of the item's middle rows from its text column to its arrow column, as the
  // screen shows them: the first and the last, and the widest run without ink between them.
  struct TInk {
    Integer first = -1, last = -1, widestBlank = 0;
  };
  std::vector<std::pair<const char*, TInk>> inks;
  for (TdxBarManagerStyle style : {bmsStandard, bmsEnhanced, bmsFlat, bmsOffice11, bmsXP}) {
    SCOPED_TRACE(int(style));
    // The XP look only while a theme library is bound; its group gap is the theme's separator.
    orv::BindThemeLibrary(style == bmsXP ? &library : nullptr);
    Manager->SetStyle(bmsStandard);
    TdxBarSubMenuControl* menu = OpenProgram(style);
    ASSERT_NE(menu, nullptr);
    if (style == bmsXP) {
      ASSERT_TRUE(dynamic_cast<TdxBarXPPainter*>(Manager->GetPainter()));
    }
    TdxBarSubMenuControl* nested = OpenResults(menu);
    ASSERT_NE(nested, nullptr);
    // Away from the items so that none is selected.
    Hover(TPoint{WindowRect(nested).Right + 40, WindowRect(nested).Bottom + 40});
    const TRect item = ItemScreenRect(nested, "Копировать в буфер"_a);
    const Integer left = item.Left + nested->GetIconAreaSize() + 2;
    const Integer right = item.Right - nested->GetTextSize() - 2;
    const orv::TSurface screen = orv::headless::CaptureScreen();
    const std::uint32_t ground = orv::PixelToColor(screen.Pixel(right, item.Top + 2)) & 0xFFFFFF;
    TInk ink;
    Integer blank = 0;
    for (Integer x = left; x <= right; ++x) {
      Boolean inked = false;
      for (Integer y = item.Top + 2; y < item.Bottom - 2 && !inked; ++y)
        inked = (orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF) != ground;
      if (!inked) {
        ++blank;
        continue;
      }
      if (ink.first < 0) ink.first = x;
      if (ink.last >= 0) ink.widestBlank = std::max(ink.widestBlank, blank);
      ink.last = x;
      blank = 0;
    }
    ASSERT_GE(ink.first, 0);
    // The caption and the shortcut, each as wide as the menu's font draws it, side by side.
    TcxCanvas* canvas = nested->GetBarControlCanvas();
    const Integer caption = canvas->TextWidth("Копировать в буфер"_a), shortCut = canvas->TextWidth("Ctrl+C");
    EXPECT_GE(ink.last - ink.first + 1, caption + shortCut) << "the caption runs into the shortcut";
    inks.push_back({style == bmsStandard   ? "standard"
                     : style == bmsEnhanced ? "enhanced"
                     : style == bmsFlat     ? "flat"
                     : style == bmsXP       ? "xp"
                                            : "office11",
                     ink});
    orv::headless::Click(WindowRect(nested).Right + 50, WindowRect(nested).Bottom + 50);
    Run();
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
  // The same text in the same font: the same inked span and the same gap in every look.
  for (const auto& [name, ink] : inks) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ink.last - ink.first, inks.front().second.last - inks.front().second.first);
    EXPECT_EQ(ink.widestBlank, inks.front().second.widestBlank);
  }
}

// A sub item's arrow in a menu starts as far from the item's end as the menu's text height less
// the arrow's size, in every look.
TEST_F(MenuPaintersTest, AMenuSubItemsArrowStartsTheTextHeightLessItsSizeFromTheEnd) {
  for (TdxBarManagerStyle style : {bmsStandard, bmsEnhanced, bmsFlat, bmsOffice11}) {
    SCOPED_TRACE(int(style));
    TdxBarSubMenuControl* menu = OpenProgram(style);
    ASSERT_NE(menu, nullptr);
    const TRect item = ItemScreenRect(menu, "Результат поиска"_a);
    const Integer text = menu->GetTextSize();
    const Integer size = menu->GetMenuArrowHeight();
    // Beyond the shortcut column: only the arrow differs from the item's ground there.
    const orv::TSurface screen = orv::headless::CaptureScreen();
    auto rgb = [&](Integer x, Integer y) { return orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF; };
    const std::uint32_t ground = rgb(item.Right - 2, item.Top + 2);
    Integer left = item.Right, right = item.Left;
    for (Integer y = item.Top + 2; y < item.Bottom - 2; ++y)
      for (Integer x = item.Right - text + 1; x < item.Right - 1; ++x)
        if (rgb(x, y) != ground) left = std::min(left, x), right = std::max(right, x);
    EXPECT_EQ(left, item.Right - (text - size));
    EXPECT_EQ(right - left + 1, size) << "a right-pointing arrow is as wide as its size";
    const TRect window = WindowRect(menu);
    orv::headless::Click(window.Right + 50, window.Bottom + 50);
    Run();
    ASSERT_EQ(MenuOf("dxBarSubItem1"), nullptr);
  }
}

// A flat menu's sub item whose nested menu is open frames its glyph as an open drop-down does:
// the owner joint and frame (no joint beside a nested menu, so the frame of the flat border
// brush) around the icon cell.
TEST_F(MenuPaintersTest, AFlatMenuSubItemWithItsMenuOpenFramesItsGlyphWithTheBorderBrush) {
  auto* results = Find<TdxBarSubItem>("dxBarSubItem3");
  ASSERT_NE(results, nullptr);
  results->SetImageIndex(4);
  TdxBarSubMenuControl* menu = OpenProgram(bmsFlat);
  ASSERT_NE(menu, nullptr);
  const TRect item = ItemScreenRect(menu, "Результат поиска"_a);
  ASSERT_NE(OpenResults(menu), nullptr);
  auto at = [](Integer x, Integer y) { return ScreenRgb(x, y); };
  // The icon cell: the item shrunk by 1, the icon area less 2 wide.
  const Integer midY = (item.Top + item.Bottom) / 2;
  LOGBRUSH lb{};
  GetObject(Manager->GetFlatBrush(0), sizeof(lb), &lb);
  const std::uint32_t border = std::uint32_t(lb.lbColor) & 0xFFFFFF;
  EXPECT_EQ(at(item.Left + 1, midY), border) << std::hex << at(item.Left + 1, midY);
  EXPECT_EQ(at(item.Left + 1 + menu->GetIconAreaSize() - 2 - 1, midY), border);
  orv::headless::PressKey(VK_ESCAPE, false, false);
  orv::headless::PressKey(VK_ESCAPE, false, false);
  Run();
}

}  // namespace
