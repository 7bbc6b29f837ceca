// Summaries of the unbound controller: the accumulation of each kind with and without nulls,
// finishing and formatting, footer and group values and texts, the per-item access the grid's
// columns use, selection-based options and the events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "components/data/tests/DataControllerFixture.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/runtime/Locale.h"

namespace {

using namespace orv::test;

// One float item with the values (nullopt: Null).
TControllerPtr MakeNumberController(const std::vector<std::optional<double>>& values) {
  // Builds a controller with one column at item index 0 and one record per list entry, so record i
  // holds values[i]. An empty list gives a controller with no records, which the tests use for the
  // no-data cases.
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxFloatValueType::StaticClass());
  c->BeginUpdate();
  c->SetRecordCount(Integer(values.size()));
  // A missing value is stored as an explicit Null, so the summary meets a record whose value is
  // Null and has to decide whether it counts.
  for (std::size_t i = 0; i < values.size(); ++i)
    c->SetValue(Integer(i), 0, values[i] ? Variant(*values[i]) : Null());
  c->EndUpdate();
  return c;
}

// Appends one summary item to the footer list. The position in that list is the index the footer
// getters take, so the first call in a test fills footer value 0 and the second footer value 1. A
// negative itemIndex makes an item without a field.
TcxDataSummaryItem* AddFooter(TcxCustomDataController* c, Integer itemIndex, TcxSummaryKind kind) {
  TcxDataSummary* summary = c->GetSummary();
  return summary->GetFooterSummaryItems()->AddItem(itemIndex < 0 ? nullptr : c->GetItem(itemIndex), spFooter, kind, "");
}

TEST(TcxDataSummary, EachKindOverValuesAndNulls) {
  const std::optional<double> null;
  struct Case {
    std::vector<std::optional<double>> values;
    TcxSummaryKind kind;
    Boolean nullIgnore;
    Variant expected;  // Null: no value
  };
  // The average shows best what a null does. For 10, null, 5 the sum is 15; with the null counted
  // it is divided by 3, giving 5, and with soNullIgnore by 2, giving 7.5. For the minimum and
  // maximum a null does not compete: null, 7, 3 has the minimum 3, not 0. Without a single record
  // the sum is Null, while the count is a real 0.
  const Case cases[] = {
      {{10.0, null, 5.0}, skSum, false, Variant(15.0)},
      {{10.0, null, 5.0}, skAverage, false, Variant(5.0)},
      {{10.0, null, 5.0}, skAverage, true, Variant(7.5)},
      {{10.0, null, 5.0}, skCount, false, Variant(3)},
      {{10.0, null, 5.0}, skCount, true, Variant(2)},
      {{null, 7.0, 3.0}, skMin, false, Variant(3.0)},
      {{null, 7.0, 3.0}, skMax, false, Variant(7.0)},
      {{null, null}, skMin, false, Null()},
      {{null, null, null}, skCount, false, Variant(3)},
      {{null, 4.0}, skSum, false, Variant(4.0)},  // a leading null counts as 0
      {{}, skSum, false, Null()},
      {{}, skCount, false, Variant(0)},
  };
  // A new controller for every row of the table keeps options and items of one case out of the
  // next.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << ", " << k.values.size() << " values");
    TControllerPtr c = MakeNumberController(k.values);
    if (k.nullIgnore) c->GetSummary()->SetOptions(TcxSummaryOptions{soNullIgnore});
    AddFooter(c.get(), 0, k.kind);
    const Variant value = c->GetSummary()->GetFooterSummaryValue(0);
    // The two outcomes need different checks, because a Null has no number to compare. The ASSERT
    // below leaves the test before AsDouble would be asked of a missing value, which also ends the
    // remaining cases.
    if (k.expected.IsNull()) {
      EXPECT_TRUE(value.IsNull());
    } else {
      ASSERT_FALSE(value.IsNull());
      EXPECT_DOUBLE_EQ(value.AsDouble(), k.expected.AsDouble());
    }
  }
}

TEST(TcxDataSummary, FooterValuesFollowTheFilterAndTheData) {
  TControllerPtr c = MakeTownController();
  // Footer value 0 is the greatest latitude and footer value 1 the number of records; the order of
  // these two calls fixes the indexes below.
  AddFooter(c.get(), kLat, skMax);
  AddFooter(c.get(), kCity, skCount);
  TcxDataSummary* summary = c->GetSummary();
  EXPECT_DOUBLE_EQ(summary->GetFooterSummaryValue(0).AsDouble(), 57.1855);
  EXPECT_EQ(summary->GetFooterSummaryValue(1).AsInteger(), 14);
  // An index past the last summary item answers with Null instead of raising an exception.
  EXPECT_TRUE(summary->GetFooterSummaryValue(2).IsNull());
  // The filter leaves two of the 14 records, so both values must be worked out again: the count
  // falls to 2 and the maximum to the greater latitude of the two towns left.
  c->SetIncrementalFilter(kCity, "О"_a);  // Омск, Орёл
  EXPECT_DOUBLE_EQ(summary->GetFooterSummaryValue(0).AsDouble(), 54.9885);
  EXPECT_EQ(summary->GetFooterSummaryValue(1).AsInteger(), 2);
  c->ResetIncrementalFilter();
  // 60 lies above the former maximum of 57.1855, so the new value shows up only if the write
  // causes a new calculation.
  c->SetValue(0, kLat, Variant(60.0));
  EXPECT_DOUBLE_EQ(summary->GetFooterSummaryValue(0).AsDouble(), 60.0);
  // A removed item leaves its summary items without a field: nothing more is summed.
  c->RemoveTestItem(kLat);
  // The summary item itself stays in the list at its index; it merely has no field any more, and
  // its value becomes Empty.
  EXPECT_EQ(summary->GetFooterSummaryItems()->GetSummaryItem(0)->GetField(), nullptr);
  EXPECT_TRUE(summary->GetFooterSummaryValue(0).IsEmpty());
}

TEST(TcxDataSummary, DefaultFormatsAndGroupRowTexts) {
  // The expected texts are written with a decimal point, so the locale is fixed instead of taken
  // from the machine.
  orv::TLocaleScope locale(orv::TLocaleProfile::EnglishUS);
  TControllerPtr c = MakeNumberController({1234.5, 0.0});
  TcxDataSummary* summary = c->GetSummary();
  AddFooter(c.get(), 0, skSum);
  AddFooter(c.get(), -1, skCount);  // no field: not calculable, its value stays Empty
  // Without a format of its own the footer sum shows two decimals and no "SUM=" in front, unlike
  // the group row texts below.
  EXPECT_EQ(summary->GetFooterSummaryText(0), "1234.50");
  EXPECT_TRUE(summary->GetFooterSummaryValue(1).IsEmpty());
  // An item that is not calculated still has a text: the value is Empty, but it is shown as 0.
  EXPECT_EQ(summary->GetFooterSummaryText(1), "0");
  AnsiString text;
  summary->GetFooterSummaryText(0, text);
  EXPECT_EQ(text, "1234.50");

  // Group rows: one group per value.
  TcxDataGroupSummaryItems* group = summary->GetDefaultGroupSummaryItems();
  group->AddItem(c->GetItem(0), spGroup, skSum, "");
  group->AddItem(nullptr, spGroup, skCount, "");  // a group count needs no field
  // Grouping by the only column gives two closed groups in value order: row 0 for the value 0 and
  // row 1 for 1234.5. That is why the larger sum is expected at row 1.
  c->GetGroups()->ChangeGroupIndex(0, 0);
  ASSERT_EQ(c->GetRowCount(), 2);
  EXPECT_EQ(summary->GetGroupSummaryText(1), "(SUM=1234.50, COUNT=1)");
  EXPECT_EQ(summary->GetGroupSummaryText(0), "(SUM=0.00, COUNT=1)");
  // The three texts replace the brackets and the comma of the default form. The blank after the
  // separator is added by the formatting: ";" comes out as "; ". An empty end text is honoured and
  // drops the closing bracket.
  group->SetBeginText("[");
  group->SetSeparator(";");
  group->SetEndText("");
  EXPECT_EQ(summary->GetGroupSummaryText(1), "[SUM=1234.50; COUNT=1");
  // A group footer shows the bare value, without the "SUM=" that the same item has in the group
  // row. The last argument is the index of the summary item.
  EXPECT_EQ(summary->GetGroupFooterSummaryText(1, 0, 0), "1234.50");
  // Opening row 1 puts its one record at row 2, so row 2 below is a data row.
  c->GetGroups()->ChangeExpanding(1, true, false);
  EXPECT_EQ(summary->GetGroupFooterSummaryText(2, 0, 0), "1234.50");  // the data row's group
  EXPECT_EQ(summary->GetGroupSummaryText(2), "");                      // a data row has no group text
  // The list has two summary items, so the index 5 finds nothing and the text is empty.
  EXPECT_EQ(summary->GetGroupFooterSummaryText(2, 0, 5), "");

  // A format of the item's own, a negative value, and OnGetText.
  summary->GetFooterSummaryItems()->GetSummaryItem(0)->SetFormat("#,##0.0 'р.'"_a);
  // Record 1 held 0, so the sum becomes 1234.5 - 2000 = -765.5. The item's format shows one
  // decimal and appends the quoted literal.
  c->SetValue(1, 0, Variant(-2000.0));
  EXPECT_EQ(summary->GetFooterSummaryText(0), "-765.5 р."_a);
  // The handler gets the text already formatted and may change it in place; putting a word in
  // front shows both that order and that isFooter is true for the footer.
  struct Handler {
    void GetText(TcxDataSummaryItem*, const Variant& value, Boolean isFooter, AnsiString& text) {
      text = isFooter ? "footer " + text : text;
    }
  } handler;
  summary->GetFooterSummaryItems()->GetSummaryItem(0)->SetOnGetText(
      TcxDataSummaryItemGetTextEvent(&handler, &Handler::GetText));
  EXPECT_EQ(summary->GetFooterSummaryText(0), "footer -765.5 р."_a);
}

TEST(TcxDataSummary, DatesAndCurrenciesTakeTheirFormats) {
  orv::TLocaleScope locale(orv::TLocaleProfile::EnglishUS);
  TControllerPtr c(new TTestDataController(nullptr));
  c->AddTestItem(TcxDateTimeValueType::StaticClass());
  c->AddTestItem(TcxCurrencyValueType::StaticClass());
  c->SetRecordCount(2);
  c->SetValue(0, 0, Variant::FromDate(EncodeDate(2024, 3, 5)));
  // Half a day added to a date means noon. One record has a time part and the other has none,
  // which is what the two date texts below depend on.
  c->SetValue(1, 0, Variant::FromDate(EncodeDate(2024, 3, 1) + 0.5));
  c->SetValue(0, 1, Variant(Currency::FromDouble(10.25)));
  c->SetValue(1, 1, Variant(Currency::FromDouble(2.5)));
  AddFooter(c.get(), 0, skMin);
  AddFooter(c.get(), 0, skMax);
  AddFooter(c.get(), 1, skSum);
  AddFooter(c.get(), 1, skAverage);
  TcxDataSummary* summary = c->GetSummary();
  // The minimum is 1 March at noon, so the text carries date and time; the maximum is 5 March
  // without a time part, so the date stands alone.
  EXPECT_EQ(summary->GetFooterSummaryText(0), "MIN=" + DateToStr(EncodeDate(2024, 3, 1)) + " " +
                                                  TimeToStr(EncodeDate(2024, 3, 1) + 0.5));
  EXPECT_EQ(summary->GetFooterSummaryText(1), "MAX=" + DateToStr(EncodeDate(2024, 3, 5)));
  // The sum of currency values stays a currency and does not turn into a plain floating-point
  // value; the currency format below goes with that.
  EXPECT_EQ(summary->GetFooterSummaryValue(2).GetType(), varCurrency);
  EXPECT_EQ(summary->GetFooterSummaryText(2), FormatFloat(CurrencyDisplayFormat(), 12.75));
  // The average is 12.75 / 2 = 6.375. It uses the same currency format as the sum but has "AVG="
  // in front.
  EXPECT_EQ(summary->GetFooterSummaryText(3), "AVG=" + FormatFloat(CurrencyDisplayFormat(), 6.375));
}

TEST(TcxDataSummary, PerItemPropertiesCreateAndRemoveItems) {
  TControllerPtr c = MakeTownController();
  TcxDataSummaryItems* footer = c->GetSummary()->GetFooterSummaryItems();
  // These setters address a summary item by column and position, not by its index in the list.
  // There is no item for this pair yet, so a kind other than skNone creates one.
  footer->SetItemKind(kLat, spFooter, skAverage);
  ASSERT_EQ(footer->GetCount(), 1);
  EXPECT_EQ(footer->GetItemKind(kLat, spFooter), skAverage);
  // Reading a pair that has no item answers with the default kind and creates nothing: the count
  // is still 1 before the item is removed below.
  EXPECT_EQ(footer->GetItemKind(kCity, spFooter), skNone);
  footer->SetItemFormat(kLat, spFooter, "0.0");
  EXPECT_EQ(footer->GetItemFormat(kLat, spFooter), "0.0");
  // Back to the defaults one property at a time: the item goes when all are default.
  footer->SetItemKind(kLat, spFooter, skNone);
  // The format "0.0" is still set, so the item must survive the return of the kind to its default.
  EXPECT_EQ(footer->GetCount(), 1);
  footer->SetItemFormat(kLat, spFooter, "");
  EXPECT_EQ(footer->GetCount(), 0);
  footer->SetItemFormat(kLat, spFooter, "");  // a default value makes no item
  EXPECT_EQ(footer->GetCount(), 0);
  // Index 7 names no column of this controller, and that is an error even for a mere read.
  EXPECT_THROW(footer->GetItemKind(7, spFooter), EcxInvalidDataControllerOperation);

  // At most one sorted group item.
  TcxDataSummaryItems* group = c->GetSummary()->GetDefaultGroupSummaryItems();
  group->SetItemSorted(kLat, spGroup, true);
  group->SetItemSorted(kCity, spGroup, true);
  EXPECT_FALSE(group->GetItemSorted(kLat, spGroup));
  EXPECT_TRUE(group->GetItemSorted(kCity, spGroup));
  // Marking the second column took the sorted flag from the first, but the first item stays in the
  // list although the flag was the only thing set on it.
  EXPECT_EQ(group->GetCount(), 2);
  EXPECT_EQ(c->GetSummary()->GetDefaultGroupSummaryItems()->GetSortedItem()->GetItemLink(), c->GetItem(kCity));
}

TEST(TcxDataSummary, SelectionOptions) {
  TControllerPtr c = MakeTownController();
  TcxDataSummary* summary = c->GetSummary();
  summary->SetOptions(TcxSummaryOptions{soSelectedRecords});
  // The two selection options exclude each other. When a set holds both, the one that was not set
  // before wins: with soSelectedRecords in force soMultipleSelectedRecords replaces it, and the
  // same call made again turns it back.
  summary->SetOptions(TcxSummaryOptions{soSelectedRecords, soMultipleSelectedRecords});
  EXPECT_EQ(summary->GetOptions(), (TcxSummaryOptions{soMultipleSelectedRecords}));
  summary->SetOptions(TcxSummaryOptions{soSelectedRecords, soMultipleSelectedRecords});
  EXPECT_EQ(summary->GetOptions(), (TcxSummaryOptions{soSelectedRecords}));

  AddFooter(c.get(), kLat, skCount);
  // Single selection: the focused record only.
  EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 0);
  c->ChangeFocusedRowIndex(3);
  EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 1);
  c->SetMultiSelect(true);
  // Both ends belong to the range: rows 2 to 6 are five records.
  c->SelectRows(2, 6);
  EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 5);
  // Several selected rows count only themselves, a single one lets every row count.
  summary->SetOptions(TcxSummaryOptions{soMultipleSelectedRecords});
  EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 5);
  // After this exactly one row is selected. Under soMultipleSelectedRecords that does not narrow
  // the summary, so all 14 records count; under soSelectedRecords it would be 1.
  c->ClearSelection();
  c->ChangeRowSelection(4, true);
  EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 14);
}

// The footer must be calculated again by the switch itself. The cleared multiple selection first
// brings the count to 0, so a footer left as it was would still show 0 at the end instead of 1.
TEST(TcxDataSummary, SwitchingMultiSelectionOffCountsTheFocusedRecordAgain) {
  TControllerPtr c = MakeTownController();
  TcxDataSummary* summary = c->GetSummary();
  summary->SetOptions(TcxSummaryOptions{soSelectedRecords});
  AddFooter(c.get(), kLat, skCount);
  c->ChangeFocusedRowIndex(3);
  c->SetMultiSelect(true);
  // Clearing the selection leaves nothing to count, whichever row has the focus: with multiple
  // selection on, the focus alone does not make a record selected.
  c->ClearSelection();
  EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 0);
  // Back to single selection: the focused row is the selection again, and the footer counts it.
  c->SetMultiSelect(false);
  EXPECT_EQ(c->GetSelectedCount(), 1);
  EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 1);
}

TEST(TcxDataSummary, EventsOfTheCalculation) {
  TControllerPtr c = MakeNumberController({1.0, 2.0, 3.0});
  struct Handlers {
    Integer AfterSummary = 0;
    std::vector<Integer> Records;
    // Called once per record before that record is added. It writes down the order of the records
    // and takes over the work for record 1 of a sum.
    void Summary(TcxDataSummaryItems*, const TcxSummaryEventArguments& arguments, TcxSummaryEventOutArguments& out) {
      Records.push_back(arguments.RecordIndex);
      // Record 1 is counted as 10 by the handler itself.
      if (arguments.RecordIndex == 1 && arguments.SummaryItem->GetKind() == skSum) {
        // The running value may still be Empty when no record has contributed yet, so it is read
        // as 0 in that case.
        out.SummaryValue = Variant((out.SummaryValue.IsEmpty() ? 0.0 : out.SummaryValue.AsDouble()) + 10.0);
        // Done tells the calculation to leave out its own step for this record, so the handler has
        // to raise the count as well as the value.
        ++out.CountValue;
        out.Done = true;
      }
    }
    void After(TcxDataSummary*) { ++AfterSummary; }
  } handlers;
  TcxDataSummary* summary = c->GetSummary();
  summary->SetOnAfterSummary(TcxAfterSummaryEvent(&handlers, &Handlers::After));
  summary->GetFooterSummaryItems()->SetOnSummary(TcxSummaryEvent(&handlers, &Handlers::Summary));
  // Both events are attached before the item is added, because adding it already runs the
  // calculation: the records are checked below before a value has been read.
  AddFooter(c.get(), 0, skSum);
  EXPECT_EQ(handlers.Records, (std::vector<Integer>{0, 1, 2}));
  // 1 + 10 + 3 = 14. If the record's own 2 were added as well, the sum would be 16.
  EXPECT_DOUBLE_EQ(summary->GetFooterSummaryValue(0).AsDouble(), 14.0);
  EXPECT_EQ(handlers.AfterSummary, 1);
  // Changes inside one lock calculate once.
  c->BeginUpdate();
  c->SetValue(0, 0, Variant(5.0));
  c->SetValue(2, 0, Variant(5.0));
  // The handler steps in only for skSum, so with skMax the values 5, 2, 5 are compared as they are
  // and give 5.
  summary->GetFooterSummaryItems()->GetSummaryItem(0)->SetKind(skMax);
  c->EndUpdate();
  // Two writes and a change of kind add one calculation to the first one, made when the outermost
  // lock ends.
  EXPECT_EQ(handlers.AfterSummary, 2);
  EXPECT_DOUBLE_EQ(summary->GetFooterSummaryValue(0).AsDouble(), 5.0);
  // A format change only relayouts.
  summary->GetFooterSummaryItems()->GetSummaryItem(0)->SetFormat("0");
  EXPECT_EQ(handlers.AfterSummary, 2);
}

// Items no handler sees are added up without going through the per-record event road: their
// values (type and bits) and counts are those the event road gives.
TEST(TcxDataSummary, SumsAndCountsWithoutAHandlerMatchTheEventRoad) {
  const std::optional<double> null;
  // The tables hold values for which a shortcut could differ from adding record by record: 0.1 and
  // 0.2 round, -0.0 has a sign that a start from 0.0 loses, and 1e308 + 1e308 overflows to
  // infinity, which stays infinity after 1e308 is taken away. Added in another order, the last
  // table could give 1e308.
  const std::vector<std::vector<std::optional<double>>> tables = {
      {10.5, null, 5.25, 0.1, 0.2},
      {null, 4.0, null, -0.0},
      {null, null},
      {-0.0},
      {},
      {1e308, 1e308, -1e308},
  };
  struct Kind {
    TcxSummaryKind kind;
    Boolean withField;
  };
  const Kind kinds[] = {{skSum, true}, {skAverage, true}, {skCount, true}, {skCount, false}};
  // An empty handler changes no result, but its presence is enough to send the calculation through
  // the events.
  struct PassThrough {
    void Summary(TcxDataSummaryItems*, const TcxSummaryEventArguments&, TcxSummaryEventOutArguments&) {}
  } pass;
  for (const auto& values : tables)
    for (const Kind& k : kinds)
      for (const Boolean nullIgnore : {false, true}) {
        SCOPED_TRACE(testing::Message() << values.size() << " values, kind " << int(k.kind) << (k.withField ? "" : " without field")
                                        << (nullIgnore ? ", nulls ignored" : ""));
        Variant results[2];
        // Slot 0 takes the result without a handler and slot 1 the one with it. Each run has its
        // own controller, so neither sees the state of the other.
        for (const Boolean handler : {false, true}) {
          TControllerPtr c = MakeNumberController(values);
          if (nullIgnore) c->GetSummary()->SetOptions(TcxSummaryOptions{soNullIgnore});
          if (handler) c->GetSummary()->GetFooterSummaryItems()->SetOnSummary(TcxSummaryEvent(&pass, &PassThrough::Summary));
          AddFooter(c.get(), k.withField ? 0 : -1, k.kind);
          results[handler ? 1 : 0] = c->GetSummary()->GetFooterSummaryValue(0);
        }
        ASSERT_EQ(results[0].GetType(), results[1].GetType());
        if (!results[0].IsNull()) {
          const double a = results[0].AsDouble(), b = results[1].AsDouble();
          // The bits are compared because a normal comparison takes 0.0 and -0.0 for equal, and
          // EXPECT_DOUBLE_EQ also lets the last digits differ.
          EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " " << b;
        }
      }
}

TEST(TcxDataSummary, GroupValuesPerLevelAndSummaryGroups) {
  TControllerPtr c = MakeTownController();
  TcxDataSummary* summary = c->GetSummary();
  // This list serves the grouping levels whose column is not linked to a summary group, here the
  // level of the towns.
  summary->GetDefaultGroupSummaryItems()->AddItem(c->GetItem(kLat), spGroup, skCount, "");
  // A summary group for the country level sums the latitudes instead.
  TcxDataSummaryGroup* group = summary->GetSummaryGroups()->Add();
  // The link ties the group to a column and not to a level, so the group applies at whichever
  // level that column is grouped.
  group->GetLinks()->Add()->SetItemLink(c->GetItem(kCountry));
  // The kind is skMax, so the value expected for a country below is the greatest latitude among
  // its towns.
  group->GetSummaryItems()->AddItem(c->GetItem(kLat), spGroup, skMax, "");
  c->GetGroups()->ChangeGroupIndex(kCountry, 0);
  c->GetGroups()->ChangeGroupIndex(kCity, 1);
  EXPECT_EQ(summary->GetGroupSummaryItems(0), group->GetSummaryItems());
  EXPECT_EQ(summary->GetGroupSummaryItems(1), summary->GetDefaultGroupSummaryItems());
  // There are two grouping levels, 0 and 1, so level 2 has no summary items.
  EXPECT_EQ(summary->GetGroupSummaryItems(2), nullptr);
  TcxDataSummaryItems* items;
  Variant values;
  // The call hands back the list that applies to the row's level together with an array holding
  // one value per summary item; element 0 belongs to the first item.
  ASSERT_TRUE(summary->GetGroupSummaryInfo(2, items, values));  // Россия
  EXPECT_EQ(items, group->GetSummaryItems());
  EXPECT_DOUBLE_EQ(values.GetElement(0).AsDouble(), 57.1855);
  // Opening row 2 puts the first town group of that country at row 3. That group is at level 1, so
  // its values come from the default list: a count of one record.
  c->GetGroups()->ChangeExpanding(2, true, false);
  ASSERT_TRUE(summary->GetGroupSummaryInfo(3, items, values));  // Абакан
  EXPECT_EQ(values.GetElement(0).AsInteger(), 1);
  // A link to the same item in a second group moves the item there.
  TcxDataSummaryGroup* second = summary->GetSummaryGroups()->Add();
  second->GetLinks()->Add()->SetItemLink(c->GetItem(kCountry));
  // A column can be linked in one summary group at a time. The first group loses its link without
  // being told, and level 0 changes over to the items of the second.
  EXPECT_EQ(group->GetLinks()->GetCount(), 0);
  EXPECT_EQ(summary->GetGroupSummaryItems(0), second->GetSummaryItems());
}

// An engine that reverses the order of the level-0 groups, and a controller that names it.
Integer gEngineSorts = 0;

// The engine object is made by the controller from a class reference, so a test has no instance to
// ask; the global counter tells how often Sort ran.
class TReversingEngine : public TcxSortingBySummaryEngine {
  ORV_CLASS(TReversingEngine, TcxSortingBySummaryEngine)
 public:
  explicit TReversingEngine(TcxCustomDataControllerInfo* info) : TcxSortingBySummaryEngine(info) {}
  // Reverses the order it finds, so A, B, C becomes C, B, A, and a second run over the same list
  // would bring back A, B, C. The result is therefore predictable only when the groups were put
  // into value order before each run.
  void Sort() override {
    ++gEngineSorts;
    TcxDataGroups* groups = GetDataControllerInfo()->GetDataGroups();
    std::vector<TcxDataGroupInfo> items;
    // The entries are copied out first, because SetItem overwrites the list that is being read.
    for (Integer i = groups->GetCount() - 1; i >= 0; --i) items.push_back(*groups->GetItem(i));
    for (Integer i = 0; i < groups->GetCount(); ++i) groups->SetItem(i, items[std::size_t(i)]);
    // The entries have changed places, so the indexes of the groups are brought up to date before
    // the rows are used again.
    groups->UpdateIndexes();
  }
};

class TEngineController : public TTestDataController {
  ORV_CLASS(TEngineController, TTestDataController)
 public:
  explicit TEngineController(TComponent* owner) : TTestDataController(owner) {}
  // The controller asks this method which engine to use, so naming another class here is all it
  // takes to change the order of the groups.
  TcxSortingBySummaryEngineClass GetSortingBySummaryEngineClass() override { return TReversingEngine::StaticClass(); }
};

TEST(TcxDataSummary, ASortedGroupItemLetsTheEngineOrderTheGroups) {
  std::unique_ptr<TEngineController, orv::FreeDeleter> c(new TEngineController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->SetRecordCount(3);
  c->SetValue(0, 0, Variant("A"));
  c->SetValue(1, 0, Variant("B"));
  c->SetValue(2, 0, Variant("C"));
  c->GetGroups()->ChangeGroupIndex(0, 0);
  // Set to zero after the grouping, so that just the runs brought about by the sorted summary item
  // are counted.
  gEngineSorts = 0;
  EXPECT_EQ(c->GetRowInfo(0).RecordIndex, 0);
  // One level, one record per group: reversing the list keeps every group whole.
  c->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(nullptr, spGroup, skCount, "")->SetSorted(true);
  EXPECT_GT(gEngineSorts, 0);
  EXPECT_EQ(c->GetRowCount(), 3);
  // The groups now stand C, B, A. A group row answers with the first record of its group, so row 0
  // gives record 2 and row 2 record 0.
  EXPECT_EQ(c->GetRowInfo(0).RecordIndex, 2);
  EXPECT_EQ(c->GetRowInfo(2).RecordIndex, 0);
  // Counting selected records turns the engine off.
  const Integer sorts = gEngineSorts;
  // The counter was remembered just before; a changed option normally calculates again, but here
  // no further run of the engine may follow.
  c->GetSummary()->SetOptions(TcxSummaryOptions{soSelectedRecords});
  EXPECT_EQ(gEngineSorts, sorts);
}

TEST(TcxDataSummary, RowsOfGroupsTheEngineOrderedStillShowTheirRecords) {
  std::unique_ptr<TEngineController, orv::FreeDeleter> c(new TEngineController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->SetRecordCount(4);
  const char* countries[] = {"A", "A", "B", "B"};
  for (Integer i = 0; i < 4; ++i) c->SetValue(i, 0, Variant(countries[i]));
  c->GetGroups()->ChangeGroupIndex(0, 0);
  c->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(nullptr, spGroup, skCount, "")->SetSorted(true);
  // The engine put the group B first.
  c->GetGroups()->ChangeExpanding(0, true, false);
  // Group rows give the first record of their group: 2 is the row of the open group B, then come
  // its records 2 and 3, and 0 is the row of the closed group A.
  ASSERT_EQ(RowRecords(c.get()), (std::vector<Integer>{2, 2, 3, 0}));
  c->SetMultiSelect(true);
  // The focus goes to record 2 and the selection to record 3, two different rows, so that each can
  // be checked by itself after the rebuild.
  c->ChangeFocusedRowIndex(1);
  c->ChangeRowSelection(2, true);
  EXPECT_EQ(c->GetRowIndexByRecordIndex(3, false), 2);

  // The rows are made anew, and the engine orders the groups again: the focused and the selected
  // towns keep their rows.
  c->Refresh();
  EXPECT_EQ(RowRecords(c.get()), (std::vector<Integer>{2, 2, 3, 0}));
  EXPECT_EQ(c->GetFocusedRowIndex(), 1);
  EXPECT_EQ(c->GetFocusedRecordIndex(), 2);
  EXPECT_TRUE(c->IsRowSelected(2));
  EXPECT_EQ(c->GetRowIndexByRecordIndex(3, false), 2);
  // With true the lookup may open a closed group. The rows are then B, 2, 3, A, 0, which puts
  // record 0 at row 4; with false, as used above, no group is opened.
  EXPECT_EQ(c->GetRowIndexByRecordIndex(0, true), 4) << "the group A opens for its first town";
}

TEST(TcxDataSummary, ASelectedGroupRowStaysSelectedWhenTheEngineOrdersTheRebuiltGroups) {
  std::unique_ptr<TEngineController, orv::FreeDeleter> c(new TEngineController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->SetRecordCount(4);
  const char* countries[] = {"A", "A", "B", "B"};
  for (Integer i = 0; i < 4; ++i) c->SetValue(i, 0, Variant(countries[i]));
  c->GetGroups()->ChangeGroupIndex(0, 0);
  c->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(nullptr, spGroup, skCount, "")->SetSorted(true);
  c->SetMultiSelect(true);
  // The engine put the group B first; its row is selected.
  ASSERT_EQ(c->GetRowInfo(0).RecordIndex, 2);
  c->ChangeRowSelection(0, true);

  // The groups are built anew in their value order (A, B), then the engine turns them round:
  // the selection stays on the group B, not on whichever group took its place in the list.
  c->Refresh();
  // Record 2 at row 0 shows that the engine ran again; without it the group A with record 0 would
  // be there and the checks of the selection would mean nothing.
  ASSERT_EQ(c->GetRowInfo(0).RecordIndex, 2);
  EXPECT_TRUE(c->IsRowSelected(0));
  EXPECT_FALSE(c->IsRowSelected(1));
  EXPECT_EQ(c->GetSelectedCount(), 1);
}

// Orders the groups of a one-level grouping by their values, the greatest first: the same order
// however often it runs.
class TDescendingEngine : public TcxSortingBySummaryEngine {
  ORV_CLASS(TDescendingEngine, TcxSortingBySummaryEngine)
 public:
  explicit TDescendingEngine(TcxCustomDataControllerInfo* info) : TcxSortingBySummaryEngine(info) {}
  // The order depends on the values alone, so a run over groups already sorted leaves them in
  // place. Reversing would not do here, since the test below sorts again without building the
  // groups anew.
  void Sort() override {
    TcxDataGroups* groups = GetDataControllerInfo()->GetDataGroups();
    std::vector<TcxDataGroupInfo> items;
    for (Integer i = 0; i < groups->GetCount(); ++i) items.push_back(*groups->GetItem(i));
    std::stable_sort(items.begin(), items.end(), [](const TcxDataGroupInfo& a, const TcxDataGroupInfo& b) {
      // Greater than zero puts the larger value first and returns false for equal ones, as the
      // sort requires of its comparison.
      return CompareVariants(a.GroupingValue, b.GroupingValue) > 0;
    });
    for (Integer i = 0; i < groups->GetCount(); ++i) groups->SetItem(i, items[std::size_t(i)]);
    groups->UpdateIndexes();
  }
};

// Besides naming the engine, this controller collects the class names of the update notices, from
// which the test can tell a mere resort from a rebuild of the groups.
class TDescendingEngineController : public TTestDataController {
  ORV_CLASS(TDescendingEngineController, TTestDataController)
 public:
  explicit TDescendingEngineController(TComponent* owner) : TTestDataController(owner) {}
  TcxSortingBySummaryEngineClass GetSortingBySummaryEngineClass() override {
    return TDescendingEngine::StaticClass();
  }
  std::vector<std::string> Notices;
  void Notice(TcxUpdateControlInfo* info) { Notices.push_back(info->ClassName()); }
};

TEST(TcxDataSummary, AnotherSortingBySummaryItemResortsTheGroupsItSortsWithoutRebuildingThem) {
  std::unique_ptr<TDescendingEngineController, orv::FreeDeleter> c(new TDescendingEngineController(nullptr));
  c->AddTestItem(TcxStringValueType::StaticClass());
  c->AddTestItem(TcxIntegerValueType::StaticClass());
  c->SetOptions(TcxDataControllerOptions{});  // no saved expanding: a rebuild collapses every group
  c->SetRecordCount(4);
  const char* countries[] = {"A", "A", "B", "B"};
  for (Integer i = 0; i < 4; ++i) {
    c->SetValue(i, 0, Variant(countries[i]));
    // The numbers give the controller a second column, whose index 1 is later named as the
    // sorting-by-summary item.
    c->SetValue(i, 1, Variant(int(i)));
  }
  c->GetGroups()->ChangeGroupIndex(0, 0);
  c->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(nullptr, spGroup, skCount, "")->SetSorted(true);
  // Both groups open, the group B first.
  c->GetGroups()->ChangeExpanding(1, true, false);
  // The lower row is opened first on purpose: opening row 0 first would push the group A from row
  // 1 down to row 3.
  c->GetGroups()->ChangeExpanding(0, true, false);
  ASSERT_EQ(RowRecords(c.get()), (std::vector<Integer>{2, 2, 3, 0, 0, 1}));
  c->ChangeFocusedRowIndex(1);

  // Attached after the preparation, so the notices hold just what the new sorting item and the
  // change of focus cause.
  c->SetOnUpdateControl(TcxUpdateControlEvent(c.get(), &TDescendingEngineController::Notice));
  c->SetSortingBySummaryItemIndex(1);
  // The next rebuild of the rows (a click on another town) resorts, and the engine orders the
  // groups again; the groups stay as they are, both open.
  c->ChangeFocusedRowIndex(2);
  // Expanding is not saved here, so groups built anew would be closed and the list would be 2, 0.
  // Six rows mean the existing groups were kept.
  EXPECT_EQ(RowRecords(c.get()), (std::vector<Integer>{2, 2, 3, 0, 0, 1}));
  EXPECT_EQ(c->GetFocusedRecordIndex(), 3);
  EXPECT_EQ(std::count(c->Notices.begin(), c->Notices.end(), std::string("TcxGroupingChangingInfo")), 0);
  EXPECT_EQ(std::count(c->Notices.begin(), c->Notices.end(), std::string("TcxDataChangedInfo")), 0);
}

// Gives the form writer and reader a component to work on: it owns a controller with three records
// and publishes that controller's summary as its property.
class TSummaryHost : public TComponent {
  ORV_CLASS(TSummaryHost, TComponent)
 public:
  explicit TSummaryHost(TComponent* owner) : TComponent(owner), FController(MakeNumberController({1.0, 2.0, 4.0})) {}
  TcxDataSummary* GetSummary() { return FController->GetSummary(); }

 private:
  TControllerPtr FController;
};

// The property has a getter and no setter, so reading a description fills the summary object the
// host already has instead of replacing it.
ORV_PUBLISH(TSummaryHost) { p.Property("Summary", &TSummaryHost::GetSummary); }

TEST(TcxDataSummary, FormDescriptionRoundTrip) {
  std::unique_ptr<TSummaryHost, orv::FreeDeleter> source(new TSummaryHost(nullptr));
  // The source alone gets a name, so the final comparison of the texts also needs the name to be
  // read back.
  source->SetName("Host");
  TcxDataSummary* summary = source->GetSummary();
  summary->GetFooterSummaryItems()->AddItem(nullptr, spFooter, skCount, "0 шт."_a);
  // An item in the group list may have the footer position; it must be written out, or it would
  // not come back as spFooter below.
  summary->GetDefaultGroupSummaryItems()->AddItem(nullptr, spFooter, skAverage, "");
  summary->SetOptions(TcxSummaryOptions{soNullIgnore});
  const std::string text = orv::WriteComponentToText(source.get());
  EXPECT_NE(text.find("Kind = skCount"), std::string::npos) << text;
  EXPECT_NE(text.find("Position = spFooter"), std::string::npos) << text;
  EXPECT_NE(text.find("Summary.Options = [soNullIgnore]"), std::string::npos) << text;
  EXPECT_EQ(text.find("Format = ''"), std::string::npos) << text;  // defaults are not stored

  std::unique_ptr<TSummaryHost, orv::FreeDeleter> target(new TSummaryHost(nullptr));
  orv::ReadComponentFromText(target.get(), text);
  TcxDataSummary* read = target->GetSummary();
  ASSERT_EQ(read->GetFooterSummaryItems()->GetCount(), 1);
  EXPECT_EQ(read->GetFooterSummaryItems()->GetSummaryItem(0)->GetFormat(), "0 шт."_a);
  EXPECT_EQ(read->GetDefaultGroupSummaryItems()->GetSummaryItem(0)->GetPosition(), spFooter);
  EXPECT_EQ(read->GetOptions(), TcxSummaryOptions{soNullIgnore});
  // Writing the target again and getting the same text also covers the properties that are not
  // checked one by one.
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);
}

}  // namespace

