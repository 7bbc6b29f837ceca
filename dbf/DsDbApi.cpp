#include "dbf/DsDbApi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "dbf/DsDbParser.h"
#include "dbf/DsDbUtils.h"
#include "platform/dataset/DataSet.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/SysUtils.h"

AnsiString DsErrorMessage(Integer code) {
  if (code >= 0 && code < DsErrorCount) return DsErrorTexts[code];
  AnsiString text = SUnknownErrorCode;
  const std::size_t at = text.find("%d");
  return text.replace(at, 2, std::to_string(code));
}

Integer DsCheck(Integer code) {
  // A code is one byte, and its text is found by the lower seven bits.
  if ((code & 0xFF) != 0) throw EDatabaseError(DsErrorMessage(code & 0x7F));
  return code;
}

bool DsSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (DsUpperCaseTable[static_cast<Byte>(a[i])] != DsUpperCaseTable[static_cast<Byte>(b[i])])
      return false;
  return true;
}

// ---- TDsDiskFile ----

namespace orv {

std::unique_ptr<TDsDiskFile> TDsDiskFile::Open(const AnsiString& fileName, Word mode) {
  // A FIFO is opened without waiting for its writer, and read waiting for it a while at most.
  const bool fifo = FileIsFifo(fileName);
  const Integer handle = fifo ? FileOpenFifo(fileName, mode & 0xF0) : FileOpen(fileName, mode);
  if (handle < 0) return nullptr;
  std::unique_ptr<TDsDiskFile> file(new TDsDiskFile(handle));
  file->FFifo = fifo;
  // A pipe or FIFO has no position to ask for.
  if (fifo || (FileSeek(handle, 0, FILE_CURRENT) < 0 && LastFailureWasUnseekable())) file->FSeekable = false;
  return file;
}

TDsDiskFile::~TDsDiskFile() { FileClose(FHandle); }

bool TDsDiskFile::Seek(Int64 position) {
  if (position < 0) return false;
  FPosition = position;
  return true;
}

Int64 TDsDiskFile::GetSize() {
  if (FSeekable) return FileSize(FHandle);
  return Fill(std::numeric_limits<Int64>::max()) ? Int64(FWhole.size()) : -1;
}

bool TDsDiskFile::GetStamp(TFileStamp& stamp) { return FileGetStamp(FHandle, stamp); }

void TDsDiskFile::SetWholeSize(Int64 bytes) { FWholeSize = bytes; }

bool TDsDiskFile::Fill(Int64 upTo) {
  // A pipe gives its bytes once, in sequence, as its writer writes them, up to the writer's end.
  // A FIFO's writer may not come, or may keep it open after the last byte: a FIFO is read up to
  // the whole size once that is reached and nothing more is there, or up to a wait for the next
  // bytes that brings none.
  constexpr Integer kPiece = 1 << 16;
  constexpr Integer kFifoWaitMs = 5000;
  while (!FWholeRead && Int64(FWhole.size()) < upTo) {
    const std::size_t held = FWhole.size();
    const bool whole = FWholeSize >= 0 && Int64(held) >= FWholeSize;
    FWhole.resize(held + std::size_t(kPiece));
    const Integer got = FFifo ? FileReadWithin(FHandle, FWhole.data() + held, kPiece, whole ? 0 : kFifoWaitMs)
                              : FileRead(FHandle, FWhole.data() + held, kPiece);
    FWhole.resize(held + std::size_t(std::max(got, 0)));
    if (got == kNothingWithin || got == 0 || (!FFifo && got >= 0 && got < kPiece)) {
      FWholeRead = true;
    } else if (got < 0) {
      FWholeRead = FWholeFailed = true;
      std::vector<Byte>().swap(FWhole);
    }
  }
  if (FWholeRead && !FWholeFailed) FWhole.shrink_to_fit();
  return !FWholeFailed;
}

Integer TDsDiskFile::Read(void* buffer, Integer count) {
  if (count <= 0) return 0;
  Integer done = -1;
  if (FSeekable) {
    done = FileReadAt(FHandle, buffer, count, FPosition);
    if (done < 0 && LastFailureWasUnseekable()) FSeekable = false;
  }
  if (!FSeekable) {
    if (!Fill(FPosition + count)) return -1;
    const Int64 left = std::max<Int64>(Int64(FWhole.size()) - FPosition, 0);
    done = Integer(std::min<Int64>(count, left));
    if (done > 0) std::memcpy(buffer, FWhole.data() + FPosition, std::size_t(done));
  }
  if (done < 0) return -1;
  FPosition += done;
  return done;
}

Integer TDsDiskFile::Write(const void* buffer, Integer count) {
  if (count <= 0) return 0;
  // Nothing reads back what would be written into a pipe.
  if (!FSeekable) return -1;
  const Integer done = FileWriteAt(FHandle, buffer, count, FPosition);
  if (done < 0) {
    if (LastFailureWasUnseekable()) FSeekable = false;
    return -1;
  }
  FPosition += done;
  return done;
}

}  // namespace orv

// ---- TDsCustomHandle ----

namespace {

// A block never grows beyond this, whatever the records per block asked for.
constexpr Int64 kMaxBlockBytes = 16 * 1024 * 1024;
// The largest block one operation passing over hidden records reads at once.
constexpr std::size_t kScanBlockBytes = std::size_t(1) << 20;
// The most a forward step's first read takes in: past this a step that passes many hidden records
// reads on in blocks that double.
constexpr std::size_t kStepReadBytes = std::size_t(64) << 10;
constexpr Byte kBlank = 0x20;
constexpr Byte kDeleted = 0x2A;

// Every record written through a handle of this process counts here: what a handle learned of
// which records are hidden holds only while none was written, through it or through another
// handle on the same file.
std::atomic<UInt64> gRecordWrites{0};

}  // namespace

TDsCustomHandle::TDsCustomHandle() = default;

TDsCustomHandle::~TDsCustomHandle() = default;

void TDsCustomHandle::SetHeader(std::unique_ptr<TDsCustomHeader> value) {
  FHeader = std::move(value);
  ForgetHidden();
  if (FFilter) FFilter->InvalidateRecordTest();  // its layouts were those of the old header
}

Byte TDsCustomHandle::TranslateToFile(void* bytes, Integer count) const {
  return DsTranslateToFile(FCodePage, bytes, count);
}

Byte TDsCustomHandle::TranslateFromFile(void* bytes, Integer count) const {
  return DsTranslateFromFile(FCodePage, bytes, count);
}

void TDsCustomHandle::AttachFile(const AnsiString& fileName, std::unique_ptr<orv::IDsFile> file,
                                 bool exclusive, bool readOnly, bool fileReadOnly,
                                 const orv::TDsOpenParams* params) {
  FFileName = fileName;
  FFile = std::move(file);
  FExclusive = exclusive;
  FReadOnly = readOnly;
  FFileReadOnly = fileReadOnly;
  if (params) {
    FShowDeleted = params->ShowDeleted;
    FCodePage = params->CodePage;
    FBlockCapacity = params->BufferRecords;
  } else {
    FShowDeleted = false;
    FCodePage = ascii_ANSI;
    FBlockCapacity = 100;
  }
  FCursor = 0;
  FCurrentRecord = nullptr;
  ForgetHidden();
}

void TDsCustomHandle::SetBufferRecords(Integer value) {
  const Integer recordSize = GetRecordSize() > 0 ? GetRecordSize() : 1;
  const Int64 most = std::max<Int64>(1, kMaxBlockBytes / recordSize);
  FBlockCapacity = static_cast<Integer>(std::clamp<Int64>(value, 1, most));
  ResetBlock();
}

void TDsCustomHandle::ResetBlock() {
  // The current record must not point into memory that is about to move.
  if (FCurrentRecord && !FBlock.empty() && FCurrentRecord >= FBlock.data() &&
      FCurrentRecord < FBlock.data() + FBlock.size())
    FCurrentRecord = nullptr;
  FBlock.assign(std::size_t(FBlockCapacity) * std::size_t(std::max(GetRecordSize(), 0)), kBlank);
  FBlockFirst = 1;
  FBlockCount = 0;
  ClearKept();
  FUnknownReaderBlock = false;
}

void TDsCustomHandle::DiscardBlock() {
  // The bytes stay allocated, so a current-record pointer into them stays readable.
  FBlockFirst = 1;
  FBlockCount = 0;
  ClearKept();
  FUnknownReaderBlock = false;
  // What the walks found hidden is forgotten with the records they read.
  ForgetHidden();
  // A count that cannot be read again stays the one held. A reader takes the count the header
  // gives, as every other reader of the file does: records another handle wrote inside a batch
  // it has not ended yet are not counted until it ends.
  if (FHeader) (void)SyncRecordCount(false);
}

Byte TDsCustomHandle::SyncRecordCount(bool uncounted) {
  Integer count = 0;
  const Byte code = FHeader->ReadRecordCount(count, uncounted);
  if (code != dsErrNone) return code;
  if (count == GetRecordCount()) return dsErrNone;
  ForgetHidden();
  // The block holds nothing past the last record: what it read there is gone from the file.
  if (count < GetRecordCount() && FBlockCount > 0 && FBlockFirst + FBlockCount - 1 > count)
    FBlockCount = std::max(count - FBlockFirst + 1, 0);
  if (FKeptHeld > count) {
    // The block of BufferRecords a reader holds was read past the new last record: it does not
    // end there, so an append starts a block of its own instead of growing this one.
    FKeptHeld = std::max(count, FKeptFirst - 1);
    FKeptLast = FKeptHeld;
  }
  FHeader->SetRecordCount(count);
  return dsErrNone;
}

Integer TDsCustomHandle::GetRecordCount() const { return FHeader ? FHeader->GetRecordCount() : 0; }

void TDsCustomHandle::SetShowDeleted(bool value) {
  if (value == FShowDeleted) return;
  FShowDeleted = value;
  ForgetHidden();
  FHiddenPerStep = 0;  // other records are hidden now
}

Integer TDsCustomHandle::GetKnownHidden() const {
  if (FHiddenThrough <= 0 || FHiddenCount != GetRecordCount() ||
      FHiddenWrites != gRecordWrites.load(std::memory_order_relaxed))
    return 0;
  return FHiddenThrough;
}

void TDsCustomHandle::RememberHidden(Integer through, const orv::TFileStamp& stamp) {
  // A stamp that is not settled cannot show a later write in the same tick of the file's clock.
  if (!stamp.Settled) {
    ForgetHidden();
    return;
  }
  FHiddenThrough = through;
  FHiddenCount = GetRecordCount();
  FHiddenWrites = gRecordWrites.load(std::memory_order_relaxed);
  FHiddenStamp = stamp;
}

void TDsCustomHandle::NoteHeld(Integer first) {
  FHeldFirst = 1;
  FHeldLast = 0;
  const Integer last = std::min(FKeptHeld, FBlockFirst + FBlockCount - 1);
  if (first > last || !BlockHolds(first)) return;
  FHeldCopy.assign(BlockRecord(first), BlockRecord(last) + GetRecordSize());
  FHeldFirst = first;
  FHeldLast = last;
}

void TDsCustomHandle::TakeFresh(Integer asked) {
  const Integer from = std::max(FHeldFirst, FBlockFirst), to = std::min(FHeldLast, asked);
  if (from > to) return;
  const std::size_t size = std::size_t(GetRecordSize());
  // A record the file no longer holds, or holds otherwise, may stop the walk where a reader's
  // walk over its block does not stop, or the other way round.
  if (to >= FBlockFirst + FBlockCount ||
      std::memcmp(BlockRecord(from), FHeldCopy.data() + std::size_t(from - FHeldFirst) * size,
                  std::size_t(to - from + 1) * size) != 0)
    FUnknownReaderBlock = true;
}

bool TDsCustomHandle::HiddenStillHolds() {
  orv::TFileStamp now;
  return FFile && FFile->GetStamp(now) && now.SameFileState(FHiddenStamp);
}

Integer TDsCustomHandle::ConsultHidden(Integer from, orv::TFileStamp& stamp, bool& learning) {
  Integer hidden = GetKnownHidden();
  learning = FFile && FFile->GetStamp(stamp);
  if (hidden > 0 && !(learning && stamp.SameFileState(FHiddenStamp))) {
    // Written from outside since: the records are read again.
    ForgetHidden();
    hidden = 0;
  }
  // A walk learns only when it starts at the first record or inside what is still known hidden:
  // one that starts past the records it does not read knows nothing of them.
  if (from > hidden) learning = false;
  if (learning) {
    // What the walk learns holds for the file as the stamp shows it: the records it passes are
    // read from the file now, not taken from a block read before another program may have
    // written them.
    // The records it keeps are those a walk reading every record from its start would hold:
    // the kept block when that holds the record after the start, then blocks of BufferRecords
    // on from there; or such blocks from the record after the start. Passing over the hidden
    // ones unread, it holds the block of the last of them, read now.
    // A kept block the file ended inside is refilled after its last record.
    const Integer start = std::max(from, 0) + 1;
    // A walk that passes no hidden record keeps the block it holds, as any walk does: it
    // refills at its next record when it reads on, and one that ends at once reads nothing.
    const bool kept = FKeptFirst <= start && start <= FKeptHeld;
    if (hidden >= start && !(kept && hidden <= FKeptHeld)) {
      const Integer origin = !kept ? start : FKeptHeld < FKeptLast ? FKeptHeld + 1 : FKeptFirst;
      SetKept(origin + (hidden - origin) / FBlockCapacity * FBlockCapacity, FileRecordsNow());
      // That block is the file as it stands unwritten since the hidden records were found; this
      // handle reads none of it here.
      FKeptUnread = true;
      FKeptUnreadStamp = FHiddenStamp;
      FBlockCount = 0;
      FBlockOperation = 0;
    } else if (kept) {
      // A reader takes the records from the block it holds; the walk reads them afresh, and
      // compares what it reads with what the block holds (TakeFresh).
      NoteHeld(std::max(start, hidden + 1));
      // The hidden records of the block are passed unread and the block is given up: they stay
      // what a reader holds only while the file stays unwritten since they were found hidden.
      if (hidden >= FKeptFirst) {
        FKeptUnread = true;
        FKeptUnreadStamp = FHiddenStamp;
      }
      FBlockCount = 0;
      FBlockOperation = 0;
    }
    // Else the walk starts outside the kept block: its first read refills from the file, since
    // the block serves a later operation only the kept records. The block stays the one a reader
    // holds up to then (a walk that ends at once reads nothing and keeps it).
  }
  return hidden;
}

Integer TDsCustomHandle::GetRecordSize() const { return FHeader ? FHeader->GetRecordSize() : 0; }

Byte TDsCustomHandle::GetRecordState(const Byte* record) const {
  return record && record[0] == kDeleted ? orv::dsRecDeleted : orv::dsRecActive;
}

bool TDsCustomHandle::IsRecordReachable(Integer n) {
  if (!FFile || n < 1 || n > GetRecordCount() || GetRecordSize() <= 0) return false;
  if (FShowDeleted) return true;
  Byte first = kBlank;
  if (!FFile->Seek(RecordOffset(n)) || FFile->Read(&first, 1) != 1) return false;
  return GetRecordState(&first) != orv::dsRecDeleted;
}

Byte TDsCustomHandle::GetDeletionByte(Byte state) const {
  return state == orv::dsRecDeleted ? kDeleted : kBlank;
}

Int64 TDsCustomHandle::RecordOffset(Integer n) const {
  return Int64(FHeader->GetHeaderSize()) + Int64(n - 1) * Int64(GetRecordSize());
}

// ---- navigation ----

Byte TDsCustomHandle::First() {
  FCursor = 0;
  return dsErrNone;
}

Byte TDsCustomHandle::Last() {
  FCursor = GetRecordCount() + 1;
  return dsErrNone;
}

Byte TDsCustomHandle::GoTo(Integer n) {
  FCursor = n;
  return dsErrNone;
}

Integer TDsCustomHandle::FileRecordsNow() {
  const Int64 size = FFile ? FFile->GetSize() : -1;
  const Integer recordSize = GetRecordSize();
  if (size < 0 || recordSize <= 0 || !FHeader) return GetRecordCount();
  const Int64 bytes = size - Int64(FHeader->GetHeaderSize());
  return bytes <= 0 ? 0 : Integer(std::min<Int64>(bytes / recordSize, std::numeric_limits<Integer>::max()));
}

bool TDsCustomHandle::BlockServes(Integer n, TDirection direction) {
  if (!BlockHolds(n)) return false;
  if (n >= FKeptFirst && n <= FKeptHeld) return true;
  // Past the kept records a block of BufferRecords would be refilled from the file here.
  if (FBlockOperation != FOperation) return false;
  Keep(n, direction);
  return true;
}

void TDsCustomHandle::Keep(Integer n, TDirection direction) {
  if (n >= FKeptFirst && n <= FKeptHeld) return;
  const Integer capacity = FBlockCapacity;
  Integer first = 0;
  if (direction == dirForward) {
    // A walk refills a block of BufferRecords at the first record it meets outside the block it
    // holds, and every BufferRecords records on from there.
    first = n >= FWalkOrigin ? FWalkOrigin + (n - FWalkOrigin) / capacity * capacity : n;
  } else {
    // Refilled to end at n, or to start at the first record.
    first = std::max(1, n - capacity + 1);
  }
  // This operation read the block (the file unchanged since): where the file ended then is
  // where that read ended, or past the block, as the file's size tells.
  const Integer blockEnd = FBlockFirst + FBlockCount - 1;
  SetKept(first, FBlockAtFileEnd ? blockEnd : first + (capacity - 1) <= blockEnd ? blockEnd : FileRecordsNow());
}

Byte TDsCustomHandle::FetchRecord(Integer n, TDirection direction, Byte notThere, bool skipping,
                                  Integer readAhead) {
  if (!FFile || !FHeader) return notThere;
  const Integer size = GetRecordSize();
  if (size <= 0) return notThere;
  if (BlockServes(n, direction)) {
    FCurrentRecord = BlockRecord(n);
    return dsErrNone;
  }
  if (FBlock.empty()) ResetBlock();
  if (FKeptUnread && n >= FKeptFirst && n <= FKeptHeld) {
    // A reader takes n from the block it holds, which no read of this handle holds: what the file
    // gives now stands for it only when the file was not written since that block was read. Else
    // the fresher record may stop a walk where the reader's does not, and where a reader's block
    // lies is no longer known.
    orv::TFileStamp now;
    if (!(FFile->GetStamp(now) && now.SameFileState(FKeptUnreadStamp))) FUnknownReaderBlock = true;
  }
  const Integer first = direction == dirForward ? n : std::max(1, n - FBlockCapacity + 1);
  Integer records = direction == dirForward ? std::max(FBlockCapacity, readAhead) : FBlockCapacity;
  if (skipping && direction == dirForward && FBlockOperation == FOperation && FBlockCount > 0 &&
      n == FBlockFirst + FBlockCount) {
    // An operation passing over hidden records reads on in blocks that double: about as fast
    // as the system gives the file, and never much more than the operation passes.
    // Whole blocks of BufferRecords (see below) within the largest read.
    const Integer most =
        std::max<Integer>(FBlockCapacity, Integer(kScanBlockBytes / std::size_t(size)) / FBlockCapacity * FBlockCapacity);
    records = std::max(records, FBlockCount < most / 2 ? FBlockCount * 2 : most);
  }
  if (direction == dirForward && first >= FWalkOrigin) {
    // A forward read ends where a block of BufferRecords of the walk ends, so that the block a
    // reader holds at any record it read lies wholly in it, read now: a record a reader took then
    // is never read later from a file written since.
    const Integer past = Integer((Int64(first) + records - FWalkOrigin) % FBlockCapacity);
    if (past != 0) records += FBlockCapacity - past;
  }
  const std::size_t bytes = std::size_t(records) * std::size_t(size);
  if (FBlock.size() < bytes) {
    if (FCurrentRecord >= FBlock.data() && FCurrentRecord < FBlock.data() + FBlock.size()) FCurrentRecord = nullptr;
    FBlock.resize(bytes, kBlank);
  }
  FBlockFirst = first;
  FBlockCount = 0;
  FBlockOperation = FOperation;
  if (!FFile->Seek(RecordOffset(first))) return dsErrCannotSeekFile;
  const Integer got = FFile->Read(FBlock.data(), static_cast<Integer>(bytes));
  if (got < 0) return dsErrCannotReadFile;
  FBlockCount = got / size;
  FBlockAtFileEnd = std::size_t(got) < bytes;
  if (FHeldFirst <= FHeldLast) TakeFresh(first + records - 1);
  if (!BlockHolds(n)) {
    // The file ends before record n. A reader that still holds n in its block refills nothing
    // and keeps that block. Else the reader's block is what this refill read: a step back still
    // holds the records before n, as a reader does (the next step back takes them from the
    // block); a refill that read nothing leaves a reader with no block at all, so that no record
    // is taken later from what an earlier refill read.
    if (n >= FKeptFirst && n <= FKeptHeld) return notThere;
    if (FBlockCount > 0)
      SetKept(first, first + FBlockCount - 1);
    else
      ClearKept();
    return notThere;
  }
  Keep(n, direction);
  FCurrentRecord = BlockRecord(n);
  return dsErrNone;
}

namespace {

// The records of a forward step's largest first read.
Integer StepReadRecords(Integer recordSize) {
  return recordSize > 0 ? Integer(kStepReadBytes / std::size_t(recordSize)) : 1;
}

}  // namespace

Integer TDsCustomHandle::StepReadAhead() const {
  const Integer most = std::max(FBlockCapacity, StepReadRecords(GetRecordSize()));
  return std::clamp<Integer>(Integer(2 * FHiddenPerStep), FBlockCapacity, most);
}

void TDsCustomHandle::PassedInStep(Integer hidden) {
  FHiddenPerStep += (double(std::min(hidden, StepReadRecords(GetRecordSize()))) - FHiddenPerStep) / 4;
}

void TDsCustomHandle::FillInfo(Integer n, orv::TDsRecordInfo* info) const {
  if (!info) return;
  info->RecNo = n;
  info->State = GetRecordState(FCurrentRecord);
  info->Deleted = info->State == orv::dsRecDeleted;
}

bool TDsCustomHandle::Visible(orv::TDsRecordInfo& info) {
  return (!info.Deleted || FShowDeleted) && AcceptRecord();
}

Byte TDsCustomHandle::Step(Byte* buffer, orv::TDsRecordInfo* info, TDirection direction) {
  const Integer count = GetRecordCount();
  orv::TDsRecordInfo local;
  bool skipping = false;
  // Forward, the filter's record test passes over what it rejects a block at a time.
  const bool tested = direction == dirForward && FFilter && FFilter->HasRecordTest();
  BeginOperation();
  // Records known to be hidden are passed over unread; a forward walk that starts inside them
  // (or at the first record) learns how far they reach.
  Integer hidden = GetKnownHidden();
  orv::TFileStamp stamp;
  bool learning = false;
  if (direction == dirForward && FCursor <= hidden) {
    hidden = ConsultHidden(FCursor, stamp, learning);
    FCursor = std::max(FCursor, hidden);
  }
  if (direction == dirForward) StartWalk(FCursor + 1);
  // A forward step's first read takes in about as many records as the steps before passed over
  // (twice their usual count): one read for most steps, however far apart the visible records lie.
  const Integer start = FCursor;
  const Integer readAhead = direction == dirForward ? StepReadAhead() : 0;
  for (;;) {
    if (direction == dirForward) {
      if (FCursor <= count) ++FCursor;
      if (FCursor > count) {
        if (learning) RememberHidden(count, stamp);
        return dsErrEndOfFile;
      }
    } else {
      // From past the end (a record number set there) the prior record is the last one: the
      // records before the cursor are all there to step back over.
      if (FCursor > count + 1) FCursor = count + 1;
      if (FCursor > 0) --FCursor;
      if (FCursor > 0 && FCursor <= hidden) {
        if (HiddenStillHolds()) {
          FCursor = 0;
          // A walk back reading them would end holding the block of BufferRecords at the first
          // record, read now: the records it kept before are not taken again. Passed unread, that
          // block holds the file as it stands under the stamp the hidden records were found with.
          FBlockCount = 0;
          SetKept(1, FileRecordsNow());
          FKeptUnread = true;
          FKeptUnreadStamp = FHiddenStamp;
        } else {
          ForgetHidden();
          hidden = 0;
        }
      }
      if (FCursor == 0) return dsErrBeginOfFile;
    }
    const Byte code = FetchRecord(FCursor, direction, direction == dirForward ? dsErrEndOfFile : dsErrBeginOfFile,
                                  skipping, readAhead);
    if (code != dsErrNone) return code;
    if (tested) {
      const Integer last = std::min(count, ServedLast());
      const Integer rejected = FFilter->SkipRejected(FCurrentRecord, last - FCursor + 1, GetRecordSize());
      if (rejected > 0) {
        skipping = true;
        FCursor += rejected - 1;
        if (FCursor >= last) {
          // The rest of the block is rejected: the walk passed through its last record.
          Keep(FCursor, dirForward);
          continue;
        }
        ++FCursor;
        Keep(FCursor, dirForward);
        FCurrentRecord = BlockRecord(FCursor);
      }
    }
    FillInfo(FCursor, &local);
    if (Visible(local)) {
      if (learning) RememberHidden(FCursor - 1, stamp);
      if (direction == dirForward) PassedInStep(FCursor - start - 1);
      if (info) *info = local;
      std::memcpy(buffer, FCurrentRecord, std::size_t(GetRecordSize()));
      return dsErrNone;
    }
    skipping = true;
  }
}

Byte TDsCustomHandle::GetNext(Byte* buffer, orv::TDsRecordInfo* info) {
  return Step(buffer, info, dirForward);
}

Byte TDsCustomHandle::GetPrior(Byte* buffer, orv::TDsRecordInfo* info) {
  return Step(buffer, info, dirBackward);
}

Byte TDsCustomHandle::GetCurrent(Byte* buffer, orv::TDsRecordInfo* info) {
  BeginOperation();
  if (FCursor > GetRecordCount()) return dsErrEndOfFile;
  if (FCursor < 1) return dsErrBeginOfFile;
  StartWalk(FCursor);
  const Byte code = FetchRecord(FCursor, dirForward, dsErrEndOfFile);
  if (code != dsErrNone) return code;
  orv::TDsRecordInfo local;
  FillInfo(FCursor, &local);
  if (info) *info = local;
  std::memcpy(buffer, FCurrentRecord, std::size_t(GetRecordSize()));
  // A record the filter rejects is past the records the cursor can stand on, deleted or not.
  if (!AcceptRecord()) return dsErrEndOfFile;
  return local.Deleted && !FShowDeleted ? dsErrRecordDeleted : dsErrNone;
}

Byte TDsCustomHandle::ScanVisible(Integer& at, Byte** records, Integer* recNos, Integer max, Integer& got) {
  // The batches of one scan are one operation, up to EndScan or a step of the cursor.
  const bool begins = !FScanning;
  if (begins) {
    BeginOperation();
    FScanning = true;
  }
  // As Step: the known hidden records are passed over, and a scan from inside them learns.
  Integer hidden = GetKnownHidden();
  orv::TFileStamp stamp;
  bool learning = false;
  if (at <= hidden) {
    hidden = ConsultHidden(at, stamp, learning);
    at = std::max(at, hidden);
  }
  if (begins) StartWalk(at + 1);
  const Byte code = ScanFrom(at, records, recNos, max, got);
  if (learning && code == dsErrNone && got > 0)
    RememberHidden(recNos[0] - 1, stamp);
  else if (learning && code == dsErrEndOfFile && at > GetRecordCount())
    RememberHidden(GetRecordCount(), stamp);
  return code;
}

Byte TDsCustomHandle::ScanFrom(Integer& at, Byte** records, Integer* recNos, Integer max, Integer& got) {
  got = 0;
  const Integer count = GetRecordCount();
  // The same steps as GetNext's, the filter's record test passing over what it rejects.
  const bool tested = FFilter && FFilter->HasRecordTest();
  orv::TDsRecordInfo local;
  while (got < max) {
    if (at >= count) {
      at = count + 1;
      return got > 0 ? dsErrNone : dsErrEndOfFile;
    }
    const Integer n = at + 1;
    if (!BlockServes(n, dirForward)) {
      if (got > 0) return dsErrNone;
      // Large blocks, as a scan that skips hidden records reads.
      const Byte code = FetchRecord(n, dirForward, dsErrEndOfFile, true);
      if (code != dsErrNone) {
        at = n;
        return code;
      }
    }
    at = n;
    FCurrentRecord = BlockRecord(n);
    if (!FFilter) {
      // Only the deletion mark hides a record: the block's records in one pass, as many as the
      // batch has room for, ending where the steps one record at a time would end.
      const Integer last = std::min({count, ServedLast(), n + (max - got) - 1});
      const std::size_t size = std::size_t(GetRecordSize());
      Byte* record = FCurrentRecord;
      for (Integer k = n;; ++k, record += size) {
        if (FShowDeleted || GetRecordState(record) != orv::dsRecDeleted) {
          records[got] = record;
          recNos[got] = k;
          ++got;
        }
        if (k == last) {
          at = k;
          Keep(k, dirForward);
          FCurrentRecord = record;
          break;
        }
      }
      continue;
    }
    if (tested) {
      const Integer last = std::min(count, ServedLast());
      const Integer rejected = FFilter->SkipRejected(FCurrentRecord, last - n + 1, GetRecordSize());
      if (rejected > 0) {
        at = n + rejected - 1;
        Keep(at, dirForward);
        continue;
      }
    }
    FillInfo(n, &local);
    if (Visible(local)) {
      records[got] = FCurrentRecord;
      recNos[got] = n;
      ++got;
    }
  }
  return dsErrNone;
}

void TDsCustomHandle::EndScan() {
  BeginOperation();
  StartWalk(FCursor);
  if (FCursor >= 1 && FCursor <= GetRecordCount() && FetchRecord(FCursor, dirForward, dsErrEndOfFile) == dsErrNone)
    return;
  FCurrentRecord = nullptr;
}

// ---- writes ----

Byte TDsCustomHandle::WriteAt(Int64 offset, const void* bytes, Integer count) {
  // Counted before the write: a write that fails part way may still have changed the file.
  gRecordWrites.fetch_add(1, std::memory_order_relaxed);
  if (!FFile->Seek(offset)) return dsErrCannotSeekFile;
  return FFile->Write(bytes, count) == count ? dsErrNone : dsErrCannotWriteFile;
}

Byte TDsCustomHandle::AppendRecord(const Byte* buffer, bool writeHeader) {
  if (GetReadOnly()) return dsErrTableReadOnly;
  if (!FFile || !FHeader) return dsErrInvalidHandle;
  if (const Byte code = SyncRecordCount(true); code != dsErrNone) return code;
  const Integer count = GetRecordCount();
  if (count == std::numeric_limits<Integer>::max()) return dsErrCannotWriteFile;
  const Integer size = GetRecordSize();
  const Integer n = count + 1;
  const Byte code = WriteAt(RecordOffset(n), buffer, size);
  if (code != dsErrNone) return code;
  FHeader->SetRecordCount(n);
  FCursor = n;
  if (FBlock.empty()) ResetBlock();
  // The kept records are the block of BufferRecords: it grows by the new record when it ends at
  // the previous last record and has room, else it starts again at the new record. A block read
  // before another program appended the previous last record ends short of it.
  if (FKeptFirst <= count && FKeptHeld == count && count < FKeptLast)
    FKeptHeld = n;
  else
    SetKept(n, n);
  if (FBlockCount > 0 && FBlockFirst + FBlockCount - 1 == count && FBlockCount < FBlockCapacity) {
    ++FBlockCount;
  } else {
    FBlockFirst = n;
    FBlockCount = 1;
  }
  FBlockAtFileEnd = true;
  FCurrentRecord = BlockRecord(n);
  std::memcpy(FCurrentRecord, buffer, std::size_t(size));
  if (FBatch) {
    FPendingPrefix = FPendingEndMark = true;
    return dsErrNone;
  }
  return writeHeader ? FHeader->WritePrefix() : dsErrNone;
}

Byte TDsCustomHandle::UpdateRecord(const Byte* buffer) {
  if (GetReadOnly()) return dsErrTableReadOnly;
  if (!FFile || !FHeader) return dsErrInvalidHandle;
  if (FCursor < 1 || FCursor > GetRecordCount()) return dsErrNotCurrentRecord;
  const Integer size = GetRecordSize();
  const Int64 offset = RecordOffset(FCursor);
  if (GetRecordState(buffer) != orv::dsRecDeleted) {
    // The buffer was read before another table object on the file may have marked the record
    // deleted: written back whole it would clear that mark, and nothing undeletes a record.
    // The file's own mark is read.
    Byte mark = kBlank;
    if (!FFile->Seek(offset)) return dsErrCannotSeekFile;
    if (FFile->Read(&mark, 1) != 1) return dsErrCannotReadFile;
    if (GetRecordState(&mark) == orv::dsRecDeleted) {
      if (BlockHolds(FCursor)) BlockRecord(FCursor)[0] = mark;
      return dsErrRecordDeleted;
    }
  }
  const Byte code = WriteAt(offset, buffer, size);
  if (code != dsErrNone) return code;
  if (BlockHolds(FCursor)) std::memcpy(BlockRecord(FCursor), buffer, std::size_t(size));
  return dsErrNone;
}

Byte TDsCustomHandle::DeleteRecord(bool writeHeader) {
  if (GetReadOnly()) return dsErrTableReadOnly;
  if (!FFile || !FHeader) return dsErrInvalidHandle;
  if (FCursor < 1 || FCursor > GetRecordCount()) return dsErrNotCurrentRecord;
  const Byte mark = GetDeletionByte(orv::dsRecDeleted);
  const Byte code = WriteAt(RecordOffset(FCursor), &mark, 1);
  if (code != dsErrNone) return code;
  if (BlockHolds(FCursor)) BlockRecord(FCursor)[0] = mark;
  if (!writeHeader) return dsErrNone;
  if (FBatch) {
    FPendingPrefix = true;
    return dsErrNone;
  }
  if (const Byte sync = SyncRecordCount(true); sync != dsErrNone) return sync;
  return FHeader->WritePrefix();
}

Byte TDsCustomHandle::InitRecord(Byte* buffer) const {
  const Integer size = GetRecordSize();
  if (size > 0) std::memset(buffer, kBlank, std::size_t(size));
  if (!FHeader) return dsErrNone;
  for (Integer i = 0; i < FHeader->GetFieldCount(); ++i) {
    TDsCustomField* field = FHeader->GetField(i);
    // Each field empty in its own form: a binary field of blanks would read elsewhere as a
    // number or a memo block that nobody stored.
    if (field->GetOffset() + field->GetLength() <= size) field->SetEmpty(buffer);
    if (field->GetFieldType() != ftAutoInc || field->GetLength() < 4) continue;
    Byte* p = buffer + field->GetOffset();
    p[0] = 1;
    p[1] = p[2] = p[3] = 0;
  }
  return dsErrNone;
}

Byte TDsCustomHandle::WriteHeader(bool endMark) {
  if (GetReadOnly()) return dsErrTableReadOnly;
  if (!FHeader) return dsErrInvalidHandle;
  Byte code = SyncRecordCount(true);
  if (code == dsErrNone) code = FHeader->WritePrefix();
  if (code != dsErrNone || !endMark) return code;
  return FHeader->WriteEndMark();
}

Byte TDsCustomHandle::BeginBatch() {
  FBatch = true;
  return dsErrNone;
}

Byte TDsCustomHandle::EndBatch() {
  FBatch = false;
  const bool prefix = FPendingPrefix, endMark = FPendingEndMark;
  FPendingPrefix = FPendingEndMark = false;
  if (!prefix && !endMark) return dsErrNone;
  if (!FHeader) return dsErrInvalidHandle;
  Byte code = SyncRecordCount(true);
  if (code == dsErrNone && prefix) code = FHeader->WritePrefix();
  if (code == dsErrNone && endMark) code = FHeader->WriteEndMark();
  return code;
}

// ---- filter ----

Byte TDsCustomHandle::SetFilter(const AnsiString& text, Byte options) {
  if (text.empty()) return ClearFilter();
  if (FFilter && FFilter->GetText() == text) {
    // The tokens stay; options change only how texts compare.
    if (options != FFilter->GetOptions()) ForgetHidden();
    FFilter->SetOptions(options);
    return dsErrNone;
  }
  auto filter = std::make_unique<TDsDbParser>(this);
  filter->SetText(text);
  filter->SetOptions(options);
  filter->Check();  // raises for a refused text; the installed filter stays
  FFilter = std::move(filter);
  ForgetHidden();
  FHiddenPerStep = 0;  // other records pass now
  return dsErrNone;
}

void TDsCustomHandle::SetCodePage(CP_TYPE value) {
  if (value == FCodePage) return;
  FCodePage = value;
  // The filter's record test holds the code page's translation of its patterns.
  if (FFilter) FFilter->InvalidateRecordTest();
  ForgetHidden();
}

Byte TDsCustomHandle::ClearFilter() {
  FFilter.reset();
  ForgetHidden();
  FHiddenPerStep = 0;
  return dsErrNone;
}

const AnsiString& TDsCustomHandle::GetFilterText() const {
  static const AnsiString empty;
  return FFilter ? FFilter->GetText() : empty;
}

Byte TDsCustomHandle::GetFilterOptions() const { return FFilter ? FFilter->GetOptions() : 0; }

bool TDsCustomHandle::AcceptRecord() { return !FFilter || FFilter->Accept(); }

// ---- search ----

namespace {

bool IsTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo ||
         type == ftFmtMemo;
}

// The value of a field on a record as a variant (Null when the field is null).
Variant FieldValue(const TDsCustomField* field, const Byte* record) {
  if (field->IsNull(record)) return Null();
  switch (field->GetFieldType()) {
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
      return field->AsInteger(record);
    case ftBoolean:
      return field->AsBoolean(record);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return field->AsFloat(record);
    case ftDate:
    case ftTime:
    case ftDateTime:
      return VarFromDateTime(field->AsDateTime(record));
    default:
      return field->AsString(record);
  }
}

// A locate compares values directly rather than through a filter expression built from them: an
// exact key matches the whole text, and a partial key the start of it, as a partial locate
// promises its callers (a lookup editor looking for the name the user has begun to type). A
// filter's wildcard match would find nothing for "Герм" unless the caller wrote "Герм*".
bool KeyMatches(const TDsCustomField* field, const Byte* record, const Variant& key,
                bool caseInsensitive, bool partialKey) {
  if (VarIsNull(key) || VarIsEmpty(key)) return field->IsNull(record);
  if (field->IsNull(record)) return false;
  try {
    if (IsTextType(field->GetFieldType())) {
      AnsiString text = field->AsString(record);
      const AnsiString keyText = VarToStr(key);
      if (partialKey && text.size() > keyText.size()) text.resize(keyText.size());
      return caseInsensitive ? AnsiCompareText(text, keyText) == 0 : AnsiCompareStr(text, keyText) == 0;
    }
    return VarCompareValue(FieldValue(field, record), key) == vrEqual;
  } catch (const Exception&) {
    // A key that cannot be compared with the field's kind matches no record.
    return false;
  }
}

}  // namespace

Byte TDsCustomHandle::Locate(const AnsiString& fields, const Variant& values, bool caseInsensitive,
                             bool partialKey) {
  if (!FHeader) return dsErrInvalidHandle;
  std::vector<const TDsCustomField*> keyFields;
  std::vector<Variant> keys;
  const bool isArray = VarIsArray(values);
  for (const AnsiString& name : orv::ExtractFieldNames(fields)) {
    const TDsCustomField* field = FHeader->FindField(name);
    if (!field) return dsErrFieldNotFound;
    const Integer k = static_cast<Integer>(keyFields.size());
    if (isArray) {
      if (values.LowBound() + k > values.HighBound()) return dsErrInvalidParameter;
      keys.push_back(values.GetElement(values.LowBound() + k));
    } else {
      if (k > 0) return dsErrInvalidParameter;
      keys.push_back(values);
    }
    keyFields.push_back(field);
  }
  if (keyFields.empty()) return dsErrFieldNotFound;

  const Integer saved = FCursor;
  std::vector<Byte> scratch(std::size_t(std::max(GetRecordSize(), 1)));
  First();
  while (GetNext(scratch.data()) == dsErrNone) {
    bool match = true;
    for (std::size_t i = 0; i < keyFields.size() && match; ++i)
      match = KeyMatches(keyFields[i], FCurrentRecord, keys[i], caseInsensitive, partialKey);
    if (match) return dsErrNone;
  }
  FCursor = saved;
  return dsErrRecordNotFound;
}

// ---- TDsCustomHeader ----

TDsCustomHeader::~TDsCustomHeader() = default;

TDsCustomField* TDsCustomHeader::GetField(Integer index) const {
  if (index < 0 || index >= GetFieldCount()) return nullptr;
  return FFields[static_cast<std::size_t>(index)].get();
}

TDsCustomField* TDsCustomHeader::FindField(std::string_view name) const {
  for (const auto& field : FFields)
    if (DsSameName(field->GetName(), name)) return field.get();
  return nullptr;
}

Byte TDsCustomHeader::SeekToStart() {
  return FFile && FFile->Seek(0) ? dsErrNone : dsErrCannotSeekFile;
}

// ---- TDsCustomField ----

namespace {

// Room for the usual native values: a text of 255 bytes and its zero; longer texts (character
// fields of up to 65 535 bytes) take a buffer of their size.
constexpr Integer kValueBufferSize = 264;

struct TValueBuffer {
  explicit TValueBuffer(const TDsCustomField& field) {
    const Integer size = field.GetDataSize();
    if (size > kValueBufferSize) {
      Large.resize(std::size_t(size));
      Bytes = Large.data();
    }
  }
  TValueBuffer(const TValueBuffer&) = delete;
  TValueBuffer& operator=(const TValueBuffer&) = delete;
  alignas(8) Byte Small[kValueBufferSize];
  std::vector<Byte> Large;
  Byte* Bytes = Small;
  std::size_t Size() const { return Large.empty() ? std::size_t(kValueBufferSize) : Large.size(); }
};

template <typename T>
T Load(const TValueBuffer& buffer) {
  T value;
  std::memcpy(&value, buffer.Bytes, sizeof value);
  return value;
}

// A double truncated toward zero into the int32 range (NaN gives 0).
Integer TruncToInteger(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<Integer>::max();
  if (value <= -2147483648.0) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(value);
}

}  // namespace

TDsCustomHandle* TDsCustomField::GetHandle() const { return FHeader ? FHeader->GetHandle() : nullptr; }

const Byte* TDsCustomField::ResolveRecord(const Byte* record) const {
  if (record) return record;
  const TDsCustomHandle* handle = GetHandle();
  return handle ? handle->GetCurrentRecord() : nullptr;
}

Byte* TDsCustomField::ResolveRecord(Byte* record) const {
  if (record) return record;
  const TDsCustomHandle* handle = GetHandle();
  return handle ? handle->GetCurrentRecord() : nullptr;
}

void TDsCustomField::GetText(const Byte* record, AnsiString& value, bool& isNull) const {
  const std::size_t size = static_cast<std::size_t>(GetDataSize());
  value.assign(size, '\0');
  GetData(record, value.data(), isNull);
  if (isNull)
    value.clear();
  else
    value.resize(strnlen(value.data(), size));
}

bool TDsCustomField::IsNull(const Byte* record) const {
  bool isNull = true;
  GetData(record, nullptr, isNull);
  return isNull;
}

bool TDsCustomField::AsBoolean(const Byte* record) const {
  TValueBuffer buffer(*this);  // written by GetData whenever the field is not null
  bool isNull = true;
  GetData(record, buffer.Bytes, isNull);
  return !isNull && buffer.Bytes[0] != 0;
}

// The value of a numeric field as a double (every int32 fits exactly); false for a null field
// or one of another type.
bool TDsCustomField::NumericValue(const Byte* record, double& value) const {
  TValueBuffer buffer(*this);  // written by GetData whenever the field is not null
  bool isNull = true;
  GetData(record, buffer.Bytes, isNull);
  if (isNull) return false;
  switch (GetFieldType()) {
    case ftSmallint:
    case ftBoolean:  // 16-bit: -1 for True
      value = Load<SmallInt>(buffer);
      return true;
    case ftWord:
      value = Load<Word>(buffer);
      return true;
    case ftInteger:
    case ftAutoInc:
      value = Load<Integer>(buffer);
      return true;
    case ftFloat:
    case ftCurrency:
      value = Load<double>(buffer);
      return true;
    default:
      return false;
  }
}

Integer TDsCustomField::AsInteger(const Byte* record) const {
  double value = 0;
  return NumericValue(record, value) ? TruncToInteger(value) : 0;
}

double TDsCustomField::AsFloat(const Byte* record) const {
  double value = 0;
  return NumericValue(record, value) ? value : 0;
}

AnsiString TDsCustomField::AsString(const Byte* record) const {
  TValueBuffer buffer(*this);  // written by GetData whenever the field is not null
  bool isNull = true;
  GetData(record, buffer.Bytes, isNull);
  if (isNull) return AnsiString();
  switch (GetFieldType()) {
    case ftString: {
      const auto* text = reinterpret_cast<const char*>(buffer.Bytes);
      const void* end = std::memchr(text, 0, buffer.Size());
      return AnsiString(text, end ? std::size_t(static_cast<const char*>(end) - text) : buffer.Size());
    }
    case ftSmallint:
      return IntToStr(Integer(Load<SmallInt>(buffer)));
    case ftWord:
      return IntToStr(Integer(Load<Word>(buffer)));
    case ftInteger:
    case ftAutoInc:
      return IntToStr(Load<Integer>(buffer));
    case ftBoolean:
      return DsBoolToStr(Load<SmallInt>(buffer) != 0);
    case ftFloat:
      return FloatToStr(Load<double>(buffer));
    case ftCurrency: {
      Currency amount;
      return GetCurrency(record, amount) ? CurrToStr(amount) : AnsiString();
    }
    default:
      return AnsiString();
  }
}

bool TDsCustomField::GetCurrency(const Byte* record, Currency& value) const {
  double amount = 0;
  if (GetFieldType() != ftCurrency || !NumericValue(record, amount)) return false;
  // The amounts a currency holds, times 10 000, fit an int64; a double past them does not.
  if (!(amount > -922337203685477.0 && amount < 922337203685477.0)) return false;
  value = Currency::FromDouble(amount);
  return true;
}

TDateTime TDsCustomField::AsDateTime(const Byte* record) const {
  TValueBuffer buffer(*this);  // written by GetData whenever the field is not null
  bool isNull = true;
  GetData(record, buffer.Bytes, isNull);
  if (isNull) return 0;
  switch (GetFieldType()) {
    case ftDate:
      return static_cast<TDateTime>(Load<Integer>(buffer) - DateDelta);
    case ftTime:
      return static_cast<TDateTime>(Load<Integer>(buffer)) / MSecsPerDay;
    case ftDateTime:
    {
      // The decoder gives only milliseconds of a valid time stamp; rounding must not carry the
      // last millisecond of year 9999 past it.
      const double mSecs = std::floor(Load<double>(buffer) + 0.5);
      const double last = (DateDelta + 2958466.0) * MSecsPerDay - 1.0;  // 9999-12-31 23:59:59.999
      return TimeStampToDateTime(MSecsToTimeStamp(mSecs < last ? mSecs : last));
    }
    default:
      return 0;
  }
}

// ---- BCD values ----

double DsBcdToDouble(const TDsBcd& bcd) {
  // The digits as a decimal text, converted once: the result is the double nearest to the
  // number, whatever its length.
  const Integer digits = std::min<Integer>(bcd.Precision, 64);
  const Integer places = bcd.SignSpecialPlaces & 0x3F;
  std::string text;
  text.reserve(std::size_t(digits) + 8);
  for (Integer i = 0; i < digits; ++i) {
    const Byte pair = bcd.Fraction[i / 2];
    const Byte digit = i % 2 == 0 ? pair >> 4 : pair & 0x0F;
    if (digit > 9) return std::numeric_limits<double>::quiet_NaN();
    text.push_back(char('0' + digit));
  }
  if (text.empty()) return 0;
  text += "e-" + std::to_string(places);
  const double value = std::strtod(text.c_str(), nullptr);
  return bcd.SignSpecialPlaces & 0x80 ? -value : value;
}

Integer DsBcdToInteger(const TDsBcd& bcd) {
  const double value = DsBcdToDouble(bcd);
  if (!(value == value)) return 0;
  const double rounded = std::nearbyint(value);  // to nearest, a half to the even neighbour
  if (rounded >= 2147483647.0) return std::numeric_limits<Integer>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<Integer>::min();
  return static_cast<Integer>(rounded);
}
