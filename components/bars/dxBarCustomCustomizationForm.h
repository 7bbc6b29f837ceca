// What every customization form of the bars shares: the run-time selection controller that
// stands in for a form designer while the form is open, the painters that draw the form's
// lists in the look of the customized manager, and the form base that opens and closes with
// the manager's customizing mode and keeps its lists in step with the manager.
#pragma once

#include <vector>

#include "components/bars/dxBar.h"
#include "platform/controls/Forms.h"

class TCanvas;
class TListBox;
class TcxComponentList;
class TcxObjectLink;
class TdxBarCustomCustomizationForm;

// ==== Run-time selection ======================================================================

// The selection of a manager being customized at run time: at most one bar and one item (a
// link selects its item). Each change fires OnSelectionChanged.
class TdxBarRunTimeSelectionController : public TcxIUnknownObject, public IdxBarDesigner {
  ORV_CLASS(TdxBarRunTimeSelectionController, TcxIUnknownObject)
 public:
  explicit TdxBarRunTimeSelectionController(TdxBarManager* manager);
  ~TdxBarRunTimeSelectionController() override;

  Boolean AllowsDeletion(TComponent* component) override { return true; }
  void FillSelection(TList* list) override;
  Integer GetSelectionState(TPersistent* object) override;
  Boolean IsSelectedObject(TPersistent* object) override;
  // 0 and 2 select the object; other operations do nothing.
  void ChangeSelection(TPersistent* object, Integer operation) override;
  // Selects each object of the list in turn, with one notice for the whole change.
  void ReplaceSelection(TList* list) override;
  void EditItem(TdxBarItem* item) override {}
  Boolean MakeUniqueName(const AnsiString& prefix, AnsiString& name) override {
    name.clear();
    return false;
  }
  const TNotifyEvent& GetOnSelectionChanged() const { return FOnSelectionChanged; }
  void SetOnSelectionChanged(const TNotifyEvent& value) { FOnSelectionChanged = value; }
  Integer GetCount() const;
  TComponent* GetSelected(Integer index) const;

 private:
  // Selects the component (a selected one of the same kind gives way); true when the
  // selection changed.
  Boolean Select(TComponent* component);
  TdxBarManager* FManager;
  TcxComponentList* FSelection;
  TNotifyEvent FOnSelectionChanged;
};

// ==== Painters ================================================================================

// Draws the rows of the customization form's lists: commands as they look in a menu (a glyph
// strip, the caption, a drop-down part or a submenu arrow), check boxes of the toolbars list.
class TdxBarCustomizationFormPainter : public TObject {
  ORV_CLASS(TdxBarCustomizationFormPainter, TObject)
 public:
  explicit TdxBarCustomizationFormPainter(TdxBarManager* manager) : FBarManager(manager) {}
  TdxBarManager* GetBarManager() const { return FBarManager; }

  virtual void CalcEntryRects(TdxBarItem* item, const TRect& rect, TRect& arrowRect, TRect& textRect, TRect& stripRect);
  virtual void DrawDropDownPart(TCanvas* canvas, TRect rect, Boolean selected, TdxBarItem* item);
  virtual void DrawEntryBackground(TCanvas* canvas, TdxBarItem* item, Boolean selected, const TRect& arrowRect,
                                   const TRect& stripRect, const TRect& rect);
  virtual void DrawEntryGlyph(TCanvas* canvas, const TRect& rect, Boolean selected, TdxBarItem* item);
  virtual void DrawSubMenuArrow(TCanvas* canvas, Integer x, Boolean selected, Integer y);
  virtual void DrawButtonEntry(TCanvas* canvas, const TRect& rect, Boolean selected, const AnsiString& caption,
                               TdxBarItem* item);
  virtual void DrawCheckBox(TCanvas* canvas, TRect rect, Boolean enabled, Boolean checked);
  virtual void DrawFocusRect(TCanvas* canvas, TRect rect, TdxBarItem* item);
  virtual TColor GetBackgroundColor(Boolean selected, TdxBarItem* item);
  virtual TColor GetTextColor(Boolean selected);
  virtual TColor GetStripColor(Boolean flag, TdxBarItem* item) { return GetBackgroundColor(flag, item); }
  virtual Integer GetEntryHeight() { return 22; }
  // ---- Entries of edit-like items: the caption, then a framed box (with a drop-down button
  // for combos) on the rest of the row.
  virtual void DrawEditEntry(TCanvas* canvas, const TRect& rect, Boolean selected, Boolean withButton,
                             TdxBarItem* item);
  // Draws the caption area of the caption's width; the row's left edge moves past it.
  virtual void DrawEditCaption(TCanvas* canvas, TRect& rect, Boolean selected, TdxBarItem* item);
  virtual void DrawEditFrame(TCanvas* canvas, TRect& rect, Boolean selected, TdxBarItem* item);
  virtual void DrawEditContent(TCanvas* canvas, TRect rect, Boolean withButton, Boolean selected, TdxBarItem* item);
  // Fills the area (widened to the right) and draws the text in it; answers its right edge.
  virtual Integer DrawCaptionArea(TCanvas* canvas, TRect& rect, Boolean selected, TdxBarItem* item,
                                  const AnsiString& text);
  virtual void DrawEditInterior(TCanvas* canvas, TRect rect, Boolean selected, TdxBarItem* item);
  virtual void DrawDropDownButton(TCanvas* canvas, TdxBarItem* item, Boolean selected, TRect rect);
  virtual TColor GetEditBackColor() { return clBtnFace; }
  virtual Integer GetDropDownButtonWidth() { return 12; }

 private:
  TdxBarManager* FBarManager;
};
using TdxBarCustomizationFormPainterClass = TdxBarCustomizationFormPainter* (*)(TdxBarManager* manager);

class TdxBarCustomizationFormStandardPainter : public TdxBarCustomizationFormPainter {
  ORV_CLASS(TdxBarCustomizationFormStandardPainter, TdxBarCustomizationFormPainter)
 public:
  using TdxBarCustomizationFormPainter::TdxBarCustomizationFormPainter;
  void DrawFocusRect(TCanvas* canvas, TRect rect, TdxBarItem* item) override;
};

class TdxBarCustomizationFormFlatPainter : public TdxBarCustomizationFormPainter {
  ORV_CLASS(TdxBarCustomizationFormFlatPainter, TdxBarCustomizationFormPainter)
 public:
  using TdxBarCustomizationFormPainter::TdxBarCustomizationFormPainter;
  TColor GetBackgroundColor(Boolean selected, TdxBarItem* item) override;
  TColor GetTextColor(Boolean selected) override;
  TColor GetStripColor(Boolean flag, TdxBarItem* item) override { return GetBackgroundColor(true, item); }
  void DrawButtonEntry(TCanvas* canvas, const TRect& rect, Boolean selected, const AnsiString& caption,
                       TdxBarItem* item) override;
  void DrawDropDownPart(TCanvas* canvas, TRect rect, Boolean selected, TdxBarItem* item) override;
  void DrawEntryGlyph(TCanvas* canvas, const TRect& rect, Boolean selected, TdxBarItem* item) override;
  void DrawFocusRect(TCanvas* canvas, TRect rect, TdxBarItem* item) override {}
  void DrawDropDownButton(TCanvas* canvas, TdxBarItem* item, Boolean selected, TRect rect) override;
  void DrawEditFrame(TCanvas* canvas, TRect& rect, Boolean selected, TdxBarItem* item) override;
  Integer DrawCaptionArea(TCanvas* canvas, TRect& rect, Boolean selected, TdxBarItem* item,
                          const AnsiString& text) override;
};

class TdxBarCustomizationFormOffice11Painter : public TdxBarCustomizationFormFlatPainter {
  ORV_CLASS(TdxBarCustomizationFormOffice11Painter, TdxBarCustomizationFormFlatPainter)
 public:
  using TdxBarCustomizationFormFlatPainter::TdxBarCustomizationFormFlatPainter;
  TColor GetBackgroundColor(Boolean selected, TdxBarItem* item) override;
  TColor GetTextColor(Boolean selected) override;
  void DrawButtonEntry(TCanvas* canvas, const TRect& rect, Boolean selected, const AnsiString& caption,
                       TdxBarItem* item) override;
  void DrawEntryBackground(TCanvas* canvas, TdxBarItem* item, Boolean selected, const TRect& arrowRect,
                           const TRect& stripRect, const TRect& rect) override;
  TColor GetEditBackColor() override;
  void DrawDropDownPart(TCanvas* canvas, TRect rect, Boolean selected, TdxBarItem* item) override;
  void DrawEntryGlyph(TCanvas* canvas, const TRect& rect, Boolean selected, TdxBarItem* item) override;
  void DrawDropDownButton(TCanvas* canvas, TdxBarItem* item, Boolean selected, TRect rect) override;
  void DrawEditFrame(TCanvas* canvas, TRect& rect, Boolean selected, TdxBarItem* item) override;
  Integer DrawCaptionArea(TCanvas* canvas, TRect& rect, Boolean selected, TdxBarItem* item,
                          const AnsiString& text) override;
};

// The themed look: hot toolbar buttons, themed combo buttons and edit frames where the system
// draws themes; without them the base drawing shows.
class TdxBarCustomizationFormXPPainter : public TdxBarCustomizationFormPainter {
  ORV_CLASS(TdxBarCustomizationFormXPPainter, TdxBarCustomizationFormPainter)
 public:
  using TdxBarCustomizationFormPainter::TdxBarCustomizationFormPainter;
  void DrawDropDownPart(TCanvas* canvas, TRect rect, Boolean selected, TdxBarItem* item) override;
  void DrawEntryGlyph(TCanvas* canvas, const TRect& rect, Boolean selected, TdxBarItem* item) override;
  void DrawDropDownButton(TCanvas* canvas, TdxBarItem* item, Boolean selected, TRect rect) override;
  void DrawFocusRect(TCanvas* canvas, TRect rect, TdxBarItem* item) override;
  void DrawEditFrame(TCanvas* canvas, TRect& rect, Boolean selected, TdxBarItem* item) override;
  void DrawEditInterior(TCanvas* canvas, TRect rect, Boolean selected, TdxBarItem* item) override;
  Integer GetDropDownButtonWidth() override { return 13; }
};

// ==== The form base ===========================================================================

// The form of a manager in customizing mode: created when customizing starts, freed when it
// ends; only one exists in the process.
class TdxBarCustomCustomizationForm : public TForm {
  ORV_CLASS(TdxBarCustomCustomizationForm, TForm)
 public:
  explicit TdxBarCustomCustomizationForm(TdxBarManager* barManager);
  ~TdxBarCustomCustomizationForm() override;
  void BeforeDestruction() override;

  TdxBarManager* GetBarManager() const { return FBarManager; }
  TdxBarCustomizationFormPainter* GetPainter() const { return FPainter; }
  TdxBarRunTimeSelectionController* GetSelectionController() const { return FSelectionController; }

  virtual void ShowHelp();
  virtual TColor GetCommandsListColor();
  virtual TdxBar* GetBarAt(Integer index);
  virtual TListBox* GetBarsListBox() = 0;
  virtual TListBox* GetCategoriesListBox() = 0;
  virtual TListBox* GetCommandsListBox() = 0;
  virtual TdxBarCustomizationFormPainter* CreatePainter();
  virtual void RefreshLists() = 0;
  virtual void InitControls() {}
  virtual void SetDescription(const AnsiString& text) {}
  virtual void ApplyManagerStyle();
  virtual void SelectionChanged(TObject* sender);
  virtual void SetActivePageIndex(Integer index) = 0;
  virtual void ShowCommandsPage() = 0;
  virtual void UpdateHelpButton() = 0;
  virtual void UpdateOptions() = 0;
  // The manager changed a category's visibility while the form is open (at run time the
  // categories list shows only the visible categories); the base does nothing.
  virtual void CategoryVisibleChanged() {}

  // ---- Lists
  void RefreshBarsList();
  void RefreshCategoriesList();
  void RefreshCommandsList();
  void SyncSelectionFromDesigner(TListBox* listBox);
  void SyncSelectionToDesigner(TListBox* listBox);
  // The object of a row (nil outside the rows).
  static TObject* GetRowObject(TListBox* listBox, Integer row);
  // The object of the only selected row (nil with none or, in a list of several selected rows,
  // with more than one).
  static TObject* GetSingleSelectedObject(TListBox* listBox);
  // Makes the row the only selected one and the focused one (-1: none selected).
  static void SelectSingleRow(TListBox* listBox, Integer row);
  // Toggles the Visible of the row's bar; a bar that cannot be closed only beeps.
  void ToggleBar(Integer row);
  // The toolbar commands.
  // Only where the manager's owner takes new components; asks for the new toolbar's caption
  // first.
  Boolean CanAddToolBar();
  void NewToolBar();
  Boolean CanRenameSelectedToolBar();
  void RenameSelectedToolBar();
  // The bars the selection holds, else the bar of the toolbars list's row.
  std::vector<TdxBar*> GetSelectedToolBars();
  // Only when every selected bar may be deleted (at run time no bar of the form's design).
  Boolean CanDeleteSelectedToolBars();
  void DeleteSelectedToolBars();
  // Only for a bar of the form's design that allows its reset.
  Boolean CanResetSelectedToolBar();
  void ResetSelectedToolBar();

  void Dispatch(TMessage& message) override;
  // A wheel turned over one of the form's list boxes that has no focus scrolls that list box
  // (its lines, the system's wheel scroll lines at a time); answers whether one was there.
  Boolean ScrollListUnderMouse(Integer wheelDelta, TPoint screenPos);

 protected:
  void CreateParams(TCreateParams& params) override;
  void DoClose(TCloseAction& action) override;
  // While the form shows, the forms holding the other bar managers and those managers' floating
  // toolbars take no input; they are enabled again when it hides.
  void DoShow() override;
  void DoHide() override;
  // Draws a toolbars row: check box and caption.
  void BarsListDrawItem(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state);
  void BarsListMouseDown(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
  void BarsListClick(TObject* sender);
  void BarsListKeyDown(TObject* sender, Word& key, TShiftState shift);
  void CategoriesListClick(TObject* sender);
  void CommandsListDrawItem(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state);
  void CommandsListClick(TObject* sender);
  void CommandsListMouseDown(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
  void CommandsListMouseMove(TObject* sender, TShiftState shift, Integer x, Integer y);
  void CommandsListMouseUp(TObject* sender, TMouseButton button, TShiftState shift, Integer x, Integer y);
  // Installs the list events; the form's controls exist by then.
  void AttachLists();
  // The commands list's window procedure: its background below the rows in the painter's
  // colour.
  void CommandsListWndProc(TMessage& message);
  void ListMouseWheel(TObject* sender, TShiftState shift, Integer wheelDelta, TPoint mousePos, bool& handled);

 private:
  TdxBarManager* FBarManager;
  TdxBarCustomizationFormPainter* FPainter = nullptr;
  TdxBarRunTimeSelectionController* FSelectionController = nullptr;
  TListBox* FSelectionSource = nullptr;
  Boolean FClosing = false;
  // A press on a command waiting for the mouse to move far enough to drag it.
  TdxBarItem* FCommandPressed = nullptr;
  TPoint FCommandPressPoint{0, 0};
  // The windows disabled while the form shows.
  std::vector<HWND> FDisabledWindows;
  // The objects the designer had selected when the form opened, in order, put back when it goes
  // (those freed meanwhile are left out): components are watched in FSavedComponents, other
  // objects (links) through their object link.
  struct TSavedObject {
    TPersistent* Object;
    TComponent* Component;
    TcxObjectLink* Link;
  };
  std::vector<TSavedObject> FSavedSelection;
  TcxComponentList* FSavedComponents = nullptr;
  TWndMethod FPrevCommandsListWndProc;
  // The painter's background colour, for the commands list's background.
  TBrush* FCommandsListBrush = nullptr;
  TBrush* CommandsListBrush();
  void DisableManagerWindows();
  void EnableManagerWindows();
  void RestoreSavedSelection();
};

using TdxBarCustomizationFormFactory = TdxBarCustomCustomizationForm* (*)(TdxBarManager* manager);
// The form made when customizing starts (the full customization form of this library).
extern TdxBarCustomizationFormFactory dxBarCustomizationFormFactory;

// The open customization form, or nil.
TdxBarCustomCustomizationForm* GetActiveCustomizationForm();
// Opens (show) or closes the customization form of a manager; called by the manager's
// customizing mode.
void ShowCustomizationForm(TdxBarManager* barManager, Boolean show);
// The form's font takes the manager's font name and character set.
void ApplyManagerFont(TCustomForm* form, TdxBarManager* barManager);
// An open form follows changes its manager's code makes: its style and look (the form's
// painter, options panel and list colours), its help button, its options.
void RefreshCustomizationFormStyle();
void RefreshCustomizationFormHelpButton();
void RefreshCustomizationFormOptions();
