#include "components/bars/dxBarDragInfo.h"

#include <cstdlib>

#include "components/bars/dxBarCustomCustomizationForm.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarInternal.h"
#include "components/bars/dxBarPopupMenuEd.h"
#include "components/foundation/cxClasses.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {
TdxBarDragInfo* gActiveDrag = nullptr;

// A press on a link that waits for the mouse to move far enough.
struct TPendingItemDrag {
  TcxObjectLink* Control = nullptr;
  TdxBarItemLink* Link = nullptr;
  TPoint Point{0, 0};
};
TPendingItemDrag gPendingDrag;

TCustomdxBarControl* LinkedControl(TcxObjectLink* link) {
  return link ? static_cast<TCustomdxBarControl*>(link->Ref) : nullptr;
}

// The view-info neighbours of a link in its window (nil at either end).
Integer ViewIndexOf(TCustomdxBarControl* control, TdxBarItemLink* link) {
  for (Integer i = 0; i < control->GetViewInfoCount(); ++i)
    if (control->GetViewInfoControl(i)->GetItemLink() == link) return i;
  return -1;
}

TdxBarItemLink* ViewNeighbour(TCustomdxBarControl* control, TdxBarItemLink* link, Integer step) {
  const Integer i = ViewIndexOf(control, link);
  if (i < 0) return nullptr;
  const Integer j = i + step;
  if (j < 0 || j >= control->GetViewInfoCount()) return nullptr;
  return control->GetViewInfoControl(j)->GetItemLink();
}

// Whether the link's control ends its row (the next one starts a new line).
Boolean IsLastInRow(TCustomdxBarControl* control, TdxBarItemLink* link, Boolean vertical) {
  TdxBarItemLink* next = ViewNeighbour(control, link, 1);
  if (!next) return true;
  const TRect a = link->GetItemRect(), b = next->GetItemRect();
  return vertical ? b.Left >= a.Right : b.Top >= a.Bottom;
}

// A window whose links changed shows them at once; a docked toolbar takes the room they need.
void RefitBarControl(TCustomdxBarControl* control) {
  if (!control) return;
  control->Refresh(true);
  if (auto* toolbar = dynamic_cast<TdxBarControl*>(control))
    if (TdxDockControl* dock = toolbar->GetDockingStyle() != dsNone ? toolbar->GetDockControl() : nullptr)
      dock->Realign();
}

// Mouse messages queued before the drag began are dispatched, not read by the drag's loop; a
// release already queued stays for the loop (with all after it), so that a quick drag still drops.
void FlushMouseMessagesBeforeRelease() {
  MSG msg{};
  while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSEWHEEL, PM_NOREMOVE) && msg.message != WM_LBUTTONUP) {
    PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
    DispatchMessage(&msg);
  }
}

void RegisterDragCursors() {
  if (!Screen) return;
  Screen->SetCursors(dxBarDragCursor, Screen->GetCursors(crDrag));
  Screen->SetCursors(dxBarDragCopyCursor, Screen->GetCursors(crMultiDrag));
  Screen->SetCursors(dxBarDragNoDropCursor, Screen->GetCursors(crNoDrop));
}
}  // namespace

TdxBarDragInfo* GetActiveBarDrag() { return gActiveDrag; }

void DragBarItem(TdxBarManager* barManager, TdxBarItem* item, TdxBarItemLink* link, const TPoint* downPoint) {
  if (gActiveDrag || !barManager || !item) return;
  TdxBarDragInfo drag(barManager);
  gActiveDrag = &drag;
  try {
    drag.StartDrag(item, link, downPoint);
    drag.TrackDrag();
  } catch (...) {
    drag.FinishDrag();
    gActiveDrag = nullptr;
    throw;
  }
  drag.FinishDrag();
  gActiveDrag = nullptr;
}

// ---- Pending presses

Boolean IsBeyondDragThreshold(const TPoint& from, const TPoint& to) {
  const Integer cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  return std::abs(to.X - from.X) > cx / 2 || std::abs(to.Y - from.Y) > cy / 2;
}

void BeginPendingItemDrag(TCustomdxBarControl* control, TdxBarItemLink* link, const TPoint& point) {
  ReleaseObjectLink(gPendingDrag.Control);
  gPendingDrag.Control = CreateObjectLink(control);
  gPendingDrag.Link = link;
  gPendingDrag.Point = point;
  if (control && control->HandleAllocated()) SetCapture(control->GetHandle());
}

Boolean CancelPendingItemDrag(TCustomdxBarControl* control) {
  if (!gPendingDrag.Control || LinkedControl(gPendingDrag.Control) != control) return false;
  ReleaseObjectLink(gPendingDrag.Control);
  if (control && control->HandleAllocated() && GetCapture() == control->GetHandle()) ReleaseCapture();
  return true;
}

Boolean ContinuePendingItemDrag(TCustomdxBarControl* control, const TPoint& point) {
  if (!gPendingDrag.Control || LinkedControl(gPendingDrag.Control) != control) return false;
  if (!IsBeyondDragThreshold(gPendingDrag.Point, point)) return true;
  const TPoint down = gPendingDrag.Point;
  TdxBarItemLink* pressed = gPendingDrag.Link;
  CancelPendingItemDrag(control);
  // The pressed link, while the window still shows it.
  TdxBarItemLink* link = nullptr;
  for (Integer i = 0; !link && i < control->GetViewInfoCount(); ++i)
    if (control->GetViewInfoControl(i)->GetItemLink() == pressed) link = pressed;
  TdxBarManager* manager = control->GetOwnerBarManager();
  if (!link || !link->GetItem() || !manager) return true;
  POINT screen{down.X, down.Y};
  ClientToScreen(control->GetHandle(), &screen);
  const TPoint screenDown{screen.X, screen.Y};
  DragBarItem(manager, link->GetItem(), link, &screenDown);
  return true;
}

// ---- The drag

TdxBarDragInfo::~TdxBarDragInfo() {
  ReleaseObjectLink(FTarget);
  ReleaseObjectLink(FMarkControl);
  ReleaseObjectLink(FManagerAlive);
  ReleaseObjectLink(FItemAlive);
  ReleaseObjectLink(FItemLinkAlive);
}

Boolean TdxBarDragInfo::Lost() const {
  const auto gone = [](TcxObjectLink* link) { return link && !link->Ref; };
  return !FManagerAlive || gone(FManagerAlive) || gone(FItemAlive) || gone(FItemLinkAlive);
}

TCustomdxBarControl* TdxBarDragInfo::GetTargetControl() const { return LinkedControl(FTarget); }

TCustomdxBarControl* TdxBarDragInfo::GetMarkControl() const { return LinkedControl(FMarkControl); }

void TdxBarDragInfo::StartDrag(TdxBarItem* item, TdxBarItemLink* link, const TPoint* downPoint) {
  FItem = item;
  FItemLink = link;
  ReleaseObjectLink(FManagerAlive);
  ReleaseObjectLink(FItemAlive);
  ReleaseObjectLink(FItemLinkAlive);
  FManagerAlive = CreateObjectLink(FBarManager);
  FItemAlive = CreateObjectLink(item);
  FItemLinkAlive = CreateObjectLink(link);
  POINT down{};
  if (downPoint)
    down = POINT{downPoint->X, downPoint->Y};
  else
    GetCursorPos(&down);
  if (link) {
    if (TCustomdxBarControl* control = link->GetOwnerLinks()->GetBarControl(); control && control->HandleAllocated()) {
      ScreenToClient(control->GetHandle(), &down);
      const TRect r = link->GetItemRect();
      FDownPoint = TPoint{down.X - r.Left, down.Y - r.Top};
    }
  }
  RegisterDragCursors();
  FSavedCursor = GetCursor();
  FCaptureWindow = FBarManager->GetParentHandle();
  if (FCaptureWindow) SetCapture(FCaptureWindow);
  FlushMouseMessagesBeforeRelease();
  SetState(dsNoDrop);
}

void TdxBarDragInfo::TrackDrag() {
  TdxBarDesignController* controller = GetBarDesignController();
  if (controller) controller->SetDragging(true);
  try {
    Track();
  } catch (...) {
    if (controller) controller->SetDragging(false);
    throw;
  }
  if (controller) controller->SetDragging(false);
}

void TdxBarDragInfo::Track() {
  // The moves that started the drag may have been merged into one: take the place at once.
  MouseMoved();
  MSG msg{};
  for (;;) {
    // Program code run by the last message, or while the loop waits for the next (a timer's),
    // may have freed what the drag needs or the window that holds the capture.
    if (!GetBarLoopMessage(msg, [this] { return !Lost() && FCaptureWindow && GetCapture() == FCaptureWindow; })) {
      if (Lost()) SetState(dsNoneDrag);
      return;
    }
    switch (msg.message) {
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          SetState(dsNoneDrag);
          return;
        }
        if (msg.wParam == VK_CONTROL) {
          FCtrlOverride = 1;
          if (CanDropHere()) SetState(dsCopy);
        }
        continue;
      case WM_KEYUP:
        if (msg.wParam == VK_CONTROL) {
          FCtrlOverride = 0;
          if (CanDropHere()) UpdateState(true);
        }
        continue;
      case WM_MOUSEMOVE:
        MouseMoved();
        continue;
      case WM_LBUTTONUP:
        MouseMoved();
        Drop();
        return;
      default:
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
  }
}

// While designing, a command dragged over the categories list of the customization form goes
// into the category under the mouse; elsewhere the list shows the command's own category again.
Boolean TdxBarDragInfo::TrackCategories(const POINT& cursor) {
  if (FItemLink || !FItem || !FBarManager->IsDesigning()) return false;
  TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
  TListBox* list = form && form->GetBarManager() == FBarManager ? form->GetCategoriesListBox() : nullptr;
  if (!list || !list->HandleAllocated()) return false;
  Integer row = -1;
  const Boolean over = WindowFromPoint(cursor) == list->GetHandle();
  if (over) {
    POINT client = cursor;
    ScreenToClient(list->GetHandle(), &client);
    row = list->ItemAtPos(TPoint{client.X, client.Y}, true);
  }
  const Integer shown = row >= 0 ? row : FItem->GetCategory();
  if (list->GetItemIndex() != shown && shown < list->GetItems()->GetCount()) list->SetItemIndex(shown);
  if (over) SetState(row >= 0 ? dsIntoCategory : dsNoDrop);
  return over;
}

void TdxBarDragInfo::MouseMoved() {
  POINT cursor{};
  GetCursorPos(&cursor);
  if (TrackCategories(cursor)) return;
  ++FLockCount;
  try {
    // Over the submenu editor its submenu opens, so that the item can be dropped into it.
    if (TdxBarSubMenuEditor* editor = GetSubMenuEditor(); editor && editor->HandleAllocated())
      if (WindowFromPoint(cursor) == editor->GetHandle()) editor->Perform(CM_ACTIVATE, 0, 0);
    TCustomdxBarControl* target = FindTarget(cursor);
    if (target != GetTargetControl()) {
      ReleaseObjectLink(FTarget);
      FTarget = CreateObjectLink(target);
      RequestUpdate();
    }
    TdxBarItemControl* control = nullptr;
    POINT client = cursor;
    Boolean firstPart = false, groupGap = false, vertical = FVertical;
    if (target) {
      ScreenToClient(target->GetHandle(), &client);
      TdxBarItemLink* link = nullptr;
      if (target->ItemLinkAtPos(TPoint{client.X, client.Y}, link, vertical, firstPart, groupGap))
        control = link->GetControl();
    }
    if (firstPart != FFirstPart || groupGap != FGroupGap || vertical != FVertical) RequestUpdate();
    FFirstPart = firstPart;
    FGroupGap = groupGap;
    FVertical = vertical;
    SetTargetLink(target, control);
    // The window may refuse the drop (a menu while it scrolls); a menu moves its hot item here.
    Boolean accept = true;
    if (TCustomdxBarControl* alive = GetTargetControl()) alive->ItemDragOver(TPoint{client.X, client.Y}, accept);
    UpdateState(accept);
  } catch (...) {
    --FLockCount;
    throw;
  }
  if (--FLockCount == 0 && FUpdatePending) ApplyCursorAndMark();
}

// The bar window under the mouse (one of this manager's, being customized, that may be changed);
// failing the window under the mouse, the first of the manager's bars that has the mouse over it.
TCustomdxBarControl* TdxBarDragInfo::FindTarget(const POINT& cursor) {
  TCustomdxBarControl* target = nullptr;
  for (orv::dxbar_internal::TParentWindowWalk walk(BarWindowFromPoint(cursor)); walk.Window() && !target; walk.Next())
    if (auto* control = dynamic_cast<TCustomdxBarControl*>(FindControl(walk.Window()));
        control && control->GetOwnerBarManager() == FBarManager)
      target = control;
  if (!target)
    if (TdxBars* bars = FBarManager->GetBars())
      for (Integer i = 0; i < bars->GetCount() && !target; ++i)
        if (TCustomdxBarControl* control = bars->GetItem(i)->GetControl(); control && control->IsMouseOverWindow())
          target = control;
  if (target && (!target->InCustomizingMode() || !target->CanCustomize())) target = nullptr;
  return target;
}

// The link under the mouse changed: it becomes the window's selected one. Where a drop-down part
// is involved (the new control's or the one selected so far) it is selected as by the mouse, so
// that menus open and close under the drag and a link can be dropped into a submenu.
void TdxBarDragInfo::SetTargetLink(TCustomdxBarControl* target, TdxBarItemControl* control) {
  TdxBarItemLink* link = control ? control->GetItemLink() : nullptr;
  if (link == FTargetLink) return;
  FTargetLink = link;
  RequestUpdate();
  if (!link) return;
  HideMark();
  orv::TObjectLinkGuard alive(target);
  orv::TObjectLinkGuard controlAlive(control);
  TdxBarItemControl* selected = target->GetSelectedItemControl();
  if (control->HasDropDown() || (selected && selected->HasDropDown())) {
    target->SelectItemControlByMouse(control);
  } else {
    FBarManager->SetSelectedItem(control);
    target->ChangeSelection(control);
  }
  // Repainted before the mark is drawn over it.
  if (alive.Alive()) FlushPaintMessages();
  // A window or a control that went meanwhile leaves nothing to drop on.
  if (!alive.Alive() || !controlAlive.Alive()) FTargetLink = nullptr;
}

Boolean TdxBarDragInfo::CanDropHere() const {
  TCustomdxBarControl* target = GetTargetControl();
  if (!target) return false;
  if (FTargetLink) return FTargetLink->GetControl() != nullptr;
  // An empty bar takes a drop anywhere.
  TdxBarItemLinks* links = target->GetItemLinks();
  return links && links->GetVisibleItemCount() == 0;
}

Boolean TdxBarDragInfo::IsCopyMode() const {
  if (!FItemLink) return true;
  if (FCtrlOverride >= 0) return FCtrlOverride == 1;
  return GetAsyncKeyState(VK_CONTROL) < 0;
}

Boolean TdxBarDragInfo::LeavesLinkInPlace() const {
  if (!CanDropHere()) return true;
  if (!FItemLink) return false;
  TCustomdxBarControl* target = GetTargetControl();
  if (FTargetLink == FItemLink) return !(FGroupGap && FFirstPart);
  if (!target || FItemLink->GetOwnerLinks()->GetBarControl() != target) return false;
  // The selectable links next to it (the walks go round; the first link has no link before it,
  // the last none after it).
  TdxBarItemLinks* links = FItemLink->GetOwnerLinks();
  const Integer shown = FItemLink->GetVisibleIndex();
  TdxBarItemLink* previous = shown > 0 ? links->GetPrevSelectableLink(FItemLink, false) : nullptr;
  TdxBarItemLink* next =
      shown >= 0 && shown < links->GetVisibleItemCount() - 1 ? links->GetNextSelectableLink(FItemLink, false) : nullptr;
  // Just after the link before it, or just before the link after it.
  if (previous && FTargetLink == previous && !FItemLink->GetBeginGroup() && !FGroupGap && !FFirstPart) return true;
  if (next && FTargetLink == next && FFirstPart && (FGroupGap || !next->GetBeginGroup())) return true;
  return false;
}

void TdxBarDragInfo::UpdateState(Boolean accept) {
  if (!accept || !CanDropHere())
    SetState(dsNoDrop);
  else if (IsCopyMode())
    SetState(dsCopy);
  else if (FTargetLink && FItemLink && (FTargetLink == FItemLink || LeavesLinkInPlace()))
    SetState(dsSamePlace);
  else
    SetState(dsMove);
}

void TdxBarDragInfo::SetState(TdxBarDragState value) {
  if (value == dsNoDrop) FTargetLink = nullptr;
  if (value == FState) return;
  FState = value;
  RequestUpdate();
}

void TdxBarDragInfo::RequestUpdate() {
  if (FLockCount > 0)
    FUpdatePending = true;
  else
    ApplyCursorAndMark();
}

void TdxBarDragInfo::ApplyCursorAndMark() {
  FUpdatePending = false;
  switch (FState) {
    case dsNoneDrag:
      SetCursor(FSavedCursor);
      HideMark();
      break;
    case dsNoDrop:
      SetCursor(Screen ? Screen->GetCursors(dxBarDragNoDropCursor) : nullptr);
      HideMark();
      break;
    case dsSamePlace:
      SetCursor(Screen ? Screen->GetCursors(dxBarDragCursor) : nullptr);
      HideMark();
      break;
    case dsIntoCategory:
      SetCursor(Screen ? Screen->GetCursors(dxBarDragCursor) : nullptr);
      break;
    case dsCopy:
      SetCursor(Screen ? Screen->GetCursors(dxBarDragCopyCursor) : nullptr);
      ShowMark();
      break;
    case dsMove:
      SetCursor(Screen ? Screen->GetCursors(dxBarDragCursor) : nullptr);
      if (LeavesLinkInPlace())
        HideMark();
      else
        ShowMark();
      break;
  }
}

void TdxBarDragInfo::DrawMark(HDC dc, const TRect& r, Boolean vertical, Boolean firstPart) {
  POINT points[12];
  if (vertical) {
    const Integer t = firstPart ? r.Top : r.Bottom - 6;
    const POINT p[12] = {{r.Left, t},          {r.Left, t + 6},          {r.Left + 1, t + 1},  {r.Left + 1, t + 5},
                         {r.Left + 2, t + 2},  {r.Right - 2, t + 2},     {r.Left + 2, t + 3},  {r.Right - 2, t + 3},
                         {r.Right - 2, t + 1}, {r.Right - 2, t + 5},     {r.Right - 1, t},     {r.Right - 1, t + 6}};
    for (Integer i = 0; i < 12; ++i) points[i] = p[i];
  } else {
    const Integer l = firstPart ? r.Left : r.Right - 6;
    const POINT p[12] = {{l, r.Top},          {l + 6, r.Top},          {l + 1, r.Top + 1},  {l + 5, r.Top + 1},
                         {l + 2, r.Top + 2},  {l + 2, r.Bottom - 2},   {l + 3, r.Top + 2},  {l + 3, r.Bottom - 2},
                         {l + 1, r.Bottom - 2}, {l + 5, r.Bottom - 2}, {l, r.Bottom - 1},   {l + 6, r.Bottom - 1}};
    for (Integer i = 0; i < 12; ++i) points[i] = p[i];
  }
  const DWORD counts[6] = {2, 2, 2, 2, 2, 2};
  const int rop = SetROP2(dc, R2_NOT);
  PolyPolyline(dc, points, counts, 6);
  SetROP2(dc, rop == 0 ? R2_COPYPEN : rop);
}

void TdxBarDragInfo::ShowMark() {
  TCustomdxBarControl* target = GetTargetControl();
  if (!target || !target->HandleAllocated()) {
    HideMark();
    return;
  }
  // Where the new link would stand: at the start or the end of a link.
  TdxBarItemLink* link = FTargetLink;
  Boolean first = FFirstPart;
  TRect rect;
  if (link) {
    if (FGroupGap) {
      if (FFirstPart)
        if (TdxBarItemLink* previous = ViewNeighbour(target, link, -1)) link = previous;
      first = !FFirstPart;
    } else if (!FFirstPart) {
      TdxBarItemLink* next = ViewNeighbour(target, link, 1);
      if (next && !IsLastInRow(target, link, FVertical) && !next->GetBeginGroup()) {
        link = next;
        first = true;
      }
    }
    rect = link->GetItemRect();
  } else {
    rect = target->GetClientRect();
    first = true;
  }
  if (FMarkShown && GetMarkControl() == target && rect == FMarkRect && first == FMarkFirstPart &&
      FVertical == FMarkVertical)
    return;
  HideMark();
  FMarkControl = CreateObjectLink(target);
  FMarkRect = rect;
  FMarkFirstPart = first;
  FMarkVertical = FVertical;
  FMarkShown = true;
  HDC dc = GetDC(target->GetHandle());
  DrawMark(dc, FMarkRect, FMarkVertical, FMarkFirstPart);
  ReleaseDC(target->GetHandle(), dc);
}

void TdxBarDragInfo::HideMark() {
  if (!FMarkShown) return;
  FMarkShown = false;
  // Drawn again, the inverted strokes go.
  if (TCustomdxBarControl* control = GetMarkControl(); control && control->HandleAllocated()) {
    HDC dc = GetDC(control->GetHandle());
    DrawMark(dc, FMarkRect, FMarkVertical, FMarkFirstPart);
    ReleaseDC(control->GetHandle(), dc);
  }
  ReleaseObjectLink(FMarkControl);
}

void TdxBarDragInfo::RemoveDraggedLink() {
  if (!FItemLink) return;
  TdxBarItemLink* link = FItemLink;
  FItemLink = nullptr;
  // The group the link started stays where it was.
  link->PassBeginGroupOn();
  // The manager's OnItemLinkDelete may free the manager (or the form holding it).
  orv::TObjectLinkGuard managerAlive(FBarManager);
  link->Free();
  if (managerAlive.Alive()) FBarManager->DesignerModified();
}

void TdxBarDragInfo::DropOnSamePlace() {
  TdxBarItemLink* link = FItemLink;
  TCustomdxBarControl* control = link ? link->GetOwnerLinks()->GetBarControl() : nullptr;
  if (!control || !control->HandleAllocated()) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(control->GetHandle(), &cursor);
  const TRect r = link->GetItemRect();
  const Integer d = FVertical ? cursor.Y - r.Top - FDownPoint.Y : cursor.X - r.Left - FDownPoint.X;
  if (std::abs(d) <= 3) return;
  // Towards the end starts a group before the link, towards the start ends it.
  if ((d > 0) == link->GetBeginGroup()) {
    control->SetSelectedItemControl(link->GetControl());
    return;
  }
  // The link stays the selected one through the rebuild its new group start causes.
  control->SetSelectedLink(link);
  FBarManager->StoreSelectedItem(link->GetControl());
  link->SetBeginGroup(d > 0);
  RefitBarControl(control);
  FBarManager->DesignerModified();
}

void TdxBarDragInfo::Drop() {
  const TdxBarDragState state = FState;
  switch (state) {
    case dsNoDrop:
      SetState(dsNoneDrag);
      RemoveDraggedLink();
      return;
    case dsSamePlace:
      SetState(dsNoneDrag);
      DropOnSamePlace();
      return;
    case dsIntoCategory: {
      SetState(dsNoneDrag);
      TdxBarCustomCustomizationForm* form = GetActiveCustomizationForm();
      TListBox* list = form ? form->GetCategoriesListBox() : nullptr;
      const Integer category = list ? list->GetItemIndex() : -1;
      if (FItem && category >= 0 && category != FItem->GetCategory()) FItem->SetCategory(category);
      return;
    }
    case dsCopy:
    case dsMove: {
      SetState(dsNoneDrag);
      TCustomdxBarControl* target = GetTargetControl();
      if (!target) return;
      TdxBarItemLinks* links = target->GetItemLinks();
      TdxBarItemLink* link = nullptr;
      TcxObjectLink* source = nullptr;
      // The item list and the target links each change once for the drop: whoever listens to
      // them hears one change of the links and nothing of the item list.
      TdxBarComponentList* items = FBarManager->GetItemList();
      // The manager's OnItemLinkAdd for the new link, or its OnItemLinkDelete for a moved one, may
      // free the manager (or the form holding it), and with it the item list and the bars' links,
      // or the toolbar the link goes to. Then the drop ends what still lives of its updates and
      // stops: the toolbar that went takes the new link with it, and the manager's own update
      // lays out the bars that are left.
      orv::TObjectLinkGuard managerAlive(FBarManager), linksAlive(links);
      TdxBarManager* manager = FBarManager;
      const auto freedByHandler = [&] {
        if (managerAlive.Alive() && linksAlive.Alive()) return false;
        if (linksAlive.Alive()) links->EndUpdate();
        ReleaseObjectLink(source);
        source = nullptr;
        if (!managerAlive.Alive()) return true;
        items->CancelUpdate();
        manager->EndUpdate();
        manager->LockDesignerModified(false);
        return true;
      };
      FBarManager->LockDesignerModified(true);
      FBarManager->BeginUpdate();
      items->BeginUpdate();
      links->BeginUpdate();
      try {
        // The manager's OnItemLinkAdd may free the new link: then nothing is dropped.
        link = links->Add();
        if (freedByHandler()) return;
        // It may free the toolbar the link is dragged from too, and the dragged link with it: the
        // item lands all the same where it lives on, and nothing is moved from a link that went.
        if (FItemLink && !(FItemLinkAlive && FItemLinkAlive->Ref)) FItemLink = nullptr;
        if (link && !FItemLink && !(FItemAlive && FItemAlive->Ref)) {
          link->Free();
          link = nullptr;
          if (freedByHandler()) return;
        }
        if (link) {
          try {
            if (FItemLink) {
              link->Assign(FItemLink);
              link->SetBeginGroup(false);
            } else {
              link->SetItem(FItem);
            }
          } catch (...) {
            // Refused by the links' owner (an item dropped into its own menu): no empty link stays.
            link->Free();
            throw;
          }
        }
        if (link && FTargetLink) {
          Integer index = FTargetLink->GetIndex() + (!FGroupGap && !FFirstPart ? 1 : 0);
          if (index > link->GetIndex()) --index;
          link->SetIndex(index);
          // Dropped in front of a group's first link, the new one takes over the group start.
          if ((FGroupGap && !FFirstPart) || (!FGroupGap && FFirstPart && FTargetLink->GetBeginGroupValue())) {
            link->SetBeginGroup(true);
            FTargetLink->SetBeginGroup(false);
          }
        }
        if (link && state == dsMove && FItemLink) {
          source = CreateObjectLink(FItemLink->GetOwnerLinks()->GetBarControl());
          // Its OnItemLinkDelete may free the item (a program freeing a button with its last
          // link), and the new link with it.
          orv::TObjectLinkGuard newLinkAlive(link);
          RemoveDraggedLink();
          if (freedByHandler()) return;
          if (!newLinkAlive.Alive()) link = nullptr;
        }
      } catch (...) {
        ReleaseObjectLink(source);
        links->EndUpdate();
        items->CancelUpdate();
        FBarManager->EndUpdate();
        FBarManager->LockDesignerModified(false);
        throw;
      }
      links->EndUpdate();
      items->CancelUpdate();
      // Only the two windows whose links changed are laid out again: remaking every bar's
      // controls would close the menu the item was dropped into, and the one it came from.
      FBarManager->EndUpdateNoRealign();
      FBarManager->LockDesignerModified(false);
      if (TCustomdxBarControl* from = LinkedControl(source); from && from != GetTargetControl()) RefitBarControl(from);
      ReleaseObjectLink(source);
      // The window shows the new link at once, in its place, selected.
      target = GetTargetControl();
      RefitBarControl(target);
      if (!target || !link || link->GetOwnerLinks()->GetBarControl() != target) return;
      orv::TObjectLinkGuard alive(target);
      orv::TObjectLinkGuard linkAlive(link);
      TdxBarItemControl* control = link->GetControl();
      FBarManager->StoreSelectedItem(control);
      target->ChangeSelection(control);
      // Dropped on a toolbar while another bar window is active (a menu opened on the way), that
      // one closes and the toolbar takes over with the new link.
      TCustomdxBarControl* active = BarHookServices().GetActiveBarControl ? BarHookServices().GetActiveBarControl() : nullptr;
      if (alive.Alive() && active && active != target && dynamic_cast<TdxBarControl*>(target)) {
        // A menu opened under the drag hangs from a toolbar that was never active itself: the
        // toolbar lets go of the item that opened it.
        TCustomdxBarControl* root = active;
        while (root->GetParentBarControl()) root = root->GetParentBarControl();
        orv::TObjectLinkGuard rootAlive(root);
        active->Close();
        if (rootAlive.Alive() && root != target && root != active) root->SetSelectedItemControl(nullptr);
        if (alive.Alive() && linkAlive.Alive()) TCustomdxBarControl::DoActivateWithItem(target, link->GetControl());
      }
      if (!linkAlive.Alive()) return;
      if (TdxBarDesignController* controller = GetBarDesignController())
        controller->SelectSelectableItem(link, 2);
      else
        FBarManager->ChangeSelection(link, 2);
      return;
    }
    default:
      SetState(dsNoneDrag);
      return;
  }
}

void TdxBarDragInfo::FinishDrag() {
  if (FCaptureWindow && GetCapture() == FCaptureWindow) ReleaseCapture();
  FLockCount = 0;
  FState = dsNoneDrag;
  ApplyCursorAndMark();
  TdxBarItemLink* link = FItemLinkAlive && FItemLinkAlive->Ref ? FItemLink : nullptr;
  if (TdxBarItemControl* control = link ? link->GetControl() : nullptr; control && control->GetParent())
    control->GetParent()->RepaintItemControl(control);
  FItem = nullptr;
  FItemLink = nullptr;
  ReleaseObjectLink(FManagerAlive);
  ReleaseObjectLink(FItemAlive);
  ReleaseObjectLink(FItemLinkAlive);
  ReleaseObjectLink(FTarget);
  FTargetLink = nullptr;
}
