/*
 * Keeps sorted arrays of repository items and answers which item edits a given data type. A
 * registration goes through InsertEntry, which uses LocateEntry both to refuse duplicates and to
 * find the sorted position; a query runs the same search in its newest-version mode and falls back
 * to the default item. The registry listens to the items it holds, so an item that goes away takes
 * its entries with it. The value-type registry at the end is built on first use and filled with
 * items created in the global repository.
 */
#include "components/editors-more/cxEditDataRegisteredRepositoryItems.h"

#include <algorithm>
#include <memory>

#include "components/editors-more/cxEditRepositoryItems.h"

// ==== Base registry ============================================================================

void TcxEditRegisteredRepositoryItems::BeforeDestruction() {
  FDestroying = true;
  // Clearing through DeleteEntry also takes the registry off its items' listeners; the items
  // belong to the repository and can outlive it, and would otherwise notify a freed object.
  ClearEntries();
  inherited::BeforeDestruction();
}

Integer TcxEditRegisteredRepositoryItems::CompareEntries(const TcxEditRegisteredRepositoryItemsData& a,
                                                         const TcxEditRegisteredRepositoryItemsData& b,
                                                         Boolean newestVersionMode) {
  // The sign comes from comparisons, not a subtraction: a key can be a class pointer's value, and
  // the difference of two of those might not fit an Integer.
  if (a.DataTypeKey != b.DataTypeKey) return a.DataTypeKey < b.DataTypeKey ? -1 : 1;
  if (newestVersionMode || a.Version == b.Version) return 0;
  return a.Version < b.Version ? -1 : 1;
}

// Binary search over entries sorted by key, then version. On a miss, index is where the entry
// would have to go: with versions -1 and 2 of one key stored, a search for version 1 gives false
// and index 1. An empty array gives false and index 0.
Boolean TcxEditRegisteredRepositoryItems::LocateEntry(const TcxEditRegisteredRepositoryItemsDataArray& entries,
                                                      std::intptr_t key, Integer& index, Boolean newestVersionMode,
                                                      Integer version) {
  const Integer count = Integer(entries.size());
  Integer low = 0, high = count - 1, middle = 0;
  Boolean stopped = false;
  const TcxEditRegisteredRepositoryItemsData wanted{key, version, nullptr};
  while (high >= low) {
    middle = (low + high) / 2;
    const Integer c = CompareEntries(entries[std::size_t(middle)], wanted, newestVersionMode);
    if (c < 0) {
      low = middle + 1;
    } else if (c == 0) {
      stopped = true;
      break;
    } else {
      high = middle - 1;
    }
  }
  index = stopped ? middle : low;
  // With versions ignored, the search may stop on any entry of the key, so this walks on to the
  // last, which has the highest version. For keys 1, 3, 3, 3, 5 and key 3 it stops at index 2 and
  // moves to 3.
  if (newestVersionMode)
    while (index < count - 1 && entries[std::size_t(index) + 1].DataTypeKey == key) ++index;
  return index < count && entries[std::size_t(index)].DataTypeKey == key &&
         (newestVersionMode || entries[std::size_t(index)].Version == version);
}

Integer TcxEditRegisteredRepositoryItems::InsertEntry(TcxEditRegisteredRepositoryItemsDataArray& entries,
                                                      std::intptr_t key, TcxEditRepositoryItem* item,
                                                      Integer version) {
  Integer index = 0;
  // A pair of key and version that is already there keeps its first item; the new item is neither
  // stored nor listened to. To replace it, unregister the pair first or use a higher version.
  if (LocateEntry(entries, key, index, false, version)) return index;
  entries.insert(entries.begin() + index, TcxEditRegisteredRepositoryItemsData{key, version, item});
  if (item) item->AddListener(this);
  RegistryChanged();
  return index;
}

void TcxEditRegisteredRepositoryItems::DeleteEntry(TcxEditRegisteredRepositoryItemsDataArray& entries, Integer index) {
  // Read the item before erasing, since the reference into the array is not valid for this entry
  // afterwards. The erase must also come before HoldsItem, or the entry being deleted would itself
  // count as a holder.
  TcxEditRepositoryItem* item = entries[std::size_t(index)].RepositoryItem;
  entries.erase(entries.begin() + index);
  // The item adds a listener once however often it is registered: the registry stops listening
  // only with its last entry, or the item's other entries would outlive it.
  if (item && !HoldsItem(item)) item->RemoveListener(this);
  RegistryChanged();
}

namespace {

Boolean EntriesHoldItem(const TcxEditRegisteredRepositoryItemsDataArray& entries, TcxEditRepositoryItem* item) {
  return std::any_of(entries.begin(), entries.end(),
                     [item](const TcxEditRegisteredRepositoryItemsData& e) { return e.RepositoryItem == item; });
}

}  // namespace

// Looks only at this class's two arrays. A descendant with arrays of its own must extend the
// answer, or DeleteEntry would stop listening while one of them still has the item.
Boolean TcxEditRegisteredRepositoryItems::HoldsItem(TcxEditRepositoryItem* item) const {
  return EntriesHoldItem(FDefaultEntries, item) || EntriesHoldItem(FEntries, item);
}

void TcxEditRegisteredRepositoryItems::ClearEntries() {
  while (!FDefaultEntries.empty()) DeleteEntry(FDefaultEntries, Integer(FDefaultEntries.size()) - 1);
  while (!FEntries.empty()) DeleteEntry(FEntries, Integer(FEntries.size()) - 1);
}

void TcxEditRegisteredRepositoryItems::RemoveItemFrom(TcxEditRegisteredRepositoryItemsDataArray& entries,
                                                      TcxEditRepositoryItem* item) {
  // Goes downwards because DeleteEntry shifts the later entries: with items A, B, A, deleting
  // index 2 and then 0 leaves B, and no entry is skipped.
  for (Integer i = Integer(entries.size()) - 1; i >= 0; --i)
    if (entries[std::size_t(i)].RepositoryItem == item) DeleteEntry(entries, i);
}

// Runs when an item reports its removal. The item must still be usable here, because deleting its
// last entry calls RemoveListener on it.
void TcxEditRegisteredRepositoryItems::RepositoryItemDestroyed(TcxEditRepositoryItem* item) {
  RemoveItemFrom(FDefaultEntries, item);
  RemoveItemFrom(FEntries, item);
}

// Gives null while no default is registered, so callers of the lookups must be ready for null.
TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::DefaultRepositoryItem() {
  return FDefaultEntries.empty() ? nullptr : FDefaultEntries.front().RepositoryItem;
}

TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::ItemForDataType(std::intptr_t key) {
  Integer index = 0;
  // The version argument of 0 has no effect in newest-version mode. An entry registered with a
  // null item still counts as found and gives null, not the default.
  if (LocateEntry(FEntries, key, index, true, 0)) return FEntries[std::size_t(index)].RepositoryItem;
  return DefaultRepositoryItem();
}

void TcxEditRegisteredRepositoryItems::RegisterDefault(Integer version, TcxEditRepositoryItem* item) {
  InsertEntry(FDefaultEntries, 0, item, version);
}

void TcxEditRegisteredRepositoryItems::RegisterForDataType(std::intptr_t key, Integer version,
                                                           TcxEditRepositoryItem* item) {
  InsertEntry(FEntries, key, item, version);
}

void TcxEditRegisteredRepositoryItems::UnregisterDefault(Integer version) {
  Integer index = 0;
  if (LocateEntry(FDefaultEntries, 0, index, false, version)) DeleteEntry(FDefaultEntries, index);
}

// Needs the exact version and does nothing if the pair is absent. With versions -1 and 3
// registered, removing 3 lets -1 answer again.
void TcxEditRegisteredRepositoryItems::UnregisterForDataType(std::intptr_t key, Integer version) {
  Integer index = 0;
  if (LocateEntry(FEntries, key, index, false, version)) DeleteEntry(FEntries, index);
}

// ==== Value-type registry ======================================================================

void RegisterDefaultValueTypeEditors(TcxEditDataRegisteredRepositoryItems* registry) {
  // The registrations below use version -1, so a program can override one with version 0 or higher
  // without removing it. Value types not listed here get the text item.
  TcxEditRepository* repository = GetGlobalEditRepository();
  registry->RegisterDefault(-1, repository->CreateItem(TcxEditRepositoryTextItem::StaticClass()));
  registry->RegisterForValueType(TcxBooleanValueType::StaticClass(), -1,
                                 repository->CreateItem(TcxEditRepositoryCheckBoxItem::StaticClass()));
  registry->RegisterForValueType(TcxCurrencyValueType::StaticClass(), -1,
                                 repository->CreateItem(TcxEditRepositoryCurrencyItem::StaticClass()));
  registry->RegisterForValueType(TcxDateTimeValueType::StaticClass(), -1,
                                 repository->CreateItem(TcxEditRepositoryDateItem::StaticClass()));
  // Decimal (BCD) values are amounts like currency ones; time stamps are dates with a time.
  registry->RegisterForValueType(TcxFMTBcdValueType::StaticClass(), -1,
                                 repository->CreateItem(TcxEditRepositoryCurrencyItem::StaticClass()));
  registry->RegisterForValueType(TcxSQLTimeStampValueType::StaticClass(), -1,
                                 repository->CreateItem(TcxEditRepositoryDateItem::StaticClass()));
}

namespace {

// Set when the value-type registry's unit has ended at program end.
Boolean gValueTypeRegistryEnded = false;

// The unit's end: frees the registry at program end.
struct TValueTypeRegistryUnit {
  ~TValueTypeRegistryUnit() {
    // Set before the registry is freed, so that a request made while its entries are being cleared
    // already gets null.
    gValueTypeRegistryEnded = true;
    Registry.reset();
  }
  std::unique_ptr<TcxEditDataRegisteredRepositoryItems, orv::FreeDeleter> Registry;
};

}  // namespace

TcxEditDataRegisteredRepositoryItems* ValueTypeEditorRegistry() {
  // The registry ends before the global repository that frees its items, and a control a program
  // keeps to the end asks again as they go: it finds no registry rather than one made anew over a
  // repository that is going.
  if (gValueTypeRegistryEnded) return nullptr;
  // Its items live in the global repository, started first so that the registry ends before it.
  GetGlobalEditRepository();
  static TValueTypeRegistryUnit unit;
  if (!unit.Registry) {
    // The registry is stored before it is filled, so a nested request during the registrations
    // would get this same object and not start a second one.
    unit.Registry.reset(new TcxEditDataRegisteredRepositoryItems);
    RegisterDefaultValueTypeEditors(unit.Registry.get());
  }
  return unit.Registry.get();
}
