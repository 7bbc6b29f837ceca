// Dock sites: the windows along a form's edges (or placed by the user) that hold docked toolbars
// in rows, each row a list of bars and one column per docked toolbar window with the position
// the user asked for; inserting a toolbar at a point, laying a row out (shrinking and truncating
// what does not fit), the site's size and its background.

#include <algorithm>
#include <numeric>
#include <optional>

#include "components/bars/dxBar.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarInternal.h"
#include "components/bars/dxBarQuickControl.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/forms/Published.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Messages.h"
#include "platform/windowing/User.h"

namespace {

// The size of the zone beyond a site's edges where a dragged toolbar docks.
constexpr Integer kDockingZoneSize = 23;

std::vector<TdxDockControl*>& LiveDockControls() {
  static std::vector<TdxDockControl*> list;
  return list;
}

Boolean IsVerticalStyle(TdxBarDockingStyle style) { return style == dsLeft || style == dsRight; }
Boolean IsFarStyle(TdxBarDockingStyle style) { return style == dsRight || style == dsBottom; }

TRect BarBorders(TdxBarControl* toolbar, TdxBarDockingStyle style) {
  TRect borders;
  if (TdxBarPainter* painter = toolbar->GetPainter()) painter->CalcBarBorders(toolbar->GetBar(), style, borders, false);
  return borders;
}

}  // namespace

// ==== Columns and rows ========================================================================

void TdxDockCol::UpdateRequestedPos() {
  if (FBarControl) RequestedPos = TPoint{FBarControl->GetLeft(), FBarControl->GetTop()};
}

TdxDockRow::~TdxDockRow() {
  for (TdxDockCol* col : FCols) orv::Free(col);
  FCols.clear();
  // The bars forget the row. The list is taken out first: a bar leaving its row removes itself
  // from the list, which would otherwise change under the loop and skip the next bar, leaving it
  // pointing at the freed row.
  const std::vector<TdxBar*> bars = std::move(FBars);
  FBars.clear();
  for (TdxBar* bar : bars)
    if (bar->GetDockRow() == this) bar->SetDockRow(nullptr);
}

TdxDockCol* TdxDockRow::AddCol(TdxBarControl* barControl) {
  auto* col = new TdxDockCol(this, barControl);
  FCols.push_back(col);
  UpdateOneOnRow();
  return col;
}

void TdxDockRow::InsertCol(Integer index, TdxBarControl* barControl) {
  index = std::clamp(index, 0, GetColCount());
  FCols.insert(FCols.begin() + index, new TdxDockCol(this, barControl));
  UpdateOneOnRow();
}

Integer TdxDockRow::IndexOfCol(TdxBarControl* barControl) const {
  for (size_t i = 0; i < FCols.size(); ++i)
    if (FCols[i]->GetBarControl() == barControl) return Integer(i);
  return -1;
}

void TdxDockRow::RemoveCol(TdxBarControl* barControl) {
  const Integer index = IndexOfCol(barControl);
  if (index >= 0) DeleteCol(index);
}

void TdxDockRow::DeleteCol(Integer index) {
  if (index < 0 || index >= GetColCount()) return;
  TdxDockCol* col = FCols[size_t(index)];
  FCols.erase(FCols.begin() + index);
  orv::Free(col);
  UpdateOneOnRow();
}

void TdxDockRow::AddBar(TdxBar* bar) {
  if (!bar || HasBar(bar)) return;
  FBars.push_back(bar);
  // The window of a bar hidden under the manager's lock only waits to be freed: it takes no
  // column (and marks the bar alone in its row for none).
  auto* toolbar = bar->GetVisible() ? dynamic_cast<TdxBarControl*>(bar->GetControl()) : nullptr;
  if (toolbar && toolbar->GetDockControl() == FDockControl && GetColCount() < GetBarCount() &&
      !FDockControl->FindCol(toolbar)) {
    AddCol(toolbar)->RequestedPos = TPoint{bar->GetDockedLeft(), bar->GetDockedTop()};
  }
}

void TdxDockRow::RemoveBar(TdxBar* bar, Boolean deleteWhenEmpty) {
  auto it = std::find(FBars.begin(), FBars.end(), bar);
  if (it == FBars.end()) return;
  FBars.erase(it);
  if (bar->GetDockRow() == this) bar->SetDockRow(nullptr);
  for (Integer i = GetColCount() - 1; i >= 0; --i) {
    TdxBarControl* toolbar = FCols[size_t(i)]->GetBarControl();
    if (toolbar && toolbar->GetBar() == bar) DeleteCol(i);
  }
  if (deleteWhenEmpty && FBars.empty()) FDockControl->DeleteRow(this);
}

Boolean TdxDockRow::HasBar(TdxBar* bar) const { return std::find(FBars.begin(), FBars.end(), bar) != FBars.end(); }

Boolean TdxDockRow::HasDockedBars() const {
  for (TdxBar* bar : FBars) {
    auto* toolbar = dynamic_cast<TdxBarControl*>(bar->GetControl());
    if (toolbar && toolbar->GetDockControl() == FDockControl && FDockControl->FindCol(toolbar)) return true;
  }
  return false;
}

void TdxDockRow::UpdateOneOnRow() {
  if (FDockControl->IsDestroyingWindows()) return;
  for (TdxDockCol* col : FCols)
    if (TdxBarControl* toolbar = col->GetBarControl())
      if (TdxBar* bar = toolbar->GetBar()) bar->SetOneOnRow(FCols.size() == 1);
}

TdxBarDockControl* TdxBar::GetDockControl() const { return IsLoadingValues() ? FLoadedDockControl : FDockControl; }

void TdxBar::SetDockControl(TdxBarDockControl* value) {
  TdxBarManager* manager = GetBarManager();
  // A form description may name a site whose own manager is not set yet: the site is checked
  // when the loaded value is applied.
  if (IsLoadingValues()) {
    FLoadedDockControl = value;
    return;
  }
  if (value && value->GetBarManager() != manager) return;
  if (FDockControl == value) return;
  // Leaving a site for the form's edge, the bar keeps the side it stood at: the site's, which
  // its alignment may have changed since the bar came in.
  if (!value && FDockControl) FDockingStyle = FDockControl->GetDockingStyle();
  FDockControl = value;
  FItemLinks->SetRecentItemCount(-1);
  if (value) {
    orv::TFlagScope changing(FChangingDockingStyle, true);
    SetDockingStyle(value->GetDockingStyle());
  }
  // The window moves into the new site (or back to the form edge of its side), then the event
  // tells of it.
  if (manager) UpdateBarControls(manager);
  if (manager && !FChangingDockingStyle) {
    // The program's handler may free this bar (or its manager, and so the bar).
    orv::TObjectLinkGuard self(this);
    manager->DoBarDockingStyleChange(this);
    if (!self.Alive()) return;
  }
  ReportChange();
}

void TdxBar::SetDockedDockControl(TdxBarDockControl* value) {
  if (value && value->GetBarManager() != GetBarManager() && !IsLoadingValues()) return;
  if (FDockedDockControl == value) return;
  FDockedDockControl = value;
  ReportChange();
}

TdxDockControl* TdxBar::GetRealDockControl() const {
  if (FDockControl) return FDockControl;
  return GetFormDockControl(GetBarManager(), FDockingStyle);
}

void TdxBar::DockControlRemoved(TdxBarDockControl* site) {
  // A bar docked in the site goes out of sight with it; shown again, it stands at the form's
  // edge of the site's side.
  auto* toolbar = dynamic_cast<TdxBarControl*>(FControl);
  if (toolbar && toolbar->GetDockControl() == site) {
    SetVisible(false);
    if (FDockRow && FDockRow->GetDockControl() == site) SetDockRow(nullptr);
  }
  if (FLoadedDockControl == site) FLoadedDockControl = nullptr;
  if (FDockedDockControl == site) FDockedDockControl = nullptr;
  if (FDockControl == site) {
    FDockingStyle = site->GetDockingStyle();
    FDockControl = nullptr;
  }
}

Integer TdxBar::GetRow() const {
  if (FDockRow)
    if (TdxDockControl* dock = FDockRow->GetDockControl())
      if (const Integer index = dock->IndexOfRow(FDockRow); index >= 0) return index;
  return FRow;
}

void TdxBar::SetDockRow(TdxDockRow* value) {
  if (FDockRow == value) return;
  // A bar on its way out joins no row: the rows rearranged while it goes (its merged bars
  // coming back) would otherwise take it in again and keep it after it is freed.
  if (value && GetComponentState().Contains(csDestroying)) return;
  TdxDockRow* old = FDockRow;
  FDockRow = nullptr;
  if (old) old->RemoveBar(this, true);
  FDockRow = value;
  if (value) value->AddBar(this);
}

void TdxBar::MoveToRow(Integer index) {
  // The bar's own site, where it stands or goes when shown.
  TdxDockControl* dock = GetRealDockControl();
  if (!dock) return;
  // Beyond the last row: one new row, or (while the manager is locked or loading, when rows
  // come one by one) as many as the index needs.
  TdxBarManager* manager = GetBarManager();
  const Boolean many = manager && (manager->IsUpdateLocked() || manager->IsLoading());
  if (index >= dock->GetRowCount()) {
    if (many)
      while (dock->GetRowCount() <= index) dock->InsertRow(dock->GetRowCount());
    else
      dock->InsertRow(dock->GetRowCount());
  }
  index = std::min(index, dock->GetRowCount() - 1);
  // A whole-row bar shares its row with no other bar (a bar laid out beside it would get no
  // room at all): the bar takes a new row at that index instead, as a toolbar dropped there does.
  TdxDockRow* row = dock->GetRow(index);
  Boolean shared = false;
  for (Integer i = 0; i < row->GetBarCount(); ++i)
    if (TdxBar* other = row->GetBar(i); other != this && (FWholeRow || other->GetWholeRow())) shared = true;
  if (shared) row = dock->InsertRow(index);
  SetDockRow(row);
  dock->Realign();
}

// ==== Dock site ===============================================================================

TdxDockControl::TdxDockControl(TComponent* owner) : TCustomControl(owner) {
  FBackgroundBitmap = new TBitmap();
  FBackgroundBitmap->SetOnChange(TNotifyEvent(this, &TdxDockControl::BitmapChanged));
  SetParentColor(true);
  // The application's idle update asks the site to update the actions of the bars' items.
  SetControlStyle(GetControlStyle() + TControlStyle{csActionClient});
  LiveDockControls().push_back(this);
}

TdxDockControl* TdxDockControl::CreateForStyle(TComponent* owner, TdxBarDockingStyle style, TdxBarManager* manager) {
  auto* site = new TdxDockControl(owner);
  static const TAlign aligns[] = {alTop, alLeft, alTop, alRight, alBottom};
  site->SetAlign(aligns[style]);
  site->SetControlStyle(site->GetControlStyle() + TControlStyle{csDoubleClicks});
  site->FFixedStyle = style;
  site->SetBarManager(manager);
  // A form-edge site shows the manager's dock colour (the form's own while it follows it).
  site->ColorChanged();
  return site;
}

void TdxDockControl::BeforeDestruction() {
  // Leaving the manager (below), a user site hides the bars docked in it and every bar forgets it.
  FDestroyingWindows = true;
  auto& live = LiveDockControls();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  while (!FRows.empty()) {
    TdxDockRow* row = FRows.back();
    FRows.pop_back();
    orv::Free(row);
  }
  // A site whose free waited for the message it was busy with (a right click on it whose handler
  // freed the form) may outlive its manager, which it was taken from unannounced: it lets go of a
  // manager no longer living without touching it.
  if (IsFreeDeferred() && FBarManager && dxBarManagerList()->IndexOf(FBarManager) < 0) FBarManager = nullptr;
  SetBarManager(nullptr);
  ResetBackgroundCache();
  inherited::BeforeDestruction();
}

TdxDockControl::~TdxDockControl() { orv::Free(FBackgroundBitmap); }

void TdxDockControl::SetBarManager(TdxBarManager* value) {
  if (FBarManager == value) return;
  if (FBarManager) {
    FBarManager->RemoveFreeNotification(this);
    if (auto* user = dynamic_cast<TdxBarDockControl*>(this)) FBarManager->RemoveDockControl(user);
    if (FFixedStyle != dsNone && FBarManager->GetBars()->GetDockControl(FFixedStyle) == this)
      FBarManager->GetBars()->SetDockControl(FFixedStyle, nullptr);
  }
  FBarManager = value;
  if (FBarManager) {
    FBarManager->FreeNotification(this);
    if (auto* user = dynamic_cast<TdxBarDockControl*>(this)) FBarManager->AddDockControl(user);
    if (FFixedStyle != dsNone) FBarManager->GetBars()->SetDockControl(FFixedStyle, this);
  }
  if (!FDestroyingWindows) BackgroundChanged();
}

void TdxDockControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FBarManager) SetBarManager(nullptr);
}

void TdxDockControl::SetBackgroundBitmap(TBitmap* value) { FBackgroundBitmap->Assign(value); }

void TdxDockControl::BitmapChanged(TObject* sender) {
  BackgroundChanged();
  Invalidate();
  UpdateDoubleBuffered();
  RepaintBarControls();
}

TdxBarDockingStyle TdxDockControl::GetDockingStyle() const {
  switch (GetAlign()) {
    case alLeft: return dsLeft;
    case alRight: return dsRight;
    case alBottom: return dsBottom;
    default: return dsTop;
  }
}

Boolean TdxDockControl::IsVertical() const { return IsVerticalStyle(GetDockingStyle()); }

Integer TdxDockControl::ClientExtent() { return IsVertical() ? GetClientWidth() : GetClientHeight(); }
Integer TdxDockControl::ClientLength() { return IsVertical() ? GetClientHeight() : GetClientWidth(); }

// ---- Rows

Integer TdxDockControl::IndexOfRow(TdxDockRow* row) const {
  auto it = std::find(FRows.begin(), FRows.end(), row);
  return it == FRows.end() ? -1 : Integer(it - FRows.begin());
}

TdxDockRow* TdxDockControl::InsertRow(Integer index) {
  index = std::clamp(index, 0, GetRowCount());
  auto* row = new TdxDockRow(this);
  FRows.insert(FRows.begin() + index, row);
  return row;
}

void TdxDockControl::DeleteRow(TdxDockRow* row) {
  auto it = std::find(FRows.begin(), FRows.end(), row);
  if (it == FRows.end()) return;
  FRows.erase(it);
  orv::Free(row);
}

Integer TdxDockControl::FindCol(TdxBarControl* barControl, TdxDockRow*& row) const {
  for (TdxDockRow* r : FRows) {
    const Integer index = r->IndexOfCol(barControl);
    if (index >= 0) {
      row = r;
      return index;
    }
  }
  row = nullptr;
  return -1;
}

TdxDockCol* TdxDockControl::FindCol(TdxBarControl* barControl) const {
  TdxDockRow* row;
  const Integer index = FindCol(barControl, row);
  return index >= 0 ? row->GetCol(index) : nullptr;
}

Integer TdxDockControl::GetRowThickness(Integer index) {
  if (index < 0 || index >= GetRowCount()) return 0;
  TdxDockRow* row = FRows[size_t(index)];
  Integer thickness = 0;
  for (Integer i = 0; i < row->GetColCount(); ++i) {
    TdxBarControl* toolbar = row->GetCol(i)->GetBarControl();
    if (!toolbar || !toolbar->GetVisible()) continue;
    thickness = std::max(thickness, IsVertical() ? toolbar->GetWidth() : toolbar->GetHeight());
  }
  if (thickness > 0 && index < GetRowCount() - 1)
    if (TdxBarPainter* painter = GetPainter()) thickness += painter->GetDockRowSpacing();
  return thickness;
}

void TdxDockControl::GetRowRect(Integer index, TRect& rect) {
  rect = TRect();
  if (index < 0 || index >= GetRowCount()) return;
  const Integer thickness = GetRowThickness(index);
  Integer start = 0;
  // While a toolbar moves, the rows of a right or bottom site stay against its far edge, where
  // they stand on screen: a row the toolbar leaves empties out on the near side.
  TdxBars* bars = FBarManager ? FBarManager->GetBars() : nullptr;
  if (bars && bars->GetMovingBarControl() && IsFarStyle(GetDockingStyle())) {
    start = ClientExtent();
    for (Integer i = index; i < GetRowCount(); ++i) start -= GetRowThickness(i);
  } else {
    for (Integer i = 0; i < index; ++i) start += GetRowThickness(i);
  }
  if (IsVertical())
    rect = TRect{start, 0, start + thickness, GetClientHeight()};
  else
    rect = TRect{0, start, GetClientWidth(), start + thickness};
}

Integer TdxDockControl::GetContentSize() {
  Integer size = 0;
  for (Integer i = 0; i < GetRowCount(); ++i) size += GetRowThickness(i);
  return size;
}

Boolean TdxDockControl::GetSunkenBorder() { return FBarManager && FBarManager->GetSunkenBorder(); }

Integer TdxDockControl::GetTotalSize() {
  const Integer size = GetContentSize();
  return size > 0 && GetSunkenBorder() ? size + 2 : size;
}

// ---- Row zones

Integer TdxDockControl::GetRowAtPoint(const TPoint& point, Boolean& oneOnRow) {
  oneOnRow = true;
  if (FRows.empty()) return 0;
  POINT p{point.X, point.Y};
  ::ScreenToClient(GetHandle(), &p);
  const Integer depth = IsVertical() ? p.X : p.Y;
  const Boolean far = IsFarStyle(GetDockingStyle());
  const Integer content = GetContentSize();
  const Integer extent = ClientExtent();
  const Integer z = kDockingZoneSize;
  Integer result = -2;
  for (Integer b = -1; b < GetRowCount() && result == -2; ++b) {
    Integer s, e;
    if (b == -1) {
      s = far ? extent - content - z : -z;
      e = far ? extent - content : 0;
    } else {
      TRect r;
      GetRowRect(b, r);
      s = IsVertical() ? r.Left : r.Top;
      e = IsVertical() ? r.Right : r.Bottom;
    }
    const Integer m = far ? e - (z - 5) / 2 - 5 : s + (z - 5) / 2;
    if (depth >= s && depth < m) {
      result = b;
      oneOnRow = false;
    } else if (depth >= m && depth < m + 5) {
      result = b + 1;
      oneOnRow = true;
    } else if (depth >= m + 5 && depth < e) {
      result = b + 1;
      oneOnRow = false;
    }
  }
  if (result == -2) {
    oneOnRow = true;
    result = depth < content ? 0 : GetRowCount();
  }
  if (result >= GetRowCount()) oneOnRow = true;
  return result;
}

void TdxDockControl::GetRowInsertPoint(Integer rowIndex, Boolean oneOnRow, TPoint& point) {
  const Boolean far = IsFarStyle(GetDockingStyle());
  const Integer z = kDockingZoneSize;
  const Integer content = GetContentSize();
  const Integer extent = ClientExtent();
  auto band = [&](Integer b, Integer& s, Integer& e) {
    if (b < 0) {
      s = far ? extent - content - z : -z;
      e = far ? extent - content : 0;
    } else if (b >= GetRowCount()) {
      s = far ? extent : content;
      e = s + z;
    } else {
      TRect r;
      GetRowRect(b, r);
      s = IsVertical() ? r.Left : r.Top;
      e = IsVertical() ? r.Right : r.Bottom;
    }
  };
  auto middle = [&](Integer s, Integer e) { return far ? e - (z - 5) / 2 - 5 : s + (z - 5) / 2; };
  Integer depth;
  Integer s, e;
  if (oneOnRow && rowIndex < GetRowCount()) {
    band(rowIndex - 1, s, e);
    depth = middle(s, e) + 2;
  } else {
    band(rowIndex - 1, s, e);
    Integer from = middle(s, e) + 5, to = e;
    Integer s2, e2;
    band(rowIndex, s2, e2);
    const Integer to2 = middle(s2, e2);
    const Integer second = to2 - s2;
    if (to - from > second) from = to - second;
    depth = (from + to2) / 2;
  }
  POINT p{0, depth};
  if (IsVertical()) p = POINT{depth, 0};
  ::ClientToScreen(GetHandle(), &p);
  if (IsVertical())
    point.X = p.X;
  else
    point.Y = p.Y;
}

Integer TdxDockControl::GetColAtPoint(Integer rowIndex, const TPoint& point) {
  if (rowIndex < 0 || rowIndex >= GetRowCount()) return 0;
  TdxDockRow* row = FRows[size_t(rowIndex)];
  if (row->GetColCount() == 0) return 0;
  POINT p{point.X, point.Y};
  ::ScreenToClient(GetHandle(), &p);
  Integer along = IsVertical() ? p.Y : p.X;
  if (FBarManager && FBarManager->GetBars())
    if (TdxBarControl* moving = FBarManager->GetBars()->GetMovingBarControl()) {
      const TPoint grab = moving->GetSizeForDockingStyle(GetDockingStyle());
      along -= IsVertical() ? grab.Y : grab.X;
    }
  for (Integer i = 0; i < row->GetColCount(); ++i) {
    TdxBarControl* toolbar = row->GetCol(i)->GetBarControl();
    TdxBar* bar = toolbar ? toolbar->GetBar() : nullptr;
    if (!bar) continue;
    if ((IsVertical() ? bar->GetDockedTop() : bar->GetDockedLeft()) >= along) return i;
  }
  return row->GetColCount();
}

// ---- Inserting, removing and moving

void TdxDockControl::InsertBarControl(TdxBarControl* barControl, const TPoint& point, Boolean realign) {
  if (!FBarManager || !barControl) return;
  TdxBar* bar = barControl->GetBar();
  const Boolean fromState = barControl->IsPlacingFromState();
  // Rows a bar read from a description asks for are kept even when they stay empty.
  const Boolean restoring = FBarManager->IsLoading() || FBarManager->IsLoadingBars();
  Integer index;
  Boolean oneOnRow;
  if (fromState) {
    index = UseBarRowIndex() && bar ? bar->GetRow() : 0;
    oneOnRow = bar && bar->GetOneOnRow();
  } else {
    index = GetRowAtPoint(point, oneOnRow);
  }
  if (bar && bar->GetWholeRow()) oneOnRow = true;
  // A bar placed from its state that stands in no row and asks for one beyond the last (a
  // floating bar sent to a row before it docks again) gets it as Row gives it: one new row at the
  // end, or as many as the index needs while the manager is locked, and it joins that row.
  TdxDockRow* appended = nullptr;
  if (fromState && restoring && index >= GetRowCount()) {
    while (GetRowCount() <= index) InsertRow(GetRowCount());
  } else if (fromState && bar && !bar->GetDockRow() && index >= GetRowCount()) {
    if (FBarManager->IsUpdateLocked()) {
      while (GetRowCount() <= index) InsertRow(GetRowCount());
    } else {
      index = GetRowCount();
      InsertRow(index);
    }
    appended = FRows[size_t(index)];
    oneOnRow = true;
  } else {
    index = std::min(index, oneOnRow ? GetRowCount() : GetRowCount() - 1);
    index = std::max(index, 0);
  }
  if (index >= GetRowCount()) oneOnRow = true;
  if (!oneOnRow) {
    TdxDockRow* row = FRows[size_t(index)];
    for (Integer i = 0; i < row->GetBarCount(); ++i)
      if (row->GetBar(i) != bar && row->GetBar(i)->GetWholeRow()) oneOnRow = true;
  }
  TdxDockRow* row;
  TdxDockCol* col;
  if (appended) {
    row = appended;
    col = row->AddCol(barControl);
  } else if (oneOnRow) {
    row = fromState && restoring && index < GetRowCount() ? FRows[size_t(index)] : InsertRow(index);
    col = row->AddCol(barControl);
  } else {
    row = FRows[size_t(index)];
    const Integer at = GetColAtPoint(index, point);
    row->InsertCol(at, barControl);
    col = row->GetCol(at);
  }
  row->UpdateOneOnRow();
  // The bar joins the row (a bar in another row leaves it first; its column here stays).
  if (bar && bar->GetDockRow() != row) {
    if (TdxDockRow* old = bar->GetDockRow()) {
      old->RemoveBar(bar, false);
      // The old row may be another site's: that site deletes it.
      if (old->GetBarCount() == 0 && old != row) old->GetDockControl()->DeleteRow(old);
    }
    bar->SetDockRow(row);
  }
  // Where it was asked to stand, in the site's client coordinates; a toolbar the user drags
  // stands where the pointer holds it.
  POINT p{point.X, point.Y};
  if (!fromState && FBarManager->GetBars() && FBarManager->GetBars()->GetMovingBarControl() == barControl) {
    const TPoint offset = FBarManager->GetBars()->GetMoveDragOffset();
    const TPoint grab = barControl->GetSizeForDockingStyle(GetDockingStyle());
    p.X -= offset.X + grab.X;
    p.Y -= offset.Y + grab.Y;
  }
  if (HandleAllocated()) ::ScreenToClient(GetHandle(), &p);
  if (fromState && bar) p = POINT{bar->GetDockedLeft(), bar->GetDockedTop()};
  if (IsVertical())
    p.Y = std::max<Integer>(p.Y, 0);
  else
    p.X = std::max<Integer>(p.X, 0);
  col->RequestedPos = TPoint{p.X, p.Y};
  if (realign) {
    barControl->SetBounds(p.X, p.Y, barControl->GetWidth(), barControl->GetHeight());
    Realign();
    if (!restoring) col->UpdateRequestedPos();
  }
}

void TdxDockControl::RemoveBarControl(TdxBarControl* barControl, Boolean realign) {
  TdxDockRow* row;
  const Integer index = FindCol(barControl, row);
  if (index < 0) return;
  row->DeleteCol(index);
  if (realign) Realign();
}

void TdxDockControl::MoveBarControl(TdxBarControl* barControl, const TPoint& point) {
  TdxDockRow* row;
  const Integer index = FindCol(barControl, row);
  // The row stays while its bar belongs to it: a toolbar alone in its row, moved along the row,
  // finds its own (now empty) row under the pointer. Inserted elsewhere, it leaves the row then.
  if (index >= 0) row->DeleteCol(index);
  InsertBarControl(barControl, point, true);
  if (NeedDoubleBuffering()) {
    ResetBackgroundCache();
    RepaintBarControls();
  }
}

void TdxDockControl::UpdateColumnPositions() {
  for (TdxDockRow* row : FRows)
    for (Integer i = 0; i < row->GetColCount(); ++i) row->GetCol(i)->UpdateRequestedPos();
}

void TdxDockControl::GetDockingZone(TRect& rect) {
  RECT r{};
  if (HandleAllocated()) GetWindowRect(GetHandle(), &r);
  rect = TRect{r.Left - kDockingZoneSize, r.Top, r.Right + kDockingZoneSize, r.Bottom};
  if (!IsVertical()) {
    rect.Top -= kDockingZoneSize;
    rect.Bottom += kDockingZoneSize;
  }
}

// ---- Layout

void TdxDockControl::Realign() {
  if (!FBarManager || FBarManager->IsUpdateLocked() || FBarManager->InDestruction() || FDestroyingWindows ||
      GetComponentState().Contains(csDestroying))
    return;
  ArrangeAll();
  UpdateSize();
}

void TdxDockControl::ArrangeAll() {
  if (FRows.empty() || !FBarManager || FBarManager->IsLoading() || FBarManager->InDestruction()) return;
  if (FArranging) return;
  // The site stands in front of the form's other children, so that nothing placed over the
  // form's edge hides its toolbars.
  if (!GetComponentState().Contains(csDesigning) && HandleAllocated())
    SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  FArranging = true;
  try {
    ArrangeRows();
  } catch (...) {
    FArranging = false;
    throw;
  }
  FArranging = false;
  if (HandleAllocated()) Invalidate();
}

void TdxDockControl::ArrangeRows() {
  const Integer length = ClientLength();
  for (Integer i = 0; i < GetRowCount(); ++i)
    if (FRows[size_t(i)]->HasDockedBars()) ArrangeRow(i, length);
}

void TdxDockControl::ArrangeRow(Integer rowIndex, Integer length) {
  TdxDockRow* row = FRows.at(size_t(rowIndex));
  const Integer count = row->GetColCount();
  if (count == 0) return;
  const TdxBarDockingStyle style = GetDockingStyle();
  const Boolean vertical = IsVertical();
  TRect rowRect;
  GetRowRect(rowIndex, rowRect);
  const Integer rowOrigin = vertical ? rowRect.Left : rowRect.Top;
  struct TColInfo {
    TdxBarControl* Toolbar;
    TdxDockCol* Col;
    Integer MinSize, MaxSize, BorderAlong, BorderAcross, Start, Length, Across;
    Boolean Truncated;
    Boolean WasTruncated;
  };
  std::vector<TColInfo> cols;
  // Each toolbar is measured many times over below; its controls' sizes hold until the windows
  // take their places.
  std::optional<orv::dxbar_internal::TItemMeasuringScope> measuring(std::in_place);
  Integer total = 0;
  for (Integer i = 0; i < count; ++i) {
    TdxDockCol* col = row->GetCol(i);
    TdxBarControl* toolbar = col->GetBarControl();
    // Measured without the mark that links cut off by its last place brought: a toolbar that now
    // fits keeps no room for it. A window whose size stays is not laid out again and keeps what
    // its layout found.
    const Boolean wasTruncated = toolbar->IsTruncated();
    toolbar->SetTruncated(false);
    const TRect borders = BarBorders(toolbar, style);
    TColInfo info{toolbar, col, 0, 0, 0, 0, 0, 0, 0, false, wasTruncated};
    info.BorderAlong = vertical ? borders.Top + borders.Bottom : borders.Left + borders.Right;
    info.BorderAcross = vertical ? borders.Left + borders.Right : borders.Top + borders.Bottom;
    info.MinSize = (vertical ? toolbar->GetMinHeight(style) : toolbar->GetMinWidth(style)) + info.BorderAlong;
    info.MaxSize = (vertical ? toolbar->CalcHeightForStyle(style) : toolbar->CalcWidthForStyle(style)) + info.BorderAlong;
    info.MaxSize = std::max(info.MaxSize, info.MinSize);
    // A toolbar cut short shows its mark, which it does not show now: its least length keeps
    // room for the mark beside its first link, which the mark would otherwise cover.
    if (!toolbar->IsMarkVisible() && info.MinSize != info.MaxSize) {
      TdxBarPainter* painter = toolbar->GetPainter();
      info.MinSize += painter ? painter->GetMarkSize(toolbar) : 11;
    }
    total += info.MaxSize;
    cols.push_back(info);
  }
  auto acrossFor = [&](TColInfo& c, Integer len) {
    const TSize size = c.Toolbar->CalcDockedSize(style, len);
    return vertical ? size.cx : size.cy;
  };
  auto sumBefore = [&](Integer k, Boolean max) {
    Integer sum = 0;
    for (Integer j = 0; j < k; ++j) sum += max ? cols[size_t(j)].MaxSize : cols[size_t(j)].MinSize;
    return sum;
  };
  TdxBar* firstBar = cols[0].Toolbar->GetBar();
  if (firstBar && firstBar->GetWholeRow()) {
    TColInfo& c = cols[0];
    c.Start = 0;
    c.Length = std::max(length, c.MinSize);
    c.Across = acrossFor(c, c.Length);
    c.Truncated = !c.Toolbar->IsMultiLine() && c.Length < c.MaxSize;
  } else if (length >= total) {
    Integer limit = length;
    for (Integer k = count - 1; k >= 0; --k) {
      TColInfo& c = cols[size_t(k)];
      c.Length = c.MaxSize;
      c.Across = acrossFor(c, c.Length);
      Integer start = vertical ? c.Col->RequestedPos.Y : c.Col->RequestedPos.X;
      if (start + c.Length > limit) start = limit - c.Length;
      start = std::max(start, sumBefore(k, true));
      c.Start = start;
      limit = start;
    }
  } else {
    TdxBarControl* moving = FBarManager->GetBars() ? FBarManager->GetBars()->GetMovingBarControl() : nullptr;
    Integer limit = length;
    for (Integer k = count - 1; k >= 0; --k) {
      TColInfo& c = cols[size_t(k)];
      Integer start = vertical ? c.Col->RequestedPos.Y : c.Col->RequestedPos.X;
      start = std::clamp(start, sumBefore(k, false), std::max(sumBefore(k, false), sumBefore(k, true)));
      // The toolbar after the one being dragged follows it towards the row's start, and keeps
      // that place: the room the dragged toolbar gives up goes to it.
      if (k > 0 && moving && cols[size_t(k - 1)].Toolbar == moving) {
        const TColInfo& before = cols[size_t(k - 1)];
        const Integer requested = vertical ? before.Col->RequestedPos.Y : before.Col->RequestedPos.X;
        const Integer end = std::max(requested, sumBefore(k - 1, false)) + before.MaxSize;
        if (end < start) {
          start = end;
          (vertical ? c.Col->RequestedPos.Y : c.Col->RequestedPos.X) = start;
        }
      }
      if (limit - start < c.MaxSize) {
        const Boolean canTruncate = !c.Toolbar->IsMultiLine() && c.MinSize != c.MaxSize;
        c.Length = std::max(limit - start, c.MinSize);
        if (canTruncate) c.Truncated = c.Length < c.MaxSize;
      } else {
        c.Length = c.MaxSize;
      }
      if (k == 0) c.Length = std::max(c.Length, limit);
      c.Across = acrossFor(c, c.Length);
      start = limit - c.Length;
      start = std::clamp(start, sumBefore(k, false), std::max(sumBefore(k, false), sumBefore(k, true)));
      if (k == 0) start = 0;
      c.Start = start;
      limit = start;
    }
  }
  // Rest space: packed bars start where the previous one ends; a rest-space bar stretches.
  Integer position = 0;
  for (Integer k = 0; k < count; ++k) {
    TColInfo& c = cols[size_t(k)];
    TdxBar* bar = c.Toolbar->GetBar();
    const Boolean rest = bar && bar->GetUseRestSpace();
    if (rest || FBarManager->GetAutoAlignBars()) c.Start = position;
    if (rest) {
      const Integer next = k + 1 < count ? cols[size_t(k + 1)].Start : length;
      c.Length = std::max(next - c.Start, c.MinSize);
      c.Across = acrossFor(c, c.Length);
    }
    position = c.Start + c.Length;
  }
  TColInfo& last = cols.back();
  if (last.Truncated) {
    last.Length = std::max(length - last.Start, last.MinSize);
    last.Across = acrossFor(last, last.Length);
  }
  Integer across = 0;
  for (const TColInfo& c : cols) across = std::max(across, c.Across);
  measuring.reset();
  for (TColInfo& c : cols) {
    TRect bounds = vertical ? TRect{rowOrigin, c.Start, rowOrigin + across, c.Start + c.Length}
                            : TRect{c.Start, rowOrigin, c.Start + c.Length, rowOrigin + across};
    if (c.Toolbar->GetWidth() == bounds.Width() && c.Toolbar->GetHeight() == bounds.Height())
      c.Toolbar->SetTruncated(c.WasTruncated);
    if (c.Toolbar->GetLeft() != bounds.Left || c.Toolbar->GetTop() != bounds.Top ||
        c.Toolbar->GetWidth() != bounds.Width() || c.Toolbar->GetHeight() != bounds.Height())
      c.Toolbar->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  }
}

void TdxDockControl::UpdateSize() {
  const Integer size = GetTotalSize();
  const Boolean vertical = IsVertical();
  const Integer old = vertical ? GetWidth() : GetHeight();
  if (size == old) return;
  TWinControl* parent = GetParent();
  if (parent) parent->DisableAlign();
  try {
    const TdxBarDockingStyle style = GetDockingStyle();
    if (style == dsRight)
      SetBounds(GetLeft() + GetWidth() - size, GetTop(), size, GetHeight());
    else if (style == dsBottom)
      SetBounds(GetLeft(), GetTop() + GetHeight() - size, GetWidth(), size);
    else if (vertical)
      SetWidth(size);
    else
      SetHeight(size);
  } catch (...) {
    if (parent) parent->EnableAlign();
    throw;
  }
  if (parent) {
    parent->EnableAlign();
    // The other controls of the form take the room that is left.
    parent->Realign();
  }
  CloseActiveBarControlAfterResize();
}

void TdxDockControl::CloseActiveBarControlAfterResize() {
  if (!HandleAllocated() || !IsWindowVisible(GetHandle()) || !BarHookServices().GetActiveBarControl) return;
  TCustomdxBarControl* active = BarHookServices().GetActiveBarControl();
  // A menu open under the bars would stand where they no longer are; the "More Buttons" popup
  // and a window the mouse holds (a drag under way) stay.
  if (!active || dynamic_cast<TdxBarQuickControl*>(active) || !active->HandleAllocated() ||
      GetCapture() == active->GetHandle())
    return;
  TCustomForm* form = GetParentForm(this);
  if (form && active->GetOwnerBarManager() != FBarManager) return;
  // A user site leaves alone a toolbar docked at the form's edge.
  if (auto* toolbar = dynamic_cast<TdxBarControl*>(active); toolbar && dynamic_cast<TdxBarDockControl*>(this))
    if (TdxDockControl* site = toolbar->GetDockControl(); site && !dynamic_cast<TdxBarDockControl*>(site)) return;
  active->Close();
}

void TdxDockControl::AlignControls(TControl* control, TRect& rect) {
  // The toolbars are placed by the rows, not by their alignment.
  if (FBarManager && !FBarManager->IsLoading()) Realign();
}

void TdxDockControl::InitiateAction() {
  inherited::InitiateAction();
  if (!FBarManager || FBarManager->InDestruction()) return;
  for (Integer i = 0; i < FBarManager->GetBarCount(); ++i)
    if (TdxBar* bar = FBarManager->GetBar(i); bar->GetVisible()) bar->GetLinks()->UpdateActions();
}

Boolean TdxDockControl::CanDockBar(TdxBar* bar) { return FAllowDocking; }

void TdxDockControl::ColorChanged() {
  if (!FBarManager || FBarManager->GetAutoDockColor())
    SetParentColor(true);
  else
    SetColor(FBarManager->GetDockColor());
}

// ---- Painting

TdxBarPainter* TdxDockControl::GetPainter() { return FBarManager ? FBarManager->GetPainter() : nullptr; }

Boolean TdxDockControl::HasBackgroundBitmap() { return !FBackgroundBitmap->GetEmpty(); }

Boolean TdxDockControl::NeedDoubleBuffering() {
  if (HasBackgroundBitmap()) return true;
  if (!FBarManager) return false;
  TdxBarPainter* painter = GetPainter();
  return (painter && painter->DrawsOwnDockBackground()) || !FBarManager->GetBackgrounds()->GetBar()->GetEmpty();
}

void TdxDockControl::UpdateDoubleBuffered() { SetDoubleBuffered(NeedDoubleBuffering()); }

void TdxDockControl::BackgroundChanged() { ResetBackgroundCache(); }

void TdxDockControl::ResetBackgroundCache() {
  if (FBackgroundCache) DeleteObject(FBackgroundCache);
  FBackgroundCache = nullptr;
}

HBITMAP TdxDockControl::GetBackgroundCache(Boolean& empty) {
  empty = FBackgroundCache == nullptr;
  return FBackgroundCache;
}

void TdxDockControl::SetBackgroundCache(HBITMAP bitmap) {
  if (FBackgroundCache && FBackgroundCache != bitmap) DeleteObject(FBackgroundCache);
  FBackgroundCache = bitmap;
}

void TdxDockControl::DrawFromBackgroundCache(HDC dc, const TRect& whole, const TRect& origin, const TRect& rect,
                                             const std::function<void(HDC memory, const TRect& all)>& paint) {
  Boolean empty = true;
  HBITMAP cache = GetBackgroundCache(empty);
  if (empty) {
    HDC screen = GetDC(nullptr);
    cache = CreateCompatibleBitmap(screen, whole.Width(), whole.Height());
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, cache);
    paint(memory, TRect{0, 0, whole.Width(), whole.Height()});
    SelectObject(memory, old);
    DeleteDC(memory);
    SetBackgroundCache(cache);
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, cache);
  BitBlt(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), memory, rect.Left - origin.Left, rect.Top - origin.Top,
         SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

void TdxDockControl::RepaintBarControls() {
  for (TdxDockRow* row : FRows)
    for (Integer i = 0; i < row->GetColCount(); ++i)
      if (TdxBarControl* toolbar = row->GetCol(i)->GetBarControl(); toolbar && toolbar->HandleAllocated()) {
        // The site's background decides with the toolbar's whether it paints off screen.
        toolbar->UpdateDoubleBuffered();
        RedrawWindow(toolbar->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
      }
}

void TdxDockControl::DrawBackground(HDC dc, const TRect& rect, TColor color, HBRUSH brush, const TRect& origin) {
  if (FBackgroundBitmap->GetEmpty() && FBarManager) {
    TBitmap* bars = FBarManager->GetBackgrounds()->GetBar();
    if (bars->GetEmpty()) {
      if (TdxBarPainter* painter = GetPainter()) {
        const TRect whole{0, 0, GetClientWidth(), GetClientHeight()};
        if (!RectIsEmpty(rect)) painter->DrawDockBackground(this, dc, color, brush, whole, origin, rect);
        return;
      }
    }
    FillRectOrTile(dc, rect, origin, bars, color, brush);
    return;
  }
  FillRectOrTile(dc, rect, origin, FBackgroundBitmap, color, brush);
}

void TdxDockControl::Paint() {}

Boolean TdxDockControl::IsBlockedByPopup() {
  if (!HandleAllocated()) return false;
  for (Integer i = 0; i < GetOpenPopupCount(); ++i) {
    TcxCustomPopupWindow* popup = GetOpenPopup(i);
    auto* owner = popup ? dynamic_cast<TWinControl*>(popup->GetOwnerControl()) : nullptr;
    if (owner && owner->HandleAllocated() &&
        (owner->GetHandle() == GetHandle() || IsChild(GetHandle(), owner->GetHandle())))
      return true;
  }
  return false;
}

void TdxDockControl::RefreshFrames() {
  if (!HandleAllocated()) return;
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (TdxDockRow* row : FRows)
    for (Integer i = 0; i < row->GetColCount(); ++i)
      if (TdxBarControl* toolbar = row->GetCol(i)->GetBarControl(); toolbar && toolbar->HandleAllocated())
        SetWindowPos(toolbar->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Realign();
}

void TdxDockControl::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  params.ExStyle = 0;
  params.WindowClass.style = CS_DBLCLKS;
}

void TdxDockControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND: {
      const TRect client{0, 0, GetClientWidth(), GetClientHeight()};
      DrawBackground(reinterpret_cast<HDC>(message.WParam), client, TColor(ColorToRGB(GetColor())), nullptr, client);
      message.Result = 1;
      return;
    }
    case WM_NCCALCSIZE:
      if (GetSunkenBorder()) {
        auto* rect = reinterpret_cast<RECT*>(message.LParam);
        if (message.WParam) rect = &reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0];
        rect->Left += 1;
        rect->Top += 1;
        rect->Right = std::max(rect->Left, rect->Right - 1);
        rect->Bottom = std::max(rect->Top, rect->Bottom - 1);
        message.Result = 0;
        return;
      }
      break;
    case WM_NCPAINT:
      if (GetSunkenBorder()) {
        HDC dc = GetWindowDC(GetHandle());
        RECT r{0, 0, GetWidth(), GetHeight()};
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        ReleaseDC(GetHandle(), dc);
        message.Result = 0;
        return;
      }
      break;
    case WM_SIZE:
      ResetBackgroundCache();
      break;
    case WM_DESTROY:
      // The toolbar windows go down with the site's window (after it): their bars keep the
      // places and rows they had, to come back there with the site's next window.
      FDestroyingWindows = true;
      break;
    case WM_NCDESTROY:
      inherited::WndProc(message);
      if (!GetComponentState().Contains(csDestroying)) FDestroyingWindows = false;
      return;
    case WM_WINDOWPOSCHANGED: {
      inherited::WndProc(message);
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      if (!pos || ((pos->flags & SWP_NOMOVE) && (pos->flags & SWP_NOSIZE))) return;
      // A bottom site that moves takes its status-bar-like toolbars to or from the form's bottom
      // edge without moving them in the site: their size grips come or go with it.
      if (GetDockingStyle() == dsBottom)
        for (TdxDockRow* row : FRows)
          for (Integer i = 0; i < row->GetColCount(); ++i)
            if (TdxBarControl* toolbar = row->GetCol(i)->GetBarControl();
                toolbar && toolbar->GetBar() && toolbar->GetBar()->CanHaveSizeGrip())
              toolbar->FrameChanged();
      if (NeedDoubleBuffering()) RepaintBarControls();
      return;
    }
    case WM_MOUSEACTIVATE:
      if (FBarManager && !FBarManager->IsDesigning() && !IsBlockedByPopup()) {
        // The site never takes the activation; the form it stands on comes forward instead.
        message.Result = MA_NOACTIVATE;
        TCustomForm* form = GetParentForm(this);
        if (!form) form = FindBarManagerForm(FBarManager, fsoMainOnly);
        if (form && form->HandleAllocated()) {
          BringWindowToTop(form->GetHandle());
          SetActiveWindow(form->GetHandle());
        }
        return;
      }
      break;
    case WM_RBUTTONDOWN:
      inherited::WndProc(message);
      // Outside customizing the free room of a site offers the toolbars menu.
      if (FBarManager && !FBarManager->IsCustomizing() && !FBarManager->IsDesigning())
        GetBarDesignController()->ShowToolbarsMenu(FBarManager);
      return;
    case WM_LBUTTONDBLCLK:
      // A double click on the free room of a dock site starts customizing the bars.
      if (FBarManager && FBarManager->GetCanCustomize()) FBarManager->SetCustomizingMode(true);
      message.Result = 0;
      return;
    default:
      break;
  }
  inherited::WndProc(message);
}

// ==== User dock site ==========================================================================

namespace {

const orv::EnumNames<TdxBarDockAlign> kDockAlignNames("TdxBarDockAlign",
                                                      {"dalNone", "dalTop", "dalBottom", "dalLeft", "dalRight"});

}  // namespace

ORV_PUBLISH(TdxBarDockControl) {
  using T = TdxBarDockControl;
  p.Property("Align", &T::GetDockAlign, &T::SetDockAlign).Default(dalTop);
  p.Property("AllowDocking", &T::GetAllowDocking, &T::SetAllowDocking).Default(true);
  p.Property("AllowZeroSizeInDesignTime", &T::GetAllowZeroSizeInDesignTime, &T::SetAllowZeroSizeInDesignTime)
      .Default(false);
  p.Property("Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
  p.Property("BarManager", &T::GetBarManager, &T::SetBarManager);
  p.Property("Color", &T::GetColor, &T::SetColor).Kind("TColor").Stored(&T::IsColorStored);
  p.Property("ParentColor", &T::GetParentColor, &T::SetParentColor).Stored(&T::IsColorStored);
  p.Property("SunkenBorder", &T::GetOwnSunkenBorder, &T::SetOwnSunkenBorder).Stored(&T::IsSunkenBorderStored);
  p.Property("UseOwnColor", &T::GetUseOwnColor, &T::SetUseOwnColor).Default(false);
  p.Property("UseOwnSunkenBorder", &T::GetUseOwnSunkenBorder, &T::SetUseOwnSunkenBorder).Default(false);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(true);
  p.Property("BackgroundBitmap", &T::GetBackgroundBitmap);
  p.Property("OnClick", &T::GetOnClick, &T::SetOnClick);
  p.Property("OnDblClick", &T::GetOnDblClick, &T::SetOnDblClick);
  p.Property("OnMouseDown", &T::GetOnMouseDown, &T::SetOnMouseDown);
  p.Property("OnMouseMove", &T::GetOnMouseMove, &T::SetOnMouseMove);
  p.Property("OnMouseUp", &T::GetOnMouseUp, &T::SetOnMouseUp);
  p.Property("OnResize", &T::GetOnResize, &T::SetOnResize);
}

TdxBarDockControl::TdxBarDockControl(TComponent* owner) : TdxDockControl(owner) {
  // The initial colour is no colour of the site's own: it follows the manager's dock colour.
  FSettingColor = true;
  SetColor(clWindow);
  SetParentColor(true);
  FSettingColor = false;
  SetAlign(alTop);
}

void TdxBarDockControl::SetDockAlign(TdxBarDockAlign value) {
  if (FDockAlign == value) return;
  FDockAlign = value;
  static const TAlign aligns[] = {alNone, alTop, alBottom, alLeft, alRight};
  static const TdxBarDockingStyle styles[] = {dsTop, dsTop, dsBottom, dsLeft, dsRight};
  TdxBarManager* manager = GetBarManager();
  if (manager) manager->BeginUpdate();
  SetAlign(aligns[value]);
  for (Integer r = 0; r < GetRowCount(); ++r)
    for (Integer i = 0; i < GetRow(r)->GetColCount(); ++i)
      if (TdxBarControl* toolbar = GetRow(r)->GetCol(i)->GetBarControl()) toolbar->SetDockedStyleInSite(styles[value]);
  if (manager) manager->EndUpdate();
  Realign();
  RepaintBarControls();
  if (GetParent()) GetParent()->Invalidate();
}

void TdxBarDockControl::SetBarManager(TdxBarManager* value) { inherited::SetBarManager(value); }

void TdxBarDockControl::SetUseOwnColor(Boolean value) {
  if (FUseOwnColor == value) return;
  FUseOwnColor = value;
  if (!value) ColorChanged();
}

void TdxBarDockControl::SetParentColor(Boolean value) {
  if (!FSettingColor && !GetComponentState().Contains(csLoading) && !GetComponentState().Contains(csReading))
    FUseOwnColor = true;
  inherited::SetParentColor(value);
}

void TdxBarDockControl::SetUseOwnSunkenBorder(Boolean value) {
  if (FUseOwnSunkenBorder == value) return;
  const Boolean before = GetSunkenBorder();
  if (value) FSunkenBorder = before;
  FUseOwnSunkenBorder = value;
  if (GetSunkenBorder() != before) RefreshFrames();
}

void TdxBarDockControl::SetOwnSunkenBorder(Boolean value) {
  // The site's frame follows the border it shows, which may have been the manager's until now.
  const Boolean before = GetSunkenBorder();
  FUseOwnSunkenBorder = true;
  FSunkenBorder = value;
  if (GetSunkenBorder() != before) RefreshFrames();
}

Boolean TdxBarDockControl::GetSunkenBorder() {
  return FUseOwnSunkenBorder ? FSunkenBorder : inherited::GetSunkenBorder();
}

Boolean TdxBarDockControl::CanDockBar(TdxBar* bar) {
  if (!inherited::CanDockBar(bar)) return false;
  // A toolbar cannot dock into a site inside itself.
  TCustomdxBarControl* window = bar ? bar->GetControl() : nullptr;
  for (TWinControl* p = GetParent(); p && window; p = p->GetParent())
    if (p == window) return false;
  return true;
}

void TdxBarDockControl::ColorChanged() {
  if (FUseOwnColor) return;
  FSettingColor = true;
  inherited::ColorChanged();
  FSettingColor = false;
  FUseOwnColor = false;
}

Integer TdxBarDockControl::GetContentSize() {
  TdxBarManager* manager = GetBarManager();
  if (GetComponentState().Contains(csLoading) || (manager && manager->IsLoading()))
    return IsVertical() ? GetClientWidth() : GetClientHeight();
  const Integer size = inherited::GetContentSize();
  if (size == 0 && GetComponentState().Contains(csDesigning)) return FAllowZeroSizeInDesignTime ? 0 : 3;
  return size;
}

void TdxBarDockControl::BackgroundChanged() {
  inherited::BackgroundChanged();
  if (!IsDestroyingWindows()) {
    ColorChanged();
    RefreshFrames();
  }
}

void TdxBarDockControl::WndProc(TMessage& message) {
  if (message.Msg == CM_COLORCHANGED && !FSettingColor && !GetComponentState().Contains(csLoading))
    FUseOwnColor = true;
  if (message.Msg == CM_PARENTCOLORCHANGED) {
    // The parent's colour taken over is no colour of the site's own.
    orv::TFlagScope setting(FSettingColor, true);
    inherited::WndProc(message);
  } else {
    inherited::WndProc(message);
  }
  // Bars whose windows went with this site's window (or that waited for it) show again.
  if (message.Msg == WM_CREATE)
    if (TdxBarManager* manager = GetBarManager(); manager && !manager->InDestruction()) manager->ShowRestoredBars();
}

// ==== Toolbars in dock sites ==================================================================

TdxDockControl* TdxBarControl::GetDockControl() {
  return FDockingStyle != dsNone ? dynamic_cast<TdxDockControl*>(GetParent()) : nullptr;
}

TSize TdxBarControl::CalcDockedSize(TdxBarDockingStyle style, Integer length) {
  orv::dxbar_internal::TItemMeasuringScope measuring;
  const TRect borders = BarBorders(this, style);
  const Boolean vertical = IsVerticalStyle(style);
  const Integer horz = borders.Left + borders.Right;
  const Integer vert = borders.Top + borders.Bottom;
  Integer across;
  if (IsMultiLine()) {
    // The links wrap into as many rows (columns of a vertical bar) as that length needs.
    across = CalcDockedMultiLineAcross(style, length - (vertical ? vert : horz));
  } else {
    // A row is as tall, and a column as wide, as the links that fit in its length.
    const Integer before = FItemLinks ? FItemLinks->GetRecentItemCount() : -1;
    const TSize line = CalcLineSize(style, length - (vertical ? vert : horz));
    across = vertical ? line.cx : line.cy;
    RestoreRecentCut(before);
  }
  return vertical ? TSize{across + horz, length} : TSize{length, across + vert};
}

void TdxBarControl::DrawBackground(HDC dc, const TRect& rect, HBRUSH brush, TColor color) {
  TdxBarPainter* painter = GetPainter();
  if (!painter) {
    inherited::DrawBackground(dc, rect, brush, color);
    return;
  }
  const TRect client{0, 0, GetClientWidth(), GetClientHeight()};
  painter->DrawToolbarBackground(this, dc, color, brush ? brush : GetBackgroundBrush(), client, rect);
}

Boolean TdxBarControl::NeedsDoubleBuffering() {
  if (TdxDockControl* dock = GetDockControl(); dock && dock->NeedDoubleBuffering()) return true;
  if (FBar && (FBar->GetColor() != clDefault || !FBar->GetBackgroundBitmap()->GetEmpty())) return true;
  TdxBarManager* manager = GetOwnerBarManager();
  if (manager && !manager->GetBackgrounds()->GetBar()->GetEmpty()) return true;
  TdxBarPainter* painter = GetPainter();
  return painter && painter->DrawsWholeBar();
}

void ForgetDockedBarControl(TdxBarControl* barControl) {
  for (TdxDockControl* dock : LiveDockControls()) {
    if (!dock->FindCol(barControl)) continue;
    dock->RemoveBarControl(barControl, false);
    // A row whose windows are all gone takes no room.
    dock->Realign();
  }
}

TdxDockControl* GetFormDockControl(TdxBarManager* manager, TdxBarDockingStyle style) {
  if (!manager || style == dsNone || manager->InDestruction()) return nullptr;
  if (TdxDockControl* site = manager->GetBars()->GetDockControl(style)) return site;
  TWinControl* form = manager->GetOwnerControl();
  if (!form || form->GetComponentState().Contains(csDestroying)) return nullptr;
  TdxDockControl* site = TdxDockControl::CreateForStyle(manager, style, manager);
  // An empty site takes no room until a toolbar docks in it.
  if (IsVerticalStyle(style))
    site->SetWidth(0);
  else
    site->SetHeight(0);
  site->SetParent(form);
  return site;
}

void TdxBarControl::SetDockedStyleInSite(TdxBarDockingStyle style) {
  if (FDockingStyle == style || style == dsNone) return;
  FDockingStyle = style;
  if (FBar) FBar->SetDockedDockingStyle(style);
  if (HandleAllocated())
    SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Refresh(true);
}
