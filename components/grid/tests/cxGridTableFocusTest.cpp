// The table view's site gaining and losing the focus: a new record left untouched goes when the
// focus leaves the grid, an always shown editor opens as the site takes the focus, an open
// editor keeps the focus against a press when its value is invalid,
// selected rows repaint in the inactive colours, items of detail clones stand for the pattern's
// items, a detail taking the focus focuses its master row, Up and Down walk into and out of
// expanded details, Ctrl+End ends in an expanded last row's detail, and a searched column whose
// search option goes off ends the search, and Tab never stops on the grid's own window.
#include <gtest/gtest.h>

#include "components/editors/cxTextEdit.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/controls/StdCtrls.h"

namespace grid_table_view_test {
namespace {

class TableFocusTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    Country = AddColumn("Страна"_a, 150);
    City = AddColumn("Город"_a, 200);
    Outside = new TEdit(Form.get());
    Outside->SetParent(Form.get());
    Outside->SetBounds(10, 400, 100, 20);
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  TcxGridEditingController* Editing() const { return Ctrl()->GetEditingController(); }
  TcxCustomDataController* DC() const { return View->GetDataController(); }
  void FocusSite() {
    View->GetSite()->SetFocus();
    Run();
  }
  void FocusOutside() {
    Outside->SetFocus();
    Run();
  }
  void Press(Word key) {
    orv::headless::PressKey(key);
    Run();
  }
  // The middle of a cell, in screen coordinates.
  TPoint CellPoint(Integer row, TcxGridColumn* column) {
    TcxGridDataCellViewInfo* cell = Row(row)->Cell(column->GetVisibleIndex());
    const TRect& b = cell->GetBounds();
    return View->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  }
  void ClickAt(const TPoint& p) {
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    Run();
  }
  // A detail level under the view whose pattern shows one town column; the view laid out.
  void AddDetailLevel() {
    TcxGridLevel* detailLevel = Grid->GetRootLevel()->GetItem(0)->Add();
    auto* pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
    pattern->CreateColumn()->SetCaption("Город"_a);
    detailLevel->SetGridView(pattern);
    Layout();
  }
  TcxGridMasterDataRow* MasterRow(Integer i) {
    return dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRow(i));
  }
  // Expands master row `i`; answers the detail view it then shows.
  TcxGridTableView* ExpandDetail(Integer i) {
    MasterRow(i)->SetExpanded(true);
    Run();
    return dynamic_cast<TcxGridTableView*>(MasterRow(i)->GetActiveDetailGridView());
  }
  // The detail's records: the first `count` of three suburbs.
  void FillSuburbs(TcxGridTableView* detail, Integer count) {
    static const orv::AnsiLiteral kSuburbs[] = {"Пушкин"_a, "Колпино"_a, "Кронштадт"_a};
    TcxCustomDataController* dc = detail->GetDataController();
    dc->SetRecordCount(count);
    for (Integer r = 0; r < count; ++r) dc->SetValue(r, 0, Variant(AnsiString(kSuburbs[r])));
    Run();
  }

  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
  TEdit* Outside = nullptr;
};

// The grid's own window never takes the focus from the keyboard: the form starts in the view's
// site and Tab goes between the site and the other controls with no stop on the grid itself.
TEST_F(TableFocusTest, TabNeverStopsOnTheGridsOwnWindow) {
  Show();
  Run();
  EXPECT_EQ(GetFocus(), View->GetSite()->GetHandle());
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), Outside->GetHandle());
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), View->GetSite()->GetHandle());
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), Outside->GetHandle());
}

TEST_F(TableFocusTest, LeavingTheGridCancelsAnUntouchedNewRecordAndKeepsAChangedOne) {
  FillTowns(3);
  Layout();
  FocusSite();
  Ctrl()->SetFocusedRecordIndex(1);
  // Insert makes a new record; nothing typed into it, leaving the grid drops it.
  Press(VK_INSERT);
  ASSERT_EQ(DC()->GetEditState(), TcxCustomDataController::dceInsert);
  ASSERT_EQ(DC()->GetRecordCount(), 4);
  FocusOutside();
  EXPECT_FALSE(DC()->IsEditing());
  EXPECT_EQ(DC()->GetRecordCount(), 3);
  EXPECT_EQ(DC()->GetDisplayText(1, 1), "Санкт-Петербург"_a);
  // A new record that holds a value stays, with the value.
  FocusSite();
  Press(VK_INSERT);
  ASSERT_TRUE(DC()->SetEditValue(City->GetIndex(), Variant("Тверь"_a), evsValue));
  FocusOutside();
  EXPECT_EQ(DC()->GetRecordCount(), 4);
  if (DC()->IsEditing()) DC()->Post();
  EXPECT_EQ(DC()->GetDisplayText(DC()->GetFocusedRecordIndex(), City->GetIndex()), "Тверь"_a);
  // Without CancelOnExit an untouched new record stays too.
  View->GetOptionsData()->SetCancelOnExit(false);
  FocusSite();
  Press(VK_INSERT);
  ASSERT_EQ(DC()->GetEditState(), TcxCustomDataController::dceInsert);
  FocusOutside();
  EXPECT_EQ(DC()->GetRecordCount(), 5);
}

TEST_F(TableFocusTest, AnAlwaysShownEditorOpensAsTheSiteTakesTheFocus) {
  FillTowns(3);
  View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
  Layout();
  FocusOutside();
  Ctrl()->SetFocusedRecordIndex(2);
  Ctrl()->SetFocusedItem(City);
  Run();
  EXPECT_FALSE(Editing()->IsEditing());
  FocusSite();
  ASSERT_TRUE(Editing()->IsEditing());
  EXPECT_EQ(Editing()->GetEditingItem(), City);
  ASSERT_NE(Editing()->GetEdit(), nullptr);
  EXPECT_TRUE(Editing()->GetEdit()->IsFocused());
  EXPECT_EQ(static_cast<TcxCustomTextEdit*>(Editing()->GetEdit())->GetTextProperty(), "Париж"_a);
  // Leaving closes it; coming back opens it again.
  FocusOutside();
  EXPECT_FALSE(Editing()->IsEditing());
  FocusSite();
  EXPECT_TRUE(Editing()->IsEditing());
  // Without the option, entering opens nothing.
  FocusOutside();
  View->GetOptionsBehavior()->SetAlwaysShowEditor(false);
  FocusSite();
  EXPECT_FALSE(Editing()->IsEditing());
}

// Refuses every value typed into the editor.
struct TRefuseAll {
  int Calls = 0;
  void Validate(TObject*, Variant&, AnsiString&, Boolean& error) {
    ++Calls;
    error = true;
  }
};

TEST_F(TableFocusTest, APressInTheGridLeavesTheFocusInAnEditorWithAnInvalidValue) {
  FillTowns(3);
  Layout();
  FocusSite();
  Ctrl()->SetFocusedRecordIndex(0);
  Ctrl()->SetFocusedItem(City);
  Press(VK_F2);
  ASSERT_TRUE(Editing()->IsEditing());
  TcxCustomEdit* edit = Editing()->GetEdit();
  TRefuseAll refuse;
  edit->GetActiveProperties()->SetOnValidate(TcxEditValidateEvent(&refuse, &TRefuseAll::Validate));
  orv::headless::TypeUtf8("Х");
  Run();
  ASSERT_TRUE(edit->IsFocused());
  // The site may not take the focus from it; the press does not reach the editor's exit.
  EXPECT_FALSE(Ctrl()->MayFocus());
  EXPECT_FALSE(View->GetSite()->CanFocusOnClickAt(10, 10));
  // A valid value lets the site take it.
  edit->GetActiveProperties()->SetOnValidate(TcxEditValidateEvent());
  EXPECT_TRUE(Ctrl()->MayFocus());
  // An editor that is always shown keeps the focus whatever its value.
  View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
  EXPECT_FALSE(Ctrl()->MayFocus());
  View->GetOptionsBehavior()->SetAlwaysShowEditor(false);
  // Without an editor, and while the site does not have the focus, the site may take it.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  ASSERT_FALSE(Editing()->IsEditing());
  EXPECT_TRUE(Ctrl()->MayFocus());
  FocusOutside();
  EXPECT_TRUE(Ctrl()->MayFocus());
}

TEST_F(TableFocusTest, SelectedRowsTakeTheInactiveColoursWhenTheGridLosesTheFocus) {
  FillTowns(4);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsSelection()->SetCellSelect(false);
  View->GetStyles()->SetSelection(MakeStyle(clNavy));
  View->GetStyles()->SetInactive(MakeStyle(clGreen));
  Layout();
  FocusSite();
  Ctrl()->SetFocusedRecordIndex(1);
  Run();
  orv::headless::PressKey(VK_DOWN, true);
  orv::headless::PressKey(VK_DOWN, true);
  Run();
  ASSERT_TRUE(DC()->IsRowSelected(2));
  ASSERT_TRUE(DC()->IsRowSelected(3));
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
  auto colourAt = [&](Integer row) {
    const TRect& b = Row(row)->Cell(Country->GetVisibleIndex())->GetBounds();
    const orv::TSurface shot = orv::headless::CaptureClient(View->GetSite()->GetHandle());
    return orv::PixelToColor(shot.Pixel(b.Right - 3, (b.Top + b.Bottom) / 2)) & 0xFFFFFF;
  };
  const COLORREF navy = ColorToRGB(clNavy);
  const COLORREF green = ColorToRGB(clGreen);
  ASSERT_EQ(colourAt(2), navy);
  // The record that is selected without the focus repaints too.
  FocusOutside();
  EXPECT_EQ(colourAt(2), green);
  FocusSite();
  EXPECT_EQ(colourAt(2), navy);
}

TEST_F(TableFocusTest, AnItemOfADetailCloneStandsForThePatternItemWithItsId) {
  FillTowns(3);
  TcxGridLevel* detailLevel = Grid->GetRootLevel()->GetItem(0)->Add();
  auto* pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
  pattern->CreateColumn()->SetCaption("Страна"_a);
  TcxGridColumn* patternCity = pattern->CreateColumn();
  patternCity->SetCaption("Город"_a);
  detailLevel->SetGridView(pattern);
  Layout();
  auto* master = dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRow(1));
  ASSERT_NE(master, nullptr);
  master->SetExpanded(true);
  Run();
  auto* clone = dynamic_cast<TcxGridTableView*>(master->GetActiveDetailGridView());
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone, pattern);
  TcxGridColumn* cloneCity = clone->GetColumn(1);
  ASSERT_NE(cloneCity, patternCity);
  EXPECT_EQ(clone->GetController()->GetDesignObject(cloneCity), patternCity);
  EXPECT_EQ(clone->GetController()->GetDesignObject(clone), pattern);
  // The pattern's own items stand for themselves.
  EXPECT_EQ(pattern->GetController()->GetDesignObject(patternCity), patternCity);
  EXPECT_EQ(View->GetController()->GetDesignObject(City), City);
}

TEST_F(TableFocusTest, SwitchingTheSearchOffInTheSearchedColumnEndsTheSearch) {
  FillTowns(6);
  View->GetOptionsBehavior()->SetIncSearch(true);
  Layout();
  FocusSite();
  Ctrl()->SetFocusedRecordIndex(0);
  Ctrl()->SetFocusedItem(City);
  orv::headless::TypeUtf8("Ри");
  Run();
  ASSERT_TRUE(Ctrl()->IsIncSearching());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 4);
  // Another column's option leaves it running; the searched column's ends it.
  Country->GetOptions()->SetIncSearch(false);
  EXPECT_TRUE(Ctrl()->IsIncSearching());
  City->GetOptions()->SetIncSearch(false);
  EXPECT_FALSE(Ctrl()->IsIncSearching());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 4);
}

// A view's site leaves its parent only when it is not the grid's focused view's (that one is
// parked): hiding a detail level moves the grid's focus to the master first, and the focus that
// the detail's window had goes with it; an edit outside the grid keeps its focus. A focused
// view's site that is taken from its parent all the same hands the focus to that parent.
TEST_F(TableFocusTest, TheFocusedViewsSiteTakenFromItsParentHandsTheFocusToTheParent) {
  FillTowns(4);
  AddDetailLevel();
  Show();
  Run();
  TcxGridLevel* detailLevel = Grid->GetRootLevel()->GetItem(0)->GetItem(0);
  for (const bool focusOutside : {false, true}) {
    SCOPED_TRACE(focusOutside ? "an edit outside the grid focused" : "the detail focused");
    // A level shown again closes the master rows' details: the row is opened anew.
    detailLevel->SetVisible(true);
    Run();
    TcxCustomGridView* detail = ExpandDetail(1);
    ASSERT_NE(detail, nullptr);
    detail->GetSite()->SetFocus();
    Run();
    ASSERT_EQ(Grid->GetFocusedView(), detail);
    if (focusOutside) FocusOutside();
    detailLevel->SetVisible(false);
    Run();
    EXPECT_EQ(Grid->GetFocusedView(), View);
    EXPECT_EQ(GetFocus(), focusOutside ? Outside->GetHandle() : View->GetSite()->GetHandle());
  }
  // The grid's focused view loses its window's parent while the edit has the focus.
  FocusOutside();
  ASSERT_EQ(Grid->GetFocusedView(), View);
  View->GetSite()->SetParent(nullptr);
  Run();
  EXPECT_EQ(GetFocus(), Grid->GetHandle());
  View->GetSite()->SetParent(Grid);
}

TEST_F(TableFocusTest, ADetailTakingTheFocusFocusesItsMasterRow) {
  FillTowns(4);
  AddDetailLevel();
  ASSERT_NE(MasterRow(2), nullptr);
  ASSERT_NE(ExpandDetail(0), nullptr);
  ASSERT_NE(ExpandDetail(2), nullptr);
  FocusSite();
  Ctrl()->SetFocusedRecordIndex(0);
  Run();
  const Integer top = Ctrl()->GetTopRecordIndex();
  TcxCustomGridView* detail = MasterRow(2)->GetActiveDetailGridView();
  ASSERT_NE(detail, nullptr);
  detail->SetFocused(true);
  Run();
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  EXPECT_TRUE(Ctrl()->GetAllowFocusRecordChange());
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), top);
  // The other detail takes its own master row.
  MasterRow(0)->GetActiveDetailGridView()->SetFocused(true);
  Run();
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(Grid->GetFocusedView(), MasterRow(0)->GetActiveDetailGridView());
}

TEST_F(TableFocusTest, UpAndDownWalkIntoAnExpandedDetailAndOutOfIt) {
  FillTowns(4);
  AddDetailLevel();
  ASSERT_NE(MasterRow(1), nullptr);
  TcxGridTableView* detail = ExpandDetail(1);
  ASSERT_NE(detail, nullptr);
  FillSuburbs(detail, 2);
  ASSERT_EQ(detail->GetViewData()->GetRecordCount(), 2);
  FocusSite();
  Ctrl()->SetFocusedRecordIndex(1);
  Run();
  auto detailFocused = [&] { return detail->GetDataController()->GetFocusedRowIndex(); };
  // Down from the expanded row enters its detail's first record.
  Press(VK_DOWN);
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(detailFocused(), 0);
  Press(VK_DOWN);
  EXPECT_EQ(detailFocused(), 1);
  // Past the detail's last record the master's next row.
  Press(VK_DOWN);
  EXPECT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  // Up onto the expanded row ends in its detail's last record, then up to its first and out
  // onto the master row.
  Press(VK_UP);
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(detailFocused(), 1);
  Press(VK_UP);
  Press(VK_UP);
  EXPECT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);
  // With Shift the walk stays in the master view.
  orv::headless::PressKey(VK_DOWN, true);
  Run();
  EXPECT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
}

TEST_F(TableFocusTest, CtrlEndGoesIntoTheExpandedLastRowsDetail) {
  FillTowns(4);
  AddDetailLevel();
  ASSERT_NE(MasterRow(3), nullptr);
  TcxGridTableView* detail = ExpandDetail(3);
  ASSERT_NE(detail, nullptr);
  TcxCustomDataController* detailData = detail->GetDataController();
  FocusSite();
  Ctrl()->SetFocusedRecordIndex(0);
  Run();
  // An empty detail has no record to take the focus: the master's last row keeps it.
  orv::headless::PressKey(VK_END, false, true);
  Run();
  EXPECT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
  FillSuburbs(detail, 3);
  ASSERT_EQ(detail->GetViewData()->GetRecordCount(), 3);
  Ctrl()->SetFocusedRecordIndex(0);
  Run();
  orv::headless::PressKey(VK_END, false, true);
  Run();
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(detailData->GetFocusedRowIndex(), 2);
  // The go-to-last move without the flag stays in its own view: the master's last row.
  ASSERT_TRUE(Ctrl()->GoToLast());
  Run();
  EXPECT_EQ(Grid->GetFocusedView(), View);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
  // The navigator's last-record button goes into the detail as Ctrl+End does.
  View->DoAction(NBDI_LAST);
  Run();
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(detailData->GetFocusedRowIndex(), 2);
  // From inside the detail Ctrl+End walks its own records to the last.
  detail->GetViewData()->RecordAt(0)->SetFocused(true);
  Run();
  ASSERT_EQ(Grid->GetFocusedView(), detail);
  orv::headless::PressKey(VK_END, false, true);
  Run();
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(detailData->GetFocusedRowIndex(), 2);
}

// A record the view's OnCanFocusRecord refuses never takes the focus, whichever way it is asked
// for: Page Down onto the page's last row, Page Up onto its top row, or a program setting the
// focused record index.
TEST_F(TableFocusTest, ARecordTheViewRefusesTakesTheFocusNeitherByThePageKeysNorFromTheProgram) {
  FillTowns(100);
  Layout();
  FocusSite();
  ClickAt(CellPoint(0, Country));
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
  const Integer page = Ctrl()->GetVisibleRecordCount();
  ASSERT_GT(page, 3);
  Integer refused = page - 1;
  auto onCanFocus = [&](TcxCustomGridTableView*, TcxCustomGridRecord* record, Boolean& allow) {
    allow = record->GetIndex() != refused;
  };
  View->SetOnCanFocusRecord(TcxGridAllowRecordOperationEvent::Callable(onCanFocus));

  Press(VK_NEXT);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0) << "Page Down onto the refused last row of the page";
  Ctrl()->SetFocusedRecordIndex(refused);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0) << "the setter";

  Ctrl()->SetFocusedRecordIndex(50);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 50);
  const Integer top = Ctrl()->GetTopRecordIndex();
  ASSERT_LT(top, 50);
  refused = top;
  Press(VK_PRIOR);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 50) << "Page Up onto the refused top row";
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), top);
}

// The focused record set again from the program, after the rows were scrolled away from it,
// comes back into view; a record of a detail focused from the program makes that detail the
// grid's focused view.
TEST_F(TableFocusTest, FocusingARecordFromTheProgramShowsItAndFocusesItsView) {
  FillTowns(100);
  Layout();
  FocusSite();
  ClickAt(CellPoint(0, Country));
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
  const TPoint inRows = CellPoint(1, City);
  orv::headless::MouseMove(inRows.X, inRows.Y);
  for (int notch = 0; notch < 5; ++notch) orv::headless::Wheel(-WHEEL_DELTA);
  Run();
  ASSERT_GT(Ctrl()->GetTopRecordIndex(), 0);
  Ctrl()->SetFocusedRecordIndex(0);
  Run();
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 0);

  FillTowns(4);
  AddDetailLevel();
  TcxGridTableView* detail = ExpandDetail(1);
  ASSERT_NE(detail, nullptr);
  FillSuburbs(detail, 3);
  ASSERT_EQ(Grid->GetFocusedView(), View);
  detail->GetTableController()->SetFocusedRecordIndex(2);
  Run();
  EXPECT_EQ(detail->GetDataController()->GetFocusedRowIndex(), 2);
  EXPECT_EQ(Grid->GetFocusedView(), detail);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1) << "the detail's master row";
}


// A record without a focused cell (the program cleared the focused item): Tab and Shift+Tab,
// which may go on through the records, start in that record, backwards at its last cell and
// forwards at its first, and do not go on to the neighbouring record.
TEST_F(TableFocusTest, FromARecordWithoutAFocusedCellTabAndShiftTabStartInThatRecord) {
  FillTowns(10);
  TcxGridTableOptionsBehavior* behavior = View->GetOptionsBehavior();
  behavior->SetFocusCellOnTab(true);
  behavior->SetFocusCellOnCycle(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  Layout();
  FocusSite();
  struct TCase {
    const char* Keys;
    Word Key;
    bool Shift;
    bool Backward;
  };
  const TCase cases[] = {
      {"Shift+Tab", VK_TAB, true, true},
      {"Tab", VK_TAB, false, false},
  };
  for (const TCase& c : cases) {
    Ctrl()->SetFocusedRecordIndex(5);
    Ctrl()->SetFocusedItem(nullptr);
    Run();
    ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 5) << c.Keys;
    ASSERT_EQ(Ctrl()->GetFocusedItem(), nullptr) << c.Keys;
    orv::headless::PressKey(c.Key, c.Shift);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 5) << c.Keys;
    EXPECT_EQ(Ctrl()->GetFocusedItem(), c.Backward ? City : Country) << c.Keys;
    EXPECT_EQ(GetFocus(), View->GetSite()->GetHandle()) << c.Keys;
  }
}

// A record without a focused cell (the program cleared the focused item), cells selected one by
// one: Right focuses the record's first cell whether or not the focus cycles, Left its last cell
// when it cycles; Left without cycling finds no cell and scrolls the view 10 pixels left.
TEST_F(TableFocusTest, LeftAndRightFromARecordWithoutAFocusedCell) {
  FillTowns(10);
  View->GetOptionsSelection()->SetCellSelect(true);
  Grid->SetBounds(0, 0, 250, 300);
  Layout();
  FocusSite();
  struct TCase {
    const char* Keys;
    Word Key;
    bool Cycle;
    TcxGridColumn* Focused;
  };
  const TCase cases[] = {
      {"Right, cycle off", VK_RIGHT, false, Country},
      {"Right, cycle on", VK_RIGHT, true, Country},
      {"Left, cycle on", VK_LEFT, true, City},
      {"Left, cycle off", VK_LEFT, false, nullptr},
  };
  for (const TCase& c : cases) {
    View->GetOptionsBehavior()->SetFocusCellOnCycle(c.Cycle);
    Ctrl()->SetFocusedRecordIndex(5);
    Ctrl()->SetFocusedItem(nullptr);
    Ctrl()->SetLeftPos(30);
    Run();
    ASSERT_EQ(Ctrl()->GetFocusedItem(), nullptr) << c.Keys;
    const Integer leftPos = Ctrl()->GetLeftPos();
    ASSERT_GT(leftPos, 10) << c.Keys;
    Press(c.Key);
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 5) << c.Keys;
    EXPECT_EQ(Ctrl()->GetFocusedItem(), c.Focused) << c.Keys;
    if (!c.Focused) {
      EXPECT_EQ(Ctrl()->GetLeftPos(), leftPos - 10) << c.Keys;
    }
  }
}

// Tab through the cells of a record just inserted and left untouched, the focus cycling on: past
// its last cell the insertion is dropped, which is the move to the next record, and the focus
// goes on to the first cell of the record that now stands there; it stays in the grid.
TEST_F(TableFocusTest, TabPastTheLastCellOfAnUntouchedNewRecordDropsItAndStaysInTheGrid) {
  FillTowns(10);
  TcxGridTableOptionsBehavior* behavior = View->GetOptionsBehavior();
  behavior->SetFocusCellOnTab(true);
  behavior->SetFocusCellOnCycle(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  Layout();
  Show();
  FocusSite();
  Ctrl()->SetFocusedRecordIndex(5);
  Run();
  Press(VK_INSERT);
  ASSERT_EQ(DC()->GetEditState(), TcxCustomDataController::dceInsert);
  ASSERT_EQ(DC()->GetRecordCount(), 11);
  Ctrl()->SetFocusedItem(City);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedItem(), City);
  ASSERT_FALSE(Editing()->IsEditing());
  Press(VK_TAB);
  EXPECT_FALSE(DC()->IsEditing());
  EXPECT_EQ(DC()->GetRecordCount(), 10);
  EXPECT_EQ(GetFocus(), View->GetSite()->GetHandle());
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 5);
  EXPECT_EQ(Ctrl()->GetFocusedItem(), Country);
}

}  // namespace
}  // namespace grid_table_view_test
