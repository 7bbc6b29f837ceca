// The text editor's lookup: the popup list box and the lookup data that finds, selects and
// lists the lookup items.
#include "components/editors/cxTextEdit.h"

#include "platform/windowing/User.h"

// ==== Popup list box ==========================================================================

TcxCustomEditListBox::TcxCustomEditListBox(TComponent* owner) : TcxCustomInnerListBox(owner) {
  SetBorderStyle(bsNone);
  // Every item is measured (by the font), so a font change re-measures the rows.
  SetStyle(lbOwnerDrawVariable);
  // The rows are placeholders whose texts come from GetItemText: a fixed-height list has the
  // native list keep only their count, set in one message however many rows there are.
  SetOwnerDrawNoData(true);
}

void TcxCustomEditListBox::BeforeDestruction() {
  // The lookup data that made the list holds a link to it: it reads empty from here on.
  InvalidateObjectLinks(this);
  inherited::BeforeDestruction();
}

void TcxCustomEditListBox::SetItemCount(Integer count) {
  if (count < 0) count = 0;
  if (IsVirtual()) {
    if (GetCount() != count) SetCount(count);
    return;
  }
  TStrings* items = GetItems();
  if (items->GetCount() == count) return;
  items->BeginUpdate();
  try {
    while (items->GetCount() < count) items->Add(AnsiString());
    while (items->GetCount() > count) items->Delete(items->GetCount() - 1);
  } catch (...) {
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
}

void TcxCustomEditListBox::SelectionChanged() {
  SyncScrollBars();
  if (FOnSelectionChanged) FOnSelectionChanged(this);
}

void TcxCustomEditListBox::SetItemIndex(Integer value) {
  orv::TObjectLinkGuard guard(this);
  TcxCustomInnerListBox::SetItemIndex(value);
  if (guard.Alive()) SelectionChanged();
}

void TcxCustomEditListBox::Click() {
  orv::TObjectLinkGuard guard(this);
  inherited::Click();
  if (guard.Alive()) SelectionChanged();
}

AnsiString TcxCustomEditListBox::GetItemText(Integer index) { return GetItems()->Get(index); }

Integer TcxCustomEditListBox::GetItemHeight(Integer index) {
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(GetFont());
  return canvas->TextHeightOf("Wg");
}

Integer TcxCustomEditListBox::GetItemWidth(Integer index) {
  TcxScreenCanvas* canvas = GetScreenCanvas();
  canvas->SetCanvasFont(GetFont());
  return canvas->TextWidthOf(GetItemText(index));
}

Boolean TcxCustomEditListBox::DrawsItemsByDefault() {
  if (!FEdit) return inherited::DrawsItemsByDefault();
  const Integer style = FEdit->TextProperties()->GetEditingStyle();
  return style == 2 || style == 3;
}

void TcxCustomEditListBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  if (DoDrawItem(index, rect, state)) return;
  TCanvas* canvas = TCustomListBox::GetCanvas();
  canvas->FillRect(rect);
  if (index < 0 || index >= GetItems()->GetCount()) return;
  const AnsiString text = GetItemText(index);
  // The 2-pixel indent stands at the start of the line: its right end when the editor whose list
  // this is reads right to left.
  const TBiDiMode mode = FEdit ? FEdit->GetBiDiMode() : GetBiDiMode();
  const Boolean rightToLeft = mode != bdLeftToRight;
  RECT r = rightToLeft ? RECT{rect.Left, rect.Top, rect.Right - 2, rect.Bottom}
                       : RECT{rect.Left + 2, rect.Top, rect.Right, rect.Bottom};
  // A right-to-left editor also aligns its lines at the right; the other right-to-left modes only
  // read right to left.
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (rightToLeft) flags |= DT_RTLREADING;
  if (mode == bdRightToLeft) flags |= DT_RIGHT;
  const int saved = SetBkMode(canvas->GetHandle(), TRANSPARENT);
  DrawText(canvas->GetHandle(), text.c_str(), int(text.size()), &r, flags);
  SetBkMode(canvas->GetHandle(), saved);
}

void TcxCustomEditListBox::MeasureItem(Integer index, Integer& height) { height = GetItemHeight(-1); }

void TcxCustomEditListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  orv::TObjectLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  if (!guard.Alive() || !FHotTrack || !HandleAllocated() || GetCapture() == GetHandle()) return;
  const Integer item = ItemAtPos(TPoint{x, y}, true);
  if (item >= 0 && item != GetItemIndex()) SetItemIndex(item);
}

bool TcxCustomEditListBox::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  if (inherited::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  if (!HandleAllocated()) return false;
  UINT lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  if (lines == WHEEL_PAGESCROLL) {
    // The desktop scrolls a screen at a time: a page, not four billion lines.
    Perform(WM_VSCROLL, wheelDelta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    return true;
  }
  orv::TObjectLinkGuard guard(this);
  for (UINT i = 0; i < lines && guard.Alive(); ++i)
    Perform(WM_VSCROLL, wheelDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return true;
}

void TcxCustomEditListBox::Dispatch(TMessage& message) {
  // A child window is shown by a position change (its showing follows its parent's) or by
  // ShowWindow, which ends in the same change: either way it arrives here with SWP_SHOWWINDOW.
  const auto* pos = message.Msg == WM_WINDOWPOSCHANGED ? reinterpret_cast<const WINDOWPOS*>(message.LParam) : nullptr;
  if (pos && (pos->flags & SWP_SHOWWINDOW) && HandleAllocated()) {
    inherited::Dispatch(message);
    // The list draws its selection as focused while the editor keeps the focus.
    if (HandleAllocated()) CallWindowProc(GetDefWndProc(), GetHandle(), WM_SETFOCUS, 0, 0);
    return;
  }
  inherited::Dispatch(message);
}

// ==== Lookup data =============================================================================

TcxCustomTextEdit* TcxCustomTextEditLookupData::OwnerEditor() { return dynamic_cast<TcxCustomTextEdit*>(GetOwner()); }

TcxCustomTextEditProperties* TcxCustomTextEditLookupData::TextProperties() {
  TcxCustomTextEdit* edit = OwnerEditor();
  return edit ? edit->TextProperties() : nullptr;
}

TcxCustomTextEditLookupData::~TcxCustomTextEditLookupData() { ReleaseObjectLink(FListBoxLink); }

TcxCustomEditListBox* TcxCustomTextEditLookupData::GetListBox() {
  return FListBoxLink ? static_cast<TcxCustomEditListBox*>(FListBoxLink->Ref) : nullptr;
}

Boolean TcxCustomTextEditLookupData::IsListVisible() {
  TWinControl* list = GetListControl();
  return list && list->HandleAllocated() && IsWindowVisible(list->GetHandle());
}

void TcxCustomTextEditLookupData::SetListControlIndex(Integer index) {
  if (TcxCustomEditListBox* list = GetListBox()) list->SetItemIndex(index);
}

void TcxCustomTextEditLookupData::UpdateListItemCount() {
  if (TcxCustomEditListBox* list = GetListBox()) list->SetItemCount(GetItemCount());
}

void TcxCustomTextEditLookupData::ClosePopupList() {
  TcxCustomTextEdit* edit = OwnerEditor();
  if (edit && edit->IsInOnEditing()) return;
  SetListIndex(FCurrentItem);
}

void TcxCustomTextEditLookupData::DoPrepareList(TWinControl* parent) {
  TcxCustomEditListBox* list = GetListBox();
  if (!list) {
    TcxCustomEditListBoxClass listClass = GetListBoxClass();
    if (!listClass) return;
    list = listClass.Create(static_cast<TComponent*>(parent));
    ReleaseObjectLink(FListBoxLink);
    FListBoxLink = CreateObjectLink(list);
  }
  TcxCustomTextEdit* edit = OwnerEditor();
  list->SetEdit(edit);
  if (edit) {
    list->SetColor(edit->GetBackgroundColor());
    list->GetFont()->Assign(edit->GetActiveFont());
    list->GetCanvas()->SetCanvasFont(edit->GetActiveFont());
  }
  list->SetParent(parent);
  list->SetOnSelectionChanged(TNotifyEvent(this, &TcxCustomTextEditLookupData::ListSelectionChanged));
  list->SetItemCount(GetItemCount());
  list->SetItemIndex(FListIndex);
  list->RecalculateItems();
  SyncWithEditText();
}

void TcxCustomTextEditLookupData::DoSetListBounds(const TRect& rect) {
  TcxCustomEditListBox* list = GetListBox();
  if (!list) return;
  list->SetBoundsRect(rect);
  if (list->HandleAllocated()) {
    // Makes the native list re-measure its horizontal extent for the new width.
    const Integer width = list->GetScrollWidth();
    list->SetScrollWidth(0);
    list->SetScrollWidth(width);
  }
}

Boolean TcxCustomTextEditLookupData::IsRowAtPoint(const TPoint& screenPoint) {
  TWinControl* list = GetListControl();
  if (!list || !list->HandleAllocated()) return false;
  const TPoint p = list->ScreenToClient(screenPoint);
  const TRect r = list->GetClientRect();
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

AnsiString TcxCustomTextEditLookupData::GetItem(Integer index) {
  return TextProperties()->GetLookupItems()->Get(index);
}

Integer TcxCustomTextEditLookupData::GetItemCount() {
  TcxCustomTextEditProperties* properties = TextProperties();
  return properties ? properties->GetLookupItems()->GetCount() : 0;
}

void TcxCustomTextEditLookupData::ListSelectionChanged(TObject* sender) {
  if (auto* list = dynamic_cast<TCustomListBox*>(GetListControl())) FListIndex = list->GetItemIndex();
}

Integer TcxCustomTextEditLookupData::FindItem(const AnsiString& text) {
  const AnsiString upper = AnsiUpperCase(text);
  const Integer count = GetItemCount();
  for (Integer i = 0; i < count; ++i)
    if (AnsiUpperCase(GetItem(i)) == upper) return i;
  return -1;
}

void TcxCustomTextEditLookupData::SetCurrentItem(Integer index) {
  if (index < -1 || index >= GetItemCount()) return;
  FCurrentItem = index;
  SetListIndex(index);
}

void TcxCustomTextEditLookupData::SetListIndex(Integer index) {
  if (index < -1 || index >= GetItemCount()) return;
  if (index == FListIndex && index != -1) return;
  if (GetListControl() && GetItemCount() > 0) {
    if (index == -1) SetListControlIndex(0);
    SetListControlIndex(index);
  }
  FListIndex = index;
}

AnsiString TcxCustomTextEditLookupData::GetKeyText(Integer key) {
  if (key < 0 || key >= GetItemCount()) return {};
  return GetItem(key);
}

AnsiString TcxCustomTextEditLookupData::GetKeyDisplayText(const Variant& key) {
  if (VarIsNull(key) || VarIsEmpty(key)) return {};
  return GetKeyText(key.AsInteger());
}

Boolean TcxCustomTextEditLookupData::LocateTextEx(AnsiString& text, AnsiString& tail, Boolean fromCurrent,
                                                  Boolean exact) {
  tail.clear();
  const Integer style = TextProperties()->GetEditingStyle();
  const Integer count = GetItemCount();
  auto notFound = [&] {
    if (style == 1) {
      if (exact || text.empty()) SetCurrentItem(-1);
    } else if (style == 2) {
      if (exact) SetCurrentItem(-1);
    } else {
      SetCurrentItem(-1);
    }
    return false;
  };
  if (count == 0) return notFound();
  if (exact && TextProperties()->GetRecentItemsMode()) {
    const Integer i = FindItem(text);
    if (i == -1) {
      SetCurrentItem(-1);
      return false;
    }
    SetCurrentItem(i);
    return true;
  }
  const std::size_t n = text.size();
  if (n == 0) return notFound();
  const AnsiString upper = AnsiUpperCase(text);
  for (Integer i = fromCurrent ? FListIndex + 1 : 0; i < count; ++i) {
    const AnsiString item = GetItem(i);
    if (item.size() < n || AnsiUpperCase(item.substr(0, n)) != upper) continue;
    if (style != 0) text = item.substr(0, n);
    tail = item.substr(n);
    SetCurrentItem(i);
    return true;
  }
  return notFound();
}

void TcxCustomTextEditLookupData::MoveCurrent(Integer direction, Boolean cycle) {
  const Integer c = GetItemCount();
  if (c == 0) return;
  Integer i = FListIndex == -1 ? FCurrentItem : FListIndex;
  const Integer p = TextProperties()->GetDropDownRowCount();
  Integer a = i;
  switch (direction) {
    case cxLookupFirst: a = 0; break;
    case cxLookupLast: a = c - 1; break;
    case cxLookupNext: a = i + 1 == c ? (cycle ? 0 : i) : i + 1; break;
    case cxLookupPrev:
      a = i - 1;
      if (a < 0) a = cycle ? c - 1 : i;
      break;
    case cxLookupPageUp:
      if (i == -1) {
        a = cycle ? c - 1 : -1;
      } else {
        a = i - p + 1;
        if (a < 0) a = cycle && i == 0 ? c - 1 : 0;
      }
      break;
    case cxLookupPageDown:
      a = i == -1 ? p - 1 : i + p - 1;
      if (a >= c) a = cycle && i == c - 1 ? 0 : c - 1;
      break;
    default: return;
  }
  // A previous of nothing stays on nothing; the first step down from nothing takes the first.
  if (a < -1) a = -1;
  TcxCustomTextEdit* edit = OwnerEditor();
  if (!GetListControl() || !IsListVisible() || (TextProperties()->GetImmediateUpdateText() && edit->DoEditing()))
    SelectKey(Variant(a));
  else
    SetListIndex(a);
}

void TcxCustomTextEditLookupData::SelectKey(const Variant& key) {
  const Integer old = FCurrentItem;
  const Integer index = VarIsNull(key) ? -1 : key.AsInteger();
  SetCurrentItem(index);
  TcxCustomTextEdit* edit = OwnerEditor();
  if (!edit) return;
  edit->SetLookupSyncSuppressed(true);
  try {
    if (FCurrentItem != old) {
      if (FOnSelectItem) FOnSelectItem(this);
    } else if (index >= 0 && index < GetItemCount() && edit->GetText() != GetItem(index)) {
      // The same item asked for again puts its own text back; a key that names no item (refused
      // above) leaves the text as it stands.
      if (FOnSelectItem) FOnSelectItem(this);
    }
  } catch (...) {
    edit->SetLookupSyncSuppressed(false);
    throw;
  }
  edit->SetLookupSyncSuppressed(false);
}

void TcxCustomTextEditLookupData::SelectListItem() {
  if (FListIndex == -1) return;
  TcxCustomTextEdit* edit = OwnerEditor();
  if (FListIndex != FCurrentItem && !edit->DoEditing()) return;
  const Integer old = FCurrentItem;
  SelectKey(Variant(FListIndex));
  if (FCurrentItem == old && FOnSelectItem) FOnSelectItem(this);
}

void TcxCustomTextEditLookupData::SyncWithEditText() {
  TcxCustomTextEdit* edit = OwnerEditor();
  // An OnEditing handler may be changing the items: the list follows the text afterwards.
  if (!edit || edit->IsInOnEditing()) return;
  const AnsiString text = edit->GetText();
  if (FListIndex < GetItemCount() && AnsiUpperCase(GetKeyText(FListIndex)) == AnsiUpperCase(text)) return;
  // An emptied text (a clear key, a value of Null) shows no item, whatever the editing style; a
  // search in a list-only editor, which keeps its item for an empty prefix, never empties it.
  if (text.empty()) {
    SetCurrentItem(FindItem(text));
    return;
  }
  // The items after the current one are tried first, by the text's beginning. When none of them
  // fits, an item whose whole text is the edited one is taken wherever it stands, so a text trimmed
  // down to an earlier item's text finds that item; a text that is only the beginning of an earlier
  // item (a completion deleted) is no item.
  const Boolean afterCurrent = FListIndex >= 0;
  AnsiString t = text;
  AnsiString tail;
  if (LocateTextEx(t, tail, true, false) || !afterCurrent) return;
  const Integer same = FindItem(text);
  if (same != -1) SetCurrentItem(same);
}
