// The check list box: a list of captioned items, each with a check (unchecked, checked or
// grayed), an optional image and an enabled flag, whose check states together form one edit
// value in one of the check-state value formats. A container around an owner-drawn native list
// box that draws every item itself.
#pragma once

#include "components/data/cxDataUtils.h"
#include "components/editors-more/cxCheckBox.h"
#include "components/foundation/cxContainer.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"

class TcxCustomCheckListBox;
class TcxCustomInnerCheckListBox;
using TcxClickCheckEvent =
    orv::Event<void(TObject* sender, Integer index, TcxCheckBoxState prevState, TcxCheckBoxState newState)>;
using TcxCheckStatesToEditValueEvent =
    orv::Event<void(TObject* sender, const TcxCheckStates& checkStates, Variant& editValue)>;
using TcxEditValueToCheckStatesEvent =
    orv::Event<void(TObject* sender, const Variant& editValue, TcxCheckStates& checkStates)>;

// Tells on which side of the check an item's image goes. The enum carries no mirroring of its own:
// a list read right to left is handled apart, through IsRightToLeft.
enum TcxCheckListBoxImageLayout { ilBeforeChecks, ilAfterChecks };

// The distances an item row is laid out with. GetMetrics returns a whole struct by value and the
// inner list box keeps one in FMetrics, so an override of GetMetrics must fill every member; one
// left unset would reach the layout as it is.
struct TcxCheckListBoxMetrics {
  Integer CheckMargin;
  Integer AreaIndent;
  Integer ImageMargin;
  Integer AreaSpacing;
  Integer TextIndent;
  Integer WidthReserve;
};

// ==== Items ====================================================================================

class TcxCheckListBoxItem : public TcxCaptionItem {
  ORV_CLASS(TcxCheckListBoxItem, TcxCaptionItem)
 public:
  explicit TcxCheckListBoxItem(TCollection* collection) : TcxCaptionItem(collection) {}
  void Assign(TPersistent* source) override;
  AnsiString GetDisplayName() const override;

  Boolean GetEnabled() const { return FEnabled; }
  // Enabled, image index and state have setters with bodies of their own, unlike SetItemObject,
  // because a change in them concerns the list box as well as the item. Change the fields through
  // these setters and not directly.
  void SetEnabled(Boolean value);
  TImageIndex GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex value);
  TcxCheckBoxState GetState() const { return FState; }
  void SetState(TcxCheckBoxState value);
  // Text is a second name for the inherited caption and has no storage of its own. Setting either
  // one changes both, and whatever SetCaption does on a change happens for SetText too.
  const AnsiString& GetText() const { return GetCaption(); }
  void SetText(const AnsiString& value) { SetCaption(value); }
  // Owned elsewhere.
  TObject* GetItemObject() const { return FItemObject; }
  // Stores the pointer and does nothing more: no change is announced, and an object held before is
  // neither freed nor told. The caller keeps the object alive for as long as the item refers to
  // it.
  void SetItemObject(TObject* value) { FItemObject = value; }

 private:
  TcxCustomInnerCheckListBox* GetCheckListBox() const;
  Boolean FEnabled = true;
  // -1 stands for no image, so a new item has none until an index is set.
  TImageIndex FImageIndex = -1;
  TcxCheckBoxState FState = cbsUnchecked;
  TObject* FItemObject = nullptr;
};

// The collection behind the list. It knows its list box from construction, and through the lock
// count it decides whether a change of an item's state may go on to rebuild the edit value.
class TcxCheckListBoxItems : public TcxCaptionItems {
  ORV_CLASS(TcxCheckListBoxItems, TcxCaptionItems)
 public:
  explicit TcxCheckListBoxItems(TcxCustomInnerCheckListBox* owner);
  // Runs ahead of the destructor, while the object is still whole and virtual calls still reach
  // the most derived class. Cleanup that needs either belongs here and not in a destructor.
  void BeforeDestruction() override;

  // The cast is unchecked. It holds because the collection creates its members as
  // TcxCheckListBoxItem, which Add relies on as well; putting another item class in would break
  // both.
  TcxCheckListBoxItem* GetItem(Integer index) const {
    return static_cast<TcxCheckListBoxItem*>(TCollection::GetItem(index));
  }
  TObject* GetItemObject(Integer index) const { return GetItem(index)->GetItemObject(); }
  TcxCheckListBoxItem* Add() { return static_cast<TcxCheckListBoxItem*>(TCollection::Add()); }
  // Without regard to case; -1 when absent.
  Integer IndexOf(const AnsiString& text) const;
  Integer IndexOfItemObject(TObject* object) const;
  // While locked, item state changes do not rebuild the edit value.
  void LockChanged(Boolean lock, Boolean notify = false);
  // A count and not a flag, so that locks can nest: after two locks and one unlock it is 1, and
  // the collection still counts as locked. Each lock therefore needs its own unlock, also when an
  // exception is thrown in between.
  Boolean IsChangedLocked() const { return FChangedLockCount > 0; }
  TcxCustomInnerCheckListBox* GetCheckListBox() const { return FCheckListBox; }

 protected:
  // By the platform's collection convention a null item means that the collection as a whole
  // changed, as on an insert or delete, and a non-null one that just this item did. Test it before
  // use.
  void Update(TCollectionItem* item) override;

 private:
  // Has no default value, unlike the lock count below, so the constructor must set it.
  TcxCustomInnerCheckListBox* FCheckListBox;
  Integer FChangedLockCount = 0;
};

// ==== Inner check list box =====================================================================

class TcxCustomInnerCheckListBox : public TcxCustomInnerListBox, public IcxMouseTrackingCaller {
  ORV_CLASS(TcxCustomInnerCheckListBox, TcxCustomInnerListBox)
 public:
  using TCreateSignature = void(TComponent* owner);
  // Matches TCreateSignature above, the form in which a class reference creates the list box. A
  // descendant that is to be created through TcxCustomInnerCheckListBoxClass needs a constructor
  // taking the same single owner.
  explicit TcxCustomInnerCheckListBox(TComponent* owner);
  void BeforeDestruction() override;
  ~TcxCustomInnerCheckListBox() override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  // An action nothing else handled: the control's data binding may act on it.
  bool ExecuteAction(TBasicAction* action) override;

  // IcxMouseTrackingCaller.
  void MouseLeave() override;

  TcxCustomCheckListBox* GetCheckListBox() const;
  TcxCheckListBoxItems* GetCheckItems() const { return FItems; }
  void SetCheckItems(TcxCheckListBoxItems* value);
  Boolean GetAllowGrayed() const { return FAllowGrayed; }
  // Only stores the flag. No item state is looked at, so items that are already grayed stay grayed
  // when this is turned off.
  void SetAllowGrayed(Boolean value) { FAllowGrayed = value; }
  Boolean GetAllowDblClickToggle() const { return FAllowDblClickToggle; }
  void SetAllowDblClickToggle(Boolean value) { FAllowDblClickToggle = value; }
  // Created empty on first read.
  TBitmap* GetGlyph();
  void SetGlyph(TBitmap* value);
  // Asks without creating. Use this to find out whether a glyph exists, because GetGlyph would
  // make an empty one, and from then on the answer here would be true.
  Boolean HasGlyph() const { return FGlyph != nullptr; }
  Integer GetGlyphCount() const { return FGlyphCount; }
  void SetGlyphCount(Integer value);
  // The stored metrics, as opposed to GetMetrics, which is the virtual source of them. They are
  // all zero until they are first filled.
  const TcxCheckListBoxMetrics& GetMetricsValue() const { return FMetrics; }
  const TcxClickCheckEvent& GetOnClickCheck() const { return FOnClickCheck; }
  void SetOnClickCheck(const TcxClickCheckEvent& value) { FOnClickCheck = value; }

  // The hot, pressed and captured indexes are positions in the list, not ties to an item, and -1
  // means none. Inserting or deleting items can therefore leave one pointing at a different row.
  Integer GetHotCheckIndex() const { return FHotCheckIndex; }
  Integer GetPressedCheckIndex() const { return FPressedCheckIndex; }
  Integer GetCapturedCheckIndex() const { return FCapturedCheckIndex; }

  // The check rectangle of an item row (empty without checks); `withBorder` inflates it by the
  // border width, as it is drawn.
  TRect GetCheckRect(const TRect& itemRect, Boolean withBorder);
  TRect GetImageRect(const TRect& itemRect);
  // A list read right to left mirrors its rows: the check and image area at the right end, the
  // text right-aligned beside it.
  Boolean IsRightToLeft() const;
  // The item whose (inner) check rectangle holds the point; -1 otherwise.
  Integer GetCheckAt(Integer x, Integer y);
  // The check's inner size and its border width.
  void GetCheckMetrics(TSize& size, Integer& borderWidth);
  // Takes a position in the list, such as the one GetCheckAt returns. That result can be -1, which
  // must be ruled out before it is used as an index.
  void ToggleItem(Integer index);
  // This and EditValueToItemStates are opposite directions of one conversion. Setting item states
  // while the items are unlocked leads back to a rebuild of the edit value, so code that fills
  // states from a value has to hold the lock of LockChanged meanwhile.
  void ItemStatesToEditValue();
  void EditValueToItemStates();
  // The common entry for whatever alters the size of a row: a change inside the glyph bitmap
  // arrives through GlyphChanged, and one in the image list through the control's ImagesChanged.
  void ItemMetricsChanged();
  void InvalidateCheck(Integer index);

  // ---- New virtual operations ----
  virtual Integer GetCheckAreaWidth();
  virtual TcxCheckListBoxMetrics GetMetrics();
  // One height serves all rows, which is why the control's OnMeasureItem is not raised. An
  // override has to return a height that suits the tallest content.
  virtual Integer GetItemHeight();
  virtual void FullRepaint();
  virtual void InvalidateItem(Integer index);
  virtual void DoClickCheck(Integer index, TcxCheckBoxState prevState, TcxCheckBoxState newState);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Click() override;
  void DblClick() override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  bool DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) override;

 private:
  void SetCheckStates(Integer hot, Integer pressed);
  void UpdateCheckStates(TShiftState shift, Integer x, Integer y);
  void UpdateCheckStatesAtCursor();
  // Has the shape of a change event so that the bitmap can call it. Drawing into the existing
  // glyph thus updates the rows without SetGlyph being called again.
  void GlyphChanged(TObject*) { ItemMetricsChanged(); }
  Boolean StartModifyAllowed();

  Boolean FAllowGrayed = false;
  Boolean FAllowDblClickToggle = true;
  Integer FCapturedCheckIndex = -1;
  TcxCheckListBoxItems* FItems = nullptr;
  TBitmap* FGlyph = nullptr;
  Integer FGlyphCount = 6;
  Integer FHotCheckIndex = -1;
  TcxCheckListBoxMetrics FMetrics{};
  // Kept apart from the pressed and captured indexes and, like them, -1 when no check is
  // concerned.
  Integer FMouseDownCheckIndex = -1;
  Boolean FItemWasFullyVisible = false;
  Integer FPressedCheckIndex = -1;
  TcxClickCheckEvent FOnClickCheck;
};

using TcxCustomInnerCheckListBoxClass = orv::ClassOf<TcxCustomInnerCheckListBox>;

// ==== The control ==============================================================================

class TcxCustomCheckListBox : public TcxContainer {
  ORV_CLASS(TcxCustomCheckListBox, TcxContainer)
 public:
  explicit TcxCustomCheckListBox(TComponent* owner);
  void BeforeDestruction() override;
  ~TcxCustomCheckListBox() override;
  void Loaded() override;
  void CreateHandle() override;
  // The platform calls this with the remove operation when a linked component is being freed. A
  // pointer to a component that is not owned, as FImages can be, must be cleared then, or it would
  // dangle.
  void Notification(TComponent* component, TOperation operation) override;
  void Dispatch(TMessage& message) override;
  Boolean IsInternalControl(TControl* control) override;
  // An action nothing else handled: the data binding may act on it.
  bool ExecuteAction(TBasicAction* action) override;
  Boolean IsReadOnly() override;
  void AlignInnerControl() override;
  void RefreshFromData() override;
  void StoreToData() override;

  TcxCustomInnerCheckListBox* GetInnerCheckListBox() const { return Inner(); }
  // The result of Inner() is dropped on purpose: the call is made for its effect, and it has to
  // come before FDataBinding is read. Returning the field alone could give a null pointer.
  TcxCustomDataBinding* GetDataBinding() const {
    Inner();
    return FDataBinding;
  }
  TcxCheckListBoxItems* GetItems() const { return Inner()->GetCheckItems(); }
  void SetItems(TcxCheckListBoxItems* value);
  void ClearItems();
  // The platform list's string count.
  Integer GetItemCount() const;
  Integer ItemAtPos(const TPoint& pos, Boolean existing);
  TRect ItemRect(Integer index);
  Integer CalcFullWidth();
  Integer GetItemIndex();
  void SetItemIndex(Integer value);
  Integer GetTopIndex();
  void SetTopIndex(Integer value);
  Boolean GetSelected(Integer index);
  void SetSelected(Integer index, Boolean value);

  const Variant& GetEditValue() const { return FEditValue; }
  TcxCheckStatesValueFormat GetEditValueFormat() const { return FEditValueFormat; }
  void SetEditValueFormat(TcxCheckStatesValueFormat value);
  // cvfCustom when both conversion events are assigned.
  TcxCheckStatesValueFormat GetEffectiveValueFormat() const;
  // Tells whether the current edit value was built from the item states or was set from outside.
  // SetEditValueField receives this as `fromStates` together with the value, so the two change
  // together.
  Boolean GetEditValueFromStates() const { return FEditValueFromStates; }
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* value);
  TcxCheckListBoxImageLayout GetImageLayout() const { return FImageLayout; }
  void SetImageLayout(TcxCheckListBoxImageLayout value);
  Boolean GetIntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(Boolean value);
  Boolean GetShowChecks() const { return FShowChecks; }
  void SetShowChecks(Boolean value);
  Boolean GetReadOnly() const;
  void SetReadOnly(Boolean value);
  Boolean GetSorted() const;
  void SetSorted(Boolean value);
  Boolean GetNativeCheckStyle() const { return FNativeCheckStyle; }
  TcxEditBorderStyle GetCheckBorderStyle() const { return FCheckBorderStyle; }

  // The properties from here to AutoComplete live in the inner list box. The control forwards
  // reads and writes and keeps no copy, so there is nothing to bring into step, but each call
  // needs the inner list box to exist.
  Boolean GetAllowGrayed() const { return Inner()->GetAllowGrayed(); }
  void SetAllowGrayed(Boolean value) { Inner()->SetAllowGrayed(value); }
  Boolean GetAllowDblClickToggle() const { return Inner()->GetAllowDblClickToggle(); }
  void SetAllowDblClickToggle(Boolean value) { Inner()->SetAllowDblClickToggle(value); }
  TBitmap* GetGlyph() { return Inner()->GetGlyph(); }
  void SetGlyph(TBitmap* value) { Inner()->SetGlyph(value); }
  Integer GetGlyphCount() const { return Inner()->GetGlyphCount(); }
  void SetGlyphCount(Integer value) { Inner()->SetGlyphCount(value); }
  Integer GetColumns() const { return Inner()->GetColumns(); }
  void SetColumns(Integer value) { Inner()->SetColumns(value); }
  Integer GetScrollWidth() { return Inner()->GetScrollWidth(); }
  void SetScrollWidth(Integer value) { Inner()->SetScrollWidth(value); }
  Integer GetTabWidth() const { return Inner()->GetTabWidth(); }
  void SetTabWidth(Integer value) { Inner()->SetTabWidth(value); }
  Boolean GetAutoComplete() const { return Inner()->GetAutoComplete(); }
  void SetAutoComplete(Boolean value) { Inner()->SetAutoComplete(value); }

  const TcxClickCheckEvent& GetOnClickCheck() const { return Inner()->GetOnClickCheck(); }
  void SetOnClickCheck(const TcxClickCheckEvent& value) { Inner()->SetOnClickCheck(value); }
  const TcxCheckStatesToEditValueEvent& GetOnCheckStatesToEditValue() const { return FOnCheckStatesToEditValue; }
  // Not a plain store like the other event setters, since assigning an event can change the
  // effective value format. With one of the two conversion events set the chosen format still
  // applies; with the second one set it becomes cvfCustom, and clearing either one goes back.
  void SetOnCheckStatesToEditValue(const TcxCheckStatesToEditValueEvent& value);
  const TcxEditValueToCheckStatesEvent& GetOnEditValueToCheckStates() const { return FOnEditValueToCheckStates; }
  void SetOnEditValueToCheckStates(const TcxEditValueToCheckStatesEvent& value);
  TDrawItemEvent GetOnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent value) { FOnDrawItem = value; }
  TNotifyEvent GetOnEditValueChanged() const { return FOnEditValueChanged; }
  void SetOnEditValueChanged(TNotifyEvent value) { FOnEditValueChanged = value; }
  // Kept and published; every item has the computed height, so it never fires.
  TMeasureItemEvent GetOnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent value) { FOnMeasureItem = value; }

  // ---- New virtual operations ----
  virtual TcxCustomDataBindingClass GetDataBindingClass();
  virtual void DoEditValueChanged();
  // Lets a descendant supply its own inner list box class. In C++ a virtual call made in this
  // class's constructor does not reach a descendant's override, so the choice takes effect only
  // when this is asked after construction.
  virtual TcxCustomInnerCheckListBoxClass GetInnerCheckListBoxClass();
  virtual void SetEditValue(const Variant& value);
  virtual Boolean IsEditValueValid(const Variant& value, Boolean allowEmpty);
  virtual Integer GetHeightForItemCount(Integer count);
  virtual Integer GetItemWidth(Integer index);

  // Raises when the integer format would have to hold more than 64 items.
  void CheckItemCount();
  // The native check style and the check border style from the look and feel.
  void UpdateCheckStyle();

 protected:
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void DoExit() override;
  // May alter both sizes through the references before they are applied, and returning false
  // refuses the resize.
  bool CanResize(Integer& newWidth, Integer& newHeight) override;
  void LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues) override;
  using TcxContainer::FontChanged;
  // The using declaration above keeps the other inherited FontChanged overloads visible, which
  // this override would otherwise hide by name.
  void FontChanged() override;

 private:
  // Gives the inner list box access to private members here, such as DrawItem and
  // SetEditValueField. A change to one of these can therefore affect that class too.
  friend class TcxCustomInnerCheckListBox;
  void DrawItem(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state);
  // Ignores which item changed, because only the total matters. With the integer format, which is
  // the default, adding a 65th item raises from within this notification.
  void ItemsChanged(TObject* sender, TCollectionItem* item) { CheckItemCount(); }
  void ImagesChanged(TObject*) { Inner()->ItemMetricsChanged(); }
  // Reports through `changed` whether the stored value became a different one, which leaves the
  // notification to the caller.
  void SetEditValueField(const Variant& value, Boolean fromStates, Boolean& changed);
  Integer AdjustedHeight(Integer requested);
  TcxCustomInnerCheckListBox* Inner() const;

  TcxEditBorderStyle FCheckBorderStyle = ebs3D;
  Variant FEditValue;
  TcxCheckStatesValueFormat FEditValueFormat = cvfInteger;
  TCustomImageList* FImages = nullptr;
  // The link through which the image list announces its changes; ImagesChanged has the matching
  // signature.
  TChangeLink* FImagesChangeLink = nullptr;
  TcxCheckListBoxImageLayout FImageLayout = ilBeforeChecks;
  TcxCustomInnerCheckListBox* FInnerCheckListBox = nullptr;
  Boolean FIntegralHeight = false;
  Boolean FIsExitProcessing = false;
  Boolean FEditValueFromStates = false;
  Boolean FStreamedSorted = false;
  Boolean FNativeCheckStyle = false;
  Boolean FShowChecks = true;
  TcxCheckStatesToEditValueEvent FOnCheckStatesToEditValue;
  TDrawItemEvent FOnDrawItem;
  TNotifyEvent FOnEditValueChanged;
  TcxEditValueToCheckStatesEvent FOnEditValueToCheckStates;
  TMeasureItemEvent FOnMeasureItem;
  TcxCustomDataBinding* FDataBinding = nullptr;
};

// Adds no behavior and only takes over the constructors. Code shared by descendants belongs in
// TcxCustomCheckListBox.
class TcxCheckListBox : public TcxCustomCheckListBox {
  ORV_CLASS(TcxCheckListBox, TcxCustomCheckListBox)
 public:
  using TcxCustomCheckListBox::TcxCustomCheckListBox;
};
