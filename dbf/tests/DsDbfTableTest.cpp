// The table dataset and the database component: the program's data module over a town table
// beside the test executable and its searches; opening failures; the filter properties;
// bookmarks, record numbers, locate, lookup and find; editing checked in the file's bytes;
// the connection's rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dbf/DsDatabase.h"
#include "dbf/DsDbfApi.h"
#include "dbf/DsDbfTable.h"
#include "dbf/tests/TownFixture.h"
#include "platform/dataset/FieldDirectRead.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/SysUtils.h"

namespace {

using namespace std::string_literals;
using Ids = std::vector<Integer>;

void WriteBytes(const std::string& path, const std::vector<Byte>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The folder "DB" beside the test executable with the fixture town table in it, as the program
// finds its table. Several test processes may prepare it at once: each writes its own file and
// renames it into place, so a reader always sees a whole table.
AnsiString PrepareDataFolderBesideExecutable() {
  const AnsiString exeDir = ExtractFilePath(orv::ExecutableFileName());
  const std::string dir = exeDir + "DB";
  std::filesystem::create_directories(dir);
  const std::string part = dir + "/ORVANE.DBF." + std::to_string(getpid());
  WriteBytes(part, dbftest::TownTableBytes());
  std::filesystem::rename(part, dir + "/ORVANE.DBF");
  return exeDir + "DB\\";
}

// The data module's components, as its form description creates them.
struct TDataModule {
  TDataModule() : Owner(new TComponent(nullptr)) {
    DsDatabase = new TDsDatabase(Owner.get());
    DsDatabase->SetName("DsDatabase");
    for (TDsDbfTable** table : {&tblOrvane, &tblCountry_City}) {
      *table = new TDsDbfTable(Owner.get());
      (*table)->SetCodePage(dBASE_RUS_cp866);
      (*table)->SetDatabase(DsDatabase);
      (*table)->SetExclusive(false);
      (*table)->SetReadOnly(false);
      (*table)->SetTableName("ORVANE.DBF");
    }
    tblOrvane->SetName("tblOrvane");
    tblCountry_City->SetName("tblCountry_City");
    // The stored definitions describe the expected file; the open reads the file's own.
    AddStoredDefs(tblOrvane, ftInteger);
    AddStoredDefs(tblCountry_City, ftFloat);
  }
  static void AddStoredDefs(TDsDbfTable* t, TFieldType idType) {
    TFieldDefs& defs = t->GetFieldDefs();
    defs.Add("ID", idType);
    defs.Add("COUNTRY", ftString, 25);
    defs.Add("CITY", ftString, 40);
    for (const char* name : {"G_DOLG", "G_SHIR", "E_DOLG", "E_SHIR"}) defs.Add(name, ftString, 10);
    for (const char* name : {"LON", "LAT", "ECLLON", "ECLLAT"}) defs.Add(name, ftFloat);
  }
  // DataModuleCreate: connect and open the town table; any Exception is the connection error.
  bool Create(const AnsiString& folder, AnsiString* error = nullptr) {
    try {
      DsDatabase->SetDatabaseName(folder);
      DsDatabase->SetConnected(true);
      tblOrvane->SetFilter("");
      tblOrvane->SetFiltered(false);
      tblOrvane->SetActive(true);
      return true;
    } catch (const Exception& e) {
      if (error) *error = e.GetMessage();
      return false;
    }
  }

  std::unique_ptr<TComponent, orv::FreeDeleter> Owner;
  TDsDatabase* DsDatabase = nullptr;
  TDsDbfTable* tblOrvane = nullptr;
  TDsDbfTable* tblCountry_City = nullptr;
};

Ids IdsForward(TDataSet* t) {
  Ids ids;
  for (t->First(); !t->GetEOF(); t->Next()) ids.push_back(t->FieldByName("ID")->GetAsInteger());
  return ids;
}

Ids IdsBackward(TDataSet* t) {
  Ids ids;
  for (t->Last(); !t->GetBOF(); t->Prior()) ids.insert(ids.begin(), t->FieldByName("ID")->GetAsInteger());
  return ids;
}

// The searches' common frame: batch, filter off and empty, the pieces appended one by one,
// filter on when there is a text.
Ids Search(TDsDbfTable* t, const std::vector<AnsiString>& pieces) {
  t->BeginBatch();
  t->SetFiltered(false);
  t->SetFilter("");
  for (const AnsiString& piece : pieces) t->SetFilter(t->GetFilter() + piece);
  if (!t->GetFilter().empty()) t->SetFiltered(true);
  t->EndBatch();
  return IdsForward(t);
}

TEST(DsDbfTableDataModule, OpensTheTownTableBesideTheExecutableAndSearchesIt) {
  TDataModule dm;
  const AnsiString folder = PrepareDataFolderBesideExecutable();
  const std::string file = std::string(folder.substr(0, folder.size() - 1)) + "/ORVANE.DBF";
  const std::vector<Byte> before = dbftest::ReadFileBytes(file);
  AnsiString error;
  ASSERT_TRUE(dm.Create(folder, &error)) << error;
  TDsDbfTable* t = dm.tblOrvane;

  // Fields from the file's descriptors; texts in Windows-1251.
  ASSERT_EQ(t->GetFieldCount(), 11);
  EXPECT_EQ(t->FieldByName("ID")->GetDataType(), ftInteger);
  EXPECT_EQ(t->FieldByName("CITY")->GetDataType(), ftString);
  EXPECT_EQ(t->FieldByName("CITY")->GetSize(), 40);
  EXPECT_EQ(t->FieldByName("LAT")->GetDataType(), ftFloat);
  EXPECT_EQ(t->FieldByName("COUNTRY")->GetAsString(), "Россия"_a);
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Москва"_a);
  EXPECT_EQ(t->FieldByName("G_DOLG")->GetAsString(), "37в37"_a);
  EXPECT_EQ(t->FieldByName("E_DOLG")->GetAsString(), "55°19'"_a);
  EXPECT_DOUBLE_EQ(t->FieldByName("LAT")->GetAsFloat(), 55.7558);
  EXPECT_EQ(t->GetRecordCount(), 15);
  const Ids all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
  EXPECT_EQ(IdsForward(t), all);
  EXPECT_EQ(IdsBackward(t), all);

  const struct {
    const char* what;
    std::vector<AnsiString> pieces;
    Ids expected;
  } searches[] = {
      {"east 30, north 50, tolerances 5",
       {"(lon >= 25) and (lon <= 35) and", "(lat >= 45", ") and (lat <= 55)"}, {3, 4}},
      {"east 35, north 55: a blank latitude is rejected",
       {"(lon >= 30) and (lon <= 40) and", "(lat >= 50", ") and (lat <= 60)"}, {1, 3, 13}},
      {"east 2, north 3: longitude around 0",
       {"(((lon >= 357) and (lon <= 360))", " or ((lon <= 7) and (lon >= 0))) and",
        "(lat + 2 >= 0", ") and (lat <= 8)"},
       {6, 7}},
      {"west 30, south 40", {"(lon >= 325) and (lon <= 335) and", "(lat + 45 >= 0", ") and (lat + 35 <= 0)"}, {}},
      {"east 0, tolerance 1", {"(((lon >= 359) and (lon <= 360))", " or ((lon <= 1) and (lon >= 0))) and",
                              "(lat >= 50", ") and (lat <= 52)"}, {5}},
      {"tolerance 180 and 90: everything with a latitude",
       {"(((lon >= 190) and (lon <= 360))", " or ((lon <= 190) and (lon >= 0))) and", "(lat + 90 >= 0",
        ") and (lat <= 90)"},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15}},
      {"north 2 with tolerance 5", {"(lon >= 275) and (lon <= 285) and", "(lat + 3 >= 0", ") and (lat <= 7)"}, {8}},
      {"south 2 with tolerance 5", {"(lon >= 277) and (lon <= 287) and", "(lat + 7 >= 0", ") and (lat - 3 <= 0)"}, {8}},
      {"west 46, south 23, tolerance 1",
       {"(lon >= 313) and (lon <= 315) and", "(lat + 24 >= 0", ") and (lat + 22 <= 0)"}, {14}},
      {"ecliptic 55, 38, tolerance 1",
       {"(EclLon >= 54) and (EclLon <= 56) and", "(EclLat - 37 >= 0", ") and (EclLat - 39 <= 0)"}, {1, 13}},
      {"ecliptic 310, -10: negative latitude",
       {"(EclLon >= 305) and (EclLon <= 315) and", "(EclLat + 15 >= 0", ") and (EclLat + 5 <= 0)"}, {14}},
      {"ecliptic 3, 3: longitude around 0",
       {"(((EclLon >= 358) and (EclLon <= 360))", " or ((EclLon <= 8) and (EclLon >= 0))) and",
        "(EclLat + 2 >= 0", ") and (EclLat - 8 <= 0)"},
       {6}},
      {"country", {"(country = 'Россия*')"_a}, {1, 2, 12, 13, 15}},
      {"country and town", {"(country = 'Россия*')"_a, " and ", "(city = 'Москва*')"_a}, {1}},
      {"town alone", {"(city = 'Сан-Паулу*')"_a}, {14}},
      {"names compare with case", {"(city = 'москва*')"_a}, {}},
      {"both lists on *: no filter", {}, all},
  };
  for (const auto& s : searches) {
    EXPECT_EQ(Search(t, s.pieces), s.expected) << s.what;
    EXPECT_EQ(IdsBackward(t), s.expected) << s.what;
    EXPECT_EQ(t->GetFiltered(), !s.pieces.empty()) << s.what;
  }
  // The searches wrote nothing.
  EXPECT_EQ(dbftest::ReadFileBytes(file), before);

  // The second table object over the same file opens beside the first, and moves on its own.
  dm.tblCountry_City->Open();
  ASSERT_TRUE(dm.tblCountry_City->GetActive());
  EXPECT_EQ(dm.tblCountry_City->FieldByName("ID")->GetDataType(), ftInteger);
  EXPECT_EQ(IdsForward(dm.tblCountry_City), all);
  EXPECT_EQ(IdsForward(t), all);

  // Disconnecting closes every table of the connection.
  dm.DsDatabase->SetConnected(false);
  EXPECT_FALSE(t->GetActive());
  EXPECT_FALSE(dm.tblCountry_City->GetActive());
  EXPECT_EQ(t->GetHandle(), nullptr);
}

class DsDbfTableFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return Temp.Path(name); }
  // A data module over a copy of the fixture in the temporary folder.
  std::unique_ptr<TDataModule> Open(std::vector<Byte> bytes = dbftest::TownTableBytes()) {
    WriteBytes(Path("ORVANE.DBF"), bytes);
    auto dm = std::make_unique<TDataModule>();
    AnsiString error;
    EXPECT_TRUE(dm->Create(Dir, &error)) << error;
    return dm;
  }
  std::vector<Byte> Bytes() const { return dbftest::ReadFileBytes(Path("ORVANE.DBF")); }
  // Opens the table again reading `records` records per block, and waits until the file's clock
  // can tell a later write from the one that made the file: only then does a walk learn which
  // towns are hidden.
  static void ReopenReadingBlocksOf(TDsDbfTable* t, Integer records) {
    t->Close();
    t->SetBufferRecords(records);
    t->Open();
    for (orv::TFileStamp stamp; t->GetHandle()->GetFile()->GetStamp(stamp) && !stamp.Settled;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  dbftest::TTempDir Temp;
  const std::string& Dir = Temp.Dir;
};

constexpr Integer kTownHeaderSize = 32 + 11 * 32 + 1;
constexpr Integer kTownRecordSize = 1 + 4 + 25 + 40 + 4 * 10 + 4 * 10;

TEST_F(DsDbfTableFiles, OpenFailuresRaiseTheDatabaseErrorTheConnectionBoxCatches) {
  std::vector<Byte> wrongVersion = dbftest::TownTableBytes();
  wrongVersion[0] = 0x31;
  std::vector<Byte> damaged = dbftest::TownTableBytes();
  damaged[10] = damaged[11] = 0;  // record size 0
  std::vector<Byte> cut = dbftest::TownTableBytes();
  cut.resize(32);  // the prefix alone, the field descriptors lost
  std::vector<Byte> cutInDescriptor = dbftest::TownTableBytes();
  cutInDescriptor.resize(32 + 3 * 32 + 10);  // the file ends inside the fourth field descriptor
  std::vector<Byte> cutSevenPrefix = dbftest::TownTableBytes();
  cutSevenPrefix[0] = 0x04;  // dBASE VII, whose prefix is 68 bytes
  cutSevenPrefix[15] = 1;    // enciphered, but the prefix cannot be read whole first
  cutSevenPrefix.resize(50);
  const struct {
    const char* what;
    std::vector<Byte> bytes;  // empty: no file
    const char* folder;       // relative to Dir
    const char* message;
  } cases[] = {
      {"missing folder", dbftest::TownTableBytes(), "/NODB", "Cannot open file"},
      {"missing file", {}, "", "Cannot open file"},
      {"wrong version byte", wrongVersion, "", "Invalid database file"},
      {"damaged header", damaged, "", "Invalid database file"},
      {"cut inside its header", cut, "", "Cannot read file"},
      {"cut inside a field descriptor", cutInDescriptor, "", "Cannot read file"},
      {"cut inside a dBASE VII prefix", cutSevenPrefix, "", "Cannot read file"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(Path("ORVANE.DBF"));
    if (!c.bytes.empty()) WriteBytes(Path("ORVANE.DBF"), c.bytes);
    TDataModule dm;
    try {
      dm.DsDatabase->SetDatabaseName(Dir + c.folder);
      dm.DsDatabase->SetConnected(true);
      dm.tblOrvane->SetActive(true);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage(), c.message) << c.what;
    }
    EXPECT_FALSE(dm.tblOrvane->GetActive());
    EXPECT_EQ(dm.tblOrvane->GetHandle(), nullptr);
  }
  // An empty database name, and missing properties of the table.
  TDataModule dm;
  AnsiString error;
  EXPECT_FALSE(dm.Create("", &error));
  EXPECT_EQ(error, "DsDatabase: Database name missing");
  dm.DsDatabase->SetDatabaseName(Dir);
  dm.tblOrvane->SetTableName("");
  EXPECT_THROW(dm.tblOrvane->Open(), EDatabaseError);
  try {
    dm.tblOrvane->Open();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "tblOrvane: Missing TableName property");
  }
  dm.tblCountry_City->SetDatabase(nullptr);
  try {
    dm.tblCountry_City->Open();
    ADD_FAILURE() << "opened without a database";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "tblCountry_City: Missing Database property");
  }
}

TEST_F(DsDbfTableFiles, ACountPastTheRecordsTheFileHoldsAgreesWithReadingEitherWay) {
  // The header counts two records more than the file holds, the last of them cut off (a writer
  // stopped in the middle of an append): the 15 records that are there are the table.
  std::vector<Byte> cut = dbftest::TownTableBytes();
  cut[4] = 17;
  cut.insert(cut.end() - 1, std::size_t(kTownRecordSize / 2), Byte('x'));
  // A header size past the end of the file: no record, whatever the header counts.
  std::vector<Byte> past = dbftest::TownTableBytes();
  past[8] = 0xFF;
  past[9] = 0x7F;
  const Ids all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};  // 10 is deleted
  const struct {
    const char* what;
    std::vector<Byte> bytes;
    Integer count;
    Ids ids;
  } cases[] = {{"cut append", cut, 15, all}, {"header past the end", past, 0, {}}};
  for (const auto& c : cases) {
    auto dm = Open(c.bytes);
    TDsDbfTable* t = dm->tblOrvane;
    EXPECT_EQ(t->GetRecordCount(), c.count) << c.what;
    EXPECT_EQ(IdsForward(t), c.ids) << c.what;
    EXPECT_EQ(IdsBackward(t), c.ids) << c.what;
  }
}

TEST_F(DsDbfTableFiles, TableNameTakesTheExtensionDbfAndAnyLetterCase) {
  WriteBytes(Path("ORVANE.DBF"), dbftest::TownTableBytes());
  TDataModule dm;
  dm.DsDatabase->SetDatabaseName(Dir + "/");
  dm.tblOrvane->SetTableName("orvane.txt");
  ASSERT_NO_THROW(dm.tblOrvane->Open());
  EXPECT_EQ(dm.tblOrvane->GetRecordCount(), 15);
}

TEST_F(DsDbfTableFiles, FilterPropertiesStayConsistentWithTheHandle) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  t->SetFilter("(country = 'Россия*')"_a);
  EXPECT_EQ(IdsForward(t).size(), 14u);  // not filtered yet
  t->SetFiltered(true);
  EXPECT_EQ(IdsForward(t), (Ids{1, 2, 12, 13, 15}));

  // The same text again does nothing: no move to the first record.
  t->Next();
  t->Next();
  const Integer recNo = t->GetRecNo();
  t->SetFilter(t->GetFilter());
  EXPECT_EQ(t->GetRecNo(), recNo);

  // A refused text raises and changes nothing.
  for (const char* bad : {"(lat >= 45", "nosuch = 1", "lat >= '7' / '2'"}) {
    try {
      t->SetFilter(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMessage(), "Invalid filter expression.");
    }
    EXPECT_EQ(t->GetFilter(), "(country = 'Россия*')"_a);
    EXPECT_TRUE(t->GetFiltered());
    EXPECT_EQ(t->GetHandle()->GetFilterText(), t->GetFilter());
    EXPECT_EQ(IdsForward(t), (Ids{1, 2, 12, 13, 15}));
  }
  // Unfiltered, any text is kept unchecked; switching the filter on checks it.
  t->SetFiltered(false);
  t->SetFilter("(lat >= 45");
  EXPECT_EQ(t->GetHandle()->GetFilterText(), "");
  EXPECT_THROW(t->SetFiltered(true), Exception);
  EXPECT_FALSE(t->GetFiltered());
  EXPECT_EQ(IdsForward(t).size(), 14u);
  // A new text while unfiltered moves to the first record.
  t->Last();
  t->SetFilter("lat < 0");
  EXPECT_EQ(t->GetRecNo(), 1);
  // Filtered with an empty text shows every record.
  t->SetFilter("");
  t->SetFiltered(true);
  EXPECT_EQ(IdsForward(t).size(), 14u);
  // Filter options reach the language.
  t->SetFilter("(city = 'москва*')"_a);
  EXPECT_EQ(IdsForward(t), Ids{});
  t->SetFilterOptions(TFilterOptions{foCaseInsensitive});
  EXPECT_EQ(IdsForward(t), Ids{1});
  t->SetFilterOptions(TFilterOptions{foCaseInsensitive, foNoPartialCompare});
  EXPECT_EQ(IdsForward(t), Ids{});
  // A filter set while closed is installed when the table opens; a refused one fails the open.
  t->Close();
  t->SetFilter("lat < 0");
  t->Open();
  EXPECT_EQ(IdsForward(t), (Ids{8, 11, 14}));
  t->Close();
  t->SetFilter("lat <");
  EXPECT_THROW(t->Open(), Exception);
  EXPECT_FALSE(t->GetActive());
}

// A program that changes the filter of an open table sees the move to the first record of the
// new filter in its scroll handlers while the properties still hold the old values; once the
// change is done they hold the new ones.
TEST_F(DsDbfTableFiles, AFilterChangeMovesToItsFirstRecordBeforeTheNewValueIsStored) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  std::vector<std::string> seen;
  const auto note = [&](const char* when, TDataSet* d) {
    seen.push_back(std::string(when) + " " + std::string(d->GetFilter()) + "|" + std::to_string(d->GetFiltered()) + "|" +
                   std::to_string(d->GetFilterOptions().Contains(foCaseInsensitive)) + " at " +
                   std::to_string(d->GetRecNo()));
  };
  auto before = [&](TDataSet* d) { note("before", d); };
  auto after = [&](TDataSet* d) { note("after", d); };
  t->SetBeforeScroll(TDataSetNotifyEvent::Callable(before));
  t->SetAfterScroll(TDataSetNotifyEvent::Callable(after));
  t->SetRecNo(5);
  seen.clear();
  t->SetFilter("lat < 0");
  t->SetFiltered(true);
  t->SetFilterOptions(TFilterOptions{foCaseInsensitive});
  t->SetFilter("lat > 1000");
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "before |0|0 at 5", "after |0|0 at 1",                  // Filter set, not filtered yet
                      "before lat < 0|0|0 at 1", "after lat < 0|0|0 at 8",    // Filtered: first of lat < 0
                      "before lat < 0|1|0 at 8", "after lat < 0|1|0 at 8",    // FilterOptions
                      "before lat < 0|1|1 at 8", "after lat < 0|1|1 at -1"})); // a filter nothing passes
  EXPECT_EQ(t->GetFilter(), "lat > 1000");
  EXPECT_TRUE(t->GetFiltered());
  EXPECT_TRUE(t->GetFilterOptions().Contains(foCaseInsensitive));
  EXPECT_TRUE(t->IsEmpty());
  t->SetBeforeScroll(TDataSetNotifyEvent());
  t->SetAfterScroll(TDataSetNotifyEvent());
}

// A filter reads one expression: what follows a word that names nothing, a malformed number, or
// a ")" or "," that ends the expression is not read, characters outside the language are passed
// over, and a "-" in a sign position before anything but a digit is no token.
TEST_F(DsDbfTableFiles, FiltersReadTheirExpressionAndLeaveTheRestAlone) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"ID = 3 b", {3}},
      {"ID = 3 1.2.3", {3}},
      {"ID = 3;", {3}},
      {"(ID = 3) # Киев", {3}},
      {"(ID = 3)) AND (ID = 4)", {3}},
      {"ID = 3, ID = 4", {3}},
      {"-(ID = 3)", {3}},
      {"lat >=- 50", {1, 2, 3, 4, 5, 13, 15}},
      {"lat <- 30", {6, 7, 8, 11, 14}},
      {"TRUNC(, lat) = 55", {1, 13}},
  };
  for (const auto& c : cases) {
    const AnsiString filter = orv::Utf8ToAnsi(c.filter);
    try {
      t->SetFiltered(false);
      t->SetFilter(filter);
      t->SetFiltered(true);
    } catch (const Exception& e) {
      ADD_FAILURE() << c.filter << ": " << e.GetMessage();
      continue;
    }
    EXPECT_EQ(IdsForward(t), c.ids) << c.filter;
    EXPECT_EQ(IdsBackward(t), c.ids) << c.filter;
  }
  // Texts whose expression itself is broken are still refused.
  for (const char* bad : {"ID = 1.2.3", "lat >= -lon", "ID = 1 1", "ID = 1 (", "b"}) {
    t->SetFiltered(false);
    t->SetFilter(bad);
    EXPECT_THROW(t->SetFiltered(true), Exception) << bad;
  }
}

// A field whose kind the language reads no value of (a memo, a letter it does not know) is
// still NULL where it is blank, so a filter can ask for the records that leave it empty.
TEST_F(DsDbfTableFiles, AFilterAsksWhetherAFieldOfAKindWithoutValuesIsEmpty) {
  const std::vector<dbftest::TFieldSpec> fields = {{"ID", 'N', 3}, {"NAME", 'C', 5}, {"NOTE", 'M', 10}, {"ODD", 'X', 3}};
  WriteBytes(Path("NOTES.DBF"), dbftest::BuildDbf(0x83, 0, fields,
                                                  {"  1abc           1xyz", "  2abd              ",
                                                   "  3bcd          12   ", "  4abe              "}));
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* database = new TDsDatabase(owner.get());
  database->SetDatabaseName(Dir);
  auto* table = new TDsDbfTable(owner.get());
  table->SetDatabase(database);
  table->SetTableName("notes");
  table->Open();
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"NOTE = NULL", {2, 4}},
      {"(NAME = 'ab*') AND (NOTE = NULL)", {2, 4}},
      {"(NOTE = NULL) AND (ID > 2)", {4}},
      {"NULL = NOTE", {2, 4}},
      {"ODD = NULL", {2, 3, 4}},
      // A memo that is not blank has no value to compare: its record is rejected.
      {"NOTE <> NULL", {}},
      {"NOTE = 12", {}},
      {"(NOTE = NULL) OR (ID = 3)", {2, 4}},
  };
  for (const auto& c : cases) {
    try {
      table->SetFiltered(false);
      table->SetFilter(c.filter);
      table->SetFiltered(true);
    } catch (const Exception& e) {
      ADD_FAILURE() << c.filter << ": " << e.GetMessage();
      continue;
    }
    EXPECT_EQ(IdsForward(table), c.ids) << c.filter;
    EXPECT_EQ(IdsBackward(table), c.ids) << c.filter;
  }
}

TEST_F(DsDbfTableFiles, BookmarksAndRecordNumbersArePhysical) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  t->SetRecNo(9);
  EXPECT_EQ(t->GetRecNo(), 9);
  t->Next();  // record 10 is deleted
  EXPECT_EQ(t->GetRecNo(), 11);
  const TBookmarkStr at11 = t->GetBookmark();
  ASSERT_EQ(at11.size(), 4u);
  t->First();
  const TBookmarkStr at1 = t->GetBookmark();
  EXPECT_EQ(t->CompareBookmarks(at1, at11), -1);
  EXPECT_EQ(t->CompareBookmarks(at11, at1), 1);
  EXPECT_EQ(t->CompareBookmarks(at11, at11), 0);
  EXPECT_TRUE(t->BookmarkValid(at11));
  t->GotoBookmark(at11);
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Сидней"_a);
  // A record number on a deleted record stands on the next visible one.
  t->SetRecNo(10);
  EXPECT_EQ(t->GetRecNo(), 11);
  // A record number past the last record stands on the last visible record, as a step back from
  // the end does: the table does not show itself empty.
  t->SetRecNo(500);
  EXPECT_FALSE(t->IsEmpty());
  EXPECT_EQ(t->GetRecNo(), 15);
  t->Prior();
  EXPECT_EQ(t->GetRecNo(), 14);
  // RecordCount counts deleted records.
  EXPECT_EQ(t->GetRecordCount(), 15);
  EXPECT_FALSE(t->IsSequenced());
  // Shown deleted records.
  t->SetShowDeleted(true);
  EXPECT_EQ(IdsForward(t).size(), 15u);
  t->SetShowDeleted(false);
  EXPECT_EQ(IdsForward(t).size(), 14u);
}

// ShowDeleted and CodePage set on an open table change the records it shows at once, where it
// stands: a grid over the table shows the new set without anyone moving the table.
TEST_F(DsDbfTableFiles, ShowDeletedAndCodePageSetWhileOpenChangeTheShownRecordsAtOnce) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  t->SetShowDeleted(true);
  t->SetRecNo(10);  // deleted
  ASSERT_EQ(t->GetRecNo(), 10);
  t->SetShowDeleted(false);
  EXPECT_EQ(t->GetRecNo(), 11);
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Сидней"_a);

  t->SetFilter("(city = 'Москва*')"_a);
  t->SetFiltered(true);
  ASSERT_EQ(t->GetRecNo(), 1);
  // Read in another code page, the stored bytes name no Moscow.
  t->SetCodePage(ascii_ANSI);
  EXPECT_TRUE(t->IsEmpty());
  t->SetCodePage(dBASE_RUS_cp866);
  ASSERT_FALSE(t->IsEmpty());
  EXPECT_EQ(t->GetRecNo(), 1);
}

TEST_F(DsDbfTableFiles, LocateLookupAndFind) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  EXPECT_TRUE(t->Locate("ID", 14, {}));
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Сан-Паулу"_a);
  EXPECT_TRUE(t->Locate("CITY", "Мос"_a, TLocateOptions{loPartialKey}));
  EXPECT_EQ(t->GetRecNo(), 1);
  EXPECT_FALSE(t->Locate("CITY", "Мос"_a, {}));
  EXPECT_EQ(t->GetRecNo(), 1);  // stays where it was
  Variant key = VarArrayCreate(0, 1, varVariant);
  key.PutElement(0, "Россия"_a);
  key.PutElement(1, "московский"_a);
  EXPECT_TRUE(t->Locate("COUNTRY;CITY", key, TLocateOptions{loCaseInsensitive}));
  EXPECT_EQ(t->GetRecNo(), 13);
  EXPECT_TRUE(t->Locate("LAT", -23.5475, {}));
  EXPECT_EQ(t->GetRecNo(), 14);
  // Locate sees only what the filter lets through.
  t->SetFilter("lat < 0");
  t->SetFiltered(true);
  EXPECT_FALSE(t->Locate("ID", 1, {}));
  EXPECT_TRUE(t->Locate("ID", 11, {}));
  t->SetFiltered(false);
  try {
    t->Locate("NOSUCH", 1, {});
    ADD_FAILURE() << "an unknown field was searched";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "tblOrvane: Field 'NOSUCH' not found");
  }
  try {
    t->Locate("ID;CITY", 1, {});
    ADD_FAILURE() << "one value for two fields";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "Invalid parameter");
  }

  // Lookup leaves the dataset on the found record.
  t->First();
  EXPECT_EQ(VarToStr(t->Lookup("ID", 8, "CITY")), "Кито"_a);
  EXPECT_EQ(t->GetRecNo(), 8);
  const Variant both = t->Lookup("ID", 3, "COUNTRY;CITY");
  ASSERT_TRUE(VarIsArray(both));
  EXPECT_EQ(VarToStr(both.GetElement(1)), "Киев"_a);
  EXPECT_TRUE(VarIsNull(t->Lookup("ID", 99, "CITY")));
  EXPECT_EQ(t->GetRecNo(), 3);

  // Find over the filter.
  t->SetFilter("lat < 0");
  t->SetFiltered(true);
  EXPECT_TRUE(t->FindFirst());
  EXPECT_EQ(t->GetRecNo(), 8);
  EXPECT_TRUE(t->FindNext());
  EXPECT_EQ(t->GetRecNo(), 11);
  EXPECT_TRUE(t->FindLast());
  EXPECT_EQ(t->GetRecNo(), 14);
  EXPECT_FALSE(t->FindNext());
  EXPECT_FALSE(t->GetFound());
  EXPECT_TRUE(t->FindPrior());
  EXPECT_EQ(t->GetRecNo(), 11);
}

TEST_F(DsDbfTableFiles, EditingWritesTheFileAndItsHeader) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  const std::size_t at3 = std::size_t(kTownHeaderSize + 2 * kTownRecordSize);

  // Edit and post: the record rewritten in place, in cp866.
  t->SetRecNo(3);
  t->Edit();
  t->FieldByName("CITY")->SetAsString("Киев-2"_a);
  t->Post();
  std::vector<Byte> b = Bytes();
  std::string city(reinterpret_cast<const char*>(&b[at3 + 30]), 6);
  DsTranslateFromFile(dBASE_RUS_cp866, city.data(), 6);
  EXPECT_EQ(city, "Киев-2"_a);
  EXPECT_EQ(b[4], 15);

  // Append outside a batch: record at the end, end mark, count.
  t->Append();
  t->FieldByName("ID")->SetAsInteger(16);
  t->FieldByName("CITY")->SetAsString("Новый"_a);
  t->FieldByName("LAT")->SetAsFloat(-1.5);
  t->Post();
  b = Bytes();
  ASSERT_EQ(b.size(), std::size_t(kTownHeaderSize + 16 * kTownRecordSize + 1));
  EXPECT_EQ(b[4], 16);
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(t->GetRecNo(), 16);
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Новый"_a);
  const std::size_t at16 = std::size_t(kTownHeaderSize + 15 * kTownRecordSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at16 + 1 + 4 + 25 + 40 + 40 + 10]), 10), "   -1.5000");

  // Appends inside a batch: the header waits for EndBatch.
  t->BeginBatch();
  t->Append();
  t->FieldByName("ID")->SetAsInteger(17);
  t->Post();
  b = Bytes();
  EXPECT_EQ(b[4], 16);
  t->EndBatch();
  b = Bytes();
  EXPECT_EQ(b[4], 17);
  EXPECT_EQ(b.size(), std::size_t(kTownHeaderSize + 17 * kTownRecordSize + 1));
  EXPECT_EQ(b.back(), 0x1A);

  // Delete marks the record and keeps it counted.
  t->SetRecNo(2);
  t->Delete();
  b = Bytes();
  EXPECT_EQ(b[std::size_t(kTownHeaderSize + kTownRecordSize)], '*');
  EXPECT_EQ(t->GetRecordCount(), 17);
  EXPECT_EQ(t->GetRecNo(), 3);
  EXPECT_EQ(IdsForward(t), (Ids{1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17}));

  // The other table object sees the changes when it opens.
  dm->tblCountry_City->Open();
  EXPECT_EQ(dm->tblCountry_City->GetRecordCount(), 17);
}

// The program's two table objects on one file: what one deletes, the other shows once it
// refreshes, whether its read-ahead block held the record or not.
TEST_F(DsDbfTableFiles, ARefreshShowsWhatTheOtherTableObjectDeleted) {
  auto dm = Open();
  TDsDbfTable* deleting = dm->tblOrvane;
  TDsDbfTable* other = dm->tblCountry_City;
  other->Open();
  const Ids all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
  ASSERT_EQ(IdsForward(other), all);
  other->First();
  other->Next();  // on Мурманск (2), which goes too
  // Its read-ahead block holds records 1 to 10: two of the deleted records lie in it, one past it.
  ASSERT_EQ(other->GetHandle()->GetBlockFirst(), 1);
  ASSERT_EQ(other->GetHandle()->GetBlockCount(), 10);
  for (Integer recNo : {2, 3, 14}) {
    deleting->SetRecNo(recNo);
    deleting->Delete();
  }
  other->Refresh();
  // The current record went: the next visible one takes its place.
  EXPECT_EQ(other->FieldByName("ID")->GetAsInteger(), 4);
  const Ids left = {1, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15};
  EXPECT_EQ(IdsForward(other), left);
  EXPECT_EQ(IdsBackward(other), left);
  // The header counts deleted records, for both.
  EXPECT_EQ(other->GetRecordCount(), 15);
  EXPECT_EQ(deleting->GetRecordCount(), 15);
  // Deleted records show again when asked for.
  other->SetShowDeleted(true);
  EXPECT_EQ(IdsForward(other), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

// Two table objects on one file that both write: each new record goes after the records the
// file holds, and no header write of one takes back a record the other counted.
TEST_F(DsDbfTableFiles, TwoWritingTableObjectsKeepEachOthersRecords) {
  auto dm = Open();
  TDsDbfTable* a = dm->tblOrvane;
  TDsDbfTable* b = dm->tblCountry_City;
  b->Open();
  b->Last();  // b's read-ahead block holds the last records
  // An insert, as an append, puts the new record after the last.
  auto append = [](TDsDbfTable* t, Integer id, const AnsiString& city) {
    if (id % 2 == 0)
      t->Insert();
    else
      t->Append();
    t->FieldByName("ID")->SetAsInteger(id);
    t->FieldByName("CITY")->SetAsString(city);
    t->Post();
  };
  append(a, 16, "Первый"_a);
  append(b, 17, "Второй"_a);
  append(a, 18, "Третий"_a);
  std::vector<Byte> bytes = Bytes();
  EXPECT_EQ(bytes[4], 18);
  ASSERT_EQ(bytes.size(), std::size_t(kTownHeaderSize + 18 * kTownRecordSize + 1));
  EXPECT_EQ(bytes.back(), 0x1A);
  EXPECT_EQ(a->FieldByName("ID")->GetAsInteger(), 18);
  EXPECT_EQ(b->FieldByName("ID")->GetAsInteger(), 17);

  // Each object deletes one of the new records without a refresh between: the header keeps
  // counting all of them.
  a->SetRecNo(16);
  a->Delete();
  b->SetRecNo(17);
  b->Delete();
  bytes = Bytes();
  EXPECT_EQ(bytes[4], 18);
  EXPECT_EQ(bytes[std::size_t(kTownHeaderSize + 15 * kTownRecordSize)], '*');
  EXPECT_EQ(bytes[std::size_t(kTownHeaderSize + 16 * kTownRecordSize)], '*');
  EXPECT_EQ(bytes[std::size_t(kTownHeaderSize + 17 * kTownRecordSize)], ' ');

  // After a refresh both see the same table.
  a->Refresh();
  b->Refresh();
  const Ids left = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 18};
  for (TDsDbfTable* t : {a, b}) {
    EXPECT_EQ(t->GetRecordCount(), 18) << t->GetName();
    EXPECT_EQ(IdsForward(t), left) << t->GetName();
    EXPECT_EQ(IdsBackward(t), left) << t->GetName();
  }
}

// A record that another table object deleted while this one edited it stays deleted: the post
// is refused with the engine's message instead of writing the record back with its old mark,
// and the edit can be cancelled.
TEST_F(DsDbfTableFiles, AnEditOfARecordAnotherObjectDeletedIsRefusedAndTheRecordStaysDeleted) {
  auto dm = Open();
  TDsDbfTable* editing = dm->tblOrvane;
  TDsDbfTable* deleting = dm->tblCountry_City;
  deleting->Open();
  const std::size_t at3 = std::size_t(kTownHeaderSize + 2 * kTownRecordSize);
  editing->SetRecNo(3);
  editing->Edit();
  editing->FieldByName("CITY")->SetAsString("Другой"_a);
  deleting->SetRecNo(3);
  deleting->Delete();
  const std::vector<Byte> deleted = Bytes();
  ASSERT_EQ(deleted[at3], '*');
  try {
    editing->Post();
    ADD_FAILURE() << "the post went through";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), "The cursor is positioned on a record that has been deleted");
  }
  EXPECT_EQ(Bytes(), deleted);
  EXPECT_EQ(editing->GetState(), dsEdit);
  editing->Cancel();
  EXPECT_EQ(editing->FieldByName("ID")->GetAsInteger(), 4);
  const Ids left = {1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
  EXPECT_EQ(IdsForward(editing), left);
  deleting->Refresh();
  EXPECT_EQ(IdsForward(deleting), left);
  // A record shown deleted is edited as it stands and stays deleted.
  editing->SetShowDeleted(true);
  editing->SetRecNo(3);
  editing->Edit();
  editing->FieldByName("CITY")->SetAsString("Другой"_a);
  editing->Post();
  EXPECT_EQ(Bytes()[at3], '*');
  EXPECT_EQ(editing->FieldByName("CITY")->GetAsString(), "Другой"_a);
}

// A batch of one object writes its records before it counts them: an append of the other
// object meanwhile goes after them, and the batch's end keeps the other's record counted.
TEST_F(DsDbfTableFiles, AnAppendBesideAnotherObjectsOpenBatchGoesAfterItsRecords) {
  auto dm = Open();
  TDsDbfTable* batching = dm->tblOrvane;
  TDsDbfTable* other = dm->tblCountry_City;
  other->Open();
  batching->BeginBatch();
  for (Integer id : {16, 17}) {
    batching->Append();
    batching->FieldByName("ID")->SetAsInteger(id);
    batching->Post();
  }
  other->Append();
  other->FieldByName("ID")->SetAsInteger(18);
  other->Post();
  EXPECT_EQ(other->GetRecNo(), 18);
  batching->EndBatch();
  const std::vector<Byte> bytes = Bytes();
  EXPECT_EQ(bytes[4], 18);
  ASSERT_EQ(bytes.size(), std::size_t(kTownHeaderSize + 18 * kTownRecordSize + 1));
  EXPECT_EQ(bytes.back(), 0x1A);
  other->Refresh();
  EXPECT_EQ(IdsForward(other), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18}));
}

// A program that closes the table (or ends) inside a batch still leaves the towns it appended
// counted in the file, for itself and every other reader: the batch only defers the header.
TEST_F(DsDbfTableFiles, RecordsAppendedInABatchLeftOpenAreCountedWhenTheTableCloses) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  t->Open();
  t->BeginBatch();
  t->Append();
  t->FieldByName("ID")->SetAsInteger(16);
  t->Post();
  t->Close();
  const std::vector<Byte> bytes = Bytes();
  EXPECT_EQ(bytes[4], 16);
  ASSERT_EQ(bytes.size(), std::size_t(kTownHeaderSize + 16 * kTownRecordSize + 1));
  EXPECT_EQ(bytes.back(), 0x1A);
  t->Open();
  EXPECT_EQ(t->GetRecordCount(), 16);
  t->Last();
  EXPECT_EQ(t->FieldByName("ID")->GetAsInteger(), 16);
}

// Whole records after the header's count, with no end mark between (a writer stopped before it
// counted them, or another handle's batch still open), are not the table's for a reader: a
// refresh shows what the header counts, as every other reader of the file does.
TEST_F(DsDbfTableFiles, ARefreshShowsTheRecordsTheHeaderCounts) {
  std::vector<Byte> bytes = dbftest::TownTableBytes();
  ASSERT_EQ(bytes.back(), 0x1A);
  bytes.pop_back();
  const Integer held = Integer(bytes[4]);
  bytes[4] = Byte(held - 2);
  WriteBytes(Path("ORVANE.DBF"), bytes);
  TDataModule dm;
  dm.DsDatabase->SetDatabaseName(Dir);
  dm.tblOrvane->SetReadOnly(true);
  dm.tblOrvane->Open();
  ASSERT_EQ(dm.tblOrvane->GetRecordCount(), held - 2);
  const Ids counted = IdsForward(dm.tblOrvane);
  dm.tblOrvane->Refresh();
  EXPECT_EQ(dm.tblOrvane->GetRecordCount(), held - 2);
  EXPECT_EQ(IdsForward(dm.tblOrvane), counted);
  EXPECT_EQ(IdsBackward(dm.tblOrvane), counted);
}

// Another program packs the file while the table is open: it drops two records, counts
// the rest and cuts the file short. A refresh counts what the file holds now, both directions
// show the same records, and a new record goes right after them rather than past a gap.
TEST_F(DsDbfTableFiles, ARefreshAfterAnotherProgramPackedTheFileCountsWhatIsLeft) {
  auto dm = Open();
  TDsDbfTable* t = dm->tblOrvane;
  t->Last();
  ASSERT_EQ(t->GetRecordCount(), 15);
  // The packer's result: records 2 and 3 gone, the others moved up, 13 counted, end mark.
  std::vector<Byte> bytes = Bytes();
  const auto record = [](Integer n) { return std::ptrdiff_t(kTownHeaderSize + (n - 1) * kTownRecordSize); };
  bytes.erase(bytes.begin() + record(2), bytes.begin() + record(4));
  bytes[4] = 13;
  WriteBytes(Path("ORVANE.DBF"), bytes);
  ASSERT_EQ(Bytes().size(), std::size_t(kTownHeaderSize + 13 * kTownRecordSize + 1));

  t->Refresh();
  EXPECT_EQ(t->GetRecordCount(), 13);
  const Ids left = {1, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};  // 10 is marked deleted
  EXPECT_EQ(IdsForward(t), left);
  EXPECT_EQ(IdsBackward(t), left);

  t->Append();
  t->FieldByName("ID")->SetAsInteger(16);
  t->Post();
  EXPECT_EQ(t->GetRecNo(), 14);
  bytes = Bytes();
  EXPECT_EQ(bytes[4], 14);
  ASSERT_EQ(bytes.size(), std::size_t(kTownHeaderSize + 14 * kTownRecordSize + 1));
  EXPECT_EQ(bytes[std::size_t(record(14))], ' ');
  EXPECT_EQ(bytes.back(), 0x1A);
  t->Refresh();
  EXPECT_EQ(IdsBackward(t), (Ids{1, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}));
}

// ---- another program cutting the table short, and tables that are no ordinary file ----

// The fixture's towns over and over, ids counting on: a table of many pages.
std::vector<dbftest::TTownRow> ManyTowns(Integer count) {
  std::vector<dbftest::TTownRow> towns;
  for (Integer i = 0; i < count; ++i) {
    dbftest::TTownRow town = dbftest::FixtureTowns()[std::size_t(i) % dbftest::FixtureTowns().size()];
    town.Id = i + 1;
    town.Deleted = false;
    towns.push_back(town);
  }
  return towns;
}

// Another process cuts the file to `size` bytes; whether it did.
bool CutByAnotherProcess(const std::string& path, Int64 size) {
  const pid_t pid = fork();
  if (pid == 0) _exit(truncate(path.c_str(), off_t(size)) == 0 ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where the other process cuts the table: at the end of the file's second page of 4 KiB, inside
// the 53rd town, so that the towns after it lie on pages the file no longer has.
constexpr Int64 kCutAt = 8192;
constexpr Integer kTownsLeft = Integer((kCutAt - kTownHeaderSize) / kTownRecordSize);
static_assert(kTownsLeft == 52);

// What a walk over a table that another process cuts short meets: the ids it shows after the cut
// and whether it reached the end. The walk shows five towns, the other process cuts the file, and
// the walk goes on to the end.
struct TCutWalk {
  Ids After;
  bool Ended = false;
};

TCutWalk WalkWhileAnotherProcessCuts(TDsDbfTable* t, const std::string& path) {
  TCutWalk walk;
  t->First();
  for (Integer i = 0; i < 4; ++i) t->Next();
  if (!CutByAnotherProcess(path, kCutAt)) return walk;
  for (t->Next(); !t->GetEOF(); t->Next()) walk.After.push_back(t->FieldByName("ID")->GetAsInteger());
  walk.Ended = t->GetEOF();
  return walk;
}

// The walk takes the rest of the towns the file still holds whole, ends there, and the table
// walked again shows the towns that are left.
void ExpectTheWalkEndedAtTheCut(TDsDbfTable* t, const TCutWalk& walk) {
  EXPECT_TRUE(walk.Ended);
  Ids left(kTownsLeft);
  for (Integer i = 0; i < kTownsLeft; ++i) left[std::size_t(i)] = i + 1;
  EXPECT_EQ(walk.After, Ids(left.begin() + 5, left.end()));
  EXPECT_EQ(IdsForward(t), left);
}

// A program that reads its tables on a thread of its own that blocks every signal (as beside a
// thread that waits for the signals): another process cutting the table short ends the walk,
// and the program goes on.
TEST_F(DsDbfTableFiles, AWalkOnAThreadThatBlocksEverySignalEndsWhereAnotherProcessCutTheTable) {
  auto dm = Open(dbftest::TownTableBytes(ManyTowns(2000)));  // about 300 KB
  TDsDbfTable* t = dm->tblOrvane;
  TCutWalk walk;
  std::thread reader([&] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    walk = WalkWhileAnotherProcessCuts(t, Path("ORVANE.DBF"));
  });
  reader.join();
  ExpectTheWalkEndedAtTheCut(t, walk);
}

sigjmp_buf* gHostFault = nullptr;
void HostBusHandler(int) {
  if (gHostFault) siglongjmp(*gHostFault, 1);
  _exit(43);
}

// The walk, with the host's handler leading back here when it is called: whether it was.
bool WalkUnderTheHostsHandler(TDsDbfTable* t, const std::string& path, TCutWalk& walk) {
  static sigjmp_buf fault;
  gHostFault = &fault;
  if (sigsetjmp(fault, 1) != 0) return true;
  walk = WalkWhileAnotherProcessCuts(t, path);
  return false;
}

// A program with its own handler of bus errors, installed after the table opened: a cut of the
// table by another process never reaches it, and the walk ends as without it.
TEST_F(DsDbfTableFiles, AWalkEndsWhereAnotherProcessCutTheTableWithTheProgramsOwnBusErrorHandler) {
  auto dm = Open(dbftest::TownTableBytes(ManyTowns(2000)));
  TDsDbfTable* t = dm->tblOrvane;
  t->First();
  struct sigaction host {}, previous {};
  host.sa_handler = HostBusHandler;
  sigemptyset(&host.sa_mask);
  ASSERT_EQ(sigaction(SIGBUS, &host, &previous), 0);
  TCutWalk walk;
  const bool handlerCalled = WalkUnderTheHostsHandler(t, Path("ORVANE.DBF"), walk);
  gHostFault = nullptr;
  sigaction(SIGBUS, &previous, nullptr);
  ASSERT_FALSE(handlerCalled) << "the program's bus error handler met the cut";
  ExpectTheWalkEndedAtTheCut(t, walk);
}

// Another process writes `bytes` into the file at `offset`; whether it did.
bool WriteByAnotherProcess(const std::string& path, Int64 offset, const std::string& bytes) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(path.c_str(), O_WRONLY);
    _exit(fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), off_t(offset)) == ssize_t(bytes.size()) ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where town n (from 1) of a town table begins in its file.
Int64 TownOffset(Integer n) { return Int64(kTownHeaderSize) + Int64(n - 1) * kTownRecordSize; }

// Another program writes back the towns from the n-th on as `whole` (the file's bytes before a
// cut) holds them; whether it did.
bool WriteBackByAnotherProcess(const std::string& path, const std::vector<Byte>& whole, Integer n) {
  return WriteByAnotherProcess(path, TownOffset(n), std::string(whole.begin() + TownOffset(n), whole.end()));
}

// Another program renames town n of ManyTowns(100) to "Renamed"; whether it did.
bool RenameByAnotherProcess(const std::string& path, Integer n) {
  dbftest::TTownRow renamed = ManyTowns(100)[std::size_t(n - 1)];
  renamed.City = "Renamed";
  return WriteByAnotherProcess(path, TownOffset(n) + 1, dbftest::TownRecord(renamed));
}

// Another program cuts the table to five towns while it is open (the table, sent to its end,
// finds nothing there), writes the rest back and then renames the eighth town: a walk from the
// first town shows the new name. The table read nothing where the file had ended, so it holds
// no block from before the cut to take the town from.
TEST_F(DsDbfTableFiles, ATownRenamedAfterAnotherProgramCutTheTableAndWroteItBackShowsItsNewName) {
  auto dm = Open(dbftest::TownTableBytes(ManyTowns(100)));
  TDsDbfTable* t = dm->tblOrvane;
  const std::string path = Path("ORVANE.DBF");
  const std::vector<Byte> whole = Bytes();
  ASSERT_TRUE(CutByAnotherProcess(path, TownOffset(6)));
  t->Last();
  t->First();
  ASSERT_TRUE(WriteBackByAnotherProcess(path, whole, 6));
  t->First();
  ASSERT_TRUE(RenameByAnotherProcess(path, 8));
  for (Integer i = 0; i < 7; ++i) t->Next();
  EXPECT_EQ(t->GetRecNo(), 8);
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Renamed");
}

// Another program cuts the table to five towns; the table walks from its first town, is sent to
// the fifth and steps on into the cut (nothing there); the other program writes the rest back and
// then renames the twelfth town: a walk from the sixth town to the twelfth shows the new name.
// The step into the cut read nothing where a reader still held its block of the first ten towns,
// and the blocks after it stay those a reader refills.
TEST_F(DsDbfTableFiles, ATownRenamedAfterAStepIntoWhereAnotherProgramCutTheTableShowsItsNewName) {
  auto dm = Open(dbftest::TownTableBytes(ManyTowns(100)));
  TDsDbfTable* t = dm->tblOrvane;
  const std::string path = Path("ORVANE.DBF");
  const std::vector<Byte> whole = Bytes();
  ASSERT_TRUE(CutByAnotherProcess(path, TownOffset(6)));
  t->First();
  t->SetRecNo(5);
  t->Next();
  ASSERT_TRUE(WriteBackByAnotherProcess(path, whole, 6));
  t->SetRecNo(6);
  ASSERT_TRUE(RenameByAnotherProcess(path, 12));
  while (t->GetRecNo() < 12 && !t->GetEOF()) t->Next();
  EXPECT_EQ(t->GetRecNo(), 12);
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Renamed");
}

// The table stands on its first town; another program marks the first ten towns deleted; the table
// goes to its first town again; the other program renames a town of the next ten; the table, sent
// there, shows the new name. The second First was served from the block of the first ten towns
// the table held; a read of the next ten made before the rename must not stand in for them.
TEST_F(DsDbfTableFiles, ATownRenamedAfterAnotherProgramDeletedTheFirstBlockShowsItsNewName) {
  const struct {
    const char* what;
    Integer renamed;
    void (*go)(TDsDbfTable*);
  } cases[] = {
      {"Last", 20, [](TDsDbfTable* t) { t->Last(); }},
      {"RecNo", 12, [](TDsDbfTable* t) { t->SetRecNo(12); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dm = Open(dbftest::TownTableBytes(ManyTowns(20)));
    TDsDbfTable* t = dm->tblOrvane;
    ASSERT_EQ(t->GetBufferRecords(), 10);
    const std::string path = Path("ORVANE.DBF");
    t->First();
    for (Integer n = 1; n <= 10; ++n) ASSERT_TRUE(WriteByAnotherProcess(path, TownOffset(n), "*"));
    t->First();
    ASSERT_TRUE(RenameByAnotherProcess(path, c.renamed));
    c.go(t);
    EXPECT_EQ(t->GetRecNo(), c.renamed);
    EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Renamed");
  }
}

// One town per block, the first town deleted. The table walks back from its last town to the
// second and steps back again (nothing before it); another program recalls the first town, and the table, sent to its first
// town, shows it; the other program renames it; the user starts an edit and cancels it: the town
// is read again and shows its new name, not the one read when the table went there.
TEST_F(DsDbfTableFiles, ATownAnotherProgramRecalledAndRenamedShowsItsNewNameAfterACancelledEdit) {
  std::vector<dbftest::TTownRow> towns = ManyTowns(3);
  towns[0].Deleted = true;
  auto dm = Open(dbftest::TownTableBytes(towns));
  TDsDbfTable* t = dm->tblOrvane;
  ReopenReadingBlocksOf(t, 1);
  t->First();
  ASSERT_EQ(t->GetRecNo(), 2);
  ASSERT_EQ(t->GetHandle()->GetKnownHidden(), 1);
  t->Last();
  t->Prior();
  ASSERT_EQ(t->GetRecNo(), 2);
  t->Prior();
  ASSERT_TRUE(t->GetBOF());
  const std::string path = Path("ORVANE.DBF");
  ASSERT_TRUE(WriteByAnotherProcess(path, TownOffset(1), " "));
  t->First();
  ASSERT_EQ(t->GetRecNo(), 1);
  ASSERT_TRUE(RenameByAnotherProcess(path, 1));
  t->Edit();
  t->Cancel();
  EXPECT_EQ(t->GetRecNo(), 1);
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Renamed");
}

// Two towns, both deleted, one town per block. The table goes to its first town twice and finds
// none; the second walk passes the deleted towns unread, where a reader walking them ends holding
// the block of the second town as the file stood then. Another program recalls the second town,
// the table goes to its last town (a reader takes the deleted town from its block and refills at
// the first), the other program renames it, and the table, sent to its last town again, shows the
// new name.
TEST_F(DsDbfTableFiles, ATownRecalledAndThenRenamedByAnotherProgramShowsItsNewNameAtTheLastTown) {
  std::vector<dbftest::TTownRow> towns = ManyTowns(2);
  towns[0].Deleted = true;
  towns[1].Deleted = true;
  auto dm = Open(dbftest::TownTableBytes(towns));
  TDsDbfTable* t = dm->tblOrvane;
  ReopenReadingBlocksOf(t, 1);
  t->First();
  ASSERT_TRUE(t->IsEmpty());
  t->First();
  ASSERT_TRUE(t->IsEmpty());
  const std::string path = Path("ORVANE.DBF");
  ASSERT_TRUE(WriteByAnotherProcess(path, TownOffset(2), " "));
  t->Last();
  ASSERT_TRUE(RenameByAnotherProcess(path, 2));
  t->Last();
  EXPECT_EQ(t->GetRecNo(), 2);
  EXPECT_EQ(t->FieldByName("CITY")->GetAsString(), "Renamed");
}

// Twelve towns, the first and the fourth deleted, three towns per block. The table goes to its
// first town twice (the second town); another program recalls the first town, and the table, sent
// to its first town, reads it afresh and shows it where a reader walking its block of the first
// three towns, read before the recall, goes on to the second: from there where a reader's block
// lies is not known. The table walks on to the sixth town, the other program deletes the fifth,
// and a step back passes it (and the deleted fourth) to the third.
TEST_F(DsDbfTableFiles, AStepBackAfterAWalkThatFoundATownRecalledSkipsATownDeletedSince) {
  std::vector<dbftest::TTownRow> towns = ManyTowns(12);
  towns[0].Deleted = true;
  towns[3].Deleted = true;
  auto dm = Open(dbftest::TownTableBytes(towns));
  TDsDbfTable* t = dm->tblOrvane;
  ReopenReadingBlocksOf(t, 3);
  t->First();
  ASSERT_EQ(t->GetRecNo(), 2);
  t->First();
  ASSERT_EQ(t->GetRecNo(), 2);
  const std::string path = Path("ORVANE.DBF");
  ASSERT_TRUE(WriteByAnotherProcess(path, TownOffset(1), " "));
  t->First();
  ASSERT_EQ(t->GetRecNo(), 1);
  while (t->GetRecNo() < 6 && !t->GetEOF()) t->Next();
  ASSERT_EQ(t->GetRecNo(), 6);
  ASSERT_TRUE(WriteByAnotherProcess(path, TownOffset(5), "*"));
  t->Prior();
  EXPECT_EQ(t->GetRecNo(), 3);
}

// A process that writes `bytes` into the FIFO at `path` and ends (or gives up after a while
// when nobody opens the FIFO); its id.
pid_t FeedFifo(const std::string& path, const std::vector<Byte>& bytes) {
  const pid_t writer = fork();
  if (writer == 0) {
    alarm(30);
    const int fd = open(path.c_str(), O_WRONLY);
    const bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    _exit(written ? 0 : 1);
  }
  return writer;
}

// A table handed over through a FIFO shows its towns, both ways, whether the table asked for
// reading only or (as it does unless told otherwise) for writing too; a FIFO is read, never
// written, so the table cannot be modified.
TEST_F(DsDbfTableFiles, ATableInAFifoShowsItsTowns) {
  const std::string fifo = Path("ORVANE.DBF");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "read-write");
    const pid_t writer = FeedFifo(fifo, dbftest::TownTableBytes());
    ASSERT_GT(writer, 0);
    TDataModule dm;
    dm.tblOrvane->SetReadOnly(readOnly);
    AnsiString error;
    EXPECT_TRUE(dm.Create(Dir, &error)) << error;
    if (dm.tblOrvane->GetActive()) {
      const Ids all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};  // 10 is deleted
      EXPECT_EQ(dm.tblOrvane->GetRecordCount(), 15);
      EXPECT_EQ(IdsForward(dm.tblOrvane), all);
      EXPECT_EQ(IdsBackward(dm.tblOrvane), all);
      dm.tblOrvane->SetRecNo(5);
      EXPECT_EQ(dm.tblOrvane->FieldByName("ID")->GetAsInteger(), 5);
      EXPECT_FALSE(dm.tblOrvane->GetCanModify());
    }
    dm.DsDatabase->SetConnected(false);
    int status = 0;
    EXPECT_EQ(waitpid(writer, &status, 0), writer);
  }
}

// A FIFO whose writer gave less than a table's header and ended: the table, asking to write too
// as it does unless told otherwise, refuses to open with "Cannot read file". The open runs in a
// process of its own that the system ends after a while, so that an open that never ends fails
// the test rather than holding it.
TEST_F(DsDbfTableFiles, ATableInAFifoThatEndsInsideItsHeaderIsRefused) {
  const std::string fifo = Path("ORVANE.DBF");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<Byte> header = dbftest::TownTableBytes();
  const pid_t writer = FeedFifo(fifo, std::vector<Byte>(header.begin(), header.begin() + 20));
  ASSERT_GT(writer, 0);
  const pid_t reader = fork();
  if (reader == 0) {
    alarm(15);
    TDataModule dm;
    AnsiString error;
    const bool opened = dm.Create(Dir, &error);
    _exit(opened ? 2 : error == "Cannot read file" ? 0 : 3);
  }
  ASSERT_GT(reader, 0);
  int status = 0;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  EXPECT_FALSE(WIFSIGNALED(status)) << "the open did not end; signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "exit " << WEXITSTATUS(status) << " (2: opened, 3: another error)";
  // Nobody reads the FIFO any more when the open broke off before the writer opened it.
  if (waitpid(writer, &status, WNOHANG) == 0) {
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
  }
}

// A FIFO's writer that gives the table and keeps the FIFO open, as a program that hands tables
// over one after another does, until it is ended (or after a while); its id.
pid_t HoldFifo(const std::string& path, const std::vector<Byte>& bytes) {
  const pid_t writer = fork();
  if (writer == 0) {
    alarm(60);
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) _exit(1);
    for (;;) pause();
  }
  return writer;
}

// Ends a writer process the test started, whatever it is doing.
void EndWriter(pid_t writer) {
  int status = 0;
  if (waitpid(writer, &status, WNOHANG) == 0) {
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
  }
}

// A table in a FIFO whose writer keeps it open after the table, and a FIFO no writer opens: the
// open ends, with the towns or with "Cannot read file". It runs in a process of its own that the
// system ends after a while, so that an open that never ends fails the test rather than holding it.
TEST_F(DsDbfTableFiles, ATableInAFifoOpensWhetherItsWriterKeepsItOpenOrNeverComes) {
  const struct {
    const char* what;
    bool writer;
  } cases[] = {{"the writer keeps it open", true}, {"no writer", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fifo = Path("ORVANE.DBF");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = c.writer ? HoldFifo(fifo, dbftest::TownTableBytes()) : 0;
    const pid_t reader = fork();
    if (reader == 0) {
      alarm(40);
      TDataModule dm;
      AnsiString error;
      const bool opened = dm.Create(Dir, &error);
      if (!c.writer) _exit(opened ? 2 : error == "Cannot read file" ? 0 : 3);
      if (!opened) _exit(3);
      const Ids all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};  // 10 is deleted
      _exit(dm.tblOrvane->GetRecordCount() == 15 && IdsForward(dm.tblOrvane) == all ? 0 : 4);
    }
    ASSERT_GT(reader, 0);
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    if (writer > 0) EndWriter(writer);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the open did not end; signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "exit " << WEXITSTATUS(status) << " (2: opened, 3: refused otherwise, 4: other towns)";
    ASSERT_EQ(unlink(fifo.c_str()), 0);
  }
}

// A search whose filter no town passes, and a town written before the table is walked: the walk
// finds it, whether the table itself appended it or the program's other table object rewrote a
// town (then refreshed, or far enough into a large table that the read-ahead block no longer
// holds it).
TEST_F(DsDbfTableFiles, ATownWrittenAfterAFilterFoundNothingIsFoundByTheNextWalk) {
  // 8000 towns: more than a read-ahead block of a filtered walk holds.
  std::vector<dbftest::TTownRow> many;
  for (Integer i = 1; i <= 8000; ++i) {
    dbftest::TTownRow town = dbftest::FixtureTowns()[std::size_t(i % 9)];
    town.Id = i;
    many.push_back(town);
  }
  const std::vector<Byte> large = dbftest::TownTableBytes(many);
  const struct {
    const char* what;
    const std::vector<Byte>* bytes;  // null: the fixture
    Integer recNo;                   // the town rewritten by the other object; 0: one appended
    bool refresh;
  } cases[] = {
      {"appended through the table", nullptr, 0, false},
      {"rewritten by the other object, then refreshed", nullptr, 3, true},
      {"rewritten by the other object far into a large table", &large, 5000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dm = c.bytes ? Open(*c.bytes) : Open();
    TDsDbfTable* t = dm->tblOrvane;
    t->SetFilter("(city = 'Ан*')"_a);
    t->SetFiltered(true);
    ASSERT_TRUE(t->GetEOF() && t->GetBOF());
    ASSERT_EQ(IdsForward(t), Ids{});
    Integer id = 16;
    if (c.recNo == 0) {
      t->Append();
      t->FieldByName("ID")->SetAsInteger(id);
      t->FieldByName("CITY")->SetAsString("Анадырь"_a);
      t->Post();
    } else {
      TDsDbfTable* other = dm->tblCountry_City;
      other->Open();
      other->SetRecNo(c.recNo);
      id = other->FieldByName("ID")->GetAsInteger();
      other->Edit();
      other->FieldByName("CITY")->SetAsString("Анапа"_a);
      other->Post();
    }
    if (c.refresh) t->Refresh();
    EXPECT_EQ(IdsForward(t), Ids{id});
    EXPECT_EQ(IdsBackward(t), Ids{id});
  }
}

TEST_F(DsDbfTableFiles, ReadOnlyTablesRefuseChanges) {
  WriteBytes(Path("ORVANE.DBF"), dbftest::TownTableBytes());
  TDataModule dm;
  dm.DsDatabase->SetDatabaseName(Dir);
  dm.tblOrvane->SetReadOnly(true);
  dm.tblOrvane->Open();
  EXPECT_FALSE(dm.tblOrvane->GetCanModify());
  EXPECT_THROW(dm.tblOrvane->Edit(), EDatabaseError);
  dm.tblOrvane->BeginBatch();
  dm.tblOrvane->EndBatch();
  dm.tblOrvane->Close();

  // A file without write permission opens for reading and searching.
  chmod(Dir.c_str(), 0755);
  chmod(Path("ORVANE.DBF").c_str(), 0444);
  const std::vector<Byte> before = Bytes();
  const bool root = geteuid() == 0;
  if (root) setfsuid(65534);
  dm.tblOrvane->SetReadOnly(false);
  EXPECT_NO_THROW(dm.tblOrvane->Open());
  if (dm.tblOrvane->GetActive()) {
    EXPECT_FALSE(dm.tblOrvane->GetCanModify());
    EXPECT_EQ(Search(dm.tblOrvane, {"(country = 'Россия*')"_a}), (Ids{1, 2, 12, 13, 15}));
    EXPECT_TRUE(dm.tblOrvane->Locate("ID", 13, {}));
    try {
      dm.tblOrvane->Edit();
      ADD_FAILURE() << "edited a read-only file";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage(), "tblOrvane: Cannot modify a read-only dataset");
    }
    dm.tblOrvane->Close();
  }
  if (root) setfsuid(0);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(DsDbfTableFiles, ConnectionRules) {
  auto dm = Open();
  dm->tblCountry_City->Open();
  // The same value again does nothing.
  dm->DsDatabase->SetExclusive(false);
  EXPECT_TRUE(dm->tblOrvane->GetActive());
  // A new value closes every table and disconnects.
  dm->DsDatabase->SetExclusive(true);
  EXPECT_FALSE(dm->DsDatabase->GetConnected());
  EXPECT_FALSE(dm->tblOrvane->GetActive());
  EXPECT_FALSE(dm->tblCountry_City->GetActive());
  // Tables then open exclusively: a second one over the same file cannot.
  dm->tblOrvane->Open();
  EXPECT_TRUE(dm->DsDatabase->GetConnected());
  EXPECT_THROW(dm->tblCountry_City->Open(), EDatabaseError);
  dm->tblOrvane->Close();
  dm->DsDatabase->SetExclusive(false);

  // Properties that need a closed table.
  dm->tblOrvane->Open();
  EXPECT_THROW(dm->tblOrvane->SetTableName("OTHER.DBF"), EDatabaseError);
  EXPECT_THROW(dm->tblOrvane->SetBufferRecords(50), EDatabaseError);
  EXPECT_THROW(dm->tblOrvane->SetReadOnly(true), EDatabaseError);
  EXPECT_THROW(dm->tblOrvane->SetDatabase(nullptr), EDatabaseError);
  dm->tblOrvane->Close();
  dm->tblOrvane->SetBufferRecords(0);
  EXPECT_EQ(dm->tblOrvane->GetBufferRecords(), 10);
  dm->tblOrvane->SetBufferRecords(3);
  dm->tblOrvane->Open();
  EXPECT_EQ(dm->tblOrvane->GetHandle()->GetBufferRecords(), 3);
  EXPECT_EQ(IdsForward(dm->tblOrvane).size(), 14u);
  EXPECT_EQ(IdsBackward(dm->tblOrvane).size(), 14u);

  // A database that sets ReadOnly makes its tables read-only.
  dm->DsDatabase->SetReadOnly(true);
  dm->tblOrvane->SetReadOnly(false);
  EXPECT_TRUE(dm->tblOrvane->GetReadOnly());
  dm->DsDatabase->SetReadOnly(false);
  // And one that sets Exclusive, exclusive ones.
  dm->DsDatabase->SetExclusive(true);
  dm->tblOrvane->SetExclusive(false);
  EXPECT_TRUE(dm->tblOrvane->GetExclusive());
  dm->DsDatabase->SetExclusive(false);

  // Freeing the database leaves its tables closed and without a database.
  dm->tblOrvane->Open();
  dm->DsDatabase->Free();
  EXPECT_FALSE(dm->tblOrvane->GetActive());
  EXPECT_EQ(dm->tblOrvane->GetDatabase(), nullptr);
}

// Another program packs the table to its first record and renames that town; a town appended
// here then lies after it, and a step back shows the town as the other program left it: the
// block read before the pack ended past the new last record, so the append starts a block of
// its own instead of growing that one.
TEST_F(DsDbfTableFiles, AStepBackAfterAnAppendSeesATownAnotherProgramChangedWhenItPackedTheTable) {
  const std::vector<dbftest::TFieldSpec> fields = {{"NAME", 'C', 10}};
  const std::string path = Path("PACKED.DBF");
  WriteBytes(path, dbftest::BuildDbf(0x03, 0, fields, {"R1", "R2"}));
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* database = new TDsDatabase(owner.get());
  database->SetDatabaseName(Dir);
  auto* table = new TDsDbfTable(owner.get());
  table->SetDatabase(database);
  table->SetTableName("packed");
  table->SetBufferRecords(4);
  table->Open();
  ASSERT_EQ(table->FieldByName("NAME")->GetAsString(), "R1");

  std::vector<Byte> packed = dbftest::BuildDbf(0x03, 0, fields, {"X1"});
  WriteBytes(path, packed);
  table->Append();
  table->FieldByName("NAME")->SetAsString("A2");
  table->Post();
  table->Prior();
  EXPECT_EQ(table->FieldByName("NAME")->GetAsString(), "X1");
  table->Close();
  const std::vector<Byte> bytes = dbftest::ReadFileBytes(path);
  EXPECT_EQ(bytes[4], 2);
}

// A program whose table leaves its connection once closed (its AfterClose handler takes the
// table off the database) still gets every other table of the connection closed on disconnecting.
class TDetachOnClose : public TObject {
 public:
  void AfterClose(TDataSet* dataSet) { static_cast<TDsDbfTable*>(dataSet)->SetDatabase(nullptr); }
};

TEST_F(DsDbfTableFiles, DisconnectingClosesEveryTableWhenOneLeavesTheConnectionAsItCloses) {
  WriteBytes(Path("ORVANE.DBF"), dbftest::TownTableBytes());
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* database = new TDsDatabase(owner.get());
  database->SetDatabaseName(Dir);
  TDetachOnClose handler;
  std::vector<TDsDbfTable*> tables;
  for (int i = 0; i < 3; ++i) {
    auto* table = new TDsDbfTable(owner.get());
    table->SetDatabase(database);
    table->SetTableName("orvane");
    table->Open();
    tables.push_back(table);
  }
  tables[0]->SetAfterClose(TDataSetNotifyEvent(&handler, &TDetachOnClose::AfterClose));
  database->SetConnected(false);
  EXPECT_FALSE(database->GetConnected());
  for (TDsDbfTable* table : tables) EXPECT_FALSE(table->GetActive());
  EXPECT_EQ(tables[0]->GetDatabase(), nullptr);
  EXPECT_EQ(tables[1]->GetDatabase(), database);
}

TEST_F(DsDbfTableFiles, FieldDefinitionsFromAClosedTable) {
  // Three descriptors named NAME, and a record count that includes deleted records.
  const std::vector<dbftest::TFieldSpec> fields = {{"NAME", 'C', 5}, {"NAME", 'N', 4}, {"NAME", 'D', 8}, {"AUTO", '+', 4}};
  std::vector<std::string> rows;
  std::vector<bool> deleted;
  for (int i = 0; i < 10; ++i) {
    rows.push_back("abcde   1        \x01\x00\x00\x00"s);
    deleted.push_back(i % 3 == 0 && i > 0);
  }
  WriteBytes(Path("DUP.DBF"), dbftest::BuildDbf(0x03, 0, fields, rows, deleted));
  TDataModule dm;
  dm.DsDatabase->SetDatabaseName(Dir);
  dm.tblOrvane->SetTableName("DUP");
  dm.tblOrvane->GetFieldDefs().Clear();
  dm.tblOrvane->GetFieldDefs().Update();  // through a temporary handle
  EXPECT_FALSE(dm.tblOrvane->GetActive());
  TFieldDefs& defs = dm.tblOrvane->GetFieldDefs();
  ASSERT_EQ(defs.GetCount(), 4);
  EXPECT_EQ(defs[0]->GetName(), "NAME");
  EXPECT_EQ(defs[1]->GetName(), "NAME_1");
  EXPECT_EQ(defs[2]->GetName(), "NAME_2");
  EXPECT_EQ(defs[0]->GetSize(), 5);
  EXPECT_EQ(defs[1]->GetDataType(), ftFloat);
  EXPECT_EQ(defs[1]->GetSize(), 0);
  EXPECT_EQ(defs[2]->GetDataType(), ftDate);
  EXPECT_EQ(defs[3]->GetDataType(), ftAutoInc);
  EXPECT_TRUE(defs[3]->GetAttributes() & faReadonly);
  dm.tblOrvane->Open();
  EXPECT_EQ(dm.tblOrvane->GetRecordCount(), 10);
  Integer visible = 0;
  for (dm.tblOrvane->First(); !dm.tblOrvane->GetEOF(); dm.tblOrvane->Next()) ++visible;
  EXPECT_EQ(visible, 7);
}

TEST_F(DsDbfTableFiles, TablesWithMemoFieldsOpenAndReadTheirMemos) {
  // A FoxPro table written by python3-dbf, with its memo file beside it.
  std::filesystem::copy_file(dbftest::FixturePath("notes_fp.dbf"), Path("NOTES.DBF"));
  std::filesystem::copy_file(dbftest::FixturePath("notes_fp.fpt"), Path("NOTES.FPT"));
  TDataModule dm;
  dm.DsDatabase->SetDatabaseName(Dir);
  dm.tblOrvane->SetTableName("NOTES");
  dm.tblOrvane->GetFieldDefs().Clear();
  dm.tblOrvane->Open();
  ASSERT_EQ(dm.tblOrvane->GetFieldCount(), 3);
  TField* note = dm.tblOrvane->FieldByName("NOTE");
  EXPECT_EQ(note->GetDataType(), ftMemo);
  EXPECT_EQ(dm.tblOrvane->FieldByName("NAME")->GetAsString(), "Ёлки"_a);
  EXPECT_EQ(note->GetAsString(), "Первая заметка"_a);
  dm.tblOrvane->Next();
  EXPECT_DOUBLE_EQ(dm.tblOrvane->FieldByName("RATIO")->GetAsFloat(), -10.125);
}

}  // namespace

namespace {

TEST_F(DsDbfTableFiles, FieldsOfOtherWritersReachTheDatasetWhole) {
  // A FoxPro table with a character field of 300 bytes, a date-time and an 8-byte double.
  const std::string note = std::string(299, 'n') + "!";
  std::string record = note + "abc";
  record += std::string("\x4D\x72\x25\x00\xB0\x15\x38\x02", 8);  // 2006-12-23 10:20:30
  record += std::string("\x00\x00\x00\x00\x00\x80\x29\x40", 8);  // 12.75
  WriteBytes(Path("OTHER.DBF"), dbftest::BuildDbf(0x30, 0, {{"NOTE", 'C', 300, 1}, {"CODE", 'C', 3},
                                                              {"STAMP", 'T', 8}, {"RATIO", 'B', 8}},
                                                  {record}));
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* database = new TDsDatabase(owner.get());
  database->SetDatabaseName(Dir);
  auto* table = new TDsDbfTable(owner.get());
  table->SetDatabase(database);
  table->SetTableName("other");
  table->Open();
  EXPECT_EQ(table->FieldByName("NOTE")->GetSize(), 300);
  EXPECT_EQ(table->FieldByName("NOTE")->GetAsString(), note);
  EXPECT_EQ(table->FieldByName("CODE")->GetAsString(), "abc");
  EXPECT_EQ(table->FieldByName("STAMP")->GetDataType(), ftDateTime);
  EXPECT_NEAR(table->FieldByName("STAMP")->GetAsDateTime(), EncodeDate(2006, 12, 23) + EncodeTime(10, 20, 30, 0),
              1e-9);
  EXPECT_EQ(table->FieldByName("RATIO")->GetDataType(), ftFloat);
  EXPECT_EQ(table->FieldByName("RATIO")->GetAsFloat(), 12.75);
}

// A record appended with only its name set stores the other fields as empty in the form each
// field's kind gives the empty value: blanks for the fields held as text, zero bytes for binary
// ones (a binary field of blanks reads elsewhere as a number such as 538976288, or as a memo
// at block 538976288 that no memo file holds), the placeholder 01 00 00 00 for an
// auto-increment field.
TEST_F(DsDbfTableFiles, ANewRecordLeavesItsFieldsEmptyInTheirOwnFormForOtherPrograms) {
  const struct {
    const char* what;
    Byte version;
    std::vector<dbftest::TFieldSpec> fields;
    std::string stored;  // the new record after its deletion byte and NAME
  } cases[] = {
      {"FoxPro", 0x30,
       {{"NAME", 'C', 4}, {"N", 'I', 4}, {"NOTE", 'M', 4}, {"STAMP", 'T', 8}, {"RATIO", 'B', 8}, {"PRICE", 'Y', 8},
        {"DAY", 'D', 8}, {"OK", 'L', 1}, {"NUM", 'N', 5, 1}},
       std::string(32, '\0') + std::string(14, ' ')},
      {"dBASE VII", 0x04,
       {{"NAME", 'C', 4}, {"N", 'I', 4}, {"AUTO", '+', 4}, {"WHEN", '@', 8}, {"RATE", 'O', 8}, {"NUM", 'N', 5, 1}},
       std::string(4, '\0') + std::string("\x01\0\0\0", 4) + std::string(16, '\0') + std::string(5, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("BINARY.DBF");
    WriteBytes(path, dbftest::BuildDbf(c.version, 0, c.fields));
    std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
    auto* database = new TDsDatabase(owner.get());
    database->SetDatabaseName(Dir);
    auto* table = new TDsDbfTable(owner.get());
    table->SetDatabase(database);
    table->SetTableName("binary");
    table->Open();
    table->Append();
    table->FieldByName("NAME")->SetAsString("ABCD");
    table->Post();
    table->Close();

    const std::vector<Byte> bytes = dbftest::ReadFileBytes(path);
    const Integer headerSize = bytes[8] | bytes[9] << 8;
    const Integer recordSize = bytes[10] | bytes[11] << 8;
    ASSERT_GE(bytes.size(), std::size_t(headerSize + recordSize));
    const std::string record(reinterpret_cast<const char*>(bytes.data()) + headerSize, std::size_t(recordSize));
    EXPECT_EQ(record, " ABCD" + c.stored);
  }
}

// A Visual FoxPro table keeps a bit per nullable field in its "_NULLFLAGS" system field; other
// programs read a field whose bit is set as null whatever the field holds. A record appended
// with all six nullable fields set must say so in its flags: flags of blanks (0x20) set bit 5, so
// another program read the sixth field the user had typed as null.
TEST_F(DsDbfTableFiles, ARecordAppendedToAFoxProTableFlagsNoneOfItsFieldsNullForOtherPrograms) {
  const char* python = "/usr/bin/python3";
  if (!std::filesystem::exists(python) ||
      std::system((std::string(python) + " -c 'import dbf, dbfread' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-dbf and python3-dbfread are not installed (scripts/setup --tools installs them); "
                    "the check through other programs did not run";
  const std::string path = Path("NULLS.DBF");
  const std::string make = std::string(python) +
                           " -c \"import dbf, sys; t = dbf.Table(sys.argv[1], 'A C(4) NULL; B C(4) NULL; "
                           "C C(4) NULL; D C(4) NULL; E C(4) NULL; F C(4) NULL', dbf_type='vfp', "
                           "codepage='cp1251'); t.open(dbf.READ_WRITE); t.close()\" " +
                           path;
  ASSERT_EQ(std::system(make.c_str()), 0);

  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* database = new TDsDatabase(owner.get());
  database->SetDatabaseName(Dir);
  auto* table = new TDsDbfTable(owner.get());
  table->SetDatabase(database);
  table->SetTableName("nulls");
  table->Open();
  table->Append();
  for (const char* name : {"A", "B", "C", "D", "E", "F"})
    table->FieldByName(name)->SetAsString(AnsiString(name) + name + name + name);
  table->Post();
  table->Close();
  table->Open();
  table->First();
  EXPECT_EQ(table->FieldByName("F")->GetAsString(), "FFFF");
  table->Close();

  const std::string read = std::string(python) +
                           " -c \"import dbf, dbfread, sys\n"
                           "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
                           "print('|'.join(str(v).strip() for v in t[0]))\n"
                           "print(next(iter(dbfread.DBF(sys.argv[1])))['_NULLFLAGS'])\" " +
                           path + " 2>&1";
  std::string output;
  FILE* pipe = popen(read.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << output;
  EXPECT_EQ(output, "AAAA|BBBB|CCCC|DDDD|EEEE|FFFF\nb'\\x00'\n");
}

// A Visual FoxPro table says a nullable field is null by its bit in the "_NULLFLAGS" system
// field (the n-th nullable field has bit n), not by the field's bytes: an integer set to null
// holds zero bytes. A field the user types into must lose its bit, one the user clears must get
// it, or every other program reads the typed value as null and the cleared one as a value.
TEST_F(DsDbfTableFiles, AFoxProFieldEditedToOrFromNullKeepsItsNullFlagForOtherPrograms) {
  std::vector<Byte> bytes = dbftest::BuildDbf(
      0x30, 0x03, {{"A", 'C', 4}, {"B", 'N', 6, 2}, {"C", 'I', 4}, {"D", 'C', 4}, {"_NULLFLAGS", '0', 1}},
      {"    " "  1.50" "\x07\0\0\0"s "dddd" "\x05"s,    // A and C null
       "eeee" "  2.50" "\x08\0\0\0"s "hhhh" "\x0A"s});  // B and D null, whatever their bytes hold
  // Descriptors as FoxPro writes them: the field's place in the record and its flags (nullable;
  // the flags field is a nullable system field).
  const Byte places[] = {1, 5, 11, 15, 19};
  for (std::size_t field = 0; field < 5; ++field) {
    bytes[32 + field * 32 + 12] = places[field];
    bytes[32 + field * 32 + 18] = field < 4 ? 0x02 : 0x05;
  }
  const std::string path = Path("NULLS.DBF");
  WriteBytes(path, bytes);

  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* database = new TDsDatabase(owner.get());
  database->SetDatabaseName(Dir);
  auto* table = new TDsDbfTable(owner.get());
  table->SetDatabase(database);
  table->SetTableName("nulls");
  table->Open();
  EXPECT_TRUE(table->FieldByName("A")->GetIsNull());
  EXPECT_TRUE(table->FieldByName("C")->GetIsNull());  // its zero bytes are no 0
  EXPECT_EQ(table->FieldByName("B")->GetAsFloat(), 1.5);
  for (const char* filter : {"D = 'h*'", "B > 2"}) {
    table->SetFilter(filter);
    table->SetFiltered(true);
    EXPECT_TRUE(table->GetEOF()) << filter;
    table->SetFiltered(false);
  }
  table->Next();
  EXPECT_TRUE(table->FieldByName("B")->GetIsNull());
  EXPECT_TRUE(table->FieldByName("D")->GetIsNull());
  table->First();
  table->Edit();
  table->FieldByName("A")->SetAsString("XXXX");
  table->FieldByName("B")->Clear();
  table->Post();
  table->Next();
  table->Edit();
  table->FieldByName("C")->Clear();
  table->Post();
  // New records: a field left as it came says nothing of null, one the user clears does.
  table->Append();
  table->FieldByName("A")->SetAsString("NNNN");
  table->Post();
  table->Append();
  table->FieldByName("C")->Clear();
  table->Post();
  table->Close();

  const std::vector<Byte> written = dbftest::ReadFileBytes(path);
  const Integer headerSize = written[8] | written[9] << 8;
  const Integer recordSize = written[10] | written[11] << 8;
  ASSERT_GE(written.size(), std::size_t(headerSize + 2 * recordSize));
  EXPECT_EQ(written[std::size_t(headerSize + recordSize - 1)], 0x06);      // B and C null, A not
  EXPECT_EQ(written[std::size_t(headerSize + 2 * recordSize - 1)], 0x0E);  // B, C and D null
  ASSERT_GE(written.size(), std::size_t(headerSize + 4 * recordSize));
  EXPECT_EQ(written[std::size_t(headerSize + 3 * recordSize - 1)], 0x00);
  EXPECT_EQ(written[std::size_t(headerSize + 4 * recordSize - 1)], 0x04);

  table->Open();
  EXPECT_EQ(table->FieldByName("A")->GetAsString(), "XXXX");
  EXPECT_TRUE(table->FieldByName("B")->GetIsNull());
  EXPECT_TRUE(table->FieldByName("C")->GetIsNull());
  table->Next();
  EXPECT_TRUE(table->FieldByName("C")->GetIsNull());
  EXPECT_TRUE(table->FieldByName("B")->GetIsNull());
  // The readers a grid loads its columns with say so too, record by record and for many at once.
  std::vector<Byte> first, last(table->GetActiveRecordBuffer(), table->GetActiveRecordBuffer() + recordSize);
  table->First();
  first.assign(table->GetActiveRecordBuffer(), table->GetActiveRecordBuffer() + recordSize);
  const TRecordBuffer second = last.data();
  const TRecordBuffer records[] = {first.data(), second};
  for (const char* name : {"B", "D"}) {
    TFieldDirectRead read;
    ASSERT_TRUE(FindFieldDirectRead(table->FieldByName(name), read)) << name;
    AnsiString text;
    double number = 0;
    EXPECT_FALSE(read.Text ? read.Text(read.Source, second, text) : read.Float(read.Source, second, number)) << name;
    if (read.StoredTexts) {
      TFieldStoredText texts[2];
      read.StoredTexts(read.Source, records, 2, texts);
      EXPECT_EQ(texts[0].Length, 4);
      EXPECT_EQ(texts[1].Length, -1);
    } else {
      double numbers[2] = {0, 0};
      bool assigned[2] = {true, true};
      read.Floats(read.Source, records, 1, numbers, assigned);  // A lone record reads alone
      EXPECT_FALSE(assigned[0]);  // cleared by the user
      read.Floats(read.Source, records, 2, numbers, assigned);
      EXPECT_FALSE(assigned[1]);
    }
  }
  table->Close();

  const char* python = "/usr/bin/python3";
  if (!std::filesystem::exists(python) || std::system((std::string(python) + " -c 'import dbf' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-dbf is not installed (scripts/setup --tools installs it); the check through another program did not run";
  const std::string read = std::string(python) +
                           " -c \"import dbf, sys\n"
                           "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
                           "for r in t: print('|'.join('NULL' if v is dbf.Null else str(v).strip() for v in r))\" " +
                           path + " 2>&1";
  std::string output;
  FILE* pipe = popen(read.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << output;
  EXPECT_EQ(output, "XXXX|NULL|NULL|dddd\neeee|NULL|NULL|NULL\nNNNN|None|0|\n|None|NULL|\n");
}

// Another writer may place the null flags before the fields they speak of; a new record still
// flags only the fields the user clears.
TEST_F(DsDbfTableFiles, ANewFoxProRecordFlagsOnlyTheFieldsTheUserClearsWhereverItsFlagsLie) {
  std::vector<Byte> bytes =
      dbftest::BuildDbf(0x30, 0x03, {{"_NULLFLAGS", '0', 1}, {"A", 'C', 4}, {"B", 'C', 4}, {"C", 'C', 4}});
  for (std::size_t field = 0; field < 4; ++field) bytes[32 + field * 32 + 18] = field == 0 ? 0x05 : 0x02;
  WriteBytes(Path("FIRST.DBF"), bytes);
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* database = new TDsDatabase(owner.get());
  database->SetDatabaseName(Dir);
  auto* table = new TDsDbfTable(owner.get());
  table->SetDatabase(database);
  table->SetTableName("first");
  table->Open();
  table->Append();
  table->FieldByName("A")->SetAsString("AAAA");
  table->FieldByName("C")->Clear();
  table->Post();
  table->Close();
  const std::vector<Byte> written = dbftest::ReadFileBytes(Path("FIRST.DBF"));
  const std::size_t headerSize = std::size_t(written[8] | written[9] << 8);
  ASSERT_GT(written.size(), headerSize + 1);
  EXPECT_EQ(written[headerSize + 1], 0x04);  // C, the third nullable field; B untouched
}

}  // namespace

namespace {

// The bytes of a field of a record of the fixture copy, padded with blanks to `length`.
void PutField(std::vector<Byte>& bytes, Integer recNo, Integer offset, Integer length, const std::string& text) {
  const std::size_t at = std::size_t(kTownHeaderSize + (recNo - 1) * kTownRecordSize + offset);
  for (Integer i = 0; i < length; ++i) bytes[at + std::size_t(i)] = i < Integer(text.size()) ? Byte(text[std::size_t(i)]) : ' ';
}

// The direct reader's answer for the current record, as the field's own read gives it.
struct TDirectAnswer {
  bool HasValue = false;
  AnsiString Text;
  double Float = 0;
};

TDirectAnswer ReadDirect(TField* field, const TFieldDirectRead& read) {
  TDirectAnswer a;
  const TRecordBuffer record = field->GetDataSet()->GetActiveRecordBuffer();
  if (read.Text) {
    a.HasValue = read.Text(read.Source, record, a.Text);
    if (static_cast<TStringField*>(field)->GetFixedChar() && static_cast<TStringField*>(field)->GetTransliterate())
      while (!a.Text.empty() && a.Text.back() == ' ') a.Text.pop_back();
  } else {
    a.HasValue = read.Float(read.Source, record, a.Float);
  }
  return a;
}

TDirectAnswer ReadOwn(TField* field, const TFieldDirectRead& read) {
  TDirectAnswer a;
  if (read.Text)
    a.HasValue = static_cast<TStringField*>(field)->GetValueText(a.Text);
  else
    a.HasValue = static_cast<orv::TRealField*>(field)->GetValueFloat(a.Float);
  return a;
}

}  // namespace

TEST_F(DsDbfTableFiles, DirectFieldReadsGiveWhatTheFieldsThemselvesRead) {
  // Texts and numbers in every form a writer may leave: blank, cut by a zero byte, with leading
  // blanks, Cyrillic in cp866, filling the field; numbers right- and left-aligned, signed, with
  // fewer or more decimals than declared, exponents and junk, blanks or junk among the digits.
  std::vector<Byte> bytes = dbftest::TownTableBytes();
  const std::string texts[] = {"", std::string("ab\0cd", 5), "  lead", "\x8c\xae\xe1\xaa\xa2\xa0",
                               std::string(40, 'x'), "tail  "};
  const std::string numbers[] = {"", "  -0.5000", "12.5", "   +3.1416", " 1234567.8", "1e3",
                                 "abc", "   -   ", "  12.34567", "0000.0001", "   3 .0000", "   !5.0000",
                                 "1  25.0000", "     .5000"};
  for (Integer recNo = 1; recNo <= 15; ++recNo) {
    const std::string& text = texts[std::size_t(recNo) % std::size(texts)];
    PutField(bytes, recNo, 30, 40, text);
    PutField(bytes, recNo, 5, 25, texts[std::size_t(recNo + 1) % std::size(texts)].substr(0, 25));
    PutField(bytes, recNo, 110, 10, numbers[std::size_t(recNo) % std::size(numbers)]);
    PutField(bytes, recNo, 120, 10, numbers[std::size_t(recNo + 3) % std::size(numbers)]);
  }
  auto dm = Open(bytes);
  TDsDbfTable* t = dm->tblOrvane;
  // The text fields get a text reader, the number fields read as doubles a float reader.
  Integer withText = 0, withFloat = 0;
  std::vector<std::pair<TField*, TFieldDirectRead>> reads;
  for (Integer i = 0; i < t->GetFields().GetCount(); ++i) {
    TField* field = t->GetFields()[i];
    TFieldDirectRead read;
    if (!FindFieldDirectRead(field, read)) continue;
    withText += read.Text != nullptr;
    withFloat += read.Float != nullptr;
    reads.emplace_back(field, read);
  }
  EXPECT_EQ(withText, 6);
  EXPECT_EQ(withFloat, 4);
  auto check = [&](const char* when) {
    for (const auto& [field, read] : reads) {
      const TDirectAnswer direct = ReadDirect(field, read), own = ReadOwn(field, read);
      const std::string where = std::string(when) + " record " + std::to_string(t->GetRecNo()) + " " + field->GetFieldName();
      ASSERT_EQ(direct.HasValue, own.HasValue) << where;
      ASSERT_EQ(direct.Text, own.Text) << where;
      ASSERT_EQ(std::memcmp(&direct.Float, &own.Float, sizeof(double)), 0) << where;
    }
  };
  for (t->First(); !t->GetEOF(); t->Next()) check("browsing");
  // A record being edited reads its edited values.
  t->SetRecNo(2);
  t->Edit();
  t->FieldByName("CITY")->SetAsString("Новый"_a);
  t->FieldByName("LON")->SetAsFloat(-7.25);
  check("editing");
  t->Cancel();
  // Fixed-width texts lose their trailing blanks as the field trims them.
  static_cast<TStringField*>(t->FieldByName("CITY"))->SetFixedChar(true);
  for (t->First(); !t->GetEOF(); t->Next()) check("fixed-width");

  // Nothing for the fields of a closed table.
  dm->tblCountry_City->Open();
  TField* closedCity = dm->tblCountry_City->FieldByName("CITY");
  TFieldDirectRead read;
  EXPECT_TRUE(FindFieldDirectRead(closedCity, read));
  dm->tblCountry_City->SetActive(false);
  if (dm->tblCountry_City->GetFields().GetCount() > 0) {
    EXPECT_FALSE(FindFieldDirectRead(dm->tblCountry_City->GetFields()[0], read));
    EXPECT_EQ(read.Text, nullptr);
    EXPECT_EQ(read.Float, nullptr);
  }
}

namespace database_description_test {

// A module whose handlers a description names for the database's events.
class TConnectionModule : public TComponent {
  ORV_CLASS(TConnectionModule, TComponent)
 public:
  explicit TConnectionModule(TComponent* owner) : TComponent(owner) {}
  void GetChildren(TGetChildProc proc, TComponent* root) override {
    for (Integer i = 0; i < GetComponentCount(); ++i) proc(GetComponent(i));
  }
  void DatabaseBeforeConnect(TObject*) {}
  void DatabaseAfterConnect(TObject*) {}
  void DatabaseBeforeDisconnect(TObject*) {}
  void DatabaseAfterDisconnect(TObject*) {}
  void DatabaseLogin(TObject*, const AnsiString&, const AnsiString&) {}
};

ORV_PUBLISH(TConnectionModule) {
  using T = TConnectionModule;
  p.Method("DatabaseBeforeConnect", &T::DatabaseBeforeConnect);
  p.Method("DatabaseAfterConnect", &T::DatabaseAfterConnect);
  p.Method("DatabaseBeforeDisconnect", &T::DatabaseBeforeDisconnect);
  p.Method("DatabaseAfterDisconnect", &T::DatabaseAfterDisconnect);
  p.Method("DatabaseLogin", &T::DatabaseLogin);
}

}  // namespace database_description_test

// Every name the database component publishes, set by a description, read and written back in
// the component's own order. Exclusive and ReadOnly, read after Connected, leave the connection
// to be made once loaded.
TEST(DsDatabaseDescription, EveryPublishedNameIsReadAndWrittenBack) {
  using database_description_test::TConnectionModule;
  const std::string text =
      "object Module: TConnectionModule\n"
      "  object Database: TDsDatabase\n"
      "    Connected = True\n"
      "    DatabaseName = '/tmp/towns/'\n"
      "    Exclusive = True\n"
      "    ReadOnly = True\n"
      "    AfterConnect = DatabaseAfterConnect\n"
      "    AfterDisconnect = DatabaseAfterDisconnect\n"
      "    BeforeConnect = DatabaseBeforeConnect\n"
      "    BeforeDisconnect = DatabaseBeforeDisconnect\n"
      "    OnLogin = DatabaseLogin\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TConnectionModule, orv::FreeDeleter> root{new TConnectionModule(nullptr)};
  root->SetName("Module");
  orv::ReadComponentFromText(root.get(), text);
  auto* database = dynamic_cast<TDsDatabase*>(root->FindComponent("Database"));
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(database->GetOnLogin(), TLoginEvent(root.get(), &TConnectionModule::DatabaseLogin));
  EXPECT_EQ(database->GetAfterConnect(), TNotifyEvent(root.get(), &TConnectionModule::DatabaseAfterConnect));
  EXPECT_EQ(database->GetDatabaseName(), "/tmp/towns/");
  EXPECT_TRUE(database->GetExclusive());
  EXPECT_TRUE(database->GetReadOnly());
  EXPECT_TRUE(database->GetConnected());
  EXPECT_EQ(orv::WriteComponentToText(root.get()), text);

  // A folder asks for no login: the database has no login prompt to switch on, and a
  // description naming one is refused as for any name the component lacks.
  std::unique_ptr<TConnectionModule, orv::FreeDeleter> prompted{new TConnectionModule(nullptr)};
  prompted->SetName("Module");
  try {
    orv::ReadComponentFromText(prompted.get(),
                               "object Module: TConnectionModule\n"
                               "  object Database: TDsDatabase\n"
                               "    LoginPrompt = True\n"
                               "  end\n"
                               "end\n");
    ADD_FAILURE() << "LoginPrompt was read";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.GetMessage().c_str()).find("Property LoginPrompt does not exist"), std::string::npos)
        << e.GetMessage().c_str();
  }
}

// Every name the table component publishes beside the dataset's events, set by a description to
// a value other than its default: read, in force once the table opens, and written back.
TEST(DsDbfTableDescription, EveryPublishedNameIsReadTakesEffectAndIsWrittenBack) {
  using database_description_test::TConnectionModule;
  dbftest::TTempDir temp;
  const std::vector<dbftest::TFieldSpec> fields = {{"ID", 'N', 3}, {"CITY", 'C', 8}};
  WriteBytes(temp.Path("TOWNS.DBF"), dbftest::BuildDbf(0x03, 0x65, fields, {"  1\x8c\xae\xe1\xaa\xa2\xa0", "  2abc", "  3ABD"},
                                                      {false, true, false}));
  const std::string text =
      "object Module: TConnectionModule\n"
      "  object Database: TDsDatabase\n"
      "    Connected = True\n"
      "    DatabaseName = '" + temp.Dir + "'\n"
      "  end\n"
      "  object Table: TDsDbfTable\n"
      "    Active = True\n"
      "    AutoCalcFields = False\n"
      "    FieldDefs = <\n"
      "      item\n"
      "        Name = 'ID'\n"
      "        DataType = ftFloat\n"
      "      end\n"
      "      item\n"
      "        Name = 'CITY'\n"
      "        DataType = ftString\n"
      "        Size = 8\n"
      "      end>\n"
      "    Filter = 'city = ''ab*'''\n"
      "    Filtered = True\n"
      "    FilterOptions = [foCaseInsensitive]\n"
      "    BufferRecords = 2\n"
      "    CodePage = dBASE_RUS_cp866\n"
      "    Database = Database\n"
      "    Exclusive = True\n"
      "    ReadOnly = True\n"
      "    ShowDeleted = True\n"
      "    TableName = 'towns'\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TConnectionModule, orv::FreeDeleter> root{new TConnectionModule(nullptr)};
  root->SetName("Module");
  orv::ReadComponentFromText(root.get(), text);
  auto* table = dynamic_cast<TDsDbfTable*>(root->FindComponent("Table"));
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->GetActive());
  EXPECT_FALSE(table->GetAutoCalcFields());
  EXPECT_EQ(table->GetHandle()->GetBufferRecords(), 2);
  EXPECT_FALSE(table->GetCanModify());
  // The deleted record shows, and the filter ignores case.
  EXPECT_EQ(IdsForward(table), (Ids{2, 3}));
  // Opened exclusively: nobody else opens the file.
  TDsCustomHandle* other = nullptr;
  EXPECT_EQ(DbfOpenTable(temp.Path("TOWNS.DBF"), true, false, nullptr, other), dsErrCannotOpenFile);
  // The code page translates the text fields.
  table->SetFiltered(false);
  EXPECT_EQ(table->FieldByName("CITY")->GetAsString(), "Москва"_a);
  table->SetFiltered(true);
  EXPECT_EQ(orv::WriteComponentToText(root.get()), text);
}

// A walk reads each block of records from the file as it comes to it: what another table object
// deleted or changed past the walker's block meanwhile is seen without a refresh.
TEST_F(DsDbfTableFiles, AWalkPastItsBlockSeesWhatAnotherTableObjectWroteMeanwhile) {
  auto dm = Open();
  TDsDbfTable* walking = dm->tblOrvane;
  TDsDbfTable* writing = dm->tblCountry_City;
  walking->Close();
  walking->SetBufferRecords(2);
  walking->Open();
  walking->First();
  ASSERT_EQ(walking->GetHandle()->GetBlockFirst(), 1);
  ASSERT_EQ(walking->GetHandle()->GetBlockCount(), 2);
  writing->Open();
  writing->SetRecNo(8);
  writing->Delete();
  writing->SetRecNo(12);
  writing->Edit();
  writing->FieldByName("CITY")->SetAsString("Другой"_a);
  writing->Post();
  Ids ids;
  AnsiString city12;
  for (; !walking->GetEOF(); walking->Next()) {
    ids.push_back(walking->FieldByName("ID")->GetAsInteger());
    if (ids.back() == 12) city12 = walking->FieldByName("CITY")->GetAsString();
  }
  EXPECT_EQ(ids, (Ids{1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15}));
  EXPECT_EQ(city12, "Другой"_a);
}

// The same for what another program writes straight into the file, past every table object of
// this process.
TEST_F(DsDbfTableFiles, AWalkPastItsBlockSeesWhatAnotherProgramWroteMeanwhile) {
  auto dm = Open();
  TDsDbfTable* walking = dm->tblOrvane;
  walking->Close();
  walking->SetBufferRecords(2);
  walking->Open();
  walking->First();
  ASSERT_EQ(walking->GetHandle()->GetBlockCount(), 2);
  {
    std::fstream file(Path("ORVANE.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.is_open());
    file.seekp(kTownHeaderSize + 7 * kTownRecordSize);
    file.put('*');
    // CITY lies after the deletion byte, ID (4) and COUNTRY (25).
    std::string city = "Other";
    city.resize(40, ' ');
    file.seekp(kTownHeaderSize + 11 * kTownRecordSize + 1 + 4 + 25);
    file.write(city.data(), std::streamsize(city.size()));
  }
  Ids ids;
  AnsiString city12;
  for (; !walking->GetEOF(); walking->Next()) {
    ids.push_back(walking->FieldByName("ID")->GetAsInteger());
    if (ids.back() == 12) city12 = walking->FieldByName("CITY")->GetAsString();
  }
  EXPECT_EQ(ids, (Ids{1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15}));
  EXPECT_EQ(city12, "Other"_a);
}

// A walk from a record the program went to reads blocks of BufferRecords from that record on (5 to
// 7 here): after steps on to 7 and back to 5, the step back to 4 reads the town from the file as
// another program left it, where it was taken from a block read before that program wrote.
TEST_F(DsDbfTableFiles, AWalkFromARecordNumberSetSeesWhatAnotherProgramWroteBehindIt) {
  auto dm = Open();
  TDsDbfTable* walking = dm->tblOrvane;
  walking->Close();
  walking->SetBufferRecords(3);
  walking->Open();
  walking->First();
  walking->SetRecNo(5);
  Ids ids;
  for (int i = 0; i < 2; ++i) {
    walking->Next();
    ids.push_back(walking->FieldByName("ID")->GetAsInteger());
  }
  for (int i = 0; i < 2; ++i) {
    walking->Prior();
    ids.push_back(walking->FieldByName("ID")->GetAsInteger());
  }
  ASSERT_EQ(ids, (Ids{6, 7, 6, 5}));
  {
    std::fstream file(Path("ORVANE.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.is_open());
    std::string city = "Other";
    city.resize(40, ' ');
    file.seekp(kTownHeaderSize + 3 * kTownRecordSize + 1 + 4 + 25);
    file.write(city.data(), std::streamsize(city.size()));
  }
  walking->Prior();
  ASSERT_EQ(walking->FieldByName("ID")->GetAsInteger(), 4);
  EXPECT_EQ(walking->FieldByName("CITY")->GetAsString(), "Other"_a);
}

namespace {

// 2000 towns at latitude 0 but for the IDs in `north`, at latitude 60; with `deleteSouth` the
// others are marked deleted.
std::vector<Byte> ManyTowns(const Ids& north, bool deleteSouth) {
  std::vector<dbftest::TTownRow> towns;
  for (Integer id = 1; id <= 2000; ++id) {
    const bool up = std::find(north.begin(), north.end(), id) != north.end();
    towns.push_back({id, "Россия"_a, "Город"_a, 30.0, up ? 60.0 : 0.0, 30.0, 0.0, false, deleteSouth && !up});
  }
  return dbftest::TownTableBytes(towns);
}

// Another program moves town `id` to latitude 60 and clears its deletion mark, writing straight
// into the file.
void MoveNorthFromOutside(const std::string& path, Integer id) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file.is_open());
  const Int64 at = kTownHeaderSize + Int64(id - 1) * kTownRecordSize;
  file.seekp(at);
  file.put(' ');
  // LAT lies after the deletion byte, ID (4), COUNTRY (25), CITY (40), four texts (40) and LON (10).
  file.seekp(at + 1 + 4 + 25 + 40 + 40 + 10);
  file.write("   60.0000", 10);
}

}  // namespace

// A step of a walk passes over the towns the filter or the deletion mark hides reading ahead in
// large blocks. A town that another program makes visible between two steps, past the records
// that the block of BufferRecords the last step stopped in holds, is found by the next step and
// by a bulk read from there, as the file now stands.
TEST_F(DsDbfTableFiles, AWalkFindsATownAnotherProgramMadeVisibleBetweenTwoSteps) {
  for (const bool filtered : {true, false}) {
    for (const bool bulk : {false, true}) {
      SCOPED_TRACE(std::string(filtered ? "filter, " : "deletion marks, ") + (bulk ? "bulk read" : "Next"));
      auto dm = Open(ManyTowns({1, 995}, !filtered));
      TDsDbfTable* table = dm->tblOrvane;
      if (filtered) {
        table->SetFilter("LAT >= 50");
        table->SetFiltered(true);
      }
      table->First();
      ASSERT_EQ(table->FieldByName("ID")->GetAsInteger(), 1);
      table->Next();
      ASSERT_EQ(table->FieldByName("ID")->GetAsInteger(), 995);
      // The step read on past the town it stopped at, beyond town 1005.
      ASSERT_GE(table->GetHandle()->GetBlockFirst() + table->GetHandle()->GetBlockCount() - 1, 1005);
      MoveNorthFromOutside(Path("ORVANE.DBF"), 1005);
      Ids ids;
      if (bulk) {
        std::unique_ptr<TDataSetBulkRead> read = FindDataSetBulkRead(table);
        ASSERT_NE(read, nullptr);
        const TDsCustomField* id = table->GetHandle()->GetHeader()->FindField("ID");
        TRecordBuffer records[16];
        for (Integer got; (got = read->NextRecords(records, 16)) > 0;)
          for (Integer i = 0; i < got; ++i) ids.push_back(id->AsInteger(records[i]));
      } else {
        for (; !table->GetEOF(); table->Next()) ids.push_back(table->FieldByName("ID")->GetAsInteger());
      }
      EXPECT_EQ(ids, (Ids{995, 1005}));
    }
  }
}

// A walk from the first town learns how far the towns are all hidden, and later walks pass over
// them unread while the file's stamp stays as it was. A walk that learns after another program
// wrote takes what it passes from the file, not from the records of a block read before that
// write: a town the other program moved into the filter there is found by the walks after it.
TEST_F(DsDbfTableFiles, ATownAnotherProgramMovedIntoTheFilterIsFoundByTheWalksAfterIt) {
  auto dm = Open(ManyTowns({3, 40}, false));
  TDsDbfTable* table = dm->tblOrvane;
  table->SetFilter("LAT >= 50");
  table->SetFiltered(true);
  table->First();
  ASSERT_EQ(table->FieldByName("ID")->GetAsInteger(), 3);
  ASSERT_EQ(table->GetHandle()->GetBlockFirst(), 1);
  MoveNorthFromOutside(Path("ORVANE.DBF"), 2);
  // The stamp tells a later write from this one only once the file's clock has moved on.
  for (orv::TFileStamp stamp; table->GetHandle()->GetFile()->GetStamp(stamp) && !stamp.Settled;)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto walk = [table] {
    Ids ids;
    for (table->First(); !table->GetEOF(); table->Next()) ids.push_back(table->FieldByName("ID")->GetAsInteger());
    return ids;
  };
  walk();
  EXPECT_EQ(walk(), (Ids{2, 3, 40}));
  EXPECT_EQ(walk(), (Ids{2, 3, 40}));
}
