/*
 * Runs a lookup editor over the records of a dataset: the edit value is a record's key and the
 * text shown comes from one of the list's columns. The properties object finds keys and texts in
 * the data controller's loaded records or, in grid mode, by Locate on the live dataset with the
 * texts cached in FLookupList. When the edited field is a lookup field, SetLookupField copies its
 * definition into the list while FSynchronizing lets the guarded setters through. The lookup data
 * and editor classes translate between record indexes and keys. LockListDataChanged and
 * UnlockListDataChanged must stay paired around cursor moves, also when an exception passes.
 */
#include "components/editors-more/cxDBLookupEdit.h"

#include <algorithm>

#include "components/data/cxDBData.h"
#include "components/data/cxDataStorage.h"
#include "components/data/cxVariants.h"
#include "components/editors-more/cxDBEdit.h"
#include "components/foundation/cxClasses.h"
#include "platform/dataset/DBConsts.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Separators are counted, not names: "A;B" gives 2, a blank list 0, and "A;" also 2, which matches
// how IsKeyValidForFields splits the list.
Integer KeyFieldNameCount(const AnsiString& names) {
  if (Trim(names).empty()) return 0;
  return Integer(std::count(names.begin(), names.end(), ';')) + 1;
}

// A variant of one Null per key field.
Variant NullKeyArray(Integer count) {
  // The bounds are inclusive, so two key fields make an array 0..1. The elements are variants
  // because each has to hold a Null.
  Variant v = VarArrayCreate(0, count - 1, varVariant);
  for (Integer i = 0; i < count; ++i) v.PutElement(i, Null());
  return v;
}

// Whether the key fits the key fields: every field exists, the value count matches, and a Null
// part only for a field that is not auto-incrementing.
Boolean IsKeyValidForFields(TDataSet* dataSet, const AnsiString& names, const Variant& key) {
  std::vector<AnsiString> fields;
  std::size_t start = 0;
  // The test is <= so that the name after the last separator is taken too. "ID;Code" (7
  // characters) yields ID up to 2 and Code up to 7, then start is 8 and the loop ends. An empty
  // list yields one empty name.
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == AnsiString::npos) end = names.size();
    fields.push_back(Trim(names.substr(start, end - start)));
    start = end + 1;
  }
  const Boolean isArray = VarIsArray(key);
  // One key field takes a plain value and several take an array; a one-element array for a single
  // field is refused.
  if ((fields.size() > 1) != isArray) return false;
  // Both bounds are inclusive, hence the + 1: bounds 0 and 1 hold two values.
  if (isArray && VarArrayHighBound(key, 1) - VarArrayLowBound(key, 1) + 1 != Integer(fields.size())) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TField* f = dataSet->FindField(fields[i]);
    if (!f) return false;
    const Variant part = isArray ? key.GetElement(VarArrayLowBound(key, 1) + Integer(i)) : key;
    if (VarIsNull(part) && f->GetDataType() == ftAutoInc) return false;
  }
  return true;
}

// Whether the dataset is open and only browsing: a Locate there moves the cursor and nothing else.
Boolean IsBrowsing(TDataSet* dataSet) { return dataSet && dataSet->GetActive() && dataSet->GetState() == dsBrowse; }

}  // namespace

// ==== Properties ===============================================================================

void TcxCustomDBLookupEditProperties::BeforeDestruction() {
  // With the field cleared, AddLookupResultColumn adds nothing and SetLookupField(nullptr) returns
  // at its first test, should the inherited teardown still announce a change.
  FLookupField = nullptr;
  inherited::BeforeDestruction();
}

// The notifier goes first because it holds a callback into this object. FLookupSource is not freed
// here: it is either null or the same object as FCachedLookupSource.
TcxCustomDBLookupEditProperties::~TcxCustomDBLookupEditProperties() {
  if (FLookupSourceFreeNotifier) FLookupSourceFreeNotifier->Free();
  if (FCachedLookupSource) FCachedLookupSource->Free();
  if (FLookupList) FLookupList->Free();
}

void TcxCustomDBLookupEditProperties::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TcxCustomDBLookupEditProperties*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    inherited::Assign(source);
    FCaseSensitiveSearch = s->FCaseSensitiveSearch;
    // A list defined by a lookup field keeps its own keys; SetKeyFieldNames would raise an error
    // for it.
    if (!HasLookupFieldDefinition()) SetKeyFieldNames(s->GetKeyFieldNames());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxCustomDBLookupEditProperties::SetGridMode(Boolean value) {
  if (GetGridMode() == value) return;
  // The list object is itself the flag that GetGridMode reads, so creating or freeing it switches
  // the mode. Leaving grid mode drops the cached texts with it.
  if (value)
    FLookupList = new TcxLookupList;
  else
    FreeAndNil(FLookupList);
  // While a form description is read, change notices wait until the end and never reach
  // NotifyChanged: the list's data controller takes the mode here, so a combo read in grid mode
  // keeps a buffer of the table instead of all of it.
  if (TcxDBDataController* dc = GetDBDataController())
    WithoutNotice([&] { dc->GetDataModeController()->SetGridMode(value); });
  Changed();
}

AnsiString TcxCustomDBLookupEditProperties::GetKeyFieldNames() {
  TcxDBDataController* dc = GetDBDataController();
  return dc ? dc->GetKeyFieldNames() : AnsiString();
}

void TcxCustomDBLookupEditProperties::SetKeyFieldNames(const AnsiString& value) {
  // While a lookup field defines the list, an outside caller gets an exception here.
  // FSynchronizing marks the changes that come from applying that definition.
  if (HasLookupFieldDefinition() && !FSynchronizing) DatabaseError(orv::db::SPropDefByLookup);
  TcxDBDataController* dc = GetDBDataController();
  if (!dc || dc->GetKeyFieldNames() == value) return;
  dc->SetKeyFieldNames(value);
  Changed();
}

Boolean TcxCustomDBLookupEditProperties::KeyIsListField() {
  const AnsiString names = GetKeyFieldNames();
  if (KeyFieldNameCount(names) != 1) return false;
  TcxDBDataController* dc = GetDBDataController();
  TDataSet* dataSet = dc ? dc->GetDataSet() : nullptr;
  if (!dataSet) return false;
  TField* field = dataSet->FindField(Trim(names));
  // The two field pointers are compared, so the list column must show the very field that is the
  // key. With lsEditList a field of any type qualifies; the other styles need a string field.
  return field && field == GetListField() &&
         (GetDropDownListStyle() == lsEditList || dynamic_cast<TStringField*>(field) != nullptr);
}

TcxCustomEditClass TcxCustomDBLookupEditProperties::GetEditClass() { return TcxCustomDBLookupEdit::StaticClass(); }

TClass TcxCustomDBLookupEditProperties::GetLookupDataClass() {
  return TcxCustomDBLookupEditLookupData::StaticClass();
}

Integer TcxCustomDBLookupEditProperties::GetValueExchangeMode(Boolean focused) {
  // The result 2 matters to GetClearValue, which builds an array of Nulls for a key of several
  // fields in that mode.
  if (GetBoundLookupField()) return focused ? 2 : 1;
  return inherited::GetValueExchangeMode(focused);
}

Boolean TcxCustomDBLookupEditProperties::IsLookupFieldBound() { return GetBoundLookupField() != nullptr; }

Boolean TcxCustomDBLookupEditProperties::EditsKeyAsText() {
  return GetDropDownListStyle() == lsEditList && KeyIsListField();
}

void TcxCustomDBLookupEditProperties::EditValueToDisplayValue(const Variant& value, Variant& displayValue,
                                                              Boolean focused) {
  // The key is its own text here, so no record is looked up: a key "AB" that is missing from the
  // list still shows as "AB" in an unfocused editor.
  if (KeyIsListField() && GetDropDownListStyle() != lsEditList && !focused) {
    displayValue = Variant(VarToStr(value));
    return;
  }
  inherited::EditValueToDisplayValue(value, displayValue, focused);
}

void TcxCustomDBLookupEditProperties::ClearDefaultValuesProvider() {
  // The inherited call comes first so that the change announced below sees the provider as it
  // stands afterwards: NotifyChanged then runs UpdateLookupField, which binds or releases the
  // lookup field to match.
  inherited::ClearDefaultValuesProvider();
  BeginUpdate();
  Changed();
  EndUpdate();
}

void TcxCustomDBLookupEditProperties::NotifyChanged() {
  // Cached texts may belong to an earlier list field or dataset, so a change empties the cache and
  // GetKeyDisplayText fills it again on demand.
  if (FLookupList) FLookupList->Clear();
  if (TcxDBDataController* dc = GetDBDataController()) dc->GetDataModeController()->SetGridMode(GetGridMode());
  // A change announced while a lookup field's definition is being applied (the list's data
  // source, its columns) leaves the list to that definition: a result column added meanwhile
  // would keep the columns it is to replace, and its values would not be read.
  if (!FSynchronizing) {
    // This order matters: AddLookupResultColumn reads FLookupField, which UpdateLookupField sets.
    UpdateLookupField();
    AddLookupResultColumn();
  }
  inherited::NotifyChanged();
}

TAlignment TcxCustomDBLookupEditProperties::GetDefaultHorzAlignment() {
  if (TField* f = GetListField()) return f->GetAlignment();
  return inherited::GetDefaultHorzAlignment();
}

Integer TcxCustomDBLookupEditProperties::GetDefaultMaxLength() {
  if (TField* f = GetListField()) return f->GetSize();
  return inherited::GetDefaultMaxLength();
}

Boolean TcxCustomDBLookupEditProperties::GetIncrementalFiltering() {
  // Grid mode holds a buffer of the table, not all of it, so filtering the loaded records could
  // miss matches.
  return GetGridMode() ? false : inherited::GetIncrementalFiltering();
}

Integer TcxCustomDBLookupEditProperties::GetListFieldIndexValue() {
  // With a bound lookup field the index is worked out from the result field's name and the stored
  // index is ignored. It is -1 when the list has no such column.
  if (TField* f = GetBoundLookupField()) return IndexOfListFieldName(f->GetLookupResultField());
  return inherited::GetListFieldIndexValue();
}

void TcxCustomDBLookupEditProperties::SetListFieldIndexValue(Integer index) {
  if (HasLookupFieldDefinition() && !FSynchronizing) DatabaseError(orv::db::SPropDefByLookup);
  inherited::SetListFieldIndexValue(index);
}

void TcxCustomDBLookupEditProperties::LockListDataChanged() {
  inherited::LockListDataChanged();
  TcxDBDataController* dc = GetDBDataController();
  if (dc && dc->IsGridMode()) {
    // Counts the locks taken in grid mode, so that the unlock releases what was locked even if the
    // mode is switched off in between.
    ++FGridModeLockCount;
    dc->LockGridModeNotify();
  }
}

void TcxCustomDBLookupEditProperties::UnlockListDataChanged() {
  // The count is tested here, not the current mode. The two locks are released in the reverse
  // order of taking them.
  if (FGridModeLockCount != 0) {
    if (TcxDBDataController* dc = GetDBDataController()) dc->UnlockGridModeNotify();
    --FGridModeLockCount;
  }
  inherited::UnlockListDataChanged();
}

Integer TcxCustomDBLookupEditProperties::FindRecordIndexByText(Integer listFieldIndex, const AnsiString& text,
                                                               Boolean partial) {
  if (!GetGridMode()) return inherited::FindRecordIndexByText(listFieldIndex, text, partial);
  TcxDBDataController* dc = GetDBDataController();
  if (!dc) return -1;
  Integer result = -1;
  LockListDataChanged();
  try {
    TDataSet* dataSet = dc->GetDataSet();
    // Outside browse mode a Locate would end the edit or insert in progress, so the search reports
    // nothing found. An index of -1 means there is no column to search.
    if (IsBrowsing(dataSet) && listFieldIndex != -1) {
      TField* field = GetListColumnField(listFieldIndex);
      // Empty text cannot be converted for a number or date field, so Null is searched for there;
      // a string field is searched for the empty string.
      const Variant value = text.empty() && !dynamic_cast<TStringField*>(field) ? Null() : Variant(text);
      TLocateOptions options;
      if (partial) options.Include(loPartialKey);
      if (!FCaseSensitiveSearch) options.Include(loCaseInsensitive);
      // The cursor stays on the record found, unlike in GetKeyDisplayText, because the index
      // returned is that of the focused record.
      if (dataSet->Locate(GetListColumnFieldName(listFieldIndex), value, options))
        result = dc->GetEffectiveFocusedRecordIndex();
    }
  } catch (const EDatabaseError&) {
    // A failed search or a text that does not convert to the field's type counts as no match.
    // Other exceptions go on to the caller after the unlock.
    result = -1;
  } catch (const EVariantError&) {
    result = -1;
  } catch (...) {
    UnlockListDataChanged();
    throw;
  }
  UnlockListDataChanged();
  return result;
}

AnsiString TcxCustomDBLookupEditProperties::GetKeyDisplayText(const Variant& key) {
  const Integer i = GetEffectiveListFieldIndex();
  TcxDBDataController* dc = GetDBDataController();
  if (i == -1 || !dc) return {};
  if (GetGridMode()) {
    Integer index = 0;
    // On a miss, Find leaves in index the place where the key belongs, and the Insert below uses
    // it, so the list must not change in between.
    if (FLookupList->Find(key, index)) return FLookupList->EntryAt(index)->DisplayText;
    // Looking the key up moves the table's cursor, which would end an edit or an insert the
    // program or another control has begun there: the text waits (uncached) for the record's post.
    if (!IsBrowsing(dc->GetDataSet())) return {};
    AnsiString text;
    LockListDataChanged();
    try {
      TDataSet* dataSet = dc->GetDataSet();
      TField* listField = GetListField();
      const AnsiString names = GetKeyFieldNames();
      // A key that does not fit the key fields is not searched for; its empty text is still cached
      // below.
      if (listField && IsKeyValidForFields(dataSet, names, key)) {
        // Only the text is wanted: the cursor goes back to the record the table stood on, so
        // that the program's own position in the table (and the record it edits next) stays.
        const TBookmarkStr here = dataSet->GetBookmark();
        dataSet->DisableControls();
        try {
          // The text is read before the cursor goes back, since the field shows the current
          // record. If nothing is found, the text stays empty.
          if (dataSet->Locate(names, key, TLocateOptions())) text = listField->GetDisplayText();
          if (!here.empty() && dataSet->BookmarkValid(here)) dataSet->SetBookmark(here);
        } catch (...) {
          dataSet->EnableControls();
          throw;
        }
        dataSet->EnableControls();
      }
    } catch (const EDatabaseError&) {
    } catch (const EVariantError&) {
    } catch (...) {
      UnlockListDataChanged();
      throw;
    }
    UnlockListDataChanged();
    // An empty text is cached as well, so a key without a record is not searched for again until
    // the cache is cleared.
    FLookupList->Insert(index, key, text);
    return text;
  }
  Integer record = -1;
  try {
    record = dc->GetRecordIndexByKey(key);
  } catch (const EVariantError&) {
    record = -1;
  }
  return record == -1 ? AnsiString() : dc->GetDisplayText(record, i);
}

Variant TcxCustomDBLookupEditProperties::GetEmptyKey() {
  // The empty key has the same shape as a real one: plain Null for a single key field, an array of
  // two Nulls for "A;B".
  const Integer n = KeyFieldNameCount(GetKeyFieldNames());
  return n > 1 ? NullKeyArray(n) : Null();
}

TField* TcxCustomDBLookupEditProperties::GetBoundField() {
  IcxEditDefaultValuesProvider* provider = GetDefaultValuesProvider();
  auto* db = provider ? dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(provider->GetProviderObject()) : nullptr;
  return db ? db->GetField() : nullptr;
}

TField* TcxCustomDBLookupEditProperties::GetBoundLookupField() {
  TField* field = GetBoundField();
  // A field being destroyed counts as unbound. That is how LookupFieldFreed, through
  // UpdateLookupField, comes to release it.
  return field && field->GetFieldKind() == fkLookup && !field->GetComponentState().Contains(csDestroying) ? field
                                                                                                            : nullptr;
}

TField* TcxCustomDBLookupEditProperties::GetListField() {
  const Integer i = GetEffectiveListFieldIndex();
  return i == -1 ? nullptr : GetListColumnField(i);
}

void TcxCustomDBLookupEditProperties::CheckCircularLink(TDataSource* source) {
  TField* field = GetBoundField();
  if (!field || !source || !source->GetDataSet()) return;
  // Datasets here have no master links, so the edited dataset itself is the only circle.
  if (source->GetDataSet() == field->GetDataSet()) DatabaseError(orv::db::SCircularDataLink);
}

void TcxCustomDBLookupEditProperties::UpdateLookupField() {
  // The field is applied first because that may replace the list's data source; the check below
  // has to see the resulting one.
  SetLookupField(GetBoundLookupField());
  TcxDBDataController* dc = GetDBDataController();
  // Any bound field: a list source given before the binding is checked here.
  if (dc && dc->GetDataSource()) CheckCircularLink(dc->GetDataSource());
}

void TcxCustomDBLookupEditProperties::SetLookupField(TField* field) {
  // Repeated change notices arrive with the same field and must not rebuild the list.
  if (field == FLookupField) return;
  TcxDBDataController* dc = GetDBDataController();
  if (!field) {
    FreeAndNil(FLookupSourceFreeNotifier);
    FLookupField = nullptr;
    // Only the source made here is taken off the list; a source that the program assigned stays.
    if (dc && FCachedLookupSource && dc->GetDataSource() == FCachedLookupSource) dc->SetDataSource(nullptr);
    FLookupSource = nullptr;
    return;
  }
  // One data source serves all later lookup fields and is freed in the destructor.
  if (!FCachedLookupSource) FCachedLookupSource = new TDataSource(nullptr);
  FLookupSource = FCachedLookupSource;
  // A new notifier for each field also ends the watch on the previous one.
  FreeAndNil(FLookupSourceFreeNotifier);
  FLookupSourceFreeNotifier = new TcxFreeNotificator(nullptr);
  FLookupSourceFreeNotifier->SetOnFreeNotification(
      TcxFreeNotificationEvent(this, &TcxCustomDBLookupEditProperties::LookupFieldFreed));
  FLookupSourceFreeNotifier->AddSender(field);
  // Set before the dataset and the list are touched, so that a change notice they cause finds this
  // field already current and returns at the first test.
  FLookupField = field;
  FLookupSource->SetDataSet(field->GetLookupDataSet());
  if (!dc) return;
  // Lets SetListFieldIndexValue through its guard and keeps NotifyChanged from adding a result
  // column halfway. It must be reset on both ways out, or the guards would stay open.
  FSynchronizing = true;
  try {
    // The data source comes first because the columns and key names refer to fields of its
    // dataset.
    dc->SetDataSource(FLookupSource);
    // Columns that already include the result field are kept; otherwise the list is built from the
    // result field alone.
    if (IndexOfListFieldName(field->GetLookupResultField()) == -1) CreateListColumns(field->GetLookupResultField());
    dc->SetKeyFieldNames(field->GetLookupKeyFields());
    SetListFieldIndexValue(0);
  } catch (...) {
    FSynchronizing = false;
    throw;
  }
  FSynchronizing = false;
}

void TcxCustomDBLookupEditProperties::AddLookupResultColumn() {
  if (FLookupField && !FLookupField->GetLookupResultField().empty()) AddListColumn(FLookupField->GetLookupResultField());
}

// ==== Lookup data ==============================================================================

void TcxCustomDBLookupEditLookupData::SetKeyFromRecord(Integer recordIndex) {
  TcxCustomDataController* dc = DataController();
  // No record, or no list at all, gives a Null key.
  SetCurrentKey(recordIndex == -1 || !dc ? Null() : dc->GetRecordID(recordIndex));
}

void TcxCustomDBLookupEditLookupData::FocusRecordOfKey() {
  auto* dc = dynamic_cast<TcxDBDataController*>(DataController());
  if (!dc) return;
  TcxCustomLookupEditProperties* p = LookupProperties();
  p->LockListDataChanged();
  try {
    // A key that cannot be compared or searched for leaves the focus where it was; the two
    // exceptions are swallowed for that reason.
    dc->LocateByKey(GetKey());
  } catch (const EVariantError&) {
  } catch (const EDatabaseError&) {
  } catch (...) {
    p->UnlockListDataChanged();
    throw;
  }
  p->UnlockListDataChanged();
}

// ==== The editor ===============================================================================

TcxCustomEditPropertiesClass TcxCustomDBLookupEdit::GetPropertiesClass() {
  return TcxCustomDBLookupEditProperties::StaticClass();
}

void TcxCustomDBLookupEdit::GetClearValue(Variant& value) {
  TcxCustomDBLookupEditProperties* p = DBLookupProperties();
  const AnsiString names = p->GetKeyFieldNames();
  // A cleared key of several fields must still have one part per field, so "A;B" gives two Nulls
  // in place of the inherited value.
  if (p->GetValueExchangeMode(Focused()) == 2 && names.find(';') != AnsiString::npos) {
    value = NullKeyArray(KeyFieldNameCount(names));
    return;
  }
  inherited::GetClearValue(value);
}

Boolean TcxCustomDBLookupEdit::IsValidChar(char c) {
  TField* field = nullptr;
  TcxCustomDBLookupEditProperties* p = DBLookupProperties();
  const Integer i = p->GetEffectiveListFieldIndex();
  if (i != -1) field = p->GetListColumnField(i);
  // Typed characters are judged by the list field, whose text is being typed, and not by the key
  // field. With no list field, every character is accepted.
  return !field || field->IsValidChar(c);
}

Variant TcxCustomDBLookupEdit::ItemIndexToLookupKey(Integer index) {
  TcxCustomDataController* dc = DBLookupProperties()->GetListDataController();
  return index == -1 || !dc ? Null() : dc->GetRecordID(index);
}

Integer TcxCustomDBLookupEdit::LookupKeyToItemIndex(const Variant& key) {
  TcxDBDataController* dc = DBLookupProperties()->GetDBDataController();
  if (!dc) return -1;
  try {
    // This reverses ItemIndexToLookupKey. A key of a type that cannot be compared with the
    // records' keys gives -1, as an unknown key does.
    return dc->GetRecordIndexByKey(key);
  } catch (const EVariantError&) {
    return -1;
  }
}

void TcxCustomDBLookupEdit::EditValueToDisplayValue(const Variant& value, Variant& displayValue, Boolean focused) {
  TcxCustomDBLookupEditProperties* p = DBLookupProperties();
  // This is the exact opposite of the test in the properties' EditValueToDisplayValue; the two
  // must change together.
  if (p->GetDropDownListStyle() == lsEditList || focused || !p->KeyIsListField()) {
    p->EditValueToDisplayValue(value, displayValue, focused);
    return;
  }
  displayValue = Variant(VarToStr(value));
}

void TcxCustomDBLookupEdit::PopupWindowClosed(TObject* sender) {
  inherited::PopupWindowClosed(sender);
  TcxDBDataController* dc = DBLookupProperties()->GetDBDataController();
  // In sync mode the lookup data takes its key from the edit value again after the inherited
  // close, so that the record the list last stood on does not remain as the key.
  if (dc && dc->GetDataModeController()->GetSyncMode() && LookupEditData()) {
    Variant v;
    GetEditValue(v);
    LookupEditData()->SetKey(v);
  }
}
