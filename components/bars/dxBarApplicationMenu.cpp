// The dxBar unit, continued: the button row of application menus.

#include "components/bars/dxBarApplicationMenu.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "components/bars/dxBarDrawing.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "platform/controls/Graphics.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

// ==== Items and controls ======================================================================

TClass TdxBarApplicationMenuButtonItem::GetControlClass(Boolean textRotated) {
  // The same control class serves both orientations; the rotation flag is not looked at.
  return TdxBarApplicationMenuButtonControl::StaticClass();
}

TdxBarItemControlDrawParamsClass TdxBarApplicationMenuButtonControl::GetDrawParamsClass() {
  return TdxBarApplicationMenuButtonControlDrawParams::StaticClass();
}

// The icon is part of the content only when there is an image for the current size mode, so an
// entry without one is measured and drawn as text alone.
Byte TdxBarApplicationMenuButtonControl::GetDefaultContentKinds() {
  return HasImageForSize(GetSizeMode()) ? Byte(ceIcon | ceText) : Byte(ceText);
}

// The width is written after the inherited calculation so that it replaces whatever that one
// stored. A partial calculation leaves the width from the last full one in place.
void TdxBarApplicationMenuButtonControl::CalcDrawParams(Boolean full) {
  inherited::CalcDrawParams(full);
  if (full) GetApplicationMenuButtonDrawParams()->Width = GetWidthForSizeMode();
}

// A width of 0 on the item means that none was set. An item with width 120 gives 120 whatever its
// caption, while one with 0 takes the inherited width for the size mode.
Integer TdxBarApplicationMenuButtonControl::GetWidthForSizeMode() {
  TdxBarItem* item = GetItem();
  return item && item->GetWidth() != 0 ? item->GetWidth() : inherited::GetWidthForSizeMode();
}

void TdxBarApplicationMenuButtonControl::Draw(const TRect& rect, Integer hostKind) {
  if (TdxBarPainter* painter = GetPainter()) painter->DrawApplicationMenuButtonExtra(GetDrawParams(), rect);
}

// The call is qualified with TWinControl, which bypasses any override of Repaint in the bar
// classes. Before the window exists there is nothing to repaint and the call does nothing.
void TdxBarApplicationMenuButtonControl::RepaintMenu() {
  // The window's own repaint: the menu's items stay where they are.
  if (TCustomdxBarControl* parent = GetParent(); parent && parent->HandleAllocated()) parent->TWinControl::Repaint();
}

void TdxBarApplicationMenuButtonControl::CaptionChanged() { RepaintMenu(); }
// The cached values are dropped before the repaint, so that the new painting does not work from
// values taken with the previous glyph.
void TdxBarApplicationMenuButtonControl::GlyphChanged() {
  ResetCachedValues();
  RepaintMenu();
}
void TdxBarApplicationMenuButtonControl::VisibleChanged() { RepaintMenu(); }
void TdxBarApplicationMenuButtonControl::WidthChanged() { RepaintMenu(); }

// ==== Row entries =============================================================================

TdxBarApplicationMenuButton::TdxBarApplicationMenuButton(TCollection* collection) : TCollectionItem(collection) {
  // A collection of another type gives no manager. The internal item is then created without one,
  // and there is no item list to take it out of.
  auto* buttons = dynamic_cast<TdxBarApplicationMenuButtons*>(collection);
  TdxBarManager* manager = buttons ? buttons->GetBarManager() : nullptr;
  FInternalItem = new TdxBarApplicationMenuButtonItem(manager);
  // The row's own item is no command of the manager: it stays out of its item list, and so out of
  // the lists of commands and the saved layouts.
  if (manager) manager->GetItemList()->Remove(FInternalItem);
  // The link shows whether the internal item still exists: its Ref is tested before the item is
  // written to in SyncInternalItem and before it is freed in the destructor.
  FInternalItemLink = CreateObjectLink(FInternalItem);
  // An entry starts hidden because it mirrors no button yet. SyncInternalItem gives it the
  // button's visibility once one is assigned.
  FInternalItem->SetVisible(ivNever);
  FInternalItem->SetOnClick(TNotifyEvent(this, &TdxBarApplicationMenuButton::MirrorClick));
  // This list holds at most the one mirrored button. It is there for its notifications: changes of
  // the button arrive in ListChanged, and its going arrives in ListNotify.
  FNotifyList = new TdxBarComponentList;
  FNotifyList->SetOnComponentListChanged(
      TcxComponentListChangeEvent(this, &TdxBarApplicationMenuButton::ListChanged));
  FNotifyList->SetOnNotify(TcxComponentListNotifyEvent(this, &TdxBarApplicationMenuButton::ListNotify));
}

// The handlers are detached before destruction proceeds, because freeing the list could otherwise
// call back into an entry that is already being taken apart.
void TdxBarApplicationMenuButton::BeforeDestruction() {
  if (FNotifyList) {
    FNotifyList->SetOnComponentListChanged(TcxComponentListChangeEvent());
    FNotifyList->SetOnNotify(TcxComponentListNotifyEvent());
  }
  inherited::BeforeDestruction();
}

// The order matters: the internal item is freed only if its link says that it still exists, and
// the link is released last because that test reads it.
TdxBarApplicationMenuButton::~TdxBarApplicationMenuButton() {
  orv::Free(FNotifyList);
  if (FInternalItemLink && FInternalItemLink->Ref) orv::Free(FInternalItem);
  ReleaseObjectLink(FInternalItemLink);
}

// FItem is changed while the list is being updated, so the handler that runs at the end of the
// update already sees the new button. When A is replaced by B, the internal item is therefore
// filled from B. Passing nullptr leaves the list empty and resets the internal item. Assigning the
// current button again does nothing.
void TdxBarApplicationMenuButton::SetItem(TdxBarButton* value) {
  if (value == FItem) return;
  FNotifyList->BeginUpdate();
  if (FItem) FNotifyList->Remove(FItem);
  if (value) FNotifyList->Add(value);
  FItem = value;
  // Closing the update reports a change of the whole list, which brings the internal item in step.
  FNotifyList->EndUpdate();
}

void TdxBarApplicationMenuButton::ListChanged(TcxComponentList* sender, TComponent* component,
                                              orv::TComponentCollectionAction action) {
  SyncInternalItem();
}

void TdxBarApplicationMenuButton::ListNotify(TcxComponentList* sender, TComponent* component, TListNotification action) {
  // The mirrored button was freed.
  if (action == lnExtracted && component == FItem) {
    // The field is cleared first, so that the sync takes its branch for "no button" instead of
    // reading properties of an object that is going away.
    FItem = nullptr;
    SyncInternalItem();
  }
}

// Copies the mirrored button's properties into the internal item, or resets them and hides the
// item when there is no button. The width is left out on purpose of the copy: it belongs to the
// row entry and is kept in the internal item by SetWidth, so syncing does not disturb it.
void TdxBarApplicationMenuButton::SyncInternalItem() {
  TdxBarApplicationMenuButtonItem* item = FInternalItemLink && FInternalItemLink->Ref ? FInternalItem : nullptr;
  if (!item) return;
  if (FItem) {
    item->SetCaption(FItem->GetCaption());
    item->SetEnabled(FItem->GetEnabled());
    item->SetGlyph(FItem->GetGlyph());
    item->SetHintField(FItem->GetHint());
    item->SetImageIndex(FItem->GetImageIndex());
    item->SetScreenTip(FItem->GetScreenTip());
    item->SetVisible(FItem->GetVisible());
  } else {
    item->SetCaption(AnsiString());
    item->SetEnabled(true);
    item->GetGlyph()->Assign(nullptr);
    item->SetHintField(AnsiString());
    item->SetImageIndex(-1);
    item->SetScreenTip(nullptr);
    item->SetVisible(ivNever);
  }
}

// The button's handler receives the mirrored button as its sender, not the internal item that was
// really clicked, so a handler that inspects its sender finds the object it was attached to.
void TdxBarApplicationMenuButton::MirrorClick(TObject* sender) {
  if (FItem && FItem->GetOnClick()) FItem->GetOnClick()(FItem);
}

Integer TdxBarApplicationMenuButton::GetWidth() const { return FInternalItem ? FInternalItem->GetWidth() : 0; }

// Negative widths are ignored and the former value stays. Zero is accepted and returns the entry
// to the width its control calculates for itself.
void TdxBarApplicationMenuButton::SetWidth(Integer value) {
  if (FInternalItem && value >= 0) FInternalItem->SetWidth(value);
}

// The button is taken over through SetItem rather than by copying the field, so that this entry
// registers for the button's notifications itself. Sources of other types are left to the
// inherited method.
void TdxBarApplicationMenuButton::Assign(TPersistent* source) {
  if (auto* button = dynamic_cast<TdxBarApplicationMenuButton*>(source)) {
    SetWidth(button->GetWidth());
    SetItem(button->GetItem());
    return;
  }
  inherited::Assign(source);
}

TdxBarApplicationMenuButtons::TdxBarApplicationMenuButtons(TPersistent* owner, TdxBarManager* manager)
    : TOwnedCollection(owner, TdxBarApplicationMenuButton::StaticClass()), FBarManager(manager) {}

// The links made here point to the internal items, not to the application's own buttons, so a
// button can stand in this row without its own links being touched. A hidden or empty entry gets a
// link too; its ivNever visibility is what keeps it out of the layout.
void TdxBarApplicationMenuButtons::PopulateLinks(TdxBarItemLinks* links) {
  if (!links) return;
  for (Integer i = 0; i < GetCount(); ++i) {
    // The entries take their buttons' current values each time the row is made.
    GetButton(i)->SyncInternalItem();
    links->AddItem(GetButton(i)->GetInternalItem());
  }
}

// ==== Layout ==================================================================================

std::vector<TRect> CalcApplicationMenuButtonsLayout(const std::vector<Integer>& widths, const TRect& rect) {
  // Entries are placed from the left and then shifted as a block. With widths 80, 100 and 90 in a
  // row from 0 to 200, the first two get 0..80 and 86..186; the third would end at 282 and is
  // dropped. The shift is 200 - 186 = 14, which gives 14..94 and 100..200. Dropped entries keep
  // their empty rectangles, which painting and hit testing take as "not shown".
  std::vector<TRect> rects(widths.size());
  Integer left = rect.Left;
  size_t shown = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    // The loop stops at the first entry that does not fit instead of trying narrower ones after
    // it, so the shown entries are an unbroken run from the start of the list.
    if (left + widths[i] > rect.Right) break;
    rects[i] = TRect{left, rect.Top, left + widths[i], rect.Bottom};
    // Neighbours stand 6 pixels apart. The gap after the last entry does not count, because the
    // shift is measured from that entry's right edge and not from this position.
    left = rects[i].Right + 6;
    shown = i + 1;
  }
  // Without this test an empty row, or one whose first entry is too wide, would index with 0 - 1,
  // which wraps around for an unsigned type.
  if (shown > 0) {
    // Right-aligned: the last shown entry ends at the row's right edge.
    const Integer shift = rect.Right - rects[shown - 1].Right;
    for (size_t i = 0; i < shown; ++i) {
      rects[i].Left += shift;
      rects[i].Right += shift;
    }
  }
  return rects;
}

void CalcApplicationMenuButtonLinksLayout(TdxBarItemLinks* links, const TRect& rect) {
  if (!links) return;
  std::vector<TdxBarItemLink*> shown;
  std::vector<Integer> widths;
  // Old rectangles are cleared up front, since the loop below passes over links that are invisible
  // now or have no control, and those would otherwise keep a place from an earlier layout.
  links->ClearItemRects();
  for (Integer i = 0; i < links->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = links->GetVisibleItem(i);
    link->CreateControl();
    // Links without a control are left out of both lists, so that the same index means the same
    // link in the list of links, the widths and the resulting rectangles.
    if (!link->GetControl()) continue;
    shown.push_back(link);
    widths.push_back(link->GetControl()->CalcWidth());
  }
  const std::vector<TRect> rects = CalcApplicationMenuButtonsLayout(widths, rect);
  for (size_t i = 0; i < shown.size(); ++i) shown[i]->SetItemRect(rects[i]);
}

Integer CalcApplicationMenuExtraPaneWidth(Integer fixedWidth, double ratio, Integer menuWidth, Integer textSize,
                                          Integer baseItemHeight) {
  // A fixed width wins over the ratio and grows with the text: 200 with text size 30 and a base
  // height of 20 gives 300. Without a base height it is used unscaled.
  if (fixedWidth > 0) return baseItemHeight > 0 ? MulDiv(fixedWidth, textSize, baseItemHeight) : fixedWidth;
  // The ratio is applied to the width passed in, rounded to the nearest pixel: 0.5 of 301 is 150.5
  // and gives 151.
  return Integer(std::lround(ratio * menuWidth));
}

ORV_PUBLISH(TdxBarApplicationMenuButton) {
  using T = TdxBarApplicationMenuButton;
  p.Property("Item", &T::GetItem, &T::SetItem);
  p.Property("Width", &T::GetWidth, &T::SetWidth).Default(0);
}

// ==== Painter operations of the application menu ==============================================

void TdxBarPainter::DrawApplicationMenuFrame(TdxBarSubMenuControl* menu, HDC dc, const TRect& rect) {
  DrawMenuFrame(menu, dc, rect);
}

void TdxBarPainter::DrawApplicationMenuBackground(TdxBarSubMenuControl* menu, TcxCanvas* canvas, const TRect& excluded,
                                                  const TRect& rect) {
  // The excluded rectangle is cut out of the clip region, so that the fill reaches only what lies
  // around it. Saving and restoring the device context gives the caller its own clip region back.
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, excluded.Left, excluded.Top, excluded.Right, excluded.Bottom);
  DrawMenuBand(menu, canvas, clNone, GetCheckedBrush(), rect);
  RestoreDC(dc, saved);
}

void TdxBarPainter::DrawExtraPaneBackground(TdxBarControl* pane, HDC dc, TColor color, HBRUSH brush, const TRect& rect) {
  // A null pane is accepted: the client rectangle is then empty and no bitmap is passed, which
  // leaves the colour and the brush to fill with.
  TdxBar* bar = pane ? pane->GetBar() : nullptr;
  const TRect client{0, 0, pane ? pane->GetClientWidth() : 0, pane ? pane->GetClientHeight() : 0};
  FillRectOrTile(dc, rect, client, bar ? bar->GetBackgroundBitmap() : nullptr, color, brush);
}

void TdxBarPainter::DrawExtraPaneSeparator(TdxBarControl* pane, HDC dc, Boolean horizontal, HBRUSH brush,
                                           const TRect& rect) {
  DrawToolbarSeparator(pane, dc, horizontal, brush, rect);
}

// ==== Extra pane ==============================================================================

TdxBarExtraPaneControl::TdxBarExtraPaneControl(TdxBarApplicationMenuControl* menu, TdxBar* bar)
    : TdxBarControl(menu ? menu->GetOwnerBarManager() : nullptr, bar), FApplicationMenu(menu) {
  // The window shows the bar's links but is no window of the bar: the manager's bookkeeping of
  // bar windows (which frees windows of hidden bars) never sees it, and the menu frees both.
  if (bar && bar->GetControl() == this) bar->SetControl(nullptr);
  ForgetBar();
}

TdxBarExtraPaneControl::~TdxBarExtraPaneControl() = default;

void TdxBarExtraPaneControl::BeforeDestruction() {
  // The list item's own link goes back into the bar's links.
  DestroyItemControls();
  inherited::BeforeDestruction();
}

// While the menu is there, the pane borrows its painter and, in the methods below, its behaviour,
// key search and clicks, so both windows act as one menu. The menu clears FApplicationMenu before
// it frees the pane, and from then on the inherited versions answer.
TdxBarPainter* TdxBarExtraPaneControl::GetPainter() {
  return FApplicationMenu ? FApplicationMenu->GetPainter() : inherited::GetPainter();
}

Integer TdxBarExtraPaneControl::GetBehaviorFlags() {
  return FApplicationMenu ? FApplicationMenu->GetBehaviorFlags() : inherited::GetBehaviorFlags();
}

// The pane counts as active along with its menu, even when its own state says otherwise.
Boolean TdxBarExtraPaneControl::IsInActiveChain() {
  return inherited::IsInActiveChain() || (FApplicationMenu && FApplicationMenu->IsInActiveChain());
}

// The menu searches its column, this pane and the button row as one list, so an accelerator finds
// the same link whichever of the two windows asks.
TdxBarItemLink* TdxBarExtraPaneControl::FindLinkByKey(Word key, TShiftState shift, Boolean& several,
                                                     TdxBarItemLink* start) {
  if (FApplicationMenu) return FApplicationMenu->FindLinkByKey(key, shift, several, start);
  return inherited::FindLinkByKey(key, shift, several, start);
}

// The menu moves the selection between the two windows and, for an entry of the pane, sends the
// click back here as an Enter key message.
void TdxBarExtraPaneControl::SelectAndClick(TdxBarItemControl* control, Boolean selectOnly) {
  if (FApplicationMenu)
    FApplicationMenu->SelectAndClick(control, selectOnly);
  else
    inherited::SelectAndClick(control, selectOnly);
}

Boolean TdxBarExtraPaneControl::AllowsContextMenu(Boolean onPress) {
  return FApplicationMenu ? FApplicationMenu->AllowsContextMenu(onPress) : inherited::AllowsContextMenu(onPress);
}

void TdxBarExtraPaneControl::OpenItemContext(TdxBarItemControl* control) {
  if (FApplicationMenu)
    FApplicationMenu->OpenItemContext(control);
  else
    inherited::OpenItemContext(control);
}

// Such a container takes no row for itself. Its link is therefore passed over when rows are
// arranged, when separators are drawn and when accelerators are searched; all of them must use
// this same test to agree on what is shown.
Boolean TdxBarExtraPaneControl::IsExpandedLink(TdxBarItemLink* link) {
  auto* container = link ? dynamic_cast<TCustomdxBarContainerItem*>(link->GetItem()) : nullptr;
  return container && container->HidesOwnLink();
}

// The styles are replaced outright after the inherited call, which makes this a plain child window
// without frame or caption. A child window cannot be created without a parent handle, so the dock
// site's handle has to exist first; ShowExtraPane sees to that order.
void TdxBarExtraPaneControl::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  params.ExStyle = 0;
  TWinControl* parent = GetParent();
  params.WndParent = parent && parent->HandleAllocated() ? parent->GetHandle() : nullptr;
}

// Two pixels at the left stay free of items and are filled by the background.
TRect TdxBarExtraPaneControl::GetItemsRect() {
  TRect r = GetClientRect();
  r.Left += 2;
  return r;
}

// Controls are made only when there are none, so a layout after a mere resize keeps the existing
// ones. To have them rebuilt, DestroyItemControls must run first, as FillExtraPane does. The
// metrics come before the arrangement, which depends on control heights and the group gap.
void TdxBarExtraPaneControl::UpdateLayout() {
  if (FItemLinks && FViewInfos.empty()) CreateItemControls();
  CalcMetrics();
  ArrangeItemLinks();
}

// One column like a menu: each shown link as wide as the pane, group gaps above the links that
// begin a group. The column ends at the first link that would pass the pane's bottom: it and the
// links after it keep empty rectangles, so that they are neither painted nor reached by the keys.
void TdxBarExtraPaneControl::ArrangeItemRows() {
  if (!FItemLinks) return;
  const TRect items = GetItemsRect();
  Integer y = items.Top;
  Boolean first = true;
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* control = link->GetControl();
    if (!control || IsExpandedLink(link)) continue;
    // No gap is put above the first placed link. For example, with rows 22 high, a gap of 5 and a
    // pane 60 high, the first link gets 0..22; a second that begins a group gets 27..49; a third
    // would end at 71, so the column ends before it.
    if (!first && link->GetBeginGroup()) y += GetBeginGroupSize();
    const Integer h = control->CalcHeight();
    if (y + h > items.Bottom) break;
    link->SetItemRect(TRect{items.Left, y, items.Right, y + h});
    y += h;
    first = false;
  }
}

// A caller that passes no brush gets the pane's own background brush. Without a painter the call
// goes straight to the base control's background, past the versions in between.
void TdxBarExtraPaneControl::DrawBackground(HDC dc, const TRect& rect, HBRUSH brush, TColor color) {
  TdxBarPainter* painter = GetPainter();
  if (!painter) {
    TCustomdxBarControl::DrawBackground(dc, rect, brush, color);
    return;
  }
  painter->DrawExtraPaneBackground(this, dc, color, brush ? brush : GetBackgroundBrush(), rect);
}

// Painting runs front to back: items, then separators, then the background over the whole client
// area. Since the background comes last, whatever was drawn before it has to be out of the clip
// region by then, or it would be painted over. The saved state removes these exclusions at the
// end.
void TdxBarExtraPaneControl::Paint() {
  if (IsDestroying()) return;
  TdxBarPainter* painter = GetPainter();
  TcxCanvas* canvas = GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  DrawItemControls();
  if (painter && FItemLinks) {
    const Integer gap = GetBeginGroupSize();
    Boolean first = true;
    for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
      TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
      const TRect r = link->GetItemRect();
      if (RectIsEmpty(r) || IsExpandedLink(link)) continue;
      // The separator takes exactly the gap that ArrangeItemRows left above the link: with a link
      // starting at 27 and a gap of 5 it covers 22..27. The condition must stay the same as there,
      // or the separator would cover the link above.
      if (!first && link->GetBeginGroup()) {
        const TRect separator{r.Left, r.Top - gap, r.Right, r.Top};
        painter->DrawExtraPaneSeparator(this, dc, true, GetBackgroundBrush(), separator);
        ExcludeClipRect(dc, separator.Left, separator.Top, separator.Right, separator.Bottom);
      }
      first = false;
    }
  }
  DrawBackground(dc, GetClientRect(), GetBackgroundBrush(), clNone);
  RestoreDC(dc, saved);
}

// Closing the pane closes the whole menu. The inherited close may free this object, so the menu
// field is read only after the guard confirms that the pane still exists.
void TdxBarExtraPaneControl::DoClose() {
  orv::TObjectLinkGuard self(this);
  inherited::DoClose();
  if (!self.Alive()) return;
  if (TdxBarApplicationMenuControl* menu = FApplicationMenu) menu->Close();
}

void TdxBarExtraPaneControl::DoKeyDown(Word key, TShiftState shift) {
  // Escape is handed to the menu, because the pane is no level of its own that could be closed
  // separately.
  if (key == VK_ESCAPE && FApplicationMenu) {
    FApplicationMenu->CloseByEscape();
    return;
  }
  inherited::DoKeyDown(key, shift);
}

void TdxBarExtraPaneControl::DoMouseMove(TShiftState shift, const TPoint& point, TdxBarItemControl* control) {
  // The inherited handling can run code that frees the pane, hence the guard before its members
  // are used again.
  orv::TObjectLinkGuard self(this);
  inherited::DoMouseMove(shift, point, control);
  // One selection in the menu and its pane.
  if (self.Alive() && GetSelectedItemControl() && FApplicationMenu) FApplicationMenu->SetSelectedItemControl(nullptr);
}

void TdxBarExtraPaneControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_NCCALCSIZE:
      // No frame: the client area is the whole window.
      message.Result = 0;
      return;
    case WM_NCPAINT:
      message.Result = 0;
      return;
    case WM_NCHITTEST:
      // Never moved or sized: every point is an item or the pane's room.
      message.Result = HTCLIENT;
      return;
    case 0x8065:
      // The pane is repainted with its menu, never on its own request.
      return;
    default:
      break;
  }
  inherited::WndProc(message);
}

// ==== Application menu ========================================================================

namespace {

// Picks the helper by the owner's run-time type and returns null for objects that are none of
// these three.
TdxBarAccessibilityHelper* CreateApplicationMenuHelper(TObject* owner) {
  if (dynamic_cast<TdxBarApplicationMenuControl*>(owner)) return new TdxBarApplicationMenuControlAccessibilityHelper(owner);
  if (dynamic_cast<TdxBarExtraPaneDockControl*>(owner)) return new TdxBarExtraPaneDockControlAccessibilityHelper(owner);
  if (dynamic_cast<TdxBarExtraPaneControl*>(owner)) return new TdxBarExtraPaneControlAccessibilityHelper(owner);
  return nullptr;
}

}  // namespace

TdxBarApplicationMenuControl::TdxBarApplicationMenuControl(TComponent* owner) : TdxBarSubMenuControl(owner) {
  RegisterBarAccessibilityHelperFactory(CreateApplicationMenuHelper);
  TdxBarManager* manager = GetOwnerBarManager();
  // Without a manager or its bars, or while customizing, no pane is created here. FExtraPane then
  // stays null for the life of this menu, and IsCustomizing keeps reporting True even if the
  // manager leaves customizing later.
  if (manager && !manager->IsCustomizing() && manager->GetBars()) {
    // The pane's links stand on a hidden bar of the manager that never docks or floats.
    TdxBars* bars = manager->GetBars();
    bars->BeginUpdate();
    try {
      FExtraPaneBar = bars->Add();
      FExtraPaneBar->SetAllowQuickCustomizing(false);
      FExtraPaneBar->SetAllowCustomizing(false);
      FExtraPaneBar->SetNotDocking(TdxBarDockingStyles{dsNone});
      FExtraPaneBar->SetHidden(true);
      FExtraPaneBar->GetFont()->Assign(GetFont());
      FExtraPaneBar->SetUseOwnFont(false);
      FExtraPaneBar->GetItemLinks()->SetInternal(true);
    } catch (...) {
      // The update is closed on the failing path as well; an unbalanced BeginUpdate would leave
      // the manager's bars locked.
      bars->EndUpdate();
      throw;
    }
    bars->EndUpdate();
    // The bar sits in the manager's collection and can be freed from there before the menu goes.
    // GetExtraPaneBar checks this link before it hands out the pointer.
    FExtraPaneBarLink = CreateObjectLink(FExtraPaneBar);
    // The pane stands in a dock site of its own inside the menu; the menu frees both.
    FExtraPaneDockControl = GetExtraPaneDockControlClass().Create(nullptr);
    FExtraPaneDockControl->SetBarManager(manager);
    FExtraPane = new TdxBarExtraPaneControl(this, FExtraPaneBar);
    FExtraPaneDockControl->SetBarControl(FExtraPane);
  }
  // The button row is created even when there is no pane. Its links name this menu as their bar
  // control, so the row's controls live in the menu's window.
  FButtonLinks = new TdxBarApplicationMenuButtonItemLinks(manager, this);
  FButtonLinks->SetBarControl(this);
}

// Each field is cleared before its object is freed, so that code running meanwhile finds no pane
// or site instead of a dying one. The site forgets the pane, the pane forgets the menu, and the
// pane goes before the site: a window control frees its children with it, so the opposite order
// would free the pane twice.
void TdxBarApplicationMenuControl::BeforeDestruction() {
  TdxBarExtraPaneDockControl* dock = FExtraPaneDockControl;
  FExtraPaneDockControl = nullptr;
  if (dock) dock->SetBarControl(nullptr);
  if (TdxBarExtraPaneControl* pane = FExtraPane) {
    FExtraPane = nullptr;
    pane->FApplicationMenu = nullptr;
    pane->Free();
  }
  if (dock) dock->Free();
  inherited::BeforeDestruction();
}

orv::ClassOf<TdxBarExtraPaneDockControl> TdxBarApplicationMenuControl::GetExtraPaneDockControlClass() {
  return TdxBarExtraPaneDockControl::StaticClass();
}

// The row's controls are destroyed while the links still name this menu, then the links are
// detached and freed. The hidden bar follows if it still exists, and its link is released last
// because GetExtraPaneBar reads it.
TdxBarApplicationMenuControl::~TdxBarApplicationMenuControl() {
  if (TdxBarApplicationMenuButtonItemLinks* links = FButtonLinks) {
    FButtonLinks = nullptr;
    for (Integer i = 0; i < links->GetCount(); ++i) links->GetItem(i)->DestroyControl();
    // The row's links are not the menu's: their going must not take the menu's links along.
    links->SetBarControl(nullptr);
    links->Free();
  }
  if (TdxBar* bar = GetExtraPaneBar()) bar->Free();
  ReleaseObjectLink(FExtraPaneBarLink);
}

// The owner is reached through the menu's links, so there is none before links are assigned or
// when their owner does not implement the interface. Callers have to allow for null.
IdxBarApplicationMenuOwner* TdxBarApplicationMenuControl::GetApplicationMenuOwner() const {
  return FItemLinks ? dynamic_cast<IdxBarApplicationMenuOwner*>(FItemLinks->GetOwnerComponent()) : nullptr;
}

TdxBar* TdxBarApplicationMenuControl::GetExtraPaneBar() const {
  return FExtraPaneBarLink && FExtraPaneBarLink->Ref ? FExtraPaneBar : nullptr;
}

// A menu without a pane counts as customizing. That makes a False result a promise that FExtraPane
// exists, which FindLinkByKey relies on when it uses the pane without a test of its own.
Boolean TdxBarApplicationMenuControl::IsCustomizing() const {
  TdxBarManager* manager = GetOwnerBarManager();
  return (manager && manager->IsCustomizing()) || !FExtraPane;
}

// Tells how much larger the text is than the painter's standard: a text size of 30 against a
// default item height of 20 gives 1.5. If either value is not positive the result is 1.0, so
// callers can multiply without a check.
double TdxBarApplicationMenuControl::GetSizeRatio() {
  TdxBarPainter* painter = GetPainter();
  const Integer base = painter ? painter->GetDefaultItemHeight() : 0;
  return base > 0 && GetTextSize() > 0 ? double(GetTextSize()) / base : 1.0;
}

// ---- Layout

void TdxBarApplicationMenuControl::GetContentOffsets(TRect& rect) {
  // The extra offsets are added to the inherited ones, each scaled and rounded by itself: 5 at a
  // ratio of 1.5 is 7.5 and adds 8.
  inherited::GetContentOffsets(rect);
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  TRect extra;
  painter->GetExtraPaneOffsets(extra);
  const double ratio = GetSizeRatio();
  rect.Left += Integer(std::lround(extra.Left * ratio));
  rect.Top += Integer(std::lround(extra.Top * ratio));
  rect.Right += Integer(std::lround(extra.Right * ratio));
  rect.Bottom += Integer(std::lround(extra.Bottom * ratio));
}

// Besides returning the column, this method refreshes FButtonsRect and FExtraPaneRect, and several
// callers depend on that. With an area from 10 to 310 and a pane width of 100, the pane gets
// 210..310 and the column 10..210. The pane width comes from CalcNaturalSize, which must have run
// before.
TRect TdxBarApplicationMenuControl::GetItemsRect() {
  TRect r = inherited::GetItemsRect();
  TRect content = GetClientRect();
  if (TdxBarPainter* painter = GetPainter()) {
    TRect offsets;
    painter->GetMenuContentOffsets(this, offsets);
    content = TRect{content.Left + offsets.Left, content.Top + offsets.Top, content.Right - offsets.Right,
                    content.Bottom - offsets.Bottom};
  }
  // The row is taken before the pane is cut off the area, so it runs below both the column and the
  // pane. It starts 4 pixels under the items and ends 1 pixel above the bottom of the content.
  FButtonsRect = TRect{r.Left, r.Bottom + 4, r.Right + 1, content.Bottom - 1};
  if (IsCustomizing()) {
    FExtraPaneRect = TRect();
    return r;
  }
  FExtraPaneRect = TRect{r.Right - FExtraPaneWidth, r.Top, r.Right, r.Bottom};
  r.Right -= FExtraPaneWidth;
  return r;
}

// Widens the menu by the pane and remembers the pane's width for GetItemsRect. While customizing
// the width is set to 0, so that no value from an earlier showing is left behind.
TSize TdxBarApplicationMenuControl::CalcNaturalSize() {
  TSize size = inherited::CalcNaturalSize();
  if (IsCustomizing()) {
    FExtraPaneWidth = 0;
    return size;
  }
  TRect borders, offsets;
  GetBorderSizes(true, borders);
  GetContentOffsets(offsets);
  // The ratio applies to the items alone, so frame and offsets are taken off first. A natural
  // width of 220 with borders of 2 and offsets of 8 on each side leaves 200; a ratio of 0.5 then
  // makes the pane 100 and the menu 320 wide.
  const Integer itemsWidth = size.cx - borders.Left - borders.Right - offsets.Left - offsets.Right;
  IdxBarApplicationMenuOwner* owner = GetApplicationMenuOwner();
  TdxBarPainter* painter = GetPainter();
  // Without an owner there is nothing to size the pane by and it gets no width. A negative result,
  // as from a negative ratio, is raised to 0 so that the pane cannot make the menu narrower.
  FExtraPaneWidth =
      owner ? std::max(0, CalcApplicationMenuExtraPaneWidth(owner->GetApplicationMenuExtraPaneWidth(),
                                                            owner->GetApplicationMenuExtraPaneWidthRatio(), itemsWidth,
                                                            GetTextSize(), painter ? painter->GetDefaultItemHeight() : 0))
            : 0;
  size.cx += FExtraPaneWidth;
  return size;
}

void TdxBarApplicationMenuControl::ArrangeItemLinks() {
  // Called for its side effect: it brings FButtonsRect up to date, which the row's layout on the
  // next step reads.
  const TRect items = GetItemsRect();
  (void)items;
  if (FButtonLinks) FButtonLinks->CalcLayout(FButtonsRect);
  inherited::ArrangeItemLinks();
}

Boolean TdxBarApplicationMenuControl::GetExtraPaneScreenRect(TRect& rect) {
  // A pane without room gives a menu opened from here no place of its own.
  if (IsCustomizing() || !HandleAllocated() || FExtraPaneRect.Width() <= 0 || FExtraPaneRect.Height() <= 0)
    return false;
  // Only the corner is converted and the size is added to it, since the pane measures the same on
  // the screen. When the method returns False, the caller's rectangle is left untouched.
  POINT topLeft{FExtraPaneRect.Left, FExtraPaneRect.Top};
  ::ClientToScreen(GetHandle(), &topLeft);
  rect = TRect{topLeft.X, topLeft.Y, topLeft.X + FExtraPaneRect.Width(), topLeft.Y + FExtraPaneRect.Height()};
  return true;
}

// ---- Item controls of the row

Boolean TdxBarApplicationMenuControl::HasItemControl(TdxBarItemControl* control) const {
  // The row's controls hang on links of their own, outside the menu's item links, so the inherited
  // search does not cover them and they are looked up here.
  if (inherited::HasItemControl(control)) return true;
  if (!FButtonLinks || !control) return false;
  for (Integer i = 0; i < FButtonLinks->GetCount(); ++i)
    if (FButtonLinks->GetItem(i)->GetControl() == control) return true;
  return false;
}

// The row's links follow the owner of the menu's links, and lose it again when the links are taken
// away.
void TdxBarApplicationMenuControl::SetItemLinks(TdxBarItemLinks* value) {
  inherited::SetItemLinks(value);
  if (FButtonLinks) FButtonLinks->SetLinksOwner(value ? value->GetLinksOwner() : nullptr);
}

// The row is tried before the column. Buttons that found no room have empty rectangles and cannot
// be hit, and in customizing mode the row is left out altogether.
TdxBarItemControl* TdxBarApplicationMenuControl::GetItemControlAtPos(const TPoint& point) {
  if (FButtonLinks && !InCustomizingMode())
    for (Integer i = 0; i < FButtonLinks->GetCount(); ++i) {
      TdxBarItemLink* link = FButtonLinks->GetItem(i);
      const TRect r = link->GetItemRect();
      if (link->GetControl() && !RectIsEmpty(r) && IsPointInRect(r, point)) return link->GetControl();
    }
  return inherited::GetItemControlAtPos(point);
}

// ---- Keys

namespace {

Boolean TakesPartInAcceleratorSearch(TdxBarItemLink* link) {
  return link->GetItem() && link->GetControl() && !TdxBarExtraPaneControl::IsExpandedLink(link);
}

// The next link after `after`, going round and ending with `after` itself, whose item takes the
// key with these modifiers (Alt aside) as its accelerator, as in every other menu; links without
// a control (not shown now) are passed over. Without `after` (or with one not listed) the walk
// starts after the first link, which so comes last, as a menu with no selection tries its first
// item last.
TdxBarItemLink* FindAcceleratorIn(const std::vector<TdxBarItemLink*>& links, Word key, TShiftState shift,
                                  TdxBarItemLink* after) {
  const size_t count = links.size();
  if (count == 0) return nullptr;
  // Alt is removed before comparing, so a letter pressed with or without Alt matches the same
  // accelerator.
  shift -= TShiftState{ssAlt};
  size_t start = 0;
  Boolean listed = false;
  for (size_t i = 0; i < count && after; ++i)
    if (links[i] == after) {
      start = i + 1;
      listed = true;
    }
  // This loop runs only when no starting link was found in the list. If no link takes part at all,
  // the start stays 0 and the walk below ends without a result.
  for (size_t i = 0; i < count && !listed; ++i)
    if (TakesPartInAcceleratorSearch(links[i])) {
      start = i + 1;
      break;
    }
  // The remainder makes the walk go round. With links A, B and C and a start after B, the order is
  // C, A, B; with no starting link it is B, C, A. A start equal to the count, after the last link,
  // wraps to the first.
  for (size_t n = 0; n < count; ++n) {
    TdxBarItemLink* link = links[(start + n) % count];
    if (!TakesPartInAcceleratorSearch(link)) continue;
    if (TdxBarItemLinks::LinkTakesAccelerator(link, key, shift)) return link;
  }
  return nullptr;
}

void AppendLinks(std::vector<TdxBarItemLink*>& all, TdxBarItemLinks* links) {
  if (!links) return;
  for (Integer i = 0; i < links->GetCount(); ++i) all.push_back(links->GetItem(i));
}

}  // namespace

TdxBarItemLink* TdxBarApplicationMenuControl::FindLinkByKey(Word key, TShiftState shift, Boolean& several,
                                                           TdxBarItemLink* start) {
  // The links are joined in the order column, pane, button row, which is also the order in which
  // repeated presses of a shared accelerator go through them.
  several = false;
  std::vector<TdxBarItemLink*> all;
  AppendLinks(all, FItemLinks);
  if (!IsCustomizing()) AppendLinks(all, FExtraPane->GetItemLinks());
  AppendLinks(all, FButtonLinks);
  TdxBarItemLink* link = FindAcceleratorIn(all, key, shift, start);
  if (!link || !link->GetItem()->GetEnabled()) return nullptr;
  // The second search starts after the link just found and goes round to it. If no other link
  // takes the key it comes back to the same one, and `several` stays False.
  TdxBarItemLink* next = FindAcceleratorIn(all, key, shift, link);
  several = next && next != link;
  return link;
}

void TdxBarApplicationMenuControl::SelectAndClick(TdxBarItemControl* control, Boolean selectOnly) {
  if (!control) return;
  // Moving the selection runs code that may close and free the menu, so nothing of it is used
  // afterwards unless the guard still holds.
  orv::TObjectLinkGuard self(this);
  // The selection goes through the helpers, so that the keyboard navigation holds the control.
  if (auto* helper = dynamic_cast<TdxBarApplicationMenuControlAccessibilityHelper*>(GetBarAccessibilityHelper(this)))
    helper->SelectControl(control, false);
  if (!self.Alive()) return;
  TdxBarExtraPaneControl* pane = FExtraPane;
  // For an entry of the pane the menu gives up its own selection and the pane takes it. The click
  // is then an Enter message to the pane's window, which its own key handling carries out. Without
  // a window the entry is only selected.
  if (pane && control->GetParent() == pane) {
    SetSelectedItemControl(nullptr);
    pane->SetSelectedItemControl(control);
    if (!selectOnly && pane->HandleAllocated()) SendMessage(pane->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    return;
  }
  // For a control of the menu itself the pane's selection goes first, so that two entries are not
  // shown selected at once.
  if (pane) pane->SetSelectedItemControl(nullptr);
  inherited::SelectAndClick(control, selectOnly);
}

void TdxBarApplicationMenuControl::WndProc(TMessage& message) {
  // Up, Down and Tab are taken here while the menu is active, because they have to pass through
  // the column, the pane and the row as one sequence. With Ctrl held they go on to the inherited
  // handling.
  if (message.Msg == WM_KEYDOWN && IsActive()) {
    const Word key = Word(message.WParam);
    // The keys come through the keyboard hook: the modifiers' physical state counts too.
    const Boolean ctrl = GetKeyState(VK_CONTROL) < 0 || GetAsyncKeyState(VK_CONTROL) < 0;
    const Boolean shift = GetKeyState(VK_SHIFT) < 0 || GetAsyncKeyState(VK_SHIFT) < 0;
    if (!ctrl && (key == VK_UP || key == VK_DOWN || key == VK_TAB)) {
      auto* helper = dynamic_cast<TdxBarApplicationMenuControlAccessibilityHelper*>(GetBarAccessibilityHelper(this));
      if (!helper) return;
      Word direction = key;
      if (key == VK_TAB) {
        direction = shift ? VK_UP : VK_DOWN;
        // From an entry of the pane any shift state held turns Tab back.
        if (FExtraPane && FExtraPane->GetSelectedItemControl()) {
          TShiftState state = GetHookShiftState();
          if (shift) state += TShiftState{ssShift};
          direction = TdxBarExtraPaneControlAccessibilityHelper::TranslateTab(state);
        }
      }
      // The translated direction decides which way to go, while the original key decides whether
      // the move counts as one by Tab. Shift+Tab therefore arrives as up = True and byTab = True.
      helper->MoveInGroups(direction == VK_UP, key == VK_TAB);
      return;
    }
  }
  inherited::WndProc(message);
}

void TdxBarApplicationMenuControl::DoKeyDown(Word key, TShiftState shift) {
  // Enter on an entry of the pane runs it there.
  TdxBarExtraPaneControl* pane = FExtraPane;
  // The pane's entry is run only when the menu has no selection of its own; otherwise Enter
  // belongs to the menu's item.
  if (key == VK_RETURN && !GetSelectedItemControl() && pane && pane->GetSelectedItemControl() &&
      pane->HandleAllocated()) {
    SendMessage(pane->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    return;
  }
  inherited::DoKeyDown(key, shift);
}

void TdxBarApplicationMenuControl::DoMouseMove(TShiftState shift, const TPoint& point, TdxBarItemControl* control) {
  orv::TObjectLinkGuard self(this);
  inherited::DoMouseMove(shift, point, control);
  if (self.Alive() && GetSelectedItemControl() && FExtraPane) FExtraPane->SetSelectedItemControl(nullptr);
}

// ---- Showing

void TdxBarApplicationMenuControl::FillButtonLinks() {
  if (!FButtonLinks) return;
  // The old links are freed from the end, because freeing a link takes it out of the list and
  // would shift the ones still to come. With no owner, or no buttons, the row stays empty.
  for (Integer i = FButtonLinks->GetCount() - 1; i >= 0; --i) FButtonLinks->GetItem(i)->Free();
  IdxBarApplicationMenuOwner* owner = GetApplicationMenuOwner();
  if (TdxBarApplicationMenuButtons* buttons = owner ? owner->GetApplicationMenuButtons() : nullptr)
    buttons->PopulateLinks(FButtonLinks);
}

void TdxBarApplicationMenuControl::FillExtraPane() {
  TdxBarExtraPaneControl* pane = FExtraPane;
  TdxBarItemLinks* links = pane ? pane->GetItemLinks() : nullptr;
  if (!links) return;
  // The controls go before the links that they stand for. An owner without a list item leaves the
  // pane empty, not filled with the previous entries.
  pane->DestroyItemControls();
  for (Integer i = links->GetCount() - 1; i >= 0; --i) links->GetItem(i)->Free();
  IdxBarApplicationMenuOwner* owner = GetApplicationMenuOwner();
  TdxBarExtraPaneListItem* item = owner ? owner->GetExtraPaneListItem() : nullptr;
  if (!item) return;
  // The list is rebuilt for this pane alone: as a change of the item it would make every bar
  // window rebuild its controls, the application button's among them, which closes this menu.
  auto* strings = static_cast<TStringList*>(item->GetItems());
  const TNotifyEvent onChange = strings->GetOnChange();
  strings->SetOnChange(TNotifyEvent());
  // The change handler must be put back on both ways out. If it were lost, later changes of the
  // item's list would no longer be noticed.
  try {
    strings->Clear();
    for (Integer i = 0; i < owner->GetExtraPaneItemCount(); ++i) {
      orv::TBarExtraPaneEntry* entry = owner->GetExtraPaneItem(i);
      // An empty entry still adds a blank line, which keeps each line's index equal to the owner's
      // index for that entry.
      strings->AddObject(entry ? entry->DisplayName : AnsiString(), entry);
    }
  } catch (...) {
    strings->SetOnChange(onChange);
    throw;
  }
  strings->SetOnChange(onChange);
  // The entries are made from the new list when the pane makes its controls.
  item->MarkForClear();
  links->AddItem(item);
}

// Needs the rectangle from the last layout, which is why ShowAnimated lays the menu out first. The
// windows are built from the outside in: the site under the menu, then the pane under the site, as
// each handle needs its parent's.
void TdxBarApplicationMenuControl::ShowExtraPane() {
  TdxBarExtraPaneControl* pane = FExtraPane;
  TdxBarExtraPaneDockControl* dock = FExtraPaneDockControl;
  if (!pane || !dock || !HandleAllocated()) return;
  // The site on the pane's rectangle, the pane on the site's client area.
  if (dock->GetParent() != this) dock->SetParent(this);
  dock->SetBounds(FExtraPaneRect.Left, FExtraPaneRect.Top, FExtraPaneRect.Width(), FExtraPaneRect.Height());
  dock->HandleNeeded();
  // The site is shown without being activated, and the pane below likewise, so that opening the
  // menu does not move activation to either of them.
  SetWindowPos(dock->GetHandle(), nullptr, FExtraPaneRect.Left, FExtraPaneRect.Top, FExtraPaneRect.Width(),
               FExtraPaneRect.Height(), SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
  dock->SetVisible(true);
  if (pane->GetParent() != dock) pane->SetParent(dock);
  pane->GetFont()->Assign(GetFont());
  pane->HandleNeeded();
  // This has an effect only once the pane is a child of the site, so it has to come after
  // SetParent.
  dock->UpdateBarControlBounds();
  ShowWindow(pane->GetHandle(), SW_SHOWNOACTIVATE);
  pane->SetVisible(true);
  pane->Refresh(true);
}

// The order is fixed: the links have to be filled before the layout can measure them, and the
// layout has to place the pane before it can be shown. While customizing, the links are not
// refilled and no pane is shown. The guard is asked again after the steps that may run outside
// code.
void TdxBarApplicationMenuControl::ShowAnimated() {
  orv::TObjectLinkGuard self(this);
  if (!IsCustomizing()) {
    FillButtonLinks();
    FillExtraPane();
  }
  HandleNeeded();
  if (!self.Alive()) return;
  UpdateLayout();
  if (!IsCustomizing()) ShowExtraPane();
  if (!self.Alive()) return;
  inherited::ShowAnimated();
}

// ---- Painting

void TdxBarApplicationMenuControl::DrawFrame(HDC dc, const TRect& rect) {
  if (TdxBarPainter* painter = GetPainter()) painter->DrawApplicationMenuFrame(this, dc, rect);
}

// Each button is cut out of the clip region once it is drawn, so that later fills on this device
// context do not paint over it.
void TdxBarApplicationMenuControl::PaintMenu() {
  inherited::PaintMenu();
  if (!FButtonLinks) return;
  HDC dc = GetBarControlCanvas()->GetHandle();
  for (Integer i = 0; i < FButtonLinks->GetCount(); ++i) {
    TdxBarItemLink* link = FButtonLinks->GetItem(i);
    const TRect r = link->GetItemRect();
    if (!link->GetControl() || RectIsEmpty(r)) continue;
    DrawItemControl(link->GetControl());
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  }
}

void TdxBarApplicationMenuControl::Paint() {
  inherited::Paint();
  TdxBarPainter* painter = GetPainter();
  // Nothing is added while the menu is still animating or already being destroyed.
  if (!painter || IsAnimating() || IsDestroying()) return;
  // What the items, the extra pane and the band leave free of the content.
  TRect offsets;
  painter->GetMenuContentOffsets(this, offsets);
  const TRect client = GetClientRect();
  const TRect content{client.Left + offsets.Left, client.Top + offsets.Top, client.Right - offsets.Right,
                      client.Bottom - offsets.Bottom};
  // This call also refreshes FExtraPaneRect, which the next step reads. With the column at
  // 40..210, the pane at 210..310 and a band of 30, the used area becomes 10..310.
  TRect used = GetItemsRect();
  if (!RectIsEmpty(FExtraPaneRect)) used.Right = std::max(used.Right, FExtraPaneRect.Right);
  // The expand button below the items is theirs too.
  if (IsMarkVisible()) used.Bottom = std::max(used.Bottom, GetMarkRect().Bottom);
  used.Left -= GetBandSize();
  TcxCanvas* canvas = GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  // What is left to fill is the content, less the shown buttons, less the used area that the
  // painter excludes itself.
  IntersectClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
  // The buttons paint themselves.
  if (FButtonLinks)
    for (Integer i = 0; i < FButtonLinks->GetCount(); ++i) {
      const TRect r = FButtonLinks->GetItem(i)->GetItemRect();
      if (FButtonLinks->GetItem(i)->GetControl() && !RectIsEmpty(r)) ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
  painter->DrawApplicationMenuBackground(this, canvas, used, content);
  RestoreDC(dc, saved);
}

// ==== The extra pane's dock site ==============================================================

TdxBarExtraPaneDockControl::TdxBarExtraPaneDockControl(TComponent* owner) : TdxBarDockControl(owner) {
  // The site takes no docked bars and is not aligned, so it keeps the bounds that ShowExtraPane
  // gives it.
  SetAllowDocking(false);
  SetDockAlign(dalNone);
}

// The menu is found through the pane if that still knows it, and otherwise through the site's
// parent window.
TdxBarApplicationMenuControl* TdxBarExtraPaneDockControl::GetApplicationMenu() const {
  if (FBarControl && FBarControl->GetApplicationMenu()) return FBarControl->GetApplicationMenu();
  return dynamic_cast<TdxBarApplicationMenuControl*>(GetParent());
}

// Passing nullptr is how the menu detaches the pane before freeing it. For a pane that is not yet
// a child of this site the bounds update does nothing.
void TdxBarExtraPaneDockControl::SetBarControl(TdxBarExtraPaneControl* value) {
  FBarControl = value;
  UpdateBarControlBounds();
}

void TdxBarExtraPaneDockControl::UpdateBarControlBounds() {
  TdxBarExtraPaneControl* pane = FBarControl;
  if (!pane || pane->IsDestroying() || pane->GetParent() != this) return;
  const Integer width = GetClientWidth(), height = GetClientHeight();
  // Unchanged bounds end the method here, which spares the pane a needless redraw.
  if (pane->GetLeft() == 0 && pane->GetTop() == 0 && pane->GetWidth() == width && pane->GetHeight() == height) return;
  pane->SetBounds(0, 0, width, height);
  if (pane->HandleAllocated()) {
    SetWindowPos(pane->GetHandle(), nullptr, 0, 0, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
    RedrawWindow(pane->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  }
}

void TdxBarExtraPaneDockControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A part of a menu: no toolbars menu, no customizing from here.
      message.Result = 0;
      return;
    case WM_SIZE:
      // The inherited handling comes first, so that the client size read for the pane is the new
      // one.
      inherited::WndProc(message);
      UpdateBarControlBounds();
      return;
    default:
      break;
  }
  inherited::WndProc(message);
}

// ==== Accessibility ===========================================================================

namespace {

// Lists the row's buttons that have a control and a place. The positions in this list serve as
// child indices, so ChildCount, ChildHelperAt and IndexOfChild all have to build on it to agree.
std::vector<TdxBarItemControl*> AppMenuShownButtons(TdxBarApplicationMenuControl* menu) {
  std::vector<TdxBarItemControl*> controls;
  TdxBarItemLinks* links = menu ? menu->GetButtonLinks() : nullptr;
  for (Integer i = 0; links && i < links->GetCount(); ++i) {
    TdxBarItemLink* link = links->GetItem(i);
    if (link->GetControl() && !RectIsEmpty(link->GetItemRect())) controls.push_back(link->GetControl());
  }
  return controls;
}

// Unlike the list above, this also recognizes a button that found no room in the row.
Boolean IsAppMenuButton(TdxBarApplicationMenuControl* menu, TdxBarItemControl* control) {
  TdxBarItemLinks* links = menu ? menu->GetButtonLinks() : nullptr;
  for (Integer i = 0; links && control && i < links->GetCount(); ++i)
    if (links->GetItem(i)->GetControl() == control) return true;
  return false;
}

TRect AppMenuHelperBounds(TdxBarAccessibilityHelper* helper) {
  TRect r{};
  if (helper) helper->QueryScreenRect(0, r);
  return r;
}

TRect AppMenuClientToScreen(TWinControl* window, const TRect& r) {
  if (!window || !window->HandleAllocated()) return TRect{};
  POINT a{r.Left, r.Top}, b{r.Right, r.Bottom};
  ClientToScreen(window->GetHandle(), &a);
  ClientToScreen(window->GetHandle(), &b);
  return TRect{a.X, a.Y, b.X, b.Y};
}

}  // namespace

TdxBarApplicationMenuControl* TdxBarApplicationMenuControlAccessibilityHelper::GetApplicationMenu() const {
  return dynamic_cast<TdxBarApplicationMenuControl*>(GetBarWindow());
}

// The children are the inherited ones, then the shown buttons, then the pane's site. With 5 items
// and 2 buttons, indices 0 to 4 are items, 5 and 6 are buttons, 7 is the site, and the count is 8.
Integer TdxBarApplicationMenuControlAccessibilityHelper::ChildCount() {
  TdxBarApplicationMenuControl* menu = GetApplicationMenu();
  return inherited::ChildCount() + Integer(AppMenuShownButtons(menu).size()) +
         (menu && menu->GetExtraPaneDockControl() ? 1 : 0);
}

// The index is reduced by the number of inherited children before it is used on the buttons. The
// one position after the last button is the site, and anything beyond gives null.
TcxAccessibilityHelper* TdxBarApplicationMenuControlAccessibilityHelper::ChildHelperAt(Integer index) {
  const Integer items = inherited::ChildCount();
  if (index < items) return inherited::ChildHelperAt(index);
  TdxBarApplicationMenuControl* menu = GetApplicationMenu();
  const std::vector<TdxBarItemControl*> buttons = AppMenuShownButtons(menu);
  index -= items;
  if (index < Integer(buttons.size())) return GetBarAccessibilityHelper(buttons[size_t(index)]);
  if (index == Integer(buttons.size()) && menu && menu->GetExtraPaneDockControl())
    return GetBarAccessibilityHelper(menu->GetExtraPaneDockControl());
  return nullptr;
}

// The inverse of ChildHelperAt: helpers are matched by the object they stand for, and the same
// offsets are added back. An unknown helper gives -1.
Integer TdxBarApplicationMenuControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* child) {
  const Integer index = inherited::IndexOfChild(child);
  if (index >= 0 || !child) return index;
  TdxBarApplicationMenuControl* menu = GetApplicationMenu();
  const std::vector<TdxBarItemControl*> buttons = AppMenuShownButtons(menu);
  const Integer items = inherited::ChildCount();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (child->GetOwnerObject() == buttons[i]) return items + Integer(i);
  if (menu && menu->GetExtraPaneDockControl() && child->GetOwnerObject() == menu->GetExtraPaneDockControl())
    return items + Integer(buttons.size());
  return -1;
}

// The order for the keys differs from the order of the children: here the pane comes between the
// column and the buttons, as the eye meets them.
std::vector<TdxBarItemControl*> TdxBarApplicationMenuControlAccessibilityHelper::GetNavigationItems() {
  std::vector<TdxBarItemControl*> order;
  TdxBarApplicationMenuControl* menu = GetApplicationMenu();
  if (!menu) return order;
  for (Integer i = 0; i < menu->GetViewInfoCount(); ++i) order.push_back(menu->GetViewInfoControl(i));
  TdxBarExtraPaneControl* pane = menu->GetExtraPane();
  // The pane's entries count as a group only when it lists at least two.
  if (pane && pane->HandleAllocated() && pane->GetItemLinks() && pane->GetViewInfoCount() >= 2)
    for (Integer i = 0; i < pane->GetViewInfoCount(); ++i) order.push_back(pane->GetViewInfoControl(i));
  for (TdxBarItemControl* button : AppMenuShownButtons(menu)) order.push_back(button);
  return order;
}

// The menu's own selection is asked first; the pane's counts only when the menu has none.
TdxBarItemControl* TdxBarApplicationMenuControlAccessibilityHelper::GetSelectedItem() {
  TdxBarApplicationMenuControl* menu = GetApplicationMenu();
  if (!menu) return nullptr;
  if (TdxBarItemControl* control = menu->GetSelectedItemControl()) return control;
  return menu->GetExtraPane() ? menu->GetExtraPane()->GetSelectedItemControl() : nullptr;
}

TdxBarItemControl* TdxBarApplicationMenuControlAccessibilityHelper::GetNextItemInGroups(TdxBarItemControl* control,
                                                                                      Boolean forward) {
  const std::vector<TdxBarItemControl*> order = GetNavigationItems();
  const Integer count = Integer(order.size());
  Integer index = -1;
  for (Integer i = 0; i < count; ++i)
    if (order[size_t(i)] == control) index = i;
  // With nothing selected either direction starts at the first item.
  for (Integer step = 0; step < count; ++step) {
    // Adding count - 1 steps back without going below zero: from index 0 of 4 it gives 3. The walk
    // takes at most one full round, so it ends even if nothing can be selected. Its last step
    // reaches the starting control again, which MoveInGroups then treats as no move.
    index = index < 0 ? 0 : (index + (forward ? 1 : count - 1)) % count;
    TdxBarItemControl* next = order[size_t(index)];
    TdxBarAccessibilityHelper* helper = GetBarAccessibilityHelper(next);
    if (helper && helper->CanBeSelected() && next->IsEnabled()) return next;
  }
  return nullptr;
}

void TdxBarApplicationMenuControlAccessibilityHelper::MoveInGroups(Boolean up, Boolean byTab) {
  TdxBarItemControl* current = GetSelectedItem();
  TdxBarItemControl* next = GetNextItemInGroups(current, !up);
  if (next && next != current) SelectControl(next, byTab);
}

// When another control is selected, the navigation controller makes the move, so that the old one
// is deselected together with the new selection. With nothing selected, or the same control, the
// helper selects directly.
void TdxBarApplicationMenuControlAccessibilityHelper::SelectControl(TdxBarItemControl* control, Boolean setFocus) {
  TdxBarAccessibilityHelper* next = GetBarAccessibilityHelper(control);
  if (!next) return;
  TdxBarItemControl* current = GetSelectedItem();
  if (current && current != control)
    GetBarNavigationController()->MoveSelection(setFocus, next, GetBarAccessibilityHelper(current));
  else
    next->MakeSelected(setFocus);
}

void TdxBarApplicationMenuControlAccessibilityHelper::SelectItem(TdxBarItemControl* control) {
  TdxBarApplicationMenuControl* menu = GetApplicationMenu();
  if (!menu) return;
  // One selection in the menu and its pane.
  if (TdxBarExtraPaneControl* pane = menu->GetExtraPane()) pane->SetSelectedItemControl(nullptr);
  // Selecting may free the control, so it is scrolled into view only if it still exists
  // afterwards.
  orv::TObjectLinkGuard alive(control);
  inherited::SelectItem(control);
  // Items of the column scroll into view; the buttons never scroll.
  if (alive.Alive() && !IsAppMenuButton(menu, control)) menu->MakeItemVisible(control);
}

// Entries of the pane are accepted too, since the menu and its pane hold one selection between
// them and the keys move it across.
Boolean TdxBarApplicationMenuControlAccessibilityHelper::SharesItemSelection(TdxBarAccessibilityHelper* next) {
  if (inherited::SharesItemSelection(next)) return true;
  TdxBarApplicationMenuControl* menu = GetApplicationMenu();
  TdxBarExtraPaneControl* pane = menu ? menu->GetExtraPane() : nullptr;
  return next && pane && next->GetBarParent() == GetBarAccessibilityHelper(pane);
}

TRect TdxBarApplicationMenuControlAccessibilityHelper::GetKeyTipBounds(TdxBarItemControl* control) {
  TdxBarApplicationMenuControl* menu = GetApplicationMenu();
  TdxBarAccessibilityHelper* helper = GetBarAccessibilityHelper(control);
  if (!menu || !helper || !menu->HandleAllocated()) return TRect{};
  const TRect item = AppMenuHelperBounds(helper);
  // A button of the row, or an item without a visible place, is answered with its own rectangle.
  if (IsAppMenuButton(menu, control) || RectIsEmpty(item)) return item;
  TRect column = menu->GetItemsRect();
  TdxBarExtraPaneControl* pane = menu->GetExtraPane();
  if (!(pane && pane->HandleAllocated() && pane->GetViewInfoCount() >= 2))
    if (TdxBarPainter* painter = menu->GetPainter()) {
      // Without a pane of entries the key tips may use the room down to the content's bottom.
      TRect offsets;
      painter->GetMenuContentOffsets(menu, offsets);
      column.Bottom = menu->GetClientRect().Bottom - offsets.Bottom;
    }
  const TRect screen = AppMenuClientToScreen(menu, column);
  // The result is as wide as the item but as high as the whole column. An item at 50..250 across
  // in a column from 100 to 400 down gives 50, 100, 250, 400.
  return TRect{item.Left, screen.Top, item.Right, screen.Bottom};
}

// The parent is the application menu itself, which matches the place the menu's helper gives the
// site among its children.
TcxAccessibilityHelper* TdxBarExtraPaneDockControlAccessibilityHelper::GetParentHelper() {
  auto* dock = dynamic_cast<TdxBarExtraPaneDockControl*>(GetDockControl());
  TdxBarApplicationMenuControl* menu = dock ? dock->GetApplicationMenu() : nullptr;
  return menu ? GetBarAccessibilityHelper(menu) : nullptr;
}

TcxAccessibilityHelper* TdxBarExtraPaneDockControlAccessibilityHelper::ChildHelperAt(Integer index) {
  auto* dock = dynamic_cast<TdxBarExtraPaneDockControl*>(GetDockControl());
  return dock && index == 0 && dock->GetBarControl() ? GetBarAccessibilityHelper(dock->GetBarControl()) : nullptr;
}

Integer TdxBarExtraPaneDockControlAccessibilityHelper::ChildCount() {
  auto* dock = dynamic_cast<TdxBarExtraPaneDockControl*>(GetDockControl());
  return dock && dock->GetBarControl() ? 1 : 0;
}

// The pane is the single child at index 0; any other helper gives -1.
Integer TdxBarExtraPaneDockControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* child) {
  auto* dock = dynamic_cast<TdxBarExtraPaneDockControl*>(GetDockControl());
  return dock && child && dock->GetBarControl() && child->GetOwnerObject() == dock->GetBarControl() ? 0 : -1;
}

// The way up leads from the pane to its site and from there to the menu, the reverse of the way
// down through the child helpers. If a step is missing the result is null.
TcxAccessibilityHelper* TdxBarExtraPaneControlAccessibilityHelper::GetParentHelper() {
  auto* pane = dynamic_cast<TdxBarExtraPaneControl*>(GetBarWindow());
  TdxBarApplicationMenuControl* menu = pane ? pane->GetApplicationMenu() : nullptr;
  TdxBarExtraPaneDockControl* dock = menu ? menu->GetExtraPaneDockControl() : nullptr;
  return dock ? GetBarAccessibilityHelper(dock) : nullptr;
}

void TdxBarExtraPaneControlAccessibilityHelper::SelectItem(TdxBarItemControl* control) {
  auto* pane = dynamic_cast<TdxBarExtraPaneControl*>(GetBarWindow());
  if (!pane) return;
  // The menu keeps the keyboard; the pane only shows the selection.
  if (TdxBarApplicationMenuControl* menu = pane->GetApplicationMenu()) menu->SetSelectedItemControl(nullptr);
  pane->SetSelectedItemControl(control);
}

void TdxBarExtraPaneControlAccessibilityHelper::DropItemSelection() {
  if (TCustomdxBarControl* pane = GetBarWindow()) pane->SetSelectedItemControl(nullptr);
}

// Alt, Ctrl and a held mouse button reverse the direction just as Shift does. With none of them
// Tab goes down.
Word TdxBarExtraPaneControlAccessibilityHelper::TranslateTab(TShiftState shift) {
  const Boolean shifted = shift.Contains(ssShift) || shift.Contains(ssAlt) || shift.Contains(ssCtrl) ||
                          shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle);
  return shifted ? VK_UP : VK_DOWN;
}
