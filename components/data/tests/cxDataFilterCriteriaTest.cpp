// Criteria bound to a controller: rows filtered by condition trees over the town items, one
// refilter per change, extra criteria that filter nothing, the "Criteria" property in form
// descriptions and the binary stream, and the filter drop-down's value list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "components/data/tests/DataControllerFixture.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Streams.h"

using namespace orv::test;

namespace {

// Items answer their position as ID; filter values and refilters are counted.
class TCountingController : public TTestDataController {
  ORV_CLASS(TCountingController, TTestDataController)
 public:
  explicit TCountingController(TComponent* owner) : TTestDataController(owner) {}
  // A linear search by pointer, so an ID is just the item's place in the list, and -1 when the
  // object is no item of this controller. Controllers filled by FillTowns give matching items the
  // same ID. Removing an item shifts the IDs of those after it.
  Integer GetItemID(TObject* item) override {
    for (Integer i = 0; i < GetItemCount(); ++i)
      if (GetItem(i) == item) return i;
    return -1;
  }
  // Every pass over the rows reads the first record's country once when a country condition
  // comes first.
  Variant GetFilterValue(Integer recordIndex, TcxCustomDataField* field) override {
    // Record 0 stands for the whole pass, so one refilter over the towns adds 1 here instead of
    // one per town. The field test keeps reads of the same record's city or latitude out of the
    // count.
    if (recordIndex == 0 && field->GetIndex() == kCountry) ++FirstRecordReads;
    return inherited::GetFilterValue(recordIndex, field);
  }
  // The count goes up before the inherited call, so a notice is counted even when the inherited
  // work raises.
  void FilterChanged() override {
    ++FilterChangedCount;
    inherited::FilterChanged();
  }
  // Both counters run from construction on. A test that measures one action sets the counter to
  // zero just before it, unless the controller is new and still unfiltered.
  Integer FirstRecordReads = 0;
  Integer FilterChangedCount = 0;
};

using TCountingPtr = std::unique_ptr<TCountingController, orv::FreeDeleter>;

// The items are added in the order the indexes kCountry, kCity and kLat expect: two texts, then
// the float latitude. Changing the order would put values into items of another type and point the
// criteria below at the wrong column.
void FillTowns(TCountingController* controller) {
  controller->AddTestItem(TcxStringValueType::StaticClass());
  controller->AddTestItem(TcxStringValueType::StaticClass());
  controller->AddTestItem(TcxFloatValueType::StaticClass());
  const auto& towns = Towns();
  // The record count and all the values go in under one lock, so the rows are rebuilt at EndUpdate
  // and not for each value. SetRecordCount has to come first, since SetValue addresses records
  // that must already exist.
  controller->BeginUpdate();
  controller->SetRecordCount(Integer(towns.size()));
  for (std::size_t i = 0; i < towns.size(); ++i) {
    // The town table holds UTF-8 text, while the conditions compare with _a literals. Both sides
    // must be in the Ansi encoding for an equal or a like to match.
    controller->SetValue(Integer(i), kCountry, Variant(orv::Utf8ToAnsi(towns[i].Country)));
    controller->SetValue(Integer(i), kCity, Variant(orv::Utf8ToAnsi(towns[i].City)));
    controller->SetValue(Integer(i), kLat, Variant(towns[i].Lat));
  }
  controller->EndUpdate();
}

// The controller has no owner component, so the returned pointer alone frees it, through
// FreeDeleter.
TCountingPtr MakeTowns() {
  TCountingPtr controller(new TCountingController(nullptr));
  FillTowns(controller.get());
  return controller;
}

TObject* Item(TcxCustomDataController* controller, Integer index) { return controller->GetItem(index); }

// Gives record indexes in ascending order, which fits a comparison with the rows of an unsorted
// controller. It reads the town table and not the controller, so values a test has changed since
// filling don't show in the result.
std::vector<Integer> Expected(const std::function<bool(const TTown&)>& predicate) {
  std::vector<Integer> records;
  for (std::size_t i = 0; i < Towns().size(); ++i)
    if (predicate(Towns()[i])) records.push_back(Integer(i));
  return records;
}

// Compares the characters, not the pointers, and is exact about case.
bool Is(const char* a, const char* b) { return std::string(a) == b; }
// With a start position of 0, rfind can match at the very beginning or not at all, so a prefix
// found further on doesn't count. The test is on UTF-8 bytes and tells capitals from small
// letters.
bool StartsWith(const char* a, const char* prefix) { return std::string(a).rfind(prefix, 0) == 0; }

// One case: builds the criteria and gives the direct predicate.
struct TCriteriaCase {
  const char* Name;
  // Adds its conditions to whatever the criteria already hold and leaves them inactive. The caller
  // supplies empty criteria and calls SetActive.
  std::function<void(TcxCustomDataController*, TcxDataFilterCriteria*)> Build;
  // Answers from the plain town data, without the criteria code, so it is an independent check of
  // the same condition.
  std::function<bool(const TTown&)> Predicate;
};

// The position of a case matters: the form description test takes case 1, for its nested groups. A
// new case belongs at the end.
std::vector<TCriteriaCase> CriteriaCases() {
  return {
      {"country and latitude",
       [](TcxCustomDataController* c, TcxDataFilterCriteria* f) {
         // A null parent puts the condition directly under the root, whose operator is "and"
         // unless a case sets another. The value is what gets compared; the last argument is its
         // text form.
         f->AddItem(nullptr, Item(c, kCountry), focEqual, Variant("Россия"_a), "Россия"_a);
         f->AddItem(nullptr, Item(c, kLat), focGreater, Variant(54.0), "54");
       },
       [](const TTown& t) { return Is(t.Country, "Россия") && t.Lat > 54.0; }},
      {"or of likes, and not and",
       [](TcxCustomDataController* c, TcxDataFilterCriteria* f) {
         // The root joins two groups with "and". A town in Россия at latitude 52.9651 whose name
         // starts with О passes this group, but both conditions of the second group hold as well,
         // so "not and" gives false and the row goes.
         TcxFilterCriteriaItemList* names = f->GetRoot()->AddGroup(fbcOr);
         f->AddItem(names, Item(c, kCity), focLike, Variant("Ро%"_a), "Ро%"_a);
         f->AddItem(names, Item(c, kCity), focLike, Variant("О%"_a), "О%"_a);
         TcxFilterCriteriaItemList* no = f->GetRoot()->AddGroup(fbcNotAnd);
         f->AddItem(no, Item(c, kCountry), focEqual, Variant("Россия"_a), "Россия"_a);
         f->AddItem(no, Item(c, kLat), focLess, Variant(53.0), "53");
       },
       [](const TTown& t) {
         // The likes "Ро%" and "О%" become prefix tests, as the percent sign stands for any run of
         // characters at the end.
         return (StartsWith(t.City, "Ро") || StartsWith(t.City, "О")) && !(Is(t.Country, "Россия") && t.Lat < 53.0);
       }},
      {"not or at the root",
       [](TcxCustomDataController* c, TcxDataFilterCriteria* f) {
         // The operator covers all three conditions added below, so a town stays when none of them
         // holds.
         f->GetRoot()->SetBoolOperator(fbcNotOr);
         f->AddItem(nullptr, Item(c, kCountry), focEqual, Variant("Беларусь"_a), "Беларусь"_a);
         f->AddItem(nullptr, Item(c, kCountry), focEqual, Variant("Украина"_a), "Украина"_a);
         // The bound is inclusive: a town at exactly 47.2357 meets the condition and is dropped by
         // the "not or". A plain "less" would keep it, so a mix-up of the two operators shows in
         // the rows.
         f->AddItem(nullptr, Item(c, kLat), focLessEqual, Variant(47.2357), "47.2357");
       },
       [](const TTown& t) { return !(Is(t.Country, "Беларусь") || Is(t.Country, "Украина") || t.Lat <= 47.2357); }},
      {"nothing passes",
       [](TcxCustomDataController* c, TcxDataFilterCriteria* f) {
         // Covers the empty result: no town lies at 90 degrees, so both the rows and the filtered
         // record count must come out as zero.
         f->AddItem(nullptr, Item(c, kLat), focGreaterEqual, Variant(90.0), "90");
       },
       [](const TTown&) { return false; }},
  };
}

TEST(cxDataFilterCriteria, RowsEqualTheDirectPredicate) {
  for (const TCriteriaCase& c : CriteriaCases()) {
    SCOPED_TRACE(c.Name);
    // Each case gets a new controller because Build appends; conditions left from the case before
    // would join the tree.
    auto controller = MakeTowns();
    TcxDataFilterCriteria* filter = controller->GetFilter();
    filter->BeginUpdate();
    c.Build(controller.get(), filter);
    filter->SetActive(true);
    filter->EndUpdate();
    EXPECT_TRUE(filter->IsFiltering() || filter->IsEmptyCriteria());
    EXPECT_EQ(RowRecords(controller.get()), Expected(c.Predicate));
    // Checked apart from the rows, because the controller answers this count through a method of
    // its own.
    EXPECT_EQ(controller->GetFilteredRecordCount(), Integer(Expected(c.Predicate).size()));
    // Deactivating brings every record back.
    filter->SetActive(false);
    EXPECT_EQ(controller->GetRowCount(), Integer(Towns().size()));
  }
}

TEST(cxDataFilterCriteria, CriteriaAndEventBothFilter) {
  auto controller = MakeTowns();
  struct TRejectOdd : TObject {
    // Accepts even records and rejects odd ones, whatever the town.
    void Handle(TcxCustomDataController*, Integer record, Boolean& accept) { accept = record % 2 == 0; }
  } handler;
  controller->SetOnFilterRecord(TcxDataFilterRecordEvent(&handler, &TRejectOdd::Handle));
  TcxDataFilterCriteria* filter = controller->GetFilter();
  filter->AddItem(nullptr, Item(controller.get(), kCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  std::vector<Integer> expected;
  // A record must pass both the event and the condition. Record 10 is even but lies in Беларусь,
  // so the condition rejects it; an odd record in Россия is rejected by the event.
  for (std::size_t i = 0; i < Towns().size(); ++i)
    if (i % 2 == 0 && Is(Towns()[i].Country, "Россия")) expected.push_back(Integer(i));
  EXPECT_EQ(RowRecords(controller.get()), expected);
}

// A filter that fails part way through the records (a handler that raises, a condition that
// cannot compare its value without fcoSoftCompare) passes its error on and leaves rows that show
// each record at most once: the records it had rejected are gone, the rest stay.
TEST(cxDataFilterCriteria, AFilterThatFailsPartWayLeavesEveryRecordInOneRowAtMost) {
  struct TRaisingHandler : TObject {
    // Rejects record 12 and raises at record 10; the records are tested from the last one.
    void Handle(TcxCustomDataController*, Integer record, Boolean& accept) {
      // Raises before accept is assigned, so record 10 gets no verdict. The pass goes 13 accepted,
      // 12 rejected, 11 accepted, 10 raises, and records 9 down to 0 are not tested at all.
      if (record == 10) throw Exception("the handler failed");
      accept = record != 12;
    }
  };
  const struct {
    const char* name;
    std::function<void(TCountingController*, TRaisingHandler&)> build;
  } cases[] = {
      {"handler",
       [](TCountingController* c, TRaisingHandler& handler) {
         // Assigning the event refilters at once, so the handler's error comes out of this call
         // and reaches the EXPECT_ANY_THROW around build.
         c->SetOnFilterRecord(TcxDataFilterRecordEvent(&handler, &TRaisingHandler::Handle));
       }},
      {"condition",
       [](TCountingController* c, TRaisingHandler&) {
         // Records 11 to 13 have no latitude, which compares with the text; record 12 lies in
         // another country. Record 10's latitude cannot be compared with the text.
         for (Integer r = 11; r <= 13; ++r) c->SetValue(r, kLat, Null());
         c->SetValue(12, kCountry, Variant("Украина"_a));
         TcxDataFilterCriteria* filter = c->GetFilter();
         filter->AddItem(nullptr, Item(c, kCountry), focEqual, Variant("Россия"_a), "Россия"_a);
         filter->AddItem(nullptr, Item(c, kLat), focLess, Variant("abc"_a), "abc"_a);
         // Activating starts the pass over the records, so the comparison error leaves through
         // this call.
         filter->SetActive(true);
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto controller = MakeTowns();
    TRaisingHandler handler;
    EXPECT_ANY_THROW(test.build(controller.get(), handler));
    // Starts from all the records, 0 to 13, and takes out number 12, the one rejected before the
    // error. Record 10 and the untested ones below it must still be there.
    std::vector<Integer> expected(Towns().size());
    std::iota(expected.begin(), expected.end(), 0);
    expected.erase(expected.begin() + 12);
    EXPECT_EQ(RowRecords(controller.get()), expected);
    // Maps each row to its record and back. Row 12 now shows record 13, so record 13 must answer
    // 12. A record shown in two rows can answer just one of them and would fail at the other.
    for (Integer row = 0; row < controller->GetRowCount(); ++row)
      EXPECT_EQ(controller->GetRowIndexByRecordIndex(controller->GetRowInfo(row).RecordIndex, false), row);
  }
}

TEST(cxDataFilterCriteria, ActiveWithoutConditionsKeepsEveryRow) {
  auto controller = MakeTowns();
  controller->GetFilter()->SetActive(true);
  // Being active is not enough to filter: IsFiltering also needs at least one condition.
  EXPECT_FALSE(controller->GetFilter()->IsFiltering());
  EXPECT_EQ(controller->GetRowCount(), Integer(Towns().size()));
}

TEST(cxDataFilterCriteria, ChangesRefilterOnceAtTheOutermostUnlock) {
  auto controller = MakeTowns();
  TcxDataFilterCriteria* filter = controller->GetFilter();
  controller->FirstRecordReads = 0;
  filter->BeginUpdate();
  filter->AddItem(nullptr, Item(controller.get(), kCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  // A nested lock. Its EndUpdate below must leave the refilter to the outer one, although two
  // conditions and the activation are already waiting.
  filter->BeginUpdate();
  filter->AddItem(nullptr, Item(controller.get(), kLat), focGreater, Variant(54.0), "54");
  filter->SetActive(true);
  filter->EndUpdate();
  EXPECT_EQ(controller->FilterChangedCount, 0);
  filter->EndUpdate();
  // Three changes were made under the lock: two conditions added and the criteria activated. They
  // are reported as one.
  EXPECT_EQ(controller->FilterChangedCount, 1);
  EXPECT_EQ(controller->FirstRecordReads, 1);

  // Inside the controller's lock the rows are rebuilt once, at its unlock.
  controller->FirstRecordReads = 0;
  // This time the criteria themselves are not locked. The operator change and the new condition
  // each reach the controller, whose own lock holds back the rebuild.
  controller->BeginUpdate();
  filter->GetRoot()->SetBoolOperator(fbcOr);
  filter->AddItem(nullptr, Item(controller.get(), kCity), focEqual, Variant("Минск"_a), "Минск"_a);
  EXPECT_EQ(controller->FirstRecordReads, 0);
  controller->EndUpdate();
  EXPECT_EQ(controller->FirstRecordReads, 1);
  // The root now joins its three conditions with "or", the two from the first half among them, so
  // a town stays if any one holds.
  EXPECT_EQ(RowRecords(controller.get()), Expected([](const TTown& t) {
              return Is(t.Country, "Россия") || t.Lat > 54.0 || Is(t.City, "Минск");
            }));
}

TEST(cxDataFilterCriteria, APendingEditIsPostedBeforeTheRowsAreFilteredAgain) {
  auto controller = MakeTowns();
  ASSERT_TRUE(controller->ChangeFocusedRecordIndex(3));  // Kiev
  controller->Edit();
  // The new country exists just in the open edit at this point. If the filter ran before the post,
  // it would test the stored country and drop record 3.
  controller->SetEditValue(kCountry, Variant("Россия"_a), evsValue);
  ASSERT_TRUE(controller->IsEditing());
  TcxDataFilterCriteria* filter = controller->GetFilter();
  filter->AddItem(nullptr, Item(controller.get(), kCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  filter->SetActive(true);
  EXPECT_FALSE(controller->IsEditing());
  EXPECT_EQ(controller->GetValue(3, kCountry).AsString(), "Россия"_a);
  const std::vector<Integer> rows = RowRecords(controller.get());
  EXPECT_NE(std::find(rows.begin(), rows.end(), 3), rows.end());
  // Expected counts by the town table, where record 3 keeps its old country, so the edited record
  // is the one extra row.
  EXPECT_EQ(rows.size(), Expected([](const TTown& t) { return Is(t.Country, "Россия"); }).size() + 1);
}

TEST(cxDataFilterCriteria, ExtraCriteriaNeverRefilterAndDieWithTheController) {
  auto controller = MakeTowns();
  // The controller owns what CreateFilter returns and lists it in GetFilters. The list holds 2
  // after two calls, so the controller's own GetFilter is not part of it.
  TcxDataFilterCriteria* extra = controller->CreateFilter();
  TcxDataFilterCriteria* second = controller->CreateFilter();
  ASSERT_EQ(controller->GetFilters()->GetCount(), 2);
  extra->AddItem(nullptr, Item(controller.get(), kLat), focGreater, Variant(55.0), "55");
  extra->SetActive(true);
  EXPECT_EQ(controller->FilterChangedCount, 0);
  EXPECT_EQ(controller->GetRowCount(), Integer(Towns().size()));
  // Its own evaluation still works.
  EXPECT_TRUE(extra->DoFilterRecord(0));
  // Evaluates the conditions for a single record without touching the rows: record 0 lies north of
  // 55 degrees, record 3 does not.
  EXPECT_FALSE(extra->DoFilterRecord(3));
  // Criteria freed by hand take themselves out of the controller's list, so the controller doesn't
  // free them a second time.
  second->Free();
  EXPECT_EQ(controller->GetFilters()->GetCount(), 1);
  // Freeing the controller frees the remaining one (the sanitizer build checks for a leak).
}

TEST(cxDataFilterCriteria, RemovingAnItemRemovesItsConditions) {
  auto controller = MakeTowns();
  TcxDataFilterCriteria* filter = controller->GetFilter();
  TcxDataFilterCriteria* extra = controller->CreateFilter();
  filter->AddItem(nullptr, Item(controller.get(), kCountry), focEqual, Variant("Россия"_a), "Россия"_a);
  TcxFilterCriteriaItemList* group = filter->GetRoot()->AddGroup(fbcOr);
  filter->AddItem(group, Item(controller.get(), kLat), focGreater, Variant(55.0), "55");
  filter->AddItem(group, Item(controller.get(), kLat), focLess, Variant(50.0), "50");
  extra->AddItem(nullptr, Item(controller.get(), kLat), focGreater, Variant(55.0), "55");
  filter->SetActive(true);
  // Makes sure the latitude conditions are found before the removal; otherwise the checks after it
  // would prove nothing.
  ASSERT_NE(filter->FindItemByItemLink(Item(controller.get(), kLat)), nullptr);
  controller->RemoveTestItem(kLat);
  EXPECT_EQ(filter->FindItemByItemLink(controller->GetItemField(kCountry)) != nullptr, true);
  // The root had two children, the country condition and the "or" group. Both conditions of the
  // group were on the latitude, so the emptied group has to go along with them.
  EXPECT_EQ(filter->GetRoot()->GetCount(), 1);
  // Extra criteria are cleaned too, although they don't filter the rows.
  EXPECT_TRUE(extra->IsEmptyCriteria());
  // The criteria stay active through the removal, and the rows follow the country condition that
  // is left.
  EXPECT_EQ(RowRecords(controller.get()), Expected([](const TTown& t) { return Is(t.Country, "Россия"); }));
}

TEST(cxDataFilterCriteria, ConditionsLinkFieldsAndAnswerItems) {
  auto controller = MakeTowns();
  TcxDataFilterCriteria* filter = controller->GetFilter();
  // A condition may be given the item or its field; it answers the item.
  auto* byItem = static_cast<TcxDataFilterCriteriaItem*>(
      filter->AddItem(nullptr, Item(controller.get(), kCity), focEqual, Variant("Омск"_a), "Омск"_a));
  auto* byField = static_cast<TcxDataFilterCriteriaItem*>(
      filter->AddItem(nullptr, controller->GetItemField(kLat), focGreater, Variant(1.0), "1"));
  EXPECT_EQ(byItem->GetItemLink(), Item(controller.get(), kCity));
  EXPECT_EQ(byItem->GetField(), controller->GetItemField(kCity));
  EXPECT_EQ(byField->GetItemLink(), Item(controller.get(), kLat));
  EXPECT_EQ(byField->GetItemIndex(), kLat);
  // An object that is no item of the controller leaves the condition without a field.
  TTestItem stranger;
  // The new link replaces the old one even though it can't be resolved; the condition doesn't fall
  // back to the latitude it had.
  byField->SetItemLink(&stranger);
  EXPECT_EQ(byField->GetItemLink(), nullptr);
  // Starts as 1 so that the null checked below must have been written by GetDataValue. A call that
  // left the argument alone would fail.
  Variant value = 1;
  byField->GetDataValue(0, value);
  EXPECT_TRUE(value.IsNull());
  EXPECT_EQ(byItem->GetFieldCaption(), "");
}

TEST(cxDataFilterCriteria, ControllerAssignAndSetFilterCopyConditionsAndActive) {
  auto source = MakeTowns();
  source->GetFilter()->AddItem(nullptr, Item(source.get(), kCountry), focEqual, Variant("Беларусь"_a), "Беларусь"_a);
  source->GetFilter()->SetActive(true);
  auto target = MakeTowns();
  // Assign carries over the conditions and the active state, so the target filters without a
  // SetActive of its own.
  target->Assign(source.get());
  EXPECT_TRUE(target->GetFilter()->GetActive());
  EXPECT_EQ(RowRecords(target.get()), RowRecords(source.get()));
  auto other = MakeTowns();
  other->SetFilter(source->GetFilter());
  EXPECT_TRUE(other->GetFilter()->HasSameItems(source->GetFilter(), true));
  // Literal indexes of the two towns in Беларусь. They pin the result itself, where comparing two
  // controllers would also pass if both were wrong in the same way.
  EXPECT_EQ(RowRecords(other.get()), (std::vector<Integer>{5, 10}));
}

// ---- persistence

TEST(cxDataFilterCriteria, StreamRoundTrip) {
  auto source = MakeTowns();
  for (const TCriteriaCase& c : CriteriaCases()) {
    SCOPED_TRACE(c.Name);
    // The source serves all the cases, so it is emptied before each Build. Clear also has to reset
    // the root operator: a "not or" left from the third case would turn "nothing passes" into
    // every row.
    source->GetFilter()->Clear();
    c.Build(source.get(), source->GetFilter());
    TMemoryStream stream;
    source->GetFilter()->WriteToStream(&stream);
    // Writing leaves the position at the end of the stream; without the rewind the reader would
    // find no data.
    stream.SetPosition(0);
    auto target = MakeTowns();
    target->GetFilter()->ReadBinaryData(&stream);
    // The source is not activated in this test, so the target is switched on by hand before its
    // rows are compared.
    target->GetFilter()->SetActive(true);
    EXPECT_TRUE(target->GetFilter()->HasSameItems(source->GetFilter(), false));
    EXPECT_EQ(RowRecords(target.get()), Expected(c.Predicate));
  }
}

// A component holding a controller that publishes its criteria as "Filter".
class TFilterHost : public TComponent {
  ORV_CLASS(TFilterHost, TComponent)
 public:
  // The host is the controller's owner and also holds it by pointer. Members are destroyed before
  // the base class, so the controller is freed through FController before the TComponent part of
  // the host is torn down.
  explicit TFilterHost(TComponent* owner) : TComponent(owner), FController(new TCountingController(this)) {
    // The towns are in place before a description is read, so the criteria find their items while
    // loading.
    FillTowns(FController.get());
  }
  TcxDataFilterCriteria* GetFilter() { return FController->GetFilter(); }
  TCountingController* Controller() const { return FController.get(); }
  // The description names the host alone, so the host has to pass Loaded on. The controller
  // applies the criteria it has read at this point, once, instead of at each property.
  void Loaded() override {
    inherited::Loaded();
    FController->Loaded();
  }

 private:
  TCountingPtr FController;
};

// Published by a getter with no setter: a description writes into the criteria the controller
// already has, with names such as "Filter.Active", and does not replace the object.
ORV_PUBLISH(TFilterHost) { p.Property("Filter", &TFilterHost::GetFilter); }

TEST(cxDataFilterCriteria, FormDescriptionRoundTrip) {
  std::unique_ptr<TFilterHost, orv::FreeDeleter> source(new TFilterHost(nullptr));
  source->SetName("Host");
  // Case 1 has an "or" group and a "not and" group with both text and number values, so the stored
  // form has to carry nesting as well as plain conditions.
  CriteriaCases()[1].Build(source->Controller(), source->GetFilter());
  source->GetFilter()->SetActive(true);
  const std::string text = orv::WriteComponentToText(source.get());
  EXPECT_NE(text.find("Filter.Active = True"), std::string::npos) << text;
  EXPECT_NE(text.find("Filter.Criteria = {"), std::string::npos) << text;

  std::unique_ptr<TFilterHost, orv::FreeDeleter> target(new TFilterHost(nullptr));
  // Counting starts after the host is built, so what is counted below comes from reading the
  // description.
  target->Controller()->FilterChangedCount = 0;
  orv::ReadComponentFromText(target.get(), text);
  // Read while loading: one refilter, at Loaded.
  EXPECT_EQ(target->Controller()->FilterChangedCount, 1);
  EXPECT_TRUE(target->GetFilter()->HasSameItems(source->GetFilter(), false));
  EXPECT_EQ(RowRecords(target->Controller()), Expected(CriteriaCases()[1].Predicate));
  // Writing the loaded host again must give the same text, so nothing is lost or reordered on the
  // way.
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);

  // Empty criteria store nothing.
  std::unique_ptr<TFilterHost, orv::FreeDeleter> empty(new TFilterHost(nullptr));
  empty->SetName("Host");
  EXPECT_EQ(orv::WriteComponentToText(empty.get()).find("Filter."), std::string::npos);
}

namespace {
struct TChangeCounter {
  Integer Count = 0;
  // Has the signature of a notify event; the sender is not looked at.
  void Changed(TObject*) { ++Count; }
};
}  // namespace

// A form description sets every property the criteria publish: the value list limit, the
// options, the two wildcards and the change handler.
class TFilterHostForm : public TFilterHost {
  ORV_CLASS(TFilterHostForm, TFilterHost)
 public:
  explicit TFilterHostForm(TComponent* owner) : TFilterHost(owner) {}
  void FilterChanged(TObject* sender) { Counter.Changed(sender); }
  TChangeCounter Counter;
};

// Registers the name so that "Filter.OnChanged = FilterChanged" can be resolved to a method of the
// host. The Filter property itself comes from what TFilterHost publishes.
ORV_PUBLISH(TFilterHostForm) { p.Method("FilterChanged", &TFilterHostForm::FilterChanged); }

TEST(cxDataFilterCriteria, AFormDescriptionSetsEveryPublishedCriteriaProperty) {
  // Written exactly as the writer puts it out, in order, spacing and line ends, because the test
  // compares the saved form with this same text. Active is left out, as it keeps its default.
  const std::string text =
      "object Host: TFilterHostForm\n"
      "  Filter.MaxValueListCount = 25\n"
      "  Filter.Options = [fcoCaseInsensitive, fcoSoftNull]\n"
      "  Filter.PercentWildcard = '*'\n"
      "  Filter.UnderscoreWildcard = '?'\n"
      "  Filter.OnChanged = FilterChanged\n"
      "end\n";
  std::unique_ptr<TFilterHostForm, orv::FreeDeleter> host(new TFilterHostForm(nullptr));
  orv::ReadComponentFromText(host.get(), text);
  TcxDataFilterCriteria* filter = host->GetFilter();
  EXPECT_EQ(filter->GetMaxValueListCount(), 25);
  EXPECT_EQ(filter->GetOptions(), (TcxFilterCriteriaOptions{fcoCaseInsensitive, fcoSoftNull}));
  EXPECT_EQ(filter->GetPercentWildcard(), '*');
  EXPECT_EQ(filter->GetUnderscoreWildcard(), '?');
  EXPECT_EQ(orv::WriteComponentToText(host.get()), text);
  // Reading the properties may already have called the handler, so the count restarts. The one
  // call after SetActive then shows that the handler from the description is really attached, even
  // with no condition present.
  host->Counter.Count = 0;
  filter->SetActive(true);
  EXPECT_EQ(host->Counter.Count, 1);
  // The defaults are not stored.
  std::unique_ptr<TFilterHost, orv::FreeDeleter> plain(new TFilterHost(nullptr));
  plain->SetName("Host");
  EXPECT_EQ(orv::WriteComponentToText(plain.get()).find("Filter."), std::string::npos);
}

TEST(cxDataFilterCriteria, HostileCriteriaBytesAreRefused) {
  std::unique_ptr<TFilterHost, orv::FreeDeleter> target(new TFilterHost(nullptr));
  // Version 3, root AND, a child count far beyond the bytes.
  const std::string text = "object Host: TFilterHost\n  Filter.Criteria = {FEFFFFFF00FFFFFF7F}\nend\n";
  // The error must come out as the runtime's Exception. The check below adds that a failed read
  // leaves no filter behind: all the towns are still in the rows.
  EXPECT_THROW(orv::ReadComponentFromText(target.get(), text), Exception);
  EXPECT_EQ(target->Controller()->GetRowCount(), Integer(Towns().size()));
}

// ---- value lists

std::vector<std::pair<TcxFilterValueItemKind, std::string>> Entries(TcxFilterValueList* list) {
  // Keeps the list's own order, so comparing the result checks the order of the entries as well as
  // their kinds and texts.
  std::vector<std::pair<TcxFilterValueItemKind, std::string>> entries;
  for (Integer i = 0; i < list->GetCount(); ++i)
    entries.push_back({list->GetEntry(i).Kind, orv::AnsiToUtf8(list->GetEntry(i).DisplayText)});
  return entries;
}

// One integer item at index 0, with a record for each value. A null in the list makes a blank
// record.
TCountingPtr MakeNumbers(const std::vector<Variant>& values) {
  TCountingPtr controller(new TCountingController(nullptr));
  controller->AddTestItem(TcxIntegerValueType::StaticClass());
  controller->SetRecordCount(Integer(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) controller->SetValue(Integer(i), 0, values[i]);
  return controller;
}

TEST(cxDataFilterCriteria, ValueListOfAColumn) {
  auto controller = MakeNumbers({3, Null(), 3, 5});
  std::unique_ptr<TcxDataFilterValueList, orv::FreeDeleter> list(controller->GetFilter()->CreateValueList());
  list->Load(0);
  using E = std::vector<std::pair<TcxFilterValueItemKind, std::string>>;
  // The values 3, null, 3, 5 give six entries: four fixed ones, then 3 and 5. The second 3 is
  // merged with the first, and the null appears as (Blanks) and not as a value.
  EXPECT_EQ(Entries(list.get()), (E{{fvkAll, "(All)"}, {fvkCustom, "(Custom...)"}, {fvkBlanks, "(Blanks)"},
                                    {fvkNonBlanks, "(NonBlanks)"}, {fvkValue, "3"}, {fvkValue, "5"}}));
  // The answer is a position in the list, not the value. The fixed entries take 0 to 3, so 3
  // stands at 4 and 5 happens to stand at 5.
  EXPECT_EQ(list->FindValue(5), 5);
  // An item the controller does not have is refused, the list left as it was.
  EXPECT_THROW(list->Load(1), EcxInvalidDataControllerOperation);
  EXPECT_EQ(list->GetCount(), 6);

  // Filtered only, with a not-blank condition: no blank is read, yet (NonBlanks) stays.
  TcxDataFilterCriteria* filter = controller->GetFilter();
  // Not equal to null means "has a value", so this condition drops the one blank record and leaves
  // three rows.
  filter->AddItem(nullptr, controller->GetItem(0), focNotEqual, Null(), "");
  filter->SetActive(true);
  ASSERT_EQ(controller->GetRowCount(), 3);
  list->Load(0, true, true);
  EXPECT_EQ(Entries(list.get()), (E{{fvkAll, "(All)"}, {fvkCustom, "(Custom...)"}, {fvkNonBlanks, "(NonBlanks)"},
                                    {fvkValue, "3"}, {fvkValue, "5"}}));
  // Filtered only with no record left reads every record.
  filter->AddItem(nullptr, controller->GetItem(0), focGreater, 100, "100");
  // The root joins both conditions with "and", and none of 3, 3 and 5 is above 100.
  ASSERT_EQ(controller->GetRowCount(), 0);
  list->Load(0, true, true);
  // Six entries again, as in the first load: (Blanks) is back because the blank record was read
  // too.
  EXPECT_EQ(list->GetCount(), 6);
}

TEST(cxDataFilterCriteria, ValueListOfTownCountriesIsDistinctAndSorted) {
  auto controller = MakeTowns();
  std::unique_ptr<TcxDataFilterValueList, orv::FreeDeleter> list(controller->GetFilter()->CreateValueList());
  struct TAppend : TObject {
    void Handle(TcxFilterCriteria*, Integer itemIndex, TcxDataFilterValueList* valueList) {
      ItemIndex = itemIndex;
      // Adds its entry while the list is being built. It ends up after (All) and (Custom...) and
      // before the values, so the event comes between those two steps.
      valueList->AddEntry(fvkSpecial, Null(), false, "extra");
    }
    // Starts at -1, which is no item's index, so a handler that was not called can't pass the
    // check.
    Integer ItemIndex = -1;
  } handler;
  controller->GetFilter()->SetOnGetValueList(TcxDataFilterGetValueListEvent(&handler, &TAppend::Handle));
  list->Load(kCountry);
  EXPECT_EQ(handler.ItemIndex, kCountry);
  using E = std::vector<std::pair<TcxFilterValueItemKind, std::string>>;
  // Fourteen towns come down to four countries. No country is blank, so neither (Blanks) nor
  // (NonBlanks) is offered.
  EXPECT_EQ(Entries(list.get()), (E{{fvkAll, "(All)"},
                                    {fvkCustom, "(Custom...)"},
                                    {fvkSpecial, "extra"},
                                    {fvkValue, "Беларусь"},
                                    {fvkValue, "Казахстан"},
                                    {fvkValue, "Россия"},
                                    {fvkValue, "Украина"}}));
}

}  // namespace
