// The mark of a toolbar whose buttons do not fit takes its room from the row: the buttons shown
// end before it, so none lies under the mark where a press opens the mark's popup instead.

#include <gtest/gtest.h>

#include <algorithm>

#include "components/bars/dxBar.h"
#include "components/bars/tests/BarManagerFixture.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Headless.h"

namespace {

class ToolbarMarkLayoutTest : public BarFormTest {
 protected:
  ToolbarMarkLayoutTest() : BarFormTest({100, 100, 400, 260}) {}
  static TdxBarControl* WindowOf(TdxBar* bar) { return dynamic_cast<TdxBarControl*>(bar->GetControl()); }
  TClickLog Log;
};

}  // namespace

// A bar that takes its whole row, narrowed until its buttons do not fit: the mark comes and the
// last button shown ends before it, in each look, at every width.
TEST_F(ToolbarMarkLayoutTest, ATruncatedWholeRowToolbarsLastShownButtonEndsBeforeTheMark) {
  for (const TdxBarManagerStyle style : {bmsStandard, bmsOffice11}) {
    Manager->SetStyle(style);
    TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Button", dsTop, 12, TNotifyEvent(&Log, &TClickLog::Click));
    bar->SetAllowQuickCustomizing(false);
    bar->SetWholeRow(true);
    Show();
    for (Integer width = 200; width < 320; width += 3) {
      Form->SetWidth(width);
      Run();
      TdxBarControl* window = WindowOf(bar);
      ASSERT_NE(window, nullptr);
      if (!window->IsTruncated()) continue;
      const TRect mark = window->GetMarkRect();
      Integer lastRight = 0;
      for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i) {
        TdxBarItemLink* link = bar->GetLinks()->GetItem(i);
        if (link->GetControl() && link->GetItemRect().Right > link->GetItemRect().Left)
          lastRight = std::max(lastRight, link->GetItemRect().Right);
      }
      EXPECT_LE(lastRight, mark.Left) << "style " << Integer(style) << " form width " << width << " client "
                                      << window->GetClientWidth() << " mark " << mark.Left << ".." << mark.Right;
    }
    bar->Free();
    Run();
  }
}


// The same along a column: a bar at the form's left edge taking its whole column.
TEST_F(ToolbarMarkLayoutTest, ATruncatedWholeRowLeftToolbarsLastShownButtonEndsAboveTheMark) {
  Manager->SetStyle(bmsStandard);
  TdxBar* bar = AddTestToolbar(Manager, Form.get(), "Button", dsLeft, 12, TNotifyEvent(&Log, &TClickLog::Click));
  bar->SetWholeRow(true);
  Show();
  Integer failures = 0;
  for (Integer height = 100; height < 260 && failures < 3; height += 3) {
    Form->SetHeight(height);
    Run();
    TdxBarControl* window = WindowOf(bar);
    ASSERT_NE(window, nullptr);
    if (!window->IsTruncated()) continue;
    const TRect mark = window->GetMarkRect();
    Integer lastBottom = 0;
    for (Integer i = 0; i < bar->GetLinks()->GetCount(); ++i) {
      TdxBarItemLink* link = bar->GetLinks()->GetItem(i);
      if (link->GetControl() && link->GetItemRect().Bottom > link->GetItemRect().Top)
        lastBottom = std::max(lastBottom, link->GetItemRect().Bottom);
    }
    EXPECT_LE(lastBottom, mark.Top) << "form height " << height << " client " << window->GetClientHeight();
    if (lastBottom > mark.Top) ++failures;
  }
}
