// The layout pass of the tab control: which tabs are shown, their rows, the row order and
// positions, tab widths, the navigator buttons and the two tabs areas beside the page.
#include <algorithm>
#include <cmath>

#include "components/foundation/cxGeometry.h"
#include "components/pagecontrol/cxPC.h"
#include "components/pagecontrol/cxPCConsts.h"

namespace {

// Along and across coordinates of a rect for a horizontal (tabs on top or bottom) or a vertical
// strip.
Integer AlongStart(const TRect& r, Boolean horizontal) { return horizontal ? r.Left : r.Top; }
Integer AlongEnd(const TRect& r, Boolean horizontal) { return horizontal ? r.Right : r.Bottom; }
Integer AcrossStart(const TRect& r, Boolean horizontal) { return horizontal ? r.Top : r.Left; }
Integer AcrossEnd(const TRect& r, Boolean horizontal) { return horizontal ? r.Bottom : r.Right; }

// Writes only the along pair of edges and leaves the across pair as it was, so
// SetExtendedAreasAlong and PositionRowsAcross can each fill their own half of the same rect.
void SetAlongExtent(TRect& r, Boolean horizontal, Integer start, Integer end) {
  if (horizontal) {
    r.Left = start;
    r.Right = end;
  } else {
    r.Top = start;
    r.Bottom = end;
  }
}

void SetAcrossStart(TRect& r, Boolean horizontal, Integer value) { (horizontal ? r.Top : r.Left) = value; }
void SetAcrossEnd(TRect& r, Boolean horizontal, Integer value) { (horizontal ? r.Bottom : r.Right) = value; }

// A row's deviation 2^(W - length) is kept as its exponent: sums of powers of two are compared
// exactly, without overflowing a double for free lengths of 1024 pixels and more.

// Normalizes a multiset of powers of two into distinct exponents (carrying equal pairs up), so
// that two sums compare lexicographically.
std::vector<Integer> Normalize(std::vector<Integer> exps) {
  std::size_t i = 0;
  std::vector<Integer> work = std::move(exps);
  // Carry: two equal exponents make one exponent larger by one.
  bool changed = true;
  // Each carry shortens the list by one, so the loop ends. For example {3, 3, 4} becomes {4, 4}
  // and then {5}, just as 8 + 8 + 16 = 32.
  while (changed) {
    changed = false;
    // Sorted again on every round, because a carry can break the order: {3, 3, 3} turns into {4,
    // 3}, and the search for equal neighbours needs them side by side.
    std::sort(work.begin(), work.end());
    for (i = 0; i + 1 < work.size(); ++i) {
      if (work[i] == work[i + 1]) {
        work[i] += 1;
        work.erase(work.begin() + long(i) + 1);
        changed = true;
        break;
      }
    }
  }
  std::sort(work.begin(), work.end(), std::greater<>());
  return work;
}

// -1, 0, 1 as a < b, a == b, a > b.
int CompareDeviation(const std::vector<Integer>& a, const std::vector<Integer>& b) {
  // With distinct exponents in falling order the first difference decides, since a power of two is
  // larger than all smaller distinct powers together. If one list is the start of the other, the
  // longer one is larger: {5} against {4, 4, 3} compares {5} with {5, 3} and gives -1.
  const std::vector<Integer> na = Normalize(a), nb = Normalize(b);
  const std::size_t n = std::min(na.size(), nb.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (na[i] != nb[i]) return na[i] < nb[i] ? -1 : 1;
  }
  if (na.size() == nb.size()) return 0;
  return na.size() < nb.size() ? -1 : 1;
}

}  // namespace

// True when the first tab stands at the far end of the strip and the others follow towards its
// start. A left strip with unrotated tabs and captions running upwards is such a case: its first
// tab is at the bottom.
Boolean TcxCustomTabControl::IsBackwardStrip() const {
  const Boolean topToBottom = FOptions.Contains(pcoTopToBottomText);
  if (FTabPosition == tpLeft || FTabPosition == tpRight) return !FRotate && !topToBottom;
  return FRotate && topToBottom;
}

// Returns 0 for captions that run horizontally, 1 for those running bottom to top and 2 for top to
// bottom. A caption is vertical when a horizontal strip is rotated or a vertical strip is not.
// RequestLayout passes the same number on as the image rotation.
Integer TcxCustomTabControl::GetCaptionOrientation() const {
  const Boolean verticalWidth = IsHorizontalStrip() == FRotate;
  if (!verticalWidth) return 0;
  return FOptions.Contains(pcoTopToBottomText) ? 2 : 1;
}

// The painter gives the distances for unrotated tabs, so rotation swaps them. Both stay 0 without
// a painter, and either may be negative where tabs overlap.
void TcxCustomTabControl::GetTabsDistances(Integer& along, Integer& across) {
  along = 0;
  across = 0;
  if (FPainter) FPainter->GetTabsNormalDistance(along, across);
  if (FRotate) std::swap(along, across);
}

// With several rows every visible tab is shown. In one row only the range from FFirstVisibleTab to
// FLastVisibleTab is, and a first index of -1 means that no tab is.
Boolean TcxCustomTabControl::IsTabShown(Integer visibleIndex) const {
  if (visibleIndex < 0 || visibleIndex >= FVisibleTabList->GetCount()) return false;
  if (FMultiLine && FRowCount > 1) return true;
  return FFirstVisibleTab != -1 && visibleIndex >= FFirstVisibleTab && visibleIndex <= FLastVisibleTab;
}

void TcxCustomTabControl::RequestLayout() {
  // FUpdating also stops re-entry: a layout asked for by one of the steps below is dropped, not
  // nested.
  if (IsLoading() || IsDestroying() || FUpdating || !FPainter || !FTabs) return;
  FUpdating = true;
  try {
    const Integer savedMain = FMainTabVisibleIndex;
    // The rows are ordered around the main tab: the place it has now, not the one it had before
    // a tab before it was hidden or shown (another row would come between it and the page).
    // A TabIndex left past the tabs (the selected last tab removed) is the last tab, as the
    // layout makes it, and not no tab at all.
    if (FTabIndex >= FTabs->GetCount()) FTabIndex = FTabs->GetCount() - 1;
    FMainTabVisibleIndex = FTabs->GetMainTabFromTabIndex();
    FPainter->PrepareLayout();
    GetMaxRotatedTabWidth();
    FTabs->FreeVerticalTextBitmaps();
    CalculateLayout();
    for (Integer i = 0; i < FTabs->GetCount(); ++i) {
      TcxTab* tab = FTabs->GetTab(i);
      if (tab->GetImageIndex() != -1 && tab->IsShown()) tab->Changed(tpcNotSpecified);
    }
    TCustomImageList* images = GetImages();
    if (images && images->GetCount() > 0)
      FImages->SetImageRotation(Byte(FPainter->IsNativePainting() ? 0 : GetCaptionOrientation()));
    Realign();
    Invalidate();
    // The index set above served only the row order. The old one is put back first, so that
    // UpdateMainTab starts from the main tab as it was before this layout.
    FMainTabVisibleIndex = savedMain;
    FTabs->UpdateMainTab();
  } catch (...) {
    // Without this reset one failed layout would make the guard at the top drop every later
    // request.
    FUpdating = false;
    throw;
  }
  FUpdating = false;
  // Called after the flag is cleared, so a layout that this step asks for is not dropped by the
  // guard.
  UpdateHotTrack(KeyboardStateToShiftState());
}

void TcxCustomTabControl::CalculateTabNormalSizes() {
  // The callers in the layout pass return before this when no tab is visible, so an empty tab list
  // here means a call out of order.
  if (FTabs->GetCount() == 0)
    throw EdxException(AnsiString("TcxCustomTabControl.CalculateTabNormalSizes: ") +
                       GetLocalizedResourceString(&scxPCTabCountEqualsZero));
  FTabs->SetTabNormalHeight(FPainter->CalculateTabNormalHeight());
  for (Integer i = 0; i < FTabs->GetCount(); ++i) {
    TcxTab* tab = FTabs->GetTab(i);
    // The widths start afresh on every layout because FillRows and PlaceRowsAlong change them;
    // without this, stretched tabs would be stretched again from their last width. Hidden tabs get
    // 0.
    tab->FNormalWidth = tab->GetVisible() ? FPainter->CalculateTabNormalWidth(tab) : 0;
  }
}

// Chooses the buttons from the options and from whether the tabs fit. With pcoCloseButton and
// pcoGoDialog in one row, fitting tabs give only nbClose, while tabs that do not fit add both
// arrows and nbGoDialog.
TcxPCNavigatorButtons TcxCustomTabControl::GetRequiredNavigatorButtons(Boolean allTabsFit) {
  TcxPCNavigatorButtons result;
  if (FOptions.Contains(pcoCloseButton) && !FMultiLine) result += TcxPCNavigatorButtons{nbClose};
  if (!allTabsFit && !FOptions.Contains(pcoNoArrows)) result += TcxPCNavigatorButtons{nbTopLeft, nbBottomRight};
  if (FOptions.Contains(pcoGoDialog) && (!allTabsFit || FOptions.Contains(pcoAlwaysShowGoDialogButton)))
    result += TcxPCNavigatorButtons{nbGoDialog};
  return result;
}

// The buttons take part in the painter's division of the strip, so FTabsPosition is asked for
// again with each new set. A NormalRowWidth read before this call may no longer hold after it.
void TcxCustomTabControl::SetNavigatorButtons(TcxPCNavigatorButtons value) {
  FNavigatorButtons = value;
  FTabsPosition = FPainter->GetTabsPosition(value);
}

void TcxCustomTabControl::CalculateLayout() {
  const Integer count = FVisibleTabList->GetCount();
  // Both areas are emptied before any early return, so a layout without visible tabs or without
  // room leaves no old area behind.
  FExtendedTopOrLeftTabsRect = TRect();
  FExtendedBottomOrRightTabsRect = TRect();
  if (FFirstVisibleTab == -1 && count > 0) FFirstVisibleTab = 0;
  // With no visible tabs this turns an old index into -1, which IsTabShown reads as nothing shown.
  if (FFirstVisibleTab >= count) FFirstVisibleTab = count - 1;
  FLastVisibleTab = FFirstVisibleTab;
  if (FHotTabVisibleIndex >= count) FHotTabVisibleIndex = -1;
  if (FMainTabVisibleIndex >= count) FMainTabVisibleIndex = -1;
  if (FPressedTabVisibleIndex >= count) FPressedTabVisibleIndex = -1;
  // The keyboard's tracking tab too: a tab removed before it leaves its index past the list, and
  // the next repaint or key would ask for a tab that is not there.
  if (FTrackingTabVisibleIndex >= count) FTrackingTabVisibleIndex = -1;
  FRowCount = 0;
  if (FTabIndex >= FTabs->GetCount()) FTabIndex = FTabs->GetCount() - 1;
  FTopOrLeftPartRowCount = 0;
  if (count == 0) {
    SetNavigatorButtons({});
    return;
  }
  CalculateTabNormalSizes();
  if (FMultiLine)
    CalculateMultiRowLayout();
  else
    CalculateSingleRowLayout();
}

// This is the lower coordinate along the strip in both directions; on a backward strip it is
// therefore the end of the tab that is placed last, not the edge the tab starts from.
Integer TcxCustomTabControl::GetTabAlongStart(Integer visibleIndex) const {
  const TcxTab* tab = FTabs->GetVisibleTab(visibleIndex);
  return IsHorizontalStrip() ? tab->FNormalPosition.X : tab->FNormalPosition.Y;
}

void TcxCustomTabControl::SetTabAlong(TcxTab* tab, Integer along) {
  (IsHorizontalStrip() ? tab->FNormalPosition.X : tab->FNormalPosition.Y) = along;
}

void TcxCustomTabControl::SetTabAcross(TcxTab* tab, Integer across) {
  (IsHorizontalStrip() ? tab->FNormalPosition.Y : tab->FNormalPosition.X) = across;
}

// Lays the tabs one after another from the starting end, with both edges inclusive. With a row of
// 0 to 99, lengths of 40 and a distance of 2, the tabs start at 0, 42 and 84. On a backward strip
// the first covers 99 down to 60 and the next begins at 57, and the lower edges 60 and 18 are what
// is stored.
void TcxCustomTabControl::PlaceRowTabs(Integer first, Integer last, Boolean placeAll) {
  const Boolean horizontal = IsHorizontalStrip();
  const Boolean backward = IsBackwardStrip();
  Integer distance, rowDistance;
  GetTabsDistances(distance, rowDistance);
  const Integer start = AlongStart(FTabsPosition.NormalTabsRect, horizontal);
  const Integer end = start + FTabsPosition.NormalRowWidth - 1;
  const Integer step = backward ? -1 : 1;
  Integer position = backward ? end : start;
  Integer farEnd = position;
  for (Integer i = first; i <= last; ++i) {
    TcxTab* tab = FTabs->GetVisibleTab(i);
    FLastVisibleTab = i;
    farEnd = position + step * (tab->GetLength() - 1);
    SetTabAlong(tab, backward ? farEnd : position);
    position = farEnd + step * (distance + 1);
    // Tested after the tab is placed, so even a tab wider than the row is placed, and a tab cut by
    // the row's end still counts as FLastVisibleTab. The tabs after it keep their old positions.
    if (!placeAll && (backward ? position < start : position > end)) break;
  }
  // Two things must hold: the loop reached the last tab asked for, and that tab's far edge lies
  // inside the row.
  FIsLastTabFullyVisible = FLastVisibleTab == last && (backward ? farEnd >= start : farEnd <= end);
}

// Fills only the along edges of the two areas, from the current FTabsPosition, so it has to follow
// the last change of the navigator buttons. PositionRowsAcross adds the across edges.
void TcxCustomTabControl::SetExtendedAreasAlong() {
  const Boolean horizontal = IsHorizontalStrip();
  const Integer s = AlongStart(FTabsPosition.ExtendedTabsRect, horizontal);
  const Integer e = AlongEnd(FTabsPosition.ExtendedTabsRect, horizontal);
  SetAlongExtent(FExtendedTopOrLeftTabsRect, horizontal, s, e);
  SetAlongExtent(FExtendedBottomOrRightTabsRect, horizontal, s, e);
}

// Tries the whole row without arrows first. If the last tab does not fit, it adds the arrows,
// returns to the remembered first tab and then steps back while the last tab stays whole, so no
// room is left unused at the end. With a row of 100, five tabs of 30, no distance and tab 3
// remembered, the row ends up starting at tab 2.
void TcxCustomTabControl::FitSingleRow() {
  const Integer count = FVisibleTabList->GetCount();
  const Integer remembered = FFirstVisibleTab;
  FFirstVisibleTab = 0;
  SetNavigatorButtons(GetRequiredNavigatorButtons(true));
  // No room for any row: nothing is shown and the row starts at the first tab again.
  if (FTabsPosition.NormalRowWidth < 1) return;
  PlaceRowTabs(0, count - 1, true);
  if (!FIsLastTabFullyVisible) {
    FFirstVisibleTab = std::max(0, remembered);
    SetNavigatorButtons(GetRequiredNavigatorButtons(false));
    if (FTabsPosition.NormalRowWidth < 1) return;
    PlaceRowTabs(FFirstVisibleTab, count - 1, false);
    if (FIsLastTabFullyVisible) {
      while (FFirstVisibleTab > 0) {
        --FFirstVisibleTab;
        PlaceRowTabs(FFirstVisibleTab, count - 1, false);
        if (!FIsLastTabFullyVisible) {
          ++FFirstVisibleTab;
          // The trial that failed has already moved the tabs and FLastVisibleTab, so the accepted
          // row has to be placed once more.
          PlaceRowTabs(FFirstVisibleTab, count - 1, false);
          break;
        }
      }
    }
  }
  // A button that has left the strip gives up its hot or pressed mark and its drawn state before
  // the states of the remaining ones are worked out.
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
    if (!FNavigatorButtons.Contains(b)) {
      if (FHotNavigatorButton.Contains(b)) FHotNavigatorButton = {};
      if (FPressedNavigatorButton.Contains(b)) FPressedNavigatorButton = {};
      FNavigatorButtonStates[b] = nbsNormal;
    }
  }
  UpdateNavigatorButtonStates();
}

// The order matters: FitSingleRow settles the buttons, the row rect and the range of shown tabs,
// CalculateRowHeight needs that range for rotated tabs, and PositionRowsAcross needs the height.
void TcxCustomTabControl::CalculateSingleRowLayout() {
  FRowCount = 1;
  FTopOrLeftPartRowCount = FTabPosition == tpTop || FTabPosition == tpLeft ? 1 : 0;
  FitSingleRow();
  SetExtendedAreasAlong();
  if (FTabsPosition.NormalRowWidth < 1) return;
  for (Integer i = 0; i < FVisibleTabList->GetCount(); ++i) {
    TcxTab* tab = FTabs->GetVisibleTab(i);
    tab->FRow = 0;
    tab->FVisibleRow = 0;
  }
  CalculateRowHeight();
  PositionRowsAcross();
}

void TcxCustomTabControl::CalculateMultiRowLayout() {
  // Rows show no navigator buttons: a hot or held one goes back to normal, or it would come
  // back in one row still drawn hot, or held and so no longer pressable.
  for (TcxPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
    if (FHotNavigatorButton.Contains(b) || FPressedNavigatorButton.Contains(b)) FNavigatorButtonStates[b] = nbsNormal;
  }
  if (!FPressedNavigatorButton.Empty()) StopScrollTimer();
  FHotNavigatorButton = {};
  FPressedNavigatorButton = {};
  SetNavigatorButtons({});
  if (FTabsPosition.NormalRowWidth <= 0) return;
  FillRows();
  if (FRowCount == 1) {
    FTopOrLeftPartRowCount = FTabPosition == tpTop || FTabPosition == tpLeft ? 1 : 0;
    FitSingleRow();
    SetExtendedAreasAlong();
    for (Integer i = 0; i < FVisibleTabList->GetCount(); ++i) {
      FTabs->GetVisibleTab(i)->FRow = 0;
      FTabs->GetVisibleTab(i)->FVisibleRow = 0;
    }
  } else {
    PlaceRowsAlong();
  }
  // Checked again because FitSingleRow may have added buttons, which can leave no width for the
  // row even though there was some above.
  if (FTabsPosition.NormalRowWidth >= 1) {
    CalculateRowHeight();
    if (FRowCount == 1)
      PositionRowsAcross();
    else
      OrderRows();
  }
}

// Fills rows greedily and gives a tab as wide as the row a row of its own; the narrower tabs
// between such tabs form groups that are balanced separately. With a row of 100, a distance of 2
// and lengths 40, 40, 30, 120 and 20, the rows are 0, 0, 1, 2 and 3 before the first three tabs
// are balanced.
void TcxCustomTabControl::FillRows() {
  const Integer w = FTabsPosition.NormalRowWidth;
  Integer d, rowDistance;
  GetTabsDistances(d, rowDistance);
  const Integer count = FVisibleTabList->GetCount();
  FRowCount = 1;
  Integer lineLength = 0;
  Integer groupStart = 0;
  for (Integer i = 0; i < count; ++i) {
    TcxTab* tab = FTabs->GetVisibleTab(i);
    const Integer l = tab->GetLength();
    if (l < w) {
      // lineLength already includes the distance after the previous tab, so only the tab's own
      // length is added here. A tab that ends exactly at the row's width still fits.
      if (lineLength + l > w) {
        ++FRowCount;
        lineLength = l + d;
      } else {
        lineLength += l + d;
      }
      tab->FRow = FRowCount - 1;
    } else {
      if (lineLength != 0) {
        ++FRowCount;
        lineLength = 0;
      }
      if (groupStart < i && FTabs->GetVisibleTab(i - 1)->FRow - FTabs->GetVisibleTab(groupStart)->FRow + 1 >= 2)
        BalanceGroup(groupStart, i - 1);
      // An unrotated tab is narrowed to the row only if the painter's minimum for it is below the
      // row width; otherwise it keeps its length and sticks out.
      if (!FRotate && FPainter->GetMinTabNormalWidth(i) < w) tab->FNormalWidth = w;
      tab->FRow = FRowCount - 1;
      if (i < count - 1) ++FRowCount;
      groupStart = i + 1;
    }
  }
  // The loop balances a group only when it meets a wide tab, so the group after the last wide one
  // is handled here. A group within one row has nothing to even out.
  if (count - groupStart >= 2 &&
      FTabs->GetVisibleTab(count - 1)->FRow - FTabs->GetVisibleTab(groupStart)->FRow + 1 >= 2)
    BalanceGroup(groupStart, count - 1);
}

// Turns the row numbers into inclusive index ranges: rows 0, 0, 1 give {0, 1} and {2, 2}. It
// relies on the tabs of a row being neighbours in the visible list.
TcxPCLineIndexBoundsArray TcxCustomTabControl::GetLineIndexBounds(Integer first, Integer last) {
  TcxPCLineIndexBoundsArray result;
  for (Integer i = first; i <= last; ++i) {
    const Integer row = FTabs->GetVisibleTab(i)->FRow;
    if (result.empty() || FTabs->GetVisibleTab(result.back().Left)->FRow != row)
      result.push_back({i, i});
    else
      result.back().Right = i;
  }
  return result;
}

// Evens out the lines of a group by lowering the sum of 2^(free length), in which one nearly empty
// line outweighs several slightly short ones. With a row of 100, no distance and four tabs of 30,
// the greedy lines of 90 and 30 leave 10 and 70 free; moving one tab gives 60 and 60, and 2^40 +
// 2^40 is far less than 2^70.
void TcxCustomTabControl::BalanceGroup(Integer first, Integer last) {
  if (FRotate && FRaggedRight) return;
  TcxPCLineIndexBoundsArray lines = GetLineIndexBounds(first, last);
  const Integer w = FTabsPosition.NormalRowWidth;
  Integer d, rowDistance;
  GetTabsDistances(d, rowDistance);
  auto lineLength = [&](const TcxPCLineIndexBounds& line) {
    Integer sum = 0;
    for (Integer i = line.Left; i <= line.Right; ++i) sum += FTabs->GetVisibleTab(i)->GetLength();
    return sum + d * (line.Right - line.Left);
  };
  auto total = [&](const TcxPCLineIndexBoundsArray& bounds) {
    std::vector<Integer> exps;
    for (const auto& line : bounds) exps.push_back(w - lineLength(line));
    return exps;
  };
  // A move on line k: -1 takes the last tab of line k - 1, +1 the first tab of line k + 1.
  auto move = [&](TcxPCLineIndexBoundsArray& bounds, std::size_t k, Integer direction) -> Boolean {
    // A line is not allowed to lose its only tab, so the number of lines, and with it FRowCount,
    // stays the same. The bounds are changed even when the result is false because the line became
    // too long, so callers pass a copy.
    if (direction < 0) {
      if (k == 0 || bounds[k - 1].Left == bounds[k - 1].Right) return false;
      --bounds[k - 1].Right;
      --bounds[k].Left;
    } else {
      if (k + 1 >= bounds.size() || bounds[k + 1].Left == bounds[k + 1].Right) return false;
      ++bounds[k + 1].Left;
      ++bounds[k].Right;
    }
    return lineLength(bounds[k]) <= w;
  };
  // A round is accepted only if it makes the sum strictly smaller, and a group can be split in
  // only so many ways, so the search ends.
  for (;;) {
    const std::vector<Integer> current = total(lines);
    Boolean improved = false;
    // a. Pull-back pass from the last line.
    {
      TcxPCLineIndexBoundsArray copy = lines;
      for (std::size_t k = copy.size(); k-- > 0 && !improved;) {
        for (;;) {
          TcxPCLineIndexBoundsArray trial = copy;
          const std::vector<Integer> before = total(copy);
          if (!move(trial, k, -1)) break;
          const std::vector<Integer> after = total(trial);
          // A step that raises the sum is kept in the copy too: line k - 1, now shorter, can make
          // up for it by pulling from line k - 2. Only the comparison with the sum at the start of
          // the round decides whether the copy is taken.
          copy = trial;
          if (CompareDeviation(after, before) > 0) break;
        }
        if (CompareDeviation(total(copy), current) < 0) {
          lines = copy;
          improved = true;
        }
      }
    }
    // b. and c. Single moves forward, then backward.
    for (Integer direction : {1, -1}) {
      for (std::size_t k = 0; k < lines.size() && !improved; ++k) {
        TcxPCLineIndexBoundsArray trial = lines;
        if (!move(trial, k, direction)) continue;
        if (CompareDeviation(total(trial), current) < 0) {
          lines = trial;
          improved = true;
        }
      }
    }
    if (!improved) break;
  }
  // The lines are numbered on from the group's own first row, so the rows of the other groups and
  // of the wide tabs do not move.
  const Integer firstRow = FTabs->GetVisibleTab(first)->FRow;
  for (std::size_t k = 0; k < lines.size(); ++k)
    for (Integer i = lines[k].Left; i <= lines[k].Right; ++i) FTabs->GetVisibleTab(i)->FRow = firstRow + Integer(k);
}

void TcxCustomTabControl::PlaceRowsAlong() {
  SetNavigatorButtons({});
  if (FTabsPosition.NormalRowWidth < 1) return;
  const TcxPCLineIndexBoundsArray lines = GetLineIndexBounds(0, FVisibleTabList->GetCount() - 1);
  const Integer w = FTabsPosition.NormalRowWidth;
  Integer d, rowDistance;
  GetTabsDistances(d, rowDistance);
  if (!FRotate && !FRaggedRight) {
    for (const auto& line : lines) {
      Integer sum = 0;
      for (Integer i = line.Left; i <= line.Right; ++i) sum += FTabs->GetVisibleTab(i)->FNormalWidth;
      const Integer free = w - (sum + d * (line.Right - line.Left));
      // A full line has nothing to share out, and a sum of 0 would be a division by zero below.
      if (free <= 0 || sum <= 0) continue;
      Integer given = 0;
      for (Integer i = line.Left; i <= line.Right; ++i) {
        TcxTab* tab = FTabs->GetVisibleTab(i);
        // Each tab grows in proportion to its width, and the last takes what rounding left over.
        // Widths of 30, 30 and 20 in a row of 100 have 20 to share and get 7, 7 and 6. The product
        // is formed in 64 bits so that it cannot overflow.
        const Integer share = i == line.Right ? free - given : Integer(Int64(tab->FNormalWidth) * free / sum);
        given += share;
        tab->FNormalWidth += share;
      }
    }
  }
  for (const auto& line : lines) PlaceRowTabs(line.Left, line.Right, false);
  SetExtendedAreasAlong();
}

// Unrotated tabs share one height. For rotated tabs the width lies across the strip, so the widest
// tab decides the height of all rows.
void TcxCustomTabControl::CalculateRowHeight() {
  const Integer count = FVisibleTabList->GetCount();
  if (!FRotate) {
    FRowHeight = FTabs->GetTabNormalHeight();
    return;
  }
  FWidestRotatedCaptionWidth = 0;
  FRowHeight = 0;
  if (count == 0) return;
  const Boolean all = FOptions.Contains(pcoFixedTabWidthWhenRotated) || FMultiLine;
  Integer widest = -1;
  for (Integer i = 0; i < count; ++i) {
    // In a single row without pcoFixedTabWidthWhenRotated only the shown tabs count, so the tabs
    // must be placed along the row first, and scrolling may change the height.
    if (!all && (i < FFirstVisibleTab || i > FLastVisibleTab)) continue;
    if (widest == -1 || FTabs->GetVisibleTab(i)->FNormalWidth > FTabs->GetVisibleTab(widest)->FNormalWidth)
      widest = i;
  }
  if (widest == -1) return;
  TcxTab* tab = FTabs->GetVisibleTab(widest);
  TcxCanvas* canvas = GetCanvasOrScreenCanvas();
  PrepareTabFont(tab, canvas);
  FWidestRotatedCaptionWidth = canvas->TextWidthOf(tab->GetCaption());
  FRowHeight = tab->FNormalWidth;
  // The limit applies only when it is at least the painter's minimum. With a widest tab of 120 and
  // a minimum of 30, a limit of 80 gives 80, while a limit of 20 is ignored and leaves 120.
  if (FMaxRotatedTabWidth >= 1 && FMaxRotatedTabWidth >= FPainter->GetMinTabNormalWidth(-1) &&
      FRowHeight > FMaxRotatedTabWidth)
    FRowHeight = FMaxRotatedTabWidth;
}

// Redoes only the across half of the layout, for a new main tab. The rows, the positions along
// them and the row height come from the last full layout.
void TcxCustomTabControl::UpdateRowOrder() {
  if (FMultiLine && FRowCount > 1) {
    OrderRows();
    // Captions running down the tabs are drawn once, for the side their tab is on, and kept: a row
    // that went to the other side of the page has them drawn again.
    FTabs->FreeVerticalTextBitmaps();
  } else {
    PositionRowsAcross();
  }
}

// Turns each tab's logical FRow into its drawn FVisibleRow and decides how many rows lie on the
// top or left side of the page. FRow is left alone, so the order can be worked out again for
// another main tab.
void TcxCustomTabControl::OrderRows() {
  const Integer count = FVisibleTabList->GetCount();
  const Integer n = FRowCount;
  if (n == 0 || count == 0) return;
  const Boolean topToBottom = FOptions.Contains(pcoTopToBottomText);
  Boolean fromFar;
  if (FTabPosition == tpLeft || FTabPosition == tpRight) {
    fromFar = !FRotate && topToBottom;
    if (FTabPosition == tpRight) fromFar = !fromFar;
  } else {
    fromFar = FRotate && !topToBottom;
    if (FTabPosition == tpBottom) fromFar = !fromFar;
  }
  // Rows counted from the far end for these cases; the mirroring for bottom and right tabs
  // below turns them once more.
  for (Integer i = 0; i < count; ++i) {
    TcxTab* tab = FTabs->GetVisibleTab(i);
    tab->FVisibleRow = fromFar ? n - tab->FRow - 1 : tab->FRow;
  }
  FTopOrLeftPartRowCount = n;
  if (FMainTabVisibleIndex != -1 && FMainTabVisibleIndex < count) {
    const Integer mainRow = FTabs->GetVisibleTab(FMainTabVisibleIndex)->FVisibleRow;
    if (FScrollOpposite) {
      // The rows up to the main one stay on this side and the later ones go across the page. With
      // three rows and the main tab in row 0, one row stays and two move.
      FTopOrLeftPartRowCount = mainRow + 1;
    } else if (FPainter->IsTabStyle()) {
      for (Integer i = 0; i < count; ++i) {
        TcxTab* tab = FTabs->GetVisibleTab(i);
        // Rotates the rows so that the main one comes last, next to the page. With three rows and
        // the main tab in row 0, rows 0, 1 and 2 become 2, 0 and 1.
        tab->FVisibleRow = (tab->FVisibleRow + n - mainRow - 1) % n;
      }
    }
  }
  if (FTabPosition == tpBottom || FTabPosition == tpRight) {
    for (Integer i = 0; i < count; ++i) {
      TcxTab* tab = FTabs->GetVisibleTab(i);
      tab->FVisibleRow = n - tab->FVisibleRow - 1;
    }
    FTopOrLeftPartRowCount = n - FTopOrLeftPartRowCount;
  }
  PositionRowsAcross();
}

void TcxCustomTabControl::PositionRowsAcross() {
  const Boolean horizontal = IsHorizontalStrip();
  Integer d, r;
  GetTabsDistances(d, r);
  const Integer t = FRowHeight;
  const Integer s = AcrossStart(FTabsPosition.NormalTabsRect, horizontal);
  const Integer e = AcrossEnd(FTabsPosition.NormalTabsRect, horizontal);
  const Integer xs = AcrossStart(FTabsPosition.ExtendedTabsRect, horizontal);
  const Integer xe = AcrossEnd(FTabsPosition.ExtendedTabsRect, horizontal);
  const Integer n = FRowCount;
  const Integer p = FTopOrLeftPartRowCount;
  for (Integer i = 0; i < FVisibleTabList->GetCount(); ++i) {
    TcxTab* tab = FTabs->GetVisibleTab(i);
    const Integer v = tab->FVisibleRow;
    // Rows of the first part are counted from the near edge and the others back from the far edge.
    // With height 20, distance 2, edges 0 and 200 and one of three rows in the first part, the
    // rows start at 0, 158 and 180.
    SetTabAcross(tab, v < p ? v * (t + r) + s : e - (n - v) * t - (n - v - 1) * r);
  }
  SetAcrossStart(FExtendedTopOrLeftTabsRect, horizontal, xs);
  SetAcrossEnd(FExtendedBottomOrRightTabsRect, horizontal, xe);
  // A part of p rows has only p - 1 distances, hence the one taken off again. The border offsets
  // are added afterwards, and the result may not leave the extended rect.
  Integer nearEnd = std::min((t + r) * p + s - r + FTabsPosition.NearBorderOffset, xe);
  Integer farStart = std::max(e - (n - p) * (t + r) + r + FTabsPosition.FarBorderOffset, xs);
  if (p > 0 && n - p > 0) {
    if (FTabPosition == tpTop || FTabPosition == tpLeft) {
      // When the two parts come too close, the part on the TabPosition side keeps its edge and the
      // opposite one gives way.
      farStart = std::max(farStart, std::min(nearEnd + FTabsPosition.MinDistanceBetweenParts, xe));
    } else {
      nearEnd = std::min(nearEnd, std::max(farStart - FTabsPosition.MinDistanceBetweenParts, xs));
    }
  }
  SetAcrossEnd(FExtendedTopOrLeftTabsRect, horizontal, nearEnd);
  SetAcrossStart(FExtendedBottomOrRightTabsRect, horizontal, farStart);
  // An area without rows stays empty across, but keeps its extent along: a new row order (a
  // click with ScrollOpposite) may move rows into it without a whole layout.
  if (p == 0) SetAcrossEnd(FExtendedTopOrLeftTabsRect, horizontal, xs);
  if (n - p == 0) SetAcrossStart(FExtendedBottomOrRightTabsRect, horizontal, xe);
}

// Returns the size the control needs along the strip for all tabs to fit in one row: the present
// size plus the overhang. At a width of 300 with a row ending at 279 and tabs ending at 319 the
// result is 340. It also overwrites the tab widths, the navigator buttons and FTabsPosition of the
// current layout.
Integer TcxCustomTabControl::CalcTabsFullLength() {
  const Integer count = FVisibleTabList->GetCount();
  if (count == 0 || !FPainter) return 0;
  CalculateTabNormalSizes();
  SetNavigatorButtons(GetRequiredNavigatorButtons(true));
  const Boolean horizontal = IsHorizontalStrip();
  Integer d, r;
  GetTabsDistances(d, r);
  const Integer start = AlongStart(FTabsPosition.NormalTabsRect, horizontal);
  const Integer rowEnd = start + FTabsPosition.NormalRowWidth - 1;
  Integer last = start - 1;
  for (Integer i = 0; i < count; ++i) last += FTabs->GetVisibleTab(i)->GetLength() + (i > 0 ? d : 0);
  FIsLastTabFullyVisible = last <= rowEnd;
  return (horizontal ? GetWidth() : GetHeight()) + last - rowEnd;
}

Integer TcxCustomTabControl::GetTabVisibleIndexAt(Integer x, Integer y) {
  if (!FPainter || FHideTabs) return -1;
  for (Integer i = 0; i < FVisibleTabList->GetCount(); ++i) {
    if (!IsTabShown(i)) continue;
    // The rect is only the first test; the painter then checks the tab's real shape, since the
    // rects of slanted tabs can overlap. The lowest visible index that passes both wins.
    if (IsPointInRect(FTabs->GetVisibleTab(i)->GetVisibleRect(), x, y) && FPainter->IsPointOverTab(i, x, y))
      return i;
  }
  return -1;
}

// Only moves FFirstVisibleTab; the tabs themselves are not placed here, so a layout has to follow
// before the change shows.
void TcxCustomTabControl::MakeTabVisible(Integer visibleIndex) {
  if (FMultiLine || visibleIndex < 0 || visibleIndex >= FVisibleTabList->GetCount()) return;
  if (FTabsPosition.NormalRowWidth < 1) {
    FFirstVisibleTab = visibleIndex;
    return;
  }
  if (visibleIndex < FFirstVisibleTab) {
    FFirstVisibleTab = visibleIndex;
    return;
  }
  // Overlapping tabs (the slanted styles) let the row end inside a tab before the last one it
  // shows: that tab is cut as well and is brought in whole like the last one.
  const Boolean horizontal = IsHorizontalStrip();
  const Integer rowStart = AlongStart(FTabsPosition.NormalTabsRect, horizontal);
  const Integer rowEnd = rowStart + FTabsPosition.NormalRowWidth - 1;
  const Integer tabStart = GetTabAlongStart(visibleIndex);
  const Boolean cut = IsBackwardStrip() ? tabStart < rowStart
                                        : tabStart + FTabs->GetVisibleTab(visibleIndex)->GetLength() - 1 > rowEnd;
  if (visibleIndex > FLastVisibleTab || (visibleIndex == FLastVisibleTab && !FIsLastTabFullyVisible) || cut) {
    SetNavigatorButtons(GetRequiredNavigatorButtons(false));
    Integer d, r;
    GetTabsDistances(d, r);
    FFirstVisibleTab = visibleIndex;
    Integer sum = FTabs->GetVisibleTab(visibleIndex)->GetLength();
    // Takes in earlier tabs while they fit, so the wanted tab ends up last in the row. With a row
    // of 100, no distance, lengths of 40 and tab 4 wanted, the sum goes 40, 80, 120, and the row
    // starts at tab 3.
    while (sum + d < FTabsPosition.NormalRowWidth && FFirstVisibleTab > 0) {
      --FFirstVisibleTab;
      sum += FTabs->GetVisibleTab(FFirstVisibleTab)->GetLength() + d;
      if (sum > FTabsPosition.NormalRowWidth) {
        ++FFirstVisibleTab;
        break;
      }
    }
  }
}
