/*
 * Presents a DBF table as a dataset: opening obtains FHandle from the Dbf functions, and fetches,
 * edits, filters and searches then run through that handle, with DsCheck turning failure codes
 * into exceptions. InternalOpen fixes the layout of the record buffer, in which the stored record
 * is followed by calculated values, memo cache pointers, record information and the bookmark, and
 * the buffer methods rely on those offsets. Memo content travels through TBlobStream, which shares
 * the cache slots in the buffer with the table. Bulk loads take a shorter path, registered by the
 * constructor, that reads records and fields straight from the handle.
 */
#include "dbf/DsDbfTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "dbf/DsDatabase.h"
#include "dbf/DsDbParser.h"
#include "dbf/DsDbUtils.h"
#include "dbf/DsDbfApi.h"
#include "platform/dataset/DBConsts.h"
#include "platform/dataset/FieldDirectRead.h"
#include "platform/runtime/SysUtils.h"
#include "platform/dataset/DataSetPublished.h"
#include "platform/forms/Published.h"

namespace {

// Record information: record number (4 bytes), state, bookmark flag.
constexpr Integer kRecordInfoSize = 6;
// Offsets inside the record information: bytes 0 to 3 hold the record number, so the two single
// bytes follow at 4 and 5.
constexpr Integer kStateAt = 4;
constexpr Integer kFlagAt = 5;

// Copies instead of casting, because these integers lie at offsets that depend on the record
// length and p may have any alignment.
Integer LoadInt(const Byte* p) {
  Integer value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void StoreInt(Byte* p, Integer value) { std::memcpy(p, &value, sizeof value); }

// These two kinds live in the calculated area of the buffer, not in the stored record.
// fkInternalCalc is not among them.
bool IsCalculatedKind(const TField* field) {
  return field->GetFieldKind() == fkCalculated || field->GetFieldKind() == fkLookup;
}

// ---- direct reads of many records' fields (a data controller's load) ----
// The same decoding GetFieldText and GetFieldData reach for a stored field of an open table,
// without the field's, the dataset's and the handle's layers between.

bool DirectText(const void* source, TRecordBuffer record, AnsiString& value) {
  // The cast is valid because FindDirectRead stores a TDbfField pointer in read.Source and passes
  // the same pointer type back through void. The other readers below rely on this too.
  return static_cast<const TDbfField*>(source)->ReadText(record, value);
}

bool DirectStoredText(const void* source, TRecordBuffer record, TFieldStoredText& text) {
  return static_cast<const TDbfField*>(source)->ReadStoredText(record, text.Bytes, text.Length, text.Table);
}

bool DirectFloat(const void* source, TRecordBuffer record, double& value) {
  return static_cast<const TDbfField*>(source)->ReadFloat(record, value);
}

void DirectStoredTexts(const void* source, const TRecordBuffer* records, Integer count, TFieldStoredText* texts) {
  static_cast<const TDbfField*>(source)->ReadStoredTexts(records, count, texts);
}

void DirectFloats(const void* source, const TRecordBuffer* records, Integer count, double* values, bool* assigned) {
  static_cast<const TDbfField*>(source)->ReadFloats(records, count, values, assigned);
}

// Fills read only for pairings of field class and column type whose direct decoding matches the
// normal read, and otherwise returns false. read.Source is borrowed from the open handle's header,
// so nothing here owns it.
bool FindDirectRead(TDataSet* dataSet, TField* field, TFieldDirectRead& read) {
  auto* table = static_cast<TDsDbfTable*>(dataSet);
  TDsCustomHandle* handle = table->GetHandle();
  TDsCustomHeader* header = handle ? handle->GetHeader() : nullptr;
  if (!header || field->GetFieldKind() != fkData || field->IsBlob()) return false;
  const Integer fieldNo = field->GetFieldNo();
  // Field numbers count from 1 and header fields from 0, so field number 3 is header field 2.
  if (fieldNo < 1 || fieldNo > header->GetFieldCount()) return false;
  const auto* dbfField = dynamic_cast<const TDbfField*>(header->GetField(fieldNo - 1));
  if (!dbfField || dbfField->IsBlob()) return false;
  const char letter = dbfField->GetTypeLetter();
  // The class is compared exactly: a descendant of TStringField or TFloatField may read its value
  // differently, so it gets no direct read.
  const TClass c = field->ClassType();
  // A text no longer than the field's own data size, which GetFieldText would cut it to.
  if (letter == 'C' && c == TStringField::StaticClass() && field->GetDataSize() >= dbfField->GetLength()) {
    read.Text = DirectText;
    read.StoredText = DirectStoredText;
    read.StoredTexts = DirectStoredTexts;
  } else if ((letter == 'N' || letter == 'F') && dbfField->GetDataSize() == Integer(sizeof(double)) &&
             (c == TFloatField::StaticClass() || c == TCurrencyField::StaticClass())) {
    // Numeric columns qualify only if their decoded size is that of a double, since the reader
    // delivers doubles.
    read.Float = DirectFloat;
    read.Floats = DirectFloats;
  } else {
    return false;
  }
  read.Source = dbfField;
  return true;
}

// The records Next would make current, straight from the handle's read-ahead blocks: the scan
// keeps its own place, so the table's cursor and buffers stay as they were.
class TDbfBulkRead final : public TDataSetBulkRead {
 public:
  // Starts one record number earlier so that the first batch can include the record first itself.
  // With first 5 in an unfiltered table of 20 records, FAt is 4 and RemainingBound gives 16, the
  // records 5 to 20.
  TDbfBulkRead(TDsCustomHandle* handle, Integer first) : FHandle(handle), FAt(first - 1) {}
  // The scan is ended on the handle, so the handle must outlive this object.
  ~TDbfBulkRead() override { FHandle->EndScan(); }

  Integer NextRecords(TRecordBuffer* records, Integer max) override {
    // Grows only, so later batches reuse the storage. The numbers belong to the latest batch and
    // are overwritten by the next one.
    if (Integer(FRecNos.size()) < max) FRecNos.resize(std::size_t(max));
    Integer got = 0;
    const Byte code = FHandle->ScanVisible(FAt, records, FRecNos.data(), max, got);
    // A read error raises as the table's own record read does.
    if (code != dsErrNone && code != dsErrEndOfFile) DsCheck(code);
    return got;
  }

  // Here i is a position within the batch NextRecords returned last, not a record number. A
  // bookmark too short to hold a number matches nothing.
  bool IsBookmarkOf(Integer i, const TBookmarkStr& bookmark) const override {
    return bookmark.size() >= sizeof(Integer) && LoadInt(reinterpret_cast<const Byte*>(bookmark.data())) == FRecNos[std::size_t(i)];
  }

  // The records after the scan's place; a filtered table gives no bound (few may pass).
  Integer RemainingBound() const override {
    return FHandle->GetFilterText().empty() ? std::max<Integer>(FHandle->GetRecordCount() - FAt, 0) : 0;
  }

 private:
  TDsCustomHandle* FHandle;
  Integer FAt;
  std::vector<Integer> FRecNos;
};

// A bulk read where reading the records one by one would show nothing more: no scroll handler
// to call per record, no calculated or lookup field to compute per record.
std::unique_ptr<TDataSetBulkRead> FindBulkRead(TDataSet* dataSet) {
  auto* table = static_cast<TDsDbfTable*>(dataSet);
  TDsCustomHandle* handle = table->GetHandle();
  // A scroll handler must see each record become current, which a bulk read would skip.
  if (!handle || table->GetBeforeScroll() || table->GetAfterScroll()) return nullptr;
  const TFields& fields = table->GetFields();
  for (Integer i = 0; i < fields.GetCount(); ++i)
    if (IsCalculatedKind(fields.GetField(i))) return nullptr;
  const TBookmarkStr bookmark = table->GetBookmarkStr();
  // Without a full bookmark there is no current record to start from, so the caller gets no bulk
  // read.
  if (bookmark.size() < sizeof(Integer)) return nullptr;
  return std::make_unique<TDbfBulkRead>(handle, LoadInt(reinterpret_cast<const Byte*>(bookmark.data())));
}

}  // namespace

TDsDbfTable::TDsDbfTable(TComponent* owner) : TDataSet(owner) {
  // A function static is initialised once, when the first table is constructed. The comma
  // expression runs both registrations and then yields true.
  static const bool registered =
      (RegisterFieldDirectRead(StaticClass(), FindDirectRead), RegisterDataSetBulkRead(StaticClass(), FindBulkRead), true);
  (void)registered;
}

TDsDbfTable::~TDsDbfTable() {
  // BeforeDestruction closed the cursor; a handle can only remain after a failed teardown.
  if (FHandle) DbfCloseTable(FHandle);
}

// Teardown that needs this class's overrides has to begin here: once a base class destructor runs,
// virtual calls no longer reach CloseCursor and the others.
void TDsDbfTable::BeforeDestruction() {
  if (FDatabase) FDatabase->UnRegisterClient(this);
  inherited::BeforeDestruction();
}

void TDsDbfTable::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // This notification arrives because SetDatabase asked for it. Without the reset, FDatabase would
  // point to a destroyed component.
  if (operation == opRemove && component == FDatabase) {
    // The connection closed this dataset while it went.
    FDatabase = nullptr;
  }
}

// ---- properties ----

void TDsDbfTable::SetDatabase(TDsDatabase* value) {
  if (value == FDatabase) return;
  // Checked before anything changes, so an open table raises and keeps its present connection.
  CheckInactive();
  if (FDatabase) {
    // The client registration and the free notification are given up and taken together, so the
    // old connection keeps no link to this table.
    FDatabase->UnRegisterClient(this);
    FDatabase->RemoveFreeNotification(this);
  }
  FDatabase = value;
  if (FDatabase) {
    FDatabase->RegisterClient(this);
    FDatabase->FreeNotification(this);
  }
}

void TDsDbfTable::SetTableName(const AnsiString& value) {
  if (value == FTableName) return;
  CheckInactive();
  FTableName = value;
  DataEvent(dePropertyChange, 0);
}

void TDsDbfTable::SetBufferRecords(Integer value) {
  // A value below 1 is ignored without an error, so the buffer always asks for at least one record
  // once a valid value is set.
  if (value == FBufferRecords || value < 1) return;
  CheckInactive();
  FBufferRecords = value;
}

void TDsDbfTable::SetExclusive(bool value) {
  // An exclusive connection wins: assigning false while it is exclusive still gives true, and the
  // comparison below then uses that merged value.
  value = value || (FDatabase && FDatabase->GetExclusive());
  if (value == FExclusive) return;
  CheckInactive();
  FExclusive = value;
}

void TDsDbfTable::SetReadOnly(bool value) {
  value = value || (FDatabase && FDatabase->GetReadOnly());
  if (value == FReadOnly) return;
  CheckInactive();
  FReadOnly = value;
}

void TDsDbfTable::SetShowDeleted(bool value) {
  if (value == FShowDeleted) return;
  // On an open table a pending edit is settled first, because the resync below replaces the
  // buffers.
  if (GetActive()) CheckBrowseMode();
  FShowDeleted = value;
  if (!GetActive()) return;
  // The order matters: the handle gets the new rule, its cursor returns to the active record, and
  // the buffers are then refilled. Resync gets no rmExact, so a neighbour may take the place of a
  // record that has just become hidden.
  FHandle->SetShowDeleted(value);
  UpdateCursorPos();
  Resync({});
}

// Unlike the table name or the access modes, this may change while the table is open. The handle
// gets the new page before Refresh reads the records again.
void TDsDbfTable::SetCodePage(CP_TYPE value) {
  if (value == FCodePage) return;
  FCodePage = value;
  if (FHandle) FHandle->SetCodePage(value);
  if (GetActive()) Refresh();
}

void TDsDbfTable::BeginBatch() { DsCheck(DbfBeginBatch(FHandle)); }

void TDsDbfTable::EndBatch() { DsCheck(DbfEndBatch(FHandle)); }

bool TDsDbfTable::GetCanModify() const {
  // The handle is asked as well, because it can be read-only even when the FReadOnly property is
  // false.
  return inherited::GetCanModify() && !FReadOnly && !(FHandle && FHandle->GetReadOnly());
}

// ---- opening and closing ----

void TDsDbfTable::CheckTableProperties() const {
  // The error helper takes the component as non-const, while this check itself changes nothing.
  auto* self = const_cast<TDsDbfTable*>(this);
  if (!FDatabase) DatabaseError(SMissingDatabase, self);
  if (FTableName.empty()) DatabaseError(SMissingTableName, self);
}

// Any extension in the name is replaced, so both orders and orders.txt lead to orders.dbf in the
// database folder. FDatabase must be set, which is why callers run CheckTableProperties first.
AnsiString TDsDbfTable::TablePath() const {
  return DsIncludeTrailingBackslash(FDatabase->GetDatabaseName()) + ChangeFileExt(FTableName, ".dbf");
}

void TDsDbfTable::OpenCursor(bool infoQuery) {
  // A handle that is already present is kept, and only the inherited part of opening runs.
  if (!FHandle) {
    CheckTableProperties();
    FDatabase->Open();
    orv::TDsOpenParams params;
    params.BufferRecords = FBufferRecords;
    params.ShowDeleted = FShowDeleted;
    params.CodePage = FCodePage;
    // The connection's modes are merged again here, because they may have changed since
    // SetReadOnly and SetExclusive took them into account.
    const bool readOnly = FReadOnly || FDatabase->GetReadOnly();
    const bool exclusive = FExclusive || FDatabase->GetExclusive();
    DsCheck(DbfOpenTable(TablePath(), readOnly, exclusive, &params, FHandle));
  }
  if (!FHandle) throw ENoResultSet(SErrorCreatingCursor);
  inherited::OpenCursor(infoQuery);
}

void TDsDbfTable::CloseCursor() {
  // The inherited part goes first, so that whatever it calls while closing still finds a live
  // handle.
  inherited::CloseCursor();
  if (FHandle) DbfCloseTable(FHandle);
}

void TDsDbfTable::InternalOpen() {
  // The steps below depend on each other: definitions come from the handle, fields from the
  // definitions, and the calculated size is known only once the fields are bound. The buffer
  // offsets must therefore be worked out last.
  FRecordSize = DbfGetRecordSize(FHandle);
  SetBookmarkSize(4);
  // Marks the definitions as stale, so that Update rebuilds them from the table just opened.
  GetFieldDefs().SetUpdated(false);
  GetFieldDefs().Update();
  if (GetDefaultFields()) CreateFields();
  BindFields(true);
  // One cache slot per blob data field, in field order.
  FBlobIndex.assign(std::size_t(GetFieldDefs().GetCount() + 1), -1);
  FBlobFieldCount = 0;
  for (TField* field : GetFields()) {
    // FBlobIndex is indexed by field number. Entry 0 stays unused because numbers start at 1, and
    // -1 marks a field that has no cache slot.
    const Integer fieldNo = field->GetFieldNo();
    if (field->GetFieldKind() == fkData && field->IsBlob() && fieldNo > 0 &&
        fieldNo < Integer(FBlobIndex.size()))
      FBlobIndex[std::size_t(fieldNo)] = FBlobFieldCount++;
  }
  // With a record of 100 bytes, 20 calculated bytes, two memo fields and 8-byte pointers, the
  // cache starts at 120, the record information at 136 and the bookmark at 142, giving a buffer of
  // 146 bytes.
  FCalcFieldsOffset = FRecordSize;
  FBlobCacheOffset = FCalcFieldsOffset + GetCalcFieldsSize();
  FRecordInfoOffset = FBlobCacheOffset + FBlobFieldCount * Integer(sizeof(AnsiString*));
  FBookmarkOffset = FRecordInfoOffset + kRecordInfoSize;
  FBufferSize = FBookmarkOffset + 4;
  // While the table is closed the filter setters only store their values, so the filter takes
  // effect here.
  InstallFilter(GetFilter(), GetFiltered(), GetFilterOptions());
}

void TDsDbfTable::InternalClose() {
  BindFields(false);
  if (GetDefaultFields()) DestroyFields();
}

void TDsDbfTable::InitFieldDefs() {
  // During opening the cursor's own handle describes the fields. A closed table needs the
  // temporary handle below.
  if (FHandle) {
    InternalInitFieldDefs();
    return;
  }
  CheckTableProperties();
  TDsCustomHandle* handle = nullptr;
  // Opened read-only, shared and with default parameters, just long enough to read the structure.
  // FHandle stays null, so the table still counts as closed.
  DsCheck(DbfOpenTable(TablePath(), true, false, nullptr, handle));
  try {
    BuildFieldDefs(handle);
  } catch (...) {
    // The temporary handle has no other owner, so it is closed on this path as well as on the
    // normal one.
    DbfCloseTable(handle);
    throw;
  }
  DbfCloseTable(handle);
}

void TDsDbfTable::InternalInitFieldDefs() { BuildFieldDefs(FHandle); }

void TDsDbfTable::BuildFieldDefs(TDsCustomHandle* handle) {
  TFieldDefs& defs = GetFieldDefs();
  defs.Clear();
  const TDsCustomHeader* header = handle->GetHeader();
  for (Integer i = 0; i < header->GetFieldCount(); ++i) {
    const TDsCustomField* field = header->GetField(i);
    const auto* dbfField = dynamic_cast<const TDbfField*>(field);
    const AnsiString& base = dbfField ? dbfField->GetDescriptorName() : field->GetName();
    AnsiString name = base;
    // Repeated column names get a number: a second NAME becomes NAME_1 and a third, finding NAME
    // and NAME_1 taken, becomes NAME_2.
    for (Integer counter = 1; defs.IndexOf(name) >= 0; ++counter) name = Format("%s_%d", {base, counter});
    const TFieldType type = field->GetFieldType();
    Integer size = 0;
    // Only these types carry a size in their definition; for the others it stays 0.
    switch (type) {
      case ftString:
      case ftBytes:
      case ftVarBytes:
      case ftBlob:
      case ftMemo:
      case ftGraphic:
      case ftFmtMemo:
      case ftParadoxOle:
        size = field->GetLength();
        break;
      case ftBCD:
        // For a BCD field the size means the number of decimals, not the length.
        size = field->GetDecimals();
        break;
      default:
        break;
    }
    TFieldDef* def = defs.Add(name, type, size);
    if (type == ftBCD) def->SetPrecision(32);
    if (type == ftAutoInc) def->SetAttributes(def->GetAttributes() | faReadonly);
  }
}

// ---- record buffers ----

TRecordBuffer TDsDbfTable::AllocRecordBuffer() { return new Byte[std::size_t(FBufferSize)](); }

// The cache slots own heap strings, so they are emptied before the bytes go. AllocRecordBuffer
// zero-fills new buffers for the same reason: a null slot means nothing to delete.
void TDsDbfTable::FreeRecordBuffer(TRecordBuffer& buffer) {
  ClearBlobCache(buffer);
  delete[] buffer;
  buffer = nullptr;
}

TBookmarkFlag TDsDbfTable::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(RecordInfo(buffer)[kFlagAt]);
}

void TDsDbfTable::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  RecordInfo(buffer)[kFlagAt] = static_cast<Byte>(value);
}

void TDsDbfTable::GetBookmarkData(TRecordBuffer buffer, void* data) {
  // The 4 bytes match the size given to SetBookmarkSize in InternalOpen. The bookmark is a plain
  // record number.
  std::memcpy(data, buffer + FBookmarkOffset, 4);
}

void TDsDbfTable::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(buffer + FBookmarkOffset, data, 4);
}

// Orders bookmarks by record number. Comparing instead of subtracting avoids overflow for numbers
// far apart.
Integer TDsDbfTable::CompareBookmarks(TBookmark bookmark1, TBookmark bookmark2) {
  const Integer a = LoadInt(bookmark1), b = LoadInt(bookmark2);
  return a > b ? 1 : (a < b ? -1 : 0);
}

Integer TDsDbfTable::BufferRecNo(TRecordBuffer buffer) const { return LoadInt(RecordInfo(buffer)); }

TGetResult TDsDbfTable::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) {
  // The buffer is about to hold another record: its cached memos are not that record's.
  ClearBlobCache(buffer);
  orv::TDsRecordInfo info;
  Byte code;
  switch (getMode) {
    case gmNext:
      code = DbfGetNext(FHandle, buffer, &info);
      break;
    case gmPrior:
      code = DbfGetPrior(FHandle, buffer, &info);
      break;
    default:
      code = DbfGetCurrent(FHandle, buffer, &info);
      break;
  }
  // Running off either end is an ordinary result for the caller, never an exception, whatever
  // doCheck says.
  if (code == dsErrBeginOfFile) return grBOF;
  if (code == dsErrEndOfFile) return grEOF;
  if (code != dsErrNone) {
    // With doCheck the code raises; without it the caller has to notice grError.
    if (doCheck) DsCheck(code);
    return grError;
  }
  Byte* recordInfo = RecordInfo(buffer);
  // The number is kept twice: here for RecNo, and below as the bookmark used for positioning.
  StoreInt(recordInfo, info.RecNo);
  recordInfo[kStateAt] = info.State;
  recordInfo[kFlagAt] = static_cast<Byte>(bfCurrent);
  StoreInt(buffer + FBookmarkOffset, info.RecNo);
  // Comes last because a calculation may read the stored fields and the record number of this very
  // buffer.
  GetCalcFields(buffer);
  return grOK;
}

// Reads the active record again from the handle. Only a buffer that holds a fetched record
// qualifies, and the cursor is first brought back to it. Record information, bookmark and cached
// memos are not renewed here.
bool TDsDbfTable::GetCurrentRecord(TRecordBuffer buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  return DbfGetCurrent(FHandle, buffer, nullptr) == dsErrNone;
}

void TDsDbfTable::ClearCalcFields(TRecordBuffer buffer) {
  // Zero means null for each calculated field, since the first byte of its slot says whether a
  // value follows.
  std::memset(buffer + FCalcFieldsOffset, 0, std::size_t(GetCalcFieldsSize()));
}

void TDsDbfTable::InitRecord(TRecordBuffer buffer) {
  inherited::InitRecord(buffer);
  Byte* recordInfo = RecordInfo(buffer);
  // A record not yet stored has no number, so GetRecNo reports -1 for it.
  StoreInt(recordInfo, -1);
  recordInfo[kStateAt] = orv::dsRecInserted;
  recordInfo[kFlagAt] = static_cast<Byte>(bfInserted);
}

void TDsDbfTable::InternalInitRecord(TRecordBuffer buffer) {
  // The buffer is being reused, and the new record must not show memos cached for the previous
  // one.
  ClearBlobCache(buffer);
  DsCheck(DbfInitRecord(FHandle, buffer));
}

// ---- cursor ----

void TDsDbfTable::InternalFirst() { DsCheck(DbfFirst(FHandle)); }

void TDsDbfTable::InternalLast() { DsCheck(DbfLast(FHandle)); }

bool TDsDbfTable::BookmarkValid(TBookmark bookmark) {
  // Not merely "the table is open": a bookmark of a record deleted since is no longer valid, so
  // whoever holds bookmarks (a grid's selection) drops it instead of going to a hidden record.
  if (!FHandle || !bookmark) return false;
  Integer recNo = 0;
  std::memcpy(&recNo, bookmark, sizeof recNo);
  return FHandle->IsRecordReachable(recNo);
}

void TDsDbfTable::InternalGotoBookmark(TBookmark bookmark) {
  DsCheck(DbfGotoBookmark(FHandle, LoadInt(bookmark)));
}

void TDsDbfTable::InternalSetToRecord(TRecordBuffer buffer) {
  // Uses the bookmark and not the record information, whose number is -1 in an inserted record.
  InternalGotoBookmark(buffer + FBookmarkOffset);
}

Integer TDsDbfTable::GetRecordCount() const {
  CheckActive();
  Integer count = 0;
  DsCheck(DbfGetRecordCount(FHandle, count));
  return count;
}

Integer TDsDbfTable::GetRecNo() const {
  // While calculated fields are computed, the record in question is in the calculation buffer and
  // need not be the active one.
  const TRecordBuffer buffer = GetState() == dsCalcFields ? CalcBuffer() : GetActiveRecordBuffer();
  return buffer ? BufferRecNo(buffer) : -1;
}

void TDsDbfTable::SetRecNo(Integer value) {
  CheckBrowseMode();
  // Going to the current record does nothing, so no scroll events fire.
  if (value == GetRecNo()) return;
  DoBeforeScroll();
  // A refused number raises here, before Resync, so the buffers still show the old record.
  DsCheck(DbfGotoBookmark(FHandle, value));
  Resync({rmCenter});
  DoAfterScroll();
}

// ---- writes ----

void TDsDbfTable::InternalInsert() { CursorPosChanged(); }

void TDsDbfTable::InternalPost() {
  // The inherited checks, such as required fields, run before anything is written.
  inherited::InternalPost();
  if (GetState() == dsEdit)
    DsCheck(DbfModifyRecord(FHandle, ActiveBuffer()));
  else
    DsCheck(DbfAppendRecord(FHandle, ActiveBuffer()));
}

// The append flag makes no difference: the record goes through the same append call either way,
// just as InternalPost does for inserts.
void TDsDbfTable::InternalAddRecord(const void* buffer, bool append) {
  DsCheck(DbfAppendRecord(FHandle, static_cast<const Byte*>(buffer)));
}

void TDsDbfTable::InternalDelete() { DsCheck(DbfDeleteRecord(FHandle)); }

void TDsDbfTable::InternalRefresh() {
  // Drops the read-ahead data so that the reads following a refresh do not return old contents.
  if (FHandle) FHandle->DiscardBlock();
}

// ---- fields ----

bool TDsDbfTable::GetFieldData(TField* field, void* buffer) {
  const TRecordBuffer record = GetActiveRecordBuffer();
  if (!record || !FHandle) return false;
  if (IsCalculatedKind(field)) {
    // A slot is one flag byte followed by the value. With the area at 100 and a field offset of
    // 10, the flag is byte 110 and the value starts at 111.
    const Byte* slot = record + FCalcFieldsOffset + field->GetOffset();
    if (!slot[0]) return false;
    // A null buffer only asks whether there is a value.
    if (buffer) std::memcpy(buffer, slot + 1, std::size_t(field->GetDataSize()));
    return true;
  }
  bool isNull = true;
  // A blob field's native value is its content, read through a stream; the codec's block
  // number is not it and does not fit the field's empty data size.
  if (field->IsBlob()) buffer = nullptr;
  // A field that cannot be decoded is reported as null, not as an error.
  if (DbfGetField(FHandle, field->GetFieldNo(), record, buffer, isNull) != dsErrNone) return false;
  return !isNull;
}

bool TDsDbfTable::GetFieldText(TField* field, AnsiString& value) {
  const TRecordBuffer record = GetActiveRecordBuffer();
  // Only stored, non-memo fields take the short way through the handle; the rest use the general
  // conversion.
  if (!record || !FHandle || IsCalculatedKind(field) || field->IsBlob()) return inherited::GetFieldText(field, value);
  bool isNull = true;
  if (DbfGetFieldText(FHandle, field->GetFieldNo(), record, value, isNull) != dsErrNone || isNull) {
    value.clear();
    return false;
  }
  // No more than the field's own data size, as a read through its data buffer gives.
  const std::size_t size = static_cast<std::size_t>(field->GetDataSize());
  if (value.size() > size) value.resize(size);
  return true;
}

void TDsDbfTable::SetFieldData(TField* field, const void* buffer) {
  const TRecordBuffer record = GetActiveRecordBuffer();
  // A read without a record just yields null, but a write would be lost, so it raises.
  if (!record || !FHandle) DatabaseError(orv::db::SNotEditing, this);
  if (IsCalculatedKind(field)) {
    Byte* slot = record + FCalcFieldsOffset + field->GetOffset();
    slot[0] = buffer ? 1 : 0;
    if (buffer)
      std::memcpy(slot + 1, buffer, std::size_t(field->GetDataSize()));
    else
      std::memset(slot + 1, 0, std::size_t(field->GetDataSize()));
  } else {
    // Validation comes before the write, so a rejected value leaves the record unchanged.
    field->Validate(buffer);
    if (field->GetFieldKind() != fkInternalCalc)
      DsCheck(DbfPutField(FHandle, field->GetFieldNo(), record, buffer));
  }
  // Values set while calculating, filtering or supplying new values are not edits by the user, so
  // no field change is announced for them.
  const TDataSetState state = GetState();
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(field));
}

// ---- filter ----

void TDsDbfTable::InstallFilter(const AnsiString& text, bool filtered, TFilterOptions options) {
  // A filter applies only with both a text and the filtered flag; either one missing clears
  // whatever the handle had.
  if (!text.empty() && filtered) {
    Byte flags = 0;
    if (options.Contains(foCaseInsensitive)) flags |= orv::dpoCaseInsensitive;
    if (options.Contains(foNoPartialCompare)) flags |= orv::dpoNoPartialCompare;
    DsCheck(DbfSetFilter(FHandle, text, flags));
  } else {
    DsCheck(DbfClearFilter(FHandle));
  }
}

void TDsDbfTable::ChangeFilter(const AnsiString& text, bool filtered, TFilterOptions options) {
  // Stores through the inherited setters, because this class's own would call ChangeFilter again.
  const auto store = [&] {
    inherited::SetFilterText(text);
    inherited::SetFiltered(filtered);
    inherited::SetFilterOptions(options);
  };
  // An expression the handle refuses raises here, before the move and before anything is stored,
  // so the properties keep their old values.
  InstallFilter(text, filtered, options);
  // The move to the first record belongs to the installation: its scroll events still read the
  // old values. A move that fails stores them all the same, so that the properties describe the
  // filter the handle applies.
  try {
    First();
  } catch (...) {
    store();
    throw;
  }
  store();
}

// This setter and the two below work alike: a closed table just stores the value, while an open
// one settles its edit and passes the changed value with the other two current ones to
// ChangeFilter.
void TDsDbfTable::SetFilterText(const AnsiString& value) {
  if (!GetActive()) return inherited::SetFilterText(value);
  CheckBrowseMode();
  if (value != GetFilter()) ChangeFilter(value, GetFiltered(), GetFilterOptions());
}

void TDsDbfTable::SetFilterOptions(TFilterOptions value) {
  if (!GetActive()) return inherited::SetFilterOptions(value);
  CheckBrowseMode();
  if (value != GetFilterOptions()) ChangeFilter(GetFilter(), GetFiltered(), value);
}

void TDsDbfTable::SetFiltered(bool value) {
  if (!GetActive()) return inherited::SetFiltered(value);
  CheckBrowseMode();
  if (value != GetFiltered()) ChangeFilter(GetFilter(), value, GetFilterOptions());
}

// ---- searching ----

bool TDsDbfTable::Locate(const AnsiString& keyFields, const Variant& keyValues,
                         TLocateOptions options) {
  CheckBrowseMode();
  std::vector<TField*> fields;
  GetFieldList(fields, keyFields);  // an unknown name raises "Field '...' not found"
  DoBeforeScroll();
  const Byte code = DbfLocate(FHandle, keyFields, keyValues, options.Contains(loCaseInsensitive),
                              options.Contains(loPartialKey));
  // A miss skips Resync, so the displayed records stay. The before-scroll event has already fired,
  // while the after-scroll event does not.
  if (code == dsErrRecordNotFound) return false;
  DsCheck(code);
  // rmExact demands the located record itself, so a neighbour cannot silently replace it.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

Variant TDsDbfTable::Lookup(const AnsiString& keyFields, const Variant& keyValues,
                            const AnsiString& resultFields) {
  // Runs through Locate, so a match also moves the current record and fires the scroll events.
  // Null means no record matched.
  if (!Locate(keyFields, keyValues, {})) return Null();
  return GetFieldValues(resultFields);
}

bool TDsDbfTable::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  // Puts the handle on the active record, so that a search without restart steps on from there.
  // CursorPosChanged then tells the dataset that the handle's position is about to differ.
  UpdateCursorPos();
  CursorPosChanged();
  if (restart) DsCheck(goForward ? DbfFirst(FHandle) : DbfLast(FHandle));
  // Only the move matters: the bytes land in a scratch buffer, and Resync fetches the record again
  // for display.
  const Byte code = goForward ? DbfGetNext(FHandle, TempBuffer(), nullptr)
                              : DbfGetPrior(FHandle, TempBuffer(), nullptr);
  if (code == dsErrNone) {
    Resync({rmExact, rmCenter});
    SetFound(true);
    DoAfterScroll();
  } else if (code != dsErrBeginOfFile && code != dsErrEndOfFile) {
    DsCheck(code);
  }
  return GetFound();
}

// Published properties, read and written by form descriptions.
namespace {

std::vector<AnsiString> CodePageNames() {
  std::vector<AnsiString> names;
  // The position in the list is the enumeration value, so the values must run without gaps from 0
  // to CP_TYPE_COUNT - 1.
  for (Integer i = 0; i < CP_TYPE_COUNT; ++i) names.push_back(DsCodePageName(static_cast<CP_TYPE>(i)));
  return names;
}
const orv::EnumNames<CP_TYPE> kCodePageNames("CP_TYPE", CodePageNames());

}  // namespace

ORV_PUBLISH(TDsDbfTable) {
  using T = TDsDbfTable;
  orv::PublishDataSet(p);
  // A property equal to its default may be left out of a form description, so each default here
  // must equal the value a new table starts with.
  p.Property("BufferRecords", &T::GetBufferRecords, &T::SetBufferRecords).Default(10);
  p.Property("CodePage", &T::GetCodePage, &T::SetCodePage).Default(ascii_ANSI);
  p.Property("Database", &T::GetDatabase, &T::SetDatabase);
  p.Property("Exclusive", &T::GetExclusive, &T::SetExclusive).Default(false);
  p.Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
  p.Property("ShowDeleted", &T::GetShowDeleted, &T::SetShowDeleted).Default(false);
  p.Property("TableName", &T::GetTableName, &T::SetTableName);
}

// ---- blob fields ----

Byte* TDsDbfTable::BlobSlot(TRecordBuffer buffer, TField* field) const {
  const Integer fieldNo = field->GetFieldNo();
  // No slot is given for a missing buffer or a field number outside the index. Callers treat null
  // as nothing cached.
  if (!buffer || fieldNo <= 0 || fieldNo >= Integer(FBlobIndex.size())) return nullptr;
  const Integer index = FBlobIndex[std::size_t(fieldNo)];
  // Slots are one pointer apart: with the cache at 120 and 8-byte pointers, index 1 is at byte
  // 128.
  return index < 0 ? nullptr : buffer + FBlobCacheOffset + index * Integer(sizeof(AnsiString*));
}

// The slots may lie at any alignment: pointers go in and out by copy.
const AnsiString* TDsDbfTable::GetBlobCache(TRecordBuffer buffer, TField* field) const {
  const Byte* slot = BlobSlot(buffer, field);
  AnsiString* text = nullptr;
  if (slot) std::memcpy(&text, slot, sizeof text);
  return text;
}

// The slot owns its string: the old one is deleted and the new one takes its place. An empty text
// is stored as null, so passing one simply clears the slot.
void TDsDbfTable::SetBlobCache(TRecordBuffer buffer, TField* field, AnsiString text) {
  Byte* slot = BlobSlot(buffer, field);
  if (!slot) return;
  AnsiString* old = nullptr;
  std::memcpy(&old, slot, sizeof old);
  delete old;
  AnsiString* kept = text.empty() ? nullptr : new AnsiString(std::move(text));
  std::memcpy(slot, &kept, sizeof kept);
}

void TDsDbfTable::ClearBlobCache(TRecordBuffer buffer) {
  if (!buffer) return;
  for (Integer i = 0; i < FBlobFieldCount; ++i) {
    Byte* slot = buffer + FBlobCacheOffset + i * Integer(sizeof(AnsiString*));
    AnsiString* text = nullptr;
    std::memcpy(&text, slot, sizeof text);
    if (!text) continue;
    delete text;
    // Resetting the slot keeps a second clear of the same buffer from deleting the string twice.
    text = nullptr;
    std::memcpy(slot, &text, sizeof text);
  }
}

TStream* TDsDbfTable::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  // The caller owns the stream.
  return new TBlobStream(field, mode);
}

Integer TDsDbfTable::GetBlobFieldData(Integer fieldNo, std::vector<Byte>& buffer) {
  const TRecordBuffer record = GetActiveRecordBuffer();
  if (!record || !FHandle) return 0;
  // In the block-read state a memo that cannot be read gives 0 bytes instead of an error.
  const auto check = [this](Byte code) {
    if (code == dsErrNone || code == dsErrEndOfBlob) return true;
    // DsCheck raises in the other states, so false is returned only while reading blocks.
    if (GetState() != dsBlockRead) DsCheck(code);
    return false;
  };
  Integer length = 0;
  if (!check(DbfGetBlobSize(FHandle, record, fieldNo, length)) || length <= 0) return 0;
  // Grows with a quarter to spare, so a memo of 1000 bytes makes room for 1250 and slightly longer
  // ones need no new allocation. The returned count, not the vector's size, tells how much is
  // content.
  if (buffer.size() < std::size_t(length)) buffer.resize(std::size_t(length) + std::size_t(length / 4));
  Integer read = 0;
  if (!check(DbfGetBlob(FHandle, record, fieldNo, 0, length, buffer.data(), read))) return 0;
  return read;
}

void TDsDbfTable::CloseBlob(TField* field) {
  if (FHandle && ActiveBuffer()) DbfFreeBlob(FHandle, ActiveBuffer(), field->GetFieldNo());
}

// ---- TBlobStream ----

TBlobStream::TBlobStream(TField* field, TBlobStreamMode mode)
    : FField(field),
      FDataSet(dynamic_cast<TDsDbfTable*>(field->GetDataSet())),
      FFieldNo(field->GetFieldNo()),
      FMode(mode) {
  // Leaving early keeps FOpened false, and the stream then behaves as empty: reads and writes
  // transfer nothing.
  if (!FDataSet || !FDataSet->FHandle) return;
  FBuffer = FDataSet->GetActiveRecordBuffer();
  if (!FBuffer) return;
  const TDataSetState state = FDataSet->GetState();
  if (state == dsFilter) DatabaseErrorFmt(SCannotAccessFieldInFilter, {field->GetDisplayName()}, FDataSet);
  if (mode != bmRead) {
    // A memo about to be rewritten must not be served from an old cached copy.
    FDataSet->SetBlobCache(FBuffer, field, AnsiString());
    if (field->GetReadOnly()) DatabaseErrorFmt(SFieldCannotBeModified, {field->GetDisplayName()}, FDataSet);
    if (state != dsEdit && state != dsInsert) DatabaseError(SNotEditing, FDataSet);
  } else if (FDataSet->FCacheBlobs && FBuffer == FDataSet->ActiveBuffer()) {
    // A blank memo needs no file; a cached one is served from the buffer.
    Integer block = 0;
    bool isNull = true;
    const bool blank = DbfGetField(FDataSet->FHandle, FFieldNo, FBuffer, &block, isNull) == dsErrNone &&
                       (isNull || block <= 0);
    // A blank memo counts as cached although its slot is null; GetSize and Read take that as zero
    // bytes.
    FCached = blank || CachedText() != nullptr;
  }
  if (!FCached) {
    // Another user may have given the record a new memo since it was read.
    if (state == dsBrowse) FDataSet->GetCurrentRecord(FDataSet->ActiveBuffer());
    DsCheck(DbfOpenBlob(FDataSet->FHandle, FBuffer, FFieldNo));
  }
  FOpened = true;
  // Pure write mode starts from an empty memo. SetSize does nothing until FOpened is true, so this
  // has to come last.
  if (mode == bmWrite) SetSize(0);
}

TBlobStream::~TBlobStream() {
  if (FOpened && !FCached && FDataSet && FDataSet->FHandle) DbfFreeBlob(FDataSet->FHandle, FBuffer, FFieldNo);
}

const AnsiString* TBlobStream::CachedText() const { return FDataSet->GetBlobCache(FBuffer, FField); }

Int64 TBlobStream::GetSize() {
  if (!FOpened) return 0;
  if (FCached) {
    const AnsiString* text = CachedText();
    return text ? Int64(text->size()) : 0;
  }
  // A negative FSize means the size has not been fetched yet; later calls reuse the number.
  if (FSize < 0) {
    Integer size = 0;
    DsCheck(DbfGetBlobSize(FDataSet->FHandle, FBuffer, FFieldNo, size));
    FSize = size;
  }
  return FSize;
}

// Positions are not limited here. Read returns 0 for one that is negative or past the end.
Int64 TBlobStream::Seek(Int64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = GetSize() + offset; break;
  }
  return FPosition;
}

Integer TBlobStream::Read(void* buffer, Integer count) {
  if (!FOpened || count <= 0 || FPosition < 0) return 0;
  if (FCached) {
    const AnsiString* text = CachedText();
    // Limits the read to what is left: at position 8 of a 10-byte memo, a request for 5 gives 2.
    // Without a text the result cannot be positive, so the null pointer is never used.
    const Int64 n = std::min<Int64>(count, (text ? Int64(text->size()) : 0) - FPosition);
    if (n <= 0) return 0;
    std::memcpy(buffer, text->data() + FPosition, std::size_t(n));
    FPosition += n;
    return Integer(n);
  }
  // The handle takes offsets as Integer, so a larger position would not survive the cast below.
  if (FPosition > std::numeric_limits<Integer>::max()) return 0;
  Integer got = 0;
  const Byte code = DbfGetBlob(FDataSet->FHandle, FBuffer, FFieldNo, Integer(FPosition), count, buffer, got);
  // A position beyond the memo is the end of the stream, not an error.
  if (code == dsErrInvalidBlobOffset) return 0;
  if (code != dsErrNone && code != dsErrEndOfBlob) DsCheck(code);
  // Bytes read in order from the start of the active record's memo go to the cache, which
  // takes the memo once it is whole.
  if (FDataSet->FCacheBlobs && FMode == bmRead && FBuffer == FDataSet->ActiveBuffer() &&
      FPosition == Int64(FCacheText.size())) {
    // A 10-byte memo read 4 bytes at a time collects 4, 8 and then 10 bytes, and the last step
    // stores it. After a seek elsewhere the position no longer equals the collected length, so
    // those bytes are not added.
    FCacheText.append(static_cast<const char*>(buffer), std::size_t(got));
    if (Int64(FCacheText.size()) == GetSize()) {
      FDataSet->SetBlobCache(FBuffer, FField, std::move(FCacheText));
      FCacheText = AnsiString();
      // Later reads of this stream come from the slot, continuing at the same FPosition.
      FCached = true;
    }
  }
  FPosition += got;
  return got;
}

Integer TBlobStream::Write(const void* buffer, Integer count) {
  if (!FOpened || count <= 0) return 0;
  // The handle refuses every write that would change the memo, and the refusal raises.
  DsCheck(DbfPutBlob(FDataSet->FHandle, FBuffer, FFieldNo, Integer(std::min<Int64>(FPosition, std::numeric_limits<Integer>::max())),
                     count, buffer));
  // Reached only when the handle accepted the write, after which the cached copy can no longer be
  // relied on.
  FDataSet->SetBlobCache(FBuffer, FField, AnsiString());
  FPosition += count;
  return count;
}

void TBlobStream::SetSize(Int64 newSize) {
  if (!FOpened) return;
  // A negative size becomes 0 and one beyond the Integer range becomes its maximum, so the cast
  // cannot wrap.
  const Integer size = Integer(std::clamp<Int64>(newSize, 0, std::numeric_limits<Integer>::max()));
  DsCheck(DbfTruncateBlob(FDataSet->FHandle, FBuffer, FFieldNo, size));
}
