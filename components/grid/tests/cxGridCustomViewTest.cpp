// A laid-out view on the headless desktop: the site placed over the grid's client area, hit tests
// at points of its cells, the shared hit-test instances, the cells' mouse states through real
// mouse input, painting with the background left where no cell lies, lazy cell parameters, the
// options and styles bases, and pattern synchronization.
#include <gtest/gtest.h>

#include "components/grid/cxGridTableView.h"
#include "components/grid/tests/GridFixture.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/StdCtrls.h"

namespace grid_test {
namespace {

class ViewTest : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    Grid->SetBorderStyle(cxcbsNone);
    View = AddLevelWithView();
    Show();
  }
  TcxCustomGridHitTest* HitTest(int x, int y) { return View->GetViewInfo()->GetHitTest(x, y); }
  // A press and release at a client point of the site.
  void ClickAt(int x, int y) {
    const TPoint p = View->GetSite()->ClientToScreen(Point(x, y));
    orv::headless::AdvanceTime(1000);
    orv::headless::MouseMove(p.X, p.Y);
    Run();
    orv::headless::MouseDown(0);
    Run();
  }
  void MoveTo(int x, int y) {
    const TPoint p = View->GetSite()->ClientToScreen(Point(x, y));
    orv::headless::MouseMove(p.X, p.Y);
    Run();
  }
  TTestGridView* View = nullptr;
};

TEST_F(ViewTest, TheActiveViewsSiteCoversTheGridsClientArea) {
  TcxGridSite* site = View->GetSite();
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->GetParent(), Grid);
  EXPECT_EQ(site->GetBoundsRect(), Grid->GetClientBounds());
  EXPECT_TRUE(View->GetViewInfo()->IsCalculated());
  EXPECT_EQ(View->TestViewInfo()->Cells[0]->GetBounds(), Rect(10, 10, 60, 30));
  EXPECT_EQ(View->GetSite()->GetViewInfo(), View->GetViewInfo());
}

// A view made with its own constructor, as a program makes one in code, is whole once a level
// of a grid takes it: it has its options and shows on the grid.
TEST_F(ViewTest, AViewMadeWithItsOwnConstructorWorksOnceALevelTakesIt) {
  auto* view = new TTestGridView(Form.get());
  TcxGridLevel* level = Grid->AddLevel();
  level->SetGridView(view);
  Grid->SetActiveLevel(level);
  Run();
  EXPECT_EQ(view->GetControl(), Grid);
  ASSERT_NE(view->GetOptionsView(), nullptr);
  EXPECT_EQ(Grid->GetFocusedView(), view);
  EXPECT_TRUE(view->GetSite()->GetVisible());
}

// A program that makes a table view in code sets its options, adds its columns and fills its
// data before any level takes the view: all of that is there, and kept, once the grid shows it.
TEST_F(ViewTest, AViewMadeInCodeTakesOptionsColumnsAndDataBeforeALevelTakesIt) {
  auto* view = new TcxGridTableView(Form.get());
  ASSERT_NE(view->GetOptionsView(), nullptr);
  view->GetOptionsView()->SetGroupByBox(false);
  view->GetOptionsView()->SetFooter(true);
  TcxGridColumn* column = view->CreateColumn();
  column->SetCaption("Town");
  view->GetDataController()->SetRecordCount(2);
  view->GetDataController()->SetValue(1, 0, Variant(AnsiString("Orel")));
  TcxGridLevel* level = Grid->AddLevel();
  level->SetGridView(view);
  Grid->SetActiveLevel(level);
  Run();
  EXPECT_EQ(view->GetControl(), Grid);
  EXPECT_FALSE(view->GetOptionsView()->GetGroupByBox());
  EXPECT_TRUE(view->GetOptionsView()->GetFooter());
  ASSERT_EQ(view->GetColumnCount(), 1);
  EXPECT_EQ(view->GetColumn(0), column);
  EXPECT_EQ(view->GetDataController()->GetRecordCount(), 2);
  EXPECT_EQ(view->GetViewData()->GetRecordCount(), 2);
  EXPECT_TRUE(view->GetSite()->GetVisible());
}

// A column added as the very first thing done to a view made in code belongs to the view: the
// view shows it and frees it with itself.
TEST_F(ViewTest, AViewMadeInCodeKeepsAColumnAddedBeforeAnythingElse) {
  auto* view = new TcxGridTableView(Form.get());
  TcxGridColumn* column = view->CreateColumn();
  column->SetCaption("Town");
  ASSERT_EQ(view->GetColumnCount(), 1);
  EXPECT_EQ(view->GetColumn(0), column);
  EXPECT_EQ(column->GetGridView(), view);
  EXPECT_EQ(view->GetDataController()->GetItemCount(), 1);
  view->GetDataController()->SetRecordCount(1);
  view->GetDataController()->SetValue(0, 0, Variant(AnsiString("Orel")));
  TcxGridLevel* level = Grid->AddLevel();
  level->SetGridView(view);
  Grid->SetActiveLevel(level);
  Run();
  ASSERT_EQ(view->GetVisibleItemCount(), 1);
  EXPECT_EQ(view->GetVisibleItem(0), column);
  AnsiString text;
  view->GetViewData()->RecordAt(0)->GetDisplayText(column->GetIndex(), text);
  EXPECT_EQ(text, "Orel");
  // The column goes with its view.
  orv::TObjectLinkGuard columnAlive(column);
  view->Free();
  Run();
  EXPECT_FALSE(columnAlive.Alive());
}

// The table view's own row options (preview, filter row, new item row) are there too before a
// level takes a view made in code, and the grid shows what the program set.
TEST_F(ViewTest, AViewMadeInCodeTakesItsRowOptionsBeforeALevelTakesIt) {
  auto* view = new TcxGridTableView(Form.get());
  ASSERT_NE(view->GetPreview(), nullptr);
  ASSERT_NE(view->GetFilterRow(), nullptr);
  ASSERT_NE(view->GetNewItemRow(), nullptr);
  TcxGridColumn* column = view->CreateColumn();
  column->SetCaption("Town");
  view->GetPreview()->SetColumn(column);
  view->GetPreview()->SetVisible(true);
  view->GetFilterRow()->SetVisible(true);
  view->GetNewItemRow()->SetVisible(true);
  view->GetDataController()->SetRecordCount(1);
  TcxGridLevel* level = Grid->AddLevel();
  level->SetGridView(view);
  Grid->SetActiveLevel(level);
  Run();
  EXPECT_TRUE(view->GetPreview()->GetVisible());
  EXPECT_EQ(view->GetPreview()->GetColumn(), column);
  EXPECT_TRUE(view->GetFilterRow()->GetVisible());
  EXPECT_TRUE(view->GetNewItemRow()->GetVisible());
  EXPECT_NE(view->GetViewData()->GetFilterRow(), nullptr);
  EXPECT_NE(view->GetViewData()->GetNewItemRow(), nullptr);
  EXPECT_TRUE(view->GetSite()->GetVisible());
}

// A program copies a table view into a view it has just made in code, with or without columns:
// the copy takes the columns, options, row options and events, and shows them once a level
// takes it.
TEST_F(ViewTest, AViewMadeInCodeTakesACopyOfAnotherTableView) {
  struct TSink {
    void LeftPosChanged(TObject*) {}
  } sink;
  for (const Integer columnCount : {0, 1}) {
    SCOPED_TRACE(columnCount);
    auto* source = new TcxGridTableView(Form.get());
    for (Integer i = 0; i < columnCount; ++i) source->CreateColumn()->SetCaption("Town");
    source->GetOptionsView()->SetFooter(true);
    source->GetFilterRow()->SetVisible(true);
    source->GetNewItemRow()->SetVisible(true);
    source->GetOptionsCustomize()->SetColumnMoving(false);
    source->SetOnLeftPosChanged(TNotifyEvent(&sink, &TSink::LeftPosChanged));
    auto* copy = new TcxGridTableView(Form.get());
    copy->Assign(source);
    ASSERT_EQ(copy->GetColumnCount(), columnCount);
    if (columnCount > 0) {
      EXPECT_EQ(copy->GetColumn(0)->GetCaption(), "Town");
    }
    EXPECT_TRUE(copy->GetOptionsView()->GetFooter());
    EXPECT_TRUE(copy->GetFilterRow()->GetVisible());
    EXPECT_TRUE(copy->GetNewItemRow()->GetVisible());
    EXPECT_FALSE(copy->GetOptionsCustomize()->GetColumnMoving());
    EXPECT_EQ(copy->GetOnLeftPosChanged(), source->GetOnLeftPosChanged());
    EXPECT_FALSE(copy->IsUpdateLocked());
    TcxGridLevel* level = Grid->AddLevel();
    level->SetGridView(copy);
    Grid->SetActiveLevel(level);
    Run();
    EXPECT_EQ(copy->GetVisibleItemCount(), columnCount);
    EXPECT_NE(copy->GetViewData()->GetFilterRow(), nullptr);
    EXPECT_NE(copy->GetViewData()->GetNewItemRow(), nullptr);
  }
}

// A program restores a stored layout into a view it has just made in code: each stored value of
// the table view reaches its option, whichever comes first.
TEST_F(ViewTest, AViewMadeInCodeTakesStoredLayoutValuesBeforeALevelTakesIt) {
  struct TCase {
    const char* Name;
    Variant Value;
  };
  for (const TCase& c : {TCase{"NewItemRow", Variant(true)}, TCase{"Footer", Variant(true)},
                         TCase{"GroupFooters", Variant(2)}}) {
    SCOPED_TRACE(c.Name);
    auto* view = new TcxGridTableView(Form.get());
    view->SetStoredPropertyValue(c.Name, c.Value);
    Variant stored;
    view->GetStoredPropertyValue(c.Name, stored);
    EXPECT_EQ(VarToStr(stored), VarToStr(c.Value));
    view->Free();
  }
  auto* view = new TcxGridTableView(Form.get());
  view->SetStoredPropertyValue("NewItemRow", Variant(true));
  view->CreateColumn()->SetCaption("Town");
  TcxGridLevel* level = Grid->AddLevel();
  level->SetGridView(view);
  Grid->SetActiveLevel(level);
  Run();
  EXPECT_TRUE(view->GetNewItemRow()->GetVisible());
  EXPECT_NE(view->GetViewData()->GetNewItemRow(), nullptr);
}

TEST_F(ViewTest, HitTestsAnswerTheCellOrTheEmptyViewAtAPoint) {
  struct TCase {
    TPoint Point;
    Integer Code;
    int Cell;  // -1 none
  };
  for (const TCase& c : {TCase{{10, 10}, 900, 0}, TCase{{59, 29}, 900, 0}, TCase{{60, 10}, 0, -1},
                         TCase{{70, 20}, 900, 1}, TCase{{5, 5}, 0, -1}, TCase{{119, 29}, 900, 1}}) {
    TcxCustomGridHitTest* hitTest = HitTest(c.Point.X, c.Point.Y);
    ASSERT_NE(hitTest, nullptr);
    EXPECT_EQ(hitTest->GetHitTestCode(), c.Code) << c.Point.X << "," << c.Point.Y;
    EXPECT_EQ(hitTest->GetPos(), c.Point);
    EXPECT_EQ(static_cast<TcxCustomGridViewHitTest*>(hitTest)->GetGridView(), View);
    TcxCustomGridCellViewInfo* expected = c.Cell < 0 ? nullptr : View->TestViewInfo()->Cells[std::size_t(c.Cell)];
    EXPECT_EQ(hitTest->GetViewInfo(), expected) << c.Point.X << "," << c.Point.Y;
  }
}

TEST_F(ViewTest, AHitTestClassHasOneInstanceThatTheLastQueryFills) {
  TcxCustomGridHitTest* first = HitTest(20, 20);
  TcxCustomGridHitTest* second = HitTest(80, 20);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->GetPos(), Point(80, 20));
  EXPECT_EQ(second->GetViewInfo(), View->TestViewInfo()->Cells[1]);
  EXPECT_EQ(View->TestViewInfo()->Cells[1]->GetLinkedHitTest(), second);
  EXPECT_EQ(View->TestViewInfo()->Cells[0]->GetLinkedHitTest(), nullptr);
  // A cell that goes unlinks the hit test that names it.
  View->TestViewInfo()->RecreateViewInfos();
  EXPECT_EQ(second->GetViewInfo(), nullptr);
  EXPECT_EQ(GridHitTests()->Instance(TTestCellHitTest::StaticClass()), second);
}

TEST_F(ViewTest, TheCursorComesFromTheHitTestUnderThePoint) {
  EXPECT_EQ(View->GetController()->GetCursor(20, 20), crcxGridHorzSize);
  EXPECT_EQ(View->GetController()->GetCursor(200, 100), crDefault);
  EXPECT_EQ(TcxGridDesignSelectorHitTest().Cursor(), crcxHandPoint);
  EXPECT_EQ(TcxGridDesignSelectorHitTest().GetHitTestCode(), htDesignSelector);
}

TEST_F(ViewTest, ACellGoesHotPressedAndClickedUnderTheMouse) {
  TTestCellViewInfo* cell = View->TestViewInfo()->Cells[0];
  MoveTo(20, 20);
  EXPECT_EQ(cell->GetState(), gcsHot);
  ClickAt(20, 20);
  EXPECT_EQ(cell->GetState(), gcsPressed);
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(cell->Clicks, 1);
  EXPECT_EQ(cell->GetState(), gcsNone);
  MoveTo(21, 20);
  EXPECT_EQ(cell->GetState(), gcsHot);
  MoveTo(200, 150);
  orv::headless::AdvanceTime(50);
  Run();
  EXPECT_EQ(cell->GetState(), gcsNone);
  // A press released elsewhere is no click.
  ClickAt(20, 20);
  MoveTo(200, 150);
  orv::headless::MouseUp(0);
  Run();
  EXPECT_EQ(cell->Clicks, 1);
}

TEST_F(ViewTest, ATruncatedCellTextShowsAHintThatGoesWithTheMouse) {
  TTestCellViewInfo* cell = View->TestViewInfo()->Cells[0];
  TTestCellViewInfo* other = View->TestViewInfo()->Cells[1];
  cell->Hinted = true;
  other->Hinted = true;
  cell->CellText = "A text far wider than its cell"_a;
  cell->Recalculate();
  TcxCustomGridController* controller = View->GetController();
  MoveTo(20, 20);
  ASSERT_NE(controller->GetHintWindow(), nullptr);
  EXPECT_EQ(controller->GetHintCell(), cell);
  EXPECT_TRUE(IsWindowVisible(controller->GetHintWindow()->GetHandle()));
  THintWindow* window = controller->GetHintWindow();
  MoveTo(22, 21);  // the same cell and text: the hint stays as it is
  EXPECT_EQ(controller->GetHintWindow(), window);
  EXPECT_EQ(controller->GetHintCell(), cell);
  MoveTo(80, 20);  // a cell whose text fits shows none
  EXPECT_EQ(controller->GetHintCell(), nullptr);
  EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
}

// The hint window is placed so that its text lies over the cell's: its rectangle grows by the
// window's own border, which the very first hint of a view must count as every later one does.
TEST_F(ViewTest, TheFirstHintWindowTakesThePlaceAndSizeOfEveryLaterOne) {
  TTestCellViewInfo* cell = View->TestViewInfo()->Cells[0];
  cell->Hinted = true;
  cell->CellText = "A text far wider than its cell"_a;
  cell->Recalculate();
  TcxCustomGridController* controller = View->GetController();
  auto hintRect = [&] {
    MoveTo(20, 20);
    EXPECT_NE(controller->GetHintWindow(), nullptr);
    if (!controller->GetHintWindow()) return TRect();
    EXPECT_TRUE(IsWindowVisible(controller->GetHintWindow()->GetHandle()));
    return SafeGetWindowRect(controller->GetHintWindow()->GetHandle());
  };
  const TRect first = hintRect();
  MoveTo(200, 150);  // off the cell: the hint goes
  orv::headless::AdvanceTime(50);
  Run();
  ASSERT_EQ(controller->GetHintCell(), nullptr);
  const TRect second = hintRect();
  EXPECT_EQ(first, second);
  // Its client area starts where the cell's text area does, less the 2-pixel margin.
  const TPoint clientOrigin = controller->GetHintWindow()->ClientToScreen(TPoint{0, 0});
  TRect textArea;
  cell->GetTextAreaBounds(textArea);
  const TPoint textOrigin = View->GetSite()->ClientToScreen(textArea.TopLeft());
  EXPECT_EQ(clientOrigin.X, textOrigin.X - 2);
  EXPECT_EQ(clientOrigin.Y, textOrigin.Y - 2);
}

// A hint completes a cut cell text in the cell's own font: a grid font larger than the hint
// font gives a hint that holds the whole text at the cell's size.
TEST_F(ViewTest, AHintShowsTheCellsTextInTheCellsFont) {
  Grid->GetFont()->SetName("MS Sans Serif");
  Grid->GetFont()->SetHeight(-20);
  ASSERT_NE(Grid->GetFont()->GetHeight(), Screen->GetHintFont()->GetHeight());
  TTestCellViewInfo* cell = View->TestViewInfo()->Cells[0];
  cell->Hinted = true;
  cell->CellText = "A text far wider than its cell"_a;
  cell->Recalculate();
  TcxCustomGridController* controller = View->GetController();
  MoveTo(20, 20);
  ASSERT_NE(controller->GetHintWindow(), nullptr);
  THintWindow* hint = controller->GetHintWindow();
  ASSERT_TRUE(IsWindowVisible(hint->GetHandle()));
  EXPECT_GE(hint->GetClientWidth(), cell->TextWidth());
  EXPECT_GE(hint->GetClientHeight(), cell->TextHeight());
  // What the window paints: the cell's text, measured in the window's font as the cell measures it.
  TcxCanvas canvas(hint->GetCanvas());
  canvas.SetFont(hint->GetFont());
  EXPECT_EQ(canvas.TextWidthOf(cell->CellText), cell->TextWidth());
}

TEST_F(ViewTest, AMouseMoveGoesToTheCellHoldingTheCapture) {
  TTestCellViewInfo* a = View->TestViewInfo()->Cells[0];
  TTestCellViewInfo* b = View->TestViewInfo()->Cells[1];
  a->SetMouseCapture(true);
  a->SetState(gcsPressed);
  View->GetController()->MouseMove(TShiftState(), 200, 100);
  EXPECT_EQ(a->GetState(), gcsHot);  // a captured press moved off the cell shows as hot
  EXPECT_EQ(b->GetState(), gcsNone);
  View->GetController()->MouseMove(TShiftState(), 20, 20);
  EXPECT_EQ(a->GetState(), gcsPressed);
  a->SetMouseCapture(false);
  EXPECT_EQ(a->GetState(), gcsNone);  // the capture lost
}

// The grid's TabStop decides whether Tab stops at its views: turned off and on again, the Tab
// key reaches the view as it did before.
TEST_F(ViewTest, TabReachesTheViewAgainOnceTheGridsTabStopIsBackOn) {
  auto* before = new TButton(Form.get());
  before->SetParent(Form.get());
  before->SetBounds(10, 215, 60, 20);
  before->SetTabOrder(0);
  Grid->SetTabOrder(1);
  auto* after = new TButton(Form.get());
  after->SetParent(Form.get());
  after->SetBounds(80, 215, 60, 20);
  after->SetTabOrder(2);
  Run();
  auto tabFromTheFirstButton = [&]() -> TWinControl* {
    before->SetFocus();
    Run();
    orv::headless::PressKey(VK_TAB);
    Run();
    if (View->GetSite()->Focused()) return View->GetSite();
    if (after->Focused()) return after;
    return nullptr;
  };
  EXPECT_EQ(tabFromTheFirstButton(), View->GetSite());
  Grid->SetTabStopValue(false);
  EXPECT_EQ(tabFromTheFirstButton(), after);
  Grid->SetTabStopValue(true);
  EXPECT_EQ(tabFromTheFirstButton(), View->GetSite());
}

TEST_F(ViewTest, CellParametersAreComputedOnceUntilRecalculation) {
  TTestCellViewInfo* cell = View->TestViewInfo()->Cells[0];
  const int before = cell->ParamsCalculations;
  EXPECT_EQ(cell->Params().Color, TColor(clRed));
  EXPECT_EQ(cell->Params().Color, TColor(clRed));
  EXPECT_EQ(cell->ParamsCalculations, before);
  cell->BeforeRecalculation();
  EXPECT_EQ(cell->Params().Color, TColor(clRed));
  EXPECT_EQ(cell->ParamsCalculations, before + 1);
  // A rectangle turned inside out gives zero sizes.
  cell->Calculate(Rect(50, 40, 20, 10));
  EXPECT_EQ(cell->GetBounds(), Rect(50, 40, 50, 40));
}

TEST_F(ViewTest, ThePainterFillsTheBackgroundWhereNoCellLies) {
  const orv::TSurface surface = orv::headless::CaptureWindow(View->GetSite()->GetHandle());
  auto at = [&](int x, int y) { return orv::PixelToColor(surface.Pixel(x, y)) & 0xFFFFFF; };
  EXPECT_EQ(at(30, 25), COLORREF(ColorToRGB(clRed)));
  EXPECT_EQ(at(110, 25), COLORREF(ColorToRGB(clLime)));
  EXPECT_EQ(at(5, 5), COLORREF(ColorToRGB(clWindow)));
  EXPECT_EQ(at(200, 150), COLORREF(ColorToRGB(clWindow)));
}

TEST_F(ViewTest, ScrollBarsOptionSetsTheSiteAndQueuesALayoutOnlyWhenChanged) {
  TcxCustomGridOptionsView* options = View->GetOptionsView();
  const int calculations = View->TestViewInfo()->Calculations;
  options->SetScrollBars(options->GetScrollBars());
  EXPECT_EQ(View->TestViewInfo()->Calculations, calculations);
  options->SetScrollBars(ssNone);
  EXPECT_EQ(View->GetSite()->GetScrollBars(), ssNone);
  EXPECT_GT(View->TestViewInfo()->Calculations, calculations);
}

TEST_F(ViewTest, AnEmptyBackgroundBitmapFallsBackToTheStylesBitmap) {
  TcxCustomGridBackgroundBitmaps* bitmaps = View->GetBackgroundBitmaps();
  EXPECT_EQ(bitmaps->GetBitmap(0), nullptr);
  auto* style = new TcxStyle(Form.get());
  Owned<TBitmap> picture(new TBitmap);
  picture->SetSize(4, 4);
  style->SetBitmap(picture.get());
  View->GetStyles()->SetStyleValue(vsBackground, style);
  EXPECT_EQ(bitmaps->GetBitmap(0), style->GetBitmap());
  bitmaps->GetBackground()->SetSize(2, 2);
  EXPECT_EQ(bitmaps->GetBitmap(0), bitmaps->GetBackground());
  EXPECT_EQ(bitmaps->GetBitmap(1), nullptr);
}

TEST_F(ViewTest, AssigningAViewCopiesItsSettingsAndRefusesOtherObjects) {
  TTestGridView* other = AddView();
  other->GetOptionsBehavior()->SetPostponedSynchronization(false);
  other->GetOptionsView()->SetScrollBars(ssVertical);
  struct TSink {
    void Customized(TObject*) {}
  } sink;
  other->SetOnCustomization(TNotifyEvent(&sink, &TSink::Customized));
  View->Assign(other);
  EXPECT_FALSE(View->GetOptionsBehavior()->GetPostponedSynchronization());
  EXPECT_EQ(View->GetOptionsView()->GetScrollBars(), ssVertical);
  EXPECT_EQ(View->GetOnCustomization(), other->GetOnCustomization());
  EXPECT_FALSE(View->IsUpdateLocked());
  EXPECT_ANY_THROW(View->Assign(Grid->GetLevelTabs()));
}

TEST_F(ViewTest, AClonesPostponedSynchronizationReadsItsPatterns) {
  TTestGridView* clone = AddView();
  View->AddClone(clone);
  EXPECT_EQ(clone->PatternGridView(), View);
  clone->GetOptionsBehavior()->SetPostponedSynchronization(false);
  EXPECT_TRUE(clone->GetOptionsBehavior()->GetPostponedSynchronization());
  View->GetOptionsBehavior()->SetPostponedSynchronization(false);
  EXPECT_FALSE(clone->GetOptionsBehavior()->GetPostponedSynchronization());
  View->RemoveClone(clone);
  EXPECT_EQ(clone->PatternGridView(), clone);
}

TEST_F(ViewTest, LayoutStorageListsTheVersion) {
  TStringList properties;
  EXPECT_TRUE(View->GetStoredProperties(&properties));
  ASSERT_EQ(properties.GetCount(), 1);
  EXPECT_EQ(properties.Get(0), "Version");
  Variant value;
  View->GetStoredPropertyValue("Version", value);
  EXPECT_EQ(value.AsInteger(), 1);
  View->SetStoredPropertyValue("Version", Variant(Integer(7)));
  EXPECT_EQ(View->GetStoredVersion(), 7);
  View->SetName("grdTowns");
  EXPECT_EQ(View->GetObjectName(), "grdTowns");
  View->SetStoringName("Stored");
  EXPECT_EQ(View->GetObjectName(), "Stored");
}

TEST_F(ViewTest, RegisteredViewsListDatasetKindsLast) {
  TcxGridRegisteredViews views(false);
  views.AddClass(TTestGridView::StaticClass(), "DB Table");
  views.AddClass(TcxCustomGridView::StaticClass(), "Table");
  views.AddClass(TcxGridLevel::StaticClass(), "Banded");
  views.SetSortedState(true);
  ASSERT_EQ(views.GetCount(), 3);
  EXPECT_EQ(views.GetItemDescription(0), "Banded");
  EXPECT_EQ(views.GetItemDescription(1), "Table");
  EXPECT_EQ(views.GetItemDescription(2), "DB Table");
}

TEST_F(ViewTest, CustomizationOpensAFormAtTheSitesBottomRightCorner) {
  int customizations = 0;
  struct TSink {
    int* Count;
    void Customized(TObject*) { ++*Count; }
  } sink{&customizations};
  View->SetOnCustomization(TNotifyEvent(&sink, &TSink::Customized));
  View->RunLayoutCustomization();
  EXPECT_TRUE(View->GetController()->GetCustomization());
  auto* form = dynamic_cast<TcxCustomGridCustomizationForm*>(View->GetController()->GetCustomizationForm());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetCaption(), "Customization");
  const TPoint corner = View->GetSite()->ClientToScreen(
      Point(View->GetSite()->GetClientWidth(), View->GetSite()->GetClientHeight()));
  EXPECT_EQ(form->GetBoundsRect(), Rect(corner.X - 180, corner.Y - 300, corner.X, corner.Y));
  EXPECT_NE(form->GetPageControl(), nullptr);
  EXPECT_EQ(customizations, 1);
  Run();
  orv::headless::AdvanceTime(150);
  Run();
  EXPECT_TRUE(View->GetController()->GetCustomization());  // the view is still shown
  View->GetController()->SetCustomization(false);
  EXPECT_FALSE(View->GetController()->GetCustomization());
  EXPECT_EQ(View->GetController()->GetCustomizationForm(), nullptr);
  EXPECT_EQ(customizations, 2);
  // Hiding the level detaches the view from its level tab and turns customization off.
  View->GetController()->SetCustomization(true);
  Grid->GetActiveLevel()->SetGridView(nullptr);
  EXPECT_FALSE(View->GetController()->GetCustomization());
}

// A program's own customization form, counting the refreshes its controller asks of it.
class TCountingCustomizationForm : public TcxCustomGridCustomizationForm {
  ORV_CLASS(TCountingCustomizationForm, TcxCustomGridCustomizationForm)
 public:
  explicit TCountingCustomizationForm(TcxCustomGridController* controller)
      : TcxCustomGridCustomizationForm(controller) {}
  void RefreshData() override { ++Refreshes; }
  int Refreshes = 0;
};

class TOwnFormController : public TcxCustomGridController {
  ORV_CLASS(TOwnFormController, TcxCustomGridController)
 public:
  explicit TOwnFormController(TcxCustomGridView* view) : TcxCustomGridController(view) {}
  TClass GetCustomizationFormClass() override { return TCountingCustomizationForm::StaticClass(); }
};

class TOwnFormView : public TTestGridView {
  ORV_CLASS(TOwnFormView, TTestGridView)
 public:
  explicit TOwnFormView(TComponent* owner) : TTestGridView(owner) {}
  TcxCustomGridControllerClass GetControllerClass() override { return TOwnFormController::StaticClass(); }
};

// A setting of the view changed while its customization form is open refreshes that form, also
// one of the program's own on a view of its own.
TEST_F(ViewTest, AChangedSettingRefreshesTheOpenCustomizationForm) {
  auto* view = static_cast<TOwnFormView*>(Grid->CreateView(TOwnFormView::StaticClass()));
  Grid->GetActiveLevel()->SetGridView(view);
  Run();
  view->RunLayoutCustomization();
  auto* form = dynamic_cast<TCountingCustomizationForm*>(view->GetController()->GetCustomizationForm());
  ASSERT_NE(form, nullptr);
  const int before = form->Refreshes;
  view->SetDragMode(dmAutomatic);
  EXPECT_EQ(form->Refreshes, before + 1);
  // Inside the view's update lock the refresh waits for the lock's end, and comes once.
  view->BeginUpdate();
  view->SetDragMode(dmManual);
  view->SetDragMode(dmAutomatic);
  EXPECT_EQ(form->Refreshes, before + 1);
  view->EndUpdate();
  EXPECT_EQ(form->Refreshes, before + 2);
}

// The form keeps a margin of a sixth of its text height around its pages: a grid with a large
// font gets a form whose pages stand further in.
TEST_F(ViewTest, TheCustomizationFormsMarginFollowsTheGridsFont) {
  Grid->GetFont()->SetSize(30);
  Run();
  TBitmap measure;
  measure.GetCanvas()->GetFont()->Assign(Grid->GetFont());
  const Integer margin = measure.GetCanvas()->TextHeight("Qq") / 6;
  ASSERT_GT(margin, 2);
  View->GetController()->SetCustomization(true);
  auto* form = dynamic_cast<TcxCustomGridCustomizationForm*>(View->GetController()->GetCustomizationForm());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetMargin(), margin);
  const TRect client = form->GetClientRect();
  EXPECT_EQ(form->GetPageControl()->GetBoundsRect(),
            Rect(margin, margin, client.Right - margin, client.Bottom - margin));
  View->GetController()->SetCustomization(false);
}

// The user minimizes the program's main window through its title bar: the open customization
// form goes with it and stays open; restored, the main window keeps the focus while the form shows
// again.
TEST_F(ViewTest, MinimizingTheApplicationHidesTheCustomizationFormAndRestoringShowsItAgain) {
  TForm* created = nullptr;
  Application->CreateForm(created);
  orv::test::Owned<TForm> main(created);
  ASSERT_EQ(Application->GetMainForm(), main.get());
  main->SetBounds(50, 50, 400, 300);
  main->Show();
  Grid->SetParent(main.get());
  Run();
  View->GetController()->SetCustomization(true);
  TCustomForm* form = View->GetController()->GetCustomizationForm();
  ASSERT_NE(form, nullptr);
  Run();
  auto tick = [] {
    for (int i = 0; i < 3; ++i) {
      orv::headless::AdvanceTime(150);
      Run();
    }
  };
  tick();
  ASSERT_TRUE(IsWindowVisible(form->GetHandle()));

  SendMessage(main->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Run();
  tick();
  ASSERT_TRUE(IsIconic(main->GetHandle()));
  EXPECT_TRUE(View->GetController()->GetCustomization());
  ASSERT_EQ(View->GetController()->GetCustomizationForm(), form);
  EXPECT_FALSE(IsWindowVisible(form->GetHandle()));

  SendMessage(main->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  Run();
  const HWND active = GetActiveWindow();
  tick();
  EXPECT_TRUE(View->GetController()->GetCustomization());
  ASSERT_EQ(View->GetController()->GetCustomizationForm(), form);
  EXPECT_TRUE(IsWindowVisible(form->GetHandle()));
  EXPECT_NE(GetActiveWindow(), form->GetHandle());
  EXPECT_EQ(GetActiveWindow(), active);

  View->GetController()->SetCustomization(false);
  Grid->SetParent(Form.get());
}

class TTestMovingObject : public TcxCustomGridMovingObject {
  ORV_CLASS(TTestMovingObject, TcxCustomGridMovingObject)
 public:
  explicit TTestMovingObject(TcxControl* control) : TcxCustomGridMovingObject(control) {}
  Boolean Removable = false;
  Boolean CanRemove() override { return Removable; }
  void GetArrowsClientRect(TcxArrowPlace place, TRect& rect) override { rect = Rect(10, 10, 60, 30); }
  TWinControl* GetSourceListBox() override { return nullptr; }
  Boolean IsSourceCustomizationForm() override { return false; }
  Boolean AreArrowsVisible() override { return true; }
};

TEST_F(ViewTest, AMovedItemOutsideTheViewShowsTheRemoveOrNoDropCursor) {
  TTestMovingObject moving(View->GetSite());
  EXPECT_EQ(moving.GetDragAndDropCursor(true), crArrow);
  EXPECT_EQ(moving.GetDragAndDropCursor(false), crcxGridNoDrop);
  moving.Removable = true;
  EXPECT_EQ(moving.GetDragAndDropCursor(false), crcxGridRemove);
  EXPECT_EQ(moving.ArrowPlace(0), apTop);
  EXPECT_EQ(moving.ArrowPlace(1), apBottom);
}

TEST_F(ViewTest, StartingDragAndDropNeedsAClassFromTheHitTest) {
  EXPECT_FALSE(View->GetController()->StartDragAndDrop(Point(20, 20)));
  EXPECT_FALSE(View->GetController()->StartDragAndDrop(Point(200, 100)));
}

// Data that keeps the actions offered to it and handles those whose name is "Taken".
class TActionDataController : public TTestDataController {
  ORV_CLASS(TActionDataController, TTestDataController)
 public:
  explicit TActionDataController(TComponent* owner) : TTestDataController(owner) {}
  std::vector<TBasicAction*> Offered;
  Boolean ExecuteAction(TBasicAction* action) override {
    Offered.push_back(action);
    return action->GetName() == "Taken";
  }
};

class TActionGridView : public TTestGridView {
  ORV_CLASS(TActionGridView, TTestGridView)
 public:
  explicit TActionGridView(TComponent* owner) : TTestGridView(owner) {}
  TcxCustomDataControllerClass GetDataControllerClass() override { return TActionDataController::StaticClass(); }
};

// An action that nothing else handles reaches the focused view's data through the view's window,
// which answers whether the data acted on it.
TEST_F(ViewTest, AnActionNothingElseHandlesGoesToTheFocusedViewsData) {
  auto* view = static_cast<TActionGridView*>(Grid->CreateView(TActionGridView::StaticClass()));
  Grid->GetActiveLevel()->SetGridView(view);
  Run();
  auto* data = static_cast<TActionDataController*>(view->GetDataController());
  auto* taken = new TAction(Form.get());
  taken->SetName("Taken");
  auto* left = new TAction(Form.get());
  left->SetName("Left");
  const TPoint p = view->GetSite()->ClientToScreen(Point(200, 150));
  orv::headless::AdvanceTime(1000);
  orv::headless::MouseMove(p.X, p.Y);
  Run();
  orv::headless::MouseDown(0);
  orv::headless::MouseUp(0);
  Run();
  ASSERT_TRUE(view->GetSite()->Focused());
  ASSERT_EQ(Grid->GetFocusedView(), view);
  EXPECT_TRUE(taken->Execute());
  ASSERT_FALSE(data->Offered.empty());
  EXPECT_EQ(data->Offered.front(), taken);
  data->Offered.clear();
  EXPECT_FALSE(left->Execute());
  ASSERT_FALSE(data->Offered.empty());
  EXPECT_EQ(data->Offered.front(), left);
}

}  // namespace
}  // namespace grid_test
