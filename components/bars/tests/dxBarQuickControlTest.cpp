// The "More Buttons" popup of a toolbar's mark on the headless desktop: a toolbar window of its
// own without caption, attached to the mark (right edges aligned, left edges only below a
// floating toolbar in the framed looks), holding the hidden links on a hidden bar that goes with
// it, closing a moment after the selection moved to another bar window, on a press elsewhere,
// and never moved or sized by its frame. A hidden drop-down button works there as on the
// toolbar: its menu is the popup's next level.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarQuickCust.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

class BarQuickControlTest : public BarFormTest {
 protected:
  BarQuickControlTest() : BarFormTest({100, 100, 400, 260}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
  }

  TdxBar* AddToolbar(const AnsiString& caption, TdxBarDockingStyle style, Integer count) {
    return AddTestToolbar(Manager, Form.get(), caption, style, count);
  }
  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
  static TRect ScreenRect(TWinControl* window) {
    RECT r{};
    GetWindowRect(window->GetHandle(), &r);
    return TRect{r.Left, r.Top, r.Right, r.Bottom};
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  static TPoint LinkScreenCentre(TdxBarItemLink* link) {
    POINT p{(link->GetItemRect().Left + link->GetItemRect().Right) / 2,
            (link->GetItemRect().Top + link->GetItemRect().Bottom) / 2};
    ClientToScreen(link->GetBarControl()->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  static TPoint ScreenCentre(TWinControl* window, const TRect& client) {
    POINT p{(client.Left + client.Right) / 2, (client.Top + client.Bottom) / 2};
    ClientToScreen(window->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  static void PressKey(Word key) {
    orv::headless::KeyDown(key);
    orv::headless::KeyUp(key);
    Run();
  }
  void MoveTo(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // Opens the mark's popup of a toolbar with a click.
  // A toolbar too narrow for its twelve buttons and, last, a split button "Open" whose menu holds
  // "Recent" and "Other"; the entries log their clicks. Shown; its window.
  TdxBarControl* AddToolbarWithHiddenSplitButton() {
    TdxBar* bar = AddToolbar("Button", dsTop, 12);
    Split = NewTestButton(Manager, Form.get(), "Open");
    Split->SetButtonStyle(bsDropDown);
    SplitMenu = new TdxBarPopupMenu(Form.get());
    SplitMenu->SetBarManager(Manager);
    for (const char* caption : {"Recent", "Other"})
      SplitMenu->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), caption, TNotifyEvent(&Log, &TClickLog::Click)));
    Split->SetDropDownMenu(SplitMenu);
    bar->GetLinks()->AddItem(Split);
    Show();
    return WindowOf(bar);
  }
  // The split button's control among the popup's links.
  TdxBarButtonControl* SplitControlIn(TdxBarQuickControl* popup) {
    for (Integer i = 0; i < popup->GetItemLinks()->GetCount(); ++i)
      if (popup->GetItemLinks()->GetItem(i)->GetItem() == Split)
        return dynamic_cast<TdxBarButtonControl*>(popup->GetItemLinks()->GetItem(i)->GetControl());
    return nullptr;
  }
  TdxBarQuickControl* OpenMark(TdxBarControl* window) {
    const TPoint mark = Centre(window->GetMarkScreenRect());
    MoveTo(mark);
    orv::headless::Click(mark.X, mark.Y);
    Run();
    return window->GetQuickControl();
  }

  TdxBarButton* Split = nullptr;
  TdxBarPopupMenu* SplitMenu = nullptr;
  TClickLog Log;
};

}  // namespace

TEST_F(BarQuickControlTest, TheMarkOpensACaptionlessPopupToolbarOnAHiddenBarRightAlignedWithTheMark) {
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_TRUE(window->IsTruncated());
  const Integer bars = Manager->GetBars()->GetCount();
  const TRect mark = window->GetMarkScreenRect();
  TdxBarQuickControl* popup = OpenMark(window);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(window->GetMarkState(), 2);
  EXPECT_TRUE(popup->IsPopupStyle());
  EXPECT_EQ(popup->GetKind(), 1);
  EXPECT_EQ(popup->GetParentToolbar(), window);
  EXPECT_EQ(popup->GetPopupSourceBar(), bar);
  EXPECT_EQ(popup->GetOwnerBounds(), mark);
  // The links stand on a hidden bar of the manager made for the popup.
  TdxBar* hidden = popup->GetBar();
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->GetHidden());
  EXPECT_FALSE(hidden->GetAllowQuickCustomizing());
  EXPECT_EQ(Manager->GetBars()->GetCount(), bars + 1);
  EXPECT_EQ(popup->GetItemLinks(), hidden->GetItemLinks());
  // Without a caption there is nothing to close it by: its bar cannot close, the toolbar's can.
  EXPECT_TRUE(hidden->GetAllowClose());
  EXPECT_FALSE(hidden->CanClose());
  EXPECT_FALSE(popup->HasCloseButton());
  EXPECT_TRUE(bar->CanClose());
  // Docked toolbar: right edges aligned, just below the mark; the frame has no caption.
  const TRect r = ScreenRect(popup);
  EXPECT_EQ(r.Right, mark.Right);
  EXPECT_EQ(r.Top, mark.Bottom);
  TRect borders;
  popup->GetBorders(borders);
  TdxBarPainter* painter = popup->GetPainter();
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(borders, (TRect{painter->GetFloatingFrameWidth(), painter->GetFloatingFrameHeight(),
                            painter->GetFloatingFrameWidth(), painter->GetFloatingFrameHeight()}));
  EXPECT_EQ(r.Width(), popup->GetPopupSize().cx);
  // The popup's frame neither moves nor sizes it.
  const TPoint edge{r.Left, (r.Top + r.Bottom) / 2};
  EXPECT_EQ(SendMessage(popup->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(edge.X, edge.Y)), HTBORDER);

  // The mark pressed again closes the popup; its hidden bar goes with it.
  TcxObjectLink* popupLink = CreateObjectLink(popup);
  orv::headless::Click(Centre(mark).X, Centre(mark).Y);
  Run();
  EXPECT_EQ(popupLink->Ref, nullptr);
  ReleaseObjectLink(popupLink);
  EXPECT_NE(window->GetMarkState(), 2);
  EXPECT_EQ(Manager->GetBars()->GetCount(), bars);
}

// Left edges meet only below a floating toolbar in a look that frames the popup; everywhere else
// the popup's right edge is the rectangle's. Without visual styles the XP look is the enhanced one.
TEST_F(BarQuickControlTest, ThePopupAlignsWithTheMarkByLookAndDockState) {
  const struct {
    TdxBarManagerStyle Style;
    TdxBarDockingStyle Dock;
    bool LeftAligned;
  } cases[] = {{bmsStandard, dsNone, false}, {bmsEnhanced, dsNone, false}, {bmsFlat, dsNone, true},
               {bmsOffice11, dsNone, true},  {bmsXP, dsNone, false},        {bmsFlat, dsTop, false},
               {bmsOffice11, dsTop, false}};
  TdxBar* bar = AddToolbar("B", dsTop, 3);
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(Integer(c.Style)) + "/" + std::to_string(Integer(c.Dock)));
    Manager->SetStyle(c.Style);
    bar->SetDockingStyle(c.Dock);
    Run();
    TdxBarControl* window = WindowOf(bar);
    ASSERT_NE(window, nullptr);
    auto* popup = new TdxBarQuickControl(window);
    popup->GetItemLinks()->AddItem(bar->GetLinks()->GetItem(0)->GetItem());
    const TRect owner{200, 150, 211, 170};
    popup->PopupAt(owner);
    const TRect r = ScreenRect(popup);
    EXPECT_EQ(r.Top, owner.Bottom);
    if (c.LeftAligned)
      EXPECT_EQ(r.Left, owner.Left);
    else
      EXPECT_EQ(r.Right, owner.Right);
    popup->Free();
  }
}

// The selection moved to another toolbar closes the popup 200 ms later; back on one of the
// popup's items before then, it stays.
TEST_F(BarQuickControlTest, ThePopupClosesAMomentAfterTheSelectionMovedToAnotherBar) {
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  TdxBar* other = AddToolbar("O", dsBottom, 2);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_TRUE(window->IsTruncated());

  TdxBarQuickControl* popup = OpenMark(window);
  ASSERT_NE(popup, nullptr);
  ASSERT_GE(popup->GetItemLinks()->GetCount(), 2);
  TdxBarItemLink* first = popup->GetItemLinks()->GetItem(0);
  MoveTo(LinkScreenCentre(first));
  EXPECT_EQ(Manager->GetSelectedItem(), first->GetControl());
  EXPECT_FALSE(popup->IsHidingTimerRunning());
  // Over a button of the other toolbar and back within the 200 ms: the popup stays.
  MoveTo(LinkScreenCentre(other->GetLinks()->GetItem(0)));
  EXPECT_TRUE(popup->IsHidingTimerRunning());
  orv::headless::AdvanceTime(100);
  MoveTo(LinkScreenCentre(first));
  orv::headless::AdvanceTime(150);
  Run();
  ASSERT_EQ(window->GetQuickControl(), popup);
  EXPECT_FALSE(popup->IsHidingTimerRunning());

  // Staying on the other toolbar: gone once the 200 ms have passed, the mark normal again.
  MoveTo(LinkScreenCentre(other->GetLinks()->GetItem(1)));
  MoveTo(LinkScreenCentre(other->GetLinks()->GetItem(0)));
  orv::headless::AdvanceTime(150);
  Run();
  ASSERT_EQ(window->GetQuickControl(), popup);
  orv::headless::AdvanceTime(60);
  Run();
  EXPECT_EQ(window->GetQuickControl(), nullptr);
  EXPECT_EQ(window->GetMarkState(), 0);
  EXPECT_EQ(TdxBarQuickControl::GetOpenQuickControl(), nullptr);
}

TEST_F(BarQuickControlTest, APressElsewhereHidesThePopup) {
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(OpenMark(window), nullptr);
  const TRect form = ScreenRect(Form.get());
  orv::headless::Click(form.Left + 20, form.Bottom - 20);
  Run();
  EXPECT_EQ(window->GetQuickControl(), nullptr);
  EXPECT_EQ(TdxBarQuickControl::GetOpenQuickControl(), nullptr);
}

// While the "More Buttons" popup is open a group's Enabled is kept by the group alone: its members
// keep theirs. With the popup closed the group passes it on.
TEST_F(BarQuickControlTest, AGroupsEnabledReachesItsMembersOnlyWhileNoPopupIsOpen) {
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  Show();
  TdxBarGroup* group = Manager->AddGroup();
  TdxBarItem* first = bar->GetLinks()->GetItem(0)->GetItem();
  TdxBarItem* last = bar->GetLinks()->GetItem(11)->GetItem();
  group->Add(first);
  group->Add(last);
  ASSERT_NE(OpenMark(WindowOf(bar)), nullptr);
  group->SetEnabled(false);
  EXPECT_FALSE(group->GetEnabled());
  EXPECT_TRUE(first->GetEnabled());
  EXPECT_TRUE(last->GetEnabled());
  const TRect form = ScreenRect(Form.get());
  orv::headless::Click(form.Left + 20, form.Bottom - 20);
  Run();
  ASSERT_EQ(TdxBarQuickControl::GetOpenQuickControl(), nullptr);
  group->SetEnabled(false);
  EXPECT_FALSE(first->GetEnabled());
  EXPECT_FALSE(last->GetEnabled());
}

// A toolbar freed while its popup is open takes the popup and its hidden bar with it.
TEST_F(BarQuickControlTest, AToolbarFreedWithItsPopupOpenTakesThePopupAlong) {
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  Show();
  const Integer bars = Manager->GetBars()->GetCount();
  TdxBarQuickControl* popup = OpenMark(WindowOf(bar));
  ASSERT_NE(popup, nullptr);
  TcxObjectLink* popupLink = CreateObjectLink(popup);
  bar->Free();
  Run();
  EXPECT_EQ(popupLink->Ref, nullptr);
  ReleaseObjectLink(popupLink);
  EXPECT_EQ(Manager->GetBars()->GetCount(), bars - 1);
  EXPECT_EQ(TdxBarQuickControl::GetOpenQuickControl(), nullptr);
}

// The popup under the mark as the screen shows it, joined to the mark in the Office 2003 look
// and framed in the flat look.
TEST_F(BarQuickControlTest, GoldenImagesOfThePopup) {
  const struct {
    TdxBarManagerStyle Style;
    const char* Golden;
  } cases[] = {{bmsFlat, "quick-control-flat.png"}, {bmsOffice11, "quick-control-office11.png"}};
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Golden);
    Manager->SetStyle(c.Style);
    Run();
    TdxBarControl* window = WindowOf(bar);
    TdxBarQuickControl* popup = OpenMark(window);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(popup->GetHandle()), c.Golden));
    // Closed again for the next look.
    const TPoint mark = Centre(window->GetMarkScreenRect());
    orv::headless::Click(mark.X, mark.Y);
    Run();
    ASSERT_EQ(window->GetQuickControl(), nullptr);
  }
}

// The Office 2003 look shadows the popup: a strip below it and one down its right side that
// continues the mark's (the two cast one shadow); the classic look has none, and the shadow goes
// with the popup. The golden image shows the toolbar's end, the popup and the shadow.
TEST_F(BarQuickControlTest, TheOffice2003LookShadowsThePopupJoinedToTheMark) {
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  Show();
  TdxBarControl* window = WindowOf(bar);
  const TRect mark = window->GetMarkScreenRect();
  TdxBarQuickControl* popup = OpenMark(window);
  ASSERT_NE(popup, nullptr);
  TdxBarShadow* shadow = popup->GetShadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shadow->GetVisible());
  const TRect p = ScreenRect(popup);
  ASSERT_EQ(p.Top, mark.Bottom);
  ASSERT_EQ(p.Right, mark.Right);
  const Integer s = TdxBarShadow::GetStripWidth();
  std::vector<TRect> parts;
  for (Integer i = 0; i < shadow->GetPartCount(); ++i) parts.push_back(shadow->GetPart(i)->GetPartBounds());
  const std::vector<TRect> expected{
      TRect{mark.Right, mark.Top + s, mark.Right + s, mark.Bottom},  // the mark's right side
      TRect{p.Left + s, p.Bottom, p.Right + s, p.Bottom + s},        // below the popup
      TRect{p.Right, p.Top, p.Right + s, p.Bottom},                  // the popup's right side, going on
  };
  EXPECT_EQ(parts, expected);

  const orv::TSurface screen = orv::headless::CaptureScreen();
  const TRect toolbar = ScreenRect(window);
  const Integer left = std::min(p.Left, toolbar.Right - 60);
  orv::TSurface area(p.Right + 8 - left, p.Bottom + 8 - toolbar.Top);
  for (Integer y = 0; y < area.Height(); ++y)
    for (Integer x = 0; x < area.Width(); ++x) area.SetPixel(x, y, screen.Pixel(left + x, toolbar.Top + y));
  EXPECT_TRUE(MatchBarGolden(area, "quick-control-office11-shadow.png"));

  // Closed: the strip below the popup shows the form again.
  const TPoint mid = Centre(mark);
  orv::headless::Click(mid.X, mid.Y);
  Run();
  ASSERT_EQ(window->GetQuickControl(), nullptr);
  const orv::TSurface after = orv::headless::CaptureScreen();
  EXPECT_EQ(after.Pixel(p.Left + s + 1, p.Bottom + 1), after.Pixel(p.Left + s + 1, p.Bottom + s + 6));

  // The classic look shadows nothing (its mark opens the popup only when told to).
  Manager->SetStyle(bmsStandard);
  Run();
  WindowOf(bar)->SetMarkState(2);
  Run();
  popup = WindowOf(bar)->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->GetShadow()->GetVisible());
  EXPECT_EQ(popup->GetShadow()->GetPartCount(), 0);
}

// The mark lies beyond the work area's right edge (a panel docked at the screen's side): the
// popup, kept inside the work area, hangs from the mark's bottom edge but not under the mark, and
// casts its shadow alone: below it and down its right side, faded at the top.
TEST_F(BarQuickControlTest, APopupNotUnderTheMarkCastsItsShadowAlone) {
  Manager->SetStyle(bmsOffice11);
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  Show();
  TdxBarControl* window = WindowOf(bar);
  const TRect mark = window->GetMarkScreenRect();
  orv::SystemSettings().WorkArea = TRect{0, 0, mark.Left - 40, Screen->GetHeight()};
  TdxBarQuickControl* popup = OpenMark(window);
  ASSERT_NE(popup, nullptr);
  const TRect p = ScreenRect(popup);
  ASSERT_EQ(p.Top, mark.Bottom);
  ASSERT_LE(p.Right, mark.Left - 40);
  TdxBarShadow* shadow = popup->GetShadow();
  ASSERT_TRUE(shadow->GetVisible());
  const Integer s = TdxBarShadow::GetStripWidth();
  std::vector<TRect> parts;
  for (Integer i = 0; i < shadow->GetPartCount(); ++i) parts.push_back(shadow->GetPart(i)->GetPartBounds());
  const std::vector<TRect> expected{
      TRect{p.Left + s, p.Bottom, p.Right + s, p.Bottom + s},  // below the popup
      TRect{p.Right, p.Top + s, p.Right + s, p.Bottom},        // its right side
  };
  EXPECT_EQ(parts, expected);
}

// A floating toolbar with its mark's popup open when the form hides: the active window passes to
// one of the two bar windows, and each of them hands the focus it is given on to the window
// behind it, which is the other; the focus must come to rest instead of going round for ever.
TEST_F(BarQuickControlTest, HidingTheFormUnderAFloatingToolbarsOpenPopupLetsTheFocusComeToRest) {
  for (TdxBarManagerStyle style : {bmsEnhanced, bmsXP, bmsFlat, bmsOffice11}) {
    SCOPED_TRACE(static_cast<int>(style));
    Manager->SetStyle(style);
    TdxBar* bar = AddToolbar("Button", dsNone, 3);
    Show();
    ASSERT_NE(OpenMark(WindowOf(bar)), nullptr);
    Form->Hide();
    Run();
    EXPECT_FALSE(IsWindowVisible(Form->GetHandle()));
    bar->Free();
    Run();
  }
}

// A split button that found no room on the toolbar works in the "More Buttons" popup as on the
// toolbar: a press on its arrow opens its menu as the popup's next level, the popup staying open
// under it, and an entry clicked there runs and closes the whole chain.
TEST_F(BarQuickControlTest, AHiddenSplitButtonsArrowOpensItsMenuFromThePopupAndAnEntryRuns) {
  TdxBarControl* window = AddToolbarWithHiddenSplitButton();
  TdxBarQuickControl* popup = OpenMark(window);
  ASSERT_NE(popup, nullptr);
  TdxBarButtonControl* split = SplitControlIn(popup);
  ASSERT_NE(split, nullptr);
  MoveTo(ScreenCentre(popup, split->GetPartRect(1)));
  ASSERT_EQ(split->GetHotPartIndex(), 1);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  ASSERT_TRUE(SplitMenu->IsShown());
  TdxBarSubMenuControl* menu = SplitMenu->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetParentBarControl(), popup);
  EXPECT_EQ(window->GetQuickControl(), popup);
  EXPECT_EQ(window->GetMarkState(), 2);
  EXPECT_TRUE(split->IsDroppedDown());
  EXPECT_TRUE(Log.Clicks.empty()) << "the arrow clicks nothing";

  const TRect other = SplitMenu->GetLinks()->GetItem(1)->GetItemRect();
  MoveTo(ScreenCentre(menu, other));
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Other"}));
  EXPECT_FALSE(SplitMenu->IsShown());
  EXPECT_EQ(window->GetQuickControl(), nullptr);
  EXPECT_EQ(window->GetMarkState(), 0);
}

// The same by the keyboard: F10, Ctrl+Tab to the toolbar, Tab on to its mark, Enter opens the
// popup; there Down on the split button opens its menu with the first entry selected, and Enter
// runs that entry.
TEST_F(BarQuickControlTest, DownOnAHiddenSplitButtonInThePopupOpensItsMenuAndEnterRunsAnEntry) {
  Manager->BeginUpdate();
  TdxBar* main = Manager->AddToolbar(true);
  main->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "Find"));
  main->SetVisible(true);
  Manager->EndUpdate();
  TdxBarControl* window = AddToolbarWithHiddenSplitButton();
  PressKey(VK_F10);
  orv::headless::KeyDown(VK_CONTROL);
  PressKey(VK_TAB);
  orv::headless::KeyUp(VK_CONTROL);
  Run();
  ASSERT_TRUE(window->IsActive());
  for (Integer i = 0; i < 20 && window->GetMarkState() != 1; ++i) PressKey(VK_TAB);
  ASSERT_EQ(window->GetMarkState(), 1);
  PressKey(VK_RETURN);
  TdxBarQuickControl* popup = window->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  TdxBarButtonControl* split = SplitControlIn(popup);
  ASSERT_NE(split, nullptr);
  for (Integer i = 0; i < 20 && popup->GetSelectedItemControl() != split; ++i) PressKey(VK_RIGHT);
  ASSERT_EQ(popup->GetSelectedItemControl(), split);
  PressKey(VK_DOWN);
  ASSERT_TRUE(SplitMenu->IsShown());
  TdxBarSubMenuControl* menu = SplitMenu->GetSubMenuControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetParentBarControl(), popup);
  EXPECT_EQ(window->GetQuickControl(), popup);
  ASSERT_NE(menu->GetSelectedItemControl(), nullptr);
  EXPECT_EQ(menu->GetSelectedItemControl()->GetCaption(), "Recent");
  PressKey(VK_RETURN);
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Recent"}));
  EXPECT_FALSE(SplitMenu->IsShown());
  EXPECT_EQ(window->GetQuickControl(), nullptr);
}

// The popup hangs below the mark of a docked toolbar and below the caption's mark button of a
// floating one: the mark's top row and both side columns are the flat border, its inside the
// popup's owner colour, and the side on the popup is open to it.
TEST_F(BarQuickControlTest, AnOpenMarkOfAFlatToolbarKeepsTheFlatBorderOnTheSidesAwayFromItsPopup) {
  Manager->SetStyle(bmsFlat);
  struct TCase {
    const char* Name;
    TdxBarDockingStyle Docking;
    Integer Buttons;
  };
  const TCase cases[] = {{"docked", dsTop, 12}, {"floating, on the caption", dsNone, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBar* bar = AddToolbar("Button", c.Docking, c.Buttons);
    Show();
    TdxBarControl* window = WindowOf(bar);
    if (c.Docking != dsNone) {
      ASSERT_TRUE(window->IsTruncated());
    }
    const TRect mark = window->GetMarkScreenRect();
    TdxBarQuickControl* popup = OpenMark(window);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(window->GetMarkState(), 2);
    RedrawWindow(window->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    Run();
    LOGBRUSH border{}, link{};
    ASSERT_NE(GetObject(Manager->GetFlatBrush(0), sizeof(border), &border), 0);
    ASSERT_NE(GetObject(Manager->GetPainter()->GetOwnerLinkBrush(Manager), sizeof(link), &link), 0);
    ASSERT_NE(border.lbColor, link.lbColor);
    const TRect frame = ScreenRect(window);
    const orv::TSurface surface = orv::headless::CaptureWindow(window->GetHandle());
    auto colour = [&](Integer x, Integer y) {
      return orv::PixelToColor(surface.Pixel(x - frame.Left, y - frame.Top)) & 0xFFFFFF;
    };
    const Integer midX = (mark.Left + mark.Right) / 2, midY = (mark.Top + mark.Bottom) / 2;
    EXPECT_EQ(colour(midX, mark.Top), border.lbColor);
    EXPECT_EQ(colour(mark.Left, midY), border.lbColor);
    EXPECT_EQ(colour(mark.Right - 1, midY), border.lbColor);
    EXPECT_EQ(colour(mark.Left + 1, mark.Top + 1), link.lbColor);
    EXPECT_EQ(colour(midX, mark.Bottom - 1), link.lbColor);
    // The next case has a toolbar of its own: hiding this one takes its popup along.
    bar->SetVisible(false);
    Run();
  }
}

// The popup is a toolbar: a click on a hidden button there closes it, also for a button whose
// CloseSubMenuOnClick keeps menus open, and the button's click runs.
TEST_F(BarQuickControlTest, AClickOnAHiddenButtonInThePopupClosesItAlsoWithoutCloseSubMenuOnClick) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Button", dsTop, 12, TNotifyEvent(&Log, &TClickLog::Click));
  auto* last = dynamic_cast<TdxBarButton*>(bar->GetLinks()->GetItem(11)->GetItem());
  ASSERT_NE(last, nullptr);
  last->SetCloseSubMenuOnClick(false);
  Show();
  TdxBarControl* window = WindowOf(bar);
  TdxBarQuickControl* popup = OpenMark(window);
  ASSERT_NE(popup, nullptr);
  TdxBarItemLink* link = nullptr;
  for (Integer i = 0; i < popup->GetItemLinks()->GetCount(); ++i)
    if (popup->GetItemLinks()->GetItem(i)->GetItem() == last) link = popup->GetItemLinks()->GetItem(i);
  ASSERT_NE(link, nullptr);
  MoveTo(LinkScreenCentre(link));
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseUp();
  Run();
  EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"Button12"}));
  EXPECT_EQ(window->GetQuickControl(), nullptr);
  EXPECT_EQ(TdxBarQuickControl::GetOpenQuickControl(), nullptr);
}

// A "More Buttons" popup opened with the mouse has no bar window with the keyboard: the arrows and
// Tab go to it all the same and select its first item, as they would in a menu opened by a click.
TEST_F(BarQuickControlTest, AnArrowOrTabInAPopupOpenedByTheMouseSelectsItsFirstItem) {
  for (const Word key : {Word(VK_DOWN), Word(VK_RIGHT), Word(VK_TAB)}) {
    SCOPED_TRACE(key);
    TdxBar* bar = AddToolbar("Button", dsTop, 12);
    Show();
    TdxBarControl* window = WindowOf(bar);
    TdxBarQuickControl* popup = OpenMark(window);
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->IsActive());
    PressKey(key);
    ASSERT_EQ(window->GetQuickControl(), popup);
    EXPECT_TRUE(popup->IsActive());
    TdxBarItemControl* selected = popup->GetSelectedItemControl();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected, popup->GetViewInfoControl(0));
    // Enter runs the item the key selected.
    const AnsiString caption = selected->GetCaption();
    selected->GetItem()->SetOnClick(TNotifyEvent(&Log, &TClickLog::Click));
    PressKey(VK_RETURN);
    ASSERT_EQ(Log.Clicks.size(), 1u);
    EXPECT_EQ(Log.Clicks.back(), std::string(caption));
    Log.Clicks.clear();
    bar->Free();
    Run();
  }
}
