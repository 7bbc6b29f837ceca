// Keyboard access to the bars by key tips: short letters shown over the elements of a bar window
// once Alt (or F10) is pressed, which the user types to run or open an element. A menu opened
// by its key tip shows the key tips of its own elements; Escape goes back a level.
//
// The bars show key tips only where the program hands them a key-tip windows manager (the
// object that makes and removes the little windows): SetBarKeyTipWindowsManagerProvider.
// TdxBarKeyTipWindowsManager is a ready one. Without it Alt and F10 only start the keyboard
// navigation of the main menu.
#pragma once

#include <vector>

#include "components/bars/dxBar.h"
#include "components/foundation/cxAccessibility.h"

class TdxBarKeyTipWindow;
class TdxBarCaptionButton;
class TdxBarCaptionButtons;

// ==== The accessibility helper tree ==============================================================

class TdxBarAccessibilityHelper;
class IdxBarKeyTipWindowsManager;
class TdxBarKeyTipData;

// What one element's key tip shows and runs: its text, the point it stands at with its
// alignments (0 the point is the window's left or top edge, 1 its right or bottom edge, 2 its
// centre), whether it shows and may be typed, the screen rectangle its window is kept inside
// (empty: anywhere) and the helper whose ExecuteKeyTip runs the element.
struct TdxBarKeyTipInfo {
  AnsiString KeyTip;
  TPoint BasePoint{};
  Integer HorzAlign = 2;
  Integer VertAlign = 2;
  Boolean Visible = false;
  Boolean Enabled = true;
  TRect Bounds{};
  TdxBarAccessibilityHelper* Executor = nullptr;
};

// What keyboard navigation asks of every object of the helper tree. The helper objects answer
// it; identity comparisons use the base helper.
class IdxBarAccessibilityHelper {
 public:
  virtual ~IdxBarAccessibilityHelper() = default;
  virtual TcxAccessibilityHelper* GetBaseHelper() = 0;
  // The owner object is being destroyed.
  virtual void DetachOwner() = 0;
  // Whether key tips can be shown for the object, and who makes their windows.
  virtual Boolean QueryKeyTipWindowsManager(IdxBarKeyTipWindowsManager*& manager) = 0;
  virtual Boolean AllowsChildNavigation(Word key) = 0;
  virtual TdxBarAccessibilityHelper* GetBarHelper() = 0;
  virtual TdxBarManager* GetOwnerManager() = 0;
  // The object to select when navigation starts here.
  virtual TdxBarAccessibilityHelper* GetDefaultSelection() = 0;
  virtual TdxBarAccessibilityHelper* FindNextInDirection(Integer direction) = 0;
  virtual TdxBarAccessibilityHelper* GetRootHelper() = 0;
  virtual Boolean ProcessNavigationKey(Word& key) = 0;
  virtual Boolean AcceptsNavigationKey(Word key) = 0;
  // Whether the controller's selected object is this one.
  virtual Boolean IsCurrentSelection() = 0;
  virtual TdxBarAccessibilityHelper* FindNextForTab(Boolean backward) = 0;
  virtual void MakeSelected(Boolean setFocus) = 0;
  virtual void ClearSelected(TdxBarAccessibilityHelper* next) = 0;
};
//
// Every navigable object of the bars (dock site, toolbar, menu, item control) has a helper that
// gives it a place in one tree (parent, children), answers the platform's accessibility bridge
// (window, screen rectangle, visibility, selectability) and the key tips (their texts, which
// objects contain them). A helper is made on first use and freed once its owner is gone.

class TdxBarAccessibilityHelper : public TcxAccessibilityHelper, public IdxBarAccessibilityHelper {
  ORV_CLASS(TdxBarAccessibilityHelper, TcxAccessibilityHelper)
 public:
  explicit TdxBarAccessibilityHelper(TObject* owner) : TcxAccessibilityHelper(owner) {}
  ~TdxBarAccessibilityHelper() override;
  TcxAccessibilityHelper* GetBaseHelper() override { return this; }
  TdxBarAccessibilityHelper* GetBarHelper() override { return this; }
  void DetachOwner() override { TcxAccessibilityHelper::DetachOwner(); }
  // The key-tip parent answers; an object without one shows no key tips.
  Boolean QueryKeyTipWindowsManager(IdxBarKeyTipWindowsManager*& manager) override;
  // The bar manager of the object; raises EdxException where a kind does not answer.
  TdxBarManager* GetOwnerManager() override;
  // Raises EdxException where a kind does not answer (toolbars do).
  TdxBarAccessibilityHelper* GetDefaultSelection() override;
  Boolean IsCurrentSelection() override;
  // Whether the key may move the selection among this object's children.
  Boolean AllowsChildNavigation(Word key) override { return true; }
  // The key tip set on the element, and the one used when none is set.
  virtual AnsiString GetAssignedKeyTip() { return AnsiString(); }
  virtual AnsiString GetDefaultKeyTipText() { return AnsiString(); }
  // The assigned key tip, else the default; at most 3 characters.
  AnsiString GetKeyTipText();
  // The object whose key tips lead to this one's (its parent unless a kind says otherwise).
  virtual TdxBarAccessibilityHelper* GetKeyTipParent();
  virtual Boolean IsKeyTipContainer() { return CanBeSelected(); }
  // When visible: each selectable child adds itself, any other child collects its children's.
  virtual void CollectChildKeyTips(std::vector<TdxBarAccessibilityHelper*>& list);
  // The element's key tip: its text (upper case not yet), whether it shows, and this helper to
  // run it; the kinds add where it stands and whether it may be typed.
  virtual void GetKeyTipInfo(TdxBarKeyTipInfo& info);
  TdxBarKeyTipData* CreateKeyTipData();
  // The first key-tip parent upward that is a key-tip container (nil: none).
  TdxBarAccessibilityHelper* GetKeyTipContainerParent();
  // Escape while this container's key tips show: the container above shows its key tips and
  // this object becomes selected; at the top the keyboard navigation ends.
  virtual void LeaveKeyTipContainer();
  TdxBarAccessibilityHelper* GetNavigationChild(Integer index);
  Integer GetNavigationChildCount() { return GetChildHelperCount(); }
  Integer GetNavigationChildIndex(TdxBarAccessibilityHelper* child) { return GetChildHelperIndex(child); }
  TdxBarAccessibilityHelper* GetBarParent();
  // The next selectable object in tree order for Tab (Shift+Tab: `backward`), wrapping at the
  // root; nil when the tree has none.
  TdxBarAccessibilityHelper* FindNextForTab(Boolean backward) override;
  // The first selectable visible object of the subtree, depth first (itself when selectable).
  TdxBarAccessibilityHelper* FindFirstSelectable();
  // The top of this helper's tree.
  TdxBarAccessibilityHelper* GetRootHelper() override;
  // The object an arrow key moves to (direction 0 left, 1 up, 2 right, 3 down; the arrow key
  // minus VK_LEFT): the nearest selectable object of the whole tree in that direction, wrapping
  // to the far end of the row for left and right; nil when there is none.
  TdxBarAccessibilityHelper* FindNextInDirection(Integer direction) override;
  // Becomes the controller's selected object (its parent the selected parent); `setFocus` when
  // the keyboard focus should follow (Tab).
  void MakeSelected(Boolean setFocus) override;
  // Stops being the selected object; `next` is the object selected instead (nil when none).
  void ClearSelected(TdxBarAccessibilityHelper* next) override;
  // Whether the object wants the key while it is selected, and lets it handle the key itself
  // (True: handled).
  Boolean AcceptsNavigationKey(Word key) override { return false; }
  Boolean ProcessNavigationKey(Word& key) override { return false; }
  // Runs the element whose key tip was typed (nothing here).
  virtual void ExecuteKeyTip() {}
  // Every visible selectable helper of this subtree except `exclude` that lies in the direction
  // from `source` and overlaps it across the direction.
  void CollectNavigationCandidates(TdxBarAccessibilityHelper* exclude, const TRect& source, Integer direction,
                                   std::vector<TdxBarAccessibilityHelper*>& list);

 protected:
  TdxBarAccessibilityHelper* FindNextSelectable(Integer index, Boolean backward);
  TdxBarAccessibilityHelper* FindSelectableInSubtree(Boolean backward);
};

// A dock site: the bar windows of all its rows, row by row.
class TdxDockControlAccessibilityHelper : public TdxBarAccessibilityHelper {
  ORV_CLASS(TdxDockControlAccessibilityHelper, TdxBarAccessibilityHelper)
 public:
  explicit TdxDockControlAccessibilityHelper(TObject* owner) : TdxBarAccessibilityHelper(owner) {}
  TdxDockControl* GetDockControl() const;
  TdxBarManager* GetOwnerManager() override;
  TcxAccessibilityHelper* ChildHelperAt(Integer index) override;
  Integer ChildCount() override;
  Integer IndexOfChild(TcxAccessibilityHelper* child) override;
  HWND OwnerWindow() override;
  void QueryScreenRect(Integer index, TRect& rect) override;
  Integer QueryState(Integer index) override;
};

// A bar window: the item controls it shows, in view order.
class TCustomdxBarControlAccessibilityHelper : public TdxBarAccessibilityHelper {
  ORV_CLASS(TCustomdxBarControlAccessibilityHelper, TdxBarAccessibilityHelper)
 public:
  explicit TCustomdxBarControlAccessibilityHelper(TObject* owner) : TdxBarAccessibilityHelper(owner) {}
  TCustomdxBarControl* GetBarWindow() const;
  TdxBarManager* GetOwnerManager() override;
  // False while the selected item is an edit holding the keyboard focus (it keeps its keys).
  Boolean AllowsChildNavigation(Word key) override;
  TcxAccessibilityHelper* ChildHelperAt(Integer index) override;
  Integer ChildCount() override;
  Integer IndexOfChild(TcxAccessibilityHelper* child) override;
  HWND OwnerWindow() override;
  void QueryScreenRect(Integer index, TRect& rect) override;
  Integer QueryState(Integer index) override;
  virtual Boolean HidesItems() { return false; }
  // The helper of the bar window that shows the items this window cannot show (none of the
  // windows here has one: it raises EdxException).
  virtual TCustomdxBarControlAccessibilityHelper* GetNextBarHelper();
  // Selects one of the window's items for the keyboard: an active window selects it, any other
  // is activated with it selected.
  virtual void SelectItem(TdxBarItemControl* control);
  // Whether the window keeps its item selection while `next` takes the selection (next is one of
  // its own items).
  virtual Boolean SharesItemSelection(TdxBarAccessibilityHelper* next);
  // Where an item's key tip stands (screen) and its alignments: the middle of the item.
  virtual void GetKeyTipPosition(TdxBarItemControl* control, TPoint& point, Integer& horzAlign, Integer& vertAlign);
  // The screen rectangle an item's key tip is kept inside (empty: none).
  virtual TRect GetKeyTipBounds(TdxBarItemControl* control) { return TRect{}; }
  // The object an arrow key moves to from one of this window's items: the nearest selectable
  // object of this window in the direction, without wrapping.
  virtual TdxBarAccessibilityHelper* FindNextItemInDirection(TdxBarAccessibilityHelper* item, Integer direction);
  // The window's item selection ends (another window's object was selected): an active window
  // is left, any other selects no item.
  virtual void DropItemSelection();
  // A key for the window's items goes to the window's own key handling (it moves the selection,
  // opens, clicks, closes); always handled.
  Boolean ProcessNavigationKey(Word& key) override;
  // The top of the key tips (a toolbar): they go and the window is left as by Escape.
  void LeaveKeyTipContainer() override;
};

class TdxBarControlMarkAccessibilityHelper;
class TdxBarCaptionButtonsAccessibilityHelper;

// A toolbar: under its dock site's helper while docked. Its children are its items, then its
// "More Buttons" mark, then its bar's caption buttons.
class TdxBarControlAccessibilityHelper : public TCustomdxBarControlAccessibilityHelper {
  ORV_CLASS(TdxBarControlAccessibilityHelper, TCustomdxBarControlAccessibilityHelper)
 public:
  explicit TdxBarControlAccessibilityHelper(TObject* owner) : TCustomdxBarControlAccessibilityHelper(owner) {}
  ~TdxBarControlAccessibilityHelper() override;
  void DetachOwner() override;
  TdxBarControl* GetToolbar() const;
  TcxAccessibilityHelper* ChildHelperAt(Integer index) override;
  Integer ChildCount() override;
  Integer IndexOfChild(TcxAccessibilityHelper* child) override;
  // Its parts (mark, caption buttons) share the window's keyboard selection with its items.
  Boolean SharesItemSelection(TdxBarAccessibilityHelper* next) override;
  TdxBarControlMarkAccessibilityHelper* GetMarkHelper();
  // Nil while the bar has no caption buttons.
  TdxBarCaptionButtonsAccessibilityHelper* GetCaptionButtonsHelper();
  TcxAccessibilityHelper* GetParentHelper() override;
  // Navigation starting at a toolbar selects the toolbar itself (its first item).
  TdxBarAccessibilityHelper* GetDefaultSelection() override { return this; }
  // Left and right step to the previous and next selectable item, disabled or not (round at the
  // ends; on a vertical toolbar too, where the items stand one under the other); up and down
  // reach the nearest object of the whole tree, which may lie on another toolbar.
  TdxBarAccessibilityHelper* FindNextItemInDirection(TdxBarAccessibilityHelper* item, Integer direction) override;
  // Selecting the toolbar itself activates its window on its first item; clearing it closes it.
  void MakeSelected(Boolean setFocus) override;
  void ClearSelected(TdxBarAccessibilityHelper* next) override;
  // Where the key tips of the bar's caption buttons stand across the bar: the middle of the
  // buttons' row (screen), centred on it.
  void GetCaptionButtonKeyTipPlace(TdxBarCaptionButtonsAccessibilityHelper* buttons, Integer& position,
                                   Integer& alignment);

 private:
  TdxBarControlMarkAccessibilityHelper* FMarkHelper = nullptr;
  TdxBarCaptionButtonsAccessibilityHelper* FCaptionButtonsHelper = nullptr;
};

// The parts of a toolbar that are no item controls (its mark, its caption buttons) belong to
// the toolbar's helper, which makes them and frees them; they leave the keyboard's selection
// in the toolbar window, which stays active without a selected item while they are selected.
class TdxBarToolbarPartAccessibilityHelper : public TdxBarAccessibilityHelper {
  ORV_CLASS(TdxBarToolbarPartAccessibilityHelper, TdxBarAccessibilityHelper)
 public:
  TdxBarToolbarPartAccessibilityHelper(TObject* owner, TdxBarControlAccessibilityHelper* toolbarHelper)
      : TdxBarAccessibilityHelper(owner), FToolbarHelper(toolbarHelper) {}
  TdxBarControlAccessibilityHelper* GetToolbarHelper() const { return FToolbarHelper; }
  TdxBarControl* GetToolbar() const;
  TdxBarManager* GetOwnerManager() override;
  HWND OwnerWindow() override;
  // Selectable exactly while visible.
  Boolean QuerySelectable() override { return IsVisible(); }
  // The toolbar window stays active and drops its item selection.
  void MakeSelected(Boolean setFocus) override;

 protected:
  // A rectangle of the toolbar's window coordinates on the screen.
  TRect WindowToScreen(const TRect& rect);
  // The toolbar's own state flags (invisible while it is hidden).
  Integer ToolbarState();

 private:
  TdxBarControlAccessibilityHelper* FToolbarHelper;
};

// The toolbar's "More Buttons" mark: visible while the toolbar shows it; Enter and Space open
// its popup. It shows hot while selected.
class TdxBarControlMarkAccessibilityHelper : public TdxBarToolbarPartAccessibilityHelper {
  ORV_CLASS(TdxBarControlMarkAccessibilityHelper, TdxBarToolbarPartAccessibilityHelper)
 public:
  using TdxBarToolbarPartAccessibilityHelper::TdxBarToolbarPartAccessibilityHelper;
  TcxAccessibilityHelper* GetParentHelper() override { return GetToolbarHelper(); }
  void QueryScreenRect(Integer index, TRect& rect) override;
  Integer QueryState(Integer index) override;
  AnsiString QueryName(Integer index) override;
  Boolean AcceptsNavigationKey(Word key) override;
  Boolean ProcessNavigationKey(Word& key) override;
  void MakeSelected(Boolean setFocus) override;
  void ClearSelected(TdxBarAccessibilityHelper* next) override;
};

class TdxBarCaptionButtonAccessibilityHelper;

// The caption buttons of the toolbar's bar: the buttons in reverse order (the last one first).
class TdxBarCaptionButtonsAccessibilityHelper : public TdxBarToolbarPartAccessibilityHelper {
  ORV_CLASS(TdxBarCaptionButtonsAccessibilityHelper, TdxBarToolbarPartAccessibilityHelper)
 public:
  using TdxBarToolbarPartAccessibilityHelper::TdxBarToolbarPartAccessibilityHelper;
  ~TdxBarCaptionButtonsAccessibilityHelper() override;
  void DetachOwner() override;
  // The bar's buttons (nil once the bar has none).
  TdxBarCaptionButtons* GetCaptionButtons();
  TcxAccessibilityHelper* GetParentHelper() override { return GetToolbarHelper(); }
  TcxAccessibilityHelper* ChildHelperAt(Integer index) override;
  Integer ChildCount() override;
  Integer IndexOfChild(TcxAccessibilityHelper* child) override;
  // The group itself is no stop of the keyboard; its buttons are.
  Boolean QuerySelectable() override { return false; }
  void QueryScreenRect(Integer index, TRect& rect) override;
  Integer QueryState(Integer index) override;
  // Every button takes its look from the pointer again (a button the keyboard lit goes back).
  void ClearSelected(TdxBarAccessibilityHelper* next) override;
  void UpdateButtonStates();

 private:
  // The helpers of the buttons, made on first use; those of buttons gone are freed on the way.
  void PurgeButtonHelpers();
  std::vector<TdxBarCaptionButtonAccessibilityHelper*> FButtonHelpers;
};

// One caption button: Enter and Space click it, Escape ends the keyboard's selection.
class TdxBarCaptionButtonAccessibilityHelper : public TdxBarToolbarPartAccessibilityHelper {
  ORV_CLASS(TdxBarCaptionButtonAccessibilityHelper, TdxBarToolbarPartAccessibilityHelper)
 public:
  TdxBarCaptionButtonAccessibilityHelper(TdxBarCaptionButton* button, TdxBarCaptionButtonsAccessibilityHelper* parent);
  // The button (nil once it has left its collection).
  TdxBarCaptionButton* GetButton();
  TcxAccessibilityHelper* GetParentHelper() override { return FParent; }
  void QueryScreenRect(Integer index, TRect& rect) override;
  Integer QueryState(Integer index) override;
  AnsiString QueryName(Integer index) override;
  Boolean AcceptsNavigationKey(Word key) override;
  Boolean ProcessNavigationKey(Word& key) override;
  void MakeSelected(Boolean setFocus) override;
  void ClearSelected(TdxBarAccessibilityHelper* next) override;
  AnsiString GetAssignedKeyTip() override;
  AnsiString GetDefaultKeyTipText() override { return "Y"; }
  // Over the middle of the button, as the toolbar places its caption buttons' key tips; typed
  // only while the button is enabled.
  void GetKeyTipInfo(TdxBarKeyTipInfo& info) override;
  // The keyboard's work on the bars ends and the button is clicked.
  void ExecuteKeyTip() override;

 private:
  // Ends the keyboard's selection of the button (and of its toolbar), then clicks it when asked
  // and it is enabled.
  void Leave(Boolean click);
  TdxBarCaptionButtonsAccessibilityHelper* FParent;
};

// A menu: a tree of its own, whose key tips lead from the item that opened it.
class TdxBarSubMenuControlAccessibilityHelper : public TCustomdxBarControlAccessibilityHelper {
  ORV_CLASS(TdxBarSubMenuControlAccessibilityHelper, TCustomdxBarControlAccessibilityHelper)
 public:
  explicit TdxBarSubMenuControlAccessibilityHelper(TObject* owner)
      : TCustomdxBarControlAccessibilityHelper(owner) {}
  TdxBarAccessibilityHelper* GetKeyTipParent() override;
  Boolean IsKeyTipContainer() override { return true; }
  // Escape: the menu closes and the key tips go back to the window that opened it.
  void LeaveKeyTipContainer() override;
  // Over the glyph column, in the item's middle.
  void GetKeyTipPosition(TdxBarItemControl* control, TPoint& point, Integer& horzAlign, Integer& vertAlign) override;
  // Up or Down (Tab counts as Down, Shift+Tab as Up): the selection steps from the selected
  // item to the next shown one in that direction that takes it (a disabled one too), round at
  // the ends; with none selected, to the first.
  void MoveVertically(Boolean up, Boolean byTab);
  // Left or Right: Left in a menu opened from a menu closes this menu; otherwise the menu bar
  // that opened the chain moves to its previous or next item and opens its menu (Left on a
  // vertical bar closes this menu).
  void MoveHorizontally(Boolean left);
  // The link next to `link` (the first without one) in the direction whose item can be selected.
  TdxBarItemLink* GetNextLink(TdxBarItemLink* link, Boolean forward);
};

// An item control: selectable while shown and accepting the selection.
class TdxBarItemControlAccessibilityHelper : public TdxBarAccessibilityHelper {
  ORV_CLASS(TdxBarItemControlAccessibilityHelper, TdxBarAccessibilityHelper)
 public:
  explicit TdxBarItemControlAccessibilityHelper(TObject* owner) : TdxBarAccessibilityHelper(owner) {}
  TdxBarItemControl* GetItemControl() const;
  TdxBarManager* GetOwnerManager() override;
  TcxAccessibilityHelper* GetParentHelper() override;
  HWND OwnerWindow() override;
  void QueryScreenRect(Integer index, TRect& rect) override;
  Integer QueryState(Integer index) override;
  Boolean QuerySelectable() override;
  // The item's KeyTip.
  AnsiString GetAssignedKeyTip() override;
  // The letter of a Ctrl+letter shortcut, else the caption's accelerator in upper case, else "Y".
  AnsiString GetDefaultKeyTipText() override;
  // Asks the bar window (its helper's FindNextItemInDirection).
  TdxBarAccessibilityHelper* FindNextInDirection(Integer direction) override;
  // Selects the item in its window, activating the window when it is not active; an edit or
  // combo takes the keyboard focus when `setFocus`.
  void MakeSelected(Boolean setFocus) override;
  // The window drops its selection unless `next` is another item of the same window.
  void ClearSelected(TdxBarAccessibilityHelper* next) override;
  // Whether typing the item's key tip opens something (a drop-down or a menu).
  virtual Boolean CanDropDown() { return false; }
  // The item is selected and clicked in its window.
  void ExecuteKeyTip() override;
  // Placed by its bar window, typed only while the item is enabled.
  void GetKeyTipInfo(TdxBarKeyTipInfo& info) override;
  // Items leave their keys to the bar window that has the keyboard.
  Boolean ProcessNavigationKey(Word& key) override;
};

// Items that press like buttons: typing the key tip of one that drops down opens it (and the key
// tips move to what opened); any other is clicked.
class TdxBarButtonLikeControlAccessibilityHelper : public TdxBarItemControlAccessibilityHelper {
  ORV_CLASS(TdxBarButtonLikeControlAccessibilityHelper, TdxBarItemControlAccessibilityHelper)
 public:
  using TdxBarItemControlAccessibilityHelper::TdxBarItemControlAccessibilityHelper;
  Boolean CanDropDown() override { return IsDropDownStyle(); }
  void ExecuteKeyTip() override;
  // The item is selected and clicked, as Enter runs it.
  virtual void ExecuteClick();
  virtual Boolean IsDropDownStyle() { return false; }
  // Opens the drop-down as the keyboard does; whether it is open.
  virtual Boolean DropDown() { return false; }
};

// A button: drops down when its style is a drop-down one.
class TdxBarButtonControlAccessibilityHelper : public TdxBarButtonLikeControlAccessibilityHelper {
  ORV_CLASS(TdxBarButtonControlAccessibilityHelper, TdxBarButtonLikeControlAccessibilityHelper)
 public:
  using TdxBarButtonLikeControlAccessibilityHelper::TdxBarButtonLikeControlAccessibilityHelper;
  Boolean IsDropDownStyle() override;
  Boolean DropDown() override;
};

// A sub item: always opens its menu.
class TdxBarSubItemControlAccessibilityHelper : public TdxBarButtonLikeControlAccessibilityHelper {
  ORV_CLASS(TdxBarSubItemControlAccessibilityHelper, TdxBarButtonLikeControlAccessibilityHelper)
 public:
  using TdxBarButtonLikeControlAccessibilityHelper::TdxBarButtonLikeControlAccessibilityHelper;
  Boolean IsDropDownStyle() override { return true; }
  Boolean DropDown() override;
};

// An edit or combo: typing its key tip puts the keyboard into it.
class TdxBarWinControlAccessibilityHelper : public TdxBarItemControlAccessibilityHelper {
  ORV_CLASS(TdxBarWinControlAccessibilityHelper, TdxBarItemControlAccessibilityHelper)
 public:
  using TdxBarItemControlAccessibilityHelper::TdxBarItemControlAccessibilityHelper;
  Boolean CanDropDown() override { return true; }
};

// The helper of a bar object (dock site, bar window, item control), made on first use; nil for
// other objects. Helpers of objects that are gone are freed on the way.
TdxBarAccessibilityHelper* GetBarAccessibilityHelper(TObject* owner);
// Frees the helper of an owner that is going (objects that are no components tell it so
// themselves); nothing when it has none.
void ReleaseBarAccessibilityHelper(TObject* owner);
// Kinds of objects of other units make their own helpers: a factory answers nil for owners it
// does not know and is asked before the kinds above. Registering twice is harmless.
using TdxBarAccessibilityHelperFactory = TdxBarAccessibilityHelper* (*)(TObject* owner);
void RegisterBarAccessibilityHelperFactory(TdxBarAccessibilityHelperFactory factory);

// Makes, places and removes key-tip windows. Alignments: 0 the point is the window's left
// (top) edge, 1 its right (bottom) edge, 2 its centre.
class IdxBarKeyTipWindowsManager {
 public:
  virtual ~IdxBarKeyTipWindowsManager() = default;
  virtual TdxBarKeyTipWindow* Add(const AnsiString& caption, const TPoint& basePoint, Integer horzAlign,
                                  Integer vertAlign, Boolean enabled) = 0;
  virtual void Delete(TdxBarKeyTipWindow* window) = 0;
  // Every window of one showing has been added or shown.
  virtual void UpdateComplete() {}
};

// The little window of one key tip: its text framed on the hint colours, never activated.
class TdxBarKeyTipWindow : public TCustomControl {
  ORV_CLASS(TdxBarKeyTipWindow, TCustomControl)
 public:
  explicit TdxBarKeyTipWindow(TComponent* owner);
  const AnsiString& GetText() const { return FText; }
  Boolean GetEnabled() const { return FTipEnabled; }
  // Places the window for its text at the point with the alignments and shows it.
  void ShowAt(const AnsiString& text, const TPoint& basePoint, Integer horzAlign, Integer vertAlign, Boolean enabled);

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void WndProc(TMessage& message) override;

 private:
  AnsiString FText;
  Boolean FTipEnabled = true;
};

// The ready key-tip windows manager: one window per key tip, freed when deleted.
class TdxBarKeyTipWindowsManager : public IdxBarKeyTipWindowsManager {
 public:
  ~TdxBarKeyTipWindowsManager() override;
  TdxBarKeyTipWindow* Add(const AnsiString& caption, const TPoint& basePoint, Integer horzAlign, Integer vertAlign,
                          Boolean enabled) override;
  void Delete(TdxBarKeyTipWindow* window) override;
  Integer GetWindowCount() const { return Integer(FWindows.size()); }
  TdxBarKeyTipWindow* GetWindow(Integer index) const { return FWindows.at(size_t(index)); }

 private:
  std::vector<TdxBarKeyTipWindow*> FWindows;
};

// The manager whose key tips a program shows, asked for the manager of the focused form (nil:
// no key tips).
using TdxBarKeyTipWindowsManagerProvider = IdxBarKeyTipWindowsManager* (*)(TdxBarManager* manager);
void SetBarKeyTipWindowsManagerProvider(TdxBarKeyTipWindowsManagerProvider provider);
// The key-tip windows manager the program hands the bars of `manager` (nil: they show no key tips).
IdxBarKeyTipWindowsManager* QueryBarKeyTipWindowsManager(TdxBarManager* manager);
// The top of the key tips of a manager's form: the helper of its main menu's window (nil without
// one).
TdxBarAccessibilityHelper* FindRootAccessibilityHelper(TdxBarManager* manager);

// One key tip of a showing: its text, where it stands and the element it runs.
class TdxBarKeyTipData : public TObject {
  ORV_CLASS(TdxBarKeyTipData, TObject)
 public:
  explicit TdxBarKeyTipData(const TdxBarKeyTipInfo& info);
  ~TdxBarKeyTipData() override;
  AnsiString KeyTip;
  TPoint BasePoint{};
  Integer HorzAlign = 2;
  Integer VertAlign = 2;
  Boolean Visible = true;
  Boolean Enabled = true;
  // Screen rectangle the key tip's window is kept inside (empty: anywhere).
  TRect Bounds{};
  TdxBarKeyTipWindow* Window = nullptr;
  // The helper that runs the element, nil once it or its element is gone.
  TdxBarAccessibilityHelper* GetExecutor() const;
  // The element when it is an item control (nil otherwise or once it is gone).
  TdxBarItemControl* GetControl() const;

 private:
  TcxObjectLink* FExecutorLink;
};

// The key tips shown now: the helper whose elements show them (nil: none shown), the manager
// whose key-tip windows they are, the text typed so far (upper case) and the tips themselves.
struct TdxBarKeyTipsShowingState {
  TdxBarAccessibilityHelper* Container = nullptr;
  TcxObjectLink* ContainerLink = nullptr;
  TdxBarManager* Manager = nullptr;
  AnsiString Typed;
  std::vector<TdxBarKeyTipData*> KeyTips;
};

// The program's one keyboard-navigation controller: the wait for key tips after Alt, the key
// tips shown for a container and the text typed so far, the keyboard's selected object in the
// helper tree, and the keys that move it or run what it stands on.
class TdxBarNavigationController : public TObject {
  ORV_CLASS(TdxBarNavigationController, TObject)
 public:
  TdxBarNavigationController() = default;
  ~TdxBarNavigationController() override;

  // Alt (or F10) went down: key tips follow after 500 ms while it is held, or at once when it
  // comes up alone. Raises EdxException for a second root while a wait runs.
  void BeginKeyTipsWait(TdxBarManager* root);
  // Ends the wait; shows the root's key tips when asked.
  void EndKeyTipsWait(Boolean show);
  // A wait whose manager is gone has ended.
  Boolean IsWaitingForKeyTips() const { return FWaitingRoot && FWaitingRootLink && FWaitingRootLink->Ref; }
  Boolean IsShowingKeyTips() const { return FKeyTips.Container != nullptr; }
  // Shows the key tips of the container's elements whose text starts with `typed` (nil hides);
  // a bar window stands for its helper.
  void ShowKeyTips(TdxBarAccessibilityHelper* container, const AnsiString& typed = AnsiString());
  void ShowKeyTips(TCustomdxBarControl* container, const AnsiString& typed = AnsiString());
  void HideKeyTips();
  // The items of a bar window were made anew: when its key tips show, they are collected again
  // from the items now there (the text typed so far kept).
  void ItemControlsRecreated(TCustomdxBarControl* window);
  TdxBarAccessibilityHelper* GetKeyTipsContainer() const { return FKeyTips.Container; }
  const AnsiString& GetTypedKeyTip() const { return FKeyTips.Typed; }
  Integer GetKeyTipCount() const { return Integer(FKeyTips.KeyTips.size()); }
  TdxBarKeyTipData* GetKeyTip(Integer index) const { return FKeyTips.KeyTips.at(size_t(index)); }
  // Whether the keyboard hook hands the key to the controller: a key that moves the keyboard's
  // selection (or one its selected object takes) among the children of a selected parent that
  // allows it, or, while key tips show, Escape and the keys that type key tips.
  Boolean WantsKey(Word key, TShiftState shift);
  // Whether the key counts for navigation: the arrows and Tab (without Ctrl); with no bar window
  // active also Alt, and F10 where the manager uses it for the menu; besides those, a key the
  // selected object (else the selected parent) accepts.
  Boolean WantsNavigationKey(Word key);
  // A key the controller took (`object` and `parent` default to the keyboard's selection): it
  // types a key tip; Escape steps back out of the key tips; the selected object handles it; or
  // it moves the selection (the first object, the next for Tab, the nearest for an arrow).
  void ProcessKey(Word key, TShiftState shift, TdxBarAccessibilityHelper* object = nullptr,
                  TdxBarAccessibilityHelper* parent = nullptr);
  // A key typed into the key tips: runs the element whose key tip it completes, or narrows the
  // key tips to those that start with the text typed; a key of no key tip only beeps.
  void ApplyKeyTipKey(Word key, TShiftState shift);
  // A bar window goes: its key tips go with it.
  void ForgetObject(TCustomdxBarControl* control);
  // A helper goes: it no longer stays the selected object or parent, nor shows key tips.
  void ForgetHelper(TdxBarAccessibilityHelper* helper);

  // ---- The navigation half: Alt or F10 released alone starts keyboard navigation at the root
  // object's default selection (the main menu's first item); a mouse press, an element run or
  // Escape at the top end it.
  void StartNavigation(TdxBarAccessibilityHelper* root);
  void EndKeyboardNavigation();
  // The mouse hook leaves the mode without touching the selection.
  void LeaveNavigationMode() { FNavigationMode = false; }
  // Navigation runs while its mode is on and a bar window is active.
  Boolean IsNavigationMode();
  // Whether the keyboard drives this bar window (it ignores the pointer's hovering then).
  Boolean IsKeyboardNavigatedBar(TCustomdxBarControl* barControl);

  // Keyboard navigation through the helper tree. The selected object and its parent as the
  // helpers last made them (MakeSelected / ClearSelected).
  TdxBarAccessibilityHelper* GetSelectedObject() const { return FSelected; }
  TdxBarAccessibilityHelper* GetSelectedParent() const { return FSelectedParent; }
  void SetSelection(TdxBarAccessibilityHelper* object, TdxBarAccessibilityHelper* parent);
  // The window the keyboard works in: the active bar window while it is enabled and not
  // customized (nil: none).
  TCustomdxBarControl* GetNavigationBarWindow();
  // The keyboard's selection as the keys see it: the helper of the navigation window's selected
  // item, else the selected object while that window has one (its mark, a caption button); and
  // the navigation window's helper as the parent. Nil without a navigation window.
  TdxBarAccessibilityHelper* GetNavigationObject();
  TdxBarAccessibilityHelper* GetNavigationParent();
  // An arrow key or Tab from `object` (nil: nothing selected) among the objects of `parent`'s
  // tree: without object the first selectable object of the parent's tree, Tab and Shift+Tab
  // the next in tree order, arrows the next in their direction. Answers whether the key was an
  // arrow or Tab (it is then used even when nothing lies that way).
  Boolean NavigateByKey(Word key, TShiftState shift, TdxBarAccessibilityHelper* object,
                        TdxBarAccessibilityHelper* parent);
  // The old object (default: the selected one) is cleared for the new one, which is then
  // selected; nothing happens without a new object.
  void MoveSelection(Boolean setFocus, TdxBarAccessibilityHelper* newObject, TdxBarAccessibilityHelper* oldObject);

  // Gives repeated texts numbers (F1, F2, ...; A01 .. A12 for twelve) and a text that starts
  // another its own "1", until no text can be mistaken for another.
  static void MakeKeyTipsUnique(std::vector<AnsiString>& texts);
  // The text of an element as its accessibility helper gives it, in upper case.
  static AnsiString GetKeyTipText(TdxBarItemControl* control);

 private:
  void CollectKeyTips(TdxBarAccessibilityHelper* container);
  // Whether the key tips collected for the container leave nothing to type over a window without
  // the keyboard (then none show).
  Boolean HasNoKeyTipToType();
  void RefreshKeyTipWindows();
  void ClearKeyTips();
  // The key tip the typed text plus the key's character selects: `matched` when some text
  // starts with it, the data when one equals it and is enabled.
  TdxBarKeyTipData* MatchKeyTipKey(Word key, Boolean& matched, AnsiString& typed);
  void ExecuteKeyTip(TdxBarKeyTipData* data);
  // A key typed while the key tips wait (the menu key still held): it types into the key tips of
  // the waiting root, collected for the moment without showing them.
  void ApplyWaitingKeyTipKey(Word key);
  void WaitTimer(TObject* sender);
  IdxBarKeyTipWindowsManager* WindowsManager() const;

  // Forgets a waiting root that is gone (its timer stops).
  void DropGoneWaitingRoot();
  TdxBarManager* FWaitingRoot = nullptr;
  // Tells whether the waiting root is still alive.
  TcxObjectLink* FWaitingRootLink = nullptr;
  TcxTimer* FWaitTimer = nullptr;
  TdxBarKeyTipsShowingState FKeyTips;
  // Set while ProcessKey runs: a key of no key tip beeps.
  Boolean FKeyHandling = false;
  TdxBarAccessibilityHelper* FSelected = nullptr;
  TdxBarAccessibilityHelper* FSelectedParent = nullptr;
  Boolean FNavigationMode = false;
};

TdxBarNavigationController* GetBarNavigationController();
// Hooks the controller into the bars' keyboard services (once; the bar windows call it).
void InstallBarKeyTipServices();
