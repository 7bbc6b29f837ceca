// What button-like controls answer their painter: the arrow part's width on toolbars and in
// menus, the button group of their link, the flat or selected look of their caption, a large
// button's upright picture on a vertical toolbar, the width a menu item measures, and the notice
// a window gets when a button of it opens its drop-down menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

// A menu window that notes every control it is told of.
class TNotingSubMenuControl : public TdxBarSubMenuControl {
  ORV_CLASS(TNotingSubMenuControl, TdxBarSubMenuControl)
 public:
  using TdxBarSubMenuControl::TdxBarSubMenuControl;
  void SelectionChanged(TdxBarItemControl* control) override { Noted.push_back(control); }
  std::vector<TdxBarItemControl*> Noted;
};
class TNotingPopupMenu : public TdxBarPopupMenu {
  ORV_CLASS(TNotingPopupMenu, TdxBarPopupMenu)
 public:
  using TdxBarPopupMenu::TdxBarPopupMenu;
  TdxBarSubMenuControl* CreateBarControl() override { return new TNotingSubMenuControl(GetBarManager()); }
};

// An image of one colour, `width` x `height`, on a transparent fuchsia ground.
void AddSolidImage(TCustomImageList* images, Integer width, Integer height, TColor color) {
  orv::test::Owned<TBitmap> picture(new TBitmap);
  picture->SetSize(width, height);
  picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
  picture->GetCanvas()->FillRect(Rect(0, 0, width, height));
  picture->GetCanvas()->GetBrush()->SetColor(color);
  picture->GetCanvas()->FillRect(Rect(2, 2, width - 2, height - 2));
  images->AddMasked(picture.get(), clFuchsia);
}

class ButtonLikeControlTest : public BarFormTest {
 protected:
  ButtonLikeControlTest() : BarFormTest({100, 100, 320, 220}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsStandard);
  }

  TdxBarButton* NewButton(const AnsiString& caption) { return NewTestButton(Manager, Form.get(), caption); }
  TdxBarPopupMenu* NewMenu(TdxBarPopupMenu* menu = nullptr) {
    if (!menu) menu = new TdxBarPopupMenu(Form.get());
    menu->SetBarManager(Manager);
    menu->GetLinks()->AddItem(NewButton("Entry"));
    return menu;
  }
  // A drop-down button with a menu of one entry.
  template <class T = TdxBarButton>
  T* NewSplitButton(const AnsiString& caption) {
    auto* button = new T(Form.get());
    button->SetParentComponent(Manager);
    button->SetCaption(caption);
    button->SetButtonStyle(bsDropDown);
    button->SetDropDownMenu(NewMenu());
    return button;
  }
  // A toolbar at the top holding "File", a sub item whose menu holds `items`, and then `more`;
  // the menu is open.
  TdxBarSubMenuControl* OpenFileMenu(const std::vector<TdxBarItem*>& items, const std::vector<TdxBarItem*>& more = {}) {
    Toolbar = AddTestToolbar(Manager, Form.get(), "Bar", dsTop, 0);
    File = new TdxBarSubItem(Form.get());
    File->SetParentComponent(Manager);
    File->SetCaption("File");
    Toolbar->GetLinks()->AddItem(File);
    for (TdxBarItem* item : more) Toolbar->GetLinks()->AddItem(item);
    for (TdxBarItem* item : items) File->GetItemLinks()->AddItem(item);
    Show();
    return ClickFile();
  }
  // Clicks "File" on the toolbar; returns its menu when that is open.
  TdxBarSubMenuControl* ClickFile() {
    TdxBarItemControl* file = Toolbar->GetLinks()->GetItem(0)->GetControl();
    const TRect r = file->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(Toolbar->GetControl()->GetHandle(), &p);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown();
    orv::headless::MouseUp();
    Run();
    return dynamic_cast<TdxBarSubMenuControl*>(File->GetItemLinks()->GetBarControl());
  }
  TdxBarButtonLikeControl* ControlIn(TdxBarItemLinks* links, Integer index) const {
    return dynamic_cast<TdxBarButtonLikeControl*>(links->GetItem(index)->GetControl());
  }

  TdxBar* Toolbar = nullptr;
  TdxBarSubItem* File = nullptr;
};

}  // namespace

// On a toolbar the arrow part is the manager's button arrow width (a large button's own on
// toolbars); in a menu every drop-down button takes the menu's arrow column instead, and its
// arrow part is that wide and drawn there.
TEST_F(ButtonLikeControlTest, ArrowPartsAreTheManagersOnToolbarsAndTheMenusArrowColumnInMenus) {
  auto* large = new TCustomImageList(Form.get(), 32, 32);
  AddSolidImage(large, 32, 32, clBlue);
  Manager->SetLargeImages(large);
  Manager->SetLargeButtonArrowWidth(15);
  auto* plainInMenu = NewSplitButton("Open");
  auto* largeInMenu = NewSplitButton<TdxBarLargeButton>("Print");
  auto* plainOnBar = NewSplitButton("Save");
  auto* largeOnBar = NewSplitButton<TdxBarLargeButton>("Send");
  largeOnBar->SetLargeImageIndex(0);
  TdxBarSubMenuControl* menu = OpenFileMenu({plainInMenu, largeInMenu}, {plainOnBar, largeOnBar});
  ASSERT_NE(menu, nullptr);

  // The menu's arrow column follows its text height (three quarters of it, plus one).
  const Integer column = menu->GetTextSize() / 4 * 3 + 1;
  ASSERT_EQ(menu->GetMenuArrowWidth(), column);
  ASSERT_NE(column, 11);
  ASSERT_NE(column, 15);
  struct TCase {
    const char* Name;
    TdxBarItemLinks* Links;
    Integer Index;
    Integer Arrow;
  } cases[] = {
      {"button on a toolbar", Toolbar->GetLinks(), 1, 11},
      {"large button on a toolbar", Toolbar->GetLinks(), 2, 15},
      {"button in a menu", File->GetItemLinks(), 0, column},
      {"large button in a menu", File->GetItemLinks(), 1, column},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBarButtonLikeControl* control = ControlIn(c.Links, c.Index);
    ASSERT_NE(control, nullptr);
    control->CalcDrawParams(true);
    EXPECT_EQ(control->GetArrowWidth(), c.Arrow);
    EXPECT_EQ(control->GetButtonDrawParams()->ArrowSize.cx, c.Arrow);
    control->CalculateParts();
    ASSERT_EQ(control->GetPartCount(), 2);
    EXPECT_EQ(control->GetPartRect(1).Width(), c.Arrow);
    EXPECT_EQ(control->GetPartRect(1).Right, control->GetItemRect().Right);
  }

  // In the menu the arrow (button text colour) lies inside the arrow part, centred in it.
  TdxBarButtonLikeControl* open = ControlIn(File->GetItemLinks(), 0);
  const TRect part = open->GetPartRect(1);
  const orv::TSurface surface = orv::headless::CaptureClient(menu->GetHandle());
  const std::uint32_t text = std::uint32_t(ColorToRGB(clBtnText));
  Integer left = 10000, right = -1;
  for (Integer y = part.Top; y < part.Bottom; ++y)
    for (Integer x = part.Left - 6; x < part.Right; ++x)
      if (orv::PixelToColor(surface.Pixel(x, y)) == text) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "no arrow drawn";
  EXPECT_GE(left, part.Left);
  EXPECT_LE(std::abs((left + right + 1) - (part.Left + part.Right)), 1);
}

// A large menu item that shows its description: the description in two lines at the bottom of
// the item, the second line taking the rest of the text, and the caption above them.
TEST_F(ButtonLikeControlTest, ALargeMenuItemShowsItsDescriptionInTwoLinesUnderItsCaption) {
  auto* print = NewButton("Print");
  // Every word capitalised, so that each line's ink starts at the same height in its line.
  print->SetDescription("Sends The Chart To The Printer With Every Page, Its Legend And The Notes");
  auto* exit = NewButton("Exit");
  ASSERT_NE(OpenFileMenu({print, exit}), nullptr);
  ClickFile();
  ASSERT_EQ(File->GetItemLinks()->GetBarControl(), nullptr);
  File->GetItemLinks()->GetItemOptions()->SetSize(misLarge);
  File->GetItemLinks()->GetItemOptions()->SetShowDescriptions(true);
  orv::headless::AdvanceTime(1000);
  TdxBarSubMenuControl* menu = ClickFile();
  ASSERT_NE(menu, nullptr);
  // The rows of the item with ink of the text colour, in runs: the caption and two lines.
  const orv::TSurface surface = orv::headless::CaptureClient(menu->GetHandle());
  const std::uint32_t text = std::uint32_t(ColorToRGB(clBtnText));
  auto inkIn = [&](const TRect& r, Integer& count) {
    std::vector<std::pair<Integer, Integer>> runs;
    count = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      Integer row = 0;
      for (Integer x = r.Left + menu->GetIconAreaSize(); x < r.Right; ++x)
        if (orv::PixelToColor(surface.Pixel(x, y)) == text) ++row;
      count += row;
      if (row == 0) continue;
      if (!runs.empty() && runs.back().second == y - 1)
        runs.back().second = y;
      else
        runs.push_back({y, y});
    }
    return runs;
  };
  Integer printInk = 0, exitInk = 0;
  const TRect printRect = File->GetItemLinks()->GetItem(0)->GetItemRect();
  const auto runs = inkIn(printRect, printInk);
  ASSERT_EQ(runs.size(), 3u);
  // The two lines lie one under the other in the lower part of the item.
  EXPECT_GT(runs[1].first, (printRect.Top + printRect.Bottom) / 2 - (runs[1].second - runs[1].first));
  EXPECT_LT(runs[2].second, printRect.Bottom);
  // The caption is bold: more ink to a letter than the plain caption of the item without a
  // description.
  Integer captionInk = 0;
  inkIn(TRect{printRect.Left, runs[0].first, printRect.Right, runs[0].second + 1}, captionInk);
  const auto exitRuns = inkIn(File->GetItemLinks()->GetItem(1)->GetItemRect(), exitInk);
  ASSERT_EQ(exitRuns.size(), 1u);
  EXPECT_GT(captionInk / 5, exitInk / 4 * 3 / 2);
}

// A line break in a description ends its first line: the second line shows the text after the
// break from its start, as an item whose description begins there shows its first line.
TEST_F(ButtonLikeControlTest, ALineBreakInADescriptionStartsItsSecondLine) {
  const AnsiString words = "Sends The Chart To The Printer With Every Page, Its Legend And The Notes";
  auto* broken = NewButton("Print");
  broken->SetDescription("Print\r\n" + words);
  auto* plain = NewButton("Send");
  plain->SetDescription(words);
  ASSERT_NE(OpenFileMenu({broken, plain}), nullptr);
  ClickFile();
  File->GetItemLinks()->GetItemOptions()->SetSize(misLarge);
  File->GetItemLinks()->GetItemOptions()->SetShowDescriptions(true);
  orv::headless::AdvanceTime(1000);
  TdxBarSubMenuControl* menu = ClickFile();
  ASSERT_NE(menu, nullptr);
  const orv::TSurface surface = orv::headless::CaptureClient(menu->GetHandle());
  const std::uint32_t text = std::uint32_t(ColorToRGB(clBtnText));
  const Integer left = File->GetItemLinks()->GetItem(0)->GetItemRect().Left + menu->GetIconAreaSize();
  auto ink = [&](Integer x, Integer y) { return orv::PixelToColor(surface.Pixel(x, y)) == text; };
  // Rows of an item with ink of the text colour, in runs: the caption, then the lines.
  auto runsIn = [&](const TRect& r) {
    std::vector<std::pair<Integer, Integer>> runs;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      bool any = false;
      for (Integer x = left; x < r.Right && !any; ++x) any = ink(x, y);
      if (!any) continue;
      if (!runs.empty() && runs.back().second == y - 1)
        runs.back().second = y;
      else
        runs.push_back({y, y});
    }
    return runs;
  };
  const TRect brokenRect = File->GetItemLinks()->GetItem(0)->GetItemRect();
  const TRect plainRect = File->GetItemLinks()->GetItem(1)->GetItemRect();
  const auto brokenRuns = runsIn(brokenRect), plainRuns = runsIn(plainRect);
  ASSERT_EQ(brokenRuns.size(), 3u);
  ASSERT_EQ(plainRuns.size(), 3u);
  // The plain item's first line ends where its words stop fitting; up to there the broken item's
  // second line holds the same words, pixel for pixel.
  const auto line = plainRuns[1], second = brokenRuns[2];
  ASSERT_EQ(second.second - second.first, line.second - line.first);
  Integer right = left;
  for (Integer y = line.first; y <= line.second; ++y)
    for (Integer x = left; x < plainRect.Right; ++x)
      if (ink(x, y)) right = std::max(right, x + 1);
  Integer differing = 0;
  for (Integer y = 0; y <= line.second - line.first; ++y)
    for (Integer x = left; x < right; ++x) differing += ink(x, line.first + y) != ink(x, second.first + y);
  EXPECT_EQ(differing, 0);
}

// A description of three lines, each ended by a line break: the first line, then the whole rest
// on the second line, so that the item shows its caption and two lines and nothing of the text
// falls below them into the next item.
TEST_F(ButtonLikeControlTest, ADescriptionOfThreeBrokenLinesShowsTwoLinesInItsItem) {
  auto* print = NewButton("Print");
  print->SetDescription("Sends The Chart\r\nTo The Printer\r\nWith Its Notes");
  auto* exit = NewButton("Exit");
  ASSERT_NE(OpenFileMenu({print, exit}), nullptr);
  ClickFile();
  File->GetItemLinks()->GetItemOptions()->SetSize(misLarge);
  File->GetItemLinks()->GetItemOptions()->SetShowDescriptions(true);
  orv::headless::AdvanceTime(1000);
  TdxBarSubMenuControl* menu = ClickFile();
  ASSERT_NE(menu, nullptr);
  const orv::TSurface surface = orv::headless::CaptureClient(menu->GetHandle());
  const std::uint32_t text = std::uint32_t(ColorToRGB(clBtnText));
  // Rows with ink of the text colour right of the icon column, in runs.
  auto runsIn = [&](const TRect& r) {
    std::vector<std::pair<Integer, Integer>> runs;
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      bool any = false;
      for (Integer x = r.Left + menu->GetIconAreaSize(); x < r.Right && !any; ++x)
        any = orv::PixelToColor(surface.Pixel(x, y)) == text;
      if (!any) continue;
      if (!runs.empty() && runs.back().second == y - 1)
        runs.back().second = y;
      else
        runs.push_back({y, y});
    }
    return runs;
  };
  const TRect printRect = File->GetItemLinks()->GetItem(0)->GetItemRect();
  const TRect exitRect = File->GetItemLinks()->GetItem(1)->GetItemRect();
  EXPECT_EQ(runsIn(printRect).size(), 3u) << "the caption and two description lines";
  EXPECT_EQ(runsIn(exitRect).size(), 1u) << "only the next item's own caption";
}

// A button that opens its drop-down menu tells its window; a button whose menu cannot open tells
// nothing.
TEST_F(ButtonLikeControlTest, OpeningADropDownTellsTheWindowOfTheButton) {
  auto* popup = new TNotingPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  auto* split = NewSplitButton("Open");
  auto* empty = NewSplitButton("Empty");
  empty->SetDropDownMenu(nullptr);
  popup->GetLinks()->AddItem(split);
  popup->GetLinks()->AddItem(empty);
  Show();
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  auto* window = dynamic_cast<TNotingSubMenuControl*>(popup->GetSubMenuControl());
  ASSERT_NE(window, nullptr);
  auto* emptyControl = dynamic_cast<TdxBarButtonControl*>(ControlIn(popup->GetLinks(), 1));
  ASSERT_NE(emptyControl, nullptr);
  window->SetSelectedItemControl(emptyControl);
  window->Noted.clear();
  emptyControl->DropDown(false);
  EXPECT_TRUE(window->Noted.empty());

  auto* control = dynamic_cast<TdxBarButtonControl*>(ControlIn(popup->GetLinks(), 0));
  ASSERT_NE(control, nullptr);
  window->SetSelectedItemControl(control);
  window->Noted.clear();
  control->DropDown(false);
  ASSERT_TRUE(split->GetDropDownMenu()->IsShown());
  EXPECT_TRUE(control->IsDroppedDown());
  EXPECT_EQ(window->Noted, (std::vector<TdxBarItemControl*>{control}));
  control->CloseDropDown(true);
  Run();
}

// A button-like control draws with its link's place in a button group; other controls are in no
// group whatever their link says.
TEST_F(ButtonLikeControlTest, ButtonLikeControlsDrawWithTheirLinksButtonGroup) {
  auto* bar = AddTestToolbar(Manager, Form.get(), "Bar", dsTop, 2);
  auto* sub = new TdxBarSubItem(Form.get());
  sub->SetParentComponent(Manager);
  sub->SetCaption("Sub");
  bar->GetLinks()->AddItem(sub);
  auto* label = new TdxBarLabel(Form.get());
  label->SetParentComponent(Manager);
  label->SetCaption("Label");
  bar->GetLinks()->AddItem(label);
  Show();
  const TdxBarButtonGroupPosition positions[] = {bgpStart, bgpMember, bgpMember, bgpStart};
  for (Integer i = 0; i < 4; ++i) bar->GetLinks()->GetItem(i)->SetButtonGroup(positions[i]);
  Run();
  for (Integer i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TdxBarButtonLikeControl* control = ControlIn(bar->GetLinks(), i);
    ASSERT_NE(control, nullptr);
    control->CalcDrawParams(true);
    EXPECT_EQ(control->GetButtonDrawParams()->ButtonGroupPosition, positions[i]);
  }
  TdxBarItemControl* labelControl = bar->GetLinks()->GetItem(3)->GetControl();
  ASSERT_NE(labelControl, nullptr);
  EXPECT_EQ(labelControl->GetViewInfo()->GetButtonGroupPosition(), bgpNone);

  // Leaving the group shows on the next full computation.
  bar->GetLinks()->GetItem(0)->SetButtonGroup(bgpNone);
  TdxBarButtonLikeControl* first = ControlIn(bar->GetLinks(), 0);
  first->CalcDrawParams(true);
  EXPECT_EQ(first->GetButtonDrawParams()->ButtonGroupPosition, bgpNone);
}

// In a flat look a button's caption that is not drawn selected is drawn flat: disabled, it is
// one grey; the standard look keeps the embossed disabled caption. A pressed button's caption is
// selected, not flat.
TEST_F(ButtonLikeControlTest, AButtonsCaptionIsFlatUnlessSelected) {
  auto* bar = AddTestToolbar(Manager, Form.get(), "Bar", dsTop, 2);
  TdxBarItem* disabled = bar->GetLinks()->GetItem(1)->GetItem();
  disabled->SetEnabled(false);
  Show();
  // The embossed caption: the shadow colour over the highlight colour one pixel lower right.
  const std::uint32_t gray = std::uint32_t(ColorToRGB(clGrayText));
  const std::uint32_t highlight = std::uint32_t(ColorToRGB(clBtnHighlight));
  struct TCase {
    TdxBarManagerStyle Style;
    bool Flat;
  } cases[] = {{bmsStandard, false}, {bmsFlat, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Manager->SetStyle(c.Style);
    Run();
    auto* control = dynamic_cast<TdxBarButtonControl*>(bar->GetLinks()->GetItem(1)->GetControl());
    ASSERT_NE(control, nullptr);
    control->CalcDrawParams(true);
    EXPECT_FALSE(control->IsCaptionSelected());
    EXPECT_TRUE(control->IsCaptionFlat());
    EXPECT_TRUE(control->GetButtonDrawParams()->CaptionFlat);
    // The caption's pixels.
    const orv::TSurface surface = orv::headless::CaptureClient(bar->GetControl()->GetHandle());
    const TRect r = control->GetItemRect();
    Integer grays = 0, highlights = 0;
    for (Integer y = r.Top + 1; y < r.Bottom - 1; ++y)
      for (Integer x = r.Left + 1; x < r.Right - 1; ++x) {
        const std::uint32_t pixel = orv::PixelToColor(surface.Pixel(x, y));
        if (pixel == gray) ++grays;
        if (pixel == highlight) ++highlights;
      }
    EXPECT_GT(grays, 0);
    if (c.Flat)
      EXPECT_EQ(highlights, 0);
    else
      EXPECT_GT(highlights, 0);
  }

  // Pressed in the flat look: the caption is selected, so not flat.
  TdxBarItem* first = bar->GetLinks()->GetItem(0)->GetItem();
  auto* control = dynamic_cast<TdxBarButtonControl*>(bar->GetLinks()->GetItem(0)->GetControl());
  const TRect r = control->GetItemRect();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(bar->GetControl()->GetHandle(), &p);
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown();
  Run();
  EXPECT_TRUE(control->IsCaptionSelected());
  EXPECT_FALSE(control->IsCaptionFlat());
  orv::headless::MouseUp();
  Run();
  (void)first;
}

// On a vertical toolbar that turns its captions, a large button turns with them only when it
// shows its caption: without caption its picture stays upright and it keeps its upright size.
TEST_F(ButtonLikeControlTest, ALargeButtonWithoutCaptionStaysUprightOnAVerticalToolbar) {
  auto* large = new TCustomImageList(Form.get(), 32, 24);
  AddSolidImage(large, 32, 24, clBlue);
  Manager->SetLargeImages(large);
  Manager->BeginUpdate();
  TdxBar* bar = Manager->AddToolbar(false);
  bar->SetCaption("Side");
  bar->SetRotateWhenVertical(true);
  auto* icon = new TdxBarLargeButton(Form.get());
  icon->SetParentComponent(Manager);
  icon->SetCaption("Icon");
  icon->SetLargeImageIndex(0);
  icon->SetShowCaption(false);
  icon->SetAutoGrayScale(false);
  auto* titled = new TdxBarLargeButton(Form.get());
  titled->SetParentComponent(Manager);
  titled->SetCaption("Titled");
  titled->SetLargeImageIndex(0);
  titled->SetAutoGrayScale(false);
  bar->GetLinks()->AddItem(icon);
  bar->GetLinks()->AddItem(titled);
  bar->SetOneOnRow(true);
  bar->SetDockingStyle(dsLeft);
  Manager->EndUpdate();
  Show();
  auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsTextRotated());
  TdxBarItemControl* iconControl = bar->GetLinks()->GetItem(0)->GetControl();
  TdxBarItemControl* titledControl = bar->GetLinks()->GetItem(1)->GetControl();
  EXPECT_FALSE(iconControl->IsTextRotated());
  EXPECT_TRUE(titledControl->IsTextRotated());
  // Upright: 10 wider and 6 taller than its 32 x 24 picture.
  EXPECT_EQ(iconControl->CalcWidth(), 42);
  EXPECT_EQ(iconControl->CalcHeight(), 30);
  EXPECT_EQ(iconControl->GetItemRect().Height(), 30);
  EXPECT_EQ(titledControl->GetItemRect().Height(), titledControl->CalcHeight());

  // The upright picture lies centred in its rectangle: blue 2 pixels inside its 32 x 24 bounds.
  const orv::TSurface surface = orv::headless::CaptureClient(window->GetHandle());
  const TRect r = iconControl->GetItemRect();
  const Integer cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  const std::uint32_t blue = std::uint32_t(ColorToRGB(clBlue));
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(cx, cy)), blue);
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(cx - 13, cy)), blue);
  EXPECT_EQ(orv::PixelToColor(surface.Pixel(cx, cy - 9)), blue);
  EXPECT_NE(orv::PixelToColor(surface.Pixel(cx, cy - 11)), blue);
}

namespace {

// The runs of columns of a row that hold dark (text) pixels, as [first, last] pairs.
std::vector<std::pair<Integer, Integer>> DarkColumnRuns(const orv::TSurface& surface, const TRect& row) {
  std::vector<std::pair<Integer, Integer>> runs;
  for (Integer x = row.Left; x < row.Right; ++x) {
    Boolean dark = false;
    for (Integer y = row.Top; y < row.Bottom && !dark; ++y) {
      const std::uint32_t c = orv::PixelToColor(surface.Pixel(x, y));
      dark = (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80;
    }
    if (!dark) continue;
    if (!runs.empty() && runs.back().second == x - 1)
      runs.back().second = x;
    else
      runs.push_back({x, x});
  }
  return runs;
}

}  // namespace

// A menu as wide as its widest item keeps that item's shortcut clear of its caption (the entry
// holds the shortcut after a gap of the text size less 6, and the shortcut ends the arrow column
// before the right edge), and a sub item's arrow apart from its caption, in the standard, flat
// and Office 2003 looks.
TEST_F(ButtonLikeControlTest, TheWidestMenuItemKeepsItsShortCutAndArrowClearOfTheCaption) {
  auto* copy = NewButton("Clipboardcopy");
  copy->SetShortCut(ShortCut('C', false, true, false));
  auto* results = new TdxBarSubItem(Form.get());
  results->SetParentComponent(Manager);
  results->SetCaption("Searchresults");
  results->GetItemLinks()->AddItem(NewButton("Inner"));
  Toolbar = AddTestToolbar(Manager, Form.get(), "Bar", dsTop, 0);
  File = new TdxBarSubItem(Form.get());
  File->SetParentComponent(Manager);
  File->SetCaption("File");
  Toolbar->GetLinks()->AddItem(File);
  Show();
  struct TCase {
    const char* Name;
    TdxBarManagerStyle Style;
    TdxBarItem* Item;
  } cases[] = {{"standard, shortcut", bmsStandard, copy},
               {"standard, arrow", bmsStandard, results},
               {"flat, shortcut", bmsFlat, copy},
               {"flat, arrow", bmsFlat, results},
               {"office 2003, shortcut", bmsOffice11, copy},
               {"office 2003, arrow", bmsOffice11, results}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Manager->SetStyle(c.Style);
    File->GetItemLinks()->Clear();
    File->GetItemLinks()->AddItem(c.Item);
    Run();
    TdxBarSubMenuControl* menu = ClickFile();
    ASSERT_NE(menu, nullptr);
    TdxBarItemControl* control = File->GetItemLinks()->GetItem(0)->GetControl();
    const TRect item = control->GetItemRect();
    const TRect text{item.Left + menu->GetIconAreaSize(), item.Top, item.Right, item.Bottom};
    const std::vector<std::pair<Integer, Integer>> runs =
        DarkColumnRuns(orv::headless::CaptureClient(menu->GetHandle()), text);
    ASSERT_GE(runs.size(), 2u);
    // The captions are single words: the widest blank between two runs is the one between the
    // caption and the shortcut; the arrow is the last run.
    Integer gap = 0;
    for (size_t i = 1; i < runs.size(); ++i) gap = std::max(gap, runs[i].first - runs[i - 1].second - 1);
    if (c.Item == copy)
      EXPECT_GE(gap, 1);
    else
      EXPECT_GE(runs.back().first - runs[runs.size() - 2].second - 1, 3);
    orv::headless::Click(110, 310);
    Run();
    ASSERT_EQ(File->GetItemLinks()->GetBarControl(), nullptr);
  }
}

// With large items showing descriptions, an item whose description is wider than its caption
// measures the description instead.
TEST_F(ButtonLikeControlTest, ALargeMenuItemMeasuresItsDescriptionWhenWider) {
  auto* print = NewButton("Print");
  TdxBarSubMenuControl* menu = OpenFileMenu({print});
  ASSERT_NE(menu, nullptr);
  TdxBarItemControl* control = File->GetItemLinks()->GetItem(0)->GetControl();
  TcxCanvas* canvas = menu->GetBarControlCanvas();
  File->GetItemLinks()->GetItemOptions()->SetSize(misLarge);
  File->GetItemLinks()->GetItemOptions()->SetShowDescriptions(true);
  control->ResetCachedValues();
  const Integer plain = control->CalcWidth();
  const AnsiString description = "Sends the document to the printer";
  print->SetDescription(description);
  EXPECT_EQ(control->CalcWidth(), plain - canvas->TextWidth("Print") + canvas->TextWidth(description));
  // Without descriptions shown the caption counts.
  File->GetItemLinks()->GetItemOptions()->SetShowDescriptions(false);
  EXPECT_EQ(control->CalcWidth(), plain);
}

// A sub item that does not show its caption on a toolbar keeps only its icon place, even without
// an image; one that shows it is as wide as its caption asks.
TEST_F(ButtonLikeControlTest, ASubItemWithoutCaptionOnAToolbarKeepsOnlyItsIconPlace) {
  auto* plain = new TdxBarSubItem(Form.get());
  plain->SetParentComponent(Manager);
  plain->SetCaption("Untitled menu");
  plain->SetShowCaption(false);
  plain->GetItemLinks()->AddItem(NewButton("Inside"));
  auto* inner = new TdxBarSubItem(Form.get());
  inner->SetParentComponent(Manager);
  inner->SetCaption("Inner menu");
  inner->SetShowCaption(false);
  inner->GetItemLinks()->AddItem(NewButton("Deep"));
  TdxBarSubMenuControl* menu = OpenFileMenu({NewButton("Open"), inner}, {plain});
  ASSERT_NE(menu, nullptr);
  TdxBarItemControl* fileControl = Toolbar->GetLinks()->GetItem(0)->GetControl();
  TdxBarItemControl* plainControl = Toolbar->GetLinks()->GetItem(1)->GetControl();
  ASSERT_NE(plainControl, nullptr);
  EXPECT_EQ(fileControl->GetContentKinds(), ceText);
  EXPECT_EQ(plainControl->GetContentKinds(), ceIcon);
  EXPECT_LT(plainControl->GetItemRect().Width(), fileControl->GetItemRect().Width());
  // In a menu the caption shows whatever the item says.
  TdxBarItemControl* innerControl = File->GetItemLinks()->GetItem(1)->GetControl();
  ASSERT_NE(innerControl, nullptr);
  EXPECT_TRUE(innerControl->GetContentKinds() & ceText);
  EXPECT_EQ(innerControl->GetItemRect().Height(), File->GetItemLinks()->GetItem(0)->GetControl()->GetItemRect().Height());
}

// Moving through a menu with the arrow keys tells the window of each control that became the
// selected one.
TEST_F(ButtonLikeControlTest, ArrowKeysInAMenuTellTheWindowOfEachNewSelection) {
  auto* popup = new TNotingPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  popup->GetLinks()->AddItem(NewButton("First"));
  popup->GetLinks()->AddItem(NewButton("Second"));
  Show();
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  auto* window = dynamic_cast<TNotingSubMenuControl*>(popup->GetSubMenuControl());
  ASSERT_NE(window, nullptr);
  window->Noted.clear();
  for (int i = 0; i < 2; ++i) {
    orv::headless::KeyDown(VK_DOWN);
    orv::headless::KeyUp(VK_DOWN);
    Run();
  }
  TdxBarItemControl* first = ControlIn(popup->GetLinks(), 0);
  TdxBarItemControl* second = ControlIn(popup->GetLinks(), 1);
  ASSERT_EQ(window->GetSelectedItemControl(), second);
  EXPECT_EQ(window->Noted, (std::vector<TdxBarItemControl*>{first, second}));
}

// An edit of a menu reached with the arrow keys and opened for typing with Enter tells its window
// again as it takes the keyboard.
TEST_F(ButtonLikeControlTest, AnEditOfAMenuTakingTheKeyboardTellsItsWindow) {
  auto* popup = new TNotingPopupMenu(Form.get());
  popup->SetBarManager(Manager);
  auto* edit = new TdxBarEdit(Form.get());
  edit->SetParentComponent(Manager);
  edit->SetCaption("Street");
  edit->SetWidth(90);
  popup->GetLinks()->AddItem(edit);
  Show();
  popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
  Run();
  auto* window = dynamic_cast<TNotingSubMenuControl*>(popup->GetSubMenuControl());
  ASSERT_NE(window, nullptr);
  auto* control = dynamic_cast<TdxBarEditControl*>(popup->GetLinks()->GetItem(0)->GetControl());
  ASSERT_NE(control, nullptr);
  orv::headless::KeyDown(VK_DOWN);
  orv::headless::KeyUp(VK_DOWN);
  Run();
  ASSERT_EQ(window->GetSelectedItemControl(), control);
  window->Noted.clear();
  orv::headless::KeyDown(VK_RETURN);
  orv::headless::KeyUp(VK_RETURN);
  Run();
  ASSERT_TRUE(control->GetFocused());
  EXPECT_EQ(window->Noted, (std::vector<TdxBarItemControl*>{control}));
  orv::headless::KeyDown(VK_ESCAPE);
  orv::headless::KeyUp(VK_ESCAPE);
  Run();
}

// In an open menu a letter with Ctrl held is no accelerator: the entry it underlines is not run.
TEST_F(ButtonLikeControlTest, CtrlWithAnAcceleratorLetterInAMenuRunsNoEntry) {
  struct TClicks {
    Integer Count = 0;
    void Click(TObject*) { ++Count; }
  };
  const struct {
    Boolean Ctrl;
    Integer Clicks;
  } cases[] = {{true, 0}, {false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ctrl ? "Ctrl+A" : "A");
    auto* popup = new TdxBarPopupMenu(Form.get());
    popup->SetBarManager(Manager);
    TClicks clicks;
    TdxBarButton* alpha = NewButton("&Alpha");
    alpha->SetOnClick(TNotifyEvent(&clicks, &TClicks::Click));
    popup->GetLinks()->AddItem(NewButton("First"));
    popup->GetLinks()->AddItem(alpha);
    Show();
    popup->PopupEx(150, 150, 0, 0, false, nullptr, false, nullptr);
    Run();
    if (c.Ctrl) orv::headless::KeyDown(VK_CONTROL);
    orv::headless::KeyDown('A');
    orv::headless::KeyUp('A');
    if (c.Ctrl) orv::headless::KeyUp(VK_CONTROL);
    Run();
    EXPECT_EQ(clicks.Count, c.Clicks);
    EXPECT_EQ(popup->IsShown(), c.Clicks == 0);
    if (popup->IsShown()) {
      orv::headless::KeyDown(VK_ESCAPE);
      orv::headless::KeyUp(VK_ESCAPE);
      Run();
    }
  }
}
