// The grid's update lock holds back the grid's own changes, not what its dataset-bound views'
// controllers hold: a search that sets the table's filter under the lock is counted at once.
#include <gtest/gtest.h>

#include <vector>

#include "components/data/tests/DBDataFixture.h"
#include "components/grid/cxGrid.h"
#include "components/grid/cxGridDBTableView.h"
#include "components/grid/cxGridLevel.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"

namespace {

class GridDataSetRefreshTest : public orv::test::HeadlessFormTest {
 protected:
  GridDataSetRefreshTest() : HeadlessFormTest({0, 0, 500, 300}) {}

  void SetUp() override {
    HeadlessFormTest::SetUp();
    Town = std::make_unique<orv::test::TFixtureTownTable>();
    Grid = new TcxGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 500, 300);
    View = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
    Grid->AddLevel()->SetGridView(View);
    View->BeginUpdate();
    for (const char* field : {"ID", "COUNTRY", "CITY", "LON", "LAT"}) View->CreateColumn()->GetDataBinding()->SetFieldName(field);
    View->EndUpdate();
    View->GetDataController()->SetDataSource(Town->Town->Source);
  }
  void TearDown() override {
    Grid->Free();
    Town.reset();
    HeadlessFormTest::TearDown();
  }

  Integer RecordCount() { return View->GetDataController()->GetRecordCount(); }
  Integer FilteredCount() {
    Integer n = 0;
    TDsDbfTable* table = Town->Town->Table;
    for (table->First(); !table->GetEOF(); table->Next()) ++n;
    return n;
  }

  std::unique_ptr<orv::test::TFixtureTownTable> Town;
  TcxGrid* Grid = nullptr;
  TcxGridDBTableView* View = nullptr;
};

// The coordinate box east 30, north 50 of the fixture towns: two towns.
const std::vector<AnsiString>& BoxPieces() {
  static const std::vector<AnsiString> pieces = {"(lon >= 25) and (lon <= 35) and", "(lat >= 45", ") and (lat <= 55)"};
  return pieces;
}

TEST_F(GridDataSetRefreshTest, ACountReadUnderTheGridsLockIsTheCountOfTheNewFilter) {
  TDsDbfTable* table = Town->Town->Table;
  const Integer all = RecordCount();
  ASSERT_GT(all, 2);
  for (int round = 0; round < 2; ++round) {
    Grid->BeginUpdate();
    Grid->BeginUpdate();
    View->BeginUpdate();  // a view's lock inside the grid's
    orv::test::Search(table, BoxPieces());
    View->EndUpdate();
    Grid->EndUpdate();
    EXPECT_EQ(RecordCount(), 2) << "still locked";
    EXPECT_EQ(RecordCount(), FilteredCount());
    Grid->EndUpdate();
    EXPECT_EQ(RecordCount(), 2);

    // Back to every town, the lock given up by CancelUpdate.
    Grid->BeginUpdate();
    orv::test::Search(table, {});
    EXPECT_EQ(RecordCount(), all) << "still locked";
    Grid->CancelUpdate();
    EXPECT_EQ(RecordCount(), all);
  }
}

// A view made while the grid is locked loads at once too, and the unlock leaves it alone.
TEST_F(GridDataSetRefreshTest, AViewMadeUnderTheLockLoadsAtOnce) {
  Grid->BeginUpdate();
  auto* late = static_cast<TcxGridDBTableView*>(Grid->CreateView(TcxGridDBTableView::StaticClass()));
  Grid->AddLevel()->SetGridView(late);
  late->CreateColumn()->GetDataBinding()->SetFieldName("CITY");
  late->GetDataController()->SetDataSource(Town->Town->Source);
  EXPECT_EQ(late->GetDataController()->GetRecordCount(), RecordCount());
  orv::test::Search(Town->Town->Table, BoxPieces());
  EXPECT_EQ(late->GetDataController()->GetRecordCount(), 2);
  Grid->EndUpdate();
  EXPECT_EQ(late->GetDataController()->GetRecordCount(), 2);
  EXPECT_EQ(RecordCount(), 2);
  late->Free();
}

}  // namespace
