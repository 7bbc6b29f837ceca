// The hyperlink editor: a text editor whose text is a link, started by a double click (or a
// single click), or by its start key, through the desktop's opener unless OnStartClick takes over.
#pragma once

#include "components/editors/cxTextEdit.h"

enum TcxHyperLinkEditUsePrefix { upAlways, upOnlyOnExecute, upNever };

class TcxCustomHyperLinkEditProperties : public TcxCustomTextEditProperties {
  ORV_CLASS(TcxCustomHyperLinkEditProperties, TcxCustomTextEditProperties)
 public:
  explicit TcxCustomHyperLinkEditProperties(TPersistent* owner);
  void Assign(TPersistent* source) override;

  Boolean GetSingleClick() const { return FSingleClick; }
  void SetSingleClick(Boolean value);
  TColor GetLinkColor() const { return FLinkColor; }
  void SetLinkColor(TColor value);
  const AnsiString& GetPrefix() const { return FPrefix; }
  void SetPrefix(const AnsiString& value) { FPrefix = value; }
  Boolean IsPrefixStored();
  TShortCut GetStartKey() const { return FStartKey; }
  void SetStartKey(TShortCut value) { FStartKey = value; }
  TcxHyperLinkEditUsePrefix GetUsePrefix() const { return FUsePrefix; }
  void SetUsePrefix(TcxHyperLinkEditUsePrefix value) { FUsePrefix = value; }
  Boolean GetAutoComplete() const { return FUsePrefix != upNever; }
  void SetAutoComplete(Boolean value) { FUsePrefix = value ? upAlways : upNever; }
  const TNotifyEvent& GetOnStartClick() const { return FOnStartClick; }
  void SetOnStartClick(const TNotifyEvent& value) { FOnStartClick = value; }

  // The trimmed text with the prefix in front, unless it is empty or already starts with it.
  virtual void AddPrefix(const AnsiString& text, AnsiString& result);

  TcxCustomEditClass GetEditClass() override;
  TcxCustomEditStyleClass GetStyleClass() override;
  TcxCustomEditViewInfoClass GetViewInfoClass() override;
  Word GetCapabilities() override;
  void CheckDisplayValue(Variant& displayValue, AnsiString& errorText, TcxCustomEdit* editor,
                         Boolean& error) override;
  // The prefix travels as the value "Prefix" whenever it is not the default one, an empty
  // prefix included.
  void DefineProperties(TFiler* filer) override;

 private:
  void ReadPrefix(TReader* reader);
  void WritePrefix(TWriter* writer);
  Boolean FSingleClick = false;
  TColor FLinkColor = clBlue;
  TNotifyEvent FOnStartClick;
  AnsiString FPrefix;
  TShortCut FStartKey = 16397;
  TcxHyperLinkEditUsePrefix FUsePrefix = upAlways;
};

class TcxHyperLinkEditProperties : public TcxCustomHyperLinkEditProperties {
  ORV_CLASS(TcxHyperLinkEditProperties, TcxCustomHyperLinkEditProperties)
 public:
  explicit TcxHyperLinkEditProperties(TPersistent* owner) : TcxCustomHyperLinkEditProperties(owner) {}
};

// The link's text: in the link colour of the editor's properties, underlined.
class TcxHyperLinkStyle : public TcxEditStyle {
  ORV_CLASS(TcxHyperLinkStyle, TcxEditStyle)
 public:
  using TcxEditStyle::TcxEditStyle;
  TColor GetTextColor() const override;
  TFontStyles GetTextStyle() const override;
};

// Draws the link underlined in the link colour, also without an editor (grid cells), where a
// selected cell keeps the selection's text colour.
class TcxHyperLinkEditViewInfo : public TcxCustomTextEditViewInfo {
  ORV_CLASS(TcxHyperLinkEditViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxHyperLinkEditViewInfo() = default;
  virtual TColor GetLinkColor();
  void GetPainterColors(TColor& backgroundColor, TColor& textColor) override;
  Boolean HasHotPart() override;
  Boolean IsHotAtPoint(const TPoint& point) override;
  void PrepareCanvasFont(TcxCanvas* canvas) override;

 private:
  Boolean SingleClick();
};

class TcxCustomHyperLinkEdit : public TcxCustomTextEdit {
  ORV_CLASS(TcxCustomHyperLinkEdit, TcxCustomTextEdit)
 public:
  explicit TcxCustomHyperLinkEdit(TComponent* owner) : TcxCustomTextEdit(owner) {}
  void BeforeDestruction() override;
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  Boolean HasEditableText() override { return CanEditPlainText(); }
  TcxCustomHyperLinkEditProperties* HyperLinkProperties() {
    return static_cast<TcxCustomHyperLinkEditProperties*>(GetEffectiveProperties());
  }

  // Fires OnStartClick; without a handler opens the (prefixed) text with the desktop's opener.
  virtual void StartLink();
  void SelectAll() override;
  void DoEditKeyDown(Word& key, TShiftState shift) override;
  void ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& editData) override;
  void HandlePropertiesChange(TObject* sender) override;
  void SetParent(TWinControl* value) override;
  TCursor GetSavedCursor() const { return FSavedCursor; }

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseEnter(TControl* control) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseLeave(TControl* control) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void Click() override;

 private:
  Boolean InClient(Integer x, Integer y);
  // With SingleClick the link shows the hand while the mouse is over the editor.
  void ShowHandCursor();
  void RestoreCursor();
  void SetCursors(TCursor cursor);
  void StartLinkOnRelease();
  TCursor FSavedCursor = crDefault;
  Boolean FHandShown = false;
  // A left press on the editor waits for its release.
  Boolean FLeftPressed = false;
};

class TcxHyperLinkEdit : public TcxCustomHyperLinkEdit {
  ORV_CLASS(TcxHyperLinkEdit, TcxCustomHyperLinkEdit)
 public:
  explicit TcxHyperLinkEdit(TComponent* owner) : TcxCustomHyperLinkEdit(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  TcxHyperLinkEditProperties* GetProperties() {
    return static_cast<TcxHyperLinkEditProperties*>(TcxCustomEdit::GetProperties());
  }
  void SetProperties(TcxHyperLinkEditProperties* value) { GetProperties()->Assign(value); }
};

class TcxFilterHyperLinkEditHelper : public TcxFilterTextEditHelper {
  ORV_CLASS(TcxFilterHyperLinkEditHelper, TcxFilterTextEditHelper)
 public:
  TcxFilterHyperLinkEditHelper() = default;
  TcxCustomEditClass GetFilterEditorClass() const override;
};
