// Form descriptions of a grid: its views and its level tree are written as the grid's children
// and read back into the same structure, with the levels' settings and the grid's own.
#include <gtest/gtest.h>

#include <functional>

#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridTableView.h"
#include "components/grid/tests/GridFixture.h"
#include "platform/forms/Filer.h"
#include "platform/controls/Menus.h"
#include "platform/forms/Published.h"

namespace grid_test {

// The empty body adds no published entries here. The view is still written and read by its class
// name in the round trip below.
ORV_PUBLISH(TTestGridView) {}

namespace {

// A form-like root that owns the grid and its views and levels.
class TGridHost : public TForm {
  ORV_CLASS(TGridHost, TForm)
 public:
  explicit TGridHost(TComponent* owner) : TForm(owner) {}
  // Counts real calls, so a test can show that a handler read from text reaches this very host.
  int DblClicks = 0;
  void grdOrvaneDblClick(TObject* sender) { ++DblClicks; }
  // This handler and the three after it are empty because the tests never fire them; they check
  // only the name that is written and the object and method that are read back.
  void ViewColumnHeaderClick(TcxGridTableView* sender, TcxGridColumn* column) {}
  void ViewInitDateRanges(TcxCustomGridTableItem* sender, TcxGridDateRanges* dateRanges) {}
  void ViewNotify(TObject* sender) {}
  void ColumnCustomDrawCell(TcxCustomGridTableView* sender, TcxCanvas* canvas, TcxGridTableDataCellViewInfo* viewInfo,
                            Boolean& done) {}
};

}  // namespace

// A description holds a handler as a name, as in "OnCustomization = ViewNotify", and this table
// ties that name to the method in both directions. A handler added to the class for a test needs
// its entry here too, spelled as the test's text spells it.
ORV_PUBLISH(TGridHost) {
  p.Method("grdOrvaneDblClick", &TGridHost::grdOrvaneDblClick);
  p.Method("ViewColumnHeaderClick", &TGridHost::ViewColumnHeaderClick);
  p.Method("ViewInitDateRanges", &TGridHost::ViewInitDateRanges);
  p.Method("ViewNotify", &TGridHost::ViewNotify);
  p.Method("ColumnCustomDrawCell", &TGridHost::ColumnCustomDrawCell);
}

namespace {

// The headless windowing state is reset on both sides of each test, so neither an earlier test's
// windows nor this one's carry over.
class StreamingTest : public ::testing::Test {
 protected:
  void SetUp() override { orv::headless::Reset(); }
  void TearDown() override { orv::headless::Reset(); }
  // Source and target hosts come from here with the same class and name. That is needed for the
  // whole-text comparisons, since the name stands in the first line, "object Host: TGridHost", and
  // would differ otherwise.
  static Owned<TGridHost> NewHost() {
    Owned<TGridHost> host(new TGridHost(nullptr));
    // Called by hand once the constructor has returned and the object is complete.
    host->AfterConstruction();
    host->SetName("Host");
    return host;
  }
};

// Builds a grid with a view, a level and a detail level inside that level, writes it, reads the
// text into a second host and writes that one again. Searches in the text show what was written;
// the checks on the target show that it was understood.
TEST_F(StreamingTest, AGridWithLevelsAndViewsRoundTrips) {
  Owned<TGridHost> source = NewHost();
  // The source host owns the grid, so nothing here frees it by hand, and a grid read back is found
  // by name through its own host.
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grdTowns");
  grid->SetParent(source.get());
  // This and the settings below are given values that have to show up in the text; a value left at
  // its default would be absent and would prove nothing.
  grid->SetDragOpeningWaitTime(500);
  grid->GetRootLevelOptions()->SetDetailTabsPosition(dtpTop);
  auto* view = static_cast<TTestGridView*>(grid->CreateView(TTestGridView::StaticClass()));
  view->SetName("grdTownsView");
  TcxGridLevel* level = grid->AddLevel();
  level->SetName("grdTownsLevel");
  level->SetCaption("Города"_a);
  level->SetGridView(view);
  // The detail level hangs under the first level, not under the grid's root, and gets no view: a
  // level has to survive the trip without one.
  TcxGridLevel* detail = level->Add();
  detail->SetName("grdDetailLevel");
  detail->SetMaxDetailHeight(120);
  detail->GetOptions()->SetDetailFrameWidth(3);

  const AnsiString text = orv::WriteComponentToText(source.get());
  EXPECT_NE(text.find("object grdTownsView: TTestGridView"), AnsiString::npos) << text;
  EXPECT_NE(text.find("object grdTownsLevel: TcxGridLevel"), AnsiString::npos) << text;
  EXPECT_NE(text.find("GridView = grdTownsView"), AnsiString::npos) << text;
  EXPECT_NE(text.find("DragOpeningWaitTime = 500"), AnsiString::npos) << text;
  EXPECT_NE(text.find("RootLevelOptions.DetailTabsPosition = dtpTop"), AnsiString::npos) << text;
  EXPECT_EQ(text.find("ImageIndex"), AnsiString::npos) << text;  // defaults are not written
  // The detail level is written inside its parent level.
  const auto outer = text.find("object grdTownsLevel");
  const auto inner = text.find("object grdDetailLevel");
  // Only the inner position is tested for npos, since the larger search above has already covered
  // the outer one. An inner npos would be the greatest value there is and would pass the next
  // comparison.
  ASSERT_NE(inner, AnsiString::npos) << text;
  EXPECT_GT(inner, outer);

  Owned<TGridHost> target = NewHost();
  orv::ReadComponentFromText(target.get(), text);
  auto* readGrid = dynamic_cast<TcxGrid*>(target->FindComponent("grdTowns"));
  ASSERT_NE(readGrid, nullptr);
  EXPECT_EQ(readGrid->GetDragOpeningWaitTime(), 500);
  EXPECT_EQ(readGrid->GetRootLevelOptions()->GetDetailTabsPosition(), dtpTop);
  ASSERT_EQ(readGrid->GetViewCount(), 1);
  // The cast succeeds only if the view was created again as its own class, not just as some view.
  auto* readView = dynamic_cast<TTestGridView*>(readGrid->GetView(0));
  ASSERT_NE(readView, nullptr);
  EXPECT_EQ(readView->GetName(), "grdTownsView");
  ASSERT_EQ(readGrid->GetRootLevel()->GetCount(), 1);
  TcxGridLevel* readLevel = readGrid->GetRootLevel()->GetItem(0);
  EXPECT_EQ(readLevel->GetCaption(), "Города"_a);
  // The text names the view, "GridView = grdTownsView"; after reading, that name must lead to the
  // view made in the target, so the pointers are compared.
  EXPECT_EQ(readLevel->GetGridView(), readView);
  // The test sets no active level itself; after reading, the first level and its view are expected
  // to be the active ones.
  EXPECT_EQ(readGrid->GetActiveLevel(), readLevel);
  EXPECT_EQ(readGrid->ActiveView(), readView);
  // This shows the nesting itself: the detail level is the child of the level read back, while the
  // root above has just one item.
  ASSERT_EQ(readLevel->GetCount(), 1);
  EXPECT_EQ(readLevel->GetItem(0)->GetMaxDetailHeight(), 120);
  EXPECT_EQ(readLevel->GetItem(0)->GetOptions()->GetDetailFrameWidth(), 3);
  // Writing the target again catches a lost or added entry that none of the single checks looks
  // for.
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);
}

// The order is judged by where each entry stands in the text. ViewNotify serves two events, so the
// searches include the event's name and not only the handler's.
TEST_F(StreamingTest, ATableViewWritesItsEventsInTheirPublishedOrder) {
  Owned<TGridHost> source = NewHost();
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grdTowns");
  grid->SetParent(source.get());
  auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
  view->SetName("grdTownsView");
  grid->AddLevel()->SetGridView(view);
  TGridHost* host = source.get();
  view->SetOnColumnHeaderClick(TcxGridColumnEvent(host, &TGridHost::ViewColumnHeaderClick));
  view->SetOnCustomization(TNotifyEvent(host, &TGridHost::ViewNotify));
  view->SetOnInitGroupingDateRanges(TcxGridInitDateRangesEvent(host, &TGridHost::ViewInitDateRanges));
  view->SetOnLeftPosChanged(TNotifyEvent(host, &TGridHost::ViewNotify));

  const AnsiString text = orv::WriteComponentToText(source.get());
  const auto click = text.find("OnColumnHeaderClick = ViewColumnHeaderClick");
  const auto customization = text.find("OnCustomization = ViewNotify");
  const auto dateRanges = text.find("OnInitGroupingDateRanges = ViewInitDateRanges");
  const auto leftPos = text.find("OnLeftPosChanged = ViewNotify");
  // All four must be found before the positions are compared. A missing last entry would give
  // npos, which is greater than any position, and the order would seem right.
  ASSERT_NE(click, AnsiString::npos) << text;
  ASSERT_NE(customization, AnsiString::npos) << text;
  ASSERT_NE(dateRanges, AnsiString::npos) << text;
  ASSERT_NE(leftPos, AnsiString::npos) << text;
  EXPECT_LT(click, customization) << text;
  EXPECT_LT(customization, dateRanges) << text;
  EXPECT_LT(dateRanges, leftPos) << text;
}

// A column's cell drawing handler is part of the form: written with the column and read back.
TEST_F(StreamingTest, AColumnsCustomDrawCellHandlerIsWrittenAndReadBack) {
  Owned<TGridHost> source = NewHost();
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grdTowns");
  grid->SetParent(source.get());
  auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
  view->SetName("grdTownsView");
  grid->AddLevel()->SetGridView(view);
  TcxGridColumn* column = view->CreateColumn();
  column->SetName("grdTownsViewCity");
  // The handler belongs to the source host, and so do the column and its name; the name is what
  // finds the column again in the target.
  column->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(source.get(), &TGridHost::ColumnCustomDrawCell));

  const AnsiString text = orv::WriteComponentToText(source.get());
  EXPECT_NE(text.find("OnCustomDrawCell = ColumnCustomDrawCell"), AnsiString::npos) << text;

  Owned<TGridHost> target = NewHost();
  orv::ReadComponentFromText(target.get(), text);
  auto* readColumn = dynamic_cast<TcxGridColumn*>(target->FindComponent("grdTownsViewCity"));
  ASSERT_NE(readColumn, nullptr);
  // The expected event is built on the target host: reading must bind the name to the form being
  // read, not to the form that was written.
  EXPECT_TRUE(readColumn->GetOnCustomDrawCell() ==
              TcxGridTableDataCellCustomDrawEvent(target.get(), &TGridHost::ColumnCustomDrawCell));
}

// A view's data-controller options and date filters stay out of the form description while they
// hold their defaults; other values are written and read back.
TEST_F(StreamingTest, DataControllerOptionsAndDateFiltersAreWrittenOnlyWhenNotDefault) {
  // The unbound view and the database view are put through the same steps, as both must leave
  // their defaults out and write the same changed values.
  for (TcxCustomGridViewClass viewClass : {TcxCustomGridViewClass(TcxGridTableView::StaticClass()),
                                           TcxCustomGridViewClass(TcxGridDBTableView::StaticClass())}) {
    SCOPED_TRACE(viewClass->ClassName());
    Owned<TGridHost> source = NewHost();
    auto* grid = new TcxGrid(source.get());
    grid->SetName("grdTowns");
    grid->SetParent(source.get());
    auto* view = static_cast<TcxGridTableView*>(grid->CreateView(viewClass));
    view->SetName("grdTownsView");
    grid->AddLevel()->SetGridView(view);

    // The first text is taken before anything is changed and serves as the proof that defaults are
    // left out.
    const AnsiString plain = orv::WriteComponentToText(source.get());
    EXPECT_EQ(plain.find("DataController.Options"), AnsiString::npos) << plain;
    EXPECT_EQ(plain.find("DateTimeHandling.Filters"), AnsiString::npos) << plain;

    TcxCustomDataController* dc = view->GetDataController();
    TcxDataControllerOptions options = dc->GetOptions();
    // One option is added to the set already there. The text then names the whole set and not just
    // the change: dcoAnsiSort together with the three options that were on before.
    options.Include(dcoAnsiSort);
    dc->SetOptions(options);
    // Here the set is replaced, not extended, so the text must name dtfYears alone.
    view->GetDateTimeHandling()->SetFilters(TcxGridDateTimeFilters{dtfYears});
    const AnsiString text = orv::WriteComponentToText(source.get());
    EXPECT_NE(text.find("DataController.Options = [dcoAnsiSort, dcoAssignGroupingValues, dcoAssignMasterDetailKeys, "
                        "dcoSaveExpanding]"),
              AnsiString::npos)
        << text;
    EXPECT_NE(text.find("DateTimeHandling.Filters = [dtfYears]"), AnsiString::npos) << text;

    Owned<TGridHost> target = NewHost();
    orv::ReadComponentFromText(target.get(), text);
    auto* readView = dynamic_cast<TcxGridTableView*>(target->FindComponent("grdTownsView"));
    ASSERT_NE(readView, nullptr);
    // Compared with the set built above, so an option dropped or added on the way fails the test.
    EXPECT_TRUE(readView->GetDataController()->GetOptions() == options);
    EXPECT_TRUE(readView->GetDateTimeHandling()->GetFilters() == TcxGridDateTimeFilters{dtfYears});
  }
}

// The view's handler that initialises its columns' filtering date ranges is part of the form.
TEST_F(StreamingTest, AViewsInitFilteringDateRangesHandlerIsWrittenAndReadBack) {
  Owned<TGridHost> source = NewHost();
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grdTowns");
  grid->SetParent(source.get());
  auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
  view->SetName("grdTownsView");
  grid->AddLevel()->SetGridView(view);
  // The handler is the one that the grouping event uses in the order test; here it must appear
  // under the filtering event's name.
  view->SetOnInitFilteringDateRanges(TcxGridInitDateRangesEvent(source.get(), &TGridHost::ViewInitDateRanges));

  const AnsiString text = orv::WriteComponentToText(source.get());
  EXPECT_NE(text.find("OnInitFilteringDateRanges = ViewInitDateRanges"), AnsiString::npos) << text;

  Owned<TGridHost> target = NewHost();
  orv::ReadComponentFromText(target.get(), text);
  auto* readView = dynamic_cast<TcxGridTableView*>(target->FindComponent("grdTownsView"));
  ASSERT_NE(readView, nullptr);
  EXPECT_TRUE(readView->GetOnInitFilteringDateRanges() ==
              TcxGridInitDateRangesEvent(target.get(), &TGridHost::ViewInitDateRanges));
}

// The label belongs to the host as a component but sits in the grid as a control, so a writer
// could come upon it by either way. It must be written by one of them only.
TEST_F(StreamingTest, AControlInsideTheGridIsWrittenOnce) {
  Owned<TGridHost> source = NewHost();
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grdTowns");
  grid->SetParent(source.get());
  auto* label = new TLabel(source.get());
  label->SetName("lblInside");
  label->SetParent(grid);
  const AnsiString text = orv::WriteComponentToText(source.get());
  const auto first = text.find("object lblInside");
  ASSERT_NE(first, AnsiString::npos) << text;
  // The second search starts one character past the first match, so it can find only another copy.
  EXPECT_EQ(text.find("object lblInside", first + 1), AnsiString::npos) << text;
}

// Starts from text, not from objects. The final comparison is made on the whole text, so the order
// of the entries, their indents and the line ends all count.
TEST_F(StreamingTest, AClientAlignedGridInAFormReadsAndWritesBackUnchanged) {
  const AnsiString text =
      "object Host: TGridHost\n"
      "  Left = 0\n"
      "  Top = 0\n"
      "  Caption = 'Host'\n"
      "  ClientHeight = 453\n"
      "  ClientWidth = 632\n"
      "  Font.Charset = DEFAULT_CHARSET\n"
      "  Font.Color = clWindowText\n"
      "  Font.Height = -11\n"
      "  Font.Name = 'MS Sans Serif'\n"
      "  Font.Style = []\n"
      "  OldCreateOrder = False\n"
      "  PixelsPerInch = 96\n"
      "  object grdOrvane: TcxGrid\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 632\n"
      "    Height = 453\n"
      "    LookAndFeel.AssignedValues = [lfvKind]\n"
      "    LookAndFeel.Kind = lfOffice11\n"
      "    Align = alClient\n"
      "    Anchors = [akLeft, akTop, akRight, akBottom]\n"
      "    Enabled = False\n"
      "    PopupMenu = mnuGrid\n"
      "    TabOrder = 0\n"
      "    OnDblClick = grdOrvaneDblClick\n"
      "  end\n"
      "  object mnuGrid: TPopupMenu\n"
      "  end\n"
      "end\n";
  Owned<TGridHost> host = NewHost();
  orv::ReadComponentFromText(host.get(), text);
  auto* grid = dynamic_cast<TcxGrid*>(host->FindComponent("grdOrvane"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetAlign(), alClient);
  EXPECT_FALSE(grid->GetEnabled());
  // The menu is described after the grid that refers to it, so the name cannot be resolved when
  // the PopupMenu line is read; it has to be settled once the menu exists.
  EXPECT_EQ(grid->GetPopupMenu(), host->FindComponent("mnuGrid"));
  // The grid's 632 by 453 is the same as the form's client size, so aligning it to the client area
  // leaves the bounds as they were written.
  EXPECT_EQ(grid->GetBoundsRect(), Rect(0, 0, 632, 453));
  // Stops the test if no handler was bound, because the next line calls it.
  ASSERT_TRUE(grid->GetOnDblClick());
  // Calling the event raises the host's counter from 0 to 1, which shows that the name in the text
  // was bound to this host's method.
  grid->GetOnDblClick()(grid);
  EXPECT_EQ(host->DblClicks, 1);
  EXPECT_EQ(orv::WriteComponentToText(host.get()), text);
  // Defaults stay out of the description.
  for (const char* name : {"Visible", "TabStop", "DragMode", "ParentFont", "BorderStyle"})
    EXPECT_EQ(text.find(AnsiString("    ") + name + " ="), AnsiString::npos) << name;
}

// When the grid's name changes, names that begin with the old one get the new one in its place:
// with grd turned into grdOrvane, grdView becomes grdOrvaneView. The detail level shows that
// nested levels follow too.
TEST_F(StreamingTest, RenamingTheGridRenamesItsViewsAndLevels) {
  Owned<TGridHost> host = NewHost();
  auto* grid = new TcxGrid(host.get());
  grid->SetName("grd");
  grid->SetParent(host.get());
  TcxCustomGridView* view = grid->CreateView(TTestGridView::StaticClass());
  view->SetName("grdView");
  TcxGridLevel* level = grid->AddLevel();
  level->SetName("grdLevel1");
  TcxGridLevel* detail = level->Add();
  detail->SetName("grdLevel2");
  TcxGridLevel* other = grid->AddLevel();
  // Does not begin with the grid's name, so the renaming must leave it alone.
  other->SetName("Other");
  grid->SetName("grdOrvane");
  EXPECT_EQ(view->GetName(), "grdOrvaneView");
  EXPECT_EQ(level->GetName(), "grdOrvaneLevel1");
  EXPECT_EQ(detail->GetName(), "grdOrvaneLevel2");
  EXPECT_EQ(other->GetName(), "Other");
}

// A grid a program makes without an owner names its views and levels the same way: they have no
// owner either, and follow the grid's new name.
TEST_F(StreamingTest, RenamingAGridWithoutOwnerRenamesItsViewsAndLevels) {
  // With no host to own the grid, the Owned pointer frees it.
  Owned<TcxGrid> grid(new TcxGrid(nullptr));
  grid->SetName("grd");
  TcxCustomGridView* view = grid->CreateView(TTestGridView::StaticClass());
  view->SetName("grdView");
  TcxGridLevel* level = grid->AddLevel();
  level->SetName("grdLevel1");
  level->SetGridView(view);
  TcxGridLevel* detail = level->Add();
  detail->SetName("grdLevel2");
  // These two checks hold the premise of the test. If the view or the level had an owner, the
  // renaming could work through the owner's components, and the case without one would go
  // untested.
  ASSERT_EQ(view->GetOwner(), nullptr);
  ASSERT_EQ(detail->GetOwner(), nullptr);
  grid->SetName("grdOrvane");
  EXPECT_EQ(view->GetName(), "grdOrvaneView");
  EXPECT_EQ(level->GetName(), "grdOrvaneLevel1");
  EXPECT_EQ(detail->GetName(), "grdOrvaneLevel2");
}

// The unbound view's records travel with the form as its data controller's "Data".
TEST_F(StreamingTest, AnUnboundViewsRecordsTravelWithTheFormOnlyWhenThereAreAny) {
  Owned<TGridHost> source = NewHost();
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grdTowns");
  grid->SetParent(source.get());
  auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
  view->SetName("grdTownsView");
  grid->AddLevel()->SetGridView(view);
  view->CreateColumn()->SetName("grdTownsViewCity");
  view->CreateColumn()->SetName("grdTownsViewLat");
  const AnsiString empty = orv::WriteComponentToText(source.get());
  EXPECT_EQ(empty.find("DataController.Data"), AnsiString::npos) << empty;

  TcxCustomDataController* dc = view->GetDataController();
  // The records are made first, so that the row indexes 0 and 1 used below exist. Each record gets
  // a text and a number, so both kinds of value make the trip.
  dc->SetRecordCount(2);
  dc->SetValue(0, 0, Variant(AnsiString("Москва"_a)));
  dc->SetValue(0, 1, Variant(55.75));
  dc->SetValue(1, 0, Variant(AnsiString("Омск"_a)));
  dc->SetValue(1, 1, Variant(54.98));
  const AnsiString text = orv::WriteComponentToText(source.get());
  EXPECT_NE(text.find("DataController.Data = {"), AnsiString::npos) << text;

  Owned<TGridHost> target = NewHost();
  orv::ReadComponentFromText(target.get(), text);
  auto* readView = dynamic_cast<TcxGridTableView*>(target->FindComponent("grdTownsView"));
  ASSERT_NE(readView, nullptr);
  TcxCustomDataController* read = readView->GetDataController();
  // The count is checked first, since the reads below use record 1.
  ASSERT_EQ(read->GetRecordCount(), 2);
  EXPECT_EQ(read->GetValue(0, 0).AsString(), "Москва"_a);
  EXPECT_EQ(read->GetValue(1, 0).AsString(), "Омск"_a);
  EXPECT_DOUBLE_EQ(read->GetValue(1, 1).AsDouble(), 54.98);
  // The stored block is a temporary holder: after loading, the values live in the records and the
  // holder must be null. The cast relies on a grid view having the grid's own data controller.
  EXPECT_EQ(static_cast<TcxGridDataController*>(read)->GetLoadedData(), nullptr) << "held only until loaded";
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);

  // A size that claims more bytes than the description holds is refused.
  const auto at = text.find("DataController.Data = {");
  // Works on a copy, so the good text stays as it was written.
  std::string spoiled = text;
  // The 23 is the length of "DataController.Data = {". Without that offset the search would stop
  // at once on the D of DataController, which is also a hexadecimal digit, and the change would
  // spoil the property's name instead of its data.
  const auto hex = spoiled.find_first_of("0123456789ABCDEF", at + 23);
  // Eight digits are four bytes. Read with the low byte first, FFFFFF7F is 2147483647, far more
  // than the rest of the block can hold. The replacement is as long as what it replaces, so the
  // length of the data stays the same.
  spoiled.replace(hex, 8, "FFFFFF7F");
  // Reading goes into a new host, apart from the target that was read correctly.
  Owned<TGridHost> damaged = NewHost();
  EXPECT_ANY_THROW(orv::ReadComponentFromText(damaged.get(), spoiled));
}

// A form that sets one property that was not readable before reads it, and writes back the same
// text.
TEST_F(StreamingTest, EachNewlyPublishedPropertyReadsAndWritesBackUnchanged) {
  // Each case fills one of the two lines and leaves the other empty. A line carries its own indent
  // and line end because it is pasted into the text as it is, at the place where the writer puts
  // that property.
  struct Case {
    const char* gridLine;  // inside the grid, after its size
    const char* viewLine;  // inside the view, after its fixed lines
    // Tells whether the value has reached the grid or the view. The check is needed because an
    // equal text alone would not show that the setting can be read through its getter.
    std::function<bool(TcxGrid*, TcxGridTableView*)> read;
  };
  const Case cases[] = {
      {"    BorderWidth = 4\n", "", [](TcxGrid* g, TcxGridTableView*) { return g->GetBorderWidth() == 4; }},
      {"", "      OptionsBehavior.BestFitMaxRecordCount = 25\n",
       [](TcxGrid*, TcxGridTableView* v) { return v->GetOptionsBehavior()->GetBestFitMaxRecordCount() == 25; }},
      {"", "      OptionsBehavior.FocusCellOnCycle = True\n",
       [](TcxGrid*, TcxGridTableView* v) { return v->GetOptionsBehavior()->GetFocusCellOnCycle(); }},
      {"", "      OptionsBehavior.PullFocusing = True\n",
       [](TcxGrid*, TcxGridTableView* v) { return v->GetOptionsBehavior()->GetPullFocusing(); }},
      {"", "      OptionsView.ScrollBars = ssVertical\n",
       [](TcxGrid*, TcxGridTableView* v) {
         // The setting has to get past the options object: the view's site, the control that has
         // the scroll bars, must take it over too.
         return v->GetOptionsView()->GetScrollBars() == ssVertical && v->GetSite()->GetScrollBars() == ssVertical;
       }},
  };
  for (const Case& c : cases) {
    // Wrapping the first piece in AnsiString makes each + a joining of strings; two plain
    // character pointers cannot be added.
    const AnsiString text = AnsiString(
                                "object Host: TGridHost\n"
                                "  Left = 0\n"
                                "  Top = 0\n"
                                "  Caption = 'Host'\n"
                                "  ClientHeight = 0\n"
                                "  ClientWidth = 0\n"
                                "  Font.Charset = DEFAULT_CHARSET\n"
                                "  Font.Color = clWindowText\n"
                                "  Font.Height = -11\n"
                                "  Font.Name = 'MS Sans Serif'\n"
                                "  Font.Style = []\n"
                                "  OldCreateOrder = False\n"
                                "  PixelsPerInch = 96\n"
                                "  object grdTowns: TcxGrid\n"
                                "    Left = 0\n"
                                "    Top = 0\n"
                                "    Width = 250\n"
                                "    Height = 200\n") +
                            c.gridLine +
                            "    TabOrder = 0\n"
                            "    object grdTownsView: TcxGridTableView\n"
                            "      NavigatorButtons.ConfirmDelete = False\n" +
                            c.viewLine +
                            "    end\n"
                            "    object grdTownsLevel: TcxGridLevel\n"
                            "      GridView = grdTownsView\n"
                            "    end\n"
                            "  end\n"
                            "end\n";
    Owned<TGridHost> host = NewHost();
    orv::ReadComponentFromText(host.get(), text);
    auto* grid = dynamic_cast<TcxGrid*>(host->FindComponent("grdTowns"));
    auto* view = dynamic_cast<TcxGridTableView*>(host->FindComponent("grdTownsView"));
    // One of the two lines is empty in each case, so printing both names the property that failed.
    ASSERT_NE(grid, nullptr) << c.gridLine << c.viewLine;
    ASSERT_NE(view, nullptr) << c.gridLine << c.viewLine;
    EXPECT_TRUE(c.read(grid, view)) << c.gridLine << c.viewLine;
    EXPECT_EQ(orv::WriteComponentToText(host.get()), text);
  }
}


// A summary item of the table view that orders the groups keeps doing so through its form
// description: "Sorted" is written with it and read back.
TEST_F(StreamingTest, ASortedSummaryItemOfATableViewIsWrittenAndReadBackSorted) {
  // Builds two items that differ in position and in Sorted, so the flag can be seen to stay with
  // its own item.
  Owned<TGridHost> source = NewHost();
  auto* grid = new TcxGrid(source.get());
  grid->SetName("grd");
  grid->SetParent(source.get());
  auto* view = static_cast<TcxGridTableView*>(grid->CreateView(TcxGridTableView::StaticClass()));
  view->SetName("grdView");
  grid->AddLevel()->SetGridView(view);
  TcxGridColumn* city = view->CreateColumn();
  city->SetName("grdViewCity");
  TcxDataSummaryItems* items = view->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems();
  // Only the first item orders the groups. The second counts the same column without the flag, to
  // show that reading does not spread it.
  items->AddItem(city, spGroup, skCount, "")->SetSorted(true);
  items->AddItem(city, spFooter, skCount, "");

  const AnsiString text = orv::WriteComponentToText(source.get());
  EXPECT_NE(text.find("Sorted = True"), AnsiString::npos) << text;

  Owned<TGridHost> target = NewHost();
  orv::ReadComponentFromText(target.get(), text);
  auto* readView = dynamic_cast<TcxGridTableView*>(target->FindComponent("grdView"));
  ASSERT_NE(readView, nullptr);
  TcxDataSummaryItems* readItems = readView->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems();
  ASSERT_EQ(readItems->Count(), 2);
  // The items are told apart by index, so this also relies on their being read back in the order
  // they were added: the group item at 0, the footer item at 1.
  EXPECT_TRUE(readItems->GetSummaryItem(0)->GetSorted());
  EXPECT_FALSE(readItems->GetSummaryItem(1)->GetSorted());
  EXPECT_EQ(orv::WriteComponentToText(target.get()), text);
}

// The texts around and between a view's group summaries live on the summary item collection
// itself, beside its items: a description that sets them is read, and they are written back
// ahead of the items.
TEST_F(StreamingTest, GroupSummaryTextsOfATableViewAreReadAndWrittenBack) {
  // The three texts stand as separate entries in front of the item list, and the list is then
  // given under the collection's own name. The final comparison requires the writer to keep that
  // order.
  const AnsiString text =
      "object Host: TGridHost\n"
      "  Left = 0\n"
      "  Top = 0\n"
      "  Caption = 'Host'\n"
      "  ClientHeight = 0\n"
      "  ClientWidth = 0\n"
      "  Font.Charset = DEFAULT_CHARSET\n"
      "  Font.Color = clWindowText\n"
      "  Font.Height = -11\n"
      "  Font.Name = 'MS Sans Serif'\n"
      "  Font.Style = []\n"
      "  OldCreateOrder = False\n"
      "  PixelsPerInch = 96\n"
      "  object grdTowns: TcxGrid\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 250\n"
      "    Height = 200\n"
      "    TabOrder = 0\n"
      "    object grdTownsView: TcxGridTableView\n"
      "      NavigatorButtons.ConfirmDelete = False\n"
      "      DataController.Summary.DefaultGroupSummaryItems.BeginText = '['\n"
      "      DataController.Summary.DefaultGroupSummaryItems.EndText = ']'\n"
      "      DataController.Summary.DefaultGroupSummaryItems.Separator = ';'\n"
      "      DataController.Summary.DefaultGroupSummaryItems = <\n"
      "        item\n"
      "          Kind = skCount\n"
      "          Position = spFooter\n"
      "        end>\n"
      "    end\n"
      "    object grdTownsLevel: TcxGridLevel\n"
      "      GridView = grdTownsView\n"
      "    end\n"
      "  end\n"
      "end\n";
  Owned<TGridHost> host = NewHost();
  orv::ReadComponentFromText(host.get(), text);
  auto* view = dynamic_cast<TcxGridTableView*>(host->FindComponent("grdTownsView"));
  ASSERT_NE(view, nullptr);
  // Held as the group summary type, because the test needs its begin, end and separator texts
  // beside the items.
  TcxDataGroupSummaryItems* items = view->GetDataController()->GetSummary()->GetDefaultGroupSummaryItems();
  EXPECT_EQ(items->GetBeginText(), "[");
  EXPECT_EQ(items->GetEndText(), "]");
  EXPECT_EQ(items->GetSeparator(), ";");
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->GetSummaryItem(0)->GetKind(), skCount);
  // Since the whole text is compared, the one item must also come back with just its Kind and
  // Position lines.
  EXPECT_EQ(orv::WriteComponentToText(host.get()), text);
}

// Older form descriptions kept the filter box's settings and the column drop-down's sizes on the
// view's Filtering, and a column's Hidden flag: each is read into the setting that holds it now
// and written back only under the new name.
TEST_F(StreamingTest, AnOlderDescriptionsFilteringAndHiddenEntriesGoWhereTheyAreKeptNow) {
  // Unlike the other texts here, this one gives only the entries under test and no sizes or fonts.
  // It is therefore never compared whole; the written form is searched for single entries.
  const AnsiString text =
      "object Host: TGridHost\n"
      "  object grd: TcxGrid\n"
      "    object grdView: TcxGridTableView\n"
      "      Filtering.CustomizeDialog = False\n"
      "      Filtering.DropDownWidth = 200\n"
      "      Filtering.MaxDropDownCount = 5\n"
      "      Filtering.MRUItemsListDropDownCount = 4\n"
      "      Filtering.Position = fpTop\n"
      "      Filtering.Visible = fvAlways\n"
      "      object grdViewCity: TcxGridColumn\n"
      "        Hidden = True\n"
      "      end\n"
      "    end\n"
      "    object grdLevel: TcxGridLevel\n"
      "      GridView = grdView\n"
      "    end\n"
      "  end\n"
      "end\n";
  Owned<TGridHost> host = NewHost();
  orv::ReadComponentFromText(host.get(), text);
  auto* view = dynamic_cast<TcxGridTableView*>(host->FindComponent("grdView"));
  ASSERT_NE(view, nullptr);
  // Four of the old entries, the dialog, the recent-items count, the position and the visibility,
  // now belong to the filter box.
  TcxGridFilterBox* box = view->GetFilterBox();
  EXPECT_FALSE(box->GetCustomizeDialog());
  EXPECT_EQ(box->GetMRUItemsListDropDownCount(), 4);
  EXPECT_EQ(box->GetPosition(), fpTop);
  EXPECT_EQ(box->GetVisible(), fvAlways);
  // The other two go to the column popup, and one changes its name on the way: MaxDropDownCount =
  // 5 is read into MaxDropDownItemCount.
  TcxGridItemFilterPopupOptions* popup = view->GetFiltering()->GetColumnPopup();
  EXPECT_EQ(popup->GetDropDownWidth(), 200);
  EXPECT_EQ(popup->GetMaxDropDownItemCount(), 5);
  auto* city = dynamic_cast<TcxGridColumn*>(host->FindComponent("grdViewCity"));
  ASSERT_NE(city, nullptr);
  // The meaning is turned round here: Hidden = True has to arrive as False.
  EXPECT_FALSE(city->GetVisibleForCustomization());

  const AnsiString written = orv::WriteComponentToText(host.get());
  // Each entry is searched for with its value, so one written under the new name but with a
  // default in it fails as well.
  for (const char* entry : {"FilterBox.CustomizeDialog = False", "FilterBox.MRUItemsListDropDownCount = 4",
                            "FilterBox.Position = fpTop", "FilterBox.Visible = fvAlways",
                            "Filtering.ColumnPopup.DropDownWidth = 200",
                            "Filtering.ColumnPopup.MaxDropDownItemCount = 5", "VisibleForCustomization = False"})
    EXPECT_NE(written.find(entry), AnsiString::npos) << entry << "\n" << written;
  // The old names cannot match the new entries by accident: in
  // "Filtering.ColumnPopup.DropDownWidth" the middle part keeps "Filtering.DropDownWidth" from
  // being found. "Hidden" is searched for bare, so it may not occur anywhere in the text.
  for (const char* old : {"Filtering.CustomizeDialog", "Filtering.DropDownWidth", "Filtering.MaxDropDownCount",
                          "Filtering.MRUItemsListDropDownCount", "Filtering.Position", "Filtering.Visible", "Hidden"})
    EXPECT_EQ(written.find(old), AnsiString::npos) << old << "\n" << written;
}

}  // namespace
}  // namespace grid_test
