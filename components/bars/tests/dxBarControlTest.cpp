// The bar windows on the headless desktop: the main-menu bar docked at the top of its form as a
// child window with its links in one row, hot tracking, pressing and clicking its items, the
// classic looks in golden images, a floating toolbar with its caption and close button, and
// item hints with their shortcut text after the hint delay.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxControls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

class BarControlTest : public BarFormTest {
 protected:
  BarControlTest() : BarFormTest({100, 100, 320, 120}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    MainMenu = Manager->AddToolbar(true);
    Find = AddButton("Find", ShortCut('F', false, true, false), "Find towns|Finds the towns near a point");
    Copy = AddButton("Copy", ShortCut('C', false, true, false), "Copy");
    Exit = AddButton("Exit", VK_F10, "");
    MainMenu->GetLinks()->AddItem(Exit)->SetBeginGroup(true);
  }

  TdxBarButton* AddButton(const AnsiString& caption, TShortCut shortCut, const AnsiString& hint) {
    auto* button = NewTestButton(Manager, Form.get(), caption);
    button->SetShortCut(shortCut);
    button->SetHint(hint);
    button->SetOnClick(TNotifyEvent(&Log, &TClickLog::Click));
    if (caption != "Exit") MainMenu->GetLinks()->AddItem(button);
    return button;
  }

  TdxBarControl* MainWindow() const { return dynamic_cast<TdxBarControl*>(MainMenu->GetControl()); }
  TdxBarItemLink* LinkOf(TdxBarItem* item) const {
    for (Integer i = 0; i < MainMenu->GetLinks()->GetCount(); ++i)
      if (MainMenu->GetLinks()->GetItem(i)->GetItem() == item) return MainMenu->GetLinks()->GetItem(i);
    return nullptr;
  }
  // The screen point at the centre of an item of the main menu.
  TPoint ScreenCentreOf(TdxBarItem* item) const {
    const TRect r = LinkOf(item)->GetItemRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(MainWindow()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  void MoveTo(TdxBarItem* item) {
    const TPoint p = ScreenCentreOf(item);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }


  TdxBar* MainMenu = nullptr;
  TdxBarButton* Find = nullptr;
  TdxBarButton* Copy = nullptr;
  TdxBarButton* Exit = nullptr;
  TClickLog Log;
};

}  // namespace

TEST_F(BarControlTest, TheMainMenuIsAChildWindowAtTheTopWithItsLinksInOneRow) {
  Show();
  TdxBarControl* window = MainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->HandleAllocated());
  // In the dock site along the top of the form.
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(::GetParent(window->GetHandle()), site->GetHandle());
  EXPECT_EQ(::GetParent(site->GetHandle()), Form->GetHandle());
  EXPECT_TRUE(GetWindowLong(window->GetHandle(), GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
  // At the top, across the whole client width.
  EXPECT_EQ(window->GetLeft(), 0);
  EXPECT_EQ(window->GetTop(), 0);
  EXPECT_EQ(window->GetWidth(), Form->GetClientWidth());

  // One row: every link on the same line, left to right, each as wide as its caption needs
  // (caption plus half the font's size in points on both sides), the group start after a gap.
  TdxBarItemControl* find = LinkOf(Find)->GetControl();
  ASSERT_NE(find, nullptr);
  const TRect f = LinkOf(Find)->GetItemRect();
  const TRect c = LinkOf(Copy)->GetItemRect();
  const TRect e = LinkOf(Exit)->GetItemRect();
  EXPECT_EQ(f.Left, 0);
  EXPECT_EQ(c.Left, f.Right);
  EXPECT_EQ(e.Left, c.Right + Manager->GetPainter()->GetToolbarSeparatorSize());
  EXPECT_EQ(f.Top, c.Top);
  EXPECT_EQ(c.Top, e.Top);
  const Integer offset = Manager->GetFont()->GetSize() / 2;
  TCanvas* canvas = window->GetCanvas();
  canvas->SetFont(window->GetFont());
  EXPECT_EQ(f.Width(), canvas->TextWidth("Find") + 2 * offset);
  EXPECT_EQ(e.Width(), canvas->TextWidth("Exit") + 2 * offset);
  // The row is as high as the bar's text height or a glyph cell, inside the docked border.
  const Integer glyphCell = 16 + Manager->GetPainter()->GetExtraHeight();
  EXPECT_EQ(f.Height(), std::max(window->GetTextSize(), glyphCell));
  EXPECT_EQ(window->GetClientHeight(), f.Height());
  EXPECT_EQ(window->GetViewInfoCount(), 3);

  // A hidden bar gives its window back; shown again it gets a new one.
  MainMenu->SetVisible(false);
  EXPECT_EQ(MainMenu->GetControl(), nullptr);
  MainMenu->SetVisible(true);
  Run();
  ASSERT_NE(MainWindow(), nullptr);
  EXPECT_EQ(MainWindow()->GetViewInfoCount(), 3);
}

TEST_F(BarControlTest, ANewCaptionOrLinkLaysTheRowOutAgain) {
  Show();
  const Integer before = LinkOf(Copy)->GetItemRect().Width();
  Find->SetCaption("Find the towns");
  Run();
  EXPECT_GT(LinkOf(Find)->GetItemRect().Width(), before);
  EXPECT_EQ(LinkOf(Copy)->GetItemRect().Left, LinkOf(Find)->GetItemRect().Right);
  TdxBarButton* help = AddButton("Help", 0, "");
  Run();
  ASSERT_NE(LinkOf(help)->GetControl(), nullptr);
  EXPECT_EQ(LinkOf(help)->GetItemRect().Left, LinkOf(Exit)->GetItemRect().Right);
  EXPECT_EQ(MainWindow()->GetViewInfoCount(), 4);
}

TEST_F(BarControlTest, HoverHotTracksAndAClickFiresOnClickOnce) {
  Show();
  TdxBarControl* window = MainWindow();
  MoveTo(Copy);
  EXPECT_EQ(window->GetSelectedItemControl(), LinkOf(Copy)->GetControl());
  EXPECT_EQ(LinkOf(Copy)->GetControl()->GetHotPartIndex(), 0);
  EXPECT_TRUE(Log.Clicks.empty());
  MoveTo(Find);
  EXPECT_EQ(window->GetSelectedItemControl(), LinkOf(Find)->GetControl());
  EXPECT_EQ(LinkOf(Copy)->GetControl()->GetHotPartIndex(), -1);

  orv::headless::MouseDown();
  Run();
  EXPECT_TRUE(Log.Clicks.empty());  // the release clicks
  EXPECT_TRUE(window->IsActive());
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Find"}));
  EXPECT_FALSE(window->IsActive());
  EXPECT_EQ(Manager->GetFocusedBarControl(), nullptr);

  // Released elsewhere, a press clicks nothing.
  MoveTo(Copy);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(150, 190);
  Run();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Log.Clicks.size(), 1u);

  // Disabled items take no hot tracking and no click.
  Copy->SetEnabled(false);
  MoveTo(Copy);
  EXPECT_EQ(LinkOf(Copy)->GetControl()->GetHotPartIndex(), -1);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Log.Clicks.size(), 1u);

  // Leaving the bar drops the hot item.
  MoveTo(Exit);
  EXPECT_EQ(window->GetSelectedItemControl(), LinkOf(Exit)->GetControl());
  orv::headless::MouseMove(150, 200);
  Run();
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
}

// The mouse move posted when an item is enabled or disabled is at the cursor: under a pointer that
// did not move it changes nothing. Disabled, the item under the pointer loses its hot look and the
// selection at once; enabled again it waits for the pointer to move, and a selection the keyboard
// made meanwhile stays where the keys put it.
TEST_F(BarControlTest, AnItemEnabledUnderTheRestingMouseWaitsForAMove) {
  Show();
  TdxBarControl* window = MainWindow();
  MoveTo(Copy);
  TdxBarItemControl* copy = LinkOf(Copy)->GetControl();
  ASSERT_EQ(copy->GetHotPartIndex(), 0);
  ASSERT_TRUE(copy->IsInSelection());
  Copy->SetEnabled(false);
  Run();
  copy = LinkOf(Copy)->GetControl();
  EXPECT_EQ(copy->GetHotPartIndex(), -1);
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
  Copy->SetEnabled(true);
  Run();
  copy = LinkOf(Copy)->GetControl();
  EXPECT_EQ(copy->GetHotPartIndex(), -1);
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
  // The first real move lights it.
  const TPoint p = ScreenCentreOf(Copy);
  orv::headless::MouseMove(p.X + 1, p.Y);
  Run();
  EXPECT_EQ(copy->GetHotPartIndex(), 0);
  EXPECT_EQ(window->GetSelectedItemControl(), copy);

  // With the toolbar in keyboard mode, Right moves the selection off the item under the pointer;
  // enabling an item there leaves the keys' choice alone.
  window->ActivateWithItem(copy);
  ASSERT_TRUE(window->IsActive());
  orv::headless::PressKey(VK_RIGHT);
  Run();
  ASSERT_EQ(window->GetSelectedItemControl(), LinkOf(Exit)->GetControl());
  Find->SetEnabled(false);
  Run();
  Find->SetEnabled(true);
  Run();
  EXPECT_EQ(window->GetSelectedItemControl(), LinkOf(Exit)->GetControl());
}

TEST_F(BarControlTest, AClickHandlerThatFreesTheBarLeavesNoDanglingWindow) {
  struct TFreeing {
    TdxBar* Bar;
    Integer Calls = 0;
    void Click(TObject*) {
      ++Calls;
      Bar->Free();
    }
  } freeing{MainMenu};
  Copy->SetOnClick(TNotifyEvent(&freeing, &TFreeing::Click));
  Show();
  MoveTo(Copy);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(freeing.Calls, 1);
  EXPECT_EQ(Manager->GetBarCount(), 0);
  orv::headless::MouseMove(120, 105);
  Run();
}

TEST_F(BarControlTest, CheckedButtonsToggleDownOnEachClick) {
  Copy->SetButtonStyle(bsChecked);
  Show();
  for (Boolean expected : {true, false}) {
    MoveTo(Copy);
    orv::headless::MouseDown();
    Run();
    orv::headless::MouseUp();
    Run();
    EXPECT_EQ(Copy->GetDown(), expected);
  }
}

TEST_F(BarControlTest, GoldenImagesOfTheClassicLooks) {
  Form->SetBounds(100, 100, 240, 60);
  struct TCase {
    TdxBarManagerStyle Style;
    Boolean Press;
    const char* Golden;
  };
  // The enhanced look raises the item under the mouse; both looks sink the pressed item.
  const TCase cases[] = {
      {bmsEnhanced, false, "bar-enhanced-hot.png"},
      {bmsEnhanced, true, "bar-enhanced-pressed.png"},
      {bmsStandard, true, "bar-standard-pressed.png"},
  };
  Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Golden);
    Manager->SetStyle(c.Style);
    Run();
    MoveTo(Copy);
    if (c.Press) {
      orv::headless::MouseDown();
      Run();
    }
    EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(Form->GetHandle()), c.Golden));
    if (c.Press) {
      orv::headless::MouseMove(150, 200);
      Run();
      orv::headless::MouseUp();
      Run();
    }
    orv::headless::MouseMove(150, 200);
    Run();
  }
  EXPECT_TRUE(Log.Clicks.empty());
}

TEST_F(BarControlTest, TheStandardLookDoesNotRaiseTheItemUnderTheMouse) {
  // The item under the mouse is selected (its hint shows) but only the enhanced look raises it:
  // the raised edge's highlight would stand at the item's top-left corner.
  const auto cornerOfCopy = [this] {
    const TRect r = LinkOf(Copy)->GetItemRect();
    const orv::TSurface surface = orv::headless::CaptureClient(MainWindow()->GetHandle());
    return orv::PixelToColor(surface.Pixel(r.Left, r.Top));
  };
  Manager->SetStyle(bmsStandard);
  Show();
  MoveTo(Copy);
  EXPECT_EQ(MainWindow()->GetSelectedItemControl(), LinkOf(Copy)->GetControl());
  EXPECT_EQ(cornerOfCopy(), std::uint32_t(ColorToRGB(clBtnFace)));
  Manager->SetStyle(bmsEnhanced);
  Run();
  orv::headless::MouseMove(150, 200);
  Run();
  MoveTo(Copy);
  EXPECT_EQ(cornerOfCopy(), std::uint32_t(ColorToRGB(clBtnHighlight)));
  Manager->SetStyle(bmsStandard);
  Run();
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Copy"}));
}

TEST_F(BarControlTest, AFloatingToolbarHasACaptionAndAClosingButton) {
  TdxBar* tools = Manager->AddToolbar(false);
  tools->SetCaption("Tools");
  tools->SetFloatLeft(150);
  tools->SetFloatTop(200);
  auto* zoom = NewTestButton(Manager, Form.get(), "Zoom");
  tools->GetLinks()->AddItem(zoom);
  tools->SetDockingStyle(dsNone);
  Show();
  auto* window = dynamic_cast<TdxBarControl*>(tools->GetControl());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->HandleAllocated());
  const LONG style = GetWindowLong(window->GetHandle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_TRUE(window->HasCloseButton());
  RECT bounds{};
  GetWindowRect(window->GetHandle(), &bounds);
  EXPECT_EQ(bounds.Left, 150);
  EXPECT_EQ(bounds.Top, 200);
  // The client area lies below the caption, inside the frame.
  TRect borders;
  window->GetBorders(borders);
  const TRect caption = window->GetCaptionRect();
  EXPECT_GE(borders.Top, caption.Bottom);
  EXPECT_EQ(window->GetClientWidth(), window->GetWidth() - borders.Left - borders.Right);
  EXPECT_GE(window->GetClientWidth(), 51 - 0);
  EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(window->GetHandle()), "bar-floating.png"));

  // The bar keeps where its window floats; a window moved off the work area comes back.
  SetWindowPos(window->GetHandle(), nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(tools->GetFloatLeft(), 300);
  EXPECT_EQ(tools->GetFloatTop(), 250);
  EXPECT_EQ(tools->GetFloatClientWidth(), window->GetClientWidth());
  orv::headless::MouseMove(500, 300);
  const TRect area = GetWorkAreaAtPoint(TPoint{500, 300});
  SetWindowPos(window->GetHandle(), nullptr, area.Right + 100, area.Bottom + 50, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(tools->GetFloatLeft(), area.Right - window->GetWidth());
  EXPECT_EQ(tools->GetFloatTop(), area.Bottom - window->GetHeight());
  GetWindowRect(window->GetHandle(), &bounds);

  // A main menu has no close button even when it floats.
  MainMenu->SetDockingStyle(dsNone);
  Run();
  ASSERT_NE(MainWindow(), nullptr);
  EXPECT_FALSE(MainWindow()->HasCloseButton());

  // Pressing the close button and releasing it elsewhere keeps the bar.
  std::vector<TdxBar*> closed;
  auto onClose = [&closed](TdxBarManager*, TdxBar* bar) { closed.push_back(bar); };
  Manager->SetOnBarClose(TdxBarEvent::Callable(onClose));
  const TRect close = window->GetCloseButtonRect();
  const Integer x = bounds.Left + (close.Left + close.Right) / 2;
  const Integer y = bounds.Top + (close.Top + close.Bottom) / 2;
  orv::headless::MouseMove(x, y);
  orv::headless::MouseDown();
  orv::headless::MouseMove(bounds.Left + 5, bounds.Bottom - 3);
  orv::headless::MouseUp();
  Run();
  EXPECT_TRUE(tools->GetVisible());
  EXPECT_TRUE(closed.empty());
  // Pressing and releasing it hides the bar, frees its window and tells the manager's handler
  // (later than a double click would be).
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(x, y);
  Run();
  EXPECT_FALSE(tools->GetVisible());
  EXPECT_EQ(tools->GetControl(), nullptr);
  EXPECT_EQ(closed, std::vector<TdxBar*>{tools});
}

// A floating toolbar shows its mark as a button in its caption: the triangle is drawn in the
// button's rectangle in every look, the caption's text keeps clear of it, and the caption takes the
// inactive colours while the owner form is not active.
TEST_F(BarControlTest, AFloatingToolbarDrawsItsCaptionMarkButton) {
  // Floating bars that go with an inactive form would not be there to show the inactive caption.
  Manager->SetHideFloatingBarsWhenInactive(false);
  for (const TdxBarManagerStyle style : {bmsEnhanced, bmsFlat}) {
    SCOPED_TRACE(int(style));
    Manager->SetStyle(style);
    TdxBar* tools = Manager->AddToolbar(false);
    tools->SetCaption("Tools");
    tools->SetFloatLeft(150);
    tools->SetFloatTop(200);
    tools->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Zoom"));
    tools->SetDockingStyle(dsNone);
    Show();
    Form->SetFocus();
    Run();
    auto* window = dynamic_cast<TdxBarControl*>(tools->GetControl());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ShowsCaptionMarkButton());
    ASSERT_TRUE(Manager->IsOwnerFormActive());
    TdxBarPainter* painter = window->GetPainter();
    const TRect mark = window->GetMarkWindowRect();
    const TRect caption = window->GetCaptionRect();
    EXPECT_GE(mark.Left, caption.Left);
    EXPECT_LE(mark.Right, window->HasCloseButton() ? window->GetCloseButtonRect().Left : caption.Right);
    const auto rgb = [](TColor color) { return std::uint32_t(ColorToRGB(color)); };
    const std::uint32_t glyph = rgb(painter->GetCaptionButtonGlyphColor(window, 0));
    const auto checkCaption = [&](Boolean active) {
      const orv::TSurface surface = orv::headless::CaptureWindow(window->GetHandle());
      const auto at = [&surface](Integer x, Integer y) { return orv::PixelToColor(surface.Pixel(x, y)); };
      const std::uint32_t back = rgb(painter->GetFloatingCaptionColor(window, active));
      // Rows of 7, 5, 3 and 1 pixels under the button's centre, pointing down.
      const Integer x = (mark.Left + mark.Right - 7) / 2;
      const Integer y = (mark.Top + mark.Bottom - 3) / 2;
      for (Integer row = 0; row < 4; ++row) {
        EXPECT_EQ(at(x + row - 1, y + row), back) << "row " << row;
        for (Integer i = x + row; i <= x + 6 - row; ++i) EXPECT_EQ(at(i, y + row), glyph) << "row " << row;
        EXPECT_EQ(at(x + 7 - row, y + row), back) << "row " << row;
      }
      EXPECT_EQ(at(x + 3, y - 1), back);
      EXPECT_EQ(at(x + 3, y + 4), back);
      EXPECT_EQ(at(mark.Left, mark.Top), back);
      // The text's background runs beside the button, on the side the caption's text takes.
      const Integer beside = style == bmsEnhanced ? mark.Right + 1 : mark.Left - 1;
      EXPECT_EQ(at(beside, caption.Top), back);
    };
    checkCaption(true);

    orv::test::Owned<TForm> other(new TForm(nullptr));
    other->SetBounds(500, 100, 200, 150);
    other->AfterConstruction();
    other->Show();
    Run();
    ASSERT_FALSE(Manager->IsOwnerFormActive());
    // The flat look keeps one caption colour; the raised looks take the inactive one.
    if (style == bmsEnhanced) {
      EXPECT_NE(rgb(painter->GetFloatingCaptionColor(window, false)), rgb(painter->GetFloatingCaptionColor(window, true)));
    }
    RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    Run();
    checkCaption(false);
    other.reset();
    Run();
    tools->Free();
    Run();
  }
}

// A bar's own larger font makes its captions larger: the floating toolbar is sized again around
// them, the docked main menu's row grows, and a selection on either is cleared; given back the
// manager's font, the row is as before.
TEST_F(BarControlTest, ABarsOwnFontSizesAFloatingToolbarAgainAndGrowsTheDockedRow) {
  TdxBar* tools = Manager->AddToolbar(false);
  tools->SetCaption("Tools");
  tools->SetFloatLeft(150);
  tools->SetFloatTop(200);
  tools->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Zoom"));
  tools->SetDockingStyle(dsNone);
  Show();
  auto* window = dynamic_cast<TdxBarControl*>(tools->GetControl());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(MainWindow(), nullptr);
  const Integer width = window->GetWidth(), height = window->GetHeight();
  const Integer rowHeight = MainWindow()->GetHeight();
  window->SetSelectedItemControl(tools->GetLinks()->GetItem(0)->GetControl());
  MainWindow()->SetSelectedItemControl(LinkOf(Find)->GetControl());
  tools->GetFont()->SetHeight(-22);
  MainMenu->GetFont()->SetHeight(-22);
  Run();
  ASSERT_EQ(tools->GetControl(), window);
  EXPECT_TRUE(tools->GetUseOwnFont());
  EXPECT_GT(window->GetWidth(), width);
  EXPECT_GT(window->GetHeight(), height);
  EXPECT_EQ(window->GetLeft(), 150);
  EXPECT_EQ(window->GetTop(), 200);
  EXPECT_GT(MainWindow()->GetHeight(), rowHeight);
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
  EXPECT_EQ(MainWindow()->GetSelectedItemControl(), nullptr);
  // The links lie inside the windows sized for them.
  const TRect zoom = tools->GetLinks()->GetItem(0)->GetItemRect();
  EXPECT_LE(zoom.Right, window->GetClientWidth());
  EXPECT_LE(zoom.Bottom, window->GetClientHeight());
  EXPECT_LE(LinkOf(Exit)->GetItemRect().Bottom, MainWindow()->GetClientHeight());
  MainMenu->SetUseOwnFont(false);
  Run();
  EXPECT_EQ(MainWindow()->GetHeight(), rowHeight);
}

// WholeRow on a shown docked toolbar: its window takes the rest of the row at once, and gives it
// back when cleared.
TEST_F(BarControlTest, WholeRowOnAShownToolbarTakesTheRestOfTheRow) {
  TdxBar* tools = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
  Show();
  ASSERT_NE(tools->GetControl(), nullptr);
  const Integer width = tools->GetControl()->GetWidth();
  const Integer rowWidth = Form->GetClientWidth();
  ASSERT_LT(width, rowWidth);
  tools->SetWholeRow(true);
  Run();
  ASSERT_NE(tools->GetControl(), nullptr);
  EXPECT_EQ(tools->GetControl()->GetWidth(), rowWidth);
  tools->SetWholeRow(false);
  Run();
  ASSERT_NE(tools->GetControl(), nullptr);
  EXPECT_EQ(tools->GetControl()->GetWidth(), width);
}

// A link added to a shown docked toolbar outside an update: the window is made wide enough for it
// in its dock site and the new link gets its place after the others.
TEST_F(BarControlTest, ALinkAddedToAShownToolbarWidensItsWindow) {
  TdxBar* tools = AddTestToolbar(Manager, Form.get(), "Tools", dsTop, 2);
  Show();
  ASSERT_NE(tools->GetControl(), nullptr);
  const Integer width = tools->GetControl()->GetWidth();
  TdxBarItemLink* link = tools->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Tools3"));
  Run();
  ASSERT_NE(tools->GetControl(), nullptr);
  EXPECT_GT(tools->GetControl()->GetWidth(), width);
  EXPECT_EQ(link->GetItemRect().Left, tools->GetLinks()->GetItem(1)->GetItemRect().Right);
  EXPECT_GT(link->GetItemRect().Right, link->GetItemRect().Left);
  EXPECT_LE(link->GetItemRect().Right, tools->GetControl()->GetClientWidth());
  // Taken away again, the window gives the room back.
  link->Free();
  Run();
  EXPECT_EQ(tools->GetControl()->GetWidth(), width);
}

// The manager's new font reaches the shown bars that have none of their own: the docked main
// menu's window takes it and its row grows; a toolbar with its own font keeps its font and size.
TEST_F(BarControlTest, TheManagersFontReachesTheBarsWithoutTheirOwn) {
  // Unscaled, so that the manager keeps the height it is given.
  Manager->SetScaled(false);
  TdxBar* tools = Manager->AddToolbar(false);
  tools->SetCaption("Tools");
  tools->SetFloatLeft(150);
  tools->SetFloatTop(200);
  tools->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Zoom"));
  tools->GetFont()->SetHeight(-12);
  tools->SetDockingStyle(dsNone);
  Show();
  ASSERT_TRUE(tools->GetUseOwnFont());
  ASSERT_NE(MainWindow(), nullptr);
  ASSERT_NE(tools->GetControl(), nullptr);
  const Integer rowHeight = MainWindow()->GetHeight();
  const Integer toolsWidth = tools->GetControl()->GetWidth();
  Manager->GetFont()->SetHeight(-22);
  Run();
  EXPECT_FALSE(MainMenu->GetUseOwnFont());
  EXPECT_EQ(MainMenu->GetFont()->GetHeight(), -22);
  EXPECT_EQ(MainWindow()->GetFont()->GetHeight(), -22);
  EXPECT_GT(MainWindow()->GetHeight(), rowHeight);
  EXPECT_LE(LinkOf(Exit)->GetItemRect().Bottom, MainWindow()->GetClientHeight());
  EXPECT_EQ(tools->GetFont()->GetHeight(), -12);
  EXPECT_EQ(tools->GetControl()->GetFont()->GetHeight(), -12);
  EXPECT_EQ(tools->GetControl()->GetWidth(), toolsWidth);
}

TEST_F(BarControlTest, HintsShowWithTheirShortcutTextAfterTheHintDelay) {
  Manager->SetShowShortCutInHint(true);
  Show();
  MoveTo(Find);
  const TdxBarHintServices& hints = BarHintServices();
  ASSERT_NE(hints.IsHintWindowVisible, nullptr);
  EXPECT_FALSE(hints.IsHintWindowVisible());
  orv::headless::AdvanceTime(999);
  EXPECT_FALSE(hints.IsHintWindowVisible());
  orv::headless::AdvanceTime(1);
  ASSERT_TRUE(hints.IsHintWindowVisible());
  // Only the short part of the hint, with the shortcut's text in brackets.
  HWND hint = nullptr;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w) && w != Form->GetHandle()) hint = w;
  ASSERT_NE(hint, nullptr);
  AnsiString text;
  if (auto* window = dynamic_cast<TdxBarHintWindow*>(FindControl(hint))) {
    auto* info = dynamic_cast<TdxBarHintViewInfo*>(window->GetViewInfo());
    ASSERT_NE(info, nullptr);
    text = info->GetText();
  }
  EXPECT_EQ(text, "Find towns (" + ShortCutToText(ShortCut('F', false, true, false)) + ")");

  // Moving on to an item without hint hides it.
  MoveTo(Exit);
  EXPECT_FALSE(hints.IsHintWindowVisible());
}

TEST_F(BarControlTest, AHintShowsBelowThePointerOrAboveTheBarNearTheScreensBottom) {
  Show();
  const TdxBarHintServices& hints = BarHintServices();
  const auto shownHint = [&]() -> HWND {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
      if (IsWindowVisible(w) && dynamic_cast<TdxBarHintWindow*>(FindControl(w))) return w;
    return nullptr;
  };
  MoveTo(Find);
  orv::headless::AdvanceTime(1000);
  ASSERT_TRUE(hints.IsHintWindowVisible());
  HWND hint = shownHint();
  ASSERT_NE(hint, nullptr);
  RECT r{};
  GetWindowRect(hint, &r);
  const TPoint cursor = ScreenCentreOf(Find);
  EXPECT_EQ(r.Left, cursor.X);
  EXPECT_EQ(r.Top, cursor.Y + 20);

  // At the bottom of the work area the hint would not fit below: it stands above the bar.
  MoveTo(Exit);
  const TRect area = GetWorkAreaAtPoint(cursor);
  Form->SetTop(area.Bottom - 45);
  Run();
  MoveTo(Find);
  orv::headless::AdvanceTime(1000);
  ASSERT_TRUE(hints.IsHintWindowVisible());
  hint = shownHint();
  ASSERT_NE(hint, nullptr);
  GetWindowRect(hint, &r);
  POINT origin{0, 0};
  ClientToScreen(MainWindow()->GetHandle(), &origin);
  ASSERT_GT(ScreenCentreOf(Find).Y + 20 + (r.Bottom - r.Top), area.Bottom);
  EXPECT_EQ(r.Left, ScreenCentreOf(Find).X);
  EXPECT_EQ(r.Bottom, origin.Y);
}

TEST_F(BarControlTest, KeysMoveTheSelectionAndALetterClicksItsItem) {
  Find->SetCaption("&Find");
  Copy->SetCaption("&Copy");
  Exit->SetCaption("E&xit");
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(10, 60, 100, 20);
  Show();
  edit->SetFocus();
  Run();
  TdxBarControl* window = MainWindow();
  auto selected = [&] { return window->GetSelectedItemControl(); };
  auto press = [](int key) {
    orv::headless::PressKey(key);
    Run();
  };
  // Activated without an item, the toolbar selects its first one.
  window->ActivateWithItem(nullptr);
  ASSERT_TRUE(window->IsActive());
  EXPECT_EQ(selected(), LinkOf(Find)->GetControl());
  window->SetSelectedItemControl(nullptr);
  press(VK_LEFT);  // nothing selected: Left starts at the first item
  EXPECT_EQ(selected(), LinkOf(Find)->GetControl());
  press(VK_RIGHT);
  EXPECT_EQ(selected(), LinkOf(Copy)->GetControl());
  press(VK_END);
  EXPECT_EQ(selected(), LinkOf(Exit)->GetControl());
  press(VK_RIGHT);  // round to the first
  EXPECT_EQ(selected(), LinkOf(Find)->GetControl());
  // Shift+Tab goes back in tree order: round from the first item to the toolbar's mark (no item
  // selected, the mark lit), then to the last item.
  orv::headless::KeyDown(VK_SHIFT);
  press(VK_TAB);
  EXPECT_EQ(selected(), nullptr);
  EXPECT_EQ(window->GetMarkState(), 1);
  press(VK_TAB);
  orv::headless::KeyUp(VK_SHIFT);
  Run();
  EXPECT_EQ(selected(), LinkOf(Exit)->GetControl());
  EXPECT_EQ(window->GetMarkState(), 0);
  press(VK_HOME);
  EXPECT_EQ(selected(), LinkOf(Find)->GetControl());
  EXPECT_TRUE(Log.Clicks.empty());
  EXPECT_EQ(GetFocus(), edit->GetHandle());  // the keys never took the focus

  // A letter of one item selects and clicks it, which ends the keyboard mode.
  press('C');
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"&Copy"}));
  EXPECT_FALSE(window->IsActive());

  // Escape leaves without a click; Enter clicks the selected item.
  window->ActivateWithItem(LinkOf(Exit)->GetControl());
  press(VK_ESCAPE);
  EXPECT_FALSE(window->IsActive());
  window->ActivateWithItem(LinkOf(Exit)->GetControl());
  press(VK_RETURN);
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"&Copy", "E&xit"}));

  // Alt and a letter reach the item from the form.
  orv::headless::KeyDown(VK_MENU);
  orv::headless::PressKey('F');
  orv::headless::KeyUp(VK_MENU);
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"&Copy", "E&xit", "&Find"}));
}

TEST_F(BarControlTest, TheMainMenuWrapsIntoRowsWhenTheFormIsNarrow) {
  // The main menu is multi-line: a narrow form puts the links into two rows, the group that
  // starts with "Exit" moving to the second row whole, and the window grows to hold both.
  Show();
  const Integer oneRow = MainWindow()->GetClientHeight();
  const TRect find = LinkOf(Find)->GetItemRect();
  const TRect copy = LinkOf(Copy)->GetItemRect();
  TRect borders;
  MainWindow()->GetBorders(borders);
  // The mark at the row's end keeps its room.
  Form->SetClientWidth(copy.Right + borders.Left + borders.Right + MainWindow()->GetMarkAreaSize() + 4);
  Run();
  const TRect exit = LinkOf(Exit)->GetItemRect();
  EXPECT_EQ(LinkOf(Copy)->GetItemRect().Top, find.Top);
  EXPECT_EQ(exit.Left, 0);  // no group gap at a row start
  EXPECT_GE(exit.Top, find.Bottom + Manager->GetPainter()->GetToolbarSeparatorSize());
  EXPECT_EQ(MainWindow()->GetClientHeight(), exit.Bottom);
  EXPECT_GT(MainWindow()->GetClientHeight(), oneRow);
  EXPECT_FALSE(MainWindow()->IsTruncated());

  // A single-line toolbar keeps one row and leaves out what does not fit.
  MainMenu->SetIsMainMenu(false);
  MainMenu->SetMultiLine(false);
  Run();
  EXPECT_TRUE(MainWindow()->IsTruncated());
  EXPECT_EQ(MainWindow()->GetViewInfoCount(), 2);
  EXPECT_TRUE(LinkOf(Exit)->GetItemRect().Right <= LinkOf(Exit)->GetItemRect().Left);
}

TEST_F(BarControlTest, ViewLevelsOfAnItemControl) {
  Show();
  TdxBarItemControl* control = LinkOf(Copy)->GetControl();
  ASSERT_NE(control, nullptr);
  // Without an image only the small icon with text is possible; widths of other levels are
  // refused.
  EXPECT_EQ(control->GetPossibleViewLevels(), TdxBarItemViewLevels{ivlSmallIconWithText});
  EXPECT_EQ(control->GetViewInfo()->GetWidth(ivlSmallIconWithText), control->CalcWidth());
  EXPECT_THROW(control->GetViewInfo()->GetWidth(ivlSmallIcon), EdxException);
  // A link that allows none of the possible levels gets the possible ones.
  LinkOf(Copy)->SetViewLevels(TdxBarItemViewLevels{ivlLargeIconWithText});
  control = LinkOf(Copy)->GetControl();  // the changed link was shown by a new control
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetAllowedViewLevels(), TdxBarItemViewLevels{ivlSmallIconWithText});
  EXPECT_EQ(control->GetViewInfo()->GetViewLevel(), ivlDefault);
  EXPECT_EQ(control->GetContentKinds(), Byte(ceText));  // a toolbar button without image shows its caption
}

TEST_F(BarControlTest, ClosingRunsUpTheChainOfWindowsAndEscapeClosesOneLevel) {
  TdxBar* tools = Manager->AddToolbar(false);
  auto* zoom = NewTestButton(Manager, Form.get(), "Zoom", TNotifyEvent(&Log, &TClickLog::Click));
  tools->GetLinks()->AddItem(zoom);
  Show();
  TdxBarControl* root = MainWindow();
  auto* child = dynamic_cast<TdxBarControl*>(tools->GetControl());
  ASSERT_NE(child, nullptr);
  root->SetChildBarControl(child);
  EXPECT_EQ(child->GetParentBarControl(), root);
  const auto active = [] { return BarHookServices().GetActiveBarControl(); };

  root->ActivateWithItem(nullptr);
  child->ActivateWithItem(nullptr);
  EXPECT_EQ(active(), child);
  child->CloseByEscape();  // one level
  EXPECT_FALSE(child->IsActive());
  EXPECT_TRUE(root->IsActive());
  EXPECT_EQ(active(), root);

  // A command in the inner window closes every level before it runs.
  child->ActivateWithItem(tools->GetLinks()->GetItem(0)->GetControl());
  orv::headless::PressKey(VK_RETURN);
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Zoom"}));
  EXPECT_FALSE(child->IsActive());
  EXPECT_FALSE(root->IsActive());
  EXPECT_EQ(active(), nullptr);

  // A child window goes with its parent (its still visible bar then gets a window of its own).
  orv::TObjectLinkGuard childAlive(child);
  MainMenu->SetVisible(false);
  EXPECT_FALSE(childAlive.Alive());
  EXPECT_NE(tools->GetControl(), nullptr);
}

TEST_F(BarControlTest, TheHintOfTheSelectedItemOfAnIdleBar) {
  Show();
  TdxBarControl* window = MainWindow();
  struct TCase {
    TdxBarButton* Button;
    const char* Hint;
    const char* ShortCut;
  };
  // The short part before "|" only; the shortcut's text in brackets, none without a shortcut.
  Exit->SetShortCut(0);
  Exit->SetHint("Leave the program");
  const TCase cases[] = {
      {Find, "Find towns", " (Ctrl+F)"},
      {Copy, "Copy", " (Ctrl+C)"},
      {Exit, "Leave the program", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hint);
    TdxBarItemControl* control = LinkOf(c.Button)->GetControl();
    window->SetSelectedItemControl(control);
    AnsiString hint, shortCut;
    Boolean enabled = false;
    control->GetHintInfo(hint, shortCut, enabled);
    EXPECT_EQ(hint, c.Hint);
    EXPECT_EQ(shortCut, c.ShortCut);
    EXPECT_TRUE(enabled);
  }
  // An item that is not the selected one, or a bar in menu mode, gives no hint.
  AnsiString hint, shortCut;
  Boolean enabled = false;
  LinkOf(Find)->GetControl()->GetHintInfo(hint, shortCut, enabled);
  EXPECT_EQ(hint, "");
  window->ActivateWithItem(LinkOf(Exit)->GetControl());
  LinkOf(Exit)->GetControl()->GetHintInfo(hint, shortCut, enabled);
  EXPECT_EQ(hint, "");
  window->Deactivate();
}

TEST_F(BarControlTest, AControlFreedDirectlyIsForgottenByItsLinkAndWindow) {
  Show();
  TdxBarControl* window = MainWindow();
  MoveTo(Copy);
  ASSERT_EQ(window->GetSelectedItemControl(), LinkOf(Copy)->GetControl());
  LinkOf(Copy)->GetControl()->Free();
  EXPECT_EQ(LinkOf(Copy)->GetControl(), nullptr);
  EXPECT_EQ(window->GetSelectedItemControl(), nullptr);
  EXPECT_EQ(Manager->GetSelectedItem(), nullptr);
  window->Repaint();
  EXPECT_NE(LinkOf(Copy)->GetControl(), nullptr);
  // An item freed while shown takes its link and control with it.
  Copy->Free();
  Run();
  EXPECT_EQ(window->GetViewInfoCount(), 2);
}
