// A countries grid whose towns level queries its towns again for each country (DetailInSQLMode),
// read whole or a buffer at a time, driven by seeded series of what a user and the program do:
// clicks expanding and collapsing countries, clicks and keys focusing towns, towns renamed,
// inserted and deleted by keys and the navigator, and the program's own edits, walks, closes and
// re-opens of the query. After every step each expanded country shows its own towns only — each
// once, as the query's table holds them, none of another country's — every town posted is in
// the table under the country it was added to, a city typed over a town reaches that town, and a
// user's delete takes the town the user had focused (a navigator's towns with none focused: their
// first town, which the click focuses, as on a plain key-linked towns level).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "components/data/cxDBData.h"
#include "components/data/tests/DBMasterDetailFixture.h"
#include "components/editors-more/cxNavigator.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridMasterDataRowViewInfo.h"
#include "components/grid/cxGridTableView.h"
#include "memdata/RxMemDS.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/dataset/Params.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"

namespace grid_db_sql_detail_sequence_test {

using orv::test::Owned;

class TSequenceHost : public TForm {
  ORV_CLASS(TSequenceHost, TForm)
 public:
  explicit TSequenceHost(TComponent* owner) : TForm(owner) {}
};

struct TStoredTown {
  AnsiString Code;
  AnsiString City;
  bool operator==(const TStoredTown& o) const { return Code == o.Code && City == o.City; }
};

// The table behind the query, as a server keeps it: by town ID.
using TTownTable = std::map<Integer, TStoredTown>;

// A query of the towns of one country code (its CODE parameter) over a table that keeps what is
// posted and deleted through it; a town posted without an ID is given the next one.
__attribute__((noinline)) void OpenedFor(const AnsiString& code) { std::fprintf(stderr, "query opened for '%s'\n", code.c_str()); }

class TSequenceTownQuery : public TRxMemoryData {
  ORV_CLASS(TSequenceTownQuery, TRxMemoryData)
 public:
  explicit TSequenceTownQuery(TComponent* owner) : TRxMemoryData(owner), FParams(new TParams(this)) {
    GetFieldDefs().Add("ID", ftInteger);
    GetFieldDefs().Add("CODE", ftString, 2);
    GetFieldDefs().Add("CITY", ftString, 20);
    FParams->CreateParam(ftString, "CODE", ptInput);
    for (const orv::test::TTownOfCountryRow& t : orv::test::FixtureTownsOfCountries())
      Table[t.Id] = TStoredTown{AnsiString(t.Code), AnsiString(t.City)};
  }
  void BeforeDestruction() override {
    FParams.reset();
    inherited::BeforeDestruction();
  }
  TParams* GetParams() const { return FParams.get(); }
  AnsiString Code() const { return VarToStr(FParams->ParamByName("CODE")->GetValue()); }

  TTownTable Table;
  // The towns the open query holds, by ID.
  std::set<Integer> Held;
  // Towns posted under a code other than the one the query was made for.
  std::vector<std::string> Misplaced;
  // The IDs of towns given another ID (the user cleared or typed their ID).
  std::set<Integer> Renumbered;
  // The record current at each after-post event (ID and city).
  std::vector<std::string> AfterPostRead;
  // Each after-post event that found another record current than the one posted.
  std::vector<std::string> AfterPostElsewhere;

 protected:
  void DoAfterOpen() override {
    const AnsiString code = Code();
    if (std::getenv("ORV_SEQUENCE_TRACE")) OpenedFor(code);
    Held.clear();
    FFilling = true;
    for (const auto& [id, town] : Table) {
      if (town.Code != code) continue;
      Held.insert(id);
      Append();
      FieldByName("ID")->SetAsInteger(id);
      FieldByName("CODE")->SetAsString(town.Code);
      FieldByName("CITY")->SetAsString(town.City);
      Post();
    }
    FFilling = false;
    First();
    inherited::DoAfterOpen();
  }
  void DoBeforeEdit() override {
    FEditing = FieldByName("ID")->IsNull() ? -1 : FieldByName("ID")->GetAsInteger();
    inherited::DoBeforeEdit();
  }
  void DoBeforePost() override {
    FWasEdit = GetState() == dsEdit;
    if (!FFilling && FieldByName("ID")->IsNull())
      FieldByName("ID")->SetAsInteger(Table.empty() ? 1 : Table.rbegin()->first + 1);
    inherited::DoBeforePost();
    // The record as posted: after the post the views' change notices may have moved the cursor
    // (a view read a buffer at a time scrolls it) before the after-post event reads it.
    FPosted = {FieldByName("ID")->GetAsInteger(), TStoredTown{FieldByName("CODE")->GetAsString(), FieldByName("CITY")->GetAsString()}};
  }
  void DoAfterPost() override {
    if (!FFilling) {
      const Integer id = FPosted.first;
      const AnsiString code = FPosted.second.Code;
      // A town added through the plain list over the query has no code unless the user types one.
      if (!code.empty() && code != Code()) Misplaced.push_back(std::to_string(id) + " under '" + code.c_str() + "'");
      // A town given another ID is the same town under its new ID.
      if (FWasEdit && FEditing != id) {
        Renumbered.insert(FEditing);
        Table.erase(FEditing);
        Held.erase(FEditing);
      }
      Held.insert(id);
      Table[id] = FPosted.second;
      // What the program's after-post code finds current: the town just posted.
      const std::string read =
          std::to_string(FieldByName("ID")->GetAsInteger()) + " " + FieldByName("CITY")->GetAsString().c_str();
      AfterPostRead.push_back(read);
      if (FieldByName("ID")->GetAsInteger() != id || FieldByName("CITY")->GetAsString() != FPosted.second.City)
        AfterPostElsewhere.push_back(read + " after " + std::to_string(id) + " " + FPosted.second.City.c_str() +
                                     " was posted");
    }
    inherited::DoAfterPost();
  }
  void DoBeforeDelete() override {
    FDeleting = FieldByName("ID")->IsNull() ? -1 : FieldByName("ID")->GetAsInteger();
    inherited::DoBeforeDelete();
  }
  void DoAfterDelete() override {
    Table.erase(FDeleting);
    Held.erase(FDeleting);
    inherited::DoAfterDelete();
  }

 private:
  std::unique_ptr<TParams, orv::FreeDeleter> FParams;
  bool FFilling = false;
  Integer FDeleting = -1;
  Integer FEditing = -1;
  bool FWasEdit = false;
  std::pair<Integer, TStoredTown> FPosted;
};

}  // namespace grid_db_sql_detail_sequence_test

using grid_db_sql_detail_sequence_test::TSequenceTownQuery;
ORV_PUBLISH(TSequenceTownQuery) { p.Property("Params", &TSequenceTownQuery::GetParams); }

namespace grid_db_sql_detail_sequence_test {

const char* const kFormText =
    "object Host: TSequenceHost\n"
    "  object grdCountries: TcxGrid\n"
    "    Left = 0\n    Top = 0\n    Width = 600\n    Height = 560\n"
    "    object tvCountries: TcxGridDBTableView\n"
    "      DataController.DataSource = dsCountries\n"
    "      DataController.KeyFieldNames = 'CODE'\n"
    "      object tvCountriesCODE: TcxGridDBColumn\n        DataBinding.FieldName = 'CODE'\n      end\n"
    "      object tvCountriesNAME: TcxGridDBColumn\n        DataBinding.FieldName = 'NAME'\n      end\n"
    "    end\n"
    "    object tvTowns: TcxGridDBTableView\n"
    "      DataController.DataSource = dsTowns\n"
    "      DataController.DataModeController.DetailInSQLMode = True\n"
    "%GRIDMODE%"
    "      DataController.DetailKeyFieldNames = 'CODE'\n"
    "      DataController.KeyFieldNames = 'ID'\n"
    "      DataController.MasterKeyFieldNames = 'CODE'\n"
    "      NavigatorButtons.Append.Visible = True\n"
    "      OptionsData.Appending = True\n"
    "      OptionsView.Navigator = True\n"
    "      object tvTownsID: TcxGridDBColumn\n        DataBinding.FieldName = 'ID'\n      end\n"
    "      object tvTownsCITY: TcxGridDBColumn\n        DataBinding.FieldName = 'CITY'\n      end\n"
    "    end\n"
    "    object lvCountries: TcxGridLevel\n"
    "      GridView = tvCountries\n"
    "      object lvTowns: TcxGridLevel\n        GridView = tvTowns\n      end\n"
    "    end\n"
    "  end\n"
    "  object grdTownList: TcxGrid\n"
    "    Left = 0\n    Top = 570\n    Width = 300\n    Height = 150\n"
    "    object tvTownList: TcxGridDBTableView\n"
    "      DataController.DataSource = dsTowns\n"
    "      DataController.KeyFieldNames = 'ID'\n"
    "      object tvTownListCITY: TcxGridDBColumn\n        DataBinding.FieldName = 'CITY'\n      end\n"
    "    end\n"
    "    object lvTownList: TcxGridLevel\n      GridView = tvTownList\n    end\n"
    "  end\n"
    "end\n";

const char* const kCodes[] = {"AU", "BY", "RU", "GH"};

// One step of a series: what is done and to which country, row or key.
struct TStep {
  enum Kind {
    ClickExpand,     // a click on a country's expand button
    ClickCountry,    // a click on a country's name
    ClickTown,       // a click on a town's city in a country's towns
    Key,             // a key pressed where the focus is
    TypeCity,        // F2 and a new city typed into the focused cell
    Navigator,       // a navigator button of a country's towns
    ProgramEdit,     // the program renames the query's current town and posts
    ProgramDelete,   // the program deletes the query's current town
    ProgramAppend,   // the program appends a town of the query's country
    ProgramRequery,  // the program closes the query and opens it for a country
    ProgramHeldBack, // the same with the views held back
    ProgramClose,    // the program closes the query
    ProgramOpen,     // the program opens it again
    ProgramWalk,     // First and Next
    KindCount
  };
  Kind What;
  Integer Country;
  Integer Arg;
};

const int kKeys[] = {VK_UP, VK_DOWN, VK_ESCAPE, VK_RETURN, VK_INSERT, VK_DELETE, VK_TAB};
const Integer kButtons[] = {NBDI_INSERT, NBDI_APPEND, NBDI_DELETE, NBDI_POST, NBDI_CANCEL, NBDI_NEXT, NBDI_FIRST};

std::string Describe(const TStep& s) {
  static const char* const names[] = {"ClickExpand", "ClickCountry", "ClickTown",      "Key",
                                      "TypeCity",    "Navigator",    "ProgramEdit",    "ProgramDelete",
                                      "ProgramAppend", "ProgramRequery", "ProgramHeldBack", "ProgramClose",
                                      "ProgramOpen", "ProgramWalk"};
  std::ostringstream out;
  out << names[s.What] << "(" << kCodes[s.Country] << "," << s.Arg << ")";
  return out.str();
}

std::vector<TStep> MakeSeries(unsigned seed, int length) {
  std::mt19937 random(seed);
  std::vector<TStep> steps;
  // The user acts more often than the program.
  const int weights[TStep::KindCount] = {5, 2, 5, 5, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  std::discrete_distribution<int> kind(std::begin(weights), std::end(weights));
  for (int i = 0; i < length; ++i) {
    TStep s{TStep::Kind(kind(random)), Integer(random() % 3), Integer(random() % 7)};
    steps.push_back(s);
  }
  return steps;
}

class GridDBSQLDetailSequenceTest : public ::testing::TestWithParam<Boolean> {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Tables = std::make_unique<orv::test::TCountryTownTables>();
    Host.reset(new TSequenceHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    Query = new TSequenceTownQuery(Host.get());
    Query->GetParams()->ParamByName("CODE")->SetValue(Variant("UA"_a));
    Query->Open();
    auto* countries = new TDataSource(Host.get());
    countries->SetName("dsCountries");
    countries->SetDataSet(Tables->Countries);
    auto* towns = new TDataSource(Host.get());
    towns->SetName("dsTowns");
    towns->SetDataSet(Query);
    std::string text = kFormText;
    const std::string mark = "%GRIDMODE%";
    text.replace(text.find(mark), mark.size(),
                 GetParam() ? "      DataController.DataModeController.GridMode = True\n" : "");
    orv::ReadComponentFromText(Host.get(), text.c_str());
    Countries = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvCountries"));
    TownList = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("tvTownList"));
    ASSERT_TRUE(Countries && TownList);
    FSavedQuestion = TcxCustomGridTableController::DeleteConfirmationQuestion;
    TcxCustomGridTableController::DeleteConfirmationQuestion = [](const AnsiString&, const AnsiString&) {
      return Boolean(true);
    };
    Application->SetOnException(TExceptionEvent(&Errors, &TErrors::Handle));
    Host->SetBounds(0, 0, 640, 760);
    Host->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    Application->SetOnException(TExceptionEvent());
    TcxCustomGridTableController::DeleteConfirmationQuestion = FSavedQuestion;
    Host.reset();
    Tables.reset();
    orv::headless::Reset();
  }

  struct TErrors {
    std::vector<AnsiString> Texts;
    void Handle(TObject*, Exception& e) { Texts.push_back(e.GetMessage()); }
  } Errors;

  TcxGridMasterDataRow* RowOf(Integer country) {
    TcxCustomDataController* controller = Countries->GetDataController();
    for (Integer i = 0; i < Countries->GetViewData()->GetRowCount(); ++i) {
      auto* row = dynamic_cast<TcxGridMasterDataRow*>(Countries->GetViewData()->GetRow(i));
      if (row && VarToStr(controller->GetValue(row->GetRecordIndex(), 0)) == kCodes[country]) return row;
    }
    return nullptr;
  }
  TcxGridDBTableView* TownsOf(Integer country) {
    TcxGridMasterDataRow* row = RowOf(country);
    if (!row || !row->GetExpanded()) return nullptr;
    return dynamic_cast<TcxGridDBTableView*>(row->GetActiveDetailGridView());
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
  TcxGridMasterDataRowViewInfo* MasterRowInfo(Integer country) {
    TcxGridMasterDataRow* row = RowOf(country);
    auto* rows = static_cast<TcxGridTableViewInfo*>(Countries->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; row && i < rows->Count(); ++i)
      if (auto* info = dynamic_cast<TcxGridMasterDataRowViewInfo*>(rows->Row(i)))
        if (info->GetGridRecord() == row) return info;
    return nullptr;
  }

  // The IDs of the towns the user has focused: the focused town of the countries grid's focused
  // towns view, and of every expanded country's towns (a navigator acts on its own view's town).
  std::set<Integer> FocusedTowns() {
    std::set<Integer> ids;
    for (Integer c = 0; c < 3; ++c) {
      TcxGridDBTableView* towns = TownsOf(c);
      if (!towns) continue;
      TcxCustomDataController* data = towns->GetDataController();
      const Integer record = data->GetFocusedRecordIndex();
      if (record < 0) continue;
      const AnsiString id = data->GetDisplayText(record, 0);
      if (!id.empty()) ids.insert(std::atoi(id.c_str()));
    }
    TcxCustomDataController* list = TownList->GetDataController();
    const Integer record = list->GetFocusedRecordIndex();
    if (record >= 0) {
      const Variant id = list->GetRecordID(record);
      if (!VarIsNull(id) && !VarIsEmpty(id)) ids.insert(id.AsInteger());
    }
    return ids;
  }
  std::set<Integer> TableIds() const {
    std::set<Integer> ids;
    for (const auto& [id, town] : Query->Table) ids.insert(id);
    return ids;
  }
  struct TTypedFor {
    std::set<Integer> Focused;
    std::set<Integer> Existing;
  };
  std::map<std::string, TTypedFor> FTypedFor;

  // Does one step; false when it could not be done as the grid stands (nothing shown to click).
  bool Do(const TStep& s) {
    const Integer c = s.Country;
    switch (s.What) {
      case TStep::ClickExpand: {
        TcxGridMasterDataRowViewInfo* info = MasterRowInfo(c);
        if (!info) return false;
        ClickAt(Centre(Countries, info->ExpandButtonBounds()));
        return true;
      }
      case TStep::ClickCountry: {
        TcxGridMasterDataRowViewInfo* info = MasterRowInfo(c);
        if (!info) return false;
        ClickAt(Centre(Countries, info->Cell(1)->GetBounds()));
        return true;
      }
      case TStep::ClickTown: {
        TcxGridDBTableView* towns = TownsOf(c);
        if (!towns) return false;
        auto* rows = static_cast<TcxGridTableViewInfo*>(towns->GetViewInfo())->RowsViewInfo();
        if (rows->Count() == 0) return false;
        auto* info = dynamic_cast<TcxGridDataRowViewInfo*>(rows->Row(s.Arg % rows->Count()));
        if (!info) return false;
        ClickAt(Centre(towns, info->Cell(1)->GetBounds()));
        return true;
      }
      case TStep::Key:
        Press(kKeys[s.Arg % std::size(kKeys)]);
        return true;
      case TStep::TypeCity: {
        // The town the text is typed for: the one the user focused (none: a new town).
        const std::string text = "T" + std::to_string(FTyped + 1);
        FTypedFor[text] = {FocusedTowns(), TableIds()};
        Press(VK_F2);
        orv::headless::TypeText(AnsiString(("T" + std::to_string(++FTyped)).c_str()));
        Application->ProcessMessages();
        return true;
      }
      case TStep::Navigator: {
        TcxGridDBTableView* towns = TownsOf(c);
        if (!towns) return false;
        TcxNavigatorViewInfo* strip = towns->GetTableViewInfo()->GetNavigatorViewInfo();
        if (!strip) return false;
        TcxNavigatorButtonViewInfo* info =
            strip->FindButtonViewInfo(towns->GetNavigatorButtons()->GetButton(kButtons[s.Arg % std::size(kButtons)]));
        if (!info) return false;
        ClickAt(Centre(towns, info->Bounds));
        return true;
      }
      default:
        break;
    }
    // The program's own calls, as an application's code makes them.
    try {
      switch (s.What) {
        case TStep::ProgramEdit:
          if (!Query->GetActive() || Query->GetState() != dsBrowse || Query->IsEmpty()) return false;
          Query->Edit();
          Query->FieldByName("CITY")->SetAsString(AnsiString(("P" + std::to_string(++FTyped)).c_str()));
          Query->Post();
          break;
        case TStep::ProgramDelete:
          if (!Query->GetActive() || Query->GetState() != dsBrowse || Query->IsEmpty()) return false;
          Query->Delete();
          break;
        case TStep::ProgramAppend:
          if (!Query->GetActive() || Query->GetState() != dsBrowse) return false;
          Query->Append();
          Query->FieldByName("CODE")->SetAsString(Query->Code());
          Query->FieldByName("CITY")->SetAsString(AnsiString(("A" + std::to_string(++FTyped)).c_str()));
          Query->Post();
          break;
        case TStep::ProgramRequery:
        case TStep::ProgramHeldBack:
          if (s.What == TStep::ProgramHeldBack) Query->DisableControls();
          Query->Close();
          Query->GetParams()->ParamByName("CODE")->SetValue(Variant(AnsiString(kCodes[c])));
          Query->Open();
          if (s.What == TStep::ProgramHeldBack) Query->EnableControls();
          break;
        case TStep::ProgramClose:
          Query->Close();
          break;
        case TStep::ProgramOpen:
          Query->Open();
          break;
        case TStep::ProgramWalk:
          if (!Query->GetActive() || Query->GetState() != dsBrowse) return false;
          Query->First();
          Query->Next();
          break;
        default:
          break;
      }
    } catch (Exception& e) {
      Errors.Texts.push_back("program: " + e.GetMessage());
      if (Query->GetActive() && Query->GetState() != dsBrowse) Query->Cancel();
    }
    Application->ProcessMessages();
    return true;
  }

  // What a user relies on after any step; empty when it holds.
  std::string Check() {
    std::ostringstream faults;
    // A text typed over a town reaches that town, or a new one.
    for (const auto& [id, town] : Query->Table) {
      const auto typed = FTypedFor.find(town.City.c_str());
      if (typed == FTypedFor.end() || !typed->second.Existing.count(id)) continue;
      if (!typed->second.Focused.count(id))
        faults << "'" << typed->first << "' typed over a focused town reached town " << id << "; ";
    }
    for (const std::string& m : Query->Misplaced) faults << "town " << m << " posted into the query for another code; ";
    Query->Misplaced.clear();
    for (const std::string& m : Query->AfterPostElsewhere) faults << "the after-post event read " << m << "; ";
    Query->AfterPostElsewhere.clear();
    const Boolean browsing = !Query->GetActive() || Query->GetState() == dsBrowse;
    for (Integer c = 0; c < 3; ++c) {
      TcxGridDBTableView* towns = TownsOf(c);
      if (!towns) continue;
      const AnsiString code = kCodes[c];
      std::set<Integer> shownIds;
      bool codeless = false;
      for (Integer id : Query->Held) {
        const auto town = Query->Table.find(id);
        if (town != Query->Table.end() && town->second.Code.empty()) codeless = true;
      }
      std::vector<std::pair<Integer, AnsiString>> shown;
      TcxGridViewData* data = towns->GetViewData();
      for (Integer i = 0; i < data->GetRowCount(); ++i) {
        TcxCustomGridRow* row = data->GetRow(i);
        const AnsiString id = row->GetDisplayTexts(0);
        if (id.empty()) continue;  // a town being added
        const Integer n = std::atoi(id.c_str());
        if (!shownIds.insert(n).second) faults << code.c_str() << " shows town " << n << " twice; ";
        const auto stored = Query->Table.find(n);
        if (stored == Query->Table.end()) {
          // A town deleted a moment ago may still show in a row being edited; else it is gone.
          if (browsing) faults << code.c_str() << " shows town " << n << " the table no longer has; ";
          continue;
        }
        // A town added through the plain list without a code belongs to no country: the
        // query made for a country holds it, and a country's towns read by the query show it
        // or stop at it, as its place in the query decides.
        if (stored->second.Code.empty()) {
          codeless = true;
          continue;
        }
        if (stored->second.Code != code)
          faults << code.c_str() << " shows town " << n << " of " << stored->second.Code.c_str() << "; ";
        else if (browsing && stored->second.City != row->GetDisplayTexts(1))
          faults << code.c_str() << " shows town " << n << " as '" << row->GetDisplayTexts(1).c_str() << "', the table as '"
                 << stored->second.City.c_str() << "'; ";
        shown.push_back({n, row->GetDisplayTexts(1)});
      }
      // Read whole, a country's towns are all its towns in the table, or none while the query it
      // was read from is closed or made for another country.
      if (!GetParam() && browsing && !codeless && !shown.empty()) {
        for (const auto& [id, town] : Query->Table)
          if (town.Code == code && !shownIds.count(id))
            faults << code.c_str() << " lacks its town " << id << " '" << town.City.c_str() << "'; ";
      }
      if (!GetParam() && browsing && !codeless && shown.empty() && Query->GetActive() && Query->Code() == code) {
        for (const auto& [id, town] : Query->Table)
          if (town.Code == code) {
            faults << code.c_str() << " shows none of its towns while the query holds them; ";
            break;
          }
      }
    }
    // The list over the query shows the query's towns.
    if (Query->GetActive() && browsing) {
      std::multiset<AnsiString> listed, held;
      for (Integer i = 0; i < TownList->GetViewData()->GetRowCount(); ++i)
        listed.insert(TownList->GetViewData()->GetRow(i)->GetDisplayTexts(0));
      for (const auto& [id, town] : Query->Table)
        if (Query->Held.count(id)) held.insert(town.City);
      if (listed != held) faults << "the town list differs from the query; ";
    }
    return faults.str();
  }

  // Runs a series from a fresh form; the index of the step after which a check failed and what
  // failed, or -1.
  std::pair<int, std::string> Run(const std::vector<TStep>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (std::getenv("ORV_SEQUENCE_TRACE")) std::fprintf(stderr, "step %d %s\n", int(i), Describe(steps[i]).c_str());
      const bool user = steps[i].What <= TStep::Navigator;
      std::set<Integer> focused = user ? FocusedTowns() : std::set<Integer>();
      // A navigator clicked in towns with none focused acts on the country's first town, which
      // the click focuses (as in a plain key-linked towns level); towns showing none while the
      // query stood for another country make it for theirs first.
      if (steps[i].What == TStep::Navigator)
        if (TcxGridDBTableView* towns = TownsOf(steps[i].Country))
          if (towns->GetDataController()->GetFocusedRecordIndex() < 0) {
            const AnsiString first =
                towns->GetViewData()->GetRowCount() > 0 ? towns->GetViewData()->GetRow(0)->GetDisplayTexts(0) : AnsiString();
            if (!first.empty()) focused.insert(std::atoi(first.c_str()));
            for (const auto& [id, town] : Query->Table)
              if (town.Code == kCodes[steps[i].Country]) {
                focused.insert(id);
                break;
              }
          }
      const std::set<Integer> before = TableIds();
      // An error reaching the message loop is shown by the application's loop; the headless
      // pump the clicks advance the time with leaves it to the test.
      try {
        Do(steps[i]);
      } catch (Exception& e) {
        Errors.Texts.push_back(e.GetMessage());
      }
      std::string fault = Check();
      // A user's delete takes the town the user focused, none other.
      if (user)
        for (Integer id : before)
          if (!Query->Table.count(id) && !focused.count(id) && !Query->Renumbered.count(id))
            fault += "the user's step deleted town " + std::to_string(id) + ", not a focused town; ";
      if (!fault.empty()) return {int(i), fault};
    }
    return {-1, ""};
  }
  void Restart() {
    TearDown();
    SetUp();
  }
  // The fewest steps of a failing series that still fail.
  std::vector<TStep> Shrink(std::vector<TStep> steps) {
    bool removed = true;
    while (removed) {
      removed = false;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        std::vector<TStep> fewer = steps;
        fewer.erase(fewer.begin() + std::ptrdiff_t(i));
        Restart();
        const auto [at, fault] = Run(fewer);
        if (at >= 0) {
          fewer.resize(std::size_t(at) + 1);
          steps = fewer;
          removed = true;
          break;
        }
      }
    }
    return steps;
  }

  std::unique_ptr<orv::test::TCountryTownTables> Tables;
  Owned<TSequenceHost> Host;
  TSequenceTownQuery* Query = nullptr;
  TcxGridDBTableView* Countries = nullptr;
  TcxGridDBTableView* TownList = nullptr;
  Boolean (*FSavedQuestion)(const AnsiString&, const AnsiString&) = nullptr;
  int FTyped = 0;
};

TEST_P(GridDBSQLDetailSequenceTest, SeededSeriesKeepEachCountrysTownsItsOwn) {
  const char* seedsText = std::getenv("ORV_SEQUENCE_SEEDS");
  const int seeds = seedsText ? std::atoi(seedsText) : 20;
  const char* fromText = std::getenv("ORV_SEQUENCE_FROM");
  const int from = fromText ? std::atoi(fromText) : 1;
  for (int seed = from; seed < from + seeds; ++seed) {
    if (seed > from) Restart();
    if (std::getenv("ORV_SEQUENCE_TRACE")) std::fprintf(stderr, "seed %d\n", seed);
    const char* lengthText = std::getenv("ORV_SEQUENCE_LENGTH");
    const std::vector<TStep> steps = MakeSeries(unsigned(seed), lengthText ? std::atoi(lengthText) : 40);
    const auto [at, fault] = Run(steps);
    if (at < 0) continue;
    std::vector<TStep> failing(steps.begin(), steps.begin() + at + 1);
    const std::vector<TStep> fewest = Shrink(failing);
    Restart();
    const auto [fewestAt, fewestFault] = Run(fewest);
    std::ostringstream series;
    for (const TStep& s : fewest) series << Describe(s) << " ";
    ADD_FAILURE() << "seed " << seed << ": " << series.str() << "-> " << fewestFault;
    return;
  }
}

INSTANTIATE_TEST_SUITE_P(ReadWholeOrABufferAtATime, GridDBSQLDetailSequenceTest, ::testing::Bool());

}  // namespace grid_db_sql_detail_sequence_test

namespace grid_db_sql_detail_sequence_test {

// Russia expanded while the program had the query closed holds no towns of its own; the program
// opens the query, a town is being added to Australia's towns (Next on their navigator, Down past
// their last town) when a click expands Belarus: Russia's towns show none of Belarus's.
TEST_P(GridDBSQLDetailSequenceTest, ACountryExpandedWhileTheQueryWasClosedShowsNoneOfAnotherCountrysTowns) {
  using K = TStep;
  const Integer AU = 0, BY = 1, RU = 2, GH = 3;
  const std::vector<TStep> steps = {{K::ClickExpand, AU, 0},  {K::ClickExpand, GH, 0}, {K::ProgramClose, RU, 0},
                                    {K::ClickExpand, RU, 0},  {K::ProgramOpen, AU, 0}, {K::Navigator, AU, 5},
                                    {K::Key, AU, 1},          {K::ClickExpand, BY, 0}};
  for (const TStep& s : steps) ASSERT_TRUE(Do(s)) << Describe(s);
  ASSERT_TRUE(TownsOf(RU));
  // Read a buffer at a time, the click reaches Belarus's expand button and makes its query.
  if (GetParam()) {
    ASSERT_EQ(Query->Code(), "BY");
  }
  EXPECT_EQ(Check(), "");
}

// Russia's code half typed in its row, the program's query made again for Belarus and a town
// appended to it, Tab and Insert in the countries: a click on First in Belarus's towns posts the
// countries' new row, which reads the countries again and with them Belarus's towns whose
// navigator was clicked. The click ends there; Belarus stays open on its towns and the grid goes
// on taking clicks.
TEST_P(GridDBSQLDetailSequenceTest, FirstInACountrysTownsWhoseClickReadsTheCountriesAgainEndsWithTheClick) {
  using K = TStep;
  const Integer AU = 0, BY = 1, RU = 2;
  const std::vector<TStep> steps = {{K::ClickExpand, BY, 1}, {K::ClickExpand, RU, 2}, {K::ClickExpand, RU, 1},
                                    {K::TypeCity, RU, 1},    {K::ProgramHeldBack, BY, 0}, {K::ProgramAppend, AU, 1},
                                    {K::Key, RU, 6},         {K::Key, AU, 4},          {K::Navigator, BY, 6}};
  for (const TStep& s : steps) ASSERT_TRUE(Do(s)) << Describe(s);
  EXPECT_EQ(Check(), "");
  ASSERT_TRUE(TownsOf(BY));
  EXPECT_EQ(Tables->Countries->GetState(), dsBrowse);
  // The grid goes on: Next in Belarus's towns moves to its second town.
  ASSERT_TRUE(Do({K::Navigator, BY, 5}));
  EXPECT_EQ(Check(), "");
  EXPECT_EQ(Errors.Texts, std::vector<AnsiString>{});
}

}  // namespace grid_db_sql_detail_sequence_test


namespace grid_db_sql_detail_sequence_test {

// Belarus's towns focused, the program makes the query for Australia and for Belarus again with
// the views held back; a city typed over Minsk and Insert post it: the program's after-post code
// finds the posted town current, not another town the views' layout moved the query to.
TEST_P(GridDBSQLDetailSequenceTest, TheProgramsAfterPostFindsThePostedTownCurrent) {
  using K = TStep;
  const Integer AU = 0, BY = 1;
  const std::vector<TStep> steps = {{K::ClickExpand, BY, 0},     {K::ClickTown, BY, 0}, {K::ProgramHeldBack, AU, 0},
                                    {K::ProgramHeldBack, BY, 0}, {K::Key, BY, 6},       {K::TypeCity, BY, 0},
                                    {K::Key, BY, 6},             {K::Key, BY, 4}};
  for (const TStep& s : steps) ASSERT_TRUE(Do(s)) << Describe(s);
  ASSERT_EQ(Query->Table.at(4).City, "T1");
  EXPECT_EQ(Query->AfterPostRead, std::vector<std::string>{"4 T1"});
  EXPECT_EQ(Check(), "");
}

}  // namespace grid_db_sql_detail_sequence_test

namespace grid_db_sql_detail_sequence_test {

// Belarus's towns focused, the program makes the query for Australia and then for Belarus again
// with the views held back: when the views come back, Belarus's expanded towns show the three
// towns the query holds for it again (none while it held Australia's).
TEST_P(GridDBSQLDetailSequenceTest, ACountrysTownsShowAgainWhenTheHeldBackQueryIsMadeForItAgain) {
  using K = TStep;
  const Integer AU = 0, BY = 1;
  auto shownIds = [&]() {
    std::vector<std::string> ids;
    TcxGridDBTableView* towns = TownsOf(BY);
    if (!towns) return ids;
    for (Integer i = 0; i < towns->GetViewData()->GetRowCount(); ++i)
      ids.emplace_back(
          towns->GetDataController()->GetDisplayText(towns->GetViewData()->GetRow(i)->GetRecordIndex(), 0).c_str());
    return ids;
  };
  for (const TStep& s : std::vector<TStep>{{K::ClickExpand, BY, 0}, {K::ClickTown, BY, 0}, {K::ProgramHeldBack, AU, 0}})
    ASSERT_TRUE(Do(s)) << Describe(s);
  EXPECT_EQ(shownIds(), std::vector<std::string>{});
  ASSERT_TRUE(Do({K::ProgramHeldBack, BY, 0}));
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"4", "5", "6"}));
  EXPECT_EQ(Check(), "");
}

}  // namespace grid_db_sql_detail_sequence_test
