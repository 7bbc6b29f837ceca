// The grid table view driven by the mouse and keys of the headless desktop: sorting by header
// clicks, sizing a column by its border, moving a column by its header, selecting rows with Ctrl
// and Shift, and the indicator's quick customization popup showing and hiding a column.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/data/cxCustomData.h"
#include "components/editors-more/cxCheckListBox.h"
#include "components/grid/cxGridCustomization.h"
#include "components/grid/cxGridGroupRowViewInfo.h"
#include "components/grid/cxGridStrs.h"
#include "components/pagecontrol/cxPC.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/controls/Controls.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/windowing/Backend.h"
#include "platform/windowing/Headless.h"

namespace grid_table_view_test {
namespace {

std::string ControllerGoldenPath(const char* name) {
  return std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/" + name;
}

enum TModifier { kNone = 0, kShift = 1, kCtrl = 2 };

class TableViewControllerTest : public GridTableViewTest {
 protected:
  // Four columns without automatic widths, the first ten towns, no indicator.
  void Configure(Boolean indicator = false) {
    Grid->GetLookAndFeel()->SetKind(lfOffice11);
    Grid->GetLookAndFeel()->SetNativeStyle(false);
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetOptionsView()->SetIndicator(indicator);
    View->GetFilterBox()->SetVisible(fvNever);
    View->GetOptionsData()->SetEditing(false);
    View->GetOptionsSelection()->SetCellSelect(false);
    Country = AddColumn("Страна"_a, 90);
    City = AddColumn("Город"_a, 120);
    Lon = AddColumn("Г.Долгота"_a, 70);
    Lat = AddColumn("Г.Широта"_a, 70);
    for (TcxGridColumn* column : {Country, City, Lon, Lat}) column->GetOptions()->SetFiltering(false);
    FillTowns();
    Grid->SetBounds(0, 0, 400, 230);
    Layout();
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  TcxCustomDataController* DC() const { return View->GetDataController(); }

  TPoint Screen(const TPoint& client) const { return View->GetSite()->ClientToScreen(client); }
  TRect HeaderBounds(TcxGridColumn* column) {
    for (Integer i = 0; i < Header()->Count(); ++i)
      if (Header()->GetItemColumn(i) == column) return Header()->Item(i)->GetBounds();
    ADD_FAILURE() << "no header cell";
    return {};
  }
  TPoint HeaderCentre(TcxGridColumn* column) {
    const TRect b = HeaderBounds(column);
    return TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  }
  TPoint RowPoint(Integer rowIndex) {
    for (Integer i = 0; i < Rows()->Count(); ++i)
      if (Row(i)->GetGridRecord()->GetIndex() == rowIndex) {
        const TRect b = Row(i)->GetBounds();
        return TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
      }
    ADD_FAILURE() << "row " << rowIndex << " not shown";
    return {};
  }
  void Modifiers(int modifiers, bool down) {
    if (modifiers & kShift) down ? orv::headless::KeyDown(VK_SHIFT) : orv::headless::KeyUp(VK_SHIFT);
    if (modifiers & kCtrl) down ? orv::headless::KeyDown(VK_CONTROL) : orv::headless::KeyUp(VK_CONTROL);
  }
  void MoveTo(const TPoint& client) {
    const TPoint p = Screen(client);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  // A click at a client point of the site, with modifier keys held around it.
  void ClickAt(const TPoint& client, int modifiers = kNone) {
    orv::headless::AdvanceTime(1000);  // never a double click
    MoveTo(client);
    Modifiers(modifiers, true);
    orv::headless::MouseDown(0);
    Run();
    orv::headless::MouseUp(0);
    Run();
    Modifiers(modifiers, false);
    Run();
  }
  // Presses at one client point, moves in steps to another and releases there.
  void DragFromTo(const TPoint& from, const TPoint& to) {
    orv::headless::AdvanceTime(1000);
    MoveTo(from);
    orv::headless::MouseDown(0);
    Run();
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
      MoveTo(TPoint{from.X + (to.X - from.X) * i / steps, from.Y + (to.Y - from.Y) * i / steps});
    orv::headless::MouseUp(0);
    Run();
  }
  std::vector<AnsiString> CitiesInRowOrder() {
    std::vector<AnsiString> cities;
    for (Integer r = 0; r < View->GetViewData()->GetRowCount(); ++r)
      cities.push_back(View->GetViewData()->GetRow(r)->GetDisplayTexts(City->GetIndex()));
    return cities;
  }
  std::vector<Integer> SelectedRows() {
    std::vector<Integer> rows;
    for (Integer i = 0; i < DC()->GetSelectedCount(); ++i) rows.push_back(DC()->GetSelectedRowIndex(i));
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::vector<AnsiString> VisibleCaptions() {
    std::vector<AnsiString> captions;
    for (Integer i = 0; i < View->GetVisibleColumnCount(); ++i) captions.push_back(View->GetVisibleColumn(i)->GetCaption());
    return captions;
  }
  void ExpectGolden(const char* name) {
    const orv::TImageCheck check =
        orv::MatchGoldenImage(orv::headless::CaptureWindow(View->GetSite()->GetHandle()), ControllerGoldenPath(name));
    EXPECT_TRUE(check) << check.Message;
  }

  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
  TcxGridColumn* Lon = nullptr;
  TcxGridColumn* Lat = nullptr;
};

TEST_F(TableViewControllerTest, HeaderClicksSortReverseAddAndRemoveSortColumns) {
  Configure();
  int clicks = 0;
  auto onClick = [&](TcxGridTableView*, TcxGridColumn*) { ++clicks; };
  View->SetOnColumnHeaderClick(TcxGridColumnEvent::Callable(onClick));

  ClickAt(HeaderCentre(City));
  EXPECT_EQ(City->GetSortOrder(), soAscending);
  EXPECT_EQ(CitiesInRowOrder().front(), "Берлин"_a);
  EXPECT_EQ(CitiesInRowOrder().back(), "Токио"_a);

  ClickAt(HeaderCentre(City));  // again: reversed
  EXPECT_EQ(City->GetSortOrder(), soDescending);
  EXPECT_EQ(CitiesInRowOrder().front(), "Токио"_a);

  ClickAt(HeaderCentre(Country), kShift);  // Shift adds the column after the sorted one
  EXPECT_EQ(City->GetSortOrder(), soDescending);
  EXPECT_EQ(City->GetSortIndex(), 0);
  EXPECT_EQ(Country->GetSortOrder(), soAscending);
  EXPECT_EQ(Country->GetSortIndex(), 1);
  ExpectGolden("table-controller-two-sorted-headers.png");

  ClickAt(HeaderCentre(Country), kCtrl);  // Ctrl removes the column's sorting
  EXPECT_EQ(Country->GetSortOrder(), soNone);
  EXPECT_EQ(City->GetSortOrder(), soDescending);

  ClickAt(HeaderCentre(Country));  // a plain click sorts by that column alone
  EXPECT_EQ(Country->GetSortOrder(), soAscending);
  EXPECT_EQ(City->GetSortOrder(), soNone);
  EXPECT_EQ(CitiesInRowOrder().front(), "Сидней"_a);  // Австралия
  EXPECT_EQ(clicks, 5);
}

// With a look whose headers do not track the mouse (the standard one, filtering off) a header
// still shows pressed while the button is down on it, and the column and the view still report
// the click.
TEST_F(TableViewControllerTest, AHeaderWithoutHotTrackingPaintsPressedAndReportsItsClick) {
  Configure();
  Grid->GetLookAndFeel()->SetKind(lfStandard);
  Run();
  int columnClicks = 0, viewClicks = 0;
  auto onColumnClick = [&](TObject* sender) {
    ++columnClicks;
    EXPECT_EQ(sender, City);
  };
  auto onViewClick = [&](TcxGridTableView*, TcxGridColumn* column) {
    ++viewClicks;
    EXPECT_EQ(column, City);
  };
  City->SetOnHeaderClick(TNotifyEvent::Callable(onColumnClick));
  View->SetOnColumnHeaderClick(TcxGridColumnEvent::Callable(onViewClick));
  const TRect header = HeaderBounds(City);
  auto headerPixels = [&] {
    const orv::TSurface shot = orv::headless::CaptureWindow(View->GetSite()->GetHandle());
    std::vector<unsigned> pixels;
    for (int y = header.Top; y < header.Bottom; ++y)
      for (int x = header.Left; x < header.Right; ++x) pixels.push_back(shot.Pixel(x, y) & 0xFFFFFF);
    return pixels;
  };
  const std::vector<unsigned> released = headerPixels();

  orv::headless::AdvanceTime(1000);
  MoveTo(HeaderCentre(City));
  orv::headless::MouseDown(0);
  Run();
  EXPECT_TRUE(headerPixels() != released) << "the header paints pressed while the button is down";
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(City->GetSortOrder(), soAscending);
  EXPECT_EQ(columnClicks, 1);
  EXPECT_EQ(viewClicks, 1);
  const orv::TSurface shown = Capture();
  EXPECT_EQ(CountDifferingPixels(shown, FreshFullPaint()), 0) << "released once the button comes up";
}

// A header whose caption is cut shows the whole caption as a hint while the mouse rests on it,
// as OptionsBehavior.ColumnHeaderHints asks by default; without the option it shows none, and a
// caption that fits never does.
TEST_F(TableViewControllerTest, ACutHeaderCaptionShowsAHintWhileColumnHeaderHintsIsOn) {
  Configure();
  View->GetOptionsView()->SetHeaderEndEllipsis(true);
  Lat->SetCaption("Географическая широта"_a);
  Run();
  TcxCustomGridController* controller = View->GetController();
  orv::headless::AdvanceTime(1000);
  MoveTo(HeaderCentre(Lat));
  ASSERT_NE(controller->GetHintWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(controller->GetHintWindow()->GetHandle()));
  EXPECT_EQ(controller->GetHintWindow()->GetCaption(), "Географическая широта"_a);
  MoveTo(HeaderCentre(Country));  // "Страна" fits its column
  EXPECT_EQ(controller->GetHintCell(), nullptr);

  View->GetOptionsBehavior()->SetColumnHeaderHints(false);
  Run();
  MoveTo(HeaderCentre(Lat));
  EXPECT_EQ(controller->GetHintCell(), nullptr);
}

TEST_F(TableViewControllerTest, AColumnThatCannotSortIgnoresHeaderClicks) {
  Configure();
  City->GetOptions()->SetSorting(false);
  ClickAt(HeaderCentre(City));
  EXPECT_EQ(City->GetSortOrder(), soNone);
  EXPECT_EQ(CitiesInRowOrder().front(), "Москва"_a);
}

TEST_F(TableViewControllerTest, DraggingAColumnBorderSizesTheColumn) {
  Configure();
  int sizeChanges = 0;
  auto onSize = [&](TcxGridTableView*, TcxGridColumn* column) {
    ++sizeChanges;
    EXPECT_EQ(column, City);
  };
  View->SetOnColumnSizeChanged(TcxGridColumnEvent::Callable(onSize));
  const TRect header = HeaderBounds(City);
  const Integer oldWidth = header.Width();
  const TPoint edge{header.Right - 1, (header.Top + header.Bottom) / 2};
  ASSERT_NE(dynamic_cast<TcxGridColumnHeaderHorzSizingEdgeHitTest*>(ViewInfo()->GetHitTest(edge)), nullptr);

  DragFromTo(edge, TPoint{edge.X + 40, edge.Y + 30});
  EXPECT_EQ(City->GetWidth(), oldWidth + 40);
  EXPECT_EQ(HeaderBounds(City).Width(), oldWidth + 40);
  EXPECT_EQ(HeaderBounds(Lon).Left, HeaderBounds(City).Right);
  EXPECT_EQ(sizeChanges, 1);
  ExpectGolden("table-controller-sized-column.png");

  // Released where it started: nothing changes, no event.
  const TPoint newEdge{HeaderBounds(City).Right - 1, edge.Y};
  DragFromTo(newEdge, TPoint{newEdge.X + 30, newEdge.Y});
  const Integer widened = City->GetWidth();
  EXPECT_EQ(widened, oldWidth + 70);
  orv::headless::AdvanceTime(1000);
  MoveTo(TPoint{HeaderBounds(City).Right - 1, edge.Y});
  orv::headless::MouseDown(0);
  Run();
  MoveTo(TPoint{HeaderBounds(City).Right + 20, edge.Y});
  MoveTo(TPoint{HeaderBounds(City).Right - 1, edge.Y});
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(City->GetWidth(), widened);
  EXPECT_EQ(sizeChanges, 2);
  // A column is never narrower than its least width.
  DragFromTo(TPoint{HeaderBounds(City).Right - 1, edge.Y}, TPoint{HeaderBounds(City).Left - 50, edge.Y});
  EXPECT_EQ(HeaderBounds(City).Width(), Header()->Item(1)->CalculateMinWidth());
  EXPECT_EQ(City->GetSortOrder(), soNone) << "a sizing drag is no header click";
}

// In the ultra-flat look a header with a left neighbour reaches one border width over the
// neighbour's border line; the column still grows by exactly what its border was dragged, in
// every look.
TEST_F(TableViewControllerTest, DraggingAColumnBorderWidensTheColumnByTheDragInEveryLook) {
  Configure();
  for (TcxLookAndFeelKind kind : {lfUltraFlat, lfFlat, lfStandard, lfOffice11}) {
    Grid->GetLookAndFeel()->SetKind(kind);
    City->SetWidth(120);
    Run();
    const TRect header = HeaderBounds(City);
    const TPoint edge{header.Right - 1, (header.Top + header.Bottom) / 2};
    DragFromTo(edge, TPoint{edge.X + 25, edge.Y});
    EXPECT_EQ(City->GetWidth(), 145) << "look " << int(kind);
    EXPECT_EQ(HeaderBounds(City).Right, header.Right + 25) << "look " << int(kind);
  }
}

TEST_F(TableViewControllerTest, DraggingARowsIndicatorEdgeSizesTheRows) {
  Configure(true);
  View->GetOptionsCustomize()->SetDataRowSizing(true);
  Run();
  const TRect row = Row(0)->GetBounds();
  const Integer oldHeight = row.Height();
  const TPoint edge{Indicator()->GetBounds().Left + 5, row.Bottom - 1};
  ASSERT_NE(dynamic_cast<TcxGridRowSizingEdgeHitTest*>(ViewInfo()->GetHitTest(edge)), nullptr);
  DragFromTo(edge, TPoint{edge.X, edge.Y + 12});
  EXPECT_EQ(Row(0)->GetBounds().Height(), oldHeight + 12);
  EXPECT_EQ(Row(1)->GetBounds().Height(), oldHeight + 12) << "every data row takes the height";
  EXPECT_GT(View->GetOptionsView()->GetDataRowHeight(), 0);
}

// Group rows are sized by their indicator edge only with GroupRowSizing: the drag then gives
// every group row the new height and leaves the data rows as they were.
TEST_F(TableViewControllerTest, DraggingAGroupRowsIndicatorEdgeSizesTheGroupRowsOnlyWithGroupRowSizing) {
  Configure(true);
  Country->SetGroupIndex(0);
  DC()->GetGroups()->FullExpand();
  Run();
  ASSERT_FALSE(Row(0)->GetGridRecord()->GetIsData());
  Integer secondGroup = -1;
  for (Integer i = 1; i < Rows()->Count() && secondGroup < 0; ++i)
    if (!Row(i)->GetGridRecord()->GetIsData()) secondGroup = i;
  ASSERT_GT(secondGroup, 1);
  const Integer groupHeight = Row(0)->GetBounds().Height();
  const Integer dataHeight = Row(1)->GetBounds().Height();
  const TPoint edge{Indicator()->GetBounds().Left + 5, Row(0)->GetBounds().Bottom - 1};

  EXPECT_EQ(dynamic_cast<TcxGridRowSizingEdgeHitTest*>(ViewInfo()->GetHitTest(edge)), nullptr);
  DragFromTo(edge, TPoint{edge.X, edge.Y + 12});
  EXPECT_EQ(Row(0)->GetBounds().Height(), groupHeight) << "no sizing without the option";
  EXPECT_EQ(View->GetOptionsView()->GetGroupRowHeight(), 0);

  View->GetOptionsCustomize()->SetGroupRowSizing(true);
  Run();
  ASSERT_NE(dynamic_cast<TcxGridRowSizingEdgeHitTest*>(ViewInfo()->GetHitTest(edge)), nullptr);
  DragFromTo(edge, TPoint{edge.X, edge.Y + 12});
  EXPECT_EQ(Row(0)->GetBounds().Height(), groupHeight + 12);
  EXPECT_EQ(Row(secondGroup)->GetBounds().Height(), groupHeight + 12) << "every group row takes the height";
  EXPECT_EQ(Row(1)->GetBounds().Height(), dataHeight) << "the data rows keep theirs";
  EXPECT_GT(View->GetOptionsView()->GetGroupRowHeight(), 0);
}

// With HeaderAutoHeight a caption wider than its column wraps and the header grows by whole lines
// to hold it, the rows moving down under it; without, the header keeps one line.
TEST_F(TableViewControllerTest, HeaderAutoHeightGrowsTheHeaderToHoldAWrappedCaption) {
  Configure();
  // The header's height is that of its cells.
  const Integer oneLine = Header()->Item(0)->GetBounds().Height();
  const Integer lineHeight = oneLine - 6;  // text height + 4 + two one-pixel borders
  ASSERT_GT(lineHeight, 0);
  Country->SetCaption("Страна, в которой стоит этот город"_a);
  Run();
  EXPECT_EQ(Header()->Item(0)->GetBounds().Height(), oneLine) << "one line without the option";

  View->GetOptionsView()->SetHeaderAutoHeight(true);
  Run();
  const Integer wrapped = Header()->Item(0)->GetBounds().Height();
  EXPECT_GE(wrapped, oneLine + lineHeight);
  EXPECT_LE(wrapped, oneLine + 4 * lineHeight) << "no more lines than the caption has words";
  EXPECT_EQ((wrapped - oneLine) % lineHeight, 0) << "whole lines";
  EXPECT_EQ(Row(0)->GetBounds().Top, Header()->Item(0)->GetBounds().Bottom);
  Country->SetWidth(Country->GetWidth() + 200);
  Run();
  EXPECT_EQ(Header()->Item(0)->GetBounds().Height(), oneLine) << "a column wide enough for the caption";

  View->GetOptionsView()->SetHeaderAutoHeight(false);
  Country->SetWidth(90);
  Run();
  EXPECT_EQ(Header()->Item(0)->GetBounds().Height(), oneLine);
}

// With FooterAutoHeight a summary text wider than its column wraps and the footer grows by whole
// lines to hold it; a column wide enough for the text takes the footer back to one line.
TEST_F(TableViewControllerTest, FooterAutoHeightGrowsTheFooterToHoldAWrappedSummary) {
  Configure();
  View->GetOptionsView()->SetFooter(true);
  City->GetSummary()->SetFooterKind(skCount);
  City->GetSummary()->SetFooterFormat("Городов в этом списке всего: 0"_a);
  Run();
  TcxGridFooterViewInfo* footer = ViewInfo()->FooterViewInfo();
  ASSERT_NE(footer, nullptr);
  const Integer oneLine = footer->GetBounds().Height();
  const Integer lineHeight = Header()->Item(0)->GetBounds().Height() - 6;
  ASSERT_GT(lineHeight, 0);

  View->GetOptionsView()->SetFooterAutoHeight(true);
  Run();
  const Integer wrapped = ViewInfo()->FooterViewInfo()->GetBounds().Height();
  EXPECT_GE(wrapped, oneLine + lineHeight);
  EXPECT_LE(wrapped, oneLine + 5 * lineHeight) << "no more lines than the text has words";
  EXPECT_EQ((wrapped - oneLine) % lineHeight, 0) << "whole lines";
  City->SetWidth(City->GetWidth() + 250);
  Run();
  EXPECT_EQ(ViewInfo()->FooterViewInfo()->GetBounds().Height(), oneLine) << "a column wide enough for the text";
}

// With pull focusing the pressed mouse dragged over the rows moves the focus and selects from the
// pressed row on; held below the rows it scrolls a row on every 50 ms, focusing and selecting on;
// released, it stops.
TEST_F(TableViewControllerTest, PullFocusingFollowsThePressedMouseAndScrollsOnBelowTheRows) {
  Configure(true);
  FillTowns(100);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  Run();
  const Integer page = Ctrl()->GetVisibleRecordCount();
  ASSERT_GT(page, 4);
  const auto selectedUpTo = [](Integer last) {
    std::vector<Integer> rows;
    for (Integer r = 1; r <= last; ++r) rows.push_back(r);
    return rows;
  };
  orv::headless::AdvanceTime(1000);
  MoveTo(RowPoint(1));
  orv::headless::MouseDown(0);
  Run();
  MoveTo(RowPoint(3));
  MoveTo(RowPoint(4));
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 4);
  EXPECT_EQ(SelectedRows(), selectedUpTo(4));

  MoveTo(TPoint{RowPoint(0).X, View->GetSite()->GetHeight() + 10});
  for (Integer tick = 1; tick <= 3; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
    EXPECT_EQ(Ctrl()->GetTopRecordIndex(), tick) << tick;
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), page - 1 + tick) << tick;
    EXPECT_EQ(SelectedRows(), selectedUpTo(page - 1 + tick)) << tick;
  }
  orv::headless::MouseUp(0);
  Run();
  orv::headless::AdvanceTime(200);
  Run();
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 3) << "released: no more scrolling";
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), page + 2);
}

// A pull whose mouse is taken from the grid (another window of the program takes it, as a popup
// does, or the program hides the grid) gets no release: it ends there. The rows stop scrolling
// and selecting, and the mouse moved over them later, its button up, selects nothing.
TEST_F(TableViewControllerTest, APullThatLosesTheMouseEndsThere) {
  Configure(true);
  FillTowns(100);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  auto* other = new TcxGrid(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(420, 0, 100, 100);
  Run();
  for (const Boolean hide : {false, true}) {
    SCOPED_TRACE(hide ? "the grid hidden" : "another window took the mouse");
    Grid->SetVisible(true);
    Ctrl()->SetTopRecordIndex(0);
    Run();
    orv::headless::AdvanceTime(1000);
    MoveTo(RowPoint(1));
    orv::headless::MouseDown(0);
    Run();
    MoveTo(TPoint{RowPoint(0).X, View->GetSite()->GetHeight() + 10});
    orv::headless::AdvanceTime(50);
    Run();
    ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 1) << "the pull scrolls";
    const Integer focused = Ctrl()->GetFocusedRecordIndex();
    const std::vector<Integer> selected = SelectedRows();
    ASSERT_EQ(selected.size(), std::size_t(focused));
    if (hide)
      Grid->SetVisible(false);
    else
      other->SetMouseCapture(true);
    Run();
    for (Integer tick = 0; tick < 4; ++tick) {
      orv::headless::AdvanceTime(50);
      Run();
    }
    EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1) << "no more scrolling";
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), focused);
    EXPECT_EQ(SelectedRows(), selected);
    // Let go over the other window.
    const TPoint away = other->ClientToScreen(TPoint{50, 50});
    orv::headless::MouseMove(away.X, away.Y);
    orv::headless::MouseUp(0);
    Run();
    other->SetMouseCapture(false);
    Grid->SetVisible(true);
    Run();
    orv::headless::AdvanceTime(200);
    Run();
    const Integer top = Ctrl()->GetTopRecordIndex();
    MoveTo(RowPoint(top + 2));
    MoveTo(RowPoint(top + 3));
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), focused) << "a move without the button focuses nothing";
    EXPECT_EQ(SelectedRows(), selected);
    EXPECT_FALSE(Ctrl()->IsPullFocusing());
  }
}

// The pressed mouse held below the rows selects on with every row it scrolls to; brought back
// onto the row it last passed before it left them, it takes the selection back to that row, as
// it does over any other row (row and cell multi-select).
TEST_F(TableViewControllerTest, PullFocusingBackOntoTheLastRowPassedTakesTheSelectionBackToIt) {
  Configure(true);
  FillTowns(100);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  for (Boolean cells : {false, true}) {
    View->GetOptionsSelection()->SetMultiSelect(true);
    View->GetOptionsSelection()->SetCellMultiSelect(cells);
    Ctrl()->SetTopRecordIndex(0);
    Run();
    orv::headless::AdvanceTime(1000);
    MoveTo(RowPoint(1));
    orv::headless::MouseDown(0);
    Run();
    MoveTo(RowPoint(4));
    MoveTo(TPoint{RowPoint(4).X, View->GetSite()->GetHeight() + 10});
    for (Integer tick = 0; tick < 3; ++tick) {
      orv::headless::AdvanceTime(50);
      Run();
    }
    ASSERT_GT(Ctrl()->GetFocusedRecordIndex(), 4);
    ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 3);
    MoveTo(RowPoint(4));
    orv::headless::MouseUp(0);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 4) << "cells " << cells;
    EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3, 4})) << "cells " << cells;
  }
}

// The pressed mouse held below the rows scrolls on; brought back level with the rows beside the
// last column (no row there, and no edge to scroll towards), it scrolls no more: the focus and the
// selection stay where the last scroll left them until the mouse goes over a row or past an edge.
TEST_F(TableViewControllerTest, PullFocusingBroughtBackBesideTheRowsStopsScrolling) {
  Configure(true);
  FillTowns(100);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  Run();
  orv::headless::AdvanceTime(1000);
  MoveTo(RowPoint(1));
  orv::headless::MouseDown(0);
  Run();
  MoveTo(RowPoint(3));
  MoveTo(TPoint{RowPoint(0).X, View->GetSite()->GetHeight() + 10});
  orv::headless::AdvanceTime(50);
  Run();
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  const Integer top = Ctrl()->GetTopRecordIndex();
  const Integer focused = Ctrl()->GetFocusedRecordIndex();
  const std::vector<Integer> selected = SelectedRows();
  const TRect row = Row(2)->GetBounds();
  TRect client;
  ViewInfo()->GetClientBounds(client);
  const TPoint beside{row.Right + 5, (row.Top + row.Bottom) / 2};
  ASSERT_LT(beside.X, client.Right) << "room beside the last column";
  MoveTo(beside);
  for (Integer tick = 0; tick < 4; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
  }
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), top);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), focused);
  EXPECT_EQ(SelectedRows(), selected);
  // Past the edge again it scrolls on.
  MoveTo(TPoint{RowPoint(Ctrl()->GetTopRecordIndex()).X, View->GetSite()->GetHeight() + 10});
  orv::headless::AdvanceTime(50);
  Run();
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), top + 1);
  orv::headless::MouseUp(0);
  Run();
}

// The pressed mouse held below the rows scrolls on; brought back onto a row, it scrolls no more:
// the row under the mouse keeps the focus, the selection ends there, while the mouse rests.
TEST_F(TableViewControllerTest, PullFocusingBroughtBackOntoARowStopsScrolling) {
  Configure(true);
  FillTowns(100);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  Run();
  orv::headless::AdvanceTime(1000);
  MoveTo(RowPoint(1));
  orv::headless::MouseDown(0);
  Run();
  MoveTo(TPoint{RowPoint(1).X, View->GetSite()->GetHeight() + 10});
  for (Integer tick = 0; tick < 2; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
  }
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 2);
  MoveTo(RowPoint(5));
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 5);
  for (Integer tick = 0; tick < 4; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
  }
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 2);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 5);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3, 4, 5}));
  orv::headless::MouseUp(0);
  Run();
}

// With pull focusing the pressed mouse pulled in one move past the last row, where no row is left
// to scroll to, focuses the last row shown and selects up to it; pulled above the rows, the top row.
TEST_F(TableViewControllerTest, PullFocusingPastTheRowsWithNothingLeftToScrollFocusesTheRowAtThatEdge) {
  Configure(true);
  FillTowns(5);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  Run();
  ASSERT_EQ(Ctrl()->GetVisibleRecordCount(), 5) << "every row shown";
  orv::headless::AdvanceTime(1000);
  MoveTo(RowPoint(1));
  orv::headless::MouseDown(0);
  Run();
  MoveTo(TPoint{RowPoint(1).X, View->GetSite()->GetHeight() + 10});
  orv::headless::AdvanceTime(50);
  Run();
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 4);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3, 4}));
  orv::headless::MouseUp(0);
  Run();

  orv::headless::AdvanceTime(1000);
  MoveTo(RowPoint(3));
  orv::headless::MouseDown(0);
  Run();
  MoveTo(TPoint{RowPoint(3).X, -10});
  orv::headless::AdvanceTime(50);
  Run();
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{0, 1, 2, 3}));
  orv::headless::MouseUp(0);
  Run();
}

// With pull focusing and cell selection the pressed mouse held right of the columns moves the
// focus a cell on every 50 ms to the record's last cell, and held left of them back to its first.
TEST_F(TableViewControllerTest, PullFocusingBesideTheColumnsWalksTheFocusedRecordsCells) {
  Configure(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  Run();
  orv::headless::AdvanceTime(1000);
  MoveTo(TPoint{HeaderCentre(City).X, RowPoint(2).Y});
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedItem(), City);
  MoveTo(TPoint{View->GetSite()->GetWidth() + 10, RowPoint(2).Y});
  for (TcxGridColumn* expected : {Lon, Lat, Lat}) {
    orv::headless::AdvanceTime(50);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedItem(), expected) << "right: " << expected->GetCaption();
  }
  MoveTo(TPoint{-10, RowPoint(2).Y});
  for (TcxGridColumn* expected : {Lon, City, Country, Country}) {
    orv::headless::AdvanceTime(50);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedItem(), expected) << "left: " << expected->GetCaption();
  }
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2) << "the record stays";
  orv::headless::MouseUp(0);
  Run();
}

// In cell multi-select the mouse pulled with the button held over the cells selects a block: the
// rows passed over and the columns from the pressed one to the one under the mouse, back again
// when it returns; over the row indicators every column. A copy then holds that block.
// Cell multi-select pulls the focus with the mouse by itself: a drag over the cells selects the
// rows and the columns passed over, with the view's own pull focusing left off.
TEST_F(TableViewControllerTest, DraggingOverTheCellsInCellMultiSelectSelectsTheRowsAndColumnsPassedOver) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  ASSERT_FALSE(View->GetOptionsBehavior()->GetPullFocusing());
  Run();
  const auto cell = [&](Integer row, TcxGridColumn* column) { return TPoint{HeaderCentre(column).X, RowPoint(row).Y}; };
  orv::headless::AdvanceTime(1000);
  MoveTo(cell(1, City));
  orv::headless::MouseDown(0);
  Run();
  MoveTo(cell(2, Lon));
  MoveTo(cell(3, Lat));
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(Ctrl()->GetFocusedItem(), Lat);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3}));
  for (TcxGridColumn* column : {City, Lon, Lat}) EXPECT_TRUE(column->GetSelected()) << column->GetCaption().c_str();
  EXPECT_FALSE(Country->GetSelected());
}

// In cell multi-select the pressed mouse held beside the columns walks the focused cell on every
// 50 ms and the selected block goes with it: right of the columns up to the last one, left of them
// back past the pressed one to the first, as the mouse moved over those cells would select them.
TEST_F(TableViewControllerTest, PullFocusingBesideTheColumnsInCellMultiSelectWidensTheSelectedColumns) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  const auto selectedColumns = [&]() {
    std::vector<TcxGridColumn*> columns;
    for (TcxGridColumn* column : {Country, City, Lon, Lat})
      if (column->GetSelected()) columns.push_back(column);
    return columns;
  };
  orv::headless::AdvanceTime(1000);
  MoveTo(TPoint{HeaderCentre(City).X, RowPoint(2).Y});
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedItem(), City);
  MoveTo(TPoint{View->GetSite()->GetWidth() + 10, RowPoint(2).Y});
  orv::headless::AdvanceTime(50);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedItem(), Lon);
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{City, Lon}));
  orv::headless::AdvanceTime(50);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedItem(), Lat);
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{City, Lon, Lat}));
  MoveTo(TPoint{-10, RowPoint(2).Y});
  for (Integer tick = 0; tick < 3; ++tick) {
    orv::headless::AdvanceTime(50);
    Run();
  }
  ASSERT_EQ(Ctrl()->GetFocusedItem(), Country);
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{Country, City}));
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{2}));
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{Country, City}));
}

// In cell multi-select a press on the row indicators selects whole rows; the mouse then held
// beside the columns where the focused cell has no further cell to go to (left of the grid with
// the first column focused, right of it with the last) leaves every column selected, and a copy
// holds the whole rows.
TEST_F(TableViewControllerTest, PullFocusingFromTheIndicatorsBesideTheColumnsKeepsWholeRowsWhereNoCellIsLeft) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  const TRect indicator = Indicator()->GetBounds();
  const Integer indicatorX = (indicator.Left + indicator.Right) / 2;
  struct TCase {
    TcxGridColumn* Focused;
    Integer BesideX;
  };
  for (const TCase& c : {TCase{Country, -10}, TCase{Lat, View->GetSite()->GetWidth() + 10}}) {
    ClickAt(TPoint{HeaderCentre(c.Focused).X, RowPoint(0).Y});
    ASSERT_EQ(Ctrl()->GetFocusedItem(), c.Focused);
    orv::headless::AdvanceTime(1000);
    MoveTo(TPoint{indicatorX, RowPoint(2).Y});
    orv::headless::MouseDown(0);
    Run();
    MoveTo(TPoint{indicatorX, RowPoint(3).Y});
    for (TcxGridColumn* column : {Country, City, Lon, Lat}) ASSERT_TRUE(column->GetSelected());
    MoveTo(TPoint{c.BesideX, RowPoint(3).Y});
    for (Integer tick = 0; tick < 3; ++tick) {
      orv::headless::AdvanceTime(50);
      Run();
    }
    orv::headless::MouseUp(0);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedItem(), c.Focused);
    EXPECT_EQ(SelectedRows(), (std::vector<Integer>{2, 3}));
    for (TcxGridColumn* column : {Country, City, Lon, Lat})
      EXPECT_TRUE(column->GetSelected()) << column->GetCaption().c_str() << " beside " << c.BesideX;
    View->GetSite()->SetFocus();
    orv::headless::PressKey('C', false, true);
    Run();
    EXPECT_EQ(orv::headless::DesktopClipboard(),
              "Страна\tГород\tГ.Долгота\tГ.Широта\r\nФранция\tПариж\t2в21\t48с51\r\n"
              "Германия\tБерлин\t13в24\t52с31")
        << "beside " << c.BesideX;
  }
}

TEST_F(TableViewControllerTest, PullFocusingInCellMultiSelectSelectsTheColumnsPassedOver) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  Run();
  const auto cell = [&](Integer row, TcxGridColumn* column) { return TPoint{HeaderCentre(column).X, RowPoint(row).Y}; };
  const auto selectedColumns = [&]() {
    std::vector<TcxGridColumn*> columns;
    for (TcxGridColumn* column : {Country, City, Lon, Lat})
      if (column->GetSelected()) columns.push_back(column);
    return columns;
  };
  orv::headless::AdvanceTime(1000);
  MoveTo(cell(1, City));
  orv::headless::MouseDown(0);
  Run();
  MoveTo(cell(2, Lon));
  MoveTo(cell(3, Lat));
  EXPECT_EQ(Ctrl()->GetFocusedItem(), Lat);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3}));
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{City, Lon, Lat}));
  MoveTo(cell(3, Country));
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{Country, City}));
  MoveTo(cell(2, Lon));
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{City, Lon}));
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2}));
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{City, Lon}));

  View->GetSite()->SetFocus();
  orv::headless::PressKey('C', false, true);
  Run();
  EXPECT_EQ(orv::headless::DesktopClipboard(),
            "Город\tГ.Долгота\r\nСанкт-Петербург\t30в19\r\nПариж\t2в21");

  // Pulled over the row indicators: the rows passed over with every column.
  const TRect indicator = Indicator()->GetBounds();
  const Integer indicatorX = (indicator.Left + indicator.Right) / 2;
  orv::headless::AdvanceTime(1000);
  MoveTo(cell(4, Lon));
  orv::headless::MouseDown(0);
  Run();
  MoveTo(TPoint{indicatorX, RowPoint(5).Y});
  ASSERT_NE(dynamic_cast<TcxGridRowIndicatorHitTest*>(ViewInfo()->GetHitTest(TPoint{indicatorX, RowPoint(5).Y})), nullptr);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{4, 5}));
  EXPECT_EQ(selectedColumns(), (std::vector<TcxGridColumn*>{Country, City, Lon, Lat}));
  orv::headless::MouseUp(0);
  Run();
}

TEST_F(TableViewControllerTest, DraggingAHeaderMovesTheColumnWhereMovingIsAllowed) {
  Configure();
  int moves = 0;
  auto onPos = [&](TcxGridTableView*, TcxGridColumn*) { ++moves; };
  View->SetOnColumnPosChanged(TcxGridColumnEvent::Callable(onPos));
  const TPoint grip{HeaderBounds(Country).Left + 20, HeaderCentre(Country).Y};

  // Onto the gap right after its own header: no change, no event.
  DragFromTo(grip, TPoint{HeaderBounds(City).Left + 5, grip.Y});
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Страна"_a, "Город"_a, "Г.Долгота"_a, "Г.Широта"_a}));
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(Country->GetSortOrder(), soNone) << "a moving drag is no header click";

  // Past the middle of the third header: it lands between the third and the fourth.
  DragFromTo(grip, TPoint{HeaderCentre(Lon).X + 10, grip.Y});
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Город"_a, "Г.Долгота"_a, "Страна"_a, "Г.Широта"_a}));
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(Ctrl()->GetMovingItem(), nullptr);
  ExpectGolden("table-controller-moved-column.png");

  // A column whose moving is off does not start a drag.
  Lat->GetOptions()->SetMoving(false);
  DragFromTo(HeaderCentre(Lat), TPoint{HeaderBounds(City).Left + 3, grip.Y});
  EXPECT_EQ(Lat->GetVisibleIndex(), 3);
  // Nor does any column when the view forbids moving.
  Lat->GetOptions()->SetMoving(true);
  View->GetOptionsCustomize()->SetColumnMoving(false);
  DragFromTo(HeaderCentre(Lat), TPoint{HeaderBounds(City).Left + 3, grip.Y});
  EXPECT_EQ(Lat->GetVisibleIndex(), 3);
  EXPECT_EQ(moves, 1);
}

TEST_F(TableViewControllerTest, WhileAColumnIsMovedTwoArrowsMarkTheGapItWouldLandIn) {
  Configure();
  Grid->SetBounds(0, 40, 400, 230);  // room above the header for the upper arrow
  Run();
  const TPoint grip{HeaderBounds(Country).Left + 20, HeaderCentre(Country).Y};
  orv::headless::AdvanceTime(1000);
  MoveTo(grip);
  orv::headless::MouseDown(0);
  Run();
  MoveTo(TPoint{grip.X + 20, grip.Y});
  auto* moving = dynamic_cast<TcxCustomGridMovingObject*>(View->GetSite()->GetDragAndDropObject());
  ASSERT_NE(moving, nullptr);
  EXPECT_EQ(Ctrl()->GetMovingItem(), Country);

  // Over the left half of the fourth header: the gap before it. One arrow above the header
  // points down at the gap, one below points up; both centred on the gap's line.
  const TRect header = HeaderBounds(Lat);
  const Integer gapY = grip.Y;
  MoveTo(TPoint{header.Left + 10, gapY});
  struct TArrowRects {
    RECT Top, Bottom;
  };
  auto arrowRects = [&]() {
    TArrowRects r{};
    for (int i = 0; i < 2; ++i) {
      TcxDragAndDropArrow* arrow = moving->GetArrow(i);
      EXPECT_NE(arrow, nullptr);
      if (!arrow) return r;
      EXPECT_TRUE(arrow->GetShowing()) << "arrow " << i;
      GetWindowRect(arrow->GetHandle(), i == 0 ? &r.Top : &r.Bottom);
    }
    return r;
  };
  const TArrowRects first = arrowRects();
  const TPoint gapTop = Screen(TPoint{header.Left, header.Top});
  const TPoint gapBottom = Screen(TPoint{header.Left, header.Bottom});
  for (const RECT& r : {first.Top, first.Bottom}) {
    EXPECT_LE(r.Left, gapTop.X);
    EXPECT_GE(r.Right, gapTop.X);
    EXPECT_NEAR((r.Left + r.Right) / 2, gapTop.X, 1);
  }
  EXPECT_LE(first.Top.Bottom, gapTop.Y + 1);
  EXPECT_GE(first.Bottom.Top, gapBottom.Y - 1);
  const orv::TImageCheck screen = orv::MatchGoldenImage(orv::headless::CaptureScreen(),
                                                        ControllerGoldenPath("table-controller-moving-arrows-screen.png"));
  EXPECT_TRUE(screen) << screen.Message;

  // Within the same gap the arrows stay where they are.
  MoveTo(TPoint{header.Left + 14, gapY});
  const TArrowRects same = arrowRects();
  EXPECT_EQ(same.Top.Left, first.Top.Left);
  EXPECT_EQ(same.Bottom.Left, first.Bottom.Left);

  // Past the middle of the last header: the gap after it, at the header's right end.
  MoveTo(TPoint{header.Right - 5, gapY});
  const TArrowRects end = arrowRects();
  const TPoint endTop = Screen(TPoint{header.Right, header.Top});
  EXPECT_NEAR((end.Top.Left + end.Top.Right) / 2, endTop.X, 1);
  EXPECT_NEAR((end.Bottom.Left + end.Bottom.Right) / 2, endTop.X, 1);

  // Far below the view no container takes it (column hiding is off): no arrows.
  MoveTo(TPoint{header.Right - 5, header.Bottom + 150});
  for (int i = 0; i < 2; ++i)
    if (TcxDragAndDropArrow* arrow = moving->GetArrow(i)) {
      EXPECT_FALSE(arrow->GetShowing()) << "arrow " << i;
    }
  MoveTo(TPoint{header.Left + 10, gapY});
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Город"_a, "Г.Долгота"_a, "Страна"_a, "Г.Широта"_a}));
  EXPECT_EQ(Ctrl()->GetMovingItem(), nullptr);
}

TEST_F(TableViewControllerTest, DraggingAHeaderOffTheViewHidesItOnlyWithColumnHiding) {
  Configure();
  const TPoint grip = HeaderCentre(Lon);
  const TPoint outside{grip.X, HeaderBounds(Lon).Bottom + 120};
  DragFromTo(grip, outside);
  EXPECT_TRUE(Lon->GetVisible());
  View->GetOptionsCustomize()->SetColumnHiding(true);
  DragFromTo(grip, outside);
  EXPECT_FALSE(Lon->GetVisible());
}

TEST_F(TableViewControllerTest, TheCustomizationFormListsAColumnDraggedOutOfTheViewIntoIt) {
  Configure();
  View->GetController()->SetCustomization(true);
  auto* form = dynamic_cast<TcxGridTableCustomizationForm*>(View->GetController()->GetCustomizationForm());
  ASSERT_NE(form, nullptr);
  // Away from the grid, so that the headers stay uncovered.
  form->SetBounds(600, 150, 180, 300);
  Run();
  ASSERT_TRUE(form->GetVisible());
  EXPECT_EQ(form->GetPageControl()->GetActivePage(), form->GetItemsPage());
  EXPECT_EQ(form->GetItemsPage()->GetCaption(), GetLocalizedResourceString(&scxGridCustomizationFormColumnsPageCaption));
  TcxCustomGridTableItemsListBox* list = form->GetItemsListBox();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 0) << "every column is shown";
  auto listPoint = [&](const TPoint& listClient) { return View->GetSite()->ScreenToClient(list->ClientToScreen(listClient)); };

  // A header dragged into the form's list: the column is hidden and listed there.
  DragFromTo(HeaderCentre(Lon), listPoint(TPoint{list->GetWidth() / 2, list->GetHeight() / 2}));
  EXPECT_FALSE(Lon->GetVisible());
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Страна"_a, "Город"_a, "Г.Широта"_a}));
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItems()->Get(0), "Г.Долгота"_a);
  EXPECT_EQ(Ctrl()->GetMovingItem(), nullptr);

  // A press on the entry that stays within the drag-detect area starts nothing.
  const TRect entry = list->ItemRect(0);
  const TPoint entryCentre{(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2};
  DragFromTo(listPoint(entryCentre), listPoint(TPoint{entryCentre.X + 1, entryCentre.Y}));
  EXPECT_FALSE(Lon->GetVisible());
  EXPECT_EQ(list->GetCount(), 1);

  // The entry dragged back onto the header, over the left half of "Город": shown again there, and
  // gone from the list.
  const TRect city = HeaderBounds(City);
  DragFromTo(listPoint(entryCentre), TPoint{city.Left + 10, (city.Top + city.Bottom) / 2});
  EXPECT_TRUE(Lon->GetVisible());
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Страна"_a, "Г.Долгота"_a, "Город"_a, "Г.Широта"_a}));
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(Ctrl()->GetMovingItem(), nullptr);

  View->GetController()->SetCustomization(false);
}

TEST_F(TableViewControllerTest, TheCustomizationFormRefusesAColumnThatMayNotBeRemoved) {
  Configure();
  Lon->SetVisibleForCustomization(false);
  View->GetController()->SetCustomization(true);
  auto* form = dynamic_cast<TcxGridTableCustomizationForm*>(View->GetController()->GetCustomizationForm());
  ASSERT_NE(form, nullptr);
  form->SetBounds(600, 150, 180, 300);
  Run();
  TcxCustomGridTableItemsListBox* list = form->GetItemsListBox();
  ASSERT_NE(list, nullptr);
  const TPoint listCentre =
      View->GetSite()->ScreenToClient(list->ClientToScreen(TPoint{list->GetWidth() / 2, list->GetHeight() / 2}));
  DragFromTo(HeaderCentre(Lon), listCentre);
  EXPECT_TRUE(Lon->GetVisible());
  EXPECT_EQ(list->GetCount(), 0);
  // A column that may go is taken as before.
  DragFromTo(HeaderCentre(Lat), listCentre);
  EXPECT_FALSE(Lat->GetVisible());
  EXPECT_EQ(list->GetCount(), 1);
  View->GetController()->SetCustomization(false);
}

// An entry dragged out of the customization form's list: its drag image covers the entry where
// it stood, moved by as much as the mouse moved since the press.
TEST_F(TableViewControllerTest, AnEntryDraggedFromTheCustomizationFormsListHasItsImageOverTheEntry) {
  Configure();
  Lon->SetVisible(false);
  View->GetController()->SetCustomization(true);
  auto* form = dynamic_cast<TcxGridTableCustomizationForm*>(View->GetController()->GetCustomizationForm());
  ASSERT_NE(form, nullptr);
  form->SetBounds(600, 150, 180, 300);
  Run();
  TcxCustomGridTableItemsListBox* list = form->GetItemsListBox();
  ASSERT_EQ(list->GetCount(), 1);
  // The entry as its own window shows it, in screen coordinates.
  auto* inner = static_cast<TcxInnerListBox*>(list->GetInnerListBox());
  const TRect entry = inner->ItemRect(0);
  const TPoint entryTopLeft = inner->ClientToScreen(TPoint{entry.Left, entry.Top});
  const TPoint from = inner->ClientToScreen(TPoint{(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2});
  const TPoint to{from.X - 60, from.Y - 20};
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(from.X, from.Y);
  Run();
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseMove(from.X - 30, from.Y - 10);
  Run();
  orv::headless::MouseMove(to.X, to.Y);
  Run();
  auto* moving = dynamic_cast<TcxCustomGridMovingObject*>(View->GetController()->DragAndDropObject());
  ASSERT_NE(moving, nullptr);
  ASSERT_NE(moving->GetDragImage(), nullptr);
  EXPECT_EQ(moving->GetDragImage()->GetBoundsRect(),
            (TRect{entryTopLeft.X + to.X - from.X, entryTopLeft.Y + to.Y - from.Y,
                   entryTopLeft.X + to.X - from.X + entry.Width(), entryTopLeft.Y + to.Y - from.Y + entry.Height()}));
  orv::headless::KeyDown(VK_ESCAPE);
  orv::headless::MouseUp(0);
  Run();
  EXPECT_FALSE(Lon->GetVisible());
  View->GetController()->SetCustomization(false);
}

// The customization form's list has no border of its own in the classic looks: a one-pixel
// sunken edge, dark at the top and left and light at the bottom and right, frames its items.
TEST_F(TableViewControllerTest, TheCustomizationFormsListIsFramedByASunkenEdge) {
  Configure();
  Lon->SetVisible(false);
  View->GetController()->SetCustomization(true);
  auto* form = dynamic_cast<TcxGridTableCustomizationForm*>(View->GetController()->GetCustomizationForm());
  ASSERT_NE(form, nullptr);
  form->SetBounds(600, 150, 180, 300);
  Run();
  TWinControl* inner = form->GetItemsListBox()->GetInnerListBox();
  ASSERT_TRUE(inner->HandleAllocated());
  RECT client;
  GetClientRect(inner->GetHandle(), &client);
  EXPECT_EQ(client.Right - client.Left, inner->GetWidth() - 2);
  EXPECT_EQ(client.Bottom - client.Top, inner->GetHeight() - 2);
  const orv::TSurface window = orv::headless::CaptureWindow(inner->GetHandle());
  const int w = window.Width(), h = window.Height();
  ASSERT_GT(w, 2);
  const orv::TPixel shadow = window.Pixel(0, h / 2), light = window.Pixel(w - 1, h / 2);
  EXPECT_EQ(window.Pixel(w / 2, 0), shadow);
  EXPECT_EQ(window.Pixel(w / 2, h - 1), light);
  EXPECT_NE(shadow, light);
  EXPECT_EQ(orv::PixelToColor(shadow) & 0xFFFFFF, std::uint32_t(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(orv::PixelToColor(light) & 0xFFFFFF, std::uint32_t(GetSysColor(COLOR_BTNHIGHLIGHT)));
  View->GetController()->SetCustomization(false);
}

TEST_F(TableViewControllerTest, TheCustomizationFormsListFillsItsPageWhereverTheFormIsPlaced) {
  Configure();
  View->GetController()->SetCustomization(true);
  auto* form = dynamic_cast<TcxGridTableCustomizationForm*>(View->GetController()->GetCustomizationForm());
  ASSERT_NE(form, nullptr);
  for (const TRect& bounds : {TRect{600, 150, 780, 450}, TRect{500, 20, 760, 420}}) {
    form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    Run();
    TcxCustomGridTableItemsListBox* list = form->GetItemsListBox();
    const TRect client = form->GetClientRect();
    const Integer margin = form->GetMargin();
    EXPECT_EQ(form->GetPageControl()->GetBoundsRect(),
              (TRect{margin, margin, client.Right - margin, client.Bottom - margin}));
    EXPECT_EQ(list->GetWidth(), form->GetItemsPage()->GetClientWidth());
    EXPECT_EQ(list->GetHeight(), form->GetItemsPage()->GetClientHeight());
    EXPECT_GT(list->GetHeight(), client.Height() / 2);
    // A press in the middle of the list reaches the list's own window.
    const TPoint centre = list->ClientToScreen(TPoint{list->GetWidth() / 2, list->GetHeight() / 2});
    HWND window = WindowFromPoint(POINT{centre.X, centre.Y});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindControl(window), list->GetInnerListBox());
    // A list made taller by the form is painted anew as a whole.
    EXPECT_NE(GetClassLong(window, GCL_STYLE) & CS_VREDRAW, 0u);
  }
  View->GetController()->SetCustomization(false);
}

TEST_F(TableViewControllerTest, CtrlAndShiftClicksSelectRows) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  ClickAt(RowPoint(1));
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1}));
  ClickAt(RowPoint(3), kCtrl);  // adds
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 3}));
  ClickAt(RowPoint(6), kShift);  // the range from the anchor (row 3), dropping the rest
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{3, 4, 5, 6}));
  ClickAt(RowPoint(0), kCtrl);
  ClickAt(RowPoint(8), kCtrl | kShift);  // Shift+Ctrl adds the range from the anchor (row 0)
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  ExpectGolden("table-controller-selected-rows.png");
  ClickAt(RowPoint(4), kCtrl);  // removes a selected row
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{0, 1, 2, 3, 5, 6, 7, 8}));
  ClickAt(RowPoint(2));  // a plain click leaves only that row
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{2}));
}

// The filter row takes the focus from a press like any row, but the rows selected below it stay
// selected: a plain press does not reduce the selection to the (row-less) focus, and Ctrl does not
// toggle the filter row's focus away.
TEST_F(TableViewControllerTest, APressOnTheFilterRowLeavesTheSelectedRowsSelected) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetFilterRow()->SetVisible(true);
  Run();
  ClickAt(RowPoint(1));
  ClickAt(RowPoint(3), kShift);
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3}));
  const TRect filterRow = Rows()->FilterRowViewInfo()->GetBounds();
  const TPoint inFilterRow{HeaderCentre(City).X, (filterRow.Top + filterRow.Bottom) / 2};
  for (int modifiers : {kNone, kCtrl}) {
    ClickAt(inFilterRow, modifiers);
    EXPECT_NE(dynamic_cast<TcxGridFilterRow*>(Ctrl()->GetFocusedRecord()), nullptr) << modifiers;
    EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3})) << modifiers;
  }
}

// Cell multi-select chooses rows only by plain, Shift and Shift+Ctrl clicks: a Ctrl+click selects
// the clicked row alone instead of adding it, and a right click on the focused cell (to open a
// menu for the selected cells) leaves the selected rows as they are.
TEST_F(TableViewControllerTest, InCellMultiSelectCtrlClickSelectsTheRowAloneAndARightClickKeepsTheSelection) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  ClickAt(RowPoint(1));
  ClickAt(RowPoint(3), kShift);
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3}));
  orv::headless::AdvanceTime(1000);
  MoveTo(RowPoint(3));
  orv::headless::MouseDown(1);
  Run();
  orv::headless::MouseUp(1);
  Run();
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3})) << "right click on the focused cell";
  ClickAt(RowPoint(5), kCtrl);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{5})) << "Ctrl+click";
  ClickAt(RowPoint(7), kCtrl | kShift);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{5, 6, 7})) << "Ctrl+Shift+click keeps nothing before the anchor";
}

// A program walks what the user selected and focused through the controller.
TEST_F(TableViewControllerTest, TheControllerAnswersTheSelectedRecordsAndTheFocusedCell) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetNewItemRow()->SetVisible(true);
  Run();
  TcxGridTableController* ctrl = Ctrl();
  ClickAt(RowPoint(4));
  ClickAt(RowPoint(1), kCtrl);
  // The last click on Г.Долгота's cell of row 6.
  ClickAt(TPoint{HeaderCentre(Lon).X, RowPoint(6).Y}, kCtrl);
  ASSERT_EQ(ctrl->GetSelectedRecordCount(), 3);
  std::vector<Integer> selected;
  for (Integer i = 0; i < ctrl->GetSelectedRecordCount(); ++i) {
    TcxCustomGridRecord* record = ctrl->GetSelectedRecords(i);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->GetSelected());
    selected.push_back(record->GetIndex());
  }
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<Integer>{1, 4, 6}));
  EXPECT_EQ(ctrl->GetSelectedRecords(3), nullptr);

  // The cell clicked last is the focused one: its column's place among the shown columns.
  EXPECT_EQ(ctrl->GetFocusedItem(), Lon);
  EXPECT_EQ(ctrl->GetFocusedItemIndex(), 2);
  orv::headless::PressKey(VK_END);
  Run();
  EXPECT_EQ(ctrl->GetFocusedItemIndex(), 3);
  Lon->SetVisible(false);
  Run();
  EXPECT_EQ(ctrl->GetFocusedItemIndex(), 2) << "Г.Широта moved left";

  EXPECT_FALSE(ctrl->GetNewItemRecordFocused());
  const TRect newRow = ViewInfo()->RowsViewInfo()->NewItemRowViewInfo()->GetBounds();
  ClickAt(TPoint{(newRow.Left + newRow.Right) / 2, (newRow.Top + newRow.Bottom) / 2});
  EXPECT_TRUE(ctrl->GetNewItemRecordFocused());
  orv::headless::PressKey(VK_DOWN);
  Run();
  EXPECT_FALSE(ctrl->GetNewItemRecordFocused());
}

// A press on a selected row waits for the release, and a release over another row leaves the
// selection as it was: a row far off, or the next row just past the border (the mouse moved a
// pixel or two, less than a drag needs), with Ctrl held or without.
TEST_F(TableViewControllerTest, CtrlClickOnASelectedRowUnselectsItOnlyOnReleaseOverIt) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  const auto rowBounds = [&](Integer rowIndex) {
    for (Integer i = 0; i < Rows()->Count(); ++i)
      if (Row(i)->GetGridRecord()->GetIndex() == rowIndex) return Row(i)->GetBounds();
    ADD_FAILURE() << "row " << rowIndex << " not shown";
    return TRect{};
  };
  struct TCase {
    const char* Name;
    Boolean Ctrl;
    Boolean JustPastTheBorder;
  };
  for (const TCase& c : {TCase{"Ctrl, released over a row far off", true, false},
                         TCase{"Ctrl, released just over the next row", true, true},
                         TCase{"plain, released just over the next row", false, true}}) {
    SCOPED_TRACE(c.Name);
    ClickAt(RowPoint(1));
    ClickAt(RowPoint(2), kCtrl);
    ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2}));
    const Integer x = RowPoint(2).X;
    const TPoint press = c.JustPastTheBorder ? TPoint{x, rowBounds(2).Bottom - 1} : RowPoint(2);
    const TPoint release = c.JustPastTheBorder ? TPoint{x, rowBounds(3).Top + 1} : RowPoint(5);
    if (c.JustPastTheBorder) {
      ASSERT_LT(release.Y - press.Y, Mouse->GetDragThreshold()) << "no drag's distance";
    }
    orv::headless::AdvanceTime(1000);
    MoveTo(press);
    if (c.Ctrl) orv::headless::KeyDown(VK_CONTROL);
    orv::headless::MouseDown(0);
    Run();
    EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2})) << "the decision waits for the release";
    MoveTo(release);
    orv::headless::MouseUp(0);
    if (c.Ctrl) orv::headless::KeyUp(VK_CONTROL);
    Run();
    EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2})) << "released over another row";
  }
}

// A press on a selected row is decided at the mouse-up by the keys held at the press: a Ctrl press
// takes the row out of the selection also when Ctrl comes up before the button, and a plain press
// leaves the row alone selected also when Ctrl goes down before the button comes up.
TEST_F(TableViewControllerTest, APressOnASelectedRowIsDecidedByTheKeysHeldAtThePress) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  struct TCase {
    const char* Name;
    Boolean CtrlAtPress;
    std::vector<Integer> Selected;
  };
  for (const TCase& c : {TCase{"Ctrl up before the button", true, {1, 3}}, TCase{"Ctrl down before the button", false, {2}}}) {
    SCOPED_TRACE(c.Name);
    ClickAt(RowPoint(1));
    ClickAt(RowPoint(3), kShift);
    ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3}));
    orv::headless::AdvanceTime(1000);
    MoveTo(RowPoint(2));
    if (c.CtrlAtPress) orv::headless::KeyDown(VK_CONTROL);
    orv::headless::MouseDown(0);
    Run();
    ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3})) << "the decision waits for the release";
    if (c.CtrlAtPress)
      orv::headless::KeyUp(VK_CONTROL);
    else
      orv::headless::KeyDown(VK_CONTROL);
    Run();
    orv::headless::MouseUp(0);
    Run();
    if (!c.CtrlAtPress) orv::headless::KeyUp(VK_CONTROL);
    Run();
    EXPECT_EQ(SelectedRows(), c.Selected);
  }
}

// A click on a town that the program does not let take the focus leaves the focus where it was,
// and with it the selection: a plain click does not reduce it to the focused town, a Ctrl+click
// does not toggle the focused town.
TEST_F(TableViewControllerTest, AClickOnATownThatMayNotTakeTheFocusLeavesTheSelection) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  auto onCanFocus = [](TcxCustomGridTableView*, TcxCustomGridRecord* record, Boolean& allow) {
    allow = record->GetIndex() != 5;
  };
  View->SetOnCanFocusRecord(TcxGridAllowRecordOperationEvent::Callable(onCanFocus));
  Run();
  for (int modifiers : {kNone, kCtrl}) {
    SCOPED_TRACE(modifiers == kCtrl ? "Ctrl+click" : "plain click");
    ClickAt(RowPoint(1));
    ClickAt(RowPoint(3), kShift);
    ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3}));
    ClickAt(RowPoint(5), modifiers);
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
    EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3}));
  }
}

// The second press of a double click is decided at once, not at its release (no drag of the
// selection starts from a double click): a Ctrl+double click on an unselected town selects it with
// the first press and takes it out of the selection again with the second.
TEST_F(TableViewControllerTest, TheSecondPressOfADoubleClickDecidesTheSelectionAtOnce) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  ClickAt(RowPoint(1));
  ClickAt(RowPoint(3), kCtrl);
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 3}));
  orv::headless::AdvanceTime(1000);
  MoveTo(RowPoint(2));
  orv::headless::KeyDown(VK_CONTROL);
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3})) << "the first press";
  orv::headless::MouseDown(0);
  Run();
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 3})) << "the second press";
  orv::headless::MouseUp(0);
  orv::headless::KeyUp(VK_CONTROL);
  Run();
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 3})) << "released";
}

// A click or a key that leaves the focused town the only selected one, as it already was, changes
// no selection: the program's selection handler hears nothing.
TEST_F(TableViewControllerTest, SelectingTheTownAlreadySelectedAloneReportsNoSelectionChange) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  ClickAt(RowPoint(2));
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{2}));
  Integer changes = 0;
  auto onSelection = [&](TcxCustomGridTableView*) { ++changes; };
  View->SetOnSelectionChanged(TcxGridCustomTableViewEvent::Callable(onSelection));
  ClickAt(RowPoint(2));
  EXPECT_EQ(changes, 0) << "a click";
  orv::headless::PressKey(VK_SPACE);
  Run();
  EXPECT_EQ(changes, 0) << "Space";
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{2}));
}

struct TPressErrorLog {
  std::vector<AnsiString> Texts;
  void Handle(TObject*, Exception& e) { Texts.push_back(e.GetMessage()); }
};

// A press whose focusing fails in the program's own handler (the town took the focus before the
// handler failed) still selects that town, as the press would have, before the error is shown.
TEST_F(TableViewControllerTest, APressWhoseFocusHandlerFailsStillSelectsThePressedTown) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetPullFocusing(true);
  Run();
  ClickAt(RowPoint(1));
  ClickAt(RowPoint(3), kShift);
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2, 3}));
  TPressErrorLog errors;
  Application->SetOnException(TExceptionEvent(&errors, &TPressErrorLog::Handle));
  orv::TScopeExit restore{[] { Application->SetOnException(TExceptionEvent()); }};
  auto onFocus = [](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord* focused, Boolean) {
    if (focused && focused->GetIndex() == 5) throw Exception("Город недоступен"_a);
  };
  View->SetOnFocusedRecordChanged(TcxGridFocusedRecordChangedEvent::Callable(onFocus));
  orv::headless::AdvanceTime(1000);
  MoveTo(RowPoint(5));
  orv::headless::MouseDown(0);
  Run();
  ASSERT_EQ(errors.Texts, (std::vector<AnsiString>{"Город недоступен"_a}));
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 5);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{5}));
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{5}));
}

// A Ctrl+click that unselects the anchor's row leaves no anchor: a Shift+click on that row (still
// the focused one) or Shift+Space then has no range to select and changes nothing; a Shift+click
// on another row starts the range there.
TEST_F(TableViewControllerTest, WithTheAnchorsRowUnselectedShiftOnTheFocusedRowChangesNothing) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  ClickAt(RowPoint(1));
  ClickAt(RowPoint(3), kShift);
  ClickAt(RowPoint(3), kCtrl);
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2}));
  ASSERT_FALSE(DC()->IsSelectionAnchorSet());
  ClickAt(RowPoint(3), kShift);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2})) << "Shift+click on the focused row";
  orv::headless::PressKey(VK_SPACE, true, false);
  Run();
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1, 2})) << "Shift+Space";
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
  ClickAt(RowPoint(5), kShift);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{5})) << "Shift+click on another row";
}

TEST_F(TableViewControllerTest, KeysMoveTheFocusAndTheSelection) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  ClickAt(RowPoint(1));
  struct TStep {
    Word Key;
    int Modifiers;
    Integer Focused;
    std::vector<Integer> Selected;
  };
  const TStep steps[] = {
      {VK_DOWN, kShift, 2, {1, 2}},       {VK_DOWN, kShift, 3, {1, 2, 3}}, {VK_DOWN, kCtrl, 4, {1, 2, 3}},
      {VK_SPACE, kCtrl, 4, {1, 2, 3, 4}}, {VK_UP, kNone, 3, {3}},
  };
  for (const TStep& step : steps) {
    orv::headless::PressKey(step.Key, step.Modifiers & kShift, step.Modifiers & kCtrl);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), step.Focused) << step.Key;
    EXPECT_EQ(SelectedRows(), step.Selected) << step.Key;
  }
}

// Page Up and Page Down take part in the selection also where they move nothing: at the first or
// the last town, Ctrl having moved the focus there with the selection kept, a page key leaves the
// focused town alone selected, with Shift too (the range from the anchor the Ctrl key moved).
TEST_F(TableViewControllerTest, APageKeyAtTheEdgeOfTheTownsSelectsTheFocusedTownAlone) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  struct TCase {
    Word Edge, Page;
    Boolean Shift;
    Integer Focused;
  };
  for (const TCase& c : {TCase{VK_END, VK_NEXT, false, 9}, TCase{VK_END, VK_NEXT, true, 9},
                         TCase{VK_HOME, VK_PRIOR, false, 0}, TCase{VK_HOME, VK_PRIOR, true, 0}}) {
    SCOPED_TRACE(testing::Message() << "page key " << c.Page << (c.Shift ? " with Shift" : ""));
    ClickAt(RowPoint(3));
    ClickAt(RowPoint(5), kShift);
    orv::headless::PressKey(c.Edge, false, true);
    Run();
    ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), c.Focused);
    ASSERT_EQ(SelectedRows(), (std::vector<Integer>{3, 4, 5})) << "Ctrl keeps the selection";
    orv::headless::PressKey(c.Page, c.Shift, false);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), c.Focused);
    EXPECT_EQ(SelectedRows(), (std::vector<Integer>{c.Focused}));
  }
}

// The table pages by the rows it shows less one, so that the last row of a page stays in view on
// the next; back up, the new page ends at the old top row. Page Down and Page Up step so, and so
// does a click on the vertical scroll bar's track.
TEST_F(TableViewControllerTest, PagesStepByTheShownRowsLessOneSoThatARowOfTheLastPageStaysInView) {
  Configure(true);
  FillTowns(100);
  Run();
  const Integer page = Ctrl()->GetVisibleRecordCount();
  ASSERT_GT(page, 3);
  ClickAt(RowPoint(0));
  struct TStep {
    Word Key;
    Integer Focused, Top;
  };
  const TStep steps[] = {
      {VK_NEXT, page - 1, 0},                     // the page's last row first
      {VK_NEXT, 2 * page - 2, page - 1},          // then a page on: the old last row on top
      {VK_NEXT, 3 * page - 3, 2 * page - 2},
      {VK_PRIOR, 2 * page - 2, 2 * page - 2},     // the page's top row first
      {VK_PRIOR, page - 1, page - 1},             // then the page that ends at the old top row
  };
  for (const TStep& step : steps) {
    orv::headless::PressKey(step.Key);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), step.Focused) << step.Key;
    EXPECT_EQ(Ctrl()->GetTopRecordIndex(), step.Top) << step.Key;
  }

  // A click on the bar's track under its thumb: a page on, the same way.
  TcxControlScrollBar* bar = View->GetSite()->GetVScrollBar();
  ASSERT_TRUE(bar->GetVisible());
  const Integer top = Ctrl()->GetTopRecordIndex();
  const TPoint track = bar->ClientToScreen(TPoint{bar->GetWidth() / 2, bar->GetHeight() - bar->GetWidth() - 3});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(track.X, track.Y);
  Run();
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), top + page - 1);
}

// Hiding the column where a range of selected columns starts moves the start to the focused
// column: Shift with an arrow then selects from there, not from the first column.
TEST_F(TableViewControllerTest, HidingTheCellSelectionAnchorsColumnMovesTheAnchorToTheFocusedColumn) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  ClickAt(TPoint{HeaderCentre(City).X, RowPoint(2).Y});
  ClickAt(TPoint{HeaderCentre(Lon).X, RowPoint(2).Y}, kShift);
  ASSERT_EQ(Ctrl()->GetFocusedColumn(), Lon);
  ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 2);
  City->SetVisible(false);
  Run();
  EXPECT_EQ(Ctrl()->GetCellSelectionAnchor(), Lon);
  ClickAt(TPoint{HeaderCentre(Lat).X, RowPoint(2).Y}, kShift);
  ASSERT_EQ(Ctrl()->GetFocusedColumn(), Lat);
  EXPECT_FALSE(Country->GetSelected());
  EXPECT_TRUE(Lon->GetSelected());
  EXPECT_TRUE(Lat->GetSelected());
}

// A selected column that the program frees leaves the selected columns: nothing is left to
// deselect when the selection is cleared afterwards.
TEST_F(TableViewControllerTest, AFreedSelectedColumnLeavesTheColumnSelection) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  ClickAt(TPoint{HeaderCentre(City).X, RowPoint(2).Y});
  orv::headless::PressKey('A', false, true);
  Run();
  ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 4);
  Ctrl()->SetCellSelectionAnchor(Lat);
  FreeAndNil(Lat);
  Run();
  ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 3);
  EXPECT_EQ(Ctrl()->GetCellSelectionAnchor(), Ctrl()->GetFocusedColumn());
  Ctrl()->ClearSelection();
  Run();
  EXPECT_EQ(Ctrl()->GetSelectedColumnCount(), 0);
  for (TcxGridColumn* column : {Country, City, Lon}) EXPECT_FALSE(column->GetSelected());
}

// With cell multi-select, Ctrl+A selects every record and every column, and Ctrl+C then copies
// every column of every record; clearing the selection clears both.
TEST_F(TableViewControllerTest, CtrlASelectsEveryRecordAndEveryColumnOfACellMultiSelectView) {
  Configure(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  ClickAt(TPoint{HeaderCentre(City).X, RowPoint(2).Y});
  ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 1);
  orv::headless::PressKey('A', false, true);
  Run();
  EXPECT_EQ(DC()->GetSelectedCount(), kFixtureTownCount);
  ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 4);
  for (TcxGridColumn* column : {Country, City, Lon, Lat}) EXPECT_TRUE(column->GetSelected());

  orv::headless::PressKey('C', false, true);
  Run();
  const std::string copied = orv::headless::DesktopClipboard();
  std::vector<std::string> lines;
  for (std::size_t from = 0;;) {
    const std::size_t end = copied.find("\r\n", from);
    lines.push_back(copied.substr(from, end - from));
    if (end == std::string::npos) break;
    from = end + 2;
  }
  ASSERT_EQ(lines.size(), std::size_t(kFixtureTownCount) + 1);
  EXPECT_EQ(lines[0], "Страна\tГород\tГ.Долгота\tГ.Широта");
  EXPECT_EQ(lines[1], "Россия\tМосква\t37в37\t55с45");
  for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;

  // A program clearing the selection clears the columns' too.
  Ctrl()->ClearSelection();
  Run();
  EXPECT_EQ(DC()->GetSelectedCount(), 0);
  EXPECT_EQ(Ctrl()->GetSelectedColumnCount(), 0);
  for (TcxGridColumn* column : {Country, City, Lon, Lat}) EXPECT_FALSE(column->GetSelected());
}

// The view is told of every change of the selected columns, their clearing too: a handler that
// shows what is selected reads the columns as they are after the change.
TEST_F(TableViewControllerTest, ClearingTheSelectedColumnsTellsTheViewOfTheSelectionChange) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  std::vector<Integer> columnCounts;
  auto onSelection = [&](TcxCustomGridTableView*) { columnCounts.push_back(Ctrl()->GetSelectedColumnCount()); };
  View->SetOnSelectionChanged(TcxGridCustomTableViewEvent::Callable(onSelection));
  ClickAt(TPoint{HeaderCentre(City).X, RowPoint(2).Y});
  orv::headless::PressKey(VK_RIGHT, true);
  Run();
  ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 2);
  ASSERT_FALSE(columnCounts.empty());
  EXPECT_EQ(columnCounts.back(), 2);
  columnCounts.clear();
  Ctrl()->ClearColumnSelection();
  Run();
  EXPECT_EQ(Ctrl()->GetSelectedColumnCount(), 0);
  EXPECT_EQ(columnCounts, std::vector<Integer>{0});
  // Nothing left to clear: nothing to tell.
  Ctrl()->ClearColumnSelection();
  Run();
  EXPECT_EQ(columnCounts, std::vector<Integer>{0});
}

TEST_F(TableViewControllerTest, QuickCustomizationPopupHidesAndShowsAColumnWithItsRussianHint) {
  Configure(true);
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  cxSetResourceString(&scxGridColumnsQuickCustomizationHint, "Управление видимостью столбцов"_a);
  Run();
  TcxCustomGridIndicatorItemViewInfo* header = Indicator()->Item(0);
  const TRect b = header->GetBounds();
  const TPoint centre{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  orv::headless::AdvanceTime(1000);
  MoveTo(centre);
  orv::headless::AdvanceTime(1000);
  Run();
  TcxCustomGridController* controller = View->GetController();
  ASSERT_NE(controller->GetHintWindow(), nullptr);
  EXPECT_EQ(controller->GetHintWindow()->GetCaption(), "Управление видимостью столбцов"_a);

  std::vector<TcxGridColumn*> moved;
  auto onPos = [&](TcxGridTableView*, TcxGridColumn* column) { moved.push_back(column); };
  View->SetOnColumnPosChanged(TcxGridColumnEvent::Callable(onPos));
  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  ASSERT_TRUE(popup->IsVisible());
  TcxCheckListBox* list = popup->GetCheckListBox();
  ASSERT_EQ(list->GetItems()->GetCount(), 4);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(list->GetItems()->GetItem(i)->GetState(), cbsChecked) << i;
  EXPECT_EQ(list->GetItems()->GetItem(1)->GetText(), "Город"_a);

  // A click on the check box of the second entry hides the column at once.
  TcxCustomInnerCheckListBox* inner = list->GetInnerCheckListBox();
  const TRect check = inner->GetCheckRect(inner->ItemRect(1), false);
  const TPoint checkPoint = inner->ClientToScreen(TPoint{(check.Left + check.Right) / 2, (check.Top + check.Bottom) / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(checkPoint.X, checkPoint.Y);
  orv::headless::Click(checkPoint.X, checkPoint.Y);
  Run();
  EXPECT_FALSE(City->GetVisible());
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Страна"_a, "Г.Долгота"_a, "Г.Широта"_a}));
  EXPECT_EQ(moved, std::vector<TcxGridColumn*>{City}) << "hiding tells OnColumnPosChanged";
  ASSERT_TRUE(popup->IsVisible()) << "the popup stays open";
  EXPECT_EQ(list->GetItems()->GetItem(1)->GetState(), cbsUnchecked);
  const orv::TImageCheck shot = orv::MatchGoldenImage(orv::headless::CaptureScreen(),
                                                      ControllerGoldenPath("table-controller-quick-customization.png"));
  EXPECT_TRUE(shot) << shot.Message;

  // Checked again, it comes back in its old position.
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(checkPoint.X, checkPoint.Y);
  Run();
  EXPECT_TRUE(City->GetVisible());
  EXPECT_EQ(City->GetVisibleIndex(), 1);
  EXPECT_EQ(moved, (std::vector<TcxGridColumn*>{City, City}));
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(popup->IsVisible());
}

// A click on a cell tells the view's OnCellClick, the first click that focuses the cell and a
// click on the cell already focused alike; a handler that answers handled keeps the editor shut.
TEST_F(TableViewControllerTest, AClickOnACellFiresOnCellClick) {
  Configure();
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsData()->SetEditing(true);
  View->GetOptionsBehavior()->SetImmediateEditor(false);
  std::vector<TcxCustomGridTableItem*> clicked;
  Boolean answer = false;
  auto onClick = [&](TcxCustomGridTableView*, TcxGridTableDataCellViewInfo* cell, TMouseButton, TShiftState,
                     Boolean& handled) {
    clicked.push_back(cell->GetItem());
    handled = answer;
  };
  View->SetOnCellClick(TcxGridCellClickEvent::Callable(onClick));
  Run();
  const TPoint cityOfRow2{HeaderCentre(City).X, RowPoint(2).Y};
  ClickAt(cityOfRow2);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  EXPECT_EQ(Ctrl()->GetFocusedItem(), City);
  EXPECT_EQ(clicked, (std::vector<TcxCustomGridTableItem*>{City}));
  answer = true;
  ClickAt(cityOfRow2);
  orv::headless::AdvanceTime(1000);
  Run();
  EXPECT_EQ(clicked, (std::vector<TcxCustomGridTableItem*>{City, City}));
  EXPECT_FALSE(Ctrl()->IsEditing()) << "a handled click opens no editor";
}

// OnCellClick tells of a press and a release on the same cell: a press that goes up elsewhere
// clicks nothing, and neither does a later release on that cell of a press that began outside it.
TEST_F(TableViewControllerTest, OnlyAPressAndAReleaseOnTheSameCellClickIt) {
  Configure();
  View->GetOptionsSelection()->SetCellSelect(true);
  std::vector<TcxCustomGridTableItem*> clicked;
  auto onClick = [&](TcxCustomGridTableView*, TcxGridTableDataCellViewInfo* cell, TMouseButton, TShiftState,
                     Boolean&) { clicked.push_back(cell->GetItem()); };
  View->SetOnCellClick(TcxGridCellClickEvent::Callable(onClick));
  Run();
  const TPoint cell{HeaderCentre(City).X, RowPoint(2).Y};
  const TPoint belowTheRows{HeaderCentre(City).X, View->GetSite()->GetClientRect().Bottom - 3};
  ASSERT_EQ(ViewInfo()->GetHitTest(belowTheRows)->GetHitTestCode(), htNone);
  DragFromTo(cell, belowTheRows);
  EXPECT_TRUE(clicked.empty());
  DragFromTo(belowTheRows, cell);
  EXPECT_TRUE(clicked.empty());
  ClickAt(cell);
  EXPECT_EQ(clicked, (std::vector<TcxCustomGridTableItem*>{City}));
}

// The quick customization list names each column by its caption, as its header does, also when
// the column has another caption for the filter texts.
TEST_F(TableViewControllerTest, QuickCustomizationListsTheColumnsByTheirCaptions) {
  Configure(true);
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  City->SetAlternateCaption("Населённый пункт"_a);
  Run();
  const TRect b = Indicator()->Item(0)->GetBounds();
  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  ClickAt(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  ASSERT_TRUE(popup->IsVisible());
  TcxCheckListBox* list = popup->GetCheckListBox();
  std::vector<AnsiString> texts;
  for (Integer i = 0; i < list->GetItems()->GetCount(); ++i) texts.push_back(list->GetItems()->GetItem(i)->GetText());
  EXPECT_EQ(texts, (std::vector<AnsiString>{"Страна"_a, "Город"_a, "Г.Долгота"_a, "Г.Широта"_a}));
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// A quick customization list of more entries than its maximum drop-down count shows exactly that
// many rows, with a vertical scroll bar for the rest.
TEST_F(TableViewControllerTest, AQuickCustomizationListShowsItsMaximumDropDownCountOfRows) {
  Configure(true);
  View->BeginUpdate();  // the columns join the view as one change, laid out once
  for (Integer i = 1; i <= 16; ++i) AddColumn("Столбец "_a + IntToStr(i), 30);
  View->EndUpdate();
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  View->GetOptionsCustomize()->SetColumnsQuickCustomizationMaxDropDownCount(5);
  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  orv::SystemSettings().WorkArea = TRect{0, 0, 760, 1200};
  Run();
  const TRect b = Indicator()->Item(0)->GetBounds();
  ClickAt(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  ASSERT_TRUE(popup->IsVisible());
  TcxCustomInnerCheckListBox* inner = popup->GetCheckListBox()->GetInnerCheckListBox();
  ASSERT_EQ(popup->GetCheckListBox()->GetItems()->GetCount(), 20);
  EXPECT_LT(popup->GetColumnCount(), 2);
  EXPECT_EQ(inner->GetClientHeight(), 5 * inner->ItemRect(0).Height());
  EXPECT_NE(GetWindowLong(inner->GetHandle(), GWL_STYLE) & WS_VSCROLL, 0);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// A view with more columns than the quick customization list can show between its place and the
// bottom of the work area shows the list in several columns, the popup within the work area; with
// room enough it is one column again.
TEST_F(TableViewControllerTest, AQuickCustomizationListTallerThanTheWorkAreaShowsInSeveralColumns) {
  Configure(true);
  View->BeginUpdate();  // the columns join the view as one change, laid out once
  for (Integer i = 1; i <= 36; ++i) AddColumn("Столбец "_a + IntToStr(i), 30);
  View->EndUpdate();
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  const auto openByClick = [&] {
    const TRect b = Indicator()->Item(0)->GetBounds();
    ClickAt(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  };
  const TRect workArea{0, 0, 760, 300};
  orv::SystemSettings().WorkArea = workArea;
  Run();
  openByClick();
  ASSERT_TRUE(popup->IsVisible());
  ASSERT_EQ(popup->GetCheckListBox()->GetItems()->GetCount(), 40);
  EXPECT_GE(popup->GetColumnCount(), 2);
  const TRect bounds = popup->GetBoundsRect();
  EXPECT_GE(bounds.Top, workArea.Top);
  EXPECT_LE(bounds.Bottom, workArea.Bottom);
  EXPECT_LE(bounds.Right, workArea.Right);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(popup->IsVisible());

  orv::SystemSettings().WorkArea = TRect{0, 0, 760, 1200};
  openByClick();
  ASSERT_TRUE(popup->IsVisible());
  EXPECT_LT(popup->GetColumnCount(), 2) << "room enough for one column";
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// A list in several columns whose rows hold every entry shows them all side by side, with no
// scroll bar hiding the last rows of its columns.
TEST_F(TableViewControllerTest, AQuickCustomizationListInSeveralColumnsShowsEveryEntryThatItsRowsHold) {
  Configure(true);
  View->BeginUpdate();  // the columns join the view as one change, laid out once
  for (Integer i = 1; i <= 36; ++i) AddColumn("Столбец "_a + IntToStr(i), 30);
  View->EndUpdate();
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  orv::SystemSettings().WorkArea = TRect{0, 0, 760, 300};
  Run();
  const TRect b = Indicator()->Item(0)->GetBounds();
  ClickAt(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  ASSERT_TRUE(popup->IsVisible());
  TcxCustomInnerCheckListBox* inner = popup->GetCheckListBox()->GetInnerCheckListBox();
  const Integer count = popup->GetCheckListBox()->GetItems()->GetCount();
  ASSERT_EQ(count, 40);
  ASSERT_EQ(popup->GetColumnCount(), 2);
  const Integer rows = (count + 1) / 2;
  EXPECT_EQ(inner->GetClientHeight(), rows * inner->GetItemHeight());
  EXPECT_EQ(GetWindowLong(inner->GetHandle(), GWL_STYLE) & WS_HSCROLL, 0);
  const TRect client = inner->GetClientRect();
  for (Integer i = 0; i < count; ++i) {
    const TRect r = inner->ItemRect(i);
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom) << i;
  }
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// The list's window is made anew when it goes to several columns: its rows keep the height the
// list measured for them, the height the popup was sized by.
TEST_F(TableViewControllerTest, AQuickCustomizationListInSeveralColumnsKeepsTheHeightOfItsRows) {
  Configure(true);
  View->BeginUpdate();  // the columns join the view as one change, laid out once
  for (Integer i = 1; i <= 36; ++i) AddColumn("Столбец "_a + IntToStr(i), 30);
  View->EndUpdate();
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  TcxCustomInnerCheckListBox* inner = popup->GetCheckListBox()->GetInnerCheckListBox();
  const auto rowHeightInWorkArea = [&](const TRect& workArea, Integer& columns) {
    orv::SystemSettings().WorkArea = workArea;
    Run();
    const TRect b = Indicator()->Item(0)->GetBounds();
    ClickAt(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    EXPECT_TRUE(popup->IsVisible());
    columns = popup->GetColumnCount();
    const Integer height = inner->ItemRect(1).Top - inner->ItemRect(0).Top;
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    return height;
  };
  Integer columns = 0;
  const Integer oneColumnRow = rowHeightInWorkArea(TRect{0, 0, 760, 1200}, columns);
  ASSERT_LT(columns, 2);
  const Integer severalColumnsRow = rowHeightInWorkArea(TRect{0, 0, 760, 300}, columns);
  ASSERT_GE(columns, 2);
  EXPECT_EQ(severalColumnsRow, oneColumnRow);
  EXPECT_EQ(severalColumnsRow, inner->GetItemHeight());
}

// A list whose columns would not fit beside each other either gets the columns that do, at the
// height that fits: the popup stays within the work area.
TEST_F(TableViewControllerTest, AQuickCustomizationListTooWideForTheWorkAreaKeepsTheHeightThatFits) {
  Configure(true);
  View->BeginUpdate();  // the columns join the view as one change, laid out once
  for (Integer i = 1; i <= 96; ++i) AddColumn("Столбец "_a + IntToStr(i), 30);
  View->EndUpdate();
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  const TRect workArea{0, 0, 300, 300};
  orv::SystemSettings().WorkArea = workArea;
  Run();
  const TRect b = Indicator()->Item(0)->GetBounds();
  ClickAt(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  ASSERT_TRUE(popup->IsVisible());
  ASSERT_EQ(popup->GetCheckListBox()->GetItems()->GetCount(), 100);
  EXPECT_GE(popup->GetColumnCount(), 2);
  const TRect bounds = popup->GetBoundsRect();
  EXPECT_GE(bounds.Top, workArea.Top);
  EXPECT_LE(bounds.Bottom, workArea.Bottom);
  EXPECT_LE(bounds.Right, workArea.Right);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

TEST_F(TableViewControllerTest, AnEntryDraggedByTheMouseInTheQuickCustomizationListMovesItsColumn) {
  Configure(true);
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  Run();
  std::vector<TcxGridColumn*> moved;
  auto onPos = [&](TcxGridTableView*, TcxGridColumn* column) { moved.push_back(column); };
  View->SetOnColumnPosChanged(TcxGridColumnEvent::Callable(onPos));
  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);
  const TRect b = Indicator()->Item(0)->GetBounds();
  ClickAt(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  ASSERT_TRUE(popup->IsVisible());
  TcxCheckListBox* list = popup->GetCheckListBox();
  TcxCustomInnerCheckListBox* inner = list->GetInnerCheckListBox();
  ASSERT_EQ(list->GetItems()->GetCount(), 4);
  // A point on an entry's text, right of its check box.
  auto entryPoint = [&](Integer index, Integer dy) {
    const TRect r = inner->ItemRect(index);
    return inner->ClientToScreen(TPoint{(r.Left + r.Right) / 2 + 10, (r.Top + r.Bottom) / 2 + dy});
  };
  // Pressed on "Г.Широта" and dragged, in steps and past the threshold, onto the upper half of
  // the first entry; twice, as the list's drag mode must outlive each press.
  auto dragEntry = [&](Integer from, Integer to) {
    const TPoint start = entryPoint(from, 0);
    const TPoint end = entryPoint(to, -3);
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(start.X, start.Y);
    Run();
    orv::headless::MouseDown(0);
    Run();
    for (int i = 1; i <= 4; ++i) {
      orv::headless::MouseMove(start.X + (end.X - start.X) * i / 4, start.Y + (end.Y - start.Y) * i / 4);
      Run();
    }
    EXPECT_EQ(popup->GetDropTargetIndex(), to) << "the arrows mark the gap above the entry";
    orv::headless::MouseUp(0);
    Run();
    EXPECT_EQ(popup->GetDropTargetIndex(), -1);
  };
  dragEntry(3, 0);
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Г.Широта"_a, "Страна"_a, "Город"_a, "Г.Долгота"_a}));
  EXPECT_EQ(list->GetItems()->GetItem(0)->GetText(), "Г.Широта"_a) << "the list follows the new order";
  EXPECT_EQ(inner->GetDragMode(), dmAutomatic);
  dragEntry(3, 1);
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Г.Широта"_a, "Г.Долгота"_a, "Страна"_a, "Город"_a}));
  EXPECT_EQ(moved, (std::vector<TcxGridColumn*>{Lat, Lon})) << "each move tells OnColumnPosChanged";
  ASSERT_TRUE(popup->IsVisible()) << "the popup stays open";
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(list->GetItems()->GetItem(i)->GetState(), cbsChecked) << i;
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

TEST_F(TableViewControllerTest, QuickCustomizationLeavesOutItemsHiddenFromCustomizationAndReorders) {
  Configure(true);
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  Lat->SetVisibleForCustomization(false);
  Run();
  auto* popup = static_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  popup->FillItems();
  TcxCheckListBox* list = popup->GetCheckListBox();
  ASSERT_EQ(list->GetItems()->GetCount(), 3);
  EXPECT_TRUE(popup->AllowsReordering());
  list->SetSelected(0, true);
  popup->DropSelectedAt(3);
  // Moving the first entry below the last one puts the column after the last listed column (the
  // column left out of the list keeps its place).
  EXPECT_EQ(Country->GetIndex(), 2);
  EXPECT_EQ(VisibleCaptions(), (std::vector<AnsiString>{"Город"_a, "Г.Долгота"_a, "Страна"_a, "Г.Широта"_a}));
  View->GetOptionsCustomize()->SetColumnsQuickCustomizationReordering(qcrDisabled);
  EXPECT_FALSE(popup->AllowsReordering());
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

TEST_F(TableViewControllerTest, TheFocusedColumnIsScrolledIntoViewAndItsEditorOpensThere) {
  Configure();
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsData()->SetEditing(true);
  View->GetOptionsBehavior()->SetFocusCellOnTab(true);
  Grid->SetBounds(0, 0, 250, 230);  // 350 pixels of columns in 250
  Run();
  View->GetSite()->SetFocus();
  Ctrl()->GoToFirst();
  Country->SetFocused(true);
  Run();
  TRect client;
  ViewInfo()->GetClientBounds(client);
  auto inView = [&](TcxGridColumn* column) {
    const TRect header = HeaderBounds(column);
    return header.Left >= client.Left && header.Right <= client.Right;
  };
  ASSERT_FALSE(inView(Lat));
  // Right walks the cells; each focused column comes into view.
  for (TcxGridColumn* column : {City, Lon, Lat}) {
    orv::headless::PressKey(VK_RIGHT);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedItem(), column);
    EXPECT_TRUE(inView(column)) << column->GetCaption().c_str();
  }
  EXPECT_GT(Ctrl()->GetLeftPos(), 0);
  // The editor opens over the cell, which is wholly on screen now.
  TcxGridEditingController* editing = Ctrl()->GetEditingController();
  orv::headless::PressKey(VK_F2);
  Run();
  ASSERT_TRUE(editing->IsEditing());
  EXPECT_LE(editing->GetEdit()->GetBoundsRect().Right, client.Right);
  // Shift+Tab from the editor goes back cell by cell; the first column is shown again.
  for (TcxGridColumn* column : {Lon, City, Country}) {
    orv::headless::PressKey(VK_TAB, true);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedItem(), column);
    EXPECT_TRUE(inView(column)) << column->GetCaption().c_str();
  }
  EXPECT_EQ(Ctrl()->GetLeftPos(), 0);
  // Focusing the focused item again scrolls it back after the columns were moved away.
  Ctrl()->SetLeftPos(100);
  Run();
  ASSERT_FALSE(inView(Country));
  Ctrl()->SetFocusedItem(Country);
  Run();
  EXPECT_EQ(Ctrl()->GetLeftPos(), 0);
}

// A column at least as wide as the view cannot be shown whole: focusing it brings its left edge to
// the data area's left edge, whichever side it lay on.
TEST_F(TableViewControllerTest, AFocusedColumnWiderThanTheViewIsShownFromItsLeftEdge) {
  Configure();
  View->GetOptionsSelection()->SetCellSelect(true);
  Country->SetWidth(300);
  City->SetWidth(300);
  Grid->SetBounds(0, 0, 250, 230);
  Run();
  View->GetSite()->SetFocus();
  Ctrl()->GoToFirst();
  Country->SetFocused(true);
  Run();
  TRect client;
  ViewInfo()->GetClientBounds(client);
  ASSERT_LT(client.Width(), 300);
  ASSERT_EQ(Ctrl()->GetLeftPos(), 0);
  // Right: the next wide column lay wholly beyond the right edge.
  orv::headless::PressKey(VK_RIGHT);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedItem(), City);
  EXPECT_EQ(HeaderBounds(City).Left, client.Left);
  EXPECT_EQ(Ctrl()->GetLeftPos(), 300);
  // Left: back to the first one, which lay wholly beyond the left edge.
  orv::headless::PressKey(VK_LEFT);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedItem(), Country);
  EXPECT_EQ(HeaderBounds(Country).Left, client.Left);
  EXPECT_EQ(Ctrl()->GetLeftPos(), 0);
  // A narrow column after them still comes in at the right edge.
  orv::headless::PressKey(VK_END);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedItem(), Lat);
  EXPECT_EQ(HeaderBounds(Lat).Right, client.Right);
}

TEST_F(TableViewControllerTest, ALayoutBringsTheHorizontalPositionBackWithinTheColumns) {
  Configure();
  Grid->SetBounds(0, 0, 250, 230);  // 350 pixels of columns in 250
  Run();
  std::vector<Integer> positions;
  auto onLeftPos = [&](TObject*) { positions.push_back(Ctrl()->GetLeftPos()); };
  View->SetOnLeftPosChanged(TNotifyEvent::Callable(onLeftPos));
  Ctrl()->SetLeftPos(1000);
  Run();
  const Integer scrolled = Ctrl()->GetLeftPos();
  ASSERT_GT(scrolled, 0);
  ASSERT_EQ(positions, std::vector<Integer>{scrolled});
  // Wider: the last column's right edge meets the client's right edge, no empty strip after it.
  Grid->SetBounds(0, 0, 300, 230);
  Run();
  TRect client;
  ViewInfo()->GetClientBounds(client);
  EXPECT_EQ(Ctrl()->GetLeftPos(), scrolled - 50);
  EXPECT_EQ(HeaderBounds(Lat).Right, client.Right);
  EXPECT_EQ(positions, (std::vector<Integer>{scrolled, scrolled - 50}));
  // Wide enough for every column: back to the start.
  Grid->SetBounds(0, 0, 400, 230);
  Run();
  EXPECT_EQ(Ctrl()->GetLeftPos(), 0);
  EXPECT_EQ(HeaderBounds(Country).Left, client.Left);
  // A layout that changes nothing leaves the position and tells nobody.
  positions.clear();
  View->LayoutChanged(true);
  Run();
  EXPECT_TRUE(positions.empty());
}

TEST_F(TableViewControllerTest, TabPastTheNewItemRowsLastCellPostsTheRecordAndStartsTheNextOne) {
  // The post makes the view's records again, the new-item record too: its pinned row, laid out
  // for the old one, must not outlive it.
  Configure();
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsData()->SetEditing(true);
  View->GetOptionsData()->SetInserting(true);
  View->GetOptionsBehavior()->SetFocusCellOnTab(true);
  View->GetOptionsBehavior()->SetFocusCellOnCycle(true);
  View->GetNewItemRow()->SetVisible(true);
  Lon->SetVisible(false);
  Lat->SetVisible(false);
  Run();
  TcxCustomDataController* dc = DC();
  const Integer count = dc->GetRecordCount();
  View->GetSite()->SetFocus();
  View->GetViewData()->GetNewItemRecord()->SetFocused(true);
  City->SetFocused(true);
  Run();
  ASSERT_TRUE(dc->GetNewItemRowFocused());
  orv::headless::PressKey(VK_F2);
  Run();
  ASSERT_TRUE(Ctrl()->IsEditing());
  orv::headless::TypeUtf8("Лима");
  Run();
  orv::headless::PressKey(VK_TAB);
  Run();
  EXPECT_FALSE(dc->IsEditing());
  EXPECT_EQ(dc->GetRecordCount(), count + 1);
  EXPECT_EQ(dc->GetValue(count, City->GetIndex()).AsString(), "Лима"_a);
  EXPECT_TRUE(dc->GetNewItemRowFocused());
  EXPECT_EQ(Ctrl()->GetFocusedItem(), Country);
}

// A click on a town while the new-item row has the focus moves the focus to that town, and what
// is typed then changes that town, not a new one.
TEST_F(TableViewControllerTest, AClickOnATownFromTheNewItemRowEditsThatTown) {
  Configure();
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsData()->SetEditing(true);
  View->GetOptionsData()->SetInserting(true);
  View->GetNewItemRow()->SetVisible(true);
  Run();
  TcxCustomDataController* dc = DC();
  const Integer count = dc->GetRecordCount();
  const TRect newRow = ViewInfo()->RowsViewInfo()->NewItemRowViewInfo()->GetBounds();
  ClickAt(TPoint{(newRow.Left + newRow.Right) / 2, (newRow.Top + newRow.Bottom) / 2});
  ASSERT_TRUE(Ctrl()->GetNewItemRecordFocused());
  ClickAt(TPoint{HeaderCentre(City).X, RowPoint(3).Y});
  EXPECT_FALSE(Ctrl()->GetNewItemRecordFocused());
  ASSERT_EQ(dc->GetFocusedRowIndex(), 3);
  const Integer record = dc->GetFocusedRecordIndex();
  orv::headless::PressKey(VK_F2);
  Run();
  orv::headless::TypeUtf8("Лима");
  Run();
  orv::headless::PressKey(VK_RETURN);
  Run();
  orv::headless::PressKey(VK_DOWN);  // leaving the town posts it
  Run();
  EXPECT_FALSE(dc->IsEditing());
  EXPECT_EQ(dc->GetRecordCount(), count);
  EXPECT_EQ(dc->GetValue(record, City->GetIndex()).AsString(), "Лима"_a);
}


// With cell multi-select, Shift with Right or Left widens the column selection from the anchor to
// the newly focused column; Right alone reduces it to the focused column; Shift+End reaches the
// last column.
TEST_F(TableViewControllerTest, ShiftWithArrowKeysSelectsTheColumnsFromTheAnchorInCellMultiSelect) {
  Configure(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  ClickAt(TPoint{HeaderCentre(Country).X, RowPoint(2).Y});
  ASSERT_EQ(Ctrl()->GetFocusedColumn(), Country);
  ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 1);
  const auto selected = [&] {
    std::vector<TcxGridColumn*> columns;
    for (TcxGridColumn* column : {Country, City, Lon, Lat})
      if (column->GetSelected()) columns.push_back(column);
    return columns;
  };
  struct TStep {
    int Key;
    bool Shift;
    TcxGridColumn* Focused;
    std::vector<TcxGridColumn*> Selected;
  };
  const TStep steps[] = {
      {VK_RIGHT, true, City, {Country, City}},
      {VK_RIGHT, true, Lon, {Country, City, Lon}},
      {VK_LEFT, true, City, {Country, City}},
      {VK_RIGHT, false, Lon, {Lon}},
      {VK_END, true, Lat, {Lon, Lat}},
  };
  for (const TStep& step : steps) {
    orv::headless::PressKey(step.Key, step.Shift);
    Run();
    EXPECT_EQ(Ctrl()->GetFocusedColumn(), step.Focused) << step.Key << " shift " << step.Shift;
    EXPECT_EQ(selected(), step.Selected) << step.Key << " shift " << step.Shift;
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 2);
  }
}


// In cell multi-select a key that moves the focus to another row without Shift leaves the one
// focused cell selected, as a click on it does: the columns of the range the user had selected
// on the row left behind no longer stay selected on the new row.
TEST_F(TableViewControllerTest, AKeyToAnotherRowWithoutShiftSelectsTheFocusedCellAloneInCellMultiSelect) {
  Configure(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  struct TCase {
    int Key;
    bool Ctrl;
    Integer FocusedRow;
  };
  const TCase cases[] = {{VK_DOWN, false, 3}, {VK_UP, false, 1}, {VK_NEXT, false, -1}, {VK_HOME, true, 0}};
  for (const TCase& c : cases) {
    ClickAt(TPoint{HeaderCentre(Country).X, RowPoint(2).Y});
    orv::headless::PressKey(VK_END, true);
    Run();
    ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 4) << c.Key;
    orv::headless::PressKey(c.Key, false, c.Ctrl);
    Run();
    const Integer focused = Ctrl()->GetFocusedRecordIndex();
    if (c.FocusedRow >= 0) {
      EXPECT_EQ(focused, c.FocusedRow) << c.Key;
    }
    EXPECT_NE(focused, 2) << c.Key;
    EXPECT_EQ(Ctrl()->GetFocusedColumn(), Lat) << c.Key;
    EXPECT_EQ(SelectedRows(), std::vector<Integer>{focused}) << c.Key;
    EXPECT_EQ(Ctrl()->GetSelectedColumnCount(), 1) << c.Key;
    EXPECT_TRUE(Lat->GetSelected()) << c.Key;
  }
}

// A row's indicator cell belongs to its row: a click there is a click on the row. It focuses the
// row, takes part in the selection as a click on a cell does, and in cell multi-select selects
// every cell of the clicked row, not of the row focused before.
TEST_F(TableViewControllerTest, AClickOnARowsIndicatorIsAClickOnThatRow) {
  Configure(true);
  const auto indicatorOf = [&](Integer row) {
    const TRect b = Indicator()->GetBounds();
    return TPoint{(b.Left + b.Right) / 2, RowPoint(row).Y};
  };
  ClickAt(TPoint{HeaderCentre(City).X, RowPoint(1).Y});
  ClickAt(indicatorOf(5));
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 5);

  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  ClickAt(indicatorOf(3));
  ClickAt(indicatorOf(6), kShift);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 6);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{3, 4, 5, 6}));
  ClickAt(indicatorOf(8), kCtrl);
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{3, 4, 5, 6, 8}));

  View->GetOptionsSelection()->SetCellSelect(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  ClickAt(TPoint{HeaderCentre(City).X, RowPoint(1).Y});
  ASSERT_EQ(Ctrl()->GetSelectedColumnCount(), 1);
  ClickAt(indicatorOf(4));
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 4);
  EXPECT_EQ(SelectedRows(), std::vector<Integer>{4});
  EXPECT_EQ(Ctrl()->GetSelectedColumnCount(), 4);
}

// With GroupBySorting, a click on a header sorts and groups the view by that column alone, a
// click on another header regroups by it, and Ctrl+click hands the grouping to the first column
// still sorted.
// While the form is designed, the designer asks the grid which points it handles itself: besides
// what starts a drag, the group rows' expand buttons, the column headers (a click selects the
// column), the indicator's header, the footer cells that show a summary and the group rows'
// summaries belong to the grid; an empty footer cell and a data cell go to the designer.
TEST_F(TableViewControllerTest, WhileDesigningTheGridTakesClicksOnItsButtonsHeadersAndSummaries) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  Grid->GetLookAndFeel()->SetNativeStyle(false);
  Country = AddColumn("Страна"_a, 120);
  City = AddColumn("Город"_a, 140);
  Lon = AddColumn("Г.Долгота"_a, 80);
  for (TcxGridColumn* column : {Country, City, Lon}) column->GetOptions()->SetMoving(false);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsView()->SetFooter(true);
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  City->GetSummary()->SetFooterKind(skCount);
  City->GetSummary()->SetGroupKind(skCount);
  FillTowns();
  Country->SetGroupIndex(0);
  View->GetDataController()->GetGroups()->FullExpand();
  Grid->SetBounds(0, 0, 420, 320);
  Layout();
  for (TComponent* component : {static_cast<TComponent*>(Grid), static_cast<TComponent*>(View)})
    IncludeComponentState(component, TComponentState{csDesigning});
  Run();
  auto centre = [](const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; };
  auto* groupRow = static_cast<TcxGridGroupRowViewInfo*>(Rows()->Row(0));
  ASSERT_FALSE(groupRow->InlineSummaryCells().empty());
  TcxGridFooterViewInfo* footer = ViewInfo()->FooterViewInfo();
  ASSERT_EQ(footer->Count(), 1);
  const TRect lonHeader = HeaderBounds(Lon);
  TcxGridDataRowViewInfo* dataRow = nullptr;
  for (Integer i = 0; i < Rows()->Count() && !dataRow; ++i)
    dataRow = dynamic_cast<TcxGridDataRowViewInfo*>(Rows()->Row(i));
  ASSERT_NE(dataRow, nullptr);
  struct TCase {
    const char* Name;
    TPoint Point;
    Integer Code;
    Boolean Grids;
  };
  const TCase cases[] = {
      {"expand button", centre(groupRow->ExpandButtonBounds()), htExpandButton, true},
      {"column header", centre(HeaderBounds(City)), htColumnHeader, true},
      {"indicator header", TPoint{Indicator()->GetBounds().Left + 5, Header()->GetBounds().Top + 3},
       htIndicatorHeader, true},
      {"group summary", centre(groupRow->InlineSummaryCells().front()->GetBounds()), htGroupSummary, true},
      {"footer cell with a summary", centre(footer->Item(0)->GetBounds()), htFooterCell, true},
      {"footer without a summary", TPoint{(lonHeader.Left + lonHeader.Right) / 2, centre(footer->Item(0)->GetBounds()).Y},
       htFooterCell, false},
      {"data cell", centre(dataRow->ExistingCell(1)->GetBounds()), htCell, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(ViewInfo()->GetHitTest(c.Point)->GetHitTestCode(), c.Code);
    const LRESULT answer =
        SendMessage(View->GetSite()->GetHandle(), CM_DESIGNHITTEST, MK_LBUTTON, MAKELPARAM(c.Point.X, c.Point.Y));
    EXPECT_EQ(answer != 0, c.Grids);
  }
  for (TComponent* component : {static_cast<TComponent*>(Grid), static_cast<TComponent*>(View)})
    ExcludeComponentState(component, TComponentState{csDesigning});
}

TEST_F(TableViewControllerTest, HeaderClicksWithGroupBySortingGroupByTheSortedColumn) {
  Configure();
  View->GetOptionsView()->SetGroupByBox(true);
  View->GetOptionsCustomize()->SetGroupBySorting(true);
  Layout();
  const auto grouped = [&] {
    std::vector<TcxGridColumn*> columns;
    for (Integer i = 0; i < View->GetGroupedColumnCount(); ++i) columns.push_back(View->GetGroupedColumn(i));
    return columns;
  };
  ClickAt(HeaderCentre(City));
  EXPECT_EQ(City->GetSortOrder(), soAscending);
  EXPECT_EQ(grouped(), std::vector<TcxGridColumn*>{City});
  Layout();

  ClickAt(HeaderCentre(Country));
  EXPECT_EQ(grouped(), std::vector<TcxGridColumn*>{Country});
  EXPECT_EQ(City->GetSortOrder(), soNone);
  EXPECT_TRUE(City->GetVisible());
  Layout();

  ClickAt(HeaderCentre(Lon), kShift);  // Shift adds a sorted column, grouping stays
  EXPECT_EQ(Lon->GetSortOrder(), soAscending);
  EXPECT_EQ(grouped(), std::vector<TcxGridColumn*>{Country});
  Layout();

  ClickAt(HeaderCentre(Lon), kCtrl);  // Ctrl on a column not leading the grouping: only its sorting goes
  EXPECT_EQ(Lon->GetSortOrder(), soNone);
  EXPECT_EQ(grouped(), std::vector<TcxGridColumn*>{Country});
}


// A column focused with selection (as the editing of an item focuses it) becomes the only
// selected column and the start of the next range: Shift with an arrow selects from there.
TEST_F(TableViewControllerTest, AColumnFocusedWithSelectionStartsTheNextRangeOfSelectedColumns) {
  Configure(true);
  View->GetOptionsSelection()->SetCellMultiSelect(true);
  Run();
  ClickAt(TPoint{HeaderCentre(Country).X, RowPoint(2).Y});
  ASSERT_EQ(Ctrl()->GetCellSelectionAnchor(), Country);
  Lat->FocusWithSelection();
  Run();
  EXPECT_EQ(Ctrl()->GetFocusedColumn(), Lat);
  EXPECT_EQ(Ctrl()->GetCellSelectionAnchor(), Lat);
  EXPECT_EQ(Ctrl()->GetSelectedColumnCount(), 1);
  EXPECT_TRUE(Lat->GetSelected());
  orv::headless::PressKey(VK_LEFT, true);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedColumn(), Lon);
  for (TcxGridColumn* column : {Country, City}) EXPECT_FALSE(column->GetSelected());
  for (TcxGridColumn* column : {Lon, Lat}) EXPECT_TRUE(column->GetSelected());
}


// The new item row taking the focus from the filter row (the program asks the data controller
// for it) leaves one special row focused: the filter row lets it go.
TEST_F(TableViewControllerTest, TheNewItemRowFocusedByTheProgramTakesTheFocusFromTheFilterRow) {
  Configure(true);
  View->GetFilterRow()->SetVisible(true);
  View->GetNewItemRow()->SetVisible(true);
  Run();
  const TRect filterRow = ViewInfo()->RowsViewInfo()->FilterRowViewInfo()->GetBounds();
  ClickAt(TPoint{HeaderCentre(City).X, (filterRow.Top + filterRow.Bottom) / 2});
  TcxGridFilterRow* filter = View->GetViewData()->GetFilterRow();
  ASSERT_TRUE(filter->GetSelected());
  ASSERT_EQ(Ctrl()->GetFocusedRecord(), filter);
  DC()->SetNewItemRowFocused(true);
  Run();
  EXPECT_TRUE(Ctrl()->GetNewItemRecordFocused());
  EXPECT_FALSE(filter->GetSelected());
  EXPECT_NE(Ctrl()->GetFocusedRecord(), filter);

  // The keys walk the special rows one at a time: the filter row, the new item row, the records.
  enum { kFilter, kNewItem, kFirst };
  const std::pair<int, int> steps[] = {{VK_DOWN, kFirst}, {VK_UP, kNewItem}, {VK_UP, kFilter},
                                       {VK_DOWN, kNewItem}, {VK_DOWN, kFirst}};
  for (const auto& [key, where] : steps) {
    orv::headless::PressKey(key);
    Run();
    EXPECT_EQ(filter->GetSelected(), where == kFilter) << key << " " << where;
    EXPECT_EQ(Ctrl()->GetNewItemRecordFocused(), where == kNewItem) << key << " " << where;
    if (where == kFirst) {
      EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
    }
  }
}

// The program asking for no focused record takes the focus from the new item row the user went
// to: no row is focused afterwards, and Down goes back to the first town.
TEST_F(TableViewControllerTest, NoFocusedRecordSetByTheProgramTakesTheFocusFromTheNewItemRow) {
  Configure(true);
  View->GetNewItemRow()->SetVisible(true);
  Run();
  ClickAt(RowPoint(0));
  orv::headless::PressKey(VK_UP);
  Run();
  ASSERT_TRUE(Ctrl()->GetNewItemRecordFocused());
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), -1);
  Ctrl()->SetFocusedRecord(nullptr);
  Run();
  EXPECT_FALSE(Ctrl()->GetNewItemRecordFocused());
  EXPECT_EQ(Ctrl()->GetFocusedRecord(), nullptr);
  EXPECT_FALSE(View->GetViewData()->GetNewItemRecord()->GetFocused());
}

// The towns the user selected stay selected when the program deletes a record before them or
// between them or inserts one before them, and the deleted town's selection goes with it.
TEST_F(TableViewControllerTest, TheSelectedTownsStaySelectedWhenRecordsBeforeThemAreDeletedOrInserted) {
  Configure();
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  ClickAt(RowPoint(2));
  ClickAt(RowPoint(4), kCtrl);
  ClickAt(RowPoint(6), kCtrl);
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{2, 4, 6}));
  const auto selectedCities = [this] {
    std::vector<AnsiString> cities;
    for (Integer r : SelectedRows()) cities.push_back(View->GetViewData()->GetRow(r)->GetDisplayTexts(City->GetIndex()));
    return cities;
  };
  const std::vector<AnsiString> before = selectedCities();
  DC()->DeleteRecord(0);
  Run();
  EXPECT_EQ(selectedCities(), before);
  DC()->DeleteRecord(3);  // the second selected town
  Run();
  EXPECT_EQ(selectedCities(), (std::vector<AnsiString>{before[0], before[2]}));
  // The last record, selected.
  const Integer last = DC()->GetRecordCount() - 1;
  ClickAt(RowPoint(last), kCtrl);
  ASSERT_EQ(SelectedRows().size(), 3u);
  DC()->DeleteRecord(last);
  Run();
  EXPECT_EQ(selectedCities(), (std::vector<AnsiString>{before[0], before[2]}));
  // A record inserted before them.
  DC()->InsertRecord(0);
  Run();
  EXPECT_EQ(selectedCities(), (std::vector<AnsiString>{before[0], before[2]}));
}

// With no row focused, the one selected town is not the focused one: Delete takes it, as it takes
// several selected towns, and reports no error.
TEST_F(TableViewControllerTest, DeleteWithOneSelectedTownAndNoFocusedRowDeletesThatTown) {
  struct TErrors {
    std::vector<AnsiString> Texts;
    void Handle(TObject*, Exception& e) { Texts.push_back(e.GetMessage()); }
  } errors;
  Application->SetOnException(TExceptionEvent(&errors, &TErrors::Handle));
  orv::TScopeExit restore{[] { Application->SetOnException(TExceptionEvent()); }};
  Configure();
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsData()->SetInserting(true);
  View->GetOptionsData()->SetDeleting(true);
  View->GetOptionsData()->SetDeletingConfirmation(false);
  View->GetNewItemRow()->SetVisible(true);
  Run();
  TcxCustomDataController* dc = DC();
  const Integer count = dc->GetRecordCount();
  ClickAt(TPoint{HeaderCentre(City).X, RowPoint(3).Y});
  const AnsiString town = dc->GetValue(dc->GetFocusedRecordIndex(), City->GetIndex()).AsString();
  // The program takes the focus off the rows; the town stays selected.
  Ctrl()->SetFocusedRecord(nullptr);
  Run();
  ASSERT_EQ(dc->GetFocusedRowIndex(), -1);
  ASSERT_EQ(dc->GetSelectedCount(), 1);
  orv::headless::PressKey(VK_DELETE);
  Run();
  EXPECT_EQ(errors.Texts, std::vector<AnsiString>{});
  EXPECT_EQ(dc->GetRecordCount(), count - 1);
  for (Integer r = 0; r < dc->GetRecordCount(); ++r) EXPECT_NE(dc->GetValue(r, City->GetIndex()).AsString(), town);
  // Nothing was focused before: the last town takes the focus, and with it the selection.
  EXPECT_EQ(dc->GetFocusedRowIndex(), dc->GetRowCount() - 1);
  EXPECT_EQ(dc->GetSelectedCount(), 1);
  EXPECT_EQ(dc->GetSelectedRowIndex(0), dc->GetRowCount() - 1);
}


// A program's table controller that lets only the sized column keep its width while a column is
// sized under automatic widths: the columns on both sides then share the difference.
class TSharingSizingController : public TcxGridTableController {
  ORV_CLASS(TSharingSizingController, TcxGridTableController)
 public:
  explicit TSharingSizingController(TcxCustomGridView* gridView) : TcxGridTableController(gridView) {}
  Boolean IsColumnFixedDuringHorzSizing(TcxGridColumn* column) override {
    return column == GetForcingWidthItem();
  }
};

class TSharingSizingView : public TcxGridTableView {
  ORV_CLASS(TSharingSizingView, TcxGridTableView)
 public:
  explicit TSharingSizingView(TComponent* owner) : TcxGridTableView(owner) {}
  TcxCustomGridControllerClass GetControllerClass() override { return TSharingSizingController::StaticClass(); }
};

// Which columns keep their widths while one is sized is the table controller's answer, so that a
// program's controller decides it for every column of its view.
TEST_F(TableViewControllerTest, TheControllerDecidesWhichColumnsKeepTheirWidthsWhileOneIsSized) {
  View = static_cast<TcxGridTableView*>(Grid->CreateView(TSharingSizingView::StaticClass()));
  Grid->GetRootLevel()->GetItem(0)->SetGridView(View);
  Configure();
  View->GetOptionsView()->SetColumnAutoWidth(true);
  Run();
  const Integer countryWidth = HeaderBounds(Country).Width();
  const Integer cityWidth = HeaderBounds(City).Width();
  const TRect city = HeaderBounds(City);
  const TPoint edge{city.Right - 1, (city.Top + city.Bottom) / 2};
  DragFromTo(edge, TPoint{edge.X + 30, edge.Y});
  EXPECT_EQ(HeaderBounds(City).Width(), cityWidth + 30);
  EXPECT_LT(HeaderBounds(Country).Width(), countryWidth) << "the column left of the sized one gives way too";
}


// Ctrl+Space takes the focused row out of the selection and its space starts no incremental
// search; with Alt held too the key types no character at all, and the letter typed next still
// starts the search (the swallowed character is only the one of the Ctrl+Space press itself).
TEST_F(TableViewControllerTest, CtrlSpaceSwallowsOnlyItsOwnCharacterAndTheNextLetterSearches) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsBehavior()->SetIncSearch(true);
  View->GetOptionsBehavior()->SetIncSearchItem(City);
  Run();
  for (bool alt : {false, true}) {
    ClickAt(RowPoint(1));
    ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1})) << "alt " << alt;
    orv::headless::PressKey(VK_SPACE, false, true, alt);
    Run();
    EXPECT_EQ(SelectedRows(), (std::vector<Integer>{})) << "alt " << alt;
    EXPECT_FALSE(Ctrl()->IsIncSearching()) << "alt " << alt;
    orv::headless::TypeText("М"_a);
    Run();
    EXPECT_TRUE(Ctrl()->IsIncSearching()) << "alt " << alt;
    EXPECT_EQ(Ctrl()->GetIncSearchingText(), "М"_a) << "alt " << alt;
    orv::headless::PressKey(VK_ESCAPE);
    Run();
    ASSERT_FALSE(Ctrl()->IsIncSearching());
  }
}


// A Ctrl press on a selected row waits for the release; Ctrl+Down pressed meanwhile moves the focus
// on, and the release over the pressed row takes the pressed row out of the selection, not the row
// the keys focused.
TEST_F(TableViewControllerTest, ACtrlPressReleasedOverItsRowAfterCtrlDownTogglesThePressedRow) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  Run();
  ClickAt(RowPoint(1));
  ClickAt(RowPoint(2), kCtrl);
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2}));
  orv::headless::AdvanceTime(1000);
  const TPoint press = RowPoint(2);
  MoveTo(press);
  orv::headless::KeyDown(VK_CONTROL);
  orv::headless::MouseDown(0);
  Run();
  orv::headless::KeyDown(VK_DOWN);
  orv::headless::KeyUp(VK_DOWN);
  Run();
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 3);
  ASSERT_EQ(SelectedRows(), (std::vector<Integer>{1, 2})) << "Ctrl+Down keeps the selection";
  MoveTo(TPoint{press.X + 1, press.Y});
  orv::headless::MouseUp(0);
  orv::headless::KeyUp(VK_CONTROL);
  Run();
  EXPECT_EQ(SelectedRows(), (std::vector<Integer>{1}));
}

// A town renamed in a view sorted by towns moves when the click on another town posts it: the click
// selects the town clicked wherever the rows went, alone, or with Ctrl beside the renamed one.
TEST_F(TableViewControllerTest, AClickThatPostsARenamedTownSelectsTheTownClickedWhereverTheRowsWent) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetOptionsData()->SetEditing(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  City->SetSortOrder(soAscending);
  Run();
  const auto cityOf = [&](Integer row) { return View->GetViewData()->GetRow(row)->GetDisplayTexts(City->GetIndex()); };
  const auto rowOf = [&](const AnsiString& city) {
    for (Integer r = 0; r < View->GetViewData()->GetRowCount(); ++r)
      if (cityOf(r) == city) return r;
    return Integer(-1);
  };
  for (int modifiers : {kNone, kCtrl}) {
    SCOPED_TRACE(modifiers);
    const AnsiString renamed = modifiers == kNone ? "Ялта"_a : "Ярославль"_a;
    ClickAt(TPoint{HeaderCentre(City).X, RowPoint(0).Y});
    orv::headless::TypeText(renamed);
    Run();
    ASSERT_TRUE(Ctrl()->IsEditing());
    const AnsiString clicked = cityOf(5);
    ClickAt(TPoint{HeaderCentre(Country).X, RowPoint(5).Y}, modifiers);
    ASSERT_EQ(cityOf(View->GetViewData()->GetRowCount() - 1), renamed) << "the renamed town went to the end";
    ASSERT_EQ(cityOf(Ctrl()->GetFocusedRecordIndex()), clicked);
    std::vector<Integer> expected{rowOf(clicked)};
    if (modifiers == kCtrl) expected = {rowOf(clicked), rowOf(renamed)};
    EXPECT_EQ(SelectedRows(), expected);
  }
}

// Ctrl+Space and a Ctrl+click toggle the selection of a town; the new item row and the filter row,
// whose only selection is their focus, stay focused under them.
TEST_F(TableViewControllerTest, CtrlSpaceAndCtrlClickLeaveTheNewItemRowAndTheFilterRowFocused) {
  Configure(true);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetNewItemRow()->SetVisible(true);
  View->GetFilterRow()->SetVisible(true);
  Run();
  const auto centreOf = [](TcxCustomGridRowViewInfo* row) {
    const TRect b = row->GetBounds();
    return TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  };
  const auto focusedNewItemRow = [&] { return Ctrl()->GetNewItemRecordFocused(); };
  const auto focusedFilterRow = [&] { return dynamic_cast<TcxGridFilterRow*>(Ctrl()->GetFocusedRecord()) != nullptr; };
  struct TCase {
    const char* Name;
    Boolean FilterRow;
    Boolean Click;
  };
  for (const TCase& c : {TCase{"new item row, Ctrl+Space", false, false}, TCase{"new item row, Ctrl+click", false, true},
                         TCase{"filter row, Ctrl+Space", true, false}, TCase{"filter row, Ctrl+click", true, true}}) {
    SCOPED_TRACE(c.Name);
    ClickAt(RowPoint(3));
    const TPoint row = centreOf(c.FilterRow ? static_cast<TcxCustomGridRowViewInfo*>(Rows()->FilterRowViewInfo())
                                            : static_cast<TcxCustomGridRowViewInfo*>(Rows()->NewItemRowViewInfo()));
    ClickAt(row);
    if (Ctrl()->IsEditing()) {
      orv::headless::PressKey(VK_ESCAPE);
      Run();
    }
    ASSERT_FALSE(Ctrl()->IsEditing());
    ASSERT_TRUE(c.FilterRow ? focusedFilterRow() : focusedNewItemRow());
    if (c.Click) {
      ClickAt(row, kCtrl);
    } else {
      orv::headless::PressKey(VK_SPACE, false, true);
      Run();
    }
    EXPECT_TRUE(c.FilterRow ? focusedFilterRow() : focusedNewItemRow());
  }
}

}  // namespace
}  // namespace grid_table_view_test
