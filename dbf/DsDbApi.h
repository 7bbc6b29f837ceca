// The engine's boundary between error codes and exceptions, and the abstract bases of its
// table header, field descriptors and table handle.
//
// Below the components, every operation returns a one-byte error code (DsConsts.h); the
// components raise a non-zero code through DsCheck.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "dbf/DsCP.h"
#include "dbf/DsConsts.h"
#include "platform/dataset/FieldTypes.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/Types.h"
#include "platform/runtime/Variants.h"

// The message of an error code: the table's text, or a generic message naming the code for
// a code the table does not hold.
AnsiString DsErrorMessage(Integer code);

// Raises EDatabaseError with the message of the code's lower seven bits when its low byte is
// not 0; returns the code otherwise. Every handle result that the components check goes through
// it.
Integer DsCheck(Integer code);

namespace orv {

// What the engine needs of an open table file: positioned reads and writes. The table handle
// supplies the real file; tests use memory.
class IDsFile {
 public:
  virtual ~IDsFile() = default;
  // False when the position cannot be reached.
  virtual bool Seek(Int64 position) = 0;
  // Bytes actually read or written (fewer at the end of the file); -1 on an error.
  virtual Integer Read(void* buffer, Integer count) = 0;
  virtual Integer Write(const void* buffer, Integer count) = 0;
  // The size of the file in bytes; -1 when the file cannot tell (then nothing that the size
  // bounds, such as a memo, can be read from it).
  virtual Int64 GetSize() { return -1; }
  // The size the file's own header gives it. A file read in sequence as its writer gives it takes
  // no more once it holds that much and nothing more is there at once: a writer that keeps it
  // open after the last byte does not hold the reader. The default ignores it.
  virtual void SetWholeSize(Int64 /*bytes*/) {}
  // How the file stands now, so that what was read from it can be known to hold still: false
  // when the file cannot tell. A file only this process writes (the default) has one settled
  // stamp for ever.
  virtual bool GetStamp(orv::TFileStamp& stamp) {
    stamp = orv::TFileStamp{};
    stamp.Settled = true;
    return true;
  }
};

// A table file on disk, through the platform's file layer (share modes, names in any letter
// case, "\" separators). Each read and each write is one positioned call to the system at the
// position last sought (the system's own position is never moved), so every read gives the file's
// bytes as they stand at that moment, what other handles and other programs wrote included, and a
// file another program cut short gives the bytes it still holds. A file that has no positions (a
// pipe or FIFO) is read whole, to its end, at the first read or the first question of its size,
// and then read from memory at any position; it cannot be written. A FIFO opens without waiting
// for its writer, and its reads wait for the next bytes a few seconds at most: a FIFO nobody
// writes, or whose writer keeps it open short of the whole size, ends there.
class TDsDiskFile : public IDsFile {
 public:
  // Opens an existing file with an open mode of FileSystem.h (access or'ed with sharing);
  // null when it cannot be opened.
  static std::unique_ptr<TDsDiskFile> Open(const AnsiString& fileName, Word mode);
  TDsDiskFile(const TDsDiskFile&) = delete;
  TDsDiskFile& operator=(const TDsDiskFile&) = delete;
  ~TDsDiskFile() override;

  bool Seek(Int64 position) override;
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 GetSize() override;
  bool GetStamp(orv::TFileStamp& stamp) override;
  void SetWholeSize(Int64 bytes) override;

 private:
  explicit TDsDiskFile(Integer handle) : FHandle(handle) {}
  // For a file that has no positions: reads on until it holds `upTo` bytes or its end; false when
  // a read failed.
  bool Fill(Int64 upTo);

  Integer FHandle;
  Int64 FPosition = 0;
  // Whether the file takes positioned calls; for one that does not, the bytes read so far,
  // whether its end was read (a read that failed leaves none), and the size its header gives.
  bool FSeekable = true;
  bool FFifo = false;
  bool FWholeRead = false;
  bool FWholeFailed = false;
  Int64 FWholeSize = -1;
  std::vector<Byte> FWhole;
};

// Record states as reads report them and the table component keeps them.
inline constexpr Byte dsRecActive = 0;
inline constexpr Byte dsRecInserted = 2;
inline constexpr Byte dsRecDeleted = 3;

// What a read tells of the record it stopped at.
struct TDsRecordInfo {
  Integer RecNo = 0;
  Byte State = dsRecActive;
  bool Deleted = false;
};

// The settings a table component opens its handle with.
struct TDsOpenParams {
  Integer BufferRecords = 10;
  bool ShowDeleted = false;
  CP_TYPE CodePage = ascii_ANSI;
};

}  // namespace orv

class TDsCustomHeader;
class TDsDbParser;
struct Currency;

// One open table: its file, header and code page, a cursor that moves over the records while
// skipping deleted ones and those its filter rejects, a read-ahead block of records, writes
// in place and at the end, and a search by field values.
//
// Every operation returns an error code (DsConsts.h; 0 = success, 29/30 = begin/end of file)
// and never raises, except SetFilter for a text it refuses.
//
// The cursor is a physical record number: 0 stands before the first record, count + 1 after
// the last. The block holds up to GetBlockCapacity() consecutive records read in one go;
// moving forward fills it so that it starts at the wanted record, moving backward so that it
// ends there. The current record (what the field codec and the filter read when they are given
// no record) is the cursor's record inside the block after a read.
//
// One forward operation (a step, a re-read, or a scan's batches up to EndScan) that passes over
// records the filter or the deletion mark hides reads on in blocks that double, up to 1 MiB, so
// that it reads the file about as fast as the system gives it. A forward step's first read already
// takes in about twice as many records as the steps before it passed over under the same filter (up
// to 64 KiB), so that a filtered walk makes about one read call per record it finds. A step back
// reads blocks of GetBlockCapacity() records that end at the record it looks at. A forward read
// ends where a block of GetBlockCapacity() records of the walk ends (counted from the record the
// walk first read), so that the block such a walk holds where it stops is read whole and at once.
// What an operation read beyond the records a block of GetBlockCapacity() records would hold is not
// used by a later operation, which reads those records from the file again: what another table
// object or program writes between two operations shows no later than it would with blocks of that
// size. A walk from before the first record reads afresh the records the block of BufferRecords it
// holds would give; when they changed, the walk may stop elsewhere than with that block, and which
// block of BufferRecords it would hold then is not known: from then on, up to a refresh, no
// operation takes a record that an earlier one read. A walk that passes the records found hidden
// unread (back to the first record, or on from it to the last of them) leaves a reader holding a
// block of them as the file stood then; a later read of those records that finds the file written
// since leads to the same.
//
// A forward walk from the first record remembers how far the records it passed were all hidden
// (every record, when it reached the end without a visible one), and later moves over that
// stretch without reading it again: setting a filter and then walking it reads a filter that
// nothing passes once, not twice. A walk that learns reads what it passes from the file, never
// from a block an earlier operation read. What is remembered holds while the filter, the deletion
// setting, the code page, the header and the record count stay as they were, no handle of this
// process writes a record and the file's stamp shows no write from outside (a file written in
// the last seconds, whose stamp cannot tell, is walked again); a refresh (DiscardBlock) forgets
// it, as it forgets the block.
//
// A handle made with the default constructor has no file: the header, code page and current
// record can be set by hand (the codec's and the filter's tests do that).
class TDsCustomHandle {
 public:
  TDsCustomHandle();
  TDsCustomHandle(const TDsCustomHandle&) = delete;
  TDsCustomHandle& operator=(const TDsCustomHandle&) = delete;
  virtual ~TDsCustomHandle();

  TDsCustomHeader* GetHeader() const { return FHeader.get(); }
  // Takes ownership of the header (replacing and freeing a previous one).
  void SetHeader(std::unique_ptr<TDsCustomHeader> value);

  CP_TYPE GetCodePage() const { return FCodePage; }
  void SetCodePage(CP_TYPE value);

  // The record that the field codec and the filter read when they are given none: after a read
  // the record last read. May be null.
  Byte* GetCurrentRecord() const { return FCurrentRecord; }
  void SetCurrentRecord(Byte* value) { FCurrentRecord = value; }

  // Text translation in place with the handle's code page: from Windows-1251 to the table's
  // code page / back. Both return 0.
  Byte TranslateToFile(void* bytes, Integer count) const;
  Byte TranslateFromFile(void* bytes, Integer count) const;

  // ---- the open file ----
  const AnsiString& GetFileName() const { return FFileName; }
  orv::IDsFile* GetFile() const { return FFile.get(); }
  // The error code of the open: 0 when the handle is usable.
  Byte GetStatus() const { return FStatus; }
  bool GetExclusive() const { return FExclusive; }
  // Opened for reading only: asked for, or the file could not be opened for writing (a file
  // without write permission still opens for reading and searching). Writes answer
  // dsErrTableReadOnly.
  bool GetReadOnly() const { return FReadOnly || FFileReadOnly; }
  // True when the read-only state comes from the file, not from the request.
  bool GetFileReadOnly() const { return FFileReadOnly; }

  // ---- settings ----
  Integer GetBufferRecords() const { return FBlockCapacity; }
  // Records per block (below 1: 1; capped so that a block stays within 16 MB). Empties the
  // block.
  void SetBufferRecords(Integer value);
  bool GetShowDeleted() const { return FShowDeleted; }
  void SetShowDeleted(bool value);

  // ---- answers of the table format ----
  // Records the header counts, deleted ones included.
  virtual Integer GetRecordCount() const;
  virtual Integer GetDeletedCount() const { return 0; }
  // Bytes per record, the deletion byte included.
  virtual Integer GetRecordSize() const;
  // dsRecDeleted when the record's deletion byte is "*", else dsRecActive.
  virtual Byte GetRecordState(const Byte* record) const;
  // "*" for dsRecDeleted, " " for any other state.
  virtual Byte GetDeletionByte(Byte state) const;
  // Whether record n (from 1) is one the cursor can stand on: it exists, and it is not marked
  // deleted unless deleted records are shown. Reads the record's deletion byte from the file;
  // the cursor and the block stay as they are.
  bool IsRecordReachable(Integer n);
  virtual Integer GetBookmarkSize() const { return 4; }

  // ---- navigation ----
  Integer GetCursor() const { return FCursor; }
  // Cursor before the first / after the last record.
  Byte First();
  Byte Last();
  // Cursor := n, unchecked (a later read says whether a record is there).
  Byte GoTo(Integer n);
  // Moves to the next / prior visible record and copies it into `buffer` (record-size bytes);
  // `info` may be null. dsErrEndOfFile / dsErrBeginOfFile when there is none.
  Byte GetNext(Byte* buffer, orv::TDsRecordInfo* info = nullptr);
  Byte GetPrior(Byte* buffer, orv::TDsRecordInfo* info = nullptr);
  // Re-reads the cursor's record: 30 after the last, 29 before the first, 30 when the filter
  // rejects it, else dsErrRecordDeleted on a deleted record while deleted ones are hidden.
  Byte GetCurrent(Byte* buffer, orv::TDsRecordInfo* info = nullptr);
  // A scan of many records that leaves the cursor alone: from the record after `at` on, the
  // records GetNext would reach, up to `max` of them, as pointers into the block with their
  // record numbers (`got` of them); `at` moves to the last one looked at. A batch stops where
  // the block ends, so that its pointers stay valid until the next call. 0 (with `got` 0 at
  // the end: dsErrEndOfFile) or a read error. EndScan makes the cursor's record current again.
  Byte ScanVisible(Integer& at, Byte** records, Integer* recNos, Integer max, Integer& got);
  void EndScan();

  // How many records from the first on a walk found all hidden, as far as this process can
  // tell (see above; 0 when nothing is known; the next walk also asks the file's stamp). For
  // tests and diagnostics.
  Integer GetKnownHidden() const;

  // ---- the block (for tests and diagnostics) ----
  Integer GetBlockCapacity() const { return FBlockCapacity; }
  Integer GetBlockFirst() const { return FBlockFirst; }
  Integer GetBlockCount() const { return FBlockCount; }
  // Forgets the records the block holds, so that the next read
  // takes them from the file again: what another handle on the same file changed since (a
  // record marked deleted, a record rewritten, records appended) then shows. The cursor stays
  // where it is.
  void DiscardBlock();

  // ---- writes ----
  // Writes `buffer` as a new record after the last one the file holds, those another handle
  // on the file appended included; the cursor stands on it. Inside a batch, or when
  // `writeHeader` is off, the header prefix is left for later.
  Byte AppendRecord(const Byte* buffer, bool writeHeader);
  // Rewrites the cursor's record; dsErrRecordDeleted, writing nothing, when the file marks the
  // record deleted while `buffer` does not (another handle deleted it since it was read).
  Byte UpdateRecord(const Byte* buffer);
  // Marks the cursor's record deleted ("*"); there is no undelete.
  Byte DeleteRecord(bool writeHeader);
  // A new record: every field empty in its own form (blanks, zero bytes for the binary kinds),
  // auto-increment fields 01 00 00 00.
  Byte InitRecord(Byte* buffer) const;
  // Writes the header prefix and, when `endMark`, the end-of-file mark after the last record.
  Byte WriteHeader(bool endMark);

  // Header-write batch: appends and deletes inside it leave the header to EndBatch, which
  // writes the prefix only when the batch changed the file and the end mark only when it
  // appended records, so that a batch around a search writes nothing.
  Byte BeginBatch();
  Byte EndBatch();
  bool GetBatch() const { return FBatch; }

  // ---- filter ----
  // Installs a filter text with parser options (dpoCaseInsensitive, dpoNoPartialCompare). The
  // text is checked by the grammar and the operand kinds, never evaluated on a record. A text
  // that the check refuses raises Exception("Invalid filter expression.") and leaves the
  // installed filter as it was. An empty text clears the filter.
  Byte SetFilter(const AnsiString& text, Byte options);
  Byte ClearFilter();
  const AnsiString& GetFilterText() const;
  Byte GetFilterOptions() const;
  // True without a filter; otherwise whether the filter yields True on the current record.
  bool AcceptRecord();

  // ---- search ----
  // Moves to the first visible record whose fields (";"-separated names) hold the values:
  // `values` itself for one field, else a variant array with one element per field. Values
  // compare as values: texts by the locale's comparison (case-insensitive on request; a
  // partial key matches the start of the text), other kinds by the variant comparison, a
  // Null or unassigned key matches a null field. Returns 0 (found), dsErrRecordNotFound (the
  // cursor is back where it was), dsErrFieldNotFound (a name that no field of the table has)
  // or dsErrInvalidParameter (fewer values than fields).
  Byte Locate(const AnsiString& fields, const Variant& values, bool caseInsensitive,
              bool partialKey);

 protected:
  // Takes the open file of a format's Create, with the settings of the open (`params` null:
  // a temporary handle, 100 records per block and ascii_ANSI).
  void AttachFile(const AnsiString& fileName, std::unique_ptr<orv::IDsFile> file, bool exclusive,
                  bool readOnly, bool fileReadOnly, const orv::TDsOpenParams* params);
  void SetStatus(Byte value) { FStatus = value; }
  // Offset of record n (from 1) in the file.
  Int64 RecordOffset(Integer n) const;

  std::unique_ptr<TDsCustomHeader> FHeader;
  CP_TYPE FCodePage = ascii_ANSI;
  Byte* FCurrentRecord = nullptr;

 private:
  enum TDirection { dirForward, dirBackward };
  // Points the current record at record n inside the block, refilling the block when it does
  // not hold it. 0, dsErrCannotSeekFile, dsErrCannotReadFile, or `notThere` when the file
  // has no such record.
  // `skipping`: a forward step passing over records the filter or the deletion mark hides,
  // which reads ahead in large blocks. `readAhead`: the records a forward refill reads at least
  // (never fewer than BufferRecords).
  Byte FetchRecord(Integer n, TDirection direction, Byte notThere, bool skipping = false, Integer readAhead = 0);
  // The records a forward step's first read takes: twice the hidden records the steps before
  // passed over, as the running mean has it, at least BufferRecords and at most kStepReadBytes.
  Integer StepReadAhead() const;
  // A forward step passed over `hidden` records before the visible one it stopped at. A stretch
  // longer than a first read takes counts as that long: the steps after it read as much at most.
  void PassedInStep(Integer hidden);
  Byte* BlockRecord(Integer n) { return FBlock.data() + std::size_t(n - FBlockFirst) * std::size_t(GetRecordSize()); }
  bool BlockHolds(Integer n) const { return n >= FBlockFirst && n < FBlockFirst + FBlockCount; }
  // The last record that a look over the block from a record it served may take without
  // reading the file again: the block's end when this operation filled it, else the end of the
  // kept records (what lies past them was read by an earlier operation and may have changed).
  Integer ServedLast() const {
    const Integer end = FBlockFirst + FBlockCount - 1;
    return FBlockOperation == FOperation ? end : std::min(end, FKeptHeld);
  }
  // Starts an operation (see above): what the block holds beyond the kept records is read again.
  void BeginOperation() {
    ++FOperation;
    FScanning = false;
    FHeldFirst = 1;
    FHeldLast = 0;
    // Where a reader's block lies is not known: nothing read before is taken again.
    if (FUnknownReaderBlock) ClearKept();
  }
  // Whether record n may be taken from the block now: a kept record, or one this operation
  // read. Keeps the records a block of BufferRecords would hold with n current.
  bool BlockServes(Integer n, TDirection direction);
  void Keep(Integer n, TDirection direction);
  // A forward walk (or a read at the cursor) about to read record `next`: a block of
  // BufferRecords holding it is taken on, else the walk refills one at `next`.
  // A kept block cut short by the end of the file is left at its end: the walk refills there.
  void StartWalk(Integer next) {
    if (FKeptFirst <= next && next <= FKeptHeld)
      FWalkOrigin = FKeptHeld < FKeptLast ? FKeptHeld + 1 : FKeptFirst;
    else
      FWalkOrigin = next;
  }
  // The kept records become the block of BufferRecords at `first`, as read from the file when
  // its whole records end at `fileEnd`.
  void SetKept(Integer first, Integer fileEnd) {
    FKeptFirst = first;
    FKeptLast = first + (FBlockCapacity - 1);
    FKeptHeld = std::min(FKeptLast, fileEnd);
    FKeptUnread = false;
  }
  // No records are kept: a reader holds no block.
  void ClearKept() {
    FKeptFirst = 1;
    FKeptLast = 0;
    FKeptHeld = 0;
    FKeptUnread = false;
  }
  // The last whole record the file holds as it stands (the count when the file cannot tell its
  // size).
  Integer FileRecordsNow();
  // Where a walk from `from` about to pass the records known hidden starts: whether they are
  // still hidden as the file stands (its stamp in `stamp`), and whether the walk may learn anew
  // (`learning`).
  Integer ConsultHidden(Integer from, orv::TFileStamp& stamp, bool& learning);
  // Whether the current record is visible (deleted ones only when shown; the filter).
  bool Visible(orv::TDsRecordInfo& info);
  void FillInfo(Integer n, orv::TDsRecordInfo* info) const;
  Byte Step(Byte* buffer, orv::TDsRecordInfo* info, TDirection direction);
  // ScanVisible's walk from `at` on.
  Byte ScanFrom(Integer& at, Byte** records, Integer* recNos, Integer max, Integer& got);
  Byte WriteAt(Int64 offset, const void* bytes, Integer count);
  void ResetBlock();
  // Records 1 to `through` are hidden, as a walk from the first record found them on the file
  // as `stamp` shows it (kept only when the stamp is settled).
  void RememberHidden(Integer through, const orv::TFileStamp& stamp);
  // Whether what was learned still holds as the file stands now.
  bool HiddenStillHolds();
  void ForgetHidden() { FHiddenThrough = 0; }
  // A walk from before the first record that learns reads afresh the records from `first` on that
  // the block a reader holds would serve: what the block holds of them is noted.
  void NoteHeld(Integer first);
  // After a refill that asked for the records up to `asked`: when the file no longer holds the
  // noted records as the block held them, the walk may have stopped elsewhere than a reader's,
  // whose block then is not known.
  void TakeFresh(Integer asked);
  // Before the count is used for a write, and on a refresh: takes the file's count, larger
  // (records another handle on the file appended), so that an append goes after them and no
  // header write takes them back, or smaller (another program packed or cut the file short), so
  // that an append does not leave a gap of no records and no header write counts records that
  // are gone. Records this handle counts that the file still holds stay counted.
  // `uncounted`: also the whole records after the file's count that carry a deletion byte
  // (another handle's appends inside a batch it has not ended), so that a write never lands on
  // them; a refresh leaves them out.
  Byte SyncRecordCount(bool uncounted);

  AnsiString FFileName;
  std::unique_ptr<orv::IDsFile> FFile;
  Byte FStatus = dsErrNone;
  bool FExclusive = false;
  bool FReadOnly = false;
  bool FFileReadOnly = false;
  bool FShowDeleted = false;
  std::vector<Byte> FBlock;
  Integer FBlockCapacity = 100;
  Integer FBlockFirst = 1;
  Integer FBlockCount = 0;
  // Whether the block's last read stopped at the end of the file.
  bool FBlockAtFileEnd = false;
  // The records a block of BufferRecords would hold now: what a later operation may still take
  // from the block without reading the file (see above).
  Integer FKeptFirst = 1;
  Integer FKeptLast = 0;
  // The last of them the block holds: short of FKeptLast when the file ended inside the block as
  // it was read, so that records appended after that read are read from the file, not served.
  Integer FKeptHeld = 0;
  // The kept records were passed unread (a walk over the records found hidden): the block a reader
  // holds is the file as it stood under this stamp, and what of it the handle's block does not hold
  // no read of this handle holds.
  bool FKeptUnread = false;
  orv::TFileStamp FKeptUnreadStamp;
  // Where the blocks of BufferRecords of the forward walk under way start, BufferRecords apart.
  Integer FWalkOrigin = 1;
  // Operations so far, the one that last filled the block, and whether a scan's batches go on.
  UInt64 FOperation = 0;
  UInt64 FBlockOperation = 0;
  bool FScanning = false;
  Integer FCursor = 0;
  // The running mean of the hidden records a forward step passed over (StepReadAhead).
  double FHiddenPerStep = 0;
  bool FBatch = false;
  bool FPendingPrefix = false;
  bool FPendingEndMark = false;
  std::unique_ptr<TDsDbParser> FFilter;
  // The hidden stretch from the first record on, with the record count, the process's count of
  // record writes and the file's stamp it was found under.
  Integer FHiddenThrough = 0;
  Integer FHiddenCount = 0;
  UInt64 FHiddenWrites = 0;
  orv::TFileStamp FHiddenStamp;
  // What the block a reader holds held of the records a walk that learns reads afresh.
  Integer FHeldFirst = 1;
  Integer FHeldLast = 0;
  std::vector<Byte> FHeldCopy;
  // A walk read afresh records a reader takes from its block, and found them changed: from then
  // on, up to a refresh, no operation takes a record that an earlier one read.
  bool FUnknownReaderBlock = false;
};

// The connection handle of a database component: the folder of its tables.
class TDsDbHandle {
 public:
  explicit TDsDbHandle(const AnsiString& databaseName) : FDatabaseName(databaseName) {}
  const AnsiString& GetDatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const AnsiString& value) { FDatabaseName = value; }

 private:
  AnsiString FDatabaseName;
};

// One field descriptor of an open table, with its codec: decodes the field's bytes of a record
// into the dataset's native value (FieldTypes.h) and encodes a native value back. The typed
// getters decode first; a null record pointer means the handle's current record.
class TDsCustomField {
 public:
  explicit TDsCustomField(TDsCustomHeader* header) : FHeader(header) {}
  TDsCustomField(const TDsCustomField&) = delete;
  TDsCustomField& operator=(const TDsCustomField&) = delete;
  virtual ~TDsCustomField() = default;

  TDsCustomHeader* GetHeader() const { return FHeader; }
  TDsCustomHandle* GetHandle() const;

  virtual const AnsiString& GetName() const = 0;
  virtual TFieldType GetFieldType() const = 0;
  // Bytes in the record.
  virtual Integer GetLength() const = 0;
  virtual Integer GetDecimals() const = 0;
  // 1-based number of the field and offset of its bytes in the record.
  virtual Integer GetFieldNo() const = 0;
  virtual Integer GetOffset() const = 0;
  // Bytes that GetData writes to its destination (and SetData reads from its value).
  virtual Integer GetDataSize() const = 0;

  // Decodes the field of `record` (null: the handle's current record) into `destination`
  // (may be null: then only `isNull` is computed). Writes at most GetDataSize() bytes, and
  // nothing when the field is null. Without any record the field reads as null.
  virtual void GetData(const Byte* record, void* destination, bool& isNull) const = 0;
  // Encodes `value` (GetDataSize() bytes; null: the field's null form) into `record` (null:
  // the handle's current record). Returns 0, or an error code with the record unchanged when
  // the value cannot be stored (dsErrInvalidParameter).
  virtual Byte SetData(const void* value, Byte* record) = 0;
  // Writes the field's empty form into `record` (not nil) as a new record holds it: the null
  // form, but without saying the field was set to null where a table can say so. The base
  // writes SetData's null form.
  virtual void SetEmpty(Byte* record) { SetData(nullptr, record); }
  // The value of a currency field as the exact amount (a currency read through a double loses
  // digits and fails at the ends of the range); false for a null field or one of another type.
  // The base reads the double of GetData.
  virtual bool GetCurrency(const Byte* record, Currency& value) const;
  // The value of a text field as GetData gives it (up to its first zero byte), straight into
  // `value`; empty when null. The base decodes into a buffer of GetDataSize() bytes.
  virtual void GetText(const Byte* record, AnsiString& value, bool& isNull) const;

  bool IsNull(const Byte* record = nullptr) const;
  bool AsBoolean(const Byte* record = nullptr) const;
  Integer AsInteger(const Byte* record = nullptr) const;
  double AsFloat(const Byte* record = nullptr) const;
  AnsiString AsString(const Byte* record = nullptr) const;
  TDateTime AsDateTime(const Byte* record = nullptr) const;

 protected:
  // `record`, or the handle's current record when it is null.
  const Byte* ResolveRecord(const Byte* record) const;
  Byte* ResolveRecord(Byte* record) const;

 private:
  bool NumericValue(const Byte* record, double& value) const;

  TDsCustomHeader* FHeader;
};

// The in-memory header of an open table: its prefix and field descriptors.
class TDsCustomHeader {
 public:
  TDsCustomHeader(TDsCustomHandle* handle, orv::IDsFile* file) : FHandle(handle), FFile(file) {}
  TDsCustomHeader(const TDsCustomHeader&) = delete;
  TDsCustomHeader& operator=(const TDsCustomHeader&) = delete;
  virtual ~TDsCustomHeader();

  TDsCustomHandle* GetHandle() const { return FHandle; }
  orv::IDsFile* GetFile() const { return FFile; }

  Integer GetFieldCount() const { return static_cast<Integer>(FFields.size()); }
  // By position from 0; null outside the list.
  TDsCustomField* GetField(Integer index) const;
  // By name, compared without regard to case; the first match, or null.
  TDsCustomField* FindField(std::string_view name) const;
  // Frees every field.
  void ClearFields() { FFields.clear(); }

  // Reads the header from the file; returns an error code.
  virtual Byte Read() = 0;
  // Writes the prefix as held in memory / the end-of-file mark after the last record.
  virtual Byte WritePrefix() = 0;
  virtual Byte WriteEndMark() = 0;
  // The number of records the file holds now, as another handle on it may have appended
  // since the header was read: 0, or the code of a failed read. The held count stays as it is.
  virtual Byte ReadRecordCount(Integer& count, bool /*uncounted*/) {
    count = GetRecordCount();
    return dsErrNone;
  }

  virtual Integer GetHeaderSize() const = 0;
  virtual void SetHeaderSize(Integer value) = 0;
  virtual Integer GetRecordSize() const = 0;
  virtual void SetRecordSize(Integer value) = 0;
  virtual Integer GetRecordCount() const = 0;
  virtual void SetRecordCount(Integer value) = 0;
  // Deleted records stay counted among the records: always 0.
  Integer GetDeletedCount() const { return 0; }
  void SetDeletedCount(Integer value) {}

 protected:
  // Seeks the file to its start: 0, or dsErrCannotSeekFile.
  Byte SeekToStart();
  void AddField(std::unique_ptr<TDsCustomField> field) { FFields.push_back(std::move(field)); }

 private:
  TDsCustomHandle* FHandle;
  orv::IDsFile* FFile;
  std::vector<std::unique_ptr<TDsCustomField>> FFields;
};

// Names compared as the engine compares field names: without regard to case, Windows-1251.
bool DsSameName(std::string_view a, std::string_view b);

// A packed decimal number in the 34 bytes of an ftBCD value: Precision digits, two to a byte
// with the first digit in the high half of Fraction[0]; in SignSpecialPlaces bit 7 is the sign
// (set: negative) and bits 0-5 count the digits after the decimal point (the last ones).
struct TDsBcd {
  Byte Precision = 0;
  Byte SignSpecialPlaces = 0;
  Byte Fraction[32] = {};
};
static_assert(sizeof(TDsBcd) == 34);

// The number a BCD value holds, as the nearest double. A precision above 64 counts as 64; a
// digit above 9 makes it no number (NaN).
double DsBcdToDouble(const TDsBcd& bcd);
// The number rounded to a whole number, a half to the even neighbour, kept within the int32
// range; 0 when it is no number.
Integer DsBcdToInteger(const TDsBcd& bcd);
