// The look-and-feel radio button: the platform's radio button (caption, Checked, group behaviour
// among siblings, OnClick) drawn by the look-and-feel painters, with hot tracking, transparency
// over its parent and a context popup menu; and the radio group, a button group whose items are
// such buttons, at most one checked, whose edit value is the checked item's value.
#pragma once

#include "components/editors-more/cxGroupBox.h"

#include "components/foundation/cxContainer.h"
#include "components/foundation/cxControls.h"
#include "components/foundation/cxLookAndFeels.h"
#include "platform/controls/StdCtrls.h"

class TcxCanvas;
class TControlCanvas;

// The button's mouse state.
enum TcxRadioButtonState { rbsDisabled, rbsHot, rbsNormal, rbsPressed };

// Drawing is split into virtual steps (DrawBackground, DrawButton, DrawCaption) and virtual
// questions (IsInplace, IsNativeStyle, IsTransparent, IsTransparentBackground), so a derived
// button can change one answer and keep the rest; TcxCustomRadioGroupButton overrides several of
// them. Both interfaces are extra base classes, so a pointer to one of them needs a proper cast to
// get back to the button.
class TcxRadioButton : public TRadioButton,
                       public IcxLookAndFeelHost,
                       public IcxMouseTrackingCaller {
  ORV_CLASS(TcxRadioButton, TRadioButton)
 public:
  explicit TcxRadioButton(TComponent* owner);
  void BeforeDestruction() override;
  ~TcxRadioButton() override;

  void Notification(TComponent* component, TOperation operation) override;
  bool Focused() override;
  void Invalidate() override;
  void Dispatch(TMessage& message) override;

  // IcxLookAndFeelHost / IcxMouseTrackingCaller.
  TcxLookAndFeel* GetLookAndFeelValue() override { return FLookAndFeel; }
  // Returns the same object as GetLookAndFeelValue, but is const and not virtual, for callers that
  // hold the concrete class.
  TcxLookAndFeel* GetLookAndFeel() const { return FLookAndFeel; }
  void MouseLeave() override;

  // Hands value to the Assign of the button's own object and leaves the pointer alone, so value
  // stays the caller's and whoever holds the result of GetLookAndFeel keeps a valid object.
  // FLookAndFeel starts null and is used here unchecked, so it must exist by the first call.
  void SetLookAndFeel(TcxLookAndFeel* value) { FLookAndFeel->Assign(value); }
  // Hides TControl's popup menu by name (that one is not const and is what a TControl reaches).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
  TComponent* GetPopupMenu() const { return FPopupMenu; }
#pragma GCC diagnostic pop
  void SetPopupMenu(TComponent* value);
  Boolean GetTransparent() const { return FTransparent; }
  void SetTransparent(Boolean value);
  TcxRadioButtonState GetState() const { return FState; }
  const TRect& GetButtonRect() const { return FButtonRect; }
  TcxCanvas* GetCxCanvas() const { return FCanvas; }

  // ---- New virtual operations ----
  virtual void AdjustTextRect(TRect& rect, Boolean nativeStyle);
  virtual Boolean DoShowPopupMenu(TComponent* menu, Integer x, Integer y);
  virtual void DrawBackground();
  virtual void DrawCaption(TcxCanvas* canvas, Boolean nativeStyle);
  virtual Boolean IsInplace() { return false; }
  virtual Boolean IsNativeBackground();
  virtual Boolean IsNativeStyle();
  // IsInplace is false in this class, so a plain button follows FTransparent alone. A derived
  // button that answers true to IsInplace is never transparent through this method, whatever
  // SetTransparent stored.
  virtual Boolean IsTransparent() { return FTransparent && !IsInplace(); }
  // Asks the two virtual methods rather than the field, so an override of either one changes this
  // answer as well.
  virtual Boolean IsTransparentBackground() { return IsNativeBackground() || IsTransparent(); }
  virtual void LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues);
  virtual void DrawButton(Boolean focusOnly);
  virtual void CalculateState(Integer button, TShiftState shift, const TPoint& point);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateHandle() override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DoEnter() override;
  void UpdateStateAtCursor();

 private:
  void MouseEntered();
  TRect FButtonRect{};
  TControlCanvas* FControlCanvas = nullptr;
  TcxCanvas* FCanvas = nullptr;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  // A plain pointer to a component that can be destroyed on its own. The removal of another
  // component reaches the button through Notification, so a change to how the menu is stored must
  // keep that path in step.
  TComponent* FPopupMenu = nullptr;
  TcxRadioButtonState FState = rbsNormal;
  Boolean FTransparent = false;
};

// ==== Radio group ==============================================================================

class TcxCustomRadioGroup;

class TcxRadioGroupItem : public TcxButtonGroupItem {
  ORV_CLASS(TcxRadioGroupItem, TcxButtonGroupItem)
 public:
  // The value starts as Null, which marks an item that has no value of its own;
  // GetItemIndexByValue then goes by the caption.
  explicit TcxRadioGroupItem(TCollection* collection) : TcxButtonGroupItem(collection), FValue(Null()) {}
  void Assign(TPersistent* source) override;
  const Variant& GetValue() const { return FValue; }
  void SetValue(const Variant& value);

 private:
  Variant FValue;
};

class TcxRadioGroupItems : public TcxButtonGroupItems {
  ORV_CLASS(TcxRadioGroupItems, TcxButtonGroupItems)
 public:
  using TcxButtonGroupItems::TcxButtonGroupItems;
  // The cast checks nothing. It holds as long as the collection is built with TcxRadioGroupItem as
  // its item class, and Add relies on the same rule.
  TcxRadioGroupItem* GetItem(Integer index) const {
    return static_cast<TcxRadioGroupItem*>(TCollection::GetItem(index));
  }
  TcxRadioGroupItem* Add() { return static_cast<TcxRadioGroupItem*>(TCollection::Add()); }
};

class TcxCustomRadioGroupProperties : public TcxCustomButtonGroupProperties {
  ORV_CLASS(TcxCustomRadioGroupProperties, TcxCustomButtonGroupProperties)
 public:
  explicit TcxCustomRadioGroupProperties(TPersistent* owner);
  void Assign(TPersistent* source) override;
  TcxButtonGroupItems* CreateItems() override;
  Integer GetColumnCount() override;
  Boolean IsEditValueComparable() override { return true; }
  Boolean HasSeparateChangeEvents() override { return true; }
  Boolean IsValueRevertible() override { return true; }
  TcxCustomEditClass GetEditClass() override;
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TcxCustomEditViewInfoClass GetViewInfoClass() override;
  // Adds the bits 0x200 and 0x010 to the inherited set and clears none, so a capability added in
  // the base class is kept here.
  Word GetCapabilities() override { return inherited::GetCapabilities() | 0x210; }
  void EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean focused) override;
  Boolean AreDisplayValuesEqual(const Variant& v1, const Variant& v2) override;
  void EditValueToDisplayText(const Variant& value, AnsiString& text) override;

  // The first item whose value (or, without one, whose caption) matches; -1 for none.
  Integer GetItemIndexByValue(const Variant& value);
  // The edit value of an item index (DefaultValue for -1).
  Variant GetEditValueOfIndex(Integer index);

  // Relies on the CreateItems override: if that stopped returning a TcxRadioGroupItems, this
  // unchecked cast would give a wrong pointer without any error.
  TcxRadioGroupItems* GetRadioItems() { return static_cast<TcxRadioGroupItems*>(GetItems()); }
  const AnsiString& GetDefaultCaption() const { return FDefaultCaption; }
  void SetDefaultCaption(const AnsiString& value) { FDefaultCaption = value; }
  const Variant& GetDefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const Variant& value);

 private:
  AnsiString FDefaultCaption;
  Variant FDefaultValue;
};

// Adds no members; it exists as a separate class so that it has a class reference of its own,
// which TcxRadioGroup can name as its properties class.
class TcxRadioGroupProperties : public TcxCustomRadioGroupProperties {
  ORV_CLASS(TcxRadioGroupProperties, TcxCustomRadioGroupProperties)
 public:
  using TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties;
};

class TcxRadioGroupButtonViewInfo : public TcxGroupBoxButtonViewInfo {
  ORV_CLASS(TcxRadioGroupButtonViewInfo, TcxGroupBoxButtonViewInfo)
 public:
  TcxRadioGroupButtonViewInfo() = default;
  TRect GlyphBounds(const TSize& glyphSize, Boolean isPaintCopy, Integer glyphAlignment) override;
};

class TcxCustomRadioGroupViewInfo : public TcxButtonGroupViewInfo {
  ORV_CLASS(TcxCustomRadioGroupViewInfo, TcxButtonGroupViewInfo)
 public:
  TcxCustomRadioGroupViewInfo();
  // A class reference, not an object, is returned, so the creation of the button view infos stays
  // with the caller. The drawing methods below receive them typed as the base class
  // TcxGroupBoxButtonViewInfo.
  TcxEditButtonViewInfoClass GetButtonViewInfoClass() override { return TcxRadioGroupButtonViewInfo::StaticClass(); }
  void DrawButtonCaption(TcxCanvas* canvas, TcxGroupBoxButtonViewInfo* button, const TRect& glyphRect) override;
  void DrawButtonGlyph(TcxCanvas* canvas, TcxGroupBoxButtonViewInfo* button, const TRect& glyphRect) override;
  Boolean IsButtonGlyphTransparent(TcxGroupBoxButtonViewInfo* button) override;

  // -1 means that no item is checked, the same convention as in GetItemIndexByValue and
  // SetItemIndex.
  Integer ItemIndex = -1;
};

class TcxCustomRadioGroupViewData : public TcxButtonGroupViewData {
  ORV_CLASS(TcxCustomRadioGroupViewData, TcxButtonGroupViewData)
 public:
  using TcxButtonGroupViewData::TcxButtonGroupViewData;
  // Default arguments are taken from the static type of the call, not from the override that runs.
  // Keep them equal to those of the base declaration, or a call through a base pointer would pass
  // other values than a call through this class. The point (-1, -1) stands for no mouse position.
  void CalculateViewInfo(TcxCanvas* canvas, const TRect& bounds, Boolean isMouseEvent,
                         TcxCustomEditViewInfo* viewInfo, TShiftState shift = {}, Integer button = 0,
                         const TPoint& mousePos = TPoint{-1, -1}) override;
  void SetViewInfoValue(TcxCanvas* canvas, const Variant& value, TcxCustomEditViewInfo* viewInfo) override;
  void GetButtonMetrics(Boolean widthLimited, TcxCanvas* canvas, TcxButtonGroupMetrics& metrics) override;
};

// One item's button in a radio group: a look-and-feel radio button that reports to its group.
class TcxCustomRadioGroupButton : public TcxRadioButton, public IcxContainerInnerControl {
  ORV_CLASS(TcxCustomRadioGroupButton, TcxRadioButton)
 public:
  explicit TcxCustomRadioGroupButton(TComponent* owner);

  void SetChecked(bool value) override;
  void SetCheckedInternally(Boolean value);
  Boolean IsInplace() override;
  Boolean IsNativeStyle() override;
  Boolean IsTransparent() override;
  // A group whose host draws its background (an in-place group in a custom-drawn cell) shows
  // that background behind its buttons too.
  Boolean IsTransparentBackground() override;
  void DrawBackground() override;
  bool CanFocus() override;
  void Click() override;

  // IcxContainerInnerControl.
  TWinControl* GetControl() override { return this; }
  TcxContainer* GetControlContainer() override;

  TcxCustomRadioGroup* GetGroup() const { return FGroup; }
  Integer Column = 0;
  Integer Row = 0;

 protected:
  void DoEnter() override;
  void DoExit() override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void KeyPress(char& key) override;

 private:
  // Unlike the other fields this one has no initial value here, so the constructor has to set it
  // before anything can call GetGroup.
  TcxCustomRadioGroup* FGroup;
  Boolean FLeftButtonDown = false;
  Boolean FInternalChecking = false;
  Boolean FInCommand = false;
};

class TcxCustomRadioGroup : public TcxCustomButtonGroup {
  ORV_CLASS(TcxCustomRadioGroup, TcxCustomButtonGroup)
 public:
  explicit TcxCustomRadioGroup(TComponent* owner);

  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  void Initialize() override;
  void Loaded() override;
  // Clearing takes the same path as choosing an item, so whatever SetItemIndex does for a change
  // is done for a clear too. Index -1 has the edit value DefaultValue, which need not be Null.
  void Clear() override { SetItemIndex(-1); }
  void DisplayValueToEditValue(const Variant& displayValue, Variant& editValue, Boolean focused) override;
  void AssignEditValue(const Variant& value, Boolean isUserAction) override;
  void DoEditKeyDown(Word& key, TShiftState shift) override;
  void GetTabOrderList(TList* list) override;
  Boolean IsFocusWithin() override;
  TWinControl* CreateButton() override;
  HDC GetButtonDC(Integer index) override;
  void UpdateButtonStyles() override;
  void UpdateButtons() override;
  void ArrangeButtons() override;

  Integer GetItemIndex();
  void SetItemIndex(Integer value);
  Integer GetCheckedButtonIndex();
  // Works on the effective properties, which can belong to a repository item instead of this
  // editor. A change made through this pointer can therefore reach other editors that use the same
  // item.
  TcxCustomRadioGroupProperties* GetRadioProperties() {
    return static_cast<TcxCustomRadioGroupProperties*>(GetEffectiveProperties());
  }
  // Valid because CreateButton is overridden to supply the group's buttons; a button of another
  // class added to the list would break this unchecked cast.
  TcxCustomRadioGroupButton* GetRadioButton(Integer index) const {
    return static_cast<TcxCustomRadioGroupButton*>(GetButton(index));
  }
  // A button was checked by the user.
  void ButtonChecked(TcxCustomRadioGroupButton* button);
  // The focus moved between a button and a window outside the group.
  void ButtonFocusChanged() { FocusChanged(); }

  // The checked button (item 0 when none) takes the focus, so that the arrows choose at once.
  void SetFocus() override;
  void Activate(TcxCustomEditData*& editData) override;
  // The buttons drag as the group does.
  void SetDragMode(TDragMode value) override;
  void SetDragKind(TDragKind value) override;

 protected:
  void Dispatch(TMessage& message) override;

 private:
  void AssignEditValueAndSelect(const Variant& value, Boolean isUserAction, Boolean fromButton);
  void SelectButton(Integer index, Boolean fromButton);
  void FocusButton(Integer index);
  Boolean IsLoadingOrDesigning();
  void ApplyStoredItemIndex();
  // Starts at -1, the index that stands for no item, so a group that never stored an index has
  // nothing to select.
  Integer FStoredItemIndex = -1;
};

class TcxRadioGroup : public TcxCustomRadioGroup {
  ORV_CLASS(TcxRadioGroup, TcxCustomRadioGroup)
 public:
  using TcxCustomRadioGroup::TcxCustomRadioGroup;
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  // Hides the base method to give the narrower type. The cast depends on GetPropertiesClass naming
  // TcxRadioGroupProperties or a class derived from it, so a derived group has to keep to that.
  TcxRadioGroupProperties* GetProperties() {
    return static_cast<TcxRadioGroupProperties*>(TcxCustomRadioGroup::GetProperties());
  }
  // Passes the settings to the Assign of the existing object; the group does not take over value,
  // and pointers from GetProperties stay good.
  void SetProperties(TcxRadioGroupProperties* value) { GetProperties()->Assign(value); }
};
