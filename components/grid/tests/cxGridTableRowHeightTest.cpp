// Rows whose height follows their cells: a wrapped text makes its row as tall as the editor needs
// at the column's width, the rows counted for a page are those that fit whole, and a row whose
// height changes (sized by the user, or its text changed) lays the view out once.
#include <gtest/gtest.h>

#include <functional>

#include "components/data/cxCustomData.h"
#include "components/editors/cxTextEdit.h"
#include "components/editors-more/cxMemo.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/drawing/GoldenImage.h"

namespace grid_table_view_test {
namespace {

class TableRowHeightTest : public GridTableViewTest {
 protected:
  // Country and city columns with cell auto height; the city of record 1 is long.
  void SetUpAutoHeight(Integer cityWidth, Integer count = 3) {
    AddColumn("Страна"_a, 100);
    City = AddColumn("Город"_a, cityWidth);
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetOptionsView()->SetGridLines(glBoth);
    View->GetOptionsView()->SetCellAutoHeight(true);
    FillTowns(count);
    View->GetDataController()->SetValue(1, 1, Variant(AnsiString(kLongCity)));
  }
  Integer CountLayouts(const std::function<void()>& action) {
    Integer layouts = 0;
    auto onLayout = [&](TcxCustomGrid*, TcxCustomGridView*) { ++layouts; };
    Grid->SetOnLayoutChanged(TcxGridLayoutChangedEvent::Callable(onLayout));
    action();
    Run();
    Grid->SetOnLayoutChanged(TcxGridLayoutChangedEvent());
    return layouts;
  }

  static constexpr orv::AnsiLiteral kLongCity = "Петропавловск Камчатский порт на Авачинской губе"_a;
  TcxGridColumn* City = nullptr;
};

TEST_F(TableRowHeightTest, AWrappedTextMakesItsRowAsTallAsTheTextNeedsAtTheColumnsWidth) {
  SetUpAutoHeight(90);
  Layout();
  const Integer single = Rows()->GetRowHeight();
  // Short texts keep the one-line height; the long one wraps onto several lines.
  EXPECT_EQ(Row(0)->GetBounds().Height(), single);
  const Integer narrow = Row(1)->GetBounds().Height();
  EXPECT_GT(narrow, single + single / 2);
  // Its cells fill the taller row.
  EXPECT_EQ(Row(1)->ExistingCell(1)->GetBounds().Height(), narrow);
  EXPECT_EQ(Row(1)->ExistingCell(0)->GetBounds().Height(), narrow);
  EXPECT_EQ(Row(2)->GetBounds().Top, Row(1)->GetBounds().Bottom);
  // Wider, fewer lines; wide enough, one line; and back.
  City->SetWidth(180);
  Run();
  const Integer wider = Row(1)->GetBounds().Height();
  EXPECT_LT(wider, narrow);
  EXPECT_GT(wider, single);
  City->SetWidth(600);
  Run();
  EXPECT_EQ(Row(1)->GetBounds().Height(), single);
  City->SetWidth(90);
  Run();
  EXPECT_EQ(Row(1)->GetBounds().Height(), narrow);
  // Without auto height every row keeps the one-line height and the text is cut.
  View->GetOptionsView()->SetCellAutoHeight(false);
  Run();
  EXPECT_EQ(Row(1)->GetBounds().Height(), single);
}

TEST_F(TableRowHeightTest, AWrappedTextShowsAtMostTheCellsMaximumLineCount) {
  SetUpAutoHeight(90);
  Layout();
  const Integer single = Rows()->GetRowHeight();
  const Integer all = Row(1)->GetBounds().Height();
  TcxViewParams params;
  View->GetStyles()->GetContentParams(nullptr, City, params);
  const Integer line = ViewInfo()->GetFontHeight(params.Font);
  ASSERT_GT(all, single + 2 * line) << "the long city takes more than three lines";
  View->GetOptionsView()->SetCellTextMaxLineCount(2);
  Run();
  EXPECT_EQ(Row(1)->GetBounds().Height(), single + line);
  EXPECT_EQ(Row(0)->GetBounds().Height(), single);
  View->GetOptionsView()->SetCellTextMaxLineCount(0);  // no limit
  Run();
  EXPECT_EQ(Row(1)->GetBounds().Height(), all);
}

TEST_F(TableRowHeightTest, ACellWithNoRoomForTextIsNotMeasuredAndTakesTheOneLineHeight) {
  SetUpAutoHeight(90);
  City->SetMinWidth(0);
  Layout();
  const Integer single = Rows()->GetRowHeight();
  ASSERT_GT(Row(1)->GetBounds().Height(), single + single / 2);
  // A column without width: the long text is not broken into a line per character or word.
  City->SetWidth(0);
  Run();
  ASSERT_LT(Row(1)->ExistingCell(1)->GetBounds().Width(), 3);
  EXPECT_EQ(Row(1)->GetBounds().Height(), single);
  // The cell alone in its row: it falls back to the item's default height, not to none.
  Grid->BeginUpdate();
  View->GetColumn(0)->SetVisible(false);
  Grid->EndUpdate();
  Run();
  ASSERT_EQ(Row(1)->CellCount(), 1);
  EXPECT_EQ(Row(1)->GetBounds().Height(), single);
}

TEST_F(TableRowHeightTest, APageHoldsTheRowsThatFitWholeWhateverTheirHeights) {
  SetUpAutoHeight(90, 10);
  for (const Integer record : {3, 4, 6}) View->GetDataController()->SetValue(record, 1, Variant(AnsiString(kLongCity)));
  Grid->SetBounds(0, 0, 300, 160);
  Layout();
  // The rows laid out reach below the bottom; those ending above it make the page.
  const TRect content = Rows()->ContentBounds();
  Integer whole = 0;
  for (Integer i = 0; i < Rows()->PartVisibleCount(); ++i)
    if (Row(i)->GetBounds().Bottom <= content.Bottom) ++whole;
  ASSERT_GT(Rows()->PartVisibleCount(), whole);
  ASSERT_GE(whole, 2);
  const Integer equalHeights = content.Height() / Rows()->GetRowHeight();
  ASSERT_NE(whole, equalHeights) << "the tall rows change how many fit";
  EXPECT_EQ(Rows()->GetVisibleCount(), whole);
  TcxCustomGridTableController* controller = View->GetTableController();
  EXPECT_EQ(controller->GetVisibleRecordCount(), whole);
  // A page down shows the last whole record at the top.
  controller->SetFocusedRecordIndex(0);
  controller->ScrollPageDown();
  Run();
  EXPECT_EQ(controller->GetTopRecordIndex(), whole - 1);
}

TEST_F(TableRowHeightTest, ARowWhoseHeightChangesLaysTheViewOutOnce) {
  SetUpAutoHeight(90);
  View->GetOptionsCustomize()->SetDataRowSizing(true);
  Layout();
  const Integer single = Rows()->GetRowHeight();
  // A text that no longer wraps: the row shrinks, the rows below move up.
  EXPECT_EQ(CountLayouts([&] { View->GetDataController()->SetValue(1, 1, Variant("Тверь"_a)); }), 1);
  EXPECT_EQ(Row(1)->GetBounds().Height(), single);
  EXPECT_EQ(Row(2)->GetBounds().Top, Row(1)->GetBounds().Bottom);
  // And a long one again: it grows.
  EXPECT_EQ(CountLayouts([&] { View->GetDataController()->SetValue(1, 1, Variant(AnsiString(kLongCity))); }), 1);
  EXPECT_GT(Row(1)->GetBounds().Height(), single + single / 2);
  // Sized by the user: every row takes the new height of its cells (and the long text its own,
  // being taller), in one layout.
  View->GetOptionsView()->SetCellAutoHeight(false);
  Run();
  ASSERT_TRUE(Row(0)->CanSize());
  EXPECT_EQ(CountLayouts([&] { Row(0)->SetHeightBySizing(single + 20); }), 1);
  EXPECT_EQ(View->GetOptionsView()->GetDataRowHeight(), single + 20);
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(Row(i)->GetBounds().Height(), single + 20) << i;
  // The same height again changes nothing.
  EXPECT_EQ(CountLayouts([&] { Row(0)->SetHeightBySizing(single + 20); }), 0);
}

// Rows of one height: the page the view holds, the view height that shows a number of rows, and
// an offered height cut to whole rows, each checked against the rows the layout then shows whole.
class TableSizesTest : public GridTableViewTest {
 protected:
  void SetUpRows(Integer towns, TcxGridLines lines) {
    AddColumn("Страна"_a, 100);
    AddColumn("Город"_a, 120);
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetOptionsView()->SetGridLines(lines);
    FillTowns(towns);
    Grid->SetBounds(0, 0, 300, 200);
    Layout();
  }
  // Sizes the grid so that its view is `height` high, and lays it out.
  void SetViewHeight(Integer height) {
    const Integer frame = Grid->GetHeight() - ViewInfo()->UnreducedClientBounds().Height();
    Grid->SetBounds(0, 0, 300, height + frame);
    Layout();
    ASSERT_EQ(ViewInfo()->UnreducedClientBounds().Height(), height);
  }
};

TEST_F(TableSizesTest, APageHoldsTheRowsOfOneStepThatFitBelowTheStrips) {
  SetUpRows(30, glBoth);
  for (const Integer separator : {0, 3}) {
    View->GetOptionsView()->SetRowSeparatorWidth(separator);
    for (const Integer height : {200, 131, 64}) {
      SetViewHeight(height);
      SCOPED_TRACE(testing::Message() << "separator " << separator << ", height " << height);
      Integer rest = -1;
      const Integer page = ViewInfo()->EqualHeightPageRecordCount(rest);
      EXPECT_EQ(page, ViewInfo()->EqualHeightPageRecordCount());
      EXPECT_EQ(page, Rows()->GetVisibleCount()) << "the rows the layout shows whole";
      EXPECT_EQ(page * Rows()->GetRowStep() + rest, height - ViewInfo()->GetNonRecordsAreaHeight(false));
      EXPECT_GE(rest, 0);
      EXPECT_LT(rest, Rows()->GetRowStep());
    }
  }
  // A view lower than its strips holds no row and nothing is left over.
  SetViewHeight(ViewInfo()->GetNonRecordsAreaHeight(false) - 5);
  Integer rest = -1;
  EXPECT_EQ(ViewInfo()->EqualHeightPageRecordCount(rest), 0);
  EXPECT_EQ(rest, 0);
}

TEST_F(TableSizesTest, AViewOfTheHeightForRecordsShowsExactlyThoseRowsWhole) {
  // Every row carries its grid line, or (vertical lines only) the last record's row one more
  // pixel for the closing line: four towns fill the view exactly either way.
  SetUpRows(4, glBoth);
  for (const TcxGridLines lines : {glBoth, glVertical}) {
    SCOPED_TRACE(int(lines));
    View->GetOptionsView()->SetGridLines(lines);
    Layout();
    SetViewHeight(ViewInfo()->HeightForRecordCount(4));
    EXPECT_EQ(Rows()->GetVisibleCount(), 4);
    EXPECT_EQ(Rows()->PartVisibleCount(), 4);
    EXPECT_EQ(Row(3)->GetBounds().Bottom, Rows()->ContentBounds().Bottom);
    // A pixel less and the last row is cut.
    SetViewHeight(ViewInfo()->HeightForRecordCount(4) - 1);
    EXPECT_EQ(Rows()->GetVisibleCount(), 3);
  }
}

TEST_F(TableSizesTest, AnOfferedHeightIsCutToWholeRowsOfTheRecords) {
  SetUpRows(10, glBoth);
  const Integer rowHeight = Rows()->GetRowHeight();
  auto forRows = [&](Integer n) { return ViewInfo()->HeightForRecordCount(n); };
  struct TCase {
    Integer Offered;
    Boolean Extra;
    Integer Rows;
  };
  const TCase cases[] = {
      {forRows(3), false, 3},      {forRows(3) + rowHeight - 1, false, 3}, {forRows(3) - 1, false, 2},
      {forRows(40), false, 10},    {forRows(40), true, 11},                {0, false, 1},
      {forRows(1) - 1, true, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Offered << (c.Extra ? " with one more" : ""));
    EXPECT_EQ(ViewInfo()->AdjustHeightToRecords(c.Offered, c.Extra), forRows(c.Rows));
  }
}

// Rows of different heights near the end of the records: the page that ends at the last record
// is counted by laying the rows out upward from it, not from the rows the view happens to show.
class VaryingPageTest : public TableRowHeightTest {
 public:
  static constexpr Integer kVaryingCount = 30;
  // Auto height cells, every third record from 20 on a long city several lines tall.
  void SetUpTallRowsNearTheEnd() {
    SetUpAutoHeight(90, kVaryingCount);
    for (Integer r = 20; r < kVaryingCount; r += 3)
      View->GetDataController()->SetValue(r, 1, Variant(AnsiString(kLongCity)));
    Grid->SetBounds(0, 0, 300, 200);
  }
  // The same records with a preview of the city under each row, as tall as its text.
  void SetUpTallPreviewsNearTheEnd() {
    SetUpAutoHeight(150, kVaryingCount);
    View->GetOptionsView()->SetCellAutoHeight(false);
    for (Integer r = 20; r < kVaryingCount; r += 3)
      View->GetDataController()->SetValue(r, 1, Variant(AnsiString(kLongCity)));
    AddColumn("Примечание"_a, 60);
    for (Integer r = 0; r < kVaryingCount; ++r)
      View->GetDataController()->SetValue(r, 2, View->GetDataController()->GetValue(r, 1));
    TcxGridPreview* preview = View->GetPreview();
    preview->SetColumn(View->GetColumn(2));
    preview->SetAutoHeight(true);
    preview->SetVisible(true);
    Grid->SetBounds(0, 0, 300, 200);
  }

 protected:
  TcxCustomGridTableController* Controller() const { return View->GetTableController(); }
  Integer Top() const { return Controller()->GetTopRecordIndex(); }
  Integer Visible() const { return Controller()->GetVisibleRecordCount(); }
  void PressKey(Word key) {
    Word k = key;
    View->GetController()->KeyDown(k, TShiftState());
    Run();
  }
  // A top given before the view knows its size stays as given; the first layout pulls it back
  // until the last page is full, a page shorter than one of rows of one height.
  void ExpectTopNearTheEndPulledBack(void (VaryingPageTest::*setUpRows)(), const char* what) {
    // A new view takes the level's place while the grid is locked: its layout waits.
    Grid->BeginUpdate();
    View = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
    Grid->GetRootLevel()->GetItem(0)->SetGridView(View);
    (this->*setUpRows)();
    ASSERT_FALSE(View->RecordHeightsFixed()) << what;
    ASSERT_FALSE(View->GetViewInfo()->IsCalculated()) << what;
    Controller()->SetTopRecordIndex(kVaryingCount - 2);
    ASSERT_EQ(Top(), kVaryingCount - 2) << what;
    Grid->EndUpdate();
    Layout();
    ASSERT_LT(Top(), kVaryingCount - 2) << what;
    ExpectFullLastPage(what);
    EXPECT_LT(Visible(), Rows()->ContentBounds().Height() / Rows()->GetRowHeight()) << what;
  }
  // The view shows a last page that is full: the last record is shown whole, and from one
  // record higher it would not be.
  void ExpectFullLastPage(const char* what) {
    const Integer top = Top();
    const Integer last = kVaryingCount - 1;
    EXPECT_EQ(top + Visible() - 1, last) << what;
    const Integer lastRow = last - top;
    ASSERT_TRUE(lastRow >= 0 && lastRow < Rows()->PartVisibleCount()) << what;
    EXPECT_LE(Row(lastRow)->GetBounds().Bottom, Rows()->ContentBounds().Bottom) << what;
    ASSERT_GT(top, 0) << what;
    Controller()->SetTopRecordIndex(top - 1);
    Run();
    ASSERT_EQ(Top(), top - 1) << what;
    EXPECT_LT(Top() + Visible() - 1, last) << what << ": the page from one record higher ends before the last record";
    Controller()->SetTopRecordIndex(top);
    Run();
  }
};

TEST_F(VaryingPageTest, ATopSetNearTheEndBeforeTheFirstLayoutLeavesAFullLastPage) {
  ExpectTopNearTheEndPulledBack(&VaryingPageTest::SetUpTallRowsNearTheEnd, "cell auto height");
}

TEST_F(VaryingPageTest, WithPreviewsATopSetNearTheEndBeforeTheFirstLayoutLeavesAFullLastPage) {
  ExpectTopNearTheEndPulledBack(&VaryingPageTest::SetUpTallPreviewsNearTheEnd, "auto height previews");
}

TEST_F(VaryingPageTest, PageDownReachesAFullLastPageAndPageUpGoesBackAPage) {
  SetUpTallRowsNearTheEnd();
  Layout();
  Controller()->SetFocusedRecordIndex(0);
  Run();
  for (Integer i = 0; i < kVaryingCount && Controller()->GetFocusedRecordIndex() < kVaryingCount - 1; ++i)
    PressKey(VK_NEXT);
  ASSERT_EQ(Controller()->GetFocusedRecordIndex(), kVaryingCount - 1);
  ExpectFullLastPage("page down");
  // Page Up focuses the top record, then shows the page that ends at it: the old top is the new
  // page's last whole row.
  const Integer top = Top();
  PressKey(VK_PRIOR);
  EXPECT_EQ(Controller()->GetFocusedRecordIndex(), top);
  EXPECT_EQ(Top(), top);
  PressKey(VK_PRIOR);
  EXPECT_LT(Top(), top);
  EXPECT_EQ(Top() + Visible() - 1, top);
  EXPECT_EQ(Controller()->GetFocusedRecordIndex(), Top());
}

TEST_F(VaryingPageTest, MakingTheLastRecordVisibleShowsAFullLastPage) {
  SetUpTallRowsNearTheEnd();
  Layout();
  ASSERT_EQ(Top(), 0);
  Controller()->MakeRecordVisible(View->GetViewData()->RecordAt(kVaryingCount - 1));
  Run();
  ExpectFullLastPage("made visible");
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// A preview under each row, as tall as its text at the row's width, up to its maximum line count.
class PreviewAutoHeightTest : public TableRowHeightTest {
 protected:
  void SetUp() override {
    TableRowHeightTest::SetUp();
    AddColumn("Страна"_a, 100);
    City = AddColumn("Город"_a, 120);
    Note = AddColumn("Примечание"_a, 60);
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetOptionsView()->SetGridLines(glBoth);
    FillTowns(4);
    const AnsiString longCity(kLongCity);
    const AnsiString notes[] = {"Тверь"_a, longCity, longCity + " " + longCity + " " + longCity, ""_a};
    for (Integer r = 0; r < 4; ++r) View->GetDataController()->SetValue(r, 2, Variant(notes[r]));
    TcxGridPreview* preview = View->GetPreview();
    preview->SetColumn(Note);
    preview->SetVisible(true);
    Grid->SetBounds(0, 0, 300, 260);
  }
  Integer PreviewHeight(Integer row) { return Row(row)->PreviewViewInfo()->GetBounds().Height(); }
  // The height of a line of the preview's text.
  Integer LineHeight() {
    TcxViewParams params;
    View->GetStyles()->GetPreviewParams(nullptr, Note, params);
    return ViewInfo()->GetFontHeight(params.Font);
  }
  TcxGridColumn* Note = nullptr;
};

TEST_F(PreviewAutoHeightTest, APreviewTakesTheLinesItsTextWrapsIntoAtTheRowsWidthUpToItsMaximum) {
  TcxGridPreview* preview = View->GetPreview();
  ASSERT_TRUE(preview->GetAutoHeight());
  ASSERT_EQ(preview->GetMaxLineCount(), 3);
  Layout();
  const Integer line = LineHeight();
  ASSERT_GT(line, 0);
  const Integer one = PreviewHeight(0);
  ASSERT_GT(one, line);
  // A short text keeps one line, an empty one too; the long one wraps onto two lines, the
  // longest onto more than three and shows three.
  EXPECT_EQ(PreviewHeight(3), one);
  EXPECT_EQ(PreviewHeight(1), one + line);
  EXPECT_EQ(PreviewHeight(2), one + 2 * line);
  for (Integer r = 0; r < 4; ++r) {
    EXPECT_EQ(Row(r)->GetBounds().Height(), Rows()->GetRowHeight() + PreviewHeight(r)) << r;
    EXPECT_EQ(Row(r)->PreviewViewInfo()->GetBounds().Top, Row(r)->CellsAreaBounds().Bottom) << r;
  }
  EXPECT_EQ(Row(1)->GetBounds().Top, Row(0)->GetBounds().Bottom);
  EXPECT_EQ(Row(2)->GetBounds().Top, Row(1)->GetBounds().Bottom);
  // A higher maximum lets the longest text take all its lines.
  preview->SetMaxLineCount(8);
  Run();
  const Integer all = PreviewHeight(2);
  EXPECT_GT(all, one + 2 * line);
  EXPECT_EQ((all - one) % line, 0);
  EXPECT_EQ(PreviewHeight(1), one + line);
  // Wider rows need fewer lines.
  preview->SetMaxLineCount(3);
  City->SetWidth(560);
  Run();
  EXPECT_EQ(PreviewHeight(1), one);
  EXPECT_EQ(PreviewHeight(2), one + line);
  // One line at most: every preview is one line high.
  preview->SetMaxLineCount(1);
  City->SetWidth(120);
  Run();
  for (Integer r = 0; r < 4; ++r) EXPECT_EQ(PreviewHeight(r), one) << r;
}

TEST_F(PreviewAutoHeightTest, AWrappedPreviewIsDrawnOnItsLines) {
  Layout();
  auto* text = dynamic_cast<TcxCustomTextEditViewInfo*>(Row(2)->PreviewViewInfo()->GetEditViewInfo());
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->TextFlags & TextFlagWordBreak, 0u);
  EXPECT_EQ(text->TextFlags & TextFlagSingleLine, 0u);
  EXPECT_GE(text->TextArea.Height(), 3 * LineHeight());
  const orv::TImageCheck check =
      orv::MatchGoldenImage(orv::headless::CaptureWindow(View->GetSite()->GetHandle()),
                            std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/table-preview-auto-height.png");
  EXPECT_TRUE(check) << check.Message;
}

}  // namespace
}  // namespace grid_table_view_test
// A height handler that makes the record being edited taller: the row takes that height as soon
// as a key typed into one of its cells starts the edit, not at some later layout.
namespace grid_table_view_test {
namespace {

TEST_F(TableRowHeightTest, ARowTakesTheHeightItsHandlerGivesWhenTypingStartsItsEdit) {
  AddColumn("Страна"_a, 100);
  City = AddColumn("Город"_a, 120);
  View->GetOptionsView()->SetGroupByBox(false);
  FillTowns(3);
  constexpr Integer kEditingHeight = 50;
  auto onHeight = [&](TcxCustomGridTableView*, TcxCustomGridRecord* record, TcxCustomGridTableItem*,
                      TcxGridTableDataCellViewInfo*, Integer& height) {
    if (record && record->IsEditing()) height = kEditingHeight;
  };
  View->SetOnGetCellHeight(TcxGridGetCellHeightEvent::Callable(onHeight));
  Layout();
  const Integer browsing = Row(0)->GetBounds().Height();
  ASSERT_LT(browsing, kEditingHeight);
  const TRect r = Row(0)->GetBounds();
  const TPoint cell = View->GetSite()->ClientToScreen(TPoint{r.Left + 150, (r.Top + r.Bottom) / 2});
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(cell.X, cell.Y);
  Run();
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  ASSERT_EQ(View->GetDataController()->GetFocusedRowIndex(), 0);
  ASSERT_FALSE(View->GetViewData()->GetRow(0)->IsEditing());
  orv::headless::TypeText("Z");
  Run();
  ASSERT_TRUE(View->GetViewData()->GetRow(0)->IsEditing());
  EXPECT_GE(Row(0)->GetBounds().Height(), kEditingHeight);
  EXPECT_EQ(Row(1)->GetBounds().Top, Row(0)->GetBounds().Bottom) << "the rows below make room";
}

}  // namespace
}  // namespace grid_table_view_test

namespace grid_table_view_test {
namespace {

// A memo column that shows a number of lines gives each of its cells that many lines, the short
// text and the long one alike.
TEST_F(TableRowHeightTest, AMemoColumnsVisibleLineCountIsEachRowsNumberOfLines) {
  SetUpAutoHeight(90);
  View->GetDataController()->SetValue(0, 1, Variant(AnsiString("a")));
  City->SetPropertiesClass(TcxMemoProperties::StaticClass());
  auto* memo = static_cast<TcxMemoProperties*>(City->GetPropertiesObject());
  Layout();
  const Integer oneLine = Row(0)->GetBounds().Height();
  const Integer wrapped = Row(1)->GetBounds().Height();
  ASSERT_GT(wrapped, oneLine + 2 * (oneLine / 2)) << "the long text wraps onto more than two lines";
  memo->SetVisibleLineCount(2);
  Run();
  const Integer two = Row(0)->GetBounds().Height();
  EXPECT_GT(two, oneLine);
  EXPECT_LT(two, wrapped);
  EXPECT_EQ(Row(1)->GetBounds().Height(), two) << "the long text shows its first two lines";
  EXPECT_EQ(Row(2)->GetBounds().Top, Row(1)->GetBounds().Bottom);
}

}  // namespace
}  // namespace grid_table_view_test
