/*
 * Builds the window in which a user customizes a bar manager: toolbars, commands by category and
 * options, plus, while the manager is being designed, a table of all commands and a page of
 * groups. The constructor makes the controls, then InitControls fills captions and hooks the
 * manager's change events; BeforeDestruction puts the earlier handlers back. User actions change
 * the manager first, and the lists then follow, through those events, through posted refresh
 * messages or by a direct refill. While designing, the row selection also travels both ways
 * between the lists and the designer, with FSyncingSelection stopping the echo. List keys, tool
 * buttons and menu items run shared actions, whose Tag gives a move its direction.
 */
#include "components/bars/dxBarCustForm.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "components/bars/dxBarAccessibility.h"
#include "components/bars/dxBarAddGroupItemsEd.h"
#include "components/bars/dxBarDesignController.h"
#include "components/bars/dxBarDrawing.h"
#include "components/bars/dxBarEdit.h"
#include "components/bars/dxBarItemEd.h"
#include "components/bars/dxBarNameEd.h"
#include "components/bars/dxBarPopupMenuEd.h"
#include "components/bars/dxBarStrs.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxContainer.h"
#include "components/pagecontrol/cxPC.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/UserControls.h"
#include "platform/drawing/Gdi.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

// Hands the form out as its base type, so a caller needs to know nothing of the class built here.
TdxBarCustomCustomizationForm* CreateBarCustomizationForm(TdxBarManager* barManager) {
  return new TdxBarCustomizationForm(barManager);
}

namespace {
// The parent given is also the owner, so the control goes when its parent does and nothing here
// has to free it. The bounds count from the parent's client corner.
template <class T>
T* Place(TWinControl* parent, Integer left, Integer top, Integer width, Integer height) {
  auto* control = new T(parent);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// The line of a group, through the middle of its caption's height, ending at `right`; its left
// edge follows the caption once it has its text.
TBevel* PlaceGroupBevel(TWinControl* parent, TLabel* label, Integer right) {
  // For a label at left 4, top 186 and height 13 with `right` 339, the line gets top 186 + 6 = 192
  // and width 339 - 4 = 335.
  auto* bevel = Place<TBevel>(parent, label->GetLeft(), label->GetTop() + label->GetHeight() / 2, right - label->GetLeft(), 2);
  bevel->SetShape(bsTopLine);
  return bevel;
}

// The box has a fixed 300 by 17 size, so a long translated caption has to fit in that width. Click
// handlers are attached later by the constructor, once the boxes exist.
TCheckBox* PlaceCheckBox(TWinControl* parent, Integer left, Integer top, const TResStringRec& caption) {
  auto* box = Place<TCheckBox>(parent, left, top, 300, 17);
  box->SetCaption(GetLocalizedResourceString(&caption));
  return box;
}

// The page control owns the page. Pages line up in the order of these calls, and
// SetActivePageIndex counts in that order.
TcxTabSheet* AddPageText(TcxPageControl* pageControl, const AnsiString& caption) {
  auto* page = new TcxTabSheet(pageControl);
  page->SetPageControl(pageControl);
  page->SetCaption(caption);
  return page;
}

// For captions kept in the string table; pages with a literal caption go straight to AddPageText.
TcxTabSheet* AddPage(TcxPageControl* pageControl, const TResStringRec& caption) {
  return AddPageText(pageControl, GetLocalizedResourceString(&caption));
}

// The form's help button: a push button that shows a picture (the manager's help glyph, its
// bottom-left pixel's colour left out) instead of a caption.
class TGlyphButton : public TButton {
  ORV_CLASS(TGlyphButton, TButton)
 public:
  // The bitmap is created with the button and lives as long as it does, so painting can ask it for
  // its size without a null test.
  explicit TGlyphButton(TComponent* owner) : TButton(owner), FGlyph(new TBitmap) {}
  ~TGlyphButton() override { orv::Free(FGlyph); }
  // Assign copies the picture into the button's own bitmap, so the caller keeps ownership of
  // `value`. The transparent flag is set after the copy, so it holds whatever the source carried.
  void SetGlyph(TBitmap* value) {
    FGlyph->Assign(value);
    FGlyph->SetTransparent(true);
    Invalidate();
  }
  TBitmap* GetGlyph() const { return FGlyph; }

 protected:
  void CreateParams(TCreateParams& params) override {
    inherited::CreateParams(params);
    // The button type is a number held in the low bits, not a set of flags. The old type has to be
    // cleared first, or its bits would mix with BS_OWNERDRAW and give another type.
    params.Style = (params.Style & ~DWORD(BS_TYPEMASK)) | BS_OWNERDRAW;
  }
  // Windows sends the draw request to the parent, which passes it back to the control as
  // CN_DRAWITEM. That message is taken over completely; everything else keeps the standard button
  // behaviour.
  void Dispatch(TMessage& message) override {
    if (message.Msg != CN_DRAWITEM) {
      inherited::Dispatch(message);
      return;
    }
    // The structure belongs to the sender and is valid only while this message is handled, so
    // nothing of it is kept.
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
    const Boolean pushed = (di->itemState & ODS_SELECTED) != 0;
    RECT r = di->rcItem;
    // The frame comes first because it also fills the face of the button, which would otherwise
    // cover the picture.
    DrawFrameControl(di->hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    if (!FGlyph->GetEmpty()) {
      // A pressed button moves its picture one pixel right and down, in step with the sunken
      // frame.
      const int shift = pushed ? 1 : 0;
      TCanvas canvas;
      canvas.SetHandle(di->hDC);
      // Centres the picture: a 16 pixel wide glyph in a 24 pixel wide button starts at (24 - 16) /
      // 2 = 4, or at 5 when pressed.
      canvas.Draw(r.Left + (r.Right - r.Left - FGlyph->GetWidth()) / 2 + shift,
                  r.Top + (r.Bottom - r.Top - FGlyph->GetHeight()) / 2 + shift, FGlyph);
      // The device context is borrowed. The canvas has to let go of it before it is destroyed at
      // the end of this block.
      canvas.SetHandle(nullptr);
    } else {
      // No help glyph given: a question mark stands in for the form's own default picture, so the
      // shown button is never blank.
      RECT text{r.Left + (pushed ? 1 : 0), r.Top + (pushed ? 1 : 0), r.Right + (pushed ? 1 : 0), r.Bottom + (pushed ? 1 : 0)};
      // Text mode and colour are saved and put back below, since the context is not the button's
      // own and must be returned as it was found.
      const int oldMode = ::SetBkMode(di->hDC, TRANSPARENT);
      const COLORREF oldColor = ::SetTextColor(di->hDC, ColorToRGB(clBtnText));
      ::DrawText(di->hDC, "?", 1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      ::SetTextColor(di->hDC, oldColor);
      ::SetBkMode(di->hDC, oldMode);
    }
    // Drawn last, because the focus rectangle inverts what lies under it. Three pixels of inset
    // keep it inside the frame.
    if (di->itemState & ODS_FOCUS) {
      RECT f{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
      ::DrawFocusRect(di->hDC, &f);
    }
    // A nonzero result tells the sender that the drawing is done.
    message.Result = 1;
  }

 private:
  TBitmap* FGlyph;
};
}  // namespace

// The order of the steps matters. The design pages have to exist before InitControls, which tests
// tsCommands and hands the two popup menus to their buttons. The group lines are fitted after it,
// because they need the captions' final widths.
TdxBarCustomizationForm::TdxBarCustomizationForm(TdxBarManager* barManager)
    : TdxBarCustomCustomizationForm(barManager), FSelectedGroupItems(new TcxComponentList) {
  SetClientWidth(366);
  SetClientHeight(310);
  // The bottom bar with Close and Help.
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  // Docked to the bottom, so the panel takes its width from the form; its height of 36 leaves 274
  // of the 310 client pixels above it.
  Panel1->SetAlign(alBottom);
  Panel1->SetHeight(36);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetCaption(AnsiString());
  // A first position only: 285 + 75 = 360 leaves 6 pixels to the right edge. InitControls widens
  // the button for its caption and moves it back to that margin.
  BClose = Place<TButton>(Panel1, 285, 6, 75, 25);
  // Enter and Escape close the form as the button does.
  BClose->SetDefault(true);
  BClose->SetCancel(true);
  // The modal result ends the form when it is shown modally; when it is not, the Close call in
  // CloseClick does the work.
  BClose->SetModalResult(mrOk);
  BClose->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::CloseClick));
  BHelp = Place<TGlyphButton>(Panel1, 6, 6, 24, 23);
  BHelp->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::HelpClick));

  PageControl = new TcxPageControl(this);
  PageControl->SetParent(this);
  // Fills the room above the bottom bar: 8 + 266 = 274, where Panel1 begins, and 6 + 354 = 360
  // keeps the same 6 pixel margin on the right.
  PageControl->SetBounds(6, 8, 354, 266);
  tsToolbars = AddPage(PageControl, dxSBAR_TABSHEET1);
  tsItems = AddPage(PageControl, dxSBAR_TABSHEET2);
  tsOptions = AddPage(PageControl, dxSBAR_TABSHEET3);

  // Toolbars.
  LabelToobars = Place<TLabel>(tsToolbars, 4, 4, 200, 13);
  lbBarsList = Place<TListBox>(tsToolbars, 4, 20, 227, 213);
  // Captions and button fields run in parallel, and their position becomes the button's Tag. The
  // switches in ToolbarButtonClick and GetToolbarButton use the same order, so a change in one has
  // to be made in all of them.
  const TResStringRec* barCaptions[] = {&dxSBAR_TNEW, &dxSBAR_TRENAME, &dxSBAR_TDELETE, &dxSBAR_TRESET};
  TButton** barButtons[] = {&BBarNew, &BBarRename, &BBarDelete, &BBarReset};
  for (Integer i = 0; i < 4; ++i) {
    // Buttons stand 29 pixels apart, so their tops are 21, 50, 79 and 108, with a gap of 7 below
    // each 22 pixel button.
    TButton* button = Place<TButton>(tsToolbars, 239, 21 + 29 * i, 104, 22);
    button->SetCaption(GetLocalizedResourceString(barCaptions[i]));
    button->SetTag(i);
    button->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::ToolbarButtonClick));
    *barButtons[i] = button;
  }

  // Commands.
  LabelCategories = Place<TLabel>(tsItems, 4, 4, 130, 13);
  LabelCommands = Place<TLabel>(tsItems, 145, 4, 190, 13);
  lbCategories = Place<TListBox>(tsItems, 4, 20, 135, 160);
  lbItems = Place<TListBox>(tsItems, 145, 20, 194, 160);
  LabelDescription = Place<TLabel>(tsItems, 4, 186, 200, 13);
  Bevel1 = PlaceGroupBevel(tsItems, LabelDescription, 339);
  // Automatic sizing is turned off so that the label keeps its 335 by 30 area and a long
  // description wraps inside it instead of stretching the label.
  DescriptionLabel = Place<TLabel>(tsItems, 4, 202, 335, 30);
  DescriptionLabel->SetAutoSize(false);
  DescriptionLabel->SetWordWrap(true);
  // Where the "... modify" buttons stand while designing.
  CategoriesPopupButtonPlace = Place<TBevel>(tsItems, 4, 1, 135, 18);
  CommandsPopupButtonPlace = Place<TBevel>(tsItems, 145, 1, 194, 18);

  // Options: the classic style's panel and the personalized one.
  StandardOptionsPanel = Place<TPanel>(tsOptions, 0, 0, 348, 238);
  StandardOptionsPanel->SetBevelOuter(bvNone);
  StandardOptionsPanel->SetCaption(AnsiString());
  CBLargeIcons = PlaceCheckBox(StandardOptionsPanel, 8, 8, dxSBAR_LARGEICONS);
  CBHint1 = PlaceCheckBox(StandardOptionsPanel, 8, 32, dxSBAR_HINTOPT1);
  CBHint2 = PlaceCheckBox(StandardOptionsPanel, 8, 56, dxSBAR_HINTOPT2);
  LabelMenuAnimations = Place<TLabel>(StandardOptionsPanel, 8, 87, 90, 13);
  ComboBoxMenuAnimations = Place<TComboBox>(StandardOptionsPanel, 100, 83, 100, 21);
  EnhancedOptionsPanel = Place<TPanel>(tsOptions, 0, 0, 348, 238);
  EnhancedOptionsPanel->SetBevelOuter(bvNone);
  EnhancedOptionsPanel->SetCaption(AnsiString());
  LabelPersonalized = Place<TLabel>(EnhancedOptionsPanel, 8, 6, 300, 13);
  Bevel2 = PlaceGroupBevel(EnhancedOptionsPanel, LabelPersonalized, 340);
  CBMenusShowRecentItemsFirst = PlaceCheckBox(EnhancedOptionsPanel, 16, 26, dxSBAR_MENUSSHOWRECENTITEMS);
  // Indented under the box above, on which it depends: it is enabled only while recent items are
  // shown first. CBHint2Ex stands in the same relation to CBHint1Ex.
  CBShowFullMenusAfterDelay = PlaceCheckBox(EnhancedOptionsPanel, 32, 48, dxSBAR_SHOWFULLMENUSAFTERDELAY);
  BResetUsageData = Place<TButton>(EnhancedOptionsPanel, 16, 72, 130, 23);
  BResetUsageData->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::ResetUsageDataClick));
  LabelOther = Place<TLabel>(EnhancedOptionsPanel, 8, 106, 300, 13);
  Bevel3 = PlaceGroupBevel(EnhancedOptionsPanel, LabelOther, 340);
  CBLargeIconsEx = PlaceCheckBox(EnhancedOptionsPanel, 16, 126, dxSBAR_LARGEICONS);
  CBHint1Ex = PlaceCheckBox(EnhancedOptionsPanel, 16, 148, dxSBAR_HINTOPT1);
  CBHint2Ex = PlaceCheckBox(EnhancedOptionsPanel, 32, 170, dxSBAR_HINTOPT2);
  Label1 = Place<TLabel>(EnhancedOptionsPanel, 16, 198, 90, 13);
  ComboBoxMenuAnimationsEx = Place<TComboBox>(EnhancedOptionsPanel, 108, 194, 100, 21);
  // A drop-down list takes no typed text, so the item index alone says what was chosen. The items
  // are filled in later by InitMenuAnimations.
  for (TComboBox* combo : {ComboBoxMenuAnimations, ComboBoxMenuAnimationsEx}) {
    combo->SetStyle(csDropDownList);
    combo->SetOnChange(TNotifyEvent(this, &TdxBarCustomizationForm::MenuAnimationsChange));
  }
  for (TCheckBox* box : {CBLargeIcons, CBHint1, CBHint2, CBMenusShowRecentItemsFirst, CBShowFullMenusAfterDelay,
                         CBLargeIconsEx, CBHint1Ex, CBHint2Ex})
    box->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::OptionClick));

  // A right-click selects the category under the mouse at run time too.
  lbCategories->SetOnMouseDown(TMouseEvent(this, &TdxBarCustomizationForm::CategoriesMouseDown));
  // Has to come before the lists are attached and InitControls runs; at run time the design fields
  // stay unset, and the refresh methods test for that.
  if (barManager->IsDesigning()) MakeDesignPages();

  AttachLists();
  // Set after AttachLists so that this handler is the one that remains. It calls
  // CommandsListMouseUp itself before it opens the menu.
  if (barManager->IsDesigning())
    lbItems->SetOnMouseUp(TMouseEvent(this, &TdxBarCustomizationForm::CommandsMouseUp));
  InitControls();
  // A group's line runs from the end of its caption to the group's right edge.
  for (TBevel* bevel : {Bevel1, Bevel2, Bevel3}) {
    // The right edge is taken before the bounds change. A line from 4 to 339 beside a caption at
    // left 4 that is 60 wide becomes left 64, width 339 - 4 - 60 = 275.
    const Integer right = bevel->GetLeft() + bevel->GetWidth();
    const TLabel* label = GetGroupLabel(bevel == Bevel1 ? 0 : bevel == Bevel2 ? 1 : 2);
    bevel->SetBounds(label->GetLeft() + label->GetWidth(), bevel->GetTop(), right - label->GetLeft() - label->GetWidth(),
                     bevel->GetHeight());
  }
  // Called once the whole form stands, because while designing it also styles BarManager1, which
  // MakeEditingMenus created.
  ApplyManagerStyle();
  PageControl->SetActivePage(tsToolbars);
}

// Must run once per form. A second run would save this form's own handlers as the previous ones,
// and each of them would then call itself without end.
void TdxBarCustomizationForm::InitControls() {
  TdxBarManager* manager = GetBarManager();
  // Usage data can be reset only at run time; while designing the button stays visible but greyed.
  BResetUsageData->SetEnabled(!manager->IsDesigning());
  BClose->SetCaption(GetLocalizedResourceString(&dxSBAR_CLOSE));
  // Wide enough for its caption in any language, at the bar's right margin.
  BClose->SetWidth(CaptionWidth(BClose) + 49);
  // The left edge follows from the new width: a caption of 30 pixels gives a width of 79, and in a
  // panel 366 wide the button moves to 366 - 6 - 79 = 281.
  BClose->SetLeft(Panel1->GetWidth() - 6 - BClose->GetWidth());
  UpdateHelpButton();
  // Needs both run time and the manager's permission; UpdateToolbarButtons still decides whether
  // the visible button is enabled.
  BBarReset->SetVisible(!manager->IsDesigning() && manager->IsResetAllowed());
  LabelToobars->SetCaption(GetLocalizedResourceString(&dxSBAR_TOOLBARS));
  // The accelerator key in the label's caption then moves the focus to the list, as a label cannot
  // take it.
  LabelToobars->SetFocusControl(lbBarsList);
  LabelCategories->SetCaption(GetLocalizedResourceString(&dxSBAR_CATEGORIES));
  LabelCommands->SetCaption(GetLocalizedResourceString(&dxSBAR_COMMANDS));
  LabelCommands->SetFocusControl(lbItems);
  LabelDescription->SetCaption(GetLocalizedResourceString(&dxSBAR_DESCRIPTION));
  LabelPersonalized->SetCaption(GetLocalizedResourceString(&dxSBAR_PERSMENUSANDTOOLBARS));
  LabelOther->SetCaption(GetLocalizedResourceString(&dxSBAR_OTHEROPTIONS));
  BResetUsageData->SetCaption(GetLocalizedResourceString(&dxSBAR_RESETUSAGEDATA));
  // Widened in the same way as the close button, but it grows to the right from its fixed left
  // edge.
  BResetUsageData->SetWidth(CaptionWidth(BResetUsageData) + 17);
  InitMenuAnimations(LabelMenuAnimations, ComboBoxMenuAnimations);
  InitMenuAnimations(Label1, ComboBoxMenuAnimationsEx);
  // The lists follow the manager's bars and items (a row never keeps an object that went).
  FPrevBarsChanged = manager->GetBars()->GetOnChange();
  // The handler saved just above is still called first by BarListChanged and is put back in
  // BeforeDestruction. Items and categories are hooked in the same way below.
  manager->GetBars()->SetOnChange(TcxComponentCollectionChangeEvent(this, &TdxBarCustomizationForm::BarListChanged));
  FPrevItemsChanged = manager->GetItemList()->GetOnComponentListChanged();
  manager->GetItemList()->SetOnComponentListChanged(
      TcxComponentListChangeEvent(this, &TdxBarCustomizationForm::ItemListChanged));
  FPrevCategoriesChanged = manager->GetCategories()->GetOnChange();
  manager->GetCategories()->SetOnChange(TNotifyEvent(this, &TdxBarCustomizationForm::CategoriesChanged));
  // The pages are tested as well as the mode, because the three calls use controls that only
  // MakeDesignPages creates.
  if (manager->IsDesigning() && tsCommands) {
    InitAllCommandsPage();
    InitGroupsPage();
    InitKeyTipsPage();
  }
  // Done after the label captions are set, since the new button begins where its label ends. At
  // run time both calls free the placeholder and return null.
  FCategoriesButton = ReplacePlaceholderButton(CategoriesPopupButtonPlace, CategoriesPopupMenu, LabelCategories);
  FCommandsButton = ReplacePlaceholderButton(CommandsPopupButtonPlace, CommandsPopupMenu, LabelCommands);
}

// The width of a button's caption as it shows (without its accelerator mark) in its font.
Integer TdxBarCustomizationForm::CaptionWidth(TButton* button) {
  // The form's canvas does the measuring and is left with the button's font, so whoever measures
  // next has to set a font first, as InitMenuAnimations does.
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(button->GetFont());
  return canvas->TextWidth(GetPlainCaption(button->GetCaption()));
}

// Index 0 is the description group, 1 the personalized menus and any other value the remaining
// options. GetGroupBevel uses the same numbering, so label and line of one index belong together.
TLabel* TdxBarCustomizationForm::GetGroupLabel(Integer index) const {
  return index == 0 ? LabelDescription : index == 1 ? LabelPersonalized : LabelOther;
}

TBevel* TdxBarCustomizationForm::GetGroupBevel(Integer index) const {
  return index == 0 ? Bevel1 : index == 1 ? Bevel2 : Bevel3;
}

// The label takes its caption, the combo keeps 10 pixels from it and is as wide as its widest
// animation name plus room for its button.
void TdxBarCustomizationForm::InitMenuAnimations(TLabel* label, TComboBox* combo) {
  label->SetCaption(GetLocalizedResourceString(&dxSBAR_MENUANIMATIONS));
  label->SetFocusControl(combo);
  // Read after the caption is set, because the label resizes itself to its text.
  const Integer labelRight = label->GetLeft() + label->GetWidth();
  // The combo moves only when the caption comes too close. With the label at left 8, a caption of
  // 100 pixels ends at 108 and pushes the combo from 100 to 118; one of 60 pixels leaves it at
  // 100.
  if (combo->GetLeft() < labelRight + 10) combo->SetLeft(labelRight + 10);
  // The order has to match the values of TdxBarMenuAnimations: UpdateOptions turns the setting
  // into an item index and MenuAnimationsChange turns the index back by a plain cast.
  const TResStringRec* names[] = {&dxSBAR_MENUANIM1, &dxSBAR_MENUANIM2, &dxSBAR_MENUANIM3, &dxSBAR_MENUANIM4,
                                  &dxSBAR_MENUANIM5};
  TStrings* items = combo->GetItems();
  items->Clear();
  Integer widest = 0;
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(combo->GetFont());
  for (const TResStringRec* name : names) {
    const AnsiString text = GetLocalizedResourceString(name);
    items->Add(text);
    // The width comes from the longest translated name, so no name is cut off in the closed combo.
    widest = std::max(widest, canvas->TextWidth(text));
  }
  combo->SetWidth(widest + 54);
}

// Same numbering as the Tags given in the constructor; 3 and any number outside the range give the
// reset button.
TButton* TdxBarCustomizationForm::GetToolbarButton(Integer index) const {
  switch (index) {
    case 0: return BBarNew;
    case 1: return BBarRename;
    case 2: return BBarDelete;
    default: return BBarReset;
  }
}

// Categories are refilled before commands, because the commands shown depend on the selected
// category. The last three calls return at once at run time, when their lists and actions do not
// exist.
void TdxBarCustomizationForm::RefreshLists() {
  RefreshBarsList();
  RefreshCategoriesList();
  RefreshCommandsList();
  UpdateToolbarButtons();
  RefreshAllCommands();
  RefreshGroups();
  UpdateCommandActions();
}

// BarManager1 carries the editing menus and exists only while designing. It has to follow the
// customized manager's style and look, or the menus would differ from the bars being edited.
void TdxBarCustomizationForm::ApplyManagerStyle() {
  inherited::ApplyManagerStyle();
  if (!BarManager1) return;
  BarManager1->SetStyle(GetBarManager()->GetStyle());
  BarManager1->SetLookAndFeel(GetBarManager()->GetLookAndFeel());
}

// Brings the buttons and design lists in line with the designer's new selection. A selection this
// form is just sending is not copied back, since SyncListFromDesigner returns while
// FSyncingSelection is set.
void TdxBarCustomizationForm::SelectionChanged(TObject* sender) {
  inherited::SelectionChanged(sender);
  // While the form is being torn down its lists may be half gone, so the change is passed to the
  // base class and otherwise ignored.
  if (GetComponentState().Contains(csDestroying)) return;
  UpdateToolbarButtons();
  SyncListFromDesigner(LAllCommands);
  SyncListFromDesigner(lbGroups);
  UpdateCommandActions();
}

// Tolerates buttons that are not yet made, so it may be called before the constructor has
// finished.
void TdxBarCustomizationForm::UpdateToolbarButtons() {
  if (BBarNew) BBarNew->SetEnabled(CanAddToolBar());
  if (BBarRename) BBarRename->SetEnabled(CanRenameSelectedToolBar());
  if (BBarDelete) BBarDelete->SetEnabled(CanDeleteSelectedToolBars());
  if (BBarReset) BBarReset->SetEnabled(CanResetSelectedToolBar());
}

void TdxBarCustomizationForm::SetDescription(const AnsiString& text) { DescriptionLabel->SetCaption(text); }

// An index outside the pages is ignored and the current page stays.
void TdxBarCustomizationForm::SetActivePageIndex(Integer index) {
  if (index >= 0 && index < PageControl->GetPageCount()) PageControl->SetActivePage(PageControl->GetPage(index));
}

void TdxBarCustomizationForm::UpdateHelpButton() {
  // The cast holds because the constructor creates BHelp as a TGlyphButton; the field's own type
  // does not show this.
  static_cast<TGlyphButton*>(BHelp)->SetGlyph(GetBarManager()->GetHelpButtonGlyph());
  BHelp->SetVisible(GetBarManager()->GetShowHelpButton());
}

void TdxBarCustomizationForm::HelpClick(TObject* sender) { ShowHelp(); }

// Copies the manager's settings into both option panels, also the hidden one, so a change of style
// needs no further work on the boxes.
void TdxBarCustomizationForm::UpdateOptions() {
  TdxBarManager* manager = GetBarManager();
  // Setting a check box raises its click event. The flag makes OptionClick and
  // MenuAnimationsChange return, so that loading the settings does not write them back to the
  // manager.
  orv::TFlagScope updating(FUpdatingOptions, true);
  const Boolean standard = manager->GetEffectiveStyle() == bmsStandard;
  StandardOptionsPanel->SetVisible(standard);
  EnhancedOptionsPanel->SetVisible(!standard);
  CBMenusShowRecentItemsFirst->SetChecked(manager->GetMenusShowRecentItemsFirst());
  CBShowFullMenusAfterDelay->SetChecked(manager->GetShowFullMenusAfterDelay());
  // Reads the box set two lines above, so that line has to come first; the same holds for
  // CBHint2Ex, which follows CBHint1Ex.
  CBShowFullMenusAfterDelay->SetEnabled(CBMenusShowRecentItemsFirst->GetChecked());
  CBLargeIcons->SetChecked(manager->GetLargeIcons());
  CBLargeIconsEx->SetChecked(manager->GetLargeIcons());
  CBHint1->SetChecked(manager->GetShowHint());
  CBHint1Ex->SetChecked(manager->GetShowHint());
  CBHint2->SetChecked(manager->GetShowShortCutInHint());
  CBHint2Ex->SetChecked(manager->GetShowShortCutInHint());
  CBHint2Ex->SetEnabled(CBHint1Ex->GetChecked());
  ComboBoxMenuAnimations->SetItemIndex(Integer(manager->GetMenuAnimations()));
  ComboBoxMenuAnimationsEx->SetItemIndex(Integer(manager->GetMenuAnimations()));
}

void TdxBarCustomizationForm::MenuAnimationsChange(TObject* sender) {
  if (FUpdatingOptions) return;
  const Integer index = static_cast<TComboBox*>(sender)->GetItemIndex();
  // An index of -1, when nothing is chosen, and values past maFade never reach the cast.
  if (index >= 0 && index <= Integer(maFade)) GetBarManager()->SetMenuAnimations(TdxBarMenuAnimations(index));
}

// One handler serves the eight boxes and tells them apart by pointer. A setting shown on both
// panels has two boxes that lead to the same manager property.
void TdxBarCustomizationForm::OptionClick(TObject* sender) {
  if (FUpdatingOptions) return;
  TdxBarManager* manager = GetBarManager();
  auto* box = static_cast<TCheckBox*>(sender);
  const Boolean checked = box->GetChecked();
  if (box == CBLargeIcons || box == CBLargeIconsEx) {
    manager->SetLargeIcons(checked);
  } else if (box == CBHint1 || box == CBHint1Ex) {
    // Only the personalized panel greys its dependent hint box; CBHint2 on the classic panel stays
    // enabled whatever CBHint1 says.
    if (box == CBHint1Ex) CBHint2Ex->SetEnabled(checked);
    manager->SetShowHint(checked);
  } else if (box == CBHint2 || box == CBHint2Ex) {
    manager->SetShowShortCutInHint(checked);
  } else if (box == CBMenusShowRecentItemsFirst) {
    CBShowFullMenusAfterDelay->SetEnabled(checked);
    manager->SetMenusShowRecentItemsFirst(checked);
  } else if (box == CBShowFullMenusAfterDelay) {
    manager->SetShowFullMenusAfterDelay(checked);
  }
}

void TdxBarCustomizationForm::CloseClick(TObject* sender) { Close(); }

// The Tag is the button's position in the constructor's tables: 0 new, 1 rename, 2 delete, 3
// reset.
void TdxBarCustomizationForm::ToolbarButtonClick(TObject* sender) {
  switch (static_cast<TComponent*>(sender)->GetTag()) {
    case 0: NewToolBar(); break;
    case 1: RenameSelectedToolBar(); break;
    case 2: DeleteSelectedToolBars(); break;
    case 3: ResetSelectedToolBar(); break;
    default: break;
  }
}

void TdxBarCustomizationForm::ResetUsageDataClick(TObject* sender) { GetBarManager()->ResetUsageDataWithConfirmation(); }

// ==== The drop-down button =====================================================================

void TCheckableButton::Dispatch(TMessage& message) {
  // Paint works out for itself whether the mouse is over the button, so entering and leaving need
  // no stored state, just a repaint.
  inherited::Dispatch(message);
  if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) Invalidate();
}

// Moves the left edge to 5 pixels after the label and keeps the right edge. Bounds from 4 to 139
// with a label at 4 that is 60 wide give left 69 and width 70. The button's bounds and the label's
// caption must be set before the call.
void TCheckableButton::PlaceNextTo(TControl* label) {
  const Integer right = GetLeft() + GetWidth();
  const Integer left = label->GetLeft() + label->GetWidth() + 5;
  SetBounds(left, GetTop(), right - left, GetHeight());
}

// The button hears of the menu's closing through OnCloseUp and replaces any handler set there, so
// one menu can serve one button.
void TCheckableButton::SetDropDownMenu(TdxBarPopupMenu* menu) {
  FDropDownMenu = menu;
  if (menu) menu->SetOnCloseUp(TNotifyEvent(this, &TCheckableButton::DropDownCloseUp));
}

// Pressing the button opens its menu, releasing it merely repaints. Setting the value it already
// has does nothing, so a menu that is open is not opened again.
void TCheckableButton::SetDown(Boolean value) {
  if (FDown == value) return;
  // Set before the menu opens: DropDownCloseUp ignores a button that is not down, and the button
  // would otherwise stay pressed after the menu closes.
  FDown = value;
  Invalidate();
  if (!FDown || !FDropDownMenu) return;
  // The menu opens at the button's lower left corner, given in screen coordinates.
  TPoint corner = ClientToScreen(TPoint{0, GetHeight()});
  FDropDownMenu->PopupEx(corner.X, corner.Y, 0, GetHeight(), true, nullptr, true, nullptr);
}

// The press that closes an open menu may fall on the button itself and then also arrive as its
// MouseDown. FClosedOverButton remembers this case, so that a second click closes the menu instead
// of closing and reopening it.
void TCheckableButton::DropDownCloseUp(TObject* sender) {
  if (!FDown) return;
  // The event brings no mouse position, so the current one is asked for and turned into client
  // coordinates.
  POINT cursor{};
  GetCursorPos(&cursor);
  const TPoint p = ScreenToClient(TPoint{cursor.X, cursor.Y});
  const TRect client = GetClientRect();
  // The high bit of GetAsyncKeyState tells that the left button is down at this moment. Closing
  // the menu by key, or by a click elsewhere, leaves the flag false.
  FClosedOverButton = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0 && p.X >= client.Left && p.X < client.Right &&
                      p.Y >= client.Top && p.Y < client.Bottom;
  SetDown(false);
}

void TCheckableButton::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  inherited::MouseDown(button, shift, x, y);
  // The flag holds for one press: it is cleared while that press is swallowed, and the next one
  // opens the menu again.
  if (FClosedOverButton) {
    FClosedOverButton = false;
    return;
  }
  if (button == mbLeft) SetDown(true);
}

void TCheckableButton::Paint() {
  TCanvas* canvas = GetCanvas();
  TRect r = GetClientRect();
  POINT cursor{};
  GetCursorPos(&cursor);
  const TPoint p = ScreenToClient(TPoint{cursor.X, cursor.Y});
  // Left and top edges count as inside, right and bottom do not, as is usual for Windows
  // rectangles.
  const Boolean hot = p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
  TCustomForm* form = GetParentForm(this);
  // The button is flat at rest. It shows a raised edge under the mouse while its form is active,
  // and a sunken one for as long as its menu is open.
  if ((hot && form && form->GetActive()) || FDown) {
    RECT edge = r;
    DrawEdge(canvas->GetHandle(), &edge, FDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  // Moves the caption by one pixel when pressed: in a 70 by 18 button the area 1, 1, 69, 17
  // becomes 2, 2, 70, 18.
  if (FDown) r = TRect{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
  // A clear brush lets the caption be drawn without a filled box behind it; the solid style is put
  // back at the end for later drawing.
  canvas->GetBrush()->SetStyle(bsClear);
  canvas->SetFont(GetFont());
  // Follows SetFont, which would otherwise bring back the colour stored in the button's font.
  canvas->GetFont()->SetColor(clBtnText);
  RECT text = r;
  const AnsiString caption = GetCaption();
  DrawText(canvas->GetHandle(), caption.c_str(), Integer(caption.size()), &text,
           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  canvas->GetBrush()->SetStyle(bsSolid);
}

// ==== While designing ==========================================================================

namespace {
// The form's deferred refresh of a list box (wParam): the requests waiting fold into one refill.
constexpr UINT WM_REFRESHLISTBOX = 0x8068;
// Asks for the categories list to be brought in line with the manager; it needs no parameters,
// since FollowCategories reads the current state itself.
constexpr UINT WM_REFRESHCATEGORIES = 0x8069;

// Whether the item's class publishes a ShortCut property.
Boolean HasPublishedShortCut(TdxBarItem* item) {
  // Looks the property up by name in the run-time type data, so the answer depends on what the
  // item's own class publishes and not on a list of known classes.
  orv::BoundProperty bound;
  return orv::FindProperty(orv::Instance::Of(item), "ShortCut", bound);
}

AnsiString LinkCountText(TdxBarItem* item) { return IntToStr(item->GetLinkCount()) + " link(s)"; }

// An item without the published property gives an empty text, which leaves the last column of the
// table blank for its row.
AnsiString ItemShortCutText(TdxBarItem* item) {
  return HasPublishedShortCut(item) ? ShortCutToText(item->GetShortCut()) : AnsiString();
}

// The owner frees the action. The Tag carries the direction for the move handlers, -1 for up and 1
// for down; the other handlers do not read it.
TAction* NewFormAction(TComponent* owner, const AnsiString& caption, Integer tag, const TNotifyEvent& execute) {
  auto* action = new TAction(owner);
  action->SetCaption(caption);
  action->SetHint(caption);
  action->SetTag(tag);
  action->SetOnExecute(execute);
  return action;
}

// The rows of a list that show the given objects become its selected rows.
void SelectRowsOfObjects(TListBox* list, const std::vector<TComponent*>& objects) {
  for (Integer i = 0; i < list->GetItems()->GetCount(); ++i) {
    TObject* object = list->GetItems()->GetObject(i);
    list->SetSelected(i, std::find(objects.begin(), objects.end(), object) != objects.end());
  }
}

// Refills a list with (text, object) rows, keeping its top row.
void FillDesignRows(TListBox* list, const std::vector<std::pair<AnsiString, TObject*>>& rows) {
  // Clearing the list scrolls it to the top, so the old top row is noted first and set again if
  // the new content still reaches it. The selection is lost as well; callers save it beforehand
  // and restore it with SelectRowsOfObjects.
  const Integer top = list->GetTopIndex();
  TStrings* items = list->GetItems();
  items->BeginUpdate();
  items->Clear();
  for (const auto& row : rows) items->AddObject(row.first, row.second);
  items->EndUpdate();
  if (top < items->GetCount()) list->SetTopIndex(top);
}
}  // namespace

// Builds what exists only while designing. tsCommands doubles as the sign that this has run:
// InitControls, ItemListChanged and BeforeDestruction test it before they touch the design pages
// or their events.
void TdxBarCustomizationForm::MakeDesignPages() {
  // Toolbars and commands are edited several at a time; a double click on a command hands it to
  // the designer's own editing.
  lbBarsList->SetMultiSelect(true);
  lbItems->SetMultiSelect(true);
  lbItems->SetOnDblClick(TNotifyEvent(this, &TdxBarCustomizationForm::CommandsDblClick));
  tsCommands = AddPageText(PageControl, " All commands ");
  LAllCommands = Place<TListBox>(tsCommands, 6, 8, 333, 200);
  LAllCommands->SetAnchors(TAnchors{akLeft, akTop, akBottom});
  // Rows of this table carry an object and an empty text; LAllCommandsDrawItem takes the four
  // columns from the object, at a fixed row height.
  LAllCommands->SetStyle(lbOwnerDrawFixed);
  LAllCommands->SetItemHeight(16);
  LAllCommands->SetMultiSelect(true);
  LAllCommands->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::LAllCommandsClick));
  LAllCommands->SetOnDrawItem(TDrawItemEvent(this, &TdxBarCustomizationForm::LAllCommandsDrawItem));
  LAllCommands->SetOnKeyDown(TKeyEvent(this, &TdxBarCustomizationForm::LAllCommandsKeyDown));
  CBShowCommandsWithShortCut = Place<TCheckBox>(tsCommands, 6, 216, 300, 17);
  CBShowCommandsWithShortCut->SetCaption("Show commands that may have a shortcut");
  // Checked before the click handler is attached, so the starting state does not set off a refill
  // while the page is still being built.
  CBShowCommandsWithShortCut->SetChecked(true);
  CBShowCommandsWithShortCut->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::CBShowCommandsWithShortCutClick));

  tsGroups = AddPageText(PageControl, "Groups");
  gbGroups = new TGroupBox(tsGroups);
  gbGroups->SetParent(tsGroups);
  gbGroups->SetAlign(alLeft);
  gbGroups->SetWidth(171);
  gbGroups->SetCaption(" Groups ");
  Bevel4 = new TBevel(tsGroups);
  Bevel4->SetParent(tsGroups);
  Bevel4->SetShape(bsSpacer);
  // Left-aligned controls are ordered by their left edge. Starting at 171, the width of gbGroups,
  // puts this 4 pixel spacer to the right of the box and not before it.
  Bevel4->SetBounds(171, 0, 4, 10);
  Bevel4->SetAlign(alLeft);
  gpGroupItems = new TGroupBox(tsGroups);
  gpGroupItems->SetParent(tsGroups);
  gpGroupItems->SetAlign(alClient);
  gpGroupItems->SetCaption(" Items ");
  // The four positions mean add, delete, up and down throughout: in the handlers, glyphs and tags
  // below, in RunListKey and in the calls of UpdateListActions.
  const char* const groupCaptions[] = {"Add Group", "Delete Group", "Move Up Group", "Move Down Group"};
  const char* const itemCaptions[] = {"&Add...", "Delete", "Move Up Item", "Move Down Item"};
  const TNotifyEvent groupHandlers[] = {TNotifyEvent(this, &TdxBarCustomizationForm::aAddGroupExecute),
                                        TNotifyEvent(this, &TdxBarCustomizationForm::aDeleteGroupExecute),
                                        TNotifyEvent(this, &TdxBarCustomizationForm::aMoveGroupExecute),
                                        TNotifyEvent(this, &TdxBarCustomizationForm::aMoveGroupExecute)};
  const TNotifyEvent itemHandlers[] = {TNotifyEvent(this, &TdxBarCustomizationForm::aAddGroupItemExecute),
                                       TNotifyEvent(this, &TdxBarCustomizationForm::aDeleteGroupItemExecute),
                                       TNotifyEvent(this, &TdxBarCustomizationForm::aMoveGroupItemExecute),
                                       TNotifyEvent(this, &TdxBarCustomizationForm::aMoveGroupItemExecute)};
  // The tool row of each box: add, delete, a gap, up, down.
  const char* const glyphs[] = {"+", "x", "^", "v"};
  // Both move actions share one handler and differ by this value alone.
  const Integer tags[] = {0, 0, -1, 1};
  for (Integer i = 0; i < 4; ++i) {
    FGroupActions[i] = NewFormAction(this, groupCaptions[i], tags[i], groupHandlers[i]);
    FGroupItemActions[i] = NewFormAction(this, itemCaptions[i], tags[i], itemHandlers[i]);
  }
  // Index 0 is the box of groups and index 1 the box of their items. FGroupToolButtons keeps the
  // same first index.
  TGroupBox* boxes[] = {gbGroups, gpGroupItems};
  TListBox** lists[] = {&lbGroups, &lbGroupItems};
  for (Integer b = 0; b < 2; ++b) {
    auto* toolRow = new TPanel(boxes[b]);
    toolRow->SetParent(boxes[b]);
    toolRow->SetAlign(alTop);
    toolRow->SetHeight(29);
    toolRow->SetBevelOuter(bvNone);
    toolRow->SetCaption(AnsiString());
    for (Integer i = 0; i < 4; ++i) {
      // The two pairs are set 8 pixels apart: the buttons start at 2, 25, 56 and 79.
      auto* button = Place<TButton>(toolRow, 2 + 23 * i + (i >= 2 ? 8 : 0), 3, 23, 22);
      TAction* action = b == 0 ? FGroupActions[i] : FGroupItemActions[i];
      // The button shows a glyph of its own and the action's name as its hint.
      button->SetCaption(glyphs[i]);
      button->SetHint(action->GetCaption());
      button->SetShowHint(true);
      // This Tag is the button's position, unlike the action's Tag, which is a direction.
      // GroupToolButtonClick therefore runs the action instead of calling the handler with the
      // button as sender.
      button->SetTag(i);
      button->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::GroupToolButtonClick));
      FGroupToolButtons[b][i] = button;
    }
    auto* list = new TListBox(boxes[b]);
    list->SetParent(boxes[b]);
    list->SetAlign(alClient);
    list->SetBorderStyle(bsNone);
    // Variable height makes the list ask lbGroupsMeasureItem for the row height, so the rows fit
    // the list's font.
    list->SetStyle(lbOwnerDrawVariable);
    list->SetMultiSelect(true);
    list->SetOnMeasureItem(TMeasureItemEvent(this, &TdxBarCustomizationForm::lbGroupsMeasureItem));
    *lists[b] = list;
  }
  // Set after the loop, because each list has its own handlers for these events and both pointers
  // are filled in by then.
  lbGroups->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::lbGroupsClick));
  lbGroups->SetOnDrawItem(TDrawItemEvent(this, &TdxBarCustomizationForm::lbGroupsDrawItem));
  lbGroups->SetOnKeyDown(TKeyEvent(this, &TdxBarCustomizationForm::lbGroupsKeyDown));
  lbGroupItems->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::lbGroupItemsClick));
  lbGroupItems->SetOnDrawItem(TDrawItemEvent(this, &TdxBarCustomizationForm::lbGroupItemsDrawItem));
  lbGroupItems->SetOnKeyDown(TKeyEvent(this, &TdxBarCustomizationForm::lbGroupItemsKeyDown));

  // The objects key tips reach on the manager's form, for the form designer; never shown.
  TabSheet1 = AddPageText(PageControl, "Key Tips");
  TabSheet1->SetTabVisible(false);
  tvKeyTips = Place<TTreeView>(TabSheet1, 11, 13, 314, 204);

  // The commands of the two "... modify" menus.
  const char* const commandCaptions[] = {"Add...", "Delete", "Move Up", "Move Down", "Clear", "SubMenu Editor..."};
  const TNotifyEvent commandHandlers[] = {TNotifyEvent(this, &TdxBarCustomizationForm::aAddItemExecute),
                                          TNotifyEvent(this, &TdxBarCustomizationForm::aDeleteItemExecute),
                                          TNotifyEvent(this, &TdxBarCustomizationForm::aMoveItemExecute),
                                          TNotifyEvent(this, &TdxBarCustomizationForm::aMoveItemExecute),
                                          TNotifyEvent(this, &TdxBarCustomizationForm::aClearItemListExecute),
                                          TNotifyEvent(this, &TdxBarCustomizationForm::aSubMenuEditorExecute)};
  const Integer commandTags[] = {0, 0, -1, 1, 0, 0};
  for (Integer i = 0; i < 6; ++i)
    FCommandActions[i] = NewFormAction(this, commandCaptions[i], commandTags[i], commandHandlers[i]);
  lbCategories->SetOnKeyDown(TKeyEvent(this, &TdxBarCustomizationForm::CategoriesKeyDown));
  lbCategories->SetOnDragOver(TDragOverEvent(this, &TdxBarCustomizationForm::CategoriesDragOver));
  lbCategories->SetOnEndDrag(TEndDragEvent(this, &TdxBarCustomizationForm::CategoriesEndDrag));
  lbItems->SetOnKeyDown(TKeyEvent(this, &TdxBarCustomizationForm::CommandsKeyDown));
  MakeEditingMenus();
}

// The form's own manager holds the commands of the two editing menus.
void TdxBarCustomizationForm::MakeEditingMenus() {
  // A second manager keeps the menus' own buttons apart: added to the customized manager, they
  // would turn up among the items being edited.
  BarManager1 = new TdxBarManager(this);
  // The menus speak in the customized manager's font (its style and look follow with the rest
  // of the form's style).
  BarManager1->SetUseSystemFont(false);
  BarManager1->SetStretchGlyphs(false);
  BarManager1->SetFont(GetBarManager()->GetFont());
  // The items below name these two categories by index, 0 and 1, so they have to be added first
  // and in this order.
  BarManager1->GetCategories()->Add("Categories");
  BarManager1->GetCategories()->Add("Commands");
  CategoriesPopupMenu = new TdxBarPopupMenu(this);
  CategoriesPopupMenu->SetBarManager(BarManager1);
  CategoriesPopupMenu->SetOnPopup(TNotifyEvent(this, &TdxBarCustomizationForm::CategoriesPopupMenuPopup));
  CommandsPopupMenu = new TdxBarPopupMenu(this);
  CommandsPopupMenu->SetBarManager(BarManager1);
  CommandsPopupMenu->SetOnPopup(TNotifyEvent(this, &TdxBarCustomizationForm::CommandsPopupMenuPopup));
  // Captions from the strings table; the items-visible combo has no string there.
  static const TResStringRec* const categoryCaptions[] = {&dxSBAR_ADDEX,   &dxSBAR_INSERTEX, &dxSBAR_RENAMEEX,
                                                          &dxSBAR_VISIBLE, nullptr,          &dxSBAR_DELETE};
  // The counter is the command's number in three places: its Tag, its slot in FCategoryCommands
  // and its case in CategoriesMenuClick.
  for (Integer i = 0; i < 6; ++i) {
    TdxBarItem* item;
    if (i == 4) {
      auto* combo = new TdxBarCombo(this);
      // Gives the item to BarManager1; this precedes SetCategory, whose index refers to that
      // manager's categories.
      combo->SetParentComponent(BarManager1);
      combo->SetWidth(100);
      combo->SetShowEditor(false);
      // The order has to match TdxBarItemVisible, as the item index and the setting are converted
      // into each other by a cast.
      for (const char* name : {"Never", "InCustomizing", "Always"}) combo->GetItems()->Add(name);
      combo->SetOnChange(TNotifyEvent(this, &TdxBarCustomizationForm::CategoriesItemsVisibleChange));
      item = combo;
    } else {
      auto* button = new TdxBarButton(this);
      button->SetParentComponent(BarManager1);
      // A checked button keeps a down state that changes with the click; CategoriesMenuClick reads
      // that state as the new visibility.
      if (i == 3) button->SetButtonStyle(bsChecked);
      button->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::CategoriesMenuClick));
      item = button;
    }
    item->SetCaption(categoryCaptions[i] ? GetLocalizedResourceString(categoryCaptions[i]) : AnsiString("Items Visible:"));
    // The menus show the keys of the categories list; the list runs them itself.
    if (i == 1) item->SetShortCut(ShortCut(VK_INSERT, false, false, false));
    if (i == 5) item->SetShortCut(ShortCut(VK_DELETE, false, false, false));
    item->SetCategory(0);
    item->SetTag(i);
    FCategoryCommands[i] = item;
    // If no link comes back, the command still exists in FCategoryCommands and is merely absent
    // from the menu, so the code that enables it needs no test.
    if (TdxBarItemLink* link = CategoriesPopupMenu->GetItemLinks()->Add()) {
      link->SetItem(item);
      // Separators stand before the visibility entries and before Delete.
      link->SetBeginGroup(i == 3 || i == 5);
    }
  }
  // Add, Delete, Clear, Move Up, Move Down, SubMenu Editor; the keys of the commands list (by
  // action), shown in the menu.
  const Integer commandOrder[] = {0, 1, 4, 2, 3, 5};
  // By action: Add, Delete, Move Up, Move Down, Clear, SubMenu Editor.
  static const TResStringRec* const commandCaptions[] = {&dxSBAR_ADDEX,  &dxSBAR_DELETE, &dxSBAR_MOVEUP,
                                                         &dxSBAR_MOVEDOWN, &dxSBAR_CLEAR, &dxSBAR_SUBMENUEDITOR};
  // Indexed by action, not by place in the menu. The two moves use Ctrl with an arrow key, as
  // CommandsKeyDown expects; 0 means no shortcut.
  const TShortCut commandShortCuts[] = {ShortCut(VK_INSERT, false, false, false),
                                        ShortCut(VK_DELETE, false, false, false),
                                        ShortCut(VK_UP, false, true, false),
                                        ShortCut(VK_DOWN, false, true, false),
                                        0,
                                        0};
  for (Integer i = 0; i < 6; ++i) {
    // `i` is the place in the menu, `action` the number of the command. At i = 3 the action is 2,
    // Move Up, so the separators set by `i` fall before Move Up and before the submenu editor.
    const Integer action = commandOrder[i];
    auto* button = new TdxBarButton(this);
    button->SetParentComponent(BarManager1);
    button->SetCaption(GetLocalizedResourceString(commandCaptions[action]));
    button->SetShortCut(commandShortCuts[action]);
    button->SetCategory(1);
    button->SetTag(action);
    button->SetOnClick(TNotifyEvent(this, &TdxBarCustomizationForm::CommandsMenuClick));
    FCommandCommands[action] = button;
    if (TdxBarItemLink* link = CommandsPopupMenu->GetItemLinks()->Add()) {
      link->SetItem(button);
      link->SetBeginGroup(i == 3 || i == 5);
    }
  }
}

// Takes the placeholder by reference and leaves it null, so it cannot be used after it is freed
// and a second call gives no button.
TCheckableButton* TdxBarCustomizationForm::ReplacePlaceholderButton(TControl*& placeholder, TdxBarPopupMenu* menu,
                                                                    TLabel* label) {
  TCheckableButton* button = nullptr;
  if (placeholder && GetBarManager()->IsDesigning()) {
    button = new TCheckableButton(this);
    button->SetCaption(GetLocalizedResourceString(&dxSBAR_MODIFY));
    // The placeholder's bounds are copied first, because PlaceNextTo keeps the right edge it
    // finds. The parent comes last, so the button appears at its final place.
    button->SetBoundsRect(placeholder->GetBoundsRect());
    button->PlaceNextTo(label);
    button->SetDropDownMenu(menu);
    button->SetParent(placeholder->GetParent());
  }
  if (placeholder) placeholder->Free();
  placeholder = nullptr;
  return button;
}

// Three link events lead to one posted refresh, because each can change the link counts in the
// table. Unlike the list events these are not chained: BeforeDestruction simply clears them.
void TdxBarCustomizationForm::InitAllCommandsPage() {
  TdxBarManager* manager = GetBarManager();
  manager->SetOnItemLinkAdd(TdxBarItemLinkEvent(this, &TdxBarCustomizationForm::PostAllCommandsRefresh));
  manager->SetOnItemLinkChange(TdxBarItemLinkEvent(this, &TdxBarCustomizationForm::PostAllCommandsRefresh));
  manager->SetOnItemLinkDelete(TdxBarItemLinkEvent(this, &TdxBarCustomizationForm::PostAllCommandsRefresh));
}

void TdxBarCustomizationForm::InitGroupsPage() {
  TdxBarManager* manager = GetBarManager();
  // Saved and chained like the handlers in InitControls, but only while designing, so it is also
  // put back only then.
  FPrevGroupsChanged = manager->GetGroupList()->GetOnComponentListChanged();
  manager->GetGroupList()->SetOnComponentListChanged(
      TcxComponentListChangeEvent(this, &TdxBarCustomizationForm::GroupsChanged));
}

// The tree is filled once, when the form is made, and stays empty if the manager has no root
// helper or no window manager for key tips.
void TdxBarCustomizationForm::InitKeyTipsPage() {
  TdxBarManager* manager = GetBarManager();
  TdxBarAccessibilityHelper* root = FindRootAccessibilityHelper(manager);
  if (root && QueryBarKeyTipWindowsManager(manager)) AddKeyTipNodes(tvKeyTips->GetItems(), nullptr, root);
}

// Walks the helpers depth first. A helper that cannot be selected gets no node, and its children
// hang on the nearest selectable one above; with a null parent they become top-level nodes.
void TdxBarCustomizationForm::AddKeyTipNodes(TTreeNodes* nodes, TTreeNode* parent,
                                             TdxBarAccessibilityHelper* helper) {
  // Overwrites the local `parent`, so the children visited below go under the new node.
  if (helper->CanBeSelected()) parent = nodes->AddChild(parent, helper->GetOwnerObject()->ClassName());
  for (Integer i = 0; i < helper->GetNavigationChildCount(); ++i)
    if (TdxBarAccessibilityHelper* child = helper->GetNavigationChild(i)) AddKeyTipNodes(nodes, parent, child);
}

void TdxBarCustomizationForm::BeforeDestruction() {
  // The manager's events come back also when the manager is being destroyed: its end closes this
  // form before it frees its bars, items and categories, whose changes must then reach no form.
  TdxBarManager* manager = GetBarManager();
  // Tests the same page as InitControls did when it hooked these design events, so nothing is put
  // back that was never saved.
  if (tsCommands) {
    manager->SetOnItemLinkAdd(TdxBarItemLinkEvent());
    manager->SetOnItemLinkChange(TdxBarItemLinkEvent());
    manager->SetOnItemLinkDelete(TdxBarItemLinkEvent());
    manager->GetGroupList()->SetOnComponentListChanged(FPrevGroupsChanged);
  }
  manager->GetBars()->SetOnChange(FPrevBarsChanged);
  manager->GetItemList()->SetOnComponentListChanged(FPrevItemsChanged);
  manager->GetCategories()->SetOnChange(FPrevCategoriesChanged);
  // Set to null after it is freed because RefreshGroupItems tests it and may still be called
  // during the rest of the destruction.
  if (FSelectedGroupItems) {
    orv::Free(FSelectedGroupItems);
    FSelectedGroupItems = nullptr;
  }
  // Comes last: from here on the base class takes the form apart, and no manager event may reach
  // it any more.
  inherited::BeforeDestruction();
}

void TdxBarCustomizationForm::Dispatch(TMessage& message) {
  if (message.Msg == WM_REFRESHLISTBOX) {
    // Several link changes in a row refill the table once.
    if (HandleAllocated()) DiscardPendingMessages(GetHandle(), WM_REFRESHLISTBOX, WM_REFRESHLISTBOX);
    // The pointer is compared with the form's lists and never followed, so a message that names no
    // current list does nothing.
    const auto* list = reinterpret_cast<const TListBox*>(message.WParam);
    if (list && list == LAllCommands) RefreshAllCommands();
    else if (list && list == GetCommandsListBox()) RefreshCommandsList();
    else if (list && list == GetBarsListBox()) RefreshBarsList();
    else if (list && list == lbGroups) RefreshGroups();
    else if (list && list == lbGroupItems) RefreshGroupItems();
    return;
  }
  if (message.Msg == WM_REFRESHCATEGORIES) {
    // The waiting requests are dropped before the refill, not after it, so a change made while it
    // runs still gets a refresh of its own.
    if (HandleAllocated()) DiscardPendingMessages(GetHandle(), WM_REFRESHCATEGORIES, WM_REFRESHCATEGORIES);
    FollowCategories();
    return;
  }
  inherited::Dispatch(message);
}

// The refresh is posted and not done at once, because AddCategory and the other editing methods
// change the manager first and their own row afterwards. A refill in between would make
// AddCategory's row appear twice. When the message arrives, both sides agree and FollowCategories
// finds nothing to do.
void TdxBarCustomizationForm::CategoriesChanged(TObject* sender) {
  if (FPrevCategoriesChanged) FPrevCategoriesChanged(sender);
  // Without a window there is nowhere to post to, so the refresh is left out; the previous handler
  // has been called in any case.
  if (HandleAllocated() && !GetComponentState().Contains(csDestroying) && !GetBarManager()->InDestruction())
    PostMessage(GetHandle(), WM_REFRESHCATEGORIES, 0, 0);
}

// At run time a category that becomes hidden loses its row. While designing hidden categories stay
// listed, so the comparison in FollowCategories ends the work early.
void TdxBarCustomizationForm::CategoryVisibleChanged() {
  // Followed as the other category changes are, once the change is over.
  if (HandleAllocated() && !GetComponentState().Contains(csDestroying) && !GetBarManager()->InDestruction())
    PostMessage(GetHandle(), WM_REFRESHCATEGORIES, 0, 0);
}

// Works out which names the list should show and refills it only if they differ from its rows, so
// changes the form has already shown cost neither selection nor scroll position.
void TdxBarCustomizationForm::FollowCategories() {
  TdxBarManager* manager = GetBarManager();
  // Tested again although the sender did so, because the form or the manager may have begun to go
  // while the message waited.
  if (!lbCategories || GetComponentState().Contains(csDestroying) || manager->InDestruction()) return;
  TdxBarManagerCategories* categories = manager->GetCategories();
  std::vector<AnsiString> names;
  for (Integer i = 0; i < categories->GetCount(); ++i)
    if (manager->IsDesigning() || manager->GetCategoryVisible(i)) names.push_back(categories->Get(i));
  TStrings* rows = lbCategories->GetItems();
  const Integer oldCount = rows->GetCount();
  Boolean same = oldCount == Integer(names.size());
  for (Integer i = 0; same && i < oldCount; ++i) same = rows->Get(i) == names[size_t(i)];
  if (same) return;
  const Integer oldRow = lbCategories->GetItemIndex();
  // The selection is remembered by name, because inserting or deleting a category before it shifts
  // its index.
  const AnsiString shown = oldRow >= 0 && oldRow < oldCount ? rows->Get(oldRow) : AnsiString();
  RefreshCategoriesList();
  Integer row = oldRow >= 0 ? rows->IndexOf(shown) : -1;
  // The name is gone but the number of rows is unchanged, which is what a rename looks like, so
  // the position is kept. With A, B, C and B renamed to X, row 1 stays selected; with B deleted
  // two rows remain and row 0 is taken.
  if (row < 0 && oldRow >= 0 && oldRow < rows->GetCount() && rows->GetCount() == oldCount) row = oldRow;
  if (row < 0 && rows->GetCount() > 0) row = 0;
  lbCategories->SetItemIndex(row);
  // After the row is set, since the commands shown are those of the selected category.
  RefreshCommandsList();
  UpdateCommandActions();
}

// Posted, so a series of link changes ends in one refill. Which link changed does not matter,
// because the whole table is rebuilt.
void TdxBarCustomizationForm::PostAllCommandsRefresh(TdxBarManager* sender, TdxBarItemLink* link) {
  if (HandleAllocated() && !GetComponentState().Contains(csDestroying))
    PostMessage(GetHandle(), WM_REFRESHLISTBOX, reinterpret_cast<WPARAM>(LAllCommands), 0);
}

// The earlier handler is called before the checks, so it hears of changes even while this form or
// the manager is going. The commands are then refilled at once and, while designing, the table and
// the group's items too.
void TdxBarCustomizationForm::ItemListChanged(TcxComponentList* sender, TComponent* component,
                                              orv::TComponentCollectionAction action) {
  if (FPrevItemsChanged) FPrevItemsChanged(sender, component, action);
  if (GetComponentState().Contains(csDestroying) || GetBarManager()->InDestruction()) return;
  RefreshCommandsList();
  if (GetBarManager()->IsDesigning() && tsCommands) {
    RefreshAllCommands();
    RefreshGroupItems();
  }
}

void TdxBarCustomizationForm::BarListChanged(TObject* sender, TcxComponentCollectionItem* item,
                                             orv::TComponentCollectionAction action) {
  // Chained ahead of the checks, like the items' handler; the buttons are updated after the refill
  // because they depend on the selected rows.
  if (FPrevBarsChanged) FPrevBarsChanged(sender, item, action);
  if (GetComponentState().Contains(csDestroying) || GetBarManager()->InDestruction()) return;
  RefreshBarsList();
  UpdateToolbarButtons();
}

void TdxBarCustomizationForm::GroupsChanged(TcxComponentList* sender, TComponent* component,
                                            orv::TComponentCollectionAction action) {
  if (FPrevGroupsChanged) FPrevGroupsChanged(sender, component, action);
  if (GetComponentState().Contains(csDestroying) || GetBarManager()->InDestruction()) return;
  // Also brings the list of the group's items and both sets of tool buttons up to date.
  RefreshGroups();
}

// ---- Selection of the multi-selection lists

std::vector<TComponent*> TdxBarCustomizationForm::SelectedObjects(TListBox* list) {
  // The result follows the rows from top to bottom, which MoveSelectedRows relies on for its first
  // and last object. Rows without a component are left out.
  std::vector<TComponent*> objects;
  for (Integer i = 0; i < list->GetItems()->GetCount(); ++i)
    if (list->GetSelected(i))
      if (auto* component = dynamic_cast<TComponent*>(list->GetItems()->GetObject(i))) objects.push_back(component);
  return objects;
}

// Makes the selected rows the designer's selection.
void TdxBarCustomizationForm::SyncListToDesigner(TListBox* list) {
  TdxBarManager* manager = GetBarManager();
  const std::vector<TComponent*> objects = SelectedObjects(list);
  // The designer answers with SelectionChanged, which would write the selection back into the
  // lists during the click. The flag stops that for the rest of this method, on the early return
  // as well.
  orv::TFlagScope syncing(FSyncingSelection, true);
  if (objects.empty()) {
    // With no row selected the manager itself becomes the selection, so the designer is not left
    // showing objects the list has dropped.
    if (!manager->InDestruction()) manager->ChangeSelection(manager, 2);
    return;
  }
  TList selection;
  for (TComponent* object : objects) selection.Add(object);
  manager->ReplaceSelection(&selection);
}

// Selects the rows whose objects the designer has selected and deselects the others; selected
// objects without a row are passed over. A null list is accepted, as at run time the design lists
// do not exist.
void TdxBarCustomizationForm::SyncListFromDesigner(TListBox* list) {
  if (!list || FSyncingSelection) return;
  TList selection;
  GetBarManager()->FillSelection(&selection);
  std::vector<TComponent*> objects;
  for (Integer i = 0; i < selection.GetCount(); ++i) objects.push_back(static_cast<TComponent*>(selection.Get(i)));
  SelectRowsOfObjects(list, objects);
  // Selecting rows from code raises no click event, so what lbGroupsClick would refresh has to be
  // refreshed directly.
  if (list == lbGroups) {
    RefreshGroupItems();
    UpdateGroupActions();
  }
}

// Removes the selected objects and moves the selection to a neighbouring row. An empty `remove`
// frees the objects; otherwise the function decides, as for group members, which leave the group
// but live on. `sync` tells whether the designer should learn the new selection.
void TdxBarCustomizationForm::DeleteSelectedRows(TListBox* list, Boolean sync,
                                                 const std::function<void(TComponent*)>& remove) {
  const Integer count = list->GetItems()->GetCount();
  const Integer current = std::max(list->GetItemIndex(), 0);
  // The row to select afterwards is the first unselected one below the current row, or else the
  // nearest one above. Of five rows with 1 and 2 selected and 1 current it is 3; with 3 and 4
  // selected and 4 current it is 2. If all rows are selected it stays -1.
  Integer next = -1;
  for (Integer i = current + 1; i < count && next < 0; ++i)
    if (!list->GetSelected(i)) next = i;
  for (Integer i = std::min(current, count - 1); i >= 0 && next < 0; --i)
    if (!list->GetSelected(i)) next = i;
  // Kept as an object because the row numbers shift with the deletion; it is looked up again at
  // the end.
  TComponent* following = next >= 0 ? dynamic_cast<TComponent*>(list->GetItems()->GetObject(next)) : nullptr;
  const std::vector<TComponent*> objects = SelectedObjects(list);
  {
    // Freeing one component can take others of the selection with it. The component list drops
    // those that go, so none of them is freed a second time.
    TcxComponentList alive;
    for (TComponent* object : objects) alive.Add(object);
    list->GetItems()->BeginUpdate();
    for (Integer i = alive.GetCount() - 1; i >= 0; --i) {
      // The list may have shrunk by more than one. With four objects, if freeing the last also
      // takes the second, two remain: index 2 is skipped and 1 and 0 follow.
      if (i >= alive.GetCount()) continue;
      auto* object = static_cast<TComponent*>(alive.Get(i));
      if (remove)
        remove(object);
      else
        object->Free();
    }
    list->GetItems()->EndUpdate();
  }
  // Rows may have been refilled by the change events meanwhile. If the neighbour is gone too, no
  // row is found and the loop clears the selection.
  const Integer row = following ? list->GetItems()->IndexOfObject(following) : -1;
  for (Integer i = 0; i < list->GetItems()->GetCount(); ++i) list->SetSelected(i, i == row);
  if (row >= 0) list->SetItemIndex(row);
  // The list of group members passes false, since its selection is kept in FSelectedGroupItems and
  // is not the designer's.
  if (sync) SyncListToDesigner(list);
  GetBarManager()->DesignerModified();
}

// Moves the selected objects one place up or down within `components` and gathers them into one
// block. From a b c d e with b and d selected, up gives b d a c e and down gives a c e b d.
void TdxBarCustomizationForm::MoveSelectedRows(TListBox* list, TList* components, Integer direction) {
  std::vector<TComponent*> objects = SelectedObjects(list);
  if (objects.empty()) return;
  // A component list reports its changes, so the moves are held together as one update and the
  // rows are not refilled between them. A plain TList reports nothing and needs none of this.
  auto* owned = dynamic_cast<TcxComponentList*>(components);
  if (owned) owned->BeginUpdate();
  if (direction < 0) {
    // The first object goes one place up, but not above the top; each following one is put right
    // behind the one before it. One that already stands in its place is not moved.
    Integer place = std::max(components->IndexOf(objects.front()) - 1, 0);
    for (TComponent* object : objects) {
      const Integer from = components->IndexOf(object);
      if (from > place) components->Move(from, place);
      place = components->IndexOf(object) + 1;
    }
  } else {
    // The mirror image: starting with the last object, limited by the end of the list, and working
    // backwards so that the earlier ones end up directly before it.
    Integer place = std::min(components->IndexOf(objects.back()) + 1, components->GetCount() - 1);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      const Integer from = components->IndexOf(*it);
      if (from < place) components->Move(from, place);
      place = components->IndexOf(*it) - 1;
    }
  }
  if (owned) owned->EndUpdate();
  GetBarManager()->DesignerModified();
}

// Sets the actions from the rows selected in the list. A null action is skipped, which lets a
// caller with another rule for one of them leave it out.
void TdxBarCustomizationForm::UpdateListActions(TListBox* list, TAction* add, TAction* remove, TAction* up,
                                                TAction* down) {
  if (add) add->SetEnabled(BarManagerOwnerAcceptsNewComponents(GetBarManager()));
  const Integer count = list->GetItems()->GetCount();
  Integer selected = 0;
  // These find out whether the selection is already one solid block at the top or at the bottom,
  // where a move could change nothing.
  Boolean first = true, last = true;
  for (Integer i = 0; i < count; ++i)
    if (list->GetSelected(i)) ++selected;
  for (Integer i = 0; i < count; ++i) {
    // With two rows selected, rows 0 and 1 have to be the selected ones for `first` to hold. Rows
    // 0 and 2 break it, so up stays enabled and can still gather them. With no selection both
    // flags hold and both moves are off.
    if (list->GetSelected(i) != (i < selected)) first = false;
    if (list->GetSelected(i) != (i >= count - selected)) last = false;
  }
  // Each selected object must be one the designer lets go.
  Boolean deletable = selected > 0;
  for (Integer i = 0; i < count && deletable; ++i)
    if (list->GetSelected(i))
      deletable = GetBarManager()->AllowsDeletion(dynamic_cast<TComponent*>(list->GetItems()->GetObject(i)));
  if (remove) remove->SetEnabled(deletable);
  if (up) up->SetEnabled(!first);
  if (down) down->SetEnabled(!last);
}

// ---- All commands

void TdxBarCustomizationForm::RefreshAllCommands() {
  if (!LAllCommands || GetBarManager()->InDestruction()) return;
  TdxBarManager* manager = GetBarManager();
  // Taken before the refill, which clears the selection.
  const std::vector<TComponent*> selected = SelectedObjects(LAllCommands);
  std::vector<std::pair<AnsiString, TObject*>> rows;
  const Boolean shortCutsOnly = CBShowCommandsWithShortCut->GetChecked();
  for (Integer i = 0; i < manager->GetItemCount(); ++i) {
    TdxBarItem* item = manager->GetItem(i);
    // Items with a negative category number belong to no category and are not listed.
    if (item->GetCategory() < 0) continue;
    if (shortCutsOnly && !HasPublishedShortCut(item)) continue;
    rows.emplace_back(AnsiString(), item);
  }
  FillDesignRows(LAllCommands, rows);
  SelectRowsOfObjects(LAllCommands, selected);
  // The designer's selection has the last word over the one just restored. While this form is
  // itself sending a selection the call returns at once, and then the restored rows stand.
  SyncListFromDesigner(LAllCommands);
  CalcAllCommandsColumns();
}

// Each column becomes as wide as its widest text, measured over all rows. It has to run after
// every refill, because drawing uses the stored widths.
void TdxBarCustomizationForm::CalcAllCommandsColumns() {
  for (Integer& width : FColumnWidths) width = 0;
  TCanvas* canvas = LAllCommands->GetCanvas();
  canvas->SetFont(LAllCommands->GetFont());
  for (Integer i = 0; i < LAllCommands->GetItems()->GetCount(); ++i) {
    // The cast needs no test, as RefreshAllCommands puts nothing but items into this list.
    auto* item = static_cast<TdxBarItem*>(LAllCommands->GetItems()->GetObject(i));
    const AnsiString texts[] = {item->GetName(), item->GetCaption(), LinkCountText(item), ItemShortCutText(item)};
    for (Integer c = 0; c < 4; ++c) FColumnWidths[c] = std::max(FColumnWidths[c], canvas->TextWidth(texts[c]));
  }
  LAllCommands->Invalidate();
  // The 40 pixels are the 10 that drawing adds to each of the four columns. Widths of 80, 120, 50
  // and 40 put the columns at 0, 90, 220 and 280, and the total is 330.
  LAllCommands->SetScrollWidth(FColumnWidths[0] + FColumnWidths[1] + FColumnWidths[2] + FColumnWidths[3] + 40);
}

void TdxBarCustomizationForm::LAllCommandsDrawItem(TWinControl* control, Integer index, TRect rect,
                                                   TOwnerDrawState state) {
  auto* item = dynamic_cast<TdxBarItem*>(GetRowObject(LAllCommands, index));
  TCanvas* canvas = LAllCommands->GetCanvas();
  // The background is filled before the row is tested, so a row without an item is painted empty
  // and keeps nothing of what stood there.
  canvas->FillRect(rect);
  if (!item) return;
  const AnsiString texts[] = {item->GetName(), item->GetCaption(), LinkCountText(item), ItemShortCutText(item)};
  const Boolean lastRow = index == LAllCommands->GetItems()->GetCount() - 1;
  Integer x = 0;
  for (Integer c = 0; c < 4; ++c) {
    // Text starts 5 pixels into its column, half of the 10 added to the width, so it keeps clear
    // of the line on either side.
    canvas->TextOut(x + 5, rect.Top, texts[c]);
    x += FColumnWidths[c] + 10;
    if (c == 3) break;
    // The line takes the text colour of the row, so it stays visible on a selected row too.
    canvas->GetPen()->SetColor(canvas->GetFont()->GetColor());
    canvas->MoveTo(x, rect.Top);
    canvas->LineTo(x, rect.Bottom);
    if (lastRow) {
      // The column lines go on below the last row.
      canvas->GetPen()->SetColor(clWindowText);
      // Goes on from the pen's position at the bottom of the row, which is why no MoveTo comes
      // before it.
      canvas->LineTo(x, LAllCommands->GetClientHeight());
    }
  }
}

void TdxBarCustomizationForm::LAllCommandsClick(TObject* sender) { SyncListToDesigner(LAllCommands); }

void TdxBarCustomizationForm::LAllCommandsKeyDown(TObject* sender, Word& key, TShiftState shift) {
  if (key != VK_DELETE) return;
  // With no remove function given, the selected commands themselves are freed.
  DeleteSelectedRows(LAllCommands, true, nullptr);
  // Zero marks the key as used, so the list box does not handle it as well.
  key = 0;
}

void TdxBarCustomizationForm::CBShowCommandsWithShortCutClick(TObject* sender) { RefreshAllCommands(); }

// ---- Groups

TdxBarGroup* TdxBarCustomizationForm::GetSelectedGroup() {
  if (!lbGroups || lbGroups->GetSelCount() != 1) return nullptr;
  for (Integer i = 0; i < lbGroups->GetItems()->GetCount(); ++i)
    if (lbGroups->GetSelected(i)) return dynamic_cast<TdxBarGroup*>(lbGroups->GetItems()->GetObject(i));
  return nullptr;
}

// Refills the groups and all that depends on them.
void TdxBarCustomizationForm::RefreshGroups() {
  if (!lbGroups || GetBarManager()->InDestruction()) return;
  TdxBarManager* manager = GetBarManager();
  std::vector<std::pair<AnsiString, TObject*>> rows;
  for (Integer i = 0; i < manager->GetGroupCount(); ++i)
    rows.emplace_back(manager->GetGroup(i)->GetName(), manager->GetGroup(i));
  const std::vector<TComponent*> selected = SelectedObjects(lbGroups);
  FillDesignRows(lbGroups, rows);
  SelectRowsOfObjects(lbGroups, selected);
  SyncListFromDesigner(lbGroups);
  // SyncListFromDesigner does these two steps as well, but not while a selection is being sent to
  // the designer, so they are repeated for that case.
  RefreshGroupItems();
  UpdateGroupActions();
}

// The rows come from the one selected group, and the list is emptied if there is none. The
// selection comes from FSelectedGroupItems and not from the old rows, so a caller can choose in
// advance which rows will be selected.
void TdxBarCustomizationForm::RefreshGroupItems() {
  if (!lbGroupItems || GetBarManager()->InDestruction()) return;
  std::vector<std::pair<AnsiString, TObject*>> rows;
  if (TdxBarGroup* group = GetSelectedGroup())
    for (Integer i = 0; i < group->GetCount(); ++i) rows.emplace_back(group->GetItem(i)->GetName(), group->GetItem(i));
  FillDesignRows(lbGroupItems, rows);
  std::vector<TComponent*> kept;
  if (FSelectedGroupItems)
    for (Integer i = 0; i < FSelectedGroupItems->GetCount(); ++i)
      kept.push_back(static_cast<TComponent*>(FSelectedGroupItems->Get(i)));
  SelectRowsOfObjects(lbGroupItems, kept);
  UpdateGroupItemActions();
}

// Records the rows selected now. It has to run before RefreshGroupItems whenever the list has
// changed its selection, or the refill would bring back the older one.
void TdxBarCustomizationForm::CollectSelectedGroupItems() {
  FSelectedGroupItems->Clear();
  for (TComponent* object : SelectedObjects(lbGroupItems)) FSelectedGroupItems->Add(object);
}

void TdxBarCustomizationForm::UpdateGroupActions() {
  if (!lbGroups) return;
  UpdateListActions(lbGroups, FGroupActions[0], FGroupActions[1], FGroupActions[2], FGroupActions[3]);
  // The tool buttons are not linked to the actions, so their enabled state has to be copied each
  // time it changes.
  for (Integer i = 0; i < 4; ++i) FGroupToolButtons[0][i]->SetEnabled(FGroupActions[i]->GetEnabled());
}

// The button's Tag gives the position, and comparing its pointer with the first row of buttons
// tells which box it belongs to. Running the action makes the action the sender, so the move
// handlers read a direction from its Tag and not a position.
void TdxBarCustomizationForm::GroupToolButtonClick(TObject* sender) {
  auto* button = static_cast<TButton*>(sender);
  const Integer index = Integer(button->GetTag());
  (button == FGroupToolButtons[0][index] ? FGroupActions : FGroupItemActions)[index]->Execute();
}

void TdxBarCustomizationForm::UpdateGroupItemActions() {
  if (!lbGroupItems) return;
  // Null stands for the add action, because adding an item needs one selected group and not an
  // owner that accepts new components. The next line sets it by that rule.
  UpdateListActions(lbGroupItems, nullptr, FGroupItemActions[1], FGroupItemActions[2], FGroupItemActions[3]);
  FGroupItemActions[0]->SetEnabled(GetSelectedGroup() != nullptr);
  for (Integer i = 0; i < 4; ++i) FGroupToolButtons[1][i]->SetEnabled(FGroupItemActions[i]->GetEnabled());
}

void TdxBarCustomizationForm::lbGroupsClick(TObject* sender) {
  // The designer is told first, then the items of the newly selected group are shown.
  SyncListToDesigner(lbGroups);
  RefreshGroupItems();
  UpdateGroupActions();
}

// The selection of members is kept within the form; the designer is not told of it.
void TdxBarCustomizationForm::lbGroupItemsClick(TObject* sender) {
  CollectSelectedGroupItems();
  UpdateGroupItemActions();
}

void TdxBarCustomizationForm::lbGroupsMeasureItem(TWinControl* control, Integer index, Integer& height) {
  TCanvas* canvas = static_cast<TListBox*>(control)->GetCanvas();
  canvas->SetFont(static_cast<TListBox*>(control)->GetFont());
  // The two letters together reach from the top of a capital to the bottom of a descender, so the
  // height suits any text. Two pixels more leave room for the one pixel by which DrawGroupRow
  // lowers the text.
  height = canvas->TextHeight("Qq") + 2;
}

namespace {
void DrawGroupRow(TListBox* list, const TRect& rect, Integer index, Boolean bold) {
  TCanvas* canvas = list->GetCanvas();
  TFontStyles style = canvas->GetFont()->GetStyle();
  // Set in both directions because the canvas may still hold the style of the row drawn before.
  if (bold) style.Include(fsBold); else style.Exclude(fsBold);
  canvas->GetFont()->SetStyle(style);
  const AnsiString text = list->GetItems()->Get(index);
  RECT r = rect;
  // The opaque flag fills the whole row with the background colour as the text is written, so no
  // separate fill is needed; the clip flag keeps long names inside the row.
  ExtTextOut(canvas->GetHandle(), rect.Left + 2, rect.Top + 1, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(),
             UINT(text.size()), nullptr);
}
}  // namespace

void TdxBarCustomizationForm::lbGroupsDrawItem(TWinControl* control, Integer index, TRect rect,
                                               TOwnerDrawState state) {
  DrawGroupRow(lbGroups, rect, index, true);
}

void TdxBarCustomizationForm::lbGroupItemsDrawItem(TWinControl* control, Integer index, TRect rect,
                                                   TOwnerDrawState state) {
  // Members that are groups themselves are drawn in bold, which sets them apart from plain items.
  DrawGroupRow(lbGroupItems, rect, index, dynamic_cast<TdxBarGroup*>(GetRowObject(lbGroupItems, index)) != nullptr);
}

namespace {
// Ctrl+Up and Ctrl+Down move, Insert adds and Delete deletes through the list's actions.
void RunListKey(Word& key, TShiftState shift, TAction* const actions[4]) {
  // The shift state has to be exactly Ctrl, so Ctrl+Shift with an arrow is left to the list box.
  // Insert and Delete are taken with any modifiers.
  const Boolean ctrlOnly = shift == TShiftState{ssCtrl};
  TAction* action = nullptr;
  if (ctrlOnly && key == VK_UP) action = actions[2];
  else if (ctrlOnly && key == VK_DOWN) action = actions[3];
  else if (key == VK_INSERT) action = actions[0];
  else if (key == VK_DELETE) action = actions[1];
  if (!action) return;
  action->Execute();
  // Cleared only when an action ran; other keys reach the list box unchanged.
  key = 0;
}
}  // namespace

void TdxBarCustomizationForm::lbGroupsKeyDown(TObject* sender, Word& key, TShiftState shift) {
  RunListKey(key, shift, FGroupActions);
}

void TdxBarCustomizationForm::lbGroupItemsKeyDown(TObject* sender, Word& key, TShiftState shift) {
  RunListKey(key, shift, FGroupItemActions);
}

void TdxBarCustomizationForm::aAddGroupExecute(TObject* sender) {
  TdxBarManager* manager = GetBarManager();
  TcxComponentList* groups = manager->GetGroupList();
  // The update is held until the group has its name, because GroupsChanged fills the row with the
  // name it finds at that moment.
  groups->BeginUpdate();
  TdxBarGroup* group = manager->AddGroup();
  AnsiString name;
  // Without a designer, or if it finds no free name, the group stays unnamed.
  if (manager->GetDesigner() && manager->GetDesigner()->MakeUniqueName("dxBarGroup", name)) group->SetName(name);
  groups->EndUpdate();
  manager->ChangeSelection(group, 2);
  // The designer's notice of the new selection may come later: the list shows it now.
  SyncListFromDesigner(lbGroups);
  manager->DesignerModified();
}

void TdxBarCustomizationForm::aDeleteGroupExecute(TObject* sender) { DeleteSelectedRows(lbGroups, true, nullptr); }

void TdxBarCustomizationForm::aMoveGroupExecute(TObject* sender) {
  // The sender is the action, whose Tag is -1 or 1. The group list reports the finished move, and
  // GroupsChanged then refills the rows.
  MoveSelectedRows(lbGroups, GetBarManager()->GetGroupList(), Integer(static_cast<TComponent*>(sender)->GetTag()));
}

void TdxBarCustomizationForm::aAddGroupItemExecute(TObject* sender) {
  TdxBarGroup* group = GetSelectedGroup();
  if (!group) return;
  // Does not own its objects: the chosen components belong elsewhere and must outlive this list.
  TObjectList chosen(false);
  if (ShowAddGroupItems(group, &chosen)) {
    // Emptied so that the selection after the refill is what was chosen in the dialog and not a
    // mixture with the earlier rows.
    FSelectedGroupItems->Clear();
    for (Integer i = 0; i < chosen.GetCount(); ++i) {
      auto* component = dynamic_cast<TdxBarComponent*>(chosen.Get(i));
      // Present members, headers and groups holding the group itself are refused by the group.
      if (component && group->IndexOf(component) < 0 &&
          !(dynamic_cast<TdxBarGroup*>(component) && static_cast<TdxBarGroup*>(component)->Contains(group)))
        group->Add(component);
      // Remembered even if it was not added again. A component that was already a member is thus
      // selected too, while one that is not in the group has no row to select.
      if (component) FSelectedGroupItems->Add(component);
    }
    RefreshGroupItems();
  }
  GetBarManager()->DesignerModified();
}

void TdxBarCustomizationForm::aDeleteGroupItemExecute(TObject* sender) {
  TdxBarGroup* group = GetSelectedGroup();
  if (!group) return;
  // The members only leave the group and are not freed, hence the function. The designer is not
  // told of the new selection, as it does not follow this list.
  DeleteSelectedRows(lbGroupItems, false, [group](TComponent* member) {
    if (auto* component = dynamic_cast<TdxBarComponent*>(member)) group->Remove(component);
  });
  // Takes over the neighbouring row that DeleteSelectedRows selected; the refill on the next line
  // then selects it again.
  CollectSelectedGroupItems();
  RefreshGroupItems();
}

void TdxBarCustomizationForm::aMoveGroupItemExecute(TObject* sender) {
  TdxBarGroup* group = GetSelectedGroup();
  if (!group) return;
  const Integer direction = Integer(static_cast<TComponent*>(sender)->GetTag());
  // The members stand in the group's order; each selected one changes places with its neighbour.
  std::vector<TComponent*> members;
  for (Integer i = 0; i < group->GetCount(); ++i) members.push_back(group->GetItem(i));
  // The new order is worked out in a plain list, which leaves the group untouched until the result
  // is known.
  TList order;
  for (TComponent* member : members) order.Add(member);
  MoveSelectedRows(lbGroupItems, &order, direction);
  // The group is emptied completely and then filled in the new order. Adding while old members are
  // still present would not change their places.
  for (Integer i = 0; i < order.GetCount(); ++i) group->Remove(static_cast<TdxBarComponent*>(order.Get(i)));
  for (Integer i = 0; i < order.GetCount(); ++i) group->Add(static_cast<TdxBarComponent*>(order.Get(i)));
  // FSelectedGroupItems was not touched, so the moved members are selected again in their new
  // rows.
  RefreshGroupItems();
}

// ---- Categories

namespace {
// Whether the designer lets every object the list shows go (a category's commands go with it).
Boolean AllRowsDeletable(TdxBarManager* manager, TListBox* list) {
  // An empty list counts as deletable, so a category without commands may go.
  for (Integer i = 0; i < list->GetItems()->GetCount(); ++i)
    if (!manager->AllowsDeletion(dynamic_cast<TComponent*>(list->GetItems()->GetObject(i)))) return false;
  return true;
}
}  // namespace

// The last category cannot be deleted, and a row has to be selected. The check reads the rows of
// lbItems, so that list has to be showing the selected category.
Boolean TdxBarCustomizationForm::CanDeleteCategory() {
  if (lbCategories->GetItems()->GetCount() <= 1 || lbCategories->GetItemIndex() < 0) return false;
  // The category's commands go with it: the designer must let them go.
  return AllRowsDeletable(GetBarManager(), lbItems);
}

// Setting the row from code raises no click event, so the commands and actions are brought up to
// date directly.
void TdxBarCustomizationForm::SelectCategoryRow(Integer row) {
  lbCategories->SetItemIndex(row);
  RefreshCommandsList();
  UpdateCommandActions();
  if (lbCategories->CanFocus()) lbCategories->SetFocus();
}

void TdxBarCustomizationForm::AddCategory() {
  AnsiString name;
  // The name comes back through the reference; false means that nothing was accepted and nothing
  // changes.
  if (!ShowNameEditor(name, 1, 0, nullptr, GetBarManager())) return;
  GetBarManager()->GetCategories()->Add(name);
  // The row is added directly so that it can be selected at once. The posted refresh later finds
  // the names equal and leaves the list alone.
  lbCategories->GetItems()->Add(name);
  SelectCategoryRow(lbCategories->GetItems()->GetCount() - 1);
}

void TdxBarCustomizationForm::InsertCategory() {
  const Integer row = lbCategories->GetItemIndex();
  if (row < 0) return;
  AnsiString name;
  if (!ShowNameEditor(name, 1, 1, nullptr, GetBarManager())) return;
  // The row number serves as the category's index. This holds because hidden categories are listed
  // too while designing. The new category takes the selected place and the old one moves down.
  GetBarManager()->GetCategories()->Insert(row, name);
  lbCategories->GetItems()->Insert(row, name);
  SelectCategoryRow(row);
}

void TdxBarCustomizationForm::RenameCategory() {
  const Integer row = lbCategories->GetItemIndex();
  if (row < 0) return;
  // The editor starts with the present name, taken from the manager.
  AnsiString name = GetBarManager()->GetCategories()->Get(row);
  if (!ShowNameEditor(name, 1, 2, nullptr, GetBarManager())) return;
  GetBarManager()->GetCategories()->Put(row, name);
  lbCategories->GetItems()->Put(row, name);
  // Selected again in case replacing the text of the row dropped the selection. The commands need
  // no refill, as the category is still the same one.
  lbCategories->SetItemIndex(row);
  if (lbCategories->CanFocus()) lbCategories->SetFocus();
}

void TdxBarCustomizationForm::DeleteCategory() {
  // Asked again because the Delete key leads here without passing the menu entry that would have
  // been greyed.
  if (!CanDeleteCategory()) return;
  TdxBarManager* manager = GetBarManager();
  const Integer row = lbCategories->GetItemIndex();
  const AnsiString text =
      Format(GetLocalizedResourceString(&dxSBAR_WANTTODELETECATEGORY), {manager->GetCategories()->Get(row)});
  if (ShowApplicationMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
  // Selects the manager before the commands are freed, so the designer's selection does not hold
  // objects that are about to go.
  manager->ChangeSelection(manager, 2);
  // The manager frees the category's commands and renumbers the later ones.
  manager->GetCategories()->Delete(row);
  lbCategories->GetItems()->Delete(row);
  // The next category moves up into the same row; after deleting the last one, row 2 of three for
  // example, the new last row 1 is selected.
  SelectCategoryRow(std::min(row, lbCategories->GetItems()->GetCount() - 1));
}

void TdxBarCustomizationForm::SetCategoryVisible(Boolean value) {
  const Integer row = lbCategories->GetItemIndex();
  if (row >= 0) GetBarManager()->SetCategoryVisible(row, value);
  if (lbCategories->CanFocus()) lbCategories->SetFocus();
}

void TdxBarCustomizationForm::SetCategoryItemsVisible(Integer value) {
  const Integer row = lbCategories->GetItemIndex();
  // A combo without a selection gives -1, which must not be cast to a visibility; the focus goes
  // back to the list either way.
  if (row >= 0 && value >= 0 && value <= Integer(ivAlways))
    GetBarManager()->SetCategoryItemsVisible(row, TdxBarItemVisible(value));
  if (lbCategories->CanFocus()) lbCategories->SetFocus();
}

void TdxBarCustomizationForm::PopupCategoriesMenu(Integer x, Integer y) {
  if (CategoriesPopupMenu) CategoriesPopupMenu->Popup(x, y);
}

// Brings the menu up to date just before it shows. Adding needs no selected row and is never
// greyed; inserting, renaming and both visibility entries do need one.
void TdxBarCustomizationForm::CategoriesPopupMenuPopup(TObject* sender) {
  const Integer row = lbCategories->GetItemIndex();
  const Boolean selected = row >= 0;
  for (Integer i : {1, 2, 3, 4}) FCategoryCommands[i]->SetEnabled(selected);
  static_cast<TdxBarButton*>(FCategoryCommands[3])->SetDown(selected && GetBarManager()->GetCategoryVisible(row));
  if (selected)
    static_cast<TdxBarCombo*>(FCategoryCommands[4])->SetItemIndex(Integer(GetBarManager()->GetCategoryItemsVisible(row)));
  FCategoryCommands[5]->SetEnabled(CanDeleteCategory());
}

// There is no case for 4, the combo, which reports through its own change event.
void TdxBarCustomizationForm::CategoriesMenuClick(TObject* sender) {
  switch (static_cast<TComponent*>(sender)->GetTag()) {
    case 0: AddCategory(); break;
    case 1: InsertCategory(); break;
    case 2: RenameCategory(); break;
    case 3: SetCategoryVisible(static_cast<TdxBarButton*>(sender)->GetDown()); break;
    case 5: DeleteCategory(); break;
    default: break;
  }
}

void TdxBarCustomizationForm::CategoriesItemsVisibleChange(TObject* sender) {
  SetCategoryItemsVisible(static_cast<TdxBarCombo*>(sender)->GetItemIndex());
}

void TdxBarCustomizationForm::CategoriesKeyDown(TObject* sender, Word& key, TShiftState shift) {
  // Any modifier leaves the key to the list box, so Ctrl+Insert or Shift+Delete does not change
  // the categories.
  if (!shift.Empty()) return;
  if (key == VK_INSERT)
    InsertCategory();
  else if (key == VK_DELETE)
    DeleteCategory();
}

void TdxBarCustomizationForm::CategoriesMouseDown(TObject* sender, TMouseButton button, TShiftState shift, Integer x,
                                                  Integer y) {
  const Boolean designing = GetBarManager()->IsDesigning();
  if (button == mbRight) {
    if (lbCategories->CanFocus()) lbCategories->SetFocus();
    // Gives -1 below the last row. The selection then stays, and while designing the menu still
    // opens for it.
    const Integer row = lbCategories->ItemAtPos(TPoint{x, y}, true);
    // A click on the row already selected skips the refill, which would lose the selection among
    // the commands.
    if (row >= 0 && row != lbCategories->GetItemIndex()) {
      lbCategories->SetItemIndex(row);
      RefreshCommandsList();
      UpdateCommandActions();
    }
    if (!designing) return;
    const TPoint p = lbCategories->ClientToScreen(TPoint{x, y});
    PopupCategoriesMenu(p.X, p.Y);
    return;
  }
  // Dragging is for the left button while designing, and needs a row to drag.
  if (button != mbLeft || !designing || lbCategories->GetItemIndex() < 0) return;
  // A drag beyond the threshold reorders the categories.
  FDraggedCategory = lbCategories->GetItemIndex();
  lbCategories->BeginDrag(false);
}

void TdxBarCustomizationForm::DragCategoryTo(Integer row) {
  // Runs for each mouse movement during a drag, so most calls end here: the mouse is still over
  // the same row or below the last one.
  if (FDraggedCategory < 0 || row < 0 || row == FDraggedCategory) return;
  // The manager renumbers the commands of the categories that change places.
  GetBarManager()->GetCategories()->Move(FDraggedCategory, row);
  lbCategories->GetItems()->Move(FDraggedCategory, row);
  // The category now stands in the new row, and the next step has to start from there. Dragged
  // from 0 to 2 it is moved from 0 to 1 and then from 1 to 2.
  FDraggedCategory = row;
  lbCategories->SetItemIndex(row);
  RefreshCommandsList();
}

void TdxBarCustomizationForm::CategoriesDragOver(TObject* sender, TObject* source, Integer x, Integer y,
                                                 TDragState state, bool& accept) {
  accept = source == lbCategories;
  if (!accept) return;
  // The order changes while the mouse moves, so nothing is left to do at the drop. A position
  // outside the rows gives -1, which DragCategoryTo ignores.
  DragCategoryTo(lbCategories->ItemAtPos(TPoint{x, y}, true));
}

void TdxBarCustomizationForm::CategoriesEndDrag(TObject* sender, TObject* target, Integer x, Integer y) {
  // Minus one means that no drag is going on; the categories stay in the order they have reached.
  FDraggedCategory = -1;
}

// ---- Commands

void TdxBarCustomizationForm::UpdateCommandActions() {
  // The actions are made only while designing; without this test the calls from RefreshLists and
  // the other shared paths would fail at run time.
  if (!FCommandActions[0]) return;
  auto* item = dynamic_cast<TdxBarItem*>(GetSingleSelectedObject(lbItems));
  // The submenu editor needs one selected item of a kind that holds links. With none or several
  // selected `item` is null, both casts give null and the action is off.
  FCommandActions[5]->SetEnabled(dynamic_cast<TdxBarSubItem*>(item) || dynamic_cast<TdxBarContainerItem*>(item));
  FCommandActions[4]->SetEnabled(lbItems->GetItems()->GetCount() > 0 && AllRowsDeletable(GetBarManager(), lbItems));
  UpdateListActions(lbItems, FCommandActions[0], FCommandActions[1], FCommandActions[2], FCommandActions[3]);
}

void TdxBarCustomizationForm::CommandsPopupMenuPopup(TObject* sender) {
  // The selection may have changed since the last update, so the actions are refreshed before
  // their state is copied to the menu.
  UpdateCommandActions();
  for (Integer i = 0; i < 6; ++i) FCommandCommands[i]->SetEnabled(FCommandActions[i]->GetEnabled());
}

void TdxBarCustomizationForm::CommandsMenuClick(TObject* sender) {
  // The Tag is the action's number. Execute makes the action the sender, so aMoveItemExecute finds
  // the direction in its Tag.
  FCommandActions[static_cast<TComponent*>(sender)->GetTag()]->Execute();
}

void TdxBarCustomizationForm::CommandsKeyDown(TObject* sender, Word& key, TShiftState shift) {
  TAction* action = nullptr;
  // Stricter than RunListKey: Insert and Delete count only without modifiers.
  if (shift == TShiftState{ssCtrl} && key == VK_UP) action = FCommandActions[2];
  else if (shift == TShiftState{ssCtrl} && key == VK_DOWN) action = FCommandActions[3];
  else if (shift.Empty() && key == VK_INSERT) action = FCommandActions[0];
  else if (shift.Empty() && key == VK_DELETE) action = FCommandActions[1];
  if (!action) return;
  // Refreshes the enabled state for the present selection before the action runs.
  UpdateCommandActions();
  action->Execute();
  key = 0;
}

void TdxBarCustomizationForm::CommandsMouseUp(TObject* sender, TMouseButton button, TShiftState shift, Integer x,
                                              Integer y) {
  // The base class handles the click first, so the menu opens on the resulting selection.
  CommandsListMouseUp(sender, button, shift, x, y);
  if (button != mbRight || !CommandsPopupMenu) return;
  const TPoint p = lbItems->ClientToScreen(TPoint{x, y});
  CommandsPopupMenu->Popup(p.X, p.Y);
}

void TdxBarCustomizationForm::aAddItemExecute(TObject* sender) {
  TdxBarManager* manager = GetBarManager();
  // Held until the editor has finished, so the lists do not follow the new item while it is still
  // being set up.
  manager->GetItemList()->BeginUpdate();
  // Without a selected category the new item is offered the first one.
  TdxBarItem* item = ShowItemAddEditor(manager, std::max(lbCategories->GetItemIndex(), 0));
  manager->GetItemList()->EndUpdate();
  if (!item) return;
  RefreshCommandsList();
  // The row exists by now, after the refill, so the next line can select it from the designer's
  // selection.
  manager->ChangeSelection(item, 2);
  SyncSelectionFromDesigner(lbItems);
  if (lbItems->CanFocus()) lbItems->SetFocus();
}

void TdxBarCustomizationForm::aDeleteItemExecute(TObject* sender) {
  DeleteSelectedRows(lbItems, true, nullptr);
  // Refilled in any case, to bring the rows in line with the manager's items after the deletion.
  RefreshCommandsList();
  if (lbItems->CanFocus()) lbItems->SetFocus();
}

void TdxBarCustomizationForm::aMoveItemExecute(TObject* sender) {
  // The selected commands move one place in the manager's order of items, together.
  const std::vector<TComponent*> moved = SelectedObjects(lbItems);
  if (moved.empty()) return;
  MoveSelectedRows(lbItems, GetBarManager()->GetItemList(), Integer(static_cast<TComponent*>(sender)->GetTag()));
  RefreshCommandsList();
  SelectRowsOfObjects(lbItems, moved);
  UpdateCommandActions();
  if (lbItems->CanFocus()) lbItems->SetFocus();
}

void TdxBarCustomizationForm::aClearItemListExecute(TObject* sender) {
  const Integer row = lbCategories->GetItemIndex();
  if (row < 0 || lbItems->GetItems()->GetCount() == 0) return;
  const AnsiString text =
      Format(GetLocalizedResourceString(&dxSBAR_WANTTOCLEARCOMMANDS), {lbCategories->GetItems()->Get(row)});
  if (ShowApplicationMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
  // Every row is selected and the selection deleted as Delete does.
  lbItems->GetItems()->BeginUpdate();
  // Deleting works on the selection, so clearing needs no deletion code of its own. The update
  // around it keeps the rows from flashing as selected.
  lbItems->SelectAll();
  lbItems->GetItems()->EndUpdate();
  aDeleteItemExecute(sender);
}

void TdxBarCustomizationForm::aSubMenuEditorExecute(TObject* sender) {
  if (lbItems->CanFocus()) lbItems->SetFocus();
  auto* item = dynamic_cast<TdxBarItem*>(GetSingleSelectedObject(lbItems));
  // An item may have no links of its own to edit, and then nothing opens.
  if (item && item->GetItemLinks()) ShowSubMenuEditor(item->GetItemLinks());
}

void TdxBarCustomizationForm::CommandsDblClick(TObject* sender) {
  // With several rows selected there is no single item, and the double click does nothing.
  if (auto* item = dynamic_cast<TdxBarItem*>(GetSingleSelectedObject(lbItems))) GetBarManager()->EditItem(item);
}
