// The dataset-bound table view as the program's main window describes it: read from a form
// description over the fixture town table, its records, texts, options, sorting and filtering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <filesystem>
#include <memory>
#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "components/editors-more/cxNavigator.h"
#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxStyles.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "memdata/RxMemDS.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

namespace grid_db_test {

using orv::test::Owned;

class TGridDBHost : public TForm {
  ORV_CLASS(TGridDBHost, TForm)
 public:
  explicit TGridDBHost(TComponent* owner) : TForm(owner) {}
  // The screen's cursor as each component joined the form.
  std::vector<TCursor> InsertCursors;
  void Notification(TComponent* component, TOperation operation) override {
    inherited::Notification(component, operation);
    if (operation == opInsert) InsertCursors.push_back(Screen->GetCursor());
  }
};

ORV_PUBLISH(TGridDBHost) {}

// A plain layout that counts its calculations.
class TCountingViewInfo : public TcxCustomGridViewInfo {
  ORV_CLASS(TCountingViewInfo, TcxCustomGridViewInfo)
 public:
  explicit TCountingViewInfo(TcxCustomGridView* view) : TcxCustomGridViewInfo(view) {}
  static inline Integer Calculations = 0;
  void Calculate() override {
    inherited::Calculate();
    ++Calculations;
  }
};

// The dataset-bound view laid out by the counting layout.
class TCountingDBTableView : public TcxGridDBTableView {
  ORV_CLASS(TCountingDBTableView, TcxGridDBTableView)
 public:
  explicit TCountingDBTableView(TComponent* owner) : TcxGridDBTableView(owner) {}
  TcxCustomGridViewInfoClass GetViewInfoClass() override { return TCountingViewInfo::StaticClass(); }
  TcxCustomGridPainterClass GetPainterClass() override { return TcxCustomGridPainter::StaticClass(); }
};

ORV_PUBLISH(TCountingDBTableView) {}

namespace {

// The main window's grid, as its form description places it (the table, its data source and the
// styles are components of the same form, made before the description is read).
const char* const kMainGridText =
    "object Host: TGridDBHost\n"
    "  object grdOrvane: TcxGrid\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 660\n"
    "    Height = 300\n"
    "    object grdOrvaneDBTableView1: TcxGridDBTableView\n"
    "      DataController.DataSource = dsOrvane\n"
    "      DataController.Options = [dcoAnsiSort, dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding]\n"
    "      FilterBox.Visible = fvNever\n"
    "      OptionsCustomize.ColumnsQuickCustomization = True\n"
    "      OptionsData.Deleting = False\n"
    "      OptionsData.DeletingConfirmation = False\n"
    "      OptionsData.Editing = False\n"
    "      OptionsData.Inserting = False\n"
    "      OptionsSelection.CellSelect = False\n"
    "      OptionsView.CellEndEllipsis = True\n"
    "      OptionsView.ColumnAutoWidth = True\n"
    "      OptionsView.GridLines = glVertical\n"
    "      OptionsView.GroupByBox = False\n"
    "      OptionsView.GroupRowStyle = grsOffice11\n"
    "      OptionsView.HeaderEndEllipsis = True\n"
    "      OptionsView.Indicator = True\n"
    "      OptionsView.IndicatorWidth = 15\n"
    "      Styles.Background = cxStyle4\n"
    "      Styles.ContentEven = cxStyle2\n"
    "      Styles.ContentOdd = cxStyle1\n"
    "      Styles.Selection = cxStyle3\n"
    "      object grdOrvaneDBTableView1COUNTRY: TcxGridDBColumn\n"
    "        Caption = 'Страна'\n"
    "        DataBinding.FieldName = 'COUNTRY'\n"
    "        HeaderAlignmentHorz = taCenter\n"
    "        HeaderAlignmentVert = vaCenter\n"
    "        Options.Editing = False\n"
    "        Options.Filtering = False\n"
    "        Options.Grouping = False\n"
    "        Options.Moving = False\n"
    "        Width = 150\n"
    "      end\n"
    "      object grdOrvaneDBTableView1CITY: TcxGridDBColumn\n"
    "        Caption = 'Город'\n"
    "        DataBinding.FieldName = 'CITY'\n"
    "        HeaderAlignmentHorz = taCenter\n"
    "        HeaderAlignmentVert = vaCenter\n"
    "        Options.Editing = False\n"
    "        Options.Filtering = False\n"
    "        Options.Grouping = False\n"
    "        Options.Moving = False\n"
    "        Width = 245\n"
    "      end\n"
    "      object grdOrvaneDBTableView1G_DOLG: TcxGridDBColumn\n"
    "        Caption = 'Г.Долгота'\n"
    "        DataBinding.FieldName = 'G_DOLG'\n"
    "        Options.Sorting = False\n"
    "        Width = 66\n"
    "      end\n"
    "      object grdOrvaneDBTableView1LAT: TcxGridDBColumn\n"
    "        Caption = 'Г.Шир, град.'\n"
    "        DataBinding.FieldName = 'LAT'\n"
    "        Visible = False\n"
    "      end\n"
    "    end\n"
    "    object grdOrvaneLevel1: TcxGridLevel\n"
    "      GridView = grdOrvaneDBTableView1\n"
    "    end\n"
    "  end\n"
    "end\n";

class GridDBTableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Host.reset(new TGridDBHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    Temp.Write("ORVANE.DBF", dbftest::TownTableBytes());
    auto* database = new TDsDatabase(Host.get());
    database->SetName("DsDatabase");
    database->SetDatabaseName(Temp.Dir);
    Table = new TDsDbfTable(Host.get());
    Table->SetName("tblOrvane");
    Table->SetDatabase(database);
    Table->SetCodePage(dBASE_RUS_cp866);
    Table->SetReadOnly(true);
    Table->SetTableName("ORVANE.DBF");
    Table->Open();
    AddSourceAndStyles(Host.get());
    orv::ReadComponentFromText(Host.get(), kMainGridText);
    Grid = dynamic_cast<TcxGrid*>(Host->FindComponent("grdOrvane"));
    View = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("grdOrvaneDBTableView1"));
    ASSERT_NE(Grid, nullptr);
    ASSERT_NE(View, nullptr);
  }
  // The data source over the table and the four styles the description names.
  void AddSourceAndStyles(TComponent* host) {
    auto* source = new TDataSource(host);
    source->SetName("dsOrvane");
    source->SetDataSet(Table);
    const TColor colors[] = {clWhite, TColor(0xF0F0F0), TColor(0xB6B6B6), clWhite};
    for (Integer i = 0; i < 4; ++i) {
      auto* style = new TcxStyle(host);
      style->SetName("cxStyle" + IntToStr(i + 1));
      style->SetColor(colors[i]);
    }
  }
  void TearDown() override {
    Host.reset();
    orv::headless::Reset();
  }

  TcxGridDBColumn* Column(const char* name) const {
    return dynamic_cast<TcxGridDBColumn*>(Host->FindComponent(AnsiString("grdOrvaneDBTableView1") + name));
  }
  // The display texts of a column, row by row.
  std::vector<AnsiString> ColumnTexts(TcxGridColumn* column) const {
    std::vector<AnsiString> texts;
    TcxGridViewData* data = View->GetViewData();
    for (Integer i = 0; i < data->GetRowCount(); ++i) texts.push_back(data->GetRow(i)->GetDisplayTexts(column->GetIndex()));
    return texts;
  }
  // What the dataset itself lets through, walking it.
  Integer DataSetCount() { return Integer(orv::test::DataSetIds(Table).size()); }

  dbftest::TTempDir Temp;
  Owned<TGridDBHost> Host;
  TDsDbfTable* Table = nullptr;
  TcxGrid* Grid = nullptr;
  TcxGridDBTableView* View = nullptr;
};

TEST_F(GridDBTableViewTest, TheDescribedViewShowsTheTablesRecordsThroughColumnsBoundByFieldName) {
  ASSERT_EQ(View->GetColumnCount(), 4);
  EXPECT_EQ(Grid->GetRootLevel()->GetItem(0)->GetGridView(), View);
  EXPECT_EQ(Column("COUNTRY")->GetDataBinding()->GetFieldName(), "COUNTRY");
  EXPECT_EQ(Column("CITY")->GetDataBinding()->GetField(), Table->FieldByName("CITY"));
  EXPECT_EQ(Column("COUNTRY")->GetCaption(), "Страна"_a);
  EXPECT_FALSE(Column("LAT")->GetVisible());
  EXPECT_EQ(View->GetVisibleColumnCount(), 3);

  const Integer count = View->GetDataController()->GetRecordCount();
  EXPECT_EQ(count, DataSetCount());
  EXPECT_GT(count, 10);
  // Row by row the texts are the dataset's, in its order.
  std::vector<AnsiString> cities;
  for (Table->First(); !Table->GetEOF(); Table->Next()) cities.push_back(Table->FieldByName("CITY")->GetAsString());
  EXPECT_EQ(ColumnTexts(Column("CITY")), cities);
}

// The program's table closed and opened again, with a scroll handler that closes and opens it
// once more while the view reads it: the view shows the table's towns, once each.
TEST_F(GridDBTableViewTest, ATableReopenedByItsScrollHandlerWhileItOpensShowsItsTownsOnce) {
  std::vector<AnsiString> cities;
  for (Table->First(); !Table->GetEOF(); Table->Next()) cities.push_back(Table->FieldByName("CITY")->GetAsString());
  Table->Close();
  ASSERT_EQ(View->GetDataController()->GetRecordCount(), 0);
  std::unique_ptr<orv::test::TTableReopener, orv::FreeDeleter> reopener(new orv::test::TTableReopener);
  Table->SetAfterScroll(TDataSetNotifyEvent(reopener.get(), &orv::test::TTableReopener::Scrolled));
  reopener->ReopenAt = 4;
  Table->Open();
  Table->SetAfterScroll(TDataSetNotifyEvent());
  EXPECT_GT(reopener->Scrolls, reopener->ReopenAt);
  EXPECT_EQ(View->GetDataController()->GetRecordCount(), Integer(cities.size()));
  EXPECT_EQ(ColumnTexts(Column("CITY")), cities);
  EXPECT_EQ(Column("CITY")->GetDataBinding()->GetField(), Table->FieldByName("CITY"));
}

// Closes and opens its table again once on each of several walks, up to a limit.
class TWalkByWalkReopener : public TObject {
  ORV_CLASS(TWalkByWalkReopener, TObject)
 public:
  TWalkByWalkReopener() = default;
  void Scrolled(TDataSet* dataSet) {
    // A walk of the fixture's towns takes some fifteen scrolls: at most one reopen on each.
    if (++Scrolls % 20 != 4 || Reopens >= Limit) return;
    ++Reopens;
    dataSet->Close();
    dataSet->Open();
  }
  Integer Scrolls = 0;
  Integer Reopens = 0;
  Integer Limit = 0;
};

// The program's table opened with a scroll handler that closes and opens it again on two or more
// of the view's walks of it: the view reads it again after each, and shows the table's towns
// once each through its column bound to the town field the table has now.
TEST_F(GridDBTableViewTest, ATableReopenedByItsScrollHandlerOnSeveralWalksShowsItsTownsOnce) {
  std::vector<AnsiString> cities;
  for (Table->First(); !Table->GetEOF(); Table->Next()) cities.push_back(Table->FieldByName("CITY")->GetAsString());
  std::unique_ptr<TWalkByWalkReopener, orv::FreeDeleter> reopener(new TWalkByWalkReopener);
  for (const Integer limit : {2, 5}) {
    SCOPED_TRACE(limit);
    Table->Close();
    ASSERT_EQ(View->GetDataController()->GetRecordCount(), 0);
    reopener->Scrolls = reopener->Reopens = 0;
    reopener->Limit = limit;
    Table->SetAfterScroll(TDataSetNotifyEvent(reopener.get(), &TWalkByWalkReopener::Scrolled));
    Table->Open();
    Table->SetAfterScroll(TDataSetNotifyEvent());
    EXPECT_EQ(reopener->Reopens, limit);
    EXPECT_EQ(View->GetDataController()->GetRecordCount(), Integer(cities.size()));
    EXPECT_EQ(ColumnTexts(Column("CITY")), cities);
    EXPECT_EQ(Column("CITY")->GetDataBinding()->GetField(), Table->FieldByName("CITY"));
  }
}

// A program asking for the missing columns gets one for each field no column shows yet, named
// after the view and the field, made under the hourglass.
TEST_F(GridDBTableViewTest, CreatingTheMissingItemsAddsAColumnForEachOtherFieldUnderTheHourglass) {
  ASSERT_EQ(View->GetColumnCount(), 4);
  ASSERT_EQ(Screen->GetCursor(), crDefault);
  Host->InsertCursors.clear();
  View->GetDataController()->CreateAllItems(true);
  ASSERT_EQ(View->GetColumnCount(), Table->GetFieldCount());
  for (Integer i = 0; i < Table->GetFieldCount(); ++i) {
    const AnsiString field = Table->GetFields().GetField(i)->GetFieldName();
    auto* column = dynamic_cast<TcxGridDBColumn*>(Host->FindComponent("grdOrvaneDBTableView1" + field));
    ASSERT_NE(column, nullptr) << field;
    EXPECT_EQ(column->GetDataBinding()->GetFieldName(), field);
  }
  EXPECT_EQ(Column("COUNTRY")->GetCaption(), "Страна"_a) << "the column there already stays";
  ASSERT_FALSE(Host->InsertCursors.empty());
  for (TCursor cursor : Host->InsertCursors) EXPECT_EQ(cursor, crHourGlass);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(GridDBTableViewTest, TheMainWindowsOptionsAllTakeEffect) {
  TcxGridTableOptionsView* view = View->GetOptionsView();
  EXPECT_TRUE(view->GetColumnAutoWidth());
  EXPECT_TRUE(view->GetCellEndEllipsis());
  EXPECT_TRUE(view->GetHeaderEndEllipsis());
  EXPECT_TRUE(view->GetIndicator());
  EXPECT_EQ(view->GetIndicatorWidth(), 15);
  EXPECT_EQ(view->GetGridLines(), glVertical);
  EXPECT_FALSE(view->GetGroupByBox());
  EXPECT_EQ(view->GetGroupRowStyle(), grsOffice11);
  EXPECT_EQ(View->GetFilterBox()->GetVisible(), fvNever);
  EXPECT_TRUE(View->GetOptionsCustomize()->GetColumnsQuickCustomization());
  EXPECT_FALSE(View->GetOptionsData()->GetEditing());
  EXPECT_FALSE(View->GetOptionsData()->GetInserting());
  EXPECT_FALSE(View->GetOptionsData()->GetDeleting());
  EXPECT_FALSE(View->GetOptionsSelection()->GetCellSelect());
  EXPECT_TRUE(View->GetDataController()->GetOptions().Contains(dcoAnsiSort));
  EXPECT_EQ(View->GetStyles()->GetContentEven(), Host->FindComponent("cxStyle2"));
  EXPECT_EQ(View->GetStyles()->GetContentOdd(), Host->FindComponent("cxStyle1"));
  EXPECT_EQ(View->GetStyles()->GetSelection(), Host->FindComponent("cxStyle3"));
  EXPECT_EQ(View->GetStyles()->GetBackground(), Host->FindComponent("cxStyle4"));
  // Even and odd rows take their styles' colours.
  TcxViewParams even, odd;
  View->GetStyles()->GetContentParams(View->GetViewData()->GetRow(0), Column("CITY"), even);
  View->GetStyles()->GetContentParams(View->GetViewData()->GetRow(1), Column("CITY"), odd);
  EXPECT_EQ(even.Color, TColor(0xF0F0F0));
  EXPECT_EQ(odd.Color, clWhite);
  // Read-only: no column can be edited.
  EXPECT_FALSE(Column("CITY")->CanEdit());
  EXPECT_FALSE(Column("COUNTRY")->CanGroup());
  EXPECT_FALSE(Column("G_DOLG")->CanSort());
  EXPECT_TRUE(Column("CITY")->CanSort());
  EXPECT_EQ(Column("COUNTRY")->GetHeaderAlignmentHorz(), taCenter);
  EXPECT_EQ(Column("COUNTRY")->GetWidth(), 150);
}

TEST_F(GridDBTableViewTest, UnderTheGridsLockASearchLaysTheViewOutAsOftenForManyFilterPiecesAsForOne) {
  // The same grid, shown, with a view whose layout counts its calculations.
  Owned<TGridDBHost> host(new TGridDBHost(nullptr));
  host->AfterConstruction();
  host->SetName("Host2");
  AddSourceAndStyles(host.get());
  AnsiString text = kMainGridText;
  text.replace(text.find(": TcxGridDBTableView"), 20, ": TCountingDBTableView");
  orv::ReadComponentFromText(host.get(), text);
  auto* grid = static_cast<TcxGrid*>(host->FindComponent("grdOrvane"));
  auto* view = dynamic_cast<TCountingDBTableView*>(host->FindComponent("grdOrvaneDBTableView1"));
  ASSERT_NE(view, nullptr);
  host->SetBounds(0, 0, 700, 400);
  host->Show();
  Application->ProcessMessages();

  // The search road as the program runs it: the grid locked, the filter text set piece by piece
  // inside one batch of the table.
  auto search = [&](const std::vector<AnsiString>& pieces) {
    TCountingViewInfo::Calculations = 0;
    grid->BeginUpdate();
    orv::test::Search(Table, pieces);
    grid->EndUpdate();
    Application->ProcessMessages();
    EXPECT_EQ(view->GetDataController()->GetRecordCount(), DataSetCount());
    return TCountingViewInfo::Calculations;
  };
  const Integer onePiece = search({"(COUNTRY = 'Россия')"_a});
  const Integer threePieces = search({"(COUNTRY = 'Россия')"_a, " and (CITY = 'М*')"_a, " and (LAT > 50)"_a});
  EXPECT_GE(onePiece, 1);
  EXPECT_EQ(threePieces, onePiece);
  EXPECT_GT(DataSetCount(), 0);
  EXPECT_LT(DataSetCount(), 10);
  for (Integer i = 0; i < view->GetViewData()->GetRowCount(); ++i)
    EXPECT_EQ(view->GetViewData()->GetRow(i)->GetDisplayTexts(1).substr(0, 1), "М"_a);
  EXPECT_EQ(search({}), onePiece);
  EXPECT_GT(view->GetDataController()->GetRecordCount(), 10);
}

TEST_F(GridDBTableViewTest, SortingByAColumnOrdersRussianNamesAsTheLocaleDoes) {
  Column("COUNTRY")->SetSortOrder(soAscending);
  std::vector<AnsiString> countries = ColumnTexts(Column("COUNTRY"));
  std::vector<AnsiString> expected = countries;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const AnsiString& a, const AnsiString& b) { return AnsiCompareStr(a, b) < 0; });
  EXPECT_EQ(countries, expected);
  // The locale puts "Сан-Томе и Принсипи" before "США" (the byte order would not).
  const auto santome = std::find(countries.begin(), countries.end(), "Сан-Томе и Принсипи"_a);
  const auto usa = std::find(countries.begin(), countries.end(), "США"_a);
  ASSERT_NE(santome, countries.end());
  ASSERT_NE(usa, countries.end());
  EXPECT_LT(santome, usa);

  Column("COUNTRY")->SetSortOrder(soDescending);
  countries = ColumnTexts(Column("COUNTRY"));
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(countries.front(), expected.front());
  EXPECT_EQ(countries.back(), expected.back());
}

TEST_F(GridDBTableViewTest, TheFilterRowFiltersTheTablesRecords) {
  View->GetFilterRow()->SetVisible(true);
  TcxGridFilterRow* filterRow = View->GetViewData()->GetFilterRow();
  ASSERT_NE(filterRow, nullptr);
  filterRow->SetValue(Column("CITY")->GetIndex(), "Мос%"_a);
  TcxFilterCriteriaItem* condition = filterRow->GetFilterCriteriaItem(Column("CITY")->GetIndex());
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(condition->GetOperatorCode(), focLike);
  for (const AnsiString& city : ColumnTexts(Column("CITY"))) EXPECT_EQ(city.substr(0, 3), "Мос"_a);
  EXPECT_GE(View->GetDataController()->GetRecordCount(), 2);
}

// A top above the first loaded record moves the grid-mode buffer back, except while the layout
// checks its coordinates: then the top only comes back to the first loaded record.
TEST_F(GridDBTableViewTest, InGridModeATopBeforeTheBufferMovesItOnlyOutsideTheCoordinateCheck) {
  auto* dc = dynamic_cast<TcxDBDataController*>(View->GetDataController());
  ASSERT_NE(dc, nullptr);
  dc->GetDataModeController()->SetGridModeBufferCount(5);
  dc->GetDataModeController()->SetGridMode(true);
  TcxCustomGridTableController* c = View->GetTableController();
  ASSERT_TRUE(c->GoToFirst());
  for (Integer step = 0; step < 8; ++step) ASSERT_TRUE(c->GoToNext()) << step;
  TcxGridDBColumn* city = Column("CITY");
  ASSERT_NE(city, nullptr);
  const std::vector<AnsiString> loaded = ColumnTexts(city);
  ASSERT_EQ(loaded.size(), 5u);

  c->SetTopRecordIndexValue(-2);
  c->CheckCoordinatesGuarded();
  EXPECT_EQ(c->GetTopRecordIndex(), 0);
  EXPECT_EQ(ColumnTexts(city), loaded);

  c->SetTopRecordIndex(-2);
  EXPECT_EQ(c->GetTopRecordIndex(), 0);
  EXPECT_NE(ColumnTexts(city), loaded);
}

TEST_F(GridDBTableViewTest, InGridModeTheRecordWalkMovesTheBufferAtItsEndsAndReachesTheDatasetsEnds) {
  const std::vector<Integer> ids = orv::test::DataSetIds(Table);
  ASSERT_GT(ids.size(), 12u);
  auto* dc = dynamic_cast<TcxDBDataController*>(View->GetDataController());
  ASSERT_NE(dc, nullptr);
  dc->GetDataModeController()->SetGridModeBufferCount(5);
  dc->GetDataModeController()->SetGridMode(true);
  ASSERT_TRUE(dc->IsGridMode());
  TcxCustomGridTableController* c = View->GetTableController();
  auto currentId = [&] { return Table->FieldByName("ID")->GetAsInteger(); };

  ASSERT_TRUE(c->GoToFirst());
  EXPECT_EQ(currentId(), ids[0]);
  EXPECT_TRUE(c->IsStart());
  // Down past the fifth loaded record: the buffer moves on, a record at a time.
  for (Integer step = 1; step <= 8; ++step) {
    ASSERT_TRUE(c->GoToNext()) << step;
    EXPECT_EQ(currentId(), ids[step]) << step;
  }
  EXPECT_EQ(dc->GetRecordCount(), 5);
  EXPECT_FALSE(c->IsStart());
  EXPECT_FALSE(c->IsFinish());
  // Back up past the first loaded record.
  for (Integer step = 7; step >= 0; --step) {
    ASSERT_TRUE(c->GoToPrev()) << step;
    EXPECT_EQ(currentId(), ids[step]) << step;
  }
  // The dataset tells its beginning once a step tried to go before it.
  EXPECT_FALSE(c->GoToPrev());
  EXPECT_EQ(currentId(), ids[0]);
  EXPECT_TRUE(c->IsStart());

  // The last record of the walk that stays in the view is the last one loaded; the walk that may go
  // into details (the navigator's last-record button, Ctrl+End) reaches the dataset's last record,
  // and the first is the dataset's again after it.
  ASSERT_TRUE(c->GoToLast());
  EXPECT_EQ(currentId(), ids[4]);
  EXPECT_FALSE(c->IsFinish());
  ASSERT_TRUE(c->GoToLast(true));
  EXPECT_EQ(currentId(), ids.back());
  EXPECT_TRUE(c->IsFinish());
  ASSERT_TRUE(c->GoToFirst());
  View->DoAction(NBDI_LAST);
  EXPECT_EQ(currentId(), ids.back());
  EXPECT_TRUE(c->IsFinish());
  EXPECT_FALSE(c->GoToNext());
  ASSERT_TRUE(c->GoToPrev());
  EXPECT_EQ(currentId(), ids[ids.size() - 2]);
  ASSERT_TRUE(c->GoToFirst());
  EXPECT_EQ(currentId(), ids[0]);

  // A top record beyond the loaded records moves the buffer instead.
  c->SetTopRecordIndex(-3);
  EXPECT_EQ(c->GetTopRecordIndex(), 0);
}

TEST_F(GridDBTableViewTest, InGridModeAResizedViewChecksItsBufferOnceAfterTheNewLayout) {
  auto* dc = dynamic_cast<TcxDBDataController*>(View->GetDataController());
  ASSERT_NE(dc, nullptr);
  TcxCustomGridTableController* c = View->GetTableController();
  Host->SetBounds(0, 0, 700, 400);
  Host->Show();
  Grid->SetHeight(150);
  orv::headless::AdvanceTime(10);
  EXPECT_FALSE(c->IsCheckTopRecordIndexPosted());  // not in grid mode

  dc->GetDataModeController()->SetGridModeBufferCount(5);
  dc->GetDataModeController()->SetGridMode(true);
  orv::headless::AdvanceTime(10);
  EXPECT_FALSE(c->IsCheckTopRecordIndexPosted());
  // Two size changes post one check, which runs on the timer and refills the buffer.
  View->BoundsChanged(false, false);
  View->BoundsChanged(false, false);
  EXPECT_TRUE(c->IsCheckTopRecordIndexPosted());
  Table->Next();
  Table->Next();
  const Integer current = Table->FieldByName("ID")->GetAsInteger();
  orv::headless::AdvanceTime(20);
  EXPECT_FALSE(c->IsCheckTopRecordIndexPosted());
  orv::headless::AdvanceTime(20);
  EXPECT_FALSE(c->IsCheckTopRecordIndexPosted());  // the refill does not post another check
  EXPECT_EQ(dc->GetRecordCount(), 5);
  // The refilled buffer holds the dataset's current record, and the view focuses it.
  TcxCustomGridRecord* focused = c->GetFocusedRecord();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(Table->FieldByName("ID")->GetAsInteger(), current);
}

TEST_F(GridDBTableViewTest, InGridModeTheDefaultBufferHoldsTheRowsOfAScreenNotThoseShownNow) {
  // The program's own table, with more towns than a screen shows.
  Table->Close();
  std::filesystem::copy_file(std::string(ORV_SOURCE_DIR) + "/DB/ORVANE.DBF", Temp.Dir + "/ORVANE.DBF",
                             std::filesystem::copy_options::overwrite_existing);
  Table->Open();
  auto* dc = dynamic_cast<TcxDBDataController*>(View->GetDataController());
  ASSERT_NE(dc, nullptr);
  Host->SetBounds(0, 0, 700, 400);
  Host->Show();
  Grid->SetHeight(157);
  orv::headless::AdvanceTime(10);
  dc->GetDataModeController()->SetGridMode(true);
  orv::headless::AdvanceTime(20);
  auto* viewInfo = dynamic_cast<TcxGridTableViewInfo*>(View->GetViewInfo());
  ASSERT_NE(viewInfo, nullptr);
  TcxGridRowsViewInfo* rows = viewInfo->RowsViewInfo();
  const Integer rowHeight = rows->GetDataRowHeight();
  ASSERT_GT(rowHeight, 0);
  const Integer screenRows = Screen->GetHeight() / rowHeight + 2;
  ASSERT_GT(Table->GetRecordCount(), screenRows);
  // A height that cuts the last row.
  if (rows->PartVisibleCount() == rows->GetVisibleCount()) {
    Grid->SetHeight(Grid->GetHeight() + rowHeight / 2);
    orv::headless::AdvanceTime(20);
    rows = viewInfo->RowsViewInfo();
  }
  EXPECT_EQ(dc->GetGridModeBufferCount(), screenRows);
  EXPECT_EQ(dc->GetRecordCount(), screenRows);
  // The last row, cut by the bottom edge, shows a town too.
  ASSERT_GT(rows->PartVisibleCount(), rows->GetVisibleCount());
  EXPECT_LE(rows->PartVisibleCount(), dc->GetRecordCount());
  EXPECT_NE(rows->Row(rows->PartVisibleCount() - 1), nullptr);
  // A taller view needs no other buffer.
  Grid->SetHeight(380);
  orv::headless::AdvanceTime(20);
  EXPECT_GT(View->GetTableController()->GetVisibleRecordCount(), 15);
  EXPECT_EQ(dc->GetRecordCount(), screenRows);
}

// The fixture's towns copied into a memory dataset, bound to the view in place of the table: unlike
// the table it counts its records by number, and it may be appended to.
TRxMemoryData* BindMemoryCopyOfTheTowns(TComponent* host, TDsDbfTable* table) {
  auto* memory = new TRxMemoryData(host);
  memory->LoadRecordsFrom(table);
  memory->First();
  dynamic_cast<TDataSource*>(host->FindComponent("dsOrvane"))->SetDataSet(memory);
  return memory;
}

TEST_F(GridDBTableViewTest, InGridModeOverRecordNumbersTheScrollBarFollowsTheDatasetAndItsCodesMoveIt) {
  TRxMemoryData* towns = BindMemoryCopyOfTheTowns(Host.get(), Table);
  auto* dc = dynamic_cast<TcxGridDBDataController*>(View->GetDataController());
  ASSERT_NE(dc, nullptr);
  TcxCustomGridTableController* c = View->GetTableController();
  TcxGridSite* site = View->GetSite();
  View->GetOptionsView()->SetGridLines(glBoth);  // vertical lines alone let rows differ in height
  Host->SetBounds(0, 0, 700, 400);
  Host->Show();
  Grid->SetHeight(90);  // a few rows against the fourteen towns
  orv::headless::AdvanceTime(10);
  auto currentId = [&] { return towns->FieldByName("ID")->GetAsInteger(); };
  const std::vector<Integer> ids = orv::test::DataSetIds(towns);
  const Integer total = Integer(ids.size());
  ASSERT_EQ(towns->GetRecordCount(), total);

  // Outside grid mode the bar runs over the loaded records and a page code moves only the top,
  // by the rows shown less one.
  ASSERT_TRUE(c->GoToFirst());
  Integer position = 0;
  c->Scroll(sbVertical, scPageDown, position);
  const Integer visible = c->GetVisibleRecordCount();
  ASSERT_GT(visible, 1);
  ASSERT_GT(total, 3 * visible);
  EXPECT_FALSE(dc->SupportsRecNoScrolling());
  EXPECT_EQ(c->GetTopRecordIndex(), visible - 1);
  EXPECT_EQ(position, visible - 1);
  EXPECT_EQ(currentId(), ids[0]);
  EXPECT_EQ(c->GetScrollBarRecordCount(), total);

  dc->GetDataModeController()->SetGridModeBufferCount(visible + 2);
  dc->GetDataModeController()->SetGridMode(true);
  orv::headless::AdvanceTime(10);
  ASSERT_TRUE(dc->IsGridMode());
  ASSERT_TRUE(dc->SupportsRecNoScrolling());
  ASSERT_EQ(dc->GetRecordCount(), visible + 2);
  ASSERT_TRUE(c->GoToFirst());
  // The range is the dataset's records and a page more, whatever the buffer holds; the position
  // is the dataset's record number, wherever the record stands in the buffer.
  EXPECT_EQ(c->GetScrollBarRecordCount(), total + visible - 1);
  EXPECT_EQ(c->GetScrollBarPos(), 0);
  for (Integer i = 0; i < visible + 3; ++i) ASSERT_TRUE(c->GoToNext());
  EXPECT_EQ(c->GetScrollBarPos(), visible + 3);
  orv::headless::AdvanceTime(10);
  EXPECT_EQ(site->GetVScrollBar()->GetMax(), total + visible - 2);
  EXPECT_EQ(site->GetVScrollBar()->GetPosition(), visible + 3);

  // Page Down on the bar: the focus goes to the last record shown, then a page on, by the dataset,
  // the last record shown staying on top.
  ASSERT_TRUE(c->GoToFirst());
  position = 0;
  c->Scroll(sbVertical, scPageDown, position);
  EXPECT_EQ(currentId(), ids[visible - 1]);
  EXPECT_EQ(position, visible - 1);
  c->Scroll(sbVertical, scPageDown, position);
  EXPECT_EQ(currentId(), ids[2 * visible - 2]);
  EXPECT_EQ(position, 2 * visible - 2);
  EXPECT_EQ(towns->GetRecNo(), 2 * visible - 1);
  // Page Up: the top record shown, then the page that ends at it.
  c->Scroll(sbVertical, scPageUp, position);
  EXPECT_EQ(currentId(), ids[visible - 1]);
  EXPECT_EQ(position, visible - 1);
  c->Scroll(sbVertical, scPageUp, position);
  EXPECT_EQ(currentId(), ids[0]);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(towns->GetRecNo(), 1);

  // A line moves the dataset a record; a position moves it to that record number.
  const Integer before = towns->GetRecNo();
  c->Scroll(sbVertical, scLineDown, position);
  EXPECT_EQ(towns->GetRecNo(), before + 1);
  EXPECT_EQ(position, before);
  c->Scroll(sbVertical, scLineUp, position);
  EXPECT_EQ(towns->GetRecNo(), before);
  position = 2 * visible + 1;
  c->Scroll(sbVertical, scPosition, position);
  EXPECT_EQ(currentId(), ids[2 * visible + 1]);
  EXPECT_EQ(position, 2 * visible + 1);
  ASSERT_NE(c->GetFocusedRecord(), nullptr);
  EXPECT_EQ(c->GetFocusedRecord()->GetDisplayTexts(Column("CITY")->GetIndex()),
            towns->FieldByName("CITY")->GetAsString());
}

TEST_F(GridDBTableViewTest, InGridModeOverRecordNumbersALineDownAtTheLastRecordAppendsNothingButTheNextKeyDoes) {
  TRxMemoryData* towns = BindMemoryCopyOfTheTowns(Host.get(), Table);
  auto* dc = dynamic_cast<TcxGridDBDataController*>(View->GetDataController());
  ASSERT_NE(dc, nullptr);
  TcxCustomGridTableController* c = View->GetTableController();
  View->GetOptionsView()->SetGridLines(glBoth);
  View->GetOptionsData()->SetAppending(true);
  Host->SetBounds(0, 0, 700, 400);
  Host->Show();
  Grid->SetHeight(90);
  orv::headless::AdvanceTime(10);
  dc->GetDataModeController()->SetGridModeBufferCount(c->GetVisibleRecordCount() + 2);
  dc->GetDataModeController()->SetGridMode(true);
  orv::headless::AdvanceTime(10);
  ASSERT_TRUE(dc->SupportsRecNoScrolling());
  const Integer total = towns->GetRecordCount();
  const Integer lastId = orv::test::DataSetIds(towns).back();

  ASSERT_TRUE(c->GoToLast(true));
  ASSERT_TRUE(c->CanAppend(true));
  Integer position = 0;
  c->Scroll(sbVertical, scLineDown, position);
  EXPECT_EQ(dc->GetEditState() & TcxCustomDataController::dceInsert, 0);
  EXPECT_EQ(towns->GetState(), dsBrowse);
  EXPECT_EQ(towns->FieldByName("ID")->GetAsInteger(), lastId);
  EXPECT_EQ(position, total - 1);
  EXPECT_TRUE(c->GetAllowAppend()) << "appending is allowed again once the line is scrolled";

  // The step down that is no scrolling appends, as the view's options allow.
  c->GoToNext();
  EXPECT_NE(dc->GetEditState() & TcxCustomDataController::dceInsert, 0);
  EXPECT_EQ(towns->GetState(), dsInsert);
  dc->Cancel();
  EXPECT_EQ(towns->GetRecordCount(), total);
}

}  // namespace
}  // namespace grid_db_test

namespace grid_db_test {
namespace {

TEST_F(GridDBTableViewTest, AValueTypedIntoACellIsTheDatasetRecordsWhenDownLeavesIt) {
  TRxMemoryData* towns = BindMemoryCopyOfTheTowns(Host.get(), Table);
  TcxCustomGridTableController* c = View->GetTableController();
  View->GetOptionsData()->SetEditing(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  Column("CITY")->GetOptions()->SetEditing(true);
  Host->SetBounds(0, 0, 700, 400);
  Host->Show();
  orv::headless::AdvanceTime(10);
  View->GetSite()->SetFocus();
  c->GoToFirst();
  Column("CITY")->SetFocused(true);
  orv::headless::ProcessMessages();
  auto cityAt = [&](Integer recNo) {
    towns->SetRecNo(recNo);
    return towns->FieldByName("CITY")->GetAsString();
  };
  const AnsiString second = cityAt(2);
  c->GoToFirst();
  orv::headless::ProcessMessages();
  orv::headless::PressKey(VK_F2);
  orv::headless::ProcessMessages();
  ASSERT_TRUE(c->IsEditing());
  orv::headless::TypeUtf8("Самара");
  orv::headless::PressKey(VK_DOWN);
  orv::headless::ProcessMessages();
  EXPECT_EQ(c->GetFocusedRecordIndex(), 1);
  EXPECT_EQ(towns->GetState(), dsBrowse);
  EXPECT_EQ(cityAt(1), "Самара"_a);
  EXPECT_EQ(cityAt(2), second);
}

}  // namespace
}  // namespace grid_db_test

namespace grid_db_test {
namespace {

// The program's data source handed another open dataset (here a memory copy of the towns with
// two towns fewer and one renamed) shows that dataset's towns through the same columns, bound to
// its fields; handed the table back, the table's towns again.
TEST_F(GridDBTableViewTest, ASourceSwitchedToAnotherOpenDatasetShowsItsTowns) {
  Host->SetBounds(0, 0, 700, 400);
  Host->Show();
  orv::headless::AdvanceTime(10);
  TcxCustomDataController* dc = View->GetDataController();
  const Integer tableCount = DataSetCount();
  ASSERT_EQ(dc->GetRecordCount(), tableCount);
  auto* memory = new TRxMemoryData(Host.get());
  memory->LoadRecordsFrom(Table);
  memory->First();
  memory->Delete();
  memory->Delete();
  memory->Edit();
  memory->FieldByName("CITY")->SetAsString("Самара"_a);
  memory->Post();
  memory->First();
  auto* source = dynamic_cast<TDataSource*>(Host->FindComponent("dsOrvane"));
  source->SetDataSet(memory);
  orv::headless::AdvanceTime(10);
  EXPECT_EQ(Column("CITY")->GetDataBinding()->GetField(), memory->FieldByName("CITY"));
  EXPECT_EQ(dc->GetRecordCount(), tableCount - 2);
  std::vector<AnsiString> cities;
  for (memory->First(); !memory->GetEOF(); memory->Next()) cities.push_back(memory->FieldByName("CITY")->GetAsString());
  EXPECT_EQ(ColumnTexts(Column("CITY")), cities);
  source->SetDataSet(Table);
  orv::headless::AdvanceTime(10);
  EXPECT_EQ(Column("CITY")->GetDataBinding()->GetField(), Table->FieldByName("CITY"));
  EXPECT_EQ(dc->GetRecordCount(), tableCount);
}

}  // namespace
}  // namespace grid_db_test

namespace grid_db_test {
namespace {

// A column of no width of its own is as wide as its field's display width in "0"s plus 4, but
// never narrower than the column's minimum width.
TEST_F(GridDBTableViewTest, AColumnsWidthFromItsFieldNeverFallsBelowItsMinimumWidth) {
  View->GetOptionsView()->SetColumnAutoWidth(false);
  TcxGridDBColumn* lat = Column("LAT");
  lat->SetVisible(true);
  TcxCanvas* canvas = View->GetViewInfo()->Canvas();
  TcxViewParams params;
  lat->GetStyles()->GetContentParams(nullptr, params);
  if (params.Font) canvas->SetFont(params.Font);
  const Integer zero = canvas->TextWidth("0");
  ASSERT_GT(zero, 0);

  Table->FieldByName("LAT")->SetDisplayWidth(25);
  EXPECT_EQ(lat->GetWidth(), 25 * zero + 4);

  Table->FieldByName("LAT")->SetDisplayWidth(1);
  ASSERT_LT(zero + 4, lat->GetMinWidth());
  EXPECT_EQ(lat->GetWidth(), lat->GetMinWidth());
  lat->SetMinWidth(zero + 6);
  EXPECT_EQ(lat->GetWidth(), zero + 6);
  orv::headless::ProcessMessages();
  TcxGridHeaderViewInfo* header = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->HeaderViewInfo();
  ASSERT_EQ(header->GetItemColumn(header->Count() - 1), lat);
  EXPECT_GE(header->Item(header->Count() - 1)->GetBounds().Width(), zero + 6) << "the header shows the minimum";
}

}  // namespace
}  // namespace grid_db_test

namespace grid_db_test {
namespace {

// A second click on the focused cell, without ImmediateEditor, opens its editor once the
// double-click time has passed: unless the click was half of a double click, or the focus went on
// to another town meanwhile.
class GridDBDelayedEditorTest : public GridDBTableViewTest {
 protected:
  void SetUp() override {
    GridDBTableViewTest::SetUp();
    BindMemoryCopyOfTheTowns(Host.get(), Table);
    View->GetOptionsData()->SetEditing(true);
    View->GetOptionsSelection()->SetCellSelect(true);
    View->GetOptionsBehavior()->SetImmediateEditor(false);
    Column("CITY")->GetOptions()->SetEditing(true);
    Host->SetBounds(0, 0, 700, 400);
    Host->Show();
    orv::headless::AdvanceTime(10);
    View->GetSite()->SetFocus();
    C()->GoToFirst();
    orv::headless::ProcessMessages();
  }
  TcxCustomGridTableController* C() { return View->GetTableController(); }
  TPoint CellPoint(Integer row, TcxGridColumn* col) {
    auto* rows = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo();
    auto* rvi = dynamic_cast<TcxCustomGridRecordViewInfo*>(rows->Row(row));
    const TRect b = rvi->GetCellViewInfoByItem(col)->GetBounds();
    return View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  }
  AnsiString EditText() {
    auto* t = dynamic_cast<TcxCustomTextEdit*>(C()->GetEditingController()->GetEdit());
    return t ? t->GetText() : AnsiString("<no edit>");
  }
};

TEST_F(GridDBDelayedEditorTest, ADoubleClickOnTheFocusedCellOpensNoEditorLater) {
  Column("CITY")->SetFocused(true);
  orv::headless::ProcessMessages();
  Integer doubleClicks = 0;
  struct TCount {
    Integer* Count;
    void Handle(TcxCustomGridTableView*, TcxGridTableDataCellViewInfo*, TMouseButton, TShiftState, Boolean&) {
      ++*Count;
    }
  } counter{&doubleClicks};
  View->SetOnCellDblClick(TcxGridCellClickEvent(&counter, &TCount::Handle));
  const TPoint p = CellPoint(0, Column("CITY"));
  orv::headless::MouseMove(p.X, p.Y);
  for (const Boolean twice : {false, true}) {
    SCOPED_TRACE(twice ? "double click" : "single click");
    orv::headless::AdvanceTime(2000);
    if (twice)
      orv::headless::DoubleClick(p.X, p.Y);
    else
      orv::headless::Click(p.X, p.Y);
    orv::headless::ProcessMessages();
    EXPECT_FALSE(C()->IsEditing()) << "no editor before the double-click time";
    orv::headless::AdvanceTime(QueryDoubleClickTime() + 20);
    orv::headless::ProcessMessages();
    EXPECT_EQ(C()->IsEditing(), !twice);
    EXPECT_EQ(doubleClicks, twice ? 1 : 0);
    if (C()->IsEditing()) {
      orv::headless::PressKey(VK_ESCAPE);
      orv::headless::ProcessMessages();
    }
    ASSERT_FALSE(C()->IsEditing());
  }
}

TEST_F(GridDBDelayedEditorTest, AMoveToAnotherTownBeforeTheDoubleClickTimeOpensNoEditorThere) {
  Column("CITY")->SetFocused(true);
  orv::headless::ProcessMessages();
  const TPoint p = CellPoint(0, Column("CITY"));
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::AdvanceTime(2000);
  orv::headless::Click(p.X, p.Y);
  orv::headless::ProcessMessages();
  ASSERT_FALSE(C()->IsEditing());
  orv::headless::PressKey(VK_DOWN);
  orv::headless::ProcessMessages();
  ASSERT_EQ(C()->GetFocusedRecordIndex(), 1);
  ASSERT_FALSE(C()->IsEditing());
  orv::headless::AdvanceTime(QueryDoubleClickTime() + 20);
  orv::headless::ProcessMessages();
  EXPECT_EQ(C()->GetFocusedRecordIndex(), 1);
  EXPECT_FALSE(C()->IsEditing()) << "editor opened on " << EditText();
}


// The grid's controller made to walk the table record by record on every load: it adds to the
// hook each record read calls, as a descendant may, counting the records it is told of.
class TWalkedDBDataController : public TcxGridDBDataController {
  ORV_CLASS(TWalkedDBDataController, TcxGridDBDataController)
 public:
  explicit TWalkedDBDataController(TComponent* owner) : TcxGridDBDataController(owner) {}
  void AfterReadRecord(Integer recordIndex) override {
    inherited::AfterReadRecord(recordIndex);
    ++Walked;
  }
  Integer Walked = 0;
};

class TWalkedDBTableView : public TcxGridDBTableView {
  ORV_CLASS(TWalkedDBTableView, TcxGridDBTableView)
 public:
  explicit TWalkedDBTableView(TComponent* owner) : TcxGridDBTableView(owner) {}
  TcxCustomDataControllerClass GetDataControllerClass() override { return TWalkedDBDataController::StaticClass(); }
};

}  // namespace

ORV_PUBLISH(TWalkedDBTableView) {}

namespace {

// What a view shows after a load: each row's record, every item's value (its type and text) and
// display text, the focused row and record, and the town the table stands on.
std::string LoadedState(TcxGridDBTableView* view, TDataSet* table) {
  TcxCustomDataController* dc = view->GetDataController();
  std::string out = "records " + std::to_string(dc->GetRecordCount()) + ", focused row " +
                    std::to_string(dc->GetFocusedRowIndex()) + " record " + std::to_string(dc->GetFocusedRecordIndex()) +
                    ", table on " + std::string(table->FieldByName("ID")->GetAsString()) + "\n";
  for (Integer row = 0; row < dc->GetRowCount(); ++row) {
    const Integer record = dc->GetRowInfo(row).RecordIndex;
    out += std::to_string(record) + ":";
    for (Integer item = 0; item < dc->GetItemCount(); ++item) {
      const Variant v = dc->GetValue(record, item);
      out += " " + std::to_string(int(VarType(v))) + "[" + std::string(VarIsNull(v) ? AnsiString("null") : VarToStr(v)) +
             "|" + std::string(dc->GetDisplayText(record, item)) + "]";
    }
    out += "\n";
  }
  return out;
}

}  // namespace

// The program's grid reads the table in bulk, which must leave it as the record-by-record walk
// does: the same towns in the same order, the same values and texts, and the focus and the table
// on the same town, when the grid is first bound, after a search and after the table's refresh.
TEST_F(GridDBTableViewTest, TheGridReadInBulkShowsWhatAWalkOfTheTableShows) {
  Grid->Free();
  Grid = nullptr;
  View = nullptr;
  auto loads = [&](const char* viewClass, Integer* walked) {
    orv::test::Search(Table, {});
    Table->First();
    Table->MoveBy(4);
    Owned<TGridDBHost> host(new TGridDBHost(nullptr));
    host->AfterConstruction();
    host->SetName("Host");
    auto* source = new TDataSource(host.get());
    source->SetName("dsOrvane");
    source->SetDataSet(Table);
    for (Integer i = 0; i < 4; ++i) (new TcxStyle(host.get()))->SetName("cxStyle" + IntToStr(i + 1));
    std::string text = kMainGridText;
    text.replace(text.find("TcxGridDBTableView"), std::strlen("TcxGridDBTableView"), viewClass);
    orv::ReadComponentFromText(host.get(), text.c_str());
    auto* view = dynamic_cast<TcxGridDBTableView*>(host->FindComponent("grdOrvaneDBTableView1"));
    std::vector<std::string> states;
    states.push_back(LoadedState(view, Table));
    // The program's columns: every field but the town's number.
    view->GetDataController()->CreateAllItems(true);
    host->FindComponent("grdOrvaneDBTableView1ID")->Free();
    states.push_back(LoadedState(view, Table));
    orv::test::Search(Table, {"(country = 'Р*')"_a});
    states.push_back(LoadedState(view, Table));
    Table->First();
    Table->MoveBy(2);
    Table->Refresh();
    states.push_back(LoadedState(view, Table));
    if (walked) *walked = static_cast<TWalkedDBDataController*>(view->GetDataController())->Walked;
    // The grid's own controller leaves the per-record hook as it is, so its loads may read in bulk.
    if (!walked) {
      EXPECT_TRUE(view->GetDataController()->KeepsAfterReadRecord());
    }
    return states;
  };
  auto compare = [&](const char* tableName) {
    Integer walked = 0;
    const std::vector<std::string> bulk = loads("TcxGridDBTableView", nullptr);
    const std::vector<std::string> walk = loads("TWalkedDBTableView", &walked);
    EXPECT_GT(walked, 0) << tableName;
    ASSERT_EQ(bulk.size(), walk.size());
    for (std::size_t i = 0; i < bulk.size(); ++i) {
      // The first line that differs, rather than the whole table.
      const auto [b, w] = std::mismatch(bulk[i].begin(), bulk[i].end(), walk[i].begin(), walk[i].end());
      const std::size_t at = std::size_t(b - bulk[i].begin());
      const std::size_t from = bulk[i].rfind('\n', at == 0 ? 0 : at - 1);
      const std::size_t start = from == std::string::npos ? 0 : from + 1;
      EXPECT_TRUE(bulk[i] == walk[i]) << tableName << ", load " << i << ": bulk " << bulk[i].substr(start, bulk[i].find('\n', at) - start)
                                      << " | walk " << walk[i].substr(start, walk[i].find('\n', at) - start);
      (void)w;
    }
  };
  // The fixture's towns (a town without a latitude among them), then the program's own table.
  compare("fixture");
  Table->Close();
  std::filesystem::copy_file(std::string(ORV_SOURCE_DIR) + "/DB/ORVANE.DBF", Temp.Dir + "/ORVANE.DBF",
                             std::filesystem::copy_options::overwrite_existing);
  Table->Open();
  compare("ORVANE.DBF");
}

namespace {

// The window a program keeps to its end and never frees, with the dataset it shows: still alive,
// and reachable, at exit.
TForm* gDBWindowLeftAliveAtExit = nullptr;

// A program shows a dataset-bound grid whose columns take the editors registered for their
// fields' types, and ends with the grid and its dataset still alive. At exit the registry ends
// first, then the global repository frees the registered items, telling the columns that use them.
[[noreturn]] void ShowADatasetBoundGridAndExit() {
  orv::test::ResetHeadlessDesktop();
  TForm* form = orv::test::MakeHeadlessForm({0, 0, 400, 200}).release();
  auto* data = new TRxMemoryData(form);
  data->GetFieldDefs().Add("ID", ftInteger);
  data->GetFieldDefs().Add("CITY", ftString, 40);
  data->GetFieldDefs().Add("CAPITAL", ftBoolean);
  data->Open();
  data->Append();
  data->FieldByName("ID")->SetAsInteger(7);
  data->FieldByName("CITY")->SetAsString("Орёл"_a);
  data->FieldByName("CAPITAL")->SetAsBoolean(false);
  data->Post();
  auto* source = new TDataSource(form);
  source->SetDataSet(data);
  auto* grid = new TcxGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 400, 200);
  auto* view = static_cast<TcxGridDBTableView*>(grid->CreateView(TcxGridDBTableView::StaticClass()));
  grid->AddLevel()->SetGridView(view);
  view->GetDataController()->SetDataSource(source);
  for (const char* name : {"ID", "CITY", "CAPITAL"}) view->CreateColumn()->GetDataBinding()->SetFieldName(name);
  form->Show();
  Application->ProcessMessages();
  gDBWindowLeftAliveAtExit = form;
  std::exit(0);
}

}  // namespace

// A program that leaves a dataset-bound grid alive at exit ends cleanly. The program is a fresh
// copy of this test binary, so its first uses are its own.
TEST(GridDBColumnsAtExit, AProgramThatLeavesTheGridAliveEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ShowADatasetBoundGridAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace grid_db_test
