// The grid table view under the mouse of the headless desktop while something is dragged: records
// dragged with the platform's drag and drop (scrolling at the edges on the test clock, the drag
// cursors and image, highlighting and focusing the record under the mouse), a column header
// dragged into the group-by box, and the horizontal scroll position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/data/cxCustomData.h"
#include "components/editors-more/cxCheckListBox.h"
#include "components/grid/cxGridCustomization.h"
#include "components/grid/cxGridCommon.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/windowing/Headless.h"

namespace grid_table_drag_test {
namespace {

using grid_table_view_test::GridTableViewTest;

std::string DragGoldenPath(const char* name) {
  return std::string(ORV_SOURCE_DIR) + "/components/grid/tests/golden/" + name;
}

class TableDragTest : public GridTableViewTest {
 protected:
  void Configure(Integer towns, Integer height) {
    Grid->GetLookAndFeel()->SetKind(lfOffice11);
    Grid->GetLookAndFeel()->SetNativeStyle(false);
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetFilterBox()->SetVisible(fvNever);
    View->GetOptionsData()->SetEditing(false);
    View->GetOptionsSelection()->SetCellSelect(false);
    Country = AddColumn("Страна"_a, 90);
    City = AddColumn("Город"_a, 120);
    Lon = AddColumn("Г.Долгота"_a, 70);
    Lat = AddColumn("Г.Широта"_a, 70);
    for (TcxGridColumn* column : {Country, City, Lon, Lat}) column->GetOptions()->SetFiltering(false);
    FillTowns(towns);
    Grid->SetBounds(0, 0, 400, height);
    Layout();
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  // A view of 64 columns whose quick-customization list, opened by a click on the indicator's
  // header, does not fit one column below the header.
  TcxGridColumnsCustomizationPopup* OpenQuickCustomizationOfSixtyColumns() {
    Configure(10, 230);
    View->BeginUpdate();  // the columns join the view as one change, laid out once
    for (Integer i = 0; i < 60; ++i) AddColumn("Столбец "_a + IntToStr(i), 30);
    View->EndUpdate();
    View->GetOptionsView()->SetIndicator(true);
    View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
    Run();
    auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
    if (!popup) return nullptr;
    popup->SetOwnLoop(false);
    const TRect b = Indicator()->Item(0)->GetBounds();
    orv::headless::AdvanceTime(1000);
    MoveTo(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    orv::headless::MouseDown(0);
    Run();
    orv::headless::MouseUp(0);
    Run();
    return popup;
  }
  TcxGridSite* Site() const { return View->GetSite(); }
  TPoint ToScreen(const TPoint& client) const { return Site()->ClientToScreen(client); }
  void MoveTo(const TPoint& client) {
    const TPoint p = ToScreen(client);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  TRect RecordsBounds() {
    TRect r;
    ViewInfo()->GetRecordsViewInfo()->GetBounds(r);
    return r;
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
  // Presses at a client point of the site; while the site waits for the drag to start, the mouse
  // moves `dy` pixels down, past the drag threshold, so that the platform's drag begins.
  void StartRecordDrag(const TPoint& from, Integer dy = 12) {
    orv::headless::AdvanceTime(1000);
    MoveTo(from);
    const TPoint moved = ToScreen(TPoint{from.X, from.Y + dy});
    int step = 0;
    orv::headless::SetIdleHandler([&]() {
      if (step++ > 0) return false;
      orv::headless::MouseMove(moved.X, moved.Y);
      return true;
    });
    orv::headless::MouseDown(0);
    Run();
    orv::headless::SetIdleHandler(nullptr);
  }
  void Release() {
    orv::headless::MouseUp(0);
    Run();
  }
  void Tick(DWORD ms) {
    orv::headless::AdvanceTime(ms);
    Run();
  }
  TPoint HeaderCentre(TcxGridColumn* column) {
    for (Integer i = 0; i < Header()->Count(); ++i)
      if (Header()->GetItemColumn(i) == column) {
        const TRect b = Header()->Item(i)->GetBounds();
        return TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
      }
    ADD_FAILURE() << "no header cell";
    return {};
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
    Release();
  }
  void ExpectGolden(HWND window, const char* name) {
    const orv::TImageCheck check = orv::MatchGoldenImage(orv::headless::CaptureWindow(window), DragGoldenPath(name));
    EXPECT_TRUE(check) << check.Message;
  }

  TcxGridColumn* Country = nullptr;
  TcxGridColumn* City = nullptr;
  TcxGridColumn* Lon = nullptr;
  TcxGridColumn* Lat = nullptr;
};

TEST_F(TableDragTest, DraggingNearTheRecordsEdgesScrollsEveryTwentyMillisecondsOfTheClock) {
  Configure(40, 230);
  View->SetDragMode(dmAutomatic);
  Run();
  ASSERT_EQ(Ctrl()->GetTopRecordIndex(), 0);
  StartRecordDrag(RowPoint(2));
  ASSERT_NE(GetDragObject(), nullptr) << "the platform drag started";

  // Within 15 pixels of the records' bottom edge: the drag scroll timer runs downwards.
  const TRect records = RecordsBounds();
  MoveTo(TPoint{150, records.Bottom - 5});
  EXPECT_EQ(Ctrl()->GetDragScrollDirectionValue(), dirDown);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 0) << "nothing scrolls before the first tick";
  Tick(19);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 0);
  Tick(1);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 1);
  Tick(20);
  Tick(20);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 3);
  // The record under the mouse is drag-highlighted.
  TcxCustomGridRecord* highlighted = Ctrl()->GetDragHighlightedRecord();
  ASSERT_NE(highlighted, nullptr);
  EXPECT_TRUE(highlighted->DragHighlighted());

  // In the middle of the records nothing scrolls any more.
  MoveTo(TPoint{150, (records.Top + records.Bottom) / 2});
  EXPECT_EQ(Ctrl()->GetDragScrollDirectionValue(), dirNone);
  Tick(100);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 3);

  // Near the top edge it scrolls back up, and stops at the first record.
  MoveTo(TPoint{150, records.Top + 3});
  EXPECT_EQ(Ctrl()->GetDragScrollDirectionValue(), dirUp);
  for (int i = 0; i < 6; ++i) Tick(20);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 0);

  // The drop ends it all: no timer, no highlighted record; the focus stays (no drag focusing).
  Release();
  EXPECT_EQ(GetDragObject(), nullptr);
  EXPECT_EQ(Ctrl()->GetDragScrollDirectionValue(), dirNone);
  EXPECT_EQ(Ctrl()->GetDragHighlightedRecord(), nullptr);
  Tick(100);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 0);
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 2);
}

// With an automatic drag mode only a press on a record starts the platform's drag: a press on the
// empty room below the towns, on a header or on a group's expand button starts no drag of towns.
TEST_F(TableDragTest, AnAutomaticDragStartsFromARecordOnly) {
  Configure(3, 230);
  Country->SetGroupIndex(0);
  View->SetDragMode(dmAutomatic);
  Run();
  TPoint button{-1, -1};
  const TPoint groupRow = RowPoint(0);
  for (Integer x = 0; x < 60 && button.X < 0; ++x)
    if (TcxCustomGridHitTest* hit = ViewInfo()->GetHitTest(TPoint{x, groupRow.Y}))
      if (hit->GetHitTestCode() == htExpandButton) button = TPoint{x, groupRow.Y};
  ASSERT_GE(button.X, 0) << "no expand button on the group row";
  const TPoint below{150, RecordsBounds().Bottom - 20};
  ASSERT_EQ(ViewInfo()->GetHitTest(below)->GetHitTestCode(), htNone);
  struct TCase {
    const char* Name;
    TPoint Point;
  };
  for (const TCase& c : {TCase{"below the towns", below}, TCase{"a header", HeaderCentre(City)},
                         TCase{"a group's expand button", button}}) {
    StartRecordDrag(c.Point);
    EXPECT_EQ(GetDragObject(), nullptr) << c.Name;
    Release();
  }
  StartRecordDrag(RowPoint(1));
  EXPECT_NE(GetDragObject(), nullptr) << "a record";
  Release();
}

TEST_F(TableDragTest, WithoutDragScrollingTheEdgesDoNotScroll) {
  Configure(40, 230);
  View->SetDragMode(dmAutomatic);
  View->GetOptionsBehavior()->SetDragScrolling(false);
  Run();
  StartRecordDrag(RowPoint(2));
  MoveTo(TPoint{150, RecordsBounds().Bottom - 5});
  Tick(100);
  EXPECT_EQ(Ctrl()->GetTopRecordIndex(), 0);
  Release();
}

TEST_F(TableDragTest, TheDragCursorTellsOneRecordFromSeveralAndTheRecordUnderTheMouseTakesTheFocus) {
  Configure(10, 230);
  View->SetDragMode(dmAutomatic);
  View->GetOptionsBehavior()->SetDragFocusing(dfDragOver);
  auto accept = [](TObject*, TObject*, Integer, Integer, TDragState, bool& accepted) { accepted = true; };
  View->SetOnDragOver(TDragOverEvent::Callable(accept));
  Run();
  StartRecordDrag(RowPoint(1));
  EXPECT_EQ(Screen->GetCursor(), crcxGridDrag);
  MoveTo(RowPoint(5));
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 5) << "drag focusing on drag-over";
  Release();

  View->GetOptionsBehavior()->SetDragFocusing(dfNone);
  View->GetOptionsSelection()->SetMultiSelect(true);
  View->GetDataController()->SelectRows(1, 3);
  StartRecordDrag(RowPoint(2));
  EXPECT_EQ(Screen->GetCursor(), crcxGridMultiDrag);
  Release();
}

// With drag focusing on the drop the record under the mouse takes the focus only where the drag
// is dropped, and only when the view takes the drop: resting on rows on the way focuses none.
TEST_F(TableDragTest, DragFocusingOnDropFocusesTheRecordDroppedOnOnly) {
  Configure(10, 230);
  View->SetDragMode(dmAutomatic);
  View->GetOptionsBehavior()->SetDragFocusing(dfDragDrop);
  Boolean accepting = true;
  auto accept = [&](TObject*, TObject*, Integer, Integer, TDragState, bool& accepted) { accepted = accepting; };
  View->SetOnDragOver(TDragOverEvent::Callable(accept));
  Run();
  StartRecordDrag(RowPoint(1));
  ASSERT_NE(GetDragObject(), nullptr);
  MoveTo(RowPoint(4));
  MoveTo(RowPoint(5));
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 1) << "nothing focused on the way";
  Release();
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 5) << "the record dropped on";

  accepting = false;
  StartRecordDrag(RowPoint(2));
  ASSERT_NE(GetDragObject(), nullptr);
  MoveTo(RowPoint(7));
  Release();
  EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 2) << "a refused drop focuses nothing";
}

// Without the DragDropText option the program's drag-drop text is not asked for: the drag carries
// no text and no image of one.
TEST_F(TableDragTest, WithoutTheDragDropTextOptionTheDragCarriesNoText) {
  Configure(10, 230);
  View->SetDragMode(dmAutomatic);
  View->GetOptionsBehavior()->SetDragDropText(false);
  Integer asked = 0;
  auto text = [&](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*, AnsiString& t) {
    ++asked;
    t = "Город Москва"_a;
  };
  View->SetOnGetDragDropText(TcxGridGetDragDropTextEvent::Callable(text));
  Run();
  StartRecordDrag(RowPoint(0));
  ASSERT_NE(GetDragObject(), nullptr);
  MoveTo(RowPoint(4));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Ctrl()->GetDragDropTextValue(), AnsiString());
  TSize size{1, 1};
  Ctrl()->GetDragImagesSize(size);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  Release();
}

// A row highlighted under a drag is drawn plainly again once the drag leaves the view for another
// control, the drag still going on.
TEST_F(TableDragTest, ADragLeavingTheViewLeavesNoRowHighlighted) {
  Configure(10, 230);
  View->SetDragMode(dmAutomatic);
  auto* target = new TPanel(Form.get());
  target->SetParent(Form.get());
  target->SetBounds(420, 10, 100, 100);
  Run();
  StartRecordDrag(RowPoint(1));
  ASSERT_NE(GetDragObject(), nullptr);
  MoveTo(RowPoint(4));
  TcxCustomGridRecord* row = View->GetViewData()->GetRow(4);
  ASSERT_EQ(Ctrl()->GetDragHighlightedRecord(), row);
  const TPoint away = target->ClientToScreen(TPoint{50, 50});
  orv::headless::MouseMove(away.X, away.Y);
  Run();
  ASSERT_NE(GetDragObject(), nullptr) << "still dragging";
  EXPECT_EQ(Ctrl()->GetDragHighlightedRecord(), nullptr);
  EXPECT_FALSE(View->IsRecordDrawnSelected(row));
  Release();
}

TEST_F(TableDragTest, TheDragImageShowsTheDragDropTextBesideTheCursor) {
  Configure(10, 230);
  View->SetDragMode(dmAutomatic);
  View->GetOptionsBehavior()->SetDragDropText(true);
  auto text = [](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*, AnsiString& t) {
    t = "Город Москва"_a;
  };
  View->SetOnGetDragDropText(TcxGridGetDragDropTextEvent::Callable(text));
  Run();
  StartRecordDrag(RowPoint(0));
  ASSERT_NE(GetDragObject(), nullptr);
  EXPECT_EQ(Ctrl()->GetDragDropTextValue(), "Город Москва"_a);
  TDragImageList* images = Site()->GetDragImages();
  ASSERT_NE(images, nullptr);
  ASSERT_TRUE(images->GetDragging());
  MoveTo(RowPoint(4));
  HWND image = images->GetDragImageWindow();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(IsWindowVisible(image)) << "the site displays drag images";
  RECT r;
  GetWindowRect(image, &r);
  TSize size;
  Ctrl()->GetDragImagesSize(size);
  EXPECT_EQ(r.Width(), size.cx);
  EXPECT_EQ(r.Height(), size.cy);
  EXPECT_GT(size.cx, 35) << "the text's width and 35";
  // On the screen the image's frames and text lie over the rows; its background lets them show.
  const orv::TSurface screen = orv::headless::CaptureScreen();
  const TRect area{r.Left - 10, r.Top - 10, r.Right + 10, r.Bottom + 10};
  orv::TSurface crop(area.Width(), area.Height());
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x) crop.SetPixel(x, y, screen.Pixel(area.Left + x, area.Top + y));
  const orv::TImageCheck check = orv::MatchGoldenImage(crop, DragGoldenPath("table-drag-image-text.png"));
  EXPECT_TRUE(check) << check.Message;
  Release();
  EXPECT_FALSE(IsWindow(image));
}

TEST_F(TableDragTest, ADragRestingOnAGroupsExpandButtonOpensTheGroupAfterTheGridsWait) {
  Configure(10, 260);
  View->SetDragMode(dmAutomatic);
  Country->SetGroupIndex(0);
  Run();
  View->GetViewData()->GetRow(0)->SetExpanded(true);  // Австралия: Сидней
  Run();
  ASSERT_FALSE(View->GetViewData()->GetRow(2)->GetExpanded());
  // The expand button of the third row (Германия), found by its hit test.
  TPoint button{-1, -1};
  const TPoint centre = RowPoint(2);
  for (Integer x = 0; x < 60 && button.X < 0; ++x)
    if (TcxCustomGridHitTest* hit = ViewInfo()->GetHitTest(TPoint{x, centre.Y}))
      if (hit->GetHitTestCode() == htExpandButton) button = TPoint{x, centre.Y};
  ASSERT_GE(button.X, 0) << "no expand button on the group row";

  StartRecordDrag(RowPoint(1));
  ASSERT_NE(GetDragObject(), nullptr);
  MoveTo(button);
  Tick(Grid->GetDragOpeningWaitTime() - 1);
  EXPECT_FALSE(View->GetViewData()->GetRow(2)->GetExpanded()) << "not before the wait";
  MoveTo(TPoint{button.X + 1, button.Y});  // still the same button: the wait goes on
  Tick(1);
  EXPECT_TRUE(View->GetViewData()->GetRow(2)->GetExpanded());
  Release();
  EXPECT_EQ(Grid->GetController()->GetDragOpenInfoValue(), nullptr);
}

// The data changes while the drag rests on a group's expand button (a timer of the program, or a
// message handled during the wait): the records are made again, and the wait's end opens the
// group only where the same group still is.
class TableDragOpenTest : public TableDragTest {
 protected:
  // Towns grouped by country, Австралия open; a record drag rests on Германия's expand button
  // (the third row) until one millisecond before the grid's wait ends. Answers Германия's first
  // data record.
  Integer RestOnTheThirdGroupsButton() {
    Configure(10, 260);
    View->SetDragMode(dmAutomatic);
    Country->SetGroupIndex(0);
    Run();
    View->GetViewData()->GetRow(0)->SetExpanded(true);
    Run();
    TPoint button{-1, -1};
    const TPoint centre = RowPoint(2);
    for (Integer x = 0; x < 60 && button.X < 0; ++x)
      if (TcxCustomGridHitTest* hit = ViewInfo()->GetHitTest(TPoint{x, centre.Y}))
        if (hit->GetHitTestCode() == htExpandButton) button = TPoint{x, centre.Y};
    EXPECT_GE(button.X, 0) << "no expand button on the group row";
    StartRecordDrag(RowPoint(1));
    EXPECT_NE(GetDragObject(), nullptr);
    MoveTo(button);
    Tick(Grid->GetDragOpeningWaitTime() - 1);
    return View->GetViewData()->GetRow(2)->GetRecordIndex();
  }
};

TEST_F(TableDragOpenTest, TheGroupOpensWhenItsRecordsWereMadeAgainDuringTheWait) {
  const Integer germany = RestOnTheThirdGroupsButton();
  // A changed value makes every record object again (the records the wait began on are freed).
  // Whether a new record took the freed one's address is up to the allocator, so the test does
  // not compare addresses: the wait's end must find Германия again by its place.
  View->GetDataController()->SetValue(germany, City->GetIndex(), Variant("Гамбург"_a));
  TcxGridViewData* data = View->GetViewData();
  Tick(1);
  ASSERT_GT(data->GetRowCount(), 2);
  EXPECT_EQ(data->GetRow(2)->GetRecordIndex(), germany);
  EXPECT_TRUE(data->GetRow(2)->GetExpanded());
  Release();
  EXPECT_EQ(Grid->GetController()->GetDragOpenInfoValue(), nullptr);
}

TEST_F(TableDragOpenTest, NothingOpensWhenTheGroupWentDuringTheWait) {
  RestOnTheThirdGroupsButton();
  View->GetDataController()->SetRecordCount(2);  // Австралия and Германия's towns are gone
  TcxGridViewData* data = View->GetViewData();
  Tick(1);
  for (Integer i = 0; i < data->GetRowCount(); ++i) EXPECT_FALSE(data->GetRow(i)->GetExpanded()) << "row " << i;
  Release();
  EXPECT_EQ(Grid->GetController()->GetDragOpenInfoValue(), nullptr);
}

// The view's own drag handlers that a program sets: it takes whatever is dragged over it.
class TViewDrops : public TObject {
 public:
  void DragOver(TObject*, TObject*, Integer, Integer, TDragState, bool& accept) { accept = true; }
  void DragDrop(TObject*, TObject*, Integer, Integer) { ++Drops; }
  int Drops = 0;
};

// Something dragged in from another control and dropped on a group's expand button before the
// grid's wait ran out ends the drag there: the group stays closed, and the view, which the drag
// near its edge was scrolling, stops scrolling.
TEST_F(TableDragTest, ADropFromAnotherControlOnAGroupsButtonBeforeTheWaitLeavesTheGroupClosed) {
  Configure(10, 260);
  Country->SetGroupIndex(0);
  Run();
  TViewDrops drops;
  View->SetOnDragOver(TDragOverEvent(&drops, &TViewDrops::DragOver));
  View->SetOnDragDrop(TDragDropEvent(&drops, &TViewDrops::DragDrop));
  auto* source = new TPanel(Form.get());
  source->SetParent(Form.get());
  source->SetBounds(420, 10, 50, 50);
  source->SetDragMode(dmAutomatic);
  Run();
  TPoint button{-1, -1};
  const TPoint centre = RowPoint(2);
  for (Integer x = 0; x < 60 && button.X < 0; ++x)
    if (TcxCustomGridHitTest* hit = ViewInfo()->GetHitTest(TPoint{x, centre.Y}))
      if (hit->GetHitTestCode() == htExpandButton) button = TPoint{x, centre.Y};
  ASSERT_GE(button.X, 0) << "no expand button on the group row";
  const TPoint from = source->ClientToScreen(TPoint{10, 10});
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(from.X + 10, from.Y + 10);
  Run();
  MoveTo(button);
  Tick(100);
  Release();
  ASSERT_EQ(drops.Drops, 1) << "the view took the drop";
  Tick(Grid->GetDragOpeningWaitTime() + 100);
  EXPECT_FALSE(View->GetViewData()->GetRow(2)->GetExpanded());
  EXPECT_EQ(Grid->GetController()->GetDragOpenInfoValue(), nullptr);
  EXPECT_EQ(Grid->GetController()->GetDragOpenTimer(), nullptr);
  EXPECT_EQ(Ctrl()->GetDragScrollDirectionValue(), dirNone) << "the view scrolls no more";
}

// A row that a drag from another control highlights while it rests there is drawn plainly again
// once the drag is dropped on it.
TEST_F(TableDragTest, ADropFromAnotherControlLeavesNoRowHighlighted) {
  Configure(10, 260);
  TViewDrops drops;
  View->SetOnDragOver(TDragOverEvent(&drops, &TViewDrops::DragOver));
  View->SetOnDragDrop(TDragDropEvent(&drops, &TViewDrops::DragDrop));
  auto* source = new TPanel(Form.get());
  source->SetParent(Form.get());
  source->SetBounds(420, 10, 50, 50);
  source->SetDragMode(dmAutomatic);
  Run();
  const TPoint from = source->ClientToScreen(TPoint{10, 10});
  orv::headless::MouseMove(from.X, from.Y);
  orv::headless::MouseDown();
  Run();
  orv::headless::MouseMove(from.X + 10, from.Y + 10);
  Run();
  MoveTo(RowPoint(3));
  TcxCustomGridRecord* row = View->GetViewData()->GetRow(3);
  ASSERT_EQ(Ctrl()->GetDragHighlightedRecord(), row);
  ASSERT_TRUE(View->IsRecordDrawnSelected(row)) << "the row under the drag is drawn highlighted";
  Release();
  ASSERT_EQ(drops.Drops, 1) << "the view took the drop";
  EXPECT_EQ(Ctrl()->GetDragHighlightedRecord(), nullptr);
  EXPECT_FALSE(View->IsRecordDrawnSelected(View->GetViewData()->GetRow(3)));
}

// A program that highlights a record itself (from its own drag handling) sees the view show it at
// once, and the highlight go again once it clears it, as the view's own drag over a row does.
TEST_F(TableDragTest, ARecordAProgramHighlightsIsDrawnSoAtOnceAndPlainAgainOnceCleared) {
  Configure(10, 260);
  TcxCustomGridRecord* row = View->GetViewData()->GetRow(3);
  ExpectChangeShowsAFreshFullPaint([&] { Ctrl()->SetDragHighlightedRecord(row); });
  ASSERT_TRUE(View->IsRecordDrawnSelected(row));
  ExpectChangeShowsAFreshFullPaint([&] { Ctrl()->SetDragHighlightedRecord(View->GetViewData()->GetRow(5)); });
  ExpectChangeShowsAFreshFullPaint([&] { Ctrl()->SetDragHighlightedRecord(nullptr); });
  EXPECT_FALSE(View->IsRecordDrawnSelected(row));
}

TEST_F(TableDragTest, DraggingAHeaderIntoTheGroupByBoxGroupsByItsColumn) {
  Configure(10, 260);
  View->GetOptionsView()->SetGroupByBox(true);
  Run();
  EXPECT_EQ(Country->GetGroupIndex(), -1);
  TcxGridGroupByBoxViewInfo* box = ViewInfo()->GroupByBoxViewInfo();
  ASSERT_NE(box, nullptr);
  const TRect boxBounds = box->GetBounds();
  DragFromTo(HeaderCentre(Country), TPoint{boxBounds.Left + 40, (boxBounds.Top + boxBounds.Bottom) / 2});
  EXPECT_EQ(Country->GetGroupIndex(), 0);
  EXPECT_FALSE(Country->GetVisible()) << "a grouped column leaves the header";
  EXPECT_EQ(View->GetDataController()->GetGroups()->GetGroupingLevelCount(), 1);
  // Ten towns in nine countries: nine group rows, collapsed.
  EXPECT_EQ(View->GetViewData()->GetRowCount(), 9);
  EXPECT_EQ(Ctrl()->GetMovingItem(), nullptr);
  ExpectGolden(Site()->GetHandle(), "table-drag-grouped-by-country.png");

  // A second header dropped after the first grouped one groups within it.
  box = ViewInfo()->GroupByBoxViewInfo();
  const TRect first = box->Item(0)->GetBounds();
  DragFromTo(HeaderCentre(City), TPoint{first.Right + 30, (first.Top + first.Bottom) / 2});
  EXPECT_EQ(Country->GetGroupIndex(), 0);
  EXPECT_EQ(City->GetGroupIndex(), 1);

  // Dragged from the box back onto the header: ungrouped and shown again.
  box = ViewInfo()->GroupByBoxViewInfo();
  const TRect grouped = box->Item(0)->GetBounds();
  const TPoint headerPoint = HeaderCentre(Lon);
  // The header's upper part lies within 15 pixels of the box; it is still the header's.
  const Integer headerTop = Header()->GetBounds().Top;
  DragFromTo(TPoint{(grouped.Left + grouped.Right) / 2, (grouped.Top + grouped.Bottom) / 2},
             TPoint{headerPoint.X - 20, headerTop + 3});
  EXPECT_EQ(Country->GetGroupIndex(), -1);
  EXPECT_TRUE(Country->GetVisible());
  EXPECT_EQ(City->GetGroupIndex(), 0);
}

// With cells focused, Right on a record's last cell and Left on its first have no cell to go
// to: they scroll the columns by 10 pixels instead, the focus staying where it is.
TEST_F(TableDragTest, RightOnTheLastCellAndLeftOnTheFirstScrollTheColumns) {
  Configure(10, 230);
  View->GetOptionsSelection()->SetCellSelect(true);
  ASSERT_FALSE(View->GetOptionsBehavior()->GetFocusCellOnCycle());
  Grid->SetBounds(0, 0, 250, 230);
  Run();
  TcxGridTableController* ctrl = Ctrl();
  TRect client;
  ViewInfo()->GetClientBounds(client);
  const Integer rightEnd = ViewInfo()->DataWidth() - client.Width();
  Site()->SetFocus();
  ctrl->SetFocusedRecordIndex(0);
  ctrl->SetFocusedItem(Lat);
  Run();
  ASSERT_EQ(ctrl->GetLeftPos(), rightEnd) << "the focused cell is brought into view";
  ctrl->SetLeftPos(0);  // the scroll bar taken back to the left
  Run();
  orv::headless::PressKey(VK_RIGHT);
  Run();
  EXPECT_EQ(ctrl->GetLeftPos(), 10);
  EXPECT_EQ(ctrl->GetFocusedItem(), Lat);
  EXPECT_EQ(ctrl->GetFocusedRecordIndex(), 0);

  orv::headless::PressKey(VK_HOME);
  Run();
  ASSERT_EQ(ctrl->GetFocusedItem(), Country);
  ASSERT_EQ(ctrl->GetLeftPos(), 0);
  ctrl->SetLeftPos(rightEnd);
  Run();
  orv::headless::PressKey(VK_LEFT);
  Run();
  EXPECT_EQ(ctrl->GetLeftPos(), rightEnd - 10);
  EXPECT_EQ(ctrl->GetFocusedItem(), Country);
  EXPECT_EQ(ctrl->GetFocusedRecordIndex(), 0);
}

// A horizontal scroll of a laid-out view moves what it shows and copies the painted pixels:
// the site then shows exactly what a fresh layout at that position paints.
TEST_F(TableDragTest, ScrollingTheColumnsShowsWhatAFreshLayoutPaints) {
  Configure(10, 230);
  View->GetOptionsView()->SetIndicator(true);
  Grid->SetBounds(0, 0, 250, 230);
  Run();
  Site()->SetFocus();
  Run();
  TcxGridColumnHeaderViewInfo* cityHeader = Header()->Item(1);
  const Integer cityLeft = cityHeader->GetBounds().Left;
  // Right and Left scroll by 10 pixels, Right five times, Left twice.
  for (int i = 0; i < 5; ++i) orv::headless::PressKey(VK_RIGHT);
  for (int i = 0; i < 2; ++i) orv::headless::PressKey(VK_LEFT);
  Run();
  ASSERT_EQ(Ctrl()->GetLeftPos(), 30);
  EXPECT_EQ(Header()->Item(1), cityHeader) << "moved, not laid out again";
  EXPECT_EQ(cityHeader->GetBounds().Left, cityLeft - 30);
  const orv::TSurface scrolled = orv::headless::CaptureWindow(Site()->GetHandle());
  View->LayoutChanged();
  Site()->Invalidate();
  Run();
  EXPECT_EQ(Header()->Item(1)->GetBounds().Left, cityLeft - 30);
  const orv::TSurface fresh = orv::headless::CaptureWindow(Site()->GetHandle());
  ASSERT_EQ(scrolled.Width(), fresh.Width());
  ASSERT_EQ(scrolled.Height(), fresh.Height());
  int differing = 0;
  for (int y = 0; y < fresh.Height(); ++y)
    for (int x = 0; x < fresh.Width(); ++x)
      if (scrolled.Pixel(x, y) != fresh.Pixel(x, y) && differing++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " differs";
  EXPECT_EQ(differing, 0);
}

// The footer moves with the columns: a footer cell whose column leaves the view while it scrolls
// is neither shown nor hit where the column was, and is back under its column when it returns.
TEST_F(TableDragTest, FooterCellsFollowTheirColumnsOutOfViewAndBack) {
  Configure(10, 230);
  View->GetOptionsView()->SetFooter(true);
  Country->GetSummary()->SetFooterKind(skCount);
  City->GetSummary()->SetFooterKind(skCount);
  Grid->SetBounds(0, 0, 250, 230);
  Run();
  Site()->SetFocus();
  Run();
  TcxGridFooterViewInfo* footer = ViewInfo()->FooterViewInfo();
  ASSERT_EQ(footer->GetItemCount(), 2);
  ASSERT_EQ(footer->Item(0)->GetColumn(), Country);
  ASSERT_EQ(footer->Item(1)->GetColumn(), City);
  const TRect countryCell = footer->Item(0)->GetBounds();
  const TRect cityCell = footer->Item(1)->GetBounds();
  // Right scrolls 10 pixels at a time: ten presses take the 90-pixel country column out of view.
  for (int i = 0; i < 10; ++i) orv::headless::PressKey(VK_RIGHT);
  Run();
  ASSERT_EQ(Ctrl()->GetLeftPos(), 100);
  ASSERT_EQ(ViewInfo()->FooterViewInfo(), footer) << "moved, not laid out again";
  ASSERT_FALSE(Header()->Item(0)->GetVisible());
  const TPoint p{cityCell.Left - 100 + 15, (cityCell.Top + cityCell.Bottom) / 2};
  ASSERT_GE(p.X, footer->GetBounds().Left);
  auto* hitTest = dynamic_cast<TcxGridFooterCellHitTest*>(ViewInfo()->GetHitTest(p));
  ASSERT_NE(hitTest, nullptr);
  EXPECT_EQ(hitTest->GetColumn(), City) << "the city's footer cell lies under the point";
  for (int i = 0; i < 10; ++i) orv::headless::PressKey(VK_LEFT);
  Run();
  ASSERT_EQ(Ctrl()->GetLeftPos(), 0);
  EXPECT_EQ(footer->Item(0)->GetBounds(), countryCell);
  EXPECT_EQ(footer->Item(1)->GetBounds(), cityCell);
}

// Equal countries of a merging column that Right takes out of view and Left brings back show as
// one value again, over the same rows, as before the column left.
TEST_F(TableDragTest, AMergedValueMergesAgainWhenItsColumnComesBackIntoView) {
  Configure(10, 230);
  TcxCustomDataController* dc = View->GetDataController();
  for (Integer r = 0; r < 3; ++r) dc->SetValue(r, Country->GetIndex(), Variant("Россия"_a));
  Country->GetOptions()->SetCellMerging(true);
  Grid->SetBounds(0, 0, 250, 230);
  Run();
  Site()->SetFocus();
  Run();
  const auto countryCell = [&](Integer row) {
    return static_cast<TcxGridDataRowViewInfo*>(ViewInfo()->RowsViewInfo()->Row(row))->ExistingCell(0);
  };
  ASSERT_TRUE(countryCell(0)->IsMerging());
  const TRect merged = countryCell(0)->GetBounds();
  ASSERT_EQ(merged.Bottom, countryCell(2)->UnmergedBounds().Bottom);
  for (int i = 0; i < 10; ++i) orv::headless::PressKey(VK_RIGHT);
  Run();
  ASSERT_EQ(Ctrl()->GetLeftPos(), 100);
  ASSERT_EQ(countryCell(0), nullptr) << "the country column's cells went with it";
  for (int i = 0; i < 10; ++i) orv::headless::PressKey(VK_LEFT);
  Run();
  ASSERT_EQ(Ctrl()->GetLeftPos(), 0);
  ASSERT_NE(countryCell(0), nullptr);
  EXPECT_TRUE(countryCell(0)->IsMerging());
  EXPECT_EQ(countryCell(0)->GetBounds(), merged);
  for (Integer r : {1, 2}) {
    EXPECT_TRUE(countryCell(r)->IsMerged()) << r;
    EXPECT_FALSE(countryCell(r)->GetVisible()) << r;
  }
}

TEST_F(TableDragTest, LeftPosScrollsTheColumnsWithinTheDataWidth) {
  Configure(10, 230);
  Grid->SetBounds(0, 0, 250, 230);
  Run();
  TcxGridTableController* ctrl = Ctrl();
  const Integer dataWidth = ViewInfo()->DataWidth();
  ASSERT_EQ(dataWidth, 90 + 120 + 70 + 70);
  TRect client;
  ViewInfo()->GetClientBounds(client);
  const Integer visible = client.Width();
  const Integer cityLeft = Header()->Item(1)->GetBounds().Left;
  struct TCase {
    Integer Set, Expected;
  };
  const TCase cases[] = {{-5, 0}, {30, 30}, {dataWidth, dataWidth - visible}, {100000, dataWidth - visible}};
  for (const TCase& c : cases) {
    ctrl->SetLeftPos(c.Set);
    Run();
    EXPECT_EQ(ctrl->GetLeftPos(), c.Expected) << "set " << c.Set;
    EXPECT_EQ(Header()->Item(1)->GetBounds().Left, cityLeft - c.Expected) << "the headers move with it";
  }
  // Right at the end scrolls no further; Left steps back 10 pixels.
  Site()->SetFocus();
  orv::headless::PressKey(VK_LEFT);
  Run();
  EXPECT_EQ(ctrl->GetLeftPos(), dataWidth - visible - 10);
  // Focusing the first column brings it back into view.
  ctrl->MakeItemVisible(Country);
  EXPECT_EQ(ctrl->GetLeftPos(), 0);
  // While a header is dragged, the right edge of the data area scrolls the columns.
  const TPoint grip = HeaderCentre(Country);
  orv::headless::AdvanceTime(1000);
  MoveTo(grip);
  orv::headless::MouseDown(0);
  Run();
  MoveTo(TPoint{grip.X + 20, grip.Y});
  MoveTo(TPoint{client.Right - 5, grip.Y});
  EXPECT_EQ(ctrl->GetScrollDirection(), dirRight);
  Tick(35);
  EXPECT_EQ(ctrl->GetLeftPos(), 10);
  Tick(35);
  EXPECT_EQ(ctrl->GetLeftPos(), 20);
  Release();
  EXPECT_EQ(ctrl->GetScrollDirection(), dirNone);
}

// A header held still at the right edge while the columns scroll under it goes where the mouse
// rests once they have scrolled: dropped there without a move, it lands after the last column,
// which scrolled in under the mouse.
TEST_F(TableDragTest, AHeaderHeldAtTheEdgeWhileTheColumnsScrollIsDroppedWhereTheMouseNowRests) {
  Configure(10, 230);
  Grid->SetBounds(0, 0, 250, 230);
  Run();
  TcxGridTableController* ctrl = Ctrl();
  TRect client;
  ViewInfo()->GetClientBounds(client);
  const Integer rightEnd = ViewInfo()->DataWidth() - client.Width();
  ASSERT_GT(rightEnd, 0);
  const TPoint grip = HeaderCentre(Country);
  orv::headless::AdvanceTime(1000);
  MoveTo(grip);
  orv::headless::MouseDown(0);
  Run();
  MoveTo(TPoint{grip.X + 20, grip.Y});
  MoveTo(TPoint{client.Right - 5, grip.Y});
  ASSERT_EQ(ctrl->GetScrollDirection(), dirRight);
  for (Integer tick = 0; tick * 10 < rightEnd + 10; ++tick) Tick(35);
  ASSERT_EQ(ctrl->GetLeftPos(), rightEnd);
  Release();
  // Where the country, city, longitude and latitude columns stand now.
  std::vector<Integer> places;
  for (TcxGridColumn* column : {Country, City, Lon, Lat}) places.push_back(column->GetVisibleIndex());
  EXPECT_EQ(places, (std::vector<Integer>{3, 0, 1, 2}));
}

TEST_F(TableDragTest, ATallQuickCustomizationListShowsInColumnsThatFitTheWorkArea) {
  TcxGridColumnsCustomizationPopup* popup = OpenQuickCustomizationOfSixtyColumns();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->IsVisible());
  // 64 entries do not fit one column below the header: the list takes columns and fits.
  EXPECT_GE(popup->GetColumnCount(), 2);
  RECT r;
  GetWindowRect(popup->GetHandle(), &r);
  const TRect area = GetWorkAreaAtPoint(TPoint{r.Left, r.Top});
  EXPECT_LE(r.Bottom, area.Bottom);
  EXPECT_LE(r.Right, area.Right);

  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

// While one of its drop-downs is open the view still counts as focused: the focused record keeps
// its active selection look, and the grid's look is the same once the drop-down closes.
TEST_F(TableDragTest, AnOpenQuickCustomizationListKeepsTheSelectionActive) {
  Configure(10, 230);
  View->GetOptionsView()->SetIndicator(true);
  View->GetOptionsCustomize()->SetColumnsQuickCustomization(true);
  Run();
  Site()->SetFocus();
  Ctrl()->SetFocusedRecordIndex(1);
  Run();
  ASSERT_TRUE(View->IsControlFocused());
  const TRect row = Row(1)->GetBounds();
  auto rowPixels = [&](const orv::TSurface& surface) {
    std::vector<uint32_t> pixels;
    for (int y = row.Top; y < row.Bottom; ++y)
      for (int x = row.Left; x < row.Right; ++x) pixels.push_back(surface.Pixel(x, y) & 0xFFFFFF);
    return pixels;
  };
  const std::vector<uint32_t> before = rowPixels(Capture());

  auto* popup = dynamic_cast<TcxGridColumnsCustomizationPopup*>(Ctrl()->GetItemsCustomizationPopup());
  ASSERT_NE(popup, nullptr);
  popup->SetOwnLoop(false);
  const TRect b = Indicator()->Item(0)->GetBounds();
  orv::headless::AdvanceTime(1000);
  MoveTo(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
  orv::headless::MouseDown(0);
  Run();
  orv::headless::MouseUp(0);
  Run();
  ASSERT_TRUE(popup->IsVisible());
  EXPECT_TRUE(View->IsControlFocused());
  EXPECT_TRUE(View->IsSelectionActive(Ctrl()->GetFocusedRecord()));
  EXPECT_TRUE(rowPixels(Capture()) == before) << "the focused row changed its look";

  orv::headless::PressKey(VK_ESCAPE);
  Run();
  ASSERT_FALSE(popup->IsVisible());
  EXPECT_TRUE(View->IsControlFocused());
  EXPECT_TRUE(rowPixels(Capture()) == before);
}

TEST_F(TableDragTest, AnEntryRestingAtAnEdgeOfAListInColumnsScrollsItEveryFourHundredMilliseconds) {
  TcxGridColumnsCustomizationPopup* popup = OpenQuickCustomizationOfSixtyColumns();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->IsVisible());
  ASSERT_GE(popup->GetColumnCount(), 2);
  TcxCheckListBox* list = popup->GetCheckListBox();
  TcxCustomInnerCheckListBox* inner = list->GetInnerCheckListBox();
  // Half the list's height: its columns no longer show every entry.
  list->SetBounds(list->GetLeft(), list->GetTop(), list->GetWidth(), list->GetHeight() / 2);
  Run();
  const Integer count = list->GetItems()->GetCount();
  ASSERT_EQ(inner->ItemAtPos(TPoint{inner->GetClientWidth() - 2, inner->GetClientHeight() - 2}, true) < count - 1, true);

  // An entry dragged over the list (the list's drag-over step, as the drag reports it) that rests
  // at the list's right edge.
  bool accept = false;
  auto dragOver = [&](Integer x, TDragState state = dsDragMove) {
    const TRect first = inner->ItemRect(0);
    list->GetOnDragOver()(list, list, x + inner->GetLeft(), (first.Top + first.Bottom) / 2 + inner->GetTop(), state,
                          accept);
    Run();
  };
  auto restAt = [&](Integer x) {
    const TRect first = inner->ItemRect(0);
    const TPoint p = inner->ClientToScreen(TPoint{x, (first.Top + first.Bottom) / 2});
    orv::headless::MouseMove(p.X, p.Y);
    dragOver(x);
  };
  restAt(inner->GetClientWidth() / 2);
  EXPECT_TRUE(accept);
  restAt(inner->GetClientWidth() - 20);
  EXPECT_EQ(popup->GetAutoScrollDirection(), 0) << "20 pixels from the edge is no edge yet";
  restAt(inner->GetClientWidth() - 5);
  EXPECT_EQ(popup->GetAutoScrollDirection(), 2);
  Tick(399);
  EXPECT_EQ(inner->GetTopIndex(), 0);
  Tick(1);
  const Integer afterOne = inner->GetTopIndex();
  EXPECT_GT(afterOne, 0);
  Tick(400);
  const Integer afterTwo = inner->GetTopIndex();
  EXPECT_GT(afterTwo, afterOne);

  // At the left edge the top index goes back by one a tick, which is into the column before (a
  // list in columns starts its window at a column's first entry); the new direction waits the
  // whole interval. Forward, each tick went on a column too.
  restAt(5);
  EXPECT_EQ(popup->GetAutoScrollDirection(), 1);
  Tick(300);
  EXPECT_EQ(inner->GetTopIndex(), afterTwo);
  Tick(100);
  EXPECT_EQ(afterTwo, 2 * afterOne);
  EXPECT_EQ(inner->GetTopIndex(), afterTwo - afterOne);

  // Away from the edges nothing scrolls; leaving the list and the end of the drag stop it too.
  restAt(inner->GetClientWidth() / 2);
  EXPECT_EQ(popup->GetAutoScrollDirection(), 0);
  Tick(1000);
  EXPECT_EQ(inner->GetTopIndex(), afterTwo - afterOne);
  restAt(inner->GetClientWidth() - 5);
  dragOver(inner->GetClientWidth() - 5, dsDragLeave);
  EXPECT_EQ(popup->GetAutoScrollDirection(), 0);
  restAt(inner->GetClientWidth() - 5);
  list->GetOnEndDrag()(list, nullptr, 0, 0);
  EXPECT_EQ(popup->GetAutoScrollDirection(), 0);
  const Integer top = inner->GetTopIndex();
  Tick(1000);
  EXPECT_EQ(inner->GetTopIndex(), top);

  // A list of one column never scrolls sideways.
  list->SetColumns(0);
  restAt(inner->GetClientWidth() - 5);
  EXPECT_EQ(popup->GetAutoScrollDirection(), 0);
  orv::headless::PressKey(VK_ESCAPE);
  Run();
}

}  // namespace
}  // namespace grid_table_drag_test
