// A master-detail grid over two tables, read from a form description: a countries level whose
// child level shows the towns of the country, both dataset-bound table views, linked by the
// country code (the towns' DetailKeyFieldNames against the countries' MasterKeyFieldNames).
// Expanding a country's master row shows exactly its towns (none for a country without towns).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/data/cxDBData.h"
#include "components/data/tests/DBMasterDetailFixture.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridMasterDataRowViewInfo.h"
#include "components/grid/cxGridTableView.h"
#include "memdata/RxMemDS.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/dataset/Params.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"

namespace grid_db_master_detail_test {

using orv::test::Owned;

class TCountryTownHost : public TForm {
  ORV_CLASS(TCountryTownHost, TForm)
 public:
  explicit TCountryTownHost(TComponent* owner) : TForm(owner) {}
};

// The data sources are components of the form, made before the description is read.
const char* const kCountryTownGridText =
    "object Host: TCountryTownHost\n"
    "  object grdCountries: TcxGrid\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 500\n"
    "    Height = 400\n"
    "    object tvCountries: TcxGridDBTableView\n"
    "      DataController.DataSource = dsCountries\n"
    "      DataController.KeyFieldNames = 'CODE'\n"
    "      object tvCountriesCODE: TcxGridDBColumn\n"
    "        Caption = 'Код'\n"
    "        DataBinding.FieldName = 'CODE'\n"
    "      end\n"
    "      object tvCountriesNAME: TcxGridDBColumn\n"
    "        Caption = 'Страна'\n"
    "        DataBinding.FieldName = 'NAME'\n"
    "      end\n"
    "    end\n"
    "    object tvTowns: TcxGridDBTableView\n"
    "      DataController.DataSource = dsTowns\n"
    "      DataController.DetailKeyFieldNames = 'CODE'\n"
    "      DataController.KeyFieldNames = 'ID'\n"
    "      DataController.MasterKeyFieldNames = 'CODE'\n"
    "      object tvTownsID: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'ID'\n"
    "      end\n"
    "      object tvTownsCITY: TcxGridDBColumn\n"
    "        Caption = 'Город'\n"
    "        DataBinding.FieldName = 'CITY'\n"
    "      end\n"
    "    end\n"
    "    object lvCountries: TcxGridLevel\n"
    "      Caption = 'Страны'\n"
    "      GridView = tvCountries\n"
    "      Options.DetailTabsPosition = dtpTop\n"
    "      object lvTowns: TcxGridLevel\n"
    "        Caption = 'Города'\n"
    "        GridView = tvTowns\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

class GridDBMasterDetailTest : public ::testing::Test {
 protected:
  // The form description the fixture reads.
  virtual const char* FormText() const { return kCountryTownGridText; }
  void SetUp() override {
    orv::headless::Reset();
    Tables = std::make_unique<orv::test::TCountryTownTables>();
    Host.reset(new TCountryTownHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    auto* countries = new TDataSource(Host.get());
    countries->SetName("dsCountries");
    countries->SetDataSet(Tables->Countries);
    auto* towns = new TDataSource(Host.get());
    towns->SetName("dsTowns");
    towns->SetDataSet(Tables->Towns);
    orv::ReadComponentFromText(Host.get(), FormText());
    Grid = dynamic_cast<TcxGrid*>(Host->FindComponent("grdCountries"));
    Countries = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvCountries"));
    Towns = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvTowns"));
    ASSERT_NE(Grid, nullptr);
    ASSERT_NE(Countries, nullptr);
    ASSERT_NE(Towns, nullptr);
  }
  void TearDown() override {
    Host.reset();
    Tables.reset();
    orv::headless::Reset();
  }

  TcxGridMasterDataRow* MasterRow(Integer i) {
    return dynamic_cast<TcxGridMasterDataRow*>(Countries->GetViewData()->GetRow(i));
  }
  AnsiString CodeOfRow(Integer i) {
    return Countries->GetDataController()->GetValue(MasterRow(i)->GetRecordIndex(), 0).AsString();
  }
  // The cities a detail view's rows show, row by row.
  static std::vector<AnsiString> RowCities(TcxCustomGridView* detail) {
    auto* view = dynamic_cast<TcxGridDBTableView*>(detail);
    std::vector<AnsiString> cities;
    if (!view) return cities;
    TcxGridViewData* data = view->GetViewData();
    for (Integer i = 0; i < data->GetRowCount(); ++i) cities.push_back(data->GetRow(i)->GetDisplayTexts(1));
    return cities;
  }

  std::unique_ptr<orv::test::TCountryTownTables> Tables;
  Owned<TCountryTownHost> Host;
  TcxGrid* Grid = nullptr;
  TcxGridDBTableView* Countries = nullptr;
  TcxGridDBTableView* Towns = nullptr;
};

TEST_F(GridDBMasterDetailTest, ExpandingACountryShowsOnlyItsTowns) {
  ASSERT_TRUE(Countries->IsMaster());
  ASSERT_EQ(Countries->GetViewData()->GetRowCount(), Integer(orv::test::FixtureCountries().size()));
  // Only countries with towns can be expanded: the town dataset is asked for each code.
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
    ASSERT_NE(MasterRow(i), nullptr);
    EXPECT_EQ(MasterRow(i)->HasDetailData(), !orv::test::FixtureCitiesOf(CodeOfRow(i)).empty()) << i;
  }
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
    const AnsiString code = CodeOfRow(i);
    SCOPED_TRACE(code);
    MasterRow(i)->SetExpanded(true);
    ASSERT_TRUE(MasterRow(i)->GetExpanded());
    TcxCustomGridView* detail = MasterRow(i)->GetActiveDetailGridView();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->PatternGridView(), Towns);
    EXPECT_EQ(detail->GetDataController()->GetRecordCount(), Integer(orv::test::FixtureCitiesOf(code).size()));
    EXPECT_EQ(RowCities(detail), orv::test::FixtureCitiesOf(code));
  }
  // Each expanded country kept its own towns while the others were expanded.
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
    if (!MasterRow(i)->GetExpanded()) continue;
    EXPECT_EQ(RowCities(MasterRow(i)->GetActiveDetailGridView()), orv::test::FixtureCitiesOf(CodeOfRow(i))) << i;
  }
}

TEST_F(GridDBMasterDetailTest, FilteringTheTownsUpdatesTheExpandedCountries) {
  Integer russia = -1;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
    if (CodeOfRow(i) == "RU") russia = i;
  ASSERT_NE(russia, -1);
  MasterRow(russia)->SetExpanded(true);
  ASSERT_EQ(RowCities(MasterRow(russia)->GetActiveDetailGridView()).size(), 4u);
  Tables->Towns->SetFilter("(city <> 'Омск')"_a);
  Tables->Towns->SetFiltered(true);
  ASSERT_TRUE(MasterRow(russia)->GetExpanded());
  EXPECT_EQ(RowCities(MasterRow(russia)->GetActiveDetailGridView()),
            (std::vector<AnsiString>{"Москва"_a, "Мурманск"_a, "Тверь"_a}));
}

TEST_F(GridDBMasterDetailTest, AnExpandedCountryShowsItsTownsInsideItsRow) {
  Host->SetBounds(0, 0, 540, 470);
  Host->Show();
  Application->ProcessMessages();
  Integer belarus = -1;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
    if (CodeOfRow(i) == "BY") belarus = i;
  ASSERT_NE(belarus, -1);
  MasterRow(belarus)->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(RowCities(MasterRow(belarus)->GetActiveDetailGridView()), orv::test::FixtureCitiesOf("BY"));
  const orv::TImageCheck check =
      orv::MatchGoldenImage(orv::headless::CaptureWindow(Grid->GetHandle()),
                            std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/db-master-detail-towns.png");
  EXPECT_TRUE(check) << check.Message;
}

TEST_F(GridDBMasterDetailTest, MovingTheTownCursorOpensTheTownsCountryWithTheTownFocused) {
  Integer russia = -1, australia = -1;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
    if (CodeOfRow(i) == "RU") russia = i;
    if (CodeOfRow(i) == "AU") australia = i;
  }
  ASSERT_NE(russia, -1);
  ASSERT_NE(australia, -1);
  // The grid opened with the town cursor on Sydney: Australia shows it, open with Sydney focused.
  ASSERT_EQ(Tables->Towns->FieldByName("CITY")->GetAsString(), "Сидней"_a);
  EXPECT_EQ(Countries->GetDataController()->GetFocusedRowIndex(), australia);
  ASSERT_TRUE(MasterRow(australia)->GetExpanded());
  ASSERT_NE(MasterRow(australia)->GetActiveDetailGridView(), nullptr);
  TcxCustomDataController* sydney = MasterRow(australia)->GetActiveDetailGridView()->GetDataController();
  ASSERT_GE(sydney->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(sydney->GetDisplayText(sydney->GetFocusedRecordIndex(), 1), "Сидней"_a);

  ASSERT_TRUE(Tables->Towns->Locate("ID", Variant(Integer(9)), {}));
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
    if (CodeOfRow(i) == "RU") russia = i;
  EXPECT_EQ(Countries->GetDataController()->GetFocusedRowIndex(), russia);
  ASSERT_TRUE(MasterRow(russia)->GetExpanded());
  TcxCustomGridView* detail = MasterRow(russia)->GetActiveDetailGridView();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(RowCities(detail), orv::test::FixtureCitiesOf("RU"));
  TcxCustomDataController* towns = detail->GetDataController();
  ASSERT_GE(towns->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(towns->GetDisplayText(towns->GetFocusedRecordIndex(), 1), "Омск"_a);
  // Australia stays open; no other country opened.
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
    if (CodeOfRow(i) != "RU" && CodeOfRow(i) != "AU") {
      EXPECT_FALSE(MasterRow(i)->GetExpanded()) << CodeOfRow(i);
    }
}

TEST_F(GridDBMasterDetailTest, ATownEditedInTheDetailIsPostedWhenTheCountriesTakeTheFocus) {
  Host->SetBounds(0, 0, 540, 470);
  Host->Show();
  Application->ProcessMessages();
  Integer russia = -1;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
    if (CodeOfRow(i) == "RU") russia = i;
  ASSERT_NE(russia, -1);
  MasterRow(russia)->SetExpanded(true);
  Application->ProcessMessages();
  auto* detail = dynamic_cast<TcxGridDBTableView*>(MasterRow(russia)->GetActiveDetailGridView());
  ASSERT_NE(detail, nullptr);
  detail->SetFocused(true);
  Application->ProcessMessages();
  ASSERT_EQ(Grid->GetFocusedView(), detail);
  TcxCustomDataController* towns = detail->GetDataController();
  towns->ChangeFocusedRowIndex(1);
  const Integer record = towns->GetFocusedRecordIndex();
  ASSERT_TRUE(towns->SetEditValue(1, Variant("Мурманск-2"_a), evsValue));
  ASSERT_EQ(Tables->Towns->GetState(), dsEdit);
  // The countries view takes the focus: the town's edit is posted, the country stays focused.
  Countries->SetFocused(true);
  Application->ProcessMessages();
  EXPECT_EQ(Tables->Towns->GetState(), dsBrowse);
  EXPECT_EQ(towns->GetDisplayText(record, 1), "Мурманск-2"_a);
  EXPECT_EQ(Countries->GetDataController()->GetFocusedRowIndex(), russia);
}

TEST_F(GridDBMasterDetailTest, ACountryTakingTheFocusFocusesTheFirstTownOfItsOpenDetail) {
  Integer russia = -1, belarus = -1;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
    if (CodeOfRow(i) == "RU") russia = i;
    if (CodeOfRow(i) == "BY") belarus = i;
  }
  ASSERT_NE(russia, -1);
  ASSERT_NE(belarus, -1);
  TcxCustomDataController* countries = Countries->GetDataController();
  ASSERT_TRUE(countries->ChangeFocusedRowIndex(belarus));
  MasterRow(belarus)->SetExpanded(true);
  MasterRow(russia)->SetExpanded(true);
  TcxCustomDataController* byTowns = MasterRow(belarus)->GetActiveDetailGridView()->GetDataController();
  TcxCustomDataController* ruTowns = MasterRow(russia)->GetActiveDetailGridView()->GetDataController();
  // A town of Belarus takes the town table: the Russian towns have no focused row then.
  ASSERT_TRUE(byTowns->ChangeFocusedRowIndex(1));
  ASSERT_EQ(ruTowns->GetFocusedRowIndex(), -1);
  // Russia focused: its open detail focuses its first town, and the town table follows.
  ASSERT_TRUE(countries->ChangeFocusedRowIndex(russia));
  EXPECT_EQ(ruTowns->GetFocusedRowIndex(), 0);
  ASSERT_GE(ruTowns->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(ruTowns->GetDisplayText(ruTowns->GetFocusedRecordIndex(), 1), "Москва"_a);
  EXPECT_EQ(Tables->Towns->FieldByName("CITY")->GetAsString(), "Москва"_a);
  // Without synchronization the detail is left as it is.
  Countries->SetSynchronization(false);
  ASSERT_TRUE(byTowns->ChangeFocusedRowIndex(2));
  ASSERT_EQ(ruTowns->GetFocusedRowIndex(), -1);
  ASSERT_TRUE(countries->ChangeFocusedRowIndex(belarus));
  ASSERT_TRUE(countries->ChangeFocusedRowIndex(russia));
  EXPECT_EQ(ruTowns->GetFocusedRowIndex(), -1);
}

// The towns level filters the towns table itself (AutoDataSetFilter): its expanded countries'
// views share that table. Countries filtered out free their views, and the table keeps the
// level's filter for the views of the countries left.
TEST_F(GridDBMasterDetailTest, TownsFilteredByTheirTableStayFilteredWhenCountriesAreFilteredOut) {
  auto* filter = dynamic_cast<TcxDBDataFilterCriteria*>(Towns->GetDataController()->GetFilter());
  ASSERT_NE(filter, nullptr);
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, Host->FindComponent("tvTownsCITY"), focNotEqual, Variant(AnsiString("Омск"_a)), "Омск"_a);
  filter->SetActive(true);
  filter->EndUpdate();
  ASSERT_TRUE(Tables->Towns->GetFiltered());
  const AnsiString text = Tables->Towns->GetFilter();
  const std::vector<AnsiString> russian{"Москва"_a, "Мурманск"_a, "Тверь"_a};
  auto row = [this](const char* code) {
    for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
      if (CodeOfRow(i) == code) return MasterRow(i);
    return static_cast<TcxGridMasterDataRow*>(nullptr);
  };
  row("AU")->SetExpanded(true);
  ASSERT_EQ(RowCities(row("AU")->GetActiveDetailGridView()).size(), 2u);
  const Integer views = Towns->CloneCount();

  Tables->Countries->SetFilter("(CODE = 'RU')"_a);
  Tables->Countries->SetFiltered(true);
  ASSERT_LT(Towns->CloneCount(), views);
  EXPECT_TRUE(Tables->Towns->GetFiltered());
  EXPECT_EQ(Tables->Towns->GetFilter(), text);
  row("RU")->SetExpanded(true);
  EXPECT_EQ(RowCities(row("RU")->GetActiveDetailGridView()), russian);
}

// Beside the master-detail grid, a second grid lists the countries of the same table and follows
// it by the country code.
const char* const kCountryListGridText =
    "  object grdCountryList: TcxGrid\n"
    "    Left = 0\n"
    "    Top = 400\n"
    "    Width = 500\n"
    "    Height = 200\n"
    "    object tvCountryList: TcxGridDBTableView\n"
    "      DataController.DataSource = dsCountries\n"
    "      DataController.KeyFieldNames = 'CODE'\n"
    "      object tvCountryListCODE: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'CODE'\n"
    "      end\n"
    "      object tvCountryListNAME: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'NAME'\n"
    "      end\n"
    "    end\n"
    "    object lvCountryList: TcxGridLevel\n"
    "      GridView = tvCountryList\n"
    "    end\n"
    "  end\n";

class GridDBMasterDetailWithCountryListTest : public GridDBMasterDetailTest {
 protected:
  const char* FormText() const override {
    // The master-detail grid's description without its closing "end", then the list's grid.
    static const std::string text = [] {
      std::string grids = kCountryTownGridText;
      grids.erase(grids.rfind("end\n"));
      return grids + kCountryListGridText + "end\n";
    }();
    return text.c_str();
  }
  void SetUp() override {
    GridDBMasterDetailTest::SetUp();
    CountryList = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvCountryList"));
    ASSERT_NE(CountryList, nullptr);
  }
  AnsiString FocusedCodeOf(TcxGridDBTableView* view) {
    TcxCustomDataController* controller = view->GetDataController();
    const Integer record = controller->GetFocusedRecordIndex();
    return record < 0 ? AnsiString() : controller->GetValue(record, 0).AsString();
  }

  TcxGridDBTableView* CountryList = nullptr;
};

// The town cursor moved to a town of another country locates the country table on it: every
// view of the country table focuses that country, not only the master that located it.
TEST_F(GridDBMasterDetailWithCountryListTest, MovingTheTownCursorFocusesTheTownsCountryInTheOtherCountryView) {
  ASSERT_EQ(Tables->Towns->FieldByName("CITY")->GetAsString(), "Сидней"_a);
  ASSERT_EQ(FocusedCodeOf(Countries), "AU"_a);
  ASSERT_EQ(FocusedCodeOf(CountryList), "AU"_a);
  ASSERT_TRUE(Tables->Towns->Locate("ID", Variant(Integer(9)), {}));
  ASSERT_EQ(Tables->Countries->FieldByName("CODE")->GetAsString(), "RU"_a);
  EXPECT_EQ(FocusedCodeOf(Countries), "RU"_a);
  EXPECT_EQ(FocusedCodeOf(CountryList), "RU"_a);
  // And back to a town of Belarus.
  ASSERT_TRUE(Tables->Towns->Locate("ID", Variant(Integer(5)), {}));
  ASSERT_EQ(Tables->Countries->FieldByName("CODE")->GetAsString(), "BY"_a);
  EXPECT_EQ(FocusedCodeOf(Countries), "BY"_a);
  EXPECT_EQ(FocusedCodeOf(CountryList), "BY"_a);
}

}  // namespace grid_db_master_detail_test

namespace {

// A parameterised query over the fixture's towns: opened, it holds the towns whose code is its
// CODE parameter.
class TTownsOfCodeQuery : public TRxMemoryData {
  ORV_CLASS(TTownsOfCodeQuery, TRxMemoryData)
 public:
  explicit TTownsOfCodeQuery(TComponent* owner) : TRxMemoryData(owner), FParams(new TParams(this)) {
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

 protected:
  void DoAfterOpen() override {
    const AnsiString code = VarToStr(FParams->ParamByName("CODE")->GetValue());
    FFilling = true;
    for (const orv::test::TTownOfCountryRow& t : orv::test::FixtureTownsOfCountries()) {
      if (code != t.Code) continue;
      Append();
      FieldByName("ID")->SetAsInteger(t.Id);
      FieldByName("CODE")->SetAsString(t.Code);
      const auto saved = Saved.find(t.Id);
      FieldByName("CITY")->SetAsString(saved != Saved.end() ? saved->second : AnsiString(t.City));
      Post();
    }
    FFilling = false;
    First();
    inherited::DoAfterOpen();
  }
  // A town posted to the query is kept, as a server's table keeps it: the next query of its
  // country lists it as posted.
  void DoAfterPost() override {
    if (!FFilling) Saved[FieldByName("ID")->GetAsInteger()] = FieldByName("CITY")->GetAsString();
    inherited::DoAfterPost();
  }

 public:
  std::map<Integer, AnsiString> Saved;

 private:
  std::unique_ptr<TParams, orv::FreeDeleter> FParams;
  bool FFilling = false;
};

}  // namespace

ORV_PUBLISH(TTownsOfCodeQuery) { p.Property("Params", &TTownsOfCodeQuery::GetParams); }

namespace grid_db_master_detail_test {

// The towns level queries the town query again for each country (DetailInSQLMode); beside the
// master-detail grid two views list whatever towns the query holds, one following it by the
// town's ID, one without keys.
// The errors the application shows, by text.
struct TEditingErrors {
  std::vector<AnsiString> Texts;
  void Handle(TObject*, Exception& e) { Texts.push_back(e.GetMessage()); }
};

class GridDBSQLModeDetailTest : public ::testing::Test {
 protected:
  // Whether the towns level reads its query a buffer at a time.
  virtual Boolean TownsInGridMode() const { return false; }
  // Whether the towns level finds its towns by their ID.
  virtual Boolean TownsKeyed() const { return true; }
  // Further lines of the towns level's view in the form description.
  virtual std::string TownsOptions() const { return ""; }
  std::string FormText() const {
    std::string text = kCountryTownGridText;
    const std::string townKeys = "      DataController.KeyFieldNames = 'ID'\n";
    if (!TownsKeyed()) text.erase(text.find(townKeys), townKeys.size());
    const std::string key = "      DataController.DetailKeyFieldNames = 'CODE'\n";
    text.insert(text.find(key), "      DataController.DataModeController.DetailInSQLMode = True\n");
    text.insert(text.find(key), TownsOptions());
    if (TownsInGridMode()) text.insert(text.find(key), "      DataController.DataModeController.GridMode = True\n");
    text.erase(text.rfind("end\n"));
    for (const char* name : {"TownList", "TownNames"}) {
      const std::string n = name;
      text += "  object grd" + n + ": TcxGrid\n    Left = " + (n == "TownList" ? "0" : "310") +
              "\n    Top = 400\n    Width = 300\n    Height = 200\n"
              "    object tv" + n + ": TcxGridDBTableView\n      DataController.DataSource = dsTowns\n" +
              (n == "TownList" ? "      DataController.KeyFieldNames = 'ID'\n" : "") +
              "      object tv" + n + "CITY: TcxGridDBColumn\n        DataBinding.FieldName = 'CITY'\n      end\n"
              "    end\n    object lv" + n + ": TcxGridLevel\n      GridView = tv" + n + "\n    end\n  end\n";
    }
    return text + "end\n";
  }
  void SetUp() override {
    orv::headless::Reset();
    Tables = std::make_unique<orv::test::TCountryTownTables>();
    Host.reset(new TCountryTownHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    Query = new TTownsOfCodeQuery(Host.get());
    Query->GetParams()->ParamByName("CODE")->SetValue(Variant("UA"_a));
    Query->Open();
    auto* countries = new TDataSource(Host.get());
    countries->SetName("dsCountries");
    countries->SetDataSet(Tables->Countries);
    auto* towns = new TDataSource(Host.get());
    towns->SetName("dsTowns");
    towns->SetDataSet(Query);
    orv::ReadComponentFromText(Host.get(), FormText().c_str());
    Countries = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvCountries"));
    TownList = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvTownList"));
    TownNames = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvTownNames"));
    ASSERT_TRUE(Countries && TownList && TownNames);
  }
  void TearDown() override {
    Host.reset();
    Tables.reset();
    orv::headless::Reset();
  }
  TcxGridMasterDataRow* RowOf(const char* code) {
    TcxCustomDataController* controller = Countries->GetDataController();
    for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
      auto* row = dynamic_cast<TcxGridMasterDataRow*>(Countries->GetViewData()->GetRow(i));
      if (row && VarToStr(controller->GetValue(row->GetRecordIndex(), 0)) == code) return row;
    }
    return nullptr;
  }
  void ShowHost() {
    Host->SetBounds(0, 0, 640, 640);
    Host->Show();
    Application->ProcessMessages();
  }
  static void ClickAt(const TPoint& p) {
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Application->ProcessMessages();
  }
  static void Press(int key) {
    orv::headless::PressKey(key);
    Application->ProcessMessages();
  }
  static TPoint Centre(TcxGridDBTableView* view, const TRect& b) {
    return view->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  }
  // A click on the city of a town list's row.
  void ClickCity(TcxGridDBTableView* view, Integer row) {
    auto* rows = static_cast<TcxGridTableViewInfo*>(view->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; i < rows->Count(); ++i)
      if (auto* info = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(i)))
        if (info->GetGridRecord()->GetIndex() == row) return ClickAt(Centre(view, info->Cell(0)->GetBounds()));
    ADD_FAILURE() << "row " << row << " not shown";
  }
  // A click on the expand button of a country's row.
  void ClickExpandButton(const char* code) {
    TcxGridMasterDataRow* row = RowOf(code);
    ASSERT_NE(row, nullptr) << code;
    auto* rows = static_cast<TcxGridTableViewInfo*>(Countries->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; i < rows->Count(); ++i)
      if (auto* info = dynamic_cast<TcxGridMasterDataRowViewInfo*>(rows->Row(i)))
        if (info->GetGridRecord() == row) return ClickAt(Centre(Countries, info->ExpandButtonBounds()));
    ADD_FAILURE() << code << " not shown";
  }
  static std::vector<AnsiString> ListedCities(TcxGridDBTableView* view) {
    std::vector<AnsiString> cities;
    TcxGridViewData* data = view->GetViewData();
    for (Integer i = 0; i < data->GetRowCount(); ++i) cities.push_back(data->GetRow(i)->GetDisplayTexts(0));
    return cities;
  }

  std::unique_ptr<orv::test::TCountryTownTables> Tables;
  Owned<TCountryTownHost> Host;
  TTownsOfCodeQuery* Query = nullptr;
  TcxGridDBTableView* Countries = nullptr;
  TcxGridDBTableView* TownList = nullptr;
  TcxGridDBTableView* TownNames = nullptr;
};

// Each country expanded queries the town query for its code: the views listing the query show
// the towns it holds then, and a town renamed through the list without keys is the town its row
// shows.
TEST_F(GridDBSQLModeDetailTest, ExpandingACountryShowsItsQueriedTownsInEveryViewOfTheQuery) {
  ASSERT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("UA"));
  RowOf("AU")->SetExpanded(true);
  EXPECT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("AU"));
  EXPECT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("AU"));
  RowOf("RU")->SetExpanded(true);
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("RU"));
  ASSERT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("RU"));
  TcxCustomDataController* names = TownNames->GetDataController();
  ASSERT_TRUE(names->ChangeFocusedRowIndex(2));
  names->Edit();
  ASSERT_TRUE(names->SetEditValue(0, Variant("Омск-2"_a), evsValue));
  names->Post();
  ASSERT_TRUE(Query->Locate("ID", Variant(Integer(9)), {}));
  EXPECT_EQ(Query->FieldByName("CITY")->GetAsString(), "Омск-2"_a);
}

// A country's towns view taking the focus while the query holds another country's towns queries
// it again for its own country: every view listing the query shows that country's towns.
TEST_F(GridDBSQLModeDetailTest, ACountrysTownsTakingTheFocusQueryItsTownsForEveryViewOfTheQuery) {
  Host->SetBounds(0, 0, 540, 640);
  Host->Show();
  Application->ProcessMessages();
  RowOf("AU")->SetExpanded(true);
  RowOf("RU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  ASSERT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("RU"));
  ASSERT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("RU"));
  TcxCustomGridView* australia = RowOf("AU")->GetActiveDetailGridView();
  ASSERT_NE(australia, nullptr);
  australia->SetFocused(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("AU"));
  EXPECT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("AU"));
}

// A town renamed in the list without keys and not yet posted there is posted, not thrown away,
// when a click on a country's expand button queries the town query again for that country: the
// query kept the new name, and its country queried again lists it.
TEST_F(GridDBSQLModeDetailTest, ATownRenamedInOneViewIsPostedWhenExpandingACountryQueriesTheTownsAgain) {
  ShowHost();
  ASSERT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("UA"));
  ClickCity(TownNames, 1);
  Press(VK_F2);
  orv::headless::TypeText("Odessa");
  Application->ProcessMessages();
  ASSERT_TRUE(TownNames->GetColumn(0)->IsEditing());
  ClickExpandButton("AU");
  ASSERT_TRUE(RowOf("AU")->GetExpanded());
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("AU"));
  EXPECT_EQ(Query->GetState(), dsBrowse);
  ClickExpandButton("UA");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "UA");
  std::vector<AnsiString> renamed = orv::test::FixtureCitiesOf("UA");
  renamed[1] = "Odessa";
  EXPECT_EQ(ListedCities(TownNames), renamed);
}

// A rename that the query refuses to post (a town must have a name) is kept in the list that
// holds it and the user is shown why; the query is not queried again meanwhile, and no view of
// the country's towns is left behind. Given a name, the town is posted when the user moves on,
// and the expanded country then shows its towns.
TEST_F(GridDBSQLModeDetailTest, ATownRenameTheQueryRefusesStaysInItsViewWithTheErrorShown) {
  TEditingErrors errors;
  Application->SetOnException(TExceptionEvent(&errors, &TEditingErrors::Handle));
  Query->FieldByName("CITY")->SetRequired(true);
  auto* grid = dynamic_cast<TcxGrid*>(Host->FindComponent("grdCountries"));
  ASSERT_NE(grid, nullptr);
  const Integer views = grid->GetViewCount();
  ShowHost();
  ClickCity(TownNames, 1);
  Press(VK_F2);
  Press(VK_DELETE);
  ASSERT_TRUE(TownNames->GetColumn(0)->IsEditing());
  ClickExpandButton("AU");
  ASSERT_FALSE(errors.Texts.empty());
  for (const AnsiString& text : errors.Texts) EXPECT_NE(text.find("CITY"), std::string::npos) << text;
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "UA");
  EXPECT_EQ(Query->GetState(), dsEdit);
  EXPECT_EQ(Query->FieldByName("ID")->GetAsInteger(), 12);
  EXPECT_TRUE(Query->FieldByName("CITY")->GetIsNull());
  EXPECT_TRUE(Query->Saved.empty());
  EXPECT_EQ(grid->GetViewCount(), views);

  ClickCity(TownNames, 1);
  ASSERT_TRUE(TownNames->GetColumn(0)->IsEditing());
  orv::headless::TypeText("Odessa");
  Press(VK_DOWN);
  Application->SetOnException(TExceptionEvent());
  EXPECT_EQ(Query->Saved, (std::map<Integer, AnsiString>{{12, "Odessa"}}));
  Host->Invalidate();
  Application->ProcessMessages();
  ASSERT_NE(RowOf("AU")->GetActiveDetailGridView(), nullptr);
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("AU"));
  EXPECT_EQ(grid->GetViewCount(), views + 1);
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// The towns level asks for grid mode but groups its towns by city: its views read every town of
// their country, as without grid mode, so a country is asked whether it has towns.
class GridDBGroupedGridModeDetailTest : public GridDBMasterDetailTest {
 protected:
  const char* FormText() const override {
    static const std::string text = [] {
      std::string t = kCountryTownGridText;
      const std::string key = "      DataController.DetailKeyFieldNames = 'CODE'\n";
      t.insert(t.find(key), "      DataController.DataModeController.GridMode = True\n");
      const std::string city = "        Caption = 'Город'\n";
      t.insert(t.find(city), "        GroupIndex = 0\n");
      return t;
    }();
    return text.c_str();
  }
};

TEST_F(GridDBGroupedGridModeDetailTest, OnlyCountriesWithTownsCanBeExpanded) {
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
    ASSERT_NE(MasterRow(i), nullptr);
    EXPECT_EQ(MasterRow(i)->HasDetailData(), !orv::test::FixtureCitiesOf(CodeOfRow(i)).empty()) << i;
  }
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// The towns level asks for grid mode; the program groups its towns by city at run time and
// ungroups them again.
class GridDBGridModeDetailGroupedAtRunTimeTest : public GridDBMasterDetailTest {
 protected:
  const char* FormText() const override {
    static const std::string text = [] {
      std::string t = kCountryTownGridText;
      const std::string key = "      DataController.DetailKeyFieldNames = 'CODE'\n";
      t.insert(t.find(key), "      DataController.DataModeController.GridMode = True\n");
      return t;
    }();
    return text.c_str();
  }
  std::vector<AnsiString> ExpandableCodes() {
    std::vector<AnsiString> codes;
    for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
      if (MasterRow(i)->HasDetailData()) codes.push_back(CodeOfRow(i));
    return codes;
  }
};

// Grouped, the towns views read every town of their country: a country without towns loses its
// expand button; ungrouped, they read a buffer at a time and every country has one again.
TEST_F(GridDBGridModeDetailGroupedAtRunTimeTest, GroupingTheTownsDecidesWhichCountriesCanBeExpanded) {
  std::vector<AnsiString> all, withTowns;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
    all.push_back(CodeOfRow(i));
    if (!orv::test::FixtureCitiesOf(CodeOfRow(i)).empty()) withTowns.push_back(CodeOfRow(i));
  }
  ASSERT_NE(all, withTowns);
  ASSERT_EQ(ExpandableCodes(), all);
  auto* city = dynamic_cast<TcxGridDBColumn*>(Host->FindComponent("tvTownsCITY"));
  ASSERT_NE(city, nullptr);
  ASSERT_TRUE(city->ChangeGroupIndex(0));
  EXPECT_EQ(ExpandableCodes(), withTowns);
  ASSERT_TRUE(city->ChangeGroupIndex(-1));
  EXPECT_EQ(ExpandableCodes(), all);
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// The towns level reads the town query a buffer at a time; the program queries the towns of a
// country itself before its row is expanded.
class GridDBGridModeSQLDetailTest : public GridDBSQLModeDetailTest {
 protected:
  Boolean TownsInGridMode() const override { return true; }
};

// A town inserted in the towns of Russia is a Russian town: it is written with the country's
// code, as it is when the level reads every town of its country.
TEST_F(GridDBGridModeSQLDetailTest, ATownInsertedInACountrysTownsTakesTheCountrysCode) {
  Host->SetBounds(0, 0, 540, 640);
  Host->Show();
  Application->ProcessMessages();
  Query->Close();
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  Query->Open();
  RowOf("RU")->SetExpanded(true);
  Application->ProcessMessages();
  auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(towns, nullptr);
  ASSERT_TRUE(towns->GetDataController()->IsGridMode());
  std::vector<AnsiString> cities;
  for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
    cities.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
  ASSERT_EQ(cities, orv::test::FixtureCitiesOf("RU"));
  towns->SetFocused(true);
  towns->GetColumn(1)->SetFocused(true);
  towns->GetSite()->SetFocus();
  Application->ProcessMessages();
  orv::headless::PressKey(VK_INSERT);
  Application->ProcessMessages();
  ASSERT_EQ(Query->GetState(), dsInsert);
  EXPECT_EQ(Query->FieldByName("CODE")->GetAsString(), "RU"_a);
  orv::headless::TypeUtf8("Тула");
  Application->ProcessMessages();
  Countries->SetFocused(true);
  Application->ProcessMessages();
  ASSERT_EQ(Query->GetState(), dsBrowse);
  ASSERT_TRUE(Query->Locate("CITY", Variant("Тула"_a), {}));
  EXPECT_EQ(Query->FieldByName("CODE")->GetAsString(), "RU"_a);
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// A town renamed by the program and not yet posted is posted, not thrown away, when a view is
// given the town query and reads its records.
TEST_F(GridDBSQLModeDetailTest, ATownRenamedByTheProgramIsPostedWhenAViewIsGivenTheQuery) {
  ASSERT_TRUE(Query->Locate("ID", Variant(Integer(12)), {}));
  Query->Edit();
  Query->FieldByName("CITY")->SetAsString("Odessa");
  TcxDBDataController* list = TownList->GetDataController();
  TDataSource* source = list->GetDataSource();
  list->SetDataSource(nullptr);
  list->SetDataSource(source);
  EXPECT_EQ(Query->GetState(), dsBrowse);
  EXPECT_EQ(Query->Saved, (std::map<Integer, AnsiString>{{12, "Odessa"}}));
  std::vector<AnsiString> renamed = orv::test::FixtureCitiesOf("UA");
  renamed[1] = "Odessa";
  EXPECT_EQ(ListedCities(TownList), renamed);
  EXPECT_EQ(ListedCities(TownNames), renamed);
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// A third level under the towns: the streets of a town, from a table of their own linked by the
// town's ID. The grid opens with the street cursor on Nemiga, a street of Minsk.
class GridDBThreeLevelTest : public GridDBMasterDetailTest {
 protected:
  const char* FormText() const override {
    static const std::string text = [] {
      std::string t = kCountryTownGridText;
      t.insert(t.find("    object lvCountries: TcxGridLevel\n"),
               "    object tvStreets: TcxGridDBTableView\n"
               "      DataController.DataSource = dsStreets\n"
               "      DataController.DetailKeyFieldNames = 'TOWNID'\n"
               "      DataController.KeyFieldNames = 'ID'\n"
               "      DataController.MasterKeyFieldNames = 'ID'\n"
               "      object tvStreetsID: TcxGridDBColumn\n        DataBinding.FieldName = 'ID'\n      end\n"
               "      object tvStreetsSTREET: TcxGridDBColumn\n        DataBinding.FieldName = 'STREET'\n      end\n"
               "    end\n");
      const std::string towns = "        GridView = tvTowns\n";
      t.insert(t.find(towns) + towns.size(),
               "        object lvStreets: TcxGridLevel\n          GridView = tvStreets\n        end\n");
      return t;
    }();
    return text.c_str();
  }
  void SetUp() override {
    orv::headless::Reset();
    Tables = std::make_unique<orv::test::TCountryTownTables>();
    Host.reset(new TCountryTownHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    Streets = new TRxMemoryData(Host.get());
    Streets->GetFieldDefs().Add("ID", ftInteger);
    Streets->GetFieldDefs().Add("TOWNID", ftInteger);
    Streets->GetFieldDefs().Add("STREET", ftString, 20);
    Streets->Open();
    struct TStreet {
      Integer Id, TownId;
      AnsiString Name;
    };
    for (const TStreet& street : {TStreet{1, 4, "Немига"_a}, TStreet{2, 7, "Арбат"_a}, TStreet{3, 7, "Тверская"_a},
                                  TStreet{4, 9, "Ленина"_a}}) {
      Streets->Append();
      Streets->FieldByName("ID")->SetAsInteger(street.Id);
      Streets->FieldByName("TOWNID")->SetAsInteger(street.TownId);
      Streets->FieldByName("STREET")->SetAsString(street.Name);
      Streets->Post();
    }
    Streets->First();
    const std::pair<const char*, TDataSet*> sources[] = {
        {"dsCountries", Tables->Countries}, {"dsTowns", Tables->Towns}, {"dsStreets", Streets}};
    for (const auto& [name, dataSet] : sources) {
      auto* source = new TDataSource(Host.get());
      source->SetName(name);
      source->SetDataSet(dataSet);
    }
    orv::ReadComponentFromText(Host.get(), FormText());
    Grid = dynamic_cast<TcxGrid*>(Host->FindComponent("grdCountries"));
    Countries = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvCountries"));
    Towns = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvTowns"));
    ASSERT_TRUE(Grid && Countries && Towns);
  }
  // The master row of a view whose second column shows the text.
  static TcxGridMasterDataRow* RowShowing(TcxCustomGridView* view, const AnsiString& text) {
    auto* table = dynamic_cast<TcxGridDBTableView*>(view);
    if (!table) return nullptr;
    for (Integer i = 0; i < table->GetViewData()->GetRowCount(); ++i)
      if (table->GetViewData()->GetRow(i)->GetDisplayTexts(1) == text)
        return dynamic_cast<TcxGridMasterDataRow*>(table->GetViewData()->GetRow(i));
    return nullptr;
  }
  // The text of the focused row's second column; empty when no row is focused.
  static AnsiString FocusedText(TcxCustomGridView* view) {
    auto* table = dynamic_cast<TcxGridDBTableView*>(view);
    const Integer row = table ? table->GetDataController()->GetFocusedRowIndex() : -1;
    return row < 0 ? AnsiString() : table->GetViewData()->GetRow(row)->GetDisplayTexts(1);
  }

  TRxMemoryData* Streets = nullptr;
};

// Each town of a country opens on its own streets; a town without streets has no expand button.
TEST_F(GridDBThreeLevelTest, EachTownShowsOnlyItsStreets) {
  TcxGridMasterDataRow* russia = RowShowing(Countries, "Россия"_a);
  ASSERT_NE(russia, nullptr);
  russia->SetExpanded(true);
  TcxCustomGridView* towns = russia->GetActiveDetailGridView();
  ASSERT_NE(towns, nullptr);
  const std::pair<AnsiString, std::vector<AnsiString>> expected[] = {{"Москва"_a, {"Арбат"_a, "Тверская"_a}},
                                                                     {"Мурманск"_a, {}},
                                                                     {"Омск"_a, {"Ленина"_a}},
                                                                     {"Тверь"_a, {}}};
  for (const auto& [town, streets] : expected) {
    SCOPED_TRACE(town.c_str());
    TcxGridMasterDataRow* row = RowShowing(towns, town);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->HasDetailData(), !streets.empty());
    if (streets.empty()) continue;
    row->SetExpanded(true);
    ASSERT_TRUE(row->GetExpanded());
    EXPECT_EQ(RowCities(row->GetActiveDetailGridView()), streets);
  }
}

// The street cursor moved to a street of Omsk brings every level to it: Russia focused, Omsk
// focused and open, the street focused.
// Shown, the form lays out the country and the town the street cursor opened, each in its row:
// the towns' window, made as the grid first shows, is given its size as it is made, and that
// size is no new one to lay the grid out for (laid out anew from inside the making, the grid
// took the towns' window away again, and the form could not be shown).
TEST_F(GridDBThreeLevelTest, TheFormShowsTheCountryAndTownOfTheStreetCursorOpen) {
  Host->SetBounds(0, 0, 640, 640);
  ASSERT_NO_THROW(Host->Show());
  Application->ProcessMessages();
  TcxGridMasterDataRow* belarus = RowShowing(Countries, "Беларусь"_a);
  ASSERT_TRUE(belarus && belarus->GetExpanded());
  TcxCustomGridView* towns = belarus->GetActiveDetailGridView();
  ASSERT_NE(towns, nullptr);
  EXPECT_TRUE(towns->GetSite()->HandleAllocated());
  EXPECT_TRUE(towns->GetSite()->GetVisible());
  EXPECT_EQ(RowCities(towns), orv::test::FixtureCitiesOf("BY"));
  TcxGridMasterDataRow* minsk = RowShowing(towns, "Минск"_a);
  ASSERT_TRUE(minsk && minsk->GetExpanded());
  TcxCustomGridView* streets = minsk->GetActiveDetailGridView();
  ASSERT_NE(streets, nullptr);
  EXPECT_TRUE(streets->GetSite()->HandleAllocated());
  EXPECT_EQ(RowCities(streets), std::vector<AnsiString>{"Немига"_a});
}

TEST_F(GridDBThreeLevelTest, MovingTheStreetCursorOpensItsTownAndCountry) {
  ASSERT_TRUE(Streets->Locate("ID", Variant(Integer(4)), {}));
  EXPECT_EQ(Tables->Countries->FieldByName("CODE")->GetAsString(), "RU"_a);
  EXPECT_EQ(Tables->Towns->FieldByName("CITY")->GetAsString(), "Омск"_a);
  EXPECT_EQ(FocusedText(Countries), "Россия"_a);
  TcxGridMasterDataRow* russia = RowShowing(Countries, "Россия"_a);
  ASSERT_TRUE(russia && russia->GetExpanded());
  EXPECT_EQ(FocusedText(russia->GetActiveDetailGridView()), "Омск"_a);
  TcxGridMasterDataRow* omsk = RowShowing(russia->GetActiveDetailGridView(), "Омск"_a);
  ASSERT_TRUE(omsk && omsk->GetExpanded());
  EXPECT_EQ(RowCities(omsk->GetActiveDetailGridView()), std::vector<AnsiString>{"Ленина"_a});
  EXPECT_EQ(FocusedText(omsk->GetActiveDetailGridView()), "Ленина"_a);
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// The towns of a country read a buffer at a time show what the query holds: expanding Russia
// while the query holds Ukraine's towns makes it for Russia, and Russia's towns given the focus
// after Australia was expanded make it for Russia again.
TEST_F(GridDBGridModeSQLDetailTest, ACountrysTownsReadABufferAtATimeQueryTheirCountry) {
  Host->SetBounds(0, 0, 540, 640);
  Host->Show();
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "UA");
  auto cities = [this](const char* code) {
    std::vector<AnsiString> result;
    auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView());
    if (towns)
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  };
  RowOf("RU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_TRUE(RowOf("RU")->GetActiveDetailGridView()->GetDataController()->IsGridMode());
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
  EXPECT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("RU"));

  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
  RowOf("RU")->GetActiveDetailGridView()->SetFocused(true);
  Application->ProcessMessages();
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
  EXPECT_EQ(ListedCities(TownNames), orv::test::FixtureCitiesOf("RU"));
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// Two countries open at once over the one query read a buffer at a time: each shows its own
// towns, though the query holds one country's towns only. Opening Australia after Russia, and
// clicking a town of Russia afterwards (which queries the towns of Russia again), leaves
// Russia's rows on Russia's towns and Australia's on Australia's.
TEST_F(GridDBGridModeSQLDetailTest, TwoCountriesOpenAtOnceEachShowTheirOwnTowns) {
  ShowHost();
  auto cities = [this](const char* code) {
    std::vector<AnsiString> result;
    auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView());
    if (towns)
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  };
  ClickExpandButton("RU");
  ASSERT_TRUE(RowOf("RU")->GetExpanded());
  ClickExpandButton("AU");
  ASSERT_TRUE(RowOf("AU")->GetExpanded());
  ASSERT_TRUE(RowOf("RU")->GetExpanded());
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
  EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));

  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  ClickCity(russia, 2);
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(Query->FieldByName("CITY")->GetAsString(), "Омск"_a);
  EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
  EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
}

// Russia's towns grouped by city read every town of Russia, queried for it again; Australia's
// towns, open beside them and still read a buffer at a time, go on showing Australia's towns.
TEST_F(GridDBGridModeSQLDetailTest, GroupingOneCountrysTownsLeavesAnotherCountrysTownsShown) {
  ShowHost();
  ClickExpandButton("RU");
  ClickExpandButton("AU");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  ASSERT_TRUE(russia->GetColumn(1)->ChangeGroupIndex(0));
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  auto* australia = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
  ASSERT_NE(australia, nullptr);
  ASSERT_TRUE(australia->GetDataController()->IsGridMode());
  std::vector<AnsiString> shown;
  for (Integer i = 0; i < australia->GetViewData()->GetRowCount(); ++i)
    shown.push_back(australia->GetViewData()->GetRow(i)->GetDisplayTexts(1));
  EXPECT_EQ(shown, orv::test::FixtureCitiesOf("AU"));
}

// Russia's towns, left while Australia's took the query, show what the query gives for Russia
// once a click in them makes it for Russia again: a town renamed meanwhile where the query's
// towns are kept is shown with its new name.
TEST_F(GridDBGridModeSQLDetailTest, ACountrysTownsQueriedAgainShowTheTownsAsTheQueryGivesThemNow) {
  ShowHost();
  ClickExpandButton("RU");
  ClickExpandButton("AU");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  Query->Saved[9] = "Omsk";
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  ClickCity(russia, 1);
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  std::vector<AnsiString> renamed = orv::test::FixtureCitiesOf("RU");
  renamed[2] = "Omsk";
  std::vector<AnsiString> shown;
  for (Integer i = 0; i < russia->GetViewData()->GetRowCount(); ++i)
    shown.push_back(russia->GetViewData()->GetRow(i)->GetDisplayTexts(1));
  EXPECT_EQ(shown, renamed);
}

// Australia's towns, the ones the query stood for, show none of Russia's towns once the program
// makes the query for Russia, whether or not it holds the views back meanwhile: Russia's towns
// show them, Australia's show none (their rows were the closed query's) until they are given the
// focus, which makes the query for Australia again.
TEST_F(GridDBGridModeSQLDetailTest, ACountrysTownsShowNoOtherCountrysTownsTheProgramQueries) {
  ShowHost();
  auto cities = [this](const char* code) {
    std::vector<AnsiString> result;
    auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView());
    if (towns)
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  };
  ClickExpandButton("RU");
  ClickExpandButton("AU");
  for (const Boolean viewsHeldBack : {false, true}) {
    SCOPED_TRACE(viewsHeldBack ? "views held back" : "views told at once");
    ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
    ASSERT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
    Countries->SetFocused(true);
    Application->ProcessMessages();
    if (viewsHeldBack) Query->DisableControls();
    Query->Close();
    Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
    Query->Open();
    if (viewsHeldBack) Query->EnableControls();
    Application->ProcessMessages();
    ASSERT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("RU"));
    EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
    EXPECT_EQ(cities("AU"), std::vector<AnsiString>());
    auto* australia = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
    ASSERT_NE(australia, nullptr);
    EXPECT_EQ(australia->GetDataController()->GetFocusedRowIndex(), -1);
    australia->SetFocused(true);
    Application->ProcessMessages();
    ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
    EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
    EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
  }
}

// Down pressed in Russia's towns, left while the program opened Australia's, makes the query for
// Russia again from its first town; Australia's towns go on showing Australia's towns.
TEST_F(GridDBGridModeSQLDetailTest, DownInACountrysTownsLeftForAnotherCountryKeepsTheOtherCountrysTowns) {
  ShowHost();
  auto cities = [this](const char* code) {
    std::vector<AnsiString> result;
    auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView());
    if (towns)
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  };
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  ClickCity(russia, 1);
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  ASSERT_EQ(russia->GetDataController()->GetFocusedRowIndex(), -1);
  Press(VK_DOWN);
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(russia->GetDataController()->GetFocusedRowIndex(), 0);
  EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
  EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
}

// Russia's towns, left while Australia's took the query, follow the query again once the
// program makes it for Russia: a town renamed in the list of the query's towns is renamed under
// Russia too.
TEST_F(GridDBGridModeSQLDetailTest, ACountrysTownsFollowTheQueryTheProgramMakesForItAgain) {
  ShowHost();
  ClickExpandButton("RU");
  ClickExpandButton("AU");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  Query->Close();
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  Query->Open();
  Application->ProcessMessages();
  ASSERT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("RU"));
  ClickCity(TownList, 2);
  Press(VK_F2);
  orv::headless::TypeText("Omsk");
  Press(VK_DOWN);
  ASSERT_EQ(Query->Saved, (std::map<Integer, AnsiString>{{9, "Omsk"}}));
  std::vector<AnsiString> renamed = orv::test::FixtureCitiesOf("RU");
  renamed[2] = "Omsk";
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  std::vector<AnsiString> shown;
  for (Integer i = 0; i < russia->GetViewData()->GetRowCount(); ++i)
    shown.push_back(russia->GetViewData()->GetRow(i)->GetDisplayTexts(1));
  EXPECT_EQ(shown, renamed);
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// A town the program inserts into the town table while Murmansk is focused among Russia's towns
// opens at Murmansk's row, as a town inserted into a list of all towns would; a new town stands
// for no country yet, so it is not taken for a record past Russia's towns.
TEST_F(GridDBMasterDetailTest, ATownTheProgramInsertsOpensAtTheFocusedTownOfTheCountry) {
  Integer russia = -1;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
    if (CodeOfRow(i) == "RU") russia = i;
  ASSERT_NE(russia, -1);
  ASSERT_TRUE(Countries->GetDataController()->ChangeFocusedRowIndex(russia));
  MasterRow(russia)->SetExpanded(true);
  TcxCustomDataController* towns = MasterRow(russia)->GetActiveDetailGridView()->GetDataController();
  ASSERT_TRUE(towns->ChangeFocusedRowIndex(1));
  ASSERT_EQ(Tables->Towns->FieldByName("CITY")->GetAsString(), "Мурманск"_a);
  Tables->Towns->Insert();
  ASSERT_EQ(towns->GetRowCount(), 5);
  EXPECT_EQ(towns->GetFocusedRowIndex(), 1);
  EXPECT_EQ(towns->GetEditingRecordIndex(), towns->GetRowInfo(1).RecordIndex);
  EXPECT_EQ(towns->GetDisplayText(towns->GetRowInfo(2).RecordIndex, 1), "Мурманск"_a);
  Tables->Towns->Cancel();
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// A third level under the towns read a buffer at a time from the query made for each country:
// the streets of a town, from a table of their own linked by the town's ID.
class GridDBGridModeSQLThreeLevelTest : public GridDBGridModeSQLDetailTest {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Tables = std::make_unique<orv::test::TCountryTownTables>();
    Host.reset(new TCountryTownHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    Query = new TTownsOfCodeQuery(Host.get());
    Query->GetParams()->ParamByName("CODE")->SetValue(Variant("UA"_a));
    Query->Open();
    auto* streets = new TRxMemoryData(Host.get());
    streets->GetFieldDefs().Add("ID", ftInteger);
    streets->GetFieldDefs().Add("TOWNID", ftInteger);
    streets->GetFieldDefs().Add("STREET", ftString, 20);
    streets->Open();
    const std::pair<Integer, AnsiString> rows[] = {{1, "George"}, {7, "Арбат"_a}, {7, "Тверская"_a}};
    for (const auto& [town, street] : rows) {
      streets->Append();
      streets->FieldByName("ID")->SetAsInteger(streets->GetRecordCount() + 1);
      streets->FieldByName("TOWNID")->SetAsInteger(town);
      streets->FieldByName("STREET")->SetAsString(street);
      streets->Post();
    }
    const std::pair<const char*, TDataSet*> sources[] = {
        {"dsCountries", Tables->Countries}, {"dsTowns", Query}, {"dsStreets", streets}};
    for (const auto& [name, dataSet] : sources) {
      auto* source = new TDataSource(Host.get());
      source->SetName(name);
      source->SetDataSet(dataSet);
    }
    std::string text = FormText();
    text.insert(text.find("    object lvCountries: TcxGridLevel\n"),
                "    object tvStreets: TcxGridDBTableView\n"
                "      DataController.DataSource = dsStreets\n"
                "      DataController.DetailKeyFieldNames = 'TOWNID'\n"
                "      DataController.KeyFieldNames = 'ID'\n"
                "      DataController.MasterKeyFieldNames = 'ID'\n"
                "      object tvStreetsID: TcxGridDBColumn\n        DataBinding.FieldName = 'ID'\n      end\n"
                "      object tvStreetsSTREET: TcxGridDBColumn\n        DataBinding.FieldName = 'STREET'\n      end\n"
                "    end\n");
    const std::string towns = "        GridView = tvTowns\n";
    text.insert(text.find(towns) + towns.size(),
                "        object lvStreets: TcxGridLevel\n          GridView = tvStreets\n        end\n");
    orv::ReadComponentFromText(Host.get(), text.c_str());
    Countries = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvCountries"));
    ASSERT_NE(Countries, nullptr);
  }
  // The streets shown under the first town of a country's towns; empty when closed.
  std::vector<AnsiString> StreetsOfFirstTown(const char* code) {
    std::vector<AnsiString> result;
    auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView());
    auto* town = towns ? dynamic_cast<TcxGridMasterDataRow*>(towns->GetViewData()->GetRow(0)) : nullptr;
    auto* streets = town && town->GetExpanded() ? dynamic_cast<TcxGridDBTableView*>(town->GetActiveDetailGridView())
                                                : nullptr;
    if (streets)
      for (Integer i = 0; i < streets->GetViewData()->GetRowCount(); ++i)
        result.push_back(streets->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  }
};

// Moscow's streets opened under Russia stay open while the user browses Australia's towns: the
// query then holds Australia's towns, and moving through them moves none of Russia's rows.
TEST_F(GridDBGridModeSQLThreeLevelTest, ATownsStreetsStayOpenWhileAnotherCountrysTownsAreBrowsed) {
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  auto* moscow = dynamic_cast<TcxGridMasterDataRow*>(russia->GetViewData()->GetRow(0));
  ASSERT_NE(moscow, nullptr);
  moscow->SetExpanded(true);
  Application->ProcessMessages();
  const std::vector<AnsiString> moscowStreets{"Арбат"_a, "Тверская"_a};
  ASSERT_EQ(StreetsOfFirstTown("RU"), moscowStreets);
  ClickExpandButton("AU");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  auto* australia = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
  ASSERT_NE(australia, nullptr);
  ClickCity(australia, 1);
  ASSERT_EQ(australia->GetDataController()->GetFocusedRowIndex(), 1);
  EXPECT_EQ(StreetsOfFirstTown("RU"), moscowStreets);
  Press(VK_UP);
  ASSERT_EQ(australia->GetDataController()->GetFocusedRowIndex(), 0);
  EXPECT_EQ(StreetsOfFirstTown("RU"), moscowStreets);
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// Two levels under the countries read the one town query a buffer at a time, each queried for
// its country: the towns as a list (tab "Города") and the same towns again (tab "Ещё").
class GridDBGridModeSQLTwoTownLevelsTest : public GridDBGridModeSQLDetailTest {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Tables = std::make_unique<orv::test::TCountryTownTables>();
    Host.reset(new TCountryTownHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    Query = new TTownsOfCodeQuery(Host.get());
    Query->GetParams()->ParamByName("CODE")->SetValue(Variant("UA"_a));
    Query->Open();
    const std::pair<const char*, TDataSet*> sources[] = {{"dsCountries", Tables->Countries}, {"dsTowns", Query}};
    for (const auto& [name, dataSet] : sources) {
      auto* source = new TDataSource(Host.get());
      source->SetName(name);
      source->SetDataSet(dataSet);
    }
    std::string text = FormText();
    text.insert(text.find("    object lvCountries: TcxGridLevel\n"),
                "    object tvMoreTowns: TcxGridDBTableView\n"
                "      DataController.DataSource = dsTowns\n"
                "      DataController.DataModeController.DetailInSQLMode = True\n"
                "      DataController.DataModeController.GridMode = True\n"
                "      DataController.DetailKeyFieldNames = 'CODE'\n"
                "      DataController.KeyFieldNames = 'ID'\n"
                "      DataController.MasterKeyFieldNames = 'CODE'\n"
                "      object tvMoreTownsID: TcxGridDBColumn\n        DataBinding.FieldName = 'ID'\n      end\n"
                "      object tvMoreTownsCITY: TcxGridDBColumn\n        DataBinding.FieldName = 'CITY'\n      end\n"
                "    end\n");
    const std::string towns = "        GridView = tvTowns\n      end\n";
    text.insert(text.find(towns) + towns.size(),
                "      object lvMoreTowns: TcxGridLevel\n        Caption = 'Ещё'\n        GridView = tvMoreTowns\n"
                "      end\n");
    orv::ReadComponentFromText(Host.get(), text.c_str());
    Countries = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvCountries"));
    TownList = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvTownList"));
    ASSERT_TRUE(Countries && TownList);
  }
  // A click on the second tab of a country's row.
  void ClickSecondTab(const char* code) {
    auto* info = dynamic_cast<TcxGridMasterDataRowViewInfo*>(RowOf(code)->GetViewInfo());
    TcxGridDetailsSiteViewInfo* site = info ? info->DetailsSiteViewInfo() : nullptr;
    ASSERT_TRUE(site && site->HasTabs()) << code;
    TcxGridLevelTabControl* tabs = site->GetTabsViewInfo()->GetTabControl();
    TPoint p{-1, -1};
    for (Integer x = 0; x < tabs->GetWidth() && p.X < 0; ++x)
      if (tabs->GetTabVisibleIndexAt(x, tabs->GetHeight() / 2) == 1) p = tabs->ClientToScreen(TPoint{x + 5, tabs->GetHeight() / 2});
    ASSERT_GE(p.X, 0);
    ClickAt(p);
  }
  std::vector<AnsiString> ShownCities(const char* code) {
    std::vector<AnsiString> result;
    auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView());
    if (towns)
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  }
};

// Russia's towns shown on the second tab go on showing Russia's towns when Australia is opened
// and the query made for Australia's towns on the first.
TEST_F(GridDBGridModeSQLTwoTownLevelsTest, ACountrysTownsOnAnotherTabKeepTheirTownsWhenAnotherCountryIsOpened) {
  ShowHost();
  ClickExpandButton("RU");
  ClickSecondTab("RU");
  ASSERT_EQ(RowOf("RU")->GetActiveDetailIndex(), 1);
  ASSERT_EQ(ShownCities("RU"), orv::test::FixtureCitiesOf("RU"));
  ClickExpandButton("AU");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(ShownCities("AU"), orv::test::FixtureCitiesOf("AU"));
  EXPECT_EQ(ShownCities("RU"), orv::test::FixtureCitiesOf("RU"));

  // A town of Russia's clicked there makes the query for Russia again; Australia's keep theirs.
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  // The point is found first: the click lays the rows out anew and frees their view infos.
  auto* rows = static_cast<TcxGridTableViewInfo*>(russia->GetViewInfo())->RowsViewInfo();
  std::optional<TPoint> omsk;
  for (Integer i = 0; i < rows->Count() && !omsk; ++i)
    if (auto* info = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(i)))
      if (info->GetGridRecord()->GetIndex() == 2) omsk = Centre(russia, info->Cell(1)->GetBounds());
  ASSERT_TRUE(omsk.has_value());
  ClickAt(*omsk);
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(Query->FieldByName("CITY")->GetAsString(), "Омск"_a);
  EXPECT_EQ(ShownCities("RU"), orv::test::FixtureCitiesOf("RU"));
  EXPECT_EQ(ShownCities("AU"), orv::test::FixtureCitiesOf("AU"));
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// Russia's towns found by their ID, or without keys.
class GridDBGridModeSQLDetailScrolledTest : public GridDBGridModeSQLDetailTest,
                                            public ::testing::WithParamInterface<Boolean> {
 protected:
  Boolean TownsKeyed() const override { return GetParam(); }
};

// Russia's towns, read two at a time and scrolled down to Omsk and Tver, are left while the
// query is made for Australia; a click on Tver there makes the query for Russia again and
// leaves Tver focused where it was clicked: a name typed then renames Tver, not the town the
// query's first rows put under the click.
TEST_P(GridDBGridModeSQLDetailScrolledTest, AClickOnACountrysScrolledTownsLeftForAnotherCountryRenamesTheClickedTown) {
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  russia->GetDataController()->GetDataModeController()->SetGridModeBufferCount(2);
  Application->ProcessMessages();
  auto shown = [russia] {
    std::vector<AnsiString> cities;
    for (Integer i = 0; i < russia->GetViewData()->GetRowCount(); ++i)
      cities.push_back(russia->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return cities;
  };
  ClickCity(russia, 0);
  for (int i = 0; i < 3; ++i) Press(VK_DOWN);
  const std::vector<AnsiString> scrolled{"Омск"_a, "Тверь"_a};
  ASSERT_EQ(shown(), scrolled);
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  ASSERT_EQ(shown(), scrolled);

  ClickCity(russia, 1);
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(shown(), scrolled);
  EXPECT_EQ(russia->GetDataController()->GetFocusedRowIndex(), 1);
  EXPECT_EQ(Query->FieldByName("CITY")->GetAsString(), "Тверь"_a);
  russia->GetColumn(1)->SetFocused(true);
  Press(VK_F2);
  orv::headless::TypeText("Tver");
  Press(VK_RETURN);
  Countries->SetFocused(true);
  Application->ProcessMessages();
  EXPECT_EQ(Query->Saved, (std::map<Integer, AnsiString>{{10, "Tver"}}));
}

// Russia's towns read one at a time, scrolled down to Tver and left while the query is made for
// Australia: the click on Tver, the one town they show, makes the query for Russia again and
// leaves Tver under it, and a name typed renames Tver, not Moscow, the query's first town.
TEST_P(GridDBGridModeSQLDetailScrolledTest, AClickOnTheOneTownShownOfACountrysScrolledTownsRenamesThatTown) {
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  russia->GetDataController()->GetDataModeController()->SetGridModeBufferCount(1);
  Application->ProcessMessages();
  auto shown = [russia] {
    std::vector<AnsiString> cities;
    for (Integer i = 0; i < russia->GetViewData()->GetRowCount(); ++i)
      cities.push_back(russia->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return cities;
  };
  ClickCity(russia, 0);
  for (int i = 0; i < 3; ++i) Press(VK_DOWN);
  const std::vector<AnsiString> tver{"Тверь"_a};
  ASSERT_EQ(shown(), tver);
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  ASSERT_EQ(shown(), tver);

  ClickCity(russia, 0);
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(shown(), tver);
  EXPECT_EQ(Query->FieldByName("CITY")->GetAsString(), "Тверь"_a);
  russia->GetColumn(1)->SetFocused(true);
  Press(VK_F2);
  orv::headless::TypeText("Tver");
  Press(VK_RETURN);
  Countries->SetFocused(true);
  Application->ProcessMessages();
  EXPECT_EQ(Query->Saved, (std::map<Integer, AnsiString>{{10, "Tver"}}));
}

INSTANTIATE_TEST_SUITE_P(KeyedOrNot, GridDBGridModeSQLDetailScrolledTest, ::testing::Bool());

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {


// The towns level queried for each country, its towns read whole or a buffer at a time.
class GridDBSQLDetailEitherModeTest : public GridDBSQLModeDetailTest,
                                      public ::testing::WithParamInterface<Boolean> {
 protected:
  Boolean TownsInGridMode() const override { return GetParam(); }
};

// A town rename left open in Russia's towns, inside the countries grid, is posted when a click
// on Australia's expand button makes the query for Australia, and Australia opens, as the same
// click does with no editor open.
TEST_P(GridDBSQLDetailEitherModeTest, ARenameOpenInACountrysTownsIsPostedByAClickExpandingAnotherCountry) {
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  auto* rows = static_cast<TcxGridTableViewInfo*>(russia->GetViewInfo())->RowsViewInfo();
  auto* murmansk = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(1));
  ASSERT_NE(murmansk, nullptr);
  ClickAt(Centre(russia, murmansk->Cell(1)->GetBounds()));
  ASSERT_EQ(Query->FieldByName("CITY")->GetAsString(), "Мурманск"_a);
  ASSERT_TRUE(russia->GetColumn(1)->GetFocused());
  Press(VK_F2);
  orv::headless::TypeText("Murmansk");
  Application->ProcessMessages();
  ASSERT_TRUE(russia->GetColumn(1)->IsEditing());
  ClickExpandButton("AU");
  EXPECT_EQ(Query->Saved, (std::map<Integer, AnsiString>{{8, "Murmansk"}}));
  ASSERT_TRUE(RowOf("AU")->GetExpanded());
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(Query->GetState(), dsBrowse);
  std::vector<AnsiString> renamed = orv::test::FixtureCitiesOf("RU");
  renamed[1] = "Murmansk";
  std::vector<AnsiString> shown;
  for (Integer i = 0; i < russia->GetViewData()->GetRowCount(); ++i)
    shown.push_back(russia->GetViewData()->GetRow(i)->GetDisplayTexts(1));
  EXPECT_EQ(shown, renamed);
}

// A town's ID given letters in Russia's towns cannot be posted: the click on Australia's expand
// button shows why and leaves Australia closed and the query on Russia's towns, the edit open;
// given a number, the next click posts it and opens Australia.
TEST_P(GridDBSQLDetailEitherModeTest, AnIDTheQueryRefusesKeepsAnotherCountryClosedWithTheErrorShown) {
  TEditingErrors errors;
  Application->SetOnException(TExceptionEvent(&errors, &TEditingErrors::Handle));
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  ClickCity(russia, 1);
  ASSERT_TRUE(russia->GetColumn(0)->GetFocused());
  Press(VK_F2);
  orv::headless::TypeText("Murmansk");
  Application->ProcessMessages();
  ASSERT_TRUE(russia->GetColumn(0)->IsEditing());
  ClickExpandButton("AU");
  EXPECT_EQ(errors.Texts, std::vector<AnsiString>{"'Murmansk' is not a valid integer value for field 'ID'"});
  EXPECT_FALSE(RowOf("AU")->GetExpanded());
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(Query->GetState(), dsEdit);
  EXPECT_TRUE(russia->GetColumn(0)->IsEditing());

  Press(VK_ESCAPE);
  Press(VK_F2);
  orv::headless::TypeText("88");
  ClickExpandButton("AU");
  Application->SetOnException(TExceptionEvent());
  EXPECT_EQ(errors.Texts.size(), 1u);
  EXPECT_TRUE(RowOf("AU")->GetExpanded());
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(Query->Saved, (std::map<Integer, AnsiString>{{88, "Мурманск"_a}}));
}

// Insert pressed in Russia's towns, left while the program made the query for Australia, makes
// the query for Russia again: the town typed is a Russian town in the query, posted by Down.
TEST_P(GridDBSQLDetailEitherModeTest, ATownInsertedInACountrysTownsLeftForAnotherCountryLandsInThatCountry) {
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  auto* rows = static_cast<TcxGridTableViewInfo*>(russia->GetViewInfo())->RowsViewInfo();
  auto* murmansk = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(1));
  ASSERT_NE(murmansk, nullptr);
  ClickAt(Centre(russia, murmansk->Cell(1)->GetBounds()));
  ASSERT_TRUE(russia->GetColumn(1)->GetFocused());
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  Press(VK_INSERT);
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  ASSERT_EQ(Query->GetState(), dsInsert);
  orv::headless::TypeUtf8("Тула");
  Press(VK_DOWN);
  ASSERT_EQ(Query->GetState(), dsBrowse);
  ASSERT_TRUE(Query->Locate("CITY", Variant("Тула"_a), {}));
  EXPECT_EQ(Query->FieldByName("CODE")->GetAsString(), "RU"_a);
  std::vector<AnsiString> australia;
  auto* au = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
  ASSERT_NE(au, nullptr);
  for (Integer i = 0; i < au->GetViewData()->GetRowCount(); ++i)
    australia.push_back(au->GetViewData()->GetRow(i)->GetDisplayTexts(1));
  EXPECT_EQ(australia, orv::test::FixtureCitiesOf("AU"));
}

// The program making the query for Russia again itself, while Russia's and Australia's towns are
// both open and the query holds Australia's, leaves no country's towns showing another's:
// Russia's are the query's again (a town renamed meanwhile shows its new name); Australia's,
// whose rows were the closed query's, show none. Australia's towns taking the focus then make the
// query for Australia, and Russia's towns keep showing Russia's.
TEST_P(GridDBSQLDetailEitherModeTest, EachCountrysTownsStayItsOwnWhenTheProgramMakesTheQueryForOneAgain) {
  auto cities = [this](const char* code) {
    std::vector<AnsiString> result;
    if (auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView()))
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  };
  ShowHost();
  ClickExpandButton("RU");
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  ASSERT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
  ASSERT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));

  // Made again, the query gives one of Russia's towns under a name saved meanwhile.
  Query->Saved[8] = "Murmansk";
  std::vector<AnsiString> russia = orv::test::FixtureCitiesOf("RU");
  russia[1] = "Murmansk";
  Query->Close();
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  Query->Open();
  Application->ProcessMessages();
  EXPECT_EQ(cities("RU"), russia);
  EXPECT_EQ(cities("AU"), std::vector<AnsiString>());

  RowOf("AU")->GetActiveDetailGridView()->SetFocused(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(cities("RU"), russia);
  EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
}

// A town being added or renamed in Australia's towns when the program closes the query and makes it
// for Russia is gone with the close (the query never got it): Australia's towns show no such
// town, neither the new row nor the new name, and show Australia's towns as the query holds them
// once they take the focus and make the query for Australia again.
TEST_P(GridDBSQLDetailEitherModeTest, ATownLeftUnpostedByTheProgramsCloseShowsNowhere) {
  auto cities = [this](const char* code) {
    std::vector<AnsiString> result;
    if (auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView()))
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  };
  for (const Boolean inserting : {true, false}) {
    SCOPED_TRACE(inserting ? "a town inserted" : "a town renamed");
    if (!inserting) {
      TearDown();
      SetUp();
    }
    ShowHost();
    ClickExpandButton("RU");
    RowOf("AU")->SetExpanded(true);
    Application->ProcessMessages();
    auto* australia = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
    ASSERT_NE(australia, nullptr);
    auto* sydney = dynamic_cast<TcxGridDataRowViewInfo*>(
        static_cast<TcxGridTableViewInfo*>(australia->GetViewInfo())->RowsViewInfo()->Row(0));
    ASSERT_NE(sydney, nullptr);
    const TPoint sydneysId = Centre(australia, sydney->Cell(0)->GetBounds());
    ClickAt(Centre(australia, sydney->Cell(1)->GetBounds()));
    if (inserting) {
      Press(VK_INSERT);
      ASSERT_EQ(Query->GetState(), dsInsert);
      orv::headless::TypeText("Perth");
    } else {
      // The new name reaches the record as the ID cell of its row is clicked; the row stays open.
      Press(VK_F2);
      orv::headless::TypeText("Perth");
      ClickAt(sydneysId);
      ASSERT_EQ(Query->GetState(), dsEdit);
      ASSERT_EQ(Query->FieldByName("CITY")->GetAsString(), "Perth"_a);
    }
    Application->ProcessMessages();

    Query->Close();
    Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
    Query->Open();
    Application->ProcessMessages();
    EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
    EXPECT_EQ(cities("AU"), std::vector<AnsiString>());

    australia->SetFocused(false);
    Countries->SetFocused(true);
    Application->ProcessMessages();
    australia->SetFocused(true);
    Application->ProcessMessages();
    ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
    EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
    EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
    EXPECT_TRUE(Query->Saved.empty());
  }
}

// A text of a town's field no view shows (its country code) that the program's handler cannot give
// as the program closes the query (Australia's towns holding it) leaves the close whole: opened
// for Russia, the query holds Russia's towns alone, not Australia's left behind by a close stopped
// halfway.
TEST_P(GridDBSQLDetailEitherModeTest, ATownTextFailingAsTheProgramClosesTheQueryLeavesTheCloseWhole) {
  ShowHost();
  ClickExpandButton("RU");
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  Boolean failing = false;
  auto text = [&failing](TField* field, AnsiString& t, bool) {
    if (failing) throw Exception("no code text now");
    t = field->GetAsString();
  };
  Query->FieldByName("CODE")->SetOnGetText(TFieldGetTextEvent::Callable(text));
  failing = true;
  EXPECT_NO_THROW(Query->Close());
  failing = false;
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  Query->Open();
  Application->ProcessMessages();
  EXPECT_EQ(Query->GetRecordCount(), Integer(orv::test::FixtureCitiesOf("RU").size()));
  EXPECT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("RU"));
}

// The program making the query for Russia with the views held back meanwhile (controls disabled
// around the close and the open), while Australia's towns hold it: the query stays Russia's, as
// the program made it — every view of the query lists Russia's towns, and so do Russia's towns —
// and Australia's towns show Australia's towns again once they take the focus.
TEST_P(GridDBSQLDetailEitherModeTest, TheQueryTheProgramMakesWithTheViewsHeldBackStaysAsMade) {
  auto cities = [this](const char* code) {
    std::vector<AnsiString> result;
    if (auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView()))
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  };
  ShowHost();
  ClickExpandButton("RU");
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");

  Query->DisableControls();
  Query->Close();
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  Query->Open();
  Query->EnableControls();
  Application->ProcessMessages();
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("RU"));
  EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));

  RowOf("AU")->GetActiveDetailGridView()->SetFocused(true);
  Application->ProcessMessages();
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
  EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
}

// The program closing the query and leaving it closed, while Australia's towns hold it: Australia's
// towns show none, as any view of a closed query, so that a town typed there cannot be dropped
// without a word; Russia's towns, read before for Russia, keep theirs. Opened again, the query
// shows Australia's towns there again.
TEST_P(GridDBSQLDetailEitherModeTest, TheTownsOfAQueryTheProgramLeavesClosedShowNone) {
  auto cities = [this](const char* code) {
    std::vector<AnsiString> result;
    if (auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView()))
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  };
  ShowHost();
  ClickExpandButton("RU");
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  auto* australia = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
  ASSERT_NE(australia, nullptr);
  auto* sydney = dynamic_cast<TcxGridDataRowViewInfo*>(
      static_cast<TcxGridTableViewInfo*>(australia->GetViewInfo())->RowsViewInfo()->Row(0));
  ASSERT_NE(sydney, nullptr);
  const TPoint sydneysCity = Centre(australia, sydney->Cell(1)->GetBounds());

  Query->Close();
  Application->ProcessMessages();
  EXPECT_EQ(cities("AU"), std::vector<AnsiString>());
  if (!GetParam()) {
    EXPECT_EQ(cities("RU"), orv::test::FixtureCitiesOf("RU"));
  }
  ClickAt(sydneysCity);
  orv::headless::TypeText("Perth");
  Press(VK_RETURN);
  EXPECT_FALSE(australia->GetColumn(1)->IsEditing());
  EXPECT_EQ(australia->GetDataController()->GetFocusedRowIndex(), -1);

  Query->Open();
  Application->ProcessMessages();
  EXPECT_EQ(cities("AU"), orv::test::FixtureCitiesOf("AU"));
  EXPECT_TRUE(Query->Saved.empty());
}

// The program walking the query it made for Russia, after closing it while a town was being added
// in Australia's towns: it meets every one of Russia's towns from the first; Australia's towns,
// showing none now, do not move the query to its end.
TEST_P(GridDBSQLDetailEitherModeTest, TheProgramWalksTheQueryItMadeAgainFromItsFirstTown) {
  ShowHost();
  ClickExpandButton("RU");
  RowOf("AU")->SetExpanded(true);
  Application->ProcessMessages();
  auto* australia = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
  ASSERT_NE(australia, nullptr);
  auto* sydney = dynamic_cast<TcxGridDataRowViewInfo*>(
      static_cast<TcxGridTableViewInfo*>(australia->GetViewInfo())->RowsViewInfo()->Row(0));
  ASSERT_NE(sydney, nullptr);
  ClickAt(Centre(australia, sydney->Cell(1)->GetBounds()));
  Press(VK_INSERT);
  ASSERT_EQ(Query->GetState(), dsInsert);

  Query->Close();
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  Query->Open();
  Application->ProcessMessages();
  std::vector<AnsiString> walked;
  for (Query->First(); !Query->GetEOF() && walked.size() < 10; Query->Next())
    walked.push_back(Query->FieldByName("CITY")->GetAsString());
  EXPECT_EQ(walked, orv::test::FixtureCitiesOf("RU"));
}

// Down pressed on Russia's row of the countries after a click on Australia's expand button made
// the query for Australia goes into Russia's towns: their first town takes the focus and the query
// is made for Russia again (a buffer at a time, the towns' rows are read anew as it takes the
// focus).
TEST_P(GridDBSQLDetailEitherModeTest, DownOnACountryWhoseTownsAClickExpandingAnotherCountryLeftFocusesItsFirstTown) {
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  ClickCity(russia, 1);
  ClickExpandButton("AU");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  ASSERT_EQ(Countries->GetControlGrid()->GetFocusedView(), Countries);
  ASSERT_EQ(Countries->GetDataController()->GetFocusedRecordIndex(), RowOf("RU")->GetRecordIndex());
  Press(VK_DOWN);
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
  EXPECT_EQ(russia->GetDataController()->GetFocusedRowIndex(), 0);
  EXPECT_EQ(Query->FieldByName("CITY")->GetAsString(), "Москва"_a);
}

// Australia's code cleared by the user (Enter, Delete) as a click on Belarus's expand button
// makes the query for Belarus: a town the program then appends to the query is a Belarusian town
// in the query made for Belarus, and Belarus's towns show it; Australia's towns, with no code to
// query by, do not make the query for that empty code behind the program's back.
TEST_P(GridDBSQLDetailEitherModeTest, ACountryWhoseCodeWasClearedLeavesTheQueryToTheProgram) {
  ShowHost();
  ClickExpandButton("AU");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  ASSERT_EQ(Countries->GetControlGrid()->GetFocusedView(), Countries);
  Press(VK_RETURN);
  Press(VK_DELETE);
  ClickExpandButton("BY");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "BY");
  ASSERT_TRUE(Tables->Countries->Locate("NAME", Variant("Австралия"_a), {}));
  ASSERT_TRUE(Tables->Countries->FieldByName("CODE")->IsNull());

  Query->Append();
  Query->FieldByName("ID")->SetAsInteger(20);
  Query->FieldByName("CODE")->SetAsString("BY");
  Query->FieldByName("CITY")->SetAsString("Гродно"_a);
  Query->Post();
  Application->ProcessMessages();
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "BY");
  ASSERT_TRUE(Query->Locate("ID", Variant(Integer(20)), {}));
  EXPECT_EQ(Query->FieldByName("CODE")->GetAsString(), "BY"_a);
  std::vector<AnsiString> belarus = orv::test::FixtureCitiesOf("BY");
  belarus.push_back("Гродно"_a);
  EXPECT_EQ(ListedCities(TownList), belarus);
  if (auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf("BY")->GetActiveDetailGridView())) {
    std::vector<AnsiString> shown;
    for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
      shown.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    EXPECT_EQ(shown, belarus);
  } else {
    ADD_FAILURE() << "Belarus's towns not shown";
  }
}

// A country whose code the user cleared, expanded by a click, shows no towns: there is no code
// to make the query for. The program then making the query for Belarus with the views held back
// keeps it Belarus's, and the list over the query shows Belarus's towns.
TEST_P(GridDBSQLDetailEitherModeTest, ACountryWithoutACodeExpandedMakesNoQuery) {
  ShowHost();
  ClickExpandButton("AU");
  ClickExpandButton("AU");
  ASSERT_FALSE(RowOf("AU")->GetExpanded());
  Press(VK_RETURN);
  Press(VK_DELETE);
  Press(VK_RETURN);
  ASSERT_TRUE(Tables->Countries->Locate("NAME", Variant("Австралия"_a), {}));
  ASSERT_TRUE(Tables->Countries->FieldByName("CODE")->IsNull());
  ClickExpandButton("");
  ASSERT_TRUE(RowOf("")->GetExpanded());
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  auto* none = dynamic_cast<TcxGridDBTableView*>(RowOf("")->GetActiveDetailGridView());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetViewData()->GetRowCount(), 0);

  Query->DisableControls();
  Query->Close();
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("BY"_a));
  Query->Open();
  Query->EnableControls();
  Application->ProcessMessages();
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "BY");
  EXPECT_EQ(ListedCities(TownList), orv::test::FixtureCitiesOf("BY"));
}

INSTANTIATE_TEST_SUITE_P(ReadWholeOrABufferAtATime, GridDBSQLDetailEitherModeTest, ::testing::Bool());

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// The towns level with a navigator and a new-item row, queried for each country, read whole or
// a buffer at a time.
class GridDBSQLDetailNewTownTest : public GridDBSQLDetailEitherModeTest {
 protected:
  std::string TownsOptions() const override {
    return std::string("      NavigatorButtons.Append.Visible = True\n") +
           (NewItemRowShown ? "      NewItemRow.Visible = True\n" : "") +
           "      OptionsData.Appending = True\n      OptionsView.Navigator = True\n";
  }
  // A view with the new-item row takes new records there, not by Append.
  Boolean NewItemRowShown = true;
  void SetUp() override {
    GridDBSQLDetailEitherModeTest::SetUp();
    FSavedQuestion = TcxCustomGridTableController::DeleteConfirmationQuestion;
    TcxCustomGridTableController::DeleteConfirmationQuestion = [](const AnsiString&, const AnsiString&) {
      return Boolean(true);
    };
  }
  void TearDown() override {
    TcxCustomGridTableController::DeleteConfirmationQuestion = FSavedQuestion;
    GridDBSQLDetailEitherModeTest::TearDown();
  }
  // Russia's towns opened by a click, Murmansk clicked, then Australia opened by the program:
  // Russia's towns are kept while the query holds Australia's.
  TcxGridDBTableView* RussiasTownsLeftForAustralia() {
    ShowHost();
    ClickExpandButton("RU");
    auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
    if (!russia) return nullptr;
    auto* rows = static_cast<TcxGridTableViewInfo*>(russia->GetViewInfo())->RowsViewInfo();
    auto* murmansk = rows->Count() > 1 ? dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(1)) : nullptr;
    if (!murmansk) return nullptr;
    ClickAt(Centre(russia, murmansk->Cell(1)->GetBounds()));
    if (Query->FieldByName("CITY")->GetAsString() != "Мурманск"_a) return nullptr;
    RowOf("AU")->SetExpanded(true);
    Application->ProcessMessages();
    if (VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()) != "AU") return nullptr;
    return russia;
  }
  void ClickNavigatorButton(TcxGridDBTableView* view, Integer index) {
    TcxNavigatorViewInfo* strip = view->GetTableViewInfo()->GetNavigatorViewInfo();
    ASSERT_NE(strip, nullptr);
    TcxNavigatorButtonViewInfo* info = strip->FindButtonViewInfo(view->GetNavigatorButtons()->GetButton(index));
    ASSERT_NE(info, nullptr) << index;
    ClickAt(Centre(view, info->Bounds));
  }
  void ClickNewItemRow(TcxGridDBTableView* view) {
    auto* rows = static_cast<TcxGridTableViewInfo*>(view->GetViewInfo())->RowsViewInfo();
    ASSERT_NE(rows->NewItemRowViewInfo(), nullptr);
    ClickAt(Centre(view, rows->NewItemRowViewInfo()->GetBounds()));
  }
  // The towns of a country's towns view, row by row.
  std::vector<AnsiString> Cities(const char* code) {
    std::vector<AnsiString> result;
    if (auto* towns = dynamic_cast<TcxGridDBTableView*>(RowOf(code)->GetActiveDetailGridView()))
      for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
        result.push_back(towns->GetViewData()->GetRow(i)->GetDisplayTexts(1));
    return result;
  }
  // The query made for Russia holds Tula with Russia's code (and, asked, Australia's towns are
  // still Australia's).
  void ExpectTulaARussianTown(Boolean australiaKept = true) {
    EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
    ASSERT_EQ(Query->GetState(), dsBrowse);
    ASSERT_TRUE(Query->Locate("CITY", Variant("Тула"_a), {}));
    EXPECT_EQ(Query->FieldByName("CODE")->GetAsString(), "RU"_a);
    if (australiaKept) {
      EXPECT_EQ(Cities("AU"), orv::test::FixtureCitiesOf("AU"));
    }
  }

 private:
  Boolean (*FSavedQuestion)(const AnsiString&, const AnsiString&) = nullptr;
};

// The navigator's Insert or Append clicked in Russia's towns, left while the query holds
// Australia's, adds a Russian town, as the Insert key does.
TEST_P(GridDBSQLDetailNewTownTest, ANavigatorInsertOrAppendInACountrysTownsLeftForAnotherCountryLandsInThatCountry) {
  for (Integer button : {NBDI_INSERT, NBDI_APPEND}) {
    SCOPED_TRACE(button == NBDI_INSERT ? "Insert" : "Append");
    TearDown();
    NewItemRowShown = button == NBDI_INSERT;
    SetUp();
    TcxGridDBTableView* russia = RussiasTownsLeftForAustralia();
    ASSERT_NE(russia, nullptr);
    ClickNavigatorButton(russia, button);
    EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
    ASSERT_EQ(Query->GetState(), dsInsert);
    orv::headless::TypeUtf8("Тула");
    ClickNavigatorButton(russia, NBDI_POST);
    ExpectTulaARussianTown();
  }
}

// A town typed into the new-item row of Russia's towns, left while the query holds Australia's,
// is a Russian town posted by Enter.
TEST_P(GridDBSQLDetailNewTownTest, ATownTypedIntoTheNewItemRowOfACountrysTownsLeftForAnotherCountryLandsInThatCountry) {
  TcxGridDBTableView* russia = RussiasTownsLeftForAustralia();
  ASSERT_NE(russia, nullptr);
  ClickNewItemRow(russia);
  ASSERT_TRUE(russia->GetDataController()->GetNewItemRowFocused());
  russia->GetColumn(1)->SetFocused(true);
  orv::headless::TypeUtf8("Тула");
  Application->ProcessMessages();
  EXPECT_EQ(Query->GetState(), dsInsert);
  Press(VK_RETURN);
  Press(VK_DOWN);
  ExpectTulaARussianTown();
}

// The program appending or inserting through the data controller of Russia's towns, left while
// the query holds Australia's, adds a Russian town.
TEST_P(GridDBSQLDetailNewTownTest, ATownTheProgramAddsToACountrysTownsLeftForAnotherCountryLandsInThatCountry) {
  for (Boolean append : {false, true}) {
    SCOPED_TRACE(append ? "Append" : "Insert");
    TearDown();
    SetUp();
    TcxGridDBTableView* russia = RussiasTownsLeftForAustralia();
    ASSERT_NE(russia, nullptr);
    TcxCustomDataController* data = russia->GetDataController();
    if (append)
      data->Append();
    else
      data->Insert();
    EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "RU");
    ASSERT_EQ(Query->GetState(), dsInsert);
    data->SetEditValue(1, Variant("Тула"_a), evsValue);
    data->Post();
    ExpectTulaARussianTown();
  }
}

// Ctrl+Delete or the navigator's Delete in Russia's towns, left while the query holds
// Australia's, delete no town: none is focused there, and the query's current town is
// Australian.
TEST_P(GridDBSQLDetailNewTownTest, DeleteInACountrysTownsLeftForAnotherCountryDeletesNoTown) {
  for (Boolean navigator : {false, true}) {
    SCOPED_TRACE(navigator ? "navigator" : "Ctrl+Delete");
    TearDown();
    SetUp();
    TcxGridDBTableView* russia = RussiasTownsLeftForAustralia();
    ASSERT_NE(russia, nullptr);
    if (navigator) {
      ClickNavigatorButton(russia, NBDI_DELETE);
    } else {
      orv::headless::PressKey(VK_DELETE, false, true);
      Application->ProcessMessages();
    }
    EXPECT_EQ(Cities("AU"), orv::test::FixtureCitiesOf("AU"));
    EXPECT_EQ(Cities("RU"), orv::test::FixtureCitiesOf("RU"));
    EXPECT_EQ(Query->GetRecordCount(), Integer(orv::test::FixtureCitiesOf("AU").size()));
  }
}

// Insert pressed in Russia's towns after the program made the query for Russia again itself
// (Australia's towns had taken it) adds a Russian town, shown among Russia's towns: the query
// already holds Russia's towns and stands for them.
TEST_P(GridDBSQLDetailNewTownTest, InsertInACountrysTownsWhoseQueryTheProgramMadeAgainAddsATownToThatCountry) {
  TcxGridDBTableView* russia = RussiasTownsLeftForAustralia();
  ASSERT_NE(russia, nullptr);
  Query->Close();
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  Query->Open();
  Application->ProcessMessages();
  Press(VK_INSERT);
  ASSERT_EQ(Query->GetState(), dsInsert);
  orv::headless::TypeUtf8("Тула");
  Press(VK_DOWN);
  ExpectTulaARussianTown(false);
  std::vector<AnsiString> withTula = orv::test::FixtureCitiesOf("RU");
  withTula.push_back("Тула"_a);
  std::vector<AnsiString> shown = Cities("RU");
  std::sort(shown.begin(), shown.end());
  std::sort(withTula.begin(), withTula.end());
  EXPECT_EQ(shown, withTula);
}

// Insert pressed in Russia's towns after the program closed the query in the middle of an edit of
// an Australian town and made it for Russia adds a Russian town: Australia's towns, keeping no
// rows of the closed query, leave the query where Russia's new town is.
TEST_P(GridDBSQLDetailNewTownTest, InsertInACountrysTownsAfterTheProgramClosedTheQueryInAnEditAddsATown) {
  TcxGridDBTableView* russia = RussiasTownsLeftForAustralia();
  ASSERT_NE(russia, nullptr);
  Query->Edit();
  Query->Close();
  Query->GetParams()->ParamByName("CODE")->SetValue(Variant("RU"_a));
  Query->Open();
  Application->ProcessMessages();
  Press(VK_INSERT);
  ASSERT_EQ(Query->GetState(), dsInsert);
  orv::headless::TypeUtf8("Тула");
  Press(VK_DOWN);
  ExpectTulaARussianTown(false);
}

INSTANTIATE_TEST_SUITE_P(ReadWholeOrABufferAtATime, GridDBSQLDetailNewTownTest, ::testing::Bool());

}  // namespace grid_db_master_detail_test

namespace grid_db_master_detail_test {

// A country's code changed in its cell and a click on one of its expanded towns: the click posts
// the new code, the countries are read again (the country now has no towns) and nothing is shown
// as an error; the grid goes on taking clicks.
TEST_P(GridDBSQLDetailEitherModeTest, AClickOnATownOfACountryWhoseCodeIsBeingChangedPostsTheCodeWithNoError) {
  TEditingErrors errors;
  Application->SetOnException(TExceptionEvent(&errors, &TEditingErrors::Handle));
  orv::TScopeExit restore{[] { Application->SetOnException(TExceptionEvent()); }};
  ShowHost();
  ClickExpandButton("AU");
  auto* australia = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
  ASSERT_NE(australia, nullptr);
  auto* countryRows = static_cast<TcxGridTableViewInfo*>(Countries->GetViewInfo())->RowsViewInfo();
  auto* au = dynamic_cast<TcxGridDataRowViewInfo*>(countryRows->Row(0));
  ASSERT_TRUE(au && au->GetGridRecord() == RowOf("AU"));
  ClickAt(Centre(Countries, au->Cell(0)->GetBounds()));
  ASSERT_TRUE(Countries->GetColumn(0)->GetFocused());
  Press(VK_F2);
  orv::headless::TypeText("X1");
  Application->ProcessMessages();
  ASSERT_TRUE(Countries->GetColumn(0)->IsEditing());
  auto* rows = static_cast<TcxGridTableViewInfo*>(australia->GetViewInfo())->RowsViewInfo();
  const TPoint melbourne = Centre(australia, dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(1))->Cell(1)->GetBounds());
  ClickAt(melbourne);
  EXPECT_EQ(errors.Texts, std::vector<AnsiString>{});
  EXPECT_EQ(Tables->Countries->GetState(), dsBrowse);
  EXPECT_TRUE(Tables->Countries->Locate("CODE", Variant("X1"_a), {}));
  EXPECT_EQ(RowOf("AU"), nullptr);
  // The grid goes on: Belarus opens on a click and shows its towns.
  ClickExpandButton("BY");
  ASSERT_NE(RowOf("BY")->GetActiveDetailGridView(), nullptr);
  EXPECT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "BY");
  EXPECT_EQ(errors.Texts, std::vector<AnsiString>{});
}

}  // namespace grid_db_master_detail_test

namespace grid_db_master_detail_test {

// The key-linked countries and towns grid on a shown form, used with the mouse and the keyboard.
class GridDBMasterDetailClickTest : public GridDBMasterDetailTest {
 protected:
  void SetUp() override {
    GridDBMasterDetailTest::SetUp();
    Application->SetOnException(TExceptionEvent(&Errors, &TEditingErrors::Handle));
    Host->SetBounds(0, 0, 640, 640);
    Host->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    Application->SetOnException(TExceptionEvent());
    GridDBMasterDetailTest::TearDown();
  }
  TcxGridMasterDataRow* RowOf(const char* code) {
    TcxCustomDataController* controller = Countries->GetDataController();
    for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
      auto* row = dynamic_cast<TcxGridMasterDataRow*>(Countries->GetViewData()->GetRow(i));
      if (row && VarToStr(controller->GetValue(row->GetRecordIndex(), 0)) == code) return row;
    }
    return nullptr;
  }
  TcxGridMasterDataRowViewInfo* MasterRowInfo(const char* code) {
    TcxGridMasterDataRow* row = RowOf(code);
    auto* rows = static_cast<TcxGridTableViewInfo*>(Countries->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; row && i < rows->Count(); ++i)
      if (auto* info = dynamic_cast<TcxGridMasterDataRowViewInfo*>(rows->Row(i)))
        if (info->GetGridRecord() == row) return info;
    return nullptr;
  }
  static void ClickAt(const TPoint& p) {
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Application->ProcessMessages();
  }
  static void Press(int key) {
    orv::headless::PressKey(key);
    Application->ProcessMessages();
  }
  static TPoint Centre(TcxGridDBTableView* view, const TRect& b) {
    return view->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  }
  // Where a town's city shows in a country's towns.
  TPoint TownCityPoint(TcxGridDBTableView* towns, Integer row) {
    auto* rows = static_cast<TcxGridTableViewInfo*>(towns->GetViewInfo())->RowsViewInfo();
    auto* info = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(row));
    return info ? Centre(towns, info->Cell(1)->GetBounds()) : TPoint{-1, -1};
  }

  TEditingErrors Errors;
};


// Letters typed into a town's ID and a click on another town of the same country: the town
// cannot be posted, and the user is told why once for the one click.
TEST_F(GridDBMasterDetailClickTest, AClickOnAnotherTownAfterAnIDGivenLettersShowsTheErrorOnce) {
  ClickAt(Centre(Countries, MasterRowInfo("RU")->ExpandButtonBounds()));
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  auto* rows = static_cast<TcxGridTableViewInfo*>(russia->GetViewInfo())->RowsViewInfo();
  ClickAt(Centre(russia, dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(1))->Cell(0)->GetBounds()));
  ASSERT_TRUE(russia->GetColumn(0)->GetFocused());
  Press(VK_F2);
  orv::headless::TypeText("T1");
  Application->ProcessMessages();
  ASSERT_TRUE(russia->GetColumn(0)->IsEditing());
  const TPoint omsk = TownCityPoint(russia, 2);
  ClickAt(omsk);
  EXPECT_EQ(Errors.Texts, std::vector<AnsiString>{"'T1' is not a valid floating point value for field 'ID'"});
}

}  // namespace grid_db_master_detail_test

namespace grid_db_master_detail_test {

// The same in a country's towns read by a query made for the country.
TEST_P(GridDBSQLDetailEitherModeTest, AClickOnAnotherTownAfterAnIDGivenLettersShowsTheErrorOnce) {
  TEditingErrors errors;
  Application->SetOnException(TExceptionEvent(&errors, &TEditingErrors::Handle));
  orv::TScopeExit restore{[] { Application->SetOnException(TExceptionEvent()); }};
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  ClickCity(russia, 1);
  ASSERT_TRUE(russia->GetColumn(0)->GetFocused());
  Press(VK_F2);
  orv::headless::TypeText("T1");
  Application->ProcessMessages();
  ASSERT_TRUE(russia->GetColumn(0)->IsEditing());
  auto* rows = static_cast<TcxGridTableViewInfo*>(russia->GetViewInfo())->RowsViewInfo();
  ClickAt(Centre(russia, dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(2))->Cell(1)->GetBounds()));
  EXPECT_EQ(errors.Texts, std::vector<AnsiString>{"'T1' is not a valid integer value for field 'ID'"});
  // The editor keeps the focus on the town being edited.
  EXPECT_TRUE(russia->GetColumn(0)->IsEditing());
  EXPECT_EQ(Query->GetState(), dsEdit);
  EXPECT_EQ(russia->GetDataController()->GetFocusedRowIndex(), 1);
}

// The program stands the town table on each country's towns itself (the towns level's
// OnDetailFirst): a country expanded asks it with the link's names and the country's code, and
// shows the towns from where the handler left the table, not from where a locate would have.
TEST_F(GridDBMasterDetailTest, TheProgramsDetailFirstHandlerPositionsTheTownsOfAnExpandedCountry) {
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
  auto* towns = dynamic_cast<TcxDBDataController*>(Towns->GetDataController());
  ASSERT_NE(towns, nullptr);
  towns->GetDataModeController()->SetOnDetailFirst(
      TcxDBDataModeControllerDetailFirstEvent(&handler, &Handler::First));
  Integer belarus = -1;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
    if (CodeOfRow(i) == "BY") belarus = i;
  ASSERT_NE(belarus, -1);
  MasterRow(belarus)->SetExpanded(true);
  ASSERT_TRUE(MasterRow(belarus)->GetExpanded());
  EXPECT_EQ(RowCities(MasterRow(belarus)->GetActiveDetailGridView()),
            (std::vector<AnsiString>{"Гомель"_a, "Брест"_a}));
  const std::pair<AnsiString, AnsiString> asked{"CODE", "BY"};
  EXPECT_NE(std::find(handler.Calls.begin(), handler.Calls.end(), asked), handler.Calls.end());
  for (const auto& call : handler.Calls) EXPECT_EQ(call.first, "CODE");
}

}  // namespace grid_db_master_detail_test


namespace grid_db_master_detail_test {

// The program refuses to leave the focused country (the country table's BeforeScroll raises) as
// it moves the town cursor to a Russian town: the refusal reaches the program, and the countries
// view goes on following its table: a country the program appends shows, and the next town
// cursor move opens that town's country with the town focused.
TEST_F(GridDBMasterDetailTest, ACountryMoveTheProgramRefusesLeavesTheCountriesFollowingTheirTable) {
  struct Veto {
    Boolean Armed = false;
    void Before(TDataSet*) {
      if (Armed) throw Exception("busy");
    }
  } veto;
  Tables->Countries->SetBeforeScroll(TDataSetNotifyEvent(&veto, &Veto::Before));
  veto.Armed = true;
  EXPECT_THROW(Tables->Towns->Locate("ID", Variant(Integer(9)), {}), Exception);
  veto.Armed = false;
  const Integer rows = Countries->GetViewData()->GetRowCount();
  Tables->Countries->Append();
  Tables->Countries->FieldByName("CODE")->SetAsString("ZZ");
  Tables->Countries->FieldByName("NAME")->SetAsString("Атлантида"_a);
  Tables->Countries->Post();
  ASSERT_EQ(Countries->GetViewData()->GetRowCount(), rows + 1);
  EXPECT_EQ(CodeOfRow(rows), "ZZ"_a);

  ASSERT_TRUE(Tables->Towns->Locate("ID", Variant(Integer(12)), {}));
  const Integer focused = Countries->GetDataController()->GetFocusedRowIndex();
  ASSERT_GE(focused, 0);
  EXPECT_EQ(CodeOfRow(focused), "UA"_a);
  ASSERT_TRUE(MasterRow(focused)->GetExpanded());
  TcxCustomDataController* towns = MasterRow(focused)->GetActiveDetailGridView()->GetDataController();
  ASSERT_GE(towns->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(towns->GetDisplayText(towns->GetFocusedRecordIndex(), 1), "Львов"_a);
}

}  // namespace grid_db_master_detail_test

namespace grid_db_master_detail_test {

// Countries with two town levels over the one town table, both linked by the country code.
class GridDBTwoTownLevelsTest : public GridDBMasterDetailClickTest {
 protected:
  const char* FormText() const override {
    static std::string text = [] {
      std::string t = kCountryTownGridText;
      t.insert(t.find("    object lvCountries: TcxGridLevel\n"),
               "    object tvMoreTowns: TcxGridDBTableView\n"
               "      DataController.DataSource = dsTowns\n"
               "      DataController.DetailKeyFieldNames = 'CODE'\n"
               "      DataController.KeyFieldNames = 'ID'\n"
               "      DataController.MasterKeyFieldNames = 'CODE'\n"
               "      object tvMoreTownsID: TcxGridDBColumn\n        DataBinding.FieldName = 'ID'\n      end\n"
               "      object tvMoreTownsCITY: TcxGridDBColumn\n        DataBinding.FieldName = 'CITY'\n      end\n"
               "    end\n");
      const std::string towns = "        GridView = tvTowns\n      end\n";
      t.insert(t.find(towns) + towns.size(),
               "      object lvMoreTowns: TcxGridLevel\n        Caption = 'Ещё'\n        GridView = tvMoreTowns\n"
               "      end\n");
      return t;
    }();
    return text.c_str();
  }
  void ClickSecondTab(const char* code) {
    auto* info = dynamic_cast<TcxGridMasterDataRowViewInfo*>(RowOf(code)->GetViewInfo());
    TcxGridDetailsSiteViewInfo* site = info ? info->DetailsSiteViewInfo() : nullptr;
    ASSERT_TRUE(site && site->HasTabs()) << code;
    TcxGridLevelTabControl* tabs = site->GetTabsViewInfo()->GetTabControl();
    TPoint p{-1, -1};
    for (Integer x = 0; x < tabs->GetWidth() && p.X < 0; ++x)
      if (tabs->GetTabVisibleIndexAt(x, tabs->GetHeight() / 2) == 1) p = tabs->ClientToScreen(TPoint{x + 5, tabs->GetHeight() / 2});
    ASSERT_GE(p.X, 0);
    ClickAt(p);
  }
  // The tab a country's open row shows (0: the first town level) and the city its towns focus.
  std::pair<Integer, AnsiString> ShownTab(const char* code) {
    TcxGridMasterDataRow* row = RowOf(code);
    if (!row || !row->GetExpanded()) return {-1, AnsiString()};
    TcxCustomGridView* view = row->GetActiveDetailGridView();
    TcxCustomDataController* towns = view ? view->GetDataController() : nullptr;
    const Integer focused = towns ? towns->GetFocusedRecordIndex() : -1;
    return {row->GetActiveDetailIndex(), focused >= 0 ? towns->GetDisplayText(focused, 1) : AnsiString()};
  }
};

// The program moves the town cursor: a country shown on its second tab stays there with the town
// focused (that tab's towns stand on the country too), and a closed country opens on the tab a
// country opens on, not on the tab of the other town level that looked for the town as well.
TEST_F(GridDBTwoTownLevelsTest, TheTownCursorMovedByTheProgramLeavesEachCountryOnItsTab) {
  ClickAt(Centre(Countries, MasterRowInfo("RU")->ExpandButtonBounds()));
  ClickSecondTab("RU");
  ASSERT_EQ(ShownTab("RU").first, 1);
  ASSERT_TRUE(Tables->Towns->Locate("ID", Variant(Integer(9)), {}));
  EXPECT_EQ(ShownTab("RU"), std::make_pair(Integer(1), AnsiString("Омск"_a)));
  ASSERT_FALSE(RowOf("BY")->GetExpanded());
  ASSERT_TRUE(Tables->Towns->Locate("ID", Variant(Integer(5)), {}));
  EXPECT_EQ(ShownTab("BY"), std::make_pair(Integer(0), AnsiString("Гомель"_a)));
  EXPECT_EQ(ShownTab("RU").first, 1);
  ASSERT_TRUE(Tables->Towns->Locate("ID", Variant(Integer(10)), {}));
  EXPECT_EQ(ShownTab("RU"), std::make_pair(Integer(1), AnsiString("Тверь"_a)));
  EXPECT_EQ(ShownTab("BY").first, 0);
}

}  // namespace grid_db_master_detail_test

namespace grid_db_master_detail_test {

// Russia's fourth town clicked, then Australia's row expanded by a click: the query made for
// Australia shows Australia's towns from the first, the first focused, not a town at the place
// the cursor had in Russia's query.
TEST_P(GridDBSQLDetailEitherModeTest, ACountryOpenedAfterAnotherCountrysFourthTownWasClickedFocusesItsFirstTown) {
  ShowHost();
  ClickExpandButton("RU");
  auto* russia = dynamic_cast<TcxGridDBTableView*>(RowOf("RU")->GetActiveDetailGridView());
  ASSERT_NE(russia, nullptr);
  ClickCity(russia, 3);
  ASSERT_EQ(Query->FieldByName("CITY")->GetAsString(), "Тверь"_a);
  ClickExpandButton("AU");
  ASSERT_EQ(VarToStr(Query->GetParams()->ParamByName("CODE")->GetValue()), "AU");
  auto* australia = dynamic_cast<TcxGridDBTableView*>(RowOf("AU")->GetActiveDetailGridView());
  ASSERT_NE(australia, nullptr);
  EXPECT_EQ(Query->FieldByName("CITY")->GetAsString(), "Сидней"_a);
  TcxCustomDataController* towns = australia->GetDataController();
  EXPECT_EQ(towns->GetFocusedRowIndex(), 0);
  ASSERT_GE(towns->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(towns->GetDisplayText(towns->GetFocusedRecordIndex(), 1), "Сидней"_a);
  EXPECT_EQ(australia->GetViewData()->GetRowCount(), Integer(orv::test::FixtureCitiesOf("AU").size()));
}

}  // namespace grid_db_master_detail_test
namespace grid_db_master_detail_test {

// The towns level groups its towns by their code and shows a footer, with the detail tabs on top.
class GridDBGroupedTownsWithFooterTest : public GridDBMasterDetailTest {
 protected:
  const char* FormText() const override {
    static const std::string text = [] {
      std::string t = kCountryTownGridText;
      const std::string key = "      DataController.DetailKeyFieldNames = 'CODE'\n";
      t.insert(t.find(key), "      OptionsView.Footer = True\n");
      const std::string id = "      object tvTownsID: TcxGridDBColumn\n";
      t.insert(t.find(id),
               "      object tvTownsCODE: TcxGridDBColumn\n"
               "        DataBinding.FieldName = 'CODE'\n"
               "        GroupIndex = 0\n"
               "      end\n");
      return t;
    }();
    return text.c_str();
  }
};

// The program expands Ukraine and walks the towns table to its end (each town's country opens).
// The grid is then made one pixel too low for Russia's open towns to fit above Ukraine's, so the
// countries' last page starts at Ukraine. The program walks to Tver and deletes it: the town
// cursor moves on to Kyiv, whose country the grid focuses, and Russia, one town shorter, now fits.
// The countries keep their last page full: Russia shows above Ukraine's open towns, and the
// countries are not left past their largest top record with blank space below.
TEST_F(GridDBGroupedTownsWithFooterTest, ATownDeletedAfterAWalkOverTheTownsLeavesTheLastPageOfCountriesFull) {
  Host->SetBounds(0, 0, 540, 480);
  Host->Show();
  Application->ProcessMessages();
  Integer ukraine = -1;
  for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i)
    if (CodeOfRow(i) == "UA") ukraine = i;
  ASSERT_EQ(ukraine, Countries->GetViewData()->GetRowCount() - 1);
  const Integer russia = ukraine - 1;
  ASSERT_EQ(CodeOfRow(russia), "RU"_a);
  MasterRow(ukraine)->SetExpanded(true);
  Application->ProcessMessages();
  TDsDbfTable* towns = Tables->Towns;
  for (towns->First(); !towns->GetEOF(); towns->Next()) {
  }
  Application->ProcessMessages();
  ASSERT_TRUE(MasterRow(russia)->GetExpanded());

  // The least grid height whose last page holds Russia with all its towns above Ukraine, found by
  // halving: the largest top record only falls as the grid grows.
  TcxCustomGridTableController* controller = Countries->GetTableController();
  auto maxTopAt = [&](Integer height) {
    Grid->SetHeight(height);
    Application->ProcessMessages();
    return controller->GetMaxTopRecordIndex();
  };
  Integer low = 1, high = Grid->GetHeight();
  while (maxTopAt(high) > russia) {
    ASSERT_LT(high, 1 << 16);
    low = high + 1;
    high *= 2;
  }
  while (low < high) {
    const Integer middle = low + (high - low) / 2;
    if (maxTopAt(middle) > russia)
      low = middle + 1;
    else
      high = middle;
  }
  ASSERT_EQ(maxTopAt(high), russia);
  // One pixel lower, Russia's towns no longer fit and the last page starts at Ukraine; Russia
  // with one town fewer would fit.
  ASSERT_EQ(maxTopAt(high - 1), ukraine);

  for (towns->First(); towns->FieldByName("ID")->GetAsInteger() != 10; towns->Next()) ASSERT_FALSE(towns->GetEOF());
  ASSERT_EQ(towns->FieldByName("CITY")->GetAsString(), "Тверь"_a);
  towns->Delete();
  Application->ProcessMessages();

  ASSERT_EQ(towns->FieldByName("CITY")->GetAsString(), "Киев"_a);
  ASSERT_EQ(CodeOfRow(Countries->GetDataController()->GetFocusedRowIndex()), "UA"_a);
  EXPECT_EQ(controller->GetMaxTopRecordIndex(), russia);
  EXPECT_EQ(controller->GetTopRecordIndex(), russia);
}

}  // namespace grid_db_master_detail_test
