#include "memdata/RxMemDS.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string_view>

#include <sys/mman.h>

#include "memdata/DBUtils.h"
#include "memdata/RxSupport.h"
#include "platform/controls/Forms.h"
#include "platform/dataset/DBConsts.h"
#include "platform/dataset/FieldDirectRead.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/Streams.h"
#include "platform/dataset/DataSetPublished.h"
#include "platform/forms/Published.h"

using namespace orv::db;

namespace {

constexpr Integer kNoID = std::numeric_limits<Integer>::min();

const char* const SMemNoRecords = "No data found";
const char* const STypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";

bool IsBlobType(TFieldType type) {
  return (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob;
}

bool IsDataType(TFieldType type) {
  switch (type) {
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftADT:
    case ftVariant:
    case ftGuid:
      return true;
    default:
      return type >= ftString && type <= ftAutoInc;
  }
}

bool IsSupportedType(TFieldType type) { return IsDataType(type) || IsBlobType(type); }

// Text kinds whose empty text counts as no value.
bool EmptyTextIsNull(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftGuid;
}

Integer ValueSize(const TFieldDef& def) {
  const Integer size = std::max(def.GetSize(), 0);
  switch (def.GetDataType()) {
    case ftString:
    case ftFixedChar:
      return size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint:
      return 8;
    case ftBCD:
      return 34;
    case ftBytes:
      return size;
    case ftVarBytes:
      return size + 2;
    case ftWideString:
      return 2 * size + 2;
    case ftVariant:
      return 16;
    case ftGuid:
      return std::max(39, size + 1);
    default:
      return 0;
  }
}

// Bytes the data block gives to the children of an object field, depth first.
Integer ChildBlockSize(TFieldDef& def) {
  if (!def.HasChildDefs()) return 0;
  Integer total = 0;
  TFieldDefs& children = def.GetChildDefs();
  for (Integer i = 0; i < children.GetCount(); ++i) {
    TFieldDef& child = *children[i];
    if (!IsBlobType(child.GetDataType())) total += 1 + ValueSize(child);
    total += ChildBlockSize(child);
  }
  return total;
}

// Removes the definitions of types a memory dataset cannot hold, children included.
void RemoveUnsupported(TFieldDefs& defs) {
  for (Integer i = defs.GetCount() - 1; i >= 0; --i) {
    TFieldDef* def = defs[i];
    if (!IsSupportedType(def->GetDataType()))
      defs.Delete(i);
    else if (def->HasChildDefs())
      RemoveUnsupported(def->GetChildDefs());
  }
}

bool TextPresent(TFieldType type, const Byte* value) {
  if (type == ftWideString) return value[0] != 0 || value[1] != 0;
  return value[0] != 0;
}

AnsiString KindName(TFieldKind kind) {
  switch (kind) {
    case fkData:
      return "Data";
    case fkCalculated:
      return "Calculated";
    case fkLookup:
      return "Lookup";
    case fkInternalCalc:
      return "InternalCalc";
    default:
      return "Aggregate";
  }
}

// Sorts [begin, end) into `less`'s order, which must order first by the eight bytes that
// `byte(e, i)` gives (i = 0 most significant) and only then by anything else. The range is split
// into runs of equal bytes, most significant first, in place (a counting pass and a pass of
// swaps per byte); a small run, or one whose eight bytes are all equal, goes to std::sort.
// Texts of a town table part by their first letters at once, where a comparison sort would
// compare every name many times over.
template <class T, class Byte8, class Less>
void SortByLeadingBytes(T* begin, T* end, const Byte8& byte, const Less& less, int level = 0) {
  constexpr std::ptrdiff_t kSmall = 48;
  for (;;) {
    const std::ptrdiff_t n = end - begin;
    if (n < 2) return;
    if (n <= kSmall || level >= 8) {
      std::sort(begin, end, less);
      return;
    }
    std::size_t count[256] = {};
    for (T* p = begin; p != end; ++p) ++count[byte(*p, level)];
    // One run only: the next byte decides.
    if (count[byte(*begin, level)] == static_cast<std::size_t>(n)) {
      ++level;
      continue;
    }
    T* next[256];
    T* stop[256];
    T* at = begin;
    for (int b = 0; b < 256; ++b) {
      next[b] = at;
      at += count[b];
      stop[b] = at;
    }
    for (int b = 0; b < 256; ++b) {
      while (next[b] < stop[b]) {
        const unsigned d = byte(*next[b], level);
        if (d == static_cast<unsigned>(b))
          ++next[b];
        else
          std::swap(*next[b], *next[d]++);
      }
    }
    T* from = begin;
    for (int b = 0; b < 256; ++b) {
      SortByLeadingBytes(from, stop[b], byte, less, level + 1);
      from = stop[b];
    }
    return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMemoryRecord

TMemoryRecord::TMemoryRecord(TRxMemoryData* memoryData, bool updateParent) {
  SetMemoryData(memoryData, updateParent);
}

TMemoryRecord::~TMemoryRecord() {
  if (FOwnData) delete[] FData;
}

void TMemoryRecord::BeforeDestruction() {
  SetMemoryData(nullptr, true);
  inherited::BeforeDestruction();
}

void TMemoryRecord::SetMemoryData(TRxMemoryData* value, bool updateParent) {
  if (FMemoryData == value) return;
  if (FMemoryData) {
    FMemoryData->DetachRecord(this);
    if (FOwnData)
      delete[] FData;
    else
      FMemoryData->ReleaseBlock(FData);
    FData = nullptr;
    FOwnData = false;
    FBlobs.reset();
    FMemoryData = nullptr;
  }
  if (!value) return;
  if (updateParent) {
    FID = value->NextID();
    value->FRecords.push_back(this);
    FData = value->AllocBlock();
  } else {
    // Not in the list, the record is not freed with it: the pool's blocks go when the list is
    // cleared (the dataset closing or opening), so it keeps a block of its own.
    FData = new Byte[static_cast<std::size_t>(std::max(value->FRecordSize, 1))]();
    FOwnData = true;
  }
  if (value->FBlobCount > 0) FBlobs.reset(new AnsiString[static_cast<std::size_t>(value->FBlobCount)]);
  FMemoryData = value;
}

Integer TMemoryRecord::GetIndex() const { return FMemoryData ? FMemoryData->IndexOfRecord(this) : -1; }

void TMemoryRecord::SetIndex(Integer value) {
  const Integer current = GetIndex();
  if (current < 0 || current == value) return;
  std::vector<TMemoryRecord*>& list = FMemoryData->FRecords;
  if (value < 0 || value >= static_cast<Integer>(list.size())) throw EListError("List index out of bounds");
  list.erase(list.begin() + current);
  list.insert(list.begin() + value, this);
}

// ---------------------------------------------------------------------------------------------
// Construction, records

TRxMemoryData::TRxMemoryData(TComponent* owner) : TDataSet(owner), FLastID(kNoID) {
  // The units this dataset builds on have started by the time one is made.
  orv::StartMemDataSupport();
}

void TRxMemoryData::BeforeDestruction() {
  Destroying();
  inherited::BeforeDestruction();
  FSortFields.clear();
  ClearRecords();
}

void TRxMemoryData::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove)
    FSortFields.erase(std::remove(FSortFields.begin(), FSortFields.end(), component), FSortFields.end());
}

Integer TRxMemoryData::GetCapacity() const { return static_cast<Integer>(FRecords.capacity()); }

void TRxMemoryData::SetCapacity(Integer value) {
  if (value < static_cast<Integer>(FRecords.size())) throw EListError("List capacity out of bounds");
  if (value == GetCapacity()) return;
  std::vector<TMemoryRecord*> list;
  list.reserve(static_cast<std::size_t>(value));
  list.assign(FRecords.begin(), FRecords.end());
  FRecords.swap(list);
}

Integer TRxMemoryData::NextID() {
  // Identities are never given twice while the dataset lives; after 2^32 - 1 records they
  // could only start again when no record and no bookmark can refer to an old one.
  if (FLastID == std::numeric_limits<Integer>::max()) {
    if (!FRecords.empty()) DatabaseError("Too many records", this);
    FLastID = kNoID;
  }
  return ++FLastID;
}

void TRxMemoryData::ClearRecords() {
  std::vector<TMemoryRecord*> records;
  records.swap(FRecords);
  // The emptied list keeps its room: its capacity is a property of the dataset, which opening
  // and closing leave as it was set.
  FRecords.reserve(records.capacity());
  // The list and the blocks go as a whole: the records need not leave them one by one. They go
  // in the order of their places in memory, which a sort of the list has scattered.
  SortByLeadingBytes(records.data(), records.data() + records.size(),
                     [](const TMemoryRecord* r, int i) -> unsigned {
                       return (reinterpret_cast<std::uintptr_t>(r) >> (56 - 8 * i)) & 0xFF;
                     },
                     std::less<TMemoryRecord*>());
  for (TMemoryRecord* record : records) {
    record->FMemoryData = nullptr;
    record->FData = nullptr;
    record->Free();
  }
  FRecordPos = -1;
  ResetBlocks();
}

Byte* TRxMemoryData::AllocBlock() {
  if (FBlockSize == 0) FBlockSize = static_cast<std::size_t>(std::max(FRecordSize, 1));
  Byte* block;
  if (!FFreeBlocks.empty()) {
    block = FFreeBlocks.back();
    FFreeBlocks.pop_back();
  } else {
    if (FBlockChunks.empty() || FChunkUsed + FBlockSize > FChunkSize) {
      // Chunks grow with the table, up to 4 MB.
      FChunkSize = std::max(FBlockSize * 16, std::min<std::size_t>(std::size_t(4) << 20, FChunkSize * 2));
      FBlockChunks.push_back(NewChunk(FChunkSize));
      FChunkSize = FBlockChunks.back().get_deleter().Size;
      FChunkUsed = 0;
    }
    block = FBlockChunks.back().get() + FChunkUsed;
    FChunkUsed += FBlockSize;
  }
  std::memset(block, 0, FBlockSize);
  return block;
}

void TRxMemoryData::ReleaseBlock(Byte* block) {
  if (block) FFreeBlocks.push_back(block);
}

TRxMemoryData::BlockChunk TRxMemoryData::NewChunk(std::size_t size) {
  constexpr std::size_t kHugePage = std::size_t(2) << 20;
  if (size >= kHugePage) {
    // Mapped with room to start on a huge page's edge; the slack at both ends goes back.
    const std::size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      auto* base = static_cast<Byte*>(mapped);
      const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(base);
      Byte* aligned = base + ((kHugePage - address % kHugePage) % kHugePage);
      if (aligned > base) munmap(base, static_cast<std::size_t>(aligned - base));
      Byte* end = base + length + kHugePage;
      if (aligned + length < end) munmap(aligned + length, static_cast<std::size_t>(end - (aligned + length)));
      // Only a hint: without huge pages the chunk works the same.
      madvise(aligned, length, MADV_HUGEPAGE);
      return BlockChunk(aligned, ChunkRelease{length, true});
    }
  }
  return BlockChunk(new Byte[size], ChunkRelease{size, false});
}

void TRxMemoryData::ChunkRelease::operator()(Byte* chunk) const {
  if (Mapped)
    munmap(chunk, Size);
  else
    delete[] chunk;
}

void TRxMemoryData::ResetBlocks() {
  FFreeBlocks.clear();
  FBlockChunks.clear();
  FChunkUsed = 0;
  FChunkSize = 0;
  FBlockSize = 0;
}

void TRxMemoryData::FreeRecord(Integer index) {
  TMemoryRecord* record = FRecords[static_cast<std::size_t>(index)];
  FRecords.erase(FRecords.begin() + index);
  // Its data block goes back to the pool for the next record.
  ReleaseBlock(record->FData);
  record->FData = nullptr;
  record->FMemoryData = nullptr;
  record->Free();
}

void TRxMemoryData::DetachRecord(TMemoryRecord* record) {
  const Integer index = IndexOfRecord(record);
  if (index >= 0) FRecords.erase(FRecords.begin() + index);
}

TMemoryRecord* TRxMemoryData::AddRecord() { return new TMemoryRecord(this); }

TMemoryRecord* TRxMemoryData::InsertRecord(Integer index) {
  TMemoryRecord* record = AddRecord();
  const Integer last = static_cast<Integer>(FRecords.size()) - 1;
  if (index < last) {
    FRecords.pop_back();
    FRecords.insert(FRecords.begin() + index, record);
  }
  return record;
}

Integer TRxMemoryData::IndexOfRecord(const TMemoryRecord* record) const {
  auto it = std::find(FRecords.begin(), FRecords.end(), record);
  return it == FRecords.end() ? -1 : static_cast<Integer>(it - FRecords.begin());
}

Integer TRxMemoryData::IndexOfID(Integer id) const {
  const Integer count = static_cast<Integer>(FRecords.size());
  // The cursor's own record is the likeliest (a walk asks for it at every step), then the ones
  // around it: the ring of buffers lies there.
  if (FRecordPos >= 0 && FRecordPos < count && FRecords[static_cast<std::size_t>(FRecordPos)]->FID == id)
    return FRecordPos;
  const Integer from = std::clamp(FRecordPos - 64, 0, count);
  const Integer to = std::clamp(FRecordPos + 64, 0, count);
  for (Integer i = from; i < to; ++i)
    if (FRecords[static_cast<std::size_t>(i)]->FID == id) return i;
  for (Integer i = 0; i < from; ++i)
    if (FRecords[static_cast<std::size_t>(i)]->FID == id) return i;
  for (Integer i = to; i < count; ++i)
    if (FRecords[static_cast<std::size_t>(i)]->FID == id) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Structure and layout

void TRxMemoryData::InitFieldDefsFromFields() {
  TFieldDefs& defs = GetFieldDefs();
  defs.Clear();
  for (TField* field : GetFields()) {
    const TFieldKind kind = field->GetFieldKind();
    if (kind != fkData && kind != fkInternalCalc) continue;
    if (!IsSupportedType(field->GetDataType()))
      DatabaseErrorFmt(SUnknownFieldType, {field->GetDisplayName()}, this);
    TFieldDef* def = defs.Add(field->GetFieldName(), field->GetDataType(), field->GetSize(),
                              field->GetRequired());
    if (kind == fkInternalCalc) def->SetInternalCalcField(true);
  }
}

void TRxMemoryData::CalcLayout() {
  TFieldDefs& defs = GetFieldDefs();
  FSlots.clear();
  FFieldNoIndex.clear();
  FBlobCount = 0;
  Integer offset = 0;
  for (Integer i = 0; i < defs.GetCount(); ++i) {
    TFieldDef& def = *defs[i];
    Slot slot{-1, 0, -1, def.GetDataType()};
    if (IsBlobType(def.GetDataType())) {
      slot.BlobIndex = FBlobCount++;
    } else {
      slot.Offset = offset;
      slot.Size = ValueSize(def);
      offset += 1 + slot.Size;
    }
    offset += ChildBlockSize(def);
    FSlots.push_back(slot);
    const Integer fieldNo = def.GetFieldNo();
    if (fieldNo > 0) {
      if (static_cast<Integer>(FFieldNoIndex.size()) <= fieldNo)
        FFieldNoIndex.resize(static_cast<std::size_t>(fieldNo) + 1, -1);
      FFieldNoIndex[static_cast<std::size_t>(fieldNo)] = i;
    }
  }
  FRecordSize = offset;
}

const TRxMemoryData::Slot* TRxMemoryData::FieldSlot(const TField* field) const {
  const Integer fieldNo = field->GetFieldNo();
  if (fieldNo <= 0 || fieldNo >= static_cast<Integer>(FFieldNoIndex.size())) return nullptr;
  const Integer index = FFieldNoIndex[static_cast<std::size_t>(fieldNo)];
  return index < 0 ? nullptr : &FSlots[static_cast<std::size_t>(index)];
}

void TRxMemoryData::OpenCursor(bool infoQuery) {
  if (!infoQuery) {
    // Field objects, when there are any, define the structure.
    if (GetFieldCount() > 0) InitFieldDefsFromFields();
    CalcLayout();
    // Records attached while the dataset was closed are its records now. Their blocks were cut
    // for no layout or another one: each gets a new block of this layout, without values.
    ResetBlocks();
    for (TMemoryRecord* record : FRecords) {
      record->FData = AllocBlock();
      record->FBlobs.reset(FBlobCount > 0 ? new AnsiString[static_cast<std::size_t>(FBlobCount)] : nullptr);
    }
    FRecordPos = -1;
    FActive = true;
  }
  inherited::OpenCursor(infoQuery);
}

void TRxMemoryData::InternalOpen() {
  SetBookmarkSize(4);
  if (GetDefaultFields()) CreateFields();
  BindFields(true);
  FBookmarkOffset = FRecordSize + GetCalcFieldsSize();
  const Integer align = static_cast<Integer>(alignof(AnsiString));
  FBlobOffset = (FBookmarkOffset + 8 + align - 1) / align * align;
  FRecordBufferSize = FBlobOffset + FBlobCount * static_cast<Integer>(sizeof(AnsiString));
  FRecordPos = -1;
}

void TRxMemoryData::InternalClose() {
  ClearRecords();
  FAutoInc = 1;
  BindFields(false);
  if (GetDefaultFields()) DestroyFields();
  FSortFields.clear();
  FActive = false;
}

// ---------------------------------------------------------------------------------------------
// Record buffers

TRecordBuffer TRxMemoryData::AllocRecordBuffer() {
  auto* buffer = static_cast<TRecordBuffer>(::operator new(static_cast<std::size_t>(FRecordBufferSize)));
  std::memset(buffer, 0, static_cast<std::size_t>(FBlobOffset));
  AnsiString* blobs = reinterpret_cast<AnsiString*>(buffer + FBlobOffset);
  for (Integer i = 0; i < FBlobCount; ++i) new (blobs + i) AnsiString();
  return buffer;
}

void TRxMemoryData::FreeRecordBuffer(TRecordBuffer& buffer) {
  AnsiString* blobs = BufferBlobs(buffer);
  for (Integer i = 0; i < FBlobCount; ++i) blobs[i].~AnsiString();
  ::operator delete(buffer);
  buffer = nullptr;
}

AnsiString* TRxMemoryData::BufferBlobs(TRecordBuffer buffer) const {
  return std::launder(reinterpret_cast<AnsiString*>(buffer + FBlobOffset));
}

Integer TRxMemoryData::BufferID(TRecordBuffer buffer) const {
  Integer id;
  std::memcpy(&id, buffer + FBookmarkOffset, 4);
  return id;
}

void TRxMemoryData::SetBufferID(TRecordBuffer buffer, Integer id) const {
  std::memcpy(buffer + FBookmarkOffset, &id, 4);
}

TBookmarkFlag TRxMemoryData::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(buffer[FBookmarkOffset + 4]);
}

void TRxMemoryData::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  buffer[FBookmarkOffset + 4] = static_cast<Byte>(value);
}

void TRxMemoryData::GetBookmarkData(TRecordBuffer buffer, void* data) {
  std::memcpy(data, buffer + FBookmarkOffset, 4);
}

void TRxMemoryData::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(buffer + FBookmarkOffset, data, 4);
}

void TRxMemoryData::CopyRecordToBuffer(const TMemoryRecord& record, TRecordBuffer buffer) const {
  std::memcpy(buffer, record.FData, static_cast<std::size_t>(FRecordSize));
  SetBufferID(buffer, record.FID);
  buffer[FBookmarkOffset + 4] = static_cast<Byte>(bfCurrent);
  AnsiString* blobs = BufferBlobs(buffer);
  for (Integer i = 0; i < FBlobCount; ++i) blobs[i] = record.FBlobs[static_cast<std::size_t>(i)];
}

void TRxMemoryData::CopyBufferToRecord(TRecordBuffer buffer, TMemoryRecord& record) const {
  std::memcpy(record.FData, buffer, static_cast<std::size_t>(FRecordSize));
  const AnsiString* blobs = BufferBlobs(buffer);
  for (Integer i = 0; i < FBlobCount; ++i) record.FBlobs[static_cast<std::size_t>(i)] = blobs[i];
}

void TRxMemoryData::InternalInitRecord(TRecordBuffer buffer) {
  std::memset(buffer, 0, static_cast<std::size_t>(FBookmarkOffset));
  AnsiString* blobs = BufferBlobs(buffer);
  for (Integer i = 0; i < FBlobCount; ++i) blobs[i].clear();
}

void TRxMemoryData::InitRecord(TRecordBuffer buffer) {
  inherited::InitRecord(buffer);
  SetBufferID(buffer, kNoID);
  SetBookmarkFlag(buffer, bfInserted);
}

void TRxMemoryData::ClearCalcFields(TRecordBuffer buffer) {
  std::memset(buffer + FRecordSize, 0, static_cast<std::size_t>(GetCalcFieldsSize()));
}

// ---------------------------------------------------------------------------------------------
// Navigation

Integer TRxMemoryData::GetRecordCount() const { return static_cast<Integer>(FRecords.size()); }

Integer TRxMemoryData::GetRecNo() const {
  if (!GetActive()) return -1;
  // While calculated fields are computed or the filter is asked about a record, the number is
  // that of the record in the buffer at hand, and the cursor stays: it may stand on a record being
  // read ahead, and moving it to the current record would make the read go on from there (a grid
  // showed towns twice) or ask the filter about the current record again, over and over.
  const TDataSetState state = GetState();
  if (state == dsCalcFields || state == dsInternalCalc || state == dsFilter) {
    const TRecordBuffer buffer = GetActiveRecordBuffer();
    const Integer id = buffer ? BufferID(buffer) : kNoID;
    const Integer index = id != kNoID ? IndexOfID(id) : -1;
    if (index >= 0) return index + 1;
  } else {
    const_cast<TRxMemoryData*>(this)->UpdateCursorPos();
  }
  if (FRecordPos == -1 && !FRecords.empty()) return 1;
  return FRecordPos + 1;
}

void TRxMemoryData::SetRecNo(Integer value) {
  // A pending edit is posted first: the buffers are about to show another record.
  CheckBrowseMode();
  if (value < 1 || value > GetRecordCount()) return;
  FRecordPos = value - 1;
  Resync({});
}

// RecNo counts every record of the list, the filtered-out ones too: it is the position only while
// nothing is filtered out, but it follows the list's order always.
bool TRxMemoryData::IsSequenced() const { return !GetFiltered(); }

void TRxMemoryData::InternalFirst() { FRecordPos = -1; }

void TRxMemoryData::InternalLast() { FRecordPos = static_cast<Integer>(FRecords.size()); }

bool TRxMemoryData::RecordFilter() {
  if (!GetOnFilterRecord()) return true;
  if (FRecordPos < 0 || FRecordPos >= static_cast<Integer>(FRecords.size())) return false;
  bool accept = true;
  const TDataSetState saved = SetTempState(dsFilter);
  try {
    CopyRecordToBuffer(*FRecords[static_cast<std::size_t>(FRecordPos)], TempBuffer());
    GetOnFilterRecord()(this, accept);
  } catch (...) {
    // The handler's failure is reported; the record counts as the handler left it.
    try {
      InternalHandleException();
    } catch (...) {
      RestoreState(saved);
      throw;
    }
  }
  RestoreState(saved);
  return accept;
}

TGetResult TRxMemoryData::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) {
  const Integer count = static_cast<Integer>(FRecords.size());
  TGetResult result = grOK;
  if (count < 1) {
    result = grEOF;
  } else {
    FRecordPos = std::clamp(FRecordPos, -1, count);
    bool accept = true;
    switch (getMode) {
      case gmPrior:
        if (FRecordPos <= 0) {
          result = grBOF;
          FRecordPos = -1;
        } else {
          do {
            --FRecordPos;
            if (GetFiltered()) accept = RecordFilter();
          } while (!accept && FRecordPos >= 0);
          if (!accept) {
            result = grBOF;
            FRecordPos = -1;
          }
        }
        break;
      case gmCurrent:
        if (FRecordPos < 0 || FRecordPos >= count || (GetFiltered() && !RecordFilter()))
          result = grError;
        break;
      case gmNext:
        if (FRecordPos >= count - 1) {
          result = grEOF;
        } else {
          do {
            ++FRecordPos;
            if (GetFiltered()) accept = RecordFilter();
          } while (!accept && FRecordPos < count);
          if (!accept) {
            result = grEOF;
            FRecordPos = count - 1;
          }
        }
        break;
    }
  }
  if (result == grOK) {
    // A walk forward reads the records in list order, which after a sort lie all over memory:
    // the record two strides on and the data of the record one stride on are fetched while
    // this one is copied.
    constexpr Integer kAhead = 8;
    if (getMode == gmNext) {
      if (FRecordPos + 2 * kAhead < count) __builtin_prefetch(FRecords[static_cast<std::size_t>(FRecordPos + 2 * kAhead)]);
      if (FRecordPos + kAhead < count) {
        const Byte* data = FRecords[static_cast<std::size_t>(FRecordPos + kAhead)]->FData;
        // A block need not start on a cache line: its last byte may lie on a line of its own.
        for (Integer line = 0; line < FRecordSize; line += 64) __builtin_prefetch(data + line);
        __builtin_prefetch(data + FRecordSize - 1);
      }
    }
    CopyRecordToBuffer(*FRecords[static_cast<std::size_t>(FRecordPos)], buffer);
    GetCalcFields(buffer);
  } else if (result == grError && doCheck) {
    DatabaseError(SMemNoRecords, this);
  }
  return result;
}

void TRxMemoryData::GotoID(Integer id, Integer oldPosition) {
  const Integer index = IndexOfID(id);
  FRecordPos = oldPosition;
  if (index < 0) return;
  FRecordPos = index;
  if (GetFiltered() && !RecordFilter()) FRecordPos = oldPosition;
}

void TRxMemoryData::InternalGotoBookmark(TBookmark bookmark) {
  Integer id;
  std::memcpy(&id, bookmark, 4);
  // Where the bookmark leads nowhere (its record gone or hidden by the filter) the dataset stays
  // on its current record. The cursor itself may stand elsewhere: on the last record read ahead
  // for the data links, or past the last shown one, where the resync that follows would land.
  Integer oldPosition = FRecordPos;
  if (!IsEmpty() && GetBookmarkFlag(ActiveBuffer()) == bfCurrent) {
    const Integer current = IndexOfID(BufferID(ActiveBuffer()));
    if (current >= 0) oldPosition = current;
  }
  GotoID(id, oldPosition);
}

void TRxMemoryData::InternalSetToRecord(TRecordBuffer buffer) {
  // The cursor goes to the record the buffer holds, which the dataset shows: the filter is not
  // asked again. An edit is posted into that record and a delete frees it, also where the
  // filter's choice has changed since it was read; asking the filter would leave the cursor on
  // another record (the last one a grid read ahead), which would then be written over or freed.
  const Integer index = IndexOfID(BufferID(buffer));
  if (index >= 0) FRecordPos = index;
}

bool TRxMemoryData::BookmarkValid(TBookmark bookmark) {
  if (!FActive) return false;
  Integer id;
  std::memcpy(&id, bookmark, 4);
  // A bookmark of a deleted record is no longer valid: whoever checks the bookmarks it holds (a
  // grid's selection after a refill) drops the record that is gone instead of counting it.
  return id != kNoID && id <= FLastID && IndexOfID(id) >= 0;
}

Integer TRxMemoryData::CompareBookmarks(TBookmark bookmark1, TBookmark bookmark2) {
  if (!bookmark1 && !bookmark2) return 0;
  if (!bookmark1) return -1;
  if (!bookmark2) return 1;
  Integer a, b;
  std::memcpy(&a, bookmark1, 4);
  std::memcpy(&b, bookmark2, 4);
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool TRxMemoryData::GetCurrentRecord(TRecordBuffer buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  if (FRecordPos < 0 || FRecordPos >= static_cast<Integer>(FRecords.size())) return false;
  std::memcpy(buffer, FRecords[static_cast<std::size_t>(FRecordPos)]->FData,
              static_cast<std::size_t>(FRecordSize));
  return true;
}

void TRxMemoryData::SetFiltered(bool value) {
  if (GetActive()) CheckBrowseMode();
  if (value == GetFiltered()) return;
  inherited::SetFiltered(value);
  if (GetActive()) First();
}

void TRxMemoryData::SetOnFilterRecord(TFilterRecordEvent value) {
  if (GetActive()) CheckBrowseMode();
  inherited::SetOnFilterRecord(value);
  if (GetActive() && GetFiltered()) First();
}

void TRxMemoryData::InternalHandleException() { Application->HandleException(this); }

bool TRxMemoryData::Locate(const AnsiString& keyFields, const Variant& keyValues,
                           TLocateOptions options) {
  DoBeforeScroll();
  const bool found = LocateInDataSet(this, keyFields, keyValues, options);
  SetFound(found);
  if (found) {
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
  }
  return found;
}

// ---------------------------------------------------------------------------------------------
// Field data

bool TRxMemoryData::GetFieldData(TField* field, void* buffer) {
  const TRecordBuffer record = GetActiveRecordBuffer();
  if (!record) return false;
  const std::size_t dataSize = static_cast<std::size_t>(std::max(field->GetDataSize(), 0));
  const TFieldKind kind = field->GetFieldKind();
  if (kind == fkCalculated || kind == fkLookup) {
    switch (GetState()) {
      case dsBrowse:
      case dsEdit:
      case dsInsert:
      case dsSetKey:
      case dsCalcFields:
        break;
      default:
        return false;
    }
    const Byte* p = record + FRecordSize + field->GetOffset();
    if (!p[0]) return false;
    if (buffer) std::memcpy(buffer, p + 1, dataSize);
    return true;
  }
  const Slot* slot = FieldSlot(field);
  if (!slot || slot->Offset < 0) return false;
  const Byte* p = record + slot->Offset;
  if (!p[0]) return false;
  if (EmptyTextIsNull(slot->Type) && !TextPresent(slot->Type, p + 1)) return false;
  if (buffer) {
    const std::size_t n = std::min(dataSize, static_cast<std::size_t>(slot->Size));
    std::memcpy(buffer, p + 1, n);
    if (n < dataSize) std::memset(static_cast<Byte*>(buffer) + n, 0, dataSize - n);
  }
  return true;
}

void TRxMemoryData::StoreValue(Byte* data, const Slot& slot, const void* buffer, Integer dataSize) {
  if (slot.Offset < 0) return;
  Byte* p = data + slot.Offset;
  const std::size_t size = static_cast<std::size_t>(slot.Size);
  p[0] = buffer ? 1 : 0;
  if (buffer) {
    const std::size_t n = std::min(size, static_cast<std::size_t>(std::max(dataSize, 0)));
    std::memcpy(p + 1, buffer, n);
    if (n < size) std::memset(p + 1 + n, 0, size - n);
    // Text always ends inside its slot.
    if (EmptyTextIsNull(slot.Type) && size > 0) {
      p[size] = 0;
      if (slot.Type == ftWideString && size > 1) p[size - 1] = 0;
    }
  } else {
    std::memset(p + 1, 0, size);
  }
}

void TRxMemoryData::SetFieldData(TField* field, const void* buffer) {
  const TDataSetState state = GetState();
  if (!orv::IsWriteState(state)) DatabaseError(SNotEditing, this);
  const TRecordBuffer record = GetActiveRecordBuffer();
  if (!record) DatabaseError(SNotEditing, this);
  const TFieldKind kind = field->GetFieldKind();
  if (kind == fkData || kind == fkInternalCalc) {
    if (state == dsCalcFields || state == dsFilter) DatabaseError(SNotEditing, this);
    if (field->GetReadOnly() && state != dsSetKey && state != dsFilter)
      DatabaseErrorFmt(SFieldReadOnly, {field->GetDisplayName()}, this);
    field->Validate(buffer);
    if (kind != fkInternalCalc) {
      if (const Slot* slot = FieldSlot(field)) StoreValue(record, *slot, buffer, field->GetDataSize());
    }
  } else {
    Byte* p = record + FRecordSize + field->GetOffset();
    p[0] = buffer ? 1 : 0;
    const std::size_t size = static_cast<std::size_t>(std::max(field->GetDataSize(), 0));
    if (buffer)
      std::memcpy(p + 1, buffer, size);
    else
      std::memset(p + 1, 0, size);
  }
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(field));
}

bool TRxMemoryData::GetIsIndexField(TField* field) const {
  return std::find(FSortFields.begin(), FSortFields.end(), field) != FSortFields.end();
}

// ---------------------------------------------------------------------------------------------
// Editing

void TRxMemoryData::SetAutoIncFields(TRecordBuffer buffer) {
  bool any = false;
  for (TField* field : GetFields()) {
    if (field->GetFieldKind() != fkData || field->GetDataType() != ftAutoInc) continue;
    const Slot* slot = FieldSlot(field);
    if (!slot || slot->Offset < 0) continue;
    Byte* p = buffer + slot->Offset;
    p[0] = 1;
    std::memcpy(p + 1, &FAutoInc, 4);
    any = true;
  }
  if (any) ++FAutoInc;
}

void TRxMemoryData::InternalAddRecord(const void* buffer, bool append) {
  auto* data = static_cast<TRecordBuffer>(const_cast<void*>(buffer));
  TMemoryRecord* record;
  if (append) {
    record = AddRecord();
    FRecordPos = static_cast<Integer>(FRecords.size()) - 1;
  } else {
    if (FRecordPos < 0) FRecordPos = 0;
    FRecordPos = std::min(FRecordPos, static_cast<Integer>(FRecords.size()));
    record = InsertRecord(FRecordPos);
  }
  SetAutoIncFields(data);
  CopyBufferToRecord(data, *record);
}

void TRxMemoryData::InternalPost() {
  inherited::InternalPost();
  const TRecordBuffer buffer = ActiveBuffer();
  const Integer count = static_cast<Integer>(FRecords.size());
  if (GetState() == dsEdit) {
    if (FRecordPos < 0 || FRecordPos >= count) DatabaseError(SRecordNotFound, this);
    CopyBufferToRecord(buffer, *FRecords[static_cast<std::size_t>(FRecordPos)]);
    return;
  }
  SetAutoIncFields(buffer);
  TMemoryRecord* record;
  if (FRecordPos >= count) {
    record = AddRecord();
    FRecordPos = count;
  } else {
    const Integer at = FRecordPos < 0 ? 0 : FRecordPos;
    record = InsertRecord(at);
    FRecordPos = at;
  }
  CopyBufferToRecord(buffer, *record);
}

void TRxMemoryData::InternalDelete() {
  if (FRecordPos < 0 || FRecordPos >= static_cast<Integer>(FRecords.size())) return;
  FreeRecord(FRecordPos);
  if (FRecordPos >= static_cast<Integer>(FRecords.size())) --FRecordPos;
  if (GetFiltered()) {
    while (FRecordPos >= 0 && !RecordFilter()) --FRecordPos;
  }
  // The last identity stays: a bookmark of a deleted record must never name a new one.
}

// ---------------------------------------------------------------------------------------------
// Blobs in memory

// A stream over one blob text of a record buffer of a memory dataset.
class TMemBlobStream : public TStream {
  ORV_CLASS(TMemBlobStream, TStream)
 public:
  using TCreateSignature = void();

  TMemBlobStream(TBlobField* field, TBlobStreamMode mode)
      : FField(field), FDataSet(static_cast<TRxMemoryData*>(field->GetDataSet())), FMode(mode) {
    // A write is refused before anything else: an empty dataset in browse has no record buffer,
    // and a stream without one would only fail later as a stream that writes nothing.
    if (mode != bmRead) {
      if (field->GetReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {field->GetDisplayName()}, FDataSet);
      if (FDataSet->GetState() != dsEdit && FDataSet->GetState() != dsInsert)
        DatabaseError(SNotEditing, FDataSet);
    }
    FBuffer = FDataSet->GetActiveRecordBuffer();
    if (!FBuffer) return;
    const TRxMemoryData::Slot* slot = FDataSet->FieldSlot(field);
    if (!slot || slot->BlobIndex < 0) return;
    FText = &FDataSet->BufferBlobs(FBuffer)[slot->BlobIndex];
    if (mode == bmWrite) Truncate();
  }

  void BeforeDestruction() override {
    if (FModified) {
      FField->SetModified(true);
      FDataSet->DataEvent(deFieldChange, reinterpret_cast<NativeInt>(static_cast<TField*>(FField)));
    }
    inherited::BeforeDestruction();
  }

  Integer Read(void* buffer, Integer count) override {
    if (!FText || count <= 0) return 0;
    const Int64 available = static_cast<Int64>(FText->size()) - FPosition;
    const Integer n = static_cast<Integer>(std::max<Int64>(0, std::min<Int64>(count, available)));
    if (n > 0) std::memcpy(buffer, FText->data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
  }

  Integer Write(const void* buffer, Integer count) override {
    if (!FText || FMode == bmRead || count <= 0) return 0;
    const Int64 end = FPosition + count;
    if (static_cast<Int64>(FText->size()) < end) FText->resize(static_cast<std::size_t>(end));
    std::memcpy(FText->data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = end;
    FModified = true;
    return count;
  }

  Int64 Seek(Int64 offset, TSeekOrigin origin) override {
    switch (origin) {
      case soBeginning:
        FPosition = offset;
        break;
      case soCurrent:
        FPosition += offset;
        break;
      case soEnd:
        FPosition = GetSize() + offset;
        break;
    }
    if (FPosition < 0) FPosition = 0;
    return FPosition;
  }

  Int64 GetSize() override { return FText ? static_cast<Int64>(FText->size()) : 0; }

  void SetSize(Int64 newSize) override {
    if (!FText || FMode == bmRead || newSize < 0) return;
    FText->resize(static_cast<std::size_t>(newSize));
    if (FPosition > newSize) FPosition = newSize;
    FModified = true;
  }

 private:
  void Truncate() {
    FText->clear();
    FPosition = 0;
    FModified = true;
  }

  TBlobField* FField;
  TRxMemoryData* FDataSet;
  TBlobStreamMode FMode;
  TRecordBuffer FBuffer = nullptr;
  AnsiString* FText = nullptr;
  Int64 FPosition = 0;
  bool FModified = false;
};

TStream* TRxMemoryData::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  auto* blob = dynamic_cast<TBlobField*>(field);
  if (!blob || blob->GetDataSet() != this) return nullptr;
  return new TMemBlobStream(blob, mode);
}

void TRxMemoryData::CloseBlob(TField* field) {
  const Slot* slot = FieldSlot(field);
  if (!slot || slot->BlobIndex < 0 || IsEmpty()) return;
  AnsiString& text = BufferBlobs(ActiveBuffer())[slot->BlobIndex];
  if (GetState() == dsEdit && FRecordPos >= 0 && FRecordPos < static_cast<Integer>(FRecords.size()))
    text = FRecords[static_cast<std::size_t>(FRecordPos)]->FBlobs[static_cast<std::size_t>(slot->BlobIndex)];
  else
    text.clear();
}

// ---------------------------------------------------------------------------------------------
// Copying another dataset

void TRxMemoryData::TakeStructureFrom(TDataSet* source) {
  CheckInactive();
  FSortFields.clear();
  for (Integer i = GetFieldCount() - 1; i >= 0; --i) GetFields()[i]->Free();
  if (!source) {
    GetFieldDefs().Clear();
    return;
  }
  source->GetFieldDefs().Update();
  GetFieldDefs().Assign(source->GetFieldDefs());
  RemoveUnsupported(GetFieldDefs());
  // Field numbers follow the definitions that stayed.
  for (Integer i = 0; i < GetFieldDefs().GetCount(); ++i) GetFieldDefs()[i]->SetFieldNo(i + 1);
  CreateFields();
}

Integer TRxMemoryData::LoadRecordsFrom(TDataSet* source, Integer recordCount, TLoadMode mode) {
  if (!source || source == this) return 0;
  Integer copied = 0;
  const bool sourceActive = source->GetActive();
  source->DisableControls();
  DisableControls();
  try {
    SetFiltered(false);
    source->Open();
    source->CheckBrowseMode();
    source->UpdateCursorPos();
    if (mode == lmCopy) {
      Close();
      TakeStructureFrom(source);
    }
    FSortFields.clear();
    if (!GetActive()) Open();
    CheckBrowseMode();
    if (recordCount <= 0) {
      source->First();
      recordCount = 0;
    }
    const orv::RecordFieldCopier copier(source, this, true);
    if (CanStoreCopiesDirectly(copier)) {
      copied = StoreCopies(source, copier, recordCount);
    } else {
      while (!source->GetEOF()) {
        Append();
        copier.Copy();
        Post();
        ++copied;
        if (recordCount > 0 && copied >= recordCount) break;
        source->Next();
      }
    }
    First();
  } catch (...) {
    try {
      if (!sourceActive) source->Close();
    } catch (...) {
      // The copy's own failure is the one to report.
    }
    EnableControls();
    source->EnableControls();
    throw;
  }
  if (!sourceActive) source->Close();
  EnableControls();
  source->EnableControls();
  return copied;
}

bool TRxMemoryData::CanStoreCopiesDirectly(const orv::RecordFieldCopier& copier) const {
  // Each copy is an append, the fields' changes and a post. Where nothing but this class's own
  // code would run in them, the records are made and filled here at once: a million-town table
  // spends most of its copy in the dataset's append and post otherwise. Anything that could
  // see the steps (a handler, a calculated field, a data source, a field that may not take the
  // value, a value that goes over as a variant) or that a post would refuse (a required field
  // left without a value) takes the steps one by one.
  if (ClassType() != StaticClass() || !GetCanModify() || GetDataSourceCount() > 0) return false;
  if (GetBeforeInsert() || GetAfterInsert() || GetOnNewRecord() || GetBeforePost() || GetAfterPost() ||
      GetBeforeScroll() || GetAfterScroll() || GetOnCalcFields() || GetOnPostError())
    return false;
  for (TField* field : GetFields())
    if (field->GetFieldKind() != fkData || field->GetOnValidate() || field->GetOnChange() ||
        (field->GetRequired() && !field->GetReadOnly()))
      return false;
  for (const orv::RecordFieldCopier::Pair& pair : copier.GetPairs()) {
    if (!pair.Native || pair.Dest->GetReadOnly()) return false;
    const Slot* slot = FieldSlot(pair.Dest);
    if (!slot || slot->Offset < 0) return false;
  }
  return true;
}

Integer TRxMemoryData::StoreCopies(TDataSet* source, const orv::RecordFieldCopier& copier, Integer recordCount) {
  struct Target {
    TField* Source;
    const Slot* Place;
    Integer DataSize;
  };
  std::vector<Target> targets;
  for (const orv::RecordFieldCopier::Pair& pair : copier.GetPairs())
    targets.push_back({pair.Source, FieldSlot(pair.Dest), pair.Dest->GetDataSize()});
  Integer copied = 0;
  Byte value[orv::kNativeValueLimit];
  // Every record of a source that hands its records out in bulk and reads each field straight
  // from them: the source's cursor does not step and no field is read through the dataset's
  // layers per record. The values are the ones GetData gives: a text and its closing zero (the
  // rest of its slot zero), a number as a double.
  if (recordCount == 0) {
    std::vector<TFieldDirectRead> reads(targets.size());
    bool direct = true;
    for (std::size_t i = 0; i < targets.size() && direct; ++i) {
      const Target& target = targets[i];
      direct = FindFieldDirectRead(target.Source, reads[i]);
      if (!direct) break;
      const TFieldType type = target.Source->GetDataType();
      if (type == ftString && reads[i].StoredText && target.DataSize > 0 && target.DataSize < orv::kNativeValueLimit) continue;
      direct = (type == ftFloat || type == ftCurrency) && reads[i].Float && target.DataSize == Integer(sizeof(double));
    }
    std::unique_ptr<TDataSetBulkRead> bulk = direct ? FindDataSetBulkRead(source) : nullptr;
    if (bulk) {
      constexpr Integer kBatch = 256;
      TRecordBuffer batch[kBatch];
      for (Integer got; (got = bulk->NextRecords(batch, kBatch)) > 0;) {
        for (Integer r = 0; r < got; ++r) {
          TMemoryRecord* record = AddRecord();
          for (std::size_t i = 0; i < targets.size(); ++i) {
            const Target& target = targets[i];
            const TFieldDirectRead& read = reads[i];
            bool assigned = false;
            if (read.StoredText) {
              TFieldStoredText text;
              assigned = read.StoredText(read.Source, batch[r], text);
              if (assigned) {
                const Integer n = std::clamp<Integer>(text.Length, 0, orv::kNativeValueLimit - 1);
                CopyFieldStoredText(value, text, n);
                value[n] = 0;
                if (n + 1 < target.DataSize) std::memset(value + n + 1, 0, std::size_t(target.DataSize - n - 1));
              }
            } else {
              double number = 0;
              assigned = read.Float(read.Source, batch[r], number);
              if (assigned) std::memcpy(value, &number, sizeof number);
            }
            StoreValue(record->FData, *target.Place, assigned ? value : nullptr, target.DataSize);
          }
          SetAutoIncFields(record->FData);
          FRecordPos = static_cast<Integer>(FRecords.size()) - 1;
          ++copied;
        }
      }
      // Where a walk with Next leaves it: on its last record, at its end.
      bulk.reset();
      if (copied > 0) source->Last();
      return copied;
    }
  }
  while (!source->GetEOF()) {
    TMemoryRecord* record = AddRecord();
    try {
      for (const Target& target : targets) {
        // As the bulk road stores it: nothing of an earlier, longer value after a text's zero.
        std::memset(value, 0, std::size_t(target.DataSize));
        StoreValue(record->FData, *target.Place, target.Source->GetData(value) ? value : nullptr, target.DataSize);
      }
    } catch (...) {
      // A record that could not be read whole is not kept, as a failed append is not posted.
      FreeRecord(static_cast<Integer>(FRecords.size()) - 1);
      throw;
    }
    SetAutoIncFields(record->FData);
    FRecordPos = static_cast<Integer>(FRecords.size()) - 1;
    ++copied;
    if (recordCount > 0 && copied >= recordCount) break;
    source->Next();
  }
  return copied;
}

// ---------------------------------------------------------------------------------------------
// Sorting

void TRxMemoryData::SortByFields(const AnsiString& fieldNames, bool caseInsensitive, bool descending) {
  try {
    BuildSortFields(fieldNames);
    FCaseInsensitiveSort = caseInsensitive;
    FDescendingSort = descending;
    Sort();
  } catch (...) {
    FSortFields.clear();
    throw;
  }
}

void TRxMemoryData::BuildSortFields(const AnsiString& fieldNames) {
  FSortFields.clear();
  for (const AnsiString& name : orv::ExtractFieldNames(fieldNames)) {
    TField* field = FieldByName(name);
    const TFieldType type = field->GetDataType();
    if (field->GetFieldKind() != fkData)
      DatabaseErrorFmt(STypeMismatch, {field->GetDisplayName(), AnsiString("Data"), KindName(field->GetFieldKind())}, this);
    if (!IsDataType(type))
      DatabaseErrorFmt(STypeMismatch, {field->GetDisplayName(), AnsiString("a non-blob type"),
                                       field->ClassName()}, this);
    FSortFields.push_back(field);
  }
}

void TRxMemoryData::Sort() {
  if (!GetActive() || FRecords.empty()) return;
  // A pending edit is posted first, while the buffers still match the positions.
  CheckBrowseMode();
  const TBookmarkStr position = GetBookmarkStr();
  SortRecords();
  CursorPosChanged();
  if (!position.empty())
    SetBookmarkStr(position);
  else
    Resync({});
}

namespace {

// The values of one sort field, read once from every record, in a form that compares fast:
// texts as collation sort keys (byte-wise order is the locale's order), numbers as 64-bit
// integers or doubles.
class SortColumn {
 public:
  enum Kind { kText, kInteger, kFloat, kNone };

  SortColumn(TFieldType type, Integer offset, Integer size, bool caseInsensitive, std::size_t count)
      : FType(type), FOffset(offset), FSize(size) {
    switch (type) {
      case ftString:
      case ftFixedChar:
      case ftWideString:
        FKind = kText;
        FFlags = caseInsensitive ? NORM_IGNORECASE : 0;
        break;
      case ftGuid:
        FKind = kText;
        FFlags = NORM_IGNORECASE;
        break;
      case ftSmallint:
      case ftWord:
      case ftInteger:
      case ftDate:
      case ftTime:
      case ftAutoInc:
      case ftBoolean:
      case ftLargeint:
        FKind = kInteger;
        break;
      case ftFloat:
      case ftCurrency:
      case ftDateTime:
        FKind = kFloat;
        break;
      default:
        FKind = kNone;
        break;
    }
    FPresent.reserve(count);
    if (FKind == kText) {
      // The keys of all records in one buffer: a name's key is a few bytes longer than the name.
      FStarts.reserve(count + 1);
      FStarts.push_back(0);
      FKeys.reserve(count * (static_cast<std::size_t>(std::max<Integer>(FSize, 0)) / 2 + 8));
    }
    if (FKind == kInteger) FIntegers.reserve(count);
    if (FKind == kFloat) FFloats.reserve(count);
  }

  void Add(const Byte* data) {
    const Byte* p = data + FOffset;
    bool present = p[0] != 0;
    const Byte* v = p + 1;
    if (present && EmptyTextIsNull(FType)) present = TextPresent(FType, v);
    FPresent.push_back(present);
    switch (FKind) {
      case kText: {
        if (present) {
          if (FType == ftWideString) {
            std::u16string wide(static_cast<std::size_t>(FSize / 2), u'\0');
            std::memcpy(wide.data(), v, wide.size() * 2);
            wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
            orv::AppendAnsiSortKey(FKeys, orv::WideToAnsi(wide), FFlags);
          } else {
            const char* text = reinterpret_cast<const char*>(v);
            orv::AppendAnsiSortKey(FKeys, std::string_view(text, strnlen(text, static_cast<std::size_t>(FSize))), FFlags);
          }
        }
        if (FKeys.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
        FStarts.push_back(static_cast<std::uint32_t>(FKeys.size()));
        break;
      }
      case kInteger:
        FIntegers.push_back(present ? ReadInteger(v) : 0);
        break;
      case kFloat: {
        double d = 0;
        if (present) std::memcpy(&d, v, 8);
        FFloats.push_back(d);
        break;
      }
      case kNone:
        break;
    }
  }

  bool Present(std::size_t i) const { return FPresent[i]; }
  bool IsText() const { return FKind == kText; }
  std::string_view Key(std::size_t i) const {
    return std::string_view(FKeys.data() + FStarts[i], FStarts[i + 1] - FStarts[i]);
  }

  // The first eight bytes of the value's order as an unsigned number: two values whose prefixes
  // differ compare as their prefixes do. For numbers it is the whole order. `complete` tells
  // whether the prefix holds the whole order, so that equal prefixes are equal values.
  void Prefix(std::size_t i, std::uint64_t& prefix, bool& complete) const {
    prefix = 0;
    complete = true;
    if (!FPresent[i]) return;
    switch (FKind) {
      case kText: {
        // Padding with zero bytes keeps a key below every longer key it begins (no key byte is
        // zero).
        const std::string_view key = Key(i);
        Byte bytes[8] = {};
        std::memcpy(bytes, key.data(), std::min<std::size_t>(key.size(), 8));
        std::memcpy(&prefix, bytes, 8);
        if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
        complete = key.size() <= 8;
        return;
      }
      case kInteger:
        prefix = static_cast<std::uint64_t>(FIntegers[i]) ^ (std::uint64_t(1) << 63);
        return;
      case kFloat: {
        double d = FFloats[i];
        // A NaN would break the order the sort relies on: it counts as above every number.
        if (std::isnan(d)) {
          prefix = ~std::uint64_t(0);
          return;
        }
        if (d == 0) d = 0;  // -0 and +0 are equal
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        prefix = bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
        return;
      }
      case kNone:
        break;
    }
  }

  // Below, equal or above zero as record a's value stands to record b's; no value first.
  int Compare(std::size_t a, std::size_t b) const {
    const bool pa = FPresent[a], pb = FPresent[b];
    if (!pa || !pb) return pa == pb ? 0 : (pa ? 1 : -1);
    switch (FKind) {
      case kText: {
        const int r = Key(a).compare(Key(b));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
      }
      case kInteger:
        return FIntegers[a] < FIntegers[b] ? -1 : (FIntegers[a] > FIntegers[b] ? 1 : 0);
      case kFloat: {
        const double x = FFloats[a], y = FFloats[b];
        // A NaN would break the order the sort relies on: it counts as above every number.
        const bool nx = std::isnan(x), ny = std::isnan(y);
        if (nx || ny) return nx == ny ? 0 : (nx ? 1 : -1);
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      case kNone:
        break;
    }
    return 0;
  }

 private:
  Int64 ReadInteger(const Byte* v) const {
    switch (FType) {
      case ftSmallint: {
        SmallInt x;
        std::memcpy(&x, v, 2);
        return x;
      }
      case ftWord: {
        Word x;
        std::memcpy(&x, v, 2);
        return x;
      }
      case ftBoolean: {
        Word x;
        std::memcpy(&x, v, 2);
        return x != 0 ? 1 : 0;
      }
      case ftLargeint: {
        Int64 x;
        std::memcpy(&x, v, 8);
        return x;
      }
      default: {
        Integer x;
        std::memcpy(&x, v, 4);
        return x;
      }
    }
  }

  TFieldType FType;
  Integer FOffset;
  Integer FSize;
  Kind FKind = kNone;
  Cardinal FFlags = 0;
  std::vector<bool> FPresent;
  std::string FKeys;
  std::vector<std::uint32_t> FStarts;  // record i's key: FKeys[FStarts[i], FStarts[i + 1])
  std::vector<Int64> FIntegers;
  std::vector<double> FFloats;
};

}  // namespace

void TRxMemoryData::SortRecords() {
  const std::size_t count = FRecords.size();
  if (count < 2) return;
  std::vector<SortColumn> columns;
  columns.reserve(FSortFields.size());
  for (TField* field : FSortFields) {
    const Slot* slot = FieldSlot(field);
    if (!slot || slot->Offset < 0) continue;
    columns.emplace_back(slot->Type, slot->Offset, slot->Size, FCaseInsensitiveSort, count);
  }
  // The records lie apart in memory: the ones a few steps ahead are fetched while this one is
  // read.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 2 * kAhead < count) __builtin_prefetch(FRecords[i + 2 * kAhead]);
    if (i + kAhead < count) __builtin_prefetch(FRecords[i + kAhead]->FData);
    for (SortColumn& column : columns) column.Add(FRecords[i]->FData);
  }

  // The sort moves small entries that carry the first field's order prefix and the record's
  // identity, so that most comparisons look at nothing else: neither the keys nor the records
  // lie near each other in memory.
  constexpr std::uint32_t kPresent = 1u << 31;   // the first field has a value
  constexpr std::uint32_t kComplete = 1u << 30;  // the prefix is the value's whole order
  constexpr std::uint32_t kIndex = kComplete - 1;
  // Sixteen bytes each: a million of them are sorted while the records' data are all in memory.
  struct Entry {
    std::uint64_t Prefix;
    std::uint32_t Place;  // the record's list place, below kPresent and kComplete
    Integer ID;
    std::uint32_t Index() const { return Place & kIndex; }
    bool Present() const { return Place & kPresent; }
    bool Complete() const { return Place & kComplete; }
  };
  if (count > kIndex) DatabaseError("Too many records", this);
  std::vector<Entry> order(count);
  const SortColumn* first = columns.empty() ? nullptr : &columns.front();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = order[i];
    e.ID = FRecords[i]->FID;
    e.Prefix = 0;
    bool complete = true;
    if (first) first->Prefix(i, e.Prefix, complete);
    e.Place = static_cast<std::uint32_t>(i) | (first && first->Present(i) ? kPresent : 0) |
              (complete ? kComplete : 0);
  }
  // Ties go by identity, so the order is total: the descending order is the ascending one
  // reversed, ties included.
  const auto less = [&](const Entry& a, const Entry& b) {
    if (a.Present() != b.Present()) return b.Present();
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
    if (a.Present() && !(a.Complete() && b.Complete())) {
      if (const int r = first->Key(a.Index()).compare(first->Key(b.Index()))) return r < 0;
    }
    for (std::size_t c = 1; c < columns.size(); ++c)
      if (const int r = columns[c].Compare(a.Index(), b.Index())) return r < 0;
    return a.ID < b.ID;
  };
  // Records without a first value come first; the others are split by their prefixes first.
  Entry* const present = std::partition(order.data(), order.data() + count, [](const Entry& e) { return !e.Present(); });
  std::sort(order.data(), present, less);
  SortByLeadingBytes(present, order.data() + count, [](const Entry& e, int i) -> unsigned {
    return (e.Prefix >> (56 - 8 * i)) & 0xFF;
  }, less);
  columns.clear();
  if (FDescendingSort) std::reverse(order.begin(), order.end());
  // Only the list is reordered: the records keep their data blocks where they lie. A walk of
  // the sorted list fetches the records ahead of it (GetRecord), which costs less than moving
  // every block into list order would.
  std::vector<TMemoryRecord*> sorted(count);
  for (std::size_t i = 0; i < count; ++i) sorted[i] = FRecords[order[i].Index()];
  order = {};
  FRecords.swap(sorted);
}

// Published properties, read and written by form descriptions, in the dataset's own order.
// Records are filtered through OnFilterRecord alone, so no filter text is published.
ORV_PUBLISH(TRxMemoryData) {
  using T = TRxMemoryData;
  p.Property("Capacity", &T::GetCapacity, &T::SetCapacity).Default(0);
  p.Property("Active", &TDataSet::GetActive, &TDataSet::SetActive).Default(false);
  p.Property("AutoCalcFields", &TDataSet::GetAutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
  p.Property("Filtered", &TDataSet::GetFiltered, &TDataSet::SetFiltered).Default(false);
  p.Collection("FieldDefs", &TDataSet::GetFieldDefs, orv::FieldDefsAccess());
  p.Property("ObjectView", &T::GetObjectView, &T::SetObjectView).Default(false);
  orv::PublishDataSetEvents(p);
}
