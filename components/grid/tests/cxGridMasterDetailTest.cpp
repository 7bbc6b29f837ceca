// Master-detail in the grid table view: a master view whose level has a child level makes master
// rows, and expanding one makes a clone of the detail level's view for that record, which the
// row answers as its active detail view.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "components/grid/cxGridMasterDataRowViewInfo.h"
#include "components/grid/tests/GridTableViewFixture.h"

namespace grid_table_view_test {
namespace {

class MasterDetailTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    ConfigureAsApplication();
    FillTowns(4);
    DetailLevel = Grid->GetRootLevel()->GetItem(0)->Add();
    Pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
    Pattern->CreateColumn()->SetCaption("Город"_a);
    DetailLevel->SetGridView(Pattern);
    Layout();
  }
  TcxGridMasterDataRow* MasterRow(Integer i) { return dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRow(i)); }
  // Expands master row `i` and gives its detail `count` records; answers the detail view.
  TcxGridTableView* ExpandWithRecords(Integer i, Integer count) {
    MasterRow(i)->SetExpanded(true);
    Run();
    auto* detail = dynamic_cast<TcxGridTableView*>(MasterRow(i)->GetActiveDetailGridView());
    if (!detail) return nullptr;
    detail->GetDataController()->SetRecordCount(count);
    Run();
    return detail;
  }
  static TcxCustomGridTableController* TableControllerOf(TcxCustomGridView* view) {
    return static_cast<TcxCustomGridTableController*>(view->GetController());
  }
  // The selected rows of a view's data controller, in order.
  static std::vector<Integer> SelectedRows(TcxCustomGridView* view) {
    TcxCustomDataController* dc = view->GetDataController();
    std::vector<Integer> rows;
    for (Integer i = 0; i < dc->GetSelectedCount(); ++i) rows.push_back(dc->GetSelectedRowIndex(i));
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  TcxGridLevel* DetailLevel = nullptr;
  TcxGridTableView* Pattern = nullptr;
};

TEST_F(MasterDetailTest, ExpandingAMasterRowMakesADetailCloneForItsRecord) {
  ASSERT_TRUE(View->IsMaster());
  ASSERT_NE(MasterRow(1), nullptr);
  MasterRow(1)->SetExpanded(true);
  Run();
  ASSERT_TRUE(MasterRow(1)->GetExpanded());
  TcxCustomGridView* detail = MasterRow(1)->GetActiveDetailGridView();
  ASSERT_NE(detail, nullptr);
  EXPECT_NE(detail, Pattern);
  EXPECT_EQ(detail->PatternGridView(), Pattern);
  EXPECT_EQ(detail->MasterGridView(), View);
  EXPECT_EQ(detail->MasterRecordIndex(), 1);
  EXPECT_EQ(View->GetDataController()->GetDetailDataController(1, 0), detail->GetDataController());
  EXPECT_EQ(Pattern->CloneCount(), 1);
  // Another record's detail is a clone of its own.
  MasterRow(0)->SetExpanded(true);
  Run();
  ASSERT_NE(MasterRow(0)->GetActiveDetailGridView(), nullptr);
  EXPECT_NE(MasterRow(0)->GetActiveDetailGridView(), detail);
  EXPECT_EQ(Pattern->CloneCount(), 2);
  EXPECT_FALSE(MasterRow(2)->GetExpanded());
}

// A detail is a copy of its level's view: the filtering settings made on that view hold in the
// detail the user opens, as they do in a view a program assigns from another.
TEST_F(MasterDetailTest, ADetailCloneAndAnAssignedViewTakeTheFilteringSettings) {
  TcxCustomGridTableFiltering* filtering = Pattern->GetFiltering();
  filtering->SetMRUItemsList(false);
  filtering->SetMRUItemsListCount(3);
  filtering->SetItemFilteredItemsList(true);
  filtering->SetItemMRUItemsListCount(2);
  MasterRow(1)->SetExpanded(true);
  Run();
  auto* detail = dynamic_cast<TcxGridTableView*>(MasterRow(1)->GetActiveDetailGridView());
  ASSERT_NE(detail, nullptr);
  auto* copy = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  copy->Assign(Pattern);
  for (TcxGridTableView* view : {detail, copy}) {
    SCOPED_TRACE(view == detail ? "the detail clone" : "the assigned view");
    EXPECT_FALSE(view->GetFiltering()->GetMRUItemsList());
    EXPECT_EQ(view->GetFiltering()->GetMRUItemsListCount(), 3);
    EXPECT_TRUE(view->GetFiltering()->GetItemFilteredItemsList());
    EXPECT_EQ(view->GetFiltering()->GetItemMRUItemsListCount(), 2);
  }
}

// The brackets and separator of the group row summaries set on the level's view hold in the
// detail the user opens, as they do in a view a program assigns from another.
TEST_F(MasterDetailTest, ADetailCloneAndAnAssignedViewTakeTheGroupSummaryBracketsAndSeparator) {
  TcxDataGroupSummaryItems* items = Pattern->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems();
  items->SetBeginText("[");
  items->SetEndText("]");
  items->SetSeparator(";");
  items->AddItem(Pattern->GetColumn(0), spGroup, skCount, "");
  items->AddItem(Pattern->GetColumn(0), spGroup, skCount, "");
  TcxGridTableView* detail = ExpandWithRecords(1, 2);
  ASSERT_NE(detail, nullptr);
  auto* copy = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  copy->Assign(Pattern);
  copy->GetDataController()->SetRecordCount(2);
  for (TcxGridTableView* view : {detail, copy}) {
    SCOPED_TRACE(view == detail ? "the detail clone" : "the assigned view");
    view->GetColumn(0)->SetGroupIndex(0);
    Run();
    TcxCustomDataController* dc = view->GetDataController();
    ASSERT_EQ(dc->GetRowCount(), 1);
    EXPECT_EQ(dc->GetSummary()->GetGroupSummaryText(0), "[COUNT=2; COUNT=2]");
  }
}

// The grouping and sorting set on the level's view hold in the detail the user opens, and in a view
// a program assigns from it: the same columns, in the same order, sorted the same way.
TEST_F(MasterDetailTest, ADetailCloneAndAnAssignedViewGroupAndSortAsTheLevelsView) {
  for (const char* caption : {"Страна", "Район", "Население"}) Pattern->CreateColumn()->SetCaption(caption);
  Pattern->GetColumn(3)->SetGroupIndex(0);
  Pattern->GetColumn(1)->SetGroupIndex(1);
  Pattern->GetColumn(2)->SetSortOrder(soDescending);
  Pattern->GetColumn(0)->SetSortOrder(soAscending);
  auto layoutOf = [](TcxGridTableView* view) {
    std::vector<std::pair<Integer, Integer>> layout;  // (ID, sort order) grouped first, then sorted
    for (Integer i = 0; i < view->GetGroupedColumnCount(); ++i)
      layout.emplace_back(view->GetGroupedColumn(i)->GetID(), -1);
    for (Integer i = 0; i < view->GetSortedItemCount(); ++i)
      layout.emplace_back(view->GetSortedItem(i)->GetID(), Integer(view->GetSortedItem(i)->GetSortOrder()));
    return layout;
  };
  const auto expected = layoutOf(Pattern);
  ASSERT_EQ(expected, (std::vector<std::pair<Integer, Integer>>{{3, -1}, {1, -1}, {2, soDescending}, {0, soAscending}}));
  TcxGridTableView* detail = ExpandWithRecords(1, 2);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(layoutOf(detail), expected) << "the detail clone";
  auto* copy = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  copy->CreateColumn()->SetGroupIndex(0);  // grouping of its own that the source does not have
  copy->Assign(Pattern);
  EXPECT_EQ(layoutOf(copy), expected) << "the assigned view";
}

// A column's cell drawing handler set on the level's view draws the cells of every detail made
// from it.
TEST_F(MasterDetailTest, ADetailClonesCellsAreDrawnByThePatternColumnsHandler) {
  std::vector<TcxCustomGridTableView*> senders;
  auto draw = [&](TcxCustomGridTableView* sender, TcxCanvas*, TcxGridTableDataCellViewInfo*, Boolean&) {
    senders.push_back(sender);
  };
  Pattern->GetColumn(0)->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent::Callable(draw));
  TcxGridTableView* detail = ExpandWithRecords(1, 2);
  ASSERT_NE(detail, nullptr);
  senders.clear();
  Grid->Invalidate();
  View->GetSite()->Invalidate();
  detail->GetSite()->Invalidate();
  Run();
  EXPECT_EQ(std::count(senders.begin(), senders.end(), detail), 2);
}

TEST_F(MasterDetailTest, EveryLevelOfFourOpensItsDetailForTheFirstRecord) {
  // Streets below towns below districts: each detail clone is a master of the next level down.
  std::vector<TcxGridTableView*> patterns{Pattern};
  TcxGridLevel* level = DetailLevel;
  const orv::AnsiLiteral captions[] = {"Район"_a, "Улица"_a};
  for (const orv::AnsiLiteral& caption : captions) {
    level = level->Add();
    auto* pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
    pattern->CreateColumn()->SetCaption(AnsiString(caption));
    level->SetGridView(pattern);
    patterns.push_back(pattern);
  }
  Run();
  TcxGridTableView* master = View;
  for (std::size_t depth = 0; depth < patterns.size(); ++depth) {
    SCOPED_TRACE(depth);
    auto* row = dynamic_cast<TcxGridMasterDataRow*>(master->GetViewData()->GetRow(0));
    ASSERT_NE(row, nullptr);
    row->SetExpanded(true);
    Run();
    ASSERT_TRUE(row->GetExpanded());
    auto* detail = dynamic_cast<TcxGridTableView*>(row->GetActiveDetailGridView());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->PatternGridView(), patterns[depth]);
    EXPECT_EQ(detail->GetDataController()->GetPatternDataController(), patterns[depth]->GetDataController());
    detail->GetDataController()->SetRecordCount(2);
    Run();
    master = detail;
  }
}

// The streets of each town, handed to the detail level's controllers by the application's own
// record source.
class TStreetsSource : public TcxCustomDataSource {
  ORV_CLASS(TStreetsSource, TcxCustomDataSource)
 public:
  TStreetsSource() = default;
  // Records 1 .. n + 1 for master record n.
  void LoadRecordHandles() override {
    const Integer master = GetDataController()->GetMasterRecordIndex();
    for (NativeInt i = 1; i <= master + 1; ++i) AppendRecordHandle(reinterpret_cast<Pointer>(i));
  }
  Variant GetValue(Pointer recordHandle, Pointer) override {
    return Variant(Integer(reinterpret_cast<NativeInt>(recordHandle)));
  }
};

TEST_F(MasterDetailTest, ADetailCloneReadsItsRecordsFromTheTemplatesRecordSource) {
  std::unique_ptr<TStreetsSource, orv::FreeDeleter> source(new TStreetsSource);
  Pattern->GetDataController()->SetCustomDataSource(source.get());
  for (const Integer master : {2, 0}) {
    SCOPED_TRACE(master);
    MasterRow(master)->SetExpanded(true);
    Run();
    auto* detail = dynamic_cast<TcxGridTableView*>(MasterRow(master)->GetActiveDetailGridView());
    ASSERT_NE(detail, nullptr);
    TcxCustomDataController* dc = detail->GetDataController();
    EXPECT_EQ(dc->GetCustomDataSource(), source.get());
    ASSERT_EQ(dc->GetRecordCount(), master + 1);
    EXPECT_EQ(dc->GetValue(master, 0).AsInteger(), master + 1);
  }
  // Collapsed details give their clones up; the record source outlives them.
  MasterRow(0)->SetExpanded(false);
  MasterRow(2)->SetExpanded(false);
  Run();
  Pattern->GetDataController()->SetCustomDataSource(nullptr);
}

// A master view of many rows, scrolled to its top, with a detail expanded for a row far below
// the first page.
class MasterScrollTest : public MasterDetailTest {
 protected:
  void SetUp() override {
    MasterDetailTest::SetUp();
    FillTowns(60);
    Run();
    MasterRow(FarRow)->SetExpanded(true);
    Run();
    Detail = dynamic_cast<TcxGridTableView*>(MasterRow(FarRow)->GetActiveDetailGridView());
    ASSERT_NE(Detail, nullptr);
    Controller()->SetTopRecordIndex(0);
    Run();
    ASSERT_EQ(Controller()->GetTopRecordIndex(), 0);
    ASSERT_GT(Controller()->GetVisibleRecordCount(), 0);
    ASSERT_LT(Controller()->GetVisibleRecordCount(), FarRow);
  }
  static TcxCustomGridTableController* ControllerOf(TcxCustomGridView* view) {
    return static_cast<TcxCustomGridTableController*>(view->GetController());
  }
  TcxCustomGridTableController* Controller() { return ControllerOf(View); }
  Boolean FarRowShown() {
    const Integer top = Controller()->GetTopRecordIndex();
    return top <= FarRow && FarRow < top + Controller()->GetVisibleRecordCount();
  }

  static constexpr Integer FarRow = 45;
  TcxGridTableView* Detail = nullptr;
};

TEST_F(MasterScrollTest, CheckMasterRecordVisibleScrollsTheMasterToTheDetailsRow) {
  Detail->CheckMasterRecordVisible();
  Run();
  EXPECT_GT(Controller()->GetTopRecordIndex(), 0);
  EXPECT_TRUE(FarRowShown());
}

TEST_F(MasterScrollTest, CheckMasterRecordVisibleKeepsTheMasterStillWhileTheDetailSaysSo) {
  Detail->SetDontMakeMasterRecordVisible(true);
  Detail->CheckMasterRecordVisible();
  Run();
  EXPECT_EQ(Controller()->GetTopRecordIndex(), 0);
}

TEST_F(MasterScrollTest, MakingADetailRecordVisibleMakesItsMasterRowVisible) {
  Detail->GetDataController()->SetRecordCount(3);
  Run();
  ASSERT_GT(Detail->GetViewData()->GetRecordCount(), 0);
  ControllerOf(Detail)->MakeRecordVisible(Detail->GetViewData()->RecordAt(2));
  Run();
  EXPECT_TRUE(FarRowShown());
}

TEST_F(MasterScrollTest, AnUnfocusedDetailsFlagDoesNotKeepTheMasterFromScrollingToItsRecords) {
  Detail->SetDontMakeMasterRecordVisible(true);
  ASSERT_NE(Grid->GetFocusedView(), Detail);
  Controller()->MakeRecordVisible(View->GetViewData()->RecordAt(FarRow));
  Run();
  EXPECT_TRUE(FarRowShown());
}

TEST_F(MasterScrollTest, AFocusedDetailsFlagKeepsTheMasterStillUntilItIsCleared) {
  // The detail's row brought into view and the detail focused, as a click into it would.
  Detail->CheckMasterRecordVisible();
  Run();
  ASSERT_TRUE(FarRowShown());
  Detail->SetFocused(true);
  Run();
  ASSERT_EQ(Grid->GetFocusedView(), Detail);
  const Integer top = Controller()->GetTopRecordIndex();
  ASSERT_GT(top, 0);
  Detail->SetDontMakeMasterRecordVisible(true);
  for (Integer far : {Integer(0), Integer(59)}) {
    Controller()->MakeRecordVisible(View->GetViewData()->RecordAt(far));
    Run();
    EXPECT_EQ(Controller()->GetTopRecordIndex(), top) << far;
  }
  // Once the detail lets the master go, the same call moves it.
  Detail->SetDontMakeMasterRecordVisible(false);
  Controller()->MakeRecordVisible(View->GetViewData()->RecordAt(0));
  Run();
  EXPECT_EQ(Controller()->GetTopRecordIndex(), 0);
}

TEST_F(MasterScrollTest, ExpandingAMasterRowsDetailLeavesTheMasterWhereItIs) {
  // Another far row, expanded from code while the master shows its first page; as it expands,
  // the application focuses the last record of the new detail.
  constexpr Integer other = FarRow + 5;
  TcxGridTableView* detail = nullptr;
  Integer topWhileExpanding = -1;
  auto onExpanded = [&](TcxCustomDataController*, Integer recordIndex) {
    detail = dynamic_cast<TcxGridTableView*>(MasterRow(recordIndex)->GetActiveDetailGridView());
    if (!detail) return;
    detail->GetDataController()->SetRecordCount(3);
    ControllerOf(detail)->SetFocusedRecordIndex(2);
    topWhileExpanding = Controller()->GetTopRecordIndex();
  };
  View->GetDataController()->SetOnDetailExpanded(TcxDataDetailExpandedEvent::Callable(onExpanded));
  MasterRow(other)->SetExpanded(true);
  Run();
  View->GetDataController()->SetOnDetailExpanded(TcxDataDetailExpandedEvent());
  ASSERT_TRUE(MasterRow(other)->GetExpanded());
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(ControllerOf(detail)->GetFocusedRecordIndex(), 2);
  EXPECT_EQ(topWhileExpanding, 0);
  EXPECT_EQ(Controller()->GetTopRecordIndex(), 0);
  // Once expanded, the detail brings its row into view when its record is made visible; laid
  // out at last, the detail shows all three records, not only the one it was asked for before.
  ControllerOf(detail)->MakeRecordVisible(detail->GetViewData()->RecordAt(2));
  Run();
  const Integer top = Controller()->GetTopRecordIndex();
  EXPECT_TRUE(top <= other && other < top + Controller()->GetVisibleRecordCount());
  EXPECT_EQ(ControllerOf(detail)->GetTopRecordIndex(), 0);
  EXPECT_EQ(ControllerOf(detail)->GetVisibleRecordCount(), 3);
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

TEST_F(MasterDetailTest, FocusingADetailsRecordMakesTheDetailTheGridsFocusedView) {
  MasterRow(1)->SetExpanded(true);
  Run();
  auto* detail = dynamic_cast<TcxGridTableView*>(MasterRow(1)->GetActiveDetailGridView());
  ASSERT_NE(detail, nullptr);
  detail->GetDataController()->SetRecordCount(3);
  Run();
  View->GetViewData()->GetRow(0)->SetFocused(true);
  Run();
  ASSERT_EQ(Grid->GetFocusedView(), View);
  detail->GetViewData()->RecordAt(2)->SetFocused(true);
  Run();
  EXPECT_EQ(detail->GetController()->GetGridView(), detail);
  EXPECT_EQ(static_cast<TcxCustomGridTableController*>(detail->GetController())->GetFocusedRecordIndex(), 2);
  EXPECT_EQ(Grid->GetFocusedView(), detail);
}

// Emptying the master while a record of an open detail has the focus frees that detail: the focus
// goes back to the master view and nothing reads the master records that are gone.
TEST_F(MasterDetailTest, EmptyingTheMasterWhileADetailRecordIsFocusedLeavesAnEmptyMaster) {
  TcxGridTableView* detail = ExpandWithRecords(3, 3);
  ASSERT_NE(detail, nullptr);
  detail->GetViewData()->RecordAt(1)->SetFocused(true);
  Run();
  ASSERT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_NO_THROW(View->GetDataController()->SetRecordCount(0));
  EXPECT_NO_THROW(Run());
  EXPECT_EQ(View->GetDataController()->GetRecordCount(), 0);
  EXPECT_EQ(View->GetViewData()->GetRowCount(), 0);
  EXPECT_EQ(Grid->GetFocusedView(), View);
  // The master takes records again and opens a fresh detail.
  View->GetDataController()->SetRecordCount(2);
  Run();
  ASSERT_NE(MasterRow(1), nullptr);
  EXPECT_FALSE(MasterRow(1)->GetExpanded());
}

TEST_F(MasterDetailTest, DeletingTheLastMasterRecordWhileItsDetailHasTheFocusLeavesTheOthers) {
  TcxGridTableView* detail = ExpandWithRecords(3, 3);
  ASSERT_NE(detail, nullptr);
  detail->GetViewData()->RecordAt(1)->SetFocused(true);
  Run();
  ASSERT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_NO_THROW(View->GetDataController()->DeleteRecord(3));
  EXPECT_NO_THROW(Run());
  EXPECT_EQ(View->GetViewData()->GetRowCount(), 3);
  EXPECT_EQ(Grid->GetFocusedView(), View);
}

TEST_F(MasterDetailTest, GoingToTheNextAndPriorRecordIntoDetailsWalksThroughAnExpandedRowsDetail) {
  TcxGridTableView* detail = ExpandWithRecords(1, 2);
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(detail->GetViewData()->GetRecordCount(), 2);
  TcxCustomGridTableController* master = TableControllerOf(View);
  TcxCustomGridTableController* inDetail = TableControllerOf(detail);
  // Without the flag the move stays in the view.
  master->SetFocusedRecordIndex(1);
  Run();
  ASSERT_TRUE(master->GoToNext());
  EXPECT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(master->GetFocusedRecordIndex(), 2);
  ASSERT_TRUE(master->GoToPrev());
  EXPECT_EQ(master->GetFocusedRecordIndex(), 1);
  // With it: into the detail's first record, through it and on to the master's next row.
  ASSERT_TRUE(master->GoToNext(true));
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(inDetail->GetFocusedRecordIndex(), 0);
  ASSERT_TRUE(inDetail->GoToNext(true));
  EXPECT_EQ(inDetail->GetFocusedRecordIndex(), 1);
  EXPECT_FALSE(inDetail->GoToNext()) << "without the flag the detail's last record is the end";
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  ASSERT_TRUE(inDetail->GoToNext(true));
  EXPECT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(master->GetFocusedRecordIndex(), 2);
  // Back: onto the expanded row's detail at its last record, then out onto the master row.
  ASSERT_TRUE(master->GoToPrev(true));
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(inDetail->GetFocusedRecordIndex(), 1);
  ASSERT_TRUE(inDetail->GoToPrev(true));
  EXPECT_EQ(inDetail->GetFocusedRecordIndex(), 0);
  ASSERT_TRUE(inDetail->GoToPrev(true));
  EXPECT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(master->GetFocusedRecordIndex(), 1);
}

TEST_F(MasterDetailTest, AWalkIntoADetailAndOutOfItLeavesTheFocusedRecordAloneSelectedInTheViewTakingTheFocus) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  Pattern->GetOptionsSelection()->SetMultiSelect(true);
  TcxGridTableView* detail = ExpandWithRecords(1, 3);
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(detail->GetOptionsSelection()->GetMultiSelect());
  TcxCustomGridTableController* master = TableControllerOf(View);
  TcxCustomGridTableController* inDetail = TableControllerOf(detail);
  master->SetFocusedRecordIndex(1);
  Run();
  ASSERT_EQ(Grid->GetFocusedView(), View);
  // The master row alone selected; in the detail a record that will not be focused.
  master->DoSingleSelection();
  detail->GetDataController()->ChangeRowSelection(2, true);
  ASSERT_EQ(SelectedRows(View), std::vector<Integer>{1});

  ASSERT_TRUE(master->FocusNextRecord(1, true, false, true, true));
  ASSERT_EQ(Grid->GetFocusedView(), detail);
  ASSERT_EQ(inDetail->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(SelectedRows(detail), std::vector<Integer>{0});
  EXPECT_EQ(SelectedRows(View), std::vector<Integer>{}) << "the master row left the selection with the focus";

  ASSERT_TRUE(inDetail->FocusNextRecord(0, true, false, true, true));
  ASSERT_EQ(inDetail->GetFocusedRecordIndex(), 1);
  inDetail->DoSingleSelection();
  // Backward out of the detail onto its master row.
  ASSERT_TRUE(inDetail->FocusNextRecord(0, false, false, true, true));
  ASSERT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(SelectedRows(View), std::vector<Integer>{1});
  EXPECT_EQ(SelectedRows(detail), std::vector<Integer>{});
  // The next-record move with the selection in step does the same, and selects nothing in the
  // view it leaves.
  ASSERT_TRUE(master->GoToNext(true, true));
  ASSERT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(SelectedRows(detail), std::vector<Integer>{0});
  EXPECT_EQ(SelectedRows(View), std::vector<Integer>{});
  ASSERT_TRUE(inDetail->GoToPrev(true, true));
  ASSERT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(SelectedRows(View), std::vector<Integer>{1});
  EXPECT_EQ(SelectedRows(detail), std::vector<Integer>{});

  // With the option off the record left keeps its selection; the view entered still selects alone.
  Pattern->GetOptionsSelection()->SetUnselectFocusedRecordOnExit(false);
  ASSERT_FALSE(detail->GetOptionsSelection()->GetUnselectFocusedRecordOnExit());
  detail->GetDataController()->ChangeRowSelection(2, true);
  ASSERT_TRUE(master->FocusNextRecord(1, true, false, true, true));
  ASSERT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(SelectedRows(detail), std::vector<Integer>{0});
  ASSERT_TRUE(inDetail->FocusNextRecord(0, false, false, true, true));
  ASSERT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(SelectedRows(View), std::vector<Integer>{1});
  EXPECT_EQ(SelectedRows(detail), std::vector<Integer>{0});
}

// A program that gives the detail level another view closes the master rows that showed the old
// view's details: expanded again, a row shows a copy of the level's new view.
TEST_F(MasterDetailTest, AnotherViewGivenToTheDetailLevelClosesTheDetailsOfTheOldView) {
  MasterRow(1)->SetExpanded(true);
  Run();
  ASSERT_NE(MasterRow(1)->GetActiveDetailGridView(), nullptr);
  ASSERT_EQ(Pattern->CloneCount(), 1);
  auto* other = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  other->CreateColumn()->SetCaption("Страна"_a);
  DetailLevel->SetGridView(other);
  Run();
  EXPECT_FALSE(MasterRow(1)->GetExpanded());
  EXPECT_EQ(Pattern->CloneCount(), 0);
  MasterRow(1)->SetExpanded(true);
  Run();
  TcxCustomGridView* detail = MasterRow(1)->GetActiveDetailGridView();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->PatternGridView(), other);
}

// A detail level left without a view, or hidden, takes the open details of its old view with
// it: no copy of that view stays behind for the master records.
TEST_F(MasterDetailTest, ADetailLevelLeftWithoutItsViewOrHiddenFreesTheOpenDetails) {
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "view taken away");
    if (!hide) {
      MasterRow(1)->SetExpanded(true);
      Run();
      ASSERT_EQ(Pattern->CloneCount(), 1);
      DetailLevel->SetGridView(nullptr);
    } else {
      DetailLevel->SetGridView(Pattern);
      Run();
      MasterRow(1)->SetExpanded(true);
      Run();
      ASSERT_EQ(Pattern->CloneCount(), 1);
      DetailLevel->SetVisible(false);
    }
    Run();
    EXPECT_EQ(Pattern->CloneCount(), 0);
    EXPECT_FALSE(View->GetDataController()->IsDetailDataControllerExist(1, 0));
  }
}

struct TMasterDetailErrorLog {
  std::vector<AnsiString> Texts;
  void Handle(TObject*, Exception& e) { Texts.push_back(e.GetMessage()); }
};

// A town typed in the master's new-item row and given up with Esc shows no error and leaves the
// master rows and their open details as they were.
TEST_F(MasterDetailTest, ATownGivenUpInTheMastersNewItemRowLeavesTheOpenDetails) {
  TMasterDetailErrorLog errors;
  Application->SetOnException(TExceptionEvent(&errors, &TMasterDetailErrorLog::Handle));
  orv::TScopeExit restore{[] { Application->SetOnException(TExceptionEvent()); }};
  View->GetOptionsData()->SetEditing(true);
  View->GetOptionsData()->SetInserting(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetNewItemRow()->SetVisible(true);
  TcxGridTableView* detail = ExpandWithRecords(1, 2);
  ASSERT_NE(detail, nullptr);
  TcxCustomDataController* dc = View->GetDataController();
  const Integer count = dc->GetRecordCount();
  View->GetSite()->SetFocus();
  View->GetViewData()->GetNewItemRecord()->SetFocused(true);
  View->GetColumn(1)->SetFocused(true);
  Run();
  ASSERT_TRUE(dc->GetNewItemRowFocused());
  orv::headless::PressKey(VK_F2);
  Run();
  orv::headless::TypeUtf8("Лима");
  Run();
  ASSERT_TRUE(dc->IsEditing());
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_TRUE(errors.Texts.empty()) << errors.Texts.front();
  EXPECT_FALSE(dc->IsEditing());
  EXPECT_EQ(dc->GetRecordCount(), count);
  EXPECT_TRUE(MasterRow(1)->GetExpanded());
  EXPECT_EQ(MasterRow(1)->GetActiveDetailGridView(), detail);
  EXPECT_EQ(detail->GetDataController()->GetRecordCount(), 2);
}

// The pressed mouse pulled from a master row over the rows of an open detail focuses no master row:
// the master's pull stays with the master's own rows, whatever record number the detail's row has.
TEST_F(MasterDetailTest, APullFromAMasterRowOverADetailsRowsLeavesTheMastersFocusAndSelection) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  TcxGridTableView* detail = ExpandWithRecords(0, 3);
  ASSERT_NE(detail, nullptr);
  auto* masterRows = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo();
  TRect row3{};
  for (Integer i = 0; i < masterRows->Count(); ++i)
    if (masterRows->Row(i)->GetGridRecord()->GetIndex() == 3) row3 = masterRows->Row(i)->GetBounds();
  ASSERT_GT(row3.Bottom, 0);
  auto* detailRows = static_cast<TcxGridTableViewInfo*>(detail->GetViewInfo())->RowsViewInfo();
  ASSERT_EQ(detailRows->Count(), 3);
  const TRect d2 = detailRows->Row(2)->GetBounds();
  const TPoint from = View->GetSite()->ClientToScreen(TPoint{(row3.Left + row3.Right) / 2, (row3.Top + row3.Bottom) / 2});
  const TPoint to = detail->GetSite()->ClientToScreen(TPoint{(d2.Left + d2.Right) / 2, (d2.Top + d2.Bottom) / 2});
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(TableControllerOf(View)->GetFocusedRecordIndex(), 3);
  orv::headless::MouseMove(to.X, to.Y + 1);
  Run();
  orv::headless::MouseMove(to.X, to.Y);
  Run();
  EXPECT_EQ(TableControllerOf(View)->GetFocusedRecordIndex(), 3);
  EXPECT_EQ(SelectedRows(View), std::vector<Integer>{3});
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(TableControllerOf(View)->GetFocusedRecordIndex(), 3);
  EXPECT_EQ(SelectedRows(View), std::vector<Integer>{3});
}

// A press on a selected master row waits for the mouse-up to decide; the mouse let go over the
// same row's expand button is let go over that row: a plain press leaves the row alone selected,
// a Ctrl press takes it out of the selection. The row stays closed.
TEST_F(MasterDetailTest, APressOnASelectedMasterRowLetGoOverItsExpandButtonDecidesTheSelection) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  // The rows as laid out now: each click may lay the view out anew.
  auto boundsOf = [&](Integer record, Boolean button) {
    auto* rows = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; i < rows->Count(); ++i)
      if (auto* row = dynamic_cast<TcxGridMasterDataRowViewInfo*>(rows->Row(i)))
        if (row->GetGridRecord()->GetIndex() == record) return button ? row->ExpandButtonBounds() : row->Cell(1)->GetBounds();
    ADD_FAILURE() << "row " << record << " not shown";
    return TRect{};
  };
  auto centre = [&](const TRect& b) { return View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2}); };
  auto click = [&](Integer record, int key) {
    const TPoint p = centre(boundsOf(record, false));
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    if (key) orv::headless::KeyDown(key);
    orv::headless::Click(p.X, p.Y);
    if (key) orv::headless::KeyUp(key);
    Run();
  };
  struct TCase {
    const char* Name;
    int Key;
    std::vector<Integer> Selected;
  };
  for (const TCase& c : {TCase{"plain", 0, {1}}, TCase{"Ctrl", VK_CONTROL, {0, 2}}}) {
    SCOPED_TRACE(c.Name);
    click(0, 0);
    click(2, VK_SHIFT);
    ASSERT_EQ(SelectedRows(View), (std::vector<Integer>{0, 1, 2}));
    const TPoint cell = centre(boundsOf(1, false));
    const TPoint button = centre(boundsOf(1, true));
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(cell.X, cell.Y);
    if (c.Key) orv::headless::KeyDown(c.Key);
    orv::headless::MouseDown(0);
    Run();
    ASSERT_EQ(SelectedRows(View), (std::vector<Integer>{0, 1, 2})) << "decided at the mouse-up";
    orv::headless::MouseMove(button.X, button.Y);
    Run();
    ASSERT_EQ(View->GetViewInfo()->GetHitTest(View->GetSite()->ScreenToClient(button))->GetHitTestCode(), htExpandButton);
    orv::headless::MouseUp(0);
    if (c.Key) orv::headless::KeyUp(c.Key);
    Run();
    EXPECT_EQ(SelectedRows(View), c.Selected);
    EXPECT_FALSE(MasterRow(1)->GetExpanded());
  }
}

// The mouse let go over a row of an open detail is let go over no master row, whatever the
// detail record's number: a press on a selected master row waiting for the mouse-up keeps the
// selection.
TEST_F(MasterDetailTest, APressOnASelectedMasterRowLetGoOverADetailsRowKeepsTheSelection) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  TcxGridTableView* detail = ExpandWithRecords(0, 3);
  ASSERT_NE(detail, nullptr);
  View->GetDataController()->SelectAll();
  Run();
  auto* rows = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo();
  TRect row1{};
  for (Integer i = 0; i < rows->Count(); ++i)
    if (rows->Row(i)->GetGridRecord()->GetIndex() == 1) row1 = rows->Row(i)->GetBounds();
  ASSERT_GT(row1.Bottom, 0);
  const TRect d1 = static_cast<TcxGridTableViewInfo*>(detail->GetViewInfo())->RowsViewInfo()->Row(1)->GetBounds();
  const TPoint from = View->GetSite()->ClientToScreen(TPoint{(row1.Left + row1.Right) / 2, (row1.Top + row1.Bottom) / 2});
  const TPoint to = detail->GetSite()->ClientToScreen(TPoint{(d1.Left + d1.Right) / 2, (d1.Top + d1.Bottom) / 2});
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(TableControllerOf(View)->GetFocusedRecordIndex(), 1);
  orv::headless::MouseMove(to.X, to.Y);
  Run();
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(SelectedRows(View), (std::vector<Integer>{0, 1, 2, 3}));
}

// Up from a master row onto the row above, whose detail is open, takes the focus to the detail's
// last record: that record alone is selected, and the master keeps no selected row, as when Down
// walks into a detail. A master row left selected behind the detail would join the next Ctrl+click
// in the master (and a Ctrl+Del after it) though the user never chose it.
TEST_F(MasterDetailTest, AKeyThatTakesTheFocusIntoADetailLeavesNoMasterRowSelected) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  Pattern->GetOptionsSelection()->SetMultiSelect(true);
  TcxGridTableView* detail = ExpandWithRecords(1, 3);
  ASSERT_NE(detail, nullptr);
  auto masterPoint = [&](Integer record) {
    auto* rows = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; i < rows->Count(); ++i)
      if (rows->Row(i)->GetGridRecord()->GetIndex() == record) {
        const TRect b = static_cast<TcxGridDataRowViewInfo*>(rows->Row(i))->Cell(1)->GetBounds();
        return View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
      }
    ADD_FAILURE() << "master row " << record << " not shown";
    return TPoint{};
  };
  auto click = [&](Integer record, int key) {
    const TPoint p = masterPoint(record);
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    if (key) orv::headless::KeyDown(key);
    orv::headless::Click(p.X, p.Y);
    if (key) orv::headless::KeyUp(key);
    Run();
  };
  struct TCase {
    const char* Name;
    Integer From;
    Word Key;
  };
  for (const TCase& c : {TCase{"Down from the master row", 1, VK_DOWN}, TCase{"Up from the row below", 2, VK_UP}}) {
    SCOPED_TRACE(c.Name);
    click(c.From, 0);
    ASSERT_EQ(Grid->GetFocusedView(), View);
    ASSERT_EQ(SelectedRows(View), std::vector<Integer>{c.From});
    orv::headless::PressKey(c.Key);
    Run();
    ASSERT_EQ(Grid->GetFocusedView(), detail);
    EXPECT_EQ(SelectedRows(detail), std::vector<Integer>{TableControllerOf(detail)->GetFocusedRecordIndex()});
    EXPECT_EQ(TableControllerOf(View)->GetFocusedRecordIndex(), 1);
    EXPECT_EQ(SelectedRows(View), std::vector<Integer>{}) << "no master row selected behind the detail";
    click(3, VK_CONTROL);
    ASSERT_EQ(Grid->GetFocusedView(), View);
    EXPECT_EQ(SelectedRows(View), std::vector<Integer>{3}) << "the Ctrl+click adds only the row clicked";
  }
}

}  // namespace
}  // namespace grid_table_view_test
