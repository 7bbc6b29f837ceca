// A record deleted through a keyed custom data source leaves the other selected records selected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/data/tests/DataControllerFixture.h"

namespace {

using namespace orv::test;

class TKeyedTownSource : public TcxCustomDataSource {
  ORV_CLASS(TKeyedTownSource, TcxCustomDataSource)
 public:
  TKeyedTownSource() = default;
  std::vector<AnsiString> Texts;
  std::vector<Integer> Ids;
  void LoadRecordHandles() override {
    for (Integer id : Ids) AppendRecordHandle(reinterpret_cast<Pointer>(NativeInt(id)));
  }
  std::size_t At(Pointer handle) const {
    for (std::size_t i = 0; i < Ids.size(); ++i)
      if (Ids[i] == Integer(reinterpret_cast<NativeInt>(handle))) return i;
    return Ids.size();
  }
  Variant GetValue(Pointer recordHandle, Pointer) override { return Variant(Texts.at(At(recordHandle))); }
  void DeleteRecord(Pointer recordHandle) override {
    const std::size_t i = At(recordHandle);
    Texts.erase(Texts.begin() + std::ptrdiff_t(i));
    Ids.erase(Ids.begin() + std::ptrdiff_t(i));
    DataChanged();
  }
  Boolean IsRecordIdSupported() override { return true; }
  Variant GetRecordId(Pointer recordHandle) override { return Variant(Integer(reinterpret_cast<NativeInt>(recordHandle))); }
};

std::vector<std::string> SelectedTexts(TcxCustomDataController* c) {
  std::vector<std::string> texts;
  for (Integer i = 0; i < c->GetSelectedCount(); ++i)
    texts.push_back(orv::AnsiToUtf8(VarToStr(c->GetValue(c->GetRowInfo(c->GetSelectedRowIndex(i)).RecordIndex, 0))));
  return texts;
}

TEST(TcxCustomDataProvider, DeletingThroughAKeyedSourceKeepsTheOtherSelectedRecords) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  std::unique_ptr<TKeyedTownSource, orv::FreeDeleter> source(new TKeyedTownSource);
  source->Texts = {"Омск"_a, "Абакан"_a, "Москва"_a, "Киев"_a};
  source->Ids = {1, 2, 3, 4};
  c->SetCustomDataSource(source.get());
  c->SetMultiSelect(true);
  c->ChangeFocusedRowIndex(0);
  c->ClearSelection();
  c->ChangeRowSelection(1, true);
  c->ChangeRowSelection(2, true);
  ASSERT_EQ(SelectedTexts(c.get()), (std::vector<std::string>{"Абакан", "Москва"}));
  c->GetProvider()->Delete();  // Омск, the focused record
  ASSERT_EQ(c->GetRecordCount(), 3);
  EXPECT_EQ(SelectedTexts(c.get()), (std::vector<std::string>{"Абакан", "Москва"}));
}

}  // namespace
