// The spin editor: a text editor that holds a bounded number, integer or floating-point, and
// steps it with its spin buttons, the Up, Down, Page Up and Page Down keys, the mouse wheel and an
// auto-repeat timer while a button is held.
#pragma once

#include "components/editors/cxMaskEdit.h"

class TcxTimer;

enum TcxSpinEditValueType { vtInt, vtFloat };
enum TcxSpinEditButtonsPosition { sbpHorzLeftRight, sbpHorzRight, sbpVert };

using TcxSpinEditGetValueEvent = orv::Event<void(TObject* sender, const AnsiString& text, Variant& value,
                                                 AnsiString& errorText, Boolean& error)>;

class TcxCustomSpinEditProperties;

class TcxSpinEditButtons : public TPersistent {
  ORV_CLASS(TcxSpinEditButtons, TPersistent)
 public:
  explicit TcxSpinEditButtons(TcxCustomSpinEditProperties* owner) : FOwner(owner) {}
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() override;
  TcxSpinEditButtonsPosition GetPosition() const { return FPosition; }
  void SetPosition(TcxSpinEditButtonsPosition value);
  Boolean GetShowFastButtons() const { return FShowFastButtons; }
  void SetShowFastButtons(Boolean value);
  Boolean GetVisible() const { return FVisible; }
  void SetVisible(Boolean value);

 private:
  TcxCustomSpinEditProperties* FOwner;
  TcxSpinEditButtonsPosition FPosition = sbpVert;
  Boolean FShowFastButtons = false;
  Boolean FVisible = true;
};

class TcxSpinEditPropertiesValues : public TcxTextEditPropertiesValues {
  ORV_CLASS(TcxSpinEditPropertiesValues, TcxTextEditPropertiesValues)
 public:
  using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
  void Assign(TPersistent* source) override;
  void ResetToDefaults() override;
  Boolean GetValueType() const { return FValueType; }
  void SetValueType(Boolean value);

 private:
  Boolean FValueType = false;
};

class TcxCustomSpinEditProperties : public TcxCustomMaskEditProperties {
  ORV_CLASS(TcxCustomSpinEditProperties, TcxCustomMaskEditProperties)
 public:
  explicit TcxCustomSpinEditProperties(TPersistent* owner);
  ~TcxCustomSpinEditProperties() override;

  void Assign(TPersistent* source) override;
  void NotifyChanged() override;
  // A zero step is not written as such (the form writer leaves float zeros out, and the steps
  // start at 1 and 10): "ZeroIncrement" and "ZeroLargeIncrement" record it.
  void DefineProperties(TFiler* filer) override;
  void ReadZeroIncrement(TReader* reader);
  void WriteZeroIncrement(TWriter* writer);
  void ReadZeroLargeIncrement(TReader* reader);
  void WriteZeroLargeIncrement(TWriter* writer);
  TcxCustomEditPropertiesValuesClass GetAssignedValuesClass() override {
    return TcxSpinEditPropertiesValues::StaticClass();
  }
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TcxCustomEditViewInfoClass GetViewInfoClass() override;
  TcxCustomEditClass GetEditClass() override;
  Integer GetValueExchangeMode(Boolean focused) override;
  Boolean IsEditValueNumeric() override { return true; }
  Boolean AcceptsEditValueFocused(const Variant& value, Boolean focused) override;
  // A text that is no number is refused (unless ChecksNumericText says otherwise); a number out
  // of the bounds passes, written as the number itself.
  Boolean IsDisplayValueValid(Variant& displayValue, Boolean focused) override;
  void GetDefaultDisplayValue(Variant& value) override;
  void CheckDisplayValue(Variant& displayValue, AnsiString& errorText, TcxCustomEdit* editor,
                         Boolean& error) override;

  // ---- New virtual operations ----
  virtual Boolean ClampsAtBounds() { return true; }
  // 0 refuse, 1 clamp, 2 wrap.
  virtual Integer GetBoundsBehavior();
  virtual Variant GetSpinMaxValue();
  virtual Variant GetSpinMinValue();
  virtual Boolean ChecksNumericText() { return true; }
  virtual Variant PrepareValue(const Variant& value);
  virtual Boolean KeepsSelectionOnSpin() { return false; }

  // The signed step of a spin kind (0 decrement, 1 increment, 2 fast decrement, 3 fast increment).
  Double GetIncrement(Integer kind);
  Double GetTypeLimit(Boolean lower);
  Boolean IsInTypeRange(Double number);
  Double RoundToValueType(TcxSpinEditValueType type, Double number);
  Variant ToValueTypeVariant(const Variant& value);
  Boolean TextToNumber(const AnsiString& text, Variant& value);
  Variant LimitValue(const Variant& value);
  Integer GetSpinButtonCount();
  // The spin buttons' ShowFastButtons or Visible changed: the edit buttons follow at once, then
  // the change is announced.
  void SpinButtonCountChanged();

  TcxSpinEditButtons* GetSpinButtons() const { return FSpinButtons; }
  void SetSpinButtons(TcxSpinEditButtons* value) { FSpinButtons->Assign(value); }
  Boolean GetCanEdit() const { return FCanEdit; }
  void SetCanEdit(Boolean value) { FCanEdit = value; }
  Boolean GetCircular() const { return FCircular; }
  void SetCircular(Boolean value);
  Double GetIncrementStep() const { return FIncrement; }
  void SetIncrement(Double value) { FIncrement = value; }
  Double GetLargeIncrement() const { return FLargeIncrement; }
  void SetLargeIncrement(Double value) { FLargeIncrement = value; }
  Boolean GetExceptionOnInvalidInput() const { return FExceptionOnInvalidInput; }
  void SetExceptionOnInvalidInput(Boolean value) { FExceptionOnInvalidInput = value; }
  Boolean GetUseCtrlIncrement() const { return FUseCtrlIncrement; }
  void SetUseCtrlIncrement(Boolean value) { FUseCtrlIncrement = value; }
  TcxSpinEditValueType GetValueType();
  void SetValueType(TcxSpinEditValueType value);
  const TcxSpinEditGetValueEvent& GetOnGetValue() const { return FOnGetValue; }
  void SetOnGetValue(const TcxSpinEditGetValueEvent& value) { FOnGetValue = value; }
  TcxSpinEditPropertiesValues* GetSpinAssignedValues() {
    return static_cast<TcxSpinEditPropertiesValues*>(GetAssignedValues());
  }

 private:
  TcxSpinEditButtons* FSpinButtons;
  Boolean FCanEdit = true;
  Boolean FCircular = false;
  Double FIncrement = 1.0;
  Double FLargeIncrement = 10.0;
  Boolean FExceptionOnInvalidInput = false;
  Boolean FUseCtrlIncrement = false;
  TcxSpinEditValueType FValueType = vtInt;
  TcxSpinEditGetValueEvent FOnGetValue;
  Boolean FSyncingButtons = false;

  void SyncButtonsWithSpinButtons();
};

class TcxSpinEditProperties : public TcxCustomSpinEditProperties {
  ORV_CLASS(TcxSpinEditProperties, TcxCustomSpinEditProperties)
 public:
  using TcxCustomSpinEditProperties::TcxCustomSpinEditProperties;
};

class TcxSpinEditViewInfo : public TcxCustomTextEditViewInfo {
  ORV_CLASS(TcxSpinEditViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxSpinEditViewInfo() = default;
  void Assign(TObject* source) override;
  void DrawButtonContent(TcxCanvas* canvas, TcxEditButtonViewInfo* button, Boolean pressedOffset, TColor faceColor,
                         TColor textColor, const TRect& rect) override;
  // Neighbouring spin buttons share their lines: each button draws the sides its place in the
  // arrangement gives it.
  void DrawButtonBorderHotFlat(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& rect, TColor& faceColor,
                               TColor& textColor) override;
  void DrawButtonBorderUltraFlat(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& backgroundRect,
                                 TRect& contentRect, TColor& faceColor, TColor& textColor) override;
  // A change of any button repaints the whole editor.
  TRect GetPartRect(Integer index) override;
  // A themed editor: the text editor, then the line of the background colour between the
  // themed buttons.
  void DoPaint(TcxCanvas* canvas) override;
  // Themed buttons are the parts of the theme's spin class, which draws their arrows too.
  void DrawNativeButtonBackground(TcxCanvas* canvas, TcxEditButtonViewInfo* button, const TRect& rect) override;
  void DrawButtonBorderNative(TcxCanvas* canvas, TcxEditButtonViewInfo* button, TRect& backgroundRect,
                              TRect& contentRect) override;
  Integer ArrowSize = 0;
  TcxSpinEditButtonsPosition ButtonsPosition = sbpVert;
  // Between the themed buttons (empty when there is none): from, to (the end not drawn).
  TPoint DelimiterLine[2] = {};
};

class TcxSpinEditViewData : public TcxCustomTextEditViewData {
  ORV_CLASS(TcxSpinEditViewData, TcxCustomTextEditViewData)
 public:
  using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
  void CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                const TPoint& mousePos) override;
  // The spin buttons are placed all at once, when the last one's turn comes: fast decrement,
  // decrement, increment, fast increment from left to right, the first two left of the text
  // with sbpHorzLeftRight, the middle two one above the other with sbpVert.
  void CalculateButtonBounds(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo, TRect& rect,
                             Integer index) override;
  void CalculateButtonViewInfo(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo, TRect& rect,
                               Integer index) override;
  Boolean IsButtonWidthFixed(Integer index) override;
  void StretchButtons(TcxCustomEditViewInfo* viewInfo, Integer totalWidth, Integer extraWidth) override;
  // The spin parts and their states are set by the spin editor itself.
  void CalculateButtonNativeInfo(TcxEditButtonViewInfo* button) override {}
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent, TcxCustomEditViewInfo* viewInfo,
                         TShiftState shift, Integer button, const TPoint& mousePos) override;
  Boolean CanPressButton(TcxCustomEditViewInfo* viewInfo, Integer index) override { return KeyPressedButton == 0; }
  Boolean IsButtonHeldDown(TcxCustomEditViewInfo* viewInfo, Integer index) override {
    return KeyPressedButton == index + 1;
  }
  Byte KeyPressedButton = 0;
};

class TcxCustomSpinEdit : public TcxCustomMaskEdit {
  ORV_CLASS(TcxCustomSpinEdit, TcxCustomMaskEdit)
 public:
  explicit TcxCustomSpinEdit(TComponent* owner) : TcxCustomMaskEdit(owner) {}
  void BeforeDestruction() override;

  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  void Initialize() override;
  // The number being typed, as Value reads it; Null for an emptied editor, whose Value would be
  // its lower bound.
  void GetDisplayValue(Variant& value) override;
  TcxCustomEditViewData* CreateViewData() override;
  void DoEditKeyDown(Word& key, TShiftState shift) override;
  void DoEditKeyUp(Word& key, TShiftState shift) override;
  void DoEditKeyPress(char& key) override;
  Boolean IsValidChar(char c) override;
  void DoButtonDown(Integer index) override;
  void DoButtonUp(Integer index) override;
  void DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) override;
  void UpdateDisplayValue() override;
  void UpdateEditValue() override;
  void HandleInnerEditChange(TObject* sender) override;
  void ClampValueToBounds() override;
  // A focused editor that may not be typed into (CanEdit off) ignores them.
  void ClearSelection() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  // Bounds changed while the user edits a value the data does not refresh: the value is clamped.
  void HandlePropertiesChange(TObject* sender) override;
  // The spin editor writes its style's button values, which other editors leave out.
  TcxContainerStyleValues GetUnstoredStyleValues() override;

  // ---- New virtual operations ----
  virtual Double GetIncrement(Integer kind);
  virtual Variant GetValue();
  virtual AnsiString ValueToDisplayText(const Variant& value);
  virtual void SetValue(const Variant& value);
  virtual Boolean IncrementValue(Integer kind);

  // Text to a number: the success and, on failure, the error text.
  Boolean TextToValue(const Variant& displayValue, Boolean raise, AnsiString& errorText, Variant& value);
  Boolean GetTextEdited() const { return FTextEdited; }
  const Variant& GetInternalValue() const { return FInternalValue; }
  Byte GetKeyPressedButton() const { return FKeyPressedButton; }
  TcxTimer* GetRepeatTimer() const { return FRepeatTimer; }
  void StopRepeating();
  TcxCustomSpinEditProperties* SpinProperties() {
    return static_cast<TcxCustomSpinEditProperties*>(GetEffectiveProperties());
  }

 protected:
  bool DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) override;
  void DoExit() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;

 private:
  Boolean CalculateSpinValue(Integer kind, Variant& value);
  Variant AddIncrement(const Variant& value, Double increment, Boolean& ok);
  void StartRepeatTimer();
  void RepeatTimerTick(TObject* sender);
  void SetKeyPressedButton(Byte value);
  Variant FInternalValue;
  Boolean FTextEdited = false;
  Boolean FTypingInProgress = false;
  Byte FKeyPressedButton = 0;
  TcxTimer* FRepeatTimer = nullptr;
};

class TcxSpinEdit : public TcxCustomSpinEdit {
  ORV_CLASS(TcxSpinEdit, TcxCustomSpinEdit)
 public:
  using TcxCustomSpinEdit::TcxCustomSpinEdit;
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  TcxSpinEditProperties* GetProperties() {
    return static_cast<TcxSpinEditProperties*>(TcxCustomSpinEdit::GetProperties());
  }
  void SetProperties(TcxSpinEditProperties* value) { GetProperties()->Assign(value); }
};

// Prepares spin editors for entering the values of filter conditions: the filter row keeps the
// spin buttons and the text can be typed.
class TcxFilterSpinEditHelper : public TcxFilterMaskEditHelper {
  ORV_CLASS(TcxFilterSpinEditHelper, TcxFilterMaskEditHelper)
 public:
  TcxFilterSpinEditHelper() = default;
  Boolean KeepsEditButtons() const override { return true; }
  TcxCustomEditClass GetFilterEditorClass() const override;
  void InitFilterProperties(TcxCustomEditProperties* properties, TcxCustomEditProperties* sourceProperties,
                            Boolean keepButtons) const override;
  void GetSupportedOperators(TcxCustomEditProperties* properties, TcxValueTypeClass valueTypeClass,
                             TcxFilterControlOperators& operators, Boolean extended) const override;
};
