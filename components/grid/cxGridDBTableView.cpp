/*
 * Connects a grid table view to a dataset, with the work split between a data controller, a
 * binding for each column and a summary item. The controller finds its view through its owner
 * component and passes most questions on display, sorting, filtering and scrolling to it, falling
 * back on the inherited answer in several cases. A column's binding stores no field name of its
 * own: it reads and writes the name in the controller under the column's index, and derives
 * caption, editor and width from the field found there. Updates nest, with the view locked before
 * the controller and released after it. Scrolling by record number depends on one shared test,
 * SupportsRecNoScrolling.
 */
#include "components/grid/cxGridDBTableView.h"

#include <algorithm>

#include "components/editors-more/cxDBEdit.h"
#include "components/editors-more/cxEditDBRegisteredRepositoryItems.h"
#include "components/foundation/cxClasses.h"
#include "components/foundation/cxGraphics.h"
#include "platform/controls/Forms.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Published.h"

// ==== Default values provider ===================================================================

// The dataset-bound editors' defaults for a column: those of its field, while it has one.
class TcxGridDBDefaultValuesProvider : public TcxCustomDBEditDefaultValuesProvider {
  ORV_CLASS(TcxGridDBDefaultValuesProvider, TcxCustomDBEditDefaultValuesProvider)
 public:
  explicit TcxGridDBDefaultValuesProvider(TPersistent* owner) : TcxCustomDBEditDefaultValuesProvider(owner) {}
  // Without a field name the defaults count as modifiable; once a name is set, the inherited rule
  // decides.
  Boolean IsModifiable() override { return FFieldName.empty() || inherited::IsModifiable(); }
  Boolean HasDefaultDisplayFormat(Boolean editing) override {
    // The cast is unchecked, so this provider must be created with an item data binding as its
    // owner.
    return orv::grid::ItemHasDefaultDisplayFormat(static_cast<TcxGridItemDataBinding*>(GetOwner()), editing);
  }
  const AnsiString& GetFieldName() const { return FFieldName; }
  void SetFieldName(const AnsiString& value) { FFieldName = value; }

 private:
  // Filled by TcxGridItemDBDataBinding::Init; empty stands for an item bound to no field.
  AnsiString FFieldName;
};

// ==== Dataset-bound data controller =============================================================

TcxCustomGridTableView* TcxGridDBDataController::GetGridViewValue() const {
  // Gives nullptr when the owner is not a table view, which is why the hooks below test the view
  // or hand it on to helpers that receive it as it is.
  return dynamic_cast<TcxCustomGridTableView*>(GetOwnerComponent());
}

TcxCustomGridView* TcxGridDBDataController::GetGridView() { return GetGridViewValue(); }

// Adds a column for each dataset field in field order, or just for the fields that have none when
// missingItemsOnly is set. Without that flag, a field that already has a column gets another one.
// Does nothing without both a dataset and a view.
void TcxGridDBDataController::CreateAllItems(Boolean missingItemsOnly) {
  TDataSet* dataSet = GetDataSet();
  TcxCustomGridTableView* view = GetGridViewValue();
  if (!dataSet || !view) return;
  const TCursor prevCursor = Screen->GetCursor();
  Screen->SetCursor(crHourGlass);
  // Runs on normal return and on an exception alike, so the hourglass can't outlast the call.
  orv::TScopeExit restoreCursor{[prevCursor] { Screen->SetCursor(prevCursor); }};
  // The controller's own BeginUpdate locks the view as well, so the view is locked twice here and
  // released twice below. Each Begin needs its matching End on both the normal and the failing
  // path.
  view->BeginUpdate();
  BeginUpdate();
  try {
    for (Integer i = 0; i < dataSet->GetFieldCount(); ++i) {
      TField* field = dataSet->GetFields().GetField(i);
      if (missingItemsOnly && GetItemByFieldName(field->GetFieldName())) continue;
      TcxCustomGridTableItem* item = view->CreateItem();
      // The name can be set at this point because it is stored in the controller under the item's
      // index; SetFieldName ignores the call if the controller has no entry for that index.
      if (auto* binding = dynamic_cast<TcxGridItemDBDataBinding*>(item->GetDataBinding()))
        binding->SetFieldName(field->GetFieldName());
      // A unique component name is generated among the owner's components, so an item without an
      // owner keeps the name it has.
      if (TComponent* owner = item->GetOwner())
        item->SetName(GenerateUniqueComponentName(owner, view, item, "TcxGrid", field->GetFieldName()));
      item->SetVisible(field->GetVisible());
    }
  } catch (...) {
    // Both locks are released before the exception goes on. Columns created before the failure are
    // not removed here.
    EndUpdate();
    view->EndUpdate();
    throw;
  }
  EndUpdate();
  view->EndUpdate();
}

void TcxGridDBDataController::DeleteAllItems() {
  if (TcxCustomGridTableView* view = GetGridViewValue()) view->ClearItems();
}

// Reports the data source's owner when it differs from the view's owner, for example a data source
// placed on another form or data module. The IndexOf test keeps an owner already in the list from
// being added twice.
void TcxGridDBDataController::GetFakeComponentLinks(TList* list) {
  TDataSource* source = GetDataSource();
  TcxCustomGridTableView* view = GetGridViewValue();
  if (!source || !view || source->GetOwner() == view->GetOwner()) return;
  if (list->IndexOf(source->GetOwner()) < 0) list->Add(source->GetOwner());
}

// Uses the same lookup by field name as CreateAllItems, so true means that creating missing items
// would add nothing. A missing dataset, or one with no fields, counts as complete.
Boolean TcxGridDBDataController::HasAllItems() {
  TDataSet* dataSet = GetDataSet();
  if (!dataSet) return true;
  for (Integer i = 0; i < dataSet->GetFieldCount(); ++i)
    if (!GetItemByFieldName(dataSet->GetFields().GetField(i)->GetFieldName())) return false;
  return true;
}

// Decides whether the scroll bar can work in dataset record numbers: the controller must be in
// grid mode over a sequenced dataset, and the view must have records of one fixed height. A true
// result also guarantees a view, and the scrolling methods below use the view without testing it
// again, so an override must keep that guarantee.
Boolean TcxGridDBDataController::SupportsRecNoScrolling() {
  TcxCustomGridTableView* view = GetGridViewValue();
  return IsGridMode() && IsDataSetSequenced() && view && view->RecordHeightsFixed();
}

Boolean TcxGridDBDataController::ScrollRecord(Boolean forward) {
  if (!SupportsRecNoScrolling()) return false;
  TcxCustomGridTableController* controller = GetGridViewValue()->GetTableController();
  // A step of the dataset's record number: through this view's records, the selection untouched.
  if (forward)
    controller->GoToNext(false, false);
  else
    controller->GoToPrev(false, false);
  return true;
}

// Returns false without moving when record number scrolling is not possible; otherwise the table
// controller does the paging.
Boolean TcxGridDBDataController::ScrollPage(Boolean forward) {
  if (!SupportsRecNoScrolling()) return false;
  TcxCustomGridTableController* controller = GetGridViewValue()->GetTableController();
  if (forward)
    controller->ShowNextPage(false);
  else
    controller->ShowPrevPage(false);
  return true;
}

// CreateAllItems and the binding's Init look for these specific classes with dynamic_cast. A class
// returned here that does not descend from TcxGridItemDBDataBinding would leave new columns
// without a field name.
TcxGridItemDataBindingClass TcxGridDBDataController::GetItemDataBindingClass() {
  return TcxGridItemDBDataBinding::StaticClass();
}

// Init passes the field on only to a provider of this class or a descendant; another class would
// be skipped silently.
TClass TcxGridDBDataController::GetDefaultValuesProviderClass() {
  return TcxGridDBDefaultValuesProvider::StaticClass();
}

Boolean TcxGridDBDataController::IsBOF() { return orv::grid::ViewIsStart(GetGridViewValue()); }

Boolean TcxGridDBDataController::IsEOF() { return orv::grid::ViewIsFinish(GetGridViewValue()); }

// Turns the dataset's record number, which starts at 1, into a scroll position that starts at 0:
// record 5 gives 4. If an insert then begins, the stored 4 is returned again rather than a
// position computed for the new record. The result is -1 when record number scrolling is not
// possible.
Integer TcxGridDBDataController::RememberScrollPosition() {
  if (!SupportsRecNoScrolling())
    FPrevScrollBarPos = -1;
  else if (!(GetEditState() & dceInsert))  // inserting keeps the position it had
    FPrevScrollBarPos = GetDataSetRecNo() - 1;
  return FPrevScrollBarPos;
}

Integer TcxGridDBDataController::GetScrollBarRecordCount() {
  if (!SupportsRecNoScrolling()) return -1;
  // The extra visible count less one lets the last record scroll up to the top row. With 100
  // records and 10 visible the count is 109, so a scroll bar with a page of 10 can still reach
  // position 99, which is record 100.
  return GetDataSetRecordCount() + GetGridViewValue()->GetTableController()->GetVisibleRecordCount() - 1;
}

Boolean TcxGridDBDataController::SetScrollBarPosition(Integer position) {
  if (!SupportsRecNoScrolling()) return false;
  // The reverse of RememberScrollPosition: position 0 selects record 1. The two offsets must
  // change together.
  SetDataSetRecNo(position + 1);
  return true;
}

TObject* TcxGridDBDataController::GetItem(Integer index) { return orv::grid::ViewItem(GetGridViewValue(), index); }

Integer TcxGridDBDataController::GetItemID(TObject* item) { return orv::grid::ViewItemID(item); }

// The view has the say on each row; with no view, no row is refused.
Boolean TcxGridDBDataController::CanSelectRow(Integer rowIndex) {
  TcxCustomGridTableView* view = GetGridViewValue();
  return !view || view->DoCanSelectRecord(rowIndex);
}

void TcxGridDBDataController::ItemValueTypeChanged(Integer itemIndex) {
  inherited::ItemValueTypeChanged(itemIndex);
  orv::grid::ItemValueTypeChanged(GetGridViewValue(), itemIndex);
}

// The view is asked first and the inherited text is used only if it gives none. ItemDataText then
// receives the text from either source, so it must stay the last step.
AnsiString TcxGridDBDataController::GetDisplayText(Integer recordIndex, Integer itemIndex) {
  TcxCustomGridTableView* view = GetGridViewValue();
  AnsiString text;
  if (!orv::grid::ViewDisplayText(view, recordIndex, itemIndex, text)) text = inherited::GetDisplayText(recordIndex, itemIndex);
  orv::grid::ItemDataText(view, recordIndex, itemIndex, text);
  return text;
}

AnsiString TcxGridDBDataController::GetItemFilterCaption(Integer itemIndex) {
  return orv::grid::ItemFilterCaption(GetGridViewValue(), itemIndex);
}

// When the view compares this field by date, both sorting values go to the view's comparison;
// otherwise the inherited comparison runs. The test and the comparison must get the same mode, or
// records could be compared under a rule that was not the one chosen.
Integer TcxGridDBDataController::CompareRecordsByField(Integer recordIndex1, Integer recordIndex2,
                                                       TcxCustomDataField* field, TcxDataControllerComparisonMode mode) {
  if (!orv::grid::ViewComparesDates(GetGridViewValue(), field, Integer(mode)))
    return inherited::CompareRecordsByField(recordIndex1, recordIndex2, field, mode);
  return orv::grid::ViewCompareDates(GetGridViewValue(), field, GetSortingValue(recordIndex1, field),
                                     GetSortingValue(recordIndex2, field), Integer(mode));
}

Boolean TcxGridDBDataController::NeedsValueConversion(TcxCustomDataField* field) {
  // No comparison mode is passed in here, so the date test is asked with a fixed mode of 1. A
  // field compared by date needs conversion even when the inherited answer is no.
  return orv::grid::ViewComparesDates(GetGridViewValue(), field, 1) || inherited::NeedsValueConversion(field);
}

void TcxGridDBDataController::Refresh() {
  // The date ranges used for grouping are renewed before the inherited refresh, so that the
  // refresh does not run with the old ones.
  orv::grid::ViewRefreshGroupingDateRanges(GetGridViewValue());
  inherited::Refresh();
}

Boolean TcxGridDBDataController::GetItemSortByDisplayText(Integer itemIndex, Boolean defaultValue) {
  return orv::grid::ItemSortByDisplayText(GetGridViewValue(), itemIndex, defaultValue);
}

// Locks the view first and the data second; EndUpdate undoes this in reverse, so whatever the data
// controller does as its lock ends happens while the view is still locked.
void TcxGridDBDataController::BeginUpdate() {
  if (TcxCustomGridTableView* view = GetGridViewValue()) view->BeginUpdate();
  inherited::BeginUpdate();
}

void TcxGridDBDataController::EndUpdate() {
  TcxCustomGridTableView* view = GetGridViewValue();
  try {
    inherited::EndUpdate();
  } catch (...) {
    // Without this release, a failure in the inherited EndUpdate would leave the view's update
    // count one too high and the view locked.
    if (view) view->EndUpdate();
    throw;
  }
  if (view) view->EndUpdate();
}

TcxDataSummaryItemClass TcxGridDBDataController::GetSummaryItemClass() {
  TcxCustomGridTableView* view = GetGridViewValue();
  // The view may name its own summary class, as TcxGridDBTableView does with
  // TcxGridDBTableSummaryItem. A missing view or an empty class reference falls back to the
  // inherited class.
  TcxDataSummaryItemClass cls = view ? view->GetSummaryItemClass() : TcxDataSummaryItemClass();
  return cls ? cls : inherited::GetSummaryItemClass();
}

TcxDataSummaryGroupItemLinkClass TcxGridDBDataController::GetSummaryGroupItemLinkClass() {
  TcxCustomGridTableView* view = GetGridViewValue();
  TcxDataSummaryGroupItemLinkClass cls = view ? view->GetSummaryGroupItemLinkClass() : TcxDataSummaryGroupItemLinkClass();
  return cls ? cls : inherited::GetSummaryGroupItemLinkClass();
}

void TcxGridDBDataController::FilterChanged() {
  // The inherited handling comes first, so the view is told once the controller has dealt with the
  // change.
  inherited::FilterChanged();
  orv::grid::ViewFilterChanged(GetGridViewValue());
}

void TcxGridDBDataController::UpdateEditorValue() {
  inherited::UpdateEditorValue();
  // The view posts its editing value after the inherited step; with no view the inherited step is
  // all that happens.
  if (TcxCustomGridTableView* view = GetGridViewValue()) view->PostEditingValue();
}

TcxSortingBySummaryEngineClass TcxGridDBDataController::GetSortingBySummaryEngineClass() {
  return orv::grid::ViewSortingBySummaryEngineClass(GetGridViewValue());
}

Variant TcxGridDBDataController::GetFilterValue(Integer recordIndex, TcxCustomDataField* field) {
  // The order is the opposite of GetFilterDisplayText: here the inherited value is read first and
  // then handed to the view for adjustment, while there the view is asked first and the inherited
  // text is the fallback.
  Variant value = inherited::GetFilterValue(recordIndex, field);
  orv::grid::ViewFilterValue(GetGridViewValue(), field, value);
  return value;
}

AnsiString TcxGridDBDataController::GetFilterDisplayText(Integer recordIndex, Integer itemIndex) {
  AnsiString text;
  if (!orv::grid::ViewFilterDisplayText(GetGridViewValue(), recordIndex, itemIndex, text))
    text = inherited::GetFilterDisplayText(recordIndex, itemIndex);
  return text;
}

void TcxGridDBDataController::FocusControl(Integer itemIndex, Boolean& done) {
  // The same done flag passes through both calls, so the view's step sees what the inherited one
  // left in it.
  inherited::FocusControl(itemIndex, done);
  orv::grid::ViewFocusControl(GetGridViewValue(), itemIndex, done);
}

Integer TcxGridDBDataController::IsItemEditable(Integer itemIndex) {
  return orv::grid::ViewItemEditValueSource(GetGridViewValue(), itemIndex);
}

Boolean TcxGridDBDataController::IsSynchronizationEnabled() {
  TcxCustomGridTableView* view = GetGridViewValue();
  return view && view->IsSynchronizationActive();
}

Integer TcxGridDBDataController::GetDefaultActiveRelationIndex() {
  // The inherited index is worked out first and passed along with the view as the default.
  return orv::grid::ViewDefaultActiveRelationIndex(GetGridViewValue(), inherited::GetDefaultActiveRelationIndex());
}

void TcxGridDBDataController::DataSetCurrentChanged(Boolean current) {
  inherited::DataSetCurrentChanged(current);
  if (TcxCustomGridTableView* view = GetGridViewValue()) view->RefreshNavigators();
}

void TcxGridDBDataController::GridModePositionChanged() {
  inherited::GridModePositionChanged();
  TcxCustomGridTableView* view = GetGridViewValue();
  // The chain yields nullptr if either the view or its controller is missing, and the scroll bars
  // are then left alone.
  if (TcxCustomGridController* controller = view ? view->GetController() : nullptr) controller->UpdateScrollBars(false);
}

Integer TcxGridDBDataController::GetDefaultGridModeBufferCount() {
  // As many records as the view can show at any size, not the rows it shows now: a buffer of
  // the fully visible rows left a partly visible last row empty, and any taller view blank.
  TcxCustomGridTableView* view = GetGridViewValue();
  auto* viewInfo = view ? dynamic_cast<TcxCustomGridTableViewInfo*>(view->GetViewInfo()) : nullptr;
  const Integer count = viewInfo ? viewInfo->BufferRecordCount() : 0;
  // A zero count, from a missing view, a missing view info or one that reports no records, is
  // replaced by the inherited count.
  return count > 0 ? count : inherited::GetDefaultGridModeBufferCount();
}

// ==== Field binding =============================================================================

TcxGridDBDataController* TcxGridItemDBDataBinding::GetDBDataController() const {
  // Gives nullptr when the item has no data controller or one of another class; the methods below
  // treat that as having no field.
  return dynamic_cast<TcxGridDBDataController*>(GetDataController());
}

// The controller holds the name under the item's index. An index of -1, or one at or past the
// controller's item count, gives an empty name instead of reading outside the list.
AnsiString TcxGridItemDBDataBinding::GetFieldName() const {
  TcxGridDBDataController* controller = GetDBDataController();
  const Integer index = GetItem()->GetIndex();
  if (!controller || index < 0 || index >= controller->GetItemCount()) return AnsiString();
  return controller->GetItemFieldName(index);
}

void TcxGridItemDBDataBinding::SetFieldName(const AnsiString& value) {
  TcxGridDBDataController* controller = GetDBDataController();
  const Integer index = GetItem()->GetIndex();
  // With no controller, or an index it does not hold, the new name is dropped and not kept for
  // later, so the item must be in the view before its field name is set.
  if (!controller || index < 0 || index >= controller->GetItemCount()) return;
  // Leaving early on an unchanged name keeps the item's recent filter values, which are cleared
  // below.
  if (value == GetFieldName()) return;
  // The values the item was filtered by last belong to the old field.
  ClearFilterMRUValueItems();
  controller->ChangeItemFieldName(index, value);
}

TField* TcxGridItemDBDataBinding::GetField() const {
  TcxGridDBDataController* controller = GetDBDataController();
  const Integer index = GetItem()->GetIndex();
  if (!controller || index < 0 || index >= controller->GetItemCount()) return nullptr;
  return controller->GetItemField(index);
}

void TcxGridItemDBDataBinding::Assign(TPersistent* source) {
  // The field name goes first, so that the settings copied by the inherited Assign land on an item
  // already bound to its new field. SetFieldName would otherwise clear the recent filter values
  // after that copy.
  if (auto* binding = dynamic_cast<TcxGridItemDBDataBinding*>(source)) SetFieldName(binding->GetFieldName());
  inherited::Assign(source);
}

// Takes the name from the field itself, so an item with a stored name but no matching field gives
// an empty string, unlike GetFieldName.
AnsiString TcxGridItemDBDataBinding::GetFilterFieldName() {
  TField* field = GetField();
  return field ? field->GetFieldName() : AnsiString();
}

// Hands the defaults provider the data source, the field and the field name. SetFieldName does not
// update the provider itself, so the provider depends on Init running again after the binding
// changes.
void TcxGridItemDBDataBinding::Init() {
  inherited::Init();
  if (auto* provider = dynamic_cast<TcxGridDBDefaultValuesProvider*>(GetDefaultValuesProvider())) {
    TcxGridDBDataController* controller = GetDBDataController();
    // A missing controller clears the provider's data source, so it does not keep an earlier one.
    provider->SetDataSource(controller ? controller->GetDataSource() : nullptr);
    provider->SetField(GetField());
    provider->SetFieldName(GetFieldName());
  }
}

// Falls back to the stored name, so a column still has a caption while its field can't be found.
AnsiString TcxGridItemDBDataBinding::GetDefaultCaption() {
  if (TField* field = GetField()) return field->GetDisplayName();
  return GetFieldName();
}

// Looks for an editor registered for the field, and uses the inherited default if the field, the
// registry or a matching entry is missing.
TcxEditRepositoryItem* TcxGridItemDBDataBinding::GetDefaultRepositoryItem() {
  if (TField* field = GetField())
    if (TcxEditDBRegisteredRepositoryItems* registry = FieldTypeEditorRegistry())  // nil once ended
      if (TcxEditRepositoryItem* item = registry->ItemForField(field)) return item;
  return inherited::GetDefaultRepositoryItem();
}

// Estimates the width from the field's display width, counted in digits of the content font. If
// \"0\" is 7 pixels wide and the display width is 10, the result is 7 * 10 + 4 = 74 before
// CheckWidthValue applies the column's limits. Without a field, a view or a canvas to measure
// with, the inherited width goes through the same check.
Integer TcxGridItemDBDataBinding::GetDefaultWidth(Boolean considerHeader) {
  TField* field = GetField();
  TcxCustomGridTableView* view = GetGridView();
  if (!field || !view || !view->GetViewInfo() || !view->GetViewInfo()->Canvas())
    return GetItem()->CheckWidthValue(inherited::GetDefaultWidth(considerHeader));
  TcxViewParams params;
  GetItem()->GetStyles()->GetContentParams(nullptr, params);
  TcxCanvas* canvas = view->GetViewInfo()->Canvas();
  // The font has to be selected before TextWidth is called, or the digit would be measured in
  // whatever font the canvas last used.
  if (params.Font) canvas->SetFont(params.Font);
  // A narrow field still gets a column as wide as the column's minimum.
  return GetItem()->CheckWidthValue(canvas->TextWidth("0") * field->GetDisplayWidth() + 4);
}

// ==== Summary item ==============================================================================

TcxGridDBTableSummaryItem::TcxGridDBTableSummaryItem(TCollection* collection) : TcxDBDataSummaryItem(collection) {}

TcxCustomGridTableView* TcxGridDBTableSummaryItem::GetGridView() const {
  // The casts here and in GetColumn drop const only to call getters that are not declared const.
  TcxCustomDataController* controller = const_cast<TcxGridDBTableSummaryItem*>(this)->GetDataController();
  return controller ? dynamic_cast<TcxCustomGridTableView*>(controller->GetOwner()) : nullptr;
}

TcxGridColumn* TcxGridDBTableSummaryItem::GetColumn() const {
  // Gives nullptr when the item is linked to nothing or to something that is not a grid column.
  return dynamic_cast<TcxGridColumn*>(const_cast<TcxGridDBTableSummaryItem*>(this)->GetItemLink());
}

void TcxGridDBTableSummaryItem::SetColumn(TcxGridColumn* value) { SetItemLink(value); }

void TcxGridDBTableSummaryItem::SetDisplayText(const AnsiString& value) {
  if (FDisplayText == value) return;
  FDisplayText = value;
  // The view is told only of a real change. An item without a view still keeps its new text.
  if (TcxCustomGridTableView* view = GetGridView()) view->Changed(vcProperty);
}

void TcxGridDBTableSummaryItem::SetVisibleForCustomization(Boolean value) {
  if (FVisibleForCustomization == value) return;
  FVisibleForCustomization = value;
  if (TcxCustomGridTableView* view = GetGridView()) view->Changed(vcProperty);
}

void TcxGridDBTableSummaryItem::Assign(TPersistent* source) {
  inherited::Assign(source);
  if (auto* item = dynamic_cast<TcxGridDBTableSummaryItem*>(source)) {
    // The setters are used instead of the fields, so the view hears of each value that differs. A
    // source of another class passes on only what the inherited Assign takes.
    SetDisplayText(item->GetDisplayText());
    SetVisibleForCustomization(item->GetVisibleForCustomization());
  }
}

// ==== View ======================================================================================

TcxGridDBDataController* TcxGridDBTableView::GetDataController() const {
  // The call is qualified because this method hides the base one and would otherwise call itself.
  // The unchecked cast relies on GetDataControllerClass, so a descendant that overrides that must
  // return TcxGridDBDataController or a class derived from it.
  return static_cast<TcxGridDBDataController*>(TcxCustomGridView::GetDataController());
}

void TcxGridDBTableView::SetDataController(TcxGridDBDataController* value) {
  // The view keeps its own controller and assigns the given one to it, so the pointer is not
  // replaced.
  TcxCustomGridView::GetDataController()->Assign(value);
}

TcxGridDBColumn* TcxGridDBTableView::GetColumnByFieldName(const AnsiString& fieldName) const {
  auto* column = GetDataController() ? dynamic_cast<TcxGridDBColumn*>(GetDataController()->GetItemByFieldName(fieldName))
                                     : nullptr;
  return column;
}

TcxCustomDataControllerClass TcxGridDBTableView::GetDataControllerClass() {
  return TcxGridDBDataController::StaticClass();
}

// ==== Registration and published properties =====================================================

namespace {

// The view kind joins the grid's registry once, for as long as the program runs.
struct TDBTableViewRegistration {
  // Runs during static initialisation, so the view kind is registered only in programs that link
  // this source file in.
  TDBTableViewRegistration() { cxGridRegisteredViews()->AddClass(TcxGridDBTableView::StaticClass(), "DB Table"); }
};
const TDBTableViewRegistration kDBTableViewRegistration;

}  // namespace

ORV_PUBLISH(TcxGridDBDataController) {
  using T = TcxGridDBDataController;
  p.Property("DataModeController", &T::GetDataModeController, &T::SetDataModeController);
  p.Property("DataSource", &T::GetDataSource, &T::SetDataSource);
  p.Property("DetailKeyFieldNames", &T::GetDetailKeyFieldNames, &T::SetDetailKeyFieldNames);
  p.Property("KeyFieldNames", &T::GetKeyFieldNames, &T::SetKeyFieldNames);
  p.Property("MasterKeyFieldNames", &T::GetMasterKeyFieldNames, &T::SetMasterKeyFieldNames);
  p.Property("OnDetailHasChildren", &T::GetOnDetailHasChildren, &T::SetOnDetailHasChildren);
  // Adds the properties shared by grid data controllers to the dataset ones listed above.
  orv::grid::PublishGridDataController<T>(p);
}

ORV_PUBLISH(TcxGridItemDBDataBinding) {
  using T = TcxGridItemDBDataBinding;
  // Reading this property back goes through SetFieldName, so it takes effect only once the item
  // has its place in the controller.
  p.Property("FieldName", &T::GetFieldName, &T::SetFieldName);
}

ORV_PUBLISH(TcxGridDBColumn) {
  using T = TcxGridDBColumn;
  p.Property("DataBinding", &T::GetDataBinding, &T::SetDataBinding);
}

ORV_PUBLISH(TcxGridDBTableSummaryItem) {
  using T = TcxGridDBTableSummaryItem;
  p.Property("Column", &T::GetColumn, &T::SetColumn);
  p.Property("DisplayText", &T::GetDisplayText, &T::SetDisplayText);
  // The default must match the initial value of FVisibleForCustomization, because a declared
  // default stands for the value an untouched item has.
  p.Property("VisibleForCustomization", &T::GetVisibleForCustomization, &T::SetVisibleForCustomization).Default(true);
}

ORV_PUBLISH(TcxGridDBTableView) {
  using T = TcxGridDBTableView;
  p.Property("DataController", &T::GetDataController, &T::SetDataController);
}
