// The cxCustomData unit, continued: the custom data source and the provider that reads, edits,
// inserts and deletes records through it.

#include "components/data/cxCustomData.h"

#include <algorithm>

#include "components/data/cxCustomDataInternal.h"
#include "components/data/cxDataConsts.h"

using namespace orv::cxcustomdata_internal;

// ==== Custom data source =====================================================================

AnsiString TcxCustomDataSource::GetDisplayText(Pointer recordHandle, Pointer itemHandle) {
  // Only a failed variant conversion is turned into empty text here. Other exceptions from
  // GetValue go on to the caller.
  try {
    return VarToStr(GetValue(recordHandle, itemHandle));
  } catch (const EVariantError&) {
    return AnsiString();
  }
}

Boolean TcxCustomDataSource::GetInfoForCompare(Pointer recordHandle, Pointer itemHandle, Variant& value) {
  // There is no default way to compare, so a source must override this before CompareRecords meets
  // one of its ordinary records (index 0 or above). Otherwise the comparison ends in this error.
  RaiseControllerError(cxSDataCustomDataSourceInvalidCompare);
}

TcxCustomDataController* TcxCustomDataSource::GetDataController() const {
  TcxCustomDataProvider* provider = GetProvider();
  return provider ? provider->GetDataController() : nullptr;
}

// Reads back what AppendRecordHandle stored: the pointer is kept as a 64-bit integer in the record
// handles field and cast back here. Without a controller, that field or its value definition, the
// result is nullptr, as it is for a record whose stored value is null.
Pointer TcxCustomDataSource::GetRecordHandle(Integer recordIndex) {
  TcxCustomDataController* controller = GetDataController();
  TcxCustomDataField* field = controller ? controller->GetRecordHandlesField() : nullptr;
  if (!field || !field->GetValueDef()) return nullptr;
  const Variant value = controller->GetDataStorage()->FetchValue(recordIndex, field->GetValueDef());
  return value.IsNull() ? nullptr : reinterpret_cast<Pointer>(static_cast<NativeInt>(value.AsInt64()));
}

// A linear scan that fetches one stored value per record, so the cost grows with the record count.
// If two records carry the same handle, the lower index wins; -1 means not found.
Integer TcxCustomDataSource::GetRecordIndexByHandle(Pointer recordHandle) {
  TcxCustomDataController* controller = GetDataController();
  if (!controller) return -1;
  const Integer count = controller->GetDataStorage()->GetStoredRecordCount();
  for (Integer i = 0; i < count; ++i)
    if (GetRecordHandle(i) == recordHandle) return i;
  return -1;
}

Integer TcxCustomDataSource::AppendRecordHandle(Pointer recordHandle) {
  TcxCustomDataProvider* provider = GetProvider();
  return provider ? provider->AppendRecordHandle(recordHandle) : -1;
}

void TcxCustomDataSource::DataChanged() {
  // Iterates over a copy, because a provider that attaches or detaches while it is being notified
  // changes FProviders and would invalidate the loop's iterators.
  const std::vector<TcxCustomDataProvider*> providers = FProviders;
  for (TcxCustomDataProvider* provider : providers) {
    FCurrentProvider = provider;
    provider->DataChanged(dcTotal, -1, -1);
  }
  FCurrentProvider = nullptr;
}

// Each SetCustomDataSource(nullptr) takes the provider out of FProviders through DetachFromSource,
// which is what makes the loop end. Afterwards no provider in the list is left pointing at the
// destroyed source.
void TcxCustomDataSource::BeforeDestruction() {
  while (!FProviders.empty()) FProviders.back()->SetCustomDataSource(nullptr);
  inherited::BeforeDestruction();
}

// ==== Provider ===============================================================================

TcxCustomDataProvider::TcxCustomDataProvider(TcxCustomDataController* dataController)
    : FDataController(dataController) {}

// Gate for the calls into the source: it reports whether there is one and marks this provider as
// its current one. A source can serve several providers, so call this first whenever the source is
// about to be asked something. The mark is not put back afterwards; it stays until another
// provider enters, a DataChanged round ends or this provider detaches.
Boolean TcxCustomDataProvider::EnterSource() const {
  if (!FCustomDataSource) return false;
  FCustomDataSource->FCurrentProvider = const_cast<TcxCustomDataProvider*>(this);
  return true;
}

Pointer TcxCustomDataProvider::ItemHandle(TcxCustomDataField* field) const {
  return FCustomDataSource->GetItemHandle(field->GetIndex());
}

void TcxCustomDataProvider::CustomSort() {
  if (EnterSource()) FCustomDataSource->CustomSort();
}

Boolean TcxCustomDataProvider::IsCustomSorting() { return EnterSource() && FCustomDataSource->IsCustomSorting(); }

Boolean TcxCustomDataProvider::IsRecordIdSupported() { return EnterSource() && FCustomDataSource->IsRecordIdSupported(); }

Boolean TcxCustomDataProvider::CanDelete() { return FDataController->GetFilteredRecordCount() > 0; }

// Ends an edit or insert without saving. A negative FEditingRecordIndex equal to
// FNewItemRecordIndex means the new-item row's temporary record was being edited, so that record
// is removed from storage and the index goes back to 0, meaning none. Callers that still need the
// edited index or the values of that record have to take them first, as Post does.
void TcxCustomDataProvider::ResetEditing() {
  const Integer newItemRecord = FDataController->FNewItemRecordIndex;
  if (FEditingRecordIndex == newItemRecord && newItemRecord < 0 && FDataController->FDataStorage) {
    FDataController->FDataStorage->RemoveRecord(newItemRecord);
    FDataController->FNewItemRecordIndex = 0;
  }
  FEditingRecordIndex = cxNullEditingRecordIndex;
  FEditingRecordIndex1 = cxNullEditingRecordIndex;
  FEditingRecordIndex2 = cxNullEditingRecordIndex;
  FInserting = false;
  ResetChanging();
  ResetModified();
  FreeSavedRecord();
}

Integer TcxCustomDataProvider::AppendRecord() {
  if (!EnterSource()) return -1;
  Pointer handle = FCustomDataSource->AppendRecord();
  // The source may have registered the handle itself while appending. Looking it up first avoids
  // storing a second record for the same handle; only an unknown handle is added here.
  const Integer index = FCustomDataSource->GetRecordIndexByHandle(handle);
  return index != -1 ? index : AppendRecordHandle(handle);
}

void TcxCustomDataProvider::DeleteRecord(Integer recordIndex) {
  if (EnterSource()) FCustomDataSource->DeleteRecord(FCustomDataSource->GetRecordHandle(recordIndex));
}

Boolean TcxCustomDataProvider::GetDetailHasChildren(Integer recordIndex, Integer relationIndex) {
  return EnterSource() && FCustomDataSource->GetDetailHasChildren(recordIndex, relationIndex);
}

AnsiString TcxCustomDataProvider::GetDisplayText(Integer recordIndex, TcxCustomDataField* field) {
  if (!EnterSource()) return AnsiString();
  return FCustomDataSource->GetDisplayText(FCustomDataSource->GetRecordHandle(recordIndex), ItemHandle(field));
}

Variant TcxCustomDataProvider::GetRecordId(Integer recordIndex) {
  if (!EnterSource()) return Null();
  return FCustomDataSource->GetRecordId(FCustomDataSource->GetRecordHandle(recordIndex));
}

Variant TcxCustomDataProvider::GetValue(Integer recordIndex, TcxCustomDataField* field) {
  if (!EnterSource()) return Null();
  return FCustomDataSource->GetValue(FCustomDataSource->GetRecordHandle(recordIndex), ItemHandle(field));
}

TcxValueDefReader* TcxCustomDataProvider::CreateValueDefReader() { return GetValueDefReaderClass().Create(); }

Integer TcxCustomDataProvider::InsertRecord(Integer recordIndex) {
  if (!EnterSource()) return -1;
  // A source that can't insert at a position appends instead, so the returned index may differ
  // from recordIndex. StartInserting relies on the returned value for that reason. Registration of
  // the handle works as in AppendRecord.
  Pointer handle = FCustomDataSource->IsInsertSupported()
                       ? FCustomDataSource->InsertRecord(FCustomDataSource->GetRecordHandle(recordIndex))
                       : FCustomDataSource->AppendRecord();
  const Integer index = FCustomDataSource->GetRecordIndexByHandle(handle);
  return index != -1 ? index : AppendRecordHandle(handle);
}

// Compares ordinary records through the source and internal ones (negative index) through the
// storage, so the two kinds can be mixed in one call. Two internal records skip the source
// altogether.
Integer TcxCustomDataProvider::CompareRecords(Integer recordIndex1, Integer recordIndex2, TcxCustomDataField* field) {
  TcxDataStorage* storage = FDataController->GetDataStorage();
  TcxValueDef* def = field->GetValueDef();
  if (recordIndex1 < 0 && recordIndex2 < 0) return def ? storage->CompareRecordValues(recordIndex1, recordIndex2, def) : 0;
  auto valueOf = [&](Integer recordIndex, Variant& value) -> Boolean {
    if (recordIndex < 0) {
      value = def ? storage->FetchValue(recordIndex, def) : Null();
      return !value.IsNull();
    }
    // Without a source an ordinary record counts as having no value, the same as when
    // GetInfoForCompare returns false.
    if (!EnterSource()) return false;
    return FCustomDataSource->GetInfoForCompare(FCustomDataSource->GetRecordHandle(recordIndex), ItemHandle(field), value);
  };
  Variant v1, v2;
  const Boolean present1 = valueOf(recordIndex1, v1), present2 = valueOf(recordIndex2, v2);
  // A missing value sorts below a present one: with only the first present the result is 1, with
  // only the second -1, and two missing values are equal.
  if (!present1 || !present2) return present1 == present2 ? 0 : present1 ? 1 : -1;
  return CompareVariants(v1, v2);
}

Integer TcxCustomDataProvider::NativeCompare(Integer recordIndex1, Integer recordIndex2, TcxCustomDataField* field) {
  if (!EnterSource()) return 0;
  return FCustomDataSource->NativeCompareFunc(FCustomDataSource->GetRecordHandle(recordIndex1),
                                              FCustomDataSource->GetRecordHandle(recordIndex2), ItemHandle(field));
}

void TcxCustomDataProvider::SetRecordCount(Integer count) {
  if (EnterSource()) FCustomDataSource->SetRecordCount(count);
}

void TcxCustomDataProvider::SetValue(Integer recordIndex, TcxCustomDataField* field, const Variant& value) {
  if (EnterSource()) FCustomDataSource->SetValue(FCustomDataSource->GetRecordHandle(recordIndex), ItemHandle(field), value);
}

void TcxCustomDataProvider::ActiveChanged(Boolean active) {
  FDataController->ActiveChanged(active);
  ResetEditing();
}

// While FLockCount is above 0 the controller isn't told, but the editing state is still reset.
// FDataChangedLocked picks how much is dropped: when set, just the changing flag; otherwise the
// whole edit, including the new-item record and the saved copy. Post sets it so that a reload in
// the middle of a post can't remove the record it is copying from.
void TcxCustomDataProvider::DataChanged(TcxDataChange kind, Integer itemIndex, Integer recordIndex) {
  if (FLockCount == 0) FDataController->DataChanged(kind, itemIndex, recordIndex);
  if (FDataChangedLocked)
    ResetChanging();
  else
    ResetEditing();
}

// Scrolling drops just the changing flag; the edited record and its saved copy stay.
void TcxCustomDataProvider::DataScrolled(Integer distance) {
  FDataController->DataScrolled(distance);
  ResetChanging();
}

void TcxCustomDataProvider::LayoutChanged(Integer kind) { FDataController->LayoutChanged(kind); }

// Takes this provider out of the source's list and out of both its pointers, handing FProvider to
// the first provider left, or to nullptr. FCustomDataSource itself is left set, so the caller has
// to overwrite it straight afterwards.
void TcxCustomDataProvider::DetachFromSource() {
  if (!FCustomDataSource) return;
    auto& providers = FCustomDataSource->FProviders;
    providers.erase(std::remove(providers.begin(), providers.end(), this), providers.end());
    if (FCustomDataSource->FProvider == this) FCustomDataSource->FProvider = providers.empty() ? nullptr : providers.front();
    if (FCustomDataSource->FCurrentProvider == this) FCustomDataSource->FCurrentProvider = nullptr;
}

void TcxCustomDataProvider::SetCustomDataSource(TcxCustomDataSource* value) {
  if (!IsCustomDataSourceSupported() || value == FCustomDataSource) return;
  // Has to run before the assignment below, since it reads the old source from FCustomDataSource.
  DetachFromSource();
  FCustomDataSource = value;
  if (value) {
    value->FProviders.push_back(this);
    if (!value->FProvider) value->FProvider = this;
  }
  // A controller being destroyed needs just the link changed; rebuilding its structure is skipped.
  if (FDataController->IsDestroying()) return;
  // FInSetDataSource is true for exactly the duration of the rebuild. The catch block clears it
  // too, so a failed rebuild doesn't leave the controller believing that a source is still being
  // set.
  FDataController->FInSetDataSource = true;
  try {
    FDataController->RebuildStructure();
  } catch (...) {
    FDataController->FInSetDataSource = false;
    throw;
  }
  FDataController->FInSetDataSource = false;
}

Integer TcxCustomDataProvider::AppendRecordHandle(Pointer recordHandle) {
  TcxCustomDataField* field = FDataController->GetRecordHandlesField();
  // Checked before AddRecord, so that a controller without a usable handles field gets -1 and no
  // record is left behind without a handle.
  if (!FCustomDataSource || !field || !field->GetValueDef()) return -1;
  TcxDataStorage* storage = FDataController->GetDataStorage();
  const Integer index = storage->AddRecord();
  storage->StoreValue(index, field->GetValueDef(), Variant(static_cast<Int64>(reinterpret_cast<NativeInt>(recordHandle))));
  return index;
}

void TcxCustomDataProvider::LoadRecordHandles() {
  if (EnterSource()) FCustomDataSource->LoadRecordHandles();
}

// Keeps the values from before an edit in an internal record, from which Cancel restores them. The
// record is created on first use and reused until FreeSavedRecord; 0 in FSavedRecordIndex means
// there is none.
void TcxCustomDataProvider::CopyToSavedRecord(Integer recordIndex) {
  if (FSavedRecordIndex == 0) FSavedRecordIndex = FDataController->GetDataStorage()->AppendInternalRecord();
  FDataController->CopyRecordValues(recordIndex, FSavedRecordIndex);
}

void TcxCustomDataProvider::FreeSavedRecord() {
  if (FSavedRecordIndex == 0) return;
  const Integer index = FSavedRecordIndex;
  // Cleared before the removal, so that a nested call finds nothing to free and the record isn't
  // removed twice.
  FSavedRecordIndex = 0;
  if (FDataController->FDataStorage) FDataController->FDataStorage->RemoveRecord(index);
}

// ---- Editing ----

namespace {

// The grouping values of a record, one per grouping level (none without a record).
std::vector<Variant> GroupingValuesOf(TcxCustomDataController* controller, Integer recordIndex) {
  std::vector<Variant> values;
  TcxGroupingFieldList* grouping = controller->GetDataControllerInfo()->GetGroupingFieldList();
  // An index outside the record range, such as -1 for an empty view, gives an empty list, and
  // AssignItemValues then assigns no grouping values.
  if (recordIndex < 0 || recordIndex >= controller->GetRecordCount()) return values;
  for (Integer i = 0; i < grouping->Count(); ++i)
    values.push_back(controller->GetGroupingValue(recordIndex, grouping->GetItem(i).Field));
  return values;
}

}  // namespace

Boolean TcxCustomDataProvider::CanInitEditing(Integer recordIndex) {
  FDataController->CheckRecordRange(recordIndex);
  // Editing is entered once, while the changing flag is set on each call. UpdateData reads the
  // editor only when that flag is set.
  if (!IsEditing()) SetEditing();
  SetChanging();
  return true;
}

// Moves the value being typed from the editor into the record. FInUpdateData turns a nested call
// into a no-op, since storing the editor's value can lead back here, and the guard clears it even
// if the update fails.
void TcxCustomDataProvider::UpdateData() {
  if (FInUpdateData) return;
  FInUpdateData = true;
  ScopeExit reset{[this] { FInUpdateData = false; }};
  if (IsChanging()) FDataController->UpdateEditorValue();
}

void TcxCustomDataProvider::PostEditingData() {
  UpdateData();
  ResetChanging();
}

void TcxCustomDataProvider::GetEditValue(Integer recordIndex, TcxCustomDataField* field, TcxDataEditValueSource kind,
                                         Variant& value) {
  if (recordIndex == cxNullEditingRecordIndex) {
    // The output is cleared before the error is raised, so that a caller that catches it doesn't
    // go on with an old value.
    value = Null();
    RaiseControllerError(cxSDataRecordIndexError);
  }
  value = FDataController->GetFieldValue(recordIndex, field);
}

Boolean TcxCustomDataProvider::SetEditValue(Integer recordIndex, TcxCustomDataField* field, const Variant& value,
                                            TcxDataEditValueSource kind) {
  // Text that was cleared is stored as null, but just for evsText: an empty string arriving with
  // another kind is stored as it is.
  const Boolean emptyText = kind == evsText && (value.IsNull() || value.AsString().empty());
  FDataController->SetValue(recordIndex, field->GetIndex(), emptyText ? Null() : value);
  SetModified();
  return true;
}

// Unlike SetEditValue this doesn't call SetModified itself. The starting values of a new record go
// through here, so that they don't count as user input and Post(false) can still discard an
// untouched insert.
void TcxCustomDataProvider::AssignItemValue(Integer recordIndex, TcxCustomDataField* field, const Variant& value) {
  FDataController->SetValue(recordIndex, field->GetIndex(), value);
}

void TcxCustomDataProvider::AssignItemValues(Integer recordIndex, const std::vector<Variant>& groupingValues) {
  TcxGroupingFieldList* grouping = FDataController->GetDataControllerInfo()->GetGroupingFieldList();
  // The loop stops at the shorter of the two lists, because groupingValues is empty when there was
  // no record to take values from. DoNewRecord below runs either way and after the grouping
  // values, so its handlers see them and can replace them.
  if (grouping->Count() > 0 && FDataController->GetOptions().Contains(dcoAssignGroupingValues))
    for (Integer i = 0; i < grouping->Count() && std::size_t(i) < groupingValues.size(); ++i)
      AssignItemValue(recordIndex, grouping->GetItem(i).Field, groupingValues[std::size_t(i)]);
  FDataController->DoNewRecord(recordIndex);
}

void TcxCustomDataProvider::StartEditing() {
  TcxCustomDataController* controller = FDataController;
  // Typing in the new-item row starts an insert, not an edit. Once inserting, the call goes on
  // below.
  if (controller->IsNewItemRowEditing() && !IsInserting()) {
    Insert();
    return;
  }
  FEditingRecordIndex = controller->GetRecordIndexForEditing();
  if (FEditingRecordIndex >= 0) {
    FEditingRecordIndex1 = cxNullEditingRecordIndex;
    FEditingRecordIndex2 = cxNullEditingRecordIndex;
    // Remembers the record of a neighbouring row: the one below, or for the last row the one
    // above. With 10 rows, row 4 stores row 5's record in FEditingRecordIndex2 and row 9 stores
    // row 8's in FEditingRecordIndex1. A single row stores its own record.
    const Integer row = controller->GetFocusedRowIndex();
    if (row >= 0 && row < controller->GetRowCount()) {
      if (row < controller->GetRowCount() - 1)
        FEditingRecordIndex2 = controller->GetRowInfo(row + 1).RecordIndex;
      else
        FEditingRecordIndex1 = controller->GetRowInfo(row > 0 ? row - 1 : row).RecordIndex;
    }
  }
  // Grouped rows keep the edited record in its group through this copy: without it the record
  // is grouped as its neighbour below, and the last record of a group, whose neighbour below
  // opens the next group, moved into that group while it was edited.
  if (FEditingRecordIndex != cxNullEditingRecordIndex && !IsInserting() &&
      (!HasOpenDataSet() || controller->IsSmartRefresh() || controller->FInfo->IsGrouped()))
    CopyToSavedRecord(FEditingRecordIndex);
  controller->Change(TcxCustomDataController::dccUpdateRecord);
}

void TcxCustomDataProvider::StartInserting(Boolean append) {
  TcxCustomDataController* controller = FDataController;
  const Boolean openDataSet = HasOpenDataSet();
  // An insert in which nothing has been typed yet is simply continued; without this, repeated
  // calls would pile up empty records.
  if (!openDataSet && IsInserting() && !IsChanging() && !IsModified()) return;
  // Pending input is saved before a new record is started. The editor's value is taken over first,
  // which may mark the record modified, and Post(false) then either posts it or, for an insert
  // left unmodified, cancels it.
  if (!openDataSet && IsEditing() && (IsChanging() || IsModified())) {
    if (IsChanging()) PostEditingData();
    Post(false);
  }
  controller->DoBeforeInsert();
  std::vector<Variant> groupingValues;
  {
    // Rows aren't rebuilt until the new record has its starting values, so it isn't grouped or
    // sorted half filled. The guard unlocks on failure too.
    controller->LockUpdate();
    ScopeExit unlock{[controller] { controller->UnlockUpdate(); }};
    if (controller->IsNewItemRowEditing()) {
      // The grouping values come from the focused record or, without one, from the first row. The
      // record edited is the controller's temporary new-item record; it becomes an ordinary record
      // in Post.
      Integer source = controller->GetFocusedRecordIndex();
      if (source == -1 && controller->GetRowCount() > 0) source = controller->GetRowInfo(0).RecordIndex;
      FEditingRecordIndex = controller->GetNewItemRecordIndex();
      controller->FNewItemRowFocused = true;
      groupingValues = GroupingValuesOf(controller, source);
    } else {
      if (!append) controller->ClearSelection();
      // In grid mode no record is created here: the focused record is taken as the one being
      // inserted.
      if (IsGridMode()) {
        FEditingRecordIndex = controller->GetEffectiveFocusedRecordIndex();
        groupingValues = GroupingValuesOf(controller, FEditingRecordIndex);
      } else if (append) {
        const Integer rowCount = controller->GetRowCount();
        // The last row's record and its grouping values are read before AppendRecord, while the
        // row and record indexes still describe the old state.
        const Integer last = rowCount > 0 ? controller->GetRowInfo(rowCount - 1).RecordIndex : -1;
        groupingValues = GroupingValuesOf(controller, last);
        FEditingRecordIndex = controller->AppendRecord();
        FEditingRecordIndex1 = last != -1 ? last : cxNullEditingRecordIndex;
      } else {
        const Integer focused = controller->GetFocusedRecordIndex();
        // With nothing focused the record goes in at index 0, which also covers an empty
        // controller: GroupingValuesOf then finds no record and returns no values.
        const Integer position = focused != -1 ? focused : 0;
        groupingValues = GroupingValuesOf(controller, position);
        Integer inserted;
        if (controller->IsProviderMode()) {
          if (position < 0 || position > controller->GetRecordCount()) RaiseControllerError(cxSDataRecordIndexError);
          inserted = InsertRecord(position);
        } else {
          // The count before the insert shows whether a record was added. Going from 5 to 6 in
          // incremental mode makes 5 the new index; if the count didn't grow, position is used.
          const Integer before = controller->GetRecordCount();
          controller->InsertRecord(position);
          // In incremental load mode the new record is the provider's next one, taken at the end.
          inserted = controller->IsIncrementalLoadMode() && controller->GetRecordCount() > before
                         ? controller->GetRecordCount() - 1
                         : position;
        }
        FEditingRecordIndex = inserted;
        // Points at the record the new one was placed in front of. Inserting at 3 with 8 records
        // afterwards pushes the old record 3 to 4, so 4 is stored. If the source appended instead
        // (inserted is 7), record 3 hasn't moved and 3 is stored.
        FEditingRecordIndex2 =
            inserted <= position && position < controller->GetRecordCount() - 1 ? position + 1 : position;
      }
    }
    AssignItemValues(FEditingRecordIndex, groupingValues);
    ResetChanging();
    // Set once the record exists and has its starting values; a failure before this point leaves
    // the flag as it was.
    FInserting = true;
  }
  // Done after the lock is released, when the new record can be mapped onto a row.
  controller->ChangeFocusedRecordIndex(FEditingRecordIndex);
  controller->DoAfterInsert();
}

// Saves the edit or insert. An insert that was not modified is cancelled instead, unless force is
// set. The whole method runs inside one update, including the DataChanged notice and DoAfterPost,
// so the controller's EndUpdate comes last.
void TcxCustomDataProvider::Post(Boolean force) {
  TcxCustomDataController* controller = FDataController;
  controller->BeginUpdate();
  ScopeExit unlock{[controller] { controller->EndUpdate(); }};
  // Comes before the test below, because taking over the editor's value can be what makes an
  // insert modified.
  UpdateData();
  Integer target = -1;
  Boolean posted = false;
  if (!IsInserting() || IsModified() || force) {
    controller->DoBeforePost();
    // Kept in a local, since ResetEditing clears FEditingRecordIndex and DataChanged below still
    // needs the index. It stays -1 when the insert is cancelled.
    target = FEditingRecordIndex;
    if (IsInserting() && FEditingRecordIndex != cxNullEditingRecordIndex && FEditingRecordIndex < 0 &&
        FEditingRecordIndex == controller->FNewItemRecordIndex) {
      // A record typed in the new-item row becomes a real record only now. A data source that
      // reports the append, or each value written into the new record, reloads meanwhile: under
      // the lock that reload keeps the new-item row's record until every value is copied.
      const Boolean savedLocked = FDataChangedLocked;
      if (FCustomDataSource) FDataChangedLocked = true;
      try {
        target = controller->AppendRecord();
        FInsertedRecordIndex = target;
        controller->CopyRecordValues(FEditingRecordIndex, target);
      } catch (...) {
        FDataChangedLocked = savedLocked;
        throw;
      }
      FDataChangedLocked = savedLocked;
    }
    // Has to follow the copy: it removes the new-item record from which the values were read,
    // along with the saved copy.
    ResetEditing();
    posted = true;
  } else {
    Cancel();
  }
  controller->DataChanged(dcRecord, -1, target);
  if (posted) controller->DoAfterPost();
}

void TcxCustomDataProvider::Cancel() {
  TcxCustomDataController* controller = FDataController;
  controller->DoBeforeCancel();
  Integer refocusRecord = -1;
  {
    controller->LockUpdate();
    ScopeExit unlock{[controller] { controller->UnlockUpdate(); }};
    const Integer editing = FEditingRecordIndex;
    // The edited record may have vanished in a reload, so the index is checked against the current
    // range. The new-item record has a negative index and needs its own test.
    if (editing != cxNullEditingRecordIndex &&
        ((editing >= 0 && editing < controller->GetRecordCount()) || editing == controller->FNewItemRecordIndex)) {
      if (IsInserting()) {
        const Integer focused = controller->GetFocusedRecordIndex();
        controller->DeleteRecord(editing);
        // Deleting the inserted record can leave the focus past the end. With 5 records and the
        // appended one focused at 4, the delete leaves 4 records, and 3 is focused later. A focus
        // on record 0 is left alone.
        if (!controller->FInCancel && focused > 0 && focused >= controller->GetRecordCount()) refocusRecord = focused - 1;
      } else if (FSavedRecordIndex != 0) {
        // Puts back the values StartEditing saved. This must come before ResetEditing, which frees
        // the copy.
        controller->CopyRecordValues(FSavedRecordIndex, editing);
      }
    }
    ResetEditing();
  }
  // After the rows were rebuilt, so that the record maps onto its row.
  if (refocusRecord != -1 && refocusRecord < controller->GetRecordCount()) controller->ChangeFocusedRecordIndex(refocusRecord);
  controller->DoAfterCancel();
}

// Chooses the record to focus after the delete and stores it in FNearestRecordIndex, while the
// rows still exist. EndDeleting clears it again.
void TcxCustomDataProvider::BeginDeleting() {
  TcxCustomDataController* controller = FDataController;
  if (IsGridMode()) return;
  Integer row = controller->GetFocusedRowIndex();
  if (row < 0 || row >= controller->GetRowCount()) return;
  // If a selection exists but the focused row isn't part of it, neither branch below applies and
  // the focused row itself stays the target.
  const Boolean selection = controller->GetMultiSelect() && controller->GetSelectedCount() > 0;
  if (selection && controller->IsRowSelected(row)) {
    // The selected rows go together: the first row after the focused one that stays, else the
    // last one before it.
    const Integer focused = row;
    row = -1;
    // With rows 0 to 5, focus on 2 and rows 2 and 3 selected, the search gives 4. If 2 to 5 are
    // selected, the downward search fails and the second loop gives 1. If every row is selected,
    // row stays -1 and no record is stored.
    for (Integer r = focused + 1; r < controller->GetRowCount() && row == -1; ++r)
      if (!controller->IsRowSelected(r)) row = r;
    for (Integer r = focused - 1; r >= 0 && row == -1; --r)
      if (!controller->IsRowSelected(r)) row = r;
  } else if (!selection) {
    row = controller->FInfo->GetNearestRowIndex(row);
  }
  if (row >= 0 && row < controller->GetRowCount()) controller->FNearestRecordIndex = controller->GetRowInfo(row).RecordIndex;
}

void TcxCustomDataProvider::EndDeleting() { FDataController->FNearestRecordIndex = -1; }

void TcxCustomDataProvider::Delete() {
  TcxCustomDataController* controller = FDataController;
  // Both tests are needed: a row may be focused without a valid record index, and then nothing is
  // deleted and no delete event is raised.
  if (controller->GetFocusedRowIndex() == -1) return;
  const Integer recordIndex = controller->GetFocusedRecordIndex();
  if (recordIndex < 0) return;
  controller->DoBeforeDelete(recordIndex);
  {
    // A custom data source may renumber its records: expanded details and selected rows are kept
    // by their keys across the delete.
    const Boolean saveState = controller->IsProviderMode();
    if (saveState) controller->BeginSaveState();
    ScopeExit restore{[controller, saveState] {
      if (saveState) controller->EndSaveState();
    }};
    controller->DeleteRecord(recordIndex);
    // Runs before the guard restores the saved state, so the focus is set first and the expanded
    // details and selection are brought back after it.
    controller->FocusNearestRecord();
  }
  controller->DoAfterDelete();
}

void TcxCustomDataProvider::DeleteRecords(const std::vector<Integer>& recordIndexes) {
  TcxCustomDataController* controller = FDataController;
  const Boolean saveState = controller->IsProviderMode();
  if (saveState) controller->BeginSaveState();
  ScopeExit restore{[controller, saveState] {
    if (saveState) controller->EndSaveState();
  }};
  {
    // This inner scope ends the update before FocusNearestRecord is called, so the rows match the
    // remaining records by then. The saved state is restored after that, when the outer guard
    // runs.
    controller->BeginUpdate();
    ScopeExit unlock{[controller] { controller->EndUpdate(); }};
    // Goes from the back so that a delete doesn't shift the indexes still to come: for 2 and 5,
    // deleting 5 first leaves 2 valid. The list therefore has to be ascending and free of repeats.
    for (auto it = recordIndexes.rbegin(); it != recordIndexes.rend(); ++it) {
      controller->DoBeforeDelete(*it);
      controller->DeleteRecord(*it);
      controller->DoAfterDelete();
    }
    // FDeletingSelection is set by DeleteSelection; the selected rows have just been deleted, so
    // the selection is dropped with them.
    if (controller->FDeletingSelection) controller->ClearSelection();
  }
  controller->FocusNearestRecord();
}

void TcxCustomDataProvider::DeleteSelection() {
  TcxCustomDataController* controller = FDataController;
  std::vector<Integer> recordIndexes;
  const Integer levelCount = controller->GetDataControllerInfo()->GetDataGroups()->GetLevelCount();
  for (Integer i = 0; i < controller->GetSelectedCount(); ++i) {
    const Integer row = controller->GetSelectedRowIndex(i);
    if (row < 0 || row >= controller->GetRowCount()) continue;
    // A group row contributes every record of its group.
    const TcxRowInfo info = controller->GetRowInfo(row);
    // Levels below levelCount are group rows. With two grouping levels, 0 and 1 are groups and 2
    // is a record row.
    if (info.Level < levelCount)
      controller->GetGroups()->CollectRowRecordIndexes(recordIndexes, row);
    else
      recordIndexes.push_back(info.RecordIndex);
  }
  // The flag lets DeleteRecords know that the list came from the selection. The earlier value is
  // restored on every way out, also when a delete fails.
  const Boolean saved = controller->FDeletingSelection;
  controller->FDeletingSelection = true;
  ScopeExit reset{[controller, saved] { controller->FDeletingSelection = saved; }};
  controller->DeleteRecordList(recordIndexes);
}

void TcxCustomDataProvider::BeforeDestruction() {
  // The saved copy is released while the controller's storage can still be reached. The source is
  // then unlinked directly instead of through SetCustomDataSource, which could start a structure
  // rebuild during destruction.
  FreeSavedRecord();
  DetachFromSource();
  FCustomDataSource = nullptr;
  inherited::BeforeDestruction();
}
