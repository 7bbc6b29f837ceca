// The one object of the process that builds and shows the bars' customizing menus: their
// entries are temporary items it owns (kept out of every list of commands), made again each
// time a menu opens. The toolbars menu lists the toolbars a user may show or hide, and
// "&Customize..." where the manager allows customizing.
#pragma once

#include <vector>

#include "components/bars/dxBar.h"

class TComponentList;
class TcxRegisteredClassList;

// A menu window that owns its links.
class TdxBarInternalSubMenuControl : public TdxBarSubMenuControl {
  ORV_CLASS(TdxBarInternalSubMenuControl, TdxBarSubMenuControl)
 public:
  explicit TdxBarInternalSubMenuControl(TComponent* owner);
  ~TdxBarInternalSubMenuControl() override;
  void BeforeDestruction() override;
  TdxBarItemLinks* GetOwnLinks() const { return FOwnLinks; }
  // Its entries run when clicked, customizing or not.
  Boolean InCustomizingMode() override { return false; }
  // A chain of its own: the window it was opened from takes no mouse input meanwhile.
  Boolean IsInPopupChain() override { return true; }

 private:
  TdxBarItemLinks* FOwnLinks = nullptr;
  // The manager its own links name, when it has one.
  TcxObjectLink* FBarManagerLink = nullptr;
};

// The toolbars menu of a dock site or a toolbar.
class TdxBarToolbarsPopup : public TdxBarInternalSubMenuControl {
  ORV_CLASS(TdxBarToolbarsPopup, TdxBarInternalSubMenuControl)
 public:
  using TdxBarInternalSubMenuControl::TdxBarInternalSubMenuControl;
};

// The menu of a link while bars are customized.
class TdxBarCustomizingPopup : public TdxBarInternalSubMenuControl {
  ORV_CLASS(TdxBarCustomizingPopup, TdxBarInternalSubMenuControl)
 public:
  using TdxBarInternalSubMenuControl::TdxBarInternalSubMenuControl;
  ~TdxBarCustomizingPopup() override;
  // The window the menu customizes: it owns the menu's window and lends it its painter. Both
  // are asked when needed, since a change of the manager's style replaces the painter and
  // makes the bar windows again. Without that window (or once it is gone) the menu is a menu
  // of the manager.
  TCustomdxBarControl* GetCustomizedWindow() const;
  void SetCustomizedWindow(TCustomdxBarControl* window);
  TdxBarPainter* GetPainter() override;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  TcxObjectLink* FCustomizedWindow = nullptr;
};

// Whether the manager's owner may take new components: not a frame placed on the form being
// designed, whose components belong to the frame's own design. The design-time add commands
// are enabled by it.
Boolean BarManagerOwnerAcceptsNewComponents(TdxBarManager* manager);

// The commands of a link's customizing menu (bit n of a command set is command n).
enum : Integer {
  dxBarCmdReset = 0,
  dxBarCmdDelete = 1,
  dxBarCmdDeleteItem = 2,
  dxBarCmdDeleteLink = 3,
  dxBarCmdName = 4,
  dxBarCmdPaintStyle = 5,
  dxBarCmdPosition = 6,
  dxBarCmdViewLevels = 7,
  dxBarCmdButtonGroup = 8,
  dxBarCmdDistributed = 9,
  dxBarCmdBeginGroup = 10,
  dxBarCmdVisible = 11,
  dxBarCmdMostRecentlyUsed = 12
};

// What a kind of bar window offers in the link menu: the commands it cannot carry out are
// removed, and the design editors it lists add entries while the manager is designed.
class TCustomdxBarControlDesignHelper : public TObject {
  ORV_CLASS(TCustomdxBarControlDesignHelper, TObject)
 public:
  TCustomdxBarControlDesignHelper() = default;
  virtual void FilterCommands(Word& commands) { commands &= Word(~GetUnsupportedCommands()); }
  // Appends the registered editor classes.
  virtual void GetEditors(TList* list);
  virtual Word GetUnsupportedCommands() { return 0x13E0; }
};

// Toolbars keep the paint styles.
class TdxBarControlDesignHelper : public TCustomdxBarControlDesignHelper {
  ORV_CLASS(TdxBarControlDesignHelper, TCustomdxBarControlDesignHelper)
 public:
  TdxBarControlDesignHelper() = default;
  Word GetUnsupportedCommands() override { return 0x13C0; }
};

// Menus keep "most recently used" and add separators.
class TdxBarSubMenuControlDesignHelper : public TCustomdxBarControlDesignHelper {
  ORV_CLASS(TdxBarSubMenuControlDesignHelper, TCustomdxBarControlDesignHelper)
 public:
  TdxBarSubMenuControlDesignHelper() = default;
  void GetEditors(TList* list) override;
  Word GetUnsupportedCommands() override { return 0x03E0; }
};

// Application menus are menus: they offer what submenus offer.
class TdxBarApplicationMenuControlDesignHelper : public TdxBarSubMenuControlDesignHelper {
  ORV_CLASS(TdxBarApplicationMenuControlDesignHelper, TdxBarSubMenuControlDesignHelper)
 public:
  TdxBarApplicationMenuControlDesignHelper() = default;
};

// A design-time "add" entry of the link menu: the entry it adds and the kind of item a click on
// it creates at the customized link. Used through class references; an instance lives only for
// one call.
class TdxBarControlEditor : public TObject {
  ORV_CLASS(TdxBarControlEditor, TObject)
 public:
  TdxBarControlEditor() = default;
  // The class of the item a click on the entry captioned so creates (nil: none).
  virtual TClass GetItemClass(const AnsiString& caption) { return nullptr; }
  virtual AnsiString GetCaption() { return AnsiString(); }
  virtual void InitMenuItem(TdxBarItemLink* link) {}
  // The class of the entry (nil: the editor adds none).
  virtual TClass GetMenuItemClass() { return nullptr; }
  virtual void InitNewLink(TdxBarItemLink* link, const AnsiString& caption) {}
  virtual TdxBarItemLink* AddMenuItem(TdxBarItemLinks* links, Boolean beginGroup);
};

// "Add &SubItem" and, below it, the other entries that add one kind of item: the entry is
// enabled only where the form being designed may take new components.
class TdxAddSubItemEditor : public TdxBarControlEditor {
  ORV_CLASS(TdxAddSubItemEditor, TdxBarControlEditor)
 public:
  TdxAddSubItemEditor() = default;
  TClass GetItemClass(const AnsiString& caption) override;
  AnsiString GetCaption() override;
  void InitMenuItem(TdxBarItemLink* link) override;
  TClass GetMenuItemClass() override;
};

class TdxAddButtonEditor : public TdxAddSubItemEditor {
  ORV_CLASS(TdxAddButtonEditor, TdxAddSubItemEditor)
 public:
  TdxAddButtonEditor() = default;
  TClass GetItemClass(const AnsiString& caption) override;
  AnsiString GetCaption() override;
};

class TdxAddLargeButtonEditor : public TdxAddSubItemEditor {
  ORV_CLASS(TdxAddLargeButtonEditor, TdxAddSubItemEditor)
 public:
  TdxAddLargeButtonEditor() = default;
  TClass GetItemClass(const AnsiString& caption) override;
  AnsiString GetCaption() override;
};

class TdxAddSeparatorEditor : public TdxAddSubItemEditor {
  ORV_CLASS(TdxAddSeparatorEditor, TdxAddSubItemEditor)
 public:
  TdxAddSeparatorEditor() = default;
  TClass GetItemClass(const AnsiString& caption) override;
  AnsiString GetCaption() override;
};

// "Add &Item": a sub item listing every registered kind of item by its class name.
class TdxItemsEditorEx : public TdxBarControlEditor {
  ORV_CLASS(TdxItemsEditorEx, TdxBarControlEditor)
 public:
  TdxItemsEditorEx() = default;
  TClass GetItemClass(const AnsiString& caption) override;
  AnsiString GetCaption() override;
  void InitMenuItem(TdxBarItemLink* link) override;
  TClass GetMenuItemClass() override;
  virtual void AddItemClassEntries(TdxBarItemLinks* links);
};

class TdxBarDesignController : public TObject {
  ORV_CLASS(TdxBarDesignController, TObject)
 public:
  TdxBarDesignController();
  ~TdxBarDesignController() override;

  // ---- Registries: the design helper of each kind of bar window, the design editors.
  void RegisterBarControlDesignHelper(TClass barControlClass, TClass helperClass);
  void RegisterBarControlEditor(TClass editorClass);
  void UnregisterBarControlDesignHelper(TClass barControlClass, TClass helperClass);
  // The helper class of a bar window's class (the nearest registered ancestor; nil for none).
  TClass GetDesignHelperClass(TClass barControlClass) const;
  Integer GetBarControlEditorCount() const { return Integer(FEditors.size()); }
  TClass GetBarControlEditor(Integer index) const { return FEditors.at(size_t(index)); }

  // ---- Selection of bars, items and links while customizing
  // Selects the item (0 adds, 1 removes, 2 makes it the only one) and follows it as the last
  // selected item.
  void SelectSelectableItem(IdxBarSelectableItem* item, Integer operation);
  // A selectable object as above; any other object is handed to the customized manager's
  // designer.
  void SelectPersistent(TObject* object, Integer operation);
  // Forgets the last selected item once it is no longer selected or the application is not
  // active.
  void SyncLastSelectedItem();
  void AssignLastSelected(IdxBarSelectableItem* item);
  IdxBarSelectableItem* GetLastSelectedItem() const;
  void ForgetSelectable(IdxBarSelectableItem* item);
  Boolean IsLastSelected(IdxBarSelectableItem* item) const;
  // The manager's selection of selectable objects has exactly one object; has an item with
  // several links.
  Boolean HasSingleSelection(TdxBarManager* barManager);
  Boolean HasComplexSelection(TdxBarManager* barManager);
  // Whether the link's selection frame is the solid one.
  Boolean ShouldSelectDefault(IdxBarSelectableItem* item);
  Boolean IsLinkOfOpenMenu(IdxBarSelectableItem* item);
  Boolean HasCustomizingLink();
  // Deletes what is selected in the customized manager (`withItems`: items go, not only their
  // links; `requireFocus`: only while the manager's form has the keyboard focus). True when a
  // selection was taken for deletion at design time.
  Boolean DeleteSelectedObjects(Boolean withItems, Boolean requireFocus);
  Boolean HasDeletableSelection();
  // The first selected object of the customized manager selects its parent instead.
  Boolean SelectParentOfSelection();
  void NotifyModified();
  // Applies a command of the link menu to every selected object.
  void ApplyCommandToSelection(Integer command);
  Boolean IsCustomizingMenuShown() const { return GetCustomizingMenu() != nullptr; }
  // Set while an item is dragged.
  Boolean IsDragging() const { return FDragging; }
  void SetDragging(Boolean value) { FDragging = value; }
  // Set while a toolbar is moved by the mouse.
  Boolean IsMoving() const { return FMoving; }
  void SetMoving(Boolean value) { FMoving = value; }
  // The manager being customized (nil when none): the one of the last selected item, else the
  // first with a selection.
  TdxBarManager* FindCustomizedManager();

  // A temporary entry of a menu: an item of `itemClass` linked into `links`, owned here and
  // kept out of its manager's list of items.
  TdxBarItemLink* AddPopupMenuItem(TdxBarItemLinks* links, TClass itemClass, Boolean beginGroup, NativeInt tag,
                                   const TNotifyEvent& onClick, const AnsiString& caption);
  void AddInternalItem(TdxBarItem* item);
  // Frees the entries of the previous menu.
  void ClearInternalItems();
  Integer GetInternalItemCount() const;

  // Shows the toolbars menu of a manager at the mouse cursor (nothing when it would be empty).
  void ShowToolbarsMenu(TdxBarManager* barManager);
  void FillToolbarsMenu(TdxBarItemLinks* links, TdxBarManager* barManager);
  // The toolbars menu open now (nil when none).
  TdxBarSubMenuControl* GetToolbarsMenu() const;

  // While bars are customized at run time: the menu of a link of a bar window at the mouse
  // cursor (reset, delete, its name, its paint style on toolbars, begin a group).
  void ShowLinkMenu(TCustomdxBarControl* barControl, TdxBarItemLink* link);
  // The commands the link menu offers for a link shown in a window: the last selected item's
  // (while designing, those every selected object offers), less what the window's design helper
  // cannot carry out.
  static Word GetLinkMenuCommands(TCustomdxBarControl* barControl, TdxBarItemLink* link);
  // The entries of the link menu, command by command.
  void BuildLinkMenu(TdxBarItemLinks* links, TCustomdxBarControl* barControl, TdxBarItemLink* link);
  // The link menu open now (nil when none) and the link it is about.
  TdxBarSubMenuControl* GetCustomizingMenu() const;
  TdxBarItemLink* GetCustomizingLink() const;
  // The bar window whose link the menu is about (nil once it is gone).
  TCustomdxBarControl* GetCustomizingBarControl() const;

  // ---- Design-time editing
  // A new item of the class in the category "Default", with a unique name and the default
  // caption of its kind, linked right after the link the menu is about. Nil without such a link.
  TdxBarItemLink* CreateItemAtCustomizingLink(TClass itemClass);
  // The click of an editor's entry: the editor (the entry's Tag) creates its item at the
  // customized link, which then becomes the selection as by a right press on it.
  void EditorClick(TObject* sender);
  // Keeps the link menu, and the bar windows from the customized one up through its parents
  // right behind it, above other windows (on) or lets them go back among them (off).
  void SetMenuTopMost(Boolean on);

 private:
  void ToolbarClick(TObject* sender);
  void CustomizeClick(TObject* sender);
  void LinkCommandClick(TObject* sender);
  // The customizing menu going away: the controller forgets it.
  void CustomizingMenuDestroyed(TObject* sender);
  void NameChange(TObject* sender);
  // The level entries of an open "View Levels" submenu show the link's levels again.
  void RefreshViewLevelEntries(TdxBarItemLink* link);
  void HideMenus();
  TComponentList* FInternalItems;
  TcxObjectLink* FToolbarsMenu = nullptr;
  TcxObjectLink* FCustomizingMenu = nullptr;
  // The window whose link the menu is about: the link is used only while that window lives
  // and still shows it.
  TcxObjectLink* FCustomizingBarControl = nullptr;
  TdxBarItemLink* FCustomizingLink = nullptr;
  TcxRegisteredClassList* FDesignHelpers;
  std::vector<TClass> FEditors;
  // The last selected item and a link to its object (nil once that object is freed).
  IdxBarSelectableItem* FLastSelected = nullptr;
  TcxObjectLink* FLastSelectedObject = nullptr;
  Boolean FDragging = false;
  Boolean FMoving = false;
};

// The objects of a list that are selectable, in order (the others are dropped).
void RemoveUnselectableItems(TList* list);
IdxBarSelectableItem* QuerySelectableItem(TObject* object);
// Whether the object can be selected in the designer, handing its selectable face out.
Boolean SupportsSelectableItem(TObject* object, IdxBarSelectableItem*& item);
Boolean IsSelectableObject(TObject* object);

// Made on first use; nil once the bar unit is finalizing.
TdxBarDesignController* GetBarDesignController();
