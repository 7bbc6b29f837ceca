// The expansion keys of the grid table view's rows typed on the headless desktop: the keypad
// multiply key opens a group row with every group inside it, and its "*" character then reaches
// neither the incremental search nor anything else, as the keypad plus and minus do.
#include <gtest/gtest.h>

#include "components/data/cxCustomData.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/windowing/Headless.h"

namespace grid_row_expand_keys_test {
namespace {

using grid_table_view_test::GridTableViewTest;

class RowExpandKeysTest : public GridTableViewTest {
 protected:
  // Grouped by country, then by town, the grouped columns kept in view; the incremental search
  // on the town column, where one town's name starts with "*".
  void Configure() {
    View->GetFilterBox()->SetVisible(fvNever);
    View->GetOptionsData()->SetEditing(false);
    View->GetOptionsSelection()->SetCellSelect(false);
    View->GetOptionsCustomize()->SetColumnHidingOnGrouping(false);
    View->GetOptionsBehavior()->SetIncSearch(true);
    Country = AddColumn("Страна"_a, 100);
    City = AddColumn("Город"_a, 130);
    View->GetOptionsBehavior()->SetIncSearchItem(City);
    FillTowns();
    View->GetDataController()->SetValue(9, City->GetIndex(), Variant(AnsiString("*Оттава"_a)));
    Country->SetGroupIndex(0);
    City->SetGroupIndex(1);
    View->GetDataController()->GetGroups()->FullCollapse();
    Grid->SetBounds(0, 0, 360, 300);
    Layout();
    View->GetSite()->SetFocus();
    View->GetTableController()->SetFocusedRecordIndex(0);
    Run();
  }
  TcxCustomGridTableController* Ctrl() const { return View->GetTableController(); }

  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
};

TEST_F(RowExpandKeysTest, KeypadMultiplyOpensTheGroupWholeAndItsCharacterGoesNowhere) {
  Configure();
  const Integer collapsedRows = View->GetViewData()->GetRowCount();
  ASSERT_FALSE(View->GetViewData()->GetRow(0)->GetExpanded());
  orv::headless::PressKey(VK_MULTIPLY);
  Run();
  TcxCustomGridRecord* row = View->GetViewData()->GetRow(0);
  EXPECT_TRUE(row->GetExpanded());
  // The country's town groups are open too: the row after the country is an open town group.
  ASSERT_GT(View->GetViewData()->GetRowCount(), collapsedRows);
  EXPECT_TRUE(View->GetViewData()->GetRow(1)->GetExpanded());
  // The "*" searched for no town: the focus stays on the opened group.
  EXPECT_FALSE(Ctrl()->IsIncSearching());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
}

}  // namespace
}  // namespace grid_row_expand_keys_test
