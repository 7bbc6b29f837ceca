// The data keys of the grid table view while its filter row or new item row has the focus, and
// appending by the keyboard beside a new item row: Insert in the filter row inserts no record,
// Delete in either special row deletes none, and Down past the last record appends none while
// the new item row is there to add records.
#include <gtest/gtest.h>

#include "components/data/cxCustomData.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/windowing/Headless.h"

namespace grid_special_row_data_keys_test {
namespace {

using grid_table_view_test::GridTableViewTest;

class SpecialRowDataKeysTest : public GridTableViewTest {
 protected:
  void Configure(Boolean filterRow, Boolean newItemRow) {
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetFilterBox()->SetVisible(fvNever);
    View->GetFilterRow()->SetVisible(filterRow);
    View->GetNewItemRow()->SetVisible(newItemRow);
    View->GetOptionsData()->SetAppending(true);
    View->GetOptionsData()->SetDeletingConfirmation(false);
    AddColumn("Страна"_a, 100);
    AddColumn("Город"_a, 130);
    FillTowns(3);
    Grid->SetBounds(0, 0, 360, 260);
    Layout();
    View->GetSite()->SetFocus();
    Run();
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  Integer Records() const { return View->GetDataController()->GetRecordCount(); }
  void Press(Word key, Boolean ctrl = false) {
    orv::headless::PressKey(key, false, ctrl);
    Run();
  }
  // Up from the first record focuses the special row above it; Delete and Ctrl+Delete there.
  void ExpectDeleteKeysDeleteNoneFromTheRowAboveTheFirstRecord() {
    Ctrl()->SetFocusedRecordIndex(0);
    Run();
    Press(VK_UP);
    ASSERT_TRUE(Ctrl()->IsSpecialRowFocused());
    Press(VK_DELETE);
    Press(VK_DELETE, true);
    EXPECT_EQ(Records(), 3);
    EXPECT_EQ(View->GetDataController()->GetFocusedRecordIndex(), -1);
  }
};

TEST_F(SpecialRowDataKeysTest, InsertInTheFilterRowInsertsNoRecord) {
  Configure(true, false);
  Ctrl()->FocusRecord(View->GetViewData()->GetFilterRow());
  ASSERT_TRUE(View->GetViewData()->GetFilterRow()->GetSelected());
  Press(VK_INSERT);
  EXPECT_EQ(Records(), 3);
  EXPECT_FALSE(View->GetDataController()->IsEditing());
  EXPECT_TRUE(View->GetViewData()->GetFilterRow()->GetSelected());
}

TEST_F(SpecialRowDataKeysTest, DeleteInTheFilterRowDeletesNoRecord) {
  Configure(true, false);
  ExpectDeleteKeysDeleteNoneFromTheRowAboveTheFirstRecord();
}

TEST_F(SpecialRowDataKeysTest, DeleteInTheNewItemRowDeletesNoRecord) {
  Configure(false, true);
  ExpectDeleteKeysDeleteNoneFromTheRowAboveTheFirstRecord();
}

TEST_F(SpecialRowDataKeysTest, DownPastTheLastRecordAppendsNoneBesideANewItemRow) {
  Configure(false, true);
  Ctrl()->SetFocusedRecordIndex(2);
  Run();
  Press(VK_DOWN);
  EXPECT_EQ(Records(), 3);
  EXPECT_FALSE(View->GetDataController()->IsEditing());
}

TEST_F(SpecialRowDataKeysTest, DownPastTheLastRecordAppendsWithoutANewItemRow) {
  Configure(false, false);
  Ctrl()->SetFocusedRecordIndex(2);
  Run();
  Press(VK_DOWN);
  EXPECT_TRUE(View->GetDataController()->IsEditing());
}

}  // namespace
}  // namespace grid_special_row_data_keys_test
