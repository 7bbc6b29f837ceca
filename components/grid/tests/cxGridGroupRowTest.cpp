// Group rows of the grid table view over the fixture towns grouped by country: the group text
// with its count, expanding and collapsing by keys and by the mouse, group summaries in group
// footers, the Office 2003 and the standard group row look, and their golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/data/cxCustomData.h"
#include "components/grid/cxGridGroupRowViewInfo.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/drawing/GoldenImage.h"

namespace grid_table_view_test {
namespace {

std::string GroupGoldenPath(const char* name) {
  return std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/" + name;
}

class GroupRowTest : public GridTableViewTest {
 public:
  // The main window's grid grouped by country, with a count per group.
  void GroupByCountry() {
    ConfigureAsApplication();
    FillTowns();
    Country()->SetGroupIndex(0);
    auto* count = static_cast<TcxGridTableSummaryItem*>(
        View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->Add());
    count->SetKind(skCount);
    count->SetPosition(spGroup);
  }
  TcxGridColumn* Country() const { return View->GetColumn(0); }
  TcxGridColumn* City() const { return View->GetColumn(1); }
  TcxGridGroupRowViewInfo* GroupRow(Integer i) const { return dynamic_cast<TcxGridGroupRowViewInfo*>(Rows()->Row(i)); }
  void ExpectGolden(const char* name) {
    const orv::TImageCheck check = orv::MatchGoldenImage(Capture(), GroupGoldenPath(name));
    EXPECT_TRUE(check) << check.Message;
  }
  AnsiString GroupText(Integer i) {
    TcxGridGroupRowViewInfo* row = GroupRow(i);
    AnsiString text = row->CellViewInfo()->Text();
    if (row->BeginningSpacer()) text += row->BeginningSpacer()->Text();
    for (Integer c = 0; c < row->SummaryCellCount(); ++c)
      text += row->SummaryCell(c)->Text() + row->SummaryCell(c)->SeparatorViewInfo()->Text();
    if (row->EndingSpacer()) text += row->EndingSpacer()->Text();
    return text;
  }
  void Key(Word key) {
    Word k = key;
    View->GetController()->KeyDown(k, TShiftState());
    Run();
  }
};

TEST_F(GroupRowTest, CollapsedGroupsShowTheCountryAndTheCountOfItsTowns) {
  GroupByCountry();
  Grid->SetBounds(0, 0, 660, 300);
  Layout();
  // Nine countries, sorted; Russia has two towns.
  ASSERT_EQ(View->GetDataController()->GetRowCount(), 9);
  for (Integer i = 0; i < 9; ++i) ASSERT_NE(GroupRow(i), nullptr) << i;
  EXPECT_EQ(GroupText(0), "Страна : Австралия (COUNT=1)"_a);
  EXPECT_EQ(GroupText(6), "Страна : Россия (COUNT=2)"_a);
  // The Office 2003 group row: twice the text height + 4, plus its 2-pixel line, no separator,
  // the text at the bottom and the expand button in the bottom text band.
  TcxGridGroupRowViewInfo* row = GroupRow(0);
  EXPECT_EQ(row->GetBounds().Height(), Rows()->CalculateGroupRowHeight(false));
  EXPECT_EQ(row->GetSeparatorWidth(), 0);
  EXPECT_EQ(row->CellViewInfo()->GetAlignmentVert(), vaBottom);
  EXPECT_TRUE(row->CellViewInfo()->Borders().Contains(bBottom));
  EXPECT_EQ(row->CellViewInfo()->BorderWidth(bBottom), 2);
  const TRect& button = row->ExpandButtonBounds();
  EXPECT_GT(button.Top, row->GetBounds().Top + row->GetBounds().Height() / 2 - 2);
  EXPECT_LT(button.Bottom, row->GetBounds().Bottom);
}

// Summaries in the group row: one run after the text, " (" first, ", " between, ")" last, each
// piece right after the one before; aligned with the columns, a column's summary stands under its
// header inside 2 pixels of its edges, after the run of the summaries without a column.
TEST_F(GroupRowTest, GroupSummariesFollowTheGroupTextOrStandUnderTheirColumns) {
  GroupByCountry();
  TcxGridColumn* lon = View->GetColumn(2);
  TcxDataSummaryItems* items = View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems();
  auto* lonCount = static_cast<TcxGridTableSummaryItem*>(items->Add());
  lonCount->SetColumn(lon);
  lonCount->SetKind(skCount);
  lonCount->SetPosition(spGroup);
  auto* footerOnly = static_cast<TcxGridTableSummaryItem*>(items->Add());
  footerOnly->SetColumn(View->GetColumn(3));
  footerOnly->SetKind(skCount);
  footerOnly->SetPosition(spFooter);
  lon->SetGroupSummaryAlignment(taRightJustify);
  Grid->SetBounds(0, 0, 660, 300);
  Layout();

  TcxGridGroupRowViewInfo* row = GroupRow(0);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->SummaryCellCount(), 2);
  ASSERT_NE(row->BeginningSpacer(), nullptr);
  ASSERT_NE(row->EndingSpacer(), nullptr);
  EXPECT_EQ(row->BeginningSpacer()->Text(), " ("_a);
  EXPECT_EQ(row->SummaryCell(0)->SeparatorViewInfo()->Text(), ", "_a);
  EXPECT_EQ(row->SummaryCell(1)->SeparatorViewInfo()->Text(), ""_a);
  EXPECT_EQ(row->EndingSpacer()->Text(), ")"_a);
  EXPECT_EQ(row->BeginningSpacer()->GetBounds().Right, row->SummaryCell(0)->GetBounds().Left);
  EXPECT_EQ(row->SummaryCell(0)->GetBounds().Right, row->SummaryCell(1)->GetBounds().Left);
  EXPECT_EQ(row->SummaryCell(1)->GetBounds().Right, row->EndingSpacer()->GetBounds().Left);
  EXPECT_GT(row->SummaryCell(1)->GetBounds().Width(), row->SummaryCell(1)->SeparatorViewInfo()->GetBounds().Width());

  View->GetOptionsView()->SetGroupSummaryLayout(gslAlignWithColumns);
  Layout();
  ASSERT_EQ(View->GetOptionsView()->GetGroupSummaryLayoutInEffect(), gslAlignWithColumns);
  row = GroupRow(0);
  ASSERT_EQ(row->SummaryCellCount(), 2);
  ASSERT_NE(row->EndingSpacer(), nullptr);
  // The count without a column alone between the spacers, with no separator.
  EXPECT_EQ(row->SummaryCell(0)->SeparatorViewInfo()->Text(), ""_a);
  EXPECT_EQ(row->BeginningSpacer()->GetBounds().Right, row->SummaryCell(0)->GetBounds().Left);
  EXPECT_EQ(row->SummaryCell(0)->GetBounds().Right, row->EndingSpacer()->GetBounds().Left);
  TcxGridColumnHeaderViewInfo* header = nullptr;
  for (Integer i = 0; i < Header()->Count(); ++i)
    if (Header()->Item(i)->GetColumn() == lon) header = Header()->Item(i);
  ASSERT_NE(header, nullptr);
  TcxGridGroupSummaryCellViewInfo* under = row->SummaryCell(1);
  EXPECT_EQ(under->SeparatorViewInfo()->Text(), ""_a);
  EXPECT_EQ(under->GetBounds().Right, header->GetBounds().Right - 2);
  EXPECT_GE(under->GetBounds().Left, header->GetDataCellLeft() + 2);
  EXPECT_GE(under->GetBounds().Left, row->EndingSpacer()->GetBounds().Right + 4);
  EXPECT_EQ(under->GetAlignmentHorz(), taLeftJustify);
}

// Distributed, two summaries under one column share its whole span, each at least as wide as
// its text, and place their texts by the column's group summary alignment.
TEST_F(GroupRowTest, DistributedSummariesShareTheirColumnsSpan) {
  GroupByCountry();
  TcxGridColumn* city = View->GetColumn(1);
  TcxDataSummaryItems* items = View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems();
  for (Integer i = 0; i < 2; ++i) {
    auto* item = static_cast<TcxGridTableSummaryItem*>(items->Add());
    item->SetColumn(city);
    item->SetKind(skCount);
    item->SetPosition(spGroup);
  }
  city->SetGroupSummaryAlignment(taCenter);
  View->GetOptionsView()->SetGroupSummaryLayout(gslAlignWithColumnsAndDistribute);
  Grid->SetBounds(0, 0, 660, 300);
  Layout();
  ASSERT_EQ(View->GetOptionsView()->GetGroupSummaryLayoutInEffect(), gslAlignWithColumnsAndDistribute);
  TcxGridGroupRowViewInfo* row = GroupRow(0);
  ASSERT_EQ(row->SummaryCellCount(), 3);
  TcxGridColumnHeaderViewInfo* header = nullptr;
  for (Integer i = 0; i < Header()->Count(); ++i)
    if (Header()->Item(i)->GetColumn() == city) header = Header()->Item(i);
  ASSERT_NE(header, nullptr);
  TcxGridGroupSummaryCellViewInfo* first = row->SummaryCell(1);
  TcxGridGroupSummaryCellViewInfo* second = row->SummaryCell(2);
  EXPECT_EQ(first->SeparatorViewInfo()->Text(), ", "_a);
  EXPECT_EQ(second->SeparatorViewInfo()->Text(), ""_a);
  const Integer left = std::max(Integer(row->EndingSpacer()->GetBounds().Right + 4), Integer(header->GetDataCellLeft() + 2));
  EXPECT_EQ(first->GetBounds().Left, left);
  EXPECT_EQ(first->GetBounds().Right, second->GetBounds().Left);
  EXPECT_EQ(second->GetBounds().Right, header->GetBounds().Right - 2);
  EXPECT_GE(first->GetBounds().Width(), first->CalculateWidth());
  EXPECT_GE(second->GetBounds().Width(), second->CalculateWidth());
  EXPECT_EQ(first->GetAlignmentHorz(), taCenter);
  EXPECT_EQ(row->SummaryCell(0)->GetAlignmentHorz(), taLeftJustify);
}

// A group row's edge dragged at the indicator far above the row's text stops every group row at
// the least height its font allows.
TEST_F(GroupRowTest, AGroupRowDraggedFarUpStopsAtTheLeastHeightOfItsFont) {
  GroupByCountry();
  View->GetOptionsCustomize()->SetGroupRowSizing(true);
  Grid->SetBounds(0, 0, 660, 300);
  Layout();
  const Integer height = GroupRow(1)->GetBounds().Height();
  const Integer minimum = Rows()->CalculateGroupRowHeight(false);
  const auto dragBy = [&](Integer dy) {
    const TPoint edge{Indicator()->GetBounds().Left + 5, GroupRow(1)->GetBounds().Bottom - 1};
    EXPECT_NE(dynamic_cast<TcxGridRowSizingEdgeHitTest*>(ViewInfo()->GetHitTest(edge)), nullptr);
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
  ASSERT_EQ(height, minimum);
  dragBy(10);
  ASSERT_EQ(GroupRow(1)->GetBounds().Height(), height + 10);
  dragBy(-(height + 5));
  EXPECT_GT(View->GetOptionsView()->GetGroupRowHeight(), 0);
  EXPECT_EQ(GroupRow(0)->GetBounds().Height(), minimum);
  EXPECT_EQ(GroupRow(1)->GetBounds().Height(), minimum);
}

TEST_F(GroupRowTest, KeysAndTheExpandButtonOpenAndCloseAGroup) {
  GroupByCountry();
  Layout();
  // Russia: Right opens it, Left closes it.
  View->GetTableController()->SetFocusedRecordIndex(6);
  Run();
  Key(VK_RIGHT);
  ASSERT_EQ(View->GetDataController()->GetRowCount(), 11);
  EXPECT_EQ(dynamic_cast<TcxGridGroupRowViewInfo*>(Rows()->Row(7)), nullptr) << "a town row under the group";
  EXPECT_EQ(Rows()->Row(7)->GetGridRecord()->GetDisplayTexts(1), "Москва"_a);
  // The town rows are indented by nothing with one grouping level in the Office 2003 style.
  EXPECT_EQ(Rows()->Row(7)->LevelIndent(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(View->GetDataController()->GetRowCount(), 9);
  // A click on the expand button of the first group opens it.
  TcxGridGroupRowViewInfo* row = GroupRow(0);
  const TRect button = row->ExpandButtonBounds();
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(TPoint{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2});
  ASSERT_NE(hitTest, nullptr);
  EXPECT_EQ(hitTest->GetHitTestCode(), htExpandButton);
  View->GetController()->MouseDown(mbLeft, TShiftState(), (button.Left + button.Right) / 2,
                                   (button.Top + button.Bottom) / 2);
  View->GetController()->MouseUp(mbLeft, TShiftState(), (button.Left + button.Right) / 2,
                                 (button.Top + button.Bottom) / 2);
  Run();
  EXPECT_EQ(View->GetDataController()->GetRowCount(), 10);
  EXPECT_TRUE(View->GetTableViewData()->RecordAt(0)->GetExpanded());
}

// A double click on a group row's text opens the group; another closes it.
TEST_F(GroupRowTest, ADoubleClickOnAGroupRowOpensAndClosesIt) {
  GroupByCountry();
  Layout();
  const Integer collapsedRows = View->GetDataController()->GetRowCount();
  for (Boolean expanded : {true, false}) {
    const TRect cell = GroupRow(0)->CellViewInfo()->GetBounds();
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{cell.Right - 20, (cell.Top + cell.Bottom) / 2});
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::DoubleClick(p.X, p.Y);
    Run();
    EXPECT_EQ(View->GetTableViewData()->RecordAt(0)->GetExpanded(), expanded);
    EXPECT_EQ(View->GetDataController()->GetRowCount() > collapsedRows, expanded);
  }
}

// A summary value acts as its group row: a click focuses the row, a double click opens it.
TEST_F(GroupRowTest, AClickOnAGroupSummaryActsOnItsRow) {
  GroupByCountry();
  Layout();
  const auto pointOnSummary = [&](Integer row) {
    ASSERT_GT(GroupRow(row)->SummaryCellCount(), 0);
    const TRect cell = GroupRow(row)->SummaryCell(0)->GetBounds();
    ASSERT_GT(cell.Width(), 0);
    const TPoint centre{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
    TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(centre);
    ASSERT_NE(hitTest, nullptr);
    EXPECT_EQ(hitTest->GetHitTestCode(), htGroupSummary);
    const TPoint p = View->GetSite()->ClientToScreen(centre);
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  };
  pointOnSummary(3);
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(View->GetTableController()->GetFocusedRecordIndex(), 3);
  EXPECT_FALSE(View->GetTableViewData()->RecordAt(3)->GetExpanded());
  pointOnSummary(3);
  const TPoint at = SafeGetCursorPos();
  orv::headless::DoubleClick(at.X, at.Y);
  Run();
  EXPECT_TRUE(View->GetTableViewData()->RecordAt(3)->GetExpanded());
}

TEST_F(GroupRowTest, GroupFootersShowTheGroupsSummariesBelowTheirLastTown) {
  GroupByCountry();
  View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
  auto* towns = static_cast<TcxGridTableSummaryItem*>(
      View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->Add());
  towns->SetColumn(City());
  towns->SetKind(skCount);
  towns->SetPosition(spFooter);
  Grid->SetBounds(0, 0, 660, 340);
  View->GetDataController()->GetGroups()->FullExpand();
  Layout();
  // Австралия (group, Сидней), Германия (group, Берлин): each town row ends its group.
  TcxCustomGridRowViewInfo* sydney = Rows()->Row(1);
  ASSERT_EQ(dynamic_cast<TcxGridGroupRowViewInfo*>(sydney), nullptr);
  TcxGridRowFootersViewInfo* footers = sydney->FootersViewInfo();
  ASSERT_NE(footers, nullptr);
  ASSERT_EQ(footers->Count(), 1);
  TcxGridRowFooterViewInfo* footer = footers->Item(0);
  EXPECT_EQ(footer->GroupLevel(), 0);
  ASSERT_EQ(footer->GetItemCount(), 1);
  AnsiString text;
  footer->Item(0)->GetCaption(text);
  EXPECT_EQ(text, "1"_a);
  // The footer lies inside the row, below its cells, and makes the row taller.
  EXPECT_EQ(sydney->GetBottomPartHeight(), footers->GetFootersHeight() + sydney->GetSeparatorWidth() +
                                               (sydney->HasClosingGridLine() ? 1 : 0));
  EXPECT_GE(footer->GetBounds().Top, static_cast<TcxGridDataRowViewInfo*>(sydney)->ExistingCell(0)->GetBounds().Bottom);
  EXPECT_LE(footer->GetBounds().Bottom, sydney->GetBounds().Bottom);
  ExpectGolden("group-rows-footers.png");
  // Russia's first town does not end its group: no footer; the second does, and counts two.
  View->GetTableController()->SetTopRecordIndex(12);
  Run();
  Integer moscow = -1;
  for (Integer i = 0; i + 1 < Rows()->GetVisibleCount(); ++i)
    if (Rows()->Row(i)->GetGridRecord()->GetIsData() && Rows()->Row(i)->GetGridRecord()->GetDisplayTexts(1) == "Москва"_a)
      moscow = i;
  ASSERT_GE(moscow, 0);
  EXPECT_EQ(Rows()->Row(moscow)->FootersViewInfo(), nullptr);
  ASSERT_NE(Rows()->Row(moscow + 1)->FootersViewInfo(), nullptr);
  Rows()->Row(moscow + 1)->FootersViewInfo()->Item(0)->Item(0)->GetCaption(text);
  EXPECT_EQ(text, "2"_a);
}

TEST_F(GroupRowTest, TheIndentBesideAnOuterGroupsFooterShowsItsGroupColour) {
  GroupByCountry();
  View->GetOptionsView()->SetGroupRowStyle(grsStandard);
  City()->SetGroupIndex(1);
  View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
  auto* towns = static_cast<TcxGridTableSummaryItem*>(
      View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->Add());
  towns->SetColumn(View->GetColumn(2));
  towns->SetKind(skCount);
  towns->SetPosition(spFooter);
  Grid->SetBounds(0, 0, 660, 400);
  View->GetDataController()->GetGroups()->FullExpand();
  Layout();
  // Австралия, then Сидней, then the town that ends both groups: a footer for each.
  TcxCustomGridRowViewInfo* sydney = Rows()->Row(2);
  ASSERT_TRUE(sydney->GetGridRecord()->GetIsData());
  TcxGridRowFootersViewInfo* footers = sydney->FootersViewInfo();
  ASSERT_NE(footers, nullptr);
  ASSERT_EQ(footers->Count(), 2);
  const Integer indent = ViewInfo()->LevelIndent();
  const TRect inner = footers->Item(0)->GetBounds();
  const TRect outer = footers->Item(1)->GetBounds();
  const Integer left = sydney->GetBounds().Left;
  ASSERT_EQ(inner.Left, left + 2 * indent);
  ASSERT_EQ(outer.Left, left + indent);
  const orv::TSurface shot = Capture();
  auto at = [&](int x, int y) { return orv::PixelToColor(shot.Pixel(x, y)) & 0xFFFFFF; };
  TcxViewParams outerGroup, innerGroup;
  View->GetStyles()->GetGroupParams(sydney->GetGridRecord(), 0, outerGroup);
  View->GetStyles()->GetGroupParams(sydney->GetGridRecord(), 1, innerGroup);
  // Beside the inner footer both indents go on; beside the outer one only the outer group's.
  const Integer y1 = (inner.Top + inner.Bottom) / 2;
  const Integer y2 = (outer.Top + outer.Bottom) / 2;
  EXPECT_EQ(at(left + indent / 2, y1), COLORREF(ColorToRGB(outerGroup.Color)));
  EXPECT_EQ(at(left + indent + indent / 2, y1), COLORREF(ColorToRGB(innerGroup.Color)));
  EXPECT_EQ(at(left + indent / 2, y2), COLORREF(ColorToRGB(outerGroup.Color)));
}

TEST_F(GroupRowTest, AlwaysVisibleFootersShowUnderACollapsedGroup) {
  GroupByCountry();
  View->GetOptionsView()->SetGroupFooters(gfAlwaysVisible);
  auto* towns = static_cast<TcxGridTableSummaryItem*>(
      View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->Add());
  towns->SetColumn(City());
  towns->SetKind(skCount);
  towns->SetPosition(spFooter);
  Layout();
  View->GetTableController()->SetTopRecordIndex(6);
  Run();
  Integer russia = -1;
  for (Integer i = 0; i < Rows()->GetVisibleCount(); ++i)
    if (GroupRow(i) && GroupText(i) == "Страна : Россия (COUNT=2)"_a) russia = i;
  ASSERT_GE(russia, 0);
  TcxGridRowFootersViewInfo* footers = GroupRow(russia)->FootersViewInfo();
  ASSERT_NE(footers, nullptr);
  AnsiString text;
  footers->Item(0)->Item(0)->GetCaption(text);
  EXPECT_EQ(text, "2"_a);
}

// With footers always shown, a group's footer lies at that group's own indent, under its last town
// and under the group row when collapsed: the whole band beside it is painted, none left as it was.
TEST_F(GroupRowTest, AlwaysVisibleFootersStartAtTheirGroupsIndentAndLeaveNoUnpaintedGap) {
  GroupByCountry();
  View->GetOptionsView()->SetGroupRowStyle(grsStandard);
  View->GetOptionsView()->SetGroupFooters(gfAlwaysVisible);
  View->GetStyles()->SetGroup(MakeStyle(clRed));
  View->GetStyles()->SetFooter(MakeStyle(clLime));
  auto* towns = static_cast<TcxGridTableSummaryItem*>(
      View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->Add());
  towns->SetColumn(City());
  towns->SetKind(skCount);
  towns->SetPosition(spFooter);
  Grid->SetBounds(0, 0, 660, 340);
  View->GetDataController()->GetGroups()->FullExpand();
  Layout();
  // Австралия (group, Сидней): the town row ends the group and carries its footer.
  TcxCustomGridRowViewInfo* sydney = Rows()->Row(1);
  ASSERT_EQ(dynamic_cast<TcxGridGroupRowViewInfo*>(sydney), nullptr);
  TcxGridRowFootersViewInfo* footers = sydney->FootersViewInfo();
  ASSERT_NE(footers, nullptr);
  ASSERT_EQ(footers->Count(), 1);
  const TRect footer = footers->Item(0)->GetBounds();
  EXPECT_EQ(footers->Item(0)->GroupLevel(), 0);
  EXPECT_EQ(footer.Left, Rows()->Row(0)->GetBounds().Left);
  const orv::TSurface shot = Capture();
  const Integer y = (footer.Top + footer.Bottom) / 2;
  const COLORREF lime = COLORREF(ColorToRGB(clLime));
  for (Integer x = sydney->GetBounds().Left + 2; x < sydney->GetBounds().Left + sydney->TableViewInfo()->LevelIndent(); x += 4)
    EXPECT_EQ(COLORREF(orv::PixelToColor(shot.Pixel(x, y)) & 0xFFFFFF), lime) << x;
  // Collapsed, the group row carries the footer, again at the group row's own left.
  View->GetDataController()->GetGroups()->FullCollapse();
  Layout();
  footers = Rows()->Row(0)->FootersViewInfo();
  ASSERT_NE(footers, nullptr);
  EXPECT_EQ(footers->Item(0)->GetBounds().Left, Rows()->Row(0)->GetBounds().Left);
}

TEST_F(GroupRowTest, Office2003GroupRowsGolden) {
  GroupByCountry();
  Grid->SetBounds(0, 0, 560, 300);
  Layout();
  View->GetTableController()->SetFocusedRecordIndex(6);
  Key(VK_RIGHT);
  ExpectGolden("group-rows-office11.png");
}

TEST_F(GroupRowTest, StandardGroupRowsWithBothGridLinesGolden) {
  GroupByCountry();
  View->GetOptionsView()->SetGroupRowStyle(grsStandard);
  View->GetOptionsView()->SetGridLines(glBoth);
  Grid->SetBounds(0, 0, 560, 300);
  Layout();
  View->GetTableController()->SetFocusedRecordIndex(6);
  Key(VK_RIGHT);
  // Standard rows: one text line high plus the grid line; a level indent for the town rows.
  EXPECT_EQ(GroupRow(0)->CellViewInfo()->GetAlignmentVert(), vaCenter);
  EXPECT_EQ(Rows()->Row(7)->LevelIndent(), ViewInfo()->LevelIndent());
  ExpectGolden("group-rows-standard.png");
}

// The application draws group cells and group summary cells itself: the view's handler for the
// group cell; for a summary of a column the column's handler first, the view's only when the
// column's leaves the cell undrawn.
TEST_F(GroupRowTest, CustomDrawHandlersDrawTheGroupCellAndTheGroupSummaryCells) {
  GroupByCountry();
  auto* count = static_cast<TcxGridTableSummaryItem*>(
      View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->GetItem(0));
  count->SetColumn(City());
  std::vector<AnsiString> calls;
  auto groupCell = [&](TcxCustomGridTableView*, TcxCanvas* canvas, TcxGridTableCellViewInfo* viewInfo, Boolean& done) {
    canvas->FillRectWithColor(viewInfo->GetBounds(), clRed);
    done = true;
  };
  Boolean columnDraws = true;
  auto columnSummary = [&](TObject* sender, TcxCanvas* canvas, TcxGridGroupRow* row, TcxGridColumn* column,
                           TcxDataSummaryItem* item, TcxCustomGridViewCellViewInfo* viewInfo, Boolean& done) {
    calls.push_back("column");
    EXPECT_EQ(sender, City());
    EXPECT_NE(row, nullptr);
    EXPECT_EQ(column, City());
    EXPECT_EQ(item, count);
    if (!columnDraws) return;
    canvas->FillRectWithColor(viewInfo->GetBounds(), clLime);
    done = true;
  };
  auto viewSummary = [&](TObject* sender, TcxCanvas* canvas, TcxGridGroupRow* row, TcxGridColumn* column,
                         TcxDataSummaryItem* item, TcxCustomGridViewCellViewInfo* viewInfo, Boolean& done) {
    calls.push_back("view");
    EXPECT_EQ(sender, View);
    EXPECT_NE(row, nullptr);
    EXPECT_EQ(column, City());
    EXPECT_EQ(item, count);
    canvas->FillRectWithColor(viewInfo->GetBounds(), clBlue);
    done = true;
  };
  View->SetOnCustomDrawGroupCell(TcxGridTableCellCustomDrawEvent::Callable(groupCell));
  City()->SetOnCustomDrawGroupSummaryCell(TcxGridGroupSummaryCellCustomDrawEvent::Callable(columnSummary));
  View->SetOnCustomDrawGroupSummaryCell(TcxGridGroupSummaryCellCustomDrawEvent::Callable(viewSummary));
  Layout();
  TcxGridGroupRowViewInfo* row = GroupRow(0);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->SummaryCellCount(), 1);
  auto colourAtCentre = [&](const TRect& r) {
    return orv::PixelToColor(Capture().Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)) & 0xFFFFFF;
  };
  TRect textArea;
  row->CellViewInfo()->GetTextAreaBounds(textArea);
  EXPECT_EQ(colourAtCentre(textArea), TColor(clRed));
  EXPECT_EQ(colourAtCentre(row->SummaryCell(0)->GetBounds()), TColor(clLime));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "column"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "view"), calls.end()) << "the column drew the cells";

  columnDraws = false;
  calls.clear();
  View->GetSite()->Invalidate();
  Run();
  EXPECT_EQ(colourAtCentre(row->SummaryCell(0)->GetBounds()), TColor(clBlue));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "view"), calls.end());
  View->SetOnCustomDrawGroupCell(nullptr);
  City()->SetOnCustomDrawGroupSummaryCell(nullptr);
  View->SetOnCustomDrawGroupSummaryCell(nullptr);
}


// A group row drawn selected shows its summaries and the texts around them in the selection's
// colours, like its group text.
TEST_F(GroupRowTest, TheSummariesOfASelectedGroupRowTakeTheSelectionColours) {
  GroupByCountry();
  Layout();
  View->GetSite()->SetFocus();
  Run();
  const TRect bounds = GroupRow(6)->CellViewInfo()->GetBounds();
  const TPoint p = View->GetSite()->ClientToScreen(TPoint{bounds.Left + 40, (bounds.Top + bounds.Bottom) / 2});
  orv::headless::Click(p.X, p.Y);
  Run();
  ASSERT_EQ(View->GetTableController()->GetFocusedRecordIndex(), 6);
  TcxGridGroupRowViewInfo* selected = GroupRow(6);
  ASSERT_TRUE(View->IsRecordDrawnSelected(selected->GetGridRecord()));
  TcxViewParams selection;
  View->GetStyles()->GetSelectionParams(selected->GetGridRecord(), nullptr, selection);
  const auto textColor = [](TcxCustomGridViewCellViewInfo* cell) {
    cell->CheckCalculateParams();
    return cell->Params().TextColor;
  };
  EXPECT_EQ(textColor(selected->CellViewInfo()), selection.TextColor);
  ASSERT_GE(selected->SummaryCellCount(), 1);
  EXPECT_EQ(textColor(selected->SummaryCell(0)), selection.TextColor);
  EXPECT_EQ(textColor(selected->BeginningSpacer()), selection.TextColor);
  EXPECT_EQ(textColor(selected->EndingSpacer()), selection.TextColor);
  // Another group row keeps the group summary look.
  TcxViewParams summary;
  static_cast<TcxGridTableViewStyles*>(View->GetStyles())
      ->GetGroupSummaryCellContentParams(static_cast<TcxGridGroupRow*>(GroupRow(5)->GetGridRecord()),
                                         GroupRow(5)->SummaryCell(0)->SummaryItem(), summary);
  EXPECT_EQ(textColor(GroupRow(5)->SummaryCell(0)), summary.TextColor);
  EXPECT_NE(summary.TextColor, selection.TextColor);
}

}  // namespace

// The header hidden, the columns still place the group footers' cells: each footer spans its row
// and paints as it does under a shown header.
TEST_F(GroupRowTest, GroupFootersShowUnderAHiddenHeaderAsUnderAShownOne) {
  GroupByCountry();
  View->GetOptionsView()->SetGroupRowStyle(grsStandard);
  View->GetOptionsView()->SetGroupFooters(gfAlwaysVisible);
  View->GetStyles()->SetFooter(MakeStyle(clLime));
  auto* towns = static_cast<TcxGridTableSummaryItem*>(
      View->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems()->Add());
  towns->SetColumn(City());
  towns->SetKind(skCount);
  towns->SetPosition(spFooter);
  Grid->SetBounds(0, 0, 660, 340);
  View->GetDataController()->GetGroups()->FullExpand();
  std::vector<std::vector<COLORREF>> bands;
  for (Boolean header : {true, false}) {
    View->GetOptionsView()->SetHeader(header);
    Layout();
    // Австралия (group, Сидней): the town row ends the group and carries its footer.
    TcxCustomGridRowViewInfo* sydney = Rows()->Row(1);
    TcxGridRowFootersViewInfo* footers = sydney->FootersViewInfo();
    ASSERT_NE(footers, nullptr);
    const TRect footer = footers->Item(0)->GetBounds();
    EXPECT_EQ(footer.Left, sydney->GetBounds().Left) << header;
    EXPECT_EQ(footer.Right, sydney->GetBounds().Right) << header;
    const orv::TSurface shot = Capture();
    std::vector<COLORREF> band;
    for (Integer y = footer.Top; y < footer.Bottom; ++y)
      for (Integer x = footer.Left; x < footer.Right; ++x) band.push_back(COLORREF(orv::PixelToColor(shot.Pixel(x, y)) & 0xFFFFFF));
    bands.push_back(band);
  }
  ASSERT_FALSE(bands[0].empty());
  EXPECT_NE(std::find(bands[0].begin(), bands[0].end(), COLORREF(ColorToRGB(clLime))), bands[0].end());
  EXPECT_TRUE(bands[0] == bands[1]) << "the footer band differs from the one under a shown header";
}
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// A point in a group footer under a column without a summary there is a point of that group
// footer's column, as a point in the view's footer is one of the footer's.
TEST_F(GroupRowTest, AGroupFooterAnswersItsOwnColumnHitTestWhereNoSummaryStands) {
  GroupByCountry();
  View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
  View->GetOptionsView()->SetFooter(true);
  TcxDataSummary* summary = View->GetDataController()->GetSummary();
  auto* towns = static_cast<TcxGridTableSummaryItem*>(summary->GetDefaultGroupSummaryItems()->Add());
  towns->SetColumn(City());
  towns->SetKind(skCount);
  towns->SetPosition(spFooter);
  auto* all = static_cast<TcxGridTableSummaryItem*>(summary->GetFooterSummaryItems()->Add());
  all->SetColumn(City());
  all->SetKind(skCount);
  Grid->SetBounds(0, 0, 660, 340);
  View->GetDataController()->GetGroups()->FullExpand();
  Layout();
  TcxGridRowFootersViewInfo* footers = Rows()->Row(1)->FootersViewInfo();
  ASSERT_NE(footers, nullptr);
  struct Case {
    const char* Where;
    TRect Bounds;
    Integer Code;
  };
  const Case cases[] = {{"group footer", footers->Item(0)->GetBounds(), htGroupFooterCell},
                        {"view footer", ViewInfo()->FooterViewInfo()->GetBounds(), htFooterCell}};
  const TRect country = Header()->Item(Country()->GetVisibleIndex())->GetBounds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Where);
    const TPoint point{std::max(country.Left, c.Bounds.Left) + 10, (c.Bounds.Top + c.Bounds.Bottom) / 2};
    auto* hitTest = dynamic_cast<TcxGridFooterCellHitTest*>(ViewInfo()->GetHitTest(point));
    ASSERT_NE(hitTest, nullptr);
    EXPECT_EQ(hitTest->GetHitTestCode(), c.Code);
    EXPECT_EQ(hitTest->GetColumn(), Country());
    EXPECT_EQ(hitTest->GetSummaryItem(), nullptr);
  }
}

}  // namespace
}  // namespace grid_table_view_test
