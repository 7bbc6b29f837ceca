// The data mode settings of the dataset-bound controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "components/data/tests/DBDataFixture.h"
#include "memdata/RxMemDS.h"

namespace {

using namespace orv::test;

TEST(cxDBDataModeController, SettingsAndTheirDefaults) {
  TDBControllerPtr controller(new TTestDBDataController(nullptr));
  TcxDBDataModeController* mode = controller->GetDataModeController();
  EXPECT_TRUE(mode->GetSyncMode());
  EXPECT_FALSE(mode->GetGridMode());
  EXPECT_TRUE(mode->GetInsertTracking());
  EXPECT_TRUE(mode->GetDetailSyncMode());
  mode->SetGridModeBufferCount(-5);
  EXPECT_EQ(mode->GetGridModeBufferCount(), 0);
  EXPECT_EQ(controller->GetGridModeBufferCount(), 100);
  mode->SetGridModeBufferCount(30);
  EXPECT_EQ(controller->GetGridModeBufferCount(), 30);

  TDBControllerPtr other(new TTestDBDataController(nullptr));
  mode->SetSyncMode(false);
  mode->SetSmartRefresh(true);
  mode->SetDetailInSQLMode(true);
  struct Handler {
    Boolean IsCurrent(TcxDBDataModeController*, TDataSet*, const AnsiString& names, const Variant&) { return names == "ID"; }
  } handler;
  mode->SetOnDetailIsCurrentQuery(TcxDBDataModeControllerDetailIsCurrentQueryEvent(&handler, &Handler::IsCurrent));
  other->GetDataModeController()->Assign(mode);
  TcxDBDataModeController* copy = other->GetDataModeController();
  EXPECT_FALSE(copy->GetSyncMode());
  EXPECT_TRUE(copy->GetSmartRefresh());
  EXPECT_TRUE(copy->GetDetailInSQLMode());
  EXPECT_EQ(copy->GetGridModeBufferCount(), 30);
  EXPECT_TRUE(copy->DetailIsCurrentQuery("ID", Null()));
  EXPECT_FALSE(copy->DetailIsCurrentQuery("CITY", Null()));
  EXPECT_FALSE(controller->GetDataModeController()->GetGridMode());
}

// The IDs the controller's rows show.
std::vector<Integer> ModeRowIds(TcxCustomDataController* controller) {
  std::vector<Integer> ids;
  for (Integer row = 0; row < controller->GetRowCount(); ++row)
    ids.push_back(controller->GetValue(controller->GetRowInfo(row).RecordIndex, kFieldId).AsInteger());
  return ids;
}

TEST(cxDBDataModeController, GridModeLoadsTheLinksBufferOnly) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  const std::vector<Integer> all = DataSetIds(table);
  ASSERT_GT(all.size(), 10u);
  const Integer count = Integer(all.size());
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  controller->GetDataModeController()->SetGridModeBufferCount(5);
  controller->GetDataModeController()->SetGridMode(true);
  ASSERT_TRUE(controller->IsGridMode());
  table->First();
  EXPECT_EQ(controller->GetRecordCount(), 5);
  EXPECT_EQ(ModeRowIds(controller.get()), std::vector<Integer>(all.begin(), all.begin() + 5));
  EXPECT_EQ(controller->GetFocusedRowIndex(), 0);

  // Navigation moves the dataset; the buffer follows it.
  controller->GotoLast();
  EXPECT_TRUE(table->GetEOF() || table->FieldByName("ID")->GetAsInteger() == all.back());
  EXPECT_EQ(ModeRowIds(controller.get()), std::vector<Integer>(all.end() - 5, all.end()));
  EXPECT_EQ(controller->GetValue(controller->GetFocusedRecordIndex(), kFieldId).AsInteger(), all.back());
  EXPECT_EQ(controller->GetDisplayText(controller->GetFocusedRecordIndex(), kFieldCity),
            table->FieldByName("CITY")->GetDisplayText());
  controller->GotoFirst();
  EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), all.front());
  controller->Scroll(1);  // past the five rows shown
  EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), all[5]);

  // A new filter refills the buffer.
  Search(table, {"(lat >= 55)"});
  const Integer found = Integer(DataSetIds(table).size());
  ASSERT_GT(found, 0);
  ASSERT_LT(found, 5);
  table->First();
  EXPECT_EQ(controller->GetRecordCount(), found);
  Search(table, {});
  EXPECT_EQ(controller->GetRecordCount(), 5);

  // The incremental search walks the dataset beyond the buffer, wrapping from the current record.
  table->First();
  table->MoveBy(count - 1);
  const AnsiString city = [&] {
    std::unique_ptr<TTownTable> direct = std::make_unique<TTownTable>(fixture.Temp.Dir, true);
    direct->Table->First();
    direct->Table->Next();
    return direct->Table->FieldByName("CITY")->GetAsString();
  }();
  TcxDataControllerSearch* search = controller->GetSearch();
  ASSERT_TRUE(search->Locate(kFieldCity, city.substr(0, 3)));
  EXPECT_EQ(table->FieldByName("CITY")->GetAsString(), city);
  EXPECT_EQ(controller->GetDisplayText(controller->GetFocusedRecordIndex(), kFieldCity), city);
  EXPECT_TRUE(search->GetSearching());
  EXPECT_FALSE(search->Locate(kFieldCity, "Щщщ"_a));
  EXPECT_EQ(table->FieldByName("CITY")->GetAsString(), city);  // the position is kept
  // The bookmark is the dataset's.
  EXPECT_FALSE(controller->SetBookmark());
  EXPECT_TRUE(controller->HasBookmark());
  EXPECT_TRUE(controller->IsBookmarkRow(controller->GetFocusedRowIndex()));
  table->Last();
  controller->GotoBookmark();
  EXPECT_EQ(table->FieldByName("CITY")->GetAsString(), city);
  controller->ClearBookmark();
  EXPECT_FALSE(controller->HasBookmark());
  Integer visited = 0;
  struct Counter {
    Integer* Count;
    void Row(Pointer, Integer, const TcxRowInfo&) { ++*Count; }
  } counter{&visited};
  controller->ForEachRow(false, TcxCustomDataController::TcxDataControllerEachRowProc(&counter, &Counter::Row), nullptr);
  EXPECT_EQ(visited, count);

  // Grouping needs every record; without it the buffer comes back.
  controller->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
  EXPECT_FALSE(controller->IsGridMode());
  EXPECT_EQ(controller->GetRecordCount(), count);
  controller->GetGroups()->ClearGrouping();
  EXPECT_TRUE(controller->IsGridMode());
  EXPECT_EQ(controller->GetRecordCount(), 5);

  controller->GetDataModeController()->SetGridMode(false);
  EXPECT_EQ(controller->GetRecordCount(), count);
}

// Counts the passes over its fields that a grid-mode buffer refill makes.
class TRefillFieldsController : public TTestDBDataController {
  ORV_CLASS(TRefillFieldsController, TTestDBDataController)
 public:
  explicit TRefillFieldsController(TComponent* owner) : TTestDBDataController(owner) {}
  void UpdateFields() override {
    if (GetProvider()->IsGridModeUpdating()) ++RefillFieldPasses;
    inherited::UpdateFields();
  }
  void RemoveItemAt(Integer index) { RemoveItem(GetItem(index)); }
  Integer RefillFieldPasses = 0;
};

// Grid mode shows the rows around the dataset's cursor: the focus and the cursor go together
// whatever SyncMode says (a lookup's list turns SyncMode off).
TEST(cxDBDataModeController, GridModeKeepsFocusAndCursorTogetherWithSyncModeOff) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  const std::vector<Integer> all = DataSetIds(table);
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  TcxDBDataModeController* mode = controller->GetDataModeController();
  mode->SetSyncMode(false);
  mode->SetGridModeBufferCount(5);
  mode->SetGridMode(true);
  table->First();
  auto focusedId = [&] {
    const Integer record = controller->GetFocusedRecordIndex();
    return record < 0 ? -1 : controller->GetValue(record, kFieldId).AsInteger();
  };
  EXPECT_EQ(focusedId(), all[0]);
  controller->GotoNext();
  controller->GotoNext();
  EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), all[2]);
  EXPECT_EQ(focusedId(), all[2]);
  controller->ChangeFocusedRowIndex(1);
  EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), all[1]);
  controller->GotoLast();
  EXPECT_EQ(focusedId(), all.back());
  EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), all.back());
}

TEST(cxDBDataModeController, ARefillAfterAFieldWasDestroyedKeepsTheFieldsAndReloads) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  std::unique_ptr<TRefillFieldsController, orv::FreeDeleter> controller(new TRefillFieldsController(nullptr));
  controller->AddFieldItems(TownFieldNames());
  controller->SetDataSource(fixture.Town->Source);
  controller->GetDataModeController()->SetGridModeBufferCount(5);
  controller->GetDataModeController()->SetGridMode(true);
  ASSERT_TRUE(controller->IsGridMode());
  // A search that leaves fewer towns than the buffer holds refills it with a reload.
  table->SetFilter("ID < 3");
  table->SetFiltered(true);
  EXPECT_EQ(controller->RefillFieldPasses, 1);
  table->SetFiltered(false);
  EXPECT_EQ(controller->RefillFieldPasses, 2);
  // With a field destroyed since the last pass the refill reloads over the fields as they are.
  controller->RemoveItemAt(kFieldEclLat);
  table->SetFiltered(true);
  EXPECT_EQ(controller->RefillFieldPasses, 2);
  EXPECT_EQ(ModeRowIds(controller.get()), (std::vector<Integer>{1, 2}));
  table->First();
  EXPECT_EQ(controller->GetDisplayText(controller->GetRowInfo(0).RecordIndex, kFieldCity),
            table->FieldByName("CITY")->GetDisplayText());
}

TEST(cxDBDataModeController, GridModeSelectsByBookmarks) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  const std::vector<Integer> all = DataSetIds(table);
  const Integer count = Integer(all.size());
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  EXPECT_THROW(controller->GetSelectedBookmark(0), EcxInvalidDataControllerOperation);
  EXPECT_THROW(static_cast<TcxDBDataSelection*>(controller->GetSelection())->GetAnchorBookmark(),
               EcxInvalidDataControllerOperation);
  controller->GetDataModeController()->SetGridModeBufferCount(5);
  controller->GetDataModeController()->SetGridMode(true);
  controller->SetMultiSelect(true);
  table->First();
  ASSERT_EQ(controller->GetRowCount(), 5);

  // A range from an anchor, in dataset order.
  controller->SetSelectionAnchor(3);
  EXPECT_TRUE(controller->IsSelectionAnchorSet());
  EXPECT_EQ(controller->GetSelectionAnchorRowIndex(), -1);
  controller->SelectFromAnchor(1, false);
  ASSERT_EQ(controller->GetSelectedCount(), 3);
  EXPECT_EQ(controller->GetSelectedRowIndex(0), 1);
  EXPECT_EQ(controller->GetSelectedRowIndex(2), 3);
  EXPECT_TRUE(controller->IsRowSelected(2));
  EXPECT_FALSE(controller->IsRowSelected(4));
  controller->SelectFromAnchor(4, true);  // kept and extended: rows 1 .. 4
  EXPECT_EQ(controller->GetSelectedCount(), 4);

  // Moving the buffer away leaves the selection in place, without rows.
  controller->GotoLast();
  EXPECT_EQ(controller->GetSelectedCount(), 4);
  EXPECT_EQ(controller->GetSelectedRowIndex(0), -1);
  EXPECT_FALSE(controller->IsRowSelected(4));
  Integer visited = 0;
  struct Counter {
    Integer* Count;
    void Row(Pointer, Integer, const TcxRowInfo&) { ++*Count; }
  } counter{&visited};
  controller->ForEachRow(true, TcxCustomDataController::TcxDataControllerEachRowProc(&counter, &Counter::Row), nullptr);
  EXPECT_EQ(visited, 4);
  EXPECT_TRUE(controller->FocusSelectedRow(0));
  EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), all[1]);

  // Select all walks the dataset; a cleared selection forgets every bookmark.
  controller->SelectAll();
  EXPECT_EQ(controller->GetSelectedCount(), count);
  controller->ClearSelection();
  EXPECT_EQ(controller->GetSelectedCount(), 0);
  controller->ChangeRowSelection(0, true);
  EXPECT_EQ(controller->GetSelectedCount(), 1);
  EXPECT_TRUE(controller->IsRowSelected(0));
}

}  // namespace

namespace {

// A controller whose program is asked before each record joins the selection; it notes the
// town asked about.
class TAskingTownController : public TTestDBDataController {
  ORV_CLASS(TAskingTownController, TTestDBDataController)
 public:
  explicit TAskingTownController(TComponent* owner) : TTestDBDataController(owner) {}
  Boolean CanSelectRow(Integer rowIndex) override {
    Asked.push_back(GetDataSet()->FieldByName("ID")->GetAsInteger());
    return inherited::CanSelectRow(rowIndex);
  }
  std::vector<Integer> Asked;
};

}  // namespace

TEST(cxDBDataModeController, ShiftArrowsInGridModeAddOrDropOneTownAtATime) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  const std::vector<Integer> all = DataSetIds(table);
  std::unique_ptr<TAskingTownController, orv::FreeDeleter> controller(new TAskingTownController(nullptr));
  controller->AddFieldItems(TownFieldNames());
  controller->SetDataSource(fixture.Town->Source);
  controller->GetDataModeController()->SetGridModeBufferCount(6);
  controller->GetDataModeController()->SetGridMode(true);
  controller->SetMultiSelect(true);
  table->First();
  ASSERT_EQ(controller->GetRowCount(), 6);
  auto selectedIds = [&] {
    std::vector<Integer> ids;
    for (Integer i = 0; i < controller->GetSelectedCount(); ++i) {
      const Integer row = controller->GetSelectedRowIndex(i);
      ids.push_back(row < 0 ? -1 : controller->GetValue(row, kFieldId).AsInteger());
    }
    return ids;
  };
  struct TStep {
    Integer Row;
    Boolean Keep;
    std::vector<Integer> Asked;     // towns the program is asked about, as indexes into `all`
    std::vector<Integer> Selected;  // the selection afterwards, the same way
  };
  // The anchor on the second town; Shift+Down three times, Shift+Up back past the anchor, then
  // a range added to the selection.
  const TStep steps[] = {
      {2, false, {1, 2}, {1, 2}},           // a first range from nothing: walked
      {3, false, {3}, {1, 2, 3}},           // one further: only the new town is asked about
      {4, false, {4}, {1, 2, 3, 4}},        //
      {3, false, {}, {1, 2, 3}},            // one back: the last town leaves, nothing is asked
      {1, false, {1}, {1}},                 // back on the anchor: the anchor alone
      {0, false, {0}, {0, 1}},              // one before the anchor
      {3, true, {2, 3}, {0, 1, 2, 3}},      // Ctrl+Shift: walked, the selected towns not asked again
  };
  controller->SetSelectionAnchor(1);
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Row);
    controller->Asked.clear();
    controller->SelectFromAnchor(step.Row, step.Keep);
    std::vector<Integer> asked, selected;
    for (Integer i : step.Asked) asked.push_back(all[std::size_t(i)]);
    for (Integer i : step.Selected) selected.push_back(all[std::size_t(i)]);
    EXPECT_EQ(controller->Asked, asked);
    EXPECT_EQ(selectedIds(), selected);
  }
}

namespace {

// The rows each selection-changed notice names, in the order the notices came.
struct TSelectionNotices {
  std::vector<std::vector<Integer>> Rows;
  void Update(TcxUpdateControlInfo* info) {
    if (auto* notice = dynamic_cast<TcxSelectionChangedInfo*>(info)) {
      std::vector<Integer> rows;
      for (Integer i = 0; i < notice->GetCount(); ++i) rows.push_back(notice->GetRowIndex(i));
      Rows.push_back(rows);
    }
  }
};

// A grid-mode controller over the town table (a buffer of five rows, multi-select) standing on
// the first town, with the selection notices it sends recorded.
struct TGridModeSelection {
  TFixtureTownTable Fixture;
  TDBControllerPtr Controller = MakeTownController(Fixture.Town->Source);
  TSelectionNotices Notices;
  TGridModeSelection() {
    Controller->GetDataModeController()->SetGridModeBufferCount(5);
    Controller->GetDataModeController()->SetGridMode(true);
    Controller->SetMultiSelect(true);
    Fixture.Town->Table->First();
    Controller->SetOnUpdateControl(TcxUpdateControlEvent(&Notices, &TSelectionNotices::Update));
  }
};

}  // namespace

TEST(cxDBDataModeController, AfterAPageMoveInGridModeAClickNamesTheRowThatLostTheSelection) {
  TGridModeSelection grid;
  TDBControllerPtr& controller = grid.Controller;
  TSelectionNotices& notices = grid.Notices;
  // The third town is clicked, then the grid scrolls a page down: that town is now on row 1.
  controller->ChangeFocusedRowIndex(2);
  controller->SelectFocusedRow();
  const Integer selectedId = controller->GetValue(2, kFieldId).AsInteger();
  controller->Scroll(1);
  ASSERT_EQ(controller->GetValue(1, kFieldId).AsInteger(), selectedId);
  ASSERT_TRUE(controller->IsRowSelected(1));
  // A click on row 3 moves the selection there: the notice names row 1, which must be drawn
  // unselected, and row 3.
  notices.Rows.clear();
  controller->ChangeFocusedRowIndex(3);
  controller->SelectFocusedRow();
  EXPECT_FALSE(controller->IsRowSelected(1));
  ASSERT_FALSE(notices.Rows.empty());
  EXPECT_EQ(notices.Rows.back(), (std::vector<Integer>{1, 3}));
}

TEST(cxDBDataModeController, AfterStepsPastTheGridModeBufferAClickNamesTheRowThatLostTheSelection) {
  TGridModeSelection grid;
  TDBControllerPtr& controller = grid.Controller;
  TSelectionNotices& notices = grid.Notices;
  // The third town is clicked; four steps on (a navigator's Next) move the buffer past it
  // by two: it stands on row 0.
  controller->ChangeFocusedRowIndex(2);
  controller->SelectFocusedRow();
  const Integer selectedId = controller->GetValue(2, kFieldId).AsInteger();
  for (Integer i = 0; i < 4; ++i) controller->GotoNext();
  ASSERT_EQ(controller->GetValue(0, kFieldId).AsInteger(), selectedId);
  ASSERT_TRUE(controller->IsRowSelected(0));
  notices.Rows.clear();
  controller->ChangeFocusedRowIndex(3);
  controller->SelectFocusedRow();
  EXPECT_FALSE(controller->IsRowSelected(0));
  ASSERT_FALSE(notices.Rows.empty());
  EXPECT_EQ(notices.Rows.back(), (std::vector<Integer>{0, 3}));
}

TEST(cxDBDataModeController, AfterGoingBackToTheBookmarkInGridModeAClickNamesTheRowThatLostTheSelection) {
  TGridModeSelection grid;
  TDsDbfTable* table = grid.Fixture.Town->Table;
  TDBControllerPtr& controller = grid.Controller;
  TSelectionNotices& notices = grid.Notices;
  // The fifth town is bookmarked and the third one clicked; the table then moves further on.
  controller->ChangeFocusedRowIndex(4);
  controller->SaveBookmark();
  controller->ChangeFocusedRowIndex(2);
  controller->SelectFocusedRow();
  const Integer selectedId = controller->GetValue(2, kFieldId).AsInteger();
  table->MoveBy(8);
  // Back to the bookmark: the buffer stands around the fifth town, the clicked one on row 0.
  controller->RestoreBookmark();
  ASSERT_EQ(controller->GetValue(0, kFieldId).AsInteger(), selectedId);
  ASSERT_TRUE(controller->IsRowSelected(0));
  notices.Rows.clear();
  controller->ChangeFocusedRowIndex(3);
  controller->SelectFocusedRow();
  EXPECT_FALSE(controller->IsRowSelected(0));
  ASSERT_FALSE(notices.Rows.empty());
  EXPECT_EQ(notices.Rows.back(), (std::vector<Integer>{0, 3}));
}

namespace {

// A controller that shows its texts with a mark in front, as a grid column's own text handler
// may.
class TMarkedTextController : public TTestDBDataController {
  ORV_CLASS(TMarkedTextController, TTestDBDataController)
 public:
  explicit TMarkedTextController(TComponent* owner) : TTestDBDataController(owner) {}
  AnsiString GetDisplayText(Integer recordIndex, Integer itemIndex) override {
    return "#" + inherited::GetDisplayText(recordIndex, itemIndex);
  }
};

}  // namespace

TEST(cxDBDataModeController, TypingInGridModeSearchesTheTextsTheRowsShow) {
  for (const Boolean gridMode : {false, true}) {
    SCOPED_TRACE(gridMode ? "grid mode" : "all records loaded");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    std::unique_ptr<TMarkedTextController, orv::FreeDeleter> controller(new TMarkedTextController(nullptr));
    controller->AddFieldItems(TownFieldNames());
    controller->SetDataSource(fixture.Town->Source);
    controller->GetDataModeController()->SetGridModeBufferCount(5);
    controller->GetDataModeController()->SetGridMode(gridMode);
    table->First();
    table->MoveBy(2);
    const Integer id = table->FieldByName("ID")->GetAsInteger();
    const AnsiString city = table->FieldByName("CITY")->GetAsString();
    table->Last();
    // The third town, far below in a buffer of five, is found by the text its row shows.
    EXPECT_TRUE(controller->GetSearch()->Locate(kFieldCity, "#" + city));
    EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), id);
    table->Last();
    EXPECT_FALSE(controller->GetSearch()->Locate(kFieldCity, city));
  }
}

TEST(cxDBDataModeController, TypingThatMovesTheGridModeBufferNamesTheRowThatLostTheSelection) {
  TGridModeSelection grid;
  TDsDbfTable* table = grid.Fixture.Town->Table;
  TDBControllerPtr& controller = grid.Controller;
  TSelectionNotices& notices = grid.Notices;
  // The fourth town is clicked; the seventh, below the buffer, is then found by typing.
  controller->ChangeFocusedRowIndex(3);
  controller->SelectFocusedRow();
  const Integer clickedId = controller->GetValue(3, kFieldId).AsInteger();
  table->MoveBy(3);
  const Integer foundId = table->FieldByName("ID")->GetAsInteger();
  const AnsiString city = table->FieldByName("CITY")->GetAsString();
  table->MoveBy(-3);
  notices.Rows.clear();
  ASSERT_TRUE(controller->GetSearch()->Locate(kFieldCity, city));
  // The buffer moved on by two: the clicked town stands on row 1, the found one on row 4 and
  // is now the only one selected. The notice names both rows.
  ASSERT_EQ(controller->GetValue(1, kFieldId).AsInteger(), clickedId);
  ASSERT_EQ(controller->GetValue(4, kFieldId).AsInteger(), foundId);
  EXPECT_FALSE(controller->IsRowSelected(1));
  EXPECT_TRUE(controller->IsRowSelected(4));
  ASSERT_FALSE(notices.Rows.empty());
  EXPECT_EQ(notices.Rows.front(), (std::vector<Integer>{1, 4}));
}

// In grid mode with single selection, the selected rows a caller walks are the focused row,
// whether or not the focused row counts as selected at the moment.
TEST(cxDBDataModeController, GridModeSingleSelectionWalksTheFocusedRowAsTheSelectedOne) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  controller->GetDataModeController()->SetGridModeBufferCount(5);
  controller->GetDataModeController()->SetGridMode(true);
  ASSERT_TRUE(controller->IsGridMode());
  ASSERT_TRUE(controller->IsSingleSelectMode());
  table->First();
  controller->GotoNext();
  const Integer focusedRow = controller->GetFocusedRowIndex();
  ASSERT_GE(focusedRow, 0);
  struct Walk {
    std::vector<Integer> Rows;
    void Row(Pointer, Integer row, const TcxRowInfo&) { Rows.push_back(row); }
  };
  for (const Boolean focusedSelected : {true, false}) {
    SCOPED_TRACE(focusedSelected ? "focused row selected" : "focused row not selected");
    controller->SetFocusedSelected(focusedSelected);
    Walk walk;
    controller->ForEachRow(true, TcxCustomDataController::TcxDataControllerEachRowProc(&walk, &Walk::Row), nullptr);
    EXPECT_EQ(walk.Rows, std::vector<Integer>{focusedRow});
  }
}

// Typing a letter and asking for the next and the previous town that begins with it (as the grid
// does on Ctrl+Down and Ctrl+Up during an incremental search) visits the table's matches in table
// order once each way: a search from the next record stops at the end instead of wrapping, in
// grid mode too, where it walks the dataset beyond the rows shown.
TEST(cxDBDataModeController, NextAndPreviousMatchesOfATypedLetterStopAtTheEnds) {
  for (const Boolean gridMode : {false, true}) {
    SCOPED_TRACE(gridMode ? "grid mode" : "all records loaded");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
    controller->GetDataModeController()->SetGridModeBufferCount(4);
    controller->GetDataModeController()->SetGridMode(gridMode);
    // A first letter of three towns or more, and its towns in table order.
    std::map<AnsiString, Integer> letters;
    for (table->First(); !table->GetEOF(); table->Next()) ++letters[table->FieldByName("CITY")->GetAsString().substr(0, 1)];
    AnsiString letter;
    for (const auto& [first, count] : letters)
      if (count >= 3 && letter.empty()) letter = first;
    ASSERT_FALSE(letter.empty());
    std::vector<Integer> matches;
    for (table->First(); !table->GetEOF(); table->Next())
      if (table->FieldByName("CITY")->GetAsString().substr(0, 1) == letter) matches.push_back(table->FieldByName("ID")->GetAsInteger());
    const std::size_t bound = matches.size() + 2;  // a search that wraps would never stop

    table->First();
    TcxDataControllerSearch* search = controller->GetSearch();
    ASSERT_TRUE(search->Locate(kFieldCity, letter));
    std::vector<Integer> forward{table->FieldByName("ID")->GetAsInteger()};
    while (forward.size() < bound && search->LocateNext(true)) forward.push_back(table->FieldByName("ID")->GetAsInteger());
    EXPECT_EQ(forward, matches);
    std::vector<Integer> backward{table->FieldByName("ID")->GetAsInteger()};
    while (backward.size() < bound && search->LocateNext(false)) backward.push_back(table->FieldByName("ID")->GetAsInteger());
    EXPECT_EQ(backward, std::vector<Integer>(matches.rbegin(), matches.rend()));
  }
}

// Towns selected while grouped (every record loaded) are not taken into grid mode when the
// grouping goes: the bookmarks of a grid-mode selection were never taken for them, so they are
// dropped with the records, as when grouping starts.
TEST(cxDBDataModeController, TownsSelectedWhileGroupedAreDroppedWhenTheGridModeBufferComesBack) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  controller->GetDataModeController()->SetGridModeBufferCount(5);
  controller->GetDataModeController()->SetGridMode(true);
  controller->SetMultiSelect(true);
  table->First();
  controller->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
  ASSERT_FALSE(controller->IsGridMode());
  controller->GetGroups()->FullExpand();
  Integer townRow = -1;
  for (Integer row = 0; row < controller->GetRowCount() && townRow == -1; ++row)
    if (controller->GetRowInfo(row).Level == 1) townRow = row;
  ASSERT_GE(townRow, 0);
  controller->ChangeRowSelection(townRow, true);
  controller->ChangeRowSelection(townRow + 1, true);
  ASSERT_EQ(controller->GetSelectedCount(), 2);

  controller->GetGroups()->ClearGrouping();
  ASSERT_TRUE(controller->IsGridMode());
  EXPECT_EQ(controller->GetSelectedCount(), 0);
  // The selection is whole again: a town selected now is counted and named by its bookmark.
  controller->ChangeRowSelection(2, true);
  ASSERT_EQ(controller->GetSelectedCount(), 1);
  table->First();
  table->MoveBy(2);
  EXPECT_EQ(table->CompareBookmarks(controller->GetSelectedBookmark(0), table->GetBookmarkStr()), 0);
}

namespace {

// Accepts every record: a dataset filtered by it shows every record but no longer numbers them.
struct TAcceptEveryTown {
  void Filter(TDataSet*, bool& accept) { accept = true; }
};

// The fixture's towns (ID and CITY) in an in-memory dataset sorted by the town name, filtered or
// not: its bookmarks keep the order the towns were added in, which the sort no longer follows. A
// grid-mode controller over it (a buffer of six rows, multi-select) stands on the first town.
struct TSortedMemoryTowns {
  TFixtureTownTable Fixture;
  std::unique_ptr<TComponent, orv::FreeDeleter> Owner{new TComponent(nullptr)};
  TRxMemoryData* Towns = new TRxMemoryData(Owner.get());
  TDBControllerPtr Controller{new TTestDBDataController(nullptr)};
  // The towns in the order the rows show them, and the town of each bookmark.
  std::vector<Integer> Shown;
  std::map<TBookmarkStr, Integer> TownOf;
  TSelectionNotices Notices;
  TAcceptEveryTown Filter;

  explicit TSortedMemoryTowns(Boolean filtered = false) {
    TDsDbfTable* table = Fixture.Town->Table;
    Towns->GetFieldDefs().Add("ID", ftInteger);
    Towns->GetFieldDefs().Add("CITY", ftString, 40);
    Towns->Open();
    for (table->First(); !table->GetEOF(); table->Next()) {
      Towns->Append();
      Towns->FieldByName("ID")->SetAsInteger(table->FieldByName("ID")->GetAsInteger());
      Towns->FieldByName("CITY")->SetAsString(table->FieldByName("CITY")->GetAsString());
      Towns->Post();
    }
    Towns->SortByFields("CITY");
    if (filtered) {
      Towns->SetOnFilterRecord(TFilterRecordEvent(&Filter, &TAcceptEveryTown::Filter));
      Towns->SetFiltered(true);
    }
    auto* source = new TDataSource(Owner.get());
    source->SetDataSet(Towns);
    Controller->AddFieldItems({"ID", "CITY"});
    Controller->SetDataSource(source);
    Controller->GetDataModeController()->SetGridModeBufferCount(6);
    Controller->GetDataModeController()->SetGridMode(true);
    Controller->SetMultiSelect(true);
    for (Towns->First(); !Towns->GetEOF(); Towns->Next()) {
      Shown.push_back(Towns->FieldByName("ID")->GetAsInteger());
      TownOf[Towns->GetBookmarkStr()] = Shown.back();
    }
    Towns->First();
    Controller->SetOnUpdateControl(TcxUpdateControlEvent(&Notices, &TSelectionNotices::Update));
  }
  // The selected towns, by ID.
  std::vector<Integer> Selected() {
    std::vector<Integer> ids;
    for (Integer i = 0; i < Controller->GetSelectedCount(); ++i) ids.push_back(TownOf[Controller->GetSelectedBookmark(i)]);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The towns of rows first to last, by ID.
  std::vector<Integer> TownsOfRows(Integer first, Integer last) {
    std::vector<Integer> ids(Shown.begin() + first, Shown.begin() + last + 1);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

}  // namespace

// A range of rows selected with Shift is the towns between its ends as the rows show them, and
// Ctrl+Del deletes those.
TEST(cxDBDataModeController, ARangeOverASortedMemoryDatasetHoldsTheTownsBetweenItsEnds) {
  for (const Boolean filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "not filtered");
    TSortedMemoryTowns grid(filtered);
    TcxDBDataController* controller = grid.Controller.get();
    ASSERT_EQ(controller->GetRowCount(), 6);
    // The anchor on the second row; Shift+click on the fourth, then Shift+Down, Shift+Up, and
    // back past the anchor.
    const struct {
      Integer Row, First, Last;
    } steps[] = {{3, 1, 3}, {4, 1, 4}, {5, 1, 5}, {4, 1, 4}, {3, 1, 3}, {1, 1, 1}, {0, 0, 1}, {2, 1, 2}};
    controller->SetSelectionAnchor(1);
    for (const auto& step : steps) {
      SCOPED_TRACE(step.Row);
      controller->SelectFromAnchor(step.Row, false);
      EXPECT_EQ(grid.Selected(), grid.TownsOfRows(step.First, step.Last));
    }
    // Ctrl+Del takes the two selected towns and no other.
    controller->DeleteSelection();
    std::vector<Integer> left;
    for (grid.Towns->First(); !grid.Towns->GetEOF(); grid.Towns->Next())
      left.push_back(grid.Towns->FieldByName("ID")->GetAsInteger());
    std::vector<Integer> expected = grid.Shown;
    expected.erase(expected.begin() + 1, expected.begin() + 3);
    EXPECT_EQ(left, expected);
  }
}

// The town clicked on any row is named by that row as the selected one, and a click on the next
// row names both rows in its notice.
TEST(cxDBDataModeController, ClickedRowsOverASortedMemoryDatasetAreNamedAsTheSelectedRows) {
  for (const Boolean filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "not filtered");
    TSortedMemoryTowns grid(filtered);
    TcxDBDataController* controller = grid.Controller.get();
    ASSERT_EQ(controller->GetRowCount(), 6);
    for (Integer row = 0; row + 1 < controller->GetRowCount(); ++row) {
      SCOPED_TRACE(row);
      controller->ChangeFocusedRowIndex(row);
      controller->SelectFocusedRow();
      EXPECT_EQ(controller->GetSelectedRowIndex(0), row);
      grid.Notices.Rows.clear();
      controller->ChangeFocusedRowIndex(row + 1);
      controller->SelectFocusedRow();
      ASSERT_FALSE(grid.Notices.Rows.empty());
      EXPECT_EQ(grid.Notices.Rows.back(), (std::vector<Integer>{row, row + 1}));
    }
  }
}

// Ctrl+A selects every town, and every row shows its town as selected; Ctrl+click on a row then
// takes off that town alone.
TEST(cxDBDataModeController, EveryRowOverASortedMemoryDatasetIsSelectedAfterSelectAll) {
  TSortedMemoryTowns grid;
  TcxDBDataController* controller = grid.Controller.get();
  ASSERT_EQ(controller->GetRowCount(), 6);
  controller->SelectAll();
  ASSERT_EQ(controller->GetSelectedCount(), static_cast<Integer>(grid.Shown.size()));
  std::vector<Integer> rows;
  for (Integer i = 0; i < controller->GetSelectedCount(); ++i)
    if (controller->GetSelectedRowIndex(i) != -1) rows.push_back(controller->GetSelectedRowIndex(i));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<Integer>{0, 1, 2, 3, 4, 5}));
  for (Integer row = 0; row < controller->GetRowCount(); ++row) EXPECT_TRUE(controller->IsRowSelected(row)) << row;
  controller->ChangeRowSelection(1, false);
  std::vector<Integer> expected = grid.Shown;
  expected.erase(expected.begin() + 1);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(grid.Selected(), expected);
}

// A view read a buffer of five rows at a time stands on a town; another view given the table
// walks all of it. The first view's rows stay as they were, its focus on the same row: the
// reading puts the dataset back in the same row of its buffer, not only on the same town.
TEST(cxDBDataModeController, AnotherViewReadingTheTableLeavesTheGridModeRowsWhereTheyWere) {
  struct Case {
    Integer Downs, Ups;
  };
  for (const Case& c : {Case{3, 0}, Case{4, 1}, Case{5, 3}, Case{9, 2}}) {
    SCOPED_TRACE(testing::Message() << c.Downs << " down, " << c.Ups << " up");
    TFixtureTownTable fixture;
    TDBControllerPtr shown = MakeTownController(fixture.Town->Source);
    shown->GetDataModeController()->SetGridModeBufferCount(5);
    shown->GetDataModeController()->SetGridMode(true);
    shown->GotoFirst();
    for (Integer i = 0; i < c.Downs; ++i) shown->GotoNext();
    for (Integer i = 0; i < c.Ups; ++i) shown->GotoPrev();
    const std::vector<Integer> rows = ModeRowIds(shown.get());
    const Integer focusedRow = shown->GetFocusedRowIndex();
    const Integer current = fixture.Town->Table->FieldByName("ID")->GetAsInteger();

    TDBControllerPtr other = MakeTownController(fixture.Town->Source);
    ASSERT_EQ(other->GetRecordCount(), 14);
    EXPECT_EQ(ModeRowIds(shown.get()), rows);
    EXPECT_EQ(shown->GetFocusedRowIndex(), focusedRow);
    EXPECT_EQ(fixture.Town->Table->FieldByName("ID")->GetAsInteger(), current);
  }
}
