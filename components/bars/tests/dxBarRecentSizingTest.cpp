// A single-row toolbar whose links take part in recent items is sized by its most recently used
// links: the row measures as many of them as fit, the cut it takes for that is put back after
// measuring, and the shown list is not rebuilt for every count tried.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace recent_sizing_test {

class RecentSizingTest : public BarFormTest {
 protected:
  RecentSizingTest() : BarFormTest({100, 100, 700, 400}) {}

  void SetUp() override {
    BarFormTest::SetUp();
    Bar = AddTestToolbar(Manager, Form.get(), "Item", dsTop, 5);
    // Captions of different lengths give links of different widths.
    const char* captions[] = {"A", "Bbbbbbbbbb", "C", "Dddddd", "Eeee"};
    for (Integer i = 0; i < 5; ++i) {
      TdxBarItem* item = Links()->GetItem(i)->GetItem();
      item->SetCaption(captions[i]);
      static_cast<TdxBarButton*>(item)->SetPaintStyle(psCaptionGlyph);
    }
    // Used last first: 3, 1, 4; the links 0 and 2 are the rarely used ones.
    const Integer order[] = {3, 1, 4, 0, 2};
    for (Integer position = 0; position < 5; ++position) Links()->GetItem(order[position])->SetRecentIndex(position);
  }

  TdxBarItemLinks* Links() { return Bar->GetLinks(); }
  TdxBarControl* Window() { return dynamic_cast<TdxBarControl*>(Bar->GetControl()); }
  Integer WidthOf(Integer index) { return Links()->GetItem(index)->GetControl()->CalcWidth(); }
  Integer HeightOf(Integer index) { return Links()->GetItem(index)->GetControl()->CalcHeight(); }

  // Collection indexes of the links shown now.
  std::vector<Integer> Shown() {
    std::vector<Integer> result;
    for (Integer i = 0; i < Links()->GetVisibleItemCount(); ++i)
      result.push_back(Links()->IndexOfLink(Links()->GetVisibleItem(i)));
    return result;
  }

  // The widths of the links have to differ for the cases to tell the links apart.
  bool WidthsDiffer() {
    return Window() && WidthOf(0) != WidthOf(3) && WidthOf(1) != WidthOf(4) && WidthOf(1) > WidthOf(0);
  }

  TdxBar* Bar = nullptr;
};

struct TCutCase {
  const char* Name;
  std::vector<Integer> WantedLinks;  // the wanted length is these links' widths
  Integer Less;                      // ... less this many pixels
  std::vector<Integer> Measured;     // the links the row measures, collection order
  Integer Cut;
};

TEST_F(RecentSizingTest, RowMeasuresTheMostRecentlyUsedLinksThatFit) {
  ASSERT_TRUE(WidthsDiffer());
  const TCutCase cases[] = {
      {"only the last used one fits", {3, 1}, 1, {3}, 1},
      {"some fit, exactly", {3, 1, 4}, 0, {1, 3, 4}, 3},
      {"one pixel short of the next one", {3, 1, 4, 0}, 1, {1, 3, 4}, 3},
      {"all fit", {0, 1, 2, 3, 4}, 0, {0, 1, 2, 3, 4}, -1},
  };
  TdxBarControl* window = Window();
  for (const TCutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Links()->SetRecentItemCount(-1);
    const Integer mark = window->GetMarkAreaSize();
    Integer wanted = mark - c.Less;
    for (Integer i : c.WantedLinks) wanted += WidthOf(i);
    Integer along = 0, across = 0;
    for (Integer i : c.Measured) {
      along += WidthOf(i);
      across = std::max(across, HeightOf(i));
    }
    const TSize size = window->CalcFloatingSize(dsTop, wanted);
    EXPECT_EQ(size.cx, along + mark);
    EXPECT_EQ(size.cy, across);
    // The cut stays on the links until the caller puts it back.
    EXPECT_EQ(Links()->GetRecentItemCount(), c.Cut);
    EXPECT_EQ(Shown(), c.Measured);
  }
  Links()->SetRecentItemCount(-1);
}

TEST_F(RecentSizingTest, SingleRowShrinksToItsMostRecentlyUsedLink) {
  ASSERT_TRUE(WidthsDiffer());
  TdxBarControl* window = Window();
  EXPECT_EQ(window->GetMinWidth(dsTop), WidthOf(3) + window->GetMarkAreaSize());
  // Without recent items it keeps room for its first link.
  Bar->SetUseRecentItems(false);
  EXPECT_EQ(window->GetMinWidth(dsTop), WidthOf(0) + window->GetMarkAreaSize());
}

TEST_F(RecentSizingTest, MeasuringPutsTheCutBackAndRebuildsTheShownListAtMostTwice) {
  ASSERT_TRUE(WidthsDiffer());
  TdxBarControl* window = Window();
  // Room for the links 3 and 1 only.
  const Integer narrow = WidthOf(3) + WidthOf(1) + window->GetMarkAreaSize();
  TRect borders;
  Manager->GetPainter()->CalcBarBorders(Bar, dsTop, borders, false);
  const Integer horz = borders.Left + borders.Right;
  const Integer vert = borders.Top + borders.Bottom;
  struct TMeasure {
    const char* Name;
    std::function<void()> Prepare;
    std::function<Integer()> Height;  // the client height measured
  };
  const TMeasure measures[] = {
      {"length given by the dock site", [] {},
       [&] { return Window()->CalcDockedSize(dsTop, narrow + horz).cy - vert; }},
      {"bar across a narrow whole row",
       [&] {
         Bar->SetWholeRow(true);
         Form->SetClientWidth(narrow + horz);
         EXPECT_EQ(Window()->GetParent()->GetClientWidth(), narrow + horz);
       },
       [&] {
         TSize size;
         Window()->CalcBarControlSize(dsTop, size);
         return size.cy - vert;
       }},
  };
  for (const TMeasure& m : measures) {
    SCOPED_TRACE(m.Name);
    m.Prepare();
    ASSERT_EQ(Links()->GetRecentItemCount(), -1);
    const Integer before = Links()->GetListRefreshCount();
    EXPECT_EQ(m.Height(), std::max(HeightOf(3), HeightOf(1)));
    EXPECT_LE(Links()->GetListRefreshCount() - before, 2);
    EXPECT_EQ(Links()->GetRecentItemCount(), -1);
    EXPECT_EQ(Shown(), (std::vector<Integer>{0, 1, 2, 3, 4}));
  }
}

// Down a side of the form the same holds with heights: a column short of room is as wide as the
// most recently used links that fit its height, not as its widest link.
TEST_F(RecentSizingTest, AColumnIsAsWideAsTheMostRecentlyUsedLinksThatFitItsHeight) {
  Bar->SetRotateWhenVertical(false);
  Bar->SetDockingStyle(dsLeft);
  Show();
  ASSERT_TRUE(WidthsDiffer());
  TRect borders;
  Manager->GetPainter()->CalcBarBorders(Bar, dsLeft, borders, false);
  const Integer horz = borders.Left + borders.Right;
  const Integer vert = borders.Top + borders.Bottom;
  const Integer mark = Window()->GetMarkAreaSize();
  // Room for the most recently used link (3) but not for the next one (1, the widest).
  Form->SetClientHeight(vert + HeightOf(3) + mark + HeightOf(1) / 2);
  Run();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetWidth(), WidthOf(3) + horz);
  EXPECT_EQ(Links()->GetRecentItemCount(), -1);
  // With room for every link the column is as wide as the widest of them.
  Form->SetClientHeight(vert + mark + 5 * HeightOf(3) + 20);
  Run();
  EXPECT_EQ(Window()->GetWidth(), WidthOf(1) + horz);
}

TEST_F(RecentSizingTest, RowMeasuresAllLinksWhenRecentUseDoesNotApply) {
  ASSERT_TRUE(WidthsDiffer());
  struct TCase {
    const char* Name;
    std::function<void()> Apply, Undo;
  };
  const TCase cases[] = {
      {"links without recent items", [&] { Bar->SetUseRecentItems(false); }, [&] { Bar->SetUseRecentItems(true); }},
      {"standard style", [&] { Manager->SetStyle(bmsStandard); }, [&] { Manager->SetStyle(bmsEnhanced); }},
      {"designing manager", [&] { IncludeComponentState(Manager, TComponentState{csDesigning}); },
       [&] { ExcludeComponentState(Manager, TComponentState{csDesigning}); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Apply();
    TdxBarControl* window = Window();
    ASSERT_NE(window, nullptr);
    Integer all = window->GetMarkAreaSize();
    for (Integer i = 0; i < 5; ++i) all += WidthOf(i);
    const TSize size = window->CalcFloatingSize(dsTop, WidthOf(3));
    EXPECT_EQ(size.cx, all);
    EXPECT_EQ(Links()->GetRecentItemCount(), -1);
    EXPECT_EQ(Shown(), (std::vector<Integer>{0, 1, 2, 3, 4}));
    c.Undo();
  }
}

}  // namespace recent_sizing_test
