// The level tree: attaching, detaching and ordering levels, the active level and its event, the
// focused view following visibility, views moving between levels, and the clamped settings.
#include <gtest/gtest.h>

#include "components/grid/tests/GridFixture.h"

namespace grid_test {
namespace {

// Records what the grid's two events report, in firing order, so a test can check both how often
// an event came and what it carried last. It keeps bare pointers for comparison; a recorded view
// or level may be freed later in a test.
struct TEvents {
  std::vector<TcxGridLevel*> ActiveTabs;
  std::vector<std::pair<TcxCustomGridView*, TcxCustomGridView*>> FocusChanges;
  void ActiveTabChanged(TcxCustomGrid*, TcxGridLevel* level) { ActiveTabs.push_back(level); }
  void FocusedViewChanged(TcxCustomGrid*, TcxCustomGridView* prev, TcxCustomGridView* focused) {
    // The pair is (previous, focused), so `second` is the view that received the focus and may be
    // compared with what GetFocusedView answers.
    FocusChanges.push_back({prev, focused});
  }
};

class LevelTest : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    // Attached after the base SetUp, which provides the grid, and before a test adds its first
    // level, so that the activation caused by that level is recorded too.
    Grid->SetOnActiveTabChanged(TcxGridActiveTabChangedEvent(&Events, &TEvents::ActiveTabChanged));
    Grid->SetOnFocusedViewChanged(TcxGridFocusedViewChangedEvent(&Events, &TEvents::FocusedViewChanged));
  }
  // The grid's handlers hold the address of this member, so it has to stay in place while the grid
  // can still fire events.
  TEvents Events;
};

TEST_F(LevelTest, TheFirstVisibleTopLevelBecomesActiveAndItsViewFocused) {
  TcxGridLevel* level = nullptr;
  TTestGridView* view = AddLevelWithView(&level);
  EXPECT_EQ(Grid->GetActiveLevel(), level);
  EXPECT_EQ(Grid->ActiveView(), view);
  EXPECT_EQ(Grid->GetFocusedView(), view);
  EXPECT_TRUE(level->IsTop());
  EXPECT_TRUE(level->IsActive());
  EXPECT_TRUE(level->IsShown());
  EXPECT_TRUE(Grid->GetRootLevel()->IsRoot());
  EXPECT_EQ(level->GetParent(), Grid->GetRootLevel());
  EXPECT_EQ(level->GetControl(), Grid);
  EXPECT_EQ(view->GetLevel(), level);
  EXPECT_TRUE(view->IsVisible());
  EXPECT_TRUE(view->CanCalculate());
  // One activation is expected for the whole setup of level and view. The focus event is held to
  // less: it must have come at least once, and its last report must name the new view.
  ASSERT_EQ(Events.ActiveTabs.size(), 1u);
  EXPECT_EQ(Events.ActiveTabs[0], level);
  ASSERT_FALSE(Events.FocusChanges.empty());
  EXPECT_EQ(Events.FocusChanges.back().second, view);
}

TEST_F(LevelTest, HidingTheOnlyLevelLeavesNoActiveLevelAndNoFocusedView) {
  TcxGridLevel* level = nullptr;
  TTestGridView* view = AddLevelWithView(&level);
  level->SetVisible(false);
  EXPECT_EQ(Grid->GetActiveLevel(), nullptr);
  EXPECT_EQ(Grid->GetFocusedView(), nullptr);
  EXPECT_FALSE(view->IsVisible());
  EXPECT_TRUE(view->IsPattern());  // detached from its relation as a template
  EXPECT_EQ(Grid->GetRootLevel()->GetVisibleCount(), 0);
  // No SetActive call is needed here: with no active level left, the level that becomes visible
  // again is activated by the grid itself.
  level->SetVisible(true);
  EXPECT_EQ(Grid->GetActiveLevel(), level);
}

TEST_F(LevelTest, HidingTheActiveOfTwoLevelsActivatesTheFirstVisible) {
  TcxGridLevel* first = nullptr;
  TcxGridLevel* second = nullptr;
  AddLevelWithView(&first);
  TTestGridView* view2 = AddLevelWithView(&second);
  // Adding a second level does not activate it, so the test does so explicitly; otherwise hiding
  // it would not exercise the move of the active level.
  second->SetActive(true);
  EXPECT_EQ(Grid->GetActiveLevel(), second);
  EXPECT_EQ(Grid->GetFocusedView(), view2);
  // The first level is still visible, yet not shown: among top levels, IsShown also depends on
  // being the active one.
  EXPECT_FALSE(first->IsShown());
  second->SetVisible(false);
  EXPECT_EQ(Grid->GetActiveLevel(), first);
  EXPECT_EQ(Grid->GetFocusedView(), first->GetGridView());
  // An invisible level cannot be activated; a deeper level never is.
  second->SetActive(true);
  EXPECT_EQ(Grid->GetActiveLevel(), first);
  TcxGridLevel* deep = first->Add();
  deep->SetActive(true);
  EXPECT_EQ(Grid->GetActiveLevel(), first);
  EXPECT_FALSE(deep->IsTop());
}

TEST_F(LevelTest, AViewGivenToAnotherLevelLeavesTheFirstWithout) {
  TcxGridLevel* a = nullptr;
  TTestGridView* view = AddLevelWithView(&a);
  TcxGridLevel* b = Grid->AddLevel();
  // The view is not taken from `a` first. SetGridView on `b` must clear the old level's reference
  // itself, or two levels would claim one view.
  b->SetGridView(view);
  EXPECT_EQ(a->GetGridView(), nullptr);
  EXPECT_EQ(b->GetGridView(), view);
  EXPECT_EQ(view->GetLevel(), b);
}

TEST_F(LevelTest, FreeingAViewClearsItsLevelAndFreeingALevelKeepsTheView) {
  TcxGridLevel* level = nullptr;
  TTestGridView* view = AddLevelWithView(&level);
  // The link is created before the view is freed in order to watch it go: its view reference must
  // become null. The link outlives the view, so the test frees it.
  TcxGridListenerLink* link = view->AddListenerLink();
  view->Free();
  EXPECT_EQ(level->GetGridView(), nullptr);
  EXPECT_EQ(link->GetGridView(), nullptr);
  EXPECT_EQ(Grid->GetFocusedView(), nullptr);
  EXPECT_EQ(Grid->GetViewCount(), 0);
  link->Free();

  TcxGridLevel* other = nullptr;
  TTestGridView* kept = AddLevelWithView(&other);
  other->Free();
  EXPECT_EQ(kept->GetLevel(), nullptr);
  EXPECT_EQ(Grid->GetViewCount(), 1);
  // The one level left is the first, which survived the freeing of its view; the one view left is
  // `kept`, which survived the freeing of its level.
  EXPECT_EQ(Grid->GetRootLevel()->GetCount(), 1);
}

// A program that frees the grid on a live form frees the level tree with it: the master's detail
// levels let their relations go while the grid is already without its root level.
TEST_F(LevelTest, FreeingAGridWithAMasterAndItsDetailLevelFreesTheirTree) {
  TcxGridLevel* master = nullptr;
  AddLevelWithView(&master);
  TcxGridLevel* detail = master->Add();
  detail->SetGridView(AddView());
  master->Add();  // a detail level without a view of its own
  ASSERT_NE(detail->GetDataRelation(), nullptr);
  // Read after the whole tree is built and just before the free, so the difference measures the
  // free alone: 1 grid + 2 views + 3 levels = 6.
  const Integer formComponents = Form->GetComponentCount();
  Grid->Free();
  // Free destroys the object but leaves the pointer as it was; clearing the member keeps later
  // fixture code from reaching the dead grid.
  Grid = nullptr;
  // The grid, its two views and its three levels are gone; the form goes on.
  EXPECT_EQ(Form->GetComponentCount(), formComponents - 6);
}

TEST_F(LevelTest, ChildIndexesAreClampedAndVisibleItemsFollowTheOrder) {
  TcxGridLevel* a = Grid->AddLevel();
  TcxGridLevel* b = Grid->AddLevel();
  TcxGridLevel* c = Grid->AddLevel();
  b->SetVisible(false);
  // From a, b, c, index -4 is clamped to 0 and gives c, a, b; then 99 is clamped to 2 and gives c,
  // b, a. The hidden `b` keeps its place as item 1 but is skipped among the visible items, which
  // are c, a.
  c->SetIndex(-4);
  EXPECT_EQ(c->GetIndex(), 0);
  a->SetIndex(99);
  EXPECT_EQ(a->GetIndex(), 2);
  EXPECT_EQ(Grid->GetRootLevel()->GetItem(1), b);
  ASSERT_EQ(Grid->GetRootLevel()->GetVisibleCount(), 2);
  EXPECT_EQ(Grid->GetRootLevel()->GetVisibleItem(0), c);
  EXPECT_EQ(Grid->GetRootLevel()->GetVisibleItem(1), a);
}

TEST_F(LevelTest, AViewHearsWhenTheVisibilityOfAChildLevelChanges) {
  TcxGridLevel* level = nullptr;
  TTestGridView* view = AddLevelWithView(&level);
  TcxGridLevel* child = level->Add();
  // Reset because adding the child may already have notified the view; from here, one notice for
  // hiding and one for showing make 2.
  view->DataControllerNotices = 0;
  child->SetVisible(false);
  child->SetVisible(true);
  EXPECT_EQ(view->DataControllerNotices, 2);
  EXPECT_TRUE(child->AreParentsVisible());
  level->SetVisible(false);
  // The child's own flag is still true; the answer comes from its hidden parent.
  EXPECT_FALSE(child->AreParentsVisible());
}

TEST_F(LevelTest, ADetailLevelsViewIsAPatternThatMakesClonesPerMasterRecord) {
  TcxGridLevel* master = nullptr;
  TTestGridView* masterView = AddLevelWithView(&master);
  EXPECT_FALSE(masterView->IsPattern());
  TcxGridLevel* detail = master->Add();
  TTestGridView* pattern = AddView();
  detail->SetGridView(pattern);
  ASSERT_NE(detail->GetDataRelation(), nullptr);
  EXPECT_EQ(detail->GetDataRelation()->GetItem(), detail);
  // The relation belongs to the master view's data controller, not to that of the pattern.
  EXPECT_EQ(detail->GetDataRelation()->GetDataController(), masterView->GetDataController());
  EXPECT_TRUE(pattern->IsPattern());
  EXPECT_FALSE(pattern->IsVisible());

  // The second argument is the master record index, which the clone later reports as 0.
  TcxCustomGridView* clone = detail->CreateDetailView(detail->GetDataRelation(), 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsTransient());
  EXPECT_EQ(clone->PatternGridView(), pattern);
  EXPECT_EQ(pattern->CloneCount(), 1);
  EXPECT_TRUE(clone->IsDetail());
  EXPECT_FALSE(clone->IsPattern());
  EXPECT_EQ(clone->MasterGridView(), masterView);
  EXPECT_EQ(clone->MasterRecordIndex(), 0);
  EXPECT_TRUE(clone->HasAsMaster(masterView));
  // Freeing the clone must also take it off the pattern's count, which goes from 1 back to 0.
  clone->Free();
  EXPECT_EQ(pattern->CloneCount(), 0);
  // An invisible level makes no detail.
  detail->SetVisible(false);
  EXPECT_EQ(detail->CreateDetailView(detail->GetDataRelation(), 0), nullptr);
}

TEST_F(LevelTest, SettingsAreClampedAndCaptionsLoseTheirAccelerators) {
  TcxGridLevel* level = Grid->AddLevel();
  struct TCase {
    Integer Max;
    Integer Requested;
    Integer Expected;
  };
  // A maximum of 0 means no limit, so 250 stays 250. A maximum of 100 cuts 250 to 100, one of 300
  // leaves it alone, and a negative height becomes 0.
  for (const TCase& c : {TCase{100, 250, 100}, TCase{100, -3, 0}, TCase{0, 250, 250}, TCase{300, 250, 250}}) {
    level->SetMaxDetailHeight(c.Max);
    Integer height = c.Requested;
    // CheckHeight corrects its argument in place, hence the local copy of the requested value.
    level->CheckHeight(height);
    EXPECT_EQ(height, c.Expected) << c.Max << " " << c.Requested;
  }
  level->SetMaxDetailHeight(-7);
  EXPECT_EQ(level->GetMaxDetailHeight(), 0);
  level->SetImageIndex(-9);
  EXPECT_EQ(level->GetImageIndex(), -1);
  level->GetOptions()->SetDetailFrameWidth(-2);
  EXPECT_EQ(level->GetOptions()->GetDetailFrameWidth(), 0);
  EXPECT_EQ(Grid->GetRootLevelOptions()->GetDetailFrameWidth(), 0);
  EXPECT_TRUE(Grid->GetRootLevelOptions()->InheritsFrom(TcxGridRootLevelOptions::StaticClass()));
  // No frame colour has been set on this level, so the value comes from the painter's default.
  EXPECT_EQ(level->GetOptions()->GetDetailFrameColorValue(), Grid->GetPainter()->DefaultDetailFrameColor());
  // A single ampersand marks an accelerator and is dropped, while a doubled one stands for a
  // literal ampersand.
  level->SetCaption("&Towns && cities"_a);
  EXPECT_EQ(level->GetDisplayCaption(), "Towns & cities"_a);
}

TEST_F(LevelTest, SettingChangesOfALevelQueueOneRelayoutOfTheGrid) {
  int layouts = 0;
  struct TCounter {
    int* Count;
    void Changed(TcxCustomGrid*, TcxCustomGridView*) { ++*Count; }
  } counter{&layouts};
  AddLevelWithView();
  // Attached after the level and view are added, so the layouts caused by that setup are not
  // counted.
  Grid->SetOnLayoutChanged(TcxGridLayoutChangedEvent(&counter, &TCounter::Changed));
  TcxGridLevel* level = Grid->GetActiveLevel();
  // The lock gathers the three setting changes below; the single layout event comes once EndUpdate
  // releases it.
  Grid->BeginUpdate();
  level->SetCaption("One"_a);
  level->GetOptions()->SetDetailTabsPosition(dtpTop);
  level->GetOptions()->SetDetailFrameColor(clRed);
  Grid->EndUpdate();
  EXPECT_EQ(layouts, 1);
}

TEST_F(LevelTest, DataChangesRelayoutTheGridOnlyWhenTabsComeAndGoWithData) {
  int layouts = 0;
  struct TCounter {
    int* Count;
    void Changed(TcxCustomGrid*, TcxCustomGridView*) { ++*Count; }
  } counter{&layouts};
  TTestGridView* view = AddLevelWithView();
  Grid->SetOnLayoutChanged(TcxGridLayoutChangedEvent(&counter, &TCounter::Changed));
  TcxDataChangedInfo info(dcTotal, -1, -1);
  view->UpdateControl(&info);
  // With the options as they start out, a data change leaves the tabs alone, so the grid has
  // nothing to lay out again.
  EXPECT_EQ(layouts, 0);
  Grid->GetRootLevelOptions()->SetDetailTabsPosition(dtpTop);
  Grid->GetRootLevelOptions()->SetTabsForEmptyDetails(false);
  // The two option changes may cause layouts of their own; the reset leaves just the one due to
  // the data change.
  layouts = 0;
  view->UpdateControl(&info);
  EXPECT_EQ(layouts, 1);
  // Other notices of the controller are no data changes.
  TcxGroupingChangingInfo grouping;
  // The count stays at the 1 reached before, showing that the kind of notice decides, not the call
  // itself.
  view->UpdateControl(&grouping);
  EXPECT_EQ(layouts, 1);
}

}  // namespace
}  // namespace grid_test
