// Where a bar's window stands and when it shows: a Hidden bar still shows (it is only left out of
// the lists), a bar that may not float stays docked when dragged off, positions are kept when
// other toolbars push a bar and when it hides, setting a shown bar's place moves its window, and
// multi-line wrapping re-lays out a docked toolbar.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

class BarPlacementTest : public BarFormTest {
 protected:
  BarPlacementTest() : BarFormTest({100, 100, 400, 260}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    // A look whose docked toolbars have a grip to drag them by.
    Manager->SetStyle(bmsOffice11);
  }

  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    BarFormTest::TearDown();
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
  // Presses the left button at `from`, moves through `path` inside the move loop and lets the
  // button go at the last point.
  static void Drag(const TPoint& from, const std::vector<TPoint>& path) {
    std::deque<std::function<void()>> steps;
    for (const TPoint& p : path) steps.push_back([p] { orv::headless::MouseMove(p.X, p.Y); });
    steps.push_back([] { orv::headless::MouseUp(); });
    PressAndRunLoopSteps(from, steps);
    EXPECT_TRUE(steps.empty()) << "the loop ended before the script did";
  }
  static TPoint GripPoint(TdxBarControl* window) {
    const TRect r = ScreenRect(window);
    return TPoint{r.Left + 4, (r.Top + r.Bottom) / 2};
  }
};

TEST_F(BarPlacementTest, AHiddenBarStillShowsAndKeepsItsWindowThroughAWholeRowChange) {
  TdxBar* bar = AddToolbar("A", dsTop, 2);
  bar->SetHidden(true);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window->GetHandle()));

  bar->SetWholeRow(true);
  window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
  EXPECT_TRUE(bar->GetHidden());
  EXPECT_EQ(window->GetWidth(), Manager->GetBars()->GetDockControl(dsTop)->GetClientWidth());
}

TEST_F(BarPlacementTest, DraggingOffTheDockFloatsOnlyABarAllowedToFloat) {
  Manager->SetWaitForDockingTime(0);
  const struct {
    TdxBarDockingStyles NotDocking;
    TdxBarDockingStyle After;
  } cases[] = {{TdxBarDockingStyles{}, dsNone}, {TdxBarDockingStyles{dsNone}, dsTop}};
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.After);
    TdxBar* bar = AddToolbar("A", dsTop, 2);
    bar->SetNotDocking(c.NotDocking);
    orv::headless::ProcessMessages();
    TdxBarControl* window = WindowOf(bar);
    ASSERT_NE(window, nullptr);
    const TPoint grip = GripPoint(window);
    POINT middle{200, 140};
    ClientToScreen(Form->GetHandle(), &middle);
    Drag(grip, {TPoint{middle.X, middle.Y}});
    EXPECT_EQ(bar->GetDockingStyle(), c.After);
    window = WindowOf(bar);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDockingStyle(), c.After);
    EXPECT_TRUE(IsWindowVisible(window->GetHandle()));
    bar->Free();
  }
}

// Two toolbars share the top row; the first grows and pushes the second along. The second is
// hidden there and the first shrinks again: shown again, the second comes back where it stood.
TEST_F(BarPlacementTest, APushedToolbarStoresWhereItStandsAndComesBackThereWhenShownAgain) {
  Manager->BeginUpdate();
  TdxBar* first = AddToolbar("A", dsTop, 1);
  TdxBar* second = AddToolbar("B", dsTop, 1);
  for (TdxBar* bar : {first, second}) {
    bar->SetOneOnRow(false);
    bar->SetRow(0);
  }
  second->SetDockedLeft(60);
  Manager->EndUpdate();
  Show();
  TdxBarControl* pushed = WindowOf(second);
  ASSERT_NE(pushed, nullptr);
  ASSERT_EQ(pushed->GetLeft(), 60);
  ASSERT_EQ(WindowOf(first)->GetTop(), pushed->GetTop());

  std::vector<TdxBarItem*> extra;
  for (Integer i = 0; i < 4; ++i) {
    extra.push_back(NewTestButton(Manager, Form.get(), "Extra"));
    first->GetLinks()->AddItem(extra.back());
  }
  orv::headless::ProcessMessages();
  const Integer pushedLeft = pushed->GetLeft();
  ASSERT_GT(pushedLeft, 60);
  // What a layout save writes is where the window stands.
  EXPECT_EQ(second->GetDockedLeft(), pushedLeft);

  second->SetVisible(false);
  for (TdxBarItem* item : extra) item->Free();
  orv::headless::ProcessMessages();
  EXPECT_EQ(second->GetDockedLeft(), pushedLeft);
  second->SetVisible(true);
  ASSERT_NE(WindowOf(second), nullptr);
  EXPECT_EQ(WindowOf(second)->GetLeft(), pushedLeft);
}

// A toolbar given links in an update grows when its own place is taken again at the update's end:
// the site's far edge holding it back is no push by another toolbar, so its bar keeps the place
// it asked for (and a layout save writes that), also when a toolbar placed before it asked its site
// to lay out first; a wider form gives it back that place.
TEST_F(BarPlacementTest, AToolbarThatOutgrowsItsRowInAnUpdateKeepsThePlaceItAskedFor) {
  TdxBar* first = AddToolbar("Z", dsTop, 2);
  TdxBar* grown = AddToolbar("A", dsTop, 2);
  Manager->BeginUpdate();
  first->SetRow(0);
  grown->SetRow(1);
  grown->SetDockedLeft(300);
  Manager->EndUpdate();
  Show();
  ASSERT_NE(WindowOf(grown), nullptr);
  ASSERT_EQ(WindowOf(grown)->GetLeft(), 300);

  Manager->BeginUpdate();
  for (Integer i = 0; i < 5; ++i) grown->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), "More"));
  Manager->EndUpdate();
  orv::headless::ProcessMessages();
  TdxBarControl* window = WindowOf(grown);
  ASSERT_NE(window, nullptr);
  // Held back by the site's edge: it ends there.
  ASSERT_LT(window->GetLeft(), 300);
  ASSERT_EQ(window->GetLeft() + window->GetWidth(), WindowOf(first)->GetParent()->GetClientWidth());
  EXPECT_EQ(grown->GetDockedLeft(), 300);

  Form->SetWidth(Form->GetWidth() + 400);
  orv::headless::ProcessMessages();
  EXPECT_EQ(WindowOf(grown)->GetLeft(), 300);
}

TEST_F(BarPlacementTest, SettingADockedPlaceMovesTheWindowAtOnceOrWhenTheUpdateEnds) {
  TdxBar* bar = AddToolbar("A", dsTop, 2);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->GetLeft(), 0);

  bar->SetDockedLeft(60);
  window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetLeft(), 60);

  bar->Updating();
  bar->SetDockedLeft(90);
  EXPECT_EQ(WindowOf(bar)->GetLeft(), 60);
  bar->Updated();
  EXPECT_EQ(WindowOf(bar)->GetLeft(), 90);
  EXPECT_EQ(bar->GetDockedLeft(), 90);
}

TEST_F(BarPlacementTest, SettingAFloatingPlaceOrClientWidthMovesOrSizesTheWindow) {
  TdxBar* bar = AddToolbar("A", dsTop, 8);
  bar->SetFloatLeft(150);
  bar->SetFloatTop(250);
  bar->SetFloatClientWidth(1000);  // room for one line
  bar->SetDockingStyle(dsNone);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ScreenRect(window).Left, 150);

  bar->SetFloatLeft(170);
  bar->SetFloatTop(230);
  EXPECT_EQ(ScreenRect(window).Left, 170);
  EXPECT_EQ(ScreenRect(window).Top, 230);

  // Half the width: the buttons wrap into more lines.
  const Integer oneLine = window->GetClientHeight();
  const Integer width = window->GetClientWidth();
  bar->SetFloatClientWidth(width / 2);
  EXPECT_LT(window->GetClientWidth(), width);
  EXPECT_GT(window->GetClientHeight(), oneLine);
  EXPECT_EQ(ScreenRect(window).Left, 170);
}

// A toolbar floated with no width stored for it wraps its buttons at the narrowest width they
// allow; the user widens it by its side.
TEST_F(BarPlacementTest, AToolbarFloatedWithoutAStoredWidthIsAsNarrowAsItsButtonsAllow) {
  TdxBar* bar = AddToolbar("A", dsTop, 8);
  ASSERT_EQ(bar->GetFloatClientWidth(), 0);
  bar->SetDockingStyle(dsNone);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  const TRect first = bar->GetLinks()->GetItem(0)->GetItemRect();
  const TRect last = bar->GetLinks()->GetItem(7)->GetItemRect();
  EXPECT_GT(last.Top, first.Top) << "the buttons wrap into rows";
  EXPECT_LT(window->GetClientWidth(), 8 * first.Width()) << "narrower than one row of them";
  EXPECT_EQ(window->GetClientWidth(), window->CalcFloatingSize(0).cx);
}

TEST_F(BarPlacementTest, MultiLineWrapsTheButtonsOfADockedToolbarAtOnce) {
  TdxBar* bar = AddToolbar("Long", dsTop, 20);
  Show();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  const Integer oneLine = window->GetHeight();
  bar->SetMultiLine(true);
  ASSERT_EQ(WindowOf(bar), window);
  EXPECT_GT(window->GetHeight(), oneLine);
  bar->SetMultiLine(false);
  EXPECT_EQ(window->GetHeight(), oneLine);
}

}  // namespace

namespace {

// What a handler of the bar events sees of the bar's window.
class TBarWindowWatch : public TObject {
  ORV_CLASS(TBarWindowWatch, TObject)
 public:
  TBarWindowWatch() = default;
  void VisibleChange(TdxBarManager*, TdxBar* bar) {
    auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
    Log.push_back(AnsiString(bar->GetVisible() ? "shown:" : "hidden:") +
                  (window && window->HandleAllocated() && IsWindowVisible(window->GetHandle()) ? "window" : "none"));
  }
  void DockingStyleChange(TdxBarManager*, TdxBar* bar) {
    auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
    Log.push_back("dock:" + AnsiString(window && window->GetDockingStyle() == bar->GetDockingStyle() ? "window follows"
                                                                                                   : "window behind"));
  }
  std::vector<AnsiString> Log;
};

}  // namespace

// The bar events come once the bar's window stands as the change left it: shown or gone, on its
// new side.
TEST_F(BarPlacementTest, BarEventsComeAfterTheWindowFollowsTheChange) {
  TdxBar* bar = AddToolbar("A", dsTop, 2);
  Show();
  TBarWindowWatch watch;
  Manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent(&watch, &TBarWindowWatch::VisibleChange));
  Manager->SetOnBarDockingStyleChange(TdxBarEvent(&watch, &TBarWindowWatch::DockingStyleChange));
  bar->SetDockingStyle(dsLeft);
  bar->SetDockingStyle(dsNone);
  bar->SetVisible(false);
  bar->SetVisible(true);
  Run();
  EXPECT_EQ(watch.Log, (std::vector<AnsiString>{"dock:window follows", "dock:window follows", "hidden:none",
                                                "shown:window"}));
  Manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent());
  Manager->SetOnBarDockingStyleChange(TdxBarEvent());
}

namespace {

class TActionState : public TObject {
  ORV_CLASS(TActionState, TObject)
 public:
  TActionState() = default;
  void Update(TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(Available); }
  Boolean Available = true;
};

}  // namespace

// The application's idle update reaches the actions of the buttons on docked toolbars: a button
// follows its action's OnUpdate without its toolbar being touched.
TEST_F(BarPlacementTest, TheIdleActionUpdateReachesTheButtonsOfDockedToolbars) {
  TdxBar* bar = AddToolbar("A", dsTop, 1);
  auto* actions = new TActionList(Form.get());
  auto* action = new TAction(Form.get());
  action->SetActionList(actions);
  TActionState state;
  action->SetOnUpdate(TNotifyEvent(&state, &TActionState::Update));
  TdxBarItem* button = bar->GetLinks()->GetItem(0)->GetItem();
  button->SetAction(action);
  Show();
  ASSERT_TRUE(button->GetEnabled());
  state.Available = false;
  Form->UpdateActions();
  EXPECT_FALSE(button->GetEnabled());
  state.Available = true;
  Form->UpdateActions();
  EXPECT_TRUE(button->GetEnabled());
  action->SetOnUpdate(TNotifyEvent());
}

// A click on the free room of a dock site of an inactive form brings that form forward and makes
// it active, though the site itself never takes the activation.
TEST_F(BarPlacementTest, AClickOnTheFreeRoomOfADockSiteActivatesItsForm) {
  TdxBar* bar = AddToolbar("A", dsTop, 1);
  Show();
  TdxDockControl* site = bar->GetRealDockControl();
  ASSERT_NE(site, nullptr);
  orv::test::Owned<TForm> other(new TForm(nullptr));
  other->SetBounds(500, 100, 200, 150);
  other->AfterConstruction();
  other->Show();
  Run();
  ASSERT_EQ(GetActiveWindow(), other->GetHandle());
  const TRect room = ScreenRect(site);
  ASSERT_GT(room.Right - 3, ScreenRect(WindowOf(bar)).Right);
  orv::headless::Click(room.Right - 3, (room.Top + room.Bottom) / 2);
  Run();
  EXPECT_EQ(GetActiveWindow(), Form->GetHandle());
  EXPECT_NE(GetActiveWindow(), site->GetHandle());
}

namespace {

class TBarDeleteWatch : public TObject {
  ORV_CLASS(TBarDeleteWatch, TObject)
 public:
  TBarDeleteWatch() = default;
  void Delete(TdxBarManager*, TdxBar* bar) {
    auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
    Log.push_back(AnsiString(bar->GetVisible() ? "visible:" : "hidden:") +
                  (window && window->HandleAllocated() && IsWindowVisible(window->GetHandle()) ? "window" : "none") +
                  (bar->GetDockRow() ? ":in its row" : ":in no row"));
  }
  std::vector<AnsiString> Log;
};

}  // namespace

// OnBarDelete comes while the bar is still whole: shown, with its window, in its row.
TEST_F(BarPlacementTest, OnBarDeleteSeesTheBarAsItStoodBeforeItGoes) {
  AddToolbar("A", dsTop, 1);
  TdxBar* second = AddToolbar("B", dsTop, 1);
  Show();
  TBarDeleteWatch watch;
  Manager->SetOnBarDelete(TdxBarEvent(&watch, &TBarDeleteWatch::Delete));
  second->Free();
  Run();
  EXPECT_EQ(watch.Log, (std::vector<AnsiString>{"visible:window:in its row"}));
  Manager->SetOnBarDelete(TdxBarEvent());
}

// A dock site laid out again comes in front of the form's other children, so that a control
// placed over the form's edge later does not hide the toolbars.
TEST_F(BarPlacementTest, ADockSiteLaidOutComesInFrontOfAControlPlacedOverIt) {
  TdxBar* first = AddToolbar("A", dsTop, 2);
  Show();
  TdxDockControl* top = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(top, nullptr);
  auto* panel = new TPanel(Form.get());
  panel->SetBounds(0, 0, Form->GetClientWidth(), 40);
  panel->SetParent(Form.get());
  Run();
  const POINT beside{Form->GetClientWidth() - 5, 5};
  ASSERT_LT(WindowOf(first)->GetLeft() + WindowOf(first)->GetWidth(), beside.X);
  panel->BringToFront();
  ASSERT_EQ(ChildWindowFromPointEx(Form->GetHandle(), beside, CWP_SKIPINVISIBLE), panel->GetHandle());
  first->SetDockedLeft(10);
  Run();
  EXPECT_EQ(ChildWindowFromPointEx(Form->GetHandle(), beside, CWP_SKIPINVISIBLE), top->GetHandle());
}
