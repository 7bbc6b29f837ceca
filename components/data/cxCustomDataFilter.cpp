// The cxCustomData unit, continued: the filter criteria bound to a controller, their
// conditions and value lists, and the controller's extra filters.

#include "components/data/cxCustomData.h"

#include <algorithm>

#include "components/data/cxFilterConsts.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Streams.h"

// ==== Filter criteria bound to a controller ==================================================

TcxDataFilterCriteria* TcxCustomDataController::GetFilter() {
  // Created on first access and then kept, so SetFilter can assign into it without checking that
  // it exists.
  if (!FFilter) FFilter = GetFilterCriteriaClass().Create(this);
  return FFilter;
}

// FFilter stays the same object; the value serves only as the source of the assignment, so
// pointers to the controller's criteria remain valid.
void TcxCustomDataController::SetFilter(TcxDataFilterCriteria* value) { GetFilter()->AssignCriteria(value, true); }

TcxDataFilterCriteriaClass TcxCustomDataController::GetFilterCriteriaClass() {
  return TcxDataFilterCriteria::StaticClass();
}

TcxDataFilterCriteria* TcxCustomDataController::CreateFilter() {
  TcxDataFilterCriteria* criteria = GetFilterCriteriaClass().Create(this);
  // The flag makes DoChanged return at once, so changes to an extra filter do not refilter the
  // controller, and tells BeforeDestruction to take the criteria out of FFilters.
  criteria->FIsExtraFilter = true;
  FFilters->Add(criteria);
  return criteria;
}

// ---- conditions

TcxDataFilterCriteriaItem::TcxDataFilterCriteriaItem(TcxFilterCriteriaItemList* parent, TObject* itemLink,
                                                     TcxFilterOperatorCode operatorCode, const Variant& value,
                                                     const AnsiString& displayValue)
    : TcxFilterCriteriaItem(parent, itemLink, operatorCode, value, displayValue) {
  // While the base constructor runs, a virtual call cannot reach this class's version, so the link
  // is set again here to turn an item into its field.
  SetLinkedItem(itemLink);
}

TcxCustomDataController* TcxDataFilterCriteriaItem::GetDataController() {
  // The cast is unchecked: these conditions must belong to a TcxDataFilterCriteria.
  auto* criteria = static_cast<TcxDataFilterCriteria*>(OwnerCriteria());
  return criteria ? criteria->GetDataController() : nullptr;
}

TcxCustomDataField* TcxDataFilterCriteriaItem::GetField() {
  // SetLinkedItem stores a field, never the item itself, which is what this cast relies on. The
  // inherited getter is called because this class's GetLinkedItem returns the field's item
  // instead.
  return static_cast<TcxCustomDataField*>(inherited::GetLinkedItem());
}

Integer TcxDataFilterCriteriaItem::GetItemIndex() {
  TcxCustomDataField* field = GetField();
  // A missing field, or a field without an item, gives -1, which GetFieldCaption and GetFieldName
  // turn into an empty string.
  return field && field->GetItem() ? field->GetIndex() : -1;
}

void TcxDataFilterCriteriaItem::GetDataValue(Integer recordIndex, Variant& value) {
  TcxCustomDataField* field = GetField();
  TcxCustomDataController* controller = field ? GetDataController() : nullptr;
  if (!controller)
    value = Null();
  else
    value = controller->GetFilterValue(recordIndex, field);
}

AnsiString TcxDataFilterCriteriaItem::GetFieldCaption() {
  const Integer itemIndex = GetItemIndex();
  TcxCustomDataController* controller = GetDataController();
  return itemIndex < 0 || !controller ? AnsiString() : controller->GetItemFilterCaption(itemIndex);
}

AnsiString TcxDataFilterCriteriaItem::GetFieldName() {
  const Integer itemIndex = GetItemIndex();
  TcxCustomDataController* controller = GetDataController();
  return itemIndex < 0 || !controller ? AnsiString() : controller->GetItemFilterFieldName(itemIndex);
}

TObject* TcxDataFilterCriteriaItem::GetLinkedItem() {
  TcxCustomDataField* field = GetField();
  return field ? field->GetItem() : nullptr;
}

void TcxDataFilterCriteriaItem::SetLinkedItem(TObject* value) {
  // A field or null passes through as it is. Another object is taken for an item and looked up,
  // and without a controller the link becomes null.
  if (value && !value->InheritsFrom(TcxCustomDataField::StaticClass())) {
    TcxCustomDataController* controller = GetDataController();
    value = controller ? controller->GetFieldByItem(value) : nullptr;
  }
  inherited::SetLinkedItem(value);
}

// ---- criteria

TcxDataFilterCriteria::TcxDataFilterCriteria(TcxCustomDataController* dataController)
    : FDataController(dataController) {
  SetStreamVersion(kDefaultFilterStreamVersion);
}

void TcxDataFilterCriteria::BeforeDestruction() {
  // Set before SetActive(false), so that a DoChanged raised by that call returns before it posts
  // an edit or refilters.
  FDestroying = true;
  if (FIsExtraFilter && FDataController && FDataController->GetFilters()) FDataController->GetFilters()->Remove(this);
  SetActive(false);
  inherited::BeforeDestruction();
}

Integer TcxDataFilterCriteria::GetIDByItemLink(TObject* itemLink) { return FDataController->GetItemID(itemLink); }

AnsiString TcxDataFilterCriteria::GetNameByItemLink(TObject* itemLink) { return FDataController->GetItemName(itemLink); }

TObject* TcxDataFilterCriteria::GetItemLinkByID(Integer id) { return FDataController->FindItemByID(id); }

TObject* TcxDataFilterCriteria::GetItemLinkByName(const AnsiString& name) {
  return FDataController->FindItemByName(name);
}

TcxFilterCriteriaItemClass TcxDataFilterCriteria::GetItemClass() { return TcxDataFilterCriteriaItem::StaticClass(); }

orv::ClassOf<TcxFilterValueList> TcxDataFilterCriteria::GetValueListClass() {
  return TcxDataFilterValueList::StaticClass();
}

void TcxDataFilterCriteria::DoChanged() {
  if (FIsExtraFilter || FDestroying || FDataController->IsDestroying()) return;
  if (FDataController->IsLoading()) {
    // No filtering happens during loading; the flag records that a change is still owed.
    FChangedWhileLoading = true;
    return;
  }
  // A pending edit is written before the rows are filtered again.
  if (!FDataController->GetProvider()->HasOpenDataSet()) FDataController->Post(false);
  FDataController->FilterChanged();
  inherited::DoChanged();
}

void TcxDataFilterCriteria::AssignCriteria(TPersistent* source, Boolean withoutNames) {
  // The conditions and the active state change under one lock. The catch block releases it before
  // rethrowing, or a failed assignment would leave the criteria locked.
  LockChanges();
  try {
    inherited::AssignCriteria(source, withoutNames);
    if (auto* other = dynamic_cast<TcxDataFilterCriteria*>(source)) SetActive(other->FActive);
  } catch (...) {
    UnlockChanges();
    throw;
  }
  UnlockChanges();
}

void TcxDataFilterCriteria::CopyEvents(TcxFilterCriteria* source) {
  inherited::CopyEvents(source);
  if (auto* other = dynamic_cast<TcxDataFilterCriteria*>(source)) FOnGetValueList = other->FOnGetValueList;
}

TcxFilterCriteriaItem* TcxDataFilterCriteria::FindItemForLink(TObject* itemLink) {
  // Conditions are linked to fields, so an item is translated to its field before the search; an
  // item without a field finds nothing.
  if (itemLink && !itemLink->InheritsFrom(TcxCustomDataField::StaticClass()))
    itemLink = FDataController->GetFieldByItem(itemLink);
  return itemLink ? inherited::FindItemForLink(itemLink) : nullptr;
}

void TcxDataFilterCriteria::ReadData(TStream* stream) {
  if (!FDataController->IsLoading()) {
    ReadBinaryData(stream);
    return;
  }
  // Items named in the conditions may not exist yet; the controller's Loaded reads them.
  const Int64 size = stream->GetSize() - stream->GetPosition();
  // Keeps what remains after the current position: a stream of size 120 at position 20 leaves 100
  // bytes. With nothing left the buffer is empty.
  FDataReadWhileLoading.assign(std::size_t(size > 0 ? size : 0), '\0');
  if (size > 0) stream->ReadBuffer(FDataReadWhileLoading.data(), Integer(size));
  // Set for an empty buffer too, so the later read still takes place.
  FHasDataReadWhileLoading = true;
}

void TcxDataFilterCriteria::ReadDataKeptWhileLoading() {
  if (!FHasDataReadWhileLoading) return;
  // Cleared before reading, so a second call does nothing even if this read throws.
  FHasDataReadWhileLoading = false;
  TMemoryStream stream;
  if (!FDataReadWhileLoading.empty()) stream.WriteBuffer(FDataReadWhileLoading.data(), Integer(FDataReadWhileLoading.size()));
  FDataReadWhileLoading.clear();
  // Writing left the position at the end, and the read has to start at the first byte.
  stream.SetPosition(0);
  // As if read while loading: the controller's Loaded filters once with them.
  LockChanges();
  try {
    ReadBinaryData(&stream);
  } catch (...) {
    UnlockChangesSilently();
    // A read that fails partway may already have altered the conditions, so the change is recorded
    // here as well.
    FChangedWhileLoading = true;
    throw;
  }
  UnlockChangesSilently();
  FChangedWhileLoading = true;
}

void TcxDataFilterCriteria::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  filer->DefineBinaryProperty("Criteria", TStreamProc(this, &TcxDataFilterCriteria::ReadData),
                              TStreamProc(this, &TcxDataFilterCriteria::WriteData), HasStorableItems());
}

TcxDataFilterValueList* TcxDataFilterCriteria::CreateValueList() {
  return static_cast<TcxDataFilterValueList*>(GetValueListClass().Create(this));
}

Boolean TcxDataFilterCriteria::IsFiltering() {
  // Being active is not enough: criteria without conditions, or a controller in grid mode, do not
  // filter.
  return FActive && !IsEmptyCriteria() && !FDataController->IsGridMode();
}

void TcxDataFilterCriteria::SetActive(Boolean value) {
  // Setting the same value again marks no change.
  if (FActive == value) return;
  FActive = value;
  MarkChanged();
}

namespace {

// Searches nested groups depth first and stops at the first match. How a group combines its
// conditions is not looked at, so a not-null condition inside an "or" group counts too.
Boolean HasNotNullConditionIn(TcxFilterCriteriaItemList* group, TcxCustomDataField* field) {
  for (Integer i = 0; i < group->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* child = group->GetItem(i);
    if (child->IsGroup()) {
      if (HasNotNullConditionIn(static_cast<TcxFilterCriteriaItemList*>(child), field)) return true;
      continue;
    }
    auto* condition = static_cast<TcxDataFilterCriteriaItem*>(child);
    if (condition->GetField() == field && condition->GetOperator() &&
        condition->GetOperator()->InheritsFrom(TcxFilterNotNullOperator::StaticClass()))
      return true;
  }
  return false;
}

}  // namespace

Boolean TcxDataFilterCriteria::HasNotNullCondition(TcxCustomDataField* field) {
  return HasNotNullConditionIn(GetRoot(), field);
}

ORV_PUBLISH(TcxDataFilterCriteria) {
  using T = TcxDataFilterCriteria;
  p.Property("Active", &T::GetActive, &T::SetActive).Default(false);
  p.Property("OnGetValueList", &T::GetOnGetValueList, &T::SetOnGetValueList);
}

// ---- value list

void TcxDataFilterValueList::Load(Integer itemIndex, Boolean initSorting, Boolean filteredOnly) {
  TcxDataFilterCriteria* criteria = GetDataCriteria();
  TcxCustomDataController* controller = criteria->GetDataController();
  TcxCustomDataField* field = controller->GetItemField(itemIndex);
  RemoveEntries();
  if (initSorting) SetSortByDisplayText(controller->IsTextSortedItem(itemIndex));
  AddEntry(fvkAll, Null(), false, FilterCaptionText(&cxSFilterBoxAllCaption));
  AddEntry(fvkCustom, Null(), false, FilterCaptionText(&cxSFilterBoxCustomCaption));
  Boolean blanks = false;
  // In grid mode the records are not scanned; blanks are assumed, so the list offers both the
  // blanks and non-blanks entries but no values.
  if (controller->IsGridMode()) {
    blanks = true;
  } else {
    // When the filter leaves no records, all are listed instead: with 50 records and 0 filtered,
    // the loop runs over 50. The cleared flag also affects the non-blanks test below.
    if (filteredOnly && controller->GetFilteredRecordCount() == 0) filteredOnly = false;
    const Integer count = filteredOnly ? controller->GetFilteredRecordCount() : controller->GetRecordCount();
    Variant value;
    for (Integer i = 0; i < count; ++i) {
      // The loop counter is a position among the filtered records and must be mapped to a record
      // index before values are fetched.
      const Integer recordIndex = filteredOnly ? controller->GetFilteredRecordIndex(i) : i;
      value = controller->GetFilterValue(recordIndex, field);
      // A null value adds no entry of its own; it only sets the flag, so any number of blanks
      // leads to one blanks entry after the loop.
      if (criteria->IsNullValue(value))
        blanks = true;
      else
        AddEntry(fvkValue, value, false, controller->GetFilterDisplayText(recordIndex, itemIndex));
    }
  }
  if (blanks) AddEntry(fvkBlanks, Null(), false, FilterCaptionText(&cxSFilterBoxBlanksCaption));
  // A not-null condition on this field can filter out the very blanks that would bring up this
  // entry, so the condition is checked as well and its choice stays in the list.
  if (blanks || (filteredOnly && criteria->HasNotNullCondition(field)))
    AddEntry(fvkNonBlanks, Null(), false, FilterCaptionText(&cxSFilterBoxNonBlanksCaption));
  // The handler runs last, when the standard entries and the values are already in the list.
  if (criteria->GetOnGetValueList()) criteria->GetOnGetValueList()(criteria, itemIndex, this);
}

// ---- extra criteria

void TcxDataFilterList::BeforeDestruction() {
  Clear();
  inherited::BeforeDestruction();
}

void TcxDataFilterList::Remove(TcxDataFilterCriteria* criteria) {
  // Only the pointer is dropped, the criteria is not freed, and one that is not in the list
  // changes nothing.
  FItems.erase(std::remove(FItems.begin(), FItems.end(), criteria), FItems.end());
}

void TcxDataFilterList::Clear() {
  while (!FItems.empty()) {
    TcxDataFilterCriteria* criteria = FItems.back();
    // Taken out before Free, because the criteria's BeforeDestruction calls Remove on the
    // controller's list. Testing for empty on each pass, instead of iterating, keeps the loop
    // valid if the list changes meanwhile.
    FItems.pop_back();
    criteria->Free();
  }
}

void TcxDataFilterList::RemoveItemByItemLink(TObject* field) {
  // The criteria stay in the list even if this leaves them without conditions.
  for (TcxDataFilterCriteria* criteria : FItems) criteria->RemoveItemByItemLink(field);
}
