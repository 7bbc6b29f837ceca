// The items of the table-like views: their options and styles, grouping by date ranges,
// captions, widths, visibility, sorting, properties, cell view data, best fit, events and
// streaming.

#include "components/grid/cxGridCustomTableView.h"

#include <algorithm>

#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxControls.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "platform/controls/Clipbrd.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"

namespace {

// Hourglass cursor for the lifetime of the object (also when the work raises).
struct TGridTableHourglass {
  // Shows the cursor at construction and hides it at destruction, so the setters below put one
  // object on the stack before a slow data change and need no try block of their own.
  TGridTableHourglass() { ShowHourglassCursor(); }
  ~TGridTableHourglass() { HideHourglassCursor(); }
  // Copying is ruled out because a copy would hide the cursor a second time for a single show.
  TGridTableHourglass(const TGridTableHourglass&) = delete;
  TGridTableHourglass& operator=(const TGridTableHourglass&) = delete;
};

}  // namespace

// ==== Item options ==============================================================================

TPersistent* TcxCustomGridTableItemCustomOptions::GetOwner() { return FItem; }

// Passes the change to the item, which hands it on only while it has a view. Options can therefore
// be set on an item that belongs to no view; the value is then just stored.
void TcxCustomGridTableItemCustomOptions::Changed(TcxGridViewChangeKind kind) { FItem->Changed(kind); }

// Makes one setter per option. The field is stored before Changed runs, so whatever the view reads
// in response is already the new value, and setting the same value again costs nothing. Options
// with side effects beyond the notification have setters written out below instead.
#define ORV_GRID_ITEM_OPTION(Name, Kind)                               \
  void TcxCustomGridTableItemOptions::Set##Name(Boolean value) {       \
    if (F##Name == value) return;                                      \
    F##Name = value;                                                   \
    Changed(Kind);                                                     \
  }
// The second argument is the kind of change announced to the view. Only FilteringPopup announces
// vcSize; the other options in this list announce vcProperty.
ORV_GRID_ITEM_OPTION(FilteringFilteredItemsList, vcProperty)
ORV_GRID_ITEM_OPTION(FilteringMRUItemsList, vcProperty)
ORV_GRID_ITEM_OPTION(FilteringPopup, vcSize)
ORV_GRID_ITEM_OPTION(FilteringPopupMultiSelect, vcProperty)
ORV_GRID_ITEM_OPTION(Grouping, vcProperty)
ORV_GRID_ITEM_OPTION(Moving, vcProperty)
ORV_GRID_ITEM_OPTION(Sorting, vcProperty)
#undef ORV_GRID_ITEM_OPTION

void TcxCustomGridTableItemOptions::SetEditing(Boolean value) {
  if (FEditing == value) return;
  // Stored before the editor is closed, so GetEditable already answers false for the item while
  // the closing runs.
  FEditing = value;
  // An editor open in the item closes with the option (it could still post otherwise).
  if (!value && GetItem()->GetGridView()) GetItem()->SetItemEditing(false);
  Changed(vcLayout);
}

void TcxCustomGridTableItemOptions::SetFiltering(Boolean value) {
  if (FFiltering == value) return;
  // The flag has to change before the list is refreshed, because CanFilter reads it; in the other
  // order a refresh that asks CanFilter would still get the old answer.
  FFiltering = value;
  if (TcxCustomGridTableView* view = GetItem()->GetGridView()) view->RefreshFilterableItemsList();
  Changed(vcLayout);
}

void TcxCustomGridTableItemOptions::SetFocusing(Boolean value) {
  if (FFocusing == value) return;
  FFocusing = value;
  // SetFocused(false) looks for another item to take the focus and clears the focus when there is
  // none. FFocusing is already false here, so CanFocus refuses this item during that search.
  if (!value && GetItem()->GetGridView() && GetItem()->GetFocused()) GetItem()->SetFocused(false);
  Changed(vcProperty);
}

void TcxCustomGridTableItemOptions::SetIgnoreTimeForFiltering(Boolean value) {
  if (FIgnoreTimeForFiltering == value) return;
  FIgnoreTimeForFiltering = value;
  // The view gets no Changed call here; the data controller is refreshed instead. An item without
  // a view has no controller and only keeps the flag for later.
  if (TcxCustomDataController* controller = GetItem()->GetDataController()) controller->Refresh();
}

void TcxCustomGridTableItemOptions::SetIncSearch(Boolean value) {
  if (FIncSearch == value) return;
  FIncSearch = value;
  // A search running in the item ends with the option.
  if (!value && GetItem()->GetGridView())
    if (TcxCustomGridTableController* controller = GetItem()->GetController())
      if (controller->GetIncSearchingItem() == GetItem()) controller->CancelIncSearching();
  Changed(vcProperty);
}

void TcxCustomGridTableItemOptions::SetShowCaption(Boolean value) {
  if (FShowCaption == value) return;
  // Called while FShowCaption still holds the old value, so an override can read the state that is
  // about to go. Keep it ahead of the assignment.
  BeforeShowCaptionChange();
  FShowCaption = value;
  Changed(vcSize);
}

void TcxCustomGridTableItemOptions::SetShowEditButtons(TcxGridItemShowEditButtons value) {
  if (FShowEditButtons == value) return;
  FShowEditButtons = value;
  Changed(vcSize);
}

void TcxCustomGridTableItemOptions::SetSortByDisplayText(TcxGridItemSortByDisplayText value) {
  if (FSortByDisplayText == value) return;
  FSortByDisplayText = value;
  // SortByDisplayText reads this option to choose between values and texts, so the data controller
  // has to be asked to refresh. The refresh is requested here, not run directly as for
  // IgnoreTimeForFiltering.
  if (TcxCustomDataController* controller = GetItem()->GetDataController()) controller->RequestRefresh();
}

void TcxCustomGridTableItemOptions::Assign(TPersistent* source) {
  auto* options = dynamic_cast<TcxCustomGridTableItemOptions*>(source);
  if (!options) {
    inherited::Assign(source);
    return;
  }
  // Each option is copied through its setter, so open editors, the focus and a running search are
  // dealt with as if the user had changed them one by one. Options that are equal already cause no
  // notification.
  SetEditing(options->GetEditing());
  SetFiltering(options->GetFiltering());
  SetFilteringFilteredItemsList(options->GetFilteringFilteredItemsList());
  SetFilteringMRUItemsList(options->GetFilteringMRUItemsList());
  SetFilteringPopup(options->GetFilteringPopup());
  SetFilteringPopupMultiSelect(options->GetFilteringPopupMultiSelect());
  SetFocusing(options->GetFocusing());
  SetGrouping(options->GetGrouping());
  SetIgnoreTimeForFiltering(options->GetIgnoreTimeForFiltering());
  SetIncSearch(options->GetIncSearch());
  SetMoving(options->GetMoving());
  SetShowCaption(options->GetShowCaption());
  SetShowEditButtons(options->GetShowEditButtons());
  SetSortByDisplayText(options->GetSortByDisplayText());
  SetSorting(options->GetSorting());
}

// ==== Item styles ===============================================================================

TcxCustomGridTableItem* TcxCustomGridTableItemStyles::GetItem() const {
  // The const_cast is needed only because GetOwner is not a const method; nothing is changed
  // through it. Callers check the result for null.
  return orv::GridObjectAs<TcxCustomGridTableItem>(const_cast<TcxCustomGridTableItemStyles*>(this)->GetOwner());
}

TcxCustomGridView* TcxCustomGridTableItemStyles::GetGridView() const {
  TcxCustomGridTableItem* item = GetItem();
  return item ? item->GetGridView() : nullptr;
}

void TcxCustomGridTableItemStyles::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* styles = dynamic_cast<TcxCustomGridTableItemStyles*>(source)) {
    SetContent(styles->GetContent());
    SetOnGetContentStyle(styles->GetOnGetContentStyle());
  }
}

void TcxCustomGridTableItemStyles::SetOnGetContentStyle(const TcxGridGetCellStyleEvent& value) {
  if (FOnGetContentStyle == value) return;
  FOnGetContentStyle = value;
  if (TcxCustomGridTableItem* item = GetItem()) item->Changed(vcProperty);
}

void TcxCustomGridTableItemStyles::GetContentParams(TcxCustomGridRecord* record, TcxViewParams& params) {
  TcxStyle* style = nullptr;
  // GetGridView answers null for an item outside a view, and a static_cast of null stays null, so
  // the handler has to expect a null view.
  auto* view = static_cast<TcxCustomGridTableView*>(GetGridView());
  // The handler may put a style into the variable, which starts as null. Without a record the
  // handler is not asked, and ResolveStyleParams works with a null style.
  if (record && FOnGetContentStyle) FOnGetContentStyle(view, record, GetItem(), style);
  ResolveStyleParams(isContent, record, style, params);
}

void TcxCustomGridTableItemStyles::GetDefaultStyleParams(Integer index, TObject* data, TcxViewParams& params) {
  inherited::GetDefaultStyleParams(index, data, params);
  auto* view = static_cast<TcxCustomGridTableView*>(GetGridView());
  // The inherited defaults are filled in first and then handed to the view's record content
  // styles, which can override them. The data pointer is the record that GetContentParams passed
  // on.
  if (index == isContent && view)
    view->GetTableStyles()->GetRecordContentParams(orv::GridObjectAs<TcxCustomGridRecord>(data), GetItem(), params);
}

// ==== Items =====================================================================================

TcxCustomGridTableItem::TcxCustomGridTableItem(TComponent* owner) : TcxComponent(owner) {}

void TcxCustomGridTableItem::BeforeDestruction() {
  // Marked first, so that letting the repository item go does not take a default one again.
  Destroying();
  // Shared view data counts as a user of the cell style, so it goes before DestroySubClasses,
  // which resets that count and frees the style.
  DestroySharedEditViewData();
  SetRepositoryItem(nullptr);
  // The view is told while the options, styles and edit data still exist; they are freed only
  // further down, so the view can still ask the item about itself during the removal.
  if (FGridView) FGridView->RemoveItem(this);
  FreeAndNil(FGroupingDateRanges);
  FreeAndNil(FFilteringDateRanges);
  DestroySubClasses();
  FreeAndNil(FEditData);
  inherited::BeforeDestruction();
}

TcxCustomGridTableItem::~TcxCustomGridTableItem() = default;

void TcxCustomGridTableItem::CreateSubClasses() {
  FOptions = GetOptionsClass().Create(this);
  FStyles = GetStylesClass().Create(this);
}

void TcxCustomGridTableItem::CheckSubClasses() const {
  // Made once the object is whole, so that the class factories of descendants answer.
  if (!FOptions) const_cast<TcxCustomGridTableItem*>(this)->CreateSubClasses();
}

void TcxCustomGridTableItem::DestroySubClasses() {
  // The count is cleared together with the style, so a late ReleaseCellStyle returns at once and
  // does not count below zero.
  FCellStyleUseCount = 0;
  FreeAndNil(FCellStyle);
  // FPropertiesValue may point at FProperties, so it is cleared before that object is freed.
  FPropertiesValue = nullptr;
  FreeAndNil(FProperties);
  FreeAndNil(FStyles);
  FreeAndNil(FOptions);
}

TcxCustomGridTableItemOptionsClass TcxCustomGridTableItem::GetOptionsClass() {
  return TcxCustomGridTableItemOptions::StaticClass();
}
TcxCustomGridTableItemStylesClass TcxCustomGridTableItem::GetStylesClass() {
  return TcxCustomGridTableItemStyles::StaticClass();
}

TComponent* TcxCustomGridTableItem::GetParentComponent() const { return FGridView; }

void TcxCustomGridTableItem::SetParentComponent(TComponent* value) {
  // The options and styles must exist before AddItem, because the view may read them as soon as it
  // gets the item. A parent of another class is ignored.
  CheckSubClasses();
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(value)) view->AddItem(this);
}

TcxCustomDataController* TcxCustomGridTableItem::GetDataController() const {
  return FGridView ? FGridView->GetDataController() : nullptr;
}
TcxCustomGridTableController* TcxCustomGridTableItem::GetController() const {
  return FGridView ? FGridView->GetTableController() : nullptr;
}
TcxCustomGridTableViewData* TcxCustomGridTableItem::GetViewData() const {
  return FGridView ? FGridView->GetTableViewData() : nullptr;
}

void TcxCustomGridTableItem::Assign(TPersistent* source) {
  auto* item = dynamic_cast<TcxCustomGridTableItem*>(source);
  if (!item) {
    inherited::Assign(source);
    return;
  }
  SetAlternateCaption(item->GetAlternateCaption());
  // Caption, header alignments and width are copied only when the source has its own. An item that
  // shows defaults thus passes on no fixed value, and the target goes on following its own
  // defaults.
  if (item->FIsCaptionAssigned) SetCaption(item->GetCaption());
  SetBestFitMaxWidth(item->GetBestFitMaxWidth());
  if (item->FIsHeaderAlignmentHorzAssigned) SetHeaderAlignmentHorz(item->GetHeaderAlignmentHorz());
  if (item->FIsHeaderAlignmentVertAssigned) SetHeaderAlignmentVert(item->GetHeaderAlignmentVert());
  // The minimum comes before the width because SetWidth raises its value to the current minimum.
  // With an old minimum of 50, a copied width of 30 would become 50. The field is read directly
  // since GetMinWidth answers the width for items of fixed width.
  SetMinWidth(item->FMinWidth);
  if (item->FIsWidthAssigned) SetWidth(item->FWidth);
  // Setting the class creates FProperties in this item, and only then is there an object for the
  // next line to copy the contents into. The source's properties object itself is not taken over.
  SetPropertiesClass(item->GetPropertiesClass());
  if (FProperties && item->GetPropertiesObject()) FProperties->Assign(item->GetPropertiesObject());
  SetRepositoryItem(item->GetRepositoryItem());
  // A data binding exists only while an item is in a view, so either side may lack one; the
  // binding settings are then skipped.
  if (FDataBinding && item->GetDataBinding()) FDataBinding->Assign(item->GetDataBinding());
  GetOptions()->Assign(item->GetOptions());
  GetStyles()->Assign(item->GetStyles());
  SetVisible(item->GetVisible());
  SetVisibleForCustomization(item->GetVisibleForCustomization());
  SetTag(item->GetTag());
  SetOnCustomDrawCell(item->GetOnCustomDrawCell());
  SetOnGetDataText(item->GetOnGetDataText());
  SetOnGetCellHint(item->GetOnGetCellHint());
  SetOnGetDisplayText(item->GetOnGetDisplayText());
  SetOnGetFilterDisplayText(item->GetOnGetFilterDisplayText());
  SetOnGetProperties(item->GetOnGetProperties());
  SetOnGetPropertiesForEdit(item->GetOnGetPropertiesForEdit());
  SetOnUserFiltering(item->GetOnUserFiltering());
  SetOnGetFilterValues(item->GetOnGetFilterValues());
  SetOnInitFilteringDateRanges(item->GetOnInitFilteringDateRanges());
  SetDateTimeGrouping(item->GetDateTimeGrouping());
  SetOnInitGroupingDateRanges(item->GetOnInitGroupingDateRanges());
}

AnsiString TcxCustomGridTableItem::GetObjectName() {
  AnsiString name;
  GetStoredObjectName(name);
  return name;
}

void TcxCustomGridTableItem::GetStoredObjectName(AnsiString& name) {
  // When the view has a storing name, its items are stored under their ID, so renaming an item
  // component does not lose its saved settings. Otherwise the component name is the key.
  if (FGridView && !FGridView->GetStoringName().empty())
    name = IntToStr(FID);
  else
    name = GetName();
}

Boolean TcxCustomGridTableItem::GetStoredProperties(TStrings* properties) {
  // The alignment is offered only when properties are in effect, as it is read from them.
  // GetStoredPropertyValue leaves the value untouched in the same case.
  if (FPropertiesValue) properties->Add("AlignmentHorz");
  properties->Add("Index");
  properties->Add("Visible");
  properties->Add("SortOrder");
  properties->Add("SortIndex");
  properties->Add("WasVisibleBeforeGrouping");
  if (FOnGetStoredProperties) FOnGetStoredProperties(this, properties);
  return true;
}

void TcxCustomGridTableItem::GetStoredPropertyValue(const AnsiString& name, Variant& value) {
  if (name == "AlignmentHorz") {
    if (FPropertiesValue) value = Integer(FPropertiesValue->GetAlignment()->GetHorz());
  } else if (name == "Index") {
    value = FIndex;
  } else if (name == "Visible") {
    value = bool(GetVisible());
  } else if (name == "SortOrder") {
    value = Integer(GetSortOrder());
  } else if (name == "SortIndex") {
    value = GetSortIndex();
  } else if (name == "WasVisibleBeforeGrouping") {
    value = bool(FWasVisibleBeforeGrouping);
  } else if (FOnGetStoredPropertyValue) {
    // Only names the item does not know reach the handler, so a handler cannot replace the value
    // of a built-in property such as Index or Visible.
    FOnGetStoredPropertyValue(this, name, value);
  }
}

void TcxCustomGridTableItem::SetStoredPropertyValue(const AnsiString& name, const Variant& value) {
  if (name == "AlignmentHorz") {
    const auto alignment = TAlignment(value.AsInteger());
    if (!FPropertiesValue || FPropertiesValue->GetAlignment()->GetHorz() == alignment) return;
    // Properties taken from the binding's default repository item may serve several items, so the
    // alignment must not be written there. The item first gets properties of its own of the same
    // class and copies the shared settings into them.
    if (!FRepositoryItem && !FProperties) {
      // The pointer is kept in a local because SetPropertiesClass points FPropertiesValue at the
      // new object, and the shared settings could no longer be reached through the field.
      TcxCustomEditProperties* source = FPropertiesValue;
      SetPropertiesClass(TcxCustomEditPropertiesClass(source->ClassType()));
      if (FProperties) FProperties->Assign(source);
    }
    // With a repository item and no properties of its own the item changes nothing, so a restored
    // alignment does not alter the repository item for its other users.
    if (FProperties) FProperties->GetAlignment()->SetHorz(alignment);
  } else if (name == "Index") {
    SetIndex(value.AsInteger());
  } else if (name == "Visible") {
    SetVisible(value.AsBoolean());
  } else if (name == "SortOrder") {
    SetSortOrder(TcxDataSortOrder(value.AsInteger()));
  } else if (name == "SortIndex") {
    SetSortIndex(value.AsInteger());
  } else if (name == "WasVisibleBeforeGrouping") {
    FWasVisibleBeforeGrouping = value.AsBoolean();
  } else if (FOnSetStoredPropertyValue) {
    FOnSetStoredPropertyValue(this, name, value);
  }
}

void TcxCustomGridTableItem::CreateDataBinding() {
  // The view decides the class of the binding, so FGridView must be set before this is called;
  // SetGridView keeps that order.
  FDataBinding = FGridView->GetItemDataBindingClass().Create(this);
  FDataBinding->SetValueTypeClass(FDataBinding->GetDefaultValueTypeClass());
}

void TcxCustomGridTableItem::DestroyDataBinding() { FreeAndNil(FDataBinding); }

void TcxCustomGridTableItem::SetGridView(TcxCustomGridTableView* value) {
  CheckSubClasses();
  FGridView = value;
  if (FGridView)
    CreateDataBinding();
  else
    DestroyDataBinding();
  // Runs after the binding has been made or freed, because the default repository item comes from
  // the binding. Without a view it leaves the item with no properties in effect.
  RecomputePropertiesValue();
  if (FGridView) {
    InitGroupingDateRanges();
  } else {
    // They read the settings of the view the item left.
    FreeAndNil(FGroupingDateRanges);
    FreeAndNil(FFilteringDateRanges);
  }
}

// ---- Grouping by date ranges ----

void TcxCustomGridTableItem::SetDateTimeGrouping(TcxGridDateTimeGrouping value) {
  if (FDateTimeGrouping == value) return;
  FDateTimeGrouping = value;
  DateTimeGroupingChanged();
}

TcxGridDateTimeGrouping TcxCustomGridTableItem::GetDateTimeGroupingInEffect() {
  // The default setting means that the view's grouping applies. Without a view there is nothing to
  // look up, and the default itself is returned.
  if (FDateTimeGrouping != dtgDefault || !FGridView) return FDateTimeGrouping;
  return FGridView->GetDateTimeHandling()->GetGrouping();
}

void TcxCustomGridTableItem::SetOnInitGroupingDateRanges(const TcxGridInitDateRangesEvent& value) {
  if (FOnInitGroupingDateRanges == value) return;
  FOnInitGroupingDateRanges = value;
  Changed(vcProperty);
}

Boolean TcxCustomGridTableItem::UseGroupingDateRanges(Boolean byEvent) {
  // Date ranges serve date and time values only. With byEvent the question is whether a handler of
  // the view or the item takes part; without it, whether the ranges have been filled with at least
  // one entry.
  if (!FGridView || !IsDateTimeValueType(GetDataBinding()->GetValueTypeClass())) return false;
  if (byEvent) return FGridView->GetOnInitGroupingDateRanges() || FOnInitGroupingDateRanges;
  return FGroupingDateRanges && FGroupingDateRanges->Count() > 0;
}

void TcxCustomGridTableItem::RefreshGroupingDateRanges() {
  // The ranges are set up again only when a handler takes part, since it may answer differently
  // each time it is asked.
  if (UseGroupingDateRanges(true)) InitGroupingDateRanges();
}

void TcxCustomGridTableItem::InitGroupingDateRanges() {
  if (!FGridView) return;
  if (!FGroupingDateRanges) FGroupingDateRanges = GetGroupingDateRangesClass().Create();
  // Setup fills the ranges from the settings and the handlers run after it, so they can add to or
  // change the standard ranges. The range object is made on first use and set up again later, not
  // replaced.
  FGroupingDateRanges->Setup(FGridView->GetDateTimeHandling(), GetDateTimeGroupingInEffect());
  DoInitGroupingDateRanges(FGroupingDateRanges);
}

TcxGridFilteringDateRangesClass TcxCustomGridTableItem::GetFilteringDateRangesClass() {
  return TcxGridFilteringDateRanges::StaticClass();
}

TcxGridGroupingDateRangesClass TcxCustomGridTableItem::GetGroupingDateRangesClass() {
  return TcxGridGroupingDateRanges::StaticClass();
}

Boolean TcxCustomGridTableItem::CanIgnoreTimeForFiltering() {
  if (!FGridView || !FDataBinding || !IsDateTimeValueType(FDataBinding->GetValueTypeClass())) return false;
  // The view and the item must both ask for the time to be ignored; either one alone can switch it
  // off.
  return FGridView->GetDateTimeHandling()->GetIgnoreTimeForFiltering() && GetOptions()->GetIgnoreTimeForFiltering();
}

TcxGridDateTimeFilters TcxCustomGridTableItem::GetDateTimeFilters() {
  if (!FGridView || !FDataBinding || !IsDateTimeValueType(FDataBinding->GetValueTypeClass())) return {};
  return FGridView->GetDateTimeHandling()->GetFilters();
}

void TcxCustomGridTableItem::InitFilteringDateRanges() {
  if (!FGridView) return;
  if (!FFilteringDateRanges) FFilteringDateRanges = GetFilteringDateRangesClass().Create();
  FFilteringDateRanges->Setup(FGridView->GetDateTimeHandling(), GetDateTimeFilters());
  DoInitFilteringDateRanges(FFilteringDateRanges);
}

Boolean TcxCustomGridTableItem::UseFilteringDateRanges(Boolean relative) {
  if (!FGridView || !FDataBinding || !IsDateTimeValueType(FDataBinding->GetValueTypeClass())) return false;
  const TcxGridDateTimeFilters filters = GetDateTimeFilters();
  // Relative asks whether a filter other than months and years is in the set. With only dtfMonths
  // in it, the difference is empty and the answer is false, while the same set answers true when
  // relative is false.
  if (relative) return !(filters - TcxGridDateTimeFilters{dtfMonths, dtfYears}).Empty();
  // A handler may add ranges of its own to an empty set.
  return filters.Contains(dtfMonths) || filters.Contains(dtfYears) || FGridView->GetOnInitFilteringDateRanges() ||
         FOnInitFilteringDateRanges;
}

void TcxCustomGridTableItem::DoInitGroupingDateRanges(TcxGridDateRanges* dateRanges) {
  // The view's handler runs first and the item's second, so the item can adjust what was set for
  // the whole view. The filtering ranges follow the same order.
  if (FGridView) FGridView->DoInitGroupingDateRanges(this, dateRanges);
  if (FOnInitGroupingDateRanges) FOnInitGroupingDateRanges(this, dateRanges);
}

void TcxCustomGridTableItem::DateTimeGroupingChanged() {
  if (!FGridView) return;
  InitGroupingDateRanges();
  // The rows are grouped again by the new ranges.
  GetDataController()->Refresh();
}

// ---- Caption, widths, alignment ----

void TcxCustomGridTableItem::SetAlternateCaption(const AnsiString& value) {
  if (FAlternateCaption == value) return;
  FAlternateCaption = value;
  CaptionChanged();
}

AnsiString TcxCustomGridTableItem::GetAlternateCaptionInEffect() {
  // An empty alternate caption means that none was set, so the default one is used.
  return FAlternateCaption.empty() ? GetAlternateCaptionDefault() : FAlternateCaption;
}

AnsiString TcxCustomGridTableItem::GetCaption() { return FIsCaptionAssigned ? FCaption : GetDefaultCaption(); }

void TcxCustomGridTableItem::SetCaption(const AnsiString& value) {
  // Setting the caption the item shows by default still marks it as assigned, so it stays when the
  // default changes later. The early return needs both an equal text and the flag.
  if (value == GetCaption() && FIsCaptionAssigned) return;
  FCaption = value;
  FIsCaptionAssigned = true;
  CaptionChanged();
}

// A caption that was assigned but equals the default is not stored. If it is \"Name\" and the
// binding also gives \"Name\", nothing is written.
Boolean TcxCustomGridTableItem::IsCaptionStored() { return FIsCaptionAssigned && FCaption != GetDefaultCaption(); }

AnsiString TcxCustomGridTableItem::GetDefaultCaption() {
  return FDataBinding ? FDataBinding->GetDefaultCaption() : AnsiString();
}

void TcxCustomGridTableItem::CaptionChanged() {
  if (FGridView) FGridView->ItemCaptionChanged(this);
}

void TcxCustomGridTableItem::SetBestFitMaxWidth(Integer value) {
  // Negative values become 0, which GetBestFitWidth takes as no limit.
  value = std::max<Integer>(value, 0);
  if (FBestFitMaxWidth == value) return;
  FBestFitMaxWidth = value;
  Changed(vcProperty);
}

void TcxCustomGridTableItem::SetHeaderAlignmentHorz(TAlignment value) {
  // Compared with the alignment the getter answers, so setting the one already in effect does not
  // mark it as assigned.
  if (value == GetHeaderAlignmentHorz()) return;
  FHeaderAlignmentHorz = value;
  FIsHeaderAlignmentHorzAssigned = true;
  Changed(vcLayout);
}

void TcxCustomGridTableItem::SetHeaderAlignmentVert(TcxAlignmentVert value) {
  if (value == GetHeaderAlignmentVert()) return;
  FHeaderAlignmentVert = value;
  FIsHeaderAlignmentVertAssigned = true;
  Changed(vcLayout);
}

// An item of fixed width cannot be narrower than it is, so its minimum is its width and FMinWidth
// plays no part.
Integer TcxCustomGridTableItem::GetMinWidth() { return HasFixedWidth() ? GetWidth() : FMinWidth; }

void TcxCustomGridTableItem::SetMinWidth(Integer value) {
  value = std::max<Integer>(value, 0);
  if (FMinWidth == value) return;
  FMinWidth = value;
  // While loading only the field is set, as the stored width may not have been read yet and must
  // not be replaced by the new minimum.
  if (IsLoading(this)) return;
  // Too small a width is raised to the minimum, and SetWidth then announces the change itself.
  // With a width of 64 and a new minimum of 80 the item becomes 80 wide; with a minimum of 40 only
  // the change is announced.
  if (GetWidth() < FMinWidth)
    SetWidth(FMinWidth);
  else
    Changed(vcSize);
}

Integer TcxCustomGridTableItem::GetWidth() { return FIsWidthAssigned ? FWidth : GetDefaultWidth(); }

Integer TcxCustomGridTableItem::CheckWidthValue(Integer value) {
  // Items of fixed width are held only to 0 and above, others to FMinWidth. With a minimum of 20,
  // a value of 5 becomes 20, but stays 5 for a fixed item.
  return std::max(value, HasFixedWidth() ? 0 : FMinWidth);
}

void TcxCustomGridTableItem::SetWidth(Integer value) {
  // Limited first, so the comparison below sees the width that would really be stored: with a
  // width and minimum of 20, asking for 5 changes nothing. While loading the comparison is
  // skipped, and a stored width counts as assigned even if it equals the default.
  value = CheckWidthValue(value);
  // The width the item has already, its default too, is no width of its own.
  if (!IsLoading(this) && value == GetWidth()) return;
  FWidth = value;
  FIsWidthAssigned = true;
  Changed(vcSize);
}

Integer TcxCustomGridTableItem::GetDefaultWidth() { return FDataBinding ? FDataBinding->GetDefaultWidth(true) : 64; }

void TcxCustomGridTableItem::ForceWidth(Integer value) {
  TcxCustomGridTableController* controller = GetController();
  // While the controller holds this item as the forcing one, GetFixed answers true for it, so
  // layout code that asks treats the new width as given. The mark is taken back also when SetWidth
  // raises, or the item would seem fixed from then on.
  if (controller) controller->SetForcingWidthItem(this);
  try {
    SetWidth(value);
  } catch (...) {
    if (controller) controller->SetForcingWidthItem(nullptr);
    throw;
  }
  if (controller) controller->SetForcingWidthItem(nullptr);
}

Boolean TcxCustomGridTableItem::GetFixed() {
  return (GetController() && GetController()->GetForcingWidthItem() == this) || HasFixedWidth();
}

void TcxCustomGridTableItem::RestoreDefaults() {
  // Only the flags are dropped; the old values stay in their fields, unread by the caption and
  // width getters until assigned again. One vcSize change covers all four.
  FIsCaptionAssigned = false;
  FIsHeaderAlignmentHorzAssigned = false;
  FIsHeaderAlignmentVertAssigned = false;
  FIsWidthAssigned = false;
  Changed(vcSize);
}

// ---- Index, visibility, sorting ----

void TcxCustomGridTableItem::SetIndex(Integer value) {
  if (!FGridView) return;
  // During a restore the wanted positions are collected and not applied at once, because moving
  // one item shifts the indices of others and would upset positions already set.
  if (FGridView->IsRestoringItems())
    FGridView->AddPendingIndexItem(this, value);
  else
    FGridView->ChangeItemIndex(this, value);
}

void TcxCustomGridTableItem::SetVisible(Boolean value) {
  if (value == ReadVisible()) return;
  // The visibilities are saved before FVisible changes and checked after VisibleChanged, so the
  // view has the state from before to compare with. Moving the save below the assignment would
  // lose it.
  if (FGridView) FGridView->SaveItemsVisibilities();
  FVisible = value;
  VisibleChanged();
  if (FGridView) {
    FGridView->CheckItemVisibilities();
    FGridView->RefreshCustomizationForm();
  }
}

void TcxCustomGridTableItem::SetVisibleForCustomization(Boolean value) {
  if (FVisibleForCustomization == value) return;
  FVisibleForCustomization = value;
  VisibleForCustomizationChanged();
}

void TcxCustomGridTableItem::VisibleForCustomizationChanged() {
  if (FGridView) FGridView->RefreshCustomizationForm();
  Changed(vcProperty);
}

Boolean TcxCustomGridTableItem::IsLast() {
  // A hidden item has a negative visible index and is not the last one. With five visible items,
  // only the one at index 4 answers true.
  return FGridView && FVisibleIndex >= 0 && FVisibleIndex + 1 == FGridView->GetVisibleItemCount();
}

TcxDataSortOrder TcxCustomGridTableItem::GetSortOrder() {
  TcxCustomDataController* controller = GetDataController();
  return controller && FIndex >= 0 ? controller->GetItemSortOrder(FIndex) : soNone;
}

void TcxCustomGridTableItem::SetSortOrder(TcxDataSortOrder value) {
  // An item without a controller or a place in the view cannot sort, and an unchanged order
  // returns before the hourglass is shown.
  if (!GetDataController() || FIndex < 0 || value == GetSortOrder()) return;
  TGridTableHourglass hourglass;
  GetDataController()->ChangeSorting(FIndex, value);
}

// Both the order and a place among the sorted items are needed, so an order without a sort index
// is not written.
Boolean TcxCustomGridTableItem::IsSortOrderStored() { return GetSortOrder() != soNone && GetSortIndex() != -1; }

Integer TcxCustomGridTableItem::GetSortIndex() {
  TcxCustomDataController* controller = GetDataController();
  return controller && FIndex >= 0 ? controller->GetItemSortingIndex(FIndex) : -1;
}

void TcxCustomGridTableItem::SetSortIndex(Integer value) {
  if (!FGridView) return;
  // While the view assigns items, the sort places are collected and applied later, since the items
  // they depend on may not be there yet. A value of -1 means not sorted and needs no entry.
  // SetGroupIndex works the same way.
  if (FGridView->IsAssigningItems()) {
    if (value != -1) FGridView->AddPendingSortedItem(this, value);
    return;
  }
  if (value == GetSortIndex()) return;
  TGridTableHourglass hourglass;
  GetDataController()->ChangeSortingIndex(FIndex, value);
}

Integer TcxCustomGridTableItem::GetGroupIndex() {
  TcxCustomDataController* controller = GetDataController();
  return controller && FIndex >= 0 ? controller->GetGroups()->GetItemGroupIndex(FIndex) : -1;
}

void TcxCustomGridTableItem::SetGroupIndex(Integer value) {
  if (!FGridView) return;
  if (FGridView->IsAssigningItems()) {
    if (value != -1) FGridView->AddPendingGroupedItem(this, value);
    return;
  }
  if (value == GetGroupIndex()) return;
  TGridTableHourglass hourglass;
  // The visibility is noted only on the step from ungrouped to grouped and before ChangeGrouping
  // runs, as grouping may hide the item. Going from -1 to 0 notes it; going from 0 to 1 keeps the
  // earlier note. After items were assigned it is left alone so that a restored value is not
  // overwritten.
  if (GetGroupIndex() == -1 && !FGridView->IsAfterAssigningItems()) FWasVisibleBeforeGrouping = GetVisible();
  GetDataController()->GetGroups()->ChangeGrouping(FIndex, value);
}

// ---- Focus ----

Boolean TcxCustomGridTableItem::GetFocused() { return GetController() && GetController()->GetFocusedItem() == this; }

void TcxCustomGridTableItem::SetFocused(Boolean value) {
  TcxCustomGridTableController* controller = GetController();
  if (!controller) return;
  if (value) {
    controller->SetFocusedItem(this);
  } else if (GetFocused()) {
    // The search for a successor starts at this item's visible index. The focus is cleared only
    // when no other item takes it.
    if (!controller->FocusNextItem(FVisibleIndex, true, true, false)) controller->SetFocusedItem(nullptr);
  }
}

// ---- Properties ----

void TcxCustomGridTableItem::SetPropertiesObject(TcxCustomEditProperties* value) {
  // Copies the settings into the item's own properties and does not take the object over. Without
  // own properties, or with null, nothing happens, so the class has to be set first.
  if (FProperties && value) FProperties->Assign(value);
}

AnsiString TcxCustomGridTableItem::GetPropertiesClassName() const {
  return FProperties ? AnsiString(FProperties->ClassName()) : AnsiString();
}

void TcxCustomGridTableItem::SetPropertiesClassName(const AnsiString& value) {
  // A name that is not registered gives the same result as an empty one: the item loses its own
  // properties and falls back to the repository item or the binding's default.
  TClass found = value.empty() ? nullptr : GetEditPropertiesRegistry()->FindByClassName(value);
  SetPropertiesClass(found ? TcxCustomEditPropertiesClass(found) : TcxCustomEditPropertiesClass());
}

void TcxCustomGridTableItem::SetPropertiesClass(TcxCustomEditPropertiesClass value) {
  if (TClass(FPropertiesClass) == TClass(value)) return;
  // The editor kept for the properties about to go goes first (closed when it is open).
  if (FProperties) DropInplaceEditorFor(FProperties);
  FPropertiesClass = value;
  // FPropertiesValue must not keep pointing at the object freed next; RecomputePropertiesValue
  // fills it again below. It is left alone when it refers to a repository item's properties.
  if (FPropertiesValue == FProperties) FPropertiesValue = nullptr;
  FreeAndNil(FProperties);
  if (TClass(value)) {
    FProperties = value.Create(this);
    // The item's own properties report their changes here, while those of a repository item come
    // in through PropertiesChanged. Both end in RunPropertiesChanged.
    FProperties->SetOnPropertiesChanged(TNotifyEvent(this, &TcxCustomGridTableItem::PropertiesChangedHandler));
  }
  RecomputePropertiesValue();
  RunPropertiesChanged();
}

void TcxCustomGridTableItem::SetRepositoryItem(TcxEditRepositoryItem* value) {
  if (FRepositoryItem == value) return;
  // The old repository item is let go while the field still refers to it: the item stops listening
  // and has the editor made for those properties dropped before they go out of use.
  if (FRepositoryItem) {
    FRepositoryItem->RemoveListener(this);
    DropInplaceEditorFor(FRepositoryItem->GetProperties());
  }
  FRepositoryItem = value;
  if (FRepositoryItem) FRepositoryItem->AddListener(this);
  RecomputePropertiesValue();
  RunPropertiesChanged();
}

void TcxCustomGridTableItem::RecomputePropertiesValue() {
  // Listening to a default repository item ends before the new choice is made, so the item is
  // registered with at most one default, and the field shows which one to leave.
  if (FLastUsedDefaultRepositoryItem) {
    FLastUsedDefaultRepositoryItem->RemoveListener(this);
    FLastUsedDefaultRepositoryItem = nullptr;
  }
  const Boolean destroying = GetComponentState().Contains(csDestroying);
  if (!FGridView) {
    FPropertiesValue = nullptr;
  } else if (FProperties && !FRepositoryItem) {
    FPropertiesValue = FProperties;
  } else {
    TcxEditRepositoryItem* item = FRepositoryItem;
    // During destruction no default is taken, because the item would register as a listener again
    // just before it goes.
    if (!item && !destroying && FDataBinding) {
      item = FDataBinding->GetDefaultRepositoryItem();
      if (item) {
        item->AddListener(this);
        FLastUsedDefaultRepositoryItem = item;
      }
    }
    FPropertiesValue = item ? item->GetProperties() : nullptr;
  }
  if (!destroying && FPropertiesValue && GetDataController()) GetDataController()->RequestRefresh();
}

void TcxCustomGridTableItem::DropInplaceEditorFor(TcxCustomEditProperties* properties) {
  // While the view is being destroyed the editors are not dropped one by one. Otherwise the
  // editing controller is only looked up, and without one there is no kept editor to remove.
  if (!FGridView || FGridView->IsDestroying()) return;
  TcxCustomGridTableController* controller = GetController();
  if (TcxGridEditingController* editing = controller ? controller->FindEditingController() : nullptr)
    editing->EditPropertiesRemoved(properties);
}

void TcxCustomGridTableItem::PropertiesChangedHandler(TObject* sender) { RunPropertiesChanged(); }

void TcxCustomGridTableItem::RunPropertiesChanged() {
  if (!FGridView || GetComponentState().Contains(csDestroying)) return;
  FGridView->RefreshFilterableItemsList();
  // The editor's kept state starts again (made anew for another kind of editor); an open
  // editor holds it, so there it is only cleared.
  if (FEditData) {
    if (IsEditing())
      FEditData->Clear();
    else
      FreeAndNil(FEditData);
  }
  // For a sorted item the changed properties can change the order, so the data controller
  // refreshes and the vcSize change is left out. It is announced when the controller answers false
  // or the item has no index.
  if (FIndex < 0 || !GetDataController()->RefreshIfItemSorted(FIndex)) Changed(vcSize);
}

void TcxCustomGridTableItem::ItemRemoved(TcxEditRepositoryItem* sender) {
  if (sender == FLastUsedDefaultRepositoryItem) {
    // Cleared before the recompute, which would otherwise call RemoveListener on the repository
    // item that is just going away.
    FLastUsedDefaultRepositoryItem = nullptr;
    RecomputePropertiesValue();
  } else if (sender == FRepositoryItem) {
    SetRepositoryItem(nullptr);
  }
}

void TcxCustomGridTableItem::PropertiesChanged(TcxEditRepositoryItem* sender) {
  // Items of a detail template show no records of their own, so changes of a shared repository
  // item are not run for them.
  if (GetDataController() && !GetDataController()->IsDetailTemplate()) RunPropertiesChanged();
}

void TcxCustomGridTableItem::ValueTypeClassChanged() {
  // Values of the old type mean nothing to the new one.
  if (FDataBinding) FDataBinding->ClearFilterMRUValueItems();
  if (FDataBinding) FDataBinding->Init();
  // The binding is initialized for the new type first, because its default repository item, and
  // with it the properties in effect, may depend on the value type.
  RecomputePropertiesValue();
  // The item's own properties remain the same object, so they are told to report a change
  // themselves.
  if (FProperties) FProperties->Changed();
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetProperties(TcxCustomGridRecord* record) {
  TcxCustomEditProperties* properties = FPropertiesValue;
  // The handler may replace the pointer for this record, even with null, so callers must check the
  // result. The record can be null too, as when nothing is focused.
  if (FOnGetProperties) FOnGetProperties(this, record, properties);
  return properties;
}

void TcxCustomGridTableItem::InitProperties(TcxCustomEditProperties* properties) {
  if (!properties || !FDataBinding) return;
  // Properties of a default repository item serve several items, so the provider of default values
  // has to be set to this item's binding before each use. The update lock is released also when
  // setting it raises.
  properties->BeginUpdate();
  try {
    properties->SetDefaultValuesProvider(FDataBinding->GetDefaultValuesProvider());
  } catch (...) {
    properties->EndUpdate(false);
    throw;
  }
  properties->EndUpdate(false);
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetPropertiesForRecord(TcxCustomGridRecord* record) {
  TcxCustomEditProperties* properties = GetProperties(record);
  InitProperties(properties);
  return properties;
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetPropertiesForRecordIndex(Integer recordIndex) {
  // The record is looked up only when a handler could choose other properties for it. If the view
  // shows no record for the index, the item's common properties are returned.
  if (FOnGetProperties && GetViewData())
    if (TcxCustomGridRecord* record = GetViewData()->RecordOfDataRecord(recordIndex))
      return GetPropertiesForRecord(record);
  return FPropertiesValue;
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetPropertiesForEdit() {
  TcxCustomGridRecord* focused = GetController() ? GetController()->GetFocusedRecord() : nullptr;
  TcxCustomEditProperties* properties = GetPropertiesForRecord(focused);
  // The edit handler starts from the properties the record displays with and may replace them.
  // They are initialized again afterwards, because the handler can return an object that never
  // went through InitProperties.
  DoGetPropertiesForEdit(focused, properties);
  InitProperties(properties);
  return properties;
}

void TcxCustomGridTableItem::DoGetPropertiesForEdit(TcxCustomGridRecord* record, TcxCustomEditProperties*& properties) {
  if (FOnGetPropertiesForEdit) FOnGetPropertiesForEdit(this, record, properties);
}

Boolean TcxCustomGridTableItem::SortByDisplayText(Boolean considerEditor) {
  switch (GetOptions()->GetSortByDisplayText()) {
    case isbtOn:
      return true;
    case isbtOff:
      return false;
    default:
      // With the default setting, a data text handler is enough to sort by text. The editor's
      // capability is considered only when the caller asks for it.
      return bool(FOnGetDataText) ||
             (considerEditor && FPropertiesValue && (FPropertiesValue->GetCapabilities() & 512) != 0);
  }
}

// ---- Capabilities ----

namespace {
// The filter, group, search and sort checks go through here and so allow items without properties.
// CanAutoHeight tests its bit directly, because without an editor there is nothing to measure.
Boolean GridItemHasCapability(TcxCustomEditProperties* properties, Word capability) {
  // Without properties the controller's own text handling serves: everything is allowed.
  return !properties || (properties->GetCapabilities() & capability) != 0;
}
}  // namespace

Boolean TcxCustomGridTableItem::CanAutoHeight() {
  return FPropertiesValue && (FPropertiesValue->GetCapabilities() & 2) != 0;
}

Boolean TcxCustomGridTableItem::CanEdit() {
  TcxCustomGridTableController* controller = GetController();
  // A focused record can only come from a controller, and so from a view, which is why the data
  // controller is used below without a null check.
  TcxCustomGridRecord* focused = controller ? controller->GetFocusedRecord() : nullptr;
  // Editing needs the focused cell on screen and a controller that works on its own rows or
  // follows its dataset's cursor (the sync bit).
  return focused && CanFocus(focused) && GetEditable() && GetFocusedCellViewInfo() &&
         (GetDataController()->GetAllowedOperations() & TcxCustomDataController::dcoSync) != 0;
}

Boolean TcxCustomGridTableItem::CanFilter(Boolean visually) {
  // Without visually the answer concerns filtering in principle and needs no view. With it, the
  // view must also let the user filter items and the item must offer its popup.
  if (!GridItemHasCapability(FPropertiesValue, 8) || !GetOptions()->GetFiltering()) return false;
  if (!visually) return true;
  return FGridView && FGridView->GetOptionsCustomize()->GetItemFiltering() && GetOptions()->GetFilteringPopup();
}

Boolean TcxCustomGridTableItem::CanFocus(TcxCustomGridRecord* record) {
  if (!GetActuallyVisible() || !GetOptions()->GetFocusing()) return false;
  // Without a record the question is about cells in general, and the view's cell selection
  // decides. With one, the record decides.
  if (!record) return FGridView && FGridView->GetTableOptionsSelection()->GetCellSelect();
  return record->CanFocusCells();
}

Boolean TcxCustomGridTableItem::CanGroup() {
  // Grouping tests the same capability bit as CanSort, so an editor that cannot be sorted cannot
  // be grouped either.
  return GridItemHasCapability(FPropertiesValue, 256) && FGridView &&
         FGridView->GetOptionsCustomize()->GetItemGrouping() && GetOptions()->GetGrouping();
}

// An item that is first and last at once is the only visible one and cannot be hidden, which keeps
// at least one item on screen. Hiding otherwise follows the right to move.
Boolean TcxCustomGridTableItem::CanHide() { return !(IsFirst() && IsLast()) && CanMove(); }

Boolean TcxCustomGridTableItem::CanIncSearch() {
  return GridItemHasCapability(FPropertiesValue, 64) && FGridView &&
         FGridView->GetTableOptionsBehavior()->GetIncSearch() && GetOptions()->GetIncSearch();
}

Boolean TcxCustomGridTableItem::CanMove() {
  // At design time items can be moved whatever the options say, since the options restrict the
  // user of the running program.
  return IsDesignTime() || (FGridView && FGridView->GetOptionsCustomize()->GetItemMoving() && GetOptions()->GetMoving());
}

Boolean TcxCustomGridTableItem::CanSort() {
  return GridItemHasCapability(FPropertiesValue, 256) && FGridView &&
         FGridView->GetOptionsCustomize()->GetItemSorting() && GetOptions()->GetSorting();
}

Boolean TcxCustomGridTableItem::GetEditable() {
  return FGridView && FGridView->GetTableOptionsData()->GetEditing() && GetOptions()->GetEditing();
}

void TcxCustomGridTableItem::Changed(TcxGridViewChangeKind kind) {
  if (FGridView) FGridView->Changed(kind);
}

// ---- Cell view data ----

TcxCustomEditStyle* TcxCustomGridTableItem::CreateEditStyle() {
  TcxCustomEditStyleClass styleClass =
      FPropertiesValue ? FPropertiesValue->GetStyleClass() : TcxCustomEditStyleClass(TcxEditStyle::StaticClass());
  TcxCustomEditStyle* style = styleClass.Create(nullptr, true, nullptr, csNormalStyle);
  // The style follows the view's look and feel as its master, so later changes of it reach the
  // style; without a control the style keeps its own.
  if (FGridView && FGridView->GetControl() && FGridView->LookAndFeel())
    style->GetLookAndFeel()->SetMaster(FGridView->LookAndFeel());
  return style;
}

TcxCustomEditStyle* TcxCustomGridTableItem::AcquireCellStyle() {
  // All cell view data of the item share one style, made for the first user. Each call must be
  // matched by one ReleaseCellStyle: after two calls the count is 2, the first release leaves the
  // style in place and the second frees it.
  if (!FCellStyle) FCellStyle = CreateEditStyle();
  ++FCellStyleUseCount;
  return FCellStyle;
}

void TcxCustomGridTableItem::ReleaseCellStyle() {
  if (FCellStyleUseCount == 0) return;
  if (--FCellStyleUseCount == 0) FreeAndNil(FCellStyle);
}

void TcxCustomGridTableItem::InitStyle(TcxCustomEditStyle* style, const TcxViewParams& params, Boolean focused) {
  style->SetColor(params.Color);
  // Without a font in the parameters the style keeps the one it has.
  if (params.Font) style->SetFont(params.Font);
  style->SetTextColor(params.TextColor);
  style->SetButtonTransparency(ShowsEditButtons(focused) ? ebtNone : ebtHideInactive);
  style->SetHotTrack(true);
}

Boolean TcxCustomGridTableItem::ShowsEditButtons(Boolean focused) {
  // The item's own setting wins; only its default asks the view. There gsebForFocusedRecord passes
  // on the focused argument, so buttons show just for the focused record.
  switch (GetOptions()->GetShowEditButtons()) {
    case isebAlways:
      return true;
    case isebNever:
      return false;
    default:
      break;
  }
  if (!FGridView) return false;
  switch (FGridView->GetTableOptionsView()->GetShowEditButtons()) {
    case gsebAlways:
      return true;
    case gsebForFocusedRecord:
      return focused;
    default:
      return false;
  }
}

void TcxCustomGridTableItem::EditViewDataGetDisplayText(TObject* sender, AnsiString& text) {
  auto* viewData = orv::GridObjectAs<TcxCustomEditViewData>(sender);
  TcxCustomGridRecord* record =
      viewData && viewData->Data ? orv::GridObjectAs<TcxCustomGridRecord>(static_cast<TObject*>(viewData->Data)) : nullptr;
  DoGetDisplayText(record, text);
}

TcxCustomEditViewData* TcxCustomGridTableItem::CreateEditViewData(TcxCustomEditProperties* properties) {
  if (!properties) return nullptr;
  // The view data reads the alignment and formats the properties answer for this item now (a
  // default repository item's properties serve several items).
  InitProperties(properties);
  // The style is counted as used before the view data is made, and given back if that raises. From
  // then on DestroyEditViewData does the release, so the view data must be freed through it and
  // not directly.
  TcxCustomEditStyle* style = AcquireCellStyle();
  TcxCustomEditViewData* viewData = nullptr;
  try {
    viewData = properties->CreateViewData(style, true);
  } catch (...) {
    ReleaseCellStyle();
    throw;
  }
  // Stored as TObject* because EditViewDataGetDisplayText reads it back as that type; a pointer of
  // the derived class could have another address. Code that measures or draws a record puts the
  // record here instead.
  viewData->Data = static_cast<TObject*>(this);
  viewData->OnGetDisplayText = TcxEditGetDisplayTextEvent(this, &TcxCustomGridTableItem::EditViewDataGetDisplayText);
  return viewData;
}

void TcxCustomGridTableItem::DestroyEditViewData(TcxCustomEditViewData*& viewData) {
  if (!viewData) return;
  // The view data works on the style and so goes first; the release after it may free the style.
  // The caller's pointer is set to null.
  FreeAndNil(viewData);
  ReleaseCellStyle();
}

void TcxCustomGridTableItem::CreateSharedEditViewData() {
  if (!FEditViewData) FEditViewData = CreateEditViewData(FPropertiesValue);
}

void TcxCustomGridTableItem::DestroySharedEditViewData() { DestroyEditViewData(FEditViewData); }

void TcxCustomGridTableItem::SetSharesEditViewDataOnDemand(Boolean value) {
  FSharesEditViewDataOnDemand = value;
  // Switching the sharing off frees only view data that GetCellViewData made on demand. Data made
  // by an explicit CreateSharedEditViewData stays until its maker frees it.
  if (value || !FEditViewDataMadeOnDemand) return;
  FEditViewDataMadeOnDemand = false;
  DestroySharedEditViewData();
}

TcxCustomEditViewData* TcxCustomGridTableItem::GetCellViewData(TcxCustomEditProperties* properties, Boolean& mustFree) {
  // With a properties handler each record may have another editor, so nothing is shared and every
  // call gets new view data. Shared data is made for FPropertiesValue, and the properties argument
  // then plays no part.
  if (!FEditViewData && FSharesEditViewDataOnDemand && !FOnGetProperties) {
    CreateSharedEditViewData();
    FEditViewDataMadeOnDemand = FEditViewData != nullptr;
  }
  // When mustFree comes back true the caller must pass the result to DestroyEditViewData. It is
  // also true when the item has no properties, and the result can then be null.
  mustFree = bool(FOnGetProperties) || !FEditViewData;
  return mustFree ? CreateEditViewData(properties) : FEditViewData;
}

Integer TcxCustomGridTableItem::CalculateDefaultCellHeight(TcxCanvas* canvas, TFont* font) {
  if (!FPropertiesValue) return 0;
  TcxCustomEditStyle* style = AcquireCellStyle();
  Integer height = 0;
  try {
    style->SetFont(font);
    TcxEditSizeProperties limits;
    // Measured as a single line, so a multi-line editor does not make every row high by default.
    limits.MaxLineCount = 1;
    height = FPropertiesValue->CalculateEditSize(canvas, style, true, Variant(), limits).cy;
  } catch (...) {
    ReleaseCellStyle();
    throw;
  }
  ReleaseCellStyle();
  // The added 2 applies only to a real height: 17 becomes 19, while 0 stays 0 and still tells the
  // caller that there is nothing to show.
  return height == 0 ? 0 : height + 2;
}

// ---- Best fit ----

Integer TcxCustomGridTableItem::CalculateBestFitWidth() {
  TcxCustomGridView* view = FGridView;
  if (!view || !view->GetViewInfo() || !view->GetViewInfo()->Canvas() || !FPropertiesValue) return 0;
  TcxCanvas* canvas = view->GetViewInfo()->Canvas();
  TcxCustomEditProperties* properties = FPropertiesValue;
  // In exchange mode 0 the editor measures the value itself; in other modes it is given the
  // display text of the record.
  const Boolean exchangesValues = properties->GetValueExchangeMode(false) == 0;
  TcxCustomEditViewData* viewData = CreateEditViewData(properties);
  // Frees the view data on each way out, also when measuring or an event handler raises. It refers
  // to the local pointer, which is set to null with it.
  struct TViewDataGuard {
    TcxCustomGridTableItem* Item;
    TcxCustomEditViewData*& Data;
    ~TViewDataGuard() { Item->DestroyEditViewData(Data); }
  } guard{this, viewData};
  TcxEditSizeProperties limits;
  // Cells that show their text on several lines are as wide as its widest line needs.
  TcxCustomGridTableViewInfo* tableViewInfo = FGridView->GetTableViewInfo();
  TcxCustomGridRecordsViewInfo* records = tableViewInfo ? tableViewInfo->GetRecordsViewInfo() : nullptr;
  if (records && records->ItemCellsMultiLine(this)) {
    viewData->PaintFlags |= cxEditPaintOptionMultiLine;
    viewData->MaxLineCount = FGridView->GetTableOptionsView()->GetCellTextMaxLineCount();
    limits.MaxLineCount = viewData->MaxLineCount;
  }
  const Integer n = FGridView->GetTableOptionsBehavior()->GetBestFitMaxRecordCount();
  Integer first = 0;
  Integer last = FGridView->GetTableViewData()->GetRecordCount() - 1;
  // A count above 0 limits the measuring to that many records from the top one; otherwise all are
  // measured. With 10 records allowed, the top at 25 and 30 records in all, it runs from 25 to 29.
  // A top index of -1 starts at 0.
  if (n > 0) {
    first = std::max<Integer>(GetController()->GetTopRecordIndex(), 0);
    // The sum is made in 64 bits, because a very large count added to the top index would overflow
    // an Integer.
    last = std::min<Integer>(last, Integer(std::min<Int64>(Int64(first) + n - 1, orv::kGridMaxInt)));
  }
  Integer width = 0;
  for (Integer i = first; i <= last; ++i) {
    TcxCustomGridRecord* record = FGridView->GetTableViewData()->RecordAt(i);
    if (!record->GetHasCells()) continue;
    Variant value;
    if (exchangesValues) {
      record->GetValue(FIndex, value);
    } else {
      AnsiString text;
      record->GetDisplayText(FIndex, text);
      value = text;
    }
    // The display text handler finds the record through this field, so it must be set before the
    // content is measured.
    viewData->Data = static_cast<TObject*>(record);
    width = std::max<Integer>(width, viewData->GetContentSize(canvas, value, limits).cx);
  }
  viewData->Data = nullptr;
  // The empty content is measured too, without a record, so the width has a lower bound when no
  // record has cells or all texts are short.
  width = std::max<Integer>(width, viewData->GetContentSize(canvas, Variant(), limits).cx);
  // What the cells keep beside their text takes its room too: the frame the empty content is
  // measured in (a kind glyph, an image), and the edit buttons when the cells show them.
  const TcxEditButtonTransparency transparency = viewData->Style->GetButtonTransparency();
  // Measures the frame of an empty cell with the buttons shown or hidden. It changes the style and
  // does not put it back; that happens once, after the last call.
  auto frameWidth = [&](TcxEditButtonTransparency buttons) {
    viewData->Style->SetButtonTransparency(buttons);
    TSize frame{0, 0}, minContent{0, 0};
    viewData->CalculateSizeWithViewInfo(canvas, Variant(), nullptr, frame, minContent, limits);
    return frame.cx;
  };
  const Integer withoutButtons = frameWidth(ebtHideInactive);
  width += std::max(0, withoutButtons);
  // Asked as for a focused record, so room is kept for buttons that appear only there. With a text
  // of 100, a frame of 4 without buttons and 21 with them, the width is 100 + 4 + 17, plus the
  // final 2, which makes 123.
  if (ShowsEditButtons(true) && properties->GetButtons()->GetVisibleCount() > 0)
    width += std::max(0, frameWidth(ebtNone) - withoutButtons);
  // The cells may be using this style as well, so it gets back the button setting it had before
  // measuring.
  viewData->Style->SetButtonTransparency(transparency);
  if (width != 0) width += 2;
  return width;
}

Integer TcxCustomGridTableItem::GetBestFitWidth() {
  Integer width = CalculateBestFitWidth();
  // The limit cuts only widths above it: with a limit of 120, a best width of 180 becomes 120 and
  // one of 90 stays. A limit of 0 is none.
  if (FBestFitMaxWidth != 0) width = std::min(width, FBestFitMaxWidth);
  return width;
}

void TcxCustomGridTableItem::ApplyBestFit(Boolean checkCanSize, Boolean fireEvents) {
  // A detail template is only the pattern for other views and has no records to measure.
  if (!GetDataController() || GetDataController()->IsDetailTemplate()) return;
  if (checkCanSize && !CanHorzSize()) return;
  {
    TGridTableHourglass hourglass;
    try {
      // Set through ForceWidth so that GetFixed answers true for the item while the new width is
      // taken in.
      ForceWidth(GetBestFitWidth());
      // Announced once more because SetWidth returns without a change when the best width equals
      // the present one.
      Changed(vcSize);
    } catch (...) {
      // BestFitApplied runs also after a failure, before the exception goes on. On the normal path
      // it is called outside the block, when the hourglass is already gone, so event handlers run
      // with the usual cursor.
      BestFitApplied(fireEvents);
      throw;
    }
  }
  BestFitApplied(fireEvents);
}

// ---- Events ----

#define ORV_GRID_ITEM_EVENT(Name, Type, Kind)                             \
  void TcxCustomGridTableItem::Set##Name(const Type& value) {             \
    if (F##Name == value) return;                                         \
    F##Name = value;                                                      \
    Changed(Kind);                                                        \
  }
// Only OnGetProperties announces vcLayout, as its handler can give the cells other editors; the
// other events in this list announce vcProperty.
ORV_GRID_ITEM_EVENT(OnCustomDrawCell, TcxGridTableDataCellCustomDrawEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnGetDataText, TcxGridGetDataTextEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnGetCellHint, TcxGridGetCellHintEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnGetDisplayText, TcxGridGetDisplayTextEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnGetFilterDisplayText, TcxGridGetFilterDisplayTextEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnGetProperties, TcxGridGetPropertiesEvent, vcLayout)
ORV_GRID_ITEM_EVENT(OnGetPropertiesForEdit, TcxGridGetPropertiesEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnGetStoredProperties, TcxGridTableItemGetStoredPropertiesEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnGetStoredPropertyValue, TcxGridTableItemGetStoredPropertyValueEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnSetStoredPropertyValue, TcxGridTableItemSetStoredPropertyValueEvent, vcProperty)
ORV_GRID_ITEM_EVENT(OnUserFiltering, TcxGridUserFilteringEvent, vcProperty)
#undef ORV_GRID_ITEM_EVENT

void TcxCustomGridTableItem::DoGetDataText(Integer recordIndex, AnsiString& text) {
  // The handler gets the text already found and changes it in place; without a handler it stays as
  // it is. The display text and filter text events work the same way.
  if (FOnGetDataText) FOnGetDataText(this, recordIndex, text);
}

void TcxCustomGridTableItem::DoGetCellHint(TcxCustomGridRecord* record, TcxGridTableDataCellViewInfo* cellViewInfo,
                                           const TPoint& mousePos, AnsiString& hintText, Boolean& isHintMultiLine,
                                           TRect& hintTextRect) {
  if (FOnGetCellHint) FOnGetCellHint(this, record, cellViewInfo, mousePos, hintText, isHintMultiLine, hintTextRect);
}

void TcxCustomGridTableItem::DoGetDisplayText(TcxCustomGridRecord* record, AnsiString& text) {
  if (FOnGetDisplayText) FOnGetDisplayText(this, record, text);
}

void TcxCustomGridTableItem::GetFilterDisplayText(const Variant& value, AnsiString& text) {
  if (FOnGetFilterDisplayText) FOnGetFilterDisplayText(this, value, text);
}

void TcxCustomGridTableItem::DoGetFilterValues(TcxDataFilterValueList* valueList) {
  if (FOnGetFilterValues) FOnGetFilterValues(this, valueList);
}

void TcxCustomGridTableItem::DoInitFilteringDateRanges(TcxGridDateRanges* dateRanges) {
  if (FGridView) FGridView->DoInitFilteringDateRanges(this, dateRanges);
  if (FOnInitFilteringDateRanges) FOnInitFilteringDateRanges(this, dateRanges);
}

Boolean TcxCustomGridTableItem::CanFilterUsingChecks() {
  // Both the view's filter popup and the item's options must allow multiple selection.
  return GetGridView() && GetGridView()->GetFiltering()->GetItemPopup()->GetMultiSelect() &&
         GetOptions()->GetFilteringPopupMultiSelect();
}

Boolean TcxCustomGridTableItem::CanFilterMRUValueItems() {
  // The list of recently used values is left out when the popup works with checks, so the two are
  // not offered together.
  return GetGridView() && GetGridView()->GetFiltering()->GetItemMRUItemsList() &&
         GetOptions()->GetFilteringMRUItemsList() && !CanFilterUsingChecks();
}

Boolean TcxCustomGridTableItem::UseFilteredValuesForFilterList() {
  return GetGridView() && GetGridView()->GetFiltering()->GetItemFilteredItemsList() &&
         GetOptions()->GetFilteringFilteredItemsList();
}

void TcxCustomGridTableItem::DoUserFiltering(const Variant& value, const AnsiString& displayText) {
  if (FOnUserFiltering) FOnUserFiltering(this, value, displayText);
}

// ---- Streaming ----

void TcxCustomGridTableItem::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // Read but not written: there is no writer and the last argument is false. Forms that contain it
  // still load, and its value is turned round into VisibleForCustomization.
  filer->DefineProperty("Hidden", TReaderProc(this, &TcxCustomGridTableItem::ReadHidden), TWriterProc(), false);
  // Written only for a caption that was set to an empty text on purpose. Other captions set the
  // flag through SetCaption when they are read, but an empty one would come back as the default
  // caption.
  filer->DefineProperty("IsCaptionAssigned", TReaderProc(this, &TcxCustomGridTableItem::ReadIsCaptionAssigned),
                        TWriterProc(this, &TcxCustomGridTableItem::WriteIsCaptionAssigned),
                        FIsCaptionAssigned && GetCaption().empty());
}

void TcxCustomGridTableItem::ReadHidden(TReader* reader) { SetVisibleForCustomization(!reader->ReadBoolean()); }
void TcxCustomGridTableItem::ReadIsCaptionAssigned(TReader* reader) { FIsCaptionAssigned = reader->ReadBoolean(); }
// The constant is enough, because the property is written only when the flag is set.
void TcxCustomGridTableItem::WriteIsCaptionAssigned(TWriter* writer) { writer->WriteBoolean(true); }
