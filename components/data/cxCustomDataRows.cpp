// The cxCustomData unit, continued: the row model (the records filtered, sorted and grouped into
// rows) with its group rows, focus, expanding and selection, the sorting and grouping field
// lists, the controller's groups interface, and the quicksort they use.

#include "components/data/cxCustomData.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "components/data/cxCustomDataInternal.h"
#include "components/data/cxDataConsts.h"
#include "platform/runtime/Collation.h"

using namespace orv::cxcustomdata_internal;

namespace {

// The quicksort shared by the record list and the pointer lists: Hoare partitioning around the
// middle element, the scans bounded by the range and every step shrinking it, recursion into the
// smaller part. With a consistent comparison the bounds never bite and the partitions are those
// of the classic routine, so the order is the same.
struct TNoPrefetch {
  template <class T>
  void operator()(const T&) const {}
};

template <class T, class Compare, class Prefetch = TNoPrefetch>
void QuickSortRange(T* items, Integer first, Integer last, Compare& compare, const Prefetch& prefetch = Prefetch()) {
  // How far ahead of each scan the data the comparison reads is asked for.
  constexpr Integer kAhead = 12;
  Integer l = first, r = last;
  while (l < r) {
    Integer i = l, j = r;
    const T pivot = items[(static_cast<std::uint32_t>(l) + static_cast<std::uint32_t>(r)) >> 1];
    do {
      while (i <= r) {
        if (i + kAhead <= r) prefetch(items[i + kAhead]);
        if (compare(items[i], pivot) >= 0) break;
        ++i;
      }
      while (j >= l) {
        if (j - kAhead >= l) prefetch(items[j - kAhead]);
        if (compare(items[j], pivot) <= 0) break;
        --j;
      }
      if (i <= j) {
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Only a comparison that contradicts itself leaves a part as large as the range.
    if (j >= r) j = r - 1;
    if (i <= l) i = l + 1;
    if (j - l < r - i) {
      if (l < j) QuickSortRange(items, l, j, compare, prefetch);
      l = i;
    } else {
      if (i < r) QuickSortRange(items, i, r, compare, prefetch);
      r = j;
    }
  }
}

}  // namespace

// ==== Quicksort ==============================================================================

void QuickSortList(Pointer* items, Integer first, Integer last, TcxListCompareFunc compare, void* context) {
  auto cmp = [compare, context](Pointer a, Pointer b) { return compare(context, a, b); };
  QuickSortRange(items, first, last, cmp);
}

void QuickSortList(TList* list, Integer first, Integer last, TcxListCompareFunc compare, void* context) {
  if (first >= last) return;
  // Both ends are checked (EListError); the items are reordered in place, without notices.
  list->Get(first);
  list->Get(last);
  QuickSortList(const_cast<Pointer*>(list->List()), first, last, compare, context);
}

// ==== Update notices =========================================================================

TcxSelectionChangedInfo::TcxSelectionChangedInfo(Integer rowIndex1, Integer rowIndex2) {
  if (rowIndex1 != -1) FRowIndexes.push_back(rowIndex1);
  if (rowIndex2 != -1 && rowIndex2 != rowIndex1) FRowIndexes.push_back(rowIndex2);
}

// ==== Focusing info ==========================================================================

TcxDataFocusingInfo::TcxDataFocusingInfo(TcxCustomDataControllerInfo* dataControllerInfo)
    : FDataControllerInfo(dataControllerInfo) {}

void TcxDataFocusingInfo::Assign(TcxDataFocusingInfo* source) {
  FLevel = source->FLevel;
  FPrevRecordIndex = source->FPrevRecordIndex;
  FRecordIndex = source->FRecordIndex;
  FRowIndex = source->FRowIndex;
  FChanged = false;
  FPrevNewItemRowFocused = false;
}

void TcxDataFocusingInfo::Clear() {
  FLevel = -1;
  FRecordIndex = -1;
  FRowIndex = -1;
}

Boolean TcxDataFocusingInfo::IsEqual(TcxDataFocusingInfo* other) const {
  if (FRecordIndex != other->FRecordIndex || FLevel != other->FLevel) return false;
  if (FDataControllerInfo->GetChanges() & TcxCustomDataControllerInfo::ricSorting) return FRowIndex == other->FRowIndex;
  return true;
}

void TcxDataFocusingInfo::SetToCurrentRecord() {
  FLevel = -1;
  FRecordIndex = FDataControllerInfo->GetDataController()->GetCurrentRecordIndex();
}

void TcxDataFocusingInfo::UpdateFromRow() {
  if (FRowIndex == -1) {
    FLevel = -1;
    FRecordIndex = -1;
  } else {
    FLevel = FDataControllerInfo->GetRowInfo(FRowIndex).Level;
    FRecordIndex = FDataControllerInfo->GetDataController()->GetCurrentRecordIndex();
  }
  FPrevRecordIndex = FRecordIndex;
}

// ==== Expanding infos ========================================================================

void TcxDataExpandingInfos::AddField(TcxCustomDataField* field) {
  if (IndexOfField(field) != -1) RaiseControllerError(cxSDataItemExistError);
  FFields.push_back(field);
  FItems.clear();
}

void TcxDataExpandingInfos::AddItem(Integer level, const Variant& value, Integer state) {
  FItems.push_back({level, value, state});
}

void TcxDataExpandingInfos::CheckField(TcxCustomDataField* field) {
  if (IndexOfField(field) != -1) Clear();
}

void TcxDataExpandingInfos::Clear() {
  FFields.clear();
  FItems.clear();
  FSaveStates = 0;
}

Integer TcxDataExpandingInfos::IndexOfField(TcxCustomDataField* field) const { return IndexIn(FFields, field); }

// ==== Selection ==============================================================================

TcxDataSelection::TcxDataSelection(TcxCustomDataController* dataController) : FDataController(dataController) {}

void TcxDataSelection::AddItem(Integer position, Integer rowIndex, Integer recordIndex, Integer level) {
  const TcxDataSelectionItem item{level, recordIndex, rowIndex};
  if (position < 0 || position >= Count())
    FItems.push_back(item);
  else
    FItems.insert(FItems.begin() + position, item);
}

void TcxDataSelection::ClearItems() { FItems.clear(); }

void TcxDataSelection::DeleteItem(Integer index) {
  if (GetItem(index).RowIndex == FAnchorRowIndex) ClearAnchor();
  FItems.erase(FItems.begin() + index);
}

void TcxDataSelection::SetItemCount(Integer count) {
  count = std::max<Integer>(count, 0);
  while (Count() > count) DeleteItem(Count() - 1);
  while (Count() < count) AddItem(-1, Count(), Count(), 0);
}

void TcxDataSelection::AddAndNotify(Integer position, Integer rowIndex, Integer recordIndex, Integer level) {
  AddItem(position, rowIndex, recordIndex, level);
  Changed();
}

Boolean TcxDataSelection::FindByRowIndex(Integer rowIndex, Integer& index) const {
  Integer low = 0, high = Count() - 1;
  while (low <= high) {
    const Integer middle = low + (high - low) / 2;
    const Integer row = FItems[std::size_t(middle)].RowIndex;
    if (row == rowIndex) {
      index = middle;
      return true;
    }
    if (row < rowIndex)
      low = middle + 1;
    else
      high = middle - 1;
  }
  index = low;
  return false;
}

void TcxDataSelection::ClearAndNotify() {
  ClearItems();
  Changed();
}

void TcxDataSelection::ClearWithAnchor() {
  ClearAnchor();
  ClearItems();
  Changed();
}

void TcxDataSelection::Delete(Integer index) {
  DeleteItem(index);
  Changed();
}

Integer TcxDataSelection::IndexOfGroup(Integer dataGroupIndex) const {
  for (Integer i = 0; i < Count(); ++i)
    if (FItems[std::size_t(i)].Level == -1 && FItems[std::size_t(i)].RecordIndex == dataGroupIndex) return i;
  return -1;
}

Integer TcxDataSelection::IndexOfRecord(Integer recordIndex) const {
  for (Integer i = 0; i < Count(); ++i)
    if (FItems[std::size_t(i)].Level != -1 && FItems[std::size_t(i)].RecordIndex == recordIndex) return i;
  return -1;
}

Boolean TcxDataSelection::IsRowSelected(Integer rowIndex) const {
  Integer index;
  return FindByRowIndex(rowIndex, index);
}

void TcxDataSelection::SortByRowIndex() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TcxDataSelectionItem& a, const TcxDataSelectionItem& b) { return a.RowIndex < b.RowIndex; });
}

void TcxDataSelection::RemoveFilteredOut() {
  Boolean removed = false;
  for (Integer i = Count() - 1; i >= 0; --i) {
    const TcxDataSelectionItem& item = FItems[std::size_t(i)];
    if (item.Level != -1 && FDataController->GetFilteredIndexOfRecord(item.RecordIndex) == -1) {
      DeleteItem(i);
      removed = true;
    }
  }
  if (removed) Changed();
}

void TcxDataSelection::Changed() {
  if (FOnChanged) FOnChanged(this);
}

// ==== Sorting field lists ====================================================================

void TcxSortingFieldList::SetFieldSortOrder(TcxCustomDataField* field, TcxDataSortOrder sortOrder) {
  const Integer index = IndexOf(field);
  if (index != -1) {
    if (sortOrder == soNone)
      DeleteAt(index);
    else
      SetSortOrder(index, sortOrder);
  } else if (sortOrder != soNone) {
    Append(field, sortOrder);
  }
}

void TcxSortingFieldList::Append(TcxCustomDataField* field, TcxDataSortOrder sortOrder) {
  FItems.push_back({field, sortOrder});
  Changed();
}

void TcxSortingFieldList::Insert(Integer index, TcxCustomDataField* field, TcxDataSortOrder sortOrder) {
  index = std::clamp<Integer>(index, 0, Count());
  FItems.insert(FItems.begin() + index, {field, sortOrder});
  Changed();
}

void TcxSortingFieldList::DeleteAt(Integer index) {
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TcxSortingFieldList::Remove(TcxCustomDataField* field) {
  const Integer index = IndexOf(field);
  if (index != -1) DeleteAt(index);
}

void TcxSortingFieldList::Move(Integer fromIndex, Integer toIndex) {
  if (fromIndex == toIndex) return;
  const TcxDataSortInfo item = FItems.at(std::size_t(fromIndex));
  FItems.erase(FItems.begin() + fromIndex);
  FItems.insert(FItems.begin() + std::clamp<Integer>(toIndex, 0, Count()), item);
  Changed();
}

void TcxSortingFieldList::RemoveAll() {
  while (Count() > 0) DeleteAt(0);
}

Integer TcxSortingFieldList::IndexOf(TcxCustomDataField* field) const {
  for (Integer i = 0; i < Count(); ++i)
    if (FItems[std::size_t(i)].Field == field) return i;
  return -1;
}

TcxDataSortOrder TcxSortingFieldList::GetSortOrder(TcxCustomDataField* field) const {
  const Integer index = IndexOf(field);
  return index == -1 ? soNone : FItems[std::size_t(index)].SortOrder;
}

void TcxSortingFieldList::SetSortOrder(Integer index, TcxDataSortOrder sortOrder) {
  TcxDataSortInfo& item = FItems.at(std::size_t(index));
  if (item.SortOrder == sortOrder) return;
  item.SortOrder = sortOrder;
  Changed();
}

void TcxSortingFieldList::ChangeIndex(TcxCustomDataField* field, Integer index) {
  if (index < 0) {
    Remove(field);
    return;
  }
  const Integer current = IndexOf(field);
  if (current == -1)
    Insert(std::min(index, Count()), field, soAscending);
  else
    Move(current, std::min(index, Count() - 1));
}

void TcxSortingFieldList::NotifyIfContains(TcxCustomDataField* field) {
  if (IndexOf(field) != -1) Changed();
}

void TcxSortingFieldList::Merge(TcxSortingFieldList* other) {
  for (Integer i = 0; i < other->Count(); ++i) {
    const TcxDataSortInfo& item = other->GetItem(i);
    if (IndexOf(item.Field) == -1) Append(item.Field, item.SortOrder);
  }
}

void TcxSortingFieldList::Changed() {
  if (FOnChanged) FOnChanged(this);
}

void TcxGroupingFieldList::SetFieldSortOrder(TcxCustomDataField* field, TcxDataSortOrder sortOrder) {
  inherited::SetFieldSortOrder(field, sortOrder == soNone ? soAscending : sortOrder);
}

void TcxGroupingFieldList::UpdateSorting(TcxSortingFieldList* sortingList) {
  for (Integer i = 0; i < Count(); ++i) {
    const TcxDataSortOrder order = sortingList->GetSortOrder(GetItem(i).Field);
    SetSortOrder(i, order == soNone ? soAscending : order);
  }
}

// ==== Group rows =============================================================================

void TcxDataGroups::Clear() {
  FLevelFields.clear();
  FItems.clear();
  FDeepest.clear();
}

void TcxDataGroups::AddLevelField(TcxCustomDataField* field) { FLevelFields.push_back(field); }

TcxDataGroupInfo* TcxDataGroups::AddGroup() {
  FItems.emplace_back();
  return &FItems.back();
}

Integer TcxDataGroups::GetLevel(Integer index) const {
  return index >= 0 && index < GetCount() ? FItems[std::size_t(index)].Level : -1;
}

Integer TcxDataGroups::GetRowCount() const {
  if (FItems.empty()) return 0;
  const TcxDataGroupInfo& group = FItems[std::size_t(FindVisibleGroup(GetCount() - 1))];
  if (group.Level == GetLevelCount() - 1 && group.Expanded) return group.RowIndex + (group.Last - group.First + 1) + 1;
  return group.RowIndex + 1;
}

Integer TcxDataGroups::LocateRow(Integer rowIndex, Integer& holder) const {
  // Row numbers never decrease; of the groups sharing one, the first is the visible one (the
  // others are its hidden descendants).
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), rowIndex,
                                   [](const TcxDataGroupInfo& g, Integer row) { return g.RowIndex < row; });
  const Integer index = Integer(it - FItems.begin());
  if (it != FItems.end() && it->RowIndex == rowIndex) {
    holder = index;
    return index;
  }
  holder = index - 1;
  return -1;
}

Integer TcxDataGroups::FindByRowIndex(Integer rowIndex, TcxDataGroupInfo*& group) {
  Integer holder;
  const Integer index = LocateRow(rowIndex, holder);
  group = holder >= 0 ? &FItems[std::size_t(holder)] : nullptr;
  return index;
}

Integer TcxDataGroups::FindRowGroup(Integer rowIndex) const {
  Integer holder;
  LocateRow(rowIndex, holder);
  return holder;
}

Integer TcxDataGroups::FindVisibleGroup(Integer index) const {
  Integer result = index;
  for (Integer a = FItems[std::size_t(index)].Parent; a != -1; a = FItems[std::size_t(a)].Parent)
    if (!FItems[std::size_t(a)].Expanded) result = a;
  return result;
}

TcxRowInfo TcxDataGroups::GetRowInfo(Integer rowIndex) const {
  TcxRowInfo info;
  info.Level = 0;
  info.RecordListIndex = 0;
  Integer holder;
  const Integer index = LocateRow(rowIndex, holder);
  if (holder < 0) return info;
  const TcxDataGroupInfo& group = FItems[std::size_t(holder)];
  if (index != -1) {
    info.Expanded = group.Expanded;
    info.Level = group.Level;
    info.RecordListIndex = GetFirstRecordListIndex(index);
  } else {
    info.Level = GetLevelCount();
    info.RecordListIndex = rowIndex + group.First - group.RowIndex - 1;
  }
  return info;
}

Integer TcxDataGroups::GetIndexByRowIndex(Integer rowIndex, Integer level) const {
  Integer index = FindRowGroup(rowIndex);
  if (index == -1 || level == -1) return index;
  if (FItems[std::size_t(index)].Level < level) {
    for (Integer i = index + 1; i < GetCount(); ++i)
      if (FItems[std::size_t(i)].Level == level) return i;
    return -1;
  }
  while (index != -1 && FItems[std::size_t(index)].Level > level) index = FItems[std::size_t(index)].Parent;
  return index;
}

Integer TcxDataGroups::GetDeepestGroupByRecordListIndex(Integer recordListIndex) const {
  const auto it = std::upper_bound(FDeepest.begin(), FDeepest.end(), recordListIndex,
                                   [this](Integer position, Integer g) { return position < FItems[std::size_t(g)].First; });
  if (it == FDeepest.begin()) return -1;
  const Integer index = *(it - 1);
  return recordListIndex <= FItems[std::size_t(index)].Last ? index : -1;
}

Integer TcxDataGroups::GetGroupIndexByRecordListIndex(Integer recordListIndex, Integer level) const {
  if (level < 0 || level >= GetLevelCount()) return -1;
  Integer index = GetDeepestGroupByRecordListIndex(recordListIndex);
  while (index != -1 && FItems[std::size_t(index)].Level > level) index = FItems[std::size_t(index)].Parent;
  return index;
}

Integer TcxDataGroups::GetFirstRecordListIndex(Integer index) const {
  const Integer deepest = GetLevelCount() - 1;
  while (FItems[std::size_t(index)].Level < deepest) index = FItems[std::size_t(index)].First;
  return FItems[std::size_t(index)].First;
}

Integer TcxDataGroups::GetLastRecordListIndex(Integer index) const {
  const Integer end = GetSubtreeEnd(index);
  return FItems[std::size_t(end)].Last;
}

Integer TcxDataGroups::GetSubtreeEnd(Integer index) const {
  const Integer level = FItems[std::size_t(index)].Level;
  Integer end = index;
  while (end + 1 < GetCount() && FItems[std::size_t(end + 1)].Level > level) ++end;
  return end;
}

Integer TcxDataGroups::GetChildCount(Integer index) const {
  if (index == -1) {
    Integer count = 0;
    for (const TcxDataGroupInfo& group : FItems)
      if (group.Level == 0) ++count;
    return count;
  }
  if (index < 0 || index >= GetCount()) return 0;
  const TcxDataGroupInfo& group = FItems[std::size_t(index)];
  if (group.Level == GetLevelCount() - 1) return group.Last - group.First + 1;
  Integer count = 0;
  for (Integer i = index + 1, end = GetSubtreeEnd(index); i <= end; ++i)
    if (FItems[std::size_t(i)].Level == group.Level + 1) ++count;
  return count;
}

Integer TcxDataGroups::GetChildIndex(Integer index, Integer childIndex) const {
  if (childIndex < 0 || index < -1 || index >= GetCount()) return -1;
  if (index != -1 && FItems[std::size_t(index)].Level == GetLevelCount() - 1) return -1;
  const Integer level = index == -1 ? 0 : FItems[std::size_t(index)].Level + 1;
  const Integer end = index == -1 ? GetCount() - 1 : GetSubtreeEnd(index);
  for (Integer i = index + 1; i <= end; ++i)
    if (FItems[std::size_t(i)].Level == level && childIndex-- == 0) return i;
  return -1;
}

Integer TcxDataGroups::GetChildRecordListIndex(Integer index, Integer childIndex) const {
  if (index < 0 || index >= GetCount() || FItems[std::size_t(index)].Level != GetLevelCount() - 1) return -1;
  const TcxDataGroupInfo& group = FItems[std::size_t(index)];
  const Integer position = group.First + childIndex;
  return childIndex >= 0 && position <= group.Last ? position : -1;
}

Boolean TcxDataGroups::IsVisible(Integer index) const {
  for (Integer a = FItems[std::size_t(index)].Parent; a != -1; a = FItems[std::size_t(a)].Parent)
    if (!FItems[std::size_t(a)].Expanded) return false;
  return true;
}

void TcxDataGroups::ChangeExpanding(Integer rowIndex, Boolean expanded, Boolean recursive) {
  TcxDataGroupInfo* group;
  const Integer index = FindByRowIndex(rowIndex, group);
  if (index == -1) return;
  const Integer end = recursive ? GetSubtreeEnd(index) : index;
  for (Integer i = index; i <= end; ++i) FItems[std::size_t(i)].Expanded = expanded;
  Renumber();
}

void TcxDataGroups::ChangeAllExpanding(Boolean expanded) {
  for (TcxDataGroupInfo& group : FItems) group.Expanded = expanded;
  Renumber();
}

Boolean TcxDataGroups::MakeVisible(Integer index, Boolean expandItself) {
  Boolean changed = false;
  for (Integer a = expandItself ? index : FItems[std::size_t(index)].Parent; a != -1; a = FItems[std::size_t(a)].Parent)
    if (!FItems[std::size_t(a)].Expanded) {
      FItems[std::size_t(a)].Expanded = true;
      changed = true;
    }
  if (changed) Renumber();
  return changed;
}

void TcxDataGroups::Renumber() {
  const Integer deepest = GetLevelCount() - 1;
  // Whether the rows of a group's children are shown: the group is visible and expanded.
  std::vector<char> open(FItems.size(), 0);
  Integer counter = 0;
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    TcxDataGroupInfo& group = FItems[i];
    const Boolean visible = group.Parent == -1 || open[std::size_t(group.Parent)];
    if (visible) {
      group.RowIndex = counter++;
      if (group.Expanded) {
        open[i] = 1;
        if (group.Level == deepest) counter += group.Last - group.First + 1;
      }
    } else {
      group.RowIndex = FItems[std::size_t(group.Parent)].RowIndex;
    }
  }
}

void TcxDataGroups::UpdateIndexes() {
  const Integer deepest = GetLevelCount() - 1;
  std::vector<Integer> open(std::size_t(std::max<Integer>(GetLevelCount(), 0)), -1);
  FDeepest.clear();
  for (Integer i = 0; i < GetCount(); ++i) {
    TcxDataGroupInfo& group = FItems[std::size_t(i)];
    const Integer level = std::clamp<Integer>(group.Level, 0, std::max<Integer>(deepest, 0));
    group.Parent = level > 0 ? open[std::size_t(level - 1)] : -1;
    open[std::size_t(level)] = i;
    if (level == deepest)
      FDeepest.push_back(i);
    else
      group.First = i + 1;
  }
  for (Integer i = 0; i < GetCount(); ++i)
    if (FItems[std::size_t(i)].Level != deepest) FItems[std::size_t(i)].Last = GetSubtreeEnd(i);
  // Searched by record position: groups a sorting-by-summary engine reordered no longer lie in
  // the order of their records.
  std::sort(FDeepest.begin(), FDeepest.end(),
            [this](Integer a, Integer b) { return FItems[std::size_t(a)].First < FItems[std::size_t(b)].First; });
  Renumber();
}

// ==== Row model ==============================================================================

TcxCustomDataControllerInfo::TcxCustomDataControllerInfo(TcxCustomDataController* dataController)
    : FDataController(dataController),
      FSortingFieldList(new TcxSortingFieldList),
      FGroupingFieldList(new TcxGroupingFieldList),
      FTotalSortingFieldList(new TcxSortingFieldList),
      FExpandingInfos(new TcxDataExpandingInfos),
      FDataGroups(new TcxDataGroups),
      FFocusingInfo(new TcxDataFocusingInfo(this)),
      FPrevFocusingInfo(new TcxDataFocusingInfo(this)) {
  FSortingFieldList->SetOnChanged(TNotifyEvent(this, &TcxCustomDataControllerInfo::SortingListChanged));
  FGroupingFieldList->SetOnChanged(TNotifyEvent(this, &TcxCustomDataControllerInfo::GroupingListChanged));
}

TcxCustomDataControllerInfo::~TcxCustomDataControllerInfo() = default;

void TcxCustomDataControllerInfo::BeforeDestruction() {
  FreeSortKeys();
  orv::Free(FSelection);
  FSelection = nullptr;
  FPrevFocusingInfo->Free();
  FFocusingInfo->Free();
  FExpandingInfos->Free();
  FDataGroups->Free();
  FTotalSortingFieldList->Free();
  FGroupingFieldList->Free();
  FSortingFieldList->Free();
  inherited::BeforeDestruction();
}

void TcxCustomDataControllerInfo::AddChanges(Word changes) { FChanges |= changes; }

void TcxCustomDataControllerInfo::CheckUpdate() {
  if (FChanges != 0 && FLockCount == 0 && !FInUpdate) Update();
}

void TcxCustomDataControllerInfo::EndUpdate() {
  if (FLockCount > 0) --FLockCount;
  CheckUpdate();
  // Group states saved under the lock are for the rebuild at its end: when none came, they go,
  // so that an unrelated later rebuild does not apply them.
  if (FLockCount == 0 && !FInUpdate) FExpandingInfos->Clear();
}

void TcxCustomDataControllerInfo::SortingListChanged(TObject*) { AddChanges(ricSorting); }

void TcxCustomDataControllerInfo::GroupingListChanged(TObject*) { AddChanges(ricGrouping | ricSorting | ricSummary); }

void TcxCustomDataControllerInfo::SelectionChanged(TObject*) {
  AddChanges(ricSelection);
  if (TcxDataSummary* summary = FDataController->FindSummary(); summary && summary->HasSelectionOptions())
    AddChanges(ricSummary);
}

Boolean TcxCustomDataControllerInfo::IsSortingBySummary() {
  TcxCustomDataController* controller = FDataController;
  TcxDataSummary* summary = controller->FindSummary();
  if (!summary || !IsGrouped() || summary->CountsSelectedRecords() || !TClass(controller->GetSortingBySummaryEngineClass()))
    return false;
  for (Integer level = 0; level < FGroupingFieldList->Count(); ++level) {
    TcxDataGroupSummaryItems* items = summary->GetGroupSummaryItems(level);
    if (items && items->GetSortedItem()) return true;
  }
  return false;
}

void TcxCustomDataControllerInfo::Refresh() {
  Word changes = ricRecordList;
  if (!FDataController->IsDataStructureChanging()) changes |= ricSummary;
  if (FSortingFieldList->Count() > 0) changes |= ricSorting;
  if (FGroupingFieldList->Count() > 0) changes |= ricGrouping;
  AddChanges(changes);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::RefreshValues() {
  Word changes = ricRecordValues;
  if (!FDataController->IsDataStructureChanging()) changes |= ricSummary;
  AddChanges(changes);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::CheckFocusedRow() {
  AddChanges(ricCheckFocusedRow);
  FFocusingInfo->SetToCurrentRecord();
  CheckUpdate();
}

void TcxCustomDataControllerInfo::SummaryChanged(Boolean redo) {
  const Boolean sortingBySummary = IsSortingBySummary();
  AddChanges(!redo || sortingBySummary ? ricSummary : ricLayout);
  if (sortingBySummary) AddChanges(ricGrouping);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::LayoutChanged() {
  AddChanges(ricLayout);
  if (!FInUpdate) CheckUpdate();
}

void TcxCustomDataControllerInfo::ExpandingChanged() {
  AddChanges(ricExpanding);
  FExpandingFlag = true;
  CheckUpdate();
}

void TcxCustomDataControllerInfo::FocusChanged(Boolean newItemRowFocusingChanged) {
  AddChanges(ricRecheckFocus);
  if (newItemRowFocusingChanged) FPrevFocusingInfo->SetChanged(true);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::RecordsCountChanged() { AddChanges(ricRecheckFocus); }

void TcxCustomDataControllerInfo::RecordIndexesShifted(Integer recordIndex, Integer delta) {
  // An internal record (the new-item row's, given up with its insert) moves no stored record.
  if (recordIndex < 0) return;
  // The selected records keep their selection across the shift; a deleted record's goes with it.
  // The rows are rebuilt next, and the selection is told of then.
  if (FSelection) {
    for (Integer i = FSelection->Count() - 1; i >= 0; --i) {
      TcxDataSelectionItem& item = FSelection->GetItemRef(i);
      if (item.Level == -1 || item.RecordIndex < recordIndex) continue;
      if (delta < 0 && item.RecordIndex == recordIndex)
        FSelection->DeleteItem(i);
      else
        item.RecordIndex += delta;
    }
  }
  // Only grouped rows find the focus by its record at more than one row; the focused record
  // follows the shift, so that the rebuild does not expand the group of whichever record took
  // its index (a deleted one is simply lost).
  if (!IsGrouped()) return;
  for (TcxDataFocusingInfo* info : {FFocusingInfo, FPrevFocusingInfo}) {
    const Integer focused = info->GetRecordIndex();
    if (focused < 0 || focused < recordIndex) continue;
    if (delta < 0 && focused == recordIndex)
      info->SetRecordIndex(-1);
    else
      info->SetRecordIndex(focused + delta);
  }
}

void TcxCustomDataControllerInfo::FieldRemoved(TcxCustomDataField* field) {
  FSortingFieldList->Remove(field);
  if (FGroupingFieldList->IndexOf(field) != -1) ClearSelection();
  FGroupingFieldList->Remove(field);
  FGroupingFieldList->UpdateSorting(FSortingFieldList);
  FTotalSortingFieldList->Remove(field);
  FExpandingInfos->CheckField(field);
}

void TcxCustomDataControllerInfo::FieldComparisonChanged(TcxCustomDataField* field) {
  AddChanges(ricLayout);
  FSortingFieldList->NotifyIfContains(field);
  FGroupingFieldList->NotifyIfContains(field);
  if (FGroupingFieldList->IndexOf(field) != -1) ClearSelection();
  FExpandingInfos->CheckField(field);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ChangeSortIndex(TcxCustomDataField* field, Integer index) {
  const Integer current = FSortingFieldList->IndexOf(field);
  if (current != -1 && FSortingFieldList->Count() > 0) {
    index = std::clamp<Integer>(index, 0, FSortingFieldList->Count() - 1);
    if (index != current) {
      FSortingFieldList->Move(current, index);
      FDataController->PostEditing();
      FDataController->FSortingChanged = true;
    }
  }
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ChangeSortOrder(TcxCustomDataField* field, TcxDataSortOrder sortOrder) {
  FSortingFieldList->SetFieldSortOrder(field, sortOrder);
  FGroupingFieldList->UpdateSorting(FSortingFieldList);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ClearSorting(Boolean keepGroupedItems) {
  const Integer count = FSortingFieldList->Count();
  if (keepGroupedItems) {
    for (Integer i = FSortingFieldList->Count() - 1; i >= 0; --i)
      if (FGroupingFieldList->IndexOf(FSortingFieldList->GetItem(i).Field) == -1) FSortingFieldList->DeleteAt(i);
  } else {
    FSortingFieldList->RemoveAll();
    FGroupingFieldList->UpdateSorting(FSortingFieldList);
  }
  if (FSortingFieldList->Count() != count) {
    FDataController->PostEditing();
    FDataController->FSortingChanged = true;
  }
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ChangeGrouping(TcxCustomDataField* field, Integer groupIndex) {
  FGroupingFieldList->ChangeIndex(field, groupIndex);
  FGroupingFieldList->UpdateSorting(FSortingFieldList);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ClearGrouping() {
  FGroupingFieldList->RemoveAll();
  CheckUpdate();
}

// ---- Comparison ----

void TcxCustomDataControllerInfo::PrepareSorting() {
  for (Integer i = 0; i < FTotalSortingFieldList->Count(); ++i) {
    TcxCustomDataField* field = FTotalSortingFieldList->GetItem(i).Field;
    field->FCompareMode = 0;
    if (FDataController->NeedsValueConversion(field))
      field->FCompareMode = FDataController->IsSortByDisplayText(field) ? 2 : 1;
    else
      field->FCompareMode = -1;
  }
}

void TcxCustomDataControllerInfo::UnprepareSorting() {
  for (Integer i = 0; i < FTotalSortingFieldList->Count(); ++i) FTotalSortingFieldList->GetItem(i).Field->FCompareMode = 0;
}

Integer TcxCustomDataControllerInfo::CompareByTotalList(Integer recordIndex1, Integer recordIndex2) {
  for (Integer i = 0; i < FTotalSortingFieldList->Count(); ++i) {
    const Integer result =
        FDataController->CompareRecordsBySortField(recordIndex1, recordIndex2, FTotalSortingFieldList->GetItem(i), dccmSorting);
    if (result != 0) return result;
  }
  return 0;
}

Integer TcxCustomDataControllerInfo::CompareRecordsForSorting(Integer recordIndex1, Integer recordIndex2) {
  if (recordIndex1 == recordIndex2) return 0;
  TcxCustomDataProvider* provider = FDataController->GetProvider();
  const Integer editing = provider->GetEditingRecordIndex();
  const Integer above = provider->GetEditingRecordIndex1(), below = provider->GetEditingRecordIndex2();
  if ((above != cxNullEditingRecordIndex || below != cxNullEditingRecordIndex) &&
      (recordIndex1 == editing || recordIndex2 == editing)) {
    // The edited record stays where it was: last when it was the last row, else just above the
    // record that was below it.
    if (above != cxNullEditingRecordIndex) return recordIndex1 == editing ? 1 : -1;
    if (recordIndex1 == editing) {
      if (recordIndex2 == below) return -1;
      recordIndex1 = below;
    } else {
      if (recordIndex1 == below) return 1;
      recordIndex2 = below;
    }
  }
  const Integer result = CompareByTotalList(recordIndex1, recordIndex2);
  return result != 0 ? result : FDataController->CompareRecordsByIndex(recordIndex1, recordIndex2);
}

Integer TcxCustomDataControllerInfo::CompareRecordsForGrouping(Integer recordIndex1, Integer recordIndex2, Integer level) {
  if (recordIndex1 == recordIndex2) return 0;
  TcxCustomDataProvider* provider = FDataController->GetProvider();
  const Integer editing = provider->GetEditingRecordIndex();
  const Integer saved = provider->GetSavedRecordIndex();
  const Integer above = provider->GetEditingRecordIndex1(), below = provider->GetEditingRecordIndex2();
  if (saved != 0) {
    // The edited record stays in its old group while it is edited.
    if (recordIndex1 == editing) recordIndex1 = saved;
    if (recordIndex2 == editing) recordIndex2 = saved;
  } else if ((above != cxNullEditingRecordIndex || below != cxNullEditingRecordIndex) &&
             (recordIndex1 == editing || recordIndex2 == editing)) {
    if (above != cxNullEditingRecordIndex) return 0;
    if (recordIndex1 == editing) recordIndex1 = below;
    if (recordIndex2 == editing) recordIndex2 = below;
  }
  return FDataController->CompareRecordsBySortField(recordIndex1, recordIndex2, FTotalSortingFieldList->GetItem(level),
                                                    dccmGrouping);
}

namespace {

// The kind of number key that orders values of the type exactly as the type compares them;
// False for types that keep no plain number.
Boolean NumberKeyKind(TcxValueTypeClass valueType, Boolean& isDouble) {
  const TClass c = valueType;
  isDouble = c == TcxFloatValueType::StaticClass() || c == TcxDateTimeValueType::StaticClass();
  return isDouble || c == TcxIntegerValueType::StaticClass() || c == TcxSmallintValueType::StaticClass() ||
         c == TcxWordValueType::StaticClass() || c == TcxLargeIntValueType::StaticClass() ||
         c == TcxBooleanValueType::StaticClass() || c == TcxCurrencyValueType::StaticClass();
}

}  // namespace

void TcxCustomDataControllerInfo::BuildSortKeys() {
  FreeSortKeys();
  TcxCustomDataController* controller = FDataController;
  // OnCompare and a custom data source decide themselves.
  if (controller->FOnCompare || controller->IsProviderMode()) return;
  const Boolean ansiSort = controller->FOptions.Contains(dcoAnsiSort);
  const Boolean caseInsensitive = controller->FOptions.Contains(dcoCaseInsensitive);
  const Integer recordCount = controller->GetRecordCount();
  TcxDataStorage* storage = controller->GetDataStorage();
  for (Integer i = 0; i < FTotalSortingFieldList->Count(); ++i) {
    TcxCustomDataField* field = FTotalSortingFieldList->GetItem(i).Field;
    TcxValueDef* def = field->GetValueDef();
    if (field->FSortKeysIndex != -1 || field->FCompareMode == 0 || !def) continue;
    const TcxValueTypeClass valueType = field->GetValueTypeClass();
    auto keys = std::make_unique<TSortKeys>();
    Boolean isDouble = false;
    // Stored 8-bit texts compare byte by byte: their own bytes are the key.
    const Boolean storedText = field->FCompareMode < 0 && TClass(valueType) == TcxStringValueType::StaticClass();
    if (field->FCompareMode < 0 && !storedText) {
      // Stored values compared by their type.
      if (!NumberKeyKind(valueType, isDouble)) continue;
      keys->Kind = isDouble ? TSortKeys::skDouble : TSortKeys::skInt64;
      TSortKeys::TNumber none{};
      none.Integer = 0;
      none.Present = false;
      keys->Numbers.assign(std::size_t(recordCount), none);
      const TClass typeClass = valueType;
      for (const Integer recordIndex : FRecordList) {
        if (recordIndex < 0 || recordIndex >= recordCount) continue;
        const Variant value = storage->FetchValue(recordIndex, def);
        if (value.IsNull()) continue;
        TSortKeys::TNumber& key = keys->Numbers[std::size_t(recordIndex)];
        if (isDouble)
          key.Double = value.AsDouble();
        else if (typeClass == TcxCurrencyValueType::StaticClass())
          key.Integer = value.AsCurrency().Scaled;
        else if (typeClass == TcxBooleanValueType::StaticClass())
          key.Integer = value.AsBoolean() ? 1 : 0;  // the stored byte
        else
          key.Integer = value.AsInt64();
        key.Present = true;
      }
    } else {
      // The string rule applies to display texts (mode 2) and to text values (mode 1).
      if (field->FCompareMode == 1 && !(TClass(valueType) && valueType->IsTextType())) continue;
      keys->Texts.assign(std::size_t(recordCount), TSortKeys::TText{0, TSortKeys::kNone});
      keys->Data.reserve(std::size_t(recordCount) * 16);  // a name's key: a few bytes over the name
      for (const Integer recordIndex : FRecordList) {
        if (recordIndex < 0 || recordIndex >= recordCount) continue;
        const Variant value = storedText ? storage->FetchValue(recordIndex, def) : controller->GetSortingValue(recordIndex, field);
        if (!VarIsStr(value)) continue;
        // Made in place at the end of the buffer.
        const std::size_t start = keys->Data.size();
        if (!storedText && (ansiSort || !caseInsensitive)) {
          // CompareVariants compares texts by the collation too.
          orv::AppendAnsiSortKey(keys->Data, value.AsString(), ansiSort && caseInsensitive ? NORM_IGNORECASE : 0);
        } else {
          keys->Data += value.AsString();
          if (!storedText) CharUpperBuff(keys->Data.data() + start, Cardinal(keys->Data.size() - start));
        }
        if (keys->Data.size() >= TSortKeys::kNone) {  // beyond 4 GB: compare the rest directly
          keys->Data.resize(start);
          break;
        }
        keys->Texts[std::size_t(recordIndex)] = {std::uint32_t(start), std::uint32_t(keys->Data.size() - start)};
      }
    }
    field->FSortKeysIndex = Integer(FSortKeys.size());
    FSortKeys.push_back(std::move(keys));
  }
}

namespace {

// Ranks the records' text keys when few distinct texts are among them (records grouped by a
// country, say): ranks[record] orders as the keys do, equal ranks exactly for equal keys. False
// when the records hold too many distinct texts for ranking to pay.
template <class TKeys, class TRecords>
Boolean RankTextKeys(const TKeys& keys, const TRecords& records, std::vector<std::uint32_t>& ranks) {
  const std::size_t limit = records.size() / 16 + 1;
  std::unordered_map<std::string_view, std::uint32_t> ids;
  std::vector<std::string_view> distinct;
  ranks.assign(keys.Texts.size(), 0);
  for (const Integer recordIndex : records) {
    const auto& text = keys.Texts[std::size_t(recordIndex)];
    const std::string_view key(keys.Data.data() + text.Start, text.Length);
    const auto [it, added] = ids.try_emplace(key, std::uint32_t(distinct.size()));
    if (added) {
      if (distinct.size() >= limit) return false;
      distinct.push_back(key);
    }
    ranks[std::size_t(recordIndex)] = it->second;
  }
  // Byte-wise order, the shorter of two texts first where one begins the other: as the keys
  // compare.
  std::vector<std::uint32_t> order(distinct.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&distinct](std::uint32_t a, std::uint32_t b) {
    return distinct[a].compare(distinct[b]) < 0;
  });
  std::vector<std::uint32_t> rankOf(distinct.size());
  for (std::size_t i = 0; i < order.size(); ++i) rankOf[order[i]] = std::uint32_t(i);
  for (const Integer recordIndex : records) ranks[std::size_t(recordIndex)] = rankOf[ranks[std::size_t(recordIndex)]];
  return true;
}

}  // namespace

Boolean TcxCustomDataControllerInfo::SortRecordListByKeys() {
  // An edited record held in its place compares by its neighbours: the general comparison.
  TcxCustomDataProvider* provider = FDataController->GetProvider();
  if (provider->GetEditingRecordIndex1() != cxNullEditingRecordIndex ||
      provider->GetEditingRecordIndex2() != cxNullEditingRecordIndex)
    return false;
  struct TFieldKeys {
    const TSortKeys* Keys;
    Boolean Descending;
  };
  std::vector<TFieldKeys> fields;
  for (Integer i = 0; i < FTotalSortingFieldList->Count(); ++i) {
    const TcxDataSortInfo& info = FTotalSortingFieldList->GetItem(i);
    if (info.Field->FSortKeysIndex < 0) return false;
    fields.push_back({FSortKeys[std::size_t(info.Field->FSortKeysIndex)].get(), info.SortOrder == soDescending});
  }
  if (fields.empty()) return false;
  for (const Integer recordIndex : FRecordList)
    for (const TFieldKeys& f : fields)
      if (!f.Keys->Has(recordIndex)) return false;
  // What the general comparison gives when every record has its keys: field by field, each
  // turned for a descending order, then the record index. The first field's text key leads
  // with its first eight bytes as a number, beside the record index: most pairs part there,
  // without reaching for the keys.
  struct TItem {
    std::uint64_t Prefix;
    Integer Record;
  };
  const TSortKeys& first = *fields.front().Keys;
  const Boolean prefixed = first.Kind == TSortKeys::skText;
  const Boolean firstDescending = fields.front().Descending;
  // Few distinct texts in the first field: their ranks stand for them exactly, so the first
  // field never reaches for its texts; alone, rank and record make one number to sort.
  std::vector<std::uint32_t> ranks;
  if (prefixed && RankTextKeys(first, FRecordList, ranks)) {
    const std::uint32_t top = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end());
    auto rankOf = [&](Integer recordIndex) {
      const std::uint32_t rank = ranks[std::size_t(recordIndex)];
      return std::uint64_t(firstDescending ? top - rank : rank);
    };
    if (fields.size() == 1) {
      std::vector<std::uint64_t> order;
      order.reserve(FRecordList.size());
      for (const Integer recordIndex : FRecordList) order.push_back(rankOf(recordIndex) << 32 | std::uint32_t(recordIndex));
      std::sort(order.begin(), order.end());
      for (std::size_t i = 0; i < order.size(); ++i) FRecordList[i] = Integer(std::uint32_t(order[i]));
      return true;
    }
    std::vector<TItem> items;
    items.reserve(FRecordList.size());
    for (const Integer recordIndex : FRecordList) items.push_back({rankOf(recordIndex), recordIndex});
    std::sort(items.begin(), items.end(), [&fields](const TItem& a, const TItem& b) {
      if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
      for (std::size_t i = 1; i < fields.size(); ++i) {
        const Integer c = fields[i].Keys->Compare(a.Record, b.Record);
        if (c != 0) return fields[i].Descending ? c > 0 : c < 0;
      }
      return a.Record < b.Record;
    });
    for (std::size_t i = 0; i < items.size(); ++i) FRecordList[i] = items[i].Record;
    return true;
  }
  std::vector<TItem> items;
  items.reserve(FRecordList.size());
  for (const Integer recordIndex : FRecordList) {
    std::uint64_t prefix = 0;
    if (prefixed) {
      const TSortKeys::TText& t = first.Texts[std::size_t(recordIndex)];
      const auto* bytes = reinterpret_cast<const unsigned char*>(first.Data.data() + t.Start);
      for (std::uint32_t k = 0; k < 8; ++k) prefix = prefix << 8 | (k < t.Length ? bytes[k] : 0u);
    }
    items.push_back({prefix, recordIndex});
  }
  std::sort(items.begin(), items.end(), [&fields, firstDescending](const TItem& a, const TItem& b) {
    if (a.Prefix != b.Prefix) return firstDescending ? a.Prefix > b.Prefix : a.Prefix < b.Prefix;
    for (const TFieldKeys& f : fields) {
      const Integer c = f.Keys->Compare(a.Record, b.Record);
      if (c != 0) return f.Descending ? c > 0 : c < 0;
    }
    return a.Record < b.Record;
  });
  for (std::size_t i = 0; i < items.size(); ++i) FRecordList[i] = items[i].Record;
  return true;
}

void TcxCustomDataControllerInfo::FreeSortKeys() {
  if (FSortKeys.empty()) return;
  FSortKeys.clear();
  for (Integer i = 0; i < FDataController->FFields->Count(); ++i) FDataController->FFields->GetField(i)->FSortKeysIndex = -1;
}

// ---- Rebuild ----

void TcxCustomDataControllerInfo::RebuildRecordList() {
  const Integer count = FDataController->GetRecordCount();
  FRecordList.resize(std::size_t(count));
  for (Integer i = 0; i < count; ++i) FRecordList[std::size_t(i)] = i;
}

void TcxCustomDataControllerInfo::RebuildPositions() {
  const Integer count = std::max<Integer>(FDataController->GetRecordCount(), 0);
  FRecordPositions.assign(std::size_t(count), -1);
  for (std::size_t i = 0; i < FRecordList.size(); ++i) {
    const Integer recordIndex = FRecordList[i];
    if (recordIndex >= 0 && recordIndex < count) FRecordPositions[std::size_t(recordIndex)] = Integer(i);
  }
}

void TcxCustomDataControllerInfo::FilterRecordList() {
  TcxCustomDataController* controller = FDataController;
  const Boolean byEvent = controller->HasFilterRecordHandler() && !controller->IsGridMode();
  TcxDataFilterCriteria* criteria = controller->FFilter;
  const Boolean byCriteria = criteria && criteria->IsFiltering();
  const Boolean byIncremental = controller->HasIncrementalFilter();
  if (!byEvent && !byCriteria && !byIncremental) return;
  const Integer editing = controller->GetProvider()->GetEditingRecordIndex();
  // One pass from the last position to the first (the order the handler sees); the records
  // that stay are gathered at the end of the list, which is then cut at the front.
  std::size_t kept = FRecordList.size();
  std::size_t i = FRecordList.size();
  try {
    while (i-- > 0) {
      const Integer recordIndex = FRecordList[i];
      Boolean accept = true;
      if (recordIndex != editing) {
        if (byEvent) controller->DoFilterRecord(recordIndex, accept);
        if (accept && byIncremental) accept = controller->MatchesIncrementalFilter(recordIndex);
        if (accept && byCriteria) accept = criteria->DoFilterRecord(recordIndex);
      }
      if (accept) FRecordList[--kept] = recordIndex;
    }
  } catch (...) {
    // A test that raised stops the pass: the records not yet tested (and the one that raised)
    // stay before the ones kept, and what lay between them was rejected or moved. Every record
    // keeps one row at most.
    FRecordList.erase(FRecordList.begin() + std::ptrdiff_t(i + 1), FRecordList.begin() + std::ptrdiff_t(kept));
    RebuildPositions();
    if (FSelection && !controller->IsGridMode()) FSelection->RemoveFilteredOut();
    throw;
  }
  if (kept == 0) return;
  FRecordList.erase(FRecordList.begin(), FRecordList.begin() + std::ptrdiff_t(kept));
  RebuildPositions();
  if (FSelection && !controller->IsGridMode()) FSelection->RemoveFilteredOut();
  if (controller->FFocusCheckAfterFilterRequested) {
    controller->FFocusCheckAfterFilterRequested = false;
    controller->FFilterChanged = true;
  }
}

void TcxCustomDataControllerInfo::SortRecordList() {
  FTotalSortingFieldList->SetOnChanged(nullptr);
  while (FTotalSortingFieldList->Count() > 0) FTotalSortingFieldList->DeleteAt(0);
  FTotalSortingFieldList->Merge(FGroupingFieldList);
  FTotalSortingFieldList->Merge(FSortingFieldList);
  if (FDataController->IsGridMode() || FRecordList.empty()) return;
  if (FTotalSortingFieldList->Count() == 0) {
    // Only the record index orders the rows.
    std::sort(FRecordList.begin(), FRecordList.end());
    return;
  }
  PrepareSorting();
  try {
    if (FDataController->IsProviderMode() && FDataController->GetProvider()->IsCustomSorting()) {
      FDataController->GetProvider()->CustomSort();
    } else {
      BuildSortKeys();
      if (SortRecordListByKeys()) {
        FreeSortKeys();
        UnprepareSorting();
        return;
      }
      auto compare = [this](Integer a, Integer b) { return CompareRecordsForSorting(a, b); };
      // The keys of the first field are read for every comparison in random record order: the
      // scans ask for them ahead of time.
      const TSortKeys* keys = nullptr;
      TcxCustomDataField* first = FTotalSortingFieldList->GetItem(0).Field;
      if (first->FSortKeysIndex >= 0) keys = FSortKeys[std::size_t(first->FSortKeysIndex)].get();
      auto prefetch = [keys](Integer recordIndex) { keys->Prefetch(recordIndex); };
      if (keys)
        QuickSortRange(FRecordList.data(), 0, Integer(FRecordList.size()) - 1, compare, prefetch);
      else
        QuickSortRange(FRecordList.data(), 0, Integer(FRecordList.size()) - 1, compare);
    }
  } catch (...) {
    FreeSortKeys();
    UnprepareSorting();
    throw;
  }
  FreeSortKeys();
  UnprepareSorting();
}

void TcxCustomDataControllerInfo::BuildGroups() {
  FDataGroups->Clear();
  for (Integer i = 0; i < FGroupingFieldList->Count(); ++i) FDataGroups->AddLevelField(FGroupingFieldList->GetItem(i).Field);
  const Integer levelCount = FDataGroups->GetLevelCount();
  const Integer count = GetFilteredRecordCount();
  if (levelCount == 0 || count == 0) return;
  std::vector<Integer> open(std::size_t(levelCount), -1);
  std::vector<Integer> keys(std::size_t(levelCount), -1);
  Integer topOrdinal = 0;
  // An edited record with a saved copy is grouped by the copy (its values before the edit): a
  // group it opens is known by those values too, so that its saved state finds it again.
  TcxCustomDataProvider* provider = FDataController->GetProvider();
  const Integer editing = provider->GetEditingRecordIndex();
  const Integer saved = provider->GetSavedRecordIndex();
  // Opens a group of each level from `level` down for the record at `position`.
  auto openFrom = [&](Integer level, Integer position) {
    for (Integer l = level; l < levelCount; ++l) {
      const Integer index = FDataGroups->GetCount();
      TcxDataGroupInfo* group = FDataGroups->AddGroup();
      group->RowIndex = topOrdinal;
      group->Level = l;
      group->First = l < levelCount - 1 ? index + 1 : position;
      group->Parent = l > 0 ? open[std::size_t(l - 1)] : -1;
      open[std::size_t(l)] = index;
      keys[std::size_t(l)] = FRecordList[std::size_t(position)];
      const Integer valueRecord = saved != 0 && keys[std::size_t(l)] == editing ? saved : keys[std::size_t(l)];
      group->GroupingValue = FDataController->GetGroupingValue(valueRecord, FDataGroups->GetLevelField(l));
    }
  };
  // Closes the open groups of `level` and below; the deepest ends before `position`.
  auto closeFrom = [&](Integer level, Integer position) {
    for (Integer l = levelCount - 1; l >= level; --l) {
      TcxDataGroupInfo* group = FDataGroups->GetItem(open[std::size_t(l)]);
      group->Last = l == levelCount - 1 ? position - 1 : FDataGroups->GetCount() - 1;
    }
  };
  PrepareSorting();
  try {
    openFrom(0, 0);
    for (Integer position = 1; position < count; ++position) {
      const Integer recordIndex = FRecordList[std::size_t(position)];
      Integer level = 0;
      while (level < levelCount && CompareRecordsForGrouping(keys[std::size_t(level)], recordIndex, level) == 0) ++level;
      if (level == levelCount) continue;
      if (level == 0) ++topOrdinal;
      closeFrom(level, position);
      openFrom(level, position);
    }
    closeFrom(0, count);
  } catch (...) {
    UnprepareSorting();
    FDataGroups->Clear();
    throw;
  }
  UnprepareSorting();
  FDataGroups->UpdateIndexes();
}

Integer TcxCustomDataControllerInfo::SaveStates() {
  TcxCustomDataController* controller = FDataController;
  const Boolean saveExpanding = controller->FOptions.Contains(dcoSaveExpanding);
  const Boolean selected = FSelection && FSelection->Count() > 0;
  // Neither kind of state is kept by this rebuild: what a saved state of keyed records put
  // aside stays for it.
  if (saveExpanding || selected) {
    Integer states = 0;
    if (saveExpanding && (FChanges & (ricRecordList | ricGrouping))) states |= TcxDataExpandingInfos::essExpanding;
    if (selected && (FChanges & (ricRecordList | ricGrouping | ricSorting | ricExpanding)))
      states |= TcxDataExpandingInfos::essSelection;
    SaveExpanding(states);
  }
  return FExpandingInfos->GetSaveStates();
}

void TcxCustomDataControllerInfo::SaveGroupStates() {
  // Only a rebuild at the end of a lock takes them.
  if (!FInUpdate && FLockCount > 0)
    SaveExpanding(TcxDataExpandingInfos::essExpanding | TcxDataExpandingInfos::essSelection);
}

void TcxCustomDataControllerInfo::ForgetSavedGroupStates() {
  if (!FInUpdate) FExpandingInfos->Clear();
}

void TcxCustomDataControllerInfo::SaveExpanding(Integer states) {
  // The states of the groups as they were when they were saved stay.
  if (states == FExpandingInfos->GetSaveStates()) return;
  FExpandingInfos->Clear();
  FExpandingInfos->SetSaveStates(states);
  if (states == 0) return;
  // The saved groups are those of the last rebuild; they are only of use while the grouping
  // fields are the same.
  const Integer levelCount = FDataGroups->GetLevelCount();
  if (levelCount != FGroupingFieldList->Count() || FDataGroups->GetCount() == 0) return;
  for (Integer level = 0; level < levelCount; ++level)
    if (FDataGroups->GetLevelField(level) != FGroupingFieldList->GetItem(level).Field) return;
  for (Integer level = 0; level < levelCount; ++level) FExpandingInfos->AddField(FDataGroups->GetLevelField(level));
  TcxCustomDataController* controller = FDataController;
  const Boolean alwaysExpanded = controller->FOptions.Contains(dcoGroupsAlwaysExpanded);
  const Boolean selected = FSelection && FSelection->Count() > 0;
  // The selected group rows, looked up once.
  std::vector<char> groupSelected(std::size_t(FDataGroups->GetCount()), 0);
  if ((states & TcxDataExpandingInfos::essSelection) && FSelection)
    for (Integer i = 0; i < FSelection->Count(); ++i) {
      const TcxDataSelectionItem& item = FSelection->GetItem(i);
      if (item.Level == -1 && item.RecordIndex >= 0 && item.RecordIndex < FDataGroups->GetCount())
        groupSelected[std::size_t(item.RecordIndex)] = 1;
    }
  // Each saved group is located again by the values of its own and its ancestors' levels, so an
  // ancestor of a saved group is saved too (without state bits of its own when it has none).
  std::vector<Integer> savedAt(std::size_t(levelCount), -1);
  for (Integer i = 0; i < FDataGroups->GetCount(); ++i) {
    if (!FDataGroups->IsVisible(i)) continue;
    const TcxDataGroupInfo& group = FDataGroups->GetItemRef(i);
    Integer flags = 0;
    if (group.Expanded && !(alwaysExpanded && !selected)) flags |= TcxDataExpandingInfos::essExpanding;
    if (groupSelected[std::size_t(i)]) flags |= TcxDataExpandingInfos::essSelection;
    if (flags == 0) continue;
    // Ancestors not saved yet, outermost first.
    std::vector<Integer> missing;
    for (Integer a = group.Parent; a != -1 && savedAt[std::size_t(FDataGroups->GetLevel(a))] != a;
         a = FDataGroups->GetParentIndex(a))
      missing.push_back(a);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      const Integer level = FDataGroups->GetLevel(*it);
      FExpandingInfos->AddItem(level, FDataGroups->GetItemRef(*it).GroupingValue, 0);
      savedAt[std::size_t(level)] = *it;
    }
    FExpandingInfos->AddItem(group.Level, group.GroupingValue, flags);
    savedAt[std::size_t(group.Level)] = i;
  }
}

void TcxCustomDataControllerInfo::RestoreStates(Integer savedStates) {
  TcxCustomDataController* controller = FDataController;
  const Boolean grouped = IsGrouped();
  const Boolean alwaysExpanded = controller->FOptions.Contains(dcoGroupsAlwaysExpanded);
  if (grouped && alwaysExpanded) {
    FDataGroups->ChangeAllExpanding(true);
    FExpandingFlag = true;
  }
  if (savedStates == 0) return;
  const Integer levelCount = FDataGroups->GetLevelCount();
  Boolean sameFields = FExpandingInfos->FieldCount() == FGroupingFieldList->Count();
  for (Integer i = 0; sameFields && i < FExpandingInfos->FieldCount(); ++i)
    sameFields = FExpandingInfos->GetField(i) == FGroupingFieldList->GetItem(i).Field;
  const Boolean selection =
      (savedStates & TcxDataExpandingInfos::essSelection) && FSelection && !controller->IsGridMode();
  if (!sameFields) {
    if (selection && FSelection->Count() > 0) FSelection->ClearAndNotify();
    return;
  }
  Boolean changed = false;
  if (selection)
    for (Integer i = FSelection->Count() - 1; i >= 0; --i) {
      const TcxDataSelectionItem& item = FSelection->GetItem(i);
      if (item.Level == -1 || item.Level != levelCount) {
        FSelection->DeleteItem(i);
        changed = true;
      }
    }
  std::vector<Integer> reselected;
  if (grouped && FExpandingInfos->Count() > 0) {
    TcxValueDefUnboundReader reader;
    std::unique_ptr<TcxDataControllerGroupLocateObject, orv::FreeDeleter> locate(
        new TcxDataControllerGroupLocateObject(controller));
    for (Integer k = 0; k < FExpandingInfos->Count(); ++k) {
      const TcxDataExpandingInfo& info = FExpandingInfos->GetItem(k);
      if (info.Level < 0 || info.Level >= levelCount) continue;
      // The values of shallower entries stay; deeper ones go.
      reader.Truncate(info.Level);
      reader.SetValue(FDataGroups->GetLevelField(info.Level)->GetValueDef(), info.Value);
      if (info.State == 0) continue;
      locate->SetLevel(info.Level);
      locate->ReadData(&reader);
      const Integer recordIndex = locate->FindRecordIndex();
      if (recordIndex == -1) continue;
      const Integer group = FDataGroups->GetGroupIndexByRecordListIndex(GetFilteredIndexOfRecord(recordIndex), info.Level);
      if (group == -1) continue;
      if ((savedStates & TcxDataExpandingInfos::essExpanding) && (info.State & TcxDataExpandingInfos::essExpanding))
        FDataGroups->GetItem(group)->Expanded = true;
      if (info.State & TcxDataExpandingInfos::essSelection) reselected.push_back(group);
    }
    if (!alwaysExpanded) FDataGroups->Renumber();
  }
  if (!selection) return;
  // Record entries take the data row of their record (removed when it is hidden); re-selected
  // groups take their group row.
  for (Integer i = FSelection->Count() - 1; i >= 0; --i) {
    TcxDataSelectionItem& item = FSelection->GetItemRef(i);
    const Integer row = GetRowIndexByRecordIndex(item.RecordIndex, false);
    if (row == -1) {
      FSelection->DeleteItem(i);
      changed = true;
    } else if (item.RowIndex != row) {
      item.RowIndex = row;
      changed = true;
    }
  }
  // Group entries were all dropped above; a group located twice is selected once.
  std::sort(reselected.begin(), reselected.end());
  reselected.erase(std::unique(reselected.begin(), reselected.end()), reselected.end());
  for (const Integer group : reselected) {
    if (!FDataGroups->IsVisible(group)) continue;
    FSelection->AddItem(-1, FDataGroups->GetItemRef(group).RowIndex, group, -1);
    changed = true;
  }
  FSelection->SortByRowIndex();
  if (FSelection->GetAnchorRowIndex() != -1 && !FSelection->IsRowSelected(FSelection->GetAnchorRowIndex()))
    FSelection->ClearAnchor();
  if (changed) AddChanges(ricSelection);
}

void TcxCustomDataControllerInfo::RecomputeSelectionRows() {
  // In grid mode the selection is held by dataset bookmarks, not by records of the buffer.
  if (!FSelection || FSelection->Count() == 0 || FDataController->IsGridMode()) return;
  Boolean changed = false;
  for (Integer i = FSelection->Count() - 1; i >= 0; --i) {
    TcxDataSelectionItem& item = FSelection->GetItemRef(i);
    Integer row = -1;
    if (item.Level == -1) {
      if (item.RecordIndex >= 0 && item.RecordIndex < FDataGroups->GetCount() && FDataGroups->IsVisible(item.RecordIndex))
        row = FDataGroups->GetItemRef(item.RecordIndex).RowIndex;
    } else {
      row = GetRowIndexByRecordIndex(item.RecordIndex, false);
    }
    if (row == -1) {
      FSelection->DeleteItem(i);
      changed = true;
    } else if (item.RowIndex != row) {
      item.RowIndex = row;
      changed = true;
    }
  }
  if (!changed) return;
  FSelection->SortByRowIndex();
  if (FSelection->GetAnchorRowIndex() != -1 && !FSelection->IsRowSelected(FSelection->GetAnchorRowIndex()))
    FSelection->ClearAnchor();
  AddChanges(ricSelection);
}

Integer TcxCustomDataControllerInfo::RowRecordIndex(Integer rowIndex) const {
  if (!IsGrouped()) return FRecordList[std::size_t(rowIndex)];
  return GetFilteredRecordIndex(FDataGroups->GetRowInfo(rowIndex).RecordListIndex);
}

Integer TcxCustomDataControllerInfo::FocusedRecordRow(Boolean makeVisible) {
  const Integer recordIndex = FFocusingInfo->GetRecordIndex();
  const Integer position = recordIndex < 0 ? -1 : GetFilteredIndexOfRecord(recordIndex);
  if (position == -1) return -1;
  if (!IsGrouped()) return position;
  const Integer levelCount = FDataGroups->GetLevelCount();
  const Integer deepest = FDataGroups->GetDeepestGroupByRecordListIndex(position);
  if (deepest == -1) return -1;
  Integer level = std::min(FFocusingInfo->GetLevel(), levelCount);
  if (makeVisible) {
    if (level < levelCount && position == FDataGroups->GetItemRef(deepest).First) {
      // The record opens its group: the group row of the focusing level (or, without one, the
      // outermost group the record opens) shows it.
      Integer group = deepest;
      for (;;) {
        const Integer parent = FDataGroups->GetParentIndex(group);
        if (parent == -1 || (level != -1 && FDataGroups->GetLevel(group) <= level) ||
            FDataGroups->GetFirstRecordListIndex(parent) != position)
          break;
        group = parent;
      }
      if (FDataGroups->MakeVisible(group, false)) ExpandingChanged();
      return FDataGroups->GetItemRef(group).RowIndex;
    }
    if (FDataGroups->MakeVisible(deepest, true)) ExpandingChanged();
    const TcxDataGroupInfo& group = FDataGroups->GetItemRef(deepest);
    return group.RowIndex + position - group.First + 1;
  }
  const TcxDataGroupInfo& group = FDataGroups->GetItemRef(deepest);
  const Boolean visible = FDataGroups->IsVisible(deepest);
  if (level == levelCount) {
    if (visible && group.Expanded) return group.RowIndex + position - group.First + 1;
    level = levelCount - 1;
  }
  if (level < 0) return visible ? group.RowIndex : -1;
  Integer index = deepest;
  while (index != -1 && FDataGroups->GetLevel(index) > level) index = FDataGroups->GetParentIndex(index);
  return index == -1 ? -1 : FDataGroups->GetItemRef(index).RowIndex;
}

void TcxCustomDataControllerInfo::CheckFocusingAfterRebuild() {
  const Integer row = FFocusingInfo->GetRowIndex();
  const Integer recordIndex = FFocusingInfo->GetRecordIndex();
  const Integer count = GetRowCount();
  // Lost: the focused row lies beyond the rows, shows another record (or, grouped, the same
  // record at another level), or no row is focused while the focused record (the dataset
  // cursor's, for a controller that follows one) has a row.
  Boolean lost;
  if (row >= count)
    lost = true;
  else if (row >= 0)
    lost = RowRecordIndex(row) != recordIndex ||
           (IsGrouped() && FFocusingInfo->GetLevel() != -1 && GetRowInfo(row).Level != FFocusingInfo->GetLevel());
  else
    lost = recordIndex >= 0;
  if (lost) ChangeFocusedRow(FocusedRecordRow(true), true);
  if (FPrevFocusingInfo->GetRowIndex() >= count) FPrevFocusingInfo->SetRowIndex(-1);
  TcxCustomDataController* controller = FDataController;
  if (controller->FFilterChanged && GetFocusedRowIndex() == -1 && !controller->FNewItemRowFocused &&
      controller->GetProvider()->GetLocateCount() == 0) {
    controller->FFilterChanged = false;
    FFocusingInfo->Clear();
    ChangeFocusedRow(0, true);
  }
}

void TcxCustomDataControllerInfo::MoveFocusAfterCollapse() {
  const Integer row = FocusedRecordRow(false);
  if (row == GetFocusedRowIndex()) return;
  if (FDataController->IsSmartRefresh()) FFocusingInfo->Clear();
  // Not forced: a controller that follows a dataset moves its cursor onto the group row's record.
  ChangeFocusedRow(row, false);
}

void TcxCustomDataControllerInfo::FocusTopRowAfterSorting() {
  TcxCustomDataController* controller = FDataController;
  if (!controller->FOptions.Contains(dcoFocusTopRowAfterSorting) || controller->FInNotify) return;
  if (!controller->FGroupingChanged && !controller->FSortingChanged && !controller->FJustLoaded) return;
  controller->FJustLoaded = false;
  FFocusingInfo->Clear();
  // A controller that follows a dataset's cursor takes its focused record from the cursor: the
  // cursor goes to the first row's record, as when the user focuses that row.
  TcxCustomDataProvider* provider = controller->GetProvider();
  const Boolean followsCursor = provider->HasOpenDataSet() && provider->IsSyncMode() && !controller->IsGridMode();
  ChangeFocusedRow(0, !followsCursor);
  ClearSelection();
}

void TcxCustomDataControllerInfo::Update() {
  TcxCustomDataController* controller = FDataController;
  FInUpdate = true;
  auto finish = [this, controller] {
    FExpandingInfos->Clear();
    if (FExpandingFlag) RecomputeSelectionRows();
    FExpandingFlag = false;
    if (FChanges & (ricSorting | ricExpanding)) controller->RereadPrevSelection();
    FInUpdate = false;
    ReportChanges();
  };
  // Whether the record list was rebuilt or reordered, and whether the groups were built on it.
  Boolean listChanged = false, groupsBuilt = false;
  try {
    // Grouped rows need every record: a grid-mode controller switches to a full load and back.
    const Boolean wasGridMode = controller->IsGridMode();
    const Boolean loadedAll = controller->GetProvider()->GetLoadAllNeeded();
    controller->GetProvider()->SetLoadAllNeeded(FGroupingFieldList->Count() > 0);
    if (controller->IsGridMode() != wasGridMode) {
      controller->RebuildStructure();
      AddChanges(ricRecordList);
    } else if (controller->IsDetailTemplate() && loadedAll != controller->GetProvider()->GetLoadAllNeeded()) {
      // The details read their master's records otherwise now (all of them, or a buffer at a
      // time): the master asks again which of its records have details.
      if (TcxCustomDataController* master = controller->GetMasterDataController()) master->ResetDetailHasChildren();
    }
    // Another sorting-by-summary item: a resort, after which the engine orders the groups again;
    // the groups are rebuilt (and their summaries taken anew) only when no engine orders them.
    if (controller->FSortingBySummaryChanged) {
      AddChanges(ricSorting);
      if (!IsSortingBySummary()) AddChanges(ricGrouping | ricSummary);
    }
    TComponent* owner = controller->GetOwnerComponent();
    TcxDataSummary* summary = controller->FindSummary();
    const Boolean summaries = summary && (FChanges & ricSummary) && !controller->IsDestroying() &&
                              !(owner && owner->GetComponentState().Contains(csReading));
    const Integer savedStates = SaveStates();
    listChanged = (FChanges & (ricRecordList | ricGrouping | ricSorting)) != 0;
    if (FChanges & ricRecordList) {
      RebuildRecordList();
      FilterRecordList();
    }
    // The footer does not depend on the order; with selection-based options it waits for the
    // selection to be restored.
    if (summaries && !summary->HasSelectionOptions()) summary->CalculateFooter();
    if (FChanges & (ricGrouping | ricSorting)) SortRecordList();
    if (listChanged) RebuildPositions();
    if (FChanges & ricGrouping) {
      controller->NotifyControl(new TcxGroupingChangingInfo);
      BuildGroups();
    }
    groupsBuilt = true;
    if (FChanges & (ricGrouping | ricSorting)) FocusTopRowAfterSorting();
    RestoreStates(savedStates);
    CheckFocusingAfterRebuild();
    // A bookmarked record that no longer has a row (filtered out, or gone) loses the bookmark.
    controller->CheckBookmark(-1);
    if (summaries) {
      if (summary->HasSelectionOptions()) summary->CalculateFooter();
      summary->CalculateGroupsAndNotify();
    }
    if ((summaries || (FChanges & (ricGrouping | ricSorting))) && IsSortingBySummary()) {
      // The engine reorders the groups; the focus and the selection follow them.
      std::unique_ptr<TcxSortingBySummaryEngine, orv::FreeDeleter> engine(
          controller->GetSortingBySummaryEngineClass().Create(this));
      engine->Sort();
      engine.reset();
      FExpandingFlag = true;
      // Group rows are selected by their place in the group list, which the engine changed:
      // the saved states find each group again by its values.
      RestoreStates(savedStates);
      CheckFocusingAfterRebuild();
      controller->CheckBookmark(-1);
    }
  } catch (...) {
    if (listChanged) {
      // A failed step (a comparison handler that raised, say) left the list filtered but
      // perhaps not ordered: the rows stay those of the list, each record found in its own row.
      // Groups not made on this list would point at other records; they go until the next
      // rebuild makes them again.
      RebuildPositions();
      if (!groupsBuilt) FDataGroups->Clear();
      // A focused row beyond the rows left is no row; the focused record is found again by the
      // next rebuild.
      if (FFocusingInfo->GetRowIndex() >= GetRowCount()) FFocusingInfo->SetRowIndex(-1);
      if (FPrevFocusingInfo->GetRowIndex() >= GetRowCount()) FPrevFocusingInfo->SetRowIndex(-1);
    }
    finish();
    throw;
  }
  finish();
}

void TcxCustomDataControllerInfo::ReportChanges() {
  const Word changes = FChanges;
  FChanges = 0;
  TcxCustomDataController* controller = FDataController;
  Word bits = 0;
  if (changes & (ricSorting | ricLayout)) bits |= TcxCustomDataController::dccLayout;
  if (changes & (ricRecordList | ricGrouping | ricExpanding | ricRecordValues)) bits |= TcxCustomDataController::dccData;
  if (changes & (ricFocusedRow | ricCheckFocusedRow | ricRecheckFocus)) bits |= TcxCustomDataController::dccFocus;
  if (changes & ricSelection) bits |= TcxCustomDataController::dccSelection;
  if (changes & ricSummary) bits |= TcxCustomDataController::dccSummary;
  if (controller->FGroupingChanged) bits |= TcxCustomDataController::dccGrouping;
  if (controller->FSortingChanged) bits |= TcxCustomDataController::dccSorting;
  controller->FGroupingChanged = false;
  controller->FSortingChanged = false;
  controller->FFilterChanged = false;
  controller->FSortingBySummaryChanged = false;
  controller->FJustLoaded = false;
  // Values changed in place, and nothing else that a view shows beside the records' own cells.
  TcxDataSummary* summary = controller->FindSummary();
  const Boolean summariesShown =
      (changes & ricSummary) && summary &&
      (summary->GetFooterSummaryItems()->Count() > 0 || summary->GetDefaultGroupSummaryItems()->Count() > 0 ||
       summary->GetSummaryGroups()->GetCount() > 0);
  controller->FNextDataChangeInPlace =
      (changes & ricRecordValues) && !(changes & (ricRecordList | ricGrouping | ricSorting | ricExpanding | ricLayout)) &&
      !summariesShown;
  controller->Change(bits);
}

// ---- Rows ----

Integer TcxCustomDataControllerInfo::GetRowCount() const {
  return IsGrouped() ? FDataGroups->GetRowCount() : Integer(FRecordList.size());
}

void TcxCustomDataControllerInfo::CheckRowIndex(Integer rowIndex) const {
  if (rowIndex < 0 || rowIndex >= GetRowCount()) RaiseControllerError(cxSDataRowIndexError);
}

TcxRowInfo TcxCustomDataControllerInfo::GetRowInfo(Integer rowIndex) const {
  CheckRowIndex(rowIndex);
  TcxRowInfo info;
  if (IsGrouped()) {
    info = FDataGroups->GetRowInfo(rowIndex);
    info.RecordIndex = GetFilteredRecordIndex(info.RecordListIndex);
    return info;
  }
  info.Level = 0;
  info.RecordListIndex = rowIndex;
  info.RecordIndex = FRecordList[std::size_t(rowIndex)];
  return info;
}

Integer TcxCustomDataControllerInfo::GetRowIndexByRecordIndex(Integer recordIndex, Boolean makeVisible) {
  const Integer position = GetFilteredIndexOfRecord(recordIndex);
  if (position == -1 || !IsGrouped()) return position;
  const Integer group = FDataGroups->GetDeepestGroupByRecordListIndex(position);
  if (group == -1) return -1;
  if (makeVisible) {
    if (FDataGroups->MakeVisible(group, true)) ExpandingChanged();
  } else if (!FDataGroups->GetItemRef(group).Expanded || !FDataGroups->IsVisible(group)) {
    return -1;
  }
  const TcxDataGroupInfo& info = FDataGroups->GetItemRef(group);
  return info.RowIndex + position - info.First + 1;
}

Integer TcxCustomDataControllerInfo::GetNearestRowIndex(Integer rowIndex) const {
  CheckRowIndex(rowIndex);
  const Integer count = GetRowCount();
  if (!IsGrouped()) return rowIndex + 1 < count ? rowIndex + 1 : rowIndex - 1;
  const Integer level = GetRowInfo(rowIndex).Level;
  if (rowIndex + 1 < count && GetRowInfo(rowIndex + 1).Level == level) return rowIndex + 1;
  if (rowIndex - 1 >= 0 && GetRowInfo(rowIndex - 1).Level == level) return rowIndex - 1;
  if (rowIndex + 1 >= count) return rowIndex - 1 >= 0 ? rowIndex - 1 : rowIndex;
  return rowIndex + 1;
}

Integer TcxCustomDataControllerInfo::GetFilteredRecordIndex(Integer index) const {
  return index >= 0 && index < GetFilteredRecordCount() ? FRecordList[std::size_t(index)] : -1;
}

Integer TcxCustomDataControllerInfo::GetFilteredIndexOfRecord(Integer recordIndex) const {
  if (recordIndex < 0 || std::size_t(recordIndex) >= FRecordPositions.size()) return -1;
  const Integer position = FRecordPositions[std::size_t(recordIndex)];
  // Records added or deleted since the last rebuild are not rows yet.
  return position >= 0 && position < GetFilteredRecordCount() && FRecordList[std::size_t(position)] == recordIndex ? position : -1;
}

// ---- Focus ----

Integer TcxCustomDataControllerInfo::GetFocusedRecordIndex() const {
  const Integer row = FFocusingInfo->GetRowIndex();
  return row >= 0 && row < GetRowCount() ? RowRecordIndex(row) : -1;
}

void TcxCustomDataControllerInfo::ChangeFocusedRow(Integer rowIndex, Boolean force) {
  rowIndex = std::clamp<Integer>(rowIndex, -1, GetRowCount() - 1);
  if (rowIndex == FFocusingInfo->GetRowIndex()) return;
  struct Flag {
    Boolean& Value;
    Boolean Saved;
    ~Flag() { Value = Saved; }
  } focusing{FFocusing, FFocusing};
  FFocusing = true;
  // A series of moves reports its first previous row.
  if (!(FChanges & ricFocusedRow)) FPrevFocusingInfo->Assign(FFocusingInfo);
  Boolean allowed = force;
  if (!allowed) {
    Flag inCanFocus{FInCanFocus, FInCanFocus};
    FInCanFocus = true;
    allowed = FDataController->CanFocusRecord(rowIndex >= 0 ? RowRecordIndex(rowIndex) : -1);
  }
  if (allowed) {
    FDataController->FocusedRowChanging(rowIndex);
    FFocusingInfo->SetRowIndex(rowIndex);
  }
  const Integer count = GetRowCount();
  if (FFocusingInfo->GetRowIndex() >= count) FFocusingInfo->SetRowIndex(-1);
  if (FPrevFocusingInfo->GetRowIndex() >= count) FPrevFocusingInfo->SetRowIndex(-1);
  if (allowed || FPrevFocusingInfo->GetRowIndex() != -1) {
    FFocusingInfo->UpdateFromRow();
    const Integer recordIndex = FFocusingInfo->GetRecordIndex();
    const Integer row = FFocusingInfo->GetRowIndex();
    if (recordIndex >= 0 && (row < 0 || RowRecordIndex(row) != recordIndex)) FFocusingInfo->SetRowIndex(FocusedRecordRow(true));
  }
  if (!FFocusingInfo->IsEqual(FPrevFocusingInfo)) {
    AddChanges(ricFocusedRow | ricRecheckFocus);
    // A single-selection summary counts the focused record.
    if (TcxDataSummary* summary = FDataController->FindSummary();
        summary && summary->HasSelectionOptions() && FDataController->IsSingleSelectMode())
      AddChanges(ricSummary);
    // The focus moving to another row leaves the new-item row: the flag is cleared and its
    // change reported, so that edits go to the focused row and views repaint both rows.
    if (FDataController->FNewItemRowFocusingChanged || FDataController->FNewItemRowFocused) {
      FPrevFocusingInfo->SetChanged(true);
      FDataController->FNewItemRowFocusingChanged = false;
      FDataController->FNewItemRowFocused = false;
    }
    FDataController->FocusedRecordChanged(FPrevFocusingInfo->GetRecordIndex(), FFocusingInfo->GetRecordIndex());
    FDataController->SetFocusedSelected(true);
  }
}

void TcxCustomDataControllerInfo::ChangeFocusedRowIndex(Integer rowIndex) {
  FDataController->BeginUpdate();
  try {
    ChangeFocusedRow(rowIndex, false);
  } catch (...) {
    FDataController->EndUpdate();
    throw;
  }
  FDataController->EndUpdate();
}

void TcxCustomDataControllerInfo::ChangeExpanding(Integer rowIndex, Boolean expanded, Boolean recursive) {
  CheckRowIndex(rowIndex);
  TcxCustomDataController* controller = FDataController;
  if (!IsGrouped() || controller->FOptions.Contains(dcoGroupsAlwaysExpanded)) return;
  TcxDataGroupInfo* info;
  const Integer group = FDataGroups->FindByRowIndex(rowIndex, info);
  if (group == -1) return;
  controller->BeginUpdate();
  ScopeExit unlock{[controller] { controller->EndUpdate(); }};
  if (!expanded) {
    // A pending edit of a record that the collapse hides is finished first.
    const Integer focused = GetFocusedRowIndex();
    if (focused > rowIndex) {
      const Integer focusedGroup = FDataGroups->FindRowGroup(focused);
      if (focusedGroup >= group && focusedGroup <= FDataGroups->GetSubtreeEnd(group)) controller->CheckBrowseMode();
    }
  }
  FDataGroups->ChangeExpanding(rowIndex, expanded, recursive);
  ExpandingChanged();
  if (!expanded) MoveFocusAfterCollapse();
}

void TcxCustomDataControllerInfo::AllExpandingChanged(Boolean expanded) {
  TcxCustomDataController* controller = FDataController;
  if (!IsGrouped() || controller->FOptions.Contains(dcoGroupsAlwaysExpanded)) return;
  controller->BeginUpdate();
  ScopeExit unlock{[controller] { controller->EndUpdate(); }};
  if (!expanded && GetFocusedRowIndex() != -1 && GetRowInfo(GetFocusedRowIndex()).Level > 0) controller->CheckBrowseMode();
  FDataGroups->ChangeAllExpanding(expanded);
  ExpandingChanged();
  if (!expanded) MoveFocusAfterCollapse();
}

void TcxCustomDataControllerInfo::FullCollapse() { AllExpandingChanged(false); }

void TcxCustomDataControllerInfo::FullExpand() { AllExpandingChanged(true); }

// ---- Selection ----

TcxDataSelection* TcxCustomDataControllerInfo::GetSelection() {
  if (!FSelection) {
    FSelection = FDataController->GetSelectionClass().Create(FDataController);
    FSelection->SetOnChanged(TNotifyEvent(this, &TcxCustomDataControllerInfo::SelectionChanged));
  }
  return FSelection;
}

void TcxCustomDataControllerInfo::CheckSelection() {
  if (!FSelection || FSelection->Count() == 0) return;
  TcxCustomDataController* controller = FDataController;
  const Integer count = controller->GetRecordCount();
  // A grid-mode selection names records by bookmark, not by buffer row: only records gone
  // altogether (a rebuild, a switch into grid mode) drop it.
  if (controller->IsGridMode()) {
    if (count == 0) {
      FSelection->ClearAndNotify();
      CheckUpdate();
    }
    return;
  }
  // Records with keys find their selection entries again after a reload (the saved keys put
  // each entry on its record's new index), so entries beyond the new record count stay.
  const Boolean foundByKeys = controller->HasRecordKeys() && !controller->IsSmartRefresh() && !controller->IsProviderMode();
  if (count == 0) {
    FSelection->ClearAndNotify();
  } else if (!foundByKeys) {
    Boolean removed = false;
    for (Integer i = FSelection->Count() - 1; i >= 0; --i) {
      const TcxDataSelectionItem& item = FSelection->GetItem(i);
      if (item.Level != -1 && item.RecordIndex >= count) {
        FSelection->DeleteItem(i);
        removed = true;
      }
    }
    if (removed) AddChanges(ricSelection);
  }
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ChangeRowSelection(Integer rowIndex, Boolean select) {
  CheckRowIndex(rowIndex);
  TcxDataSelection* selection = GetSelection();
  Integer position;
  const Boolean selected = selection->FindByRowIndex(rowIndex, position);
  if (selected && !select) {
    selection->Delete(position);
  } else if (!selected && select && FDataController->CanSelectRow(rowIndex)) {
    const TcxRowInfo info = GetRowInfo(rowIndex);
    if (IsGrouped() && info.Level < FDataGroups->GetLevelCount())
      selection->AddAndNotify(position, rowIndex, FDataGroups->FindRowGroup(rowIndex), -1);
    else
      selection->AddAndNotify(position, rowIndex, info.RecordIndex, info.Level);
  }
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ClearSelection() {
  if (FSelection && FSelection->Count() > 0) FSelection->ClearAndNotify();
  CheckUpdate();
}

Integer TcxCustomDataControllerInfo::GetSelectedCount() const { return FSelection ? FSelection->Count() : 0; }

Integer TcxCustomDataControllerInfo::GetSelectedRowIndex(Integer index) const {
  return FSelection && index >= 0 && index < FSelection->Count() ? FSelection->GetItem(index).RowIndex : -1;
}

Boolean TcxCustomDataControllerInfo::IsRowSelected(Integer rowIndex) const {
  CheckRowIndex(rowIndex);
  return FSelection && FSelection->IsRowSelected(rowIndex);
}

// ==== Groups interface =======================================================================

TcxDataGroups* TcxDataControllerGroups::DataGroups() { return FDataController->GetDataControllerInfo()->GetDataGroups(); }

void TcxDataControllerGroups::ChangeExpanding(Integer rowIndex, Boolean expanded, Boolean recursive) {
  FDataController->GetDataControllerInfo()->ChangeExpanding(rowIndex, expanded, recursive);
}

void TcxDataControllerGroups::ChangeGroupIndex(Integer itemIndex, Integer groupIndex) {
  TcxCustomDataField* field = FDataController->GetItemField(itemIndex);
  if (GetFieldGroupingLevel(field) == groupIndex) return;
  FDataController->PostEditing();
  FDataController->FGroupingChanged = true;
  FDataController->GetDataControllerInfo()->ChangeGrouping(field, groupIndex);
}

void TcxDataControllerGroups::ClearGrouping() {
  if (GetGroupingLevelCount() == 0) return;
  FDataController->PostEditing();
  FDataController->FGroupingChanged = true;
  FDataController->GetDataControllerInfo()->ClearGrouping();
}

void TcxDataControllerGroups::FullCollapse() { FDataController->GetDataControllerInfo()->FullCollapse(); }

void TcxDataControllerGroups::FullExpand() { FDataController->GetDataControllerInfo()->FullExpand(); }

Boolean TcxDataControllerGroups::IsRowInGroup(Integer rowIndex, Integer groupRowIndex) {
  TcxDataGroups* groups = DataGroups();
  if (groups->GetCount() == 0) return false;
  const Integer group = groups->FindRowGroup(rowIndex);
  const Integer parent = groups->FindRowGroup(groupRowIndex);
  if (group == -1 || parent == -1) return false;
  if (group == parent) return true;
  return groups->GetLevel(group) > groups->GetLevel(parent) && group > parent && group <= groups->GetSubtreeEnd(parent);
}

void TcxDataControllerGroups::CollectRecordIndexes(std::vector<Integer>& list, Integer dataGroupIndex) {
  TcxDataGroups* groups = DataGroups();
  if (dataGroupIndex < 0 || dataGroupIndex >= groups->GetCount()) return;
  // The records of each deepest group under it, in the order of its groups: groups ordered by
  // their summaries no longer lie in the order of their records, so the records of a group
  // are not one stretch of the record list.
  const Integer deepest = groups->GetLevelCount() - 1;
  for (Integer index = dataGroupIndex, end = groups->GetSubtreeEnd(dataGroupIndex); index <= end; ++index) {
    const TcxDataGroupInfo* group = groups->GetItem(index);
    if (group->Level != deepest) continue;
    for (Integer position = group->First; position <= group->Last; ++position)
      list.push_back(FDataController->GetFilteredRecordIndex(position));
  }
}

void TcxDataControllerGroups::CollectRowRecordIndexes(std::vector<Integer>& list, Integer rowIndex) {
  CollectRecordIndexes(list, GetRowDataGroup(rowIndex));
}

Integer TcxDataControllerGroups::GetChildCount(Integer dataGroupIndex) { return DataGroups()->GetChildCount(dataGroupIndex); }

Integer TcxDataControllerGroups::GetChildDataGroupIndex(Integer dataGroupIndex, Integer childIndex) {
  return DataGroups()->GetChildIndex(dataGroupIndex, childIndex);
}

Integer TcxDataControllerGroups::GetChildRecordIndex(Integer dataGroupIndex, Integer childIndex) {
  const Integer position = DataGroups()->GetChildRecordListIndex(dataGroupIndex, childIndex);
  return position == -1 ? -1 : FDataController->GetFilteredRecordIndex(position);
}

Integer TcxDataControllerGroups::GetRowDataGroup(Integer rowIndex) {
  if (rowIndex < 0 || rowIndex >= FDataController->GetRowCount()) return -1;
  return DataGroups()->FindRowGroup(rowIndex);
}

Integer TcxDataControllerGroups::GetFieldGroupingLevel(TcxCustomDataField* field) {
  return FDataController->GetDataControllerInfo()->GetGroupingFieldList()->IndexOf(field);
}

Integer TcxDataControllerGroups::GetGroupingLevelCount() {
  return FDataController->GetDataControllerInfo()->GetGroupingFieldList()->Count();
}

Integer TcxDataControllerGroups::GetLevelItemIndex(Integer level) {
  return FDataController->GetDataControllerInfo()->GetGroupingFieldList()->GetItem(level).Field->GetIndex();
}

Integer TcxDataControllerGroups::GetItemGroupIndex(Integer itemIndex) {
  return GetFieldGroupingLevel(FDataController->GetItemField(itemIndex));
}

Integer TcxDataControllerGroups::GetLevel(Integer dataGroupIndex) { return DataGroups()->GetLevel(dataGroupIndex); }
