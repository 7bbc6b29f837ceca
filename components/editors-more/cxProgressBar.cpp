/*
 * Draws and animates a progress bar edit, either as a window of its own or in place inside a
 * container. The control's edit value becomes a number in EditValueToDisplayValue, is clamped to
 * the range and lands in the view info's Position. CalculateViewInfo then copies the properties
 * and turns Position into pixel rectangles, and DoPaint works from those, so the value has to be
 * set before the calculation and the calculation has to precede painting. For moving styles the
 * view info owns a step timer that shifts AnimationOffset and repaints. The properties carry the
 * ImageChanged and PositionChanged flags, which the setters raise and the next calculation clears.
 */
#include "components/editors-more/cxProgressBar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "components/editors-more/cxExtEditUtils.h"
#include "components/editors-more/cxSpinEdit.h"
#include "components/editors/cxEditPublished.h"
#include "components/editors/cxFilterControlUtils.h"
#include "components/data/cxVariants.h"
#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPaintUtils.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxGraphics.h"
#include "components/foundation/dxOffice11.h"
#include "platform/controls/ControlProperties.h"
#include "platform/controls/Graphics.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"

// Prepares a spin editor for entering progress bar values in filter conditions: its buttons and
// the bar's range. Found through the filter-edits registry; nothing else names it.
class TcxFilterProgressBarHelper : public TcxFilterSpinEditHelper {
  ORV_CLASS(TcxFilterProgressBarHelper, TcxFilterSpinEditHelper)
 public:
  TcxFilterProgressBarHelper() = default;
  void InitFilterProperties(TcxCustomEditProperties* properties, TcxCustomEditProperties* sourceProperties,
                            Boolean keepButtons) const override;
};

namespace {

inline constexpr TResStringRec scxSEditRepositoryProgressBarItem{"ProgressBar|Represents a ProgressBar"_a};

// Initialising this constant runs both registrations during static initialisation. Both registries
// are reached through function calls for that reason, not through objects whose own initialisation
// might come later.
const bool kProgressBarRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxProgressBarProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryProgressBarItem));
  FilterEditsController()->AddRegistration(TcxProgressBarProperties::StaticClass(),
                                          TcxFilterProgressBarHelper::StaticClass());
  return true;
}();

// 255 - p/100 * (255 - c) per channel, the result truncated: p = 100 keeps the colour, less moves
// it toward white. The whole difference is taken over 100 at once, so that a fraction left by
// p * (255 - c) truncates the channel down instead of rounding it up.
TColor BarFade(TColor color, Integer percent) {
  // ColorToRGB replaces a system colour index by its real colour first; the channels of an index
  // would be meaningless.
  const TColor c = ColorToRGB(color);
  auto ch = [&](Integer shift) {
    const Integer v = (c >> shift) & 0xFF;
    // With percent 60 a channel of 100 gives (25500 - 60 * 155) / 100 = 162. With percent 80 a
    // channel of 1 gives 5180 / 100, truncated to 51.
    return Integer((25500 - percent * (255 - v)) / 100) & 0xFF;
  };
  return TColor(ch(0) | (ch(8) << 8) | (ch(16) << 16));
}

// Darkens toward black: 80 percent of a channel of 200 is 160. The percent must not exceed 100,
// because the mask wraps a larger result instead of capping it: 150 percent of 200 is 300, which
// comes out as 44.
TColor BarScale(TColor color, Integer percent) {
  const TColor c = ColorToRGB(color);
  auto ch = [&](Integer shift) { return Integer(((c >> shift) & 0xFF) * percent / 100) & 0xFF; };
  return TColor(ch(0) | (ch(8) << 8) | (ch(16) << 16));
}

void BarGradient(TcxCanvas* canvas, const TRect& rect, TColor from, TColor to, Boolean horizontal) {
  // Callers may pass strips that have shrunk to nothing, as DrawGlass does for a very short bar.
  if (orv::IsEmptyRect(rect)) return;
  DrawGradientRect(canvas->GetDCHandle(), rect, ColorToRGB(from), ColorToRGB(to), horizontal);
}

// Turns a value of whatever type into a number without raising a conversion error: null, empty and
// unreadable text count as 0. Null and empty are sorted out first, so they never reach the text
// conversion.
Double BarVariantToDouble(const Variant& value) {
  if (VarIsNull(value) || VarIsEmpty(value)) return 0;
  if (IsNumericVariant(value)) return value.AsDouble();
  double d = 0;
  if (TryStrToFloat(VarToStr(value), d)) return d;
  return 0;
}

}  // namespace

Boolean IsLEDStyle(TcxProgressBarBarStyle style) {
  return style == cxbsLEDs || style == cxbsGradientLEDs || style == cxbsBitmapLEDs || style == cxbsAnimationLEDs;
}

// The animated LED style passes both this test and IsLEDStyle, so it is painted as glass and also
// cut into segments.
Boolean IsAnimationStyle(TcxProgressBarBarStyle style) {
  return style == cxbsAnimation || style == cxbsAnimationLEDs;
}

// ==== Properties ===============================================================================

TcxCustomProgressBarProperties::TcxCustomProgressBarProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner) {}

// The bitmap is created on demand by GetForegroundImage and belongs to this object.
TcxCustomProgressBarProperties::~TcxCustomProgressBarProperties() { orv::Free(FForegroundImage); }

// Copies through the setters, so that their clamping and side effects apply; this makes the order
// of the calls below significant. A source of another class is left to the inherited method.
void TcxCustomProgressBarProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomProgressBarProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  // EndUpdate has to run on both ways out, or the update count would stay raised after an
  // exception.
  try {
    inherited::Assign(source);
    SetAnimationPath(s->FAnimationPath);
    SetAnimationRestartDelay(s->FAnimationRestartDelay);
    SetAnimationSpeed(s->FAnimationSpeed);
    SetBeginColor(s->FBeginColor);
    SetBarBevelOuter(s->FBarBevelOuter);
    SetEndColor(s->FEndColor);
    // The field is passed, not the getter: the getter would create a bitmap in a source that has
    // none, while null here makes the setter drop the target's image.
    SetForegroundImage(s->FForegroundImage);
    // Marquee goes before the text style, because SetShowTextStyle refuses anything but text while
    // the target is still in marquee mode.
    SetMarquee(s->FMarquee);
    // Setting Min and then Max reaches the source's range from any start. Going from 0..100 to
    // 200..300, SetMin lifts Max to 200 and SetMax then raises it to 300.
    SetMin(s->GetMin());
    SetMax(s->GetMax());
    SetOrientation(s->FOrientation);
    SetShowText(s->FShowText);
    // The text before its style: a text switches the style to text, the source's style then holds.
    SetText(s->FText);
    SetShowTextStyle(s->FShowTextStyle);
    SetTextOrientation(s->FTextOrientation);
    SetSolidTextColor(s->FSolidTextColor);
    SetBarStyle(s->FBarStyle);
    // An animation style starts from its own green: the source's colour is taken again after it.
    SetBeginColor(s->FBeginColor);
    SetTransparentImage(s->FTransparentImage);
    SetBorderWidth(s->FBorderWidth);
    // SetOverloadValue clamps to the range in effect, so the range has to be copied by now.
    SetOverloadValue(s->FOverloadValue);
    SetShowOverload(s->FShowOverload);
    SetOverloadBeginColor(s->FOverloadBeginColor);
    SetOverloadEndColor(s->FOverloadEndColor);
    SetPeakValue(s->FPeakValue);
    SetShowPeak(s->FShowPeak);
    SetPeakColor(s->FPeakColor);
    SetPeakSize(s->FPeakSize);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TcxCustomEditClass TcxCustomProgressBarProperties::GetEditClass() { return TcxProgressBar::StaticClass(); }
TcxCustomEditViewInfoClass TcxCustomProgressBarProperties::GetViewInfoClass() {
  return TcxCustomProgressBarViewInfo::StaticClass();
}
TcxCustomEditViewDataClass TcxCustomProgressBarProperties::GetViewDataClass() {
  return TcxCustomProgressBarViewData::StaticClass();
}

// The display value is numeric whatever comes in: numbers pass through with their type, readable
// text becomes a Double and the rest becomes 0. Nothing is clamped here; ClampViewInfoPosition
// does that for the shown position.
void TcxCustomProgressBarProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean) {
  if (IsNumericVariant(value)) {
    displayValue = value;
    return;
  }
  displayValue = Variant(0);
  if (VarType(value) == varString) {
    double d = 0;
    if (TryStrToFloat(VarToStr(value), d)) displayValue = Variant(d);
  }
}

// Fills a temporary view info with just what GetProgressText reads, so a value formatted without a
// control gets the same text as a painted bar. With a range of 0..200 and the percent style, 50
// gives "25 %".
void TcxCustomProgressBarProperties::EditValueToDisplayText(const Variant& value, AnsiString& text) {
  Variant display;
  EditValueToDisplayValue(value, display, false);
  std::unique_ptr<TcxCustomProgressBarViewInfo, orv::FreeDeleter> info(new TcxCustomProgressBarViewInfo);
  info->Position = BarVariantToDouble(display);
  info->Min = GetMin();
  info->Max = GetMax();
  ClampViewInfoPosition(info.get());
  // The field is assigned directly, not through SetMarquee, which would try to start an animation
  // on this short-lived object.
  info->Marquee = FMarquee;
  info->ShowTextStyle = FShowTextStyle;
  info->Text = FText;
  text = info->GetProgressText();
}

void TcxCustomProgressBarProperties::ClampViewInfoPosition(TcxCustomProgressBarViewInfo* viewInfo) {
  const Double max = GetMax();
  const Double min = GetMin();
  // An empty or reversed range leaves the position as it is, since there is nothing sensible to
  // clamp to.
  if (max > min) viewInfo->Position = std::min(max, std::max(min, viewInfo->Position));
}

// Returns the peak to draw and remembers it: with a peak of 40, position 70 raises it to 70, and a
// later position of 20 still returns 70. The stored peak is clamped for the result only. The field
// is written without calling Changed, because this runs while the view info is being calculated
// and must not announce a new change.
Double TcxCustomProgressBarProperties::TrackPeak(Double position) {
  const Double result = std::max(position, std::min(GetMax(), std::max(GetMin(), FPeakValue)));
  FPeakValue = std::max(result, FPeakValue);
  return result;
}

// The assigned flag tells a Max deliberately set to 0 from one never set, which counts as 100.
// Code here reads the range through GetMax and GetMin, not through the raw values.
Double TcxCustomProgressBarProperties::GetMax() {
  return GetAssignedValues()->GetMaxValue() ? GetMaxValue() : 100;
}

Double TcxCustomProgressBarProperties::GetMin() {
  return GetAssignedValues()->GetMinValue() ? GetMinValue() : 0;
}

void TcxCustomProgressBarProperties::SetMin(Double value) {
  BeginUpdate();
  try {
    SetMinValue(value);
    // Without the flag GetMin would go on returning 0 and the comparison below would use the wrong
    // bound.
    GetAssignedValues()->SetMinValue(true);
    // A Min above Max takes Max along. From the default 0..100, SetMin(150) gives 150..150.
    if (GetMax() < GetMin()) {
      SetMaxValue(GetMin());
      GetAssignedValues()->SetMaxValue(true);
    }
    // Both marks stay at or above the new minimum. They are written directly, since the setter for
    // the overload value would notify a second time.
    FOverloadValue = std::max(FOverloadValue, GetMin());
    FPeakValue = std::max(FPeakValue, GetMin());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomProgressBarProperties::SetMax(Double value) {
  BeginUpdate();
  try {
    SetMaxValue(value);
    GetAssignedValues()->SetMaxValue(true);
    // The mirror case of SetMin: from the default range, SetMax(-5) pulls Min down and gives
    // -5..-5.
    if (GetMax() < GetMin()) {
      SetMinValue(GetMax());
      GetAssignedValues()->SetMinValue(true);
    }
    // Lowering Max cuts the marks for good: an overload value of 80 becomes 50 when Max drops to
    // 50 and does not come back when Max grows again.
    FOverloadValue = std::min(FOverloadValue, GetMax());
    FPeakValue = std::min(FPeakValue, GetMax());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Plain setters return before Changed when the value is the same, so repeated assignment causes no
// notification. Fields that need clamping or affect other fields have their own setters further
// down.
#define ORV_BAR_SETTER(Name, Type, Field) \
  void TcxCustomProgressBarProperties::Set##Name(Type value) { \
    if (value == Field) return;                                \
    Field = value;                                             \
    Changed();                                                 \
  }
// PeakValue is among the plain ones and is stored as given; TrackPeak fits it to the range when it
// is used.
ORV_BAR_SETTER(AnimationPath, TcxProgressBarAnimationPath, FAnimationPath)
ORV_BAR_SETTER(AnimationRestartDelay, Cardinal, FAnimationRestartDelay)
ORV_BAR_SETTER(BeginColor, TColor, FBeginColor)
ORV_BAR_SETTER(BarBevelOuter, TcxProgressBarBevelOuter, FBarBevelOuter)
ORV_BAR_SETTER(EndColor, TColor, FEndColor)
ORV_BAR_SETTER(Orientation, TcxProgressBarOrientation, FOrientation)
ORV_BAR_SETTER(ShowText, Boolean, FShowText)
ORV_BAR_SETTER(TextOrientation, TcxProgressBarOrientation, FTextOrientation)
ORV_BAR_SETTER(SolidTextColor, Boolean, FSolidTextColor)
ORV_BAR_SETTER(TransparentImage, Boolean, FTransparentImage)
ORV_BAR_SETTER(BorderWidth, TcxBorderWidth, FBorderWidth)
ORV_BAR_SETTER(ShowOverload, Boolean, FShowOverload)
ORV_BAR_SETTER(OverloadBeginColor, TColor, FOverloadBeginColor)
ORV_BAR_SETTER(OverloadEndColor, TColor, FOverloadEndColor)
ORV_BAR_SETTER(PeakValue, Double, FPeakValue)
ORV_BAR_SETTER(ShowPeak, Boolean, FShowPeak)
ORV_BAR_SETTER(PeakColor, TColor, FPeakColor)
#undef ORV_BAR_SETTER

void TcxCustomProgressBarProperties::SetPeakSize(TcxNaturalNumber value) {
  // Raised to 1 before the comparison, so that asking for 0 when the size is already 1 counts as
  // no change. A size below 1 would leave no peak mark to see.
  value = std::max(1, value);
  if (value == FPeakSize) return;
  FPeakSize = value;
  Changed();
}

void TcxCustomProgressBarProperties::SetAnimationSpeed(TcxProgressBarAnimationSpeed value) {
  // The cap limits how far the band moves: StepAnimation uses two pixels per unit of speed, so 20
  // means 40 pixels on each tick.
  value = std::min<TcxProgressBarAnimationSpeed>(value, 20);
  if (value == FAnimationSpeed) return;
  FAnimationSpeed = value;
  Changed();
}

void TcxCustomProgressBarProperties::SetMarquee(Boolean value) {
  if (value == FMarquee) return;
  FMarquee = value;
  // A marquee bar has no position worth showing, so only the text style is left. Switching marquee
  // off later does not bring the earlier style back.
  if (value) FShowTextStyle = cxtsText;
  Changed();
}

void TcxCustomProgressBarProperties::SetShowTextStyle(TcxProgressBarTextStyle value) {
  if (value == FShowTextStyle) return;
  // In marquee mode a request for percent or position is dropped without an error; this keeps the
  // rule that SetMarquee establishes.
  if (FMarquee && value != cxtsText) return;
  FShowTextStyle = value;
  Changed();
}

void TcxCustomProgressBarProperties::SetText(const AnsiString& value) {
  if (value == FText) return;
  FText = value;
  // A form description gives the text style apart (written before the text, or left out as the
  // default percent): the text read after it does not override it.
  if (!value.empty() && !IsOwnerLoading()) FShowTextStyle = cxtsText;
  Changed();
}

// Choosing an animation style overwrites BeginColor, so code that wants its own colour has to set
// it after the style.
void TcxCustomProgressBarProperties::SetBarStyle(TcxProgressBarBarStyle value) {
  if (value == FBarStyle) return;
  FBarStyle = value;
  // Read from a description, the colour is the one written (or the default, left out).
  if (IsAnimationStyle(value) && !IsOwnerLoading()) FBeginColor = TColor(0x00D328);
  Changed();
}

void TcxCustomProgressBarProperties::SetOverloadValue(Double value) {
  if (value == FOverloadValue) return;
  // Clamped against the range as it is now, so the range has to be set first: 150 given before Max
  // is raised from 100 is stored as 100.
  FOverloadValue = std::min(GetMax(), std::max(GetMin(), value));
  Changed();
}

// Creates the bitmap on first use, so even reading it allocates one; HasForegroundImage is the way
// to ask without that effect. The change handler is attached at creation, so that drawing into the
// returned bitmap is noticed as well.
TBitmap* TcxCustomProgressBarProperties::GetForegroundImage() {
  if (!FForegroundImage) {
    FForegroundImage = new TBitmap;
    FForegroundImage->SetOnChange(TNotifyEvent(this, &TcxCustomProgressBarProperties::ImageChangedHandler));
  }
  return FForegroundImage;
}

// Null drops the image. Any other bitmap is copied into the one owned here, and the caller keeps
// its own.
void TcxCustomProgressBarProperties::SetForegroundImage(TBitmap* value) {
  if (!value)
    FreeAndNil(FForegroundImage);
  else
    GetForegroundImage()->Assign(value);
  // The view info works with its own copy of the image; the flag makes the next calculation take a
  // fresh one.
  ImageChanged = true;
  Changed();
}

// ==== View info ================================================================================

TcxCustomProgressBarViewInfo::TcxCustomProgressBarViewInfo() = default;

// The timers hold handlers bound to this object, so they go while it is still whole, before any
// destructor body runs.
void TcxCustomProgressBarViewInfo::BeforeDestruction() {
  FreeAndNil(FStepTimer);
  FreeAndNil(FPauseTimer);
  inherited::BeforeDestruction();
}

// The view info's image is a separate copy from the one in the properties and is released here.
TcxCustomProgressBarViewInfo::~TcxCustomProgressBarViewInfo() { orv::Free(ForegroundImage); }

void TcxCustomProgressBarViewInfo::OffsetRects(Integer dx, Integer dy) {
  inherited::OffsetRects(dx, dy);
  BarBounds = GetOffsetRect(BarBounds, dx, dy);
  FilledBounds = GetOffsetRect(FilledBounds, dx, dy);
  OverloadBounds = GetOffsetRect(OverloadBounds, dx, dy);
  PeakBounds = GetOffsetRect(PeakBounds, dx, dy);
}

// Rounds to the nearest whole percent; under the default rounding mode halves go to the even
// number, so 1 in a range of 0..8 is 12.5 and shows as 12. A marquee bar counts as full.
Integer TcxCustomProgressBarViewInfo::GetPercent() {
  // A range of 1 stands in when both bounds are equal, so that the division below stays defined; a
  // position at that bound then gives 0 percent.
  const Double range = Max == Min ? 1 : Max - Min;
  const Double extent = Marquee ? Max - Min : Position - Min;
  const Double percent = std::nearbyint(100 * extent / range);
  return Integer(std::min(100.0, percent));
}

AnsiString TcxCustomProgressBarViewInfo::GetProgressText() {
  // Marquee is tested apart from the style, because the style and the flag can be assigned to the
  // view info independently.
  if (Marquee) return Text;
  switch (ShowTextStyle) {
    case cxtsPercent: return IntToStr(GetPercent()) + " %";
    case cxtsPosition: return FloatToStr(Position);
    case cxtsText: return Text;
  }
  return {};
}

// The single test of whether the step timer may run: StartAnimation, StepTimerHandler and DrawBar
// all ask it. Bars at design time or in place stand still even with an animation style.
Boolean TcxCustomProgressBarViewInfo::IsAnimating() {
  return (IsAnimationStyle(BarStyle) || Marquee) && AnimationSpeed > 0 && !Designing && !InplaceView;
}

Integer TcxCustomProgressBarViewInfo::GetLEDSize() {
  const Boolean horizontal = Orientation == cxorHorizontal;
  // A segment is two thirds of the bar's thickness plus a gap of 2 pixels: a thickness of 15 gives
  // 10 + 2 = 12.
  Integer size = horizontal ? 2 * GetClampedRectHeight(FilledBounds) / 3 + 2 : 2 * GetClampedRectWidth(FilledBounds) / 3 + 2;
  if (BarStyle == cxbsBitmapLEDs && ForegroundImage) {
    const Integer image = horizontal ? ForegroundImage->GetWidth() : ForegroundImage->GetHeight();
    // A bitmap shorter than the segment sets the length instead, so that each segment shows no
    // more than one copy of the image along the bar.
    if (image > 0 && image < size) size = image;
  }
  // At least 3 leaves one visible pixel beside the gap of 2, and keeps DrawBar's divisions by this
  // size away from zero.
  return std::max(size, 3);
}

// This setter and those after it do nothing for an unchanged value. ApplyPropertiesToViewInfo
// calls them on every calculation, and a restart each time would throw the band back to its
// starting point.
void TcxCustomProgressBarViewInfo::SetAnimationPath(TcxProgressBarAnimationPath value) {
  if (value == AnimationPath) return;
  AnimationPath = value;
  StartAnimation();
}

void TcxCustomProgressBarViewInfo::SetAnimationSpeed(Cardinal value) {
  if (value == AnimationSpeed) return;
  AnimationSpeed = value;
  // A running timer is kept, because speed changes the distance per tick and not the interval; the
  // band carries on from where it is. Only a speed of 0 removes the timer.
  if (FStepTimer) {
    FStepTimer->SetInterval(30);
    if (value == 0) StopAnimation();
  } else if (value != 0) {
    StartAnimation();
  }
}

void TcxCustomProgressBarViewInfo::SetMarquee(Boolean value) {
  if (value == Marquee) return;
  Marquee = value;
  StartAnimation();
}

void TcxCustomProgressBarViewInfo::SetBarStyle(TcxProgressBarBarStyle value) {
  if (value == BarStyle) return;
  BarStyle = value;
  StartAnimation();
}

void TcxCustomProgressBarViewInfo::SetOrientation(TcxProgressBarOrientation value) {
  if (value == Orientation) return;
  Orientation = value;
  StartAnimation();
}

// Starts over with at most one step timer. As the old timer goes before the test, calling this
// after a switch to a still style also serves as the stop.
void TcxCustomProgressBarViewInfo::StartAnimation() {
  FreeAndNil(FStepTimer);
  if (!IsAnimating()) return;
  FStepTimer = new TcxTimer(nullptr);
  FStepTimer->SetInterval(30);
  FStepTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomProgressBarViewInfo::StepTimerHandler));
  FStepTimer->SetEnabled(true);
  // The offset is recomputed from the current span and direction, since the old one may belong to
  // another orientation or path.
  ResetAnimation();
}

void TcxCustomProgressBarViewInfo::StopAnimation() { FreeAndNil(FStepTimer); }

// Gives the filled stretch along the bar, counted from the start of Bounds and not in canvas
// coordinates. Vertical bars fill from the bottom while y grows downward: at height 200, range
// 0..100 and position 25 the span is 150..200. A horizontal bar 200 wide has 0..50.
void TcxCustomProgressBarViewInfo::MeasureFilledSpan(Integer& lo, Integer& hi) {
  const Double range = Max == Min ? 1 : Max - Min;
  const Double extent = Marquee ? Max - Min : Position - Min;
  if (Orientation == cxorHorizontal) {
    lo = 0;
    hi = Integer(std::trunc(GetClampedRectWidth(Bounds) / range * extent));
  } else {
    const Integer h = GetClampedRectHeight(Bounds);
    lo = h - Integer(std::trunc(h / range * extent));
    hi = h;
  }
}

// AnimationOffset is the centre of the band. Ping-pong starts with the band just inside the span:
// a band of 40 in 0..200 starts at 20 when horizontal, and at 180, moving up, when vertical.
void TcxCustomProgressBarViewInfo::ResetAnimation() {
  const Integer half = GetAnimationBarSize() / 2;
  Integer lo = 0, hi = 0;
  MeasureFilledSpan(lo, hi);
  AnimationOffset = AnimationPath == cxapCycle ? -half * GetAnimationDirection() : half;
  AnimationDirectionSign = 1;
  if (Orientation == cxorVertical) {
    AnimationDirectionSign = -1;
    AnimationOffset = -AnimationOffset;
  }
  // A band moving forward enters at the low end, one moving backward at the high end, which is the
  // bottom of a vertical bar.
  AnimationOffset += AnimationDirectionSign > 0 ? lo : hi;
}

void TcxCustomProgressBarViewInfo::PauseAnimation() {
  FreeAndNil(FPauseTimer);
  // With no delay there is no pause timer at all, and StepAnimation goes on with the next tick.
  if (AnimationRestartDelay == 0) return;
  FPauseTimer = new TcxTimer(nullptr);
  // The timer serves as a one-shot wait: its handler only disables it, and StepAnimation reads the
  // enabled state.
  FPauseTimer->SetInterval(AnimationRestartDelay);
  FPauseTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomProgressBarViewInfo::PauseTimerHandler));
  FPauseTimer->SetEnabled(true);
}

void TcxCustomProgressBarViewInfo::PauseTimerHandler(TObject*) {
  // Freed on the next step: a timer is not freed from inside its own handler.
  if (FPauseTimer) FPauseTimer->SetEnabled(false);
}

// Moves the band by one tick. An enabled pause timer means still waiting; a disabled one has run
// out and can be freed here, because this code runs from the step timer's handler and not from its
// own.
void TcxCustomProgressBarViewInfo::StepAnimation() {
  if (FPauseTimer) {
    if (FPauseTimer->GetEnabled()) return;
    FreeAndNil(FPauseTimer);
  }
  const Integer half = GetAnimationBarSize() / 2;
  Integer lo = 0, hi = 0;
  MeasureFilledSpan(lo, hi);
  // At speed 10 the band moves 20 pixels. The cast comes before the sign is applied, so that a
  // backward step is computed in signed arithmetic.
  AnimationOffset += Integer(2 * AnimationSpeed) * AnimationDirectionSign;
  if (AnimationPath == cxapCycle) {
    // In a cycle the band leaves completely before it starts again: with a span of 0..200 and a
    // band of 40 it resets once the centre passes 220. Ping-pong turns as soon as the centre
    // passes 180, where the band's front edge meets the end.
    if (AnimationOffset > hi + half || AnimationOffset < lo - half) {
      ResetAnimation();
      PauseAnimation();
    }
  } else if ((AnimationDirectionSign > 0 && AnimationOffset > hi - half) ||
             (AnimationDirectionSign < 0 && AnimationOffset < lo + half)) {
    AnimationDirectionSign = -AnimationDirectionSign;
    // One pixel in the new direction takes the band off the limit where it turned.
    AnimationOffset += AnimationDirectionSign;
    PauseAnimation();
  }
}

void TcxCustomProgressBarViewInfo::StepTimerHandler(TObject*) {
  if (!IsAnimating()) {
    // Stopped on the next start: a timer is not freed from inside its own handler.
    if (FStepTimer) FStepTimer->SetEnabled(false);
    return;
  }
  StepAnimation();
  // An edit without a window has nothing to repaint, and asking for the handle outright would
  // create one. Update paints at once, so that the frames follow the ticks instead of waiting for
  // the message queue.
  if (Edit && Edit->HandleAllocated()) {
    Edit->Invalidate();
    Edit->Update();
  }
}

void TcxCustomProgressBarViewInfo::DoPaint(TcxCanvas* canvas) {
  if (BarBoundsChanged) BarBoundsChanged = false;
  // A painter means a skin, which draws border, fill and background by itself; the classic frame
  // and styles are skipped entirely.
  if (Painter) {
    DrawSkinnedBar(canvas);
    RectsChanged = false;
    return;
  }
  // The inherited frame and background are left out for the native look, and for a transparent bar
  // in place, where they would cover what the container has drawn.
  if (!NativeStyle && (!InplaceView || !DrawTransparent)) inherited::DoPaint(canvas);
  DrawBar(canvas);
  RectsChanged = false;
}

// Draws border, fill, overload zone and text with the skin's painter. PushState guards the canvas
// attributes and SaveDC the clip region; they are undone separately because the text needs the
// clip gone but the saved attributes still pending.
void TcxCustomProgressBarViewInfo::DrawSkinnedBar(TcxCanvas* canvas) {
  const Boolean vertical = Orientation == cxorVertical;
  const Double range = Max == Min ? 1 : Max - Min;
  const Double extent = Marquee ? Max - Min : Position - Min;
  canvas->PushState();
  canvas->SaveDC();
  try {
    if (InplaceView)
      canvas->FillRectWithColor(Bounds, BackgroundColor);
    else if (Edit)
      DrawTransparentBackground(Edit, canvas, Bounds);
    const TRect bar = BarBounds;
    // Used as four thicknesses, one per side, and not as a rectangle with a position.
    const TRect widths = Painter->ProgressBarBorderWidths(vertical);
    const TRect content{bar.Left + widths.Left, bar.Top + widths.Top, bar.Right - widths.Right,
                        bar.Bottom - widths.Bottom};
    // The part of the content that a fraction of the range fills.
    auto filledTo = [&](Double fraction) {
      // A vertical bar keeps its bottom and lowers its top: with height 100 and fraction 0.25 the
      // top moves down by 75. A horizontal bar keeps its left edge.
      TRect r = content;
      if (vertical)
        r.Top += Integer(std::trunc(GetClampedRectHeight(content) * (1 - fraction)));
      else
        r.Right = r.Left + Integer(std::trunc(fraction * GetClampedRectWidth(content)));
      return r;
    };
    TRect fill;
    if (Marquee && !InplaceView)
      fill = vertical ? GetOffsetRect(AnimationBounds, 0, AnimationOffset) : GetOffsetRect(AnimationBounds, AnimationOffset, 0);
    else
      fill = filledTo(extent / range);
    // The border needs the whole bar, so it is drawn before the clip narrows painting to the
    // content; the clip then keeps a marquee band from running over the border.
    Painter->DrawProgressBarBorder(canvas, bar, vertical);
    canvas->IntersectClip(content);
    Painter->DrawProgressBarFill(canvas, fill, vertical);
    if (OverloadShown) {
      // Beyond the overload value the fill shows inverted.
      const TRect threshold = filledTo((OverloadValue - Min) / range);
      // The zone is the part of the fill past the threshold. With content from 0 to 200, range
      // 0..100, overload at 80 and position 90 it runs from 160 to 180. Inverting works on pixels
      // already there, so it has to follow the fill.
      const TRect zone = vertical ? TRect{fill.Left, fill.Top, fill.Right, threshold.Top}
                                  : TRect{threshold.Right, fill.Top, fill.Right, fill.Bottom};
      if (!orv::IsEmptyRect(zone))
        PatBlt(canvas->GetDCHandle(), zone.Left, zone.Top, zone.Right - zone.Left, zone.Bottom - zone.Top, DSTINVERT);
    }
  } catch (...) {
    canvas->RestoreDC();
    canvas->PopState();
    throw;
  }
  // The clip is dropped before the text, which may be larger than the content area.
  canvas->RestoreDC();
  PaintText(canvas);
  canvas->PopState();
}

void TcxCustomProgressBarViewInfo::DrawBevel(TcxCanvas* canvas, const TRect& rect) {
  if (BarBevelOuter == cxbvNone || orv::IsEmptyRect(rect)) return;
  // DrawEdge takes a rectangle it may change, hence the copy.
  TRect r = rect;
  DrawEdge(canvas->GetDCHandle(), &r, BarBevelOuter == cxbvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

// Builds a glassy surface in layers: flat colour, a darker line near both ends, then a light sheen
// over the first six pixels across the bar. The sheen comes last because it overlaps the end
// strips.
void TcxCustomProgressBarViewInfo::DrawGlass(TcxCanvas* canvas, const TRect& r, Boolean big, TColor color) {
  if (orv::IsEmptyRect(r)) return;
  // A lower percent in BarFade is lighter, so the sheen runs from l1, nearly white, to l2. In
  // BarScale a lower percent is darker, so d2 is the darkest shade.
  const TColor l1 = BarFade(color, 40), l2 = BarFade(color, 80), d1 = BarScale(color, 90), d2 = BarScale(color, 80);
  Integer a = big ? 4 : 1;
  Integer e = big ? 20 : 8;
  canvas->FillRectWithColor(r, color);
  if (Orientation == cxorHorizontal) {
    const Integer w = GetClampedRectWidth(r);
    // A short bar shrinks its end strips so that both together take no more than two thirds of it:
    // at width 36 the strips of 4 and 20 become 2 and 10.
    if (big && w < 3 * (a + e)) {
      const Integer t = 3 * (a + e);
      a = w * a / t;
      e = w * e / t;
    }
    const Integer t = a + e;
    // From each end the shade goes from d1 to d2 over the outer strip and back to the plain colour
    // over the inner one, which puts the darkest line slightly inside the edge.
    BarGradient(canvas, TRect{r.Left, r.Top, r.Left + a, r.Bottom}, d1, d2, true);
    BarGradient(canvas, TRect{r.Right - a, r.Top, r.Right, r.Bottom}, d2, d1, true);
    BarGradient(canvas, TRect{r.Left + a, r.Top, r.Left + t, r.Bottom}, d2, color, true);
    BarGradient(canvas, TRect{r.Right - t, r.Top, r.Right - a, r.Bottom}, color, d2, true);
    BarGradient(canvas, TRect{r.Left, r.Top, r.Right, std::min(r.Bottom, r.Top + 6)}, l1, l2, false);
  } else {
    const Integer h = GetClampedRectHeight(r);
    // Tiny heights round strips down to nothing: with the small sizes 1 and 8, a height of 9 gives
    // 0 and 2, and BarGradient skips the empty one.
    if (h < 3 * (a + e)) {
      const Integer t = 3 * (a + e);
      a = h * a / t;
      e = h * e / t;
    }
    const Integer t = a + e;
    BarGradient(canvas, TRect{r.Left, r.Top, r.Right, r.Top + a}, d1, d2, false);
    BarGradient(canvas, TRect{r.Left, r.Bottom - a, r.Right, r.Bottom}, d2, d1, false);
    BarGradient(canvas, TRect{r.Left, r.Top + a, r.Right, r.Top + t}, d2, color, false);
    BarGradient(canvas, TRect{r.Left, r.Bottom - t, r.Right, r.Bottom - a}, color, d2, false);
    BarGradient(canvas, TRect{r.Left, r.Top, std::min(r.Right, r.Left + 6), r.Bottom}, l1, l2, true);
  }
}

// Lightens a moving band of glass already painted. Colours are read back from the canvas, so
// DrawGlass must have run just before with the same clip. Here a is the band at its current offset
// and s the painted area.
void TcxCustomProgressBarViewInfo::DrawAnimationHighlight(TcxCanvas* canvas, const TRect& a, const TRect& s) {
  const HDC dc = canvas->GetDCHandle();
  const Boolean horizontal = Orientation == cxorHorizontal;
  const Integer h = (horizontal ? GetClampedRectWidth(a) : GetClampedRectHeight(a)) / 2;
  // Beyond this point h - 5 is a divisor, so a band this short gets no highlight.
  if (h <= 5) return;
  // How light a column (row) of the band's body gets: 60 % at the centre, fading out to 100 %
  // (unchanged) at the band's ends.
  auto percentAt = [&](Integer pos, Integer start) {
    // With h = 25 and start 0, positions 20 to 30 get 60, position 10 gets 60 + 10 * 40 / 20 = 80
    // and position 0 gets 100.
    if (pos < start + h - 5) return 60 + (start + h - 5 - pos) * 40 / (h - 5);
    if (pos > start + h + 5) return 60 + (pos - start - h - 5) * 40 / (h - 5);
    return 60;
  };
  if (horizontal) {
    // The top six rows (the glass's own highlight) carry a wider, softer band.
    for (Integer y = a.Top; y < a.Top + 6 && y < a.Bottom; ++y) {
      // The sheen's colour differs from row to row, so each row is sampled, just inside the
      // painted area. GetPixel answers CLR_INVALID for a point outside the clip region, and such
      // rows are skipped.
      const COLORREF pixel = GetPixel(dc, s.Left + 1, y);
      if (pixel == CLR_INVALID) continue;
      const TColor c = TColor(pixel), light = BarFade(c, 60);
      // In the sheen the light reaches half a band length beyond the band on both sides.
      BarGradient(canvas, TRect{a.Left - h, y, a.Left + h - 5, y + 1}, c, light, true);
      canvas->FillRectWithColor(TRect{a.Left + h - 5, y, a.Left + h + 5, y + 1}, light);
      BarGradient(canvas, TRect{a.Left + h + 5, y, a.Right + h, y + 1}, light, c, true);
    }
    // A nested save, so that the tighter clip to the band ends here while the caller's clip with
    // its LED gaps stays in force.
    canvas->SaveDC();
    canvas->IntersectClip(a);
    for (Integer x = a.Left; x <= a.Right; ++x) {
      // Sampled in the first row below the sheen, which the loop above has not touched. Each
      // column is read before it is written and visited once, so the lightening does not build up.
      const COLORREF pixel = GetPixel(dc, x, a.Top + 6);
      if (pixel == CLR_INVALID) continue;
      canvas->FillRectWithColor(TRect{x, a.Top + 6, x + 1, a.Bottom}, BarFade(TColor(pixel), percentAt(x, a.Left)));
    }
    canvas->RestoreDC();
  } else {
    // The same drawing with the axes exchanged: the sheen lies along the left side and its colours
    // are sampled near the bottom of the painted area.
    for (Integer x = a.Left; x < a.Left + 6 && x < a.Right; ++x) {
      const COLORREF pixel = GetPixel(dc, x, s.Bottom - 2);
      if (pixel == CLR_INVALID) continue;
      const TColor c = TColor(pixel), light = BarFade(c, 60);
      BarGradient(canvas, TRect{x, a.Top - h, x + 1, a.Top + h - 5}, c, light, false);
      canvas->FillRectWithColor(TRect{x, a.Top + h - 5, x + 1, a.Top + h + 5}, light);
      BarGradient(canvas, TRect{x, a.Top + h + 5, x + 1, a.Bottom + h}, light, c, false);
    }
    canvas->SaveDC();
    canvas->IntersectClip(a);
    for (Integer y = a.Top; y <= a.Bottom; ++y) {
      const COLORREF pixel = GetPixel(dc, a.Left + 6, y);
      if (pixel == CLR_INVALID) continue;
      canvas->FillRectWithColor(TRect{a.Left + 6, y, a.Right, y + 1}, BarFade(TColor(pixel), percentAt(y, a.Top)));
    }
    canvas->RestoreDC();
  }
}

// Paints the classic and native looks in layers: background, fill cut by the clip region, bevels,
// peak mark and text. Most shapes come from the clip and not from the rectangles handed to the
// drawing calls, so the order of clip changes matters.
void TcxCustomProgressBarViewInfo::DrawBar(TcxCanvas* canvas) {
  const Boolean horizontal = Orientation == cxorHorizontal;
  TRect p = FilledBounds;
  TRect o = OverloadBounds;
  const TRect k = PeakBounds;
  TRect a = AnimationBounds;
  if (horizontal)
    a = GetOffsetRect(a, AnimationOffset, 0);
  else
    a = GetOffsetRect(a, 0, AnimationOffset);
  const Boolean leds = IsLEDStyle(BarStyle);
  const Integer led = GetLEDSize();
  // Moves the border between normal and overload colour back to a whole segment, so that no
  // segment shows both. A fill of 50 with segments of 12 gives up 50 % 12 = 2 pixels to the
  // overload part.
  if (leds && OverloadShown) {
    if (horizontal) {
      const Integer r = GetClampedRectWidth(p) % led;
      p.Right -= r;
      o.Left -= r;
    } else {
      const Integer r = GetClampedRectHeight(p) % led;
      p.Top += r;
      o.Bottom += r;
    }
  }
  TRect s = p;
  // The overload part adjoins the fill, so one rectangle covers both and can serve as the clip.
  if (OverloadShown) s = horizontal ? TRect{p.Left, p.Top, o.Right, o.Bottom} : TRect{o.Left, o.Top, p.Right, p.Bottom};
  const TRect b = BarBounds;
  canvas->PushState();
  canvas->SaveDC();
  try {
    if (DrawTransparent) {
      // In place nothing is drawn here: the bar lies over what the container has already painted.
      if (!InplaceView && Edit) DrawTransparentBackground(Edit, canvas, b);
    } else if (!IsAnimationStyle(BarStyle)) {
      canvas->FillRectWithColor(b, BackgroundColor);
    } else {
      DrawGlass(canvas, b, false, BackgroundColor);
    }
    // Takes the last 2 pixels of each whole segment out of the clip region, so later drawing
    // leaves gaps showing the background. With segments of 12 the gaps are at 10..12, 22..24 and
    // so on, counted from the left, or from the bottom when vertical.
    auto clipLEDGaps = [&](const TRect& r) {
      if (!leds) return;
      const Integer length = horizontal ? GetClampedRectWidth(r) : GetClampedRectHeight(r);
      const Integer n = length / led;
      for (Integer i = 1; i <= n; ++i) {
        if (horizontal)
          canvas->ExcludeFromClip(TRect{r.Left + i * led - 2, r.Top, r.Left + i * led, r.Bottom});
        else
          canvas->ExcludeFromClip(TRect{r.Left, r.Bottom - i * led, r.Right, r.Bottom - i * led + 2});
      }
    };
    // The gradients below span the whole bar; this clip is what cuts them to the filled length.
    canvas->IntersectClip(s);
    if (!Marquee || InplaceView) {
      clipLEDGaps(s);
    } else {
      // In marquee mode only the band shows, still limited to the filled area. The gaps are
      // counted from the band's own edge, so the segments travel with it, and s becomes the band
      // for the drawing that follows.
      canvas->IntersectClip(a);
      clipLEDGaps(a);
      s = a;
    }
    switch (BarStyle) {
      case cxbsSolid:
      case cxbsLEDs:
      case cxbsGradient:
      case cxbsGradientLEDs:
        if (BarStyle == cxbsGradient || BarStyle == cxbsGradientLEDs) {
          // The gradient covers the full bar, so the colour at a given point stays the same as the
          // position grows. Vertical bars swap the colours to have BeginColor at the bottom.
          if (horizontal)
            BarGradient(canvas, b, BeginColor, EndColor, true);
          else
            BarGradient(canvas, b, EndColor, BeginColor, false);
          // Drawn over the first gradient from the overload threshold to the end of the bar, so
          // this must come second.
          if (OverloadShown) {
            if (horizontal)
              BarGradient(canvas, TRect{o.Left, b.Top, b.Right, b.Bottom}, OverloadBeginColor, OverloadEndColor, true);
            else
              BarGradient(canvas, TRect{b.Left, b.Top, b.Right, o.Bottom}, OverloadEndColor, OverloadBeginColor, false);
          }
        } else {
          canvas->FillRectWithColor(Marquee && !InplaceView ? s : p, BeginColor);
          if (OverloadShown) canvas->FillRectWithColor(o, OverloadBeginColor);
        }
        // A continuous fill gets one bevel. Segmented styles get theirs one by one after the
        // switch.
        if (!leds) DrawBevel(canvas, s);
        break;
      case cxbsBitmap:
      case cxbsBitmapLEDs:
        if (ForegroundImage && !ForegroundImage->GetEmpty()) canvas->FillRectOrTile(s, ForegroundImage);
        break;
      case cxbsAnimation:
      case cxbsAnimationLEDs:
        if (!(Marquee && Designing)) DrawGlass(canvas, s, true, BeginColor);
        // A marquee band already moves as a whole, so the travelling highlight is for the other
        // bars only. Painting also keeps the timer in step: it is removed when animation is no
        // longer allowed and started when it is missing, and the highlight then appears with a
        // later frame.
        if (!Marquee) {
          if (!IsAnimating())
            StopAnimation();
          else if (FStepTimer)
            DrawAnimationHighlight(canvas, a, s);
          else if (AnimationSpeed != 0)
            StartAnimation();
        }
        break;
    }
    // Each bevel covers a segment without its gap: length 30 with segments of 12 gives 0..10 and
    // 12..22, and the remainder 24..30 is handled after the loop. If nothing remains, DrawBevel
    // skips the empty rectangle.
    if (leds && BarBevelOuter != cxbvNone) {
      const Integer length = horizontal ? GetClampedRectWidth(s) : GetClampedRectHeight(s);
      const Integer n = length / led;
      for (Integer i = 1; i <= n; ++i) {
        if (horizontal)
          DrawBevel(canvas, TRect{s.Left + (i - 1) * led, s.Top, s.Left + i * led - 2, s.Bottom});
        else
          DrawBevel(canvas, TRect{s.Left, s.Bottom - i * led + 2, s.Right, s.Bottom - (i - 1) * led});
      }
      if (horizontal)
        DrawBevel(canvas, TRect{s.Left + n * led, s.Top, s.Right, s.Bottom});
      else
        DrawBevel(canvas, TRect{s.Left, s.Top, s.Right, s.Bottom - n * led});
    }
  } catch (...) {
    canvas->RestoreDC();
    canvas->PopState();
    throw;
  }
  // This lifts the clip to the fill and its gaps, because the peak mark may lie beyond the fill
  // and the text is centred on the whole bar.
  canvas->RestoreDC();
  if (!IsAnimationStyle(BarStyle) && PeakShown) {
    canvas->SaveDC();
    canvas->IntersectClip(b);
    canvas->FillRectWithColor(k, PeakColor);
    canvas->RestoreDC();
  }
  PaintText(canvas);
  canvas->PopState();
}

void TcxCustomProgressBarViewInfo::PaintText(TcxCanvas* canvas) {
  if (!ShowText) return;
  const AnsiString text = GetProgressText();
  if (text.empty()) return;
  TcxCustomLookAndFeelPainterClass painter =
      Painter ? Painter : TcxCustomLookAndFeelPainterClass(TcxStandardLookAndFeelPainter::StaticClass());
  const TRect r = BarBounds;
  canvas->SetFont(TextFont);
  // A clear brush keeps the text background from painting over the bar; it is set back afterwards.
  canvas->SetBrushClear(true);
  TSize size = canvas->GetTextSize(text);
  const Boolean vertical = TextOrientation == cxorVertical;
  // The text was measured lying flat; turned upright, its width and height change places.
  if (vertical) std::swap(size.cx, size.cy);
  // Centred in the bar, then set in right and down by what the classic frame takes (nothing for
  // the native look, in place or under a skin).
  const Integer inset = NativeStyle || InplaceView || Painter ? 0 : 2;
  TRect t;
  // In a bar 120 wide starting at 0, a text of 30 begins at 45, or at 47 with the inset.
  t.Left = r.Left + (GetClampedRectWidth(r) - size.cx) / 2 + inset;
  t.Top = r.Top + (GetClampedRectHeight(r) - size.cy) / 2 + inset;
  t.Right = t.Left + size.cx;
  t.Bottom = t.Top + size.cy;
  painter->DrawProgressBarText(canvas, vertical, SolidTextColor, text, t, r, FilledBounds, TextColor);
  canvas->SetBrushClear(false);
}

// ==== View data ================================================================================

void TcxCustomProgressBarViewData::ApplyPropertiesToViewInfo(TcxCustomProgressBarViewInfo* info) {
  TcxCustomProgressBarProperties* p = BarProperties();
  // Plain fields come first and the setters that can start an animation last. StartAnimation
  // relies on Designing, the range and the position, which have to be in place when it runs.
  info->Designing = IsDesignView;
  info->AnimationRestartDelay = p->GetAnimationRestartDelay();
  info->BarBevelOuter = p->GetBarBevelOuter();
  info->Min = p->GetMin();
  info->Max = p->GetMax();
  info->ShowText = p->GetShowText();
  info->ShowTextStyle = p->GetShowTextStyle();
  info->Text = p->GetText();
  info->TextOrientation = p->GetTextOrientation();
  info->SolidTextColor = p->GetSolidTextColor();
  info->BorderWidth = p->GetBorderWidth();
  info->OverloadValue = p->GetOverloadValue();
  info->ShowOverload = p->GetShowOverload();
  info->PeakSize = p->GetPeakSize();
  info->ShowPeak = p->GetShowPeak();
  // Colours are resolved to real RGB values once here, so that drawing never meets a system colour
  // index.
  info->BeginColor = ColorToRGB(p->GetBeginColor());
  info->EndColor = ColorToRGB(p->GetEndColor());
  info->OverloadBeginColor = ColorToRGB(p->GetOverloadBeginColor());
  info->OverloadEndColor = ColorToRGB(p->GetOverloadEndColor());
  info->PeakColor = ColorToRGB(p->GetPeakColor());
  // Needs Position from SetViewInfoValue. The call also raises the peak remembered in the
  // properties, so calculating has a lasting effect there.
  info->PeakValue = p->TrackPeak(info->Position);
  info->DrawTransparent = IsInplace ? info->IsTransparentView : (Edit && Edit->GetTransparent());
  info->SetAnimationPath(p->GetAnimationPath());
  info->SetAnimationSpeed(p->GetAnimationSpeed());
  info->SetMarquee(p->GetMarquee());
  info->SetOrientation(p->GetOrientation());
  info->SetBarStyle(p->GetBarStyle());
}

void TcxCustomProgressBarViewData::SetViewInfoValue(TcxCanvas* canvas, const Variant& value,
                                                    TcxCustomEditViewInfo* viewInfo) {
  // The cast relies on GetViewInfoClass naming this view info class or one derived from it.
  auto* info = static_cast<TcxCustomProgressBarViewInfo*>(viewInfo);
  Variant display;
  if (PreviewMode)
    display = Variant(30);
  else
    Properties->EditValueToDisplayValue(value, display, false);
  info->Position = BarVariantToDouble(display);
  // Only the shown position is brought into the range; the edit value itself stays as it was.
  BarProperties()->ClampViewInfoPosition(info);
}

void TcxCustomProgressBarViewData::CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                                     TcxCustomEditViewInfo* viewInfo, TShiftState shift,
                                                     Integer button, const TPoint& mousePos) {
  // The inherited calculation comes first: the frame, the native-look flag and the colours used
  // below are taken from the view info after it.
  inherited::CalculateViewInfo(canvas, bounds, isMouseEvent, viewInfo, shift, button, mousePos);
  // Open-ended bounds have no real extent to divide, and arithmetic on coordinates this large
  // could overflow.
  if (bounds.Right == orv::kMaxInt || bounds.Bottom == orv::kMaxInt) return;
  auto* info = static_cast<TcxCustomProgressBarViewInfo*>(viewInfo);
  TcxCustomProgressBarProperties* p = BarProperties();
  info->TextFont = Style->GetVisibleFont();
  info->TextColor = info->DefaultTextColor;
  ApplyPropertiesToViewInfo(info);
  const Boolean horizontal = info->Orientation == cxorHorizontal;
  const Integer bw = p->GetBorderWidth();
  TRect b, i;
  if (info->NativeStyle) {
    b = bounds;
    i = bounds;
    // The native look leaves room for the frame around the fill. The value -1 selects the uneven
    // inset: without a border width, bounds of 0..100 become 3..98.
    const Integer inset = IsInplace ? bw + 2 : (IsAnimationStyle(info->BarStyle) ? bw + 1 : -1);
    if (inset >= 0)
      i = TRect{i.Left + inset, i.Top + inset, i.Right - inset, i.Bottom - inset};
    else
      i = TRect{i.Left + bw + 3, i.Top + bw + 3, i.Right - bw - 2, i.Bottom - bw - 2};
  } else {
    b = IsInplace ? bounds : info->BorderRect;
    i = TRect{info->BorderRect.Left + bw, info->BorderRect.Top + bw, info->BorderRect.Right - bw,
              info->BorderRect.Bottom - bw};
  }
  info->FocusFrame = TRect{};
  const Double min = info->Min;
  // As in GetPercent, equal bounds are given a range of 1 to avoid dividing by zero.
  const Double range = info->Max == info->Min ? 1 : info->Max - info->Min;
  const Integer iw = GetClampedRectWidth(i);
  const Integer ih = GetClampedRectHeight(i);
  // Pixels from the minimum to a value, cut to whole ones: 33 in 0..100 over a length of 200 gives
  // 66.
  auto along = [&](Double value, Integer length) { return Integer(std::trunc((value - min) * length / range)); };
  TRect f = i;
  // A marquee bar keeps the whole inner area as its filled part; the band moves within it.
  if (!info->Marquee) {
    if (horizontal)
      f.Right = i.Left + along(info->Position, iw);
    else
      f.Top = i.Bottom - along(info->Position, ih);
  }
  TRect o{};
  // Reaching the threshold exactly already counts as overload, although the zone then has no
  // length. The native look shows no overload.
  info->OverloadShown = !info->Marquee && info->ShowOverload && !info->NativeStyle &&
                        info->Position >= info->OverloadValue;
  if (info->OverloadShown) {
    // The fill is split at the threshold: with 0..200 pixels, range 0..100, overload 80 and
    // position 90, the normal part is 0..160 and the overload part 160..180. Vertical bars split
    // the same way from the bottom, giving 40..200 and 20..40.
    o = f;
    if (horizontal) {
      o.Left = i.Left + along(info->OverloadValue, iw);
      o.Right = std::min(o.Right, i.Right);
      f.Right = o.Left;
    } else {
      o.Top = i.Bottom - along(info->Position, ih);
      o.Bottom = std::max(i.Bottom - along(info->OverloadValue, ih), i.Top);
      f.Top = o.Bottom;
    }
  }
  TRect k{};
  info->PeakShown = info->ShowPeak && !info->Marquee;
  if (info->PeakShown) {
    k = f;
    if (horizontal) {
      // The mark is held inside the bar: a peak of 100 in a 200 pixel bar with size 2 is drawn at
      // 198..200 instead of starting at the edge.
      k.Left = std::min(i.Left + along(info->PeakValue, iw), i.Right - info->PeakSize);
      k.Right = k.Left + info->PeakSize;
    } else {
      k.Bottom = std::max(i.Bottom - along(info->PeakValue, ih), i.Top + info->PeakSize);
      k.Top = k.Bottom - info->PeakSize;
    }
  }
  // The copy is renewed when the image has changed or when there is no usable copy yet, so
  // ordinary recalculations skip the copying and blending.
  if (p->ImageChanged || !info->ForegroundImage || info->ForegroundImage->GetWidth() <= 0 ||
      info->ForegroundImage->GetHeight() <= 0) {
    if (!info->ForegroundImage) info->ForegroundImage = new TBitmap;
    // A private copy is needed because the transparent case below repaints it with this bar's
    // background colour, which must not reach the image in the properties.
    info->ForegroundImage->Assign(p->GetForegroundImage());
    p->ImageChanged = false;
    const Integer w = info->ForegroundImage->GetWidth();
    const Integer h = info->ForegroundImage->GetHeight();
    if (p->GetTransparentImage() && w > 0 && h > 0) {
      // The image's transparent colour shows the bar's background: the copy is drawn transparently
      // over the background colour and that picture replaces it.
      info->ForegroundImage->SetTransparent(true);
      std::unique_ptr<TBitmap, orv::FreeDeleter> filled(new TBitmap);
      filled->SetWidth(w);
      filled->SetHeight(h);
      filled->GetCanvas()->GetBrush()->SetColor(info->BackgroundColor);
      filled->GetCanvas()->FillRect(TRect{0, 0, w, h});
      filled->GetCanvas()->Draw(0, 0, info->ForegroundImage);
      info->ForegroundImage->Assign(filled.get());
    }
  }
  // The band is laid out centred on its starting edge: with size 40 it reaches 20 pixels to either
  // side. DrawBar can then shift it by AnimationOffset, which is the band's centre.
  const Integer size = info->GetAnimationBarSize();
  if (horizontal)
    info->AnimationBounds = GetOffsetRect(TRect{f.Left, f.Top, f.Left + size, f.Bottom}, -size / 2, 0);
  else
    info->AnimationBounds = GetOffsetRect(TRect{f.Left, bounds.Top, f.Right, bounds.Top + size}, 0, -size / 2);
  // The overload and peak rectangles count only while they are shown, so leftovers of hidden ones
  // do not force a change.
  const Boolean same = info->FilledBounds == f && info->BarBounds == b &&
                       (!info->OverloadShown || info->OverloadBounds == o) && (!info->PeakShown || info->PeakBounds == k);
  // A new position often moves nothing by a whole pixel: in a range of 0..1000 over 100 pixels,
  // 501 and 505 both end at 50. The rectangles are then kept and marked unchanged.
  if (p->PositionChanged && !isMouseEvent && same) {
    info->RectsChanged = false;
  } else {
    info->FilledBounds = f;
    info->OverloadBounds = o;
    info->PeakBounds = k;
    if (info->BarBounds != b) info->BarBoundsChanged = true;
    info->BarBounds = b;
    info->RectsChanged = true;
  }
  // The flag describes a single position change, so it is cleared whichever branch was taken.
  p->PositionChanged = false;
}

void TcxCustomProgressBarViewData::CalculateEditSize(TcxCanvas* canvas, Boolean isInplace, const Variant& value,
                                                     TcxCustomEditViewInfo* viewInfo, TSize& frameSize,
                                                     TSize& minContentSize, const TcxEditSizeProperties& sizeLimits) {
  inherited::CalculateEditSize(canvas, isInplace, value, viewInfo, frameSize, minContentSize, sizeLimits);
}

TSize TcxCustomProgressBarViewData::GetContentSize(TcxCanvas* canvas, const Variant& value,
                                                   const TcxEditSizeProperties& sizeLimits) {
  // One line of the font and the content margins above and below it, as for any text line.
  canvas->SetFont(Style->GetVisibleFont());
  // The sample holds a capital and a letter with a descender, so that the line height covers both.
  const Integer h = canvas->TextHeightOf("Zg") + GetContentExtents().cy;
  // A negative or unlimited width asks for no particular width and gives 0.
  return TSize{sizeLimits.Width >= 0 && sizeLimits.Width != orv::kMaxInt ? sizeLimits.Width : 0, h};
}

// ==== The control ==============================================================================

TcxCustomProgressBar::TcxCustomProgressBar(TComponent* owner) : TcxCustomEdit(owner) {
  SetDefaultSize(121, 21);
  InitParentColor();
}

void TcxCustomProgressBar::Initialize() {
  inherited::Initialize();
  TControlStyle style = GetControlStyle();
  // Without these styles a press on the bar does not capture the mouse, and neither clicks nor
  // double clicks are raised.
  style.Exclude(csCaptureMouse);
  style.Exclude(csClickEvents);
  style.Exclude(csDoubleClicks);
  SetControlStyle(style);
}

TcxCustomEditPropertiesClass TcxCustomProgressBar::GetPropertiesClass() {
  return TcxCustomProgressBarProperties::StaticClass();
}
TcxCustomEditPropertiesClass TcxProgressBar::GetPropertiesClass() { return TcxProgressBarProperties::StaticClass(); }

// A bar standing alone is display only and refuses the focus. In place the inherited rule decides,
// so that a container can still activate it.
bool TcxCustomProgressBar::CanFocus() { return IsInplace() && inherited::CanFocus(); }
Boolean TcxCustomProgressBar::CanFocusOnClick() { return IsInplace() && inherited::CanFocusOnClick(); }

TcxContainerStyleValues TcxCustomProgressBar::GetUnstoredStyleValues() {
  TcxContainerStyleValues values = inherited::GetUnstoredStyleValues();
  values.Include(csvHotTrack);
  return values;
}

Double TcxCustomProgressBar::GetPosition() {
  // Reading the position can create the window handle; this happens before the view info is asked.
  EnsureHandle();
  return GetBarViewInfo()->Position;
}

void TcxCustomProgressBar::SetPosition(Double value) {
  TcxCustomProgressBarViewInfo* info = GetBarViewInfo();
  // Compared with the shown position, which is already clamped, and not with the edit value.
  if (value == info->Position) return;
  TcxCustomProgressBarProperties* p = GetActiveBarProperties();
  // Set before the value, because assigning the value can lead to a calculation that reads the
  // flag and clears it.
  p->PositionChanged = true;
  // While loading, the value is kept as read, since its range may follow: 150 read before a Max of
  // 200 would otherwise be cut to 100.
  if (!GetComponentState().Contains(csLoading) && p->GetMax() > p->GetMin())
    value = std::min(p->GetMax(), std::max(p->GetMin(), value));
  SetEditValueProperty(Variant(value));
}

// Brings the edit value itself into the range, where ClampViewInfoPosition touches only what is
// shown. The value is written back only when it lies outside, so a value in range keeps its type.
void TcxCustomProgressBar::ClampEditValue() {
  TcxCustomProgressBarProperties* p = GetActiveBarProperties();
  if (!(p->GetMax() > p->GetMin())) return;
  // Must be reset on both ways out, or later changes would still count as the user's.
  SetUserChangeInProgress(true);
  try {
    Variant display;
    EditValueToDisplayValue(GetEditValueProperty(), display, Focused());
    const Double d = BarVariantToDouble(display);
    if (d < p->GetMin())
      SetEditValueProperty(Variant(p->GetMin()));
    else if (d > p->GetMax())
      SetEditValueProperty(Variant(p->GetMax()));
  } catch (...) {
    SetUserChangeInProgress(false);
    throw;
  }
  SetUserChangeInProgress(false);
}

void TcxCustomProgressBar::ClampEditValueIfStandAlone() {
  // In place, a change of range leaves the edit value alone and only the shown position is
  // clamped.
  if (!IsInplace() && !IsInnerEditPending()) ClampEditValue();
}

void TcxCustomProgressBar::UpdateDisplayValue() {
  TcxCustomProgressBarViewInfo* info = GetBarViewInfo();
  Variant display;
  EditValueToDisplayValue(GetEditValueProperty(), display, Focused());
  info->Position = BarVariantToDouble(display);
  if (GetTransparent()) Invalidate();
  GetActiveBarProperties()->ClampViewInfoPosition(info);
  RefreshStateAtCursor(false);
}

void TcxCustomProgressBar::HandlePropertiesChange(TObject* sender) {
  // During loading the range may be incomplete, so the stored value must not be cut to it yet.
  if (!IsLoadingOrDestroying()) ClampEditValueIfStandAlone();
  TcxCustomProgressBarViewInfo* info = GetBarViewInfo();
  if (!GetComponentState().Contains(csDestroying)) {
    // The shown position is the value's, in the range now in effect: a form description gives
    // the position before its range, and it was shown clamped to the range it met then.
    Variant display;
    EditValueToDisplayValue(GetEditValueProperty(), display, Focused());
    info->Position = BarVariantToDouble(display);
  }
  // Clamped before the inherited handler runs, so that whatever it recalculates starts from a
  // position within the range.
  GetActiveBarProperties()->ClampViewInfoPosition(info);
  inherited::HandlePropertiesChange(sender);
  if (GetTransparent()) Invalidate();
}

void TcxCustomProgressBar::GetAutoSizeLimits(TcxEditSizeProperties& limits) {
  inherited::GetAutoSizeLimits(limits);
  limits.MaxLineCount = 1;
  // The present width is given as the limit, and GetContentSize hands it back, so automatic sizing
  // settles the height and leaves the width.
  limits.Width = GetClampedRectWidth(GetBarViewInfo()->BarBounds);
}

void TcxCustomProgressBar::GetDisplayText(AnsiString& text) { text = GetBarViewInfo()->GetProgressText(); }

// ==== Published ================================================================================

const orv::EnumNames<TcxProgressBarBarStyle> kBarStyleNames(
    "TcxProgressBarBarStyle", {"cxbsSolid", "cxbsLEDs", "cxbsGradient", "cxbsGradientLEDs", "cxbsBitmap",
                               "cxbsBitmapLEDs", "cxbsAnimation", "cxbsAnimationLEDs"});
const orv::EnumNames<TcxProgressBarBevelOuter> kBarBevelNames("TcxProgressBarBevelOuter",
                                                              {"cxbvNone", "cxbvLowered", "cxbvRaised"});
const orv::EnumNames<TcxProgressBarOrientation> kBarOrientationNames("TcxProgressBarOrientation",
                                                                     {"cxorHorizontal", "cxorVertical"});
const orv::EnumNames<TcxProgressBarTextStyle> kBarTextStyleNames("TcxProgressBarTextStyle",
                                                                 {"cxtsPercent", "cxtsPosition", "cxtsText"});
const orv::EnumNames<TcxProgressBarAnimationPath> kBarPathNames("TcxProgressBarAnimationPath",
                                                                {"cxapCycle", "cxapPingPong"});

ORV_PUBLISH(TcxProgressBarPropertiesValues) {
  using T = TcxProgressBarPropertiesValues;
  // A bound other than 0 restores its flag by itself when it is read back, because SetMax sets it.
  // The flag is therefore written only for a bound assigned as 0. Without a progress bar owner
  // nothing is written.
  p.Property("Max", &T::GetMax, &T::SetMax).Stored([](T* v) {
    auto* owner = dynamic_cast<TcxCustomProgressBarProperties*>(v->GetOwner());
    return v->GetMax() && owner && owner->GetMax() == 0;
  });
  p.Property("Min", &T::GetMin, &T::SetMin).Stored([](T* v) {
    auto* owner = dynamic_cast<TcxCustomProgressBarProperties*>(v->GetOwner());
    return v->GetMin() && owner && owner->GetMin() == 0;
  });
}

ORV_PUBLISH(TcxProgressBarProperties) {
  using T = TcxProgressBarProperties;
  // A value equal to its default is left out when stored, so each default here has to match the
  // initial value of its field; otherwise a reloaded bar would differ from the stored one.
  p.Property("AnimationPath", &T::GetAnimationPath, &T::SetAnimationPath).Default(cxapCycle);
  p.Property("AnimationRestartDelay", &T::GetAnimationRestartDelay, &T::SetAnimationRestartDelay).Default(Cardinal(0));
  p.Property("AnimationSpeed", &T::GetAnimationSpeed, &T::SetAnimationSpeed).Default(TcxProgressBarAnimationSpeed(10));
  p.Property("AssignedValues", [](T* x) { return x->GetProgressAssignedValues(); });
  p.Property("BarBevelOuter", &T::GetBarBevelOuter, &T::SetBarBevelOuter).Default(cxbvNone);
  p.Property("BarStyle", &T::GetBarStyle, &T::SetBarStyle).Default(cxbsSolid);
  p.Property("BeginColor", &T::GetBeginColor, &T::SetBeginColor).Kind("TColor").Default(TColor(0x800000));
  p.Property("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(TcxBorderWidth(0));
  p.Property("EndColor", &T::GetEndColor, &T::SetEndColor).Kind("TColor").Default(TColor(0xFFFFFF));
  // HasForegroundImage is asked first, since the getter alone would create an empty bitmap just to
  // find out that there is nothing to store.
  p.Property("ForegroundImage", &T::GetForegroundImage, &T::SetForegroundImage)
      .Stored([](T* x) { return x->HasForegroundImage() && !x->GetForegroundImage()->GetEmpty(); });
  p.Property("Marquee", &T::GetMarquee, &T::SetMarquee).Default(false);
  // Stored by the assigned flag and not by comparison: a Max set to 100 on purpose is written,
  // while the implied 100 is not.
  p.Property("Max", &T::GetMax, &T::SetMax).Stored([](T* x) { return x->GetAssignedValues()->GetMaxValue(); });
  p.Property("Min", &T::GetMin, &T::SetMin).Stored([](T* x) { return x->GetAssignedValues()->GetMinValue(); });
  p.Property("Orientation", &T::GetOrientation, &T::SetOrientation).Default(cxorHorizontal);
  p.Property("OverloadBeginColor", &T::GetOverloadBeginColor, &T::SetOverloadBeginColor).Kind("TColor").Default(TColor(0x8080FF));
  p.Property("OverloadEndColor", &T::GetOverloadEndColor, &T::SetOverloadEndColor).Kind("TColor").Default(TColor(0xFF00FF));
  p.Property("OverloadValue", &T::GetOverloadValue, &T::SetOverloadValue).Default(Double(80));
  p.Property("PeakColor", &T::GetPeakColor, &T::SetPeakColor).Kind("TColor").Default(TColor(0x0000FF));
  p.Property("PeakSize", &T::GetPeakSize, &T::SetPeakSize).Default(2);
  p.Property("PeakValue", &T::GetPeakValue, &T::SetPeakValue).Stored([](T* x) { return x->GetPeakValue() != 0; });
  p.Property("ShowOverload", &T::GetShowOverload, &T::SetShowOverload).Default(false);
  p.Property("ShowPeak", &T::GetShowPeak, &T::SetShowPeak).Default(false);
  p.Property("ShowText", &T::GetShowText, &T::SetShowText).Default(true);
  // In marquee mode the style is always text and SetMarquee restores it, so there is nothing to
  // store.
  p.Property("ShowTextStyle", &T::GetShowTextStyle, &T::SetShowTextStyle)
      .Stored([](T* x) { return !x->GetMarquee() && x->GetShowTextStyle() != cxtsPercent; });
  p.Property("SolidTextColor", &T::GetSolidTextColor, &T::SetSolidTextColor).Default(false);
  p.Property("Text", &T::GetText, &T::SetText);
  p.Property("TextOrientation", &T::GetTextOrientation, &T::SetTextOrientation).Default(cxorHorizontal);
  // It can be read and set but is never written with the properties; the control stores its own
  // Transparent.
  p.Property("Transparent", &T::GetTransparent, &T::SetTransparent).Stored([](T*) { return false; });
  p.Property("TransparentImage", &T::GetTransparentImage, &T::SetTransparentImage).Default(true);
}

ORV_PUBLISH(TcxProgressBar) {
  using T = TcxProgressBar;
  orv::PublishLayout(p);
  orv::PublishState(p);
  orv::PublishDrag(p);
  p.Property("AutoSize", [](T* x) { return x->GetAutoSize(); }, [](T* x, bool v) { x->SetAutoSize(v); }).Default(true);
  p.Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true);
  p.Property("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
  // Published ahead of Properties, so a description gives the position before its range.
  // SetPosition and HandlePropertiesChange both allow for that order.
  p.Property("Position", &T::GetPosition, &T::SetPosition).Stored([](T* x) { return x->GetPosition() != 0; });
  p.Property("Properties", [](T* x) { return x->GetProperties(); }, [](T* x, TcxProgressBarProperties* v) { x->SetProperties(v); });
  orv::PublishEditStyles(p);
  orv::PublishTabs(p, true);
  p.Property("Transparent", [](T* x) { return x->GetTransparent(); }, [](T* x, bool v) { x->SetTransparent(v); }).Default(false);
  orv::PublishMouseEvents(p);
  p.Property("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
  p.Property("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
  orv::PublishDockEvents(p);
  orv::PublishKeyEvents(p);
}

// ==== Filter helper ===========================================================================

void TcxFilterProgressBarHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                      TcxCustomEditProperties* sourceProperties,
                                                      Boolean keepButtons) const {
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  // For an editor that is not a spin edit the inherited preparation is all that happens.
  auto* spin = dynamic_cast<TcxCustomSpinEditProperties*>(properties);
  if (!spin) return;
  // A progress bar has no buttons of its own to keep: the spin buttons are added.
  spin->GetButtons()->Add();
  spin->GetButtons()->Add();
  if (auto* bar = dynamic_cast<TcxCustomProgressBarProperties*>(sourceProperties)) {
    // GetMin and GetMax include the implied bounds, so a bar with no range of its own limits the
    // filter editor to 0..100.
    spin->SetMinValue(bar->GetMin());
    spin->SetMaxValue(bar->GetMax());
  }
}
