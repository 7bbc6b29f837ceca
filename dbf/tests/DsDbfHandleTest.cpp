// The table handle over files in memory: the read-ahead block, navigation both ways over
// deleted and filtered records, writes checked byte by byte, batches, the filter installation
// and the search by values; and the flat interface's open and close over real files.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbf/DsDbParser.h"
#include "dbf/DsDbfApi.h"
#include "dbf/tests/DbfTestSupport.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Exceptions.h"

namespace {

using dbftest::TMemoryFile;

// A memory file that logs its reads and writes as (offset, count).
class TLoggingFile : public TMemoryFile {
 public:
  using TMemoryFile::TMemoryFile;
  bool Seek(Int64 position) override {
    FAt = position;
    return TMemoryFile::Seek(position);
  }
  Integer Read(void* buffer, Integer count) override {
    Reads.emplace_back(FAt, count);
    const Integer n = TMemoryFile::Read(buffer, count);
    FAt += n > 0 ? n : 0;
    return n;
  }
  Integer Write(const void* buffer, Integer count) override {
    Writes.emplace_back(FAt, count);
    const Integer n = TMemoryFile::Write(buffer, count);
    FAt += n > 0 ? n : 0;
    return n;
  }
  std::vector<std::pair<Int64, Integer>> Reads, Writes;

 private:
  Int64 FAt = 0;
};

// NAME C(10), NUM N(6,1), DAY D, AUTO + (4): 29 bytes per record, header 32 + 4*32 + 1 = 161.
const std::vector<dbftest::TFieldSpec> kFields = {
    {"NAME", 'C', 10}, {"NUM", 'N', 6, 1}, {"DAY", 'D', 8}, {"AUTO", '+', 4}};
constexpr Integer kHeaderSize = 161;
constexpr Integer kRecordSize = 29;

std::string Row(const std::string& name, const std::string& num, const std::string& day = "        ") {
  std::string r = name;
  r.resize(10, ' ');
  std::string n = num;
  n.insert(0, 6 - n.size(), ' ');
  return r + n + day + std::string("\x01\0\0\0", 4);
}

// A table of `count` rows named R1, R2, ... with NUM = row number; `deleted` lists rows (from 1).
std::vector<Byte> Table(Integer count, std::vector<Integer> deleted = {}) {
  std::vector<std::string> rows;
  std::vector<bool> marks;
  for (Integer i = 1; i <= count; ++i) {
    rows.push_back(Row("R" + std::to_string(i), std::to_string(i) + ".0", "20240517"));
    marks.push_back(std::find(deleted.begin(), deleted.end(), i) != deleted.end());
  }
  return dbftest::BuildDbf(0x03, 0, kFields, rows, marks);
}

struct TMemTable {
  explicit TMemTable(std::vector<Byte> bytes, Integer bufferRecords = 10, bool showDeleted = false,
                     bool readOnly = false) {
    auto file = std::make_unique<TLoggingFile>(std::move(bytes));
    File = file.get();
    orv::TDsOpenParams params;
    params.BufferRecords = bufferRecords;
    params.ShowDeleted = showDeleted;
    Handle = std::make_unique<TDbfHandle>(std::move(file), &params, readOnly);
    Buffer.resize(std::size_t(kRecordSize));
  }
  // The NAME of the record last read.
  std::string Name() const {
    std::string s(reinterpret_cast<const char*>(Buffer.data()) + 1, 10);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // Names of every record GetNext visits from the start.
  std::vector<std::string> Forward() {
    std::vector<std::string> names;
    Handle->First();
    while (Handle->GetNext(Buffer.data()) == dsErrNone) names.push_back(Name());
    return names;
  }
  std::vector<std::string> Backward() {
    std::vector<std::string> names;
    Handle->Last();
    while (Handle->GetPrior(Buffer.data()) == dsErrNone) names.push_back(Name());
    return names;
  }
  LongWord HeaderCount() const {
    LongWord n;
    std::memcpy(&n, &File->Bytes[4], 4);
    return n;
  }

  TLoggingFile* File = nullptr;
  std::unique_ptr<TDbfHandle> Handle;
  std::vector<Byte> Buffer;
};

using Names = std::vector<std::string>;

TEST(DsDbfHandle, SkipsDeletedRecordsBothWaysUnlessShown) {
  TMemTable t(Table(3, {2}));
  ASSERT_EQ(t.Handle->GetStatus(), dsErrNone);
  EXPECT_EQ(t.Forward(), (Names{"R1", "R3"}));
  EXPECT_EQ(t.Handle->GetCursor(), 4);  // after the last
  // From after the last record, GetPrior returns the last visible one.
  orv::TDsRecordInfo info;
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data(), &info), dsErrNone);
  EXPECT_EQ(t.Name(), "R3");
  EXPECT_EQ(info.RecNo, 3);
  EXPECT_EQ(t.Backward(), (Names{"R3", "R1"}));
  EXPECT_EQ(t.Handle->GetCursor(), 0);
  EXPECT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrBeginOfFile);

  // The deleted record itself: 19 when hidden, its state when shown.
  t.Handle->GoTo(2);
  EXPECT_EQ(t.Handle->GetCurrent(t.Buffer.data(), &info), dsErrRecordDeleted);
  EXPECT_TRUE(info.Deleted);
  EXPECT_EQ(info.State, orv::dsRecDeleted);
  t.Handle->SetShowDeleted(true);
  EXPECT_EQ(t.Handle->GetCurrent(t.Buffer.data(), &info), dsErrNone);
  EXPECT_EQ(t.Forward(), (Names{"R1", "R2", "R3"}));

  // GetCurrent outside the records.
  t.Handle->GoTo(0);
  EXPECT_EQ(t.Handle->GetCurrent(t.Buffer.data()), dsErrBeginOfFile);
  t.Handle->GoTo(4);
  EXPECT_EQ(t.Handle->GetCurrent(t.Buffer.data()), dsErrEndOfFile);
}

TEST(DsDbfHandle, EmptyAndAllDeletedTables) {
  TMemTable empty(Table(0));
  EXPECT_EQ(empty.Forward(), Names{});
  EXPECT_EQ(empty.Backward(), Names{});
  TMemTable gone(Table(2, {1, 2}));
  EXPECT_EQ(gone.Forward(), Names{});
  EXPECT_EQ(gone.Backward(), Names{});
}

TEST(DsDbfHandle, ReadAheadBlockStartsAtTheRecordForwardAndEndsThereBackward) {
  TMemTable t(Table(10), 4);
  const Int64 recordAt1 = kHeaderSize;
  t.File->Reads.clear();
  t.Handle->First();
  for (int i = 0; i < 4; ++i) ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  // Four records from one read of a whole block.
  ASSERT_EQ(t.File->Reads.size(), 1u);
  EXPECT_EQ(t.File->Reads[0], std::make_pair(recordAt1, 4 * kRecordSize));
  EXPECT_EQ(t.Handle->GetBlockFirst(), 1);
  EXPECT_EQ(t.Handle->GetBlockCount(), 4);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R5");
  ASSERT_EQ(t.File->Reads.size(), 2u);
  EXPECT_EQ(t.File->Reads[1].first, recordAt1 + 4 * kRecordSize);

  // Backward from the end: the block ends at record 10.
  t.Handle->Last();
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R10");
  EXPECT_EQ(t.Handle->GetBlockFirst(), 7);
  EXPECT_EQ(t.Handle->GetBlockCount(), 4);
  const std::size_t reads = t.File->Reads.size();
  for (int i = 9; i >= 7; --i) ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.File->Reads.size(), reads);
  // Backward near the start: the block starts at record 1, never before it.
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R6");
  EXPECT_EQ(t.Handle->GetBlockFirst(), 3);
  t.Handle->GoTo(3);
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Handle->GetBlockFirst(), 1);
  EXPECT_EQ(t.Handle->GetBlockCount(), 4);

  // Near the end of the file a block holds fewer records.
  t.Handle->GoTo(8);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R9");
  EXPECT_EQ(t.Handle->GetBlockFirst(), 9);
  EXPECT_EQ(t.Handle->GetBlockCount(), 2);

  // Records per block below 1 become 1.
  t.Handle->SetBufferRecords(0);
  EXPECT_EQ(t.Handle->GetBufferRecords(), 1);
  EXPECT_EQ(t.Forward().size(), 10u);
}

// A step that passes over hidden records reads on in blocks that double, up to 1 MiB; a step
// that stops at the first record it reads, and every backward step, reads blocks of
// BufferRecords.
TEST(DsDbfHandle, AStepPassingOverHiddenRecordsReadsInLargeBlocks) {
  constexpr Integer kCount = 100000;  // about 2.9 MB
  const Int64 recordAt1 = kHeaderSize;
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filter" : "deleted records");
    // Only the first and the last record are shown: NUM 1 (the rest 0), or not deleted.
    std::vector<std::string> rows;
    std::vector<bool> marks;
    for (Integer i = 1; i <= kCount; ++i) {
      const bool shown = i == 1 || i == kCount;
      rows.push_back(Row("R" + std::to_string(i), shown ? "1.0" : "0.0"));
      marks.push_back(!filtered && !shown);
    }
    TMemTable t(dbftest::BuildDbf(0x03, 0, kFields, rows, marks), 4);
    if (filtered) t.Handle->SetFilter("NUM = 1", 0);
    t.File->Reads.clear();
    EXPECT_EQ(t.Forward(), (Names{"R1", "R100000"}));
    // R1 from a block of four; then the step on to R100000 reads on where each block ends, in
    // blocks of four, eight, sixteen ... records up to 1 MiB (whole blocks of four).
    const Integer most = (1 << 20) / kRecordSize / 4 * 4;
    ASSERT_GE(t.File->Reads.size(), 3u);
    EXPECT_EQ(t.File->Reads[0], std::make_pair(recordAt1, 4 * kRecordSize));
    Int64 at = recordAt1 + 4 * kRecordSize;
    Integer records = 4;
    for (std::size_t i = 1; i < t.File->Reads.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(t.File->Reads[i], std::make_pair(at, records * kRecordSize));
      at += Int64(records) * kRecordSize;
      records = std::min(records * 2, most);
    }
    EXPECT_GE(at, recordAt1 + Int64(kCount) * kRecordSize);
    EXPECT_LE(t.File->Reads.size(), 20u);
    t.File->Reads.clear();
    EXPECT_EQ(t.Backward(), (Names{"R100000", "R1"}));
    for (const auto& read : t.File->Reads) EXPECT_EQ(read.second, 4 * kRecordSize);
  }
  // Browsing every record keeps the blocks of BufferRecords.
  TMemTable all(Table(50), 4);
  all.File->Reads.clear();
  EXPECT_EQ(all.Forward().size(), 50u);
  for (const auto& read : all.File->Reads) EXPECT_EQ(read.second, 4 * kRecordSize);
}

TEST(DsDbfHandle, ACountPastTheRecordsTheFileHoldsIsClampedToThem) {
  // The header counts three records but the file holds two and a half (a writer stopped in
  // the middle of an append): the two whole records are the table, whichever way it is read.
  std::vector<Byte> bytes = Table(3);
  bytes.resize(std::size_t(kHeaderSize + 2 * kRecordSize + 10));
  TMemTable t(bytes, 2);
  Integer count = -1;
  ASSERT_EQ(DbfGetRecordCount(t.Handle.get(), count), dsErrNone);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(t.Forward(), (Names{"R1", "R2"}));
  EXPECT_EQ(t.Backward(), (Names{"R2", "R1"}));
  // An append goes after the records that are there, and the header then counts them.
  std::vector<Byte> record(static_cast<std::size_t>(kRecordSize));
  DbfInitRecord(t.Handle.get(), record.data());
  std::memcpy(&record[1], "NEW", 3);
  ASSERT_EQ(DbfAppendRecord(t.Handle.get(), record.data()), dsErrNone);
  EXPECT_EQ(t.HeaderCount(), 3u);
  EXPECT_EQ(t.Backward(), (Names{"NEW", "R2", "R1"}));

  // A header size past the end of the file leaves no record, whatever the header counts.
  std::vector<Byte> past = Table(3);
  past[8] = 0xFF;
  past[9] = 0x7F;
  TMemTable none(past);
  ASSERT_EQ(none.Handle->GetStatus(), dsErrNone);
  ASSERT_EQ(DbfGetRecordCount(none.Handle.get(), count), dsErrNone);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(none.Forward(), Names{});
  EXPECT_EQ(none.Backward(), Names{});
}

TEST(DsDbfHandle, ReadErrorsAreReported) {
  TMemTable t(Table(3));
  t.File->FailReads = true;
  t.Handle->First();
  EXPECT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrCannotReadFile);
}

// ---- writes ----

TEST(DsDbfHandle, AppendOutsideABatchWritesRecordEndMarkAndCount) {
  TMemTable t(Table(2));
  std::vector<Byte> record(static_cast<std::size_t>(kRecordSize));
  ASSERT_EQ(DbfInitRecord(t.Handle.get(), record.data()), dsErrNone);
  std::memcpy(record.data() + 1, "NEW", 3);
  ASSERT_EQ(DbfAppendRecord(t.Handle.get(), record.data()), dsErrNone);
  const std::vector<Byte>& b = t.File->Bytes;
  const std::size_t at = std::size_t(kHeaderSize + 2 * kRecordSize);
  ASSERT_EQ(b.size(), at + std::size_t(kRecordSize) + 1);
  EXPECT_TRUE(std::equal(record.begin(), record.end(), b.begin() + std::ptrdiff_t(at)));
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(t.HeaderCount(), 3u);
  EXPECT_EQ(t.Handle->GetCursor(), 3);
  EXPECT_EQ(t.Handle->GetRecordCount(), 3);
  // The new record reads back from the block without touching the file.
  t.File->Reads.clear();
  ASSERT_EQ(t.Handle->GetCurrent(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "NEW");
  EXPECT_TRUE(t.File->Reads.empty());
  EXPECT_EQ(t.Forward(), (Names{"R1", "R2", "NEW"}));
}

TEST(DsDbfHandle, TheBlockGrowsByAnAppendedRecordWhenItEndsAtTheLastOne) {
  TMemTable t(Table(2), 4);
  t.Forward();  // block 1..2
  ASSERT_EQ(t.Handle->GetBlockCount(), 2);
  std::vector<Byte> record(std::size_t(kRecordSize), ' ');
  ASSERT_EQ(DbfAppendRecord(t.Handle.get(), record.data()), dsErrNone);
  EXPECT_EQ(t.Handle->GetBlockFirst(), 1);
  EXPECT_EQ(t.Handle->GetBlockCount(), 3);
  // A block elsewhere restarts at the new record.
  TMemTable u(Table(6), 2);
  u.Handle->First();
  u.Handle->GetNext(u.Buffer.data());  // block 1..2
  ASSERT_EQ(DbfAppendRecord(u.Handle.get(), record.data()), dsErrNone);
  EXPECT_EQ(u.Handle->GetBlockFirst(), 7);
  EXPECT_EQ(u.Handle->GetBlockCount(), 1);
}

TEST(DsDbfHandle, BatchDefersTheHeaderAndWritesNothingWhenNothingChanged) {
  TMemTable t(Table(2));
  const std::vector<Byte> before = t.File->Bytes;
  std::vector<Byte> record(std::size_t(kRecordSize), ' ');

  // A batch around a search writes nothing at all.
  ASSERT_EQ(DbfBeginBatch(t.Handle.get()), dsErrNone);
  t.Handle->SetFilter("NUM > 1", 0);
  t.Forward();
  t.File->Writes.clear();
  ASSERT_EQ(DbfEndBatch(t.Handle.get()), dsErrNone);
  EXPECT_TRUE(t.File->Writes.empty());
  EXPECT_EQ(t.File->Bytes, before);
  t.Handle->ClearFilter();

  // Appends inside a batch write only their records until it ends.
  ASSERT_EQ(DbfBeginBatch(t.Handle.get()), dsErrNone);
  ASSERT_EQ(DbfAppendRecord(t.Handle.get(), record.data()), dsErrNone);
  ASSERT_EQ(DbfAppendRecord(t.Handle.get(), record.data()), dsErrNone);
  EXPECT_EQ(t.HeaderCount(), 2u);
  EXPECT_EQ(t.File->Bytes.size(), std::size_t(kHeaderSize + 4 * kRecordSize));  // 0x1A overwritten
  ASSERT_EQ(DbfEndBatch(t.Handle.get()), dsErrNone);
  EXPECT_EQ(t.HeaderCount(), 4u);
  EXPECT_EQ(t.File->Bytes.size(), std::size_t(kHeaderSize + 4 * kRecordSize + 1));
  EXPECT_EQ(t.File->Bytes.back(), 0x1A);
  // The rest of the prefix is as read (the update date is kept).
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 4, t.File->Bytes.begin()));
  EXPECT_TRUE(std::equal(before.begin() + 8, before.begin() + 32, t.File->Bytes.begin() + 8));
}

// Each append looks for records another writer put after the count, but the records a batch
// appended itself are known to be there: reading them back on every append made a batch of n
// appends read n * n / 2 records.
TEST(DsDbfHandle, AppendsInsideABatchNeverReadTheRecordsTheBatchWrote) {
  TMemTable t(Table(2));
  std::vector<Byte> record(std::size_t(kRecordSize), ' ');
  ASSERT_EQ(DbfBeginBatch(t.Handle.get()), dsErrNone);
  t.File->Reads.clear();
  for (Integer i = 0; i < 20; ++i) ASSERT_EQ(DbfAppendRecord(t.Handle.get(), record.data()), dsErrNone);
  Integer readsOfNewRecords = 0;
  for (const auto& read : t.File->Reads) readsOfNewRecords += read.first >= kHeaderSize + 2 * kRecordSize;
  EXPECT_EQ(readsOfNewRecords, 0);
  ASSERT_EQ(DbfEndBatch(t.Handle.get()), dsErrNone);
  EXPECT_EQ(t.HeaderCount(), 22u);
  EXPECT_EQ(t.File->Bytes.size(), std::size_t(kHeaderSize + 22 * kRecordSize + 1));
}

TEST(DsDbfHandle, ABatchAroundASearchNeverRollsBackAnotherWritersCount) {
  TMemTable t(Table(3));
  // Another writer appends a record meanwhile and counts it.
  std::vector<Byte>& b = t.File->Bytes;
  b.back() = ' ';
  const std::string extra = Row("OTHER", "9.0");
  b.insert(b.end(), extra.begin(), extra.end());
  b.push_back(0x1A);
  b[4] = 4;
  ASSERT_EQ(DbfBeginBatch(t.Handle.get()), dsErrNone);
  t.Handle->SetFilter("NUM >= 2", 0);
  EXPECT_EQ(t.Forward(), (Names{"R2", "R3"}));
  ASSERT_EQ(DbfEndBatch(t.Handle.get()), dsErrNone);
  EXPECT_EQ(t.HeaderCount(), 4u);
}

TEST(DsDbfHandle, UpdateAndDeleteRewriteInPlace) {
  TMemTable t(Table(3));
  t.Handle->GoTo(2);
  ASSERT_EQ(t.Handle->GetCurrent(t.Buffer.data()), dsErrNone);
  std::memcpy(t.Buffer.data() + 1, "CHANGED   ", 10);
  ASSERT_EQ(DbfModifyRecord(t.Handle.get(), t.Buffer.data()), dsErrNone);
  const std::size_t at2 = std::size_t(kHeaderSize + kRecordSize);
  EXPECT_EQ(std::memcmp(&t.File->Bytes[at2 + 1], "CHANGED   ", 10), 0);
  EXPECT_EQ(t.Forward(), (Names{"R1", "CHANGED", "R3"}));

  const std::vector<Byte> before = t.File->Bytes;
  t.Handle->GoTo(2);
  t.File->Writes.clear();
  ASSERT_EQ(DbfDeleteRecord(t.Handle.get()), dsErrNone);
  // One deletion byte and the prefix; nothing else changes.
  ASSERT_EQ(t.File->Writes.size(), 2u);
  EXPECT_EQ(t.File->Writes[0], std::make_pair(Int64(at2), 1));
  EXPECT_EQ(t.File->Writes[1], std::make_pair(Int64(0), 32));
  std::vector<Byte> expected = before;
  expected[at2] = '*';
  EXPECT_EQ(t.File->Bytes, expected);
  // The block's copy is marked too.
  EXPECT_EQ(t.Handle->GetCurrent(t.Buffer.data()), dsErrRecordDeleted);
  EXPECT_EQ(t.Forward(), (Names{"R1", "R3"}));
}

TEST(DsDbfHandle, WritesFailCleanly) {
  // A read-only handle answers every write with "Table is read only" and leaves the file.
  TMemTable ro(Table(2), 10, false, true);
  const std::vector<Byte> before = ro.File->Bytes;
  std::vector<Byte> record(std::size_t(kRecordSize), ' ');
  EXPECT_EQ(DbfAppendRecord(ro.Handle.get(), record.data()), dsErrTableReadOnly);
  ro.Handle->GoTo(1);
  EXPECT_EQ(DbfModifyRecord(ro.Handle.get(), record.data()), dsErrTableReadOnly);
  EXPECT_EQ(DbfDeleteRecord(ro.Handle.get()), dsErrTableReadOnly);
  EXPECT_EQ(ro.File->Bytes, before);
  EXPECT_EQ(ro.Handle->GetRecordCount(), 2);
  EXPECT_STREQ(DsErrorMessage(dsErrTableReadOnly).c_str(), "Table is read only");

  // A failed write.
  TMemTable t(Table(2));
  t.File->FailWrites = true;
  EXPECT_EQ(DbfAppendRecord(t.Handle.get(), record.data()), dsErrCannotWriteFile);
  EXPECT_EQ(t.Handle->GetRecordCount(), 2);
  // Updating or deleting with the cursor on no record.
  t.File->FailWrites = false;
  t.Handle->First();
  EXPECT_EQ(DbfModifyRecord(t.Handle.get(), record.data()), dsErrNotCurrentRecord);
  EXPECT_EQ(DbfDeleteRecord(t.Handle.get()), dsErrNotCurrentRecord);
}

TEST(DsDbfHandle, InitRecordIsBlankWithAutoIncrementPlaceholders) {
  TMemTable t(Table(0));
  std::vector<Byte> record(std::size_t(kRecordSize), 0);
  ASSERT_EQ(DbfInitRecord(t.Handle.get(), record.data()), dsErrNone);
  std::vector<Byte> expected(std::size_t(kRecordSize), ' ');
  expected[25] = 1;
  expected[26] = expected[27] = expected[28] = 0;
  EXPECT_EQ(record, expected);
}

// ---- filter ----

TEST(DsDbfHandle, FilterSkipsRejectedRecordsAndRejectingAllEndsAtOnce) {
  TMemTable t(Table(6, {4}));
  t.Handle->SetFilter("NUM >= 3", 0);
  EXPECT_EQ(t.Forward(), (Names{"R3", "R5", "R6"}));
  EXPECT_EQ(t.Backward(), (Names{"R6", "R5", "R3"}));
  // GetCurrent on a record the filter rejects: end of file, deleted or not; a deleted record the
  // filter passes is a deleted record.
  t.Handle->GoTo(1);
  EXPECT_EQ(t.Handle->GetCurrent(t.Buffer.data()), dsErrEndOfFile);
  t.Handle->GoTo(4);
  EXPECT_EQ(t.Handle->GetCurrent(t.Buffer.data()), dsErrRecordDeleted);
  t.Handle->SetFilter("NUM >= 5", 0);
  EXPECT_EQ(t.Handle->GetCurrent(t.Buffer.data()), dsErrEndOfFile);
  t.Handle->SetFilter("NUM >= 3", 0);
  t.Handle->SetFilter("NUM > 100", 0);
  t.Handle->First();
  EXPECT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrEndOfFile);
  t.Handle->ClearFilter();
  EXPECT_EQ(t.Forward().size(), 5u);
}

TEST(DsDbfHandle, InstallingAFilterChecksWithoutEvaluatingARecord) {
  // The first record's NUM is blank: "NUM + 5 >= 0" has no value there, but the text is valid.
  std::vector<std::string> rows = {Row("BLANK", ""), Row("A", "-2.0"), Row("B", "-9.0")};
  TMemTable t(dbftest::BuildDbf(0x03, 0, kFields, rows));
  // Right after opening, before any read, and after reading the blank record.
  EXPECT_NO_THROW(t.Handle->SetFilter("NUM + 5 >= 0", 0));
  t.Handle->ClearFilter();
  t.Handle->First();
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "BLANK");
  EXPECT_NO_THROW(t.Handle->SetFilter("NUM + 5 >= 0", 0));
  // The blank record itself has no value and is rejected.
  EXPECT_EQ(t.Forward(), (Names{"A"}));
}

TEST(DsDbfHandle, ARefusedFilterTextLeavesThePreviousFilterInstalled) {
  TMemTable t(Table(5));
  t.Handle->SetFilter("NUM <= 2", 0);
  for (const char* bad : {"NUM <=", "(NUM > 1", "NOSUCH = 1", "NOT NUM = 1", "NAME / NAME > 0"}) {
    try {
      t.Handle->SetFilter(bad, 0);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.GetMessage().c_str(), "Invalid filter expression.") << bad;
    }
    EXPECT_EQ(t.Handle->GetFilterText(), "NUM <= 2");
    EXPECT_EQ(t.Forward(), (Names{"R1", "R2"})) << bad;
  }
  // The same text again keeps the filter; new options apply.
  t.Handle->SetFilter("NAME = 'r*'", 0);
  EXPECT_EQ(t.Forward(), Names{});
  t.Handle->SetFilter("NAME = 'r*'", orv::dpoCaseInsensitive);
  EXPECT_EQ(t.Forward().size(), 5u);
  // An empty text clears it.
  t.Handle->SetFilter("", 0);
  EXPECT_EQ(t.Handle->GetFilterText(), "");
  EXPECT_EQ(t.Forward().size(), 5u);
}

// ---- locate ----

std::vector<Byte> People() {
  const std::vector<dbftest::TFieldSpec> fields = {
      {"ID", 'N', 4}, {"COUNTRY", 'C', 12}, {"CITY", 'C', 12}, {"PRICE", 'N', 8, 2}, {"DAY", 'D', 8}};
  auto row = [](int id, std::string country, std::string city, std::string price, std::string day) {
    std::string r = std::to_string(id);
    r.insert(0, 4 - r.size(), ' ');
    country.resize(12, ' ');
    city.resize(12, ' ');
    price.insert(0, 8 - price.size(), ' ');
    return r + country + city + price + day;
  };
  return dbftest::BuildDbf(0x03, 0, fields,
                           {row(1, "France", "Paris", "12.50", "20240101"),
                            row(5, "Ireland", "O'Neil", "3.00", "20240102"),
                            row(5, "Russia", "Moscow", "7.25", "20240103"),
                            row(7, "Russia", "Murmansk", "", "20240104"),
                            row(5, "France", "Lyon", "1.00", "        ")},
                           {false, true, false, false, false});
}

TEST(DsDbfHandle, LocateComparesValuesAsValues) {
  TMemTable t(People());
  TDsCustomHandle* h = t.Handle.get();
  auto found = [&](const char* fields, const Variant& values, bool ci = false, bool partial = false) {
    const Byte code = DbfLocate(h, fields, values, ci, partial);
    return code == dsErrNone ? h->GetCursor() : -Integer(code);
  };
  // The first visible record: record 2 is deleted.
  EXPECT_EQ(found("ID", 5), 3);
  EXPECT_EQ(found("id", 5.0), 3);
  Variant pair = VarArrayCreate(0, 1, varVariant);
  pair.PutElement(0, "France");
  pair.PutElement(1, "Lyon");
  EXPECT_EQ(found("COUNTRY;CITY", pair), 5);
  // Quotes, decimals and dates as values.
  t.Handle->SetShowDeleted(true);
  EXPECT_EQ(found("CITY", "O'Neil"), 2);
  t.Handle->SetShowDeleted(false);
  EXPECT_EQ(found("CITY", "O'Neil"), -dsErrRecordNotFound);
  EXPECT_EQ(found("PRICE", 7.25), 3);
  EXPECT_EQ(found("PRICE", Currency::FromDouble(12.5)), 1);
  EXPECT_EQ(found("DAY", Variant::FromDate(EncodeDate(2024, 1, 4))), 4);
  EXPECT_EQ(found("PRICE", Null()), 4);
  EXPECT_EQ(found("DAY", Unassigned()), 5);
  // Texts: exact unless partial; partial is a prefix, not a wildcard.
  EXPECT_EQ(found("CITY", "Mos"), -dsErrRecordNotFound);
  EXPECT_EQ(found("CITY", "Mos", false, true), 3);
  EXPECT_EQ(found("CITY", "M*", false, true), -dsErrRecordNotFound);
  EXPECT_EQ(found("CITY", "moscow"), -dsErrRecordNotFound);
  EXPECT_EQ(found("CITY", "moscow", true), 3);
  EXPECT_EQ(found("CITY", "mur", true, true), 4);
  // A key that cannot be compared with the field's kind matches nothing.
  EXPECT_EQ(found("ID", "five"), -dsErrRecordNotFound);
  // Errors.
  EXPECT_EQ(found("ID;CITY", 5), -dsErrInvalidParameter);
  Variant one = VarArrayCreate(0, 0, varVariant);
  one.PutElement(0, 5);
  EXPECT_EQ(found("ID;CITY", one), -dsErrInvalidParameter);
  EXPECT_EQ(found("ID;NOSUCH", pair), -dsErrFieldNotFound);
  EXPECT_EQ(DbfLocate(nullptr, "ID", 5, false, false), dsErrInvalidHandle);
}

TEST(DsDbfHandle, LocateHonoursTheFilterAndRestoresTheCursorWhenNothingMatches) {
  TMemTable t(People());
  t.Handle->SetFilter("COUNTRY = 'France'", 0);
  EXPECT_EQ(DbfLocate(t.Handle.get(), "ID", 5, false, false), dsErrNone);
  EXPECT_EQ(t.Handle->GetCursor(), 5);
  t.Handle->GoTo(1);
  EXPECT_EQ(DbfLocate(t.Handle.get(), "ID", 7, false, false), dsErrRecordNotFound);
  EXPECT_EQ(t.Handle->GetCursor(), 1);
}

// ---- what a walk learned of the hidden records ----

// A view of another memory file, so that two handles open the same bytes.
class TSharedFile : public orv::IDsFile {
 public:
  explicit TSharedFile(TMemoryFile* file) : FFile(file) {}
  bool Seek(Int64 position) override {
    FAt = position;
    return position >= 0;
  }
  Integer Read(void* buffer, Integer count) override {
    FFile->Seek(FAt);
    const Integer n = FFile->Read(buffer, count);
    FAt += n > 0 ? n : 0;
    return n;
  }
  Integer Write(const void* buffer, Integer count) override {
    FFile->Seek(FAt);
    const Integer n = FFile->Write(buffer, count);
    FAt += n > 0 ? n : 0;
    return n;
  }
  Int64 GetSize() override { return FFile->GetSize(); }

 private:
  TMemoryFile* FFile;
  Int64 FAt = 0;
};

// A walk that found no visible record is not made again: the next walk, either way, and a scan
// read nothing. A walk whose first visible record lay further on starts reading there; a scan
// learns as a walk does.
TEST(DsDbfHandle, AWalkDoesNotReadAgainTheRecordsAnEarlierWalkFoundHidden) {
  Byte* records[8];
  Integer recNos[8];
  const auto scan = [&](TMemTable& t) {
    Integer at = 0, got = 0;
    const Byte code = t.Handle->ScanVisible(at, records, recNos, 8, got);
    t.Handle->EndScan();
    return code == dsErrNone ? recNos[0] : code == dsErrEndOfFile && got == 0 ? 0 : -1;
  };
  TMemTable t(Table(50, {45}), 4);
  t.Handle->SetFilter("NUM > 100", 0);
  EXPECT_EQ(t.Forward(), Names{});
  t.File->Reads.clear();
  EXPECT_EQ(t.Forward(), Names{});
  EXPECT_EQ(t.Backward(), Names{});
  EXPECT_EQ(scan(t), 0);
  EXPECT_TRUE(t.File->Reads.empty());
  t.Handle->First();
  t.File->FailReads = true;
  EXPECT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrEndOfFile);
  t.File->FailReads = false;

  const Names tail = {"R40", "R41", "R42", "R43", "R44", "R46", "R47", "R48", "R49", "R50"};
  // The reads of records before R40 (the block may still hold the records from it on).
  const auto readsBefore40 = [](TMemTable& t) {
    const Int64 recordAt40 = kHeaderSize + 39 * kRecordSize;
    return std::count_if(t.File->Reads.begin(), t.File->Reads.end(),
                         [&](const std::pair<Int64, Integer>& read) { return read.first < recordAt40; });
  };
  t.Handle->SetFilter("NUM >= 40", 0);
  EXPECT_EQ(t.Forward(), tail);
  t.File->Reads.clear();
  EXPECT_EQ(t.Forward(), tail);
  EXPECT_EQ(scan(t), 40);
  EXPECT_EQ(readsBefore40(t), 0);
  // Backward, the walk stops where the hidden records begin.
  EXPECT_EQ(t.Backward(), (Names{"R50", "R49", "R48", "R47", "R46", "R44", "R43", "R42", "R41", "R40"}));

  TMemTable scanned(Table(50, {45}), 4);
  scanned.Handle->SetFilter("NUM >= 40", 0);
  EXPECT_EQ(scan(scanned), 40);
  scanned.File->Reads.clear();
  EXPECT_EQ(scanned.Forward(), tail);
  EXPECT_EQ(readsBefore40(scanned), 0);
}

// What a walk learned is forgotten as soon as anything it rests on changes: each change below
// makes a hidden record visible, and the next walk finds it, as a handle opened afresh would.
// The names of a table of Table's rows without the deleted ones.
Names ShownNames(Integer count, const std::vector<Integer>& deleted) {
  Names names;
  for (Integer i = 1; i <= count; ++i)
    if (std::find(deleted.begin(), deleted.end(), i) == deleted.end()) names.push_back("R" + std::to_string(i));
  return names;
}

TEST(DsDbfHandle, AWalkFindsWhatAChangeSinceTheLastWalkMadeVisible) {
  // The row as a write through the handle gives it: deletion byte, then the fields.
  const auto record = [](const std::string& name, const std::string& num) { return " " + Row(name, num, "20240517"); };
  const struct {
    const char* what;
    const char* filter;
    Byte options;
    void (*change)(TMemTable& t, const std::string& r5);
    Names expected;
  } cases[] = {
      {"a record rewritten", "NUM > 100", 0,
       [](TMemTable& t, const std::string& r5) {
         t.Handle->GoTo(5);
         ASSERT_EQ(t.Handle->UpdateRecord(reinterpret_cast<const Byte*>(r5.data())), dsErrNone);
       },
       {"R5"}},
      {"a record appended", "NUM > 100", 0,
       [](TMemTable& t, const std::string& r5) {
         ASSERT_EQ(t.Handle->AppendRecord(reinterpret_cast<const Byte*>(r5.data()), true), dsErrNone);
       },
       {"R5"}},
      {"deleted records shown", "NUM = 45", 0,
       [](TMemTable& t, const std::string&) { t.Handle->SetShowDeleted(true); }, {"R45"}},
      {"the filter's options", "NAME = 'r7'", 0,
       [](TMemTable& t, const std::string&) { ASSERT_EQ(t.Handle->SetFilter("NAME = 'r7'", orv::dpoCaseInsensitive), dsErrNone); },
       {"R7"}},
      {"another filter", "NUM > 100", 0,
       [](TMemTable& t, const std::string&) { ASSERT_EQ(t.Handle->SetFilter("NUM = 3", 0), dsErrNone); }, {"R3"}},
      {"the filter cleared", "NUM > 49", 0,
       [](TMemTable& t, const std::string&) { ASSERT_EQ(t.Handle->ClearFilter(), dsErrNone); }, ShownNames(50, {45, 50})},
      {"another program's write, then a refresh", "NUM > 100", 0,
       [](TMemTable& t, const std::string& r5) {
         std::memcpy(&t.File->Bytes[std::size_t(kHeaderSize + 4 * kRecordSize)], r5.data(), r5.size());
         t.Handle->DiscardBlock();
       },
       {"R5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemTable t(Table(50, {45, 50}), 4);
    ASSERT_EQ(t.Handle->SetFilter(c.filter, c.options), dsErrNone);
    ASSERT_EQ(t.Forward(), Names{});
    c.change(t, record("R5", "500.0"));
    EXPECT_EQ(t.Forward(), c.expected);
    Names backward = c.expected;
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(t.Backward(), backward);
  }
}

// Another program writes straight into the file, past every table object of this process: a
// record it makes visible in the stretch a walk found hidden is found by the next walk either
// way. A file written a moment ago, whose stamp cannot tell such a write, is walked again.
TEST(DsDbfHandle, AWalkFindsWhatAnotherProgramWroteIntoTheRecordsFoundHidden) {
  const auto writeNum = [](TMemTable& t, Integer n, const std::string& num) {
    const std::size_t at = std::size_t(kHeaderSize + (n - 1) * kRecordSize + 1 + 10);
    std::memcpy(t.File->Bytes.data() + at, num.data(), 6);
  };
  TMemTable t(Table(50), 4);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 100", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{});
  ASSERT_EQ(t.Handle->GetKnownHidden(), 50);
  writeNum(t, 5, " 500.0");
  EXPECT_EQ(t.Backward(), Names{"R5"});
  EXPECT_EQ(t.Forward(), Names{"R5"});
  writeNum(t, 3, " 300.0");
  EXPECT_EQ(t.Forward(), (Names{"R3", "R5"}));

  TMemTable fresh(Table(50), 4);
  fresh.File->Unsettled = true;
  ASSERT_EQ(fresh.Handle->SetFilter("NUM > 100", 0), dsErrNone);
  ASSERT_EQ(fresh.Forward(), Names{});
  fresh.File->Reads.clear();
  EXPECT_EQ(fresh.Forward(), Names{});
  EXPECT_FALSE(fresh.File->Reads.empty());
}

// A step that passes over hidden records reads ahead in large blocks. Between two steps another
// program makes visible a record that the earlier step read past the records a block of
// BufferRecords holds: the next step reads it from the file again and stops there.
TEST(DsDbfHandle, AStepFindsWhatAnotherProgramWroteAheadOfItsBlockSinceTheLastStep) {
  std::vector<std::string> rows;
  for (Integer i = 1; i <= 3000; ++i)
    rows.push_back(Row("R" + std::to_string(i), i == 1 || i == 1000 || i == 3000 ? "1.0" : "0.0"));
  TMemTable t(dbftest::BuildDbf(0x03, 0, kFields, rows), 4);
  ASSERT_EQ(t.Handle->SetFilter("NUM = 1", 0), dsErrNone);
  t.Handle->First();
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R1");
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R1000");
  ASSERT_GE(t.Handle->GetBlockFirst() + t.Handle->GetBlockCount() - 1, 1010);
  const std::size_t at = std::size_t(kHeaderSize + 1009 * kRecordSize + 1 + 10);
  std::memcpy(t.File->Bytes.data() + at, "   1.0", 6);
  Names rest;
  while (t.Handle->GetNext(t.Buffer.data()) == dsErrNone) rest.push_back(t.Name());
  EXPECT_EQ(rest, (Names{"R1010", "R3000"}));
}

// Two handles on one file: a record one of them rewrites in the stretch the other found hidden
// is found by the other's next walk. The table is larger than a read-ahead block, so the
// record's block is read again from the file as it was before anything was learned.
TEST(DsDbfHandle, AWalkFindsWhatAnotherHandleWroteSinceTheLastWalk) {
  constexpr Integer kCount = 50000;  // about 1.4 MB
  std::vector<std::string> rows;
  for (Integer i = 1; i <= kCount; ++i) rows.push_back(Row("R" + std::to_string(i), "0.0"));
  TMemoryFile file(dbftest::BuildDbf(0x03, 0, kFields, rows));
  const auto open = [&file] {
    orv::TDsOpenParams params;
    params.BufferRecords = 4;
    return std::make_unique<TDbfHandle>(std::make_unique<TSharedFile>(&file), &params, false);
  };
  std::unique_ptr<TDbfHandle> searching = open(), writing = open();
  std::vector<Byte> buffer(static_cast<std::size_t>(kRecordSize));
  const auto forward = [&] {
    std::vector<Integer> found;
    searching->First();
    orv::TDsRecordInfo info;
    while (searching->GetNext(buffer.data(), &info) == dsErrNone) found.push_back(info.RecNo);
    return found;
  };
  ASSERT_EQ(searching->SetFilter("NUM > 5", 0), dsErrNone);
  ASSERT_EQ(forward(), std::vector<Integer>{});
  const std::string r5 = " " + Row("R5", "9.0");
  writing->GoTo(5);
  ASSERT_EQ(writing->UpdateRecord(reinterpret_cast<const Byte*>(r5.data())), dsErrNone);
  EXPECT_EQ(forward(), std::vector<Integer>{5});
}

// ---- the flat interface over real files ----

class DbfFiles : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<Byte>& bytes) { return Temp.Write(name, bytes); }
  dbftest::TTempDir Temp;
  const std::string& Dir = Temp.Dir;
};

TEST_F(DbfFiles, OpenAndCloseThroughTheFlatInterface) {
  Write("TOWNS.DBF", Table(3, {2}));
  TDsCustomHandle* handle = nullptr;
  orv::TDsOpenParams params;
  // A name in another letter case with "\" finds the file.
  ASSERT_EQ(DbfOpenTable(Dir + "\\towns.dbf", false, false, &params, handle), dsErrNone);
  ASSERT_NE(handle, nullptr);
  Integer count = 0;
  EXPECT_EQ(DbfGetRecordCount(handle, count), dsErrNone);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(DbfGetRecordSize(handle), kRecordSize);
  EXPECT_EQ(DbfGetDataSize(handle), kRecordSize - 1);
  // A handle variable that is set already.
  TDsCustomHandle* same = handle;
  EXPECT_EQ(DbfOpenTable(Dir + "/TOWNS.DBF", false, false, &params, handle), dsErrInvalidHandle);
  EXPECT_EQ(handle, same);
  // Reads and writes through the disk file.
  std::vector<Byte> record(static_cast<std::size_t>(kRecordSize));
  EXPECT_EQ(DbfFirst(handle), dsErrNone);
  EXPECT_EQ(DbfGetNext(handle, record.data(), nullptr), dsErrNone);
  EXPECT_EQ(DbfGetNext(handle, record.data(), nullptr), dsErrNone);
  Integer recNo = 0;
  EXPECT_EQ(DbfGetBookmark(handle, recNo), dsErrNone);
  EXPECT_EQ(recNo, 3);
  EXPECT_EQ(DbfAppendRecord(handle, record.data()), dsErrNone);
  EXPECT_EQ(DbfCloseTable(handle), dsErrNone);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(DbfCloseTable(handle), dsErrInvalidHandle);
  EXPECT_EQ(DbfFirst(handle), dsErrInvalidHandle);
  const std::vector<Byte> bytes = dbftest::ReadFileBytes(Dir + "/TOWNS.DBF");
  ASSERT_EQ(bytes.size(), std::size_t(kHeaderSize + 4 * kRecordSize + 1));
  EXPECT_EQ(bytes[4], 4);
  EXPECT_EQ(bytes.back(), 0x1A);
}

TEST_F(DbfFiles, OpenFailuresGiveTheirCodes) {
  std::vector<Byte> wrongVersion = Table(1);
  wrongVersion[0] = 0x31;
  std::vector<Byte> damaged = Table(1);
  damaged[8] = 10;  // header size below the prefix
  damaged[9] = 0;
  std::vector<Byte> crypted = Table(1);
  crypted[15] = 1;
  Write("WRONG.DBF", wrongVersion);
  Write("DAMAGED.DBF", damaged);
  Write("CRYPTED.DBF", crypted);
  Write("SHORT.DBF", std::vector<Byte>{0x03, 0x7A});
  const std::pair<std::string, Byte> cases[] = {
      {Dir + "/MISSING.DBF", dsErrCannotOpenFile},  {Dir + "/NOFOLDER/X.DBF", dsErrCannotOpenFile},
      {Dir + "/WRONG.DBF", dsErrInvalidDatabaseFile}, {Dir + "/DAMAGED.DBF", dsErrInvalidDatabaseFile},
      {Dir + "/CRYPTED.DBF", dsErrTableCrypted},      {Dir + "/SHORT.DBF", dsErrCannotReadFile},
  };
  for (const auto& [path, code] : cases) {
    TDsCustomHandle* handle = nullptr;
    EXPECT_EQ(DbfOpenTable(path, false, false, nullptr, handle), code) << path;
    EXPECT_EQ(handle, nullptr);
  }
}

TEST_F(DbfFiles, ExclusiveOpenDeniesOtherOpeners) {
  Write("T.DBF", Table(1));
  TDsCustomHandle* first = nullptr;
  TDsCustomHandle* second = nullptr;
  ASSERT_EQ(DbfOpenTable(Dir + "/T.DBF", false, true, nullptr, first), dsErrNone);
  EXPECT_EQ(DbfOpenTable(Dir + "/T.DBF", true, false, nullptr, second), dsErrCannotOpenFile);
  DbfCloseTable(first);
  // Shared opens live side by side.
  ASSERT_EQ(DbfOpenTable(Dir + "/T.DBF", false, false, nullptr, first), dsErrNone);
  ASSERT_EQ(DbfOpenTable(Dir + "/T.DBF", false, false, nullptr, second), dsErrNone);
  DbfCloseTable(first);
  DbfCloseTable(second);
}

// A table of `count` records of one wide text field, W1, W2, ...: 251 bytes a record, so that a
// few thousand records make a file of several megabytes.
std::vector<Byte> WideTable(Integer count) {
  std::vector<std::string> rows;
  for (Integer i = 1; i <= count; ++i) {
    std::string r = "W" + std::to_string(i);
    r.resize(250, ' ');
    rows.push_back(r);
  }
  return dbftest::BuildDbf(0x03, 0, {{"NAME", 'C', 250}}, rows);
}
constexpr Integer kWideHeaderSize = 32 + 32 + 1;
constexpr Integer kWideRecordSize = 251;

// What another program does to a file behind the table's back: writes bytes at an offset, or cuts
// the file short (past the share locks, as only a program of another kind would).
void WriteBehind(const std::string& path, Int64 offset, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset);
  file.write(bytes.data(), std::streamsize(bytes.size()));
}

// The names a walk over an open table meets, forward from where it stands or back from the end.
std::vector<std::string> WideNames(TDsCustomHandle* handle, bool forward) {
  std::vector<std::string> names;
  std::vector<Byte> record(static_cast<std::size_t>(kWideRecordSize));
  for (;;) {
    const Byte code = forward ? DbfGetNext(handle, record.data(), nullptr) : DbfGetPrior(handle, record.data(), nullptr);
    if (code != dsErrNone) break;
    std::string name(reinterpret_cast<const char*>(record.data()) + 1, 250);
    names.push_back(name.substr(0, name.find(' ')));
  }
  if (!forward) std::reverse(names.begin(), names.end());
  return names;
}

std::vector<std::string> WideNamesFrom(Integer first, Integer last, std::vector<Integer> without = {}) {
  std::vector<std::string> names;
  for (Integer i = first; i <= last; ++i)
    if (std::find(without.begin(), without.end(), i) == without.end()) names.push_back("W" + std::to_string(i));
  return names;
}

// A table file of several megabytes, walked forward and back several times: between the walks
// another program marks records deleted, renames one and appends one, in every part of the file.
// Each walk sees the file as it stands, the same both ways.
TEST_F(DbfFiles, WalksOverALargeFileSeeWhatAnotherProgramWroteAnywhereInIt) {
  constexpr Integer kCount = 24000;  // about 6 MB
  const std::string path = Write("WIDE.DBF", WideTable(kCount));
  TDsCustomHandle* handle = nullptr;
  ASSERT_EQ(DbfOpenTable(path, false, false, nullptr, handle), dsErrNone);
  DbfFirst(handle);
  ASSERT_EQ(WideNames(handle, true), WideNamesFrom(1, kCount));
  DbfLast(handle);
  ASSERT_EQ(WideNames(handle, false), WideNamesFrom(1, kCount));

  const auto at = [](Integer n) { return Int64(kWideHeaderSize) + Int64(n - 1) * kWideRecordSize; };
  for (Integer n : {3, 9000, 17001, 23999}) WriteBehind(path, at(n), "*");
  WriteBehind(path, at(20000) + 1, "RENAMED");
  std::string appended = " W" + std::to_string(kCount + 1);
  appended.resize(std::size_t(kWideRecordSize), ' ');
  WriteBehind(path, at(kCount + 1), appended + "\x1A");
  const LongWord count = kCount + 1;
  WriteBehind(path, 4, std::string(reinterpret_cast<const char*>(&count), 4));

  std::vector<std::string> expected = WideNamesFrom(1, kCount, {3, 9000, 17001, 23999});
  *std::find(expected.begin(), expected.end(), "W20000") = "RENAMED";
  DbfFirst(handle);
  EXPECT_EQ(WideNames(handle, true), expected);
  // A refresh counts the appended record.
  handle->DiscardBlock();
  expected.push_back("W" + std::to_string(kCount + 1));
  DbfLast(handle);
  EXPECT_EQ(WideNames(handle, false), expected);
  DbfFirst(handle);
  EXPECT_EQ(WideNames(handle, true), expected);
  DbfCloseTable(handle);
}

// Another program appends as many records again as the table held when it was first walked,
// megabytes past the file's end then: a refresh counts them and a walk reads each, both ways.
TEST_F(DbfFiles, AWalkReadsTheMegabytesAnotherProgramAppendedAfterTheTableWasFirstRead) {
  constexpr Integer kCount = 24000;  // about 6 MB, and as much again appended
  const std::string path = Write("WIDE.DBF", WideTable(kCount));
  TDsCustomHandle* handle = nullptr;
  ASSERT_EQ(DbfOpenTable(path, false, false, nullptr, handle), dsErrNone);
  DbfFirst(handle);
  ASSERT_EQ(WideNames(handle, true), WideNamesFrom(1, kCount));

  std::string appended;
  for (Integer n = kCount + 1; n <= 2 * kCount; ++n) {
    std::string record = " W" + std::to_string(n);
    record.resize(std::size_t(kWideRecordSize), ' ');
    appended += record;
  }
  WriteBehind(path, Int64(kWideHeaderSize) + Int64(kCount) * kWideRecordSize, appended + "\x1A");
  const LongWord count = 2 * kCount;
  WriteBehind(path, 4, std::string(reinterpret_cast<const char*>(&count), 4));

  handle->DiscardBlock();
  DbfFirst(handle);
  EXPECT_EQ(WideNames(handle, true), WideNamesFrom(1, 2 * kCount));
  DbfLast(handle);
  EXPECT_EQ(WideNames(handle, false), WideNamesFrom(1, 2 * kCount));
  DbfCloseTable(handle);
}

// Another program cuts the table's file short while a walk is under way: the walk ends with the
// last record the file still holds whole, and the process goes on; walked again, the table shows
// those records. The cut falls at a page's end, inside the last record, or at the end of a record
// amid a page with whole records after it.
TEST_F(DbfFiles, AWalkOverAFileAnotherProgramCutShortEndsWithTheRecordsItStillHolds) {
  constexpr Integer kCount = 400;  // about 100 KB
  const auto recordEnd = [](Integer n) { return Int64(kWideHeaderSize) + Int64(n) * kWideRecordSize; };
  const struct {
    const char* where;
    Int64 cut;
  } cases[] = {
      {"at a page's end", 8 * 4096},
      {"inside the last record", recordEnd(kCount) - 100},
      {"after a record, amid a page", recordEnd(388)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string path = Write("WIDE.DBF", WideTable(kCount));
    TDsCustomHandle* handle = nullptr;
    // Blocks of 10 records, as the table component reads them.
    orv::TDsOpenParams params;
    ASSERT_EQ(DbfOpenTable(path, false, false, &params, handle), dsErrNone);
    std::vector<Byte> record(static_cast<std::size_t>(kWideRecordSize));
    DbfFirst(handle);
    for (Integer i = 0; i < 3; ++i) ASSERT_EQ(DbfGetNext(handle, record.data(), nullptr), dsErrNone);
    ASSERT_EQ(truncate(path.c_str(), c.cut), 0);
    const Integer whole = Integer((c.cut - kWideHeaderSize) / kWideRecordSize);
    EXPECT_EQ(WideNames(handle, true), WideNamesFrom(4, whole));
    DbfFirst(handle);
    EXPECT_EQ(WideNames(handle, true), WideNamesFrom(1, whole));
    DbfCloseTable(handle);
  }
}

// Runs `body` with file permissions checked as an unprivileged user when the tests run as root
// (the file-system user id is per thread and is restored afterwards).
template <typename F>
void AsUnprivilegedUser(F body) {
  const bool root = geteuid() == 0;
  if (root) setfsuid(65534);
  body();
  if (root) setfsuid(0);
}

TEST_F(DbfFiles, AFileWithoutWritePermissionOpensForReadingAndSearching) {
  const std::string path = Write("RO.DBF", Table(3));
  chmod(Dir.c_str(), 0755);
  chmod(path.c_str(), 0444);
  const std::vector<Byte> before = dbftest::ReadFileBytes(path);
  AsUnprivilegedUser([&] {
    TDsCustomHandle* handle = nullptr;
    ASSERT_EQ(DbfOpenTable(path, false, false, nullptr, handle), dsErrNone);
    EXPECT_TRUE(handle->GetReadOnly());
    EXPECT_TRUE(handle->GetFileReadOnly());
    EXPECT_EQ(DbfLocate(handle, "NAME", "R2", false, false), dsErrNone);
    DbfSetFilter(handle, "NUM > 1", 0);
    std::vector<Byte> record(static_cast<std::size_t>(kRecordSize));
    DbfFirst(handle);
    EXPECT_EQ(DbfGetNext(handle, record.data(), nullptr), dsErrNone);
    // A batch around the search ends without writing.
    EXPECT_EQ(DbfBeginBatch(handle), dsErrNone);
    EXPECT_EQ(DbfEndBatch(handle), dsErrNone);
    EXPECT_EQ(DbfAppendRecord(handle, record.data()), dsErrTableReadOnly);
    EXPECT_EQ(DbfModifyRecord(handle, record.data()), dsErrTableReadOnly);
    DbfCloseTable(handle);
  });
  EXPECT_EQ(dbftest::ReadFileBytes(path), before);
}

}  // namespace


// A walk that passes over the records an earlier walk found hidden takes from its block only
// what blocks of BufferRecords read from the first record on would hold: a record past them
// that another program made visible meanwhile is read again from the file.
TEST(DsDbfHandle, AWalkPastTheRecordsFoundHiddenFindsWhatAnotherProgramMadeVisibleBeyondItsBlock) {
  std::vector<std::string> rows;
  for (Integer i = 1; i <= 9; ++i) rows.push_back(Row("R" + std::to_string(i), i == 6 ? "43.0" : "1.0"));
  TMemTable t(dbftest::BuildDbf(0x03, 0, kFields, rows), 8);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 11", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{"R6"});
  ASSERT_EQ(t.Handle->GetKnownHidden(), 5);
  // The second walk starts past records 1 to 5; blocks of 8 from the first record would hold
  // 1 to 8 and then 9.
  ASSERT_EQ(t.Forward(), Names{"R6"});
  const std::size_t at = std::size_t(kHeaderSize + 8 * kRecordSize + 1 + 10);
  std::memcpy(t.File->Bytes.data() + at, "  20.0", 6);
  // Record 9 comes from the block that the walk read last; stepping back to record 6 refills
  // the block of 1 to 8, and the step on reads record 9 from the file again.
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R6");
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R9");
}


// A walk back over records found hidden passes them unread, and leaves what a walk back reading
// them would leave: the block of BufferRecords at the first record. A record past it that
// another program made visible meanwhile is read again by the next walk back.
TEST(DsDbfHandle, AWalkBackOverTheRecordsFoundHiddenLeavesNoStaleBlockBehind) {
  TMemTable t(Table(8), 4);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 100", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{});
  ASSERT_EQ(t.Handle->GetKnownHidden(), 8);
  ASSERT_EQ(t.Backward(), Names{});
  const std::size_t at = std::size_t(kHeaderSize + 7 * kRecordSize + 1 + 10);
  std::memcpy(t.File->Bytes.data() + at, " 800.0", 6);
  EXPECT_EQ(t.Backward(), Names{"R8"});
  EXPECT_EQ(t.Forward(), Names{"R8"});
}


// One record per block. A step back from R2 into the deleted R1 leaves the block of R1 as the
// step read it; another program recalls R1, and the walk from the first record reads it again
// and stops there; a reader holding its block would have passed R1 and read R2. The other program
// renames R1: read again where it stands, R1 shows the new name, not the one the walk read.
TEST(DsDbfHandle, ARecordRecalledAfterAStepBackIntoTheDeletedOnesShowsItsNewName) {
  TMemTable t(Table(3, {1}), 1);
  ASSERT_EQ(t.Handle->GetStatus(), dsErrNone);
  t.Handle->First();
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R2");
  ASSERT_EQ(t.Handle->GetKnownHidden(), 1);
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrBeginOfFile);
  Byte* first = t.File->Bytes.data() + kHeaderSize;
  first[0] = ' ';
  t.Handle->First();
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R1");
  std::memcpy(first + 1, "X1", 2);
  const struct {
    const char* what;
    Integer at;
    Byte (*read)(TMemTable&);
  } reads[] = {
      {"GetCurrent", 1, [](TMemTable& m) { return m.Handle->GetCurrent(m.Buffer.data()); }},
      {"GetPrior", 2, [](TMemTable& m) { return m.Handle->GetPrior(m.Buffer.data()); }},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.what);
    t.Handle->GoTo(r.at);
    ASSERT_EQ(r.read(t), dsErrNone);
    EXPECT_EQ(t.Name(), "X1");
  }
}

// One record per block, both records deleted. The walk from the first record reads them and ends
// holding the block of R2; a walk from R2 passes nothing. Another program recalls R2 and a step back
// from the end follows (a reader takes R2 from that block, still deleted, and finds nothing). The
// other program deletes R2 again: a step back from the end again finds nothing, never the R2 that
// was visible for a while.
TEST(DsDbfHandle, AWalkFromTheLastRecordFoundHiddenKeepsTheBlockAReaderHolds) {
  TMemTable t(Table(2, {1, 2}), 1);
  ASSERT_EQ(t.Handle->GetStatus(), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{});
  ASSERT_EQ(t.Handle->GetKnownHidden(), 2);
  t.Handle->GoTo(2);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrEndOfFile);
  Byte* second = t.File->Bytes.data() + kHeaderSize + kRecordSize;
  second[0] = ' ';
  t.Handle->Last();
  (void)t.Handle->GetPrior(t.Buffer.data());
  second[0] = '*';
  t.Handle->Last();
  EXPECT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrBeginOfFile) << t.Name();
}

// Three records per block. The steps R1 -> R22 -> R34 pass over long stretches of deleted records;
// the last one starts its read at R25, in the walk's blocks R22-R24, R25-R27, ... and a reader
// walking them ends holding R34-R36, read then (R35 deleted). Another program recalls R35 and a
// step back from R36 follows (a reader takes R35 from that block, still deleted). The other program
// deletes R35 again: a step on from R34 passes it to R36, never showing the R35 that was visible
// for a while.
TEST(DsDbfHandle, AStepOverHiddenRecordsReadsTheWholeBlockAReaderHoldsWhereItStops) {
  std::vector<Integer> deleted;
  for (Integer n = 2; n <= 35; ++n)
    if (n != 22 && n != 34) deleted.push_back(n);
  TMemTable t(Table(40, deleted), 3);
  ASSERT_EQ(t.Handle->GetStatus(), dsErrNone);
  t.Handle->First();
  for (const char* name : {"R1", "R22", "R34"}) {
    ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
    ASSERT_EQ(t.Name(), name);
  }
  Byte* r35 = t.File->Bytes.data() + kHeaderSize + 34 * kRecordSize;
  r35[0] = ' ';
  t.Handle->GoTo(36);
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  r35[0] = '*';
  t.Handle->GoTo(34);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R36");
}



// An append after a walk that passed over records found hidden: the block of BufferRecords the
// walk kept (10 to 12) is full, so the appended record starts a block of its own, and the steps
// back past it read the records before it from the file as another program left them.
TEST(DsDbfHandle, AnAppendAfterAFullBlockStartsANewOneAndTheStepsBackReadTheFile) {
  std::vector<std::string> rows;
  for (Integer i = 1; i <= 12; ++i) rows.push_back(Row("R" + std::to_string(i), i == 12 ? "200.0" : "1.0"));
  TMemTable t(dbftest::BuildDbf(0x03, 0, kFields, rows), 3);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 100", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{"R12"});
  ASSERT_EQ(t.Forward(), Names{"R12"});
  const std::string a13 = " " + Row("A13", "300.0");
  ASSERT_EQ(t.Handle->AppendRecord(reinterpret_cast<const Byte*>(a13.data()), true), dsErrNone);
  t.Handle->Last();
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "A13");
  const auto writeNum = [&t](Integer n, const std::string& num) {
    std::memcpy(t.File->Bytes.data() + kHeaderSize + (n - 1) * kRecordSize + 1 + 10, num.data(), 6);
  };
  writeNum(12, "   0.0");
  writeNum(11, " 500.0");
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R11");
}


// A step back that refills the block near the first record reads a whole block from record 1
// on; steps forward from record 3 take records 4 and 5 from that block and refill after them,
// so the next walk back reads record 5 from the file again and shows what another program
// wrote there.
TEST(DsDbfHandle, ABlockRefilledBackwardNearTheStartHoldsAWholeBlock) {
  TMemTable t(Table(8), 5);
  t.Handle->Last();
  for (const char* name : {"R8", "R7", "R6", "R5", "R4", "R3"}) {
    ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
    ASSERT_EQ(t.Name(), name);
  }
  Names forward;
  while (t.Handle->GetNext(t.Buffer.data()) == dsErrNone) forward.push_back(t.Name());
  ASSERT_EQ(forward, (Names{"R4", "R5", "R6", "R7", "R8"}));
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 4 * kRecordSize + 1, "X5", 2);
  EXPECT_EQ(t.Backward(), (Names{"R8", "R7", "R6", "X5", "R4", "R3", "R2", "R1"}));
}


// A walk that starts inside the records found hidden after another program wrote to the file
// reads only the records after its start: it learns nothing of those before it, and a walk
// from the first record finds the record the other program made visible there.
TEST(DsDbfHandle, AWalkFromInsideTheRecordsFoundHiddenLearnsNothingOfThoseBeforeIt) {
  TMemTable t(Table(16), 6);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 46", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{});
  ASSERT_EQ(t.Handle->GetKnownHidden(), 16);
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 2 * kRecordSize + 1 + 10, "  51.0", 6);
  t.Handle->GoTo(10);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrEndOfFile);
  EXPECT_EQ(t.Forward(), Names{"R3"});
  EXPECT_EQ(t.Backward(), Names{"R3"});
}


// A walk that starts inside the records found hidden (at record 2 of the hidden 1 to 5) holds the
// blocks of BufferRecords a walk from there would read, 3 to 6 and then 7 to 10, not those of a
// walk from the first record (5 to 8): the next step reads record 7 from the file again and sees
// that another program hid it meanwhile.
TEST(DsDbfHandle, AWalkFromInsideTheRecordsFoundHiddenKeepsTheBlocksOfAWalkFromThere) {
  TMemTable t(Table(16), 4);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 5", 0), dsErrNone);
  ASSERT_EQ(t.Forward().size(), 11u);
  ASSERT_EQ(t.Handle->GetKnownHidden(), 5);
  t.Handle->GoTo(2);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R6");
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 6 * kRecordSize + 1 + 10, "   0.0", 6);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R8");
}


// A walk from inside the records found hidden whose next record lies in the block it holds keeps
// that block (1 to 5 here), as a walk reading it would, though it reads the records from the file
// again: an append after the full block starts a new one, so the step back to record 5 reads it
// from the file and sees that another program hid it.
TEST(DsDbfHandle, AWalkFromInsideTheRecordsFoundHiddenKeepsTheBlockThatHoldsItsNextRecord) {
  TMemTable t(Table(5), 5);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 1", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), (Names{"R2", "R3", "R4", "R5"}));
  ASSERT_EQ(t.Handle->GetKnownHidden(), 1);
  t.Handle->GoTo(1);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R2");
  const std::string record = " " + Row("A6", "60.0");
  ASSERT_EQ(t.Handle->AppendRecord(reinterpret_cast<const Byte*>(record.data()), true), dsErrNone);
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 4 * kRecordSize + 1 + 10, "   0.0", 6);
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "R4");
}


// A step forward after a jump reads the block of BufferRecords that starts at its record (20 to 25
// here) and takes the next records from it, as a walk from the first record reads blocks from
// there. Walking on to 25 and back keeps that block; the step back to 19 then lies outside it and
// reads the record from the file, as another program left it after the walk.
TEST(DsDbfHandle, AWalkAfterAJumpKeepsTheBlocksThatStartAtItsFirstRecord) {
  TMemTable t(Table(30), 6);
  t.Handle->First();
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  t.Handle->GoTo(19);
  Names forward;
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
    forward.push_back(t.Name());
  }
  ASSERT_EQ(forward, (Names{"R20", "R21", "R22", "R23", "R24", "R25"}));
  Names back;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
    back.push_back(t.Name());
  }
  ASSERT_EQ(back, (Names{"R24", "R23", "R22", "R21", "R20"}));
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 18 * kRecordSize + 1, "OTHER19   ", 10);
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "OTHER19");
}


// A step that passes over hidden records to the end of the file has read past the block it
// started with; the block of BufferRecords it leaves is the last one it passed (15 and 16 here),
// so steps back from the end read records before it from the file as another program left them.
TEST(DsDbfHandle, AStepOverHiddenRecordsToTheEndLeavesTheLastBlockItPassed) {
  TMemTable t(Table(16), 7);
  t.File->Unsettled = true;  // nothing is learned of hidden records: every record is read
  ASSERT_EQ(t.Handle->SetFilter("NUM > 100", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{});
  ASSERT_EQ(t.Handle->SetFilter("NUM > 13", 0), dsErrNone);
  t.Handle->Last();
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R16");
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 11 * kRecordSize + 1 + 10, " 500.0", 6);
  Names back;
  while (t.Handle->GetPrior(t.Buffer.data()) == dsErrNone) back.push_back(t.Name());
  EXPECT_EQ(back, (Names{"R15", "R14", "R12"}));
}

// A walk that passes every record unread, since an earlier walk found them all hidden, ends
// holding the last block a walk reading them would hold (33 to 39 here). The first append grows
// that block to 40; the second starts a new one, so a step back to record 40 reads it again
// from the file and sees that another program hid it.
TEST(DsDbfHandle, AppendsAfterAWalkOverRecordsFoundHiddenGrowTheLastBlockItPassed) {
  TMemTable t(Table(39), 8);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 100", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{});
  ASSERT_EQ(t.Forward(), Names{});
  for (const char* name : {"A40", "A41"}) {
    const std::string record = " " + Row(name, "200.0");
    ASSERT_EQ(t.Handle->AppendRecord(reinterpret_cast<const Byte*>(record.data()), true), dsErrNone);
  }
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 39 * kRecordSize + 1 + 10, "   0.0", 6);
  EXPECT_EQ(t.Backward(), Names{"A41"});
}


// Another program appends record 4 after this handle read records 1 to 3 in a block of six. This
// handle's own append (record 5) then finds its block ending short of the last record, so it
// starts a new block: a later step to record 3 reads it from the file and shows what the other
// program wrote there since, not the copy read before.
TEST(DsDbfHandle, AnAppendAfterAnotherProgramsAppendStartsANewBlockAndTheStepsReadTheFile) {
  TMemTable t(Table(3), 6);
  t.Handle->First();
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  std::vector<Byte>& b = t.File->Bytes;
  b.back() = ' ';
  const std::string other = Row("OTHER", "9.0");
  b.insert(b.end(), other.begin(), other.end());
  b.push_back(0x1A);
  b[4] = 4;
  // A walk from the first record reads the block again, record 4 with it.
  t.Handle->First();
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R1");
  const std::string renamed = Row("X3", "3.0");
  std::memcpy(b.data() + kHeaderSize + 2 * kRecordSize + 1, renamed.data(), renamed.size());
  const std::string mine = " " + Row("A5", "5.0");
  ASSERT_EQ(t.Handle->AppendRecord(reinterpret_cast<const Byte*>(mine.data()), true), dsErrNone);
  ASSERT_EQ(t.HeaderCount(), 5u);
  t.Handle->GoTo(2);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "X3");
}

// Records 1 and 2 lie in a block of four that the file ended inside when it was read; a walk
// from record 2, after a walk found both hidden, ends at once without reading, so the block
// stays as it was. Appends 3 and 4 fill it and append 5 starts a new block: a step back to
// record 4 reads it from the file and shows what another program wrote there since.
TEST(DsDbfHandle, AWalkEndingRightAfterAShortBlockKeepsItForTheAppendsThatFillIt) {
  TMemTable t(Table(1), 4);
  ASSERT_EQ(t.Forward(), Names{"R1"});
  const auto append = [&t](const std::string& name) {
    const std::string row = " " + Row(name, "1.0");
    ASSERT_EQ(t.Handle->AppendRecord(reinterpret_cast<const Byte*>(row.data()), true), dsErrNone);
  };
  append("A2");
  ASSERT_EQ(t.Handle->SetFilter("NUM > 100", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{});
  t.Handle->GoTo(2);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrEndOfFile);
  ASSERT_EQ(t.Handle->ClearFilter(), dsErrNone);
  append("A3");
  append("A4");
  append("A5");
  const std::string other = Row("X4", "4.0");
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 3 * kRecordSize + 1, other.data(), other.size());
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "X4");
}

// Another program cut the table to three records while this handle still counts four: a step
// back from the end reads the block of records 3 and 4, finds only 3 and answers begin of file.
// That block is the one a reader holds: the next step back takes record 3 from it, and the one
// after reads record 2 from the file, showing what the other program wrote there meanwhile.
TEST(DsDbfHandle, AStepBackThatFindsTheFileCutShortKeepsTheBlockItRead) {
  TMemTable t(Table(4), 2);
  std::vector<Byte>& b = t.File->Bytes;
  b.resize(std::size_t(kHeaderSize + 3 * kRecordSize));
  b.push_back(0x1A);
  b[4] = 3;
  t.Handle->Last();
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrBeginOfFile);
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  ASSERT_EQ(t.Name(), "R3");
  const std::string other = Row("X2", "2.0");
  std::memcpy(b.data() + kHeaderSize + kRecordSize + 1, other.data(), other.size());
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "X2");
}

// A walk from the last of the records found hidden ends at once and reads nothing: the block a
// walk back over them left at records 1 and 2 stays, so the next walk takes record 2 from it and
// refills at 3 and then 5 (the append). A step back to record 4 reads it from the file and shows
// what another program wrote there since.
TEST(DsDbfHandle, AWalkThatEndsAtOncePastTheRecordsFoundHiddenKeepsTheBlockItHolds) {
  TMemTable t(Table(4), 2);
  ASSERT_EQ(t.Handle->SetFilter("NUM > 100", 0), dsErrNone);
  ASSERT_EQ(t.Forward(), Names{});
  ASSERT_EQ(t.Backward(), Names{});
  t.Handle->GoTo(4);
  ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrEndOfFile);
  ASSERT_EQ(t.Handle->ClearFilter(), dsErrNone);
  t.Handle->GoTo(1);
  for (const char* name : {"R2", "R3", "R4"}) {
    ASSERT_EQ(t.Handle->GetNext(t.Buffer.data()), dsErrNone);
    ASSERT_EQ(t.Name(), name);
  }
  const std::string a5 = " " + Row("A5", "5.0");
  ASSERT_EQ(t.Handle->AppendRecord(reinterpret_cast<const Byte*>(a5.data()), true), dsErrNone);
  const std::string other = Row("X4", "4.0");
  std::memcpy(t.File->Bytes.data() + kHeaderSize + 3 * kRecordSize + 1, other.data(), other.size());
  ASSERT_EQ(t.Handle->GetPrior(t.Buffer.data()), dsErrNone);
  EXPECT_EQ(t.Name(), "X4");
}
