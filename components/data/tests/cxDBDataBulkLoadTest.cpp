// The dataset-bound controller's reload read in bulk: a table whose records the controller can
// read a column at a time is loaded from the table's blocks without moving the dataset record
// by record. Whatever road a load takes, the controller must hold what the record-by-record
// walk gives: the same records, values, types, nulls and texts, and the dataset and the
// controller's focus where the walk leaves them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "dbf/tests/DbfTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "tools/SyntheticTownTable.h"

namespace {

using namespace orv::test;

// The controller's provider, telling whether a load read its records in bulk.
class TBulkCountingProvider : public TcxDBDataProvider {
  ORV_CLASS(TBulkCountingProvider, TcxDBDataProvider)
 public:
  explicit TBulkCountingProvider(TcxCustomDataController* dataController) : TcxDBDataProvider(dataController) {}
  Boolean KeepsRecordRead() override { return ClassType() == TBulkCountingProvider::StaticClass(); }
  Boolean ReadRecordsInBulk(TcxDataStorage* storage, TcxValueDefReader* reader) override {
    LastLoadBulk = inherited::ReadRecordsInBulk(storage, reader);
    return LastLoadBulk;
  }
  Boolean LastLoadBulk = false;
};

class TBulkTestController : public TTestDBDataController {
  ORV_CLASS(TBulkTestController, TTestDBDataController)
 public:
  explicit TBulkTestController(TComponent* owner) : TTestDBDataController(owner) {}
  Boolean KeepsAfterReadRecord() override { return ClassType() == TBulkTestController::StaticClass(); }
  TcxCustomDataProviderClass GetProviderClass() override { return TBulkCountingProvider::StaticClass(); }
  void LoadData() override {
    Provider()->LastLoadBulk = false;
    inherited::LoadData();
  }
  // Whether the last load read its records in bulk.
  Boolean LastLoadBulk() { return Provider()->LastLoadBulk; }

 private:
  TBulkCountingProvider* Provider() { return static_cast<TBulkCountingProvider*>(GetDBProvider()); }
};

using TBulkControllerPtr = std::unique_ptr<TBulkTestController, orv::FreeDeleter>;

// A handler that makes the table tell each record it scrolls to: with it the controller can only
// walk the table record by record, the road every other load is compared with.
class TScrollWatcher : public TObject {
  ORV_CLASS(TScrollWatcher, TObject)
 public:
  TScrollWatcher() = default;
  void Scrolled(TDataSet*) { ++Count; }
  void CalcFields(TDataSet* dataSet) {
    if (TField* twice = dataSet->FindField("TWICE")) twice->SetAsFloat(dataSet->FieldByName("NUM")->GetAsFloat() * 2);
  }
  void GetText(TField* sender, AnsiString& text, bool) { text = "<" + sender->GetAsString() + ">"; }
  Integer Count = 0;
};

// One case: a table, how its component is set, and the items the controller binds.
struct TBulkCase {
  const char* Name;
  Byte Version = 0x03;
  std::vector<dbftest::TFieldSpec> Fields;
  std::vector<std::string> Records;
  std::vector<bool> Deleted = {};
  AnsiString Filter = AnsiString();
  bool ShowDeleted = false;
  // Whether the table can be read in bulk (otherwise both loads walk).
  bool Bulk = true;
  // Extra settings of the component before it opens and of the controller before it binds.
  void (*Prepare)(TDsDbfTable* table, TScrollWatcher* watcher) = nullptr;
  void (*PrepareController)(TBulkTestController* controller, TScrollWatcher* watcher) = nullptr;
};

struct TOpenTable {
  std::unique_ptr<TComponent, orv::FreeDeleter> Owner{new TComponent(nullptr)};
  TDsDbfTable* Table = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TScrollWatcher, orv::FreeDeleter> Watcher{new TScrollWatcher};
};

std::unique_ptr<TOpenTable> OpenCaseTable(const std::string& folder, const TBulkCase& c, bool walk) {
  auto open = std::make_unique<TOpenTable>();
  auto* database = new TDsDatabase(open->Owner.get());
  database->SetDatabaseName(folder);
  open->Table = new TDsDbfTable(open->Owner.get());
  open->Table->SetDatabase(database);
  open->Table->SetCodePage(dBASE_RUS_cp866);
  open->Table->SetTableName("T.DBF");
  open->Table->SetShowDeleted(c.ShowDeleted);
  if (c.Prepare) c.Prepare(open->Table, open->Watcher.get());
  if (walk) open->Table->SetAfterScroll(TDataSetNotifyEvent(open->Watcher.get(), &TScrollWatcher::Scrolled));
  open->Table->Open();
  if (!c.Filter.empty()) {
    open->Table->SetFilter(c.Filter);
    open->Table->SetFiltered(true);
  }
  open->Source = new TDataSource(open->Owner.get());
  open->Source->SetDataSet(open->Table);
  return open;
}

TBulkControllerPtr BindController(TOpenTable& open, const TBulkCase& c) {
  TBulkControllerPtr controller(new TBulkTestController(nullptr));
  std::vector<AnsiString> names;
  for (const auto& f : c.Fields) names.push_back(AnsiString(f.Name));
  if (open.Table->FindField("TWICE")) names.push_back("TWICE");
  controller->AddFieldItems(names);
  controller->SetDataSource(open.Source);
  // Settings made once the items are bound; the dataset's refresh reloads the controller.
  if (c.PrepareController) {
    c.PrepareController(controller.get(), open.Watcher.get());
    open.Table->Refresh();
  }
  return controller;
}

// A value as Describe writes it: its variant type, then its bits, text or null.
std::string ValueText(const Variant& v) {
  std::string out = std::to_string(int(VarType(v))) + ":";
  if (VarIsNull(v)) return out + "null";
  if (VarType(v) != varDouble) return out + "[" + std::string(VarToStr(v)) + "]";
  // The bits: a load must give the very same double, its sign included.
  const double d = v.AsDouble();
  UInt64 bits;
  std::memcpy(&bits, &d, sizeof bits);
  return out + std::to_string(bits);
}

// Everything a user of the controller reads of one record, and the focus.
std::string Describe(TBulkTestController* controller, TDataSet* dataSet) {
  std::string out = "records " + std::to_string(controller->GetRecordCount()) + "\n";
  for (Integer r = 0; r < controller->GetRecordCount(); ++r) {
    for (Integer i = 0; i < controller->GetItemCount(); ++i) {
      out += ValueText(controller->GetValue(r, i)) + "|" + std::string(controller->GetDisplayText(r, i)) + " ";
    }
    out += "\n";
  }
  out += "focused record " + std::to_string(controller->GetFocusedRecordIndex());
  out += " dataset " + std::to_string(dataSet->GetRecNo()) + (dataSet->GetBOF() ? " bof" : "") +
         (dataSet->GetEOF() ? " eof" : "");
  return out;
}

// The controller's values, record by record.
std::string ControllerValues(TBulkTestController* controller) {
  std::string out;
  for (Integer r = 0; r < controller->GetRecordCount(); ++r) {
    for (Integer i = 0; i < controller->GetItemCount(); ++i) out += ValueText(controller->GetValue(r, i)) + " ";
    out += "\n";
  }
  return out;
}

// The values the dataset's own fields read, record by record from the first, for the same
// fields: what any load must hold, however it reads the table.
std::string DataSetValues(TBulkTestController* controller, TDataSet* dataSet) {
  std::string out;
  for (dataSet->First(); !dataSet->GetEOF(); dataSet->Next()) {
    for (Integer i = 0; i < controller->GetItemCount(); ++i)
      out += ValueText(controller->GetItemField(i)->GetValue()) + " ";
    out += "\n";
  }
  return out;
}

std::string Padded(const std::string& text, std::size_t length) {
  std::string s = text;
  s.resize(length, ' ');
  return s;
}

// A record of the three-field table: a 25-character text, a 6-character text, a number of 10
// with 4 decimals.
std::string Row(const std::string& name, const std::string& code, const std::string& number) {
  return Padded(name, 25) + Padded(code, 6) + Padded(number, 10);
}

std::vector<dbftest::TFieldSpec> RowFields() { return {{"NAME", 'C', 25}, {"CODE", 'C', 6}, {"NUM", 'N', 10, 4}}; }

// Texts and numbers in every form a writer may leave (blank, cut by a zero byte, leading and
// trailing blanks, Cyrillic in cp866, filling the field; numbers right- and left-aligned,
// signed, -0, more or fewer decimals than declared, an exponent, junk, the overflow mark).
std::vector<std::string> MixedRows() {
  const std::string moscow = "\x8c\xae\xe1\xaa\xa2\xa0";  // "Москва" in cp866
  const std::string russia = "\x90\xae\xe1\xe1\xa8\xef";  // "Россия"
  return {Row(moscow, "ab", "   12.5000"),
          Row("", "", ""),
          Row(std::string("ab\0cd", 5), std::string("x\0y", 3), "  -0.0000"),
          Row("  lead", "  ", "12.5"),
          Row(std::string(25, 'x'), "abcdef", "-1234.5678"),
          Row(russia + " " + moscow, "\xa0\xa1", "1e3"),
          Row("tail  ", "q", "********"),
          Row("Kyiv", "\xf8" "12", "   !5.0000"),
          Row(moscow, "ab", "    .5000"),
          Row("abcdefg", "1234567", "  99.99999")};
}

std::vector<TBulkCase> Cases() {
  std::vector<TBulkCase> cases;
  cases.push_back({"mixed texts and numbers", 0x03, RowFields(), MixedRows()});
  {
    TBulkCase c{"deleted records hidden", 0x03, RowFields(), MixedRows()};
    c.Deleted = {true, false, true, false, false, true, false, false, false, true};
    cases.push_back(c);
  }
  {
    TBulkCase c{"deleted records shown", 0x03, RowFields(), MixedRows()};
    c.Deleted = {true, false, true, false, false, true, false, false, false, true};
    c.ShowDeleted = true;
    cases.push_back(c);
  }
  {
    TBulkCase c{"a filter on the table", 0x03, RowFields(), MixedRows()};
    c.Filter = "(NUM > 0)";
    cases.push_back(c);
  }
  {
    TBulkCase c{"a filter that lets nothing through", 0x03, RowFields(), MixedRows()};
    c.Filter = "(NUM > 100000)";
    c.Bulk = false;  // nothing to read
    cases.push_back(c);
  }
  {
    // More records than one batch and one read-ahead block hold, deleted ones among them.
    TBulkCase c{"many records", 0x03, RowFields(), {}};
    const auto mixed = MixedRows();
    for (int i = 0; i < 3000; ++i) {
      c.Records.push_back(i % 7 == 0 ? mixed[std::size_t(i) % mixed.size()]
                                     : Row("Town " + std::to_string(i), std::to_string(i % 1000), std::to_string(i) + ".25"));
      c.Deleted.push_back(i % 11 == 3);
    }
    c.Filter = "(CODE <> '7')";
    cases.push_back(c);
  }
  {
    // Numbers as most writers lay them out, a sign before the digits or elsewhere, a stray
    // character here and there, and the short texts' blanks, Cyrillic and zero bytes around.
    TBulkCase c{"laid-out numbers with and without signs", 0x03, RowFields(), {}};
    std::mt19937 random(77);
    const char stray[] = " -+.x0";
    const std::string codes[] = {"17\xa7" "22", "6\xf8" "44'", "", std::string("a\0b", 3), "343\xf8" "25'", "  1"};
    for (int i = 0; i < 1500; ++i) {
      std::string number(10, ' ');
      number[5] = '.';
      for (std::size_t k = 6; k < 10; ++k) number[k] = char('0' + random() % 10);
      const std::size_t whole = random() % 6;
      for (std::size_t k = 5 - whole; k < 5; ++k) number[k] = char('0' + random() % 10);
      if (whole < 5 && random() % 2 == 0) number[4 - whole] = random() % 3 ? '-' : '+';
      if (random() % 6 == 0) number[random() % 10] = stray[random() % (sizeof stray - 1)];
      c.Records.push_back(Row("Town " + std::to_string(i), codes[std::size_t(i) % std::size(codes)], number));
    }
    c.Records.push_back(Row("zero", "z", "   -0.0000"));
    c.Records.push_back(Row("zero", "z", "   +0.0000"));
    c.Records.push_back(Row("zero", "z", "    -.0000"));
    cases.push_back(c);
  }
  {
    // Text fields of the widths the column reads tell apart (below 16 bytes, up to 32, 48 and 64,
    // and wider), enough records that a load takes its larger-load roads too: texts filling the
    // field or blank, cut by a zero byte with more bytes after it, Cyrillic and the degree sign
    // in cp866 on both sides of the length a slot holds.
    TBulkCase c{"text fields of every width", 0x03, {}, {}};
    const Integer widths[] = {8, 15, 16, 32, 33, 48, 49, 64, 65};
    for (Integer w : widths) c.Fields.push_back({"W" + std::to_string(w), 'C', w});
    std::mt19937 random(1959);
    const std::string letters = "az AZ09-'\x8c\xae\xe1\xaa\xa2\xa0\x90\xef\xe0\xf8\xf0\xf1\xb0\xdf\xff";
    for (int i = 0; i < 1200; ++i) {
      std::string record;
      for (Integer w : widths) {
        std::string text(std::size_t(random() % std::uint32_t(w + 1)), ' ');
        if (random() % 3 == 0) text.resize(std::min<std::size_t>(text.size(), 1 + random() % 9));
        for (char& ch : text) ch = letters[random() % letters.size()];
        if (!text.empty() && random() % 8 == 0) text[random() % text.size()] = '\0';
        record += Padded(text, std::size_t(w));
      }
      c.Records.push_back(record);
    }
    cases.push_back(c);
  }
  {
    TBulkCase c{"every field kind", 0x30, {}, {}};
    c.Fields = {{"C", 'C', 12}, {"N", 'N', 8, 2}, {"F", 'F', 10, 3}, {"D", 'D', 8}, {"L", 'L', 1},
                {"I", 'I', 4},  {"Y", 'Y', 8},    {"T", 'T', 8},     {"B", 'B', 8}, {"NI", 'N', 5}};
    const std::string i7 = std::string("\x07\x00\x00\x00", 4), y = std::string("\x10\x27\x00\x00\x00\x00\x00\x00", 8);
    const std::string t = std::string("\x8b\x7a\x25\x00\x00\x5c\x26\x05", 8);
    const std::string b = std::string("\x00\x00\x00\x00\x00\x00\xf8\x3f", 8);
    c.Records = {Padded("one", 12) + "   12.50" + "    -1.250" + "20240517" + "T" + i7 + y + t + b + "   42",
                 std::string(12 + 8 + 10 + 8 + 1, ' ') + std::string(4, '\0') + std::string(8, ' ') +
                     std::string(8, '\0') + std::string(8, ' ') + "     "};
    // Dates, logicals, integers and the rest are read through their fields: the table walks.
    c.Bulk = false;
    cases.push_back(c);
  }
  {
    TBulkCase c{"texts and numbers of a FoxPro table", 0x30, {{"C", 'C', 12}, {"N", 'N', 8, 2}, {"F", 'F', 10, 3}, {"NI", 'N', 5}}, {}};
    c.Records = {Padded("one", 12) + "   12.50" + "    -1.250" + "   42", std::string(35, ' '),
                 Padded("\x8c\xae\xe1", 12) + "-0000.01" + "  1234.567" + "-9999"};
    cases.push_back(c);
  }
  {
    TBulkCase c{"a calculated field", 0x03, RowFields(), MixedRows()};
    c.Prepare = [](TDsDbfTable* table, TScrollWatcher* watcher) {
      // Persistent fields, one per stored field, and a calculated one.
      table->Open();
      table->Close();
      for (Integer i = 0; i < table->GetFieldDefs().GetCount(); ++i) table->GetFieldDefs()[i]->CreateField(table->GetOwner());
      auto* twice = new TFloatField(table->GetOwner());
      twice->SetFieldName("TWICE");
      twice->SetFieldKind(fkCalculated);
      twice->SetDataSet(table);
      table->SetOnCalcFields(TDataSetNotifyEvent(watcher, &TScrollWatcher::CalcFields));
    };
    c.Bulk = false;
    cases.push_back(c);
  }
  {
    // Fixed-width text fields read without their trailing blanks, translated ones included.
    TBulkCase c{"fixed-width text fields", 0x03, RowFields(), MixedRows()};
    c.Prepare = [](TDsDbfTable* table, TScrollWatcher*) {
      table->Open();
      table->Close();
      for (Integer i = 0; i < table->GetFieldDefs().GetCount(); ++i) table->GetFieldDefs()[i]->CreateField(table->GetOwner());
      for (const char* name : {"NAME", "CODE"}) static_cast<TStringField*>(table->FindField(name))->SetFixedChar(true);
    };
    cases.push_back(c);
  }
  {
    // The handler gives the display texts the controller keeps for the first item.
    TBulkCase c{"an OnGetText handler whose texts are kept", 0x03, RowFields(), MixedRows()};
    c.PrepareController = [](TBulkTestController* controller, TScrollWatcher* watcher) {
      controller->GetDataSet()->FieldByName("NAME")->SetOnGetText(TFieldGetTextEvent(watcher, &TScrollWatcher::GetText));
      controller->SetItemTextStored(0, true);
    };
    c.Bulk = false;
    cases.push_back(c);
  }
  return cases;
}

class DBDataBulkLoad : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

TEST_P(DBDataBulkLoad, LoadsWhatTheRecordByRecordWalkLoads) {
  const TBulkCase c = Cases()[GetParam()];
  SCOPED_TRACE(c.Name);
  dbftest::TTempDir temp;
  temp.Write("T.DBF", dbftest::BuildDbf(c.Version, 0x26, c.Fields, c.Records, c.Deleted));
  auto walked = OpenCaseTable(temp.Dir, c, true);
  auto read = OpenCaseTable(temp.Dir, c, false);
  TBulkControllerPtr byWalk = BindController(*walked, c);
  TBulkControllerPtr inBulk = BindController(*read, c);
  EXPECT_FALSE(byWalk->LastLoadBulk());
  EXPECT_EQ(inBulk->LastLoadBulk(), c.Bulk);
  EXPECT_EQ(Describe(inBulk.get(), read->Table), Describe(byWalk.get(), walked->Table));

  // A reload from a record further on, as after the user moved the dataset: the focus and the
  // dataset come back to that record.
  for (auto* open : {walked.get(), read.get()}) {
    open->Table->First();
    open->Table->MoveBy(2);
    open->Table->Refresh();
  }
  EXPECT_EQ(inBulk->LastLoadBulk(), c.Bulk);
  EXPECT_EQ(Describe(inBulk.get(), read->Table), Describe(byWalk.get(), walked->Table));

  // Sorting and grouping work on what was loaded as on what the walk loaded.
  for (TBulkTestController* controller : {byWalk.get(), inBulk.get()}) {
    controller->ChangeSorting(0, soDescending);
    controller->ChangeSorting(2, soAscending);
  }
  std::string walkedRows, readRows;
  auto rowText = [](TBulkTestController* controller, Integer row) {
    const Integer record = controller->GetRowInfo(row).RecordIndex;
    return std::string(controller->GetDisplayText(record, 0)) + "/" + std::string(controller->GetDisplayText(record, 2)) + ";";
  };
  for (Integer row = 0; row < byWalk->GetRowCount(); ++row) {
    walkedRows += rowText(byWalk.get(), row);
    readRows += rowText(inBulk.get(), row);
  }
  EXPECT_EQ(inBulk->GetRowCount(), byWalk->GetRowCount());
  EXPECT_EQ(readRows, walkedRows);

  // And what was loaded is what the dataset's fields read.
  EXPECT_EQ(ControllerValues(inBulk.get()), DataSetValues(byWalk.get(), walked->Table));
}

namespace {

std::string CaseName(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string name;
  for (char ch : std::string(Cases()[info.param].Name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Tables, DBDataBulkLoad, ::testing::Range<std::size_t>(0, Cases().size()), CaseName);

// A load large enough that its memory is made ready ahead while it reads (more than a few of
// the storage's blocks): the towns' values are the table's, on the first load and on a reload
// that takes the blocks the first one left. Every 97th town is compared, and the last.
TEST(DBDataBulkLoadLarge, AHundredAndTwentyThousandTownsHoldWhatTheTableReads) {
  dbftest::TTempDir temp;
  constexpr Integer kTowns = 120000;
  orv::WriteSyntheticTownTable(temp.Dir + "/ORVANE.DBF", kTowns, 3);
  TTownTable towns(temp.Dir, true);
  // The values are read from a table of its own, which the controller does not follow.
  TTownTable read(temp.Dir, true);
  const std::vector<AnsiString> names = {"COUNTRY", "CITY", "G_DOLG", "G_SHIR", "E_DOLG", "E_SHIR", "LON", "LAT", "ECLLON", "ECLLAT"};
  TBulkControllerPtr controller(new TBulkTestController(nullptr));
  controller->AddFieldItems(names);
  const auto values = [&](bool fromController) {
    std::string out;
    Integer r = 0;
    for (read.Table->First(); !read.Table->GetEOF(); read.Table->Next(), ++r) {
      if (r % 97 != 0 && r != kTowns - 1) continue;
      for (Integer i = 0; i < Integer(names.size()); ++i)
        out += ValueText(fromController ? controller->GetValue(r, i) : read.Table->FieldByName(names[std::size_t(i)])->GetValue()) + " ";
      out += "\n";
    }
    return out;
  };
  controller->SetDataSource(towns.Source);
  ASSERT_TRUE(controller->LastLoadBulk());
  ASSERT_EQ(controller->GetRecordCount(), kTowns);
  const std::string expected = values(false);
  EXPECT_EQ(values(true), expected);
  // The reload reads them again into the memory the first load held.
  towns.Table->First();
  towns.Table->Refresh();
  ASSERT_TRUE(controller->LastLoadBulk());
  ASSERT_EQ(controller->GetRecordCount(), kTowns);
  EXPECT_EQ(values(true), expected);
}

namespace {

// A provider and a controller that add to the hooks a reload calls for each record it reads:
// each notes the town the dataset stands on as it is told of a record.
class TReadNotingProvider : public TcxDBDataProvider {
  ORV_CLASS(TReadNotingProvider, TcxDBDataProvider)
 public:
  explicit TReadNotingProvider(TcxCustomDataController* dataController) : TcxDBDataProvider(dataController) {}
  void RecordRead(Integer recordIndex) override {
    inherited::RecordRead(recordIndex);
    Towns.push_back(GetDataSet()->FieldByName("ID")->GetAsInteger());
  }
  std::vector<Integer> Towns;
};

class TReadNotingController : public TTestDBDataController {
  ORV_CLASS(TReadNotingController, TTestDBDataController)
 public:
  explicit TReadNotingController(TComponent* owner) : TTestDBDataController(owner) {}
  TcxCustomDataProviderClass GetProviderClass() override { return TReadNotingProvider::StaticClass(); }
  void AfterReadRecord(Integer recordIndex) override {
    inherited::AfterReadRecord(recordIndex);
    Towns.push_back(GetDataSet()->FieldByName("ID")->GetAsInteger());
  }
  // Each load's own towns.
  void LoadData() override {
    Towns.clear();
    ProviderTowns().clear();
    inherited::LoadData();
  }
  std::vector<Integer>& ProviderTowns() { return static_cast<TReadNotingProvider*>(GetDBProvider())->Towns; }
  std::vector<Integer> Towns;
};

}  // namespace

// Items a bulk read could fill (texts and numbers only): the reload still walks the table, as
// the hooks of these classes are told of every town with the table standing on it.
TEST(DBDataBulkLoad, HooksAddedToTheRecordReadHearOfEveryTownOnTheTable) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  std::unique_ptr<TReadNotingController, orv::FreeDeleter> controller(new TReadNotingController(nullptr));
  controller->AddFieldItems({"COUNTRY", "CITY", "LON", "LAT"});
  controller->SetDataSource(fixture.Town->Source);
  ASSERT_EQ(controller->GetRecordCount(), 14);
  const std::vector<Integer> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
  EXPECT_EQ(controller->Towns, all);
  EXPECT_EQ(controller->ProviderTowns(), all);
  Search(table, {"(country = 'Р*')"_a});
  ASSERT_EQ(controller->GetRecordCount(), 5);
  const std::vector<Integer> found = {1, 2, 12, 13, 15};
  EXPECT_EQ(controller->Towns, found);
  EXPECT_EQ(controller->ProviderTowns(), found);
}

namespace {

// A controller that adds to the per-record hook, so that its loads walk the table.
class TWalkingController : public TTestDBDataController {
  ORV_CLASS(TWalkingController, TTestDBDataController)
 public:
  explicit TWalkingController(TComponent* owner) : TTestDBDataController(owner) {}
  void AfterReadRecord(Integer recordIndex) override {
    inherited::AfterReadRecord(recordIndex);
    ++Walked;
  }
  Integer Walked = 0;
};

// The towns another control over the table shows in its five rows, its active row, and where
// the table stands.
std::string ShownRows(TDataLink* link, TDataSet* table) {
  std::string out = "active row " + std::to_string(link->GetActiveRecord()) + ", rows";
  const Integer active = link->GetActiveRecord();
  for (Integer i = 0; i < link->GetRecordCount(); ++i) {
    link->SetActiveRecord(i);
    out += " " + std::string(table->FieldByName("ID")->GetAsString());
  }
  link->SetActiveRecord(active);
  return out + ", on " + std::string(table->FieldByName("ID")->GetAsString()) + (table->GetBOF() ? " bof" : "") +
         (table->GetEOF() ? " eof" : "");
}

}  // namespace

// A control showing several rows of the table (a grid-mode view) keeps its rows and its active
// row when a controller over the same table loads it, whether the load reads the table in bulk
// or walks it: the table goes back to its town on the row it stood on.
TEST(DBDataBulkLoad, AnotherControlsRowsOverTheTableStayAsTheyWereAfterALoad) {
  struct TPlace {
    const char* Name;
    void (*Go)(TDataSet*);
  };
  const TPlace places[] = {
      {"first", [](TDataSet* t) { t->First(); }},
      {"middle row of a page", [](TDataSet* t) { t->First(); t->MoveBy(8); t->MoveBy(-2); }},
      {"second row of a page", [](TDataSet* t) { t->First(); t->MoveBy(8); t->MoveBy(-3); }},
      {"fourth row of a page", [](TDataSet* t) { t->Last(); t->MoveBy(-8); t->MoveBy(3); }},
      {"last", [](TDataSet* t) { t->Last(); }},
  };
  for (const bool walk : {false, true}) {
    for (const TPlace& place : places) {
      TFixtureTownTable fixture;
      TDsDbfTable* table = fixture.Town->Table;
      std::unique_ptr<TDataLink, orv::FreeDeleter> rows(new TDataLink);
      rows->SetDataSource(fixture.Town->Source);
      rows->SetBufferCount(5);
      place.Go(table);
      const std::string before = ShownRows(rows.get(), table);
      std::unique_ptr<TTestDBDataController, orv::FreeDeleter> controller(
          walk ? new TWalkingController(nullptr) : new TTestDBDataController(nullptr));
      controller->AddFieldItems({"COUNTRY", "CITY", "LON"});
      controller->SetDataSource(fixture.Town->Source);
      ASSERT_EQ(controller->GetRecordCount(), 14);
      if (walk) {
        EXPECT_EQ(static_cast<TWalkingController*>(controller.get())->Walked, 14);
      }
      EXPECT_EQ(ShownRows(rows.get(), table), before) << (walk ? "walked, " : "in bulk, ") << place.Name;
      EXPECT_EQ(controller->GetValue(controller->GetFocusedRecordIndex(), 1).AsString(),
                table->FieldByName("CITY")->GetAsString())
          << (walk ? "walked, " : "in bulk, ") << place.Name;
    }
  }
}
