#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dbf/DsDatabase.h"
#include "dbf/DsDbfTable.h"
#include "dbf/tests/DbfTestSupport.h"
#include "memdata/PickLists.h"
#include "memdata/tests/MemDataTestSupport.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/SysUtils.h"

using memtest::Owner;
using memtest::Town;
using Strings = std::vector<std::string>;

namespace {

Strings Utf8(const TStrings& list) {
  Strings out;
  for (Integer i = 0; i < list.GetCount(); ++i) out.push_back(orv::AnsiToUtf8(list.Get(i)));
  return out;
}

TEST(FillCountryCityLists, FollowsTheSortedRunsOfTheTable) {
  Owner owner;
  TRxMemoryData* table = memtest::MakeTowns(owner.Root, {
                                                   {1, "Россия", "Тверь", 0},
                                                   {2, "Австрия", "Вена", 0},
                                                   {3, "РОССИЯ", "Москва", 0},
                                                   {4, "", "Безымянный", 0},
                                                   {5, "Австрия", "вена", 0},
                                                   {6, "Беларусь", "Вена", 0},
                                               });
  auto* memory = new TRxMemoryData(owner.Root);
  TStringList countries, cities;
  countries.Add("*");
  cities.Add("*");
  orv::FillCountryCityLists(table, memory, countries, cities);
  // Case-only differences are both added, in the order the records were added; the empty
  // country never is.
  EXPECT_EQ(Utf8(countries), (Strings{"*", "Австрия", "Беларусь", "Россия", "РОССИЯ"}));
  // Every town, duplicates kept, ties in table order.
  EXPECT_EQ(Utf8(cities), (Strings{"*", "Безымянный", "Вена", "вена", "Вена", "Москва", "Тверь"}));
  EXPECT_FALSE(memory->GetActive());
}

// ---------------------------------------------------------------------------------------------
// The bundled town table. The layout is read here directly (the 32-byte header, 32-byte field
// descriptors up to 0x0D, then fixed-length records whose first byte is '*' when deleted), so
// that the expected lists come from outside the dataset code.

struct TableTown {
  AnsiString Country;
  AnsiString City;
};

std::vector<TableTown> ReadBundledTowns() {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/DB/ORVANE.DBF", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TableTown> towns;
  if (file.size() < 32) return towns;
  auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<Byte>(file[at]) | static_cast<Byte>(file[at + 1]) << 8); };
  std::size_t count = 0;
  std::memcpy(&count, file.data() + 4, 4);
  const std::size_t headerLength = u16(8), recordLength = u16(10);
  std::size_t countryAt = 0, countryLength = 0, cityAt = 0, cityLength = 0, offset = 1;
  for (std::size_t p = 32; p < headerLength && file[p] != '\x0D'; p += 32) {
    const std::string name(file.data() + p, strnlen(file.data() + p, 11));
    const std::size_t length = static_cast<Byte>(file[p + 16]);
    if (name == "COUNTRY") countryAt = offset, countryLength = length;
    if (name == "CITY") cityAt = offset, cityLength = length;
    offset += length;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = headerLength + i * recordLength;
    if (at + recordLength > file.size()) break;
    if (file[at] == '*') continue;
    towns.push_back({TrimRight(orv::Cp866ToAnsi(file.substr(at + countryAt, countryLength))),
                     TrimRight(orv::Cp866ToAnsi(file.substr(at + cityAt, cityLength)))});
  }
  return towns;
}

// The program's second table component over the bundled town table, read-only.
struct TownTableComponents {
  TownTableComponents() {
    Database = new TDsDatabase(Holder.Root);
    Database->SetDatabaseName(AnsiString(ORV_SOURCE_DIR) + "/DB");
    tblCountry_City = new TDsDbfTable(Holder.Root);
    tblCountry_City->SetCodePage(dBASE_RUS_cp866);
    tblCountry_City->SetDatabase(Database);
    tblCountry_City->SetReadOnly(true);
    tblCountry_City->SetTableName("ORVANE.DBF");
    Database->SetConnected(true);
  }
  Owner Holder;
  TDsDatabase* Database;
  TDsDbfTable* tblCountry_City;
};

TEST(FillCountryCityLists, BundledTownTable) {
  const std::vector<TableTown> towns = ReadBundledTowns();
  ASSERT_GT(towns.size(), 10000u);

  TownTableComponents dm;
  auto* memory = new TRxMemoryData(dm.Holder.Root);
  TStringList countries, cities;
  countries.Add("*");
  cities.Add("*");
  orv::FillCountryCityLists(dm.tblCountry_City, memory, countries, cities);
  EXPECT_FALSE(dm.tblCountry_City->GetActive());
  EXPECT_FALSE(memory->GetActive());

  // The same lists made with a plain stable sort that compares by the collation each time.
  std::vector<TableTown> byCountry = towns;
  std::stable_sort(byCountry.begin(), byCountry.end(), [](const TableTown& a, const TableTown& b) {
    return AnsiCompareText(a.Country, b.Country) < 0;
  });
  Strings expectedCountries{"*"};
  AnsiString previous;
  for (const TableTown& town : byCountry) {
    if (town.Country != previous) expectedCountries.push_back(orv::AnsiToUtf8(town.Country));
    previous = town.Country;
  }
  std::vector<TableTown> byCity = towns;
  std::stable_sort(byCity.begin(), byCity.end(),
                   [](const TableTown& a, const TableTown& b) { return AnsiCompareText(a.City, b.City) < 0; });
  Strings expectedCities{"*"};
  for (const TableTown& town : byCity) expectedCities.push_back(orv::AnsiToUtf8(town.City));

  EXPECT_EQ(Utf8(countries), expectedCountries);
  EXPECT_EQ(Utf8(cities), expectedCities);
  EXPECT_EQ(cities.GetCount(), static_cast<Integer>(towns.size()) + 1);
  const Strings list = Utf8(countries);
  EXPECT_NE(std::find(list.begin(), list.end(), "Россия"), list.end());
}

}  // namespace

namespace {

TEST(LoadRecordsFrom, ATableCopiesOnlyTheRecordsItsFilterAccepts) {
  TownTableComponents dm;
  TDsDbfTable* table = dm.tblCountry_City;
  table->SetFilter("(country = 'Россия*')"_a);
  table->SetFiltered(true);
  table->Open();
  Integer shown = 0;
  for (table->First(); !table->GetEOF(); table->Next()) ++shown;
  ASSERT_GT(shown, 100);
  ASSERT_LT(shown, table->GetRecordCount());

  auto* memory = new TRxMemoryData(dm.Holder.Root);
  EXPECT_EQ(memory->LoadRecordsFrom(table), shown);
  EXPECT_EQ(memory->GetRecordCount(), shown);
  EXPECT_EQ(memory->GetFieldCount(), table->GetFieldCount());
  EXPECT_TRUE(table->GetActive());  // it was open, so it stays open
  for (memory->First(); !memory->GetEOF(); memory->Next())
    ASSERT_EQ(memory->FieldByName("COUNTRY")->GetAsString(), "Россия"_a);
  // The values arrive unchanged: the first Russian town of the table, field by field.
  table->First();
  memory->First();
  for (TField* field : table->GetFields())
    EXPECT_EQ(memory->FieldByName(field->GetFieldName())->GetAsString(), field->GetAsString()) << field->GetFieldName();
}

}  // namespace

namespace {

class TPickListScrollCounter : public TObject {
  ORV_CLASS(TPickListScrollCounter, TObject)
 public:
  TPickListScrollCounter() = default;
  void Scrolled(TDataSet*) { ++Count; }
  Integer Count = 0;
};

// A table of a folder as the pick lists read it, with a memory dataset to copy it into and the
// two lists holding their first item "*"; watched, a scroll handler listens, so the table can
// only be walked record by record.
struct TPickListSource {
  TPickListSource(const AnsiString& folder, const AnsiString& table, bool watched) {
    auto* database = new TDsDatabase(Holder.Root);
    database->SetDatabaseName(folder);
    Source = new TDsDbfTable(Holder.Root);
    Source->SetCodePage(dBASE_RUS_cp866);
    Source->SetDatabase(database);
    Source->SetReadOnly(true);
    Source->SetTableName(table);
    database->SetConnected(true);
    if (watched) Source->SetAfterScroll(TDataSetNotifyEvent(&Counter, &TPickListScrollCounter::Scrolled));
    Memory = new TRxMemoryData(Holder.Root);
    Countries.Add("*");
    Cities.Add("*");
  }
  void Fill() { orv::FillCountryCityLists(Source, Memory, Countries, Cities); }

  Owner Holder;
  TPickListScrollCounter Counter;
  TDsDbfTable* Source = nullptr;
  TRxMemoryData* Memory = nullptr;
  TStringList Countries, Cities;
};

// A table that hands out its records in bulk fills the lists from its two columns; one whose
// records must be walked (a scroll handler listens) fills them through the memory copy. Both give
// the same lists, over the bundled table and over a small one of names that sort alike: case-only
// differences, empty and blank texts, Е beside Ё, a hyphen, a control character, deleted towns.
TEST(FillCountryCityLists, ATableReadInBulkGivesTheListsOfOneWalkedRecordByRecord) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Россия", "Тверь"}, {"РОССИЯ", "москва"}, {"", "Безымянный"}, {"россия", "Москва"},
      {"Австрия", "Вена"}, {"", ""},             {"Австрия", "вена"},  {"Беларусь", "Ёлки"},
      {"Россия", "Елки"},  {"Франция", "Ла-Рошель"}, {"Франция", "Ларошель"}, {"Россия", "\x01"},
      {"Ёмен", "Вена"},    {"Йемен", "ВЕНА"},    {"Россия", "Тверь"},   {"  ", "  "},
  };
  std::vector<std::string> records;
  std::vector<bool> deleted;
  // Four rounds of the names: enough records for the sort to split them by their keys' bytes.
  for (int round = 0; round < 4; ++round) {
    for (const auto& [country, city] : names) {
      std::string record = orv::AnsiToCp866(orv::Utf8ToAnsi(country));
      record.resize(12, ' ');
      record += orv::AnsiToCp866(orv::Utf8ToAnsi(city));
      records.push_back(record);
      deleted.push_back(city == "Елки");
    }
  }
  dbftest::TTempDir folder;
  folder.Write("TOWNS.DBF", dbftest::BuildDbf(0x03, 0x26, {{"COUNTRY", 'C', 12}, {"CITY", 'C', 14}}, records, deleted));

  for (const std::string& table : {std::string("ORVANE.DBF"), std::string("TOWNS.DBF")}) {
    SCOPED_TRACE(table);
    Strings lists[2][2];
    for (const bool watched : {false, true}) {
      TPickListSource t(table == "TOWNS.DBF" ? AnsiString(folder.Dir) : AnsiString(ORV_SOURCE_DIR) + "/DB",
                        AnsiString(table), watched);
      t.Fill();
      EXPECT_EQ(watched, t.Counter.Count > 0);
      EXPECT_FALSE(t.Source->GetActive());
      EXPECT_FALSE(t.Memory->GetActive());
      lists[watched][0] = Utf8(t.Countries);
      lists[watched][1] = Utf8(t.Cities);
    }
    EXPECT_EQ(lists[0][0], lists[1][0]);
    EXPECT_EQ(lists[0][1], lists[1][1]);
    EXPECT_GT(lists[0][1].size(), table == "TOWNS.DBF" ? 56u : 10000u);
  }
}

// The lists as the memory copy gives them, worked out here without it: the towns numbered in
// table order, an empty text absent, the copy sorted by the dataset's quicksort (pivot in the
// middle) with its record comparison (absent first, the collation without regard to case, then
// the earlier record), the countries walked with an exact comparison against the one before.
struct TCopiedTown {
  Integer Order;
  AnsiString Text[2];  // COUNTRY, CITY
};

int CompareCopied(const TCopiedTown& a, const TCopiedTown& b, int f) {
  const bool pa = !a.Text[f].empty(), pb = !b.Text[f].empty();
  if (pa != pb) return pa ? 1 : -1;
  if (pa)
    if (const int r = CompareString(0, NORM_IGNORECASE, std::string_view(a.Text[f]), std::string_view(b.Text[f])) - 2) return r;
  return a.Order < b.Order ? -1 : (a.Order > b.Order ? 1 : 0);
}

void QuickSortCopied(std::vector<TCopiedTown>& list, Integer l, Integer r, int f) {
  Integer i;
  do {
    i = l;
    Integer j = r;
    const TCopiedTown pivot = list[std::size_t((l + r) / 2)];
    do {
      while (CompareCopied(list[std::size_t(i)], pivot, f) < 0) ++i;
      while (CompareCopied(list[std::size_t(j)], pivot, f) > 0) --j;
      if (i <= j) std::swap(list[std::size_t(i++)], list[std::size_t(j--)]);
    } while (i <= j);
    if (l < j) QuickSortCopied(list, l, j, f);
    l = i;
  } while (i < r);
}

// Over a table of names that sort alike in every way the collation knows (hundreds of countries
// that differ in case only, Е and Ё, hyphens, apostrophes, blanks, characters that do not count,
// every byte of the code page, a zero byte inside a field, deleted towns), read in bulk and
// walked.
TEST(FillCountryCityLists, GiveTheListsOfTheSortedMemoryCopyWalked) {
  std::mt19937 random(5);
  const AnsiString bases[] = {"Республика Конго"_a, "Ёлкино"_a, "Елкино"_a, "Кот-д'Ивуар"_a, "Котд Ивуар"_a, " ab"_a, "ab"_a};
  std::vector<std::string> names;
  for (int k = 0; k < 300; ++k) {
    AnsiString name = bases[std::size_t(k) % std::size(bases)];
    for (char& c : name) c = random() % 2 ? orv::AnsiUpperChar(c) : orv::AnsiLowerChar(c);
    names.push_back(orv::AnsiToCp866(name));
  }
  for (int b = 1; b < 256; ++b) names.push_back(std::string(1, char(b)) + char(256 - b));
  names.push_back(std::string("AB\0CD", 5));
  names.push_back("\x01\x02");
  names.push_back("");
  std::vector<std::string> records;
  std::vector<bool> deleted;
  for (int i = 0; i < 6000; ++i) {
    std::string record = names[random() % names.size()];
    record.resize(20, ' ');
    record += names[random() % names.size()];
    records.push_back(record);
    deleted.push_back(i % 17 == 0);
  }
  dbftest::TTempDir folder;
  folder.Write("TOWNS.DBF", dbftest::BuildDbf(0x03, 0x26, {{"COUNTRY", 'C', 20}, {"CITY", 'C', 30}}, records, deleted));

  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "walked" : "read in bulk");
    TPickListSource t(AnsiString(folder.Dir), "TOWNS.DBF", watched);
    std::vector<TCopiedTown> copy;
    t.Source->Open();
    for (t.Source->First(); !t.Source->GetEOF(); t.Source->Next())
      copy.push_back({Integer(copy.size()), {t.Source->FieldByName("COUNTRY")->GetAsString(), t.Source->FieldByName("CITY")->GetAsString()}});
    t.Source->Close();
    ASSERT_GT(copy.size(), 5000u);
    Strings countries{"*"}, cities{"*"};
    QuickSortCopied(copy, 0, Integer(copy.size()) - 1, 0);
    AnsiString previous;
    for (const TCopiedTown& town : copy)
      if (town.Text[0] != previous) countries.push_back(orv::AnsiToUtf8(previous = town.Text[0]));
    QuickSortCopied(copy, 0, Integer(copy.size()) - 1, 1);
    for (const TCopiedTown& town : copy) cities.push_back(orv::AnsiToUtf8(town.Text[1]));

    t.Fill();
    EXPECT_EQ(Utf8(t.Countries), countries);
    EXPECT_EQ(Utf8(t.Cities), cities);
  }
}

// A table that is already open and stands on a later town still gives the lists of all its
// towns, read in bulk or walked: the copy starts from its first record.
TEST(FillCountryCityLists, AnOpenTableStandingOnALaterTownGivesTheListsOfAllItsTowns) {
  const AnsiString folder = AnsiString(ORV_SOURCE_DIR) + "/DB";
  Strings whole[2];
  {
    TPickListSource t(folder, "ORVANE.DBF", false);
    t.Fill();
    whole[0] = Utf8(t.Countries);
    whole[1] = Utf8(t.Cities);
  }
  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "walked" : "read in bulk");
    TPickListSource t(folder, "ORVANE.DBF", watched);
    t.Source->Open();
    for (int i = 0; i < 100; ++i) t.Source->Next();
    ASSERT_FALSE(t.Source->GetEOF());
    t.Fill();
    EXPECT_EQ(Utf8(t.Countries), whole[0]);
    EXPECT_EQ(Utf8(t.Cities), whole[1]);
  }
}

// A table without a town column fails as the copy fails: the countries are listed, the table
// is closed again and the error reaches the caller, whether or not the table reads in bulk.
TEST(FillCountryCityLists, ATableWithoutATownColumnFailsAfterListingTheCountries) {
  dbftest::TTempDir folder;
  folder.Write("TOWNS.DBF", dbftest::BuildDbf(0x03, 0x26, {{"COUNTRY", 'C', 12}}, {"Austria", "Belarus"}));
  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "walked" : "read in bulk");
    TPickListSource t(AnsiString(folder.Dir), "TOWNS.DBF", watched);
    EXPECT_THROW(t.Fill(), EDatabaseError);
    EXPECT_EQ(watched, t.Counter.Count > 0);
    EXPECT_FALSE(t.Source->GetActive());
    EXPECT_EQ(Utf8(t.Countries), (Strings{"*", "Austria", "Belarus"}));
    EXPECT_EQ(Utf8(t.Cities), (Strings{"*"}));
  }
}

// A table nobody watches hands its records over in bulk; one with a scroll handler is walked
// record by record, the handler hearing each. Both copies hold what a walk with Next shows, field
// by field, and leave the table past its last record.
TEST(LoadRecordsFrom, EveryTownOfTheTableArrivesAsAWalkWithNextShowsIt) {
  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "a scroll handler on the table" : "nobody watching the table");
    TownTableComponents dm;
    TDsDbfTable* table = dm.tblCountry_City;
    TPickListScrollCounter counter;
    if (watched) table->SetAfterScroll(TDataSetNotifyEvent(&counter, &TPickListScrollCounter::Scrolled));
    table->Open();
    auto* memory = new TRxMemoryData(dm.Holder.Root);
    const Integer copied = memory->LoadRecordsFrom(table);
    EXPECT_TRUE(table->GetEOF());
    EXPECT_EQ(watched, counter.Count > 0);
    ASSERT_GT(copied, 10000);
    ASSERT_EQ(memory->GetRecordCount(), copied);

    Integer walked = 0;
    memory->First();
    for (table->First(); !table->GetEOF(); table->Next(), memory->Next(), ++walked) {
      ASSERT_FALSE(memory->GetEOF());
      for (TField* field : table->GetFields()) {
        TField* copy = memory->FieldByName(field->GetFieldName());
        ASSERT_EQ(copy->GetIsNull(), field->GetIsNull()) << field->GetFieldName() << " of record " << walked;
        ASSERT_EQ(copy->GetAsString(), field->GetAsString()) << field->GetFieldName() << " of record " << walked;
        if (field->GetDataType() == ftFloat && !field->GetIsNull()) {
          ASSERT_EQ(copy->GetAsFloat(), field->GetAsFloat()) << field->GetFieldName() << " of record " << walked;
        }
      }
    }
    EXPECT_EQ(walked, copied);
  }
}

}  // namespace
