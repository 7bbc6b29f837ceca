// Master-detail state of the unbound controller: relations, detail templates and clones made
// through link objects, expanding and collapsing details, and the bookkeeping when master
// records come and go.
#include <gtest/gtest.h>

#include <map>

#include "components/data/tests/DataControllerFixture.h"
#include "platform/runtime/Streams.h"

namespace {

using namespace orv::test;

// A link object that owns a detail controller (as a grid's detail view owns its controller).
class TTestLink : public TObject {
  ORV_CLASS(TTestLink, TObject)
 public:
  explicit TTestLink(TTestDataController* controller) : Controller(controller) {}
  void BeforeDestruction() override {
    Controller->Free();
    inherited::BeforeDestruction();
  }
  TTestDataController* Controller;
};

// A master whose link objects are clones of the relation's template with as many records as
// the master record's index.
class TMasterController : public TTestDataController {
  ORV_CLASS(TMasterController, TTestDataController)
 public:
  explicit TMasterController(TComponent* owner) : TTestDataController(owner) {}
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, Integer recordIndex) override {
    auto* clone = new TTestDataController(nullptr);
    clone->AddTestItem(TcxIntegerValueType::StaticClass());
    clone->SetMasterRelation(relation, recordIndex);
    clone->SetRecordCount(recordIndex);
    return new TTestLink(clone);
  }
  TcxCustomDataController* GetDetailDataController(TObject* linkObject) override {
    return static_cast<TTestLink*>(linkObject)->Controller;
  }
  using TcxCustomDataController::GetDetailDataController;
};

struct TEvents {
  std::vector<std::string> Log;
  Boolean Allow = true;
  void Expanding(TcxCustomDataController*, Integer record, Boolean& allow) {
    Log.push_back("expanding " + std::to_string(record));
    allow = Allow;
  }
  void Expanded(TcxCustomDataController*, Integer record) { Log.push_back("expanded " + std::to_string(record)); }
  void Collapsed(TcxCustomDataController*, Integer record) { Log.push_back("collapsed " + std::to_string(record)); }
};

TEST(TcxDataMasterDetail, TemplatesClonesAndExpanding) {
  std::unique_ptr<TMasterController, orv::FreeDeleter> master(new TMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(4);
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  EXPECT_EQ(master->GetRelationList()->FindByItem(&level), relation);
  EXPECT_EQ(relation->GetIndex(), 0);
  // Without a template there is no detail state.
  EXPECT_FALSE(master->ChangeDetailExpanding(1, true));
  EXPECT_EQ(master->GetDetailActiveRelationIndex(1), -1);

  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  EXPECT_TRUE(pattern->IsDetailTemplate());
  EXPECT_TRUE(pattern->IsDetailMode());
  EXPECT_EQ(pattern->GetMasterDataController(), master.get());
  EXPECT_EQ(relation->GetDetailDataController(), pattern.get());
  EXPECT_EQ(master->GetDetailMode(), 0);

  TEvents events;
  master->SetOnDetailExpanding(TcxDataDetailExpandingEvent(&events, &TEvents::Expanding));
  master->SetOnDetailExpanded(TcxDataDetailExpandedEvent(&events, &TEvents::Expanded));
  master->SetOnDetailCollapsed(TcxDataDetailExpandedEvent(&events, &TEvents::Collapsed));
  EXPECT_TRUE(master->ChangeDetailExpanding(2, true));
  EXPECT_TRUE(master->GetDetailExpanding(2));
  EXPECT_TRUE(master->ChangeDetailExpanding(2, true));  // already: no events
  EXPECT_EQ(events.Log, (std::vector<std::string>{"expanding 2", "expanded 2"}));
  events.Allow = false;
  EXPECT_FALSE(master->ChangeDetailExpanding(3, true));
  EXPECT_FALSE(master->GetDetailExpanding(3));
  EXPECT_EQ(master->GetDetailActiveRelationIndex(2), 0);

  // A clone is made on demand through the link object.
  EXPECT_FALSE(master->IsDetailDataControllerExist(2, 0));
  TcxCustomDataController* clone = master->GetDetailDataController(2, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetDetailMode(), 2);
  EXPECT_EQ(clone->GetMasterRecordIndex(), 2);
  EXPECT_EQ(clone->GetPatternDataController(), pattern.get());
  EXPECT_TRUE(master->IsDetailDataControllerExist(2, 0));
  EXPECT_TRUE(master->HasDetailData(2, 0));
  EXPECT_EQ(master->GetDetailDataController(2, 0), clone);  // the same link object

  // Records before the master record shift its detail.
  master->InsertRecord(0);
  EXPECT_TRUE(master->GetDetailExpanding(3));
  EXPECT_EQ(clone->GetMasterRecordIndex(), 3);
  master->DeleteRecord(1);
  EXPECT_EQ(clone->GetMasterRecordIndex(), 2);
  EXPECT_TRUE(master->GetDetailExpanding(2));

  events.Log.clear();
  master->CollapseDetails();
  EXPECT_FALSE(master->GetDetailExpanding(2));
  EXPECT_FALSE(master->IsDetailDataControllerExist(2, 0));  // the link objects went
  EXPECT_TRUE(events.Log.empty());

  // Detaching the template leaves the master without detail state.
  pattern->AttachAsDetailTemplate(nullptr, false);
  EXPECT_EQ(relation->GetDetailDataController(), nullptr);
  EXPECT_FALSE(pattern->IsDetailMode());
  EXPECT_FALSE(master->ChangeDetailExpanding(1, true));
}

// A master with two detail levels of which only the second has a template: a record's details
// show that level, the first one having nothing to show.
TEST(TcxDataMasterDetail, TheActiveRelationIsTheFirstThatHasATemplate) {
  std::unique_ptr<TMasterController, orv::FreeDeleter> master(new TMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(3);
  TTestItem towns, rivers;
  master->GetRelationList()->Add(&towns);
  TcxCustomDataRelation* riverRelation = master->GetRelationList()->Add(&rivers);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(riverRelation, true);

  ASSERT_TRUE(master->ChangeDetailExpanding(2, true));
  EXPECT_EQ(master->GetDetailActiveRelationIndex(2), 1);
  TcxCustomDataController* clone = master->GetDetailDataController(2, 1);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetPatternDataController(), pattern.get());
  // Asked for a relation that has no detail, the record keeps the one that has.
  master->ChangeDetailActiveRelationIndex(2, 0);
  EXPECT_EQ(master->GetDetailActiveRelationIndex(2), 1);
  master->GetRelationList()->Clear();
}

// A master record typed in the new-item row and given up goes without touching the details of
// the stored records.
TEST(TcxDataMasterDetail, AnInsertGivenUpInTheNewItemRowLeavesTheOpenDetails) {
  std::unique_ptr<TMasterController, orv::FreeDeleter> master(new TMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(4);
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  ASSERT_TRUE(master->ChangeDetailExpanding(2, true));
  TcxCustomDataController* clone = master->GetDetailDataController(2, 0);
  ASSERT_NE(clone, nullptr);

  master->SetUseNewItemRowForEditing(true);
  master->SetNewItemRowFocused(true);
  master->Insert();
  ASSERT_TRUE(master->SetEditValue(0, Variant("Тверь"_a), evsValue));
  EXPECT_NO_THROW(master->Cancel());
  EXPECT_FALSE(master->IsEditing());
  EXPECT_EQ(master->GetRecordCount(), 4);
  EXPECT_TRUE(master->GetDetailExpanding(2));
  EXPECT_EQ(master->GetDetailDataController(2, 0), clone);
  EXPECT_EQ(clone->GetMasterRecordIndex(), 2);
}

// Records read from a data stream replace the master's records: the details open under the old
// ones close, and a record that later takes an old one's index opens none.
TEST(TcxDataMasterDetail, RecordsLoadedFromAStreamCloseTheDetailsOfTheRecordsTheyReplace) {
  std::unique_ptr<TMasterController, orv::FreeDeleter> master(new TMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(6);
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  ASSERT_TRUE(master->ChangeDetailExpanding(1, true));
  ASSERT_TRUE(master->ChangeDetailExpanding(5, true));

  TMemoryStream stream;
  {
    TControllerPtr other(new TTestDataController(nullptr));
    other->AddTestItem(TcxStringValueType::StaticClass());
    other->SetRecordCount(2);
    other->SetValue(1, 0, Variant("Тверь"_a));
    other->SaveDataToStream(&stream);
  }
  stream.SetPosition(0);
  master->LoadDataFromStream(&stream);
  ASSERT_EQ(master->GetRecordCount(), 2);
  EXPECT_EQ(orv::AnsiToUtf8(VarToStr(master->GetValue(1, 0))), "Тверь");
  EXPECT_FALSE(master->GetDetailExpanding(1));
  master->SetRecordCount(6);
  EXPECT_FALSE(master->GetDetailExpanding(5));
}

TEST(TcxDataMasterDetail, AFreedRelationDetachesItsTemplate) {
  std::unique_ptr<TMasterController, orv::FreeDeleter> master(new TMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(2);
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  ASSERT_NE(master->GetDetailDataController(1, 0), nullptr);
  relation->Free();
  EXPECT_EQ(master->GetRelationList()->Count(), 0);
  EXPECT_FALSE(pattern->IsDetailMode());
  EXPECT_FALSE(master->IsDetailDataControllerExist(1, 0));
  // A template freed before its master's relation lets the relation go.
  TcxCustomDataRelation* second = master->GetRelationList()->Add(&level);
  {
    TControllerPtr other(new TTestDataController(nullptr));
    other->AttachAsDetailTemplate(second, true);
  }
  EXPECT_EQ(second->GetDetailDataController(), nullptr);
}

}  // namespace

namespace {

using namespace orv::test;

// A master whose records have keys (the town's name).
class TKeyedController : public TMasterController {
  ORV_CLASS(TKeyedController, TMasterController)
 public:
  explicit TKeyedController(TComponent* owner) : TMasterController(owner) {}
  Boolean HasRecordKeys() override { return true; }
  void GetKeyFieldList(std::vector<TcxCustomDataField*>& list) override { list.push_back(GetItemField(0)); }
};

TEST(TcxDataMasterDetail, SavedKeysKeepExpandedDetailsAndSelectionAcrossAReload) {
  std::unique_ptr<TKeyedController, orv::FreeDeleter> master(new TKeyedController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  const std::vector<const char*> names = {"A", "B", "C", "D"};
  auto load = [&](const std::vector<const char*>& order) {
    master->SetRecordCount(Integer(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) master->SetValue(Integer(i), 0, Variant(order[i]));
  };
  load(names);
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  master->ChangeDetailExpanding(2, true);  // C
  master->SetMultiSelect(true);
  master->ChangeRowSelection(1, true);  // B
  master->ChangeRowSelection(3, true);  // D

  // The records come back in another order, without D.
  master->BeginSaveState();
  load({"C", "A", "B"});
  master->CollapseDetails();  // as a reload of the records does
  master->EndSaveState();
  EXPECT_TRUE(master->GetDetailExpanding(0));
  EXPECT_FALSE(master->GetDetailExpanding(2));
  ASSERT_EQ(master->GetSelectedCount(), 1);
  EXPECT_EQ(master->GetRowInfo(master->GetSelectedRowIndex(0)).RecordIndex, 2);  // B
}


// A keyed master whose details are keyed controllers too, grouped by their one item and not
// told to save expanded groups (of the master's class, so that their state is saved with the
// master's): each master record's detail holds the values 0, 0, 1, 1, 2.
class TKeyedGroupedMaster : public TKeyedController {
  ORV_CLASS(TKeyedGroupedMaster, TKeyedController)
 public:
  explicit TKeyedGroupedMaster(TComponent* owner) : TKeyedController(owner) {}
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, Integer recordIndex) override {
    auto* clone = new TKeyedGroupedMaster(nullptr);
    clone->AddTestItem(TcxIntegerValueType::StaticClass());
    TcxDataControllerOptions options = clone->GetOptions();
    options.Exclude(dcoSaveExpanding);
    clone->SetOptions(options);
    clone->SetMasterRelation(relation, recordIndex);
    clone->SetRecordCount(5);
    for (Integer r = 0; r < 5; ++r) clone->SetValue(r, 0, Variant(r / 2));
    clone->GetGroups()->ChangeGroupIndex(0, 0);
    return new TTestLink(clone);
  }
};

// Group rows of a detail are saved with the master's state; a state restored without a reload
// leaves them as they are, so that the user collapses a detail's group afterwards for good.
TEST(TcxDataMasterDetail, AGroupOfAnExpandedDetailCollapsedAfterAStateWithoutReloadStaysCollapsed) {
  std::unique_ptr<TKeyedGroupedMaster, orv::FreeDeleter> master(new TKeyedGroupedMaster(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(2);
  master->SetValue(0, 0, Variant("A"));
  master->SetValue(1, 0, Variant("B"));
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  ASSERT_TRUE(master->ChangeDetailExpanding(1, true));
  TcxCustomDataController* detail = master->GetDetailDataController(1, 0);
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(detail->GetRowCount(), 3);
  detail->GetGroups()->ChangeExpanding(0, true, false);
  ASSERT_EQ(detail->GetRowCount(), 5);

  master->BeginSaveState();
  master->EndSaveState();
  ASSERT_EQ(master->GetDetailDataController(1, 0), detail);
  detail->GetGroups()->ChangeExpanding(0, false, false);
  EXPECT_EQ(detail->GetRowCount(), 3);
  EXPECT_FALSE(detail->GetRowInfo(0).Expanded);
}

}  // namespace

namespace {

void CollectDetail(void* data, TcxCustomDataController* detail) {
  static_cast<std::vector<TcxCustomDataController*>*>(data)->push_back(detail);
}

}  // namespace

TEST(TcxDataMasterDetail, ForEachDetailWalksTheExistingDetailsOfARelation) {
  std::unique_ptr<TMasterController, orv::FreeDeleter> master(new TMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(4);
  TTestItem level, otherLevel;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  TcxCustomDataRelation* other = master->GetRelationList()->Add(&otherLevel);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  TControllerPtr otherPattern(new TTestDataController(nullptr));
  otherPattern->AttachAsDetailTemplate(other, true);

  std::vector<TcxCustomDataController*> found;
  master->ForEachDetail(relation, &CollectDetail, &found);
  EXPECT_TRUE(found.empty()) << "no detail exists yet";
  // Details of records 1 and 3 of the first relation and of record 2 of the other.
  TcxCustomDataController* first = master->GetDetailDataController(1, 0);
  TcxCustomDataController* second = master->GetDetailDataController(3, 0);
  TcxCustomDataController* third = master->GetDetailDataController(2, 1);
  ASSERT_TRUE(first && second && third);
  master->ForEachDetail(relation, &CollectDetail, &found);
  EXPECT_EQ(found, (std::vector<TcxCustomDataController*>{first, second}));
  found.clear();
  master->ForEachDetail(other, &CollectDetail, &found);
  EXPECT_EQ(found, (std::vector<TcxCustomDataController*>{third}));

  // Resetting the master relations detaches the details of that relation only.
  master->ResetDetailMasterRelations(relation);
  EXPECT_EQ(first->GetMasterRelation(), nullptr);
  EXPECT_EQ(second->GetMasterRelation(), nullptr);
  EXPECT_EQ(third->GetMasterRelation(), other);
}

TEST(TcxDataMasterDetail, SyncDetailsFocusFocusesTheFirstRowOfAnUnfocusedDetail) {
  std::unique_ptr<TMasterController, orv::FreeDeleter> master(new TMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(4);
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  master->SyncDetailsFocus(3);  // no detail yet: nothing happens
  ASSERT_TRUE(master->ChangeDetailExpanding(3, true));
  TcxCustomDataController* detail = master->GetDetailDataController(3, 0);
  ASSERT_NE(detail, nullptr);
  detail->ChangeFocusedRowIndex(-1);
  ASSERT_EQ(detail->GetFocusedRowIndex(), -1);
  master->SyncDetailsFocus(3);
  EXPECT_EQ(detail->GetFocusedRowIndex(), 0);
  // A focused row stays.
  detail->ChangeFocusedRowIndex(2);
  master->SyncDetailsFocus(3);
  EXPECT_EQ(detail->GetFocusedRowIndex(), 2);
}

namespace {

// A master whose first detail made reloads its records (as a detail dataset query may make its
// master read its data again): the record's detail state is made anew meanwhile.
class TReloadingMasterController : public TMasterController {
  ORV_CLASS(TReloadingMasterController, TMasterController)
 public:
  explicit TReloadingMasterController(TComponent* owner) : TMasterController(owner) {}
  Integer Made = 0;
  TObject* CreateDetailLinkObject(TcxCustomDataRelation* relation, Integer recordIndex) override {
    if (Made++ == 0) {
      const Integer count = GetRecordCount();
      SetRecordCount(0);
      SetRecordCount(count);
    }
    return TMasterController::CreateDetailLinkObject(relation, recordIndex);
  }
};

}  // namespace

TEST(TcxDataMasterDetail, ADetailWhoseRecordWasMadeAnewWhileItsLinkWasMadeIsMadeOnceMore) {
  std::unique_ptr<TReloadingMasterController, orv::FreeDeleter> master(new TReloadingMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(4);
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  TControllerPtr pattern(new TTestDataController(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  TcxCustomDataController* clone = master->GetDetailDataController(2, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(master->Made, 2);
  EXPECT_EQ(clone->GetMasterRecordIndex(), 2);
  EXPECT_TRUE(master->IsDetailDataControllerExist(2, 0));
  EXPECT_EQ(master->GetDetailDataController(2, 0), clone);
}

namespace {

// A detail template that counts the focus checks asked of it.
class TCheckCountingTemplate : public TTestDataController {
  ORV_CLASS(TCheckCountingTemplate, TTestDataController)
 public:
  explicit TCheckCountingTemplate(TComponent* owner) : TTestDataController(owner) {}
  Integer FocusChecks = 0;
  void CheckFocusedRow() override {
    ++FocusChecks;
    TTestDataController::CheckFocusedRow();
  }
};

}  // namespace

TEST(TcxDataMasterDetail, ADetailThatLoadedItsRecordsHasItsTemplateCheckTheFocusAtTheUnlock) {
  std::unique_ptr<TMasterController, orv::FreeDeleter> master(new TMasterController(nullptr));
  master->AddTestItem(TcxStringValueType::StaticClass());
  master->SetRecordCount(4);
  TTestItem level;
  TcxCustomDataRelation* relation = master->GetRelationList()->Add(&level);
  std::unique_ptr<TCheckCountingTemplate, orv::FreeDeleter> pattern(new TCheckCountingTemplate(nullptr));
  pattern->AttachAsDetailTemplate(relation, true);
  ASSERT_TRUE(master->ChangeDetailExpanding(3, true));
  TcxCustomDataController* detail = master->GetDetailDataController(3, 0);
  ASSERT_NE(detail, nullptr);
  pattern->FocusChecks = 0;
  // The detail reads its records again inside a lock: the template is told once, at the unlock.
  detail->BeginUpdate();
  detail->LoadData();
  EXPECT_EQ(pattern->FocusChecks, 0);
  detail->EndUpdate();
  EXPECT_EQ(pattern->FocusChecks, 1);
  // The template's own load is no detail's.
  pattern->FocusChecks = 0;
  pattern->LoadData();
  EXPECT_EQ(pattern->FocusChecks, 0);
}
