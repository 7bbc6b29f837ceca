// A record deleted through a keyed custom data source leaves the other selected records selected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/data/tests/DataControllerFixture.h"

namespace {

using namespace orv::test;

// A source whose record handles are keys: LoadRecordHandles passes each id on as a pointer-sized
// value, and reads and deletes turn it back into a position through At. Because the ids are also
// given out as record ids, a record can be recognized after a deletion has moved it to another
// index. Texts and Ids run in parallel, so a test fills both with the same number of entries and
// uses distinct ids.
class TKeyedTownSource : public TcxCustomDataSource {
  ORV_CLASS(TKeyedTownSource, TcxCustomDataSource)
 public:
  TKeyedTownSource() = default;
  std::vector<AnsiString> Texts;
  std::vector<Integer> Ids;
  void LoadRecordHandles() override {
    for (Integer id : Ids) AppendRecordHandle(reinterpret_cast<Pointer>(NativeInt(id)));
  }
  // An unknown handle gives the size of the list, one past the last position, which makes Texts.at
  // in GetValue throw.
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
    // Told last, when both lists are already shorter, so that handles loaded in response match the
    // texts.
    DataChanged();
  }
  Boolean IsRecordIdSupported() override { return true; }
  Variant GetRecordId(Pointer recordHandle) override { return Variant(Integer(reinterpret_cast<NativeInt>(recordHandle))); }
};

// Goes from the selected row to its record and on to the text in item 0, so that selections are
// compared by content and not by index.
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
  // The selection is emptied after the focus has moved, so that it holds just the two rows chosen
  // next while the focus stays on row 0.
  c->ClearSelection();
  c->ChangeRowSelection(1, true);
  c->ChangeRowSelection(2, true);
  ASSERT_EQ(SelectedTexts(c.get()), (std::vector<std::string>{"Абакан", "Москва"}));
  c->GetProvider()->Delete();  // Омск, the focused record
  ASSERT_EQ(c->GetRecordCount(), 3);
  // The selected records have moved from indexes 1 and 2 to 0 and 1. A selection kept by index
  // would now show Москва and Киев.
  EXPECT_EQ(SelectedTexts(c.get()), (std::vector<std::string>{"Абакан", "Москва"}));
}

}  // namespace

namespace {

// A link object holding a detail controller, as a grid's detail view holds its controller.
class TDetailLink : public TObject {
  ORV_CLASS(TDetailLink, TObject)
 public:
  explicit TDetailLink(TTestDataController* controller) : Controller(controller) {}
  void BeforeDestruction() override {
    // The link owns the detail controller, which was made without an owner, and frees it before
    // its own destruction goes on.
    Controller->Free();
    inherited::BeforeDestruction();
  }
  TTestDataController* Controller;
};

// A master over a custom data source whose records have details made from the relation's
// template.
class TSourceMasterController : public TTestDataController {
  ORV_CLASS(TSourceMasterController, TTestDataController)
 public:
  explicit TSourceMasterController(TComponent* owner) : TTestDataController(owner) {}
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, Integer recordIndex) override {
    auto* clone = new TTestDataController(nullptr);
    clone->AddTestItem(TcxIntegerValueType::StaticClass());
    // Ties the clone to one record of the master, so each expanded record has a detail controller
    // of its own.
    clone->SetMasterRelation(relation, recordIndex);
    return new TDetailLink(clone);
  }
  TcxCustomDataController* GetDetailDataController(TObject* linkObject) override {
    return static_cast<TDetailLink*>(linkObject)->Controller;
  }
  using TcxCustomDataController::GetDetailDataController;
};

// Lists the open records in record order, by text, so the result does not depend on their indexes.
std::vector<std::string> ExpandedTexts(TcxCustomDataController* c) {
  std::vector<std::string> texts;
  for (Integer r = 0; r < c->GetRecordCount(); ++r)
    if (c->GetDetailExpanding(r)) texts.push_back(orv::AnsiToUtf8(VarToStr(c->GetValue(r, 0))));
  return texts;
}

TEST(TcxCustomDataProvider, DeletingTheFocusedRecordOfAKeyedSourceKeepsTheOtherDetailsOpenOnTheirRecords) {
  std::unique_ptr<TSourceMasterController, orv::FreeDeleter> c(new TSourceMasterController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  std::unique_ptr<TKeyedTownSource, orv::FreeDeleter> source(new TKeyedTownSource);
  source->Texts = {"Омск"_a, "Абакан"_a, "Москва"_a, "Киев"_a};
  source->Ids = {1, 2, 3, 4};
  c->SetCustomDataSource(source.get());
  TTestItem level;
  TcxCustomDataRelation* relation = c->GetRelationList()->Add(&level);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  ASSERT_TRUE(c->ChangeDetailExpanding(2, true));  // Москва
  ASSERT_TRUE(c->ChangeDetailExpanding(3, true));  // Киев
  ASSERT_EQ(ExpandedTexts(c.get()), (std::vector<std::string>{"Москва", "Киев"}));

  c->ChangeFocusedRowIndex(0);
  c->DeleteFocused();  // Омск
  ASSERT_EQ(c->GetRecordCount(), 3);
  // Their indexes went from 2 and 3 to 1 and 2, so the open state has to move with the records.
  EXPECT_EQ(ExpandedTexts(c.get()), (std::vector<std::string>{"Москва", "Киев"}));
  // The focus stays at the place of the deleted record, where the next one has moved up.
  EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(c->GetFocusedRecordIndex(), 0))), "Абакан");
  // The relation was made for the local level object, which is destroyed before the master, so it
  // is removed while that object still exists.
  c->GetRelationList()->Clear();
}

}  // namespace
