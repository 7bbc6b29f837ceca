// Master rows of a table view laid out and painted: the expand-button column, an expanded row
// showing its detail view inside itself below the data cells (with level tabs on top or on the
// left when the level has several children), the details' sizes within the room left and within
// MaxDetailHeight, the grid lines around the details, expanding by keys and by the mouse, the
// extra scroll position for a cut-off last detail, and golden images of both tab positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "components/grid/cxGridMasterDataRowViewInfo.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/windowing/Headless.h"

namespace grid_table_view_test {
namespace {

std::string MasterRowGoldenPath(const char* name) {
  return std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/" + name;
}

class MasterRowTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    ConfigureAsApplication();
    FillTowns(4);
    MasterLevel = Grid->GetRootLevel()->GetItem(0);
    TownsLevel = AddDetailLevel("Города"_a, "Город"_a);
  }
  TcxGridLevel* AddDetailLevel(const AnsiString& caption, const AnsiString& columnCaption) {
    TcxGridLevel* level = MasterLevel->Add();
    level->SetCaption(caption);
    auto* pattern = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
    TcxGridColumn* column = pattern->CreateColumn();
    column->SetCaption(columnCaption);
    column->SetWidth(200);
    pattern->GetOptionsView()->SetGroupByBox(false);
    level->SetGridView(pattern);
    return level;
  }
  TcxGridMasterDataRow* MasterRow(Integer i) { return dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRow(i)); }
  TcxGridMasterDataRowViewInfo* RowInfo(Integer i) {
    return dynamic_cast<TcxGridMasterDataRowViewInfo*>(MasterRow(i)->GetViewInfo());
  }
  TcxGridTableView* ActiveDetail(Integer row) {
    return dynamic_cast<TcxGridTableView*>(MasterRow(row)->GetActiveDetailGridView());
  }
  // Fills the active detail of the row with `count` towns.
  TcxGridTableView* FillDetail(Integer row, Integer count) {
    TcxGridTableView* detail = ActiveDetail(row);
    EXPECT_NE(detail, nullptr);
    if (!detail) return nullptr;
    TcxCustomDataController* dc = detail->GetDataController();
    dc->BeginUpdate();
    dc->SetRecordCount(count);
    for (Integer r = 0; r < count; ++r)
      dc->SetValue(r, 0, Variant(AnsiString(FixtureTowns()[r % kFixtureTownCount].City)));
    dc->EndUpdate();
    Run();
    return detail;
  }
  TcxGridTableView* Expand(Integer row, Integer detailRecords) {
    MasterRow(row)->SetExpanded(true);
    Run();
    return FillDetail(row, detailRecords);
  }
  void ExpectGolden(const char* name) {
    Run();
    const orv::TImageCheck check =
        orv::MatchGoldenImage(orv::headless::CaptureWindow(Grid->GetHandle()), MasterRowGoldenPath(name));
    EXPECT_TRUE(check) << check.Message;
  }
  TRect ScreenRect(TWinControl* control) {
    const TPoint topLeft = control->ClientToScreen(TPoint{0, 0});
    return TRect{topLeft.X, topLeft.Y, topLeft.X + control->GetWidth(), topLeft.Y + control->GetHeight()};
  }

  TcxGridLevel* MasterLevel = nullptr;
  TcxGridLevel* TownsLevel = nullptr;
};

TEST_F(MasterRowTest, ACollapsedRowHasOnlyItsExpandButtonColumnBesideTheCells) {
  Layout();
  TcxGridMasterDataRowViewInfo* row = RowInfo(1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->DetailsSiteViewInfo(), nullptr);
  EXPECT_EQ(row->DetailsAreaViewInfo(), nullptr);
  ASSERT_NE(row->ExpandButtonCellViewInfo(), nullptr);
  const Integer indent = ViewInfo()->LevelIndent();
  ASSERT_GT(indent, 0);
  const TRect bounds = row->GetBounds();
  EXPECT_EQ(row->ExpandButtonCellViewInfo()->GetBounds(),
            (TRect{row->GetDataLeft(), bounds.Top, row->GetDataLeft() + indent, bounds.Top + row->GetDataHeight()}));
  EXPECT_EQ(row->CellsAreaBounds().Left, row->GetDataLeft() + indent);
  EXPECT_EQ(row->Cell(0)->GetBounds().Left, row->GetDataLeft() + indent);
  // The button lies in the column, centred vertically.
  const TRect button = row->ExpandButtonBounds();
  EXPECT_EQ(button.Left, row->GetDataLeft() + ViewInfo()->ExpandButtonIndent());
  EXPECT_NEAR(button.Top + button.Height() / 2, bounds.Top + row->GetDataHeight() / 2, 1);
}

TEST_F(MasterRowTest, AnExpandedRowShowsItsDetailInsideItselfBelowTheCells) {
  Layout();
  const Integer dataHeight = RowInfo(1)->GetBounds().Height();
  TcxGridTableView* detail = Expand(1, 3);
  ASSERT_NE(detail, nullptr);
  TcxGridMasterDataRowViewInfo* row = RowInfo(1);
  ASSERT_NE(row->DetailsSiteViewInfo(), nullptr);
  TcxGridDetailsSiteViewInfo* site = row->DetailsSiteViewInfo();
  EXPECT_TRUE(View->IsDetailVisible(detail));
  EXPECT_TRUE(detail->IsVisible());
  // The site begins right of the expand-button column, under the data part.
  const TRect bounds = row->GetBounds();
  EXPECT_EQ(row->GetDataHeight(), dataHeight);
  EXPECT_EQ(site->GetBounds().Left, row->ExpandButtonCellViewInfo()->GetBounds().Right);
  EXPECT_EQ(site->GetBounds().Top, bounds.Top + dataHeight);
  EXPECT_EQ(bounds.Height(), dataHeight + site->GetHeight());
  // The site is as wide as the rows area allows and as high as the three towns need.
  EXPECT_EQ(site->GetBounds().Right, ViewInfo()->ClientBounds().Right);
  EXPECT_TRUE(site->GetFullyVisible());
  EXPECT_TRUE(row->IsFullyVisible());
  TcxGridRowsViewInfo* detailRows = static_cast<TcxGridTableViewInfo*>(detail->GetViewInfo())->RowsViewInfo();
  EXPECT_EQ(detailRows->GetVisibleCount(), 3);
  // The detail view's own window sits in the site's client area, inside the master's window.
  EXPECT_EQ(detail->GetSite()->GetParent(), View->GetSite());
  EXPECT_EQ(detail->GetSite()->GetBoundsRect(), site->GetClientBoundsValue());
  // The expand-button column runs down to the details' bottom; the next row begins below them.
  EXPECT_EQ(row->ExpandButtonCellViewInfo()->GetBounds().Bottom, bounds.Top + dataHeight + site->GetHeight());
  EXPECT_EQ(RowInfo(2)->GetBounds().Top, bounds.Bottom);
  // Collapsing hides the detail and gives the row its height back. The form's focus is in the
  // master's site, so the grid holds the focus and the hidden detail's site counts as focused:
  // it is parked out of sight at left 30000 instead of leaving its parent.
  ASSERT_EQ(GetFocus(), View->GetSite()->GetHandle());
  MasterRow(1)->SetExpanded(false);
  Run();
  EXPECT_EQ(RowInfo(1)->DetailsSiteViewInfo(), nullptr);
  EXPECT_EQ(RowInfo(1)->GetBounds().Height(), dataHeight);
  EXPECT_FALSE(View->IsDetailVisible(detail));
  EXPECT_FALSE(detail->IsVisible());
  EXPECT_EQ(detail->GetSite()->GetLeft(), 30000);
}

TEST_F(MasterRowTest, ADetailIsVisibleOnlyWhileItsMasterRowIsOnScreen) {
  FillTowns(60);
  Layout();
  TcxGridTableView* detail = Expand(45, 2);
  ASSERT_NE(detail, nullptr);
  auto* controller = static_cast<TcxGridTableController*>(View->GetController());
  controller->SetTopRecordIndex(0);
  Run();
  ASSERT_EQ(controller->GetTopRecordIndex(), 0);
  ASSERT_EQ(MasterRow(45)->GetViewInfo(), nullptr);
  EXPECT_FALSE(View->IsDetailVisible(detail));
  EXPECT_FALSE(detail->IsVisible());
  EXPECT_NE(detail->GetSite()->GetParent(), View->GetSite());
  // Brought into view by its detail, the row shows the detail again.
  detail->CheckMasterRecordVisible();
  Run();
  ASSERT_NE(RowInfo(45), nullptr);
  EXPECT_TRUE(View->IsDetailVisible(detail));
  EXPECT_TRUE(detail->IsVisible());
  EXPECT_EQ(detail->GetSite()->GetParent(), View->GetSite());
  EXPECT_EQ(detail->GetSite()->GetBoundsRect(), RowInfo(45)->DetailsSiteViewInfo()->GetClientBoundsValue());
}

TEST_F(MasterRowTest, TheDetailsSizesAreKeptInTheRowsCacheItemAcrossLayouts) {
  Layout();
  Expand(0, 3);
  TcxGridMasterTableViewInfoCacheItem* item = RowInfo(0)->CacheItem();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsDetailsSiteHeightAssigned);
  EXPECT_TRUE(item->IsDetailsSiteWidthAssigned);
  const Integer height = item->DetailsSiteHeight;
  EXPECT_EQ(RowInfo(0)->DetailsSiteViewInfo()->GetHeight(), height);
  // A kept value is what the row answers: a layout that does not clear the cache keeps it.
  item->DetailsSiteHeight = height + 7;
  View->LayoutChanged(true);
  Run();
  EXPECT_EQ(RowInfo(0)->DetailsSiteViewInfo()->GetHeight(), height + 7);
  // More detail records make the detail measure itself again through its master's cache item.
  FillDetail(0, 5);
  EXPECT_GT(RowInfo(0)->DetailsSiteViewInfo()->GetHeight(), height);
  EXPECT_NE(RowInfo(0)->DetailsSiteViewInfo()->GetHeight(), height + 7);
}

TEST_F(MasterRowTest, MaxDetailHeightCutsTheDetailsAndTheRowStillCountsAsFullyVisible) {
  MasterLevel->SetMaxDetailHeight(100);
  Layout();
  Expand(0, 20);
  TcxGridMasterDataRowViewInfo* row = RowInfo(0);
  ASSERT_NE(row->DetailsSiteViewInfo(), nullptr);
  EXPECT_EQ(row->DetailsSiteViewInfo()->GetHeight(), 100);
  EXPECT_TRUE(row->DetailsSiteViewInfo()->IsMaxDetailHeightReached());
  EXPECT_FALSE(row->DetailsSiteViewInfo()->GetFullyVisible());
  EXPECT_TRUE(row->IsFullyVisible());
  auto* controller = static_cast<TcxGridTableController*>(View->GetController());
  EXPECT_FALSE(controller->NeedsExtraScrollForLastDetail(true));
}

TEST_F(MasterRowTest, TheLastRowsDetailsTakeTheRoomLeftAndTheRowIsPartlyVisible) {
  Layout();
  Expand(3, 40);
  TcxGridMasterDataRowViewInfo* row = RowInfo(3);
  ASSERT_NE(row->DetailsSiteViewInfo(), nullptr);
  TcxGridDetailsSiteViewInfo* site = row->DetailsSiteViewInfo();
  EXPECT_FALSE(site->GetFullyVisible());
  // Only the closing grid line of the last row lies below the details.
  EXPECT_EQ(site->GetBounds().Bottom, Rows()->ContentBounds().Bottom - row->GetBottomPartHeight());
  EXPECT_EQ(row->GetBounds().Bottom, Rows()->ContentBounds().Bottom);
  EXPECT_FALSE(row->IsFullyVisible());
  EXPECT_EQ(row->GetFullHeight(), row->GetBounds().Height() - site->GetHeight() + site->GetNormalHeight());
  // The cut row does not count as shown whole, so the view can scroll it further up: a page
  // counted upward from the last row holds that row alone (its details, still cut, fill it), so
  // the last row may become the top one.
  auto* controller = static_cast<TcxGridTableController*>(View->GetController());
  EXPECT_EQ(controller->GetVisibleRecordCount(), 3);
  EXPECT_EQ(controller->GetPageRecordCount(3, false), 1);
  EXPECT_EQ(controller->GetMaxTopRecordIndex(), 3);
  // Scrolled down a record at a time, the view goes on until the last row is at the top.
  for (Integer i = 0; i < 5; ++i) {
    controller->ScrollRecords(true, 1);
    Run();
  }
  EXPECT_EQ(controller->GetTopRecordIndex(), 3);
  EXPECT_EQ(RowInfo(3)->GetBounds().Top, Rows()->ContentBounds().Top);
  // The detail's window moved up with its row.
  EXPECT_EQ(ActiveDetail(3)->GetSite()->GetBoundsRect(), RowInfo(3)->DetailsSiteViewInfo()->GetClientBoundsValue());
}

TEST_F(MasterRowTest, ASingleMasterRowWithACutDetailGetsOneMoreScrollPosition) {
  FillTowns(1);
  Layout();
  Expand(0, 40);
  auto* controller = static_cast<TcxGridTableController*>(View->GetController());
  ASSERT_FALSE(RowInfo(0)->DetailsSiteViewInfo()->GetFullyVisible());
  EXPECT_TRUE(controller->NeedsExtraScrollForLastDetail(true));
  EXPECT_FALSE(controller->NeedsExtraScrollForLastDetail(false));
  // A detail that fits needs none.
  FillDetail(0, 2);
  EXPECT_TRUE(RowInfo(0)->DetailsSiteViewInfo()->GetFullyVisible());
  EXPECT_FALSE(controller->NeedsExtraScrollForLastDetail(true));
}

// An expanded row near the end makes the rows differ in height: the page that ends at the last
// row is counted from that row upward, so a top beyond it, or the last row made visible, shows a
// full last page.
TEST_F(MasterRowTest, WithAnExpandedRowNearTheEndTheLastPageIsFull) {
  constexpr Integer count = 30;
  FillTowns(count);
  Layout();
  Expand(count - 3, 3);
  auto* controller = static_cast<TcxGridTableController*>(View->GetController());
  ASSERT_GT(controller->GetVisibleRecordCount(), 4);
  auto top = [&] { return controller->GetTopRecordIndex(); };
  auto expectFullLastPage = [&](const char* what) {
    const Integer first = top();
    EXPECT_EQ(first + controller->GetVisibleRecordCount() - 1, count - 1) << what;
    EXPECT_TRUE(RowInfo(count - 3)->IsFullyVisible()) << what;
    EXPECT_LE(RowInfo(count - 1)->GetBounds().Bottom, Rows()->ContentBounds().Bottom) << what;
    // From one row higher the last row would not show whole.
    controller->SetTopRecordIndex(first - 1);
    Run();
    ASSERT_EQ(top(), first - 1) << what;
    EXPECT_LT(top() + controller->GetVisibleRecordCount() - 1, count - 1) << what;
  };
  controller->SetTopRecordIndex(count - 1);
  Run();
  expectFullLastPage("a top beyond the last page");
  controller->SetTopRecordIndex(0);
  Run();
  ASSERT_EQ(top(), 0);
  controller->MakeRecordVisible(View->GetViewData()->RecordAt(count - 1));
  Run();
  expectFullLastPage("the last row made visible");
  // Records going from the end, the top left showing a short page: the next layout pulls the
  // top back until the last page is full again.
  controller->SetTopRecordIndex(count - 1);
  Run();
  const Integer before = top();
  const Integer left = before + 3;
  View->GetDataController()->SetRecordCount(left);
  Run();
  EXPECT_LT(top(), before);
  EXPECT_EQ(top() + controller->GetVisibleRecordCount() - 1, left - 1);
  EXPECT_GT(controller->GetVisibleRecordCount(), 3);
}

TEST_F(MasterRowTest, GridLinesAroundTheDetails) {
  struct TCase {
    TcxGridLines Lines;
    Boolean CellBottom, CellRight, AreaBottom;
  };
  const TCase cases[] = {{glVertical, false, false, false},
                         {glBoth, true, true, true},
                         {glHorizontal, true, true, true},
                         {glNone, false, false, false}};
  Layout();
  Expand(1, 2);
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Lines));
    View->GetOptionsView()->SetGridLines(c.Lines);
    Run();
    TcxGridMasterDataRowViewInfo* row = RowInfo(1);
    TcxGridExpandButtonCellViewInfo* cell = row->ExpandButtonCellViewInfo();
    EXPECT_EQ(cell->GetBorders().Contains(bBottom), c.CellBottom);
    EXPECT_EQ(cell->GetBorders().Contains(bRight), c.CellRight);
    EXPECT_EQ(row->DetailsAreaViewInfo()->GetBorders().Contains(bBottom), c.AreaBottom);
    // A collapsed row's column never has a right border.
    EXPECT_FALSE(RowInfo(0)->ExpandButtonCellViewInfo()->GetBorders().Contains(bRight));
    if (!c.CellRight) continue;
    // The right border runs beside the details only: from the data part's bottom line down.
    TRect border;
    cell->GetBorderBounds(bRight, border);
    EXPECT_EQ(border.Top, row->GetBounds().Top + row->GetDataHeight() - 1);
    EXPECT_EQ(border.Bottom, cell->GetBounds().Bottom);
    EXPECT_EQ(border.Left, cell->GetBounds().Right - 1);
    TRect rest;
    cell->GetRightBorderRestBounds(rest);
    EXPECT_EQ(rest.Top, cell->GetBounds().Top);
    EXPECT_EQ(rest.Bottom, border.Top);
  }
}

TEST_F(MasterRowTest, KeysExpandAndCollapseTheFocusedMasterRow) {
  Layout();
  // A click on a cell focuses the view and the row.
  const TRect cell = RowInfo(2)->Cell(1)->GetBounds();
  const TPoint p = View->GetSite()->ClientToScreen(TPoint{cell.Left + 5, cell.Top + cell.Height() / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  ASSERT_TRUE(MasterRow(2)->GetFocused());
  struct TStep {
    Word Key;
    Boolean Expanded;
  };
  const TStep steps[] = {{VK_ADD, true}, {VK_SUBTRACT, false}, {VK_RIGHT, true}, {VK_LEFT, false}};
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Key);
    orv::headless::PressKey(step.Key);
    Run();
    EXPECT_EQ(MasterRow(2)->GetExpanded(), step.Expanded);
    EXPECT_EQ(RowInfo(2)->DetailsSiteViewInfo() != nullptr, step.Expanded);
    EXPECT_EQ(MasterRow(2)->GetFocused(), true);
  }
}

// The "+" or "-" character that follows the numeric keypad's key is not typed into the cell the
// row focuses: it would open the editor with it.
TEST_F(MasterRowTest, NumpadPlusAndMinusToggleTheRowWithoutTypingTheirCharacter) {
  View->GetOptionsData()->SetEditing(true);
  View->GetOptionsSelection()->SetCellSelect(true);
  Layout();
  auto* controller = static_cast<TcxGridTableController*>(View->GetController());
  View->GetSite()->SetFocus();
  Run();
  controller->SetFocusedRecordIndex(2);
  controller->SetFocusedItem(View->GetColumn(1));
  Run();
  ASSERT_TRUE(MasterRow(2)->GetFocused());
  ASSERT_FALSE(controller->IsEditing());
  for (const Word key : {Word(VK_ADD), Word(VK_SUBTRACT)}) {
    SCOPED_TRACE(key);
    orv::headless::PressKey(key);
    Run();
    EXPECT_EQ(MasterRow(2)->GetExpanded(), key == VK_ADD);
    EXPECT_FALSE(controller->IsEditing());
  }
  EXPECT_EQ(View->GetDataController()->GetValue(2, 1).AsString(), AnsiString(FixtureTowns()[2].City));
  // Only that one character is swallowed: the next one opens the editor with it.
  orv::headless::TypeUtf8("Т");
  Run();
  EXPECT_TRUE(controller->IsEditing());
}

TEST_F(MasterRowTest, AClickOnTheExpandButtonTogglesTheRow) {
  Layout();
  for (Boolean expanded : {true, false}) {
    const TRect button = RowInfo(3)->ExpandButtonBounds();
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{button.Left + button.Width() / 2, button.Top + button.Height() / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::Click(p.X, p.Y);
    Run();
    EXPECT_EQ(MasterRow(3)->GetExpanded(), expanded);
  }
  // A click in the column beside the button, on the data part, toggles it as well.
  const TRect area = RowInfo(3)->ExpandButtonCellViewInfo()->GetBounds();
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(TPoint{area.Left + 1, area.Top + 1});
  ASSERT_NE(hitTest, nullptr);
  EXPECT_EQ(hitTest->GetHitTestCode(), htExpandButton);
}

// A double click on a master row's cells opens the row and another closes it again, as long as
// ExpandMasterRowOnDblClick holds; without it a double click leaves the row as it is.
TEST_F(MasterRowTest, ADoubleClickOnAMasterRowTogglesItOnlyWithExpandMasterRowOnDblClick) {
  ASSERT_TRUE(View->GetOptionsBehavior()->GetExpandMasterRowOnDblClick());
  Layout();
  const auto doubleClickRow = [&](Integer row) {
    const TRect cell = RowInfo(row)->Cell(1)->GetBounds();
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::DoubleClick(p.X, p.Y);
    Run();
  };
  doubleClickRow(2);
  EXPECT_TRUE(MasterRow(2)->GetExpanded());
  EXPECT_EQ(View->GetTableController()->GetFocusedRecordIndex(), 2);
  doubleClickRow(2);
  EXPECT_FALSE(MasterRow(2)->GetExpanded());

  View->GetOptionsBehavior()->SetExpandMasterRowOnDblClick(false);
  Run();
  doubleClickRow(1);
  EXPECT_FALSE(MasterRow(1)->GetExpanded());
  EXPECT_EQ(View->GetTableController()->GetFocusedRecordIndex(), 1) << "the clicks still focus the row";
}

// The indicator of an expanded master row runs down beside its detail, and so does its sizing
// edge: dragging that edge sizes the row's data part, the detail below keeping its height. The
// new data row height is the data part's, never the data part with the detail added.
TEST_F(MasterRowTest, DraggingAnExpandedRowsIndicatorEdgeSizesItsDataPartNotItsDetail) {
  View->GetOptionsCustomize()->SetDataRowSizing(true);
  Layout();
  Expand(1, 3);
  TcxGridMasterDataRowViewInfo* row = RowInfo(1);
  ASSERT_NE(row->DetailsSiteViewInfo(), nullptr);
  const Integer dataHeight = row->GetDataHeight();
  const Integer detailHeight = row->DetailsSiteViewInfo()->GetHeight();
  const TPoint edge{Indicator()->GetBounds().Left + 5, row->GetBounds().Bottom - 1};
  ASSERT_NE(dynamic_cast<TcxGridRowSizingEdgeHitTest*>(ViewInfo()->GetHitTest(edge)), nullptr);

  const auto dragBy = [&](Integer dy) {
    const auto moveTo = [&](Integer y) {
      const TPoint p = View->GetSite()->ClientToScreen(TPoint{edge.X, y});
      orv::headless::MouseMove(p.X, p.Y);
      Run();
    };
    orv::headless::AdvanceTime(1000);
    moveTo(edge.Y);
    orv::headless::MouseDown(0);
    Run();
    moveTo(edge.Y + dy / 2);
    moveTo(edge.Y + dy);
    orv::headless::MouseUp(0);
    Run();
  };
  dragBy(6);
  EXPECT_EQ(View->GetOptionsView()->GetDataRowHeight(), dataHeight + 6);
  EXPECT_EQ(RowInfo(1)->GetDataHeight(), dataHeight + 6);
  EXPECT_EQ(RowInfo(1)->DetailsSiteViewInfo()->GetHeight(), detailHeight);
  EXPECT_EQ(RowInfo(0)->GetDataHeight(), dataHeight + 6) << "every data row takes the new height";
}

class MasterRowTabsTest : public MasterRowTest {
 protected:
  void SetUp() override {
    MasterRowTest::SetUp();
    DistrictsLevel = AddDetailLevel("Районы"_a, "Район"_a);
  }
  TcxGridLevelTabControl* Tabs(Integer row) {
    TcxGridDetailsSiteViewInfo* site = RowInfo(row)->DetailsSiteViewInfo();
    return site && site->HasTabs() ? site->GetTabsViewInfo()->GetTabControl() : nullptr;
  }
  void ShowWithTabs(TcxGridDetailTabsPosition position) {
    MasterLevel->GetOptions()->SetDetailTabsPosition(position);
    Layout();
    Expand(1, 3);
  }

  TcxGridLevel* DistrictsLevel = nullptr;
};

TEST_F(MasterRowTabsTest, TopTabsLieAboveTheDetailInsideTheRow) {
  ShowWithTabs(dtpTop);
  TcxGridDetailsSiteViewInfo* site = RowInfo(1)->DetailsSiteViewInfo();
  ASSERT_NE(site, nullptr);
  ASSERT_NE(Tabs(1), nullptr);
  EXPECT_EQ(Tabs(1)->GetParent(), View->GetSite());
  ASSERT_EQ(Tabs(1)->GetTabs()->GetCount(), 2);
  EXPECT_EQ(Tabs(1)->SelectedLevel(), TownsLevel);
  TcxCustomGridDetailsSiteTabsViewInfo* tabs = site->GetTabsViewInfo();
  EXPECT_EQ(tabs->GetBounds().Top, site->GetBounds().Top);
  EXPECT_EQ(tabs->GetBounds().Left, site->GetBounds().Left);
  EXPECT_EQ(Tabs(1)->GetBoundsRect(), tabs->GetBounds());
  EXPECT_EQ(ActiveDetail(1)->GetSite()->GetBoundsRect().Top,
            site->GetBounds().Top + tabs->GetHeight() + site->GetFrameWidth());
  ExpectGolden("master-row-top-tabs.png");
}

TEST_F(MasterRowTabsTest, LeftTabsStandBesideTheDetailAboveTheGridLine) {
  View->GetOptionsView()->SetGridLines(glBoth);
  ShowWithTabs(dtpLeft);
  TcxGridDetailsSiteViewInfo* site = RowInfo(1)->DetailsSiteViewInfo();
  ASSERT_NE(site, nullptr);
  auto* tabs = dynamic_cast<TcxGridMasterDataRowDetailsSiteLeftTabsViewInfo*>(site->GetTabsViewInfo());
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(Tabs(1)->GetRotate());
  EXPECT_TRUE(tabs->HasBottomGridLine());
  TRect line;
  tabs->GetBottomGridLineBounds(line);
  EXPECT_EQ(line.Bottom, tabs->GetBounds().Bottom);
  EXPECT_EQ(line.Height(), 1);
  EXPECT_EQ(Tabs(1)->GetBoundsRect().Bottom, line.Top);
  EXPECT_EQ(ActiveDetail(1)->GetSite()->GetBoundsRect().Left,
            site->GetBounds().Left + tabs->GetWidth() + site->GetFrameWidth());
  ExpectGolden("master-row-left-tabs.png");
}

TEST_F(MasterRowTabsTest, ClickingATabShowsThatLevelsDetailInTheRow) {
  ShowWithTabs(dtpTop);
  TcxGridTableView* towns = ActiveDetail(1);
  ASSERT_NE(Tabs(1), nullptr);
  // The second tab's middle, on the screen.
  TcxGridLevelTabControl* tabs = Tabs(1);
  TPoint p{-1, -1};
  for (Integer x = 0; x < tabs->GetWidth() && p.X < 0; ++x)
    if (tabs->GetTabVisibleIndexAt(x, tabs->GetHeight() / 2) == 1) p = tabs->ClientToScreen(TPoint{x + 5, tabs->GetHeight() / 2});
  ASSERT_GE(p.X, 0);
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 1);
  TcxGridTableView* districts = ActiveDetail(1);
  ASSERT_NE(districts, nullptr);
  EXPECT_NE(districts, towns);
  EXPECT_TRUE(View->IsDetailVisible(districts));
  EXPECT_FALSE(View->IsDetailVisible(towns));
  EXPECT_EQ(districts->GetSite()->GetParent(), View->GetSite());
  EXPECT_EQ(Tabs(1)->SelectedLevel(), DistrictsLevel);
}

// The grid hears which level a row shows whenever that changes: a click on the row's other tab,
// a program choosing the row's detail, and the row giving way to the first level with data when
// its level runs out of data.
TEST_F(MasterRowTabsTest, SwitchingOrCorrectingARowsDetailTellsTheGridWhichLevelIsActive) {
  ShowWithTabs(dtpTop);
  ASSERT_NE(FillDetail(1, 2), nullptr);
  std::vector<TcxGridLevel*> told;
  auto onActiveTab = [&](TcxCustomGrid* sender, TcxGridLevel* level) {
    EXPECT_EQ(sender, Grid);
    told.push_back(level);
  };
  Grid->SetOnActiveTabChanged(TcxGridActiveTabChangedEvent::Callable(onActiveTab));

  TcxGridLevelTabControl* tabs = Tabs(1);
  ASSERT_NE(tabs, nullptr);
  TPoint p{-1, -1};
  for (Integer x = 0; x < tabs->GetWidth() && p.X < 0; ++x)
    if (tabs->GetTabVisibleIndexAt(x, tabs->GetHeight() / 2) == 1) p = tabs->ClientToScreen(TPoint{x + 5, tabs->GetHeight() / 2});
  ASSERT_GE(p.X, 0);
  orv::headless::AdvanceTime(1000);
  orv::headless::Click(p.X, p.Y);
  Run();
  ASSERT_EQ(MasterRow(1)->GetActiveDetailIndex(), 1);
  EXPECT_EQ(told, (std::vector<TcxGridLevel*>{DistrictsLevel})) << "the tab clicked";
  ASSERT_NE(FillDetail(1, 2), nullptr);

  told.clear();
  MasterRow(1)->SetActiveDetailIndex(0);
  Run();
  EXPECT_EQ(told, (std::vector<TcxGridLevel*>{TownsLevel})) << "the detail chosen from the program";

  told.clear();
  MasterLevel->GetOptions()->SetTabsForEmptyDetails(false);
  ActiveDetail(1)->GetDataController()->SetRecordCount(0);
  Run();
  ASSERT_EQ(MasterRow(1)->GetActiveDetailIndex(), 1);
  ASSERT_FALSE(told.empty()) << "the row gave way to the districts";
  EXPECT_EQ(told.back(), DistrictsLevel);
  EXPECT_EQ(std::count(told.begin(), told.end(), TownsLevel), 0);
}

// A row opened while its first level is hidden starts on the first level that is shown.
TEST_F(MasterRowTabsTest, ARowOpenedWhileItsFirstLevelIsHiddenShowsTheNextLevel) {
  TownsLevel->SetVisible(false);
  MasterLevel->GetOptions()->SetDetailTabsPosition(dtpTop);
  Layout();
  MasterRow(1)->SetFocused(true);
  View->GetSite()->SetFocus();
  Run();
  orv::headless::PressKey(VK_ADD);  // the keypad's plus opens the focused row
  Run();
  ASSERT_TRUE(MasterRow(1)->GetExpanded());
  EXPECT_EQ(View->GetDataController()->GetDetailActiveRelationIndex(MasterRow(1)->GetRecordIndex()), 1);
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 1);
  TcxGridTableView* districts = ActiveDetail(1);
  ASSERT_NE(districts, nullptr);
  EXPECT_TRUE(View->IsDetailVisible(districts));
}

// Where empty levels get no tab, a row whose shown level runs out of data shows the first level
// that has data instead of an empty detail without a tab.
TEST_F(MasterRowTabsTest, ARowWhoseLevelLosesItsDataShowsTheFirstLevelWithData) {
  ShowWithTabs(dtpTop);
  TcxGridTableView* towns = ActiveDetail(1);
  ASSERT_NE(towns, nullptr);
  // Districts too, chosen and filled from code, then the towns again.
  MasterRow(1)->SetActiveDetailIndex(1);
  Run();
  TcxGridTableView* districts = FillDetail(1, 2);
  ASSERT_NE(districts, nullptr);
  ASSERT_NE(districts, towns);
  MasterRow(1)->SetActiveDetailIndex(0);
  MasterLevel->GetOptions()->SetTabsForEmptyDetails(false);
  Run();
  ASSERT_EQ(MasterRow(1)->GetActiveDetailIndex(), 0);
  ASSERT_TRUE(View->IsDetailVisible(towns));

  towns->GetDataController()->SetRecordCount(0);
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 1);
  EXPECT_EQ(ActiveDetail(1), districts);
  EXPECT_TRUE(View->IsDetailVisible(districts));
  EXPECT_FALSE(View->IsDetailVisible(towns));
  ASSERT_NE(Tabs(1), nullptr);
  EXPECT_EQ(Tabs(1)->SelectedLevel(), DistrictsLevel);
  // No level with data: no detail at all rather than an empty one without a tab.
  districts->GetDataController()->SetRecordCount(0);
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), -1);
  EXPECT_FALSE(View->IsDetailVisible(districts));
  EXPECT_FALSE(View->IsDetailVisible(towns));
  districts->GetDataController()->SetRecordCount(2);
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 1);
  EXPECT_TRUE(View->IsDetailVisible(districts));
  // With tabs for empty levels the choice stands.
  MasterLevel->GetOptions()->SetTabsForEmptyDetails(true);
  MasterRow(1)->SetActiveDetailIndex(0);
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 0);
  EXPECT_TRUE(View->IsDetailVisible(towns));
}

// A record dragged over the grid and resting on a level tab of an expanded master row: after the
// grid's drag-opening wait the row shows that level's detail.
TEST_F(MasterRowTabsTest, ADragRestingOnARowsDetailTabSwitchesTheTabAfterTheGridsWait) {
  ShowWithTabs(dtpTop);
  View->SetDragMode(dmAutomatic);
  TcxGridLevelTabControl* tabs = Tabs(1);
  ASSERT_NE(tabs, nullptr);
  TPoint tab{-1, -1};
  for (Integer x = 0; x < tabs->GetWidth() && tab.X < 0; ++x)
    if (tabs->GetTabVisibleIndexAt(x, tabs->GetHeight() / 2) == 1) tab = tabs->ClientToScreen(TPoint{x + 5, tabs->GetHeight() / 2});
  ASSERT_GE(tab.X, 0);
  // A press on the last row's country, moved past the drag threshold, starts the drag.
  const TRect cell = RowInfo(3)->Cell(0)->GetBounds();
  const TPoint from = View->GetSite()->ClientToScreen(TPoint{cell.Left + 5, cell.Top + cell.Height() / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(from.X, from.Y);
  Run();
  int step = 0;
  orv::headless::SetIdleHandler([&]() {
    if (step++ > 0) return false;
    orv::headless::MouseMove(from.X, from.Y - 12);
    return true;
  });
  orv::headless::MouseDown(0);
  Run();
  orv::headless::SetIdleHandler(nullptr);
  ASSERT_NE(GetDragObject(), nullptr);
  orv::headless::MouseMove(tab.X, tab.Y);
  Run();
  orv::headless::AdvanceTime(DWORD(Grid->GetDragOpeningWaitTime() - 1));
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 0) << "not before the wait";
  orv::headless::MouseMove(tab.X + 1, tab.Y);  // the same tab: the wait goes on
  Run();
  orv::headless::AdvanceTime(1);
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 1);
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(Grid->GetController()->GetDragOpenInfoValue(), nullptr);
}

TEST_F(MasterRowTabsTest, OnlyTheFocusedMasterRowsTabsShowAccelerators) {
  TownsLevel->SetCaption("&Города"_a);
  MasterLevel->GetOptions()->SetDetailTabsPosition(dtpTop);
  Layout();
  Expand(1, 2);
  Expand(2, 2);
  MasterRow(2)->SetFocused(true);
  Run();
  ASSERT_NE(Tabs(1), nullptr);
  ASSERT_NE(Tabs(2), nullptr);
  EXPECT_TRUE(Tabs(2)->GetShowAccelerators());
  EXPECT_FALSE(Tabs(1)->GetShowAccelerators());
  // Alt+letter reaches the focused row's tabs through the row.
  EXPECT_EQ(MasterRow(2)->GetActiveDetailIndex(), 0);
  DistrictsLevel->SetCaption("&Районы"_a);
  Run();
  EXPECT_TRUE(RowInfo(2)->ProcessDialogChar(char(0xD0)));  // 'Р' in the Windows-1251 code page
  Run();
  EXPECT_EQ(MasterRow(2)->GetActiveDetailIndex(), 1);
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 0);
}

// Alt+letter pressed in the master view (its focused row) or in a detail shown in a row: the
// row's level tabs take the accelerator and the site never handles the key itself.
TEST_F(MasterRowTabsTest, AltLetterReachesTheMasterRowsTabsFromTheMasterAndFromTheDetail) {
  DistrictsLevel->SetCaption("&Районы"_a);
  TownsLevel->SetCaption("&Города"_a);
  MasterLevel->GetOptions()->SetDetailTabsPosition(dtpTop);
  Layout();
  Expand(1, 2);
  Expand(2, 2);
  MasterRow(2)->SetFocused(true);
  Run();
  ASSERT_NE(Tabs(2), nullptr);
  const char districtsKey = char(0xD0);  // 'Р' in the Windows-1251 code page
  const char townsKey = char(0xC3);      // 'Г'

  // In the master view: the focused row's tabs, not the other expanded row's.
  TMessage message{CN_SYSCHAR, WPARAM(Byte(districtsKey)), 0, 0};
  View->GetSite()->GetWindowProc()(message);
  EXPECT_EQ(message.Msg, 0u);
  Run();
  EXPECT_EQ(MasterRow(2)->GetActiveDetailIndex(), 1);
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 0);

  // A character no tab has is left to the site.
  TMessage other{CN_SYSCHAR, WPARAM('q'), 0, 0};
  View->GetSite()->GetWindowProc()(other);
  EXPECT_EQ(other.Msg, UINT(CN_SYSCHAR));

  // In the detail shown in row 1, which holds the focus: its master row's tabs.
  TcxGridTableView* towns = FillDetail(1, 2);
  ASSERT_NE(towns, nullptr);
  ASSERT_NE(towns->GetSite(), nullptr);
  towns->GetViewData()->RecordAt(0)->SetFocused(true);
  Run();
  ASSERT_EQ(Grid->GetFocusedView(), towns);
  ASSERT_TRUE(MasterRow(1)->GetFocused());
  TMessage fromDetail{CN_SYSCHAR, WPARAM(Byte(districtsKey)), 0, 0};
  towns->GetSite()->GetWindowProc()(fromDetail);
  EXPECT_EQ(fromDetail.Msg, 0u);
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 1);
  EXPECT_EQ(MasterRow(2)->GetActiveDetailIndex(), 1);

  // Back again from the detail now shown there.
  TcxGridTableView* districts = ActiveDetail(1);
  ASSERT_NE(districts, nullptr);
  TMessage back{CN_SYSCHAR, WPARAM(Byte(townsKey)), 0, 0};
  districts->GetSite()->GetWindowProc()(back);
  EXPECT_EQ(back.Msg, 0u);
  Run();
  EXPECT_EQ(MasterRow(1)->GetActiveDetailIndex(), 0);
}

// Moving the top record of a master or of a detail, with the grid's layout changes recorded as
// they run (the view laid out, nil for the whole grid).
class MasterRowTopRecordTest : public MasterRowTest {
 protected:
  std::vector<TcxCustomGridView*> LayoutsDuring(const std::function<void()>& action) {
    std::vector<TcxCustomGridView*> layouts;
    auto onLayout = [&](TcxCustomGrid*, TcxCustomGridView* view) { layouts.push_back(view); };
    Grid->SetOnLayoutChanged(TcxGridLayoutChangedEvent::Callable(onLayout));
    action();
    Run();
    Grid->SetOnLayoutChanged(TcxGridLayoutChangedEvent());
    return layouts;
  }
  static TcxCustomGridTableController* ControllerOf(TcxCustomGridView* view) {
    return static_cast<TcxCustomGridTableController*>(view->GetController());
  }
  static TcxGridRowsViewInfo* RowsOf(TcxCustomGridView* view) {
    return static_cast<TcxGridTableViewInfo*>(view->GetViewInfo())->RowsViewInfo();
  }
  orv::TSurface CaptureGrid() { return orv::headless::CaptureWindow(Grid->GetHandle()); }
};

TEST_F(MasterRowTopRecordTest, ADetailScrolledByOneRecordShiftsItsRowsWithoutALayoutAndLooksFreshlyLaidOut) {
  FillTowns(30);
  Layout();
  TcxGridTableView* detail = Expand(1, 40);
  ASSERT_NE(detail, nullptr);
  TcxCustomGridTableController* inDetail = ControllerOf(detail);
  ASSERT_GT(inDetail->GetVisibleRecordCount(), 2);
  ASSERT_LT(inDetail->GetVisibleRecordCount(), 40);
  TcxCustomGridRowViewInfo* second = RowsOf(detail)->Row(1);
  const Integer firstTop = RowsOf(detail)->Row(0)->GetBounds().Top;
  const TRect site = detail->GetSite()->GetBoundsRect();
  const Integer masterTop = ControllerOf(View)->GetTopRecordIndex();
  EXPECT_TRUE(LayoutsDuring([&] { inDetail->SetTopRecordIndex(1); }).empty());
  EXPECT_EQ(inDetail->GetTopRecordIndex(), 1);
  EXPECT_EQ(RowsOf(detail)->Row(0), second) << "the second row kept and moved up";
  EXPECT_EQ(RowsOf(detail)->Row(0)->GetGridRecord()->GetIndex(), 1);
  EXPECT_EQ(RowsOf(detail)->Row(0)->GetBounds().Top, firstTop);
  EXPECT_EQ(detail->GetSite()->GetBoundsRect(), site);
  EXPECT_EQ(ControllerOf(View)->GetTopRecordIndex(), masterTop);
  // The shifted and scrolled detail shows what the whole grid laid out and painted again shows.
  const orv::TSurface shifted = CaptureGrid();
  Integer detailLayouts = 0;
  for (TcxCustomGridView* view : LayoutsDuring([&] {
         detail->LayoutChanged(true);
         Grid->SizeChanged();
       }))
    if (view == detail) ++detailLayouts;
  ASSERT_EQ(detailLayouts, 1);
  ASSERT_EQ(inDetail->GetTopRecordIndex(), 1);
  ASSERT_EQ(RowsOf(detail)->Row(0)->GetGridRecord()->GetIndex(), 1);
  Grid->Invalidate();
  detail->GetSite()->Invalidate();
  Run();
  const orv::TSurface fresh = CaptureGrid();
  ASSERT_EQ(shifted.Width(), fresh.Width());
  ASSERT_EQ(shifted.Height(), fresh.Height());
  Integer differing = 0;
  for (int y = 0; y < fresh.Height(); ++y)
    for (int x = 0; x < fresh.Width(); ++x)
      if ((shifted.Pixel(x, y) & 0xFFFFFF) != (fresh.Pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(MasterRowTopRecordTest, AMasterScrolledByOneRecordIsLaidOutAgainAndItsExpandedDetailFollows) {
  FillTowns(30);
  Layout();
  TcxGridTableView* detail = Expand(2, 3);
  ASSERT_NE(detail, nullptr);
  TcxCustomGridTableController* controller = ControllerOf(View);
  ASSERT_EQ(controller->GetTopRecordIndex(), 0);
  const Integer firstHeight = RowInfo(0)->GetBounds().Height();
  const TRect site = detail->GetSite()->GetBoundsRect();
  const std::vector<TcxCustomGridView*> layouts = LayoutsDuring([&] { controller->SetTopRecordIndex(1); });
  // Laid out afresh, not shifted: a shift lays nothing out. (The rows' objects cannot tell: a new
  // row may be given the memory the old one freed.)
  EXPECT_EQ(layouts, std::vector<TcxCustomGridView*>{nullptr}) << "measured again: one layout of the grid";
  EXPECT_EQ(controller->GetTopRecordIndex(), 1);
  EXPECT_EQ(Rows()->Row(0)->GetGridRecord()->GetIndex(), 1);
  EXPECT_EQ(detail->GetSite()->GetTop(), site.Top - firstHeight);
  EXPECT_EQ(detail->GetSite()->GetBoundsRect(), RowInfo(2)->DetailsSiteViewInfo()->GetClientBoundsValue());
}

TEST_F(MasterRowTopRecordTest, AJumpTooFarToShiftLaysADetailOutInItsBoundsAndMeasuresAMasterAgain) {
  FillTowns(60);
  Layout();
  TcxGridTableView* detail = Expand(1, 60);
  ASSERT_NE(detail, nullptr);
  TcxCustomGridTableController* inDetail = ControllerOf(detail);
  ASSERT_LT(inDetail->GetVisibleRecordCount(), 20);
  const TRect site = detail->GetSite()->GetBoundsRect();
  EXPECT_EQ(LayoutsDuring([&] { inDetail->SetTopRecordIndex(30); }), std::vector<TcxCustomGridView*>{detail});
  EXPECT_EQ(inDetail->GetTopRecordIndex(), 30);
  EXPECT_EQ(RowsOf(detail)->Row(0)->GetGridRecord()->GetIndex(), 30);
  EXPECT_EQ(detail->GetSite()->GetBoundsRect(), site);
  TcxCustomGridTableController* controller = ControllerOf(View);
  ASSERT_LT(controller->GetVisibleRecordCount(), 20);
  EXPECT_EQ(LayoutsDuring([&] { controller->SetTopRecordIndex(30); }), std::vector<TcxCustomGridView*>{nullptr});
  EXPECT_EQ(controller->GetTopRecordIndex(), 30);
  EXPECT_EQ(Rows()->Row(0)->GetGridRecord()->GetIndex(), 30);
}

TEST_F(MasterRowTopRecordTest, ADetailLaidOutWithinItsMasterKeepsItsLastPageFullWithOneNotice) {
  FillTowns(30);
  Layout();
  TcxGridTableView* detail = Expand(1, 40);
  ASSERT_NE(detail, nullptr);
  TcxCustomGridTableController* inDetail = ControllerOf(detail);
  const Integer page = inDetail->GetVisibleRecordCount();
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 30);
  inDetail->SetTopRecordIndex(40);
  Run();
  ASSERT_EQ(inDetail->GetTopRecordIndex(), 40 - page);
  const Integer masterTop = ControllerOf(View)->GetTopRecordIndex();
  std::vector<Integer> tops;
  auto onTop = [&](TObject*) { tops.push_back(inDetail->GetTopRecordIndex()); };
  detail->SetOnTopRecordIndexChanged(TNotifyEvent::Callable(onTop));
  // Ten records go from the detail's end: its layout, run within the master's, finds its top
  // past the last full page and brings it back, once.
  TcxCustomDataController* dc = detail->GetDataController();
  dc->SetRecordCount(30);
  Run();
  EXPECT_EQ(tops, std::vector<Integer>{30 - page});
  EXPECT_EQ(inDetail->GetTopRecordIndex(), 30 - page);
  EXPECT_EQ(RowsOf(detail)->Row(0)->GetGridRecord()->GetIndex(), 30 - page);
  EXPECT_EQ(RowsOf(detail)->Row(page - 1)->GetGridRecord()->GetIndex(), 29);
  EXPECT_EQ(ControllerOf(View)->GetTopRecordIndex(), masterTop);
  // What it shows is what the grid laid out and painted afresh shows.
  const orv::TSurface checked = CaptureGrid();
  tops.clear();
  detail->LayoutChanged(true);
  Grid->SizeChanged();
  Run();
  EXPECT_TRUE(tops.empty());
  Grid->Invalidate();
  detail->GetSite()->Invalidate();
  Run();
  const orv::TSurface fresh = CaptureGrid();
  ASSERT_EQ(checked.Width(), fresh.Width());
  ASSERT_EQ(checked.Height(), fresh.Height());
  Integer differing = 0;
  for (int y = 0; y < fresh.Height(); ++y)
    for (int x = 0; x < fresh.Width(); ++x)
      if ((checked.Pixel(x, y) & 0xFFFFFF) != (fresh.Pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0);
}

// The master view makes its records again when its level starts or stops having visible detail
// levels, not when one of several detail levels comes or goes: a listener of the grid hears each
// rebuild.
TEST_F(MasterRowTest, TheRecordsAreMadeAgainWhenTheLastDetailLevelGoesOrTheFirstComes) {
  struct TRebuilds : public IcxGridNotificationHandler {
    std::vector<TObject*> Views;
    TcxGridNotificationKinds NotificationKinds() override { return {gnkRecordCountChanged}; }
    void Notify(TcxGridNotificationKind kind, TObject* data, Boolean& handled) override { Views.push_back(data); }
  } rebuilds;
  TcxGridLevel* countries = AddDetailLevel("Страны"_a, "Страна"_a);
  Layout();
  Grid->AddListener(&rebuilds);
  countries->SetVisible(false);
  Run();
  EXPECT_TRUE(rebuilds.Views.empty()) << "one detail level is left";
  TownsLevel->SetVisible(false);
  Run();
  EXPECT_EQ(rebuilds.Views, (std::vector<TObject*>{View}));
  rebuilds.Views.clear();
  TownsLevel->SetVisible(true);
  Run();
  ASSERT_FALSE(rebuilds.Views.empty());
  for (TObject* view : rebuilds.Views) EXPECT_EQ(view, View);
  Grid->RemoveListener(&rebuilds);
}

// A change a program hands the grid for a view; it counts its runs.
class TCountedViewChange : public TcxCustomGridViewChange {
  ORV_CLASS(TCountedViewChange, TcxCustomGridViewChange)
 public:
  explicit TCountedViewChange(TcxCustomGridView* gridView) : TcxCustomGridViewChange(gridView) {}
  void Run() override { ++Runs; }
  static inline int Runs = 0;
};

// A view that goes away while the grid runs a batch of held changes takes its changes still
// waiting in that batch with it: the master's data emptied from its focused record event frees
// the detail shown in a row, and the detail's changes queued behind the focus move do not run on
// the freed view.
TEST_F(MasterRowTest, ADetailFreedWhileABatchRunsTakesItsWaitingChangesWithIt) {
  Layout();
  TcxGridTableView* detail = Expand(0, 2);
  ASSERT_NE(detail, nullptr);
  std::unique_ptr<TcxGridListenerLink, orv::FreeDeleter> link(detail->AddListenerLink());
  Boolean empty = false;
  auto emptyMaster = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord*, Boolean) {
    if (std::exchange(empty, false)) View->GetDataController()->SetRecordCount(0);
  };
  View->SetOnFocusedRecordChanged(TcxGridFocusedRecordChangedEvent::Callable(emptyMaster));
  TCountedViewChange::Runs = 0;
  Grid->BeginUpdate();
  empty = true;
  View->GetDataController()->ChangeFocusedRowIndex(2);
  detail->ViewChanged();
  detail->AddChange(new TCountedViewChange(detail));
  ASSERT_EQ(Grid->GetChangeCount(), 3);
  Grid->EndUpdate();
  EXPECT_EQ(link->GetGridView(), nullptr) << "the detail went with the master's records";
  EXPECT_EQ(TCountedViewChange::Runs, 0);
  EXPECT_EQ(View->GetDataController()->GetRecordCount(), 0);
  // The master's own changes still run: a change of the master held with the detail's runs.
  Grid->BeginUpdate();
  View->AddChange(new TCountedViewChange(View));
  Grid->EndUpdate();
  EXPECT_EQ(TCountedViewChange::Runs, 1);
  Run();
}

// Asked for the detail view of a level, the view data opens the first master row in view on that
// level's tab and answers the detail shown there; a row already open in view is taken first.
TEST_F(MasterRowTest, TheViewDataOpensTheFirstRowInViewOnTheLevelAskedFor) {
  TcxGridLevel* countriesLevel = AddDetailLevel("Страны"_a, "Страна"_a);
  Layout();
  TcxCustomGridViewData* data = View->GetViewData();
  ASSERT_FALSE(MasterRow(0)->GetExpanded());
  TcxCustomGridView* detail = data->GetDetailView(countriesLevel);
  Run();
  EXPECT_TRUE(MasterRow(0)->GetExpanded());
  EXPECT_EQ(MasterRow(0)->GetActiveDetailIndex(), countriesLevel->GetIndex());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail, MasterRow(0)->GetActiveDetailGridView());
  EXPECT_EQ(detail->GetLevel(), countriesLevel);
  // Row 2 open, row 0 closed: row 2 is the one in view that is open already.
  MasterRow(0)->SetExpanded(false);
  MasterRow(2)->SetExpanded(true);
  Run();
  detail = data->GetDetailView(TownsLevel);
  Run();
  EXPECT_FALSE(MasterRow(0)->GetExpanded());
  EXPECT_EQ(MasterRow(2)->GetActiveDetailIndex(), TownsLevel->GetIndex());
  EXPECT_EQ(detail, MasterRow(2)->GetActiveDetailGridView());
}


// Whether the view shows all of its data: every record whole, and a last master row's expanded
// detail not cut off.
TEST_F(MasterRowTest, TheDataCountsAsFullyVisibleOnlyWhileEveryRecordAndTheLastDetailAreShownWhole) {
  auto* controller = static_cast<TcxGridTableController*>(View->GetController());
  Layout();
  EXPECT_TRUE(controller->IsDataFullyVisible(dirDown)) << "four collapsed rows";
  Expand(3, 2);
  ASSERT_TRUE(RowInfo(3)->IsFullyVisible());
  EXPECT_TRUE(controller->IsDataFullyVisible(dirDown)) << "the last row's small detail fits";
  FillDetail(3, 40);
  ASSERT_FALSE(RowInfo(3)->IsFullyVisible());
  EXPECT_FALSE(controller->IsDataFullyVisible(dirDown)) << "the last row's detail is cut off";
  MasterRow(3)->SetExpanded(false);
  FillTowns(60);
  Run();
  ASSERT_LT(controller->GetVisibleRecordCount(), 60);
  EXPECT_FALSE(controller->IsDataFullyVisible(dirDown)) << "more rows than the view holds";
  FillTowns(1);
  Run();
  Expand(0, 40);
  ASSERT_EQ(controller->GetVisibleRecordCount(), 1);
  ASSERT_FALSE(RowInfo(0)->DetailsSiteViewInfo()->GetFullyVisible());
  EXPECT_FALSE(controller->IsDataFullyVisible(dirDown)) << "a single row whose detail is cut off";
}

}  // namespace
}  // namespace grid_table_view_test
