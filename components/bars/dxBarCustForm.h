// The customization form of the bars: the Toolbars page (show, hide, create, delete and reset
// toolbars), the Commands page (the commands of each category, dragged from there onto bars)
// and the Options page (the manager's menu and hint options).
#pragma once

#include "components/bars/dxBarCustomCustomizationForm.h"
#include "platform/controls/Controls.h"

class TAction;
class TBevel;
class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TPanel;
class TGroupBox;
class TcxPageControl;
class TcxTabSheet;
class TTreeNode;
class TTreeNodes;
class TTreeView;
class TdxBarAccessibilityHelper;

// A flat button that opens a drop-down menu below itself: down exactly while its menu is open.
// It does not capture the mouse; a press that closes the menu over the button does not open it
// again.
class TCheckableButton : public TGraphicControl {
  ORV_CLASS(TCheckableButton, TGraphicControl)
 public:
  explicit TCheckableButton(TComponent* owner) : TGraphicControl(owner) {}
  void Dispatch(TMessage& message) override;

  Boolean GetDown() const { return FDown; }
  // Opens the menu (its own loop: returns once it closed) when going down.
  void SetDown(Boolean value);
  TdxBarPopupMenu* GetDropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TdxBarPopupMenu* menu);
  // Stands right of the label, keeping its own right edge.
  void PlaceNextTo(TControl* label);
  void DropDownCloseUp(TObject* sender);

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void Paint() override;

 private:
  Boolean FDown = false;
  TdxBarPopupMenu* FDropDownMenu = nullptr;
  Boolean FClosedOverButton = false;
};

class TdxBarCustomizationForm : public TdxBarCustomCustomizationForm {
  ORV_CLASS(TdxBarCustomizationForm, TdxBarCustomCustomizationForm)
 public:
  explicit TdxBarCustomizationForm(TdxBarManager* barManager);

  TListBox* GetBarsListBox() override { return lbBarsList; }
  TListBox* GetCategoriesListBox() override { return lbCategories; }
  TListBox* GetCommandsListBox() override { return lbItems; }
  void RefreshLists() override;
  void InitControls() override;
  void SetDescription(const AnsiString& text) override;
  void SetActivePageIndex(Integer index) override;
  void ShowCommandsPage() override { SetActivePageIndex(1); }
  void UpdateHelpButton() override;
  void UpdateOptions() override;
  void CategoryVisibleChanged() override;
  void SelectionChanged(TObject* sender) override;
  // The form's own menus take the customized manager's style and look too.
  void ApplyManagerStyle() override;
  void Dispatch(TMessage& message) override;
  void BeforeDestruction() override;

  TcxPageControl* GetPageControl() const { return PageControl; }
  TButton* GetCloseButton() const { return BClose; }
  TButton* GetHelpButton() const { return BHelp; }
  TButton* GetResetUsageDataButton() const { return BResetUsageData; }
  TPanel* GetStandardOptionsPanel() const { return StandardOptionsPanel; }
  TPanel* GetEnhancedOptionsPanel() const { return EnhancedOptionsPanel; }
  TCheckBox* GetLargeIconsCheckBox(Boolean enhanced) const { return enhanced ? CBLargeIconsEx : CBLargeIcons; }
  TCheckBox* GetShowHintCheckBox(Boolean enhanced) const { return enhanced ? CBHint1Ex : CBHint1; }
  TCheckBox* GetShortCutsInHintCheckBox(Boolean enhanced) const { return enhanced ? CBHint2Ex : CBHint2; }
  TCheckBox* GetRecentItemsFirstCheckBox() const { return CBMenusShowRecentItemsFirst; }
  TCheckBox* GetFullMenusAfterDelayCheckBox() const { return CBShowFullMenusAfterDelay; }
  TButton* GetToolbarButton(Integer index) const;
  // The captions of the groups "Description", "Personalized Menus and Toolbars" and "Other"
  // (0, 1, 2) and the lines after them.
  TLabel* GetGroupLabel(Integer index) const;
  TBevel* GetGroupBevel(Integer index) const;
  TComboBox* GetMenuAnimationsComboBox(Boolean enhanced) const {
    return enhanced ? ComboBoxMenuAnimationsEx : ComboBoxMenuAnimations;
  }

  // ---- While designing: the all-commands table, the groups, and the editing of categories and
  // commands. None of it exists at run time.
  TcxTabSheet* GetAllCommandsPage() const { return tsCommands; }
  TcxTabSheet* GetGroupsPage() const { return tsGroups; }
  TcxTabSheet* GetKeyTipsPage() const { return TabSheet1; }
  TTreeView* GetKeyTipsTree() const { return tvKeyTips; }
  // Adds the key-tip targets of the helper's subtree under `parent` (nil: at the root), depth
  // first, children in order: a selectable object gets a node named by its class and its
  // descendants' nodes go under that node; any other object only passes `parent` on.
  static void AddKeyTipNodes(TTreeNodes* nodes, TTreeNode* parent, TdxBarAccessibilityHelper* helper);
  TListBox* GetAllCommandsListBox() const { return LAllCommands; }
  TCheckBox* GetShowCommandsWithShortCutCheckBox() const { return CBShowCommandsWithShortCut; }
  TListBox* GetGroupsListBox() const { return lbGroups; }
  TListBox* GetGroupItemsListBox() const { return lbGroupItems; }
  TCheckableButton* GetCategoriesButton() const { return FCategoriesButton; }
  TCheckableButton* GetCommandsButton() const { return FCommandsButton; }
  TdxBarPopupMenu* GetCategoriesPopupMenu() const { return CategoriesPopupMenu; }
  TdxBarPopupMenu* GetCommandsPopupMenu() const { return CommandsPopupMenu; }
  // The widths of the table's name, caption, link count and shortcut columns.
  Integer GetAllCommandsColumnWidth(Integer column) const { return FColumnWidths[column]; }
  void RefreshAllCommands();
  void RefreshGroups();
  void RefreshGroupItems();
  // The only selected group (nil with none or several).
  TdxBarGroup* GetSelectedGroup();
  // The group page's actions: add, delete, move up, move down (0-3) of groups and of members.
  TAction* GetGroupAction(Integer index) const { return FGroupActions[index]; }
  TAction* GetGroupItemAction(Integer index) const { return FGroupItemActions[index]; }
  // The commands page's actions: add, delete, move up, move down, clear, submenu editor (0-5).
  TAction* GetCommandAction(Integer index) const { return FCommandActions[index]; }
  void UpdateGroupActions();
  void UpdateGroupItemActions();
  void UpdateCommandActions();
  // The categories menu's commands.
  Boolean CanDeleteCategory();
  void AddCategory();
  void InsertCategory();
  void RenameCategory();
  void DeleteCategory();
  void SetCategoryVisible(Boolean value);
  void SetCategoryItemsVisible(Integer value);
  void PopupCategoriesMenu(Integer x, Integer y);
  // Moves the dragged category to row `row` of the categories list.
  void DragCategoryTo(Integer row);

 private:
  void OptionClick(TObject* sender);
  void CloseClick(TObject* sender);
  void HelpClick(TObject* sender);
  void ToolbarButtonClick(TObject* sender);
  void ResetUsageDataClick(TObject* sender);
  void MenuAnimationsChange(TObject* sender);
  void InitMenuAnimations(TLabel* label, TComboBox* combo);
  // Rename only for a toolbar the user may rename.
  void UpdateToolbarButtons();
  void MakeDesignPages();
  void MakeEditingMenus();
  void InitAllCommandsPage();
  void InitGroupsPage();
  void InitKeyTipsPage();
  TCheckableButton* ReplacePlaceholderButton(TControl*& placeholder, TdxBarPopupMenu* menu, TLabel* label);
  void CalcAllCommandsColumns();
  void PostAllCommandsRefresh(TdxBarManager* sender, TdxBarItemLink* link);
  void ItemListChanged(TcxComponentList* sender, TComponent* component, orv::TComponentCollectionAction action);
  void BarListChanged(TObject* sender, TcxComponentCollectionItem* item, orv::TComponentCollectionAction action);
  void GroupsChanged(TcxComponentList* sender, TComponent* component, orv::TComponentCollectionAction action);
  void LAllCommandsDrawItem(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state);
  void LAllCommandsClick(TObject* sender);
  void LAllCommandsKeyDown(TObject* sender, Word& key, TShiftState shift);
  void CBShowCommandsWithShortCutClick(TObject* sender);
  void lbGroupsClick(TObject* sender);
  void lbGroupItemsClick(TObject* sender);
  void lbGroupsDrawItem(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state);
  void lbGroupItemsDrawItem(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state);
  void lbGroupsMeasureItem(TWinControl* control, Integer index, Integer& height);
  void lbGroupsKeyDown(TObject* sender, Word& key, TShiftState shift);
  void lbGroupItemsKeyDown(TObject* sender, Word& key, TShiftState shift);
  void GroupToolButtonClick(TObject* sender);
  void aAddGroupExecute(TObject* sender);
  void aDeleteGroupExecute(TObject* sender);
  void aMoveGroupExecute(TObject* sender);
  void aAddGroupItemExecute(TObject* sender);
  void aDeleteGroupItemExecute(TObject* sender);
  void aMoveGroupItemExecute(TObject* sender);
  void aAddItemExecute(TObject* sender);
  void aDeleteItemExecute(TObject* sender);
  void aMoveItemExecute(TObject* sender);
  void aClearItemListExecute(TObject* sender);
  void aSubMenuEditorExecute(TObject* sender);
  void CategoriesPopupMenuPopup(TObject* sender);
  void CommandsPopupMenuPopup(TObject* sender);
  void CategoriesMenuClick(TObject* sender);
  void CategoriesItemsVisibleChange(TObject* sender);
  void CommandsMenuClick(TObject* sender);
  void CategoriesKeyDown(TObject* sender, Word& key, TShiftState shift);
  void CategoriesMouseDown(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
  void CategoriesDragOver(TObject* sender, TObject* source, Integer x, Integer y, TDragState state, bool& accept);
  void CategoriesEndDrag(TObject* sender, TObject* target, Integer x, Integer y);
  void CommandsKeyDown(TObject* sender, Word& key, TShiftState shift);
  void CommandsMouseUp(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
  void CommandsDblClick(TObject* sender);
  void CollectSelectedGroupItems();
  void SelectCategoryRow(Integer row);
  // Lists the manager's categories again when the list no longer shows them: the category shown
  // stays selected when it is still listed (by name, else at its row when only names changed),
  // otherwise the first.
  void FollowCategories();
  // The selected objects of a multi-selection list, in row order.
  static std::vector<TComponent*> SelectedObjects(TListBox* list);
  // Deletes (or hands to `remove`) the selected objects of the list and selects the row that
  // follows them.
  void DeleteSelectedRows(TListBox* list, Boolean sync, const std::function<void(TComponent*)>& remove);
  void MoveSelectedRows(TListBox* list, TList* components, Integer direction);
  void UpdateListActions(TListBox* list, TAction* add, TAction* remove, TAction* up, TAction* down);
  void SyncListToDesigner(TListBox* list);
  void SyncListFromDesigner(TListBox* list);
  TcxTabSheet* tsCommands = nullptr;
  TcxTabSheet* tsGroups = nullptr;
  TcxTabSheet* TabSheet1 = nullptr;
  TTreeView* tvKeyTips = nullptr;
  TListBox* LAllCommands = nullptr;
  TCheckBox* CBShowCommandsWithShortCut = nullptr;
  TGroupBox* gbGroups = nullptr;
  TGroupBox* gpGroupItems = nullptr;
  TBevel* Bevel4 = nullptr;
  TListBox* lbGroups = nullptr;
  TListBox* lbGroupItems = nullptr;
  TAction* FGroupActions[4] = {};
  TButton* FGroupToolButtons[2][4] = {};
  TAction* FGroupItemActions[4] = {};
  TAction* FCommandActions[6] = {};
  TControl* CategoriesPopupButtonPlace = nullptr;
  TControl* CommandsPopupButtonPlace = nullptr;
  TCheckableButton* FCategoriesButton = nullptr;
  TCheckableButton* FCommandsButton = nullptr;
  TdxBarManager* BarManager1 = nullptr;
  TdxBarPopupMenu* CategoriesPopupMenu = nullptr;
  TdxBarPopupMenu* CommandsPopupMenu = nullptr;
  TdxBarItem* FCategoryCommands[6] = {};
  TdxBarItem* FCommandCommands[6] = {};
  Integer FColumnWidths[4] = {};
  TcxComponentList* FSelectedGroupItems = nullptr;
  TcxComponentListChangeEvent FPrevGroupsChanged;
  TcxComponentListChangeEvent FPrevItemsChanged;
  TcxComponentCollectionChangeEvent FPrevBarsChanged;
  TNotifyEvent FPrevCategoriesChanged;
  // The manager's categories changed (added, renamed, moved, deleted): the categories list
  // follows once the change (and the form's own edit of the list, when the form made it) is
  // over.
  void CategoriesChanged(TObject* sender);
  Boolean FSyncingSelection = false;
  Integer FDraggedCategory = -1;
  Boolean FUpdatingOptions = false;
  TPanel* Panel1 = nullptr;
  TButton* BClose = nullptr;
  TButton* BHelp = nullptr;
  TcxPageControl* PageControl = nullptr;
  TcxTabSheet* tsToolbars = nullptr;
  TcxTabSheet* tsItems = nullptr;
  TcxTabSheet* tsOptions = nullptr;
  TLabel* LabelToobars = nullptr;
  TListBox* lbBarsList = nullptr;
  TButton* BBarNew = nullptr;
  TButton* BBarRename = nullptr;
  TButton* BBarDelete = nullptr;
  TButton* BBarReset = nullptr;
  TLabel* LabelCategories = nullptr;
  TLabel* LabelCommands = nullptr;
  TListBox* lbCategories = nullptr;
  TListBox* lbItems = nullptr;
  TLabel* LabelDescription = nullptr;
  TLabel* DescriptionLabel = nullptr;
  TPanel* StandardOptionsPanel = nullptr;
  TCheckBox* CBLargeIcons = nullptr;
  TCheckBox* CBHint1 = nullptr;
  TCheckBox* CBHint2 = nullptr;
  TLabel* LabelMenuAnimations = nullptr;
  TComboBox* ComboBoxMenuAnimations = nullptr;
  TPanel* EnhancedOptionsPanel = nullptr;
  TLabel* LabelPersonalized = nullptr;
  TCheckBox* CBMenusShowRecentItemsFirst = nullptr;
  TCheckBox* CBShowFullMenusAfterDelay = nullptr;
  TButton* BResetUsageData = nullptr;
  TLabel* LabelOther = nullptr;
  TCheckBox* CBLargeIconsEx = nullptr;
  TCheckBox* CBHint1Ex = nullptr;
  TCheckBox* CBHint2Ex = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* ComboBoxMenuAnimationsEx = nullptr;
  TBevel* Bevel1 = nullptr;
  TBevel* Bevel2 = nullptr;
  TBevel* Bevel3 = nullptr;
  Integer CaptionWidth(TButton* button);
};

// Makes the customization form of a manager (the default form factory).
TdxBarCustomCustomizationForm* CreateBarCustomizationForm(TdxBarManager* barManager);
