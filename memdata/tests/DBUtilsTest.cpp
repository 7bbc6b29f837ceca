#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memdata/DBUtils.h"
#include "memdata/MaxMin.h"
#include "memdata/RxMemDS.h"
#include "memdata/tests/MemDataTestSupport.h"
#include "platform/dataset/DataSource.h"

using memtest::MakeTowns;
using memtest::Owner;
using memtest::Town;

namespace {

const std::vector<Town> kTowns = {
    {1, "Россия", "Тверь", 56.86},
    {2, "Россия", "Москва", 55.75},
    {3, "Франция", "Париж", 48.85},
    {4, "Россия", "Мосальск", 54.49},
};

TEST(LesserInt, GivesTheSmaller) {
  EXPECT_EQ(LesserInt(3, -1), -1);
  EXPECT_EQ(LesserInt(-1, 3), -1);
  EXPECT_EQ(LesserInt(7, 7), 7);
}

// ---------------------------------------------------------------------------------------------
// CopyRecordFields

TEST(CopyRecordFields, ByNameCopiesTheFieldsBothHave) {
  Owner owner;
  TRxMemoryData* source = MakeTowns(owner.Root, kTowns);
  source->SetRecNo(3);
  auto* dest = new TRxMemoryData(owner.Root);
  dest->GetFieldDefs().Add("CITY", ftString, 40);
  dest->GetFieldDefs().Add("ID", ftFloat);
  dest->Open();
  EXPECT_THROW(CopyRecordFields(source, dest, true), EDatabaseError);  // not editing
  dest->Append();
  CopyRecordFields(source, dest, true);
  dest->Post();
  EXPECT_EQ(dest->FieldByName("CITY")->GetAsString(), "Париж"_a);
  EXPECT_DOUBLE_EQ(dest->FieldByName("ID")->GetAsFloat(), 3.0);
}

TEST(CopyRecordFields, ByPositionPairsTheDefinitions) {
  Owner owner;
  TRxMemoryData* source = MakeTowns(owner.Root, kTowns);
  auto* dest = new TRxMemoryData(owner.Root);
  dest->GetFieldDefs().Add("NUM", ftInteger);
  dest->GetFieldDefs().Add("LAND", ftString, 25);
  dest->Open();
  dest->Append();
  CopyRecordFields(source, dest, false);
  dest->Post();
  EXPECT_EQ(dest->FieldByName("NUM")->GetAsInteger(), 1);
  EXPECT_EQ(dest->FieldByName("LAND")->GetAsString(), "Россия"_a);

  // Null values stay null.
  source->Edit();
  source->FieldByName("COUNTRY")->Clear();
  source->Post();
  dest->Edit();
  CopyRecordFields(source, dest, false);
  dest->Post();
  EXPECT_TRUE(dest->FieldByName("LAND")->GetIsNull());
}

// A copied value is assigned to the destination field, so a field that allows only a range of
// values refuses one outside it, as it refuses it from anyone else: whether copying a record or
// appending a whole dataset, by name or by position, for whole and for real numbers.
TEST(CopyRecordFields, AFieldWithARangeRefusesACopiedValueOutsideIt) {
  Owner owner;
  TRxMemoryData* source = MakeTowns(owner.Root, kTowns);
  const struct {
    const char* Field;
    bool ByName;
    bool Load;
  } cases[] = {{"ID", true, false}, {"ID", false, false}, {"LAT", true, false},
               {"ID", true, true},  {"LAT", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + (c.ByName ? " by name" : " by position") +
                 (c.Load ? ", appending the dataset" : ", one record"));
    auto* dest = new TRxMemoryData(owner.Root);
    memtest::AddTownDefs(dest);
    for (Integer i = 0; i < dest->GetFieldDefs().GetCount(); ++i) dest->GetFieldDefs()[i]->CreateField(dest);
    if (auto* id = dynamic_cast<TIntegerField*>(dest->FieldByName(c.Field))) {
      id->SetMinValue(1);
      id->SetMaxValue(2);
    }
    if (auto* lat = dynamic_cast<TFloatField*>(dest->FieldByName(c.Field))) {
      lat->SetMinValue(50);
      lat->SetMaxValue(60);
    }
    dest->Open();
    // The first town (ID 1, latitude 56.86) lies inside both ranges.
    source->First();
    if (c.Load) {
      try {
        dest->LoadRecordsFrom(source, 0, lmAppend);
        ADD_FAILURE() << "copied every town";
      } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.GetMessage()).find("is not a valid value for field '" + std::string(c.Field) + "'"),
                  std::string::npos)
            << e.GetMessage();
      }
      dest->Cancel();
      EXPECT_LT(dest->GetRecordCount(), 4);
      for (dest->First(); !dest->GetEOF(); dest->Next())
        EXPECT_TRUE(dest->FieldByName("ID")->GetAsInteger() <= 2 && dest->FieldByName("LAT")->GetAsFloat() >= 50);
      continue;
    }
    dest->Append();
    CopyRecordFields(source, dest, c.ByName);
    dest->Post();
    EXPECT_EQ(dest->FieldByName(c.Field)->GetAsString(), source->FieldByName(c.Field)->GetAsString());
    // The third town: ID 3, latitude 48.85.
    source->SetRecNo(3);
    dest->Append();
    EXPECT_THROW(CopyRecordFields(source, dest, c.ByName), EDatabaseError);
    dest->Cancel();
    EXPECT_EQ(dest->GetRecordCount(), 1);
  }
}

// ---------------------------------------------------------------------------------------------
// LocateInDataSet

struct ChangeCounter : TDataLink {
  Integer Changes = 0;
  void DataEvent(TDataEvent event, NativeInt info) override {
    if (event == deDataSetChange || event == deDataSetScroll) ++Changes;
    TDataLink::DataEvent(event, info);
  }
};

TEST(LocateInDataSet, FindsByPrefixIgnoringCaseOrExactly) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kTowns);
  const struct {
    const char* Key;
    TLocateOptions Options;
    Integer Id;  // 0: not found
  } cases[] = {
      {"Мос", {loPartialKey}, 2},
      {"Мос", {}, 0},
      {"мос", {loPartialKey}, 0},
      {"мос", {loPartialKey, loCaseInsensitive}, 2},
      {"Москва", {}, 2},
      {"москва", {loCaseInsensitive}, 2},
      {"Мосальск", {loPartialKey}, 4},
      {"Москвабад", {loPartialKey}, 0},
      {"", {loPartialKey}, 1},
  };
  for (const auto& c : cases) {
    data->First();
    const bool found = LocateInDataSet(data, "CITY", memtest::Text(c.Key), c.Options);
    EXPECT_EQ(found, c.Id != 0) << c.Key;
    EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), c.Id ? c.Id : 1) << c.Key;
  }
}

// Only plain text fields are matched as texts (by prefix, without regard to case when asked);
// a fixed-width or wide text is a value like any other, which the key equals or not.
TEST(LocateInDataSet, FixedAndWideTextsMatchOnlyTheWholeValueAsWritten) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  data->GetFieldDefs().Add("ID", ftInteger);
  data->GetFieldDefs().Add("CODE", ftFixedChar, 6);
  data->GetFieldDefs().Add("NAME", ftWideString, 20);
  data->Open();
  const struct {
    Integer Id;
    const char* Code;
    const char* Name;
  } rows[] = {{1, "XYZ", "Тверь"}, {2, "RU-MOW", "Москва"}, {3, "FR-PAR", "Париж"}};
  for (const auto& r : rows) {
    data->Append();
    data->FieldByName("ID")->SetAsInteger(r.Id);
    data->FieldByName("CODE")->SetAsVariant(memtest::Text(r.Code));
    data->FieldByName("NAME")->SetAsVariant(memtest::Text(r.Name));
    data->Post();
  }
  const struct {
    const char* Field;
    const char* Key;
    TLocateOptions Options;
    Integer Id;  // 0: not found
  } cases[] = {
      {"CODE", "RU-MOW", {}, 2},
      {"CODE", "RU-MOW", {loPartialKey, loCaseInsensitive}, 2},
      {"CODE", "ru-mow", {loCaseInsensitive}, 0},
      {"CODE", "RU", {loPartialKey}, 0},
      {"NAME", "Москва", {}, 2},
      {"NAME", "москва", {loCaseInsensitive}, 0},
      {"NAME", "Мос", {loPartialKey, loCaseInsensitive}, 0},
  };
  for (const auto& c : cases) {
    data->First();
    EXPECT_EQ(data->Locate(c.Field, memtest::Text(c.Key), c.Options), c.Id != 0) << c.Field << " " << c.Key;
    EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), c.Id ? c.Id : 1) << c.Field << " " << c.Key;
  }
}

// Over several fields the key is an array whose elements go to the fields in order, and each
// field matches its element by its own type: plain text by prefix and without regard to case
// when asked, fixed-width text only whole and as written, a number a key that converts to it.
TEST(LocateInDataSet, EachOfSeveralFieldsMatchesItsElementOfTheKeyByItsOwnType) {
  Owner owner;
  auto* data = new TRxMemoryData(owner.Root);
  data->GetFieldDefs().Add("ID", ftInteger);
  data->GetFieldDefs().Add("CITY", ftString, 20);
  data->GetFieldDefs().Add("CODE", ftFixedChar, 6);
  data->Open();
  const struct {
    Integer Id;
    const char* City;
    const char* Code;
  } rows[] = {{1, "Тверь", "RU-TVE"}, {2, "Москва", "RU-MOW"}, {3, "Мосальск", "RU-KLU"}};
  for (const auto& r : rows) {
    data->Append();
    data->FieldByName("ID")->SetAsInteger(r.Id);
    data->FieldByName("CITY")->SetAsVariant(memtest::Text(r.City));
    data->FieldByName("CODE")->SetAsVariant(memtest::Text(r.Code));
    data->Post();
  }
  const TLocateOptions loose{loPartialKey, loCaseInsensitive};
  const struct {
    const char* Fields;
    Variant Key;
    TLocateOptions Options;
    Integer Id;  // 0: not found
  } cases[] = {
      {"CITY;CODE", VarArrayOf({memtest::Text("мос"), Variant("RU-KLU")}), loose, 3},
      {"CITY;CODE", VarArrayOf({memtest::Text("мос"), Variant("RU-K")}), loose, 0},
      {"CITY;CODE", VarArrayOf({memtest::Text("мос"), Variant("ru-klu")}), loose, 0},
      {"CODE;CITY", VarArrayOf({Variant("RU-MOW"), memtest::Text("Москва")}), {}, 2},
      {"ID;CITY", VarArrayOf({Variant("3"), memtest::Text("МОС")}), loose, 3},
      {"ID;CITY", VarArrayOf({Variant(2)}), loose, 0},
      {"ID", memtest::Text("три"), {}, 0},
      {"CITY", Variant(2), loose, 0},
  };
  for (const auto& c : cases) {
    data->First();
    EXPECT_EQ(data->Locate(c.Fields, c.Key, c.Options), c.Id != 0) << c.Fields << " case " << (&c - cases);
    EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), c.Id ? c.Id : 1) << c.Fields << " case " << (&c - cases);
  }
}

TEST(LocateInDataSet, TheCurrentRecordWinsWithoutMoving) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kTowns);
  auto* source = new TDataSource(owner.Root);
  source->SetDataSet(data);
  std::unique_ptr<ChangeCounter, orv::FreeDeleter> link(new ChangeCounter);
  link->SetDataSource(source);
  data->Last();  // Мосальск
  link->Changes = 0;
  EXPECT_TRUE(LocateInDataSet(data, "CITY", memtest::Text("Мос"), {loPartialKey}));
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 4);
  EXPECT_EQ(link->Changes, 0);

  // A scan shows the controls one change; a failed one leaves the record where it was.
  EXPECT_TRUE(LocateInDataSet(data, "COUNTRY;CITY", VarArrayOf({memtest::Text("Россия"), memtest::Text("Москва")}), {}));
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 2);
  EXPECT_EQ(link->Changes, 1);
  data->SetRecNo(3);
  EXPECT_FALSE(LocateInDataSet(data, "COUNTRY;CITY", VarArrayOf({memtest::Text("Франция"), memtest::Text("Москва")}), {}));
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 3);

  // Numbers compare as values; a key that is no number matches nothing.
  EXPECT_TRUE(LocateInDataSet(data, "ID", 4, {}));
  EXPECT_EQ(data->FieldByName("CITY")->GetAsString(), "Мосальск"_a);
  EXPECT_TRUE(LocateInDataSet(data, "LAT", 48.85, {}));
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 3);
  EXPECT_FALSE(LocateInDataSet(data, "ID", Variant(AnsiString("x")), {}));

  EXPECT_THROW(LocateInDataSet(data, "NOPE", 1, {}), EDatabaseError);
  link->SetDataSource(nullptr);
}

TEST(LocateInDataSet, AnEmptyDatasetFindsNothing) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, {});
  EXPECT_FALSE(LocateInDataSet(data, "CITY", Variant(AnsiString("x")), {}));
}

TEST(LocateInDataSet, TheMemoryDatasetsLocateUsesIt) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kTowns);
  EXPECT_TRUE(data->Locate("CITY", memtest::Text("мос"), {loPartialKey, loCaseInsensitive}));
  EXPECT_TRUE(data->GetFound());
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 2);
  EXPECT_FALSE(data->Locate("CITY", memtest::Text("Лион"), {}));
  EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), 2);
  EXPECT_EQ(data->Lookup("ID", 3, "CITY").AsString(), "Париж"_a);
}

// The scroll handlers a program sets on the memory dataset, counted.
struct ScrollCount {
  Integer Before = 0;
  Integer After = 0;
  void OnBefore(TDataSet*) { ++Before; }
  void OnAfter(TDataSet*) { ++After; }
};

// The memory dataset's Locate scrolls as a move does: every scroll it announces is finished with
// an after-scroll when it finds the record, also when the record was current already; when it
// finds nothing, the scroll it announced is not finished.
TEST(LocateInDataSet, TheMemoryDatasetsLocateEndsItsScrollWhenItFinds) {
  Owner owner;
  TRxMemoryData* data = MakeTowns(owner.Root, kTowns);
  data->SetRecNo(2);
  ScrollCount count;
  data->SetBeforeScroll(TDataSetNotifyEvent(&count, &ScrollCount::OnBefore));
  data->SetAfterScroll(TDataSetNotifyEvent(&count, &ScrollCount::OnAfter));
  const struct {
    const char* City;
    Integer Id;  // 0: none
  } cases[] = {{"Москва", 2}, {"Мосальск", 4}, {"Тверь", 1}, {"Лион", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.City);
    count = {};
    const Integer before = data->FieldByName("ID")->GetAsInteger();
    EXPECT_EQ(data->Locate("CITY", memtest::Text(c.City), {}), c.Id != 0);
    EXPECT_EQ(data->FieldByName("ID")->GetAsInteger(), c.Id != 0 ? c.Id : before);
    EXPECT_GE(count.Before, 1);
    EXPECT_EQ(count.After, c.Id != 0 ? count.Before : count.Before - 1);
  }
}

}  // namespace
