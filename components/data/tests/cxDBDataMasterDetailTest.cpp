// Dataset-bound master-detail: a country controller is the master of a town template linked by
// the country code; each country's detail clone reads only the towns of its code from the town
// dataset all clones share.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "components/data/cxDBData.h"
#include "components/data/tests/DBDataFixture.h"
#include "components/data/tests/DBMasterDetailFixture.h"
#include "memdata/RxMemDS.h"
#include "platform/dataset/Params.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Variants.h"

using namespace orv::test;

namespace {

// A controller that makes its detail clones itself: the clone is the link object, bound to the
// template's dataset, items and key names.
class TMDTestDBController : public TTestDBDataController {
  ORV_CLASS(TMDTestDBController, TTestDBDataController)
 public:
  explicit TMDTestDBController(TComponent* owner) : TTestDBDataController(owner) {}

  std::vector<AnsiString> FieldNames;

  void AddNamedFields(const std::vector<AnsiString>& names) {
    FieldNames = names;
    AddFieldItems(names);
  }

  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, Integer recordIndex) override {
    auto* pattern = dynamic_cast<TMDTestDBController*>(relation->GetDetailDataController());
    if (!pattern) return nullptr;
    auto* clone = new TMDTestDBController(nullptr);
    clone->AddNamedFields(pattern->FieldNames);
    clone->SetKeyFieldNames(pattern->GetKeyFieldNames());
    clone->SetDetailKeyFieldNames(pattern->GetDetailKeyFieldNames());
    clone->SetMasterKeyFieldNames(pattern->GetMasterKeyFieldNames());
    clone->SetDataModeController(pattern->GetDataModeController());
    clone->SetDataSource(pattern->GetDataSource());
    clone->SetMasterRelation(relation, recordIndex);
    ++ClonesMade;
    return clone;
  }
  // The master's own say on moving the focus (a view refusing to leave an invalid row).
  Boolean CanChangeFocusedRow() override { return !RefuseFocusChange && inherited::CanChangeFocusedRow(); }
  Boolean RefuseFocusChange = false;

  TcxCustomDataController* GetDetailDataController(TObject* linkObject) override {
    return dynamic_cast<TcxCustomDataController*>(linkObject);
  }
  using TcxCustomDataController::GetDetailDataController;

  Integer ClonesMade = 0;

  // The view's say on whether its details follow the master's focus (a grid view's own answer).
  Boolean IsSynchronizationEnabled() override { return SynchronizationEnabled; }
  Boolean SynchronizationEnabled = false;
};

using TMDControllerPtr = std::unique_ptr<TMDTestDBController, orv::FreeDeleter>;

enum { kMDCountryCode, kMDCountryName };
enum { kMDTownId, kMDTownCode, kMDTownCity };

class TMDObjectLevel : public TObject {
  ORV_CLASS(TMDObjectLevel, TObject)
 public:
  TMDObjectLevel() = default;
};

// Countries master (keyed by CODE) and the town template linked CODE -> CODE over a dataset.
struct TCountryTownControllers {
  TMDObjectLevel Level;
  TMDControllerPtr Master{new TMDTestDBController(nullptr)};
  TMDControllerPtr Template{new TMDTestDBController(nullptr)};
  TcxCustomDataRelation* Relation = nullptr;

  TCountryTownControllers(TDataSource* countries, TDataSource* towns, const AnsiString& townKey = "ID") {
    Master->AddNamedFields({"CODE", "NAME"});
    Master->SetKeyFieldNames("CODE");
    Master->SetDataSource(countries);
    Template->AddNamedFields({"ID", "CODE", "CITY"});
    Template->SetKeyFieldNames(townKey);
    Template->SetDataSource(towns);
    Relation = Master->GetRelationList()->Add(&Level);
    Template->AttachAsDetailTemplate(Relation, true);
    Template->SetDetailKeyFieldNames("CODE");
    Template->SetMasterKeyFieldNames("CODE");
  }
  ~TCountryTownControllers() {
    Master->GetRelationList()->Clear();
    Template.reset();
    Master.reset();
  }

  Integer MasterRecordOf(const AnsiString& code) {
    for (Integer r = 0; r < Master->GetRecordCount(); ++r)
      if (Master->GetValue(r, kMDCountryCode).AsString() == code) return r;
    return -1;
  }
  TcxCustomDataController* DetailOf(const AnsiString& code) {
    const Integer r = MasterRecordOf(code);
    return r == -1 ? nullptr : Master->GetDetailDataController(r, 0);
  }
};

std::vector<AnsiString> DetailCities(TcxCustomDataController* detail) {
  std::vector<AnsiString> cities;
  for (Integer r = 0; r < detail->GetRecordCount(); ++r) cities.push_back(detail->GetValue(r, kMDTownCity).AsString());
  return cities;
}

// Every master record's detail holds exactly the towns of its code.
void ExpectEveryDetailRight(TCountryTownControllers& c) {
  for (Integer r = 0; r < c.Master->GetRecordCount(); ++r) {
    const AnsiString code = c.Master->GetValue(r, kMDCountryCode).AsString();
    SCOPED_TRACE(code);
    TcxCustomDataController* detail = c.Master->GetDetailDataController(r, 0);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(DetailCities(detail), FixtureCitiesOf(code));
  }
}

}  // namespace

TEST(cxDBDataMasterDetail, EachCountrysDetailReadsOnlyTheTownsOfItsCode) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  ASSERT_EQ(c.Master->GetRecordCount(), Integer(FixtureCountries().size()));
  auto* relation = dynamic_cast<TcxDBDataRelation*>(c.Relation);
  ASSERT_NE(relation, nullptr);
  EXPECT_TRUE(relation->HasKeyLink());
  EXPECT_EQ(relation->GetMasterKeyValues(c.MasterRecordOf("RU")).AsString(), "RU");
  EXPECT_EQ(c.Template->GetRecordCount(), 0);  // the template reads nothing itself

  // Whether a country has towns is asked of the dataset before any detail exists.
  for (Integer r = 0; r < c.Master->GetRecordCount(); ++r) {
    const AnsiString code = c.Master->GetValue(r, kMDCountryCode).AsString();
    EXPECT_EQ(c.Master->HasDetailChildren(r, 0), !FixtureCitiesOf(code).empty()) << code;
  }
  EXPECT_EQ(c.Master->ClonesMade, 0);

  ExpectEveryDetailRight(c);
  EXPECT_EQ(c.Master->ClonesMade, Integer(FixtureCountries().size()));
  // The town of no country belongs to no detail; the country without towns has an empty one.
  EXPECT_EQ(c.DetailOf("GH")->GetRecordCount(), 0);
  // A clone's key is its master record's code, read once it was attached.
  auto* ru = dynamic_cast<TcxDBDataController*>(c.DetailOf("RU"));
  EXPECT_EQ(ru->GetMasterDetailKeyValues().AsString(), "RU");
  EXPECT_EQ(ru->GetMasterDetailKeyFieldNames(), "CODE");
}

TEST(cxDBDataMasterDetail, ADetailWithoutMasterKeyNamesIsNotLinked) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  c.Template->SetMasterKeyFieldNames("");
  auto* relation = dynamic_cast<TcxDBDataRelation*>(c.Relation);
  EXPECT_FALSE(relation->HasKeyLink());
  EXPECT_EQ(relation->GetMasterKeyField(), nullptr);
  EXPECT_TRUE(VarIsNull(relation->GetMasterKeyValues(0)));
  EXPECT_EQ(c.Template->GetMasterDetailKeyFieldNames(), "");
  // Unlinked, a master record's detail is the whole dataset.
  EXPECT_EQ(c.DetailOf("RU")->GetRecordCount(), Integer(FixtureTownsOfCountries().size()));
  // Named again, the relation links again and new details read by key.
  c.Template->SetMasterKeyFieldNames("CODE");
  EXPECT_TRUE(relation->HasKeyLink());
  ExpectEveryDetailRight(c);
}

TEST(cxDBDataMasterDetail, ScrollingRefreshingAndFilteringTheMasterKeepsEachDetailRight) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  for (const char* code : {"BY", "RU", "UA"}) ASSERT_TRUE(c.Master->ChangeDetailExpanding(c.MasterRecordOf(code), true));
  ExpectEveryDetailRight(c);

  // Scrolling the master dataset moves the master's focus; the details stay as they are.
  tables.Countries->First();
  tables.Countries->MoveBy(4);
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), 4);
  ExpectEveryDetailRight(c);

  // A refresh reloads the master: the same countries are expanded again, with the right towns.
  tables.Countries->Refresh();
  for (const char* code : {"BY", "RU", "UA"}) EXPECT_TRUE(c.Master->GetDetailExpanding(c.MasterRecordOf(code))) << code;
  ExpectEveryDetailRight(c);

  // A filter drops a country before the expanded ones: the others move up and keep their towns.
  tables.Countries->SetFilter("(code <> 'BR')");
  tables.Countries->SetFiltered(true);
  ASSERT_EQ(c.Master->GetRecordCount(), Integer(FixtureCountries().size()) - 1);
  EXPECT_EQ(c.MasterRecordOf("BR"), -1);
  for (const char* code : {"BY", "RU", "UA"}) EXPECT_TRUE(c.Master->GetDetailExpanding(c.MasterRecordOf(code))) << code;
  ExpectEveryDetailRight(c);
}

TEST(cxDBDataMasterDetail, AFilterOnTheTownsReloadsEveryDetailOfTheSharedDataset) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  ExpectEveryDetailRight(c);
  tables.Towns->SetFilter("(city <> 'Омск')"_a);
  tables.Towns->SetFiltered(true);
  EXPECT_EQ(DetailCities(c.DetailOf("RU")), (std::vector<AnsiString>{"Москва"_a, "Мурманск"_a, "Тверь"_a}));
  EXPECT_EQ(DetailCities(c.DetailOf("BY")), FixtureCitiesOf("BY"));
  EXPECT_EQ(DetailCities(c.DetailOf("UA")), FixtureCitiesOf("UA"));
}

TEST(cxDBDataMasterDetail, FocusingARowOfOneDetailTakesTheDatasetFromTheOthers) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  TcxCustomDataController* ru = c.DetailOf("RU");
  TcxCustomDataController* by = c.DetailOf("BY");
  ASSERT_TRUE(ru && by);
  auto* ruProvider = static_cast<TcxDBDataController*>(ru)->GetDBProvider();
  auto* byProvider = static_cast<TcxDBDataController*>(by)->GetDBProvider();

  ASSERT_TRUE(by->ChangeFocusedRowIndex(1));
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Гомель"_a);
  EXPECT_TRUE(byProvider->IsDataSetCurrent());
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(2));
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Омск"_a);
  EXPECT_TRUE(ruProvider->IsDataSetCurrent());
  EXPECT_FALSE(byProvider->IsDataSetCurrent());
  EXPECT_EQ(by->GetFocusedRecordIndex(), -1);
  EXPECT_EQ(DetailCities(by), FixtureCitiesOf("BY"));
}

TEST(cxDBDataMasterDetail, ATownAppendedInACountrysDetailTakesTheCountrysCode) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  TcxCustomDataController* by = c.DetailOf("BY");
  ASSERT_NE(by, nullptr);
  by->Append();
  ASSERT_EQ(tables.Towns->GetState(), dsInsert);
  EXPECT_EQ(tables.Towns->FieldByName("CODE")->GetAsString(), "BY");
  ASSERT_TRUE(by->SetEditValue(kMDTownId, Variant(Integer(20)), evsValue));
  ASSERT_TRUE(by->SetEditValue(kMDTownCity, Variant("Гродно"_a), evsValue));
  by->Post();
  ASSERT_TRUE(tables.Towns->Locate("ID", Variant(Integer(20)), {}));
  EXPECT_EQ(tables.Towns->FieldByName("CODE")->GetAsString(), "BY");
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Гродно"_a);
}

TEST(cxDBDataMasterDetail, ADetailWithoutKeysKeepsItsFocusWhileTheSharedDatasetMoves) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource, "");
  TcxCustomDataController* ru = c.DetailOf("RU");
  TcxCustomDataController* by = c.DetailOf("BY");
  ASSERT_TRUE(ru && by);
  ASSERT_TRUE(by->ChangeFocusedRowIndex(1));
  // The dataset scrolls from outside: a position counted by its scrolls would move the focus.
  const Integer at = tables.Towns->GetRecNo();
  tables.Towns->Next();
  tables.Towns->Next();
  ASSERT_EQ(tables.Towns->GetRecNo(), at + 2);
  EXPECT_EQ(by->GetFocusedRecordIndex(), 1);
  EXPECT_EQ(DetailCities(by), FixtureCitiesOf("BY"));
  EXPECT_EQ(DetailCities(ru), FixtureCitiesOf("RU"));
}

TEST(cxDBDataMasterDetail, AChangedMasterKeyRelinksItsDetail) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(c.MasterRecordOf("GH"), true));
  EXPECT_EQ(c.DetailOf("GH")->GetRecordCount(), 0);
  // The country's code is edited to one the towns hold: its detail now reads those towns.
  ASSERT_TRUE(tables.Countries->Locate("CODE", Variant(AnsiString("GH")), {}));
  tables.Countries->Edit();
  tables.Countries->FieldByName("CODE")->SetAsString("ZZ");
  tables.Countries->Post();
  ASSERT_NE(c.MasterRecordOf("ZZ"), -1);
  EXPECT_EQ(DetailCities(c.DetailOf("ZZ")), FixtureCitiesOf("ZZ"));
  ExpectEveryDetailRight(c);
}

TEST(cxDBDataMasterDetail, ChangedKeyNamesOnTheTemplateRelinkTheMaster) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  ExpectEveryDetailRight(c);
  // Linked by the town's number against the country's code nothing matches.
  c.Template->SetDetailKeyFieldNames("CITY");
  EXPECT_EQ(c.DetailOf("RU")->GetRecordCount(), 0);
  c.Template->SetDetailKeyFieldNames("CODE");
  ExpectEveryDetailRight(c);
}

TEST(cxDBDataMasterDetail, AnInMemoryTownDatasetSortedByCodeServesAsTheDetail) {
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* towns = new TRxMemoryData(owner.get());
  towns->GetFieldDefs().Add("ID", ftInteger);
  towns->GetFieldDefs().Add("CODE", ftString, 2);
  towns->GetFieldDefs().Add("CITY", ftString, 20);
  towns->Open();
  // Appended out of code order, then sorted by the key.
  const auto& fixture = FixtureTownsOfCountries();
  for (std::size_t i = 0; i < fixture.size(); ++i) {
    const TTownOfCountryRow& t = fixture[(i * 5) % fixture.size()];
    towns->Append();
    towns->FieldByName("ID")->SetAsInteger(t.Id);
    towns->FieldByName("CODE")->SetAsString(t.Code);
    towns->FieldByName("CITY")->SetAsString(t.City);
    towns->Post();
  }
  towns->SortByFields("CODE;ID");
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(towns);
  {
    TCountryTownControllers c(tables.CountrySource, source);
    for (Integer r = 0; r < c.Master->GetRecordCount(); ++r) {
      const AnsiString code = c.Master->GetValue(r, kMDCountryCode).AsString();
      EXPECT_EQ(c.Master->HasDetailChildren(r, 0), !FixtureCitiesOf(code).empty()) << code;
    }
    ExpectEveryDetailRight(c);
    // A town added to a country through the dataset shows in that country's detail.
    towns->Append();
    towns->FieldByName("ID")->SetAsInteger(14);
    towns->FieldByName("CODE")->SetAsString("GH");
    towns->FieldByName("CITY")->SetAsString("Аккра"_a);
    towns->Post();
    towns->SortByFields("CODE;ID");
    EXPECT_EQ(DetailCities(c.DetailOf("GH")), (std::vector<AnsiString>{"Аккра"_a}));
    EXPECT_EQ(DetailCities(c.DetailOf("BY")), FixtureCitiesOf("BY"));
  }
}

TEST(cxDBDataMasterDetail, FocusingADetailRowPostsTheMastersEditUnlessTheMasterRefuses) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  TcxCustomDataController* ru = c.DetailOf("RU");
  ASSERT_NE(ru, nullptr);
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(0));

  // The master refuses: the detail's focus and the town cursor stay where they were.
  c.Master->RefuseFocusChange = true;
  EXPECT_FALSE(ru->ChangeFocusedRowIndex(2));
  EXPECT_EQ(ru->GetFocusedRowIndex(), 0);
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Москва"_a);
  c.Master->RefuseFocusChange = false;

  // The detail's own edit of a town is posted before its focus moves on.
  tables.Towns->Edit();
  tables.Towns->FieldByName("CITY")->SetAsString("Москва-2"_a);
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(2));
  EXPECT_EQ(tables.Towns->GetState(), dsBrowse);
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Омск"_a);
  EXPECT_EQ(DetailCities(ru), (std::vector<AnsiString>{"Москва-2"_a, "Мурманск"_a, "Омск"_a, "Тверь"_a}));

  // A country being renamed is posted first. The post reloads the countries, whose details are
  // made anew: the old detail, freed meanwhile, refuses instead of moving a focus it no longer has.
  // (Moving the countries' cursor reloads them too: the detail is fetched again.)
  ASSERT_TRUE(tables.Countries->Locate("CODE", Variant(AnsiString("RU")), {}));
  ru = c.DetailOf("RU");
  ASSERT_NE(ru, nullptr);
  tables.Countries->Edit();
  tables.Countries->FieldByName("NAME")->SetAsString("Русь"_a);
  EXPECT_FALSE(ru->ChangeFocusedRowIndex(0));
  EXPECT_EQ(tables.Countries->GetState(), dsBrowse);
  EXPECT_EQ(c.Master->GetValue(c.MasterRecordOf("RU"), kMDCountryName).AsString(), "Русь"_a);
  ru = c.DetailOf("RU");
  ASSERT_NE(ru, nullptr);
  EXPECT_TRUE(ru->ChangeFocusedRowIndex(1));
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Мурманск"_a);
}

TEST(cxDBDataMasterDetail, AGridModeMasterExpandsOnlyTheRecordItFocusesFirst) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  c.Master->GetDataModeController()->SetGridMode(true);
  ASSERT_TRUE(c.Master->IsGridMode());
  ASSERT_EQ(c.Master->GetFocusedRecordIndex(), 0);
  const Integer ru = c.MasterRecordOf("RU");
  ASSERT_GT(ru, 0);
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(ru, true));
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), ru);
  EXPECT_EQ(tables.Countries->FieldByName("CODE")->GetAsString(), "RU");
  EXPECT_TRUE(c.Master->GetDetailExpanding(ru));
  EXPECT_EQ(DetailCities(c.Master->GetDetailDataController(ru, 0)), FixtureCitiesOf("RU"));
  // Collapsing needs no focus.
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(ru, false));
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), ru);
  // A master that cannot move its focus there opens nothing.
  c.Master->RefuseFocusChange = true;
  EXPECT_FALSE(c.Master->ChangeDetailExpanding(c.MasterRecordOf("BY"), true));
  EXPECT_FALSE(c.Master->GetDetailExpanding(c.MasterRecordOf("BY")));
}

TEST(cxDBDataMasterDetail, ScrollingAGridModeMasterClosesTheDetailsItsRowsShowed) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  c.Master->GetDataModeController()->SetGridModeBufferCount(3);
  c.Master->GetDataModeController()->SetGridMode(true);
  ASSERT_TRUE(c.Master->IsGridMode());
  tables.Countries->First();
  ASSERT_EQ(c.Master->GetRecordCount(), 3);
  // The first country's detail is open on the first buffer row.
  ASSERT_EQ(c.Master->GetValue(0, kMDCountryCode).AsString(), "AU");
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(0, true));
  ASSERT_TRUE(c.Master->GetDetailExpanding(0));
  // A page down: the buffer rows show the next countries, and no row keeps the detail that
  // belonged to Australia.
  c.Master->Scroll(1);
  ASSERT_NE(c.Master->GetValue(0, kMDCountryCode).AsString(), "AU");
  for (Integer r = 0; r < c.Master->GetRecordCount(); ++r) {
    SCOPED_TRACE(c.Master->GetValue(r, kMDCountryCode).AsString());
    EXPECT_FALSE(c.Master->GetDetailExpanding(r));
  }
  // Moving the focus by one record within the buffer scrolls nothing out: still nothing open,
  // and the focused country opens its own detail.
  const Integer focused = c.Master->GetFocusedRecordIndex();
  ASSERT_GE(focused, 0);
  const AnsiString code = c.Master->GetValue(focused, kMDCountryCode).AsString();
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(focused, true));
  EXPECT_EQ(DetailCities(c.Master->GetDetailDataController(focused, 0)), FixtureCitiesOf(code));
}

TEST(cxDBDataMasterDetail, TheProgramsAnswerDecidesWhichCountriesHaveTowns) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  std::vector<AnsiString> asked;
  auto onlyRussia = [&asked](TcxDBDataController*, Integer, Integer relationIndex, const AnsiString& names,
                             const Variant& values, Boolean& hasChildren) {
    EXPECT_EQ(relationIndex, 0);
    EXPECT_EQ(names, "CODE");
    asked.push_back(values.AsString());
    hasChildren = values.AsString() == "RU";
  };
  c.Master->SetOnDetailHasChildren(TcxDBDataDetailHasChildrenEvent::Callable(onlyRussia));
  for (Integer r = 0; r < c.Master->GetRecordCount(); ++r) {
    const AnsiString code = c.Master->GetValue(r, kMDCountryCode).AsString();
    EXPECT_EQ(c.Master->HasDetailChildren(r, 0), code == "RU") << code;
  }
  EXPECT_EQ(Integer(asked.size()), c.Master->GetRecordCount());
  // A copy of the controller takes the handler along.
  TMDControllerPtr copy(new TMDTestDBController(nullptr));
  copy->Assign(c.Master.get());
  EXPECT_TRUE(copy->GetOnDetailHasChildren() == c.Master->GetOnDetailHasChildren());
}

TEST(cxDBDataMasterDetail, GivingUpATownAppendedToACountryLeavesTheCursorOnTheCountrysLastTown) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  TcxCustomDataController* by = c.DetailOf("BY");
  ASSERT_NE(by, nullptr);
  ASSERT_TRUE(by->ChangeFocusedRowIndex(0));
  by->Append();
  ASSERT_EQ(tables.Towns->GetState(), dsInsert);
  by->Cancel();
  EXPECT_EQ(tables.Towns->GetState(), dsBrowse);
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Брест"_a);
  EXPECT_EQ(DetailCities(by), FixtureCitiesOf("BY"));
  ASSERT_GE(by->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(by->GetValue(by->GetFocusedRecordIndex(), kMDTownCity).AsString(), "Брест"_a);
}

namespace {

// A parameterised query over the fixture's towns: opened, it holds the towns whose code is its
// CODE parameter (each opening makes its fields anew, as such a dataset does).
class TMemTownQuery : public TRxMemoryData {
  ORV_CLASS(TMemTownQuery, TRxMemoryData)
 public:
  explicit TMemTownQuery(TComponent* owner) : TRxMemoryData(owner), FParams(new TParams(this)) {
    GetFieldDefs().Add("ID", ftInteger);
    GetFieldDefs().Add("CODE", ftString, 2);
    GetFieldDefs().Add("CITY", ftString, 20);
    FParams->CreateParam(ftString, "CODE", ptInput);
  }
  void BeforeDestruction() override {
    FParams.reset();
    inherited::BeforeDestruction();
  }
  TParams* GetParams() const { return FParams.get(); }
  Integer Opens = 0;
  // A code the server refuses to run the query for.
  AnsiString Refused;

 protected:
  void DoBeforeOpen() override {
    if (!Refused.empty() && VarToStr(FParams->ParamByName("CODE")->GetValue()) == Refused)
      throw Exception("query refused");
    inherited::DoBeforeOpen();
  }
  void DoAfterOpen() override {
    ++Opens;
    const AnsiString code = VarToStr(FParams->ParamByName("CODE")->GetValue());
    for (const TTownOfCountryRow& t : FixtureTownsOfCountries()) {
      if (code != t.Code) continue;
      Append();
      FieldByName("ID")->SetAsInteger(t.Id);
      FieldByName("CODE")->SetAsString(t.Code);
      FieldByName("CITY")->SetAsString(t.City);
      Post();
    }
    First();
    inherited::DoAfterOpen();
  }

 private:
  std::unique_ptr<TParams, orv::FreeDeleter> FParams;
};

}  // namespace

ORV_PUBLISH(TMemTownQuery) { p.Property("Params", &TMemTownQuery::GetParams); }

TEST(cxDBDataMasterDetail, ADetailInSQLModeQueriesItsCountryAgainBeforeItFocusesATown) {
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* query = new TMemTownQuery(owner.get());
  query->Open();
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(query);
  TCountryTownControllers c(tables.CountrySource, source);
  c.Template->GetDataModeController()->SetDetailInSQLMode(true);

  // Each detail is read from the query made for its code; the query made for a later detail
  // changes nothing in the earlier ones.
  const Integer opensBefore = query->Opens;
  ExpectEveryDetailRight(c);
  EXPECT_EQ(query->Opens - opensBefore, Integer(FixtureCountries().size())) << "one query for each country";
  TcxCustomDataController* au = c.DetailOf("AU");
  TcxCustomDataController* ru = c.DetailOf("RU");
  ASSERT_TRUE(au && ru);
  EXPECT_EQ(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "UA");

  // Focusing a town of Australia queries Australia again first, and the cursor finds the town.
  Integer opens = query->Opens;
  ASSERT_TRUE(au->ChangeFocusedRowIndex(1));
  EXPECT_EQ(query->Opens, opens + 1);
  EXPECT_EQ(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(query->FieldByName("CITY")->GetAsString(), "Мельбурн"_a);
  EXPECT_EQ(au->GetFocusedRowIndex(), 1);
  ExpectEveryDetailRight(c);

  // The query already holds Australia: the next town is reached without a new query.
  opens = query->Opens;
  ASSERT_TRUE(au->ChangeFocusedRowIndex(0));
  EXPECT_EQ(query->Opens, opens);
  EXPECT_EQ(query->FieldByName("CITY")->GetAsString(), "Сидней"_a);

  // A town renamed through the detail (bound to the fields the query made anew) is posted; the
  // other details leave the query of Australia's towns alone rather than taking them as theirs or
  // querying again.
  au->Edit();
  ASSERT_TRUE(au->SetEditValue(kMDTownCity, Variant("Сидней-2"_a), evsValue));
  au->Post();
  EXPECT_EQ(query->FieldByName("CITY")->GetAsString(), "Сидней-2"_a);
  EXPECT_EQ(query->Opens, opens);
  EXPECT_EQ(DetailCities(au), (std::vector<AnsiString>{"Сидней-2"_a, "Мельбурн"_a}));
  for (const char* code : {"BR", "BY", "RU", "UA"}) EXPECT_EQ(DetailCities(c.DetailOf(code)), FixtureCitiesOf(code)) << code;

  // Russia's detail takes the dataset over: queried for its code, it focuses its town while
  // Australia's detail loses its focus and keeps its towns.
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(2));
  EXPECT_EQ(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(query->FieldByName("CITY")->GetAsString(), "Омск"_a);
  EXPECT_EQ(au->GetFocusedRecordIndex(), -1);
  EXPECT_EQ(DetailCities(au), (std::vector<AnsiString>{"Сидней-2"_a, "Мельбурн"_a}));
}

TEST(cxDBDataMasterDetail, MovingTheTownCursorBringsTheMasterToTheTownsCountryAndOpensItsDetail) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  const Integer au = c.MasterRecordOf("AU");
  ASSERT_EQ(c.Master->GetFocusedRecordIndex(), au);
  // A reload of the towns, the cursor still on Sydney: the master shows that town too, its
  // country open with Sydney focused, and no other country open.
  tables.Towns->Refresh();
  ASSERT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Сидней"_a);
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), au);
  for (Integer r = 0; r < c.Master->GetRecordCount(); ++r) EXPECT_EQ(c.Master->GetDetailExpanding(r), r == au) << r;
  if (TcxCustomDataController* sydney = c.Master->GetDetailExpanding(au) ? c.DetailOf("AU") : nullptr) {
    ASSERT_GE(sydney->GetFocusedRecordIndex(), 0);
    EXPECT_EQ(sydney->GetValue(sydney->GetFocusedRecordIndex(), kMDTownCity).AsString(), "Сидней"_a);
  }

  // The application moves the shared town dataset onto a Russian town.
  ASSERT_TRUE(tables.Towns->Locate("ID", Variant(Integer(9)), {}));
  const Integer ru = c.MasterRecordOf("RU");
  EXPECT_EQ(tables.Countries->FieldByName("CODE")->GetAsString(), "RU");
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), ru);
  EXPECT_TRUE(c.Master->GetDetailExpanding(ru));
  ASSERT_TRUE(c.Master->IsDetailDataControllerExist(ru, 0));
  TcxCustomDataController* detail = c.Master->GetDetailDataController(ru, 0);
  EXPECT_EQ(DetailCities(detail), FixtureCitiesOf("RU"));
  ASSERT_GE(detail->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(detail->GetValue(detail->GetFocusedRecordIndex(), kMDTownCity).AsString(), "Омск"_a);
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Омск"_a);

  // On to a town of Belarus: the master follows again, Russia stays open.
  ASSERT_TRUE(tables.Towns->Locate("ID", Variant(Integer(5)), {}));
  const Integer by = c.MasterRecordOf("BY");
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), by);
  EXPECT_TRUE(c.Master->GetDetailExpanding(by));
  detail = c.Master->GetDetailDataController(by, 0);
  ASSERT_GE(detail->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(detail->GetValue(detail->GetFocusedRecordIndex(), kMDTownCity).AsString(), "Гомель"_a);
  EXPECT_TRUE(c.Master->GetDetailExpanding(c.MasterRecordOf("RU")));

  // The town of no country: no master record holds its code, so the master stays where it is.
  ASSERT_TRUE(tables.Towns->Locate("ID", Variant(Integer(13)), {}));
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), by);
  EXPECT_EQ(tables.Countries->FieldByName("CODE")->GetAsString(), "BY");
}

namespace {
// A program's after-summary handler that fails while armed.
struct TFailingSummaryHandler {
  Boolean Armed = false;
  void AfterSummary(TcxDataSummary*) {
    if (Armed) throw EDatabaseError("summary failed");
  }
};
}  // namespace

TEST(cxDBDataMasterDetail, AGridModeMasterClosesTheDetailOfAnotherRowEvenWhenItsReloadFails) {
  for (const Boolean failing : {false, true}) {
    SCOPED_TRACE(failing ? "the reload fails" : "the reload succeeds");
    TCountryTownTables tables;
    TCountryTownControllers c(tables.CountrySource, tables.TownSource);
    c.Master->GetDataModeController()->SetGridModeBufferCount(3);
    c.Master->GetDataModeController()->SetGridMode(true);
    tables.Countries->First();
    tables.Countries->Next();
    tables.Countries->Next();
    // Belarus, on the last buffer row, shows its towns.
    const Integer by = c.Master->GetFocusedRecordIndex();
    ASSERT_EQ(by, 2);
    ASSERT_EQ(c.Master->GetValue(by, kMDCountryCode).AsString(), "BY");
    ASSERT_TRUE(c.Master->ChangeDetailExpanding(by, true));
    ASSERT_NE(c.Master->GetDetailDataController(by, 0), nullptr);
    TFailingSummaryHandler handler;
    c.Master->GetSummary()->SetOnAfterSummary(TcxAfterSummaryEvent(&handler, &TFailingSummaryHandler::AfterSummary));
    handler.Armed = failing;
    // A new filter text brings the table back to its first country: the buffer is read again
    // and the focus goes to the first row.
    if (failing)
      EXPECT_THROW(tables.Countries->SetFilter("CODE <> 'ZZ'"), EDatabaseError);
    else
      tables.Countries->SetFilter("CODE <> 'ZZ'");
    handler.Armed = false;
    ASSERT_EQ(c.Master->GetFocusedRecordIndex(), 0);
    EXPECT_FALSE(c.Master->GetDetailExpanding(by));
  }
}

TEST(cxDBDataMasterDetail, ATownEditOpenInADetailIsPostedWhenItsCountryCollapses) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  const Integer ruRecord = c.MasterRecordOf("RU");
  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(ruRecord));
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(ruRecord, true));
  TcxCustomDataController* ru = c.DetailOf("RU");
  ASSERT_NE(ru, nullptr);

  // Collapsing the country's row ends the edit of its town: the new name is written.
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(1));
  ASSERT_TRUE(ru->SetEditValue(kMDTownCity, Variant("Мурманск-2"_a), evsValue));
  ASSERT_EQ(tables.Towns->GetState(), dsEdit);
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(ruRecord, false));
  EXPECT_EQ(tables.Towns->GetState(), dsBrowse);
  EXPECT_EQ(DetailCities(ru), (std::vector<AnsiString>{"Москва"_a, "Мурманск-2"_a, "Омск"_a, "Тверь"_a}));

  // Closing every detail (as a grid-mode master does when it scrolls) frees the detail: its
  // edit is written first, not left on the shared dataset for the next detail to give up.
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(ruRecord, true));
  ru = c.DetailOf("RU");
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(2));
  ASSERT_TRUE(ru->SetEditValue(kMDTownCity, Variant("Омск-2"_a), evsValue));
  c.Master->CollapseDetails();
  EXPECT_EQ(tables.Towns->GetState(), dsBrowse);
  EXPECT_EQ(DetailCities(c.DetailOf("BY")), FixtureCitiesOf("BY"));
  EXPECT_EQ(DetailCities(c.DetailOf("RU")), (std::vector<AnsiString>{"Москва"_a, "Мурманск-2"_a, "Омск-2"_a, "Тверь"_a}));
}

TEST(cxDBDataMasterDetail, ATownEditOpenInADetailIsPostedWhenTheFocusMovesToAnotherCountry) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  // The countries' focus moves without moving their dataset's cursor.
  c.Master->GetDataModeController()->SetSyncMode(false);
  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(c.MasterRecordOf("RU")));
  TcxCustomDataController* ru = c.DetailOf("RU");
  ASSERT_NE(ru, nullptr);
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(1));
  ASSERT_TRUE(ru->SetEditValue(kMDTownCity, Variant("Мурманск-2"_a), evsValue));
  ASSERT_EQ(tables.Towns->GetState(), dsEdit);

  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(c.MasterRecordOf("BY")));
  EXPECT_EQ(tables.Towns->GetState(), dsBrowse);
  EXPECT_FALSE(ru->GetProvider()->IsEditing());
  EXPECT_EQ(DetailCities(ru), (std::vector<AnsiString>{"Москва"_a, "Мурманск-2"_a, "Омск"_a, "Тверь"_a}));
}

TEST(cxDBDataMasterDetail, ATownMovedToACountryWithoutTownsGivesThatCountryChildren) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  // The countries do not follow the town cursor: no country opens its detail by itself.
  c.Master->GetDataModeController()->SetSyncMode(false);
  const Integer ghRecord = c.MasterRecordOf("GH");
  EXPECT_FALSE(c.Master->HasDetailChildren(ghRecord, 0));

  // The town of no country is given to Ghana.
  ASSERT_TRUE(tables.Towns->Locate("ID", Variant(13), {}));
  tables.Towns->Edit();
  tables.Towns->FieldByName("CODE")->SetAsString("GH"_a);
  tables.Towns->Post();
  EXPECT_FALSE(c.Master->IsDetailDataControllerExist(ghRecord, 0));
  EXPECT_TRUE(c.Master->HasDetailChildren(ghRecord, 0));
}

TEST(cxDBDataMasterDetail, ATownEditOpenInADetailIsPostedWhenTheCountriesGetAnotherRelation) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  const Integer ruRecord = c.MasterRecordOf("RU");
  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(ruRecord));
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(ruRecord, true));
  TcxCustomDataController* ru = c.DetailOf("RU");
  ASSERT_NE(ru, nullptr);
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(2));
  ASSERT_TRUE(ru->SetEditValue(kMDTownCity, Variant("Омск-2"_a), evsValue));

  // A second level under the countries: every country's details close, the open edit is written.
  TMDObjectLevel secondLevel;
  c.Master->GetRelationList()->Add(&secondLevel);
  EXPECT_FALSE(c.Master->GetDetailExpanding(ruRecord));
  EXPECT_EQ(tables.Towns->GetState(), dsBrowse);
  EXPECT_EQ(DetailCities(c.DetailOf("BY")), FixtureCitiesOf("BY"));
  EXPECT_EQ(DetailCities(c.DetailOf("RU")), (std::vector<AnsiString>{"Москва"_a, "Мурманск"_a, "Омск-2"_a, "Тверь"_a}));
}

TEST(cxDBDataMasterDetail, AMasterFocusMovedToACountryFocusesTheFirstTownOfItsUnfocusedDetailWhenSynchronized) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  TcxCustomDataController* ru = c.DetailOf("RU");
  TcxCustomDataController* by = c.DetailOf("BY");
  ASSERT_TRUE(ru && by);
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(c.MasterRecordOf("BY"), true));
  // Focusing a Russian town takes the town dataset, and the focus, from Belarus's detail.
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(2));
  ASSERT_EQ(by->GetFocusedRowIndex(), -1);

  // Without synchronization the master's move leaves the detail as it is.
  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(c.MasterRecordOf("BY")));
  EXPECT_EQ(by->GetFocusedRowIndex(), -1);

  c.Master->SynchronizationEnabled = true;
  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(c.MasterRecordOf("RU")));
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(1));
  ASSERT_EQ(by->GetFocusedRowIndex(), -1);
  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(c.MasterRecordOf("BY")));
  EXPECT_EQ(by->GetFocusedRowIndex(), 0);
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Минск"_a);
}

TEST(cxDBDataMasterDetail, ADetailInGridOrSQLModeGivesEveryCountryChildrenWithoutAskingTheTowns) {
  // A detail that reads its dataset a buffer at a time, or queries it per country, cannot say
  // which countries have towns without reading them: every country shows an expand button.
  struct TCase {
    const char* Name;
    Boolean GridMode;
    Boolean SQLMode;
  };
  for (const TCase& mode : {TCase{"grid mode", true, false}, TCase{"SQL mode", false, true}}) {
    SCOPED_TRACE(mode.Name);
    TCountryTownTables tables;
    TCountryTownControllers c(tables.CountrySource, tables.TownSource);
    c.Template->GetDataModeController()->SetGridMode(mode.GridMode);
    c.Template->GetDataModeController()->SetDetailInSQLMode(mode.SQLMode);
    ASSERT_TRUE(tables.Towns->Locate("ID", Variant(7), {}));
    for (Integer r = 0; r < c.Master->GetRecordCount(); ++r)
      EXPECT_TRUE(c.Master->HasDetailChildren(r, 0)) << c.Master->GetValue(r, kMDCountryCode).AsString();
    EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Москва"_a) << "the town cursor stayed";
  }
  // Read record by record, the towns are asked; a closed town table gives no country children.
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  tables.Towns->Close();
  EXPECT_FALSE(c.Master->HasDetailChildren(c.MasterRecordOf("RU"), 0));
}

TEST(cxDBDataMasterDetail, ADetailInSQLModeTakesAQueryMadeForItsCodeAsAWideStringAsCurrent) {
  // The program opened the query for Australia with the code as a wide string before any detail
  // asked for it: Australia's detail finds its towns there without querying again.
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* query = new TMemTownQuery(owner.get());
  query->GetParams()->ParamByName("CODE")->SetValue(VarAsType(Variant("AU"_a), varOleStr));
  query->Open();
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(query);
  TCountryTownControllers c(tables.CountrySource, source);
  c.Template->GetDataModeController()->SetDetailInSQLMode(true);
  const Integer opensBefore = query->Opens;
  ExpectEveryDetailRight(c);
  EXPECT_EQ(query->Opens - opensBefore, Integer(FixtureCountries().size()) - 1) << "every country but Australia queried";
}

// The town table ends with a town of Ukraine: a town appended in the detail of Belarus and
// given up leaves the shared dataset past Belarus' towns, on Lviv, until it is put back.
TEST(cxDBDataMasterDetail, GivingUpATownAppendedToACountryOpensNoOtherCountry) {
  TCountryTownTables tables;
  ASSERT_TRUE(tables.Towns->Locate("ID", Variant(Integer(13)), {}));
  tables.Towns->Delete();
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  const Integer by = c.MasterRecordOf("BY");
  const Integer ua = c.MasterRecordOf("UA");
  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(by));
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(by, true));
  TcxCustomDataController* detail = c.DetailOf("BY");
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(detail->ChangeFocusedRowIndex(0));
  ASSERT_FALSE(c.Master->GetDetailExpanding(ua));
  detail->Append();
  ASSERT_EQ(tables.Towns->GetState(), dsInsert);
  detail->Cancel();
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), by);
  EXPECT_EQ(tables.Countries->FieldByName("CODE")->GetAsString(), "BY");
  EXPECT_FALSE(c.Master->GetDetailExpanding(ua));
  EXPECT_FALSE(c.Master->IsDetailDataControllerExist(ua, 0));
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Брест"_a);
  EXPECT_EQ(DetailCities(detail), FixtureCitiesOf("BY"));
}

// Ghana has no towns: the town given up was the only row of its detail, so there is no town of
// Ghana to put the shared dataset back on. The dataset stays on the table's last town (Lviv,
// once Atlantis is gone), and the master must not follow it to Ukraine.
TEST(cxDBDataMasterDetail, GivingUpTheFirstTownOfACountryWithoutTownsOpensNoOtherCountry) {
  TCountryTownTables tables;
  ASSERT_TRUE(tables.Towns->Locate("ID", Variant(Integer(13)), {}));
  tables.Towns->Delete();
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  const Integer gh = c.MasterRecordOf("GH");
  const Integer ua = c.MasterRecordOf("UA");
  ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(gh));
  ASSERT_TRUE(c.Master->ChangeDetailExpanding(gh, true));
  TcxCustomDataController* detail = c.DetailOf("GH");
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(detail->GetRowCount(), 0);
  ASSERT_FALSE(c.Master->GetDetailExpanding(ua));
  detail->Append();
  ASSERT_EQ(tables.Towns->GetState(), dsInsert);
  ASSERT_EQ(detail->GetRowCount(), 1);
  detail->Cancel();
  EXPECT_EQ(tables.Towns->GetState(), dsBrowse);
  EXPECT_EQ(c.Master->GetFocusedRecordIndex(), gh);
  EXPECT_EQ(tables.Countries->FieldByName("CODE")->GetAsString(), "GH");
  EXPECT_TRUE(c.Master->GetDetailExpanding(gh));
  EXPECT_FALSE(c.Master->GetDetailExpanding(ua));
  EXPECT_EQ(detail->GetRowCount(), 0);
  EXPECT_EQ(detail->GetFocusedRowIndex(), -1);
  EXPECT_EQ(DetailCities(c.DetailOf("UA")), FixtureCitiesOf("UA"));
}

// A town added in a country's detail belongs to that country: the country's code goes into the
// new town, read record by record or a buffer at a time, and the posted town stays in the
// country's detail.
TEST(cxDBDataMasterDetail, ATownAppendedToACountryTakesItsCodeInGridModeToo) {
  for (const Boolean gridMode : {false, true}) {
    SCOPED_TRACE(gridMode ? "grid mode" : "every record");
    TCountryTownTables tables;
    TCountryTownControllers c(tables.CountrySource, tables.TownSource);
    c.Template->GetDataModeController()->SetGridMode(gridMode);
    const Integer by = c.MasterRecordOf("BY");
    ASSERT_TRUE(c.Master->ChangeFocusedRecordIndex(by));
    ASSERT_TRUE(c.Master->ChangeDetailExpanding(by, true));
    TcxCustomDataController* detail = c.DetailOf("BY");
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->ChangeFocusedRowIndex(0));
    detail->Append();
    ASSERT_EQ(tables.Towns->GetState(), dsInsert);
    EXPECT_EQ(tables.Towns->FieldByName("CODE")->GetAsString(), "BY"_a);
    tables.Towns->FieldByName("ID")->SetAsInteger(20);
    tables.Towns->FieldByName("CITY")->SetAsString("Витебск"_a);
    detail->Post();
    ASSERT_EQ(tables.Towns->GetState(), dsBrowse);
    ASSERT_TRUE(tables.Towns->Locate("ID", Variant(Integer(20)), {}));
    EXPECT_EQ(tables.Towns->FieldByName("CODE")->GetAsString(), "BY"_a);
  }
}

// The program stands the town dataset on each country's towns itself (OnDetailFirst): a
// country's detail asks it with the link's names and the country's code, and reads its towns from
// where the handler left the dataset, not from where a locate would have.
TEST(cxDBDataMasterDetail, TheProgramsDetailFirstHandlerStandsEachDetailOnItsTowns) {
  struct Handler {
    std::vector<std::pair<AnsiString, AnsiString>> Calls;
    // Each country's towns from its second town on.
    void First(TcxDBDataModeController*, TDataSet* dataSet, const AnsiString& names, const Variant& values,
               Boolean& reopened) {
      Calls.emplace_back(names, VarToStr(values));
      if (dataSet->Locate(names, values, TLocateOptions())) dataSet->Next();
      reopened = false;
    }
  } handler;
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  c.Template->GetDataModeController()->SetOnDetailFirst(
      TcxDBDataModeControllerDetailFirstEvent(&handler, &Handler::First));
  TcxCustomDataController* belarus = c.DetailOf("BY");
  ASSERT_NE(belarus, nullptr);
  EXPECT_EQ(DetailCities(belarus), (std::vector<AnsiString>{"Гомель"_a, "Брест"_a}));
  const std::pair<AnsiString, AnsiString> asked{"CODE", "BY"};
  EXPECT_NE(std::find(handler.Calls.begin(), handler.Calls.end(), asked), handler.Calls.end());
  for (const auto& call : handler.Calls) EXPECT_EQ(call.first, "CODE");
}

// The query was made for Russia already and its cursor stands on Russia's last town: Russia's
// detail reads every town of the query from its first, without making the query again.
TEST(cxDBDataMasterDetail, ADetailInSQLModeReadsAQueryAlreadyMadeForItsCodeFromItsFirstTown) {
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* query = new TMemTownQuery(owner.get());
  query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  query->Open();
  query->Last();
  ASSERT_EQ(query->FieldByName("CITY")->GetAsString(), "Тверь"_a);
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(query);
  TCountryTownControllers c(tables.CountrySource, source);
  c.Template->GetDataModeController()->SetDetailInSQLMode(true);
  const Integer opens = query->Opens;
  TcxCustomDataController* russia = c.DetailOf("RU");
  ASSERT_NE(russia, nullptr);
  EXPECT_EQ(DetailCities(russia), FixtureCitiesOf("RU"));
  EXPECT_EQ(query->Opens, opens) << "the query was made for Russia already";
}

// The query refuses Australia when a town of Australia is focused again: the error reaches the
// program, and the query is left followed by its views (its controls enabled), so that another
// country's town focused next is queried and shown.
TEST(cxDBDataMasterDetail, AQueryRefusedAsADetailFocusesATownLeavesTheQueryFollowed) {
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* query = new TMemTownQuery(owner.get());
  query->Open();
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(query);
  TCountryTownControllers c(tables.CountrySource, source);
  c.Template->GetDataModeController()->SetDetailInSQLMode(true);
  TcxCustomDataController* au = c.DetailOf("AU");
  TcxCustomDataController* ru = c.DetailOf("RU");
  ASSERT_TRUE(au && ru);
  ASSERT_NE(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  query->Refused = "AU";
  EXPECT_THROW(au->ChangeFocusedRowIndex(1), Exception);
  EXPECT_FALSE(query->ControlsDisabled());
  query->Refused = AnsiString();
  if (!query->GetActive()) query->Open();
  ASSERT_TRUE(ru->ChangeFocusedRowIndex(2));
  EXPECT_EQ(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(query->FieldByName("CITY")->GetAsString(), "Омск"_a);
  EXPECT_FALSE(query->ControlsDisabled());
}

// A link naming a town field the table lacks: asking whether a country has towns fails with the
// table's error and leaves the table as it stood, followed by its views; the corrected link
// answers again.
TEST(cxDBDataMasterDetail, AFailedAskForACountrysTownsLeavesTheTownTableAsItStood) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  ASSERT_TRUE(tables.Towns->Locate("ID", Variant(Integer(7)), {}));
  c.Template->SetDetailKeyFieldNames("CODX");
  EXPECT_THROW(c.Master->HasDetailChildren(c.MasterRecordOf("RU"), 0), Exception);
  EXPECT_FALSE(tables.Towns->ControlsDisabled());
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Москва"_a);
  c.Template->SetDetailKeyFieldNames("CODE");
  EXPECT_TRUE(c.Master->HasDetailChildren(c.MasterRecordOf("BY"), 0));
  EXPECT_FALSE(c.Master->HasDetailChildren(c.MasterRecordOf("GH"), 0));
  EXPECT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Москва"_a) << "the town cursor stayed";
}

// Without detail sync a queried detail leaves the query as it stands when one of its towns is
// focused: the query is made for a country only as its detail reads its towns.
TEST(cxDBDataMasterDetail, AQueriedDetailWithoutDetailSyncFocusesATownWithoutQueryingAgain) {
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* query = new TMemTownQuery(owner.get());
  query->Open();
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(query);
  TCountryTownControllers c(tables.CountrySource, source);
  c.Template->GetDataModeController()->SetDetailInSQLMode(true);
  c.Template->GetDataModeController()->SetDetailSyncMode(false);
  TcxCustomDataController* au = c.DetailOf("AU");
  TcxCustomDataController* ru = c.DetailOf("RU");
  ASSERT_TRUE(au && ru);
  EXPECT_EQ(DetailCities(au), FixtureCitiesOf("AU"));
  const Integer opens = query->Opens;
  ASSERT_EQ(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  au->ChangeFocusedRowIndex(1);
  EXPECT_EQ(query->Opens, opens);
  EXPECT_EQ(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(DetailCities(au), FixtureCitiesOf("AU"));
}

// Without detail sync the program's own query stays as the program made it: the countries' towns
// read before take the query's new records for another country's and make no query of their own.
TEST(cxDBDataMasterDetail, TheQueryTheProgramMakesForACountryStaysAsMadeWithoutDetailSync) {
  TCountryTownTables tables;
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* query = new TMemTownQuery(owner.get());
  query->Open();
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(query);
  TCountryTownControllers c(tables.CountrySource, source);
  c.Template->GetDataModeController()->SetDetailInSQLMode(true);
  c.Template->GetDataModeController()->SetDetailSyncMode(false);
  TcxCustomDataController* au = c.DetailOf("AU");
  TcxCustomDataController* ru = c.DetailOf("RU");
  ASSERT_TRUE(au && ru);
  ASSERT_EQ(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  const Integer opens = query->Opens;
  query->Close();
  query->GetParams()->ParamByName("CODE")->SetValue(Variant("BY"_a));
  query->Open();
  EXPECT_EQ(query->Opens, opens + 1) << "only the program's own open";
  EXPECT_EQ(VarToStr(query->GetParams()->ParamByName("CODE")->GetValue()), "BY");
  EXPECT_EQ(query->FieldByName("CITY")->GetAsString(), "Минск"_a);
  EXPECT_EQ(DetailCities(au), FixtureCitiesOf("AU"));
}

// A town appended through a plain list of the town table while Russia's towns hold the table's
// cursor: the new record is the list's, and Russia's towns show no new row for it.
TEST(cxDBDataMasterDetail, ATownAppendedThroughAnotherViewOfTheTownsShowsNoNewRowInACountrysTowns) {
  TCountryTownTables tables;
  TCountryTownControllers c(tables.CountrySource, tables.TownSource);
  TMDControllerPtr list(new TMDTestDBController(nullptr));
  list->AddNamedFields({"ID", "CODE", "CITY"});
  list->SetKeyFieldNames("ID");
  list->SetDataSource(tables.TownSource);
  TcxCustomDataController* russia = c.DetailOf("RU");
  ASSERT_NE(russia, nullptr);
  ASSERT_TRUE(russia->ChangeFocusedRowIndex(1));
  ASSERT_EQ(tables.Towns->FieldByName("CITY")->GetAsString(), "Мурманск"_a);
  const Integer rows = russia->GetRowCount();
  list->Append();
  ASSERT_EQ(tables.Towns->GetState(), dsInsert);
  EXPECT_EQ(russia->GetRowCount(), rows);
  EXPECT_EQ(DetailCities(russia), FixtureCitiesOf("RU"));
  tables.Towns->Cancel();
}
