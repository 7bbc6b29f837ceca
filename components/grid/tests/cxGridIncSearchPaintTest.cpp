// The incremental search as the user sees it: the found cell's highlight follows the search text
// when more letters of the same match are typed, on Backspace and on Esc, and switching the
// search off ends a running search and its highlight.
#include <gtest/gtest.h>

#include <functional>

#include "components/grid/cxGridTableViewController.h"
#include "components/grid/tests/GridTableViewFixture.h"
#include "platform/windowing/Headless.h"

namespace grid_table_view_test {
namespace {

Boolean SameIncSearchPixels(const orv::TSurface& a, const orv::TSurface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

class IncSearchPaintTest : public GridTableViewTest {
 protected:
  void SetUp() override {
    GridTableViewTest::SetUp();
    AddColumn("Страна"_a, 150);
    City = AddColumn("Город"_a, 200);
    FillTowns(10);
    View->GetOptionsBehavior()->SetIncSearch(true);
    View->GetOptionsBehavior()->SetIncSearchItem(City);
    View->GetOptionsSelection()->SetCellSelect(false);
    View->GetOptionsData()->SetEditing(false);
    Layout();
    View->GetSite()->SetFocus();
    Run();
    Ctrl()->GoToFirst();
    Run();
  }
  TcxGridTableController* Ctrl() const { return static_cast<TcxGridTableController*>(View->GetController()); }
  // What the site shows now.
  orv::TSurface Shown() const { return orv::headless::CaptureWindow(View->GetSite()->GetHandle()); }
  // What the site shows after laying the view out and painting all of it again.
  orv::TSurface Repainted() {
    View->LayoutChanged();
    View->GetSite()->Invalidate();
    Run();
    return Shown();
  }

  TcxGridColumn* City = nullptr;
};

TEST_F(IncSearchPaintTest, TheHighlightFollowsTheSearchTextWhileTheFoundRecordStays) {
  orv::headless::TypeUtf8("М");
  Run();
  ASSERT_TRUE(Ctrl()->IsIncSearching());
  ASSERT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);  // Москва
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* text;  // the search text afterwards (empty: no search)
  };
  const Step steps[] = {
      {"another letter of the same match", [] { orv::headless::TypeUtf8("о"); }, "Мо"},
      {"Backspace", [] { orv::headless::PressKey(VK_BACK); }, "М"},
      {"Esc", [] { orv::headless::PressKey(VK_ESCAPE); }, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const orv::TSurface before = Shown();
    step.act();
    Run();
    EXPECT_EQ(Ctrl()->GetIncSearchingText(), orv::Utf8ToAnsi(step.text));
    EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 0);
    const orv::TSurface after = Shown();
    EXPECT_FALSE(SameIncSearchPixels(before, after)) << "the highlight changes with the text";
    EXPECT_TRUE(SameIncSearchPixels(after, Repainted())) << "nothing stale stays on screen";
  }
}

TEST_F(IncSearchPaintTest, SwitchingTheSearchOffEndsARunningSearchAndItsHighlight) {
  orv::headless::TypeUtf8("Мо");
  Run();
  ASSERT_TRUE(Ctrl()->IsIncSearching());
  View->GetOptionsBehavior()->SetIncSearch(false);
  Run();
  EXPECT_FALSE(Ctrl()->IsIncSearching());
  EXPECT_EQ(Ctrl()->GetIncSearchingText(), AnsiString());
  EXPECT_TRUE(SameIncSearchPixels(Shown(), Repainted()));
  // Switched on again, a letter starts a new search rather than continuing the old one.
  View->GetOptionsBehavior()->SetIncSearch(true);
  orv::headless::TypeUtf8("С");
  Run();
  EXPECT_EQ(Ctrl()->GetIncSearchingText(), "С"_a);
  EXPECT_EQ(Ctrl()->GetFocusedRecordIndex(), 1);  // Санкт-Петербург
}

TEST_F(IncSearchPaintTest, HidingTheSearchedColumnEndsTheSearch) {
  orv::headless::TypeUtf8("Мо");
  Run();
  ASSERT_TRUE(Ctrl()->IsIncSearching());
  ASSERT_EQ(Ctrl()->GetIncSearchingItem(), City);
  City->SetVisible(false);
  Run();
  EXPECT_FALSE(Ctrl()->IsIncSearching());
  EXPECT_EQ(Ctrl()->GetIncSearchingText(), AnsiString());
}

}  // namespace
}  // namespace grid_table_view_test
