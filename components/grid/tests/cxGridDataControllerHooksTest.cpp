// What the grid's data controllers ask their views: dates that filter by their date alone when
// the view and the column ignore the time (through a column's filter values and a typed filter,
// over unbound data and over a dataset), and the master record a level's OnGetGridView handler
// gets when a master row opens its detail, and a dataset field's request for the focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "memdata/RxMemDS.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/runtime/DateTime.h"
#include "platform/windowing/Headless.h"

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

// A dataset-bound view over a dataset, one column per field, editable cell by cell.
class DBEditableViewTest : public GridTableViewTest {
 protected:
  void ShowEditableView(TDataSet* data, std::initializer_list<const char*> fieldNames) {
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(data);
    DBView = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
    Grid->GetRootLevel()->GetItem(0)->SetGridView(DBView);
    for (const char* name : fieldNames) {
      auto* column = static_cast<TcxGridDBColumn*>(DBView->CreateColumn());
      column->GetDataBinding()->SetFieldName(name);
    }
    DBView->GetDataController()->SetDataSource(source);
    DBView->GetOptionsData()->SetEditing(true);
    DBView->GetOptionsSelection()->SetCellSelect(true);
    Layout();
  }

  TcxGridDBTableView* DBView = nullptr;
};

// Towns in memory, editable cell by cell.
class DBFocusControlTest : public DBEditableViewTest {
 protected:
  void SetUp() override {
    DBEditableViewTest::SetUp();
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
    ShowEditableView(Towns, {"ID", "CITY"});
  }

  TRxMemoryData* Towns = nullptr;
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

// Towns in memory whose country is looked up by its code in a table of countries.
class DBLookupColumnTest : public DBEditableViewTest {
 protected:
  void SetUp() override {
    DBEditableViewTest::SetUp();
    Countries = new TRxMemoryData(Form.get());
    Countries->GetFieldDefs().Add("ID", ftInteger);
    Countries->GetFieldDefs().Add("NAME", ftString, 20);
    Countries->Open();
    const std::pair<Integer, orv::AnsiLiteral> countries[] = {{7, "Россия"_a}, {33, "Франция"_a}, {39, "Италия"_a}};
    for (const auto& [id, name] : countries) {
      Countries->Append();
      Countries->FieldByName("ID")->SetAsInteger(id);
      Countries->FieldByName("NAME")->SetAsString(AnsiString(name));
      Countries->Post();
    }
    Countries->First();
    auto* countrySource = new TDataSource(Form.get());
    countrySource->SetDataSet(Countries);

    Towns = new TRxMemoryData(Form.get());
    Towns->GetFieldDefs().Add("ID", ftInteger);
    Towns->GetFieldDefs().Add("CODE", ftInteger);
    Towns->GetFieldDefs().Add("CITY", ftString, 20);
    for (Integer i = 0; i < Towns->GetFieldDefs().GetCount(); ++i) Towns->GetFieldDefs()[i]->CreateField(Form.get());
    auto* country = new TStringField(Form.get());
    country->SetFieldName("COUNTRY");
    country->SetFieldKind(fkLookup);
    country->SetLookupDataSet(Countries);
    country->SetKeyFields("CODE");
    country->SetLookupKeyFields("ID");
    country->SetLookupResultField("NAME");
    country->SetSize(20);
    country->SetDataSet(Towns);
    Towns->Open();
    const std::tuple<Integer, Integer, orv::AnsiLiteral> towns[] = {{1, 7, "Москва"_a}, {2, 33, "Париж"_a}};
    for (const auto& [id, code, city] : towns) {
      Towns->Append();
      Towns->FieldByName("ID")->SetAsInteger(id);
      Towns->FieldByName("CODE")->SetAsInteger(code);
      Towns->FieldByName("CITY")->SetAsString(AnsiString(city));
      Towns->Post();
    }
    Towns->First();
    ShowEditableView(Towns, {"CITY", "COUNTRY"});
  }
  static void Press(int key) {
    orv::headless::PressKey(key);
    Run();
  }

  TRxMemoryData* Countries = nullptr;
  TRxMemoryData* Towns = nullptr;
};

TEST_F(DBLookupColumnTest, ALookupColumnIsEditedThroughItsKeyByItsLookupEditor) {
  TcxCustomGridTableController* c = DBView->GetTableController();
  TcxGridDBColumn* country = DBView->GetColumn(1);
  ASSERT_EQ(DBView->GetDataController()->GetDisplayText(0, 1), "Россия"_a);
  DBView->GetSite()->SetFocus();
  c->SetFocusedItem(country);
  Run();
  ASSERT_EQ(c->GetFocusedRecordIndex(), 0);
  // The column edits the lookup field with a lookup editor, which exchanges the key.
  Press(VK_F2);
  ASSERT_TRUE(c->IsEditing());
  EXPECT_EQ(c->GetEditingItem(), country);
  orv::headless::TypeText("Ит"_a);
  Run();
  // The first Enter takes the completed name from the open list, the second ends the edit.
  Press(VK_RETURN);
  Press(VK_RETURN);
  EXPECT_FALSE(c->IsEditing());
  Press(VK_DOWN);  // leaving the row posts it
  EXPECT_EQ(Towns->GetState(), dsBrowse);
  Towns->First();
  EXPECT_EQ(Towns->FieldByName("CODE")->GetAsInteger(), 39);
  EXPECT_EQ(Towns->FieldByName("COUNTRY")->GetAsString(), "Италия"_a);
  EXPECT_EQ(DBView->GetDataController()->GetDisplayText(0, 1), "Италия"_a);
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

TEST_F(LevelMasterRecordTest, ADetailOfADetailGetsTheRecordOfTheDetailRowThatOpensIt) {
  TcxGridLevel* streets = DetailLevel->Add();
  auto* streetPattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  streetPattern->CreateColumn()->SetCaption("Улица"_a);
  streets->SetGridView(streetPattern);
  std::vector<TcxCustomGridRecord*> asked;
  auto choose = [&](TcxGridLevel*, TcxCustomGridRecord* master, TcxCustomGridView*&) { asked.push_back(master); };
  streets->SetOnGetGridView(TcxGridLevelGetGridViewEvent::Callable(choose));
  MasterRow(0)->SetExpanded(true);
  Run();
  auto* towns = dynamic_cast<TcxGridTableView*>(MasterRow(0)->GetActiveDetailGridView());
  ASSERT_NE(towns, nullptr);
  towns->GetDataController()->SetRecordCount(2);
  towns->GetDataController()->SetValue(0, 0, Variant("Тверь"_a));
  towns->GetDataController()->SetValue(1, 0, Variant("Клин"_a));
  Run();
  auto* klin = dynamic_cast<TcxGridMasterDataRow*>(towns->GetViewData()->GetRow(1));
  ASSERT_NE(klin, nullptr);
  asked.clear();
  klin->SetExpanded(true);
  Run();
  // The handler gets the detail's own record, not a record of the detail level's pattern.
  ASSERT_FALSE(asked.empty());
  for (TcxCustomGridRecord* record : asked) {
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetGridView(), towns);
    EXPECT_EQ(record->GetRecordIndex(), 1);
    EXPECT_EQ(record->GetDisplayTexts(0), "Клин"_a);
  }
  streets->SetOnGetGridView(nullptr);
}

TEST_F(GridTableViewTest, AnUnboundViewTakesAnotherViewsRecordsThroughItsDataLink) {
  ConfigureAsApplication();
  FillTowns(4);
  auto* copy = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  for (Integer i = 0; i < View->GetColumnCount(); ++i) copy->CreateColumn();
  auto* link = dynamic_cast<IcxGridDataControllerLink*>(copy->GetDataController());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetGridView(), copy);
  EXPECT_TRUE(link->IsDataChangeable());
  EXPECT_FALSE(link->SupportsCreateAllItems());
  link->AssignData(View->GetDataController());
  TcxCustomDataController* dc = copy->GetDataController();
  ASSERT_EQ(dc->GetRecordCount(), 4);
  for (Integer r = 0; r < 4; ++r)
    for (Integer c = 0; c < View->GetColumnCount(); ++c)
      EXPECT_EQ(dc->GetDisplayText(r, c), View->GetDataController()->GetDisplayText(r, c)) << r << ' ' << c;
  // The copy is the copy's own: a change of the source leaves it alone.
  View->GetDataController()->SetValue(0, 1, Variant("Казань"_a));
  EXPECT_EQ(dc->GetDisplayText(0, 1), "Москва"_a);
}

}  // namespace
}  // namespace grid_table_view_test
