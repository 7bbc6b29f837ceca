// The expand button of a menu that hides its rarely used items: shown along the bottom while
// items are hidden; a click on it, Ctrl+Down, Down on the last shown item and (when the manager
// asks for it) the delay of an untouched menu show them all, the menu staying where it opened.
// The Office 2003 look draws it with its own double chevron; the flat look frames the glyph of a
// rarely used item in its icon column's brush.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/dxOffice11.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

class BarExpandButtonTest : public BarFormTest {
 protected:
  BarExpandButtonTest() : BarFormTest({100, 100, 420, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsEnhanced);
    Manager->SetMenusShowRecentItemsFirst(true);
    Manager->SetShowFullMenusAfterDelay(false);
    Manager->BeginUpdate();
    Bar = Manager->AddToolbar(true);
    Sub = new TdxBarSubItem(Form.get());
    Sub->SetParentComponent(Manager);
    Sub->SetCaption("&File");
    Bar->GetLinks()->AddItem(Sub);
    // "Print" and "Export" are rarely used: the menu hides them until it is expanded.
    for (const char* caption : {"Open", "Save", "Print", "Export"}) {
      auto* button = NewTestButton(Manager, Form.get(), caption);
      TdxBarItemLink* link = Sub->GetItemLinks()->AddItem(button);
      link->SetMostRecentlyUsed(AnsiString(caption) != "Print" && AnsiString(caption) != "Export");
    }
    Bar->SetVisible(true);
    Manager->EndUpdate();
    Show();
    Run();
  }

  TdxBarSubItemControl* Opener() const {
    return dynamic_cast<TdxBarSubItemControl*>(Bar->GetLinks()->GetItem(0)->GetControl());
  }
  TdxBarSubMenuControl* Open() {
    TdxBarSubItemControl* opener = Opener();
    if (!opener) return nullptr;
    const TRect r = Bar->GetLinks()->GetItem(0)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(Bar->GetControl()->GetHandle(), &p);
    orv::headless::Click(p.X, p.Y);
    Run();
    return opener->GetSubMenuControl();
  }
  static std::vector<AnsiString> Shown(TdxBarSubMenuControl* menu) {
    std::vector<AnsiString> captions;
    for (Integer i = 0; i < menu->GetViewInfoCount(); ++i) captions.push_back(menu->GetViewInfoControl(i)->GetCaption());
    return captions;
  }
  static TPoint ScreenCentre(TdxBarSubMenuControl* menu, const TRect& r) {
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(menu->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  static TPoint WindowOrigin(TdxBarSubMenuControl* menu) {
    RECT r{};
    GetWindowRect(menu->GetHandle(), &r);
    return TPoint{r.Left, r.Top};
  }
  void Press(Word key, bool ctrl = false, bool shift = false) {
    if (ctrl) orv::headless::KeyDown(VK_CONTROL);
    if (shift) orv::headless::KeyDown(VK_SHIFT);
    orv::headless::PressKey(key);
    Run();
    if (shift) orv::headless::KeyUp(VK_SHIFT);
    if (ctrl) orv::headless::KeyUp(VK_CONTROL);
    Run();
  }

  TdxBar* Bar = nullptr;
  TdxBarSubItem* Sub = nullptr;
  const std::vector<AnsiString> Recent{"Open", "Save"};
  const std::vector<AnsiString> All{"Open", "Save", "Print", "Export"};
};

}  // namespace

// The button sits along the bottom under the last shown item; the pointer lights it up and a
// click shows every item, the expanded ones marked rarely used, in a menu opened at the same place.
TEST_F(BarExpandButtonTest, AClickOnTheButtonShowsTheHiddenItemsWhereTheMenuOpened) {
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), Recent);
  ASSERT_TRUE(menu->IsMarkVisible());
  const TRect mark = menu->GetMarkRect();
  const TRect last = menu->GetViewInfoControl(1)->GetItemRect();
  EXPECT_GE(mark.Top, last.Bottom);
  EXPECT_EQ(mark.Bottom + Manager->GetPainter()->GetMenuInnerBorderWidth(), menu->GetClientHeight());
  const TPoint origin = WindowOrigin(menu);

  const TPoint at = ScreenCentre(menu, mark);
  orv::headless::MouseMove(at.X, at.Y);
  Run();
  EXPECT_EQ(menu->GetMarkState(), 1);
  EXPECT_EQ(Shown(menu), Recent) << "hovering alone does not expand without the delay option";
  orv::headless::Click(at.X, at.Y);
  Run();
  menu = Opener()->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), All);
  EXPECT_FALSE(menu->IsMarkVisible());
  EXPECT_TRUE(menu->IsActive());
  EXPECT_EQ(WindowOrigin(menu).X, origin.X);
  EXPECT_EQ(WindowOrigin(menu).Y, origin.Y);
  EXPECT_FALSE(menu->IsNonRecent(menu->GetViewInfoControl(1)));
  EXPECT_TRUE(menu->IsNonRecent(menu->GetViewInfoControl(2)));
  EXPECT_TRUE(menu->IsNonRecent(menu->GetViewInfoControl(3)));

  // Closed and opened again, the menu hides the rarely used items once more.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  ASSERT_EQ(Opener()->GetSubMenuControl() ? Opener()->GetSubMenuControl()->HandleAllocated() : false, false);
  menu = Open();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), Recent);
}

// From the keyboard: Ctrl+Down expands and leaves the selection where it is; Down or Tab on the
// last shown item expands and moves on to the first item that was hidden; Shift+Tab there moves
// back up in the menu as it is.
TEST_F(BarExpandButtonTest, CtrlDownExpandsInPlaceAndDownOnTheLastItemMovesIntoTheNewItems) {
  const struct {
    const char* Name;
    Word Key;
    bool Ctrl;
    bool Shift;
    const std::vector<AnsiString>& ShownAfter;
    const char* SelectedAfter;
  } cases[] = {{"Ctrl+Down", VK_DOWN, true, false, All, "Save"},
               {"Down", VK_DOWN, false, false, All, "Print"},
               {"Tab", VK_TAB, false, false, All, "Print"},
               {"Shift+Tab", VK_TAB, false, true, Recent, "Open"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Press(VK_F10);
    Press(VK_DOWN);  // opens the menu from the keyboard, its first item selected
    TdxBarSubMenuControl* menu = Opener()->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(Shown(menu), Recent);
    Press(VK_DOWN);
    ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
    ASSERT_EQ(menu->GetSelectedItemControl()->GetCaption(), "Save");
    Press(c.Key, c.Ctrl, c.Shift);
    menu = Opener()->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Shown(menu), c.ShownAfter);
    ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
    EXPECT_EQ(menu->GetSelectedItemControl()->GetCaption(), c.SelectedAfter);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }
}

// The accelerator of an item the menu hides shows every item first, so that the item is selected
// where the user sees it: the hidden sub item "&More" then opens its menu beside itself, and of
// "&Zoom in" (hidden) and "&Zoom out" (shown), which share their key, the hidden one is selected.
TEST_F(BarExpandButtonTest, TheAcceleratorOfAHiddenItemExpandsTheMenuAndSelectsTheItemInSight) {
  auto* more = new TdxBarSubItem(Form.get());
  more->SetParentComponent(Manager);
  more->SetCaption("&More");
  more->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "Nested"));
  Sub->GetItemLinks()->AddItem(more)->SetMostRecentlyUsed(false);
  Sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "&Zoom in"))->SetMostRecentlyUsed(false);
  Sub->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), "&Zoom out"))->SetMostRecentlyUsed(true);
  const struct {
    Word Key;
    const char* Selected;
    bool OpensMenu;
  } cases[] = {{'Z', "&Zoom in", false}, {'M', "&More", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Selected);
    Press(VK_F10);
    Press(VK_DOWN);
    TdxBarSubMenuControl* menu = Opener()->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetViewInfoCount(), 3) << "Open, Save and Zoom out";
    Press(c.Key);
    menu = Opener()->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetViewInfoCount(), 7) << "expanded";
    TdxBarItemControl* selected = menu->GetSelectedItemControl();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetCaption(), c.Selected);
    const TRect r = selected->GetItemLink()->GetItemRect();
    ASSERT_FALSE(RectIsEmpty(r)) << "in sight";
    auto* opener = dynamic_cast<TdxBarSubItemControl*>(selected);
    TdxBarSubMenuControl* nested = opener ? opener->GetSubMenuControl() : nullptr;
    const bool open = nested && nested->HandleAllocated() && IsWindowVisible(nested->GetHandle());
    EXPECT_EQ(open, c.OpensMenu);
    if (open) {
      // Beside the item, not over the menu.
      POINT topRight{r.Right, r.Top};
      ClientToScreen(menu->GetHandle(), &topRight);
      EXPECT_EQ(WindowOrigin(nested).X, topRight.X);
      EXPECT_GT(WindowOrigin(nested).Y, WindowOrigin(menu).Y);
    }
    for (int i = 0; i < 4; ++i) Press(VK_ESCAPE);
  }
}

// With ShowFullMenusAfterDelay an untouched menu expands by itself after four seconds, and the
// pointer resting on the button expands it after the hint delay.
TEST_F(BarExpandButtonTest, WithTheDelayOptionTheMenuExpandsByItself) {
  Manager->SetShowFullMenusAfterDelay(true);
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), Recent);
  orv::headless::AdvanceTime(3900);
  Run();
  EXPECT_EQ(Shown(Opener()->GetSubMenuControl()), Recent);
  orv::headless::AdvanceTime(200);
  Run();
  menu = Opener()->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), All);

  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  menu = Open();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(Shown(menu), Recent);
  const TPoint at = ScreenCentre(menu, menu->GetMarkRect());
  orv::headless::MouseMove(at.X, at.Y);
  Run();
  orv::headless::AdvanceTime(1100);
  Run();
  menu = Opener()->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), All);
}

// In an expanded menu taller than the screen, a last shown item that starts a run of rarely used
// items, or ends one, gets a one-pixel line at its top from the down scroll button: the shadow
// colour before a rarely used item, the highlight colour before a recent one, reaching a pixel
// past the item on both sides.
TEST_F(BarExpandButtonTest, TheDownScrollButtonLinesTheTopOfALastShownItemThatChangesRecency) {
  // Runs of 50 recent, 50 rarely used and 50 recent items after the fixture's four.
  for (Integer i = 0; i < 150; ++i) {
    auto* button = NewTestButton(Manager, Form.get(), AnsiString("Item ") + IntToStr(i));
    Sub->GetItemLinks()->AddItem(button)->SetMostRecentlyUsed(i < 50 || i >= 100);
  }
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  menu->Expand();
  Run();
  menu = Opener()->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsDownArrowVisible());
  TdxBarPainter* painter = menu->GetPainter();
  const Integer width = menu->GetClientWidth(), height = menu->GetClientHeight();
  for (const Boolean toRecent : {false, true}) {
    SCOPED_TRACE(toRecent ? "a recent item after rarely used ones" : "a rarely used item after recent ones");
    // Scrolled until the last shown item starts the run.
    TdxBarItemControl* last = nullptr;
    for (Integer top = 0; top < 154 && !last; ++top) {
      menu->SetTopIndex(top);
      menu->UpdateLayout();
      TdxBarItemControl* c = menu->GetViewInfoControl(menu->GetViewInfoCount() - 1);
      if (menu->IsDownArrowVisible() && menu->StartsRecentGroup(c) && menu->IsNonRecent(c) != toRecent) last = c;
    }
    ASSERT_NE(last, nullptr);
    const std::uint32_t line = GetSysColor(toRecent ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW) & 0xFFFFFF;
    const TRect item = last->GetItemRect();

    // Drawn alone on a surface of the menu's size in a colour neither line uses.
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF paper = RGB(1, 2, 3);
    HBRUSH paperBrush = CreateSolidBrush(paper);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, paperBrush);
    DeleteObject(paperBrush);
    {
      TcxCanvas canvas(dc);
      painter->DrawScrollButtonSeparator(menu, &canvas, true);
      // The top button never draws one.
      painter->DrawScrollButtonSeparator(menu, &canvas, false);
    }
    // The line leaves the clip region, so that the items painted after it keep off it.
    for (Integer x = item.Left - 1; x <= item.Right; ++x) EXPECT_FALSE(PtVisible(dc, x, item.Top)) << x;
    EXPECT_TRUE(PtVisible(dc, item.Left - 2, item.Top));
    EXPECT_TRUE(PtVisible(dc, item.Left, item.Top + 1));
    SelectClipRgn(dc, nullptr);
    auto at = [&](Integer x, Integer y) { return std::uint32_t(GetPixel(dc, x, y)) & 0xFFFFFF; };
    for (Integer x = item.Left - 1; x <= item.Right; ++x) EXPECT_EQ(at(x, item.Top), line) << x;
    EXPECT_EQ(at(item.Left - 2, item.Top), paper);
    EXPECT_EQ(at(item.Right + 1, item.Top), paper);
    for (Integer x = 0; x < width; ++x) {
      EXPECT_EQ(at(x, item.Top - 1), paper) << x;
      EXPECT_EQ(at(x, item.Top + 1), paper) << x;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    // And on screen the item's own painting leaves it in place.
    RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
    Run();
    const orv::TSurface shown = orv::headless::CaptureWindow(menu->GetHandle());
    POINT origin{0, 0};
    ClientToScreen(menu->GetHandle(), &origin);
    RECT window{};
    GetWindowRect(menu->GetHandle(), &window);
    const Integer dx = origin.X - window.Left, dy = origin.Y - window.Top;
    for (const Integer x : {item.Left, (item.Left + item.Right) / 2, item.Right - 1})
      EXPECT_EQ(std::uint32_t(orv::PixelToColor(shown.Pixel(dx + x, dy + item.Top))) & 0xFFFFFF, line) << x;
  }
}

// Expanded, the classic look frames the rarely used items as a group: a shadow line over the
// first of them, the menu background beside them and below the last one down to the bottom of
// the menu, with a highlight pixel at that corner.
TEST_F(BarExpandButtonTest, TheClassicLookFramesTheRarelyUsedItemsOfAnExpandedMenu) {
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  Press(VK_DOWN, true);
  menu = Opener()->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(Shown(menu), All);
  const TRect print = menu->GetViewInfoControl(2)->GetItemRect();
  const TRect last = menu->GetViewInfoControl(3)->GetItemRect();
  RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
  Run();
  const orv::TSurface shown = orv::headless::CaptureClient(menu->GetHandle());
  auto at = [&](Integer x, Integer y) { return std::uint32_t(orv::PixelToColor(shown.Pixel(x, y))) & 0xFFFFFF; };
  const std::uint32_t shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
  const std::uint32_t highlight = GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF;
  const std::uint32_t paper = std::uint32_t(ColorToRGB(TColor(GetSysColor(COLOR_BTNFACE)))) & 0xFFFFFF;
  for (const Integer x : {print.Left - 1, (print.Left + print.Right) / 2, print.Right})
    EXPECT_EQ(at(x, print.Top - 1), shadow) << x;
  const Integer height = menu->GetClientHeight();
  ASSERT_LT(last.Bottom, height - 1);
  EXPECT_EQ(at(last.Left - 2, height - 1), highlight);
  for (const Integer y : {last.Top, last.Bottom - 1}) {
    EXPECT_EQ(at(last.Left - 1, y), paper) << y;
    EXPECT_EQ(at(last.Right + 1, y), paper) << y;
  }
  for (Integer y = last.Bottom; y < height - 1; ++y) EXPECT_EQ(at((last.Left + last.Right) / 2, y), paper) << y;
}

// A theme library that opens every class and draws nothing, so that the XP look is in use.
HTHEME RowOpenTheme(HANDLE, const char16_t*) { return HTHEME(1); }
HRESULT RowCloseTheme(HTHEME) { return S_OK; }
BOOL RowThemeActive() { return TRUE; }
HRESULT RowDrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*) { return S_OK; }

// The flat and themed looks draw no line where the rarely used items begin: the row the menu keeps
// there is the menu's background, as the rest of the menu below its items is, not left unpainted.
TEST_F(BarExpandButtonTest, TheFlatLooksPaintTheRowWhereTheRarelyUsedItemsBegin) {
  orv::TThemeLibrary library;
  library.OpenThemeData = RowOpenTheme;
  library.CloseThemeData = RowCloseTheme;
  library.IsThemeActive = RowThemeActive;
  library.DrawThemeBackground = RowDrawThemeBackground;
  struct TUnbind {
    ~TUnbind() { orv::BindThemeLibrary(nullptr); }
  } unbind;
  for (TdxBarManagerStyle style : {bmsFlat, bmsOffice11, bmsXP}) {
    SCOPED_TRACE(int(style));
    orv::BindThemeLibrary(style == bmsXP ? &library : nullptr);
    Manager->SetStyle(bmsEnhanced);
    Manager->SetStyle(style);
    Run();
    if (style == bmsXP) {
      ASSERT_TRUE(dynamic_cast<TdxBarXPPainter*>(Manager->GetPainter()));
    }
    TdxBarSubMenuControl* menu = Open();
    // Out of the keyboard mode the previous look's menu left the bar in, a second click opens.
    if (!menu) menu = Open();
    ASSERT_NE(menu, nullptr);
    Press(VK_DOWN, true);
    menu = Opener()->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(Shown(menu), All);
    ASSERT_TRUE(menu->StartsRecentGroup(menu->GetViewInfoControl(2)));
    const TRect save = menu->GetViewInfoControl(1)->GetItemRect();
    const TRect print = menu->GetViewInfoControl(2)->GetItemRect();
    ASSERT_EQ(print.Top, save.Bottom + 1);
    const orv::TSurface shown = orv::headless::CaptureClient(menu->GetHandle());
    auto at = [&](Integer x, Integer y) { return std::uint32_t(orv::PixelToColor(shown.Pixel(x, y))) & 0xFFFFFF; };
    // Right of the icon column the row shows the menu's colour (white, or the palette's menu
    // colour in the Office 2003 look).
    LOGBRUSH menuBrush{};
    GetObject(Manager->GetPainter()->GetMenuBrush(menu), sizeof(menuBrush), &menuBrush);
    const std::uint32_t background = std::uint32_t(menuBrush.lbColor) & 0xFFFFFF;
    ASSERT_EQ(background, style == bmsFlat  ? std::uint32_t(GetSysColor(COLOR_WINDOW) & 0xFFFFFF)
                          : style == bmsXP  ? std::uint32_t(GetSysColor(COLOR_MENU) & 0xFFFFFF)
                                            : std::uint32_t(ColorToRGB(Office11MenuBackgroundColor)) & 0xFFFFFF);
    for (const Integer x : {print.Left + menu->GetIconAreaSize() + 4, (print.Left + print.Right) / 2, print.Right - 2})
      EXPECT_EQ(at(x, print.Top - 1), background) << x;
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }
}

// Under the detach caption of a tear-off menu nothing frames the top of the menu: a rarely used
// first item gets the shadow line of the rarely used group in a row of its own below the caption,
// and the menu grows by that row, so the last item still fits.
TEST_F(BarExpandButtonTest, UnderTheDetachCaptionARarelyUsedFirstItemGetsTheGroupsShadowLine) {
  Sub->SetDetachable(true);
  Sub->GetItemLinks()->GetItem(2)->SetIndex(0);  // "Print", rarely used, first
  ASSERT_NE(Open(), nullptr);
  Press(VK_DOWN, true);
  TdxBarSubMenuControl* menu = Opener()->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsDetachCaptionVisible());
  ASSERT_EQ(Shown(menu), (std::vector<AnsiString>{"Print", "Open", "Save", "Export"}));
  EXPECT_FALSE(menu->IsDownArrowVisible());
  const TRect print = menu->GetViewInfoControl(0)->GetItemRect();
  ASSERT_GE(print.Top, 1);
  EXPECT_LE(menu->GetViewInfoControl(3)->GetItemRect().Bottom, menu->GetClientHeight());
  RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
  Run();
  const orv::TSurface shown = orv::headless::CaptureClient(menu->GetHandle());
  auto at = [&](Integer x, Integer y) { return std::uint32_t(orv::PixelToColor(shown.Pixel(x, y))) & 0xFFFFFF; };
  const std::uint32_t shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
  for (const Integer x : {print.Left - 1, (print.Left + print.Right) / 2, print.Right})
    EXPECT_EQ(at(x, print.Top - 1), shadow) << x;
}

// On a screen of 8 bits or less a menu that hides items keeps a one-entry palette of its light
// colour for the rarely used items; on a true-colour screen it needs none. Either way those items
// stand on the light colour once the menu is expanded.
TEST_F(BarExpandButtonTest, ALowColourScreenGivesTheMenuAOneEntryLightPalette) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const std::uint32_t light = RGB(std::min(255, GetRValue(face) + 20), std::min(255, GetGValue(face) + 20),
                                  std::min(255, GetBValue(face) + 20));
  for (const int bits : {8, 32}) {
    SCOPED_TRACE(bits);
    orv::SetScreenBitsPerPixel(bits);
    TdxBarSubMenuControl* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetLightPalette() != nullptr, bits == 8);
    Press(VK_DOWN, true);  // Ctrl+Down expands
    menu = Opener()->GetSubMenuControl();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(Shown(menu), All);
    EXPECT_EQ(menu->GetLightPalette() != nullptr, bits == 8);
    // Right end of "Print", clear of its text.
    const TRect print = menu->GetViewInfoControl(2)->GetItemRect();
    const orv::TSurface shown = orv::headless::CaptureWindow(menu->GetHandle());
    POINT origin{0, 0};
    ClientToScreen(menu->GetHandle(), &origin);
    RECT bounds{};
    GetWindowRect(menu->GetHandle(), &bounds);
    const std::uint32_t at = std::uint32_t(orv::PixelToColor(shown.Pixel(
                                 origin.X - bounds.Left + print.Right - 3, origin.Y - bounds.Top + print.Top + 3))) &
                             0xFFFFFF;
    EXPECT_EQ(at, light);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    orv::headless::AdvanceTime(1000);
    Run();
  }
  orv::SetScreenBitsPerPixel(32);
}

// The Office 2003 look draws its palette's double chevron on the button, cold and lit: black
// strokes shaded in the palette's light (upper) and darker (lower) colour, centred; the other
// looks draw a plain black one without shades.
TEST_F(BarExpandButtonTest, AnOffice2003ExpandButtonShowsThePalettesChevron) {
  Manager->SetStyle(bmsOffice11);
  Run();
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsMarkVisible());
  const TRect mark = menu->GetMarkRect();
  // The colours drawn inside the button, and the middle of the chevron's pixels: its black
  // strokes and their shades in the palette's two colours.
  auto look = [&](std::vector<orv::TPixel>& colours, TPoint& middle) {
    const orv::TSurface client = orv::headless::CaptureClient(menu->GetHandle());
    const orv::TPixel upper = orv::ColorToPixel(Office11Color03) & 0xFFFFFF;
    const orv::TPixel lower = orv::ColorToPixel(Office11Color04) & 0xFFFFFF;
    const orv::TPixel stroke = orv::ColorToPixel(clBlack) & 0xFFFFFF;
    Integer count = 0, sumX = 0, sumY = 0;
    for (Integer y = mark.Top; y < mark.Bottom; ++y)
      for (Integer x = mark.Left; x < mark.Right; ++x) {
        const orv::TPixel p = client.Pixel(x, y) & 0xFFFFFF;
        if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
        if (p == upper || p == lower || p == stroke) {
          ++count;
          sumX += x;
          sumY += y;
        }
      }
    middle = count ? TPoint{sumX / count, sumY / count} : TPoint{-1, -1};
  };
  for (const bool hot : {false, true}) {
    SCOPED_TRACE(hot ? "lit" : "cold");
    if (hot) {
      orv::headless::MouseMove(ScreenCentre(menu, mark).X, ScreenCentre(menu, mark).Y);
      Run();
      ASSERT_EQ(menu->GetMarkState(), 1);
    }
    std::vector<orv::TPixel> colours;
    TPoint middle;
    look(colours, middle);
    auto has = [&](TColor c) {
      return std::find(colours.begin(), colours.end(), orv::ColorToPixel(c) & 0xFFFFFF) != colours.end();
    };
    EXPECT_TRUE(has(Office11Color03));
    EXPECT_TRUE(has(Office11Color04));
    EXPECT_TRUE(has(clBlack)) << "the strokes show dark on the light menu and on the lit button";
    EXPECT_TRUE(middle.X > mark.Left && middle.X < mark.Right);
    EXPECT_LE(std::abs(middle.Y - (mark.Top + mark.Bottom) / 2), 1);
    EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(menu->GetHandle()),
                               hot ? "menu-expand-office11-hot.png" : "menu-expand-office11.png"));
  }
}

// While the bars are customized every item of a menu is there to be moved: none is hidden as
// rarely used, and no expand button stands at the bottom.
TEST_F(BarExpandButtonTest, WhileCustomizingAMenuShowsItsRarelyUsedItemsToo) {
  Manager->SetCustomizingMode(true);
  Run();
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), (std::vector<AnsiString>{"Open", "Save", "Print", "Export"}));
  Manager->SetCustomizingMode(false);
  Run();
}
// A popup menu expanded with Ctrl+Down closes up and pops up again: its program hears each
// popup with its close-up, where the second popup came without a close-up between.
TEST_F(BarExpandButtonTest, AnExpandedPopupMenuClosesUpBeforeItPopsUpAgain) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  popup->SetUseRecentItems(true);
  for (const char* caption : {"Open", "Save", "Print", "Export"}) {
    TdxBarItemLink* link = popup->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), caption));
    link->SetMostRecentlyUsed(AnsiString(caption) != "Print" && AnsiString(caption) != "Export");
  }
  struct TLog : TObject {
    std::vector<std::string> Events;
    TdxBarPopupMenu* Menu = nullptr;
    void Popup(TObject*) { Events.push_back(Menu->IsShown() ? "popup, shown" : "popup"); }
    void CloseUp(TObject*) { Events.push_back(Menu->IsShown() ? "close-up, shown" : "close-up"); }
  } log;
  log.Menu = popup;
  popup->SetOnPopup(TNotifyEvent(&log, &TLog::Popup));
  popup->SetOnCloseUp(TNotifyEvent(&log, &TLog::CloseUp));
  popup->PopupEx(200, 200, 0, 0, true, nullptr, false, nullptr);
  Run();
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(Shown(menu), Recent);
  Press(VK_DOWN, true);
  menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), All);
  EXPECT_TRUE(popup->IsShown());
  EXPECT_EQ(log.Events, (std::vector<std::string>{"popup, shown", "close-up", "popup, shown"}));
  Press(VK_ESCAPE);
  EXPECT_FALSE(popup->IsShown());
  EXPECT_EQ(log.Events, (std::vector<std::string>{"popup, shown", "close-up", "popup, shown", "close-up"}));
}

// A button's drop-down menu expanded with Ctrl+Down is still that button's open menu: the button
// stays dropped down while it shows every item, lets go of it when Escape closes the menu, and
// its arrow opens the menu again.
TEST_F(BarExpandButtonTest, AnExpandedDropDownMenuStaysTheOpenMenuOfItsButton) {
  auto* popup = new TdxBarPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  popup->SetUseRecentItems(true);
  for (const char* caption : {"Open", "Save", "Print", "Export"}) {
    TdxBarItemLink* link = popup->GetItemLinks()->AddItem(NewTestButton(Manager, Form.get(), caption));
    link->SetMostRecentlyUsed(AnsiString(caption) != "Print" && AnsiString(caption) != "Export");
  }
  auto* split = NewTestButton(Manager, Form.get(), "Send");
  split->SetButtonStyle(bsDropDown);
  split->SetDropDownMenu(popup);
  TdxBarItemLink* splitLink = Bar->GetLinks()->AddItem(split);
  Run();
  auto* control = dynamic_cast<TdxBarButtonControl*>(splitLink->GetControl());
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(control->GetPartCount(), 2);
  const TRect arrow = control->GetPartRect(1);
  POINT p{(arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2};
  ClientToScreen(Bar->GetControl()->GetHandle(), &p);
  const auto clickArrow = [&] {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
  };
  clickArrow();
  ASSERT_TRUE(popup->IsShown());
  ASSERT_TRUE(control->IsDroppedDown());
  ASSERT_EQ(Shown(popup->GetSubMenuControl()), Recent);

  Press(VK_DOWN, true);
  TdxBarSubMenuControl* menu = popup->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Shown(menu), All);
  EXPECT_TRUE(popup->IsShown());
  EXPECT_TRUE(control->IsDroppedDown());

  Press(VK_ESCAPE);
  EXPECT_FALSE(popup->IsShown());
  EXPECT_FALSE(control->IsDroppedDown());

  clickArrow();
  EXPECT_TRUE(popup->IsShown());
  EXPECT_TRUE(control->IsDroppedDown());
  Press(VK_ESCAPE);
  EXPECT_FALSE(popup->IsShown());
}

// A rarely used item of an expanded flat menu frames its glyph in the icon column's brush, also
// over a background picture: the cell's outer ring is never the picture.
TEST_F(BarExpandButtonTest, ARarelyUsedFlatMenuItemFramesItsGlyphInTheIconColumnsBrush) {
  TBitmap* picture = Manager->GetBackgrounds()->GetSubMenu();
  picture->SetSize(8, 8);
  picture->GetCanvas()->GetBrush()->SetColor(clLime);
  picture->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  auto* print = dynamic_cast<TdxBarButton*>(Sub->GetItemLinks()->GetItem(2)->GetItem());
  ASSERT_NE(print, nullptr);
  orv::test::Owned<TBitmap> glyph(new TBitmap);
  glyph->SetSize(16, 16);
  glyph->GetCanvas()->GetBrush()->SetColor(clRed);
  glyph->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
  print->SetGlyph(glyph.get());
  Manager->SetStyle(bmsFlat);
  Run();
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsMarkVisible());
  const TPoint mark = ScreenCentre(menu, menu->GetMarkRect());
  orv::headless::Click(mark.X, mark.Y);
  Run();
  menu = Opener()->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(Shown(menu), All);
  TdxBarItemControl* control = menu->GetViewInfoControl(2);
  ASSERT_TRUE(menu->IsNonRecent(control));
  orv::headless::MouseMove(0, 0);
  Run();
  // The glyph's cell in the icon column, in screen coordinates.
  TRect cell;
  Manager->GetPainter()->CalcMenuIconRect(control->GetItemRect(), menu->GetIconAreaSize(), cell);
  const TPoint origin = ScreenCentre(menu, TRect{cell.Left, cell.Top, cell.Left, cell.Top});
  cell = TRect{origin.X, origin.Y, origin.X + cell.Width(), origin.Y + cell.Height()};
  ASSERT_GT(cell.Width(), 2);
  LOGBRUSH column{};
  GetObject(Manager->GetFlatBrush(1), sizeof(column), &column);
  const std::uint32_t brush = std::uint32_t(column.lbColor) & 0xFFFFFF;
  const orv::TSurface screen = orv::headless::CaptureScreen();
  auto at = [&](Integer x, Integer y) { return orv::PixelToColor(screen.Pixel(x, y)) & 0xFFFFFF; };
  for (Integer x = cell.Left; x < cell.Right; ++x) {
    EXPECT_EQ(at(x, cell.Top), brush) << x;
    EXPECT_EQ(at(x, cell.Bottom - 1), brush) << x;
  }
  for (Integer y = cell.Top; y < cell.Bottom; ++y) {
    EXPECT_EQ(at(cell.Left, y), brush) << y;
    EXPECT_EQ(at(cell.Right - 1, y), brush) << y;
  }
  // Outside the frame the icon column shows the picture.
  EXPECT_EQ(at(cell.Left - 1, (cell.Top + cell.Bottom) / 2), std::uint32_t(ColorToRGB(clLime)));
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
}

// Over a menu picture a rarely used item stands on the menu's light ground as a whole: the
// drop-down part of a split button too, not the picture.
TEST_F(BarExpandButtonTest, ARarelyUsedSplitButtonsDropDownPartStandsOnTheLightGroundOverAMenuPicture) {
  auto* print = dynamic_cast<TdxBarButton*>(Sub->GetItemLinks()->GetItem(2)->GetItem());
  ASSERT_NE(print, nullptr);
  auto* drop = new TdxBarPopupMenu(Form.get());
  drop->SetBarManager(Manager);
  drop->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Draft"));
  print->SetButtonStyle(bsDropDown);
  print->SetDropDownMenu(drop);
  orv::test::Owned<TBitmap> picture(new TBitmap);
  picture->SetSize(8, 8);
  picture->GetCanvas()->GetBrush()->SetColor(clLime);
  picture->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  Manager->GetBackgrounds()->GetSubMenu()->Assign(picture.get());
  Run();
  TdxBarSubMenuControl* menu = Open();
  ASSERT_NE(menu, nullptr);
  Press(VK_DOWN, true);
  menu = Opener()->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(Shown(menu), All);
  const TRect open = menu->GetViewInfoControl(0)->GetItemRect();
  const TRect split = menu->GetViewInfoControl(2)->GetItemRect();
  RedrawWindow(menu->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
  Run();
  const orv::TSurface shown = orv::headless::CaptureClient(menu->GetHandle());
  auto lime = [&](const TRect& r) {
    Integer count = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        if ((std::uint32_t(orv::PixelToColor(shown.Pixel(x, y))) & 0xFFFFFF) == 0x00FF00) ++count;
    return count;
  };
  ASSERT_GT(lime(open), 0) << "a recent item stands on the picture";
  EXPECT_EQ(lime(split), 0);
}
