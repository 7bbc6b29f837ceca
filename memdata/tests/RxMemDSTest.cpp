#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "memdata/RxMemDS.h"
#include "memdata/RxSupport.h"
#include "memdata/tests/MemDataTestSupport.h"
#include "platform/controls/Forms.h"
#include "platform/dataset/DataSource.h"
#include "platform/runtime/Streams.h"
#include "platform/windowing/User.h"

using memtest::Column;
using memtest::MakeTowns;
using memtest::Owner;
using memtest::Town;
using Strings = std::vector<std::string>;

namespace {

constexpr Integer kFirstId = std::numeric_limits<Integer>::min() + 1;

const std::vector<Town> kMemTowns = {
    {1, "Россия", "Москва", 55.75},
    {2, "Россия", "Тверь", 56.86},
    {3, "Франция", "Париж", 48.85},
    {4, "Австрия", "Вена", 48.21},
    {5, "Россия", "Мурманск", 68.97},
};

// ---------------------------------------------------------------------------------------------
// Opening, navigation, record numbers

TEST(RxMemoryData, OpensWithDefaultFieldsAndNavigates) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  EXPECT_EQ(data->GetFieldCount(), 4);
  EXPECT_EQ(data->GetRecordCount(), 5);
  EXPECT_TRUE(data->GetBOF());
  EXPECT_EQ(data->GetRecNo(), 1);
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Москва", "Тверь", "Париж", "Вена", "Мурманск"}));
  EXPECT_TRUE(data->GetEOF());

  data->Last();
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 5);
  EXPECT_EQ(data->GetRecNo(), 5);
  data->Prior();
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 4);
  EXPECT_EQ(data->MoveBy(-10), -3);
  EXPECT_TRUE(data->GetBOF());
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 1);

  data->SetRecNo(3);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Париж"_a);
  EXPECT_EQ(data->GetRecNo(), 3);
  data->SetRecNo(99);  // out of range: stays
  EXPECT_EQ(data->GetRecNo(), 3);
  EXPECT_DOUBLE_EQ(data->FieldByName("LAT")->GetAsFloat(), 48.85);

  data->Close();
  EXPECT_EQ(data->GetRecordCount(), 0);  // closing discards the records
  EXPECT_EQ(data->GetFieldCount(), 0);   // and the default fields
  data->Open();
  EXPECT_TRUE(data->IsEmpty());
}

// Setting the record number moves to that record and shows it; it is no scroll of the cursor, so
// neither scroll event fires. A pending edit is posted first, not lost.
class TScrollCounter : public TObject {
  ORV_CLASS(TScrollCounter, TObject)
 public:
  TScrollCounter() = default;
  void BeforeScroll(TDataSet*) { ++Before; }
  void AfterScroll(TDataSet*) { ++After; }
  Integer Before = 0, After = 0;
};

TEST(RxMemoryData, SettingTheRecordNumberFiresNoScrollEventsAndKeepsAPendingEdit) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  TScrollCounter counter;
  data->SetBeforeScroll(TDataSetNotifyEvent(&counter, &TScrollCounter::BeforeScroll));
  data->SetAfterScroll(TDataSetNotifyEvent(&counter, &TScrollCounter::AfterScroll));
  data->SetRecNo(4);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Вена"_a);
  data->SetRecNo(2);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Тверь"_a);
  EXPECT_EQ(counter.Before, 0);
  EXPECT_EQ(counter.After, 0);
  data->Edit();
  data->FieldByName("CITY")->SetAsString("Торжок"_a);
  data->SetRecNo(5);
  EXPECT_EQ(data->GetState(), dsBrowse);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Мурманск"_a);
  data->SetRecNo(2);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Торжок"_a);
  // Moving on by Next is a scroll.
  data->Next();
  EXPECT_EQ(counter.Before, 1);
  EXPECT_EQ(counter.After, 1);
}

TEST(RxMemoryData, RecordNumbersFollowAWideRing) {
  Owner owner;
  std::vector<Town> towns;
  for (Integer i = 1; i <= 40; ++i) towns.push_back({i, "Россия", "Город", 50.0 + i});
  TRxMemoryData* data = MakeTowns(owner.Root, towns);
  auto* source = new TDataSource(owner.Root);
  source->SetDataSet(data);
  std::unique_ptr<TDataLink, orv::FreeDeleter> link(new TDataLink);
  link->SetBufferCount(7);
  link->SetDataSource(source);
  for (Integer i = 1; i <= 40; ++i) {
    EXPECT_EQ(data->GetRecNo(), i);
    EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), i);
    data->Next();
  }
  data->SetRecNo(20);
  data->Edit();
  data->FieldByName("CITY")->SetAsString("Двадцатый"_a);
  data->Post();
  data->MoveBy(-6);
  data->MoveBy(6);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Двадцатый"_a);
  EXPECT_EQ(data->GetRecNo(), 20);
  link->SetDataSource(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST(RxMemoryData, EditsInsertsCancelsAndDeletes) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  data->SetRecNo(2);
  data->Edit();
  data->FieldByName("CITY")->SetAsString("Тверь-2"_a);
  data->Cancel();
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Тверь"_a);

  data->Edit();
  data->FieldByName("CITY")->SetAsString("Торжок"_a);
  data->Post();
  EXPECT_EQ(data->GetRecNo(), 2);

  // Insert goes before the current record.
  data->Insert();
  data->FieldByName("ID")->SetAsInteger(9);
  data->FieldByName("CITY")->SetAsString("Клин"_a);
  data->Post();
  EXPECT_EQ(data->GetRecNo(), 2);
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Москва", "Клин", "Торжок", "Париж", "Вена", "Мурманск"}));

  // Deleting the last record moves back; deleting in the middle moves to the next.
  data->Last();
  data->Delete();
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Вена"_a);
  data->SetRecNo(2);
  data->Delete();
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Торжок"_a);
  EXPECT_EQ(data->GetRecordCount(), 4);

  // Insert into an empty dataset.
  while (!data->IsEmpty()) data->Delete();
  data->Insert();
  data->FieldByName("CITY")->SetAsString("Омск"_a);
  data->Post();
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Омск"}));
}

TEST(RxMemoryData, EmptyTextReadsBackAsNull) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, {{1, "", "Москва", 1}, {2, nullptr, "Тверь", 2}});
  EXPECT_TRUE(data->FieldByName("COUNTRY")->GetIsNull());
  EXPECT_TRUE(data->FieldByName("COUNTRY")->GetAsVariant().IsNull());
  data->Next();
  EXPECT_TRUE(data->FieldByName("COUNTRY")->GetIsNull());
  EXPECT_FALSE(data->FieldByName("CITY")->GetIsNull());
}

TEST(RxMemoryData, WritesOutsideEditingAreRefused) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  EXPECT_THROW(data->FieldByName("CITY")->SetAsString("X"), EDatabaseError);
  data->FieldByName("CITY")->SetReadOnly(true);
  data->Edit();
  try {
    data->FieldByName("CITY")->SetAsString("X");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.GetMessage()).find("Field 'CITY' cannot be modified"), std::string::npos);
  }
  data->Cancel();
}

TEST(RxMemoryData, TextLongerThanTheFieldIsCut) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  data->GetFieldDefs().Add("S", ftString, 4);
  data->Open();
  data->Append();
  data->FieldByName("S")->SetAsString("abcdefgh");
  data->Post();
  EXPECT_EQ(data->FieldByName("S")->GetAsString(), "abcd");
}

// ---------------------------------------------------------------------------------------------
// Identities and bookmarks

TEST(RxMemoryData, IdentitiesAreBookmarksAndAreNeverReused) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, {{1, "Россия", "Москва", 1}, {2, "Россия", "Тверь", 2}});
  const TBookmarkStr first = data->GetBookmark();
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(memtest::BookmarkId(first), kFirstId);
  data->Next();
  const TBookmarkStr second = data->GetBookmark();
  EXPECT_EQ(memtest::BookmarkId(second), kFirstId + 1);
  EXPECT_EQ(data->CompareBookmarks(first, second), -1);
  EXPECT_EQ(data->CompareBookmarks(second, first), 1);
  EXPECT_EQ(data->CompareBookmarks(first, first), 0);
  EXPECT_EQ(data->CompareBookmarks(TBookmarkStr(), first), -1);
  EXPECT_EQ(data->CompareBookmarks(first, TBookmarkStr()), 1);
  EXPECT_EQ(data->CompareBookmarks(TBookmarkStr(), TBookmarkStr()), 0);

  data->GotoBookmark(first);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Москва"_a);
  EXPECT_TRUE(data->BookmarkValid(first));

  // A deleted record's bookmark is invalid, and going to it leaves the dataset where it is.
  data->Delete();
  EXPECT_FALSE(data->BookmarkValid(first));
  EXPECT_TRUE(data->BookmarkValid(second));
  data->GotoBookmark(first);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Тверь"_a);

  // Emptying the list does not hand out the old identities again: an old bookmark finds none
  // of the new records.
  data->Delete();
  EXPECT_TRUE(data->IsEmpty());
  memtest::AppendTown(data, {3, "Франция", "Париж", 3});
  EXPECT_EQ(memtest::BookmarkId(data->GetBookmark()), kFirstId + 2);
  memtest::AppendTown(data, {5, "Франция", "Лион", 5});
  EXPECT_FALSE(data->BookmarkValid(first));
  EXPECT_FALSE(data->BookmarkValid(second));
  data->GotoBookmark(first);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Лион"_a);
  data->GotoBookmark(second);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Лион"_a);

  // Nor does closing and opening again.
  data->Close();
  data->Open();
  memtest::AppendTown(data, {4, "Франция", "Ницца", 4});
  EXPECT_EQ(memtest::BookmarkId(data->GetBookmark()), kFirstId + 4);
  EXPECT_FALSE(data->BookmarkValid(first));
  data->Close();
  EXPECT_FALSE(data->BookmarkValid(TBookmarkStr(4, '\x01')));
}

// Keeps the towns of even number.
struct EvenTowns {
  void Filter(TDataSet* dataSet, bool& accept) { accept = dataSet->FieldByName("ID")->GetAsInteger() % 2 == 0; }
};

// Going to the bookmark of a deleted town, or of one the filter hides, leaves the dataset on the
// town it was on, also while a grid's data link holds a page of towns read ahead of it: wherever
// the dataset stands, at the first, inside, at the last town or past it.
TEST(RxMemoryData, GoingToAGoneOrHiddenTownsBookmarkStaysOnTheTownUnderADataLink) {
  Owner owner;
  std::vector<Town> towns;
  for (Integer i = 1; i <= 31; ++i) towns.push_back({i, "Россия", "Город", 50.0 + i});
  TRxMemoryData* data = MakeTowns(owner.Root, towns);
  auto* source = new TDataSource(owner.Root);
  source->SetDataSet(data);
  std::unique_ptr<TDataLink, orv::FreeDeleter> link(new TDataLink);
  link->SetBufferCount(7);
  link->SetDataSource(source);
  const auto id = [&] { return data->FieldByName("ID")->GetAsInteger(); };
  // Stands on a town by walking as a user does: from the first, `steps` times Next.
  const auto walk = [&](Integer steps) {
    data->First();
    for (Integer i = 0; i < steps; ++i) data->Next();
  };

  data->SetRecNo(9);
  const TBookmarkStr gone = data->GetBookmark();
  data->Delete();
  data->SetRecNo(3);
  const TBookmarkStr hidden = data->GetBookmark();
  ASSERT_EQ(id(), 3);

  for (Integer steps : {0, 5, 12, 29, 31}) {
    SCOPED_TRACE(steps);
    walk(steps);
    const Integer before = id();
    EXPECT_NO_THROW(data->GotoBookmark(gone));
    EXPECT_EQ(id(), before);
  }
  EvenTowns even;
  data->SetOnFilterRecord(TFilterRecordEvent(&even, &EvenTowns::Filter));
  data->SetFiltered(true);
  for (Integer steps : {0, 3, 6, 14, 16}) {
    SCOPED_TRACE(steps);
    walk(steps);
    const Integer before = id();
    EXPECT_NO_THROW(data->GotoBookmark(hidden));
    EXPECT_EQ(id(), before);
    EXPECT_NO_THROW(data->GotoBookmark(gone));
    EXPECT_EQ(id(), before);
  }
  link->SetDataSource(nullptr);
}

// A filter whose choice the program changes without telling the dataset (it would refresh later).
struct ParityTowns {
  Integer Keep = 0;
  void Filter(TDataSet* dataSet, bool& accept) { accept = dataSet->FieldByName("ID")->GetAsInteger() % 2 == Keep; }
};

// The town a user edits or deletes in a grid is the town shown, also when the filter would no
// longer show it: the dataset finds its place by the town, not through the filter, and neither
// writes over nor deletes the town the grid last read ahead.
TEST(RxMemoryData, TheShownTownIsTheOneEditedOrDeletedWhenTheFilterNoLongerAcceptsIt) {
  for (const bool edit : {true, false}) {
    SCOPED_TRACE(edit ? "edit" : "delete");
    Owner owner;
    std::vector<Town> towns;
    for (Integer i = 1; i <= 10; ++i) towns.push_back({i, "Россия", "town", 50.0 + i});
    TRxMemoryData* data = MakeTowns(owner.Root, towns);
    auto* source = new TDataSource(owner.Root);
    source->SetDataSet(data);
    std::unique_ptr<TDataLink, orv::FreeDeleter> link(new TDataLink);
    link->SetBufferCount(5);
    link->SetDataSource(source);
    ParityTowns parity;
    data->SetOnFilterRecord(TFilterRecordEvent(&parity, &ParityTowns::Filter));
    data->SetFiltered(true);
    data->First();
    data->Next();
    ASSERT_EQ(data->FieldByName("ID")->GetAsInteger(), 4);
    parity.Keep = 1;
    if (edit) {
      data->Edit();
      data->FieldByName("CITY")->SetAsString("edited");
      data->Post();
    } else {
      data->Delete();
    }
    data->SetFiltered(false);
    Strings expected;
    for (Integer i = 1; i <= 10; ++i) {
      if (i == 4 && !edit) continue;
      expected.push_back(std::to_string(i) + (i == 4 ? " edited" : " town"));
    }
    Strings seen;
    for (data->First(); !data->GetEOF(); data->Next())
      seen.push_back(std::to_string(data->FieldByName("ID")->GetAsInteger()) + " " +
                     std::string(data->FieldByName("CITY")->GetAsString()));
    EXPECT_EQ(seen, expected);
    link->SetDataSource(nullptr);
  }
}

// A town inserted in a grid goes in before the town shown, also when the filter would no longer
// show that town: not before the town the grid last read ahead.
TEST(RxMemoryData, ATownInsertedGoesBeforeTheShownTownWhenTheFilterNoLongerAcceptsIt) {
  Owner owner;
  std::vector<Town> towns;
  for (Integer i = 1; i <= 10; ++i) towns.push_back({i, "Россия", "town", 50.0 + i});
  TRxMemoryData* data = MakeTowns(owner.Root, towns);
  auto* source = new TDataSource(owner.Root);
  source->SetDataSet(data);
  std::unique_ptr<TDataLink, orv::FreeDeleter> link(new TDataLink);
  link->SetBufferCount(5);
  link->SetDataSource(source);
  ParityTowns parity;
  data->SetOnFilterRecord(TFilterRecordEvent(&parity, &ParityTowns::Filter));
  data->SetFiltered(true);
  data->First();
  data->Next();
  ASSERT_EQ(data->FieldByName("ID")->GetAsInteger(), 4);
  parity.Keep = 1;
  data->Insert();
  data->FieldByName("ID")->SetAsInteger(100);
  data->Post();
  data->SetFiltered(false);
  std::vector<Integer> ids;
  for (data->First(); !data->GetEOF(); data->Next()) ids.push_back(data->FieldByName("ID")->GetAsInteger());
  EXPECT_EQ(ids, (std::vector<Integer>{1, 2, 3, 100, 4, 5, 6, 7, 8, 9, 10}));
  link->SetDataSource(nullptr);
}

// The support units start with the memory dataset: the hand cursors take the screen's slots
// 14000 and 14001 (the system's hand where the program has no cursor of that name), and the
// date routines note whether the locale writes years with four digits.
TEST(RxMemoryDataSupport, StartsWithTheHandCursorsAndTheFourDigitYearFlag) {
  Owner owner;
  new TRxMemoryData(owner.Root);
  const HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(Screen->GetCursors(crHand), hand);
  EXPECT_EQ(Screen->GetCursors(crDragHand), hand);
  EXPECT_EQ(crHand, 14000);
  EXPECT_EQ(crDragHand, 14001);
  // The Russian short date format, dd.MM.yyyy, has four-digit years.
  EXPECT_TRUE(FourDigitYears);
}

// ---------------------------------------------------------------------------------------------
// Filtering

struct CountryFilter {
  AnsiString Country;
  Integer Calls = 0;
  bool Throw = false;
  void Filter(TDataSet* dataSet, bool& accept) {
    ++Calls;
    accept = dataSet->FieldByName("COUNTRY")->GetAsString() == Country;
    if (Throw && dataSet->FieldByName("ID")->GetAsInteger() == 3) throw EDatabaseError("filter failed");
  }
};

TEST(RxMemoryData, OnFilterRecordHidesRecordsButNotFromTheCount) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  CountryFilter filter{"Россия"_a};
  data->SetOnFilterRecord(TFilterRecordEvent(&filter, &CountryFilter::Filter));
  EXPECT_EQ(filter.Calls, 0);  // not filtered yet
  data->SetFiltered(true);
  EXPECT_FALSE(data->IsSequenced());
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Москва", "Тверь", "Мурманск"}));
  EXPECT_EQ(data->GetRecordCount(), 5);
  data->Last();
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Мурманск"_a);
  data->Prior();
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Тверь"_a);

  // Deleting moves back to an accepted record.
  data->Last();
  data->Delete();
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Тверь"_a);

  // Changing the handler while filtered goes back to the first accepted record.
  filter.Country = "Франция"_a;
  data->SetOnFilterRecord(TFilterRecordEvent(&filter, &CountryFilter::Filter));
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Париж"_a);
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Париж"}));

  data->SetFiltered(false);
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Москва", "Тверь", "Париж", "Вена"}));
}

// Switching the filter on or off, or giving it another handler while it is on, starts again at
// the first town shown, wherever the dataset stood; a handler given while the filter is off, or
// the same switch again, leaves the dataset where it is.
TEST(RxMemoryData, ChangingTheFilterStartsAgainAtTheFirstShownTown) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, {{1, "Франция", "Париж", 1}, {2, "Россия", "Москва", 2},
                                               {3, "Франция", "Лион", 3}, {4, "Россия", "Тверь", 4},
                                               {5, "Франция", "Ницца", 5}, {6, "Россия", "Омск", 6}});
  const auto city = [&] { return orv::AnsiToUtf8(data->FieldByName("CITY")->GetAsString()); };
  CountryFilter russia{"Россия"_a};
  CountryFilter france{"Франция"_a};

  data->SetRecNo(5);
  data->SetOnFilterRecord(TFilterRecordEvent(&russia, &CountryFilter::Filter));
  EXPECT_EQ(city(), "Ницца");  // not filtered: stays
  data->SetFiltered(true);
  EXPECT_EQ(city(), "Москва");
  data->Last();
  data->SetFiltered(true);
  EXPECT_EQ(city(), "Омск");  // no change: stays
  data->SetOnFilterRecord(TFilterRecordEvent(&france, &CountryFilter::Filter));
  EXPECT_EQ(city(), "Париж");
  data->Next();
  data->Next();
  EXPECT_EQ(city(), "Ницца");
  data->SetFiltered(false);
  EXPECT_EQ(city(), "Париж");
}

// Deleting a shown town while filtered goes back to the nearest shown town before it, over the
// hidden towns between; only where none is before does the next shown town become current.
TEST(RxMemoryData, DeletingAShownTownGoesBackToTheShownTownBeforeIt) {
  const std::vector<Town> towns = {
      {1, "Франция", "Париж", 1}, {2, "Россия", "Москва", 2}, {3, "Франция", "Лион", 3},
      {4, "Австрия", "Вена", 4},  {5, "Россия", "Тверь", 5},  {6, "Франция", "Ницца", 6},
      {7, "Россия", "Омск", 7},   {8, "Франция", "Нант", 8},
  };
  const struct {
    const char* Deleted;
    const char* Current;
    Strings Left;
  } cases[] = {
      {"Тверь", "Москва", {"Москва", "Омск"}},
      {"Омск", "Тверь", {"Москва", "Тверь"}},
      {"Москва", "Тверь", {"Тверь", "Омск"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Deleted);
    Owner owner;
    TRxMemoryData* data = MakeTowns(owner.Root, towns);
    CountryFilter filter{"Россия"_a};
    data->SetOnFilterRecord(TFilterRecordEvent(&filter, &CountryFilter::Filter));
    data->SetFiltered(true);
    ASSERT_TRUE(data->Locate("CITY", memtest::Text(c.Deleted), {}));
    data->Delete();
    EXPECT_EQ(orv::AnsiToUtf8(data->FieldByName("CITY")->GetAsString()), c.Current);
    EXPECT_EQ(Column(data, "CITY"), c.Left);
  }
}

// The program's exception handler, as a program sets it.
class TReportedErrors : public TObject {
  ORV_CLASS(TReportedErrors, TObject)
 public:
  TReportedErrors() = default;
  void Report(TObject* sender, Exception& e) {
    Senders.push_back(sender);
    Messages.push_back(e.GetMessage());
  }
  std::vector<TObject*> Senders;
  std::vector<AnsiString> Messages;
};

TEST(RxMemoryData, AFailingFilterHandlerIsReportedAndLeavesTheRecordAsItDecided) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  TReportedErrors reported;
  Application->SetOnException(TExceptionEvent(&reported, &TReportedErrors::Report));
  CountryFilter filter{"Франция"_a};
  filter.Throw = true;
  data->SetOnFilterRecord(TFilterRecordEvent(&filter, &CountryFilter::Filter));
  data->SetFiltered(true);
  // Record 3 (Франция) was accepted before the handler failed.
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Париж"}));
  EXPECT_EQ(data->GetState(), dsBrowse);
  Application->SetOnException(nullptr);
  // Each failure reached the program's handler, naming the dataset.
  ASSERT_FALSE(reported.Messages.empty());
  for (const AnsiString& message : reported.Messages) EXPECT_EQ(message, "filter failed");
  for (TObject* sender : reported.Senders) EXPECT_EQ(sender, data);
}

// ---------------------------------------------------------------------------------------------
// Auto-increment, calculated fields, blobs

TEST(RxMemoryData, AutoIncrementNumbersNewRecords) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  data->GetFieldDefs().Add("N", ftAutoInc);
  data->GetFieldDefs().Add("NAME", ftString, 10);
  data->Open();
  for (const char* name : {"a", "b", "c"}) {
    data->Append();
    data->FieldByName("NAME")->SetAsString(name);
    data->Post();
  }
  data->First();
  data->Insert();
  data->FieldByName("NAME")->SetAsString("d");
  data->Post();
  EXPECT_EQ(Column(data, "N"), (Strings{"4", "1", "2", "3"}));
  data->Close();
  data->Open();
  data->Append();
  data->Post();
  EXPECT_EQ(data->FieldByName("N")->GetAsInteger(), 1);
}

struct CityLength {
  void Calc(TDataSet* dataSet) {
    dataSet->FieldByName("LEN")->SetAsInteger(
        static_cast<Integer>(dataSet->FieldByName("CITY")->GetAsString().size()));
  }
};

TEST(RxMemoryData, CalculatedFieldsAreComputedPerRecord) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  memtest::AddTownDefs(data);
  for (Integer i = 0; i < data->GetFieldDefs().GetCount(); ++i) data->GetFieldDefs()[i]->CreateField(owner.Root);
  auto* len = new TIntegerField(owner.Root);
  len->SetFieldName("LEN");
  len->SetFieldKind(fkCalculated);
  len->SetDataSet(data);
  CityLength calc;
  data->SetOnCalcFields(TDataSetNotifyEvent(&calc, &CityLength::Calc));
  data->Open();
  for (const Town& town : kMemTowns) memtest::AppendTown(data, town);
  EXPECT_EQ(Column(data, "LEN"), (Strings{"6", "5", "5", "4", "8"}));
  EXPECT_EQ(data->GetFieldDefs().GetCount(), 4);  // rebuilt from the data fields only
  try {
    data->SortByFields("LEN");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.GetMessage()).find("Type mismatch for field 'LEN'"), std::string::npos);
  }
  EXPECT_FALSE(data->GetIsIndexField(len));
}

// A calculated row number and a filter that asks for the record number, as a grid shows them: a
// grid reads several towns ahead of its current one, and each town read is numbered as itself.
struct RowNumbers {
  std::vector<Integer> Judged;  // ID and record number of each town the filter was asked about
  void Calc(TDataSet* dataSet) { dataSet->FieldByName("NUM")->SetAsInteger(dataSet->GetRecNo()); }
  void Filter(TDataSet* dataSet, bool& accept) {
    const Integer id = dataSet->FieldByName("ID")->GetAsInteger();
    Judged.push_back(id);
    Judged.push_back(dataSet->GetRecNo());
    accept = id % 2 == 0;
  }
};

TEST(RxMemoryData, ARecordNumberAskedForWhileATownIsReadIsThatTownsAndLeavesTheWalkAlone) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  memtest::AddTownDefs(data);
  for (Integer i = 0; i < data->GetFieldDefs().GetCount(); ++i) data->GetFieldDefs()[i]->CreateField(owner.Root);
  auto* num = new TIntegerField(owner.Root);
  num->SetFieldName("NUM");
  num->SetFieldKind(fkCalculated);
  num->SetDataSet(data);
  RowNumbers rows;
  data->SetOnCalcFields(TDataSetNotifyEvent(&rows, &RowNumbers::Calc));
  data->Open();
  for (Integer i = 1; i <= 12; ++i) memtest::AppendTown(data, {i, "Россия", "Город", 50.0 + i});
  auto* source = new TDataSource(owner.Root);
  source->SetDataSet(data);
  std::unique_ptr<TDataLink, orv::FreeDeleter> link(new TDataLink);
  link->SetBufferCount(5);
  link->SetDataSource(source);

  // Each town once, in order, numbered by its place.
  const auto walk = [&] {
    Strings seen;
    for (data->First(); !data->GetEOF(); data->Next())
      seen.push_back(std::to_string(data->FieldByName("ID")->GetAsInteger()) + "/" +
                     std::to_string(data->FieldByName("NUM")->GetAsInteger()));
    return seen;
  };
  EXPECT_EQ(walk(), (Strings{"1/1", "2/2", "3/3", "4/4", "5/5", "6/6", "7/7", "8/8", "9/9", "10/10",
                             "11/11", "12/12"}));

  // The filter is asked about each town with that town's number (the hidden ones count).
  data->SetOnFilterRecord(TFilterRecordEvent(&rows, &RowNumbers::Filter));
  data->SetFiltered(true);
  EXPECT_EQ(walk(), (Strings{"2/2", "4/4", "6/6", "8/8", "10/10", "12/12"}));
  ASSERT_FALSE(rows.Judged.empty());
  for (std::size_t i = 0; i + 1 < rows.Judged.size(); i += 2) EXPECT_EQ(rows.Judged[i + 1], rows.Judged[i]);
  link->SetDataSource(nullptr);
}

TEST(RxMemoryData, BlobsLiveInMemoryPerRecord) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  data->GetFieldDefs().Add("ID", ftInteger);
  data->GetFieldDefs().Add("NOTE", ftMemo);
  data->GetFieldDefs().Add("PIC", ftBlob);
  data->Open();
  const std::string binary("\x00\x01\xff\x00z", 5);
  for (Integer i = 1; i <= 3; ++i) {
    data->Append();
    data->FieldByName("ID")->SetAsInteger(i);
    data->FieldByName("NOTE")->SetAsString(AnsiString(static_cast<std::size_t>(i) * 1000, static_cast<char>('a' + i)));
    if (i == 2) data->FieldByName("PIC")->SetAsString(binary);
    data->Post();
  }
  data->First();
  for (Integer i = 1; i <= 3; ++i) {
    const AnsiString note = data->FieldByName("NOTE")->GetAsString();
    EXPECT_EQ(note.size(), static_cast<std::size_t>(i) * 1000);
    EXPECT_EQ(note[0], static_cast<char>('a' + i));
    EXPECT_EQ(data->FieldByName("PIC")->GetIsNull(), i != 2);
    if (i == 2) {
      EXPECT_EQ(data->FieldByName("PIC")->GetAsString(), binary);
    }
    data->Next();
  }

  // A stream writes in place, seeks and reads; Cancel brings back the stored text.
  data->SetRecNo(2);
  data->Edit();
  {
    std::unique_ptr<TStream, orv::FreeDeleter> stream(
        data->CreateBlobStream(data->FieldByName("NOTE"), bmReadWrite));
    EXPECT_EQ(stream->GetSize(), 2000);
    stream->Seek(-3, soEnd);
    stream->WriteBuffer("XYZW", 4);
    EXPECT_EQ(stream->GetSize(), 2001);
    stream->SetPosition(1998);
    char tail[4] = {};
    EXPECT_EQ(stream->Read(tail, 10), 3);
    EXPECT_EQ(std::string(tail, 3), "YZW");
  }
  EXPECT_TRUE(static_cast<TBlobField*>(data->FieldByName("NOTE"))->GetModified());
  data->Cancel();
  EXPECT_EQ(data->FieldByName("NOTE")->GetAsString().size(), 2000u);

  // Writing needs the edit state.
  EXPECT_THROW(orv::Free(data->CreateBlobStream(data->FieldByName("NOTE"), bmWrite)), EDatabaseError);

  data->Edit();
  data->FieldByName("NOTE")->Clear();
  data->Post();
  EXPECT_TRUE(data->FieldByName("NOTE")->GetIsNull());
}

// A blob written outside editing is refused with the dataset's own message, also where the
// dataset holds no record yet and so has no record buffer to write into; a read-only blob says
// that it cannot be modified.
TEST(RxMemoryData, ABlobWrittenOutsideEditingIsRefusedEvenWithoutRecords) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  data->GetFieldDefs().Add("ID", ftInteger);
  data->GetFieldDefs().Add("NOTE", ftMemo);
  data->Open();
  TField* note = data->FieldByName("NOTE");
  const auto message = [&](const std::function<void()>& write) -> std::string {
    try {
      write();
    } catch (const EDatabaseError& e) {
      return e.GetMessage();
    } catch (const Exception& e) {
      return "other failure: " + std::string(e.GetMessage());
    }
    return "no failure";
  };
  const auto setText = [&] { note->SetAsString("text"); };
  const auto loadStream = [&] {
    TMemoryStream* stream = new TMemoryStream();
    stream->WriteBuffer("text", 4);
    stream->SetPosition(0);
    try {
      static_cast<TBlobField*>(note)->LoadFromStream(stream);
    } catch (...) {
      stream->Free();
      throw;
    }
    stream->Free();
  };
  const auto openStream = [&] { orv::Free(data->CreateBlobStream(note, bmWrite)); };
  for (int records = 0; records <= 1; ++records) {
    SCOPED_TRACE(records);
    EXPECT_EQ(message(setText), "Dataset not in edit or insert mode");
    EXPECT_EQ(message(loadStream), "Dataset not in edit or insert mode");
    EXPECT_EQ(message(openStream), "Dataset not in edit or insert mode");
    note->SetReadOnly(true);
    EXPECT_EQ(message(setText), "Field 'NOTE' cannot be modified");
    EXPECT_EQ(message(openStream), "Field 'NOTE' cannot be modified");
    note->SetReadOnly(false);
    if (records == 0) {
      data->Append();
      data->FieldByName("ID")->SetAsInteger(1);
      data->Post();
    }
  }
  EXPECT_EQ(data->GetRecordCount(), 1);
  EXPECT_TRUE(note->GetIsNull());
}

// ---------------------------------------------------------------------------------------------
// Structure

TEST(RxMemoryData, TakeStructureFromLeavesOutUnsupportedTypes) {
  Owner owner;
  auto* source = new TRxMemoryData(owner.Root);
  memtest::AddTownDefs(source);
  auto* target = new TRxMemoryData(owner.Root);
  target->GetFieldDefs().Add("OLD", ftInteger);
  target->Open();
  EXPECT_THROW(target->TakeStructureFrom(source), EDatabaseError);  // must be closed
  target->Close();

  source->GetFieldDefs().Add("CUR", ftCursor);
  source->GetFieldDefs().Add("REF", ftReference);
  source->GetFieldDefs().Add("BIG", ftLargeint);
  target->TakeStructureFrom(source);
  ASSERT_EQ(target->GetFieldDefs().GetCount(), 5);
  EXPECT_EQ(target->GetFieldDefs()[4]->GetName(), "BIG");
  EXPECT_EQ(target->GetFieldCount(), 5);
  EXPECT_EQ(target->FindField("OLD"), nullptr);
  target->Open();
  target->Append();
  target->FieldByName("BIG")->SetAsLargeInt(Int64(1) << 40);
  target->Post();
  EXPECT_EQ(target->FieldByName("BIG")->GetAsLargeInt(), Int64(1) << 40);
  target->Close();
  target->TakeStructureFrom(nullptr);
  EXPECT_EQ(target->GetFieldCount(), 0);
  EXPECT_EQ(target->GetFieldDefs().GetCount(), 0);
}

TEST(RxMemoryData, CapacityReservesTheRecordList) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  data->SetCapacity(1000);
  EXPECT_EQ(data->GetCapacity(), 1000);
  EXPECT_THROW(data->SetCapacity(2), EListError);
  EXPECT_EQ(data->GetRecordCount(), 5);
}

TEST(RxMemoryData, MemoryRecordsKnowTheirPlace) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  auto* record = new TMemoryRecord(data);
  EXPECT_EQ(record->GetIndex(), 5);
  EXPECT_EQ(record->GetID(), kFirstId + 5);
  EXPECT_EQ(data->GetRecordCount(), 6);
  record->SetIndex(0);
  EXPECT_EQ(record->GetIndex(), 0);
  record->Free();
  EXPECT_EQ(data->GetRecordCount(), 5);
  data->Refresh();
  EXPECT_EQ(Column(data, "ID"), (Strings{"1", "2", "3", "4", "5"}));
}

// A record made without joining the list (as a program may keep one aside) holds its data as long
// as it lives: the dataset closing and opening again, and the records it then takes, leave it
// alone, and freeing it afterwards gives no other record's room away.
TEST(RxMemoryData, ARecordKeptOutOfTheListKeepsItsDataWhenTheDatasetClosesAndOpens) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  auto* aside = new TMemoryRecord(data, false);
  EXPECT_EQ(aside->GetIndex(), -1);
  EXPECT_EQ(data->GetRecordCount(), 5);
  std::memcpy(aside->GetData(), "ASIDE", 5);
  data->Close();
  data->Open();
  Strings ids;
  for (Integer id = 11; id <= 17; ++id) {
    memtest::AppendTown(data, {id, "Россия", "Омск", 54.98});
    ids.push_back(std::to_string(id));
  }
  EXPECT_EQ(std::memcmp(aside->GetData(), "ASIDE", 5), 0);
  aside->Free();
  for (Integer id = 18; id <= 19; ++id) {
    memtest::AppendTown(data, {id, "Россия", "Томск", 56.5});
    ids.push_back(std::to_string(id));
  }
  EXPECT_EQ(Column(data, "ID"), ids);
}

// A record attached while the dataset is closed joins its records: once the dataset opens it is
// one of them, without values, and the program that made it may fill it and free it.
TEST(RxMemoryData, ARecordAttachedWhileTheDatasetIsClosedIsOneOfItsRecordsOnceItOpens) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  memtest::AddTownDefs(data);
  auto* early = new TMemoryRecord(data);
  EXPECT_EQ(early->GetIndex(), 0);
  data->Open();
  ASSERT_EQ(data->GetRecordCount(), 1);
  EXPECT_EQ(early->GetIndex(), 0);
  EXPECT_EQ(Column(data, "ID"), (Strings{"<null>"}));
  EXPECT_EQ(Column(data, "CITY"), (Strings{"<null>"}));
  data->First();
  data->Edit();
  data->FieldByName("ID")->SetAsInteger(7);
  data->FieldByName("CITY")->SetAsString("Омск"_a);
  data->Post();
  memtest::AppendTown(data, {8, "Россия", "Томск", 56.5});
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Омск", "Томск"}));
  early->Free();
  data->Refresh();
  EXPECT_EQ(Column(data, "ID"), (Strings{"8"}));
}

TEST(RxMemoryData, ADeletedRecordsRoomIsTakenByTheNextRecord) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kMemTowns);
  // Records deleted and added again and again take no more room than the records there are.
  data->Last();
  const Byte* room = (new TMemoryRecord(data))->GetData();
  data->Last();
  data->Delete();
  EXPECT_EQ(data->GetRecordCount(), 5);
  EXPECT_EQ((new TMemoryRecord(data))->GetData(), room);
}

}  // namespace
