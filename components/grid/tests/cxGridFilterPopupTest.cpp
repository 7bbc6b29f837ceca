// The filter drop-downs of a dataset-bound view over the fixture town table, driven by the mouse
// and keys of the headless desktop: a column's filter button lists the column's values in the
// locale's order and filters the grid by the one clicked or by the ones checked; the filter box's
// drop-down lists the recently used filters and applies one; the view's filter dialog hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "components/editors-more/cxLabel.h"
#include "components/editors/cxButtons.h"
#include "components/editors/cxDropDownEdit.h"
#include "components/editors/cxTextEdit.h"
#include "components/filtercontrol/cxFilterControlDialog.h"
#include "components/filtercontrol/cxFilterDialog.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridCustomTableViewFiltering.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridFilterPopup.h"
#include "components/grid/cxGridLevel.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace grid_filter_popup_test {

using orv::test::Owned;

std::string PopupGoldenPath(const char* name) {
  return std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/" + name;
}

class TGridFilterPopupHost : public TForm {
  ORV_CLASS(TGridFilterPopupHost, TForm)
 public:
  explicit TGridFilterPopupHost(TComponent* owner) : TForm(owner) {}
};

ORV_PUBLISH(TGridFilterPopupHost) {}

const char* const kPopupGridText =
    "object Host: TGridFilterPopupHost\n"
    "object grdTowns: TcxGrid\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Width = 460\n"
    "  Height = 240\n"
    "  LookAndFeel.Kind = lfOffice11\n"
    "  LookAndFeel.NativeStyle = False\n"
    "  Font.Height = -11\n"
    "  Font.Name = 'MS Sans Serif'\n"
    "  object grdTownsView: TcxGridDBTableView\n"
    "    DataController.DataSource = dsTowns\n"
    "    DataController.Options = [dcoAnsiSort]\n"
    "    OptionsView.ShowColumnFilterButtons = sfbAlways\n"
    "    OptionsView.GroupByBox = False\n"
    "    object grdTownsViewCOUNTRY: TcxGridDBColumn\n"
    "      DataBinding.FieldName = 'COUNTRY'\n"
    "      Width = 170\n"
    "    end\n"
    "    object grdTownsViewCITY: TcxGridDBColumn\n"
    "      DataBinding.FieldName = 'CITY'\n"
    "      Width = 120\n"
    "    end\n"
    "    object grdTownsViewLAT: TcxGridDBColumn\n"
    "      DataBinding.FieldName = 'LAT'\n"
    "      Width = 80\n"
    "    end\n"
    "  end\n"
    "  object grdTownsLevel: TcxGridLevel\n"
    "    GridView = grdTownsView\n"
    "  end\n"
    "end\n"
    "end\n";

class GridFilterPopupTest : public orv::test::HeadlessFormTest {
 protected:
  GridFilterPopupTest() : HeadlessFormTest({0, 0, 480, 460}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Temp.Write("ORVANE.DBF", dbftest::TownTableBytes());
    Form->SetName("Host");
    auto* database = new TDsDatabase(Form.get());
    database->SetDatabaseName(Temp.Dir);
    Table = new TDsDbfTable(Form.get());
    Table->SetDatabase(database);
    Table->SetCodePage(dBASE_RUS_cp866);
    Table->SetReadOnly(true);
    Table->SetTableName("ORVANE.DBF");
    Table->Open();
    auto* source = new TDataSource(Form.get());
    source->SetName("dsTowns");
    source->SetDataSet(Table);
    AnsiString text = kPopupGridText;
    text.replace(text.find("TGridFilterPopupHost"), 20, Form->ClassName());
    orv::ReadComponentFromText(Form.get(), text);
    Grid = dynamic_cast<TcxGrid*>(Form->FindComponent("grdTowns"));
    ASSERT_NE(Grid, nullptr);
    View = dynamic_cast<TcxGridDBTableView*>(Form->FindComponent("grdTownsView"));
    ASSERT_NE(View, nullptr);
    Show();
    Run();
  }
  void TearDown() override {
    orv::headless::SetIdleHandler(nullptr);
    HeadlessFormTest::TearDown();
  }

  TcxGridDBColumn* Column(const char* field) const {
    return dynamic_cast<TcxGridDBColumn*>(Form->FindComponent(AnsiString("grdTownsView") + field));
  }
  TcxCustomGridTableController* Ctrl() const { return View->GetTableController(); }
  TcxGridFilterPopup* FilterPopup() const { return static_cast<TcxGridFilterPopup*>(Ctrl()->GetFilterPopup()); }
  TcxGridFilterMRUItemsPopup* MRUPopup() const {
    return static_cast<TcxGridFilterMRUItemsPopup*>(Ctrl()->GetFilterMRUItemsPopup());
  }
  TcxCustomDataController* DC() const { return View->GetDataController(); }
  TcxGridTableViewInfo* ViewInfo() const { return static_cast<TcxGridTableViewInfo*>(View->GetViewInfo()); }
  TcxGridColumnHeaderViewInfo* HeaderOf(TcxGridColumn* column) const {
    TcxGridHeaderViewInfo* header = ViewInfo()->HeaderViewInfo();
    for (Integer i = 0; i < header->Count(); ++i)
      if (header->GetItemColumn(i) == column) return header->Item(i);
    return nullptr;
  }
  TcxGridColumnHeaderFilterButtonViewInfo* FilterButtonOf(TcxGridColumn* column) const {
    TcxGridColumnHeaderViewInfo* header = HeaderOf(column);
    for (Integer i = 0; header && i < header->AreaCount(); ++i)
      if (auto* button = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->Area(i))) return button;
    return nullptr;
  }
  static TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
  void ClickSite(const TPoint& client) {
    const TPoint p = View->GetSite()->ClientToScreen(client);
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown(0);
    Run();
    orv::headless::MouseUp(0);
    Run();
  }
  // Opens the column's filter drop-down by a click on its header's filter button.
  TcxGridFilterPopup* OpenFilterPopup(TcxGridColumn* column) {
    TcxGridFilterPopup* popup = FilterPopup();
    popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
    TcxGridColumnHeaderFilterButtonViewInfo* button = FilterButtonOf(column);
    EXPECT_NE(button, nullptr);
    if (!button) return popup;
    ClickSite(Centre(button->GetBounds()));
    EXPECT_TRUE(popup->IsVisible());
    return popup;
  }
  // The items the filter builder opened from the filter box offers a new condition: Insert adds
  // a condition, Enter opens its item chooser; then Esc and Cancel.
  std::vector<AnsiString> ItemsTheFilterBuilderOffers() {
    View->GetFilterBox()->SetVisible(fvAlways);
    View->GetFilterBox()->SetCustomizeDialog(true);
    Run();
    TcxGridFilterButtonsViewInfo* buttons = ViewInfo()->GetFilterViewInfo()->GetButtonsViewInfo();
    TcxCustomGridFilterButtonViewInfo* customize = nullptr;
    for (Integer i = 0; i < buttons->Count(); ++i)
      if (dynamic_cast<TcxGridFilterCustomizeButtonViewInfo*>(buttons->Item(i))) customize = buttons->Item(i);
    EXPECT_NE(customize, nullptr);
    if (!customize) return {};
    EXPECT_TRUE(customize->GetVisible());
    std::vector<AnsiString> offered;
    Integer step = 0;
    orv::headless::SetIdleHandler([&] {
      for (Integer i = 0; i < Screen->GetFormCount(); ++i)
        if (auto* dialog = dynamic_cast<TfmFilterControlDialog*>(Screen->GetForm(i))) {
          if (!dialog->GetVisible() || step > 3) return false;
          TcxCustomFilterControl* control = dialog->GetFilterControl();
          switch (step++) {
            case 0:
              control->SetFocus();
              orv::headless::PressKey(VK_INSERT);
              orv::headless::PressKey(VK_RETURN);
              return true;
            case 1: {
              TStrings* items = control->GetChooser()->GetProperties()->GetItems();
              for (Integer k = 0; k < items->GetCount(); ++k) offered.push_back(items->Get(k));
              orv::headless::PressKey(VK_ESCAPE);
              return true;
            }
            default: {
              TcxButton* cancel = dialog->btCancel;
              const TPoint p = cancel->ClientToScreen(TPoint{cancel->GetWidth() / 2, cancel->GetHeight() / 2});
              orv::headless::AdvanceTime(1000);
              orv::headless::Click(p.X, p.Y);
              return true;
            }
          }
        }
      return false;
    });
    ClickSite(Centre(customize->GetBounds()));
    orv::headless::SetIdleHandler(nullptr);
    EXPECT_GE(step, 3);
    return offered;
  }
  std::vector<AnsiString> ListTexts(TcxGridPopupListBox* list) const {
    std::vector<AnsiString> texts;
    for (Integer i = 0; i < list->GetItems()->GetCount(); ++i) texts.push_back(list->GetItems()->Get(i));
    return texts;
  }
  // A click on an entry of a drop-down's list: on its check box, or on its text.
  void ClickEntry(TcxGridPopupListBox* list, Integer index, bool onCheck = false) {
    ASSERT_GE(index, 0);
    TWinControl* inner = list->GetInnerListBox();
    const TRect r = list->GetInnerListBox()->ItemRect(index);
    const TPoint client{onCheck ? r.Left + list->CheckAreaWidth() / 2 : r.Right - 10, (r.Top + r.Bottom) / 2};
    const TPoint p = inner->ClientToScreen(client);
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown(0);
    Run();
    orv::headless::MouseUp(0);
    Run();
  }
  static void Key(int vk) {
    orv::headless::PressKey(vk);
    Run();
  }
  // The towns the table holds whose field has one of the texts, counted by walking the table.
  Integer CountWhere(const char* field, const std::vector<AnsiString>& texts) {
    Integer count = 0;
    for (Table->First(); !Table->GetEOF(); Table->Next()) {
      const AnsiString value = Table->FieldByName(field)->GetAsString();
      for (const AnsiString& text : texts)
        if (value == text) ++count;
    }
    return count;
  }
  void ExpectScreenGolden(const char* name) {
    const orv::TImageCheck check = orv::MatchGoldenImage(orv::headless::CaptureScreen(), PopupGoldenPath(name));
    EXPECT_TRUE(check) << check.Message;
  }

  dbftest::TTempDir Temp;
  TDsDbfTable* Table = nullptr;
  TcxGrid* Grid = nullptr;
  TcxGridDBTableView* View = nullptr;
};

TEST_F(GridFilterPopupTest, AColumnsDropDownListsItsCountriesInTheLocalesOrderAndAClickFiltersTheGrid) {
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("COUNTRY"));
  ASSERT_TRUE(popup->IsVisible());
  EXPECT_EQ(popup->GetItem(), Column("COUNTRY"));
  // "Сан-Томе и Принсипи" before "США": the locale's order, not the code page's.
  static const orv::AnsiLiteral kExpected[] = {
      "(All)"_a,  "(Custom...)"_a, "Австралия"_a,           "Беларусь"_a, "Бразилия"_a, "Великобритания"_a,
      "Гана"_a,   "Россия"_a,      "Сан-Томе и Принсипи"_a, "США"_a,      "Украина"_a,  "Эквадор"_a};
  std::vector<AnsiString> expected;
  for (const orv::AnsiLiteral& text : kExpected) expected.push_back(AnsiString(text));
  EXPECT_EQ(ListTexts(popup->GetListBox()), expected);
  // Check boxes by default, no apply button (changes apply at once); "(All)" is selected while the
  // column is not filtered.
  EXPECT_TRUE(popup->GetListBox()->GetShowChecks());
  EXPECT_EQ(popup->GetApplyButton()->GetParent(), nullptr);
  EXPECT_EQ(popup->GetListBox()->GetItemIndex(), 0);
  // It drops down from the filter button, as wide as the header at least.
  const TRect header = HeaderOf(Column("COUNTRY"))->GetBounds();
  const TRect button = FilterButtonOf(Column("COUNTRY"))->GetBounds();
  const TPoint buttonBottom = View->GetSite()->ClientToScreen(TPoint{header.Left, button.Bottom});
  EXPECT_EQ(popup->GetTop(), buttonBottom.Y);
  EXPECT_GE(popup->GetWidth(), header.Width());

  // The pointer selects the entry under it.
  const Integer russia = popup->GetListBox()->GetItems()->IndexOf("Россия"_a);
  const TRect r = popup->GetListBox()->GetInnerListBox()->ItemRect(russia);
  const TPoint over = popup->GetListBox()->GetInnerListBox()->ClientToScreen(Centre(r));
  orv::headless::MouseMove(over.X, over.Y);
  Run();
  EXPECT_EQ(popup->GetListBox()->GetItemIndex(), russia);
  ExpectScreenGolden("filter-popup-countries.png");

  // A click on the text filters by that country alone and closes the drop-down.
  ClickEntry(popup->GetListBox(), russia);
  EXPECT_FALSE(popup->IsVisible());
  const Integer expectedCount = CountWhere("COUNTRY", {"Россия"_a});
  EXPECT_EQ(expectedCount, 5);
  EXPECT_EQ(DC()->GetFilter()->GetFilterCaption(), "(COUNTRY = Россия)"_a);
  EXPECT_TRUE(DC()->GetFilter()->GetActive());
  EXPECT_EQ(DC()->GetFilteredRecordCount(), expectedCount);
  EXPECT_EQ(View->GetViewData()->GetRowCount(), expectedCount);
  EXPECT_EQ(View->GetFiltering()->GetMRUItems()->GetItemCount(), 1);

  // Opened again without check boxes (a checked list offers no recently used values), the
  // recently used value heads the list above a separator, and the filtered value is the selected
  // entry.
  Column("COUNTRY")->GetOptions()->SetFilteringPopupMultiSelect(false);
  popup = OpenFilterPopup(Column("COUNTRY"));
  EXPECT_EQ(popup->GetListBox()->GetItems()->Get(0), "Россия"_a);
  EXPECT_EQ(popup->EntryKind(1), Integer(fvkGridSeparator));
  EXPECT_FALSE(popup->GetListBox()->IsItemSelectable(1));
  EXPECT_EQ(popup->GetListBox()->GetItems()->Get(popup->GetListBox()->GetItemIndex()), "Россия"_a);
  // "(All)" clears the column's filter.
  ClickEntry(popup->GetListBox(), popup->GetListBox()->GetItems()->IndexOf("(All)"));
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_TRUE(DC()->GetFilter()->IsEmptyCriteria());
  Integer all = 0;
  for (Table->First(); !Table->GetEOF(); Table->Next()) ++all;
  EXPECT_EQ(View->GetViewData()->GetRowCount(), all);
}

TEST_F(GridFilterPopupTest, AColumnBoundToAnotherFieldForgetsTheValuesItWasFilteredByLast) {
  TcxGridDBColumn* column = Column("COUNTRY");
  column->GetOptions()->SetFilteringPopupMultiSelect(false);
  TcxGridFilterPopup* popup = OpenFilterPopup(column);
  ClickEntry(popup->GetListBox(), popup->GetListBox()->GetItems()->IndexOf("Россия"_a));
  popup = OpenFilterPopup(column);
  ClickEntry(popup->GetListBox(), popup->GetListBox()->GetItems()->IndexOf("(All)"));
  ASSERT_TRUE(DC()->GetFilter()->IsEmptyCriteria());

  // Bound to the field it already has, the column keeps its recent value at the list's head.
  column->GetDataBinding()->SetFieldName("COUNTRY");
  popup = OpenFilterPopup(column);
  EXPECT_EQ(popup->GetListBox()->GetItems()->Get(0), "Россия"_a);
  EXPECT_EQ(popup->EntryKind(1), Integer(fvkGridSeparator));
  Key(VK_ESCAPE);

  // Bound to the towns' names (text too, so the value type stays), a country is no recent value.
  column->GetDataBinding()->SetFieldName("CITY");
  popup = OpenFilterPopup(column);
  const std::vector<AnsiString> texts = ListTexts(popup->GetListBox());
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "(All)");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Россия"_a), 0);
  for (Integer i = 0; i < Integer(texts.size()); ++i) EXPECT_NE(popup->EntryKind(i), Integer(fvkGridSeparator)) << i;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Омск"_a), texts.end());
  Key(VK_ESCAPE);
}

TEST_F(GridFilterPopupTest, LoweringTheColumnsRecentValuesCountCutsEveryColumnsRecentValuesAtOnce) {
  TcxGridDBColumn* column = Column("COUNTRY");
  column->GetOptions()->SetFilteringPopupMultiSelect(false);
  static const orv::AnsiLiteral kCountries[] = {"Россия"_a, "Гана"_a, "Бразилия"_a};
  for (const orv::AnsiLiteral& country : kCountries) {
    TcxGridFilterPopup* popup = OpenFilterPopup(column);
    ClickEntry(popup->GetListBox(), popup->GetListBox()->GetItems()->IndexOf(AnsiString(country)));
    ASSERT_FALSE(popup->IsVisible());
  }
  TcxGridFilterPopup* popup = OpenFilterPopup(column);
  ASSERT_EQ(popup->EntryKind(3), Integer(fvkGridSeparator)) << "three recent values head the list";
  Key(VK_ESCAPE);

  // The published count, set while the view shows: the two most recent values stay.
  auto* filtering = dynamic_cast<TcxGridTableFiltering*>(View->GetFiltering());
  ASSERT_NE(filtering, nullptr);
  filtering->SetColumnMRUItemsListCount(2);
  popup = OpenFilterPopup(column);
  EXPECT_EQ(popup->GetListBox()->GetItems()->Get(0), "Бразилия"_a);
  EXPECT_EQ(popup->GetListBox()->GetItems()->Get(1), "Гана"_a);
  EXPECT_EQ(popup->EntryKind(2), Integer(fvkGridSeparator));
  const std::vector<AnsiString> texts = ListTexts(popup->GetListBox());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Россия"_a), 1) << "Россия is left only among the column's values";
  Key(VK_ESCAPE);
}

struct TFilterPopupErrorLog {
  std::vector<AnsiString> Texts;
  void Handle(TObject*, Exception& e) { Texts.push_back(e.GetMessage()); }
};

// A date entry that the application adds with a single date, neither a range nor a relative
// date, filters by no condition (its value names no operator) and raises no error.
TEST_F(GridFilterPopupTest, AnApplicationsDateEntryOfOneDateAddsNoCondition) {
  TFilterPopupErrorLog errors;
  Application->SetOnException(TExceptionEvent(&errors, &TFilterPopupErrorLog::Handle));
  orv::TScopeExit restore{[] { Application->SetOnException(TExceptionEvent()); }};
  TcxGridDBColumn* column = Column("CITY");
  column->GetOptions()->SetFilteringPopupMultiSelect(false);
  auto onValues = [](TcxCustomGridTableItem*, TcxDataFilterValueList* list) {
    list->AddEntry(fvkGridDate, Variant(TDateTime(45413.0)), false, "1 мая"_a);
  };
  column->SetOnGetFilterValues(TcxGridGetFilterValuesEvent::Callable(onValues));
  TcxGridFilterPopup* popup = OpenFilterPopup(column);
  const Integer entry = popup->GetListBox()->GetItems()->IndexOf("1 мая"_a);
  ASSERT_GE(entry, 0);
  ClickEntry(popup->GetListBox(), entry);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_TRUE(errors.Texts.empty()) << errors.Texts.front();
  EXPECT_TRUE(DC()->GetFilter()->IsEmptyCriteria()) << DC()->GetFilter()->GetFilterCaption();
}

TEST_F(GridFilterPopupTest, CheckedEntriesFilterByEachOfThemAndTheListShowsThemCheckedNextTime) {
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("COUNTRY"));
  TcxGridFilterPopupListBox* list = popup->GetListBox();
  const Integer ghana = list->GetItems()->IndexOf("Гана"_a);
  const Integer ukraine = list->GetItems()->IndexOf("Украина"_a);
  EXPECT_FALSE(list->IsCheckable(0)) << "(All) has no check box";
  EXPECT_TRUE(list->IsCheckable(ghana));
  ClickEntry(list, ghana, true);
  ASSERT_TRUE(popup->IsVisible()) << "a check keeps the drop-down open";
  EXPECT_TRUE(list->IsChecked(ghana));
  EXPECT_EQ(DC()->GetFilteredRecordCount(), CountWhere("COUNTRY", {"Гана"_a}));
  ClickEntry(list, ukraine, true);
  EXPECT_EQ(DC()->GetFilteredRecordCount(), CountWhere("COUNTRY", {"Гана"_a, "Украина"_a}));
  EXPECT_EQ(DC()->GetFilter()->GetFilterCaption(), "((COUNTRY = Гана) or (COUNTRY = Украина))"_a);
  EXPECT_TRUE(popup->GetChangesPending());
  ExpectScreenGolden("filter-popup-checked.png");
  // Closing records the filter among the recently used ones.
  EXPECT_EQ(View->GetFiltering()->GetMRUItems()->GetItemCount(), 0);
  Key(VK_ESCAPE);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(View->GetFiltering()->GetMRUItems()->GetItemCount(), 1);

  popup = OpenFilterPopup(Column("COUNTRY"));
  TcxGridIndexes checked;
  list->GetCheckedIndexes(checked);
  EXPECT_EQ(checked, (TcxGridIndexes{ghana, ukraine}));
  EXPECT_EQ(list->GetItemIndex(), -1) << "no entry is selected while entries are checked";
  // Unchecking one leaves the other.
  ClickEntry(list, ghana, true);
  EXPECT_EQ(DC()->GetFilteredRecordCount(), CountWhere("COUNTRY", {"Украина"_a}));
  Key(VK_ESCAPE);
}

TEST_F(GridFilterPopupTest, CheckedValuesBesideAnotherColumnsConditionJoinItAloneOrAsOneOrGroup) {
  TcxDataFilterCriteria* filter = static_cast<TcxDataFilterCriteria*>(DC()->GetFilter());
  filter->AddItem(filter->GetRoot(), Column("CITY"), focNotEqual, Variant("Аккра"_a), "Аккра"_a);
  filter->SetActive(true);
  Run();
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("COUNTRY"));
  TcxGridFilterPopupListBox* list = popup->GetListBox();
  // One checked value: its condition goes straight into the AND root beside the city's.
  ClickEntry(list, list->GetItems()->IndexOf("Гана"_a), true);
  TcxFilterCriteriaItemList* root = filter->GetRoot();
  ASSERT_EQ(root->GetCount(), 2);
  EXPECT_FALSE(root->GetItem(1)->IsGroup());
  EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(root->GetItem(1))->GetLinkedItem(), Column("COUNTRY"));
  // Two: they form an OR group of their own under that root.
  ClickEntry(list, list->GetItems()->IndexOf("Украина"_a), true);
  ASSERT_EQ(root->GetCount(), 2);
  ASSERT_TRUE(root->GetItem(1)->IsGroup());
  auto* group = static_cast<TcxFilterCriteriaItemList*>(root->GetItem(1));
  EXPECT_EQ(group->GetBoolOperator(), fbcOr);
  EXPECT_EQ(group->GetCount(), 2);
  Key(VK_ESCAPE);
}

TEST_F(GridFilterPopupTest, ValuesInsideANotGroupAreNotShownChecked) {
  TcxDataFilterCriteria* filter = static_cast<TcxDataFilterCriteria*>(DC()->GetFilter());
  TcxFilterCriteriaItemList* excluded = filter->GetRoot()->AddGroup(fbcNotOr);
  filter->AddItem(excluded, Column("COUNTRY"), focEqual, Variant("Гана"_a), "Гана"_a);
  filter->AddItem(excluded, Column("COUNTRY"), focEqual, Variant("Украина"_a), "Украина"_a);
  filter->SetActive(true);
  Run();
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("COUNTRY"));
  TcxGridIndexes checked;
  popup->GetListBox()->GetCheckedIndexes(checked);
  EXPECT_TRUE(checked.empty()) << "the two countries are the ones left out, not the ones chosen";
  Key(VK_ESCAPE);
}

TEST_F(GridFilterPopupTest, WithChangesAppliedByTheButtonNothingChangesUntilItIsPressed) {
  View->GetFiltering()->GetItemPopup()->SetApplyMultiSelectChanges(fpacOnButtonClick);
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("COUNTRY"));
  TcxButton* apply = popup->GetApplyButton();
  ASSERT_EQ(apply->GetParent(), popup);
  EXPECT_EQ(apply->GetCaption(), "Apply Filter");
  EXPECT_FALSE(apply->GetEnabled());
  EXPECT_EQ(apply->GetTop(), popup->GetListBox()->GetTop() + popup->GetListBox()->GetHeight());
  EXPECT_EQ(apply->GetWidth(), popup->GetListBox()->GetWidth());
  TcxGridFilterPopupListBox* list = popup->GetListBox();
  ClickEntry(list, list->GetItems()->IndexOf("Австралия"_a), true);
  ClickEntry(list, list->GetItems()->IndexOf("Бразилия"_a), true);
  EXPECT_TRUE(apply->GetEnabled());
  EXPECT_TRUE(DC()->GetFilter()->IsEmptyCriteria());
  ExpectScreenGolden("filter-popup-apply-button.png");
  const TPoint p = apply->ClientToScreen(TPoint{apply->GetWidth() / 2, apply->GetHeight() / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(DC()->GetFilteredRecordCount(), CountWhere("COUNTRY", {"Австралия"_a, "Бразилия"_a}));
  EXPECT_EQ(View->GetFiltering()->GetMRUItems()->GetItemCount(), 1);
}

TEST_F(GridFilterPopupTest, WithoutMultiSelectKeysPickAnEntryAndStepOverTheSeparator) {
  Column("CITY")->GetOptions()->SetFilteringPopupMultiSelect(false);
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("CITY"));
  TcxGridFilterPopupListBox* list = popup->GetListBox();
  EXPECT_FALSE(list->GetShowChecks());
  EXPECT_EQ(popup->GetApplyButton()->GetParent(), nullptr);
  // From "(All)" down to the second town, Enter filters by it.
  EXPECT_EQ(list->GetItemIndex(), 0);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(list->GetItems()->Get(list->GetItemIndex()), "Киев"_a);
  Key(VK_RETURN);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(DC()->GetFilteredRecordCount(), CountWhere("CITY", {"Киев"_a}));

  // Next time "Киев" heads the list; Down from it skips the separator to "(All)", Up comes back.
  popup = OpenFilterPopup(Column("CITY"));
  ASSERT_EQ(list->GetItems()->Get(0), "Киев"_a);
  ASSERT_EQ(popup->EntryKind(1), Integer(fvkGridSeparator));
  list->SetItemIndex(0);
  Key(VK_DOWN);
  EXPECT_EQ(list->GetItemIndex(), 2);
  Key(VK_UP);
  EXPECT_EQ(list->GetItemIndex(), 0);
  // The pointer over the separator selects nothing, and a click there does nothing.
  const TRect separator = list->GetInnerListBox()->ItemRect(1);
  const TPoint p = list->GetInnerListBox()->ClientToScreen(Centre(separator));
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  EXPECT_EQ(list->GetItemIndex(), -1);
  ClickEntry(list, 1);
  EXPECT_TRUE(popup->IsVisible());
  EXPECT_EQ(DC()->GetFilteredRecordCount(), 1);
  Key(VK_ESCAPE);
  EXPECT_FALSE(popup->IsVisible());
}

TEST_F(GridFilterPopupTest, CustomEntryRaisesTheDialogHookAndKeepsTheDropDownOpen) {
  std::vector<TcxCustomGridTableItem*> shown;
  auto onShow = [&](TcxCustomGridTableView* sender, TcxCustomGridTableItem* item, Boolean& done) {
    EXPECT_EQ(sender, View);
    shown.push_back(item);
    done = true;
  };
  View->SetOnFilterDialogShow(TcxGridFilterDialogShowEvent::Callable(onShow));
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("CITY"));
  ClickEntry(popup->GetListBox(), popup->GetListBox()->GetItems()->IndexOf("(Custom...)"));
  EXPECT_EQ(shown, (std::vector<TcxCustomGridTableItem*>{Column("CITY")}));
  EXPECT_TRUE(popup->IsVisible());
  EXPECT_TRUE(DC()->GetFilter()->IsEmptyCriteria());
  EXPECT_EQ(View->GetFiltering()->GetMRUItems()->GetItemCount(), 0);
  Key(VK_ESCAPE);
}

TEST_F(GridFilterPopupTest, TheFilterDialogHooksFireWhereEachDialogWouldOpen) {
  std::vector<std::string> calls;
  Boolean takeDialog = false, takeCustomization = false;
  auto onDialogShow = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* item, Boolean& done) {
    calls.push_back(std::string("dialog:") + (item ? item->GetName() : AnsiString("nil")));
    done = takeDialog;
  };
  auto onCustomization = [&](TcxCustomGridTableView*, Boolean& done) {
    calls.push_back("customization");
    done = takeCustomization;
  };
  View->SetOnFilterDialogShow(TcxGridFilterDialogShowEvent::Callable(onDialogShow));
  View->SetOnFilterCustomization(TcxGridFilterCustomizationEvent::Callable(onCustomization));
  TcxCustomGridTableFiltering* filtering = View->GetFiltering();

  // A handler that takes over stops everything after it.
  takeDialog = true;
  filtering->Customize(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"dialog:nil"}));
  // The whole filter goes to the builder: the customization hook first.
  calls.clear();
  takeDialog = false;
  takeCustomization = true;
  filtering->Customize(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"dialog:nil", "customization"}));
  // One column goes to the custom dialog, unless the filter is too complex for it.
  calls.clear();
  takeDialog = true;
  filtering->Customize(Column("CITY"));
  EXPECT_EQ(calls, (std::vector<std::string>{"dialog:grdTownsViewCITY"}));
  TcxDataFilterCriteria* filter = DC()->GetFilter();
  TcxFilterCriteriaItemList* group = filter->GetRoot()->AddGroup(fbcOr);
  group->AddItem(Column("CITY"), focEqual, Variant(AnsiString("Омск"_a)), "Омск"_a);
  group->AddItem(Column("LAT"), focGreater, Variant(60), "60");
  ASSERT_TRUE(IsFilterTooComplexForDialog(filter));
  calls.clear();
  takeDialog = false;
  filtering->Customize(Column("CITY"));
  EXPECT_EQ(calls, (std::vector<std::string>{"dialog:grdTownsViewCITY", "customization"}));

  // Nobody takes over: the builder opens and its show hook fires with the dialog as the sender.
  calls.clear();
  takeCustomization = false;
  Integer builderShows = 0;
  auto onBuilderShow = [&](TObject* sender) {
    EXPECT_NE(dynamic_cast<TfmFilterControlDialog*>(sender), nullptr);
    ++builderShows;
  };
  View->SetOnFilterControlDialogShow(TNotifyEvent::Callable(onBuilderShow));
  Integer clicks = 0;
  orv::headless::SetIdleHandler([&] {
    for (Integer i = 0; i < Screen->GetFormCount(); ++i)
      if (auto* dialog = dynamic_cast<TfmFilterControlDialog*>(Screen->GetForm(i))) {
        if (!dialog->GetVisible() || clicks > 5) return false;
        ++clicks;
        TcxButton* cancel = dialog->btCancel;
        const TPoint p = cancel->ClientToScreen(TPoint{cancel->GetWidth() / 2, cancel->GetHeight() / 2});
        orv::headless::AdvanceTime(1000);
        orv::headless::Click(p.X, p.Y);
        return true;
      }
    return false;
  });
  filtering->Customize(nullptr);
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"dialog:nil", "customization"}));
  EXPECT_EQ(builderShows, 1);
  EXPECT_EQ(clicks, 1);
}

// The filter builder opened from the filter box offers only the columns whose filtering is
// allowed: a column with its Filtering option off is not among the items a condition can take.
TEST_F(GridFilterPopupTest, TheFilterBuilderOffersOnlyTheColumnsThatMayBeFiltered) {
  Column("CITY")->GetOptions()->SetFiltering(false);
  EXPECT_EQ(ItemsTheFilterBuilderOffers(), (std::vector<AnsiString>{"COUNTRY", "LAT"}));
}

// The builder offers the columns in the order the view holds them, also after a column moved.
TEST_F(GridFilterPopupTest, TheFilterBuilderOffersTheColumnsInTheirOrderAfterAMove) {
  Column("LAT")->SetIndex(0);
  EXPECT_EQ(ItemsTheFilterBuilderOffers(), (std::vector<AnsiString>{"LAT", "COUNTRY", "CITY"}));
  Column("COUNTRY")->SetIndex(2);
  EXPECT_EQ(ItemsTheFilterBuilderOffers(), (std::vector<AnsiString>{"LAT", "CITY", "COUNTRY"}));
}

TEST_F(GridFilterPopupTest, TheRecentFiltersDropDownReappliesAFilterAndPutsItFirst) {
  View->GetFilterBox()->SetVisible(fvAlways);
  TcxDataFilterCriteria* filter = DC()->GetFilter();
  TcxCustomGridTableFiltering* filtering = View->GetFiltering();
  // Three filters applied one after another; the third is in force.
  static const orv::AnsiLiteral kCities[] = {"Омск"_a, "Киев"_a, "Кито"_a};
  for (const orv::AnsiLiteral& literal : kCities) {
    const AnsiString city(literal);
    filter->RemoveAllItems();
    filter->AddItem(filter->GetRoot(), Column("CITY"), focEqual, Variant(city), city);
    filter->SetActive(true);
    filtering->AddFilterToMRUItems();
  }
  Run();
  TcxGridFilterButtonsViewInfo* buttons = ViewInfo()->GetFilterViewInfo()->GetButtonsViewInfo();
  ASSERT_TRUE(buttons->DropDownButton()->GetVisible());
  TcxGridFilterMRUItemsPopup* popup = MRUPopup();
  popup->SetOwnLoop(false);
  ClickSite(Centre(buttons->DropDownButton()->GetBounds()));
  ASSERT_TRUE(popup->IsVisible());
  // The filter in force is not offered; the others, most recent first.
  EXPECT_EQ(ListTexts(popup->GetListBox()),
            (std::vector<AnsiString>{"(CITY = Киев)"_a, "(CITY = Омск)"_a}));
  EXPECT_EQ(popup->GetListBox()->GetItemHeight(),
            popup->GetListBox()->GetCanvasOrScreenCanvas()->TextHeightOf("Qq") + 4);
  ExpectScreenGolden("filter-popup-recent-filters.png");

  ClickEntry(popup->GetListBox(), 1);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(filter->GetFilterCaption(), "(CITY = Омск)"_a);
  EXPECT_EQ(DC()->GetFilteredRecordCount(), CountWhere("CITY", {"Омск"_a}));
  EXPECT_EQ(filtering->GetMRUItems()->GetItem(0)->GetCaption(), "(CITY = Омск)"_a);
  // Next time the list offers the two others, the one last in force first.
  Run();
  buttons = ViewInfo()->GetFilterViewInfo()->GetButtonsViewInfo();
  ClickSite(Centre(buttons->DropDownButton()->GetBounds()));
  ASSERT_TRUE(popup->IsVisible());
  EXPECT_EQ(ListTexts(popup->GetListBox()),
            (std::vector<AnsiString>{"(CITY = Кито)"_a, "(CITY = Киев)"_a}));
  Key(VK_ESCAPE);
  EXPECT_FALSE(popup->IsVisible());
}

// Recording a filter among the recent ones lays the view out again only when the filter box's
// drop-down button comes or goes: with recent filters on offer before and after, the layout
// stays as it is.
TEST_F(GridFilterPopupTest, RecordingAFilterWhileRecentOnesStayOfferedKeepsTheLayout) {
  View->GetFilterBox()->SetVisible(fvAlways);
  TcxDataFilterCriteria* filter = DC()->GetFilter();
  static const orv::AnsiLiteral kCities[] = {"Омск"_a, "Киев"_a};
  for (const orv::AnsiLiteral& literal : kCities) {
    const AnsiString city(literal);
    filter->RemoveAllItems();
    filter->AddItem(filter->GetRoot(), Column("CITY"), focEqual, Variant(city), city);
    filter->SetActive(true);
    View->GetFiltering()->AddFilterToMRUItems();
  }
  Run();
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("COUNTRY"));
  ClickEntry(popup->GetListBox(), popup->GetListBox()->GetItems()->IndexOf("Гана"_a), true);
  ASSERT_TRUE(popup->IsVisible());
  ASSERT_EQ(View->GetFiltering()->GetMRUItems()->GetVisibleItemCount(), 2);
  TcxGridRowsViewInfo* rows = ViewInfo()->RowsViewInfo();
  // Closing records the filter in force: it is not offered, the two others still are.
  Key(VK_ESCAPE);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(View->GetFiltering()->GetMRUItems()->GetItemCount(), 3);
  EXPECT_EQ(View->GetFiltering()->GetMRUItems()->GetVisibleItemCount(), 2);
  EXPECT_EQ(ViewInfo()->RowsViewInfo(), rows) << "the view was laid out anew";
}

// A recent filter whose every condition named a column that is freed has nothing left to
// offer: it leaves the list instead of showing as a blank line.
TEST_F(GridFilterPopupTest, FreeingAColumnDropsTheRecentFiltersItEmptied) {
  View->GetFilterBox()->SetVisible(fvAlways);
  TcxDataFilterCriteria* filter = DC()->GetFilter();
  TcxCustomGridTableFiltering* filtering = View->GetFiltering();
  struct TRecent {
    const char* Field;
    orv::AnsiLiteral Value;
  };
  static const TRecent kRecent[] = {{"CITY", "Омск"_a}, {"LAT", "55"_a}, {"CITY", "Кито"_a}};
  for (const TRecent& recent : kRecent) {
    const AnsiString value(recent.Value);
    filter->RemoveAllItems();
    filter->AddItem(filter->GetRoot(), Column(recent.Field), focEqual, Variant(value), value);
    filter->SetActive(true);
    filtering->AddFilterToMRUItems();
  }
  ASSERT_EQ(filtering->GetMRUItems()->GetItemCount(), 3);
  Column("LAT")->Free();
  Run();
  EXPECT_EQ(filtering->GetMRUItems()->GetItemCount(), 2);
  TcxGridFilterButtonsViewInfo* buttons = ViewInfo()->GetFilterViewInfo()->GetButtonsViewInfo();
  ASSERT_TRUE(buttons->DropDownButton()->GetVisible());
  TcxGridFilterMRUItemsPopup* popup = MRUPopup();
  popup->SetOwnLoop(false);
  ClickSite(Centre(buttons->DropDownButton()->GetBounds()));
  ASSERT_TRUE(popup->IsVisible());
  EXPECT_EQ(ListTexts(popup->GetListBox()), (std::vector<AnsiString>{"(CITY = Омск)"_a}));
  Key(VK_ESCAPE);
}

// ---- The filter box's text ----

class GridFilterBoxTextTest : public GridFilterPopupTest {
 protected:
  // Omsk, Kiev and Quito filtered one after another: Quito in force, the two others recent.
  void FilterByRecentCities() {
    View->GetFilterBox()->SetVisible(fvAlways);
    TcxDataFilterCriteria* filter = DC()->GetFilter();
    static const orv::AnsiLiteral kRecentCities[] = {"Омск"_a, "Киев"_a, "Кито"_a};
    for (const orv::AnsiLiteral& literal : kRecentCities) {
      const AnsiString city(literal);
      filter->RemoveAllItems();
      filter->AddItem(filter->GetRoot(), Column("CITY"), focEqual, Variant(city), city);
      filter->SetActive(true);
      View->GetFiltering()->AddFilterToMRUItems();
    }
    Run();
  }
  TcxGridFilterViewInfo* Strip() const { return ViewInfo()->GetFilterViewInfo(); }
  TcxGridFilterDropDownButtonViewInfo* DropDown() const { return Strip()->GetButtonsViewInfo()->DropDownButton(); }
  Integer CodeAt(const TPoint& point) const {
    TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(point);
    return hitTest ? hitTest->GetHitTestCode() : -1;
  }
  void MoveTo(const TPoint& client) {
    const TPoint p = View->GetSite()->ClientToScreen(client);
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  orv::TSurface CaptureSite() const { return orv::headless::CaptureClient(View->GetSite()->GetHandle()); }
  // The strip and what drops down under it, against a golden of that area of the screen alone.
  void ExpectStripAreaGolden(const char* name, TcxCustomGridPopup* popup) {
    const TPoint topLeft = View->GetSite()->ClientToScreen(Strip()->GetBounds().TopLeft());
    TRect area{topLeft.X, topLeft.Y, topLeft.X + Strip()->GetBounds().Width(), topLeft.Y + Strip()->GetBounds().Height()};
    area.Bottom = std::max(area.Bottom, popup->GetTop() + popup->GetHeight());
    const orv::TSurface screen = orv::headless::CaptureScreen();
    orv::TSurface crop(area.Width(), area.Height());
    for (int y = 0; y < area.Height(); ++y)
      for (int x = 0; x < area.Width(); ++x) crop.SetPixel(x, y, screen.Pixel(area.Left + x, area.Top + y));
    const orv::TImageCheck check = orv::MatchGoldenImage(crop, PopupGoldenPath(name));
    EXPECT_TRUE(check) << check.Message;
  }
};

TEST_F(GridFilterBoxTextTest, OnlyTheDrawnTextAnswersForTheStripTheButtonsForThemselves) {
  FilterByRecentCities();
  const TRect strip = Strip()->GetBounds();
  const TRect text = Strip()->TextRect();
  ASSERT_GT(text.Width(), 0);
  ASSERT_GT(strip.Height(), text.Height());
  const Integer mid = (text.Top + text.Bottom) / 2;
  struct Case {
    const char* Where;
    TPoint Point;
    bool Text;
  };
  const Case cases[] = {
      {"text centre", Centre(text), true},
      {"text's first column", {text.Left, mid}, true},
      {"text's last column", {text.Right - 1, mid}, true},
      {"text's top row", {text.Left + 1, text.Top}, true},
      {"text's bottom row", {text.Left + 1, text.Bottom - 1}, true},
      {"left of the text", {text.Left - 1, mid}, false},
      {"right of the text", {text.Right, mid}, false},
      {"above the text", {text.Left + 1, text.Top - 1}, false},
      {"below the text", {text.Left + 1, text.Bottom}, false},
      {"strip's left end", {strip.Left + 1, mid}, false},
      {"between the drop-down and customize", {DropDown()->GetBounds().Right + 2, mid}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Where);
    ASSERT_TRUE(IsPointInRect(strip, c.Point));
    EXPECT_EQ(CodeAt(c.Point) == htFilter, c.Text);
  }
  TcxGridFilterButtonsViewInfo* buttons = Strip()->GetButtonsViewInfo();
  const Integer buttonCodes[] = {htFilterCloseButton, htFilterActivateButton, htFilterCustomizeButton,
                                 htFilterDropDownButton};
  for (Integer i = 0; i < buttons->Count(); ++i) EXPECT_EQ(CodeAt(Centre(buttons->Item(i)->GetBounds())), buttonCodes[i]);
}

TEST_F(GridFilterBoxTextTest, TheTextHotTracksAndIsUnderlinedOnlyWhileRecentFiltersAreOffered) {
  FilterByRecentCities();
  const TRect text = Strip()->TextRect();
  MoveTo(TPoint{text.Left - 3, (text.Top + text.Bottom) / 2});
  ASSERT_EQ(Strip()->GetState(), gcsNone);
  const orv::TSurface normal = CaptureSite();
  MoveTo(Centre(text));
  EXPECT_EQ(Strip()->GetState(), gcsSelected);
  const orv::TSurface hot = CaptureSite();
  // The underline: every changed pixel lies in the text rectangle on one row, and that row runs
  // under most of the text.
  Integer changed = 0, top = text.Bottom, bottom = text.Top - 1;
  for (int y = 0; y < normal.Height(); ++y)
    for (int x = 0; x < normal.Width(); ++x)
      if (normal.Pixel(x, y) != hot.Pixel(x, y)) {
        ++changed;
        EXPECT_TRUE(IsPointInRect(text, TPoint{x, y})) << x << "," << y;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_EQ(top, bottom);
  EXPECT_GT(changed, text.Width() * 3 / 4);
  // Leaving the text (still inside the strip) ends the hot state and the underline.
  MoveTo(TPoint{text.Right + 2, (text.Top + text.Bottom) / 2});
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(Strip()->GetState(), gcsNone);
  const orv::TSurface left = CaptureSite();
  Integer differing = 0;
  for (int y = 0; y < normal.Height(); ++y)
    for (int x = 0; x < normal.Width(); ++x) differing += normal.Pixel(x, y) != left.Pixel(x, y);
  EXPECT_EQ(differing, 0);

  // A state change repaints the text rectangle alone.
  Strip()->SetState(gcsSelected);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(View->GetSite()->GetHandle(), &update, FALSE));
  EXPECT_EQ(update, text);
  Strip()->SetState(gcsNone);
  Run();

  // Without recent filters to offer, the text neither hot-tracks nor reacts to a press.
  View->GetFiltering()->SetMRUItemsList(false);
  Run();
  ASSERT_FALSE(DropDown()->GetVisible());
  MoveTo(Centre(Strip()->TextRect()));
  EXPECT_EQ(Strip()->GetState(), gcsNone);
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(Strip()->GetState(), gcsNone);
  EXPECT_FALSE(MRUPopup()->IsVisible());
}

TEST_F(GridFilterBoxTextTest, APressOnTheTextDropsDownTheRecentFiltersUnderIt) {
  FilterByRecentCities();
  TcxGridFilterMRUItemsPopup* popup = MRUPopup();
  popup->SetOwnLoop(false);
  const TRect text = Strip()->TextRect();
  MoveTo(Centre(text));
  orv::headless::MouseDown(0);
  Run();
  ASSERT_TRUE(popup->IsVisible());
  // The press went to the drop-down button: it owns the drop-down and is pressed with the text.
  EXPECT_EQ(popup->GetPopupOwner(), static_cast<IcxCustomGridPopupOwner*>(DropDown()));
  EXPECT_EQ(DropDown()->GetState(), gcsPressed);
  EXPECT_EQ(Strip()->GetState(), gcsPressed);
  EXPECT_EQ(ListTexts(popup->GetListBox()), (std::vector<AnsiString>{"(CITY = Киев)"_a, "(CITY = Омск)"_a}));
  // Under the strip's drop-down button, its entries' texts starting where the filter text starts.
  TcxGridPopupListBox* list = popup->GetListBox();
  const TRect first = list->GetInnerListBox()->ItemRect(0);
  const TPoint entryText = list->GetInnerListBox()->ClientToScreen(TPoint{first.Left + list->GetLeftTextIndent(), first.Top});
  TWinControl* site = View->GetSite();
  EXPECT_EQ(entryText.X, site->ClientToScreen(text.TopLeft()).X);
  EXPECT_EQ(popup->GetTop(), site->ClientToScreen(TPoint{0, DropDown()->GetBounds().Bottom}).Y);
  // The release keeps the text pressed (underlined) while the list is down.
  orv::headless::MouseUp(0);
  Run();
  EXPECT_TRUE(popup->IsVisible());
  EXPECT_EQ(Strip()->GetState(), gcsPressed);
  ExpectStripAreaGolden("filter-box-text-pressed.png", popup);
  // Closing the list returns both to normal.
  Key(VK_ESCAPE);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(DropDown()->GetState(), gcsNone);
  EXPECT_EQ(Strip()->GetState(), gcsNone);

  // Pressed again, the list applies the entry chosen.
  MoveTo(TPoint{text.Left + 1, (text.Top + text.Bottom) / 2});
  MoveTo(Centre(text));
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  ASSERT_TRUE(popup->IsVisible());
  ClickEntry(popup->GetListBox(), 1);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(DC()->GetFilter()->GetFilterCaption(), "(CITY = Омск)"_a);
  EXPECT_EQ(Strip()->GetState(), gcsNone);
}

// Each of the strip's buttons lights up under the pointer and goes back when the pointer leaves
// the grid, its pixels as before.
TEST_F(GridFilterBoxTextTest, TheStripsButtonsHotTrackUntilThePointerLeavesTheGrid) {
  FilterByRecentCities();
  const TRect strip = Strip()->GetBounds();
  MoveTo(TPoint{strip.Left + 1, strip.Top + 1});
  const orv::TSurface normal = CaptureSite();
  TcxGridFilterButtonsViewInfo* buttons = Strip()->GetButtonsViewInfo();
  for (Integer i = 0; i < buttons->Count(); ++i) {
    SCOPED_TRACE(i);
    MoveTo(Centre(Strip()->GetButtonsViewInfo()->Item(i)->GetBounds()));
    EXPECT_EQ(Strip()->GetButtonsViewInfo()->Item(i)->GetState(), gcsSelected);
    const orv::TSurface hot = CaptureSite();
    Integer changed = 0;
    for (int y = 0; y < normal.Height(); ++y)
      for (int x = 0; x < normal.Width(); ++x) changed += normal.Pixel(x, y) != hot.Pixel(x, y);
    EXPECT_GT(changed, 0);
    const TPoint outside = Grid->ClientToScreen(TPoint{Grid->GetWidth() + 10, Grid->GetHeight() + 10});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(outside.X, outside.Y);
    Run();
    orv::headless::AdvanceTime(1000);
    Run();
    EXPECT_EQ(Strip()->GetButtonsViewInfo()->Item(i)->GetState(), gcsNone);
    const orv::TSurface left = CaptureSite();
    Integer differing = 0;
    for (int y = 0; y < normal.Height(); ++y)
      for (int x = 0; x < normal.Width(); ++x) differing += normal.Pixel(x, y) != left.Pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
  // Disabled under the pointer, the grid leaves no button lit.
  MoveTo(Centre(Strip()->GetButtonsViewInfo()->Item(2)->GetBounds()));
  ASSERT_EQ(Strip()->GetButtonsViewInfo()->Item(2)->GetState(), gcsSelected);
  Grid->SetEnabled(false);
  Run();
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(Strip()->GetButtonsViewInfo()->Item(2)->GetState(), gcsNone);
  Grid->SetEnabled(true);
  Run();
}

// The strip's own buttons, clicked as a user does: the check box switches the filter off and on
// and keeps its conditions, the close button clears it; a press released off its button does
// nothing.
TEST_F(GridFilterBoxTextTest, TheStripsCheckBoxSwitchesTheFilterAndItsCloseButtonClearsIt) {
  FilterByRecentCities();
  View->GetFilterBox()->SetVisible(fvNonEmpty);
  Run();
  TcxDataFilterCriteria* filter = DC()->GetFilter();
  const Integer all = DC()->GetRecordCount();
  const Integer quito = DC()->GetFilteredRecordCount();
  ASSERT_LT(quito, all);
  auto button = [this](Integer i) { return Strip()->GetButtonsViewInfo()->Item(i); };
  auto pixelsOf = [this](const TRect& r) {
    const orv::TSurface site = CaptureSite();
    std::vector<uint32_t> pixels;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) pixels.push_back(uint32_t(site.Pixel(x, y)));
    return pixels;
  };
  const TRect check = button(1)->GetBounds();
  ASSERT_GT(check.Width(), 0);
  const auto checked = pixelsOf(check);

  ClickSite(Centre(check));
  EXPECT_FALSE(filter->GetActive());
  EXPECT_EQ(filter->GetFilterCaption(), "(CITY = Кито)"_a);
  EXPECT_EQ(DC()->GetFilteredRecordCount(), all);
  ASSERT_GT(Strip()->GetBounds().Height(), 0);
  EXPECT_NE(pixelsOf(button(1)->GetBounds()), checked);
  MoveTo(TPoint{Strip()->GetBounds().Left + 1, Strip()->GetBounds().Top + 1});
  ClickSite(Centre(button(1)->GetBounds()));
  EXPECT_TRUE(filter->GetActive());
  EXPECT_EQ(DC()->GetFilteredRecordCount(), quito);
  MoveTo(TPoint{Strip()->GetBounds().Left + 1, Strip()->GetBounds().Top + 1});
  EXPECT_EQ(pixelsOf(button(1)->GetBounds()), checked);

  // Pressed on the close button and released beside it: nothing is cleared.
  const TRect close = button(0)->GetBounds();
  MoveTo(Centre(close));
  orv::headless::MouseDown(0);
  Run();
  EXPECT_EQ(button(0)->GetState(), gcsPressed);
  MoveTo(TPoint{close.Left + 1, Strip()->GetBounds().Top + 1});
  EXPECT_EQ(button(0)->GetState(), gcsSelected);
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(button(0)->GetState(), gcsNone);
  EXPECT_FALSE(filter->IsEmptyCriteria());
  EXPECT_EQ(DC()->GetFilteredRecordCount(), quito);

  ClickSite(Centre(button(0)->GetBounds()));
  EXPECT_TRUE(filter->IsEmptyCriteria());
  EXPECT_EQ(DC()->GetFilteredRecordCount(), all);
  EXPECT_EQ(Strip()->GetBounds().Height(), 0);
}

// Close and check box from the left, customize from the right, the drop-down right after the
// text; each centred in the strip, the strip as high as its tallest button plus 8.
TEST_F(GridFilterBoxTextTest, TheStripsButtonsStandWhereTheirSidesAndTheTextPutThem) {
  FilterByRecentCities();
  const TRect strip = Strip()->GetBounds();
  auto button = [this](Integer i) { return Strip()->GetButtonsViewInfo()->Item(i)->GetBounds(); };
  Integer tallest = 0;
  for (Integer i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TRect r = button(i);
    ASSERT_GT(r.Width(), 0);
    tallest = std::max(tallest, Integer(r.Height()));
    EXPECT_EQ(r.Top, Integer(std::lround((strip.Top + strip.Bottom - r.Height()) / 2.0)));
  }
  EXPECT_EQ(strip.Height(), std::max(tallest + 8, Strip()->TextRect().Height() + 6));
  EXPECT_EQ(button(0).Left, strip.Left + 4);
  EXPECT_EQ(button(1).Left, button(0).Right + 4);
  EXPECT_EQ(button(2).Right, strip.Right - 4);
  EXPECT_EQ(Strip()->TextRect().Left, button(1).Right + 9);
  EXPECT_EQ(button(3).Left, std::min(Integer(button(2).Left - 4 - button(3).Width()), Integer(Strip()->TextRect().Right + 9)));
}

// The drop-downs' size options as a user meets them: the recent filters list shows at most its
// drop-down count of entries, each 2 pixels above and below its text; a column's list shows at
// most its maximum item count and takes the width asked for.
TEST_F(GridFilterBoxTextTest, TheDropDownsShowTheRowsAndWidthTheirOptionsAskFor) {
  View->GetFilterBox()->SetVisible(fvAlways);
  TcxDataFilterCriteria* filter = DC()->GetFilter();
  static const orv::AnsiLiteral kCities[] = {"Омск"_a, "Киев"_a, "Кито"_a, "Москва"_a, "Сидней"_a};
  for (const orv::AnsiLiteral& literal : kCities) {
    const AnsiString city(literal);
    filter->RemoveAllItems();
    filter->AddItem(filter->GetRoot(), Column("CITY"), focEqual, Variant(city), city);
    filter->SetActive(true);
    View->GetFiltering()->AddFilterToMRUItems();
  }
  View->GetFilterBox()->SetMRUItemsListDropDownCount(2);
  Run();
  TcxGridFilterMRUItemsPopup* recent = MRUPopup();
  recent->SetOwnLoop(false);
  ClickSite(Centre(DropDown()->GetBounds()));
  ASSERT_TRUE(recent->IsVisible());
  TcxGridPopupListBox* list = recent->GetListBox();
  ASSERT_EQ(list->GetItems()->GetCount(), 4);
  TcxCanvas* canvas = list->GetCanvasOrScreenCanvas();
  canvas->GetFont()->Assign(list->GetStyle()->GetDisplayFont());
  const Integer entryHeight = list->GetInnerListBox()->ItemRect(0).Height();
  EXPECT_EQ(entryHeight, canvas->TextHeightOf("Qq") + 4);
  EXPECT_EQ(list->GetInnerListBox()->GetClientHeight(), 2 * entryHeight);
  Key(VK_ESCAPE);
  ASSERT_FALSE(recent->IsVisible());

  View->GetFiltering()->GetItemPopup()->SetMaxDropDownItemCount(5);
  View->GetFiltering()->GetItemPopup()->SetDropDownWidth(300);
  Run();
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("COUNTRY"));
  ASSERT_TRUE(popup->IsVisible());
  TcxGridPopupListBox* values = popup->GetListBox();
  ASSERT_GT(values->GetItems()->GetCount(), 5);
  EXPECT_EQ(values->GetInnerListBox()->GetClientHeight(), 5 * values->GetInnerListBox()->ItemRect(0).Height());
  EXPECT_EQ(values->GetClientWidth(), 300);
  Key(VK_ESCAPE);
}

// The buttons are made anew by each layout: the one that dropped the list down must not be told
// of its closing after it is gone.
TEST_F(GridFilterBoxTextTest, ALayoutWhileTheRecentFiltersAreDownClosesThem) {
  FilterByRecentCities();
  TcxGridFilterMRUItemsPopup* popup = MRUPopup();
  popup->SetOwnLoop(false);
  for (const bool byText : {false, true}) {
    SCOPED_TRACE(byText ? "pressed on the text" : "pressed on the button");
    const TRect pressed = byText ? Strip()->TextRect() : DropDown()->GetBounds();
    MoveTo(TPoint{pressed.Left, pressed.Top});
    ClickSite(Centre(pressed));
    ASSERT_TRUE(popup->IsVisible());
    TcxGridFilterDropDownButtonViewInfo* opener = DropDown();
    Grid->SetBounds(0, 0, byText ? 460 : 440, 240);
    Run();
    EXPECT_NE(DropDown(), opener);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(popup->GetPopupOwner(), nullptr);
    EXPECT_EQ(Strip()->GetState(), gcsNone);
    EXPECT_EQ(DropDown()->GetState(), gcsNone);
  }
}

// Each column's editor takes its defaults from its own field even where columns share the
// editor properties of their field type: text left, numbers right.
TEST_F(GridFilterPopupTest, DatasetBoundColumnsAlignTheirCellsAsTheirFieldsSay) {
  TcxCustomEditDefaultValuesProvider* city = Column("CITY")->GetDataBinding()->GetDefaultValuesProvider();
  TcxCustomEditDefaultValuesProvider* lat = Column("LAT")->GetDataBinding()->GetDefaultValuesProvider();
  EXPECT_EQ(city->DefaultAlignment(), taLeftJustify);
  EXPECT_EQ(lat->DefaultAlignment(), taRightJustify);
  EXPECT_TRUE(city->IsDataBound());
  // The two columns share the properties of the default editor; the drawing state each makes
  // from them takes its own field's alignment, whichever asked last.
  ASSERT_EQ(Column("CITY")->GetPropertiesValue(), Column("LAT")->GetPropertiesValue());
  for (TcxGridDBColumn* column : {Column("LAT"), Column("CITY"), Column("LAT")}) {
    TcxCustomEditViewData* data = column->CreateEditViewData(column->GetPropertiesValue());
    EXPECT_EQ(data->HorzAlignment, column == Column("LAT") ? taRightJustify : taLeftJustify);
    column->DestroyEditViewData(data);
  }
}

// A label column is filtered by typing its text: "(Custom...)" in its drop-down opens the custom
// filter dialog with a text editor, and OK filters the grid.
TEST_F(GridFilterPopupTest, CustomOnALabelColumnOpensTheCustomDialogAndFiltersTheGrid) {
  Column("CITY")->SetPropertiesClass(TcxLabelProperties::StaticClass());
  bool dialogShown = false;
  orv::headless::SetIdleHandler([&] {
    TcxFilterDialog* dialog = nullptr;
    for (Integer i = 0; i < Screen->GetFormCount() && !dialog; ++i)
      dialog = dynamic_cast<TcxFilterDialog*>(Screen->GetForm(i));
    if (!dialog || dialogShown) return false;
    dialogShown = true;
    EXPECT_NE(dynamic_cast<TcxTextEdit*>(dialog->GetValueEdit1()), nullptr);
    dialog->cbOperator1->SetItemIndexProperty(dialog->cbOperator1->GetProperties()->GetItems()->IndexOf("equals"));
    dialog->GetValueEdit1()->SetEditValueProperty(Variant(AnsiString("Омск"_a)));
    const TPoint p = dialog->btnOK->ClientToScreen(
        TPoint{dialog->btnOK->GetWidth() / 2, dialog->btnOK->GetHeight() / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    return true;
  });
  TcxGridFilterPopup* popup = OpenFilterPopup(Column("CITY"));
  ClickEntry(popup->GetListBox(), popup->GetListBox()->GetItems()->IndexOf("(Custom...)"));
  orv::headless::SetIdleHandler(nullptr);
  EXPECT_TRUE(dialogShown) << "no custom filter dialog for a label column";
  EXPECT_TRUE(DC()->GetFilter()->GetActive());
  EXPECT_EQ(DC()->GetFilteredRecordCount(), CountWhere("CITY", {"Омск"_a}));
  EXPECT_EQ(DC()->GetFilteredRecordCount(), 1);
  if (popup->IsVisible()) Key(VK_ESCAPE);
}

}  // namespace grid_filter_popup_test
