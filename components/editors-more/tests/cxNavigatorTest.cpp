// The navigator buttons: defaults, enabling by the navigated data, layout of the row, clicks,
// auto-repeat of Prior and Next, the delete confirmation, and the notifier.
#include <gtest/gtest.h>

#include "components/editors-more/cxNavigator.h"
#include "components/editors-more/tests/EditorsMoreFixture.h"

using namespace edmore_test;

namespace {

class TTestData : public IcxNavigator {
 public:
  Boolean CanAppend() override { return true; }
  Boolean CanDelete() override { return true; }
  Boolean CanEdit() override { return true; }
  Boolean CanInsert() override { return true; }
  Boolean IsActive() override { return Active; }
  Boolean IsBof() override { return Bof; }
  Boolean IsBookmarkAvailable() override { return false; }
  Boolean IsEditing() override { return Editing; }
  Boolean IsEof() override { return false; }
  void ClearBookmark() override {}
  void DoAction(Integer buttonIndex) override { Actions.push_back(buttonIndex); }
  Boolean Active = true;
  // Starting at the beginning of the data leaves First and Prior disabled until a test clears
  // this.
  Boolean Bof = true;
  Boolean Editing = false;
  std::vector<Integer> Actions;
};

class TTestHost : public TObject, public IcxNavigatorOwner {
 public:
  explicit TTestHost(TWinControl* control) : Control(control) {
    Buttons.reset(new TcxNavigatorControlButtons(this));
    Buttons->SetOnGetControl(TcxNavigatorGetControlEvent(this, &TTestHost::GetData));
    LookAndFeel.reset(new TcxLookAndFeel(nullptr));
  }
  // The pointer is to the host's own member, so the caller must not free it. With HasData off the
  // buttons get null, the case of a navigator with nothing to navigate.
  IcxNavigator* GetData(TObject*) { return HasData ? &Data : nullptr; }
  void NavigatorChanged(Integer changeType) override { Changes.push_back(changeType); }
  TRect GetNavigatorBounds() override { return Bounds; }
  TcxCustomNavigatorButtons* GetNavigatorButtons() override { return Buttons.get(); }
  TCanvas* GetNavigatorCanvas() override { return nullptr; }
  TWinControl* GetNavigatorControl() override { return Control; }
  Boolean GetNavigatorFocused() override { return false; }
  TcxLookAndFeel* GetNavigatorLookAndFeel() override { return LookAndFeel.get(); }
  TComponent* GetNavigatorOwner() override { return Control; }
  Boolean GetNavigatorShowHint() override { return false; }
  Boolean GetNavigatorTabStop() override { return false; }
  // The callbacks only count and never lay the row out again, so a test decides itself when the
  // view info is recalculated.
  void RefreshNavigator() override { ++Refreshes; }
  void NavigatorStateChanged() override { ++StateChanges; }

  TWinControl* Control;
  TRect Bounds{0, 0, 200, 20};
  Owned<TcxNavigatorControlButtons> Buttons;
  Owned<TcxLookAndFeel> LookAndFeel;
  TTestData Data;
  Boolean HasData = true;
  std::vector<Integer> Changes;
  int Refreshes = 0;
  int StateChanges = 0;
};

using NavigatorTest = FormTest;

}  // namespace

TEST_F(NavigatorTest, FifteenButtonsShowAndTheirEnablingFollowsTheData) {
  TTestHost host(Form.get());
  int visible = 0;
  // Each Boolean adds 0 or 1, so the sum is the number of visible buttons.
  for (Integer i = 0; i < NavigatorButtonCount; ++i) visible += host.Buttons->GetButton(i)->GetVisible();
  EXPECT_EQ(visible, 15);
  EXPECT_FALSE(host.Buttons->GetButton(NBDI_APPEND)->GetVisible());
  EXPECT_EQ(host.Buttons->GetButton(NBDI_NEXT)->GetEffectiveHint(), "Next record");
  EXPECT_FALSE(host.Buttons->GetButton(NBDI_PRIOR)->GetEffectiveEnabled()) << "at the beginning";
  EXPECT_TRUE(host.Buttons->GetButton(NBDI_NEXT)->GetEffectiveEnabled());
  EXPECT_FALSE(host.Buttons->GetButton(NBDI_POST)->GetEffectiveEnabled());
  // Nothing is recalculated between changing a flag and the next check: the effective state is
  // worked out from the data at each call.
  host.Data.Editing = true;
  EXPECT_TRUE(host.Buttons->GetButton(NBDI_POST)->GetEffectiveEnabled());
  EXPECT_FALSE(host.Buttons->GetButton(NBDI_EDIT)->GetEffectiveEnabled());
  host.Data.Active = false;
  EXPECT_FALSE(host.Buttons->GetButton(NBDI_NEXT)->GetEffectiveEnabled());
  EXPECT_TRUE(host.Buttons->GetButton(NBDI_FILTER)->GetEffectiveEnabled()) << "Filter stays enabled";
  // Having no data is stricter than having inactive data: it disables even Filter.
  host.HasData = false;
  EXPECT_FALSE(host.Buttons->GetButton(NBDI_FILTER)->GetEffectiveEnabled());
  // Setting Visible to its current value still makes it stored.
  host.Buttons->GetButton(NBDI_FIRST)->SetVisible(true);
  EXPECT_TRUE(host.Buttons->GetButton(NBDI_FIRST)->IsVisibleAssigned());
  host.Buttons->GetButton(NBDI_APPEND)->SetVisible(true);
  // Showing Append must have reported a change before this, as back() needs a non-empty list.
  EXPECT_EQ(host.Changes.back(), 1);
}

TEST_F(NavigatorTest, ARowSpreadsTheSpareWidthEvenly) {
  TTestHost host(Form.get());
  // Declared after the host, the view info is destroyed before the host it points to.
  Owned<TcxNavigatorViewInfo> info(new TcxNavigatorViewInfo(&host, false));
  Integer width = 10, height = 0;
  // Width and height are passed as variables because the call writes the adjusted size back into
  // them.
  info->CalculateBounds(width, height, true);
  ASSERT_EQ(info->GetButtonViewInfoCount(), 15);
  // Copied now, because the next layout widens this same button.
  const Integer each = info->GetButtonViewInfo(0)->Bounds.Width();
  EXPECT_EQ(width, each * 15) << "a smaller width is widened to the buttons' sum";
  Integer wide = each * 15 + 29;
  info->CalculateBounds(wide, height, true);
  // 29 / 15 is 1 in whole pixels, so 15 pixels are handed out and the other 14 are taken off the
  // width.
  EXPECT_EQ(wide, each * 15 + 15) << "29 spare pixels give one more each, the rest is dropped";
  // Button 0 starts at 0 and is now one pixel wider, which moves button 1 by one.
  EXPECT_EQ(info->GetButtonViewInfo(1)->Bounds.Left, each + 1);
}

TEST_F(NavigatorTest, ClicksActAndNextRepeatsWhileHeld) {
  Show();
  TTestHost host(Form.get());
  host.Data.Bof = false;
  Owned<TcxNavigatorViewInfo> info(new TcxNavigatorViewInfo(&host, false));
  info->Calculate();
  TcxNavigatorButtonViewInfo* next = info->FindButtonViewInfo(host.Buttons->GetButton(NBDI_NEXT));
  TcxNavigatorButtonViewInfo* last = info->FindButtonViewInfo(host.Buttons->GetButton(NBDI_LAST));
  const TPoint inNext{next->Bounds.Left + 2, next->Bounds.Top + 2};
  info->TrackMouse(inNext.X, inNext.Y);
  // The simulated mouse takes screen coordinates and the view info the form's client coordinates,
  // so the same press is given to both, each in its own terms.
  const TPoint screen = Form->ClientToScreen(inNext);
  orv::headless::MouseMove(screen.X, screen.Y);
  orv::headless::MouseDown();
  info->MouseDown(inNext.X, inNext.Y);
  orv::headless::AdvanceTime(400);
  // Advancing the clock is followed by a run of the message loop, so that the due timer is handled
  // before the count is read.
  Run();
  EXPECT_EQ(host.Data.Actions.size(), 1u) << "the first repeat after 400 ms";
  orv::headless::AdvanceTime(100);
  Run();
  EXPECT_EQ(host.Data.Actions.size(), 2u);
  orv::headless::MouseUp();
  info->MouseUp(inNext.X, inNext.Y);
  // The three actions come at 400 ms, at 500 ms and on release.
  EXPECT_EQ(host.Data.Actions.size(), 3u) << "and the release clicks once more";
  // Released outside the pressed button: no click.
  info->MouseDown(last->Bounds.Left + 1, last->Bounds.Top + 1);
  info->MouseUp(-1, -1);
  EXPECT_EQ(host.Data.Actions.size(), 3u);
  // One refresh for each of the three actions, and none for the press that was let go outside.
  EXPECT_EQ(host.Refreshes, 3);
}

// A button shown again by a new layout keeps the enabled state it was calculated with until the
// next calculation: a disabled button laid out anew does not act when clicked before that.
TEST_F(NavigatorTest, ALayoutAfterAButtonWasShownLeavesADisabledButtonDisabled) {
  Show();
  TTestHost host(Form.get());
  Owned<TcxNavigatorViewInfo> info(new TcxNavigatorViewInfo(&host, false));
  // This first calculation records First as disabled; the later layout has to keep that state.
  info->Calculate();
  // The host lays the row out again when a button is shown (as on NavigatorStateChanged).
  host.Buttons->GetButton(NBDI_APPEND)->SetVisible(true);
  Integer width = 0, height = 20;
  info->CalculateBounds(width, height);
  // Looked up only after the new layout, so that the bounds clicked below are those of the row
  // with Append in it.
  TcxNavigatorButtonViewInfo* first = info->FindButtonViewInfo(host.Buttons->GetButton(NBDI_FIRST));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->Enabled) << "at the beginning of the data";
  info->MouseDown(first->Bounds.Left + 2, first->Bounds.Top + 2);
  info->MouseUp(first->Bounds.Left + 2, first->Bounds.Top + 2);
  EXPECT_TRUE(host.Data.Actions.empty()) << "a disabled button does not act";
  info->Calculate();
  TcxNavigatorButtonViewInfo* append = info->FindButtonViewInfo(host.Buttons->GetButton(NBDI_APPEND));
  ASSERT_NE(append, nullptr);
  EXPECT_TRUE(append->Enabled) << "the next calculation takes the shown button's state";
}

TEST_F(NavigatorTest, DeleteAsksFirstAndTheNotifierRefreshesEveryHost) {
  TTestHost host(Form.get());
  auto refuse = [](const AnsiString&) -> Boolean { return false; };
  // The question is a static shared by all navigators, so it is put back below; otherwise later
  // tests would have their deletes refused.
  auto saved = TcxNavigatorControlButtons::ConfirmDeleteQuestion;
  TcxNavigatorControlButtons::ConfirmDeleteQuestion = refuse;
  host.Buttons->GetButton(NBDI_DELETE)->Click();
  EXPECT_TRUE(host.Data.Actions.empty());
  EXPECT_EQ(host.Refreshes, 1) << "a cancelled delete still refreshes the host";
  // The refusing question is still installed, so the delete going through shows that it is not
  // asked.
  host.Buttons->SetConfirmDelete(false);
  host.Buttons->GetButton(NBDI_DELETE)->Click();
  EXPECT_EQ(host.Data.Actions, (std::vector<Integer>{NBDI_DELETE}));
  TcxNavigatorControlButtons::ConfirmDeleteQuestion = saved;
  TTestHost other(Form.get());
  // Declared last, the notifier is destroyed before the two hosts it was given.
  Owned<TcxNavigatorControlNotifier> notifier(new TcxNavigatorControlNotifier);
  notifier->AddNavigator(&host);
  notifier->AddNavigator(&other);
  notifier->NotifyNavigators();
  // One refresh from the cancelled delete, one from the carried-out delete and one from the
  // notifier; the other host has only the last.
  EXPECT_EQ(host.Refreshes, 3);
  EXPECT_EQ(other.Refreshes, 1);
}
