/*
 * Runs a list box whose rows carry a check, an optional image and a text, and keeps the checks and
 * one edit value in step. The outer control holds the edit value and the data binding; the inner
 * native list owns the items, measures and hit-tests the rows and turns mouse and key input into
 * toggles. A changed state rebuilds the value through ItemStatesToEditValue, and a new value sets
 * the states through EditValueToItemStates, under the items' change lock so that it does not loop
 * back. FEditValueFromStates remembers which side spoke last.
 */
#include "components/editors-more/cxCheckListBox.h"

#include <algorithm>

#include "components/data/cxDataUtils.h"
#include "components/data/cxVariants.h"
#include "components/editors-more/cxExtEditUtils.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/editors/cxExtEditConsts.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/cxImageList.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/foundation/cxLookAndFeels.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

using TLinkGuard = orv::TObjectLinkGuard;

// True when the two values differ in type or value.
Boolean EditValuesDiffer(const Variant& a, const Variant& b) { return !VarEqualsExactly(a, b); }

// A glyph that is missing, empty or has no pictures counts as no glyph, so the border is then
// worked out as for a standard check.
Boolean IsGlyphUsable(TBitmap* glyph, Integer count) { return glyph && count > 0 && !glyph->GetEmpty(); }

// Text metrics are taken on the shared screen canvas, so that they do not need the list's window.
TSize MeasureText(TFont* font, const AnsiString& text) {
  TcxScreenCanvas* canvas = GetScreenCanvas();
  // With no screen canvas the text measures as nothing, and callers lay out with a zero size.
  if (!canvas) return TSize{0, 0};
  canvas->SetFont(font);
  const TSize size = canvas->GetTextSize(text);
  // The canvas is shared, so its screen handle is given back as soon as the size is known.
  canvas->FreeScreenHandle();
  return size;
}

}  // namespace

// ==== Items ====================================================================================

TcxCustomInnerCheckListBox* TcxCheckListBoxItem::GetCheckListBox() const {
  // Gives null for an item outside such a collection, and also once the collection has begun its
  // destruction and cleared its list pointer. Callers have to test the result.
  auto* items = dynamic_cast<TcxCheckListBoxItems*>(GetCollection());
  return items ? items->GetCheckListBox() : nullptr;
}

// The setters are used so that the change notices and the format's rule on grayed states apply.
// The item object is copied as a pointer, so both items then refer to the same object. A source of
// another class goes straight to the base class.
void TcxCheckListBoxItem::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TcxCheckListBoxItem*>(source)) {
    SetEnabled(s->FEnabled);
    SetImageIndex(s->FImageIndex);
    FItemObject = s->FItemObject;
    SetState(s->FState);
  }
  inherited::Assign(source);
}

AnsiString TcxCheckListBoxItem::GetDisplayName() const {
  return GetText().empty() ? inherited::GetDisplayName() : GetText();
}

void TcxCheckListBoxItem::SetEnabled(Boolean value) {
  if (value == FEnabled) return;
  FEnabled = value;
  // False says that this item alone changed, so the collection's Update receives the item and can
  // replace one string instead of rebuilding the list.
  Changed(false);
}

void TcxCheckListBoxItem::SetImageIndex(TImageIndex value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  Changed(false);
}

// The central path for a changed check: it adjusts the state to the format, stores it, repaints
// the check and rebuilds the edit value. An item without a control just keeps the state it is
// given.
void TcxCheckListBoxItem::SetState(TcxCheckBoxState value) {
  TcxCustomInnerCheckListBox* list = GetCheckListBox();
  TcxCustomCheckListBox* control = list ? list->GetCheckListBox() : nullptr;
  if (!control) {
    FState = value;
    return;
  }
  // The integer format holds one bit per item: it cannot keep a grayed state.
  if (value == cbsGrayed && control->GetEditValueFormat() == cvfInteger) value = cbsUnchecked;
  // Compared after the adjustment above: graying an unchecked item under the integer format ends
  // here, with no repaint and no new value.
  if (value == FState) return;
  FState = value;
  list->InvalidateCheck(GetIndex());
  // While the items are locked the value is left alone. EditValueToItemStates depends on this, as
  // it would otherwise overwrite the value it is still applying.
  if (!list->GetCheckItems()->IsChangedLocked()) list->ItemStatesToEditValue();
}

TcxCheckListBoxItems::TcxCheckListBoxItems(TcxCustomInnerCheckListBox* owner)
    : TcxCaptionItems(owner, TcxCheckListBoxItem::StaticClass()), FCheckListBox(owner) {}

void TcxCheckListBoxItems::BeforeDestruction() {
  // Cleared before the base class takes the items down, so that an Update during the destruction
  // leaves the native list alone.
  FCheckListBox = nullptr;
  inherited::BeforeDestruction();
}

// Ignores case by comparing upper-case forms. With duplicate texts the first item is found; with
// no match the result is -1.
Integer TcxCheckListBoxItems::IndexOf(const AnsiString& text) const {
  const AnsiString upper = AnsiUpperCase(text);
  for (Integer i = 0; i < TCollection::GetCount(); ++i)
    if (AnsiUpperCase(GetItem(i)->GetText()) == upper) return i;
  return -1;
}

// Compares pointers, not contents. A null argument finds the first item that has no object.
Integer TcxCheckListBoxItems::IndexOfItemObject(TObject* object) const {
  for (Integer i = 0; i < TCollection::GetCount(); ++i)
    if (GetItem(i)->GetItemObject() == object) return i;
  return -1;
}

// Locks nest by counting. After two locks the first unlock brings the count to 1 and reports
// nothing; the second brings it to 0 and calls Changed() if notify is set. An unlock without a
// lock is ignored, so the count cannot go below zero.
void TcxCheckListBoxItems::LockChanged(Boolean lock, Boolean notify) {
  if (lock) {
    ++FChangedLockCount;
    return;
  }
  if (FChangedLockCount <= 0) return;
  --FChangedLockCount;
  if (notify && FChangedLockCount == 0) Changed();
}

// Brings the native strings in line with the items, then brings the states and the edit value in
// line with each other. A null item means that the whole list may have changed.
void TcxCheckListBoxItems::Update(TCollectionItem* item) {
  // The native list's strings follow the items even when the change handler refuses the new
  // item count, so that what shows is what the collection holds.
  auto synchronize = [this, item] {
    if (!FCheckListBox) return;
    TStrings* strings = FCheckListBox->GetItems();
    const Integer count = TCollection::GetCount();
    // One string can be replaced only while both lists have the same length; otherwise the item's
    // index could point at another row, and everything is rebuilt.
    if (item && strings->GetCount() == count) {
      const Integer index = item->GetIndex();
      strings->Put(index, GetItem(index)->GetText());
      FCheckListBox->InvalidateItem(index);
    } else {
      strings->BeginUpdate();
      // The selection and the scroll position are read before Clear, which loses them both.
      const Integer itemIndex = FCheckListBox->GetItemIndex();
      const Integer topIndex = FCheckListBox->GetTopIndex();
      try {
        strings->Clear();
        for (Integer i = 0; i < count; ++i) strings->Add(GetItem(i)->GetText());
        FCheckListBox->SetTopIndex(topIndex);
        // A selection past the new end is dropped: with item 4 selected and 4 items left, valid
        // indices end at 3, so the result is -1.
        FCheckListBox->SetItemIndex(itemIndex < count ? itemIndex : -1);
      } catch (...) {
        // Each BeginUpdate needs its EndUpdate, or the strings would stay locked after a failure.
        strings->EndUpdate();
        throw;
      }
      strings->EndUpdate();
    }
  };
  try {
    inherited::Update(item);
  } catch (...) {
    synchronize();
    throw;
  }
  synchronize();
  if (!FCheckListBox) return;
  TcxCustomCheckListBox* control = FCheckListBox->GetCheckListBox();
  if (!control) return;
  // If the checks were the last source, the value is rebuilt for the new set of items. If a value
  // was set last, it is applied again, so a value given before its items exist reaches them as
  // they are added.
  if (control->GetEditValueFromStates())
    FCheckListBox->ItemStatesToEditValue();
  else
    FCheckListBox->EditValueToItemStates();
}

// ==== Inner check list box =====================================================================

TcxCustomInnerCheckListBox::TcxCustomInnerCheckListBox(TComponent* owner) : TcxCustomInnerListBox(owner) {
  FMetrics = GetMetrics();
  FItems = new TcxCheckListBoxItems(this);
  // Fixed owner drawing: the rows share one height, the one GetItemHeight works out.
  SetStyle(lbOwnerDrawFixed);
}

void TcxCustomInnerCheckListBox::BeforeDestruction() {
  // Tracking holds a reference to this list, so it ends before anything is freed.
  StopMouseTracking(this);
  orv::Free(FGlyph);
  FGlyph = nullptr;
  if (FItems) {
    // The handler is taken off first, so that freeing the items does not report changes to the
    // control.
    FItems->SetOnChange({});
    orv::Free(FItems);
    FItems = nullptr;
  }
  inherited::BeforeDestruction();
}

TcxCustomInnerCheckListBox::~TcxCustomInnerCheckListBox() = default;

TcxCustomCheckListBox* TcxCustomInnerCheckListBox::GetCheckListBox() const {
  // Null for a list without a container or inside one of another type, which is why the methods
  // here test the control before using it.
  return dynamic_cast<TcxCustomCheckListBox*>(GetContainer());
}

// The one source of the layout distances. The area width, the check and image rectangles and the
// row height are all worked out from them, so hit testing and painting stay in step when a number
// changes.
TcxCheckListBoxMetrics TcxCustomInnerCheckListBox::GetMetrics() {
  TcxCheckListBoxMetrics m;
  m.CheckMargin = 1;
  m.AreaIndent = 0;
  m.ImageMargin = 1;
  m.AreaSpacing = 1;
  m.TextIndent = 2;
  m.WidthReserve = 3;
  return m;
}

void TcxCustomInnerCheckListBox::SetCheckItems(TcxCheckListBoxItems* value) { FItems->Assign(value); }

// Made on first use, so merely asking for the glyph creates an empty bitmap. Code that wants to
// know whether there is one asks HasGlyph first.
TBitmap* TcxCustomInnerCheckListBox::GetGlyph() {
  if (!FGlyph) {
    FGlyph = new TBitmap;
    FGlyph->SetOnChange(TNotifyEvent(this, &TcxCustomInnerCheckListBox::GlyphChanged));
  }
  return FGlyph;
}

void TcxCustomInnerCheckListBox::SetGlyph(TBitmap* value) {
  // Once the bitmap is freed it can send no change event, so the rows are measured again here.
  if (!value) {
    orv::Free(FGlyph);
    FGlyph = nullptr;
    ItemMetricsChanged();
    return;
  }
  // The picture is copied into the list's own bitmap, which reports the change through its event;
  // the caller keeps its bitmap.
  GetGlyph()->Assign(value);
}

void TcxCustomInnerCheckListBox::SetGlyphCount(Integer value) {
  if (value == FGlyphCount) return;
  FGlyphCount = value;
  // The count plays no part in the measurements without a glyph.
  if (FGlyph) ItemMetricsChanged();
}

// Gives the check's size without its border, and the border's width on its own. A check of 15 by
// 15 with a border of 2 comes out as 11 by 11. GetCheckRect adds the border back when the whole
// check is to be painted.
void TcxCustomInnerCheckListBox::GetCheckMetrics(TSize& size, Integer& borderWidth) {
  TcxCustomCheckListBox* control = GetCheckListBox();
  // Inside a check list box the control's style decides the look, otherwise the list's own
  // look-and-feel.
  TcxLookAndFeel* lookAndFeel = control ? control->GetStyle()->GetLookAndFeel() : GetLookAndFeel();
  TcxScreenCanvas* canvas = GetScreenCanvas();
  size = GetEditCheckSize(canvas, lookAndFeel->GetNativeStyle(), FGlyph, FGlyphCount, lookAndFeel->GetSkinPainter());
  if (canvas) canvas->FreeScreenHandle();
  borderWidth = GetEditCheckBorderOffset(lookAndFeel->GetKind(), control && control->GetNativeCheckStyle(),
                                         IsGlyphUsable(FGlyph, FGlyphCount), lookAndFeel->GetSkinPainter());
  size.cx -= 2 * borderWidth;
  size.cy -= 2 * borderWidth;
}

// The width kept free beside the text. With a check of 13 and an image of 16 it is 0 indent + 1
// spacing + (2 + 13) + (16 + 2) = 34. Dispatch takes this width off the text area and DrawItem
// adds it back, so both have to get the same number.
Integer TcxCustomInnerCheckListBox::GetCheckAreaWidth() {
  TcxCustomCheckListBox* control = GetCheckListBox();
  const Boolean showChecks = !control || control->GetShowChecks();
  TCustomImageList* images = control ? control->GetImages() : nullptr;
  Integer width = FMetrics.AreaIndent;
  // The spacing is added once, whether the row shows a check, an image or both.
  if (showChecks || images) width += FMetrics.AreaSpacing;
  if (showChecks) {
    TSize size;
    Integer border;
    GetCheckMetrics(size, border);
    width += 2 * FMetrics.CheckMargin + size.cx;
  }
  if (images) width += images->GetWidth() + 2 * FMetrics.ImageMargin;
  return width;
}

// The tallest of text, check and image sets the height of the rows. With text of 13, a check of 13
// + 2 and an image of 16 + 2, the height is 18.
Integer TcxCustomInnerCheckListBox::GetItemHeight() {
  TcxCustomCheckListBox* control = GetCheckListBox();
  // The sample pairs a capital with a letter that goes below the line, so the full height of a
  // text line is measured.
  Integer height = MeasureText(GetFont(), "Zg").cy;
  if (!control || control->GetShowChecks()) {
    TSize size;
    Integer border;
    GetCheckMetrics(size, border);
    height = std::max(height, size.cy + 2 * FMetrics.CheckMargin);
  }
  if (control && control->GetImages())
    height = std::max(height, control->GetImages()->GetHeight() + 2 * FMetrics.ImageMargin);
  return height;
}

// Expects the full row, not the text area. The check is centered vertically: 13 in a row of 18
// starts 2 below the top. With hidden checks the rectangle is empty, so hit tests miss it and
// repaints do nothing.
TRect TcxCustomInnerCheckListBox::GetCheckRect(const TRect& itemRect, Boolean withBorder) {
  TcxCustomCheckListBox* control = GetCheckListBox();
  if (control && !control->GetShowChecks()) return TRect{};
  TSize size;
  Integer border;
  GetCheckMetrics(size, border);
  Integer x = FMetrics.AreaIndent + FMetrics.CheckMargin;
  // Images placed before the checks push the check inward by the image and its two margins.
  if (control && control->GetImageLayout() == ilBeforeChecks && control->GetImages())
    x += control->GetImages()->GetWidth() + 2 * FMetrics.ImageMargin;
  const Integer top = itemRect.Top + (itemRect.Height() - size.cy) / 2;
  // In a right-to-left list the same distance is measured from the right edge, which mirrors the
  // row.
  const Integer left = IsRightToLeft() ? itemRect.Right - x - size.cx : itemRect.Left + x;
  TRect r{left, top, left + size.cx, top + size.cy};
  if (withBorder) r = TRect{r.Left - border, r.Top - border, r.Right + border, r.Bottom + border};
  return r;
}

// The counterpart of GetCheckRect for the image: centered in the full row, mirrored for
// right-to-left, and empty without an image list.
TRect TcxCustomInnerCheckListBox::GetImageRect(const TRect& itemRect) {
  TcxCustomCheckListBox* control = GetCheckListBox();
  TCustomImageList* images = control ? control->GetImages() : nullptr;
  if (!images) return TRect{};
  Integer x = FMetrics.AreaIndent + FMetrics.ImageMargin;
  // The check's width counts only when a check is shown and stands before the image.
  if (control->GetShowChecks() && control->GetImageLayout() == ilAfterChecks) {
    TSize size;
    Integer border;
    GetCheckMetrics(size, border);
    x += 2 * FMetrics.CheckMargin + size.cx;
  }
  const Integer top = itemRect.Top + (itemRect.Height() - images->GetHeight()) / 2;
  const Integer left = IsRightToLeft() ? itemRect.Right - x - images->GetWidth() : itemRect.Left + x;
  return TRect{left, top, left + images->GetWidth(), top + images->GetHeight()};
}

Boolean TcxCustomInnerCheckListBox::IsRightToLeft() const {
  const TcxCustomCheckListBox* control = GetCheckListBox();
  return (control ? control->GetBiDiMode() : GetBiDiMode()) == bdRightToLeft;
}

// Gives the item whose check lies under the point, or -1. Negative coordinates miss on purpose, as
// MouseLeave passes -1, -1 to mean nowhere. The index is tested against the items as well, since
// the native list can briefly hold another number of rows.
Integer TcxCustomInnerCheckListBox::GetCheckAt(Integer x, Integer y) {
  if (!HandleAllocated() || x < 0 || y < 0) return -1;
  const Integer index = ItemAtPos(TPoint{x, y}, true);
  if (index < 0 || index >= FItems->GetCount()) return -1;
  const TRect r = GetCheckRect(ItemRect(index), false);
  // The right and bottom edges are outside: a check from 1 to 14 is hit at 13 but not at 14.
  return (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) ? index : -1;
}

void TcxCustomInnerCheckListBox::FullRepaint() {
  if (!HandleAllocated()) return;
  const RECT r = TRect{0, 0, GetWidth(), GetHeight()};
  InvalidateRect(GetHandle(), &r, TRUE);
}

void TcxCustomInnerCheckListBox::InvalidateItem(Integer index) {
  if (!HandleAllocated() || index < 0 || index >= GetCount()) return;
  const RECT r = ItemRect(index);
  InvalidateRect(GetHandle(), &r, TRUE);
}

void TcxCustomInnerCheckListBox::InvalidateCheck(Integer index) {
  if (!HandleAllocated() || index < 0 || index >= GetCount()) return;
  const RECT r = GetCheckRect(ItemRect(index), false);
  // The background is not erased, since the check is painted over its own place again.
  InvalidateRect(GetHandle(), &r, FALSE);
}

// Needed after anything that alters the check, font or image size. Without a window nothing is
// done, because CreateWnd sets the row height when the window is made.
void TcxCustomInnerCheckListBox::ItemMetricsChanged() {
  if (!HandleAllocated()) return;
  SendMessage(GetHandle(), LB_SETITEMHEIGHT, 0, GetItemHeight());
  SyncScrollBars();
  FullRepaint();
}

void TcxCustomInnerCheckListBox::DoClickCheck(Integer index, TcxCheckBoxState prevState, TcxCheckBoxState newState) {
  if (FOnClickCheck) FOnClickCheck(GetCheckListBox(), index, prevState, newState);
}

// Asks the data binding whether a change may begin. A list with no control or no binding can be
// changed freely.
Boolean TcxCustomInnerCheckListBox::StartModifyAllowed() {
  TcxCustomCheckListBox* control = GetCheckListBox();
  return !control || !control->GetDataBinding() || control->GetDataBinding()->StartModify();
}

// Moves a check one step on. With grayed allowed the order is unchecked, grayed, checked,
// unchecked; otherwise checked and unchecked alternate. Disabled items and indices out of range
// are ignored.
void TcxCustomInnerCheckListBox::ToggleItem(Integer index) {
  if (index < 0 || index >= FItems->GetCount()) return;
  TcxCheckListBoxItem* item = FItems->GetItem(index);
  if (!item->GetEnabled()) return;
  TcxCustomCheckListBox* control = GetCheckListBox();
  // The binding is asked only when the control has the focus, and before the state changes, so a
  // refusal leaves the check as it was.
  if (control && control->Focused() && !StartModifyAllowed()) return;
  const TcxCheckBoxState previous = item->GetState();
  TcxCheckBoxState next = cbsChecked;
  switch (previous) {
    case cbsUnchecked:
      // The integer format has to skip the grayed step: SetState would turn grayed back into
      // unchecked, and the check could not get past its first state.
      next = (FAllowGrayed && (!control || control->GetEditValueFormat() != cvfInteger)) ? cbsGrayed : cbsChecked;
      break;
    case cbsChecked: next = cbsUnchecked; break;
    case cbsGrayed: next = cbsChecked; break;
  }
  item->SetState(next);
  // Reported after SetState, so the handler already sees the new state and the edit value built
  // from it.
  DoClickCheck(index, previous, next);
}

// Builds the edit value from the checks, through the control's handler if there is one, otherwise
// by the value format.
void TcxCustomInnerCheckListBox::ItemStatesToEditValue() {
  TcxCustomCheckListBox* control = GetCheckListBox();
  if (!control) return;
  TcxCheckStates states;
  for (Integer i = 0; i < FItems->GetCount(); ++i) states.push_back(FItems->GetItem(i)->GetState());
  Variant value;
  if (control->FOnCheckStatesToEditValue)
    control->FOnCheckStatesToEditValue(control, states, value);
  else
    value = CheckStatesToValue(states, FItems, control->GetEditValueFormat());
  // Compared before the old value is overwritten. Without a handler there is nobody to tell, so
  // the comparison is skipped.
  const Boolean changed = control->FOnEditValueChanged && EditValuesDiffer(value, control->FEditValue);
  // The new value and its origin are in place before the event, so a handler that reads the
  // control finds them.
  control->FEditValue = value;
  control->FEditValueFromStates = true;
  if (changed) control->DoEditValueChanged();
}

// Applies the control's edit value to the checks. It does not touch the value itself or
// FEditValueFromStates.
void TcxCustomInnerCheckListBox::EditValueToItemStates() {
  TcxCustomCheckListBox* control = GetCheckListBox();
  if (!control) return;
  const Integer count = FItems->GetCount();
  TcxCheckStates states;
  if (control->FOnEditValueToCheckStates) {
    states.assign(std::size_t(count), cbsUnchecked);
    control->FOnEditValueToCheckStates(control, control->FEditValue, states);
    // A handler may leave the vector at another length. With 5 items and 3 entries left, the last
    // two become unchecked; extra entries are cut off.
    states.resize(std::size_t(count), cbsUnchecked);
  } else {
    CheckStatesFromValue(control->FEditValue, FItems, control->GetEditValueFormat(), states);
  }
  // Without the lock the first SetState would rebuild the edit value from checks that are only
  // partly updated.
  FItems->LockChanged(true);
  try {
    for (Integer i = 0; i < count; ++i) FItems->GetItem(i)->SetState(states[std::size_t(i)]);
  } catch (...) {
    FItems->LockChanged(false);
    throw;
  }
  FItems->LockChanged(false);
}

bool TcxCustomInnerCheckListBox::ExecuteAction(TBasicAction* action) {
  if (inherited::ExecuteAction(action)) return true;
  TcxCustomCheckListBox* control = GetCheckListBox();
  return control && control->GetDataBinding() && control->GetDataBinding()->ExecuteAction(action);
}

// The old and the new check are both repainted, one to lose its look and one to gain it. An index
// of -1 means none, and InvalidateCheck ignores it.
void TcxCustomInnerCheckListBox::SetCheckStates(Integer hot, Integer pressed) {
  if (hot != FHotCheckIndex) {
    const Integer old = FHotCheckIndex;
    FHotCheckIndex = hot;
    InvalidateCheck(old);
    InvalidateCheck(hot);
  }
  if (pressed != FPressedCheckIndex) {
    const Integer old = FPressedCheckIndex;
    FPressedCheckIndex = pressed;
    InvalidateCheck(old);
    InvalidateCheck(pressed);
  }
}

// With no check captured, the one under the pointer becomes hot, but only while no button or shift
// key is down; otherwise the hot check stays as it is. With one captured, it looks pressed only
// while the pointer is over it, and no check is hot.
void TcxCustomInnerCheckListBox::UpdateCheckStates(TShiftState shift, Integer x, Integer y) {
  if (FCapturedCheckIndex < 0) {
    const Boolean free = shift.Empty();
    SetCheckStates(free ? GetCheckAt(x, y) : FHotCheckIndex, FPressedCheckIndex);
  } else {
    SetCheckStates(-1, GetCheckAt(x, y) == FCapturedCheckIndex ? FCapturedCheckIndex : -1);
  }
}

void TcxCustomInnerCheckListBox::UpdateCheckStatesAtCursor() {
  if (!HandleAllocated()) return;
  const TPoint p = ScreenToClient(QueryCursorPos());
  UpdateCheckStates(GetCurrentShiftState(), p.X, p.Y);
}

void TcxCustomInnerCheckListBox::MouseLeave() {
  // The shift state has to be empty here: with a key in it, the old hot check would be kept
  // although the pointer has left.
  UpdateCheckStates(TShiftState{}, -1, -1);
  StopMouseTracking(this);
}

void TcxCustomInnerCheckListBox::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  // The items are always drawn here.
  if (!(params.Style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) params.Style |= LBS_OWNERDRAWFIXED;
}

// Prepares left button presses before the native list sees them, and refreshes the hot check after
// scrolling. The base handler can run events that destroy the list, hence the guard tested after
// each such call.
void TcxCustomInnerCheckListBox::WndProc(TMessage& message) {
  const UINT msg = message.Msg;
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
    TcxCustomCheckListBox* control = GetCheckListBox();
    const Integer x = GET_X_LPARAM(message.LParam);
    const Integer y = GET_Y_LPARAM(message.LParam);
    if (control && !control->GetShowChecks() && !StartModifyAllowed()) {
      // A read-only single-selection list: the press focuses it and is reported, nothing more.
      // The second press of a double click comes as a double-click message, which the native
      // list takes as a press too: it is kept from it, and is still a double click (on an item,
      // as the native list tells it).
      if (CanFocus()) SetFocus();
      TShiftState shift = KeysToShiftState(message.WParam);
      if (msg == WM_LBUTTONDBLCLK) {
        TLinkGuard guard(this);
        if (ItemAtPos(TPoint{x, y}, true) >= 0) DblClick();
        if (!guard.Alive()) return;
        shift += TShiftState{ssDouble};
      }
      MouseDown(mbLeft, shift, x, y);
      message.Result = 0;
      return;
    }
  }
  if (msg == WM_LBUTTONDOWN) {
    TcxCustomCheckListBox* control = GetCheckListBox();
    const Integer x = GET_X_LPARAM(message.LParam);
    const Integer y = GET_Y_LPARAM(message.LParam);
    TLinkGuard guard(this);
    // Noted before the native list handles the press, because that may scroll the rows and put
    // another check under the pointer. MouseDown reads it during the inherited call below.
    FMouseDownCheckIndex = GetCheckAt(x, y);
    const TDragMode restoreMode = control ? control->GetDragMode() : GetDragMode();
    if (FMouseDownCheckIndex >= 0) {
      // Taken before the press for the same reason: a row cut off at the bottom may be scrolled
      // into view by it.
      FItemWasFullyVisible = ItemRect(FMouseDownCheckIndex).Bottom <= GetClientHeight();
      // A press on a check never starts dragging the list.
      TControl::SetDragMode(dmManual);
    }
    try {
      inherited::WndProc(message);
    } catch (...) {
      // On a failure the press is forgotten and the drag mode is given back, provided the list
      // still exists.
      if (guard.Alive()) {
        FMouseDownCheckIndex = -1;
        TControl::SetDragMode(restoreMode);
      }
      throw;
    }
    if (!guard.Alive()) return;
    FMouseDownCheckIndex = -1;
    // The drag mode was switched off for this press alone.
    TControl::SetDragMode(restoreMode);
    return;
  }
  TLinkGuard guard(this);
  inherited::WndProc(message);
  if (!guard.Alive()) return;
  // Scrolling moves the rows under a pointer that stays still, so the hot check has to be looked
  // up again.
  switch (msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: UpdateCheckStatesAtCursor(); break;
    default: break;
  }
}

void TcxCustomInnerCheckListBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_DRAWITEM: {
      // With no rows there is nothing to draw; the message is marked as handled.
      if (GetCount() == 0) {
        message.Result = 1;
        return;
      }
      // The platform passes the text area: the checks and images lie before it (left of it, or
      // right of it in a list read right to left).
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
      if (IsRightToLeft())
        di->rcItem.Right -= GetCheckAreaWidth();
      else
        di->rcItem.Left += GetCheckAreaWidth();
      inherited::Dispatch(message);
      return;
    }
    case CN_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
      // A row is at least one pixel high, even when nothing could be measured.
      mi->itemHeight = UINT(std::max(1, GetItemHeight()));
      message.Result = 1;
      return;
    }
    case CM_MOUSELEAVE: {
      TLinkGuard guard(this);
      inherited::Dispatch(message);
      if (!guard.Alive()) return;
      UpdateCheckStates(TShiftState{}, -1, -1);
      StopMouseTracking(this);
      return;
    }
    case CM_MOUSEENTER:
      inherited::Dispatch(message);
      StartMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
      return;
    case CM_FONTCHANGED: {
      TLinkGuard guard(this);
      inherited::Dispatch(message);
      if (guard.Alive()) ItemMetricsChanged();
      return;
    }
    case CM_COLORCHANGED: {
      TLinkGuard guard(this);
      inherited::Dispatch(message);
      if (guard.Alive()) FullRepaint();
      return;
    }
    default: break;
  }
  inherited::Dispatch(message);
}

// Every window of the list, a re-created one too (several columns, another selection mode), has
// rows of the height the list measures for its font and checks, not the list's default height.
void TcxCustomInnerCheckListBox::CreateWnd() {
  inherited::CreateWnd();
  SendMessage(GetHandle(), LB_SETITEMHEIGHT, 0, GetItemHeight());
}

// With the checks hidden a click picks the value, so a binding that refuses changes stops it
// before it is reported.
void TcxCustomInnerCheckListBox::Click() {
  TcxCustomCheckListBox* control = GetCheckListBox();
  if (control && !control->GetShowChecks() && !StartModifyAllowed()) return;
  inherited::Click();
}

// A double click toggles the selected item if the pointer is on a check, or anywhere on the row
// when FAllowDblClickToggle is set. The item has to be enabled.
void TcxCustomInnerCheckListBox::DblClick() {
  TLinkGuard guard(this);
  inherited::DblClick();
  if (!guard.Alive()) return;
  const Integer index = GetItemIndex();
  if (index < 0 || index >= FItems->GetCount() || !FItems->GetItem(index)->GetEnabled()) return;
  const TPoint p = ScreenToClient(QueryCursorPos());
  if (GetCheckAt(p.X, p.Y) >= 0 || FAllowDblClickToggle) ToggleItem(index);
}

void TcxCustomInnerCheckListBox::KeyPress(char& key) {
  // Toggled before the inherited call, so a key handler already sees the new state.
  if (key == ' ') ToggleItem(GetItemIndex());
  inherited::KeyPress(key);
}

// Decides when a press on a check counts. As a rule the check is captured and toggles on release.
// With automatic dragging, or on a row that was cut off at the bottom, an enabled check toggles at
// once and nothing is captured.
void TcxCustomInnerCheckListBox::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseDown(button, shift, x, y);
  if (!guard.Alive()) return;
  TcxCustomCheckListBox* control = GetCheckListBox();
  Integer captured = -1;
  if (button == mbLeft && FMouseDownCheckIndex >= 0 && FMouseDownCheckIndex < FItems->GetCount()) {
    const Boolean atOnce = (control && control->GetDragMode() == dmAutomatic) || !FItemWasFullyVisible;
    if (atOnce && FItems->GetItem(FMouseDownCheckIndex)->GetEnabled()) {
      // Dragging may follow, or the row scrolls into view: the check answers the press itself.
      ToggleItem(FMouseDownCheckIndex);
      if (!guard.Alive()) return;
    } else {
      captured = FMouseDownCheckIndex;
    }
  }
  // With -1 no release is awaited, so MouseUp finds no pressed check to toggle.
  FCapturedCheckIndex = captured;
  SetCheckStates(-1, captured);
}

void TcxCustomInnerCheckListBox::MouseMove(TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseMove(shift, x, y);
  if (!guard.Alive()) return;
  TcxCustomCheckListBox* control = GetCheckListBox();
  // The list no longer has the mouse capture, as when a drag has begun, so the pressed look is
  // dropped.
  if (control && control->GetDragMode() == dmAutomatic && GetCapture() != GetHandle())
    SetCheckStates(FHotCheckIndex, -1);
  UpdateCheckStates(shift, x, y);
  StartMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
}

// Toggles only if the button comes up over the check that is still shown as pressed. Sliding off
// and letting go therefore cancels the press. A check that was toggled on the press is not
// captured, so it does not toggle a second time here.
void TcxCustomInnerCheckListBox::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TLinkGuard guard(this);
  inherited::MouseUp(button, shift, x, y);
  if (!guard.Alive()) return;
  TcxCustomCheckListBox* control = GetCheckListBox();
  const Integer at = GetCheckAt(x, y);
  if (button == mbLeft && !(control && control->GetDragMode() == dmAutomatic) && at >= 0 &&
      at == FPressedCheckIndex && FItems->GetItem(at)->GetEnabled()) {
    ToggleItem(at);
    if (!guard.Alive()) return;
  }
  FCapturedCheckIndex = -1;
  // The position is tested again because a toggle handler may have changed the rows.
  SetCheckStates(shift.Empty() ? GetCheckAt(x, y) : -1, -1);
}

bool TcxCustomInnerCheckListBox::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  TLinkGuard guard(this);
  const bool result = inherited::DoMouseWheel(shift, wheelDelta, mousePos);
  if (guard.Alive()) UpdateCheckStatesAtCursor();
  return result;
}

// ==== The control ==============================================================================

TcxCustomCheckListBox::TcxCustomCheckListBox(TComponent* owner)
    : TcxContainer(owner), FEditValue(Int64(0)) {
  SetBounds(0, 0, 121, 97);
  UpdateCheckStyle();
  FImagesChangeLink = new TChangeLink;
  FImagesChangeLink->SetOnChange(TNotifyEvent(this, &TcxCustomCheckListBox::ImagesChanged));
}

// The data binding and the inner list are made on first use: the classes a descendant names for
// them are known only once the object is whole.
TcxCustomInnerCheckListBox* TcxCustomCheckListBox::Inner() const {
  // The existing binding also marks a creation under way: a call that comes back here before the
  // list is stored gets null instead of starting a second list.
  if (FInnerCheckListBox || FDataBinding || GetComponentState().Contains(csDestroying)) return FInnerCheckListBox;
  auto* self = const_cast<TcxCustomCheckListBox*>(this);
  self->FDataBinding = self->GetDataBindingClass().Create(self, self);
  TcxCustomDataBinding* binding = self->FDataBinding;
  binding->SetOnDataChanged(TcxCustomDataBinding::TCallback(self, &TcxCustomCheckListBox::RefreshFromData));
  binding->SetOnReadOnlyChanged(TcxCustomDataBinding::TCallback(self, &TcxCustomCheckListBox::RefreshAtCursor));
  binding->SetOnStoreValue(TcxCustomDataBinding::TCallback(self, &TcxCustomCheckListBox::StoreToData));
  TcxCustomInnerCheckListBox* list = self->GetInnerCheckListBoxClass().Create(self);
  self->FInnerCheckListBox = list;
  list->SetContainer(self);
  list->SetOnDrawItem(TDrawItemEvent(self, &TcxCustomCheckListBox::DrawItem));
  list->SetParent(self);
  list->GetLookAndFeel()->SetMaster(self->GetStyle()->GetLookAndFeel());
  list->GetCheckItems()->SetOnChange(TcxCollectionChangeEvent(self, &TcxCustomCheckListBox::ItemsChanged));
  self->SetInnerControl(list);
  // Attached once the list has its parent, its events and its place as the inner control.
  binding->AttachInnerControl(list);
  // What the control was given before its parts existed.
  list->SetDragMode(self->GetDragMode());
  list->SetDragKind(self->GetDragKind());
  list->SetCursor(self->GetCursor());
  return list;
}

void TcxCustomCheckListBox::CreateHandle() {
  // The inner list has to exist before the window is made, so that it is created as part of the
  // control.
  Inner();
  inherited::CreateHandle();
}

void TcxCustomCheckListBox::BeforeDestruction() {
  // Marks the control as being destroyed first. From here on Inner() gives back what there is and
  // creates nothing new.
  Destroying();
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = nullptr;
  orv::Free(FImagesChangeLink);
  FImagesChangeLink = nullptr;
  if (FInnerCheckListBox) {
    TcxCustomInnerCheckListBox* inner = FInnerCheckListBox;
    // The field is cleared and the links are cut before the list is freed, so that calls made
    // meanwhile do not reach a list that is half gone.
    FInnerCheckListBox = nullptr;
    SetInnerControl(nullptr);
    inner->SetContainer(nullptr);
    inner->Free();
  }
  inherited::BeforeDestruction();
}

// Freed after BeforeDestruction has taken down the list, so the binding outlives the inner control
// attached to it.
TcxCustomCheckListBox::~TcxCustomCheckListBox() { orv::Free(FDataBinding); }

TcxCustomDataBindingClass TcxCustomCheckListBox::GetDataBindingClass() { return TcxCustomDataBinding::StaticClass(); }

TcxCustomInnerCheckListBoxClass TcxCustomCheckListBox::GetInnerCheckListBoxClass() {
  return TcxCustomInnerCheckListBox::StaticClass();
}

void TcxCustomCheckListBox::Loaded() {
  inherited::Loaded();
  GetDataBinding()->Reset();
  // The sorted setting read in was held back until now, so the items load in their written order
  // and are sorted once.
  GetItems()->SetSortedState(FStreamedSorted);
  RecreateControlWnd(Inner());
}

void TcxCustomCheckListBox::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  // Going through the setter also drops the change link, which clearing the field would not do.
  if (component == FImages) SetImages(nullptr);
  if (component == FInnerCheckListBox) FInnerCheckListBox = nullptr;
}

void TcxCustomCheckListBox::Dispatch(TMessage& message) {
  // List messages are answered by the native list, made for them when nothing used it yet (not
  // while the control is being destroyed).
  if (message.Msg >= LB_ADDSTRING && message.Msg <= 0x1B0) {
    if (TcxCustomInnerCheckListBox* list = Inner()) {
      message.Result = SendMessage(list->GetHandle(), message.Msg, message.WParam, message.LParam);
      return;
    }
  }
  TLinkGuard guard(this);
  inherited::Dispatch(message);
  if (guard.Alive() && message.Msg == WM_COMMAND && HIWORD(message.WParam) == LBN_SELCHANGE && FInnerCheckListBox)
    Inner()->SyncScrollBars();
}

Boolean TcxCustomCheckListBox::IsInternalControl(TControl* control) {
  // The list is tested through its field first, so that this question alone does not create it.
  if (FInnerCheckListBox && control &&
      (control == Inner()->GetHScrollBar() || control == Inner()->GetVScrollBar()))
    return true;
  return inherited::IsInternalControl(control);
}

bool TcxCustomCheckListBox::ExecuteAction(TBasicAction* action) {
  return inherited::ExecuteAction(action) || GetDataBinding()->ExecuteAction(action);
}

Boolean TcxCustomCheckListBox::IsReadOnly() { return GetDataBinding()->IsControlReadOnly(); }

Boolean TcxCustomCheckListBox::GetReadOnly() const { return GetDataBinding()->GetReadOnly(); }
void TcxCustomCheckListBox::SetReadOnly(Boolean value) { GetDataBinding()->ChangeReadOnly(value); }

// During loading this is the value read so far, as it has not yet been passed to the items.
Boolean TcxCustomCheckListBox::GetSorted() const {
  return GetComponentState().Contains(csLoading) ? FStreamedSorted : GetItems()->GetSorted();
}

void TcxCustomCheckListBox::SetSorted(Boolean value) {
  if (GetComponentState().Contains(csLoading))
    FStreamedSorted = value;
  else
    GetItems()->SetSortedState(value);
}

void TcxCustomCheckListBox::SetItems(TcxCheckListBoxItems* value) {
  GetItems()->Assign(value);
  // The new items have no states from the data yet, so the bound value is applied to them again.
  RefreshFromData();
}

void TcxCustomCheckListBox::ClearItems() { GetItems()->Clear(); }

Integer TcxCustomCheckListBox::GetItemCount() const { return Inner()->GetCount(); }

// Turns a point in the control into one in the inner list: with the list at left 2, an x of 10
// becomes 8. ItemRect goes the other way and adds the offset.
Integer TcxCustomCheckListBox::ItemAtPos(const TPoint& pos, Boolean existing) {
  return Inner()->ItemAtPos(
      TPoint{pos.X - Inner()->GetLeft(), pos.Y - Inner()->GetTop()}, existing);
}

TRect TcxCustomCheckListBox::ItemRect(Integer index) {
  TRect r = Inner()->ItemRect(index);
  const Integer dx = Inner()->GetLeft(), dy = Inner()->GetTop();
  return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

Integer TcxCustomCheckListBox::GetItemIndex() { return Inner()->GetItemIndex(); }
void TcxCustomCheckListBox::SetItemIndex(Integer value) { Inner()->SetItemIndex(value); }
Integer TcxCustomCheckListBox::GetTopIndex() { return Inner()->GetTopIndex(); }
void TcxCustomCheckListBox::SetTopIndex(Integer value) { Inner()->SetTopIndex(value); }
Boolean TcxCustomCheckListBox::GetSelected(Integer index) { return Inner()->GetSelected(index); }
void TcxCustomCheckListBox::SetSelected(Integer index, Boolean value) {
  Inner()->SetSelected(index, value);
}

// The width at which no text is cut off. Borders of 2 and 2, a check area of 34, a reserve of 3
// and a widest text of 60 give 101. An empty list gives the same sum with a text width of 0.
Integer TcxCustomCheckListBox::CalcFullWidth() {
  const TRect border = GetBorderExtent();
  Integer widest = 0;
  for (Integer i = 0; i < GetItems()->GetCount(); ++i)
    widest = std::max(widest, MeasureText(Inner()->GetFont(), GetItems()->GetItem(i)->GetText()).cx);
  return border.Left + border.Right + Inner()->GetCheckAreaWidth() +
         Inner()->GetMetricsValue().WidthReserve + widest;
}

// Borders included: 3 rows of 18 with borders of 2 and 2 need 58.
Integer TcxCustomCheckListBox::GetHeightForItemCount(Integer count) {
  const TRect border = GetBorderExtent();
  return border.Top + border.Bottom + count * Inner()->GetItemHeight();
}

Integer TcxCustomCheckListBox::GetItemWidth(Integer index) {
  const TRect border = GetBorderExtent();
  return border.Left + border.Right + Inner()->GetCheckAreaWidth() +
         MeasureText(GetFont(), GetItems()->GetItem(index)->GetText()).cx +
         Inner()->GetMetricsValue().WidthReserve;
}

// Custom needs both handlers, one for each direction. With just one of them the chosen format
// still counts.
TcxCheckStatesValueFormat TcxCustomCheckListBox::GetEffectiveValueFormat() const {
  return (FOnEditValueToCheckStates && FOnCheckStatesToEditValue) ? cvfCustom : FEditValueFormat;
}

void TcxCustomCheckListBox::SetOnCheckStatesToEditValue(const TcxCheckStatesToEditValueEvent& value) {
  FOnCheckStatesToEditValue = value;
}

void TcxCustomCheckListBox::SetOnEditValueToCheckStates(const TcxEditValueToCheckStatesEvent& value) {
  FOnEditValueToCheckStates = value;
}

void TcxCustomCheckListBox::DoEditValueChanged() {
  if (FOnEditValueChanged) FOnEditValueChanged(this);
}

// Makes the value the leading side. The checks are set before the event, so a handler finds both
// in step.
void TcxCustomCheckListBox::SetEditValue(const Variant& value) {
  FEditValueFromStates = false;
  const Boolean changed = FOnEditValueChanged && EditValuesDiffer(value, FEditValue);
  FEditValue = value;
  Inner()->EditValueToItemStates();
  if (changed) DoEditValueChanged();
}

// If the checks were set last, they stay and the value is written anew in the new format. If a
// value was set last, it stays and is read again under the new format, which can change the
// checks.
void TcxCustomCheckListBox::SetEditValueFormat(TcxCheckStatesValueFormat value) {
  if (value == FEditValueFormat) return;
  FEditValueFormat = value;
  TcxCheckListBoxItems* items = GetItems();
  if (FEditValueFromStates) {
    if (value == cvfInteger) {
      // Locked so that the value is not rebuilt for each grayed item; one call after the loop does
      // it.
      items->LockChanged(true);
      try {
        // Items already grayed have to be converted here, since SetState adjusts only states that
        // are being assigned.
        for (Integer i = 0; i < items->GetCount(); ++i)
          if (items->GetItem(i)->GetState() == cbsGrayed) items->GetItem(i)->SetState(cbsUnchecked);
      } catch (...) {
        items->LockChanged(false);
        throw;
      }
      items->LockChanged(false);
    }
    Inner()->ItemStatesToEditValue();
  } else {
    Inner()->EditValueToItemStates();
  }
  CheckItemCount();
}

// The integer format has 64 bits at one per item, so 64 items pass and 65 raise the error. With
// both conversion handlers set the format is custom and no limit applies. Before the list exists
// there is nothing to count.
void TcxCustomCheckListBox::CheckItemCount() {
  if (!FInnerCheckListBox) return;
  if (GetEffectiveValueFormat() == cvfInteger && GetItems()->GetCount() > 64)
    throw EdxException(GetLocalizedResourceString(&cxSCheckControlIncorrectItemCount));
}

// Null and empty values are up to the caller. Numbers pass, and so does text that reads as a whole
// or decimal number once trimmed: " 12 " is valid, while "abc" and a string of blanks are not.
Boolean TcxCustomCheckListBox::IsEditValueValid(const Variant& value, Boolean allowEmpty) {
  if (VarIsNull(value) || VarIsEmpty(value)) return allowEmpty;
  if (IsNumericVariant(value)) return true;
  if (VarType(value) != varString) return false;
  const AnsiString text = Trim(VarToStr(value));
  if (text.empty()) return false;
  Integer parsed = 0;
  return TryStrToInt(text, parsed) || IsFloatText(text);
}

void TcxCustomCheckListBox::SetImages(TCustomImageList* value) {
  AssignImageListField(value, FImages, FImagesChangeLink, this);
}

void TcxCustomCheckListBox::SetImageLayout(TcxCheckListBoxImageLayout value) {
  if (value == FImageLayout) return;
  FImageLayout = value;
  // Swapping check and image changes neither the row height nor the area width, so a repaint is
  // enough.
  Inner()->FullRepaint();
}

void TcxCustomCheckListBox::SetIntegralHeight(Boolean value) {
  if (value == FIntegralHeight) return;
  FIntegralHeight = value;
  AlignInnerControl();
}

void TcxCustomCheckListBox::SetShowChecks(Boolean value) {
  if (value == FShowChecks) return;
  FShowChecks = value;
  // The row height and the check area depend on whether checks are shown.
  Inner()->ItemMetricsChanged();
  // The binding now carries something else, the edit value with checks and the selected text
  // without, so it starts again from its data.
  GetDataBinding()->Reset();
}

void TcxCustomCheckListBox::UpdateCheckStyle() {
  TcxLookAndFeel* lookAndFeel = GetStyle()->GetLookAndFeel();
  FNativeCheckStyle = lookAndFeel->GetNativeStyle() && IsVisualStyleActive(TdxThemedObjectKinds{totButton, totComboBox});
  // Native checks draw their own border, so the last border style is left as it was.
  if (FNativeCheckStyle) return;
  switch (lookAndFeel->GetKind()) {
    case lfFlat: FCheckBorderStyle = ebsFlat; break;
    case lfStandard: FCheckBorderStyle = ebs3D; break;
    case lfUltraFlat: FCheckBorderStyle = ebsUltraFlat; break;
    case lfOffice11: FCheckBorderStyle = ebsOffice11; break;
    default: break;
  }
}

void TcxCustomCheckListBox::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) {
  // Done before the inherited call, so that whatever that call redraws uses the new check style.
  UpdateCheckStyle();
  inherited::LookAndFeelChanged(sender, changedValues);
  if (FInnerCheckListBox) Inner()->ItemMetricsChanged();
}

void TcxCustomCheckListBox::FontChanged() {
  inherited::FontChanged();
  if (FInnerCheckListBox && CanUpdateLayout()) AlignInnerControl();
}

// Rounds a requested height to whole rows, with room for a horizontal scroll bar where one will
// show. Nothing is rounded during loading, or when the alignment lets the parent set the height.
Integer TcxCustomCheckListBox::AdjustedHeight(Integer requested) {
  if (!FIntegralHeight || GetComponentState().Contains(csLoading)) return requested;
  const TAlign align = GetAlign();
  if (align == alLeft || align == alRight || align == alClient) return requested;
  // The rows are measured by the inner list: made here when nothing asked for it yet, so that a
  // height given before the list was first used is whole rows too.
  TcxCustomInnerCheckListBox* list = Inner();
  if (!list) return requested;
  const Integer itemHeight = list->GetItemHeight();
  // The loop below ends because each pass adds to the height, so a row height of zero must not get
  // that far.
  if (itemHeight <= 0) return requested;
  const TRect border = GetBorderExtent();
  const Integer clientWidth = GetWidth() - border.Left - border.Right;
  const Integer scrollWidth = Inner()->GetScrollWidth();
  const Integer needed = scrollWidth > 0 ? scrollWidth + 4 : 0;
  const Integer vBar = GetSystemMetrics(SM_CXVSCROLL);
  const Integer hBar = GetSystemMetrics(SM_CYHSCROLL);
  const Integer count = GetItems()->GetCount();
  // The height with a horizontal bar when the width left beside a vertical bar (shown while
  // the items below `shown` do not all fit) is less than the text needs.
  auto candidate = [&](Integer height, Integer shown) {
    const Integer width = clientWidth - (shown < count ? vBar : 0);
    return height + (width < needed ? hBar : 0);
  };
  // Adds rows until the request is met or passed. Borders of 4 and rows of 18 give 22, 40 and 58;
  // for a request of 50 the loop passes it at 58 and goes back to two rows, 40, plus the bar if
  // needed.
  Integer height = border.Top + border.Bottom;
  for (Integer i = 0;; ++i) {
    height += itemHeight;
    const Integer c = candidate(height, i + 1);
    if (c == requested) return c;
    if (c > requested) {
      // Even a request smaller than one row gets one row.
      if (i == 0) return c;
      height -= itemHeight;
      return candidate(height, i);
    }
  }
}

bool TcxCustomCheckListBox::CanResize(Integer& newWidth, Integer& newHeight) {
  // Rounded before the base class checks the size, so that resizing from any source ends on whole
  // rows.
  newHeight = AdjustedHeight(newHeight);
  return inherited::CanResize(newWidth, newHeight);
}

void TcxCustomCheckListBox::AlignInnerControl() {
  if (FIntegralHeight) {
    const Integer adjusted = AdjustedHeight(GetHeight());
    // A height that already is whole rows comes back unchanged, so setting it does not start
    // another round.
    if (adjusted != GetHeight()) SetHeight(adjusted);
  }
  inherited::AlignInnerControl();
}

// Brings the bound data into the list. With checks shown the data is the edit value; without them
// it is the text of the selected item, and a text not in the list clears the selection.
void TcxCustomCheckListBox::RefreshFromData() {
  if (!FInnerCheckListBox) return;
  if (FShowChecks) {
    // The base binding holds no data and has no value to give: the checks the items brought stay
    // (its stored value, a constant Null, would uncheck every item). A descendant's binding gives
    // the value of its data.
    if (GetDataBinding()->ClassType() == TcxCustomDataBinding::StaticClass()) return;
    SetEditValue(GetDataBinding()->GetStoredValue(evsValue, Focused()));
  } else if (GetDataBinding()->IsDataAvailable()) {
    SetItemIndex(GetItems()->IndexOf(VarToStr(GetDataBinding()->GetStoredValue(evsText, Focused()))));
  } else {
    SetItemIndex(-1);
  }
}

// The way back for RefreshFromData, with the same split: the edit value with checks, the selected
// text without. No selection is stored as an empty text.
void TcxCustomCheckListBox::StoreToData() {
  if (FShowChecks) {
    GetDataBinding()->StoreValue(evsValue, FEditValue);
    return;
  }
  const Integer index = GetItemIndex();
  GetDataBinding()->StoreValue(evsText, Variant(index >= 0 && index < GetItems()->GetCount()
                                                ? GetItems()->GetItem(index)->GetText()
                                                : AnsiString()));
}

void TcxCustomCheckListBox::DoExit() {
  // Moving the focus back in the handler below can set off another exit, so a second call while
  // one is running is ignored.
  if (GetComponentState().Contains(csDestroying) || FIsExitProcessing) return;
  FIsExitProcessing = true;
  try {
    try {
      GetDataBinding()->UpdateDataOnExit();
    } catch (...) {
      // If the data cannot be saved the focus stays on the control, so the user can correct the
      // value, and the error still goes on to the caller.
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

void TcxCustomCheckListBox::KeyDown(Word& key, TShiftState shift) {
  inherited::KeyDown(key, shift);
  // This range covers the paging keys, Home, End and the arrows. With the checks hidden they move
  // the selection, which is the bound value, so they are swallowed when the binding refuses a
  // change.
  if (!FShowChecks && key >= VK_PRIOR && key <= VK_DOWN && !GetDataBinding()->StartModify()) key = 0;
}

void TcxCustomCheckListBox::KeyPress(char& key) {
  inherited::KeyPress(key);
  // Escape drops the pending change and returns to the data's value.
  if (key == 27) {
    GetDataBinding()->Reset();
  } else if (!FShowChecks && Byte(key) >= 32 && !GetDataBinding()->StartModify()) {
    key = 0;
  }
}

// Draws one row. The rectangle passed in is the text part, as the inner list's Dispatch has
// already taken the check area off it; the full row is put together again here for the check and
// image rectangles.
void TcxCustomCheckListBox::DrawItem(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state) {
  TcxCustomInnerCheckListBox* list = FInnerCheckListBox;
  if (!list) return;
  if (index < GetItems()->GetCount()) {
    TcxCanvas* canvas = list->GetCanvas();
    canvas->SetFont(GetActiveFont());
    const Integer areaWidth = list->GetCheckAreaWidth();
    const Integer textIndent = list->GetMetricsValue().TextIndent;
    const Boolean rightToLeft = list->IsRightToLeft();
    const TRect row = rightToLeft ? TRect{rect.Left, rect.Top, rect.Right + areaWidth, rect.Bottom}
                                  : TRect{rect.Left - areaWidth, rect.Top, rect.Right, rect.Bottom};
    const TRect textRect = rightToLeft ? TRect{rect.Left, rect.Top, rect.Right - textIndent, rect.Bottom}
                                       : TRect{rect.Left + textIndent, rect.Top, rect.Right, rect.Bottom};
    TcxCheckListBoxItem* item = GetItems()->GetItem(index);
    const Boolean enabled = GetEnabled() && item->GetEnabled();
    TcxLookAndFeel* lookAndFeel = GetStyle()->GetLookAndFeel();
    if (FShowChecks && row.Top >= 0) {
      const Boolean hot = index == list->GetHotCheckIndex();
      const Boolean pressed = index == list->GetPressedCheckIndex();
      // Disabled wins over hot, and hot over pressed. During a press SetCheckStates sets the hot
      // index to -1, so the pressed look does show.
      const TcxEditCheckState checkState = !enabled ? ecsDisabled : hot ? ecsHot : pressed ? ecsPressed : ecsNormal;
      TcxEditBorderStyle borderStyle = FCheckBorderStyle;
      // A flat check stands out with a 3D border while the mouse is on it or presses it, unless
      // native drawing is in use.
      if (borderStyle == ebsFlat && enabled && (hot || pressed) && !FNativeCheckStyle) borderStyle = ebs3D;
      DrawEditCheck(canvas, list->GetCheckRect(row, true), item->GetState(), checkState, list->GetGlyph(),
                    list->GetGlyphCount(), borderStyle, FNativeCheckStyle, clBtnText, list->GetColor(), true,
                    IsDesigning(), false, true, list->GetLookAndFeel()->GetSkinPainter(), nssGrayedChecked);
    }
    // An index of -1 means no image, and one past the end of the image list is skipped.
    if (FImages && item->GetImageIndex() != -1 && item->GetImageIndex() < FImages->GetCount())
      DrawImageListImage(canvas, FImages, item->GetImageIndex(), list->GetImageRect(row), GetColor(), enabled);
    TcxCustomLookAndFeelPainterClass painter = lookAndFeel->CurrentPainter();
    // In the designer a selected row is drawn like any other.
    if (state.Contains(odSelected) && !IsDesigning()) {
      canvas->SetBrushColor(painter->DefaultSelectionColor());
      canvas->SetFontColor(painter->DefaultSelectionTextColor());
    } else {
      // The text color follows the item's own enabled state; the check and the image also take the
      // control's into account.
      canvas->SetBrushColor(GetViewInfo()->BackgroundColor);
      canvas->SetFontColor(item->GetEnabled() ? GetActiveFont()->GetColor() : GetStyleDisabled()->GetTextColor());
    }
    canvas->FillRectWithColor(rect, canvas->GetBrushColor());
    HDC dc = canvas->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (rightToLeft) flags |= DT_RIGHT;
    // The tab length travels in the parameters: packed into the format's second byte it would
    // overlay DT_NOPREFIX, so that ampersands turned into underlines and the stops moved.
    DRAWTEXTPARAMS params;
    if (list->GetTabWidth() >= 1) {
      flags |= DT_EXPANDTABS;
      params.iTabLength = list->GetTabWidth();
    }
    RECT r = textRect;
    const AnsiString& text = item->GetText();
    DrawTextEx(dc, text.c_str(), int(text.size()), &r, flags, &params);
    if (state.Contains(odFocused)) canvas->DrawFocusFrame(rect);
  }
  // The handler runs after the standard drawing, so what it paints lies on top. It is called for
  // rows without an item too.
  if (FOnDrawItem) FOnDrawItem(this, index, rect, state);
}

// ==== Published ================================================================================

const orv::EnumNames<TcxCheckListBoxImageLayout> kImageLayoutNames("TcxCheckListBoxImageLayout",
                                                                   {"ilBeforeChecks", "ilAfterChecks"});
// The names stand in the order of the enum's values, so position decides which name belongs to
// which value.
const orv::EnumNames<TcxCheckStatesValueFormatEx> kValueFormatNames(
    "TcxCheckStatesValueFormat", {"cvfCaptions", "cvfIndices", "cvfInteger", "cvfStatesString", "cvfCustom"});

ORV_PUBLISH(TcxCheckListBoxItem) {
  using T = TcxCheckListBoxItem;
  // The caption is the item's Text: it is read under the caption item's name too, but written
  // once, as Text.
  p.Property("Caption", &T::GetCaption, &T::SetCaption).Stored(false);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
  p.Property("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
  p.Property("State", &T::GetState, &T::SetState).Default(cbsUnchecked);
  p.Property("Text", &T::GetText, &T::SetText);
}

ORV_PUBLISH(TcxCheckListBox) {
  using T = TcxCheckListBox;
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishDrag(p);
  orv::PublishBiDiMode(p);
  p.Property("AllowDblClickToggle", [](T* x) { return bool(x->GetAllowDblClickToggle()); },
             [](T* x, bool v) { x->SetAllowDblClickToggle(v); })
      .Default(true);
  p.Property("AllowGrayed", [](T* x) { return bool(x->GetAllowGrayed()); }, [](T* x, bool v) { x->SetAllowGrayed(v); })
      .Default(false);
  p.Property("AutoComplete", [](T* x) { return bool(x->GetAutoComplete()); }, [](T* x, bool v) { x->SetAutoComplete(v); })
      .Default(true);
  // Kept by the inner list, so reading or writing it creates the list if it does not exist yet.
  p.Property("AutoCompleteDelay", [](T* x) { return x->GetInnerCheckListBox()->GetAutoCompleteDelay(); },
             [](T* x, Cardinal v) { x->GetInnerCheckListBox()->SetAutoCompleteDelay(v); })
      .Default(Cardinal(500));
  p.Property("Columns", [](T* x) { return x->GetColumns(); }, [](T* x, Integer v) { x->SetColumns(v); }).Default(0);
  // Carried by the items' states, so a description does not hold it a second time.
  p.Property("EditValue", [](T* x) { return x->GetEditValue(); }, [](T* x, Variant v) { x->SetEditValue(v); })
      .Stored(false);
  p.Property("EditValueFormat", [](T* x) { return x->GetEditValueFormat(); },
             [](T* x, TcxCheckStatesValueFormatEx v) { x->SetEditValueFormat(v); })
      .Default(cvfInteger);
  // HasGlyph is asked before GetGlyph, because GetGlyph would create a bitmap just to find it
  // empty.
  p.Property("Glyph", [](T* x) { return x->GetGlyph(); }, [](T* x, TBitmap* v) { x->SetGlyph(v); })
      .Stored([](T* x) { return x->GetInnerCheckListBox()->HasGlyph() && !x->GetGlyph()->GetEmpty(); });
  p.Property("GlyphCount", [](T* x) { return x->GetGlyphCount(); }, [](T* x, Integer v) { x->SetGlyphCount(v); })
      .Default(6);
  p.Property("Images", [](T* x) { return x->GetImages(); }, [](T* x, TCustomImageList* v) { x->SetImages(v); });
  p.Property("ImageLayout", [](T* x) { return x->GetImageLayout(); },
             [](T* x, TcxCheckListBoxImageLayout v) { x->SetImageLayout(v); })
      .Default(ilBeforeChecks);
  orv::PublishIme(p);
  p.Property("IntegralHeight", [](T* x) { return bool(x->GetIntegralHeight()); },
             [](T* x, bool v) { x->SetIntegralHeight(v); })
      .Default(false);
  // The setter assigns into the existing items and then applies the bound data; it does not take
  // the passed collection over.
  p.Property("Items", [](T* x) { return x->GetItems(); }, [](T* x, TcxCheckListBoxItems* v) { x->SetItems(v); });
  p.Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
  p.Property("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
  p.Property("ReadOnly", [](T* x) { return bool(x->GetReadOnly()); }, [](T* x, bool v) { x->SetReadOnly(v); })
      .Default(false);
  p.Property("ScrollWidth", [](T* x) { return x->GetScrollWidth(); }, [](T* x, Integer v) { x->SetScrollWidth(v); })
      .Default(0);
  p.Property("ShowChecks", [](T* x) { return bool(x->GetShowChecks()); }, [](T* x, bool v) { x->SetShowChecks(v); })
      .Default(true);
  // It does not matter whether this is read before or after the items: during loading it is only
  // remembered, and Loaded applies it.
  p.Property("Sorted", [](T* x) { return bool(x->GetSorted()); }, [](T* x, bool v) { x->SetSorted(v); }).Default(false);
  p.Property("Style", [](T* x) { return x->GetStyle(); });
  p.Property("StyleDisabled", [](T* x) { return x->GetStyleDisabled(); });
  p.Property("StyleFocused", [](T* x) { return x->GetStyleFocused(); });
  p.Property("StyleHot", [](T* x) { return x->GetStyleHot(); });
  orv::PublishTabs(p, true);
  p.Property("TabWidth", [](T* x) { return x->GetTabWidth(); }, [](T* x, Integer v) { x->SetTabWidth(v); }).Default(0);
  orv::PublishClickEvents(p);
  orv::PublishMouseEvents(p);
  orv::PublishDockEvents(p);
  orv::PublishKeyEvents(p);
  p.Property("OnEditValueChanged", [](T* x) { return x->GetOnEditValueChanged(); },
             [](T* x, TNotifyEvent v) { x->SetOnEditValueChanged(v); });
  p.Property("OnCheckStatesToEditValue", &T::GetOnCheckStatesToEditValue, &T::SetOnCheckStatesToEditValue);
  p.Property("OnClickCheck", &T::GetOnClickCheck, &T::SetOnClickCheck);
  // The handler is kept by the item collection, which does the sorting, and not by the control.
  p.Property("OnCompare", [](T* x) { return x->GetItems()->GetOnCompare(); },
             [](T* x, TcxCollectionCompareEvent v) { x->GetItems()->SetOnCompare(v); });
  p.Property("OnDrawItem", &T::GetOnDrawItem, &T::SetOnDrawItem);
  p.Property("OnEditValueToCheckStates", &T::GetOnEditValueToCheckStates, &T::SetOnEditValueToCheckStates);
  p.Property("OnMeasureItem", &T::GetOnMeasureItem, &T::SetOnMeasureItem);
}
