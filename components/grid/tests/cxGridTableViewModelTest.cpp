// The grid table view's model: its options and their rules, columns, rows and view data, the
// filter row, the recently used filters, summaries and sorting groups by a summary, over unbound
// data on the headless desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "components/foundation/cxClasses.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridStrs.h"
#include "components/grid/cxGridTableView.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"

namespace grid_table_model_test {
namespace {

using orv::test::Owned;

// One record of the test data. The members stand in the order of the view's columns, which SetUp
// fills as value indexes 0, 1 and 2.
struct TTownRow {
  orv::AnsiLiteral Country, City;
  Integer Population;
};

// The tests count on these numbers: Россия has three towns, Франция and Германия two each, so a
// count summary gives one clear maximum and one tie. The countries are deliberately mixed, so
// grouping cannot pass merely by keeping the record order. Changing a row means going through the
// expected row counts and orders in the grouping, filter and deletion tests.
const TTownRow kTowns[] = {
    {"Россия"_a, "Москва"_a, 12},   {"Франция"_a, "Париж"_a, 2},    {"Россия"_a, "Омск"_a, 1},
    {"Германия"_a, "Берлин"_a, 3},  {"Франция"_a, "Лион"_a, 1},     {"Россия"_a, "Тверь"_a, 1},
    {"Германия"_a, "Мюнхен"_a, 1},
};
// Has to equal the number of entries in kTowns: SetUp uses it both as the record count and as the
// bound when reading the table.
constexpr Integer kTownCount = 7;

// Gives each test a fresh grid with one table view, three columns and the seven towns as unbound
// records. The form is not shown here; tests that press keys call Show() themselves.
class TableViewModelTest : public orv::test::HeadlessFormTest {
 protected:
  TableViewModelTest() : HeadlessFormTest({0, 0, 500, 300}) {}

  // The base class goes first because the grid needs the form it provides. Columns come before
  // records, since SetValue addresses a value by its column's index.
  void SetUp() override {
    HeadlessFormTest::SetUp();
    Grid = new TcxGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 480, 280);
    // CreateView takes the class to make and returns a more general view pointer, so the cast
    // relies on the class passed in being TcxGridTableView.
    View = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
    // The level is what puts this view into the grid. The additional views that some tests create
    // never get one, so they serve only as models.
    Grid->AddLevel()->SetGridView(View);
    Country = AddColumn("Страна"_a);
    City = AddColumn("Город"_a);
    Population = AddColumn("Население"_a);
    // Population holds whole numbers, while the other two columns keep the default value type for
    // their texts.
    Population->GetDataBinding()->SetValueType("Integer");
    TcxCustomDataController* dc = View->GetDataController();
    // The record count and the 21 values are set within one update, so the view does not have to
    // react to each of them in turn.
    dc->BeginUpdate();
    dc->SetRecordCount(kTownCount);
    for (Integer r = 0; r < kTownCount; ++r) {
      dc->SetValue(r, 0, Variant(AnsiString(kTowns[r].Country)));
      dc->SetValue(r, 1, Variant(AnsiString(kTowns[r].City)));
      dc->SetValue(r, 2, Variant(kTowns[r].Population));
    }
    dc->EndUpdate();
  }
  // The info text is a resource string shared by the whole process, and one test replaces it.
  // Putting the built-in text back here keeps later tests independent even when a failed assertion
  // leaves that test early. It is done before the base class takes the form down.
  void TearDown() override {
    cxSetResourceString(&scxGridFilterRowInfoText, LoadResString(&scxGridFilterRowInfoText));
    HeadlessFormTest::TearDown();
  }

  // Appends a column, so its index is the number of columns made before it: Country is 0, City 1
  // and Population 2.
  TcxGridColumn* AddColumn(const AnsiString& caption) {
    TcxGridColumn* column = View->CreateColumn();
    column->SetCaption(caption);
    return column;
  }
  // Walks the rows in the order the view presents them, not the record order, so sorting, grouping
  // and filtering show in the result. Group rows are included and give their group's value for the
  // grouped column.
  std::vector<AnsiString> Texts(TcxGridColumn* column) {
    std::vector<AnsiString> texts;
    for (Integer i = 0; i < View->GetViewData()->GetRowCount(); ++i)
      texts.push_back(View->GetViewData()->GetRow(i)->GetDisplayTexts(column->GetIndex()));
    return texts;
  }

  // Plain pointers without ownership: the grid is constructed with the form as its owner, and the
  // view and columns are made through the grid. A test that frees a column must not use its
  // pointer afterwards.
  TcxGrid* Grid = nullptr;
  TcxGridTableView* View = nullptr;
  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
  TcxGridColumn* Population = nullptr;
};

// ---- Options ----

TEST_F(TableViewModelTest, IntegerOptionsKeepTheirLimits) {
  // Pairs a setter with its getter, so that options living on different objects run through one
  // loop. Value is what is passed in and Stored is what must be read back.
  struct TCase {
    const char* What;
    std::function<void(Integer)> Set;
    std::function<Integer()> Get;
    Integer Value, Stored;
  };
  TcxGridTableOptionsView* options = View->GetOptionsView();
  // Out-of-range input is corrected without an error. The filter row's separator has a lower limit
  // of 2, so 1 becomes 2; the other options stop at 0, so for example an indicator width of -3
  // becomes 0.
  const TCase cases[] = {
      {"separator width", [&](Integer v) { View->GetFilterRow()->SetSeparatorWidth(v); },
       [&] { return View->GetFilterRow()->GetSeparatorWidth(); }, 1, 2},
      {"indicator width", [&](Integer v) { options->SetIndicatorWidth(v); }, [&] { return options->GetIndicatorWidth(); }, -3, 0},
      {"header height", [&](Integer v) { options->SetHeaderHeight(v); }, [&] { return options->GetHeaderHeight(); }, -1, 0},
      {"row separator", [&](Integer v) { options->SetRowSeparatorWidth(v); }, [&] { return options->GetRowSeparatorWidth(); }, -2, 0},
      {"preview indent", [&](Integer v) { View->GetPreview()->SetLeftIndent(v); }, [&] { return View->GetPreview()->GetLeftIndent(); }, -4, 0},
      {"column min width", [&](Integer v) { City->SetMinWidth(v); }, [&] { return City->GetMinWidth(); }, -5, 0},
      {"drop-down count", [&](Integer v) { View->GetFilterBox()->SetMRUItemsListDropDownCount(v); },
       [&] { return View->GetFilterBox()->GetMRUItemsListDropDownCount(); }, -1, 0},
      {"popup width", [&](Integer v) { View->GetFiltering()->GetItemPopup()->SetDropDownWidth(v); },
       [&] { return View->GetFiltering()->GetItemPopup()->GetDropDownWidth(); }, -3, 0},
  };
  for (const TCase& c : cases) {
    // The text in What goes into the failure message, since the line number alone would not tell
    // which option failed.
    c.Set(c.Value);
    EXPECT_EQ(c.Get(), c.Stored) << c.What;
  }
}

TEST_F(TableViewModelTest, CellMultiSelectHoldsMultiSelectOnUntilItIsSwitchedOff) {
  TcxGridTableOptionsSelection* selection = View->GetOptionsSelection();
  // Cell selection is switched off first to show that cell multi-select turns it on again by
  // itself.
  selection->SetCellSelect(false);
  selection->SetCellMultiSelect(true);
  EXPECT_TRUE(selection->GetMultiSelect());
  EXPECT_FALSE(selection->GetInvertSelect());
  EXPECT_TRUE(selection->GetCellSelect());
  // These three calls try to break what cell multi-select implies. None of them shows in the
  // getters while it is on: multi-select and cell select still read true, inverted selection still
  // reads false.
  selection->SetMultiSelect(false);
  selection->SetInvertSelect(true);
  selection->SetCellSelect(false);
  EXPECT_TRUE(selection->GetMultiSelect());
  EXPECT_FALSE(selection->GetInvertSelect());
  EXPECT_TRUE(selection->GetCellSelect());
  // The order matters: multi-select can be switched off only once cell multi-select no longer
  // holds it on.
  selection->SetCellMultiSelect(false);
  selection->SetMultiSelect(false);
  EXPECT_FALSE(selection->GetMultiSelect());
}

TEST_F(TableViewModelTest, StoredGroupFootersAcceptsABooleanTextAndAnOrdinal) {
  // A stored value may be a boolean written as text. True maps to footers on expanded groups only,
  // not to the mode that shows them always, which just the ordinal form can express.
  View->SetStoredPropertyValue("GroupFooters", Variant(AnsiString("True")));
  EXPECT_EQ(View->GetOptionsView()->GetGroupFooters(), gfVisibleWhenExpanded);
  View->SetStoredPropertyValue("GroupFooters", Variant(AnsiString("False")));
  EXPECT_EQ(View->GetOptionsView()->GetGroupFooters(), gfInvisible);
  View->SetStoredPropertyValue("GroupFooters", Variant(2));
  EXPECT_EQ(View->GetOptionsView()->GetGroupFooters(), gfAlwaysVisible);
  Variant value;
  // Reading gives the ordinal whichever form was used for setting, so 2 comes back as 2.
  View->GetStoredPropertyValue("GroupFooters", value);
  EXPECT_EQ(value.AsInteger(), 2);
}

TEST_F(TableViewModelTest, TheFilterRowsDefaultInfoTextIsNotStoredAndFollowsTheLocalizedText) {
  TcxGridFilterRowOptions* filterRow = View->GetFilterRow();
  // Setting the default text explicitly counts as having no text of one's own. That is why the
  // getter follows the resource string when it changes two lines further down.
  filterRow->SetInfoText(filterRow->DefaultInfoText());
  EXPECT_FALSE(filterRow->IsInfoTextStored());
  cxSetResourceString(&scxGridFilterRowInfoText, "Условие отбора"_a);
  EXPECT_EQ(filterRow->GetInfoText(), "Условие отбора"_a);
  // From here on the text belongs to the row, so putting the resource string back does not touch
  // it.
  filterRow->SetInfoText("Фильтр"_a);
  EXPECT_TRUE(filterRow->IsInfoTextStored());
  cxSetResourceString(&scxGridFilterRowInfoText, LoadResString(&scxGridFilterRowInfoText));
  EXPECT_EQ(filterRow->GetInfoText(), "Фильтр"_a);
}

TEST_F(TableViewModelTest, ThePreviewColumnIsNoColumnAndOnlyAShownPreviewStopsCellMerging) {
  // Merging needs the consent of both the column and the view. The column's option stays on for
  // the whole test, so each later change in City's answer comes from the view.
  City->GetOptions()->SetCellMerging(true);
  EXPECT_TRUE(City->CanCellMerging());
  View->GetPreview()->SetVisible(true);  // without a column it is not shown
  EXPECT_TRUE(View->CanCellMerging());
  // The preview was already set visible, so naming its column is the step that really shows it.
  // This ends merging for the view and hence for City, and it takes Population out of the visible
  // columns: 3 - 1 = 2.
  View->GetPreview()->SetColumn(Population);
  EXPECT_FALSE(View->CanCellMerging());
  EXPECT_FALSE(City->CanCellMerging());
  EXPECT_FALSE(Population->GetVisible());
  EXPECT_EQ(View->GetVisibleColumnCount(), 2);
  // Without a column the preview is no longer shown, and Population returns to the ordinary
  // columns.
  View->GetPreview()->SetColumn(nullptr);
  EXPECT_TRUE(Population->GetVisible());
  // The preview is out of play by now, so the row separator alone is what forbids merging here.
  View->GetOptionsView()->SetRowSeparatorWidth(1);
  EXPECT_FALSE(View->CanCellMerging());
  // A removed preview column leaves the preview.
  View->GetPreview()->SetColumn(Population);
  // Freeing the column has to clear the preview's reference to it, or the preview would keep a
  // dangling pointer. Population itself is dangling after this line and is not used again.
  Population->Free();
  EXPECT_EQ(View->GetPreview()->GetColumn(), nullptr);
}

TEST_F(TableViewModelTest, AssigningAViewCopiesItsEventsAndSpecialRows) {
  // The methods do nothing because the events are never fired here. They only supply values that
  // can be compared between the two views.
  struct THandler : public TObject {
    void Click(TcxGridTableView*, TcxGridColumn*) {}
    void Left(TObject*) {}
  } handler;
  View->SetOnColumnHeaderClick(TcxGridColumnEvent(&handler, &THandler::Click));
  View->SetOnLeftPosChanged(TNotifyEvent(&handler, &THandler::Left));
  View->GetFilterRow()->SetVisible(true);
  View->GetFilterRow()->SetApplyChanges(fracImmediately);
  View->GetNewItemRow()->SetSeparatorWidth(9);
  View->GetPreview()->SetMaxLineCount(7);
  // The copy starts with default options and no columns, so whatever is found in it below was
  // brought by Assign.
  auto* copy = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  copy->Assign(View);
  EXPECT_EQ(copy->GetOnColumnHeaderClick(), View->GetOnColumnHeaderClick());
  EXPECT_EQ(copy->GetOnLeftPosChanged(), View->GetOnLeftPosChanged());
  EXPECT_TRUE(copy->GetFilterRow()->GetVisible());
  EXPECT_EQ(copy->GetFilterRow()->GetApplyChanges(), fracImmediately);
  // The option alone would not be enough: the copy's view data must also have made the filter row
  // that the option asks for.
  EXPECT_NE(copy->GetViewData()->GetFilterRow(), nullptr);
  EXPECT_EQ(copy->GetNewItemRow()->GetSeparatorWidth(), 9);
  EXPECT_EQ(copy->GetPreview()->GetMaxLineCount(), 7);
  EXPECT_EQ(copy->GetColumnCount(), 3);
}

// A layout copy the user groups and sorts differently brings its grouping and sorting back to the
// view, in its order and directions, with the grouping the view had and the copy dropped gone.
TEST_F(TableViewModelTest, ALayoutCopysGroupingAndSortingComeBackToTheView) {
  // The view starts out grouped by Country, so the test can see an old grouping go and not just a
  // new one arrive.
  Country->SetGroupIndex(0);
  auto* copy = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  copy->Assign(View);
  // The copy is prepared after it has received the view's state and before it is changed, so the
  // changes below are the ones made to a layout copy.
  View->PrepareLayoutView(copy);
  // The copy's columns are reached by index, because Country, City and Population point at the
  // view's own columns. The steps drop the old grouping, add another and sort descending, which
  // differs from the default direction.
  copy->GetColumn(Country->GetIndex())->SetGroupIndex(-1);
  copy->GetColumn(Population->GetIndex())->SetGroupIndex(0);
  copy->GetColumn(City->GetIndex())->SetSortOrder(soDescending);
  View->AssignLayoutInUpdate(copy);
  // The copy goes before anything is checked, so the view must hold the layout itself and not
  // refer back to the copy's columns.
  copy->Free();
  Run();
  // The count is asserted first, because the next line reads entry 0 and an empty list would have
  // none.
  ASSERT_EQ(View->GetGroupedColumnCount(), 1);
  EXPECT_EQ(View->GetGroupedColumn(0), Population);
  // Only City is in the sorted list. Population is used for grouping and is not counted among the
  // sorted items.
  ASSERT_EQ(View->GetSortedItemCount(), 1);
  EXPECT_EQ(View->GetSortedItem(0), City);
  EXPECT_EQ(City->GetSortOrder(), soDescending);
  EXPECT_EQ(Country->GetGroupIndex(), -1);
}

TEST_F(TableViewModelTest, AnOlderDescriptionsOptionsGoToThePropertiesThatReplacedThem) {
  // The property paths are the older ones: the new item row's settings lie under OptionsView, and
  // the filter box's visibility and the popup's width directly under Filtering. The width 4 and
  // the popup width 120 are traced through to their new places below.
  const AnsiString text =
      "object Older: TForm\n"
      "  object grdOlder: TcxGrid\n"
      "    object grdOlderView: TcxGridTableView\n"
      "      OptionsView.NewItemRow = True\n"
      "      OptionsView.NewItemRowSeparatorColor = clRed\n"
      "      OptionsView.NewItemRowSeparatorWidth = 4\n"
      "      Filtering.Visible = fvAlways\n"
      "      Filtering.DropDownWidth = 120\n"
      "    end\n"
      "  end\n"
      "end\n";
  Owned<TForm> host(new TForm(nullptr));
  // The form is made with plain new, so the step that follows construction is called by hand
  // before the form is used.
  host->AfterConstruction();
  host->SetName("Older");
  orv::ReadComponentFromText(host.get(), text);
  // Finding the view by name on the form also shows that reading registered it there, although the
  // text nests it inside the grid.
  auto* view = dynamic_cast<TcxGridTableView*>(host->FindComponent("grdOlderView"));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->GetNewItemRow()->GetVisible());
  EXPECT_EQ(view->GetNewItemRow()->GetSeparatorColor(), clRed);
  EXPECT_EQ(view->GetNewItemRow()->GetSeparatorWidth(), 4);
  EXPECT_EQ(view->GetFilterBox()->GetVisible(), fvAlways);
  EXPECT_EQ(view->GetFiltering()->GetItemPopup()->GetDropDownWidth(), 120);
  // Setting the old property has to have its full effect: the row exists in the view data and not
  // only as a flag in the options.
  EXPECT_NE(view->GetViewData()->GetNewItemRecord(), nullptr);
  // They are written under their new names only.
  const AnsiString written = orv::WriteComponentToText(host.get());
  EXPECT_EQ(written.find("OptionsView.NewItemRow"), AnsiString::npos) << written;
  EXPECT_NE(written.find("NewItemRow.Visible = True"), AnsiString::npos) << written;
  EXPECT_NE(written.find("FilterBox.Visible = fvAlways"), AnsiString::npos) << written;
}

// ---- Columns ----

TEST_F(TableViewModelTest, AColumnsWidthKeepsToItsMinimumUnlessItsSizingIsFixed) {
  // With resizing allowed, the minimum wins over the request: 10 is raised to 40.
  City->SetMinWidth(40);
  City->SetWidth(10);
  EXPECT_EQ(City->GetWidth(), 40);
  // With horizontal sizing off the minimum of 40 no longer applies, so even a width of 0 is taken
  // as given.
  City->GetOptions()->SetHorzSizing(false);
  City->SetWidth(0);
  EXPECT_EQ(City->GetWidth(), 0);
  // For a fixed column the minimum follows the width: it now reads 33 and not the earlier 40, so
  // the two cannot contradict each other.
  City->SetWidth(33);
  EXPECT_EQ(City->GetMinWidth(), 33);
  EXPECT_FALSE(City->CanHorzSize());
  // The column allows resizing again, but the view's customizing option forbids it. Both have to
  // agree before a column can be resized.
  City->GetOptions()->SetHorzSizing(true);
  View->GetOptionsCustomize()->SetColumnHorzSizing(false);
  EXPECT_FALSE(City->CanHorzSize());
}

TEST_F(TableViewModelTest, AFooterAlignmentEqualToTheEditorsIsNotStoredAndStaysAfterTheEditorChanges) {
  // Editor properties of its own: the shared default editor stays as it is.
  City->SetPropertiesClassName("TcxTextEditProperties");
  ASSERT_NE(City->GetPropertiesObject(), nullptr);
  // Nothing has been set yet, so this reads the alignment that comes from the editor. It is asked
  // for rather than assumed, since the checks below depend only on being equal to it or not.
  const TAlignment editorAlignment = City->GetFooterAlignmentHorz();
  // Picks an alignment that is certain to differ: right when the editor's is left, and left for
  // any other.
  City->SetFooterAlignmentHorz(editorAlignment == taLeftJustify ? taRightJustify : taLeftJustify);
  EXPECT_TRUE(City->IsFooterAlignmentHorzStored());
  City->SetFooterAlignmentHorz(editorAlignment);
  EXPECT_FALSE(City->IsFooterAlignmentHorzStored());
  // Here the two become equal from the other side: the footer is centered first and the editor is
  // centered afterwards. The footer then has nothing to store, yet it keeps its value, so moving
  // the editor to the right still leaves the footer at center.
  City->SetFooterAlignmentHorz(taCenter);
  City->GetPropertiesValue()->GetAlignment()->SetHorz(taCenter);
  EXPECT_FALSE(City->IsFooterAlignmentHorzStored());
  City->GetPropertiesValue()->GetAlignment()->SetHorz(taRightJustify);
  EXPECT_EQ(City->GetFooterAlignmentHorz(), taCenter);
}

TEST_F(TableViewModelTest, UngroupingByDragShowsAColumnAgainOnlyWhenItWasVisibleBefore) {
  // ChangeGroupIndex reports whether the change was made, and it also handles visibility: the
  // column leaves the header while it serves as a group.
  ASSERT_TRUE(Country->ChangeGroupIndex(0));
  EXPECT_FALSE(Country->GetVisible());
  EXPECT_EQ(View->GetGroupedColumnCount(), 1);
  EXPECT_EQ(View->GetGroupedColumn(0), Country);
  Country->ChangeGroupIndex(-1);
  EXPECT_TRUE(Country->GetVisible());

  // City was already hidden before it was grouped. Ungrouping restores the earlier state and does
  // not simply show the column, so it stays hidden.
  City->SetVisible(false);
  City->ChangeGroupIndex(0);
  City->ChangeGroupIndex(-1);
  EXPECT_FALSE(City->GetVisible());

  // A column that may not be grouped refuses: the result is false and the index stays at -1,
  // meaning not grouped.
  City->GetOptions()->SetGrouping(false);
  EXPECT_FALSE(City->ChangeGroupIndex(0));
  EXPECT_EQ(City->GetGroupIndex(), -1);
}

TEST_F(TableViewModelTest, CopyingWithCellMultiSelectTakesTheSelectedColumnsAndThePreview) {
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  std::vector<TcxCustomGridTableItem*> list;
  // The second argument chooses between the whole view and the selection. With false and no
  // selected column the list is empty; with true it holds the three columns.
  View->GetItemsForCopy(list, false);
  EXPECT_TRUE(list.empty());
  View->GetItemsForCopy(list, true);
  EXPECT_EQ(list.size(), 3u);
  // The same list is passed again with three entries in it. Exactly one remains afterwards, so the
  // call replaces the contents and does not append to them.
  City->SetSelected(true);
  View->GetItemsForCopy(list, false);
  EXPECT_EQ(list, (std::vector<TcxCustomGridTableItem*>{City}));
  // The preview column is added after the selected ones although it is not selected itself,
  // because its text belongs to the copied rows. The clipboard option below takes it out again.
  View->GetPreview()->SetColumn(Population);
  View->GetPreview()->SetVisible(true);
  View->GetItemsForCopy(list, false);
  EXPECT_EQ(list, (std::vector<TcxCustomGridTableItem*>{City, Population}));
  View->GetOptionsBehavior()->SetCopyPreviewToClipboard(false);
  View->GetItemsForCopy(list, false);
  EXPECT_EQ(list, (std::vector<TcxCustomGridTableItem*>{City}));
}

// ---- Rows ----

TEST_F(TableViewModelTest, GroupRowsShowTheirCaptionWithTheSummaryAndExpandByKeys) {
  Country->SetGroupIndex(0);
  // A count placed in the group row itself, which makes the text with the summary differ from the
  // bare caption.
  View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(City, spGroup, skCount, "");
  TcxGridViewData* data = View->GetViewData();
  // Three countries give three group rows, and none is expanded at first, so no town takes up a
  // row.
  ASSERT_EQ(data->GetRowCount(), 3);
  auto* group = dynamic_cast<TcxGridGroupRow*>(data->GetRow(0));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetGroupedColumn(), Country);
  // Nine characters are compared: the six letters of the column's caption, a space, the colon and
  // a space. The group's value comes after them.
  EXPECT_EQ(group->GetCaption().substr(0, 9), "Страна : "_a);
  EXPECT_NE(group->GetDisplayTextWithSummary(), group->GetCaption());
  EXPECT_FALSE(group->GetIsData());

  // The key is passed by reference and a row sets it to 0 once it has handled it. The variable is
  // therefore loaded again before each further call.
  Word key = VK_RIGHT;
  group->KeyDown(key, TShiftState());
  EXPECT_EQ(key, 0);
  EXPECT_GT(data->GetRowCount(), 3);
  EXPECT_TRUE(data->GetRow(0)->GetExpanded());
  EXPECT_NE(dynamic_cast<TcxGridDataRow*>(data->GetRow(1)), nullptr);
  key = VK_LEFT;
  // The row is fetched again rather than taken from `group`, since expanding has changed the row
  // list in the meantime.
  data->GetRow(0)->KeyDown(key, TShiftState());
  EXPECT_EQ(data->GetRowCount(), 3);

  // Groups that are always expanded do not answer the keys.
  View->GetDataController()->SetOptions(View->GetDataController()->GetOptions() + TcxDataControllerOptions{dcoGroupsAlwaysExpanded});
  // Counted only after the option is on, because always-expanded groups may themselves bring more
  // rows. The key staying VK_LEFT means it was not consumed and is left for others to handle.
  const Integer rows = data->GetRowCount();
  key = VK_LEFT;
  data->GetRow(0)->KeyDown(key, TShiftState());
  EXPECT_EQ(key, VK_LEFT);
  EXPECT_EQ(data->GetRowCount(), rows);
}

TEST_F(TableViewModelTest, GroupsSortByTheirSummaryAndTiesKeepTheRecordOrder) {
  Country->SetGroupIndex(0);
  TcxDataSummaryItem* count =
      View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(City, spGroup, skCount, "");
  // From here the groups are ordered by how many towns they have. The grouped column's own sort
  // order still gives the direction and settles ties.
  count->SetSorted(true);
  Country->SetSortOrder(soDescending);
  // Россия 3, then Германия and Франция with 2 each: the tie keeps the grouping's order
  // (descending by name), which the summary's direction does not reverse.
  std::vector<AnsiString> groups;
  for (Integer i = 0; i < View->GetViewData()->GetRowCount(); ++i)
    groups.push_back(View->GetViewData()->GetRow(i)->GetDisplayTexts(Country->GetIndex()));
  EXPECT_EQ(groups, (std::vector<AnsiString>{"Россия"_a, "Франция"_a, "Германия"_a}));

  // Ascending reverses both parts: the two countries with 2 come before Россия with 3, and within
  // the tie Германия precedes Франция by name.
  Country->SetSortOrder(soAscending);
  groups.clear();
  for (Integer i = 0; i < View->GetViewData()->GetRowCount(); ++i)
    groups.push_back(View->GetViewData()->GetRow(i)->GetDisplayTexts(Country->GetIndex()));
  EXPECT_EQ(groups, (std::vector<AnsiString>{"Германия"_a, "Франция"_a, "Россия"_a}));
  // Expanded, each group's rows stay under it.
  View->GetViewData()->ExpandAll(true);
  // The last row is now a town, not a group row. Its country being Россия shows that the towns
  // moved together with their group. The total is 3 group rows plus 7 towns.
  EXPECT_EQ(Texts(Country).back(), "Россия"_a);
  EXPECT_EQ(View->GetViewData()->GetRowCount(), 3 + kTownCount);
}

// The groups are built in the order of their values and then ordered by their summary: a
// selected group row keeps its group when its rows are made anew.
TEST_F(TableViewModelTest, ASelectedGroupRowOfSummarySortedGroupsStaysOnItsCountryWhenTheRowsAreMadeAnew) {
  // Grouped by value alone the order would be Германия, Россия, Франция; by count Россия moves
  // from second to last. The two orders have to differ for this test to prove anything.
  Country->SetGroupIndex(0);
  View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(City, spGroup, skCount, "")->SetSorted(
      true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  // Key presses go to the focused control, so the form must be shown and the grid's site focused,
  // with the resulting messages processed, before End is pressed.
  Show();
  View->GetSite()->SetFocus();
  orv::headless::ProcessMessages();
  // Германия 2, Франция 2, Россия 3; End goes to Россия and selects it.
  TcxGridViewData* data = View->GetViewData();
  ASSERT_EQ(Texts(Country), (std::vector<AnsiString>{"Германия"_a, "Франция"_a, "Россия"_a}));
  orv::headless::PressKey(VK_END, false, false);
  orv::headless::ProcessMessages();
  // Asserted before the data changes, since otherwise the checks at the end could not tell a lost
  // selection from one that was never made.
  ASSERT_TRUE(data->GetRow(2)->GetSelected());

  // Another population: every row is made anew.
  View->GetDataController()->SetValue(3, Population->GetIndex(), Variant(4));
  orv::headless::ProcessMessages();
  ASSERT_EQ(Texts(Country), (std::vector<AnsiString>{"Германия"_a, "Франция"_a, "Россия"_a}));
  // Confusing the two orders would show here. Position 2 in value order is Франция, which stands
  // in row 1 of the summary order, so a selection restored by the wrong index would land there and
  // not on Россия.
  EXPECT_FALSE(data->GetRow(0)->GetSelected());
  EXPECT_FALSE(data->GetRow(1)->GetSelected());
  EXPECT_TRUE(data->GetRow(2)->GetSelected());
}

// Ctrl+Delete on a group row deletes every town under it, also when the groups inside it are
// ordered by their summary rather than by their records.
TEST_F(TableViewModelTest, CtrlDeleteOnAGroupRowDeletesTheTownsOfItsSummarySortedSubgroups) {
  Country->SetGroupIndex(0);
  // A second level under the country. The count summary applies to it as well, so the inner groups
  // are also ordered by their number of towns.
  Population->SetGroupIndex(1);
  TcxDataSummaryItem* count =
      View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->AddItem(City, spGroup, skCount, "");
  count->SetSorted(true);
  // A confirmation would wait for an answer that nobody gives in a headless run.
  View->GetOptionsData()->SetDeletingConfirmation(false);
  Show();
  View->GetSite()->SetFocus();
  orv::headless::ProcessMessages();
  // Россия, with the most towns, is the last group row: Германия 2, Франция 2, Россия 3.
  TcxGridViewData* data = View->GetViewData();
  ASSERT_EQ(data->GetRowCount(), 3);
  ASSERT_EQ(data->GetRow(2)->GetDisplayTexts(Country->GetIndex()), "Россия"_a);
  // Inside it the towns of 1 inhabitant (two) follow the town of 12 (one).
  data->GetRow(2)->SetExpanded(true);
  // Three countries plus the two population groups inside Россия, which are still collapsed. By
  // value 1 would come before 12, but by count 12 (one town) comes before 1 (two towns), so row 3
  // shows 12.
  ASSERT_EQ(data->GetRowCount(), 5);
  ASSERT_EQ(data->GetRow(3)->GetDisplayTexts(Population->GetIndex()), "12"_a);
  // The key acts on the focused row, so the group row is focused first. The last argument of the
  // key press stands for Ctrl.
  data->GetRow(2)->SetFocused(true);
  orv::headless::PressKey(VK_DELETE, false, true);
  orv::headless::ProcessMessages();
  TcxCustomDataController* dc = View->GetDataController();
  std::vector<AnsiString> countries;
  // The remaining towns are read from the records and not from the rows, where collapsed groups
  // would hide them. Sorting the names afterwards makes the comparison independent of record
  // order. Of 7 records the 3 of Россия are gone.
  for (Integer r = 0; r < dc->GetRecordCount(); ++r) countries.push_back(VarToStr(dc->GetValue(r, Country->GetIndex())));
  std::sort(countries.begin(), countries.end());
  EXPECT_EQ(countries, (std::vector<AnsiString>{"Германия"_a, "Германия"_a, "Франция"_a, "Франция"_a}));
}

TEST_F(TableViewModelTest, TheFilterRowChoosesLikeOnlyForWildcardsAndClearsOneColumn) {
  View->GetFilterRow()->SetVisible(true);
  TcxGridFilterRow* row = View->GetViewData()->GetFilterRow();
  ASSERT_NE(row, nullptr);
  // The filter row is a record of kind 2 and the first of its kind. The lookup has to work in both
  // directions, from kind and index to the row and from the row to its kind.
  EXPECT_EQ(View->GetViewData()->RecordOfKind(2, 0), row);
  EXPECT_EQ(View->GetViewData()->KindOfRecord(row), 2);
  struct TCase {
    orv::AnsiLiteral Value;
    TcxFilterOperatorCode Operator;
    Integer Rows;
  };
  // A text without wildcards is compared for equality. The underscore stands for one character, so
  // М_сква finds Москва alone; the percent sign stands for any number, so М% finds both Москва and
  // Мюнхен.
  const TCase cases[] = {{"Омск"_a, focEqual, 1}, {"М_сква"_a, focLike, 1}, {"М%"_a, focLike, 2}};
  for (const TCase& c : cases) {
    // Each pass sets the same column again and the new condition takes the place of the last, as
    // the row counts show. After the loop М% is still in force.
    row->SetValue(City->GetIndex(), Variant(AnsiString(c.Value)));
    TcxFilterCriteriaItem* item = row->GetFilterCriteriaItem(City->GetIndex());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetOperatorCode(), c.Operator) << AnsiString(c.Value);
    EXPECT_EQ(View->GetViewData()->GetRowCount(), c.Rows) << AnsiString(c.Value);
    Variant value;
    // The row gives the text back as it was typed, wildcards included.
    row->GetValue(City->GetIndex(), value);
    EXPECT_EQ(value.AsString(), AnsiString(c.Value));
  }
  // Conditions on different columns must both hold. М% alone would leave Москва and Мюнхен, and
  // the country removes Мюнхен.
  row->SetValue(Country->GetIndex(), Variant(AnsiString("Россия"_a)));
  EXPECT_EQ(Texts(City), (std::vector<AnsiString>{"Москва"_a}));
  // An empty value removes City's condition and nothing else, so the three towns of Россия are
  // shown again.
  row->SetValue(City->GetIndex(), Variant(AnsiString()));
  EXPECT_EQ(row->GetFilterCriteriaItem(City->GetIndex()), nullptr);
  EXPECT_NE(row->GetFilterCriteriaItem(Country->GetIndex()), nullptr);
  EXPECT_EQ(View->GetViewData()->GetRowCount(), 3);

  // Hiding the filter row removes its object from the view data, so `row` must not be used after
  // this line.
  View->GetFilterRow()->SetVisible(false);
  EXPECT_EQ(View->GetViewData()->GetFilterRow(), nullptr);
  EXPECT_EQ(View->GetViewData()->RecordOfKind(2, 0), nullptr);
}

// ---- Recently used filters ----

TEST_F(TableViewModelTest, RecentlyUsedFiltersOfferAllButTheFilterInForce) {
  TcxCustomGridTableFiltering* filtering = View->GetFiltering();
  // The limit applies to the entries on offer, not to those kept. One more can be held for the
  // filter in force, which is not offered.
  filtering->SetMRUItemsListCount(2);
  TcxDataFilterCriteria* filter = View->GetDataController()->GetFilter();
  // Stands for one use of a filter: the old condition is replaced inside a single update, so no
  // unfiltered state appears in between, and the finished filter is then remembered.
  auto apply = [&](const AnsiString& city) {
    filter->BeginUpdate();
    filter->Clear();
    filter->AddItem(filter->GetRoot(), City, focEqual, Variant(city), city);
    filter->SetActive(true);
    filter->EndUpdate();
    filtering->AddFilterToMRUItems();
  };
  apply("Омск"_a);
  // The only remembered filter is the one in force. Choosing it would change nothing, so the list
  // has nothing to offer and is not available.
  EXPECT_EQ(filtering->GetMRUItems()->GetItemCount(), 1);
  EXPECT_EQ(filtering->GetMRUItems()->GetVisibleItemCount(), 0);
  EXPECT_FALSE(filtering->IsMRUItemsListAvailable());
  apply("Лион"_a);
  // After Тверь the order is Тверь, Лион, Омск. Applying Лион again moves it without adding a
  // duplicate: Лион, Тверь, Омск.
  apply("Тверь"_a);
  apply("Лион"_a);  // moves to the front again
  TcxGridFilterMRUItems* items = filtering->GetMRUItems();
  EXPECT_EQ(items->GetItemCount(), 3);  // two shown, plus the one in force
  EXPECT_EQ(items->GetVisibleItemCount(), 2);
  EXPECT_TRUE(items->GetItem(0)->IsSameFilter(filter));
  EXPECT_TRUE(filtering->IsMRUItemsListAvailable());

  // Choosing an entry applies its conditions and keeps the filter active.
  TcxGridFilterMRUItem* tver = items->GetVisibleItemAt(0);
  tver->ApplyTo(filter);
  EXPECT_EQ(Texts(City), (std::vector<AnsiString>{"Тверь"_a}));
  EXPECT_TRUE(filter->GetActive());
}


// ---- Layout storage ----

// A layout storage as an application keeps one: each object's named values in the order the
// object lists them, and its children in their order, made again by name and class when missing.
struct TStoredNode {
  AnsiString Name, ClassName;
  // Pairs in a list rather than a map, because the order in which an object names its values is
  // part of what is stored and is used again when restoring.
  std::vector<std::pair<AnsiString, Variant>> Values;
  std::vector<TStoredNode> Children;
  // Compares name, class, values and children in order and goes down through the whole tree, so
  // two layouts can be checked with a single comparison.
  friend bool operator==(const TStoredNode&, const TStoredNode&) = default;
};

// A child may be listed with its name or with an empty text, in which case the object is asked for
// it. Storing and restoring both use this function, so a child is found again under the name it
// was stored with.
AnsiString StoredChildName(TStringList& children, Integer i) {
  AnsiString name = children.Get(i);
  if (name.empty())
    if (auto* stored = dynamic_cast<IcxStoredObject*>(children.GetObject(i))) name = stored->GetObjectName();
  return name;
}

// Takes the values first and then goes down into the children. The two interfaces are looked up
// separately, since an object may have either without the other; one with neither gives a node
// with just its name and class.
TStoredNode StoreObject(TObject* object, const AnsiString& name) {
  TStoredNode node{name, object->ClassName(), {}, {}};
  if (auto* stored = dynamic_cast<IcxStoredObject*>(object)) {
    TStringList names;
    stored->GetProperties(&names);
    for (Integer i = 0; i < names.GetCount(); ++i) {
      Variant value;
      stored->GetPropertyValue(names.Get(i), value);
      node.Values.emplace_back(names.Get(i), value);
    }
  }
  if (auto* parent = dynamic_cast<IcxStoredParent*>(object)) {
    TStringList children;
    parent->GetChildren(&children);
    for (Integer i = 0; i < children.GetCount(); ++i)
      node.Children.push_back(StoreObject(children.GetObject(i), StoredChildName(children, i)));
  }
  return node;
}

// The mirror of StoreObject: an object's own values are set before its children are restored, both
// in stored order.
void RestoreObject(TObject* object, const TStoredNode& node) {
  if (auto* stored = dynamic_cast<IcxStoredObject*>(object))
    for (const auto& [name, value] : node.Values) stored->SetPropertyValue(name, value);
  auto* parent = dynamic_cast<IcxStoredParent*>(object);
  if (!parent) return;
  for (const TStoredNode& child : node.Children) {
    // The children are listed anew for each stored child, because the one before may just have
    // been created. A link such as SummaryGroup0_Link0 depends on SummaryGroup0 having been made
    // earlier in the same loop.
    TStringList existing;
    parent->GetChildren(&existing);
    TObject* target = nullptr;
    for (Integer i = 0; i < existing.GetCount() && !target; ++i)
      if (StoredChildName(existing, i) == child.Name) target = existing.GetObject(i);
    // An object that exists already is reused, so restoring over columns adds no duplicates. A
    // parent may refuse to create a child, and then that whole branch is skipped.
    if (!target) target = parent->CreateChild(child.Name, child.ClassName);
    if (target) RestoreObject(target, child);
  }
}

TStoredNode StoreView(TcxGridTableView* view) { return StoreObject(view, view->GetObjectName()); }

// The view is told before the first value arrives and after the last, so it can tell restoring
// from ordinary changes and finish what depends on several values.
void RestoreView(TcxGridTableView* view, const TStoredNode& layout) {
  view->BeforeRestoring();
  RestoreObject(view, layout);
  view->AfterRestoring();
}

// Looks only at direct children, not deeper, and returns null when there is none. The pointer
// leads into the given node and is valid no longer than that node.
const TStoredNode* FindStored(const TStoredNode& node, const AnsiString& name) {
  for (const TStoredNode& child : node.Children)
    if (child.Name == name) return &child;
  return nullptr;
}

TEST_F(TableViewModelTest, AStoredLayoutBringsTheRecentFiltersAndTheSummariesIntoAFreshView) {
  View->SetStoringName("Towns");
  View->SetStorageOptionsValue(3);  // filters and summaries
  // The user filters three times in the filter dialog; each applied filter is remembered.
  TcxDataFilterCriteria* filter = View->GetDataController()->GetFilter();
  for (const AnsiString city : {"Омск"_a, "Лион"_a, "Тверь"_a}) {
    filter->BeginUpdate();
    filter->Clear();
    filter->AddItem(filter->GetRoot(), City, focEqual, Variant(city), city);
    // The filter is remembered by the dialog's apply step below and not by a direct call as in the
    // earlier test.
    filter->EndUpdate();
    View->GetFiltering()->FilterControlDialogApply(nullptr);
  }
  TcxGridFilterMRUItems* mru = View->GetFiltering()->GetMRUItems();
  ASSERT_EQ(mru->GetItemCount(), 3);
  // A footer sum, a group count shown in the group footers and sorting the groups, and a summary
  // group of its own for the country.
  Population->GetSummary()->SetFooterKind(skSum);
  Population->GetSummary()->SetFooterFormat("= 0");
  TcxDataSummary* summary = View->GetDataController()->GetSummary();
  // This count is placed in the group footer rather than the group row, a position the restored
  // item has to show again.
  TcxDataSummaryItem* count = summary->GetDefaultGroupSummaryItems()->AddItem(City, spFooter, skCount, "");
  count->SetSorted(true);
  // A summary group ties summaries to grouping columns: its links name the columns and its items
  // the summaries used for them.
  TcxDataSummaryGroup* group = summary->GetSummaryGroups()->Add();
  group->GetLinks()->Add()->SetItemLink(Country);
  group->GetSummaryItems()->AddItem(Population, spGroup, skMax, "max 0");
  // Taken before the second view exists. It is both the source for restoring and the yardstick for
  // the comparison at the end.
  const TStoredNode layout = StoreView(View);

  // The names the storage keeps, oldest recent filter first.
  std::vector<AnsiString> names;
  for (const auto& value : layout.Values) names.push_back(value.first);
  // Guards the step back by six from the end in the next comparison.
  ASSERT_GE(names.size(), 6u);
  // The highest number comes first for a reason: values are set in this order and a newly
  // remembered filter goes to the front, so the newest, item 0, has to be the last one added.
  EXPECT_EQ(std::vector<AnsiString>(names.end() - 6, names.end()),
            (std::vector<AnsiString>{"FilterActive", "Filter", "FilterMRUItem2", "FilterMRUItem1", "FilterMRUItem0",
                                     "Version"}));
  // Links and items of a group are stored flat beside the group as children of the view. Their
  // names carry the group's number, which is how they find their group again.
  for (const char* name : {"FooterSummaryItem0", "DefaultGroupSummaryItem0", "SummaryGroup0", "SummaryGroup0_Item0",
                           "SummaryGroup0_Link0"})
    EXPECT_NE(FindStored(layout, name), nullptr) << name;
  ASSERT_NE(FindStored(layout, "SummaryGroup0_Link0"), nullptr);
  // A column is stored as the text of its index and not by name, so the layout fits only a view
  // whose columns stand in the same order.
  EXPECT_EQ(FindStored(layout, "SummaryGroup0_Link0")->Values,
            (std::vector<std::pair<AnsiString, Variant>>{{"Column", Variant(AnsiString("0"))}}));

  // A fresh view with the same columns and nothing else.
  auto* fresh = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  // The storing name and the options match the first view's, because the final comparison covers
  // the name of the root node and the list of values as well.
  fresh->SetStoringName("Towns");
  fresh->SetStorageOptionsValue(3);
  std::vector<TcxGridColumn*> columns;
  for (TcxGridColumn* column : {Country, City, Population}) {
    // Same order as in the first view: columns[0] corresponds to Country, [1] to City and [2] to
    // Population. The checks below compare against these pointers to see that links lead to the
    // new view's columns and not to the old ones.
    columns.push_back(fresh->CreateColumn());
    columns.back()->SetCaption(column->GetCaption());
  }
  RestoreView(fresh, layout);

  TcxGridFilterMRUItems* restored = fresh->GetFiltering()->GetMRUItems();
  ASSERT_EQ(restored->GetItemCount(), 3);
  // Captions are compared position by position, which also proves that the order of the three
  // filters survived.
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(restored->GetItem(i)->GetCaption(), mru->GetItem(i)->GetCaption()) << i;
  TcxDataSummary* freshSummary = fresh->GetDataController()->GetSummary();
  ASSERT_EQ(freshSummary->GetFooterSummaryItems()->GetCount(), 1);
  TcxDataSummaryItem* sum = freshSummary->GetFooterSummaryItems()->GetSummaryItem(0);
  EXPECT_EQ(sum->GetItemLink(), columns[2]);
  EXPECT_EQ(sum->GetKind(), skSum);
  EXPECT_EQ(sum->GetFormat(), "= 0");
  ASSERT_EQ(freshSummary->GetDefaultGroupSummaryItems()->GetCount(), 1);
  TcxDataSummaryItem* freshCount = freshSummary->GetDefaultGroupSummaryItems()->GetSummaryItem(0);
  EXPECT_EQ(freshCount->GetItemLink(), columns[1]);
  EXPECT_EQ(freshCount->GetPosition(), spFooter);
  EXPECT_TRUE(freshCount->GetSorted());
  ASSERT_EQ(freshSummary->GetSummaryGroups()->GetCount(), 1);
  TcxDataSummaryGroup* freshGroup = freshSummary->GetSummaryGroups()->GetGroup(0);
  ASSERT_EQ(freshGroup->GetLinks()->GetCount(), 1);
  EXPECT_EQ(freshGroup->GetLinks()->GetLink(0)->GetItemLink(), columns[0]);
  ASSERT_EQ(freshGroup->GetSummaryItems()->GetCount(), 1);
  EXPECT_EQ(freshGroup->GetSummaryItems()->GetSummaryItem(0)->GetItemLink(), columns[2]);
  EXPECT_EQ(freshGroup->GetSummaryItems()->GetSummaryItem(0)->GetKind(), skMax);
  // Stored again, the fresh view gives the same layout.
  EXPECT_TRUE(StoreView(fresh) == layout);
}

TEST_F(TableViewModelTest, ADamagedLayoutsSummaryNamesAndFilterTextsMakeNothing) {
  View->SetStoringName("Towns");
  View->SetStorageOptionsValue(3);
  TcxDataSummary* summary = View->GetDataController()->GetSummary();
  // Made tells whether CreateChild is expected to return an object for the name.
  struct TCase {
    const char* Name;
    Boolean Made;
  };
  // The order of the cases is part of the test. The first name is refused while no group exists,
  // and the same kind of name succeeds after the third case has made group 0. Group 5 never
  // exists, so its link is refused.
  const TCase cases[] = {
      {"SummaryGroup0_Item0", false},  // no such group yet
      {"SummaryGroupX", false},        // no number
      {"SummaryGroup0", true},         {"SummaryGroup0_Link0", true},
      {"SummaryGroup5_Link0", false},  {"SummaryGroup0_Item3", true},  // only the group's index counts
  };
  // The same class name is passed for groups, links and items alike, so for these cases the name
  // alone decides what is made.
  for (const TCase& c : cases)
    EXPECT_EQ(View->CreateChild(c.Name, "TcxDataSummaryItem") != nullptr, c.Made) << c.Name;
  // One group in total: neither the refused names nor the link and item names have created
  // another.
  EXPECT_EQ(summary->GetSummaryGroups()->GetCount(), 1);
  // Without the summary flag no summary object is made or listed.
  View->SetStorageOptionsValue(1);
  // Storage option 1 leaves out the summary bit that 3 included, so even a well-formed name is
  // refused.
  EXPECT_EQ(View->CreateChild("FooterSummaryItem0", "TcxGridTableSummaryItem"), nullptr);
  EXPECT_EQ(summary->GetFooterSummaryItems()->GetCount(), 0);
  TStringList children;
  View->GetChildren(&children);
  // With summaries left out, only the view's columns remain as children.
  EXPECT_EQ(children.GetCount(), View->GetItemCount());

  // A recent filter whose text is short or not hexadecimal is not added; neither is a kind or a
  // position no summary has.
  for (const char* text : {"", "Hex:0", "Hex:ZZ", "Hex:123"})
    View->SetPropertyValue("FilterMRUItem0", Variant(AnsiString(text)));
  EXPECT_EQ(View->GetFiltering()->GetMRUItems()->GetItemCount(), 0);
  Population->GetSummary()->SetFooterKind(skSum);
  TcxDataSummaryItem* footer = summary->GetFooterSummaryItems()->GetSummaryItem(0);
  // The position is noted beforehand, so the check below needs no assumption about the default.
  const TcxSummaryPosition position = footer->GetStoredPosition();
  auto* sum = dynamic_cast<IcxStoredObject*>(footer);
  ASSERT_NE(sum, nullptr);
  // Neither 200 nor -1 is a valid ordinal. Such values are ignored and the earlier kind and
  // position stay, rather than being cast to an enum value that does not exist.
  sum->SetPropertyValue("Kind", Variant(Integer(200)));
  sum->SetPropertyValue("Position", Variant(Integer(-1)));
  EXPECT_EQ(footer->GetKind(), skSum);
  EXPECT_EQ(footer->GetStoredPosition(), position);
}

// A column that grouping hid comes back when it is ungrouped, in a copy of the view as in the
// view that takes a layout copy's grouping back.
TEST_F(TableViewModelTest, AColumnHiddenByGroupingReappearsOnUngroupingInACopyAndAfterALayoutCopy) {
  // Makes grouping hide the column, which sets up the state whose return is tested here.
  View->GetOptionsCustomize()->SetColumnHidingOnGrouping(true);
  Country->ChangeGroupIndex(0, true);
  Run();
  ASSERT_FALSE(Country->GetVisible());
  auto* copy = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  copy->Assign(View);
  View->PrepareLayoutView(copy);
  TcxGridColumn* copiedCountry = copy->GetColumn(Country->GetIndex());
  ASSERT_EQ(copiedCountry->GetGroupIndex(), 0);
  // The copy never grouped this column itself; it received it grouped and hidden. It reappears
  // only because Assign also carried over that grouping was the reason for hiding it.
  copiedCountry->ChangeGroupIndex(-1, true);
  EXPECT_TRUE(copiedCountry->GetVisible());
  // Now the hiding happens in the copy alone, so the view can learn of it only through the layout
  // it takes back.
  copy->GetColumn(City->GetIndex())->ChangeGroupIndex(0, true);
  ASSERT_FALSE(copy->GetColumn(City->GetIndex())->GetVisible());
  View->AssignLayoutInUpdate(copy);
  copy->Free();
  Run();
  ASSERT_EQ(City->GetGroupIndex(), 0);
  EXPECT_FALSE(City->GetVisible());
  // The copy is gone, so the view itself must know that City was hidden by grouping and not by the
  // user. Otherwise the column would stay hidden after ungrouping.
  City->ChangeGroupIndex(-1, true);
  EXPECT_TRUE(City->GetVisible());
}

}  // namespace
}  // namespace grid_table_model_test
