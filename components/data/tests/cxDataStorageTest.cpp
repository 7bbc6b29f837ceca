/*
 * Exercises a record storage whose records are byte buffers laid out by a changeable list of value
 * definitions. Most tests build a fresh storage, add definitions, store or load values and read
 * them back as values, display texts, record IDs or streamed bytes. Negative record indexes
 * address internal records, which have a mirrored definition list of their own. Bulk filling runs
 * between StartLoading and FinishLoading and takes its values from small reader classes declared
 * inside the tests. The last storage test checks long random runs against a simple model, and a
 * separate test covers a sorted lookup list.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "components/data/cxDataStorage.h"
#include "components/foundation/dxCore.h"
#include "platform/dataset/FieldDirectRead.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Locale.h"

namespace {

using TStoragePtr = std::unique_ptr<TcxDataStorage, orv::FreeDeleter>;
using TStreamPtr = std::unique_ptr<TMemoryStream, orv::FreeDeleter>;

const TcxValueTypeClass kInteger = TcxIntegerValueType::StaticClass();
const TcxValueTypeClass kString = TcxStringValueType::StaticClass();
const TcxValueTypeClass kFloat = TcxFloatValueType::StaticClass();

// Copies the whole stream from its start, wherever its position stands, so a test can compare
// everything written so far.
std::vector<Byte> BytesOf(TMemoryStream* stream) {
  const auto* p = static_cast<const Byte*>(stream->GetMemory());
  return std::vector<Byte>(p, p + stream->GetSize());
}

// The position goes back to 0 after writing, because loading starts at the current position and
// would otherwise meet the end at once. Empty input gives an empty stream, one of the damaged
// cases below.
TStreamPtr StreamOf(const std::vector<Byte>& bytes) {
  TStreamPtr stream(new TMemoryStream);
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), Integer(bytes.size()));
  stream->SetPosition(0);
  return stream;
}

// Joins byte lists in the order given, so an expected stream can be written record by record.
std::vector<Byte> Concat(std::initializer_list<std::vector<Byte>> parts) {
  std::vector<Byte> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// ---- Records and IDs --------------------------------------------------------------------------

TEST(cxDataStorage, RecordIDs) {
  // IDs come from a counter and not from positions: 1, 2, 3 for the first three records, whatever
  // index each one ends up at.
  TStoragePtr storage(new TcxDataStorage);
  storage->SetKeepRecordIDs(true);
  for (int i = 0; i < 3; ++i) storage->AddRecord();
  EXPECT_EQ(storage->RecordIDOf(0), 1);
  EXPECT_EQ(storage->RecordIDOf(2), 3);
  // Each removal shifts the rest down, so removing index 0 three times empties the storage.
  for (int i = 0; i < 3; ++i) storage->RemoveRecord(0);
  storage->AddRecord();
  EXPECT_EQ(storage->RecordIDOf(0), 1) << "the counter restarts once no records remain";
  storage->AddRecord();
  storage->AddRecord();
  // IDs 1, 2, 3 become 1, 3. The next record lands at index 2 with ID 4, so neither the gap nor
  // the ID 3 is used again.
  storage->RemoveRecord(1);
  storage->AddRecord();
  EXPECT_EQ(storage->RecordIDOf(2), 4) << "removing the middle record keeps counting";
  // A record put in front takes the next number too, so ID order is creation order and not index
  // order.
  storage->InsertRecordAt(0);
  EXPECT_EQ(storage->RecordIDOf(0), 5);

  TStoragePtr later(new TcxDataStorage);
  for (int i = 0; i < 3; ++i) later->AddRecord();
  // Records that existed before IDs were switched on read as 0, which stands for no ID. Numbering
  // then starts at 1 with the next record added.
  later->SetKeepRecordIDs(true);
  EXPECT_EQ(later->RecordIDOf(0), 0);
  EXPECT_EQ(later->RecordIDOf(2), 0);
  later->AddRecord();
  EXPECT_EQ(later->RecordIDOf(3), 1);
  // An assigned ID does not move the counter: the later checks expect the numbering to go on at 2
  // and not at 78.
  later->AssignRecordID(0, 77);
  EXPECT_EQ(later->RecordIDOf(0), 77);
  // Clearing while keeping the entries gives every record without an ID one, in index order.
  later->DropRecords(false);
  // Record 3 took ID 1, so the counter stood at 2. All four records are numbered afresh as 2, 3,
  // 4, 5, and the assigned 77 is gone with the old contents.
  EXPECT_EQ(later->GetStoredRecordCount(), 4);
  EXPECT_EQ(later->RecordIDOf(0), 2);
  EXPECT_EQ(later->RecordIDOf(3), 5);
  // Dropping the entries as well leaves no records, so the counter starts again at 1.
  later->DropRecords(true);
  later->AddRecord();
  EXPECT_EQ(later->RecordIDOf(0), 1);

  // Without kept IDs there is no ID area: assigning one cannot touch the first value.
  TStoragePtr plain(new TcxDataStorage);
  TcxValueDef* def = plain->GetValueDefs()->AddValueDef(kInteger, true, false, nullptr);
  plain->AddRecord();
  plain->StoreValue(0, def, 12345);
  // The bytes of -1 are all 0xFF, so a write that landed on the value slot would visibly change
  // 12345.
  plain->AssignRecordID(0, -1);
  EXPECT_EQ(plain->RecordIDOf(0), 0);
  EXPECT_EQ(plain->FetchValue(0, def).AsInteger(), 12345);
}

TEST(cxDataStorage, RecordCountAndIndexes) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* def = storage->GetValueDefs()->AddValueDef(kInteger, true, false, nullptr);
  // Raising the count creates records without buffers. They read as null with an empty display
  // text, and a buffer is not made just by reading.
  storage->SetStoredRecordCount(5);
  EXPECT_EQ(storage->GetStoredRecordCount(), 5);
  EXPECT_FALSE(storage->HasBuffer(4));
  EXPECT_TRUE(storage->FetchValue(4, def).IsNull());
  EXPECT_EQ(storage->FetchDisplayText(4, def), "");
  // Storing is allowed on a record that has no buffer yet.
  storage->StoreValue(4, def, 9);
  // A negative count is taken as zero and removes every record.
  storage->SetStoredRecordCount(-3);
  EXPECT_EQ(storage->GetStoredRecordCount(), 0);
  EXPECT_THROW(storage->FetchValue(0, def), EListError);
  // Index -1 means the first internal record. None has been appended, so it is as far out of range
  // as index 0 is in the empty storage.
  EXPECT_THROW(storage->StoreValue(-1, def, 1), EListError);
  // Inserting accepts indexes from 0 up to the record count. With no records only 0 is valid, so 1
  // throws.
  EXPECT_THROW(storage->InsertRecordAt(1), EListError);
  storage->InsertRecordAt(0);
  // AddRecord returns the index of the new record, which other tests pass straight on to
  // StoreValue or FillRecord.
  EXPECT_EQ(storage->AddRecord(), 1);
}

TEST(cxDataStorage, InternalRecords) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* number = storage->GetValueDefs()->AddValueDef(kInteger, true, false, nullptr);
  TcxValueDef* text = storage->GetValueDefs()->AddValueDef(kString, true, true, nullptr);
  // Each normal definition has a counterpart in the internal list at the same position, and
  // FindByLink leads from one to the other.
  ASSERT_EQ(storage->GetInternalValueDefs()->GetCount(), 2);
  EXPECT_EQ(storage->GetInternalValueDefs()->FindByLink(text), storage->GetInternalValueDefs()->GetItem(1));
  storage->AddRecord();
  // Internal records count downwards from -1, so the sign of an index alone tells which kind of
  // record is meant.
  EXPECT_EQ(storage->AppendInternalRecord(), -1);
  EXPECT_EQ(storage->AppendInternalRecord(), -2);
  // The caller passes the normal definition even for an internal record; the storage finds the
  // matching internal one itself.
  storage->StoreValue(-1, number, 5);
  storage->StoreValue(-1, text, "scratch");
  storage->StoreDisplayText(-1, text, "SCRATCH");
  EXPECT_EQ(storage->FetchValue(-1, number).AsInteger(), 5);
  EXPECT_EQ(storage->FetchDisplayText(-1, text), "SCRATCH");
  // Record 0 and record -1 are separate: values stored in one do not show in the other.
  EXPECT_TRUE(storage->FetchValue(0, number).IsNull());
  // The mirror given for a normal record reaches the normal definition.
  storage->StoreValue(0, storage->GetInternalValueDefs()->GetItem(0), 8);
  EXPECT_EQ(storage->FetchValue(0, number).AsInteger(), 8);
  // Removing an internal record does not renumber the others. Index -1 stays readable as null and
  // is handed out again first, and only after that does a new index, -3, appear, because -2 is
  // still in use.
  storage->RemoveRecord(-1);
  EXPECT_TRUE(storage->FetchValue(-1, number).IsNull());
  EXPECT_EQ(storage->AppendInternalRecord(), -1);
  EXPECT_TRUE(storage->FetchValue(-1, number).IsNull()) << "a reused internal record starts empty";
  EXPECT_EQ(storage->FetchValue(-2, number).IsNull(), true);
  EXPECT_EQ(storage->AppendInternalRecord(), -3);

  int cleared = 0;
  // Counts how often the event fires. It derives from TObject because the event is bound to an
  // object and a method.
  struct TCounter : TObject {
    int* Count = nullptr;
    void Cleared(TObject*) { ++*Count; }
  };
  std::unique_ptr<TCounter, orv::FreeDeleter> counter(new TCounter);
  counter->Count = &cleared;
  storage->SetOnClearInternalRecords(TNotifyEvent(counter.get(), &TCounter::Cleared));
  // With true, the internal records survive the clear: -1, -2 and -3 are still counted and the
  // event stays silent. With false they go too, and the event fires once.
  storage->ClearAll(true);
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(storage->GetInternalRecordCount(), 3);
  storage->ClearAll(false);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(storage->GetInternalRecordCount(), 0);
  EXPECT_EQ(storage->GetStoredRecordCount(), 0);
}

// ---- Definitions changing under records ------------------------------------------------------

TEST(cxDataStorage, DefinitionsComeAndGoWhileRecordsKeepTheirValues) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDefs* defs = storage->GetValueDefs();
  TcxValueDef* number = defs->AddValueDef(kInteger, true, false, nullptr);
  // AddRecord runs first and its result is the index to store at, so records 0, 1 and 2 hold 0, 10
  // and 20.
  for (int i = 0; i < 3; ++i) storage->StoreValue(storage->AddRecord(), number, i * 10);
  storage->AddRecord();  // a bufferless one

  // Adding a definition widens buffers that are already filled. The old numbers must survive the
  // move, and the new value and text slots must start out empty.
  TcxValueDef* name = defs->AddValueDef(kString, true, true, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(storage->FetchValue(i, number).AsInteger(), i * 10);
    EXPECT_TRUE(storage->FetchValue(i, name).IsNull());
    EXPECT_EQ(storage->FetchDisplayText(i, name), "");
  }
  storage->StoreValue(1, name, "one");
  storage->StoreDisplayText(1, name, "ONE");
  // With a third definition behind it, the name sits in the middle, so changing its size has to
  // move the ratio's bytes as well.
  TcxValueDef* ratio = defs->AddValueDef(kFloat, true, false, nullptr);
  storage->StoreValue(2, ratio, 0.5);

  // The text slot of a middle definition comes and goes with every value kept.
  name->SetKeepsText(false);
  EXPECT_FALSE(name->GetEffectiveKeepsText());
  // Without a text slot the display text is made from the value, so "one" appears where "ONE" was
  // stored.
  EXPECT_EQ(storage->FetchDisplayText(1, name), "one");
  EXPECT_EQ(storage->FetchValue(2, ratio).AsDouble(), 0.5);
  name->SetKeepsText(true);
  // Switching the slot back on gives an empty one: the earlier "ONE" is not brought back, and the
  // value no longer stands in for it.
  EXPECT_EQ(storage->FetchDisplayText(1, name), "");
  storage->StoreDisplayText(1, name, "ONE");
  EXPECT_EQ(storage->FetchDisplayText(1, name), "ONE");
  // The internal counterpart follows the setting, so both kinds of record agree on whether a
  // display text is kept.
  EXPECT_TRUE(storage->GetInternalValueDefs()->FindByLink(name)->GetEffectiveKeepsText());

  // Freeing a definition takes it and its counterpart out of their lists. The number is the first
  // slot, so both remaining definitions move to lower offsets in every buffer.
  number->Free();
  EXPECT_EQ(defs->GetCount(), 2);
  EXPECT_EQ(storage->GetInternalValueDefs()->GetCount(), 2);
  EXPECT_EQ(storage->FetchValue(1, name).AsString(), "one");
  EXPECT_EQ(storage->FetchDisplayText(1, name), "ONE");
  EXPECT_EQ(storage->FetchValue(2, ratio).AsDouble(), 0.5);
  // One byte belongs to the record itself and each definition adds one byte to its own data. The
  // name has two pointer-sized slots, value and text, and the ratio eight bytes: 1 + 17 + 9 = 27
  // with 8-byte pointers.
  EXPECT_EQ(defs->GetRecordSize(), 1 + (1 + Integer(sizeof(void*)) * 2) + (1 + 8));

  // One definition is left, so the buffers stay. They go only when the name is freed too, and even
  // then the four records themselves remain.
  ratio->Free();
  EXPECT_TRUE(storage->HasBuffer(1));
  name->Free();
  EXPECT_EQ(storage->GetStoredRecordCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(storage->HasBuffer(i)) << "the last definition leaves records bufferless";
  EXPECT_EQ(storage->GetInternalValueDefs()->GetCount(), 0);
}

TEST(cxDataStorage, RemovingTheLastDefinitionKeepsIDsAndInternalRecords) {
  TStoragePtr storage(new TcxDataStorage);
  storage->SetKeepRecordIDs(true);
  TcxValueDef* def = storage->GetValueDefs()->AddValueDef(kString, true, false, nullptr);
  storage->AddRecord();
  storage->StoreValue(0, def, "x");
  // This is -1. After the definition is freed the next internal record must be -2; getting -1
  // again would mean the first one had been lost.
  const Integer internal = storage->AppendInternalRecord();
  def->Free();
  // The value went with its definition, but the kept ID is part of the record and stays.
  EXPECT_EQ(storage->RecordIDOf(0), 1);
  EXPECT_EQ(storage->AppendInternalRecord(), internal - 1) << "the internal record stays in use";
}

TEST(cxDataStorage, DefinitionsWithoutBytesCannotTouchTheirNeighbours) {
  TStoragePtr storage(new TcxDataStorage);
  // From here on a definition added with false as its second argument gets no bytes in the buffer.
  storage->SetKeepOnlyStoredValues(true);
  TcxValueDefs* defs = storage->GetValueDefs();
  TcxValueDef* ghost = defs->AddValueDef(kString, false, true, nullptr);
  TcxValueDef* real = defs->AddValueDef(kInteger, true, false, nullptr);
  EXPECT_FALSE(ghost->OccupiesBuffer());
  EXPECT_EQ(ghost->GetBufferSize(), 0);
  // A definition of size zero starts where the next one starts, so a write through the ghost would
  // land on the integer. That is why storing through it has to do nothing.
  EXPECT_EQ(ghost->GetOffset(), real->GetOffset());
  // The text slot was asked for, but without bytes in the buffer there is nowhere to put it.
  EXPECT_FALSE(ghost->GetEffectiveKeepsText());
  EXPECT_EQ(defs->BufferedCount(), 1);
  storage->AddRecord();
  storage->AddRecord();
  storage->StoreValue(0, real, 1);
  storage->StoreValue(1, real, 2);
  // Both stores are dropped without an exception. The neighbour is checked afterwards because it
  // lies at the very offset the ghost reports.
  storage->StoreValue(0, ghost, "would overwrite the neighbour");
  storage->StoreDisplayText(0, ghost, "and its text slot");
  EXPECT_TRUE(storage->FetchValue(0, ghost).IsNull());
  EXPECT_EQ(storage->FetchDisplayText(0, ghost), "");
  EXPECT_EQ(storage->FetchValue(0, real).AsInteger(), 1);
  // The ghost reads as null in both records, and two nulls compare as equal.
  EXPECT_EQ(storage->CompareRecordValues(0, 1, ghost), 0);
  const void* data = nullptr;
  // PrepareCompare returns true for a null value, so the caller knows there is no data to compare.
  EXPECT_TRUE(storage->PrepareCompare(0, ghost, data));
  // Internal records keep every value, the ghost's too.
  const Integer scratch = storage->AppendInternalRecord();
  storage->StoreValue(scratch, ghost, "kept here");
  EXPECT_EQ(storage->FetchValue(scratch, ghost).AsString(), "kept here");

  // Streamed anyway: written as null, read past when a value arrives for it.
  ghost->SetStreamed(true);
  TStreamPtr stream(new TMemoryStream);
  storage->SaveRecord(0, stream.get());
  // Byte by byte: 0 for a record with a buffer, 1 for the null ghost, 0 for an integer that is
  // present, then 1 as four bytes, lowest first.
  EXPECT_EQ(BytesOf(stream.get()), (std::vector<Byte>{0, 1, 0, 1, 0, 0, 0}));
  // The ghost arrives as present with length 3 and "abc", then the integer 9 follows. The three
  // letters have to be consumed even though there is no slot for them, or the 9 would be read from
  // the wrong place.
  auto incoming = StreamOf({0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0, 9, 0, 0, 0});
  storage->LoadRecord(1, incoming.get());
  EXPECT_EQ(storage->FetchValue(1, real).AsInteger(), 9);
  EXPECT_EQ(incoming->GetPosition(), incoming->GetSize());

  // Switching the ghost into the buffer gives it a slot without disturbing the neighbour.
  ghost->SetInBuffer(true);
  EXPECT_EQ(defs->BufferedCount(), 2);
  EXPECT_EQ(storage->FetchValue(0, real).AsInteger(), 1);
  storage->StoreValue(0, ghost, "now stored");
  storage->StoreDisplayText(0, ghost, "NOW");
  EXPECT_EQ(storage->FetchValue(0, ghost).AsString(), "now stored");
  EXPECT_EQ(storage->FetchDisplayText(0, ghost), "NOW");
  EXPECT_EQ(storage->FetchValue(0, real).AsInteger(), 1);
  // Taking the definition out of the buffer again loses what was stored for it, while the integer
  // keeps its value through both changes of layout.
  ghost->SetInBuffer(false);
  EXPECT_TRUE(storage->FetchValue(0, ghost).IsNull());
  EXPECT_EQ(storage->FetchValue(0, real).AsInteger(), 1);
}

TEST(cxDataStorage, NullValuesKeepTheirDisplayTexts) {
  // The expected "2.25" is made from a number, so the decimal separator has to be fixed for this
  // test.
  orv::TLocaleScope locale(orv::TLocaleProfile::EnglishUS);
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* withText = storage->GetValueDefs()->AddValueDef(kFloat, true, true, nullptr);
  TcxValueDef* computed = storage->GetValueDefs()->AddValueDef(kFloat, true, false, nullptr);
  storage->AddRecord();
  storage->StoreValue(0, withText, 1.5);
  storage->StoreDisplayText(0, withText, "one and a half");
  storage->StoreValue(0, computed, 2.25);
  // This definition has no text slot, so the text given is dropped and the display text goes on
  // being made from the value.
  storage->StoreDisplayText(0, computed, "ignored");
  EXPECT_EQ(storage->FetchDisplayText(0, withText), "one and a half");
  EXPECT_EQ(storage->FetchDisplayText(0, computed), "2.25");
  // Storing null clears the value only. A kept text stays until another is stored, while the
  // computed one becomes empty along with its value.
  storage->StoreValue(0, withText, Null());
  storage->StoreValue(0, computed, Null());
  EXPECT_TRUE(storage->FetchValue(0, withText).IsNull());
  EXPECT_EQ(storage->FetchDisplayText(0, withText), "one and a half");
  EXPECT_EQ(storage->FetchDisplayText(0, computed), "");
  // A value the type refuses leaves the record as it was.
  storage->StoreValue(0, computed, 4.0);
  // The refused text must not leave a half-written slot: 4.0 is still there afterwards, and the
  // other column is still null after its own refused store.
  EXPECT_THROW(storage->StoreValue(0, computed, "four"), EVariantError);
  EXPECT_EQ(storage->FetchValue(0, computed).AsDouble(), 4.0);
  EXPECT_THROW(storage->StoreValue(0, withText, "x"), EVariantError);
  EXPECT_TRUE(storage->FetchValue(0, withText).IsNull());
}

TEST(cxDataStorage, KeepOnlyStoredValues) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* stored = storage->GetValueDefs()->AddValueDef(kInteger, true, false, nullptr);
  TcxValueDef* provided = storage->GetValueDefs()->AddValueDef(kInteger, false, true, nullptr);
  EXPECT_TRUE(provided->OccupiesBuffer()) << "every definition takes bytes until only stored values are kept";
  storage->SetKeepRecordIDs(true);
  storage->AddRecord();
  storage->StoreValue(0, provided, 3);
  // The change of layout throws the old buffers away, so the stored 3 is gone and the record is
  // numbered again, from 1 to 2.
  storage->SetKeepOnlyStoredValues(true);
  EXPECT_FALSE(provided->OccupiesBuffer());
  // One byte for the record, four for its ID, and one plus four for the stored integer give 10.
  // The other definition adds nothing.
  EXPECT_EQ(storage->GetValueDefs()->GetRecordSize(), 1 + 4 + 1 + 4);
  EXPECT_TRUE(storage->FetchValue(0, provided).IsNull());
  EXPECT_EQ(storage->RecordIDOf(0), 2) << "records get a fresh buffer and ID";
  storage->StoreValue(0, stored, 4);
  EXPECT_EQ(storage->FetchValue(0, stored).AsInteger(), 4);
}

TEST(cxDataStorage, ReadersAndComparison) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* number = storage->GetValueDefs()->AddValueDef(kInteger, true, false, nullptr);
  TcxValueDef* name = storage->GetValueDefs()->AddValueDef(kString, true, true, nullptr);
  // Answers from its Next field: the number itself for integers, and "n" with the number for
  // texts. One definition can be named for FillRecord to leave alone.
  struct TReader : TcxValueDefReader {
    TcxValueDef* Skipped = nullptr;
    Integer Next = 0;
    Variant ProvideValue(TcxValueDef* def) override {
      return def->GetValueTypeClass() == TcxStringValueType::StaticClass() ? Variant("n" + IntToStr(Next)) : Variant(Next);
    }
    AnsiString ProvideDisplayText(TcxValueDef* def) override { return "text " + IntToStr(Next); }
    Boolean SkipsValueDef(TcxValueDef* def) override { return def == Skipped; }
  };
  std::unique_ptr<TReader, orv::FreeDeleter> reader(new TReader);
  // Records 0, 1 and 2 receive 2, 1 and 0, so value order runs against index order and a
  // comparison by index would give the wrong sign.
  for (Integer i = 0; i < 3; ++i) {
    reader->Next = 2 - i;
    storage->FillRecord(storage->AddRecord(), reader.get());
  }
  reader->Skipped = number;
  reader->Next = 7;
  storage->FillRecord(0, reader.get());
  // The skipped number keeps the 2 from the first fill, while the name and its display text take
  // the new 7.
  EXPECT_EQ(storage->FetchValue(0, number).AsInteger(), 2);
  EXPECT_EQ(storage->FetchValue(0, name).AsString(), "n7");
  EXPECT_EQ(storage->FetchDisplayText(0, name), "text 7");

  storage->AddRecord();  // record 3: bufferless, reads null
  EXPECT_LT(storage->CompareRecordValues(2, 1, number), 0);
  EXPECT_GT(storage->CompareRecordValues(0, 2, number), 0);
  // A null sorts before every value, even before 0, and equals another null.
  EXPECT_LT(storage->CompareRecordValues(3, 2, number), 0);
  EXPECT_EQ(storage->CompareRecordValues(3, 3, number), 0);
  const void* data1 = nullptr;
  const void* data2 = nullptr;
  // PrepareCompare returns false when there is data and points its last argument at it.
  // CompareData then works on two such pointers without going back to the storage.
  EXPECT_FALSE(storage->PrepareCompare(1, name, data1));
  EXPECT_FALSE(storage->PrepareCompare(2, name, data2));
  // Record 2 holds "n0" and record 1 holds "n1", so the later record sorts first.
  EXPECT_LT(TcxValueTypeClass(kString)->CompareData(data2, data1), 0);
  EXPECT_TRUE(storage->PrepareCompare(3, name, data1));
  // Records of both kinds compare through the mirror.
  const Integer scratch = storage->AppendInternalRecord();
  storage->StoreValue(scratch, number, 1);
  // The internal record and record 1 both hold the number 1, so the result is 0 although their
  // definitions belong to different lists.
  EXPECT_EQ(storage->CompareRecordValues(scratch, 1, number), 0);

  std::vector<TcxValueDef*> visited;
  struct TVisitor : TObject {
    std::vector<TcxValueDef*>* Seen = nullptr;
    void Visit(TcxValueDef* def, Integer record, Pointer argument, TcxValueDefReader*) { Seen->push_back(def); }
  };
  std::unique_ptr<TVisitor, orv::FreeDeleter> visitor(new TVisitor);
  visitor->Seen = &visited;
  // The reader still names the number as skipped, yet the walk reports it: skipping applies to
  // FillRecord and not here. Definitions come in list order.
  storage->ForEachValueDef(0, nullptr, reader.get(), TcxValueDefProc(visitor.get(), &TVisitor::Visit));
  EXPECT_EQ(visited, (std::vector<TcxValueDef*>{number, name}));
}

// A loading fill takes the direct reads for text and float slots and ProvideValue for the rest;
// what it stores must read, change, move and go like values stored one by one.
TEST(cxDataStorage, RecordsFilledWhileLoadingBehaveLikeStoredOnes) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDefs* defs = storage->GetValueDefs();
  TcxValueDef* name = defs->AddValueDef(kString, true, false, nullptr);
  TcxValueDef* ratio = defs->AddValueDef(kFloat, true, false, nullptr);
  TcxValueDef* number = defs->AddValueDef(kInteger, true, false, nullptr);
  TcxValueDef* labelled = defs->AddValueDef(kString, true, true, nullptr);  // keeps its text: no direct read
  // Offers the same data by two roads, direct reads and ProvideValue, and counts the calls to the
  // second, so the test can tell which road a fill took.
  struct TReader : TcxValueDefReader {
    TcxValueDef* Name = nullptr;
    TcxValueDef* Ratio = nullptr;
    Integer Next = 0;
    Integer VariantReads = 0;
    // Every third record has null text and float values; every fifth an empty name.
    Boolean ProvidesTextValue(TcxValueDef* def) override { return true; }
    Boolean ProvidesFloatValue(TcxValueDef* def) override { return def == Ratio; }
    // The result tells whether there is a value, so false means null whatever was put in the
    // argument. Number 5 gives an empty name that is not null, and number 15 gives null because it
    // is also divisible by 3.
    Boolean ProvideTextValue(TcxValueDef* def, AnsiString& value) override {
      value = Next % 5 == 0 ? AnsiString() : "name " + IntToStr(Next);
      return Next % 3 != 0;
    }
    Boolean ProvideFloatValue(TcxValueDef* def, double& value) override {
      value = Next + 0.25;
      return Next % 3 != 0;
    }
    // The same values as the direct reads give.
    Variant ProvideValue(TcxValueDef* def) override {
      ++VariantReads;
      AnsiString text;
      double value;
      if (def == Name) return ProvideTextValue(def, text) ? Variant(text) : Null();
      if (def == Ratio) return ProvideFloatValue(def, value) ? Variant(value) : Null();
      if (def->GetValueTypeClass() == TcxStringValueType::StaticClass()) return Variant("l" + IntToStr(Next));
      return Variant(Next * 2);
    }
    AnsiString ProvideDisplayText(TcxValueDef* def) override { return "text " + IntToStr(Next); }
  };
  std::unique_ptr<TReader, orv::FreeDeleter> reader(new TReader);
  reader->Name = name;
  reader->Ratio = ratio;
  constexpr Integer kCount = 40000;  // more than one block of memory
  // Starts from an empty storage each time and fills every record between StartLoading and
  // FinishLoading, the span in which direct reads are used.
  auto load = [&] {
    storage->ClearAll(false);
    reader->VariantReads = 0;
    storage->StartLoading();
    for (Integer i = 0; i < kCount; ++i) {
      reader->Next = i;
      storage->FillRecord(storage->AddRecord(), reader.get());
    }
    storage->FinishLoading();
  };
  // The record's index and the number it was filled from are passed separately, since they stop
  // being equal once a record has been removed.
  auto expectRecord = [&](Integer r, Integer i) {
    SCOPED_TRACE(r);
    if (i % 3 == 0) {
      EXPECT_TRUE(storage->FetchValue(r, name).IsNull());
      EXPECT_TRUE(storage->FetchValue(r, ratio).IsNull());
    } else {
      EXPECT_EQ(storage->FetchValue(r, name).AsString(), i % 5 == 0 ? AnsiString() : "name " + IntToStr(i));
      EXPECT_EQ(storage->FetchValue(r, ratio).AsDouble(), i + 0.25);
    }
    EXPECT_EQ(storage->FetchValue(r, number).AsInteger(), i * 2);
    EXPECT_EQ(storage->FetchValue(r, labelled).AsString(), "l" + IntToStr(i));
    EXPECT_EQ(storage->FetchDisplayText(r, labelled), "text " + IntToStr(i));
  };
  load();
  // Text and ratio go through the direct reads, so two of the four definitions are left for
  // ProvideValue: 80000 calls for 40000 records. The labelled text counts although
  // ProvidesTextValue says true for it.
  EXPECT_EQ(reader->VariantReads, 2 * kCount) << "the number and the labelled text, nothing else";
  for (Integer i : {1, 2, 3, 5, 10, kCount - 1}) expectRecord(i, i);
  EXPECT_LT(storage->CompareRecordValues(1, 2, name), 0);
  EXPECT_LT(storage->CompareRecordValues(3, 1, name), 0) << "null first";

  // Values replaced and cleared, records removed, a definition added and one removed: the
  // loaded texts and buffers are given up without being freed one by one.
  storage->StoreValue(1, name, "changed");
  storage->StoreValue(2, name, Null());
  // Every record from 5 on moves down by one, so index 4 now holds the data made from 5: an empty
  // name, 5.25 and 10.
  storage->RemoveRecord(4);
  TcxValueDef* added = defs->AddValueDef(kString, true, false, nullptr);
  storage->StoreValue(0, added, "new");
  EXPECT_EQ(storage->FetchValue(1, name).AsString(), "changed");
  EXPECT_TRUE(storage->FetchValue(2, name).IsNull());
  expectRecord(4, 5);
  // The full record check reads the number, so after this the columns are checked one at a time.
  // Index 7 holds what was made from 8.
  number->Free();
  EXPECT_EQ(storage->FetchValue(1, name).AsString(), "changed");
  EXPECT_EQ(storage->FetchValue(0, added).AsString(), "new");
  EXPECT_EQ(storage->FetchValue(7, ratio).AsDouble(), 8.25);
  EXPECT_EQ(storage->FetchValue(7, labelled).AsString(), "l8");
  added->Free();

  // A reload after the definitions changed fills the new layout.
  number = defs->AddValueDef(kInteger, true, false, nullptr);
  load();
  EXPECT_EQ(storage->GetStoredRecordCount(), kCount);
  // The integer definition was added again at the end of the list, so these checks also cover a
  // different order of slots.
  for (Integer i : {1, 4, 7, kCount - 1}) expectRecord(i, i);
  // Outside a load, the fill reads through ProvideValue and stores the same.
  reader->Next = 11;
  reader->VariantReads = 0;
  storage->FillRecord(2, reader.get());
  // One call for each of the four definitions: with no load running, the direct reads are not used
  // even where the reader offers them.
  EXPECT_EQ(reader->VariantReads, 4);
  expectRecord(2, 11);
  storage->ClearAll(false);
  EXPECT_EQ(storage->GetStoredRecordCount(), 0);
}

// A load whose records keep texts outside the loading blocks (kept display texts of a value read
// through ProvideValue) frees them when the records go, without any edit in between: the
// sanitizer build's leak check sees a text left behind.
TEST(cxDataStorage, TextsALoadKeepsOutsideItsBlocksGoWithTheRecords) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* labelled = storage->GetValueDefs()->AddValueDef(kInteger, true, true, nullptr);
  TcxValueDef* name = storage->GetValueDefs()->AddValueDef(kString, true, false, nullptr);
  // Offers no direct reads, so each value comes through ProvideValue, and the kept display text is
  // asked for beside it.
  struct TReader : TcxValueDefReader {
    Integer Next = 0;
    Variant ProvideValue(TcxValueDef* def) override {
      return def->GetValueTypeClass() == TcxStringValueType::StaticClass() ? Variant("a longer name " + IntToStr(Next))
                                                                            : Variant(Next);
    }
    AnsiString ProvideDisplayText(TcxValueDef* def) override { return "number " + IntToStr(Next); }
  };
  std::unique_ptr<TReader, orv::FreeDeleter> reader(new TReader);
  // The second round loads into a storage that has already been loaded and cleared, so nothing
  // left by the first may disturb it.
  for (int round = 0; round < 2; ++round) {
    storage->StartLoading();
    for (Integer i = 0; i < 1000; ++i) {
      reader->Next = i;
      storage->FillRecord(storage->AddRecord(), reader.get());
    }
    storage->FinishLoading();
    EXPECT_EQ(storage->FetchDisplayText(999, labelled), "number 999");
    EXPECT_EQ(storage->FetchValue(998, name).AsString(), "a longer name 998");
    storage->ClearAll(false);
  }
}

// A load shares the memory of equal texts of a column: every record still reads its own text,
// and a record given a new text leaves the records that shared the old one alone.
TEST(cxDataStorage, EqualTextsOfALoadStayTheRecordsOwn) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDefs* defs = storage->GetValueDefs();
  TcxValueDef* country = defs->AddValueDef(kString, true, false, nullptr);  // few values, repeating
  TcxValueDef* region = defs->AddValueDef(kString, true, false, nullptr);   // thousands, repeating
  TcxValueDef* town = defs->AddValueDef(kString, true, false, nullptr);     // never repeating
  // Gives each column its own pattern of repeats, worked out from the record number alone, so the
  // expected text can be computed again at any time.
  struct TReader : TcxValueDefReader {
    TcxValueDef* Country = nullptr;
    TcxValueDef* Region = nullptr;
    Integer Next = 0;
    Boolean ProvidesTextValue(TcxValueDef* def) override { return true; }
    Boolean ProvideTextValue(TcxValueDef* def, AnsiString& value) override {
      value = Text(def == Country ? 0 : def == Region ? 1 : 2, Next);
      return true;
    }
    static AnsiString Text(int column, Integer i) {
      switch (column) {
        // Seven different texts, one of them empty: records 1, 8, 15 and 22 all get the text for
        // 1.
        case 0: return i % 7 == 0 ? AnsiString() : "страна "_a + IntToStr(i % 7);
        // 7919 and 3001 have no common factor, so the texts repeat exactly every 3001 records.
        // That gives 3001 different texts, each used about ten times in 30000 records.
        case 1: return "r" + IntToStr((i * 7919) % 3001);
        default: return "town " + IntToStr(i);
      }
    }
  };
  std::unique_ptr<TReader, orv::FreeDeleter> reader(new TReader);
  reader->Country = country;
  reader->Region = region;
  constexpr Integer kCount = 30000;
  storage->StartLoading();
  for (Integer i = 0; i < kCount; ++i) {
    reader->Next = i;
    storage->FillRecord(storage->AddRecord(), reader.get());
  }
  storage->FinishLoading();
  TcxValueDef* const columns[] = {country, region, town};
  auto expectLoaded = [&](Integer r) {
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(storage->FetchValue(r, columns[c]).AsString(), TReader::Text(c, r)) << "record " << r << ", column " << c;
  };
  // A step of 37 looks at some 800 records, and since it shares no factor with 7 or 3001 the
  // sample does not stay on a few repeating texts.
  for (Integer r = 0; r < kCount; r += 37) expectLoaded(r);
  expectLoaded(kCount - 1);

  storage->StoreValue(8, country, "другая"_a);
  // Record 3010, which is 9 + 3001, was loaded with the same region text and must still read it
  // after record 9 becomes null.
  storage->StoreValue(9, region, Null());
  // Records 8, 3009 and 6010 were loaded with one region text. Only the middle one changes, and
  // the loop below reads the other two.
  storage->StoreValue(8 + 3001, region, "changed");
  EXPECT_EQ(storage->FetchValue(8, country).AsString(), "другая"_a);
  EXPECT_TRUE(storage->FetchValue(9, region).IsNull());
  // Records 1, 15 and 22 had the same country text as record 8 before it changed. Edited cells are
  // left out by the two conditions.
  for (Integer r : {1, 15, 22, 10, 9 + 3001, 8, 8 + 2 * 3001}) {
    if (r != 8) {
      EXPECT_EQ(storage->FetchValue(r, country).AsString(), TReader::Text(0, r)) << r;
    }
    if (r != 9 && r != 8 + 3001) {
      EXPECT_EQ(storage->FetchValue(r, region).AsString(), TReader::Text(1, r)) << r;
    }
  }
  // Everything behind moves down by one: the changed country of record 8 is now at 7, and record
  // 15 is found at 14.
  storage->RemoveRecord(1);
  EXPECT_EQ(storage->FetchValue(7, country).AsString(), "другая"_a);
  EXPECT_EQ(storage->FetchValue(14, country).AsString(), TReader::Text(0, 15));
  storage->ClearAll(false);
}

// A reader may hand a text over as the bytes its source keeps and a table that turns each byte
// into the text's character; the load translates as it copies into the slot or the cell. Equal
// bytes may share a cell only where they make the same text (the table may change between
// records), and different bytes that make one text must each read it.
TEST(cxDataStorage, StoredTextsReadTranslatedWhereverTheyLand) {
  std::array<Byte, 256> upper{}, digitsToLetters{};
  // Both tables are complete, and bytes outside the converted range map to themselves. The second
  // one turns '0' into 'a' and '7' into 'h'.
  for (int b = 0; b < 256; ++b) {
    upper[std::size_t(b)] = Byte(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    digitsToLetters[std::size_t(b)] = Byte(b >= '0' && b <= '9' ? b - '0' + 'a' : b);
  }
  const Byte* const tables[] = {nullptr, upper.data(), digitsToLetters.data()};
  // The first two give the same text once the first is put through the upper-case table. Lengths
  // of seven and eight lie on either side of the slot size, and one text has a zero byte in its
  // middle.
  const std::string stored[] = {
      "town-of-seven-hills", "TOWN-OF-SEVEN-HILLS", "abc", "1234567", "12345678", std::string(), "a1b2c3d4e5",
      std::string("\xA0\0z", 3), std::string(40, '7'),
  };
  constexpr Integer kCount = 30000;  // the load's sharing of equal texts is tried and kept
  auto bytesOf = [&](Integer i) -> const std::string& { return stored[std::size_t(i % Integer(std::size(stored)))]; };
  // The table changes every five records while the bytes change with each one, so the same bytes
  // turn up with all three tables. The whole pattern repeats after 45 records.
  auto tableOf = [&](Integer i) { return tables[std::size_t((i / 5) % 3)]; };
  auto isNull = [](Integer i) { return i % 13 == 0; };
  // Works out the expected text on its own from bytes and table. The index goes through Byte
  // because a plain char above 0x7F may be negative.
  auto textOf = [&](Integer i) {
    std::string text = bytesOf(i);
    if (const Byte* table = tableOf(i))
      for (char& c : text) c = char(table[Byte(c)]);
    return text;
  };
  // Hands out a pointer into its own string instead of a copy, so the bytes are good only until
  // the string is next changed.
  struct TStoredTextReader : TcxValueDefReader {
    std::string Bytes;
    const Byte* Table = nullptr;
    bool Null = false;
    Boolean ProvidesStoredText(TcxValueDef* def) override { return true; }
    Boolean ProvideStoredText(TcxValueDef* def, TStoredText& text) override {
      // Returning false makes the value null, and the fields of the text are then left unset.
      if (Null) return false;
      text.Bytes = reinterpret_cast<const Byte*>(Bytes.data());
      text.Length = Integer(Bytes.size());
      text.Table = Table;
      return true;
    }
  };
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* def = storage->GetValueDefs()->AddValueDef(kString, true, false, nullptr);
  std::unique_ptr<TStoredTextReader, orv::FreeDeleter> reader(new TStoredTextReader);
  storage->StartLoading();
  for (Integer i = 0; i < kCount; ++i) {
    reader->Bytes = bytesOf(i);
    reader->Table = tableOf(i);
    reader->Null = isNull(i);
    storage->FillRecord(storage->AddRecord(), reader.get());
    // The reader's bytes change under the storage: nothing of them may be kept.
    reader->Bytes.assign(reader->Bytes.size(), '#');
  }
  storage->FinishLoading();
  for (Integer i = 0; i < kCount; ++i) {
    const Variant value = storage->FetchValue(i, def);
    if (isNull(i)) {
      EXPECT_TRUE(value.IsNull()) << i;
    } else {
      ASSERT_TRUE(VarIsStr(value)) << i;
      EXPECT_EQ(value.AsString(), textOf(i)) << "record " << i;
    }
  }
  // A shared cell stays the record's own: changing one record leaves its equals alone.
  // A long text without a table; the records 135 before and after it have the same bytes and table.
  const Integer changed = 271;
  // Record 271 takes stored text 1, since 271 % 9 = 1, and no table, since (271 / 5) % 3 = 0. It
  // is not one of the null records either.
  storage->StoreValue(changed, def, "other");
  EXPECT_EQ(storage->FetchValue(changed, def).AsString(), "other");
  EXPECT_EQ(storage->FetchValue(changed + 135, def).AsString(), textOf(changed + 135));
  EXPECT_EQ(textOf(changed + 135), textOf(changed - 135));
  storage->ClearAll(false);
}

// Texts of up to seven bytes live inside the value's slot, longer ones in a cell of their own.
// Texts on both sides of that boundary, with zero bytes and bytes above 0x7F, must read back,
// compare, move, stream and be replaced the same whichever road stored them.
TEST(cxDataStorage, TextsAroundTheSlotSize) {
  // Each kind of content appears at seven and at eight bytes where it matters, so a mistake about
  // the length limit shows apart from a mistake about the bytes.
  const std::string texts[] = {
      std::string(),                  // inline, empty: not the same as no text
      "a",
      "1234567",                      // the longest inline text
      "12345678",                     // the shortest text with a cell
      std::string("\0", 1),           // zero bytes are text, not an end
      std::string("abc\0def", 7),
      std::string("abc\0defg", 8),
      std::string(7, '\0'),
      std::string(8, '\0'),
      std::string(7, '\xFF'),         // above 0x7F: compares above every ASCII byte
      std::string(8, '\xFF'),
      "Москва"_a,                     // six bytes in the code page
      "Абакан-7"_a,                   // eight
      std::string(300, 'x'),
  };
  constexpr Integer kTexts = Integer(std::size(texts));
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDefs* defs = storage->GetValueDefs();
  // Serves only to stand in front of the others: freeing it later shifts every text slot.
  TcxValueDef* leading = defs->AddValueDef(kInteger, true, false, nullptr);
  TcxValueDef* stored = defs->AddValueDef(kString, true, false, nullptr);
  TcxValueDef* loaded = defs->AddValueDef(kString, true, false, nullptr);
  TcxValueDef* labelled = defs->AddValueDef(kInteger, true, true, nullptr);  // a display text slot
  // Text points at the entry to hand out next. Other columns get null during the load and are
  // filled by plain stores afterwards.
  struct TReader : TcxValueDefReader {
    TcxValueDef* Loaded = nullptr;
    const std::string* Text = nullptr;
    Boolean ProvidesTextValue(TcxValueDef* def) override { return def == Loaded; }
    Boolean ProvideTextValue(TcxValueDef* def, AnsiString& value) override {
      value = *Text;
      return true;
    }
    Variant ProvideValue(TcxValueDef* def) override { return def == Loaded ? Variant(*Text) : Null(); }
  };
  std::unique_ptr<TReader, orv::FreeDeleter> reader(new TReader);
  reader->Loaded = loaded;
  // Records 0 .. kTexts-1 hold text i; the loaded column takes the loading road. Enough records
  // that the load's sharing of equal long texts is tried.
  constexpr Integer kRounds = 40;
  storage->StartLoading();
  for (Integer r = 0; r < kTexts * kRounds; ++r) {
    reader->Text = &texts[r % kTexts];
    storage->FillRecord(storage->AddRecord(), reader.get());
  }
  storage->FinishLoading();
  // The same texts go in again by the ordinary road, as values and as display texts, so all three
  // columns of a record hold one text stored in three ways.
  for (Integer r = 0; r < kTexts * kRounds; ++r) {
    storage->StoreValue(r, stored, Variant(texts[r % kTexts]));
    storage->StoreDisplayText(r, labelled, texts[r % kTexts]);
  }
  auto expectTexts = [&](TcxDataStorage* s, TcxValueDef* const (&columns)[3], const char* road) {
    for (Integer r = 0; r < kTexts; ++r) {
      SCOPED_TRACE(testing::Message() << road << ", text " << r);
      const Variant a = s->FetchValue(r, columns[0]);
      const Variant b = s->FetchValue(r, columns[1]);
      // The type is checked first because an empty text must still come back as a text; a null
      // read as an empty string would pass the comparisons below.
      ASSERT_TRUE(VarIsStr(a) && VarIsStr(b));
      EXPECT_EQ(a.AsString(), texts[r]);
      EXPECT_EQ(b.AsString(), texts[r]);
      EXPECT_EQ(s->FetchDisplayText(r, columns[2]), texts[r]);
    }
  };
  TcxValueDef* const columns[3] = {stored, loaded, labelled};
  expectTexts(storage.get(), columns, "stored");

  // Every pair compares as its bytes do (unsigned), on each road and across the two columns'
  // records: a record's own slot against another's, inline against cell.
  for (Integer i = 0; i < kTexts; ++i)
    for (Integer j = 0; j < kTexts; ++j) {
      SCOPED_TRACE(testing::Message() << i << " vs " << j);
      // std::string compares its bytes as unsigned, the order the storage has to keep. The result
      // is cut down to -1, 0 or 1 because the checks ask for exactly those numbers.
      const int c = texts[i].compare(texts[j]);
      const Integer expected = c < 0 ? -1 : c > 0 ? 1 : 0;
      EXPECT_EQ(storage->CompareRecordValues(i, j, stored), expected);
      // Adding kTexts picks the same text from the next round, so equal texts are compared between
      // two different records even when i equals j.
      EXPECT_EQ(storage->CompareRecordValues(i, j + kTexts, loaded), expected);
      const void* data1 = nullptr;
      const void* data2 = nullptr;
      ASSERT_FALSE(storage->PrepareCompare(i, stored, data1));
      ASSERT_FALSE(storage->PrepareCompare(j, loaded, data2));
      // One side was stored singly and the other loaded in bulk; the comparison must not depend on
      // how a text arrived.
      EXPECT_EQ(TcxValueTypeClass(kString)->CompareData(data1, data2), expected);
      EXPECT_EQ(TcxValueTypeClass(kString)->ResolvedToVariant(data1).AsString(), texts[i]);
    }
  // An empty text is a value: it sorts after no value and reads as a text.
  storage->StoreValue(kTexts, stored, Null());
  // Record kTexts was filled with text 0, the empty one, and is now null, while record 0 is still
  // empty. Null comes first, so the result is -1.
  EXPECT_EQ(storage->CompareRecordValues(kTexts, 0, stored), -1);
  EXPECT_TRUE(storage->FetchValue(kTexts, stored).IsNull());

  // Slots move when a definition before them goes.
  leading->Free();
  expectTexts(storage.get(), columns, "moved");

  // Streamed out and back in.
  TStreamPtr stream(new TMemoryStream);
  for (Integer r = 0; r < kTexts; ++r) storage->SaveRecord(r, stream.get());
  TStoragePtr copy(new TcxDataStorage);
  TcxValueDef* copyColumns[3];
  // Rebuilds the definitions in the same order with the same types and text settings. The stream
  // carries no names or types, so the layouts must match for it to be read correctly.
  for (Integer d = 0; d < defs->GetCount(); ++d) {
    TcxValueDef* def = defs->GetItem(d);
    TcxValueDef* copyDef = copy->GetValueDefs()->AddValueDef(def->GetValueTypeClass(), true, def->GetKeepsText(), nullptr);
    for (int c = 0; c < 3; ++c)
      if (def == columns[c]) copyColumns[c] = copyDef;
  }
  copy->SetStoredRecordCount(kTexts);
  stream->SetPosition(0);
  for (Integer r = 0; r < kTexts; ++r) copy->LoadRecord(r, stream.get());
  expectTexts(copy.get(), copyColumns, "streamed");

  // Short replaced by long and long by short, on both columns (the sanitizer build sees a cell
  // freed twice, leaked or read after it went).
  for (Integer r = 0; r < kTexts; ++r)
    for (TcxValueDef* def : {stored, loaded}) {
      // Pairs the list with its reverse: record 0 goes from empty to 300 bytes and the last record
      // the other way, so a separate cell is both gained and given up.
      const std::string& other = texts[kTexts - 1 - r];
      storage->StoreValue(r, def, Variant(other));
      storage->StoreDisplayText(r, labelled, other);
      EXPECT_EQ(storage->FetchValue(r, def).AsString(), other);
      EXPECT_EQ(storage->FetchDisplayText(r, labelled), other);
    }
  storage->ClearAll(false);
}

// ---- Record stream ----------------------------------------------------------------------------

TEST(cxDataStorage, GoldenRecordBytes) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* number = storage->GetValueDefs()->AddValueDef(kInteger, true, false, nullptr);
  TcxValueDef* name = storage->GetValueDefs()->AddValueDef(kString, true, true, nullptr);
  TcxValueDef* ratio = storage->GetValueDefs()->AddValueDef(kFloat, true, false, nullptr);
  // Only records 0 and 1 are written to below, so record 2 stays without a buffer and shows the
  // shortest form in the stream.
  storage->SetStoredRecordCount(3);
  storage->StoreValue(0, number, 7);
  storage->StoreValue(0, name, "ab");
  storage->StoreDisplayText(0, name, "AB");
  storage->StoreValue(0, ratio, 1.0);
  storage->StoreDisplayText(1, name, "x");

  TStreamPtr stream(new TMemoryStream);
  for (Integer i = 0; i < 3; ++i) storage->SaveRecord(i, stream.get());
  // A 0 says the record has a buffer, and a 0 before each value says it is present. Texts carry a
  // four-byte length, and a kept display text follows its value. The float is written in the
  // ten-byte extended format, where 1.0 ends in 0x80, 0xFF, 0x3F.
  const std::vector<Byte> record0 = {0, 0, 7, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 2, 0, 0, 0, 'A', 'B',
                                     0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  // All three values are null, each marked 1, but the display text "x" is still written after the
  // null name. A null shortens the value and not the text.
  const std::vector<Byte> record1 = {0, 1, 1, 1, 0, 0, 0, 'x', 1};
  const std::vector<Byte> record2 = {1};
  // Saving writes a six-byte signature and then puts the record over it. Record 2 is a single
  // byte, so only the first letter is covered and the other five remain at the end.
  EXPECT_EQ(BytesOf(stream.get()), Concat({record0, record1, record2, {'X', 'A', 'F', 'M', 'T'}}));

  // Read back into a storage of the same layout.
  TStoragePtr copy(new TcxDataStorage);
  TcxValueDef* copyNumber = copy->GetValueDefs()->AddValueDef(kInteger, true, false, nullptr);
  TcxValueDef* copyName = copy->GetValueDefs()->AddValueDef(kString, true, true, nullptr);
  TcxValueDef* copyRatio = copy->GetValueDefs()->AddValueDef(kFloat, true, false, nullptr);
  copy->SetStoredRecordCount(3);
  copy->StoreValue(2, copyNumber, 99);  // a bufferless record in the stream frees this
  stream->SetPosition(0);
  for (Integer i = 0; i < 3; ++i) copy->LoadRecord(i, stream.get());
  EXPECT_EQ(copy->FetchValue(0, copyNumber).AsInteger(), 7);
  EXPECT_EQ(copy->FetchValue(0, copyName).AsString(), "ab");
  EXPECT_EQ(copy->FetchDisplayText(0, copyName), "AB");
  EXPECT_EQ(copy->FetchValue(0, copyRatio).AsDouble(), 1.0);
  EXPECT_TRUE(copy->FetchValue(1, copyName).IsNull());
  EXPECT_EQ(copy->FetchDisplayText(1, copyName), "x");
  EXPECT_FALSE(copy->HasBuffer(2));

  // With record IDs, and in item order chosen for streaming (here: reversed).
  storage->SetKeepRecordIDs(true);
  // 300 is 0x012C, so the ID shows up as 0x2C, 0x01, 0, 0, lowest byte first.
  storage->AssignRecordID(0, 300);
  storage->StoreValue(0, number, -1);
  // The comparison puts the higher index first, which turns the list round. FinishStreaming must
  // follow to restore the normal order, as the check after it confirms.
  storage->StartStreaming([](void* a, void* b) {
    return static_cast<TcxValueDef*>(b)->GetValueDefs()->IndexOf(static_cast<TcxValueDef*>(b)) -
           static_cast<TcxValueDef*>(a)->GetValueDefs()->IndexOf(static_cast<TcxValueDef*>(a));
  });
  ratio->SetStreamed(false);
  EXPECT_EQ(storage->GetValueDefs()->GetItem(0), ratio);
  TStreamPtr withIDs(new TMemoryStream);
  storage->SaveRecord(0, withIDs.get());
  storage->FinishStreaming();
  EXPECT_EQ(storage->GetValueDefs()->GetItem(0), number);
  // Buffer mark, ID, name, number; the ratio is left out because it is not streamed. The name is
  // null with an empty text since switching IDs on gave the record a fresh buffer, and -1 is four
  // bytes of 0xFF.
  EXPECT_EQ(BytesOf(withIDs.get()), (std::vector<Byte>{0, 0x2C, 0x01, 0, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  // Bufferless records in a row: each overwrites the signature the previous one left.
  TStreamPtr bufferless(new TMemoryStream);
  storage->RemoveRecord(0);
  // The first of these records held the text "x" earlier, yet it is now written as bufferless: a
  // change in whether IDs are kept drops the buffers.
  storage->SetKeepRecordIDs(false);
  storage->SaveRecord(0, bufferless.get());
  storage->SaveRecord(1, bufferless.get());
  // The second record's signature starts at byte 1, directly after the first record, and its own
  // single byte then replaces that signature's first letter.
  EXPECT_EQ(BytesOf(bufferless.get()), (std::vector<Byte>{1, 1, 'X', 'A', 'F', 'M', 'T'}));
  bufferless->SetPosition(0);
  copy->LoadRecord(0, bufferless.get());
  copy->LoadRecord(1, bufferless.get());
  EXPECT_FALSE(copy->HasBuffer(0));
  EXPECT_FALSE(copy->HasBuffer(1));
}

TEST(cxDataStorage, RecordsRoundTripEveryKindOfValue) {
  TStoragePtr storage(new TcxDataStorage);
  storage->SetKeepRecordIDs(true);
  std::vector<TcxValueDef*> defs;
  for (Integer i = 0; i < ValueTypeRegistry()->GetCount(); ++i) {
    const TcxValueTypeClass type = ValueTypeRegistry()->GetItem(i);
    // Object values have no streamed contents, so they are left out. Every second type gets a text
    // slot, so both forms of definition are streamed.
    if (type != TcxObjectValueType::StaticClass()) defs.push_back(storage->GetValueDefs()->AddValueDef(type, true, i % 2, nullptr));
  }
  // One value for each registered type, in registry order. Registering another type needs a value
  // here at the same place, and the count check below catches a missing one.
  const Variant values[] = {"Москва"_a, Variant(u"Ω and Я"), 1234, 123456, 65000, true, 0.1, Variant(Currency{-5}),
                            Variant::FromDate(45000.75), Variant(static_cast<long long>(-1) << 50), "-3.25",
                            Variant::FromDate(45000.5), VarArrayOf({1, "two", Null()})};
  ASSERT_EQ(defs.size(), std::size(values));
  storage->AddRecord();
  storage->AddRecord();
  for (std::size_t d = 0; d < defs.size(); ++d) {
    storage->StoreValue(0, defs[d], values[d]);
    storage->StoreDisplayText(0, defs[d], "text " + IntToStr(Integer(d)));
    // A text of 70000 bytes does not fit a 16-bit length, so this checks that the full four-byte
    // length is written and read.
    storage->StoreDisplayText(1, defs[d], AnsiString(70000, 'L'));
  }
  TStreamPtr stream(new TMemoryStream);
  storage->SaveRecord(0, stream.get());
  storage->SaveRecord(1, stream.get());
  TStoragePtr copy(new TcxDataStorage);
  for (TcxValueDef* def : defs) copy->GetValueDefs()->AddValueDef(def->GetValueTypeClass(), true, def->GetKeepsText(), nullptr);
  copy->SetStoredRecordCount(2);
  // The stream holds IDs, so the copy has to keep them too; otherwise the four ID bytes would be
  // read as values.
  copy->SetKeepRecordIDs(true);
  stream->SetPosition(0);
  copy->LoadRecord(0, stream.get());
  copy->LoadRecord(1, stream.get());
  // Reading to the exact end shows that every type takes as many bytes as it wrote.
  EXPECT_EQ(stream->GetPosition(), stream->GetSize());
  for (std::size_t d = 0; d < defs.size(); ++d) {
    TcxValueDef* copyDef = copy->GetValueDefs()->GetItem(Integer(d));
    SCOPED_TRACE(defs[d]->GetValueTypeClass()->TypeCaption());
    EXPECT_EQ(CompareVariants(copy->FetchValue(0, copyDef), storage->FetchValue(0, defs[d])), 0);
    EXPECT_EQ(copy->FetchDisplayText(0, copyDef), storage->FetchDisplayText(0, defs[d]));
    EXPECT_EQ(copy->FetchDisplayText(1, copyDef), storage->FetchDisplayText(1, defs[d]));
  }
  EXPECT_EQ(copy->RecordIDOf(1), 2);
  EXPECT_EQ(copy->AddRecord(), 2);
  // The loaded records brought IDs 1 and 2, so the next new one must get 3 and not repeat one of
  // them.
  EXPECT_EQ(copy->RecordIDOf(2), 3) << "loading advances the ID counter";
  // The largest ID a stream can carry does not overflow the counter.
  std::vector<Byte> largestBytes = {0, 0xFF, 0xFF, 0xFF, 0x7F};
  // Marks every value as null. A definition that keeps a text still needs four zero bytes for its
  // empty text, or the rest of the record would be read out of step.
  for (TcxValueDef* def : defs) {
    largestBytes.push_back(1);
    if (def->GetKeepsText()) largestBytes.insert(largestBytes.end(), {0, 0, 0, 0});
  }
  auto largest = StreamOf(largestBytes);
  copy->LoadRecord(0, largest.get());
  EXPECT_EQ(copy->RecordIDOf(0), std::numeric_limits<Integer>::max());
  copy->AddRecord();
  // At the highest ID the counter stays where it is: the next record gets the same number again
  // instead of a negative one.
  EXPECT_EQ(copy->RecordIDOf(3), std::numeric_limits<Integer>::max());
}

TEST(cxDataStorage, ObjectValuesAreNotStreamed) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* def = storage->GetValueDefs()->AddValueDef(TcxObjectValueType::StaticClass(), true, false, nullptr);
  storage->AddRecord();
  // The object goes into the variant as its address in a 64-bit integer.
  storage->StoreValue(0, def, Variant(static_cast<long long>(reinterpret_cast<NativeInt>(new TStringStream("owned")))));
  TStreamPtr stream(new TMemoryStream);
  storage->SaveRecord(0, stream.get());
  // Only the buffer mark and the mark for a present value are written, nothing of the object. They
  // cover two letters of the signature and four remain.
  EXPECT_EQ(BytesOf(stream.get()), (std::vector<Byte>{0, 0, 'A', 'F', 'M', 'T'}));
  stream->SetPosition(0);
  storage->AddRecord();
  storage->LoadRecord(1, stream.get());
  EXPECT_EQ(storage->FetchValue(1, def).AsInt64(), 0) << "present, but no reference";
}

TEST(cxDataStorage, UnicodeRecordsAndDamagedStreams) {
  TStoragePtr storage(new TcxDataStorage);
  TcxValueDef* name = storage->GetValueDefs()->AddValueDef(kString, true, true, nullptr);
  TcxValueDef* number = storage->GetValueDefs()->AddValueDef(kInteger, true, false, nullptr);
  storage->SetStoredRecordCount(1);
  // A record written by a UTF-16 writer: the signature, then texts as UTF-16.
  auto unicode = StreamOf({'D', 'X', 'U', 'F', 'M', 'T', 0, 0, 2, 0, 0, 0, 0x2E, 0x04, 0x33, 0x04, 1, 0, 0, 0, 'S',
                           0, 0, 5, 0, 0, 0});
  // Lengths count characters here and not bytes: the 2 is followed by four bytes, 0x042E and
  // 0x0433, which are converted to the code page on loading. Integers are read as in the other
  // format.
  storage->LoadRecord(0, unicode.get());
  EXPECT_EQ(storage->FetchValue(0, name).AsString(), "Юг"_a);
  EXPECT_EQ(storage->FetchDisplayText(0, name), "S");
  EXPECT_EQ(storage->FetchValue(0, number).AsInteger(), 5);

  // In turn: nothing at all, an end right after the buffer mark, a length of 2147483647 with one
  // byte behind it, a length of -1, a display text claiming 268435440 bytes, and an integer with
  // three of its four bytes.
  const std::vector<std::vector<Byte>> damaged = {
      {},
      {0},
      {0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
      {0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
      {0, 0, 1, 0, 0, 0, 'a', 0xF0, 0xFF, 0xFF, 0x0F},
      {0, 1, 0, 0, 0, 0, 0, 0, 1, 2},
  };
  for (const auto& bytes : damaged) {
    auto stream = StreamOf(bytes);
    EXPECT_THROW(storage->LoadRecord(0, stream.get()), EReadError) << bytes.size();
    // Whatever was read stays consistent: the record can be read, written and freed.
    storage->FetchValue(0, name);
    storage->FetchDisplayText(0, name);
    TStreamPtr out(new TMemoryStream);
    // Saving walks through every slot, so a slot left half set by the failed load would show here.
    // The same record also takes the next damaged stream.
    storage->SaveRecord(0, out.get());
  }
}

// ---- Many operations against a model -----------------------------------------------------------

TEST(cxDataStorage, RandomOperationsAgreeWithAModel) {
  struct TDefModel {
    TcxValueDef* Def;
    bool IsText;
  };
  // A missing entry stands for a null value or an empty text, so records and definitions can be
  // added without touching the model.
  struct TRecordModel {
    std::map<TcxValueDef*, Variant> Values;
    std::map<TcxValueDef*, AnsiString> Texts;
  };
  TStoragePtr storage(new TcxDataStorage);
  std::vector<TDefModel> defs;
  std::vector<TRecordModel> records;
  // A fixed start makes every run perform the same kind of sequence, so a failing step number can
  // be looked up again.
  std::uint64_t state = 42;
  auto next = [&](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat quickly, so the upper ones are used. At most 31 bits
    // are left, which keeps the result from being negative.
    return Integer((state >> 33) % n);
  };
  auto check = [&](int step) {
    ASSERT_EQ(storage->GetStoredRecordCount(), Integer(records.size()));
    for (std::size_t r = 0; r < records.size(); ++r) {
      for (const TDefModel& d : defs) {
        auto value = records[r].Values.find(d.Def);
        const Variant expected = value == records[r].Values.end() ? Null() : value->second;
        ASSERT_EQ(CompareVariants(storage->FetchValue(Integer(r), d.Def), expected), 0) << "step " << step;
        AnsiString text;
        // With a text slot only the stored text counts, even if it is empty; without one the text
        // is made from the value.
        if (d.Def->GetKeepsText()) {
          auto t = records[r].Texts.find(d.Def);
          text = t == records[r].Texts.end() ? AnsiString() : t->second;
        } else {
          text = VarToStr(expected);
        }
        ASSERT_EQ(storage->FetchDisplayText(Integer(r), d.Def), text) << "step " << step;
      }
    }
  };
  for (int step = 0; step < 2000; ++step) {
    const Integer op = next(100);
    // A definition is also added whenever there is none, since the branches below pick one from
    // the list and need it not to be empty.
    if (op < 8 || defs.empty()) {
      const bool isText = next(2) == 0;
      TcxValueDef* def = storage->GetValueDefs()->AddValueDef(isText ? kString : kInteger, true, next(2) == 0, nullptr);
      defs.push_back({def, isText});
    } else if (op < 12 && defs.size() > 1) {
      const Integer i = next(defs.size());
      TcxValueDef* def = defs[std::size_t(i)].Def;
      // The model's entries go before the definition does: they are found by its address, and a
      // later definition may be given the same address.
      for (auto& r : records) {
        r.Values.erase(def);
        r.Texts.erase(def);
      }
      defs.erase(defs.begin() + i);
      def->Free();
    } else if (op < 16) {
      TcxValueDef* def = defs[std::size_t(next(defs.size()))].Def;
      // Both directions lose the texts: switching off removes the slot, and switching on starts
      // with an empty one. The values are left as they are.
      for (auto& r : records) r.Texts.erase(def);
      def->SetKeepsText(!def->GetKeepsText());
    } else if (op < 30) {
      records.emplace_back();
      storage->AddRecord();
    } else if (op < 36) {
      // One more than the record count is allowed for, so inserting at the very end is tried as
      // well.
      const Integer at = next(records.size() + 1);
      records.insert(records.begin() + at, TRecordModel());
      storage->InsertRecordAt(at);
    } else if (op < 44 && !records.empty()) {
      const Integer at = next(records.size());
      records.erase(records.begin() + at);
      storage->RemoveRecord(at);
    } else if (op < 85 && !records.empty()) {
      const Integer r = next(records.size());
      const TDefModel& d = defs[std::size_t(next(defs.size()))];
      if (next(6) == 0) {
        storage->StoreValue(r, d.Def, Null());
        // Only the value is taken out of the model, because a kept display text outlives a null.
        records[std::size_t(r)].Values.erase(d.Def);
      } else {
        // Texts have 0 to 39 letters, so short ones held in the slot and longer ones with a
        // separate cell replace each other. Numbers run from -500 to 499.
        const Variant v = d.IsText ? Variant(AnsiString(std::size_t(next(40)), char('a' + next(26)))) : Variant(next(1000) - 500);
        storage->StoreValue(r, d.Def, v);
        records[std::size_t(r)].Values[d.Def] = v;
      }
    } else if (op < 95 && !records.empty()) {
      const Integer r = next(records.size());
      TcxValueDef* def = defs[std::size_t(next(defs.size()))].Def;
      const AnsiString text = "t" + IntToStr(next(100000));
      storage->StoreDisplayText(r, def, text);
      // The storage is given the text in any case but drops it when there is no slot, so the model
      // must not record it then.
      if (def->GetKeepsText()) records[std::size_t(r)].Texts[def] = text;
    } else if (!records.empty()) {
      // Through the stream and back over the same records.
      TStreamPtr stream(new TMemoryStream);
      // Writing everything and reading it back over the same records should change nothing, so the
      // model is left alone.
      for (Integer r = 0; r < Integer(records.size()); ++r) storage->SaveRecord(r, stream.get());
      stream->SetPosition(0);
      for (Integer r = 0; r < Integer(records.size()); ++r) storage->LoadRecord(r, stream.get());
    }
    // A full comparison visits every record and definition, so it runs at every hundredth step and
    // once more after the loop.
    if (step % 100 == 0) check(step);
  }
  check(-1);
}

// ---- Lookup list ------------------------------------------------------------------------------

TEST(cxLookupList, SortedByValue) {
  std::unique_ptr<TcxLookupList, orv::FreeDeleter> list(new TcxLookupList);
  Integer index = -1;
  // A failed search still sets the index, to the place where the value belongs. In an empty list
  // that is 0.
  EXPECT_FALSE(list->Locate(5, index));
  EXPECT_EQ(index, 0);
  // The keys arrive out of order and go in at 0, 0, 1, 3 and 0. Insert relies on the index found
  // just before it, so the list stays sorted only if the two calls stay together.
  for (const int key : {30, 10, 20, 40, 0}) {
    ASSERT_FALSE(list->Find(key, index));
    list->Insert(index, key, "v" + IntToStr(key));
  }
  ASSERT_EQ(list->GetCount(), 5);
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(list->EntryAt(i)->Value.AsInteger(), i * 10);
  EXPECT_TRUE(list->Locate(20, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list->EntryAt(index)->DisplayText, "v20");
  // 25 belongs between 20 at index 2 and 30 at index 3, so the search reports 3.
  EXPECT_FALSE(list->Locate(25, index));
  EXPECT_EQ(index, 3);
  // Null sorts before every value, including the 0 already at the front.
  EXPECT_FALSE(list->Locate(Null(), index));
  EXPECT_EQ(index, 0);
  // The list has five entries, so inserting at 7 would leave a gap, and 5 is one past the last
  // entry that can be read.
  EXPECT_THROW(list->InsertAt(7, 1, ""), EListError);
  EXPECT_THROW(list->EntryAt(5), EListError);
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace
