// Toolbars moved and sized by the mouse on the headless desktop: dragged by the grip off the dock
// to float and by the caption back to a dock (the stored place follows), docked at the left edge,
// double clicks on the grip and the caption, a floating toolbar sized by its borders, and the
// "More Buttons" mark of a toolbar too short for its buttons, whose popup lists and runs the
// hidden ones.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarQuickCust.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/controls/tests/support/RunInAChild.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

class TMoveClicks : public TObject {
  ORV_CLASS(TMoveClicks, TObject)
 public:
  TMoveClicks() = default;
  void Click(TObject* sender) { Log.push_back(static_cast<TdxBarItem*>(sender)->GetCaption()); }
  std::vector<AnsiString> Log;
};

// The window that held the mouse each time the form was painted.
class TPaintCaptures : public TObject {
  ORV_CLASS(TPaintCaptures, TObject)
 public:
  TPaintCaptures() = default;
  void Paint(TObject*) { Captures.push_back(GetCapture()); }
  std::vector<HWND> Captures;
};

class ToolbarMoveTest : public BarFormTest {
 protected:
  ToolbarMoveTest() : BarFormTest({100, 100, 400, 260}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetStyle(bmsOffice11);
  }
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    BarFormTest::TearDown();
  }

  TdxBar* AddToolbar(const AnsiString& caption, TdxBarDockingStyle style, Integer count) {
    return AddTestToolbar(Manager, Form.get(), caption, style, count, TNotifyEvent(&Clicks, &TMoveClicks::Click));
  }
  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
  static TRect ScreenRect(TdxBarControl* window) {
    RECT r{};
    GetWindowRect(window->GetHandle(), &r);
    return TRect{r.Left, r.Top, r.Right, r.Bottom};
  }
  static TPoint ClientToScreenPoint(TWinControl* control, Integer x, Integer y) {
    POINT p{x, y};
    ClientToScreen(control->GetHandle(), &p);
    return TPoint{p.X, p.Y};
  }
  // Presses the left button at `from`, moves through `path` inside the move or size loop, and
  // lets the button go at the last point.
  static void Drag(const TPoint& from, const std::vector<TPoint>& path) {
    std::deque<std::function<void()>> steps;
    for (const TPoint& p : path) steps.push_back([p] { orv::headless::MouseMove(p.X, p.Y); });
    steps.push_back([] { orv::headless::MouseUp(); });
    PressAndRunLoopSteps(from, steps);
    EXPECT_TRUE(steps.empty()) << "the loop ended before the script did";
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  // Where a docked toolbar's grip lies: just inside its window before the client area.
  static TPoint GripPoint(TdxBarControl* window) {
    const TRect r = ScreenRect(window);
    return window->IsVertical() ? TPoint{(r.Left + r.Right) / 2, r.Top + 4} : TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
  }
  // Clicks the item at `index` of `bar`'s window; the captions of the items that ran, in order.
  std::vector<AnsiString> ClickItem(TdxBar* bar, Integer index) {
    Clicks.Log.clear();
    const TPoint button = Centre(bar->GetLinks()->GetItem(index)->GetControl()->GetItemRect());
    const TPoint at = ClientToScreenPoint(WindowOf(bar), button.X, button.Y);
    orv::headless::MouseMove(at.X, at.Y);
    orv::headless::Click(at.X, at.Y);
    Run();
    return Clicks.Log;
  }

  TMoveClicks Clicks;
};

}  // namespace

TEST_F(ToolbarMoveTest, TheGripDragsAndButtonsPressWhileOnlyFloatingSidesSize) {
  TdxBar* bar = AddToolbar("A", dsTop, 3);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  auto hit = [&](const TPoint& p) {
    return Integer(SendMessage(window->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y)));
  };
  // Docked: HTCLIENT everywhere for the system; the grip and the empty room drag, buttons press.
  EXPECT_EQ(hit(GripPoint(window)), HTCLIENT);
  EXPECT_EQ(window->GetLastHitCode(), HTCAPTION);
  const TRect first = bar->GetLinks()->GetItem(0)->GetItemRect();
  EXPECT_EQ(hit(ClientToScreenPoint(window, first.Left + 3, first.Top + 3)), HTCLIENT);
  EXPECT_EQ(window->GetLastHitCode(), HTCLIENT);

  bar->SetFloatLeft(150);
  bar->SetFloatTop(250);
  bar->SetDockingStyle(dsNone);
  window = WindowOf(bar);
  const TRect r = ScreenRect(window);
  const struct {
    TPoint At;
    Integer Code;
  } cases[] = {
      {TPoint{r.Left + 20, r.Top}, HTTOP},         {TPoint{r.Right - 1, r.Top + 12}, HTRIGHT},
      {TPoint{r.Left + 20, r.Bottom - 1}, HTBOTTOM}, {TPoint{r.Left, r.Top + 12}, HTLEFT},
      {TPoint{r.Left, r.Top}, HTTOP},              {TPoint{r.Right - 1, r.Bottom - 1}, HTRIGHT},  // no corners
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(hit(c.At), c.Code);
  }
  // The caption drags.
  const TRect caption = window->GetCaptionRect();
  EXPECT_EQ(hit(TPoint{r.Left + caption.Left + 6, r.Top + (caption.Top + caption.Bottom) / 2}), HTCLIENT);
  EXPECT_EQ(window->GetLastHitCode(), HTCAPTION);
}

TEST_F(ToolbarMoveTest, DraggingTheGripFloatsTheToolbarAndDraggingItsCaptionDocksItAgain) {
  Manager->SetWaitForDockingTime(0);
  TdxBar* menu = Manager->AddToolbar(true);
  menu->SetCaption("Menu");
  TdxBar* bar = AddToolbar("A", dsTop, 3);
  Show();
  TdxDockControl* top = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_EQ(top->GetRowCount(), 2);
  const Integer dockHeight = top->GetHeight();

  // Off the dock into the middle of the form: a floating window under the pointer.
  const TPoint grip = GripPoint(WindowOf(bar));
  const TPoint middle = ClientToScreenPoint(Form.get(), 200, 140);
  Drag(grip, {TPoint{grip.X + 5, grip.Y + 40}, middle});
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(bar->GetDockingStyle(), dsNone);
  EXPECT_EQ(window->GetDockingStyle(), dsNone);
  EXPECT_EQ(window->GetParent(), nullptr);
  EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
  TRect floating = ScreenRect(window);
  EXPECT_TRUE(middle.X >= floating.Left && middle.X < floating.Right && middle.Y >= floating.Top &&
              middle.Y < floating.Bottom);
  // The bar remembers where it floats, and the top site gave up the toolbar's row.
  EXPECT_EQ(bar->GetFloatLeft(), floating.Left);
  EXPECT_EQ(bar->GetFloatTop(), floating.Top);
  EXPECT_EQ(top->FindCol(window), nullptr);
  EXPECT_LT(top->GetHeight(), dockHeight);
  EXPECT_FALSE(window->IsMoving());

  // By the caption to the bottom edge of the form: docked at the bottom, in a row of its own.
  const TRect caption = window->GetCaptionRect();
  const TPoint grab{floating.Left + caption.Left + 8, floating.Top + (caption.Top + caption.Bottom) / 2};
  const TPoint bottom = ClientToScreenPoint(Form.get(), 120, Form->GetClientHeight() - 3);
  Drag(grab, {TPoint{grab.X, grab.Y + 20}, bottom});
  window = WindowOf(bar);
  EXPECT_EQ(bar->GetDockingStyle(), dsBottom);
  TdxDockControl* site = Manager->GetBars()->GetDockControl(dsBottom);
  ASSERT_NE(site->FindCol(window), nullptr);
  EXPECT_EQ(window->GetParent(), site);
  // The stored place is the place it took.
  EXPECT_EQ(bar->GetDockedDockingStyle(), dsBottom);
  EXPECT_EQ(bar->GetRow(), 0);
  EXPECT_TRUE(bar->GetOneOnRow());
  EXPECT_EQ(bar->GetDockedLeft(), window->GetLeft());
  EXPECT_GT(window->GetLeft(), 0);  // where the pointer held it, not at the row's start

  // And back up beside the main menu's row: the top site again, below the menu.
  const TPoint grip2 = GripPoint(window);
  const TPoint topPoint = ClientToScreenPoint(top, 30, top->GetHeight() + 2);
  Drag(grip2, {TPoint{grip2.X, grip2.Y - 30}, topPoint});
  window = WindowOf(bar);
  EXPECT_EQ(bar->GetDockingStyle(), dsTop);
  ASSERT_NE(top->FindCol(window), nullptr);
  EXPECT_EQ(bar->GetRow(), 1);
  EXPECT_EQ(top->IndexOfRow(top->FindCol(window)->GetRow()), 1);
}

// A toolbar dragged along its own row stays in it, on every side: at the top and left, where rows
// stack from the form's edge, and at the bottom and right, where they stand against the far edge
// while the toolbar moves; the first, middle and last rows alike.
TEST_F(ToolbarMoveTest, AToolbarAloneInItsRowDraggedAlongTheRowStaysInItsRow) {
  Manager->SetWaitForDockingTime(0);
  for (const TdxBarDockingStyle side : {dsTop, dsBottom, dsLeft, dsRight}) {
    const std::string name = side == dsTop ? "T" : side == dsBottom ? "B" : side == dsLeft ? "L" : "R";
    const Boolean vertical = side == dsLeft || side == dsRight;
    TdxBar* third = AddToolbar(AnsiString(name + "3"), side, 2);
    TdxBar* second = AddToolbar(AnsiString(name + "2"), side, 2);
    TdxBar* first = AddToolbar(AnsiString(name + "1"), side, 2);
    Show();
    TdxDockControl* site = Manager->GetBars()->GetDockControl(side);
    TdxBar* rows[] = {first, second, third};
    for (Integer moved = 0; moved < 3; ++moved) {
      SCOPED_TRACE(name + " site, row " + std::to_string(moved));
      ASSERT_EQ(site->GetRowCount(), 3);
      for (Integer i = 0; i < 3; ++i) ASSERT_EQ(rows[i]->GetRow(), i);
      const Integer depth = vertical ? site->GetWidth() : site->GetHeight();
      const Integer along = vertical ? WindowOf(rows[moved])->GetTop() : WindowOf(rows[moved])->GetLeft();
      const TPoint grip = GripPoint(WindowOf(rows[moved]));
      if (vertical)
        Drag(grip, {TPoint{grip.X, grip.Y + 10}, TPoint{grip.X, grip.Y + 30}});
      else
        Drag(grip, {TPoint{grip.X + 10, grip.Y}, TPoint{grip.X + 30, grip.Y}});
      EXPECT_EQ(site->GetRowCount(), 3);
      for (Integer i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]->GetRow(), i);
        EXPECT_TRUE(rows[i]->GetOneOnRow());
      }
      EXPECT_EQ(vertical ? site->GetWidth() : site->GetHeight(), depth);
      EXPECT_EQ(vertical ? WindowOf(rows[moved])->GetTop() : WindowOf(rows[moved])->GetLeft(), along + 30);
      // Back where it was for the next case.
      if (vertical)
        rows[moved]->SetDockedTop(0);
      else
        rows[moved]->SetDockedLeft(0);
    }
  }
}

// In a row too short for its toolbars, the toolbar dragged towards the row's start takes the one
// after it along: the pointer moves it, and the next toolbar, cut short before, gets the room.
TEST_F(ToolbarMoveTest, ATruncatedToolbarFollowsTheOneBeforeItDraggedTowardsTheRowsStart) {
  Manager->SetWaitForDockingTime(0);
  Manager->BeginUpdate();
  TdxBar* a = AddToolbar("A", dsTop, 6);
  TdxBar* b = AddToolbar("B", dsTop, 6);
  TdxBar* c = AddToolbar("C", dsTop, 6);
  for (TdxBar* bar : {a, b, c}) {
    bar->SetRow(0);
    bar->SetOneOnRow(false);
  }
  b->SetDockedLeft(60);
  c->SetDockedLeft(200);
  Manager->EndUpdate();
  Form->SetWidth(300);
  Show();
  TdxDockControl* top = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_EQ(top->GetRowCount(), 1);
  TdxBarControl* second = WindowOf(b);
  TdxBarControl* third = WindowOf(c);
  ASSERT_EQ(second->GetLeft(), 60);
  ASSERT_EQ(third->GetLeft(), 200);
  ASSERT_TRUE(third->IsTruncated());
  const TPoint grip = GripPoint(second);
  Drag(grip, {TPoint{grip.X - 5, grip.Y}, TPoint{grip.X - 15, grip.Y}});
  EXPECT_EQ(second->GetLeft(), 45);
  EXPECT_EQ(third->GetLeft(), second->GetLeft() + second->GetWidth());
  EXPECT_EQ(third->GetLeft() + third->GetWidth(), Form->GetClientWidth());
  EXPECT_LT(third->GetLeft(), 200);
}

TEST_F(ToolbarMoveTest, DockingAtTheLeftEdgeStandsTheToolbarUpright) {
  Manager->SetWaitForDockingTime(0);
  TdxBar* bar = AddToolbar("A", dsTop, 3);
  Show();
  const TPoint grip = GripPoint(WindowOf(bar));
  const TPoint left = ClientToScreenPoint(Form.get(), 2, 120);
  Drag(grip, {TPoint{grip.X + 10, grip.Y + 60}, left});
  TdxBarControl* window = WindowOf(bar);
  EXPECT_EQ(bar->GetDockingStyle(), dsLeft);
  EXPECT_TRUE(window->IsVertical());
  EXPECT_GT(window->GetHeight(), window->GetWidth());
  EXPECT_EQ(bar->GetDockedDockingStyle(), dsLeft);
}

TEST_F(ToolbarMoveTest, CtrlHeldKeepsTheToolbarFloatingNearADock) {
  Manager->SetWaitForDockingTime(0);
  TdxBar* bar = AddToolbar("A", dsNone, 3);
  bar->SetFloatLeft(200);
  bar->SetFloatTop(250);
  bar->SetDockingStyle(dsTop);
  bar->SetDockingStyle(dsNone);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_EQ(window->GetDockingStyle(), dsNone);
  const TRect before = ScreenRect(window);
  const TRect caption = window->GetCaptionRect();
  const TPoint grab{before.Left + caption.Left + 8, before.Top + (caption.Top + caption.Bottom) / 2};
  const TPoint topEdge = ClientToScreenPoint(Form.get(), 60, 2);
  // Ctrl held near the top edge: still floating, moved there.
  orv::headless::KeyDown(VK_CONTROL);
  Drag(grab, {topEdge});
  orv::headless::KeyUp(VK_CONTROL);
  orv::headless::ProcessMessages();
  EXPECT_EQ(bar->GetDockingStyle(), dsNone);
  EXPECT_NE(ScreenRect(WindowOf(bar)).Left, before.Left);
}

// A floating toolbar brought over a dock site docks only once the pointer has rested there for
// the manager's WaitForDockingTime, and a move meanwhile starts the wait again; a docked toolbar
// brought to another side changes sites at once.
TEST_F(ToolbarMoveTest, AFloatingToolbarDocksOnlyAfterThePointerRestsNearASite) {
  Manager->SetWaitForDockingTime(300);
  TdxBar* docked = AddToolbar("A", dsTop, 3);
  TdxBar* bar = AddToolbar("B", dsNone, 3);
  bar->SetFloatLeft(200);
  bar->SetFloatTop(250);
  bar->SetDockingStyle(dsTop);
  bar->SetDockingStyle(dsNone);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_EQ(window->GetDockingStyle(), dsNone);
  const TRect r = ScreenRect(window);
  const TRect caption = window->GetCaptionRect();
  const TPoint grab{r.Left + caption.Left + 8, r.Top + (caption.Top + caption.Bottom) / 2};
  const TPoint overTop = ClientToScreenPoint(Form.get(), 200, 8);
  // The clock moves only as the steps move it.
  std::vector<TdxBarDockingStyle> seen;
  auto note = [&] { seen.push_back(bar->GetDockingStyle()); };
  std::deque<std::function<void()>> steps{[&] { orv::headless::MouseMove(grab.X + 20, grab.Y + 20); },
                                          [&] { orv::headless::MouseMove(overTop.X, overTop.Y); },
                                          note,
                                          [] { orv::AdvanceClock(200); },
                                          note,
                                          [&] { orv::headless::MouseMove(overTop.X + 1, overTop.Y); },
                                          [] { orv::AdvanceClock(200); },
                                          note,
                                          [] { orv::AdvanceClock(100); },
                                          note,
                                          [] { orv::headless::MouseUp(); }};
  PressAndRunLoopSteps(grab, steps);
  EXPECT_TRUE(steps.empty()) << "the move loop ended before the pointer was let go";
  // Floating when the pointer came, 200 ms later, and 200 ms after it moved on; docked once it
  // rested 300 ms.
  EXPECT_EQ(seen, (std::vector<TdxBarDockingStyle>{dsNone, dsNone, dsNone, dsTop}));
  EXPECT_EQ(bar->GetDockingStyle(), dsTop);

  // Docked, a toolbar taken to the bottom edge is there before the clock moves on.
  TdxBarControl* first = WindowOf(docked);
  const TPoint grip = GripPoint(first);
  const TPoint bottom = ClientToScreenPoint(Form.get(), 100, Form->GetClientHeight() - 2);
  DWORD before = 0, after = 1;
  TdxBarDockingStyle there = dsNone;
  std::deque<std::function<void()>> moves{[&] { orv::headless::MouseMove(grip.X + 10, grip.Y + 60); },
                                          [&] {
                                            before = GetTickCount();
                                            orv::headless::MouseMove(bottom.X, bottom.Y);
                                          },
                                          [&] {
                                            there = docked->GetDockingStyle();
                                            after = GetTickCount();
                                          },
                                          [] { orv::headless::MouseUp(); }};
  PressAndRunLoopSteps(grip, moves);
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(there, dsBottom);
  EXPECT_EQ(after, before);
}

// What waited to be painted is painted before the loop takes the mouse (not inside the loop, with
// the mouse held); the design controller knows a toolbar is moving while the loop runs.
TEST_F(ToolbarMoveTest, TheMoveLoopPaintsWhatWaitedFirstAndIsKnownAsMovingWhileItRuns) {
  TdxBar* bar = AddToolbar("A", dsTop, 3);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  TPaintCaptures paints;
  Form->SetOnPaint(TNotifyEvent(&paints, &TPaintCaptures::Paint));
  InvalidateRect(Form->GetHandle(), nullptr, FALSE);
  const TPoint from = GripPoint(window);
  std::vector<bool> movingInLoop;
  std::deque<std::function<void()>> steps{
      [&] {
        movingInLoop.push_back(GetBarDesignController()->IsMoving());
        orv::headless::MouseMove(from.X + 3, from.Y);
      },
      [&] {
        movingInLoop.push_back(GetBarDesignController()->IsMoving());
        orv::headless::MouseUp();
      }};
  PressAndRunLoopSteps(from, steps);
  Form->SetOnPaint(TNotifyEvent());
  ASSERT_TRUE(steps.empty()) << "the loop ended before the script did";
  EXPECT_EQ(movingInLoop, (std::vector<bool>{true, true}));
  EXPECT_FALSE(GetBarDesignController()->IsMoving());
  ASSERT_FALSE(paints.Captures.empty());
  EXPECT_EQ(paints.Captures.front(), nullptr) << "the form was painted with the mouse held by the loop";
}

// Also while the user customizes the bars, when the form under them takes no input of its own.
TEST_F(ToolbarMoveTest, DoubleClicksOnTheGripAndTheCaptionToggleDocking) {
  TdxBar* bar = AddToolbar("A", dsTop, 2);
  Show();
  for (const Boolean customizing : {false, true}) {
    SCOPED_TRACE(customizing ? "customizing" : "in use");
    if (customizing) {
      Manager->SetCustomizingMode(true);
      orv::headless::ProcessMessages();
      ASSERT_FALSE(IsWindowEnabled(Form->GetHandle()));
      // The customization form beside the bars' form, not over it.
      TForm* form = GetActiveCustomizationForm();
      ASSERT_NE(form, nullptr);
      form->SetBounds(600, 400, form->GetWidth(), form->GetHeight());
      orv::headless::ProcessMessages();
    }
    const TPoint grip = GripPoint(WindowOf(bar));
    orv::headless::DoubleClick(grip.X, grip.Y);
    orv::headless::ProcessMessages();
    EXPECT_EQ(bar->GetDockingStyle(), dsNone);
    TdxBarControl* window = WindowOf(bar);
    const TRect r = ScreenRect(window);
    const TRect caption = window->GetCaptionRect();
    orv::headless::DoubleClick(r.Left + caption.Left + 8, r.Top + (caption.Top + caption.Bottom) / 2);
    orv::headless::ProcessMessages();
    EXPECT_EQ(bar->GetDockingStyle(), dsTop);
  }
  Manager->SetCustomizingMode(false);
}

TEST_F(ToolbarMoveTest, DraggingAFloatingToolbarsSideWrapsItsButtonsIntoRows) {
  TdxBar* bar = AddToolbar("A", dsNone, 4);
  bar->SetFloatLeft(150);
  bar->SetFloatTop(200);
  bar->SetFloatClientWidth(1000);  // room for one row
  bar->SetDockingStyle(dsTop);
  bar->SetDockingStyle(dsNone);
  Show();
  TdxBarControl* window = WindowOf(bar);
  const TRect before = ScreenRect(window);
  const Integer buttonWidth = bar->GetLinks()->GetItem(0)->GetControl()->CalcWidth();
  // The right side dragged in to a little more than two buttons: two rows of two.
  const TPoint side{before.Right - 1, (before.Top + before.Bottom) / 2};
  const Integer target = before.Left + 2 * buttonWidth + 12;
  Drag(side, {TPoint{side.X - 10, side.Y}, TPoint{target, side.Y}});
  const TRect after = ScreenRect(window);
  EXPECT_EQ(after.Left, before.Left);
  EXPECT_LT(after.Width(), before.Width());
  EXPECT_GT(after.Height(), before.Height());
  EXPECT_EQ(bar->GetFloatClientWidth(), window->GetClientWidth());
  const TRect third = bar->GetLinks()->GetItem(2)->GetItemRect();
  EXPECT_EQ(third.Left, 0);  // the third button starts the second row
  EXPECT_GT(third.Top, 0);

  // The bottom side dragged back up: as wide as needed to stay that low.
  const TRect now = ScreenRect(window);
  const TPoint bottomSide{(now.Left + now.Right) / 2, now.Bottom - 1};
  Drag(bottomSide, {TPoint{bottomSide.X, bottomSide.Y - 30}});
  EXPECT_EQ(ScreenRect(window).Height(), before.Height());
  EXPECT_EQ(bar->GetLinks()->GetItem(3)->GetItemRect().Top, 0);
}

// Dragging the top or bottom side takes the first layout, narrowing from one row, that is at
// least as tall as the side was dragged: a few pixels past the row's edge wraps the buttons into
// one more row, and a few pixels back up leaves the rows as they are.
TEST_F(ToolbarMoveTest, DraggingAFloatingToolbarsBottomSideWrapsOnceItPassesTheRowsEdge) {
  TdxBar* bar = AddToolbar("A", dsNone, 4);
  bar->SetFloatLeft(150);
  bar->SetFloatTop(200);
  bar->SetFloatClientWidth(1000);  // room for one row
  bar->SetDockingStyle(dsTop);
  bar->SetDockingStyle(dsNone);
  Show();
  TdxBarControl* window = WindowOf(bar);
  const TRect oneRow = ScreenRect(window);
  const Integer buttonWidth = bar->GetLinks()->GetItem(0)->GetControl()->CalcWidth();
  const Integer rowHeight = bar->GetLinks()->GetItem(0)->GetRowThickness();
  Integer drags = 0;
  auto dragBottom = [&](Integer dy) {
    // Each press at another place along the side: two at one place would be a double click.
    const TRect now = ScreenRect(window);
    const TPoint side{now.Left + 10 + 8 * drags++, now.Bottom - 1};
    Drag(side, {TPoint{side.X, side.Y + dy / 2}, TPoint{side.X, side.Y + dy}});
  };

  dragBottom(5);
  const TRect twoRows = ScreenRect(window);
  EXPECT_EQ(twoRows.Height(), oneRow.Height() + rowHeight);
  EXPECT_EQ(twoRows.Width(), oneRow.Width() - buttonWidth);  // three buttons, then the fourth
  const TRect fourth = bar->GetLinks()->GetItem(3)->GetItemRect();
  EXPECT_EQ(fourth.Left, 0);
  EXPECT_GT(fourth.Top, 0);

  dragBottom(-5);
  EXPECT_EQ(ScreenRect(window).Height(), twoRows.Height());
  EXPECT_GT(bar->GetLinks()->GetItem(3)->GetItemRect().Top, 0);

  dragBottom(-rowHeight);
  EXPECT_EQ(ScreenRect(window).Height(), oneRow.Height());
  EXPECT_EQ(bar->GetLinks()->GetItem(3)->GetItemRect().Top, 0);
}

TEST_F(ToolbarMoveTest, TheMarkOfAShortToolbarListsAndRunsItsHiddenButtons) {
  TdxBar* bar = AddToolbar("Button", dsTop, 12);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_TRUE(window->IsTruncated());
  ASSERT_TRUE(window->IsMarkVisible());
  // The shown buttons end before the mark; the rest have no room.
  const TRect mark = window->GetMarkRect();
  std::vector<AnsiString> hidden;
  for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i) {
    TdxBarItemLink* link = bar->GetLinks()->GetItem(i);
    if (link->GetItemRect().Right <= link->GetItemRect().Left)
      hidden.push_back(link->GetItem()->GetCaption());
    else
      EXPECT_LE(link->GetItemRect().Right, mark.Left) << link->GetItem()->GetCaption();
  }
  ASSERT_FALSE(hidden.empty());

  // Hovering lights the mark; a click opens its popup under it with the hidden buttons.
  const TPoint at = ClientToScreenPoint(window, (mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2);
  orv::headless::MouseMove(at.X, at.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(window->GetMarkState(), 1);
  orv::headless::Click(at.X, at.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(window->GetMarkState(), 2);
  TdxBarQuickControl* popup = window->GetQuickControl();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(IsWindowVisible(popup->GetHandle()));
  // The hidden buttons, then the quick-customization entry in a group of its own.
  std::vector<AnsiString> listed;
  const Integer count = popup->GetItemLinks()->GetCount();
  for (Integer i = 0; i + 1 < count; ++i) listed.push_back(popup->GetItemLinks()->GetItem(i)->GetItem()->GetCaption());
  EXPECT_EQ(listed, hidden);
  ASSERT_GE(count, 1);
  EXPECT_NE(dynamic_cast<TdxBarQuickAccessItem*>(popup->GetItemLinks()->GetItem(count - 1)->GetItem()), nullptr);
  EXPECT_TRUE(popup->GetItemLinks()->GetItem(count - 1)->GetBeginGroup());
  TdxBarQuickControl* menu = popup;
  RECT menuRect{};
  GetWindowRect(menu->GetHandle(), &menuRect);
  const TRect markScreen = window->GetMarkScreenRect();
  EXPECT_GE(menuRect.Top, markScreen.Bottom - 1);
  EXPECT_LE(menuRect.Left, markScreen.Right);

  // A click on a listed button runs it and closes the popup; the mark is normal again.
  TdxBarItemLink* last = menu->GetItemLinks()->GetItem(menu->GetItemLinks()->GetCount() - 2);
  const TRect item = last->GetItemRect();
  const TPoint itemAt = ClientToScreenPoint(menu, (item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
  orv::headless::Click(itemAt.X, itemAt.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(Clicks.Log, (std::vector<AnsiString>{hidden.back()}));
  EXPECT_EQ(window->GetMarkState(), 0);
  EXPECT_EQ(window->GetQuickControl(), nullptr);

  // Clicking the mark while its popup is open closes it without opening it again.
  orv::headless::Click(at.X, at.Y);
  orv::headless::ProcessMessages();
  ASSERT_EQ(window->GetMarkState(), 2);
  orv::headless::Click(at.X, at.Y);
  orv::headless::ProcessMessages();
  EXPECT_NE(window->GetMarkState(), 2);
  EXPECT_EQ(window->GetQuickControl(), nullptr);
}

// The toolbar with the mark at its end, as the screen shows it: a short toolbar with hidden
// buttons and a whole one (only the customize arrow), in the flat and Office 2003 looks.
TEST_F(ToolbarMoveTest, GoldenImagesOfTheMark) {
  const struct {
    TdxBarManagerStyle Style;
    const char* Golden;
  } cases[] = {{bmsFlat, "toolbar-mark-flat.png"}, {bmsOffice11, "toolbar-mark-office11.png"}};
  TdxBar* shortBar = AddToolbar("Button", dsTop, 12);
  TdxBar* wholeBar = AddToolbar("C", dsTop, 2);
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Golden);
    Manager->SetStyle(c.Style);
    Run();
    ASSERT_TRUE(WindowOf(shortBar)->IsTruncated());
    ASSERT_FALSE(WindowOf(wholeBar)->IsTruncated());
    TdxDockControl* top = Manager->GetBars()->GetDockControl(dsTop);
    EXPECT_TRUE(MatchBarGolden(orv::headless::CaptureWindow(top->GetHandle()), c.Golden));
  }
}

// While the user customizes the bars a press on a toolbar's grip selects the toolbar and a drag
// from there still moves it: off its dock into the middle of the form it floats.
TEST_F(ToolbarMoveTest, DraggingTheGripMovesTheToolbarWhileTheBarsAreCustomized) {
  Manager->SetWaitForDockingTime(0);
  TdxBar* bar = AddToolbar("A", dsTop, 3);
  Show();
  Manager->SetCustomizingMode(true);
  orv::headless::ProcessMessages();
  ASSERT_TRUE(Manager->IsCustomizing());
  const TPoint grip = GripPoint(WindowOf(bar));
  const TPoint middle = ClientToScreenPoint(Form.get(), 200, 140);
  Drag(grip, {TPoint{grip.X + 5, grip.Y + 40}, middle});
  EXPECT_EQ(bar->GetDockingStyle(), dsNone);
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  const TRect floating = ScreenRect(window);
  EXPECT_TRUE(middle.X >= floating.Left && middle.X < floating.Right && middle.Y >= floating.Top &&
              middle.Y < floating.Bottom);
  Manager->SetCustomizingMode(false);
}

// The program frees or hides a floating toolbar (a timer's handler, say) while the user drags its
// side: the sizing stops with the window, and the toolbar left on the form still takes clicks.
TEST_F(ToolbarMoveTest, AFloatingToolbarFreedOrHiddenWhileItsSideIsDraggedEndsTheSizing) {
  for (const Boolean freed : {true, false}) {
    SCOPED_TRACE(freed ? "freed" : "hidden");
    TdxBar* bar = AddToolbar("A", dsNone, 4);
    bar->SetFloatLeft(150);
    bar->SetFloatTop(200);
    TdxBar* other = AddToolbar("B", dsTop, 2);
    Show();
    TdxBarControl* window = WindowOf(bar);
    ASSERT_NE(window, nullptr);
    const HWND handle = window->GetHandle();
    const TRect before = ScreenRect(window);
    const TPoint side{before.Right - 1, (before.Top + before.Bottom) / 2};
    std::deque<std::function<void()>> steps{
        [&] { orv::headless::MouseMove(side.X - 10, side.Y); },
        [&] {
          if (freed)
            bar->Free();
          else
            bar->SetVisible(false);
        },
        [&] { orv::headless::MouseMove(side.X - 30, side.Y); },
        [&] { orv::headless::MouseMove(side.X - 40, side.Y); },
        [] { orv::headless::MouseUp(); }};
    PressAndRunLoopSteps(side, steps);
    // The user goes on dragging and lets go after the sizing ended.
    for (; !steps.empty(); steps.pop_front()) steps.front()();
    Run();
    EXPECT_FALSE(IsWindow(handle) && IsWindowVisible(handle));
    EXPECT_EQ(GetCapture(), nullptr);
    if (!freed) {
      EXPECT_EQ(bar->GetControl(), nullptr);
    }
    EXPECT_EQ(ClickItem(other, 1), std::vector<AnsiString>{"B2"});
    other->Free();
    if (!freed) bar->Free();
    Run();
  }
}

// The user drags a docked toolbar off its dock by the grip, and the program's
// OnBarDockingStyleChange frees the bar manager, the form holding it, or the toolbar: that goes,
// the drag ends with the mouse free, and the program goes on. Each case runs in a copy of the
// test process, so that a crash fails it by name.
TEST_F(ToolbarMoveTest, AToolbarDraggedOffItsDockWhileItsDockingHandlerFreesItOrItsManagerGoesCleanly) {
  TdxBar* bar = AddToolbar("A", dsTop, 3);
  TdxBar* other = AddToolbar("B", dsBottom, 2);
  Show();
  for (const TBarFreesCase& c : kBarFreesCases) {
    SCOPED_TRACE(c.Name);
    const orv::test::TRunEnd end = orv::test::RunInAChild([&] {
      TdxBarManager* manager = Manager;
      orv::TObjectLinkGuard managerAlive(manager), barAlive(bar);
      TBarFreeOnce freeIt(c.Frees, manager, Form, bar);
      const auto onDockingStyleChange = [&](TdxBarManager*, TdxBar*) { freeIt(); };
      manager->SetOnBarDockingStyleChange(TdxBarEvent::Callable(onDockingStyleChange));
      const TPoint grip = GripPoint(WindowOf(bar));
      const TPoint middle{grip.X + 60, grip.Y + 140};
      std::deque<std::function<void()>> steps{[&] { orv::headless::MouseMove(grip.X + 5, grip.Y + 40); },
                                              [&] { orv::headless::MouseMove(middle.X, middle.Y); },
                                              [] { orv::headless::MouseUp(); }};
      PressAndRunLoopSteps(grip, steps);
      // The user lets go after the drag ended.
      for (; !steps.empty(); steps.pop_front()) steps.front()();
      Run();
      if (!freeIt.Done) ::_exit(3);
      if (barAlive.Alive()) ::_exit(4);
      if (managerAlive.Alive() != (c.Frees == TBarFrees::Toolbar)) ::_exit(5);
      if (GetCapture()) ::_exit(6);
      // The other toolbar still works.
      if (managerAlive.Alive() && ClickItem(other, 1) != std::vector<AnsiString>{"B2"}) ::_exit(7);
      Form.reset();
    });
    EXPECT_EQ(end, orv::test::TRunEnd::Returned);
  }
}
