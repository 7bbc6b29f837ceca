// The dataset-bound table view: the grid table view over a dataset-bound data controller, with
// columns bound to dataset fields by name. The controllers of both table views answer the data
// controller's hooks by asking their view.
#pragma once

#include "components/data/cxDBData.h"
#include "components/grid/cxGridTableView.h"

class TcxGridDBTableView;
class TDataSource;

// ==== Dataset-bound data controller ===========================================================

class TcxGridDBDataController : public TcxDBDataController,
                                public IcxGridDataControllerLink,
                                public IcxGridDataControllerNavigation {
  ORV_CLASS(TcxGridDBDataController, TcxDBDataController)
 public:
  explicit TcxGridDBDataController(TComponent* owner) : TcxDBDataController(owner) {}
  Boolean KeepsAfterReadRecord() override { return ClassType() == TcxGridDBDataController::StaticClass(); }

  TcxCustomGridTableView* GetGridViewValue() const;
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, Integer recordIndex) override {
    return orv::grid::CreateDetailView(relation, recordIndex);
  }
  Integer CompareRecordsByField(Integer recordIndex1, Integer recordIndex2, TcxCustomDataField* field,
                                TcxDataControllerComparisonMode mode) override;
  Boolean NeedsValueConversion(TcxCustomDataField* field) override;
  void Refresh() override;
  TcxCustomDataController* GetDetailDataController(TObject* linkObject) override {
    return orv::grid::DetailViewDataController(linkObject);
  }
  using TcxDBDataController::GetDetailDataController;

  // ---- IcxGridDataControllerLink ----
  void AssignData(TcxCustomDataController* dataController) override {}
  void CreateAllItems(Boolean missingItemsOnly) override;
  void DeleteAllItems() override;
  void GetFakeComponentLinks(TList* list) override;
  TcxCustomGridView* GetGridView() override;
  Boolean HasAllItems() override;
  Boolean IsDataChangeable() override { return false; }
  Boolean IsDataLinked() override { return GetDataSet() != nullptr; }
  Boolean SupportsCreateAllItems() override { return true; }

  // ---- IcxGridDataControllerNavigation ----
  void UpdateGridModeBufferCount() override { TcxDBDataController::UpdateGridModeBufferCount(); }
  Boolean ScrollRecord(Boolean forward) override;
  Boolean ScrollPage(Boolean forward) override;
  TcxGridItemDataBindingClass GetItemDataBindingClass() override;
  TClass GetDefaultValuesProviderClass() override;
  Boolean IsBOF() override;
  Boolean IsEOF() override;
  Integer RememberScrollPosition() override;
  Integer GetScrollBarRecordCount() override;
  Boolean SetScrollBarPosition(Integer position) override;

  // ---- New virtual operations ----
  virtual Boolean SupportsRecNoScrolling();

  // ---- Data controller hooks ----
  TObject* GetItem(Integer index) override;
  Integer GetItemID(TObject* item) override;
  Boolean CanSelectRow(Integer rowIndex) override;
  void ItemValueTypeChanged(Integer itemIndex) override;
  AnsiString GetDisplayText(Integer recordIndex, Integer itemIndex) override;
  AnsiString GetItemFilterCaption(Integer itemIndex) override;
  Boolean GetItemSortByDisplayText(Integer itemIndex, Boolean defaultValue) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  Boolean IsSynchronizationEnabled() override;
  TcxDataSummaryItemClass GetSummaryItemClass() override;
  TcxDataSummaryGroupItemLinkClass GetSummaryGroupItemLinkClass() override;
  void FilterChanged() override;
  // The open in-place editor's value goes into the dataset's record before it is read.
  void UpdateEditorValue() override;
  TcxSortingBySummaryEngineClass GetSortingBySummaryEngineClass() override;
  Integer GetDefaultGridModeBufferCount() override;
  // Dates filter, and list their filter values, by their date alone when the view and the item
  // ignore the time (a lookup field's key values are not dates).
  Variant GetFilterValue(Integer recordIndex, TcxCustomDataField* field) override;
  AnsiString GetFilterDisplayText(Integer recordIndex, Integer itemIndex) override;
  // A dataset field's FocusControl opens its column's editor.
  void FocusControl(Integer itemIndex, Boolean& done) override;
  // A detail opens on the first visible child level.
  Integer GetDefaultActiveRelationIndex() override;
  // The item's editor decides what kind of change its field must allow (a lookup editor edits
  // a lookup field's keys; a text editor may edit a large-object field).
  Integer IsItemEditable(Integer itemIndex) override;
  // The navigator follows the shared detail dataset.
  void DataSetCurrentChanged(Boolean current) override;
  // The scroll bars follow the dataset's record number.
  void GridModePositionChanged() override;

 private:
  Integer FPrevScrollBarPos = -1;
};

// ==== Field binding ===========================================================================

class TcxGridItemDBDataBinding : public TcxGridItemDataBinding {
  ORV_CLASS(TcxGridItemDBDataBinding, TcxGridItemDataBinding)
 public:
  explicit TcxGridItemDBDataBinding(TcxCustomGridTableItem* item) : TcxGridItemDataBinding(item) {}
  void Assign(TPersistent* source) override;

  TcxGridDBDataController* GetDBDataController() const;
  AnsiString GetFieldName() const;
  void SetFieldName(const AnsiString& value);
  // The dataset field bound to the item (nil when none).
  TField* GetField() const;

  TcxValueTypeClass GetDefaultValueTypeClass() override { return nullptr; }
  AnsiString GetFilterFieldName() override;
  void Init() override;
  Boolean IsValueTypeClassStored() override { return GetFieldName().empty(); }
  AnsiString GetDefaultCaption() override;
  TcxEditRepositoryItem* GetDefaultRepositoryItem() override;
  Integer GetDefaultWidth(Boolean considerHeader) override;
};

// ==== Column, summary item and view ===========================================================

class TcxGridDBColumn : public TcxGridColumn {
  ORV_CLASS(TcxGridDBColumn, TcxGridColumn)
 public:
  explicit TcxGridDBColumn(TComponent* owner) : TcxGridColumn(owner) {}
  TcxGridItemDBDataBinding* GetDataBinding() const {
    return static_cast<TcxGridItemDBDataBinding*>(inherited::GetDataBinding());
  }
  void SetDataBinding(TcxGridItemDBDataBinding* value) { inherited::SetDataBinding(value); }
};

class TcxGridDBTableSummaryItem : public TcxDBDataSummaryItem, public TcxGridSummaryStoredObject {
  ORV_CLASS(TcxGridDBTableSummaryItem, TcxDBDataSummaryItem)
 public:
  explicit TcxGridDBTableSummaryItem(TCollection* collection);
  void Assign(TPersistent* source) override;

  TcxCustomGridTableView* GetGridView() const;
  TcxGridColumn* GetColumn() const;
  void SetColumn(TcxGridColumn* value);
  const AnsiString& GetDisplayText() const { return FDisplayText; }
  void SetDisplayText(const AnsiString& value);
  Boolean GetVisibleForCustomization() const { return FVisibleForCustomization; }
  void SetVisibleForCustomization(Boolean value);

 private:
  AnsiString FDisplayText;
  Boolean FVisibleForCustomization = true;
};

class TcxGridDBTableView : public TcxGridTableView {
  ORV_CLASS(TcxGridDBTableView, TcxGridTableView)
 public:
  explicit TcxGridDBTableView(TComponent* owner) : TcxGridTableView(owner) {}

  TcxGridDBDataController* GetDataController() const;
  void SetDataController(TcxGridDBDataController* value);
  TcxGridDBColumn* GetColumn(Integer index) const { return static_cast<TcxGridDBColumn*>(GetItem(index)); }
  TcxGridDBColumn* CreateColumn() { return static_cast<TcxGridDBColumn*>(CreateItem()); }
  // The first column bound to the field name (ignoring case), nil when none.
  TcxGridDBColumn* GetColumnByFieldName(const AnsiString& fieldName) const;

  TcxCustomDataControllerClass GetDataControllerClass() override;
  TcxCustomGridTableItemClass GetItemClass() override { return TcxGridDBColumn::StaticClass(); }
  TcxDataSummaryItemClass GetSummaryItemClass() override { return TcxGridDBTableSummaryItem::StaticClass(); }
};
