// Smart refresh and the grid-mode buffer of the dataset-bound controller: a post reads the one
// edited or appended town again instead of reloading the table; a new buffer size refills the
// buffer; a buffer of 50 over 100,000 synthetic towns walks to the last town.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "memdata/RxMemDS.h"
#include "tools/SyntheticTownTable.h"

using namespace orv::test;

namespace {

Integer SmartFocusedId(TcxCustomDataController* c) {
  return c->GetValue(c->GetFocusedRecordIndex(), kFieldId).AsInteger();
}

std::vector<Integer> BufferIds(TcxCustomDataController* c) {
  std::vector<Integer> ids;
  for (Integer r = 0; r < c->GetRowCount(); ++r) ids.push_back(c->GetValue(c->GetRowInfo(r).RecordIndex, kFieldId).AsInteger());
  return ids;
}

}  // namespace

TEST(cxDBDataSmartRefresh, APostReadsTheEditedTownAloneWithoutAReload) {
  for (const Boolean smart : {false, true}) {
    SCOPED_TRACE(smart ? "smart refresh" : "full reload");
    TFixtureTownTable fixture;
    TDBControllerPtr c = MakeTownController(fixture.Town->Source);
    c->SetKeyFieldNames("ID");
    c->GetDataModeController()->SetSmartRefresh(smart);
    EXPECT_EQ(c->IsSmartRefresh(), smart);
    const Integer count = c->GetRecordCount();
    const std::vector<Integer> ids = RecordIds(c.get());
    c->ChangeFocusedRowIndex(2);
    c->LoadCount = 0;
    ASSERT_TRUE(c->SetEditValue(kFieldCity, Variant("Киев-Пассажирский"_a), evsValue));
    c->Post();
    EXPECT_EQ(fixture.Town->Table->GetState(), dsBrowse);
    // Without smart refresh the post reloads every town; with it, none.
    if (smart)
      EXPECT_EQ(c->LoadCount, 0);
    else
      EXPECT_GE(c->LoadCount, 1);
    EXPECT_EQ(c->GetRecordCount(), count);
    EXPECT_EQ(RecordIds(c.get()), ids);
    EXPECT_EQ(SmartFocusedId(c.get()), ids[2]);
    EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(2, kFieldCity))), "Киев-Пассажирский");
    // The file holds the posted name.
    TTownTable second(fixture.Temp.Dir, true);
    second.Table->First();
    second.Table->MoveBy(2);
    EXPECT_EQ(orv::AnsiToUtf8(second.Table->FieldByName("CITY")->GetAsString()), "Киев-Пассажирский");
  }
}

TEST(cxDBDataSmartRefresh, LeavingAnEditedTownPostsItWithTheDatasetsControlsOnlyDisabledForAFullReload) {
  // A full reload waits for the post's change notice until the post is over; smart refresh and
  // grid mode take it while the dataset posts.
  for (const Integer mode : {0, 1, 2}) {
    SCOPED_TRACE(mode == 0 ? "full reload" : mode == 1 ? "smart refresh" : "grid mode");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDBControllerPtr c = MakeTownController(fixture.Town->Source);
    c->SetKeyFieldNames("ID");
    c->GetDataModeController()->SetSmartRefresh(mode == 1);
    c->GetDataModeController()->SetGridMode(mode == 2);
    c->ChangeFocusedRowIndex(2);
    std::vector<Boolean> disabledAtAfterPost;
    auto afterPost = [&](TDataSet* dataSet) { disabledAtAfterPost.push_back(dataSet->ControlsDisabled()); };
    table->SetAfterPost(TDataSetNotifyEvent::Callable(afterPost));
    ASSERT_TRUE(c->SetEditValue(kFieldCity, Variant("Киев-Пассажирский"_a), evsValue));
    c->ChangeFocusedRowIndex(3);
    table->SetAfterPost(nullptr);
    EXPECT_EQ(table->GetState(), dsBrowse);
    EXPECT_EQ(disabledAtAfterPost, (std::vector<Boolean>{mode == 0}));
    EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(c->GetRowInfo(2).RecordIndex, kFieldCity))), "Киев-Пассажирский");
    EXPECT_EQ(c->GetFocusedRowIndex(), 3);
  }
}

TEST(cxDBDataSmartRefresh, DeletedTownsLeaveTheControllerWithoutAReload) {
  for (const Boolean smart : {false, true}) {
    SCOPED_TRACE(smart ? "smart refresh" : "full reload");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDBControllerPtr c = MakeTownController(fixture.Town->Source);
    c->SetKeyFieldNames("ID");
    c->GetDataModeController()->SetSmartRefresh(smart);
    std::vector<Integer> ids = RecordIds(c.get());
    ASSERT_GE(ids.size(), 10u);
    c->LoadCount = 0;
    // The focused town: it goes, and the next town is focused, in the controller and the dataset.
    c->ChangeFocusedRowIndex(4);
    const Integer fifth = ids[4];
    c->DeleteFocused();
    ids.erase(ids.begin() + 4);
    EXPECT_EQ(RecordIds(c.get()), ids);
    EXPECT_EQ(SmartFocusedId(c.get()), ids[4]);
    EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), ids[4]);
    // The last town: the one before it is focused.
    c->ChangeFocusedRowIndex(c->GetRowCount() - 1);
    c->DeleteFocused();
    ids.pop_back();
    EXPECT_EQ(RecordIds(c.get()), ids);
    EXPECT_EQ(SmartFocusedId(c.get()), ids.back());
    EXPECT_EQ(table->FieldByName("ID")->GetAsInteger(), ids.back());
    // A selection of three towns, deleted by their keys.
    c->SetMultiSelect(true);
    c->ChangeFocusedRowIndex(1);
    c->ClearSelection();
    c->SelectRows(1, 3);
    const std::vector<Integer> selected(ids.begin() + 1, ids.begin() + 4);
    c->DeleteSelection();
    ids.erase(ids.begin() + 1, ids.begin() + 4);
    EXPECT_EQ(RecordIds(c.get()), ids);
    EXPECT_EQ(c->GetSelectedCount(), 0);
    EXPECT_EQ(SmartFocusedId(c.get()), table->FieldByName("ID")->GetAsInteger());
    if (smart) {
      EXPECT_EQ(c->LoadCount, 0);
    }
    // The file lost the same towns.
    TTownTable second(fixture.Temp.Dir, true);
    std::vector<Integer> fileIds = DataSetIds(second.Table);
    EXPECT_EQ(fileIds, ids);
    EXPECT_EQ(std::count(fileIds.begin(), fileIds.end(), fifth), 0);
    for (Integer id : selected) EXPECT_EQ(std::count(fileIds.begin(), fileIds.end(), id), 0);
  }
}

TEST(cxDBDataSmartRefresh, AGivenUpAppendLeavesNoTownBehind) {
  for (const Boolean smart : {false, true}) {
    SCOPED_TRACE(smart ? "smart refresh" : "full reload");
    TFixtureTownTable fixture;
    TDBControllerPtr c = MakeTownController(fixture.Town->Source);
    c->SetKeyFieldNames("ID");
    c->GetDataModeController()->SetSmartRefresh(smart);
    const std::vector<Integer> ids = RecordIds(c.get());
    c->ChangeFocusedRowIndex(3);
    c->Append();
    ASSERT_EQ(c->GetRecordCount(), Integer(ids.size()) + 1);
    ASSERT_TRUE(c->SetEditValue(kFieldCity, Variant("Тула"_a), evsValue));
    c->Cancel();
    EXPECT_EQ(fixture.Town->Table->GetState(), dsBrowse);
    EXPECT_EQ(RecordIds(c.get()), ids);
    EXPECT_EQ(SmartFocusedId(c.get()), fixture.Town->Table->FieldByName("ID")->GetAsInteger());
    // An edit given up reads the town's values back.
    c->ChangeFocusedRowIndex(2);
    ASSERT_TRUE(c->SetEditValue(kFieldCity, Variant("Тула"_a), evsValue));
    c->Cancel();
    EXPECT_NE(orv::AnsiToUtf8(VarToStr(c->GetValue(2, kFieldCity))), "Тула");
  }
}

TEST(cxDBDataSmartRefresh, NeedsKeysAndIsOffInGridMode) {
  TFixtureTownTable fixture;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->GetDataModeController()->SetSmartRefresh(true);
  EXPECT_FALSE(c->IsSmartRefresh()) << "no key fields";
  c->SetKeyFieldNames("ID");
  EXPECT_TRUE(c->IsSmartRefresh());
  c->GetDataModeController()->SetGridMode(true);
  EXPECT_FALSE(c->IsSmartRefresh());
}

TEST(cxDBDataGridMode, ANewBufferSizeRefillsTheBuffer) {
  TFixtureTownTable fixture;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->GetDataModeController()->SetGridModeBufferCount(5);
  c->GetDataModeController()->SetGridMode(true);
  fixture.Town->Table->First();
  ASSERT_EQ(c->GetRecordCount(), 5);
  c->GetDataModeController()->SetGridModeBufferCount(8);
  EXPECT_EQ(c->GetRecordCount(), 8);
  EXPECT_EQ(BufferIds(c.get()), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
  c->GetDataModeController()->SetGridModeBufferCount(3);
  EXPECT_EQ(c->GetRecordCount(), 3);
}

TEST(cxDBDataGridMode, ANewBufferSizeKeepsTheEditOfTheCurrentTown) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->GetDataModeController()->SetGridModeBufferCount(5);
  c->GetDataModeController()->SetGridMode(true);
  table->First();
  table->MoveBy(2);
  // Another control starts an edit of the current town: the controller edits its row.
  table->Edit();
  ASSERT_TRUE(c->IsEditing());
  const Integer editing = c->GetEditingRecordIndex();
  ASSERT_EQ(editing, c->GetFocusedRecordIndex());
  const Integer id = c->GetValue(editing, kFieldId).AsInteger();
  // A larger buffer reloads the rows; the edit goes on in the same town's row.
  c->GetDataModeController()->SetGridModeBufferCount(8);
  ASSERT_EQ(c->GetRecordCount(), 8);
  EXPECT_EQ(table->GetState(), dsEdit);
  EXPECT_TRUE(c->IsEditing());
  ASSERT_GE(c->GetEditingRecordIndex(), 0);
  EXPECT_EQ(c->GetValue(c->GetEditingRecordIndex(), kFieldId).AsInteger(), id);
  table->Cancel();
}

// While a new buffer size is applied the data structure counts as changing: what runs meanwhile
// (the reload's data-changed handler) sees it, a reload for a search does not.
TEST(cxDBDataGridMode, ANewBufferSizeIsAStructureChangeWhileItIsApplied) {
  TFixtureTownTable fixture;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->GetDataModeController()->SetGridModeBufferCount(5);
  c->GetDataModeController()->SetGridMode(true);
  fixture.Town->Table->First();
  struct TStructureWatch {
    TTestDBDataController* Controller;
    std::vector<Boolean> Seen;
    void Changed(TObject*) { Seen.push_back(Controller->IsDataStructureChanging()); }
  } watch{c.get(), {}};
  c->SetOnDataChanged(TNotifyEvent(&watch, &TStructureWatch::Changed));
  c->GetDataModeController()->SetGridModeBufferCount(8);
  ASSERT_FALSE(watch.Seen.empty());
  for (const Boolean changing : watch.Seen) EXPECT_TRUE(changing);
  EXPECT_FALSE(c->IsDataStructureChanging());
  EXPECT_EQ(c->GetRecordCount(), 8);
  watch.Seen.clear();
  Search(fixture.Town->Table, {"ID > 3"});
  ASSERT_FALSE(watch.Seen.empty());
  for (const Boolean changing : watch.Seen) EXPECT_FALSE(changing);
  c->SetOnDataChanged(TNotifyEvent());
}

TEST(cxDBDataGridMode, ABufferOfFiftyWalksAHundredThousandTownsToTheEnd) {
  dbftest::TTempDir temp;
  constexpr Integer kTowns = 100000;
  orv::WriteSyntheticTownTable(temp.Dir + "/ORVANE.DBF", kTowns, 7);
  TTownTable towns(temp.Dir, true);
  TDBControllerPtr c = MakeTownController(towns.Source);
  c->GetDataModeController()->SetGridModeBufferCount(50);
  c->GetDataModeController()->SetGridMode(true);
  c->LoadCount = 0;
  towns.Table->First();
  ASSERT_EQ(c->GetRecordCount(), 50);
  EXPECT_EQ(BufferIds(c.get()).front(), 1);
  // Page by page from the top: the buffer always holds fifty consecutive towns.
  for (Integer page = 0; page < 20; ++page) c->Scroll(1);
  std::vector<Integer> ids = BufferIds(c.get());
  ASSERT_EQ(ids.size(), 50u);
  for (std::size_t i = 1; i < ids.size(); ++i) ASSERT_EQ(ids[i], ids[i - 1] + 1);
  // To the end: the last fifty towns, the last one focused.
  c->GotoLast();
  ids = BufferIds(c.get());
  ASSERT_EQ(ids.size(), 50u);
  EXPECT_EQ(ids.front(), kTowns - 49);
  EXPECT_EQ(ids.back(), kTowns);
  EXPECT_EQ(SmartFocusedId(c.get()), kTowns);
  EXPECT_TRUE(towns.Table->GetEOF() || towns.Table->FieldByName("ID")->GetAsInteger() == kTowns);
  // And back to the top.
  c->GotoFirst();
  EXPECT_EQ(BufferIds(c.get()).front(), 1);
  EXPECT_EQ(c->GetRecordCount(), 50);
}

TEST(cxDBDataReload, SelectedTownsAreFoundAgainByTheirKeysAfterAReload) {
  for (const Boolean keys : {false, true}) {
    SCOPED_TRACE(keys ? "with keys" : "without keys");
    TFixtureTownTable fixture;
    TDBControllerPtr c = MakeTownController(fixture.Town->Source);
    if (keys) c->SetKeyFieldNames("ID");
    c->SetMultiSelect(true);
    const std::vector<Integer> ids = RecordIds(c.get());
    // Select the towns of IDs ids[3] and ids[5]; then a filter drops the first two towns.
    c->ClearSelection();
    c->ChangeRowSelection(3, true);
    c->ChangeRowSelection(5, true);
    ASSERT_EQ(c->GetSelectedCount(), 2);
    const Integer dropped0 = ids[0], dropped1 = ids[1];
    Search(fixture.Town->Table, {"(id <> " + std::to_string(dropped0) + ") and (id <> " + std::to_string(dropped1) + ")"});
    ASSERT_EQ(c->GetRecordCount(), Integer(ids.size()) - 2);
    std::vector<Integer> selected;
    for (Integer i = 0; i < c->GetSelectedCount(); ++i)
      selected.push_back(c->GetValue(c->GetRowInfo(c->GetSelectedRowIndex(i)).RecordIndex, kFieldId).AsInteger());
    if (keys)
      EXPECT_EQ(selected, (std::vector<Integer>{ids[3], ids[5]})) << "the same towns, now two rows higher";
    else
      EXPECT_NE(selected, (std::vector<Integer>{ids[3], ids[5]})) << "without keys the rows stay, not the towns";
  }
}

TEST(cxDBDataReload, ASelectedTownBeyondTheNewRecordCountIsFoundAgainByItsKey) {
  // The last towns are selected; a filter drops the first five, so their old record indexes lie
  // beyond the new record count. Grouped by country or not, the same towns stay selected.
  for (const Boolean grouped : {false, true}) {
    SCOPED_TRACE(grouped ? "grouped" : "plain");
    TFixtureTownTable fixture;
    TDBControllerPtr c = MakeTownController(fixture.Town->Source);
    c->SetKeyFieldNames("ID");
    c->SetMultiSelect(true);
    if (grouped) {
      c->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
      c->GetGroups()->FullExpand();
    }
    std::vector<Integer> wanted;
    c->ClearSelection();
    for (Integer row = 0; row < c->GetRowCount(); ++row) {
      const TcxRowInfo info = c->GetRowInfo(row);
      if (info.Level != c->GetGroups()->GetGroupingLevelCount()) continue;
      const Integer id = c->GetValue(info.RecordIndex, kFieldId).AsInteger();
      if (id == 14 || id == 15) {
        c->ChangeRowSelection(row, true);
        wanted.push_back(id);
      }
    }
    ASSERT_EQ(c->GetSelectedCount(), 2);
    std::sort(wanted.begin(), wanted.end());
    Search(fixture.Town->Table, {"ID > 5"});
    std::vector<Integer> selected;
    for (Integer i = 0; i < c->GetSelectedCount(); ++i)
      selected.push_back(c->GetValue(c->GetRowInfo(c->GetSelectedRowIndex(i)).RecordIndex, kFieldId).AsInteger());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, wanted);
  }
}

TEST(cxDBDataReload, TwoSelectedTownsSharingTheirKeyValueStayTwoSelectedTowns) {
  // COUNTRY as the key: the Russian towns share one key value. Each Russian town the reload reads
  // takes the next saved selection of that value, so both selected towns keep their selection.
  TFixtureTownTable fixture;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->SetKeyFieldNames("COUNTRY");
  c->SetMultiSelect(true);
  ASSERT_EQ(RecordIds(c.get()).front(), 1);
  ASSERT_EQ(RecordIds(c.get())[1], 2);
  c->ClearSelection();
  c->ChangeRowSelection(0, true);  // Москва
  c->ChangeRowSelection(1, true);  // Мурманск
  ASSERT_EQ(c->GetSelectedCount(), 2);
  Search(fixture.Town->Table, {"ID <> 3"});
  std::vector<Integer> selected;
  for (Integer i = 0; i < c->GetSelectedCount(); ++i)
    selected.push_back(c->GetValue(c->GetRowInfo(c->GetSelectedRowIndex(i)).RecordIndex, kFieldId).AsInteger());
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<Integer>{1, 2}));
}

TEST(cxDBDataDetailMode, DetailFirstLocatesTheMasterKeyWithoutAnEventAndNoQueryIsCurrentWithoutParams) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  TcxDBDataModeController* mode = c->GetDataModeController();
  ASSERT_NE(c->GetDetailFilterAdapter(), nullptr);
  table->First();
  const AnsiString first = table->FieldByName("COUNTRY")->GetAsString();
  while (!table->GetEOF() && table->FieldByName("COUNTRY")->GetAsString() == first) table->Next();
  ASSERT_FALSE(table->GetEOF());
  const AnsiString country = table->FieldByName("COUNTRY")->GetAsString();
  table->First();
  ASSERT_NE(table->FieldByName("COUNTRY")->GetAsString(), country);
  Boolean reopened = true;
  mode->DetailFirst("COUNTRY", Variant(country), reopened);
  EXPECT_FALSE(reopened);
  EXPECT_EQ(table->FieldByName("COUNTRY")->GetAsString(), country) << "located on the master key";
  // The town table holds no query parameters: its query is never current, and in SQL mode the
  // detail cannot be re-queried, so nothing moves.
  EXPECT_FALSE(mode->DetailIsCurrentQuery("COUNTRY", Variant(country)));
  mode->SetDetailInSQLMode(true);
  table->First();
  mode->DetailFirst("COUNTRY", Variant(country), reopened);
  EXPECT_FALSE(reopened);
  EXPECT_EQ(table->GetRecNo(), 1);
}

namespace {

// Towns in memory keyed by a number the dataset gives each record as it is posted.
struct TAutoNumberedTowns {
  TAutoNumberedTowns() : Root(new TComponent(nullptr)) {
    Data = new TRxMemoryData(Root.get());
    Data->GetFieldDefs().Add("ID", ftAutoInc);
    Data->GetFieldDefs().Add("CITY", ftString, 40);
    Data->Open();
    for (const AnsiString city : {"Абакан"_a, "Бийск"_a, "Вологда"_a}) {
      Data->Append();
      Data->FieldByName("CITY")->SetAsString(city);
      Data->Post();
    }
    Source = new TDataSource(Root.get());
    Source->SetDataSet(Data);
  }
  std::unique_ptr<TComponent, orv::FreeDeleter> Root;
  TRxMemoryData* Data;
  TDataSource* Source;
};

enum { kAutoId, kAutoCity };

}  // namespace

TEST(cxDBDataSmartRefresh, AnAppendedTownGetsItsNumberFromThePostWithoutAReload) {
  for (const Boolean smart : {false, true}) {
    SCOPED_TRACE(smart ? "smart refresh" : "full reload");
    TAutoNumberedTowns towns;
    TDBControllerPtr c(new TTestDBDataController(nullptr));
    c->AddFieldItems({"ID", "CITY"});
    c->SetDataSource(towns.Source);
    c->SetKeyFieldNames("ID");
    c->GetDataModeController()->SetSmartRefresh(smart);
    ASSERT_EQ(c->GetRecordCount(), 3);
    c->LoadCount = 0;
    c->Append();
    ASSERT_EQ(towns.Data->GetState(), dsInsert);
    ASSERT_TRUE(c->SetEditValue(kAutoCity, Variant("Грозный"_a), evsValue));
    c->Post();
    EXPECT_EQ(towns.Data->GetState(), dsBrowse);
    if (smart)
      EXPECT_EQ(c->LoadCount, 0) << "the new town is read alone";
    else
      EXPECT_GE(c->LoadCount, 1);
    // The new town stays, with the number the dataset gave it, and keeps the focus.
    ASSERT_EQ(c->GetRecordCount(), 4);
    const Integer focused = c->GetFocusedRecordIndex();
    ASSERT_GE(focused, 0);
    EXPECT_EQ(c->GetValue(focused, kAutoId).AsInteger(), 4);
    EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(focused, kAutoCity))), "Грозный");
    std::vector<Integer> ids;
    for (Integer r = 0; r < c->GetRecordCount(); ++r) ids.push_back(c->GetValue(r, kAutoId).AsInteger());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<Integer>{1, 2, 3, 4}));
    // A second town appended the same way is told from the first by its own number.
    c->LoadCount = 0;
    c->Append();
    ASSERT_TRUE(c->SetEditValue(kAutoCity, Variant("Дербент"_a), evsValue));
    c->Post();
    if (smart) {
      EXPECT_EQ(c->LoadCount, 0);
    }
    ASSERT_EQ(c->GetRecordCount(), 5);
    EXPECT_EQ(c->GetValue(c->GetFocusedRecordIndex(), kAutoId).AsInteger(), 5);
    EXPECT_EQ(c->FindRecordIndexByKey(Variant(Integer(4))) != -1, true);
  }
}

TEST(cxDBDataSmartRefresh, ATownPostedFromTheNewItemRowJoinsTheRecordsWithoutAReload) {
  for (const Boolean smart : {false, true}) {
    SCOPED_TRACE(smart ? "smart refresh" : "full reload");
    TAutoNumberedTowns towns;
    TDBControllerPtr c(new TTestDBDataController(nullptr));
    c->AddFieldItems({"ID", "CITY"});
    c->SetDataSource(towns.Source);
    c->SetKeyFieldNames("ID");
    c->GetDataModeController()->SetSmartRefresh(smart);
    c->SetUseNewItemRowForEditing(true);
    ASSERT_EQ(c->GetRecordCount(), 3);
    for (const AnsiString city : {"Грозный"_a, "Дербент"_a}) {
      c->SetNewItemRowFocused(true);
      c->LoadCount = 0;
      ASSERT_TRUE(c->SetEditValue(kAutoCity, Variant(city), evsValue));
      ASSERT_EQ(towns.Data->GetState(), dsInsert);
      c->Post();
      EXPECT_EQ(towns.Data->GetState(), dsBrowse);
      if (smart) {
        EXPECT_EQ(c->LoadCount, 0) << "the new town is read alone";
      }
    }
    // Both towns joined the records with the numbers the dataset gave them; the new-item row is
    // empty again.
    ASSERT_EQ(c->GetRecordCount(), 5);
    std::map<Integer, std::string> cities;
    for (Integer r = 0; r < c->GetRecordCount(); ++r)
      cities[c->GetValue(r, kAutoId).AsInteger()] = orv::AnsiToUtf8(VarToStr(c->GetValue(r, kAutoCity)));
    EXPECT_EQ(cities, (std::map<Integer, std::string>{
                          {1, "Абакан"}, {2, "Бийск"}, {3, "Вологда"}, {4, "Грозный"}, {5, "Дербент"}}));
    EXPECT_TRUE(VarIsNull(c->GetValue(c->GetNewItemRecordIndex(), kAutoCity)));
  }
}

// A posted town that the table's filter no longer lets through leaves the records without a
// reload; the records after it move up, and the bookmark goes with its town.
TEST(cxDBDataSmartRefresh, ATownPostedOutOfTheFilterLeavesTheBookmarkOnItsTown) {
  TFixtureTownTable fixture;
  Search(fixture.Town->Table, {AnsiString("COUNTRY = '") + AnsiString("Россия"_a) + "'"});
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->SetKeyFieldNames("ID");
  c->GetDataModeController()->SetSmartRefresh(true);
  ASSERT_EQ(RecordIds(c.get()), (std::vector<Integer>{1, 2, 12, 13, 15}));
  c->ChangeFocusedRowIndex(3);
  c->SetBookmark();
  c->ChangeFocusedRowIndex(1);
  c->LoadCount = 0;
  ASSERT_TRUE(c->SetEditValue(kFieldCountry, Variant("Украина"_a), evsValue));
  c->Post();
  EXPECT_EQ(c->LoadCount, 0);
  EXPECT_EQ(RecordIds(c.get()), (std::vector<Integer>{1, 12, 13, 15}));
  ASSERT_TRUE(c->HasBookmark());
  c->GotoBookmark();
  EXPECT_EQ(SmartFocusedId(c.get()), 13);
}

TEST(cxDBDataSmartRefresh, APostKeepsTheEditedTownWhenItsKeyFieldReadsBackInAnotherVariantType) {
  // The storage keeps a small integer, a word or a BCD number in its own variant type, while the
  // dataset's field reads back an integer or a float: the same key all the same.
  for (const TFieldType keyType : {ftSmallint, ftWord, ftBCD, ftInteger}) {
    SCOPED_TRACE(int(keyType));
    std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
    auto* towns = new TRxMemoryData(owner.get());
    towns->GetFieldDefs().Add("ID", keyType);
    towns->GetFieldDefs().Add("CITY", ftString, 20);
    for (Integer i = 0; i < towns->GetFieldDefs().GetCount(); ++i) towns->GetFieldDefs()[i]->CreateField(owner.get());
    towns->Open();
    for (Integer id = 1; id <= 4; ++id) {
      towns->Append();
      towns->FieldByName("ID")->SetAsInteger(id * 10);
      towns->FieldByName("CITY")->SetAsString("Город "_a + IntToStr(id));
      towns->Post();
    }
    auto* source = new TDataSource(owner.get());
    source->SetDataSet(towns);
    TDBControllerPtr c(new TTestDBDataController(nullptr));
    c->AddFieldItems({"ID", "CITY"});
    c->SetDataSource(source);
    c->SetKeyFieldNames("ID");
    c->GetDataModeController()->SetSmartRefresh(true);
    ASSERT_TRUE(c->IsSmartRefresh());
    c->ChangeFocusedRowIndex(1);
    c->LoadCount = 0;
    ASSERT_TRUE(c->SetEditValue(1, Variant("Киев"_a), evsValue));
    c->Post();
    EXPECT_EQ(c->LoadCount, 0);
    ASSERT_EQ(c->GetRecordCount(), 4);
    EXPECT_EQ(VarToStr(c->GetValue(1, 1)), "Киев"_a);
    EXPECT_EQ(c->GetFocusedRecordIndex(), 1);
    EXPECT_EQ(towns->FieldByName("CITY")->GetAsString(), "Киев"_a);
  }
}

// A selected town moved to another country by an edit stays selected: while it is edited it is
// grouped by its country before the edit, and its group row is found again by that country when
// the rows are rebuilt (it was found by the new one, Russia's expanded group took the state, and
// the edited town's own group came back collapsed, hiding the town and dropping it from the
// selection).
TEST(cxDBDataSmartRefresh, ASelectedTownMovedToAnotherCountryStaysSelected) {
  TFixtureTownTable fixture;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->SetKeyFieldNames("ID");
  c->GetDataModeController()->SetSmartRefresh(true);
  c->SetMultiSelect(true);
  c->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
  c->GetGroups()->FullExpand();
  auto rowOf = [&](Integer id) {
    for (Integer r = 0; r < c->GetRowCount(); ++r)
      if (c->GetRowInfo(r).Level == 1 && c->GetValue(c->GetRowInfo(r).RecordIndex, kFieldId).AsInteger() == id) return r;
    return Integer(-1);
  };
  auto selectedIds = [&] {
    std::vector<Integer> ids;
    for (Integer i = 0; i < c->GetSelectedCount(); ++i)
      ids.push_back(c->GetValue(c->GetRowInfo(c->GetSelectedRowIndex(i)).RecordIndex, kFieldId).AsInteger());
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  // Minsk (4), Belarus' only town, and Sao Paulo (14).
  ASSERT_TRUE(c->ChangeFocusedRowIndex(rowOf(4)));
  c->ClearSelection();
  c->ChangeRowSelection(rowOf(4), true);
  c->ChangeRowSelection(rowOf(14), true);
  ASSERT_EQ(selectedIds(), (std::vector<Integer>{4, 14}));
  ASSERT_TRUE(c->SetEditValue(kFieldCountry, Variant("Россия"_a), evsValue));
  c->Post();
  EXPECT_EQ(selectedIds(), (std::vector<Integer>{4, 14}));
  ASSERT_NE(rowOf(4), -1);
  EXPECT_TRUE(c->IsRowSelected(rowOf(4)));
  EXPECT_EQ(VarToStr(c->GetValue(c->GetRowInfo(rowOf(4)).RecordIndex, kFieldCountry)), "Россия"_a);
}
