// The dxBar unit, continued: what the toolbar window does with the mouse outside its items. Its
// hit test tells the grip, the empty room and a floating caption (which drag the toolbar) from
// its items and its "More Buttons" mark; dragging runs the bar collection's move loop, which
// docks the toolbar where the pointer comes near a dock site and floats it elsewhere; the
// borders of a floating toolbar size it; and the mark opens a popup with the links the toolbar
// has no room for.

#include <algorithm>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarCaptionButtons.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarFadingHelpers.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/bars/dxBarQuickCust.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"
#include "platform/windowing/WinMenu.h"

namespace {

Boolean IsInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// The one move in progress (the move loop is modal, so there is never more than one).
struct TBarMoveState {
  TdxBarControl* Control = nullptr;
  TdxBarDockingStyle StartStyle = dsNone;
  // Added to the pointer so that a toolbar grabbed in a row stays in that row while the
  // pointer wanders across it.
  TPoint DragOffset{};
  // Where the pointer holds the window, and the window's size then.
  TPoint GrabPoint{};
  TSize GrabSize{};
  HWND CaptureWindow = nullptr;
};
TBarMoveState gMove;

constexpr UINT_PTR kDockingWaitTimer = 0x7D01;

Boolean CanTakeFocus(TWinControl* control) {
  for (TWinControl* c = control; c; c = c->GetParent()) {
    if (!c->GetVisible() || !c->GetEnabled()) return false;
    if (dynamic_cast<TCustomForm*>(c)) break;
  }
  return true;
}

// A site inside a window of its own takes a toolbar only where that window shows at the point,
// not where another window covers it.
Boolean IsSiteUncoveredAt(TdxDockControl* site, const TPoint& point) {
  TWinControl* parent = site->GetParent();
  TWinControl* grandparent = parent ? parent->GetParent() : nullptr;
  if (!grandparent) return true;
  if (!parent->HandleAllocated() || !grandparent->HandleAllocated()) return false;
  POINT p{point.X, point.Y};
  ::ScreenToClient(grandparent->GetHandle(), &p);
  return ChildWindowFromPointEx(grandparent->GetHandle(), p, CWP_SKIPINVISIBLE) == parent->GetHandle();
}

// The sites that may take a toolbar at a side, in the order they are tried: the form's edge
// first (it is there before any site the user places), then the user's sites in the order they
// joined the manager.
std::vector<TdxDockControl*> DockSitesOfStyle(TdxBarManager* manager, TdxBarDockingStyle style) {
  std::vector<TdxDockControl*> sites;
  if (TdxDockControl* edge = GetFormDockControl(manager, style)) sites.push_back(edge);
  for (Integer i = 0; i < manager->GetDockControlCount(); ++i) {
    TdxDockControl* site = manager->GetDockControl(i);
    if (site && site->GetDockingStyle() == style && std::find(sites.begin(), sites.end(), site) == sites.end())
      sites.push_back(site);
  }
  return sites;
}

// The dock site the point docks a toolbar at (nil: it floats there).
TdxDockControl* FindDockTarget(TdxBarControl* toolbar, TPoint point, TdxBarDockingStyle& style) {
  style = dsNone;
  TdxBar* bar = toolbar->GetBar();
  TdxBarManager* manager = toolbar->GetOwnerBarManager();
  if (!bar || !manager) return nullptr;
  // Ctrl held keeps the toolbar floating.
  if (GetAsyncKeyState(VK_CONTROL) < 0) return nullptr;
  static const TdxBarDockingStyle order[] = {dsLeft, dsRight, dsTop, dsBottom};
  for (Integer pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      if (gMove.DragOffset.X == 0 && gMove.DragOffset.Y == 0) break;
      point = TPoint{point.X - gMove.DragOffset.X, point.Y - gMove.DragOffset.Y};
    }
    for (TdxBarDockingStyle s : order) {
      for (TdxDockControl* site : DockSitesOfStyle(manager, s)) {
        if (!site->HandleAllocated()) continue;
        if (!CanTakeFocus(site) && !manager->IsDesigning()) continue;
        if (!manager->CanDock(bar, s, site)) continue;
        TRect zone;
        site->GetDockingZone(zone);
        if (!IsInRect(zone, point)) continue;
        if (!IsSiteUncoveredAt(site, point)) continue;
        style = s;
        return site;
      }
    }
  }
  return nullptr;
}

void MoveStep(TPoint point, Boolean byTimer) {
  TdxBarControl* toolbar = gMove.Control;
  TdxBar* bar = toolbar ? toolbar->GetBar() : nullptr;
  TdxBarManager* manager = bar ? bar->GetBarManager() : nullptr;
  if (!manager) return;
  TdxBarDockingStyle style;
  TdxDockControl* site = FindDockTarget(toolbar, point, style);
  // The manager has the last word on the place found, a site or floating.
  if (!manager->CanDock(bar, style, site)) return;
  // A floating toolbar docks only once the pointer has rested near the site a moment.
  if (!byTimer && toolbar->GetDockingStyle() == dsNone && site && manager->GetWaitForDockingTime() > 0) {
    SetTimer(gMove.CaptureWindow, kDockingWaitTimer, UINT(manager->GetWaitForDockingTime()), nullptr);
    site = nullptr;
    style = dsNone;
  }
  if (!site) point = TPoint{point.X - gMove.DragOffset.X, point.Y - gMove.DragOffset.Y};
  if (style == toolbar->GetDockingStyle() && site == toolbar->GetDockControl()) {
    if (site) {
      site->MoveBarControl(toolbar, point);
    } else {
      const TPoint grab = toolbar->GetSizeForDockingStyle(dsNone);
      SetWindowPos(toolbar->GetHandle(), nullptr, point.X - grab.X, point.Y - grab.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  toolbar->MoveToDock(style, site, point);
}

}  // namespace

// ==== The move loop ===========================================================================

TdxBarControl* TdxBars::GetMovingBarControl() const { return gMove.Control; }

void TdxBars::MoveBarControl(TdxBarControl* barControl) {
  TdxBar* bar = barControl ? barControl->GetBar() : nullptr;
  if (!bar || !bar->CanMove() || gMove.Control || !barControl->HandleAllocated()) return;
  HWND captureWindow = FBarManager ? FBarManager->GetParentHandle() : nullptr;
  if (!captureWindow) return;
  RECT window{};
  GetWindowRect(barControl->GetHandle(), &window);
  POINT cursor{};
  GetCursorPos(&cursor);
  gMove = TBarMoveState{};
  gMove.Control = barControl;
  gMove.StartStyle = barControl->GetDockingStyle();
  gMove.GrabPoint = TPoint{cursor.X - window.Left, cursor.Y - window.Top};
  gMove.GrabSize = TSize{std::max<Integer>(window.Right - window.Left, 1), std::max<Integer>(window.Bottom - window.Top, 1)};
  gMove.CaptureWindow = captureWindow;
  // A toolbar grabbed in its row keeps to that row while the pointer stays within the row's band:
  // the offset maps the pointer to the place that puts the bar back where it is, measured with
  // the toolbar out of its row (as every step of the move measures), and the toolbar then goes
  // back into its row and column.
  if (TdxDockControl* site = barControl->GetDockControl()) {
    TdxDockCol* col = site->FindCol(barControl);
    TdxDockRow* row = col ? col->GetRow() : nullptr;
    if (const Integer colIndex = row ? row->IndexOfCol(barControl) : -1; colIndex >= 0) {
      const TPoint requested{bar->GetDockedLeft(), bar->GetDockedTop()};
      row->DeleteCol(colIndex);
      TPoint insert{cursor.X, cursor.Y};
      site->GetRowInsertPoint(bar->GetRow(), bar->GetOneOnRow(), insert);
      if (site->IsVertical())
        gMove.DragOffset.X = insert.X - cursor.X;
      else
        gMove.DragOffset.Y = insert.Y - cursor.Y;
      row->InsertCol(colIndex, barControl);
      row->GetCol(colIndex)->RequestedPos = requested;
    }
  }
  barControl->SetMoving(true);
  orv::TObjectLinkGuard alive(barControl);
  // The windows uncovered so far are painted before the loop holds the messages back.
  FlushPaintMessages();
  if (!alive.Alive()) {
    gMove = TBarMoveState{};
    return;
  }
  TdxBarDesignController* designController = GetBarDesignController();
  if (designController) designController->SetMoving(true);
  SetCapture(captureWindow);
  TPoint last{cursor.X, cursor.Y};
  auto finish = [&] {
    KillTimer(captureWindow, kDockingWaitTimer);
    if (GetCapture() == captureWindow) ReleaseCapture();
    gMove = TBarMoveState{};
    if (designController) designController->SetMoving(false);
    if (!alive.Alive()) return;
    barControl->SetMoving(false);
    if (TdxDockControl* site = barControl->GetDockControl()) site->UpdateColumnPositions();
    barControl->StorePosition();
  };
  try {
    MSG msg{};
    const auto moving = [&] { return GetCapture() == captureWindow && alive.Alive(); };
    while (moving()) {
      if (!GetBarLoopMessage(msg, moving)) break;
      // Waiting for the message may have run a handler that freed the toolbar.
      if (!alive.Alive()) break;
      if (msg.message == WM_TIMER && msg.hwnd == captureWindow && msg.wParam == kDockingWaitTimer) {
        KillTimer(captureWindow, kDockingWaitTimer);
        POINT p{};
        GetCursorPos(&p);
        MoveStep(TPoint{p.X + gMove.DragOffset.X, p.Y + gMove.DragOffset.Y}, true);
        continue;
      }
      if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_CONTROL) {
        // Ctrl decides between docking and floating at once, wherever the pointer is.
        POINT p{};
        GetCursorPos(&p);
        last = TPoint{p.X, p.Y};
        MoveStep(TPoint{p.X + gMove.DragOffset.X, p.Y + gMove.DragOffset.Y}, false);
        continue;
      }
      if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
        continue;
      }
      if (msg.message == WM_MOUSEMOVE) {
        POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        if (msg.hwnd) ::ClientToScreen(msg.hwnd, &p);
        if (p.X == last.X && p.Y == last.Y) continue;
        last = TPoint{p.X, p.Y};
        MoveStep(TPoint{p.X + gMove.DragOffset.X, p.Y + gMove.DragOffset.Y}, false);
        continue;
      }
      if (msg.message == WM_LBUTTONUP) break;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

TPoint TdxBars::GetMoveDragOffset() const { return gMove.DragOffset; }

// ==== Toolbar: moving and sizing ==============================================================

TRect TdxBarControl::GetDragAreaRect() {
  if (FDockingStyle == dsNone || !FBar || FBar->GetBorderStyle() == bbsNone) return TRect();
  return IsVertical() ? TRect{-100, -100, 100, 0} : TRect{-100, -100, 0, 100};
}

void TdxBarControl::SetMoving(Boolean value) {
  if (FMoving == value) return;
  FMoving = value;
  // An in-place window stands in one window of the toolbar: none while the windows change.
  SetInPlaceWindowsHooked(!value);
  if (value) {
    if (HandleAllocated() && !IsDestroying()) MakeMovingWindows();
  } else {
    FreeMovingWindows();
  }
  if (!HandleAllocated() || IsDestroying()) return;
  Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(GetClientWidth(), GetClientHeight()));
  RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TdxBarControl::SetInPlaceWindowsHooked(Boolean hooked) {
  if (!FItemLinks || IsDestroying()) return;
  for (Integer i = 0; i < FItemLinks->GetAvailableItemCount(); ++i) {
    TdxBarItemControl* control = FItemLinks->GetAvailableItem(i)->GetControl();
    auto* windowed = dynamic_cast<TdxBarWinControl*>(control);
    if (!windowed || !windowed->HasInPlaceWindow()) continue;
    if (hooked)
      windowed->HookWindowProc();
    else
      windowed->UnhookWindowProc();
  }
}

void TdxBarControl::SetHandleAside(Boolean hide) {
  if (!FHandle) return;
  // What letting the window go does, without destroying it.
  if (FItemLinks)
    for (Integer i = 0; i < FItemLinks->GetCount(); ++i)
      if (TdxBarItemControl* control = FItemLinks->GetItem(i)->GetControl()) control->ParentChanged();
  DestroyItemControls();
  if (FFloatingShadow) FFloatingShadow->SetShown(false);
  FreeDeviceContexts();
  const HWND window = FHandle;
  // Set aside, the window hears nothing; it gets its procedure back when it is taken up again.
  const auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc)));
  if (previous != &DefWindowProc) FKeptWindowProc = previous;
  if (hide) ShowWindow(window, SW_HIDE);
  FHandle = nullptr;
  FShowing = false;
}

Boolean TdxBarControl::AdoptKeptHandle() {
  if (!FMoving || FBarControlUpdateLock == 0) return false;
  const HWND kept = FDockingStyle == dsNone ? FFloatingHandle : FDockedHandle;
  if (!kept || !IsWindow(kept)) return false;
  if (FKeptWindowProc) SetWindowLongPtr(kept, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FKeptWindowProc));
  FHandle = kept;
  // A docked window goes into the window of the site it now stands in.
  if (FDockingStyle != dsNone && GetParent()) {
    const HWND parent = GetParent()->GetHandle();
    if (::GetParent(kept) != parent) ::SetParent(kept, parent);
  }
  FShowing = IsWindowVisible(kept) != 0;
  UpdateBounds();
  return true;
}

void TdxBarControl::MakeMovingWindows() {
  const TdxBarDockingStyle style = FDockingStyle;
  const Boolean docked = style != dsNone;
  TWinControl* site = docked ? nullptr : GetFormDockControl(GetOwnerBarManager(), dsLeft);
  if (!docked && (!site || !site->HandleAllocated())) return;
  const HWND inUse = FHandle;
  (docked ? FDockedHandle : FFloatingHandle) = inUse;
  SetHandleAside(false);
  // The other kind of window, made as that kind (its frame, its controls), then set aside.
  FDockingStyle = docked ? dsNone : dsLeft;
  FMovingSite = site;
  try {
    CreateWnd();
  } catch (...) {
    FDockingStyle = style;
    FMovingSite = nullptr;
    FHandle = inUse;
    FDockedHandle = FFloatingHandle = nullptr;
    if (FKeptWindowProc) SetWindowLongPtr(inUse, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FKeptWindowProc));
    throw;
  }
  (docked ? FFloatingHandle : FDockedHandle) = FHandle;
  SetHandleAside(true);
  FDockingStyle = style;
  FMovingSite = nullptr;
  BeginBarControlUpdate();
  try {
    CreateHandle();
  } catch (...) {
    EndBarControlUpdate();
    throw;
  }
  EndBarControlUpdate();
  // The docked window waits outside any site while the toolbar floats.
  if (!docked) ::SetParent(FDockedHandle, nullptr);
}

void TdxBarControl::FreeMovingWindows() {
  const HWND kept[] = {FDockedHandle, FFloatingHandle};
  FDockedHandle = nullptr;
  FFloatingHandle = nullptr;
  for (HWND window : kept) {
    if (!window || window == FHandle || !IsWindow(window)) continue;
    // It goes without a word to the toolbar, whose window it no longer is.
    SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
    DestroyWindow(window);
  }
  FKeptWindowProc = nullptr;
}

TPoint TdxBarControl::GetSizeForDockingStyle(TdxBarDockingStyle style) {
  if (gMove.Control == this && style == gMove.StartStyle && style != dsNone)
    return IsVertical() ? TPoint{-gMove.DragOffset.X, gMove.GrabPoint.Y} : TPoint{gMove.GrabPoint.X, -gMove.DragOffset.Y};
  TSize size;
  CalcBarControlSize(style, size);
  if (gMove.Control != this) return TPoint{size.cx / 2, size.cy / 2};
  // Held at the same proportions as where the user grabbed it.
  return TPoint{MulDiv(size.cx, gMove.GrabPoint.X, gMove.GrabSize.cx),
                MulDiv(size.cy, gMove.GrabPoint.Y, gMove.GrabSize.cy)};
}

void TdxBarControl::MoveToDock(TdxBarDockingStyle style, TdxDockControl* site, const TPoint& point) {
  if (!FBar || IsDestroying()) return;
  ShowWindow(GetHandle(), SW_HIDE);
  if (style == dsNone) {
    const TPoint grab = GetSizeForDockingStyle(dsNone);
    FBar->SetFloatLeft(point.X - grab.X);
    FBar->SetFloatTop(point.Y - grab.Y);
  } else {
    FInsertAtPoint = true;
    FInsertPoint = point;
  }
  // The program's handler told of the new side may free the bar (and so this window) or its
  // manager: the move goes no further then.
  orv::TObjectLinkGuard alive(this);
  try {
    // The bar changes its site too, not only its side: a toolbar leaving a user site for the
    // form's edge of the same side must not stay where it was.
    FBar->DockTo(style, site);
    if (!alive.Alive()) return;
    if (!FBar) {
      FInsertAtPoint = false;
      return;
    }
    // The bar may already have held that place while its window stood elsewhere.
    if (FDockingStyle != style)
      SetDockingStyle(style);
    else if (style != dsNone && GetDockControl() != FBar->GetRealDockControl())
      UpdatePlacement();
  } catch (...) {
    if (alive.Alive()) FInsertAtPoint = false;
    throw;
  }
  FInsertAtPoint = false;
  if (HandleAllocated() && !IsWindowVisible(GetHandle())) ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
}

void TdxBarControl::ToggleDocking() {
  TdxBarManager* manager = GetOwnerBarManager();
  if (!FBar || !manager || manager->IsDesigning()) return;
  if (FDockingStyle != dsNone) {
    if (!manager->CanDock(FBar, dsNone, nullptr)) return;
    StorePosition();
    FBar->SetDockingStyle(dsNone);
    return;
  }
  // Back to the user dock site it last stood in, when there is one.
  if (TdxBarDockControl* site = FBar->GetDockedDockControl()) {
    if (!manager->CanDock(FBar, site->GetDockingStyle(), site)) return;
    StorePosition();
    FBar->SetDockControl(site);
    return;
  }
  TdxBarDockingStyle style = FBar->GetDockedDockingStyle();
  if (style == dsNone) {
    // Never docked: a row of its own at the end of the top site.
    style = dsTop;
    FBar->SetOneOnRow(true);
    if (TdxDockControl* site = GetFormDockControl(manager, dsTop)) FBar->SetRow(site->GetRowCount());
  }
  if (!manager->CanDock(FBar, style, GetFormDockControl(manager, style))) return;
  StorePosition();
  FBar->SetDockingStyle(style);
}

namespace {

// The bar takes the window's values without moving the window back.
class TStoringPositionScope {
 public:
  explicit TStoringPositionScope(TdxBar* bar) : FBar(bar), FWas(bar->GetStoringPosition()) { bar->SetStoringPosition(true); }
  ~TStoringPositionScope() { FBar->SetStoringPosition(FWas); }
  TStoringPositionScope(const TStoringPositionScope&) = delete;
  TStoringPositionScope& operator=(const TStoringPositionScope&) = delete;

 private:
  TdxBar* FBar;
  Boolean FWas;
};

}  // namespace

void TdxBarControl::StorePosition() {
  if (!FBar || FMoving || IsDestroying() || !HandleAllocated()) return;
  TdxBarManager* manager = GetOwnerBarManager();
  if (!manager || manager->InDestruction()) return;
  TStoringPositionScope storing(FBar);
  if (FDockingStyle == dsNone) {
    StoreFloatingPosition();
    return;
  }
  TdxDockControl* site = GetDockControl();
  if (!site || site->IsDestroyingWindows()) return;
  FBar->SetDockedDockingStyle(FDockingStyle);
  FBar->SetDockedDockControl(dynamic_cast<TdxBarDockControl*>(site));
  if (TdxDockCol* col = site->FindCol(this)) {
    TdxDockRow* row = col->GetRow();
    FBar->SetOneOnRow(row->GetColCount() == 1);
    FBar->SetRow(site->IndexOfRow(row));
    FBar->SetDockedLeft(GetLeft());
    FBar->SetDockedTop(GetTop());
  }
}

void TdxBarControl::StoreRowPosition() {
  if (!FBar || FMoving || IsDestroying() || !HandleAllocated() || FDockingStyle == dsNone) return;
  TdxBarManager* manager = GetOwnerBarManager();
  TdxDockControl* site = GetDockControl();
  if (!manager || manager->InDestruction() || !site || site->IsDestroyingWindows() || !site->FindCol(this)) return;
  TStoringPositionScope storing(FBar);
  if (IsVertical())
    FBar->SetDockedTop(GetTop());
  else
    FBar->SetDockedLeft(GetLeft());
}

void TdxBarControl::StoreFloatingPosition() {
  if (!FBar || !HandleAllocated()) return;
  TStoringPositionScope storing(FBar);
  RECT r{};
  GetWindowRect(GetHandle(), &r);
  FBar->SetFloatLeft(r.Left);
  FBar->SetFloatTop(r.Top);
  FBar->SetFloatClientWidth(GetClientWidth());
  FBar->SetFloatClientHeight(GetClientHeight());
}

// ---- Floating sizes

TSize TdxBarControl::CalcFloatingSize(Integer wantedWidth) {
  // The rows the links wrap into at that width; the window is as wide as its longest row.
  CreateShownControls();
  TSize size{GetMinWidth(dsNone), GetMinHeight(dsNone)};
  CalcMultiLineSize(false, wantedWidth, size, false);
  return size;
}

TSize TdxBarControl::CalcFloatingSize(TdxBarDockingStyle style, Integer wantedWidth) {
  if (style == dsNone || IsMultiLine()) return CalcFloatingSize(wantedWidth);
  CreateShownControls();
  if (style == dsLeft || style == dsRight) return TSize{GetMinWidth(style), CalcHeightForStyle(style)};
  return CalcLineSize(style, wantedWidth);
}

TSize TdxBarControl::CalcLineSize(TdxBarDockingStyle style, Integer wantedLength) {
  CreateShownControls();
  const Boolean vertical = style == dsLeft || style == dsRight;
  TSize size{GetMinWidth(style), GetMinHeight(style)};
  if (!FItemLinks || FItemLinks->GetAvailableItemCount() == 0) return size;
  Integer& sizeAlong = vertical ? size.cy : size.cx;
  Integer& sizeAcross = vertical ? size.cx : size.cy;
  const Integer mdi = GetMDIButtonsLength();
  const Integer mark = GetMarkAreaSize();
  const Integer length = std::max(wantedLength, sizeAlong) - mdi - mark;
  // One line of the given links: its length and the thickest of them; false when a link after
  // the first overflows the length (and `fitting` asks to stop there).
  auto measure = [&](const std::vector<TdxBarItemLink*>& links, Boolean fitting, Integer& along, Integer& across) {
    along = 0;
    across = 0;
    for (size_t i = 0; i < links.size(); ++i) {
      TdxBarItemControl* c = links[i]->GetControl();
      if (!c) continue;
      const Integer gap = links[i]->GetBeginGroup() && along > 0 ? GetBeginGroupSize() : 0;
      const Integer linkAlong = vertical ? c->CalcHeight() : c->CalcWidth();
      if (fitting && along > 0 && along + gap + linkAlong > length) return false;
      along += gap + linkAlong;
      across = std::max(across, vertical ? c->CalcWidth() : c->CalcHeight());
    }
    return true;
  };
  Integer along = 0, across = 0;
  Integer cut = -1;
  if (!SizesByRecentUse()) {
    measure(RecentCutLinks(-1), false, along, across);
  } else {
    // The most recently used links that fit in the line; the cut is set on the links only once,
    // so that the shown list is not rebuilt for every count tried.
    const Integer all = FItemLinks->GetCanVisibleItemCount();
    Integer fitted = 0;
    for (Integer count = 1; count <= all; ++count) {
      Integer a, b;
      if (!measure(RecentCutLinks(count), true, a, b)) break;
      fitted = count;
      along = a;
      across = b;
    }
    cut = fitted >= all ? -1 : fitted;
    FItemLinks->SetRecentItemCount(cut);
  }
  sizeAlong = std::max(sizeAlong, along + mark) + mdi;
  sizeAcross = across;
  if (mdi > 0) sizeAcross = std::max(sizeAcross, GetMDIButtonSize().cy);
  return size;
}

TSize TdxBarControl::CalcVerticalSize(Integer wantedHeight) {
  TSize size = CalcFloatingSize(CalcWidthForStyle(dsNone));
  // From one row, narrower one pixel at a time until the rows reach the height wanted: the first
  // layout at least that tall, or the narrowest the links allow.
  while (size.cy < wantedHeight) {
    const TSize next = CalcFloatingSize(size.cx - 1);
    if (next.cx >= size.cx) break;
    size = next;
  }
  return size;
}

void TdxBarControl::SizeLoop(Integer hitCode) {
  if (!FBar || FDockingStyle != dsNone || !HandleAllocated()) return;
  TRect borders;
  GetBorders(borders);
  const Integer horz = borders.Left + borders.Right, vert = borders.Top + borders.Bottom;
  RECT start{};
  GetWindowRect(GetHandle(), &start);
  POINT from{};
  GetCursorPos(&from);
  orv::TObjectLinkGuard alive(this);
  HWND window = GetHandle();
  SetCapture(window);
  auto apply = [&](POINT p) {
    TRect r{start.Left, start.Top, start.Right, start.Bottom};
    const Integer dx = p.X - from.X, dy = p.Y - from.Y;
    TSize size;
    switch (hitCode) {
      case HTLEFT:
      case HTRIGHT: {
        const Integer wanted = (hitCode == HTLEFT ? r.Width() - dx : r.Width() + dx) - horz;
        size = CalcFloatingSize(wanted);
        if (hitCode == HTLEFT) r.Left = r.Right - (size.cx + horz); else r.Right = r.Left + size.cx + horz;
        r.Bottom = r.Top + size.cy + vert;
        break;
      }
      default: {
        const Integer wanted = (hitCode == HTTOP ? r.Height() - dy : r.Height() + dy) - vert;
        size = CalcVerticalSize(wanted);
        r.Right = r.Left + size.cx + horz;
        if (hitCode == HTTOP) r.Top = r.Bottom - (size.cy + vert); else r.Bottom = r.Top + size.cy + vert;
        break;
      }
    }
    if (r.Top < -15) r = TRect{r.Left, -15, r.Right, -15 + r.Height()};
    FBar->SetFloatClientWidth(size.cx);
    SetWindowPos(window, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  };
  try {
    MSG msg{};
    // A window freed or hidden by the program meanwhile (a handler run while waiting) lives on
    // until this loop returns, but without its bar: the sizing ends with it.
    auto sizing = [&] { return alive.Alive() && !IsDestroying() && FBar && GetCapture() == window; };
    while (sizing()) {
      if (!GetBarLoopMessage(msg, sizing) || !sizing()) break;
      if (msg.message == WM_MOUSEMOVE) {
        POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        if (msg.hwnd) ::ClientToScreen(msg.hwnd, &p);
        apply(p);
        continue;
      }
      if (msg.message == WM_LBUTTONUP) break;
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        SetWindowPos(window, nullptr, start.Left, start.Top, start.Right - start.Left, start.Bottom - start.Top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (...) {
    if (GetCapture() == window) ReleaseCapture();
    throw;
  }
  if (GetCapture() == window) ReleaseCapture();
  if (alive.Alive() && !IsDestroying()) StorePosition();
}

// ---- Hit test

Integer TdxBarControl::HitTest(const TPoint& screenPoint, Integer systemCode) {
  RECT window{};
  GetWindowRect(GetHandle(), &window);
  TRect borders;
  GetBorders(borders);
  const TPoint local{screenPoint.X - window.Left, screenPoint.Y - window.Top};
  const TPoint p{local.X - borders.Left, local.Y - borders.Top};
  const TRect client = GetClientRect();
  const Boolean inClient = IsInRect(client, p);
  const Boolean customizing = InCustomizingMode();
  auto pressable = [&] {
    TdxBarItemControl* control = inClient ? GetItemControlAtPos(p) : nullptr;
    return control && (customizing || control->CanPress());
  };
  auto remember = [&](Integer code, Integer answer) {
    FLastHitCode = code;
    return answer;
  };
  if (FDockingStyle == dsNone) {
    if (!inClient) {
      TdxBarPainter* painter = GetPainter();
      const Integer fw = painter ? painter->GetFloatingFrameWidth() : 3;
      const Integer fh = painter ? painter->GetFloatingFrameHeight() : 3;
      const Integer w = window.Right - window.Left, h = window.Bottom - window.Top;
      // Only the four sides size the toolbar: its corners give no sizing code.
      if (local.Y < fh) return remember(HTTOP, HTTOP);
      if (local.X >= w - fw) return remember(HTRIGHT, HTRIGHT);
      if (local.Y >= h - fh) return remember(HTBOTTOM, HTBOTTOM);
      if (local.X < fw) return remember(HTLEFT, HTLEFT);
    }
    if (!customizing && IsMarkVisible() && IsInRect(GetMarkRect(), p)) return remember(HTCLIENT, HTCLIENT);
    if (inClient && GetMDIButtonAtPos(p) >= 0) return remember(HTCLIENT, HTCLIENT);
    if (HasCloseButton() && IsInRect(GetCloseButtonRect(), local)) {
      // The system is told only when the look's frame hit-tests like the system's own.
      TdxBarPainter* painter = GetPainter();
      return remember(HTCLOSE, painter && painter->UsesSizingBorderHitTest() ? HTCLOSE : HTCLIENT);
    }
    if (pressable()) return remember(HTCLIENT, HTCLIENT);
    return remember(HTCAPTION, HTCLIENT);
  }
  // Docked: the toolbar answers HTCLIENT everywhere, so that the system never moves it; what a
  // press does is decided by the remembered code.
  if (pressable()) return remember(HTCLIENT, HTCLIENT);
  const Boolean beforeClient = IsVertical() ? p.Y < 0 : p.X < 0;
  if (!beforeClient && IsMarkVisible() && IsInRect(GetMarkRect(), p)) return remember(HTCLIENT, HTCLIENT);
  if (!beforeClient && GetMDIButtonAtPos(p) >= 0) return remember(HTCLIENT, HTCLIENT);
  // The size grip, right of the client area at its bottom, is the form's sizing corner.
  if (TdxBarPainter* painter = GetPainter(); FSizeGripShown && painter) {
    TSize grip;
    painter->GetSizeGripSize(GetOwnerBarManager(), grip);
    if (p.X >= client.Right && p.X < client.Right + grip.cx && p.Y >= client.Bottom - grip.cy && p.Y < client.Bottom)
      return remember(HTBOTTOMRIGHT, HTBOTTOMRIGHT);
  }
  (void)systemCode;
  return remember(HTCAPTION, HTCLIENT);
}

void TdxBarControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // A right press lets go of a mouse the toolbar held for a left one.
  if (button == mbRight && HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  // A floating toolbar pressed brings its manager's form to the front when floating bars stay
  // while that form is inactive.
  if (button == mbLeft && FDockingStyle == dsNone && !IsPopup()) {
    orv::TObjectLinkGuard alive(this);
    ActivateOwnerForm();
    if (!alive.Alive()) return;
  }
  const Boolean onCaptionButton = button == mbLeft && HasCaptionButtons() &&
                                  FBar->GetCaptionButtons()->ButtonAtPoint(ClientToWindow(TPoint{x, y})) >= 0;
  if (button == mbLeft && !InCustomizingMode()) {
    const TPoint point{x, y};
    TdxBarPainter* painter = GetPainter();
    // A double click on the mark toggles its popup as a press does.
    if (IsMarkVisible() && IsInRect(GetMarkRect(), point)) {
      if (painter && painter->AllowsQuickCustomizing()) SetMarkState(FMarkState == 2 ? 1 : 2);
      return;
    }
    if (PressMDIButton(point)) return;
    if (FLastHitCode == HTCAPTION && !shift.Contains(ssDouble) && !onCaptionButton) {
      if (TdxBarManager* manager = GetOwnerBarManager())
        if (manager->GetBars()) manager->GetBars()->MoveBarControl(this);
      return;
    }
  }
  const Integer hitCode = FLastHitCode;
  const Boolean onItem = GetItemControlAtPos(TPoint{x, y}) != nullptr;
  orv::TObjectLinkGuard self(this);
  inherited::MouseDown(button, shift, x, y);
  // While the bars are customized the press has selected the toolbar; its grip or an empty spot
  // still moves it.
  if (self.Alive() && button == mbLeft && InCustomizingMode() && hitCode == HTCAPTION && !onItem &&
      !shift.Contains(ssDouble) && !onCaptionButton) {
    if (TdxBarManager* manager = GetOwnerBarManager())
      if (!manager->IsDesigning() && manager->GetBars()) manager->GetBars()->MoveBarControl(this);
    return;
  }
  // A press the window took for the system's part of the frame (the close button, a button of
  // the caption) goes to it.
  if (self.Alive() && button == mbLeft && !InCustomizingMode() && !onItem && (hitCode == HTCLOSE || onCaptionButton) &&
      HandleAllocated()) {
    POINT cursor{};
    GetCursorPos(&cursor);
    SendMessage(GetHandle(), WM_NCLBUTTONDOWN, WPARAM(hitCode), MAKELPARAM(cursor.X, cursor.Y));
    return;
  }
}

// ---- Resizing an item while customizing

TdxBarItemControl* TdxBarControl::GetSizingItemControl() const {
  return FSizingItemControl ? dynamic_cast<TdxBarItemControl*>(FSizingItemControl->Ref) : nullptr;
}

Boolean TdxBarControl::IsPointerOverSizingZone() {
  TdxBarManager* manager = GetOwnerBarManager();
  TdxBarItemControl* selected = manager ? manager->GetSelectedItem() : nullptr;
  if (!selected || selected->GetParent() != this || !HandleAllocated()) return false;
  POINT cursor{};
  GetCursorPos(&cursor);
  return selected->IsSizingPoint(ScreenToClient(TPoint{cursor.X, cursor.Y}));
}

void TdxBarControl::StartItemDrag(const TPoint& point, TdxBarItemLink* link, Boolean pressedOnSelected) {
  // Only the control selected before the press can be sized: the first press selects it (and
  // may drag it), a later one on its edge sizes it.
  TdxBarManager* manager = GetOwnerBarManager();
  TdxBarItemControl* selected = manager ? manager->GetSelectedItem() : nullptr;
  if (!pressedOnSelected || !selected || selected->GetParent() != this || !selected->IsSizingPoint(point)) {
    inherited::StartItemDrag(point, link, pressedOnSelected);
    return;
  }
  ReleaseObjectLink(FSizingItemControl);
  FSizingItemControl = CreateObjectLink(selected);
  selected->StartSizing(point);
  if (!GetSizingItemControl() || !HandleAllocated()) {
    ReleaseObjectLink(FSizingItemControl);
    return;
  }
  SetCapture(GetHandle());
  ::SetCursor(GetEditSizingCursor());
}

void TdxBarControl::FinishItemSizing(Boolean apply) {
  if (!FSizingItemControl) return;
  // Forgotten first: the new width rebuilds the window's controls, and letting the mouse go
  // reports a lost capture, which must not end the sizing twice.
  TdxBarItemControl* control = GetSizingItemControl();
  ReleaseObjectLink(FSizingItemControl);
  orv::TObjectLinkGuard self(this);
  if (control) control->FinishSizing(apply);
  if (self.Alive() && HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
}

void TdxBarControl::OpenItemContext(TdxBarItemControl* control) {
  if (InCustomizingMode()) {
    inherited::OpenItemContext(control);
    return;
  }
  if (TdxBarManager* manager = GetOwnerBarManager(); manager && !manager->IsDesigning())
    GetBarDesignController()->ShowToolbarsMenu(manager);
}

void TdxBarControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  // A control being resized takes the moves until it is let go; nothing else is hot or
  // selected meanwhile.
  if (FSizingItemControl) {
    if (TdxBarItemControl* control = GetSizingItemControl())
      control->DoSizing(TPoint{x, y});
    else
      FinishItemSizing(false);
    return;
  }
  // A held button of a maximized child takes the moves until it is let go.
  if (TrackMDIButtons(TPoint{x, y})) return;
  // The mark lights up under the pointer only while no bar window is active (a menu of the bar
  // open, a toolbar in keyboard mode) and the pointer is over this window.
  TdxBarPainter* painter = GetPainter();
  if (!FMoving && FMarkState != 2 && painter && painter->AllowsQuickCustomizing() && IsMarkVisible() &&
      !InCustomizingMode() && !ActiveBarControlOf() && !IsMouseOutside(false)) {
    const Integer state = IsInRect(GetMarkRect(), TPoint{x, y}) ? 1 : 0;
    if (state != FMarkState) SetMarkState(state);
  }
  inherited::MouseMove(shift, x, y);
}

Boolean TdxBarControl::IsMouseOutside(Boolean checkLastPosition) {
  if (inherited::IsMouseOutside(checkLastPosition)) return true;
  // A docked toolbar stays cold while its form is inactive, unless the active window lies
  // inside the form; another form or another program being active leaves it cold.
  TdxBarManager* manager = GetOwnerBarManager();
  if (FDockingStyle != dsNone && manager && !manager->IsOwnerFormActive()) {
    TWinControl* owner = manager->GetOwnerControl();
    const HWND ownerWindow = owner && owner->HandleAllocated() ? owner->GetHandle() : nullptr;
    const HWND active = GetActiveWindow();
    if (!ownerWindow || !active || (active != ownerWindow && !IsChild(ownerWindow, active))) return true;
  }
  return false;
}

// ==== Toolbar: the "More Buttons" mark ========================================================

Boolean TdxBarControl::IsMarkVisible() {
  if (!FBar || !FBar->GetShowMark() || IsPopup()) return false;
  if (FTruncated) return true;
  TdxBarPainter* painter = GetPainter();
  return painter && painter->AllowsQuickCustomizing() && FBar->GetAllowQuickCustomizing();
}

Integer TdxBarControl::GetMarkAreaSize() {
  if (!IsMarkVisible()) return 0;
  TdxBarPainter* painter = GetPainter();
  return painter ? painter->GetMarkSize(this) : 11;
}

TRect TdxBarControl::GetMarkRect() {
  TRect rect;
  if (GetMarkAreaSize() == 0) return rect;
  if (TdxBarPainter* painter = GetPainter()) painter->GetMarkRectForBar(this, rect);
  return rect;
}

void TdxBarPainter::CalcMarkRect(TdxBarControl* toolbar, TRect& rect) {
  const Integer size = toolbar->GetMarkAreaSize();
  const TRect client = toolbar->GetClientRect();
  const TdxBarDockingStyle style = toolbar->GetDockingStyle();
  if (style == dsLeft || style == dsRight) {
    rect = TRect{0, client.Height() - size, client.Width(), client.Height()};
  } else if (style != dsNone) {
    rect = TRect{client.Width() - size, 0, client.Width(), client.Height()};
  } else {
    // The caption's own button: a square at the caption's right end, before the close button.
    TRect borders;
    toolbar->GetBorders(borders);
    const TRect caption = toolbar->GetCaptionRect();
    const TRect c{caption.Left - borders.Left, caption.Top - borders.Top, caption.Right - borders.Left,
                  caption.Bottom - borders.Top};
    rect = TRect{c.Right - c.Height(), c.Top, c.Right, c.Bottom};
    if (toolbar->HasCloseButton()) {
      const Integer shift = GetSmallCaptionHeight() + 1;
      rect = TRect{rect.Left - shift, rect.Top, rect.Right - shift, rect.Bottom};
    }
    rect.Left = std::max(rect.Left, c.Left);
  }
}

void TdxBarPainter::GetMarkRectForBar(TdxBarControl* toolbar, TRect& rect) { CalcMarkRect(toolbar, rect); }

TRect TdxBarControl::GetMarkWindowRect() {
  TRect borders;
  GetBorders(borders);
  const TRect r = GetMarkRect();
  return TRect{r.Left + borders.Left, r.Top + borders.Top, r.Right + borders.Left, r.Bottom + borders.Top};
}

Boolean TdxBarControl::ShowsCaptionMarkButton() {
  return FDockingStyle == dsNone && HasFloatingCaption() && IsMarkVisible();
}

TRect TdxBarControl::GetMarkScreenRect() {
  TRect r = GetMarkRect();
  if (!HandleAllocated()) return r;
  POINT a{r.Left, r.Top}, b{r.Right, r.Bottom};
  ::ClientToScreen(GetHandle(), &a);
  ::ClientToScreen(GetHandle(), &b);
  return TRect{a.X, a.Y, b.X, b.Y};
}

void TdxBarControl::FillMarkPopup(TdxBarItemLinks* links) {
  if (!FItemLinks || !links) return;
  for (Integer i = 0; i < FItemLinks->GetAvailableItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->GetAvailableItem(i);
    if (!link->GetItem()) continue;
    const Boolean shown = link->GetControl() && !RectIsEmpty(link->GetItemRect()) && HasItemControl(link->GetControl());
    if (shown) continue;
    // The copy shows the link as the user set it up and counts its uses for the toolbar's link.
    TdxBarItemLink* copy = links->Add();
    if (!copy) continue;
    copy->Assign(link);
    copy->SetSourceItemLink(link);
    copy->SetBeginGroup(link->GetBeginGroup() && links->GetCount() > 1);
  }
  // The "Add or Remove Buttons" entry, in a group of its own, where the bar lets the user
  // customize the toolbar from its mark.
  if (FBar) AddQuickCustomizationItem(FBar, links);
}

void TdxBarControl::SetMarkState(Integer value) {
  if (InCustomizingMode() || FMarkState == value) return;
  const Integer old = FMarkState;
  FMarkState = value;
  if (HandleAllocated()) KillTimer(GetHandle(), kMarkTimerID);
  TdxBarManager* manager = GetOwnerBarManager();
  orv::TObjectLinkGuard alive(this);
  if (TdxBarQuickControl* old = FQuickControl) {
    FQuickControl = nullptr;
    old->FParentToolbar = nullptr;
    if (!old->IsDestroying()) old->Free();
    if (!alive.Alive()) return;
  }
  if (value == 2 && manager) {
    // The popup lists the links the toolbar has no room for, under the mark.
    if (HandleAllocated()) RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    auto* quick = new TdxBarQuickControl(this);
    FQuickControl = quick;
    if (quick->GetItemLinks()) FillMarkPopup(quick->GetItemLinks());
    quick->PopupAt(GetMarkScreenRect());
    if (!alive.Alive()) return;
    PlayMenuSound(msPopup);
  }
  // The hot mark says what it is for; going back to normal takes that hint away unless an item
  // is selected, whose own hint stands.
  if (value == 1 && FDockingStyle == dsNone && HandleAllocated()) {
    // The mark of a floating toolbar stands in its caption, beside the sizing border: the pointer
    // may go onto the frame, where no client move reports it, without leaving the window.
    SetTimer(GetHandle(), kMarkTimerID, 50, nullptr);
  }
  if (manager && value == 1) {
    manager->ActivateHint(true, GetLocalizedResourceString(&dxSBAR_MOREBUTTONS), this);
    if (!alive.Alive()) return;
  } else if (manager && value == 0 && !GetSelectedItemControl()) {
    manager->HideHint();
    if (!alive.Alive()) return;
  }
  // Lighting up fades in and going dark fades out, where the look fades (a pressed mark does not).
  if (FMarkFadingHelper && CanFadeMark()) {
    if (old == 1)
      FMarkFadingHelper->FadeOut();
    else if (old == 0)
      FMarkFadingHelper->FadeIn();
  }
  InvalidateMark();
}

void TdxBarControl::CheckHotMark() {
  if (HandleAllocated()) KillTimer(GetHandle(), kMarkTimerID);
  if (FMarkState != 1) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  const TRect mark = GetMarkScreenRect();
  if (!HandleAllocated() || !IsWindowVisible(GetHandle()) || !IsInRect(mark, TPoint{cursor.X, cursor.Y})) {
    SetMarkState(0);
    return;
  }
  SetTimer(GetHandle(), kMarkTimerID, 50, nullptr);
}

void TdxBarControl::SetMarkKeyboardSelected(Boolean value) {
  if (FMarkKeyboardSelected == value) return;
  FMarkKeyboardSelected = value;
  InvalidateMark();
}

Boolean TdxBarControl::CanFadeMark() {
  TdxBarPainter* painter = GetPainter();
  return painter && painter->SupportsFading() && GetFader();
}

void TdxBarControl::InvalidateMark() {
  if (TdxBarPainter* painter = GetPainter())
    painter->InvalidateMark(this);
  else
    InvalidateMarkArea();
}

void TdxBarControl::InvalidateMarkArea() {
  if (!HandleAllocated()) return;
  const TRect r = GetMarkRect();
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  if (FDockingStyle != dsNone) {
    InvalidateRect(GetHandle(), &rect, FALSE);
    return;
  }
  // The caption's button is redrawn at once: it stands in the frame, outside the client area.
  TdxBarPainter* painter = GetPainter();
  if (!painter || !ShowsCaptionMarkButton()) return;
  HDC dc = GetWindowDC(GetHandle());
  painter->DrawCaptionMarkButton(this, dc, GetMarkWindowRect());
  ReleaseDC(GetHandle(), dc);
}

void TdxBarControl::DrawMark(HDC dc) {
  if (FDockingStyle == dsNone || !IsMarkVisible()) return;
  TdxBarPainter* painter = GetPainter();
  if (!painter) return;
  const TRect rect = GetMarkRect();
  if (RectIsEmpty(rect)) return;
  painter->DrawMark(this, dc, GetBackgroundBrush(), rect);
  ExcludeClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

// ==== Painter: the mark and its glyphs ========================================================

void TdxBarPainter::InvalidateMark(TdxBarControl* toolbar) { toolbar->InvalidateMarkArea(); }

void TdxBarPainter::DrawMark(TdxBarControl* toolbar, HDC dc, HBRUSH brush, const TRect& rect) {
  // While the mark fades, the fader's current frame stands for its background.
  TdxBarControlMarkFadingHelper* fading = toolbar->GetMarkFadingHelper();
  if (fading && !fading->IsIdle())
    fading->DrawFadingFrame(dc, rect);
  else
    DrawMarkBackground(toolbar, dc, brush, toolbar->GetMarkState(), rect);
  DrawMarkGlyphs(toolbar, dc, rect);
}

void TdxBarPainter::DrawMarkGlyphs(TdxBarControl* toolbar, HDC dc, const TRect& rect) {
  TdxBar* bar = toolbar->GetBar();
  if (AllowsQuickCustomizing() && bar && bar->GetAllowQuickCustomizing()) {
    const TColor color = TColor(GetSysColor(GetMarkGlyphColor(toolbar)));
    if (!toolbar->IsVertical()) {
      const Integer x = rect.Left + 3, y = rect.Bottom - 7 + (IsCompactHeight(toolbar, rect) ? 1 : 0);
      const TPoint points[] = {{x, y}, {x + 4, y}, {x + 2, y + 2}};
      FillPolygonWithColors(dc, points, 3, color, color);
    } else {
      const Integer x = rect.Left + 5, y = rect.Top + 3;
      const TPoint points[] = {{x, y}, {x, y + 4}, {x - 2, y + 2}};
      FillPolygonWithColors(dc, points, 3, color, color);
    }
  }
  if (toolbar->IsTruncated()) {
    const Integer start = toolbar->IsVertical() ? rect.Top : rect.Left;
    DrawMarkChevrons(toolbar, dc, start + 2, rect);
    DrawMarkChevrons(toolbar, dc, start + 6, rect);
  }
}

// ==== Toolbar: the buttons of a maximized child ===============================================

namespace {

// Who holds an MDI button down or has one under the pointer: one toolbar of the program at a
// time. While pressing, `Hot` tells whether the pointer is over the pressed button.
struct TMDIButtonTracking {
  TdxBarControl* Toolbar = nullptr;
  Boolean Pressing = false;
  Integer PressedKind = -1;
  Boolean Hot = false;
  Integer HotKind = -1;
};
TMDIButtonTracking gMDIButtons;

constexpr WPARAM kMDIButtonCommands[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};

}  // namespace

Boolean TdxBarControl::ShowsMDISystemMenu() {
  TdxBarManager* manager = GetOwnerBarManager();
  if (!IsMainMenu() || !manager || !manager->IsMDIChildMaximized()) return false;
  HWND child = GetActiveMDIChildWindow();
  return child && GetSystemMenu(child, FALSE);
}

Boolean TdxBarControl::IsMDIButtonEnabled(Integer kind) {
  if (kind == 1 || !ShowsMDISystemMenu()) return kind >= 0 && kind <= 2;
  HMENU menu = GetSystemMenu(GetActiveMDIChildWindow(), FALSE);
  const UINT state = menu ? GetMenuState(menu, UINT(kMDIButtonCommands[kind]), MF_BYCOMMAND) : 0;
  return state == UINT(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

Boolean TdxBarControl::HasMDIButtons() {
  if (ShowsMDISystemMenu()) return true;
  TdxBarManager* manager = GetOwnerBarManager();
  return IsMainMenu() && manager && manager->GetShowCloseButton();
}

TSize TdxBarControl::GetMDIButtonSize() {
  return TSize{GetSystemMetrics(SM_CXMENUSIZE) - 2, GetSystemMetrics(SM_CYMENUSIZE) - 4};
}

Integer TdxBarControl::GetMDIButtonsLength() {
  if (!HasMDIButtons()) return 0;
  const Integer size = GetMDIButtonSize().cx;
  return ShowsMDISystemMenu() ? 3 * size + 2 : size;
}

TRect TdxBarControl::GetMDIButtonRect(Integer kind) {
  if (kind < 0 || kind > 2 || !HasMDIButtons()) return TRect();
  const Boolean systemMenu = ShowsMDISystemMenu();
  if (!systemMenu && kind != 2) return TRect();
  // Computed along and across the bar, then turned for a vertical bar.
  const TSize size = GetMDIButtonSize();
  const TRect client = GetClientRect();
  const Boolean vertical = IsVertical();
  const Integer line = (vertical ? client.Height() : client.Width()) - (FDockingStyle != dsNone ? GetMarkAreaSize() : 0);
  const Integer thickness = vertical ? client.Width() : client.Height();
  const Integer along =
      systemMenu ? line + kind * size.cx - GetMDIButtonsLength() + (kind == 2 ? 2 : 0) : line - size.cx;
  Integer across = (thickness - size.cy) / 2;
  if (IsMultiLine()) {
    // At the far edge when the last row leaves that band free (the buttons have a band of their
    // own below it), else centred in the last row.
    across = thickness - size.cy;
    TdxBarItemLink* last = nullptr;
    for (Integer i = 0; FItemLinks && i < FItemLinks->GetVisibleItemCount(); ++i)
      if (!RectIsEmpty(FItemLinks->GetVisibleItem(i)->GetItemRect())) last = FItemLinks->GetVisibleItem(i);
    if (last) {
      const TRect r = last->GetItemRect();
      const Integer row = last->GetRowThickness();
      const Integer rowStart =
          vertical ? client.Width() - r.Right - (row - r.Width()) / 2 : r.Top - (row - r.Height()) / 2;
      if (rowStart + row + size.cy > thickness) across = thickness - row + (row - size.cy) / 2;
    }
  }
  if (!vertical) return TRect{along, across, along + size.cx, across + size.cy};
  // Columns of a multi-line vertical bar stand from the right edge.
  const Integer left = IsMultiLine() ? thickness - across - size.cy : across;
  return TRect{left, along, left + size.cy, along + size.cx};
}

Integer TdxBarControl::GetMDIButtonDrawState(Integer kind) {
  if (!IsMDIButtonEnabled(kind)) return 1;
  if (gMDIButtons.Toolbar != this) return 0;
  if (gMDIButtons.Pressing) return gMDIButtons.PressedKind == kind ? (gMDIButtons.Hot ? 4 : 3) : 0;
  return gMDIButtons.HotKind == kind ? 2 : 0;
}

Integer TdxBarControl::GetMDIButtonAtPos(const TPoint& point) {
  if (!HasMDIButtons()) return -1;
  for (Integer kind = ShowsMDISystemMenu() ? 0 : 2; kind < 3; ++kind)
    if (IsInRect(GetMDIButtonRect(kind), point)) return kind;
  return -1;
}

void TdxBarControl::InvalidateMDIButtons() {
  if (!HandleAllocated() || IsDestroying()) return;
  for (Integer kind = 0; kind < 3; ++kind) {
    const TRect r = GetMDIButtonRect(kind);
    if (RectIsEmpty(r)) continue;
    RECT rect{r.Left, r.Top, r.Right, r.Bottom};
    InvalidateRect(GetHandle(), &rect, FALSE);
  }
}

void TdxBarControl::DrawMDIButtons(HDC dc) {
  TdxBarPainter* painter = GetPainter();
  if (!painter || !HasMDIButtons()) return;
  for (Integer kind = ShowsMDISystemMenu() ? 0 : 2; kind < 3; ++kind) {
    const TRect r = GetMDIButtonRect(kind);
    if (RectIsEmpty(r)) continue;
    // While a button fades, the fader's current frame stands for it.
    if (FMDIButtonFadingHelpers[kind] && !FMDIButtonFadingHelpers[kind]->IsIdle())
      FMDIButtonFadingHelpers[kind]->DrawFadingFrame(dc, r);
    else
      painter->DrawMDIChildButton(this, kind, r, dc, GetMDIButtonDrawState(kind));
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  }
}

void TdxBarControl::SetMDIButtonHot(Integer kind) {
  const Integer old = gMDIButtons.Toolbar == this ? gMDIButtons.HotKind : -1;
  if (old == kind) return;
  if (gMDIButtons.Toolbar && gMDIButtons.Toolbar != this) gMDIButtons.Toolbar->CancelMDIButtonPress(false);
  gMDIButtons.Toolbar = this;
  gMDIButtons.HotKind = kind;
  gMDIButtons.Hot = kind >= 0;
  if (old >= 0 && FMDIButtonFadingHelpers[old]) FMDIButtonFadingHelpers[old]->FadeOut();
  if (kind >= 0 && FMDIButtonFadingHelpers[kind]) FMDIButtonFadingHelpers[kind]->FadeIn();
  InvalidateMDIButtons();
}

void TdxBarControl::CancelMDIButtonPress(Boolean onlyWhenPointerAway) {
  if (gMDIButtons.Toolbar != this) return;
  if (onlyWhenPointerAway && HandleAllocated()) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(GetHandle(), &cursor);
    const Integer under = GetMDIButtonAtPos(TPoint{cursor.X, cursor.Y});
    if (under >= 0 && under == (gMDIButtons.Pressing ? gMDIButtons.PressedKind : gMDIButtons.HotKind)) return;
  }
  const Boolean pressing = gMDIButtons.Pressing;
  gMDIButtons = TMDIButtonTracking();
  if (pressing) {
    SetMDIButtonPressed(false);
    if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  }
  InvalidateMDIButtons();
}

void TdxBarControl::MDIButtonsChanged() {
  CancelMDIButtonPress(false);
  if (IsDestroying() || !HandleAllocated()) return;
  if (!RebuildAndFit()) Resize();
  Invalidate();
}

// A press on a button holds it down under the capture; a release over it runs it.
Boolean TdxBarControl::PressMDIButton(const TPoint& point) {
  const Integer kind = InCustomizingMode() ? -1 : GetMDIButtonAtPos(point);
  if (kind < 0 || !IsMDIButtonEnabled(kind)) return false;
  if (gMDIButtons.Toolbar && gMDIButtons.Toolbar != this) gMDIButtons.Toolbar->CancelMDIButtonPress(false);
  gMDIButtons = TMDIButtonTracking{this, true, kind, true, kind};
  SetMDIButtonPressed(true);
  InvalidateMDIButtons();
  SetCapture(GetHandle());
  return true;
}

Boolean TdxBarControl::TrackMDIButtons(const TPoint& point) {
  if (gMDIButtons.Toolbar == this && gMDIButtons.Pressing) {
    const Boolean hot = GetMDIButtonAtPos(point) == gMDIButtons.PressedKind;
    if (hot != gMDIButtons.Hot) {
      gMDIButtons.Hot = hot;
      InvalidateMDIButtons();
    }
    return true;
  }
  if (HasMDIButtons() && !InCustomizingMode()) {
    const Integer kind = GetMDIButtonAtPos(point);
    SetMDIButtonHot(kind >= 0 && IsMDIButtonEnabled(kind) ? kind : -1);
  }
  return false;
}

void TdxBarControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == mbLeft && FSizingItemControl) {
    orv::TObjectLinkGuard self(this);
    FinishItemSizing(true);
    if (self.Alive()) inherited::MouseUp(button, shift, x, y);
    return;
  }
  if (button == mbLeft && gMDIButtons.Toolbar == this && gMDIButtons.Pressing) {
    const Integer kind = gMDIButtons.PressedKind;
    const Boolean over = GetMDIButtonAtPos(TPoint{x, y}) == kind;
    CancelMDIButtonPress(false);
    if (over) {
      orv::TObjectLinkGuard self(this);
      if (ShowsMDISystemMenu()) {
        if (HWND child = GetActiveMDIChildWindow()) SendMessage(child, WM_SYSCOMMAND, kMDIButtonCommands[kind], 0);
      } else if (TdxBarManager* manager = GetOwnerBarManager()) {
        manager->DoCloseButtonClick();
      }
      if (!self.Alive()) return;
    }
  }
  inherited::MouseUp(button, shift, x, y);
}

void TdxBarControl::DoMouseMove(TShiftState shift, const TPoint& point, TdxBarItemControl* control) {
  // While a button of the caption holds the mouse, its own loop decides how it looks.
  if (!FTrackingCaptionButton) {
    const TPoint local = ClientToWindow(point);
    if (HasCaptionButtons()) FBar->GetCaptionButtons()->UpdateButtonStates(local, false);
    // The close button lights up under the pointer in the looks that track it, while no bar
    // window has the keyboard.
    TdxBarPainter* painter = GetPainter();
    if (!ActiveBarControlOf() && HasCloseButton() && painter && painter->SupportsHotTracking())
      SetCloseButtonState(IsInRect(GetCloseButtonRect(), local) ? 1 : 0);
  }
  inherited::DoMouseMove(shift, point, control);
}

void TdxBarControl::DoMouseLeave() {
  orv::TObjectLinkGuard self(this);
  inherited::DoMouseLeave();
  if (!self.Alive()) return;
  // The pointer gone, a mark it lit goes dark, also when the leave is only noticed by the watch
  // of the window the pointer went to.
  if (FMarkState == 1) {
    SetMarkState(0);
    if (!self.Alive()) return;
  }
  if (!FTrackingCaptionButton) {
    if (HasCaptionButtons()) {
      TdxBarCaptionButtons* buttons = FBar->GetCaptionButtons();
      for (Integer i = 0; i < buttons->GetCount(); ++i)
        if (buttons->GetButton(i)->GetEnabled()) buttons->GetButton(i)->SetState(TdxBarCaptionButton::bsNormal);
    }
    if (!FActive) SetCloseButtonState(0);
  }
  if (FActive || gMDIButtons.Toolbar != this) return;
  if (gMDIButtons.Pressing) {
    if (gMDIButtons.Hot) {
      gMDIButtons.Hot = false;
      InvalidateMDIButtons();
    }
  } else {
    SetMDIButtonHot(-1);
  }
}

// ==== Toolbar: the close button and the caption's buttons =====================================

TPoint TdxBarControl::ClientToWindow(const TPoint& point) {
  TRect borders;
  GetBorders(borders);
  return TPoint{point.X + borders.Left, point.Y + borders.Top};
}

TCustomdxBarControl* TdxBarControl::ActiveBarControlOf() {
  return BarHookServices().GetActiveBarControl ? BarHookServices().GetActiveBarControl() : nullptr;
}

Boolean TdxBarControl::HasCaptionButtons() { return FBar && FBar->HasCaptionButtons(); }

Boolean TdxBarControl::IsNotBlockedByPopup() {
  if (!HandleAllocated()) return true;
  for (Integer i = 0; i < GetOpenPopupCount(); ++i) {
    TcxCustomPopupWindow* popup = GetOpenPopup(i);
    auto* owner = popup ? dynamic_cast<TWinControl*>(popup->GetOwnerControl()) : nullptr;
    if (owner && owner->HandleAllocated() &&
        (owner->GetHandle() == GetHandle() || IsChild(GetHandle(), owner->GetHandle())))
      return false;
  }
  return true;
}

void TdxBarControl::CloseParentMark() {
  if (auto* parent = dynamic_cast<TdxBarControl*>(GetParentBarControl())) parent->SetMarkState(0);
}

void TdxBarControl::ClickCaptionButton(Integer index) {
  orv::TObjectLinkGuard self(this);
  if (IsNotBlockedByPopup() && FMarkState == 2) SetMarkState(0);
  if (!self.Alive()) return;
  TdxBar* bar = FBar;
  if (auto* quick = dynamic_cast<TdxBarQuickControl*>(this)) bar = quick->GetPopupSourceBar();
  if (!bar || index < 0 || index >= bar->GetCaptionButtons()->GetCount()) return;
  bar->GetCaptionButtons()->GetButton(index)->Click();
}

void TdxBarControl::SetCloseButtonState(Integer value) {
  if (FCloseButtonState == value) return;
  FCloseButtonState = value;
  if (HandleAllocated() && HasCloseButton()) SendMessage(GetHandle(), WM_NCPAINT, 1, 0);
}

void TdxBarControl::ActivateOwnerForm() {
  TdxBarManager* manager = GetOwnerBarManager();
  if (!manager || manager->GetHideFloatingBarsWhenInactive()) return;
  TWinControl* owner = manager->GetOwnerControl();
  if (owner && owner->HandleAllocated()) ActivateTopWindowOf(owner->GetHandle());
}

Boolean TdxBarControl::TrackCaptionButtonPress(const TPoint& screenPoint) {
  if (!HandleAllocated()) return false;
  // The press takes the keyboard from the toolbar first (unless a popup of an item holds it).
  orv::TObjectLinkGuard self(this);
  if (IsNotBlockedByPopup() && IsActive()) SetActive(false);
  if (!self.Alive() || IsDestroying() || !HandleAllocated()) return true;
  HWND window = GetHandle();
  RECT bounds{};
  GetWindowRect(window, &bounds);
  // -2 the close button, else the index of an enabled caption button; -1 neither.
  auto buttonAt = [&](POINT screen) -> Integer {
    const TPoint p{screen.X - bounds.Left, screen.Y - bounds.Top};
    if (HasCloseButton() && IsInRect(GetCloseButtonRect(), p)) return -2;
    return HasCaptionButtons() ? FBar->GetCaptionButtons()->ButtonAtPoint(p) : -1;
  };
  const Integer pressed = buttonAt(POINT{screenPoint.X, screenPoint.Y});
  if (pressed == -1) return false;
  ActivateOwnerForm();
  if (!self.Alive() || !HandleAllocated()) return true;
  // The pressed caption button, while the bar still has it.
  auto captionButton = [&]() -> TdxBarCaptionButton* {
    if (pressed < 0 || !FBar) return nullptr;
    TdxBarCaptionButtons* buttons = FBar->GetCaptionButtons();
    return pressed < buttons->GetCount() ? buttons->GetButton(pressed) : nullptr;
  };
  // Pressed while the pointer is over it; elsewhere the close button is hot, a caption button
  // normal.
  auto show = [&](Boolean over) {
    if (pressed == -2)
      SetCloseButtonState(over ? 2 : 1);
    else if (TdxBarCaptionButton* button = captionButton())
      button->SetState(over ? TdxBarCaptionButton::bsPressed : TdxBarCaptionButton::bsNormal);
  };
  auto release = [&] {
    if (GetCapture() == window) ReleaseCapture();
    if (!self.Alive()) return;
    FTrackingCaptionButton = false;
    SetCloseButtonState(0);
    if (HasCaptionButtons()) {
      TdxBarCaptionButtons* buttons = FBar->GetCaptionButtons();
      for (Integer i = 0; i < buttons->GetCount(); ++i)
        if (buttons->GetButton(i)->GetEnabled()) buttons->GetButton(i)->SetState(TdxBarCaptionButton::bsNormal);
    }
  };
  FTrackingCaptionButton = true;
  show(true);
  SetCapture(window);
  Boolean releasedOver = false;
  try {
    MSG msg{};
    const auto tracking = [&] { return self.Alive() && GetCapture() == window; };
    while (tracking()) {
      if (!GetBarLoopMessage(msg, tracking)) break;
      const Boolean move = msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE;
      const Boolean up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
      if (!move && !up) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        continue;
      }
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      if ((msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) && msg.hwnd) ::ClientToScreen(msg.hwnd, &p);
      if (up) {
        releasedOver = buttonAt(p) == pressed;
        break;
      }
      if (p.X < bounds.Left || p.X >= bounds.Right || p.Y < bounds.Top || p.Y >= bounds.Bottom) continue;
      // Back over the window: the first move counts as the mouse entering it.
      if (FLastMousePos.X == -1) {
        POINT client = p;
        ::ScreenToClient(window, &client);
        const TPoint at{client.X, client.Y};
        DoMouseEnter(at, GetItemControlAtPos(at));
        if (!self.Alive()) break;
      }
      FLastMousePos = TPoint{p.X, p.Y};
      show(buttonAt(p) == pressed);
    }
  } catch (...) {
    release();
    throw;
  }
  release();
  if (!self.Alive() || !releasedOver) return true;
  if (pressed >= 0) {
    ClickCaptionButton(pressed);
  } else if (FBar) {
    // Hiding the bar frees this window: the bar and its manager are taken first. The program's
    // OnBarVisibleChange may free the bar, or the manager (and so the bar): the manager hears of
    // the change while it lives, and of the close while the bar does.
    TdxBar* bar = FBar;
    TdxBarManager* manager = bar->GetBarManager();
    orv::TObjectLinkGuard barAlive(bar), managerAlive(manager);
    bar->SetVisible(false);
    if (manager && managerAlive.Alive()) {
      manager->DesignerModified();
      if (barAlive.Alive() && managerAlive.Alive()) manager->DoBarClose(bar);
    }
  }
  return true;
}
