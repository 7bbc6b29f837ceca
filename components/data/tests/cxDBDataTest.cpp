// The dataset-bound controller over the program's table component: binding items to the
// table's fields, the reload after every search of the program (the fixture towns and the
// bundled table, checked against the conditions evaluated here), focus that follows the dataset
// and moves it, two controllers over one table, closed and silenced datasets, keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "components/data/tests/DBDataFixture.h"
#include "platform/runtime/SysUtils.h"

namespace {

using namespace orv::test;
using Ids = std::vector<Integer>;

Integer CurrentRecordId(TDataSet* dataSet) { return dataSet->FieldByName("ID")->GetAsInteger(); }

Integer FocusedRecordId(TcxCustomDataController* controller) {
  const Integer record = controller->GetFocusedRecordIndex();
  return record < 0 ? -1 : controller->GetValue(record, kFieldId).AsInteger();
}

// The focused row is the dataset's current record, and the provider counts it right.
void ExpectInStep(TTestDBDataController* controller, TDataSet* dataSet, const std::string& what) {
  ASSERT_GE(controller->GetFocusedRowIndex(), 0) << what;
  EXPECT_EQ(FocusedRecordId(controller), CurrentRecordId(dataSet)) << what;
  EXPECT_EQ(controller->GetDBProvider()->GetCurrentRecordIndex(), controller->GetFocusedRecordIndex()) << what;
}

TEST(cxDBDataFieldRoutines, ValueTypesTextsAndNames) {
  struct TField_ : TField {
    explicit TField_(TFieldType type) : TField(nullptr) { SetDataTypeInternal(type); }
  };
  const struct {
    TFieldType Type;
    TClass Expected;
  } types[] = {
      {ftString, TcxStringValueType::StaticClass()},     {ftSmallint, TcxSmallintValueType::StaticClass()},
      {ftInteger, TcxIntegerValueType::StaticClass()},   {ftAutoInc, TcxIntegerValueType::StaticClass()},
      {ftWord, TcxWordValueType::StaticClass()},         {ftBoolean, TcxBooleanValueType::StaticClass()},
      {ftFloat, TcxFloatValueType::StaticClass()},       {ftCurrency, TcxFloatValueType::StaticClass()},
      {ftBCD, TcxCurrencyValueType::StaticClass()},      {ftDate, TcxDateTimeValueType::StaticClass()},
      {ftTime, TcxDateTimeValueType::StaticClass()},     {ftDateTime, TcxDateTimeValueType::StaticClass()},
      {ftWideString, TcxWideStringValueType::StaticClass()}, {ftLargeint, TcxLargeIntValueType::StaticClass()},
      {ftTimeStamp, TcxSQLTimeStampValueType::StaticClass()}, {ftFMTBcd, TcxFMTBcdValueType::StaticClass()},
      {ftFixedChar, TcxVariantValueType::StaticClass()},  {ftMemo, TcxVariantValueType::StaticClass()},
  };
  for (const auto& t : types) {
    auto* field = new TField_(t.Type);
    EXPECT_EQ(TClass(GetFieldValueTypeClass(field)), t.Expected) << int(t.Type);
    field->Free();
  }
  EXPECT_EQ(TClass(GetFieldValueTypeClass(nullptr)), TClass(TcxStringValueType::StaticClass()));

  // Currency floats keep their display texts unless they have a display format; then they are
  // no currency fields either.
  auto* money = new TCurrencyField(nullptr);
  EXPECT_TRUE(IsCurrencyField(money));
  EXPECT_TRUE(IsFieldDisplayTextStored(money, false));
  money->SetDisplayFormat("0.00");
  EXPECT_FALSE(IsCurrencyField(money));
  EXPECT_TRUE(IsFieldDisplayTextStored(money, false));
  money->Free();
  auto* plain = new TFloatField(nullptr);
  EXPECT_FALSE(IsCurrencyField(plain));
  EXPECT_FALSE(IsFieldDisplayTextStored(plain, true));
  plain->SetEditMask("0.0");
  EXPECT_TRUE(IsFieldDisplayTextStored(plain, false));
  plain->Free();
  auto* flag = new TBooleanField(nullptr);
  EXPECT_TRUE(IsFieldDisplayTextStored(flag, true));
  EXPECT_FALSE(IsFieldDisplayTextStored(flag, false));
  flag->Free();

  // Names in filter texts.
  auto* city = new TStringField(nullptr);
  city->SetFieldName("CITY");
  EXPECT_EQ(GetFilterFieldName(city, true), "CITY");
  city->SetFieldName("TOWN NAME");
  EXPECT_EQ(GetFilterFieldName(city, true), "[TOWN NAME]");
  city->SetOrigin("T.TOWN NAME");
  EXPECT_EQ(GetFilterFieldName(city, false), "T.TOWN NAME");
  EXPECT_EQ(GetFilterFieldName(city, true), "[TOWN NAME]");
  city->Free();
  EXPECT_EQ(GetFilterFieldName(nullptr, true), "");
  for (const char* name : {"_a1", "Lon", "a_b"}) {
    AnsiString quoted = name;
    QuoteFieldName(quoted);
    EXPECT_EQ(quoted, name);
  }
  for (const char* name : {"1a", "a b", "", "a-b"}) {
    AnsiString quoted = name;
    QuoteFieldName(quoted);
    EXPECT_EQ(quoted, AnsiString("[") + name + "]");
  }

  EXPECT_TRUE(SameFieldName("city", "CITY"));
  EXPECT_TRUE(SameFieldName("город"_a, "ГОРОД"_a));
  EXPECT_FALSE(SameFieldName("CITY", "CITY2"));
  EXPECT_EQ(GetFieldNameCount(" ID ; CITY;"), 2);
  EXPECT_FALSE(HasSeveralFieldNames("ID"));
  EXPECT_TRUE(HasSeveralFieldNames("ID;CITY"));
  TStringList list;
  SplitFieldNames(" COUNTRY ;CITY", &list);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Get(0), "COUNTRY");
  EXPECT_EQ(list.Get(1), "CITY");
}

TEST(cxDBDataController, BindsItemsToTheTableFieldsAndLoadsEveryRecordInFileOrder) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);

  EXPECT_EQ(controller->LoadCount, 1);
  const Ids all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};
  EXPECT_EQ(RecordIds(controller.get()), all);
  EXPECT_EQ(controller->GetRecordCount(), 14);
  EXPECT_EQ(controller->GetRowCount(), 14);
  EXPECT_EQ(controller->GetDataSetRecordCount(), 15);  // the header counts the deleted town

  EXPECT_EQ(controller->GetItemField(kFieldCity), table->FieldByName("CITY"));
  EXPECT_EQ(controller->GetItemFieldName(kFieldLat), "LAT");
  EXPECT_EQ(TClass(controller->GetItemValueTypeClass(kFieldId)), TClass(TcxIntegerValueType::StaticClass()));
  EXPECT_EQ(TClass(controller->GetItemValueTypeClass(kFieldCity)), TClass(TcxStringValueType::StaticClass()));
  EXPECT_EQ(TClass(controller->GetItemValueTypeClass(kFieldLat)), TClass(TcxFloatValueType::StaticClass()));
  // A bound item keeps its field's type.
  controller->SetItemValueTypeClass(kFieldLat, TcxStringValueType::StaticClass());
  EXPECT_EQ(TClass(controller->GetItemValueTypeClass(kFieldLat)), TClass(TcxFloatValueType::StaticClass()));
  EXPECT_EQ(controller->GetItemByFieldName("city"), controller->GetItem(kFieldCity));
  EXPECT_EQ(controller->GetItemByFieldName("TOWN"), nullptr);
  EXPECT_THROW(controller->GetItemField(11), EcxInvalidDataControllerOperation);

  EXPECT_EQ(controller->GetValue(0, kFieldCity).AsString(), "Москва"_a);
  EXPECT_EQ(controller->GetValue(0, kFieldGDolg).AsString(), "37в37"_a);
  EXPECT_DOUBLE_EQ(controller->GetValue(0, kFieldLat).AsDouble(), 55.7558);
  EXPECT_TRUE(controller->GetValue(10, kFieldLat).IsNull()) << "Тверь has no latitude";
  EXPECT_EQ(controller->GetDisplayText(13, kFieldCity), "Омск"_a);

  // The focus is on the dataset's current record.
  ExpectInStep(controller.get(), table, "after opening");
  EXPECT_EQ(controller->GetFocusedRowIndex(), 0);

  // Two items bound to one field share its storage; renaming one hands the storage over.
  const Integer second = controller->AddFieldItem("city");
  EXPECT_EQ(controller->LoadCount, 1) << "a shared column needs no reload";
  EXPECT_EQ(controller->GetValue(2, second).AsString(), "Киев"_a);
  controller->ChangeItemFieldName(kFieldCity, "COUNTRY");
  EXPECT_EQ(controller->GetValue(2, kFieldCity).AsString(), "Украина"_a);
  EXPECT_EQ(controller->GetValue(2, second).AsString(), "Киев"_a);
  EXPECT_EQ(controller->GetItemField(second), table->FieldByName("CITY"));
  // An item bound to no field of the table holds nothing of it.
  const Integer unknown = controller->AddFieldItem("POPULATION");
  EXPECT_EQ(controller->GetItemField(unknown), nullptr);
  EXPECT_EQ(RecordIds(controller.get()), all);
}

// The program's searches on the fixture towns, as the dataset's own tests run them.
struct TSearchCase {
  const char* What;
  std::vector<AnsiString> Pieces;
  Ids Expected;
};

const std::vector<TSearchCase>& FixtureSearches() {
  static const std::vector<TSearchCase> searches = {
      {"east 30, north 50", {"(lon >= 25) and (lon <= 35) and", "(lat >= 45", ") and (lat <= 55)"}, {3, 4}},
      {"east 2, north 3: longitude around 0",
       {"(((lon >= 357) and (lon <= 360))", " or ((lon <= 7) and (lon >= 0))) and", "(lat + 2 >= 0", ") and (lat <= 8)"},
       {6, 7}},
      {"west 30, south 40: nothing", {"(lon >= 325) and (lon <= 335) and", "(lat + 45 >= 0", ") and (lat + 35 <= 0)"}, {}},
      {"ecliptic 55, 38", {"(EclLon >= 54) and (EclLon <= 56) and", "(EclLat - 37 >= 0", ") and (EclLat - 39 <= 0)"}, {1, 13}},
      {"country", {"(country = 'Россия*')"_a}, {1, 2, 12, 13, 15}},
      {"country and town", {"(country = 'Россия*')"_a, " and ", "(city = 'Москва*')"_a}, {1}},
      {"town alone", {"(city = 'Сан-Паулу*')"_a}, {14}},
      {"both lists on *: no filter", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}},
  };
  return searches;
}

// The grid's lock around a search: every reload happens inside it, the change reaches the owner
// once, when the lock ends, and the count is the accepted records'.
TEST(cxDBDataController, SearchReloadsExactlyTheAcceptedRecordsAndReportsOnceAtTheUnlock) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  Integer dataNotices = 0;
  struct TCounter {
    Integer* Count;
    void Notice(TcxUpdateControlInfo* info) {
      if (info->InheritsFrom(TcxDataChangedInfo::StaticClass())) ++*Count;
    }
  } counter{&dataNotices};
  controller->SetOnUpdateControl(TcxUpdateControlEvent(&counter, &TCounter::Notice));

  for (const TSearchCase& s : FixtureSearches()) {
    dataNotices = 0;
    controller->BeginUpdate();
    Search(table, s.Pieces);
    EXPECT_EQ(dataNotices, 0) << s.What;
    controller->EndUpdate();
    EXPECT_EQ(dataNotices, 1) << s.What;
    EXPECT_EQ(controller->GetRecordCount(), Integer(s.Expected.size())) << s.What;
    EXPECT_EQ(RecordIds(controller.get()), s.Expected) << s.What;
    if (s.Expected.empty()) {
      EXPECT_EQ(controller->GetFocusedRowIndex(), -1) << s.What;
    } else {
      EXPECT_EQ(controller->GetFocusedRowIndex(), 0) << s.What;
      ExpectInStep(controller.get(), table, s.What);
    }
  }
  // Searches without the grid's lock give the same.
  for (const TSearchCase& s : FixtureSearches()) {
    Search(table, s.Pieces);
    EXPECT_EQ(RecordIds(controller.get()), s.Expected) << s.What;
  }
  controller->SetOnUpdateControl(TcxUpdateControlEvent());
}

// The bundled table: what the controller holds after each search is exactly what the search's
// condition, evaluated here on the values of the unfiltered load, accepts, in file order.
TEST(cxDBDataController, SearchesOfTheBundledTableMatchTheirConditions) {
  auto town = OpenBundledTownTable();
  TDBControllerPtr controller = MakeTownController(town->Source);
  const Integer total = controller->GetRecordCount();
  ASSERT_GT(total, 11000);
  struct TRow {
    Integer Id;
    AnsiString Country, City;
    Variant Lon, Lat, EclLon, EclLat;
  };
  std::vector<TRow> rows;
  for (Integer r = 0; r < total; ++r)
    rows.push_back({controller->GetValue(r, kFieldId).AsInteger(), controller->GetValue(r, kFieldCountry).AsString(),
                    controller->GetValue(r, kFieldCity).AsString(), controller->GetValue(r, kFieldLon),
                    controller->GetValue(r, kFieldLat), controller->GetValue(r, kFieldEclLon), controller->GetValue(r, kFieldEclLat)});
  auto between = [](const Variant& v, double lo, double hi) { return !v.IsNull() && v.AsDouble() >= lo && v.AsDouble() <= hi; };
  const struct {
    const char* What;
    std::vector<AnsiString> Pieces;
    bool (*Accepts)(const TRow&, decltype(between));
  } searches[] = {
      {"Moscow, tolerances 5",
       {"(lon >= 32) and (lon <= 42) and", "(lat >= 50", ") and (lat <= 60)"},
       [](const TRow& t, decltype(between) in) { return in(t.Lon, 32, 42) && in(t.Lat, 50, 60); }},
      {"around longitude 0",
       {"(((lon >= 357) and (lon <= 360))", " or ((lon <= 7) and (lon >= 0))) and", "(lat >= 45", ") and (lat <= 55)"},
       [](const TRow& t, decltype(between) in) {
         return (in(t.Lon, 357, 360) || in(t.Lon, 0, 7)) && in(t.Lat, 45, 55);
       }},
      {"ecliptic south",
       {"(EclLon >= 300) and (EclLon <= 320) and", "(EclLat + 15 >= 0", ") and (EclLat + 5 <= 0)"},
       [](const TRow& t, decltype(between) in) { return in(t.EclLon, 300, 320) && in(t.EclLat, -15, -5); }},
      {"country Россия",
       {"(country = 'Россия*')"_a},
       [](const TRow& t, decltype(between)) { return t.Country.rfind("Россия"_a, 0) == 0; }},
      {"town Нов",
       {"(city = 'Нов*')"_a},
       [](const TRow& t, decltype(between)) { return t.City.rfind("Нов"_a, 0) == 0; }},
  };
  bool first = true;
  for (const auto& s : searches) {
    Ids expected;
    for (const TRow& t : rows)
      if (s.Accepts(t, between)) expected.push_back(t.Id);
    ASSERT_FALSE(expected.empty()) << s.What;
    controller->BeginUpdate();
    if (first) {
      // The program's frame once (every piece reloads the unfiltered table); then the whole text
      // at once, which reloads only the accepted records.
      Search(town->Table, s.Pieces);
      first = false;
    } else {
      AnsiString text;
      for (const AnsiString& piece : s.Pieces) text += piece;
      town->Table->SetFilter(text);
    }
    controller->EndUpdate();
    EXPECT_EQ(controller->GetRecordCount(), Integer(expected.size())) << s.What;
    EXPECT_EQ(RecordIds(controller.get()), expected) << s.What;
    ExpectInStep(controller.get(), town->Table, s.What);
  }
}

// Random walks: moves of the dataset and moves of the controller's focus, interleaved, on the
// fixture and on the bundled table filtered to one country.
TEST(cxDBDataController, FocusAndDatasetCursorStayInStepOnRandomWalks) {
  TFixtureTownTable fixture;
  auto bundled = OpenBundledTownTable();
  Search(bundled->Table, {"(country = 'Россия*')"_a});
  for (TTownTable* town : {fixture.Town.get(), bundled.get()}) {
    TDsDbfTable* table = town->Table;
    TDBControllerPtr controller = MakeTownController(town->Source);
    const Integer count = controller->GetRowCount();
    ASSERT_GT(count, 10);
    std::mt19937 random(19);
    const int steps = town == bundled.get() ? 150 : 400;
    for (int step = 0; step < steps; ++step) {
      const int kind = int(random() % 12);
      const Integer distance = Integer(random() % 7) - 3;
      const Integer row = Integer(random() % std::uint32_t(count));
      switch (kind) {
        case 0: table->Next(); break;
        case 1: table->Prior(); break;
        case 2: table->MoveBy(distance * 5); break;
        case 3: table->First(); break;
        case 4: table->Last(); break;
        case 5: table->Locate("ID", controller->GetValue(row, kFieldId), {}); break;
        case 6: controller->GotoNext(); break;
        case 7: controller->GotoPrev(); break;
        case 8: controller->MoveBy(distance * 4); break;
        case 9: controller->ChangeFocusedRowIndex(row); break;
        case 10: controller->GotoFirst(); break;
        default: controller->GotoLast(); break;
      }
      ExpectInStep(controller.get(), table, "step " + std::to_string(step) + " kind " + std::to_string(kind));
      if (HasFailure()) return;
    }
    // The focus moved the dataset where it was asked to.
    controller->ChangeFocusedRowIndex(count / 2);
    EXPECT_EQ(controller->GetFocusedRowIndex(), count / 2);
    EXPECT_EQ(CurrentRecordId(table), controller->GetValue(count / 2, kFieldId).AsInteger());
  }
}

// A reload keeps the dataset's current record focused, and a search that drops the focused
// record leaves focus and cursor together on the new first record.
TEST(cxDBDataController, ReloadKeepsTheCurrentRecordAndNeverPartsFocusAndCursor) {
  auto town = OpenBundledTownTable();
  TDsDbfTable* table = town->Table;
  TDBControllerPtr controller = MakeTownController(town->Source);
  controller->ChangeFocusedRowIndex(500);
  ExpectInStep(controller.get(), table, "row 500");
  const Integer id500 = CurrentRecordId(table);

  // A data-set change that keeps the record (a refresh) keeps the focus on it.
  table->Refresh();
  EXPECT_EQ(controller->GetFocusedRowIndex(), 500);
  EXPECT_EQ(FocusedRecordId(controller.get()), id500);
  ExpectInStep(controller.get(), table, "after refresh");

  // A search that excludes the focused town.
  const AnsiString country = controller->GetValue(500, kFieldCountry).AsString();
  Search(table, {"(country = 'Австралия*')"_a});
  ASSERT_GT(controller->GetRecordCount(), 10);
  ASSERT_NE(RecordIds(controller.get()), Ids{});
  for (Integer id : RecordIds(controller.get())) ASSERT_NE(id, id500);
  ExpectInStep(controller.get(), table, "after the search");
  controller->GotoNext();
  ExpectInStep(controller.get(), table, "focus moved after the search");
  table->MoveBy(3);
  ExpectInStep(controller.get(), table, "dataset moved after the search");

  // An empty result, then records again (the filter stays on, only its text changes).
  table->SetFilter("(city = 'Ъ*')"_a);
  EXPECT_EQ(controller->GetRecordCount(), 0);
  EXPECT_EQ(controller->GetFocusedRowIndex(), -1);
  table->SetFilter("(country = '"_a + country + "*')");
  ExpectInStep(controller.get(), table, "after the empty search");
  controller->MoveBy(7);
  ExpectInStep(controller.get(), table, "moved after the empty search");
  EXPECT_EQ(controller->GetFocusedRowIndex(), 7);
}

// With dcoFocusTopRowAfterSorting the first row takes the focus after a new sort order and
// after the table opens, and the table's cursor goes to that row's town with it: the focus of a
// controller that follows the cursor is the cursor's town.
TEST(cxDBDataController, FocusTopRowAfterSortingMovesTheCursorToTheFirstRow) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  controller->SetOptions(controller->GetOptions() + TcxDataControllerOptions{dcoFocusTopRowAfterSorting});
  controller->SetMultiSelect(true);
  controller->ChangeFocusedRowIndex(3);
  controller->ChangeRowSelection(5, true);
  ASSERT_EQ(FocusedRecordId(controller.get()), CurrentRecordId(table));
  for (const TcxDataSortOrder order : {soDescending, soAscending}) {
    controller->ChangeSorting(kFieldCity, order);
    EXPECT_EQ(controller->GetFocusedRowIndex(), 0) << int(order);
    EXPECT_EQ(controller->GetFocusedRecordIndex(), controller->GetRowInfo(0).RecordIndex) << int(order);
    EXPECT_EQ(controller->GetSelectedCount(), 0) << int(order);
    ExpectInStep(controller.get(), table, "after the sort");
  }

  // Opened again with the sorting kept: the first row, not the table's first town.
  table->Close();
  EXPECT_EQ(controller->GetRecordCount(), 0);
  table->Open();
  ASSERT_GT(controller->GetRecordCount(), 1);
  EXPECT_EQ(controller->GetFocusedRowIndex(), 0);
  ExpectInStep(controller.get(), table, "after opening");
  EXPECT_NE(controller->GetRowInfo(0).RecordIndex, 0);  // the sort moved the table's first town
}

// Two controllers over one table (a grid and a pick list, say): each reloads once per change;
// the echo of one controller's reading waits for that reading to end and then only makes the
// other check its focus.
TEST(cxDBDataController, TwoControllersOverOneTableWaitForEachOther) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  auto* secondSource = new TDataSource(fixture.Town->Owner.get());
  secondSource->SetDataSet(table);
  TDBControllerPtr first = MakeTownController(fixture.Town->Source);
  TDBControllerPtr second = MakeTownController(secondSource);
  first->LoadCount = second->LoadCount = 0;
  first->ListenersAtLoadEnd.clear();
  second->ListenersAtLoadEnd.clear();

  // While one reads, the other is never reloaded.
  struct TWatch {
    TTestDBDataController* Other;
    Integer LoadsWhileOtherFrozen = 0;
    void Changed(TObject*) {
      if (Other->IsProviderFrozen()) ++LoadsWhileOtherFrozen;
    }
  } watchFirst{second.get()}, watchSecond{first.get()};
  first->SetOnDataChanged(TNotifyEvent(&watchFirst, &TWatch::Changed));
  second->SetOnDataChanged(TNotifyEvent(&watchSecond, &TWatch::Changed));

  table->SetFilter("(country = 'Россия*')"_a);
  table->SetFiltered(true);
  const Ids russia = {1, 2, 12, 13, 15};
  EXPECT_EQ(RecordIds(first.get()), russia);
  EXPECT_EQ(RecordIds(second.get()), russia);
  // Two changes (the text, then the switch), one load each per change.
  EXPECT_EQ(first->LoadCount, 2);
  EXPECT_EQ(second->LoadCount, 2);
  // The echo of each reading found the other controller waiting.
  for (Integer listeners : first->ListenersAtLoadEnd) EXPECT_EQ(listeners, 1);
  for (Integer listeners : second->ListenersAtLoadEnd) EXPECT_EQ(listeners, 1);
  EXPECT_EQ(watchFirst.LoadsWhileOtherFrozen, 0);
  EXPECT_EQ(watchSecond.LoadsWhileOtherFrozen, 0);
  ExpectInStep(first.get(), table, "first");
  ExpectInStep(second.get(), table, "second");

  // Focus moves made by one controller reach the other through the dataset.
  first->ChangeFocusedRowIndex(3);
  ExpectInStep(first.get(), table, "first moved");
  ExpectInStep(second.get(), table, "second followed");
  EXPECT_EQ(second->GetFocusedRowIndex(), 3);
  second->GotoFirst();
  ExpectInStep(first.get(), table, "first followed");

  // With keys, a locate by one controller makes the other wait and then find the same key.
  first->SetKeyFieldNames("ID");
  second->SetKeyFieldNames("ID");
  EXPECT_TRUE(first->LocateByKey(Variant(13)));
  EXPECT_EQ(CurrentRecordId(table), 13);
  EXPECT_EQ(FocusedRecordId(second.get()), 13);
  first->SetOnDataChanged(TNotifyEvent());
  second->SetOnDataChanged(TNotifyEvent());
  // Either may go first.
  second.reset();
  table->SetFiltered(false);
  EXPECT_EQ(first->GetRecordCount(), 14);
}

// A closed dataset, a dataset without source and a dataset whose controls are disabled.
TEST(cxDBDataController, ClosedOrSilencedDatasetsGiveEmptyOrUnchangedStorage) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  ASSERT_EQ(controller->GetRecordCount(), 14);

  table->Close();
  EXPECT_EQ(controller->GetRecordCount(), 0);
  EXPECT_EQ(controller->GetRowCount(), 0);
  EXPECT_EQ(controller->GetFocusedRowIndex(), -1);
  for (Integer i = 0; i < controller->GetItemCount(); ++i) EXPECT_EQ(controller->GetItemField(i), nullptr) << i;
  EXPECT_EQ(controller->GetDataSetRecordCount(), 0);
  EXPECT_EQ(controller->GetDataSetRecNo(), -1);

  table->Open();
  EXPECT_EQ(controller->GetRecordCount(), 14);
  EXPECT_EQ(controller->GetItemField(kFieldCity), table->FieldByName("CITY"));
  ExpectInStep(controller.get(), table, "reopened");

  // Controls disabled: no reload until they are enabled again, then one.
  const Integer loads = controller->LoadCount;
  table->DisableControls();
  table->SetFilter("(country = 'Россия*')"_a);
  table->SetFiltered(true);
  EXPECT_EQ(controller->GetRecordCount(), 14);
  EXPECT_EQ(controller->LoadCount, loads);
  table->EnableControls();
  EXPECT_EQ(controller->LoadCount, loads + 1);
  EXPECT_EQ(RecordIds(controller.get()), (Ids{1, 2, 12, 13, 15}));

  // Closed and opened again while the controls are disabled: a layout change when enabled.
  table->DisableControls();
  table->Close();
  table->Open();
  table->EnableControls();
  EXPECT_EQ(RecordIds(controller.get()), (Ids{1, 2, 12, 13, 15}));
  EXPECT_EQ(controller->GetItemField(kFieldCity), table->FieldByName("CITY"));
  ExpectInStep(controller.get(), table, "reopened while disabled");

  // No data source: empty.
  controller->SetDataSource(nullptr);
  EXPECT_EQ(controller->GetRecordCount(), 0);
  EXPECT_EQ(controller->GetDataSet(), nullptr);
  controller->SetDataSource(fixture.Town->Source);
  EXPECT_EQ(controller->GetRecordCount(), 5);

  // The table dies before the controller.
  fixture.Town->Table->Free();
  fixture.Town->Table = nullptr;
  EXPECT_EQ(controller->GetRecordCount(), 0);
  EXPECT_EQ(controller->GetItemField(kFieldCity), nullptr);
}

TEST(cxDBDataController, ATableClosedAndOpenedByAScrollHandlerDuringAReloadIsReadAgainWhole) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  std::unique_ptr<TTableReopener, orv::FreeDeleter> reopener(new TTableReopener);
  table->SetAfterScroll(TDataSetNotifyEvent(reopener.get(), &TTableReopener::Scrolled));
  // The reload walks the table record by record; on its fifth step the handler makes the
  // table's fields anew, those the reload reads through going with the old ones.
  reopener->ReopenAt = reopener->Scrolls + 5;
  Search(table, {"(country = 'Р*')"_a});
  EXPECT_GT(reopener->Scrolls, reopener->ReopenAt);
  EXPECT_EQ(RecordIds(controller.get()), (Ids{1, 2, 12, 13, 15}));
  EXPECT_EQ(controller->GetValue(4, kFieldCity).AsString(), "Омск"_a);
  EXPECT_EQ(controller->GetItemField(kFieldCity), table->FieldByName("CITY"));
  ExpectInStep(controller.get(), table, "read again");
  table->SetAfterScroll(TDataSetNotifyEvent());
}

// Opening the table loads the controller through the items' update; a handler that closes and
// opens the table again meanwhile makes its fields anew, and the new layout the table announces
// at the end of the load (its controls enabled again) reads every town once more.
TEST(cxDBDataController, ATableClosedAndOpenedByAScrollHandlerWhileItOpensIsReadAgainWhole) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  const Ids all = RecordIds(controller.get());
  table->Close();
  ASSERT_EQ(controller->GetRecordCount(), 0);
  std::unique_ptr<TTableReopener, orv::FreeDeleter> reopener(new TTableReopener);
  table->SetAfterScroll(TDataSetNotifyEvent(reopener.get(), &TTableReopener::Scrolled));
  reopener->ReopenAt = 4;
  table->Open();
  table->SetAfterScroll(TDataSetNotifyEvent());
  EXPECT_GT(reopener->Scrolls, reopener->ReopenAt);
  ASSERT_EQ(controller->GetRecordCount(), Integer(all.size()));
  for (Integer r = 0; r < controller->GetRecordCount(); ++r)
    ASSERT_FALSE(VarIsNull(controller->GetValue(r, kFieldId))) << "record " << r;
  EXPECT_EQ(RecordIds(controller.get()), all);
  EXPECT_EQ(controller->GetItemField(kFieldCity), table->FieldByName("CITY"));
  ExpectInStep(controller.get(), table, "read again");
}

// Closes and opens its table again on every walk of it, up to a limit.
class TEveryWalkReopener : public TObject {
  ORV_CLASS(TEveryWalkReopener, TObject)
 public:
  TEveryWalkReopener() = default;
  void Scrolled(TDataSet* dataSet) {
    // A walk of the fixture's towns takes some fifteen scrolls: one reopen on each.
    if (++Scrolls % 20 != 5 || Reopens >= Limit) return;
    ++Reopens;
    dataSet->Close();
    dataSet->Open();
  }
  Integer Scrolls = 0;
  Integer Reopens = 0;
  Integer Limit = 0;
};

// A handler that reopens the table on several walks has the controller read it again after each
// reopen, one read after the other, until a read goes through without one: the controller ends
// with the table's towns read through its fields as they are. A handler that reopens it on every
// walk without end does not hang the program: the reads stop after a hundred more.
TEST(cxDBDataController, ATableReopenedOnSeveralWalksIsReadAgainUntilAWalkKeepsIt) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  const Ids all = RecordIds(controller.get());
  auto expectTheTablesTowns = [&](const Ids& ids, const char* when) {
    EXPECT_EQ(RecordIds(controller.get()), ids) << when;
    for (Integer r = 0; r < controller->GetRecordCount(); ++r)
      ASSERT_FALSE(VarIsNull(controller->GetValue(r, kFieldCity))) << when << ", record " << r;
    EXPECT_EQ(controller->GetItemField(kFieldCity), table->FieldByName("CITY")) << when;
    ExpectInStep(controller.get(), table, when);
  };
  std::unique_ptr<TEveryWalkReopener, orv::FreeDeleter> reopener(new TEveryWalkReopener);
  table->SetAfterScroll(TDataSetNotifyEvent(reopener.get(), &TEveryWalkReopener::Scrolled));
  for (const Integer limit : {2, 100, 1000}) {
    SCOPED_TRACE(limit);
    table->Close();
    reopener->Scrolls = reopener->Reopens = 0;
    reopener->Limit = limit;
    controller->LoadCount = 0;
    table->Open();
    EXPECT_EQ(controller->LoadCount, std::min(limit, 100) + 1) << "opened";
    if (limit <= 100) {
      EXPECT_EQ(reopener->Reopens, limit);
      expectTheTablesTowns(all, "opened");
    }
  }
  reopener->Scrolls = reopener->Reopens = 0;
  reopener->Limit = 2;
  Search(table, {"(country = 'Р*')"_a});
  EXPECT_EQ(reopener->Reopens, 2);
  expectTheTablesTowns(Ids{1, 2, 12, 13, 15}, "searched");
  table->SetAfterScroll(TDataSetNotifyEvent());
}

// A controller bound to an open table whose scroll handler reopens it on two walks of the
// controller's first load reads it again after each: the table's towns, read through its fields
// as they are, the cursor on the focused town.
TEST(cxDBDataController, AControllerBoundToATableReopenedOnTwoWalksReadsItsTownsOnce) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  const Ids all = DataSetIds(table);
  std::unique_ptr<TEveryWalkReopener, orv::FreeDeleter> reopener(new TEveryWalkReopener);
  reopener->Limit = 2;
  table->First();
  table->SetAfterScroll(TDataSetNotifyEvent(reopener.get(), &TEveryWalkReopener::Scrolled));
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  table->SetAfterScroll(TDataSetNotifyEvent());
  EXPECT_EQ(reopener->Reopens, 2);
  EXPECT_EQ(controller->GetItemField(kFieldCity), table->FieldByName("CITY"));
  ASSERT_EQ(controller->GetRecordCount(), Integer(all.size()));
  for (Integer r = 0; r < controller->GetRecordCount(); ++r)
    ASSERT_FALSE(VarIsNull(controller->GetValue(r, kFieldCity))) << "record " << r;
  EXPECT_EQ(RecordIds(controller.get()), all);
  ExpectInStep(controller.get(), table, "bound");
}

TEST(cxDBDataController, KeysFindAndLocateRecords) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);

  EXPECT_EQ(controller->FindRecordIndexByKey(Variant(13)), -1) << "no key fields";
  EXPECT_TRUE(controller->GetRecordID(0).IsNull());
  controller->SetKeyFieldNames("ID");
  EXPECT_TRUE(controller->HasRecordKeys());
  EXPECT_EQ(controller->FindRecordIndexByKey(Variant(13)), 11);
  EXPECT_EQ(controller->FindRecordIndexByKey(Variant(10)), -1) << "the deleted town is not loaded";
  EXPECT_EQ(controller->FindRecordIndexByKey(VarArrayOf({Variant(13)})), -1);
  EXPECT_EQ(controller->GetRecordID(11).AsInteger(), 13);
  EXPECT_TRUE(controller->LocateByKey(Variant(14)));
  EXPECT_EQ(CurrentRecordId(table), 14);
  ExpectInStep(controller.get(), table, "located");
  EXPECT_FALSE(controller->LocateByKey(Variant(99)));
  // With keys the focus follows the dataset by key.
  table->First();
  ExpectInStep(controller.get(), table, "dataset moved with keys");
  table->MoveBy(4);
  ExpectInStep(controller.get(), table, "dataset moved by 4 with keys");

  // Two names: one sub-field per name, an array per record.
  controller->SetKeyFieldNames("COUNTRY; CITY");
  ASSERT_NE(controller->GetKeyField(), nullptr);
  EXPECT_EQ(controller->GetKeyField()->GetFieldCount(), 2);
  const Variant id = controller->GetRecordID(2);
  ASSERT_TRUE(id.IsArray());
  EXPECT_EQ(id.GetElement(0).AsString(), "Украина"_a);
  EXPECT_EQ(id.GetElement(1).AsString(), "Киев"_a);
  EXPECT_EQ(controller->FindRecordIndexByKey(VarArrayOf({Variant("Россия"_a), Variant("Омск"_a)})), 13);
  EXPECT_EQ(controller->FindRecordIndexByKey(VarArrayOf({Variant("Россия"_a)})), -1);
  EXPECT_EQ(controller->FindRecordIndexByKey(Variant("Россия"_a)), -1);
  EXPECT_TRUE(controller->LocateByKey(VarArrayOf({Variant("Беларусь"_a), Variant("Минск"_a)})));
  EXPECT_EQ(CurrentRecordId(table), 4);

  controller->SetKeyFieldNames("");
  EXPECT_FALSE(controller->HasRecordKeys());
  EXPECT_EQ(controller->GetKeyField(), nullptr);
  table->Next();
  ExpectInStep(controller.get(), table, "without keys again");
}

// A provider whose reader marks every text and number it reads: the class it names is the
// reader of its reloads and of the key its controller follows the dataset by. The reader gives
// its values through ProvideValue alone, as any reader does; the dataset reader's quicker reads
// of the same fields (a column at a time, texts without a variant) must not pass it by.
class TMarkingReader : public TcxValueDefDBReader {
  ORV_CLASS(TMarkingReader, TcxValueDefDBReader)
 public:
  TMarkingReader() = default;
  Variant ProvideValue(TcxValueDef* def) override {
    const Variant value = inherited::ProvideValue(def);
    if (VarType(value) == varString) return Variant("*" + value.AsString());
    if (VarType(value) == varDouble) return Variant(value.AsDouble() + 1000);
    return value;
  }
};

class TMarkingProvider : public TcxDBDataProvider {
  ORV_CLASS(TMarkingProvider, TcxDBDataProvider)
 public:
  explicit TMarkingProvider(TcxCustomDataController* dataController) : TcxDBDataProvider(dataController) {}
  TcxValueDefReaderClass GetValueDefReaderClass() override { return TMarkingReader::StaticClass(); }
};

class TMarkingController : public TTestDBDataController {
  ORV_CLASS(TMarkingController, TTestDBDataController)
 public:
  explicit TMarkingController(TComponent* owner) : TTestDBDataController(owner) {}
  TcxCustomDataProviderClass GetProviderClass() override { return TMarkingProvider::StaticClass(); }
};

TEST(cxDBDataController, RecordsAndKeysAreReadThroughTheProvidersReaderClass) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  EXPECT_EQ(TClass(MakeTownController(fixture.Town->Source)->GetDBProvider()->GetValueDefReaderClass()),
            TClass(TcxValueDefDBReader::StaticClass()));
  std::unique_ptr<TMarkingController, orv::FreeDeleter> controller(new TMarkingController(nullptr));
  controller->AddFieldItems(TownFieldNames());
  controller->SetDataSource(fixture.Town->Source);
  ASSERT_EQ(controller->GetRecordCount(), 14);
  EXPECT_EQ(controller->GetValue(2, kFieldCity).AsString(), "*Киев"_a);
  EXPECT_EQ(controller->GetValue(2, kFieldId).AsInteger(), 3);
  EXPECT_EQ(controller->GetValue(2, kFieldLon).AsDouble(), table->Lookup("ID", 3, "LON").AsDouble() + 1000);
  Search(table, {"(country = 'Р*')"_a});
  EXPECT_EQ(controller->GetValue(0, kFieldCountry).AsString(), "*Россия"_a);
  EXPECT_EQ(controller->GetValue(0, kFieldCity).AsString(),
            "*" + table->Lookup("ID", controller->GetValue(0, kFieldId), "CITY").AsString());
  // The dataset's key is read the same way: a move of the dataset focuses its town.
  Search(table, {});
  controller->SetKeyFieldNames("CITY");
  table->First();
  table->MoveBy(4);
  EXPECT_EQ(FocusedRecordId(controller.get()), CurrentRecordId(table));
}

// The program's own table is read a column at a time where the dataset reader reads it; a
// reader class of the provider's own still has every town read through it.
TEST(cxDBDataController, AReaderClassOfTheProvidersOwnReadsTheBundledTableToo) {
  std::unique_ptr<TTownTable> town = OpenBundledTownTable();
  std::unique_ptr<TMarkingController, orv::FreeDeleter> controller(new TMarkingController(nullptr));
  controller->AddFieldItems(TownFieldNames());
  controller->SetDataSource(town->Source);
  ASSERT_GT(controller->GetRecordCount(), 1000);
  auto everyTownMarked = [&] {
    for (Integer r = 0; r < controller->GetRecordCount(); ++r)
      if (controller->GetValue(r, kFieldCity).AsString().substr(0, 1) != "*" ||
          controller->GetValue(r, kFieldLon).AsDouble() < 1000 - 180)
        return false;
    return true;
  };
  EXPECT_TRUE(everyTownMarked());
  Search(town->Table, {"(country = 'Р*')"_a});
  ASSERT_GT(controller->GetRecordCount(), 0);
  EXPECT_TRUE(everyTownMarked());
}

TEST(cxDBDataController, KeyValuesFitTheDataset) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  EXPECT_TRUE(CheckKeyValues(table, "ID", Variant(3)));
  EXPECT_TRUE(CheckKeyValues(table, "ID", Null()));
  EXPECT_TRUE(CheckKeyValues(table, "ID", VarArrayOf({Variant(3)})));
  EXPECT_FALSE(CheckKeyValues(table, "ID;CITY", Variant(3)));
  EXPECT_TRUE(CheckKeyValues(table, "ID;CITY", VarArrayOf({Variant(3), Variant("Киев"_a)})));
  EXPECT_FALSE(CheckKeyValues(table, "ID;CITY", VarArrayOf({Variant(3)})));
  EXPECT_FALSE(CheckKeyValues(table, "ID;TOWN", VarArrayOf({Variant(3), Variant(4)})));
  // The editors ask the same question under their own name and get the same answers: two
  // values for one key field do not fit.
  EXPECT_FALSE(IsKeyValueValid(table, "ID", VarArrayOf({Variant(3), Variant(4)})));
  EXPECT_TRUE(IsKeyValueValid(table, "ID;CITY", VarArrayOf({Variant(3), Variant("Киев"_a)})));
  EXPECT_EQ(ReadFieldValues(table, {}).IsNull(), true);
  const Variant both = ReadFieldValues(table, {table->FieldByName("ID"), table->FieldByName("CITY")});
  EXPECT_EQ(both.GetElement(0).AsInteger(), 1);
  EXPECT_EQ(both.GetElement(1).AsString(), "Москва"_a);
}


// A city text that cannot be made breaks a reload halfway: the dataset goes back to the record it
// stood on, and the next reload, with the text mended, reads every town again.
struct TFailingCityText {
  Integer FailingId = -1;
  void GetText(TField* sender, AnsiString& text, bool displayText) {
    if (FailingId != -1 && sender->GetDataSet()->FieldByName("ID")->GetAsInteger() == FailingId)
      throw EDatabaseError("The city text cannot be made");
    text = sender->GetAsString();
  }
};

TEST(cxDBDataController, AFailedReloadPutsTheDatasetBackOnItsRecord) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TFailingCityText cityText;
  table->FieldByName("CITY")->SetOnGetText(TFieldGetTextEvent(&cityText, &TFailingCityText::GetText));
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  const Integer count = controller->GetRecordCount();
  ASSERT_GT(count, 10);
  controller->ChangeFocusedRowIndex(4);
  const Integer focusedId = CurrentRecordId(table);
  ASSERT_EQ(FocusedRecordId(controller.get()), focusedId);

  cityText.FailingId = controller->GetValue(10, kFieldId).AsInteger();
  EXPECT_THROW(table->Refresh(), EDatabaseError);
  EXPECT_EQ(CurrentRecordId(table), focusedId);

  cityText.FailingId = -1;
  table->Refresh();
  EXPECT_EQ(controller->GetRecordCount(), count);
  ExpectInStep(controller.get(), table, "after the mended reload");
  EXPECT_EQ(FocusedRecordId(controller.get()), focusedId);
}


// The rows after a reload that failed halfway are the towns read before the failure: every row
// shows its town, and the rows sort.
TEST(cxDBDataController, AFailedReloadLeavesARowForEachTownReadAndNoOther) {
  TFixtureTownTable fixture;
  TDsDbfTable* table = fixture.Town->Table;
  TFailingCityText cityText;
  table->FieldByName("CITY")->SetOnGetText(TFieldGetTextEvent(&cityText, &TFailingCityText::GetText));
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  const Integer count = controller->GetRecordCount();
  ASSERT_GT(count, 10);
  controller->ChangeFocusedRowIndex(4);

  cityText.FailingId = controller->GetValue(10, kFieldId).AsInteger();
  EXPECT_THROW(table->Refresh(), EDatabaseError);
  const Integer read = controller->GetRecordCount();
  ASSERT_LT(read, count);
  EXPECT_EQ(controller->GetRowCount(), read);
  for (Integer row = 0; row < controller->GetRowCount(); ++row)
    EXPECT_NO_THROW(controller->GetDisplayText(controller->GetRowInfo(row).RecordIndex, kFieldCity)) << row;
  EXPECT_NO_THROW(controller->ChangeSorting(kFieldCity, soDescending));
  EXPECT_EQ(controller->GetRowCount(), read);

  cityText.FailingId = -1;
  table->Refresh();
  EXPECT_EQ(controller->GetRecordCount(), count);
  EXPECT_EQ(controller->GetRowCount(), count);
}

}  // namespace

// A list that focuses the record of a key without moving the dataset: a key whose town the
// filter hides has no row, and the row focused before must not stand for it (as for a key of no
// town at all).
TEST(cxDBDataController, LocatingAKeyWhoseTownTheFilterHidesLeavesNoRowFocused) {
  TFixtureTownTable fixture;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  controller->SetKeyFieldNames("ID");
  controller->GetDataModeController()->SetSyncMode(false);
  TcxDataFilterCriteria* filter = controller->GetFilter();
  filter->AddItem(nullptr, controller->GetItem(kFieldCountry), focEqual, Variant("Россия"_a), "");
  filter->SetActive(true);
  const Integer kyiv = controller->FindRecordIndexByKey(Variant(3));
  ASSERT_NE(kyiv, -1);  // loaded, but filtered out
  ASSERT_EQ(controller->GetValue(kyiv, kFieldCity).AsString(), "Киев"_a);

  for (const Integer key : {99, 3}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(controller->LocateByKey(Variant(2)));  // a Russian town: it has a row
    ASSERT_NE(controller->GetFocusedRowIndex(), -1);
    EXPECT_FALSE(controller->LocateByKey(Variant(key)));
    EXPECT_EQ(controller->GetFocusedRowIndex(), -1);
  }
}

// Towns with keys read again keep the country group the user opened, also where the controller
// is told not to save expanded groups; without keys the groups close. A selected group row stays
// selected either way. States saved for a reload that changed nothing are not applied by a later
// collapse.
TEST(cxDBDataController, AReloadOfTownsWithKeysKeepsTheOpenedCountryGroup) {
  TFixtureTownTable fixture;
  TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
  TcxDataControllerOptions options = controller->GetOptions();
  options.Exclude(dcoSaveExpanding);
  controller->SetOptions(options);
  controller->SetMultiSelect(true);
  controller->GetGroups()->ChangeGroupIndex(kFieldCountry, 0);
  const Integer groups = controller->GetRowCount();
  ASSERT_GT(groups, 2);
  auto countryOf = [&](Integer row) {
    return controller->GetValue(controller->GetRowInfo(row).RecordIndex, kFieldCountry).AsString();
  };
  const AnsiString firstCountry = countryOf(0), lastCountry = countryOf(groups - 1);

  for (const Boolean keys : {true, false}) {
    SCOPED_TRACE(keys ? "with keys" : "without keys");
    controller->SetKeyFieldNames(keys ? "ID" : "");
    controller->ClearSelection();
    controller->GetGroups()->FullCollapse();
    controller->GetGroups()->ChangeExpanding(0, true, false);
    const Integer rows = controller->GetRowCount();
    ASSERT_GT(rows, groups);
    fixture.Town->Table->Refresh();
    EXPECT_EQ(controller->GetRowCount(), keys ? rows : groups);
    EXPECT_EQ(controller->GetRowInfo(0).Expanded, keys);
    EXPECT_EQ(countryOf(0), firstCountry);

    controller->GetGroups()->FullCollapse();
    controller->ChangeRowSelection(groups - 1, true);
    fixture.Town->Table->Refresh();
    ASSERT_EQ(controller->GetSelectedCount(), 1);
    EXPECT_EQ(countryOf(controller->GetSelectedRowIndex(0)), lastCountry);
  }

  controller->SetKeyFieldNames("ID");
  controller->ClearSelection();
  for (const Boolean locked : {false, true}) {
    SCOPED_TRACE(locked ? "inside a lock" : "alone");
    controller->GetGroups()->ChangeExpanding(0, true, false);
    if (locked) controller->BeginUpdate();
    controller->BeginSaveState();
    controller->EndSaveState();
    if (locked) controller->EndUpdate();
    controller->GetGroups()->ChangeExpanding(0, false, false);
    EXPECT_EQ(controller->GetRowCount(), groups);
    EXPECT_FALSE(controller->GetRowInfo(0).Expanded);
  }
}

namespace {

// The towns of the selected rows, in row order.
Ids SelectedIds(TcxCustomDataController* controller) {
  Ids ids;
  for (Integer i = 0; i < controller->GetSelectedCount(); ++i) {
    const Integer row = controller->GetSelectedRowIndex(i);
    ids.push_back(row < 0 ? -1 : controller->GetValue(controller->GetRowInfo(row).RecordIndex, kFieldId).AsInteger());
  }
  return ids;
}

// A user picks towns with Ctrl-clicks (each focuses its row and adds it to the selection) and
// bookmarks the last one; a search then reads the table again. A row stays selected only for a
// town the user picked, and the bookmark never takes the user to another town: a deletion of the
// selection would otherwise remove towns nobody chose. With keys the towns are found again by
// key; without them a record's place in the table says nothing about which town it is after a
// new filter.
TEST(cxDBDataController, ASearchLeavesOnlyTheChosenTownsSelectedAndBookmarked) {
  for (const Boolean keys : {true, false}) {
    SCOPED_TRACE(keys ? "with keys" : "without keys");
    TFixtureTownTable fixture;
    TDsDbfTable* table = fixture.Town->Table;
    TDBControllerPtr controller = MakeTownController(fixture.Town->Source);
    controller->SetKeyFieldNames(keys ? "ID" : "");
    controller->SetMultiSelect(true);
    ASSERT_EQ(RecordIds(controller.get()), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}));
    // Мурманск, Киев, Лондон, chosen with Ctrl held.
    controller->ClearSelection();
    for (const Integer row : {1, 2, 4}) {
      controller->ChangeFocusedRowIndex(row);
      controller->ChangeRowSelection(row, true);
    }
    controller->SaveBookmark();
    ASSERT_EQ(SelectedIds(controller.get()), (Ids{2, 3, 5}));
    ASSERT_EQ(FocusedRecordId(controller.get()), 5);

    Search(table, {"(country = 'Р*')"_a});
    ASSERT_EQ(RecordIds(controller.get()), (Ids{1, 2, 12, 13, 15}));
    if (keys) {
      EXPECT_EQ(SelectedIds(controller.get()), Ids{2});
    }
    for (const Integer id : SelectedIds(controller.get())) EXPECT_TRUE(id == 2 || id == 3 || id == 5) << id;

    const Integer focused = FocusedRecordId(controller.get());
    controller->RestoreBookmark();
    EXPECT_EQ(FocusedRecordId(controller.get()), focused);  // Лондон is not among the found towns
    ExpectInStep(controller.get(), table, "after the bookmark");

    // Every town back: still nothing the user did not choose.
    Search(table, {});
    for (const Integer id : SelectedIds(controller.get())) EXPECT_TRUE(id == 2 || id == 3 || id == 5) << id;
    controller->RestoreBookmark();
    EXPECT_TRUE(FocusedRecordId(controller.get()) == focused || FocusedRecordId(controller.get()) == 5);

    // A bookmarked town that the search keeps: found again by its key at its new place.
    if (!keys) continue;
    controller->ChangeFocusedRowIndex(13);
    ASSERT_EQ(FocusedRecordId(controller.get()), 15);
    controller->SaveBookmark();
    controller->ChangeFocusedRowIndex(0);
    Search(table, {"(country = 'Р*')"_a});
    controller->RestoreBookmark();
    EXPECT_EQ(FocusedRecordId(controller.get()), 15);
    ExpectInStep(controller.get(), table, "back on the bookmarked town");
  }
}

}  // namespace
