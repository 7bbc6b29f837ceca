/*
 * Carries a dataset's events to the links attached to a source, where they become virtual
 * notifications. The source caches the dataset's state in FState: state events reach the links
 * only when that cached value changes, and other events are dropped while it is inactive. Each
 * link derives FActive and FEditing from the source's state, so the source must store a new state
 * before it notifies. An active link also keeps FFirstRecord, the ring position of its first row,
 * which has to be brought into range again whenever the ring, the active record or the link's row
 * count changes.
 */
#include "platform/dataset/DataSource.h"

#include <algorithm>

#include "platform/dataset/DBConsts.h"
#include "platform/forms/Published.h"

using namespace orv::db;

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Links go before the dataset does. Leaving through RemoveDataLink erases the link from
// FDataLinks, and that is what ends the loop.
void TDataSource::BeforeDestruction() {
  Destroying();
  while (!FDataLinks.empty()) FDataLinks.back()->SetDataSource(nullptr);
  // No link is left to notify here, but OnStateChange still fires if the source was not already
  // inactive.
  SetDataSet(nullptr);
  inherited::BeforeDestruction();
}

void TDataSource::SetDataSet(TDataSet* value) {
  if (value == FDataSet) return;
  // A dataset that is being destroyed counts as none, so the source never attaches itself to a
  // dying object.
  if (value && value->GetComponentState().Contains(csDestroying)) value = nullptr;
  // A link chain that leads back to this source would notify itself for ever.
  if (value && value->IsLinkedTo(this)) DatabaseError(SCircularDataLink, this);
  if (FDataSet) {
    FDataSet->RemoveFreeNotification(this);
    FDataSet->RemoveDataSource(this);
    // The links leave the old dataset before they meet the new one: going from one open dataset
    // to another, they are deactivated and activated again, and so bind to the new one's fields.
    FDataSet = nullptr;
    UpdateState();
  }
  FDataSet = value;
  if (FDataSet) {
    FDataSet->FreeNotification(this);
    FDataSet->AddDataSource(this);
  }
  // Reads the state of the new dataset. If it is already open, the links become active here
  // without waiting for an event.
  UpdateState();
}

void TDataSource::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateState();
}

void TDataSource::Edit() {
  // FState can be dsBrowse only while the source is enabled and has a dataset, so FDataSet needs
  // no null check.
  if (FAutoEdit && FState == dsBrowse) FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
  return FDataSet && dataSet == FDataSet;
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FDataSet) SetDataSet(nullptr);
}

void TDataSource::UpdateState() {
  const TDataSetState state =
      FEnabled && FDataSet ? FDataSet->GetState() : dsInactive;
  // A dataset that is still opening is shown as inactive, so links activate only once it has
  // reached its next state.
  const TDataSetState effective = state == dsOpening ? dsInactive : state;
  if (effective == FState) return;
  // Stored before the notice because each link reads it back through GetState in its own
  // UpdateState.
  FState = effective;
  NotifyDataLinks(deUpdateState, 0);
  if (FOnStateChange) FOnStateChange(this);
}

void TDataSource::DataEvent(TDataEvent event, NativeInt info) {
  // State events are not forwarded as they come: UpdateState compares them with the cached state
  // and sends its own notice only on a change.
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (FState == dsInactive) return;
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
      // For this event `info` carries the changed field as a pointer; the wider changes below pass
      // nullptr instead.
      if (FOnDataChange) FOnDataChange(this, reinterpret_cast<TField*>(info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (FOnDataChange) FOnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (FOnUpdateData) FOnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::NotifyDataLinks(TDataEvent event, NativeInt info) {
  // Non-visual links (master-detail, data controllers) first, then the controls. A link may
  // leave during its notice, so the list is indexed afresh each time.
  for (int pass = 0; pass < 2; ++pass) {
    const bool visual = pass == 1;
    for (std::size_t i = 0; i < FDataLinks.size(); ++i) {
      TDataLink* link = FDataLinks[i];
      if (link->FVisualControl == visual) link->DataEvent(event, info);
    }
  }
}

void TDataSource::AddDataLink(TDataLink* link) {
  FDataLinks.push_back(link);
  link->FDataSource = this;
  // The ring is adjusted to the link's BufferCount before UpdateState activates the link, so its
  // range is worked out against the new ring.
  if (FDataSet) FDataSet->UpdateBufferCount();
  link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  auto it = std::find(FDataLinks.begin(), FDataLinks.end(), link);
  if (it != FDataLinks.end()) FDataLinks.erase(it);
  link->FDataSource = nullptr;
  // Without a source the state reads as inactive, so the link drops FActive and FEditing and sends
  // the matching notifications.
  link->UpdateState();
  if (FDataSet && !FDataSet->GetComponentState().Contains(csDestroying))
    FDataSet->UpdateBufferCount();
}

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

void TDataLink::BeforeDestruction() {
  if (FDataSource) FDataSource->RemoveDataLink(this);
  inherited::BeforeDestruction();
}

void TDataLink::SetDataSource(TDataSource* value) {
  if (value == FDataSource) return;
  if (FDataSourceFixed) DatabaseError(SDataSourceChange);
  // The old source is left first, so the link passes through the inactive state and activates
  // afresh on the new one.
  if (FDataSource) FDataSource->RemoveDataLink(this);
  if (value) value->AddDataLink(this);
}

TDataSet* TDataLink::GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }

TDataSet* TDataLink::ActiveDataSet() const {
  if (!FActive || !FDataSource) return nullptr;
  TDataSet* dataSet = FDataSource->GetDataSet();
  // An empty ring also gives nullptr, so callers may use the record positions without checking for
  // buffers themselves.
  return dataSet && !dataSet->FBuffers.empty() ? dataSet : nullptr;
}

void TDataLink::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  UpdateState();
}

void TDataLink::SetBufferCount(Integer value) {
  if (value < 1) value = 1;
  if (value == FBufferCount) return;
  FBufferCount = value;
  if (FActive && FDataSource && FDataSource->GetDataSet()) {
    FDataSource->GetDataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

Integer TDataLink::GetRecordCount() const {
  TDataSet* dataSet = ActiveDataSet();
  if (!dataSet) return 0;
  // Caps the first row at the last record. With 5 records, FFirstRecord 3 and FBufferCount 4, two
  // rows hold records; with no records the result is 0.
  const Integer first = std::min(FFirstRecord, std::max(dataSet->FRecordCount - 1, 0));
  return std::clamp(dataSet->FRecordCount - first, 0, FBufferCount);
}

Integer TDataLink::GetActiveRecord() const {
  TDataSet* dataSet = ActiveDataSet();
  if (!dataSet) return 0;
  return std::clamp(dataSet->FActiveRecord - FFirstRecord, 0, FBufferCount - 1);
}

void TDataLink::SetActiveRecord(Integer value) {
  TDataSet* dataSet = ActiveDataSet();
  // Rows count from the link's first row, ring positions from the start of the ring: row 2 with
  // FFirstRecord 3 is position 5.
  if (dataSet) dataSet->SetActiveRecord(value + FFirstRecord);
}

bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  // FEditing follows the dataset's state event, so the result stays false for a read-only link, or
  // when AutoEdit is off and the dataset is browsing.
  return FEditing;
}

void TDataLink::UpdateRecord() {
  if (FUpdating) return;
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    // If the flag stayed set after an exception, the link would ignore every later UpdateRecord
    // and record change.
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TDataLink::SetActive(bool value) {
  if (value == FActive) return;
  // Set before UpdateRange, which finds no dataset while the link is inactive.
  FActive = value;
  if (value)
    UpdateRange();
  else
    FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (value == FEditing) return;
  FEditing = value;
  EditingChanged();
}

void TDataLink::UpdateState() {
  const TDataSetState state = FDataSource ? FDataSource->GetState() : dsInactive;
  SetActive(state != dsInactive);
  SetEditing(!FReadOnly && (state == dsEdit || state == dsInsert || state == dsSetKey));
}

void TDataLink::UpdateRange() {
  TDataSet* dataSet = ActiveDataSet();
  if (!dataSet) {
    FFirstRecord = 0;
    return;
  }
  const Integer active = dataSet->FActiveRecord;
  // Lowest first row that still shows the active record as the last row. With FBufferCount 4, a
  // ring of 10 and active position 6, low is 3 and high is 6, so a first row of 0 moves to 3.
  const Integer low = std::max(active - FBufferCount + 1, 0);
  const Integer high = std::min(active, std::max(dataSet->FBufferCount - FBufferCount, 0));
  // In a ring smaller than the link's rows, low can exceed high; the inner max keeps the bounds in
  // the order std::clamp requires.
  FFirstRecord = std::clamp(FFirstRecord, low, std::max(low, high));
}

void TDataLink::DataEvent(TDataEvent event, NativeInt info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      // While the link writes its own value, the change this causes is not reported back to it.
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetScroll: {
      // The ring moved `info` places; keep the link's rows on the same records where the
      // active record allows, and report how far the rows moved.
      const Integer oldFirst = FFirstRecord - static_cast<Integer>(info);
      FFirstRecord = oldFirst;
      UpdateRange();
      DataSetScrolled(FFirstRecord - oldFirst);
      break;
    }
    case deDataSetChange:
      UpdateRange();
      DataSetChanged();
      break;
    case deLayoutChange:
      UpdateRange();
      LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl: {
      // Once a link took the focus it cleared the reference: the others are not asked.
      TField*& field = *reinterpret_cast<TField**>(info);
      if (field) FocusControl(field);
      break;
    }
    default:
      break;
  }
}

// Published properties, read and written by form descriptions.
ORV_PUBLISH(TDataSource) {
  using T = TDataSource;
  p.Property("AutoEdit", &T::GetAutoEdit, &T::SetAutoEdit).Default(true);
  p.Property("DataSet", &T::GetDataSet, &T::SetDataSet);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("OnStateChange", &T::GetOnStateChange, &T::SetOnStateChange);
  p.Property("OnDataChange", &T::GetOnDataChange, &T::SetOnDataChange);
  p.Property("OnUpdateData", &T::GetOnUpdateData, &T::SetOnUpdateData);
}
