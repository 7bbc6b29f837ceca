// Setting a docked bar's Row moves it to that dock row at once (beyond the last row: to one new
// row at the end), and a saved layout read back puts the bars where they were shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/runtime/Streams.h"

namespace {

class BarRowLayoutTest : public BarFormTest {
 protected:
  BarRowLayoutTest() : BarFormTest({100, 100, 520, 300}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Manager->SetName("Bars");
    Manager->BeginUpdate();
    for (const char* caption : {"First", "Second", "Third"}) {
      TdxBar* bar = Manager->AddToolbar(false);
      bar->SetCaption(caption);
      auto* button = NewTestButton(Manager, Form.get(), caption);
      bar->GetLinks()->AddItem(button);
      bar->SetDockingStyle(dsTop);
      bar->SetOneOnRow(true);
      bar->SetRow(Manager->GetBarCount() - 1);
      bar->SetVisible(true);
      Bars.push_back(bar);
    }
    Manager->EndUpdate();
    Show();
    Run();
  }

  Integer TopOf(TdxBar* bar) const { return bar->GetControl()->GetTop(); }
  std::vector<Integer> Rows() const {
    std::vector<Integer> rows;
    for (TdxBar* bar : Bars) {
      TdxDockRow* row = bar->GetDockRow();
      rows.push_back(row ? row->GetDockControl()->IndexOfRow(row) : -1);
    }
    return rows;
  }

  std::vector<TdxBar*> Bars;
};

}  // namespace

TEST_F(BarRowLayoutTest, RowFollowsTheDockRowAndASavedLayoutBringsTheRowsBack) {
  ASSERT_EQ(Rows(), (std::vector<Integer>{0, 1, 2}));
  TdxDockControl* dock = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(dock, nullptr);
  ASSERT_EQ(dock->GetRowCount(), 3);

  // "Second" joins the first row: its own row goes, and "Third" stands in row 1 now.
  Bars[1]->SetRow(0);
  Run();
  EXPECT_EQ(dock->GetRowCount(), 2);
  EXPECT_EQ(Rows(), (std::vector<Integer>{0, 0, 1}));
  EXPECT_EQ(TopOf(Bars[1]), TopOf(Bars[0]));
  EXPECT_EQ(TopOf(Bars[2]), TopOf(Bars[0]) + Bars[0]->GetControl()->GetHeight());

  TMemoryStream stream;
  Manager->SaveToStream(&stream);
  const std::vector<Integer> savedTops{TopOf(Bars[0]), TopOf(Bars[1]), TopOf(Bars[2])};

  // Moved elsewhere, then the saved layout read back: the rows as they were saved.
  Bars[2]->SetRow(0);
  Bars[0]->SetRow(5);  // beyond the last row: one new row at the end
  Run();
  EXPECT_EQ(Rows(), (std::vector<Integer>{1, 0, 0}));
  stream.SetPosition(0);
  ASSERT_TRUE(Manager->LoadFromStream(&stream));
  Run();
  EXPECT_EQ((std::vector<Integer>{TopOf(Bars[0]), TopOf(Bars[1]), TopOf(Bars[2])}), savedTops);
  EXPECT_EQ(Bars[0]->GetRow(), 0);
  EXPECT_EQ(Bars[1]->GetRow(), 0);
}

// A bar merged into another keeps its dock row while hidden; freed, it takes the row with it and
// leaves no empty row behind: the bars below move up a row, and no window is made for it on its
// way out.
TEST_F(BarRowLayoutTest, AMergedBarFreedLeavesNoEmptyRowBehind) {
  TdxDockControl* dock = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(dock, nullptr);
  Bars[0]->Merge(Bars[1]);
  Run();
  ASSERT_EQ(Bars[1]->GetControl(), nullptr);
  ASSERT_EQ(dock->GetRowCount(), 3);
  struct TShownWatch {
    Integer Windows = 0;
    void Changed(TdxBarManager*, TdxBar* bar) {
      if (bar->GetControl()) ++Windows;
    }
  } watch;
  Manager->SetOnBarVisibleChange(TdxBarVisibleChangeEvent(&watch, &TShownWatch::Changed));
  Bars[1]->Free();
  Bars.erase(Bars.begin() + 1);
  Manager->SetOnBarVisibleChange(nullptr);
  Run();
  EXPECT_EQ(watch.Windows, 0);
  EXPECT_EQ(dock->GetRowCount(), 2);
  for (Integer i = 0; i < dock->GetRowCount(); ++i) EXPECT_EQ(dock->GetRow(i)->GetBarCount(), 1) << "row " << i;
  EXPECT_EQ(Rows(), (std::vector<Integer>{0, 1}));
  EXPECT_EQ(TopOf(Bars[1]), TopOf(Bars[0]) + Bars[0]->GetControl()->GetHeight());
}

// A whole-row bar keeps its row to itself when another bar is sent to that row: the other bar
// gets a new row at that index, where it shows at its full width, and the whole-row bar moves
// below it.
TEST_F(BarRowLayoutTest, ABarSentToAWholeRowBarsRowGetsARowOfItsOwnThere) {
  TdxDockControl* dock = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(dock, nullptr);
  Bars[0]->SetWholeRow(true);
  Run();
  const Integer width = Bars[2]->GetControl()->GetWidth();
  ASSERT_GT(width, 0);

  Bars[2]->SetRow(0);
  Run();
  EXPECT_EQ(dock->GetRowCount(), 3);
  EXPECT_EQ(Rows(), (std::vector<Integer>{1, 2, 0}));
  EXPECT_EQ(Bars[2]->GetControl()->GetWidth(), width);
  EXPECT_EQ(TopOf(Bars[0]), TopOf(Bars[2]) + Bars[2]->GetControl()->GetHeight());

  // The whole-row bar sent to another bar's row takes a new row there too (its own row, left
  // empty above, goes), and the other bar keeps its width below it.
  const Integer secondWidth = Bars[1]->GetControl()->GetWidth();
  Bars[0]->SetRow(2);
  Run();
  EXPECT_EQ(dock->GetRowCount(), 3);
  EXPECT_EQ(Rows(), (std::vector<Integer>{1, 2, 0}));
  EXPECT_EQ(Bars[1]->GetControl()->GetWidth(), secondWidth);
}

namespace {

class BarRowShrinkTest : public BarFormTest {
 protected:
  BarRowShrinkTest() : BarFormTest({100, 100, 520, 300}) {}
};

}  // namespace

// Two toolbars that keep their mark hidden while they fit share a row of a form made narrower:
// each is cut short and shows its mark, and even at its least length the mark stands beside its
// first button, not over it.
TEST_F(BarRowShrinkTest, AToolbarCutToItsLeastLengthShowsItsMarkBesideItsFirstButton) {
  Manager->BeginUpdate();
  std::vector<TdxBar*> bars;
  for (const char* caption : {"First", "Second"}) {
    TdxBar* bar = Manager->AddToolbar(false);
    bar->SetCaption(caption);
    bar->SetAllowQuickCustomizing(false);
    for (Integer i = 1; i <= 5; ++i)
      bar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), AnsiString(caption) + std::to_string(i).c_str()));
    bar->SetDockingStyle(dsTop);
    bar->SetOneOnRow(false);
    bar->SetRow(0);
    bar->SetVisible(true);
    bars.push_back(bar);
  }
  Manager->EndUpdate();
  Show();
  Run();
  ASSERT_EQ(Manager->GetBars()->GetDockControl(dsTop)->GetRowCount(), 1);
  for (Integer width : {150, 60}) {
    Form->SetWidth(width);
    Run();
    for (TdxBar* bar : bars) {
      auto* toolbar = static_cast<TdxBarControl*>(bar->GetControl());
      ASSERT_TRUE(toolbar->IsTruncated()) << bar->GetCaption() << " at " << width;
      const TRect mark = toolbar->GetMarkRect();
      const TRect first = bar->GetLinks()->GetItem(0)->GetItemRect();
      EXPECT_LT(mark.Left, mark.Right) << bar->GetCaption() << " at " << width;
      EXPECT_LE(first.Right, mark.Left) << bar->GetCaption() << " at " << width;
      EXPECT_LE(mark.Right, toolbar->GetClientWidth()) << bar->GetCaption() << " at " << width;
    }
  }
}

// Toolbars sharing a row stand where they were put along it; with the manager's AutoAlignBars
// they are packed from the row's start, each where the one before it ends. A toolbar with
// UseRestSpace starts where the one before it ends and stretches to the next toolbar, the last
// one to the row's end.
TEST_F(BarRowLayoutTest, AutoAlignBarsPacksARowAndUseRestSpaceStretchesAToolbarToTheNext) {
  TdxDockControl* dock = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_NE(dock, nullptr);
  Bars[1]->SetRow(0);
  Bars[2]->SetRow(0);
  Bars[1]->SetDockedLeft(150);
  Bars[2]->SetDockedLeft(300);
  Run();
  ASSERT_EQ(dock->GetRowCount(), 1);
  auto left = [](TdxBar* bar) { return bar->GetControl()->GetLeft(); };
  auto right = [](TdxBar* bar) { return bar->GetControl()->GetLeft() + bar->GetControl()->GetWidth(); };
  const std::vector<Integer> widths{Bars[0]->GetControl()->GetWidth(), Bars[1]->GetControl()->GetWidth(),
                                    Bars[2]->GetControl()->GetWidth()};
  ASSERT_EQ((std::vector<Integer>{left(Bars[0]), left(Bars[1]), left(Bars[2])}), (std::vector<Integer>{0, 150, 300}));

  Manager->SetAutoAlignBars(true);
  Run();
  EXPECT_EQ((std::vector<Integer>{left(Bars[0]), left(Bars[1]), left(Bars[2])}),
            (std::vector<Integer>{0, widths[0], widths[0] + widths[1]}));
  Manager->SetAutoAlignBars(false);
  Run();
  EXPECT_EQ((std::vector<Integer>{left(Bars[0]), left(Bars[1]), left(Bars[2])}), (std::vector<Integer>{0, 150, 300}));

  Bars[1]->SetUseRestSpace(true);
  Run();
  EXPECT_EQ(left(Bars[1]), right(Bars[0])) << "from the end of the toolbar before it";
  EXPECT_EQ(right(Bars[1]), 300) << "to the next toolbar";
  EXPECT_EQ(left(Bars[2]), 300);
  EXPECT_EQ(Bars[2]->GetControl()->GetWidth(), widths[2]);
  Bars[2]->SetUseRestSpace(true);
  Run();
  EXPECT_EQ(right(Bars[2]), dock->GetClientWidth()) << "the last one to the row's end";
}

namespace {

class BarRowOfNewToolbarTest : public BarFormTest {
 protected:
  BarRowOfNewToolbarTest() : BarFormTest({100, 100, 520, 300}) {}

  TdxBar* NewToolbar(const AnsiString& caption) {
    TdxBar* bar = Manager->GetBars()->Add();
    bar->SetCaption(caption);
    bar->GetLinks()->AddItem(NewTestButton(Manager, Form.get(), caption));
    return bar;
  }
};

// The captions of the bars in each row of a dock site, row by row.
std::vector<std::vector<AnsiString>> RowCaptions(TdxDockControl* dock) {
  std::vector<std::vector<AnsiString>> rows;
  for (Integer i = 0; i < dock->GetRowCount(); ++i) {
    rows.emplace_back();
    TdxDockRow* row = dock->GetRow(i);
    for (Integer j = 0; j < row->GetBarCount(); ++j) rows.back().push_back(row->GetBar(j)->GetCaption());
  }
  return rows;
}

}  // namespace

// A toolbar a program makes docked at the top and sends to the second row before it first shows
// stands in that row, below the toolbar of the first, as one that had shown once before does.
TEST_F(BarRowOfNewToolbarTest, AToolbarSentToTheSecondRowBeforeItShowsStandsBelowTheFirst) {
  for (const bool shownBefore : {false, true}) {
    SCOPED_TRACE(shownBefore ? "shown once before" : "never shown");
    TdxBar* a = NewToolbar("A");
    a->SetDockingStyle(dsTop);
    a->SetVisible(true);
    TdxBar* b = NewToolbar("B");
    if (shownBefore) {
      b->SetDockingStyle(dsTop);
      b->SetVisible(true);
      b->SetVisible(false);
    }
    Show();
    b->SetDockingStyle(dsTop);
    b->SetRow(1);
    b->SetVisible(true);
    Run();
    TdxDockControl* dock = Manager->GetBars()->GetDockControl(dsTop);
    EXPECT_EQ(RowCaptions(dock), (std::vector<std::vector<AnsiString>>{{"A"}, {"B"}}));
    EXPECT_EQ(b->GetRow(), 1);
    ASSERT_NE(a->GetControl(), nullptr);
    ASSERT_NE(b->GetControl(), nullptr);
    EXPECT_EQ(b->GetControl()->GetTop(), a->GetControl()->GetTop() + a->GetControl()->GetHeight());
    a->Free();
    b->Free();
  }
}

// Two toolbars a form description puts into rows 0 and 1 show in two rows, and so they do again
// when the form is written and read back.
TEST_F(BarRowOfNewToolbarTest, ToolbarsADescriptionPutsIntoTwoRowsShowInTwoRowsWrittenAndReadBack) {
  std::string text = "object RowsForm: TForm\n  Left = 100\n  Top = 100\n  Width = 500\n  Height = 300\n"
                     "  object dxBarManager1: TdxBarManager\n";
  for (const char* name : {"Standard", "Format"})
    text += std::string("    object ") + name + ": TdxBar\n      Caption = '" + name +
            "'\n      DockingStyle = dsTop\n      OneOnRow = False\n      Row = " +
            (std::string(name) == "Standard" ? "0" : "1") + "\n      Visible = True\n    end\n";
  text += "  end\nend\n";
  Form.reset();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "read" : "written and read back");
    orv::test::Owned<TForm> form(new TForm(nullptr));
    TdxBarManager* manager = ShowFormFromText(form.get(), text);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetBarCount(), 2);
    TdxDockControl* dock = manager->GetBars()->GetDockControl(dsTop);
    EXPECT_EQ(RowCaptions(dock), (std::vector<std::vector<AnsiString>>{{"Standard"}, {"Format"}}));
    TWinControl* standard = manager->GetBar(0)->GetControl();
    TWinControl* format = manager->GetBar(1)->GetControl();
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetTop(), standard->GetTop() + standard->GetHeight());
    text = orv::WriteComponentToText(form.get());
  }
}

// A toolbar docked beside another, floated, sent to the second row and docked again stands in
// that row, below the other toolbar.
TEST_F(BarRowOfNewToolbarTest, AFloatingToolbarSentToTheSecondRowDocksAgainBelowTheFirst) {
  TdxBar* a = NewToolbar("A");
  a->SetDockingStyle(dsTop);
  a->SetVisible(true);
  TdxBar* b = NewToolbar("B");
  b->SetDockingStyle(dsTop);
  b->SetVisible(true);
  Show();
  Run();
  TdxDockControl* dock = Manager->GetBars()->GetDockControl(dsTop);
  ASSERT_EQ(RowCaptions(dock), (std::vector<std::vector<AnsiString>>{{"A", "B"}}));
  b->SetDockingStyle(dsNone);
  Run();
  ASSERT_TRUE(b->IsFloating());
  b->SetRow(1);
  EXPECT_EQ(b->GetRow(), 1);
  b->SetDockingStyle(dsTop);
  Run();
  EXPECT_EQ(RowCaptions(dock), (std::vector<std::vector<AnsiString>>{{"A"}, {"B"}}));
  EXPECT_EQ(b->GetRow(), 1);
  ASSERT_NE(a->GetControl(), nullptr);
  ASSERT_NE(b->GetControl(), nullptr);
  EXPECT_EQ(b->GetControl()->GetTop(), a->GetControl()->GetTop() + a->GetControl()->GetHeight());
}
