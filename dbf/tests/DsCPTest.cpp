/*
 * Checks the translation of bytes between the drivers' code pages and Windows-1251, along with the
 * driver bytes, the names and the upper case table. Expected tables are read from a text fixture
 * by ReferenceTables and compared entry by entry in ExpectTable; other expectations stand in the
 * tests as plain bytes. The last test sends the same translation through a table on disk: it
 * builds an image in a temporary folder, opens it, edits a record, closes the table and looks at
 * the raw bytes.
 */
#include "dbf/DsCP.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dbf/DsDatabase.h"
#include "dbf/DsDbfTable.h"
#include "dbf/tests/DbfTestSupport.h"
#include "platform/runtime/AnsiString.h"

namespace {

// The tables that Python's codecs give for the code page rules (make_fixtures.py).
std::map<std::string, std::vector<Byte>> ReferenceTables() {
  std::map<std::string, std::vector<Byte>> tables;
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/dbf/tests/fixtures/codepages.txt");
  std::string line;
  // A line holds three words: codec, kind and one unbroken run of hex digits. If the file cannot
  // be opened the loop never runs and the map comes back empty, so callers test count() before
  // at().
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string codec, kind, hex;
    words >> codec >> kind >> hex;
    std::vector<Byte> bytes;
    // Two digits make a byte, so "80C0" gives 0x80 and 0xC0; a single digit left at the end is
    // dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<Byte>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    tables[codec + " " + kind] = bytes;
  }
  return tables;
}

void ExpectTable(const Byte* actual, const std::vector<Byte>& expected, const std::string& what) {
  // The size is checked before the loop indexes the vector. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  ASSERT_EQ(expected.size(), 256u) << what;
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(int(actual[b]), int(expected[b])) << what << " at byte 0x" << std::hex << b;
}

TEST(DsCP, DriverTableMatchesTheHeaderBytesAndNames) {
  EXPECT_EQ(DsDriverByte(dBASE_RUS_cp866), 0x26);
  EXPECT_STREQ(DsDriverName(dBASE_RUS_cp866), "db866ru0");
  EXPECT_EQ(DsDriverByte(ascii_ANSI), 0x57);
  EXPECT_STREQ(DsDriverName(ascii_ANSI), "DBWINUS0");
  EXPECT_EQ(DsDriverByte(Access_General), 0x5A);
  EXPECT_EQ(DsDriverByte(WEurope_ANSI), 0x58);
  // WEurope_ANSI must stay the last enumerator, because the loops from 0 to CP_TYPE_COUNT take
  // every value below the count for a driver.
  EXPECT_EQ(static_cast<int>(WEurope_ANSI), CP_TYPE_COUNT - 1);
  // Two pairs of drivers share a byte; two share a name.
  EXPECT_EQ(DsDriverByte(Paradox_ANSI_HEBREW), DsDriverByte(Paradox_ascii));
  EXPECT_EQ(DsDriverByte(Pdox_ANSI_Turkish), DsDriverByte(Pdox_ascii_Japan));
  EXPECT_STREQ(DsDriverName(Paradox_ascii), DsDriverName(Pdox_ascii_Japan));

  EXPECT_STREQ(DsCodePageName(dBASE_RUS_cp866), "dBASE_RUS_cp866");
  CP_TYPE cp = ascii_ANSI;
  EXPECT_TRUE(DsCodePageFromName("Paradox_Cyrr_866", cp));
  EXPECT_EQ(cp, Paradox_Cyrr_866);
  // The lookup minds the case of letters, and a failed one leaves the output as it was: cp still
  // holds the driver found before.
  EXPECT_FALSE(DsCodePageFromName("dbase_rus_cp866", cp));
  EXPECT_EQ(cp, Paradox_Cyrr_866);
  for (Integer i = 0; i < CP_TYPE_COUNT; ++i) {
    const auto c = static_cast<CP_TYPE>(i);
    // Going from driver to name and back would give a different driver if two of them shared an
    // enumerator name.
    ASSERT_TRUE(DsCodePageFromName(DsCodePageName(c), cp));
    EXPECT_EQ(cp, c);
    EXPECT_LE(std::string(DsDriverName(c)).size(), 8u);
  }
}

TEST(DsCP, IdentityDriversPassEveryByte) {
  int identity = 0;
  for (Integer i = 0; i < CP_TYPE_COUNT; ++i)
    if (DsIsIdentityCodePage(static_cast<CP_TYPE>(i))) ++identity;
  // A fixed count catches a driver that gains or loses its translation by mistake; the loop below
  // looks at the tables of four of them only.
  EXPECT_EQ(identity, 53);
  for (const CP_TYPE cp : {ascii_ANSI, Pdox_ANSI_Cyrillic, dBASE_JPN_cp932, WEurope_ANSI}) {
    ASSERT_TRUE(DsIsIdentityCodePage(cp));
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(DsReadTable(cp)[b], b);
      EXPECT_EQ(DsWriteTable(cp)[b], b);
    }
  }
  // A value outside the enumeration translates nothing rather than reading past the tables.
  EXPECT_EQ(DsReadTable(static_cast<CP_TYPE>(200))[0xE0], 0xE0);
}

TEST(DsCP, Cp866TranslatesRussianTextBothWays) {
  // "Москва" in cp866, and a box-drawing byte that Windows-1251 lacks.
  Byte text[] = {0x8C, 0xAE, 0xE1, 0xAA, 0xA2, 0xA0, 0xB3, 0x80, 0xE0, 0xF1};
  // The result is 0 even though 0xB3 has no Windows-1251 character and becomes "#": a replacement
  // is not reported as a failure.
  EXPECT_EQ(DsTranslateFromFile(dBASE_RUS_cp866, text, sizeof text), 0);
  EXPECT_EQ(AnsiString(reinterpret_cast<char*>(text), sizeof text), "Москва#Арё"_a);
  EXPECT_EQ(DsReadTable(dBASE_RUS_cp866)[0x80], 0xC0);  // А
  EXPECT_EQ(DsReadTable(dBASE_RUS_cp866)[0xE0], 0xF0);  // р
  EXPECT_EQ(DsWriteTable(dBASE_RUS_cp866)[0xDF], 0x9F);  // Я

  AnsiString back = "Москва Ёж ѓ"_a;
  // Ё has its own cp866 byte, 0xF0, but ѓ has none and is stored as plain г, 0xA3, so reading this
  // text back would not restore it.
  EXPECT_EQ(DsTranslateToFile(Paradox_Cyrr_866, back.data(), Integer(back.size())), 0);
  EXPECT_EQ(back, "\x8C\xAE\xE1\xAA\xA2\xA0 \xF0\xA6 \xA3");
}

TEST(DsCP, Cp866TablesMatchPythonCodecsEntryByEntry) {
  const auto tables = ReferenceTables();
  // Stops the test here with a clear message; without it at() would throw on the missing key.
  ASSERT_TRUE(tables.count("cp866 read")) << "fixtures/codepages.txt is missing";
  ExpectTable(DsReadTable(dBASE_RUS_cp866), tables.at("cp866 read"), "cp866 read");
  ExpectTable(DsWriteTable(dBASE_RUS_cp866), tables.at("cp866 write"), "cp866 write");
  ExpectTable(DsReadTable(Paradox_Cyrr_866), tables.at("cp866 read"), "cp866 read");
  ExpectTable(DsWriteTable(Paradox_Cyrr_866), tables.at("cp866 write"), "cp866 write");
}

TEST(DsCP, DosCodePagesFollowTheSameRulesAsPythonCodecs) {
  const auto tables = ReferenceTables();
  const struct {
    const char* Codec;
    CP_TYPE Driver;
  } cases[] = {
      {"cp437", dBASE_ENU_cp437},    {"cp437", Paradox_intl},      {"cp850", dBASE_DEU_cp850},
      {"cp852", dBASE_PLK_cp852},    {"cp857", dBASE_TRK_cp857},   {"cp860", dBASE_PTG_cp860},
      {"cp861", Paradox_ISL_861},    {"cp863", dBASE_FRC_cp863},   {"cp865", dBASE_NOR_cp865},
      {"cp737", dBASE_ELL_GR437},    {"cp862", Hebrew_dBASE},      {"iso8859_2", pdx_ISO_L_2_Czech},
      {"hp_roman8", SQL_Link_ROMAN8},
  };
  for (const auto& c : cases) {
    const std::string codec = c.Codec;
    ASSERT_TRUE(tables.count(codec + " read")) << codec;
    // These are copies, so the change made for the Czech driver below does not reach the reference
    // map.
    std::vector<Byte> read = tables.at(codec + " read"), write = tables.at(codec + " write");
    // The Czech ISO Latin-2 driver also turns 0x7F into "#".
    if (c.Driver == pdx_ISO_L_2_Czech) read[0x7F] = write[0x7F] = '#';
    ExpectTable(DsReadTable(c.Driver), read, codec + " read");
    ExpectTable(DsWriteTable(c.Driver), write, codec + " write");
  }
  EXPECT_EQ(DsReadTable(dBASE_ENU_cp437)[0x82], 'e');  // é reads as plain e
  EXPECT_EQ(DsReadTable(dBASE_ENU_cp437)[0x80], 'C');  // Ç
  EXPECT_EQ(DsReadTable(dBASE_ENU_cp437)[0xC4], '#');  // box drawing
}

TEST(DsCP, DosDriversKeepAsciiAndMapOnlyToDefinedBytes) {
  for (Integer i = 0; i < CP_TYPE_COUNT; ++i) {
    const auto cp = static_cast<CP_TYPE>(i);
    for (int b = 0; b < 0x80; ++b) {
      const Byte expected = cp == pdx_ISO_L_2_Czech && b == 0x7F ? '#' : Byte(b);
      ASSERT_EQ(DsReadTable(cp)[b], expected) << DsCodePageName(cp);
      ASSERT_EQ(DsWriteTable(cp)[b], expected) << DsCodePageName(cp);
    }
    // A character written and read back is itself or "#" (cp866 writes Ѓ, ѓ, Ќ, ќ as
    // their plain letters).
    const bool cp866 = cp == dBASE_RUS_cp866 || cp == Paradox_Cyrr_866;
    for (int b = 0x80; b < 0x100; ++b) {
      // Ѓ, for example, is 0x81 here, is written as the cp866 letter Г and reads back as 0xC3,
      // which is neither itself nor "#".
      if (cp866 && (b == 0x81 || b == 0x83 || b == 0x8D || b == 0x9D)) continue;
      // Written first, then read: for cp866 the byte 0xDF (Я) becomes 0x9F in the file and 0xDF
      // again.
      const Byte round = DsReadTable(cp)[DsWriteTable(cp)[b]];
      EXPECT_TRUE(round == b || DsWriteTable(cp)[b] == '#') << DsCodePageName(cp) << " " << b;
    }
  }
  EXPECT_EQ(DsReadTable(dBASE_BUL_868)[0x80], 0xC0);  // MIK А
  EXPECT_EQ(DsReadTable(dBASE_BUL_868)[0xBF], 0xFF);  // MIK я
  EXPECT_EQ(DsReadTable(dBASE_CSY_cp867)[0x80], 'C');  // Kamenicky Č
  EXPECT_EQ(DsReadTable(dBASE_THA_cp874)[0xA1], '#');  // a Thai letter
}

TEST(DsCP, UpperCaseTableFollowsWindows1251LetterCases) {
  const auto tables = ReferenceTables();
  ASSERT_TRUE(tables.count("cp1251 upper"));
  ExpectTable(DsUpperCaseTable.data(), tables.at("cp1251 upper"), "cp1251 upper");
  // ё (0xB8) and Ё (0xA8) lie 0x10 apart, while я (0xFF) and Я (0xDF) lie 0x20 apart, so one fixed
  // offset could not serve both pairs.
  EXPECT_EQ(DsUpperCaseTable[Byte("ё"_a[0])], Byte("Ё"_a[0]));
  EXPECT_EQ(DsUpperCaseTable[Byte("я"_a[0])], Byte("Я"_a[0]));
  EXPECT_EQ(DsUpperCaseTable['z'], 'Z');
  EXPECT_EQ(DsUpperCaseTable['*'], '*');
}

// The Paradox ISO Latin-2 Czech driver turns byte 0x7F into "#" both ways: a table of that
// driver shows a stored 0x7F as "#" and stores "#" for a typed 0x7F.
TEST(DsCP, TheCzechIsoLatin2DriverTurnsByte7FIntoAHashInATable) {
  // Declared before the owner, so it is destroyed after it and the folder is still there while the
  // owner is being freed.
  dbftest::TTempDir temp;
  // The literal is split after \x7F because "b" would otherwise be read as one more hex digit. The
  // header takes 32 + 32 + 1 = 65 bytes and each record 1 + 6 = 7.
  const std::string path =
      temp.Write("CZ.DBF", dbftest::BuildDbf(0x03, 0x65, {{"NAME", 'C', 6}}, {"a\x7F" "b", "c"}));
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  auto* database = new TDsDatabase(owner.get());
  database->SetDatabaseName(temp.Dir);
  auto* table = new TDsDbfTable(owner.get());
  table->SetCodePage(pdx_ISO_L_2_Czech);
  table->SetDatabase(database);
  table->SetTableName("CZ");
  table->Open();
  EXPECT_EQ(table->FieldByName("NAME")->GetAsString(), "a#b");
  table->Next();
  table->Edit();
  table->FieldByName("NAME")->SetAsString("x\x7Fy");
  table->Post();
  // Closed before the file is read directly, so that the bytes checked are those the table leaves
  // behind.
  table->Close();
  const std::vector<Byte> bytes = dbftest::ReadFileBytes(path);
  // The file has 65 + 2 * 7 + 1 = 80 bytes, so this gives 73: the last record begins at 72 with
  // its deletion byte, and NAME follows.
  const std::size_t second = bytes.size() - 1 - 6;  // the last record's NAME, before the end mark
  EXPECT_EQ(std::string(bytes.begin() + std::ptrdiff_t(second), bytes.begin() + std::ptrdiff_t(second) + 3), "x#y");
  // Drivers whose code pages leave 0x7F alone keep it.
  EXPECT_EQ(DsReadTable(dBASE_PLK_cp852)[0x7F], 0x7F);
  EXPECT_EQ(DsWriteTable(ascii_ANSI)[0x7F], 0x7F);
}

}  // namespace
