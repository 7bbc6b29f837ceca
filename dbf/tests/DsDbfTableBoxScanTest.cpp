// A coordinate box typed as a table's filter and walked First to Eof: the number fields of the
// records hold the usual texts on and around every bound of the box as well as every odd text
// (signs, leading zeros, other decimals, blanks, stars, garbage), and the walk shows exactly the
// records whose fields, as the unfiltered table reads them, lie in the box.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbf/DsDatabase.h"
#include "dbf/DsDbfTable.h"
#include "dbf/tests/DbfTestSupport.h"
#include "platform/runtime/AnsiString.h"

namespace {

// The fields: A opens the record (its bytes are read the general way), then a name, then the
// number fields a box tests; K has no decimals, W fills 16 bytes.
struct TBoxField {
  const char* Name;
  Integer Length, Decimals;
  std::vector<std::string> Texts;  // right-aligned into the field unless as long as it
};

std::vector<TBoxField> BoxFields() {
  const std::vector<std::string> degrees = {
      // On and around the bounds the filters below use.
      "25.0000", "24.9999", "25.0001", "35.0000", "34.9999", "35.0001", "30.0000", "0.0000", "0.0001", "5.0000",
      "4.9999", "45.0000", "55.0000", "55.2500", "55.2499", "359.9999", "360.0000", "99999.9999", "1.0000",
      "100.5000", "250.0000", "25.0000", "0.5000",
      // Odd texts: each must be decided as the table reads it.
      "-30.0000", "-0.0000", "-5.0000", "-50.0000", "-51.0000", "+30.0000", "0030.0000", "030.0000", "00.5000",
      "30.00000", "30.000", "30.0", "30", "30.", ".5000", "30.0000 ", "3 0.0000", "30,0000", "*.****",
      "**********", "", "0", "- 30.0000", "30.00-0", "1e1.0000", "0x30.0000", "3O.0000", " 30.0000 ", "12345678.9",
      "1234567890", "-", ".", "30..0000", "30.0000\x01", std::string("30.00\0" "00", 8)},
      hundredths = {"45.00", "44.99", "45.01", "55.00", "55.25", "55.24", "55.26", "0.00", "0.01", "-0.01", "-1.00",
                    "50.00", "999999999.99", "045.00", "50.000", "50", "50.0", "+50.00", "  50.00  ", "*****", ""},
      whole = {"0", "1", "9", "10", "11", "999", "1000", "12345678", "-1", "-0", "010", "10.0", "+10", "1 0", ""},
      wide = {"100.500", "100.499", "100.501", "1234567.891", "1234567.890", "1234567.892", "123456789012.345",
              "0.000", "-100.500", "0100.500", "100.50", "100.5000", ""};
  return {{"A", 10, 4, degrees},       {"NAME", 20, 0, {}},     {"LON", 10, 4, degrees},
          {"LAT", 12, 2, hundredths}, {"K", 8, 0, whole},      {"W", 16, 3, wide}};
}

std::string Fit(const std::string& text, Integer length) {
  std::string s = text.substr(0, std::size_t(length));
  return std::string(std::size_t(length) - s.size(), ' ') + s;
}

// One comparison of the box: the field, the operator, the constant as typed.
struct TBound {
  const char* Field;
  const char* Op;
  const char* Constant;
};

bool Holds(double value, const std::string& op, double constant) {
  if (op == "=") return value == constant;
  if (op == "<") return value < constant;
  if (op == ">") return value > constant;
  if (op == "<=") return value <= constant;
  return value >= constant;
}

class DsDbfTableBoxScan : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<TBoxField> fields = BoxFields();
    std::vector<dbftest::TFieldSpec> specs;
    for (const TBoxField& f : fields) specs.push_back({f.Name, f.Name == std::string("NAME") ? 'C' : 'N', f.Length, f.Decimals});
    // Every text of each field meets texts of every other field: the field's list walked with
    // a step of its own.
    const std::size_t count = 1200;
    std::vector<std::string> records;
    std::vector<bool> deleted;
    for (std::size_t r = 0; r < count; ++r) {
      std::string record;
      std::size_t step = 1;
      for (const TBoxField& f : fields) {
        if (f.Texts.empty()) {
          std::string name = r % 3 ? "Berlin" : "Bonn";
          record += name.append(std::size_t(f.Length) - name.size(), ' ');
        } else {
          record += Fit(f.Texts[(r * step + r / f.Texts.size()) % f.Texts.size()], f.Length);
        }
        step += 2;
      }
      records.push_back(record);
      deleted.push_back(r % 17 == 5);
    }
    Temp.Write("BOX.DBF", dbftest::BuildDbf(0x03, 0, specs, records, deleted));
    Owner.reset(new TComponent(nullptr));
    auto* database = new TDsDatabase(Owner.get());
    database->SetDatabaseName(Temp.Dir);
    Table = new TDsDbfTable(Owner.get());
    Table->SetDatabase(database);
    Table->SetTableName("BOX.DBF");
    Table->Open();
    // The fields as the table reads them, record by record (null: no value).
    for (Table->First(); !Table->GetEOF(); Table->Next()) {
      TRow row;
      row.RecNo = Table->GetRecNo();
      for (const TBoxField& f : fields) {
        if (f.Texts.empty()) continue;
        TField* field = Table->FieldByName(f.Name);
        row.Values[f.Name] = field->GetIsNull() ? std::nullopt : std::optional<double>(field->GetAsFloat());
      }
      Rows.push_back(row);
    }
    ASSERT_EQ(Rows.size(), count - (count + 11) / 17);
  }

  // The records the box lets through, as its comparisons read the unfiltered table's values.
  std::vector<Integer> Expected(const std::vector<TBound>& box) const {
    std::vector<Integer> out;
    for (const TRow& row : Rows) {
      bool in = true;
      for (const TBound& b : box) {
        std::string name = b.Field;
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        const auto& value = row.Values.at(name);
        in = in && value && Holds(*value, b.Op, std::strtod(b.Constant, nullptr));
      }
      if (in) out.push_back(row.RecNo);
    }
    return out;
  }

  std::vector<Integer> Walk(const std::string& filter) {
    Table->SetFilter(filter);
    Table->SetFiltered(true);
    std::vector<Integer> out;
    for (Table->First(); !Table->GetEOF(); Table->Next()) out.push_back(Table->GetRecNo());
    Table->SetFiltered(false);
    return out;
  }

  struct TRow {
    Integer RecNo = 0;
    std::map<std::string, std::optional<double>> Values;
  };
  dbftest::TTempDir Temp;
  std::unique_ptr<TComponent, orv::FreeDeleter> Owner;
  TDsDbfTable* Table = nullptr;
  std::vector<TRow> Rows;
};

TEST_F(DsDbfTableBoxScan, AFilteredWalkShowsTheRecordsInTheBoxWhateverTheNumbersTexts) {
  const std::vector<std::vector<TBound>> boxes = {
      // The search's box, and boxes around its bounds.
      {{"lon", ">=", "25"}, {"lon", "<=", "35"}, {"lat", ">=", "45"}, {"lat", "<=", "55"}},
      {{"lat", ">", "45.5"}, {"lat", "<", "55.25"}, {"lon", ">=", "0"}},
      {{"lon", ">", "25"}, {"lon", "<", "35"}},
      {{"lon", "=", "25"}},
      {{"lon", "=", "30"}, {"lat", "=", "50"}},
      // A bound between two readings of the field's decimals: nothing is equal to it.
      {{"lon", "=", "25.00005"}},
      {{"lon", ">=", "25.00005"}, {"lon", "<=", "34.99995"}},
      // Around what texts with a blank among the digits may read as.
      {{"lon", ">=", "2.5"}, {"lon", "<=", "3.5"}},
      {{"lon", ">=", "29.5"}, {"lon", "<=", "30.5"}},
      {{"k", ">=", "0.5"}, {"k", "<=", "1.5"}},
      {{"k", ">=", "9.5"}, {"k", "<=", "10.5"}},
      // Bounds below zero and past the field's largest number.
      {{"lon", ">=", "-50"}, {"lon", "<=", "35"}},
      {{"lon", ">=", "-5"}, {"lon", "<=", "5"}},
      {{"lon", "<=", "-1"}},
      {{"lon", "<", "0"}},
      {{"lon", ">", "99999"}},
      {{"lon", ">=", "359.9999"}, {"lat", "<=", "0.01"}},
      {{"lon", ">=", "0"}, {"lon", "<=", "100000"}},
      // Two boxes of one field meet; a box that holds nothing.
      {{"lon", ">=", "0"}, {"lon", "<=", "300"}, {"lon", ">=", "25"}, {"lon", "<=", "35"}},
      {{"lon", ">=", "35"}, {"lon", "<=", "25"}},
      // No decimals; 16 bytes; the field that opens the record.
      {{"k", ">=", "10"}, {"k", "<=", "999"}},
      {{"k", "=", "0"}},
      {{"k", ">", "9.5"}, {"k", "<", "1000.5"}},
      {{"w", ">=", "100.5"}, {"w", "<=", "1234567.891"}},
      {{"w", ">", "1234567.891"}},
      {{"a", ">=", "25"}, {"a", "<=", "35"}, {"lon", ">=", "25"}},
      {{"lat", ">=", "45"}, {"k", "<=", "10"}, {"w", ">=", "0"}, {"lon", "<", "360"}},
  };
  for (const auto& box : boxes) {
    std::string filter;
    for (const TBound& b : box)
      filter += (filter.empty() ? "(" : " and (") + std::string(b.Field) + " " + b.Op + b.Constant + ")";
    EXPECT_EQ(Walk(filter), Expected(box)) << filter;
  }
}

// The same with a name pattern among the comparisons, and the box in OR branches: the records
// the number texts decide still show as the table reads them.
TEST_F(DsDbfTableBoxScan, ABoxBesideANamePatternShowsWhatTheTableReads) {
  const std::vector<TBound> box = {{"lon", ">=", "25"}, {"lon", "<=", "35"}};
  std::vector<Integer> expected;
  for (const Integer recNo : Expected(box)) {
    Table->SetRecNo(recNo);
    if (Table->FieldByName("NAME")->GetAsString() == "Bonn") expected.push_back(recNo);
  }
  EXPECT_EQ(Walk("(name = 'Bo*') and (lon >= 25) and (lon <= 35)"), expected);
  EXPECT_EQ(Walk("(lon >= 25) and (lon <= 35) and (name = 'Bo*')"), expected);
  const std::vector<Integer> either = Expected(box);
  EXPECT_EQ(Walk("((lon >= 25) and (lon <= 35)) or ((lon >= 25) and (lon <= 35))"), either);
}

}  // namespace
