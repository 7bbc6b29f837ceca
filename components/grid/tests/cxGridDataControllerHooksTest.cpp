// What the grid's data controllers ask their views: dates that filter by their date alone when
// the view and the column ignore the time (through a column's filter values and a typed filter,
// over unbound data and over a dataset), and the master record a level's OnGetGridView handler
// gets when a master row opens its detail, and a dataset field's request for the focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "memdata/RxMemDS.h"
#include "platform/runtime/DateTime.h"

namespace grid_table_view_test {
namespace {

// Four visits: two on one day (morning and evening), one on the next day, one without a date.
const TDateTime kVisitDay = EncodeDate(2024, 3, 12);
const double kVisitTimes[] = {0.25, 0.75, 1.5};

class DateFilteringTest : public GridTableViewTest {
 protected:
  // Filters the column through its drop-down's value list, by the entry of the visit day; the
  // number of rows left.
  static Integer PickVisitDay(TcxCustomGridTableView* view, TcxCustomGridTableItem* column,
                              std::vector<Variant>* listed = nullptr) {
    Owned<TStringList> strings(new TStringList);
    Owned<TcxGridFilterValueList> values(orv::grid::NewFilterValueList(column));
    orv::grid::GetFilterStrings(column, strings.get(), values.get());
    Integer picked = -1;
    for (Integer i = 0; i < values->GetCount(); ++i) {
      if (values->GetEntry(i).Kind != fvkValue) continue;
      if (listed) listed->push_back(values->GetEntry(i).Value);
      if (picked == -1 && std::floor(double(VarToDateTime(values->GetEntry(i).Value))) == double(kVisitDay)) picked = i;
    }
    if (picked == -1) return -1;
    orv::grid::ApplyFilterValueEntry(values.get(), column, picked, false, true, nullptr);
    return view->GetDataController()->GetRowCount();
  }
  // A typed condition "equals the visit day" on the column; the number of rows left.
  static Integer FilterEqualToVisitDay(TcxCustomGridTableView* view, TcxCustomGridTableItem* column) {
    TcxDataFilterCriteria* filter = view->GetDataController()->GetFilter();
    filter->BeginUpdate();
    filter->Clear();
    filter->AddItem(nullptr, column, focEqual, VarFromDateTime(kVisitDay), "12.03.2024");
    filter->SetActive(true);
    filter->EndUpdate();
    return view->GetDataController()->GetRowCount();
  }
  static void ExpectTheVisitDayFilters(TcxCustomGridTableView* view, TcxCustomGridTableItem* column) {
    // Both options on: the two visits of the day, whatever their time, and one list entry per day.
    view->GetDateTimeHandling()->SetIgnoreTimeForFiltering(true);
    ASSERT_TRUE(column->GetOptions()->GetIgnoreTimeForFiltering());
    std::vector<Variant> listed;
    EXPECT_EQ(PickVisitDay(view, column, &listed), 2);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(VarToDateTime(listed[0]), kVisitDay);
    EXPECT_EQ(VarToDateTime(listed[1]), kVisitDay + 1);
    EXPECT_EQ(FilterEqualToVisitDay(view, column), 2);
    // The column keeps the time: the day's midnight is no visit, and every time is listed.
    column->GetOptions()->SetIgnoreTimeForFiltering(false);
    EXPECT_EQ(FilterEqualToVisitDay(view, column), 0);
    view->GetDataController()->GetFilter()->Clear();
    listed.clear();
    EXPECT_EQ(PickVisitDay(view, column, &listed), 1);
    EXPECT_EQ(listed.size(), 3u);
    // So does the view.
    column->GetOptions()->SetIgnoreTimeForFiltering(true);
    view->GetDateTimeHandling()->SetIgnoreTimeForFiltering(false);
    EXPECT_EQ(FilterEqualToVisitDay(view, column), 0);
  }
};

TEST_F(DateFilteringTest, UnboundDatesFilterByTheirDayWhenTheViewAndTheColumnIgnoreTheTime) {
  TcxGridColumn* visited = AddColumn("Посещение"_a, 120);
  visited->GetDataBinding()->SetValueType("DateTime");
  TcxCustomDataController* dc = View->GetDataController();
  dc->BeginUpdate();
  dc->SetRecordCount(4);
  for (Integer r = 0; r < 3; ++r) dc->SetValue(r, 0, VarFromDateTime(kVisitDay + kVisitTimes[r]));
  dc->SetValue(3, 0, Null());
  dc->EndUpdate();
  Layout();
  ExpectTheVisitDayFilters(View, visited);
}

TEST_F(DateFilteringTest, DatasetDatesFilterByTheirDayWhenTheViewAndTheColumnIgnoreTheTime) {
  auto* visits = new TRxMemoryData(Form.get());
  visits->GetFieldDefs().Add("ID", ftInteger);
  visits->GetFieldDefs().Add("VISITED", ftDateTime);
  visits->Open();
  for (Integer r = 0; r < 4; ++r) {
    visits->Append();
    visits->FieldByName("ID")->SetAsInteger(r + 1);
    if (r < 3) visits->FieldByName("VISITED")->SetAsDateTime(kVisitDay + kVisitTimes[r]);
    visits->Post();
  }
  auto* source = new TDataSource(Form.get());
  source->SetDataSet(visits);
  auto* view = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
  Grid->GetRootLevel()->GetItem(0)->SetGridView(view);
  auto* visited = static_cast<TcxGridDBColumn*>(view->CreateColumn());
  visited->GetDataBinding()->SetFieldName("VISITED");
  view->GetDataController()->SetDataSource(source);
  ASSERT_EQ(view->GetDataController()->GetRecordCount(), 4);
  Layout();
  ExpectTheVisitDayFilters(view, visited);
}

// A dataset-bound view of towns in memory, editable cell by cell.
class DBFocusControlTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    Towns = new TRxMemoryData(Form.get());
    Towns->GetFieldDefs().Add("ID", ftInteger);
    Towns->GetFieldDefs().Add("CITY", ftString, 20);
    Towns->Open();
    const TTown* towns = FixtureTowns();
    for (Integer r = 0; r < 5; ++r) {
      Towns->Append();
      Towns->FieldByName("ID")->SetAsInteger(r + 1);
      Towns->FieldByName("CITY")->SetAsString(AnsiString(towns[r].City));
      Towns->Post();
    }
    Towns->First();
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(Towns);
    DBView = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
    Grid->GetRootLevel()->GetItem(0)->SetGridView(DBView);
    for (const char* name : {"ID", "CITY"}) {
      auto* column = static_cast<TcxGridDBColumn*>(DBView->CreateColumn());
      column->GetDataBinding()->SetFieldName(name);
    }
    DBView->GetDataController()->SetDataSource(source);
    DBView->GetOptionsData()->SetEditing(true);
    DBView->GetOptionsSelection()->SetCellSelect(true);
    Layout();
  }

  TRxMemoryData* Towns = nullptr;
  TcxGridDBTableView* DBView = nullptr;
};

TEST_F(DBFocusControlTest, AFieldAskedForTheFocusOpensItsColumnsEditor) {
  TcxCustomGridTableController* c = DBView->GetTableController();
  DBView->GetSite()->SetFocus();
  Towns->MoveBy(2);
  Run();
  ASSERT_EQ(c->GetFocusedRecordIndex(), 2);
  ASSERT_FALSE(c->IsEditing());
  // The program asks the dataset field for the focus (as after a failed check of its value).
  Towns->FieldByName("CITY")->FocusControl();
  Run();
  EXPECT_TRUE(c->IsEditing());
  EXPECT_EQ(c->GetEditingItem(), DBView->GetItem(1));
  EXPECT_EQ(c->GetFocusedRecordIndex(), 2);
}

class LevelMasterRecordTest : public GridTableViewTest {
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
  TcxGridMasterDataRow* MasterRow(Integer i) {
    return dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRow(i));
  }

  TcxGridLevel* DetailLevel = nullptr;
  TcxGridTableView* Pattern = nullptr;
};

TEST_F(LevelMasterRecordTest, OnGetGridViewGetsTheMasterRowThatOpensItsDetail) {
  // French towns show their details through a pattern of their own; no detail for Berlin.
  auto* french = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  french->CreateColumn()->SetCaption("Ville"_a);
  std::vector<TcxCustomGridRecord*> asked;
  auto choose = [&](TcxGridLevel*, TcxCustomGridRecord* master, TcxCustomGridView*& view) {
    asked.push_back(master);
    if (!master) return;
    const AnsiString country = master->GetDisplayTexts(0);
    if (country == "Франция"_a) view = french;
    if (master->GetDisplayTexts(1) == "Берлин"_a) view = nullptr;
  };
  DetailLevel->SetOnGetGridView(TcxGridLevelGetGridViewEvent::Callable(choose));
  // Rows: Москва, Санкт-Петербург, Париж, Берлин.
  for (Integer i : {0, 2, 3}) {
    ASSERT_NE(MasterRow(i), nullptr);
    MasterRow(i)->SetExpanded(true);
    Run();
  }
  // The handler hears of each expanded row's record (whenever the level makes its detail).
  std::vector<Integer> records;
  for (TcxCustomGridRecord* record : asked) {
    ASSERT_NE(record, nullptr);
    if (std::find(records.begin(), records.end(), record->GetRecordIndex()) == records.end())
      records.push_back(record->GetRecordIndex());
  }
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, (std::vector<Integer>{0, 2, 3}));
  ASSERT_NE(MasterRow(0)->GetActiveDetailGridView(), nullptr);
  EXPECT_EQ(MasterRow(0)->GetActiveDetailGridView()->PatternGridView(), Pattern);
  ASSERT_NE(MasterRow(2)->GetActiveDetailGridView(), nullptr);
  EXPECT_EQ(MasterRow(2)->GetActiveDetailGridView()->PatternGridView(), french);
  EXPECT_EQ(MasterRow(3)->GetActiveDetailGridView(), nullptr);
  DetailLevel->SetOnGetGridView(nullptr);
}

}  // namespace
}  // namespace grid_table_view_test
