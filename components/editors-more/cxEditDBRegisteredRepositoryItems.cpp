#include "components/editors-more/cxEditDBRegisteredRepositoryItems.h"

#include <memory>

#include "components/editors-more/cxDBEditRepository.h"
#include "components/editors-more/cxEditRepositoryItems.h"
#include "platform/dataset/Fields.h"

void TcxEditDBRegisteredRepositoryItems::BeforeDestruction() {
  FDestroying = true;
  ClearAllEntries();
  inherited::BeforeDestruction();
}

void TcxEditDBRegisteredRepositoryItems::ClearAllEntries() {
  ClearEntries();
  while (!FLookupEntries.empty()) DeleteEntry(FLookupEntries, Integer(FLookupEntries.size()) - 1);
  while (!FCurrencyEntries.empty()) DeleteEntry(FCurrencyEntries, Integer(FCurrencyEntries.size()) - 1);
}

void TcxEditDBRegisteredRepositoryItems::RepositoryItemDestroyed(TcxEditRepositoryItem* item) {
  inherited::RepositoryItemDestroyed(item);
  RemoveItemFrom(FLookupEntries, item);
  RemoveItemFrom(FCurrencyEntries, item);
}

Boolean TcxEditDBRegisteredRepositoryItems::HoldsItem(TcxEditRepositoryItem* item) const {
  const auto holds = [item](const TcxEditRegisteredRepositoryItemsDataArray& entries) {
    for (const TcxEditRegisteredRepositoryItemsData& e : entries)
      if (e.RepositoryItem == item) return true;
    return false;
  };
  return inherited::HoldsItem(item) || holds(FLookupEntries) || holds(FCurrencyEntries);
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::CurrencyItem() {
  return FCurrencyEntries.empty() ? DefaultRepositoryItem() : FCurrencyEntries.front().RepositoryItem;
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::LookupItem() {
  return FLookupEntries.empty() ? DefaultRepositoryItem() : FLookupEntries.front().RepositoryItem;
}

Boolean TcxEditDBRegisteredRepositoryItems::IsCurrencyField(TField* field) {
  auto* real = dynamic_cast<orv::TRealField*>(field);
  return real && real->GetCurrency();
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::ItemForField(TField* field) {
  if (!field) return DefaultRepositoryItem();
  if (field->GetFieldKind() == fkLookup) return LookupItem();
  if (dynamic_cast<TNumericField*>(field) && IsCurrencyField(field)) return CurrencyItem();
  return ItemForFieldType(field->GetDataType());
}

void RegisterDefaultFieldTypeEditors(TcxEditDBRegisteredRepositoryItems* registry) {
  TcxEditRepository* repository = GetGlobalEditRepository();
  registry->RegisterDefault(-1, repository->CreateItem(TcxEditRepositoryMaskItem::StaticClass()));
  TcxEditRepositoryItem* currency = repository->CreateItem(TcxEditRepositoryCurrencyItem::StaticClass());
  registry->RegisterCurrencyItem(-1, currency);
  // Lookup fields: a plain list of the result field, without header or lines.
  auto* lookup = static_cast<TcxEditRepositoryLookupComboBoxItem*>(
      repository->CreateItem(TcxEditRepositoryLookupComboBoxItem::StaticClass()));
  lookup->GetItemProperties()->GetListOptions()->SetGridLines(TcxLookupGridLines::glNone);
  lookup->GetItemProperties()->SetDropDownListStyle(lsEditFixedList);
  lookup->GetItemProperties()->GetListOptions()->SetShowHeader(false);
  registry->RegisterLookupItem(-1, lookup);
  // One new item per field type, in the order of the types, so that changing one field type's
  // editor leaves the others. Currency, BCD and FMTBcd fields have no item of their own: a field
  // flagged as currency takes the currency item above, any other the default masked text item;
  // a formatted memo is kept whole by the BLOB editor rather than shown as plain text.
  for (Integer type = ftUnknown; type <= ftFMTBcd; ++type) {
    TcxEditRepositoryItemClass itemClass;
    switch (TFieldType(type)) {
      case ftBoolean: itemClass = TcxEditRepositoryCheckBoxItem::StaticClass(); break;
      case ftDate:
      case ftDateTime:
      case ftTimeStamp: itemClass = TcxEditRepositoryDateItem::StaticClass(); break;
      case ftTime: itemClass = TcxEditRepositoryTimeItem::StaticClass(); break;
      case ftBytes:
      case ftVarBytes:
      case ftBlob:
      case ftFmtMemo:
      case ftParadoxOle:
      case ftDBaseOle:
      case ftTypedBinary: itemClass = TcxEditRepositoryBlobItem::StaticClass(); break;
      case ftMemo:
      case ftOraClob: itemClass = TcxEditRepositoryMemoItem::StaticClass(); break;
      case ftGraphic: itemClass = TcxEditRepositoryImageItem::StaticClass(); break;
      default: continue;
    }
    registry->RegisterForFieldType(TFieldType(type), -1, repository->CreateItem(itemClass));
  }
}

namespace {

// Set when the field-type registry's unit has ended at program end.
Boolean gFieldTypeRegistryEnded = false;

// The unit's end: frees the registry at program end.
struct TFieldTypeRegistryUnit {
  ~TFieldTypeRegistryUnit() {
    gFieldTypeRegistryEnded = true;
    Registry.reset();
  }
  std::unique_ptr<TcxEditDBRegisteredRepositoryItems, orv::FreeDeleter> Registry;
};

}  // namespace

TcxEditDBRegisteredRepositoryItems* FieldTypeEditorRegistry() {
  // The registry ends before the global repository that frees its items, and a control a program
  // keeps to the end asks again as they go: it finds no registry rather than one made anew over a
  // repository that is going.
  if (gFieldTypeRegistryEnded) return nullptr;
  // Its items live in the global repository, started first so that the registry ends before it.
  GetGlobalEditRepository();
  static TFieldTypeRegistryUnit unit;
  if (!unit.Registry) {
    unit.Registry.reset(new TcxEditDBRegisteredRepositoryItems);
    RegisterDefaultFieldTypeEditors(unit.Registry.get());
  }
  return unit.Registry.get();
}
