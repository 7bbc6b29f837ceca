// The label: a display-only editor that shows its caption (or the text of its edit value) with
// rotation, a three-dimensional extrusion, raised, lowered or outlined letters, a bitmap texture
// and separator lines beside the text. Stand-alone it is a TcxLabel on a form; in place, grid
// cells and filter rows draw it from TcxLabelProperties.
#pragma once

#include <memory>

#include "components/editors/cxEdit.h"
#include "components/editors/cxTextEdit.h"

class TBitmap;

enum TcxLabelEffect { cxleNormal, cxleFun, cxleExtrude, cxleCool };
enum TcxLabelStyle { cxlsNormal, cxlsRaised, cxlsLowered, cxlsOutLine };
// The side towards which the extrusion of the text extends.
enum TcxLabelOrientation {
  // The corner values name two axes, the side values one. With a depth of 5, cxoRight asks for an
  // extent of (5, 0) and cxoRightBottom for (5, 5); see CalculateExtrusionExtent().
  cxoLeft, cxoRight, cxoTop, cxoBottom, cxoLeftTop, cxoLeftBottom, cxoRightTop, cxoRightBottom
};
enum TcxLabelLineAlignment { cxllaTop, cxllaCenter, cxllaBottom };

// The separator lines drawn beside the text.
class TcxLabelLineOptions : public TPersistent {
  ORV_CLASS(TcxLabelLineOptions, TPersistent)
 public:
  TcxLabelLineOptions() = default;
  void Assign(TPersistent* source) override;

  TcxLabelLineAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TcxLabelLineAlignment value);
  TColor GetInnerColor() const { return FInnerColor; }
  void SetInnerColor(TColor value);
  TColor GetOuterColor() const { return FOuterColor; }
  void SetOuterColor(TColor value);
  Boolean GetVisible() const { return FVisible; }
  void SetVisible(Boolean value);
  const TNotifyEvent& GetOnChanged() const { return FOnChanged; }
  void SetOnChanged(const TNotifyEvent& value) { FOnChanged = value; }

  virtual void Changed();

 private:
  TcxLabelLineAlignment FAlignment = cxllaCenter;
  TColor FInnerColor = clDefault;
  TNotifyEvent FOnChanged;
  TColor FOuterColor = clDefault;
  Boolean FVisible = false;
};

// Settings shared by the stand-alone label and the in-place ones. The class getters name the edit,
// style, view info and view data that go with them, and TcxCustomLabelViewData casts its
// Properties to this type without a check, so properties used with it must descend from this
// class.
class TcxCustomLabelProperties : public TcxCustomEditProperties {
  ORV_CLASS(TcxCustomLabelProperties, TcxCustomEditProperties)
 public:
  explicit TcxCustomLabelProperties(TPersistent* owner);
  ~TcxCustomLabelProperties() override;

  void Assign(TPersistent* source) override;
  Boolean IsEditValueComparable() override { return true; }
  TcxCustomEditClass GetEditClass() override;
  TcxCustomEditStyleClass GetStyleClass() override;
  TcxCustomEditViewInfoClass GetViewInfoClass() override;
  TcxCustomEditViewDataClass GetViewDataClass() override;
  Boolean HasSeparateChangeEvents() override { return true; }
  Integer GetDisplayFormatOptions() override { return 0; }
  Word GetCapabilities() override { return 1418; }
  Integer GetValueExchangeMode(Boolean focused) override { return 1; }
  void EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean focused) override;
  void EditValueToDisplayText(const Variant& value, AnsiString& text) override;

  // (0, 0) for the normal effect; else Depth on the axes the orientation names.
  virtual TSize CalculateExtrusionExtent();

  Integer GetAngle() const { return FAngle; }
  void SetAngle(Integer value);
  Word GetDepth() const { return FDepth; }
  void SetDepth(Word value);
  // Made empty on first read.
  TBitmap* GetGlyph();
  // Nil frees the glyph.
  void SetGlyph(TBitmap* value);
  // Tests the pointer alone. Asking GetGlyph() would create an empty bitmap, after which this
  // returns true, so code that merely wants to know whether there is a texture has to ask here.
  Boolean HasGlyph() const { return FGlyph != nullptr; }
  TcxLabelEffect GetLabelEffect() const { return FLabelEffect; }
  void SetLabelEffect(TcxLabelEffect value);
  TcxLabelStyle GetLabelStyle() const { return FLabelStyle; }
  void SetLabelStyle(TcxLabelStyle value);
  TcxLabelLineOptions* GetLineOptions() const { return FLineOptions; }
  // Copies the settings into the object already held. The caller keeps ownership of value, and a
  // pointer got earlier from GetLineOptions() stays good.
  void SetLineOptions(TcxLabelLineOptions* value) { FLineOptions->Assign(value); }
  TcxLabelOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TcxLabelOrientation value);
  Integer GetPenWidth() const { return FPenWidth; }
  void SetPenWidth(Integer value);
  TColor GetShadowedColor() const { return FShadowedColor; }
  void SetShadowedColor(TColor value);
  Boolean GetShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(Boolean value);
  Boolean GetShowEndEllipsis() const { return FShowEndEllipsis; }
  void SetShowEndEllipsis(Boolean value);
  Boolean GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(Boolean value);

 private:
  void ChildChanged(TObject* sender) { Changed(); }
  Integer FAngle = 0;
  Word FDepth = 0;
  // Null is what HasGlyph() reports as no texture, so copying code has to keep it: reading the
  // source through GetGlyph() would give the source a bitmap.
  TBitmap* FGlyph = nullptr;
  TcxLabelEffect FLabelEffect = cxleNormal;
  TcxLabelStyle FLabelStyle = cxlsNormal;
  // The one field here without an initializer. The constructor has to set it before the getter or
  // SetLineOptions() is used, since neither tests for null.
  TcxLabelLineOptions* FLineOptions;
  TcxLabelOrientation FOrientation = cxoRightBottom;
  Integer FPenWidth = 1;
  TColor FShadowedColor = clGrayText;
  Boolean FShowAccelChar = true;
  Boolean FShowEndEllipsis = false;
  Boolean FWordWrap = false;
};

class TcxLabelProperties : public TcxCustomLabelProperties {
  ORV_CLASS(TcxLabelProperties, TcxCustomLabelProperties)
 public:
  using TcxCustomLabelProperties::TcxCustomLabelProperties;
};

// Without a border and without hot tracking by default.
class TcxLabelEditStyle : public TcxEditStyle {
  ORV_CLASS(TcxLabelEditStyle, TcxEditStyle)
 public:
  using TcxEditStyle::TcxEditStyle;
  TcxContainerBorderStyle GetDefaultBorderStyle() const override;
  Boolean GetDefaultHotTrack() const override { return false; }
};

// The text editor part describes the label's text (its text, area and flags) for hosts that ask
// whether it is cut; the label draws the text itself.
class TcxCustomLabelViewInfo : public TcxCustomTextEditViewInfo {
  ORV_CLASS(TcxCustomLabelViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxCustomLabelViewInfo();
  ~TcxCustomLabelViewInfo() override;

  void Assign(TObject* source) override;
  // Shifts a finished layout without calculating it again. A rectangle added to this class in the
  // owner's coordinates has to be shifted here too, or it stays behind when the cell moves.
  void OffsetRects(Integer dx, Integer dy) override;
  void DoPaint(TcxCanvas* canvas) override;

  virtual void DrawLabelBackground(TcxCanvas* canvas, const TRect& rect);
  virtual void DrawLabel(TcxCanvas* canvas);

  // ---- Fields ----
  AnsiString Text;
  TAlignment HorzAlignment = taLeftJustify;
  TcxEditVertAlignment VertAlignment = taTopJustify;
  // The angle asked for. Code that places or turns the text has to go by EffectiveAngle: with 90
  // here and a non-TrueType font, the letters still run level.
  Integer Angle = 0;
  // The angle the font is really turned by (0 for a non-TrueType font).
  Integer EffectiveAngle = 0;
  Integer Depth = 0;
  // Room the extrusion takes beyond the letters, by axis. A depth of 5 towards the left gives (5,
  // 0), the same as towards the right, so the side has to be read from Orientation.
  TSize ExtrusionExtent{0, 0};
  TBitmap* Glyph = nullptr;
  TcxLabelEffect LabelEffect = cxleNormal;
  TcxLabelStyle LabelStyle = cxlsNormal;
  Integer StyleShift = 0;
  TRect LabelTextBounds{};
  TColor SeparatorInnerColor = clDefault;
  Boolean SeparatorVertical = false;
  TColor SeparatorOuterColor = clDefault;
  TRect SeparatorRect{};
  TcxLabelOrientation Orientation = cxoRightBottom;
  Integer PenWidth = 1;
  TColor ShadowedColor = clGrayText;
  Boolean WordWrap = false;
  TRect TextMargins{};
  TRect FocusFrame{};
  Boolean ShowAccelChar = true;
  Boolean ShowEndEllipsis = false;
  // A transparent label shows what lies behind it, which can change without the label knowing, so
  // it can't be served from CacheBitmap.
  Boolean Transparent = false;
  TColor TextColor = clWindowText;
  TcxCustomLookAndFeelPainterClass LinePainter;
  // An opaque label is drawn once into this bitmap and copied onto the screen until its layout,
  // its place in the owner or its background colour changes.
  std::unique_ptr<TcxBitmap> CacheBitmap;
  // No label lies at this point, so the first comparison with the real origin fails and the bitmap
  // is drawn before it is copied.
  TPoint CachedOrigin{orv::kMaxInt, orv::kMaxInt};
  // Starts true because there is no bitmap yet. A change of layout has to set it again, as the
  // origin and the background colour alone don't tell of a new text.
  Boolean CacheDirty = true;
  TColor CachedBackgroundColor = clDefault;

 private:
  // The rectangles are passed in rather than read from the fields, so the same drawing can go to
  // the screen at the label's place or into a bitmap whose corner is (0, 0).
  void DrawContent(TcxCanvas* canvas, const TRect& area, const TRect& textRect, const TRect& lineRect);
  void DrawTextAt(TcxCanvas* canvas, const TPoint& at, const TRect& textRect);
  void DrawTexturedText(TcxCanvas* canvas, const TPoint& at, const TRect& textRect);
};

// Turns properties and a value into the layout held by TcxCustomLabelViewInfo. The virtual steps
// below hand their results over through reference parameters or return values, and the class adds
// no fields of its own, so a step can be overridden without keeping hidden state in line.
class TcxCustomLabelViewData : public TcxCustomEditViewData {
  ORV_CLASS(TcxCustomLabelViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;

  // The defaults serve calls without a mouse event; (-1, -1) lies outside a client area that
  // starts at (0, 0). C++ takes default arguments from the static type of the pointer, so they
  // have to agree with those of the base class.
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                         TcxCustomEditViewInfo* viewInfo, TShiftState shift = {}, Integer button = 0,
                         const TPoint& mousePos = TPoint{-1, -1}) override;
  TSize GetContentSize(TcxCanvas* canvas, const Variant& value, const TcxEditSizeProperties& sizeLimits) override;
  void EditValueToDrawText(const Variant& value, AnsiString& text) override;
  void SetViewInfoValue(TcxCanvas* canvas, const Variant& value, TcxCustomEditViewInfo* viewInfo) override;

  virtual Integer GetStyleShift(TcxCanvas* canvas);
  virtual void CalculateSeparatorRect(TRect& textRect, const TRect& clientRect, TRect& lineRect, Boolean vertical,
                                      Integer lineHeight, Boolean shown, TcxLabelLineAlignment alignment);
  // The angle is a parameter because the text may not be turned as the properties ask: for a font
  // that can't turn, the layout needs 0 whatever GetAngle() says.
  virtual void AlignTextArea(const TRect& clientRect, const TSize& textSize, TRect& textRect, Integer angle);
  virtual void MeasureCaption(TcxCanvas* canvas, const TRect& rect, TSize& size, const AnsiString& text);
  virtual Integer GetTextOutFlags();
  virtual Integer GetSeparatorHeight();
  virtual Boolean AreSeparatorsShown(Integer angle);

 protected:
  TcxCustomLabelProperties* LabelProperties() const {
    return static_cast<TcxCustomLabelProperties*>(Properties);
  }
};

class TcxCustomLabel : public TcxCustomEdit {
  ORV_CLASS(TcxCustomLabel, TcxCustomEdit)
 public:
  explicit TcxCustomLabel(TComponent* owner);
  void BeforeDestruction() override;

  // FFocusControl is a plain pointer to a control that others may free. The removal notice is the
  // moment to drop it, before it dangles.
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  Boolean UsesAnchorX() override;
  Boolean UsesAnchorY() override;
  Boolean CanAutoWidth() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  bool CanFocus() override;
  Boolean CanFocusOnClick() override;
  Boolean UsesParentColorByDefault() override { return true; }
  Integer GetColorState() override { return GetEnabled() ? 0 : 1; }
  void SetAutoSize(bool value) override;
  void AssignEditValue(const Variant& value, Boolean isUserAction) override;
  void SetInnerDisplayValue(const Variant& value) override;
  void UpdateDisplayValue() override;
  void GetDisplayText(AnsiString& text) override;
  void HandlePropertiesChange(TObject* sender) override;

  TcxCustomLabelProperties* GetLabelProperties() {
    return static_cast<TcxCustomLabelProperties*>(GetProperties());
  }
  TcxCustomLabelProperties* GetActiveLabelProperties() {
    return static_cast<TcxCustomLabelProperties*>(GetEffectiveProperties());
  }
  TcxLabelEditStyle* GetLabelStyle() { return static_cast<TcxLabelEditStyle*>(GetStyle()); }
  TWinControl* GetFocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* value);

 protected:
  void TextChanged() override;
  void Dispatch(TMessage& message) override;

 private:
  TWinControl* FFocusControl = nullptr;
  Boolean FCaptionGuard = false;
};

class TcxLabel : public TcxCustomLabel {
  ORV_CLASS(TcxLabel, TcxCustomLabel)
 public:
  using TcxCustomLabel::TcxCustomLabel;
  // Has to name TcxLabelProperties or a descendant, as GetProperties() below casts to that type
  // without a check.
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  TcxLabelProperties* GetProperties() { return static_cast<TcxLabelProperties*>(TcxCustomLabel::GetProperties()); }
  void SetProperties(TcxLabelProperties* value) { GetProperties()->Assign(value); }
};
