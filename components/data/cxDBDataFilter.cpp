// The cxDBData unit, continued: the filter criteria of a dataset-bound controller, their
// adapters and conditions.

#include "components/data/cxDBData.h"
#include "components/data/cxDBDataInternal.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "components/foundation/cxClasses.h"
#include "platform/dataset/Params.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

// ==== Dataset filter criteria ================================================================

TcxDataFilterCriteriaClass TcxDBDataController::GetFilterCriteriaClass() {
  return TcxDBDataFilterCriteria::StaticClass();
}

// ---- adapters

void TcxDBAdapterList::BeforeDestruction() {
  while (!FItems.empty()) {
    TcxDBAdapterItem* item = FItems.back();
    FItems.pop_back();
    item->Free();
  }
  inherited::BeforeDestruction();
}

Boolean TcxDBAdapterList::FindAdapter(TClass dataSetClass, Integer& index) {
  index = -1;
  for (Integer i = GetCount() - 1; i >= 0; --i) {
    const TClass itemClass = FItems[std::size_t(i)]->GetDataSetClass();
    if (dataSetClass->InheritsFrom(itemClass)) {
      index = i;
      return true;
    }
    if (itemClass->InheritsFrom(dataSetClass)) index = i;
  }
  return false;
}

void TcxDBAdapterList::RegisterAdapter(TClass dataSetClass, TcxDBAdapterItemClass adapterClass) {
  Integer index;
  const Boolean found = FindAdapter(dataSetClass, index);
  TcxDBAdapterItem* item = adapterClass.Create(dataSetClass);
  if (found)
    FItems.insert(FItems.begin() + index + 1, item);
  else if (index >= 0)
    FItems.insert(FItems.begin() + index, item);
  else
    FItems.push_back(item);
}

void TcxDBAdapterList::UnregisterAdapter(TClass dataSetClass, TcxDBAdapterItemClass adapterClass) {
  for (Integer i = GetCount() - 1; i >= 0; --i) {
    TcxDBAdapterItem* item = FItems[std::size_t(i)];
    if (item->GetDataSetClass() == dataSetClass && item->ClassType() == TClass(adapterClass)) {
      FItems.erase(FItems.begin() + i);
      item->Free();
    }
  }
}

TcxDBAdapterItem* TcxDBAdapterList::FindAdapterFor(TClass dataSetClass) {
  Integer index;
  return dataSetClass && FindAdapter(dataSetClass, index) ? FItems[std::size_t(index)] : nullptr;
}

void TcxDBFilterOperatorAdapter::PrepareOperatorClass(TObject* item, TDataSet* dataSet,
                                                      TcxFilterOperatorClass& operatorClass) {
  if (!dataSet || UpperCase(dataSet->ClassName()).find("QUERY") == AnsiString::npos) return;
  const TClass c = operatorClass;
  if (c->InheritsFrom(TcxFilterNotNullOperator::StaticClass()))
    operatorClass = TcxFilterSQLNotNullOperator::StaticClass();
  else if (c->InheritsFrom(TcxFilterNullOperator::StaticClass()))
    operatorClass = TcxFilterSQLNullOperator::StaticClass();
}

TcxDBAdapterList* cxDBFilterOperatorAdapters() {
  static const std::unique_ptr<TcxDBAdapterList, orv::FreeDeleter> adapters = [] {
    std::unique_ptr<TcxDBAdapterList, orv::FreeDeleter> list(new TcxDBAdapterList);
    list->RegisterAdapter(TDataSet::StaticClass(), TcxDBFilterOperatorAdapter::StaticClass());
    return list;
  }();
  return adapters.get();
}

// ---- conditions

TcxFilterOperatorClass TcxDBDataFilterCriteriaItem::GetOperatorClass() {
  TcxFilterOperatorClass operatorClass = inherited::GetOperatorClass();
  auto* controller = dynamic_cast<TcxDBDataController*>(GetDataController());
  TDataSet* dataSet = controller ? controller->GetDataSet() : nullptr;
  if (!dataSet || !TClass(operatorClass)) return operatorClass;
  if (auto* adapter = dynamic_cast<TcxDBFilterOperatorAdapter*>(
          cxDBFilterOperatorAdapters()->FindAdapterFor(dataSet->ClassType())))
    adapter->PrepareOperatorClass(this, dataSet, operatorClass);
  return operatorClass;
}

// ---- criteria

TcxDBDataFilterCriteria::TcxDBDataFilterCriteria(TcxCustomDataController* dataController)
    : TcxDataFilterCriteria(dataController) {}

void TcxDBDataFilterCriteria::BeforeDestruction() {
  // A dataset left while still editing gives the filter back when its edit ends, though the view
  // that left it is going: the dataset waits for that itself.
  for (TPendingGiveBack& giveBack : FPendingGiveBacks) {
    TDataSet* dataSet = giveBack.Watch->GetDataSet();
    const Boolean pending = giveBack.Pending;
    giveBack.Watch->Free();
    if (pending && dataSet) orv::cxdbdata_internal::GiveBackFilterOfViewGone(dataSet, giveBack.Text);
  }
  FPendingGiveBacks.clear();
  inherited::BeforeDestruction();
}

TcxDBDataController* TcxDBDataFilterCriteria::GetDBDataController() const {
  return static_cast<TcxDBDataController*>(GetDataController());
}

void TcxDBDataFilterCriteria::DoFormatFilterTextValue(TcxFilterCriteriaItem* item, const Variant& value,
                                                      AnsiString& text) {
  if (FOnFormatFilterTextValue) FOnFormatFilterTextValue(this, value, text);
}

TcxFilterCriteriaItemClass TcxDBDataFilterCriteria::GetItemClass() { return TcxDBDataFilterCriteriaItem::StaticClass(); }

Boolean TcxDBDataFilterCriteria::IsDataSetFilterInUse() {
  return FAutoDataSetFilter && !GetDataController()->IsSmartRefresh();
}

void TcxDBDataFilterCriteria::CheckDataSetFilterInUse() {
  TcxDBDataController* controller = GetDBDataController();
  if (IsExtraFilter() || controller->IsLoading() || controller->IsDestroying()) return;
  TDataSet* dataSet = controller->GetDataSet();
  if (!IsDataSetFilterInUse() || !GetActive() || IsEmptyCriteria()) {
    // The conditions no longer go through a dataset (a post they asked for failed and turned
    // them off, or smart refresh took effect), yet the dataset they last went to still filters
    // by them: it gives the filter back, or it goes on hiding records no condition on show hides.
    if (!FFilteredDataSet || !FFilteredDataSet->GetFiltered() || FFilteredDataSet->GetFilter() != FDataSetFilterText)
      return;
    // A change now would post the record being edited in the controller's dataset: the filter
    // goes when that edit ends (the data link's editing change).
    if (dataSet && orv::cxdbdata_internal::IsEditState(dataSet)) return;
    MarkChanged();
    return;
  }
  // Already with the dataset: it filters by them still, unless they changed without reaching it.
  // Conditions read with a form description wait for its end, when its columns exist; a dataset
  // the view was given while it was read (a descendant form's description read into a form
  // already bound) took the conditions before them, and went on filtering by those under the
  // ones on show. A record being edited is posted or cancelled first (the data link's editing
  // change hands them over then).
  if (FFilteredDataSet == dataSet) {
    if (!dataSet || FDataSetFilterText == GetFilterText() || orv::cxdbdata_internal::IsEditState(dataSet)) return;
    MarkChanged();
    return;
  }
  // A record being edited or added in the dataset is the program's to post or cancel: the
  // conditions go to the dataset when that is done (the data link's editing change). The
  // dataset left gives them back now: waiting, it would hide records of conditions shown for
  // another table.
  if (dataSet && orv::cxdbdata_internal::IsEditState(dataSet)) {
    if (FFilteredDataSet) {
      TDataSet* left = FFilteredDataSet;
      FFilteredDataSet = nullptr;
      GiveBackDataSetFilter(left, FDataSetFilterText);
      FDataSetFilterText.clear();
    }
    return;
  }
  // A dataset the controller left still holds the conditions: it gives them back, and the
  // controller's dataset (if any) takes them. Left with no dataset, the criteria keep the one
  // whose filter the program has replaced: it is the program's now, and coming back to that
  // dataset must not give it the conditions over the program's own filter.
  if (!dataSet && (!FFilteredDataSet || FFilteredDataSet->GetFilter() != FDataSetFilterText)) return;
  MarkChanged();
}

void TcxDBDataFilterCriteria::DataSetRemoved(TComponent* component) {
  if (component == FFilteredDataSet) {
    FFilteredDataSet = nullptr;
    FDataSetFilterText.clear();
  }
  // The dataset has let go of its data sources already: a watch on it is on nothing now.
  for (std::size_t i = FPendingGiveBacks.size(); i-- > 0;) {
    TDataSource* watch = FPendingGiveBacks[i].Watch;
    if (watch->GetDataSet() && watch->GetDataSet() != component) continue;
    FPendingGiveBacks.erase(FPendingGiveBacks.begin() + std::ptrdiff_t(i));
    watch->Free();
  }
}

Boolean TcxDBDataFilterCriteria::GiveBackDataSetFilter(TDataSet* given, const AnsiString& text) {
  // Only the filter these criteria gave goes: the program may have given the dataset another
  // one meanwhile.
  if (!given || given->GetComponentState().Contains(csDestroying) || given->GetFilter() != text ||
      (!given->GetFiltered() && given->GetFilter().empty()))
    return false;
  // Changing the filter posts a record being edited or added, which is not the view's to post
  // any more: the filter goes when that record is posted or cancelled.
  if (given->GetActive() && orv::cxdbdata_internal::IsEditState(given)) {
    GiveBackWhenEditEnds(given, text);
    return false;
  }
  given->DisableControls();
  try {
    given->SetFiltered(false);
    given->SetFilter(AnsiString());
  } catch (...) {
    given->EnableControls();
    throw;
  }
  given->EnableControls();
  return true;
}

void TcxDBDataFilterCriteria::GiveBackWhenEditEnds(TDataSet* given, const AnsiString& text) {
  for (TPendingGiveBack& giveBack : FPendingGiveBacks)
    if (giveBack.Watch->GetDataSet() == given) {
      giveBack.Text = text;
      giveBack.Pending = true;
      return;
    }
  // Its destruction reaches DataSetRemoved: the dataset was given the conditions, and the
  // controller was asked to hear of it then.
  TPendingGiveBack giveBack;
  giveBack.Watch = new TDataSource(nullptr);
  giveBack.Watch->SetDataSet(given);
  giveBack.Watch->SetOnStateChange(TNotifyEvent(this, &TcxDBDataFilterCriteria::PendingGiveBackStateChange));
  giveBack.Text = text;
  giveBack.Pending = true;
  FPendingGiveBacks.push_back(giveBack);
}

void TcxDBDataFilterCriteria::PendingGiveBackStateChange(TObject* sender) {
  auto it = std::find_if(FPendingGiveBacks.begin(), FPendingGiveBacks.end(),
                         [sender](const TPendingGiveBack& giveBack) { return giveBack.Watch == sender; });
  if (it == FPendingGiveBacks.end() || !it->Pending) return;
  TDataSet* dataSet = it->Watch->GetDataSet();
  if (dataSet && dataSet->GetActive() && orv::cxdbdata_internal::IsEditState(dataSet)) return;
  it->Pending = false;
  const AnsiString text = it->Text;
  // The view came back to the dataset meanwhile: the conditions in force are the ones it is to
  // filter by, and they reach it once its edit has ended (or have already).
  if (!dataSet || dataSet == FFilteredDataSet) return;
  if (dataSet == GetDBDataController()->GetDataSet() && IsDataSetFilterInUse() && GetActive() && !IsEmptyCriteria())
    return;
  GiveBackDataSetFilter(dataSet, text);
}

Boolean TcxDBDataFilterCriteria::IsFiltering() {
  return inherited::IsFiltering() && !FOnBeforeChange && !IsDataSetFilterInUse();
}

void TcxDBDataFilterCriteria::DoChanged() {
  if (IsExtraFilter()) return;
  TcxDBDataController* controller = GetDBDataController();
  const Boolean dying = IsDestroying() || controller->IsDestroying();
  if (!dying) {
    TDataSet* dataSet = controller->GetDataSet();
    if (dataSet && (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert ||
                    dataSet->GetState() == dsSetKey)) {
      try {
        controller->CheckBrowseMode();
      } catch (...) {
        // Inactive without reporting the change again: the error goes to the caller.
        LockChanges();
        SetActive(false);
        UnlockChangesSilently();
        throw;
      }
    }
    if (FOnBeforeChange && !controller->IsLoading()) FOnBeforeChange(this, dataSet, GetFilterText());
    if (dataSet && IsDataSetFilterInUse()) {
      // The controller has another dataset: the one it left gives back what it was given, or
      // it goes on hiding records of conditions shown for another table.
      if (FFilteredDataSet && FFilteredDataSet != dataSet) {
        TDataSet* left = FFilteredDataSet;
        FFilteredDataSet = nullptr;
        GiveBackDataSetFilter(left, FDataSetFilterText);
      }
      const AnsiString text = GetFilterText();
      TFilterOptions options;
      if (GetOptions().Contains(fcoCaseInsensitive)) options += TFilterOptions{foCaseInsensitive};
      const Boolean filtered = GetActive() && !text.empty();
      if (dataSet->GetFilter() != text || dataSet->GetFilterOptions() != options || dataSet->GetFiltered() != filtered) {
        dataSet->DisableControls();
        std::exception_ptr refused;
        try {
          dataSet->SetFilter(text);
          dataSet->SetFilterOptions(options);
          dataSet->SetFiltered(filtered);
        } catch (...) {
          refused = std::current_exception();
        }
        if (refused) {
          // The dataset refuses the text (its filter language lacks an operator a condition
          // uses): the conditions go off, as after a failed browse check, and the dataset takes
          // them as inactive ones. Left as it was, it showed every record under conditions shown
          // in force, or went on filtering by the conditions before the refused one, and
          // switching them off was refused too (a filtered dataset reads each new text).
          LockChanges();
          SetActive(false);
          UnlockChangesSilently();
          try {
            dataSet->SetFiltered(false);
            dataSet->SetFilter(text);
            dataSet->SetFilterOptions(options);
          } catch (...) {
            dataSet->EnableControls();
            throw;
          }
        }
        dataSet->EnableControls();
        if (refused) {
          if (FFilteredDataSet != dataSet) controller->FreeNotificationOf(dataSet);
          FFilteredDataSet = dataSet;
          FDataSetFilterText = text;
          std::rethrow_exception(refused);
        }
      }
      if (FFilteredDataSet != dataSet) controller->FreeNotificationOf(dataSet);
      FFilteredDataSet = dataSet;
      FDataSetFilterText = text;
    } else if (FFilteredDataSet) {
      // The controller filters its rows itself now (or has another dataset): the filter these
      // criteria gave the dataset goes, unless the program has given the dataset another one
      // meanwhile. Left there, it went on hiding records after the conditions were cleared.
      TDataSet* given = FFilteredDataSet;
      FFilteredDataSet = nullptr;
      if (GiveBackDataSetFilter(given, FDataSetFilterText) && given == dataSet) {
        // Under smart refresh the table's change notice reads no records: the towns the filter
        // hid come back only through a full reload.
        if (controller->IsSmartRefresh() && dataSet->GetActive()) {
          TcxDBDataProvider* provider = controller->GetDBProvider();
          provider->DataChanged(dcTotal, -1, -1);
          provider->DataScrolled(0);
        }
      }
      FDataSetFilterText.clear();
    }
  }
  inherited::DoChanged();
  if (dying) return;
  TcxDBDataProvider* provider = controller->GetDBProvider();
  if (provider->IsSyncMode() && controller->GetFocusedRowIndex() == -1 && !controller->GetNewItemRowFocused() &&
      controller->GetRowCount() > 0)
    controller->ChangeFocusedRowIndex(0);
}

void TcxDBDataFilterCriteria::AssignCriteria(TPersistent* source, Boolean withoutNames) {
  auto* other = dynamic_cast<TcxDBDataFilterCriteria*>(source);
  BeginUpdate();
  try {
    inherited::AssignCriteria(source, withoutNames);
    if (other) {
      SetAutoDataSetFilter(other->FAutoDataSetFilter);
      SetIgnoreOrigin(other->FIgnoreOrigin);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxDBDataFilterCriteria::CopyEvents(TcxFilterCriteria* source) {
  inherited::CopyEvents(source);
  if (auto* other = dynamic_cast<TcxDBDataFilterCriteria*>(source)) {
    FOnBeforeChange = other->FOnBeforeChange;
    FOnFormatFilterTextValue = other->FOnFormatFilterTextValue;
  }
}

void TcxDBDataFilterCriteria::RestoreDefaults() {
  BeginUpdate();
  try {
    inherited::RestoreDefaults();
    SetAutoDataSetFilter(false);
    SetIgnoreOrigin(true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxDBDataFilterCriteria::SetAutoDataSetFilter(Boolean value) {
  if (FAutoDataSetFilter == value) return;
  FAutoDataSetFilter = value;
  MarkChanged();
}

void TcxDBDataFilterCriteria::SetIgnoreOrigin(Boolean value) {
  if (FIgnoreOrigin == value) return;
  FIgnoreOrigin = value;
  MarkChanged();
}

ORV_PUBLISH(TcxDBDataFilterCriteria) {
  using T = TcxDBDataFilterCriteria;
  p.Property("AutoDataSetFilter", &T::GetAutoDataSetFilter, &T::SetAutoDataSetFilter).Default(false);
  p.Property("DateTimeFormat", &T::GetDateTimeFormat, &T::SetDateTimeFormat);
  p.Property("IgnoreOrigin", &T::GetIgnoreOrigin, &T::SetIgnoreOrigin).Default(true);
  p.Property("SupportedLike", &T::GetSupportedLike, &T::SetSupportedLike).Default(true);
  p.Property("TranslateBetween", &T::GetTranslateBetween, &T::SetTranslateBetween).Default(false);
  p.Property("TranslateIn", &T::GetTranslateIn, &T::SetTranslateIn).Default(false);
  p.Property("TranslateLike", &T::GetTranslateLike, &T::SetTranslateLike).Default(false);
  p.Property("OnBeforeChange", &T::GetOnBeforeChange, &T::SetOnBeforeChange);
  p.Property("OnFormatFilterTextValue", &T::GetOnFormatFilterTextValue, &T::SetOnFormatFilterTextValue);
}
