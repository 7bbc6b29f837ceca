// The cxCustomData unit, continued: the master-detail relations, the detail objects of the
// master records, and the controller's side of them.

#include "components/data/cxCustomData.h"

#include <algorithm>

#include "components/data/cxCustomDataInternal.h"
#include "components/data/cxDataConsts.h"

using namespace orv::cxcustomdata_internal;

// ==== Relations and detail objects ==========================================================

TcxCustomDataRelation::TcxCustomDataRelation(TcxCustomDataRelationList* relationList, TObject* item)
    : FItem(item), FRelationList(relationList) {
  // The relation enters the list here, which is why Add pushes nothing. Its place in FItems is its
  // index, the same index that picks its slot in each record's detail object.
  relationList->FItems.push_back(this);
}

// Undoes both ties of the relation: to its template controller, and to the detail controllers made
// for the master's records. Either tie may be absent.
void TcxCustomDataRelation::BeforeDestruction() {
  if (TcxCustomDataController* detail = FDetailDataController) {
    // Cleared before the template is detached: SetMasterRelation then finds that the relation no
    // longer names the template and skips its own pass over the master's records, which the loop
    // below makes instead.
    FDetailDataController = nullptr;
    detail->AttachAsDetailTemplate(nullptr, detail->GetIsPattern());
  }
  // Null when the list itself is going: its BeforeDestruction has freed the detail objects and cut
  // this pointer, so there is nothing to erase or report.
  if (FRelationList) {
    // The records' detail controllers of this relation go first: they hold it as their master
    // relation.
    const Integer index = GetIndex();
    for (TcxDetailObject* object : FRelationList->FDetailObjects)
      if (object) object->ClearInfoObject(index);
    // Erased after the links are freed, since GetIndex searches this vector. The relations behind
    // move down one place, and Changed then closes the details still stored under the old indexes.
    auto& items = FRelationList->FItems;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
    FRelationList->Changed(nullptr);
  }
  inherited::BeforeDestruction();
}

// Needs a list; SetMasterRelation tests FRelationList before it calls this.
void TcxCustomDataRelation::Changed() { FRelationList->Changed(this); }

TcxCustomDataController* TcxCustomDataRelation::GetDataController() const { return FRelationList->GetDataController(); }

// Searched for on each call and not stored, so Move and the erasing of a relation have no indexes
// to renumber.
Integer TcxCustomDataRelation::GetIndex() const { return IndexIn(FRelationList->FItems, const_cast<TcxCustomDataRelation*>(this)); }

// Frees the links and drops the slots, and with them the remembered HasChildren answers. Expanded
// and ActiveRelationIndex stay as they are; CollapseDetails resets Expanded itself.
void TcxDetailObject::ClearInfoObjects() {
  for (std::size_t i = 0; i < FInfoObjects.size(); ++i) ClearInfoObject(Integer(i));
  FInfoObjects.clear();
}

// Frees one relation's link and keeps the slot with its HasChildren answer. True means a link was
// really freed; an index out of range or an empty slot gives false.
Boolean TcxDetailObject::ClearInfoObject(Integer index) {
  TcxDetailInfoObject* info = GetInfoObject(index);
  if (!info || !info->LinkObject) return false;
  TObject* link = info->LinkObject;
  // The slot is emptied before Free, so code run by the destruction does not find the dying object
  // through it.
  info->LinkObject = nullptr;
  link->Free();
  return true;
}

// Looks without growing the vector: null for an index with no slot. The pointer lasts until
// FInfoObjects is resized or cleared.
TcxDetailInfoObject* TcxDetailObject::GetInfoObject(Integer index) {
  return index >= 0 && index < Integer(FInfoObjects.size()) ? &FInfoObjects[std::size_t(index)] : nullptr;
}

// Makes the missing slots: index 2 with one slot present resizes to three. A negative index skips
// the resize and becomes huge as size_t, so at() throws std::out_of_range.
TcxDetailInfoObject* TcxDetailObject::InfoObject(Integer index) {
  if (index >= Integer(FInfoObjects.size())) FInfoObjects.resize(std::size_t(index) + 1);
  return &FInfoObjects.at(std::size_t(index));
}

TObject* TcxDetailObject::GetLinkObject(Integer index) {
  TcxDetailInfoObject* info = GetInfoObject(index);
  return info ? info->LinkObject : nullptr;
}

void TcxDetailObject::SetLinkObject(Integer index, TObject* value) { InfoObject(index)->LinkObject = value; }

Boolean TcxDetailObject::IsEmpty() {
  for (const TcxDetailInfoObject& info : FInfoObjects)
    if (info.LinkObject) return false;
  return true;
}

// Forgets the remembered HasChildren answers and tells whether there were any, so that the caller
// reports a layout change just when something was dropped. Links are untouched.
Boolean TcxDetailObject::ResetHasChildren() {
  Boolean any = false;
  for (TcxDetailInfoObject& info : FInfoObjects) {
    any = any || info.HasChildrenAssigned;
    info.HasChildrenAssigned = false;
  }
  return any;
}

// Brings the slots and the active index in line with the relations as they are now. With three
// relations an index of 5 becomes 2; if relation 2 has no template, the first relation that has
// one is taken. When none has, the clamped index stays.
void TcxDetailObject::CorrectActiveRelationIndex(TcxCustomDataRelationList* relations) {
  const Integer count = relations->Count();
  if (Integer(FInfoObjects.size()) < count) FInfoObjects.resize(std::size_t(count));
  if (count == 0) {
    ActiveRelationIndex = -1;
    return;
  }
  ActiveRelationIndex = std::clamp<Integer>(ActiveRelationIndex, 0, count - 1);
  if (relations->GetItem(ActiveRelationIndex)->GetDetailDataController()) return;
  for (Integer i = 0; i < count; ++i)
    if (relations->GetItem(i)->GetDetailDataController()) {
      ActiveRelationIndex = i;
      return;
    }
}

void TcxCustomDataRelationList::BeforeDestruction() {
  FLockCount = 1;  // nothing is applied while the list goes
  // Freed while the relations still exist, because the detail controllers hold them as their
  // master relations.
  FreeDetailObjects();
  while (!FItems.empty()) {
    TcxCustomDataRelation* relation = FItems.back();
    FItems.pop_back();
    // Tells the relation's BeforeDestruction to leave the list alone; it is already out of FItems.
    // The template controller is still detached there.
    relation->FRelationList = nullptr;
    relation->Free();
  }
  inherited::BeforeDestruction();
}

// The constructor has already put the relation in FItems, so Changed sees the list with it.
TcxCustomDataRelation* TcxCustomDataRelationList::Add(TObject* item) {
  TcxCustomDataRelation* relation = FDataController->GetRelationClass().Create(this, item);
  Changed(relation);
  return relation;
}

// Replaces the relations by copies under one lock, so the details close and the change is reported
// once, at the outermost EndUpdate. The catch keeps the lock count balanced when a copy fails.
void TcxCustomDataRelationList::Assign(TcxCustomDataRelationList* source) {
  BeginUpdate();
  try {
    Clear();
    for (TcxCustomDataRelation* relation : source->FItems) Add(relation->GetItem())->CopyFrom(relation);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Changed returns while the count is above zero, so of nested updates just the last one reports:
// going from 2 to 1 is silent, from 1 to 0 is not.
void TcxCustomDataRelationList::EndUpdate() {
  --FLockCount;
  Changed(nullptr);
}

void TcxCustomDataRelationList::Clear() {
  // The loop below ends because a freed relation erases itself from FItems in its
  // BeforeDestruction. The lock holds back the Changed call that each of them makes.
  BeginUpdate();
  while (!FItems.empty()) FItems.back()->Free();
  EndUpdate();
}

TcxCustomDataRelation* TcxCustomDataRelationList::FindByItem(TObject* item) {
  for (TcxCustomDataRelation* relation : FItems)
    if (relation->GetItem() == item) return relation;
  return nullptr;
}

// The target is counted after the removal: in A, B, C, moving 0 to 2 leaves B, C and inserts at 2,
// giving B, C, A. A target out of range is clamped; a bad source index throws from at() before
// anything moves.
void TcxCustomDataRelationList::Move(Integer fromIndex, Integer toIndex) {
  if (fromIndex == toIndex) return;
  TcxCustomDataRelation* relation = FItems.at(std::size_t(fromIndex));
  FItems.erase(FItems.begin() + fromIndex);
  FItems.insert(FItems.begin() + std::clamp<Integer>(toIndex, 0, Count()), relation);
  Changed(nullptr);
}

Boolean TcxCustomDataRelationList::IsDetailFree() {
  // A detail clone's relations are copies without detail controllers: its template's relations
  // say whether its records have details.
  TcxCustomDataController* pattern = FDataController->GetPatternDataController();
  // A controller without a master is its own pattern, so its own list is examined by the same
  // path.
  TcxCustomDataRelationList* relations = pattern ? pattern->FindRelationList() : this;
  if (!relations) return true;
  for (TcxCustomDataRelation* relation : relations->FItems)
    if (relation->GetDetailDataController()) return false;
  return true;
}

// The common end of all changes to the list; null stands for a change not tied to one relation.
// Under the list's lock it does nothing and leaves the work to EndUpdate.
void TcxCustomDataRelationList::Changed(TcxCustomDataRelation* relation) {
  if (FLockCount != 0) return;
  TcxCustomDataController* controller = FDataController;
  controller->LockUpdate();
  ScopeExit unlock{[controller] { controller->UnlockUpdate(); }};
  // Every record's details close (their open edits end first): their relations are not the same
  // any more.
  if (FItems.empty())
    FreeDetailObjects();
  else
    controller->CollapseDetails();
  controller->RelationChanged(relation);
}

// Takes the slot by reference and nulls it before freeing, so a lookup made during the destruction
// finds no detail object. The slot itself stays for the caller to erase or reuse.
void TcxCustomDataRelationList::FreeDetailObject(TcxDetailObject*& object) {
  if (!object) return;
  TcxDetailObject* dying = object;
  object = nullptr;
  dying->Free();
}

void TcxCustomDataRelationList::FreeDetailObjects() {
  for (TcxDetailObject*& object : FDetailObjects) FreeDetailObject(object);
  FDetailObjects.clear();
}

// Cuts from the end, so the remaining objects keep their record indexes. A negative count is taken
// as zero and empties the list.
void TcxCustomDataRelationList::TrimDetailObjects(Integer recordCount) {
  while (Integer(FDetailObjects.size()) > std::max<Integer>(recordCount, 0)) {
    FreeDetailObject(FDetailObjects.back());
    FDetailObjects.pop_back();
  }
}

// Never creates: null covers both a record with no detail object yet and an index beyond the
// stored ones. FDetailObjects is indexed by record and may be shorter than the record count.
TcxDetailObject* TcxCustomDataRelationList::GetStoredDetailObject(Integer recordIndex) const {
  return recordIndex >= 0 && recordIndex < Integer(FDetailObjects.size()) ? FDetailObjects[std::size_t(recordIndex)] : nullptr;
}

// Makes the record's detail object on first use, unlike GetStoredDetailObject, and raises for an
// index outside the records. Null means the record can have no details now.
TcxDetailObject* TcxCustomDataRelationList::GetDetailObject(Integer recordIndex) {
  if (recordIndex < 0 || recordIndex >= FDataController->GetRecordCount()) RaiseControllerError(cxSDataRecordIndexError);
  if (FItems.empty()) return nullptr;
  if (IsDetailFree()) {
    // With no template left the stored state is dropped as well, so pointers to it taken earlier
    // are void after this call.
    if (recordIndex < Integer(FDetailObjects.size())) FreeDetailObject(FDetailObjects[std::size_t(recordIndex)]);
    return nullptr;
  }
  // Asking for record 5 of an empty list makes six slots, of which just the last gets an object.
  if (recordIndex >= Integer(FDetailObjects.size())) FDetailObjects.resize(std::size_t(recordIndex) + 1, nullptr);
  TcxDetailObject*& object = FDetailObjects[std::size_t(recordIndex)];
  if (!object) {
    object = new TcxDetailObject;
    object->ActiveRelationIndex = FDataController->GetDefaultActiveRelationIndex();
  }
  // Done on each call, not just for a new object, since relations or templates may have changed
  // since the last one.
  object->CorrectActiveRelationIndex(this);
  return object;
}

// A relation index of -1 asks for a detail of any relation. Nothing is created, and a bad record
// index gives false instead of raising.
Boolean TcxCustomDataRelationList::HasDetail(Integer recordIndex, Integer relationIndex) {
  TcxDetailObject* object = GetStoredDetailObject(recordIndex);
  if (!object) return false;
  if (relationIndex != -1) return object->GetLinkObject(relationIndex) != nullptr;
  return !object->IsEmpty();
}

// True means that the record has a detail object, even if no link was there to free;
// ClearDetailLinkObject therefore asks HasDetail first. The object itself and its Expanded state
// remain.
Boolean TcxCustomDataRelationList::ClearDetailObject(Integer recordIndex, Integer relationIndex) {
  if (recordIndex < 0 || recordIndex >= FDataController->GetRecordCount()) RaiseControllerError(cxSDataRecordIndexError);
  TcxDetailObject* object = GetStoredDetailObject(recordIndex);
  if (!object) return false;
  if (relationIndex == -1)
    object->ClearInfoObjects();
  else
    object->ClearInfoObject(relationIndex);
  return true;
}

void TcxCustomDataRelationList::RemoveField(TcxCustomDataField* field) {
  for (TcxCustomDataRelation* relation : FItems) relation->ForgetField(field);
}

// Keeps the slots in step with the records: with three slots, an insert at 1 moves the old 1 and 2
// to 2 and 3. An insert at 3 or later needs no slot, as missing ones read as null.
void TcxCustomDataRelationList::RecordInserted(Integer recordIndex) {
  if (recordIndex < Integer(FDetailObjects.size()))
    FDetailObjects.insert(FDetailObjects.begin() + std::max<Integer>(recordIndex, 0), nullptr);
}

// Frees the record's details and moves the later slots down. The master record index held by the
// controllers in those slots is not touched here; ReindexDetailMasters writes it.
void TcxCustomDataRelationList::RecordDeleted(Integer recordIndex) {
  if (recordIndex < 0 || recordIndex >= Integer(FDetailObjects.size())) return;
  FreeDetailObject(FDetailObjects[std::size_t(recordIndex)]);
  FDetailObjects.erase(FDetailObjects.begin() + recordIndex);
}

// ---- controller side

TcxCustomDataRelationList* TcxCustomDataController::GetRelationList() {
  // Made on first request. The other methods test FRelations directly, so that a controller
  // without details does not gain a list from being asked.
  if (!FRelations) FRelations = new TcxCustomDataRelationList(this);
  return FRelations;
}

// Gives 1 for a template (flagged as one, or attached to a relation with record index -1), 2 for a
// clone attached to a master record, and 0 for a controller that is neither.
Integer TcxCustomDataController::GetDetailMode() {
  if (FIsPattern || (FMasterRelation && FMasterRecordIndex == -1)) return 1;
  return FMasterRelation ? 2 : 0;
}

TcxCustomDataController* TcxCustomDataController::GetMasterDataController() const {
  return FMasterRelation ? FMasterRelation->GetDataController() : nullptr;
}

TcxCustomDataController* TcxCustomDataController::GetRootDataController() {
  TcxCustomDataController* controller = this;
  while (TcxCustomDataController* master = controller->GetMasterDataController()) controller = master;
  return controller;
}

// Finds the template a clone was made from, and returns the controller itself when there is none;
// callers compare the result with this.
TcxCustomDataController* TcxCustomDataController::GetPatternDataController() {
  if (!FMasterRelation) return this;
  if (TcxCustomDataController* pattern = FMasterRelation->GetDetailDataController()) return pattern;
  // A clone's relations are copies without templates: a detail of a clone has the template of
  // the relation at the same place in its master's own template.
  TcxCustomDataController* master = GetMasterDataController();
  // The recursion climbs one level per call. Say template T1 has a relation 0 with template T2: a
  // clone under a clone of T1 finds no template on its own relation, gets T1 as its master's
  // pattern, and takes T2 from T1's relation 0.
  TcxCustomDataController* masterPattern = master ? master->GetPatternDataController() : nullptr;
  TcxCustomDataRelationList* relations =
      masterPattern && masterPattern != master ? masterPattern->FindRelationList() : nullptr;
  const Integer index = FMasterRelation->GetIndex();
  if (relations && index >= 0 && index < relations->Count())
    if (TcxCustomDataController* pattern = relations->GetItem(index)->GetDetailDataController()) return pattern;
  return this;
}

// Leaves the old relation, then joins the new one. Record index -1 attaches the controller as the
// relation's template, any other as the clone of that master record; a null relation only
// detaches.
void TcxCustomDataController::SetMasterRelation(TcxCustomDataRelation* relation, Integer masterRecordIndex) {
  if (relation == FMasterRelation && masterRecordIndex == FMasterRecordIndex) return;
  LockUpdate();
  ScopeExit unlock{[this] { UnlockUpdate(); }};
  if (FMasterRelation) {
    if (FMasterRecordIndex == -1) {
      // False when the relation is being destroyed or another template has taken its place; the
      // master's clones are then not this controller's to clear.
      if (FMasterRelation->FDetailDataController == this) {
        FMasterRelation->FDetailDataController = nullptr;
        // The details the master's records made from this template go with it: a clone left
        // behind would stand for a relation that no longer has a template.
        TcxCustomDataController* master = FMasterRelation->FRelationList ? FMasterRelation->GetDataController() : nullptr;
        if (master && !master->IsDestroying()) {
          const Integer index = FMasterRelation->GetIndex();
          master->LockUpdate();
          ScopeExit unlockMaster{[master] { master->UnlockUpdate(); }};
          for (Integer r = 0; r < master->GetRecordCount(); ++r) master->ClearDetailLinkObject(r, index);
        }
      }
    } else {
      // A clone gives back the record source it took from its template.
      SetCustomDataSource(nullptr);
    }
  }
  // Set before the template is looked up below, because GetPatternDataController starts from
  // FMasterRelation.
  FMasterRelation = relation;
  if (relation && masterRecordIndex == -1) {
    relation->FDetailDataController = this;
    // The master's records close their details: those open were made from another template.
    if (relation->FRelationList) relation->Changed();
  } else if (relation) {
    // A clone reads its master record's details from the record source of its template.
    TcxCustomDataController* pattern = GetPatternDataController();
    if (pattern != this) SetCustomDataSource(pattern->GetCustomDataSource());
  }
  // A detached controller always gets -1, whatever index was passed.
  FMasterRecordIndex = relation ? masterRecordIndex : -1;
  LayoutChanged(2);
}

void TcxCustomDataController::AttachAsDetailTemplate(TcxCustomDataRelation* relation, Boolean isTemplate) {
  BeginUpdate();
  ScopeExit end{[this] { EndUpdate(); }};
  SetMasterRelation(relation, -1);
  SetIsPattern(isTemplate);
}

// Compares what IsDetailTemplate answers before and after, not the flag itself: if the answer
// stays the same, the structure is not rebuilt.
void TcxCustomDataController::SetIsPattern(Boolean value) {
  const Boolean wasTemplate = IsDetailTemplate();
  FIsPattern = value;
  if (wasTemplate != IsDetailTemplate() && !IsDestroying()) RebuildStructure();
}

// Returns the record's detail link for a relation and makes it when missing, so asking can create
// a detail controller. IsDetailDataControllerExist asks without creating.
TObject* TcxCustomDataController::GetDetailLinkObject(Integer recordIndex, Integer relationIndex) {
  TcxDetailObject* object = FRelations ? FRelations->GetDetailObject(recordIndex) : nullptr;
  if (!object || relationIndex < 0 || relationIndex >= FRelations->Count()) return nullptr;
  TObject* link = object->GetLinkObject(relationIndex);
  // While a link is being made, a nested request gets just what is already stored; otherwise
  // creation could call itself without end.
  if (link || FCreatingLinkObject) return link;
  // A link made for a detail state that went while it was made is dropped, and one more is made
  // for the record's state as it is now.
  for (Integer attempt = 0; attempt < 2 && !link; ++attempt) {
    if (attempt > 0) {
      // Making the first link may have changed the records, so the index and the detail object are
      // taken anew. A link stored meanwhile is used as it is.
      if (recordIndex >= GetRecordCount()) return nullptr;
      object = FRelations->GetDetailObject(recordIndex);
      if (!object) return nullptr;
      if ((link = object->GetLinkObject(relationIndex))) return link;
    }
    FCreatingLinkObject = true;
    ScopeExit reset{[this] { FCreatingLinkObject = false; }};
    link = CreateDetailLinkObject(FRelations->GetItem(relationIndex), recordIndex);
    // The record's detail state may have been made anew meanwhile (its data read again).
    if (link && FRelations->GetStoredDetailObject(recordIndex) != object) {
      link->Free();
      link = nullptr;
    } else if (link) {
      object->SetLinkObject(relationIndex, link);
    }
  }
  return link;
}

TcxCustomDataController* TcxCustomDataController::GetDetailDataController(Integer recordIndex, Integer relationIndex) {
  TObject* link = GetDetailLinkObject(recordIndex, relationIndex);
  return link ? GetDetailDataController(link) : nullptr;
}

Boolean TcxCustomDataController::IsDetailDataControllerExist(Integer recordIndex, Integer relationIndex) {
  return FRelations && FRelations->HasDetail(recordIndex, relationIndex);
}

// A template shows no records of its own: its change goes to the root, which drops the clones
// holding copies of the old relations. A template not attached to a relation reports nothing.
void TcxCustomDataController::RelationChanged(TcxCustomDataRelation* relation) {
  if (IsDestroying()) return;
  if (IsDetailTemplate()) {
    if (FMasterRelation) GetRootDataController()->ResetRelationDetails(FMasterRelation->GetItem());
    return;
  }
  Change(dccData);
}

// Searches by item, since copied relations keep the item of their source. If the root has relation
// A and its clones have B, a reset of B finds nothing at the root, goes down into the existing
// clones and clears their details there. No detail is created on the way.
void TcxCustomDataController::ResetRelationDetails(TObject* item) {
  if (!FRelations) return;
  if (TcxCustomDataRelation* relation = FRelations->FindByItem(item)) {
    const Integer index = relation->GetIndex();
    for (Integer r = 0; r < GetRecordCount(); ++r)
      if (FRelations->GetStoredDetailObject(r)) FRelations->ClearDetailObject(r, index);
    return;
  }
  for (Integer r = 0; r < GetRecordCount(); ++r)
    if (TcxDetailObject* object = FRelations->GetStoredDetailObject(r))
      for (Integer i = 0; i < object->LinkObjectCount(); ++i)
        if (TObject* link = object->GetLinkObject(i))
          if (TcxCustomDataController* detail = GetDetailDataController(link)) detail->ResetRelationDetails(item);
}

// Visits the details that exist, collapsed or not, and makes none.
void TcxCustomDataController::CheckDetailsBrowseMode() {
  if (!FRelations) return;
  for (Integer r = 0; r < GetRecordCount(); ++r)
    if (TcxDetailObject* object = FRelations->GetStoredDetailObject(r))
      for (Integer i = 0; i < object->LinkObjectCount(); ++i)
        if (TObject* link = object->GetLinkObject(i))
          if (TcxCustomDataController* detail = GetDetailDataController(link)) detail->CheckBrowseMode();
}

Boolean TcxCustomDataController::CanChangeDetailExpanding(Integer recordIndex, Boolean expanded) {
  // Allowed unless the handler, which gets this by reference, says otherwise.
  Boolean allow = true;
  if (expanded)
    DoDetailExpanding(recordIndex, allow);
  else
    DoDetailCollapsing(recordIndex, allow);
  return allow;
}

Boolean TcxCustomDataController::GetDetailExpanding(Integer recordIndex) {
  TcxDetailObject* object = FRelations ? FRelations->GetStoredDetailObject(recordIndex) : nullptr;
  return object && object->Expanded;
}

// True means the record is in the wanted state afterwards, including when it already was. A
// refusal by the handler, a bad index or a record without details gives false.
Boolean TcxCustomDataController::ChangeDetailExpanding(Integer recordIndex, Boolean expanded) {
  if (GetDetailExpanding(recordIndex) == expanded) return true;
  if (recordIndex < 0 || recordIndex >= GetRecordCount() || !FRelations) return false;
  FInDetailExpanding = true;
  ScopeExit reset{[this] { FInDetailExpanding = false; }};
  CheckBrowseMode();
  // Taken after CheckBrowseMode, so the pointer belongs to the state left once the open edit has
  // ended.
  TcxDetailObject* object = FRelations->GetDetailObject(recordIndex);
  if (!object || !CanChangeDetailExpanding(recordIndex, expanded)) return false;
  object->Expanded = expanded;
  TcxCustomDataController* master = GetMasterDataController();
  // A detail whose master is locked does not report the change itself.
  if (!master || master->LockCount() == 0) Change(dccDetail);
  if (expanded)
    DoDetailExpanded(recordIndex);
  else
    DoDetailCollapsed(recordIndex);
  return true;
}

// Goes through GetDetailObject, so it may create the record's detail object and raises for a bad
// record index once there are relations.
Integer TcxCustomDataController::GetDetailActiveRelationIndex(Integer recordIndex) {
  if (!FRelations || FRelations->Count() == 0) return -1;
  TcxDetailObject* object = FRelations->GetDetailObject(recordIndex);
  return object ? object->ActiveRelationIndex : -1;
}

void TcxCustomDataController::ChangeDetailActiveRelationIndex(Integer recordIndex, Integer relationIndex) {
  if (!FRelations || FRelations->Count() == 0) return;
  TcxDetailObject* object = FRelations->GetDetailObject(recordIndex);
  if (!object || object->ActiveRelationIndex == relationIndex) return;
  CheckBrowseMode();
  // Stored as given; the next GetDetailObject corrects it. With two relations, 7 becomes 1 then,
  // or the first relation that has a template.
  object->ActiveRelationIndex = relationIndex;
  Change(dccDetail);
}

// HasDetail comes first so that a change is reported just when a link goes, and so that a bad
// record index is ignored instead of raising.
void TcxCustomDataController::ClearDetailLinkObject(Integer recordIndex, Integer relationIndex) {
  if (FRelations && FRelations->HasDetail(recordIndex, relationIndex) &&
      FRelations->ClearDetailObject(recordIndex, relationIndex))
    Change(dccDetail);
}

// Frees the links but leaves the records expanded, unlike CollapseDetails. The lock gathers the
// changes of the single records.
void TcxCustomDataController::ClearDetails() {
  if (!FRelations) return;
  LockUpdate();
  ScopeExit unlock{[this] { UnlockUpdate(); }};
  for (Integer r = 0; r < GetRecordCount(); ++r) ClearDetailLinkObject(r, -1);
}

// Open edits end before the lock and before any detail is freed. Links are freed for collapsed
// records too, but a change is noted just for those that were expanded.
void TcxCustomDataController::CollapseDetails() {
  if (!FRelations) return;
  CheckBrowseMode();
  LockUpdate();
  ScopeExit unlock{[this] { UnlockUpdate(); }};
  for (Integer r = 0; r < GetRecordCount(); ++r) {
    TcxDetailObject* object = FRelations->GetStoredDetailObject(r);
    if (!object) continue;
    object->ClearInfoObjects();
    if (object->Expanded) {
      object->Expanded = false;
      Change(dccDetail);
    }
  }
}

// Asks the cheapest source that knows: an existing detail controller's own record count, then the
// remembered answer, then the provider. With neither provider mode nor an open dataset the answer
// is false and is not remembered.
Boolean TcxCustomDataController::HasDetailChildren(Integer recordIndex, Integer relationIndex) {
  if (!FRelations || relationIndex < 0 || relationIndex >= FRelations->Count()) return false;
  if (TcxDetailObject* object = FRelations->GetStoredDetailObject(recordIndex))
    if (TObject* link = object->GetLinkObject(relationIndex))
      if (TcxCustomDataController* detail = GetDetailDataController(link)) return detail->GetRecordCount() > 0;
  if (!IsProviderMode() && !GetProvider()->HasOpenDataSet()) return false;
  TcxDetailObject* object = FRelations->GetDetailObject(recordIndex);
  if (!object) return false;
  TcxDetailInfoObject* info = object->InfoObject(relationIndex);
  // The provider is asked once per record and relation, until ResetDetailHasChildren or the
  // dropping of the slot forgets the answer.
  if (!info->HasChildrenAssigned) {
    info->HasChildren = GetProvider()->GetDetailHasChildren(recordIndex, relationIndex);
    info->HasChildrenAssigned = true;
  }
  return info->HasChildren;
}

void TcxCustomDataController::ResetDetailHasChildren() {
  if (!FRelations) return;
  Boolean any = false;
  // ResetHasChildren stands before "|| any" on purpose: the other way round, the first true would
  // keep the later objects from being reset.
  for (Integer r = 0; r < GetRecordCount(); ++r)
    if (TcxDetailObject* object = FRelations->GetStoredDetailObject(r)) any = object->ResetHasChildren() || any;
  if (any) FInfo->LayoutChanged();
}

// Slots move first, then the moved details learn their new index. After an insert at 2, the detail
// of old record 2 lies in slot 3 and gets master record index 3.
void TcxCustomDataController::RecordInserted(Integer recordIndex) {
  if (!FRelations) return;
  FRelations->RecordInserted(recordIndex);
  ReindexDetailMasters(recordIndex + 1);
}

// Writes FMasterRecordIndex directly: SetMasterRelation would treat the new index as a new
// attachment, giving up and retaking the record source. FRelations must exist; RecordInserted
// tests it.
void TcxCustomDataController::ReindexDetailMasters(Integer fromRecordIndex) {
  for (Integer r = std::max<Integer>(fromRecordIndex, 0); r < GetRecordCount(); ++r)
    if (TcxDetailObject* object = FRelations->GetStoredDetailObject(r))
      for (Integer i = 0; i < object->LinkObjectCount(); ++i)
        if (TObject* link = object->GetLinkObject(i))
          if (TcxCustomDataController* detail = GetDetailDataController(link)) detail->FMasterRecordIndex = r;
}
