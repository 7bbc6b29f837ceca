// The dxBar unit, continued: the toolbar window of a bar (docked along a side of its form or
// floating with a caption), and the toolbar windows of a manager's bars made and updated.

#include "components/bars/dxBar.h"

#include <algorithm>

#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDragInfo.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarFadingHelpers.h"
#include "components/bars/dxBarInternal.h"
#include "components/bars/dxBarMDISystemMenu.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxFading.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

using namespace orv::dxbar_internal;

namespace {

// Posted to a toolbar whose mark's popup went out of sight: the mark closes once the popup's
// hiding is over. Freeing the popup inside its own hiding would pull it out from under a window
// destruction that hides it first.
UINT CloseMarkMessage() {
  static const UINT message = RegisterWindowMessage("BarCloseMarkOfHiddenPopup");
  return message;
}

// Toolbars taking their window down themselves to make it again elsewhere (another dock site, or
// floating): such a window going away is not one destroyed from outside.
std::vector<TdxBarControl*>& RehomingBarControls() {
  static std::vector<TdxBarControl*> list;
  return list;
}

class TBarControlRehoming {
 public:
  explicit TBarControlRehoming(TdxBarControl* control) : FControl(control) { RehomingBarControls().push_back(control); }
  ~TBarControlRehoming() {
    auto& list = RehomingBarControls();
    list.erase(std::find(list.begin(), list.end(), FControl));
  }
  TBarControlRehoming(const TBarControlRehoming&) = delete;
  TBarControlRehoming& operator=(const TBarControlRehoming&) = delete;

 private:
  TdxBarControl* FControl;
};

// The toolbar's internal lock for a scope (none for nil).
class TBarControlUpdateScope {
 public:
  explicit TBarControlUpdateScope(TdxBarControl* control) : FControl(control), FAlive(control) {
    if (FControl) FControl->BeginBarControlUpdate();
  }
  ~TBarControlUpdateScope() {
    if (FControl && FAlive.Alive()) FControl->EndBarControlUpdate();
  }
  TBarControlUpdateScope(const TBarControlUpdateScope&) = delete;
  TBarControlUpdateScope& operator=(const TBarControlUpdateScope&) = delete;

 private:
  TdxBarControl* FControl;
  orv::TObjectLinkGuard FAlive;
};

Boolean IsRehoming(TdxBarControl* control) {
  const auto& list = RehomingBarControls();
  return std::find(list.begin(), list.end(), control) != list.end();
}

// Toolbar windows whose window was destroyed from outside. They cannot go while the window is
// being destroyed (calls on them are still running, and the system has messages left for the
// window), so they are freed on the next timer tick; one their parent freed meanwhile is skipped.
// Never freed: a program that ends before the next tick still holds its links here, and the
// object-link machinery may already be gone when statics are destroyed.
std::vector<TcxObjectLink*>& OrphanedBarControls() {
  static auto* list = new std::vector<TcxObjectLink*>;
  return *list;
}

UINT_PTR gOrphanTimer = 0;

void FreeOrphanedBarControls(HWND, UINT, UINT_PTR, DWORD) {
  if (gOrphanTimer) KillTimer(nullptr, gOrphanTimer);
  gOrphanTimer = 0;
  std::vector<TcxObjectLink*> links;
  links.swap(OrphanedBarControls());
  for (TcxObjectLink*& link : links) {
    auto* control = static_cast<TdxBarControl*>(link->Ref);
    ReleaseObjectLink(link);
    if (control && !control->HandleAllocated() && !control->IsDestroying()) control->Free();
  }
}

void FreeOrphanedBarControlLater(TdxBarControl* control) {
  OrphanedBarControls().push_back(CreateObjectLink(control));
  if (!gOrphanTimer) gOrphanTimer = SetTimer(nullptr, 0, 0, FreeOrphanedBarControls);
}

}  // namespace

// ==== Toolbar window ==========================================================================

TdxBarControl::TdxBarControl(TComponent* owner, TdxBar* bar) : TCustomdxBarControl(owner), FBar(bar) {
  FDockingStyle = bar ? bar->GetDockingStyle() : dsNone;
  if (bar) {
    bar->SetControl(this);
    SetItemLinks(bar->GetItemLinks());
  }
  FMarkFadingHelper = new TdxBarControlMarkFadingHelper(this);
  for (Integer kind = 0; kind < 3; ++kind) FMDIButtonFadingHelpers[kind] = new TdxBarControlMDIButtonFadingHelper(this, kind);
}

TdxBarControl::~TdxBarControl() {
  CancelMDIButtonPress(false);
  // A fade still running ends here; its last redraw finds the window going and paints nothing.
  FreeAndNil(FMarkFadingHelper);
  for (auto*& helper : FMDIButtonFadingHelpers) FreeAndNil(helper);
  if (TdxBarQuickControl* quick = FQuickControl) {
    FQuickControl = nullptr;
    quick->FParentToolbar = nullptr;
    if (!quick->IsDestroying()) quick->Free();
  }
  ForgetDockedBarControl(this);
  if (FBar && FBar->GetControl() == this) FBar->SetControl(nullptr);
  // Freed in the middle of a move: the window set aside goes too.
  FreeMovingWindows();
  orv::Free(FFloatingShadow);
  ReleaseObjectLink(FPrevFocusedBarControl);
  ReleaseObjectLink(FSizingItemControl);
}

Boolean TdxBarControl::IsMainMenu() { return FBar && FBar->GetIsMainMenu(); }

Boolean TdxBarControl::CanCustomize() { return inherited::CanCustomize() || (FBar && FBar->GetAllowCustomizing()); }
Boolean TdxBarControl::IsTextRotated() { return IsVertical() && FBar && FBar->GetRotateWhenVertical(); }
Boolean TdxBarControl::IsMultiLine() { return FDockingStyle == dsNone || (FBar && FBar->GetMultiLine()); }
Boolean TdxBarControl::CanMove() { return FBar && FBar->CanMove(); }
AnsiString TdxBarControl::GetCaption() { return FBar ? FBar->GetCaption() : AnsiString(); }
Boolean TdxBarControl::HasCloseButton() { return FDockingStyle == dsNone && FBar && FBar->CanClose(); }

Boolean TdxBarControl::UsesRestSpace(TdxBarItemLink* link) {
  if (!FBar || !FBar->GetUseRestSpace() || !FItemLinks || FItemLinks->GetAvailableItemCount() == 0) return false;
  return FItemLinks->GetAvailableItem(FItemLinks->GetAvailableItemCount() - 1) == link;
}

Integer TdxBarControl::GetBeginGroupSize() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetToolbarSeparatorSize() : 6;
}

HBRUSH TdxBarControl::GetBackgroundBrush() {
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetToolbarBrushForBar(this) : GetSysColorBrush(COLOR_BTNFACE);
}

Boolean TdxBarControl::IsUpdateLocked() {
  const Boolean locked = inherited::IsUpdateLocked();
  if (locked && FBar) FBar->MarkChanged();
  return locked;
}

void TdxBarControl::UpdateFont() {
  TdxBarManager* manager = GetOwnerBarManager();
  // Taking the font is not a change the window has to answer with a new layout.
  orv::TFlagScope updating(FUpdatingFont, true);
  if (FBar && FBar->GetUseOwnFont())
    GetFont()->Assign(FBar->GetFont());
  else if (manager)
    GetFont()->Assign(manager->GetFont());
}

TFont* TdxBarControl::GetItemFont() {
  return FBar && FBar->GetUseOwnFont() ? FBar->GetItemFont() : inherited::GetItemFont();
}

// The captions change size or direction: new metrics, new controls (a turned bar shows other
// controls for some items), a new layout and a new size in the dock site or on the desktop.
void TdxBarControl::BarFontChanged() {
  if (FUpdatingFont || IsDestroying() || !HandleAllocated()) return;
  orv::TFlagScope updating(FUpdatingFont, true);
  CalcMetrics();
  RebuildAndFit();
  // An edit's leave in the rebuild may have let a handler hide the toolbar.
  if (IsDestroying() || !HandleAllocated()) return;
  RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TdxBarControl::Repaint() {
  const Boolean refreshes = !IsDestroying() && HandleAllocated() && !(FState & 0x83) && !IsUpdateLocked();
  // The controls made anew run an edit's leave, whose handler may free this window.
  orv::TObjectLinkGuard self(this);
  inherited::Repaint();
  if (!self.Alive() || IsDestroying()) return;
  // A popup toolbar keeps the size it was placed with; a window being moved is sized by its move.
  if (!refreshes || !FBar || IsPopup() || FMoving || IsDestroying()) return;
  FitToLinks();
}

void TdxBarControl::PostRepaint() {
  TdxBarManager* manager = GetOwnerBarManager();
  if (FDockingStyle == dsNone || !HandleAllocated() || !manager || manager->GetEffectiveStyle() == bmsStandard) return;
  PostMessage(GetHandle(), WM_DXBAR_REPAINT, 0, 0);
}

Boolean TdxBarControl::FitToLinks() {
  if (TdxDockControl* dock = GetDockControl()) {
    dock->Realign();
    return true;
  }
  if (FDockingStyle != dsNone) return false;
  TSize size;
  CalcBarControlSize(dsNone, size);
  SetBounds(GetLeft(), GetTop(), size.cx, size.cy);
  return true;
}

Boolean TdxBarControl::RebuildAndFit() {
  // An edit being typed into stays selected: the rebuild hands the typing to its new control
  // instead of throwing the text away.
  auto* editing = dynamic_cast<TdxBarWinControl*>(GetSelectedItemControl());
  if (!editing || !editing->GetFocused() || InCustomizingMode()) SetSelectedItemControl(nullptr);
  Refresh(true);
  if (IsDestroying()) return false;
  return FitToLinks();
}

// ---- Sizes

namespace {

TSize EmptyItemSize(TdxBarControl* toolbar) {
  TdxBarPainter* painter = toolbar->GetPainter();
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  const Integer glyph = manager && manager->GetImages() ? manager->GetImages()->GetWidth() : 16;
  return painter ? TSize{painter->AddExtraWidth(glyph), painter->AddExtraHeight(glyph)} : TSize{glyph, glyph};
}

}  // namespace

Integer TdxBarControl::GetMinWidth(TdxBarDockingStyle style) {
  Integer width = 0;
  const Boolean vertical = style == dsLeft || style == dsRight;
  if (!FItemLinks || FItemLinks->GetVisibleItemCount() == 0) {
    width = style == dsNone ? 0 : EmptyItemSize(this).cx;
  } else if (vertical || IsMultiLine()) {
    for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i)
      if (TdxBarItemControl* c = FItemLinks->GetVisibleItem(i)->GetControl()) width = std::max(width, c->CalcWidth());
  } else {
    // A single row can shrink to its most recently used link.
    const std::vector<TdxBarItemLink*> first = RecentCutLinks(1);
    if (TdxBarItemControl* c = first.empty() ? nullptr : first.front()->GetControl()) width = c->CalcWidth();
  }
  // The buttons of a maximized child: across a column, or along a row.
  const Integer mdi = GetMDIButtonsLength();
  if (mdi > 0 && (vertical || IsMultiLine()))
    width = std::max(width, vertical ? GetMDIButtonSize().cy : mdi);
  else
    width += mdi;
  if (style == dsNone) {
    // Room for the caption's buttons: the mark and the close button.
    Integer buttons = GetMarkAreaSize();
    if (HasCloseButton()) {
      TSize button{};
      if (TdxBarPainter* painter = GetPainter()) painter->GetCaptionButtonSize(button);
      buttons += button.cx;
    }
    width = std::max(width, std::max(buttons, 51));
  }
  if (style == dsTop || style == dsBottom) width += GetMarkAreaSize();
  return width;
}

Integer TdxBarControl::GetMinHeight(TdxBarDockingStyle style) {
  Integer height = 0;
  const Boolean vertical = style == dsLeft || style == dsRight;
  if (!FItemLinks || FItemLinks->GetVisibleItemCount() == 0) {
    height = EmptyItemSize(this).cy;
  } else if (!vertical || IsMultiLine()) {
    for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i)
      if (TdxBarItemControl* c = FItemLinks->GetVisibleItem(i)->GetControl()) height = std::max(height, c->CalcHeight());
  } else {
    // A single column needs room for its most recently used link at least.
    const std::vector<TdxBarItemLink*> first = RecentCutLinks(1);
    if (TdxBarItemControl* c = first.empty() ? nullptr : first.front()->GetControl()) height = c->CalcHeight();
  }
  const Integer mdi = GetMDIButtonsLength();
  if (mdi > 0 && (!vertical || IsMultiLine()))
    height = std::max(height, vertical ? mdi : GetMDIButtonSize().cy);
  else
    height += mdi;
  if (vertical) height += GetMarkAreaSize();
  return height;
}

Boolean TdxBarControl::SizesByRecentUse() {
  TdxBarManager* manager = GetOwnerBarManager();
  return FItemLinks && FItemLinks->UsesRecentItems() && !(manager && manager->IsDesigning());
}

std::vector<TdxBarItemLink*> TdxBarControl::RecentCutLinks(Integer cut) {
  std::vector<TdxBarItemLink*> result;
  if (!FItemLinks) return result;
  if (!SizesByRecentUse() || cut < 0) {
    for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) result.push_back(FItemLinks->GetVisibleItem(i));
    return result;
  }
  // The `cut` links of the shown ones that were used last, kept in collection order.
  std::vector<TdxBarItemLink*> byUse;
  for (Integer i = 0; i < FItemLinks->GetCanVisibleItemCount(); ++i) byUse.push_back(FItemLinks->GetCanVisibleItem(i));
  std::stable_sort(byUse.begin(), byUse.end(), [this](TdxBarItemLink* a, TdxBarItemLink* b) {
    return FItemLinks->RecentIndexOf(a) < FItemLinks->RecentIndexOf(b);
  });
  if (Integer(byUse.size()) > cut) byUse.resize(size_t(cut));
  for (Integer i = 0; i < FItemLinks->GetCanVisibleItemCount(); ++i)
    if (TdxBarItemLink* link = FItemLinks->GetCanVisibleItem(i); std::find(byUse.begin(), byUse.end(), link) != byUse.end())
      result.push_back(link);
  return result;
}

void TdxBarControl::RestoreRecentCut(Integer before) {
  if (FItemLinks && FItemLinks->GetRecentItemCount() != before) FItemLinks->SetRecentItemCount(before);
}

// The links in one line: its length (group gaps included) and the thickness of the thickest.
Integer TdxBarControl::MeasureLine(Integer& across, Boolean vertical) {
  Integer along = 0;
  across = 0;
  if (!FItemLinks) return 0;
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* c = link->GetControl();
    if (!c) continue;
    along += (link->GetBeginGroup() && i > 0 ? GetBeginGroupSize() : 0) + (vertical ? c->CalcHeight() : c->CalcWidth());
    across = std::max(across, vertical ? c->CalcWidth() : c->CalcHeight());
  }
  return along;
}

Integer TdxBarControl::CalcWidthForStyle(TdxBarDockingStyle style) {
  Integer across;
  if ((style == dsLeft || style == dsRight) && !IsMultiLine()) {
    // A column is as wide as its widest link.
    MeasureLine(across, true);
    return std::max(across, GetMinWidth(style));
  }
  const Integer width = MeasureLine(across, false) + GetMDIButtonsLength() +
                        ((style == dsTop || style == dsBottom) ? GetMarkAreaSize() : 0);
  return std::max(width, GetMinWidth(style));
}

Integer TdxBarControl::CalcHeightForStyle(TdxBarDockingStyle style) {
  Integer across;
  const Boolean vertical = style == dsLeft || style == dsRight;
  if (vertical || IsMultiLine()) {
    // A column is as long as its links one below the other, and the mark at its end; a
    // multi-line bar is at most that tall (one link a row).
    const Integer height = MeasureLine(across, true) + GetMDIButtonsLength() + (vertical ? GetMarkAreaSize() : 0);
    return std::max(height, GetMinHeight(style));
  }
  MeasureLine(across, false);
  return std::max(across, GetMinHeight(style));
}

// Rows fill link by link. A link that does not fit breaks the row; when the row holds a group
// start (a link that begins a group after the row's start) the walk goes back to it and the
// whole group moves to the next row. A group that began its row, or an earlier one, breaks where
// it overflows, and the group after such a break starts a row of its own.
void TdxBarControl::CalcMultiLineSize(Boolean subtractMark, Integer wantedLength, TSize& size, Boolean vertical) {
  Integer& sizeAlong = vertical ? size.cy : size.cx;
  Integer& sizeAcross = vertical ? size.cx : size.cy;
  Integer length = std::max(wantedLength, sizeAlong);
  if (subtractMark) length -= GetMarkAreaSize();
  if (!FItemLinks) return;
  Integer position = 0, thickness = 0, sum = 0, longest = 0;
  // The row's last group start, with the position and the row thickness before it.
  Integer groupStart = -1, groupPosition = 0, groupThickness = 0;
  Boolean retrying = false, brokeWithoutGroup = false, any = false;
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    TdxBarItemControl* control = link->GetControl();
    if (!control) continue;
    any = true;
    Integer along = control->CalcWidth();
    Integer across = control->CalcHeight();
    if (vertical) std::swap(along, across);
    const Boolean givesGap = link->GetBeginGroup() && position > 0;
    const Integer gap = givesGap ? GetBeginGroupSize() : 0;
    if (givesGap) {
      groupStart = i;
      groupPosition = position;
      groupThickness = thickness;
    }
    const Boolean breaks = (position > 0 && position + gap + along > length) || retrying || (givesGap && brokeWithoutGroup);
    if (!breaks) {
      control->SetRowBreak(false);
      position += gap + along;
      thickness = std::max(thickness, across);
      continue;
    }
    control->SetRowBreak(true);
    if (groupStart >= 0 && groupStart < i && !retrying) {
      // Back to the group's start: it begins the next row with the rest of its group.
      i = groupStart - 1;
      position = groupPosition;
      thickness = groupThickness;
      retrying = true;
      continue;
    }
    // The row ends before the link; a group gap on the break lies between the rows.
    longest = std::max(longest, position);
    sum += gap + thickness;
    brokeWithoutGroup = groupStart < 0;
    retrying = false;
    groupStart = -1;
    position = along;
    thickness = across;
  }
  if (!any) return;
  Integer rows = sum + thickness;
  // The buttons of a maximized child end the last row where they fit, else take a row below it.
  if (const Integer mdi = GetMDIButtonsLength(); mdi > 0) {
    const Integer mdiThickness = GetMDIButtonSize().cy;
    if (position + mdi <= length) {
      position += mdi;
      rows = sum + std::max(thickness, mdiThickness);
    } else {
      rows += mdiThickness;
    }
  }
  longest = std::max(longest, position);
  sizeAcross = rows;
  sizeAlong = std::max(sizeAlong, longest);
}

void TdxBarControl::CreateShownControls() {
  if (!FItemLinks) return;
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i)
    if (TdxBarItemLink* link = FItemLinks->GetVisibleItem(i); !link->GetControl()) link->CreateControl();
}

Integer TdxBarControl::CalcDockedMultiLineAcross(TdxBarDockingStyle style, Integer length) {
  const Boolean vertical = style == dsLeft || style == dsRight;
  TSize size{GetMinWidth(style), GetMinHeight(style)};
  const Integer least = vertical ? size.cx : size.cy;
  CalcMultiLineSize(true, length, size, vertical);
  return std::max(vertical ? size.cx : size.cy, least);
}

void TdxBarControl::CalcBarControlSize(TdxBarDockingStyle style, TSize& size) {
  TItemMeasuringScope measuring;
  TRect borders;
  if (TdxBarPainter* painter = GetPainter()) painter->CalcBarBorders(FBar, style, borders, FSizeGripShown);
  const Integer horz = borders.Left + borders.Right;
  const Integer vert = borders.Top + borders.Bottom;
  if (style == dsNone) {
    // As wide as the longest row the links wrap into at the stored width (none stored: the
    // narrowest the links allow); a wider stored width leaves no empty room.
    const TSize client = CalcFloatingSize(FBar ? FBar->GetFloatClientWidth() : 0);
    size = TSize{client.cx + horz, client.cy + vert};
    return;
  }
  if (style == dsTop || style == dsBottom) {
    // A bar across the whole row takes the site's width; any other is as wide as its links.
    TWinControl* parent = GetParent();
    const Boolean whole = FBar && FBar->GetWholeRow() && parent;
    const Integer wanted = whole ? parent->GetClientWidth() - horz : CalcWidthForStyle(style);
    TSize client;
    if (IsMultiLine()) {
      client = TSize{GetMinWidth(style), GetMinHeight(style)};
      const Integer least = client.cy;
      CalcMultiLineSize(true, wanted, client, false);
      client.cy = std::max(client.cy, least);
    } else {
      const Integer before = FItemLinks ? FItemLinks->GetRecentItemCount() : -1;
      client = CalcFloatingSize(style, wanted);
      RestoreRecentCut(before);
    }
    size = TSize{whole ? parent->GetClientWidth() : client.cx + horz, client.cy + vert};
    return;
  }
  TWinControl* parent = GetParent();
  const Integer height = FBar && FBar->GetWholeRow() && parent ? parent->GetClientHeight() : CalcHeightForStyle(style) + vert;
  Integer width;
  if (IsMultiLine()) {
    // Columns of a multi-line bar: as many as its links need in that height.
    width = CalcDockedMultiLineAcross(style, height - vert);
  } else {
    // One column: as wide as the links that fit in that height.
    const Integer before = FItemLinks ? FItemLinks->GetRecentItemCount() : -1;
    width = CalcLineSize(style, height - vert).cx;
    RestoreRecentCut(before);
  }
  size = TSize{width + horz, height};
}

void TdxBarControl::GetBorders(TRect& borders) {
  borders = TRect();
  if (TdxBarPainter* painter = GetPainter()) painter->CalcBarBorders(FBar, FDockingStyle, borders, FSizeGripShown);
}

// ---- Layout: the links in rows

void TdxBarControl::ArrangeItemRows() {
  FTruncated = false;
  if (!FItemLinks) return;
  TItemMeasuringScope measuring;
  const Integer markBefore = GetMarkAreaSize();
  ArrangeItemRowsOnce(markBefore);
  // Links that did not fit bring the mark, which takes room from the row: lay out again with
  // the mark's room taken off (the flag is clear again at the start of every layout, so the
  // mark's size is passed on).
  if (FTruncated && FDockingStyle != dsNone) {
    const Integer mark = GetMarkAreaSize();
    if (mark != markBefore) {
      FItemLinks->ClearItemRects();
      ArrangeItemRowsOnce(mark);
      FTruncated = true;
    }
  }
}

void TdxBarControl::ArrangeItemRowsOnce(Integer markSize) {
  FTruncated = false;
  const TRect client = GetClientRect();
  const Boolean vertical = IsVertical();
  const Integer clientAlong = vertical ? client.Height() : client.Width();
  const Integer clientAcross = vertical ? client.Width() : client.Height();
  const Boolean multiLine = IsMultiLine();
  // A single line leaves room for the buttons of a maximized child at its end.
  const Integer mdiLength = GetMDIButtonsLength();
  Integer length = clientAlong - (FDockingStyle != dsNone ? markSize : 0) - (multiLine ? 0 : mdiLength);
  Integer thickness = multiLine ? 0 : clientAcross;
  Integer rowOffset = 0;
  Integer position = 0;
  Integer rowStart = 0;
  TdxBarItemLink* last = nullptr;
  std::vector<TdxBarItemLink*> placed;
  if (multiLine) {
    // The rows break where the measuring says, so whole groups move down together.
    CreateShownControls();
    TSize rows{};
    CalcMultiLineSize(false, length, rows, vertical);
  }
  auto centreRow = [&](Integer from) {
    for (size_t k = size_t(from); k < placed.size(); ++k) {
      TdxBarItemLink* link = placed[k];
      TRect r = link->GetItemRect();
      link->SetRowThickness(thickness);
      // A column of a vertical bar stands from its right edge: a narrower link moves left.
      const Integer shift = vertical ? (r.Right - r.Left - thickness) / 2 : (thickness - (r.Bottom - r.Top)) / 2;
      if (vertical)
        r = TRect{r.Left + shift, r.Top, r.Right + shift, r.Bottom};
      else
        r = TRect{r.Left, r.Top + shift, r.Right, r.Bottom + shift};
      link->SetItemRect(r);
    }
  };
  for (Integer i = 0; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetVisibleItem(i);
    if (!link->GetControl()) link->CreateControl();
    TdxBarItemControl* control = link->GetControl();
    if (!control) continue;
    control->SetEndsRow(false);
    // The controls measure themselves in window coordinates (a rotated caption already makes a
    // control taller than wide): along a vertical bar runs the height.
    Integer along = control->CalcWidth();
    Integer across = control->CalcHeight();
    if (vertical) std::swap(along, across);
    Integer gap = link->GetBeginGroup() && position > 0 ? GetBeginGroupSize() : 0;
    if ((position > 0 && position + gap + along > length) || (multiLine && control->GetRowBreak())) {
      if (!multiLine) {
        FTruncated = true;
        break;
      }
      if (last && last->GetControl()) last->GetControl()->SetEndsRow(true);
      centreRow(rowStart);
      rowOffset += thickness + gap;
      rowStart = Integer(placed.size());
      position = 0;
      gap = 0;
      thickness = 0;
    }
    TRect r;
    if (vertical)
      r = multiLine ? TRect{client.Width() - rowOffset - across, position + gap, client.Width() - rowOffset, position + gap + along}
                    : TRect{(thickness - across) / 2, position + gap, (thickness - across) / 2 + across, position + gap + along};
    else
      r = multiLine ? TRect{position + gap, rowOffset, position + gap + along, rowOffset + across}
                    : TRect{position + gap, (thickness - across) / 2, position + gap + along, (thickness - across) / 2 + across};
    const TdxBarItemAlign align = control->GetAlign();
    Boolean takesRow = false;
    if (align != iaLeft) {
      const Integer farEdge = vertical ? r.Bottom : r.Right;
      // Rows of a multi-line bar keep clear of the buttons where a link stretches or moves along.
      if (multiLine && mdiLength > 0 && length >= mdiLength + farEdge) length -= mdiLength;
      Integer shift = 0;
      if (align == iaCenter) shift = (length - farEdge) / 2;
      if (align == iaRight) shift = length - farEdge;
      if (vertical) {
        r.Top += shift;
        r.Bottom = align == iaClient ? std::max(length, r.Top + control->GetMinWidth()) : r.Bottom + shift;
      } else {
        r.Left += shift;
        r.Right = align == iaClient ? std::max(length, r.Left + control->GetMinWidth()) : r.Right + shift;
      }
      takesRow = true;
      if (i + 1 < FItemLinks->GetVisibleItemCount()) FTruncated = true;
    }
    link->SetItemRect(r);
    link->SetRowThickness(thickness);
    placed.push_back(link);
    last = link;
    thickness = std::max(thickness, across);
    if (takesRow) {
      position = length;
      // A single line ends here; further rows of a multi-line bar take the links after it.
      if (!multiLine) break;
      continue;
    }
    position += gap + along;
  }
  if (multiLine) centreRow(rowStart);
  if (last && last->GetControl()) last->GetControl()->SetEndsRow(true);
}

// ---- Window

void TdxBarControl::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.ExStyle = 0;
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  if (FDockingStyle == dsNone) {
    params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    TdxBarManager* manager = GetOwnerBarManager();
    TWinControl* owner = manager ? manager->GetOwnerControl() : nullptr;
    // The owner's window is made first when it has none yet: a floating toolbar made before its
    // form shows would otherwise stay unowned, neither kept above the form nor hidden with it.
    // (A control with no parent to be made in has no window to give.)
    const Boolean canOwn = owner && !owner->GetComponentState().Contains(csDestroying) &&
                           (owner->HandleAllocated() || owner->GetParent() || dynamic_cast<TCustomForm*>(owner));
    params.WndParent = canOwn ? owner->GetHandle() : nullptr;
  } else {
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The docked window of a floating toolbar that starts a move is made in a site it is not in.
    if (!GetParent() && FMovingSite && FMovingSite->HandleAllocated()) params.WndParent = FMovingSite->GetHandle();
  }
}

void TdxBarControl::CreateWnd() {
  if (AdoptKeptHandle()) {
    // The window is the one kept for this style; only the item controls are made for it again.
    UpdateFont();
    CalcMetrics();
    CreateItemControls();
  } else {
    inherited::CreateWnd();
  }
  SetWindowText(GetHandle(), orv::AnsiToUtf8(GetCaption()).c_str());
  UpdateAlphaBlend();
}

void TdxBarControl::DestroyWnd() {
  if (FFloatingShadow) FFloatingShadow->SetShown(false);
  FreeMovingWindows();
  inherited::DestroyWnd();
}

void TdxBarControl::UpdateFloatingShadow() {
  // The mark's popup casts its own.
  if (IsPopup() || IsDestroying()) return;
  TdxBarPainter* painter = GetPainter();
  if (!painter || !painter->HasShadow(this) || !HandleAllocated() || !IsWindowVisible(GetHandle())) {
    if (FFloatingShadow) FFloatingShadow->SetShown(false);
    return;
  }
  if (!FFloatingShadow) FFloatingShadow = new TdxBarShadow(this);
  RECT window{};
  GetWindowRect(GetHandle(), &window);
  FFloatingShadow->SetRects(TRect(), TRect{window.Left, window.Top, window.Right, window.Bottom});
  FFloatingShadow->SetShown(true);
}

void TdxBarControl::UpdateCaption() {
  if (!HandleAllocated()) return;
  SetWindowText(GetHandle(), orv::AnsiToUtf8(GetCaption()).c_str());
  RepaintFrame();
}

void TdxBarControl::RepaintFrame() {
  if (!HandleAllocated()) return;
  Perform(WM_NCPAINT, 1, 0);
  // A frame painted across the client area covered the items: they are painted again.
  if (PaintsFrameOverClient()) Invalidate();
}

void TdxBarControl::FrameChanged() {
  if (IsDestroying() || !HandleAllocated()) return;
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Repaint();
  RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TdxBarControl::UpdateAlphaBlend() {
  if (!HandleAllocated()) return;
  // Only a window of its own on the desktop can be see-through; the mark's popup stays opaque.
  const Byte alpha = FBar && FDockingStyle == dsNone && !IsPopup() ? FBar->GetAlphaBlendValue() : Byte(255);
  const HWND window = GetHandle();
  const LONG exStyle = GetWindowLong(window, GWL_EXSTYLE);
  if (alpha < 255) {
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLong(window, GWL_EXSTYLE, exStyle | LONG(WS_EX_LAYERED));
    SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
  } else if (exStyle & WS_EX_LAYERED) {
    SetWindowLong(window, GWL_EXSTYLE, exStyle & ~LONG(WS_EX_LAYERED));
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

void TdxBarControl::SetDockingStyle(TdxBarDockingStyle value) {
  if (FDockingStyle == value) return;
  TBarControlRehoming rehoming(this);
  FTruncated = false;
  if (TdxDockControl* dock = GetDockControl()) dock->RemoveBarControl(this, true);
  // While moving, the window is kept for the next crossing; the placing takes up the other one.
  if (IsSwitchingWindows())
    SetHandleAside(true);
  else if (HandleAllocated())
    DestroyHandle();
  FDockingStyle = value;
  // The background was cached for the old side's look and size.
  ResetBackgroundCache();
  UpdatePlacement();
}

void TdxBarControl::UpdatePlacement(Boolean keepControls) {
  TBarControlRehoming rehoming(this);
  // Moving: the window is set aside before a new parent would destroy it, and the one kept for
  // the style is taken up (nothing is made).
  const Boolean switching = IsSwitchingWindows();
  TBarControlUpdateScope updating(switching ? this : nullptr);
  TdxBarManager* manager = GetOwnerBarManager();
  TWinControl* form = manager ? manager->GetOwnerControl() : nullptr;
  if (FDockingStyle == dsNone) {
    if (GetParent()) {
      if (switching) SetHandleAside(true);
      SetParent(nullptr);
    }
    SetAlign(alNone);
    HandleNeeded();
    TSize size;
    CalcBarControlSize(dsNone, size);
    SetBounds(FBar ? FBar->GetFloatLeft() : 0, FBar ? FBar->GetFloatTop() : 0, size.cx, size.cy);
    SetVisible(true);
    // Not before its form shows, nor while the form is minimized or (when floating bars go with
    // it) inactive: the manager shows it when that changes.
    if (!IsWindowVisible(GetHandle()) && (IsPopup() || !manager || manager->CanShowFloatingBars()))
      ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
  } else if (TdxDockControl* dock = FBar ? FBar->GetRealDockControl() : GetFormDockControl(manager, FDockingStyle)) {
    // Docked toolbars stand in the rows of the dock site at their side of the form.
    if (GetParent() != dock) {
      if (TdxDockControl* old = GetDockControl()) old->RemoveBarControl(this, true);
      SetAlign(alNone);
      if (switching) SetHandleAside(true);
      SetParent(dock);
      // The new site's background may ask for buffering, or no longer.
      UpdateDoubleBuffered();
    }
    HandleNeeded();
    SetVisible(true);
    if (!dock->FindCol(this) && FInsertAtPoint) {
      // Dragged here: the toolbar goes where the pointer brought it.
      dock->InsertBarControl(this, FInsertPoint, false);
    } else if (!dock->FindCol(this)) {
      FPlacingFromState = true;
      try {
        POINT stored{FBar ? FBar->GetDockedLeft() : 0, FBar ? FBar->GetDockedTop() : 0};
        if (dock->HandleAllocated()) ::ClientToScreen(dock->GetHandle(), &stored);
        dock->InsertBarControl(this, TPoint{stored.X, stored.Y}, false);
      } catch (...) {
        FPlacingFromState = false;
        throw;
      }
      FPlacingFromState = false;
    }
    dock->Realign();
  } else {
    if (GetParent() != form) {
      if (switching) SetHandleAside(true);
      SetParent(form);
    }
    static const TAlign aligns[] = {alNone, alLeft, alTop, alRight, alBottom};
    SetAlign(aligns[FDockingStyle]);
    HandleNeeded();
    TSize size;
    CalcBarControlSize(FDockingStyle, size);
    if (FDockingStyle == dsTop || FDockingStyle == dsBottom)
      SetHeight(size.cy);
    else
      SetWidth(size.cx);
    SetVisible(true);
  }
  // The frame may have changed with the painter or the bar's border.
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Controls made anew leave an edit being typed into, whose handler may free this window.
  orv::TObjectLinkGuard self(this);
  Refresh(!keepControls);
  if (!self.Alive() || IsDestroying()) return;
  RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TdxBarControl::Paint() {
  if (IsDestroying()) return;
  // Items that keep track of their links the toolbar has no room for hear of each at painting.
  TdxBarManager* owner = GetOwnerBarManager();
  if (FItemLinks && !(owner && owner->IsDesigning())) {
    orv::TObjectLinkGuard alive(this);
    for (Integer i = 0; i < FItemLinks->GetAvailableItemCount() && alive.Alive(); ++i) {
      TdxBarItemLink* link = FItemLinks->GetAvailableItem(i);
      TdxBarItem* item = link->GetItem();
      const Boolean shown = link->GetControl() && !RectIsEmpty(link->GetItemRect()) && HasItemControl(link->GetControl());
      if (item && !shown && item->WantsHiddenLinkNotify()) item->HandleHiddenLink(link);
    }
    if (!alive.Alive()) return;
  }
  TcxCanvas* canvas = GetBarControlCanvas();
  HDC dc = canvas->GetHandle();
  const int saved = SaveDC(dc);
  DrawItemControls();
  DrawSeparators();
  DrawMDIButtons(dc);
  DrawMark(dc);
  if (TdxBarPainter* painter = GetPainter()) painter->DrawBarControlBackground(this);
  RestoreDC(dc, saved);
  // A toolbar selected while designing is framed: doubly when the commands act on it alone.
  if (FBar && owner && owner->IsDesigning() && FBar->IsInSelection()) {
    const TRect client = GetClientRect();
    TdxBarDesignController* controller = GetBarDesignController();
    if (controller && controller->ShouldSelectDefault(FBar))
      DrawDoubleFrame(dc, client, COLOR_WINDOWTEXT);
    else
      DrawDottedFocusRect(dc, client);
  }
  // The toolbars of a manager wait, dimmed, while another one customizes.
  if (TdxBarManager* manager = GetOwnerBarManager(); manager && manager->IsAnotherManagerCustomizing())
    DimArea(dc, GetClientRect());
}

Boolean TdxBarControl::CalcSeparatorRect(TdxBarItemLink* link, TRect& rect, Boolean& horizontalLine) {
  if (!FItemLinks || !link || !link->GetBeginGroup() || link->GetVisibleIndex() < 1) return false;
  const TRect r = link->GetItemRect();
  if (RectIsEmpty(r)) return false;
  const Integer z = GetBeginGroupSize();
  const TRect client = GetClientRect();
  const Boolean vertical = IsVertical();
  const Integer h = link->GetRowThickness();
  // A floating toolbar's mark sits in its caption: its rows run the whole width.
  const Integer mark = FDockingStyle != dsNone ? GetMarkAreaSize() : 0;
  if (!vertical && r.Left == 0 && r.Top > 0) {
    rect = TRect{0, r.Top - (h - r.Height()) / 2 - z, client.Width() - mark, r.Top - (h - r.Height()) / 2};
    horizontalLine = true;
  } else if (vertical && r.Top > 0) {
    rect = TRect{r.Left - (h - r.Width()) / 2, r.Top - z, r.Left - (h - r.Width()) / 2 + h, r.Top};
    horizontalLine = true;
  } else if (vertical) {
    rect = TRect{r.Right + (h - r.Width()) / 2, 0, r.Right + (h - r.Width()) / 2 + z, client.Height() - mark};
    horizontalLine = false;
  } else {
    rect = TRect{r.Left - z, r.Top - (h - r.Height()) / 2, r.Left, r.Top - (h - r.Height()) / 2 + h};
    horizontalLine = false;
  }
  return true;
}

TRect TdxBarControl::GetItemDrawRect(TdxBarItemControl* control) {
  TRect r = control->GetItemRect();
  const Integer thickness = control->GetItemLink() ? control->GetItemLink()->GetRowThickness() : 0;
  if (thickness <= 0 || RectIsEmpty(r)) return r;
  if (IsVertical()) {
    r.Left -= (thickness - r.Width()) / 2;
    r.Right = r.Left + thickness;
  } else {
    r.Top -= (thickness - r.Height()) / 2;
    r.Bottom = r.Top + thickness;
  }
  return r;
}

Boolean TdxBarControl::GetItemSeparatorRect(TdxBarItemControl* control, TRect& rect) {
  Boolean horizontalLine = false;
  return control && CalcSeparatorRect(control->GetItemLink(), rect, horizontalLine);
}

void TdxBarControl::DrawSeparators() {
  if (!FItemLinks) return;
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  HDC dc = GetBarControlCanvas()->GetHandle();
  for (Integer i = 1; i < FItemLinks->GetVisibleItemCount(); ++i) {
    TRect sep;
    Boolean horizontalLine = false;
    if (!CalcSeparatorRect(FItemLinks->GetVisibleItem(i), sep, horizontalLine)) continue;
    painter->DrawToolbarSeparator(this, dc, horizontalLine, GetBackgroundBrush(), sep);
    ExcludeClipRect(dc, sep.Left, sep.Top, sep.Right, sep.Bottom);
  }
}

Boolean TdxBarControl::ItemLinkAtPos(const TPoint& point, TdxBarItemLink*& link, Boolean& vertical, Boolean& before,
                                     Boolean& onSeparator) {
  if (inherited::ItemLinkAtPos(point, link, vertical, before, onSeparator)) return true;
  if (FViewInfos.empty() || !PointInRect(GetClientRect(), point)) return false;
  const Boolean across = IsVertical();
  // The rows of the bar, each ended by the control the layout marked so: the first row that
  // reaches past the point across the bar holds it (the last row also takes the room after it).
  // Rows run down a horizontal bar; the columns of a vertical bar run from its right edge leftwards.
  size_t first = 0;
  for (size_t i = 0; i < FViewInfos.size(); ++i) {
    const TRect r = FViewInfos[i]->GetItemRect();
    const Boolean lastInRow = i + 1 == FViewInfos.size() || FViewInfos[i]->GetEndsRow();
    if (!lastInRow) continue;
    Integer rowEnd = across ? r.Left : r.Bottom;
    for (size_t j = first; j <= i; ++j) {
      const TRect c = FViewInfos[j]->GetItemRect();
      rowEnd = across ? std::min(rowEnd, c.Left) : std::max(rowEnd, c.Bottom);
    }
    if ((across ? point.X >= rowEnd : point.Y < rowEnd) || i + 1 == FViewInfos.size()) {
      TdxBarItemControl* last = FViewInfos[i];
      if (!last->GetItemLink()) return false;
      vertical = GetDrawVertical();
      onSeparator = false;
      before = (across ? point.Y : point.X) < (across ? r.Top : r.Left);
      const TdxBarItemAlign align = last->GetAlign();
      link = before && (align == iaLeft || align == iaClient) ? FViewInfos[first]->GetItemLink() : last->GetItemLink();
      return link != nullptr;
    }
    first = i + 1;
  }
  return false;
}

// ---- Frame, caption and close button

TRect TdxBarControl::GetCaptionRect() {
  TRect caption;
  if (TdxBarPainter* painter = GetPainter()) {
    TRect window{0, 0, GetWidth(), GetHeight()};
    painter->CalcFloatingCaptionRect(window, caption);
  }
  return caption;
}

TRect TdxBarControl::GetCloseButtonRect() {
  const TRect caption = GetCaptionRect();
  const Integer size = caption.Height();
  TRect square{caption.Right - size, caption.Top, caption.Right, caption.Bottom};
  // The look's caption button stands centred in the square when it is smaller.
  TdxBarPainter* painter = GetPainter();
  if (!painter) return square;
  TSize button{size, size};
  painter->GetCaptionButtonSize(button);
  if (button.cx > 0 && button.cx < size) {
    square.Left += size / 2 - button.cx / 2;
    square.Right = square.Left + button.cx;
  }
  if (button.cy > 0 && button.cy < size) {
    square.Top += size / 2 - button.cy / 2;
    square.Bottom = square.Top + button.cy;
  }
  return square;
}

Boolean TdxBarControl::PaintsFrameOverClient() {
  TdxBarPainter* painter = GetPainter();
  return painter && !painter->DrawsWholeBar() && painter->UsesNativeBackground() && FDockingStyle != dsNone;
}

void TdxBarControl::DrawNonClient(HDC dc) {
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  if (painter->DrawsWholeBar()) {
    painter->DrawBarNonClient(this, dc);
    return;
  }
  TRect borders;
  GetBorders(borders);
  const TRect window{0, 0, GetWidth(), GetHeight()};
  const int saved = SaveDC(dc);
  const TRect client{borders.Left, borders.Top, window.Right - borders.Right, window.Bottom - borders.Bottom};
  // A painter that shades the window across its frame paints the frame over the client's edges
  // too; the client's own painting leaves them.
  if (!PaintsFrameOverClient()) ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
  HBRUSH brush = GetBackgroundBrush();
  painter->DrawToolbarBackground(this, dc, clNone, brush, client, window);
  if (FDockingStyle == dsNone) {
    painter->DrawFloatingBorder(this, dc, brush, window, client);
    if (!HasFloatingCaption()) {
      RestoreDC(dc, saved);
      return;
    }
    const TRect caption = GetCaptionRect();
    TdxBarManager* manager = GetOwnerBarManager();
    HBRUSH captionBrush =
        CreateSolidBrush(COLORREF(painter->GetFloatingCaptionColor(this, manager && manager->IsOwnerFormActive())));
    RECT c{caption.Left, caption.Top, caption.Right, caption.Bottom};
    FillRect(dc, &c, captionBrush);
    DeleteObject(captionBrush);
    painter->DrawFloatingCaption(this, dc, brush, caption, caption);
  } else if (!FBar || FBar->GetBorderStyle() == bbsSingle) {
    TRect r = window;
    painter->DrawDockedBorder(this, dc, brush, r);
  } else if (FBar->CanHaveSizeGrip()) {
    painter->DrawSizeGripBarBand(this, dc, brush, window);
    if (FSizeGripShown) painter->DrawSizeGripCorner(this, dc, brush, window);
  }
  RestoreDC(dc, saved);
}

void TdxBarControl::SetActive(Boolean value) {
  // A held or hot button of a maximized child is let go unless the pointer is still on it.
  if (!value) CancelMDIButtonPress(!IsDestroying());
  // The keyboard's selection of the mark or a caption button ends with the toolbar's activity.
  if (!value)
    if (auto* part = dynamic_cast<TdxBarToolbarPartAccessibilityHelper*>(GetBarNavigationController()->GetSelectedObject());
        part && part->GetToolbar() == this)
      part->ClearSelected(nullptr);
  inherited::SetActive(value);
  if (!value) ForgetKeyboardFocus();
}

void TdxBarControl::ActivateWithItem(TdxBarItemControl* control) {
  orv::TObjectLinkGuard self(this);
  orv::TObjectLinkGuard controlAlive(control);
  TdxBarManager* manager = GetOwnerBarManager();
  // The bar window under the pointer lets go of its hot item: the keyboard works here now.
  if (POINT cursor{}; manager && GetCursorPos(&cursor)) {
    auto* under = dynamic_cast<TCustomdxBarControl*>(FindControl(FindDeepestWindowAtPoint(TPoint{cursor.X, cursor.Y})));
    if (under && under != this && IsAlive(under) && under->HandleAllocated())
      SendMessage(under->GetHandle(), WM_MOUSELEAVE, 0, 0);
    if (!self.Alive()) return;
  }
  // A control of the active form that holds the mouse (a pressed button, an open list) lets go.
  if (TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr)
    if (TWinControl* active = form->GetActiveControl()) active->Perform(CM_CANCELMODE, 0, 0);
  if (!self.Alive()) return;
  // The window the keys went to before; the toolbar's own in-place windows do not count.
  if (HWND focus = GetFocus(); focus && HandleAllocated() && focus != GetHandle() && !IsChild(GetHandle(), focus))
    FFocusedWindow = focus;
  if (!InCustomizingMode() && IsNotBlockedByPopup()) {
    // The form the toolbar serves comes to the front for its keys.
    TCustomForm* form = GetParentForm(GetDockControl());
    if (!form && manager) form = FindBarManagerForm(manager, fsoMainOrChild);
    if (form && form->HandleAllocated() && IsWindowVisible(form->GetHandle()) &&
        (IsPopup() || GetActiveWindow() != form->GetHandle())) {
      BringWindowToTop(form->GetHandle());
      SetActiveWindow(form->GetHandle());
      if (!self.Alive()) return;
    }
  }
  if (control && !controlAlive.Alive()) control = nullptr;
  // Without a control the first one the keyboard may select (not a maximized child's icon), a
  // disabled one too: the keyboard stands on disabled items as the arrows do.
  if (!control && FItemLinks)
    for (Integer i = 0; i < FItemLinks->GetCount() && !control; ++i) {
      TdxBarItemControl* candidate = FItemLinks->GetItem(i)->GetControl();
      if (candidate && !dynamic_cast<TSystemMenuSubItemControl*>(candidate) && candidate->AcceptsSelection())
        control = candidate;
    }
  inherited::ActivateWithItem(control);
  if (!self.Alive() || !IsActive() || InCustomizingMode()) return;
  if (!manager || manager->GetFocusedBarControl() == this) return;
  ReleaseObjectLink(FPrevFocusedBarControl);
  FPrevFocusedBarControl = CreateObjectLink(manager->GetFocusedBarControl());
  manager->SetFocusedBarControl(this);
}

void TdxBarControl::Deactivate() {
  orv::TObjectLinkGuard self(this);
  const HWND focused = FFocusedWindow;
  FFocusedWindow = nullptr;
  inherited::Deactivate();
  if (!self.Alive()) return;
  TdxBarManager* manager = GetOwnerBarManager();
  // The bar under the pointer takes up its hot tracking where the pointer rests.
  if (manager) manager->PostMouseMoveToBar();
  // The keys go back where they went before the toolbar took them.
  TCustomForm* form = GetParentForm(GetDockControl());
  if (!form && manager) form = FindBarManagerForm(manager, fsoAnyForm);
  if (focused && IsWindow(focused) && IsWindowVisible(focused) && IsBarApplicationActive() && form &&
      form->HandleAllocated() && GetActiveWindow() == form->GetHandle() && GetFocus() != focused)
    ::SetFocus(focused);
}

void TdxBarControl::ForgetKeyboardFocus() {
  TcxObjectLink* previous = FPrevFocusedBarControl;
  FPrevFocusedBarControl = nullptr;
  auto* before = previous ? static_cast<TCustomdxBarControl*>(previous->Ref) : nullptr;
  ReleaseObjectLink(previous);
  TdxBarManager* manager = GetOwnerBarManager();
  if (!manager || manager->GetFocusedBarControl() != this) return;
  // A toolbar that took the keyboard from another one hands it back while that one is still
  // active; a focused bar that is no longer active would keep the manager's shortcuts off.
  manager->SetFocusedBarControl(before && IsAlive(before) && before->IsActive() ? before : nullptr);
}

void TdxBarControl::Resize() {
  inherited::Resize();
  if (IsDestroying() || !HandleAllocated() || FDockingStyle == dsNone) return;
  // A new width of a docked multi-line bar may wrap its links into more or fewer rows: the
  // rows are those of the length the window now has.
  const Boolean vertical = FDockingStyle == dsLeft || FDockingStyle == dsRight;
  const TSize size = CalcDockedSize(FDockingStyle, vertical ? GetHeight() : GetWidth());
  if ((FDockingStyle == dsTop || FDockingStyle == dsBottom) && size.cy != GetHeight()) SetHeight(size.cy);
  if ((FDockingStyle == dsLeft || FDockingStyle == dsRight) && size.cx != GetWidth()) SetWidth(size.cx);
}

void TdxBarControl::DoKeyDown(Word key, TShiftState shift) {
  // Escape leaves the keyboard mode of a toolbar.
  if (key == VK_ESCAPE) {
    CloseByEscape();
    return;
  }
  inherited::DoKeyDown(key, shift);
}
void TdxBarControl::DoClose() { inherited::DoClose(); }

void TdxBarControl::ClickItemControl(TdxBarItemControl* control) {
  if (control && control->IsEnabled() && control->CanPress()) {
    orv::TObjectLinkGuard self(this);
    orv::TObjectLinkGuard pressed(control);
    if (FActive) {
      Boolean handled = false;
      control->ClickInActiveBar(control == GetSelectedItemControl(), handled);
      // The selection's move may have made the controls anew (an edit's OnExit handler).
      if (!self.Alive() || !pressed.Alive() || handled) return;
    }
    // A button of the "More Buttons" popup acts on the release, wherever the mouse goes meanwhile.
    TdxBarItemControl* selected = GetSelectedItemControl();
    if (selected && selected->IsQuickControlButton() && HandleAllocated()) {
      FClickedItemControl = selected;
      SetCapture(GetHandle());
      RepaintItemControl(selected);
    }
  } else {
    FPressedDownMode = false;
  }
  inherited::ClickItemControl(control);
}

void TdxBarControl::WndProc(TMessage& message) {
  // Its frame's presses (sizing, caption buttons) too.
  if (DropsMouseMessage(message.Msg)) return;
  if (message.Msg == CloseMarkMessage()) {
    if (FQuickControl && !FQuickControl->IsDestroying() &&
        (!FQuickControl->HandleAllocated() || !IsWindowVisible(FQuickControl->GetHandle())))
      SetMarkState(0);
    return;
  }
  switch (message.Msg) {
    case WM_SETFOCUS:
      // A toolbar given the focus keeps it; it does not hand it on as a menu does.
      return;
    case WM_GETDLGCODE:
      // A toolbar in a dialog keeps the arrows, Tab and every other key for itself.
      message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_MOUSEACTIVATE:
      inherited::WndProc(message);
      // A floating toolbar lying under another comes forward when pressed, without taking the
      // activation from its form.
      if (FDockingStyle == dsNone && !FActive && HandleAllocated() && !IsDestroying())
        SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return;
    case WM_SETCURSOR:
      // While an edit is being sized, and over the sizing zone of the edit selected for
      // customizing, the pointer shows that the edit can be made wider or narrower.
      if (FSizingItemControl || (HWND(message.WParam) == GetHandle() && IsPointerOverSizingZone())) {
        ::SetCursor(GetEditSizingCursor());
        message.Result = 1;
        return;
      }
      // Over the drag area the pointer shows that the toolbar can be taken and moved; the
      // common handling then sets the window's cursor.
      if (!IsMoving() && CanMove() && HandleAllocated()) {
        POINT screen{};
        GetCursorPos(&screen);
        const TPoint p = ScreenToClient(TPoint{screen.X, screen.Y});
        const TRect area = GetDragAreaRect();
        SetCursorKind(p.X >= area.Left && p.X < area.Right && p.Y >= area.Top && p.Y < area.Bottom ? crSizeAll
                                                                                                   : crDefault);
      }
      break;
    case WM_NCCALCSIZE: {
      auto* rect = reinterpret_cast<RECT*>(message.LParam);
      if (message.WParam) rect = &reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0];
      // The windows a move switches between keep the flag they had: the switch is no new frame.
      if (!IsSwitchingWindows()) FSizeGripShown = FBar && FBar->IsSizeGripVisible();
      TRect borders;
      GetBorders(borders);
      rect->Left += borders.Left;
      rect->Top += borders.Top;
      rect->Right -= borders.Right;
      rect->Bottom -= borders.Bottom;
      if (rect->Right < rect->Left) rect->Right = rect->Left;
      if (rect->Bottom < rect->Top) rect->Bottom = rect->Top;
      message.Result = 0;
      return;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(GetHandle());
      TdxBarManager* manager = GetOwnerBarManager();
      if (manager && manager->IsAnotherManagerCustomizing() && GetWidth() > 0 && GetHeight() > 0) {
        // The frame is drawn off screen, dimmed there and copied around the client area.
        const TRect window{0, 0, GetWidth(), GetHeight()};
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, window.Right, window.Bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        DrawNonClient(memory);
        DimArea(memory, window);
        TRect borders;
        GetBorders(borders);
        ExcludeClipRect(dc, borders.Left, borders.Top, window.Right - borders.Right, window.Bottom - borders.Bottom);
        BitBlt(dc, 0, 0, window.Right, window.Bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
      } else {
        DrawNonClient(dc);
      }
      ReleaseDC(GetHandle(), dc);
      message.Result = 0;
      return;
    }
    case WM_DESTROY: {
      inherited::WndProc(message);
      TdxBar* bar = FBar;
      TdxBarManager* manager = bar ? bar->GetBarManager() : nullptr;
      if (!bar || !manager || manager->InDestruction() || IsDestroying() || IsRehoming(this) || IsPopup() ||
          !bar->GetVisible() || bar->GetComponentState().Contains(csDestroying))
        return;
      // Destroyed from outside (with its dock site or the owner form): the bar hides and waits in
      // the manager's restoring list until its dock site has a window again. This window leaves
      // the bar now, and nothing is laid out while the windows around it go. The program's
      // OnBarVisibleChange, told that the bar hides, may free the manager (and with it the form
      // owning this window): the update is closed, and this window left to be freed, only on what
      // lives on.
      orv::TObjectLinkGuard managerAlive(manager), self(this);
      const auto finish = [&] {
        if (managerAlive.Alive()) manager->EndUpdateNoRealign();
        if (self.Alive()) FreeOrphanedBarControlLater(this);
      };
      manager->BeginUpdate();
      try {
        manager->AddRestoringBar(bar);
        if (TdxDockControl* dock = GetDockControl()) {
          // The other toolbars of the row keep their one-on-row flags: they come back together.
          const Boolean was = dock->IsDestroyingWindows();
          dock->SetDestroyingWindows(true);
          dock->RemoveBarControl(this, false);
          dock->SetDestroyingWindows(was);
        }
        SetItemLinks(nullptr);
        if (bar->GetControl() == this) bar->SetControl(nullptr);
        FBar = nullptr;
        SetVisible(false);
        bar->SetVisible(false);
      } catch (...) {
        finish();
        throw;
      }
      finish();
      return;
    }
    case WM_TIMER:
      if (message.WParam == kMarkTimerID) {
        CheckHotMark();
        return;
      }
      break;
    case WM_NCHITTEST:
      message.Result = HitTest(TPoint{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}, HTNOWHERE);
      return;
    case WM_CANCELMODE:
      CancelMDIButtonPress(false);
      break;
    case WM_CAPTURECHANGED: {
      orv::TObjectLinkGuard self(this);
      inherited::WndProc(message);
      // An edit being sized keeps its width when the mouse is taken away.
      if (self.Alive()) FinishItemSizing(false);
      return;
    }
    case WM_LBUTTONDBLCLK:
      // A double click on the grip or the caption docks a floating toolbar and floats a docked one.
      if (FLastHitCode == HTCAPTION) {
        ToggleDocking();
        message.Result = 0;
        return;
      }
      break;
    case CM_FONTCHANGED:
      inherited::WndProc(message);
      // The bar's font or the manager's, whichever the bar shows (unless this notice comes from
      // taking it).
      if (!FUpdatingFont) UpdateFont();
      BarFontChanged();
      return;
    case WM_GETMINMAXINFO: {
      inherited::WndProc(message);
      auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
      info->ptMinTrackSize = POINT{10, 10};
      info->ptMaxTrackSize = info->ptMaxSize = info->ptMaxPosition = POINT{30000, 30000};
      return;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
      if (FDockingStyle == dsNone && pos && (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        // A floating toolbar moved off every work area comes back into the one under the cursor.
        RECT now{};
        GetWindowRect(GetHandle(), &now);
        const Integer x = (pos->flags & SWP_NOMOVE) ? now.Left : pos->x;
        const Integer y = (pos->flags & SWP_NOMOVE) ? now.Top : pos->y;
        const Integer w = (pos->flags & SWP_NOSIZE) ? now.Right - now.Left : pos->cx;
        const Integer h = (pos->flags & SWP_NOSIZE) ? now.Bottom - now.Top : pos->cy;
        const TRect bounds{x, y, x + w, y + h};
        const TRect own = GetWorkAreaAtPoint(TPoint{x + w / 2, y + h / 2});
        const Boolean visible = bounds.Left < own.Right && own.Left < bounds.Right && bounds.Top < own.Bottom &&
                                own.Top < bounds.Bottom;
        if (!visible) {
          POINT cursor{};
          GetCursorPos(&cursor);
          const TRect area = GetWorkAreaAtPoint(TPoint{cursor.X, cursor.Y});
          Integer nx = x, ny = y;
          if (bounds.Right <= area.Left) nx = area.Left;
          else if (bounds.Left >= area.Right) nx = area.Right - w;
          if (bounds.Bottom <= area.Top) ny = area.Top;
          else if (bounds.Top >= area.Bottom) ny = area.Bottom - h;
          pos->x = nx;
          pos->y = ny;
          pos->flags &= ~UINT(SWP_NOMOVE);
        }
      }
      break;
    }
    case WM_WINDOWPOSCHANGED:
      inherited::WndProc(message);
      // A floating toolbar keeps its place and client size in its bar; a docked one its place
      // along its row, also when other toolbars push it along (not while it is being placed or
      // moved itself; across, its row says where it stands).
      if (!IsDestroying() && FDockingStyle == dsNone)
        StoreFloatingPosition();
      else if (!IsDestroying() && !IsRehoming(this))
        StoreRowPosition();
      UpdateFloatingShadow();
      if (const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam); pos && !IsDestroying()) {
        // A floating toolbar hidden under a hot mark (its form went inactive) shows it cold again.
        if ((pos->flags & SWP_HIDEWINDOW) && FMarkState == 1) SetMarkState(0);
        if (!IsDestroying()) FollowWindowPosition(pos->flags);
      }
      return;
    case WM_NCLBUTTONDOWN:
      if (message.WParam == HTLEFT || message.WParam == HTRIGHT || message.WParam == HTTOP ||
          message.WParam == HTBOTTOM) {
        SizeLoop(Integer(message.WParam));
        message.Result = 0;
        return;
      }
      // The close button and the caption's buttons hold the mouse until it is let go.
      if (TrackCaptionButtonPress(TPoint{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)})) {
        message.Result = 0;
        return;
      }
      break;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE: {
      orv::TObjectLinkGuard self(this);
      inherited::WndProc(message);
      // A hot mark goes dark (and fades out) when the pointer leaves the toolbar.
      if (self.Alive() && !IsDestroying() && FMarkState == 1) SetMarkState(0);
      return;
    }
    default:
      break;
  }
  inherited::WndProc(message);
}

void TdxBarControl::FollowWindowPosition(UINT flags) {
  if (GetComponentState().Contains(csDestroying)) return;
  orv::TObjectLinkGuard self(this);
  const Boolean moved = !(flags & SWP_NOMOVE), sized = !(flags & SWP_NOSIZE);
  // An open "More Buttons" popup stays attached to the mark.
  if ((moved || sized) && FQuickControl && !FQuickControl->IsDestroying() && HandleAllocated()) {
    FQuickControl->FollowOwner(GetMarkScreenRect());
    if (!self.Alive()) return;
  }
  // Moved without a new size, the toolbar may have left the form's bottom edge (or come back to
  // it), where alone its size grip works.
  if (moved && !sized && FBar && HandleAllocated() && FBar->IsSizeGripVisible() != FSizeGripShown) {
    FrameChanged();
    if (!self.Alive()) return;
  }
  // A popup toolbar going out of sight leaves its parent's mark closed.
  if ((flags & SWP_HIDEWINDOW) && IsPopupStyle())
    if (auto* parent = dynamic_cast<TdxBarControl*>(GetParentBarControl()); parent && parent->HandleAllocated())
      PostMessage(parent->GetHandle(), CloseMarkMessage(), 0, 0);
}

// ==== Bar windows of a manager ================================================================

void UpdateBarControls(TdxBarManager* manager) {
  if (!manager || manager->InDestruction() || manager->IsLoading() || manager->IsUpdateLocked()) return;
  TWinControl* form = manager->GetOwnerControl();
  for (Integer i = 0; i < manager->GetBarCount(); ++i) {
    TdxBar* bar = manager->GetBar(i);
    // The hidden bar of a popup toolbar belongs to its popup.
    if (bar->GetControl() && bar->GetControl()->IsPopup()) continue;
    // No toolbar window is made while the manager is designing: this system has no form
    // designer to show bars in, so the design-time looks of a toolbar window (the dotted frame of
    // a selected bar, its double frame) are never drawn.
    // A bar being freed gets no window again, though its merged bars coming back show it for a
    // moment: the window would take a new dock row that the bar, on its way out, never joins.
    const Boolean shown = form && !manager->IsDesigning() && bar->GetVisible() && !bar->GetRebuildingWindow() &&
                          !bar->GetMergeTarget() && !bar->GetComponentState().Contains(csDestroying);
    auto* control = dynamic_cast<TdxBarControl*>(bar->GetControl());
    if (!shown) {
      if (control) control->Free();
      continue;
    }
    if (!control) {
      control = new TdxBarControl(manager, bar);
      control->UpdatePlacement();
      continue;
    }
    // A toolbar whose links and controls did not change while the updates were locked keeps its
    // controls when a menu of its items is open: making them anew would close that menu, which
    // the end of an update (a command hidden or added in it meanwhile) must leave open.
    TCustomdxBarControl* menu = control->GetChildBarControl();
    const Boolean keepControls = !bar->GetChanged() && menu && menu->HandleAllocated() &&
                                 IsWindowVisible(menu->GetHandle());
    if (control->GetDockingStyle() != bar->GetDockingStyle())
      control->SetDockingStyle(bar->GetDockingStyle());
    else
      control->UpdatePlacement(keepControls);
  }
}
