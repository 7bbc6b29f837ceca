// Toolbars whose links wrap into rows (floating ones always, docked ones with MultiLine): where
// the rows break around groups, where each link stands, and the window's size around its rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "components/foundation/cxGeometry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace multi_line_layout_test {

// Five links of one width w, with group gaps g; the rows are wrapped into a length of
// Halves × w / 2 + Gaps × g.
struct TRowsCase {
  const char* Name;
  std::vector<Integer> GroupStarts;
  Integer Halves;
  Integer Gaps;
  std::vector<Integer> Rows;  // the row of each link
};

const std::vector<TRowsCase>& RowsCases() {
  static const std::vector<TRowsCase> cases{
      {"all fit in one row", {2}, 10, 1, {0, 0, 0, 0, 0}},
      {"a group that does not fit moves to the next row whole", {2}, 7, 1, {0, 0, 1, 1, 1}},
      {"links outside any group break where they overflow", {}, 5, 0, {0, 0, 1, 1, 2}},
      {"a group that began its row breaks where it overflows", {0}, 5, 0, {0, 0, 1, 1, 2}},
      {"the group after a broken one starts a row of its own", {3}, 5, 0, {0, 0, 1, 2, 2}},
      {"a group longer than a row moves down, then breaks", {1}, 5, 1, {0, 1, 1, 2, 2}},
  };
  return cases;
}

class MultiLineLayoutTest : public BarFormTest {
 protected:
  MultiLineLayoutTest() : BarFormTest({100, 100, 700, 400}) {}

  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }

  // A toolbar of five equally wide links, floating or docked at the top.
  TdxBar* AddBar(TdxBarDockingStyle style) {
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Item", dsTop, 5);
    bar->SetFloatLeft(150);
    bar->SetFloatTop(200);
    bar->SetDockingStyle(style);
    return bar;
  }

  // Notes the link width and the group gap; false when the links are not all equally wide.
  bool Measure(TdxBar* bar) {
    TdxBarControl* window = WindowOf(bar);
    if (!window) return false;
    Gap = window->GetBeginGroupSize();
    Width = bar->GetLinks()->GetItem(0)->GetItemRect().Width();
    for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i)
      if (bar->GetLinks()->GetItem(i)->GetItemRect().Width() != Width) return false;
    return Width > 0 && Gap > 0 && 2 * Gap < Width;
  }

  static void SetGroups(TdxBar* bar, const std::vector<Integer>& starts) {
    for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i) {
      bool begins = false;
      for (Integer s : starts) begins = begins || s == i;
      bar->GetLinks()->GetItem(i)->SetBeginGroup(begins);
    }
  }

  // Checks the rows the links stand in, the gap of a group between two rows, the row ends the
  // controls know and that the client area holds the rows: as high as they are and no wider.
  void ExpectRows(TdxBar* bar, const TRowsCase& c, Boolean widthFollowsRows) {
    TdxBarControl* window = WindowOf(bar);
    ASSERT_NE(window, nullptr);
    TdxBarItemLinks* links = bar->GetLinks();
    std::vector<Integer> rows;
    Integer right = 0;
    for (Integer i = 0; i < links->GetCount(); ++i) {
      const TRect r = links->GetItem(i)->GetItemRect();
      ASSERT_FALSE(RectIsEmpty(r)) << "link " << i;
      right = std::max(right, r.Right);
      if (i == 0) {
        rows.push_back(0);
        EXPECT_EQ(r.Left, 0);
        EXPECT_EQ(r.Top, 0);
        continue;
      }
      const TRect previous = links->GetItem(i - 1)->GetItemRect();
      if (r.Left > previous.Left) {
        rows.push_back(rows.back());
        EXPECT_EQ(r.Top, previous.Top) << "link " << i;
        EXPECT_EQ(r.Left, previous.Right + (links->GetItem(i)->GetBeginGroup() ? Gap : 0)) << "link " << i;
      } else {
        rows.push_back(rows.back() + 1);
        EXPECT_EQ(r.Left, 0) << "link " << i;
        // A group's gap on the break lies between the rows.
        EXPECT_EQ(r.Top, previous.Bottom + (links->GetItem(i)->GetBeginGroup() ? Gap : 0)) << "link " << i;
      }
    }
    EXPECT_EQ(rows, c.Rows);
    for (Integer i = 0; i < links->GetCount(); ++i) {
      const bool ends = i + 1 == links->GetCount() || c.Rows[size_t(i + 1)] != c.Rows[size_t(i)];
      ASSERT_NE(links->GetItem(i)->GetControl(), nullptr);
      EXPECT_EQ(links->GetItem(i)->GetControl()->GetEndsRow(), ends) << "link " << i;
    }
    EXPECT_EQ(window->GetClientHeight(), links->GetItem(links->GetCount() - 1)->GetItemRect().Bottom);
    if (widthFollowsRows) {
      EXPECT_EQ(window->GetClientWidth(), right);
    }
  }

  Integer Length(const TRowsCase& c) const { return c.Halves * Width / 2 + c.Gaps * Gap; }

  Integer Width = 0;
  Integer Gap = 0;
};

TEST_F(MultiLineLayoutTest, AFloatingToolbarWrapsWholeGroupsAndIsAsWideAsItsLongestRow) {
  TdxBar* bar = AddBar(dsNone);
  Show();
  Run();
  ASSERT_TRUE(Measure(bar));
  for (const TRowsCase& c : RowsCases()) {
    SCOPED_TRACE(c.Name);
    SetGroups(bar, c.GroupStarts);
    // The user's width: the rows wrap into it and the window takes the longest one.
    bar->SetFloatClientWidth(1);
    bar->SetFloatClientWidth(Length(c));
    Run();
    ExpectRows(bar, c, true);
  }
}

TEST_F(MultiLineLayoutTest, ADockedMultiLineToolbarWrapsWholeGroupsIntoItsRow) {
  TdxBar* bar = AddBar(dsTop);
  Show();
  Run();
  ASSERT_TRUE(Measure(bar));
  // Across the whole form, so that the form's width sets the length of the rows.
  bar->SetWholeRow(true);
  bar->SetMultiLine(true);
  Run();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  // The form's width that leaves the rows a given length.
  const Integer around = Form->GetClientWidth() - (window->GetClientWidth() - window->GetMarkAreaSize());
  for (const TRowsCase& c : RowsCases()) {
    SCOPED_TRACE(c.Name);
    SetGroups(bar, c.GroupStarts);
    Form->SetClientWidth(Length(c) + around);
    Run();
    window = WindowOf(bar);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetClientWidth() - window->GetMarkAreaSize(), Length(c));
    ExpectRows(bar, c, false);
  }
}

TEST_F(MultiLineLayoutTest, AFloatingToolbarMadeWithAWideStoredWidthTakesTheWidthOfItsRow) {
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Item", dsTop, 3);
  bar->GetLinks()->GetItem(2)->SetBeginGroup(true);
  bar->SetFloatLeft(150);
  bar->SetFloatTop(200);
  bar->SetFloatClientWidth(600);
  bar->SetDockingStyle(dsNone);
  Show();
  Run();
  TdxBarControl* window = WindowOf(bar);
  ASSERT_NE(window, nullptr);
  const TRect first = bar->GetLinks()->GetItem(0)->GetItemRect();
  const TRect last = bar->GetLinks()->GetItem(2)->GetItemRect();
  ASSERT_EQ(last.Top, first.Top);
  EXPECT_EQ(window->GetClientWidth(), last.Right);
  EXPECT_EQ(window->GetClientHeight(), last.Bottom);
  // The window's width is stored back into the bar.
  EXPECT_EQ(bar->GetFloatClientWidth(), last.Right);
}

}  // namespace multi_line_layout_test
