/*
 * Wraps a native list in a bordered container and ties the selected text to a data binding.
 * Inner() makes the binding and the inner list on first use, and the list's own settings are
 * passed on through it. When the data changes, RefreshFromData() selects the item whose text
 * equals the stored value; StoreToData() writes the selected text back. Clicks, presses and keys
 * that would move the selection first ask StartModify() and are dropped when it refuses. On
 * destruction the inner list goes first, in BeforeDestruction(), and the binding after it, in the
 * destructor.
 */
#include "components/editors-more/cxListBox.h"

#include <algorithm>

#include "components/data/cxVariants.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGraphics.h"
#include "platform/controls/ControlProperties.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {
// The list's notification that its selection changed.
constexpr WORD kListSelectionChanged = 1;
}  // namespace

// ==== Inner list box ==========================================================================

TcxListBox* TcxInnerListBox::OwnerListBox() const { return dynamic_cast<TcxListBox*>(GetContainer()); }

bool TcxInnerListBox::CanFocus() {
  TcxListBox* owner = OwnerListBox();
  return owner ? owner->CanFocus() : inherited::CanFocus();
}

void TcxInnerListBox::Click() {
  TcxListBox* owner = OwnerListBox();
  if (owner && !owner->StartModify()) return;
  inherited::Click();
}

void TcxInnerListBox::CreateWnd() {
  inherited::CreateWnd();
  SyncScrollBars();
}

void TcxInnerListBox::Dispatch(TMessage& message) {
  // A native list selects on the button press itself, before a click is reported, so a refusal in
  // Click() would come too late. The press has to be caught here.
  if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) {
    TcxListBox* owner = OwnerListBox();
    if (owner && !owner->StartModify()) {
      // Read-only: the press focuses the list and is reported, the selection stays. The second
      // press of a double click is kept from the native list too, and is still a double click
      // (on an item, as the native list tells it).
      if (CanFocus()) SetFocus();
      TShiftState shift = KeysToShiftState(message.WParam);
      if (message.Msg == WM_LBUTTONDBLCLK) {
        // DblClick() may run a handler that frees this list. The guard tells, and once it is no
        // longer alive nothing of the object may be touched, hence the plain return.
        orv::TObjectLinkGuard guard(this);
        if (ItemAtPos(TPoint{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}, true) >= 0) DblClick();
        if (!guard.Alive()) return;
        shift += TShiftState{ssDouble};
      }
      MouseDown(mbLeft, shift, GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
      message.Result = 0;
      return;
    }
  }
  inherited::Dispatch(message);
}

bool TcxInnerListBox::ExecuteAction(TBasicAction* action) {
  if (inherited::ExecuteAction(action)) return true;
  TcxListBox* owner = OwnerListBox();
  return owner && owner->GetDataBinding() && owner->GetDataBinding()->ExecuteAction(action);
}

void TcxInnerListBox::DrawItem(Integer index, TRect rect, TOwnerDrawState state) {
  TcxListBox* owner = OwnerListBox();
  if (owner && owner->DoDrawItem(GetCanvas(), index, rect, state)) return;
  inherited::DrawItem(index, rect, state);
}

void TcxInnerListBox::MeasureItem(Integer index, Integer& height) {
  TcxListBox* owner = OwnerListBox();
  if (owner && owner->GetOnMeasureItem()) {
    owner->GetOnMeasureItem()(owner, index, height);
    return;
  }
  inherited::MeasureItem(index, height);
}

// ==== List box ================================================================================

TcxListBox::TcxListBox(TComponent* owner) : TcxContainer(owner) { SetBounds(GetLeft(), GetTop(), 121, 97); }

// The binding and the inner list are made on first use: a descendant's classes (the grid's list
// boxes name their own inner list) are known only once the object is whole.
TcxInnerListBox* TcxListBox::Inner() const {
  if (FInnerListBox || GetComponentState().Contains(csDestroying)) return FInnerListBox;
  auto* self = const_cast<TcxListBox*>(this);
  self->FDataBinding = static_cast<TcxDataBinding*>(self->GetDataBindingClass().Create(self, self));
  using TCallback = TcxCustomDataBinding::TCallback;
  auto* container = static_cast<TcxContainer*>(self);
  self->FDataBinding->SetOnDataChanged(TCallback(container, &TcxContainer::RefreshFromData));
  self->FDataBinding->SetOnReadOnlyChanged(TCallback(container, &TcxContainer::RefreshAtCursor));
  self->FDataBinding->SetOnStoreValue(TCallback(container, &TcxContainer::StoreToData));
  auto* list = static_cast<TcxInnerListBox*>(self->GetInnerListBoxClass().Create(self));
  // Stored before the setters below run: should one of them lead back to Inner(), it finds this
  // list rather than making a second list and binding.
  self->FInnerListBox = list;
  list->SetBorderStyle(bsNone);
  // The container is set before the parent, since OwnerListBox() reads it; without it the
  // overrides above fall back to the inherited behaviour.
  list->SetContainer(self);
  list->SetParent(self);
  self->SetInnerControl(list);
  list->GetLookAndFeel()->SetMaster(self->GetStyle()->GetLookAndFeel());
  self->FDataBinding->AttachInnerControl(list);
  // What the list box was given before its list existed (a form description sets them first).
  list->SetDragMode(self->GetDragMode());
  list->SetDragKind(self->GetDragKind());
  list->SetCursor(self->GetCursor());
  return list;
}

TcxDataBinding* TcxListBox::GetDataBinding() const {
  Inner();
  // Null if destruction began before the first use, as Inner() makes nothing then.
  return FDataBinding;
}

void TcxListBox::CreateHandle() {
  Inner();
  inherited::CreateHandle();
}

void TcxListBox::BeforeDestruction() {
  // Marked destroying first: what the inner list's going away sets off must not make a new one
  // (and a new data binding over the one the destructor frees).
  Destroying();
  FreeAndNil(FInnerListBox);
  inherited::BeforeDestruction();
}

TcxListBox::~TcxListBox() { FreeAndNil(FDataBinding); }

bool TcxListBox::ExecuteAction(TBasicAction* action) {
  return inherited::ExecuteAction(action) || GetDataBinding()->ExecuteAction(action);
}

orv::ClassOf<TcxDataBinding> TcxListBox::GetDataBindingClass() { return TcxDataBinding::StaticClass(); }

// An override has to name a descendant of TcxInnerListBox, because Inner() casts the new object
// without a check. The same goes for GetDataBindingClass() and TcxDataBinding.
TcxInnerListBoxClass TcxListBox::GetInnerListBoxClass() { return TcxInnerListBox::StaticClass(); }

TStrings* TcxListBox::GetItems() const { return Inner()->GetItems(); }

void TcxListBox::SetItems(TStrings* value) {
  Inner()->SetItems(value);
  // New strings leave the old index meaningless, so the selection is found again by the stored
  // text.
  RefreshFromData();
}

Integer TcxListBox::GetItemIndex() { return Inner()->GetItemIndex(); }
void TcxListBox::SetItemIndex(Integer value) { Inner()->SetItemIndex(value); }
Integer TcxListBox::GetTopIndex() { return Inner()->GetTopIndex(); }
void TcxListBox::SetTopIndex(Integer value) { Inner()->SetTopIndex(value); }
Integer TcxListBox::GetItemHeight() { return Inner()->GetItemHeight(); }
void TcxListBox::SetItemHeight(Integer value) { Inner()->SetItemHeight(value); }
TListBoxStyle TcxListBox::GetListStyle() const { return Inner()->GetStyle(); }
void TcxListBox::SetListStyle(TListBoxStyle value) { Inner()->SetStyle(value); }
Boolean TcxListBox::GetMultiSelect() const { return Inner()->GetMultiSelect(); }
void TcxListBox::SetMultiSelect(Boolean value) { Inner()->SetMultiSelect(value); }
Boolean TcxListBox::GetSorted() const { return Inner()->GetSorted(); }
void TcxListBox::SetSorted(Boolean value) { Inner()->SetSorted(value); }
Integer TcxListBox::GetColumns() const { return Inner()->GetColumns(); }

void TcxListBox::SetColumns(Integer value) {
  Inner()->SetColumns(value);
  Inner()->SyncScrollBars();
}

Integer TcxListBox::GetScrollWidth() { return Inner()->GetScrollWidth(); }
void TcxListBox::SetScrollWidth(Integer value) { Inner()->SetScrollWidth(value); }
Boolean TcxListBox::GetAutoComplete() const { return Inner()->GetAutoComplete(); }
void TcxListBox::SetAutoComplete(Boolean value) { Inner()->SetAutoComplete(value); }
void TcxListBox::Clear() { Inner()->Clear(); }

Integer TcxListBox::ItemAtPos(const TPoint& point, Boolean existing) {
  // Callers count from the container's corner, the list from its own. With the list at (2, 2), the
  // point (12, 9) is asked for as (10, 7); ItemRect() goes the other way.
  return Inner()->ItemAtPos(TPoint{point.X - Inner()->GetLeft(), point.Y - Inner()->GetTop()},
                                  existing);
}

TRect TcxListBox::ItemRect(Integer index) {
  TRect r = Inner()->ItemRect(index);
  const Integer dx = Inner()->GetLeft(), dy = Inner()->GetTop();
  return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

Boolean TcxListBox::GetReadOnly() { return GetDataBinding()->GetReadOnly(); }
void TcxListBox::SetReadOnly(Boolean value) { GetDataBinding()->ChangeReadOnly(value); }

void TcxListBox::SetIntegralHeight(Boolean value) {
  if (value == FIntegralHeight) return;
  FIntegralHeight = value;
  AlignInnerControl();
}

Boolean TcxListBox::DoDrawItem(TcxCanvas* canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  if (!FOnDrawItem) return false;
  FOnDrawItem(this, canvas, index, rect, state);
  return true;
}

void TcxListBox::RefreshFromData() {
  if (!GetDataBinding()->IsDataAvailable()) {
    SetItemIndex(-1);
    return;
  }
  const Variant value = GetDataBinding()->GetStoredValue(evsText, Focused());
  // Null and unset values count as empty text, which selects nothing unless the list has an empty
  // item.
  const AnsiString text = VarIsNull(value) || VarIsEmpty(value) ? AnsiString() : VarToStr(value);
  // Finds the first match: with items A, B, B, a stored B selects index 1 even if the user had
  // picked index 2.
  SetItemIndex(GetItems()->IndexOf(text));
}

void TcxListBox::StoreToData() {
  const Integer index = GetItemIndex();
  GetDataBinding()->SetStoredValue(evsText, Variant(index < 0 ? AnsiString() : GetItems()->Get(index)));
}

void TcxListBox::DoExit() {
  // Storing can show a message or move the focus, which would bring a second exit while the first
  // is under way; the flag cuts that short.
  if (GetComponentState().Contains(csDestroying) || FIsExitProcessing) return;
  FIsExitProcessing = true;
  try {
    try {
      GetDataBinding()->UpdateDataOnExit();
    } catch (...) {
      // A value that can't be stored keeps the user in the list. The exception goes on, so the
      // inherited exit doesn't happen.
      SetFocus();
      throw;
    }
    inherited::DoExit();
  } catch (...) {
    FIsExitProcessing = false;
    throw;
  }
  FIsExitProcessing = false;
}

void TcxListBox::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // The range runs from 33 to 40: the page keys, End, Home and the arrows, which move the
  // selection. A key that a handler has already set to 0 falls outside it, so no edit is started
  // for it.
  if (key >= VK_PRIOR && key <= VK_DOWN && !GetDataBinding()->StartModify()) key = 0;
}

void TcxListBox::KeyPress(char& key) {
  inherited::KeyPress(key);
  // Printable characters search the native list and so move the selection. The Byte cast matters
  // where char is signed: 0xE9 would be -23 there and slip through.
  if (Byte(key) >= 32 && !GetDataBinding()->StartModify()) key = 0;
  if (key == '\x1b') GetDataBinding()->Reset();
}

void TcxListBox::Dispatch(TMessage& message) {
  // List messages are answered by the native list, whose window is made for them when the list
  // box has not been shown yet: its strings are kept apart until then, and the container has none.
  // A new list box makes its native list for them too (not while it is being destroyed).
  if (message.Msg >= 0x180 && message.Msg <= 0x1B0) {
    if (TcxInnerListBox* list = Inner()) {
      message.Result = SendMessage(list->GetHandle(), message.Msg, message.WParam, message.LParam);
      return;
    }
  }
  if (message.Msg == WM_COMMAND && HIWORD(message.WParam) == kListSelectionChanged) {
    inherited::Dispatch(message);
    if (FInnerListBox) Inner()->SyncScrollBars();
    return;
  }
  if (message.Msg == CM_FONTCHANGED) {
    inherited::Dispatch(message);
    AlignInnerControl();
    // The order counts: the inherited call takes in the new font, then the height is rounded to
    // the new row height. The window is made again because a native list asks for the height of
    // owner-drawn rows when it is made, not when its font changes.
    if (FInnerListBox && Inner()->HandleAllocated()) Inner()->RecreateWnd();
    return;
  }
  inherited::Dispatch(message);
}

Boolean TcxListBox::IntegralHeightApplies() {
  // Side-aligned and client-aligned boxes get their height from the parent, so rounding would
  // fight the alignment. While loading, the bounds and items aren't final yet.
  const TAlign align = GetAlign();
  return FIntegralHeight && !GetComponentState().Contains(csLoading) && align != alLeft && align != alRight &&
         align != alClient;
}

Integer TcxListBox::RowHeight(Integer index) {
  switch (GetListStyle()) {
    case lbOwnerDrawFixed:
    case lbVirtualOwnerDraw: return GetItemHeight();
    case lbOwnerDrawVariable: {
      Integer h = GetItemHeight();
      // AdjustedHeight() also asks for rows past the last item, to fill the empty space. The
      // handler is asked about real items alone, and the others get the default height.
      if (index < GetCount() && FOnMeasureItem) FOnMeasureItem(this, index, h);
      return h;
    }
    default: {
      TcxScreenCanvas* canvas = GetScreenCanvas();
      canvas->SetCanvasFont(GetFont());
      return canvas->TextHeightOf("Wg");
    }
  }
}

// Rounds a height down to whole rows. With borders of 4 in all, rows of 13 and no horizontal bar,
// 97 is tried against 17, 30 and so on to 95; 108 is too much, so 95 results. With a bar of 17,
// five rows give 86 and six give 99, so 86 results.
Integer TcxListBox::AdjustedHeight(Integer height) {
  const TRect e = GetBorderExtent();
  const Integer clientWidth = GetWidth() - e.Left - e.Right;
  const Integer vbar = GetSystemMetrics(SM_CXVSCROLL), hbar = GetSystemMetrics(SM_CYHSCROLL);
  const Integer needed = GetScrollWidth() > 0 ? GetScrollWidth() + 4 : 0;
  const Integer count = GetCount();
  // Adds the horizontal bar's height if the scroll width doesn't fit. Rows beyond the view bring a
  // vertical bar, which narrows the client area and can be what makes the horizontal one
  // necessary.
  auto candidate = [&](Integer h, Boolean moreRows) {
    return h + ((moreRows ? clientWidth - vbar : clientWidth) < needed ? hbar : 0);
  };
  Integer h = e.Top + e.Bottom;
  for (Integer i = 0;; ++i) {
    const Integer row = RowHeight(i);
    // A row without height would never fill the space, so the height is left as asked.
    if (row <= 0) return height;
    h += row;
    const Integer c = candidate(h, i + 1 < count);
    if (c == height) return c;
    if (c > height) {
      // One row is the least that is offered, even when it exceeds the request.
      if (i == 0) return c;
      h -= row;
      // The answer is stable: fed back in, it meets the equality above, so a second pass returns
      // the same height and resizing settles.
      return candidate(h, i < count);
    }
    if (i > 100000) return height;
  }
}

bool TcxListBox::CanResize(Integer& newWidth, Integer& newHeight) {
  if (!inherited::CanResize(newWidth, newHeight)) return false;
  if (IntegralHeightApplies()) newHeight = AdjustedHeight(newHeight);
  return true;
}

void TcxListBox::AlignInnerControl() {
  if (IntegralHeightApplies()) {
    const Integer h = AdjustedHeight(GetHeight());
    if (h != GetHeight()) SetHeight(h);
  }
  const TRect before = FInnerListBox ? Inner()->GetBoundsRect() : TRect{};
  inherited::AlignInnerControl();
  // Moving a window under a resting mouse makes Windows report a move that the user didn't make.
  // Such messages are taken out of the queue so that the list doesn't react to them.
  if (FInnerListBox && Inner()->HandleAllocated() && Inner()->GetBoundsRect() != before) {
    MSG msg;
    while (PeekMessage(&msg, Inner()->GetHandle(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    }
  }
}

// ==== Published properties ====================================================================

ORV_PUBLISH(TcxListBox) {
  using T = TcxListBox;
  orv::PublishLayout(p);
  orv::PublishDrag(p);
  orv::PublishBiDiMode(p);
  orv::PublishState(p);
  orv::PublishFont(p);
  // The list's own settings and virtual-list events live on the inner list box.
  p.Property("AutoComplete", [](T* x) { return bool(x->GetAutoComplete()); }, [](T* x, bool v) { x->SetAutoComplete(v); })
      .Default(true);
  p.Property("AutoCompleteDelay", [](T* x) { return x->GetInnerListBox()->GetAutoCompleteDelay(); },
             [](T* x, Cardinal v) { x->GetInnerListBox()->SetAutoCompleteDelay(v); })
      .Default(Cardinal(500));
  p.Property("Columns", [](T* x) { return x->GetColumns(); }, [](T* x, Integer v) { x->SetColumns(v); }).Default(0);
  p.Property("ExtendedSelect", [](T* x) { return x->GetInnerListBox()->GetExtendedSelect(); },
             [](T* x, bool v) { x->GetInnerListBox()->SetExtendedSelect(v); })
      .Default(true);
  orv::PublishIme(p);
  p.Property("IntegralHeight", &T::GetIntegralHeight, &T::SetIntegralHeight).Default(false);
  p.Property("ItemHeight", [](T* x) { return x->GetItemHeight(); }, [](T* x, Integer v) { x->SetItemHeight(v); });
  // Setting goes through SetItems(), so the selection is matched to the data again after the
  // strings are replaced.
  p.Property("Items", [](T* x) { return x->GetItems(); }, [](T* x, TStrings* v) { x->SetItems(v); });
  p.Property("ListStyle", [](T* x) { return x->GetListStyle(); }, [](T* x, TListBoxStyle v) { x->SetListStyle(v); })
      .Default(lbStandard);
  p.Property("MultiSelect", [](T* x) { return x->GetMultiSelect(); }, [](T* x, bool v) { x->SetMultiSelect(v); })
      .Default(false);
  p.Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
  p.Property("ReadOnly", [](T* x) { return x->GetReadOnly(); }, [](T* x, bool v) { x->SetReadOnly(v); })
      .Default(false);
  p.Property("ScrollWidth", [](T* x) { return x->GetScrollWidth(); }, [](T* x, Integer v) { x->SetScrollWidth(v); })
      .Default(0);
  p.Property("Sorted", [](T* x) { return x->GetSorted(); }, [](T* x, bool v) { x->SetSorted(v); }).Default(false);
  p.Property("Style", [](T* x) { return x->GetStyle(); });
  p.Property("StyleDisabled", [](T* x) { return x->GetStyleDisabled(); });
  p.Property("StyleFocused", [](T* x) { return x->GetStyleFocused(); });
  p.Property("StyleHot", [](T* x) { return x->GetStyleHot(); });
  orv::PublishTabs(p, true);
  p.Property("TabWidth", [](T* x) { return x->GetInnerListBox()->GetTabWidth(); },
             [](T* x, Integer v) { x->GetInnerListBox()->SetTabWidth(v); })
      .Default(0);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishDockEvents(p);
  orv::PublishKeyEvents(p);
  // The virtual-list handlers are held by the inner list, so setting one needs that list to exist.
  p.Property("OnData", [](T* x) { return x->GetInnerListBox()->GetOnData(); },
             [](T* x, TLBGetDataEvent v) { x->GetInnerListBox()->SetOnData(v); });
  p.Property("OnDataFind", [](T* x) { return x->GetInnerListBox()->GetOnDataFind(); },
             [](T* x, TLBFindDataEvent v) { x->GetInnerListBox()->SetOnDataFind(v); });
  p.Property("OnDataObject", [](T* x) { return x->GetInnerListBox()->GetOnDataObject(); },
             [](T* x, TLBGetDataObjectEvent v) { x->GetInnerListBox()->SetOnDataObject(v); });
  // These two stay with the list box, and the inner list calls them through its owner, so the
  // sender a handler gets is the list box.
  p.Property("OnDrawItem", &T::GetOnDrawItem, &T::SetOnDrawItem);
  p.Property("OnMeasureItem", &T::GetOnMeasureItem, &T::SetOnMeasureItem);
}
