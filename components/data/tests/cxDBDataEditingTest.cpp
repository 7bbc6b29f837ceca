// Editing through the dataset-bound controller over a copy of the fixture town table: what the
// controller posts reaches the file, what it cancels never does.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "memdata/RxMemDS.h"

using namespace orv::test;

namespace {

using Ids = std::vector<Integer>;

// The towns the file holds, read through a second table object: ID to city (UTF-8).
std::map<Integer, std::string> FileTowns(const std::string& folder) {
  TTownTable second(folder, true);
  std::map<Integer, std::string> towns;
  TDataSet* dataSet = second.Table;
  for (dataSet->First(); !dataSet->GetEOF(); dataSet->Next())
    towns[dataSet->FieldByName("ID")->GetAsInteger()] = orv::AnsiToUtf8(dataSet->FieldByName("CITY")->GetAsString());
  return towns;
}

std::vector<char> FileBytes(const std::string& folder) {
  std::ifstream in(folder + "/ORVANE.DBF", std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

Integer FocusedId(TcxCustomDataController* c) { return c->GetValue(c->GetFocusedRecordIndex(), kFieldId).AsInteger(); }

Integer CurrentId(TDataSet* dataSet) { return dataSet->FieldByName("ID")->GetAsInteger(); }

}  // namespace

TEST(cxDBDataEditing, EditedNameIsPostedToTheFile) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->ChangeFocusedRowIndex(2);  // Киев
  ASSERT_EQ(CurrentId(table), 3);

  ASSERT_TRUE(c->SetEditValue(kFieldCity, Variant("Киев-Пассажирский"_a), evsValue));
  EXPECT_EQ(table->GetState(), dsEdit);
  EXPECT_TRUE(c->IsEditing());
  // The storage shows the value being typed.
  EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(2, kFieldCity))), "Киев-Пассажирский");
  c->Post();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_FALSE(c->IsEditing());
  EXPECT_EQ(c->GetRecordCount(), 14);
  EXPECT_EQ(FocusedId(c.get()), 3);
  EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(2, kFieldCity))), "Киев-Пассажирский");
  EXPECT_EQ(FileTowns(fixture.Temp.Dir)[3], "Киев-Пассажирский");

  // Edit, then move the focus: the move posts first.
  c->Edit();
  EXPECT_EQ(table->GetState(), dsEdit);
  c->SetEditValue(kFieldCity, Variant("Kyiv"_a), evsText);
  c->ChangeFocusedRowIndex(5);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(CurrentId(table), 6);
  EXPECT_EQ(FileTowns(fixture.Temp.Dir)[3], "Kyiv");
}

TEST(cxDBDataEditing, CancelLeavesTheFileUnchanged) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  const std::vector<char> before = FileBytes(fixture.Temp.Dir);
  c->ChangeFocusedRowIndex(4);  // Лондон
  c->SetEditValue(kFieldCity, Variant("Манчестер"_a), evsValue);
  c->Cancel();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(4, kFieldCity))), "Лондон");
  EXPECT_EQ(FocusedId(c.get()), 5);

  c->Append();
  c->SetEditValue(kFieldCity, Variant("Лишний"_a), evsValue);
  EXPECT_EQ(c->GetRecordCount(), 15);
  c->Cancel();
  EXPECT_EQ(c->GetRecordCount(), 14);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(FileBytes(fixture.Temp.Dir), before);
  EXPECT_EQ(FocusedId(c.get()), CurrentId(table));
}

TEST(cxDBDataEditing, AppendAndInsertAddRecordsToTheFile) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->ChangeFocusedRowIndex(1);

  c->Append();
  EXPECT_EQ(table->GetState(), dsInsert);
  EXPECT_EQ(c->GetRecordCount(), 15);
  EXPECT_EQ(c->GetFocusedRecordIndex(), 14);
  c->SetEditValue(kFieldId, Variant(Integer(100)), evsValue);
  c->SetEditValue(kFieldCity, Variant("Тула"_a), evsValue);
  c->Post();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(c->GetRecordCount(), 15);
  EXPECT_EQ(FocusedId(c.get()), 100);
  EXPECT_EQ(CurrentId(table), 100);

  // An insert shows its record at the focused row while it is typed; the file appends it.
  c->ChangeFocusedRowIndex(3);
  c->Insert();
  EXPECT_EQ(c->GetFocusedRowIndex(), 3);
  EXPECT_EQ(c->GetValue(4, kFieldId).AsInteger(), 4);
  c->SetEditValue(kFieldId, Variant(Integer(101)), evsValue);
  c->SetEditValue(kFieldCity, Variant("Калуга"_a), evsValue);
  c->Post();
  EXPECT_EQ(c->GetRecordCount(), 16);
  EXPECT_EQ(FocusedId(c.get()), 101);
  EXPECT_EQ(CurrentId(table), 101);

  const auto towns = FileTowns(fixture.Temp.Dir);
  EXPECT_EQ(towns.size(), 16u);
  EXPECT_EQ(towns.at(100), "Тула");
  EXPECT_EQ(towns.at(101), "Калуга");
}

TEST(cxDBDataEditing, DeletesRemoveFromTheFileAndFocusTheNextTown) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->ChangeFocusedRowIndex(4);  // ID 5
  c->DeleteFocused();
  EXPECT_EQ(RecordIds(c.get()), (Ids{1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15}));
  EXPECT_EQ(FocusedId(c.get()), 6);
  EXPECT_EQ(CurrentId(table), 6);

  // The last town: the one before it.
  c->ChangeFocusedRowIndex(c->GetRowCount() - 1);
  c->DeleteFocused();
  EXPECT_EQ(FocusedId(c.get()), 14);
  EXPECT_EQ(CurrentId(table), 14);

  // A selection of three towns.
  c->SetMultiSelect(true);
  c->ChangeFocusedRowIndex(1);
  c->ClearSelection();
  c->SelectRows(1, 3);
  c->DeleteSelection();
  EXPECT_EQ(RecordIds(c.get()), (Ids{1, 6, 7, 8, 9, 11, 12, 13, 14}));
  EXPECT_EQ(FocusedId(c.get()), CurrentId(table));

  const auto towns = FileTowns(fixture.Temp.Dir);
  EXPECT_EQ(towns.size(), 9u);
  EXPECT_EQ(towns.count(5), 0u);
  EXPECT_EQ(towns.count(15), 0u);
  EXPECT_EQ(towns.count(2), 0u);
}

TEST(cxDBDataEditing, EditsStartedOnTheDatasetAreMirrored) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->ChangeFocusedRowIndex(6);

  // Another control appends a record: the controller types into a new record at the end, where
  // the dataset's new record stands; an insert goes in at the focused row.
  table->Append();
  EXPECT_EQ(c->GetRecordCount(), 15);
  EXPECT_EQ(c->GetFocusedRowIndex(), 14);
  EXPECT_EQ(c->GetEditState() & TcxCustomDataController::dceInsert, TcxCustomDataController::dceInsert);
  table->FieldByName("CITY")->SetAsString("Ярославль"_a);
  EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(c->GetFocusedRecordIndex(), kFieldCity))), "Ярославль");
  table->Cancel();
  EXPECT_EQ(c->GetRecordCount(), 14);
  EXPECT_FALSE(c->IsEditing());
  c->ChangeFocusedRowIndex(6);
  table->Insert();
  EXPECT_EQ(c->GetRecordCount(), 15);
  EXPECT_EQ(c->GetFocusedRowIndex(), 6);
  table->Cancel();
  EXPECT_EQ(c->GetRecordCount(), 14);

  // An edit started on the dataset makes the focused record the editing one; a post without
  // force goes through the dataset's browse-mode check.
  c->ChangeFocusedRowIndex(0);
  table->Edit();
  EXPECT_EQ(c->GetEditingRecordIndex(), 0);
  EXPECT_TRUE(c->IsEditing());
  c->Post();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_FALSE(c->IsEditing());
}

// The grouping values of the rows go only into records the controller itself adds: a town that
// another control appends keeps the values that control gives it.
TEST(cxDBDataEditing, ATownAppendedByAnotherControlTakesNoGroupingValues) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
  c->GetGroups()->FullExpand();
  table->Append();
  EXPECT_EQ(c->GetEditState() & TcxCustomDataController::dceInsert, TcxCustomDataController::dceInsert);
  EXPECT_TRUE(table->FieldByName("COUNTRY")->GetIsNull());
  table->Cancel();
  // The controller's own new record takes the country of the row it is added after.
  c->Append();
  EXPECT_FALSE(table->FieldByName("COUNTRY")->GetIsNull());
  table->Cancel();
}

// The values the controller wrote into its own new record say nothing about the next one: a
// town another control appends after an insert given up in the grid, with only its country
// typed, is kept when the grid is clicked.
TEST(cxDBDataEditing, ATownAnotherControlAppendsAfterAGivenUpInsertKeepsItsCountry) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
  c->GetGroups()->FullExpand();
  const Integer count = c->GetRecordCount();
  c->Append();
  ASSERT_FALSE(table->FieldByName("COUNTRY")->GetIsNull());
  c->Cancel();
  ASSERT_EQ(table->GetState(), dsBrowse);
  table->Append();
  table->FieldByName("COUNTRY")->SetAsString("Латвия"_a);
  ASSERT_TRUE(c->ChangeFocusedRowIndex(1));
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(FileTowns(fixture.Temp.Dir).size(), std::size_t(count + 1));
  EXPECT_TRUE(table->Locate("COUNTRY", Variant("Латвия"_a), {}));
}

// The fields the controller filled in its own new record are that record's: an edit of another
// record later, in a field the controller once filled (a note moved to another group, none of
// its other fields filled), is the user's and is posted when the row is left, not given up.
TEST(cxDBDataEditing, AnEditAfterARecordWasAddedToAGroupIsPostedWhenTheRowIsLeft) {
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* notes = new TRxMemoryData(owner.get());
  notes->GetFieldDefs().Add("GRP", ftString, 5);
  notes->GetFieldDefs().Add("NOTE", ftString, 20);
  notes->Open();
  for (const char* group : {"A", "B"}) {
    notes->Append();
    notes->FieldByName("GRP")->SetAsString(group);
    notes->Post();
  }
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(notes);
  TDBControllerPtr c(new TTestDBDataController(nullptr));
  c->AddFieldItems({"GRP", "NOTE"});
  c->SetDataSource(source);
  c->GetGroups()->ChangeGroupIndex(0, 0);
  c->GetGroups()->FullExpand();
  auto rowOfGroup = [&](const char* group) {
    for (Integer r = 0; r < c->GetRowCount(); ++r)
      if (c->GetRowInfo(r).Level == 1 && VarToStr(c->GetValue(c->GetRowInfo(r).RecordIndex, 0)) == group) return r;
    return Integer(-1);
  };
  // A note added to group A takes the group's value.
  ASSERT_TRUE(c->ChangeFocusedRowIndex(rowOfGroup("A")));
  c->Insert();
  ASSERT_EQ(notes->FieldByName("GRP")->GetAsString(), "A");
  ASSERT_TRUE(c->SetEditValue(1, Variant(AnsiString("new")), evsValue));
  c->Post();
  ASSERT_EQ(notes->GetState(), dsBrowse);
  // Group B's note goes to group C; then another row is clicked.
  ASSERT_TRUE(c->ChangeFocusedRowIndex(rowOfGroup("B")));
  ASSERT_TRUE(c->SetEditValue(0, Variant(AnsiString("C")), evsValue));
  ASSERT_TRUE(c->ChangeFocusedRowIndex(rowOfGroup("A")));
  EXPECT_EQ(notes->GetState(), dsBrowse);
  std::vector<AnsiString> groups;
  for (notes->First(); !notes->GetEOF(); notes->Next()) groups.push_back(notes->FieldByName("GRP")->GetAsString());
  EXPECT_EQ(groups, (std::vector<AnsiString>{"A", "A", "C"}));
}

// The rows of a town being edited stay as they were until the edit ends: Minsk, Belarus' only
// town and the last row before Brazil's group row, stays in Belarus' group while its name is
// typed (it had joined Brazil's group, Belarus' group row going), and after the post every group
// is as expanded as before.
TEST(cxDBDataEditing, EditingTheLastTownOfAGroupKeepsTheGroupsAsTheyWere) {
  for (const char* keys : {"", "ID"}) {
    SCOPED_TRACE(*keys ? "with keys" : "without keys");
    TFixtureTownTable fixture;
    TDBControllerPtr c = MakeTownController(fixture.Town->Source);
    c->SetKeyFieldNames(keys);
    c->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
    c->GetGroups()->FullExpand();
    // Each row as its group's country or its town's ID, and whether a group row is expanded.
    auto rows = [&] {
      std::vector<std::string> texts;
      for (Integer r = 0; r < c->GetRowCount(); ++r) {
        const TcxRowInfo info = c->GetRowInfo(r);
        if (info.Level == 0)
          texts.push_back((info.Expanded ? "+" : "-") + orv::AnsiToUtf8(VarToStr(c->GetValue(info.RecordIndex, kFieldCountry))));
        else
          texts.push_back(std::to_string(c->GetValue(info.RecordIndex, kFieldId).AsInteger()));
      }
      return texts;
    };
    const std::vector<std::string> before = rows();
    const auto minsk = std::find(before.begin(), before.end(), "4");
    ASSERT_NE(minsk, before.end());
    ASSERT_EQ(*(minsk - 1), "+Беларусь");
    ASSERT_EQ(*(minsk + 1), "+Бразилия");
    ASSERT_TRUE(c->ChangeFocusedRowIndex(Integer(minsk - before.begin())));
    ASSERT_TRUE(c->SetEditValue(kFieldCity, Variant("Минск-2"_a), evsValue));
    EXPECT_EQ(rows(), before);
    c->Post();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(c->GetValue(c->GetFocusedRecordIndex(), kFieldId).AsInteger(), 4);
  }
}

// Two controls with keys over one table: the other one waits while the grid locates its
// clicked row, and takes the table's change once the grid is done, without waiting on the grid
// for ever.
TEST(cxDBDataEditing, AnInsertGivenUpByClickingARowWhileAnotherKeyedControlShowsTheTableEndsInBothControls) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr grid = MakeTownController(fixture.Town->Source);
  TDBControllerPtr other = MakeTownController(fixture.Town->Source);
  grid->SetKeyFieldNames("ID");
  other->SetKeyFieldNames("ID");
  const Ids towns = RecordIds(grid.get());
  ASSERT_TRUE(grid->ChangeFocusedRowIndex(3));
  grid->Append();
  ASSERT_EQ(table->GetState(), dsInsert);
  ASSERT_EQ(other->GetRecordCount(), Integer(towns.size()) + 1);
  ASSERT_TRUE(grid->ChangeFocusedRowIndex(1));
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(FocusedId(grid.get()), towns[1]);
  EXPECT_EQ(CurrentId(table), towns[1]);
  EXPECT_EQ(RecordIds(grid.get()), towns);
  EXPECT_EQ(RecordIds(other.get()), towns);
  EXPECT_EQ(grid->GetDBProvider()->GetListenerCount(), 0);
}

TEST(cxDBDataEditing, ANewTownWithOnlyAnUnboundValueTypedIsPostedNotDropped) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  // A column of the program's own, bound to no field, holding texts.
  const Integer note = c->AddFieldItem("");
  c->SetItemValueTypeClass(note, TcxStringValueType::StaticClass());
  const Integer count = c->GetRecordCount();
  c->Append();
  ASSERT_EQ(table->GetState(), dsInsert);
  EXPECT_FALSE(c->GetEditState() & TcxCustomDataController::dceModified);
  // Only the unbound column is typed into: the record counts as changed and is kept.
  ASSERT_TRUE(c->SetEditValue(note, Variant("проверить"_a), evsValue));
  EXPECT_TRUE(c->GetEditState() & TcxCustomDataController::dceModified);
  c->CheckBrowseMode();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(c->GetRecordCount(), count + 1);
  EXPECT_EQ(FileTowns(fixture.Temp.Dir).size(), std::size_t(count + 1));
}

// A new town left without a single value typed is no town: leaving its row, or posting it
// without force, gives it up, while a forced post writes it.
TEST(cxDBDataEditing, ANewTownLeftEmptyIsGivenUpUnlessItsPostIsForced) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->ChangeFocusedRowIndex(3);
  c->Append();
  ASSERT_EQ(table->GetState(), dsInsert);
  ASSERT_TRUE(c->ChangeFocusedRowIndex(1));
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(c->GetRecordCount(), 14);
  EXPECT_EQ(FileTowns(fixture.Temp.Dir).size(), 14u);

  c->Insert();
  ASSERT_EQ(table->GetState(), dsInsert);
  c->Post();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(c->GetRecordCount(), 14);
  EXPECT_EQ(FileTowns(fixture.Temp.Dir).size(), 14u);

  c->Insert();
  c->Post(true);
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_EQ(c->GetRecordCount(), 15);
  EXPECT_EQ(FileTowns(fixture.Temp.Dir).size(), 15u);
}

// The country the controller writes into a town it adds to a group is not the user's change:
// the new town counts as untouched (a grid drops it when the user moves away) until a value
// is typed; a town another control appends with its country typed counts as changed.
TEST(cxDBDataEditing, ACountryTheControllerFillsInANewTownLeavesItUntouched) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
  c->GetGroups()->FullExpand();
  ASSERT_TRUE(c->ChangeFocusedRowIndex(2));
  c->Append();
  ASSERT_EQ(table->GetState(), dsInsert);
  ASSERT_FALSE(table->FieldByName("COUNTRY")->GetIsNull());
  EXPECT_EQ(c->GetEditState() & TcxCustomDataController::dceModified, 0);
  ASSERT_TRUE(c->SetEditValue(kFieldCity, Variant("Тверь"_a), evsValue));
  EXPECT_NE(c->GetEditState() & TcxCustomDataController::dceModified, 0);
  c->Cancel();

  table->Append();
  table->FieldByName("COUNTRY")->SetAsString("Латвия"_a);
  EXPECT_NE(c->GetEditState() & TcxCustomDataController::dceModified, 0);
  table->Cancel();
}

// Without keys the selected towns are reached by moving the cursor from one to the next: after
// the table's last town goes, the cursor stands on the town before it, and the move to the next
// selected town counts from there.
TEST(cxDBDataEditing, DeletingASelectionThatEndsWithTheLastTownRemovesExactlyTheSelectedTowns) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  c->SetMultiSelect(true);
  ASSERT_TRUE(c->ChangeFocusedRowIndex(11));
  c->ClearSelection();
  c->SelectRows(11, 13);  // IDs 13, 14, 15
  c->ChangeRowSelection(4, true);  // ID 5
  c->DeleteSelection();
  EXPECT_EQ(RecordIds(c.get()), (Ids{1, 2, 3, 4, 6, 7, 8, 9, 11, 12}));
  EXPECT_EQ(DataSetIds(table), (Ids{1, 2, 3, 4, 6, 7, 8, 9, 11, 12}));
}

// A second view given the table reads it while a town added in the grouped view is still new:
// a town nobody typed into (only the country the view filled in) is given up, as it is when the
// user leaves its row, and no empty town reaches the file; a town with a typed name is posted.
TEST(cxDBDataEditing, AnotherViewReadingTheTableGivesUpAnUntouchedNewTownAndPostsATypedOne) {
  for (const Boolean typed : {false, true}) {
    SCOPED_TRACE(typed ? "a name typed" : "nothing typed");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDBControllerPtr grouped = MakeTownController(fixture.Town->Source);
    grouped->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
    grouped->GetGroups()->FullExpand();
    ASSERT_TRUE(grouped->ChangeFocusedRowIndex(2));
    grouped->Append();
    ASSERT_EQ(table->GetState(), dsInsert);
    ASSERT_FALSE(table->FieldByName("COUNTRY")->GetIsNull());
    if (typed) {
      ASSERT_TRUE(grouped->SetEditValue(kFieldId, Variant(Integer(40)), evsValue));
      ASSERT_TRUE(grouped->SetEditValue(kFieldCity, Variant("Тверь"_a), evsValue));
    }
    TDBControllerPtr other = MakeTownController(fixture.Town->Source);
    EXPECT_EQ(table->GetState(), dsBrowse);
    const std::size_t towns = typed ? 15u : 14u;
    EXPECT_EQ(FileTowns(fixture.Temp.Dir).size(), towns);
    EXPECT_EQ(std::size_t(other->GetRecordCount()), towns);
    EXPECT_EQ(std::size_t(grouped->GetRecordCount()), towns);
    if (typed) {
      EXPECT_EQ(FileTowns(fixture.Temp.Dir)[40], "Тверь");
    }
  }
}

// A field moved to another place of the table's field list while a town is being added changes
// the table's layout, not the town: the new town stays open with what was typed, nothing is
// posted or read again.
TEST(cxDBDataEditing, AFieldMovedWhileATownIsAddedKeepsTheNewTownOpen) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr c = MakeTownController(fixture.Town->Source);
  ASSERT_TRUE(c->ChangeFocusedRowIndex(3));
  c->Append();
  ASSERT_TRUE(c->SetEditValue(kFieldCity, Variant("Тверь"_a), evsValue));
  const Integer loads = c->LoadCount;
  table->FieldByName("LAT")->SetIndex(2);
  EXPECT_EQ(table->GetState(), dsInsert);
  EXPECT_TRUE(c->IsEditing());
  EXPECT_EQ(c->GetRecordCount(), 15);
  EXPECT_EQ(c->GetFocusedRowIndex(), 14);
  EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(c->GetFocusedRecordIndex(), kFieldCity))), "Тверь");
  EXPECT_EQ(c->LoadCount, loads);
  EXPECT_EQ(FileTowns(fixture.Temp.Dir).size(), 14u);
  c->Cancel();
  EXPECT_EQ(c->GetRecordCount(), 14);
}
