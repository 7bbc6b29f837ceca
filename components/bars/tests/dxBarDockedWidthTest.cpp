// The size a toolbar asks for at the top or bottom of its form: a bar across the whole row is as
// wide as its dock site, any other only as wide as its links.

#include <gtest/gtest.h>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace docked_width_test {

class DockedWidthTest : public BarFormTest {
 protected:
  DockedWidthTest() : BarFormTest({100, 100, 900, 400}) {}
};

struct TWidthCase {
  const char* Name;
  TdxBarDockingStyle Style;
  bool WholeRow;
  bool MultiLine;
};

TEST_F(DockedWidthTest, OnlyAWholeRowBarTakesTheWidthOfItsDockSite) {
  const TWidthCase cases[] = {
      {"top, own width", dsTop, false, false},
      {"bottom, own width", dsBottom, false, false},
      {"top, multi-line, own width", dsTop, false, true},
      {"top, whole row", dsTop, true, false},
      {"bottom, whole row", dsBottom, true, false},
  };
  for (const TWidthCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), c.Name, c.Style, 3);
    bar->SetWholeRow(c.WholeRow);
    bar->SetMultiLine(c.MultiLine);
    auto* window = dynamic_cast<TdxBarControl*>(bar->GetControl());
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->GetParent());
    TRect borders;
    Manager->GetPainter()->CalcBarBorders(bar, c.Style, borders, window->IsSizeGripShown());
    const Integer horz = borders.Left + borders.Right;
    const Integer site = window->GetParent()->GetClientWidth();
    const Integer own = window->CalcWidthForStyle(c.Style) + horz;
    // Three links leave most of the form's width empty.
    ASSERT_LT(own, site);
    TSize size;
    window->CalcBarControlSize(c.Style, size);
    // Rows of a multi-line bar keep no room for the mark; its links go into the mark's popup.
    EXPECT_EQ(size.cx, c.WholeRow ? site : own - (c.MultiLine ? window->GetMarkAreaSize() : 0));
    EXPECT_GT(size.cy, borders.Top + borders.Bottom);
    bar->SetVisible(false);
  }
}

}  // namespace docked_width_test
