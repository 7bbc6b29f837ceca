// The dataset's navigation, buffer ring, editing, bookmarks, searching and events, against the
// array-backed test dataset.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/dataset/DataSource.h"
#include "platform/dataset/tests/ArrayDataSet.h"
#include "platform/dataset/tests/TestLinks.h"
#include "platform/runtime/AnsiString.h"

using orvtest::FreeLink;
using orvtest::Owner;
using orvtest::TArrayDataSet;
using orvtest::TLogLink;

namespace {

// A table of towns: ID, NAME, SIZE; record n (1-based) has ID n.
TArrayDataSet* MakeTowns(TComponent* owner, int count) {
  // The dataset takes its three field definitions before any row, and the rows then give their
  // values in that same order. It is returned closed, so a test can still change it, for example
  // by setting FailOpen or ReadOnly, before calling Open.
  auto* ds = new TArrayDataSet(owner);
  // The error texts compared below start with this name, as in "Towns: Record not found", so a
  // rename here breaks them.
  ds->SetName("Towns");
  ds->GetFieldDefs().Add("ID", ftInteger);
  ds->GetFieldDefs().Add("NAME", ftString, 20);
  ds->GetFieldDefs().Add("SIZE", ftFloat);
  // SIZE is 1.5 times the ID, so record 3 holds "Town3" and 4.5, which the lookup test relies on.
  for (int i = 1; i <= count; ++i) ds->AddRow({i, "Town" + std::to_string(i), i * 1.5});
  return ds;
}

// Reads through the field, so it gives the ID in the current record buffer. As long as no record
// was inserted or deleted, that equals the 1-based record number, which lets the tests use it as a
// position.
Integer CurrentId(TDataSet* ds) { return ds->FieldByName("ID")->GetAsInteger(); }

}  // namespace

// With no fields created beforehand, Open makes one default field for each definition and stands
// on the first record. BOF is true there at once, while EOF stays false because there are records
// to visit.
TEST(DataSet, OpensWithDefaultFieldsAndClosesAgain) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 3);
  ds->Open();
  EXPECT_TRUE(ds->GetActive());
  EXPECT_EQ(ds->GetState(), dsBrowse);
  ASSERT_EQ(ds->GetFieldCount(), 3);
  EXPECT_TRUE(ds->GetDefaultFields());
  EXPECT_EQ(ds->FieldByName("name")->ClassName(), "TStringField");
  // Field numbers count from 1, so the third definition gives 3.
  EXPECT_EQ(ds->FieldByName("SIZE")->GetFieldNo(), 3);
  EXPECT_EQ(CurrentId(ds), 1);
  EXPECT_TRUE(ds->GetBOF());
  EXPECT_FALSE(ds->GetEOF());
  ds->Close();
  EXPECT_EQ(ds->GetState(), dsInactive);
  EXPECT_EQ(ds->GetFieldCount(), 0);  // default fields go with the cursor
}

// An open that throws must undo what it had begun: the dataset ends inactive, and both close hooks
// have run exactly once. A count of 0 would mean a cursor left open, and 2 a double close.
TEST(DataSet, FailingOpenClosesTheCursorAgain) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 3);
  ds->FailOpen = true;
  EXPECT_THROW(ds->Open(), EDatabaseError);
  EXPECT_EQ(ds->GetState(), dsInactive);
  EXPECT_EQ(ds->CloseCursorCalls, 1);
  EXPECT_EQ(ds->InternalCloseCalls, 1);
  // The same object is opened again to show that the failed attempt does not block a later one.
  ds->FailOpen = false;
  ds->Open();
  EXPECT_EQ(CurrentId(ds), 1);
}

// The two ways to find a field differ only in how they report a missing name: FindField returns
// null, while FieldByName throws an error that starts with the dataset's name.
TEST(DataSet, FieldByNameIsCaseInsensitiveAndNamesTheDataSetWhenMissing) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 1);
  ds->Open();
  EXPECT_EQ(ds->FindField("Id"), ds->FieldByName("ID"));
  EXPECT_EQ(ds->FindField("NOPE"), nullptr);
  try {
    ds->FieldByName("NOPE");
    // Reached only if nothing was thrown; without it a missing exception would let the test pass.
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "Towns: Field 'NOPE' not found");
  }
}

// With no records both end flags are true together, moving reports a distance of 0 and fields read
// as null instead of failing. Delete is refused, since there is no record to remove.
TEST(DataSet, EmptyDataSetIsAtBothEnds) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 0);
  ds->Open();
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_TRUE(ds->GetBOF());
  EXPECT_TRUE(ds->GetEOF());
  EXPECT_EQ(ds->MoveBy(5), 0);
  EXPECT_TRUE(ds->FieldByName("ID")->GetIsNull());
  EXPECT_THROW(ds->Delete(), EDatabaseError);
}

// Random walks over datasets of several sizes with rings of several sizes: the current record,
// BOF/EOF and the distance MoveBy reports must match a plain position counter.
TEST(DataSet, NavigationMatchesAModelForEveryRingSize) {
  // The sizes cover rings smaller than the dataset, such as 1 buffer for 20 records, where moving
  // has to refill buffers, and rings larger than it, such as 7 buffers for 2 records, which can
  // never fill up.
  for (int bufferCount : {1, 2, 3, 7}) {
    for (int count : {1, 2, 5, 20}) {
      Owner o;
      TArrayDataSet* ds = MakeTowns(o.Root, count);
      auto* source = new TDataSource(o.Root);
      source->SetDataSet(ds);
      // The link is here for its buffer count, which sets the ring size under test. It gets no log
      // because this test does not look at events, and it is freed at the end of each round while
      // the source and dataset still exist.
      auto* link = new TLogLink(nullptr, "l");
      link->SetBufferCount(bufferCount);
      link->SetDataSource(source);
      ds->Open();
      // The seed depends only on the case, for example 320 for 3 buffers and 20 records, so a
      // failing walk repeats exactly on the next run.
      std::mt19937 rng(bufferCount * 100 + count);
      // The model is this one 1-based number. Open leaves the dataset on record 1, so both start
      // level.
      int pos = 1;
      for (int step = 0; step < 300; ++step) {
        // Of the six values, 0 goes to the first record, 1 to the last, and the other four make a
        // relative move.
        const int op = static_cast<int>(rng() % 6);
        if (op == 0) {
          ds->First();
          pos = 1;
          EXPECT_TRUE(ds->GetBOF());
        } else if (op == 1) {
          ds->Last();
          pos = count;
          EXPECT_TRUE(ds->GetEOF());
        } else {
          // Gives -4 to 4, enough to run past either end of the small datasets and to cross more
          // than one ring when the ring is short.
          const int distance = static_cast<int>(rng() % 9) - 4;
          // A move stops at the first or last record, and MoveBy reports the distance really
          // covered. From record 2 of 5 a distance of 4 gives target 5, so the result must be 3.
          const int target = std::clamp(pos + distance, 1, count);
          const int moved = ds->MoveBy(distance);
          if (distance != 0) {
            EXPECT_EQ(moved, target - pos) << "ring " << bufferCount << " count " << count;
            // The end flag is demanded only when the move tried to go beyond the last record.
            // Landing exactly on it, with pos + distance equal to count, is left unchecked; the
            // test for BOF below works the same way.
            if (pos + distance > count) {
              EXPECT_TRUE(ds->GetEOF());
            }
            if (pos + distance < 1) {
              EXPECT_TRUE(ds->GetBOF());
            }
          }
          pos = target;
        }
        // These checks abort the test, because once the dataset and the model disagree the later
        // steps would only repeat the error.
        ASSERT_EQ(CurrentId(ds), pos) << "ring " << bufferCount << " count " << count << " step " << step;
        ASSERT_EQ(ds->GetRecNo(), pos);
        // The active record is a zero-based index into the link's own buffers, so it has to stay
        // below the buffer count however large the dataset is.
        ASSERT_LE(link->GetActiveRecord(), bufferCount - 1);
      }
      FreeLink(link);
    }
  }
}

// EOF turns true only when Next fails to move on, not on arrival at the last record. That is why
// the loop sees all three records and still ends on ID 3.
TEST(DataSet, NextAndPriorStopAtTheEnds) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 3);
  ds->Open();
  int visited = 0;
  while (!ds->GetEOF()) {
    ++visited;
    ds->Next();
  }
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(CurrentId(ds), 3);
  // From record 3 the first two calls reach 2 and 1; the third cannot move and sets BOF.
  ds->Prior();
  ds->Prior();
  ds->Prior();
  EXPECT_TRUE(ds->GetBOF());
  EXPECT_EQ(CurrentId(ds), 1);
  EXPECT_EQ(ds->GetRecordCount(), 3);
}

// Edit alone does not mark the record as modified; the first write to a field does. Post stores
// the value and returns to browse state on the same record.
TEST(DataSet, EditPostCancelAndModified) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 3);
  ds->Open();
  ds->Next();
  ds->Edit();
  EXPECT_EQ(ds->GetState(), dsEdit);
  EXPECT_FALSE(ds->GetModified());
  ds->FieldByName("NAME")->SetAsString("Renamed");
  EXPECT_TRUE(ds->GetModified());
  ds->Post();
  EXPECT_EQ(ds->GetState(), dsBrowse);
  EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "Renamed");
  EXPECT_EQ(CurrentId(ds), 2);

  // Cancel drops the buffer's changes, so the name from the earlier Post shows again.
  ds->Edit();
  ds->FieldByName("NAME")->SetAsString("Lost");
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName("NAME")->GetAsString(), "Renamed");

  // Writing outside edit state, and posting in browse state, are refused.
  EXPECT_THROW(ds->FieldByName("NAME")->SetAsString("x"), EDatabaseError);
  EXPECT_THROW(ds->Post(), EDatabaseError);
}

// CheckBrowseMode decides by the modified flag: a changed record is posted, an untouched one is
// cancelled. Both ways end in browse state.
TEST(DataSet, CheckBrowseModePostsModifiedAndCancelsUntouchedRecords) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 2);
  ds->Open();
  ds->Edit();
  ds->FieldByName("SIZE")->SetAsFloat(99);
  ds->CheckBrowseMode();
  EXPECT_EQ(ds->GetState(), dsBrowse);
  EXPECT_EQ(ds->FieldByName("SIZE")->GetAsFloat(), 99);

  ds->Append();
  ds->CheckBrowseMode();  // nothing was set: the new record goes away
  EXPECT_EQ(ds->GetRecordCount(), 2);
  // Moving also leaves edit mode through CheckBrowseMode.
  ds->First();
  ds->Edit();
  ds->FieldByName("SIZE")->SetAsFloat(7);
  // Next has to leave edit state first, which posts the 7. Prior then comes back to record 1, so
  // the value is read after the cursor has left the record and returned.
  ds->Next();
  ds->Prior();
  EXPECT_EQ(ds->FieldByName("SIZE")->GetAsFloat(), 7);
}

TEST(DataSet, InsertGoesBeforeTheCurrentRecordAndAppendAtTheEnd) {
  // With one buffer the inserted record takes the only slot and its neighbours must be fetched
  // again; with four they can stay in the ring. The resulting order must be the same.
  for (int bufferCount : {1, 4}) {
    Owner o;
    TArrayDataSet* ds = MakeTowns(o.Root, 4);
    auto* source = new TDataSource(o.Root);
    source->SetDataSet(ds);
    auto* link = new TLogLink(nullptr, "l");
    link->SetBufferCount(bufferCount);
    link->SetDataSource(source);
    ds->Open();
    ds->MoveBy(2);  // ID 3
    ds->Insert();
    EXPECT_EQ(ds->GetState(), dsInsert);
    // A new record starts with null fields instead of a copy of the record it was inserted before.
    EXPECT_TRUE(ds->FieldByName("ID")->GetIsNull());
    ds->FieldByName("ID")->SetAsInteger(100);
    ds->Post();
    EXPECT_EQ(CurrentId(ds), 100);
    ds->Next();
    EXPECT_EQ(CurrentId(ds), 3);
    // From ID 3 the first step back lands on the new record 100 and the second on ID 2, which
    // proves that 100 sits between them.
    ds->Prior();
    ds->Prior();
    EXPECT_EQ(CurrentId(ds), 2);

    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(200);
    ds->Post();
    EXPECT_EQ(CurrentId(ds), 200);
    // Record 200 is the last one, so this Next cannot move and only sets EOF.
    ds->Next();
    EXPECT_TRUE(ds->GetEOF());
    ds->First();
    std::vector<int> ids;
    while (!ds->GetEOF()) {
      ids.push_back(CurrentId(ds));
      ds->Next();
    }
    // 100 stands before the record that was current at Insert, and 200 after the former last
    // record, ID 4.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 100, 3, 4, 200})) << "ring " << bufferCount;
    FreeLink(link);
  }
}

// Insert and Append both take a ring slot before anything is stored. Cancel has to give it back
// and return to the record that was current before, ID 2 in the middle and ID 3 at the end, with
// the record count unchanged.
TEST(DataSet, CancelledInsertRestoresTheRing) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 3);
  ds->Open();
  ds->Next();
  ds->Insert();
  ds->Cancel();
  EXPECT_EQ(CurrentId(ds), 2);
  EXPECT_EQ(ds->GetRecordCount(), 3);
  ds->Last();
  ds->Append();
  ds->Cancel();
  EXPECT_EQ(CurrentId(ds), 3);
}

// There is no record to edit, so Edit starts a new one. After Post the dataset is no longer empty
// and stands on that record.
TEST(DataSet, EditOnAnEmptyDataSetInserts) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 0);
  ds->Open();
  ds->Edit();
  EXPECT_EQ(ds->GetState(), dsInsert);
  ds->FieldByName("ID")->SetAsInteger(5);
  ds->Post();
  EXPECT_EQ(ds->GetRecordCount(), 1);
  EXPECT_FALSE(ds->IsEmpty());
  EXPECT_EQ(CurrentId(ds), 5);
}

// Deleting ID 2 moves to ID 3, which takes its place. Deleting ID 3 leaves nothing behind it, so
// the cursor falls back to ID 1, and deleting that empties the dataset.
TEST(DataSet, DeleteMovesToTheNextRecordOrTheLast) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 3);
  ds->Open();
  ds->Next();
  ds->Delete();
  EXPECT_EQ(CurrentId(ds), 3);
  ds->Delete();
  EXPECT_EQ(CurrentId(ds), 1);
  ds->Delete();
  EXPECT_TRUE(ds->IsEmpty());
}

// The dataset's refusal reaches its fields too, so a field reports that it cannot be modified
// although it is not read-only itself. The refused calls throw before the state changes, which is
// why it is still browse at the end.
TEST(DataSet, ReadOnlyDataSetRefusesChanges) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 2);
  ds->ReadOnly = true;
  ds->Open();
  EXPECT_FALSE(ds->GetCanModify());
  EXPECT_FALSE(ds->FieldByName("ID")->GetCanModify());
  EXPECT_THROW(ds->Edit(), EDatabaseError);
  EXPECT_THROW(ds->Append(), EDatabaseError);
  EXPECT_THROW(ds->Delete(), EDatabaseError);
  EXPECT_EQ(ds->GetState(), dsBrowse);
}

TEST(DataSet, RequiredFieldMustHaveAValue) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 1);
  // Index 1 is the NAME definition. The flag is set before Open because the default fields are
  // created from the definitions at that point.
  ds->GetFieldDefs()[1]->SetRequired(true);
  ds->Open();
  ds->Append();
  ds->FieldByName("ID")->SetAsInteger(9);
  try {
    // ID has a value and NAME has none, so Post stops at NAME. SIZE is null as well but not
    // required.
    ds->Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "Towns: Field 'NAME' must have a value");
  }
  // A refused Post keeps the insert pending, so the missing value could still be entered or the
  // record cancelled.
  EXPECT_EQ(ds->GetState(), dsInsert);
  ds->Cancel();
}

// A bookmark finds its record again from any position, but does not outlive it: after the deletion
// BookmarkValid answers false, and GotoBookmark throws instead of moving to a neighbour.
TEST(DataSet, BookmarksReturnToTheirRecord) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 10);
  ds->Open();
  // Six steps on from record 1 give record 7.
  ds->MoveBy(6);
  const TBookmarkStr mark = ds->GetBookmark();
  // This dataset's bookmarks are 4 bytes long; a shorter string counts as absent, as the
  // comparison test below shows.
  EXPECT_EQ(mark.size(), 4u);
  ds->First();
  ds->GotoBookmark(mark);
  EXPECT_EQ(CurrentId(ds), 7);
  EXPECT_TRUE(ds->BookmarkValid(mark));
  ds->Delete();
  EXPECT_FALSE(ds->BookmarkValid(mark));
  try {
    ds->GotoBookmark(mark);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "Towns: Record not found");
  }
}

// A bookmark shorter than the dataset's (a caller's garbage) orders as an absent one: the
// descendant reads a whole bookmark and must not be handed a shorter one.
TEST(DataSet, AbsentBookmarksAreComparedBeforeTheDescendantIsAsked) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 3);
  ds->Open();
  const TBookmarkStr a = ds->GetBookmark();
  ds->Next();
  const TBookmarkStr b = ds->GetBookmark();
  struct Case {
    TBookmarkStr x, y;
    int expected;
  };
  // The strings "", "x" and "xyz" are all shorter than 4 bytes, so each counts as absent. Two
  // absent bookmarks compare equal even when their text differs, as in "x" against "", and an
  // absent one sorts before a real one.
  const Case absent[] = {{"", "", 0}, {"", b, -1}, {a, "", 1}, {"x", b, -1}, {a, "xyz", 1}, {"x", "", 0}};
  for (const Case& c : absent) EXPECT_EQ(ds->CompareBookmarks(c.x, c.y), c.expected);
  // Zero calls show that all the cases above were answered without the descendant's comparison.
  // The three real pairs that follow do reach it, even b against itself.
  EXPECT_EQ(ds->CompareCalls, 0);
  EXPECT_EQ(ds->CompareBookmarks(a, b), -1);
  EXPECT_EQ(ds->CompareBookmarks(b, a), 1);
  EXPECT_EQ(ds->CompareBookmarks(b, b), 0);
  EXPECT_EQ(ds->CompareCalls, 3);
  EXPECT_FALSE(ds->BookmarkValid(""));
  ds->Close();
  // The bookmark was good while the dataset was open; on a closed dataset it is not valid.
  EXPECT_FALSE(ds->BookmarkValid(a));
}

TEST(DataSet, SetRecNoAndResyncFollowTheStorage) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 10);
  ds->Open();
  ds->SetRecNo(8);
  EXPECT_EQ(CurrentId(ds), 8);
  // The storage changed behind the dataset's back: Resync reads it again.
  ds->Records[7].Data[1] = 80;
  // Records counts from 0, so index 7 changed above is record 8, the current one. Its buffer still
  // holds the old ID 8 until Resync fetches the record again, and the cursor stays on it.
  ds->Resync({});
  EXPECT_EQ(CurrentId(ds), 80);
}

// Locate moves the cursor only when it finds a match. Without options the whole value must match,
// including its case; the two options relax one condition each and can be combined.
TEST(DataSet, LocateByOneOrSeveralFieldsWithOptions) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 5);
  ds->AddRow({6, "Москва"_a, 3.0});
  ds->Open();
  EXPECT_TRUE(ds->Locate("ID", 4, {}));
  EXPECT_EQ(CurrentId(ds), 4);
  // Several field names are separated by semicolons and take their values from the array in the
  // same order. Field names ignore case here, unlike the text values.
  EXPECT_TRUE(ds->Locate("name;ID", VarArrayOf({"Town2", 2}), {}));
  EXPECT_EQ(CurrentId(ds), 2);
  // Both keys exist, but in different records: "Town2" has ID 2. All keys must match in one
  // record.
  EXPECT_FALSE(ds->Locate("NAME;ID", VarArrayOf({"Town2", 3}), {}));
  EXPECT_EQ(CurrentId(ds), 2);  // not found: stays

  struct Case {
    const char* key;
    TLocateOptions options;
    bool found;
  };
  const Case cases[] = {
      {"МОСКВА", {}, false},
      {"МОСКВА", {loCaseInsensitive}, true},
      {"Мос", {}, false},
      {"Мос", {loPartialKey}, true},
      {"мос", {loPartialKey, loCaseInsensitive}, true},
  };
  for (const Case& c : cases) {
    // Starting from record 1 makes a miss visible: the cursor must still be on ID 1, while a hit
    // moves it to ID 6.
    ds->First();
    // The literals are UTF-8, while the row was stored as 8-bit text, so the key is converted
    // before comparing.
    EXPECT_EQ(ds->Locate("NAME", orv::Utf8ToAnsi(c.key), c.options), c.found) << c.key;
    EXPECT_EQ(CurrentId(ds), c.found ? 6 : 1) << c.key;
  }
  // An unknown field name is an error, not merely a search without a result.
  EXPECT_THROW(ds->Locate("NOPE", 1, {}), EDatabaseError);
}

// One result field gives a plain value, several give an array in the order of the names, and no
// match gives Null. The cursor stays on record 2 throughout.
TEST(DataSet, LookupReturnsValuesWithoutMoving) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 5);
  ds->Open();
  ds->Next();
  EXPECT_EQ(VarToStr(ds->Lookup("ID", 4, "NAME")), "Town4");
  const Variant both = ds->Lookup("ID", 3, "NAME;SIZE");
  ASSERT_TRUE(VarIsArray(both));
  EXPECT_EQ(VarToStr(both.GetElement(0)), "Town3");
  EXPECT_EQ(both.GetElement(1).AsDouble(), 4.5);
  EXPECT_TRUE(VarIsNull(ds->Lookup("ID", 42, "NAME")));
  EXPECT_EQ(CurrentId(ds), 2);
}

TEST(DataSet, FilterPropertiesAreStoredAndFindRecordUsesTheFilter) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 6);
  // The text is only stored and read back. The searches below are decided by the handler alone:
  // they stop on ID 2, which this expression would exclude.
  ds->SetFilter("ID > 2");
  ds->SetFilterOptions({foCaseInsensitive});
  EXPECT_EQ(ds->GetFilter(), "ID > 2");
  EXPECT_TRUE(ds->GetFilterOptions().Contains(foCaseInsensitive));
  struct Even {
    void Accept(TDataSet* d, bool& accept) {
      // While the handler runs, the dataset is in filter state and field reads give the record
      // being tested, not the current one.
      EXPECT_EQ(d->GetState(), dsFilter);
      accept = d->FieldByName("ID")->GetAsInteger() % 2 == 0;
    }
  } even;
  ds->SetOnFilterRecord(TFilterRecordEvent(&even, &Even::Accept));
  ds->Open();
  EXPECT_EQ(CurrentId(ds), 1);  // not filtered yet
  // The Find methods use the handler even while Filtered is off, so FindFirst passes over ID 1,
  // which is visible to ordinary navigation, and stops on ID 2.
  EXPECT_TRUE(ds->FindFirst());
  EXPECT_EQ(CurrentId(ds), 2);
  EXPECT_TRUE(ds->FindNext());
  EXPECT_EQ(CurrentId(ds), 4);
  EXPECT_TRUE(ds->FindLast());
  EXPECT_EQ(CurrentId(ds), 6);
  // No even ID follows 6, so the search fails and GetFound reports the same result.
  EXPECT_FALSE(ds->FindNext());
  EXPECT_FALSE(ds->GetFound());
  ds->Close();
  // With Filtered on, ordinary navigation skips the rejected records as well, and EOF comes after
  // ID 6.
  ds->SetFiltered(true);
  ds->Open();
  std::vector<int> ids;
  while (!ds->GetEOF()) {
    ids.push_back(CurrentId(ds));
    ds->Next();
  }
  EXPECT_EQ(ids, (std::vector<int>{2, 4, 6}));
}

TEST(DataSet, CalculatedFieldsAreComputedInTheirTemporaryState) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 3);
  ds->Open();
  ds->Close();
  // Persistent fields: one per definition plus a calculated one.
  for (int i = 0; i < ds->GetFieldDefs().GetCount(); ++i) ds->GetFieldDefs()[i]->CreateField(o.Root);
  // The calculated field is described completely, name and kind included, before it joins the
  // dataset. It has no matching definition, so its kind is what lets Open accept it without a
  // stored column.
  auto* twice = new TIntegerField(o.Root);
  twice->SetFieldName("TWICE");
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(ds);
  struct Calc {
    std::vector<TDataSetState> states;
    void OnCalc(TDataSet* d) {
      // The states are collected here and checked after the moves, which also proves that the
      // handler was called at all.
      states.push_back(d->GetState());
      d->FieldByName("TWICE")->SetAsInteger(d->FieldByName("ID")->GetAsInteger() * 2);
    }
  } calc;
  ds->SetOnCalcFields(TDataSetNotifyEvent(&calc, &Calc::OnCalc));
  std::vector<std::string> log;
  auto* source = new TDataSource(o.Root);
  source->SetDataSet(ds);
  auto* link = new TLogLink(&log, "l");
  link->SetDataSource(source);
  ds->Open();
  // Fields exist already, so Open binds to them and creates no default ones.
  EXPECT_FALSE(ds->GetDefaultFields());
  EXPECT_EQ(twice->GetAsInteger(), 2);
  ds->Next();
  EXPECT_EQ(twice->GetAsInteger(), 4);
  ASSERT_FALSE(calc.states.empty());
  for (TDataSetState s : calc.states) EXPECT_EQ(s, dsCalcFields);
  // Editing a data field recalculates; the temporary state never reaches the links.
  ds->Edit();
  // The value changes from 2 to 10 and TWICE follows to 20 at once, before any Post. Cancel brings
  // back ID 2 and so TWICE 4.
  ds->FieldByName("ID")->SetAsInteger(10);
  EXPECT_EQ(twice->GetAsInteger(), 20);
  ds->Cancel();
  EXPECT_EQ(twice->GetAsInteger(), 4);
  for (const std::string& line : log) EXPECT_EQ(line.find("calc"), std::string::npos);
  // The link writes into the local log, so it is released while that vector still exists.
  FreeLink(link);
  ds->Close();
  // Three fields from the definitions and the calculated one make four. Unlike default fields they
  // survive Close.
  EXPECT_EQ(ds->GetFieldCount(), 4);  // persistent fields stay
}

TEST(DataSet, LookupFieldsReadTheirValueFromAnotherDataSet) {
  Owner o;
  TArrayDataSet* towns = MakeTowns(o.Root, 3);
  auto* sizes = new TArrayDataSet(o.Root);
  sizes->GetFieldDefs().Add("CODE", ftInteger);
  sizes->GetFieldDefs().Add("LABEL", ftString, 10);
  sizes->AddRow({2, "two"});
  sizes->AddRow({3, "three"});
  // The lookup dataset is opened first, since the label needs its records as soon as the towns
  // open.
  sizes->Open();
  for (int i = 0; i < towns->GetFieldDefs().GetCount(); ++i) towns->GetFieldDefs()[i]->CreateField(o.Root);
  auto* label = new TStringField(o.Root);
  label->SetFieldName("LABEL");
  label->SetFieldKind(fkLookup);
  label->SetLookupDataSet(sizes);
  // For each town the value of ID is searched in CODE of the other dataset, and LABEL of the
  // record found becomes this field's value. Town 2 gives "two"; no row has code 1, so the first
  // town's label is null.
  label->SetKeyFields("ID");
  label->SetLookupKeyFields("CODE");
  label->SetLookupResultField("LABEL");
  label->SetSize(10);
  label->SetDataSet(towns);
  towns->Open();
  EXPECT_TRUE(label->GetIsNull());
  towns->Next();
  EXPECT_EQ(label->GetAsString(), "two");
  towns->Next();
  EXPECT_EQ(label->GetAsString(), "three");
  // The value is derived from the key, so it cannot be written directly.
  EXPECT_FALSE(label->GetCanModify());
}

TEST(DataSet, EventsComeInTheirOrder) {
  Owner o;
  TArrayDataSet* ds = MakeTowns(o.Root, 2);
  struct {
    std::vector<std::string> lines;
  } log;
  struct Recorder {
    std::vector<std::string>* lines;
    std::string name;
    void Fire(TDataSet*) { lines->push_back(name); }
  };
  std::vector<Recorder> recorders;
  const char* names[] = {"BeforeOpen", "AfterOpen",   "BeforeClose", "AfterClose",  "BeforeInsert",
                         "AfterInsert", "BeforeEdit", "AfterEdit",   "BeforePost",  "AfterPost",
                         "BeforeCancel", "AfterCancel", "BeforeDelete", "AfterDelete", "BeforeScroll",
                         "AfterScroll", "OnNewRecord"};
  recorders.reserve(std::size(names));
  for (const char* n : names) recorders.push_back({&log.lines, n});
  // The number is the position in names, so each setter below must use the index of its own event.
  // The handler keeps the recorder's address, so the vector must not grow once ev has been used.
  auto ev = [&](int i) { return TDataSetNotifyEvent(&recorders[static_cast<std::size_t>(i)], &Recorder::Fire); };
  ds->SetBeforeOpen(ev(0));
  ds->SetAfterOpen(ev(1));
  ds->SetBeforeClose(ev(2));
  ds->SetAfterClose(ev(3));
  ds->SetBeforeInsert(ev(4));
  ds->SetAfterInsert(ev(5));
  ds->SetBeforeEdit(ev(6));
  ds->SetAfterEdit(ev(7));
  ds->SetBeforePost(ev(8));
  ds->SetAfterPost(ev(9));
  ds->SetBeforeCancel(ev(10));
  ds->SetAfterCancel(ev(11));
  ds->SetBeforeDelete(ev(12));
  ds->SetAfterDelete(ev(13));
  ds->SetBeforeScroll(ev(14));
  ds->SetAfterScroll(ev(15));
  ds->SetOnNewRecord(ev(16));

  // Open fires AfterScroll without BeforeScroll, as there was no record to leave. Next fires both.
  ds->Open();
  ds->Next();
  ds->Edit();
  ds->FieldByName("ID")->SetAsInteger(5);
  ds->Post();
  // Append nests its scroll events inside the insert events, with OnNewRecord before AfterInsert.
  // Cancel and Delete also fire a scroll pair, since they leave the current record; Edit, Post and
  // Close do not.
  ds->Append();
  ds->Cancel();
  ds->Delete();
  ds->Close();
  const std::vector<std::string> expected = {
      "BeforeOpen",  "AfterOpen",   "AfterScroll",  "BeforeScroll", "AfterScroll", "BeforeEdit",
      "AfterEdit",   "BeforePost",  "AfterPost",    "BeforeInsert", "BeforeScroll", "OnNewRecord",
      "AfterInsert", "AfterScroll", "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll",
      "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll", "BeforeClose", "AfterClose"};
  EXPECT_EQ(log.lines, expected);
}

TEST(DataSet, BlobFieldsReadAndWriteThroughStreams) {
  Owner o;
  auto* ds = new TArrayDataSet(o.Root);
  ds->GetFieldDefs().Add("ID", ftInteger);
  ds->GetFieldDefs().Add("NOTE", ftMemo);
  ds->AddRow({1, "first note"});
  ds->AddRow({2, Null()});
  ds->Open();
  TField* note = ds->FieldByName("NOTE");
  EXPECT_TRUE(note->IsBlob());
  EXPECT_EQ(note->GetAsString(), "first note");
  // The display text only tells whether there is data: capitals for a filled memo, "(memo)" for a
  // null one. The content itself comes from GetAsString or GetEditText.
  EXPECT_EQ(note->GetDisplayText(), "(MEMO)");
  EXPECT_EQ(note->GetEditText(), "first note");
  std::vector<Byte> bytes;
  // The argument 2 is the field number of NOTE, and the result is the length in bytes, 10 for
  // "first note".
  EXPECT_EQ(ds->GetBlobFieldData(2, bytes), 10);
  ds->Next();
  EXPECT_TRUE(note->GetIsNull());
  EXPECT_EQ(note->GetDisplayText(), "(memo)");
  ds->Edit();
  note->SetAsString("second");
  EXPECT_TRUE(ds->GetModified());
  ds->Post();
  // Leaving the record and returning makes the final check read the posted text again for record
  // 2.
  ds->First();
  ds->Next();
  EXPECT_EQ(note->GetAsString(), "second");
}
