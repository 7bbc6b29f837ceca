// A countries grid whose towns level reads a shared towns dataset, watched call by call: the
// dataset records what the towns level asks of it (moves to its first record, locates, closes and
// opens with the parameter it holds, whether its controls were disabled at each), and the towns'
// controllers record the hooks they run. The traces are compared with the order in which a
// detail positions, re-queries and checks its dataset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/data/cxDBData.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridMasterDataRowViewInfo.h"
#include "components/grid/cxGridTableView.h"
#include "memdata/RxMemDS.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Params.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"

namespace grid_db_detail_trace_test {

using orv::test::Owned;

std::vector<std::string> gTrace;
bool gTracing = false;

void Note(const std::string& line) {
  if (gTracing) gTrace.push_back(line);
}

std::string Text(const Variant& v) {
  if (VarIsArray(v)) {
    std::string s = "[";
    for (Integer i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i) {
      if (i > VarArrayLowBound(v, 1)) s += ",";
      s += Text(v.GetElement(i));
    }
    return s + "]";
  }
  if (VarIsNull(v)) return "Null";
  if (VarIsEmpty(v)) return "Empty";
  return VarToStr(v).c_str();
}

struct TTownRow {
  Integer Id;
  const char* Code;
  const char* Country;
  const char* City;
};

const TTownRow kTowns[] = {
    {1, "AU", "Australia", "Sydney"}, {2, "AU", "Australia", "Melbourne"}, {3, "BR", "Brazil", "Sao Paulo"},
    {4, "RU", "Russia", "Moscow"},    {5, "RU", "Russia", "Omsk"},         {6, "RU", "Russia", "Tver"},
    {7, "UA", "Ukraine", "Kiev"},
};

// The towns: with a parameter, a query of one country code (CODE); without, the whole table.
class TTraceTowns : public TRxMemoryData {
  ORV_CLASS(TTraceTowns, TRxMemoryData)
 public:
  explicit TTraceTowns(TComponent* owner) : TRxMemoryData(owner) {
    GetFieldDefs().Add("ID", ftInteger);
    GetFieldDefs().Add("CODE", ftString, 2);
    GetFieldDefs().Add("COUNTRY", ftString, 20);
    GetFieldDefs().Add("CITY", ftString, 20);
  }
  bool Locate(const AnsiString& keyFields, const Variant& keyValues, TLocateOptions options) override {
    Note("Locate(" + std::string(keyFields.c_str()) + "=" + Text(keyValues) + Dc() + ")");
    if (FailLocate) throw EDatabaseError("locate failed");
    return inherited::Locate(keyFields, keyValues, options);
  }
  virtual AnsiString Param() const { return ""; }
  bool FailOpen = false;
  bool FailLocate = false;

 protected:
  std::string Dc() const { return ControlsDisabled() ? " dc" : ""; }
  void InternalFirst() override {
    if (!FFilling) Note("First" + Dc());
    inherited::InternalFirst();
  }
  void DoBeforeClose() override {
    Note("Close(" + std::string(Param().c_str()) + Dc() + ")");
    inherited::DoBeforeClose();
  }
  void DoBeforeOpen() override {
    Note("Open(" + std::string(Param().c_str()) + Dc() + ")");
    if (FailOpen) throw EDatabaseError("open failed");
    inherited::DoBeforeOpen();
  }
  virtual bool Holds(const TTownRow&) const { return true; }
  void DoAfterOpen() override {
    FFilling = true;
    for (const TTownRow& t : kTowns) {
      if (!Holds(t)) continue;
      Append();
      FieldByName("ID")->SetAsInteger(t.Id);
      FieldByName("CODE")->SetAsString(AnsiString(t.Code));
      FieldByName("COUNTRY")->SetAsString(AnsiString(t.Country));
      FieldByName("CITY")->SetAsString(AnsiString(t.City));
      Post();
    }
    First();
    FFilling = false;
    inherited::DoAfterOpen();
  }
  bool FFilling = false;
};

class TTraceTownQuery : public TTraceTowns {
  ORV_CLASS(TTraceTownQuery, TTraceTowns)
 public:
  explicit TTraceTownQuery(TComponent* owner) : TTraceTowns(owner), FParams(new TParams(this)) {
    FParams->CreateParam(ftString, "CODE", ptInput);
  }
  void BeforeDestruction() override {
    FParams.reset();
    inherited::BeforeDestruction();
  }
  TParams* GetParams() const { return FParams.get(); }
  AnsiString Param() const override { return VarToStr(FParams->ParamByName("CODE")->GetValue()); }

 protected:
  bool Holds(const TTownRow& t) const override { return Param() == t.Code; }

 private:
  std::unique_ptr<TParams, orv::FreeDeleter> FParams;
};

// The countries, noting the locates a detail makes on them.
class TTraceCountries : public TRxMemoryData {
  ORV_CLASS(TTraceCountries, TRxMemoryData)
 public:
  explicit TTraceCountries(TComponent* owner) : TRxMemoryData(owner) {}
  bool Locate(const AnsiString& keyFields, const Variant& keyValues, TLocateOptions options) override {
    Note("Countries.Locate(" + std::string(keyFields.c_str()) + "=" + Text(keyValues) + ")");
    return inherited::Locate(keyFields, keyValues, options);
  }
};

// The controller of a view that notes the hooks the detail side runs.
class TTraceController : public TcxGridDBDataController {
  ORV_CLASS(TTraceController, TcxGridDBDataController)
 public:
  explicit TTraceController(TComponent* owner) : TcxGridDBDataController(owner) {}
  std::string Name() {
    switch (GetDetailMode()) {
      case 2: return Text(GetMasterDetailKeyValues());
      case 1: return "tpl";
      default: return "m";
    }
  }
  void DataSetCurrentChanged(Boolean current) override {
    Note("Current[" + Name() + "]=" + (current ? "1" : "0"));
    inherited::DataSetCurrentChanged(current);
  }
  void CheckBrowseMode() override {
    Note("CheckBrowseMode[" + Name() + "]");
    inherited::CheckBrowseMode();
  }
  void LayoutChanged(Integer kinds) override {
    Note("LayoutChanged[" + Name() + "](" + std::to_string(kinds) + (IsUpdateLocked() ? " locked" : "") + ")");
    inherited::LayoutChanged(kinds);
  }
};

class TTraceView : public TcxGridDBTableView {
  ORV_CLASS(TTraceView, TcxGridDBTableView)
 public:
  explicit TTraceView(TComponent* owner) : TcxGridDBTableView(owner) {}
  TcxCustomDataControllerClass GetDataControllerClass() override { return TTraceController::StaticClass(); }
};

class TTraceHost : public TForm {
  ORV_CLASS(TTraceHost, TForm)
 public:
  explicit TTraceHost(TComponent* owner) : TForm(owner) {}
};

ORV_PUBLISH(TTraceView) {}
ORV_PUBLISH(TTraceTownQuery) { p.Property("Params", &TTraceTownQuery::GetParams); }

const char* const kFormText =
    "object Host: TTraceHost\n"
    "  object grdCountries: TcxGrid\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 500\n"
    "    Height = 600\n"
    "    object tvCountries: TTraceView\n"
    "      DataController.DataSource = dsCountries\n"
    "      DataController.KeyFieldNames = 'CODE'\n"
    "      object tvCountriesCODE: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'CODE'\n"
    "      end\n"
    "      object tvCountriesNAME: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'NAME'\n"
    "      end\n"
    "    end\n"
    "    object tvTowns: TTraceView\n"
    "      DataController.DataSource = dsTowns\n"
    "%DETAIL%"
    "      DataController.KeyFieldNames = 'ID'\n"
    "      object tvTownsID: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'ID'\n"
    "      end\n"
    "      object tvTownsCITY: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'CITY'\n"
    "      end\n"
    "    end\n"
    "    object lvCountries: TcxGridLevel\n"
    "      GridView = tvCountries\n"
    "      object lvTowns: TcxGridLevel\n"
    "        GridView = tvTowns\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

class GridDBDetailTraceTest : public ::testing::Test {
 protected:
  // Lines of the towns view in the form description: its key names and data mode.
  virtual std::string DetailLines() const {
    return "      DataController.DetailKeyFieldNames = 'CODE'\n"
           "      DataController.MasterKeyFieldNames = 'CODE'\n";
  }
  virtual bool Queried() const { return false; }
  virtual bool WithParams() const { return Queried(); }
  void SetUp() override {
    orv::headless::Reset();
    gTrace.clear();
    gTracing = false;
    Host.reset(new TTraceHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    CountrySet = new TTraceCountries(Host.get());
    CountrySet->GetFieldDefs().Add("CODE", ftString, 2);
    CountrySet->GetFieldDefs().Add("NAME", ftString, 20);
    CountrySet->Open();
    for (const char* const* c : {kAU, kBR, kGH, kRU}) {
      CountrySet->Append();
      CountrySet->FieldByName("CODE")->SetAsString(AnsiString(c[0]));
      CountrySet->FieldByName("NAME")->SetAsString(AnsiString(c[1]));
      CountrySet->Post();
    }
    CountrySet->First();
    if (WithParams()) {
      Query = new TTraceTownQuery(Host.get());
      Query->GetParams()->ParamByName("CODE")->SetValue(Variant(AnsiString("UA")));
      TownSet = Query;
    } else {
      TownSet = new TTraceTowns(Host.get());
    }
    TownSet->Open();
    auto* countries = new TDataSource(Host.get());
    countries->SetName("dsCountries");
    countries->SetDataSet(CountrySet);
    auto* towns = new TDataSource(Host.get());
    towns->SetName("dsTowns");
    towns->SetDataSet(TownSet);
    std::string text = kFormText;
    text.replace(text.find("%DETAIL%"), 8, DetailLines());
    orv::ReadComponentFromText(Host.get(), text.c_str());
    Countries = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvCountries"));
    Towns = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvTowns"));
    ASSERT_TRUE(Countries && Towns);
    Host->SetBounds(0, 0, 540, 640);
    Host->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    gTracing = false;
    Host.reset();
    orv::headless::Reset();
  }
  static inline const char* kAU[] = {"AU", "Australia"};
  static inline const char* kBR[] = {"BR", "Brazil"};
  static inline const char* kGH[] = {"GH", "Ghana"};
  static inline const char* kRU[] = {"RU", "Russia"};

  TcxGridMasterDataRow* RowOf(const char* code) {
    TcxCustomDataController* controller = Countries->GetDataController();
    for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
      auto* row = dynamic_cast<TcxGridMasterDataRow*>(Countries->GetViewData()->GetRow(i));
      if (row && VarToStr(controller->GetValue(row->GetRecordIndex(), 0)) == code) return row;
    }
    return nullptr;
  }
  TcxGridDBTableView* DetailOf(const char* code) {
    TcxGridMasterDataRow* row = RowOf(code);
    return row && row->GetExpanded() ? dynamic_cast<TcxGridDBTableView*>(row->GetActiveDetailGridView()) : nullptr;
  }
  static void ClickAt(const TPoint& p) {
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Application->ProcessMessages();
  }
  static TPoint Centre(TcxGridDBTableView* view, const TRect& b) {
    return view->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  }
  void ClickCity(TcxGridDBTableView* view, Integer row) {
    if (!view) {
      ADD_FAILURE() << "no detail view";
      return;
    }
    auto* rows = static_cast<TcxGridTableViewInfo*>(view->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; i < rows->Count(); ++i)
      if (auto* info = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(i)))
        if (info->GetGridRecord()->GetIndex() == row) return ClickAt(Centre(view, info->Cell(1)->GetBounds()));
    ADD_FAILURE() << "row " << row << " not shown";
  }
  void ClickExpandButton(const char* code) {
    TcxGridMasterDataRow* row = RowOf(code);
    ASSERT_NE(row, nullptr) << code;
    auto* rows = static_cast<TcxGridTableViewInfo*>(Countries->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; i < rows->Count(); ++i)
      if (auto* info = dynamic_cast<TcxGridMasterDataRowViewInfo*>(rows->Row(i)))
        if (info->GetGridRecord() == row) return ClickAt(Centre(Countries, info->ExpandButtonBounds()));
    ADD_FAILURE() << code << " not shown";
  }
  // The trace of what a step did, starting the record afresh.
  template <class F>
  std::vector<std::string> Traced(F step) {
    gTrace.clear();
    gTracing = true;
    step();
    gTracing = false;
    return gTrace;
  }

  Owned<TTraceHost> Host;
  TRxMemoryData* CountrySet = nullptr;
  TTraceTowns* TownSet = nullptr;
  TTraceTownQuery* Query = nullptr;
  TcxGridDBTableView* Countries = nullptr;
  TcxGridDBTableView* Towns = nullptr;
};

class GridDBSQLDetailTraceTest : public GridDBDetailTraceTest {
 protected:
  std::string DetailLines() const override {
    return "      DataController.DataModeController.DetailInSQLMode = True\n" + GridDBDetailTraceTest::DetailLines();
  }
  bool Queried() const override { return true; }
};

// What the towns dataset was asked and which detail took it: the moves to the first record and
// the browse-mode checks left out, as they come with every load.
std::vector<std::string> DataSetCalls(const std::vector<std::string>& trace) {
  std::vector<std::string> calls;
  for (const std::string& line : trace)
    if (line.rfind("Close", 0) == 0 || line.rfind("Open", 0) == 0 || line.rfind("Locate", 0) == 0 ||
        line.rfind("Countries", 0) == 0 || line.rfind("Current", 0) == 0 || line.rfind("OnDetail", 0) == 0 || line.rfind("raised", 0) == 0)
      calls.push_back(line);
  return calls;
}

using TCalls = std::vector<std::string>;

// A town row clicked in one country's towns while the query holds another's: the query is made
// again for the clicked country with the views' controls disabled (closed, given the code, opened),
// that country's towns take the dataset from the other's, whose focused town goes, and only then
// the dataset moves to the clicked town.
TEST_F(GridDBSQLDetailTraceTest, AClickOnTheTownsOfAnotherCountryRequeriesWithControlsDisabledBeforeMoving) {
  EXPECT_EQ(DataSetCalls(Traced([&] { ClickExpandButton("RU"); })),
            (TCalls{"Close(UA dc)", "Open(RU dc)", "Current[RU]=1"}));
  EXPECT_EQ(DataSetCalls(Traced([&] { ClickExpandButton("AU"); })),
            (TCalls{"Close(RU dc)", "Open(AU dc)", "Current[RU]=0", "Current[AU]=1"}));
  ASSERT_TRUE(DetailOf("RU") && DetailOf("AU"));
  EXPECT_EQ(DetailOf("RU")->GetDataController()->GetFocusedRecordIndex(), -1);
  EXPECT_EQ(DataSetCalls(Traced([&] { ClickCity(DetailOf("RU"), 1); })),
            (TCalls{"Close(AU dc)", "Open(RU dc)", "Current[AU]=0", "Current[RU]=1", "Countries.Locate(CODE=RU)",
                    "Locate(ID=5)"}));
  EXPECT_EQ(DetailOf("RU")->GetDataController()->GetFocusedRecordIndex(), 1);
  EXPECT_EQ(DetailOf("AU")->GetDataController()->GetFocusedRecordIndex(), -1);
  EXPECT_FALSE(Query->ControlsDisabled());
  // The query holds the clicked country's towns: another of its towns is only moved to.
  EXPECT_EQ(DataSetCalls(Traced([&] { ClickCity(DetailOf("RU"), 0); })), (TCalls{"Locate(ID=4)"}));
}

// The program's own answers replace the query's parameter: asked with the master's code, and the
// positioning left to it.
TEST_F(GridDBSQLDetailTraceTest, TheProgramsDetailEventsPositionTheTownsInsteadOfTheParameter) {
  struct THandlers {
    Boolean IsCurrent(TcxDBDataModeController*, TDataSet*, const AnsiString& names, const Variant& values) {
      Note("OnDetailIsCurrentQuery(" + std::string(names.c_str()) + "=" + Text(values) + ")");
      return false;
    }
    void First(TcxDBDataModeController*, TDataSet* dataSet, const AnsiString& names, const Variant& values,
               Boolean& reopened) {
      Note("OnDetailFirst(" + std::string(names.c_str()) + "=" + Text(values) + (reopened ? " reopened" : "") + ")");
      dataSet->Locate("ID", Variant(Integer(VarToStr(values) == "RU" ? 4 : 1)), {});
    }
  } handlers;
  TcxDBDataModeController* mode = Towns->GetDataController()->GetDataModeController();
  mode->SetOnDetailIsCurrentQuery(TcxDBDataModeControllerDetailIsCurrentQueryEvent(&handlers, &THandlers::IsCurrent));
  mode->SetOnDetailFirst(TcxDBDataModeControllerDetailFirstEvent(&handlers, &THandlers::First));
  EXPECT_EQ(DataSetCalls(Traced([&] { ClickExpandButton("RU"); })),
            (TCalls{"OnDetailFirst(CODE=RU)", "Locate(ID=4 dc)", "Current[RU]=1"}));
  EXPECT_EQ(Query->Param(), "UA");
}

// The re-query failing to open: the error reaches the user, the controls are enabled again, the
// towns are no longer frozen, and a click on another country's towns queries the towns again.
TEST_F(GridDBSQLDetailTraceTest, AQueryFailingToOpenOnAClickIsReleasedAndQueriedAgainOnTheNextClick) {
  ClickExpandButton("RU");
  ClickExpandButton("AU");
  ASSERT_TRUE(DetailOf("RU") && DetailOf("AU"));
  Query->FailOpen = true;
  const TCalls failed = DataSetCalls(Traced([&] {
    try {
      ClickCity(DetailOf("RU"), 1);
    } catch (Exception& e) {
      Note(std::string("raised: ") + e.GetMessage().c_str());
    }
  }));
  ASSERT_GE(failed.size(), 2u);
  EXPECT_EQ(TCalls(failed.begin(), failed.begin() + 2), (TCalls{"Close(AU dc)", "Open(RU dc)"}));
  EXPECT_FALSE(Query->ControlsDisabled());
  EXPECT_FALSE(DetailOf("RU")->GetDataController()->IsProviderFrozen());
  Query->FailOpen = false;
  // The program opens the query again, as the failed re-query left it (for the clicked country).
  Query->Open();
  Application->ProcessMessages();
  ASSERT_TRUE(DetailOf("RU") && DetailOf("AU"));
  ASSERT_EQ(DetailOf("AU")->GetDataController()->GetRecordCount(), 2);
  const TCalls again = DataSetCalls(Traced([&] { ClickCity(DetailOf("AU"), 1); }));
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(TCalls(again.begin(), again.begin() + 2), (TCalls{"Close(RU dc)", "Open(AU dc)"}));
  EXPECT_EQ(again.back(), "Locate(ID=2)");
  EXPECT_EQ(DetailOf("AU")->GetDataController()->GetFocusedRecordIndex(), 1);
}

// Whether a country has towns is asked of the towns with their controls disabled, by a locate on
// the country's code, and nothing is asked of closed towns; a locate that fails leaves the towns
// released.
TEST_F(GridDBDetailTraceTest, HasChildrenLocatesTheCodeWithControlsDisabledAndIsReleasedWhenTheLocateFails) {
  auto hasTowns = [&](const char* code) {
    Countries->GetDataController()->ResetDetailHasChildren();
    return RowOf(code)->HasDetailData();
  };
  Boolean has = false;
  EXPECT_EQ(DataSetCalls(Traced([&] { has = hasTowns("GH"); })), (TCalls{"Locate(CODE=GH dc)"}));
  EXPECT_FALSE(has);
  EXPECT_EQ(DataSetCalls(Traced([&] { has = hasTowns("BR"); })), (TCalls{"Locate(CODE=BR dc)"}));
  EXPECT_TRUE(has);
  TownSet->FailLocate = true;
  EXPECT_THROW(hasTowns("BR"), EDatabaseError);
  EXPECT_FALSE(TownSet->ControlsDisabled());
  EXPECT_FALSE(Towns->GetDataController()->IsProviderFrozen());
  TownSet->FailLocate = false;
  TownSet->Close();
  EXPECT_EQ(DataSetCalls(Traced([&] { has = hasTowns("BR"); })), TCalls{});
  EXPECT_FALSE(has);
}

class GridDBTwoKeyTraceTest : public GridDBDetailTraceTest {
 protected:
  std::string DetailLines() const override {
    return "      DataController.DetailKeyFieldNames = 'CODE;COUNTRY'\n"
           "      DataController.MasterKeyFieldNames = 'CODE;NAME'\n";
  }
};

// Two key names: the country's towns are located by both values at once.
TEST_F(GridDBTwoKeyTraceTest, TwoKeyNamesLocateTheTownsByBothValues) {
  const TCalls calls = DataSetCalls(Traced([&] { ClickExpandButton("RU"); }));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Locate(CODE;COUNTRY=[RU,Russia] dc)"), calls.end());
  ASSERT_NE(DetailOf("RU"), nullptr);
  EXPECT_EQ(DetailOf("RU")->GetDataController()->GetRecordCount(), 3);
}

}  // namespace grid_db_detail_trace_test
