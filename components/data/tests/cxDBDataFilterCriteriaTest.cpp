// Criteria of the dataset-bound controller over the fixture town table: the loaded records
// filtered by conditions, the blank tests (SQL forms on query datasets), the dataset's own filter
// fed from the criteria, and the adapter registry; a lookup column's key through its filter
// values and its group.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "components/data/tests/DBDataFixture.h"
#include "components/data/tests/DBMasterDetailFixture.h"
#include "memdata/RxMemDS.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

using namespace orv::test;

namespace {

// A table whose class name marks it as a query.
class TTownQuery : public TDsDbfTable {
  ORV_CLASS(TTownQuery, TDsDbfTable)
 public:
  explicit TTownQuery(TComponent* owner) : TDsDbfTable(owner) {}
};

std::vector<Integer> FixtureIds(const std::function<bool(const dbftest::TTownRow&)>& predicate) {
  std::vector<Integer> ids;
  for (const dbftest::TTownRow& town : dbftest::FixtureTowns())
    if (!town.Deleted && predicate(town)) ids.push_back(town.Id);
  return ids;
}

std::vector<Integer> RowIds(TcxCustomDataController* controller) {
  std::vector<Integer> ids;
  for (Integer row = 0; row < controller->GetRowCount(); ++row)
    ids.push_back(controller->GetValue(controller->GetRowInfo(row).RecordIndex, kFieldId).AsInteger());
  return ids;
}

TcxDBDataFilterCriteria* DBFilter(TcxDBDataController* controller) {
  return dynamic_cast<TcxDBDataFilterCriteria*>(controller->GetFilter());
}

TEST(cxDBDataFilterCriteria, ConditionsFilterTheLoadedRecords) {
  TFixtureTownTable fixture;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(filter->GetIgnoreOrigin());
  filter->BeginUpdate();
  TcxFilterCriteriaItemList* where = filter->GetRoot()->AddGroup(fbcOr);
  filter->AddItem(where, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->AddItem(where, controller->GetItem(kFieldLat), focLess, Variant(0.0), "0");
  filter->AddItem(nullptr, controller->GetItem(kFieldCity), focNotLike, Variant("Моск%"_a), "Моск%"_a);
  filter->SetActive(true);
  filter->EndUpdate();
  EXPECT_TRUE(filter->IsFiltering());
  const std::vector<Integer> expected = FixtureIds([](const dbftest::TTownRow& t) {
    return (t.Country == "Россия"_a || (!t.BlankLat && t.Lat < 0)) && t.City.rfind("Моск"_a, 0) != 0;
  });
  EXPECT_EQ(RowIds(controller.get()), expected);
  // The dataset itself is left unfiltered: every record is loaded.
  EXPECT_FALSE(fixture.Town->Table->GetFiltered());
  EXPECT_EQ(controller->GetRecordCount(), Integer(FixtureIds([](const dbftest::TTownRow&) { return true; }).size()));
  // Names in the filter text are the dataset's field names.
  EXPECT_NE(filter->GetFilterText().find("COUNTRY"), AnsiString::npos) << filter->GetFilterText();
}

TEST(cxDBDataFilterCriteria, BlankTestsOnTablesAndQueries) {
  TFixtureTownTable fixture;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  filter->SetActive(true);
  TcxFilterCriteriaItem* blank = filter->AddItem(nullptr, controller->GetItem(kFieldLat), focEqual, Null(), "");
  EXPECT_TRUE(blank->GetOperator()->InheritsFrom(TcxFilterNullOperator::StaticClass()));
  EXPECT_FALSE(blank->GetOperator()->InheritsFrom(TcxFilterSQLNullOperator::StaticClass()));
  EXPECT_EQ(RowIds(controller.get()), (std::vector<Integer>{12}));
  blank->SetOperatorCode(focNotEqual);
  EXPECT_EQ(RowIds(controller.get()), FixtureIds([](const dbftest::TTownRow& t) { return !t.BlankLat; }));
  filter->Clear();

  // The same over a query: the SQL forms, which test the same way.
  TTownQuery* query = new TTownQuery(fixture.Town->Owner.get());
  query->SetDatabase(fixture.Town->Database);
  query->SetCodePage(dBASE_RUS_cp866);
  query->SetTableName("ORVANE.DBF");
  query->Open();
  TDataSource* source = new TDataSource(fixture.Town->Owner.get());
  source->SetDataSet(query);
  TDBControllerPtr overQuery = MakeTownController(source);
  TcxDBDataFilterCriteria* queryFilter = DBFilter(overQuery.get());
  queryFilter->SetActive(true);
  TcxFilterCriteriaItem* isNull = queryFilter->AddItem(nullptr, overQuery->GetItem(kFieldLat), focEqual, Null(), "");
  TcxFilterCriteriaItem* isNotNull =
      queryFilter->AddItem(nullptr, overQuery->GetItem(kFieldCity), focNotEqual, Null(), "");
  EXPECT_TRUE(isNull->GetOperator()->InheritsFrom(TcxFilterSQLNullOperator::StaticClass()));
  EXPECT_TRUE(isNotNull->GetOperator()->InheritsFrom(TcxFilterSQLNotNullOperator::StaticClass()));
  EXPECT_EQ(isNull->GetOperator()->GetSymbol(), "IS");
  EXPECT_EQ(isNotNull->GetOperator()->GetSymbol(), "IS NOT");
  EXPECT_EQ(queryFilter->GetFilterText(), "(LAT IS NULL) AND (CITY IS NOT NULL)");
  EXPECT_EQ(RowIds(overQuery.get()), (std::vector<Integer>{12}));
  overQuery.reset();
}

TEST(cxDBDataFilterCriteria, AutoDataSetFilterHandsTheTextToTheDataset) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->SetOptions(TcxFilterCriteriaOptions{fcoCaseInsensitive});
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->AddItem(nullptr, controller->GetItem(kFieldLat), focGreater, Variant(55.0), "55");
  filter->SetActive(true);
  filter->EndUpdate();
  EXPECT_FALSE(filter->IsFiltering());
  EXPECT_EQ(table->GetFilter(), filter->GetFilterText());
  EXPECT_TRUE(table->GetFiltered());
  EXPECT_TRUE(table->GetFilterOptions().Contains(foCaseInsensitive));
  const std::vector<Integer> expected = FixtureIds(
      [](const dbftest::TTownRow& t) { return t.Country == "Россия"_a && !t.BlankLat && t.Lat > 55.0; });
  EXPECT_EQ(RecordIds(controller.get()), expected);
  EXPECT_EQ(RowIds(controller.get()), expected);
  EXPECT_EQ(controller->GetFocusedRowIndex(), 0);

  // Inactive: the dataset filter goes off and every record comes back.
  filter->SetActive(false);
  EXPECT_FALSE(table->GetFiltered());
  EXPECT_EQ(RecordIds(controller.get()), FixtureIds([](const dbftest::TTownRow&) { return true; }));
}

TEST(cxDBDataFilterCriteria, ALookupColumnFiltersByItsKeyUnderTheLookedUpNames) {
  // Towns in memory with the country's name looked up by its code from the country table.
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* towns = new TRxMemoryData(owner.get());
  towns->GetFieldDefs().Add("ID", ftInteger);
  towns->GetFieldDefs().Add("CODE", ftString, 2);
  towns->GetFieldDefs().Add("CITY", ftString, 20);
  for (Integer i = 0; i < towns->GetFieldDefs().GetCount(); ++i) towns->GetFieldDefs()[i]->CreateField(owner.get());
  auto* name = new TStringField(owner.get());
  name->SetFieldName("COUNTRYNAME");
  name->SetFieldKind(fkLookup);
  name->SetLookupDataSet(tables.Countries);
  name->SetKeyFields("CODE");
  name->SetLookupKeyFields("CODE");
  name->SetLookupResultField("NAME");
  name->SetSize(20);
  name->SetDataSet(towns);
  towns->Open();
  for (const TTownOfCountryRow& t : FixtureTownsOfCountries()) {
    towns->Append();
    towns->FieldByName("ID")->SetAsInteger(t.Id);
    towns->FieldByName("CODE")->SetAsString(t.Code);
    towns->FieldByName("CITY")->SetAsString(t.City);
    towns->Post();
  }
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(towns);
  TDBControllerPtr controller(new TTestDBDataController(nullptr));
  controller->AddFieldItems({"ID", "CODE", "CITY", "COUNTRYNAME"});
  controller->SetDataSource(source);
  constexpr Integer kName = 3;
  ASSERT_EQ(controller->GetRecordCount(), Integer(FixtureTownsOfCountries().size()));
  ASSERT_EQ(controller->GetValue(0, kName).AsString(), "Австралия"_a);

  // The column's filter values: one per country, its code under its name.
  std::unique_ptr<TcxDataFilterValueList, orv::FreeDeleter> list(controller->GetFilter()->CreateValueList());
  list->Load(kName);
  Integer russia = -1;
  for (Integer i = 0; i < list->GetCount(); ++i)
    if (list->GetEntry(i).Kind == fvkValue && list->GetEntry(i).DisplayText == "Россия"_a) russia = i;
  ASSERT_GE(russia, 0);
  EXPECT_EQ(list->GetEntry(russia).Value.AsString(), "RU");

  // Picking it filters the towns of that code, in memory and as the dataset's filter text.
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  filter->BeginUpdate();
  filter->AddItem(nullptr, controller->GetItem(kName), focEqual, list->GetEntry(russia).Value,
                  list->GetEntry(russia).DisplayText);
  filter->SetActive(true);
  filter->EndUpdate();
  std::vector<AnsiString> cities;
  for (Integer row = 0; row < controller->GetRowCount(); ++row)
    cities.push_back(controller->GetValue(controller->GetRowInfo(row).RecordIndex, 2).AsString());
  EXPECT_EQ(cities, FixtureCitiesOf("RU"));
  EXPECT_EQ(filter->GetFilterText(), "(CODE = 'RU')");
}

// Towns grouped by a looked-up country name: a town inserted in Russia's group takes Russia's
// code in the field the lookup reads its key from.
TEST(cxDBDataLookupColumn, ATownInsertedInItsGroupTakesTheGroupsKey) {
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* towns = new TRxMemoryData(owner.get());
  towns->GetFieldDefs().Add("ID", ftInteger);
  towns->GetFieldDefs().Add("CODE", ftString, 2);
  towns->GetFieldDefs().Add("CITY", ftString, 20);
  for (Integer i = 0; i < towns->GetFieldDefs().GetCount(); ++i) towns->GetFieldDefs()[i]->CreateField(owner.get());
  auto* name = new TStringField(owner.get());
  name->SetFieldName("COUNTRYNAME");
  name->SetFieldKind(fkLookup);
  name->SetLookupDataSet(tables.Countries);
  name->SetKeyFields("CODE");
  name->SetLookupKeyFields("CODE");
  name->SetLookupResultField("NAME");
  name->SetSize(20);
  name->SetDataSet(towns);
  towns->Open();
  for (const TTownOfCountryRow& t : FixtureTownsOfCountries()) {
    towns->Append();
    towns->FieldByName("ID")->SetAsInteger(t.Id);
    towns->FieldByName("CODE")->SetAsString(t.Code);
    towns->FieldByName("CITY")->SetAsString(t.City);
    towns->Post();
  }
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(towns);
  TDBControllerPtr controller(new TTestDBDataController(nullptr));
  controller->AddFieldItems({"ID", "CODE", "CITY", "COUNTRYNAME"});
  controller->SetDataSource(source);
  constexpr Integer kName = 3;
  controller->GetGroups()->ChangeGroupIndex(kName, 0);
  Integer moscow = -1;
  for (Integer r = 0; r < controller->GetRecordCount(); ++r)
    if (controller->GetValue(r, 2).AsString() == "Москва"_a) moscow = r;
  ASSERT_GE(moscow, 0);
  ASSERT_TRUE(controller->ChangeFocusedRecordIndex(moscow));
  controller->Insert();
  ASSERT_EQ(towns->GetState(), dsInsert);
  EXPECT_EQ(towns->FieldByName("CODE")->GetAsString(), "RU");
  EXPECT_EQ(towns->FieldByName("COUNTRYNAME")->GetAsString(), "Россия"_a);
  controller->Cancel();
}

TEST(cxDBDataFilterCriteria, BeforeChangeHandlerTakesOverFiltering) {
  TFixtureTownTable fixture;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  struct THandler : TObject {
    void Handle(TcxDBDataFilterCriteria*, TDataSet* dataSet, const AnsiString& text) {
      DataSet = dataSet;
      Text = text;
      ++Calls;
    }
    TDataSet* DataSet = nullptr;
    AnsiString Text;
    Integer Calls = 0;
  } handler;
  filter->SetOnBeforeChange(TcxDBDataFilterBeforeChangeEvent(&handler, &THandler::Handle));
  filter->BeginUpdate();
  filter->AddItem(nullptr, controller->GetItem(kFieldId), focLessEqual, Variant(3), "3");
  filter->SetActive(true);
  filter->EndUpdate();
  EXPECT_EQ(handler.Calls, 1);
  EXPECT_EQ(handler.DataSet, fixture.Town->Table);
  EXPECT_EQ(handler.Text, "(ID <= 3)");
  EXPECT_FALSE(filter->IsFiltering());
  EXPECT_EQ(controller->GetRowCount(), controller->GetRecordCount());
}

// Items answer their position as ID, so that criteria can be copied between controllers.
class TIdDBController : public TTestDBDataController {
  ORV_CLASS(TIdDBController, TTestDBDataController)
 public:
  explicit TIdDBController(TComponent* owner) : TTestDBDataController(owner) {}
  Integer GetItemID(TObject* item) override {
    for (Integer i = 0; i < GetItemCount(); ++i)
      if (GetItem(i) == item) return i;
    return -1;
  }
};

TDBControllerPtr MakeIdController(TDataSource* source) {
  TDBControllerPtr controller(new TIdDBController(nullptr));
  controller->AddFieldItems(TownFieldNames());
  controller->SetDataSource(source);
  return controller;
}

TEST(cxDBDataFilterCriteria, AssignCopiesTheDatasetSettings) {
  TFixtureTownTable fixture;
  TDBControllerPtr source = MakeIdController(fixture.Town->Source);
  TDBControllerPtr target = MakeIdController(fixture.Town->Source);
  DBFilter(source.get())->SetIgnoreOrigin(false);
  DBFilter(source.get())->AddItem(nullptr, source->GetItem(kFieldCity), focEqual, Variant("Омск"_a), "Омск"_a);
  DBFilter(source.get())->SetActive(true);
  DBFilter(target.get())->AssignCriteria(DBFilter(source.get()));
  EXPECT_FALSE(DBFilter(target.get())->GetIgnoreOrigin());
  EXPECT_EQ(RowIds(target.get()), (std::vector<Integer>{15}));
  DBFilter(target.get())->RestoreDefaults();
  EXPECT_TRUE(DBFilter(target.get())->GetIgnoreOrigin());
  EXPECT_FALSE(DBFilter(target.get())->GetAutoDataSetFilter());
}

class TDerivedAdapter : public TcxDBFilterOperatorAdapter {
  ORV_CLASS(TDerivedAdapter, TcxDBFilterOperatorAdapter)
 public:
  explicit TDerivedAdapter(TClass dataSetClass) : TcxDBFilterOperatorAdapter(dataSetClass) {}
};

TEST(cxDBDataFilterCriteria, AdapterRegistryFindsTheMostDerivedClass) {
  std::unique_ptr<TcxDBAdapterList, orv::FreeDeleter> list(new TcxDBAdapterList);
  list->RegisterAdapter(TTownQuery::StaticClass(), TDerivedAdapter::StaticClass());
  list->RegisterAdapter(TDataSet::StaticClass(), TcxDBFilterOperatorAdapter::StaticClass());
  list->RegisterAdapter(TDsDbfTable::StaticClass(), TcxDBFilterOperatorAdapter::StaticClass());
  ASSERT_EQ(list->GetCount(), 3);
  // Ancestors first.
  EXPECT_EQ(list->GetItem(0)->GetDataSetClass(), TDataSet::StaticClass());
  EXPECT_EQ(list->GetItem(1)->GetDataSetClass(), TDsDbfTable::StaticClass());
  EXPECT_EQ(list->GetItem(2)->GetDataSetClass(), TTownQuery::StaticClass());
  EXPECT_EQ(list->FindAdapterFor(TTownQuery::StaticClass())->ClassType(), TDerivedAdapter::StaticClass());
  EXPECT_EQ(list->FindAdapterFor(TDsDbfTable::StaticClass())->GetDataSetClass(), TDsDbfTable::StaticClass());
  EXPECT_EQ(list->FindAdapterFor(TObject::StaticClass()), nullptr);
  list->UnregisterAdapter(TTownQuery::StaticClass(), TcxDBFilterOperatorAdapter::StaticClass());
  EXPECT_EQ(list->GetCount(), 3);
  list->UnregisterAdapter(TTownQuery::StaticClass(), TDerivedAdapter::StaticClass());
  EXPECT_EQ(list->FindAdapterFor(TTownQuery::StaticClass())->GetDataSetClass(), TDsDbfTable::StaticClass());
  // The shared registry serves every dataset.
  EXPECT_NE(cxDBFilterOperatorAdapters()->FindAdapterFor(TTownQuery::StaticClass()), nullptr);
}

}  // namespace

namespace {

// The criteria hand their text to the table, and take it back when they stop doing so: left
// there, the table kept hiding towns after the conditions were cleared.
TEST(cxDBDataFilterCriteria, TurningAutoDataSetFilterOffTakesTheTextBackFromTheDataset) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  filter->EndUpdate();
  ASSERT_TRUE(table->GetFiltered());
  ASSERT_EQ(RowIds(controller.get()), russian);

  // The controller filters its rows itself now; the table holds every town again.
  filter->SetAutoDataSetFilter(false);
  EXPECT_FALSE(table->GetFiltered());
  EXPECT_EQ(table->GetFilter(), "");
  EXPECT_EQ(RecordIds(controller.get()), all);
  EXPECT_EQ(RowIds(controller.get()), russian);
  filter->Clear();
  EXPECT_EQ(RowIds(controller.get()), all);

  // A filter the program gives the table itself is the program's: the criteria leave it.
  Search(table, {"COUNTRY = 'Беларусь'"_a});
  filter->AddItem(nullptr, controller->GetItem(kFieldId), focGreater, Variant(0), "0");
  EXPECT_TRUE(table->GetFiltered());
  EXPECT_EQ(table->GetFilter(), "COUNTRY = 'Беларусь'"_a);
  EXPECT_EQ(RecordIds(controller.get()),
            FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Беларусь"_a; }));
}

}  // namespace

namespace {

// With smart refresh the controller reads the table again only when told to: the filter the
// criteria take back from the table must come with the towns it hid, or clearing the
// conditions leaves the old subset on screen.
TEST(cxDBDataFilterCriteria, ClearingConditionsUnderSmartRefreshShowsTheTownsTheirDatasetFilterHid) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  controller->SetKeyFieldNames("ID");
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  filter->EndUpdate();
  ASSERT_TRUE(table->GetFiltered());
  ASSERT_EQ(RecordIds(controller.get()), russian);

  controller->GetDataModeController()->SetSmartRefresh(true);
  filter->Clear();
  EXPECT_FALSE(table->GetFiltered());
  EXPECT_EQ(RecordIds(controller.get()), all);
  EXPECT_EQ(RowIds(controller.get()), all);
}

}  // namespace

namespace {

// Under smart refresh the criteria filter the rows themselves even with AutoDataSetFilter; once
// smart refresh ends (turned off, the key fields cleared, grid mode on) the table is to filter
// them. The conditions stay on show, so the table must take them over at once, not only at the
// criteria's next change.
TEST(cxDBDataFilterCriteria, ConditionsGoToTheTableWhenSmartRefreshEnds) {
  enum { kSmartRefreshOff, kKeysCleared, kGridModeOn };
  for (const Integer way : {kSmartRefreshOff, kKeysCleared, kGridModeOn}) {
    SCOPED_TRACE(way == kSmartRefreshOff ? "smart refresh off" : way == kKeysCleared ? "keys cleared" : "grid mode on");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
    controller->SetKeyFieldNames("ID");
    controller->GetDataModeController()->SetSmartRefresh(true);
    TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
    const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
    filter->BeginUpdate();
    filter->SetAutoDataSetFilter(true);
    filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
    filter->SetActive(true);
    filter->EndUpdate();
    ASSERT_FALSE(table->GetFiltered());
    ASSERT_EQ(RowIds(controller.get()), russian);

    if (way == kSmartRefreshOff) controller->GetDataModeController()->SetSmartRefresh(false);
    if (way == kKeysCleared) controller->SetKeyFieldNames("");
    if (way == kGridModeOn) controller->GetDataModeController()->SetGridMode(true);
    ASSERT_FALSE(controller->IsSmartRefresh());
    EXPECT_TRUE(table->GetFiltered());
    EXPECT_EQ(table->GetFilter(), filter->GetFilterText());
    EXPECT_EQ(RowIds(controller.get()), russian);
    // The next reload (a post, a refresh of the table) shows the same towns.
    table->Refresh();
    EXPECT_EQ(RowIds(controller.get()), russian);
  }
}

}  // namespace

namespace {

// Items answer their position as ID, as a view's columns answer theirs.
class TIdentifiedDBDataController : public TTestDBDataController {
  ORV_CLASS(TIdentifiedDBDataController, TTestDBDataController)
 public:
  explicit TIdentifiedDBDataController(TComponent* owner) : TTestDBDataController(owner) {}
  Integer GetItemID(TObject* item) override {
    for (Integer i = 0; i < GetItemCount(); ++i)
      if (GetItem(i) == item) return i;
    return -1;
  }
};

// A component that holds a dataset-bound controller over the town fields and publishes its data
// source and criteria, as a view does.
class TDBFilterHost : public TComponent {
  ORV_CLASS(TDBFilterHost, TComponent)
 public:
  explicit TDBFilterHost(TComponent* owner) : TComponent(owner), FController(new TIdentifiedDBDataController(this)) {
    FController->AddFieldItems(TownFieldNames());
  }
  TTestDBDataController* Controller() const { return FController.get(); }
  TDataSource* GetDataSource() { return FController->GetDataSource(); }
  void SetDataSource(TDataSource* value) { FController->SetDataSource(value); }
  TcxDBDataFilterCriteria* GetFilter() { return DBFilter(FController.get()); }
  void Loaded() override {
    inherited::Loaded();
    FController->Loaded();
  }
  void BeforeDestruction() override {
    FController.reset();
    inherited::BeforeDestruction();
  }

 private:
  TDBControllerPtr FController;
};

void OnlyRussianTownsThroughTheDataset(TDBFilterHost* host) {
  TcxDBDataFilterCriteria* filter = host->GetFilter();
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, host->Controller()->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  filter->EndUpdate();
}

TDataSource* AddTownSource(TComponent* owner, TDataSet* table) {
  auto* source = new TDataSource(owner);
  source->SetName("dsTowns");
  source->SetDataSet(table);
  return source;
}

}  // namespace

ORV_PUBLISH(TDBFilterHost) {
  p.Property("DataSource", &TDBFilterHost::GetDataSource, &TDBFilterHost::SetDataSource);
  p.Property("Filter", &TDBFilterHost::GetFilter);
}

namespace {

// Criteria that filter through the dataset, read from a form description, filter the table they
// find at the description's end (the data source is known only then), and a dataset the
// controller is given later takes them over too: the conditions on show are the ones in force.
TEST(cxDBDataFilterCriteria, ConditionsReadFromAFormOrKeptOverANewDataSourceFilterItsTable) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  TFixtureTownTable first, second;
  std::string text;
  {
    std::unique_ptr<TDBFilterHost, orv::FreeDeleter> source(new TDBFilterHost(nullptr));
    source->SetName("Host");
    source->SetDataSource(AddTownSource(source.get(), second.Town->Table));
    OnlyRussianTownsThroughTheDataset(source.get());
    text = orv::WriteComponentToText(source.get());
  }
  ASSERT_NE(text.find("Filter.AutoDataSetFilter = True"), std::string::npos) << text;
  ASSERT_NE(text.find("Filter.Criteria = {"), std::string::npos) << text;
  ASSERT_NE(text.find("DataSource = dsTowns"), std::string::npos) << text;

  std::unique_ptr<TDBFilterHost, orv::FreeDeleter> host(new TDBFilterHost(nullptr));
  AddTownSource(host.get(), first.Town->Table);
  orv::ReadComponentFromText(host.get(), text);
  ASSERT_TRUE(host->GetFilter()->GetActive());
  ASSERT_EQ(host->GetFilter()->GetRoot()->GetCount(), 1);
  EXPECT_TRUE(first.Town->Table->GetFiltered());
  EXPECT_EQ(first.Town->Table->GetFilter(), host->GetFilter()->GetFilterText());
  EXPECT_EQ(RecordIds(host->Controller()), russian);
  EXPECT_EQ(RowIds(host->Controller()), russian);

  // Another data source at run time: its table takes the conditions over.
  second.Town->Table->SetFiltered(false);
  second.Town->Table->SetFilter("");
  host->SetDataSource(second.Town->Source);
  EXPECT_TRUE(second.Town->Table->GetFiltered());
  EXPECT_EQ(RecordIds(host->Controller()), russian);
  EXPECT_EQ(RowIds(host->Controller()), russian);
  // The table left shows all its towns again, and so does the last one once the view has none.
  EXPECT_FALSE(first.Town->Table->GetFiltered());
  EXPECT_EQ(first.Town->Table->GetFilter(), "");
  host->SetDataSource(nullptr);
  EXPECT_FALSE(second.Town->Table->GetFiltered());
  EXPECT_EQ(second.Town->Table->GetFilter(), "");
}

}  // namespace

namespace {

// A program that opens another table under the view's data source (the source's DataSet
// changed, the view left as it is) sees the conditions on show filter the new table, and the
// table it left shows all its towns again.
TEST(cxDBDataFilterCriteria, ConditionsFollowATableSwappedUnderTheSameDataSource) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  TFixtureTownTable first, second;
  TDataSource* source = first.Town->Source;
  TDBControllerPtr controller = MakeTownController(source);
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  filter->EndUpdate();
  ASSERT_TRUE(first.Town->Table->GetFiltered());
  ASSERT_EQ(RowIds(controller.get()), russian);

  source->SetDataSet(second.Town->Table);
  EXPECT_TRUE(second.Town->Table->GetFiltered());
  EXPECT_EQ(second.Town->Table->GetFilter(), filter->GetFilterText());
  EXPECT_EQ(RowIds(controller.get()), russian);
  // The table left behind is no longer filtered by conditions that are not on show for it.
  EXPECT_FALSE(first.Town->Table->GetFiltered());
  EXPECT_EQ(first.Town->Table->GetFilter(), "");
  EXPECT_EQ(DataSetIds(first.Town->Table), all);

  // Back to the first table: it is filtered again, and the second one is given back its towns.
  source->SetDataSet(first.Town->Table);
  EXPECT_TRUE(first.Town->Table->GetFiltered());
  EXPECT_EQ(RowIds(controller.get()), russian);
  EXPECT_FALSE(second.Town->Table->GetFiltered());
}

}  // namespace

namespace {

// A grid-mode view with smart refresh loads every record while grouped, and so filters its rows
// by the conditions itself; when the grouping goes, grid mode is back, smart refresh ends, and
// the table is to filter by the conditions on show.
TEST(cxDBDataFilterCriteria, ConditionsGoToTheTableWhenUngroupingBringsGridModeBack) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  controller->SetKeyFieldNames("ID");
  controller->GetDataModeController()->SetSmartRefresh(true);
  controller->GetDataModeController()->SetGridMode(true);
  controller->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
  ASSERT_FALSE(controller->IsGridMode());
  ASSERT_TRUE(controller->IsSmartRefresh());
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  filter->EndUpdate();
  ASSERT_FALSE(table->GetFiltered());
  ASSERT_TRUE(filter->IsFiltering());
  ASSERT_EQ(controller->GetRowCount(), 1);

  controller->GetGroups()->ClearGrouping();
  ASSERT_TRUE(controller->IsGridMode());
  EXPECT_TRUE(table->GetFiltered());
  EXPECT_EQ(table->GetFilter(), filter->GetFilterText());
  EXPECT_EQ(RowIds(controller.get()), russian);
}

}  // namespace

namespace {

// A table the conditions were given is destroyed and another one opened under the same data
// source (likely in the memory the first one had): the new table is filtered, and the destroyed
// one is left alone.
TEST(cxDBDataFilterCriteria, ATableOpenedAfterTheFilteredOneWasDestroyedIsFiltered) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  TFixtureTownTable fixture;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  filter->EndUpdate();
  ASSERT_TRUE(fixture.Town->Table->GetFiltered());

  for (Integer round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    fixture.Town->Table->Free();
    ASSERT_EQ(fixture.Town->Source->GetDataSet(), nullptr);
    auto* table = new TDsDbfTable(fixture.Town->Owner.get());
    table->SetDatabase(fixture.Town->Database);
    table->SetCodePage(dBASE_RUS_cp866);
    table->SetTableName("ORVANE.DBF");
    table->Open();
    fixture.Town->Table = table;
    fixture.Town->Source->SetDataSet(table);
    EXPECT_TRUE(table->GetFiltered());
    EXPECT_EQ(RowIds(controller.get()), russian);
  }
}

}  // namespace

namespace {

// A filter the program gives the table itself, in place of the conditions' text, is the
// program's: the view's data source let go and given back, the source's table let go and given
// back, or the table closed and opened again, the table keeps filtering by it.
TEST(cxDBDataFilterCriteria, AProgramsOwnTableFilterOutlivesTheViewLeavingAndComingBack) {
  enum { kViewSource, kSourceTable, kReopen };
  for (const Integer way : {kViewSource, kSourceTable, kReopen}) {
    SCOPED_TRACE(way == kViewSource ? "view's data source" : way == kSourceTable ? "source's table" : "reopened");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDataSource* source = fixture.Town->Source;
    TDBControllerPtr controller = MakeTownController(source);
    TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
    filter->BeginUpdate();
    filter->SetAutoDataSetFilter(true);
    filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
    filter->SetActive(true);
    filter->EndUpdate();
    ASSERT_EQ(table->GetFilter(), filter->GetFilterText());

    Search(table, {"ID > 5"_a});
    const std::vector<Integer> programs = DataSetIds(table);
    ASSERT_EQ(RowIds(controller.get()), programs);
    if (way == kViewSource) {
      controller->SetDataSource(nullptr);
      EXPECT_EQ(table->GetFilter(), "ID > 5"_a);
      controller->SetDataSource(source);
    }
    if (way == kSourceTable) {
      source->SetDataSet(nullptr);
      source->SetDataSet(table);
    }
    if (way == kReopen) {
      table->Close();
      table->Open();
    }
    EXPECT_TRUE(table->GetFiltered());
    EXPECT_EQ(table->GetFilter(), "ID > 5"_a);
    EXPECT_EQ(RowIds(controller.get()), programs);
  }
}

}  // namespace

namespace {

// A program that opens, under the view's data source, a table on which it is adding a town: the
// town is the program's to post or cancel. Handing the conditions to the table must wait for it,
// then filter the table.
TEST(cxDBDataFilterCriteria, ATableSwappedInWhileAddingATownTakesTheConditionsOnceTheProgramEndsIt) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  for (const Boolean post : {false, true}) {
    SCOPED_TRACE(post ? "posted" : "cancelled");
    TFixtureTownTable first, second;
    TDsDbfTable* table = second.Town->Table;
    TDBControllerPtr controller = MakeTownController(first.Town->Source);
    // In grid mode the view takes the table's insert as it finds it.
    controller->SetKeyFieldNames("ID");
    controller->GetDataModeController()->SetGridMode(true);
    TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
    filter->BeginUpdate();
    filter->SetAutoDataSetFilter(true);
    filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
    filter->SetActive(true);
    filter->EndUpdate();

    table->Append();
    table->FieldByName("ID")->SetAsInteger(99);
    table->FieldByName("CITY")->SetAsString("Сочи"_a);
    first.Town->Source->SetDataSet(table);
    EXPECT_EQ(table->GetState(), dsInsert);
    EXPECT_TRUE(filter->GetActive());

    std::vector<Integer> expected = russian;
    if (post) {
      table->FieldByName("COUNTRY")->SetAsString("Россия"_a);
      table->Post();
      expected.push_back(99);
    } else {
      table->Cancel();
    }
    EXPECT_TRUE(table->GetFiltered());
    EXPECT_EQ(table->GetFilter(), filter->GetFilterText());
    EXPECT_EQ(RowIds(controller.get()), expected);
    if (!post) {
      table->SetFiltered(false);
      EXPECT_EQ(DataSetIds(table), all);
    }
  }
}

// The table the view leaves gives back the conditions at once, even when the program is still
// adding a town to the table the view moves to: it no longer hides towns of conditions shown for
// another table while it waits.
TEST(cxDBDataFilterCriteria, TheTableLeftForOneBeingAddedToShowsAllItsTownsAtOnce) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  TFixtureTownTable first, second;
  TDsDbfTable* left = first.Town->Table;
  TDsDbfTable* table = second.Town->Table;
  TDBControllerPtr controller = MakeTownController(first.Town->Source);
  controller->SetKeyFieldNames("ID");
  controller->GetDataModeController()->SetGridMode(true);
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  filter->EndUpdate();
  ASSERT_TRUE(left->GetFiltered());

  table->Append();
  table->FieldByName("ID")->SetAsInteger(99);
  first.Town->Source->SetDataSet(table);
  EXPECT_EQ(table->GetState(), dsInsert);
  EXPECT_FALSE(left->GetFiltered());
  EXPECT_EQ(left->GetFilter(), "");
  EXPECT_EQ(DataSetIds(left), all);

  // The new table still takes the conditions once the town is given up.
  table->Cancel();
  EXPECT_TRUE(table->GetFiltered());
  EXPECT_EQ(table->GetFilter(), filter->GetFilterText());
  EXPECT_EQ(RowIds(controller.get()), russian);
}

}  // namespace

namespace {

// A table the view leaves while the view's controller is still editing a town in it keeps the
// conditions until that edit ends. Coming back to the table before then, the view filters it by
// the conditions then in force once the edit is posted; a table destroyed meanwhile is simply
// forgotten, and so is the table by a view destroyed meanwhile (the program still posts there).
TEST(cxDBDataFilterCriteria, ATableLeftWhileEditingIsComeBackToOrDestroyedBeforeTheEditEnds) {
  const std::vector<Integer> russianAfterTwo =
      FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a && t.Id > 2; });
  enum { kComeBack, kTableGone, kViewGone };
  for (const Integer way : {kComeBack, kTableGone, kViewGone}) {
    SCOPED_TRACE(way == kComeBack ? "come back to" : way == kTableGone ? "table destroyed" : "view destroyed");
    const Boolean destroy = way == kTableGone;
    TFixtureTownTable first, second;
    TDsDbfTable* left = first.Town->Table;
    TDataSource* source = first.Town->Source;
    TDBControllerPtr controller = MakeTownController(source);
    // In grid mode the view reads the table it comes back to as it finds it.
    controller->SetKeyFieldNames("ID");
    controller->GetDataModeController()->SetGridMode(true);
    TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
    filter->BeginUpdate();
    filter->SetAutoDataSetFilter(true);
    filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
    filter->SetActive(true);
    filter->EndUpdate();
    ASSERT_TRUE(left->GetFiltered());

    controller->Edit();
    ASSERT_TRUE(controller->SetEditValue(kFieldCity, Variant("Москва-2"_a), evsValue));
    source->SetDataSet(second.Town->Table);
    ASSERT_EQ(left->GetState(), dsEdit);
    // The conditions change while the view shows the other table.
    filter->AddItem(nullptr, controller->GetItem(kFieldId), focGreater, Variant(Integer(2)), "2");
    ASSERT_EQ(second.Town->Table->GetFilter(), filter->GetFilterText());

    if (destroy) {
      left->Free();
      first.Town->Table = nullptr;
      filter->GetRoot()->GetItem(1)->Free();
      EXPECT_EQ(second.Town->Table->GetFilter(), filter->GetFilterText());
      controller.reset();
      continue;
    }
    if (way == kViewGone) {
      controller.reset();
      left->Post();
      EXPECT_EQ(left->GetState(), dsBrowse);
      TTownTable file(first.Temp.Dir, true);
      file.Table->SetFilter("ID = 1");
      file.Table->SetFiltered(true);
      EXPECT_EQ(file.Table->FieldByName("CITY")->GetAsString(), "Москва-2"_a);
      continue;
    }
    source->SetDataSet(left);
    EXPECT_EQ(left->GetState(), dsEdit);
    EXPECT_FALSE(second.Town->Table->GetFiltered());
    left->Post();
    EXPECT_TRUE(left->GetFiltered());
    EXPECT_EQ(left->GetFilter(), filter->GetFilterText());
    EXPECT_EQ(RowIds(controller.get()), russianAfterTwo);
  }
}

}  // namespace

namespace {

// A view whose data source lets go of its table, or goes itself, leaves the table as it leaves
// it for another table: the conditions go from it (once an edit of the view's ends), and the
// table shows all its towns again; the source given the table back filters it again.
TEST(cxDBDataFilterCriteria, ATableLeftForNoTableShowsAllItsTownsAgain) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  enum { kTableLetGo, kSourceFreed, kSourceFreedWhileEditing };
  for (const Integer way : {kTableLetGo, kSourceFreed, kSourceFreedWhileEditing}) {
    SCOPED_TRACE(way == kTableLetGo ? "table let go" : way == kSourceFreed ? "source freed" : "source freed while editing");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDataSource* source = fixture.Town->Source;
    TDBControllerPtr controller = MakeTownController(source);
    controller->SetKeyFieldNames("ID");
    controller->GetDataModeController()->SetGridMode(true);
    TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
    filter->BeginUpdate();
    filter->SetAutoDataSetFilter(true);
    filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
    filter->SetActive(true);
    filter->EndUpdate();
    ASSERT_TRUE(table->GetFiltered());

    if (way == kTableLetGo) {
      source->SetDataSet(nullptr);
    } else {
      if (way == kSourceFreedWhileEditing) {
        controller->Edit();
        ASSERT_TRUE(controller->SetEditValue(kFieldCity, Variant("Москва-2"_a), evsValue));
      }
      source->Free();
      fixture.Town->Source = nullptr;
      if (way == kSourceFreedWhileEditing) {
        // The edit is the program's to end: the table keeps the conditions until then.
        EXPECT_EQ(table->GetState(), dsEdit);
        EXPECT_TRUE(table->GetFiltered());
        table->Post();
      }
    }
    EXPECT_FALSE(table->GetFiltered());
    EXPECT_EQ(table->GetFilter(), "");
    EXPECT_EQ(DataSetIds(table), all);
    if (way != kTableLetGo) continue;
    source->SetDataSet(table);
    EXPECT_TRUE(table->GetFiltered());
    EXPECT_EQ(table->GetFilter(), filter->GetFilterText());
    EXPECT_EQ(RowIds(controller.get()), russian);
  }
}

}  // namespace

namespace {

void OnlyRussianTownsThroughTheTable(TTestDBDataController* controller) {
  TcxDBDataFilterCriteria* filter = DBFilter(controller);
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  filter->EndUpdate();
}

struct TPostRefuser : TObject {
  void BeforePost(TDataSet*) { throw std::runtime_error("Город уже есть"); }
};

// Changing the conditions posts the town being edited first; the table refuses the post, so the
// conditions go off and the error reaches the caller. The table keeps its filter while the edit
// is open (changing it would post again), but once the program posts or cancels, the table shows
// what the conditions, now off, show: every town.
TEST(cxDBDataFilterCriteria, ConditionsTurnedOffByARefusedPostLetTheTableShowAllItsTownsOnceTheEditEnds) {
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  for (const Boolean posted : {false, true}) {
    SCOPED_TRACE(posted ? "edit posted" : "edit cancelled");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
    OnlyRussianTownsThroughTheTable(controller.get());
    ASSERT_TRUE(table->GetFiltered());
    TPostRefuser refuser;
    table->SetBeforePost(TDataSetNotifyEvent(&refuser, &TPostRefuser::BeforePost));
    controller->Edit();
    ASSERT_TRUE(controller->SetEditValue(kFieldCity, Variant("Москва-2"_a), evsValue));
    TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
    EXPECT_THROW(filter->AddItem(nullptr, controller->GetItem(kFieldId), focGreater, Variant(Integer(2)), "2"),
                 std::runtime_error);
    EXPECT_FALSE(filter->GetActive());
    ASSERT_EQ(table->GetState(), dsEdit);
    EXPECT_TRUE(table->GetFiltered());

    table->SetBeforePost(TDataSetNotifyEvent());
    if (posted)
      table->Post();
    else
      controller->Cancel();
    EXPECT_EQ(table->GetState(), dsBrowse);
    EXPECT_FALSE(table->GetFiltered());
    EXPECT_EQ(DataSetIds(table), all);
    EXPECT_EQ(RowIds(controller.get()), all);
  }
}

// Conditions turned off by a refused post while the view still edits the table; the view then
// goes to another table on which the program is editing a town. The table left shows all its
// towns once its own edit ends, without waiting for the program's edit of the other table.
TEST(cxDBDataFilterCriteria, ATableLeftWithItsConditionsOffShowsAllItsTownsWhileTheNextTableIsBeingEdited) {
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  TFixtureTownTable first, second;
  TDsDbfTable* left = first.Town->Table;
  TDsDbfTable* next = second.Town->Table;
  TDBControllerPtr controller = MakeTownController(first.Town->Source);
  // In grid mode the table left keeps the view's edit for the program to end.
  controller->SetKeyFieldNames("ID");
  controller->GetDataModeController()->SetGridMode(true);
  OnlyRussianTownsThroughTheTable(controller.get());
  TPostRefuser refuser;
  left->SetBeforePost(TDataSetNotifyEvent(&refuser, &TPostRefuser::BeforePost));
  controller->Edit();
  ASSERT_TRUE(controller->SetEditValue(kFieldCity, Variant("Москва-2"_a), evsValue));
  TcxDBDataFilterCriteria* filter = DBFilter(controller.get());
  EXPECT_THROW(filter->AddItem(nullptr, controller->GetItem(kFieldId), focGreater, Variant(Integer(2)), "2"),
               std::runtime_error);
  ASSERT_FALSE(filter->GetActive());
  left->SetBeforePost(TDataSetNotifyEvent());

  next->Edit();
  next->FieldByName("CITY")->SetAsString("Сочи"_a);
  controller->SetDataSource(second.Town->Source);
  ASSERT_EQ(left->GetState(), dsEdit);
  ASSERT_EQ(next->GetState(), dsEdit);
  left->Cancel();
  EXPECT_FALSE(left->GetFiltered());
  EXPECT_EQ(DataSetIds(left), all);
  EXPECT_EQ(next->GetState(), dsEdit);
  EXPECT_FALSE(next->GetFiltered());

  next->Cancel();
  EXPECT_FALSE(next->GetFiltered());
  EXPECT_EQ(RowIds(controller.get()), all);
}

// The view comes to a table on which the program is editing a town: the table waits, unfiltered,
// for the program to end the edit. Selecting all rows in grid mode walks the table and gives that
// edit up; the table takes the conditions then, as it does when the program posts or cancels.
TEST(cxDBDataFilterCriteria, ATableTheViewCameToWhileTheProgramEditedTakesTheConditionsWhenSelectAllEndsTheEdit) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  TFixtureTownTable first, second;
  TDsDbfTable* table = second.Town->Table;
  TDBControllerPtr controller = MakeTownController(first.Town->Source);
  controller->SetKeyFieldNames("ID");
  controller->GetDataModeController()->SetGridMode(true);
  controller->SetMultiSelect(true);
  OnlyRussianTownsThroughTheTable(controller.get());
  table->Edit();
  table->FieldByName("CITY")->SetAsString("Сочи"_a);
  first.Town->Source->SetDataSet(table);
  ASSERT_EQ(table->GetState(), dsEdit);
  ASSERT_FALSE(table->GetFiltered());

  controller->SelectAll();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_TRUE(table->GetFiltered());
  EXPECT_EQ(table->GetFilter(), DBFilter(controller.get())->GetFilterText());
  EXPECT_EQ(RowIds(controller.get()), russian);
  EXPECT_EQ(DataSetIds(table), russian);
}

// Once smart refresh takes effect (turned on, grid mode ended or key fields given with it set)
// the view filters its rows itself: the table gives the conditions back at once, the view still
// shows only the Russian towns, and a table the view then leaves, for another table or for none,
// shows all its towns.
TEST(cxDBDataFilterCriteria, ATableGivesTheConditionsBackWhenSmartRefreshTakesEffect) {
  const std::vector<Integer> russian = FixtureIds([](const dbftest::TTownRow& t) { return t.Country == "Россия"_a; });
  const std::vector<Integer> all = FixtureIds([](const dbftest::TTownRow&) { return true; });
  enum { kSmartRefreshOn, kGridModeOff, kKeysSet };
  for (const Integer way : {kSmartRefreshOn, kGridModeOff, kKeysSet})
    for (const Boolean toNone : {false, true}) {
      SCOPED_TRACE(way == kSmartRefreshOn ? "smart refresh on" : way == kGridModeOff ? "grid mode off" : "keys set");
      SCOPED_TRACE(toNone ? "left for no table" : "left for another table");
      TFixtureTownTable first, second;
      TDsDbfTable* left = first.Town->Table;
      TDBControllerPtr controller = MakeTownController(first.Town->Source);
      if (way != kKeysSet) controller->SetKeyFieldNames("ID");
      if (way != kSmartRefreshOn) controller->GetDataModeController()->SetSmartRefresh(true);
      if (way == kGridModeOff) controller->GetDataModeController()->SetGridMode(true);
      OnlyRussianTownsThroughTheTable(controller.get());
      ASSERT_TRUE(left->GetFiltered());
      ASSERT_FALSE(DBFilter(controller.get())->IsFiltering());

      if (way == kSmartRefreshOn)
        controller->GetDataModeController()->SetSmartRefresh(true);
      else if (way == kGridModeOff)
        controller->GetDataModeController()->SetGridMode(false);
      else
        controller->SetKeyFieldNames("ID");
      ASSERT_TRUE(DBFilter(controller.get())->IsFiltering());
      EXPECT_FALSE(left->GetFiltered());
      EXPECT_EQ(DataSetIds(left), all);
      EXPECT_EQ(RowIds(controller.get()), russian);

      if (toNone) {
        first.Town->Source->SetDataSet(nullptr);
      } else {
        controller->SetDataSource(second.Town->Source);
        EXPECT_EQ(RowIds(controller.get()), russian);
      }
      EXPECT_FALSE(left->GetFiltered());
      EXPECT_EQ(DataSetIds(left), all);
    }
}

}  // namespace
