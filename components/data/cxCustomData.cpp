/*
 * Keeps records and fields for a data control, together with the row model, focus, selection,
 * editing state and search that belong to them. Values live in the controller's own storage or in
 * a data source behind the provider, and the field accessors choose between the two. Changes made
 * under a lock merge into one pending description; once the row model is unlocked, CheckChanges
 * hands it to ApplyChanges, which notifies the control and then raises the events. Structural
 * changes go through UpdateItems, UpdateStructure and LoadData, which renew the fields and read
 * the records again. Details, selection and groups survive such a reload through the key-saving
 * objects at the end.
 */
#include "components/data/cxCustomData.h"

#include <algorithm>

#include "components/data/cxCustomDataInternal.h"
#include "components/data/cxDataConsts.h"
#include "components/foundation/cxClasses.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/SysUtils.h"

namespace orv::cxcustomdata_internal {

// Callers count on this not returning: the code after a failed check goes on as if the index or
// the stream header were valid.
[[noreturn]] void RaiseControllerError(const TResStringRec& rec) {
  throw EcxInvalidDataControllerOperation(GetLocalizedResourceString(&rec));
}

}  // namespace orv::cxcustomdata_internal

using namespace orv::cxcustomdata_internal;

namespace {

// Two unset type classes compare equal, so giving no type to a field that has none counts as no
// change.
Boolean SameTypeClass(TcxValueTypeClass a, TcxValueTypeClass b) { return TClass(a) == TClass(b); }

// The field a value definition (or its internal mirror) belongs to, or nil.
TcxCustomDataField* FieldOfDef(TcxValueDef* def) {
  // A definition links to a single field, the one that owns the storage. Fields that share it
  // through FReferenceField are not found from here.
  return def ? dynamic_cast<TcxCustomDataField*>(def->GetLinkedObject()) : nullptr;
}

// A definition linked to no field gives false, so the readers do not skip it and the data stream
// treats it like a normal one.
Boolean IsInternalFieldDef(TcxValueDef* def) {
  TcxCustomDataField* field = FieldOfDef(def);
  return field && field->IsValueDefInternal();
}

}  // namespace

// ==== Fields =================================================================================

TcxCustomDataField::TcxCustomDataField(TcxCustomDataFieldList* fieldList) : FFieldList(fieldList) {}

// Moves the definition, and with it the values stored under it, from a field being removed to one
// that shared it. The source's pointer is cleared so that FreeValueDef, which follows in the
// source's BeforeDestruction, finds nothing to free. Clearing FReferenceField makes this field an
// owner, whose getters answer from its own members.
void TcxCustomDataField::TakeOverValueDef(TcxCustomDataField* source) {
  FValueDef = source->FValueDef;
  if (FValueDef) FValueDef->SetLinkedObject(this);
  FValueTypeClass = source->FValueTypeClass;
  FTextStored = source->FTextStored;
  source->FValueDef = nullptr;
  source->FValueTypeClass = nullptr;
  FReferenceField = nullptr;
}

Boolean TcxCustomDataField::CanModify(Integer editValueSource) {
  // In provider mode a field without a definition can still be edited, because its values go to
  // the provider and need no slot in the storage.
  return GetValueDef() != nullptr || OwnerController()->IsProviderMode();
}

// While FReferenceField is set, this getter and the two below answer from the referenced field,
// and the field's own definition, type and text setting do not count.
TcxValueDef* TcxCustomDataField::GetValueDef() const { return FReferenceField ? FReferenceField->GetValueDef() : FValueDef; }

TcxValueTypeClass TcxCustomDataField::GetValueTypeClass() const {
  return FReferenceField ? FReferenceField->GetValueTypeClass() : FValueTypeClass;
}

Boolean TcxCustomDataField::GetTextStored() const { return FReferenceField ? FReferenceField->GetTextStored() : FTextStored; }

// The type has to be set between the two calls: BeginRecreate frees the old definition and
// EndRecreate adds one of the type it then finds. Inside an outer BeginRecreate the inner pair
// creates nothing, and the outermost EndRecreate uses the last type set. A sharing field is left
// alone, since its type is that of the field it refers to.
void TcxCustomDataField::ChangeValueType(TcxValueTypeClass valueTypeClass) {
  if (FReferenceField || SameTypeClass(FValueTypeClass, valueTypeClass)) return;
  BeginRecreate();
  FValueTypeClass = valueTypeClass;
  EndRecreate();
}

void TcxCustomDataField::ChangeTextStored(Boolean value) {
  if (FReferenceField || FTextStored == value) return;
  FTextStored = value;
  // The definition gains or drops its text slots in place: the records keep their values. (Inside
  // a rebuild the definition is made anew with the setting at its end.)
  if (FValueDef) FValueDef->SetKeepsText(value);
}

void TcxCustomDataField::ChangeInternal(Boolean value) {
  FIsInternal = value;
  FFieldList->RecountInternal();
}

// Follows the references from value to the field at their end and stores that one: if B refers to
// A, sharing with B stores A. When the chain leads back to this field nothing changes, as the
// getters would otherwise call themselves without end. Passing null ends the sharing.
void TcxCustomDataField::ShareStorageWith(TcxCustomDataField* value) {
  if (value == FReferenceField) return;
  TcxCustomDataField* last = value;
  while (last && last->FReferenceField) last = last->FReferenceField;
  if (last == this) return;
  // Storage of its own is there to give up only when the field did not share before; on a move
  // from one referenced field to another there is none.
  if (!FReferenceField) {
    FreeValueDef();
    FValueTypeClass = nullptr;
  }
  FReferenceField = last;
  if (!last) EndRecreate();  // a lone field gets its own storage again when it has a type
}

void TcxCustomDataField::MoveTo(Integer index) { FFieldList->Move(GetIndex(), index); }

Integer TcxCustomDataField::GetIndex() const { return FFieldList->IndexOf(const_cast<TcxCustomDataField*>(this)); }

TcxCustomDataController* TcxCustomDataField::OwnerController() const { return FFieldList->GetDataController(); }

// Calls nest, and the outermost one frees the definition. A field that shares another's storage
// has none of its own to free.
void TcxCustomDataField::BeginRecreate() {
  if (FRecreateLockCount++ == 0 && !FReferenceField) FreeValueDef();
}

void TcxCustomDataField::EndRecreate() {
  if (FRecreateLockCount > 0) --FRecreateLockCount;
  // A definition is made when the last lock has gone, for a field that owns its storage, has a
  // type and has no definition yet. These tests also let ShareStorageWith call this without a
  // BeginRecreate before it.
  if (FRecreateLockCount != 0 || FReferenceField || FValueDef || !TClass(FValueTypeClass)) return;
  TcxDataStorage* storage = OwnerController()->GetDataStorage();
  FValueDef = storage->GetValueDefs()->AddValueDef(FValueTypeClass, FIsInternal, FTextStored, this);
}

void TcxCustomDataField::FreeValueDef() {
  if (!FValueDef) return;
  // The member is cleared before the definition is freed, so that whatever Free sets off already
  // finds the field without one.
  TcxValueDef* def = FValueDef;
  FValueDef = nullptr;
  def->Free();
}

void TcxCustomDataField::BeforeDestruction() {
  // Leaving the list comes first, because Remove may hand the definition to a field that shares
  // it, after which FreeValueDef has nothing to do. In the other order the sharing fields would
  // lose their values.
  FFieldList->Remove(this);
  FreeValueDef();
  inherited::BeforeDestruction();
}

TcxCustomDataFieldList::TcxCustomDataFieldList(TcxCustomDataController* dataController)
    : FDataController(dataController) {}

void TcxCustomDataFieldList::ComponentRemoved(TComponent* component) {
  for (std::size_t i = 0; i < FItems.size(); ++i) FItems[i]->ComponentRemoved(component);
}

// Normal fields go in front of the internal ones: when GetItemCount gives 3, a new normal field is
// inserted at index 3 and the internal fields move up. A normal field's position can therefore
// serve as its item index, which GetItemField and RowItemIndex rely on.
void TcxCustomDataFieldList::Add(TcxCustomDataField* field) {
  if (field->GetIsInternal())
    FItems.push_back(field);
  else
    FItems.insert(FItems.begin() + GetItemCount(), field);
  RecountInternal();
}

void TcxCustomDataFieldList::Remove(TcxCustomDataField* field) {
  const Integer index = IndexOf(field);
  if (index == -1) return;
  // Tells an UpdateFields pass that is under way that its loop index no longer fits the list, so
  // that it starts over.
  FFieldDestroyed = true;
  // The first field found sharing the removed one's storage becomes its owner and keeps the
  // values, and the others are turned to it. If B and C share A, removing A gives B the definition
  // and makes C refer to B.
  TcxCustomDataField* heir = nullptr;
  for (TcxCustomDataField* other : FItems) {
    if (other->FReferenceField != field) continue;
    if (!heir) {
      heir = other;
      heir->TakeOverValueDef(field);
    } else {
      other->FReferenceField = heir;
    }
  }
  FItems.erase(FItems.begin() + index);
  // The field is off the list by now but still a live object, which the controller needs in order
  // to drop what it holds by this pointer.
  FDataController->FieldRemoved(field);
  RecountInternal();
}

// Freeing a field runs its BeforeDestruction, whose Remove takes it off the list; that is what
// ends the loop.
void TcxCustomDataFieldList::Clear() {
  while (!FItems.empty()) FItems.back()->Free();
}

TcxCustomDataField* TcxCustomDataFieldList::FindByItem(TObject* item) const {
  // A null item is refused, since it would match the first field that has no item set.
  if (!item) return nullptr;
  for (TcxCustomDataField* field : FItems)
    if (field->GetItem() == item) return field;
  return nullptr;
}

Integer TcxCustomDataFieldList::IndexOf(TcxCustomDataField* field) const { return IndexIn(FItems, field); }

// The target index counts in the list without the moved field. Moving 1 to 3 in A, B, C, D first
// leaves A, C, D and then inserts B at 3, giving A, C, D, B. A target outside the list is clamped
// to its start or end, while a source outside it is ignored.
void TcxCustomDataFieldList::Move(Integer fromIndex, Integer toIndex) {
  if (fromIndex == toIndex || fromIndex < 0 || fromIndex >= Count()) return;
  TcxCustomDataField* field = FItems[std::size_t(fromIndex)];
  FItems.erase(FItems.begin() + fromIndex);
  FItems.insert(FItems.begin() + std::clamp<Integer>(toIndex, 0, Count()), field);
}

void TcxCustomDataFieldList::RecountInternal() {
  FInternalCount = Integer(std::count_if(FItems.begin(), FItems.end(), [](TcxCustomDataField* f) { return f->GetIsInternal(); }));
}

void TcxCustomDataFieldList::BeforeDestruction() {
  Clear();
  inherited::BeforeDestruction();
}

// ==== Locate objects =========================================================================

void TcxDataControllerLocateObject::Clear() {
  // Zero stands for no record. The index is zeroed before the record is removed, so a further call
  // made during the removal finds nothing to do.
  if (FRecordIndex == 0) return;
  const Integer index = FRecordIndex;
  FRecordIndex = 0;
  if (TcxDataStorage* storage = FDataController->GetDataStorage()) storage->RemoveRecord(index);
}

// The internal record is appended at the first read and filled again by later ones until Clear
// gives it back. A read that throws still closes the controller's bracket around it and leaves the
// record in place.
void TcxDataControllerLocateObject::ReadData(TcxValueDefReader* reader) {
  if (FRecordIndex == 0) FRecordIndex = FDataController->GetDataStorage()->AppendInternalRecord();
  FDataController->BeginInternalRecordRead();
  try {
    FDataController->GetDataStorage()->FillRecord(FRecordIndex, reader);
  } catch (...) {
    FDataController->EndInternalRecordRead();
    throw;
  }
  FDataController->EndInternalRecordRead();
}

void TcxDataControllerLocateObject::BeforeDestruction() {
  Clear();
  inherited::BeforeDestruction();
}

Integer TcxDataControllerKeyLocateObject::FindRecordIndex() {
  if (GetRecordIndex() == 0) return -1;
  return GetDataController()->FindRecordIndexByKeys(GetRecordIndex(), FKeyFields);
}

TcxDataControllerGroupLocateObject::TcxDataControllerGroupLocateObject(TcxCustomDataController* dataController)
    : TcxDataControllerLocateObject(dataController) {
  TcxGroupingFieldList* grouping = dataController->GetDataControllerInfo()->GetGroupingFieldList();
  // A binary search needs the rows in the order of the values it compares. During the search
  // IsSortByDisplayText answers false, so values are compared and not texts; one grouping field
  // sorted by its text is therefore enough to require the linear search.
  for (Integer i = 0; i < grouping->Count(); ++i)
    if (dataController->IsSortByDisplayText(grouping->GetItem(i).Field)) FIsGroupDataSorted = false;
}

Integer TcxDataControllerGroupLocateObject::FindRecordIndex() {
  if (GetRecordIndex() == 0) return -1;
  TcxCustomDataController* controller = GetDataController();
  controller->SetInternalFind(true);
  try {
    // The level counts from zero, hence the added one: level 0 compares one grouping value, level
    // 2 the first three.
    const Integer result = controller->FindRecordIndexByGroupValues(GetRecordIndex(), FLevel + 1, FIsGroupDataSorted);
    controller->SetInternalFind(false);
    return result;
  } catch (...) {
    controller->SetInternalFind(false);
    throw;
  }
}

// ==== Readers ================================================================================

namespace {

// An internal mirror stands for the normal definition it mirrors.
TcxValueDef* NormalDefOf(TcxValueDef* def) {
  if (def && def->InheritsFrom(TcxInternalValueDef::StaticClass())) {
    if (auto* normal = dynamic_cast<TcxValueDef*>(def->GetLinkObject())) return normal;
  }
  return def;
}

}  // namespace

// FDefs and FValues run side by side, but Truncate can leave FValues shorter. After three values
// and Truncate(1) the second and third definitions are still known and read as Null, as do unknown
// definitions and empty values.
Variant TcxValueDefUnboundReader::ProvideValue(TcxValueDef* def) {
  const Integer index = IndexIn(FDefs, NormalDefOf(def));
  if (index == -1 || index >= Integer(FValues.size()) || FValues[std::size_t(index)].IsEmpty()) return Null();
  return FValues[std::size_t(index)];
}

Boolean TcxValueDefUnboundReader::SkipsValueDef(TcxValueDef* def) { return IsInternalFieldDef(def); }

void TcxValueDefUnboundReader::SetValue(TcxValueDef* def, const Variant& value) {
  Integer index = IndexIn(FDefs, def);
  if (index == -1) {
    FDefs.push_back(def);
    index = Integer(FDefs.size()) - 1;
  }
  // Brings the values back to the length of the definitions, which a Truncate may have cut, before
  // the slot is written.
  if (FValues.size() < FDefs.size()) FValues.resize(FDefs.size());
  FValues[std::size_t(index)] = value;
}

void TcxValueDefUnboundReader::Truncate(Integer count) {
  if (count < Integer(FValues.size())) FValues.resize(std::size_t(std::max<Integer>(count, 0)));
}

// Internal fields give an empty text, although ProvideValue still gives their values.
AnsiString TcxValueDefRecordReader::ProvideDisplayText(TcxValueDef* def) {
  TcxCustomDataField* field = FieldOfDef(def);
  if (!field || field->GetIsInternal()) return AnsiString();
  return FDataController->GetFieldDisplayText(FRecordIndex, field);
}

Variant TcxValueDefRecordReader::ProvideValue(TcxValueDef* def) {
  TcxCustomDataField* field = FieldOfDef(def);
  return field ? FDataController->GetFieldValue(FRecordIndex, field) : Null();
}

Boolean TcxValueDefRecordReader::SkipsValueDef(TcxValueDef* def) { return IsInternalFieldDef(def); }

// ==== Notifier ===============================================================================

TcxDataControllerNotifier::TcxDataControllerNotifier(TcxCustomDataController* dataController)
    : TComponent(nullptr), FDataController(dataController) {}

void TcxDataControllerNotifier::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // The removal of the notifier itself is not passed on, as it concerns none of the fields.
  if (operation == opRemove && component != this) FDataController->RemoveNotification(component);
}

// ==== Controller =============================================================================

TcxCustomDataController::TcxCustomDataController(TComponent* owner)
    : FOwner(owner), FOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding} {
  // The storage comes first because fields create their definitions in it. The objects made after
  // it receive this controller, so they must not call back for members that are created further
  // down.
  FDataStorage = new TcxDataStorage;
  FFields = new TcxCustomDataFieldList(this);
  FInfo = new TcxCustomDataControllerInfo(this);
  ResetDataChangeInfo();
  FNotifier = new TcxDataControllerNotifier(this);
  FFilters = new TcxDataFilterList;
  FGroups = new TcxDataControllerGroups(this);
  // When the storage drops its internal records, the indexes kept for them here and in the
  // provider have to go too; StorageCleared sees to that.
  FDataStorage->SetOnClearInternalRecords(TNotifyEvent(this, &TcxCustomDataController::StorageCleared));
}

TcxCustomDataController::~TcxCustomDataController() = default;

void TcxCustomDataController::BeforeDestruction() {
  // Set before anything is freed: DataChanged then returns at once and IsDestroying answers true,
  // so the teardown below starts no rebuild for records and fields that are on their way out.
  FDestroying = true;
  FreeAndNil(FNotifier);
  FreeAndNil(FSaveObject);
  if (FMasterRelation) {
    // The relation may point to another detail controller by now, and that pointer must stay.
    if (FMasterRelation->FDetailDataController == this) FMasterRelation->FDetailDataController = nullptr;
    FMasterRelation = nullptr;
  }
  FreeAndNil(FRelations);
  FreeAndNil(FInfo);
  FreeAndNil(FSummary);
  FreeAndNil(FFilter);
  FreeAndNil(FFilters);
  // The records go first, then the fields, then the storage: a field frees its definition, which
  // lives in the storage. The provider's saved record is given back while the storage still
  // exists. Fields call FieldRemoved as they go, which is why that method tests for the objects
  // already freed above.
  if (FDataStorage) FDataStorage->ClearAll(false);
  FreeAndNil(FFields);
  if (FProvider) FProvider->FreeSavedRecord();
  FreeAndNil(FDataStorage);
  FreeAndNil(FProvider);
  FreeAndNil(FSearch);
  FreeAndNil(FGroups);
  FDataChangedListeners.clear();
  // Links outlive the controller. Their holders see from the null pointer that it is gone, as Post
  // does, and free the link themselves.
  for (TcxDataListenerLink* link : FListenerLinks) link->FDataController = nullptr;
  FListenerLinks.clear();
  inherited::BeforeDestruction();
}

// Made at the first call, so the result needs no null test. Code that must not bring a provider
// into being looks at FProvider instead, as StorageCleared does.
TcxCustomDataProvider* TcxCustomDataController::GetProvider() {
  if (!FProvider) FProvider = GetProviderClass().Create(this);
  return FProvider;
}

void TcxCustomDataController::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TcxCustomDataController*>(source);
  if (!other) {
    inherited::Assign(source);
    return;
  }
  // Settings, handlers, filter criteria and summary are taken over, but no fields or records. A
  // source that has no filter or summary object leaves the one here as it is. The filter handler
  // comes last and through its setter, because a new handler marks the filter changed.
  SetOptions(other->FOptions);
  FOnAfterCancel = other->FOnAfterCancel;
  FOnAfterDelete = other->FOnAfterDelete;
  FOnAfterInsert = other->FOnAfterInsert;
  FOnAfterPost = other->FOnAfterPost;
  FOnBeforeCancel = other->FOnBeforeCancel;
  FOnBeforeDelete = other->FOnBeforeDelete;
  FOnBeforeInsert = other->FOnBeforeInsert;
  FOnBeforePost = other->FOnBeforePost;
  FOnCompare = other->FOnCompare;
  FOnDataChanged = other->FOnDataChanged;
  FOnGroupingChanged = other->FOnGroupingChanged;
  FOnNewRecord = other->FOnNewRecord;
  FOnRecordChanged = other->FOnRecordChanged;
  FOnSortingChanged = other->FOnSortingChanged;
  FOnDetailExpanding = other->FOnDetailExpanding;
  FOnDetailExpanded = other->FOnDetailExpanded;
  FOnDetailCollapsing = other->FOnDetailCollapsing;
  FOnDetailCollapsed = other->FOnDetailCollapsed;
  if (other->FFilter) GetFilter()->AssignCriteria(other->FFilter, false);
  if (other->FSummary) GetSummary()->Assign(other->FSummary);
  SetOnFilterRecord(other->FOnFilterRecord);
}

void TcxCustomDataController::SetOptions(TcxDataControllerOptions value) {
  if (FOptions == value) return;
  FOptions = value;
  Refresh();
}

// ---- Items and fields ----

Integer TcxCustomDataController::GetItemCount() { return FFields->GetItemCount(); }

void TcxCustomDataController::CheckItemRange(Integer itemIndex) {
  if (itemIndex < 0 || itemIndex >= GetItemCount()) RaiseControllerError(cxSDataItemIndexError);
}

// Internal fields lie beyond the item range, so an index that reaches one is refused like any
// other bad index.
TcxCustomDataField* TcxCustomDataController::GetItemField(Integer itemIndex) {
  CheckItemRange(itemIndex);
  return FFields->GetField(itemIndex);
}

TcxCustomDataField* TcxCustomDataController::GetFieldByItem(TObject* item) const { return FFields->FindByItem(item); }

TcxCustomDataField* TcxCustomDataController::AddInternalField(TcxCustomDataField* referenceField,
                                                              TcxValueTypeClass valueTypeClass) {
  TcxCustomDataField* field = GetFieldClass().Create(FFields);
  // The flag must be set before Add, which places the field by it, and before the type, since the
  // definition is created with the flag's value at that moment.
  field->FIsInternal = true;
  FFields->Add(field);
  if (referenceField)
    field->ShareStorageWith(referenceField);
  else
    field->ChangeValueType(valueTypeClass);
  return field;
}

TcxCustomDataField* TcxCustomDataController::AddField() {
  TcxCustomDataField* field = GetFieldClass().Create(FFields);
  FFields->Add(field);
  return field;
}

void TcxCustomDataController::AddItem(TObject* item) {
  if (GetFieldByItem(item)) RaiseControllerError(cxSDataItemExistError);
  AddField()->SetItem(item);
}

// The lock holds the rebuild back until the field is gone. The row model is told while the field
// still has its place in the list; Free then reports the removal again through FieldRemoved, after
// the field has left it.
void TcxCustomDataController::RemoveItem(TObject* item) {
  TcxCustomDataField* field = GetFieldByItem(item);
  if (!field) return;
  LockUpdate();
  try {
    FInfo->FieldRemoved(field);
    field->Free();
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

// Brings the fields into the order GetItem gives. Going upwards leaves the positions below i
// settled: with fields A, B, C and items C, A, B, the first step moves C to 0 and the other two
// are then in place.
void TcxCustomDataController::UpdateItemIndexes() {
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TcxCustomDataField* field = FFields->FindByItem(GetItem(i));
    if (field) field->MoveTo(i);
  }
  Change(dccLayout);
}

TObject* TcxCustomDataController::FindItemByID(Integer id) {
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (GetItemID(GetItem(i)) == id) return GetItem(i);
  return nullptr;
}

TObject* TcxCustomDataController::FindItemByName(const AnsiString& name) {
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (SameText(GetItemName(GetItem(i)), name)) return GetItem(i);
  return nullptr;
}

TObject* TcxCustomDataController::FindItemWithSameID(TObject* item) {
  const Integer id = GetItemID(item);
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (GetItem(i) != item && GetItemID(GetItem(i)) == id) return GetItem(i);
  return nullptr;
}

AnsiString TcxCustomDataController::GetItemName(TObject* item) {
  auto* component = dynamic_cast<TComponent*>(item);
  return component ? component->GetName() : AnsiString();
}

// An internal field that shares a normal field's storage is read from the provider like that
// field. One with storage of its own, such as the record handles, stays with the storage even in
// provider mode.
Boolean TcxCustomDataController::IsProviderField(TcxCustomDataField* field) {
  if (!field->GetIsInternal()) return true;
  return field->GetReferenceField() && !field->GetReferenceField()->GetIsInternal();
}

void TcxCustomDataController::UpdateFields() {
  for (Integer i = 0; i < FFields->Count(); ++i) FFields->GetField(i)->FUpdated = false;
  // A field destroyed during a call restarts the pass, which skips the fields handled.
  for (;;) {
    FFields->SetFieldDestroyed(false);
    Boolean restarted = false;
    for (Integer i = 0; i < FFields->Count(); ++i) {
      TcxCustomDataField* field = FFields->GetField(i);
      if (field->FUpdated) continue;
      // Marked before the call, because UpdateField may free the field and it must not be touched
      // afterwards.
      field->FUpdated = true;
      UpdateField(field);
      if (FFields->GetFieldDestroyed()) {
        restarted = true;
        break;
      }
    }
    if (!restarted) break;
  }
}

// Called by the field list while the field object still exists, so that each holder can find its
// entries by the pointer. A new member that remembers a field has to be cleared here as well. The
// null tests serve the controller's own destruction, in which the fields go after most of these
// objects.
void TcxCustomDataController::FieldRemoved(TcxCustomDataField* field) {
  // The rows the filter hid come back (the rebuild waits for the caller's lock).
  if (FIncrementalFilterField == field) ResetIncrementalFilter();
  if (FRecordHandlesField == field) FRecordHandlesField = nullptr;
  if (FSortingBySummaryField == field) FSortingBySummaryField = nullptr;
  if (FSearchField == field) {
    if (FSearch) FSearch->Cancel();
    FSearchField = nullptr;
  }
  if (FFilters) FFilters->RemoveItemByItemLink(field);
  if (FFilter) FFilter->RemoveItemByItemLink(field);
  if (FRelations) FRelations->RemoveField(field);
  if (FSummary && FInfo) FSummary->RemoveItemByField(field);
  if (FInfo) FInfo->FieldRemoved(field);
}

TcxValueTypeClass TcxCustomDataController::GetItemValueTypeClass(Integer itemIndex) {
  return GetItemField(itemIndex)->GetValueTypeClass();
}

// A new type replaces the field's definition, so in provider mode the structure is rebuilt and the
// records are read again. The row model is told in either mode, because sorting and grouping may
// compare this field.
void TcxCustomDataController::SetItemValueTypeClass(Integer itemIndex, TcxValueTypeClass valueTypeClass) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  if (SameTypeClass(field->GetValueTypeClass(), valueTypeClass)) return;
  field->ChangeValueType(valueTypeClass);
  if (IsProviderMode()) RebuildStructure();
  FInfo->FieldComparisonChanged(field);
  ItemValueTypeChanged(itemIndex);
}

Boolean TcxCustomDataController::GetItemTextStored(Integer itemIndex) { return GetItemField(itemIndex)->GetTextStored(); }

void TcxCustomDataController::SetItemTextStored(Integer itemIndex, Boolean value) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  if (field->GetTextStored() == value) return;
  field->ChangeTextStored(value);
  if (IsProviderMode()) RebuildStructure();
  FInfo->FieldComparisonChanged(field);
}

void TcxCustomDataController::SetItemNeedsConversion(Integer itemIndex, Boolean value) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  if (field->GetNeedConversion() == value) return;
  field->SetNeedConversion(value);
  FInfo->FieldComparisonChanged(field);
}

// ---- Records and values ----

Integer TcxCustomDataController::GetRecordCount() { return FDataStorage->GetStoredRecordCount(); }

Integer TcxCustomDataController::GetNewItemRecordIndex() {
  // Zero means the record has not been made yet. It is appended on demand as an internal record
  // with a negative index, so it never counts among the stored ones. StorageCleared and
  // DeleteRecord set the index back to zero, and the next call makes a new record.
  if (FNewItemRecordIndex == 0) FNewItemRecordIndex = FDataStorage->AppendInternalRecord();
  return FNewItemRecordIndex;
}

// Besides the stored records, two internal ones pass: the new-item row's, which this check creates
// if needed, and the provider's saved one. With five records the valid indexes are 0 to 4 and
// those two. A saved index of 0 means there is none, so it must not make record 0 valid in an
// empty controller.
void TcxCustomDataController::CheckRecordRange(Integer recordIndex) {
  const Integer newItemRecord = GetNewItemRecordIndex();
  if (recordIndex >= 0 && recordIndex < GetRecordCount()) return;
  if (recordIndex == newItemRecord) return;
  const Integer saved = GetProvider()->GetSavedRecordIndex();
  if (saved != 0 && recordIndex == saved) return;
  RaiseControllerError(cxSDataRecordIndexError);
}

// In provider mode a stored record's value comes from the data source, but an internal record has
// a negative index and lives in the storage. Grid mode asks the provider's external data for
// either kind. Internal fields with their own storage skip both, and a field without a definition
// reads as Null.
Variant TcxCustomDataController::GetFieldValue(Integer recordIndex, TcxCustomDataField* field) {
  if (IsProviderField(field)) {
    if (IsProviderMode() && recordIndex >= 0) return GetProvider()->GetValue(recordIndex, field);
    if (IsGridMode()) return GetProvider()->GetExternalDataValue(recordIndex, field);
  }
  TcxValueDef* def = field->GetValueDef();
  return def ? FDataStorage->FetchValue(recordIndex, def) : Null();
}

AnsiString TcxCustomDataController::GetFieldDisplayText(Integer recordIndex, TcxCustomDataField* field) {
  if (IsProviderField(field)) {
    if (IsProviderMode() && recordIndex >= 0) return GetProvider()->GetDisplayText(recordIndex, field);
    if (IsGridMode()) return GetProvider()->GetExternalDataDisplayText(recordIndex, field);
  }
  TcxValueDef* def = field->GetValueDef();
  return def ? FDataStorage->FetchDisplayText(recordIndex, def) : AnsiString();
}

Variant TcxCustomDataController::GetValue(Integer recordIndex, Integer itemIndex) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  CheckRecordRange(recordIndex);
  return GetFieldValue(recordIndex, field);
}

AnsiString TcxCustomDataController::GetDisplayText(Integer recordIndex, Integer itemIndex) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  CheckRecordRange(recordIndex);
  return GetFieldDisplayText(recordIndex, field);
}

// Writes go where GetFieldValue reads: to the provider for a stored record in provider mode,
// otherwise to the storage. Grid mode returns before the indexes are checked, so a call there does
// nothing and raises nothing.
void TcxCustomDataController::SetValue(Integer recordIndex, Integer itemIndex, const Variant& value) {
  if (IsGridMode()) return;
  TcxCustomDataField* field = GetItemField(itemIndex);
  CheckRecordRange(recordIndex);
  if (IsProviderMode() && recordIndex >= 0)
    GetProvider()->SetValue(recordIndex, field, value);
  else if (TcxValueDef* def = field->GetValueDef())
    FDataStorage->StoreValue(recordIndex, def, value);
  DataChanged(dcField, itemIndex, recordIndex);
}

void TcxCustomDataController::SetDisplayText(Integer recordIndex, Integer itemIndex, const AnsiString& text) {
  if (IsGridMode()) return;
  TcxCustomDataField* field = GetItemField(itemIndex);
  CheckRecordRange(recordIndex);
  if (IsProviderMode() && recordIndex >= 0)
    GetProvider()->SetDisplayText(recordIndex, field, text);
  else if (TcxValueDef* def = field->GetValueDef())
    FDataStorage->StoreDisplayText(recordIndex, def, text);
  DataChanged(dcField, itemIndex, recordIndex);
}

void TcxCustomDataController::SetRecordCount(Integer value) {
  if (IsGridMode()) return;
  value = std::max<Integer>(value, 0);
  const Integer count = GetRecordCount();
  if (value == count) return;
  // The provider carries out the change in this mode, and none of the bookkeeping below is run
  // from here.
  if (IsProviderMode()) {
    GetProvider()->SetRecordCount(value);
    return;
  }
  // Free the details of the records that go while those records still exist: freeing a focused
  // detail hands the focus back to the master, which repaints from the master's records.
  if (FRelations) FRelations->TrimDetailObjects(value);
  FDataStorage->SetStoredRecordCount(value);
  CheckSelection(-1);
  // The -1 ends an open edit on whichever record it is.
  ValidateEditingRecord(-1);
  DataChanged(value > count ? dcNew : dcDeleted, -1, -1);
}

// Returns the new record's index. Incremental loading adds the record at the end, so there it is
// the last one.
Integer TcxCustomDataController::AppendRecord() {
  if (IsIncrementalLoadMode()) {
    AppendRecordFromProvider();
    return GetRecordCount() - 1;
  }
  if (IsProviderMode()) return GetProvider()->AppendRecord();
  const Integer recordIndex = FDataStorage->AddRecord();
  DataChanged(dcNew, -1, recordIndex);
  return recordIndex;
}

void TcxCustomDataController::InsertRecord(Integer recordIndex) {
  // An index equal to the record count is valid and adds the record at the end.
  if (recordIndex < 0 || recordIndex > GetRecordCount()) RaiseControllerError(cxSDataRecordIndexError);
  // The record read next from the provider goes to the end whatever index was asked for, as the
  // loaded records follow the provider's order.
  if (IsIncrementalLoadMode()) {
    AppendRecordFromProvider();
    return;
  }
  if (IsProviderMode()) {
    GetProvider()->InsertRecord(recordIndex);
    return;
  }
  FDataStorage->InsertRecordAt(recordIndex);
  // The row model's record indexes must follow the storage before a handler can look up a row:
  // after an insert at 2, the former record 2 is record 3.
  FInfo->RecordIndexesShifted(recordIndex, 1);
  // The bookmark follows its record one place up, as it follows a deleted one down.
  if (FBookmarkRecordIndex >= recordIndex) ++FBookmarkRecordIndex;
  // So does an open edit, with the neighbours it sorts between: what is typed next, a post and a
  // cancel still reach the record being edited, not the one that moved into its place.
  if (FProvider) {
    // Internal records have negative indexes, below any insert position, so an edit on the
    // new-item row keeps its index. The null index is left out by name, as it stands for no
    // record.
    for (Integer* index : {&FProvider->FEditingRecordIndex, &FProvider->FEditingRecordIndex1, &FProvider->FEditingRecordIndex2})
      if (*index != cxNullEditingRecordIndex && *index >= recordIndex) ++*index;
  }
  RecordInserted(recordIndex);
  DataChanged(dcNew, -1, recordIndex);
}

void TcxCustomDataController::DeleteRecord(Integer recordIndex) {
  CheckRecordRange(recordIndex);
  // During an incremental append just the stored record goes; the append reports its own change
  // once it is over.
  if (FInIncrementalAppend) {
    DeleteRecordFromStorage(recordIndex);
    return;
  }
  if (GetProvider()->GetEditingRecordIndex() == recordIndex) {
    // An edit ends with its stored record, insert and modified state included: kept, they would
    // make the next plain edit an insert, whose cancel deletes the record edited then.
    if (recordIndex >= 0)
      GetProvider()->ResetEditing();
    else
      GetProvider()->SetEditingRecordIndex(cxNullEditingRecordIndex);
  }
  if (IsProviderMode() && recordIndex >= 0) {
    GetProvider()->DeleteRecord(recordIndex);
    return;
  }
  // The record's details go while the record still exists (see SetRecordCount); an internal
  // record (the new-item row's) has none.
  if (FRelations && recordIndex >= 0) FRelations->ClearDetailObject(recordIndex, -1);
  // The order matters: first the storage, then the row model's indexes, then the positions kept
  // here and in the provider, then the selection. The report comes last, because it can rebuild
  // the rows and run handlers, which must find everything in step.
  DeleteRecordFromStorage(recordIndex);
  FInfo->RecordIndexesShifted(recordIndex, -1);
  RecordDeleted(recordIndex);
  CheckSelection(recordIndex);
  // A deleted new-item record must not be found again under its old index; zero makes
  // GetNewItemRecordIndex append another.
  if (FNewItemRecordIndex == recordIndex) FNewItemRecordIndex = 0;
  DataChanged(dcDeleted, -1, recordIndex);
}

void TcxCustomDataController::DeleteRecordFromStorage(Integer recordIndex) { FDataStorage->RemoveRecord(recordIndex); }

void TcxCustomDataController::RecordDeleted(Integer recordIndex) {
  ValidateEditingRecord(recordIndex);
  // The rows an edited record sorts between follow the records that stay; a neighbour that went
  // is no longer one (an index at or past the end would name no record at all).
  if (FProvider && recordIndex >= 0) {
    // With neighbours 3 and 5, deleting 3 leaves none and 4, deleting 4 leaves 3 and 4, and
    // deleting 6 changes neither.
    for (Integer* index : {&FProvider->FEditingRecordIndex1, &FProvider->FEditingRecordIndex2}) {
      if (*index == cxNullEditingRecordIndex || *index < recordIndex) continue;
      if (*index == recordIndex)
        *index = cxNullEditingRecordIndex;
      else
        --*index;
    }
  }
  if (FRelations) {
    FRelations->RecordDeleted(recordIndex);
    ReindexDetailMasters(recordIndex);
  }
  // The bookmark follows its record: gone with it, or one place down when a record before it went.
  if (recordIndex >= 0 && FBookmarkRecordIndex >= 0) {
    if (recordIndex == FBookmarkRecordIndex) {
      ClearBookmark();
      Change(dccBookmark);
    } else if (recordIndex < FBookmarkRecordIndex) {
      --FBookmarkRecordIndex;
    }
  }
}

void TcxCustomDataController::ValidateEditingRecord(Integer recordIndex) {
  TcxCustomDataProvider* provider = GetProvider();
  const Integer editing = provider->GetEditingRecordIndex();
  if (editing == cxNullEditingRecordIndex) return;
  // The edit ends when anything may have changed (-1), when the edited record or one before it
  // went, or when its index lies past the end. With an edit on record 4, deleting 2 ends it and
  // deleting 6 does not. An edit on an internal record has a negative index, so just the -1 ends
  // it here.
  if (recordIndex == -1 || (recordIndex >= 0 && recordIndex <= editing) || editing >= GetRecordCount())
    provider->ResetEditing();
}

Variant TcxCustomDataController::GetRecordID(Integer recordIndex) {
  if (recordIndex < 0 || recordIndex >= GetRecordCount()) RaiseControllerError(cxSDataRecordIndexError);
  if (FDataStorage->GetKeepRecordIDs()) return Variant(FDataStorage->RecordIDOf(recordIndex));
  if (IsProviderMode() && GetProvider()->IsRecordIdSupported()) return GetProvider()->GetRecordId(recordIndex);
  return Null();
}

std::vector<Variant> TcxCustomDataController::GetGroupingValues(Integer recordIndex) {
  TcxGroupingFieldList* grouping = FInfo->GetGroupingFieldList();
  // Starts as one Null per grouping level and stays that way for a record outside the stored ones,
  // so that callers can index the result by level in any case.
  std::vector<Variant> values(std::size_t(grouping->Count()), Null());
  if (recordIndex >= 0 && recordIndex < GetRecordCount())
    for (Integer level = 0; level < grouping->Count(); ++level)
      values[std::size_t(level)] = GetGroupingValue(recordIndex, grouping->GetItem(level).Field);
  return values;
}

// The shape of the key depends on the number of key fields. With none it is the provider's record
// id, or Null without a data source; with one it is that field's plain value; with more it is a
// zero-based array in the order of the list. Keys can be compared with each other only when they
// were made from the same list.
Variant TcxCustomDataController::GetRecordKeyValues(Integer recordIndex, const std::vector<TcxCustomDataField*>& keyFields) {
  if (keyFields.empty()) return IsProviderMode() ? GetProvider()->GetRecordId(recordIndex) : Null();
  if (keyFields.size() == 1) return GetFieldValue(recordIndex, keyFields.front());
  Variant result = VarArrayCreate(0, Integer(keyFields.size()) - 1, varVariant);
  for (std::size_t i = 0; i < keyFields.size(); ++i) result.PutElement(Integer(i), GetFieldValue(recordIndex, keyFields[i]));
  return result;
}

// The reader goes through the controller's accessors, so the source may be a data source record,
// while FillRecord writes into the storage. In provider mode a stored target has its values in the
// data source, hence the second pass, which hands them on field by field.
void TcxCustomDataController::CopyRecordValues(Integer fromRecordIndex, Integer toRecordIndex) {
  TcxValueDefRecordReader reader(this, fromRecordIndex);
  FDataStorage->FillRecord(toRecordIndex, &reader);
  if (IsProviderMode() && toRecordIndex >= 0) {
    for (Integer i = 0; i < FFields->Count(); ++i) {
      TcxCustomDataField* field = FFields->GetField(i);
      TcxValueDef* def = field->GetValueDef();
      if (field->GetIsInternal() || !def) continue;
      if (def->GetBufferSize() > 0)
        WriteStoredValueToProvider(toRecordIndex, field);
      else
        // A data source record keeps no value in the storage (only stored values take bytes in
        // provider mode): the data source takes the source record's value itself, not the null
        // its empty slot would read as.
        GetProvider()->SetValue(toRecordIndex, field, reader.ProvideValue(def));
    }
  }
  // Filling an internal record changes no row, so it is not reported.
  if (toRecordIndex >= 0) DataChanged(dcRecord, -1, toRecordIndex);
}

void TcxCustomDataController::WriteStoredValueToProvider(Integer recordIndex, TcxCustomDataField* field) {
  TcxValueDef* def = field->GetValueDef();
  GetProvider()->SetValue(recordIndex, field, FDataStorage->FetchValue(recordIndex, def));
  if (def->GetEffectiveKeepsText())
    GetProvider()->SetDisplayText(recordIndex, field, FDataStorage->FetchDisplayText(recordIndex, def));
}

void TcxCustomDataController::AfterReadRecord(Integer recordIndex) { GetProvider()->RecordRead(recordIndex); }

void TcxCustomDataController::AppendRecordFromReader(TcxValueDefReader* reader) {
  // In provider mode the values come from the data source itself and the reader is not used.
  if (IsProviderMode()) {
    GetProvider()->AppendRecord();
    return;
  }
  const Integer recordIndex = FDataStorage->AddRecord();
  FDataStorage->FillRecord(recordIndex, reader);
  AfterReadRecord(recordIndex);
}

void TcxCustomDataController::AppendRecordFromProvider() {
  {
    // While the flag is set, LoadData keeps the records and details it would otherwise clear, and
    // DeleteRecord touches the storage alone. The former value is put back, so a nested append
    // does not clear it for the outer one. The change is reported after the scope, with the flag
    // already restored.
    const Boolean saved = FInIncrementalAppend;
    FInIncrementalAppend = true;
    ScopeExit reset{[this, saved] { FInIncrementalAppend = saved; }};
    std::unique_ptr<TcxValueDefReader, orv::FreeDeleter> reader(GetProvider()->CreateValueDefReader());
    AppendRecordFromReader(reader.get());
  }
  DataChanged(dcNew, -1, GetRecordCount() - 1);
}

namespace {

// A group row shows the value of its level's grouping item.
Integer RowItemIndex(TcxCustomDataController* controller, const TcxRowInfo& rowInfo, Integer itemIndex) {
  // Levels below the number of grouping fields belong to group rows. With two grouping fields,
  // levels 0 and 1 are group rows and a row at level 2 keeps the item asked for.
  TcxGroupingFieldList* grouping = controller->GetDataControllerInfo()->GetGroupingFieldList();
  // (The new-item row's record is internal, negative.)
  if (rowInfo.Level >= 0 && rowInfo.Level < grouping->Count() && rowInfo.RecordIndex >= 0)
    return grouping->GetItem(rowInfo.Level).Field->GetIndex();
  return itemIndex;
}

}  // namespace

void TcxCustomDataController::GetRowDisplayText(const TcxRowInfo& rowInfo, Integer& itemIndex, AnsiString& text) {
  itemIndex = RowItemIndex(this, rowInfo, itemIndex);
  text = GetDisplayText(rowInfo.RecordIndex, itemIndex);
}

void TcxCustomDataController::GetRowValue(const TcxRowInfo& rowInfo, Integer itemIndex, Variant& value) {
  value = GetValue(rowInfo.RecordIndex, RowItemIndex(this, rowInfo, itemIndex));
}

// Gives a view of the text the storage keeps, for callers that can do without a string of their
// own. The view owns nothing, so it is good until the storage changes. Bad indexes, group rows
// showing another item, and values held by the provider give false and raise no error;
// GetRowDisplayText is the way for those that are valid.
Boolean TcxCustomDataController::GetRowStoredText(const TcxRowInfo& rowInfo, Integer itemIndex,
                                                  std::string_view& text) {
  const Integer recordIndex = rowInfo.RecordIndex;
  if (itemIndex < 0 || itemIndex >= GetItemCount() || RowItemIndex(this, rowInfo, itemIndex) != itemIndex) return false;
  if (recordIndex < 0 || recordIndex >= GetRecordCount()) return false;
  TcxCustomDataField* field = GetItemField(itemIndex);
  if (!field || (IsProviderField(field) && (IsProviderMode() || IsGridMode()))) return false;
  TcxValueDef* def = field->GetValueDef();
  return def && FDataStorage->FetchStoredText(recordIndex, def, text);
}

// ---- Modes ----

Boolean TcxCustomDataController::IsDestroying() {
  // True as soon as the owner starts to go, which can be before this controller's own destruction
  // begins.
  return FDestroying || (FOwner && FOwner->GetComponentState().Contains(csDestroying));
}

Boolean TcxCustomDataController::IsLoading() { return FOwner && FOwner->GetComponentState().Contains(csLoading); }

// Without a data source there is nothing to read again, so the structure is updated only within
// RebuildStructure, which sets the flag for that time.
Boolean TcxCustomDataController::NeedsStructureUpdate() { return IsProviderMode() || FStructureRecreated; }

Boolean TcxCustomDataController::IsProviderMode() { return GetProvider()->GetCustomDataSource() != nullptr; }

Boolean TcxCustomDataController::IsUnboundMode() {
  // A provider that does not support custom data sources is in neither mode: this gives false, and
  // so does IsProviderMode as long as no source is set.
  return GetProvider()->IsCustomDataSourceSupported() && !GetProvider()->GetCustomDataSource();
}

// ---- Loading and structure ----

void TcxCustomDataController::LoadData() {
  // During an incremental append the records loaded so far and their open details must stay, since
  // just one more record is on its way.
  if (!FInIncrementalAppend) {
    if (FRelations) FRelations->FreeDetailObjects();
    // A reload that the data source reports while the new-item row's record is being appended to
    // it keeps the internal records: that record is still to be copied into the new one.
    FDataStorage->ClearAll(GetProvider()->GetDataChangedLocked());
  }
  TcxCustomDataProvider* provider = GetProvider();
  // With incremental loading, records come one at a time through AppendRecordFromProvider and are
  // not read here. The change at the end is sent even if nothing was read, so that the control
  // drops the rows of the cleared records.
  if (provider->IsActive() && !IsIncrementalLoadMode()) {
    if (!IsDetailTemplate()) {
      try {
        ReadRecords();
      } catch (...) {
        // The storage keeps the records read before the failure; the rows and the selection are
        // made anew for them, so that none names a record that is no longer there.
        try {
          CheckSelection(-1);
          FInfo->Refresh();
        } catch (...) {
        }
        throw;
      }
    }
    FInLoadStorage = true;
    CheckSelection(-1);
    FInLoadStorage = false;
    CheckFocusedRow();
  }
  Change(dccData);
  DataLoaded();
}

void TcxCustomDataController::ReadRecords() {
  TcxCustomDataProvider* provider = GetProvider();
  // Grid mode fills the provider's buffer and makes no records here, so it needs neither the
  // freeze nor the saved position.
  if (IsGridMode()) {
    FDataStorage->StartLoading();
    provider->LoadDataBuffer();
    FDataStorage->FinishLoading();
    return;
  }
  provider->Freeze();
  // Tells the handler below whether there is a position to go back to: an error from SavePos
  // itself must not lead to a RestorePos.
  Boolean positionSaved = false;
  try {
    provider->SavePos();
    positionSaved = true;
    provider->First();
    // Moving to the first record may have had the dataset's fields made anew; the controller's
    // fields are matched to them before a record is read through them.
    if (provider->GetFieldsRecreated()) UpdateFields();
    FDataStorage->StartLoading();
    try {
      if (IsProviderMode()) {
        provider->LoadRecordHandles();
      } else {
        std::unique_ptr<TcxValueDefReader, orv::FreeDeleter> reader(provider->CreateValueDefReader());
        // A bulk read that returns true has done the work, and the loop is skipped. Otherwise the
        // records are taken one by one up to the end of the dataset; an empty dataset enters
        // neither path.
        const Boolean read = !provider->IsEOF() && provider->ReadRecordsInBulk(FDataStorage, reader.get());
        while (!read && !provider->IsEOF()) {
          const Integer recordIndex = FDataStorage->AddRecord();
          FDataStorage->FillRecord(recordIndex, reader.get());
          AfterReadRecord(recordIndex);
          provider->Next();
        }
      }
    } catch (...) {
      FDataStorage->FinishLoading();
      throw;
    }
    FDataStorage->FinishLoading();
    FJustLoaded = provider->GetActiveChanging();
  } catch (...) {
    // A read that failed halfway still puts the dataset back where it stood; the read's own
    // error is the one reported.
    if (positionSaved) {
      try {
        provider->RestorePos();
      } catch (...) {
      }
    }
    provider->Unfreeze();
    throw;
  }
  try {
    provider->RestorePos();
  } catch (...) {
    provider->Unfreeze();
    throw;
  }
  provider->Unfreeze();
}

void TcxCustomDataController::DataLoaded() {
  // A detail that holds a master record's records tells its template (delivered at the unlock).
  if (GetDetailMode() == 2) Change(dccDetailLoaded);
  NotifyDataLoaded();
}

// Both indexes name internal records that are gone; zero makes the next request append a new one.
void TcxCustomDataController::StorageCleared(TObject* sender) {
  if (FProvider) FProvider->FSavedRecordIndex = 0;
  FNewItemRecordIndex = 0;
}

void TcxCustomDataController::RebuildStructure() {
  BeginUpdate();
  try {
    TcxCustomDataProvider* provider = GetProvider();
    provider->ResetEditing();
    // Unbound records have no source from which they could be read again, so they stay. They go
    // when the rebuild comes from taking a data source away, because they were then that source's
    // records.
    if (!IsUnboundMode() || (FInSetDataSource && !provider->GetCustomDataSource())) FDataStorage->ClearAll(false);
    // The records are read anew: a bookmarked index would name whichever record takes its place.
    ClearBookmark();
    CheckSelection(-1);
    FDataStorage->SetKeepOnlyStoredValues(IsProviderMode() || IsGridMode());
    FDataStorage->SetKeepRecordIDs(IsUnboundMode() && UsesRecordID());
    // The handle field exists just as long as there is a data source. Freeing it sets
    // FRecordHandlesField to null through FieldRemoved, so the pointer is not cleared here.
    if (!provider->GetCustomDataSource()) {
      if (FRecordHandlesField) FRecordHandlesField->Free();
    } else if (!FRecordHandlesField) {
      FRecordHandlesField = AddInternalField(nullptr, TcxLargeIntValueType::StaticClass());
    }
    // Makes NeedsStructureUpdate true for the following LayoutChanged even without a data source;
    // UpdateStructure takes it back on success and on failure.
    FStructureRecreated = true;
    LayoutChanged(2);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomDataController::ActiveChanged(Boolean active) {
  FActive = active;
  UpdateItems(GetProvider()->IsActive());
}

void TcxCustomDataController::DataScrolled(Integer distance) { CheckFocusedRow(); }

void TcxCustomDataController::LayoutChanged(Integer kinds) {
  // A dataset's own new layout (kind 3) heard while the items are being updated: a handler the
  // dataset called during the load that update runs closed and opened it, its fields made anew.
  // The records read until then, and those read through the fields that went, are not the
  // dataset's: the items are updated again once this update is over.
  if (FInUpdateItems && kinds == 3) FLayoutChangedInUpdateItems = true;
  UpdateItems(GetProvider()->IsActive());
}

namespace {

// How often the items' update runs again for new layouts the dataset announces during it.
constexpr Integer kMaxLayoutRereads = 100;

}  // namespace

void TcxCustomDataController::UpdateItems(Boolean force) {
  // A call from inside an update returns at once. A new layout of the dataset is not lost by that,
  // as LayoutChanged has set the flag that the loop below looks at.
  if (FInUpdateItems) return;
  // Again while the dataset announces a new layout during the update, each time after the one
  // before is over, so that no read is nested in another; but not for ever: a handler that
  // reopens the dataset on every read would hang the program, where giving up leaves the rows
  // of the last read until the next change reads the dataset again.
  for (Integer rereads = 0;; ++rereads) {
    FLayoutChangedInUpdateItems = false;
    FInUpdateItems = true;
    try {
      // While the rows are locked the reload waits for the unlock.
      if (FInfo->LockCount() > 0) FStructureChanged = true;
      if (NeedsStructureUpdate()) UpdateStructure(force);
    } catch (...) {
      FInUpdateItems = false;
      FLayoutChangedInUpdateItems = false;
      throw;
    }
    FInUpdateItems = false;
    // At the limit, 101 passes have run: the first one and 100 repeats. Each repeat asks the
    // provider again whether it is active, since the handler may have left the dataset closed.
    if (!FLayoutChangedInUpdateItems || rereads == kMaxLayoutRereads) break;
    force = GetProvider()->IsActive();
  }
  FLayoutChangedInUpdateItems = false;
}

void TcxCustomDataController::UpdateStructure(Boolean force) {
  BeginUpdate();
  try {
    if (NeedsStructureUpdate()) {
      // While BeginUpdateFields is in force the request is just noted, and the last
      // EndUpdateFields answers it with a new LayoutChanged.
      if (force || GetProvider()->AreFieldsAvailable()) {
        if (FUpdateFieldsLockCount > 0)
          FUpdateFieldsPending = true;
        else if (!GetProvider()->IsGridModeUpdating() || !(GetProvider()->IsInserting() || FFields->GetFieldDestroyed()))
          // A grid-mode refill under an insert keeps the fields the new record is being
          // edited through, and one after a field was destroyed the fields as they are.
          UpdateFields();
      }
      // When the rows were locked from outside, UpdateItems has set this flag. The load is then
      // left to CheckChanges, which clears the flag and calls LayoutChanged after the unlock.
      if (!FStructureChanged) LoadData();
    }
    FInfo->Refresh();
  } catch (...) {
    FStructureRecreated = false;
    EndUpdate();
    throw;
  }
  FStructureRecreated = false;
  EndUpdate();
}

// Opens a load that EndLoad must close: until then the rows stay locked, the position is kept and
// the storage is in its loading state.
void TcxCustomDataController::BeginLoad() {
  LockUpdate();
  SavePosition();
  FDataStorage->StartLoading();
}

void TcxCustomDataController::EndLoad() {
  // The storage finishes first, because the position is looked up among the loaded records. The
  // focus and the rows are brought up to date after the unlock.
  FDataStorage->FinishLoading();
  RestorePosition();
  UnlockUpdate();
  CheckFocusedRow();
  FInfo->Refresh();
}

// Delivers what was held back while the owner was loading. The filter comes first, so that the
// events after it see the filtered rows. The filter and summary flags are cleared before their
// calls, so a change made by a handler is not taken for the old one.
void TcxCustomDataController::Loaded() {
  if (FFilter) FFilter->ReadDataKeptWhileLoading();
  if (FFilter && FFilter->FChangedWhileLoading) {
    FFilter->FChangedWhileLoading = false;
    FilterChanged();
  }
  if (FDataChangedEventPending) DoDataChanged();
  if (FAfterSummaryPending && FSummary) {
    FAfterSummaryPending = false;
    FSummary->DoAfterSummary();
  }
}

void TcxCustomDataController::Refresh() {
  LockUpdate();
  try {
    FInfo->Refresh();
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

// ---- Data stream ----

namespace {

// The first text in the data stream. Loading refuses a stream that starts with anything else, so
// data saved before a change of this text could no longer be read.
const char* const kDataControllerSignature = "DataController1";

// The record stream carries the definitions in the order of their items.
int CompareDefsByItem(void* item1, void* item2) {
  // The same comparison sorts the type names in the stream's header and the values within a
  // record, so the nth name belongs to the nth value. Definitions without a field count as item 0.
  TcxCustomDataField* a = FieldOfDef(static_cast<TcxValueDef*>(item1));
  TcxCustomDataField* b = FieldOfDef(static_cast<TcxValueDef*>(item2));
  const Integer ia = a ? a->GetIndex() : 0, ib = b ? b->GetIndex() : 0;
  return ia < ib ? -1 : ia > ib ? 1 : 0;
}

}  // namespace

// Writes the signature, the number of definitions, the class name of each one's type, the record
// count and then the records. In provider mode no definition is marked as streamed, since the
// values belong to the data source. LoadDataFromStream reads the parts in this order, so both have
// to change together.
void TcxCustomDataController::SaveDataToStream(TStream* stream) {
  TcxValueDefs* defs = FDataStorage->GetValueDefs();
  std::vector<TcxValueDef*> streamed;
  for (Integer i = 0; i < defs->GetCount(); ++i) {
    TcxValueDef* def = defs->GetItem(i);
    const Boolean stored = !IsProviderMode() && !IsInternalFieldDef(def);
    def->SetStreamed(stored);
    if (stored) streamed.push_back(def);
  }
  std::stable_sort(streamed.begin(), streamed.end(), [](TcxValueDef* a, TcxValueDef* b) { return CompareDefsByItem(a, b) < 0; });
  SaveAnsiText(stream, kDataControllerSignature);
  orv::WriteInteger(stream, Integer(streamed.size()));
  for (TcxValueDef* def : streamed) SaveAnsiText(stream, TClass(def->GetValueTypeClass())->ClassName());
  const Integer count = GetRecordCount();
  orv::WriteInteger(stream, count);
  FDataStorage->StartStreaming(&CompareDefsByItem);
  try {
    for (Integer i = 0; i < count; ++i) FDataStorage->SaveRecord(i, stream);
  } catch (...) {
    FDataStorage->FinishStreaming();
    throw;
  }
  FDataStorage->FinishStreaming();
}

void TcxCustomDataController::LoadDataFromStream(TStream* stream) {
  if (IsProviderMode()) RaiseControllerError(cxSDataProviderModeError);
  TcxValueDefs* defs = FDataStorage->GetValueDefs();
  std::vector<TcxValueDef*> streamed;
  for (Integer i = 0; i < defs->GetCount(); ++i) {
    TcxValueDef* def = defs->GetItem(i);
    const Boolean stored = !IsInternalFieldDef(def);
    def->SetStreamed(stored);
    if (stored) streamed.push_back(def);
  }
  std::stable_sort(streamed.begin(), streamed.end(), [](TcxValueDef* a, TcxValueDef* b) { return CompareDefsByItem(a, b) < 0; });
  auto invalid = [] { RaiseControllerError(cxSDataInvalidStreamFormat); };
  // The header is checked before anything changes: a foreign or cut stream leaves the data.
  try {
    if (LoadAnsiText(stream) != kDataControllerSignature) invalid();
    if (orv::ReadInteger(stream) != Integer(streamed.size())) invalid();
    for (TcxValueDef* def : streamed)
      if (LoadAnsiText(stream) != TClass(def->GetValueTypeClass())->ClassName()) invalid();
  } catch (const EReadError&) {
    invalid();
  }
  const Integer count = orv::ReadInteger(stream);
  if (count < 0) invalid();
  // The count comes from the stream, so it is checked before the storage is sized by it.
  orv::CheckReadCount(stream, count, 1);
  LockUpdate();
  try {
    ClearSelection();
    // The records read replace every record, as a load does: no detail stays open under a
    // record that is gone, nor passes to the record read at its index.
    if (FRelations) FRelations->FreeDetailObjects();
    // The records are made first and then filled in place. If one fails to load, streaming is
    // ended and the rows are unlocked before the error goes on.
    FDataStorage->SetStoredRecordCount(count);
    // Nor does an edit stay open on a record that was replaced.
    ValidateEditingRecord(-1);
    FDataStorage->StartStreaming(&CompareDefsByItem);
    try {
      for (Integer i = 0; i < count; ++i) FDataStorage->LoadRecord(i, stream);
    } catch (...) {
      FDataStorage->FinishStreaming();
      throw;
    }
    FDataStorage->FinishStreaming();
    CheckSelection(-1);
    DataChanged(dcTotal, -1, -1);
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

// ---- Update cycle ----

void TcxCustomDataController::ResetDataChangeInfo() {
  // A change of the whole data with no item or record is the resting state. FDataChangePending
  // tells the first change after it, which is taken as it is, from later ones, which are merged.
  FDataChangeKind = dcTotal;
  FDataChangeItemIndex = -1;
  FDataChangeRecordIndex = -1;
  FDataChangePending = false;
}

Boolean TcxCustomDataController::IsSingleRecordPending() const {
  if (FDataChangeRecordIndex != -1) return true;
  return FNewItemRecordIndex == -1 && FUseNewItemRowForEditing && FNewItemRowFocused;
}

void TcxCustomDataController::DataChanged(TcxDataChange kind, Integer itemIndex, Integer recordIndex) {
  if (FDestroying) return;
  // Changes merge while the controller is locked. A merged change never narrows: two items of
  // one record make a record change, two records (or a record change beside added or deleted
  // records) the whole data, and the whole data stays the whole data until it is delivered.
  auto structural = [](TcxDataChange k) { return k == dcNew || k == dcDeleted || k == dcTotal; };
  // Setting items 1 and 2 of record 4 under a lock gives a change of field 1 in record 4 and then
  // a change of record 4; a value set in record 5 after that makes it the whole data. Two added
  // records at different indexes stay an addition, but one that names no record.
  if (!FDataChangePending) {
    FDataChangeKind = kind;
    FDataChangeItemIndex = itemIndex;
    FDataChangeRecordIndex = recordIndex;
  } else if (FDataChangeKind == dcTotal || (kind != FDataChangeKind && (structural(kind) || structural(FDataChangeKind)))) {
    FDataChangeKind = dcTotal;
    FDataChangeItemIndex = -1;
    FDataChangeRecordIndex = -1;
  } else if (recordIndex != FDataChangeRecordIndex) {
    if (!structural(kind)) FDataChangeKind = dcTotal;
    FDataChangeItemIndex = -1;
    FDataChangeRecordIndex = -1;
  } else if (structural(kind)) {
    if (itemIndex != FDataChangeItemIndex) FDataChangeItemIndex = -1;
  } else if (!(kind == dcField && FDataChangeKind == dcField && itemIndex == FDataChangeItemIndex)) {
    FDataChangeKind = dcRecord;
    FDataChangeItemIndex = -1;
  }
  FDataChangePending = true;
  // The row model is updated at once or, when locked, notes what is due: a total change goes
  // through the structure, added or deleted records rebuild the rows, and a new value rebuilds
  // them unless they can keep their order.
  switch (kind) {
    case dcTotal:
      UpdateStructure(false);
      break;
    case dcNew:
    case dcDeleted:
      FInfo->RecordsCountChanged();
      FInfo->Refresh();
      break;
    default:
      if (CanKeepRowsOnValueChange(itemIndex, recordIndex))
        FInfo->RefreshValues();
      else
        FInfo->Refresh();
      break;
  }
  // The data of a detail changed: its master asks again which of its records have details.
  if ((IsProviderMode() || GetProvider()->IsActive()) && IsDetailMode() && !GetProvider()->IsEditing())
    if (TcxCustomDataController* master = GetMasterDataController()) master->ResetDetailHasChildren();
  CheckChanges();
}

Boolean TcxCustomDataController::CanKeepRowsOnValueChange(Integer itemIndex, Integer recordIndex) {
  // Only a stored record of an unbound controller whose rows are up to date: anything the row
  // model still has to do takes the whole rebuild with it.
  if (recordIndex < 0 || recordIndex >= GetRecordCount() || itemIndex >= GetItemCount()) return false;
  if (FInfo->LockCount() != 0 || FInfo->IsInUpdate() || FInfo->GetChanges() != 0) return false;
  if (!IsUnboundMode() || IsGridMode() || IsLoading() || IsDataStructureChanging() || FStructureChanged) return false;
  if (FGroupingChanged || FSortingChanged || FFilterChanged || FSortingBySummaryChanged || FJustLoaded) return false;
  // Master and detail rows hang on each other's values.
  if (IsDetailMode() || (FRelations && FRelations->Count() > 0)) return false;
  // A filter may read any value: through its handler, or through display texts the owner makes.
  if (HasFilterRecordHandler() || HasIncrementalFilter() || (FFilter && FFilter->IsFiltering()) ||
      FFocusCheckAfterFilterRequested)
    return false;
  TcxCustomDataField* field = itemIndex >= 0 ? GetItemField(itemIndex) : nullptr;
  // A running search shows its text in one field, so a change in that field, or in an unknown one,
  // takes the full path.
  if (FSearching && (!field || FSearchField == field)) return false;
  // Groups are built anew by a refresh, whatever changed: their expanding comes back only as far
  // as it is saved (not at all without dcoSaveExpanding, nor below a collapsed group), and
  // selected group rows are selected again (a selection change). Rows kept would show neither.
  if (FInfo->GetGroupingFieldList()->Count() > 0) return false;
  // The order compares the stored values of its own fields (ties by the record index), so a
  // value of another field moves nothing. A comparison handler, a converted value or a display
  // text may read any value.
  TcxSortingFieldList* sorting = FInfo->GetSortingFieldList();
  // Without an item index the whole record may have changed, and with it any sorted value, so one
  // sorting field is then enough to refuse.
  for (Integer i = 0; i < sorting->Count(); ++i) {
    TcxCustomDataField* sorted = sorting->GetItem(i).Field;
    if (!field || sorted == field || sorted->GetNeedConversion() || IsSortByDisplayText(sorted)) return false;
  }
  if (sorting->Count() > 0) {
    if (FOnCompare) return false;
    // A record being edited keeps its place among its neighbours.
    if (GetProvider()->GetEditingRecordIndex1() != cxNullEditingRecordIndex ||
        GetProvider()->GetEditingRecordIndex2() != cxNullEditingRecordIndex)
      return false;
  }
  return true;
}

Boolean TcxCustomDataController::IsValueChangeInPlace(Integer& recordIndex) const {
  // The answer holds while NotifyControl delivers the data change, the time during which
  // ApplyChanges keeps FDeliveringInPlace set. Outside it the record index is -1 and the result
  // false.
  recordIndex = FDeliveringInPlace ? FDataChangeRecordIndex : -1;
  return FDeliveringInPlace;
}

void TcxCustomDataController::LockUpdate() { FInfo->BeginUpdate(); }

// The row model is unlocked first, as CheckChanges does nothing while a lock is left. With nested
// locks the outermost unlock delivers the changes gathered in between.
void TcxCustomDataController::UnlockUpdate() {
  FInfo->EndUpdate();
  CheckChanges();
}

void TcxCustomDataController::Change(Word changes) {
  // A data change joining another one still pending is no longer one record's change in place.
  // The row model's word is for this call only, not for changes its delivery brings about.
  if (changes & dccData) FDataChangeInPlace = FNextDataChangeInPlace && !(FChanges & dccData);
  FNextDataChangeInPlace = false;
  // The bits gather until CheckChanges finds the rows unlocked, so several changes under one lock
  // reach the control in a single ApplyChanges.
  FChanges |= changes;
  CheckChanges();
}

void TcxCustomDataController::CheckChanges() {
  // FInfo is null once the controller's destruction has freed it, and fields removed later may
  // still lead here.
  if (!FInfo || FInfo->LockCount() != 0 || FInfo->IsInUpdate()) return;
  BeforeApplyChanges();
  if (FChanges == 0) return;
  if (FStructureChanged) {
    // The flag is cleared before the postponed reload starts, because the reload can come back to
    // this method. It runs ahead of ApplyChanges, so the control hears of the changes when the new
    // rows are in place.
    FStructureChanged = false;
    LayoutChanged(1);
  }
  ApplyChanges();
}

void TcxCustomDataController::ApplyChanges() {
  // The bits are taken and cleared before the first notice, so that changes made by a handler
  // start a round of their own. Data, layout and record update exclude each other in that order,
  // as a data notice covers the other two; focus, selection and the rest follow separately.
  const Word changes = FChanges;
  FChanges = 0;
  const Boolean inPlace = FDataChangeInPlace;
  FDataChangeInPlace = false;
  if (changes == 0) return;
  if (changes & dccData) {
    if (FDataChangeKind == dcField && FDataChangeItemIndex == -1) FDataChangeKind = dcRecord;
    // A field or record change that names no record has to count as the whole data. The index -1
    // may, however, be that of the new-item row's internal record, and then it does name one.
    if ((FDataChangeKind == dcField || FDataChangeKind == dcRecord) && FDataChangeRecordIndex == -1 &&
        !(FNewItemRecordIndex == -1))
      FDataChangeKind = dcTotal;
    try {
      {
        const Boolean saved = FDeliveringInPlace;
        FDeliveringInPlace =
            inPlace && (FDataChangeKind == dcField || FDataChangeKind == dcRecord) && FDataChangeRecordIndex >= 0;
        ScopeExit restore{[this, saved] { FDeliveringInPlace = saved; }};
        NotifyControl(new TcxDataChangedInfo(FDataChangeKind, FDataChangeItemIndex, FDataChangeRecordIndex));
      }
      DoDataChanged();
    } catch (...) {
      ResetDataChangeInfo();
      throw;
    }
    ResetDataChangeInfo();
  } else if (changes & (dccLayout | dccDetail | dccSummary)) {
    NotifyControl(new TcxLayoutChangedInfo);
  } else if (changes & dccUpdateRecord) {
    NotifyControl(new TcxUpdateRecordInfo(GetFocusedRecordIndex()));
    if (FSearch) FSearch->Cancel();
  }
  if (changes & dccFocus) {
    TcxDataFocusingInfo* prev = FInfo->GetPrevFocusingInfo();
    TcxDataFocusingInfo* current = FInfo->GetFocusingInfo();
    // The old values are copied and the previous state is brought up to date before the notices go
    // out. A handler that moves the focus again is then compared with the state it saw, not with
    // the one before.
    const Integer prevRow = prev->GetRowIndex(), prevRecord = prev->GetRecordIndex(), changed = prev->GetChanged();
    const Integer row = current->GetRowIndex(), record = current->GetRecordIndex();
    prev->Assign(current);
    if (prevRow != row) NotifyControl(new TcxFocusedRowChangedInfo(prevRow, row));
    if (prevRecord >= 0 || record >= 0 || changed) {
      NotifyControl(new TcxFocusedRecordChangedInfo(prevRecord, changed, row, prevRow, record));
      if (FSearch) FSearch->Cancel();
    }
  }
  if (changes & dccSelection) {
    const Integer count = GetSelectedCount();
    // Moving a single selection from row 3 to row 7 names both rows in the notice. When a second
    // row joins the first, the count after is 2 and the notice names none.
    const Integer single = count == 1 ? GetSelectedRowIndex(0) : -1;
    // Only a change between at most one selected row before and after names its rows; any
    // other (a second row joining one) repaints every row.
    const Boolean pair = FPrevSelectedCount <= 1 && count <= 1;
    const Integer previous = FPrevSelectedRowIndex;
    FPrevSelectedCount = count;
    FPrevSelectedRowIndex = single;
    NotifyControl(pair ? new TcxSelectionChangedInfo(previous, single) : new TcxSelectionChangedInfo);
  }
  if (changes & dccSearch) NotifyControl(new TcxSearchChangedInfo);
  if (changes & dccBookmark) NotifyControl(new TcxBookmarkChangedInfo);
  // While the owner is being read from a stream the grouping and sorting events are left out. A
  // sorting handler that sorts again does not set off a second event inside its own call.
  const Boolean reading = FOwner && FOwner->GetComponentState().Contains(csReading);
  if ((changes & dccGrouping) && !reading && FOnGroupingChanged) FOnGroupingChanged(this);
  if ((changes & dccSorting) && !reading && !FInSortingChangedEvent && FOnSortingChanged) {
    FInSortingChangedEvent = true;
    try {
      FOnSortingChanged(this);
    } catch (...) {
      FInSortingChangedEvent = false;
      throw;
    }
    FInSortingChangedEvent = false;
  }
  if ((changes & dccDetailLoaded) && GetDetailMode() == 2) {
    TcxCustomDataController* pattern = GetPatternDataController();
    if (pattern && pattern != this) pattern->CheckFocusedRow();
  }
}

void TcxCustomDataController::RereadPrevSelection() {
  // A rebuild can give the one selected row another index. It is read again so that the next
  // selection notice names the row where it now stands.
  if (FPrevSelectedCount != 1) return;
  FPrevSelectedCount = GetSelectedCount();
  FPrevSelectedRowIndex = FPrevSelectedCount == 1 ? GetSelectedRowIndex(0) : -1;
}

void TcxCustomDataController::UpdateControl(TcxUpdateControlInfo* info) {
  if (FOnUpdateControl) FOnUpdateControl(info);
}

// Takes over the info object and frees it on both ways out, so a handler must not keep it.
// FInNotify goes back to its former value, which leaves it set until the outermost of nested
// notices ends.
void TcxCustomDataController::NotifyControl(TcxUpdateControlInfo* info) {
  const Boolean saved = FInNotify;
  FInNotify = true;
  try {
    UpdateControl(info);
  } catch (...) {
    info->Free();
    FInNotify = saved;
    throw;
  }
  info->Free();
  FInNotify = saved;
}

void TcxCustomDataController::DoDataChanged() {
  if (IsDestroying()) return;
  if (!FOnDataChanged && !FOnRecordChanged && FDataChangedListeners.empty()) return;
  // While the owner loads, the event is noted and raised once by Loaded, however many changes came
  // in the meantime.
  if (IsLoading()) {
    FDataChangedEventPending = true;
    return;
  }
  FDataChangedEventPending = false;
  NotifyDataChanged();
}

void TcxCustomDataController::NotifyDataChanged() {
  if (IsDetailTemplate()) return;
  if ((FDataChangeKind == dcField || FDataChangeKind == dcRecord) && IsSingleRecordPending() && FOnRecordChanged)
    FOnRecordChanged(this, FDataChangeRecordIndex, FDataChangeItemIndex);
  if (FOnDataChanged) FOnDataChanged(this);
  // During a locate in grid mode the handlers above still run, but the listeners are left out.
  if (IsGridMode() && GetProvider()->GetLocateCount() > 0) return;
  // A listener may remove itself or others while the list is called.
  const std::vector<TDataChangedListener> listeners = FDataChangedListeners;
  for (const TDataChangedListener& listener : listeners) listener.Method(listener.Sender);
}

void TcxCustomDataController::RemoveNotification(TComponent* component) { FFields->ComponentRemoved(component); }

// The open edit is cancelled before the filter can hide its row. The -1 matches no bookmarked
// record, so the bookmark goes just when the new filter hides its record.
void TcxCustomDataController::FilterChanged() {
  FFocusCheckAfterFilterRequested = true;
  Cancel();
  Refresh();
  CheckBookmark(-1);
  RereadPrevSelection();
}

void TcxCustomDataController::AddDataChangedListener(TObject* sender, const TNotifyEvent& method) {
  FDataChangedListeners.push_back({sender, method});
}

// Takes away the first matching entry, so a listener that was added twice has to be removed twice.
void TcxCustomDataController::RemoveDataChangedListener(TObject* sender, const TNotifyEvent& method) {
  for (auto it = FDataChangedListeners.begin(); it != FDataChangedListeners.end(); ++it) {
    if (it->Sender == sender && it->Method == method) {
      FDataChangedListeners.erase(it);
      return;
    }
  }
}

void TcxCustomDataController::BeginLocate() {
  ++FLocateCount;
  GetProvider()->LockLocate();
}

void TcxCustomDataController::EndLocate() {
  GetProvider()->UnlockLocate();
  --FLocateCount;
}

void TcxCustomDataController::BeginUpdateFields() { ++FUpdateFieldsLockCount; }

// The last unlock brings the structure up to date if UpdateStructure put off the fields in the
// meantime; without such a request it does nothing.
void TcxCustomDataController::EndUpdateFields() {
  if (FUpdateFieldsLockCount > 0) --FUpdateFieldsLockCount;
  if (FUpdateFieldsLockCount == 0 && FUpdateFieldsPending) {
    FUpdateFieldsPending = false;
    LayoutChanged(1);
  }
}

Boolean TcxCustomDataController::HasRecordKeys() { return IsProviderMode() && GetProvider()->IsRecordIdSupported(); }

void TcxCustomDataController::BeginSaveState() {
  // Nested calls are counted and the outermost one saves. If saving fails, the count and the lock
  // are taken back, so a caller that sees the exception must not call EndSaveState.
  if (FSaveStateCount++ != 0) return;
  BeginUpdate();
  try {
    FSaveObject = new TcxSaveObject;
    FSaveObject->Save(this);
  } catch (...) {
    FreeAndNil(FSaveObject);
    --FSaveStateCount;
    EndUpdate();
    throw;
  }
}

void TcxCustomDataController::EndSaveState() {
  if (FSaveStateCount == 0 || --FSaveStateCount != 0) return;
  // Runs after Restore even if that throws. The saved object is freed before EndUpdate, as the
  // rebuild set off there can run handlers that begin a new saved state.
  ScopeExit end{[this] {
    FreeAndNil(FSaveObject);
    EndUpdate();
    // Group states kept for a rebuild that the reload did not bring would be applied by an
    // unrelated later one.
    if (FInfo->LockCount() == 0) FInfo->ForgetSavedGroupStates();
  }};
  if (FSaveObject) FSaveObject->Restore(this);
}

// The controller keeps the link in its list just to clear its pointer on destruction. The caller
// owns it and gives it back through RemoveListenerLink.
TcxDataListenerLink* TcxCustomDataController::AddListenerLink() {
  auto* link = new TcxDataListenerLink(this);
  FListenerLinks.push_back(link);
  return link;
}

void TcxCustomDataController::RemoveListenerLink(TcxDataListenerLink*& link) {
  if (!link) return;
  // The link's own controller is asked, not this one, since the link may have been made by
  // another. A null pointer means that controller is gone, and freeing the link is all that is
  // left.
  if (TcxCustomDataController* controller = link->FDataController) {
    auto& links = controller->FListenerLinks;
    links.erase(std::remove(links.begin(), links.end(), link), links.end());
  }
  FreeAndNil(link);
}

// ---- Events ----

void TcxCustomDataController::DoFilterRecord(Integer recordIndex, Boolean& accept) {
  // Set ahead of the handler, so a record passes when there is no handler or when the handler
  // leaves the value alone.
  accept = true;
  if (FOnFilterRecord) FOnFilterRecord(this, recordIndex, accept);
}

void TcxCustomDataController::DoNewRecord(Integer recordIndex) {
  if (FOnNewRecord) FOnNewRecord(this, recordIndex);
}

void TcxCustomDataController::DoDetailExpanding(Integer recordIndex, Boolean& allow) {
  if (FOnDetailExpanding) FOnDetailExpanding(this, recordIndex, allow);
}

void TcxCustomDataController::DoDetailExpanded(Integer recordIndex) {
  if (FOnDetailExpanded) FOnDetailExpanded(this, recordIndex);
}

void TcxCustomDataController::DoDetailCollapsing(Integer recordIndex, Boolean& allow) {
  if (FOnDetailCollapsing) FOnDetailCollapsing(this, recordIndex, allow);
}

void TcxCustomDataController::DoDetailCollapsed(Integer recordIndex) {
  if (FOnDetailCollapsed) FOnDetailCollapsed(this, recordIndex);
}

void TcxCustomDataController::SetOnCompare(const TcxDataControllerCompareEvent& value) { FOnCompare = value; }

void TcxCustomDataController::SetOnFilterRecord(const TcxDataFilterRecordEvent& value) {
  if (FOnFilterRecord == value) return;
  FOnFilterRecord = value;
  // Through the bound criteria, so that a pending edit is posted and OnChanged fires as for
  // any other filter change.
  GetFilter()->MarkChanged();
}

// ---- Focus and selection ----

Integer TcxCustomDataController::GetCurrentRecordIndex() {
  TcxCustomDataProvider* provider = GetProvider();
  if (provider->HasOpenDataSet() && provider->IsSyncMode()) return provider->GetRecordIndex();
  return GetFocusedRecordIndex();
}

Boolean TcxCustomDataController::ChangeFocusedRowIndex(Integer rowIndex) {
  TcxCustomDataProvider* provider = GetProvider();
  const Integer previousRowIndex = GetFocusedRowIndex();
  // In sync mode a move of the focus also moves the dataset, which CanChangeFocusedRow may refuse;
  // false is returned in that case. True does not promise that the focus reached the row, so
  // FocusSelectedRow compares the focused row afterwards.
  if (provider->IsSyncMode() && !provider->IsInserting() && rowIndex != previousRowIndex && !CanChangeFocusedRow())
    return false;
  // The details of the record that loses the focus end their edits first.
  if (rowIndex != previousRowIndex) CheckDetailsBrowseMode();
  FInfo->ChangeFocusedRowIndex(rowIndex);
  // A synchronized master that follows its dataset's cursor gives the newly focused record's
  // detail a focused row (its first) when it has none.
  const Integer recordIndex = GetFocusedRecordIndex();
  if (GetFocusedRowIndex() != previousRowIndex && provider->IsSyncMode() && IsSynchronizationEnabled() &&
      recordIndex >= 0 && !FInFocusDetails) {
    // Focusing a detail's row can lead back to this master; the flag stops the second round.
    FInFocusDetails = true;
    ScopeExit reset{[this] { FInFocusDetails = false; }};
    SyncDetailsFocus(recordIndex);
  }
  return true;
}

Boolean TcxCustomDataController::ChangeFocusedRecordIndex(Integer recordIndex) {
  return ChangeFocusedRowIndex(GetRowIndexByRecordIndex(recordIndex, true));
}

void TcxCustomDataController::GotoFirst() {
  if (IsGridMode())
    GetProvider()->First();
  else
    ChangeFocusedRowIndex(0);
}

void TcxCustomDataController::GotoLast() {
  if (IsGridMode())
    GetProvider()->Last();
  else
    ChangeFocusedRowIndex(GetRowCount() - 1);
}

void TcxCustomDataController::GotoNext() {
  if (IsGridMode())
    GetProvider()->Next();
  else
    ChangeFocusedRowIndex(GetFocusedRowIndex() + 1);
}

void TcxCustomDataController::GotoPrev() {
  if (IsGridMode())
    GetProvider()->Prior();
  else
    ChangeFocusedRowIndex(std::max<Integer>(GetFocusedRowIndex() - 1, 0));
}

void TcxCustomDataController::MoveBy(Integer distance) {
  if (IsGridMode()) {
    GetProvider()->MoveBy(distance);
    return;
  }
  // The sum is made in 64 bits so that a large distance cannot overflow. With ten rows and the
  // focus on row 7, a distance of 5 gives 12 and is clamped to row 9; an empty list gives 0.
  const Int64 row = Int64(GetFocusedRowIndex()) + distance;
  ChangeFocusedRowIndex(Integer(std::clamp<Int64>(row, 0, std::max<Integer>(GetRowCount() - 1, 0))));
}

Boolean TcxCustomDataController::IsBOF() {
  if (IsGridMode()) return GetProvider()->IsBOF();
  // An empty list is at its beginning and at its end at once, so loops in either direction stop
  // immediately.
  return GetRowCount() == 0 || GetFocusedRowIndex() == 0;
}

Boolean TcxCustomDataController::IsEOF() {
  if (IsGridMode()) return GetProvider()->IsEOF();
  return GetRowCount() == 0 || GetFocusedRowIndex() == GetRowCount() - 1;
}

void TcxCustomDataController::Scroll(Integer distance) {
  if (IsGridMode()) GetProvider()->Scroll(distance);
}

void TcxCustomDataController::CheckFocusedRow() {
  if (GetProvider()->GetLocateCount() > 0 && FInfo->IsFocusing()) return;
  FInfo->CheckFocusedRow();
}

Integer TcxCustomDataController::GetRecordIndexForEditing() {
  if (IsNewItemRowEditing()) return GetNewItemRecordIndex();
  if (GetFocusedRowIndex() == -1) return cxNullEditingRecordIndex;
  return GetFocusedRecordIndex();
}

Integer TcxCustomDataController::GetEditingRecordIndex() {
  // An open edit decides, even if the focus stands elsewhere. Without one it is the record an edit
  // would start on: the new-item row's, the focused one, or the null index when no row is focused.
  const Integer editing = GetProvider()->GetEditingRecordIndex();
  return editing != cxNullEditingRecordIndex ? editing : GetRecordIndexForEditing();
}

void TcxCustomDataController::SetMultiSelect(Boolean value) {
  if (FMultiSelect == value) return;
  FMultiSelect = value;
  // In single select the selection is the focused row together with FFocusedSelected, while
  // multi-select uses the row model's list. The switch therefore puts the focused row into that
  // list, or empties the list when going back, so that the same row stays selected.
  FFocusedSelected = true;
  LockUpdate();
  try {
    if (!value)
      FInfo->ClearSelection();
    else if (GetFocusedRowIndex() != -1)
      FInfo->ChangeRowSelection(GetFocusedRowIndex(), true);
    // Summaries of the selected records count another selection now.
    if (FSummary && (FSummary->GetOptions().Contains(soSelectedRecords) ||
                     FSummary->GetOptions().Contains(soMultipleSelectedRecords)))
      SummaryChanged(false);
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

void TcxCustomDataController::SetFocusedSelected(Boolean value) {
  if (!IsSingleSelectMode() || FFocusedSelected == value) return;
  FFocusedSelected = value;
  if (GetFocusedRowIndex() != -1) {
    // Whichever way the setting turns, the focused row is the one to repaint. Recording it as the
    // previous selection makes the coming notice name it.
    FPrevSelectedCount = 1;
    FPrevSelectedRowIndex = GetFocusedRowIndex();
  }
  Change(dccSelection);
}

Integer TcxCustomDataController::GetSelectedCount() {
  if (!IsSingleSelectMode()) return FInfo->GetSelectedCount();
  return GetFocusedRowIndex() != -1 && FFocusedSelected ? 1 : 0;
}

Integer TcxCustomDataController::GetSelectedRowIndex(Integer index) {
  if (!IsSingleSelectMode()) return FInfo->GetSelectedRowIndex(index);
  return index == 0 && GetSelectedCount() == 1 ? GetFocusedRowIndex() : -1;
}

Boolean TcxCustomDataController::IsRowSelected(Integer rowIndex) {
  if (!IsSingleSelectMode()) return FInfo->IsRowSelected(rowIndex);
  return rowIndex != -1 && rowIndex == GetFocusedRowIndex() && FFocusedSelected;
}

void TcxCustomDataController::ChangeRowSelection(Integer rowIndex, Boolean select) {
  if (!IsSingleSelectMode()) FInfo->ChangeRowSelection(rowIndex, select);
}

void TcxCustomDataController::ClearSelection() { FInfo->ClearSelection(); }

void TcxCustomDataController::SelectAll() {
  if (GetRowCount() > 0) SelectRows(0, GetRowCount() - 1);
}

void TcxCustomDataController::SelectRows(Integer startRowIndex, Integer endRowIndex) {
  if (IsSingleSelectMode()) return;
  // The two ends may come in either order, as SelectFromAnchor passes an anchor that can lie below
  // the row. The lock turns the whole range into one selection notice.
  if (startRowIndex > endRowIndex) std::swap(startRowIndex, endRowIndex);
  LockUpdate();
  try {
    for (Integer row = startRowIndex; row <= endRowIndex; ++row) FInfo->ChangeRowSelection(row, true);
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

void TcxCustomDataController::CheckSelection(Integer deletedRecordIndex) { FInfo->CheckSelection(); }

void TcxCustomDataController::SetSelectionAnchor(Integer rowIndex) {
  FInfo->CheckRowIndex(rowIndex);
  GetSelection()->SetAnchorRowIndex(rowIndex);
}

Integer TcxCustomDataController::GetSelectionAnchorRowIndex() { return GetSelection()->GetAnchorRowIndex(); }

void TcxCustomDataController::SelectFromAnchor(Integer rowIndex, Boolean keepSelection) {
  const Integer anchor = GetSelectionAnchorRowIndex();
  if (anchor == -1) return;
  LockUpdate();
  ScopeExit unlock{[this] { UnlockUpdate(); }};
  if (!keepSelection) ClearSelection();
  // The anchor was read before the selection was cleared and is set again here, so that the next
  // extension starts from the same row whatever clearing did to it.
  GetSelection()->SetAnchorRowIndex(anchor);
  SelectRows(anchor, rowIndex);
}

void TcxCustomDataController::SelectFocusedRow() {
  const Integer row = GetFocusedRowIndex();
  LockUpdate();
  ScopeExit unlock{[this] { UnlockUpdate(); }};
  ClearSelection();
  if (row == -1) return;
  SetSelectionAnchor(row);
  ChangeRowSelection(row, true);
}

void TcxCustomDataController::SyncSelectionWithFocusedRow() {
  if (IsSingleSelectMode()) return;
  LockUpdate();
  ScopeExit unlock{[this] { UnlockUpdate(); }};
  ClearSelection();
  if (GetFocusedRowIndex() != -1) ChangeRowSelection(GetFocusedRowIndex(), true);
}

Boolean TcxCustomDataController::FocusSelectedRow(Integer selectedIndex) {
  const Integer row = GetSelectedRowIndex(selectedIndex);
  if (row < 0 || row >= GetRowCount()) return false;
  ChangeFocusedRowIndex(row);
  return GetFocusedRowIndex() == row;
}

void TcxCustomDataController::ForEachRow(Boolean selectedRowsOnly, const TcxDataControllerEachRowProc& proc, Pointer data) {
  if (selectedRowsOnly) {
    for (Integer i = 0; i < GetSelectedCount(); ++i) {
      const Integer row = GetSelectedRowIndex(i);
      if (row >= 0 && row < GetRowCount()) proc(data, row, GetRowInfo(row));
    }
    return;
  }
  for (Integer row = 0; row < GetRowCount(); ++row) proc(data, row, GetRowInfo(row));
}

// ---- Editing ----

Integer TcxCustomDataController::GetEditState() {
  TcxCustomDataProvider* provider = GetProvider();
  if (!provider->IsEditing()) return 0;
  Integer state = provider->IsInserting() ? dceInsert : dceEdit;
  if (provider->IsChanging()) state |= dceChanging;
  if (provider->IsModified()) state |= dceModified;
  return state;
}

Boolean TcxCustomDataController::IsEditing() {
  // The state alone is not enough: an edit counts here when it also has a record.
  return (GetEditState() & (dceInsert | dceEdit)) != 0 && GetProvider()->GetEditingRecordIndex() != cxNullEditingRecordIndex;
}

Integer TcxCustomDataController::GetAllowedOperations() {
  TcxCustomDataProvider* provider = GetProvider();
  Integer result = 0;
  if (provider->CanAppend()) result |= dcoAppend;
  if (provider->CanDelete()) result |= dcoDelete;
  if (provider->CanModify()) result |= dcoEdit;
  if (provider->CanInsert()) result |= dcoInsert;
  if (!(provider->HasOpenDataSet() && !provider->IsSyncMode())) result |= dcoSync;
  return result;
}

// A detail whose shared dataset holds another master record's records makes it hold its own
// master's first, as a move to one of its rows does: the new record then belongs to this
// detail's master, and the dataset lets it in.
void TcxCustomDataController::Append() {
  if (!GetProvider()->CanAppend()) return;
  CheckDetailDataSetCurrent();
  // Asked again, because making the dataset hold this detail's records may have changed what it
  // allows.
  if (GetProvider()->CanAppend()) GetProvider()->Append();
}

void TcxCustomDataController::Insert() {
  if (!GetProvider()->CanInsert()) return;
  CheckDetailDataSetCurrent();
  if (GetProvider()->CanInsert()) GetProvider()->Insert();
}

void TcxCustomDataController::Edit() {
  if (GetProvider()->CanModify()) GetProvider()->Edit();
}

Boolean TcxCustomDataController::EditItem(Integer itemIndex) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  TcxCustomDataProvider* provider = GetProvider();
  // An unbound field can be edited even where the data itself may not be modified, as its value
  // does not go into the dataset.
  if (!provider->CanModify() && !field->IsUnbound()) return false;
  if (!field->CanModify(IsItemEditable(itemIndex))) return false;
  return provider->CanInitEditing(GetEditingRecordIndex());
}

Boolean TcxCustomDataController::SetEditValue(Integer itemIndex, const Variant& value, TcxDataEditValueSource kind) {
  if (!EditItem(itemIndex)) return false;
  const Boolean written = GetProvider()->SetEditValue(GetEditingRecordIndex(), GetItemField(itemIndex), value, kind);
  if (written && IsImmediatePost()) Post(false);
  return written;
}

Variant TcxCustomDataController::GetEditValue(Integer itemIndex, TcxDataEditValueSource kind) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  // The new-item row is focused but nothing has been typed yet, so the answer is Null and not what
  // its internal record happens to hold.
  if (FUseNewItemRowForEditing && FNewItemRowFocused && !IsEditing()) return Null();
  Variant value;
  GetProvider()->GetEditValue(GetEditingRecordIndex(), field, kind, value);
  return value;
}

void TcxCustomDataController::Post(Boolean force) {
  // A handler run by the post may free this controller. The link shows it, and in that case
  // neither the provider nor a member may be touched; the release above then frees the link
  // without the controller.
  TcxDataListenerLink* link = AddListenerLink();
  ScopeExit release{[&link] {
    TcxCustomDataController* controller = link->GetDataController();
    if (controller) controller->RemoveListenerLink(link);
    else FreeAndNil(link);
  }};
  FFocusCheckAfterFilterRequested = true;
  TcxCustomDataProvider* provider = GetProvider();
  if (provider->IsEditing()) provider->Post(force);
  if (link->GetDataController()) provider->SetInsertedRecordIndex(-1);
}

void TcxCustomDataController::Cancel() {
  if (FInCancel) return;
  FInCancel = true;
  ScopeExit reset{[this] { FInCancel = false; }};
  TcxCustomDataProvider* provider = GetProvider();
  // Without an edit there is nothing to undo and the focus stays where it is.
  if (!provider->IsEditing()) return;
  const Integer row = GetFocusedRowIndex();
  provider->Cancel();
  // Cancelling an insert can take a row away: with the focus on row 5 and five rows left, the
  // focus goes to row 4. Inside a focus check the row is left to the focus change under way.
  if (!FInfo->IsInCanFocus()) ChangeFocusedRowIndex(std::min<Integer>(row, GetRowCount() - 1));
}

void TcxCustomDataController::UpdateData() { GetProvider()->PostEditingData(); }

void TcxCustomDataController::PostEditing() {
  if (IsEditing()) Post(false);
}

Boolean TcxCustomDataController::CanFocusRecord(Integer recordIndex) {
  TcxCustomDataProvider* provider = GetProvider();
  // Without an open dataset, leaving the edited record posts its edit. The result is true in any
  // case, so an exception from the post is what stops the move.
  if (!provider->HasOpenDataSet() && recordIndex != provider->GetEditingRecordIndex()) Post(false);
  return true;
}

void TcxCustomDataController::DeleteFocused() {
  TcxCustomDataProvider* provider = GetProvider();
  if (GetFocusedRowIndex() == -1 || !provider->CanDelete()) return;
  {
    provider->BeginDeleting();
    ScopeExit end{[provider] { provider->EndDeleting(); }};
    const Integer row = GetFocusedRowIndex();
    // Rows at a level below the group level count are group rows, and their records are deleted as
    // one list. The selection is cleared at the end, after EndDeleting, so it does not keep rows
    // that are gone.
    if (row >= 0 && row < GetRowCount() && GetRowInfo(row).Level < FInfo->GetDataGroups()->GetLevelCount()) {
      // A group row takes every record under it.
      std::vector<Integer> recordIndexes;
      FGroups->CollectRowRecordIndexes(recordIndexes, row);
      const Integer focused = GetFocusedRecordIndex();
      try {
        DeleteRecordList(recordIndexes);
      } catch (...) {
        FNearestRecordIndex = focused;
        throw;
      }
    } else {
      DeleteFocusedRecord();
    }
  }
  ClearSelection();
}

void TcxCustomDataController::DeleteFocusedRecord() {
  const Integer focused = GetFocusedRecordIndex();
  // The index meant for the focus is turned into the one valid after the delete. With record 3
  // focused, a nearest index of 4 becomes 3 and one of 2 stays.
  if (FNearestRecordIndex != -1 && FNearestRecordIndex >= focused) --FNearestRecordIndex;
  try {
    GetProvider()->Delete();
  } catch (...) {
    // A failed delete leaves the focus where it was.
    FNearestRecordIndex = focused;
    throw;
  }
}

void TcxCustomDataController::DeleteSelection() {
  TcxCustomDataProvider* provider = GetProvider();
  if (GetSelectedCount() == 0 || !provider->CanDelete()) return;
  provider->BeginDeleting();
  ScopeExit end{[provider] { provider->EndDeleting(); }};
  if (IsSingleSelectMode())
    DeleteFocusedRecord();
  else
    provider->DeleteSelection();
}

void TcxCustomDataController::DeleteRecordList(std::vector<Integer> recordIndexes) {
  // Sorted and freed of duplicates, as the searches below need the order and the index correction
  // counts each deleted record once.
  std::sort(recordIndexes.begin(), recordIndexes.end());
  recordIndexes.erase(std::unique(recordIndexes.begin(), recordIndexes.end()), recordIndexes.end());
  if (FNearestRecordIndex >= 0) {
    // The nearest record itself may be among the deleted (a selected successor): the next record
    // that stays takes its place, else the last one before it.
    Integer nearest = FNearestRecordIndex;
    const Integer count = GetRecordCount();
    auto deleted = [&](Integer r) { return std::binary_search(recordIndexes.begin(), recordIndexes.end(), r); };
    if (deleted(nearest)) {
      Integer next = nearest;
      while (next < count && deleted(next)) ++next;
      if (next >= count) {
        next = nearest;
        while (next >= 0 && deleted(next)) --next;
      }
      nearest = next < count ? next : -1;
    }
    // The index is lowered by the number of deleted records before it. Deleting 1, 4 and 5 of
    // eight records with nearest 4 first moves on to 6, then subtracts 3: of the remaining 0, 2,
    // 3, 6, 7, record 6 is at index 3. If every record goes, nearest is -1.
    if (nearest >= 0)
      nearest -= Integer(std::upper_bound(recordIndexes.begin(), recordIndexes.end(), nearest) - recordIndexes.begin());
    FNearestRecordIndex = nearest;
  }
  GetProvider()->DeleteRecords(recordIndexes);
}

void TcxCustomDataController::FocusNearestRecord() {
  // Minus one means that no record was chosen, and the last row then takes the focus if none has
  // it. An index past the end, or another negative one, leaves the focus alone.
  if (FNearestRecordIndex == -1) {
    if (GetFocusedRowIndex() == -1 && LockCount() == 0 && GetRowCount() > 0) ChangeFocusedRowIndex(GetRowCount() - 1);
  } else if (FNearestRecordIndex >= 0 && FNearestRecordIndex < GetRecordCount()) {
    ChangeFocusedRecordIndex(FNearestRecordIndex);
  }
}

void TcxCustomDataController::SetUseNewItemRowForEditing(Boolean value) {
  if (FUseNewItemRowForEditing == value) return;
  // The edit is ended before the flag changes, since the flag helps decide which record an edit
  // belongs to.
  Cancel();
  ClearSelection();
  FUseNewItemRowForEditing = value;
  Change(dccData);
}

void TcxCustomDataController::SetNewItemRowFocused(Boolean value) {
  if (FNewItemRowFocused == value) return;
  // The new-item row takes new records for this detail's master, as Insert does.
  if (value) CheckDetailDataSetCurrent();
  {
    LockUpdate();
    ScopeExit unlock{[this] { UnlockUpdate(); }};
    if (value)
      FInfo->ChangeFocusedRow(-1, true);
    else if (!IsDestroying())
      Post(false);
    FNewItemRowFocusingChanged = true;
    FInfo->FocusChanged(true);
    // Changed after the post above, so that Post still finds the new-item row focused and takes
    // the record typed there. The insert below needs the new value and therefore waits until the
    // lock is gone.
    FNewItemRowFocused = value;
  }
  if (FOptions.Contains(dcoInsertOnNewItemRowFocusing) && IsNewItemRowEditing() && !GetProvider()->IsInserting()) Insert();
}

void TcxCustomDataController::DoAfterCancel() {
  if (FOnAfterCancel) FOnAfterCancel(this);
}

void TcxCustomDataController::DoAfterDelete() {
  if (FOnAfterDelete) FOnAfterDelete(this);
}

void TcxCustomDataController::DoAfterInsert() {
  if (FOnAfterInsert) FOnAfterInsert(this);
}

void TcxCustomDataController::DoAfterPost() {
  if (FOnAfterPost) FOnAfterPost(this);
}

void TcxCustomDataController::DoBeforeCancel() {
  if (FOnBeforeCancel) FOnBeforeCancel(this);
}

void TcxCustomDataController::DoBeforeDelete(Integer recordIndex) {
  if (FOnBeforeDelete) FOnBeforeDelete(this, recordIndex);
}

void TcxCustomDataController::DoBeforeInsert() {
  if (FOnBeforeInsert) FOnBeforeInsert(this);
}

void TcxCustomDataController::DoBeforePost() {
  if (FOnBeforePost) FOnBeforePost(this);
}

// ---- Bookmark ----

Boolean TcxCustomDataController::SetBookmark() {
  const Integer recordIndex = GetFocusedRecordIndex();
  if (recordIndex == FBookmarkRecordIndex) return false;
  FBookmarkRecordIndex = recordIndex;
  return true;
}

void TcxCustomDataController::GotoBookmark() {
  if (FBookmarkRecordIndex >= 0 && FBookmarkRecordIndex < GetRecordCount()) ChangeFocusedRecordIndex(FBookmarkRecordIndex);
}

Boolean TcxCustomDataController::IsBookmarkRow(Integer rowIndex) {
  return HasBookmark() && rowIndex >= 0 && rowIndex < GetRowCount() && GetRowInfo(rowIndex).RecordIndex == FBookmarkRecordIndex;
}

Boolean TcxCustomDataController::IsBookmarkAffected(Integer recordIndex) {
  return recordIndex == FBookmarkRecordIndex || GetFilteredIndexOfRecord(FBookmarkRecordIndex) == -1;
}

void TcxCustomDataController::CheckBookmark(Integer recordIndex) {
  if (!HasBookmark() || !IsBookmarkAffected(recordIndex)) return;
  ClearBookmark();
  Change(dccBookmark);
}

void TcxCustomDataController::SaveBookmark() {
  if (SetBookmark()) Change(dccBookmark);
}

void TcxCustomDataController::ResetBookmark() {
  if (!HasBookmark()) return;
  ClearBookmark();
  Change(dccBookmark);
}

void TcxCustomDataController::RestoreBookmark() {
  if (HasBookmark()) GotoBookmark();
}

// ---- Incremental filter and text search ----

Integer TcxCustomDataController::SetIncrementalFilter(Integer itemIndex, const AnsiString& text) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  FIncrementalFilterField = field;
  FIncrementalFilterText = text;
  // The rebuild drops the records whose text does not match. The result is the first record left,
  // or -1 when none is.
  Refresh();
  return GetFilteredRecordCount() > 0 ? GetFilteredRecordIndex(0) : -1;
}

Boolean TcxCustomDataController::ChangeIncrementalFilterText(const AnsiString& text) {
  if (!FIncrementalFilterField || text == FIncrementalFilterText) return false;
  SetIncrementalFilter(FIncrementalFilterField->GetIndex(), text);
  return true;
}

void TcxCustomDataController::ResetIncrementalFilter() {
  // Read before the field is cleared, as it depends on it. The field goes before the rebuild,
  // because FieldRemoved calls this for a field that is being freed.
  const Boolean active = HasIncrementalFilter();
  FIncrementalFilterField = nullptr;
  FIncrementalFilterText.clear();
  if (active && !IsDestroying()) Refresh();
}

Integer TcxCustomDataController::GetIncrementalFilterItemIndex() const {
  return FIncrementalFilterField ? FIncrementalFilterField->GetIndex() : -1;
}

Boolean TcxCustomDataController::MatchesIncrementalFilter(Integer recordIndex) {
  return TextMatchesSearch(GetFieldDisplayText(recordIndex, FIncrementalFilterField), FIncrementalFilterText, true);
}

Integer TcxCustomDataController::FindRecordByText(Integer startRecordListIndex, Integer itemIndex, const AnsiString& text,
                                                  Boolean partial, Boolean wrap, Boolean forward) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  const Integer count = GetFilteredRecordCount();
  if (startRecordListIndex < 0 || startRecordListIndex >= count) return -1;
  // Positions first .. last in the search direction; the answer is the first match's record.
  auto search = [&](Integer first, Integer last) -> Integer {
    const Integer step = forward ? 1 : -1;
    for (Integer position = first; forward ? position <= last : position >= last; position += step) {
      const Integer recordIndex = GetFilteredRecordIndex(position);
      if (TextMatchesSearch(GetFieldDisplayText(recordIndex, field), text, partial)) return recordIndex;
    }
    return -1;
  };
  Integer result = forward ? search(startRecordListIndex, count - 1) : search(startRecordListIndex, 0);
  // Wrapping covers the positions the first run left out. From position 4 of ten, a forward search
  // takes 4 to 9 and then 0 to 3, a backward one 4 to 0 and then 9 to 5. Positions count the
  // filtered records, while the result is a record index.
  if (result == -1 && wrap)
    result = forward ? search(0, startRecordListIndex - 1) : search(count - 1, startRecordListIndex + 1);
  return result;
}

// ---- Sorting and comparison ----

namespace {

// The string rule of the comparison: the locale's collation under dcoAnsiSort, else the
// variant order, or the upper-cased ordinal order when case is ignored.
Integer CompareTexts(TcxDataControllerOptions options, const Variant& v1, const Variant& v2) {
  const Boolean caseInsensitive = options.Contains(dcoCaseInsensitive);
  // CompareString answers 1, 2 or 3 for less, equal and greater; taking away CSTR_EQUAL, which is
  // 2, turns that into -1, 0 and 1.
  if (options.Contains(dcoAnsiSort))
    return CompareString(LOCALE_USER_DEFAULT, caseInsensitive ? NORM_IGNORECASE : 0, v1.AsString(), v2.AsString()) - CSTR_EQUAL;
  if (!caseInsensitive) return CompareVariants(v1, v2);
  AnsiString a = v1.AsString(), b = v2.AsString();
  CharUpperBuff(a.data(), Cardinal(a.size()));
  CharUpperBuff(b.data(), Cardinal(b.size()));
  const int r = a.compare(b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

// Tries the sources from the strongest to the most general. A comparison handler outranks the rest
// for normal fields; then come keys prepared for sorting, then stored values that need no
// conversion, then a data source's native comparison. What is left compares values or texts
// fetched one by one.
Integer TcxCustomDataController::CompareRecordsByField(Integer recordIndex1, Integer recordIndex2, TcxCustomDataField* field,
                                                       TcxDataControllerComparisonMode mode) {
  const Boolean byEvent = FOnCompare && !field->GetIsInternal();
  if (!byEvent && field->FSortKeysIndex >= 0) {
    const TcxCustomDataControllerInfo::TSortKeys& keys = *FInfo->FSortKeys[std::size_t(field->FSortKeysIndex)];
    // Both records need a prepared key. One without it, such as an internal record that is being
    // located, sends the pair to the slower ways below.
    if (keys.Has(recordIndex1) && keys.Has(recordIndex2)) return keys.Compare(recordIndex1, recordIndex2);
  }
  if (!byEvent && !NeedsValueConversion(field)) {
    TcxValueDef* def = field->GetValueDef();
    if (!def) return 0;
    if (IsProviderMode()) return GetProvider()->CompareRecords(recordIndex1, recordIndex2, field);
    return FDataStorage->CompareRecordValues(recordIndex1, recordIndex2, def);
  }
  if (IsProviderMode() && !FOnCompare && GetCustomDataSource()->IsNativeCompareFunc() && recordIndex1 >= 0 &&
      recordIndex2 >= 0)
    return GetProvider()->NativeCompare(recordIndex1, recordIndex2, field);
  const Variant v1 = GetSortingValue(recordIndex1, field);
  const Variant v2 = GetSortingValue(recordIndex2, field);
  if (byEvent) {
    Integer compare = 0;
    FOnCompare(this, recordIndex1, recordIndex2, field->GetIndex(), v1, v2, compare);
    return compare;
  }
  if (VarIsStr(v1) && VarIsStr(v2)) return CompareTexts(FOptions, v1, v2);
  return CompareVariants(v1, v2);
}

Integer TcxCustomDataController::CompareRecordsBySortField(Integer recordIndex1, Integer recordIndex2,
                                                           const TcxDataSortInfo& sortInfo,
                                                           TcxDataControllerComparisonMode mode) {
  const Integer result = CompareRecordsByField(recordIndex1, recordIndex2, sortInfo.Field, mode);
  return sortInfo.SortOrder == soDescending ? -result : result;
}

Variant TcxCustomDataController::GetSortingValue(Integer recordIndex, TcxCustomDataField* field) {
  // Mode 2 compares by display text. Normal fields of stored records go through GetDisplayText,
  // which takes an item index; internal fields and internal records have no valid pair for it and
  // are read directly.
  if (field->FCompareMode == 2) {
    if (recordIndex >= 0 && !field->GetIsInternal()) return Variant(GetDisplayText(recordIndex, field->GetIndex()));
    return Variant(GetFieldDisplayText(recordIndex, field));
  }
  return GetFieldValue(recordIndex, field);
}

Boolean TcxCustomDataController::NeedsValueConversion(TcxCustomDataField* field) {
  // FCompareMode holds the answer while many pairs are compared: 0 is not worked out, -1 needs no
  // conversion, 1 compares converted values and 2 display texts. Whoever sets it must put it back
  // to 0, or later changes of the options would have no effect on the field.
  if (field->FCompareMode != 0) return field->FCompareMode > 0;
  Boolean result = field->GetNeedConversion() || IsStringCompareField(field) || IsSortByDisplayText(field);
  if (!result && IsProviderMode()) result = !GetCustomDataSource()->IsNativeCompare();
  return result;
}

Boolean TcxCustomDataController::IsStringCompareField(TcxCustomDataField* field) {
  if (!FOptions.Contains(dcoAnsiSort) && !FOptions.Contains(dcoCaseInsensitive)) return false;
  if (!field->GetValueDef()) return false;
  const TcxValueTypeClass valueType = field->GetValueTypeClass();
  return TClass(valueType) && valueType->IsTextType();
}

Boolean TcxCustomDataController::IsSortByDisplayText(TcxCustomDataField* field) {
  // A group locate compares values, not texts, so texts are switched off for as long as it runs.
  if (field->GetIsInternal() || FInternalFind) return false;
  return GetItemSortByDisplayText(field->GetIndex(), FOptions.Contains(dcoSortByDisplayText));
}

Boolean TcxCustomDataController::IsTextSortedItem(Integer itemIndex) {
  if (GetItemSortByDisplayText(itemIndex, true)) return true;
  const TcxValueTypeClass valueType = GetItemField(itemIndex)->GetValueTypeClass();
  return FOptions.Contains(dcoAnsiSort) && TClass(valueType) && valueType->IsTextType();
}

Boolean TcxCustomDataController::RefreshIfItemSorted(Integer itemIndex) {
  // An index of -1 stands for any item and refreshes in any case.
  if (itemIndex != -1 && GetItemSortOrder(itemIndex) == soNone) return false;
  Refresh();
  return true;
}

void TcxCustomDataController::ChangeSorting(Integer itemIndex, TcxDataSortOrder sortOrder) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  if (FInfo->GetSortingFieldList()->GetSortOrder(field) == sortOrder) return;
  // An open edit is posted first, as the new order may move the edited record.
  PostEditing();
  FSortingChanged = true;
  FInfo->ChangeSortOrder(field, sortOrder);
}

void TcxCustomDataController::ChangeSortIndex(Integer itemIndex, Integer sortIndex) {
  if (GetItemSortIndex(itemIndex) == sortIndex) return;
  TcxCustomDataField* field = GetItemField(itemIndex);
  LockUpdate();
  try {
    const Boolean grouped = FInfo->GetGroupingFieldList()->IndexOf(field) != -1;
    // A grouped field has an order even without an entry of its own in the sorting list, because
    // GetItemSortOrder falls back on the grouping list. Taking the index away from an ascending
    // one therefore means dropping its sorting entry.
    if (grouped && GetItemSortOrder(itemIndex) == soAscending && sortIndex == -1) {
      ChangeSorting(itemIndex, soNone);
    } else {
      // A field that sorts through its group alone gets an entry first, with the order it already
      // has, since the index is a position among those entries.
      if (FInfo->GetSortingFieldList()->IndexOf(field) == -1) ChangeSorting(itemIndex, GetItemSortOrder(itemIndex));
      if (GetItemSortOrder(itemIndex) != soNone) FInfo->ChangeSortIndex(field, sortIndex);
    }
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

void TcxCustomDataController::ClearSorting(Boolean keepGroupedItems) { FInfo->ClearSorting(keepGroupedItems); }

TcxDataSortOrder TcxCustomDataController::GetItemSortOrder(Integer itemIndex) {
  TcxCustomDataField* field = GetItemField(itemIndex);
  const TcxDataSortOrder order = FInfo->GetSortingFieldList()->GetSortOrder(field);
  return order != soNone ? order : FInfo->GetGroupingFieldList()->GetSortOrder(field);
}

Integer TcxCustomDataController::GetItemSortIndex(Integer itemIndex) {
  return FInfo->GetSortingFieldList()->IndexOf(GetItemField(itemIndex));
}

Integer TcxCustomDataController::GetSortingItemIndex(Integer index) const {
  return FInfo->GetSortingFieldList()->GetItem(index).Field->GetIndex();
}

Integer TcxCustomDataController::GetSortingBySummaryItemIndex() const {
  return FSortingBySummaryField ? FSortingBySummaryField->GetIndex() : -1;
}

void TcxCustomDataController::SetSortingBySummaryItemIndex(Integer itemIndex) {
  TcxCustomDataField* field = itemIndex == -1 ? nullptr : GetItemField(itemIndex);
  if (field == FSortingBySummaryField) return;
  FSortingBySummaryField = field;
  if (IsDestroying()) return;
  FSortingBySummaryChanged = true;
  Change(dccSorting);
}

Integer TcxCustomDataController::FindRecordIndexByKeys(Integer internalRecordIndex,
                                                       const std::vector<TcxCustomDataField*>& keyFields) {
  if (keyFields.empty()) return -1;
  for (TcxCustomDataField* field : keyFields) {
    // Reset first, because NeedsValueConversion returns a stored answer if there is one. The
    // result then serves every record of the scan and is reset on both ways out.
    field->FCompareMode = 0;
    field->FCompareMode = NeedsValueConversion(field) ? (IsSortByDisplayText(field) ? 2 : 1) : -1;
  }
  Integer result = -1;
  try {
    const Integer count = GetRecordCount();
    // A linear scan over the stored records, filtered or not; of several records with equal keys
    // the first is returned.
    for (Integer recordIndex = 0; recordIndex < count && result == -1; ++recordIndex) {
      Boolean equal = true;
      for (TcxCustomDataField* field : keyFields)
        if (CompareRecordsByField(recordIndex, internalRecordIndex, field, dccmLocating) != 0) {
          equal = false;
          break;
        }
      if (equal) result = recordIndex;
    }
  } catch (...) {
    for (TcxCustomDataField* field : keyFields) field->FCompareMode = 0;
    throw;
  }
  for (TcxCustomDataField* field : keyFields) field->FCompareMode = 0;
  return result;
}

Integer TcxCustomDataController::FindRecordIndexByGroupValues(Integer internalRecordIndex, Integer levelCount, Boolean sorted) {
  TcxCustomDataControllerInfo* info = FInfo;
  // A request for more levels than there are sorting fields compares the fields there are; with
  // none the result is -1.
  levelCount = std::min(levelCount, info->GetTotalSortingFieldList()->Count());
  if (levelCount <= 0) return -1;
  auto compareAt = [&](Integer position) {
    const Integer recordIndex = info->GetFilteredRecordIndex(position);
    for (Integer level = 0; level < levelCount; ++level) {
      const Integer result = info->CompareRecordsForGrouping(recordIndex, internalRecordIndex, level);
      if (result != 0) return result;
    }
    return 0;
  };
  Integer result = -1;
  info->PrepareSorting();
  try {
    const Integer count = info->GetFilteredRecordCount();
    if (sorted) {
      // Bounds count filtered positions: with seven records the first probe is position 3, and if
      // that record sorts before the one sought, the next is 5. Where several records match, this
      // may return any of them, while the linear search below returns the first.
      Integer low = 0, high = count - 1;
      while (low <= high) {
        const Integer middle = low + (high - low) / 2;
        const Integer c = compareAt(middle);
        if (c == 0) {
          result = info->GetFilteredRecordIndex(middle);
          break;
        }
        if (c < 0)
          low = middle + 1;
        else
          high = middle - 1;
      }
    } else {
      for (Integer position = 0; position < count; ++position)
        if (compareAt(position) == 0) {
          result = info->GetFilteredRecordIndex(position);
          break;
        }
    }
  } catch (...) {
    info->UnprepareSorting();
    throw;
  }
  info->UnprepareSorting();
  return result;
}

// ==== Incremental search =====================================================================

TcxDataControllerSearch* TcxCustomDataController::GetSearch() {
  if (!FSearch) FSearch = GetSearchClass().Create(this);
  return FSearch;
}

void TcxDataControllerSearch::FocusFoundRecord(Integer recordListIndex) {
  // The focus change cancels a running search through ApplyChanges. The lock makes Cancel return
  // at once, so that finding a record does not end the search that found it.
  Lock();
  ScopeExit unlock{[this] { Unlock(); }};
  FDataController->ChangeFocusedRecordIndex(FDataController->GetFilteredRecordIndex(recordListIndex));
  FDataController->SelectFocusedRow();
}

Integer TcxDataControllerSearch::DoSearch(Integer startRecordListIndex, Integer endRecordListIndex, const AnsiString& text,
                                          Boolean forward) {
  TcxCustomDataController* controller = FDataController;
  const Integer count = controller->GetFilteredRecordCount();
  const Integer itemIndex = GetItemIndex();
  if (count == 0 || itemIndex == -1) return -1;
  // An end of -1 means the last position in the search direction. The result is a position among
  // the filtered records, not a record index, and start positions outside the list are passed
  // over.
  if (endRecordListIndex == -1) endRecordListIndex = forward ? count - 1 : 0;
  const Integer step = forward ? 1 : -1;
  for (Integer position = startRecordListIndex; forward ? position <= endRecordListIndex : position >= endRecordListIndex;
       position += step) {
    if (position < 0 || position >= count) continue;
    const Integer recordIndex = controller->GetFilteredRecordIndex(position);
    if (TextMatchesSearch(controller->GetSearchDisplayText(recordIndex, itemIndex), text, true)) return position;
  }
  return -1;
}

Boolean TcxDataControllerSearch::Locate(Integer itemIndex, const AnsiString& text) {
  TcxCustomDataController* controller = FDataController;
  if (text.empty() || controller->GetFilteredRecordCount() == 0) return false;
  SetItemIndex(itemIndex);
  Boolean found;
  if (controller->IsGridMode()) {
    found = controller->SearchInGridMode(text, true, false);
  } else {
    const Integer focused = controller->GetFocusedRecordIndex();
    Integer start = focused == -1 ? 0 : controller->GetFilteredIndexOfRecord(focused);
    if (start < 0) start = 0;
    // The search starts with the focused record itself, so typing more of a text stays on the
    // record while it still matches. From position 4 it runs to the end and then from 0 to 3.
    Integer position = DoSearch(start, -1, text, true);
    if (position == -1 && start > 0) position = DoSearch(0, start - 1, text, true);
    found = position != -1;
    if (found) FocusFoundRecord(position);
  }
  if (found) {
    // Set after a hit only, so a text that is not found leaves the former search text standing.
    controller->FSearching = true;
    controller->FSearchText = text;
    controller->Change(TcxCustomDataController::dccSearch);
    if (!controller->IsSingleSelectMode()) controller->SelectFocusedRow();
  }
  return found;
}

Boolean TcxDataControllerSearch::LocateNext(Boolean forward) {
  TcxCustomDataController* controller = FDataController;
  if (!controller->FSearching || controller->FSearchText.empty() || !controller->FSearchField ||
      controller->GetFilteredRecordCount() == 0)
    return false;
  Boolean found = false;
  if (controller->IsGridMode()) {
    found = controller->SearchInGridMode(controller->FSearchText, forward, true);
  } else {
    const Integer focused = controller->GetFocusedRecordIndex();
    const Integer current = focused == -1 ? -1 : controller->GetFilteredIndexOfRecord(focused);
    if (current == -1) return false;
    // This search does not wrap: at the last record going forward, or at the first going back, it
    // reports no further match. It starts one past the focused record, which would otherwise be
    // found again.
    if (forward ? current == controller->GetFilteredRecordCount() - 1 : current == 0) return false;
    const Integer position = DoSearch(forward ? current + 1 : current - 1, -1, controller->FSearchText, forward);
    found = position != -1;
    if (found) FocusFoundRecord(position);
  }
  if (found && !controller->IsSingleSelectMode()) controller->SelectFocusedRow();
  return found;
}

void TcxDataControllerSearch::Cancel() {
  // Locked while a found record is being focused. The searched field is kept, so just the text and
  // the state are reset.
  if (FLocked || !FDataController->FSearching) return;
  FDataController->FSearchText.clear();
  FDataController->FSearching = false;
  FDataController->Change(TcxCustomDataController::dccSearch);
}

Integer TcxDataControllerSearch::GetItemIndex() {
  return FDataController->FSearchField ? FDataController->FSearchField->GetIndex() : -1;
}

void TcxDataControllerSearch::SetItemIndex(Integer value) { FDataController->FSearchField = FDataController->GetItemField(value); }

Boolean TcxDataControllerSearch::GetSearching() { return FDataController->FSearching; }

AnsiString TcxDataControllerSearch::GetSearchText() { return FDataController->FSearchText; }

// ==== Saved keys =============================================================================

void TcxDataControllerKeys::BeforeDestruction() {
  // Done here because the derived class's FreeInfo must still be reachable, which it no longer is
  // in a base destructor.
  Clear();
  inherited::BeforeDestruction();
}

void TcxDataControllerKeys::Clear() {
  for (TcxKeyInfo& info : FInfos) FreeInfo(info);
  FInfos.clear();
}

Variant TcxDataControllerKeys::RecordKey(Integer recordIndex) { return FDataController->GetRecordKeyValues(recordIndex, FKeyFields); }

void TcxDataControllerKeys::Save(TcxCustomDataController* dataController) {
  Clear();
  FDataController = dataController;
  FKeyFields.clear();
  dataController->GetKeyFieldList(FKeyFields);
  SaveData();
  // FindRecordKey searches by halves and needs this order. The sort is stable, so entries with
  // equal keys keep the order in which they were saved, and RestoreData hands them out in that
  // order.
  std::stable_sort(FInfos.begin(), FInfos.end(),
                   [](const TcxKeyInfo& a, const TcxKeyInfo& b) { return CompareVariants(a.Key, b.Key) < 0; });
}

void TcxDataControllerKeys::Restore(TcxCustomDataController* dataController) {
  FDataController = dataController;
  FKeyFields.clear();
  // The key fields are asked for again, as a rebuild between saving and restoring may have made
  // the fields anew. The saved entries are used up here and cannot be restored twice.
  dataController->GetKeyFieldList(FKeyFields);
  if (!FInfos.empty()) RestoreData();
  Clear();
}

Integer TcxDataControllerKeys::FindRecordKey(Integer recordIndex) {
  const Variant key = RecordKey(recordIndex);
  const auto it = std::lower_bound(FInfos.begin(), FInfos.end(), key,
                                   [](const TcxKeyInfo& info, const Variant& k) { return CompareVariants(info.Key, k) < 0; });
  // Of several entries with the same key this gives the first, from which
  // TcxSelectedKeys::RestoreData steps on to the others.
  return it != FInfos.end() && CompareVariants(it->Key, key) == 0 ? Integer(it - FInfos.begin()) : -1;
}

void TcxDetailKeys::FreeInfo(TcxKeyInfo& info) { FreeAndNil(info.SaveObject); }

void TcxDetailKeys::SaveData() {
  TcxCustomDataController* controller = GetDataController();
  TcxCustomDataRelationList* relations = controller->FindRelationList();
  if (!relations) return;
  for (Integer r = 0; r < controller->GetRecordCount(); ++r) {
    TcxDetailObject* object = relations->GetStoredDetailObject(r);
    if (!object || !object->Expanded) continue;
    TcxKeyInfo info;
    info.Key = RecordKey(r);
    info.ActiveRelationIndex = object->ActiveRelationIndex;
    TcxCustomDataController* detail = controller->GetDetailDataController(r, object->ActiveRelationIndex);
    // The detail's own state is saved in a nested object, so open details within it are kept too,
    // down to any depth. A detail of an unrelated class keeps just its expanded state and active
    // relation.
    if (detail && detail->InheritsFrom(controller->ClassType())) {
      info.SaveObject = new TcxSaveObject;
      info.SaveObject->Save(detail);
    }
    AddInfo(std::move(info));
  }
}

void TcxDetailKeys::RestoreData() {
  TcxCustomDataController* controller = GetDataController();
  for (Integer r = 0; r < controller->GetRecordCount(); ++r) {
    const Integer index = FindRecordKey(r);
    if (index == -1) continue;
    TcxKeyInfo& info = GetInfo(index);
    controller->ChangeDetailExpanding(r, true);
    controller->ChangeDetailActiveRelationIndex(r, info.ActiveRelationIndex);
    // Expanding or changing the relation can be refused, so the result is read back before the
    // nested state is restored into the detail.
    if (!info.SaveObject || !controller->GetDetailExpanding(r) ||
        controller->GetDetailActiveRelationIndex(r) != info.ActiveRelationIndex)
      continue;
    TcxCustomDataController* detail = controller->GetDetailDataController(r, info.ActiveRelationIndex);
    if (detail && detail->InheritsFrom(controller->ClassType())) info.SaveObject->Restore(detail);
  }
}

void TcxSelectedKeys::SaveData() {
  TcxCustomDataController* controller = GetDataController();
  TcxDataSelection* selection = controller->GetSelection();
  for (Integer i = 0; i < selection->Count(); ++i) {
    const TcxDataSelectionItem& item = selection->GetItem(i);
    // An entry that has no key here gets no saved info. On restoring, it is dropped if no record
    // claims it, except at level -1, where both methods leave it alone.
    if (item.Level == -1 || item.RecordIndex < 0 || item.RecordIndex >= controller->GetRecordCount()) continue;
    TcxKeyInfo info;
    info.Key = RecordKey(item.RecordIndex);
    info.SelectionIndex = i;
    AddInfo(std::move(info));
  }
  // Selected and expanded group rows are found again by their grouping values.
  controller->GetDataControllerInfo()->SaveGroupStates();
}

void TcxSelectedKeys::RestoreData() {
  TcxCustomDataController* controller = GetDataController();
  TcxDataSelection* selection = controller->GetSelection();
  if (selection->Count() == 0) return;
  // Each saved entry takes the record that now has its key; entries whose key is gone go. A key
  // info is taken once: records that share a key value take its saved entries one by one.
  std::vector<Integer> records(std::size_t(selection->Count()), -1);
  std::vector<char> taken(std::size_t(Count()), 0);
  for (Integer r = 0; r < controller->GetRecordCount(); ++r) {
    Integer index = FindRecordKey(r);
    // With saved keys 7, 7 and 9, the first record with key 7 takes entry 0, the second finds it
    // taken and moves on to 1, and a third gets none, because the next key is 9.
    while (index != -1 && taken[std::size_t(index)]) {
      const Boolean sameKey = index + 1 < Count() && CompareVariants(GetInfo(index + 1).Key, GetInfo(index).Key) == 0;
      index = sameKey ? index + 1 : -1;
    }
    if (index == -1) continue;
    taken[std::size_t(index)] = 1;
    const Integer entry = GetInfo(index).SelectionIndex;
    if (entry >= 0 && entry < Integer(records.size())) records[std::size_t(entry)] = r;
  }
  // Goes backwards, as deleting an entry moves the later ones down, and those have been dealt with
  // by then.
  for (Integer i = selection->Count() - 1; i >= 0; --i) {
    TcxDataSelectionItem& item = selection->GetItemRef(i);
    if (item.Level == -1) continue;
    if (records[std::size_t(i)] == -1)
      selection->DeleteItem(i);
    else
      item.RecordIndex = records[std::size_t(i)];
  }
  controller->GetDataControllerInfo()->MarkExpandingChanged();
}

void TcxSaveObject::Save(TcxCustomDataController* dataController) {
  // Without record keys nothing is saved, since no record could be recognised after the reload.
  if (dataController->FCreatingLinkObject || dataController->IsDestroying() || !dataController->HasRecordKeys()) return;
  FDetailKeys.Save(dataController);
  FSelectedKeys.Save(dataController);
}

void TcxSaveObject::Restore(TcxCustomDataController* dataController) {
  if (dataController->FCreatingLinkObject) return;
  if (dataController->HasRecordKeys()) {
    FDetailKeys.Restore(dataController);
    FSelectedKeys.Restore(dataController);
  } else {
    // Details cannot be matched to the new records without keys, so they are closed rather than
    // left under whichever record took the index.
    dataController->ClearDetails();
  }
  // Group states saved for rows that are not rebuilt under a lock (a detail's) would be applied
  // by an unrelated later rebuild.
  TcxCustomDataControllerInfo* info = dataController->GetDataControllerInfo();
  if (info->LockCount() == 0) info->ForgetSavedGroupStates();
}

// ==== Unbound controller =====================================================================

TcxDataController::TcxDataController(TComponent* owner) : TcxCustomDataController(owner) { ActiveChanged(true); }
