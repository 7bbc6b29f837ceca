// Structure, records, update notices, the provider and the small record classes of the data
// controller.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "components/data/tests/DataControllerFixture.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Streams.h"

namespace {

using namespace orv::test;
using Log = std::vector<std::string>;

// ---- Structure and records ----

TEST(TcxDataController, NewControllerState) {
  TControllerPtr c(new TTestDataController(nullptr));
  EXPECT_EQ(c->GetOptions(), (TcxDataControllerOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding}));
  // 28 is 4 + 8 + 16: three set bits for the three options above, so this check fails if the
  // enumeration is reordered even though the set comparison still passes.
  EXPECT_EQ(c->GetOptions().Bits(), 28u);
  EXPECT_TRUE(c->GetActive());
  EXPECT_TRUE(c->IsUnboundMode());
  EXPECT_FALSE(c->IsProviderMode());
  EXPECT_EQ(c->GetRecordCount(), 0);
  EXPECT_EQ(c->GetFocusedRowIndex(), -1);
  EXPECT_EQ(c->GetEditingRecordIndex(), cxNullEditingRecordIndex);
  c->AddTestItem(TcxIntegerValueType::StaticClass());
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->SetRecordCount(3);
  EXPECT_EQ(c->GetRecordCount(), 3);
  // Record 2 is the last valid index of three. A cell nobody has written reads as Null, not as 0
  // or an empty string.
  EXPECT_TRUE(c->GetValue(2, 1).IsNull());
}

TEST(TcxDataController, ItemAndRecordRangeErrors) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxIntegerValueType::StaticClass());
  EXPECT_THROW(c->AddItem(c->GetItem(0)), EcxInvalidDataControllerOperation);
  // There is one item and no record yet, so both indexes of GetValue(0, 1) are out of range. The
  // message names the item, which pins the order of the checks: item index first, then record
  // index.
  try {
    c->GetValue(0, 1);
    FAIL();
  } catch (const EcxInvalidDataControllerOperation& e) {
    EXPECT_EQ(e.GetMessage(), "ItemIndex out of range");
  }
  EXPECT_THROW(c->GetValue(0, -1), EcxInvalidDataControllerOperation);
  // The new-item record exists before any record does.
  const Integer newItem = c->GetNewItemRecordIndex();
  // A negative index keeps the new-item record apart from ordinary records, which count from 0, so
  // it can be read and written while the record count is still 0.
  EXPECT_LT(newItem, 0);
  c->SetValue(newItem, 0, Variant(7));
  EXPECT_EQ(c->GetValue(newItem, 0).AsInteger(), 7);
  // The record count is 0 here, so this asks for record 0 with a valid item, and the error is now
  // about the record.
  try {
    c->GetValue(c->GetRecordCount(), 0);
    FAIL();
  } catch (const EcxInvalidDataControllerOperation& e) {
    EXPECT_EQ(e.GetMessage(), "RecordIndex out of range");
  }
  // Inserting at 1 lies beyond the end of an empty controller. It raises an error and is not
  // turned into an append.
  EXPECT_THROW(c->InsertRecord(1), EcxInvalidDataControllerOperation);
  EXPECT_THROW(c->GetRecordID(0), EcxInvalidDataControllerOperation);
}

TEST(TcxDataController, AppendInsertDeleteAndKeys) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxIntegerValueType::StaticClass());
  c->AddTestItem(TcxStringValueType::StaticClass());
  // AppendRecord runs first and hands its new index to SetValue, so the records hold 0, 10 and 20.
  for (Integer i = 0; i < 3; ++i) c->SetValue(c->AppendRecord(), 0, Variant(i * 10));
  // The new record takes index 1 and the later ones move up. Once 5 is stored the values run 0, 5,
  // 10, 20, which is why record 2 reads 10 below.
  c->InsertRecord(1);
  c->SetValue(1, 0, Variant(5));
  EXPECT_EQ(RowRecords(c.get()), (std::vector<Integer>{0, 1, 2, 3}));
  EXPECT_EQ(c->GetValue(2, 0).AsInteger(), 10);
  // Deleting moves the indexes down again: 5, 10, 20 remain, so record 0 now reads 5.
  c->DeleteRecord(0);
  EXPECT_EQ(c->GetRecordCount(), 3);
  EXPECT_EQ(c->GetValue(0, 0).AsInteger(), 5);
  c->SetValue(0, 1, Variant("пять"_a));
  std::vector<TcxCustomDataField*> keys = {c->GetItemField(0), c->GetItemField(1)};
  // The shape of the key depends on the number of fields: two fields give an array [0..1] in the
  // order passed, a single field gives its plain value, and an empty list gives Null.
  const Variant pair = c->GetRecordKeyValues(0, keys);
  ASSERT_TRUE(pair.IsArray());
  EXPECT_EQ(pair.HighBound(), 1);
  EXPECT_EQ(pair.GetElement(0).AsInteger(), 5);
  EXPECT_EQ(pair.GetElement(1).AsString(), "пять"_a);
  EXPECT_EQ(c->GetRecordKeyValues(0, {keys[0]}).AsInteger(), 5);
  EXPECT_TRUE(c->GetRecordKeyValues(0, {}).IsNull());
  EXPECT_TRUE(c->GetRecordID(0).IsNull());
  // A negative count is taken as zero and clears the records without raising an error.
  c->SetRecordCount(-5);
  EXPECT_EQ(c->GetRecordCount(), 0);
}

TEST(TcxDataController, StoringAnItemsDisplayTextsKeepsItsValues) {
  TControllerPtr c = MakeTownController();
  const Integer newItem = c->GetNewItemRecordIndex();
  // The new-item record lies outside 0..count-1, so the loop further down does not reach it. It
  // gets its own value here to show that it survives both switches of the text setting as well.
  c->SetValue(newItem, kCity, Variant("Тверь"_a));
  c->ChangeSorting(kCity, soAscending);
  const std::vector<std::string> sorted = RowCities(c.get());

  // Switching the setting must leave every stored value alone. The loop therefore compares the
  // latitude beside the city too, and the row order is compared with the one taken before.
  c->SetItemTextStored(kCity, true);
  EXPECT_TRUE(c->GetItemTextStored(kCity));
  for (Integer i = 0; i < c->GetRecordCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(i, kCity))), Towns()[std::size_t(i)].City);
    EXPECT_EQ(c->GetValue(i, kLat).AsDouble(), Towns()[std::size_t(i)].Lat);
  }
  EXPECT_EQ(VarToStr(c->GetValue(newItem, kCity)), "Тверь"_a);
  EXPECT_EQ(RowCities(c.get()), sorted);
  // The texts are the ones stored from now on.
  EXPECT_EQ(c->GetDisplayText(0, kCity), "");
  // With stored texts on, text and value are independent: writing the text "г. Москва" leaves the
  // value "Москва", which the sorting and lookups of this test rely on.
  c->SetDisplayText(0, kCity, "г. Москва"_a);
  EXPECT_EQ(c->GetDisplayText(0, kCity), "г. Москва"_a);
  EXPECT_EQ(VarToStr(c->GetValue(0, kCity)), "Москва"_a);

  // Turning the setting off drops the stored text. Record 0 shows "Москва" again because the
  // display text is once more made from the value.
  c->SetItemTextStored(kCity, false);
  EXPECT_EQ(c->GetDisplayText(0, kCity), "Москва"_a);
  EXPECT_EQ(VarToStr(c->GetValue(3, kCity)), "Киев"_a);
  EXPECT_EQ(VarToStr(c->GetValue(newItem, kCity)), "Тверь"_a);
}

// The next towns of a growing source, one per record read; an empty city is a record the
// controller below drops as soon as it has read it.
std::vector<std::pair<const char*, double>> gIncomingTowns;

// Serves a record from the front of gIncomingTowns without removing it, because ProvideValue runs
// once for each field and both fields must come from the same town. The entry is taken off later,
// in TIncrementalController::AfterReadRecord.
class TIncomingTownReader : public TcxValueDefReader {
  ORV_CLASS(TIncomingTownReader, TcxValueDefReader)
 public:
  TIncomingTownReader() = default;
  Variant ProvideValue(TcxValueDef* def) override {
    // The linked object tells which column is wanted. When it is not a data field, or no town is
    // queued, the answer is Null. Index 0 gives the city converted to ANSI, any other index gives
    // the number.
    auto* field = dynamic_cast<TcxCustomDataField*>(def->GetLinkedObject());
    if (!field || gIncomingTowns.empty()) return Null();
    const auto& town = gIncomingTowns.front();
    return field->GetIndex() == 0 ? Variant(orv::Utf8ToAnsi(town.first)) : Variant(town.second);
  }
};

// Adds nothing to the base provider but the choice of reader, which is how the controller's reads
// end up at gIncomingTowns.
class TIncomingTownProvider : public TcxCustomDataProvider {
  ORV_CLASS(TIncomingTownProvider, TcxCustomDataProvider)
 public:
  explicit TIncomingTownProvider(TcxCustomDataController* dataController) : TcxCustomDataProvider(dataController) {}
  TcxValueDefReader* CreateValueDefReader() override { return new TIncomingTownReader; }
};

// Takes each new record from its provider, as a controller that loads a growing source record
// by record does. (Made straight on the base controller: its provider is made on first use, of
// the class this controller names.)
class TIncrementalController : public TcxCustomDataController {
  ORV_CLASS(TIncrementalController, TcxCustomDataController)
 public:
  explicit TIncrementalController(TComponent* owner) : TcxCustomDataController(owner) {}
  TObject* GetItem(Integer index) override { return FItems.at(std::size_t(index)); }
  void AddTestItem(TcxValueTypeClass valueType) {
    // The item goes into FItems before AddItem is called, so GetItem can already answer for the
    // new index if the controller asks for it during the call.
    FItems.push_back(new TTestItem);
    AddItem(FItems.back());
    SetItemValueTypeClass(Integer(FItems.size()) - 1, valueType);
  }
  Boolean IsIncrementalLoadMode() override { return true; }
  TcxCustomDataProviderClass GetProviderClass() override { return TIncomingTownProvider::StaticClass(); }
  // Runs once the record's values are in. The front town may only be removed now, since the reader
  // looked at it for each field. At least one town must be queued, because erasing from an empty
  // vector is undefined. A record with an empty city is then deleted while the append that read it
  // is still under way.
  void AfterReadRecord(Integer recordIndex) override {
    inherited::AfterReadRecord(recordIndex);
    gIncomingTowns.erase(gIncomingTowns.begin());
    if (VarToStr(GetValue(recordIndex, 0)).empty()) DeleteRecord(recordIndex);
  }
  void BeforeDestruction() override {
    // The base class shuts down first, while GetItem can still answer from FItems; only then are
    // the items freed.
    inherited::BeforeDestruction();
    for (TObject* item : FItems) item->Free();
    FItems.clear();
  }

 private:
  std::vector<TObject*> FItems;
};

// Three towns are queued and three records requested, two by appending and one by inserting. The
// third has no city, so AfterReadRecord deletes it on arrival.
TEST(TcxDataController, IncrementalLoadModeAppendsTheProvidersNextRecord) {
  std::unique_ptr<TIncrementalController, orv::FreeDeleter> c(new TIncrementalController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->AddTestItem(TcxFloatValueType::StaticClass());
  std::vector<Integer> kinds;
  struct Watcher {
    std::vector<Integer>* Kinds;
    // Keeps only the kinds of data changes; layout, focus and other notices pass unrecorded, so
    // the expected lists below hold data notices alone.
    void Update(TcxUpdateControlInfo* info) {
      if (auto* data = dynamic_cast<TcxDataChangedInfo*>(info)) Kinds->push_back(data->GetKind());
    }
  } watcher{&kinds};
  c->SetOnUpdateControl(TcxUpdateControlEvent(&watcher, &Watcher::Update));
  gIncomingTowns = {{"Тверь", 56.8587}, {"Псков", 57.8136}, {"", 0.0}};
  EXPECT_EQ(c->AppendRecord(), 0);
  // An insert takes the next record too: the source only grows at its end.
  c->InsertRecord(0);
  // The insert at 0 did not push "Тверь" aside: that town is still record 0, and "Псков" with
  // 57.8136 became record 1.
  ASSERT_EQ(c->GetRecordCount(), 2);
  EXPECT_EQ(orv::AnsiToUtf8(VarToStr(c->GetValue(0, 0))), "Тверь");
  EXPECT_DOUBLE_EQ(c->GetValue(1, 1).AsDouble(), 57.8136);
  EXPECT_EQ(kinds, (std::vector<Integer>{dcNew, dcNew}));
  // A record dropped while it is read only leaves the storage: the append is all that is told.
  kinds.clear();
  // The count goes from 2 to 3 and back to 2 inside this one call. The watcher sees a single dcNew
  // and no notice of a deletion.
  c->AppendRecord();
  EXPECT_EQ(c->GetRecordCount(), 2);
  EXPECT_EQ(kinds, (std::vector<Integer>{dcNew}));
  EXPECT_TRUE(gIncomingTowns.empty());
}

// An insert in incremental load mode takes the provider's next record, which lands at the end:
// that record is the one being edited, and giving the insert up drops it, not the record the
// focus stood on.
TEST(TcxDataController, GivingUpAnInsertInIncrementalLoadModeDropsTheRecordTheInsertTook) {
  std::unique_ptr<TIncrementalController, orv::FreeDeleter> c(new TIncrementalController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->AddTestItem(TcxFloatValueType::StaticClass());
  gIncomingTowns = {{"Тверь", 56.8587}, {"Псков", 57.8136}, {"Омск", 54.9885}};
  c->AppendRecord();
  c->AppendRecord();
  auto cities = [&] {
    std::vector<std::string> texts;
    for (Integer r = 0; r < c->GetRecordCount(); ++r) texts.push_back(orv::AnsiToUtf8(VarToStr(c->GetValue(r, 0))));
    return texts;
  };
  // The focus stands on "Тверь", away from the end. If Cancel dropped the focused record instead
  // of the inserted one, the list of cities would show it.
  ASSERT_TRUE(c->ChangeFocusedRowIndex(0));
  c->Insert();
  ASSERT_EQ(cities(), (std::vector<std::string>{"Тверь", "Псков", "Омск"}));
  // Index 2 is where "Омск" landed, not the focused index 0 at which the insert was asked for.
  EXPECT_EQ(c->GetEditingRecordIndex(), 2);
  c->Cancel();
  EXPECT_EQ(cities(), (std::vector<std::string>{"Тверь", "Псков"}));
  // The queue is a global shared by the incremental tests, so it is left empty for whichever runs
  // next.
  gIncomingTowns.clear();
}

TEST(TcxDataController, RemovingASortedItemLeavesNoReference) {
  TControllerPtr c = MakeTownController();
  c->ChangeSorting(kCity, soAscending);
  c->ChangeSorting(kLat, soDescending);
  // The city is now referenced from two places, the sorting list and the sorting-by-summary index.
  // Removing the item has to clear both.
  c->SetSortingBySummaryItemIndex(kCity);
  c->RemoveTestItem(kCity);
  EXPECT_EQ(c->GetItemCount(), 2);
  EXPECT_EQ(c->GetSortingItemCount(), 1);
  // Country stays item 0, and the latitude moves from index 2 to 1 as the city leaves. Its
  // descending order puts record 7 (57.1855) ahead of record 4 (56.8389).
  EXPECT_EQ(c->GetSortingItemIndex(0), 1);  // the latitude, now item 1
  EXPECT_EQ(c->GetSortingBySummaryItemIndex(), -1);
  EXPECT_EQ(RowRecords(c.get()).front(), 7);  // Ростов, the northernmost
  EXPECT_DOUBLE_EQ(c->GetValue(7, 1).AsDouble(), 57.1855);
}

TEST(TcxDataController, DataStreamKeepsEveryDigitOfADecimalNumber) {
  // The texts are built with the separator of the current locale, because they are converted to
  // decimals and back under the same settings; a fixed point would fail where a comma is in use.
  const AnsiString separator(1, FormatSettings.DecimalSeparator);
  // The first value has 22 significant digits, more than the 15 to 17 a double can hold, and the
  // second is a tiny negative fraction. A stream that went through a double would change the first
  // one.
  const AnsiString values[] = {"12345678901234567890" + separator + "12", "-0" + separator + "000000000000000000001",
                               "7"};
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxFMTBcdValueType::StaticClass());
  c->SetRecordCount(4);  // the last one stays empty
  for (Integer r = 0; r < 3; ++r) c->SetValue(r, 0, Variant(values[r]));
  TMemoryStream stream;
  c->SaveDataToStream(&stream);
  TControllerPtr d(new TTestDataController(nullptr));
  d->AddTestItem(TcxFMTBcdValueType::StaticClass());
  // Saving leaves the position at the end of the stream, so it must be set back to 0 before
  // reading.
  stream.SetPosition(0);
  d->LoadDataFromStream(&stream);
  ASSERT_EQ(d->GetRecordCount(), 4);
  // Compared as text, because turning both sides into floating-point numbers could hide the very
  // digits that were lost.
  for (Integer r = 0; r < 3; ++r) EXPECT_EQ(d->GetDisplayText(r, 0), values[r]) << r;
  EXPECT_TRUE(d->GetValue(3, 0).IsNull());
}

TEST(TcxDataController, DataStreamRoundTripAndFormatErrors) {
  TControllerPtr c = MakeTownController();
  TMemoryStream stream;
  c->SaveDataToStream(&stream);
  TControllerPtr d(new TTestDataController(nullptr));
  d->AddTestItem(TcxStringValueType::StaticClass());
  d->AddTestItem(TcxStringValueType::StaticClass());
  d->AddTestItem(TcxFloatValueType::StaticClass());
  stream.SetPosition(0);
  d->LoadDataFromStream(&stream);
  ASSERT_EQ(d->GetRecordCount(), c->GetRecordCount());
  for (Integer r = 0; r < c->GetRecordCount(); ++r)
    for (Integer i = 0; i < 3; ++i) EXPECT_TRUE(SameVariants(d->GetValue(r, i), c->GetValue(r, i)));

  // A stream whose second value type differs is refused and the data stays.
  TControllerPtr e(new TTestDataController(nullptr));
  e->AddTestItem(TcxStringValueType::StaticClass());
  // The stream was written with string, string, float; here the second item is an integer. The two
  // records set below are what must still be there after the refusal.
  e->AddTestItem(TcxIntegerValueType::StaticClass());
  e->AddTestItem(TcxFloatValueType::StaticClass());
  e->SetRecordCount(2);
  stream.SetPosition(0);
  try {
    e->LoadDataFromStream(&stream);
    FAIL();
  } catch (const EcxInvalidDataControllerOperation& error) {
    EXPECT_EQ(error.GetMessage(), "Invalid stream format");
  }
  EXPECT_EQ(e->GetRecordCount(), 2);
  // A header cut short is no stream of ours; records cut short raise the read error.
  TMemoryStream cut;
  // The first 40 bytes end inside the header, so the stream is refused as a wrong format. Below,
  // only the last 5 bytes are missing: the header passes, and the failure comes from reading the
  // records, with a different exception class.
  cut.WriteBuffer(stream.GetMemory(), 40);
  cut.SetPosition(0);
  EXPECT_THROW(d->LoadDataFromStream(&cut), EcxInvalidDataControllerOperation);
  TMemoryStream cutRecords;
  cutRecords.WriteBuffer(stream.GetMemory(), Integer(stream.GetSize()) - 5);
  cutRecords.SetPosition(0);
  EXPECT_THROW(d->LoadDataFromStream(&cutRecords), EStreamError);
  TMemoryStream foreign;
  // Nine bytes: a little-endian length of 5 and the five letters. As a length-prefixed text it is
  // complete, so it is refused for what it says and not for ending early. The last escape stops
  // before "H", which is no hexadecimal digit.
  foreign.WriteBuffer("\x05\x00\x00\x00Hello", 9);
  foreign.SetPosition(0);
  EXPECT_THROW(d->LoadDataFromStream(&foreign), EcxInvalidDataControllerOperation);
}

TEST(TcxDataController, FieldsShareStorageAndStayOrdered) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxIntegerValueType::StaticClass());
  TcxCustomDataFieldList* fields = c->GetFields();
  TcxCustomDataField* owner = c->GetItemField(0);
  // Internal fields go after the item fields; a later item field goes before them.
  TcxCustomDataField* first = c->AddInternalField(owner, nullptr);
  // This field is told to share with the first internal field, which itself shares with the item.
  // The checks below expect the reference to lead straight to the item's field, not to the link in
  // between.
  TcxCustomDataField* second = c->AddInternalField(first, nullptr);
  c->AddTestItem(TcxStringValueType::StaticClass());
  // GetItemCount counts item fields only, 2 of the 4 fields. The order is item 0, item 1, first,
  // second, so position 2 holds an internal field although it was added before item 1.
  EXPECT_EQ(fields->GetItemCount(), 2);
  EXPECT_EQ(fields->GetField(1), c->GetItemField(1));
  EXPECT_TRUE(fields->GetField(2)->GetIsInternal());
  // Both internal fields share the item's storage (the chain is followed to its end).
  EXPECT_EQ(first->GetReferenceField(), owner);
  EXPECT_EQ(second->GetReferenceField(), owner);
  EXPECT_EQ(second->GetValueDef(), owner->GetValueDef());
  owner->ShareStorageWith(second);  // would loop back: ignored
  EXPECT_EQ(owner->GetReferenceField(), nullptr);
  c->SetRecordCount(1);
  // Stored through the item and read back through the second internal field after the item is
  // gone, which shows that the stored value is handed over, not made anew.
  c->SetValue(0, 0, Variant(42));
  // Removing the item hands its storage to the first field that shared it.
  c->RemoveTestItem(0);
  // The first internal field now owns the storage and so refers to nothing; the second, which
  // referred to the removed field, is pointed at the first.
  EXPECT_EQ(first->GetReferenceField(), nullptr);
  EXPECT_EQ(second->GetReferenceField(), first);
  EXPECT_EQ(c->GetFieldValue(0, second).AsInteger(), 42);
  EXPECT_EQ(c->GetItemCount(), 1);
}

// ---- Update notices ----

// Records every notice, event and listener call of a controller as a line.
struct TNoticeLog {
  Log Lines;
  // Turns a notice into one line that can be compared, such as "data 0 1 3" for kind 0, item 1,
  // record 3, where -1 means no single item or record. A selection lists its rows. An unforeseen
  // class is logged by its name, so an unexpected notice makes the comparison fail instead of
  // passing unseen.
  void UpdateControl(TcxUpdateControlInfo* info) {
    if (auto* d = dynamic_cast<TcxDataChangedInfo*>(info))
      Lines.push_back("data " + std::to_string(d->GetKind()) + " " + std::to_string(d->GetItemIndex()) + " " +
                      std::to_string(d->GetRecordIndex()));
    else if (dynamic_cast<TcxLayoutChangedInfo*>(info))
      Lines.push_back("layout");
    else if (auto* r = dynamic_cast<TcxFocusedRowChangedInfo*>(info))
      Lines.push_back("row " + std::to_string(r->GetPrevFocusedRowIndex()) + " " + std::to_string(r->GetFocusedRowIndex()));
    else if (auto* f = dynamic_cast<TcxFocusedRecordChangedInfo*>(info))
      Lines.push_back("record " + std::to_string(f->GetPrevFocusedRecordIndex()) + " " +
                      std::to_string(f->GetFocusedRecordIndex()));
    else if (auto* s = dynamic_cast<TcxSelectionChangedInfo*>(info)) {
      std::string line = "selection";
      for (Integer i = 0; i < s->GetCount(); ++i) line += " " + std::to_string(s->GetRowIndex(i));
      Lines.push_back(line);
    } else if (dynamic_cast<TcxGroupingChangingInfo*>(info))
      Lines.push_back("grouping changing");
    else
      Lines.push_back(info->ClassName());
  }
  // Record first, then item, the reverse of the "data" line: a change of item 1 in record 3 gives
  // "data 0 1 3" but "OnRecordChanged 3 1".
  void RecordChanged(TcxCustomDataController*, Integer record, Integer item) {
    Lines.push_back("OnRecordChanged " + std::to_string(record) + " " + std::to_string(item));
  }
  void DataChanged(TObject*) { Lines.push_back("OnDataChanged"); }
  void SortingChanged(TObject*) { Lines.push_back("OnSortingChanged"); }
  void ListenerA(TObject*) { Lines.push_back("listener A"); }
  void ListenerB(TObject*) { Lines.push_back("listener B"); }

  // The handlers hold a pointer to this log, so it must stay alive for as long as the controller
  // can raise them. The two listeners are registered through two different calls to show that both
  // lead to the same list, called in order of registration.
  void Attach(TcxCustomDataController* c) {
    c->SetOnUpdateControl(TcxUpdateControlEvent(this, &TNoticeLog::UpdateControl));
    c->SetOnRecordChanged(TcxDataRecordChangedEvent(this, &TNoticeLog::RecordChanged));
    c->SetOnDataChanged(TNotifyEvent(this, &TNoticeLog::DataChanged));
    c->SetOnSortingChanged(TNotifyEvent(this, &TNoticeLog::SortingChanged));
    c->AddDataChangedListener(c, TNotifyEvent(this, &TNoticeLog::ListenerA));
    c->AddDataChangedNotify(c, TNotifyEvent(this, &TNoticeLog::ListenerB));
  }
};

// Each case acts on a freshly loaded controller with the fixture's 14 records and compares the
// complete list of lines, so a missing, doubled or reordered notice fails as well as a wrong one.
TEST(TcxDataControllerNotices, LockAndNoticeSequences) {
  struct Case {
    const char* Name;
    std::function<void(TTestDataController*)> Action;
    Log Expected;
  };
  // The tail shared by the cases that change data: the event first, then the listeners. Focus,
  // sorting and selection cases leave it out because they change no data.
  const Log data = {"OnDataChanged", "listener A", "listener B"};
  auto with = [](Log head, const Log& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<Case> cases = {
      {"unlocked value", [](TTestDataController* c) { c->SetValue(3, 1, Variant("X"_a)); },
       with({"data 0 1 3", "OnRecordChanged 3 1"}, data)},
      {"two items of one record in one lock",
       [](TTestDataController* c) {
         // Two items of record 3 merge into one change of the whole record: the kind rises from 0
         // to 1 and the item becomes -1, while the record stays known.
         c->BeginUpdate();
         c->SetValue(3, 0, Variant("X"_a));
         c->SetValue(3, 1, Variant("Y"_a));
         c->EndUpdate();
       },
       with({"data 1 -1 3", "OnRecordChanged 3 -1"}, data)},
      {"one item twice in one lock",
       [](TTestDataController* c) {
         // The same cell twice stays a change of one cell, so the notice is identical to the
         // unlocked one. LockUpdate and UnlockUpdate deliver here just as BeginUpdate and
         // EndUpdate do.
         c->LockUpdate();
         c->SetValue(3, 1, Variant("X"_a));
         c->SetValue(3, 1, Variant("Y"_a));
         c->UnlockUpdate();
       },
       with({"data 0 1 3", "OnRecordChanged 3 1"}, data)},
      {"two records in one lock",
       [](TTestDataController* c) {
         // Different records cannot be named in one notice, so it widens to kind 4 with -1 for
         // both item and record, and OnRecordChanged is not raised.
         c->BeginUpdate();
         c->SetValue(2, 1, Variant("X"_a));
         c->SetValue(5, 1, Variant("Y"_a));
         c->EndUpdate();
       },
       with({"data 4 -1 -1"}, data)},
      {"two records, then the last again: stays whole",
       [](TTestDataController* c) {
         c->BeginUpdate();
         c->SetValue(2, 1, Variant("X"_a));
         c->SetValue(5, 1, Variant("Y"_a));
         // Record 5 matches the previous change, but the notice has already widened. Narrowing it
         // again would lose the change to record 2.
         c->SetValue(5, 1, Variant("Z"_a));
         c->EndUpdate();
       },
       with({"data 4 -1 -1"}, data)},
      {"nested locks deliver at the outermost unlock",
       [](TTestDataController* c) {
         c->BeginUpdate();
         c->BeginUpdate();
         c->SetValue(3, 1, Variant("X"_a));
         c->EndUpdate();
         c->SetValue(3, 1, Variant("Y"_a));  // still nothing delivered
         c->EndUpdate();
       },
       with({"data 0 1 3", "OnRecordChanged 3 1"}, data)},
      {"records added", [](TTestDataController* c) { c->SetRecordCount(20); }, with({"data 2 -1 -1"}, data)},
      {"records deleted", [](TTestDataController* c) { c->SetRecordCount(2); }, with({"data 3 -1 -1"}, data)},
      {"records added and a value set in one lock",
       [](TTestDataController* c) {
         // Adding records alone is kind 2, as in the case above. Together with the value in the
         // new record 14, the last of 15, it widens to kind 4.
         c->BeginUpdate();
         c->SetRecordCount(15);
         c->SetValue(14, 1, Variant("X"_a));
         c->EndUpdate();
       },
       with({"data 4 -1 -1"}, data)},
      {"the same record count", [](TTestDataController* c) { c->SetRecordCount(14); }, {}},
      {"focus only", [](TTestDataController* c) { c->ChangeFocusedRowIndex(2); }, {"row -1 2", "record -1 2"}},
      {"focus moved twice in one lock",
       [](TTestDataController* c) {
         c->BeginUpdate();
         // The stop at row 2 is never told: the notice runs from the row before the lock, -1, to
         // the last one, 4.
         c->ChangeFocusedRowIndex(2);
         c->ChangeFocusedRowIndex(4);
         c->EndUpdate();
       },
       {"row -1 4", "record -1 4"}},
      {"sorting", [](TTestDataController* c) { c->ChangeSorting(kLat, soAscending); }, {"layout", "OnSortingChanged"}},
      {"sorting that moves the focused record",
       [](TTestDataController* c) {
         // Record 0 has latitude 55.7558. Nine records lie further south and record 11, with the
         // same latitude, comes after it, so the focus goes from row 0 to row 10. The record
         // itself does not change, hence "record 0 0".
         c->ChangeFocusedRowIndex(0);
         c->ChangeSorting(kLat, soAscending);
       },
       {"row -1 0", "record -1 0", "layout", "row 0 10", "record 0 0", "OnSortingChanged"}},
      {"selection of one row, then another",
       [](TTestDataController* c) {
         // Each call outside a lock gives its own notice, and deselecting row 3 names that row
         // just as selecting it did. Turning multi-selection on adds no line.
         c->SetMultiSelect(true);
         c->ChangeRowSelection(3, true);
         c->ChangeRowSelection(3, false);
         c->ChangeRowSelection(6, true);
       },
       {"selection 3", "selection 3", "selection 6"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    // The log is attached only after the towns are loaded, so the notices of filling the fixture
    // do not appear in it.
    TControllerPtr c = MakeTownController();
    TNoticeLog log;
    log.Attach(c.get());
    test.Action(c.get());
    EXPECT_EQ(log.Lines, test.Expected);
  }
}

TEST(TcxDataControllerNotices, ListenersAndHeldEvents) {
  TControllerPtr c = MakeTownController();
  TNoticeLog log;
  log.Attach(c.get());
  // Listener A was added through AddDataChangedListener and is removed here. Removing it again
  // through the other call finds nothing and must leave listener B in place.
  c->RemoveDataChangedListener(c.get(), TNotifyEvent(&log, &TNoticeLog::ListenerA));
  c->RemoveDataChangedNotify(c.get(), TNotifyEvent(&log, &TNoticeLog::ListenerA));  // gone already
  c->SetValue(0, 0, Variant("X"_a));
  EXPECT_EQ(log.Lines, (Log{"data 0 0 0", "OnRecordChanged 0 0", "OnDataChanged", "listener B"}));

  // While the owner loads, the data-changed event waits for Loaded, and comes once.
  std::unique_ptr<TComponent, orv::FreeDeleter> owner(new TComponent(nullptr));
  // Declared after its owner and therefore destroyed before it. The other way round the owner
  // would free its component and the smart pointer would free it a second time.
  TControllerPtr loading(new TTestDataController(owner.get()));
  loading->AddTestItem(TcxIntegerValueType::StaticClass());
  TNoticeLog held;
  loading->SetOnDataChanged(TNotifyEvent(&held, &TNoticeLog::DataChanged));
  // The state is set by hand to imitate an owner being loaded. Two separate changes follow, and
  // both must be covered by the single event that Loaded raises.
  IncludeComponentState(owner.get(), TComponentState{csLoading});
  loading->SetRecordCount(2);
  loading->SetValue(0, 0, Variant(1));
  EXPECT_TRUE(held.Lines.empty());
  ExcludeComponentState(owner.get(), TComponentState{csLoading});
  loading->Loaded();
  EXPECT_EQ(held.Lines, (Log{"OnDataChanged"}));
}

TEST(TcxDataControllerNotices, FailingOwnerCallbackStillFreesTheNotice) {
  TControllerPtr c = MakeTownController();
  struct Thrower {
    Boolean InNotify = false;
    TcxCustomDataController* Controller = nullptr;
    // Notes whether the controller counts itself as notifying, then throws from the middle of the
    // delivery. The exception has to reach the caller of SetValue, and the notifying state has to
    // be undone on the way out.
    void UpdateControl(TcxUpdateControlInfo*) {
      InNotify = Controller->IsInNotify();
      throw EAbort("stop");
    }
  } thrower;
  thrower.Controller = c.get();
  c->SetOnUpdateControl(TcxUpdateControlEvent(&thrower, &Thrower::UpdateControl));
  EXPECT_THROW(c->SetValue(0, 0, Variant("X"_a)), EAbort);
  EXPECT_TRUE(thrower.InNotify);
  EXPECT_FALSE(c->IsInNotify());
  // The next change is delivered afresh, not merged with the failed one.
  TNoticeLog log;
  c->SetOnUpdateControl(TcxUpdateControlEvent(&log, &TNoticeLog::UpdateControl));
  // Record 1 differs from record 0 of the failed change. Had the old notice stayed pending, the
  // two would have merged into "data 4 -1 -1" as two records in one lock do; the exact "data 0 1
  // 1" shows a fresh one.
  c->SetValue(1, 1, Variant("Y"_a));
  EXPECT_EQ(log.Lines, (Log{"data 0 1 1"}));
}

TEST(TcxDataControllerNotices, GuardsReadEmptyOnceTheControllerIsGone) {
  // A plain pointer, because the test frees the controller halfway and goes on using the link that
  // outlives it.
  auto* c = new TTestDataController(nullptr);
  TcxDataListenerLink* kept = c->AddListenerLink();
  TcxDataListenerLink* released = c->AddListenerLink();
  EXPECT_EQ(kept->GetDataController(), c);
  // Clears the caller's own pointer as well, so the removed link cannot be used by mistake.
  c->RemoveListenerLink(released);
  EXPECT_EQ(released, nullptr);
  c->Free();
  EXPECT_EQ(kept->GetDataController(), nullptr);
  // The link that was not removed outlives the controller. It reads as null from then on, and its
  // holder has to free it.
  kept->Free();
}

// ---- Provider ----

TEST(TcxCustomDataProvider, WithoutDataSourceAndWhileFrozen) {
  TControllerPtr c = MakeTownController();
  TcxCustomDataProvider* p = c->GetProvider();
  TcxCustomDataField* city = c->GetItemField(kCity);
  // Without a data source the provider answers reads with Null and an empty text, and -1 from
  // AppendRecord and InsertRecord says that no record was made.
  EXPECT_TRUE(p->GetValue(0, city).IsNull());
  EXPECT_EQ(p->GetDisplayText(0, city), "");
  EXPECT_EQ(p->AppendRecord(), -1);
  EXPECT_EQ(p->InsertRecord(0), -1);
  EXPECT_FALSE(p->IsActive());
  EXPECT_FALSE(p->IsEditing());
  EXPECT_TRUE(p->CanDelete());
  // A change while frozen does not reach the controller, but still ends the edit.
  TNoticeLog log;
  log.Attach(c.get());
  // An edit is set up before the freeze so that two effects of DataChanged can be told apart: the
  // notice, which freezing holds back, and the end of the edit, which happens in both rounds.
  p->SetEditingRecordIndex(2);
  p->Freeze();
  p->DataChanged(dcTotal, -1, -1);
  p->Unfreeze();
  EXPECT_TRUE(log.Lines.empty());
  EXPECT_FALSE(p->IsEditing());
  p->SetEditingRecordIndex(2);
  p->DataChanged(dcRecord, -1, 2);
  EXPECT_EQ(log.Lines.front(), "data 1 -1 2");
  EXPECT_FALSE(p->IsEditing());
}

// A custom data source over a vector of texts.
class TTextSource : public TcxCustomDataSource {
  ORV_CLASS(TTextSource, TcxCustomDataSource)
 public:
  TTextSource() = default;
  std::vector<AnsiString> Texts;

  // A handle is the record's position plus 1, so that record 0 does not get a null handle. The
  // other methods subtract the 1 again.
  void LoadRecordHandles() override {
    for (std::size_t i = 0; i < Texts.size(); ++i) AppendRecordHandle(reinterpret_cast<Pointer>(NativeInt(i + 1)));
  }
  // The item handle is ignored because a record is a single text. The checked access raises an
  // exception for a handle outside the vector.
  Variant GetValue(Pointer recordHandle, Pointer itemHandle) override {
    return Variant(Texts.at(std::size_t(reinterpret_cast<NativeInt>(recordHandle) - 1)));
  }
  void SetValue(Pointer recordHandle, Pointer itemHandle, const Variant& value) override {
    Texts.at(std::size_t(reinterpret_cast<NativeInt>(recordHandle) - 1)) = value.AsString();
  }
  Pointer AppendRecord() override {
    Texts.push_back("");
    // Taken after the push, the size is already position plus 1: with three texts before, the new
    // one is Texts[3] and its handle is 4.
    return reinterpret_cast<Pointer>(NativeInt(Texts.size()));
  }
};

TEST(TcxCustomDataProvider, CustomDataSourceSuppliesTheRecords) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->SetRecordCount(5);  // unbound records, dropped when the source comes
  std::unique_ptr<TTextSource, orv::FreeDeleter> source(new TTextSource);
  source->Texts = {"Омск"_a, "Абакан"_a, "Москва"_a};
  c->SetCustomDataSource(source.get());
  EXPECT_TRUE(c->IsProviderMode());
  EXPECT_FALSE(c->IsUnboundMode());
  EXPECT_EQ(c->GetRecordCount(), 3);
  EXPECT_EQ(c->GetValue(2, 0).AsString(), "Москва"_a);
  // In provider mode the value goes through to the source at once; no edit or post is involved.
  c->SetValue(2, 0, Variant("Ярославль"_a));
  EXPECT_EQ(source->Texts[2], "Ярославль"_a);
  c->SetOptions(c->GetOptions() + TcxDataControllerOptions{dcoAnsiSort});
  c->ChangeSorting(0, soAscending);
  // "Абакан", "Омск", "Ярославль" are records 1, 0 and 2. The last one sorts under the text just
  // written, not under the "Москва" it was loaded with.
  EXPECT_EQ(RowRecords(c.get()), (std::vector<Integer>{1, 0, 2}));
  const Integer added = c->AppendRecord();
  EXPECT_EQ(added, 3);
  TMemoryStream stream;
  EXPECT_THROW(c->LoadDataFromStream(&stream), EcxInvalidDataControllerOperation);
  // Freeing the source detaches it: the controller is unbound and empty again.
  source.reset();
  EXPECT_TRUE(c->IsUnboundMode());
  EXPECT_EQ(c->GetRecordCount(), 0);
  EXPECT_EQ(c->GetRecordHandlesField(), nullptr);
}

TEST(TcxCustomDataProvider, CancelAndNewItemRowPostWriteTheEditedValuesToTheDataSource) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  std::unique_ptr<TTextSource, orv::FreeDeleter> source(new TTextSource);
  source->Texts = {"Омск"_a, "Абакан"_a, "Москва"_a};
  c->SetCustomDataSource(source.get());
  // An edit given up puts the old text back into the data source.
  c->ChangeFocusedRecordIndex(1);
  // The edited value reaches the source before any post, so Cancel has to write the remembered
  // text back rather than merely forget the new one.
  ASSERT_TRUE(c->SetEditValue(0, Variant("Киев"_a), evsValue));
  EXPECT_EQ(source->Texts[1], "Киев"_a);
  c->Cancel();
  EXPECT_FALSE(c->IsEditing());
  EXPECT_EQ(source->Texts[1], "Абакан"_a);
  EXPECT_EQ(c->GetValue(1, 0).AsString(), "Абакан"_a);
  // A town typed into the new-item row becomes a data source record with that text.
  c->SetUseNewItemRowForEditing(true);
  c->SetNewItemRowFocused(true);
  // With the new-item row focused the typed text belongs to no source record yet. The post appends
  // one, which becomes the fourth, and writes the text into it.
  ASSERT_TRUE(c->SetEditValue(0, Variant("Минск"_a), evsValue));
  c->Post(false);
  ASSERT_EQ(source->Texts.size(), 4u);
  EXPECT_EQ(source->Texts[3], "Минск"_a);
  EXPECT_EQ(c->GetValue(3, 0).AsString(), "Минск"_a);
}

// A source that reports each record it appends, as a source whose records change tells its
// controllers.
class TReportingTextSource : public TTextSource {
  ORV_CLASS(TReportingTextSource, TTextSource)
 public:
  TReportingTextSource() = default;
  // The report comes before the handle is returned, so the controller reloads in the middle of its
  // own append. The handle stays good because it is only a position and the reload removes no
  // text.
  Pointer AppendRecord() override {
    Pointer handle = TTextSource::AppendRecord();
    DataChanged();
    return handle;
  }
};

TEST(TcxCustomDataProvider, ANewItemRowTownPostedToASourceThatReportsItsAppendKeepsWhatWasTyped) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  std::unique_ptr<TReportingTextSource, orv::FreeDeleter> source(new TReportingTextSource);
  source->Texts = {"Омск"_a, "Абакан"_a};
  c->SetCustomDataSource(source.get());
  c->SetUseNewItemRowForEditing(true);
  c->SetNewItemRowFocused(true);
  ASSERT_TRUE(c->SetEditValue(0, Variant("Минск"_a), evsValue));
  // The reload the source's report brings keeps the new-item row's record until it is posted.
  c->Post(false);
  EXPECT_FALSE(c->IsEditing());
  ASSERT_EQ(source->Texts.size(), 3u);
  EXPECT_EQ(source->Texts[2], "Минск"_a);
  ASSERT_EQ(c->GetRecordCount(), 3);
  EXPECT_EQ(c->GetValue(2, 0).AsString(), "Минск"_a);
  // The new-item row is empty again for the next town.
  EXPECT_TRUE(c->GetEditValue(0, evsValue).IsNull());
}

// Towns with their countries; the source reports every change it takes, a value written too.
class TReportingTownSource : public TcxCustomDataSource {
  ORV_CLASS(TReportingTownSource, TcxCustomDataSource)
 public:
  TReportingTownSource() = default;
  std::vector<std::vector<AnsiString>> Rows;

  void LoadRecordHandles() override {
    for (std::size_t i = 0; i < Rows.size(); ++i) AppendRecordHandle(reinterpret_cast<Pointer>(NativeInt(i + 1)));
  }
  Variant GetValue(Pointer recordHandle, Pointer itemHandle) override { return Variant(Cell(recordHandle, itemHandle)); }
  // Reports after each single value, so a post of several values is interrupted by a reload
  // between one and the next.
  void SetValue(Pointer recordHandle, Pointer itemHandle, const Variant& value) override {
    Cell(recordHandle, itemHandle) = value.AsString();
    DataChanged();
  }
  Pointer AppendRecord() override {
    // Both columns are created at once, since Cell looks the column up with a checked access and
    // would throw for one that is absent.
    Rows.push_back({"", ""});
    DataChanged();
    return reinterpret_cast<Pointer>(NativeInt(Rows.size()));
  }

 private:
  // Turns the two handles into a cell: the record handle counts from 1, the item handle is used as
  // the column number from 0. Returning a reference lets SetValue write through it.
  AnsiString& Cell(Pointer recordHandle, Pointer itemHandle) {
    return Rows.at(std::size_t(reinterpret_cast<NativeInt>(recordHandle) - 1)).at(std::size_t(reinterpret_cast<NativeInt>(itemHandle)));
  }
};

TEST(TcxCustomDataProvider, ANewItemRowTownPostedToASourceThatReportsEachValueKeepsEveryValueTyped) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->AddTestItem(TcxStringValueType::StaticClass());
  std::unique_ptr<TReportingTownSource, orv::FreeDeleter> source(new TReportingTownSource);
  source->Rows = {{"Омск"_a, "Россия"_a}};
  c->SetCustomDataSource(source.get());
  c->SetUseNewItemRowForEditing(true);
  c->SetNewItemRowFocused(true);
  ASSERT_TRUE(c->SetEditValue(0, Variant("Минск"_a), evsValue));
  ASSERT_TRUE(c->SetEditValue(1, Variant("Беларусь"_a), evsValue));
  // The reload the first value's report brings keeps the new-item row's record for the second.
  c->Post(false);
  EXPECT_FALSE(c->IsEditing());
  ASSERT_EQ(source->Rows.size(), 2u);
  // Both columns are compared together: if a reload cleared the typed record after the first
  // write, the city would arrive and the country would be lost.
  EXPECT_EQ(source->Rows[1], (std::vector<AnsiString>{"Минск"_a, "Беларусь"_a}));
}

TEST(TcxCustomDataProvider, AnotherCustomDataSourceDropsTheBookmarkOfTheOldRecords) {
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  std::unique_ptr<TTextSource, orv::FreeDeleter> first(new TTextSource), second(new TTextSource);
  first->Texts = {"Омск"_a, "Абакан"_a, "Москва"_a};
  // Both sources have three records, so the bookmarked index 2 exists in either. A bookmark kept
  // by index alone would quietly lead from "Москва" to "Гомель".
  second->Texts = {"Киев"_a, "Минск"_a, "Гомель"_a};
  c->SetCustomDataSource(first.get());
  c->ChangeFocusedRecordIndex(2);
  c->SaveBookmark();
  ASSERT_TRUE(c->HasBookmark());
  // The new source's third record is another town: going back to the bookmark must not land on it.
  c->SetCustomDataSource(second.get());
  EXPECT_FALSE(c->HasBookmark());
  c->ChangeFocusedRecordIndex(0);
  // With no bookmark left this does nothing, and the focus stays on record 0 where the line above
  // put it.
  c->RestoreBookmark();
  EXPECT_EQ(c->GetFocusedRecordIndex(), 0);
}

// ---- Small record classes ----

TEST(TcxDataControllerRecords, SelectionFocusingAndExpandingInfos) {
  // The two rows of a change are stored without repeats and without -1: (5, 5) gives one row, (-1,
  // 7) gives only row 7, and no arguments give none.
  TcxSelectionChangedInfo same(5, 5);
  EXPECT_EQ(same.GetCount(), 1);
  TcxSelectionChangedInfo second(-1, 7);
  ASSERT_EQ(second.GetCount(), 1);
  EXPECT_EQ(second.GetRowIndex(0), 7);
  EXPECT_EQ(TcxSelectionChangedInfo().GetCount(), 0);

  TControllerPtr c(new TTestDataController(nullptr));
  TcxDataSelection* selection = c->GetSelection();
  selection->SetItemCount(3);
  ASSERT_EQ(selection->Count(), 3);
  EXPECT_EQ(selection->GetItem(2).RowIndex, 2);
  EXPECT_EQ(selection->GetItem(2).RecordIndex, 2);
  selection->SetAnchorRowIndex(1);
  // The anchor stood on the row being deleted and so falls back to -1.
  selection->DeleteItem(1);
  EXPECT_EQ(selection->GetAnchorRowIndex(), -1);
  Integer position;
  // A failed search still sets the position to where the row would belong. Rows 0 and 2 remain, so
  // row 1 would go in at index 1.
  EXPECT_FALSE(selection->FindByRowIndex(1, position));
  EXPECT_EQ(position, 1);
  EXPECT_TRUE(selection->FindByRowIndex(2, position));

  TcxDataExpandingInfos infos;
  // The inner call runs first, adds the controller's first item and returns 0, so this is the
  // field of that item.
  TcxCustomDataField* field = c->GetFields()->GetField(0 + c->AddTestItem(TcxIntegerValueType::StaticClass()));
  infos.AddField(field);
  EXPECT_THROW(infos.AddField(field), EcxInvalidDataControllerOperation);
  infos.AddItem(0, Variant(1), 1);
  // The field is listed, so CheckField drops it together with the value stored under it; both
  // counts return to 0.
  infos.CheckField(field);
  EXPECT_EQ(infos.Count(), 0);
  EXPECT_EQ(infos.FieldCount(), 0);
}

TEST(TcxSortingFieldList, OrdersIndexesAndGrouping) {
  TControllerPtr c(new TTestDataController(nullptr));
  for (int i = 0; i < 3; ++i) c->AddTestItem(TcxIntegerValueType::StaticClass());
  TcxCustomDataField* a = c->GetItemField(0);
  TcxCustomDataField* b = c->GetItemField(1);
  TcxCustomDataField* d = c->GetItemField(2);
  TcxSortingFieldList list;
  // Four changes are expected: a added, b appended, a moved, a removed. Repeating an order that is
  // already set adds none.
  int changes = 0;
  struct Counter {
    int* Count;
    void Changed(TObject*) { ++*Count; }
  } counter{&changes};
  list.SetOnChanged(TNotifyEvent(&counter, &Counter::Changed));
  list.SetFieldSortOrder(a, soAscending);
  list.SetFieldSortOrder(a, soAscending);  // unchanged: no notice
  list.ChangeIndex(b, 10);                 // beyond the end: appended, ascending
  list.ChangeIndex(a, 10);                 // moved to the last position
  EXPECT_EQ(list.GetItem(0).Field, b);
  EXPECT_EQ(list.GetItem(1).Field, a);
  // An order of soNone takes the field out of a sorting list, leaving only b.
  list.SetFieldSortOrder(a, soNone);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(changes, 4);
  TcxGroupingFieldList grouping;
  grouping.SetFieldSortOrder(d, soNone);  // a grouping field is always ordered
  EXPECT_EQ(grouping.GetSortOrder(d), soAscending);
  list.SetFieldSortOrder(d, soDescending);
  // Copies the order of a field that both lists hold: d was ascending in the grouping and turns
  // descending.
  grouping.UpdateSorting(&list);
  EXPECT_EQ(grouping.GetSortOrder(d), soDescending);
  // The sorting list holds b and d, the grouping holds d. Merging adds b and does not enter d
  // twice, which gives 2.
  grouping.Merge(&list);
  EXPECT_EQ(grouping.Count(), 2);
}

}  // namespace
