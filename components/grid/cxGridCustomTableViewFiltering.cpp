// The table views' filtering options, the recently used filters and the table background bitmaps.
#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <cstring>
#include <memory>

#include "components/filtercontrol/cxFilterControlDialog.h"
#include "components/filtercontrol/cxFilterDialog.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableView.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridStrs.h"
#include "components/data/cxDataUtils.h"
#include "components/data/cxDateUtils.h"
#include "components/data/cxFilterConsts.h"
#include "components/foundation/cxClasses.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Streams.h"

// ==== Item filter drop-down options =============================================================

void TcxGridItemFilterPopupOptions::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* options = dynamic_cast<TcxGridItemFilterPopupOptions*>(source)) {
    // Every value goes through its setter, so limits are applied again and a change is reported
    // only for the options that really differ.
    SetApplyMultiSelectChanges(options->GetApplyMultiSelectChanges());
    SetDropDownWidth(options->GetDropDownWidth());
    SetMaxDropDownItemCount(options->GetMaxDropDownItemCount());
    SetMultiSelect(options->GetMultiSelect());
  }
}

void TcxGridItemFilterPopupOptions::SetApplyMultiSelectChanges(TcxGridItemFilterPopupApplyChangesMode value) {
  if (FApplyMultiSelectChanges == value) return;
  FApplyMultiSelectChanges = value;
  Changed(vcProperty);
}

void TcxGridItemFilterPopupOptions::SetDropDownWidth(Integer value) {
  // Negative widths become 0 before the comparison: setting -5 while the width is 0 counts as no
  // change and raises no notification.
  value = std::max<Integer>(value, 0);
  if (FDropDownWidth == value) return;
  FDropDownWidth = value;
  Changed(vcProperty);
}

void TcxGridItemFilterPopupOptions::SetMaxDropDownItemCount(Integer value) {
  // The clamp comes before the comparison, as for the width, so the field never takes a negative
  // count through this setter.
  value = std::max<Integer>(value, 0);
  if (FMaxDropDownItemCount == value) return;
  FMaxDropDownItemCount = value;
  Changed(vcProperty);
}

void TcxGridItemFilterPopupOptions::SetMultiSelect(Boolean value) {
  if (FMultiSelect == value) return;
  FMultiSelect = value;
  Changed(vcProperty);
}

// ==== Recently used filters =====================================================================

namespace {

using TStreamPtr = std::unique_ptr<TMemoryStream, orv::FreeDeleter>;

// The sizes are compared first, so memcmp never reads past the end of the shorter stream. It works
// on the raw memory, which makes the streams' current positions irrelevant.
Boolean StreamsEqual(TMemoryStream* a, TMemoryStream* b) {
  return a->GetSize() == b->GetSize() && std::memcmp(a->GetMemory(), b->GetMemory(), std::size_t(a->GetSize())) == 0;
}

// Writes the filter into a new memory stream that serves as its comparable form. The smart pointer
// frees the stream when the caller lets it go, also when WriteToStream throws.
TStreamPtr FilterStream(TcxFilterCriteria* filter) {
  TStreamPtr stream(new TMemoryStream());
  filter->WriteToStream(stream.get());
  return stream;
}

}  // namespace

// The cast is unchecked, so the filter passed in must be a TcxDataFilterCriteria. Its data
// controller creates a second criteria object that receives a copy, so the stored entry stays as
// it was while the user goes on editing the view's filter.
TcxGridFilterMRUItem::TcxGridFilterMRUItem(TcxFilterCriteria* filter) {
  auto* source = static_cast<TcxDataFilterCriteria*>(filter);
  FFilter = source->GetDataController()->CreateFilter();
  FFilter->AssignCriteria(source, true);
}

TcxGridFilterMRUItem::~TcxGridFilterMRUItem() { orv::Free(FFilter); }

// Gives the stream away: release() ends the smart pointer's ownership, so the caller has to free
// the result.
TMemoryStream* TcxGridFilterMRUItem::GetFilterStream() { return FilterStream(FFilter).release(); }

// A null item or one of another class makes the cast yield null and compares as different.
// Otherwise equality means equal filters, as IsSameFilter defines it.
Boolean TcxGridFilterMRUItem::Equals(TcxMRUItem* item) {
  auto* other = dynamic_cast<TcxGridFilterMRUItem*>(item);
  return other && IsSameFilter(other->FFilter);
}

// Two filters are the same when they serialize to identical bytes, so anything WriteToStream
// records takes part in the comparison. Both sides are written anew on each call, which makes the
// cost grow with the size of the filters.
Boolean TcxGridFilterMRUItem::IsSameFilter(TcxFilterCriteria* filter) {
  TStreamPtr own = FilterStream(FFilter);
  TStreamPtr other = FilterStream(filter);
  return StreamsEqual(own.get(), other.get());
}

AnsiString TcxGridFilterMRUItem::GetCaption() { return FFilter->GetFilterCaption(); }

void TcxGridFilterMRUItem::ApplyTo(TcxFilterCriteria* filter) { filter->AssignItems(FFilter, true); }

// Rebuilds the list of filters on offer: every stored one except the filter in force. With three
// stored filters of which one matches the view's current filter, two are visible. The old length
// has to be read before the clear, because the options are told of the change by the two counts.
// The pointers are borrowed; the stored items stay owned by the base list.
void TcxGridFilterMRUItems::RefreshVisibleItems() {
  const Integer oldCount = GetVisibleItemCount();
  FVisibleItems.clear();
  TcxCustomGridTableView* view = FFiltering->GetTableView();
  // Without a view or data controller there is no filter to leave out, and all stored items become
  // visible.
  TcxFilterCriteria* current = view && view->GetDataController() ? view->GetDataController()->GetFilter() : nullptr;
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TcxGridFilterMRUItem* item = GetItem(i);
    if (!current || !item->IsSameFilter(current)) FVisibleItems.push_back(item);
  }
  // Only the length is compared. Swapping one visible filter for another raises no notification,
  // since the drop-down button depends on the count alone.
  if (GetVisibleItemCount() != oldCount) FFiltering->MRUItemsVisibleCountChanged(oldCount, GetVisibleItemCount());
}

void TcxGridFilterMRUItems::AddFilter(TcxFilterCriteria* filter) {
  // Null and empty filters are ignored, so callers may pass the view's filter without checking it
  // first.
  if (!filter || filter->IsEmptyCriteria()) return;
  // The visible list points at items the push may free: it keeps only its length, against which
  // the refresh tells whether the drop-down button comes or goes.
  FVisibleItems.assign(FVisibleItems.size(), nullptr);
  // The new item holds its own copy of the filter. The refresh afterwards replaces the blanked
  // pointers, and leaves the new entry out while it is still the filter in force.
  PushItem(new TcxGridFilterMRUItem(filter));
  RefreshVisibleItems();
}

void TcxGridFilterMRUItems::DeleteEmptyItems() {
  const Integer count = GetItemCount();
  // Runs from the last item to the first, so a deletion shifts only items that were already
  // examined.
  for (Integer i = count - 1; i >= 0; --i)
    if (GetItem(i)->GetFilter()->IsEmptyCriteria()) DeleteItem(i);
  // The visible list may point at deleted entries: it is only counted, then rebuilt, so that a
  // list that became empty hides the filter box's drop-down button.
  if (GetItemCount() != count) RefreshVisibleItems();
}

// ==== Filtering options =========================================================================

// The owned objects come from the class factories as this class answers them (a constructor
// reaches no descendant's override).
TcxCustomGridTableFiltering::TcxCustomGridTableFiltering(TcxCustomGridView* gridView) : TcxCustomGridOptions(gridView) {
  FItemPopup = TcxCustomGridTableFiltering::ItemFilterPopupOptionsClass().Create(GetGridView());
  FMRUItems = TcxCustomGridTableFiltering::FilterMRUItemsClass().Create(this);
  // One place more than the number shown, as in SetMRUItemsListCount: with a count of 10 the list
  // keeps 11, so ten can still be offered while the filter in force is hidden.
  FMRUItems->SetMaxCount(FMRUItemsListCount + 1);
}

TcxCustomGridTableFiltering::~TcxCustomGridTableFiltering() {
  // Both objects were made by the constructor and belong to this one. The recent filters hold a
  // pointer back to these options, so they must not outlive them.
  orv::Free(FMRUItems);
  orv::Free(FItemPopup);
}

// Null when the options belong to a grid view that is not a table view, which is why the methods
// here test the result before using it.
TcxCustomGridTableView* TcxCustomGridTableFiltering::GetTableView() const {
  return dynamic_cast<TcxCustomGridTableView*>(GetGridView());
}

void TcxCustomGridTableFiltering::Assign(TPersistent* source) {
  auto* filtering = dynamic_cast<TcxCustomGridTableFiltering*>(source);
  // A source of another class is left to the base class. For a matching source the base is not
  // called, and the options are copied one by one through their setters, so the usual clamping and
  // notifications apply. The stored recent filters are not among what is copied.
  if (!filtering) {
    inherited::Assign(source);
    return;
  }
  SetItemFilteredItemsList(filtering->GetItemFilteredItemsList());
  SetItemMRUItemsList(filtering->GetItemMRUItemsList());
  SetItemMRUItemsListCount(filtering->GetItemMRUItemsListCount());
  SetItemPopup(filtering->GetItemPopup());
  SetMRUItemsList(filtering->GetMRUItemsList());
  SetMRUItemsListCount(filtering->GetMRUItemsListCount());
}

void TcxCustomGridTableFiltering::SetItemFilteredItemsList(Boolean value) {
  if (FItemFilteredItemsList == value) return;
  FItemFilteredItemsList = value;
  Changed(vcProperty);
}

void TcxCustomGridTableFiltering::SetItemMRUItemsList(Boolean value) {
  if (FItemMRUItemsList == value) return;
  FItemMRUItemsList = value;
  Changed(vcProperty);
}

void TcxCustomGridTableFiltering::SetItemMRUItemsListCount(Integer value) {
  // Clamped before the comparison, so a negative count is the same as 0 and does not touch the
  // items when the count is 0 already.
  value = std::max<Integer>(value, 0);
  if (FItemMRUItemsListCount == value) return;
  FItemMRUItemsListCount = value;
  // Every item's recent values follow at once: a lower count drops their oldest values now.
  if (TcxCustomGridTableView* view = GetTableView())
    for (Integer i = 0; i < view->GetItemCount(); ++i)
      if (TcxGridItemDataBinding* binding = view->GetItem(i)->GetDataBinding())
        binding->GetFilterMRUValueItems()->SetMaxCount(value);
  Changed(vcProperty);
}

void TcxCustomGridTableFiltering::SetMRUItemsList(Boolean value) {
  if (FMRUItemsList == value) return;
  FMRUItemsList = value;
  // Reports vcSize where the neighbouring setters report vcProperty: turning the list on or off
  // can add or remove the drop-down button, which affects the layout of the filter box.
  Changed(vcSize);
}

void TcxCustomGridTableFiltering::SetMRUItemsListCount(Integer value) {
  // A count of 0 or less keeps no filters at all: the extra place for the filter in force is added
  // only to positive counts, so 5 gives a limit of 6 but 0 stays 0.
  value = std::max<Integer>(value, 0);
  if (FMRUItemsListCount == value) return;
  FMRUItemsListCount = value;
  // One more than shown: the filter in force is kept but never offered.
  FMRUItems->SetMaxCount(value > 0 ? value + 1 : 0);
  // Must follow the new limit at once: a lower limit can drop stored items to which the visible
  // list still points. The refresh only counts those old entries before it discards them.
  FMRUItems->RefreshVisibleItems();
  Changed(vcProperty);
}

// Which stored filter is hidden depends on the filter in force, so each change of that filter
// calls for a new visible list.
void TcxCustomGridTableFiltering::ViewFilterChanged() { FMRUItems->RefreshVisibleItems(); }

// The stored count would not do here: when the only stored filter is the one in force, nothing is
// visible and the list is not available.
Boolean TcxCustomGridTableFiltering::IsMRUItemsListAvailable() {
  return FMRUItemsList && FMRUItems->GetVisibleItemCount() > 0;
}

// Only a step from or to an empty list matters, because that is when the drop-down button appears
// or goes. From 0 to 3 reports a size change, from 3 to 2 does not. With the list switched off
// nothing is reported.
void TcxCustomGridTableFiltering::MRUItemsVisibleCountChanged(Integer oldCount, Integer newCount) {
  if (FMRUItemsList && (oldCount == 0 || newCount == 0)) Changed(vcSize);
}

// A null item is passed on as it is and asks the view for the filter builder instead of the dialog
// of one item.
void TcxCustomGridTableFiltering::Customize(TcxCustomGridTableItem* item) {
  if (TcxCustomGridTableView* view = GetTableView()) view->DoFilterCustomize(item);
}

// Null stands for the view's current filter. Without a view or data controller there is then
// nothing to add, and the call does nothing.
void TcxCustomGridTableFiltering::AddFilterToMRUItems(TcxFilterCriteria* filter) {
  if (!filter) {
    TcxCustomGridTableView* view = GetTableView();
    if (!view || !view->GetDataController()) return;
    filter = view->GetDataController()->GetFilter();
  }
  FMRUItems->AddFilter(filter);
}

// Callback that DoFilterCustomize hands to the filter builder. A filter with conditions is
// switched on; an empty one keeps its active state and is also ignored by the recent list.
void TcxCustomGridTableFiltering::FilterControlDialogApply(TObject* sender) {
  TcxCustomGridTableView* view = GetTableView();
  if (!view) return;
  TcxDataFilterCriteria* filter = view->GetDataController()->GetFilter();
  if (!filter->IsEmptyCriteria()) filter->SetActive(true);
  AddFilterToMRUItems();
}

// Older descriptions kept these here; each goes to the property that replaced it.
void TcxCustomGridTableFiltering::DefineProperties(TFiler* filer) {
  // Each property has a reader, an empty writer and false for "has data", so old descriptions
  // still load but nothing is written back under these names. The readers put the values into the
  // item popup options or the view's filter box.
  inherited::DefineProperties(filer);
  using T = TcxCustomGridTableFiltering;
  filer->DefineProperty("CustomizeDialog", TReaderProc(this, &T::ReadCustomizeDialog), TWriterProc(), false);
  filer->DefineProperty("DropDownWidth", TReaderProc(this, &T::ReadDropDownWidth), TWriterProc(), false);
  filer->DefineProperty("MaxDropDownCount", TReaderProc(this, &T::ReadMaxDropDownCount), TWriterProc(), false);
  filer->DefineProperty("MRUItemsListDropDownCount", TReaderProc(this, &T::ReadMRUItemsListDropDownCount),
                        TWriterProc(), false);
  filer->DefineProperty("Position", TReaderProc(this, &T::ReadPosition), TWriterProc(), false);
  filer->DefineProperty("Visible", TReaderProc(this, &T::ReadVisible), TWriterProc(), false);
}

namespace {

// ReadEnumIdent turns an identifier into an ordinal and casts that to the enum, so the names here
// have to stand in the order in which the enum declares its values.
const orv::EnumNames<TcxGridFilterPosition> kFilterPositionNames("TcxGridFilterPosition", {"fpTop", "fpBottom"});
const orv::EnumNames<TcxGridFilterVisible> kFilterVisibleNames("TcxGridFilterVisible",
                                                               {"fvNever", "fvNonEmpty", "fvAlways"});
const orv::EnumNames<TcxGridItemFilterPopupApplyChangesMode> kApplyChangesNames(
    "TcxGridItemFilterPopupApplyChangesMode", {"fpacImmediately", "fpacOnButtonClick"});

// Reads an identifier and converts it to the enum E through the name table registered for that
// type. A type without a table and an unknown identifier both end in EReadError, so a misspelt
// value stops the loading instead of turning into some default.
template <class E>
E ReadEnumIdent(TReader* reader) {
  const AnsiString ident = reader->ReadIdent();
  Int64 ordinal = 0;
  const orv::EnumInfo* info = orv::FindEnumInfo(typeid(E));
  if (!info || !info->OrdinalOf(ident, ordinal)) throw EReadError("Invalid property value " + ident);
  return E(ordinal);
}

}  // namespace

void TcxCustomGridTableFiltering::ReadCustomizeDialog(TReader* reader) {
  // The value is read before the view is looked up. Reading it only when a view exists would leave
  // the reader standing in front of an unread value and put the following properties out of step.
  const Boolean value = reader->ReadBoolean();
  if (auto* view = GetTableView()) view->GetFilterBox()->SetCustomizeDialog(value);
}

// The popup options are created in the constructor, so no view is needed here; the setter turns
// negative widths into 0.
void TcxCustomGridTableFiltering::ReadDropDownWidth(TReader* reader) { FItemPopup->SetDropDownWidth(reader->ReadInteger()); }

void TcxCustomGridTableFiltering::ReadMaxDropDownCount(TReader* reader) {
  FItemPopup->SetMaxDropDownItemCount(reader->ReadInteger());
}

void TcxCustomGridTableFiltering::ReadMRUItemsListDropDownCount(TReader* reader) {
  // Read first even when there is no table view to receive it, so that the reader always moves
  // past the value.
  const Integer value = reader->ReadInteger();
  if (auto* view = GetTableView()) view->GetFilterBox()->SetMRUItemsListDropDownCount(value);
}

void TcxCustomGridTableFiltering::ReadPosition(TReader* reader) {
  // As with the other readers, the value is consumed before the view is tested; an unknown
  // identifier throws before anything is set.
  const auto value = ReadEnumIdent<TcxGridFilterPosition>(reader);
  if (auto* view = GetTableView()) view->GetFilterBox()->SetPosition(value);
}

void TcxCustomGridTableFiltering::ReadVisible(TReader* reader) {
  const auto value = ReadEnumIdent<TcxGridFilterVisible>(reader);
  if (auto* view = GetTableView()) view->GetFilterBox()->SetVisible(value);
}

// ==== Table background bitmaps ==================================================================

void TcxCustomGridTableBackgroundBitmaps::Assign(TPersistent* source) {
  // Copies the two bitmaps this class adds and leaves the others to the base class. The numbers 1
  // and 2 must agree with those in GetBitmapStyleIndex.
  if (auto* bitmaps = dynamic_cast<TcxCustomGridTableBackgroundBitmaps*>(source)) {
    SetValue(1, bitmaps->GetValue(1));
    SetValue(2, bitmaps->GetValue(2));
  }
  inherited::Assign(source);
}

// Ties each added bitmap to the view style of the same area: 1 to the content, 2 to the filter
// box. Other indexes, including those out of range, are answered by the base class.
Integer TcxCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(Integer index) {
  if (index == 1) return vsContent;
  if (index == 2) return vsFilterBox;
  return inherited::GetBitmapStyleIndex(index);
}

// ==== Published properties ======================================================================

ORV_PUBLISH(TcxGridItemFilterPopupOptions) {
  using T = TcxGridItemFilterPopupOptions;
  p.Property("ApplyMultiSelectChanges", &T::GetApplyMultiSelectChanges, &T::SetApplyMultiSelectChanges)
      .Default(fpacImmediately);
  p.Property("DropDownWidth", &T::GetDropDownWidth, &T::SetDropDownWidth).Default(0);
  p.Property("MaxDropDownItemCount", &T::GetMaxDropDownItemCount, &T::SetMaxDropDownItemCount).Default(15);
  p.Property("MultiSelect", &T::GetMultiSelect, &T::SetMultiSelect).Default(true);
}

// These four names are the ones that TcxCustomGridTableFiltering still accepts under its own name
// in DefineProperties; its readers forward them to the setters listed here.
ORV_PUBLISH(TcxGridFilterBox) {
  using T = TcxGridFilterBox;
  p.Property("CustomizeDialog", &T::GetCustomizeDialog, &T::SetCustomizeDialog).Default(true);
  p.Property("MRUItemsListDropDownCount", &T::GetMRUItemsListDropDownCount, &T::SetMRUItemsListDropDownCount)
      .Default(0);
  p.Property("Position", &T::GetPosition, &T::SetPosition).Default(fpBottom);
  p.Property("Visible", &T::GetVisible, &T::SetVisible).Default(fvNonEmpty);
}

ORV_PUBLISH(TcxCustomGridTableFiltering) {
  using T = TcxCustomGridTableFiltering;
  p.Property("MRUItemsList", &T::GetMRUItemsList, &T::SetMRUItemsList).Default(true);
  p.Property("MRUItemsListCount", &T::GetMRUItemsListCount, &T::SetMRUItemsListCount).Default(10);
}

ORV_PUBLISH(TcxCustomGridTableBackgroundBitmaps) {
  using T = TcxCustomGridTableBackgroundBitmaps;
  p.Property("Content", &T::GetContent, &T::SetContent);
  p.Property("FilterBox", &T::GetFilterBox, &T::SetFilterBox);
}

// ==== The view's filtering ======================================================================

namespace {
// One opener for the whole program, not one per view. Keeping it in a function-local static means
// it is ready on first use, even when another source file installs an opener during its own static
// initialization.
TcxGridFilterCustomizeProc& FilterCustomizeProc() {
  static TcxGridFilterCustomizeProc proc = nullptr;
  return proc;
}
}  // namespace

// Replaces the opener installed before. Passing null brings back the built-in dialogs, since
// DoFilterCustomize tests the pointer at each call.
void SetGridFilterCustomizeProc(TcxGridFilterCustomizeProc proc) { FilterCustomizeProc() = proc; }

// True means a handler has dealt with the request and the filter builder must not open. Without a
// handler the answer is false and the default behaviour goes on.
Boolean TcxCustomGridTableView::DoFilterCustomization() {
  Boolean done = false;
  if (FOnFilterCustomization) FOnFilterCustomization(this, done);
  return done;
}

// Works like DoFilterCustomization but is asked for both kinds of dialog, so the item handed to
// the handler can be null.
Boolean TcxCustomGridTableView::DoFilterDialogShow(TcxCustomGridTableItem* item) {
  Boolean done = false;
  if (FOnFilterDialogShow) FOnFilterDialogShow(this, item, done);
  return done;
}

// Which dialog opens: the filter builder for the whole filter, or the custom filter dialog for one
// item when the filter can be shown in it. The program's handlers may take over either. An
// installed opener stands in for the dialogs themselves (with nil for the builder).
void TcxCustomGridTableView::DoFilterCustomize(TcxCustomGridTableItem* item) {
  // Asked before anything else, so this handler can take over the single-item dialog as well as
  // the builder. The customization handler further down is consulted only on the way to the
  // builder.
  if (DoFilterDialogShow(item)) return;
  TcxDataFilterCriteria* filter = GetDataController()->GetFilter();
  // Font and look come from the grid when the view's control is one; under any other control the
  // dialogs receive null for both.
  auto* grid = dynamic_cast<TcxCustomGrid*>(GetControl());
  TFont* font = grid ? grid->GetFont() : nullptr;
  TcxLookAndFeel* lookAndFeel = grid ? grid->GetLookAndFeel() : nullptr;
  TcxGridFilterCustomizeProc proc = FilterCustomizeProc();
  // A filter the simple dialog cannot represent goes to the builder even when an item was given,
  // and an opener is then called with null in place of that item.
  if (!item || IsFilterTooComplexForDialog(filter)) {
    if (DoFilterCustomization()) return;
    if (proc) {
      proc(FFiltering, nullptr);
      return;
    }
    // The result is handled through the callback: when the builder applies its changes,
    // FilterControlDialogApply activates the filter and adds it to the recent ones.
    ShowFilterControlDialog(this, lookAndFeel, clDefault, font, AnsiString(), FOnFilterControlDialogShow,
                            TNotifyEvent(FFiltering, &TcxCustomGridTableFiltering::FilterControlDialogApply));
    return;
  }
  if (proc) {
    proc(FFiltering, item);
    return;
  }
  // The item's own properties come first, then the object it falls back on. GetProperties follows
  // the same order, so both dialogs edit values with the same properties.
  TcxCustomEditProperties* properties = item->GetPropertiesValue();
  if (!properties) properties = item->GetPropertiesObject();
  // Only a confirmed dialog reaches the activation and the recent list; when it returns false,
  // neither is touched. These steps belong to the built-in dialog alone, as the opener path has
  // returned before.
  if (ShowFilterDialog(filter, item, properties, font, lookAndFeel, item->GetDataBinding()->GetValueTypeClass(),
                       item->GetAlternateCaptionInEffect())) {
    filter->SetActive(true);
    FFiltering->AddFilterToMRUItems();
  }
}

// ---- IcxFilterControl ----

AnsiString TcxCustomGridTableView::GetCaption(Integer index) {
  // The index counts the filterable items only, not all items of the view. The other indexed
  // methods of this interface go through GetFilterableItem too, so one index means the same item
  // in each of them.
  return GetFilterableItem(index)->GetAlternateCaptionInEffect();
}

TcxFilterCriteria* TcxCustomGridTableView::GetCriteria() { return GetDataController()->GetFilter(); }

TObject* TcxCustomGridTableView::GetItemLink(Integer index) { return GetFilterableItem(index); }

Integer TcxCustomGridTableView::GetItemLinkID(Integer index) { return GetFilterableItem(index)->GetID(); }

AnsiString TcxCustomGridTableView::GetItemLinkName(Integer index) {
  return GetDataController()->GetItemName(GetFilterableItem(index));
}

AnsiString TcxCustomGridTableView::GetFieldName(Integer index) {
  return GetFilterableItem(index)->GetDataBinding()->GetFilterFieldName();
}

TcxCustomEditProperties* TcxCustomGridTableView::GetProperties(Integer index) {
  TcxCustomGridTableItem* item = GetFilterableItem(index);
  return item->GetPropertiesValue() ? item->GetPropertiesValue() : item->GetPropertiesObject();
}

TcxValueTypeClass TcxCustomGridTableView::GetValueType(Integer index) {
  return GetFilterableItem(index)->GetDataBinding()->GetValueTypeClass();
}

// Copies the options into the object the view already has. The view does not keep the pointer, so
// the argument stays with its owner.
void TcxCustomGridTableView::SetFiltering(TcxCustomGridTableFiltering* value) { GetFiltering()->Assign(value); }

TcxCustomGridTableFilteringClass TcxCustomGridTableView::GetFilteringClass() {
  return TcxCustomGridTableFiltering::StaticClass();
}

TcxCustomGridBackgroundBitmapsClass TcxCustomGridTableView::GetBackgroundBitmapsClass() {
  return TcxCustomGridTableBackgroundBitmaps::StaticClass();
}

// ==== The unbound grid data controller's published properties ===================================

namespace {
const orv::EnumNames<TcxDataControllerOption> kDataControllerOptionNames(
    "TcxDataControllerOption",
    {"dcoAnsiSort", "dcoCaseInsensitive", "dcoAssignGroupingValues", "dcoAssignMasterDetailKeys", "dcoSaveExpanding",
     "dcoSortByDisplayText", "dcoFocusTopRowAfterSorting", "dcoGroupsAlwaysExpanded", "dcoImmediatePost",
     "dcoInsertOnNewItemRowFocusing"});
}  // namespace

ORV_PUBLISH(TcxGridDataController) { orv::grid::PublishGridDataController<TcxGridDataController>(p); }

// Frees records that were read from a form but never taken over; Loaded clears the field once it
// has used them.
TcxGridDataController::~TcxGridDataController() { orv::Free(FLoadedData); }

// ==== Grid data controllers: filter values, focus, details ======================================

namespace {

// The view's item of a field whose dates filter by their date alone.
TcxCustomGridTableItem* DateFilteringItem(TcxCustomGridTableView* view, TcxCustomDataField* field) {
  // Yields null unless the field belongs to an item of this very view and that item uses date
  // handling in mode 2. Callers treat null as "leave the value alone". The conversion and display
  // text calls below pass the same 2 and have to stay in step with this test.
  if (!view || !field || field->GetIsInternal()) return nullptr;
  auto* item = dynamic_cast<TcxCustomGridTableItem*>(field->GetItem());
  if (!item || item->GetGridView() != view) return nullptr;
  TcxCustomGridTableViewData* data = view->GetTableViewData();
  return data && data->UsesDateHandling(item, 2) ? item : nullptr;
}

}  // namespace

// Changes the value in place, and only for date items accepted by DateFilteringItem. The result is
// built in a separate variable, so the conversion never writes to the variant it is still reading.
void orv::grid::ViewFilterValue(TcxCustomGridTableView* view, TcxCustomDataField* field, Variant& value) {
  TcxCustomGridTableItem* item = DateFilteringItem(view, field);
  if (!item) return;
  Variant converted;
  view->GetTableViewData()->ConvertDateValue(item, value, converted, 2);
  value = converted;
}

// True means that text holds the view's own wording. False sends the caller to its default text:
// without a view, for an index out of range, for items without date handling and also when the
// view produced an empty text.
Boolean orv::grid::ViewFilterDisplayText(TcxCustomGridTableView* view, Integer recordIndex, Integer itemIndex,
                                         AnsiString& text) {
  if (!view || itemIndex < 0 || itemIndex >= view->GetItemCount()) return false;
  TcxCustomGridTableItem* item = view->GetItem(itemIndex);
  TcxCustomGridTableViewData* data = view->GetTableViewData();
  if (!data || !data->UsesDateHandling(item, 2)) return false;
  data->GroupValueDisplayText(recordIndex, itemIndex, text, 2);
  return !text.empty();
}

// With a view, the outcome of showing the editor replaces whatever done held before; without one,
// done keeps its value.
void orv::grid::ViewFocusControl(TcxCustomGridTableView* view, Integer itemIndex, Boolean& done) {
  if (view) done = view->ShowItemEditor(itemIndex);
}

// Falls back to evsText when there is no view, when the index is out of range and when the item
// has no editing properties.
Integer orv::grid::ViewItemEditValueSource(TcxCustomGridTableView* view, Integer itemIndex) {
  if (!view || itemIndex < 0 || itemIndex >= view->GetItemCount()) return evsText;
  TcxCustomEditProperties* properties = view->GetItem(itemIndex)->GetEditingProperties();
  return properties ? properties->GetValueExchangeMode(true) : Integer(evsText);
}

// Any index from 0 up chosen by the view wins, 0 included; a negative one, also used when there is
// no view, selects the default passed in.
Integer orv::grid::ViewDefaultActiveRelationIndex(TcxCustomGridTableView* view, Integer defaultIndex) {
  const Integer index = view ? view->GetDefaultActiveDetailIndex() : -1;
  return index >= 0 ? index : defaultIndex;
}

Variant TcxGridDataController::GetFilterValue(Integer recordIndex, TcxCustomDataField* field) {
  // The base class supplies the raw value first. The view then adjusts it, so that date items are
  // filtered by the same values that their drop-down list shows.
  Variant value = inherited::GetFilterValue(recordIndex, field);
  orv::grid::ViewFilterValue(GetGridViewValue(), field, value);
  return value;
}

AnsiString TcxGridDataController::GetFilterDisplayText(Integer recordIndex, Integer itemIndex) {
  AnsiString text;
  if (!orv::grid::ViewFilterDisplayText(GetGridViewValue(), recordIndex, itemIndex, text))
    text = inherited::GetFilterDisplayText(recordIndex, itemIndex);
  return text;
}

void TcxGridDataController::FocusControl(Integer itemIndex, Boolean& done) {
  // The base call has to come first: the view's answer then overwrites done and decides the final
  // result.
  inherited::FocusControl(itemIndex, done);
  orv::grid::ViewFocusControl(GetGridViewValue(), itemIndex, done);
}

Integer TcxGridDataController::IsItemEditable(Integer itemIndex) {
  return orv::grid::ViewItemEditValueSource(GetGridViewValue(), itemIndex);
}

Integer TcxGridDataController::GetDefaultActiveRelationIndex() {
  return orv::grid::ViewDefaultActiveRelationIndex(GetGridViewValue(), inherited::GetDefaultActiveRelationIndex());
}

void TcxGridDataController::DefineProperties(TFiler* filer) {
  inherited::DefineProperties(filer);
  // In provider mode the records are not kept in the form, so the property is not even defined,
  // neither for reading nor for writing.
  if (IsProviderMode()) return;
  // A form inherited from another writes the records only when they differ from its ancestor's;
  // without an ancestor, when there are any.
  Boolean hasData = GetRecordCount() > 0;
  if (auto* ancestor = dynamic_cast<TcxGridDataController*>(filer->GetAncestor())) {
    TMemoryStream own, ancestorData;
    SaveDataToStream(&own);
    ancestor->SaveDataToStream(&ancestorData);
    hasData = !MemoryStreamsEqual(&own, &ancestorData);
  }
  // The reader is registered whatever hasData says; that flag governs writing only. A form whose
  // records equal its ancestor's therefore stores none, yet can still read a block stored earlier.
  filer->DefineBinaryProperty("Data", TStreamProc(this, &TcxGridDataController::ReadData),
                              TStreamProc(this, &TcxGridDataController::WriteData), hasData);
}

// Reads a length followed by that many bytes, the layout WriteData produces, and only keeps them.
// Loaded turns them into records later.
void TcxGridDataController::ReadData(TStream* stream) {
  Integer size = 0;
  stream->ReadBuffer(&size, sizeof size);
  // The length is checked against what is left before anything is allocated or freed. In a
  // 100-byte stream, after the 4 bytes of the length, 96 remain: a length of 96 passes, 97 throws.
  // After a failure here, data read earlier is still in place.
  if (size < 0 || size > stream->GetSize() - stream->GetPosition()) throw EReadError("Invalid stream format");
  orv::Free(FLoadedData);
  // Cleared between the free and the allocation: if the allocation throws, the destructor must not
  // find the old pointer and free it a second time.
  FLoadedData = nullptr;
  FLoadedData = new TMemoryStream;
  if (size > 0) FLoadedData->CopyFrom(stream, size);
  // The copy leaves the position at the end, so it goes back to the start for LoadDataFromStream.
  FLoadedData->SetPosition(0);
}

// The records go into a memory stream first, because their length has to stand in front of them
// and is known only once they are written. An empty result is stored as a length of 0 with nothing
// after it.
void TcxGridDataController::WriteData(TStream* stream) {
  TMemoryStream data;
  SaveDataToStream(&data);
  const Integer size = Integer(data.GetSize());
  stream->WriteBuffer(&size, sizeof size);
  data.SetPosition(0);
  if (size > 0) stream->CopyFrom(&data, size);
}

void TcxGridDataController::Loaded() {
  inherited::Loaded();
  if (!FLoadedData) return;
  // The pointer moves to a local variable and the field is cleared before loading. If the load
  // throws, the data is freed here once and the destructor finds nothing left to free. In provider
  // mode the block is simply dropped.
  TMemoryStream* data = FLoadedData;
  FLoadedData = nullptr;
  try {
    if (!IsProviderMode()) LoadDataFromStream(data);
  } catch (...) {
    orv::Free(data);
    throw;
  }
  orv::Free(data);
}

// ==== Sorting groups by a summary ===============================================================

TcxSortingBySummaryEngineClass orv::grid::ViewSortingBySummaryEngineClass(TcxCustomGridTableView* view) {
  // The result is an empty class reference when there is no view or view data, or when the view
  // data names no engine.
  TClass cls = view && view->GetViewData() ? view->GetViewData()->GetSortingBySummaryEngineClass() : TClass();
  return cls ? TcxSortingBySummaryEngineClass(cls) : TcxSortingBySummaryEngineClass();
}

TcxSortingBySummaryEngineClass TcxGridDataController::GetSortingBySummaryEngineClass() {
  return orv::grid::ViewSortingBySummaryEngineClass(GetGridViewValue());
}

// ==== Date ranges ================================================================================

namespace {

TDateTime DateOnly(TDateTime date) { return TDateTime(std::floor(double(date))); }

Word YearOfDate(TDateTime date) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  return year;
}

Variant DateValue(TDateTime date) { return VarFromDateTime(date); }

TcxGridDateRanges* RangeContainer(TcxCustomGridDateRange* range) { return range->GetContainer(); }

// Null while the range is in no container. The text methods test for this and use a general format
// or an empty text instead.
TcxCustomGridTableDateTimeHandling* RangeHandling(TcxCustomGridDateRange* range) {
  return range->GetContainer() ? range->GetContainer()->GetDateTimeHandling() : nullptr;
}

// An empty format gives an empty text instead of leaving it to FormatDateTime to choose a format
// of its own.
AnsiString FormatWith(const AnsiString& format, TDateTime date) {
  return format.empty() ? AnsiString() : FormatDateTime(format, date);
}

}  // namespace

void TcxCustomGridDateRange::BeforeDestruction() {
  // A range destroyed on its own takes itself off the container's list, which would otherwise keep
  // a dangling pointer. When Clear destroys it, the link is already cut and this step is skipped.
  if (FContainer) FContainer->Remove(this);
  inherited::BeforeDestruction();
}

// Ranges that sort by time use the time of day alone. The others use the group value, so dates of
// the same group compare as equal.
Variant TcxCustomGridDateRange::SortValueOf(TDateTime date) {
  return SortsByTime() ? DateValue(GetTimePart(date)) : GroupValueOf(date);
}

Boolean TcxGridHourRange::IncludesDate(TDateTime date) { return true; }
// Drops the date and cuts the time down to the full hour, so 14:35 on any day falls into the same
// group. As a number: 14:35 is about 0.6076, times 24 gives 14.58, floored 14, and 14/24 is the
// result.
Variant TcxGridHourRange::GroupValueOf(TDateTime date) {
  const double time = double(GetTimePart(date));
  // The tiny addition offsets rounding errors: an exact hour that comes out as 12.9999999999 after
  // the multiplication would otherwise land in the hour before.
  return DateValue(TDateTime(std::floor(time * 24 + 1e-9) / 24));
}
AnsiString TcxGridHourRange::TextOf(TDateTime date) {
  TcxCustomGridTableDateTimeHandling* handling = RangeHandling(this);
  // Formats the group value and not the date itself, so every record of the group gives the same
  // text: 14:35 is shown as 14:00.
  return handling ? FormatWith(handling->GetHourFormatInEffect(), GroupValueOf(date).AsDateTime()) : AnsiString();
}

Boolean TcxGridDayRange::IncludesDate(TDateTime date) { return true; }
// Returns the date as it is. Two values of one day share a group only when they carry no time of
// day, because nothing is cut off here.
Variant TcxGridDayRange::GroupValueOf(TDateTime date) { return DateValue(date); }
AnsiString TcxGridDayRange::TextOf(TDateTime date) {
  TcxCustomGridTableDateTimeHandling* handling = RangeHandling(this);
  return handling ? FormatWith(handling->GetDateFormatInEffect(), date) : AnsiString();
}

Boolean TcxGridMonthRange::IncludesDate(TDateTime date) { return true; }
// The first day stands for the whole month, so 3 and 20 January of one year share a group while
// January of the next year gets its own.
Variant TcxGridMonthRange::GroupValueOf(TDateTime date) { return DateValue(GetFirstDayOfMonth(date)); }
AnsiString TcxGridMonthRange::TextOf(TDateTime date) {
  TcxCustomGridTableDateTimeHandling* handling = RangeHandling(this);
  // Without date handling the localized month format is used, unlike the hour and day ranges,
  // which then return an empty text.
  return FormatWith(handling ? handling->GetMonthFormatInEffect() : GetLocalizedResourceString(&scxGridMonthFormat),
                    date);
}
// Returns the two ends of the month as a pair for a "between" condition: 15 February 2024 gives 1
// and 29 February. Only the upper end depends on dateOnly. Two dates of one month yield equal
// pairs, by which AddDateRangeValues recognizes duplicates.
Variant TcxGridMonthRange::FilterValueOf(Boolean dateOnly, TDateTime date) {
  return MakeVariantPair(DateValue(GetFirstDayOfMonth(date)), DateValue(GetLastDayOfMonth(dateOnly, date)));
}

Boolean TcxGridYearRange::IncludesDate(TDateTime date) { return true; }
Variant TcxGridYearRange::GroupValueOf(TDateTime date) { return DateValue(GetFirstDayOfYear(date)); }
AnsiString TcxGridYearRange::TextOf(TDateTime date) {
  TcxCustomGridTableDateTimeHandling* handling = RangeHandling(this);
  return FormatWith(handling ? handling->GetYearFormatInEffect() : GetLocalizedResourceString(&scxGridYearFormat),
                    date);
}
// The pair for a year, built like that of a month: any date in 2024 gives its first and its last
// day, with dateOnly affecting the last one only.
Variant TcxGridYearRange::FilterValueOf(Boolean dateOnly, TDateTime date) {
  return MakeVariantPair(DateValue(GetFirstDayOfYear(date)), DateValue(GetLastDayOfYear(dateOnly, date)));
}

// Body shared by the one-day ranges, with Offset counted in days from the container's captured
// date. The comparison is exact, so the date must come without a time: with today at 45000, 45000
// matches the range of offset 0 and 45000.5 does not.
#define ORV_GRID_DAY_RANGE_BODY(Name, Offset, Text)                                                   \
  Boolean Name::IncludesDate(TDateTime date) {                                                       \
    return double(date) == double(RangeContainer(this)->GetToday()) + (Offset);                      \
  }                                                                                                  \
  AnsiString Name::TextOf(TDateTime date) { return GetLocalizedResourceString(&Text); }              \
  Variant Name::GroupValueOf(TDateTime date) { return DateValue(date); }

// The week, month and year bodies that follow compare start day, month index or year in the same
// way. Their group values are the period's first day plus 0.1, 0.2 or 0.3, which keeps them apart
// when the days coincide: if a week, a month and a year all begin on day 45000, the values are
// 45000.1, 45000.2 and 45000.3. A single day keeps its plain value and sorts before them.
ORV_GRID_DAY_RANGE_BODY(TcxGridYesterdayRange, -1, scxGridYesterday)
ORV_GRID_DAY_RANGE_BODY(TcxGridTodayRange, 0, scxGridToday)
ORV_GRID_DAY_RANGE_BODY(TcxGridTomorrowRange, 1, scxGridTomorrow)

#define ORV_GRID_WEEK_RANGE_BODY(Name, Offset, Text)                                                  \
  Boolean Name::IncludesDate(TDateTime date) {                                                       \
    return double(GetWeekStartDate(date)) == double(RangeContainer(this)->GetWeekStart()) + (Offset); \
  }                                                                                                  \
  AnsiString Name::TextOf(TDateTime date) { return GetLocalizedResourceString(&Text); }              \
  Variant Name::GroupValueOf(TDateTime date) { return Variant(double(GetWeekStartDate(date)) + 0.1); }

ORV_GRID_WEEK_RANGE_BODY(TcxGridLastWeekRange, -7, scxGridLastWeek)
ORV_GRID_WEEK_RANGE_BODY(TcxGridThisWeekRange, 0, scxGridThisWeek)
ORV_GRID_WEEK_RANGE_BODY(TcxGridNextWeekRange, 7, scxGridNextWeek)

#define ORV_GRID_MONTH_RANGE_BODY(Name, Offset, Text)                                                  \
  Boolean Name::IncludesDate(TDateTime date) {                                                        \
    return GetMonthIndex(date) == RangeContainer(this)->GetMonthIndex() + (Offset);                   \
  }                                                                                                   \
  AnsiString Name::TextOf(TDateTime date) { return GetLocalizedResourceString(&Text); }               \
  Variant Name::GroupValueOf(TDateTime date) { return Variant(double(GetFirstDayOfMonth(date)) + 0.2); }

ORV_GRID_MONTH_RANGE_BODY(TcxGridLastMonthRange, -1, scxGridLastMonth)
ORV_GRID_MONTH_RANGE_BODY(TcxGridThisMonthRange, 0, scxGridThisMonth)
ORV_GRID_MONTH_RANGE_BODY(TcxGridNextMonthRange, 1, scxGridNextMonth)

#define ORV_GRID_YEAR_RANGE_BODY(Name, Offset, Text)                                                  \
  Boolean Name::IncludesDate(TDateTime date) {                                                       \
    return Integer(YearOfDate(date)) == Integer(RangeContainer(this)->GetYear()) + (Offset);         \
  }                                                                                                  \
  AnsiString Name::TextOf(TDateTime date) { return GetLocalizedResourceString(&Text); }              \
  Variant Name::GroupValueOf(TDateTime date) { return Variant(double(GetFirstDayOfYear(date)) + 0.3); }

ORV_GRID_YEAR_RANGE_BODY(TcxGridLastYearRange, -1, scxGridLastYear)
ORV_GRID_YEAR_RANGE_BODY(TcxGridThisYearRange, 0, scxGridThisYear)
ORV_GRID_YEAR_RANGE_BODY(TcxGridNextYearRange, 1, scxGridNextYear)

#undef ORV_GRID_DAY_RANGE_BODY
#undef ORV_GRID_WEEK_RANGE_BODY
#undef ORV_GRID_MONTH_RANGE_BODY
#undef ORV_GRID_YEAR_RANGE_BODY

void TcxGridDateRanges::BeforeDestruction() {
  // The ranges are freed while this object is still complete, before the base class begins its own
  // teardown.
  Clear();
  inherited::BeforeDestruction();
}

// All parts are derived from one reading of the clock, so they describe the same day even if
// midnight passes meanwhile. The relative ranges compare against these fields and do not notice a
// new day until this runs again.
void TcxGridDateRanges::CaptureToday() {
  FToday = DateOnly(Now());
  FWeekStart = GetWeekStartDate(FToday);
  DecodeDate(FToday, FYear, FMonth, FDay);
  // The leading :: picks the free function; inside this class the plain name finds the member that
  // returns the stored index.
  FMonthIndex = ::GetMonthIndex(FToday);
}

// Common start of the filtering and grouping setups: it sets the handling, captures the day and
// frees the ranges of the previous setup. Descendants call it first and add theirs afterwards,
// since the Clear would remove anything added before.
void TcxGridDateRanges::Setup(TcxCustomGridTableDateTimeHandling* handling) {
  FDateTimeHandling = handling;
  CaptureToday();
  Clear();
}

// The container takes ownership, and Clear will free the range. The result is the index of the new
// range, which matters because FindRange searches in the order of adding.
Integer TcxGridDateRanges::Add(TcxCustomGridDateRange* range) {
  range->FContainer = this;
  FItems.push_back(range);
  return Count() - 1;
}

// Detaches the range without freeing it; the caller, or the destruction under way, is responsible
// for it. A range that is not in the list is left untouched.
void TcxGridDateRanges::Remove(TcxCustomGridDateRange* range) {
  auto it = std::find(FItems.begin(), FItems.end(), range);
  if (it == FItems.end()) return;
  FItems.erase(it);
  range->FContainer = nullptr;
}

void TcxGridDateRanges::Clear() {
  while (!FItems.empty()) {
    // Each range leaves the list and loses its link before it is freed. Otherwise its
    // BeforeDestruction would call Remove and change the list from within this loop.
    TcxCustomGridDateRange* range = FItems.back();
    FItems.pop_back();
    range->FContainer = nullptr;
    range->Free();
  }
}

// The first match wins, so overlapping ranges have to be added with the preferred one in front.
// Null means that no range covers the date.
TcxCustomGridDateRange* TcxGridDateRanges::FindRange(TDateTime date) {
  for (TcxCustomGridDateRange* range : FItems)
    if (range->IncludesDate(date)) return range;
  return nullptr;
}

Boolean TcxGridDateRanges::AnySortsByTime() {
  return std::any_of(FItems.begin(), FItems.end(), [](TcxCustomGridDateRange* r) { return r->SortsByTime(); });
}

Boolean TcxGridDateRanges::AnyUsesTime() {
  return std::any_of(FItems.begin(), FItems.end(), [](TcxCustomGridDateRange* r) { return r->UsesTime(); });
}

void TcxGridFilteringDateRanges::Setup(TcxCustomGridTableDateTimeHandling* handling, TcxGridDateTimeFilters filters) {
  TcxGridDateRanges::Setup(handling);
  // Years are added ahead of months, and AddDateRanges handles the ranges in that order.
  if (filters.Contains(dtfYears)) Add(TcxGridYearRange::StaticClass());
  if (filters.Contains(dtfMonths)) Add(TcxGridMonthRange::StaticClass());
}

void TcxGridGroupingDateRanges::Setup(TcxCustomGridTableDateTimeHandling* handling, TcxGridDateTimeGrouping grouping) {
  TcxGridDateRanges::Setup(handling);
  switch (grouping) {
    case dtgRelativeToToday:
      // Days come first, then weeks, months and years, because the ranges overlap and FindRange
      // takes the first match. If today is Wednesday 15 May 2024, 14 May falls under yesterday
      // although it also lies in this week, 2 May under this month, 10 April under last month and
      // 3 February under this year. A date of 2020 matches none.
      for (TClass cls : {TcxGridYesterdayRange::StaticClass(), TcxGridTodayRange::StaticClass(),
                         TcxGridTomorrowRange::StaticClass(), TcxGridLastWeekRange::StaticClass(),
                         TcxGridThisWeekRange::StaticClass(), TcxGridNextWeekRange::StaticClass(),
                         TcxGridLastMonthRange::StaticClass(), TcxGridThisMonthRange::StaticClass(),
                         TcxGridNextMonthRange::StaticClass(), TcxGridLastYearRange::StaticClass(),
                         TcxGridThisYearRange::StaticClass(), TcxGridNextYearRange::StaticClass()})
        Add(TcxCustomGridDateRangeClass(cls));
      break;
    case dtgByHour: Add(TcxGridHourRange::StaticClass()); break;
    case dtgByDate: Add(TcxGridDayRange::StaticClass()); break;
    case dtgByMonth: Add(TcxGridMonthRange::StaticClass()); break;
    case dtgByYear: Add(TcxGridYearRange::StaticClass()); break;
    // Other grouping modes leave the container empty, so FindRange returns null for every date.
    default: break;
  }
}

// ==== Item filter values =========================================================================

namespace {

// Links a relative date operator to the option that enables it and to its caption in the drop-down
// list.
struct TDateFilterEntry {
  TcxGridDateTimeFilter Filter;
  TcxFilterOperatorCode Kind;
  const TResStringRec* Text;
};

// AddDateTimeFilterValues walks this table from top to bottom, so the order of the rows is the
// order in which the entries are added. One option can enable several rows: dtfRelativeDays alone
// adds yesterday, today and tomorrow.
const TDateFilterEntry kDateFilterEntries[] = {
    {dtfRelativeDays, focYesterday, &scxGridYesterday},
    {dtfRelativeDays, focToday, &scxGridToday},
    {dtfRelativeDays, focTomorrow, &scxGridTomorrow},
    {dtfRelativeDayPeriods, focLast30Days, &scxGridLast30Days},
    {dtfRelativeDayPeriods, focLast14Days, &scxGridLast14Days},
    {dtfRelativeDayPeriods, focLast7Days, &scxGridLast7Days},
    {dtfRelativeDayPeriods, focNext7Days, &scxGridNext7Days},
    {dtfRelativeDayPeriods, focNext14Days, &scxGridNext14Days},
    {dtfRelativeDayPeriods, focNext30Days, &scxGridNext30Days},
    {dtfRelativeWeeks, focLastTwoWeeks, &scxGridLastTwoWeeks},
    {dtfRelativeWeeks, focLastWeek, &scxGridLastWeek},
    {dtfRelativeWeeks, focThisWeek, &scxGridThisWeek},
    {dtfRelativeWeeks, focNextWeek, &scxGridNextWeek},
    {dtfRelativeWeeks, focNextTwoWeeks, &scxGridNextTwoWeeks},
    {dtfRelativeMonths, focLastMonth, &scxGridLastMonth},
    {dtfRelativeMonths, focThisMonth, &scxGridThisMonth},
    {dtfRelativeMonths, focNextMonth, &scxGridNextMonth},
    {dtfRelativeYears, focLastYear, &scxGridLastYear},
    {dtfRelativeYears, focThisYear, &scxGridThisYear},
    {dtfRelativeYears, focNextYear, &scxGridNextYear},
    {dtfPastFuture, focInPast, &scxGridPast},
    {dtfPastFuture, focInFuture, &scxGridFuture},
};

// Arrays match only arrays with the same bounds and equal elements, so a pair of dates never
// equals a single value. Null is settled before the general comparison and matches only null.
Boolean SameFilterValue(const Variant& a, const Variant& b) {
  if (VarIsArray(a) || VarIsArray(b)) {
    if (!VarIsArray(a) || !VarIsArray(b) || a.LowBound() != b.LowBound() || a.HighBound() != b.HighBound())
      return false;
    for (Integer i = a.LowBound(); i <= a.HighBound(); ++i)
      if (VarCompareValue(a.GetElement(i), b.GetElement(i)) != vrEqual) return false;
    return true;
  }
  if (VarIsNull(a) || VarIsNull(b)) return VarIsNull(a) && VarIsNull(b);
  return VarCompareValue(a, b) == vrEqual;
}

}  // namespace

// The value alone decides; entries with the same value and different display texts count as the
// same.
Boolean TcxGridFilterMRUValueItem::Equals(TcxMRUItem* item) {
  auto* other = dynamic_cast<TcxGridFilterMRUValueItem*>(item);
  return other && SameFilterValue(Value, other->Value);
}

void TcxGridFilterMRUValueItems::AddValue(const Variant& value, const AnsiString& displayText) {
  PushItem(new TcxGridFilterMRUValueItem(value, displayText));
}

void TcxGridFilterMRUValueItems::AddToValueList(TcxFilterValueList* valueList) {
  for (Integer i = 0; i < GetItemCount(); ++i) {
    // The cast is unchecked and relies on the list holding only items of this class, as AddValue
    // creates them.
    auto* item = static_cast<TcxGridFilterMRUValueItem*>(GetItemAt(i));
    valueList->AddEntry(fvkRecent, item->Value, false, item->DisplayText);
  }
}

// Looks at date entries only, so an ordinary value with the same content is never returned. These
// entries hold either an operator code or a pair of dates, and SameFilterValue never takes one for
// the other. The result is -1 when nothing matches.
Integer TcxGridFilterValueList::IndexOfDateValue(const Variant& value) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetEntry(i).Kind == fvkGridDate && SameFilterValue(GetEntry(i).Value, value)) return i;
  return -1;
}

void TcxGridFilterValueList::GetSupportedDateOperators(orv::Set<TcxFilterOperatorCode>& operators) {
  operators = {};
  // Counts on the relative date operators being declared without gaps from focYesterday to
  // focInFuture. RelativeDateOperatorOf tests the same two bounds, so both have to change
  // together.
  for (Integer kind = focYesterday; kind <= focInFuture; ++kind) operators.Include(TcxFilterOperatorCode(kind));
}

// The value of each entry is the operator code as an integer. GetIndexForCondition searches by it,
// and ApplyFilterValueEntry turns it back into an operator. The separator is added whichever
// options are set.
void TcxGridFilterValueList::AddDateTimeFilterValues(TcxCustomGridTableItem* item) {
  const TcxGridDateTimeFilters filters = item->GetDateTimeFilters();
  for (const TDateFilterEntry& entry : kDateFilterEntries)
    if (filters.Contains(entry.Filter))
      AddEntry(fvkGridDate, Variant(Integer(entry.Kind)), false, GetLocalizedResourceString(entry.Text));
  AddEntry(fvkGridSeparator, Null(), false, AnsiString());
}

// Derives date entries from the values already loaded, one for each distinct period found. With a
// month range, the values 3 January, 20 January and 5 February of one year give two entries. The
// values are expected to run from the first fvkValue entry to the end of the list.
void TcxGridFilterValueList::AddDateRangeValues(TcxCustomGridDateRange* range, Boolean dateOnly) {
  Integer i = 0;
  while (i < GetCount() && GetEntry(i).Kind != fvkValue) ++i;
  for (; i < GetCount(); ++i) {
    const Variant value = GetEntry(i).Value;
    if (VarIsNull(value) || VarIsEmpty(value)) continue;
    TDateTime date;
    // A value that cannot be converted to a date is passed over, so one odd text in the column
    // does not stop the others from being grouped.
    try {
      date = value.AsDateTime();
    } catch (const Exception&) {
      continue;
    }
    if (!range->IncludesDate(date)) continue;
    const Variant filterValue = range->FilterValueOf(dateOnly, date);
    if (IndexOfDateValue(filterValue) >= 0) continue;
    AddEntry(fvkGridDate, filterValue, false, range->TextOf(date));
    // Without this step the value just handled would be met again. If it stood at 5, the insertion
    // moved it to 6; this increment reaches 6 and the loop's own goes on to 7, the next value.
    ++i;  // the entry went in before the values
  }
}

void TcxGridFilterValueList::AddDateRanges(TcxCustomGridTableItem* item) {
  // The ranges are set up anew on each load, so they follow the item's present options.
  item->InitFilteringDateRanges();
  TcxGridFilteringDateRanges* ranges = item->GetFilteringDateRanges();
  if (!ranges) return;
  const Boolean dateOnly = item->CanIgnoreTimeForFiltering();
  for (Integer i = 0; i < ranges->Count(); ++i) AddDateRangeValues(ranges->Items(i), dateOnly);
}

void TcxGridFilterValueList::LoadForItem(TcxCustomGridTableItem* item, Boolean displayTextOrder,
                                         Boolean filteredOnly) {
  // The values must be loaded first, since the date ranges are worked out from them. The relative
  // entries are added before the ranges.
  Load(item->GetIndex(), displayTextOrder, filteredOnly);
  if (item->UseFilteringDateRanges(true)) AddDateTimeFilterValues(item);
  if (item->UseFilteringDateRanges(false)) AddDateRanges(item);
}

// Finds the list entry that stands for a condition, so that it can be shown as selected. A
// relative date operator is looked up by its code and a "between" condition by its pair of dates,
// so 1 to 31 January selects the entry of that month. A null condition, other operators and failed
// lookups go to the base class.
Integer TcxGridFilterValueList::GetIndexForCondition(TcxFilterCriteriaItem* condition) {
  if (condition) {
    orv::Set<TcxFilterOperatorCode> dateOperators;
    GetSupportedDateOperators(dateOperators);
    if (dateOperators.Contains(condition->GetOperatorCode())) {
      const Integer index = IndexOfDateValue(Variant(Integer(condition->GetOperatorCode())));
      if (index >= 0) return index;
    } else if (condition->GetOperatorCode() == focBetween) {
      const Integer index = IndexOfDateValue(condition->GetValue());
      if (index >= 0) return index;
    }
  }
  return inherited::GetIndexForCondition(condition);
}

TcxFilterCriteriaItem* orv::grid::AddItemFilterCondition(TcxFilterCriteriaItemList* parent,
                                                         TcxCustomGridTableItem* item,
                                                         TcxFilterOperatorCode operatorKind, const Variant& value,
                                                         AnsiString displayText, Boolean replaceExisting) {
  // Null and arrays get no automatic text, as neither has a single value to print. The item may
  // then still change the text, which it receives along with the value.
  if (displayText.empty() && !value.IsNull() && !VarIsArray(value)) displayText = VarToStr(value);
  item->GetFilterDisplayText(value, displayText);
  TcxDataFilterCriteria* filter = item->GetGridView()->GetDataController()->GetFilter();
  // Removes every condition of the item before the new one is added. Callers adding several
  // conditions in turn must pass false, or each would wipe out the one before.
  if (replaceExisting) filter->RemoveItemsByLink(item);
  return filter->AddItem(parent, item, operatorKind, value, displayText);
}

// The list is new on each call and belongs to the caller, who has to free it.
TcxGridFilterValueList* orv::grid::NewFilterValueList(TcxCustomGridTableItem* item) {
  return new TcxGridFilterValueList(item->GetGridView()->GetDataController()->GetFilter());
}

void orv::grid::LoadFilterValueList(TcxCustomGridTableItem* item, TcxGridFilterValueList* valueList,
                                    Boolean valuesOnly, Boolean filteredValuesAllowed, Boolean displayTextOrder) {
  // Both the caller and the item must agree before the list is limited to the values that pass the
  // current filter.
  const Boolean filteredOnly = filteredValuesAllowed && item->UseFilteredValuesForFilterList();
  valueList->LoadForItem(item, displayTextOrder, filteredOnly);
  // Runs on the complete list but before the cut below, so entries of other kinds added here
  // disappear as well when only values are wanted.
  item->DoGetFilterValues(valueList);
  if (valuesOnly) {
    // Deletes from the end, so the indexes still to be visited stay valid. In this mode the recent
    // values are not added at all.
    for (Integer i = valueList->GetCount() - 1; i >= 0; --i)
      if (valueList->GetEntry(i).Kind != fvkValue) valueList->DeleteEntry(i);
  } else if (item->CanFilterMRUValueItems()) {
    item->GetDataBinding()->GetFilterMRUValueItems()->AddToValueList(valueList);
  }
}

void orv::grid::GetFilterStrings(TcxCustomGridTableItem* item, TStrings* strings, TcxGridFilterValueList* valueList) {
  LoadFilterValueList(item, valueList, false, true, true);
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (Integer i = 0; i < valueList->GetCount(); ++i) {
      AnsiString text = valueList->GetEntry(i).DisplayText;
      item->GetFilterDisplayText(valueList->GetEntry(i).Value, text);
      // The object slot carries the entry's index in the value list, not a pointer, and must not
      // be dereferenced or freed. It leads from a string back to its entry even if the strings are
      // later reordered.
      strings->AddObject(text, reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
    }
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

// Translates the item's present conditions into indexes of the value list. The first condition
// found determines the group to examine, and conditions in other groups are not considered.
// Nothing is selected when the item has no condition.
void orv::grid::GetFilterSelectedIndexes(TcxCustomGridTableItem* item, TcxGridFilterValueList* valueList,
                                         TcxGridIndexes& indexes) {
  indexes.clear();
  TcxDataFilterCriteria* filter = item->GetGridView()->GetDataController()->GetFilter();
  TcxFilterCriteriaItem* first = filter->FindItemForLink(item);
  if (!first) return;
  TcxFilterCriteriaItemList* group = first->GetParent();
  std::vector<TcxFilterCriteriaItem*> examined;
  // In an "and" group only the first condition is examined, in an "or" group all direct
  // conditions, which are the form ApplyFilterSelectedIndexes writes for several values. Groups
  // with other operators select nothing.
  if (group->GetBoolOperator() == fbcAnd) {
    examined.push_back(first);
  } else if (group->GetBoolOperator() == fbcOr) {
    for (Integer i = 0; i < group->GetCount(); ++i)
      if (!group->GetItem(i)->IsGroup()) examined.push_back(static_cast<TcxFilterCriteriaItem*>(group->GetItem(i)));
  } else {
    return;
  }
  for (TcxFilterCriteriaItem* condition : examined) {
    // An "or" group can hold conditions of other items too, and those are skipped. So are
    // conditions without a matching entry and those that lead only to the custom entry.
    if (condition->GetLinkedItem() != item) continue;
    const Integer index = valueList->GetIndexForCondition(condition);
    if (index < 0 || valueList->GetEntry(index).Kind == fvkCustom) continue;
    indexes.push_back(index);
  }
}

// Replaces all conditions of the item by one for each chosen entry; an empty selection just
// removes them. The removal and the additions share one update, which is also ended when an
// exception passes through.
void orv::grid::ApplyFilterSelectedIndexes(TcxCustomGridTableItem* item, TcxGridFilterValueList* valueList,
                                           const TcxGridIndexes& indexes) {
  TcxDataFilterCriteria* filter = item->GetGridView()->GetDataController()->GetFilter();
  filter->BeginUpdate();
  try {
    filter->RemoveItemsByLink(item);
    if (!indexes.empty()) {
      TcxFilterCriteriaItemList* root = filter->GetRoot();
      TcxFilterCriteriaItemList* group = root;
      // A new "or" group is made only where it is needed. Under an "and" root with a condition A,
      // one value x gives A and x, while x and y must become A and (x or y). An "or" root takes
      // the conditions directly.
      if (!(root->GetBoolOperator() == fbcOr || (root->GetBoolOperator() == fbcAnd && indexes.size() == 1)))
        group = root->AddGroup(fbcOr);
      // Existing conditions must not be replaced here, as each entry would remove the one before
      // it, and the values are not recorded as recent ones.
      for (Integer index : indexes) ApplyFilterValueEntry(valueList, item, index, false, false, group);
    }
  } catch (...) {
    filter->EndUpdate();
    throw;
  }
  filter->EndUpdate();
}

namespace {

// The relative date operator a date entry's value names, or -1 when it names none.
Integer RelativeDateOperatorOf(const Variant& value) {
  // Only integer variants can name an operator. Testing the type first keeps a date or a
  // fractional number from being read as a code because its value happens to fall within the
  // range.
  const TVarType type = value.GetType();
  if (type != varSmallint && type != varInteger && type != varShortInt && type != varByte && type != varWord &&
      type != varLongWord && type != varInt64)
    return -1;
  const Int64 kind = value.AsInt64();
  return kind >= focYesterday && kind <= focInFuture ? Integer(kind) : -1;
}

}  // namespace

void orv::grid::ApplyFilterValueEntry(TcxGridFilterValueList* valueList, TcxCustomGridTableItem* item, Integer index,
                                      Boolean addToMRUValues, Boolean replaceExisting,
                                      TcxFilterCriteriaItemList* group) {
  // An index outside the list, such as -1 for no selection, does nothing.
  if (index < 0 || index >= valueList->GetCount()) return;
  TcxCustomGridTableView* view = item->GetGridView();
  TcxDataFilterCriteria* filter = view->GetDataController()->GetFilter();
  // A copy, so that the value and text stay valid even if a handler called below changes the list.
  const TcxFilterValueItem entry = valueList->GetEntry(index);
  // Handled before the update begins, so the filter is not held in an unfinished update while the
  // dialog is open.
  if (entry.Kind == fvkCustom) {
    view->GetFiltering()->Customize(item);
    return;
  }
  filter->BeginUpdate();
  try {
    if (!group) group = filter->GetRoot();
    auto add = [&](TcxFilterOperatorCode kind, const Variant& value, const AnsiString& text) {
      // When existing conditions are replaced, the new one goes to the root whatever group was
      // passed.
      orv::grid::AddItemFilterCondition(replaceExisting ? filter->GetRoot() : group, item, kind, value, text,
                                        replaceExisting);
    };
    switch (entry.Kind) {
      case fvkAll:
        item->SetFiltered(false);
        break;
      case fvkBlanks:
        add(focEqual, Null(), FilterCaptionText(&cxSFilterBlankCaption));
        break;
      case fvkNonBlanks:
        add(focNotEqual, Null(), FilterCaptionText(&cxSFilterBlankCaption));
        break;
      case fvkSpecial:
        // Special entries belong to the application: the item passes on the value and text, and no
        // condition is added here.
        item->DoUserFiltering(entry.Value, entry.DisplayText);
        break;
      case fvkValue:
      case fvkRecent:
        add(focEqual, entry.Value, entry.DisplayText);
        if (addToMRUValues) item->GetDataBinding()->GetFilterMRUValueItems()->AddValue(entry.Value, entry.DisplayText);
        break;
      default:
        if (entry.Kind == fvkGridDate) {
          // A pair is a period from the date ranges and becomes one "between" condition. Its text
          // joins both ends with a semicolon, formatted by the item's own properties where it has
          // them, for example 01.01.2024;31.01.2024.
          if (VarIsArray(entry.Value)) {
            TcxCustomEditProperties* properties = item->GetPropertiesValue();
            auto text = [&](const Variant& v) {
              AnsiString s;
              if (properties)
                properties->EditValueToDisplayText(v, s);
              else
                s = VarToStr(v);
              return s;
            };
            add(focBetween, entry.Value,
                text(entry.Value.GetElement(entry.Value.LowBound())) + ";" +
                    text(entry.Value.GetElement(entry.Value.HighBound())));
          } else if (const Integer kind = RelativeDateOperatorOf(entry.Value); kind >= 0) {
            // The operator itself carries the meaning, so the condition gets a null value and no
            // text.
            add(TcxFilterOperatorCode(kind), Null(), AnsiString());
          }
          // Any other value (one date of an application's range) names no operator: no condition.
        }
        break;
    }
    // Depends on the declared order of the kinds: those after fvkCustom switch the filter on. It
    // happens inside the update, so the new condition and the activation take effect together.
    if (entry.Kind > fvkCustom) filter->SetActive(true);
  } catch (...) {
    filter->EndUpdate();
    throw;
  }
  filter->EndUpdate();
}
