// A dataset-bound grid in grid mode (a buffer of five towns around the dataset's current one, or
// as many as the view can show) as a user works it with the keyboard, the navigator and the scroll
// bar: selections deleted, records added from outside, records of the selection deleted
// elsewhere, the buffer read on at its ends, a page ending with the last town.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "memdata/RxMemDS.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/dataset/Fields.h"
#include "platform/drawing/Surface.h"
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

// Hides one town.
struct THideTown {
  Integer Id = -1;
  void Filter(TDataSet* dataSet, bool& accept) { accept = dataSet->FieldByName("ID")->GetAsInteger() != Id; }
};

class GridModeTest : public ::testing::Test {
 protected:
  void SetUp() override { orv::headless::Reset(); }
  void TearDown() override {
    Host.reset();
    Towns.reset();
    orv::headless::Reset();
  }

  // The grid over the dataset, shown and focused; a buffer of `bufferCount` towns, 0 for as
  // many as the view can show.
  void ShowGridOver(TDataSet* dataSet, Integer bufferCount = 5) {
    Host.reset(new TGridModeHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    auto* source = new TDataSource(Host.get());
    source->SetName("dsTowns");
    source->SetDataSet(dataSet);
    std::string text = kGridModeText;
    const std::string buffer = "GridModeBufferCount = 5";
    text.replace(text.find(buffer), buffer.size(), "GridModeBufferCount = " + std::to_string(bufferCount));
    orv::ReadComponentFromText(Host.get(), text);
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
  // The towns over the table or in memory, one of which HideTown can then hide: the table by a
  // filter text, the memory dataset by its filter event.
  TDataSet* OpenHidableTowns(Boolean memory) {
    Hide = THideTown{};
    HidesInMemory = memory;
    if (!memory) return OpenTownTable();
    TRxMemoryData* data = OpenMemoryTowns();
    data->SetOnFilterRecord(TFilterRecordEvent(&Hide, &THideTown::Filter));
    return data;
  }
  void HideTown(TDataSet* towns, Integer id) {
    if (HidesInMemory)
      Hide.Id = id;
    else
      towns->SetFilter("ID <> " + IntToStr(id));
    towns->SetFiltered(true);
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
  // Each town's ID by its bookmark; the towns are left on their first record.
  static std::map<TBookmarkStr, Integer> IdsByBookmark(TDataSet* towns) {
    std::map<TBookmarkStr, Integer> idOf;
    for (towns->First(); !towns->GetEOF(); towns->Next()) idOf[towns->GetBookmarkStr()] = CurrentId(towns);
    towns->First();
    return idOf;
  }
  // The IDs of the selected towns, in the selection's order, named through IdsByBookmark's map
  // (over towns in memory, where no second table can read them).
  std::vector<Integer> SelectedIdsIn(const std::map<TBookmarkStr, Integer>& idOf) {
    std::vector<Integer> ids;
    for (Integer i = 0; i < DC->GetSelectedCount(); ++i) ids.push_back(idOf.at(DC->GetSelectedBookmark(i)));
    return ids;
  }
  // Frees the grid and the towns under it, before a test's next pass opens them again.
  // Another form with a view over the same towns that reads them all (no grid mode), its
  // description given the extra lines.
  void ShowOtherFormOver(TDataSet* towns, const std::string& extra, Owned<TForm>& other, TcxGridDBTableView*& view) {
    other.reset(orv::test::MakeHeadlessForm({0, 0, 420, 340}).release());
    other->SetName("Other");
    auto* source = new TDataSource(other.get());
    source->SetName("dsTowns");
    source->SetDataSet(towns);
    std::string text = kGridModeText;
    for (const std::string line : {"      DataController.DataModeController.GridMode = True\n",
                                   "      DataController.DataModeController.GridModeBufferCount = 5\n"})
      text.erase(text.find(line), line.size());
    text.insert(text.find("      OptionsData.Deleting"), extra);
    text.replace(text.find("object Host: TGridModeHost"), 26, "object Other: " + std::string(other->ClassName()));
    orv::ReadComponentFromText(other.get(), text);
    view = dynamic_cast<TcxGridDBTableView*>(other->FindComponent("grdTownsView"));
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(dynamic_cast<TcxDBDataController*>(view->GetDataController())->IsGridMode());
    other->Show();
    orv::headless::ProcessMessages();
  }
  void CloseTowns() {
    Host.reset();
    Memory.reset();
    Towns.reset();
  }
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
  // A click on the row showing the town, with Shift and Ctrl held around it as asked.
  void ClickTown(Integer id, bool shift = false, bool ctrl = false) {
    auto* rows = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo();
    for (Integer i = 0; i < rows->Count(); ++i) {
      TcxCustomGridRecord* record = rows->Row(i)->GetGridRecord();
      if (std::stoi(record->GetDisplayTexts(0)) != id) continue;
      const TRect b = rows->Row(i)->GetBounds();
      const TPoint p = View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
      orv::headless::AdvanceTime(1000);  // never a double click
      orv::headless::MouseMove(p.X, p.Y);
      if (shift) orv::headless::KeyDown(VK_SHIFT);
      if (ctrl) orv::headless::KeyDown(VK_CONTROL);
      orv::headless::Click(p.X, p.Y);
      orv::headless::ProcessMessages();
      if (ctrl) orv::headless::KeyUp(VK_CONTROL);
      if (shift) orv::headless::KeyUp(VK_SHIFT);
      orv::headless::ProcessMessages();
      return;
    }
    ADD_FAILURE() << "town " << id << " not shown";
  }
  // The towns selected, in the selection's order, read through a second table over the same
  // file so that the grid's table keeps its place.
  std::vector<Integer> SelectedIds() {
    orv::test::TTownTable other(Towns->Temp.Dir, true);
    std::vector<Integer> ids;
    for (Integer i = 0; i < DC->GetSelectedCount(); ++i) {
      other.Table->SetBookmarkStr(DC->GetSelectedBookmark(i));
      ids.push_back(CurrentId(other.Table));
    }
    return ids;
  }
  // The vertical scroll bar's thumb pressed and let go below the bar's end.
  void DragThumbToTheBottom() {
    TcxGridSite* site = View->GetSite();
    TcxControlScrollBar* bar = site->GetVScrollBar();
    const TRect bounds = bar->GetBoundsRect();
    const TRect thumb = bar->GetViewInfo()->GetThumbnailRect();
    const Integer x = bounds.Left + bounds.Width() / 2;
    const TPoint from = site->ClientToScreen(TPoint{x, bounds.Top + (thumb.Top + thumb.Bottom) / 2});
    const TPoint to = site->ClientToScreen(TPoint{x, bounds.Bottom + 20});
    orv::headless::MouseMove(from.X, from.Y);
    orv::headless::ProcessMessages();
    orv::headless::MouseDown();
    orv::headless::ProcessMessages();
    orv::headless::MouseMove(to.X, to.Y);
    orv::headless::ProcessMessages();
    orv::headless::MouseUp();
    orv::headless::ProcessMessages();
  }
  // Insert on the third row, a town number typed and posted with the navigator: the table
  // writes the town after its last one.
  void InsertATownOnTheThirdRow() {
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_INSERT);
    orv::headless::TypeText("16");
    orv::headless::ProcessMessages();
    Press(VK_RETURN);
    ClickNavigatorButton(NBDI_POST);
  }
  // The last town's bookmark kept with the navigator, the first town shown, then the bookmark.
  void GoToABookmarkOfTheLastTown() {
    Press(VK_END, false, true);
    ClickNavigatorButton(NBDI_SAVEBOOKMARK);
    Press(VK_HOME, false, true);
    ClickNavigatorButton(NBDI_GOTOBOOKMARK);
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
  THideTown Hide;
  Boolean HidesInMemory = false;
};

}  // namespace grid_mode_test

using namespace grid_mode_test;

// Over a table opened read-only the grid offers no delete: the navigator's Delete button stays
// disabled and Ctrl+Delete leaves every town in place.
TEST_F(GridModeTest, OverAReadOnlyTableNeitherTheNavigatorNorCtrlDeleteDeletes) {
  Towns = std::make_unique<orv::test::TFixtureTownTable>();
  orv::test::TTownTable readOnly(Towns->Temp.Dir, true);
  ShowGridOver(readOnly.Table);
  const std::vector<Integer> ids = orv::test::DataSetIds(readOnly.Table);
  ASSERT_EQ(ids.size(), 14u);
  readOnly.Table->First();
  EXPECT_FALSE(NavigatorButtonEnabled(NBDI_DELETE));
  EXPECT_FALSE(NavigatorButtonEnabled(NBDI_INSERT));
  Press(VK_DELETE, false, true);
  EXPECT_EQ(orv::test::DataSetIds(readOnly.Table), ids);
  Host.reset();
}

// In grid mode the records follow the vertical thumb only when it is let go: dragging it moves
// neither the dataset nor the rows shown.
TEST_F(GridModeTest, TheRowsFollowADraggedThumbOnlyWhenItIsLetGo) {
  TRxMemoryData* towns = OpenMemoryTowns();
  ShowGridOver(towns);
  const std::vector<Integer> shown = ShownIds();
  const Integer current = CurrentId(towns);
  TcxGridSite* site = View->GetSite();
  TcxControlScrollBar* bar = site->GetVScrollBar();
  ASSERT_TRUE(site->IsVScrollBarVisible());
  const TRect bounds = bar->GetBoundsRect();
  const TRect thumb = bar->GetViewInfo()->GetThumbnailRect();
  const Integer x = bounds.Left + bounds.Width() / 2;
  const TPoint from = site->ClientToScreen(TPoint{x, bounds.Top + (thumb.Top + thumb.Bottom) / 2});
  const TPoint to = site->ClientToScreen(TPoint{x, bounds.Bottom + 20});
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::ProcessMessages();
  orv::headless::MouseDown();
  orv::headless::ProcessMessages();
  orv::headless::MouseMove(to.X, to.Y);
  orv::headless::ProcessMessages();
  EXPECT_EQ(ShownIds(), shown);
  EXPECT_EQ(CurrentId(towns), current);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_NE(ShownIds(), shown);
}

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
    CloseTowns();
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

// The navigator's bookmark of a town that a filter then hides: going to it leaves the grid on the
// town it shows and gives the bookmark up, over the town table and over towns in memory.
TEST_F(GridModeTest, GoingToABookmarkedTownAFilterHidesGivesTheBookmarkUp) {
  for (Boolean memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "table");
    TDataSet* towns = OpenHidableTowns(memory);
    towns->First();
    ShowGridOver(towns);
    View->GetTableOptionsView()->SetNavigator(true);
    orv::headless::ProcessMessages();
    Press(VK_DOWN);
    Press(VK_DOWN);
    const Integer bookmarked = CurrentId(towns);
    ClickNavigatorButton(NBDI_SAVEBOOKMARK);
    Press(VK_HOME, false, true);
    const Integer first = CurrentId(towns);
    HideTown(towns, bookmarked);
    orv::headless::ProcessMessages();
    ASSERT_TRUE(NavigatorButtonEnabled(NBDI_GOTOBOOKMARK));
    ClickNavigatorButton(NBDI_GOTOBOOKMARK);
    EXPECT_EQ(CurrentId(towns), first);
    EXPECT_EQ(FocusedId(), first);
    EXPECT_FALSE(DC->HasBookmark());
    EXPECT_FALSE(NavigatorButtonEnabled(NBDI_GOTOBOOKMARK));
    CloseTowns();
  }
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

// Up and Page Up walk from the third town to the first and on to the row above the records (the
// new-item row or the filter row): the first town reached by keys is not yet known to be the
// dataset's first, and the key that finds none before it goes on to that row, as from a first town
// reached with Ctrl+Home. It took a second press.
TEST_F(GridModeTest, UpAndPageUpFromTheFirstTownReachedByKeysGoOnToTheRowAboveTheRecords) {
  for (Integer key : {VK_UP, VK_PRIOR})
    for (Boolean filterRow : {false, true}) {
      SCOPED_TRACE(std::string(key == VK_UP ? "Up, " : "Page Up, ") + (filterRow ? "the filter row" : "the new-item row"));
      TDataSet* dataSet = OpenTownTable();
      ShowGridOver(dataSet);
      if (filterRow)
        View->GetFilterRow()->SetVisible(true);
      else
        View->GetNewItemRow()->SetVisible(true);
      orv::headless::ProcessMessages();
      const std::vector<Integer> ids = orv::test::DataSetIds(dataSet);
      Press(VK_HOME, false, true);
      Press(VK_DOWN);
      Press(VK_DOWN);
      ASSERT_EQ(FocusedId(), ids[2]);
      Press(key);
      if (key == VK_UP) Press(key);
      ASSERT_EQ(FocusedId(), ids[0]);
      Press(key);
      if (filterRow)
        EXPECT_TRUE(View->GetViewData()->GetFilterRow()->GetSelected());
      else
        EXPECT_TRUE(View->GetDataController()->GetNewItemRowFocused());
      EXPECT_EQ(CurrentId(dataSet), ids[0]);
      // Down comes back to the first town.
      Press(VK_DOWN);
      EXPECT_EQ(FocusedId(), ids[0]);
      Host.reset();
      Towns.reset();
    }
}

// However the last town becomes the current one, the grid shows a whole page ending with it, as a
// grid opened afresh there would: the table writes an inserted town at its end and reads its
// records again around it; going to a bookmark or to a record number reads them again too. The
// buffer kept the current town in the row it stood in and read only the towns from the top down
// to it: a grid with room for a page showed two or three towns over an empty band.
TEST_F(GridModeTest, APageEndingAtTheLastTownIsWholeHoweverTheGridGotThere) {
  struct TCase {
    const char* Name;
    Boolean MemoryTowns;
    Integer BufferCount;
    std::function<void()> Reach;
    Integer Added;  // the town the way there adds, 0 for none
  };
  const TCase cases[] = {
      {"a town inserted on the third row and posted", false, 0, [this] { InsertATownOnTheThirdRow(); }, 16},
      {"the navigator's bookmark of the last town", false, 5, [this] { GoToABookmarkOfTheLastTown(); }, 0},
      {"the scroll bar's thumb dragged to the bottom", true, 5, [this] { DragThumbToTheBottom(); }, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataSet* dataSet = c.MemoryTowns ? static_cast<TDataSet*>(OpenMemoryTowns()) : OpenTownTable();
    std::vector<Integer> ids = orv::test::DataSetIds(dataSet);
    if (c.Added) ids.push_back(c.Added);
    ShowGridOver(dataSet, c.BufferCount);
    View->GetOptionsSelection()->SetMultiSelect(false);
    View->GetTableOptionsView()->SetNavigator(true);
    orv::headless::ProcessMessages();
    Press(VK_HOME, false, true);
    // The rows the grid has room for, fewer than the towns.
    const std::size_t page = ShownIds().size();
    ASSERT_GE(page, 5u);
    ASSERT_LT(page, ids.size() - 1);

    c.Reach();
    const std::vector<Integer> lastPage(ids.end() - Integer(page), ids.end());
    EXPECT_EQ(ShownIds(), lastPage);
    EXPECT_EQ(FocusedId(), ids.back());
    EXPECT_EQ(CurrentId(dataSet), ids.back());
    // The navigator's refresh reads the same page again.
    ClickNavigatorButton(NBDI_REFRESH);
    EXPECT_EQ(ShownIds(), lastPage);
    EXPECT_EQ(FocusedId(), ids.back());
    // Page Up goes to the top row, Up on to the town before it, which the grid then shows.
    Press(VK_PRIOR);
    EXPECT_EQ(FocusedId(), lastPage.front());
    Press(VK_UP);
    const Integer before = ids[ids.size() - page - 1];
    EXPECT_EQ(FocusedId(), before);
    EXPECT_EQ(CurrentId(dataSet), before);
    EXPECT_EQ(ShownIds().front(), before);
    CloseTowns();
  }
}
// A grid in grid mode read from its form opens on the town its dataset stands on, and leaves the
// dataset there. The grid's first layout ran while the view was still loading, before it made its
// rows: the empty rows read as a top beyond the loaded towns, the buffer moved on by its size and
// the grid opened on the sixth town (buffer of five), or on the last (as many as the view shows).
TEST_F(GridModeTest, AGridOpensOnTheTownItsDatasetStandsOn) {
  for (Boolean memoryTowns : {false, true})
    for (Integer bufferCount : {5, 0})
      for (std::size_t standing : {0, 6}) {
        SCOPED_TRACE((memoryTowns ? "memory dataset, buffer " : "table, buffer ") + std::to_string(bufferCount) +
                     ", town " + std::to_string(standing));
        TDataSet* dataSet = memoryTowns ? static_cast<TDataSet*>(OpenMemoryTowns()) : OpenTownTable();
        const std::vector<Integer> ids = orv::test::DataSetIds(dataSet);
        dataSet->First();
        dataSet->MoveBy(Integer(standing));
        ShowGridOver(dataSet, bufferCount);
        orv::headless::AdvanceTime(10);
        EXPECT_EQ(CurrentId(dataSet), ids[standing]);
        EXPECT_EQ(FocusedId(), ids[standing]);
        // Consecutive towns of the dataset around it.
        const std::vector<Integer> shown = ShownIds();
        const auto first = std::find(ids.begin(), ids.end(), shown.empty() ? -1 : shown.front());
        ASSERT_NE(first, ids.end());
        const std::size_t top = std::size_t(first - ids.begin());
        ASSERT_LE(top + shown.size(), ids.size());
        EXPECT_EQ(shown, std::vector<Integer>(first, first + Integer(shown.size())));
        EXPECT_LE(top, standing);
        EXPECT_LT(standing, top + shown.size());
        CloseTowns();
      }
}

// A moving key selects the focused town, and with Shift the towns from the anchor to it, also
// when the move reads the next town into the buffer at its edge and the focus stays on the same
// row: those moves left the selection as it was, so that the towns read in were not selected, and
// Ctrl+Del after Down past the edge deleted the town selected before it instead of the focused one.
TEST_F(GridModeTest, AMovingKeySelectsTheTownsReadInAtTheBuffersEdge) {
  struct TCase {
    const char* Name;
    Integer Start;  // VK_HOME or VK_END, with Ctrl
    Integer Key;
    Integer Presses;
    Boolean Shift;
    Boolean Ctrl;
  };
  const TCase cases[] = {
      {"Down from the first town", VK_HOME, VK_DOWN, 7, false, false},
      {"Up from the last town", VK_END, VK_UP, 7, false, false},
      {"Shift+Down from the first town", VK_HOME, VK_DOWN, 7, true, false},
      {"Shift+Up from the last town", VK_END, VK_UP, 7, true, false},
      {"Shift+Page Down from the first town", VK_HOME, VK_NEXT, 2, true, false},
      {"Shift+Ctrl+End from the first town", VK_HOME, VK_END, 1, true, true},
  };
  for (Boolean memoryTowns : {false, true})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(memoryTowns ? "memory dataset: " : "table: ") + c.Name);
      TDataSet* dataSet = memoryTowns ? static_cast<TDataSet*>(OpenMemoryTowns()) : OpenTownTable();
      const std::vector<Integer> ids = orv::test::DataSetIds(dataSet);
      dataSet->First();
      ShowGridOver(dataSet);
      Press(c.Start, false, true);
      const Integer anchor = CurrentId(dataSet);
      for (Integer i = 0; i < c.Presses; ++i) Press(c.Key, c.Shift, c.Ctrl);
      const Integer to = CurrentId(dataSet);
      const Integer from = c.Shift ? anchor : to;
      ASSERT_EQ(FocusedId(), to);
      auto a = std::find(ids.begin(), ids.end(), std::min(from, to));
      auto b = std::find(ids.begin(), ids.end(), std::max(from, to));
      ASSERT_TRUE(a != ids.end() && b != ids.end());
      EXPECT_EQ(DC->GetSelectedCount(), Integer(b - a + 1));
      std::vector<Integer> left(ids.begin(), a);
      left.insert(left.end(), b + 1, ids.end());
      Press(VK_DELETE, false, true);
      EXPECT_EQ(orv::test::DataSetIds(dataSet), left);
      CloseTowns();
    }
}

namespace grid_mode_test {

// Whether two captures show the same pixels.
Boolean SameGridModePixels(const orv::TSurface& a, const orv::TSurface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

}  // namespace grid_mode_test

TEST_F(GridModeTest, ATownFoundByTypingBeyondTheBufferLeavesNoOtherTownShownSelected) {
  for (Boolean memoryTowns : {false, true}) {
    SCOPED_TRACE(memoryTowns ? "memory dataset" : "table");
    TDataSet* dataSet = memoryTowns ? static_cast<TDataSet*>(OpenMemoryTowns()) : OpenTownTable();
    dataSet->First();
    ShowGridOver(dataSet);
    View->GetOptionsBehavior()->SetIncSearch(true);
    View->GetOptionsBehavior()->SetIncSearchItem(View->GetItem(1));  // CITY
    View->GetOptionsData()->SetEditing(false);
    View->GetOptionsSelection()->SetCellSelect(false);
    Press(VK_HOME, false, true);
    Press(VK_DOWN);
    Press(VK_DOWN);
    ASSERT_EQ(FocusedId(), 3);  // Киев, on the third row of the five towns read
    ASSERT_EQ(ShownIds(), (std::vector<Integer>{1, 2, 3, 4, 5}));
    // Аккра lies past the buffer: the rows move on by one, and Киев with them.
    orv::headless::TypeUtf8("Ак");
    orv::headless::ProcessMessages();
    ASSERT_EQ(CurrentId(dataSet), 6);
    EXPECT_EQ(FocusedId(), 6);
    EXPECT_EQ(DC->GetSelectedCount(), 1);
    const orv::TSurface shown = orv::headless::CaptureWindow(View->GetSite()->GetHandle());
    View->LayoutChanged();
    View->GetSite()->Invalidate();
    orv::headless::ProcessMessages();
    const orv::TSurface repainted = orv::headless::CaptureWindow(View->GetSite()->GetHandle());
    EXPECT_TRUE(SameGridModePixels(shown, repainted)) << "a row still shows as selected";
    CloseTowns();
  }
}

// Shift+click selects every town from the anchor to the clicked one, also when the towns selected
// before (one clicked, another added with Ctrl) left a gap that the new range covers.
TEST_F(GridModeTest, AShiftClickSelectsEveryTownBetweenTheAnchorAndTheClickedTown) {
  TDsDbfTable* table = OpenTownTable();
  table->First();
  ShowGridOver(table);
  ASSERT_EQ(ShownIds(), (std::vector<Integer>{1, 2, 3, 4, 5}));
  ClickTown(4);
  ClickTown(2, false, true);  // Ctrl: town 2 joins and becomes the anchor
  ASSERT_EQ(DC->GetSelectedCount(), 2);
  ClickTown(5, true);         // Shift: towns 2 to 5
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{2, 3, 4, 5}));
  ClickTown(1);
  ClickTown(3, false, true);
  ClickTown(4, false, true);  // towns 1, 3 and 4, the anchor on 4
  ClickTown(1, false, true);
  ClickTown(1, false, true);  // town 1 off and on again: the anchor on 1, towns 1, 3 and 4
  ClickTown(3, true);         // Shift: towns 1 to 3
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{1, 2, 3}));
}

namespace grid_mode_test {

// Shows every town but numbers none of them: the dataset it filters is no longer sequenced.
struct TEveryTown {
  void Filter(TDataSet*, bool& accept) { accept = true; }
};

}  // namespace grid_mode_test

// Over towns sorted in memory (whose bookmarks keep the order the towns were added in), filtered
// or not, Shift+click selects the rows between the anchor and the clicked one and the rows show
// it; Ctrl+A shows every row selected and a Ctrl+click then takes one town off.
TEST_F(GridModeTest, OverSortedMemoryTownsTheRowsClickedAreTheRowsSelected) {
  for (Boolean filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "not filtered");
    TRxMemoryData* towns = OpenMemoryTowns();
    towns->SortByFields("CITY");
    TEveryTown every;
    if (filtered) {
      towns->SetOnFilterRecord(TFilterRecordEvent(&every, &TEveryTown::Filter));
      towns->SetFiltered(true);
    }
    towns->First();
    ShowGridOver(towns);
    const std::vector<Integer> shown = ShownIds();
    ASSERT_EQ(shown.size(), 5u);
    TcxCustomGridTableViewData* data = View->GetTableViewData();
    auto rowsSelected = [&] {
      std::vector<Integer> rows;
      for (Integer row = 0; row < 5; ++row)
        if (data->RecordAt(row)->GetSelected()) rows.push_back(row);
      return rows;
    };
    // The third row's town was added after the fifth row's.
    ASSERT_GT(shown[2], shown[4]);
    ClickTown(shown[2]);
    ClickTown(shown[4], true);  // Shift: the third to the fifth row
    EXPECT_EQ(DC->GetSelectedCount(), 3);
    EXPECT_EQ(rowsSelected(), (std::vector<Integer>{2, 3, 4}));
    Press('A', false, true);
    const Integer all = DC->GetSelectedCount();
    EXPECT_EQ(all, towns->GetRecordCount());
    EXPECT_EQ(rowsSelected(), (std::vector<Integer>{0, 1, 2, 3, 4}));
    ClickTown(shown[2], false, true);  // Ctrl: the third row's town off
    EXPECT_EQ(DC->GetSelectedCount(), all - 1);
    EXPECT_EQ(rowsSelected(), (std::vector<Integer>{0, 1, 3, 4}));
    CloseTowns();
  }
}

// Over towns sorted in memory (their bookmarks in the order the towns were added), Ctrl+C after a
// Shift+click puts the selected towns on the clipboard in the order the rows show them.
TEST_F(GridModeTest, OverSortedMemoryTownsCtrlCCopiesTheSelectedTownsInTheRowsOrder) {
  for (Boolean filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "not filtered");
    TRxMemoryData* towns = OpenMemoryTowns();
    towns->SortByFields("CITY");
    TEveryTown every;
    if (filtered) {
      towns->SetOnFilterRecord(TFilterRecordEvent(&every, &TEveryTown::Filter));
      towns->SetFiltered(true);
    }
    towns->First();
    ShowGridOver(towns);
    View->GetTableOptionsBehavior()->SetCopyCaptionsToClipboard(false);
    const std::vector<Integer> shown = ShownIds();
    ASSERT_EQ(shown.size(), 5u);
    const std::vector<Integer> range(shown.begin() + 1, shown.end());
    ASSERT_FALSE(std::is_sorted(range.begin(), range.end()));  // not the order the towns were added in
    ClickTown(shown[1]);
    ClickTown(shown[4], true);
    ASSERT_EQ(DC->GetSelectedCount(), 4);
    Press('C', false, true);
    std::vector<Integer> copied;
    const std::string text = Clipboard()->GetAsText();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find("\r\n", at), text.size());
      copied.push_back(std::stoi(text.substr(at, text.find('\t', at) - at)));
      at = end + 2;
    }
    EXPECT_EQ(copied, range);
    CloseTowns();
  }
}

// A town clicked and then hidden by a filter: its record can start no range, so a Shift+click on
// another town selects that town alone, over the town table and over towns in memory.
TEST_F(GridModeTest, AShiftClickAfterTheAnchorTownWasFilteredOutSelectsTheClickedTownAlone) {
  for (Boolean memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "table");
    TDataSet* towns = OpenHidableTowns(memory);
    const std::map<TBookmarkStr, Integer> idOf = IdsByBookmark(towns);
    ShowGridOver(towns);
    const std::vector<Integer> shown = ShownIds();
    ASSERT_EQ(shown.size(), 5u);
    ClickTown(shown[1]);
    HideTown(towns, shown[1]);
    orv::headless::ProcessMessages();
    const std::vector<Integer> now = ShownIds();
    ASSERT_EQ(now.size(), 5u);
    ASSERT_EQ(std::find(now.begin(), now.end(), shown[1]), now.end());
    ClickTown(now[3], true);
    const std::vector<Integer> selected = SelectedIdsIn(idOf);
    EXPECT_EQ(selected, std::vector<Integer>{now[3]});
    // The clicked town is the anchor now: Shift+click on the last row selects the rows between.
    ClickTown(now[4], true);
    EXPECT_EQ(DC->GetSelectedCount(), 2);
    CloseTowns();
  }
}

// Two towns selected, one of them then hidden by a filter: Ctrl+Del deletes the town still shown
// and no other; the hidden one stays, over the town table and over towns in memory.
TEST_F(GridModeTest, CtrlDelAfterASelectedTownWasFilteredOutDeletesOnlyTheTownsShown) {
  for (Boolean memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "table");
    TDataSet* towns = OpenHidableTowns(memory);
    const std::vector<Integer> all = orv::test::DataSetIds(towns);
    towns->First();
    ShowGridOver(towns);
    const std::vector<Integer> shown = ShownIds();
    ASSERT_EQ(shown.size(), 5u);
    ClickTown(shown[1]);
    ClickTown(shown[3], false, true);
    ASSERT_EQ(DC->GetSelectedCount(), 2);
    HideTown(towns, shown[1]);
    orv::headless::ProcessMessages();
    Press(VK_DELETE, false, true);
    towns->SetFiltered(false);
    std::vector<Integer> left = all;
    left.erase(std::find(left.begin(), left.end(), shown[3]));
    EXPECT_EQ(orv::test::DataSetIds(towns), left);
    CloseTowns();
  }
}

// Two towns selected, one of them then hidden by a filter: Ctrl+C copies the town still shown,
// once, over the town table and over towns in memory.
TEST_F(GridModeTest, CtrlCAfterASelectedTownWasFilteredOutCopiesOnlyTheTownsShown) {
  for (Boolean memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "table");
    TDataSet* towns = OpenHidableTowns(memory);
    towns->First();
    ShowGridOver(towns);
    View->GetTableOptionsBehavior()->SetCopyCaptionsToClipboard(false);
    const std::vector<Integer> shown = ShownIds();
    ASSERT_EQ(shown.size(), 5u);
    ClickTown(shown[1]);
    ClickTown(shown[3], false, true);
    ASSERT_EQ(DC->GetSelectedCount(), 2);
    HideTown(towns, shown[1]);
    orv::headless::ProcessMessages();
    Clipboard()->SetAsText("");
    Press('C', false, true);
    const std::string text = Clipboard()->GetAsText();
    EXPECT_EQ(text.substr(0, text.find('\t')), std::to_string(shown[3]));
    EXPECT_EQ(text.find("\r\n"), std::string::npos) << text;
    CloseTowns();
  }
}

namespace grid_mode_test {

struct TScrollCounter {
  Integer Count = 0;
  void Scrolled(TDataSet*) { ++Count; }
};

}  // namespace grid_mode_test

// Over the program's town table a Shift+click, either way, and Shift+Ctrl+End select the towns
// between the anchor and the target passing each town once: the table's bookmarks follow its
// records, so no walk is needed to learn which end comes first.
TEST_F(GridModeTest, AShiftRangeOverTheTownTablePassesEachTownOnce) {
  auto bundled = orv::test::OpenBundledTownTable();
  TDsDbfTable* table = bundled->Table;
  Integer towns = 0;
  for (table->First(); !table->GetEOF(); table->Next()) ++towns;
  table->First();
  ShowGridOver(table, 0);
  const std::vector<Integer> shown = ShownIds();
  ASSERT_GE(shown.size(), 5u);
  const Integer rows = static_cast<Integer>(shown.size());
  TScrollCounter scrolls;
  table->SetAfterScroll(TDataSetNotifyEvent(&scrolls, &TScrollCounter::Scrolled));
  struct TCase {
    const char* name;
    Integer anchor, target;
  };
  for (const TCase& c : {TCase{"down", shown.front(), shown.back()}, TCase{"up", shown.back(), shown.front()}}) {
    SCOPED_TRACE(c.name);
    ClickTown(c.anchor);
    scrolls.Count = 0;
    ClickTown(c.target, true);
    EXPECT_EQ(DC->GetSelectedCount(), rows);
    EXPECT_LE(scrolls.Count, rows + 4);
  }
  ClickTown(shown[1]);
  Press(VK_ESCAPE);  // the click opened the cell's editor
  scrolls.Count = 0;
  Press(VK_END, true, true);  // from the second town to the last
  EXPECT_EQ(DC->GetSelectedCount(), towns - 1);
  EXPECT_LE(scrolls.Count, towns + 8);
  table->SetAfterScroll(TDataSetNotifyEvent());
  Host.reset();
}

namespace grid_mode_test {

// Lets every town be selected and notes the town each question was asked about.
struct TSelectQuestions {
  TDataSet* DataSet = nullptr;
  std::vector<Integer> Asked;
  void CanSelect(TcxCustomGridTableView*, TcxCustomGridRecord*, Boolean& allow) {
    Asked.push_back(DataSet->FieldByName("ID")->GetAsInteger());
    allow = true;
  }
};

}  // namespace grid_mode_test

// Over towns sorted in memory and filtered (numbered by nothing, their bookmarks in the order the
// towns were added), a Shift+click between two shown rows, either way, asks whether a town can be
// selected only of the towns between them.
TEST_F(GridModeTest, AShiftClickOverSortedFilteredMemoryTownsAsksOnlyAboutTheTownsInTheRange) {
  TRxMemoryData* towns = OpenMemoryTowns();
  towns->SortByFields("CITY");
  TEveryTown every;
  towns->SetOnFilterRecord(TFilterRecordEvent(&every, &TEveryTown::Filter));
  towns->SetFiltered(true);
  towns->First();
  ShowGridOver(towns);
  const std::vector<Integer> shown = ShownIds();
  ASSERT_EQ(shown.size(), 5u);
  ASSERT_GT(shown[2], shown[4]);  // the third row's town was added after the fifth row's
  TSelectQuestions questions;
  questions.DataSet = towns;
  View->SetOnCanSelectRecord(TcxGridAllowRecordOperationEvent(&questions, &TSelectQuestions::CanSelect));
  const std::vector<Integer> range{shown[2], shown[3], shown[4]};
  struct TCase {
    const char* name;
    Integer anchor, target;
  };
  for (const TCase& c : {TCase{"down", shown[2], shown[4]}, TCase{"up", shown[4], shown[2]}}) {
    SCOPED_TRACE(c.name);
    ClickTown(c.anchor);
    questions.Asked.clear();
    ClickTown(c.target, true);
    EXPECT_EQ(DC->GetSelectedCount(), 3);
    for (Integer id : questions.Asked)
      EXPECT_TRUE(std::find(range.begin(), range.end(), id) != range.end()) << "asked about town " << id;
  }
  CloseTowns();
}

// The same towns, Shift+Page Down or Shift+Down pressed again and again from each of the first
// rows: the anchor leaves the screen as the buffer moves on, and still only the towns between it
// and the town focused are asked about.
TEST_F(GridModeTest, AShiftRangeWhoseAnchorLeftTheScreenAsksOnlyAboutTheTownsInTheRange) {
  struct TCase {
    int key;
    Integer start;
  };
  std::vector<TCase> cases;
  for (int key : {VK_NEXT, VK_DOWN})
    for (Integer start = 0; start < 9; ++start) cases.push_back({key, start});
  for (const TCase& c : cases) {
    const int key = c.key;
    SCOPED_TRACE(std::string(key == VK_NEXT ? "Page Down" : "Down") + ", start row " + std::to_string(c.start));
    TRxMemoryData* towns = OpenMemoryTowns();
    towns->SortByFields("CITY");
    TEveryTown every;
    towns->SetOnFilterRecord(TFilterRecordEvent(&every, &TEveryTown::Filter));
    towns->SetFiltered(true);
    std::vector<Integer> order;
    for (towns->First(); !towns->GetEOF(); towns->Next()) order.push_back(CurrentId(towns));
    towns->First();
    ShowGridOver(towns);
    TSelectQuestions questions;
    questions.DataSet = towns;
    View->SetOnCanSelectRecord(TcxGridAllowRecordOperationEvent(&questions, &TSelectQuestions::CanSelect));
    Press(VK_HOME, false, true);
    for (Integer i = 0; i < c.start; ++i) Press(VK_DOWN);
    const auto from = std::find(order.begin(), order.end(), FocusedId());
    for (Integer page = 1; page <= (key == VK_NEXT ? 3 : 8); ++page) {
      SCOPED_TRACE("press " + std::to_string(page));
      questions.Asked.clear();
      Press(key, true);
      const auto to = std::find(order.begin(), order.end(), FocusedId());
      ASSERT_TRUE(from <= to && to != order.end());
      const std::vector<Integer> range(from, to + 1);
      EXPECT_EQ(DC->GetSelectedCount(), static_cast<Integer>(range.size()));
      for (Integer id : questions.Asked)
        EXPECT_TRUE(std::find(range.begin(), range.end(), id) != range.end()) << "asked about town " << id;
    }
    CloseTowns();
  }
}


// A range shifted down to a town that a filter then hides: a Shift+click back on the town above
// it selects the towns from the anchor to the clicked one, over the town table and over towns
// in memory.
TEST_F(GridModeTest, AShiftClickBackAfterTheRangesEndTownWasFilteredOutSelectsUpToTheClickedTown) {
  for (Boolean memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "table");
    TDataSet* towns = OpenHidableTowns(memory);
    const std::map<TBookmarkStr, Integer> idOf = IdsByBookmark(towns);
    ShowGridOver(towns);
    const std::vector<Integer> shown = ShownIds();
    ASSERT_EQ(shown.size(), 5u);
    ClickTown(shown[0]);
    ClickTown(shown[2], true);
    ASSERT_EQ(DC->GetSelectedCount(), 3);
    HideTown(towns, shown[2]);
    orv::headless::ProcessMessages();
    ClickTown(shown[1], true);
    const std::vector<Integer> selected = SelectedIdsIn(idOf);
    EXPECT_EQ(selected, (std::vector<Integer>{shown[0], shown[1]}));
    EXPECT_EQ(FocusedId(), shown[1]);
    CloseTowns();
  }
}

// Two towns selected, one of them then hidden by a filter: the program's request to focus each
// selected town focuses the town still shown and answers False for the hidden one, leaving the
// grid on its town, over the town table and over towns in memory.
TEST_F(GridModeTest, FocusingASelectedTownThatWasFilteredOutFailsAndLeavesTheGridOnItsTown) {
  for (Boolean memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "table");
    TDataSet* towns = OpenHidableTowns(memory);
    const std::map<TBookmarkStr, Integer> idOf = IdsByBookmark(towns);
    ShowGridOver(towns);
    const std::vector<Integer> shown = ShownIds();
    ASSERT_EQ(shown.size(), 5u);
    ClickTown(shown[1]);
    ClickTown(shown[3], false, true);
    ASSERT_EQ(DC->GetSelectedCount(), 2);
    HideTown(towns, shown[1]);
    orv::headless::ProcessMessages();
    ClickTown(shown[4], false, true);  // a third town, focused
    orv::headless::ProcessMessages();
    ASSERT_EQ(FocusedId(), shown[4]);
    Integer hiddenIndex = -1, shownIndex = -1;
    for (Integer i = 0; i < DC->GetSelectedCount(); ++i) {
      const Integer id = idOf.at(DC->GetSelectedBookmark(i));
      if (id == shown[1]) hiddenIndex = i;
      if (id == shown[3]) shownIndex = i;
    }
    ASSERT_GE(hiddenIndex, 0);
    ASSERT_GE(shownIndex, 0);
    Boolean focused = true;
    EXPECT_NO_THROW(focused = DC->FocusSelectedRow(hiddenIndex));
    orv::headless::ProcessMessages();
    EXPECT_FALSE(focused);
    EXPECT_EQ(FocusedId(), shown[4]);
    EXPECT_EQ(CurrentId(towns), shown[4]);
    EXPECT_TRUE(DC->FocusSelectedRow(shownIndex));
    orv::headless::ProcessMessages();
    EXPECT_EQ(FocusedId(), shown[3]);
    EXPECT_EQ(CurrentId(towns), shown[3]);
    CloseTowns();
  }
}

// A town typed into the new-item row of a grid in grid mode: the row keeps the focus while the
// dataset's new record enters the buffer, and every character typed reaches the town posted,
// over the town table and over towns in memory.
TEST_F(GridModeTest, ATownTypedIntoTheNewItemRowKeepsTheRowAndEveryCharacter) {
  for (Boolean memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "table");
    TDataSet* towns = memory ? static_cast<TDataSet*>(OpenMemoryTowns()) : OpenTownTable();
    towns->First();
    ShowGridOver(towns);
    View->GetNewItemRow()->SetVisible(true);
    orv::headless::ProcessMessages();
    const TRect b = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo()->NewItemRowViewInfo()->GetBounds();
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    orv::headless::ProcessMessages();
    ASSERT_TRUE(DC->GetNewItemRowFocused());
    orv::headless::TypeText("Tula");
    orv::headless::ProcessMessages();
    EXPECT_EQ(towns->GetState(), dsInsert);
    EXPECT_TRUE(DC->GetNewItemRowFocused());
    Press(VK_RETURN);
    Press(VK_DOWN);
    ASSERT_EQ(towns->GetState(), dsBrowse);
    std::vector<std::string> added;
    for (towns->First(); !towns->GetEOF(); towns->Next())
      if (towns->FieldByName("ID")->GetIsNull() || CurrentId(towns) == 0) added.push_back(towns->FieldByName("CITY")->GetAsString());
    EXPECT_EQ(added, std::vector<std::string>{"Tula"});
    CloseTowns();
  }
}

// A program that gives the grid a new buffer size while the user types into a cell: the text
// typed so far stays in the town, edited or inserted, and the next row's Down posts it.
TEST_F(GridModeTest, ANewBufferSizeGivenWhileTypingKeepsTheTypedText) {
  const auto typeWhileResized = [&](Boolean memory, Boolean inserting) {
    TDataSet* towns = memory ? static_cast<TDataSet*>(OpenMemoryTowns()) : OpenTownTable();
    towns->First();
    ShowGridOver(towns);
    Press(VK_DOWN);
    Integer id = 16;
    if (inserting) {
      // A new town's number typed into the first column.
      Press(VK_INSERT);
      orv::headless::TypeText("16");
    } else {
      Press(VK_RIGHT);
      id = FocusedId();
      orv::headless::TypeText("Tula");
    }
    orv::headless::ProcessMessages();
    ASSERT_EQ(towns->GetState(), inserting ? dsInsert : dsEdit);
    DC->GetDataModeController()->SetGridModeBufferCount(8);
    orv::headless::ProcessMessages();
    EXPECT_EQ(DC->GetRowCount(), 8);
    EXPECT_EQ(towns->GetState(), inserting ? dsInsert : dsEdit);
    TcxCustomGridRecord* focused = View->GetTableController()->GetFocusedRecord();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->GetDisplayTexts(0), IntToStr(id));
    if (inserting) {
      Press(VK_RIGHT);
      orv::headless::TypeText("Tula");
    }
    Press(VK_DOWN);
    EXPECT_EQ(towns->GetState(), dsBrowse);
    ASSERT_TRUE(towns->Locate("ID", Variant(id), TLocateOptions()));
    EXPECT_EQ(towns->FieldByName("CITY")->GetAsString(), "Tula");
  };
  for (Boolean memory : {false, true})
    for (Boolean inserting : {false, true}) {
      SCOPED_TRACE(std::string(memory ? "memory" : "table") + (inserting ? ", inserting" : ", editing"));
      typeWhileResized(memory, inserting);
      CloseTowns();
    }
}

// Text a town's number cannot take, typed when the new buffer size comes, does not stop the
// buffer from growing; the edit stays open, and Escape gives it up.
TEST_F(GridModeTest, ANewBufferSizeGivenWhileRefusedTextIsTypedStillReloadsTheBuffer) {
  TDataSet* towns = OpenTownTable();
  towns->First();
  ShowGridOver(towns);
  Press(VK_DOWN);
  const Integer id = FocusedId();
  orv::headless::TypeText("x");
  orv::headless::ProcessMessages();
  ASSERT_EQ(towns->GetState(), dsEdit);
  EXPECT_NO_THROW(DC->GetDataModeController()->SetGridModeBufferCount(8));
  orv::headless::ProcessMessages();
  EXPECT_EQ(DC->GetRowCount(), 8);
  EXPECT_EQ(ShownIds().size(), 8u);
  EXPECT_EQ(towns->GetState(), dsEdit);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  EXPECT_EQ(towns->GetState(), dsBrowse);
  EXPECT_EQ(FocusedId(), id);
  EXPECT_EQ(CurrentId(towns), id);
}
// With pull focusing the pressed mouse held below the rows (or above them) goes on town by town
// every 50 ms past the buffer's edge, where the rows move on under the focus, and every town it
// passes joins the selection from the pressed town on, as in cell multi-select.
TEST_F(GridModeTest, PullingThePressedMousePastTheRowsSelectsTheTownsReadInAtTheBuffersEdge) {
  struct TCase {
    const char* Name;
    Boolean Down;
    Boolean CellMultiSelect;
  };
  const TCase cases[] = {{"below the rows", true, false},
                         {"above the rows", false, false},
                         {"below the rows, cell multi-select", true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDsDbfTable* table = OpenTownTable();
    const std::vector<Integer> ids = orv::test::DataSetIds(table);
    table->First();
    ShowGridOver(table);
    View->GetOptionsBehavior()->SetPullFocusing(true);
    View->GetOptionsSelection()->SetCellMultiSelect(c.CellMultiSelect);
    if (!c.Down) Press(VK_END, false, true);
    orv::headless::ProcessMessages();
    auto* rows = static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo();
    ASSERT_EQ(rows->Count(), 5);
    const TRect pressed = rows->Row(c.Down ? 1 : 3)->GetBounds();
    const Integer x = (pressed.Left + pressed.Right) / 2;
    const TPoint at = View->GetSite()->ClientToScreen(TPoint{x, (pressed.Top + pressed.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(at.X, at.Y);
    orv::headless::ProcessMessages();
    orv::headless::MouseDown();
    orv::headless::ProcessMessages();
    const Integer anchor = FocusedId();
    const TPoint beside = View->GetSite()->ClientToScreen(TPoint{x, c.Down ? View->GetSite()->GetHeight() + 10 : -10});
    orv::headless::MouseMove(beside.X, beside.Y);
    orv::headless::ProcessMessages();
    for (Integer tick = 0; tick < 6; ++tick) {
      orv::headless::AdvanceTime(50);
      orv::headless::ProcessMessages();
    }
    orv::headless::MouseUp();
    orv::headless::ProcessMessages();
    const Integer to = FocusedId();
    auto a = std::find(ids.begin(), ids.end(), anchor);
    auto b = std::find(ids.begin(), ids.end(), to);
    ASSERT_TRUE(a != ids.end() && b != ids.end());
    ASSERT_GE(std::abs(Integer(b - a)), 6) << "the focus went past the buffer's edge";
    std::vector<Integer> expected(std::min(a, b), std::max(a, b) + 1);
    std::vector<Integer> selected = SelectedIds();
    std::sort(selected.begin(), selected.end(),
              [&](Integer l, Integer r) { return std::find(ids.begin(), ids.end(), l) < std::find(ids.begin(), ids.end(), r); });
    EXPECT_EQ(selected, expected);
    CloseTowns();
  }
}

// The pressed mouse held below the rows, then above them, and brought back over the rows takes
// the selection to each town it passes: the towns read in at the buffer's edges are told apart by
// their bookmarks, byte for byte.
TEST_F(GridModeTest, PullingThePressedMouseBackOverTheRowsAfterHoldingItPastThemSelectsUpToEachTownPassed) {
  for (Boolean cells : {false, true}) {
    SCOPED_TRACE(cells ? "cell multi-select" : "row multi-select");
    TDsDbfTable* table = OpenTownTable();
    const std::vector<Integer> ids = orv::test::DataSetIds(table);
    table->First();
    ShowGridOver(table, 3);
    View->GetOptionsBehavior()->SetPullFocusing(true);
    View->GetOptionsSelection()->SetCellMultiSelect(cells);
    orv::headless::ProcessMessages();
    // The rows' view info is made anew whenever the view scrolls: read it at each use.
    auto rows = [&] { return static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo(); };
    ASSERT_EQ(rows()->Count(), 3);
    auto rowPoint = [&](Integer row) {
      const TRect b = rows()->Row(row)->GetBounds();
      return View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    };
    auto moveTo = [&](const TPoint& p) {
      orv::headless::MouseMove(p.X, p.Y);
      orv::headless::ProcessMessages();
    };
    auto hold = [&](Integer y, Integer ticks) {
      moveTo(View->GetSite()->ClientToScreen(TPoint{rows()->Row(0)->GetBounds().Left + 60, y}));
      for (Integer tick = 0; tick < ticks; ++tick) {
        orv::headless::AdvanceTime(50);
        orv::headless::ProcessMessages();
      }
    };
    // The towns from the anchor to the focused one, in the table's order.
    auto expectedFrom = [&](Integer anchor) {
      auto a = std::find(ids.begin(), ids.end(), anchor);
      auto b = std::find(ids.begin(), ids.end(), FocusedId());
      EXPECT_TRUE(a != ids.end() && b != ids.end());
      return std::vector<Integer>(std::min(a, b), std::max(a, b) + 1);
    };
    auto selectedInOrder = [&] {
      std::vector<Integer> selected = SelectedIds();
      std::sort(selected.begin(), selected.end(), [&](Integer l, Integer r) {
        return std::find(ids.begin(), ids.end(), l) < std::find(ids.begin(), ids.end(), r);
      });
      return selected;
    };
    orv::headless::AdvanceTime(1000);
    moveTo(rowPoint(1));
    orv::headless::MouseDown();
    orv::headless::ProcessMessages();
    const Integer anchor = FocusedId();
    moveTo(rowPoint(2));
    hold(View->GetSite()->GetHeight() + 10, 6);
    hold(-10, 3);
    ASSERT_EQ(View->GetTableController()->GetFocusedRecordIndex(), 0);
    ASSERT_EQ(selectedInOrder(), expectedFrom(anchor));
    const Integer top = FocusedId();
    moveTo(rowPoint(1));
    ASSERT_NE(FocusedId(), top);
    EXPECT_EQ(selectedInOrder(), expectedFrom(anchor)) << "over the second row";
    moveTo(rowPoint(2));
    EXPECT_EQ(selectedInOrder(), expectedFrom(anchor)) << "over the third row";
    orv::headless::MouseUp();
    orv::headless::ProcessMessages();
    EXPECT_EQ(selectedInOrder(), expectedFrom(anchor)) << "released";
    CloseTowns();
  }
}

// A press on a selected town waits for the release to leave that town selected alone. Pulled
// past the rows, the towns read in at the buffer's edge take the rows over: released on the
// pressed row, now showing another town, the pull's range stays.
TEST_F(GridModeTest, ReleasedOnThePressedRowNowShowingAnotherTownThePullsRangeStays) {
  TDsDbfTable* table = OpenTownTable();
  const std::vector<Integer> ids = orv::test::DataSetIds(table);
  table->First();
  ShowGridOver(table, 3);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  orv::headless::ProcessMessages();
  auto rows = [&] { return static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo(); };
  auto rowPoint = [&](Integer row) {
    const TRect b = rows()->Row(row)->GetBounds();
    return View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  };
  auto moveTo = [&](const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::ProcessMessages();
  };
  auto selectedInOrder = [&] {
    std::vector<Integer> selected = SelectedIds();
    std::sort(selected.begin(), selected.end(), [&](Integer l, Integer r) {
      return std::find(ids.begin(), ids.end(), l) < std::find(ids.begin(), ids.end(), r);
    });
    return selected;
  };
  SelectFirstTowns(2);
  ASSERT_EQ(SelectedIds().size(), 2u);
  orv::headless::AdvanceTime(1000);
  moveTo(rowPoint(1));
  orv::headless::MouseDown();
  orv::headless::ProcessMessages();
  const Integer pressed = FocusedId();
  ASSERT_EQ(pressed, ids[1]);
  moveTo(View->GetSite()->ClientToScreen(TPoint{rows()->Row(0)->GetBounds().Left + 60, View->GetSite()->GetHeight() + 10}));
  for (Integer tick = 0; tick < 6; ++tick) {
    orv::headless::AdvanceTime(50);
    orv::headless::ProcessMessages();
  }
  moveTo(rowPoint(1));
  const Integer back = FocusedId();
  ASSERT_NE(back, pressed) << "the pressed row shows another town";
  auto a = std::find(ids.begin(), ids.end(), pressed);
  auto b = std::find(ids.begin(), ids.end(), back);
  ASSERT_TRUE(b != ids.end() && b > a);
  const std::vector<Integer> range(a, b + 1);
  ASSERT_EQ(selectedInOrder(), range);
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(selectedInOrder(), range) << "released";
  // A press and release on a selected town, without a pull, still leaves it selected alone.
  orv::headless::AdvanceTime(1000);
  moveTo(rowPoint(0));
  orv::headless::MouseDown();
  orv::headless::ProcessMessages();
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(SelectedIds(), std::vector<Integer>{FocusedId()});
}

// A program that opens another table under the grid's data source while the user is still
// editing or adding a town in the first one, with conditions the tables filter by themselves:
// the town is neither written nor dropped by the switch, and once the program posts or cancels
// it the first table shows all its towns again.
TEST_F(GridModeTest, ATableLeftWhileTheUserEditsKeepsTheTownPendingAndShowsAllItsTownsOnceItEnds) {
  std::vector<Integer> all;
  for (const dbftest::TTownRow& town : dbftest::FixtureTowns())
    if (!town.Deleted) all.push_back(town.Id);
  std::sort(all.begin(), all.end());
  for (const Boolean insert : {false, true})
    for (const Boolean post : {false, true}) {
      SCOPED_TRACE(std::string(insert ? "added" : "edited") + (post ? ", posted" : ", cancelled"));
      TDsDbfTable* left = OpenTownTable();
      orv::test::TFixtureTownTable other;
      ShowGridOver(left);
      auto* filter = dynamic_cast<TcxDBDataFilterCriteria*>(DC->GetFilter());
      ASSERT_NE(filter, nullptr);
      filter->BeginUpdate();
      filter->SetAutoDataSetFilter(true);
      filter->AddItem(nullptr, View->GetColumnByFieldName("ID"), focLess, Variant(Integer(9)), "9");
      filter->SetActive(true);
      filter->EndUpdate();
      orv::headless::ProcessMessages();
      ASSERT_TRUE(left->GetFiltered());

      Press(VK_HOME, false, true);
      if (insert) {
        Press(VK_INSERT);
        orv::headless::TypeText("77");
      } else {
        Press(VK_RIGHT);
        Press(VK_F2);
        Press(VK_END);
        orv::headless::TypeText("-2");
      }
      Press(VK_RETURN);
      const TDataSetState editing = insert ? dsInsert : dsEdit;
      ASSERT_EQ(left->GetState(), editing);
      const AnsiString typed = insert ? AnsiString("77") : left->FieldByName("CITY")->GetAsString();

      auto* source = static_cast<TDataSource*>(Host->FindComponent("dsTowns"));
      source->SetDataSet(other.Town->Table);
      orv::headless::ProcessMessages();
      EXPECT_EQ(left->GetState(), editing);
      EXPECT_EQ(insert ? left->FieldByName("ID")->GetAsString() : left->FieldByName("CITY")->GetAsString(), typed);
      EXPECT_TRUE(other.Town->Table->GetFiltered());
      {
        orv::test::TTownTable file(Towns->Temp.Dir, true);
        std::vector<Integer> stored = orv::test::DataSetIds(file.Table);
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, all) << "nothing written by the switch";
        file.Table->First();
        EXPECT_EQ(file.Table->FieldByName("CITY")->GetAsString(), "Москва"_a);
      }

      if (left->GetState() == editing) {
        if (post)
          left->Post();
        else
          left->Cancel();
      }
      EXPECT_FALSE(left->GetFiltered());
      EXPECT_EQ(left->GetFilter(), "");
      std::vector<Integer> expected = all;
      if (insert && post) expected.push_back(77);
      std::vector<Integer> ids = orv::test::DataSetIds(left);
      std::sort(ids.begin(), ids.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(ids, expected);
      left->First();
      EXPECT_EQ(left->FieldByName("CITY")->GetAsString(), !insert && post ? "Москва-2"_a : "Москва"_a);
      CloseTowns();
    }
}

// The program opens, under the grid's data source, a table on which it is editing a town; the
// user's Ctrl+A walks the table in grid mode, which gives that edit up. The table takes the
// conditions on show then, as it does when the program posts or cancels.
TEST_F(GridModeTest, CtrlAOverATableTheProgramWasEditingFiltersItByTheConditionsOnShow) {
  TDsDbfTable* first = OpenTownTable();
  orv::test::TFixtureTownTable other;
  TDsDbfTable* table = other.Town->Table;
  ShowGridOver(first);
  auto* filter = dynamic_cast<TcxDBDataFilterCriteria*>(DC->GetFilter());
  ASSERT_NE(filter, nullptr);
  filter->BeginUpdate();
  filter->SetAutoDataSetFilter(true);
  filter->AddItem(nullptr, View->GetColumnByFieldName("ID"), focLess, Variant(Integer(4)), "4");
  filter->SetActive(true);
  filter->EndUpdate();
  orv::headless::ProcessMessages();
  ASSERT_TRUE(first->GetFiltered());

  table->Edit();
  table->FieldByName("CITY")->SetAsString("Сочи"_a);
  auto* source = static_cast<TDataSource*>(Host->FindComponent("dsTowns"));
  source->SetDataSet(table);
  orv::headless::ProcessMessages();
  ASSERT_EQ(table->GetState(), dsEdit);

  Press('A', false, true);
  orv::headless::ProcessMessages();
  EXPECT_EQ(table->GetState(), dsBrowse);
  EXPECT_TRUE(table->GetFiltered());
  EXPECT_EQ(table->GetFilter(), filter->GetFilterText());
  EXPECT_EQ(ShownIds(), (std::vector<Integer>{1, 2, 3}));
  CloseTowns();
}

// A grid that selects several rows, left for another table while the user adds a town in the
// first one, reads the other table's towns as they change, with nothing of the first table
// selected.
TEST_F(GridModeTest, AGridLeftWhileAddingATownReadsTheNextTableAsItChanges) {
  TDsDbfTable* left = OpenTownTable();
  orv::test::TFixtureTownTable other;
  ShowGridOver(left);
  ASSERT_TRUE(View->GetOptionsSelection()->GetMultiSelect());
  Press(VK_HOME, false, true);
  Press(VK_INSERT);
  orv::headless::TypeText("77");
  Press(VK_RETURN);
  ASSERT_EQ(DC->GetSelectedCount(), 1);

  auto* source = static_cast<TDataSource*>(Host->FindComponent("dsTowns"));
  source->SetDataSet(other.Town->Table);
  orv::headless::ProcessMessages();
  EXPECT_EQ(DC->GetSelectedCount(), 0);
  EXPECT_NO_THROW(other.Town->Table->Last());
  orv::headless::ProcessMessages();
  EXPECT_EQ(FocusedId(), orv::test::DataSetIds(other.Town->Table).back());
  EXPECT_EQ(left->GetState(), dsInsert);
  left->Cancel();
  CloseTowns();
}

// A grid-mode grid whose data source the program switches off and on again over the same open
// table comes back with the rows it showed and the focus on the same row: the reopened link's
// buffer is not first cut down to the current town alone, which read the buffer on from the
// focused town and put that town on the top row.
TEST_F(GridModeTest, ADataSourceSwitchedOffAndOnKeepsTheRowsShownAndTheFocusedRow) {
  TDsDbfTable* towns = OpenTownTable();
  ShowGridOver(towns);
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_DOWN);
  const std::vector<Integer> shown = ShownIds();
  const Integer focused = FocusedId();
  ASSERT_EQ(shown.size(), 5u);
  ASSERT_EQ(focused, shown[3]);

  auto* source = static_cast<TDataSource*>(Host->FindComponent("dsTowns"));
  source->SetEnabled(false);
  orv::headless::ProcessMessages();
  source->SetEnabled(true);
  orv::headless::ProcessMessages();
  EXPECT_EQ(ShownIds(), shown);
  EXPECT_EQ(FocusedId(), focused);
  EXPECT_EQ(CurrentId(towns), focused);
  CloseTowns();
}

// Another form's view reads every town of the same table (as it opens, and again when one of its
// columns is bound to another field): its walk through the table ends on the town it started
// from, and that town stays on the row of this grid it stood on, the rows around it unmoved.
TEST_F(GridModeTest, AnotherViewReadingTheWholeTableLeavesTheTownsOnTheirRows) {
  TDsDbfTable* towns = OpenTownTable();
  ShowGridOver(towns, 7);
  for (Integer i = 0; i < 5; ++i) Press(VK_DOWN);
  Press(VK_UP);
  const std::vector<Integer> shown = ShownIds();
  const Integer focused = FocusedId();
  ASSERT_EQ(shown.size(), 7u);
  ASSERT_EQ(focused, shown[4]);

  Owned<TForm> other;
  TcxGridDBTableView* otherView = nullptr;
  ShowOtherFormOver(towns, "", other, otherView);
  ASSERT_NE(otherView, nullptr);
  ASSERT_EQ(otherView->GetDataController()->GetRecordCount(), 14);
  EXPECT_EQ(ShownIds(), shown) << "the other view opened";
  EXPECT_EQ(FocusedId(), focused);

  dynamic_cast<TcxGridDBColumn*>(other->FindComponent("grdTownsViewCITY"))->GetDataBinding()->SetFieldName("COUNTRY");
  orv::headless::ProcessMessages();
  EXPECT_EQ(ShownIds(), shown) << "the other view read the towns again";
  EXPECT_EQ(FocusedId(), focused);
  EXPECT_EQ(CurrentId(towns), focused);
  other.reset();
  CloseTowns();
}

// The program locates a town by its key in a grid-mode view whose buffer does not hold it: the
// table moves to the town, and another form's view over the table, which follows the table by its
// keys too, focuses that town.
TEST_F(GridModeTest, ATownLocatedByKeyOutsideTheBufferIsFocusedInAnotherViewByKeysToo) {
  TDsDbfTable* towns = OpenTownTable();
  ShowGridOver(towns);
  DC->SetKeyFieldNames("ID");
  Owned<TForm> other;
  TcxGridDBTableView* otherView = nullptr;
  ShowOtherFormOver(towns, "      DataController.KeyFieldNames = 'ID'\n", other, otherView);
  ASSERT_NE(otherView, nullptr);
  TcxCustomDataController* otherDC = otherView->GetDataController();
  ASSERT_TRUE(dynamic_cast<TcxDBDataController*>(otherDC)->HasRecordKeys());
  const auto otherFocusedId = [&] {
    const Integer record = otherDC->GetFocusedRecordIndex();
    return record < 0 ? -1 : otherDC->GetValue(record, 0).AsInteger();
  };
  ASSERT_EQ(otherFocusedId(), CurrentId(towns));
  const std::vector<Integer> shown = ShownIds();
  ASSERT_EQ(std::find(shown.begin(), shown.end(), 13), shown.end()) << "town 13 is outside the buffer";

  EXPECT_TRUE(DC->LocateByKey(Variant(13)));
  orv::headless::ProcessMessages();
  EXPECT_EQ(CurrentId(towns), 13);
  EXPECT_EQ(FocusedId(), 13);
  EXPECT_EQ(otherFocusedId(), 13);
  other.reset();
  CloseTowns();
}

// With ImmediateEditor (the default) a press on a text cell leaves the editor to be shown on the
// release. Pulled over the rows and released over another town, the press has focused that town's
// cell: the editor opens there on the release, over the town released on and showing its value,
// and the towns the pull passed stay selected. Before the release no editor is open.
TEST_F(GridModeTest, APullReleasedOverAnotherTownKeepsItsSelectionAndOpensTheEditorThere) {
  TDsDbfTable* table = OpenTownTable();
  table->First();
  ShowGridOver(table);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  ASSERT_TRUE(View->GetOptionsBehavior()->GetImmediateEditor());
  orv::headless::ProcessMessages();
  auto rows = [&] { return static_cast<TcxGridTableViewInfo*>(View->GetViewInfo())->RowsViewInfo(); };
  ASSERT_EQ(rows()->Count(), 5);
  auto rowPoint = [&](Integer row) {
    const TRect b = rows()->Row(row)->GetBounds();
    return View->GetSite()->ClientToScreen(TPoint{b.Left + 20, (b.Top + b.Bottom) / 2});
  };
  auto moveTo = [&](const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::ProcessMessages();
  };
  auto townAt = [&](Integer row) { return std::stoi(rows()->Row(row)->GetGridRecord()->GetDisplayTexts(0)); };
  const std::vector<Integer> pulled{townAt(1), townAt(2), townAt(3), townAt(4)};
  TcxCustomGridTableController* controller = View->GetTableController();
  orv::headless::AdvanceTime(1000);
  moveTo(rowPoint(1));
  orv::headless::MouseDown();
  orv::headless::ProcessMessages();
  for (Integer row = 2; row <= 4; ++row) moveTo(rowPoint(row));
  EXPECT_FALSE(controller->IsEditing()) << "no editor while the mouse is down";
  orv::headless::MouseUp();
  orv::headless::ProcessMessages();
  EXPECT_EQ(FocusedId(), pulled.back());
  EXPECT_EQ(SelectedIds(), pulled);
  ASSERT_TRUE(controller->IsEditing());
  ASSERT_NE(controller->GetEditingController()->GetEdit(), nullptr);
  Variant value;
  controller->GetEditingController()->GetEdit()->GetEditValue(value);
  EXPECT_EQ(VarToStr(value), IntToStr(pulled.back()));
  CloseTowns();
}
