// A press on a data cell keeps the rows where the press found them while it is handled; bringing
// the newly focused record (and item) into view waits until the press is done, or, when the
// item did not take the focus, until the view's next layout. A change of the top record is
// announced once: the layout it runs does not check the top again, the next one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "components/editors/cxTextEdit.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/windowing/Headless.h"

namespace grid_table_view_test {
namespace {

class TablePressScrollTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    Country = AddColumn("Страна"_a, 150);
    City = AddColumn("Город"_a, 200);
    View->GetOptionsView()->SetGroupByBox(false);
    FillTowns(40);
    Layout();
    View->GetSite()->SetFocus();
    Run();
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  // The row that the records area cuts at its bottom.
  Integer CutRow() {
    const Integer last = Rows()->Count() - 1;
    EXPECT_EQ(Rows()->GetVisibleCount(), last) << "one row partly shown";
    return last;
  }
  // A point in the shown part of a row's cell, in screen coordinates; dx from the cell's middle
  // keeps a second press at the same place from making a double click.
  TPoint ShownPartOf(Integer row, TcxGridColumn* column, Integer dx = 0) {
    const TRect& b = Row(row)->Cell(column->GetVisibleIndex())->GetBounds();
    return View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2 + dx, b.Top + 2});
  }
  // The selected rows, in order.
  std::vector<Integer> SelectedRows() const {
    TcxCustomDataController* dc = View->GetDataController();
    std::vector<Integer> rows;
    for (Integer i = 0; i < dc->GetSelectedCount(); ++i) rows.push_back(dc->GetSelectedRowIndex(i));
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  void ClickAt(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  // Whether the record's row lies whole inside the records area.
  Boolean ShownWhole(Integer recordIndex) {
    auto* row = dynamic_cast<TcxGridDataRowViewInfo*>(View->GetViewData()->GetRow(recordIndex)->GetViewInfo());
    return row && row->GetBounds().Bottom <= ViewInfo()->ClientBounds().Bottom;
  }
  // Each layout change of the grid as it runs (the view laid out, nil for the whole grid).
  void RecordLayouts() { Grid->SetOnLayoutChanged(TcxGridLayoutChangedEvent::Callable(OnLayout)); }

  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
  std::vector<TcxCustomGridView*> Layouts;
  std::function<void(TcxCustomGrid*, TcxCustomGridView*)> OnLayout = [this](TcxCustomGrid*, TcxCustomGridView* view) {
    Layouts.push_back(view);
  };
};

TEST_F(TablePressScrollTest, APressOnTheCutRowLeavesTheRowsStillWhileItIsHandledThenShowsTheRowWhole) {
  const Integer row = CutRow();
  const Integer record = Row(row)->GetGridRecord()->GetIndex();
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 0);
  // What the focus notice sees: the notice runs inside the press.
  std::vector<Integer> topsSeen;
  auto onFocus = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord*, Boolean) {
    topsSeen.push_back(Ctrl()->GetTopRecordIndex());
  };
  View->SetOnFocusedRecordChanged(TcxGridFocusedRecordChangedEvent::Callable(onFocus));
  ClickAt(ShownPartOf(row, City));
  EXPECT_EQ(topsSeen, std::vector<Integer>{0}) << "the rows did not move under the press";
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record);
  EXPECT_EQ(Ctrl()->GetFocusedItem(), City);
  // Once the press is done the row is brought into view, by the one record it needed.
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  EXPECT_TRUE(ShownWhole(record));
  EXPECT_FALSE(Ctrl()->HasPendingFocusAction());
  // A press on a whole row moves nothing, then or later.
  topsSeen.clear();
  ClickAt(ShownPartOf(2, Country));
  EXPECT_EQ(topsSeen, std::vector<Integer>{1});
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 3);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  EXPECT_FALSE(Ctrl()->HasPendingFocusAction());
}

TEST_F(TablePressScrollTest, AnAlwaysShownEditorOpensOverThePressedCellOnceItsRowIsWhole) {
  View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
  Run();
  const Integer row = CutRow();
  const Integer record = Row(row)->GetGridRecord()->GetIndex();
  ClickAt(ShownPartOf(row, City));
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  TcxGridEditingController* editing = Ctrl()->GetEditingController();
  ASSERT_TRUE(editing->IsEditing());
  EXPECT_EQ(editing->GetEditingItem(), City);
  ASSERT_NE(editing->GetEdit(), nullptr);
  // Over the cell where the row now lies whole, not where the press found it.
  auto* cutRow = dynamic_cast<TcxGridDataRowViewInfo*>(View->GetViewData()->GetRow(record)->GetViewInfo());
  ASSERT_NE(cutRow, nullptr);
  const TRect cell = cutRow->Cell(City->GetVisibleIndex())->GetBounds();
  EXPECT_GE(editing->GetEdit()->GetTop(), cell.Top);
  EXPECT_LE(editing->GetEdit()->GetTop() + editing->GetEdit()->GetHeight(), cell.Bottom);
  EXPECT_EQ(static_cast<TcxCustomTextEdit*>(editing->GetEdit())->GetTextProperty(),
            AnsiString(FixtureTowns()[record % kFixtureTownCount].City));
}

TEST_F(TablePressScrollTest, APressWhoseItemTakesNoFocusShowsTheRecordWholeAfterTheLayoutsQueuedMeanwhile) {
  City->GetOptions()->SetFocusing(false);
  Run();
  Integer row = CutRow();
  Integer record = Row(row)->GetGridRecord()->GetIndex();
  RecordLayouts();
  std::vector<Integer> topsSeen;
  auto onFocus = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord*, Boolean) {
    topsSeen.push_back(Ctrl()->GetTopRecordIndex());
  };
  View->SetOnFocusedRecordChanged(TcxGridFocusedRecordChangedEvent::Callable(onFocus));
  ClickAt(ShownPartOf(row, City));
  EXPECT_EQ(topsSeen, std::vector<Integer>{0});
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record);
  EXPECT_NE(Ctrl()->GetFocusedItem(), City);
  // Nothing was queued: the record came into view right after the press, by shifting the rows.
  EXPECT_TRUE(Layouts.empty());
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  EXPECT_TRUE(ShownWhole(record));
  EXPECT_FALSE(Ctrl()->HasPendingFocusAction());

  // The focus notice locks the grid and asks for a layout: the record waits for that layout.
  row = CutRow();
  record = Row(row)->GetGridRecord()->GetIndex();
  auto onFocusLocking = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord*, Boolean) {
    Grid->BeginUpdate();
    View->LayoutChanged(true);
  };
  View->SetOnFocusedRecordChanged(TcxGridFocusedRecordChangedEvent::Callable(onFocusLocking));
  ClickAt(ShownPartOf(row, City, 40));
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  EXPECT_TRUE(Ctrl()->HasPendingFocusAction());
  Grid->EndUpdate();
  Run();
  EXPECT_EQ(Layouts, std::vector<TcxCustomGridView*>{View});
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 2);
  EXPECT_TRUE(ShownWhole(record));
  EXPECT_FALSE(Ctrl()->HasPendingFocusAction());
}

// Under multi-select a press on the cut row selects that row as a press on any row does, although
// bringing it whole into view put the next row under the mouse: alone, added with Ctrl, as the
// range from the anchor with Shift.
TEST_F(TablePressScrollTest, AMultiSelectPressOnTheCutRowSelectsThatRow) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  struct TCase {
    const char* Name;
    int Key;  // the modifier held during the press, 0 for none
  };
  for (const TCase& c : {TCase{"plain", 0}, TCase{"Ctrl", VK_CONTROL}, TCase{"Shift", VK_SHIFT}}) {
    SCOPED_TRACE(c.Name);
    Ctrl()->SetTopRecordIndex(0);
    Run();
    orv::headless::AdvanceTime(1000);
    ClickAt(ShownPartOf(2, Country));
    ASSERT_EQ(SelectedRows(), std::vector<Integer>{2});
    const Integer record = Row(CutRow())->GetGridRecord()->GetIndex();
    orv::headless::AdvanceTime(1000);
    if (c.Key) orv::headless::KeyDown(c.Key);
    ClickAt(ShownPartOf(CutRow(), City));
    if (c.Key) orv::headless::KeyUp(c.Key);
    Run();
    ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 1);
    EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record);
    std::vector<Integer> expected{record};
    if (c.Key == VK_CONTROL) expected = {2, record};
    if (c.Key == VK_SHIFT) {
      expected.clear();
      for (Integer r = 2; r <= record; ++r) expected.push_back(r);
    }
    EXPECT_EQ(SelectedRows(), expected);
  }
}

// Under multi-select a press on the cut row while it is selected waits for the release, which the
// press's bringing the row whole into view put over the next row: released where it was pressed, it
// is released over the pressed row. A plain click leaves that row alone selected, a Ctrl+click takes
// it out of the selection. The last town cut off likewise: brought whole into view, it leaves
// the place where it was pressed below every row.
TEST_F(TablePressScrollTest, AMultiSelectClickOnTheSelectedCutRowDecidesForThatRow) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsData()->SetEditing(false);
  Run();
  struct TCase {
    const char* Name;
    int Key;
    Integer Top;
  };
  const Integer lastCut = Ctrl()->GetMaxTopRecordIndex() - 1;
  for (const TCase& c : {TCase{"plain", 0, 0}, TCase{"Ctrl", VK_CONTROL, 0}, TCase{"plain, last town", 0, lastCut},
                         TCase{"Ctrl, last town", VK_CONTROL, lastCut}}) {
    SCOPED_TRACE(c.Name);
    Ctrl()->SetTopRecordIndex(c.Top);
    Run();
    orv::headless::AdvanceTime(1000);
    ClickAt(ShownPartOf(2, Country));
    orv::headless::PressKey('A', false, true);
    Run();
    ASSERT_EQ(SelectedRows().size(), 40u);
    const Integer record = Row(CutRow())->GetGridRecord()->GetIndex();
    orv::headless::AdvanceTime(1000);
    if (c.Key) orv::headless::KeyDown(c.Key);
    ClickAt(ShownPartOf(CutRow(), City));
    if (c.Key) orv::headless::KeyUp(c.Key);
    Run();
    ASSERT_EQ(Ctrl()->GetTopRecordIndex(), c.Top + 1) << "the row came whole into view";
    if (c.Top == lastCut) {
      ASSERT_EQ(record, 39);
    }
    EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record);
    std::vector<Integer> expected{record};
    if (c.Key == VK_CONTROL) {
      expected.clear();
      for (Integer r = 0; r < 40; ++r)
        if (r != record) expected.push_back(r);
    }
    EXPECT_EQ(SelectedRows(), expected);
  }
}

// A double click on the cut row is a double click on that row: its first click brings the row whole
// into view, which puts the next row under the mouse, yet the second click goes where the first one
// went (the program's double-click handler hears of the town clicked).
TEST_F(TablePressScrollTest, ADoubleClickOnTheCutRowIsADoubleClickOnThatRow) {
  View->GetOptionsData()->SetEditing(false);
  Run();
  std::vector<Integer> doubleClicked;
  auto onDoubleClick = [&](TcxCustomGridTableView*, TcxGridTableDataCellViewInfo* cell, TMouseButton, TShiftState,
                           Boolean&) { doubleClicked.push_back(cell->GetGridRecord()->GetIndex()); };
  View->SetOnCellDblClick(TcxGridCellClickEvent::Callable(onDoubleClick));
  const Integer record = Row(CutRow())->GetGridRecord()->GetIndex();
  const TPoint p = ShownPartOf(CutRow(), City);
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  orv::headless::DoubleClick(p.X, p.Y);
  Run();
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record);
  EXPECT_EQ(doubleClicked, std::vector<Integer>{record});
  // A double click on a whole row is not moved anywhere.
  doubleClicked.clear();
  const TPoint q = ShownPartOf(3, Country);
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(q.X, q.Y);
  Run();
  orv::headless::DoubleClick(q.X, q.Y);
  Run();
  EXPECT_EQ(doubleClicked, std::vector<Integer>{Row(3)->GetGridRecord()->GetIndex()});
}

// Ctrl+Del right after a press on the cut row deletes the town pressed, not the one selected before.
TEST_F(TablePressScrollTest, CtrlDelAfterAMultiSelectPressOnTheCutRowDeletesThePressedTown) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsData()->SetDeleting(true);
  View->GetOptionsData()->SetDeletingConfirmation(false);
  Run();
  TcxCustomDataController* dc = View->GetDataController();
  ClickAt(ShownPartOf(2, Country));
  const Integer record = Row(CutRow())->GetGridRecord()->GetIndex();
  const AnsiString next = VarToStr(dc->GetValue(record + 1, City->GetIndex()));
  ASSERT_NE(VarToStr(dc->GetValue(record, City->GetIndex())), next);
  orv::headless::AdvanceTime(1000);
  ClickAt(ShownPartOf(CutRow(), City));
  orv::headless::PressKey(VK_DELETE, false, true);
  Run();
  ASSERT_EQ(dc->GetRecordCount(), 39);
  EXPECT_EQ(VarToStr(dc->GetValue(2, City->GetIndex())), AnsiString(FixtureTowns()[2].City))
      << "the town pressed before is kept";
  EXPECT_EQ(VarToStr(dc->GetValue(record, City->GetIndex())), next) << "the pressed town is gone";
}

TEST_F(TablePressScrollTest, ARawTopPastTheLastFullPageIsAnnouncedOnceAndTheNextLayoutBringsBackAFullPage) {
  std::vector<Integer> tops;
  auto onTop = [&](TObject*) { tops.push_back(Ctrl()->GetTopRecordIndex()); };
  View->SetOnTopRecordIndexChanged(TNotifyEvent::Callable(onTop));
  const Integer maxTop = Ctrl()->GetMaxTopRecordIndex();
  ASSERT_GT(maxTop, 0);
  ASSERT_LT(maxTop, 38);
  // The scroll bar's position is stored unchecked; the layout that shows it does not check it.
  Ctrl()->SetScrollBarPos(38);
  Run();
  EXPECT_EQ(tops, std::vector<Integer>{38});
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 38);
  EXPECT_EQ(Row(0)->GetGridRecord()->GetIndex(), 38);
  // The next layout does: the last page is full again, with one more notice.
  View->LayoutChanged(true);
  Run();
  EXPECT_EQ(tops, (std::vector<Integer>{38, maxTop}));
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), maxTop);
  EXPECT_EQ(Row(0)->GetGridRecord()->GetIndex(), maxTop);
  // A checked top within the records: one notice, the layout left as the setter made it.
  tops.clear();
  Ctrl()->SetTopRecordIndex(5);
  Run();
  EXPECT_EQ(tops, std::vector<Integer>{5});
  EXPECT_EQ(Row(0)->GetGridRecord()->GetIndex(), 5);
}

// With pull focusing a press on the cut row and a mouse that wavers by a pixel before the release is
// a click on that row, although bringing it whole into view put the next row under the mouse: the
// pressed row stays focused and alone selected. Once the pull has left that row, the focus follows
// the row under the mouse again and the selection runs from the pressed row.
TEST_F(TablePressScrollTest, APullFromTheCutRowStartsAtThatRowAlthoughItsRowMovedUnderTheMouse) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  View->GetOptionsData()->SetEditing(false);
  Run();
  orv::headless::AdvanceTime(1000);
  const Integer record = Row(CutRow())->GetGridRecord()->GetIndex();
  const Integer rowHeight = Row(CutRow())->GetBounds().Height();
  const TPoint p = ShownPartOf(CutRow(), City);
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 1) << "the row came whole into view";
  orv::headless::MouseMove(p.X + 1, p.Y + 1);
  Run();
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record);
  EXPECT_EQ(SelectedRows(), std::vector<Integer>{record});
  orv::headless::MouseMove(p.X + 1, p.Y - 2 * rowHeight + 1);
  Run();
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record - 1) << "pulled up onto the row above";
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{record - 1, record}));
  orv::headless::MouseMove(p.X + 1, p.Y + 1);
  Run();
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record + 1) << "back down onto the row now shown there";
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{record, record + 1}));
  orv::headless::MouseUp(0);
  Run();
}

// Pulled from the cut row to just below the rows, the pressed mouse is past the view's bottom edge:
// the view scrolls on as from any other row.
TEST_F(TablePressScrollTest, APullFromTheCutRowJustBelowTheRowsScrollsOn) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  View->GetOptionsData()->SetEditing(false);
  Run();
  orv::headless::AdvanceTime(1000);
  const Integer row = CutRow();
  const Integer record = Row(row)->GetGridRecord()->GetIndex();
  TRect area;
  Rows()->GetBounds(area);
  const TRect b = Row(row)->GetBounds();
  ASSERT_GT(b.Bottom - area.Bottom, 3) << "the row is cut by more than 3 pixels";
  const TPoint p = ShownPartOf(row, City);
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  const TPoint below = View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, area.Bottom + 1});
  orv::headless::MouseMove(below.X, below.Y);
  Run();
  for (Integer tick = 0; tick < 4; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
  }
  EXPECT_GT(Ctrl()->GetTopRecordIndex(), 1) << "held below the rows, the view scrolls on";
  EXPECT_GT(View->GetDataController()->GetFocusedRowIndex(), record);
  orv::headless::MouseUp(0);
  Run();
}


// A pull that scrolled the view below the rows and came back onto the pressed row goes on to the
// row under the mouse: the pressed row moved by the pull's scrolling, not by the press.
TEST_F(TablePressScrollTest, APullBackOntoThePressedRowAfterScrollingFollowsTheMouseOnward) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  View->GetOptionsData()->SetEditing(false);
  Run();
  orv::headless::AdvanceTime(1000);
  const Integer pressedRow = 6;
  const Integer record = Row(pressedRow)->GetGridRecord()->GetIndex();
  TRect area;
  Rows()->GetBounds(area);
  const TPoint p = ShownPartOf(pressedRow, City);
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 0);
  const TPoint below = View->GetSite()->ClientToScreen(TPoint{area.Left + 200, area.Bottom + 30});
  orv::headless::MouseMove(below.X, below.Y);
  Run();
  for (Integer tick = 0; tick < 3; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
  }
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 3);
  // Straight back onto the pressed row, now three rows higher.
  orv::headless::MouseMove(p.X, ShownPartOf(pressedRow - 3, City).Y);
  Run();
  ASSERT_EQ(View->GetDataController()->GetFocusedRowIndex(), record);
  // Straight down three rows, to where the pressed row was pressed.
  orv::headless::MouseMove(p.X + 1, p.Y);
  Run();
  EXPECT_EQ(Row(pressedRow)->GetGridRecord()->GetIndex(), record + 3);
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), record + 3) << "the row under the mouse";
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{record, record + 1, record + 2, record + 3}));
  orv::headless::MouseUp(0);
  Run();
}

// A Ctrl press on the selected cut row let go below the rows (where no row lay before the press
// either) is no release over that row: the selection stays as it was.
TEST_F(TablePressScrollTest, ACtrlPressOnTheSelectedCutRowLetGoBelowTheRowsLeavesTheSelection) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsData()->SetEditing(false);
  Run();
  orv::headless::AdvanceTime(1000);
  ClickAt(ShownPartOf(2, Country));
  orv::headless::PressKey('A', false, true);
  Run();
  ASSERT_EQ(SelectedRows().size(), 40u);
  const Integer row = CutRow();
  TRect area;
  Rows()->GetBounds(area);
  const TRect b = Row(row)->GetBounds();
  orv::headless::AdvanceTime(1000);
  const TPoint p = ShownPartOf(row, City);
  orv::headless::KeyDown(VK_CONTROL);
  orv::headless::MouseMove(p.X, p.Y);
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  const TPoint below = View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, area.Bottom + 1});
  orv::headless::MouseMove(below.X, below.Y);
  orv::headless::MouseUp(0);
  orv::headless::KeyUp(VK_CONTROL);
  Run();
  EXPECT_EQ(SelectedRows().size(), 40u);
}

// The wheel turned while the mouse is held on a row moves the rows under the mouse: the row now
// under it is another one, and nothing treats it as the pressed row any more. A Ctrl press or a
// plain press on a selected row released there leaves the selection as it was, and a pull moved
// by a pixel focuses the row under the mouse.
TEST_F(TablePressScrollTest, AfterTheWheelMovedThePressedRowTheRowUnderTheMouseIsAnother) {
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsData()->SetEditing(false);
  Run();
  struct TCase {
    const char* Name;
    Boolean Ctrl;
    Boolean Pull;
  };
  for (const TCase& c : {TCase{"Ctrl press", true, false}, TCase{"plain press", false, false},
                         TCase{"pull", false, true}}) {
    SCOPED_TRACE(c.Name);
    View->GetOptionsBehavior()->SetPullFocusing(c.Pull);
    Ctrl()->SetTopRecordIndex(0);
    Run();
    orv::headless::AdvanceTime(1000);
    ClickAt(ShownPartOf(4, Country));
    orv::headless::AdvanceTime(1000);
    orv::headless::KeyDown(VK_CONTROL);
    ClickAt(ShownPartOf(6, Country));
    orv::headless::KeyUp(VK_CONTROL);
    Run();
    ASSERT_EQ(SelectedRows(), (std::vector<Integer>{4, 6}));
    orv::headless::AdvanceTime(1000);
    const TPoint p = ShownPartOf(6, City);
    orv::headless::MouseMove(p.X, p.Y);
    if (c.Ctrl) orv::headless::KeyDown(VK_CONTROL);
    orv::headless::MouseDown(0);
    Run();
    ASSERT_EQ(SelectedRows(), (std::vector<Integer>{4, 6})) << "the decision waits for the release";
    orv::headless::Wheel(-WHEEL_DELTA);
    Run();
    const Integer top = Ctrl()->GetTopRecordIndex();
    ASSERT_GT(top, 0) << "the wheel scrolled";
    if (c.Pull) {
      orv::headless::MouseMove(p.X + 1, p.Y);
      Run();
      EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 6 + top) << "the row under the mouse";
    }
    orv::headless::MouseUp(0);
    if (c.Ctrl) orv::headless::KeyUp(VK_CONTROL);
    Run();
    if (c.Pull) {
      std::vector<Integer> range;
      for (Integer r = 6; r <= 6 + top; ++r) range.push_back(r);
      EXPECT_EQ(SelectedRows(), range);
    } else {
      EXPECT_EQ(SelectedRows(), (std::vector<Integer>{4, 6})) << "released over another row";
    }
  }
}

}  // namespace
}  // namespace grid_table_view_test
