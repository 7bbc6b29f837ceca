// links: components_grid components_editors components_data components_foundation platform_controls platform_windowing platform_backends platform_drawing platform_forms platform_runtime
// One horizontal scroll step (10 pixels, the step of the arrow keys and the scroll bar's
// arrows) of a table view of 40 rows x 16 columns on a 1280 x 800 grid, painted: the view moves
// what it shows and copies the window's pixels, painting only the strip that comes into view;
// against the same step laid out and painted whole, as a view does that may not move its
// contents (a master view with grouped columns, or every view before the move was built).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "components/grid/cxGrid.h"
#include "components/grid/cxGridTableViewController.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "platform/controls/Forms.h"
#include "platform/windowing/Headless.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kColumns = 16;
constexpr Integer kRecords = 200;

// A table view that never moves its contents on a horizontal scroll: each step lays the view
// out again and paints it whole.
class TRelayoutOnScrollTableView : public TcxGridTableView {
  ORV_CLASS(TRelayoutOnScrollTableView, TcxGridTableView)
 public:
  explicit TRelayoutOnScrollTableView(TComponent* owner) : TcxGridTableView(owner) {}
  Boolean CanOffsetHorz() override { return false; }
};

struct THorzScrollBench {
  explicit THorzScrollBench(TcxCustomGridViewClass viewClass) {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, kWidth, kHeight);
    Form->AfterConstruction();
    Grid = new TcxGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBorderStyle(cxcbsNone);
    Grid->SetBounds(0, 0, kWidth, kHeight);
    Grid->GetFont()->SetName("MS Sans Serif");
    Grid->GetFont()->SetHeight(-11);
    Grid->GetLookAndFeel()->SetKind(lfOffice11);
    View = static_cast<TcxGridTableView*>(Grid->CreateView(viewClass));
    Grid->AddLevel()->SetGridView(View);
    View->GetOptionsView()->SetGridLines(glVertical);
    View->GetOptionsView()->SetIndicator(true);
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetOptionsView()->SetCellEndEllipsis(true);
    // Twice as wide as the grid, so there is room to scroll.
    for (int c = 0; c < kColumns; ++c) View->CreateColumn()->SetWidth(2 * kWidth / kColumns);
    TcxCustomDataController* dc = View->GetDataController();
    dc->BeginUpdate();
    dc->SetRecordCount(kRecords);
    for (Integer r = 0; r < kRecords; ++r)
      for (int c = 0; c < kColumns; ++c)
        dc->SetValue(r, c, Variant(c == 0 ? "Российская Федерация"_a : "Москва "_a + IntToStr(r * kColumns + c)));
    dc->EndUpdate();
    Form->Show();
    Application->ProcessMessages();
    Controller = static_cast<TcxGridTableController*>(View->GetController());
  }
  ~THorzScrollBench() {
    Form.reset();
    orv::headless::Reset();
  }
  // One step right, or back to the left end from the right one.
  void Step() {
    if (!Controller->CanScrollData(dirRight))
      Controller->SetLeftPos(0);
    else
      Controller->ScrollData(dirRight);
    View->GetSite()->Update();
  }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TcxGrid* Grid = nullptr;
  TcxGridTableView* View = nullptr;
  TcxGridTableController* Controller = nullptr;
};

void BM_GridHorzScrollStepMovingContents(benchmark::State& state) {
  THorzScrollBench bench(TcxGridTableView::StaticClass());
  for (auto _ : state) bench.Step();
  state.counters["rows"] = double(static_cast<TcxGridTableViewInfo*>(bench.View->GetViewInfo())->VisibleRecordCount());
}
BENCHMARK(BM_GridHorzScrollStepMovingContents)->Unit(benchmark::kMicrosecond);

// Baseline: the same step laid out and painted whole.
void BM_GridHorzScrollStepRelayout(benchmark::State& state) {
  THorzScrollBench bench(TRelayoutOnScrollTableView::StaticClass());
  for (auto _ : state) bench.Step();
  state.counters["rows"] = double(static_cast<TcxGridTableViewInfo*>(bench.View->GetViewInfo())->VisibleRecordCount());
}
BENCHMARK(BM_GridHorzScrollStepRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace
