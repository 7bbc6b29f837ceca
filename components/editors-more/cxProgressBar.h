// The progress bar: a display-only editor whose edit value is a number shown as the filled part
// of a bar between Min and Max, with an overload zone, a peak mark, a text (percent, position or
// free text), LED segments, gradients, a tiled bitmap, a glass look and a marquee block that
// moves on a timer. Stand-alone it is a TcxProgressBar; in place grid cells draw it from
// TcxProgressBarProperties.
#pragma once

#include "components/editors/cxEdit.h"

// Declares a bar editor split into stored settings, layout, painting and the control itself. The
// properties class holds the settings, the view data copies them into a view info through
// ApplyPropertiesToViewInfo, and the view info then paints from its own copies and rectangles. So
// layout has to come before painting, and a changed setting reaches the screen only after it is
// copied again. The view info also holds the animation state and its two timers, which change
// between layouts.
class TBitmap;
class TcxTimer;

// Each plain style is directly followed by its LED variant, so cxbsSolid is 0 and cxbsLEDs is 1,
// up to cxbsAnimation at 6 and cxbsAnimationLEDs at 7. Code that needs one aspect of a style
// should ask IsLEDStyle or IsAnimationStyle, since both can hold for one value.
enum TcxProgressBarBarStyle {
  cxbsSolid, cxbsLEDs, cxbsGradient, cxbsGradientLEDs, cxbsBitmap, cxbsBitmapLEDs, cxbsAnimation, cxbsAnimationLEDs
};
enum TcxProgressBarBevelOuter { cxbvNone, cxbvLowered, cxbvRaised };
enum TcxProgressBarOrientation { cxorHorizontal, cxorVertical };
enum TcxProgressBarTextStyle { cxtsPercent, cxtsPosition, cxtsText };
enum TcxProgressBarAnimationPath { cxapCycle, cxapPingPong };

using TcxProgressBarAnimationSpeed = Byte;  // 0..20
using TcxNaturalNumber = Integer;            // 1..MaxInt
using TcxBorderWidth = Word;

Boolean IsLEDStyle(TcxProgressBarBarStyle style);
Boolean IsAnimationStyle(TcxProgressBarBarStyle style);

// Declared ahead because ClampViewInfoPosition in the properties class takes a pointer to it
// before the full definition appears.
class TcxCustomProgressBarViewInfo;

// The assigned flags of Max and Min.
class TcxProgressBarPropertiesValues : public TcxCustomEditPropertiesValues {
  ORV_CLASS(TcxProgressBarPropertiesValues, TcxCustomEditPropertiesValues)
 public:
  using TcxCustomEditPropertiesValues::TcxCustomEditPropertiesValues;
  // These four only rename the base class's MaxValue and MinValue flags. No second copy is stored,
  // so a flag set under either name reads the same under the other.
  Boolean GetMax() const { return GetMaxValue(); }
  void SetMax(Boolean value) { SetMaxValue(value); }
  Boolean GetMin() const { return GetMinValue(); }
  void SetMin(Boolean value) { SetMinValue(value); }
};

// Holds the settings and names the classes that go with them: edit, view info, view data and
// assigned values. The static casts elsewhere in this header depend on those class getters, so a
// descendant may only return classes derived from the ones expected here.
class TcxCustomProgressBarProperties : public TcxCustomEditProperties {
  ORV_CLASS(TcxCustomProgressBarProperties, TcxCustomEditProperties)
 public:
  explicit TcxCustomProgressBarProperties(TPersistent* owner);
  ~TcxCustomProgressBarProperties() override;

  void Assign(TPersistent* source) override;
  Boolean IsEditValueComparable() override { return true; }
  TcxCustomEditClass GetEditClass() override;
  TcxCustomEditViewInfoClass GetViewInfoClass() override;
  TcxCustomEditViewDataClass GetViewDataClass() override;
  // Makes the assigned values object a TcxProgressBarPropertiesValues, which
  // GetProgressAssignedValues in the descendant relies on for its unchecked cast.
  TcxCustomEditPropertiesValuesClass GetAssignedValuesClass() override {
    return TcxProgressBarPropertiesValues::StaticClass();
  }
  Boolean HasSeparateChangeEvents() override { return true; }
  Word GetCapabilities() override { return 265; }
  void EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean focused) override;
  void EditValueToDisplayText(const Variant& value, AnsiString& text) override;

  // Keeps the view info's position within [Min, Max] when the range is not empty.
  virtual void ClampViewInfoPosition(TcxCustomProgressBarViewInfo* viewInfo);
  // The peak shown for a position; the stored PeakValue climbs to the highest laid out.
  Double TrackPeak(Double position);

  // Unlike the other settings, Max and Min have no field in this class, and their assigned flags
  // live in TcxProgressBarPropertiesValues.
  Double GetMax();
  void SetMax(Double value);
  Double GetMin();
  void SetMin(Double value);

  TcxProgressBarAnimationPath GetAnimationPath() const { return FAnimationPath; }
  void SetAnimationPath(TcxProgressBarAnimationPath value);
  Cardinal GetAnimationRestartDelay() const { return FAnimationRestartDelay; }
  void SetAnimationRestartDelay(Cardinal value);
  TcxProgressBarAnimationSpeed GetAnimationSpeed() const { return FAnimationSpeed; }
  // Above 20 is 20.
  void SetAnimationSpeed(TcxProgressBarAnimationSpeed value);
  TColor GetBeginColor() const { return FBeginColor; }
  void SetBeginColor(TColor value);
  TcxProgressBarBevelOuter GetBarBevelOuter() const { return FBarBevelOuter; }
  void SetBarBevelOuter(TcxProgressBarBevelOuter value);
  TColor GetEndColor() const { return FEndColor; }
  void SetEndColor(TColor value);
  TBitmap* GetForegroundImage();
  void SetForegroundImage(TBitmap* value);
  // Tests the pointer only, so a bitmap object without any content still counts as an image. It is
  // const, which GetForegroundImage is not.
  Boolean HasForegroundImage() const { return FForegroundImage != nullptr; }
  Boolean GetMarquee() const { return FMarquee; }
  void SetMarquee(Boolean value);
  TcxProgressBarOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TcxProgressBarOrientation value);
  Boolean GetShowText() const { return FShowText; }
  void SetShowText(Boolean value);
  TcxProgressBarTextStyle GetShowTextStyle() const { return FShowTextStyle; }
  void SetShowTextStyle(TcxProgressBarTextStyle value);
  const AnsiString& GetText() const { return FText; }
  void SetText(const AnsiString& value);
  TcxProgressBarOrientation GetTextOrientation() const { return FTextOrientation; }
  void SetTextOrientation(TcxProgressBarOrientation value);
  Boolean GetSolidTextColor() const { return FSolidTextColor; }
  void SetSolidTextColor(Boolean value);
  TcxProgressBarBarStyle GetBarStyle() const { return FBarStyle; }
  void SetBarStyle(TcxProgressBarBarStyle value);
  Boolean GetTransparentImage() const { return FTransparentImage; }
  void SetTransparentImage(Boolean value);
  TcxBorderWidth GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(TcxBorderWidth value);
  Double GetOverloadValue() const { return FOverloadValue; }
  void SetOverloadValue(Double value);
  Boolean GetShowOverload() const { return FShowOverload; }
  void SetShowOverload(Boolean value);
  TColor GetOverloadBeginColor() const { return FOverloadBeginColor; }
  void SetOverloadBeginColor(TColor value);
  TColor GetOverloadEndColor() const { return FOverloadEndColor; }
  void SetOverloadEndColor(TColor value);
  Double GetPeakValue() const { return FPeakValue; }
  void SetPeakValue(Double value);
  Boolean GetShowPeak() const { return FShowPeak; }
  void SetShowPeak(Boolean value);
  TColor GetPeakColor() const { return FPeakColor; }
  void SetPeakColor(TColor value);
  TcxNaturalNumber GetPeakSize() const { return FPeakSize; }
  void SetPeakSize(TcxNaturalNumber value);

  // Plain public flags: writing them does not call Changed(), so setting one triggers no
  // notification by itself.
  Boolean ImageChanged = false;
  Boolean PositionChanged = false;

 private:
  // Has the shape of a notify event. The sender is ignored, and the change is passed on as a
  // change of the properties as a whole.
  void ImageChangedHandler(TObject* sender) { Changed(); }
  TcxProgressBarAnimationPath FAnimationPath = cxapCycle;
  Cardinal FAnimationRestartDelay = 0;
  // The middle of the 0 to 20 range; the view info starts with the same value.
  TcxProgressBarAnimationSpeed FAnimationSpeed = 10;
  // TColor stores blue in the high byte and red in the low one, so 0x800000 is dark blue, not dark
  // red. By the same order the peak default 0x0000FF is pure red.
  TColor FBeginColor = TColor(0x800000);
  TcxProgressBarBevelOuter FBarBevelOuter = cxbvNone;
  TColor FEndColor = TColor(0xFFFFFF);
  TBitmap* FForegroundImage = nullptr;
  Boolean FMarquee = false;
  TcxProgressBarOrientation FOrientation = cxorHorizontal;
  Boolean FShowText = true;
  TcxProgressBarTextStyle FShowTextStyle = cxtsPercent;
  AnsiString FText;
  TcxProgressBarOrientation FTextOrientation = cxorHorizontal;
  Boolean FSolidTextColor = false;
  TcxProgressBarBarStyle FBarStyle = cxbsSolid;
  Boolean FTransparentImage = true;
  TcxBorderWidth FBorderWidth = 0;
  Double FOverloadValue = 80;
  Boolean FShowOverload = false;
  TColor FOverloadBeginColor = TColor(0x8080FF);
  TColor FOverloadEndColor = TColor(0xFF00FF);
  // Doubles as a setting and as running state: TrackPeak raises it as positions are laid out.
  // Positions 30, 70 and 50 in turn leave it at 70, so it has to be set back through SetPeakValue
  // to start a new run.
  Double FPeakValue = 0;
  Boolean FShowPeak = false;
  TColor FPeakColor = TColor(0x0000FF);
  TcxNaturalNumber FPeakSize = 2;
};

// Adds no state or behaviour, only typed access to the assigned values.
class TcxProgressBarProperties : public TcxCustomProgressBarProperties {
  ORV_CLASS(TcxProgressBarProperties, TcxCustomProgressBarProperties)
 public:
  using TcxCustomProgressBarProperties::TcxCustomProgressBarProperties;
  TcxProgressBarPropertiesValues* GetProgressAssignedValues() {
    return static_cast<TcxProgressBarPropertiesValues*>(GetAssignedValues());
  }
};

// A self-contained picture of one bar: copied settings, the value, the computed rectangles and the
// animation state. Several copied settings have both a public field and a setter here; writing the
// field directly skips the animation restart that the setter performs.
class TcxCustomProgressBarViewInfo : public TcxCustomEditViewInfo {
  ORV_CLASS(TcxCustomProgressBarViewInfo, TcxCustomEditViewInfo)
 public:
  TcxCustomProgressBarViewInfo();
  // Runs before the destructors, while the object is still whole and virtual calls still reach the
  // descendant's overrides.
  void BeforeDestruction() override;
  ~TcxCustomProgressBarViewInfo() override;

  // The rectangles below are stored as absolute positions, so a rectangle field added to this
  // class must be shifted here too, or it stays behind when the bar moves.
  void OffsetRects(Integer dx, Integer dy) override;
  void DoPaint(TcxCanvas* canvas) override;

  // Virtual together with GetAnimationDirection, so a descendant can resize or reverse the moving
  // block without replacing the stepping code.
  virtual Integer GetAnimationBarSize() { return 50; }
  virtual Integer GetAnimationDirection() { return 1; }
  virtual void DrawBar(TcxCanvas* canvas);
  virtual void PaintText(TcxCanvas* canvas);

  // The text the bar shows for its position.
  AnsiString GetProgressText();
  // A whole number, so positions less than a percent apart can give the same text. With a range of
  // 0 to 1000, 501 and 502 both show as 50.
  Integer GetPercent();
  Boolean IsAnimating();
  Integer GetLEDSize();

  // Setters that restart the animation on a change.
  void SetAnimationPath(TcxProgressBarAnimationPath value);
  // Takes a Cardinal, while the properties use a Byte capped at 20. The type sets no such limit
  // here, so a direct caller has to stay within 0 to 20.
  void SetAnimationSpeed(Cardinal value);
  void SetMarquee(Boolean value);
  void SetBarStyle(TcxProgressBarBarStyle value);
  void SetOrientation(TcxProgressBarOrientation value);
  void StartAnimation();
  void StopAnimation();
  // One animation step (what a tick of the step timer does before repainting).
  void StepAnimation();
  // The pause has no flag of its own: the existence of the pause timer is the state. Code that
  // ends a pause must therefore also clear FPauseTimer, or the bar keeps counting as paused.
  Boolean IsPaused() const { return FPauseTimer != nullptr; }
  // Null while no step timer exists, so check the result before using it.
  TcxTimer* GetStepTimer() const { return FStepTimer; }

  // ---- Fields ----
  AnsiString Text;
  TcxProgressBarAnimationPath AnimationPath = cxapCycle;
  Cardinal AnimationRestartDelay = 0;
  // AnimationOffset and AnimationDirectionSign carry the animation from one step to the next. They
  // have no counterpart in the properties, so they are not settings to be copied in during layout.
  Integer AnimationOffset = 0;
  Integer AnimationDirectionSign = 1;
  Cardinal AnimationSpeed = 10;
  TColor BeginColor = TColor(0x800000);
  TcxProgressBarBevelOuter BarBevelOuter = cxbvNone;
  TColor EndColor = TColor(0xFFFFFF);
  Boolean Marquee = false;
  // The defaults describe an empty bar from 0 to 100. ClampViewInfoPosition leaves Position alone
  // when the range is empty, so with Min equal to Max it may lie outside, and a division by Max -
  // Min needs its own check.
  Double Max = 100;
  Double Min = 0;
  Double Position = 0;
  // A raw pointer, usable only as long as the bitmap object it points to exists.
  TBitmap* ForegroundImage = nullptr;
  TcxProgressBarOrientation Orientation = cxorHorizontal;
  TcxProgressBarOrientation TextOrientation = cxorHorizontal;
  Boolean ShowText = true;
  Boolean SolidTextColor = false;
  TcxProgressBarTextStyle ShowTextStyle = cxtsPercent;
  TcxProgressBarBarStyle BarStyle = cxbsSolid;
  Double OverloadValue = 80;
  TColor OverloadBeginColor = TColor(0x8080FF);
  TColor OverloadEndColor = TColor(0xFF00FF);
  Boolean ShowOverload = false;
  Double PeakValue = 0;
  TColor PeakColor = TColor(0x0000FF);
  Integer PeakSize = 2;
  Boolean ShowPeak = false;
  // Not the same as ShowOverload and ShowPeak, which mirror settings of the properties; these two
  // exist only in the view info.
  Boolean OverloadShown = false;
  Boolean PeakShown = false;
  Boolean DrawTransparent = false;
  Boolean RectsChanged = false;
  Boolean BarBoundsChanged = false;
  // All rectangles start zeroed, so before the first layout they are empty.
  TRect BarBounds{};
  TRect FilledBounds{};
  TRect OverloadBounds{};
  TRect PeakBounds{};
  TRect AnimationBounds{};
  TRect FocusFrame{};
  TColor TextColor = clWindowText;
  Boolean Designing = false;

 private:
  void StepTimerHandler(TObject* sender);
  void PauseTimerHandler(TObject* sender);
  void ResetAnimation();
  void PauseAnimation();
  // Hands back both ends of the span through its reference parameters; the values passed in are
  // not a result to rely on afterwards.
  void MeasureFilledSpan(Integer& lo, Integer& hi);
  // The bar as a skin draws it: the skin's frame around the bar and its fill over the filled part.
  void DrawSkinnedBar(TcxCanvas* canvas);
  void DrawBevel(TcxCanvas* canvas, const TRect& rect);
  void DrawGlass(TcxCanvas* canvas, const TRect& rect, Boolean big, TColor color);
  // The moving highlight of the animation styles: the band `animation` lightens what the bar
  // `bar` shows beneath it, most at its centre.
  void DrawAnimationHighlight(TcxCanvas* canvas, const TRect& animation, const TRect& bar);
  // Two separate timers, one for the steps and one for the wait between runs. Null means that the
  // timer does not exist.
  TcxTimer* FStepTimer = nullptr;
  TcxTimer* FPauseTimer = nullptr;
};

// Adds no fields, so whatever layout works out for a bar must be written into the view info passed
// in.
class TcxCustomProgressBarViewData : public TcxCustomEditViewData {
  ORV_CLASS(TcxCustomProgressBarViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;

  // C++ takes default arguments from the static type of the pointer, not from the override that
  // runs. An override in a descendant should repeat these values, or the same call would behave
  // differently depending on the pointer used.
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                         TcxCustomEditViewInfo* viewInfo, TShiftState shift = {}, Integer button = 0,
                         const TPoint& mousePos = TPoint{-1, -1}) override;
  void SetViewInfoValue(TcxCanvas* canvas, const Variant& value, TcxCustomEditViewInfo* viewInfo) override;
  void CalculateEditSize(TcxCanvas* canvas, Boolean isInplace, const Variant& value,
                         TcxCustomEditViewInfo* viewInfo, TSize& frameSize, TSize& minContentSize,
                         const TcxEditSizeProperties& sizeLimits) override;
  TSize GetContentSize(TcxCanvas* canvas, const Variant& value, const TcxEditSizeProperties& sizeLimits) override;

  // The place where settings pass into the view info. A new setting that affects painting needs a
  // field there and a copy here; as the method is virtual, a descendant can add its own after
  // calling this one.
  virtual void ApplyPropertiesToViewInfo(TcxCustomProgressBarViewInfo* viewInfo);
  // Zero adds no drawing flags; a descendant can override it to supply some.
  virtual Integer GetTextDrawFlags() { return 0; }

 protected:
  // Unchecked cast: it holds because view data of this class is chosen by GetViewDataClass of the
  // bar's own properties.
  TcxCustomProgressBarProperties* BarProperties() const {
    return static_cast<TcxCustomProgressBarProperties*>(Properties);
  }
};

// The control adds no fields: position, settings and view info are all reached through the base
// editor, and the accessors below only give them their bar types.
class TcxCustomProgressBar : public TcxCustomEdit {
  ORV_CLASS(TcxCustomProgressBar, TcxCustomEdit)
 public:
  explicit TcxCustomProgressBar(TComponent* owner);

  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  void Initialize() override;
  // Returns bool where its neighbours return Boolean; an override has to keep the exact return
  // type of the base method.
  bool CanFocus() override;
  Boolean CanFocusOnClick() override;
  Boolean UsesParentColorByDefault() override { return true; }
  // Only two states exist, 0 for enabled and 1 for disabled, so focus or the mouse does not change
  // the colours through this method.
  Integer GetColorState() override { return GetEnabled() ? 0 : 1; }
  TcxContainerStyleValues GetUnstoredStyleValues() override;
  void UpdateDisplayValue() override;
  void HandlePropertiesChange(TObject* sender) override;
  void GetAutoSizeLimits(TcxEditSizeProperties& limits) override;
  void GetDisplayText(AnsiString& text) override;

  virtual void ClampEditValue();
  virtual void ClampEditValueIfStandAlone();

  // There is no position field in this class, so anything that changes the edit value changes the
  // position as well.
  Double GetPosition();
  void SetPosition(Double value);
  TcxCustomProgressBarProperties* GetBarProperties() {
    return static_cast<TcxCustomProgressBarProperties*>(GetProperties());
  }
  // May return a different object from GetBarProperties, because it casts the effective
  // properties. Decide which of the two a change is meant for before writing through either.
  TcxCustomProgressBarProperties* GetActiveBarProperties() {
    return static_cast<TcxCustomProgressBarProperties*>(GetEffectiveProperties());
  }
  TcxCustomProgressBarViewInfo* GetBarViewInfo() {
    return static_cast<TcxCustomProgressBarViewInfo*>(GetEditViewInfo());
  }
};

// Narrows the properties to TcxProgressBarProperties. GetPropertiesClass must keep returning that
// class or a descendant, since GetProperties casts to it without a check.
class TcxProgressBar : public TcxCustomProgressBar {
  ORV_CLASS(TcxProgressBar, TcxCustomProgressBar)
 public:
  using TcxCustomProgressBar::TcxCustomProgressBar;
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  // The qualified call is essential: a plain GetProperties() here would call this method again
  // without end.
  TcxProgressBarProperties* GetProperties() {
    return static_cast<TcxProgressBarProperties*>(TcxCustomProgressBar::GetProperties());
  }
  // Hands the source to Assign and does not keep the pointer, so the caller still owns the object
  // passed in.
  void SetProperties(TcxProgressBarProperties* value) { GetProperties()->Assign(value); }
};

