// The cxDBData unit, continued: the grid mode of a dataset-bound controller (a buffer of the
// dataset's records around the current one) and its bookmark selection.

#include "components/data/cxDBData.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "components/data/cxDataConsts.h"
#include "components/foundation/cxClasses.h"
#include "platform/dataset/Params.h"
#include "platform/forms/Published.h"

// ==== Grid mode ==============================================================================

namespace {

// Puts the dataset on a bookmarked record; False when it cannot stand there. A record a filter
// hides keeps a valid bookmark, but going to it raises or leaves the dataset on another record.
Boolean StandOn(TDataSet* dataSet, const TBookmarkStr& bookmark) {
  try {
    dataSet->SetBookmarkStr(bookmark);
  } catch (const EDatabaseError&) {
    return false;
  }
  return dataSet->CompareBookmarks(dataSet->GetBookmarkStr(), bookmark) == 0;
}

}  // namespace

Integer TcxDBDataController::GetEffectiveFocusedRecordIndex() {
  if (!IsGridMode()) return inherited::GetEffectiveFocusedRecordIndex();
  return GetDBProvider()->GetDBDataLink()->GetActiveRecord();
}

Boolean TcxDBDataController::IsDataChangeLocked() {
  if (inherited::IsDataChangeLocked()) return true;
  TDataSet* dataSet = GetDataSet();
  return IsGridMode() && dataSet && dataSet->GetState() == dsInsert;
}

TBookmarkStr TcxDBDataController::GetRowBookmark(Integer rowIndex) {
  if (!IsGridMode()) return TBookmarkStr();
  TcxDBDataLink* link = GetDBProvider()->GetDBDataLink();
  const Integer active = link->GetActiveRecord();
  link->SetActiveRecord(GetRowInfo(rowIndex).RecordIndex);
  TBookmarkStr bookmark;
  try {
    bookmark = GetDataSet()->GetBookmarkStr();
  } catch (...) {
    link->SetActiveRecord(active);
    throw;
  }
  link->SetActiveRecord(active);
  return bookmark;
}

Variant TcxDBDataController::GetRowID(Integer rowIndex) {
  if (!IsGridMode() || rowIndex < 0) return inherited::GetRowID(rowIndex);
  return Variant(GetRowBookmark(rowIndex));
}

Boolean TcxDBDataController::SearchInGridMode(const AnsiString& text, Boolean forward, Boolean fromNext) {
  TDataSet* dataSet = GetDataSet();
  TcxDBDataProvider* provider = GetDBProvider();
  if (!dataSet || !dataSet->GetActive() || provider->IsEditing() || (dataSet->GetBOF() && dataSet->GetEOF())) return false;
  TcxDataControllerSearch* search = GetSearch();
  const Integer itemIndex = search->GetItemIndex();
  TField* field = itemIndex == -1 ? nullptr : GetItemField(itemIndex);
  if (!field) return false;
  // The text the item shows for the dataset's current record: while the search object is locked
  // a record outside the buffer (the new-item record here) reads the current record.
  auto matches = [&] {
    return TextMatchesSearch(GetSearchDisplayText(GetNewItemRecordIndex(), itemIndex), text, true);
  };
  search->Lock();
  Boolean found = false;
  try {
    found = SearchDataSet(dataSet, matches, forward, fromNext);
  } catch (...) {
    search->Unlock();
    throw;
  }
  search->Unlock();
  if (found) SelectFocusedRow();
  return found;
}

Boolean TcxDBDataController::SearchDataSet(TDataSet* dataSet, const std::function<Boolean()>& matches, Boolean forward,
                                           Boolean fromNext) {
  TcxDBDataProvider* provider = GetDBProvider();
  Boolean found = false;
  if (!fromNext && matches()) {
    found = true;
    CheckFocusedRow();
  } else {
    provider->Freeze();
    try {
      provider->SavePos();
      const TBookmarkStr start = dataSet->GetBookmarkStr();
      TBookmarkStr stop;
      Boolean stopSet = false, ended = false;
      // One step; at the end the search wraps (from the current record) or ends (from the next).
      auto step = [&] {
        if (forward)
          dataSet->Next();
        else
          dataSet->Prior();
        if (forward ? dataSet->GetEOF() : dataSet->GetBOF()) {
          if (fromNext) {
            ended = true;
          } else if (forward) {
            dataSet->First();
          } else {
            dataSet->Last();
          }
          if (!stopSet) {
            stop = start;
            stopSet = true;
          }
        }
      };
      if (fromNext) step();
      while (!ended) {
        if (stopSet && dataSet->CompareBookmarks(dataSet->GetBookmarkStr(), stop) == 0) break;
        if (matches()) {
          found = true;
          break;
        }
        step();
      }
      if (!found) provider->RestorePos();
    } catch (...) {
      provider->Unfreeze();
      throw;
    }
    provider->Unfreeze();
    if (found) {
      // The rows show other records now: the one selected row is read again, so that its move
      // is not told as a change of the selection.
      RereadPrevSelection();
      Change(dccLayout);
    }
    DataLoaded();
  }
  return found;
}

void TcxDBDataController::ForEachRow(Boolean selectedRowsOnly, const TcxDataControllerEachRowProc& proc, Pointer data) {
  TDataSet* dataSet = GetDataSet();
  if (!IsGridMode() || !dataSet) {
    inherited::ForEachRow(selectedRowsOnly, proc, data);
    return;
  }
  if (selectedRowsOnly) {
    if (IsSingleSelectMode()) {
      const Integer row = GetFocusedRowIndex();
      // The focused row stands for the selection, whether or not it counts as selected now.
      if (row >= 0 && row < GetRowCount()) proc(data, row, GetRowInfo(row));
      return;
    }
    // Each selected bookmark becomes the dataset's record in turn, in the order of the records.
    // The list is kept in bookmark order, which a dataset need not keep its records in (a sorted
    // in-memory one hands out its bookmarks in the order its records were added): where the
    // record numbers order the records, they order the visit.
    TcxBookmarkList* list = static_cast<TcxDBDataSelection*>(GetSelection())->GetBookmarks();
    std::vector<TBookmarkStr> bookmarks;
    for (Integer i = 0; i < list->GetCount(); ++i) bookmarks.push_back(list->Get(i));
    if (bookmarks.size() > 1 && dataSet->IsRecNoOrdered()) {
      std::vector<std::pair<Integer, TBookmarkStr>> numbered;
      for (const TBookmarkStr& bookmark : bookmarks) {
        dataSet->SetBookmarkStr(bookmark);
        numbered.emplace_back(dataSet->GetRecNo(), bookmark);
      }
      std::stable_sort(numbered.begin(), numbered.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < numbered.size(); ++i) bookmarks[i] = numbered[i].second;
    }
    for (const TBookmarkStr& bookmark : bookmarks) {
      // A selected record that a filter hides cannot be stood on: it is passed over, and the
      // record the dataset stands on instead is not visited in its place.
      if (!StandOn(dataSet, bookmark)) continue;
      const Integer row = GetFocusedRowIndex();
      if (row >= 0 && row < GetRowCount()) proc(data, row, GetRowInfo(row));
    }
    return;
  }
  for (dataSet->First(); !dataSet->GetEOF(); dataSet->Next()) {
    const Integer row = GetFocusedRowIndex();
    if (row >= 0 && row < GetRowCount()) proc(data, row, GetRowInfo(row));
  }
}

Boolean TcxDBDataController::SetBookmark() {
  if (!IsGridMode()) return inherited::SetBookmark();
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return false;
  const TBookmarkStr bookmark = dataSet->GetBookmarkStr();
  if (FBookmark.empty() || dataSet->CompareBookmarks(bookmark, FBookmark) != 0) FBookmark = bookmark;
  return false;
}

void TcxDBDataController::ClearBookmark() {
  FBookmark.clear();
  inherited::ClearBookmark();
}

void TcxDBDataController::GotoBookmark() {
  if (!IsGridMode()) {
    inherited::GotoBookmark();
    return;
  }
  if (TDataSet* dataSet = GetDataSet(); dataSet && !FBookmark.empty()) {
    // A bookmarked record that a filter hides keeps a valid bookmark, but the dataset cannot
    // stand on it: the bookmark is given up, as a bookmarked record without a row is outside
    // grid mode, and the dataset goes back to its record.
    const TBookmarkStr back = dataSet->GetBookmarkStr();
    if (!StandOn(dataSet, FBookmark)) {
      dataSet->SetBookmarkStr(back);
      ClearBookmark();
    }
  }
  // The rows may show other records now (see Scroll).
  RereadPrevSelection();
}

Boolean TcxDBDataController::HasBookmark() {
  if (!IsGridMode()) return inherited::HasBookmark();
  return !FBookmark.empty();
}

Boolean TcxDBDataController::IsBookmarkRow(Integer rowIndex) {
  if (!IsGridMode()) return inherited::IsBookmarkRow(rowIndex);
  TDataSet* dataSet = GetDataSet();
  return !FBookmark.empty() && dataSet && dataSet->CompareBookmarks(GetRowBookmark(rowIndex), FBookmark) == 0;
}

Boolean TcxDBDataController::IsBookmarkAffected(Integer recordIndex) {
  if (!IsGridMode()) return inherited::IsBookmarkAffected(recordIndex);
  TDataSet* dataSet = GetDataSet();
  return !dataSet || !dataSet->BookmarkValid(FBookmark);
}

// ==== Bookmark selection =====================================================================

TcxDBDataSelection::TcxDBDataSelection(TcxCustomDataController* dataController)
    : TcxDataSelection(dataController), FBookmarks(new TcxBookmarkList) {}

void TcxDBDataSelection::BeforeDestruction() {
  FreeAndNil(FBookmarks);
  inherited::BeforeDestruction();
}

TcxDBDataController* TcxDBDataSelection::DBController() const {
  return static_cast<TcxDBDataController*>(GetDataController());
}

Boolean TcxDBDataSelection::InGridMode() const { return DBController()->IsGridMode(); }

const TBookmarkStr& TcxDBDataSelection::GetAnchorBookmark() const {
  if (!InGridMode()) throw EcxInvalidDataControllerOperation(GetLocalizedResourceString(&cxSDBNotInGridMode));
  return FAnchorBookmark;
}

void TcxDBDataSelection::ClearAnchor() {
  inherited::ClearAnchor();
  FAnchorBookmark.clear();
}

void TcxDBDataSelection::AddItem(Integer position, Integer rowIndex, Integer recordIndex, Integer level) {
  inherited::AddItem(position, rowIndex, recordIndex, level);
  if (!InGridMode() || FInSelectAll) return;
  FRangeAnchor.clear();
  const TBookmarkStr bookmark = DBController()->GetRowBookmark(rowIndex);
  if (position < 0 || position >= FBookmarks->GetCount())
    FBookmarks->Add(bookmark);
  else
    FBookmarks->Insert(position, bookmark);
}

void TcxDBDataSelection::ClearItems() {
  inherited::ClearItems();
  FBookmarks->Clear();
  FRangeAnchor.clear();
}

void TcxDBDataSelection::DeleteItem(Integer index) {
  inherited::DeleteItem(index);
  if (FInSelectAll || index >= FBookmarks->GetCount()) return;
  // The bookmark goes with its row out of grid mode too (the dataset let go, say): kept, it would
  // stand for a row of the next dataset that no item holds.
  FRangeAnchor.clear();
  TDataSet* dataSet = DBController()->GetDataSet();
  if (InGridMode() && !FAnchorBookmark.empty() && dataSet &&
      dataSet->CompareBookmarks(FBookmarks->Get(index), FAnchorBookmark) == 0)
    FAnchorBookmark.clear();
  FBookmarks->Delete(index);
}

Boolean TcxDBDataSelection::FindBookmark(const TBookmarkStr& bookmark, Integer& index) const {
  TDataSet* dataSet = DBController()->GetDataSet();
  Integer low = 0, high = FBookmarks->GetCount() - 1;
  while (low <= high && dataSet) {
    const Integer middle = (low + high) / 2;
    const Integer c = dataSet->CompareBookmarks(FBookmarks->Get(middle), bookmark);
    if (c == 0) {
      index = middle;
      return true;
    }
    if (c < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  index = low;
  return false;
}

Boolean TcxDBDataSelection::FindByRowIndex(Integer rowIndex, Integer& index) const {
  if (!InGridMode()) return inherited::FindByRowIndex(rowIndex, index);
  return FindBookmark(DBController()->GetRowBookmark(rowIndex), index);
}

void TcxDBDataSelection::SyncItemCount() {
  FInSelectAll = true;
  try {
    SetItemCount(FBookmarks->GetCount());
  } catch (...) {
    FInSelectAll = false;
    throw;
  }
  FInSelectAll = false;
}

Integer TcxDBDataSelection::CompareRecordOrder(const TBookmarkStr& bookmark1, const TBookmarkStr& bookmark2,
                                               Boolean& sure) {
  TDataSet* dataSet = DBController()->GetDataSet();
  // A dataset whose record numbers follow the order it shows its records in (a sequenced one, or
  // a filtered in-memory one, which numbers all its records) is ordered by them. Its bookmarks
  // need not follow that order: a sorted in-memory dataset keeps them in the order its records
  // were added.
  if (dataSet->IsRecNoOrdered()) {
    dataSet->SetBookmarkStr(bookmark1);
    const Integer recNo1 = dataSet->GetRecNo();
    dataSet->SetBookmarkStr(bookmark2);
    const Integer recNo2 = dataSet->GetRecNo();
    sure = recNo1 > 0 && recNo2 > 0;
    if (sure) return recNo1 < recNo2 ? -1 : (recNo1 > recNo2 ? 1 : 0);
  }
  sure = false;
  return dataSet->CompareBookmarks(bookmark1, bookmark2);
}

Boolean TcxDBDataSelection::AddCurrentBookmark() {
  const TBookmarkStr bookmark = DBController()->GetDataSet()->GetBookmarkStr();
  Integer index;
  if (FindBookmark(bookmark, index) || !GetDataController()->CanSelectRow(-1)) return false;
  FBookmarks->Insert(index, bookmark);
  return true;
}

// Runs `walk` over the dataset with the provider frozen and the dataset's position kept, then
// counts the selected bookmarks and tells the change; a walk that fails leaves nothing selected.
template <class TWalk>
void TcxDBDataSelection::WalkDataSet(TWalk walk) {
  TcxDBDataController* controller = DBController();
  TcxDBDataProvider* provider = controller->GetDBProvider();
  provider->Freeze();
  try {
    provider->SavePos();
    walk();
    SyncItemCount();
    provider->RestorePos();
  } catch (...) {
    FBookmarks->Clear();
    SyncItemCount();
    provider->Unfreeze();
    throw;
  }
  provider->Unfreeze();
  Changed();
  controller->DataLoaded();
}

Boolean TcxDBDataSelection::CheckBookmarks() {
  TDataSet* dataSet = DBController()->GetDataSet();
  if (!InGridMode() || !dataSet) return false;
  Boolean changed = false;
  if (!FAnchorBookmark.empty() && !dataSet->BookmarkValid(FAnchorBookmark)) {
    FAnchorBookmark.clear();
    changed = true;
  }
  for (Integer i = FBookmarks->GetCount() - 1; i >= 0; --i) {
    const TBookmarkStr bookmark = FBookmarks->Get(i);
    if (!bookmark.empty() && dataSet->BookmarkValid(bookmark)) continue;
    DeleteItem(i);
    changed = true;
  }
  if (changed) Changed();
  return changed;
}

void TcxDBDataSelection::SelectAll() {
  TcxDBDataController* controller = DBController();
  TDataSet* dataSet = controller->GetDataSet();
  if (!dataSet) return;
  WalkDataSet([&] {
    inherited::ClearItems();
    FBookmarks->Clear();
    FRangeAnchor.clear();
    std::vector<TBookmarkStr> bookmarks;
    for (dataSet->First(); !dataSet->GetEOF(); dataSet->Next())
      if (controller->CanSelectRow(-1)) bookmarks.push_back(dataSet->GetBookmarkStr());
    // The list is searched by bookmark; a dataset whose bookmarks do not follow the order of its
    // records (a sorted in-memory one) hands them out of that order.
    const auto before = [dataSet](const TBookmarkStr& a, const TBookmarkStr& b) {
      return dataSet->CompareBookmarks(a, b) < 0;
    };
    if (!std::is_sorted(bookmarks.begin(), bookmarks.end(), before))
      std::stable_sort(bookmarks.begin(), bookmarks.end(), before);
    for (const TBookmarkStr& bookmark : bookmarks) FBookmarks->Add(bookmark);
  });
}

void TcxDBDataSelection::SelectRange(const TBookmarkStr& bookmark1, const TBookmarkStr& bookmark2, Boolean keepSelection) {
  TDataSet* dataSet = DBController()->GetDataSet();
  if (!dataSet || (dataSet->GetState() == dsInsert && dataSet->GetEOF())) return;
  TcxDBDataController* controller = DBController();
  auto same = [dataSet](const TBookmarkStr& a, const TBookmarkStr& b) { return dataSet->CompareBookmarks(a, b) == 0; };
  // A range that moved by one record from the same anchor (Shift and an arrow key) gains or
  // loses one entry instead of being walked again; whether that applied. The anchor is the
  // first bookmark, the target the moving end. Only a list that the last range from this anchor
  // made is adjusted: one changed since (a town taken off with Ctrl, or added) may have gaps
  // inside the new range, which only a walk fills. The list is in bookmark order, which need not
  // be the order of the records (a sorted in-memory dataset): the entry dropped must be the
  // range's old end next to the target, and an added target must keep the list in order.
  auto nextTo = [&](const TBookmarkStr& bookmark, const TBookmarkStr& neighbour) {
    // The old end may be a record a filter hides since (its bookmark stays valid): the dataset
    // cannot stand on it, so it is next to nothing and the range is walked again.
    if (!StandOn(dataSet, bookmark)) return false;
    dataSet->Prior();
    if (same(dataSet->GetBookmarkStr(), neighbour)) return true;
    dataSet->SetBookmarkStr(bookmark);
    dataSet->Next();
    return same(dataSet->GetBookmarkStr(), neighbour);
  };
  auto adjust = [&](const TBookmarkStr& anchor, const TBookmarkStr& target) {
    const Integer count = FBookmarks->GetCount();
    const Integer order = dataSet->CompareBookmarks(target, anchor);
    if (order == 0) {
      FBookmarks->Clear();
      dataSet->SetBookmarkStr(target);
      if (controller->CanSelectRow(-1)) FBookmarks->Add(target);
      return true;
    }
    const Integer oldEnd = order > 0 ? count - 1 : 0;
    if (count >= 2 && same(FBookmarks->Get(order > 0 ? count - 2 : 1), target)) {
      if (!same(FBookmarks->Get(order > 0 ? 0 : count - 1), anchor)) return false;
      if (!same(FBookmarks->Get(oldEnd), FRangeTarget) || !nextTo(FRangeTarget, target)) return false;
      FBookmarks->Delete(oldEnd);
      return true;
    }
    dataSet->SetBookmarkStr(target);
    if (order > 0)
      dataSet->Prior();
    else
      dataSet->Next();
    if (!same(FBookmarks->Get(oldEnd), dataSet->GetBookmarkStr()) ||
        !same(FBookmarks->Get(order > 0 ? 0 : count - 1), anchor))
      return false;
    if (!same(FBookmarks->Get(oldEnd), FRangeTarget)) return false;
    const Integer beyond = dataSet->CompareBookmarks(target, FBookmarks->Get(oldEnd));
    if (beyond == 0 || (beyond > 0) != (order > 0)) return false;
    dataSet->SetBookmarkStr(target);
    if (controller->CanSelectRow(-1)) {
      if (order > 0)
        FBookmarks->Add(target);
      else
        FBookmarks->Insert(0, target);
    }
    return true;
  };
  // Two ends shown on rows of the buffer are ordered by their rows where the record numbers
  // cannot order them. The rows are read before the walk moves the dataset and with it the buffer.
  Integer row1 = -1, row2 = -1;
  if (!dataSet->IsRecNoOrdered())
    for (Integer row = 0; row < controller->GetRowCount() && (row1 < 0 || row2 < 0); ++row) {
      const TBookmarkStr bookmark = controller->GetRowBookmark(row);
      if (bookmark.empty()) continue;
      if (row1 < 0 && same(bookmark, bookmark1)) row1 = row;
      if (row2 < 0 && same(bookmark, bookmark2)) row2 = row;
    }
  WalkDataSet([&] {
    // An anchor whose record the dataset no longer shows (a filter hides it; its bookmark stays
    // valid) starts no range: the dataset cannot stand on it, so a walk from it would start
    // elsewhere (or fail). The target is selected alone and becomes the anchor, as where no
    // anchor is set.
    if (!StandOn(dataSet, bookmark1)) {
      if (!keepSelection) FBookmarks->Clear();
      dataSet->SetBookmarkStr(bookmark2);
      AddCurrentBookmark();
      FAnchorBookmark = bookmark2;
      FRangeAnchor = bookmark2;
      FRangeTarget = bookmark2;
      return;
    }
    const Boolean adjustable =
        !keepSelection && FBookmarks->GetCount() > 0 && !FRangeAnchor.empty() && same(FRangeAnchor, bookmark1);
    FRangeAnchor.clear();
    if (adjustable && adjust(bookmark1, bookmark2)) {
      FRangeAnchor = bookmark1;
      FRangeTarget = bookmark2;
      return;
    }
    Boolean sure = row1 >= 0 && row2 >= 0;
    const Boolean ordered = sure ? row1 <= row2 : CompareRecordOrder(bookmark1, bookmark2, sure) <= 0;
    const TBookmarkStr& first = ordered ? bookmark1 : bookmark2;
    const TBookmarkStr& last = ordered ? bookmark2 : bookmark1;
    if (!keepSelection) FBookmarks->Clear();
    // Selects from one end on to the other; whether the other end was met. The bookmarks added
    // are kept in `added` when asked.
    auto walk = [&](const TBookmarkStr& from, const TBookmarkStr& to, std::vector<TBookmarkStr>* added) {
      dataSet->SetBookmarkStr(from);
      while (!dataSet->GetEOF()) {
        if (AddCurrentBookmark() && added) added->push_back(dataSet->GetBookmarkStr());
        if (same(dataSet->GetBookmarkStr(), to)) return true;
        dataSet->Next();
      }
      return false;
    };
    // Bookmarks in the order of the records (a table file) make one walk; where they are not (a
    // sorted in-memory dataset that numbers no records) the walk from the wrong end runs out
    // before it meets the other one: what it added goes, and the range is walked the other way.
    std::vector<TBookmarkStr> added;
    if (!walk(first, last, sure ? nullptr : &added) && !sure) {
      for (const TBookmarkStr& bookmark : added) {
        Integer index;
        if (FindBookmark(bookmark, index)) FBookmarks->Delete(index);
      }
      walk(last, first, nullptr);
    }
    if (!keepSelection) {
      FRangeAnchor = bookmark1;
      FRangeTarget = bookmark2;
    }
  });
}

Integer TcxDBDataController::GetSelectedRowIndex(Integer index) {
  if (!IsGridMode() || IsSingleSelectMode()) return inherited::GetSelectedRowIndex(index);
  auto* selection = static_cast<TcxDBDataSelection*>(GetSelection());
  TDataSet* dataSet = GetDataSet();
  if (!dataSet || index < 0 || index >= selection->GetBookmarks()->GetCount() || GetRowCount() == 0) return -1;
  const TBookmarkStr bookmark = selection->GetBookmarks()->Get(index);
  // Only a bookmark within the buffer has a row. The buffer's ends cannot tell: a dataset may keep
  // its bookmarks in another order than its records (a sorted in-memory one, filtered or not).
  for (Integer row = 0; row < GetRowCount(); ++row)
    if (dataSet->CompareBookmarks(GetRowBookmark(row), bookmark) == 0) return row;
  return -1;
}

Integer TcxDBDataController::GetSelectionAnchorRowIndex() {
  return IsGridMode() ? -1 : inherited::GetSelectionAnchorRowIndex();
}

Boolean TcxDBDataController::IsSelectionAnchorSet() {
  if (!IsGridMode()) return inherited::IsSelectionAnchorSet();
  return !static_cast<TcxDBDataSelection*>(GetSelection())->GetAnchorBookmark().empty();
}

void TcxDBDataController::SelectAll() {
  if (!IsGridMode()) {
    inherited::SelectAll();
    return;
  }
  if (IsSingleSelectMode()) return;
  LockUpdate();
  try {
    static_cast<TcxDBDataSelection*>(GetSelection())->SelectAll();
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

void TcxDBDataController::SelectFromAnchor(Integer rowIndex, Boolean keepSelection) {
  if (!IsGridMode()) {
    inherited::SelectFromAnchor(rowIndex, keepSelection);
    return;
  }
  GetDataControllerInfo()->CheckRowIndex(rowIndex);
  auto* selection = static_cast<TcxDBDataSelection*>(GetSelection());
  if (selection->GetAnchorBookmark().empty() || IsSingleSelectMode()) return;
  LockUpdate();
  try {
    selection->SelectRange(selection->GetAnchorBookmark(), GetRowBookmark(rowIndex), keepSelection);
  } catch (...) {
    UnlockUpdate();
    throw;
  }
  UnlockUpdate();
}

void TcxDBDataController::SetSelectionAnchor(Integer rowIndex) {
  if (!IsGridMode()) {
    inherited::SetSelectionAnchor(rowIndex);
    return;
  }
  GetDataControllerInfo()->CheckRowIndex(rowIndex);
  static_cast<TcxDBDataSelection*>(GetSelection())->SetAnchorBookmark(GetRowBookmark(rowIndex));
}

TBookmarkStr TcxDBDataController::GetSelectedBookmark(Integer index) {
  if (!IsGridMode()) throw EcxInvalidDataControllerOperation(GetLocalizedResourceString(&cxSDBNotInGridMode));
  if (IsSingleSelectMode()) {
    const Integer row = GetFocusedRowIndex();
    return row == -1 ? TBookmarkStr() : GetRowBookmark(row);
  }
  return static_cast<TcxDBDataSelection*>(GetSelection())->GetBookmarks()->Get(index);
}

Boolean TcxDBDataController::FocusSelectedRow(Integer selectedIndex) {
  if (!IsGridMode()) return inherited::FocusSelectedRow(selectedIndex);
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return false;
  // A selected record that a filter hides keeps a valid bookmark, but the dataset cannot stand
  // on it: nothing is focused, and the dataset goes back to its record.
  const TBookmarkStr bookmark = GetSelectedBookmark(selectedIndex);
  const TBookmarkStr back = dataSet->GetBookmarkStr();
  const Boolean reached = StandOn(dataSet, bookmark);
  if (!reached) dataSet->SetBookmarkStr(back);
  return reached;
}
