/*
 * Draws a scroll bar without the native control and turns mouse input and scroll messages into
 * positions. The view info splits the bar into two arrows, a thumb and two page areas, and the
 * painter, the hit test and the drag code all work from those rectangles. A press is held in
 * FPressedPart and FHotPart from MouseDown until StopScrolling; arrows and page areas repeat by
 * timer, while the thumb follows the pointer. Steps go through PerformScroll, which clamps the
 * position and offers it to OnScroll before storing it. A thumb drag stores positions quietly and
 * tells OnChange when it ends.
 */
#include "components/foundation/cxScrollBar.h"

#include <algorithm>

#include "components/foundation/cxControls.h"
#include "components/foundation/cxGeometry.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxThemeManager.h"
#include "platform/controls/ControlProperties.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Math.h"
#include "platform/windowing/User.h"

namespace {

// Milliseconds before a held arrow or page area starts to repeat. RepeatTimerTick also compares
// the timer's interval with this value to recognise the first tick, so it must differ from
// kRepeatInterval.
constexpr Cardinal kFirstRepeatDelay = 400;
constexpr Cardinal kRepeatInterval = 60;
// How far the pointer may leave a bar while it drags the thumb before the thumb snaps back.
constexpr Integer kTrackingMarginAlong = 34;
// Example: a horizontal bar 121 wide and 17 high keeps following the pointer from 34 pixels left
// of the bar to 34 right of it, and from 136 above to 136 below.
constexpr Integer kTrackingMarginAcross = 136;

const orv::EnumNames<TScrollBarKind> kScrollBarKindNames("TScrollBarKind", {"sbHorizontal", "sbVertical"});

// The thumb is left out because it is moved by MouseMove, not by the timer.
Boolean IsRepeatingPart(TcxScrollBarPart part) {
  return part == sbpLineUp || part == sbpLineDown || part == sbpPageUp || part == sbpPageDown;
}

// number * numerator / denominator for non-negative operands, halves rounded up, as MulDiv rounds
// but in 64 bits: the ranges of the widest bars pass 32 bits.
Int64 RoundedMulDiv(Int64 number, Int64 numerator, Int64 denominator) {
  // Adding half the denominator before the division rounds to nearest: 5 * 1 / 2 gives (5 + 1) / 2
  // = 3. The denominator must be positive.
  return (number * numerator + denominator / 2) / denominator;
}

// The position the pressed thumb stands for at its place now. The thumb's place stands for
// several positions when the range is finer than the track: a thumb back where it was pressed
// stands for the position it was pressed at, so that a press let go without a move (or a drag
// given up) scrolls nothing.
Integer TrackedPosition(TcxScrollBar* bar, Integer pressedThumbStart, Integer pressedPosition) {
  // Example: with 1000 positions on 100 free pixels a pixel stands for about ten positions, so
  // working back from an unmoved thumb could give a neighbour of the pressed position.
  if (bar->GetViewInfo()->ThumbStart() == pressedThumbStart) return pressedPosition;
  return bar->PositionFromThumb();
}

}  // namespace

TSize GetSystemScrollBarSize() { return {GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)}; }

// ==== View info ===============================================================================

Integer TcxScrollBarViewInfo::TrackStart() const {
  // The track is what lies between the two arrows, so the arrow rectangles must be set before
  // anything asks for the track.
  return FScrollBar->GetKind() == sbHorizontal ? FTopLeftArrowRect.Right : FTopLeftArrowRect.Bottom;
}

Integer TcxScrollBarViewInfo::TrackEnd() const {
  return FScrollBar->GetKind() == sbHorizontal ? FBottomRightArrowRect.Left : FBottomRightArrowRect.Top;
}

// Measured from the edge of the bar, not from the track; callers that need the distance moved
// subtract TrackStart.
Integer TcxScrollBarViewInfo::ThumbStart() const {
  return FScrollBar->GetKind() == sbHorizontal ? FThumbnailRect.Left : FThumbnailRect.Top;
}

Integer TcxScrollBarViewInfo::ThumbLength() const {
  return FScrollBar->GetKind() == sbHorizontal ? FThumbnailRect.Width() : FThumbnailRect.Height();
}

// Sets the arrows first and then the thumb, which is placed on the track they leave. An arrow
// takes at most half the bar so that the two never overlap: with a system size of 17, a bar 20
// long gets two arrows of 10 and a track of 0.
void TcxScrollBarViewInfo::CalculateLayout() {
  const Integer width = FScrollBar->GetWidth();
  const Integer height = FScrollBar->GetHeight();
  if (FScrollBar->GetKind() == sbHorizontal) {
    const Integer w = std::max(0, std::min(GetSystemMetrics(SM_CYHSCROLL), width / 2));
    FTopLeftArrowRect = Rect(0, 0, w, height);
    FBottomRightArrowRect = Rect(width - w, 0, width, height);
  } else {
    const Integer h = std::max(0, std::min(GetSystemMetrics(SM_CXVSCROLL), height / 2));
    FTopLeftArrowRect = Rect(0, 0, width, h);
    FBottomRightArrowRect = Rect(0, height - h, width, height);
  }
  CalculateThumb();
}

// Places the thumb from the position and range. The rectangles are cleared first, so the early
// returns leave no thumb and no page areas, and HitTestPart then finds only the arrows.
void TcxScrollBarViewInfo::CalculateThumb() {
  FThumbnailRect = TRect();
  FPageUpRect = TRect();
  FPageDownRect = TRect();
  // A disabled bar has no thumb, so the bar has to be enabled before this is called for a thumb to
  // appear.
  if (!FScrollBar->GetEnabled()) return;
  const Boolean horizontal = FScrollBar->GetKind() == sbHorizontal;
  const Integer min = FScrollBar->GetMin();
  const Integer max = FScrollBar->GetMax();
  const Integer pageSize = FScrollBar->GetPageSize();
  const Integer position = FScrollBar->GetPosition();
  const Integer trackStart = TrackStart();
  const Integer track = TrackEnd() - trackStart;
  // Ranges are computed in 64 bits: Max - Min + 1 overflows for the widest ranges.
  const Int64 range = Int64(max) - min + 1;
  Integer length;
  Integer offset = 0;
  if (pageSize != 0) {
    // With a page the thumb's length is the page's share of the range. Example: Min 0, Max 99,
    // PageSize 10 and a track of 200 give 10 * 200 / 100 = 20. With 90 steps, position 45 then
    // puts the thumb (200 - 20) * 45 / 90 = 90 pixels into the track.
    length = Integer(std::min<Int64>(track, RoundedMulDiv(pageSize, track, std::max<Int64>(range, 1))));
    if (track < FMinThumbnailSize || max == min) return;
    length = std::max(length, FMinThumbnailSize);
    // A page as large as the whole range (possible when Min > 0) leaves no way to move: the
    // thumb then stays at the start instead of being placed by a zero or negative divisor.
    const Int64 steps = Int64(max) - min - pageSize + 1;
    // Position may go up to Max, but with a page the thumb reaches the end of the track at Max -
    // PageSize + 1. Limiting the distance to the step count keeps it there: in the example,
    // positions 90 to 99 all give offset 180.
    if (steps > 0 && track > length)
      offset = Integer(RoundedMulDiv(track - length, std::min<Int64>(Int64(position) - min, steps), steps));
  } else {
    // Without a page the thumb has the system's fixed size and the whole distance from Min to Max
    // is spread over the free track.
    length = GetSystemMetrics(horizontal ? SM_CXHTHUMB : SM_CYVTHUMB);
    if (track < length) return;
    if (track - length > 0 && max != min)
      offset = Integer(RoundedMulDiv(track - length, Int64(position) - min, Int64(max) - min));
  }
  const Integer start = trackStart + offset;
  if (horizontal)
    FThumbnailRect = Rect(start, 0, start + length, FScrollBar->GetHeight());
  else
    FThumbnailRect = Rect(0, start, FScrollBar->GetWidth(), start + length);
  CalculatePageAreas();
}

// The page areas are the parts of the track on either side of the thumb, so they are worked out
// again whenever the thumb moves. An area is empty when the thumb touches that end.
void TcxScrollBarViewInfo::CalculatePageAreas() {
  FPageUpRect = TRect();
  FPageDownRect = TRect();
  if (RectIsEmpty(FThumbnailRect)) return;
  if (FScrollBar->GetKind() == sbHorizontal) {
    FPageUpRect = Rect(TrackStart(), 0, FThumbnailRect.Left, FScrollBar->GetHeight());
    FPageDownRect = Rect(FThumbnailRect.Right, 0, TrackEnd(), FScrollBar->GetHeight());
  } else {
    FPageUpRect = Rect(0, TrackStart(), FScrollBar->GetWidth(), FThumbnailRect.Top);
    FPageDownRect = Rect(0, FThumbnailRect.Bottom, FScrollBar->GetWidth(), TrackEnd());
  }
}

// Moves the thumb alone and leaves the position untouched; a drag uses it and then asks
// PositionFromThumb what the new place means. The start is held within the track, so the thumb
// keeps its length and cannot cover an arrow.
void TcxScrollBarViewInfo::SetThumbStart(Integer start) {
  if (RectIsEmpty(FThumbnailRect)) return;
  const Integer length = ThumbLength();
  start = std::max(TrackStart(), std::min(start, TrackEnd() - length));
  if (FScrollBar->GetKind() == sbHorizontal) {
    FThumbnailRect.Left = start;
    FThumbnailRect.Right = start + length;
  } else {
    FThumbnailRect.Top = start;
    FThumbnailRect.Bottom = start + length;
  }
  CalculatePageAreas();
}

// ==== Scroll bar ==============================================================================

ORV_PUBLISH(TcxScrollBar) {
  using T = TcxScrollBar;
  orv::PublishLayout(p);
  // Stored only when the bar does not take the value from its parent; ShowHint below follows the
  // same rule.
  p.Property("Ctl3D", &T::GetCtl3D, &T::SetCtl3D).Stored([](T* c) { return !c->GetParentCtl3D(); });
  orv::PublishDrag(p);
  p.Property("Enabled", &T::GetEnabled, &T::SetEnabled)
      .Default(true)
      .Stored([](T* c) { return orv::IsControlEnabledStored(c); });
  p.Property("Kind", &T::GetKind, &T::SetKind).Default(sbHorizontal);
  p.Property("LargeChange", &T::GetLargeChange, &T::SetLargeChange).Default(1);
  // Published without a setter: the bar owns this object, and its values are edited in place.
  p.Property("LookAndFeel", &T::GetLookAndFeel);
  p.Property("Max", &T::GetMax, &T::SetMax).Default(100);
  p.Property("Min", &T::GetMin, &T::SetMin).Default(0);
  p.Property("PageSize", &T::GetPageSize, &T::SetPageSize).Default(0);
  p.Property("ParentCtl3D", &TWinControl::GetParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
  p.Property("ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
  p.Property("PopupMenu", [](T* c) { return c->GetPopupMenu(); },
             [](T* c, TPopupMenu* value) { c->SetPopupMenu(value); });
  p.Property("Position", &T::GetPosition, &T::SetPosition).Default(0);
  p.Property("ShowHint", &T::GetShowHint, &T::SetShowHint).Stored([](T* c) { return !c->GetParentShowHint(); });
  p.Property("SmallChange", &T::GetSmallChange, &T::SetSmallChange).Default(1);
  p.Property("UnlimitedTracking", &T::GetUnlimitedTracking, &T::SetUnlimitedTracking).Default(false);
  p.Property("Visible", &T::GetVisible, &T::SetVisible)
      .Default(true)
      .Stored([](T* c) { return orv::IsControlVisibleStored(c); });
  p.Property("OnContextPopup", &T::GetOnContextPopup, &T::SetOnContextPopup);
  p.Property("OnChange", &T::GetOnChange, &T::SetOnChange);
  p.Property("OnDragDrop", &T::GetOnDragDrop, &T::SetOnDragDrop);
  p.Property("OnDragOver", &T::GetOnDragOver, &T::SetOnDragOver);
  p.Property("OnEndDrag", &T::GetOnEndDrag, &T::SetOnEndDrag);
  orv::PublishKeyEvents(p);
  p.Property("OnScroll", &T::GetOnScroll, &T::SetOnScroll);
  p.Property("OnStartDrag", &T::GetOnStartDrag, &T::SetOnStartDrag);
  orv::PublishDockEvents(p);
}

// The order matters: the look and feel must exist before GetMinThumbSize, which asks its painter,
// and the view info before the minimum size is handed to it. The timer starts disabled and runs
// only while an arrow or page area is held.
TcxScrollBar::TcxScrollBar(TComponent* owner) : TCustomControl(owner) {
  FBitmap = new TcxBitmap(0, 0, pfDevice);
  FLookAndFeel = new TcxLookAndFeel(this);
  FLookAndFeel->SetOnChanged(TcxLookAndFeelChangedEvent(this, &TcxScrollBar::LookAndFeelChangeHandler));
  FViewInfo = ViewInfoClass().Create(this);
  SetControlStyle(TControlStyle{csCaptureMouse, csFramed, csOpaque});
  FThemeChangedNotificator = new TdxThemeChangedNotificator;
  FThemeChangedNotificator->SetOnThemeChanged(TNotifyEvent(this, &TcxScrollBar::ThemeChanged));
  FTimer = new TcxTimer(nullptr);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(kFirstRepeatDelay);
  FTimer->SetOnTimer(TNotifyEvent(this, &TcxScrollBar::RepeatTimerTick));
  FViewInfo->SetMinThumbnailSize(GetMinThumbSize());
  SetBounds(GetLeft(), GetTop(), 121, GetSystemMetrics(SM_CYHSCROLL));
  // Called outright because SetBounds lays the bar out only when the bounds really change.
  RecalculateLayout();
}

TcxScrollBar::~TcxScrollBar() {
  // The timer and the theme notificator go first, since their handlers use the view info and the
  // look and feel freed after them.
  orv::Free(FTimer);
  orv::Free(FThemeChangedNotificator);
  orv::Free(FViewInfo);
  orv::Free(FLookAndFeel);
  orv::Free(FBitmap);
}

// Asked for anew at each use and not kept, so a change of style or theme takes effect at the next
// drawing.
TcxCustomLookAndFeelPainterClass TcxScrollBar::GetPainter() const {
  return FLookAndFeel->GetPainterForThemeType(totScrollBar);
}

void TcxScrollBar::RecalculateLayout() {
  if (FViewInfo) FViewInfo->Recalculate();
}

// Paints at once instead of waiting for a paint message, so the thumb keeps up with the pointer.
// It does nothing before the window exists.
void TcxScrollBar::Redraw() {
  if (HandleAllocated()) Repaint();
}

void TcxScrollBar::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  const TRect old = GetBoundsRect();
  inherited::SetBounds(left, top, width, height);
  // The bar's bitmap takes the new size when the bar is next painted (Paint): a bar that is
  // never shown (most controls keep theirs hidden) never allocates one.
  if (GetBoundsRect() != old && GetWidth() > 0 && GetHeight() > 0) RecalculateLayout();
}

void TcxScrollBar::SetScrollParameters(Integer min, Integer max, Integer position, Integer pageSize,
                                       Boolean redraw) {
  // Checked before any field is written, so a refused call leaves the bar as it was. A position
  // out of range is not refused but clamped. PageSize is compared with Max and not with the length
  // of the range: Min 50, Max 100, PageSize 80 passes, and CalculateThumb copes with the negative
  // step count of -29.
  if (max < min || max < pageSize) throw EInvalidOperation("Scrollbar property out of range");
  redraw = redraw && HandleAllocated();
  position = std::max(min, std::min(position, max));
  if (min == FMin && max == FMax && pageSize == FPageSize && position == FPosition) return;
  FMin = min;
  FMax = max;
  FPageSize = pageSize;
  // Only the range or page changed, so the thumb is placed again but OnChange is not told.
  if (position == FPosition) {
    FViewInfo->CalculateThumb();
    if (redraw) Repaint();
    return;
  }
  // Setting the position re-enables the bar (the thumb needs it to be placed); a position read
  // from a form description leaves the Enabled the description gave.
  if (!GetComponentState().Contains(csLoading)) SetEnabled(true);
  FPosition = position;
  FViewInfo->CalculateThumb();
  if (redraw) Repaint();
  NotifyChange();
}

void TcxScrollBar::SetKind(TScrollBarKind value) {
  if (FKind == value) return;
  // Outside loading, width and height are swapped so the bar turns: 121 by 17 becomes 17 by 121.
  // While loading, the bounds are left to the form description. The layout is worked out again
  // afterwards because a square bar keeps its bounds and SetBounds would then skip it.
  FKind = value;
  if (GetComponentState().Contains(csLoading))
    RecalculateLayout();
  else
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
  RecalculateLayout();
  Invalidate();
}

// Copies the values into the bar's own object; the caller keeps the one passed in.
void TcxScrollBar::SetLookAndFeel(TcxLookAndFeel* value) { FLookAndFeel->Assign(value); }

void TcxScrollBar::SetCtl3D(Boolean value) {
  // Stored before the inherited setter runs, because LookAndFeelChangeHandler brings the inherited
  // value back to this one whenever the two differ.
  FRealCtl3D = value;
  if (TWinControl::GetCtl3D() != value)
    TWinControl::SetCtl3D(value);  // CM_CTL3DCHANGED re-reads the look and feel
  else
    LookAndFeelChangeHandler(FLookAndFeel, {});
}

void TcxScrollBar::NotifyChange() {
  Changed();
  if (FOnChange) FOnChange(this);
}

// The position is passed by reference and may come back changed, which is why PerformScroll clamps
// it a second time.
void TcxScrollBar::DoScroll(TScrollCode code, Integer& position) {
  if (FOnScroll) FOnScroll(this, code, position);
}

Boolean TcxScrollBar::IsHotTrackEnabled() const { return GetPainter()->SupportsButtonHotTrack(); }

Integer TcxScrollBar::GetMinThumbSize() const {
  return GetPainter()->ScrollBarMinThumbSize(FKind == sbVertical);
}

void TcxScrollBar::LookAndFeelChangeHandler(TcxLookAndFeel* sender, TcxLookAndFeelValues values) {
  // Skinned painters draw their own depth: there are none here, so the current value simply
  // follows the stored one.
  if (TWinControl::GetCtl3D() != FRealCtl3D) TWinControl::SetCtl3D(FRealCtl3D);
  // The minimum size comes from the painter and is kept in the view info, so it is refreshed
  // before the layout that reads it.
  FViewInfo->SetMinThumbnailSize(GetMinThumbSize());
  RecalculateLayout();
  Invalidate();
}

void TcxScrollBar::ThemeChanged(TObject* sender) {
  FViewInfo->SetMinThumbnailSize(GetMinThumbSize());
  RecalculateLayout();
  UpdateScrollBarBitmaps();
  Invalidate();
  if (GetParent()) GetParent()->Realign();
}

// ---- Drawing ----

void TcxScrollBar::DrawScrollBar(TcxCanvas* canvas) {
  // The background goes first because the parts are drawn over it. The arrows are drawn in any
  // state; the thumb and page areas only when they have a size.
  DrawBackground(canvas, Rect(0, 0, GetWidth(), GetHeight()));
  DrawPartAt(canvas, FViewInfo->GetTopLeftArrowRect(), sbpLineUp);
  DrawPartAt(canvas, FViewInfo->GetBottomRightArrowRect(), sbpLineDown);
  if (!RectIsEmpty(FViewInfo->GetThumbnailRect())) DrawPartAt(canvas, FViewInfo->GetThumbnailRect(), sbpThumbnail);
  if (!RectIsEmpty(FViewInfo->GetPageUpRect())) DrawPartAt(canvas, FViewInfo->GetPageUpRect(), sbpPageUp);
  if (!RectIsEmpty(FViewInfo->GetPageDownRect())) DrawPartAt(canvas, FViewInfo->GetPageDownRect(), sbpPageDown);
}

void TcxScrollBar::DrawBackground(TcxCanvas* canvas, const TRect& rect) {
  GetPainter()->DrawScrollBarBackground(canvas, rect, IsHorizontal());
}

void TcxScrollBar::DrawPart(TcxCanvas* canvas, const TRect& rect, TcxScrollBarPart part, TcxButtonState state) {
  GetPainter()->DrawScrollBarElement(canvas, IsHorizontal(), rect, part, state);
}

void TcxScrollBar::DrawPartAt(TcxCanvas* canvas, const TRect& rect, TcxScrollBarPart part) {
  DrawPart(canvas, rect, part, GetPartState(part));
}

// A held part looks pressed only while it is also the hot part: when the pointer slides off a held
// arrow, the arrow looks normal, and so does the part now under the pointer. Without hot tracking
// the thumb looks normal even while dragged.
TcxButtonState TcxScrollBar::GetPartState(TcxScrollBarPart part) {
  if (!GetEnabled()) return cxbsDisabled;
  if ((part == sbpThumbnail && !IsHotTrackEnabled()) || part != FHotPart) return cxbsNormal;
  if (FPressedPart != sbpNone) return part == FPressedPart ? cxbsPressed : cxbsNormal;
  return GetComponentState().Contains(csDesigning) ? cxbsNormal : cxbsHot;
}

void TcxScrollBar::Paint() {
  if (GetWidth() <= 0 || GetHeight() <= 0) return;
  // The bar is drawn into the bitmap and copied to the window in one step, so half-drawn states
  // are not seen.
  if (FBitmap->GetWidth() != GetWidth() || FBitmap->GetHeight() != GetHeight())
    FBitmap->SetSize(GetWidth(), GetHeight());
  TcxCanvas* canvas = FBitmap->GetCanvas();
  DrawScrollBar(canvas);
  BitBlt(GetCanvas()->GetHandle(), 0, 0, GetWidth(), GetHeight(), canvas->GetDCHandle(), 0, 0, SRCCOPY);
}

// ---- Scrolling ----

TcxScrollBarPart TcxScrollBar::HitTestPart(const TPoint& point) {
  if (!IsPointInRect(Rect(0, 0, GetWidth(), GetHeight()), point)) return sbpNone;
  if (IsPointInRect(FViewInfo->GetTopLeftArrowRect(), point)) return sbpLineUp;
  if (IsPointInRect(FViewInfo->GetBottomRightArrowRect(), point)) return sbpLineDown;
  // Without a thumb there are no page areas either, so a point on the bare track hits nothing.
  if (RectIsEmpty(FViewInfo->GetThumbnailRect())) return sbpNone;
  if (IsPointInRect(FViewInfo->GetThumbnailRect(), point)) return sbpThumbnail;
  if (IsPointInRect(FViewInfo->GetPageUpRect(), point)) return sbpPageUp;
  if (IsPointInRect(FViewInfo->GetPageDownRect(), point)) return sbpPageDown;
  return sbpNone;
}

// The reverse of CalculateThumb, using the same step count with a page (Max - Min - PageSize + 1)
// and without one (Max - Min). The two must be changed together, or the thumb would jump when let
// go.
Integer TcxScrollBar::PositionFromThumb() {
  const Int64 range = FPageSize > 0 ? Int64(FMax) - FMin - FPageSize + 1 : Int64(FMax) - FMin;
  const Integer free = FViewInfo->TrackEnd() - FViewInfo->TrackStart() - FViewInfo->ThumbLength();
  // A thumb that fills the whole track stands for the first position (the plain formula would
  // divide by zero there).
  if (free <= 0 || range <= 0) return FMin;
  // With Min 0, 90 steps and 180 free pixels, a thumb moved 90 pixels gives (90 * 90 * 2 + 180) /
  // 360 = 45, and one moved 91 pixels gives 46.
  const Int64 moved = FViewInfo->ThumbStart() - FViewInfo->TrackStart();
  // Rounded to the nearest position, as MulDiv does, in 64 bits.
  const Int64 scaled = (range * moved * 2 + free) / (Int64(free) * 2);
  return Integer(std::max<Int64>(FMin, std::min<Int64>(FMax, FMin + scaled)));
}

// Works out the new position, offers it to DoScroll and stores what comes back. Codes without a
// case, such as scTrack, scPosition and scEndScroll, start from the current position, so they
// mainly report. The sum is made in 64 bits so that a large step near the end of the Integer range
// cannot overflow before it is clamped.
void TcxScrollBar::PerformScroll(TScrollCode code) {
  Int64 position = FPosition;
  switch (code) {
    case scLineUp: position -= FSmallChange; break;
    case scLineDown: position += FSmallChange; break;
    case scPageUp: position -= FLargeChange; break;
    case scPageDown: position += FLargeChange; break;
    case scTop: position = FMin; break;
    case scBottom: position = FMax; break;
    default: break;
  }
  Integer newPosition = Integer(std::max<Int64>(FMin, std::min<Int64>(FMax, position)));
  DoScroll(code, newPosition);
  newPosition = std::max(FMin, std::min(newPosition, FMax));
  // DoScroll has already been told by now, so OnScroll hears of a step that moves nothing, such as
  // a line up at Min.
  if (newPosition == FPosition) return;
  // Track steps are stored without OnChange; StopScrolling tells it once at the end of a drag. The
  // other codes go through SetPosition.
  if (code == scTrack) {
    FPosition = newPosition;
    // While the thumb is dragged it follows the mouse, not the position.
    if (FPressedPart != sbpThumbnail) FViewInfo->CalculateThumb();
    Redraw();
  } else {
    SetPosition(newPosition);
  }
}

void TcxScrollBar::ScrollByPart(TcxScrollBarPart part) {
  switch (part) {
    case sbpLineUp: PerformScroll(scLineUp); break;
    case sbpLineDown: PerformScroll(scLineDown); break;
    case sbpThumbnail: PerformScroll(scTrack); break;
    case sbpPageUp: PerformScroll(scPageUp); break;
    case sbpPageDown: PerformScroll(scPageDown); break;
    default: break;
  }
}

// Ends any press and does nothing when there is none, so the several places that call it need not
// check. The timer is stopped and the press cleared before scEndScroll is reported.
void TcxScrollBar::StopScrolling() {
  if (FPressedPart == sbpNone) return;
  if (FPressedPart == sbpThumbnail) {
    // Read while the thumb is still where the pointer left it. It can differ from Position when
    // DoScroll changed the value during a track step; the thumb's place then wins.
    const Integer dropped = TrackedPosition(this, AlongBar(FSaveThumbnailPos), FSavePosition);
    // The track steps stored the position without telling OnChange: the drag's change of
    // Position is told here, once, when the thumb is let go away from where it was pressed.
    if (dropped != FPosition)
      SetPosition(dropped);
    else if (dropped != FSavePosition)
      NotifyChange();
    PerformScroll(scPosition);
  }
  FTimer->SetEnabled(false);
  FPressedPart = sbpNone;
  FHotPart = sbpNone;
  PerformScroll(scEndScroll);
  // With the drag over, the thumb leaves the pixel it was dropped on and goes to the exact place
  // of the final position.
  FViewInfo->CalculateThumb();
  Invalidate();
}

void TcxScrollBar::RepeatTimerTick(TObject* sender) {
  if (GetCaptureControl() == this && IsRepeatingPart(FPressedPart)) {
    // After the first tick the timer changes from 400 to 60 milliseconds; MouseDown sets the long
    // delay again for the next press.
    if (FTimer->GetInterval() == kFirstRepeatDelay) FTimer->SetInterval(kRepeatInterval);
    ScrollByPart(FPressedPart);
    // Repeating pauses once the pointer is off the held part. This is also what ends paging: when
    // the thumb arrives under the pointer, the hit test gives the thumb and no longer the page
    // area.
    FTimer->SetEnabled(HitTestPart(ScreenToClient(SafeGetCursorPos())) == FPressedPart);
  } else {
    StopScrolling();
  }
}

// ---- Mouse ----

void TcxScrollBar::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const TcxScrollBarPart part = HitTestPart(Point(x, y));
  if (part == sbpNone) return;
  // Keeps the pointer, position and thumb place of the press. MouseMove measures from them and
  // goes back to them when the drag strays too far.
  if (part == sbpThumbnail) {
    FDownMousePos = Point(x, y);
    FSavePosition = FPosition;
    FSaveThumbnailPos = FViewInfo->GetThumbnailRect().TopLeft();
    PerformScroll(scTrack);
  }
  FPressedPart = part;
  FHotPart = part;
  if (part != sbpThumbnail) {
    // The first step is made at once, and only then does the timer start counting towards the
    // repeats.
    ScrollByPart(part);
    FTimer->SetInterval(kFirstRepeatDelay);
    FTimer->SetEnabled(true);
  }
  Redraw();
}

void TcxScrollBar::MouseMove(TShiftState shift, Integer x, Integer y) {
  inherited::MouseMove(shift, x, y);
  const TPoint point = Point(x, y);
  const TcxScrollBarPart part = HitTestPart(point);
  if (FPressedPart != sbpThumbnail) {
    // Sliding off a held part pauses its timer and coming back starts it again, while the press
    // itself goes on.
    if (FPressedPart != sbpNone) FTimer->SetEnabled(part == FPressedPart);
    if (part != FHotPart) {
      FHotPart = part;
      if (IsHotTrackEnabled()) Redraw();
    }
    return;
  }
  TRect tracking = Rect(0, 0, GetWidth(), GetHeight());
  if (IsHorizontal())
    tracking = Rect(tracking.Left - kTrackingMarginAlong, tracking.Top - kTrackingMarginAcross,
                    tracking.Right + kTrackingMarginAlong, tracking.Bottom + kTrackingMarginAcross);
  else
    tracking = Rect(tracking.Left - kTrackingMarginAcross, tracking.Top - kTrackingMarginAlong,
                    tracking.Right + kTrackingMarginAcross, tracking.Bottom + kTrackingMarginAlong);
  if (FUnlimitedTracking || IsPointInRect(tracking, point)) {
    // Measured from the point of the press, not from the last move, so rounding does not add up
    // and the pointer keeps its grip: pressed at 50 with the thumb at 40, a pointer at 65 puts the
    // thumb at 55.
    const Integer offset = AlongBar(point) - AlongBar(FDownMousePos);
    // Nothing moved since the press, so no redraw or track step is needed.
    if (offset == 0 && FViewInfo->ThumbStart() == AlongBar(FSaveThumbnailPos)) return;
    FViewInfo->SetThumbStart(AlongBar(FSaveThumbnailPos) + offset);
    Redraw();
    const Integer position = TrackedPosition(this, AlongBar(FSaveThumbnailPos), FSavePosition);
    if (position != FPosition) {
      // Stored before PerformScroll so that OnScroll is given the new position. PerformScroll then
      // finds it unchanged, unless DoScroll alters it, and stores nothing more.
      FPosition = position;
      PerformScroll(scTrack);
    }
  } else {
    // Too far away: the drag is undone but not ended. The saved values stay, so the thumb follows
    // again once the pointer is back within the margins.
    if (FSavePosition != FPosition) SetPosition(FSavePosition);
    // The thumb goes back to where the drag began even when the position never changed.
    FViewInfo->SetThumbStart(AlongBar(FSaveThumbnailPos));
    Redraw();
    PerformScroll(scTrack);
  }
}

void TcxScrollBar::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseUp(button, shift, x, y);
  StopScrolling();
  // StopScrolling clears the hot part after a press, so it is found again from where the pointer
  // is now.
  FHotPart = HitTestPart(Point(x, y));
}

void TcxScrollBar::MouseEnter(TControl* control) {
  if (IsHotTrackEnabled() || IsRepeatingPart(FPressedPart)) Redraw();
}

void TcxScrollBar::MouseLeave(TControl* control) {
  // A dragged thumb stays the hot part when the pointer leaves the bar, since GetPartState draws
  // only the hot part as pressed.
  if (FPressedPart != sbpThumbnail) FHotPart = sbpNone;
  if (IsHotTrackEnabled() || IsRepeatingPart(FPressedPart)) Invalidate();
}

// ---- Messages ----

void TcxScrollBar::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_ENABLEDCHANGED:
      inherited::Dispatch(message);
      RecalculateLayout();
      if (!GetEnabled()) StopScrolling();
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      // Hiding the bar ends a press first, so the timer does not go on scrolling a bar that cannot
      // be seen.
      if (message.WParam == 0) StopScrolling();
      inherited::Dispatch(message);
      return;
    case WM_CANCELMODE:
      // Windows sends this when a mode such as mouse capture has to be given up. A drag then ends
      // where the thumb is, as on a release, and does not return to its start.
      StopScrolling();
      inherited::Dispatch(message);
      return;
    case CN_HSCROLL:
    // The low word holds the scroll code, and the cast relies on TScrollCode having the same
    // numbers as the Windows codes. The thumb position in the high word is not read.
    case CN_VSCROLL: PerformScroll(TScrollCode(LOWORD(message.WParam))); return;
    case CM_SYSCOLORCHANGE:
      UpdateScrollBarBitmaps();
      inherited::Dispatch(message);
      return;
    case CN_CTLCOLORSCROLLBAR:
      UpdateScrollBarBitmaps();
      DefaultHandler(message);
      return;
    // Reports the background as erased: Paint covers the whole bar, and erasing first would only
    // cause flicker.
    case WM_ERASEBKGND: message.Result = 1; return;
    case CM_CTL3DCHANGED:
      inherited::Dispatch(message);
      // The inherited value may have changed through the parent, so the stored one takes it over
      // before the handler runs; otherwise the handler would set the old value back.
      FRealCtl3D = TWinControl::GetCtl3D();
      LookAndFeelChangeHandler(FLookAndFeel, {});
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      inherited::Dispatch(message);
      // A zero LParam stands for the bar itself.
      TControl* control = message.LParam ? reinterpret_cast<TControl*>(message.LParam) : this;
      if (message.Msg == CM_MOUSEENTER)
        MouseEnter(control);
      else
        MouseLeave(control);
      return;
    }
    default: inherited::Dispatch(message); return;
  }
}
