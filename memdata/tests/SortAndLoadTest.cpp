#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "memdata/RxMemDS.h"
#include "memdata/tests/MemDataTestSupport.h"
#include "platform/runtime/Collation.h"

using memtest::Column;
using memtest::MakeTowns;
using memtest::Owner;
using memtest::Town;
using Strings = std::vector<std::string>;

namespace {

// ---------------------------------------------------------------------------------------------
// Sorting

TEST(SortByFields, OrdersByFieldsThenByInsertionOrder) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, {
                                                  {1, "Россия", "Тверь", 56.86},
                                                  {2, "Австрия", "Вена", 48.21},
                                                  {3, "РОССИЯ", "Москва", 55.75},
                                                  {4, "россия", "Ёлкино", 50},
                                                  {5, "Россия", "Елец", 52.62},
                                                  {6, "Австрия", "Грац", 47.07},
                                              });
  // Case-insensitive: countries that differ only in case keep the order they were added in.
  data->SortByFields("COUNTRY");
  // Records 2 and 6 share one country and come first; 1, 3, 4 and 5 are spelled in three different
  // ways but compare equal, so they stay in the order they were added.
  EXPECT_EQ(Column(data, "ID"), (Strings{"2", "6", "1", "3", "4", "5"}));
  EXPECT_TRUE(data->GetIsIndexField(data->FieldByName("COUNTRY")));
  EXPECT_FALSE(data->GetIsIndexField(data->FieldByName("CITY")));

  // Case-sensitive: lower case first.
  data->SortByFields("COUNTRY", false);
  EXPECT_EQ(Column(data, "COUNTRY"), (Strings{"Австрия", "Австрия", "россия", "Россия", "Россия", "РОССИЯ"}));
  // Case now separates record 4 from 1 and 5, and those from 3. Only 1 and 5 are spelled alike, so
  // only they still need the order of adding.
  EXPECT_EQ(Column(data, "ID"), (Strings{"2", "6", "4", "1", "5", "3"}));

  // Two fields; Е before Ё, the collation's order of letters.
  data->SortByFields("COUNTRY;CITY");
  // The four spellings of the second country are equal here, because the sort ignores case unless
  // told otherwise; the city alone orders those four records.
  EXPECT_EQ(Column(data, "CITY"), (Strings{"Вена", "Грац", "Елец", "Ёлкино", "Москва", "Тверь"}));

  // Descending reverses the whole order, ties included.
  data->SortByFields("COUNTRY", true, true);
  // This is the first list, 2 6 1 3 4 5, read backwards. A sort that only turned the field
  // comparison round would leave the ties as 1 3 4 5 and 2 6.
  EXPECT_EQ(Column(data, "ID"), (Strings{"5", "4", "3", "1", "6", "2"}));

  data->SortByFields("LAT");
  EXPECT_EQ(Column(data, "ID"), (Strings{"6", "2", "4", "5", "3", "1"}));
}

TEST(SortByFields, NullsComeFirstAscendingAndLastDescending) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, {
                                                  {1, "Россия", "Тверь", 1},
                                                  {2, nullptr, "Вена", 2},
                                                  {3, "Австрия", "Грац", 3},
                                                  {4, "", "Ницца", 4},
                                              });
  data->SortByFields("COUNTRY");
  // Record 2 was given no country and record 4 an empty one. Both stand before any name, and the
  // list is the same whether the empty text counts as absent or as the smallest text.
  EXPECT_EQ(Column(data, "ID"), (Strings{"2", "4", "3", "1"}));
  data->SortByFields("COUNTRY", true, true);
  EXPECT_EQ(Column(data, "ID"), (Strings{"1", "3", "4", "2"}));
}

TEST(SortByFields, ComparesEachTypeByItsValue) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  TFieldDefs& defs = data->GetFieldDefs();
  defs.Add("I", ftInteger);
  defs.Add("S", ftSmallint);
  defs.Add("W", ftWord);
  defs.Add("B", ftBoolean);
  defs.Add("F", ftFloat);
  defs.Add("L", ftLargeint);
  defs.Add("D", ftDate);
  defs.Add("WS", ftWideString, 10);
  data->Open();
  struct Row {
    Integer I;
    Integer S;
    Integer W;
    bool B;
    double F;
    Int64 L;
    Integer Day;
    const char* Ws;
  };
  // The values are picked so that a comparison in the wrong type changes the order. Read as signed
  // 16-bit numbers, 65000 and 40000 would be -536 and -25536 and sort below 1; cut to 32 bits,
  // both values made from 1 << 40 would be 0 and tie with the third row.
  const Row rows[] = {
      {-5, 300, 65000, true, 2.5, Int64(1) << 40, 3, "бета"},
      {7, -300, 1, false, -1e300, -(Int64(1) << 40), 1, "Альфа"},
      {0, 0, 40000, true, 0.0, 0, 2, "альфа"},
  };
  for (const Row& r : rows) {
    data->Append();
    data->FieldByName("I")->SetAsInteger(r.I);
    data->FieldByName("S")->SetAsInteger(r.S);
    data->FieldByName("W")->SetAsInteger(r.W);
    data->FieldByName("B")->SetAsBoolean(r.B);
    data->FieldByName("F")->SetAsFloat(r.F);
    data->FieldByName("L")->SetAsLargeInt(r.L);
    data->FieldByName("D")->SetAsDateTime(TDateTime(40000 + r.Day));
    data->FieldByName("WS")->SetAsString(orv::Utf8ToAnsi(r.Ws));
    data->Post();
  }
  // False sorts before true, so B puts row 7 first and leaves -5 and 0 tied. WS is sorted both
  // ways: with case, the lower-case name of row 0 precedes the capitalised one of row 7; without
  // case the two tie and 7, added earlier, leads.
  const struct {
    const char* Field;
    bool CaseInsensitive;
    Strings Order;  // by I
  } cases[] = {
      {"I", true, {"-5", "0", "7"}},   {"S", true, {"7", "0", "-5"}},  {"W", true, {"7", "0", "-5"}},
      {"B", true, {"7", "-5", "0"}},   {"F", true, {"7", "0", "-5"}},  {"L", true, {"7", "0", "-5"}},
      {"D", true, {"7", "0", "-5"}},   {"WS", false, {"0", "7", "-5"}}, {"WS", true, {"7", "0", "-5"}},
  };
  for (const auto& c : cases) {
    // The sorts run one after another on the same table, so ties must go by the order of adding
    // and not by the current order. Before the sort by B the rows stand as 7, 0, -5; a sort that
    // merely kept tied rows as they stood would give 7, 0, -5 again instead of 7, -5, 0.
    data->SortByFields(c.Field, c.CaseInsensitive);
    EXPECT_EQ(Column(data, "I"), c.Order) << c.Field;
  }
}

TEST(SortByFields, OrdersEveryFloatIncludingNaN) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  data->GetFieldDefs().Add("I", ftInteger);
  data->GetFieldDefs().Add("F", ftFloat);
  data->Open();
  const double values[] = {std::nan(""), 1.0, -0.0, -std::numeric_limits<double>::infinity(), 0.0,
                           std::nan(""), -5.0};
  Integer i = 0;
  for (double v : values) {
    data->Append();
    data->FieldByName("I")->SetAsInteger(i++);
    data->FieldByName("F")->SetAsFloat(v);
    data->Post();
  }
  // -0 and 0 are equal (insertion order decides); a NaN sorts above every number.
  data->SortByFields("F");
  EXPECT_EQ(Column(data, "I"), (Strings{"3", "6", "2", "4", "1", "0", "5"}));
  data->SortByFields("F", true, true);
  // The exact reverse of the ascending list: the NaNs lead, the later one first, and 0.0 (index 4)
  // now precedes -0.0 (index 2).
  EXPECT_EQ(Column(data, "I"), (Strings{"5", "0", "1", "4", "2", "6", "3"}));
}

TEST(SortByFields, KeepsTheCurrentRecordAndPostsAPendingEdit) {
  Owner owner;
  std::vector<Town> towns;
  // 37 and 50 have no common factor, so the latitudes are the numbers 0 to 49, once each and
  // shuffled. A record's place after the sort is therefore its latitude plus one.
  for (Integer i = 0; i < 50; ++i) towns.push_back({i, "Россия", nullptr, static_cast<double>((i * 37) % 50)});
  TRxMemoryData* data = MakeTowns(owner.Root, towns);
  data->SetRecNo(10);  // ID 9, LAT 33
  data->Edit();
  data->FieldByName("CITY")->SetAsString("Правка"_a);
  // The sort starts while the edit is still open. It has to post the edit first, and then find the
  // same record again at its new place.
  data->SortByFields("LAT");
  EXPECT_EQ(data->GetState(), dsBrowse);
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 9);
  // ID 9 has latitude 9 * 37 % 50 = 33, and the 33 records with latitudes 0 to 32 stand before it.
  EXPECT_EQ(data->GetRecNo(), 34);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Правка"_a);
  data->Next();
  EXPECT_DOUBLE_EQ(data->FieldByName("LAT")->GetAsFloat(), 34);
}

TEST(SortByFields, LongNamesAlikeInTheirFirstLettersKeepTheirOwnRecords) {
  Owner owner;
  // Names alike in their first sixteen letters and more, between short ones; each record's
  // latitude tells which name it was given.
  const std::vector<std::string> names = {"Новоалександровский-Затон", "Ая", "Новоалександровский-Заводской",
                                          "Новоалександровский", "Новоалександровский-Затон", "Аяш",
                                          "Новоалександровский-Завод"};
  std::vector<Town> towns;
  for (std::size_t i = 0; i < names.size(); ++i)
    towns.push_back({static_cast<Integer>(i), "Россия", names[i].c_str(), static_cast<double>(i)});
  TRxMemoryData* data = MakeTowns(owner.Root, towns);
  data->SortByFields("CITY");
  // A name that is the beginning of another sorts before it: 1 before 5, 3 before 6, and 6 before
  // 2. Records 0 and 4 have the same name and keep the order of adding.
  EXPECT_EQ(Column(data, "ID"), (Strings{"1", "5", "3", "6", "2", "0", "4"}));
  EXPECT_EQ(Column(data, "LAT"), Column(data, "ID"));
  // An edit after the sort stays with its record through the next sorts; a bookmark finds it.
  ASSERT_TRUE(data->Locate("ID", Variant(2), {}));
  // Taken while the record stands fifth, before the edit and two more sorts. It must lead back to
  // the record itself and not to the fifth place.
  const TBookmarkStr bookmark = data->GetBookmarkStr();
  data->Edit();
  data->FieldByName("COUNTRY")->SetAsString("Австрия"_a);
  data->Post();
  data->SortByFields("COUNTRY;LAT", true, true);
  // Record 2 now has the country that sorts lowest, so it comes last in descending order; the
  // others follow their latitudes downwards.
  EXPECT_EQ(Column(data, "ID"), (Strings{"6", "5", "4", "3", "1", "0", "2"}));
  EXPECT_EQ(Column(data, "LAT"), Column(data, "ID"));
  data->SortByFields("ID");
  data->SetBookmarkStr(bookmark);
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), orv::Utf8ToAnsi(names[2]));
  EXPECT_EQ(data->FieldByName("COUNTRY")->GetAsString(), "Австрия"_a);
  EXPECT_EQ(Column(data, "CITY")[3], names[3]);
}

// The order a sort must give, worked out the plain way: the records' (id, country, town)
// compared by the collation, each field in turn, absent values first, then by the order in
// which the records were added.
struct PlainTown {
  Integer Id;
  // Decides ties. It is kept apart from Id, because records inserted later get their own numbering
  // for each.
  Integer Added;
  std::optional<AnsiString> Country, City;
};

// Returns the ids in the expected order. The towns are taken by value, since the caller goes on
// using its own list by index and must not find it rearranged.
Strings PlainOrder(std::vector<PlainTown> towns, bool byCountry, Cardinal flags, bool descending) {
  const auto compare = [&](const std::optional<AnsiString>& a, const std::optional<AnsiString>& b) {
    // With at least one value absent: 1 when only a is present, -1 when only b is, and 0 when both
    // are absent, which leaves the decision to the next field.
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return orv::CollateCompare(*a, *b, flags);
  };
  std::sort(towns.begin(), towns.end(), [&](const PlainTown& a, const PlainTown& b) {
    int r = byCountry ? compare(a.Country, b.Country) : 0;
    if (r == 0) r = compare(a.City, b.City);
    // Added differs between any two records, so no two compare equal and std::sort, which does not
    // keep the order of equal elements, can give only one result.
    if (r == 0) r = a.Added < b.Added ? -1 : (a.Added > b.Added ? 1 : 0);
    // Turning the sign round after the tie-break reverses the ties too, as the table's descending
    // sort does. Both tests are strict, as std::sort requires: a record compared with itself gives
    // 0 and so false.
    return descending ? r > 0 : r < 0;
  });
  Strings ids;
  for (const PlainTown& t : towns) ids.push_back(std::to_string(t.Id));
  return ids;
}

TEST(SortByFields, ThousandsOfTownsComeInTheCollationsOrderThroughEditsInsertsAndDeletes) {
  Owner owner;
  // Few first letters, names alike for many letters, case differences, empty names and
  // duplicates: every kind of tie a table of towns has.
  const char* const stems[] = {"Ново", "Новоалександровск", "Новоалександровский-Зат", "Ая", "аЯ", "Ёлки",
                               "Елки", "Б", "б", ""};
  const char* const tails[] = {"", "о", "ино", "-Заводской", "ск", "ОВКА", "евка-на-Дону"};
  // A fixed seed, so that a failure comes back with the same data on the next run.
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // Gives a number from 0 to n - 1. The lowest bits of such a generator repeat after a few steps
    // (the last one simply alternates), so they are shifted out before the remainder is taken.
    return (seed >> 8) % n;
  };
  std::vector<Town> towns;
  std::vector<std::string> names;
  // The towns keep the c_str() pointers of these strings. Without the space reserved beforehand, a
  // growing vector would move the strings and leave earlier towns with dangling pointers.
  names.reserve(3000);
  for (Integer i = 0; i < 3000; ++i) {
    // Ten stems and seven tails make at most 70 spellings for 3000 towns, so at least one name
    // occurs 43 times or more and the tie-break is put to real use.
    names.push_back(std::string(stems[next(10)]) + tails[next(7)]);
    towns.push_back({i, next(5) == 0 ? nullptr : (next(2) ? "Россия" : "россия"), names.back().c_str(), double(i)});
  }
  TRxMemoryData* data = MakeTowns(owner.Root, towns);
  std::vector<PlainTown> plain;
  // An empty city goes into the model as an absent one, while a country is absent only when its
  // pointer is null. The id serves as the order of adding too, because the towns are added in the
  // order of their ids.
  for (const Town& t : towns)
    plain.push_back({t.Id, t.Id, t.Country ? std::optional(orv::Utf8ToAnsi(t.Country)) : std::nullopt,
                     *t.City ? std::optional(orv::Utf8ToAnsi(t.City)) : std::nullopt});

  // The later rounds sort a table that already carries the edits, the insert and the deletes of
  // the rounds before, starting from the descending order of the last sort.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    data->SortByFields("CITY");
    EXPECT_EQ(Column(data, "ID"), PlainOrder(plain, false, NORM_IGNORECASE, false));
    data->SortByFields("CITY", false);
    EXPECT_EQ(Column(data, "ID"), PlainOrder(plain, false, 0, false));
    // The flags given to PlainOrder must match the arguments here: NORM_IGNORECASE where case is
    // ignored, 0 where it counts.
    data->SortByFields("COUNTRY;CITY", true, true);
    EXPECT_EQ(Column(data, "ID"), PlainOrder(plain, true, NORM_IGNORECASE, true));
    // Each record kept its own values through the sorts.
    EXPECT_EQ(Column(data, "LAT"), Column(data, "ID"));

    // Edits, an insert in the middle and deletes, then sort again.
    for (int k = 0; k < 20; ++k) {
      // An index into plain, not a record's ID. The two part ways once records have been deleted,
      // which is why the table is searched by plain[id].Id.
      const Integer id = Integer(next(Integer(plain.size())));
      ASSERT_TRUE(data->Locate("ID", Variant(plain[id].Id), {}));
      const AnsiString city = orv::Utf8ToAnsi(std::string(stems[next(10)]) + tails[next(7)]);
      data->Edit();
      data->FieldByName("CITY")->SetAsString(city);
      data->Post();
      plain[id].City = city.empty() ? std::nullopt : std::optional(city);
    }
    data->SetRecNo(data->GetRecordCount() / 2);
    const Integer newId = 10000 + round;
    data->Insert();
    data->FieldByName("ID")->SetAsInteger(newId);
    data->FieldByName("CITY")->SetAsString("Новоалександровский-Затон"_a);
    // Latitude equals ID for the inserted record as well, or the comparison of the two columns in
    // the next round would fail.
    data->FieldByName("LAT")->SetAsFloat(newId);
    data->Post();
    // The record is inserted in the middle of the table but counts as added last: 5000 and up lies
    // above the first towns' 0 to 2999. If the inserts of rounds 0 and 1 both survive the deletes,
    // their equal names are ordered by 5000 before 5001.
    plain.push_back({newId, 5000 + round, std::nullopt, "Новоалександровский-Затон"_a});
    for (int k = 0; k < 10; ++k) {
      const std::size_t at = next(Integer(plain.size()));
      ASSERT_TRUE(data->Locate("ID", Variant(plain[at].Id), {}));
      data->Delete();
      // Erasing shifts the later elements down, so the next pass draws a fresh index within the
      // new size.
      plain.erase(plain.begin() + std::ptrdiff_t(at));
    }
  }
}

TEST(SortByFields, RejectsFieldsItCannotOrderBy) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, {{1, "Россия", "Тверь", 1}});
  EXPECT_THROW(data->SortByFields("NOPE"), EDatabaseError);
  data->SortByFields("COUNTRY");
  EXPECT_TRUE(data->GetIsIndexField(data->FieldByName("COUNTRY")));
  // A failed sort drops the sort fields.
  EXPECT_THROW(data->SortByFields("CITY;NOPE"), EDatabaseError);
  EXPECT_FALSE(data->GetIsIndexField(data->FieldByName("COUNTRY")));

  auto* blobs = new TRxMemoryData(owner.Root);
  blobs->GetFieldDefs().Add("NOTE", ftMemo);
  blobs->Open();
  // Caught by hand instead of with EXPECT_THROW, because the message matters: it must name the
  // field. Only its beginning is compared, not the list of types after the colon.
  try {
    blobs->SortByFields("NOTE");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.GetMessage()).find("Type mismatch for field 'NOTE', expecting:"), std::string::npos);
  }
}

TEST(SortByFields, EmptyOrClosedDatasetsStayAsTheyAre) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, {});
  data->SortByFields("COUNTRY");
  EXPECT_TRUE(data->IsEmpty());
  data->Close();
  // Closed: the default fields are gone, so the names are unknown.
  EXPECT_THROW(data->SortByFields("COUNTRY"), EDatabaseError);
  auto* persistent = new TRxMemoryData(owner.Root);
  memtest::AddTownDefs(persistent);
  // This makes a field object without opening the dataset. The name can then be found in the next
  // call, where the closed dataset above throws.
  persistent->GetFieldDefs()[1]->CreateField(owner.Root);
  persistent->SortByFields("COUNTRY");  // closed but the field exists: nothing to sort
  EXPECT_FALSE(persistent->GetActive());
}

// ---------------------------------------------------------------------------------------------
// Loading from another dataset

std::vector<Town> NumberedTowns(Integer count) {
  std::vector<Town> towns;
  // Ids start at 1 and follow the record numbers, so in a fresh table SetRecNo(5) stands on ID 5.
  // Odd and even ids have different countries, which gives a sort by COUNTRY two groups.
  for (Integer i = 1; i <= count; ++i) towns.push_back({i, i % 2 ? "Россия" : "Франция", "Город", 40.0 + i});
  return towns;
}

struct OddFilter {
  void Filter(TDataSet* dataSet, bool& accept) { accept = dataSet->FieldByName("ID")->GetAsInteger() % 2 == 1; }
};

TEST(LoadRecordsFrom, CopiesStructureAndTheRecordsTheSourceShows) {
  Owner owner;
  TRxMemoryData* source = MakeTowns(owner.Root, NumberedTowns(20));
  OddFilter odd;
  source->SetOnFilterRecord(TFilterRecordEvent(&odd, &OddFilter::Filter));
  source->SetFiltered(true);

  auto* copy = new TRxMemoryData(owner.Root);
  // A field the source lacks: it must be gone after the copy, which shows that the structure is
  // replaced and not merged.
  copy->GetFieldDefs().Add("OTHER", ftInteger);
  EXPECT_EQ(copy->LoadRecordsFrom(source), 10);
  EXPECT_TRUE(copy->GetActive());
  EXPECT_EQ(copy->GetFieldCount(), 4);
  EXPECT_EQ(copy->FindField("OTHER"), nullptr);
  EXPECT_EQ(copy->GetRecNo(), 1);
  EXPECT_EQ(Column(copy, "ID"), (Strings{"1", "3", "5", "7", "9", "11", "13", "15", "17", "19"}));
  // Copying a dataset into itself does nothing and reports no records.
  EXPECT_EQ(copy->LoadRecordsFrom(copy), 0);
}

TEST(LoadRecordsFrom, CopiesACountFromTheCurrentRecordOrAppends) {
  Owner owner;
  TRxMemoryData* source = MakeTowns(owner.Root, NumberedTowns(20));
  source->SetRecNo(5);
  auto* copy = new TRxMemoryData(owner.Root);
  EXPECT_EQ(copy->LoadRecordsFrom(source, 10), 10);
  EXPECT_EQ(Column(copy, "ID"), (Strings{"5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}));
  // The source is left on the last record copied, not put back on record 5. A caller that wants to
  // copy the same stretch again has to move it back.
  EXPECT_EQ(source->FieldByName("ID")->GetAsInteger(), 14);

  // Appending keeps the structure and the records; a count beyond the end stops at the end.
  source->SetRecNo(18);
  // Records 18, 19 and 20 are all that remain, so 3 are copied and the total becomes 10 + 3.
  EXPECT_EQ(copy->LoadRecordsFrom(source, 10, lmAppend), 3);
  EXPECT_EQ(copy->GetRecordCount(), 13);
  copy->Last();
  EXPECT_EQ(copy->FieldByName("ID")->GetAsInteger(), 20);

  // A closed source is opened for the copy and closed again.
  auto* closed = new TRxMemoryData(owner.Root);
  memtest::AddTownDefs(closed);
  // Without lmAppend the copy takes over the source's structure and loses its 13 records, even
  // though the source has none to give.
  EXPECT_EQ(copy->LoadRecordsFrom(closed), 0);
  EXPECT_FALSE(closed->GetActive());
  EXPECT_TRUE(copy->GetActive());
  EXPECT_TRUE(copy->IsEmpty());
}

TEST(LoadRecordsFrom, SwitchesItsOwnFilterOffAndDropsTheSortFields) {
  Owner owner;
  TRxMemoryData* source = MakeTowns(owner.Root, NumberedTowns(6));
  auto* copy = new TRxMemoryData(owner.Root);
  copy->LoadRecordsFrom(source);
  copy->SortByFields("COUNTRY");
  OddFilter odd;
  copy->SetOnFilterRecord(TFilterRecordEvent(&odd, &OddFilter::Filter));
  copy->SetFiltered(true);
  EXPECT_EQ(copy->LoadRecordsFrom(source, 0, lmAppend), 6);
  EXPECT_FALSE(copy->GetFiltered());
  EXPECT_FALSE(copy->GetIsIndexField(copy->FieldByName("COUNTRY")));
  // The first six are still in COUNTRY order (1 3 5, then 2 4 6), and the new ones follow as the
  // source gave them. The whole is no longer sorted, hence the dropped sort field; with the filter
  // still on, the even ids would not show.
  EXPECT_EQ(Column(copy, "ID"), (Strings{"1", "3", "5", "2", "4", "6", "1", "2", "3", "4", "5", "6"}));
}

// Counts the posts and the field changes a copy makes, where someone listens.
struct CopyListener {
  int Posts = 0;
  int Changes = 0;
  void AfterPost(TDataSet*) { ++Posts; }
  void Changed(TField*) { ++Changes; }
};

// Every value and identity of a dataset, row by row.
Strings Rows(TRxMemoryData* data) {
  Strings rows;
  // Walks the dataset itself, so its current record is lost: afterwards it stands past the last
  // one.
  for (data->First(); !data->GetEOF(); data->Next()) {
    // The bookmark's number goes in front, so two copies with equal values but different record
    // identities do not compare equal.
    std::string row = std::to_string(memtest::BookmarkId(data->GetBookmarkStr()));
    for (TField* field : data->GetFields())
      row += "|" + (field->GetIsNull() ? std::string("<null>") : orv::AnsiToUtf8(field->GetAsString()));
    rows.push_back(row);
  }
  return rows;
}

TEST(LoadRecordsFrom, ACopyNobodyListensToHoldsWhatAppendAndPostWouldHaveMade) {
  Owner owner;
  std::vector<Town> towns = NumberedTowns(40);
  towns[3].Country = nullptr;
  towns[7].City = "";
  towns.push_back({41, "Россия", "Очень длинное название города из сорока б", -0.0});
  TRxMemoryData* source = MakeTowns(owner.Root, towns);
  // A copy without a count starts at the first record wherever the source stands: all 41 are
  // expected below, not 40.
  source->SetRecNo(2);

  // One copy is listened to, so it appends and posts each record; the other is not.
  auto* listened = new TRxMemoryData(owner.Root);
  CopyListener listener;
  listened->SetAfterPost(TDataSetNotifyEvent(&listener, &CopyListener::AfterPost));
  auto* quiet = new TRxMemoryData(owner.Root);
  ASSERT_EQ(listened->LoadRecordsFrom(source), 41);
  EXPECT_EQ(listener.Posts, 41);
  ASSERT_EQ(quiet->LoadRecordsFrom(source), 41);
  EXPECT_EQ(quiet->GetRecNo(), 1);
  EXPECT_EQ(memtest::BookmarkId(quiet->GetBookmarkStr()), Integer(0x80000001));
  EXPECT_EQ(Rows(quiet), Rows(listened));

  // A limited copy from the current record, appended to what is there; a field's change handler
  // hears every value stored.
  listened->FieldByName("CITY")->SetOnChange(TFieldNotifyEvent(&listener, &CopyListener::Changed));
  source->SetRecNo(10);
  EXPECT_EQ(quiet->LoadRecordsFrom(source, 5, lmAppend), 5);
  // The copy into quiet left the source on ID 14; without this step the two copies would receive
  // different records.
  source->SetRecNo(10);
  EXPECT_EQ(listened->LoadRecordsFrom(source, 5, lmAppend), 5);
  // Only CITY has the handler, and IDs 10 to 14 all have a city: five records, five changes.
  EXPECT_EQ(listener.Changes, 5);
  EXPECT_EQ(Rows(quiet), Rows(listened));
  EXPECT_EQ(Column(quiet, "ID").back(), "14");
}

TEST(LoadRecordsFrom, AutoIncrementFieldsNumberTheCopiedRecords) {
  Owner owner;
  TRxMemoryData* source = MakeTowns(owner.Root, NumberedTowns(3));
  for (bool listen : {false, true}) {
    SCOPED_TRACE(listen ? "listened to" : "not listened to");
    auto* copy = new TRxMemoryData(owner.Root);
    copy->GetFieldDefs().Add("NO", ftAutoInc);
    memtest::AddTownDefs(copy);
    CopyListener listener;
    if (listen) copy->SetAfterPost(TDataSetNotifyEvent(&listener, &CopyListener::AfterPost));
    copy->Open();
    // lmAppend keeps the copy's own structure. The default mode would replace it with the
    // source's, which has no NO field to number.
    EXPECT_EQ(copy->LoadRecordsFrom(source, 0, lmAppend), 3);
    EXPECT_EQ(Column(copy, "NO"), (Strings{"1", "2", "3"}));
    EXPECT_EQ(Column(copy, "CITY"), (Strings{"Город", "Город", "Город"}));
  }
}

TEST(LoadRecordsFrom, ARequiredFieldLeftWithoutAValueStopsTheCopyListenedToOrNot) {
  Owner owner;
  std::vector<Town> towns = NumberedTowns(6);
  towns[3].Country = nullptr;
  TRxMemoryData* source = MakeTowns(owner.Root, towns);
  for (bool listen : {false, true}) {
    SCOPED_TRACE(listen ? "listened to" : "not listened to");
    // COUNTRY must have a value; NOTE, which the source lacks, must have one too.
    for (const char* required : {"COUNTRY", "NOTE"}) {
      SCOPED_TRACE(required);
      auto* copy = new TRxMemoryData(owner.Root);
      TFieldDefs& defs = copy->GetFieldDefs();
      defs.Add("ID", ftInteger);
      // The last argument marks the field as required; in each pass exactly one of the two fields
      // is.
      defs.Add("COUNTRY", ftString, 25, std::string(required) == "COUNTRY");
      defs.Add("NOTE", ftString, 10, std::string(required) == "NOTE");
      CopyListener listener;
      if (listen) copy->SetAfterPost(TDataSetNotifyEvent(&listener, &CopyListener::AfterPost));
      copy->Open();
      try {
        copy->LoadRecordsFrom(source, 0, lmAppend);
        // ADD_FAILURE does not leave the test, so the remaining combinations still run.
        ADD_FAILURE() << "the copy stored a record without its required value";
      } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.GetMessage()), "Field '" + std::string(required) + "' must have a value");
      }
      // Gives up any append the failure left unfinished, so that the count below covers stored
      // records only.
      copy->Cancel();
      // The records before the one without a value are kept, as their posts made them.
      EXPECT_EQ(copy->GetRecordCount(), std::string(required) == "COUNTRY" ? 3 : 0);
    }
  }
}

}  // namespace
