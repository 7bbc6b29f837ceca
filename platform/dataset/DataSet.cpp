/*
 * Keeps a movable window of records, the ring, over a cursor that descendants supply through
 * GetRecord and the Internal methods. Opening fills the ring; navigation shifts the active row
 * inside it and fetches at its edges; edits change FState, call the descendant and then rebuild
 * the ring with Resync. FCurrentRecord tells which row the descendant's cursor stands on, so it
 * must be brought to the active row before the descendant is asked to change anything. Changes
 * reach the data sources through DataEvent, which holds them back during temporary states and
 * while controls are disabled.
 */
#include "platform/dataset/DataSet.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/dataset/DBConsts.h"
#include "platform/dataset/DataSource.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/dataset/DataSetPublished.h"
#include "platform/forms/Published.h"

using namespace orv::db;

// ---------------------------------------------------------------------------------------------
// Errors

void DatabaseError(const AnsiString& message, TComponent* component) {
  // A named component is put in front of the message: for a dataset named Orders the text becomes
  // "Orders: Record not found". Without a component or a name the message stands alone.
  if (component && !component->GetName().empty())
    throw EDatabaseError(component->GetName() + ": " + message);
  throw EDatabaseError(message);
}

void DatabaseErrorFmt(const AnsiString& format, std::initializer_list<TVarRec> args,
                      TComponent* component) {
  DatabaseError(Format(format, args), component);
}

namespace orv {

// Splits at semicolons, trims each piece and drops empty ones, so " Id; ;Name" gives "Id" and
// "Name", and an empty string gives an empty list. The loop ends because the last piece sets start
// one past the end of the text.
std::vector<AnsiString> ExtractFieldNames(const AnsiString& fieldNames) {
  std::vector<AnsiString> names;
  std::size_t start = 0;
  while (start <= fieldNames.size()) {
    std::size_t end = fieldNames.find(';', start);
    if (end == AnsiString::npos) end = fieldNames.size();
    AnsiString name = Trim(fieldNames.substr(start, end - start));
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

}  // namespace orv

// ---------------------------------------------------------------------------------------------
// Construction and teardown

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFieldDefs(this), FFields(this) {}

TDataSet::~TDataSet() {
  // BeforeDestruction closed the cursor; a dataset whose constructor failed holds nothing.
}

// The cursor is closed here and not in the destructor because closing calls virtual methods of the
// descendant, which by the time of ~TDataSet would no longer be reached. Destroying comes first so
// that SetActive leaves out the close events.
void TDataSet::BeforeDestruction() {
  Destroying();
  try {
    SetActive(false);
  } catch (...) {
    // Teardown never throws: a cursor that fails to close is abandoned.
    FState = dsInactive;
  }
  // Repeated for the case where closing threw before the buffers were released. After a normal
  // close it finds nothing left to free.
  FreeBuffers();
  while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
  // Fields of other owners stay alive: they only leave this dataset.
  FFields.Clear();
  inherited::BeforeDestruction();
}

void TDataSet::Loaded() {
  inherited::Loaded();
  // Carries out the opening that SetActive put off while the component was being read, when the
  // other components it may depend on were not yet all there.
  if (FStreamedActive) SetActive(true);
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::SetActive(bool value) {
  // The component state is read once at the top; both the loading test and the destroying test
  // below use this copy.
  const TComponentState cs = GetComponentState();
  if (cs.Contains(csReading) || cs.Contains(csLoading)) {
    FStreamedActive = value;
    return;
  }
  if (value == GetActive()) return;
  if (value) {
    DoBeforeOpen();
    OpenCursor(false);
    // OpenCursor has put the old state back, so this is the one state change the data sources hear
    // of, and by then the ring is already filled.
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    const bool destroying = cs.Contains(csDestroying);
    if (!destroying) DoBeforeClose();
    // The state goes inactive before the buffers are freed, so sources told of the change find a
    // closed dataset and not records about to vanish.
    SetState(dsInactive);
    CloseCursor();
    if (!destroying) DoAfterClose();
  }
}

// With infoQuery the descendant is asked for its field definitions alone, and no buffers are
// allocated. Otherwise this opens the cursor and fills the ring, or closes it again and rethrows
// when any step fails.
void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) {
    InternalInitFieldDefs();
    return;
  }
  const TDataSetState saved = FState;
  // Assigned directly, not through SetState, so that nobody is notified of the passing state.
  // CheckActive treats dsOpening as closed, which stops record operations from running on a
  // half-open cursor.
  FState = dsOpening;
  // Must be read before InternalOpen, which may add fields of its own: the flag tells whether the
  // dataset had none when the opening began.
  FDefaultFields = FFields.GetCount() == 0;
  try {
    InternalOpen();
    FInternalOpenComplete = true;
    UpdateBufferCount();
    ClearBuffers();
    InternalFirst();
    GetNextRecords();
    // Reading the first record cleared both flags. The cursor now stands at the start, and an
    // empty result is at its start and its end at once.
    FBOF = true;
    FEOF = FRecordCount == 0;
  } catch (...) {
    FState = saved;
    try {
      CloseCursor();
    } catch (...) {
      // The error of the open is the one to report.
    }
    throw;
  }
  FState = saved;
}

void TDataSet::CloseCursor() {
  FInternalOpenComplete = false;
  FreeBuffers();
  InternalClose();
  FDefaultFields = false;
}

// Reads the definitions from the open cursor if there is one. Otherwise it passes through
// dsOpening for the query and closes the cursor afterwards, so a closed dataset is left closed
// whether or not the query succeeds.
void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  const TDataSetState saved = FState;
  FState = dsOpening;
  try {
    OpenCursor(true);
  } catch (...) {
    FState = saved;
    try {
      CloseCursor();
    } catch (...) {
    }
    throw;
  }
  FState = saved;
  CloseCursor();
}

void TDataSet::CheckActive() const {
  if (FState == dsInactive || FState == dsOpening)
    DatabaseError(SDataSetClosed, const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const {
  if (GetActive()) DatabaseError(SDataSetOpen, const_cast<TDataSet*>(this));
}

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) DatabaseError(SDataSetReadOnly, const_cast<TDataSet*>(this));
}

// A real change of state also clears FModified, so an edit starts unmodified and a post or cancel
// leaves no mark behind. Setting the state it already has does nothing and sends no event.
void TDataSet::SetState(TDataSetState value) {
  if (FState == value) return;
  FState = value;
  FModified = false;
  DataEvent(deUpdateState, 0);
}

// Switches state without an event and raises the depth that makes DataEvent stop short of the data
// sources. Each call needs a matching RestoreState with the returned value, also when an exception
// passes; otherwise the sources stay silent.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
  const TDataSetState old = FState;
  FState = value;
  ++FTempStateDepth;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) {
  FState = value;
  if (FTempStateDepth > 0) --FTempStateDepth;
}

// ---------------------------------------------------------------------------------------------
// Fields

TField* TDataSet::FieldByName(const AnsiString& fieldName) const {
  return FFields.FieldByName(fieldName);
}

void TDataSet::GetFieldList(std::vector<TField*>& list, const AnsiString& fieldNames) const {
  list.clear();
  for (const AnsiString& name : orv::ExtractFieldNames(fieldNames)) list.push_back(FieldByName(name));
}

// One name yields the plain value, several yield a zero-based variant array in the order of the
// names: "Id;Name" gives elements 0 and 1.
Variant TDataSet::GetFieldValues(const AnsiString& fieldNames) const {
  std::vector<TField*> fields;
  GetFieldList(fields, fieldNames);
  if (fields.size() == 1) return fields[0]->GetAsVariant();
  Variant result = VarArrayCreate(0, static_cast<Integer>(fields.size()) - 1, varVariant);
  for (std::size_t i = 0; i < fields.size(); ++i)
    result.PutElement(static_cast<Integer>(i), fields[i]->GetAsVariant());
  return result;
}

// An array is dealt out from its own lower bound until either fields or elements run out, so two
// values for three fields leave the third alone. A value that is not an array goes to the first
// field even when several are named.
void TDataSet::SetFieldValues(const AnsiString& fieldNames, const Variant& value) {
  std::vector<TField*> fields;
  GetFieldList(fields, fieldNames);
  if (fields.size() == 1 && !VarIsArray(value)) {
    fields[0]->SetAsVariant(value);
    return;
  }
  if (!VarIsArray(value)) {
    if (!fields.empty()) fields[0]->SetAsVariant(value);
    return;
  }
  const Integer low = VarArrayLowBound(value, 1);
  const Integer high = VarArrayHighBound(value, 1);
  for (std::size_t i = 0; i < fields.size() && low + static_cast<Integer>(i) <= high; ++i)
    fields[i]->SetAsVariant(value.GetElement(low + static_cast<Integer>(i)));
}

void TDataSet::CreateFields() {
  for (Integer i = 0; i < FFieldDefs.GetCount(); ++i) {
    TFieldDef* def = FFieldDefs[i];
    // Definitions whose type has no field class are passed over, so the dataset still opens with
    // the fields it can represent.
    if (!DefaultFieldClass(def->GetDataType())) continue;
    def->CreateField(this);
  }
}

void TDataSet::DestroyFields() {
  // Runs backwards so that a field leaving the list as it is freed does not shift those still to
  // be visited. Fields owned by another component are kept.
  for (Integer i = FFields.GetCount() - 1; i >= 0; --i) {
    TField* field = FFields[i];
    if (field->GetOwner() == this) field->Free();
  }
}

// Lays out the calculated part of the record. Each calculated or lookup field takes its data size
// plus one byte: sizes 4 and 20 get offsets 0 and 5, and the total becomes 26. Internally
// calculated fields set the flag but take no room here. Unbinding leaves the size at zero.
void TDataSet::BindFields(bool binding) {
  FCalcFieldsSize = 0;
  FHasCalcFields = false;
  for (TField* field : FFields) field->Bind(binding);
  if (!binding) return;
  for (TField* field : FFields) {
    switch (field->GetFieldKind()) {
      case fkCalculated:
      case fkLookup:
        field->SetOffset(FCalcFieldsSize);
        FCalcFieldsSize += field->GetDataSize() + 1;
        FHasCalcFields = true;
        break;
      case fkInternalCalc:
        FHasCalcFields = true;
        break;
      default:
        break;
    }
  }
}

bool TDataSet::GetFieldData(TField* field, void* buffer) { return false; }

bool TDataSet::GetFieldText(TField* field, AnsiString& value) {
  // Zeroed first, so that the text ends inside the result whatever the descendant writes.
  const std::size_t size = static_cast<std::size_t>(field->GetDataSize());
  value.assign(size, '\0');
  if (!GetFieldData(field, value.data())) {
    value.clear();
    return false;
  }
  // The field's size bounds the search, so a value that fills the whole buffer with no terminator
  // is taken at full length, while "abc" in a buffer of ten is cut to three characters.
  value.resize(strnlen(value.data(), size));
  return true;
}

void TDataSet::SetFieldData(TField* field, const void* buffer) {}

TStream* TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) { return nullptr; }

// Returns the number of bytes read. An unknown field number or a missing stream gives 0 and leaves
// the caller's buffer as it was; otherwise the buffer is resized to the whole stream, which is
// freed on every way out.
Integer TDataSet::GetBlobFieldData(Integer fieldNo, std::vector<Byte>& buffer) {
  TField* field = FieldByNumber(fieldNo);
  if (!field) return 0;
  std::unique_ptr<TStream, orv::FreeDeleter> stream(CreateBlobStream(field, bmRead));
  if (!stream) return 0;
  const Int64 size = stream->GetSize();
  buffer.resize(static_cast<std::size_t>(size));
  return size > 0 ? stream->Read(buffer.data(), static_cast<Integer>(size)) : 0;
}

// Picks the record that field access refers to in each state. Calculations look at the buffer
// being calculated and filters at the spare record in FTempBuffer, so neither disturbs the active
// row. Null means there is no record, as when browsing an empty dataset or while closed or
// opening.
TRecordBuffer TDataSet::GetActiveRecordBuffer() const {
  switch (FState) {
    case dsBrowse:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsSetKey:
      return ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc:
      return FCalcBuffer;
    case dsFilter:
      return FTempBuffer;
    default:
      return nullptr;
  }
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  // Insert on an empty dataset and Append overwrite this flag afterwards, so the call to
  // InitRecord has to come before theirs.
  SetBookmarkFlag(buffer, bfInserted);
}

// Points the calculation at any buffer, not just the active one. The previous buffer and state are
// kept in locals and restored on an exception too, so a calculation started from within another
// returns to the outer one intact.
void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (!FHasCalcFields) return;
  const TDataSetState saved = SetTempState(dsCalcFields);
  const TRecordBuffer savedBuffer = FCalcBuffer;
  FCalcBuffer = buffer;
  try {
    ClearCalcFields(buffer);
    CalculateFields(buffer);
  } catch (...) {
    FCalcBuffer = savedBuffer;
    RestoreState(saved);
    throw;
  }
  FCalcBuffer = savedBuffer;
  RestoreState(saved);
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  // Lookup fields are resolved before the event, so a handler of OnCalcFields can use their
  // values.
  for (TField* field : FFields)
    if (field->GetFieldKind() == fkLookup) field->CalcLookupValue();
  DoOnCalcFields();
}

void TDataSet::InternalHandleException() {}

// The base step refuses a record in which a required, writable data field is null. A descendant
// that overrides this without calling it loses the check. The field gets the focus before the
// throw so that the user lands on the gap.
void TDataSet::InternalPost() {
  for (TField* field : FFields) {
    if (field->GetRequired() && !field->GetReadOnly() && field->GetFieldKind() == fkData &&
        field->GetIsNull()) {
      field->FocusControl();
      DatabaseErrorFmt(SFieldRequired, {field->GetDisplayName()}, this);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The buffer ring

void TDataSet::FreeBuffers() {
  for (TRecordBuffer& buffer : FBuffers)
    if (buffer) FreeRecordBuffer(buffer);
  // After this the list is empty and the temporary buffer is null, so calling the method again is
  // harmless. Resetting the counters at the end keeps row indexes from outliving the buffers they
  // refer to.
  FBuffers.clear();
  if (FTempBuffer) FreeRecordBuffer(FTempBuffer);
  FTempBuffer = nullptr;
  FCalcBuffer = nullptr;
  FBufferCount = 0;
  ClearBuffers();
}

// The ring is as large as the biggest window among the data links, and at least one record: links
// asking for 1, 10 and 4 give 10. On a closed cursor nothing is allocated, since opening calls
// this again.
void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  Integer count = 1;
  for (TDataSource* source : FDataSources)
    for (TDataLink* link : source->FDataLinks) count = std::max(count, link->FBufferCount);
  SetBufferCount(count);
}

// Once allocated, the ring holds one buffer more than FBufferCount. The one at index FRecordCount
// is spare, and each fetch reads into it before any visible row is given up.
void TDataSet::SetBufferCount(Integer value) {
  if (value < 1) value = 1;
  if (!FTempBuffer) FTempBuffer = AllocRecordBuffer();
  if (FBuffers.empty()) {
    FBuffers.reserve(value + 1);
    for (Integer i = 0; i <= value; ++i) FBuffers.push_back(AllocRecordBuffer());
    FBufferCount = value;
    ClearBuffers();
    return;
  }
  if (value == FBufferCount) return;
  if (value > FBufferCount) {
    for (Integer i = FBufferCount; i < value; ++i) FBuffers.push_back(AllocRecordBuffer());
    FBufferCount = value;
    if (FRecordCount > 0) {
      // New room is filled with following records first, then with earlier ones. Each earlier
      // record pushes the rows down by one, hence the active row moves by the number added.
      GetNextRecords();
      const Integer added = GetPriorRecords();
      FActiveRecord += added;
      if (FCurrentRecord >= FRecordCount) FCurrentRecord = -1;
    }
    return;
  }
  // Shrinking: keep the active record inside the ring, dropping records at the front first.
  const Integer drop = std::max(0, FActiveRecord - (value - 1));
  // Going from 5 rows to 3 with row 4 active gives a drop of 2: the first two buffers rotate to
  // the back, the active row becomes 2, and the surplus buffers are then freed from the back. The
  // active record itself is kept.
  if (drop > 0) {
    std::rotate(FBuffers.begin(), FBuffers.begin() + drop, FBuffers.end());
    FActiveRecord -= drop;
    FRecordCount -= drop;
    FCurrentRecord = FCurrentRecord >= drop ? FCurrentRecord - drop : -1;
  }
  FRecordCount = std::min(FRecordCount, value);
  if (FCurrentRecord >= FRecordCount) FCurrentRecord = -1;
  while (static_cast<Integer>(FBuffers.size()) > value + 1) {
    FreeRecordBuffer(FBuffers.back());
    FBuffers.pop_back();
  }
  FBufferCount = value;
}

// With no rows, both the start and end flags are set, and -1 says that the cursor stands on no
// known row.
void TDataSet::ClearBuffers() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = true;
  FEOF = true;
}

void TDataSet::ActivateBuffers() {
  FRecordCount = 1;
  FActiveRecord = 0;
  FCurrentRecord = 0;
  FBOF = false;
  FEOF = false;
}

// Moves the descendant's cursor to a row of the ring, and skips the work if it is already there.
// The row's bookmark flag decides how: ordinary and inserted rows by their record, the two
// boundary flags by going to the first or last position. The index must be a valid row.
void TDataSet::SetCurrentRecord(Integer index) {
  if (FCurrentRecord == index) return;
  const TRecordBuffer buffer = FBuffers[index];
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  FCurrentRecord = index;
}

void TDataSet::UpdateCursorPos() {
  if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

// Takes one buffer out and puts it in at another index, shifting those between; only pointers
// move. In A, B, C, D a move from 0 to 3 gives B, C, D, A. FCurrentRecord follows its record, so a
// cursor on C goes from row 2 to row 1.
void TDataSet::MoveBuffer(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  const TRecordBuffer buffer = FBuffers[curIndex];
  if (curIndex < newIndex) {
    std::move(FBuffers.begin() + curIndex + 1, FBuffers.begin() + newIndex + 1,
              FBuffers.begin() + curIndex);
    if (FCurrentRecord == curIndex)
      FCurrentRecord = newIndex;
    else if (FCurrentRecord > curIndex && FCurrentRecord <= newIndex)
      --FCurrentRecord;
  } else {
    std::move_backward(FBuffers.begin() + newIndex, FBuffers.begin() + curIndex,
                       FBuffers.begin() + curIndex + 1);
    if (FCurrentRecord == curIndex)
      FCurrentRecord = newIndex;
    else if (FCurrentRecord >= newIndex && FCurrentRecord < curIndex)
      ++FCurrentRecord;
  }
  FBuffers[newIndex] = buffer;
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (FRecordCount > 0) {
    SetCurrentRecord(FRecordCount - 1);
    // A record inserted before another stands on that other record's bookmark: the cursor is
    // already on the record that follows it.
    if (FState == dsInsert && FCurrentRecord == FActiveRecord &&
        GetBookmarkFlag(ActiveBuffer()) == bfInserted)
      mode = gmCurrent;
  }
  // Reads into the spare buffer, so a failed read leaves every visible row as it was.
  const bool ok = GetRecord(FBuffers[FRecordCount], mode, true) == grOK;
  if (ok) {
    if (FRecordCount == 0) {
      ActivateBuffers();
    } else {
      // Below capacity the spare simply becomes the last row. In a full ring of three, A, B, C
      // with D just read turns into B, C, D, and the buffer of A becomes the spare.
      if (FRecordCount < FBufferCount)
        ++FRecordCount;
      else
        MoveBuffer(0, FRecordCount);
      FCurrentRecord = FRecordCount - 1;
    }
  } else {
    CursorPosChanged();
  }
  return ok;
}

// The mirror image of GetNextRecord: the record read goes to row 0 and pushes the others down. In
// a full ring the last row falls into the spare place, and the count stays the same.
bool TDataSet::GetPriorRecord() {
  if (FRecordCount > 0) SetCurrentRecord(0);
  const bool ok = GetRecord(FBuffers[FRecordCount], gmPrior, true) == grOK;
  if (ok) {
    if (FRecordCount == 0) {
      ActivateBuffers();
    } else {
      MoveBuffer(FRecordCount, 0);
      if (FRecordCount < FBufferCount) ++FRecordCount;
      FCurrentRecord = 0;
    }
  } else {
    CursorPosChanged();
  }
  return ok;
}

Integer TDataSet::GetNextRecords() {
  Integer count = 0;
  while (FRecordCount < FBufferCount && GetNextRecord()) ++count;
  return count;
}

Integer TDataSet::GetPriorRecords() {
  Integer count = 0;
  while (FRecordCount < FBufferCount && GetPriorRecord()) ++count;
  return count;
}

void TDataSet::SetActiveRecord(Integer value) {
  // Out of range values are ignored. The lower limit of one lets row 0 be set while the ring is
  // empty.
  if (value >= 0 && value < std::max(FRecordCount, 1)) FActiveRecord = value;
}

// Rebuilds the ring around the record the cursor stands on. Exact mode raises an error if that
// record is gone. Otherwise the next and then the previous record are tried, which is how the row
// after a deleted one takes its place, and if none can be read the ring becomes empty.
void TDataSet::Resync(TResyncMode mode) {
  const Integer slot = FRecordCount;
  if (mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(FBuffers[slot], gmCurrent, true) != grOK) DatabaseError(SRecordNotFound, this);
  } else if (GetRecord(FBuffers[slot], gmCurrent, false) != grOK &&
             GetRecord(FBuffers[slot], gmNext, false) != grOK &&
             GetRecord(FBuffers[slot], gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // Rows wanted above the current record: centred in a ring of 10 that is (10 - 1) / 2 = 4,
  // otherwise as many as stood there before. Taken now, because ActivateBuffers resets the active
  // row.
  const Integer before = mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  std::swap(FBuffers[0], FBuffers[slot]);
  ActivateBuffers();
  Integer got = 0;
  while (got < before && GetPriorRecord()) ++got;
  FActiveRecord = got;
  GetNextRecords();
  // Near the end fewer records follow the current one than the rows below it: those rows take
  // the records before instead and the current record moves down, so that the ring holds as many
  // records as it can (a multi-row control shows a whole page, not the few rows from the top
  // down to the current record).
  if (FRecordCount < FBufferCount) FActiveRecord += GetPriorRecords();
  DataEvent(deDataSetChange, 0);
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    // InternalFirst has to leave the cursor before the first record, since the fetch that follows
    // asks for the next one.
    InternalFirst();
    GetNextRecords();
  } catch (...) {
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  // Set again because fetching a record cleared it. The end flag is left clear even if all records
  // fit in the ring; it is set when MoveBy tries to go past the last one.
  FBOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    // InternalLast has to leave the cursor behind the last record, so that the first backward
    // fetch returns it. The ring then fills upwards and the last row is made active.
    InternalLast();
    GetPriorRecords();
  } catch (...) {
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  FActiveRecord = std::max(FRecordCount - 1, 0);
  FEOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// Returns the signed number of records really moved, which may be less than asked. With three full
// rows, the last one active and one record left, MoveBy(2) fetches once, sets the end flag on the
// second try and returns 1. The scroll events fire even if nothing moves.
Integer TDataSet::MoveBy(Integer distance) {
  CheckBrowseMode();
  Integer result = 0;
  DoBeforeScroll();
  if ((distance > 0 && !FEOF) || (distance < 0 && !FBOF)) {
    FBOF = false;
    FEOF = false;
    const Integer oldRecordCount = FRecordCount;
    Integer shift = 0;
    // If the number of rows is unchanged, a scroll event with the shift of the window is enough.
    // If rows were added, the sources are told of a full change. The exception path uses it too,
    // as some steps may already have been made.
    auto notify = [&] {
      if (FRecordCount != oldRecordCount)
        DataEvent(deDataSetChange, 0);
      else
        DataEvent(deDataSetScroll, shift);
    };
    try {
      while (distance > 0) {
        if (FActiveRecord < FRecordCount - 1) {
          ++FActiveRecord;
        } else {
          const bool full = FRecordCount == FBufferCount;
          if (!GetNextRecord()) {
            FEOF = true;
            break;
          }
          if (full) ++shift;
          FActiveRecord = FRecordCount - 1;
        }
        --distance;
        ++result;
      }
      while (distance < 0) {
        if (FActiveRecord > 0) {
          --FActiveRecord;
        } else {
          if (!GetPriorRecord()) {
            FBOF = true;
            break;
          }
          --shift;
          FActiveRecord = 0;
        }
        ++distance;
        --result;
      }
    } catch (...) {
      notify();
      throw;
    }
    notify();
  }
  DoAfterScroll();
  return result;
}

void TDataSet::Refresh() {
  // BeforeRefresh comes first: its handler sees an open edit before the refresh posts or
  // cancels it.
  DoBeforeRefresh();
  CheckBrowseMode();
  UpdateCursorPos();
  try {
    InternalRefresh();
  } catch (...) {
    // The ring is rebuilt after a failed refresh too, so the rows match what the cursor can still
    // deliver.
    Resync({});
    throw;
  }
  Resync({});
  DoAfterRefresh();
}

// ---------------------------------------------------------------------------------------------
// Editing

template <class TOperation>
void TDataSet::RunWithErrorEvent(const TDataSetErrorEvent& handler, TOperation operation) {
  // Repeats the operation until it succeeds or the handler gives up, so it must bear being run
  // again from its start. The action is preset to daFail, which means a handler that changes
  // nothing lets the error through. Abort becomes an EAbort, and any other answer tries again.
  // Errors other than EDatabaseError pass without a question.
  for (;;) {
    try {
      operation();
      return;
    } catch (EDatabaseError& e) {
      if (!handler) throw;
      TDataAction action = daFail;
      handler(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort("");
    }
  }
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  // There is no record to edit in an empty dataset, so editing turns into inserting.
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  RunWithErrorEvent(FOnEditError, [this] {
    UpdateCursorPos();
    InternalEdit();
  });
  // Calculated fields are brought up to date before the state changes, and the state changes after
  // InternalEdit has succeeded, so a refused edit leaves the dataset browsing.
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // If OnNewRecord fails, the new row must not stay: the dataset returns to browsing and Resync
    // reads the ring afresh from the cursor.
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  // Defaults assigned in OnNewRecord count as field changes and set this flag. Clearing it here
  // means a record the user never touched is cancelled, not posted, by CheckBrowseMode.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  AnsiString before;
  // The new row will stand at the active record's bookmark, which must be copied before the
  // buffers move and the active row belongs to the new record.
  if (FRecordCount > 0 && FBookmarkSize > 0) {
    before.assign(static_cast<std::size_t>(FBookmarkSize), '\0');
    GetBookmarkData(ActiveBuffer(), before.data());
  }
  const bool hadRecords = FRecordCount > 0;
  // Brings the spare buffer in at the active row: A, B, C with B active becomes A, new, B, C. If
  // the ring was full, C drops out into the spare place.
  MoveBuffer(FRecordCount, FActiveRecord);
  const TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (!hadRecords)
    SetBookmarkFlag(buffer, bfBOF);
  else if (!before.empty())
    SetBookmarkData(buffer, before.data());
  if (FRecordCount < FBufferCount) ++FRecordCount;
  // The cursor's row may have been the one pushed out of the ring, and its index would then point
  // at the spare buffer.
  if (FCurrentRecord >= FRecordCount) FCurrentRecord = -1;
  if (!hadRecords) {
    FBOF = false;
    FEOF = false;
  }
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  const TRecordBuffer buffer = FBuffers[0];
  InitRecord(buffer);
  // The flag must be in place before GetPriorRecords, which positions the cursor by it: it goes to
  // the end and reads back from there. With a ring of four, up to three existing records land
  // above the new one.
  SetBookmarkFlag(buffer, bfEOF);
  FRecordCount = 1;
  FBOF = false;
  // EOF stays set: the new record stands past the last one, which is how a data-aware control
  // tells an append from an insert.
  GetPriorRecords();
  FActiveRecord = FRecordCount - 1;
  // Reading the earlier records moved the cursor away from the end, so it is put back before the
  // descendant starts the insert.
  InternalLast();
  FCurrentRecord = FActiveRecord;
  InternalInsert();
  EndInsertAppend();
}

// UpdateRecord first lets the controls write pending input into the fields; it raises an error if
// the dataset is not being edited. If posting fails, the state is still edit or insert, so the
// input is kept and can be corrected.
void TDataSet::Post() {
  UpdateRecord();
  if (FState != dsEdit && FState != dsInsert) {
    if (FState == dsSetKey) SetState(dsBrowse);
    return;
  }
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  RunWithErrorEvent(FOnPostError, [this] {
    UpdateCursorPos();
    InternalPost();
  });
  SetState(dsBrowse);
  Resync({});
  DoAfterPost();
}

// Does nothing while browsing. Cancelling an insert also fires the scroll events, because the
// active record changes back from the new row to an existing one.
void TDataSet::Cancel() {
  if (FState == dsSetKey) {
    SetState(dsBrowse);
    return;
  }
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  const bool doScroll = FState == dsInsert;
  if (doScroll) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync({});
  DoAfterCancel();
  if (doScroll) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  // A record still being inserted is not stored yet, so deleting it amounts to cancelling.
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError(SDataSetEmpty, this);
  CheckCanModify();
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  RunWithErrorEvent(FOnDeleteError, [this] {
    UpdateCursorPos();
    InternalDelete();
  });
  SetState(dsBrowse);
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

// Called before each move or new edit, to settle an open one. UpdateRecord runs before FModified
// is tested, since input still held in a control may be what sets it; a changed record is then
// posted and an unchanged one cancelled. A failing post throws and so stops the caller's
// operation.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (FModified)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    DatabaseError(SNotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  InternalInitRecord(ActiveBuffer());
  // Key entry skips the calculation, as DataEvent does for field changes in that state.
  if (FState != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmarkStr TDataSet::GetBookmarkStr() const {
  // An empty result means that there is no bookmark: the dataset does not support them, no record
  // is active, or the row is not flagged bfCurrent, such as one being inserted.
  if (FBookmarkSize <= 0) return TBookmarkStr();
  const TRecordBuffer buffer = GetActiveRecordBuffer();
  auto* self = const_cast<TDataSet*>(this);
  if (!buffer || self->GetBookmarkFlag(buffer) != bfCurrent) return TBookmarkStr();
  TBookmarkStr result(static_cast<std::size_t>(FBookmarkSize), '\0');
  self->GetBookmarkData(buffer, result.data());
  return result;
}

// An empty bookmark is ignored. The length is checked before the descendant sees the data, because
// it reads a whole bookmark from the raw pointer. The record must then be found exactly, and it is
// shown in the middle of the ring.
void TDataSet::SetBookmarkStr(const TBookmarkStr& value) {
  if (value.empty()) return;
  CheckBrowseMode();
  if (static_cast<Integer>(value.size()) < FBookmarkSize) DatabaseError(SBookmarkNotFound, this);
  DoBeforeScroll();
  InternalGotoBookmark(reinterpret_cast<TBookmark>(value.data()));
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmarkStr& bookmark) {
  // These tests also protect the raw pointer below, which carries no length.
  if (bookmark.empty() || static_cast<Integer>(bookmark.size()) < FBookmarkSize || !GetActive())
    return false;
  return BookmarkValid(reinterpret_cast<TBookmark>(bookmark.data()));
}

Integer TDataSet::CompareBookmarks(const TBookmarkStr& bookmark1, const TBookmarkStr& bookmark2) {
  // A bookmark shorter than this dataset's is none of its bookmarks: it orders as an absent one,
  // and the descendant, which reads a whole bookmark, is not asked about it.
  const auto absent = [this](const TBookmarkStr& bookmark) {
    return bookmark.empty() || static_cast<Integer>(bookmark.size()) < FBookmarkSize;
  };
  // Absent bookmarks are equal to each other and come before any real one.
  if (absent(bookmark1)) return absent(bookmark2) ? 0 : -1;
  if (absent(bookmark2)) return 1;
  const Integer r = CompareBookmarks(reinterpret_cast<TBookmark>(bookmark1.data()),
                                     reinterpret_cast<TBookmark>(bookmark2.data()));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Filter properties: stored here, installed by descendants.

void TDataSet::SetFiltered(bool value) { FFiltered = value; }
void TDataSet::SetFilterOptions(TFilterOptions value) { FFilterOptions = value; }
void TDataSet::SetFilterText(const AnsiString& value) { FFilterText = value; }
void TDataSet::SetOnFilterRecord(TFilterRecordEvent value) { FOnFilterRecord = value; }

// ---------------------------------------------------------------------------------------------
// Locate and Lookup

namespace {

bool IsTextField(const TField* field) {
  switch (field->GetDataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
      return true;
    default:
      return false;
  }
}

bool FieldMatches(const TField* field, const Variant& key, TLocateOptions options) {
  // A null or empty key matches a null field, and a null field matches no other key.
  if (VarIsNull(key) || VarIsEmpty(key)) return field->GetIsNull();
  if (field->GetIsNull()) return false;
  if (IsTextField(field)) {
    AnsiString text = field->GetAsString();
    const AnsiString keyText = VarToStr(key);
    // Cuts the field's text to the key's length, so the key "Sm" matches "Smith". A text shorter
    // than the key is left as it is and does not match.
    if (options.Contains(loPartialKey) && text.size() > keyText.size())
      text.resize(keyText.size());
    return options.Contains(loCaseInsensitive) ? AnsiCompareText(text, keyText) == 0
                                               : AnsiCompareStr(text, keyText) == 0;
  }
  // A key that cannot be compared with the field's type counts as no match, so the scan goes on to
  // the next record and does not end in an error.
  try {
    return VarCompareValue(field->GetAsVariant(), key) == vrEqual;
  } catch (const EVariantError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  }
}

}  // namespace

// A single field accepts a plain value or the first element of an array. Several fields need an
// array with at least as many elements; surplus elements are ignored, and every field has to match
// its own.
bool TDataSet::RecordMatches(const std::vector<TField*>& fields, const Variant& keyValues,
                             TLocateOptions options) {
  if (fields.size() == 1) {
    if (VarIsArray(keyValues))
      return FieldMatches(fields[0], keyValues.GetElement(VarArrayLowBound(keyValues, 1)), options);
    return FieldMatches(fields[0], keyValues, options);
  }
  if (!VarIsArray(keyValues)) return false;
  const Integer low = VarArrayLowBound(keyValues, 1);
  if (VarArrayHighBound(keyValues, 1) - low + 1 < static_cast<Integer>(fields.size())) return false;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!FieldMatches(fields[i], keyValues.GetElement(low + static_cast<Integer>(i)), options))
      return false;
  return true;
}

// Scans the cursor from its first record for a match, reading each record into a spare buffer
// of the ring that stands in for the active one, so that neither the ring nor the data links
// see the scan. Found and `syncCursor`: the found record becomes current.
bool TDataSet::LocateRecord(const AnsiString& keyFields, const Variant& keyValues,
                            TLocateOptions options, bool syncCursor, const AnsiString* resultFields,
                            Variant* result) {
  CheckBrowseMode();
  // Both lists of names are resolved before the scan starts, while the ring is still in its normal
  // order.
  std::vector<TField*> fields;
  GetFieldList(fields, keyFields);
  std::vector<TField*> results;
  if (resultFields) GetFieldList(results, *resultFields);
  if (IsEmpty()) return false;
  if (syncCursor) DoBeforeScroll();
  const Integer slot = FRecordCount;
  // With the spare buffer in the active place, the ordinary field access used by the comparison
  // reads the record being scanned, and the original active record waits untouched in the spare
  // place.
  std::swap(FBuffers[FActiveRecord], FBuffers[slot]);
  CursorPosChanged();
  bool found = false;
  try {
    InternalFirst();
    while (GetRecord(FBuffers[FActiveRecord], gmNext, true) == grOK) {
      if (RecordMatches(fields, keyValues, options)) {
        found = true;
        break;
      }
    }
    // The results have to be read now, while the found record still stands in the active place;
    // the swap below takes it away.
    if (found && result) {
      if (results.size() == 1) {
        *result = results[0]->GetAsVariant();
      } else {
        *result = VarArrayCreate(0, static_cast<Integer>(results.size()) - 1, varVariant);
        for (std::size_t i = 0; i < results.size(); ++i)
          result->PutElement(static_cast<Integer>(i), results[i]->GetAsVariant());
      }
    }
  } catch (...) {
    // The active record goes back to its row on failure too, or the ring would show a scanned
    // record in its place.
    std::swap(FBuffers[FActiveRecord], FBuffers[slot]);
    CursorPosChanged();
    throw;
  }
  std::swap(FBuffers[FActiveRecord], FBuffers[slot]);
  CursorPosChanged();
  // The swap changed the buffers but not the descendant's cursor, which still stands on the match,
  // so an exact Resync can read it and centre the ring on it.
  if (found && syncCursor) {
    Resync({rmExact, rmCenter});
    DoAfterScroll();
  }
  return found;
}

bool TDataSet::Locate(const AnsiString& keyFields, const Variant& keyValues,
                      TLocateOptions options) {
  return LocateRecord(keyFields, keyValues, options, true, nullptr, nullptr);
}

// Leaves the active record where it is and fires no scroll events. Null comes back when nothing
// matches; several result fields come back as an array.
Variant TDataSet::Lookup(const AnsiString& keyFields, const Variant& keyValues,
                         const AnsiString& resultFields) {
  Variant result = Null();
  if (!LocateRecord(keyFields, keyValues, {}, false, &resultFields, &result)) return Null();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Data sources and notification

void TDataSet::AddDataSource(TDataSource* dataSource) {
  FDataSources.push_back(dataSource);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
  auto it = std::find(FDataSources.begin(), FDataSources.end(), dataSource);
  if (it != FDataSources.end()) FDataSources.erase(it);
  // A source that leaves may have been the one with the largest window, so the ring is measured
  // again. During destruction the buffers are already freed and must not be allocated anew.
  if (!GetComponentState().Contains(csDestroying)) UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) const {
  return std::find(FDataSources.begin(), FDataSources.end(), dataSource) != FDataSources.end();
}

void TDataSet::DisableControls() {
  // Calls nest, and the outermost one records the state against which EnableControls later
  // compares.
  if (FDisableCount == 0) {
    FDisableState = FState;
    FEnableEvent = deDataSetChange;
    FEventPending = false;
  }
  ++FDisableCount;
}

// Acts when the last nested call is undone; a surplus call is ignored. However many events were
// held back, the sources hear of at most one state change and one replayed event. The replay needs
// an active dataset at both ends.
void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount != 0) return;
  const bool pending = FEventPending;
  FEventPending = false;
  if (FState != FDisableState) DataEvent(deUpdateState, 0);
  if (pending && FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

void TDataSet::DataEvent(TDataEvent event, NativeInt info) {
  switch (event) {
    case deFieldChange: {
      // For this event info carries the field's address. Changes to calculated and lookup fields
      // do not mark the record as modified, since they are derived and not stored.
      auto* field = reinterpret_cast<TField*>(info);
      if (field && (field->GetFieldKind() == fkData || field->GetFieldKind() == fkInternalCalc))
        FModified = true;
      if (FState != dsSetKey && FAutoCalcFields && FHasCalcFields && !FBuffers.empty())
        GetCalcFields(ActiveBuffer());
      if (field) field->Change();
      break;
    }
    case dePropertyChange:
      FFieldDefs.SetUpdated(false);
      break;
    default:
      break;
  }
  // The work above still happens during a temporary state, but the sources are not told, so values
  // written while calculating do not make controls repaint.
  if (FTempStateDepth > 0) return;
  NotifySources(event, info);
}

void TDataSet::NotifySources(TDataEvent event, NativeInt info) {
  if (FDisableCount == 0) {
    // A source may leave the list while it is told; index each time.
    for (std::size_t i = 0; i < FDataSources.size(); ++i) FDataSources[i]->DataEvent(event, info);
    return;
  }
  switch (event) {
    case deUpdateState:
      // Closing while controls are disabled raises the replay to a layout change, and later lesser
      // events do not lower it. After disable, close, open and enable the state is the same as
      // before, yet the sources still get that layout change.
      if (FState == dsInactive) FEnableEvent = deLayoutChange;
      FEventPending = true;
      for (std::size_t i = 0; i < FDataSources.size(); ++i)
        FDataSources[i]->DataEvent(deDisabledStateChange, FState != dsInactive ? 1 : 0);
      break;
    case deLayoutChange:
      FEnableEvent = deLayoutChange;
      FEventPending = true;
      break;
    case deCheckBrowseMode:
    case deUpdateRecord:
    case deFocusControl:
      // Requests to the controls, not changes: nothing to replay.
      break;
    default:
      FEventPending = true;
      break;
  }
}

// Published properties, read and written by form descriptions.
namespace {

// The names are tied to the enumeration by position alone, so they must keep its order, and a new
// type has to be added at the same place in both.
const orv::EnumNames<TFieldType> kFieldTypeNames(
    "TFieldType",
    {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
     "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo",
     "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
     "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob",
     "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd"});
const orv::EnumNames<TFilterOption> kFilterOptionNames("TFilterOption", {"foCaseInsensitive", "foNoPartialCompare"});

// Field definitions are plain records kept by their list.
void PublishFieldDef(orv::Published<TFieldDef>& p) {
  using T = TFieldDef;
  p.Property("Name", &T::GetName, &T::SetName);
  p.Property("DataType", &T::GetDataType, &T::SetDataType).Default(ftUnknown);
  p.Property("Precision", &T::GetPrecision, &T::SetPrecision).Default(0);
  p.Property("Size", &T::GetSize, &T::SetSize).Default(0);
}
// Has to stand before kFieldDefsAccess, which takes it as an argument: objects at namespace scope
// in one source file are initialised in the order they are written.
const orv::PlainProperties<TFieldDef> kFieldDefProperties(&PublishFieldDef);
// The four functions count the definitions, fetch one by index, add a new one and clear the list,
// which is all the access object is given to handle the list by.
const orv::ListAccess<TFieldDefs, TFieldDef> kFieldDefsAccess(
    kFieldDefProperties, [](TFieldDefs& defs) { return defs.GetCount(); },
    [](TFieldDefs& defs, Integer i) { return defs.GetItem(i); },
    [](TFieldDefs& defs) { return defs.AddFieldDef(); }, [](TFieldDefs& defs) { defs.Clear(); });

}  // namespace

// Each kind of dataset publishes these itself (DataSetPublished.h).
const orv::CollectionAccess& orv::FieldDefsAccess() { return kFieldDefsAccess; }
