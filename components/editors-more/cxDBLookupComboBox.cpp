/*
 * Implements the lookup combo box's properties around a drop-down grid that they own, and the
 * helper that sets such editors up for filter conditions. Columns, list source, options and the
 * sorting event live in the grid, so the accessors read and write it directly instead of keeping
 * copies. Changes to the columns run inside an update bracket, then the list field index is stored
 * again and Changed is raised. Where a bound lookup field defines the list, the source reads as
 * null and the index is left to the field. The last part publishes the properties in a fixed
 * order.
 */
#include "components/editors-more/cxDBLookupComboBox.h"

#include "components/editors/cxEditConsts.h"
#include "components/editors/cxEditPublished.h"
#include "components/editors/cxTextEditPublished.h"
#include "components/editors/cxFilterControlUtils.h"
#include "platform/dataset/DBConsts.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/forms/Published.h"
#include "platform/runtime/SysUtils.h"
#include "platform/windowing/User.h"

namespace {

// The constant exists so that its initializer runs during static initialization, which registers
// the properties class for editor repositories and pairs it with its filter helper.
const bool kLookupComboBoxRegistered = [] {
  GetEditPropertiesRegistry()->AddClass(TcxLookupComboBoxProperties::StaticClass(),
                                        GetLocalizedResourceString(&scxSEditRepositoryLookupComboBoxItem));
  FilterEditsController()->AddRegistration(TcxLookupComboBoxProperties::StaticClass(),
                                          TcxFilterLookupComboBoxHelper::StaticClass());
  return true;
}();

}  // namespace

// ==== Properties ===============================================================================

TcxLookupComboBoxProperties::TcxLookupComboBoxProperties(TPersistent* owner) : TcxCustomDBLookupEditProperties(owner) {
  // The grid is created without an owner component, so nothing else frees it; the destructor must.
  FGrid = GetLookupGridClass().Create(static_cast<TComponent*>(nullptr));
  FGrid->SetPopupMode(true);
  // An option changed directly on the grid's options object still reaches Changed this way,
  // without passing through SetListOptions.
  FGrid->GetOptions()->SetOnChanged(TNotifyEvent(this, &TcxLookupComboBoxProperties::ListOptionsChanged));
  AddDataChangedHandler();
}

// Undoes the constructor's AddDataChangedHandler while the grid still exists, since the destructor
// frees the grid afterwards.
void TcxLookupComboBoxProperties::BeforeDestruction() {
  RemoveDataChangedHandler();
  inherited::BeforeDestruction();
}

TcxLookupComboBoxProperties::~TcxLookupComboBoxProperties() { FGrid->Free(); }

// A source of another class goes to the inherited copy alone. For a lookup source the whole copy
// is one update, and EndUpdate runs on both the normal and the exception path, as a missed call
// would leave the update open.
void TcxLookupComboBoxProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxLookupComboBoxProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    SetGridMode(s->GetGridMode());
    SetListOptions(s->GetListOptions());
    // SetListSource raises an error when a lookup field defines the list and no synchronization is
    // running, so the source is copied only without such a definition.
    if (!HasLookupFieldDefinition()) {
      SetListSource(s->GetListSource());
      SetListColumns(s->GetListColumns());
    }
    SetOnSortingChanged(s->GetOnSortingChanged());
    inherited::Assign(source);
    // The definition is tested afresh after the inherited copy, not remembered from before it.
    // With a lookup field the columns are taken over at this point, and the source is not.
    if (HasLookupFieldDefinition()) SetListColumns(s->GetListColumns());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TcxCustomEditClass TcxLookupComboBoxProperties::GetEditClass() { return TcxLookupComboBox::StaticClass(); }

// Replaces the columns with copies of those in value. The collection passed must not be this
// grid's own, because the grid's columns are cleared before value is read.
void TcxLookupComboBoxProperties::SetListColumns(TcxLookupDBGridColumns* value) {
  FGrid->BeginUpdate();
  try {
    FGrid->GetColumns()->Clear();
    for (Integer i = 0; i < value->GetCount(); ++i) {
      auto* column = static_cast<TcxLookupDBGridColumn*>(FGrid->GetColumns()->Add());
      column->Assign(value->GetColumn(i));
    }
    // Clear also removed any result column, so it is asked for again before the grid's update
    // ends.
    AddLookupResultColumn();
  } catch (...) {
    FGrid->EndUpdate();
    throw;
  }
  FGrid->EndUpdate();
  // Keeps the stored index within the new columns; a lookup field names its own list column
  // (the copy of such properties took the columns alone, and its index is the field's).
  const Integer index = inherited::GetListFieldIndexValue();
  if (!HasLookupFieldDefinition()) TcxCustomLookupEditProperties::SetListFieldIndexValue(index);
  Changed();
}

// Joins the field names in column order: columns ID and Name give ID;Name, and no columns give an
// empty text.
AnsiString TcxLookupComboBoxProperties::GetListFieldNames() {
  AnsiString result;
  for (Integer i = 0; i < FGrid->GetColumns()->GetCount(); ++i) {
    if (i > 0) result += ";";
    result += FGrid->GetDBColumns()->GetColumn(i)->GetFieldName();
  }
  return result;
}

// Rebuilds the columns from a list of names, so settings made on the old columns, such as widths,
// are not carried over by this method.
void TcxLookupComboBoxProperties::SetListFieldNames(const AnsiString& value) {
  const AnsiString old = GetListFieldNames();
  BeginListUpdate();
  try {
    CreateListColumns(value);
    AddLookupResultColumn();
  } catch (...) {
    EndListUpdate();
    throw;
  }
  EndListUpdate();
  // Keeps the stored index within the new columns.
  const Integer index = inherited::GetListFieldIndexValue();
  if (!HasLookupFieldDefinition()) TcxCustomLookupEditProperties::SetListFieldIndexValue(index);
  // The names are compared after the rebuild, with any result column included. Assigning the same
  // list again rebuilds the columns but skips this call, whereas SetListColumns makes it each
  // time.
  if (GetListFieldNames() != old) Changed();
}

TDataSource* TcxLookupComboBoxProperties::GetListSource() {
  return HasLookupFieldDefinition() ? nullptr : FGrid->GetDataSource();
}

// Both checks come before the grid is touched, so an exception from either leaves the old source
// in place. While synchronizing, the source may be set even though a lookup field defines the
// list.
void TcxLookupComboBoxProperties::SetListSource(TDataSource* value) {
  if (HasLookupFieldDefinition() && !IsSynchronizing()) DatabaseError(orv::db::SPropDefByLookup);
  CheckCircularLink(value);
  FGrid->SetDataSource(value);
  Changed();
}

// The sum of the column widths alone: 80 and 120 give 200, and no columns give 0.
Integer TcxLookupComboBoxProperties::GetListWidth() {
  Integer width = 0;
  for (Integer i = 0; i < FGrid->GetColumns()->GetCount(); ++i) width += FGrid->GetColumns()->GetColumn(i)->GetWidth();
  return width;
}

// The grid has one slot for each of these events, so a later call takes the list over from the
// earlier one. Empty events detach it.
void TcxLookupComboBoxProperties::HookListEvents(const TNotifyEvent& confirm, const TNotifyEvent& focusedRow,
                                                 const orv::Event<void(TObject* sender, Boolean accept)>& closeUp) {
  FGrid->SetOnConfirm(confirm);
  FGrid->SetOnFocusedRowChanged(focusedRow);
  FGrid->SetOnCloseUp(closeUp);
}

// A null look-and-feel or font leaves the grid's current one, while the color is applied each
// time. The look-and-feel is linked as a master; the font is assigned.
void TcxLookupComboBoxProperties::ApplyListAppearance(TcxLookAndFeel* lookAndFeel, TColor color, TFont* font) {
  if (lookAndFeel) FGrid->GetLookAndFeel()->SetMaster(lookAndFeel);
  FGrid->SetColor(color);
  if (font) FGrid->GetFont()->Assign(font);
}

// Hands the grid class the cursor's screen position at the moment of opening. The value belongs to
// the class, not to this grid, so each opening replaces it.
void TcxLookupComboBoxProperties::ListShowing() {
  TPoint p;
  GetCursorPos(&p);
  TcxCustomLookupGrid::SetLastCursorPos(p);
}

// A press or drag in the list ends with it: its auto-scroll would go on moving the hidden list,
// and the release of that press would be taken for one ended in the list opened again.
void TcxLookupComboBoxProperties::ListHiding() {
  FGrid->SetMouseCapture(false);
  // Perform delivers the message directly instead of queueing it, so the cancel is handled before
  // this method returns.
  FGrid->Perform(WM_CANCELMODE);
}

// A field already listed keeps its place, whatever the case of the name. A new one goes to the
// front: adding ID to City;Name gives ID;City;Name, which shifts the index of each older column by
// one.
void TcxLookupComboBoxProperties::AddListColumn(const AnsiString& fieldName) {
  if (IndexOfListFieldName(fieldName) != -1) return;
  auto* column = static_cast<TcxLookupDBGridColumn*>(FGrid->GetColumns()->Add());
  column->SetFieldName(fieldName);
  column->SetIndex(0);
}

// An index out of range gives null, so the -1 of IndexOfListFieldName can be passed straight in.
TField* TcxLookupComboBoxProperties::GetListColumnField(Integer index) {
  if (index < 0 || index >= FGrid->GetColumns()->GetCount()) return nullptr;
  return FGrid->GetDBColumns()->GetColumn(index)->GetField();
}

// Follows the same range rule, with an empty text in place of null.
AnsiString TcxLookupComboBoxProperties::GetListColumnFieldName(Integer index) {
  if (index < 0 || index >= FGrid->GetColumns()->GetCount()) return {};
  return FGrid->GetDBColumns()->GetColumn(index)->GetFieldName();
}

// Ignores case and returns the first match, or -1 when there is none. AddListColumn depends on
// this to avoid duplicates.
Integer TcxLookupComboBoxProperties::IndexOfListFieldName(const AnsiString& name) {
  for (Integer i = 0; i < FGrid->GetColumns()->GetCount(); ++i)
    if (SameText(FGrid->GetDBColumns()->GetColumn(i)->GetFieldName(), name)) return i;
  return -1;
}

TcxCustomEditPropertiesClass TcxCustomLookupComboBox::GetPropertiesClass() {
  return TcxLookupComboBoxProperties::StaticClass();
}

// ==== Filter helper ============================================================================

TcxCustomEditClass TcxFilterLookupComboBoxHelper::GetFilterEditorClass() const {
  return TcxLookupComboBox::StaticClass();
}

// The condition keeps the key as its value and shows the record's text. For key 7 of a record
// shown as Paris, value is 7 and text is Paris; without lookup data the text is the key itself, 7.
void TcxFilterLookupComboBoxHelper::GetEditValueAndText(TcxCustomEdit* edit, TcxCustomEditProperties* properties,
                                                        AnsiString& text, Variant& value) const {
  value = edit->GetEditValueProperty();
  auto* lookup = dynamic_cast<TcxCustomLookupEdit*>(edit);
  text = lookup && lookup->LookupEditData() ? lookup->LookupEditData()->GetKeyDisplayText(value) : VarToStr(value);
}

void TcxFilterLookupComboBoxHelper::GetSupportedOperators(TcxCustomEditProperties* properties,
                                                          TcxValueTypeClass valueTypeClass,
                                                          TcxFilterControlOperators& operators, Boolean extended) const {
  // The set is fixed: neither the value type nor the extended flag changes it.
  operators = TcxFilterControlOperators{1, 2, 9, 10};
}

// The inherited setup runs first so that the settings below have the last word. The cast is
// unchecked, so properties must belong to a lookup combo box, as GetFilterEditorClass implies.
void TcxFilterLookupComboBoxHelper::InitFilterProperties(TcxCustomEditProperties* properties,
                                                         TcxCustomEditProperties* sourceProperties,
                                                         Boolean keepButtons) const {
  inherited::InitFilterProperties(properties, sourceProperties, keepButtons);
  auto* p = static_cast<TcxLookupComboBoxProperties*>(properties);
  p->SetDropDownAutoSize(true);
  p->SetDropDownListStyle(lsFixedList);
  p->SetDropDownSizeable(true);
  p->SetIncrementalFiltering(true);
}

// True only when a bound lookup field defines the source's list, since that list depends on the
// field. Null or properties of another class give false.
Boolean TcxFilterLookupComboBoxHelper::KeepsDefaultValuesProvider(TcxCustomEditProperties* sourceProperties) const {
  auto* p = dynamic_cast<TcxCustomDBLookupEditProperties*>(sourceProperties);
  return p && p->HasLookupFieldDefinition();
}

// ==== Published ================================================================================

// The combo box's run with the lookup's own names between. The list is the grid's, so the
// combo box's strings, their sort order, the list box's item height and its drawing and
// measuring events are not among them, and the grid's auto size takes the auto width's place.
ORV_PUBLISH(TcxLookupComboBoxProperties) {
  using T = TcxLookupComboBoxProperties;
  // The groups are split so that the lookup's own properties fall between the shared ones; moving
  // a line changes the published order.
  orv::PublishEditPropertiesRun(
      p, {"Alignment", "AssignedValues", "AutoSelect", "BeepOnError", "ButtonGlyph", "CaseInsensitive"});
  p.Property("CaseSensitiveSearch", &T::GetCaseSensitiveSearch, &T::SetCaseSensitiveSearch).Default(false);
  orv::PublishEditPropertiesRun(p, {"CharCase", "ClearKey"});
  p.Property("DropDownAutoSize", &T::GetDropDownAutoSize, &T::SetDropDownAutoSize).Default(false);
  p.Property("DropDownHeight", &T::GetDropDownHeight, &T::SetDropDownHeight).Default(0);
  p.Property("DropDownListStyle", &T::GetDropDownListStyle, &T::SetDropDownListStyle).Default(lsEditFixedList);
  orv::PublishEditPropertiesRun(p, {"DropDownRows"});
  p.Property("DropDownSizeable", &T::GetDropDownSizeable, &T::SetDropDownSizeable).Default(false);
  p.Property("DropDownWidth", &T::GetDropDownWidth, &T::SetDropDownWidth).Default(0);
  p.Property("GridMode", &T::GetGridMode, &T::SetGridMode).Default(false);
  orv::PublishEditPropertiesRun(
      p, {"HideSelection", "IgnoreMaskBlank", "ImeMode", "ImeName", "ImmediateDropDown", "ImmediatePost",
          "ImmediateUpdateText"});
  p.Property("IncrementalFiltering", &T::GetIncrementalFilteringValue, &T::SetIncrementalFiltering).Default(true);
  orv::PublishEditPropertiesRun(p, {"IncrementalSearch"});
  p.Property("KeyFieldNames", &T::GetKeyFieldNames, &T::SetKeyFieldNames);
  // Has a getter only: the grid's own collection is handed out and filled in place.
  p.Property("ListColumns", [](T* x) { return static_cast<TCollection*>(x->GetListColumns()); });
  // Not stored, because the names follow from ListColumns. Reading them back as well would run
  // CreateListColumns over the columns just loaded.
  p.Property("ListFieldNames", &T::GetListFieldNames, &T::SetListFieldNames).Stored(false);
  // Follows ListColumns because the index refers to one of those columns, which must exist first.
  p.Property("ListFieldIndex", &T::GetListFieldIndex, &T::SetListFieldIndex).Default(0);
  p.Property("ListOptions", &T::GetListOptions, &T::SetListOptions);
  p.Property("ListSource", &T::GetListSource, &T::SetListSource);
  orv::PublishEditPropertiesRun(p, {"MaskKind", "EditMask", "MaxLength", "OEMConvert", "PopupAlignment",
                                    "PostPopupValueOnTab", "ReadOnly", "Revertable", "UseLeftAlignmentOnEditing",
                                    "ValidateOnEnter", "OnChange", "OnCloseUp", "OnEditValueChanged", "OnInitPopup",
                                    "OnNewLookupDisplayText", "OnPopup"});
  p.Property("OnSortingChanged", &T::GetOnSortingChanged, &T::SetOnSortingChanged);
  orv::PublishEditPropertiesRun(p, {"OnValidate"});
}

ORV_PUBLISH(TcxLookupComboBox) {
  using T = TcxLookupComboBox;
  orv::PublishTextEditorSet(p);
  p.Property("Properties", [](T* x) { return x->GetProperties(); },
             [](T* x, TcxLookupComboBoxProperties* v) { x->SetProperties(v); });
  // No value (Null) is the editor's empty state and is not written.
  p.Property("EditValue", [](T* x) { return x->GetEditValueProperty(); }, [](T* x, Variant v) { x->SetEditValue(v); })
      .Stored([](T* x) { return x->IsEditValueStored(); });
}
