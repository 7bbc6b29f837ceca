// The check box editor, the check glyph drawing it shares with the check list box, and the
// caption items with the check-state value formats the radio group and the check list box use.
#pragma once

#include <vector>

#include "components/editors/cxEdit.h"
#include "components/foundation/cxClasses.h"

// This header names the bitmap class through pointers alone, so a forward declaration is enough.
class TBitmap;

// How a null value is drawn. The value nssGrayedChecked is the starting choice in three places
// that have to agree: DrawEditCheck's last parameter, the properties' FNullStyle and the view
// info's NullValueShowingStyle.
enum TcxCheckBoxNullValueShowingStyle { nssUnchecked, nssInactive, nssGrayedChecked };
// The mouse state of a check.
enum TcxEditCheckState { ecsNormal, ecsHot, ecsPressed, ecsDisabled };

// ==== Check drawing ============================================================================

void DrawEditCheck(TcxCanvas* canvas, const TRect& checkRect, TcxCheckBoxState state, TcxEditCheckState checkState,
                   TBitmap* glyph, Integer glyphCount, TcxEditBorderStyle borderStyle, Boolean nativeStyle,
                   TColor borderColor, TColor backgroundColor, Boolean fill, Boolean designing, Boolean focused,
                   Boolean threeStateGlyph, TcxCustomLookAndFeelPainterClass skinPainter,
                   TcxCheckBoxNullValueShowingStyle nullStyle = nssGrayedChecked);
// The size includes the check's border. The check list box takes twice the border offset off it to
// get the inner check: 13 pixels with an offset of 2 leave 9.
TSize GetEditCheckSize(TcxCanvas* canvas, Boolean nativeStyle, TBitmap* glyph, Integer glyphCount,
                       TcxCustomLookAndFeelPainterClass skinPainter);
// The type of the first argument picks the overload: a border style here, a look-and-feel kind in
// the one below. The other three arguments are the same for both.
Integer GetEditCheckBorderOffset(TcxEditBorderStyle borderStyle, Boolean nativeStyle, Boolean hasGlyph,
                                 TcxCustomLookAndFeelPainterClass skinPainter);
// The check list box's twin: by look-and-feel kind.
Integer GetEditCheckBorderOffset(TcxLookAndFeelKind kind, Boolean nativeStyle, Boolean hasGlyph,
                                 TcxCustomLookAndFeelPainterClass skinPainter);
Integer GetEditCheckGlyphIndex(TcxCheckBoxState state, TcxEditCheckState checkState, Boolean threeState,
                               Integer glyphCount);

// ==== Caption items and value formats ==========================================================

class TcxCaptionItem : public TCollectionItem {
  ORV_CLASS(TcxCaptionItem, TCollectionItem)
 public:
  explicit TcxCaptionItem(TCollection* collection) : TCollectionItem(collection) {}
  void Assign(TPersistent* source) override;
  const AnsiString& GetCaption() const { return FCaption; }
  void SetCaption(const AnsiString& value);
  Integer GetTag() const { return FTag; }
  // Stored with no change notice, so a new tag causes no update of the collection or of what is
  // shown.
  void SetTag(Integer value) { FTag = value; }

 private:
  AnsiString FCaption;
  Integer FTag = 0;
};

// What the value formats read of a list of captioned items.
class IcxCaptionItems : public virtual IInterface {
 public:
  // The caption is returned by value, so the text a caller holds stays valid when the items change
  // afterwards.
  virtual AnsiString GetCaption(Integer index) = 0;
  virtual Integer GetCount() = 0;
};

// Both a collection and the narrow caption view the value formats read. An owner can therefore
// hand its item collection straight to CheckStatesToValue and CheckStatesFromValue, as the check
// list box does.
class TcxCaptionItems : public TcxOwnedInterfacedCollection, public IcxCaptionItems {
  ORV_CLASS(TcxCaptionItems, TcxOwnedInterfacedCollection)
 public:
  TcxCaptionItems(TPersistent* owner, TCollectionItemClass itemClass)
      : TcxOwnedInterfacedCollection(owner, itemClass) {}
  AnsiString GetCaption(Integer index) override;
  // Answers the interface with the collection's own count. The qualified name matters: a plain
  // GetCount() would call this override again without end.
  Integer GetCount() override { return TCollection::GetCount(); }
  // The cast is not checked. It holds as long as the item class given to the constructor is
  // TcxCaptionItem or a descendant of it.
  TcxCaptionItem* GetItem(Integer index) const { return static_cast<TcxCaptionItem*>(TCollection::GetItem(index)); }
  // Relies on the same item class rule as GetItem, since the collection creates the item from the
  // class it was given.
  TcxCaptionItem* Add() { return static_cast<TcxCaptionItem*>(TCollection::Add()); }
  // In a list sorted by caption, an item is out of place once its caption changes; this runs the
  // collection's sort again.
  void ResortAfterCaptionChange() { SortItems(); }

 protected:
  Integer CompareItemOrder(TCollectionItem* item1, TCollectionItem* item2) override;
};

// The form an edit value takes for a list of checks. In the check list box cvfInteger keeps one
// bit per item, so it has no room for a grayed state and is limited to 64 items, and cvfCustom
// stands for conversion by a pair of event handlers. The published name table lists the names in
// this same order, so a new value has to be added to both.
enum TcxCheckStatesValueFormatEx { cvfCaptions, cvfIndices, cvfInteger, cvfStatesString, cvfCustom };
using TcxCheckStatesValueFormat = TcxCheckStatesValueFormatEx;
using TcxCheckStates = std::vector<TcxCheckBoxState>;

// Entry i of states belongs to item i, so the caller passes the states in item order, one per
// item.
Variant CheckStatesToValue(const TcxCheckStates& states, IcxCaptionItems* items, TcxCheckStatesValueFormatEx format);
// The result comes back in states. The check list box then reads states[i] for each of its items,
// so the vector needs an entry for every item, whatever the value held.
Boolean CheckStatesFromValue(const Variant& value, IcxCaptionItems* items, TcxCheckStatesValueFormatEx format,
                             TcxCheckStates& states);

// ==== The check box ============================================================================

// Links a check box's Checked to its action's: linked while the box is not grayed and shows the
// action's state; setting it through the link neither clicks nor reports changes.
class TcxCheckBoxActionLink : public TControlActionLink {
  ORV_CLASS(TcxCheckBoxActionLink, TControlActionLink)
 public:
  explicit TcxCheckBoxActionLink(TObject* client) : TControlActionLink(client) {}
  bool IsCheckedLinked() override;
  void SetChecked(bool value) override;
};

// Settings that translate between an edit value and a check state. GetStateOf and GetValueOf are
// the two directions, and the checked, unchecked and grayed values are the Variants they work
// with. Setters defined inline store their field and nothing else, while Changed() is what tells
// the editor to recalculate.
class TcxCustomCheckBoxProperties : public TcxCustomEditProperties {
  ORV_CLASS(TcxCustomCheckBoxProperties, TcxCustomEditProperties)
 public:
  explicit TcxCustomCheckBoxProperties(TPersistent* owner);
  ~TcxCustomCheckBoxProperties() override;

  void Assign(TPersistent* source) override;
  Boolean SupportsValidation() override { return true; }
  Boolean HasSeparateChangeEvents() override { return true; }
  Boolean IsEditValueComparable() override { return true; }
  Boolean IsValueRevertible() override { return true; }
  TcxCustomEditClass GetEditClass() override;
  TcxCustomEditStyleClass GetStyleClass() override;
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TcxCustomEditViewInfoClass GetViewInfoClass() override;
  // The check box flag is added to the inherited traits, so what the base class declares is kept.
  Integer GetEditorTraits() override { return inherited::GetEditorTraits() | etCheckBox; }
  Word GetCapabilities() override { return 1453; }
  Boolean IsActivationKey(char key) override { return key == ' '; }
  Boolean AcceptsEditValue(const Variant& value) override;
  void EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean focused) override;
  Boolean AreDisplayValuesEqual(const Variant& v1, const Variant& v2) override;
  void EditValueToDisplayText(const Variant& value, AnsiString& text) override;

  virtual TBitmap* GetGlyph();
  // A hook for descendants: here the answer is no, and a descendant that shows its caption in
  // place overrides it.
  virtual Boolean ShowsCaptionInplace() { return false; }

  // The check state of an edit value.
  TcxCheckBoxState GetStateOf(const Variant& value);
  Variant GetValueOf(TcxCheckBoxState state);

  Boolean GetAllowGrayed() const { return FAllowGrayed; }
  // Stored without Changed(), as the three display texts are, so a check already on show is not
  // recalculated for it.
  void SetAllowGrayed(Boolean value) { FAllowGrayed = value; }
  const AnsiString& GetCaption() const { return FCaption; }
  void SetCaption(const AnsiString& value);
  Boolean IsCaptionAssigned() const { return FIsCaptionAssigned; }
  // Drops the mark and leaves the caption text itself as it is.
  void ClearCaptionAssigned() { FIsCaptionAssigned = false; }
  const AnsiString& GetDisplayChecked() const { return FDisplayChecked; }
  void SetDisplayChecked(const AnsiString& value) { FDisplayChecked = value; }
  const AnsiString& GetDisplayGrayed() const { return FDisplayGrayed; }
  void SetDisplayGrayed(const AnsiString& value) { FDisplayGrayed = value; }
  const AnsiString& GetDisplayUnchecked() const { return FDisplayUnchecked; }
  void SetDisplayUnchecked(const AnsiString& value) { FDisplayUnchecked = value; }
  Boolean GetFullFocusRect() const { return FFullFocusRect; }
  void SetFullFocusRect(Boolean value);
  void SetGlyph(TBitmap* value);
  // Tests the pointer alone and does not go through GetGlyph; a bitmap that exists but is empty
  // still counts.
  Boolean HasGlyph() const { return FGlyph != nullptr; }
  Integer GetGlyphCount() const { return FGlyphCount; }
  void SetGlyphCount(Integer value);
  Boolean GetMultiLine() const { return FMultiLine; }
  void SetMultiLine(Boolean value);
  TcxCheckBoxNullValueShowingStyle GetNullStyle() const { return FNullStyle; }
  void SetNullStyle(TcxCheckBoxNullValueShowingStyle value);
  Boolean GetUseAlignmentWhenInplace() const { return FUseAlignmentWhenInplace; }
  void SetUseAlignmentWhenInplace(Boolean value);
  const Variant& GetValueChecked() const { return FValueChecked; }
  void SetValueChecked(const Variant& value);
  const Variant& GetValueGrayed() const { return FValueGrayed; }
  void SetValueGrayed(const Variant& value);
  const Variant& GetValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const Variant& value);
  // The check's side has no field of its own: it is the horizontal part of the inherited
  // alignment, so changing either one changes the other.
  TAlignment GetCheckAlignment() { return GetAlignment()->GetHorz(); }
  void SetCheckAlignment(TAlignment value) { GetAlignment()->SetHorz(value); }

 private:
  Boolean AcceptsNewValue(const Variant& value, Boolean allowNull);
  // Has the shape of a notify event, so that a bitmap altered in place can be reported as a change
  // of the properties. The sender is not needed.
  void GlyphChanged(TObject*) { Changed(); }
  Boolean FAllowGrayed = false;
  AnsiString FCaption;
  AnsiString FDisplayChecked;
  AnsiString FDisplayGrayed;
  AnsiString FDisplayUnchecked;
  Boolean FFullFocusRect = false;
  TBitmap* FGlyph = nullptr;
  Integer FGlyphCount = 6;
  // Kept apart from the text, so that a caption set to an empty string can be told from one that
  // was not set.
  Boolean FIsCaptionAssigned = false;
  Boolean FMultiLine = false;
  TcxCheckBoxNullValueShowingStyle FNullStyle = nssGrayedChecked;
  Boolean FUseAlignmentWhenInplace = false;
  Variant FValueChecked;
  Variant FValueGrayed;
  Variant FValueUnchecked;
};

class TcxCheckBoxProperties : public TcxCustomCheckBoxProperties {
  ORV_CLASS(TcxCheckBoxProperties, TcxCustomCheckBoxProperties)
 public:
  using TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties;
};

// The check box draws no editor frame: the border style is the check's.
class TcxCheckBoxStyle : public TcxEditStyle {
  ORV_CLASS(TcxCheckBoxStyle, TcxEditStyle)
 public:
  using TcxEditStyle::TcxEditStyle;
  Boolean IsBorderVisible() const override { return false; }
};

// Carries the calculated picture of one check box from the view data, which fills it in, to
// DoPaint, which draws it. The rectangles share one coordinate system and have to move together in
// OffsetRects, so a rectangle added here needs handling there too.
class TcxCustomCheckBoxViewInfo : public TcxCustomEditViewInfo {
  ORV_CLASS(TcxCustomCheckBoxViewInfo, TcxCustomEditViewInfo)
 public:
  TcxCustomCheckBoxViewInfo() = default;
  void Assign(TObject* source) override;
  void OffsetRects(Integer dx, Integer dy) override;
  void DoPaint(TcxCanvas* canvas) override;
  Boolean HasHotPart() override { return true; }
  // The point is ignored: the whole editor reacts to the mouse, caption included, whenever
  // HasHotPart says so.
  Boolean IsHotAtPoint(const TPoint& point) override { return HasHotPart(); }
  Boolean InvalidateChanges(TWinControl* control, TcxCustomEditViewInfo* previous) override;

  AnsiString Text;
  TRect TextRect{};
  Integer TextFlags = 0;
  TRect CheckBoxRect{};
  Integer CheckBorderOffset = 0;
  TcxEditBorderStyle CheckBoxBorderStyle = ebsNone;
  TBitmap* CheckBoxGlyph = nullptr;
  Integer CheckBoxGlyphCount = 0;
  Boolean HasGlyph = false;
  TAlignment Alignment = taLeftJustify;
  // The mouse state of the check. Whether the box is checked, unchecked or grayed is in State.
  TcxEditCheckState CheckBoxState = ecsNormal;
  TRect FocusRect{};
  TcxCheckBoxNullValueShowingStyle NullValueShowingStyle = nssGrayedChecked;
  Boolean IsTextColorAssigned = false;
  TcxCheckBoxState State = cbsUnchecked;
};

class TcxCustomCheckBoxViewData : public TcxCustomEditViewData {
  ORV_CLASS(TcxCustomCheckBoxViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;
  // A caller with no mouse event can leave out the last three arguments: the default position of
  // -1, -1 lies outside the editor's client area.
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                         TcxCustomEditViewInfo* viewInfo, TShiftState shift = {}, Integer button = 0,
                         const TPoint& mousePos = TPoint{-1, -1}) override;
  void SetViewInfoValue(TcxCanvas* canvas, const Variant& value, TcxCustomEditViewInfo* viewInfo) override;
  TSize GetContentSize(TcxCanvas* canvas, const Variant& value, const TcxEditSizeProperties& sizeLimits) override;
  // The editor has no frame of its own; the border drawn round the check travels in the view
  // info's CheckBoxBorderStyle.
  TcxEditBorderStyle GetBorderStyle() override { return ebsNone; }
  virtual Integer GetDrawTextFlags();

 protected:
  // The cast is not checked, so this view data has to be used with check box properties.
  TcxCustomCheckBoxProperties* CheckProperties() const {
    return static_cast<TcxCustomCheckBoxProperties*>(Properties);
  }
  void CalculateFocusRect(TcxCanvas* canvas, TcxCustomCheckBoxViewInfo* info);
};

class TcxCustomCheckBox : public TcxCustomEdit {
  ORV_CLASS(TcxCustomCheckBox, TcxCustomEdit)
 public:
  explicit TcxCustomCheckBox(TComponent* owner);

  void Loaded() override;
  // Clearing gives the unchecked state, not a null value.
  void Clear() override { SetChecked(false); }
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  void DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) override;
  void Initialize() override;
  void AssignEditValue(const Variant& value, Boolean isUserAction) override;
  void DoEditKeyDown(Word& key, TShiftState shift) override;
  void DoEditKeyPress(char& key) override;
  void DoEditKeyUp(Word& key, TShiftState shift) override;
  void ProcessButtonStateChange(TcxCustomEditViewInfo* previous) override;
  void HandlePropertiesChange(TObject* sender) override;
  Boolean CanClickWhileLoading() override { return false; }
  Integer GetColorState() override { return GetEnabled() ? 0 : 1; }
  Boolean UsesParentColorByDefault() override { return true; }
  // A check box standing alone paints its own frame; in place, inside another control, the base
  // class decides.
  Boolean PaintsOwnFrame() override { return !IsInplace() || inherited::PaintsOwnFrame(); }
  TcxContainerStyleValues GetUnstoredStyleValues() override;
  void GetAutoSizeLimits(TcxEditSizeProperties& limits) override;
  // The display text is the caption, whatever the check's state is.
  void GetDisplayText(AnsiString& text) override { text = GetCaption(); }

  virtual void Toggle();
  // Checked set with the click and change events held back (the action link and the action's
  // own change use it).
  void SetCheckedSilently(Boolean value);
  // False when the linked custom action's Checked already says the state.
  Boolean IsStateStored();

  TcxCheckBoxState GetState();
  void SetState(TcxCheckBoxState value);
  // A grayed box reads as not checked. Writing the result back through SetChecked therefore turns
  // a grayed box into an unchecked one; code that must keep the third state uses GetState and
  // SetState.
  Boolean GetChecked() { return GetState() == cbsChecked; }
  void SetChecked(Boolean value) { SetState(value ? cbsChecked : cbsUnchecked); }
  TcxCustomCheckBoxProperties* GetCheckProperties() {
    return static_cast<TcxCustomCheckBoxProperties*>(GetProperties());
  }
  // The properties in effect at the moment, which can be another object than the control's own
  // ones from GetCheckProperties.
  TcxCustomCheckBoxProperties* GetActiveCheckProperties() {
    return static_cast<TcxCustomCheckBoxProperties*>(GetEffectiveProperties());
  }
  TcxCustomCheckBoxViewInfo* GetCheckViewInfo() {
    return static_cast<TcxCustomCheckBoxViewInfo*>(GetEditViewInfo());
  }
  Boolean IsSpacePressed() const { return FIsSpacePressed; }

 protected:
  void TextChanged() override;
  void DoExit() override;
  void ActionChange(TObject* sender, bool checkDefaults) override;
  TControlActionLinkClass GetActionLinkClass() override;
  void Dispatch(TMessage& message) override;

 private:
  Boolean FIsSpacePressed = false;
  Boolean FIsLoadingState = false;
  // Tells a state that was read in from the initial one: FStreamedState starts as cbsUnchecked,
  // which is also a state that can be read.
  Boolean FHasStreamedState = false;
  TcxCheckBoxState FStreamedState = cbsUnchecked;
};

class TcxCheckBox : public TcxCustomCheckBox {
  ORV_CLASS(TcxCheckBox, TcxCustomCheckBox)
 public:
  using TcxCustomCheckBox::TcxCustomCheckBox;
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  // Hides the base getter to give the narrower type. The cast holds as long as GetPropertiesClass
  // names TcxCheckBoxProperties or a descendant.
  TcxCheckBoxProperties* GetProperties() {
    return static_cast<TcxCheckBoxProperties*>(TcxCustomCheckBox::GetProperties());
  }
  // The argument is copied into the control's existing properties object; the control does not
  // take the argument over.
  void SetProperties(TcxCheckBoxProperties* value) { GetProperties()->Assign(value); }
};
