// The lookup combo box: a dataset lookup editor whose drop-down list is a dataset-bound lookup
// grid (the records of ListSource in the columns ListFieldNames names), keeping the key of the
// record the user picks and showing that record's text of the list field.
#pragma once

#include "components/editors-more/cxDBLookupEdit.h"
#include "components/editors-more/cxLookupDBGrid.h"

// Connects the editor to its list: the editor calls the list protocol below, and these overrides
// pass the calls on to the grid. A descendant that replaces one should keep it acting on the same
// grid, because the column, source and option accessors read that grid too.
class TcxLookupComboBoxProperties : public TcxCustomDBLookupEditProperties {
  ORV_CLASS(TcxLookupComboBoxProperties, TcxCustomDBLookupEditProperties)
 public:
  explicit TcxLookupComboBoxProperties(TPersistent* owner);
  void BeforeDestruction() override;
  ~TcxLookupComboBoxProperties() override;
  void Assign(TPersistent* source) override;

  // The grid stays owned by these properties and dies with them; callers must not free it or keep
  // the pointer longer.
  TcxCustomLookupDBGrid* GetGrid() const { return FGrid; }
  // Hands out the live collection, not a copy. Changes made directly on it bypass SetListColumns
  // and the index handling there.
  TcxLookupDBGridColumns* GetListColumns() { return FGrid->GetDBColumns(); }
  void SetListColumns(TcxLookupDBGridColumns* value);
  AnsiString GetListFieldNames();
  void SetListFieldNames(const AnsiString& value);
  Integer GetListFieldIndex() { return GetListFieldIndexValue(); }
  void SetListFieldIndex(Integer value) { SetListFieldIndexValue(value); }
  TcxLookupDBGridOptions* GetListOptions() { return FGrid->GetDBOptions(); }
  // Calls no Changed itself; the grid's options report the change through ListOptionsChanged.
  void SetListOptions(TcxLookupDBGridOptions* value) { FGrid->GetOptions()->Assign(value); }
  // nil while a bound lookup field defines the list.
  TDataSource* GetListSource();
  void SetListSource(TDataSource* value);
  // The list's own sorting event: a header click in the open list raises it.
  const TNotifyEvent& GetOnSortingChanged() const { return FGrid->GetDataController()->GetOnSortingChanged(); }
  // Kept on the grid's data controller, so setting it does not raise Changed here.
  void SetOnSortingChanged(const TNotifyEvent& value) { FGrid->GetDataController()->SetOnSortingChanged(value); }

  // ---- New virtual operations ----
  virtual orv::ClassOf<TcxCustomLookupDBGrid> GetLookupGridClass() { return TcxCustomLookupDBGrid::StaticClass(); }
  // The constructor hooks this to the grid's options. An override should call it, or editors using
  // these properties are not told of the change.
  virtual void ListOptionsChanged(TObject* sender) { Changed(); }

  // ---- The list protocol ----
  TcxCustomEditClass GetEditClass() override;
  Integer GetListColumnCount() override { return FGrid->GetColumns()->GetCount(); }
  TWinControl* GetLookupGrid() override { return FGrid; }
  TcxCustomDataController* GetListDataController() override { return FGrid->GetDataController(); }
  Integer GetListWidth() override;
  Integer SnapListHeight(Integer height) override { return FGrid->SnapListHeight(height); }
  Integer GetListHeightForRows(Integer rowCount) override { return FGrid->GetListHeightForRows(rowCount); }
  Boolean IsRowAtPoint(const TPoint& point) override { return FGrid->IsRowAtPoint(point); }
  void MakeFocusedRowVisible() override { FGrid->MakeFocusedRowVisible(); }
  void HookListEvents(const TNotifyEvent& confirm, const TNotifyEvent& focusedRow,
                      const orv::Event<void(TObject* sender, Boolean accept)>& closeUp) override;
  void ApplyListAppearance(TcxLookAndFeel* lookAndFeel, TColor color, TFont* font) override;
  void ListShowing() override;
  void ListHiding() override;
  // Each call needs its EndListUpdate, on the exception path too, as SetListFieldNames shows.
  void BeginListUpdate() override { FGrid->BeginUpdate(); }
  void EndListUpdate() override { FGrid->EndUpdate(); }
  void AddListColumn(const AnsiString& fieldName) override;
  // Takes a list in the form that GetListFieldNames returns. Unlike AddListColumn, which adds a
  // single field, it works on the whole list.
  void CreateListColumns(const AnsiString& fieldNames) override { FGrid->CreateColumnsForFields(fieldNames); }
  TField* GetListColumnField(Integer index) override;
  AnsiString GetListColumnFieldName(Integer index) override;
  Integer IndexOfListFieldName(const AnsiString& name) override;
  TcxDBDataController* GetDBDataController() override { return FGrid->GetDBDataController(); }

 private:
  // Set in the constructor body and kept until the destructor, never exchanged, so the forwarding
  // methods use it without a null test.
  TcxCustomLookupDBGrid* FGrid = nullptr;
};

// Holds what lookup combo boxes share, above all the properties class; TcxLookupComboBox adds the
// typed Properties accessors that are published.
class TcxCustomLookupComboBox : public TcxCustomDBLookupEdit {
  ORV_CLASS(TcxCustomLookupComboBox, TcxCustomDBLookupEdit)
 public:
  explicit TcxCustomLookupComboBox(TComponent* owner) : TcxCustomDBLookupEdit(owner) {}
  TcxCustomEditPropertiesClass GetPropertiesClass() override;
  // The cast is unchecked and relies on GetPropertiesClass. A descendant that overrides that
  // method must name a class derived from TcxLookupComboBoxProperties.
  TcxLookupComboBoxProperties* LookupComboProperties() {
    return static_cast<TcxLookupComboBoxProperties*>(GetEffectiveProperties());
  }
};

class TcxLookupComboBox : public TcxCustomLookupComboBox {
  ORV_CLASS(TcxLookupComboBox, TcxCustomLookupComboBox)
 public:
  using TcxCustomLookupComboBox::TcxCustomLookupComboBox;
  TcxLookupComboBoxProperties* GetProperties() {
    return static_cast<TcxLookupComboBoxProperties*>(TcxCustomEdit::GetProperties());
  }
  // Copies the settings into the editor's own properties object; value itself is not kept and
  // stays the caller's.
  void SetProperties(TcxLookupComboBoxProperties* value) { GetProperties()->Assign(value); }
};

// A lookup combo box in the filter control: a fixed list of the keys' texts.
class TcxFilterLookupComboBoxHelper : public TcxFilterComboBoxHelper {
  ORV_CLASS(TcxFilterLookupComboBoxHelper, TcxFilterComboBoxHelper)
 public:
  TcxFilterLookupComboBoxHelper() = default;
  TcxCustomEditClass GetFilterEditorClass() const override;
  void GetEditValueAndText(TcxCustomEdit* edit, TcxCustomEditProperties* properties, AnsiString& text,
                           Variant& value) const override;
  void GetSupportedOperators(TcxCustomEditProperties* properties, TcxValueTypeClass valueTypeClass,
                             TcxFilterControlOperators& operators, Boolean extended) const override;
  void InitFilterProperties(TcxCustomEditProperties* properties, TcxCustomEditProperties* sourceProperties,
                            Boolean keepButtons) const override;
  // Accepts any value and leaves it unchanged, because the value is a record's key and may be of
  // any type.
  Boolean IsValueConvertible(TcxValueTypeClass valueTypeClass, Variant& value) const override { return true; }
  // Decides by the source's list definition, not by whether a provider is present.
  Boolean KeepsDefaultValuesProvider(TcxCustomEditProperties* sourceProperties) const override;
};
