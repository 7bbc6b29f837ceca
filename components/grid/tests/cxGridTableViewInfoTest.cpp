// The grid table view's layout: the columns' automatic widths, row heights with each kind of grid
// lines, the parts around the rows, the rows that fit, the indicator and its row kinds, the
// column header's areas, the footer with its summaries and the group-by box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <numeric>

#include "components/data/cxCustomData.h"
#include "components/data/cxDataStorage.h"
#include "components/editors-more/cxCheckBox.h"
#include "components/editors-more/cxCurrencyEdit.h"
#include "components/editors-more/cxDateEdit.h"
#include "components/editors-more/cxEditDataRegisteredRepositoryItems.h"
#include "components/editors-more/cxMemo.h"
#include "components/editors-more/cxSpinEdit.h"
#include "components/editors/cxTextEdit.h"
#include "components/foundation/cxControls.h"
#include "components/grid/cxGridFilterPopup.h"
#include "components/grid/tests/GridTableViewFixture.h"

namespace grid_table_view_test {
namespace {

class TableViewLayoutTest : public GridTableViewTest {};

TEST_F(TableViewLayoutTest, AutoWidthSharesTheClientWidthExactlyInTheStoredProportions) {
  ConfigureAsApplication();
  FillTowns();
  const Integer stored[] = {150, 245, 66, 61, 65, 63};
  const Integer storedTotal = std::accumulate(std::begin(stored), std::end(stored), 0);
  for (Integer gridWidth : {660, 451}) {
    Grid->SetBounds(0, 0, gridWidth, 300);
    Layout();
    TRect client;
    ViewInfo()->GetClientBounds(client);
    const Integer available = View->GetSite()->GetClientBounds().Width() - 15;
    EXPECT_EQ(client.Left, 15) << "the indicator takes the left 15 pixels";
    EXPECT_EQ(client.Width(), available);
    Integer sum = 0;
    for (Integer i = 0; i < 6; ++i) {
      TcxGridColumnHeaderViewInfo* header = Header()->Item(i);
      sum += header->GetBounds().Width();
      // Each share is its stored width scaled, rounded by running totals (within a pixel).
      const double exact = double(stored[i]) * available / storedTotal;
      EXPECT_NEAR(header->GetBounds().Width(), exact, 1.0) << "column " << i << " at width " << gridWidth;
      // A data cell lies exactly under its column header.
      EXPECT_EQ(Row(0)->ExistingCell(i)->GetBounds().Left, header->GetBounds().Left);
      EXPECT_EQ(Row(0)->ExistingCell(i)->GetBounds().Right, header->GetBounds().Right);
    }
    EXPECT_EQ(sum, available) << "the shares add up to the client width";
    EXPECT_EQ(Header()->GetBounds().Left, 15);
    EXPECT_EQ(Header()->GetBounds().Top, 0) << "no group-by box or filter box above the header";
  }
}

TEST_F(TableViewLayoutTest, RowHeightsFollowTheGridLines) {
  AddColumn("Страна"_a, 100);
  AddColumn("Город"_a, 120);
  FillTowns(3);
  struct TCase {
    TcxGridLines Lines;
    Integer Extra;          // over the tallest default cell height, on every row
    Integer LastRowExtra;   // the closing line under the last row
  };
  const TCase cases[] = {{glVertical, 0, 1}, {glNone, 0, 0}, {glBoth, 1, 0}, {glHorizontal, 1, 0}};
  Layout();
  TcxCanvas* canvas = ViewInfo()->Canvas();
  TcxViewParams params;
  View->GetStyles()->GetContentParams(nullptr, View->GetColumn(0), params);
  const Integer cellHeight = View->GetColumn(0)->CalculateDefaultCellHeight(canvas, params.Font);
  ASSERT_GT(cellHeight, 0);
  for (const TCase& c : cases) {
    View->GetOptionsView()->SetGridLines(c.Lines);
    Run();
    EXPECT_EQ(Rows()->GetRowHeight(), cellHeight + c.Extra) << int(c.Lines);
    EXPECT_EQ(Row(0)->GetBounds().Height(), cellHeight + c.Extra) << int(c.Lines);
    EXPECT_EQ(Row(2)->GetBounds().Height(), cellHeight + c.Extra + c.LastRowExtra) << int(c.Lines);
    EXPECT_EQ(Row(2)->HasClosingGridLine(), c.LastRowExtra != 0);
    // Rows stack without gaps.
    EXPECT_EQ(Row(1)->GetBounds().Top, Row(0)->GetBounds().Bottom);
  }
  // An assigned row height is the content height of every row, whatever the fonts.
  View->GetOptionsView()->SetGridLines(glBoth);
  View->GetOptionsView()->SetDataRowHeight(30);
  Run();
  EXPECT_EQ(Row(0)->GetBounds().Height(), 30);
  EXPECT_EQ(Row(0)->ExistingCell(1)->GetBounds().Height(), 30);
}

TEST_F(TableViewLayoutTest, AViewWithoutVisibleColumnsShowsCellsAreasAsHighAsItsFont) {
  TcxGridColumn* column = AddColumn("Страна"_a, 100);
  FillTowns(2);
  column->SetVisible(false);
  View->GetOptionsView()->SetGridLines(glHorizontal);
  Layout();
  TcxViewParams params;
  View->GetStyles()->GetContentParams(nullptr, nullptr, params);
  EXPECT_EQ(Rows()->GetRowHeight(), ViewInfo()->GetFontHeight(params.Font) + 4 + 1);
  EXPECT_EQ(Row(0)->CellCount(), 0);
  EXPECT_TRUE(Row(0)->CellsAreaViewInfo()->GetVisible());
  EXPECT_EQ(Row(0)->CellsAreaViewInfo()->GetBounds(), Row(0)->CellsAreaBounds());
}

TEST_F(TableViewLayoutTest, PartsStackAroundTheRows) {
  AddColumn("Страна"_a, 100);
  FillTowns(3);
  View->GetOptionsView()->SetGroupByBox(true);
  View->GetOptionsView()->SetFooter(true);
  View->GetFilterBox()->SetVisible(fvAlways);
  View->GetFilterBox()->SetPosition(fpTop);
  Layout();
  TcxGridGroupByBoxViewInfo* box = ViewInfo()->GroupByBoxViewInfo();
  TcxGridFilterViewInfo* filter = ViewInfo()->GetFilterViewInfo();
  TcxGridFooterViewInfo* footer = ViewInfo()->FooterViewInfo();
  EXPECT_EQ(box->GetBounds().Top, 0);
  EXPECT_EQ(filter->GetBounds().Top, box->GetBounds().Bottom);
  EXPECT_EQ(Header()->GetBounds().Top, filter->GetBounds().Bottom);
  EXPECT_EQ(Rows()->Bounds().Top, Header()->GetBounds().Bottom);
  EXPECT_EQ(footer->GetBounds().Bottom, View->GetSite()->GetClientBounds().Bottom);
  EXPECT_EQ(Rows()->Bounds().Bottom, footer->GetBounds().Top);
  // At the bottom the filter box goes below the footer.
  View->GetFilterBox()->SetPosition(fpBottom);
  Run();
  filter = ViewInfo()->GetFilterViewInfo();
  footer = ViewInfo()->FooterViewInfo();
  EXPECT_EQ(filter->GetBounds().Bottom, View->GetSite()->GetClientBounds().Bottom);
  EXPECT_EQ(footer->GetBounds().Bottom, filter->GetBounds().Top);
  EXPECT_EQ(ViewInfo()->HeaderViewInfo()->GetBounds().Top, ViewInfo()->GroupByBoxViewInfo()->GetBounds().Bottom);
}

TEST_F(TableViewLayoutTest, TheRowsThatFitAreCountedWholeAndAViewShorterThanARowShowsOne) {
  AddColumn("Страна"_a, 100);
  FillTowns(10);
  View->GetOptionsView()->SetGridLines(glBoth);
  Grid->SetBounds(0, 0, 300, 120);
  Layout();
  const Integer rowHeight = Rows()->GetRowHeight();
  const Integer rowsHeight = Rows()->ContentBounds().Height();
  EXPECT_EQ(Rows()->GetVisibleCount(), rowsHeight / rowHeight);
  EXPECT_EQ(Rows()->PartVisibleCount(), (rowsHeight + rowHeight - 1) / rowHeight);
  EXPECT_TRUE(Rows()->FirstRowFullyVisible());
  // Less room than one row: one row, not fully visible.
  Grid->SetBounds(0, 0, 300, Header()->GetBounds().Height() + rowHeight / 2);
  Run();
  EXPECT_EQ(Rows()->GetVisibleCount(), 1);
  EXPECT_EQ(Rows()->PartVisibleCount(), 1);
  EXPECT_FALSE(Rows()->FirstRowFullyVisible());
}

TEST_F(TableViewLayoutTest, IndicatorSpansHeaderToFooterAndShowsEachRowsState) {
  ConfigureAsApplication();
  View->GetOptionsView()->SetFooter(true);
  FillTowns(5);
  Layout();
  EXPECT_EQ(Indicator()->GetBounds().Left, 0);
  EXPECT_EQ(Indicator()->GetBounds().Width(), 15);
  EXPECT_EQ(Indicator()->GetBounds().Top, Header()->GetBounds().Top);
  EXPECT_EQ(Indicator()->GetBounds().Bottom, ViewInfo()->FooterViewInfo()->GetBounds().Bottom);
  // Header item, footer item, one item per row.
  ASSERT_GE(Indicator()->Count(), 2);
  EXPECT_TRUE(dynamic_cast<TcxGridIndicatorHeaderItemViewInfo*>(Indicator()->Item(0)));
  EXPECT_EQ(Indicator()->Item(0)->GetBounds().Height(), Header()->GetBounds().Height());
  EXPECT_TRUE(dynamic_cast<TcxGridIndicatorFooterItemViewInfo*>(Indicator()->Item(1)));
  auto kind = [&](Integer row) {
    return static_cast<TcxGridIndicatorRowItemViewInfo*>(Row(row)->IndicatorItem())->GetIndicatorKind();
  };
  View->GetTableController()->SetFocusedRecordIndex(1);
  Run();
  EXPECT_EQ(kind(0), 0);
  EXPECT_EQ(kind(1), 1) << "the focused record shows the arrow";
  EXPECT_EQ(Row(1)->IndicatorItem()->GetBounds().Top, Row(1)->GetBounds().Top);
  EXPECT_EQ(Row(1)->IndicatorItem()->GetBounds().Height(), Row(1)->GetBounds().Height());
  // Multi-select: selected rows show dots, the focused selected one the arrow with dots.
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetDataController()->ChangeRowSelection(1, true);
  View->GetDataController()->ChangeRowSelection(3, true);
  Run();
  EXPECT_EQ(kind(1), 5);
  EXPECT_EQ(kind(3), 4);
  EXPECT_EQ(kind(2), 0);
  // The header item offers the quick customization with the application's text.
  auto* headerItem = static_cast<TcxGridIndicatorHeaderItemViewInfo*>(Indicator()->Item(0));
  EXPECT_TRUE(headerItem->SupportsQuickCustomization());
  AnsiString hint;
  headerItem->GetHintText(hint);
  EXPECT_EQ(hint, "Управление видимостью столбцов"_a);
}

TEST_F(TableViewLayoutTest, QuickCustomizationKeepsTheIndicatorWithoutItsOption) {
  AddColumn("Страна"_a, 100);
  FillTowns(2);
  View->GetOptionsView()->SetIndicatorWidth(15);
  Layout();
  EXPECT_FALSE(Indicator()->GetVisible());
  EXPECT_EQ(Header()->GetBounds().Left, 0);
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  Run();
  EXPECT_TRUE(Indicator()->GetVisible());
  EXPECT_EQ(Header()->GetBounds().Left, 15);
}

TEST_F(TableViewLayoutTest, ColumnHeaderAreasTakeTheirRoomFromTheCaption) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 120);
  country->SetHeaderAlignmentHorz(taCenter);
  country->GetOptions()->SetFiltering(false);
  city->GetOptions()->SetFiltering(false);
  country->SetSortOrder(soAscending);
  FillTowns(3);
  Layout();
  TcxGridColumnHeaderViewInfo* sorted = Header()->Item(0);
  TcxGridColumnHeaderViewInfo* plain = Header()->Item(1);
  // The sizing edge of 8 pixels centred on the right border, then the sorting mark.
  ASSERT_EQ(sorted->AreaCount(), 2);
  auto* edge = dynamic_cast<TcxGridColumnHeaderHorzSizingEdgeViewInfo*>(sorted->Area(0));
  auto* mark = dynamic_cast<TcxGridColumnHeaderSortingMarkViewInfo*>(sorted->Area(1));
  ASSERT_TRUE(edge && mark);
  EXPECT_EQ(edge->GetBounds().Width(), 8);
  EXPECT_EQ(edge->GetBounds().Left, sorted->GetBounds().Right - 4);
  EXPECT_EQ(mark->GetBounds().Width(), 16);
  EXPECT_EQ(mark->GetBounds().Right, sorted->GetBounds().Right - 1 - 2) << "inside the border and the 2-pixel inset";
  EXPECT_EQ(sorted->TextAreaBounds().Right, mark->GetBounds().Left - 2);
  ASSERT_EQ(plain->AreaCount(), 1);
  EXPECT_EQ(plain->TextAreaBounds().Right, plain->GetBounds().Right - 1 - 2);
  // The Office 2003 header keeps all four borders: headers do not overlap.
  EXPECT_EQ(plain->GetBounds().Left, sorted->GetBounds().Right);
  // The sizing edge answers its own hit test.
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(TPoint{sorted->GetBounds().Right - 1, sorted->GetBounds().Top + 3});
  ASSERT_TRUE(hitTest);
  EXPECT_EQ(hitTest->GetHitTestCode(), htColumnHeaderHorzSizingEdge);
  hitTest = ViewInfo()->GetHitTest(TPoint{sorted->GetBounds().Left + 10, sorted->GetBounds().Top + 3});
  ASSERT_TRUE(hitTest);
  EXPECT_EQ(hitTest->GetHitTestCode(), htColumnHeader);
  EXPECT_EQ(static_cast<TcxCustomGridColumnHitTest*>(hitTest)->GetColumn(), country);
}

TEST_F(TableViewLayoutTest, HeaderHiddenKeepsTheCellsInTheirColumns) {
  AddColumn("Страна"_a, 100);
  AddColumn("Город"_a, 140);
  FillTowns(3);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsView()->SetHeader(false);
  Layout();
  EXPECT_EQ(Header()->GetPartHeight(), 0);
  EXPECT_EQ(Rows()->Bounds().Top, 0);
  EXPECT_EQ(Row(0)->ExistingCell(0)->GetBounds().Width(), 100);
  EXPECT_EQ(Row(0)->ExistingCell(1)->GetBounds().Left, 100);
  EXPECT_EQ(Row(0)->ExistingCell(1)->GetBounds().Width(), 140);
}

TEST_F(TableViewLayoutTest, FooterShowsSummariesUnderTheirColumnsInAsManyRowsAsNeeded) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 160);
  FillTowns(10);
  View->GetOptionsView()->SetFooter(true);
  TcxDataSummaryItems* items = View->GetDataController()->GetSummary()->GetFooterSummaryItems();
  auto* count = static_cast<TcxGridTableSummaryItem*>(items->Add());
  count->SetColumn(city);
  count->SetKind(skCount);
  Layout();
  TcxGridFooterViewInfo* footer = ViewInfo()->FooterViewInfo();
  ASSERT_EQ(footer->GetItemCount(), 1);
  AnsiString text;
  footer->Item(0)->GetText(text);
  EXPECT_EQ(text, "10");
  const Integer oneRow = footer->GetBounds().Height();
  // Office 2003: no top border, one row, the bottom border and the separator.
  EXPECT_EQ(oneRow, footer->ItemHeight() + 1 + 1);
  TcxGridColumnHeaderViewInfo* cityHeader = Header()->Item(1);
  EXPECT_EQ(footer->Item(0)->GetBounds().Left, cityHeader->GetBounds().Left + 2) << "cell indent 2";
  // A second summary of the same column makes a second row with multiple summaries.
  auto* second = static_cast<TcxGridTableSummaryItem*>(items->Add());
  second->SetColumn(city);
  second->SetKind(skCount);
  View->GetOptionsView()->SetFooterMultiSummaries(true);
  Run();
  footer = ViewInfo()->FooterViewInfo();
  ASSERT_EQ(footer->GetItemCount(), 2);
  EXPECT_EQ(footer->RowCount(), 2);
  EXPECT_EQ(footer->GetBounds().Height(), oneRow + footer->ItemHeight());
  EXPECT_EQ(footer->Item(1)->GetBounds().Top, footer->Item(0)->GetBounds().Top + footer->ItemHeight());
  (void)country;
}

// The least and the greatest town name show in the footer as names, through the summary's format
// the way a number would show: the name stands where the digits stand.
TEST_F(TableViewLayoutTest, FooterShowsTheLeastAndGreatestTownNamesThroughTheFormat) {
  AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 200);
  FillTowns(10);
  View->GetOptionsView()->SetFooter(true);
  struct TCase {
    TcxSummaryKind Kind;
    orv::AnsiLiteral Format;
    orv::AnsiLiteral Shown;
  };
  const TCase cases[] = {
      {skMin, ""_a, "MIN=Берлин"_a},
      {skMax, ""_a, "MAX=Токио"_a},
      {skMin, "Первый: 0"_a, "Первый: Берлин"_a},
      {skMax, "0 (последний)"_a, "Токио (последний)"_a},
      {skMin, "'Город 0: '#,##0.00;-0"_a, "Город 0: Берлин"_a},
      {skMax, "Последний: "_a, "Последний: Токио"_a},
  };
  Layout();
  for (const TCase& c : cases) {
    city->GetSummary()->SetFooterKind(c.Kind);
    city->GetSummary()->SetFooterFormat(AnsiString(c.Format));
    Run();
    TcxGridFooterViewInfo* footer = ViewInfo()->FooterViewInfo();
    ASSERT_EQ(footer->GetItemCount(), 1);
    AnsiString text;
    footer->Item(0)->GetText(text);
    EXPECT_EQ(text, AnsiString(c.Shown)) << AnsiString(c.Format);
  }
  // A group row shows the least name of its group the same way.
  View->GetColumn(0)->SetGroupIndex(0);
  city->GetSummary()->SetGroupKind(skMin);
  Run();
  auto* group = dynamic_cast<TcxGridGroupRow*>(View->GetViewData()->GetRow(0));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetDisplayTextWithSummary(), "Страна : Австралия (MIN=Сидней)"_a);
}

// A summary text the program's handler fails to make is reported to the application (its
// OnException), for the footer and for a group row, and the cell shows no text; the grid stays
// usable and the text shows once the handler answers again.
TEST_F(TableViewLayoutTest, ASummaryTextThatFailsIsReportedToTheApplication) {
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 200);
  FillTowns(10);
  View->GetOptionsView()->SetFooter(true);
  city->GetSummary()->SetFooterKind(skCount);
  bool footerFails = true, groupFails = false;
  auto footerText = [&](TcxDataSummaryItem*, const Variant&, Boolean, AnsiString& text) {
    if (footerFails) throw Exception("нет итога"_a);
    text = "Городов: "_a + text;
  };
  auto groupText = [&](TcxDataSummaryItem*, const Variant&, Boolean, AnsiString& text) {
    if (groupFails) throw Exception("нет итога группы"_a);
  };
  std::vector<AnsiString> reported;
  auto onException = [&](TObject* sender, Exception& e) {
    reported.push_back(e.GetMessage());
    EXPECT_EQ(sender, Grid);
  };
  TcxDataSummary* summary = View->GetDataController()->GetSummary();
  ASSERT_EQ(summary->GetFooterSummaryItems()->GetCount(), 1);
  summary->GetFooterSummaryItems()->GetSummaryItem(0)->SetOnGetText(TcxDataSummaryItemGetTextEvent::Callable(footerText));
  Application->SetOnException(TExceptionEvent::Callable(onException));
  struct TRestore {
    ~TRestore() { Application->SetOnException(TExceptionEvent()); }
  } restore;
  Layout();
  AnsiString text;
  ViewInfo()->FooterViewInfo()->Item(0)->GetText(text);
  EXPECT_EQ(text, AnsiString());
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.front(), "нет итога"_a);

  // The handler answers again: the footer shows its text and nothing is reported.
  footerFails = false;
  reported.clear();
  View->LayoutChanged();
  Run();
  ViewInfo()->FooterViewInfo()->Item(0)->GetText(text);
  EXPECT_EQ(text, "Городов: 10"_a);
  EXPECT_TRUE(reported.empty());

  // A group row's summary cells, aligned with the columns, as they are painted.
  country->SetGroupIndex(0);
  city->GetSummary()->SetGroupKind(skCount);
  View->GetOptionsView()->SetGroupSummaryLayout(gslAlignWithColumns);
  TcxDataSummaryItems* groupItems = summary->GetGroupSummaryItems(0);
  ASSERT_GT(groupItems->GetCount(), 0);
  for (Integer i = 0; i < groupItems->GetCount(); ++i)
    groupItems->GetSummaryItem(i)->SetOnGetText(TcxDataSummaryItemGetTextEvent::Callable(groupText));
  groupFails = true;
  FreshFullPaint();
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.front(), "нет итога группы"_a);
  // And in the group row's own text.
  reported.clear();
  View->GetOptionsView()->SetGroupSummaryLayout(gslStandard);
  FreshFullPaint();
  EXPECT_FALSE(reported.empty());
}

// A group footer's summary text the program's handler fails to make is reported to the
// application as the footer's and the group row's are.
TEST_F(TableViewLayoutTest, AGroupFooterSummaryTextThatFailsIsReportedToTheApplication) {
  TcxGridColumn* country = AddColumn("Страна"_a, 120);
  TcxGridColumn* city = AddColumn("Город"_a, 200);
  FillTowns(10);
  View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
  country->SetGroupIndex(0);
  city->GetSummary()->SetGroupFooterKind(skCount);
  View->GetDataController()->GetGroups()->FullExpand();
  auto failingText = [&](TcxDataSummaryItem*, const Variant&, Boolean, AnsiString&) {
    throw Exception("нет итога группы"_a);
  };
  TcxDataSummaryItems* groupItems = View->GetDataController()->GetSummary()->GetGroupSummaryItems(0);
  ASSERT_GT(groupItems->GetCount(), 0);
  for (Integer i = 0; i < groupItems->GetCount(); ++i)
    groupItems->GetSummaryItem(i)->SetOnGetText(TcxDataSummaryItemGetTextEvent::Callable(failingText));
  std::vector<AnsiString> reported;
  auto onException = [&](TObject* sender, Exception& e) {
    reported.push_back(e.GetMessage());
    EXPECT_EQ(sender, Grid);
  };
  Application->SetOnException(TExceptionEvent::Callable(onException));
  struct TRestore {
    ~TRestore() { Application->SetOnException(TExceptionEvent()); }
  } restore;
  Layout();
  FreshFullPaint();
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.front(), "нет итога группы"_a);
}

// A text column of codes: the least and the greatest are found by comparing texts, and each,
// reading as a number, shows as that number through the format, as a number column's would.
TEST_F(TableViewLayoutTest, FooterShowsTheLeastAndGreatestCodesOfATextColumnAsNumbers) {
  TcxGridColumn* code = AddColumn("Код"_a, 120);
  TcxCustomDataController* dc = View->GetDataController();
  const orv::AnsiLiteral codes[] = {"15"_a, "7"_a, "1200"_a, "305"_a};
  dc->SetRecordCount(4);
  for (Integer r = 0; r < 4; ++r) dc->SetValue(r, 0, Variant(AnsiString(codes[r])));
  View->GetOptionsView()->SetFooter(true);
  code->GetSummary()->SetFooterFormat("0.00"_a);
  Layout();
  struct TCase {
    TcxSummaryKind Kind;
    orv::AnsiLiteral Shown;  // the Russian decimal comma
  };
  for (const TCase& c : {TCase{skMin, "1200,00"_a}, TCase{skMax, "7,00"_a}}) {
    code->GetSummary()->SetFooterKind(c.Kind);
    Run();
    TcxGridFooterViewInfo* footer = ViewInfo()->FooterViewInfo();
    ASSERT_EQ(footer->GetItemCount(), 1);
    AnsiString text;
    footer->Item(0)->GetText(text);
    EXPECT_EQ(text, AnsiString(c.Shown));
  }
}

TEST_F(TableViewLayoutTest, GroupByBoxHeightGrowsWithItsStaircaseOfButtons) {
  TcxGridColumn* country = AddColumn("Страна"_a, 100);
  TcxGridColumn* city = AddColumn("Город"_a, 100);
  AddColumn("Г.Долгота"_a, 100);
  FillTowns(6);
  Layout();
  TcxGridGroupByBoxViewInfo* box = ViewInfo()->GroupByBoxViewInfo();
  AnsiString prompt;
  box->GetText(prompt);
  EXPECT_EQ(prompt, "Drag a column header here to group by that column");
  country->SetGroupIndex(0);
  city->SetGroupIndex(1);
  Run();
  box = ViewInfo()->GroupByBoxViewInfo();
  ASSERT_EQ(box->GetItemCount(), 2);
  const Integer itemHeight = box->ItemHeight();
  EXPECT_EQ(box->GetBounds().Height(), itemHeight / 2 * 3 + itemHeight % 2 + 16);
  EXPECT_EQ(box->Item(0)->GetBounds().Left, box->GetBounds().Left + 6);
  EXPECT_EQ(box->Item(0)->GetBounds().Top, box->GetBounds().Top + 8);
  EXPECT_EQ(box->Item(1)->GetBounds().Left, box->Item(0)->GetBounds().Right + 4);
  EXPECT_EQ(box->Item(1)->GetBounds().Top, box->Item(0)->GetBounds().Top + itemHeight / 2);
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

TEST_F(TableViewLayoutTest, EqualValuesOfAMergingColumnShowInOneCell) {
  TcxGridColumn* country = AddColumn("Страна"_a, 100);
  AddColumn("Город"_a, 140);
  View->GetOptionsView()->SetGroupByBox(false);
  // Россия, Россия, Россия.
  FillTowns(3);
  TcxCustomDataController* dc = View->GetDataController();
  dc->SetValue(2, 0, Variant("Россия"_a));
  country->GetOptions()->SetCellMerging(true);
  Layout();
  TcxGridDataCellViewInfo* first = Row(0)->ExistingCell(0);
  ASSERT_TRUE(first->IsMerging());
  EXPECT_EQ(first->MergedCellCount(), 2);
  EXPECT_EQ(first->GetBounds().Bottom, Row(2)->ExistingCell(0)->UnmergedBounds().Bottom);
  EXPECT_TRUE(Row(1)->ExistingCell(0)->IsMerged());
  EXPECT_FALSE(Row(1)->ExistingCell(0)->GetVisible()) << "not painted";
  EXPECT_FALSE(Row(1)->ExistingCell(1)->IsMerged()) << "the other column does not merge";
  // A different value at the top leaves the two below merged.
  dc->SetValue(0, 0, Variant("Франция"_a));
  Run();
  first = Row(0)->ExistingCell(0);
  EXPECT_FALSE(first->IsMerging());
  EXPECT_EQ(first->GetBounds(), first->UnmergedBounds());
  EXPECT_TRUE(Row(1)->ExistingCell(0)->IsMerging());
  EXPECT_TRUE(Row(2)->ExistingCell(0)->IsMerged());
  // The hit test of the lower row's place answers the lower row.
  const TRect lower = Row(2)->ExistingCell(0)->UnmergedBounds();
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(TPoint{lower.Left + 5, lower.Top + 3});
  ASSERT_TRUE(hitTest);
  EXPECT_EQ(static_cast<TcxGridRecordHitTest*>(hitTest)->HitRecord(), Row(2)->GetGridRecord());
}

// A country too long for its column, merged over three rows, is cut in the one cell that shows
// it: the mouse brought straight onto any row it covers shows the whole text as the hint.
TEST_F(TableViewLayoutTest, AMergedValueShowsItsHintOverEveryRowItCovers) {
  TcxGridColumn* country = AddColumn("Страна"_a, 60);
  AddColumn("Город"_a, 140);
  View->GetOptionsView()->SetGroupByBox(false);
  FillTowns(3);
  TcxCustomDataController* dc = View->GetDataController();
  for (Integer r = 0; r < 3; ++r) dc->SetValue(r, 0, Variant("Российская Федерация"_a));
  country->GetOptions()->SetCellMerging(true);
  View->GetOptionsBehavior()->SetCellHints(true);
  Layout();
  TcxGridDataCellViewInfo* merging = Row(0)->ExistingCell(0);
  ASSERT_TRUE(merging->IsMerging());
  TcxCustomGridController* ctrl = View->GetController();
  const auto moveTo = [&](Integer x, Integer y) {
    const TPoint p = View->GetSite()->ClientToScreen(TPoint{x, y});
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  };
  const auto hintShown = [&] {
    THintWindow* hint = ctrl->GetHintWindow();
    return ctrl->GetHintCell() && hint && hint->HandleAllocated() && IsWindowVisible(hint->GetHandle());
  };
  const TRect city = Row(0)->ExistingCell(1)->GetBounds();
  for (Integer r : {0, 1, 2}) {
    moveTo(city.Left + 10, city.Top + 3);
    ASSERT_FALSE(hintShown()) << "a town that fits shows none";
    const TRect place = Row(r)->ExistingCell(0)->UnmergedBounds();
    moveTo(place.Left + 10, (place.Top + place.Bottom) / 2);
    ASSERT_TRUE(hintShown()) << "row " << r;
    EXPECT_EQ(ctrl->GetHintCell(), merging) << "row " << r;
    EXPECT_EQ(ctrl->GetHintWindow()->GetCaption(), "Российская Федерация"_a) << "row " << r;
  }
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

TEST_F(TableViewLayoutTest, FilterAndNewItemRowsArePinnedAboveTheRowsWithTheirInfoTexts) {
  AddColumn("Страна"_a, 100);
  AddColumn("Город"_a, 140);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsView()->SetIndicator(true);
  FillTowns(5);
  View->GetFilterRow()->SetVisible(true);
  View->GetNewItemRow()->SetVisible(true);
  Layout();
  auto* filterRow = dynamic_cast<TcxGridFilterRowViewInfo*>(Rows()->FilterRowViewInfo());
  auto* newItemRow = dynamic_cast<TcxGridNewItemRowViewInfo*>(Rows()->NewItemRowViewInfo());
  ASSERT_TRUE(filterRow && newItemRow);
  const Integer rowHeight = Rows()->GetRowHeight();
  // Each is a row with its 6-pixel separator, one under the other, the data rows below them.
  EXPECT_EQ(filterRow->GetBounds().Top, Header()->GetBounds().Bottom);
  EXPECT_EQ(filterRow->GetBounds().Height(), rowHeight + 6);
  EXPECT_EQ(newItemRow->GetBounds().Top, filterRow->GetBounds().Bottom);
  EXPECT_EQ(newItemRow->GetBounds().Height(), rowHeight + 6);
  EXPECT_EQ(Row(0)->GetBounds().Top, newItemRow->GetBounds().Bottom);
  EXPECT_EQ(Rows()->ContentBounds().Top, newItemRow->GetBounds().Bottom);
  // Not focused: they show their texts, and the indicator tells them apart.
  EXPECT_TRUE(filterRow->ShowInfoText());
  EXPECT_TRUE(newItemRow->ShowInfoText());
  AnsiString text;
  newItemRow->GetRowInfoText(text);
  EXPECT_EQ(text, "Click here to add a new row");
  filterRow->GetRowInfoText(text);
  EXPECT_EQ(text, "Click here to define a filter");
  EXPECT_EQ(static_cast<TcxGridIndicatorRowItemViewInfo*>(filterRow->IndicatorItem())->GetIndicatorKind(), 6);
  EXPECT_EQ(static_cast<TcxGridIndicatorRowItemViewInfo*>(newItemRow->IndicatorItem())->GetIndicatorKind(), 3);
  // A click on the new-item row's place answers that row.
  const TRect b = newItemRow->GetBounds();
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(TPoint{b.Left + 20, b.Top + 3});
  ASSERT_TRUE(hitTest);
  auto* recordHitTest = dynamic_cast<TcxGridRecordHitTest*>(hitTest);
  ASSERT_TRUE(recordHitTest);
  EXPECT_EQ(recordHitTest->HitRecord(), newItemRow->GetGridRecord());
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

TEST_F(TableViewLayoutTest, PreviewBandGoesAboveOrBelowTheCellsOfEachRow) {
  AddColumn("Страна"_a, 100);
  AddColumn("Город"_a, 140);
  TcxGridColumn* note = AddColumn("Э.Долгота"_a, 80);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsView()->SetGridLines(glBoth);
  FillTowns(3);
  TcxGridPreview* preview = View->GetPreview();
  preview->SetColumn(note);
  preview->SetAutoHeight(false);
  preview->SetMaxLineCount(2);
  preview->SetVisible(true);
  Layout();
  TcxViewParams params;
  View->GetStyles()->GetPreviewParams(nullptr, note, params);
  const Integer previewHeight = 2 * ViewInfo()->GetFontHeight(params.Font) + 4 + 1;
  TcxGridDataRowViewInfo* row = Row(0);
  ASSERT_TRUE(row->PreviewViewInfo());
  EXPECT_EQ(row->CellCount(), 2) << "the preview column is no column of its own";
  EXPECT_EQ(row->PreviewViewInfo()->GetBounds().Height(), previewHeight);
  EXPECT_EQ(row->GetBounds().Height(), Rows()->GetRowHeight() + previewHeight);
  // At the bottom: the preview starts where the cells end.
  EXPECT_EQ(row->ExistingCell(0)->GetBounds().Top, row->GetBounds().Top);
  EXPECT_EQ(row->PreviewViewInfo()->GetBounds().Top, row->CellsAreaBounds().Bottom);
  EXPECT_EQ(row->PreviewViewInfo()->GetBounds().Width(), row->GetCellsAreaWidth());
  // At the top: the cells start below it.
  preview->SetPlace(ppTop);
  Run();
  row = Row(0);
  EXPECT_EQ(row->PreviewViewInfo()->GetBounds().Top, row->GetBounds().Top);
  EXPECT_EQ(row->ExistingCell(0)->GetBounds().Top, row->GetBounds().Top + previewHeight);
  // No lines at all without auto height: no preview height and no grid line for it.
  preview->SetMaxLineCount(0);
  Run();
  EXPECT_EQ(Row(0)->PreviewViewInfo()->GetBounds().Height(), 0);
  EXPECT_EQ(Row(0)->GetBounds().Height(), Rows()->GetRowHeight());
}

TEST_F(TableViewLayoutTest, DoubleClickOnARowsIndicatorEdgeGivesRowsTheirAutomaticHeightBack) {
  AddColumn("Страна"_a, 100);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsCustomize()->SetDataRowSizing(true);
  FillTowns(3);
  Layout();
  const Integer automatic = Row(0)->GetBounds().Height();
  View->GetOptionsView()->SetDataRowHeight(30);
  Run();
  ASSERT_EQ(Row(0)->GetBounds().Height(), 30);
  TcxCustomGridIndicatorItemViewInfo* item = Row(0)->IndicatorItem();
  const TPoint edge{item->GetBounds().Left + 5, item->GetBounds().Bottom - 1};
  TcxCustomGridHitTest* hitTest = ViewInfo()->GetHitTest(edge);
  ASSERT_TRUE(hitTest);
  EXPECT_EQ(hitTest->GetHitTestCode(), htRowSizingEdge);
  const TPoint screen = View->GetSite()->ClientToScreen(edge);
  orv::headless::DoubleClick(screen.X, screen.Y);
  Run();
  EXPECT_EQ(View->GetOptionsView()->GetDataRowHeight(), 0);
  EXPECT_EQ(Row(0)->GetBounds().Height(), automatic);
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

TEST_F(TableViewLayoutTest, FilterButtonShowsWhileTheHeaderIsHotUnlessAlwaysShown) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  AddColumn("Страна"_a, 120);
  View->GetOptionsView()->SetGroupByBox(false);
  FillTowns(2);
  Layout();
  TcxGridColumnHeaderViewInfo* header = Header()->Item(0);
  ASSERT_EQ(header->AreaCount(), 2);
  auto* button = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->Area(1));
  ASSERT_TRUE(button);
  const Integer fullRight = header->TextAreaBounds().Right;
  EXPECT_FALSE(button->GetVisible());
  EXPECT_EQ(fullRight, header->GetBounds().Right - 1 - 2);
  // Hot: the button takes 15 pixels at the right of the caption.
  header->SetState(gcsSelected);
  EXPECT_TRUE(button->GetVisible());
  EXPECT_EQ(button->GetBounds().Width(), 15);
  EXPECT_EQ(button->GetBounds().Right, fullRight);
  EXPECT_EQ(header->TextAreaBounds().Right, button->GetBounds().Left - 2);
  header->SetState(gcsNone);
  EXPECT_FALSE(button->GetVisible());
  EXPECT_EQ(header->TextAreaBounds().Right, fullRight);
  // Always shown.
  View->GetOptionsView()->SetShowColumnFilterButtons(sfbAlways);
  Run();
  header = Header()->Item(0);
  EXPECT_TRUE(header->Area(1)->GetVisible());
  EXPECT_LT(header->TextAreaBounds().Right, fullRight);
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// A group-by box button is made wide enough for its caption and the filter button that shows
// while the mouse is over it: pointing at the button cuts nothing of the caption.
TEST_F(TableViewLayoutTest, AGroupByBoxButtonKeepsItsWholeCaptionWhenItsFilterButtonShows) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  Grid->GetLookAndFeel()->SetNativeStyle(false);
  TcxGridColumn* country = AddColumn("Страна"_a, 100);
  AddColumn("Город"_a, 100);
  FillTowns(5);
  country->SetGroupIndex(0);
  Layout();
  TcxGridColumnHeaderViewInfo* button = ViewInfo()->GroupByBoxViewInfo()->Item(0);
  const Integer captionWidth = button->TextWidth();
  const TRect bounds = button->GetBounds();
  const TPoint centre = View->GetSite()->ClientToScreen(TPoint{(bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2});
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  button = ViewInfo()->GroupByBoxViewInfo()->Item(0);
  ASSERT_EQ(button->GetState(), gcsSelected);
  TcxGridColumnHeaderAreaViewInfo* filterButton = nullptr;
  for (Integer i = 0; i < button->AreaCount(); ++i)
    if (dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(button->Area(i))) filterButton = button->Area(i);
  ASSERT_NE(filterButton, nullptr);
  EXPECT_TRUE(filterButton->GetVisible());
  EXPECT_GE(button->TextAreaBounds().Width(), captionWidth);
}

// A header that wraps its caption (HeaderAutoHeight) lays it out beside its filter button whether
// the button shows or not, so that pointing at the header does not change its lines: only the
// 2-pixel gap a shown button keeps from the caption comes and goes.
TEST_F(TableViewLayoutTest, AWrappingHeaderKeepsItsCaptionAreaWhenItsFilterButtonShows) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  Grid->GetLookAndFeel()->SetNativeStyle(false);
  AddColumn("Географическая долгота города"_a, 90);
  AddColumn("Город"_a, 150);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsView()->SetHeaderAutoHeight(true);
  FillTowns(5);
  Layout();
  const TRect area = Header()->Item(0)->TextAreaBounds();
  const TRect header = Header()->Item(0)->GetBounds();
  const TPoint centre = View->GetSite()->ClientToScreen(TPoint{(header.Left + header.Right) / 2, (header.Top + header.Bottom) / 2});
  orv::headless::MouseMove(centre.X, centre.Y);
  Run();
  ASSERT_EQ(Header()->Item(0)->GetState(), gcsSelected);
  const TRect hotArea = Header()->Item(0)->TextAreaBounds();
  EXPECT_EQ(hotArea.Left, area.Left);
  EXPECT_EQ(hotArea.Right, area.Right - 2);
  EXPECT_EQ(Header()->Item(0)->GetBounds(), header);
}

// A column's filter drop-down closed while the mouse is away from the header takes its button
// off the header, and the caption gets its room back (centred, it moves back to the middle).
TEST_F(TableViewLayoutTest, ClosingAFilterDropDownAwayFromTheHeaderGivesTheCaptionItsRoomBack) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  Grid->GetLookAndFeel()->SetNativeStyle(false);
  AddColumn("Страна"_a, 150)->SetHeaderAlignmentHorz(taCenter);
  AddColumn("Город"_a, 150);
  View->GetOptionsView()->SetGroupByBox(false);
  FillTowns(5);
  Layout();
  auto moveTo = [&](const TPoint& client) {
    const TPoint p = View->GetSite()->ClientToScreen(client);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  };
  const TRect header = Header()->Item(0)->GetBounds();
  moveTo(TPoint{(header.Left + header.Right) / 2, (header.Top + header.Bottom) / 2});
  TcxGridColumnHeaderAreaViewInfo* button = nullptr;
  for (Integer i = 0; i < Header()->Item(0)->AreaCount(); ++i)
    if (dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(Header()->Item(0)->Area(i)))
      button = Header()->Item(0)->Area(i);
  ASSERT_NE(button, nullptr);
  TcxCustomGridPopup* popup = View->GetTableController()->GetFilterPopup();
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  const TRect b = button->GetBounds();
  moveTo(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  ASSERT_TRUE(popup->IsVisible());
  // The mouse goes onto the drop-down: the header is no longer hot, its pressed button stays.
  const TRect p = popup->GetBoundsRect();
  orv::headless::MouseMove((p.Left + p.Right) / 2, (p.Top + p.Bottom) / 2);
  Run();
  orv::headless::AdvanceTime(100);
  Run();
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(popup->IsVisible());
  const orv::TSurface shown = Capture();
  EXPECT_EQ(CountDifferingPixels(shown, FreshFullPaint()), 0);
}

TEST_F(TableViewLayoutTest, HidingThePinnedRowsFreesTheirLayoutBeforeTheirRecords) {
  AddColumn("Страна"_a, 100);
  View->GetOptionsView()->SetGroupByBox(false);
  FillTowns(3);
  View->GetFilterRow()->SetVisible(true);
  View->GetNewItemRow()->SetVisible(true);
  Layout();
  ASSERT_TRUE(Rows()->FilterRowViewInfo() && Rows()->NewItemRowViewInfo());
  View->GetFilterRow()->SetVisible(false);
  View->GetNewItemRow()->SetVisible(false);
  Run();
  EXPECT_FALSE(Rows()->FilterRowViewInfo());
  EXPECT_FALSE(Rows()->NewItemRowViewInfo());
  EXPECT_EQ(Row(0)->GetBounds().Top, Header()->GetBounds().Bottom);
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// Best fit follows the texts: a longer text widens the column by exactly the difference of the
// two texts' widths as the grid's canvas measures them, and a caption wider than every text sets
// the width alike.
TEST_F(TableViewLayoutTest, BestFitWidensAColumnByExactlyTheMeasuredTextWidths) {
  TcxGridColumn* country = AddColumn("Страна"_a, 60);
  TcxGridColumn* city = AddColumn("Город"_a, 60);
  View->GetOptionsView()->SetGroupByBox(false);
  FillTowns(10);
  Layout();
  TcxCanvas* canvas = View->GetViewInfo()->Canvas();
  ASSERT_NE(canvas, nullptr);
  canvas->GetFont()->Assign(Grid->GetFont());
  const Integer longest = canvas->TextWidth("Санкт-Петербург"_a);
  city->ApplyBestFit();
  const Integer fitted = city->GetWidth();
  EXPECT_GT(fitted, longest);

  const AnsiString longer = "Санкт-Петербург-на-Неве"_a;
  View->GetDataController()->SetValue(4, city->GetIndex(), Variant(longer));
  city->ApplyBestFit();
  EXPECT_EQ(city->GetWidth() - fitted, canvas->TextWidth(longer) - longest);

  // A caption wider than the texts: two captions differ as their measured widths do.
  country->SetCaption("Страна, где стоит город"_a);
  country->ApplyBestFit();
  const Integer byCaption = country->GetWidth();
  country->SetCaption("Страна, в которой стоит этот город"_a);
  country->ApplyBestFit();
  EXPECT_EQ(country->GetWidth() - byCaption,
            canvas->TextWidth("Страна, в которой стоит этот город"_a) - canvas->TextWidth("Страна, где стоит город"_a));
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

class BestFitTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    Country = AddColumn("Страна"_a, 60);
    City = AddColumn("Город"_a, 60);
    View->GetOptionsView()->SetGroupByBox(false);
    FillTowns(10);
    Layout();
  }
  // A double click on the column's header edge; the width best fit gave.
  Integer FitByDoubleClick(TcxGridColumn* column) {
    TcxGridHeaderViewInfo* header = ViewInfo()->HeaderViewInfo();
    for (Integer i = 0; i < header->Count(); ++i)
      if (header->Item(i)->GetColumn() == column) {
        const TRect b = header->Item(i)->GetBounds();
        const TPoint edge = View->GetSite()->ClientToScreen(TPoint{b.Right - 1, (b.Top + b.Bottom) / 2});
        orv::headless::AdvanceTime(1000);
        orv::headless::DoubleClick(edge.X, edge.Y);
        Run();
        return column->GetWidth();
      }
    ADD_FAILURE() << "no header";
    return 0;
  }
  Integer TextWidth(const AnsiString& text) {
    TcxCanvas* canvas = View->GetViewInfo()->Canvas();
    canvas->GetFont()->Assign(Grid->GetFont());
    return canvas->TextWidth(text);
  }

  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
};

// Best fit makes room for all the column shows: the sort mark beside a caption wider than the
// values, a footer text and a group footer text wider than them.
TEST_F(BestFitTest, BestFitMakesRoomForTheSortMarkTheFooterAndTheGroupFooters) {
  Country->SetCaption("Страна, в которой стоит город"_a);
  Run();
  const Integer unsorted = FitByDoubleClick(Country);
  EXPECT_GE(unsorted, TextWidth(Country->GetCaption()));
  Country->SetSortOrder(soAscending);
  Run();
  EXPECT_GT(FitByDoubleClick(Country), unsorted) << "the sort mark beside the caption";

  const Integer byValues = FitByDoubleClick(City);
  const AnsiString footerText = "Городов в этом списке всего: 10"_a;
  View->GetOptionsView()->SetFooter(true);
  City->GetSummary()->SetFooterKind(skCount);
  City->GetSummary()->SetFooterFormat("Городов в этом списке всего: 0"_a);
  Run();
  const Integer byFooter = FitByDoubleClick(City);
  EXPECT_GT(byFooter, byValues);
  EXPECT_GE(byFooter, TextWidth(footerText));
  View->GetOptionsView()->SetFooter(false);
  Run();
  EXPECT_EQ(FitByDoubleClick(City), byValues) << "a hidden footer takes no room";

  const AnsiString groupText = "Городов в этой стране вместе: 2"_a;
  Country->SetGroupIndex(0);
  View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
  City->GetSummary()->SetGroupFooterKind(skCount);
  City->GetSummary()->SetGroupFooterFormat("Городов в этой стране вместе: 0"_a);
  View->GetDataController()->GetGroups()->FullExpand();
  Run();
  EXPECT_GE(FitByDoubleClick(City), TextWidth(groupText));
}

// Best fit counts the grid line a column's cells draw at their right: every column's with
// vertical lines, only the last column's with horizontal lines, none without lines.
TEST_F(BestFitTest, BestFitCountsTheRightGridLineTheColumnsCellsDraw) {
  Country->SetCaption("С"_a);
  City->SetCaption("Г"_a);
  View->GetOptionsView()->SetGridLines(glNone);
  Run();
  const Integer country = FitByDoubleClick(Country);
  const Integer city = FitByDoubleClick(City);
  struct TCase {
    const char* Name;
    TcxGridLines Lines;
    Integer CountryLine, CityLine;
  };
  const TCase cases[] = {
      {"vertical", glVertical, 1, 1},
      {"horizontal: the last column's right line only", glHorizontal, 0, 1},
      {"both", glBoth, 1, 1},
      {"none", glNone, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    View->GetOptionsView()->SetGridLines(c.Lines);
    Run();
    EXPECT_EQ(FitByDoubleClick(Country), country + c.CountryLine);
    EXPECT_EQ(FitByDoubleClick(City), city + c.CityLine);
  }
}

// A column whose cells show edit buttons is fitted wider by exactly the buttons a cell draws.
TEST_F(BestFitTest, BestFitAddsTheEditButtonsTheCellsShow) {
  City->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  City->GetPropertiesObject()->GetButtons()->Add();
  City->GetOptions()->SetShowEditButtons(isebNever);
  Run();
  const Integer withoutButtons = FitByDoubleClick(City);
  City->GetOptions()->SetShowEditButtons(isebAlways);
  Run();
  const Integer withButtons = FitByDoubleClick(City);
  TcxCustomEditViewInfo* cell = Row(0)->ExistingCell(City->GetVisibleIndex())->GetEditViewInfo();
  ASSERT_EQ(cell->GetButtonCount(), 1);
  EXPECT_EQ(withButtons - withoutButtons, cell->GetButton(0)->Bounds.Width());
}

// A value of two lines is fitted by its wider line where the cells show several lines (their
// heights follow the content, or the rows have a height of their own), and by its whole text
// where the cells show one line.
TEST_F(BestFitTest, AValueOfTwoLinesFitsByItsWiderLineWhereTheCellsShowSeveralLines) {
  const Integer oneLine = FitByDoubleClick(City);
  View->GetDataController()->SetValue(1, City->GetIndex(), Variant(AnsiString("Санкт-Петербург\r\nЛенинград"_a)));
  Run();
  struct TCase {
    const char* Name;
    Boolean AutoHeight;
    Integer RowHeight;
    Boolean ByWiderLine;
  };
  const TCase cases[] = {
      {"heights follow the content", true, 0, true},
      {"rows of a height of their own", false, 40, true},
      {"cells of one line", false, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    View->GetOptionsView()->SetCellAutoHeight(c.AutoHeight);
    View->GetOptionsView()->SetDataRowHeight(c.RowHeight);
    City->SetWidth(60);
    Run();
    if (c.ByWiderLine)
      EXPECT_EQ(FitByDoubleClick(City), oneLine);
    else
      EXPECT_GE(FitByDoubleClick(City), oneLine + TextWidth("Ленинград"_a));
  }
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// Cells of a merging column merge by what they show: two numbers that differ only past the
// column's display format show the same text and form one cell, a number that shows otherwise
// does not join them.
TEST_F(TableViewLayoutTest, NumbersShowingTheSameFormattedTextMergeIntoOneCell) {
  TcxGridColumn* amount = AddColumn("Сумма"_a, 100);
  amount->GetDataBinding()->SetValueTypeClass(TcxFloatValueType::StaticClass());
  amount->SetPropertiesClass(TcxSpinEditProperties::StaticClass());
  auto* properties = static_cast<TcxSpinEditProperties*>(amount->GetPropertiesObject());
  properties->SetValueType(vtFloat);
  properties->SetDisplayFormat("0.00");
  View->GetOptionsView()->SetGroupByBox(false);
  TcxCustomDataController* dc = View->GetDataController();
  dc->SetRecordCount(3);
  dc->SetValue(0, 0, Variant(1.001));
  dc->SetValue(1, 0, Variant(1.002));
  dc->SetValue(2, 0, Variant(1.5));
  amount->GetOptions()->SetCellMerging(true);
  Layout();
  TcxGridDataCellViewInfo* first = Row(0)->ExistingCell(0);
  ASSERT_TRUE(first->IsMerging());
  EXPECT_EQ(first->MergedCellCount(), 1);
  EXPECT_TRUE(Row(1)->ExistingCell(0)->IsMerged());
  EXPECT_FALSE(Row(2)->ExistingCell(0)->IsMerged());
}

// Unbound columns without an editor of their own show their cells with the editor registered
// for their value type: a check box for Boolean values, the currency editor for amounts, the
// date editor for dates, and text for strings and numbers.
TEST_F(TableViewLayoutTest, UnboundColumnsShowTheEditorRegisteredForTheirValueType) {
  const struct {
    const char* Name;
    TcxValueTypeClass ValueType;
    Variant Value;
    TClass Properties;
  } cases[] = {
      {"Boolean", TcxBooleanValueType::StaticClass(), Variant(true), TcxCheckBoxProperties::StaticClass()},
      {"Currency", TcxCurrencyValueType::StaticClass(), Variant(12.5), TcxCurrencyEditProperties::StaticClass()},
      {"DateTime", TcxDateTimeValueType::StaticClass(), VarFromDateTime(EncodeDate(2024, 3, 12)),
       TcxDateEditProperties::StaticClass()},
      {"String", TcxStringValueType::StaticClass(), Variant("Москва"_a), TcxTextEditProperties::StaticClass()},
      {"Integer", TcxIntegerValueType::StaticClass(), Variant(42), TcxTextEditProperties::StaticClass()},
  };
  for (const auto& c : cases) AddColumn(c.Name, 90)->GetDataBinding()->SetValueTypeClass(c.ValueType);
  TcxCustomDataController* dc = View->GetDataController();
  dc->SetRecordCount(1);
  for (Integer i = 0; i < Integer(std::size(cases)); ++i) dc->SetValue(0, i, cases[i].Value);
  Layout();
  for (Integer i = 0; i < Integer(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].Name);
    TcxGridDataCellViewInfo* cell = Row(0)->ExistingCell(i);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->GetProperties(), nullptr);
    EXPECT_EQ(cell->GetProperties()->ClassType(), cases[i].Properties) << cell->GetProperties()->ClassName();
  }
  // What the Boolean cell draws is a check box, not the word.
  EXPECT_TRUE(Row(0)->ExistingCell(0)->GetEditViewInfo()->InheritsFrom(TcxCustomCheckBoxViewInfo::StaticClass()));
}

// The window a program keeps to its end and never frees (as a program built on the library may
// leave its forms to the process's end): still alive, and reachable, at exit.
TForm* gWindowLeftAliveAtExit = nullptr;

// A program shows a grid whose unbound columns take the editors registered for their value types,
// and ends with the grid still alive. At exit the registry ends first, then the global repository
// frees the registered items, telling the columns that use them. When `registryFirst`, the program
// asks the registry before it makes its window; otherwise the grid's columns ask it first.
[[noreturn]] void ShowAGridOfUnboundColumnsAndExit(bool registryFirst) {
  if (registryFirst) ValueTypeEditorRegistry()->ItemForValueType(TcxBooleanValueType::StaticClass())->GetProperties();
  orv::test::ResetHeadlessDesktop();
  TForm* form = orv::test::MakeHeadlessForm({0, 0, 400, 200}).release();
  auto* grid = new TcxGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 400, 200);
  auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
  grid->AddLevel()->SetGridView(view);
  const TcxValueTypeClass types[] = {TcxBooleanValueType::StaticClass(), TcxCurrencyValueType::StaticClass(),
                                     TcxDateTimeValueType::StaticClass(), TcxStringValueType::StaticClass()};
  for (TcxValueTypeClass type : types) view->CreateColumn()->GetDataBinding()->SetValueTypeClass(type);
  TcxCustomDataController* dc = view->GetDataController();
  dc->SetRecordCount(1);
  dc->SetValue(0, 0, Variant(true));
  dc->SetValue(0, 1, Variant(12.5));
  dc->SetValue(0, 2, VarFromDateTime(EncodeDate(2024, 3, 12)));
  dc->SetValue(0, 3, Variant("Москва"_a));
  form->Show();
  Application->ProcessMessages();
  gWindowLeftAliveAtExit = form;
  std::exit(0);
}

// A program that leaves a grid with unbound columns alive at exit ends cleanly, whether it asked
// the value-type registry before making the grid or the grid's columns asked it first. Each
// program is a fresh copy of this test binary, so its first uses are its own.
TEST(GridUnboundColumnsAtExit, AProgramThatLeavesTheGridAliveEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool registryFirst : {true, false}) {
    SCOPED_TRACE(registryFirst ? "the registry asked first" : "the grid made first");
    EXPECT_EXIT(ShowAGridOfUnboundColumnsAndExit(registryFirst), testing::ExitedWithCode(0), "");
  }
}

TEST_F(TableViewLayoutTest, AHotColumnHeaderFreedWithItsGridLeavesNoMouseTrackingBehind) {
  AddColumn("Город"_a, 120);
  AddColumn("Страна"_a, 120);
  FillTowns(2);
  Layout();
  const Integer before = GetMouseTrackingCount();
  TcxGridColumnHeaderViewInfo* header = Header()->Item(0);
  const TPoint p = View->GetSite()->ClientToScreen(Point(header->GetBounds().Left + 10, header->GetBounds().Top + 5));
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  ASSERT_EQ(header->GetState(), gcsSelected);
  ASSERT_EQ(GetMouseTrackingCount(), before + 1);
  // The pointer is still over the header when the grid goes: its tracking ends with it.
  FreeAndNil(Grid);
  EXPECT_EQ(GetMouseTrackingCount(), before);
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// Under grouping the first column header reaches over the group indents; the pinned rows belong
// to no group, so their first cell spans its whole header: a click there edits that cell.
TEST_F(TableViewLayoutTest, PinnedRowCellsSpanTheirWholeColumnHeadersBesideGroupIndents) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  Grid->GetLookAndFeel()->SetNativeStyle(false);
  TcxGridColumn* country = AddColumn("Страна"_a, 100);
  TcxGridColumn* city = AddColumn("Город"_a, 140);
  View->GetOptionsView()->SetGroupByBox(false);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsView()->SetGroupRowStyle(grsStandard);
  View->GetOptionsSelection()->SetCellSelect(true);
  FillTowns(5);
  country->SetGroupIndex(0);
  View->GetFilterRow()->SetVisible(true);
  View->GetNewItemRow()->SetVisible(true);
  Layout();
  ASSERT_EQ(ViewInfo()->GetLevelIndentsWidth(), 17);
  const TRect countryHeader = Header()->Item(0)->GetBounds();
  for (TcxCustomGridRowViewInfo* special : {Rows()->FilterRowViewInfo(), Rows()->NewItemRowViewInfo()}) {
    auto* row = dynamic_cast<TcxGridNewItemRowViewInfo*>(special);
    ASSERT_TRUE(row);
    for (Integer i = 0; i < 2; ++i) {
      ASSERT_TRUE(row->ExistingCell(i));
      const TRect cell = row->ExistingCell(i)->GetBounds();
      EXPECT_EQ(cell.Left, Header()->Item(i)->GetBounds().Left) << "column " << i;
      EXPECT_EQ(cell.Right, Header()->Item(i)->GetBounds().Right) << "column " << i;
    }
  }
  const auto clickAt = [&](const TPoint& client) {
    orv::headless::AdvanceTime(1000);
    const TPoint p = View->GetSite()->ClientToScreen(client);
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::MouseDown(0);
    Run();
    orv::headless::MouseUp(0);
    Run();
  };
  // The city's cell of the new-item row first, then the country's, over its group indent.
  const TRect newRow = Rows()->NewItemRowViewInfo()->GetBounds();
  const Integer y = (newRow.Top + newRow.Bottom) / 2;
  const TRect cityHeader = Header()->Item(1)->GetBounds();
  clickAt(TPoint{(cityHeader.Left + cityHeader.Right) / 2, y});
  ASSERT_TRUE(View->GetTableController()->GetNewItemRecordFocused());
  ASSERT_EQ(View->GetTableController()->GetFocusedItem(), city);
  clickAt(TPoint{countryHeader.Left + 5, y});
  EXPECT_EQ(View->GetTableController()->GetFocusedItem(), country);
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

TcxGridColumnHeaderFilterButtonViewInfo* FilterButtonOf(TcxGridColumnHeaderViewInfo* header) {
  for (Integer i = 0; i < header->AreaCount(); ++i)
    if (auto* button = dynamic_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(header->Area(i))) return button;
  return nullptr;
}

// A grouped column shows both in the group-by box and in the header, each with a filter button.
// The drop-down opened from the header stays with the header's button when the view is laid out
// again while it is open: the group-by box's button of the same column does not take it over.
TEST_F(TableViewLayoutTest, AnOpenFilterDropDownStaysWithTheButtonOfTheStripItWasOpenedFrom) {
  Grid->GetLookAndFeel()->SetKind(lfOffice11);
  Grid->GetLookAndFeel()->SetNativeStyle(false);
  TcxGridColumn* country = AddColumn("Страна"_a, 150);
  AddColumn("Город"_a, 150);
  FillTowns(5);
  country->SetGroupIndex(0);
  Layout();
  ASSERT_EQ(Header()->GetItemColumn(0), country);
  ASSERT_EQ(ViewInfo()->GroupByBoxViewInfo()->GetItemColumn(0), country);
  auto moveTo = [&](const TPoint& client) {
    const TPoint p = View->GetSite()->ClientToScreen(client);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  };
  const TRect header = Header()->Item(0)->GetBounds();
  moveTo(TPoint{(header.Left + header.Right) / 2, (header.Top + header.Bottom) / 2});
  TcxGridColumnHeaderFilterButtonViewInfo* button = FilterButtonOf(Header()->Item(0));
  ASSERT_NE(button, nullptr);
  TcxCustomGridPopup* popup = View->GetTableController()->GetFilterPopup();
  popup->SetOwnLoop(false);  // the test drives the desktop's loop itself
  const TRect b = button->GetBounds();
  moveTo(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  ASSERT_TRUE(popup->IsVisible());
  // The grid is made narrower while the drop-down is open: every view info is made anew.
  Grid->SetBounds(0, 0, 640, 300);
  Run();
  ASSERT_TRUE(popup->IsVisible());
  TcxGridColumnHeaderFilterButtonViewInfo* headerButton = FilterButtonOf(Header()->Item(0));
  TcxGridColumnHeaderFilterButtonViewInfo* boxButton = FilterButtonOf(ViewInfo()->GroupByBoxViewInfo()->Item(0));
  ASSERT_TRUE(headerButton && boxButton);
  EXPECT_EQ(popup->GetPopupOwner(), static_cast<IcxCustomGridPopupOwner*>(headerButton));
  EXPECT_EQ(headerButton->GetState(), gcsPressed);
  EXPECT_NE(boxButton->GetState(), gcsPressed);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
  EXPECT_FALSE(popup->IsVisible());
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// The program changes its data inside the view's update lock while the user is typing in a
// record: the record's indicator keeps the pencil, and the record still counts as the edited one.
TEST_F(TableViewLayoutTest, AnEditedRecordKeepsItsPencilAcrossADataChangeMadeInsideAnUpdate) {
  AddColumn("Страна"_a, 120);
  AddColumn("Город"_a, 120);
  FillTowns(5);
  View->GetOptionsView()->SetIndicator(true);
  Layout();
  const TRect cell = Row(1)->ExistingCell(1)->GetBounds();
  const TPoint screen = View->GetSite()->ClientToScreen(TPoint{cell.Left + 5, cell.Top + 5});
  orv::headless::Click(screen.X, screen.Y);
  Run();
  orv::headless::TypeText("X"_a);
  Run();
  auto kind = [&](Integer row) {
    return static_cast<TcxGridIndicatorRowItemViewInfo*>(Row(row)->IndicatorItem())->GetIndicatorKind();
  };
  ASSERT_TRUE(View->GetDataController()->IsEditing());
  ASSERT_EQ(kind(1), 2);
  View->BeginUpdate();
  View->GetDataController()->SetValue(4, 0, Variant(AnsiString("Египет"_a)));
  View->EndUpdate();
  Run();
  ASSERT_TRUE(View->GetDataController()->IsEditing());
  EXPECT_EQ(kind(1), 2) << "the edited record shows the pencil, not the focus arrow";
  EXPECT_TRUE(Row(1)->GetGridRecord()->IsEditing());
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// A memo column fits its values with the memo's own margins, one pixel on either side of the
// text, where the single-line text editor keeps a third pixel: the same values fit one pixel
// narrower in a memo column.
TEST_F(BestFitTest, AMemoColumnFitsItsValuesWithTheMemosMargins) {
  const Integer asText = FitByDoubleClick(City);
  City->SetPropertiesClass(TcxMemoProperties::StaticClass());
  Run();
  EXPECT_EQ(FitByDoubleClick(City), asText - 1);
}

}  // namespace
}  // namespace grid_table_view_test
