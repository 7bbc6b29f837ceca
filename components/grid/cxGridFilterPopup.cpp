// The item filter drop-down and the recently used filters drop-down.
#include "components/grid/cxGridFilterPopup.h"

#include <algorithm>

#include "components/editors/cxButtons.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxLookAndFeelPainters.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridStrs.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "platform/drawing/Gdi.h"
#include "platform/runtime/Strings.h"
#include "platform/windowing/User.h"

namespace {

// Set while a filter drop-down fills itself: the filter changes it makes on the way (none are
// expected) must not reach the drop-down half made.
Boolean& FilterPopupInitializing() {
  // The flag is a function static, so one value serves all filter drop-downs; ListBoxAction
  // ignores list actions while it is set.
  static Boolean value = false;
  return value;
}

}  // namespace

// ==== Filter drop-down list ======================================================================

TcxGridFilterPopupListBox::TcxGridFilterPopupListBox(TcxGridFilterPopup* popup) : TcxGridPopupListBox(popup) {}

// The cast is unchecked and relies on the constructor accepting only a TcxGridFilterPopup. A null
// popup stays null, which the callers test for.
TcxGridFilterPopup* TcxGridFilterPopupListBox::FilterPopup() const {
  return static_cast<TcxGridFilterPopup*>(GetPopup());
}

// The popup decides through its virtual CanBeChecked, so a descendant that changes the rule there
// changes the check boxes too. Without a popup nothing can be checked.
Boolean TcxGridFilterPopupListBox::IsCheckable(Integer index) {
  return FilterPopup() && FilterPopup()->CanBeChecked(index);
}

// An index outside the value list has kind -1 rather than the separator kind, so this test does
// not reject it; DoAction tests for -1 itself.
Boolean TcxGridFilterPopupListBox::IsItemSelectable(Integer index) {
  return !FilterPopup() || FilterPopup()->EntryKind(index) != Integer(fvkGridSeparator);
}

void TcxGridFilterPopupListBox::InnerMouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Stored before the inherited handling, so that an action raised from it already sees where this
  // press landed. With a check area 20 wide, x = 19 is on the box and x = 20 is on the text.
  FPressOnCheck = GetShowChecks() && x < CheckAreaWidth();
  inherited::InnerMouseDown(button, shift, x, y);
}

// Any key other than Space clears the mark, so an earlier mouse press on a check box cannot turn a
// later Enter into a toggle.
void TcxGridFilterPopupListBox::InnerKeyDown(Word& key, TShiftState shift) {
  // Space toggles the check box of the entry; Enter chooses the entry alone.
  FPressOnCheck = key == VK_SPACE;
  inherited::InnerKeyDown(key, shift);
}

// Sorts an action into a toggle or a choice of the entry alone, and leaves the answer in
// FCheckAction for the popup's ListBoxAction to read through WasCheckAction.
void TcxGridFilterPopupListBox::DoAction(Integer index) {
  if (index == -1 || !IsItemSelectable(index)) return;
  // Both conditions are needed: a press in the check area of an entry that has no check box still
  // counts as choosing that entry.
  FCheckAction = HasCheck(index) && FPressOnCheck;
  if (FCheckAction) {
    inherited::DoAction(index);
    return;
  }
  // The entry alone: the drop-down closes, except for the entries that open a dialog or that the
  // program handles itself.
  orv::TObjectLinkGuard guard(this);
  // The kind is read before CloseUp, while the popup and its value list are certain to be there.
  // Without a popup it is -1.
  const Integer kind = FilterPopup() ? FilterPopup()->EntryKind(index) : -1;
  // Closing comes before the action, so the popup's CloseUp has dealt with any pending check
  // changes, and cleared their mark, before ApplyValue sets the new filter.
  if (kind != Integer(fvkCustom) && kind != Integer(fvkSpecial) && GetPopup()) GetPopup()->CloseUp();
  // Closing can run code that destroys this list box, so its members are touched again only if the
  // guard still finds it alive.
  if (guard.Alive() && GetOnAction()) GetOnAction()(this, index);
}

Boolean TcxGridFilterPopupListBox::DoDrawItem(TcxCanvas* canvas, Integer index, const TRect& rect,
                                              TOwnerDrawState state) {
  // Only separators are drawn here; the rest, and a list without a popup, take the inherited
  // drawing.
  if (!FilterPopup() || FilterPopup()->EntryKind(index) != Integer(fvkGridSeparator))
    return inherited::DoDrawItem(canvas, index, rect, state);
  canvas->FillRect(rect, GetStyle()->GetVisibleColor());
  // Centres a band three pixels high: a line, a gap and a line. For Top = 10 and Bottom = 30, y is
  // (40 - 3) / 2 = 18, so the lines fall on 18 and 20.
  const Integer y = (rect.Top + rect.Bottom - 3) / 2;
  canvas->GetPen()->SetColor(clBtnShadow);
  canvas->MoveToPoint(rect.Left, y);
  canvas->LineToPoint(rect.Right, y);
  canvas->MoveToPoint(rect.Left, y + 2);
  canvas->LineToPoint(rect.Right, y + 2);
  return true;
}

// ==== Filter drop-down ===========================================================================

TcxGridFilterPopup::TcxGridFilterPopup(TcxCustomGridView* gridView) : TcxCustomGridPopup(gridView) {
  SetAlignHorz(pahRight);
  FValues = new TStringList;
  // This first list is a placeholder that lets EntryKind work before the first opening; FillValues
  // replaces it whenever there is an item.
  FValueList = new TcxGridFilterValueList(TableView()->GetDataController()->GetFilter());
  FListBox = new TcxGridFilterPopupListBox(this);
  FListBox->SetOnAction(TcxGridPopupListBoxActionEvent(this, &TcxGridFilterPopup::ListBoxAction));
  FApplyButton = new TcxButton(this);
  FApplyButton->SetCaption(GetLocalizedResourceString(&scxGridFilterApplyButtonCaption));
  if (gridView->LookAndFeel()) FApplyButton->GetLookAndFeel()->SetMaster(gridView->LookAndFeel());
  FApplyButton->SetParentFont(true);
  FApplyButton->SetOnClick(TNotifyEvent(this, &TcxGridFilterPopup::ApplyButtonClick));
  UpdateApplyButton();
}

// The pointers are cleared before the inherited teardown, so a call to EntryKind made during it
// finds no list and answers -1.
void TcxGridFilterPopup::BeforeDestruction() {
  orv::Free(FValueList);
  FValueList = nullptr;
  orv::Free(FValues);
  FValues = nullptr;
  inherited::BeforeDestruction();
}

TcxCustomGridTableView* TcxGridFilterPopup::TableView() const {
  return static_cast<TcxCustomGridTableView*>(GetGridView());
}

// Returns the kind as a plain integer so that -1 can stand for "no list or index out of range".
// Callers can therefore pass an unchecked index.
Integer TcxGridFilterPopup::EntryKind(Integer index) const {
  if (!FValueList || index < 0 || index >= FValueList->GetCount()) return -1;
  return Integer(FValueList->GetEntry(index).Kind);
}

void TcxGridFilterPopup::FillValues() {
  if (!FItem) {
    FValues->Clear();
    return;
  }
  // The list belongs to the filter of the view the item is in now.
  orv::Free(FValueList);
  // Cleared before the new list is made: if that throws, the member does not point at the freed
  // list and BeforeDestruction cannot free it twice.
  FValueList = nullptr;
  FValueList = orv::grid::NewFilterValueList(FItem);
  // The strings and the value list are filled together because a list box index is used for both:
  // it picks the text shown and the entry that EntryKind and ApplyValue look up.
  orv::grid::GetFilterStrings(FItem, FValues, FValueList);
}

void TcxGridFilterPopup::SetupListBox() {
  TcxGridItemFilterPopupOptions* options = TableView()->GetFiltering()->GetItemPopup();
  FListBox->SetMaxVisibleItemCount(options->GetMaxDropDownItemCount());
  FListBox->SetShowChecks(IsMultiSelect());
  // Measures FValues rather than the list box's own items, which InitContents assigns only after
  // this method.
  FListBox->AdjustSize(FValues);
  // A width of 0 keeps the measured size. A configured width is raised to the minimum: with a
  // minimum of 120, a setting of 50 gives 120 and a setting of 200 stays 200.
  if (options->GetDropDownWidth() > 0)
    FListBox->SetClientWidth(std::max(options->GetDropDownWidth(), FListBox->GetMinWidth()));
}

void TcxGridFilterPopup::ApplyCheckedValues(const TcxGridIndexes& indexes) {
  if (FItem) orv::grid::ApplyFilterSelectedIndexes(FItem, FValueList, indexes);
}

// Filters by one entry. Custom and special entries are not added to the recently used filters
// here; they are the same two kinds for which DoAction leaves the drop-down open.
void TcxGridFilterPopup::ApplyValue(Integer index) {
  if (!FItem) return;
  // Read before applying, because applying the filter can run other code and the index may no
  // longer mean the same entry afterwards.
  const Integer kind = EntryKind(index);
  orv::TObjectLinkGuard guard(this);
  orv::grid::ApplyFilterValueEntry(FValueList, FItem, index, true, true, nullptr);
  if (!guard.Alive()) return;
  if (kind != Integer(fvkCustom) && kind != Integer(fvkSpecial)) TableView()->GetFiltering()->AddFilterToMRUItems();
}

Boolean TcxGridFilterPopup::AppliesImmediately() {
  return TableView()->GetFiltering()->GetItemPopup()->GetApplyMultiSelectChanges() == fpacImmediately;
}

// Takes the entries the item's current filter selects and drops those without a check box, so an
// entry that can only be chosen alone never appears as checked.
void TcxGridFilterPopup::GetCheckedIndexes(TcxGridIndexes& indexes) {
  indexes.clear();
  if (!FItem) return;
  TcxGridIndexes selected;
  orv::grid::GetFilterSelectedIndexes(FItem, FValueList, selected);
  for (Integer index : selected)
    if (CanBeChecked(index)) indexes.push_back(index);
}

// Finds the entry that matches the item's present filter condition; -1 means there is no item or
// no list to search.
Integer TcxGridFilterPopup::GetSelectedIndex() {
  if (!FItem || !FValueList) return -1;
  return FValueList->GetIndexForCondition(FItem->GetDataBinding()->GetFilterCriteriaItem());
}

// Runs after InitContents because it uses the list's final size. A list 150 wide and 200 high puts
// the button at top 200 with width 150. When the button is not wanted it loses its parent, and so
// is not shown.
void TcxGridFilterPopup::AdjustLayout() {
  FListBox->SetBounds(0, 0, FListBox->GetWidth(), FListBox->GetHeight());
  if (ShowsApplyButton()) {
    FApplyButton->SetParent(this);
    FApplyButton->SetBounds(0, FListBox->GetHeight(), FListBox->GetWidth(), FApplyButton->GetHeight());
  } else {
    FApplyButton->SetParent(nullptr);
  }
}

// The order matters: FillValues builds the entries, SetupListBox sizes the list from them and
// decides on check boxes, and only then are the items and their checks set.
void TcxGridFilterPopup::InitContents() {
  FillValues();
  SetupListBox();
  FListBox->GetItems()->Assign(FValues);
  TcxGridIndexes checked;
  if (FListBox->GetShowChecks()) {
    GetCheckedIndexes(checked);
    FListBox->SetCheckedIndexes(checked);
  }
  FListBox->HandleNeeded();
  // With checked entries no row is highlighted, since the checks already show the filter. With
  // none checked, the row matching the current condition is selected.
  FListBox->SetItemIndex(checked.empty() ? GetSelectedIndex() : -1);
  FListBox->Invalidate();
}

Boolean TcxGridFilterPopup::ShowsApplyButton() { return IsMultiSelect() && !AppliesImmediately(); }

Boolean TcxGridFilterPopup::CanBeChecked(Integer index) {
  const Integer kind = EntryKind(index);
  return kind == Integer(fvkBlanks) || kind == Integer(fvkValue) || kind == Integer(fvkGridDate);
}

Boolean TcxGridFilterPopup::IsMultiSelect() {
  return FItem && FItem->CanFilterUsingChecks();
}

void TcxGridFilterPopup::UpdateApplyButton() { FApplyButton->SetEnabled(FChangesPending); }

// Keeps the mark and the Apply button in step. CloseUp and ApplyButtonClick write the field
// directly; the button is brought up to date at the next Popup.
void TcxGridFilterPopup::SetChangesPending(Boolean value) {
  FChangesPending = value;
  UpdateApplyButton();
}

// Takes the item from whichever owner opens the drop-down, then rebuilds the contents each time.
// The item and container kind stay set after closing, and IsPopupUnowned compares them later.
void TcxGridFilterPopup::Popup() {
  auto* owner = dynamic_cast<IcxGridFilterPopupOwner*>(GetPopupOwner());
  FItem = owner ? owner->GetItem() : nullptr;
  auto* button = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(GetPopupOwner());
  FOwnerContainerKind = button ? Integer(button->ColumnHeaderViewInfo()->GetContainer()->GetContainerKind()) : -1;
  {
    orv::TFlagScope initializing(FilterPopupInitializing(), true);
    // The list is measured in the font it will show.
    InitPopupFont();
    InitContents();
    AdjustLayout();
  }
  // Check changes left from an earlier opening must not enable the Apply button, so the mark is
  // reset before the drop-down shows.
  SetChangesPending(false);
  inherited::Popup();
}

void TcxGridFilterPopup::CloseUp() {
  inherited::CloseUp();
  // In immediate mode each check has already changed the filter, but it is recorded once here, so
  // checking three values does not add three recent filters. In the other mode unapplied checks
  // are simply dropped.
  if (FChangesPending && AppliesImmediately()) TableView()->GetFiltering()->AddFilterToMRUItems();
  FChangesPending = false;
}

void TcxGridFilterPopup::ListBoxAction(TcxGridPopupListBox* sender, Integer index) {
  if (FilterPopupInitializing()) return;
  if (FListBox->WasCheckAction()) {
    if (AppliesImmediately()) {
      TcxGridIndexes checked;
      FListBox->GetCheckedIndexes(checked);
      // The indexes are handed on in ascending list order, whatever order the list box returns
      // them in.
      std::sort(checked.begin(), checked.end());
      ApplyCheckedValues(checked);
    }
    // The mark serves both modes: it enables the Apply button when changes wait for it, and tells
    // CloseUp to record the filter when they were applied at once.
    SetChangesPending(true);
  } else {
    ApplyValue(index);
  }
}

void TcxGridFilterPopup::ApplyButtonClick(TObject* sender) {
  orv::TObjectLinkGuard guard(this);
  FChangesPending = false;
  // The drop-down closes before the filter changes. The checks are read from the list box
  // afterwards, so closing must leave them in place.
  CloseUp();
  if (!guard.Alive()) return;
  TcxGridIndexes checked;
  FListBox->GetCheckedIndexes(checked);
  std::sort(checked.begin(), checked.end());
  ApplyCheckedValues(checked);
  TableView()->GetFiltering()->AddFilterToMRUItems();
}

// ==== Recently used filters drop-down ============================================================

TcxGridFilterMRUItemsPopup::TcxGridFilterMRUItemsPopup(TcxCustomGridView* gridView) : TcxCustomGridPopup(gridView) {
  FListBox = new TcxGridPopupListBox(this);
  FListBox->SetOnAction(TcxGridPopupListBoxActionEvent(this, &TcxGridFilterMRUItemsPopup::ListBoxAction));
}

TcxCustomGridTableView* TcxGridFilterMRUItemsPopup::TableView() const {
  return static_cast<TcxCustomGridTableView*>(GetGridView());
}

void TcxGridFilterMRUItemsPopup::Popup() {
  InitPopupFont();
  FListBox->SetVertItemSpacing(2);
  FListBox->SetMaxVisibleItemCount(TableView()->GetFilterBox()->GetMRUItemsListDropDownCount());
  FillItems(FListBox->GetItems());
  FListBox->HandleNeeded();
  // No strings are passed because the items are already in the list box, unlike in the filter
  // drop-down, which measures first and assigns later.
  FListBox->AdjustSize(nullptr);
  FListBox->SetBounds(0, 0, FListBox->GetWidth(), FListBox->GetHeight());
  FListBox->SetItemIndex(-1);
  inherited::Popup();
}

void TcxGridFilterMRUItemsPopup::FillItems(TStrings* strings) {
  TcxGridFilterMRUItems* items = TableView()->GetFiltering()->GetMRUItems();
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (Integer i = 0; i < items->GetVisibleItemCount(); ++i) {
      TcxGridFilterMRUItem* item = items->GetVisibleItemAt(i);
      // Each line carries its filter item as its object. ApplyItem casts it back without a check,
      // so an override must attach the same type.
      strings->AddObject(item->GetCaption(), item);
    }
  } catch (...) {
    // EndUpdate has to match BeginUpdate on the failing path too, or the strings would stay in
    // their updating state.
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void TcxGridFilterMRUItemsPopup::ApplyItem(Integer index) {
  TStrings* strings = FListBox->GetItems();
  // Covers -1, when nothing is selected, as well as an index past the end.
  if (index < 0 || index >= strings->GetCount()) return;
  auto* item = static_cast<TcxGridFilterMRUItem*>(strings->GetObject(index));
  item->ApplyTo(TableView()->GetDataController()->GetFilter());
  TableView()->GetFiltering()->AddFilterToMRUItems();
}

Integer TcxGridFilterMRUItemsPopup::SelectedIndex() { return FListBox->GetItemIndex(); }

void TcxGridFilterMRUItemsPopup::ListBoxAction(TcxGridPopupListBox* sender, Integer index) { ApplyItem(index); }

// ==== The table controller's filter drop-downs ===================================================

TcxCustomGridPopupClass TcxCustomGridTableController::GetFilterMRUItemsPopupClass() {
  return TcxGridFilterMRUItemsPopup::StaticClass();
}

TcxCustomGridPopupClass TcxCustomGridTableController::GetFilterPopupClass() {
  return TcxGridFilterPopup::StaticClass();
}

// Created on first request and kept until FreeFilterPopups, so later openings reuse the same
// object.
TcxCustomGridPopup* TcxCustomGridTableController::GetFilterMRUItemsPopup() {
  if (!FFilterMRUItemsPopup) FFilterMRUItemsPopup = GetFilterMRUItemsPopupClass().Create(GetGridView());
  return FFilterMRUItemsPopup;
}

TcxCustomGridPopup* TcxCustomGridTableController::GetFilterPopup() {
  if (!FFilterPopup) FFilterPopup = GetFilterPopupClass().Create(GetGridView());
  return FFilterPopup;
}

// The pointers are cleared as well, so the next request creates a new drop-down.
void TcxCustomGridTableController::FreeFilterPopups() {
  FreeAndNil(FFilterPopup);
  FreeAndNil(FFilterMRUItemsPopup);
}

// ==== Cells that open them =======================================================================

TcxCustomGridPopup* TcxGridFilterDropDownButtonViewInfo::GetPopup() {
  auto* controller = dynamic_cast<TcxCustomGridTableController*>(GetGridView()->GetController());
  return controller ? controller->GetFilterMRUItemsPopup() : nullptr;
}

Boolean TcxGridFilterDropDownButtonViewInfo::UsesPopup() {
  auto* controller = dynamic_cast<TcxCustomGridTableController*>(GetGridView()->GetController());
  // Uses the Find call because GetFilterMRUItemsPopup would create the drop-down merely to answer
  // the question.
  return controller && controller->FindFilterMRUItemsPopup();
}

void TcxGridFilterDropDownButtonViewInfo::GetPopupOwnerBounds(TRect& bounds) {
  bounds = GetBounds();
  TRect textArea;
  GetContainer()->GetFilterViewInfo()->GetTextAreaBounds(textArea);
  Integer offset = 0;
  if (auto* popup = dynamic_cast<TcxGridFilterMRUItemsPopup*>(GetPopup()))
    offset = popup->GetNonClientSize(0) + popup->GetListBox()->GetLeftTextIndent();
  // Moves the left edge out by the border and text indent so that the captions line up with the
  // filter text. With the text at 100, a border of 1 and an indent of 3, the edge is at 96.
  bounds.Left = textArea.Left - offset;
}

void TcxGridFilterDropDownButtonViewInfo::StateChanged(TcxGridCellState prevState) {
  inherited::StateChanged(prevState);
  // When the button stops being pressed, the filter box's own state is reset too, except during
  // destruction, when the container should not be reached.
  if (prevState == gcsPressed && GetState() != gcsPressed && !IsDestroying())
    GetContainer()->GetFilterViewInfo()->SetState(gcsNone);
}

TcxCustomGridPopup* TcxGridFilterViewInfo::GetPopup() {
  TcxGridFilterDropDownButtonViewInfo* button = GetButtonsViewInfo()->DropDownButton();
  return button && button->IsButtonVisible() ? button->GetPopup() : nullptr;
}

void TcxGridFilterViewInfo::ShowPopup() {
  // Opening goes through the button's pressed state rather than a direct call to Popup, so the
  // button also looks pressed.
  if (TcxGridFilterDropDownButtonViewInfo* button = GetButtonsViewInfo()->DropDownButton()) button->SetState(gcsPressed);
}

TcxCustomGridPopup* TcxGridColumnHeaderFilterButtonViewInfo::GetPopup() {
  auto* controller = dynamic_cast<TcxCustomGridTableController*>(GetGridView()->GetController());
  return controller ? controller->GetFilterPopup() : nullptr;
}

TcxCustomGridTableItem* TcxGridColumnHeaderFilterButtonViewInfo::GetItem() { return GetColumn(); }

Boolean TcxGridColumnHeaderFilterButtonViewInfo::UsesPopup() {
  auto* controller = dynamic_cast<TcxCustomGridTableController*>(GetGridView()->GetController());
  return controller && controller->FindFilterPopup();
}

// The drop-down spans the whole header; a recalculated header takes over the drop-down of its
// column.
void TcxGridColumnHeaderFilterButtonViewInfo::GetPopupOwnerBounds(TRect& bounds) {
  // Top and bottom stay those of the button; only the horizontal edges are taken from the header.
  bounds = GetBounds();
  bounds.Left = ColumnHeaderViewInfo()->GetBounds().Left;
  bounds.Right = ColumnHeaderViewInfo()->GetBounds().Right;
}

Boolean TcxGridColumnHeaderFilterButtonViewInfo::IsPopupUnowned() {
  if (!inherited::IsPopupUnowned()) return false;
  // The same column shows in the header and in the group-by box: the drop-down goes back only to
  // a button of the strip it was opened from.
  auto* popup = dynamic_cast<TcxGridFilterPopup*>(GetPopup());
  // For example, a drop-down opened from the group-by box is refused by the same column's header
  // button: the item matches but the container kind does not.
  return popup && popup->GetItem() == GetColumn() &&
         popup->GetOwnerContainerKind() == Integer(ColumnHeaderViewInfo()->GetContainer()->GetContainerKind());
}
