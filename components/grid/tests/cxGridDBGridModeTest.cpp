// A dataset-bound grid in grid mode (a buffer of five towns around the dataset's current one) as
// a user works it with the keyboard: selections deleted, records added from outside, records of
// the selection deleted elsewhere, the buffer read on at its ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "memdata/RxMemDS.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"

namespace grid_mode_test {

using orv::test::Owned;

class TGridModeHost : public TForm {
  ORV_CLASS(TGridModeHost, TForm)
 public:
  explicit TGridModeHost(TComponent* owner) : TForm(owner) {}
};

ORV_PUBLISH(TGridModeHost) {}

// A grid in grid mode over dsTowns, five towns in its buffer, several rows selectable and
// deletable without a question.
const char* const kGridModeText =
    "object Host: TGridModeHost\n"
    "  object grdTowns: TcxGrid\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 400\n"
    "    Height = 300\n"
    "    object grdTownsView: TcxGridDBTableView\n"
    "      DataController.DataModeController.GridMode = True\n"
    "      DataController.DataModeController.GridModeBufferCount = 5\n"
    "      DataController.DataSource = dsTowns\n"
    "      OptionsData.Deleting = True\n"
    "      OptionsData.DeletingConfirmation = False\n"
    "      OptionsSelection.MultiSelect = True\n"
    "      object grdTownsViewID: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'ID'\n"
    "      end\n"
    "      object grdTownsViewCITY: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'CITY'\n"
    "      end\n"
    "    end\n"
    "    object grdTownsLevel: TcxGridLevel\n"
    "      GridView = grdTownsView\n"
    "    end\n"
    "  end\n"
    "end\n";

class GridModeTest : public ::testing::Test {
 protected:
  void SetUp() override { orv::headless::Reset(); }
  void TearDown() override {
    Host.reset();
    Towns.reset();
    orv::headless::Reset();
  }

  // The grid over the dataset, shown and focused.
  void ShowGridOver(TDataSet* dataSet) {
    Host.reset(new TGridModeHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    auto* source = new TDataSource(Host.get());
    source->SetName("dsTowns");
    source->SetDataSet(dataSet);
    orv::ReadComponentFromText(Host.get(), kGridModeText);
    Grid = dynamic_cast<TcxGrid*>(Host->FindComponent("grdTowns"));
    View = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("grdTownsView"));
    ASSERT_NE(View, nullptr);
    DC = dynamic_cast<TcxDBDataController*>(View->GetDataController());
    ASSERT_NE(DC, nullptr);
    ASSERT_TRUE(DC->IsGridMode());
    Host->SetBounds(0, 0, 420, 340);
    Host->Show();
    orv::headless::AdvanceTime(10);
    View->GetSite()->SetFocus();
    orv::headless::ProcessMessages();
  }
  // The fixture's fourteen towns in a writable table.
  TDsDbfTable* OpenTownTable() {
    Towns = std::make_unique<orv::test::TFixtureTownTable>();
    return Towns->Town->Table;
  }
  // The same towns (ID and CITY) in a memory dataset owned by the test.
  TRxMemoryData* OpenMemoryTowns() {
    TDsDbfTable* table = OpenTownTable();
    Memory.reset(new TRxMemoryData(nullptr));
    Memory->GetFieldDefs().Add("ID", ftInteger);
    Memory->GetFieldDefs().Add("CITY", ftString, 40);
    Memory->Open();
    for (table->First(); !table->GetEOF(); table->Next()) {
      Memory->Append();
      Memory->FieldByName("ID")->SetAsInteger(table->FieldByName("ID")->GetAsInteger());
      Memory->FieldByName("CITY")->SetAsString(table->FieldByName("CITY")->GetAsString());
      Memory->Post();
    }
    Memory->First();
    return Memory.get();
  }
  void Press(int key, bool shift = false, bool ctrl = false) {
    orv::headless::PressKey(key, shift, ctrl);
    orv::headless::ProcessMessages();
  }
  // The towns from the top of the grid to the second: the first selected, the next added with
  // Shift+Down.
  void SelectFirstTowns(Integer count) {
    Press(VK_HOME, false, true);
    for (Integer i = 1; i < count; ++i) Press(VK_DOWN, true);
  }
  static Integer CurrentId(TDataSet* dataSet) { return dataSet->FieldByName("ID")->GetAsInteger(); }
  // A click on a button of the view's navigator strip.
  void ClickNavigatorButton(Integer index) {
    TcxNavigatorViewInfo* strip = View->GetTableViewInfo()->GetNavigatorViewInfo();
    ASSERT_NE(strip, nullptr);
    TcxNavigatorButtonViewInfo* info = strip->FindButtonViewInfo(View->GetNavigatorButtons()->GetButton(index));
    ASSERT_NE(info, nullptr) << index;
    const TRect& b = info->Bounds;
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    orv::headless::ProcessMessages();
  }
  // The IDs of the towns the grid shows, from its top row down.
  std::vector<Integer> ShownIds() {
    TcxCustomGridTableController* controller = View->GetTableController();
    TcxCustomGridTableViewData* data = View->GetTableViewData();
    std::vector<Integer> ids;
    const Integer top = controller->GetTopRecordIndex();
    for (Integer row = top; row < top + controller->GetVisibleRecordCount() && data->IsRowIndexInRange(row); ++row)
      ids.push_back(std::stoi(data->RecordAt(row)->GetDisplayTexts(0)));
    return ids;
  }
  Integer FocusedId() {
    TcxCustomGridRecord* record = View->GetTableController()->GetFocusedRecord();
    return record ? std::stoi(record->GetDisplayTexts(0)) : -1;
  }
  Boolean NavigatorButtonEnabled(Integer index) {
    return View->GetNavigatorButtons()->GetButton(index)->GetEffectiveEnabled();
  }

  std::unique_ptr<orv::test::TFixtureTownTable> Towns;
  std::unique_ptr<TRxMemoryData, orv::FreeDeleter> Memory;
  Owned<TGridModeHost> Host;
  TcxGrid* Grid = nullptr;
  TcxGridDBTableView* View = nullptr;
  TcxDBDataController* DC = nullptr;
};

}  // namespace grid_mode_test

using namespace grid_mode_test;

TEST_F(GridModeTest, DeletingASelectionDeletesEverySelectedTownInViewOrScrolledAway) {
  TDsDbfTable* table = OpenTownTable();
  ShowGridOver(table);
  const std::vector<Integer> ids = orv::test::DataSetIds(table);
  ASSERT_EQ(ids.size(), 14u);
  SelectFirstTowns(3);
  ASSERT_EQ(DC->GetSelectedCount(), 3);
  // To the last town without touching the selection: the selected towns leave the buffer.
  Press(VK_END, false, true);
  ASSERT_EQ(CurrentId(table), ids.back());
  ASSERT_EQ(DC->GetSelectedCount(), 3);
  Press(VK_DELETE, false, true);
  std::vector<Integer> left(ids.begin() + 3, ids.end());
  EXPECT_EQ(orv::test::DataSetIds(table), left);
  EXPECT_EQ(DC->GetSelectedCount(), 0);

  // Every town selected, then deleted.
  Press('A', false, true);
  ASSERT_EQ(DC->GetSelectedCount(), 11);
  Press(VK_DELETE, false, true);
  EXPECT_TRUE(orv::test::DataSetIds(table).empty());
  EXPECT_EQ(DC->GetSelectedCount(), 0);
}

TEST_F(GridModeTest, ATownAppendedFromOutsideIsEditedInTheGrid) {
  TDsDbfTable* table = OpenTownTable();
  ShowGridOver(table);
  ASSERT_FALSE(DC->IsEditing());
  table->Append();
  orv::headless::ProcessMessages();
  EXPECT_TRUE(DC->IsEditing());
  table->FieldByName("ID")->SetAsInteger(16);
  table->FieldByName("CITY")->SetAsString("Тверь"_a);
  table->Post();
  orv::headless::ProcessMessages();
  EXPECT_FALSE(DC->IsEditing());
  EXPECT_EQ(orv::test::DataSetIds(table).back(), 16);
}

TEST_F(GridModeTest, AGridBoundToATableAlreadyAppendingEditsTheNewTown) {
  TDsDbfTable* table = OpenTownTable();
  ShowGridOver(table);
  auto* source = static_cast<TDataSource*>(Host->FindComponent("dsTowns"));
  source->SetDataSet(nullptr);
  table->Append();
  source->SetDataSet(table);
  orv::headless::ProcessMessages();
  EXPECT_TRUE(DC->IsEditing());
  table->Cancel();
  orv::headless::ProcessMessages();
  EXPECT_FALSE(DC->IsEditing());
  EXPECT_EQ(orv::test::DataSetIds(table).size(), 14u);
}

// On the table and on the memory dataset alike: a selected town deleted through the dataset is
// no longer selected, and deleting the selection deletes what is left of it.
TEST_F(GridModeTest, SelectedTownsDeletedElsewhereAreNoLongerCountedAsSelected) {
  for (bool memoryTowns : {false, true}) {
    SCOPED_TRACE(memoryTowns ? "memory dataset" : "table");
    TDataSet* dataSet = memoryTowns ? static_cast<TDataSet*>(OpenMemoryTowns()) : OpenTownTable();
    ShowGridOver(dataSet);
    SelectFirstTowns(3);
    ASSERT_EQ(DC->GetSelectedCount(), 3);
    const std::vector<Integer> ids = orv::test::DataSetIds(dataSet);
    // The second selected town goes through the dataset itself, not the grid.
    ASSERT_TRUE(dataSet->Locate("ID", Variant(ids[1]), {}));
    dataSet->Delete();
    orv::headless::ProcessMessages();
    EXPECT_EQ(DC->GetSelectedCount(), 2);
    Press(VK_DELETE, false, true);
    std::vector<Integer> left(ids.begin() + 3, ids.end());
    EXPECT_EQ(orv::test::DataSetIds(dataSet), left);
    EXPECT_EQ(DC->GetSelectedCount(), 0);
    Host.reset();
    Memory.reset();
    Towns.reset();
  }
}

// The navigator's bookmark of a town that is deleted through the dataset is given up: there is no
// bookmark left to go to (going to it would look for a record that is gone).
TEST_F(GridModeTest, ABookmarkedTownDeletedElsewhereLeavesNoBookmarkToGoTo) {
  TDsDbfTable* table = OpenTownTable();
  ShowGridOver(table);
  View->GetTableOptionsView()->SetNavigator(true);
  orv::headless::ProcessMessages();
  Press(VK_DOWN);
  Press(VK_DOWN);
  const Integer bookmarked = CurrentId(table);
  ClickNavigatorButton(NBDI_SAVEBOOKMARK);
  ASSERT_TRUE(NavigatorButtonEnabled(NBDI_GOTOBOOKMARK));
  // Another town deleted: the bookmark stays.
  ASSERT_TRUE(table->Locate("ID", Variant(orv::test::DataSetIds(table).back()), {}));
  table->Delete();
  orv::headless::ProcessMessages();
  EXPECT_TRUE(NavigatorButtonEnabled(NBDI_GOTOBOOKMARK));
  ASSERT_TRUE(table->Locate("ID", Variant(bookmarked), {}));
  table->Delete();
  orv::headless::ProcessMessages();
  EXPECT_FALSE(NavigatorButtonEnabled(NBDI_GOTOBOOKMARK));
  EXPECT_FALSE(DC->HasBookmark());
}

// Up on the top row reads the town before into the buffer and goes to it, one town back, with
// or without the row for new towns above the records; Down on the bottom row likewise one on.
TEST_F(GridModeTest, UpOnTheTopRowAndDownOnTheBottomRowGoOneTownOn) {
  for (Boolean newItemRow : {false, true}) {
    SCOPED_TRACE(newItemRow ? "with the new-item row" : "without the new-item row");
    TDataSet* dataSet = OpenTownTable();
    ShowGridOver(dataSet);
    View->GetNewItemRow()->SetVisible(newItemRow);
    orv::headless::ProcessMessages();
    const std::vector<Integer> ids = orv::test::DataSetIds(dataSet);
    Press(VK_END, false, true);
    Press(VK_PRIOR);
    const std::size_t top = ids.size() - ShownIds().size();
    ASSERT_EQ(FocusedId(), ids[top]);
    for (std::size_t step = 1; step <= 2; ++step) {
      Press(VK_UP);
      EXPECT_EQ(FocusedId(), ids[top - step]);
      EXPECT_EQ(CurrentId(dataSet), ids[top - step]);
      EXPECT_EQ(ShownIds().front(), ids[top - step]);
    }
    Press(VK_HOME, false, true);
    Press(VK_NEXT);
    const std::size_t bottom = ShownIds().size() - 1;
    ASSERT_EQ(FocusedId(), ids[bottom]);
    for (std::size_t step = 1; step <= 2; ++step) {
      Press(VK_DOWN);
      EXPECT_EQ(FocusedId(), ids[bottom + step]);
      EXPECT_EQ(ShownIds().back(), ids[bottom + step]);
    }
    // From the first town Up goes on to the new-item row, where there is one.
    Press(VK_HOME, false, true);
    Press(VK_UP);
    EXPECT_EQ(View->GetDataController()->GetNewItemRowFocused(), newItemRow);
    Host.reset();
    Towns.reset();
  }
}
