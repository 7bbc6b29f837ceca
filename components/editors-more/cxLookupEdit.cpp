/*
 * Lets a combo editor take its value from the records of a list, by typed text, by navigation or
 * from the popup. The properties find records by text and pass on list changes, the lookup data
 * keeps the current key, the list's focused record and its selection in step, and the editor
 * converts between text and key. In this code the current key is a record index, or Null for no
 * record. Opening the popup locks the list's change notifications and hooks its events, and
 * closing it has to undo both. Work on the list mostly runs under the list lock, so that the
 * resulting notifications are not taken for outside changes.
 */
#include "components/editors-more/cxLookupEdit.h"

#include <algorithm>

#include "components/data/cxCustomData.h"
#include "components/data/cxVariants.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// Raises the properties' list lock for a scope: changes the lookup data makes to the list do
// not come back to it as the list's data changes.
class TLookupListLock {
 public:
  explicit TLookupListLock(TcxCustomLookupEditProperties* properties) : FProperties(properties) {
    FProperties->LockList();
  }
  ~TLookupListLock() { FProperties->UnlockList(); }
  // A copy would unlock a second time for a single lock.
  TLookupListLock(const TLookupListLock&) = delete;
  TLookupListLock& operator=(const TLookupListLock&) = delete;

 private:
  TcxCustomLookupEditProperties* FProperties;
};

}  // namespace

// ==== Properties ===============================================================================

TcxCustomLookupEditProperties::TcxCustomLookupEditProperties(TPersistent* owner)
    : TcxCustomComboBoxProperties(owner) {
  SetPopupHeight(0);
  SetPopupWidth(0);
  SetDropDownListStyle(lsEditFixedList);
  SetPopupAutoSize(false);
  SetPopupSizeable(false);
}

void TcxCustomLookupEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomLookupEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    // With a lookup field definition on this side the index stays as it is. Otherwise the setter
    // limits it to the columns present at that moment: copying 3 into a list of two columns gives
    // 1.
    if (!HasLookupFieldDefinition()) SetListFieldIndexValue(s->GetListFieldIndexValue());
    FIncrementalFiltering = s->FIncrementalFiltering;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TcxCustomEditClass TcxCustomLookupEditProperties::GetEditClass() { return TcxCustomLookupEdit::StaticClass(); }
TClass TcxCustomLookupEditProperties::GetLookupDataClass() { return TcxCustomLookupEditLookupData::StaticClass(); }

Word TcxCustomLookupEditProperties::GetCapabilities() {
  Word result = inherited::GetCapabilities();
  if (GetValueExchangeMode(false) == 0) result = Word(result | 512);
  return result;
}

void TcxCustomLookupEditProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                            Boolean focused) {
  // In these two cases the value is shown without a search by key: when the key itself is edited
  // as text, and when a bound lookup field delivers the finished text to an editor without focus.
  // In the remaining cases the value is a key and its text comes from the list.
  if (EditsKeyAsText() || (IsLookupFieldBound() && !focused)) {
    inherited::EditValueToDisplayValue(value, displayValue, focused);
    return;
  }
  displayValue = Variant(GetKeyDisplayText(value));
}

void TcxCustomLookupEditProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  // With a bound lookup field the data's value is the looked-up text itself: it is converted as
  // it shows when not editing, not looked up once more as a key (which finds nothing).
  if (IsLookupFieldBound()) {
    EditValueToDisplayTextFocused(value, text, false);
    return;
  }
  inherited::EditValueToDisplayText(value, text);
}

Boolean TcxCustomLookupEditProperties::IsLookupText(const AnsiString& text) {
  return GetEffectiveListFieldIndex() != -1 && GetListDataController() &&
         FindRecordIndexByText(GetEffectiveListFieldIndex(), text, false) != -1;
}

// Home and End count only with Ctrl, since alone they move the caret in the text. The arrows and
// Page keys count unless Alt is held.
Boolean TcxCustomLookupEditProperties::IsLookupNavigationKey(Word key, TShiftState shift) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: return !shift.Contains(ssAlt);
    case VK_END:
    case VK_HOME: return shift.Contains(ssCtrl);
    default: return false;
  }
}

// Works on the controller that GetListDataController returns at the time of the call. When the
// list is exchanged this must run before the exchange and AddDataChangedHandler after it, or the
// old list keeps the listener.
void TcxCustomLookupEditProperties::RemoveDataChangedHandler() {
  if (TcxCustomDataController* dc = GetListDataController())
    dc->RemoveDataChangedListener(this, TNotifyEvent(this, &TcxCustomLookupEditProperties::ListDataChanged));
}

void TcxCustomLookupEditProperties::AddDataChangedHandler() {
  if (TcxCustomDataController* dc = GetListDataController())
    dc->AddDataChangedListener(this, TNotifyEvent(this, &TcxCustomLookupEditProperties::ListDataChanged));
}

Integer TcxCustomLookupEditProperties::FindRecordIndexByText(Integer listFieldIndex, const AnsiString& text,
                                                             Boolean partial) {
  TcxCustomDataController* dc = GetListDataController();
  if (!dc || listFieldIndex < 0) return -1;
  return dc->FindRecordByText(0, listFieldIndex, text, partial, false, true);
}

// An index past the last column falls back to the last one: 2 in a list of two columns gives 1. A
// list without columns gives -1, which callers treat as having nothing to search or show.
Integer TcxCustomLookupEditProperties::GetEffectiveListFieldIndex() {
  const Integer index = GetListFieldIndexValue();
  return index < GetListColumnCount() ? index : GetListColumnCount() - 1;
}

void TcxCustomLookupEditProperties::ListDataChanged(TObject* sender) {
  // A change is passed on only when it comes from outside: not while an earlier one is still being
  // handled, not while the list lock is up, and not while the controller's notifications are
  // locked.
  if (FInDataChange || IsListLocked() || IsListDataChangeLocked()) return;
  FInDataChange = true;
  try {
    Changed();
  } catch (...) {
    FInDataChange = false;
    throw;
  }
  FInDataChange = false;
}

Boolean TcxCustomLookupEditProperties::IsListDataChangeLocked() {
  TcxCustomDataController* dc = GetListDataController();
  return dc && dc->IsDataChangeLocked();
}

// Has to be paired with UnlockListDataChanged on the same controller; both do nothing while there
// is none.
void TcxCustomLookupEditProperties::LockListDataChanged() {
  if (TcxCustomDataController* dc = GetListDataController()) dc->LockDataChangedNotify();
}

void TcxCustomLookupEditProperties::UnlockListDataChanged() {
  if (TcxCustomDataController* dc = GetListDataController()) dc->UnlockDataChangedNotify();
}

void TcxCustomLookupEditProperties::SetListFieldIndexValue(Integer index) {
  // Without columns the upper bound is -1 and the outer max turns it into 0, so no negative index
  // is stored here.
  index = std::max(0, std::min(index, GetListColumnCount() - 1));
  if (index == FListFieldIndex) return;
  FListFieldIndex = index;
  Changed();
}

void TcxCustomLookupEditProperties::ReleaseList() {
  if (TWinControl* grid = GetLookupGrid()) grid->SetParent(nullptr);
}

// ==== Lookup data ==============================================================================

TcxCustomLookupEdit* TcxCustomLookupEditLookupData::Edit() {
  return dynamic_cast<TcxCustomLookupEdit*>(OwnerEditor());
}

// Edit is used without a null test, so the owner has to be a lookup editor whose effective
// properties are lookup properties.
TcxCustomLookupEditProperties* TcxCustomLookupEditLookupData::LookupProperties() {
  return static_cast<TcxCustomLookupEditProperties*>(Edit()->GetEffectiveProperties());
}

TcxCustomDataController* TcxCustomLookupEditLookupData::DataController() {
  return LookupProperties()->GetListDataController();
}

Boolean TcxCustomLookupEditLookupData::AdjustListSize(TSize& size, Integer maxHeight, Integer maxWidth) {
  // A limit of 0 or less means no limit. The limit comes before the snapping, so the snapping
  // starts from the height that is really available.
  if (maxHeight > 0 && maxHeight < size.cy) size.cy = maxHeight;
  if (LookupProperties()->SnapsListHeight()) size.cy = LookupProperties()->SnapListHeight(size.cy);
  return true;
}

// Counterpart of InitializePopup. The filter is dropped first, so a later search or move sees the
// full list again, and the empty events unhook the handlers set on opening.
void TcxCustomLookupEditLookupData::ClosePopupList() {
  TcxCustomLookupEditProperties* p = LookupProperties();
  TLookupListLock lock(p);
  ResetIncrementalFilter();
  FListVisible = false;
  p->HookListEvents(TNotifyEvent(), TNotifyEvent(), orv::Event<void(TObject*, Boolean)>());
  p->ListHiding();
  p->ListClosed();
  // Releases the lock taken in InitializePopup. The list lock goes only when the scope ends, after
  // this line, so a notification let out here is still ignored by ListDataChanged.
  p->UnlockListDataChanged();
}

void TcxCustomLookupEditLookupData::ReleaseList() { LookupProperties()->ReleaseList(); }

void TcxCustomLookupEditLookupData::InitializePopup() {
  TcxCustomLookupEditProperties* p = LookupProperties();
  TLookupListLock lock(p);
  // This lock outlives the method and stays until ClosePopupList, so each call here needs one
  // closing call.
  p->LockListDataChanged();
  p->BeforeListInitialize();
  p->HookListEvents(TNotifyEvent(this, &TcxCustomLookupEditLookupData::ListConfirmHandler),
                    TNotifyEvent(this, &TcxCustomLookupEditLookupData::ListFocusedRowHandler),
                    orv::Event<void(TObject*, Boolean)>(this, &TcxCustomLookupEditLookupData::ListCloseUpHandler));
  TcxCustomLookupEdit* edit = Edit();
  p->ApplyListAppearance(edit->GetPopupLookAndFeel(), edit->GetBackgroundColor(), edit->GetActiveFont());
  p->ListShowing();
  // Set before the two calls below, because UpdateFromEditText treats a visible list differently
  // from a hidden one.
  FListVisible = true;
  // The key goes before the text. If records 2 and 5 are both named Smith and the key is 5, record
  // 5 gets the focus, UpdateFromEditText finds its text matching and leaves it; in the other order
  // the search by text could settle on record 2.
  SyncListToKey();
  UpdateFromEditText();
}

void TcxCustomLookupEditLookupData::SyncListWithText(const AnsiString& text) { LookupProperties()->SyncListWithText(text); }

Boolean TcxCustomLookupEditLookupData::ContainsText(const AnsiString& text) { return LookupProperties()->IsLookupText(text); }

TWinControl* TcxCustomLookupEditLookupData::GetListControl() { return LookupProperties()->GetListActiveControl(); }

AnsiString TcxCustomLookupEditLookupData::GetKeyDisplayText(const Variant& key) {
  return LookupProperties()->GetKeyDisplayText(key);
}

TSize TcxCustomLookupEditLookupData::GetListPreferredSize() {
  TcxCustomLookupEditProperties* p = LookupProperties();
  Integer rows = p->GetDropDownRows();
  if (TcxCustomDataController* dc = DataController()) rows = std::min(rows, dc->GetRowCount());
  // With 8 drop-down rows and 3 records the list is 3 rows high; an empty list still gets the
  // height of one row.
  rows = std::max(rows, 1);
  return TSize{p->GetListWidth(), p->GetListHeightForRows(rows)};
}

// Moves the current key through the list, whether or not the popup is open, and reports the result
// as a selection. An empty list or a missing controller leaves the key unchanged and raises no
// event.
void TcxCustomLookupEditLookupData::MoveCurrent(Integer direction, Boolean cycle) {
  TcxCustomDataController* dc = DataController();
  if (!dc || dc->GetRecordCount() == 0) return;
  TcxCustomLookupEditProperties* p = LookupProperties();
  {
    TLookupListLock lock(p);
    // Moves run over the whole list, not just the rows the typed text left. The height is updated
    // afterwards because it depends on the row count.
    ResetIncrementalFilter();
    UpdateDropDownHeight();
    p->LockListDataChanged();
    try {
      switch (direction) {
        case cxLookupFirst: dc->GotoFirst(); break;
        case cxLookupLast: dc->GotoLast(); break;
        default: {
          // Relative moves start from the record of the current key, not from whichever row the
          // list last had focused. First and last need no starting point.
          SyncListToKey();
          const Integer rows = p->GetDropDownRows();
          if (direction == cxLookupNext || direction == cxLookupPageDown) {
            // With cycle set, a step or page from the last row goes to the first; a page that
            // merely reaches beyond the end from an earlier row does not wrap.
            if (cycle && dc->IsEOF()) dc->GotoFirst();
            else if (direction == cxLookupNext) dc->GotoNext();
            else dc->MoveBy(rows);
          } else {
            if (cycle && dc->IsBOF()) dc->GotoLast();
            else if (direction == cxLookupPrev) dc->GotoPrev();
            else dc->MoveBy(-rows);
          }
          break;
        }
      }
    } catch (...) {
      p->UnlockListDataChanged();
      throw;
    }
    p->UnlockListDataChanged();
  }
  // Runs after both locks are released, so a selection handler that changes the list is no longer
  // covered by them.
  SetKeyFromRecord(dc->GetFocusedRecordIndex());
  if (dc->GetFocusedRecordIndex() != -1) MarkFocusedRowSelected(true);
  DoItemSelected();
}

void TcxCustomLookupEditLookupData::PrepareList(TWinControl* parent) {
  if (TWinControl* list = GetListControl()) list->SetParent(parent);
}

Boolean TcxCustomLookupEditLookupData::IsListEmpty() {
  TcxCustomDataController* dc = DataController();
  // A list without a column to show counts as empty, even when it has records.
  return !(LookupProperties()->GetEffectiveListFieldIndex() != -1 && dc && dc->GetRecordCount() > 0);
}

Boolean TcxCustomLookupEditLookupData::IsRowAtPoint(const TPoint& screenPoint) {
  TWinControl* list = GetListControl();
  if (!list) return false;
  return LookupProperties()->IsRowAtPoint(list->ScreenToClient(screenPoint));
}

// Completes typed text from the list. On success the text comes back in the record's own spelling,
// the tail holds the rest of its name, and the record becomes the current key. On failure the tail
// is empty, and the text and the key stay as they were.
Boolean TcxCustomLookupEditLookupData::LocateText(AnsiString& text, AnsiString& tail, Boolean exact) {
  tail.clear();
  TcxCustomLookupEditProperties* p = LookupProperties();
  TLookupListLock lock(p);
  const Integer i = p->GetEffectiveListFieldIndex();
  TcxCustomDataController* dc = DataController();
  if (i == -1 || !dc) return false;
  Integer record;
  if (FListVisible && p->GetIncrementalFiltering()) {
    if (!text.empty()) {
      // Read before the new filter replaces it, so that a text matching nothing can be undone.
      const AnsiString previous = dc->GetIncrementalFilterText();
      record = dc->SetIncrementalFilter(i, text);
      if (dc->GetRowCount() == 0) {
        // If "Sm" left some rows and "Smx" leaves none, the filter returns to "Sm", or is removed
        // when there was none before. With lsEditList the empty result stays. In each case the
        // text counts as not found.
        if (p->GetDropDownListStyle() != lsEditList && !previous.empty()) dc->SetIncrementalFilter(i, previous);
        else if (p->GetDropDownListStyle() != lsEditList) dc->ResetIncrementalFilter();
        record = -1;
      }
    } else {
      dc->ResetIncrementalFilter();
      record = p->FindRecordIndexByText(i, text, true);
    }
    UpdateDropDownHeight();
  } else {
    record = p->FindRecordIndexByText(i, text, true);
  }
  if (record == -1) {
    // The focused row keeps the focus but loses the selection, and ConfirmItem accepts only a
    // focused row that is also selected. Enter on an unmatched text thus cannot pick a leftover
    // row.
    MarkFocusedRowSelected(false);
    return false;
  }
  dc->ChangeFocusedRecordIndex(record);
  SetKeyFromRecord(record);
  const AnsiString display = dc->GetDisplayText(record, i);
  // If "sm" finds "Smith", n is 2, the text becomes "Sm" and the tail "ith". The min covers a
  // display text shorter than the typed one.
  const std::size_t n = std::min(text.size(), display.size());
  text = display.substr(0, n);
  tail = display.substr(n);
  MarkFocusedRowSelected(true);
  return true;
}

void TcxCustomLookupEditLookupData::SetListBounds(const TRect& rect) {
  TWinControl* list = GetListControl();
  if (!list) return;
  list->SetBounds(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  // The window has to exist before the list can scroll its focused row into view.
  list->HandleNeeded();
  LookupProperties()->MakeFocusedRowVisible();
}

void TcxCustomLookupEditLookupData::ConfirmItem() {
  if (!IsFocusedRowSelected()) return;
  SetKeyFromRecord(DataController()->GetFocusedRecordIndex());
  DoItemSelected();
}

void TcxCustomLookupEditLookupData::SetKey(const Variant& key) {
  FCurrentKey = key;
  SyncListToKey();
}

void TcxCustomLookupEditLookupData::SyncWithEditText() {
  // A text that already names the current key leaves the key alone: the list would take the
  // first record of that name, which may be another record than the one chosen.
  if (!Edit()->NeedsLookupSync()) return;
  TLookupListLock lock(LookupProperties());
  UpdateFromEditText();
}

void TcxCustomLookupEditLookupData::DoKeyChanged() {
  if (TNotifyEvent e = GetOnKeyChanged()) e(this);
}

void TcxCustomLookupEditLookupData::DoItemSelected() {
  if (TNotifyEvent e = GetOnSelectItem()) e(this);
}

// FocusRecordOfKey reads the key back in the same form, Null or an empty variant standing for
// record -1, so the two have to agree on what a key is.
void TcxCustomLookupEditLookupData::SetKeyFromRecord(Integer recordIndex) {
  FCurrentKey = recordIndex < 0 ? Null() : Variant(recordIndex);
}

void TcxCustomLookupEditLookupData::FocusRecordOfKey() {
  TcxCustomDataController* dc = DataController();
  if (!dc) return;
  const Integer record = VarIsNull(FCurrentKey) || VarIsEmpty(FCurrentKey) ? -1 : FCurrentKey.AsInteger();
  dc->ChangeFocusedRecordIndex(record);
}

void TcxCustomLookupEditLookupData::ListCloseUpHandler(TObject* sender, Boolean accept) {
  Edit()->CloseUp(accept ? dcrAccept : dcrCancel);
}

Boolean TcxCustomLookupEditLookupData::IsFocusedRowSelected() {
  TcxCustomDataController* dc = DataController();
  // Requires the focused row to be the one and only selected row; a wider selection does not
  // count.
  return dc && dc->GetSelectedCount() == 1 && dc->GetSelectedRowIndex(0) == dc->GetFocusedRowIndex();
}

void TcxCustomLookupEditLookupData::MarkFocusedRowSelected(Boolean selected) {
  if (TcxCustomDataController* dc = DataController()) dc->SetFocusedSelected(selected);
}

// Looks for the whole text, where LocateText accepts a beginning. On success it moves the list's
// focus and the current key; on failure it clears the selection but leaves the old key, so callers
// must not read the key then.
Boolean TcxCustomLookupEditLookupData::LocateDisplayText(const AnsiString& text) {
  TcxCustomLookupEditProperties* p = LookupProperties();
  const Integer i = p->GetEffectiveListFieldIndex();
  TcxCustomDataController* dc = DataController();
  if (i == -1 || !dc) return false;
  const Integer record = p->FindRecordIndexByText(i, text, false);
  if (record == -1) {
    MarkFocusedRowSelected(false);
    return false;
  }
  dc->ChangeFocusedRecordIndex(record);
  SetKeyFromRecord(record);
  MarkFocusedRowSelected(true);
  return true;
}

void TcxCustomLookupEditLookupData::ResetIncrementalFilter() {
  if (TcxCustomDataController* dc = DataController()) dc->ResetIncrementalFilter();
}

void TcxCustomLookupEditLookupData::SyncListToKey() {
  FocusRecordOfKey();
  LookupProperties()->MakeFocusedRowVisible();
}

void TcxCustomLookupEditLookupData::UpdateFromEditText() {
  TcxCustomLookupEditProperties* p = LookupProperties();
  // While the properties are passing on a list change, the text must not drive the list in turn.
  if (p->IsInListDataChanged()) return;
  TcxCustomDataController* dc = DataController();
  const AnsiString text = Edit()->GetText();
  if (FListVisible && p->GetIncrementalFiltering() && dc && dc->HasIncrementalFilter() &&
      dc->GetIncrementalFilterText() != text) {
    // Taken before the filter is touched, so the new text filters the same column as the old one.
    const Integer item = dc->GetIncrementalFilterItemIndex();
    if (text.empty()) dc->ResetIncrementalFilter();
    else dc->SetIncrementalFilter(item, text);
    UpdateDropDownHeight();
  }
  Boolean found = false;
  const Integer i = p->GetEffectiveListFieldIndex();
  if (dc && i != -1) {
    const Integer focused = dc->GetFocusedRecordIndex();
    if (focused != -1) found = AnsiUpperCase(dc->GetDisplayText(focused, i)) == AnsiUpperCase(text);
    // A visible list keeps a focused record whose text matches, compared without regard to case. A
    // hidden list is searched even then, which is why SyncWithEditText first asks whether a sync
    // is needed.
    if (!found || !FListVisible) {
      const Integer record = p->FindRecordIndexByText(i, text, false);
      if (record != -1) {
        dc->ChangeFocusedRecordIndex(record);
        SetKeyFromRecord(record);
        found = true;
      }
    }
  }
  MarkFocusedRowSelected(found);
}

void TcxCustomLookupEditLookupData::UpdateDropDownHeight() {
  TcxCustomLookupEdit* edit = Edit();
  TcxCustomDataController* dc = DataController();
  if (!FListVisible || !edit->HasOpenPopup() || !dc) return;
  TcxCustomLookupEditProperties* p = LookupProperties();
  const Integer rows = std::max(1, std::min(dc->GetRowCount(), p->GetDropDownRows()));
  const Integer h = p->GetListHeightForRows(rows);
  TWinControl* list = GetListControl();
  // The popup is set up again only when the number of rows to show gives another height, not after
  // each typed character.
  if (list && h != list->GetClientHeight()) {
    // A popup the user sized while it is open keeps that size (the list shows the rows left
    // within it): its size is stored only when it closes, so set up again it would lose it.
    if (edit->GetPopupResizedWhileOpen()) return;
    edit->ResetPopupHeight();
    edit->SetupPopupWindow();
  }
}

// ==== The editor ===============================================================================

TcxCustomEditPropertiesClass TcxCustomLookupEdit::GetPropertiesClass() {
  return TcxCustomLookupEditProperties::StaticClass();
}

void TcxCustomLookupEdit::ReleaseOwnList() {
  if (!GetPopupWindow()) return;
  // The editor's own properties and the effective ones can be different objects with different
  // lists, so both are checked.
  for (TcxCustomEditProperties* p : {GetProperties(), GetEffectiveProperties()}) {
    auto* lookup = dynamic_cast<TcxCustomLookupEditProperties*>(p);
    TWinControl* list = lookup ? lookup->GetLookupGrid() : nullptr;
    // A parent control destroys its children with itself, so the list has to leave the popup
    // window first. A list that sits in another parent is not touched.
    if (list && list->GetParent() == GetPopupWindow()) list->SetParent(nullptr);
  }
}

void TcxCustomLookupEdit::BeforeDestruction() {
  ReleaseOwnList();
  inherited::BeforeDestruction();
}

TcxCustomLookupEdit::~TcxCustomLookupEdit() = default;

void TcxCustomLookupEdit::Initialize() {
  inherited::Initialize();
  SetWidth(145);
}

void TcxCustomLookupEdit::DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) {
  TcxCustomLookupEditProperties* p = LookupProperties();
  if (p->EditsKeyAsText()) {
    editValue = displayValue;
    return;
  }
  TcxCustomLookupEditLookupData* data = LookupEditData();
  const Variant key = data->GetKey();
  const AnsiString keyText = data->GetKeyDisplayText(key);
  // The current key is tried first: with two records named Smith the chosen one is kept, where a
  // search by text might return the other.
  if (VarToStr(displayValue) == keyText) {
    editValue = key;
    return;
  }
  // The search also moves the list's focus and the current key, so this conversion changes state.
  // A text without a record gives the empty key.
  if (data->LocateDisplayText(VarToStr(displayValue)))
    editValue = data->GetKey();
  else
    editValue = p->GetEmptyKey();
}

void TcxCustomLookupEdit::GetDisplayValue(Variant& value) {
  DisplayValueToEditValue(Variant(GetText()), value, Focused());
}

// The list lock is held from here until EndPost, so list changes caused by posting do not come
// back as property changes. The two calls have to be paired.
void TcxCustomLookupEdit::BeginPost() {
  LookupProperties()->LockList();
  inherited::BeginPost();
}

void TcxCustomLookupEdit::EndPost() {
  inherited::EndPost();
  LookupProperties()->UnlockList();
}

void TcxCustomLookupEdit::EnterEdit() {
  inherited::EnterEdit();
  if (LookupEditData()) LookupEditData()->SyncWithEditText();
}

// The key of the edit value is set after the inherited opening, so the value, not a match by text,
// decides which record has the focus.
void TcxCustomLookupEdit::DropDown() {
  inherited::DropDown();
  Variant v;
  GetEditValue(v);
  if (LookupEditData()) LookupEditData()->SetKey(v);
}

void TcxCustomLookupEdit::UpdateDisplayValue() {
  inherited::UpdateDisplayValue();
  // Only an open list has to follow the value at once; DropDown sets the key for a closed one when
  // it opens.
  if (HasOpenPopup() && LookupEditData()) {
    Variant v;
    GetEditValue(v);
    LookupEditData()->SetKey(v);
  }
}

void TcxCustomLookupEdit::UpdateDisplayValueFromText() {
  // Without focus the text is not the user's entry, so the display is refreshed from the bound
  // value instead of from the text.
  if (Focused())
    inherited::UpdateDisplayValueFromText();
  else
    GetDataBinding()->UpdateDisplayValue();
}

Boolean TcxCustomLookupEdit::DoSetText(const AnsiString& text) {
  TcxCustomLookupEditLookupData* data = LookupEditData();
  // Only a masked editor with its lookup data present, and not editing the key as text, needs the
  // steps below.
  if (!IsMasked() || !data || LookupProperties()->EditsKeyAsText()) return inherited::DoSetText(text);
  Variant checked(text);
  if (!TextProperties()->IsDisplayValueValid(checked, IsFocusedForDisplay())) return false;
  if (GetUserChangeInProgress() && !DoEditing()) return false;
  // Taken from the checked value rather than from the argument, as the validation receives that
  // variant and may adjust it.
  const AnsiString name = VarToStr(checked);
  // Either the text names the current key, or the search makes the record it finds the current
  // key; in both cases GetKey is then the value to store.
  if (name == data->GetKeyDisplayText(data->GetKey()) || data->LocateDisplayText(name)) {
    ChangeEditValue(data->GetKey());
    return true;
  }
  // A free text, where the list style allows one, stays with an empty key.
  StoreDisplayValue(checked);
  return true;
}

// Has to happen before the change: afterwards LookupProperties may return other properties, and
// the old list would stay in this editor's popup.
void TcxCustomLookupEdit::BeforeRepositoryItemChange() { LookupProperties()->ReleaseList(); }

void TcxCustomLookupEdit::GetPopupContentSize(TSize& size) {
  size = LookupEditData() ? LookupEditData()->GetListPreferredSize() : TSize{0, 0};
}
