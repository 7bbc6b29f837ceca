// The table view's model: items over the controller's fields, lazily made records over its rows,
// the data, record and focused-record changes, selection and focus, clipboard copy, layout
// storage and form descriptions, options and styles.
#include <gtest/gtest.h>

#include <vector>

#include "components/editors/cxTextEdit.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridStrs.h"
#include "components/grid/cxGridTableView.h"
#include "components/grid/tests/GridTableFixture.h"
#include "platform/controls/Clipbrd.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"

namespace grid_test {

// Default and Stored decide what a form description leaves out: a MinWidth of 20 or a SortIndex of
// -1 is not written, and SortOrder and Width are written only when the item itself says they are
// its own. The two form description tests below depend on this.
ORV_PUBLISH(TTestColumn) {
  using T = TTestColumn;
  p.Property("MinWidth", &T::GetMinWidth, &T::SetMinWidth).Default(20);
  p.Property("SortIndex", &T::GetSortIndex, &T::SetSortIndex).Default(-1);
  p.Property("SortOrder", &T::GetSortOrder, &T::SetSortOrder).Stored([](T* c) { return c->IsSortOrderStored(); });
  p.Property("Width", &T::GetWidth, &T::SetWidth).Stored([](T* c) { return c->IsWidthStored(); });
}
// No properties of its own are added, so the descriptions written below carry what the base view
// publishes and the items it owns.
ORV_PUBLISH(TTestTableView) {}

namespace {

using TableViewTest = GridTableFixture;

// The three items stand in the order Country, Town, Id with IDs 0, 1 and 2. The blocks share one
// view, so each starts from the state the last one left: by the hiding step the order is Country,
// Id, Town.
TEST_F(TableViewTest, ItemsTakeIndexesIdsAndVisibilityFromTheView) {
  EXPECT_EQ(View->GetItemCount(), 3);
  EXPECT_EQ(DC()->GetItemCount(), 3);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(View->GetItem(i)->GetIndex(), i);
    EXPECT_EQ(View->GetItem(i)->GetID(), i);
    EXPECT_EQ(View->GetItem(i)->GetVisibleIndex(), i);
    EXPECT_TRUE(View->GetItem(i)->GetVisible());
    // The controller holds the view's item objects themselves as its fields, in the same order.
    // That is why an item's index serves as a field index in GetValue and SetValue throughout
    // these tests.
    EXPECT_EQ(DC()->GetItem(i), View->GetItem(i));
  }
  EXPECT_EQ(Town->GetWidth(), 64);
  EXPECT_EQ(Town->GetMinWidth(), 20);
  EXPECT_EQ(View->GetFilterableItemCount(), 3);

  // An item outside a view.
  Owned<TTestColumn> loose(new TTestColumn(nullptr));
  // With no view to take a place in, the item reports itself hidden and at index -1 instead of
  // failing.
  EXPECT_FALSE(loose->GetVisible());
  EXPECT_EQ(loose->GetIndex(), -1);

  // Width never below the minimum; a raised minimum raises the width.
  Town->SetWidth(5);
  // The minimum is still 20 here, so the 5 is raised to 20 rather than refused.
  EXPECT_EQ(Town->GetWidth(), 20);
  Town->SetMinWidth(90);
  EXPECT_EQ(Town->GetWidth(), 90);
  // A negative minimum is taken as 0.
  Town->SetMinWidth(-3);
  EXPECT_EQ(Town->GetMinWidth(), 0);

  // Moving clamps and moves the controller's fields with the item.
  DC()->SetRecordCount(1);
  // The value goes into field 1, Town's place before the move. Reading it back from field 2
  // afterwards shows that the stored data travelled with the item and did not stay behind under
  // Id.
  DC()->SetValue(0, 1, Variant("Париж"_a));
  // 99 lies past the end and becomes the last index, 2. Id slides from 2 to 1 to close the gap.
  View->ChangeItemIndex(Town, 99);
  EXPECT_EQ(Town->GetIndex(), 2);
  EXPECT_EQ(Id->GetIndex(), 1);
  EXPECT_EQ(Town->GetVisibleIndex(), 2);
  EXPECT_EQ(VarToStr(DC()->GetValue(0, 2)), "Париж"_a);

  // Hiding leaves the visible list; the most recent ID is given back.
  Id->SetVisible(false);
  // A hidden item still counts as an item and keeps its index; it only loses its place among the
  // visible ones, which is reported as -1.
  EXPECT_EQ(View->GetVisibleItemCount(), 2);
  EXPECT_EQ(Id->GetVisibleIndex(), -1);
  // IDs 0 to 2 are in use, so the new item takes 3. Freeing the holder of the latest ID steps the
  // counter back, and the next item gets 3 again, not 4.
  TcxCustomGridTableItem* extra = View->CreateItem();
  EXPECT_EQ(extra->GetID(), 3);
  extra->Free();
  EXPECT_EQ(View->CreateItem()->GetID(), 3);
  EXPECT_EQ(View->FindItemByID(3)->GetIndex(), 3);
}

// Counting records costs no objects: the count comes from the controller's rows, and a record
// object is made the first time its index is asked for, then kept until a data change drops it.
TEST_F(TableViewTest, RecordsOfAThousandRowsAreMadeOnlyWhenAskedFor) {
  FillNumbered(1000);
  EXPECT_EQ(Data()->GetRecordCount(), 1000);
  EXPECT_EQ(Data()->CreatedRecordCount(), 0);

  TcxCustomGridRecord* record = Data()->RecordAt(500);
  EXPECT_EQ(Data()->CreatedRecordCount(), 1);
  // The second request returns the same object, so pointers may be compared as long as no data
  // change comes between.
  EXPECT_EQ(Data()->RecordAt(500), record);
  EXPECT_TRUE(record->InheritsFrom(TTestDataRow::StaticClass()));
  EXPECT_EQ(record->GetIndex(), 500);
  EXPECT_EQ(record->GetRecordIndex(), 500);
  EXPECT_EQ(record->GetDisplayTexts(1), "Town500");
  EXPECT_EQ(record->GetDisplayTexts(0), "Франция"_a);
  EXPECT_EQ(record->GetValues(2).AsInteger(), 500);
  EXPECT_EQ(record->GetValueCount(), 3);
  EXPECT_FALSE(record->GetExpandable());
  EXPECT_TRUE(Data()->RecordAt(999)->IsLast());
  EXPECT_TRUE(Data()->RecordAt(0)->IsFirst());
  // The checked access answers null for an index outside 0 to 999, at both ends, so a caller may
  // pass an index it has not tested.
  EXPECT_EQ(Data()->CheckedRecordAt(1000), nullptr);
  EXPECT_EQ(Data()->CheckedRecordAt(-1), nullptr);
  EXPECT_EQ(Data()->RecordOfKind(5, 0), nullptr);
  EXPECT_EQ(Data()->RecordOfDataRecord(42)->GetIndex(), 42);

  // Values written through a record reach the controller.
  record->SetValue(1, Variant("Лион"_a));
  EXPECT_EQ(VarToStr(DC()->GetValue(500, 1)), "Лион"_a);

  // Focus and selection live in the controller and survive record recreation.
  record = Data()->RecordAt(500);
  // The record was fetched again after the write above because data changes can drop record
  // objects, as the two-row change below does. Setting the focus on the record passes its index on
  // to the controller.
  record->SetFocused(true);
  EXPECT_EQ(DC()->GetFocusedRowIndex(), 500);
  EXPECT_TRUE(Data()->RecordAt(500)->GetFocused());
  EXPECT_EQ(View->GetTableController()->GetFocusedRecord(), Data()->RecordAt(500));
  // Multi-selection has to be on before a record can be selected; the end of this test shows the
  // same call having no effect without it.
  View->GetTableOptionsSelection()->SetMultiSelect(true);
  Data()->RecordAt(7)->SetSelected(true);
  EXPECT_TRUE(DC()->IsRowSelected(7));
  // A change of two records' values makes new record objects.
  DC()->BeginUpdate();
  // Both writes sit inside one controller update, so the view learns of them together when the
  // update ends.
  DC()->SetValue(3, 1, Variant("X"));
  DC()->SetValue(4, 1, Variant("Y"));
  DC()->EndUpdate();
  // The cache is empty now, records 7 and 500 included. The next two lines make new objects for
  // them, which can know of their selection and focus only from the controller.
  EXPECT_EQ(Data()->CreatedRecordCount(), 0);
  EXPECT_TRUE(Data()->RecordAt(7)->GetSelected());
  EXPECT_TRUE(Data()->RecordAt(500)->GetFocused());
  // Taking the focus off the focused record leaves no focused row, index -1, rather than moving to
  // a neighbour.
  Data()->RecordAt(500)->SetFocused(false);
  EXPECT_EQ(DC()->GetFocusedRowIndex(), -1);

  // Without multi-selection a record's selection is left alone.
  View->GetTableOptionsSelection()->SetMultiSelect(false);
  // The request is dropped silently: no error, and row 8 stays unselected.
  Data()->RecordAt(8)->SetSelected(true);
  EXPECT_FALSE(DC()->IsRowSelected(8));
}

// Ten rows over two countries give two collapsed group rows. Expanding the first puts its five
// rows at 1 to 5 and pushes the second group to 6, hence 7 records; the later indexes follow from
// this.
TEST_F(TableViewTest, GroupRowsExpandAndCollapseThroughTheController) {
  FillNumbered(10);
  Country->SetGroupIndex(0);
  EXPECT_EQ(View->GetGroupedItemCount(), 1);
  EXPECT_EQ(View->GetGroupedItem(0), Country);
  ASSERT_EQ(Data()->GetRecordCount(), 2);
  TcxCustomGridRecord* group = Data()->RecordAt(0);
  EXPECT_TRUE(group->GetExpandable());
  EXPECT_FALSE(group->GetExpanded());
  EXPECT_FALSE(group->GetIsData());
  group->SetExpanded(true);
  EXPECT_EQ(Data()->GetRecordCount(), 7);
  TcxCustomGridRecord* child = Data()->RecordAt(5);
  EXPECT_EQ(child->GetLevel(), 1);
  EXPECT_EQ(child->GetParentRecord(), Data()->RecordAt(0));
  // Row 5 is the last child of its group, so one parent level ends with it; row 4 has a sibling
  // after it and ends none.
  EXPECT_EQ(child->LastParentRecordCount(), 1);
  EXPECT_EQ(Data()->RecordAt(4)->LastParentRecordCount(), 0);
  // Numeric-keypad minus collapses the focused group row and is consumed.
  Word key = VK_SUBTRACT;
  // The key is passed by reference and comes back as 0, which tells the caller that it was handled
  // and must not be processed further.
  Data()->RecordAt(0)->KeyDown(key, TShiftState());
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Data()->GetRecordCount(), 2);
  // The walk visits the rows counted at its start: the second group has moved past them.
  Data()->ExpandAll(false);
  // The count is 2 when the walk starts. Opening row 0 brings its children to 1 to 5, so the
  // walk's second stop is a child, and the second group, now at 6, stays closed: 2 + 5 = 7, where
  // full expansion would give 12.
  EXPECT_EQ(Data()->GetRecordCount(), 7);
  Data()->CollapseAll(false);
  EXPECT_EQ(Data()->GetRecordCount(), 2);
}

// A table view of any kind orders its groups by a group summary marked sorted, not by the
// grouping value: here countries by their number of towns.
TEST_F(TableViewTest, GroupsOrderByTheirSortedSummary) {
  const AnsiString france = "Франция"_a;
  const AnsiString russia = "Россия"_a;
  const AnsiString germany = "Германия"_a;
  // The town counts all differ, France 1, Germany 2 and Russia 3, so ordering by count leaves no
  // ties. It also differs from the order of the names, which puts Germany first and France last.
  Fill({{france, "Paris", 1}, {russia, "Moscow", 2}, {germany, "Berlin", 3}, {russia, "Omsk", 4},
        {germany, "Bonn", 5}, {russia, "Tver", 6}});
  Country->SetGroupIndex(0);
  // The groups are never expanded here, so the rows the controller shows are the group rows alone
  // and their texts give the group order directly.
  auto groups = [&] {
    std::vector<AnsiString> texts;
    for (Integer i = 0; i < Data()->GetRecordCount(); ++i) texts.push_back(Data()->RecordAt(i)->GetDisplayTexts(0));
    return texts;
  };
  ASSERT_EQ(groups(), (std::vector<AnsiString>{germany, russia, france}));
  // Marking the count as sorted reorders the groups at once: 1, 2, 3 towns.
  DC()->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(Town, spGroup, skCount, "")->SetSorted(true);
  EXPECT_EQ(groups(), (std::vector<AnsiString>{france, germany, russia}));
  // The grouping column still gives the direction. Descending now turns the counts round to 3, 2,
  // 1 and not the country names.
  Country->SetSortOrder(soDescending);
  EXPECT_EQ(groups(), (std::vector<AnsiString>{russia, germany, france}));
}

TEST_F(TableViewTest, ABurstOfDataNoticesInsideTheGridLockLaysOutOnce) {
  Show();
  FillNumbered(20);
  int layouts = 0;
  std::vector<TcxCustomGridView*> layoutViews;
  // The handler counts the finished layouts; the assertions below rest on this number.
  auto onLayout = [&](TcxCustomGrid*, TcxCustomGridView* view) {
    ++layouts;
    layoutViews.push_back(view);
  };
  // The lambda stays a local variable and captures others by reference, so the handler may be
  // called only while this test's locals are alive.
  Grid->SetOnLayoutChanged(TcxGridLayoutChangedEvent::Callable(onLayout));
  // Sorted by the towns: a new town may move its record.
  Town->SetSortOrder(soAscending);
  // What the fill and the sorting left pending runs here, and the counter goes back to 0
  // afterwards, so that only the burst is counted.
  Run();
  layouts = 0;
  // One record must exist before the loop; otherwise the check for 0 made records would hold in
  // the first pass without anything having been dropped. The call at the end of the loop body does
  // the same for the next pass.
  Data()->RecordAt(3);
  Grid->BeginUpdate();
  for (Integer i = 0; i < 10; ++i) {
    DC()->SetValue(i, 1, Variant("T" + IntToStr(i)));
    // The data change ran at once: the records are new, the view's size change waits.
    EXPECT_EQ(Data()->CreatedRecordCount(), 0);
    Data()->RecordAt(i);
  }
  DC()->SetRecordCount(25);
  // The row count is up to date inside the lock; only the layout waits.
  EXPECT_EQ(Data()->GetRecordCount(), 25);
  EXPECT_EQ(layouts, 0);
  // Ten value changes and one change of the row count have gathered by now, and releasing the lock
  // answers all eleven with a single layout.
  Grid->EndUpdate();
  EXPECT_EQ(layouts, 1);
  // Without the lock every notice lays out.
  DC()->SetValue(0, 1, Variant("A"));
  DC()->SetValue(1, 1, Variant("B"));
  // One layout from the lock's release and one for each of the two writes make 3.
  EXPECT_EQ(layouts, 3);
}

TEST_F(TableViewTest, AFocusMoveRepaintsTheTwoRecordsAndTellsTheListeners) {
  FillNumbered(10);
  std::vector<std::pair<Integer, Integer>> moves;
  // Either record may be null, when there was no focus before or is none after; -1 stands for that
  // in the list.
  auto onFocus = [&](TcxCustomGridTableView*, TcxCustomGridRecord* prev, TcxCustomGridRecord* focused, Boolean) {
    moves.emplace_back(prev ? prev->GetIndex() : -1, focused ? focused->GetIndex() : -1);
  };
  View->SetOnFocusedRecordChanged(TcxGridFocusedRecordChangedEvent::Callable(onFocus));
  View->GetTableController()->SetFocusedRecordIndex(3);
  // The first move has made its own repaints. Clearing them leaves the map with what the move from
  // 3 to 7 causes: one repaint for each of the two records and none for the others.
  RecordInvalidations().clear();
  View->GetTableController()->SetFocusedRecordIndex(7);
  EXPECT_EQ(RecordInvalidations(), (std::map<Integer, int>{{3, 1}, {7, 1}}));
  // The first pair starts from -1 because nothing was focused before record 3.
  EXPECT_EQ(moves, (std::vector<std::pair<Integer, Integer>>{{-1, 3}, {3, 7}}));

  // Two repaints of one record while the grid is locked collapse into one; a size change
  // queued with them absorbs both.
  TcxCustomGridRecord* record = Data()->RecordAt(2);
  // The changes are built by hand to ask them about each other without queuing them. a and b both
  // mean the whole of record 2, as their item is null; c names Town and so means one cell.
  TcxGridRecordChange a(View, nullptr, 2, record), b(View, nullptr, 2, record), c(View, Town, 2, record);
  TcxGridSizeChange size(View);
  TcxGridDataChange data(View);
  EXPECT_TRUE(a.IsSameAs(&b));
  // The same record is not enough: a cell's repaint does not stand for the whole record's, so
  // neither may be dropped as a duplicate of the other.
  EXPECT_FALSE(a.IsSameAs(&c));
  // A covered change can be left out, because the wider one repaints the record anyway. The
  // coverage runs upwards: record, then size, then data.
  EXPECT_TRUE(a.IsCoveredBy(&size));
  EXPECT_TRUE(a.IsCoveredBy(&data));
  // A data change has to run at once, even under the grid lock, since record objects would
  // otherwise go on describing old rows. The burst test above sees the effect as a record count of
  // 0 inside the lock.
  EXPECT_FALSE(data.CanBeQueued());
  EXPECT_TRUE(size.IsCoveredBy(&data));
}

TEST_F(TableViewTest, ARecordHitTestStaysValidWhenRecordsAreRemade) {
  FillNumbered(5);
  auto* hitTest = TcxCustomGridHitTest::InstanceOf<TcxGridRecordHitTest>(TPoint{1, 2});
  // The hit test is set before the data change and read after it, as happens when a hit is kept
  // while the rows change.
  hitTest->SetHitRecord(Data()->RecordAt(4));
  DC()->SetValue(0, 1, Variant("Z"));
  ASSERT_NE(hitTest->HitRecord(), nullptr);
  EXPECT_EQ(hitTest->HitRecord()->GetIndex(), 4);
  // The answer is the record object that stands at index 4 now, not a pointer remembered from the
  // time of the hit.
  EXPECT_EQ(hitTest->HitRecord(), Data()->RecordAt(4));
  hitTest->SetHitRecord(nullptr);
  EXPECT_EQ(hitTest->HitRecord(), nullptr);
  // Without a record the index reads -1, so no hit can be told from a hit on record 0.
  EXPECT_EQ(hitTest->GetGridRecordIndex(), -1);
}

// Programs can tell hit areas apart by these numbers, so a class must keep its number and no two
// may share one. A new class needs a line of its own in the table.
TEST(GridHitTestCodes, EveryClassAnswersItsCodeCursorAndRecordArea) {
  struct Case {
    TcxCustomGridHitTest* HitTest;
    Integer Code;
  };
  // The class reference picks the kind of hit test. The point stays at its default because neither
  // code, cursor nor record area is asked for by position.
  auto get = [](TClass c) { return TcxCustomGridHitTest::Instance(c, TPoint()); };
  const Case cases[] = {
      {get(TcxGridDetailsSiteTabHitTest::StaticClass()), 50},
      {get(TcxGridFilterHitTest::StaticClass()), 101},
      {get(TcxGridFilterActivateButtonHitTest::StaticClass()), 102},
      {get(TcxGridFilterCloseButtonHitTest::StaticClass()), 103},
      {get(TcxGridFilterDropDownButtonHitTest::StaticClass()), 104},
      {get(TcxGridFilterCustomizeButtonHitTest::StaticClass()), 105},
      {get(TcxGridRecordHitTest::StaticClass()), 106},
      {get(TcxGridRecordCellHitTest::StaticClass()), 107},
      {get(TcxGridExpandButtonHitTest::StaticClass()), 108},
      {get(TcxGridGroupByBoxHitTest::StaticClass()), 201},
      {get(TcxGridColumnHeaderHitTest::StaticClass()), 202},
      {get(TcxGridColumnHeaderHorzSizingEdgeHitTest::StaticClass()), 203},
      {get(TcxGridColumnHeaderFilterButtonHitTest::StaticClass()), 204},
      {get(TcxGridFooterHitTest::StaticClass()), 205},
      {get(TcxGridFooterCellHitTest::StaticClass()), 206},
      {get(TcxGridGroupFooterHitTest::StaticClass()), 207},
      {get(TcxGridGroupFooterCellHitTest::StaticClass()), 208},
      {get(TcxGridRowIndicatorHitTest::StaticClass()), 209},
      {get(TcxGridRowSizingEdgeHitTest::StaticClass()), 210},
      {get(TcxGridIndicatorHitTest::StaticClass()), 211},
      {get(TcxGridIndicatorHeaderHitTest::StaticClass()), 212},
      {get(TcxGridRowLevelIndentHitTest::StaticClass()), 213},
      {get(TcxGridHeaderHitTest::StaticClass()), 214},
      {get(TcxGridGroupSummaryHitTest::StaticClass()), 215},
      {get(TcxGridPreviewHitTest::StaticClass()), 231},
  };
  // The class name goes into the message, since the number alone would not show which line of the
  // table failed.
  for (const Case& c : cases) EXPECT_EQ(c.HitTest->GetHitTestCode(), c.Code) << c.HitTest->ClassName();
  EXPECT_EQ(get(TcxGridColumnHeaderHorzSizingEdgeHitTest::StaticClass())->Cursor(), crcxGridHorzSize);
  EXPECT_EQ(get(TcxGridRowSizingEdgeHitTest::StaticClass())->Cursor(), crcxGridVertSize);
  auto* indicator = static_cast<TcxGridRowIndicatorHitTest*>(get(TcxGridRowIndicatorHitTest::StaticClass()));
  // The flag is set both ways explicitly, so the result does not hang on what the instance held
  // before. The row-selecting cursor appears only where several rows can be selected.
  indicator->SetMultiSelect(false);
  EXPECT_EQ(indicator->Cursor(), crDefault);
  indicator->SetMultiSelect(true);
  EXPECT_EQ(indicator->Cursor(), crcxGridSelectRow);
  // The expand button and the level indent are record hit tests too, and can name a record, but
  // they do not count as its area; a cell does. Code that treats any record hit as a hit on the
  // record's content has to ask IsRecordArea.
  EXPECT_FALSE(static_cast<TcxGridRecordHitTest*>(get(TcxGridExpandButtonHitTest::StaticClass()))->IsRecordArea());
  EXPECT_FALSE(static_cast<TcxGridRecordHitTest*>(get(TcxGridRowLevelIndentHitTest::StaticClass()))->IsRecordArea());
  EXPECT_TRUE(static_cast<TcxGridRecordHitTest*>(get(TcxGridRecordCellHitTest::StaticClass()))->IsRecordArea());
}

TEST_F(TableViewTest, CopyPutsCaptionsAndRowsOnTheClipboardAsTabSeparatedText) {
  Id->SetVisible(false);  // hidden columns are not copied
  Fill({{"Россия"_a, "Москва"_a, 1}, {"Франция"_a, "Париж"_a, 2}});
  // True asks for all rows; false, used further down, asks for the selected ones.
  View->CopyToClipboard(true);
  // Lines are parted by a carriage return and line feed, and none follows the last line.
  EXPECT_EQ(Clipboard()->GetAsText(), "Страна\tГород\r\nРоссия\tМосква\r\nФранция\tПариж"_a);

  View->GetTableOptionsBehavior()->SetCopyCaptionsToClipboard(false);
  // Multi-selection comes first so that row 1 can be selected by itself. With captions off, the
  // copy is then that one line.
  View->GetTableOptionsSelection()->SetMultiSelect(true);
  DC()->ChangeRowSelection(1, true);
  EXPECT_EQ(View->GetCopyText(false), "Франция\tПариж"_a);

  // A group row gives one value on its line.
  View->GetTableOptionsBehavior()->SetCopyCaptionsToClipboard(true);
  Country->SetGroupIndex(0);
  // The copy follows the rows as shown, so the groups have to be open for their data rows to
  // appear in it.
  DC()->GetGroups()->FullExpand();
  // Five lines: the captions, then each group row followed by its one data row. Country stays
  // among the copied columns although it is grouped, so data rows still begin with it.
  EXPECT_EQ(View->GetCopyText(true), "Страна\tГород\r\nРоссия\r\nРоссия\tМосква\r\nФранция\r\nФранция\tПариж"_a);

  // No rows: the caption line alone.
  DC()->SetRecordCount(0);
  EXPECT_EQ(View->GetCopyText(true), "Страна\tГород"_a);
  // The grid lock taken for the copy is released.
  EXPECT_FALSE(Grid->IsUpdateLocked());
}

// The stored values of a view and its items, as a layout storage keeps them.
std::map<AnsiString, Variant> StoreLayout(TcxCustomGridTableView* view) {
  // One flat map holds both levels. The view's own values go under their bare names and an item's
  // under its object name, a dot and the property name; RestoreLayout splits at that dot.
  std::map<AnsiString, Variant> values;
  TStringList names;
  view->GetStoredProperties(&names);
  // Indexing the map creates the entry first, and the getter then fills it through the reference.
  // A name is listed even if its value turns out empty.
  for (Integer i = 0; i < names.GetCount(); ++i) view->GetStoredPropertyValue(names.Get(i), values[names.Get(i)]);
  for (Integer j = 0; j < view->GetItemCount(); ++j) {
    TcxCustomGridTableItem* item = view->GetItem(j);
    TStringList itemNames;
    item->GetStoredProperties(&itemNames);
    for (Integer i = 0; i < itemNames.GetCount(); ++i)
      item->GetStoredPropertyValue(itemNames.Get(i), values[item->GetObjectName() + "." + itemNames.Get(i)]);
  }
  return values;
}

// Values arrive in the map's key order, not in the order of the items. Item order and sorting
// depend on several items together, so they have to come out right whatever the sequence, and the
// final state may be read only after AfterRestoring.
void RestoreLayout(TcxCustomGridTableView* view, const std::map<AnsiString, Variant>& values) {
  view->BeforeRestoring();
  for (const auto& [name, value] : values) {
    // The first dot parts the item from the property; anything after it, further dots included,
    // belongs to the property name.
    const auto dot = name.find('.');
    if (dot == AnsiString::npos) {
      view->SetStoredPropertyValue(name, value);
    } else if (TcxCustomGridTableItem* item = view->FindItemByStoredName(name.substr(0, dot))) {
      // An item the view does not have is passed over without an error, so a layout stored from a
      // view with more items can still be restored.
      item->SetStoredPropertyValue(name.substr(dot + 1), value);
    }
  }
  view->AfterRestoring();
}

TEST_F(TableViewTest, AStoredLayoutRestoresOrderWidthsVisibilityAndSorting) {
  View->SetStoringName("Towns");
  Fill({{"Россия"_a, "Москва"_a, 1}, {"Франция"_a, "Париж"_a, 2}, {"Россия"_a, "Казань"_a, 3}});
  // Both views get the same storing name and the same storage options. Otherwise the two maps
  // compared at the end could differ in their keys even after a correct restore.
  View->SetStorageOptionsValue(1);
  // The order becomes Id, Country, Town, which is IDs 2, 0, 1.
  View->ChangeItemIndex(Id, 0);
  Town->SetWidth(140);
  Country->SetVisible(false);
  // The order of these two calls matters: Town is sorted first and gets sort index 0, Id follows
  // with 1.
  Town->SetSortOrder(soDescending);
  Id->SetSortOrder(soAscending);
  const auto stored = StoreLayout(View);
  EXPECT_EQ(VarToStr(stored.at("Filter")), "");  // an empty filter stores an empty text

  // Another view with the same items in their first state.
  auto* other = static_cast<TTestTableView*>(Grid->CreateView(TTestTableView::StaticClass()));
  other->SetStoringName("Towns");
  other->SetStorageOptionsValue(1);
  // The three plain items get IDs 0, 1 and 2 and so stand for Country, Town and Id. None of them
  // is given a caption, width or position before the restore.
  for (int i = 0; i < 3; ++i) other->CreateItem();
  RestoreLayout(other, stored);
  EXPECT_EQ(other->FindItemByID(2)->GetIndex(), 0);
  EXPECT_EQ(other->FindItemByID(0)->GetIndex(), 1);
  EXPECT_EQ(other->FindItemByID(1)->GetWidth(), 140);
  EXPECT_FALSE(other->FindItemByID(0)->GetVisible());
  EXPECT_EQ(other->FindItemByID(1)->GetSortOrder(), soDescending);
  EXPECT_EQ(other->FindItemByID(1)->GetSortIndex(), 0);
  EXPECT_EQ(other->FindItemByID(2)->GetSortIndex(), 1);
  // Storing the restored view again must give the same map. This also covers the stored properties
  // that have no check of their own above.
  EXPECT_EQ(StoreLayout(other), stored);

  // A filter text of five characters or fewer changes nothing; a bad FilterActive raises.
  other->SetStoredPropertyValue("Filter", Variant("Hex:0"));
  EXPECT_THROW(other->SetStoredPropertyValue("FilterActive", Variant("maybe")), EConvertError);
  // Active and the conditions are stored separately, so the filter can be switched on although its
  // stored text was empty.
  other->SetStoredPropertyValue("FilterActive", Variant("true"));
  EXPECT_TRUE(other->GetDataController()->GetFilter()->GetActive());
}

TEST_F(TableViewTest, ResettingItemsFromStorageBringsBackDesignedCaptionsAlignmentAndWidthsInOneLayout) {
  // Town and Id are moved away from their defaults while Country is left as it was, so the reset
  // is tried on changed and unchanged items alike.
  Town->SetWidth(140);
  Id->SetWidth(30);
  Id->SetHeaderAlignmentHorz(taRightJustify);
  ASSERT_TRUE(Town->IsWidthStored());
  // The count is taken after the width changes, which may lay the view out themselves.
  const Integer calculations = View->TestViewInfo()->Calculations;
  View->ResetItemsFromStorage();
  for (TcxCustomGridTableItem* item : {Country, Town, Id}) {
    EXPECT_FALSE(item->IsWidthStored());
    EXPECT_FALSE(item->IsCaptionStored());
    // With no width of its own, an item answers with its default width, so the two have to agree
    // for all three.
    EXPECT_EQ(item->GetWidth(), item->GetDefaultWidth());
    EXPECT_EQ(item->GetHeaderAlignmentHorz(), taLeftJustify);
  }
  // Three items reset under one lock: the view lays itself out once, not once per item.
  EXPECT_EQ(View->TestViewInfo()->Calculations, calculations + 1);
}

// A grid given a new size lays its view out in it once; no deferred layout follows.
TEST_F(TableViewTest, AResizedGridLaysItsViewOutOnce) {
  Show();
  Run();
  // The baseline is read once the first showing has settled; layouts made for that must not be
  // added to the resize.
  const Integer before = View->TestViewInfo()->Calculations;
  Grid->SetBounds(10, 10, 320, 220);
  Run();
  // The clock is moved on and the queue run once more, so a second layout put off by a message or
  // a short timer would fire here and be counted.
  orv::headless::AdvanceTime(10);
  Run();
  EXPECT_EQ(View->TestViewInfo()->Calculations, before + 1);
}

// A bare form that serves as the root of a form description. It is created directly with no owner,
// and each test calls AfterConstruction itself before using it.
class TTableHost : public TForm {
  ORV_CLASS(TTableHost, TForm)
 public:
  explicit TTableHost(TComponent* owner) : TForm(owner) {}
};

}  // namespace

// The unnamed namespace is closed for this line and opened again after it, so that it stands at
// the same level as the two publications at the top. The form adds no properties of its own.
ORV_PUBLISH(TTableHost) {}

namespace {

TEST_F(TableViewTest, ItemsTravelThroughAFormDescriptionWithOrderWidthsVisibilityAndSorting) {
  Owned<TTableHost> source(new TTableHost(nullptr));
  source->AfterConstruction();
  source->SetName("Host");
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grd");
  grid->SetParent(source.get());
  auto* view = static_cast<TTestTableView*>(grid->CreateView(TTestTableView::StaticClass()));
  view->SetName("grdView");
  // The items need names: the description records them as named objects, and the names are how the
  // checks recognise them after the order has changed.
  const char* names[] = {"grdViewCountry", "grdViewTown", "grdViewId"};
  for (const char* name : names) view->CreateItem()->SetName(name);
  view->GetItem(1)->SetCaption("Город"_a);
  // An empty caption set on purpose is not the same as no caption. The text alone cannot show
  // this, so a separate IsCaptionAssigned mark has to travel with it, or the reader would fall
  // back to the default caption.
  view->GetItem(0)->SetCaption("");
  view->GetItem(1)->SetWidth(150);
  view->GetItem(2)->SetVisible(false);
  // The order is now Id, Country, Town. From here on, index 0 means the id and index 2 the town.
  view->ChangeItemIndex(view->GetItem(2), 0);
  // The town is sorted before the id, which gives sort indexes 0 and 1, the reverse of the items'
  // own order. A reader that took the sort sequence from item order would fail the checks below.
  view->GetItem(2)->SetSortOrder(soDescending);  // the town, now last
  view->GetItem(0)->SetSortOrder(soAscending);   // the id, now first
  const AnsiString text = orv::WriteComponentToText(source.get());
  EXPECT_NE(text.find("IsCaptionAssigned = True"), AnsiString::npos) << text;
  EXPECT_NE(text.find("Width = 150"), AnsiString::npos) << text;

  Owned<TTableHost> target(new TTableHost(nullptr));
  target->AfterConstruction();
  orv::ReadComponentFromText(target.get(), text);
  // The target started without a view, so finding one by name shows that the reader created it and
  // made the form its owner.
  auto* read = dynamic_cast<TTestTableView*>(target->FindComponent("grdView"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetItemCount(), 3);
  EXPECT_EQ(read->GetItem(0)->GetName(), "grdViewId");
  EXPECT_FALSE(read->GetItem(0)->GetVisible());
  EXPECT_EQ(read->GetItem(2)->GetSortIndex(), 0);
  EXPECT_EQ(read->GetItem(2)->GetSortOrder(), soDescending);
  EXPECT_EQ(read->GetItem(0)->GetSortIndex(), 1);
  EXPECT_EQ(read->GetItem(0)->GetSortOrder(), soAscending);
  // The country was not sorted, so it stays at -1 and takes no place between the other two.
  EXPECT_EQ(read->GetItem(1)->GetSortIndex(), -1);
  EXPECT_EQ(read->GetItem(2)->GetWidth(), 150);
  EXPECT_EQ(read->GetItem(2)->GetCaption(), "Город"_a);
  EXPECT_TRUE(read->GetItem(1)->GetIsCaptionAssigned());
  // Writing the form that was read must repeat the text exactly, so a property lost or changed on
  // the way shows up even if it has no check above.
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);
}

// A view's new name goes onto its items' names in place of the old one; an item whose new name
// another component of the form already has keeps its name, and the others are renamed all the same.
TEST_F(TableViewTest, RenamingAViewRenamesItsItemsPastANameThatIsTaken) {
  Owned<TTableHost> host(new TTableHost(nullptr));
  host->AfterConstruction();
  host->SetName("Host");
  auto* grid = new TcxGrid(host.get());
  grid->SetName("grd");
  grid->SetParent(host.get());
  auto* view = static_cast<TTestTableView*>(grid->CreateView(TTestTableView::StaticClass()));
  view->SetName("grdView");
  // One name for each case. The first would become TownsCountry, which is taken; the second
  // matches the old view name only when case is ignored; the third does not start with it and is
  // left alone; the last comes after the conflict and must still be renamed.
  const char* names[] = {"grdViewCountry", "GRDVIEWTown", "OtherId", "grdViewId"};
  for (const char* name : names) view->CreateItem()->SetName(name);
  (new TComponent(host.get()))->SetName("TownsCountry");
  // The clash over TownsCountry must stay inside the renaming. If it got out, the items after the
  // first would keep their old names.
  EXPECT_NO_THROW(view->SetName("Towns"));
  EXPECT_EQ(view->GetName(), "Towns");
  const char* expected[] = {"grdViewCountry", "TownsTown", "OtherId", "TownsId"};
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(view->GetItem(i)->GetName(), expected[i]) << i;
}

// A width set to the width the item has already is no width of its own: the form description
// leaves it out, and the item goes on following its default.
TEST_F(TableViewTest, AWidthSetToTheItemsCurrentWidthStaysOutOfTheFormDescription) {
  Owned<TTableHost> source(new TTableHost(nullptr));
  source->AfterConstruction();
  source->SetName("Host");
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grd");
  grid->SetParent(source.get());
  auto* view = static_cast<TTestTableView*>(grid->CreateView(TTestTableView::StaticClass()));
  view->SetName("grdView");
  TcxCustomGridTableItem* item = view->CreateItem();
  item->SetName("grdViewTown");
  // The width is read from the item rather than written as a number, so the check holds whatever
  // the default is.
  const Integer width = item->GetWidth();
  item->SetWidth(width);
  EXPECT_FALSE(item->IsWidthStored());
  // The search starts at the item's own entry. The form and the grid come earlier in the text, and
  // a width of theirs must not be taken for the item's.
  const auto itemText = [&] {
    const AnsiString text = orv::WriteComponentToText(source.get());
    return text.substr(text.find("object grdViewTown"));
  };
  EXPECT_EQ(itemText().find("Width = "), AnsiString::npos) << itemText();
  // A different value is a width of its own and has to appear, which also shows that the search
  // above looks in the right place.
  item->SetWidth(width + 10);
  EXPECT_NE(itemText().find("Width = " + std::to_string(width + 10)), AnsiString::npos) << itemText();
}

TEST_F(TableViewTest, EvenAndOddRowsTakeTheirStylesAndTheEventWins) {
  FillNumbered(4);
  Owned<TcxStyle> even(new TcxStyle(nullptr)), odd(new TcxStyle(nullptr)), chosen(new TcxStyle(nullptr));
  // Even and odd set a background and chosen a text colour only, so the result shows which style
  // each part came from.
  even->SetColor(clYellow);
  odd->SetColor(clAqua);
  chosen->SetTextColor(clRed);
  TcxCustomGridTableViewStyles* styles = View->GetTableStyles();
  TcxViewParams params;
  styles->GetContentParams(Data()->RecordAt(0), Town, params);
  // The unstyled colour is kept to compare with at the end, when the styles have been taken away
  // again.
  const TColor plain = params.Color;
  styles->SetContentEven(even.get());
  styles->SetContentOdd(odd.get());
  for (Integer i = 0; i < 4; ++i) {
    styles->GetContentParams(Data()->RecordAt(i), Town, params);
    // Counting starts at 0, so the first record takes the even style.
    EXPECT_EQ(params.Color, i % 2 == 0 ? clYellow : clAqua) << i;
  }
  auto onStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord* record, TcxCustomGridTableItem*, TcxStyle*& style) {
    // The handler answers through the style reference and leaves it untouched for the other
    // records, which then keep the even or odd style.
    if (record->GetIndex() == 2) style = chosen.get();
  };
  styles->SetOnGetContentStyle(TcxGridGetCellStyleEvent::Callable(onStyle));
  styles->GetContentParams(Data()->RecordAt(2), Town, params);
  EXPECT_EQ(params.TextColor, clRed);
  // The chosen style is laid over the others, not put in their place: record 2 is even, so its
  // background still comes from the even style.
  EXPECT_EQ(params.Color, clYellow);  // what the chosen style leaves unassigned
  // The item's content goes through the view's record content.
  Town->GetStyles()->GetContentParams(Data()->RecordAt(1), params);
  EXPECT_EQ(params.Color, clAqua);
  // The view holds plain pointers to styles that this test owns, so they are taken off before the
  // owners free them. The checks then find the plain colour again.
  styles->SetContentEven(nullptr);
  styles->SetContentOdd(nullptr);
  styles->SetOnGetContentStyle(TcxGridGetCellStyleEvent());
  styles->GetContentParams(Data()->RecordAt(1), Town, params);
  EXPECT_EQ(params.Color, plain);
}

TEST_F(TableViewTest, OptionsClampAndTheNoDataTextFollowsItsReplacement) {
  TcxCustomGridTableOptionsView* options = View->GetTableOptionsView();
  // The three limits tried here treat a negative number as 0, so code that reads them need not
  // expect one.
  options->SetNavigatorOffset(-10);
  EXPECT_EQ(options->GetNavigatorOffset(), 0);
  options->SetCellTextMaxLineCount(-1);
  EXPECT_EQ(options->GetCellTextMaxLineCount(), 0);
  // The default is resolved on reading: the getter names the grouping in effect and not
  // dtgDefault.
  View->GetDateTimeHandling()->SetGrouping(dtgDefault);
  EXPECT_EQ(View->GetDateTimeHandling()->GetGrouping(), dtgByDateAndTime);
  View->GetTableOptionsBehavior()->SetBestFitMaxRecordCount(-4);
  EXPECT_EQ(View->GetTableOptionsBehavior()->GetBestFitMaxRecordCount(), 0);
  EXPECT_EQ(options->GetNoDataToDisplayInfoText(), "<No data to display>");
  // The text is looked up when it is asked for, so a replaced resource string shows at once in a
  // view that already exists. It still does not count as stored, because the view has no text of
  // its own.
  cxSetResourceString(&scxGridNoDataInfoText, "Нет данных"_a);
  EXPECT_EQ(options->GetNoDataToDisplayInfoText(), "Нет данных"_a);
  EXPECT_FALSE(options->IsNoDataToDisplayInfoTextStored());
  options->SetNoDataToDisplayInfoText("Пусто"_a);
  EXPECT_EQ(options->GetNoDataToDisplayInfoText(), "Пусто"_a);
  // The resource string is shared by the whole program and not by this view alone, so it is put
  // back for the tests that run later.
  cxSetResourceString(&scxGridNoDataInfoText, "<No data to display>");

  TcxCustomGridTableOptionsSelection* selection = View->GetTableOptionsSelection();
  EXPECT_FALSE(selection->IsMultiSelectStored());
  EXPECT_FALSE(selection->IsInvertSelectStored());
  selection->SetMultiSelect(true);
  // The option is passed on to the controller, which is where selecting rows is decided.
  EXPECT_TRUE(DC()->GetMultiSelect());
  EXPECT_TRUE(selection->IsMultiSelectStored());
  selection->SetHideFocusRect(false);
  // Hiding the focus rectangle on exit depends on being able to hide it at all, so switching off
  // the first switches off the second.
  EXPECT_FALSE(selection->GetHideFocusRectOnExit());
  // Cell selection off takes the focus off the focused item.
  View->GetTableController()->SetFocusedItem(Town);
  EXPECT_TRUE(Town->GetFocused());
  selection->SetCellSelect(false);
  EXPECT_FALSE(Town->GetFocused());
}

TEST_F(TableViewTest, UnfocusingAnItemMovesTheFocusToTheNextOneAndRemovingItClearsIt) {
  FillNumbered(3);
  // A row is focused first, so that the item's focus belongs to an actual cell.
  DC()->ChangeFocusedRowIndex(0);
  View->GetTableController()->SetFocusedItem(Town);
  Town->SetFocused(false);
  EXPECT_EQ(View->GetTableController()->GetFocusedItem(), Id);
  Id->Free();
  // Id is compared only as an address here; the object is gone and must not be used. What matters
  // is that the view's controller no longer refers to it.
  EXPECT_NE(View->GetTableController()->GetFocusedItem(), Id);
  EXPECT_EQ(View->GetItemCount(), 2);
  EXPECT_EQ(DC()->GetItemCount(), 2);
}

TEST_F(TableViewTest, FilteredFalseRemovesEveryConditionOfTheItem) {
  FillNumbered(4);
  TcxDataFilterCriteria* filter = DC()->GetFilter();
  // One condition on Town stands by itself and a second one sits in a nested OR group beside a
  // condition on Country, so the removal has to go down into groups and pick by item.
  filter->AddItem(nullptr, Town, focEqual, Variant("Town1"), "Town1");
  TcxFilterCriteriaItemList* group = filter->GetRoot()->AddGroup(fbcOr);
  filter->AddItem(group, Town, focEqual, Variant("Town2"), "Town2");
  filter->AddItem(group, Country, focEqual, Variant("Россия"_a), "Россия"_a);
  EXPECT_TRUE(Town->GetFiltered());
  // Setting true cannot invent a condition, so it changes nothing; only false acts.
  Town->SetFiltered(true);
  EXPECT_TRUE(Town->GetFiltered());
  Town->SetFiltered(false);
  EXPECT_FALSE(Town->GetFiltered());
  // The group has lost its Town condition but not the Country one, so groups are not thrown away
  // as a whole.
  EXPECT_TRUE(Country->GetFiltered());
}

// A program (a form description's reader among them) finds the items' data binding class by its
// name, as it finds the columns'.
TEST_F(TableViewTest, TheItemDataBindingClassIsFoundByItsName) {
  TClass found = GetClass("TcxGridItemDataBinding");
  ASSERT_EQ(found, TcxGridItemDataBinding::StaticClass());
  // Case does not matter in the lookup, and both functions give the same class reference.
  EXPECT_EQ(FindClass("tcxgriditemdatabinding"), found);
  EXPECT_TRUE(Town->GetDataBinding()->InheritsFrom(found));
}

}  // namespace
}  // namespace grid_test

namespace grid_test {
namespace {

TEST_F(TableViewTest, ItemsShowTheirValuesThroughTextEditPropertiesUnlessTheyHaveTheirOwn) {
  FillNumbered(3);
  ASSERT_NE(Town->GetPropertiesValue(), nullptr);
  EXPECT_TRUE(Town->GetPropertiesValue()->InheritsFrom(TcxTextEditProperties::StaticClass()));
  // There are two questions here: GetPropertiesValue gives the properties in effect,
  // GetPropertiesObject the item's own. The second may be null while the first is not.
  EXPECT_EQ(Town->GetPropertiesObject(), nullptr);
  // Text editing exchanges values as text: unconverted, the controller forms the text itself.
  AnsiString text;
  // A false result tells the caller that no text was formed here and the controller has to make
  // it. With conversion asked for, the same value 2 gives the text 2.
  EXPECT_FALSE(Data()->ItemDisplayText(2, 2, 0, false, text));
  EXPECT_TRUE(Data()->ItemDisplayText(2, 2, 0, true, text));
  EXPECT_EQ(text, "2");
  EXPECT_TRUE(Data()->ItemDisplayText(1, 1, 0, true, text));
  EXPECT_EQ(text, "Town1");

  Town->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  ASSERT_NE(Town->GetPropertiesObject(), nullptr);
  // Own properties take the place of the default at once, and both getters then name the same
  // object.
  EXPECT_EQ(Town->GetPropertiesValue(), Town->GetPropertiesObject());
  EXPECT_EQ(Town->GetPropertiesClassName(), "TcxTextEditProperties");
  // An unknown class name leaves no own properties and the default in effect.
  Town->SetPropertiesClassName("TNoSuchProperties");
  EXPECT_EQ(Town->GetPropertiesObject(), nullptr);
  EXPECT_TRUE(Town->GetPropertiesValue()->InheritsFrom(TcxTextEditProperties::StaticClass()));

  // A repository item wins over the default and is forgotten when it goes.
  auto* repositoryItem = new TcxEditRepositoryItem(nullptr);
  Town->SetRepositoryItem(repositoryItem);
  EXPECT_EQ(Town->GetPropertiesValue(), repositoryItem->GetProperties());
  // The repository item is freed while Town still refers to it. The reference has to be dropped
  // with it, or the next request for properties would reach a dead object.
  repositoryItem->Free();
  EXPECT_EQ(Town->GetRepositoryItem(), nullptr);
  EXPECT_TRUE(Town->GetPropertiesValue()->InheritsFrom(TcxTextEditProperties::StaticClass()));
}

}  // namespace
}  // namespace grid_test

namespace grid_test {
namespace {

TEST_F(TableViewTest, CellsShareOneStyleAndViewDataThatShowTheItemsText) {
  FillNumbered(3);
  TcxCustomEditStyle* style = Town->AcquireCellStyle();
  // Acquiring counts uses of one shared style, so each call needs its matching release. After two
  // of each the count is 0 and the style is gone.
  EXPECT_EQ(Town->AcquireCellStyle(), style);
  EXPECT_EQ(Town->GetCellStyleUseCount(), 2);
  Town->ReleaseCellStyle();
  Town->ReleaseCellStyle();
  EXPECT_EQ(Town->GetCellStyle(), nullptr);
  // Without properties there is nothing to build view data from, and the answer is null.
  EXPECT_EQ(Town->CreateEditViewData(nullptr), nullptr);

  Town->CreateSharedEditViewData();
  ASSERT_NE(Town->GetSharedEditViewData(), nullptr);
  // The flag starts as true so that the false seen afterwards must have been written by the call.
  // False means the view data is shared and the caller may not destroy it.
  Boolean mustFree = true;
  EXPECT_EQ(Town->GetCellViewData(Town->GetPropertiesValue(), mustFree), Town->GetSharedEditViewData());
  EXPECT_FALSE(mustFree);
  // Per-record properties give every cell a view data of its own.
  auto onProperties = [](TcxCustomGridTableItem*, TcxCustomGridRecord*, TcxCustomEditProperties*&) {};
  Town->SetOnGetProperties(TcxGridGetPropertiesEvent::Callable(onProperties));
  TcxCustomEditViewData* own = Town->GetCellViewData(Town->GetPropertiesValue(), mustFree);
  EXPECT_TRUE(mustFree);
  EXPECT_NE(own, Town->GetSharedEditViewData());
  // The view data's text hook reaches the item's event with the record it shows.
  TcxCustomGridRecord* seen = nullptr;
  auto onText = [&](TcxCustomGridTableItem*, TcxCustomGridRecord* record, AnsiString& text) {
    seen = record;
    text += "!";
  };
  Town->SetOnGetDisplayText(TcxGridGetDisplayTextEvent::Callable(onText));
  // Data tells the hook what is being shown. With a record in it the event receives that record;
  // with the item itself, as tried below, it receives null.
  own->Data = static_cast<TObject*>(Data()->RecordAt(1));
  AnsiString text = "Town1";
  own->OnGetDisplayText(own, text);
  EXPECT_EQ(text, "Town1!");
  EXPECT_EQ(seen, Data()->RecordAt(1));
  own->Data = static_cast<TObject*>(Town);
  own->OnGetDisplayText(own, text);
  EXPECT_EQ(seen, nullptr);
  // The pointer is taken by reference and set to null, and the style use held by this view data is
  // given back. Of the two uses, the shared one remains.
  Town->DestroyEditViewData(own);
  EXPECT_EQ(own, nullptr);
  EXPECT_EQ(Town->GetCellStyleUseCount(), 1);  // the shared view data's
  Town->DestroySharedEditViewData();
  // Destroying the shared view data gives back the last use, and the style goes with it.
  EXPECT_EQ(Town->GetCellStyle(), nullptr);
}

TEST_F(TableViewTest, BestFitMeasuresTheRecordsInRangeAndKeepsToTheCap) {
  // The view is shown first because the widths are measured on its canvas, which has to exist.
  Show();
  Fill({{"Россия"_a, "Ош"_a, 1}, {"Россия"_a, "Санкт-Петербург"_a, 2}, {"Россия"_a, "Тверь"_a, 3}});
  TcxCanvas* canvas = View->GetViewInfo()->Canvas();
  ASSERT_NE(canvas, nullptr);
  Town->ApplyBestFit();
  const Integer all = Town->GetWidth();
  // The longest town sets the width, with some room for the cell's edges: more than the bare text
  // but less than 20 pixels on top of it.
  EXPECT_GT(all, canvas->TextWidth("Санкт-Петербург"_a));
  EXPECT_LT(all, canvas->TextWidth("Санкт-Петербург"_a) + 20);
  // Only the first record: a narrower width.
  View->GetTableOptionsBehavior()->SetBestFitMaxRecordCount(1);
  Town->ApplyBestFit();
  // With a limit of 1 the long second town is not measured; the first one is the shortest of the
  // three.
  EXPECT_LT(Town->GetWidth(), all);
  View->GetTableOptionsBehavior()->SetBestFitMaxRecordCount(0);
  Town->SetBestFitMaxWidth(50);
  Town->ApplyBestFit();
  // The cap is the result itself, as the fitted width would have been larger.
  EXPECT_EQ(Town->GetWidth(), 50);
  EXPECT_GT(Town->CalculateDefaultCellHeight(canvas, Grid->GetFont()), 0);
}

}  // namespace
}  // namespace grid_test

namespace grid_test {
namespace {

TEST_F(TableViewTest, TheGridDataControllerAsksTheViewForTextsSelectionAndLocking) {
  FillNumbered(3);
  EXPECT_EQ(DC()->GetDisplayText(2, 2), "2");
  // The event receives the formed text by reference and may rework it: record 1 turns from Town1
  // into the number, a space and Town1.
  auto onDataText = [](TcxCustomGridTableItem*, Integer recordIndex, AnsiString& text) {
    text = "№"_a + IntToStr(recordIndex) + " " + text;
  };
  Town->SetOnGetDataText(TcxGridGetDataTextEvent::Callable(onDataText));
  EXPECT_EQ(Data()->RecordAt(1)->GetDisplayTexts(1), "№1 Town1"_a);
  EXPECT_TRUE(Town->SortByDisplayText(false));
  EXPECT_EQ(DC()->GetItemFilterCaption(1), "Город"_a);
  Town->SetAlternateCaption("Населённый пункт"_a);
  // The alternate caption is used for the filter once it is set; until then the ordinary caption
  // serves.
  EXPECT_EQ(DC()->GetItemFilterCaption(1), "Населённый пункт"_a);
  auto onCanSelect = [](TcxCustomGridTableView*, TcxCustomGridRecord* record, Boolean& allow) {
    // The record may be null, which is answered with a refusal before its index is read.
    allow = record && record->GetIndex() != 0;
  };
  View->SetOnCanSelectRecord(TcxGridAllowRecordOperationEvent::Callable(onCanSelect));
  EXPECT_FALSE(DC()->CanSelectRow(0));
  EXPECT_TRUE(DC()->CanSelectRow(1));
  // The controller's update locks the view and through it the grid.
  DC()->BeginUpdate();
  EXPECT_TRUE(View->IsUpdateLocked());
  // The locks are chained, so ending the controller's update must release the grid as well; a
  // level left behind would hold back later layouts.
  EXPECT_TRUE(Grid->IsUpdateLocked());
  DC()->EndUpdate();
  EXPECT_FALSE(Grid->IsUpdateLocked());
}

TEST_F(TableViewTest, AssigningAViewMatchesItsItemsByID) {
  auto* other = static_cast<TTestTableView*>(Grid->CreateView(TTestTableView::StaticClass()));
  // The target has five items with IDs 0 to 4 and the source three with 0 to 2. Matching keeps the
  // first three objects and removes 3 and 4, so pointers to matched items stay valid.
  TcxCustomGridTableItem* first = other->CreateItem();
  for (int i = 0; i < 4; ++i) other->CreateItem();
  Town->SetWidth(120);
  other->Assign(View);
  ASSERT_EQ(other->GetItemCount(), 3);
  EXPECT_EQ(other->GetItem(0), first);  // the item with ID 0 was kept
  EXPECT_EQ(other->FindItemByID(1)->GetCaption(), "Город"_a);
  EXPECT_EQ(other->FindItemByID(1)->GetWidth(), 120);
  // The next ID is copied too, so items added later to either view go on receiving matching IDs.
  EXPECT_EQ(other->GetNextID(), View->GetNextID());
}

TEST_F(TableViewTest, DateItemsFilterByTheirDateWhenTimeIsIgnored) {
  // The new item stands fourth, at index 3, and its value type is what makes it a date item.
  TcxCustomGridTableItem* when = View->CreateItem();
  when->GetDataBinding()->SetValueType("DateTime");
  TcxCustomGridTableViewData* data = Data();
  // Only a date item, only for filtering, only with both options on.
  View->GetDateTimeHandling()->SetIgnoreTimeForFiltering(true);
  // The last argument tells what the value is for; 2 is filtering. The view's option and the
  // item's own are both needed, and the lines below switch them off in turn.
  EXPECT_TRUE(data->UsesDateHandling(when, 2));
  EXPECT_FALSE(data->UsesDateHandling(when, 1));
  EXPECT_FALSE(data->UsesDateHandling(Town, 2));
  when->GetOptions()->SetIgnoreTimeForFiltering(false);
  EXPECT_FALSE(data->UsesDateHandling(when, 2));
  View->GetDateTimeHandling()->SetIgnoreTimeForFiltering(false);
  when->GetOptions()->SetIgnoreTimeForFiltering(true);
  EXPECT_FALSE(data->UsesDateHandling(when, 2));
  EXPECT_FALSE(data->ComparesConvertedValues(when->GetIndex(), 0));
  // Converted values keep the date; nulls stay null.
  const TDateTime day = EncodeDate(2024, 3, 12);
  Variant result;
  // A date value counts days, with the time as the fraction: day + 0.75 is six in the evening, and
  // the conversion cuts it back to day.
  data->ConvertDateValue(when, VarFromDateTime(day + 0.75), result, 2);
  EXPECT_EQ(VarToDateTime(result), day);
  data->ConvertDateValue(when, Null(), result, 2);
  EXPECT_TRUE(VarIsNull(result));
  // The view's option is off at this point, so the comparison by date follows from the last
  // argument alone. 0.1 and 0.9 of the same day are equal; one and a half days later is not.
  EXPECT_EQ(data->CompareItemValues(when->GetIndex(), VarFromDateTime(day + 0.1), VarFromDateTime(day + 0.9), 1), 0);
  EXPECT_EQ(data->CompareItemValues(when->GetIndex(), VarFromDateTime(day), VarFromDateTime(day + 1.5), 1), -1);
  EXPECT_EQ(data->CompareItemValues(when->GetIndex(), VarFromDateTime(day + 2), VarFromDateTime(day), 0), 1);

  // The user's way: a morning and an evening of the day, the next day, and no date. The item's
  // filter drop-down lists each day once, and the day picked there keeps both of its records.
  View->GetDateTimeHandling()->SetIgnoreTimeForFiltering(true);
  // The item's own option is still on from above, so switching on the view's makes both hold.
  const Integer whenIndex = when->GetIndex();
  DC()->BeginUpdate();
  DC()->SetRecordCount(4);
  // Six in the morning and six in the evening of the day, then noon of the next. The fourth record
  // gets a null.
  const double times[] = {0.25, 0.75, 1.5};
  for (Integer r = 0; r < 3; ++r) DC()->SetValue(r, whenIndex, VarFromDateTime(day + times[r]));
  DC()->SetValue(3, whenIndex, Null());
  DC()->EndUpdate();
  // Gathers the dates listed in the drop-down, applies the first entry that falls on the day as
  // the filter, and answers false if there is none. It adds to the list it is given, so the caller
  // has to empty it between uses.
  const auto pickDay = [&](std::vector<TDateTime>& listed) {
    Owned<TStringList> strings(new TStringList);
    Owned<TcxGridFilterValueList> values(orv::grid::NewFilterValueList(when));
    orv::grid::GetFilterStrings(when, strings.get(), values.get());
    Integer picked = -1;
    for (Integer i = 0; i < values->GetCount(); ++i) {
      // Entries of other kinds do not stand for a value of the item, so they are skipped before
      // anything is read as a date.
      if (values->GetEntry(i).Kind != fvkValue) continue;
      const TDateTime value = VarToDateTime(values->GetEntry(i).Value);
      listed.push_back(value);
      if (picked == -1 && value >= day && value < day + 1) picked = i;
    }
    if (picked != -1) orv::grid::ApplyFilterValueEntry(values.get(), when, picked, false, true, nullptr);
    return picked != -1;
  };
  std::vector<TDateTime> listed;
  ASSERT_TRUE(pickDay(listed));
  // Three moments have become two entries, both without a time.
  EXPECT_EQ(listed, (std::vector<TDateTime>{day, day + 1}));
  // The range from day up to, but not including, day + 1 holds the morning and the evening. The
  // next day's record and the one without a date fall out.
  EXPECT_EQ(DC()->GetRowCount(), 2);
  for (Integer row = 0; row < DC()->GetRowCount(); ++row) {
    // Filtered rows are numbered on their own, so the row is first turned into its record index
    // before the value is read.
    const TDateTime kept = VarToDateTime(DC()->GetValue(DC()->GetRowInfo(row).RecordIndex, whenIndex));
    EXPECT_TRUE(kept >= day && kept < day + 1) << double(kept);
  }
  // With the time kept, every moment is an entry of its own and the day's first one keeps one record.
  DC()->GetFilter()->Clear();
  // The old filter is cleared first, as the rows it hides must not affect the second round.
  when->GetOptions()->SetIgnoreTimeForFiltering(false);
  listed.clear();
  ASSERT_TRUE(pickDay(listed));
  EXPECT_EQ(listed.size(), 3u);
  // The first entry on the day is now exactly six in the morning, so the evening record no longer
  // matches and one row remains.
  EXPECT_EQ(DC()->GetRowCount(), 1);
}

}  // namespace
}  // namespace grid_test
