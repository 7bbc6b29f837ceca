// Values changed in a shown table view, set by a program under the grid's update lock or typed
// into the in-place editor: whether sorted, filtered or grouped by the changed column or another,
// with footer and group summaries or merged cells, the view shows what a fresh layout of the
// rebuilt rows shows, the focus and the selection stay where that leaves them, and the data
// controller tells of every change as it would one by one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/editors/cxTextEdit.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"

namespace grid_table_view_test {
namespace {

// What the data controller tells its listeners, in order: "r<record>:<item>" for a record's
// change, "d" for the data's.
struct TValueNoticeLog {
  std::vector<std::string> Notices;
  void RecordChanged(TcxCustomDataController*, Integer recordIndex, Integer itemIndex) {
    Notices.push_back("r" + std::to_string(recordIndex) + ":" + std::to_string(itemIndex));
  }
  void DataChanged(TObject*) { Notices.push_back("d"); }
};

class GridValueChangesTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    ConfigureAsApplication();
    View->GetOptionsData()->SetEditing(true);
    View->GetOptionsSelection()->SetCellSelect(true);
    Grid->SetBounds(0, 0, 660, 360);
    FillTowns(20);
    DC()->SetOnRecordChanged(TcxDataRecordChangedEvent(&Log, &TValueNoticeLog::RecordChanged));
    DC()->SetOnDataChanged(TNotifyEvent(&Log, &TValueNoticeLog::DataChanged));
  }

  TcxCustomDataController* DC() const { return View->GetDataController(); }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  TcxGridColumn* Country() const { return View->GetColumn(0); }
  TcxGridColumn* City() const { return View->GetColumn(1); }
  void Press(Word key) {
    orv::headless::PressKey(key);
    Run();
  }

  // The records of the rows, the focused record and the selected ones, as the controller has them.
  std::vector<Integer> RowRecords() {
    std::vector<Integer> records;
    for (Integer row = 0; row < DC()->GetRowCount(); ++row) records.push_back(DC()->GetRowInfo(row).RecordIndex);
    return records;
  }
  std::vector<Integer> SelectedRecords() {
    std::vector<Integer> records;
    for (Integer i = 0; i < DC()->GetSelectedCount(); ++i)
      records.push_back(DC()->GetRowInfo(DC()->GetSelectedRowIndex(i)).RecordIndex);
    return records;
  }

  // What the view shows now against what it shows once its rows are rebuilt from the data and
  // laid out afresh.
  void ExpectAsAFreshLayoutShowsIt() {
    const orv::TSurface shown = Capture();
    const std::vector<Integer> rows = RowRecords(), selected = SelectedRecords();
    const Integer focused = DC()->GetFocusedRecordIndex();
    DC()->Refresh();
    EXPECT_EQ(CountDifferingPixels(shown, FreshFullPaint()), 0);
    EXPECT_EQ(rows, RowRecords());
    EXPECT_EQ(selected, SelectedRecords());
    EXPECT_EQ(focused, DC()->GetFocusedRecordIndex());
  }

  TValueNoticeLog Log;
};

// How the view stands when the values change.
enum TValueChangeSetting {
  vcsPlain,
  vcsSortedByTheColumn,
  vcsSortedByAnother,
  vcsFilteredOnTheColumn,
  vcsGroupedByTheColumn,
  vcsGroupedByAnother,
  vcsFooterSummary,
  vcsGroupSummary,
  vcsMergedCells,
};

struct TValueChangeCase {
  const char* Name;
  TValueChangeSetting Setting;
};

class GridValueChangesUnderLockTest : public GridValueChangesTest,
                                      public ::testing::WithParamInterface<TValueChangeCase> {
 protected:
  // The changed column is the city's; the towns' records from 2 on each take a new city.
  void Arrange(TValueChangeSetting setting) {
    switch (setting) {
      case vcsPlain:
        break;
      case vcsSortedByTheColumn:
        City()->SetSortOrder(soAscending);
        break;
      case vcsSortedByAnother:
        Country()->SetSortOrder(soDescending);
        break;
      case vcsFilteredOnTheColumn:
        DC()->GetFilter()->AddItem(nullptr, City(), focLike, Variant("%а%"_a), "%а%"_a);
        DC()->GetFilter()->SetActive(true);
        break;
      case vcsGroupedByTheColumn:
        City()->SetGroupIndex(0);
        DC()->GetGroups()->FullExpand();
        break;
      case vcsGroupedByAnother:
        Country()->SetGroupIndex(0);
        DC()->GetGroups()->FullExpand();
        break;
      case vcsFooterSummary: {
        View->GetOptionsView()->SetFooter(true);
        auto* count = static_cast<TcxGridTableSummaryItem*>(DC()->GetSummary()->GetFooterSummaryItems()->Add());
        count->SetColumn(City());
        count->SetKind(skCount);
        DC()->GetSummary()->SetOptions(TcxSummaryOptions{soNullIgnore});
        break;
      }
      case vcsGroupSummary: {
        Country()->SetGroupIndex(0);
        auto* count = static_cast<TcxGridTableSummaryItem*>(DC()->GetSummary()->GetDefaultGroupSummaryItems()->Add());
        count->SetColumn(City());
        count->SetKind(skCount);
        count->SetPosition(spGroup);
        DC()->GetSummary()->SetOptions(TcxSummaryOptions{soNullIgnore});
        DC()->GetGroups()->FullExpand();
        break;
      }
      case vcsMergedCells:
        City()->GetOptions()->SetCellMerging(true);
        break;
    }
  }
};

// Each change is told on its own (its record's, then the data's) as without the lock; the view
// then shows what a fresh layout of the rebuilt rows shows, with the focus on its record.
TEST_P(GridValueChangesUnderLockTest, ValuesSetUnderTheGridsLockShowAsAFreshLayoutShowsThem) {
  Arrange(GetParam().Setting);
  View->GetTableOptionsSelection()->SetMultiSelect(true);
  Layout();
  // The record of Москва focused and selected, with that of Мадрид (both pass the filter).
  Ctrl()->SetFocusedRecordIndex(DC()->GetRowIndexByRecordIndex(0, true));
  DC()->ChangeRowSelection(DC()->GetRowIndexByRecordIndex(0, true), true);
  DC()->ChangeRowSelection(DC()->GetRowIndexByRecordIndex(15, true), true);
  Run();
  const Integer focusedRecord = DC()->GetFocusedRecordIndex();
  ASSERT_EQ(focusedRecord, 0);
  // Москва's country changes first, under a lock of its own; then every new city sorts first,
  // passes the filter and merges with its neighbour.
  static const orv::AnsiLiteral cities[] = {"Абакан"_a, "Абакан"_a, "Азов"_a, "Азов"_a};
  Log.Notices.clear();
  std::vector<std::string> expected;
  Grid->BeginUpdate();
  DC()->SetValue(0, Country()->GetIndex(), Variant("Россия "_a));
  expected.insert(expected.end(), {"r0:0", "d"});
  Grid->EndUpdate();
  Run();
  Grid->BeginUpdate();
  for (Integer r = 2; r < 12; ++r) {
    DC()->SetValue(r, City()->GetIndex(), Variant(AnsiString(cities[r % 4])));
    expected.insert(expected.end(), {"r" + std::to_string(r) + ":1", "d"});
  }
  // And one city is cleared (Каир, in a group shown): the towns counted are one fewer.
  DC()->SetValue(18, City()->GetIndex(), Null());
  expected.insert(expected.end(), {"r18:1", "d"});
  Grid->EndUpdate();
  Run();
  EXPECT_EQ(Log.Notices, expected);
  EXPECT_EQ(VarToStr(DC()->GetValue(5, City()->GetIndex())), "Абакан"_a);
  EXPECT_EQ(DC()->GetFocusedRecordIndex(), focusedRecord);
  ExpectAsAFreshLayoutShowsIt();
}

// Under the data controller's own lock, or the view's (which takes the controller's), values of
// several records merge into one change of the whole data, told once at the end. The result is
// the one the same changes give one by one: the same rows in the same order, the focus and the
// selection on the same records; and the view shows what a fresh layout of the rows shows.
TEST_P(GridValueChangesUnderLockTest, ValuesSetUnderTheControllersOrTheViewsLockEndAsTheChangesOneByOne) {
  Arrange(GetParam().Setting);
  View->GetTableOptionsSelection()->SetMultiSelect(true);
  Layout();
  struct TLock {
    const char* Name;
    std::function<void()> Begin, End;
  };
  const TLock locks[] = {
      {"no lock", [] {}, [] {}},
      {"the controller's", [this] { DC()->BeginUpdate(); }, [this] { DC()->EndUpdate(); }},
      {"the view's", [this] { View->BeginUpdate(); }, [this] { View->EndUpdate(); }},
  };
  struct TResult {
    std::vector<Integer> Rows, Selected;
    Integer Focused;
  };
  std::vector<TResult> results;
  for (const TLock& lock : locks) {
    SCOPED_TRACE(lock.Name);
    FillTowns(20);
    DC()->ClearSelection();
    Run();
    // The record of Москва focused and selected, with that of Мадрид.
    Ctrl()->SetFocusedRecordIndex(DC()->GetRowIndexByRecordIndex(0, true));
    DC()->ChangeRowSelection(DC()->GetRowIndexByRecordIndex(0, true), true);
    DC()->ChangeRowSelection(DC()->GetRowIndexByRecordIndex(15, true), true);
    Run();
    ASSERT_EQ(DC()->GetFocusedRecordIndex(), 0);
    Log.Notices.clear();
    lock.Begin();
    // The focused record's city first; then cities that sort first and pass the filter, and
    // one city cleared.
    DC()->SetValue(0, City()->GetIndex(), Variant("Анапа"_a));
    for (Integer r = 2; r < 12; ++r) DC()->SetValue(r, City()->GetIndex(), Variant(r % 2 ? "Анапа"_a : "Абакан"_a));
    DC()->SetValue(18, City()->GetIndex(), Null());
    const bool locked = &lock != &locks[0];
    if (locked) {
      EXPECT_TRUE(Log.Notices.empty()) << "nothing is told while locked";
    }
    lock.End();
    Run();
    if (locked) {
      EXPECT_EQ(Log.Notices, (std::vector<std::string>{"d"}));
    }
    EXPECT_EQ(VarToStr(DC()->GetValue(0, City()->GetIndex())), "Анапа"_a);
    EXPECT_EQ(VarToStr(DC()->GetValue(4, City()->GetIndex())), "Абакан"_a);
    EXPECT_TRUE(DC()->GetValue(18, City()->GetIndex()).IsNull());
    results.push_back({RowRecords(), SelectedRecords(), DC()->GetFocusedRecordIndex()});
    EXPECT_EQ(results.back().Rows, results.front().Rows);
    EXPECT_EQ(results.back().Selected, results.front().Selected);
    EXPECT_EQ(results.back().Focused, results.front().Focused);
    ExpectAsAFreshLayoutShowsIt();
  }
}

const TValueChangeCase kValueChangeCases[] = {
    {"plain", vcsPlain},
    {"sorted_by_the_changed_column", vcsSortedByTheColumn},
    {"sorted_by_another_column", vcsSortedByAnother},
    {"filtered_on_the_changed_column", vcsFilteredOnTheColumn},
    {"grouped_by_the_changed_column", vcsGroupedByTheColumn},
    {"grouped_by_another_column", vcsGroupedByAnother},
    {"a_footer_summary_of_the_changed_column", vcsFooterSummary},
    {"a_group_summary_of_the_changed_column", vcsGroupSummary},
    {"merged_cells_of_the_changed_column", vcsMergedCells},
};

INSTANTIATE_TEST_SUITE_P(Settings, GridValueChangesUnderLockTest, ::testing::ValuesIn(kValueChangeCases),
                         [](const ::testing::TestParamInfo<TValueChangeCase>& info) { return info.param.Name; });

// What else changes, under the same lock, with the cities that a shown text is laid out from.
enum TTextLayoutChange { tlcNothingElse, tlcAlignment, tlcFont, tlcNarrowerColumn };

struct TTextLayoutCase {
  const char* Name;
  TTextLayoutChange Change;
};

class GridValueTextLayoutTest : public GridValueChangesTest,
                                public ::testing::WithParamInterface<TTextLayoutCase> {};

// Every shown city is given a text too long for its cell (the ellipsis moves into it) under one
// lock, together with what the text's layout follows from besides: the view then shows what a
// fresh layout shows, rows laid out in the old alignment, font or width would not.
TEST_P(GridValueTextLayoutTest, LongCitiesSetUnderTheGridsLockAreLaidOutAsAFreshLayoutLaysThemOut) {
  // The alignment changed is the city column's own: a column without settings of its own shows
  // the shared default editor's, and a change there would reach every such column of every grid.
  if (GetParam().Change == tlcAlignment) City()->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  Layout();
  Grid->BeginUpdate();
  for (Integer r = 0; r < DC()->GetRecordCount(); ++r)
    DC()->SetValue(r, City()->GetIndex(),
                   Variant("Петропавловск-Камчатский, Елизовский район, "_a + IntToStr(r * 37) + " км"_a));
  switch (GetParam().Change) {
    case tlcNothingElse:
      break;
    case tlcAlignment:
      City()->GetPropertiesValue()->GetAlignment()->SetHorz(taRightJustify);
      break;
    case tlcFont:
      View->GetStyles()->GetContentOdd()->GetFont()->SetHeight(-13);
      View->GetStyles()->GetContentEven()->GetFont()->SetStyle(TFontStyles{fsBold});
      break;
    case tlcNarrowerColumn:
      City()->SetWidth(120);
      break;
  }
  Grid->EndUpdate();
  Run();
  ExpectAsAFreshLayoutShowsIt();
}

// The same long cities, then the focus moved down a row with the keyboard under a bold selection
// style: the rows left and entered are laid out again in their new fonts.
TEST_F(GridValueChangesTest, LongCitiesInRowsTheFocusLeavesAndEntersAreLaidOutInTheirNewFonts) {
  View->GetStyles()->GetSelection()->GetFont()->SetStyle(TFontStyles{fsBold});
  Layout();
  Ctrl()->SetFocusedRecordIndex(DC()->GetRowIndexByRecordIndex(2, true));
  Run();
  Grid->BeginUpdate();
  for (Integer r = 0; r < DC()->GetRecordCount(); ++r)
    DC()->SetValue(r, City()->GetIndex(),
                   Variant("Петропавловск-Камчатский, Елизовский район, "_a + IntToStr(r * 37) + " км"_a));
  Grid->EndUpdate();
  Run();
  View->GetSite()->SetFocus();
  Press(VK_DOWN);
  ASSERT_EQ(DC()->GetFocusedRecordIndex(), 3);
  ExpectAsAFreshLayoutShowsIt();
}

const TTextLayoutCase kTextLayoutCases[] = {
    {"nothing_else", tlcNothingElse},
    {"the_alignment", tlcAlignment},
    {"the_font", tlcFont},
    {"a_narrower_column", tlcNarrowerColumn},
};

INSTANTIATE_TEST_SUITE_P(Changes, GridValueTextLayoutTest, ::testing::ValuesIn(kTextLayoutCases),
                         [](const ::testing::TestParamInfo<TTextLayoutCase>& info) { return info.param.Name; });

// A city typed into the in-place editor and taken with Enter, then posted by leaving the record:
// sorted by the cities the record moves to its place once posted, unsorted or sorted by another
// column it stays; either way the view shows what a fresh layout shows.
TEST_F(GridValueChangesTest, ACityTypedIntoTheEditorShowsAsAFreshLayoutShowsIt) {
  struct TCase {
    const char* Name;
    TValueChangeSetting Setting;
    Integer RowAfter;  // the row of the typed record after the post
  };
  const TCase cases[] = {
      {"unsorted", vcsPlain, 1},
      {"sorted by the city", vcsSortedByTheColumn, 19},
      {"sorted by the country", vcsSortedByAnother, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    City()->SetSortOrder(c.Setting == vcsSortedByTheColumn ? soAscending : soNone);
    Country()->SetSortOrder(c.Setting == vcsSortedByAnother ? soAscending : soNone);
    Layout();
    View->GetSite()->SetFocus();
    Run();
    // The record of Санкт-Петербург.
    const Integer row = DC()->GetRowIndexByRecordIndex(1, true);
    Ctrl()->SetFocusedRecordIndex(row);
    Ctrl()->SetFocusedItem(City());
    Press(VK_F2);
    ASSERT_TRUE(Ctrl()->GetEditingController()->IsEditing());
    orv::headless::TypeUtf8("Ярославль");
    Run();
    Press(VK_RETURN);
    EXPECT_EQ(VarToStr(DC()->GetValue(1, City()->GetIndex())), "Ярославль"_a);
    EXPECT_EQ(DC()->GetFocusedRecordIndex(), 1);
    ExpectAsAFreshLayoutShowsIt();
    // Leaving the record posts it.
    Press(VK_DOWN);
    EXPECT_EQ(DC()->GetRowIndexByRecordIndex(1, false), c.RowAfter == -1 ? row : c.RowAfter);
    ExpectAsAFreshLayoutShowsIt();
    DC()->SetValue(1, City()->GetIndex(), Variant("Санкт-Петербург"_a));
  }
}

// Grouped by the country, a city set under the grid's lock leaves the groups expanded as a
// refresh of the rows leaves them: without saved expanding every group closes, and a group
// expanded under a collapsed one closes too.
TEST_F(GridValueChangesTest, GroupsAfterAValueOfAnotherColumnAreExpandedAsARefreshLeavesThem) {
  struct TCase {
    const char* Name;
    Boolean SaveExpanding;
    Boolean Nested;  // grouped by the country and the longitude, the first country collapsed
  };
  const TCase cases[] = {
      {"without saved expanding", false, false},
      {"below a collapsed group", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TcxDataControllerOptions options = DC()->GetOptions();
    if (c.SaveExpanding)
      options.Include(dcoSaveExpanding);
    else
      options.Exclude(dcoSaveExpanding);
    DC()->SetOptions(options);
    Country()->SetGroupIndex(0);
    if (c.Nested) View->GetColumn(2)->SetGroupIndex(1);
    Layout();
    DC()->GetGroups()->FullExpand();
    if (c.Nested) DC()->GetGroups()->ChangeExpanding(0, false, false);
    Run();
    Grid->BeginUpdate();
    DC()->SetValue(3, City()->GetIndex(), Variant("Абакан"_a));
    Grid->EndUpdate();
    Run();
    if (c.Nested) DC()->GetGroups()->ChangeExpanding(0, true, false);
    Run();
    const std::vector<Integer> rows = RowRecords();
    if (c.Nested) DC()->GetGroups()->ChangeExpanding(0, false, false);
    DC()->Refresh();
    if (c.Nested) DC()->GetGroups()->ChangeExpanding(0, true, false);
    Run();
    EXPECT_EQ(rows, RowRecords());
    View->GetColumn(2)->SetGroupIndex(-1);
    Country()->SetGroupIndex(-1);
  }
}

// Handlers that style, text or draw a record from what other records hold: here the records of
// the city that sorts first among all records are marked. Values set under the grid's lock move
// that mark to other records than the changed ones, which show it as a fresh layout does.
struct TFirstCityMark {
  TcxCustomDataController* Data = nullptr;
  TcxStyle* Marked = nullptr;
  Boolean IsMarked(Integer recordIndex) const {
    AnsiString first;
    for (Integer r = 0; r < Data->GetRecordCount(); ++r) {
      const AnsiString city = VarToStr(Data->GetValue(r, 1));
      if (!city.empty() && (first.empty() || city < first)) first = city;
    }
    return recordIndex >= 0 && VarToStr(Data->GetValue(recordIndex, 1)) == first;
  }
  void Style(TcxCustomGridTableView*, TcxCustomGridRecord* record, TcxCustomGridTableItem*, TcxStyle*& style) {
    if (record && IsMarked(record->GetRecordIndex())) style = Marked;
  }
  void DisplayText(TcxCustomGridTableItem*, TcxCustomGridRecord* record, AnsiString& text) {
    if (record && IsMarked(record->GetRecordIndex())) text = "* " + text;
  }
  void DrawCell(TcxCustomGridTableView*, TcxCanvas* canvas, TcxGridTableDataCellViewInfo* viewInfo, Boolean& done) {
    if (!IsMarked(viewInfo->GetGridRecord()->GetRecordIndex())) return;
    canvas->FillRectWithColor(viewInfo->GetBounds(), clRed);
    done = true;
  }
};

TEST_F(GridValueChangesTest, MarksThatHandlersTakeFromOtherRecordsMoveAsAFreshLayoutShowsThem) {
  struct TCase {
    const char* Name;
    std::function<void(TFirstCityMark&)> Assign;
  };
  const TCase cases[] = {
      {"the view's content style",
       [this](TFirstCityMark& m) { View->GetTableStyles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent(&m, &TFirstCityMark::Style)); }},
      {"a column's content style",
       [this](TFirstCityMark& m) { Country()->GetStyles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent(&m, &TFirstCityMark::Style)); }},
      {"a column's display text",
       [this](TFirstCityMark& m) { Country()->SetOnGetDisplayText(TcxGridGetDisplayTextEvent(&m, &TFirstCityMark::DisplayText)); }},
      {"the view's cell drawing",
       [this](TFirstCityMark& m) { View->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(&m, &TFirstCityMark::DrawCell)); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FillTowns(20);
    TFirstCityMark mark{DC(), MakeStyle(clRed)};
    c.Assign(mark);
    Layout();
    View->SizeChanged(false, false);
    View->GetSite()->Invalidate();
    Run();
    // Берлин sorts first and is marked; Абакан, set in records 2 and 6, takes the mark from it.
    Grid->BeginUpdate();
    DC()->SetValue(2, City()->GetIndex(), Variant("Абакан"_a));
    DC()->SetValue(6, City()->GetIndex(), Variant("Абакан"_a));
    Grid->EndUpdate();
    Run();
    ExpectAsAFreshLayoutShowsIt();
    View->GetTableStyles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent());
    Country()->GetStyles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent());
    Country()->SetOnGetDisplayText(TcxGridGetDisplayTextEvent());
    View->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent());
  }
}

// A program that answers a value's change by switching the new-item row to editing changes the
// data again while the first change is told: that change makes the records anew as any other,
// not as the value's change in place.
TEST_F(GridValueChangesTest, AChangeOfTheDataWhileAValueChangeIsToldMakesTheRecordsAnew) {
  Layout();
  struct TSwitchOnce {
    TcxCustomDataController* Controller;
    int Calls = 0;
    void DataChanged(TObject*) {
      if (++Calls == 1) Controller->SetUseNewItemRowForEditing(true);
    }
  } handler{DC()};
  DC()->SetOnDataChanged(TNotifyEvent(&handler, &TSwitchOnce::DataChanged));
  ASSERT_NE(View->GetTableViewData()->RecordAt(3), nullptr);
  ASSERT_GT(View->GetTableViewData()->CreatedRecordCount(), 0);
  // Under the grid's lock the layout that would make the shown records again waits.
  Grid->BeginUpdate();
  DC()->SetValue(3, City()->GetIndex(), Variant("Тверь"_a));
  EXPECT_EQ(handler.Calls, 2);
  EXPECT_EQ(View->GetTableViewData()->CreatedRecordCount(), 0);
  Grid->EndUpdate();
  Run();
  ExpectAsAFreshLayoutShowsIt();
}

}  // namespace
}  // namespace grid_table_view_test
