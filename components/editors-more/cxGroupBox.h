// The group box: a framed area with a caption that hosts child controls, built on the editor
// base so that it shares the editors' styles, look and feel and layout. In group-box mode the
// frame's line runs through the middle of the caption, which sits on any of the four sides (or
// none); in panel mode (PanelStyle.Active) the box is a filled panel with the caption inside.
#pragma once

#include "components/editors-more/cxCheckBox.h"
#include "components/editors/cxEdit.h"

// Paints and lays out a captioned box, and builds a group of item buttons on top of it. The
// properties classes name the matching control, view data and view info through class references.
// The view data is handed a view info in CalculateViewInfo to lay out, and the view info draws
// through DoPaint. TcxCustomGroupBox keeps caption state, panel settings and drawing events for
// its descendants. The button group adds a collection that records item changes, a list of child
// windows and one button view info per item, so items, windows and view infos have to stay in step
// by index.
class TcxCustomGroupBox;

// The first word names the side, the second the place along it, so alTopLeft and alLeftTop share a
// corner but lie on different sides. Each side has three values in a row, and alCenterCenter comes
// last with ordinal 12, so a value inserted earlier would shift the later ones.
enum TcxCaptionAlignment {
  alTopLeft, alTopCenter, alTopRight, alBottomLeft, alBottomCenter, alBottomRight,
  alLeftTop, alLeftCenter, alLeftBottom, alRightTop, alRightCenter, alRightBottom, alCenterCenter
};
enum TcxPanelOffice11BackgroundKind { pobkGradient, pobkOffice11Color, pobkStyleColor };

// The caption side of an alignment.
TcxCaptionPosition GetCaptionPosition(TcxCaptionAlignment alignment);

using TcxGroupBoxCustomDrawEvent = orv::Event<void(TcxCustomGroupBox* sender, Boolean& done)>;
using TcxGroupBoxCustomDrawElementEvent =
    orv::Event<void(TcxCustomGroupBox* sender, TCanvas* canvas, const TRect& bounds,
                    TcxCustomLookAndFeelPainterClass painter, Boolean& done)>;
using TcxGroupBoxMeasureCaptionHeightEvent =
    orv::Event<void(TcxCustomGroupBox* sender, TcxCustomLookAndFeelPainterClass painter, Integer& captionHeight)>;

// The panel settings of one group box.
class TcxPanelStyle : public TPersistent {
  ORV_CLASS(TcxPanelStyle, TPersistent)
 public:
  using TCreateSignature = void(TcxCustomGroupBox* owner);
  // Keeps a plain back pointer to the box; the box passes itself in when CreatePanelStyle makes
  // the style.
  explicit TcxPanelStyle(TcxCustomGroupBox* owner) : FOwner(owner) {}
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() override;

  Boolean GetActive() const { return FActive; }
  void SetActive(Boolean value);
  Integer GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer value);
  // Never below 2.
  Integer GetCaptionIndent() const { return FCaptionIndent; }
  void SetCaptionIndent(Integer value);
  TcxPanelOffice11BackgroundKind GetOfficeBackgroundKind() const { return FOfficeBackgroundKind; }
  void SetOfficeBackgroundKind(TcxPanelOffice11BackgroundKind value);
  Boolean GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(Boolean value);

 private:
  void LayoutChanged();
  TcxCustomGroupBox* FOwner;
  Boolean FActive = false;
  Integer FBorderWidth = 0;
  // Starts at 2, the lowest value the property allows, so a fresh style already keeps that limit
  // without passing through the setter.
  Integer FCaptionIndent = 2;
  TcxPanelOffice11BackgroundKind FOfficeBackgroundKind = pobkOffice11Color;
  Boolean FWordWrap = false;
};

class TcxCustomGroupBoxProperties : public TcxCustomEditProperties {
  ORV_CLASS(TcxCustomGroupBoxProperties, TcxCustomEditProperties)
 public:
  using TcxCustomEditProperties::TcxCustomEditProperties;
  // These three class references have to agree with each other: later code casts the view info and
  // properties to their concrete types without checking, so a descendant that replaces one must
  // return a class that fits the others.
  TcxCustomEditClass GetEditClass() override;
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TcxCustomEditViewInfoClass GetViewInfoClass() override;
};

class TcxGroupBoxViewInfo : public TcxCustomEditViewInfo {
  ORV_CLASS(TcxGroupBoxViewInfo, TcxCustomEditViewInfo)
 public:
  TcxGroupBoxViewInfo() = default;
  // Overridden because this class holds rectangles of its own that the base knows nothing about. A
  // rectangle added below has to move here too, or it would stay behind when the layout is
  // shifted.
  void OffsetRects(Integer dx, Integer dy) override;
  void DoPaint(TcxCanvas* canvas) override;

  // The caption, frame and background are separate virtuals, so a descendant can replace one part
  // of the painting and keep the others.
  virtual void DrawCaption(TcxCanvas* canvas);
  virtual void DrawFrame(TcxCanvas* canvas);
  virtual void DrawGroupBoxBackground(TcxCanvas* canvas);
  TcxCustomGroupBox* GetGroupBox() const;

  // The four rectangles start empty, so they have no usable extent until a layout has filled them.
  TRect CaptionRect{};
  TRect TextRect{};
  TRect PanelRect{};
  TRect FrameRect{};
  Boolean IsDesigning = false;
  Integer PanelTextFlags = 0;
};

class TcxGroupBoxViewData : public TcxCustomEditViewData {
  ORV_CLASS(TcxGroupBoxViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;
  TcxContainerState GetContainerState(const TPoint& mousePos, Integer button, TShiftState shift,
                                      Boolean isMouseEvent) override;
  // Default arguments are taken from the static type of the pointer and not from the override that
  // runs, so these must match the defaults of the other declarations. A call that leaves them out
  // passes no button, no shift keys and the point -1,-1, which lies outside a client area starting
  // at 0,0.
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                         TcxCustomEditViewInfo* viewInfo, TShiftState shift = {}, Integer button = 0,
                         const TPoint& mousePos = TPoint{-1, -1}) override;
  TColor GetBorderColor() override;
  TRect GetBorderExtent() override;
  TRect GetContentExtent(TcxCanvas* canvas, TcxCustomEditViewInfo* viewInfo) override;
  Boolean HasShadow() override;

 protected:
  TcxCustomGroupBox* GroupBox() const;
};

class TcxCustomGroupBox : public TcxCustomEdit {
  ORV_CLASS(TcxCustomGroupBox, TcxCustomEdit)
 public:
  explicit TcxCustomGroupBox(TComponent* owner);
  // Runs before the destructors, while the object is still whole and virtual calls still reach a
  // descendant's overrides.
  void BeforeDestruction() override;
  ~TcxCustomGroupBox() override;

  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  void Initialize() override;
  // A plain box is never sized to its content; the button group overrides this again to allow it.
  Boolean CanAutoSize() override { return false; }
  Boolean CanFocusOnClick() override { return false; }
  // Always true for a plain box, whereas the button group ties the answer to FSelectingFirstChild.
  Boolean HostsChildControls() override { return true; }
  Boolean UsesParentColorByDefault() override { return true; }
  TcxContainerStyle* GetStyleForState(TcxContainerState state) override;
  TcxContainerStyleValues GetUnstoredStyleValues() override;
  Boolean PaintsOwnFrame() override;
  Boolean IsNativeBackground() override;
  Boolean HasShadow() override;
  TRect GetOuterRect() override;
  void AdjustClientRect(TRect& rect) override;
  TRect GetShadowInsets() override;
  void ContainerStyleChanged(TObject* sender) override;
  Boolean RefreshViewState(const TPoint& point, Integer button, Boolean isMouseEvent, TShiftState shift) override;

  // ---- New virtual operations ----
  virtual TcxPanelStyle* CreatePanelStyle() { return new TcxPanelStyle(this); }
  // The drawing events return void, so a handler can answer only through its done reference, while
  // this method gives its own caller a Boolean result.
  virtual Boolean DoCustomDrawCaption(TcxCanvas* canvas, const TRect& bounds, TcxCustomLookAndFeelPainterClass painter);
  virtual Boolean DoCustomDrawContentBackground(TcxCanvas* canvas, const TRect& bounds,
                                                TcxCustomLookAndFeelPainterClass painter);
  virtual Boolean IsCaptionInNonClientArea();
  // Virtual so that a whole kind of box can opt out, as the button group does by returning false.
  virtual Boolean SupportsNonClientArea();

  // Recomputes the caption font and text, posts the non-client update and realigns the children.
  void CaptionLayoutChanged();
  // Posts the box's registered non-client update message to its own window, when it has one.
  void UpdateNonClientArea();
  void UpdateCaptionFont();
  void UpdateCaptionText();
  // The canvas takes the caption font and its colour.
  void PrepareCaptionCanvas(TcxCanvas* canvas);
  Boolean IsVerticalCaption();
  // Hides the free function of the same name inside the class, so a member that wants the side of
  // some given alignment has to call ::GetCaptionPosition(alignment).
  TcxCaptionPosition GetCaptionPosition();

  TcxCaptionAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TcxCaptionAlignment value);
  TColor GetCaptionBkColor() const { return FCaptionBkColor; }
  // Just stores the colour and starts no layout or repaint itself, so the new value shows when
  // something next paints with it.
  void SetCaptionBkColor(TColor value) { FCaptionBkColor = value; }
  TcxPanelStyle* GetPanelStyle();
  void SetPanelStyle(TcxPanelStyle* value);
  Boolean GetRedrawOnResize() const { return FRedrawOnResize; }
  void SetRedrawOnResize(Boolean value) { FRedrawOnResize = value; }
  // Returns a reference to the member, not a copy, so a caller that keeps it sees later changes
  // and must not outlive the box.
  const AnsiString& GetCaptionText() const { return FCaptionText; }
  // Hands out the box's own font object, which is null until FCaptionFont has been set.
  TFont* GetCaptionFont() const { return FCaptionFont; }
  Boolean GetSelectingFirstChild() const { return FSelectingFirstChild; }

  const TcxGroupBoxCustomDrawEvent& GetOnCustomDraw() const { return FOnCustomDraw; }
  void SetOnCustomDraw(const TcxGroupBoxCustomDrawEvent& value) { FOnCustomDraw = value; }
  const TcxGroupBoxCustomDrawElementEvent& GetOnCustomDrawCaption() const { return FOnCustomDrawCaption; }
  void SetOnCustomDrawCaption(const TcxGroupBoxCustomDrawElementEvent& value) { FOnCustomDrawCaption = value; }
  const TcxGroupBoxCustomDrawElementEvent& GetOnCustomDrawContentBackground() const {
    return FOnCustomDrawContentBackground;
  }
  void SetOnCustomDrawContentBackground(const TcxGroupBoxCustomDrawElementEvent& value) {
    FOnCustomDrawContentBackground = value;
  }
  const TcxGroupBoxMeasureCaptionHeightEvent& GetOnMeasureCaptionHeight() const { return FOnMeasureCaptionHeight; }
  void SetOnMeasureCaptionHeight(const TcxGroupBoxMeasureCaptionHeightEvent& value) {
    FOnMeasureCaptionHeight = value;
  }

 protected:
  Boolean NeedsRedrawOnResize() override;
  void TextChanged() override;
  void FontChanged() override;
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void CreateHandle() override;

 public:
  void WndProc(TMessage& message) override;

 private:
  TcxCaptionAlignment FAlignment = alTopLeft;
  TColor FCaptionBkColor = clDefault;
  // There is a public getter but no setter, so the box's own code controls it. While it is true, a
  // button group reports that it hosts child controls.
  Boolean FSelectingFirstChild = false;
  // Null at first. CreatePanelStyle is virtual, and a call from this class's constructor would not
  // reach a descendant's override.
  TcxPanelStyle* FPanelStyle = nullptr;
  Boolean FRedrawOnResize = true;
  AnsiString FCaptionText;
  TcxGroupBoxCustomDrawEvent FOnCustomDraw;
  TcxGroupBoxCustomDrawElementEvent FOnCustomDrawCaption;
  TcxGroupBoxCustomDrawElementEvent FOnCustomDrawContentBackground;
  TcxGroupBoxMeasureCaptionHeightEvent FOnMeasureCaptionHeight;
  TFont* FCaptionFont = nullptr;
};

// Adds no behaviour; it inherits the constructor and gives the ready-to-use box a class of its
// own.
class TcxGroupBox : public TcxCustomGroupBox {
  ORV_CLASS(TcxGroupBox, TcxCustomGroupBox)
 public:
  using TcxCustomGroupBox::TcxCustomGroupBox;
};

// ==== Button group =============================================================================
//
// A group box that shows one child button per item, laid out in columns below its caption. The
// radio group (cxRadioGroup) is its one concrete kind.

class TcxCustomButtonGroup;

enum TcxButtonGroupItemChange { bgicAdded, bgicDeleted, bgicChanged };

class TcxButtonGroupItem : public TcxCaptionItem {
  ORV_CLASS(TcxButtonGroupItem, TcxCaptionItem)
 public:
  explicit TcxButtonGroupItem(TCollection* collection);
  void BeforeDestruction() override;
  void Assign(TPersistent* source) override;
  Boolean GetEnabled() const { return FEnabled; }
  void SetEnabled(Boolean value);

 private:
  Boolean FEnabled = true;
};

class TcxButtonGroupItems : public TcxCaptionItems {
  ORV_CLASS(TcxButtonGroupItems, TcxCaptionItems)
 public:
  using TcxCaptionItems::TcxCaptionItems;
  // The cast is unchecked, so the collection must hold nothing but TcxButtonGroupItem objects or
  // classes derived from it.
  TcxButtonGroupItem* GetItem(Integer index) const {
    return static_cast<TcxButtonGroupItem*>(TCollection::GetItem(index));
  }
  TcxButtonGroupItem* Add() { return static_cast<TcxButtonGroupItem*>(TCollection::Add()); }
  // One item added, deleted or changed (index -1 with an item given: the item's own).
  void ItemChanged(TCollectionItem* item, Integer index, TcxButtonGroupItemChange operation);

  // These three public fields let code outside the collection see what the last item change was.
  // The index starts at -1, which is no valid item position.
  Integer LastChangeIndex = -1;
  TcxButtonGroupItemChange LastChangeOperation = bgicChanged;
  Boolean NotifyingItemChange = false;

 protected:
  // TCollection passes the one item that changed, or null when the change concerns the collection
  // as a whole, so a null item is normal here. Between BeginUpdate and EndUpdate the calls are
  // held back.
  void Update(TCollectionItem* item) override;

 private:
  TcxCustomEditProperties* OwnerProperties();
};

class TcxCustomButtonGroupProperties : public TcxCustomGroupBoxProperties {
  ORV_CLASS(TcxCustomButtonGroupProperties, TcxCustomGroupBoxProperties)
 public:
  explicit TcxCustomButtonGroupProperties(TPersistent* owner) : TcxCustomGroupBoxProperties(owner) {}
  void BeforeDestruction() override;
  ~TcxCustomButtonGroupProperties() override;

  void Assign(TPersistent* source) override;
  TcxCustomEditProperties* CreateEmptyCopy() override;
  TcxCustomEditClass GetEditClass() override;
  // Adds its flag to the inherited traits with an or, so the bits set by the base classes survive.
  Integer GetEditorTraits() override { return inherited::GetEditorTraits() | etButtonGroup; }
  // The two values differ in a single bit: 1455 - 1423 = 32. It is set once the group has at least
  // one item, so the answer changes as items come and go and should not be cached.
  Word GetCapabilities() override { return GetItems()->GetCount() == 0 ? 1423 : 1455; }
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TcxCustomEditViewInfoClass GetViewInfoClass() override;

  // The factory for the item collection; a descendant with its own item class overrides this, and
  // the result must still be a TcxButtonGroupItems.
  virtual TcxButtonGroupItems* CreateItems();
  // Separate from GetColumns, which returns the stored setting: a descendant can change the
  // effective count here without touching FColumns.
  virtual Integer GetColumnCount();
  Integer GetRowCount();

  Integer GetColumns() const { return FColumns; }
  void SetColumns(Integer value);
  TcxButtonGroupItems* GetItems();
  // Copies the contents, so the caller keeps its own collection. It goes through GetItems because
  // FItems starts as null.
  void SetItems(TcxButtonGroupItems* value) { GetItems()->Assign(value); }
  Boolean GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(Boolean value);

 private:
  Integer FColumns = 1;
  TcxButtonGroupItems* FItems = nullptr;
  Boolean FWordWrap = false;
};

// One item's button as laid out in the group.
class TcxGroupBoxButtonViewInfo : public TcxEditButtonViewInfo {
  ORV_CLASS(TcxGroupBoxButtonViewInfo, TcxEditButtonViewInfo)
 public:
  TcxGroupBoxButtonViewInfo() = default;
  void Assign(TPersistent* source) override;
  // The glyph inside the bounds, centred vertically, at the left (alignment 1) or right edge.
  virtual TRect GlyphBounds(const TSize& glyphSize, Boolean isPaintCopy, Integer glyphAlignment);
  AnsiString ItemCaption;
  Integer Column = 0;
  Integer Row = 0;
  TcxEditButtonStyle ButtonStyleUsed = btsDefault;
};

class TcxButtonGroupViewInfo : public TcxGroupBoxViewInfo {
  ORV_CLASS(TcxButtonGroupViewInfo, TcxGroupBoxViewInfo)
 public:
  TcxButtonGroupViewInfo() = default;
  // GetItemButton's unchecked cast relies on this class reference; an override has to return
  // TcxGroupBoxButtonViewInfo or a class derived from it.
  TcxEditButtonViewInfoClass GetButtonViewInfoClass() override { return TcxGroupBoxButtonViewInfo::StaticClass(); }
  void DrawButton(TcxCanvas* canvas, Integer index) override;
  void DoPaint(TcxCanvas* canvas) override;
  TcxGroupBoxButtonViewInfo* GetItemButton(Integer index) const {
    return static_cast<TcxGroupBoxButtonViewInfo*>(GetButton(index));
  }

  // This and the glyph method below draw nothing by default, so a concrete group has to override
  // them for its buttons to show a caption and glyph.
  virtual void DrawButtonCaption(TcxCanvas* canvas, TcxGroupBoxButtonViewInfo* button, const TRect& glyphRect) {}
  virtual void DrawButtonGlyph(TcxCanvas* canvas, TcxGroupBoxButtonViewInfo* button, const TRect& glyphRect) {}
  // Returns the stored size, 0 by 0 until a layout sets it; an override can work the size out
  // instead.
  virtual TSize GetGlyphSize() { return GlyphSize; }
  virtual Boolean IsButtonGlyphTransparent(TcxGroupBoxButtonViewInfo* button) { return false; }

  // Starts at 1, the value that GlyphBounds takes as the left edge.
  Byte GlyphAlignment = 1;
  TSize GlyphSize{0, 0};
  Integer CaptionTextFlags = 0;
};

// The nine layout numbers of a group's buttons.
struct TcxButtonGroupMetrics {
  Integer CaptionIndent = 0;
  Integer LimitedWidthCorrection = 0;
  Integer CaptionExtraWidth = 0;
  Integer AutoWidthExtra = 0;
  Integer FirstColumnOffset = 0;
  Integer ButtonWidthCorrection = 0;
  Integer ColumnSpacing = 0;
  Integer GlyphWidth = 0;
  Integer GlyphHeight = 0;
};

class TcxButtonGroupViewData : public TcxGroupBoxViewData {
  ORV_CLASS(TcxButtonGroupViewData, TcxGroupBoxViewData)
 public:
  using TcxGroupBoxViewData::TcxGroupBoxViewData;
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                         TcxCustomEditViewInfo* viewInfo, TShiftState shift = {}, Integer button = 0,
                         const TPoint& mousePos = TPoint{-1, -1}) override;
  void CalculateButtonsViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                                TcxCustomEditViewInfo* viewInfo, TShiftState shift, Integer button,
                                const TPoint& mousePos) override;
  TSize GetContentSize(TcxCanvas* canvas, const Variant& value, const TcxEditSizeProperties& sizeLimits) override;

  virtual void CalculateButtonPositions(TcxCanvas* canvas, TcxButtonGroupViewInfo* viewInfo);
  virtual void InitializeButtonInfos(TcxButtonGroupViewInfo* viewInfo);
  virtual Integer GetCaptionTextFlags();
  // Does nothing here, so the caller's struct keeps what it held: nine zeros if it was freshly
  // made. A concrete group fills in its own numbers.
  virtual void GetButtonMetrics(Boolean widthLimited, TcxCanvas* canvas, TcxButtonGroupMetrics& metrics) {}
  virtual void CalculateButtonNativeState(TcxButtonGroupViewInfo* viewInfo, TcxGroupBoxButtonViewInfo* button) {}
  // Static, so it can be asked with just a look and feel, before any view data exists.
  static Boolean IsButtonNativeStyle(TcxLookAndFeel* lookAndFeel);

 protected:
  // Unchecked cast; it holds because this view data class is meant to be paired with button group
  // properties, and must not be used with others.
  TcxCustomButtonGroupProperties* GroupProperties() const {
    return static_cast<TcxCustomButtonGroupProperties*>(Properties);
  }
};

// Abstract: a concrete group has to supply CreateButton and GetButtonDC. Neither may be called
// from this class's constructor, as no override exists at that point.
class TcxCustomButtonGroup : public TcxCustomGroupBox {
  ORV_CLASS(TcxCustomButtonGroup, TcxCustomGroupBox)
 public:
  explicit TcxCustomButtonGroup(TComponent* owner) : TcxCustomGroupBox(owner) { SetTabStop(true); }
  void BeforeDestruction() override;

  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  void Initialize() override;
  // An in-place group answers false whatever its AutoSize setting, so its size is left to its
  // host; a standalone group follows the setting.
  Boolean CanAutoSize() override { return !IsInplace() && GetAutoSize(); }
  Boolean SupportsNonClientArea() override { return false; }
  Boolean HostsChildControls() override { return GetSelectingFirstChild(); }
  // Overridden because the buttons are windows of their own, and one of them can hold the keyboard
  // focus instead of the group.
  bool Focused() override;
  Boolean RefreshViewState(const TPoint& point, Integer button, Boolean isMouseEvent, TShiftState shift) override;
  void HandlePropertiesChange(TObject* sender) override;
  void ContainerStyleChanged(TObject* sender) override;

  Integer GetButtonCount() const { return Integer(FButtons.size()); }
  // Performs no range check. The index must lie between 0 and GetButtonCount() - 1; a value of -1
  // would turn into a huge unsigned number and read outside the vector.
  TWinControl* GetButton(Integer index) const { return FButtons[std::size_t(index)]; }
  TcxCustomButtonGroupProperties* GetGroupProperties() {
    return static_cast<TcxCustomButtonGroupProperties*>(GetEffectiveProperties());
  }
  // Unchecked cast that depends on the properties' GetViewInfoClass naming a
  // TcxButtonGroupViewInfo or a descendant.
  TcxButtonGroupViewInfo* GetGroupViewInfo() { return static_cast<TcxButtonGroupViewInfo*>(GetEditViewInfo()); }
  Integer GetFocusedButtonIndex();
  // The first click on an in-place group goes to the button under it.
  void ActivateByMouse(TShiftState shift, Integer x, Integer y, TcxCustomEditData*& editData) override;
  // A device context one of the buttons is painting on (the group draws no buttons there).
  Boolean IsChildItemDC(HDC dc) override;

  virtual void ArrangeButtons();
  virtual HDC GetButtonDC(Integer index) = 0;
  virtual TWinControl* CreateButton() = 0;
  virtual void InitializeButton(TWinControl* button);
  virtual void SyncButtonCount(Integer count);
  virtual void UpdateButtonStyles();
  virtual void UpdateButtons();

 protected:
  void CreateHandle() override;
  void EnabledChanged() override;
  void CursorChanged() override;

  // The buttons' mouse, drag and key events, handed to the group in its own coordinates.
  void ButtonDragDrop(TObject* sender, TObject* source, Integer x, Integer y);
  void ButtonDragOver(TObject* sender, TObject* source, Integer x, Integer y, TDragState state, bool& accept);
  // The key is passed by reference, so a group handler that sets it to 0 also keeps the button
  // from acting on it.
  void ButtonKeyDown(TObject* sender, Word& key, TShiftState shift);
  void ButtonKeyPress(TObject* sender, char& key);
  void ButtonKeyUp(TObject* sender, Word& key, TShiftState shift);
  // The coordinates arrive relative to the button: a press at 3,4 in a button placed at 10,40 is
  // 13,44 in the group.
  void ButtonMouseDown(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
  void ButtonMouseMove(TObject* sender, TShiftState shift, Integer x, Integer y);
  void ButtonMouseUp(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
  void ButtonMouseWheel(TObject* sender, TShiftState shift, Integer wheelDelta, TPoint mousePos, bool& handled);

  // Holds plain pointers, so shrinking or clearing the vector frees no button. The position in it
  // is the index that GetButton takes.
  std::vector<TWinControl*> FButtons;
  Boolean FButtonsReady = false;
};
