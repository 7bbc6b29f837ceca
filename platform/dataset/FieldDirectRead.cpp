/*
 * Keeps two program-wide tables that map a dataset class to a finder function, one for reading
 * single fields directly and one for bulk reads. Registering a class again replaces its finder.
 * Lookups match the exact class, so a derived dataset class needs its own registration, and they
 * report failure for a closed dataset or an unregistered class.
 */
#include "platform/dataset/FieldDirectRead.h"

#include <utility>
#include <vector>

#include "platform/dataset/Fields.h"

namespace {

// Built on first use, so registrations made during static initialisation find the table ready.
std::vector<std::pair<TClass, TFieldDirectReadFinder>>& Finders() {
  static std::vector<std::pair<TClass, TFieldDirectReadFinder>> finders;
  return finders;
}

std::vector<std::pair<TClass, TDataSetBulkReadFinder>>& BulkFinders() {
  static std::vector<std::pair<TClass, TDataSetBulkReadFinder>> finders;
  return finders;
}

}  // namespace

void RegisterFieldDirectRead(TClass dataSetClass, TFieldDirectReadFinder finder) {
  for (auto& entry : Finders())
    if (entry.first == dataSetClass) {
      entry.second = finder;
      return;
    }
  Finders().emplace_back(dataSetClass, finder);
}

bool FindFieldDirectRead(TField* field, TFieldDirectRead& read) {
  read = TFieldDirectRead{};
  TDataSet* dataSet = field ? field->GetDataSet() : nullptr;
  if (!dataSet || !dataSet->GetActive()) return false;
  const TClass c = dataSet->ClassType();
  for (const auto& entry : Finders())
    if (entry.first == c) {
      // Success also needs a Text or Float reader; otherwise `read` is reset so the caller sees
      // nothing half filled.
      if (entry.second(dataSet, field, read) && (read.Text || read.Float)) return true;
      read = TFieldDirectRead{};
      return false;
    }
  return false;
}

void RegisterDataSetBulkRead(TClass dataSetClass, TDataSetBulkReadFinder finder) {
  for (auto& entry : BulkFinders())
    if (entry.first == dataSetClass) {
      entry.second = finder;
      return;
    }
  BulkFinders().emplace_back(dataSetClass, finder);
}

std::unique_ptr<TDataSetBulkRead> FindDataSetBulkRead(TDataSet* dataSet) {
  // Bulk reading needs a browsing dataset with records; in edit or insert state the result is
  // nullptr.
  if (!dataSet || !dataSet->GetActive() || dataSet->GetState() != dsBrowse || dataSet->IsEmpty()) return nullptr;
  const TClass c = dataSet->ClassType();
  for (const auto& entry : BulkFinders())
    if (entry.first == c) return entry.second(dataSet);
  return nullptr;
}
