// The cxDBData unit, continued: the dataset provider that reads, navigates and edits records
// through its data link, and follows the dataset's state and notices.

#include "components/data/cxDBData.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "components/data/cxDBDataInternal.h"
#include "components/data/cxVariants.h"
#include "components/foundation/cxClasses.h"
#include "platform/dataset/Params.h"
#include "platform/forms/Published.h"

using namespace orv::cxdbdata_internal;

namespace {

// Every dataset provider of the program.
std::vector<TcxDBDataProvider*>* gProviders = nullptr;

// The row of the dataset's own record buffer that holds its current record, and the number of
// rows in that buffer: the buffer every control over the dataset reads its rows from, as large as
// the largest of them needs (this provider's own link asks for one row outside grid mode).
struct TDataSetBufferAccess : TDataSet {
  static Integer ActiveRecordOf(const TDataSet* dataSet) { return (dataSet->*&TDataSetBufferAccess::GetActiveRecord)(); }
  static Integer BufferCountOf(const TDataSet* dataSet) { return (dataSet->*&TDataSetBufferAccess::GetBufferCount)(); }
};

}  // namespace

// ==== Provider ===============================================================================

TcxDBDataProvider::TcxDBDataProvider(TcxCustomDataController* dataController) : TcxCustomDataProvider(dataController) {
  if (!gProviders) gProviders = new std::vector<TcxDBDataProvider*>;
  gProviders->push_back(this);
  FDataLink = new TcxDBDataLink(this);
}

void TcxDBDataProvider::BeforeDestruction() {
  if (gProviders)
    for (TcxDBDataProvider* provider : *gProviders) provider->RemoveListener(this);
  FListeners.clear();
  if (FDataLink) {
    FDataLink->FProvider = nullptr;
    FDataLink->Free();
    FDataLink = nullptr;
  }
  if (gProviders) {
    gProviders->erase(std::remove(gProviders->begin(), gProviders->end(), this), gProviders->end());
    if (gProviders->empty()) {
      delete gProviders;
      gProviders = nullptr;
    }
  }
  inherited::BeforeDestruction();
}

TcxDBDataController* TcxDBDataProvider::DataController() const {
  return static_cast<TcxDBDataController*>(GetDataController());
}

std::vector<TcxDBDataProvider*> TcxDBDataProvider::ProvidersOf(TDataSet* dataSet) {
  std::vector<TcxDBDataProvider*> result;
  if (!dataSet || !gProviders) return result;
  for (TcxDBDataProvider* provider : *gProviders)
    if (provider->GetDataSet() == dataSet) result.push_back(provider);
  return result;
}

std::vector<TcxDBDataProvider*> TcxDBDataProvider::ProvidersOverDataSet(Boolean includeSelf) const {
  std::vector<TcxDBDataProvider*> result;
  TDataSet* dataSet = GetDataSet();
  if (!dataSet || !gProviders) return result;
  for (TcxDBDataProvider* provider : *gProviders)
    if ((includeSelf || provider != this) && provider->GetDataSet() == dataSet) result.push_back(provider);
  return result;
}

void TcxDBDataProvider::MarkPostLocate() {
  for (TcxDBDataProvider* provider : ProvidersOverDataSet(true))
    if (!provider->DataController()->IsDetailTemplate()) provider->FPostLocate = true;
}

void TcxDBDataProvider::AddListener(TcxDBDataProvider* provider) {
  if (std::find(FListeners.begin(), FListeners.end(), provider) == FListeners.end()) FListeners.push_back(provider);
}

void TcxDBDataProvider::RemoveListener(TcxDBDataProvider* provider) {
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), provider), FListeners.end());
}

void TcxDBDataProvider::NotifyListeners() {
  if (FInNotify) return;
  const orv::TFlagScope notifying(FInNotify, true);
  // Each provider waiting now handles its change once. One that has to wait again (this provider
  // still locating its own record) is listed anew for the next notice: handled here it would
  // wait again at once, for ever.
  const std::vector<TcxDBDataProvider*> waiting = FListeners;
  for (TcxDBDataProvider* provider : waiting) {
    // A provider destroyed meanwhile has left the list.
    const auto at = std::find(FListeners.begin(), FListeners.end(), provider);
    if (at == FListeners.end()) continue;
    FListeners.erase(at);
    provider->DataSetChanged();
  }
}

// ---- State ----

Boolean TcxDBDataProvider::HasOpenDataSet() {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->GetState() != dsInactive;
}

Boolean TcxDBDataProvider::IsOtherInsert() {
  for (TcxDBDataProvider* provider : ProvidersOverDataSet(false))
    if (provider->FInInsert) return true;
  return false;
}

Boolean TcxDBDataProvider::IsSyncMode() {
  if (!IsSyncModeWhenCurrent()) return false;
  TcxDBDataController* controller = DataController();
  // A re-queried detail follows the cursor only while the query stands for it.
  return !controller->IsDetailMode() || !controller->GetDataModeController()->GetDetailInSQLMode() ||
         IsDataSetCurrent();
}

Boolean TcxDBDataProvider::IsSyncModeWhenCurrent() {
  TDataSet* dataSet = GetDataSet();
  TcxDBDataController* controller = DataController();
  // Grid mode shows the rows around the cursor: it follows the cursor whatever SyncMode says.
  if (!dataSet || !dataSet->GetActive() || !(IsGridMode() || controller->GetDataModeController()->GetSyncMode()) ||
      dataSet->IsUnidirectional())
    return false;
  if (!controller->IsDetailMode()) return true;
  // Details share their dataset: a detail follows its cursor only when asked to, and only with
  // keys to find its records by (a position counted by scrolls means nothing once another detail
  // moved the cursor).
  if (!controller->GetDataModeController()->GetDetailSyncMode()) return false;
  return controller->HasRecordKeys() || IsGridMode();
}

Boolean TcxDBDataProvider::IsActive() {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->GetActive() && !dataSet->ControlsDisabled();
}

Boolean TcxDBDataProvider::AreFieldsAvailable() {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->GetFieldCount() > 0 && (dataSet->GetActive() || !dataSet->GetDefaultFields());
}

Boolean TcxDBDataProvider::IsBOF() {
  TDataSet* dataSet = GetDataSet();
  return !dataSet || dataSet->GetBOF() || !FDataLink->GetActive();
}

Boolean TcxDBDataProvider::IsEditing() {
  if (EditsInStorage()) return inherited::IsEditing();
  TDataSet* dataSet = GetDataSet();
  return dataSet && IsEditState(dataSet);
}

Boolean TcxDBDataProvider::IsEOF() {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet || dataSet->GetEOF() || !FDataLink->GetActive()) return true;
  if (!IsKeyLinkedDetail()) return false;
  TcxDBDataController* controller = DataController();
  const Variant& keyValues = controller->GetMasterDetailKeyValues();
  if (VarIsEmpty(keyValues)) return true;
  if (IsEditState(dataSet)) return false;
  // The dataset has left the master record's records.
  return CompareVariants(ReadFieldValues(dataSet, controller->GetMasterDetailKeyFields()), keyValues) != 0;
}

Boolean TcxDBDataProvider::IsQueriedDetailInGridMode() {
  TcxDBDataController* controller = DataController();
  return controller->GetDetailMode() == 2 && controller->GetDataModeController()->GetDetailInSQLMode() &&
         !controller->GetMasterDetailKeyFieldNames().empty() && IsGridMode();
}

Boolean TcxDBDataProvider::IsQueriedDetailReadWhole() {
  TcxDBDataController* controller = DataController();
  const Variant& keyValues = controller->GetMasterDetailKeyValues();
  return IsKeyLinkedDetail() && controller->GetDetailMode() == 2 &&
         controller->GetDataModeController()->GetDetailInSQLMode() && !VarIsEmpty(keyValues) && !VarIsNull(keyValues);
}

Boolean TcxDBDataProvider::IsKeyLinkedDetail() {
  TcxDBDataController* controller = DataController();
  return controller->IsDetailMode() && !controller->GetMasterDetailKeyFieldNames().empty() && !IsGridMode();
}

void TcxDBDataProvider::DetailFirst() {
  TcxDBDataController* controller = DataController();
  TDataSet* dataSet = GetDataSet();
  const Variant& keyValues = controller->GetMasterDetailKeyValues();
  if (!dataSet || !dataSet->GetActive() || VarIsEmpty(keyValues)) return;
  // A master record without a key (a country whose code was cleared) has no records to query
  // for: making the query for Null would take it from whoever holds it.
  if (controller->GetDataModeController()->GetDetailInSQLMode() && VarIsNull(keyValues)) return;
  // Any detail of the template may query (one grouped reads every record, the others a buffer).
  if (controller->GetDataModeController()->GetDetailInSQLMode()) KeepRowsOfOtherQueriedDetails();
  Boolean reopened = false;
  controller->GetDataModeController()->DetailFirst(controller->GetMasterDetailKeyFieldNames(), keyValues, reopened);
  // A re-queried dataset has lost the position kept before.
  if (reopened && FPositionSaved) {
    const Boolean loadRan = FLoadRan;
    SavePos();
    FLoadRan = loadRan;
  }
  if (reopened) {
    controller->ForgetMasterDetailKeyFields();
    // The dataset holds other records now: the other views over it (not the details of this
    // template, whose records are their own masters') wait for this reading to end, and then
    // read the records anew; taken as a scroll, they would go on showing the records before,
    // and an edit in one would reach another record than its row shows.
    TcxCustomDataController* pattern = controller->GetPatternDataController();
    for (TcxDBDataProvider* provider : ProvidersOverDataSet(false)) {
      TcxDBDataController* other = provider->DataController();
      if (!other->IsDetailTemplate() && !(other->IsDetailMode() && other->GetPatternDataController() == pattern))
        provider->FPostLocate = true;
    }
  }
  SetDataSetCurrent(true);
  // A dataset that makes its fields anew as it opens has freed the ones every detail of the
  // template was bound to (this one too): each binds its items again.
  if (reopened && GetFieldsRecreated()) {
    TcxCustomDataRelation* relation = controller->GetMasterRelation();
    if (TcxCustomDataController* master = relation ? relation->GetDataController() : nullptr) {
      master->ForEachDetail(
          relation,
          [](void*, TcxCustomDataController* detail) {
            if (auto* dbDetail = dynamic_cast<TcxDBDataController*>(detail)) {
              dbDetail->UpdateFields();
              dbDetail->Change(TcxCustomDataController::dccData);
            }
          },
          nullptr);
    }
  }
}

Boolean TcxDBDataProvider::IsDetailDataSetOfAnotherMaster() {
  TcxDBDataController* controller = DataController();
  TcxDBDataModeController* mode = controller->GetDataModeController();
  if (!controller->IsDetailMode() || !mode->GetDetailInSQLMode()) return false;
  if (!mode->GetDetailSyncMode()) return true;
  const Variant& keyValues = controller->GetMasterDetailKeyValues();
  // A master record whose key is Null (a country whose code was cleared) is queried by that Null
  // as by any key: taking another master's records for its own, its detail would make the query
  // for Null behind the back of whoever holds it.
  if (IsDataSetCurrent() || VarIsEmpty(keyValues) ||
      (VarIsNull(keyValues) && controller->GetMasterDetailKeyFieldNames().empty()))
    return false;
  TDataSet* dataSet = GetDataSet();
  if (!dataSet || !dataSet->GetActive()) return false;
  return CompareVariants(ReadFieldValues(dataSet, controller->GetMasterDetailKeyFields()), keyValues) != 0;
}

void TcxDBDataProvider::MoveToFirst() {
  TDataSet* dataSet = GetDataSet();
  if (IsKeyLinkedDetail() || IsQueriedDetailInGridMode())
    DetailFirst();
  else if (dataSet && dataSet->GetActive())
    dataSet->First();
}

Boolean TcxDBDataProvider::IsDataSetCurrent() {
  TcxDBDataController* controller = DataController();
  if (!controller->IsDetailMode() || controller->GetDataModeController()->GetDetailInSQLMode() ||
      !controller->GetDataModeController()->GetDetailSyncMode())
    return FDataSetCurrent;
  if (FInInitEditing) return true;
  const Boolean newItemRowInserting =
      controller->GetUseNewItemRowForEditing() && controller->GetNewItemRowFocused() && IsInserting();
  if (!FInInsert && ((controller->GetFocusedRecordIndex() == -1 && !FDataSetCurrent) || IsOtherInsert()) &&
      !newItemRowInserting)
    return false;
  for (TcxDBDataProvider* provider : ProvidersOverDataSet(false))
    if (provider->FInInitEditing) return false;
  return true;
}

void TcxDBDataProvider::SetDataSetCurrent(Boolean value) {
  // The dataset stands for this detail: its buffer holds the detail's rows.
  if (value) ForgetKeptRows();
  if (value == FDataSetCurrent) return;
  TcxDBDataController* controller = DataController();
  if (value && controller->GetDetailMode() == 2) {
    // The other details of the same template lose the dataset: it no longer stands on any of
    // their records.
    TcxCustomDataController* pattern = controller->GetPatternDataController();
    for (TcxDBDataProvider* provider : ProvidersOverDataSet(false)) {
      TcxDBDataController* other = provider->DataController();
      if (!other->IsDetailMode() || other->IsDetailTemplate() || other->GetPatternDataController() != pattern) continue;
      const orv::TFlagScope resetting(other->FInResetDataSetCurrent, true);
      if (provider->FDataSetCurrent) {
        provider->FDataSetCurrent = false;
        other->DataSetCurrentChanged(false);
      }
      other->ChangeFocusedRecordIndex(-1);
    }
  }
  FDataSetCurrent = value;
  controller->DataSetCurrentChanged(value);
}

Boolean TcxDBDataProvider::GetDetailHasChildren(Integer recordIndex, Integer relationIndex) {
  TcxDBDataController* controller = DataController();
  TcxCustomDataRelationList* relations = controller->FindRelationList();
  auto* relation = relations && relationIndex >= 0 && relationIndex < relations->Count()
                       ? dynamic_cast<TcxDBDataRelation*>(relations->GetItem(relationIndex))
                       : nullptr;
  TcxDBDataController* detail = relation ? relation->DetailTemplate() : nullptr;
  if (!detail) return inherited::GetDetailHasChildren(recordIndex, relationIndex);
  const Variant keyValues = relation->GetMasterKeyValues(recordIndex);
  if (const TcxDBDataDetailHasChildrenEvent& event = controller->GetOnDetailHasChildren()) {
    Boolean hasChildren = true;
    event(controller, recordIndex, relationIndex, detail->GetMasterDetailKeyFieldNames(), keyValues, hasChildren);
    return hasChildren;
  }
  // A template is never in grid mode itself: its details are, when it asks for grid mode and
  // could have it (a grouped detail reads every record of its master, as without grid mode). A
  // detail read a buffer at a time, or queried per master record, is not searched here.
  TcxDBDataModeController* mode = detail->GetDataModeController();
  TDataSet* dataSet = detail->GetDataSet();
  const Boolean detailsInGridMode = mode->GetGridMode() && !(dataSet && dataSet->IsUnidirectional()) &&
                                    !detail->GetDBProvider()->GetLoadAllNeeded();
  if (detailsInGridMode || mode->GetDetailInSQLMode()) return true;
  if (!dataSet || !dataSet->GetActive()) return false;
  // Without a key link every master record has the whole dataset.
  if (!relation->HasKeyLink()) return !dataSet->IsEmpty();
  TcxDBDataProvider* detailProvider = detail->GetDBProvider();
  Boolean found = false;
  detailProvider->Freeze();
  try {
    detailProvider->SavePos();
    try {
      found = dataSet->Locate(detail->GetMasterDetailKeyFieldNames(), keyValues, TLocateOptions());
    } catch (...) {
      detailProvider->RestorePos();
      throw;
    }
    detailProvider->RestorePos();
  } catch (...) {
    detailProvider->Unfreeze();
    throw;
  }
  detailProvider->Unfreeze();
  detail->DataLoaded();
  return found;
}

Boolean TcxDBDataProvider::IsInserting() {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->GetState() == dsInsert;
}

Boolean TcxDBDataProvider::IsModified() { return inherited::IsModified() || IsDataSetModified(); }

// A dataset that cannot be modified has no record to delete either.
Boolean TcxDBDataProvider::CanDelete() { return inherited::CanDelete() && CanModify(); }

Boolean TcxDBDataProvider::CanModify() {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->GetActive() && dataSet->GetCanModify() && IsSyncMode();
}

namespace {

// A detail re-queried per master record whose query holds another master's records, and that
// takes new records once its query is made for it again.
Boolean WaitsForItsQueryToModify(TcxDBDataProvider* provider, TcxDBDataController* controller) {
  if (!controller->IsDetailMode() || controller->GetDetailMode() != 2) return false;
  const Variant& keyValues = controller->GetMasterDetailKeyValues();
  if (VarIsEmpty(keyValues) || VarIsNull(keyValues) || controller->GetMasterDetailKeyFieldNames().empty()) return false;
  TDataSet* dataSet = provider->GetDataSet();
  return controller->GetDataModeController()->GetDetailInSQLMode() && dataSet && dataSet->GetActive() &&
         dataSet->GetCanModify() && provider->IsSyncModeWhenCurrent();
}

}  // namespace

Boolean TcxDBDataProvider::CanAppend() {
  return inherited::CanAppend() || WaitsForItsQueryToModify(this, DataController());
}

Boolean TcxDBDataProvider::CanInsert() {
  return inherited::CanInsert() || WaitsForItsQueryToModify(this, DataController());
}

Integer TcxDBDataProvider::GetRecordIndex() {
  // A record typed into the new-item row enters the grid-mode buffer as a row of its own: while
  // the buffer is refilled the new-item row keeps the focus, not that row.
  TcxDBDataController* controller = DataController();
  if (FInGridModeUpdate && IsInserting() && controller->GetUseNewItemRowForEditing() &&
      controller->GetNewItemRowFocused())
    return controller->GetNewItemRecordIndex();
  if (IsInserting() && GetEditingRecordIndex() != cxNullEditingRecordIndex) return GetEditingRecordIndex();
  return FCurrentRecordIndex;
}

TcxValueDefReaderClass TcxDBDataProvider::GetValueDefReaderClass() { return TcxValueDefDBReader::StaticClass(); }

Boolean TcxDBDataProvider::IsDataSetModified() {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return false;
  if (dataSet->GetModified()) {
    // The fields the controller filled are those of the new record it added: an edit of a
    // record (even one in a field the controller once filled) is the user's.
    if (FAssignedFields.empty() || !IsInserting()) return true;
    // Values the controller wrote itself into a new record (grouping values) are no user change.
    for (Integer i = 0; i < dataSet->GetFieldCount(); ++i) {
      TField* field = dataSet->GetFields().GetField(i);
      if (std::find(FAssignedFields.begin(), FAssignedFields.end(), field) != FAssignedFields.end()) continue;
      if (!field->GetIsNull()) return true;
    }
  }
  // A value typed into an item bound to no field changes the record too, though the dataset
  // does not know it.
  const Integer recordIndex = GetEditingRecordIndex();
  if (!inherited::IsModified() || recordIndex == cxNullEditingRecordIndex) return false;
  TcxCustomDataController* controller = DataController();
  for (Integer i = 0; i < controller->GetItemCount(); ++i) {
    TcxCustomDataField* field = controller->GetItemField(i);
    if (!field->IsUnbound()) continue;
    Variant value;
    GetEditValue(recordIndex, field, evsValue, value);
    if (!value.IsNull()) return true;
  }
  return false;
}

Boolean TcxDBDataProvider::BookmarkValid(const TBookmarkStr& bookmark) {
  TDataSet* dataSet = GetDataSet();
  return dataSet && dataSet->BookmarkValid(bookmark);
}

Integer TcxDBDataProvider::CompareBookmarks(const TBookmarkStr& bookmark1, const TBookmarkStr& bookmark2) {
  if (!FDataLink->GetActive()) return -1;
  return GetDataSet()->CompareBookmarks(bookmark1, bookmark2);
}

void TcxDBDataProvider::CancelDataSet() {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return;
  TcxDBDataController* controller = DataController();
  if (!controller->IsDetailMode() || !IsEOF()) {
    dataSet->Cancel();
    return;
  }
  // A record appended to a detail stands past its master's records: given up, it leaves the
  // shared dataset on a record of another master, whose detail the template's sync would open.
  // The dataset goes back to the detail's last record before anyone hears of the cancel.
  Variant key;
  Boolean haveKey = false;
  const Integer rowCount = controller->GetRowCount();
  if (rowCount >= 2 && controller->HasRecordKeys()) {
    const Integer recordIndex = controller->GetRowInfo(rowCount - 2).RecordIndex;
    if (recordIndex >= 0 && recordIndex < controller->GetRecordCount()) {
      key = controller->GetRecordID(recordIndex);
      haveKey = true;
    }
  }
  // Without a record of its own to go back to (the record given up was the detail's only one),
  // the dataset stays on whatever record the cancel leaves it, most likely another master's:
  // the templates over it do not take that for the user's move and leave the masters where
  // they are.
  std::vector<TcxDBDataController*> templates;
  if (!haveKey)
    for (TcxDBDataProvider* provider : ProvidersOverDataSet(true)) {
      TcxDBDataController* other = provider->DataController();
      if (other->IsDetailTemplate() && !other->FInUpdateDataSetPos) templates.push_back(other);
    }
  struct Positioning {
    std::vector<TcxDBDataController*>& Templates;
    ~Positioning() {
      for (TcxDBDataController* other : Templates) other->FInUpdateDataSetPos = false;
    }
  } positioning{templates};
  for (TcxDBDataController* other : templates) other->FInUpdateDataSetPos = true;
  dataSet->DisableControls();
  try {
    dataSet->Cancel();
    if (haveKey) dataSet->Locate(controller->GetKeyFieldNames(), key, TLocateOptions());
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
}

void TcxDBDataProvider::RecordChanged(TField* field) {
  // A synchronised detail that the shared dataset does not stand for now has nothing to re-read.
  TcxDBDataController* controller = DataController();
  const Boolean elsewhere = controller->IsDetailMode() && controller->GetDataModeController()->GetDetailSyncMode() &&
                            !IsDataSetCurrent();
  if (!elsewhere && IsEditing()) RereadEditingRecord();
  ResetChanging();
}

// ---- Navigation ----

void TcxDBDataProvider::First() {
  FInFirst = true;
  if (FPositionSaved) FLoadRan = true;
  try {
    inherited::First();
    MoveToFirst();
  } catch (...) {
    FInFirst = false;
    throw;
  }
  FInFirst = false;
}

void TcxDBDataProvider::Prior() {
  if (TDataSet* dataSet = GetDataSet()) dataSet->Prior();
}

void TcxDBDataProvider::Next() {
  if (TDataSet* dataSet = GetDataSet()) dataSet->Next();
}

void TcxDBDataProvider::Last() {
  TDataSet* dataSet = GetDataSet();
  if (dataSet && dataSet->GetActive()) dataSet->Last();
}

void TcxDBDataProvider::MoveBy(Integer distance) {
  if (TDataSet* dataSet = GetDataSet()) dataSet->MoveBy(distance);
}

void TcxDBDataProvider::SavePos() {
  TDataSet* dataSet = GetDataSet();
  const Boolean positioned = dataSet && dataSet->GetActive() && !dataSet->IsEmpty();
  FSavedBookmark = positioned ? dataSet->GetBookmarkStr() : TBookmarkStr();
  FSavedActiveRecord = dataSet ? TDataSetBufferAccess::ActiveRecordOf(dataSet) : 0;
  FSavedBOF = dataSet && dataSet->GetBOF();
  FSavedEOF = dataSet && dataSet->GetEOF();
  FPositionSaved = true;
  FLoadRan = false;
  FSavedRecordIndex = -1;
  FReadCount = 0;
}

void TcxDBDataProvider::RecordRead(Integer recordIndex) {
  FReadCount = recordIndex + 1;
  // Bookmarks are unique: once the saved record is found the rest need no comparison.
  if (FSavedRecordIndex != -1 || FSavedBookmark.empty() || DataController()->HasRecordKeys()) return;
  if (CompareBookmarks(GetDataSet()->GetBookmarkStr(), FSavedBookmark) == 0) {
    FSavedRecordIndex = recordIndex;
    FCurrentRecordIndex = recordIndex;
  }
}

Boolean TcxDBDataProvider::ReadRecordsInBulk(TcxDataStorage* storage, TcxValueDefReader* reader) {
  TcxDBDataController* controller = DataController();
  if (!FPositionSaved || FSavedBookmark.empty() || controller->HasRecordKeys() || controller->IsDetailMode() ||
      !KeepsRecordRead() || !controller->KeepsAfterReadRecord() || !storage->CanFillColumns(reader))
    return false;
  std::unique_ptr<TDataSetBulkRead> bulk = FindDataSetBulkRead(GetDataSet());
  if (!bulk) return false;
  storage->ReserveRecords(bulk->RemainingBound());
  // Batches of a size whose columns stay in the processor's cache while they are stored.
  constexpr Integer kBatch = 256;
  Byte* records[kBatch];
  for (;;) {
    const Integer count = bulk->NextRecords(records, kBatch);
    if (count == 0) break;
    const Integer first = storage->GetStoredRecordCount();
    storage->AddFilledRecords(records, count, reader);
    // As RecordRead for each record.
    FReadCount = first + count;
    if (FSavedRecordIndex == -1)
      for (Integer i = 0; i < count; ++i)
        if (bulk->IsBookmarkOf(i, FSavedBookmark)) {
          FSavedRecordIndex = first + i;
          FCurrentRecordIndex = first + i;
          break;
        }
  }
  return true;
}

void TcxDBDataProvider::RestorePos() {
  TDataSet* dataSet = GetDataSet();
  // Where the dataset stands relative to the saved record, while that is known.
  Boolean onSavedRecord = false;
  Integer moved = 0;
  try {
    if (dataSet && BookmarkValid(FSavedBookmark)) {
      dataSet->SetBookmarkStr(FSavedBookmark);
      onSavedRecord = true;
      // The record goes back to the same row of the dataset's buffer, so that the other controls
      // over the dataset (a grid-mode view, several rows at once) show it on the row they showed
      // it on, the rows around it unmoved.
      const Integer active = TDataSetBufferAccess::ActiveRecordOf(dataSet);
      if (active > FSavedActiveRecord) {
        const Integer distance = TDataSetBufferAccess::BufferCountOf(dataSet) - FSavedActiveRecord - 1;
        moved += dataSet->MoveBy(distance);
        moved += dataSet->MoveBy(-distance);
      } else if (active < FSavedActiveRecord) {
        moved += dataSet->MoveBy(-FSavedActiveRecord);
        moved += dataSet->MoveBy(FSavedActiveRecord);
      }
      if (FSavedBOF && !dataSet->GetBOF()) moved += dataSet->MoveBy(-1);
      if (FSavedEOF && !dataSet->GetEOF()) moved += dataSet->MoveBy(1);
    }
  } catch (const EDatabaseError&) {
    onSavedRecord = false;
  }
  // After a load the current record is derived from where the dataset really stands. When the
  // saved record is no longer among the loaded ones (the new filter dropped it, or the dataset
  // became empty), the dataset goes to its first record, so that the counted position and the
  // cursor cannot part. With record keys the focus check locates the current key instead.
  if (FLoadRan && !DataController()->HasRecordKeys()) {
    if (onSavedRecord && FSavedRecordIndex != -1) {
      FCurrentRecordIndex = FSavedRecordIndex + moved;
    } else {
      FCurrentRecordIndex = 0;
      if (dataSet && FReadCount > 0) {
        try {
          MoveToFirst();
        } catch (const EDatabaseError&) {
          // The load itself succeeded; a cursor that cannot move keeps the first row.
        }
      }
    }
  }
  FPositionSaved = false;
  FLoadRan = false;
}

// ---- Locks ----

void TcxDBDataProvider::LockLocate() {
  inherited::LockLocate();
  TDataSet* dataSet = GetDataSet();
  if (dataSet && IsEditState(dataSet)) MarkPostLocate();
}

void TcxDBDataProvider::Freeze() {
  inherited::Freeze();
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return;
  dataSet->DisableControls();
  if (dataSet->GetActive() && IsEditState(dataSet)) {
    // The reading moves the dataset: an edit in progress, made through any view over it, is
    // posted first, as the dataset's own move would post it. Giving it up would throw away what
    // the user typed there. When the post is refused the edit stays as it was, nothing is read,
    // and the refusal reaches the user.
    std::vector<std::pair<TcxDBDataProvider*, Boolean>> postLocate;
    for (TcxDBDataProvider* provider : ProvidersOverDataSet(true)) postLocate.emplace_back(provider, provider->FPostLocate);
    MarkPostLocate();
    // A new record that a view added and nobody typed into (it holds only the values the view
    // filled in itself, a group's country) is no record of the user's: it is given up, as the
    // view gives it up when the user leaves its row, rather than written to the table.
    Boolean untouched = false;
    if (dataSet->GetState() == dsInsert)
      for (TcxDBDataProvider* provider : ProvidersOverDataSet(true))
        if (provider->GetInserting() && !provider->FAssignedFields.empty() && !provider->IsModified()) untouched = true;
    try {
      if (untouched)
        dataSet->Cancel();
      else
        dataSet->CheckBrowseMode();
    } catch (...) {
      for (const auto& [provider, flag] : postLocate) provider->FPostLocate = flag;
      try {
        Unfreeze();
      } catch (...) {
        // The refused post is the error reported.
      }
      throw;
    }
  }
}

void TcxDBDataProvider::Unfreeze() {
  // Still frozen while the dataset replays what it held back: that echo of this provider's own
  // reading is a scroll, not a change.
  if (TDataSet* dataSet = GetDataSet()) {
    try {
      dataSet->EnableControls();
    } catch (...) {
      inherited::Unfreeze();
      throw;
    }
  }
  inherited::Unfreeze();
  if (FFilterHandOverDue && GetLockCount() == 0) {
    FFilterHandOverDue = false;
    TDataSet* dataSet = GetDataSet();
    if (FDataLink->GetActive() && dataSet && !IsEditState(dataSet)) DataController()->CheckDataSetFilterInUse();
  }
}

// ---- Notifications ----

void TcxDBDataProvider::ActiveChanged(Boolean active) {
  // A closed query stands for no master record: whoever opens it again makes it for one. A
  // detail read a buffer at a time that took it for its own would show another master's
  // records as its own, and take the records the program adds to it for its own new ones.
  if (!active && IsQueriedDetailInGridMode()) FDataSetCurrent = false;
  TcxDBDataController* detail = DataController();
  const Variant& keyValues = detail->GetMasterDetailKeyValues();
  const Boolean queriedReadWhole = IsQueriedDetailReadWhole();
  // A detail reading its query whole that the query no longer stands for (it was made for
  // another master record since) holds its master record's records itself: the program closing
  // the query, or opening it for another master record, leaves them as they are, as a query made
  // for another detail does. Its reading them again would make the query for this master record
  // once more behind the program's back (and the records it reads come in twice, while the
  // detail the program opened the query for is read from another master's records). Opened for
  // this master record again, the query is read anew; opened for another, it no longer stands
  // for this detail, which makes it again once the user turns to it.
  // The detail whose records the query holds as it closes empties, as any view of a closed
  // dataset does: its rows are the closed query's, a record being edited or added there goes
  // with the close, and a town typed into them could reach nothing. It reads its records again
  // once it makes the query.
  const Boolean closingItsOwnQuery = queriedReadWhole && !active &&
                                     detail->GetDataModeController()->DetailIsCurrentQuery(
                                         detail->GetMasterDetailKeyFieldNames(), keyValues);
  if (queriedReadWhole && !active && !closingItsOwnQuery) {
    FDataSetCurrent = false;
  } else if (!active || !KeepRowsOfAnotherQuery()) {
    inherited::ActiveChanged(active);
  }
  TDataSet* dataSet = GetDataSet();
  if (dataSet && !dataSet->GetActive() && dataSet->GetDefaultFields()) {
    // The dataset's own fields are about to go: every item lets go of its field first.
    TcxDBDataController* controller = DataController();
    controller->FResetDataSetFields = true;
    try {
      controller->UpdateFields();
    } catch (...) {
      controller->FResetDataSetFields = false;
      throw;
    }
    controller->FResetDataSetFields = false;
  }
}

Boolean TcxDBDataProvider::KeepRowsOfAnotherQuery() {
  TcxDBDataController* detail = DataController();
  const Variant& keyValues = detail->GetMasterDetailKeyValues();
  TDataSet* dataSet = GetDataSet();
  if (!IsQueriedDetailReadWhole() || !dataSet || !dataSet->GetActive() ||
      detail->GetDataModeController()->DetailIsCurrentQuery(detail->GetMasterDetailKeyFieldNames(), keyValues))
    return false;
  detail->UpdateFields();
  const orv::TFlagScope resetting(detail->FInResetDataSetCurrent, true);
  FDataSetCurrent = false;
  detail->ChangeFocusedRecordIndex(-1);
  return true;
}

void TcxDBDataProvider::LayoutChanged(Integer kind) {
  // A detail over the same dataset is reading it (re-queried for its master record, its fields
  // made anew): this controller only binds its items again; the records of another detail of the
  // template are its own master's. A view whose records the re-query replaced (post-locate)
  // reads them anew once that reading is over.
  for (TcxDBDataProvider* provider : ProvidersOverDataSet(false)) {
    if (provider->GetLockCount() > 0 && provider->DataController()->IsDetailMode()) {
      if (IsActive()) DataController()->UpdateFields();
      if (FPostLocate) provider->AddListener(this);
      return;
    }
  }
  // The program made the query again with the views held back (they hear its close and open as
  // a layout change): a detail reading its query whole that the query no longer stands for keeps
  // its rows, as when the views hear the close and the open at once.
  if (KeepRowsOfAnotherQuery()) return;
  inherited::LayoutChanged(kind);
}

void TcxDBDataProvider::DataScrolled(Integer distance) {
  if (!IsGridMode()) {
    FCurrentRecordIndex += distance;
    inherited::DataScrolled(distance);
    return;
  }
  // Rows kept from a query made for this detail's master record before: the dataset moves
  // through another master's records, and none of these rows moved.
  if (FKeptRows.Held) return;
  TcxDBDataController* controller = DataController();
  FCurrentRecordIndex = FDataLink->GetActiveRecord();
  controller->LockUpdate();
  try {
    if (distance != 0) {
      controller->GridModeBufferScrolled();
      // The rows show other records now: a row selected alone is looked up again (see Scroll).
      controller->RereadPrevSelection();
    }
    // An expanded detail belongs to the record its buffer row showed before: the details close.
    if (HasDetailRelations()) controller->CollapseDetails();
    inherited::DataScrolled(distance);
  } catch (...) {
    controller->UnlockUpdate();
    throw;
  }
  controller->UnlockUpdate();
  if (controller->IsDataSetSequenced()) controller->GridModePositionChanged();
}

Boolean TcxDBDataProvider::IsGridMode() {
  TcxDBDataController* controller = DataController();
  TDataSet* dataSet = GetDataSet();
  return controller->GetDataModeController()->GetGridMode() && dataSet && !dataSet->IsUnidirectional() &&
         !GetLoadAllNeeded() && !controller->IsDetailTemplate();
}

void TcxDBDataProvider::LoadDataBuffer() {
  if (!FDataLink->GetActive() || !IsGridMode()) return;
  TcxDBDataController* controller = DataController();
  FDataLink->SetBufferCount(controller->GetGridModeBufferCount());
  TcxDataStorage* storage = controller->GetDataStorage();
  storage->SetStoredRecordCount(0);
  Integer count = FDataLink->GetRecordCount();
  // Rows held while the query was another master's: once it is made for this detail again (the
  // views held back heard the close and open as a new layout), the buffer holds its own records.
  if (FKeptRows.Held && controller->GetDataModeController()->DetailIsCurrentQuery(
                            controller->GetMasterDetailKeyFieldNames(), controller->GetMasterDetailKeyValues()))
    ForgetKeptRows();
  if (FKeptRows.Held) {
    count = Integer(FKeptRows.Values.size());
  } else if (HoldsAnotherMastersRecords()) {
    // The query was made for another master record by someone else (the program opened it
    // again): its buffer holds none of this detail's records, and the dataset no longer stands
    // for this detail. The detail keeps no rows until the query is made for it again (given
    // the focus, it makes it itself).
    FKeptRows = TKeptRows();
    FKeptRows.Held = true;
    count = 0;
    FDataSetCurrent = false;
  }
  storage->SetStoredRecordCount(count);
  FCurrentRecordIndex = FDataLink->GetActiveRecord();
}

Boolean TcxDBDataProvider::HoldsAnotherMastersRecords() {
  if (!IsQueriedDetailInGridMode()) return false;
  TDataSet* dataSet = GetDataSet();
  TcxDBDataController* controller = DataController();
  const Variant& keyValues = controller->GetMasterDetailKeyValues();
  // A record being edited or added stands for the master it is this detail's edit for; another
  // detail's edit (its new record's key, another master's) leaves the buffer another master's.
  // A master record whose key is Null has no records in a query made for another key.
  if (!dataSet || !dataSet->GetActive() || (IsEditState(dataSet) && FDataSetCurrent) || dataSet->IsEmpty() ||
      VarIsEmpty(keyValues))
    return false;
  const std::vector<TField*>& fields = controller->GetMasterDetailKeyFields();
  return !fields.empty() && CompareVariants(ReadFieldValues(dataSet, fields), keyValues) != 0;
}

template <class R>
R TcxDBDataProvider::ReadBufferRow(Integer recordIndex, R (*read)(TField*), TField* field, R none) {
  if (!field) return none;
  if (recordIndex >= 0 && recordIndex < FDataLink->GetRecordCount()) {
    const Integer active = FDataLink->GetActiveRecord();
    FDataLink->SetActiveRecord(recordIndex);
    try {
      R result = read(field);
      FDataLink->SetActiveRecord(active);
      return result;
    } catch (...) {
      FDataLink->SetActiveRecord(active);
      throw;
    }
  }
  // A record outside the buffer: the current record while inserting or searching.
  if (IsInserting() || DataController()->GetSearch()->GetLocked()) return read(field);
  return none;
}

template <class R>
const R* TcxDBDataProvider::KeptRowValue(Integer recordIndex, TcxCustomDataField* field,
                                         const std::vector<std::vector<R>>& rows) const {
  auto* dbField = dynamic_cast<TcxDBDataField*>(field);
  TField* f = dbField ? dbField->GetField() : nullptr;
  if (!f || recordIndex < 0 || recordIndex >= Integer(rows.size())) return nullptr;
  for (std::size_t i = 0; i < FKeptRows.FieldNames.size(); ++i)
    if (SameFieldName(FKeptRows.FieldNames[i], f->GetFieldName())) return &rows[std::size_t(recordIndex)][i];
  return nullptr;
}

Variant TcxDBDataProvider::GetExternalDataValue(Integer recordIndex, TcxCustomDataField* field) {
  if (FKeptRows.Held) {
    const Variant* kept = KeptRowValue(recordIndex, field, FKeptRows.Values);
    return kept ? *kept : Null();
  }
  auto* dbField = dynamic_cast<TcxDBDataField*>(field);
  return ReadBufferRow<Variant>(recordIndex, [](TField* f) { return ReadFieldValue(f); },
                                dbField ? dbField->GetField() : nullptr, Null());
}

AnsiString TcxDBDataProvider::GetExternalDataDisplayText(Integer recordIndex, TcxCustomDataField* field) {
  if (FKeptRows.Held) {
    const AnsiString* kept = KeptRowValue(recordIndex, field, FKeptRows.Texts);
    return kept ? *kept : AnsiString();
  }
  auto* dbField = dynamic_cast<TcxDBDataField*>(field);
  return ReadBufferRow<AnsiString>(recordIndex, [](TField* f) { return f->GetDisplayText(); },
                                   dbField ? dbField->GetField() : nullptr, AnsiString());
}

void TcxDBDataProvider::KeepBufferRows() {
  TDataSet* dataSet = GetDataSet();
  if (FKeptRows.Held || !dataSet || !FDataLink->GetActive()) return;
  TKeptRows kept;
  for (Integer i = 0; i < dataSet->GetFieldCount(); ++i) kept.FieldNames.push_back(dataSet->GetFields()[i]->GetFieldName());
  // The rows the controller shows: the buffer's, as its last reading took them.
  const Integer rows = std::min(DataController()->GetDataStorage()->GetStoredRecordCount(), FDataLink->GetRecordCount());
  const Integer active = FDataLink->GetActiveRecord();
  try {
    for (Integer r = 0; r < rows; ++r) {
      FDataLink->SetActiveRecord(r);
      std::vector<Variant> values;
      std::vector<AnsiString> texts;
      for (Integer i = 0; i < dataSet->GetFieldCount(); ++i) {
        TField* f = dataSet->GetFields()[i];
        values.push_back(ReadFieldValue(f));
        texts.push_back(f->GetDisplayText());
      }
      kept.Values.push_back(std::move(values));
      kept.Texts.push_back(std::move(texts));
    }
  } catch (...) {
    FDataLink->SetActiveRecord(active);
    throw;
  }
  FDataLink->SetActiveRecord(active);
  kept.Held = true;
  FKeptRows = std::move(kept);
}

void TcxDBDataProvider::ForgetKeptRows() { FKeptRows = TKeptRows(); }

void TcxDBDataProvider::KeepRowsOfOtherQueriedDetails() {
  TcxDBDataController* controller = DataController();
  const Variant& keyValues = controller->GetMasterDetailKeyValues();
  // The details of every template over the dataset: a master's second level over the same query
  // (another tab of its row) reads the same buffer.
  for (TcxDBDataProvider* provider : ProvidersOverDataSet(false)) {
    TcxDBDataController* other = provider->DataController();
    if (provider->FKeptRows.Held || other->IsDetailTemplate() || !provider->IsQueriedDetailInGridMode()) continue;
    const Variant& otherKeyValues = other->GetMasterDetailKeyValues();
    if (VarIsEmpty(otherKeyValues) || VarIsNull(otherKeyValues) || CompareVariants(otherKeyValues, keyValues) == 0)
      continue;
    // Only rows that are that detail's own: a dataset queried for a third master record holds
    // nothing of it.
    if (other->GetDataModeController()->DetailIsCurrentQuery(other->GetMasterDetailKeyFieldNames(), otherKeyValues))
      provider->KeepBufferRows();
    // The dataset no longer stands for that detail, whatever template it was made from (the
    // details of this one's template hear it when this one becomes current).
    if (provider->FDataSetCurrent && other->GetPatternDataController() != controller->GetPatternDataController()) {
      const orv::TFlagScope resetting(other->FInResetDataSetCurrent, true);
      provider->FDataSetCurrent = false;
      other->DataSetCurrentChanged(false);
      other->ChangeFocusedRecordIndex(-1);
    }
  }
}

void TcxDBDataProvider::Scroll(Integer distance) {
  if (!IsGridMode() || distance == 0 || !IsActive()) return;
  // Rows kept while the dataset holds another master's records: moving the dataset would move
  // that master's detail, and none of these rows. So for a queried detail the dataset does not
  // stand for and that kept none (its view, holding no row, asks for the next ones as it is laid
  // out again — also while another detail adds a record, which the move would end).
  if (FKeptRows.Held || (IsQueriedDetailInGridMode() && !FDataSetCurrent)) return;
  // Past the rows the buffer shows already.
  const Integer active = FDataLink->GetActiveRecord();
  if (distance < 0)
    distance -= active;
  else
    distance += FDataLink->GetRecordCount() - active - 1;
  GetDataSet()->MoveBy(distance);
  // The rows show other records now: a row selected alone is looked up again, so that the next
  // selection change names the row it stands on.
  DataController()->RereadPrevSelection();
  DataController()->SetFocusedSelected(true);
}

Boolean TcxDBDataProvider::HasDetailRelations() {
  TcxCustomDataRelationList* relations = DataController()->GetPatternDataController()->FindRelationList();
  return relations && !relations->IsDetailFree();
}

void TcxDBDataProvider::RefillGridModeBuffer() {
  TcxDBDataController* controller = DataController();
  FDataLink->SetBufferCount(controller->GetGridModeBufferCount());
  FCurrentRecordIndex = FDataLink->GetActiveRecord();
  TDataSet* dataSet = GetDataSet();
  if (controller->GetRecordCount() != FDataLink->GetRecordCount() || (dataSet && dataSet->GetState() == dsInsert)) {
    // The reload ends the controller's edit, and with it an editor's text not yet in the
    // record: a new buffer size given while the user types first hands that text to the record,
    // which stays open for editing. Text the field refuses (letters in a number) cannot be kept
    // there: the buffer is reloaded all the same.
    const Boolean keepEdit =
        controller->IsInBufferCountUpdate() && dataSet && IsEditState(dataSet) && !FDataLink->GetReadOnly();
    if (keepEdit) {
      try {
        PostEditingData();
      } catch (const Exception&) {
      }
    }
    DataChanged(dcTotal, -1, -1);
    // The reload dropped the editing record of an edit the dataset keeps open: it is taken up
    // again.
    if (keepEdit && IsEditState(dataSet)) FDataLink->EditingChanged();
    return;
  }
  if (!IsEditing()) DataChanged(dcRecord, -1, -1);
  controller->CheckFocusedRow();
}

void TcxDBDataProvider::DataSetChanged() {
  if (FDataLink->FLayoutChanged) {
    FDataLink->LayoutChanged();
    return;
  }
  TDataSet* dataSet = GetDataSet();
  const Boolean keys = DataController()->HasRecordKeys();
  // Another provider is reading the dataset, or locating on keys: this change is its doing;
  // this provider handles it when that provider is done (unless that provider's controller
  // holds its grid-mode notifications: then the change is this provider's now).
  for (TcxDBDataProvider* provider : ProvidersOverDataSet(false)) {
    if ((provider->GetLockCount() > 0 || (keys && provider->GetLocateCount() > 0)) &&
        !provider->DataController()->IsGridModeNotifyLocked()) {
      provider->AddListener(this);
      return;
    }
  }
  // The dataset was queried again for another master record: nothing of this detail changed.
  if (IsDetailDataSetOfAnotherMaster()) return;
  // A provider (this one included) is reading, notifying or locating: the change only moved the
  // cursor, unless an edit was given up meanwhile. A grid-mode controller that holds its
  // notifications (a lookup editor locating in its list) takes the change as a refill.
  const Boolean gridMode = IsGridMode();
  for (TcxDBDataProvider* provider : ProvidersOverDataSet(true)) {
    if (provider->GetLockCount() > 0 || provider->FInNotify || ((keys || gridMode) && provider->GetLocateCount() > 0)) {
      if (!FPostLocate && (provider->FInNotify || !gridMode || !DataController()->IsGridModeNotifyLocked())) {
        DataScrolled(0);
        return;
      }
      break;
    }
  }
  if (IsGridMode()) {
    GridModeDataSetChanged();
    return;
  }
  if (!dataSet || !IsEditState(dataSet)) {
    if (DataController()->IsSmartRefresh())
      RefreshUpdatedRecord();
    else
      DataChanged(dcTotal, -1, -1);
    DataScrolled(0);
    ForgetUpdatingRecord();
    return;
  }
  if (dataSet->GetState() == dsInsert && CanMirrorInsert()) MirrorInsert();
}

Boolean TcxDBDataProvider::CanMirrorInsert() {
  TcxDBDataController* controller = DataController();
  return !GetInserting() && (!controller->IsDetailMode() || IsDataSetCurrent()) && !controller->IsDetailTemplate() &&
         IsSyncMode() && controller->GetDataModeController()->GetInsertTracking() && !FInInsertNotification;
}

namespace {

// Only the focused record may show its details in grid mode: a detail open on another row
// belongs to the record that row showed before the refill.
void CollapseGridModeDetailsOfOtherRows(TcxDBDataController* controller) {
  if (TcxCustomDataRelationList* relations = controller->FindRelationList()) {
    const Integer focused = controller->GetFocusedRecordIndex();
    for (Integer r = 0; r < controller->GetRecordCount(); ++r) {
      if (r != focused && relations->HasDetail(r, -1)) {
        controller->CollapseDetails();
        break;
      }
    }
  }
}

}  // namespace

void TcxDBDataProvider::GridModeDataSetChanged() {
  TcxDBDataController* controller = DataController();
  TDataSet* dataSet = GetDataSet();
  // The change is this detail's (the dataset holds its master record's rows again): its rows
  // are read from the buffer again.
  ForgetKeptRows();
  controller->BeginUpdate();
  FInGridModeUpdate = true;
  try {
    RefillGridModeBuffer();
    // Records of the selection deleted meanwhile are no longer selected.
    if (controller->GetMultiSelect()) static_cast<TcxDBDataSelection*>(controller->GetSelection())->CheckBookmarks();
    controller->CheckBookmark(-1);
    if (dataSet && dataSet->GetState() == dsInsert && CanMirrorInsert()) MirrorInsert();
    FInGridModeUpdate = false;
    controller->EndUpdate();
  } catch (...) {
    // The rows show other records now whether or not the refill went through.
    try {
      if (FInGridModeUpdate) {
        FInGridModeUpdate = false;
        controller->EndUpdate();
      }
    } catch (...) {
      CollapseGridModeDetailsOfOtherRows(controller);
      throw;
    }
    CollapseGridModeDetailsOfOtherRows(controller);
    throw;
  }
  CollapseGridModeDetailsOfOtherRows(controller);
}

void TcxDBDataProvider::ForgetUpdatingRecord() {
  FUpdatingRecordIndex = kNoUpdatingRecord;
  FUpdatingRecordIsInserting = false;
  FUpdatingNewRecordIndex = -1;
}

void TcxDBDataProvider::KeepPostedNewItemRecord() {
  TcxDBDataController* controller = DataController();
  if (!controller->IsSmartRefresh() || !FUpdatingRecordIsInserting || FUpdatingRecordIndex == kNoUpdatingRecord) return;
  const Integer newItemRecordIndex = GetEditingRecordIndex();
  if (newItemRecordIndex >= 0 || newItemRecordIndex == cxNullEditingRecordIndex ||
      newItemRecordIndex != FUpdatingRecordIndex || newItemRecordIndex != controller->GetNewItemRecordIndex())
    return;
  controller->BeginInternalRecordRead();
  try {
    FUpdatingNewRecordIndex = controller->AppendRecord();
    controller->CopyRecordValues(newItemRecordIndex, FUpdatingNewRecordIndex);
  } catch (...) {
    controller->EndInternalRecordRead();
    throw;
  }
  controller->EndInternalRecordRead();
}

void TcxDBDataProvider::RefreshUpdatedRecord() {
  TcxDBDataController* controller = DataController();
  if (FUpdatingRecordIndex != kNoUpdatingRecord) {
    Integer recordIndex = controller->GetFocusedRecordIndex();
    // A posted new-item row: its record is the one appended for it as the dataset left insert.
    const Boolean newItemPosted = FUpdatingRecordIndex < 0 && FUpdatingNewRecordIndex != -1 &&
                                  (recordIndex < 0 || controller->GetNewItemRowFocused());
    if (newItemPosted) recordIndex = FUpdatingRecordIndex = FUpdatingNewRecordIndex;
    if (recordIndex == FUpdatingRecordIndex && recordIndex >= 0 && recordIndex < controller->GetRecordCount()) {
      std::vector<TcxCustomDataField*> keyFields;
      controller->GetKeyFieldList(keyFields);
      const Variant storedKey = controller->GetRecordKeyValues(recordIndex, keyFields);
      const Variant dataSetKey = controller->GetDataSetKeyValues();
      // A record appended to a dataset that numbers its records as they are posted has no key
      // until the post: the dataset's new number, held by no other record, is this record's.
      auto numberedByPost = [&] {
        if (!FUpdatingRecordIsInserting || keyFields.size() != 1 || !VarIsNull(storedKey)) return false;
        auto* keyField = dynamic_cast<TcxDBDataField*>(keyFields.front());
        TField* field = keyField ? keyField->GetField() : nullptr;
        return field && field->GetDataType() == ftAutoInc && !VarIsNull(dataSetKey) &&
               controller->FindRecordIndexByKey(dataSetKey) == -1;
      };
      // Keys compare by value: a storage column and its dataset field may hold one number in
      // variants of different widths (a small-integer field reads back as an integer).
      if (SameVariants(storedKey, dataSetKey) || numberedByPost()) {
        // The same record: its values are read again.
        TcxValueDefDBReader reader;
        controller->GetDataStorage()->FillRecord(recordIndex, &reader);
        controller->AfterReadRecord(recordIndex);
      } else {
        const Integer found = controller->FindRecordIndexByKey(storedKey);
        if (found == -1 || found == recordIndex) {
          // The dataset no longer holds the stored key: the record goes from the storage.
          controller->DeleteRecord(recordIndex);
          controller->CheckFocusedRow();
          recordIndex = std::min(recordIndex, controller->GetRecordCount() - 1);
        }
      }
    }
    if (recordIndex >= 0 && recordIndex < controller->GetRecordCount())
      controller->DataChanged(dcRecord, -1, recordIndex);
  }
  controller->FilterChanged();
  controller->SummaryChanged(false);
  FPostLocate = false;
}

void TcxDBDataProvider::MirrorInsert() {
  // The own Append, or a dataset that stands past its last record, adds at the end; anything
  // else inserts at the focused record.
  const Boolean append = (FInInsert && !FInsertOperation) || (!FInInsert && IsEOF());
  FInInsertNotification = true;
  try {
    StartInserting(append);
  } catch (...) {
    FInInsertNotification = false;
    throw;
  }
  FInInsertNotification = false;
}

// ---- Editing ----

void TcxDBDataProvider::AddAssignedField(TField* field) {
  if (field && std::find(FAssignedFields.begin(), FAssignedFields.end(), field) == FAssignedFields.end())
    FAssignedFields.push_back(field);
}

void TcxDBDataProvider::RereadEditingRecord() {
  const Integer recordIndex = GetEditingRecordIndex();
  if (recordIndex == cxNullEditingRecordIndex) return;
  TcxDBDataController* controller = DataController();
  if (recordIndex >= 0 && recordIndex >= controller->GetRecordCount()) return;
  FUpdatingRecordIndex = recordIndex;
  FUpdatingRecordIsInserting = IsInserting();
  TcxValueDefDBReader reader;
  controller->GetDataStorage()->FillRecord(recordIndex, &reader);
  controller->AfterReadRecord(recordIndex);
  if (!FInInitEditing) controller->Change(TcxCustomDataController::dccUpdateRecord);
  if (recordIndex >= 0) controller->DataChanged(dcRecord, -1, recordIndex);
}

Boolean TcxDBDataProvider::CanInitEditing(Integer recordIndex) {
  if (EditsInStorage()) return inherited::CanInitEditing(recordIndex);
  TcxDBDataController* controller = DataController();
  FInInitEditing = true;
  Boolean editing;
  try {
    if (controller->IsNewItemRowEditing() && !IsInserting()) {
      Insert();
      editing = true;
    } else {
      editing = FDataLink->Edit();
    }
  } catch (...) {
    FInInitEditing = false;
    throw;
  }
  FInInitEditing = false;
  if (!editing) return false;
  SetChanging();
  if (controller->GetNewItemRowFocused()) controller->Change(TcxCustomDataController::dccUpdateRecord);
  return true;
}

void TcxDBDataProvider::InsertThroughDataSet(Boolean append) {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return;
  struct Flags {
    TcxDBDataProvider* Self;
    ~Flags() {
      Self->FInInsert = false;
      Self->FInsertOperation = false;
    }
  } reset{this};
  FInInsert = true;
  FInsertOperation = !append;
  const Boolean smart = DataController()->IsSmartRefresh();
  if (IsEditState(dataSet)) {
    if (!smart && dataSet->GetState() == dsInsert) DataController()->CheckBrowseMode();
    if (IsEditState(dataSet)) FDataLink->UpdateRecord();
    if (smart) {
      // The open edit is posted with the dataset's notices held: only its record is read again.
      dataSet->DisableControls();
      try {
        dataSet->CheckBrowseMode();
        RefreshUpdatedRecord();
        ForgetUpdatingRecord();
        ResetEditing();
      } catch (...) {
        dataSet->EnableControls();
        throw;
      }
      dataSet->EnableControls();
    }
  }
  if (append)
    dataSet->Append();
  else
    dataSet->Insert();
}

void TcxDBDataProvider::Append() { InsertThroughDataSet(true); }

void TcxDBDataProvider::Insert() { InsertThroughDataSet(false); }

void TcxDBDataProvider::Cancel() {
  if (EditsInStorage()) {
    inherited::Cancel();
    return;
  }
  if (DataController()->IsSmartRefresh()) {
    // No reload follows the dataset's cancel: the storage gives up the new record itself.
    TcxDBDataController* controller = DataController();
    controller->BeginInternalRecordRead();
    try {
      inherited::Cancel();
    } catch (...) {
      controller->EndInternalRecordRead();
      throw;
    }
    controller->EndInternalRecordRead();
  }
  CancelDataSet();
}

void TcxDBDataProvider::Edit() {
  if (EditsInStorage()) {
    inherited::Edit();
    return;
  }
  if (TDataSet* dataSet = GetDataSet()) dataSet->Edit();
}

void TcxDBDataProvider::Post(Boolean force) {
  if (EditsInStorage()) {
    inherited::Post(force);
    return;
  }
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return;
  auto post = [&] {
    if (force)
      dataSet->Post();
    else
      dataSet->CheckBrowseMode();
  };
  // Smart refresh touches one record: no update lock around it.
  TcxDBDataController* controller = DataController();
  if (controller->IsSmartRefresh()) {
    post();
    return;
  }
  controller->BeginUpdate();
  try {
    post();
  } catch (...) {
    controller->EndUpdate();
    throw;
  }
  controller->EndUpdate();
}

void TcxDBDataProvider::PostEditingData() {
  if (FDataLink->GetActive()) FDataLink->UpdateRecord();
}

void TcxDBDataProvider::GetEditValue(Integer recordIndex, TcxCustomDataField* field, TcxDataEditValueSource kind,
                                     Variant& value) {
  value = Null();
  auto* dataField = static_cast<TcxDBDataField*>(field);
  TField* dataSetField = dataField->GetField();
  if (!dataSetField) {
    if (dataField->IsUnbound()) inherited::GetEditValue(recordIndex, field, kind, value);
    return;
  }
  if (kind == evsText) {
    if (!dataSetField->GetIsNull() || dataSetField->GetOnGetText()) value = Variant(dataSetField->GetEditText());
    return;
  }
  // A lookup field is edited through its key fields.
  if (kind == evsKey && !dataSetField->GetKeyFields().empty()) {
    if (TDataSet* dataSet = dataSetField->GetDataSet()) value = dataSet->GetFieldValues(dataSetField->GetKeyFields());
    return;
  }
  if (!dataSetField->GetIsNull()) value = dataSetField->GetAsVariant();
}

Boolean TcxDBDataProvider::SetEditValue(Integer recordIndex, TcxCustomDataField* field, const Variant& value,
                                        TcxDataEditValueSource kind) {
  auto* dataField = static_cast<TcxDBDataField*>(field);
  TField* dataSetField = dataField->GetField();
  if (!dataSetField) return dataField->IsUnbound() && inherited::SetEditValue(recordIndex, field, value, kind);
  if (kind == evsText || dataSetField->GetOnSetText()) {
    dataSetField->SetEditText(value.IsNull() ? AnsiString() : value.AsString());
  } else if (kind == evsKey && !dataSetField->GetKeyFields().empty()) {
    if (TDataSet* dataSet = dataSetField->GetDataSet()) dataSet->SetFieldValues(dataSetField->GetKeyFields(), value);
  } else if (value.IsNull()) {
    dataSetField->Clear();
  } else if ((dataSetField->GetDataType() == ftDateTime || dataSetField->GetDataType() == ftDate ||
              dataSetField->GetDataType() == ftTime) &&
             (value.GetType() == varDouble || value.GetType() == varSingle || value.GetType() == varCurrency)) {
    dataSetField->SetAsDateTime(TDateTime(value.AsDouble()));
  } else {
    dataSetField->SetAsVariant(value);
  }
  return true;
}

void TcxDBDataProvider::AssignItemValue(Integer recordIndex, TcxCustomDataField* field, const Variant& value) {
  TField* dataSetField = static_cast<TcxDBDataField*>(field)->GetField();
  if (!dataSetField) {
    inherited::AssignItemValue(recordIndex, field, value);
    return;
  }
  // A lookup field's value is its key: it goes into the fields the lookup reads the key from.
  if (dataSetField->GetLookup()) {
    if (TDataSet* dataSet = dataSetField->GetDataSet()) {
      dataSet->SetFieldValues(dataSetField->GetKeyFields(), value);
      std::vector<TField*> keyFields;
      dataSet->GetFieldList(keyFields, dataSetField->GetKeyFields());
      for (TField* keyField : keyFields) AddAssignedField(keyField);
    }
    return;
  }
  dataSetField->SetAsVariant(value);
  AddAssignedField(dataSetField);
}

void TcxDBDataProvider::AssignItemValues(Integer recordIndex, const std::vector<Variant>& groupingValues) {
  // The fields written into an earlier new record say nothing about this one: left over, they
  // would make a record another control appends look unchanged and be cancelled.
  FAssignedFields.clear();
  // Only a record a controller over the dataset adds takes values from it; one that another
  // control appends keeps what that control gives it.
  if (FInInsert || FInInitEditing || IsOtherInsert()) {
    inherited::AssignItemValues(recordIndex, groupingValues);
    // A new detail record belongs to its master record: it takes the master's key, whether the
    // detail reads its records one by one or a buffer at a time.
    TcxDBDataController* controller = DataController();
    TDataSet* dataSet = GetDataSet();
    if (dataSet && controller->GetOptions().Contains(dcoAssignMasterDetailKeys) && controller->IsDetailMode() &&
        !controller->GetMasterDetailKeyFieldNames().empty() && !VarIsEmpty(controller->GetMasterDetailKeyValues())) {
      const std::vector<TField*>& keyFields = controller->GetMasterDetailKeyFields();
      WriteFieldValues(dataSet, keyFields, controller->GetMasterDetailKeyValues());
      for (TField* field : keyFields) AddAssignedField(field);
    }
    controller->NewRecordValuesAssigned(recordIndex);
  }
  RereadEditingRecord();
}

void TcxDBDataProvider::Delete() {
  TDataSet* dataSet = GetDataSet();
  TcxDBDataController* controller = DataController();
  if (!dataSet || controller->GetFocusedRecordIndex() < 0) return;
  const Boolean smart = controller->IsSmartRefresh();
  controller->DoBeforeDelete(controller->GetFocusedRecordIndex());
  // Smart refresh reloads nothing after the delete: the focused record leaves the storage here.
  if (smart) FPrevFocusedRecordIndex = controller->GetFocusedRecordIndex();
  // The dataset's change notice is held back until the delete is done. Without smart refresh
  // the reload it then brings gives the controller its new records and the dataset cursor's
  // record index, and EndDeleting focuses the nearest record among them.
  struct PreventLayout {
    TcxDBDataProvider* Self;
    ~PreventLayout() {
      Self->FDataLink->FPreventLayoutChanged = false;
      Self->FPrevFocusedRecordIndex = -1;
    }
  } prevent{this};
  FDataLink->FPreventLayoutChanged = true;
  dataSet->DisableControls();
  try {
    dataSet->Delete();
    if (smart) {
      // The nearest record counts the records left after the delete: the deleted one goes
      // first, then the dataset moves onto the nearest one.
      RemoveDeletedRecord(FPrevFocusedRecordIndex);
      const Integer nearest = controller->GetNearestRecordIndex();
      if (nearest >= 0 && nearest < controller->GetRecordCount()) controller->MoveDataSetToRecord(nearest);
    }
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
  if (smart) controller->CheckFocusedRow();
  controller->DoAfterDelete();
}

void TcxDBDataProvider::RemoveDeletedRecord(Integer recordIndex) {
  TcxDBDataController* controller = DataController();
  if (recordIndex < 0 || recordIndex >= controller->GetRecordCount()) return;
  controller->DeleteRecord(recordIndex);
}

void TcxDBDataProvider::DeleteSelection() {
  TDataSet* dataSet = GetDataSet();
  if (!IsGridMode() || !dataSet) {
    inherited::DeleteSelection();
    return;
  }
  // The selection holds bookmarks, which reach records outside the buffer too.
  auto* selection = static_cast<TcxDBDataSelection*>(DataController()->GetSelection());
  TcxBookmarkList* bookmarks = selection->GetBookmarks();
  dataSet->DisableControls();
  try {
    for (Integer i = bookmarks->GetCount() - 1; i >= 0; --i) {
      // A selected record that a filter hides keeps a valid bookmark, but the dataset cannot
      // stand on it: it stays, and the record the dataset stands on instead is not deleted.
      const TBookmarkStr bookmark = bookmarks->Get(i);
      try {
        dataSet->SetBookmarkStr(bookmark);
      } catch (const EDatabaseError&) {
        continue;
      }
      if (dataSet->CompareBookmarks(dataSet->GetBookmarkStr(), bookmark) != 0) continue;
      dataSet->Delete();
      selection->Delete(i);
    }
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  dataSet->EnableControls();
}

void TcxDBDataProvider::DeleteRecords(const std::vector<Integer>& recordIndexes) {
  TDataSet* dataSet = GetDataSet();
  TcxDBDataController* controller = DataController();
  if (!dataSet || recordIndexes.empty()) return;
  const Boolean smart = controller->IsSmartRefresh();
  if (smart) controller->BeginUpdate();
  dataSet->DisableControls();
  try {
    if (controller->HasRecordKeys()) {
      std::vector<Variant> keys;
      for (Integer recordIndex : recordIndexes) keys.push_back(controller->GetRecordID(recordIndex));
      for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        if (!dataSet->Locate(controller->GetKeyFieldNames(), *it, {})) continue;
        // Smart refresh: the stored record of the dataset's record goes with it (no reload
        // follows); a dataset record the storage does not hold is left alone.
        const Integer stored = smart ? controller->LocateRecordByCurrentKey() : -1;
        if (smart && stored == -1) continue;
        controller->DoBeforeDelete(recordIndexes[std::size_t(keys.rend() - it - 1)]);
        dataSet->Delete();
        if (smart) RemoveDeletedRecord(stored);
        controller->DoAfterDelete();
      }
      if (smart) controller->CheckFocusedRow();
    } else if (controller->CanFocusRecord(recordIndexes.back())) {
      // The cursor stands on the last listed record; each delete leaves it on the record after
      // the deleted one (on the one before when the last record went).
      Integer current = recordIndexes.back();
      Integer count = controller->GetRecordCount();
      for (auto it = recordIndexes.rbegin(); it != recordIndexes.rend(); ++it) {
        Integer distance = *it - current;
        if (distance != 0) dataSet->MoveBy(distance);
        controller->DoBeforeDelete(*it);
        const Boolean wasLast = *it == count - 1;
        dataSet->Delete();
        controller->DoAfterDelete();
        --count;
        current = wasLast ? *it - 1 : *it;
      }
    }
  } catch (...) {
    dataSet->EnableControls();
    if (smart) controller->EndUpdate();
    throw;
  }
  dataSet->EnableControls();
  if (smart) controller->EndUpdate();
  if (smart || !controller->HasRecordKeys()) controller->ClearSelection();
}

void TcxDBDataProvider::EndDeleting() {
  TcxDBDataController* controller = DataController();
  const Integer nearest = controller->GetNearestRecordIndex();
  try {
    if (nearest >= 0 && nearest < controller->GetRecordCount()) controller->ChangeFocusedRecordIndex(nearest);
  } catch (...) {
    inherited::EndDeleting();
    throw;
  }
  inherited::EndDeleting();
}

void TcxDBDataProvider::SetDataSource(TDataSource* value) {
  if (value == GetDataSource()) return;
  const Boolean wasActive = FDataLink->GetActive();
  FDataLink->SetDataSource(value);
  if (wasActive == FDataLink->GetActive()) DataController()->UpdateFields();
}
