// Two dataset-bound grids over two table objects on one town file, as a user works them: a town
// deleted in one grid leaves the other once that grid's navigator refreshes its data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/dataset/Fields.h"
#include "platform/forms/Filer.h"
#include "platform/forms/Published.h"
#include "platform/windowing/Headless.h"

namespace grid_shared_file_test {

// The form the component text is read into. It declares no published fields for the grids or
// views, so the fixture looks the views up by name once the text is loaded.
class TSharedFileHost : public TForm {
  ORV_CLASS(TSharedFileHost, TForm)
 public:
  explicit TSharedFileHost(TComponent* owner) : TForm(owner) {}
};

ORV_PUBLISH(TSharedFileHost) {}

// The deleting grid over dsDeleting, the watching grid with its navigator over dsWatching.
const char* const kTwoGridsText =
    "object Host: TSharedFileHost\n"
    "  object grdDeleting: TcxGrid\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 300\n"
    "    Height = 320\n"
    "    object grdDeletingView: TcxGridDBTableView\n"
    "      DataController.DataSource = dsDeleting\n"
    "      OptionsData.Deleting = True\n"
    "      OptionsData.DeletingConfirmation = False\n"
    "      object grdDeletingViewID: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'ID'\n"
    "      end\n"
    "    end\n"
    "    object grdDeletingLevel: TcxGridLevel\n"
    "      GridView = grdDeletingView\n"
    "    end\n"
    "  end\n"
    "  object grdWatching: TcxGrid\n"
    "    Left = 310\n"
    "    Top = 0\n"
    "    Width = 300\n"
    "    Height = 320\n"
    "    object grdWatchingView: TcxGridDBTableView\n"
    "      DataController.DataSource = dsWatching\n"
    "      OptionsView.Navigator = True\n"
    "      object grdWatchingViewID: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'ID'\n"
    "      end\n"
    "      object grdWatchingViewCITY: TcxGridDBColumn\n"
    "        DataBinding.FieldName = 'CITY'\n"
    "      end\n"
    "    end\n"
    "    object grdWatchingLevel: TcxGridLevel\n"
    "      GridView = grdWatchingView\n"
    "    end\n"
    "  end\n"
    "end\n";

// Holds two table objects over one directory and a form with a grid on each. The view pointers are
// borrowed from the form's component tree, so they must not be used after Host is reset.
class GridDBSharedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orv::headless::Reset();
    Towns = std::make_unique<orv::test::TFixtureTownTable>();
    // Opens on the directory that Towns has just set up, so Towns has to be created first.
    Watching = std::make_unique<orv::test::TTownTable>(Towns->Temp.Dir, false);
    Host.reset(new TSharedFileHost(nullptr));
    Host->AfterConstruction();
    Host->SetName("Host");
    // The data sources must exist under these names before the text is read, because its
    // DataSource lines refer to them by name. The casts to TDataSet* give both pairs one type,
    // which the braced list needs.
    for (auto [name, dataSet] : {std::pair{"dsDeleting", static_cast<TDataSet*>(Towns->Town->Table)},
                                 std::pair{"dsWatching", static_cast<TDataSet*>(Watching->Table)}}) {
      auto* source = new TDataSource(Host.get());
      source->SetName(name);
      source->SetDataSet(dataSet);
    }
    orv::ReadComponentFromText(Host.get(), kTwoGridsText);
    DeletingView = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("grdDeletingView"));
    WatchingView = dynamic_cast<TcxGridDBTableView*>(Host->FindComponent("grdWatchingView"));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both views
    // without null checks.
    ASSERT_NE(DeletingView, nullptr);
    ASSERT_NE(WatchingView, nullptr);
    // Wide enough for both grids: the second starts at 310 and is 300 wide, so it ends at 610 of
    // 640.
    Host->SetBounds(0, 0, 640, 360);
    Host->Show();
    orv::headless::AdvanceTime(10);
    orv::headless::ProcessMessages();
  }
  void TearDown() override {
    // The form goes first, as its data sources point at both tables. Towns goes last, since
    // Watching works in its directory.
    Host.reset();
    Watching.reset();
    Towns.reset();
    orv::headless::Reset();
  }

  // The key goes to whatever holds the focus, so callers focus a grid site first. Messages are
  // processed before returning, so the next line can check the result.
  void Press(int key, bool shift = false, bool ctrl = false) {
    orv::headless::PressKey(key, shift, ctrl);
    orv::headless::ProcessMessages();
  }
  // A click on a button of the watching view's navigator strip.
  void ClickWatchingNavigatorButton(Integer index) {
    TcxNavigatorViewInfo* strip = WatchingView->GetTableViewInfo()->GetNavigatorViewInfo();
    ASSERT_NE(strip, nullptr);
    // The index is turned into a button, and the button into its place on the strip.
    TcxNavigatorButtonViewInfo* info = strip->FindButtonViewInfo(WatchingView->GetNavigatorButtons()->GetButton(index));
    ASSERT_NE(info, nullptr) << index;
    const TRect& b = info->Bounds;
    // Takes the middle of the button, so bounds of 20 to 40 across give x = 30, then converts from
    // site to screen coordinates for the mouse calls.
    const TPoint p = WatchingView->GetSite()->ClientToScreen(TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
    orv::headless::MouseMove(p.X, p.Y);
    orv::headless::Click(p.X, p.Y);
    orv::headless::ProcessMessages();
  }
  // The town IDs of a view's rows, top to bottom.
  static std::vector<Integer> RowIds(TcxGridDBTableView* view) {
    TcxCustomDataController* dc = view->GetDataController();
    std::vector<Integer> ids;
    // Goes by row and maps each to its record index, so the result follows display order. Item 0
    // is the ID column, declared first in both views.
    for (Integer row = 0; row < dc->GetRowCount(); ++row)
      ids.push_back(dc->GetValue(dc->GetRowInfo(row).RecordIndex, 0).AsInteger());
    return ids;
  }

  std::unique_ptr<orv::test::TFixtureTownTable> Towns;
  std::unique_ptr<orv::test::TTownTable> Watching;
  orv::test::Owned<TSharedFileHost> Host;
  TcxGridDBTableView* DeletingView = nullptr;
  TcxGridDBTableView* WatchingView = nullptr;
};

}  // namespace grid_shared_file_test

using namespace grid_shared_file_test;

TEST_F(GridDBSharedFileTest, ATownDeletedInOneGridLeavesTheOtherWhenItsNavigatorRefreshes) {
  const std::vector<Integer> all = RowIds(DeletingView);
  ASSERT_EQ(all.size(), 14u);
  ASSERT_EQ(RowIds(WatchingView), all);
  // The watching grid stands on the town that goes.
  WatchingView->GetSite()->SetFocus();
  // Two steps down from the first row reach index 2, and the check below shows that the table's
  // cursor followed the grid.
  Press(VK_DOWN);
  Press(VK_DOWN);
  ASSERT_EQ(Watching->Table->FieldByName("ID")->GetAsInteger(), all[2]);

  // The third town (Киев), deleted in the other grid.
  DeletingView->GetSite()->SetFocus();
  // This grid has its own table and cursor, still on the first row, so it needs its own two steps.
  Press(VK_DOWN);
  Press(VK_DOWN);
  // Ctrl+Delete removes the focused record at once, as the view allows deleting and has its
  // confirmation turned off.
  Press(VK_DELETE, false, true);
  std::vector<Integer> left = all;
  // Later towns move up one place, so left[2] is the former all[3].
  left.erase(left.begin() + 2);
  ASSERT_EQ(RowIds(DeletingView), left);

  ClickWatchingNavigatorButton(NBDI_REFRESH);
  TcxCustomDataController* dc = WatchingView->GetDataController();
  EXPECT_EQ(RowIds(WatchingView), left);
  // Records are counted as well as rows, so a deleted town kept as a record without a row would
  // still be noticed.
  EXPECT_EQ(dc->GetRecordCount(), Integer(left.size()));
  EXPECT_EQ(dc->GetRowCount(), Integer(left.size()));
  // The focus and the table stand on the town that took the deleted one's place.
  ASSERT_GE(dc->GetFocusedRowIndex(), 0);
  EXPECT_EQ(RowIds(WatchingView)[std::size_t(dc->GetFocusedRowIndex())], left[2]);
  EXPECT_EQ(Watching->Table->FieldByName("ID")->GetAsInteger(), left[2]);
  // Walking the watching table gives the same towns.
  EXPECT_EQ(orv::test::DataSetIds(Watching->Table), left);
}
