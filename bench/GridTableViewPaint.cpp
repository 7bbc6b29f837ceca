// links: components_grid components_editors components_data components_foundation platform_controls platform_windowing platform_backends platform_drawing platform_forms platform_runtime
// The grid table view on the headless desktop: a full frame of 40 rows x 8 columns on a
// 1280 x 800 grid (header, indicator, cells, vertical grid lines batched into one call,
// background), and a scroll by one row that copies the window's pixels and paints the new row,
// against a full repaint after the same scroll and against filling the surface once; and the
// grid's queue of changes when every shown cell is invalidated or given a new value under one
// lock; and the focus following the data's current record against repainting the two rows it
// leaves and enters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "components/grid/cxGrid.h"
#include "components/grid/cxGridTableViewInfo.h"
#include "platform/controls/Forms.h"
#include "platform/drawing/Gdi.h"
#include "platform/windowing/Headless.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kColumns = 8;
constexpr int kRows = 40;
constexpr Integer kRecords = 2000;

struct TTableBench {
  TTableBench() {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, kWidth, kHeight);
    Form->AfterConstruction();
    Grid = new TcxGrid(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBorderStyle(cxcbsNone);
    Grid->GetFont()->SetName("MS Sans Serif");
    Grid->GetFont()->SetHeight(-11);
    Grid->GetLookAndFeel()->SetKind(lfOffice11);
    View = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
    Grid->AddLevel()->SetGridView(View);
    View->GetOptionsView()->SetColumnAutoWidth(true);
    View->GetOptionsView()->SetGridLines(glVertical);
    View->GetOptionsView()->SetIndicator(true);
    View->GetOptionsView()->SetIndicatorWidth(15);
    View->GetOptionsView()->SetGroupByBox(false);
    View->GetOptionsView()->SetCellEndEllipsis(true);
    for (int c = 0; c < kColumns; ++c) View->CreateColumn()->SetWidth(kWidth / kColumns);
    TcxCustomDataController* dc = View->GetDataController();
    dc->BeginUpdate();
    dc->SetRecordCount(kRecords);
    for (Integer r = 0; r < kRecords; ++r)
      for (int c = 0; c < kColumns; ++c)
        dc->SetValue(r, c, Variant(c == 0 ? "Российская Федерация"_a : "Москва "_a + IntToStr(r * kColumns + c)));
    dc->EndUpdate();
    Form->Show();
    Application->ProcessMessages();
    // As high as the header and 40 whole rows.
    TcxGridTableViewInfo* viewInfo = ViewInfo();
    const Integer rowHeight = viewInfo->RowsViewInfo()->GetRowHeight();
    Grid->SetBounds(0, 0, kWidth, std::min(kHeight, viewInfo->HeaderViewInfo()->GetBounds().Height() + kRows * rowHeight));
    Application->ProcessMessages();
    HDC screen = orv::CreateScreenDC();
    Dc = CreateCompatibleDC(screen);
    Bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    DeleteDC(screen);
    Old = SelectObject(Dc, Bitmap);
    Canvas.reset(new TcxCanvas(Dc));
    Brush = CreateSolidBrush(RGB(255, 255, 255));
  }
  ~TTableBench() {
    Canvas.reset();
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
    DeleteObject(Brush);
    Form.reset();
    orv::headless::Reset();
  }
  TcxGridTableViewInfo* ViewInfo() const { return static_cast<TcxGridTableViewInfo*>(View->GetViewInfo()); }

  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TcxGrid* Grid = nullptr;
  TcxGridTableView* View = nullptr;
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  HBRUSH Brush = nullptr;
  std::unique_ptr<TcxCanvas, orv::FreeDeleter> Canvas;
};

// Baseline: the surface filled once.
void BM_TableFillSurface(benchmark::State& state) {
  TTableBench bench;
  const TRect all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    FillRect(bench.Dc, &all, bench.Brush);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TableFillSurface)->Unit(benchmark::kMicrosecond);

// One full frame of the view through its painter onto a memory surface.
void BM_TablePaintFullFrame(benchmark::State& state) {
  TTableBench bench;
  TcxCustomGridPainter* painter = bench.View->GetPainter();
  TcxGridTableViewInfo* viewInfo = bench.ViewInfo();
  for (auto _ : state) {
    painter->Paint(bench.Canvas.get(), viewInfo);
    benchmark::ClobberMemory();
  }
  state.counters["rows"] = double(viewInfo->VisibleRecordCount());
}
BENCHMARK(BM_TablePaintFullFrame)->Unit(benchmark::kMicrosecond);

// Scrolling down by one row on screen: the rows that stay are copied, the new row is painted.
void BM_TableScrollOneRow(benchmark::State& state) {
  TTableBench bench;
  TcxCustomGridTableController* controller = bench.View->GetTableController();
  Integer top = 0;
  for (auto _ : state) {
    top = top + 1 < kRecords - 2 * kRows ? top + 1 : 0;
    controller->SetTopRecordIndex(top);
    bench.View->GetSite()->Update();
  }
}
BENCHMARK(BM_TableScrollOneRow)->Unit(benchmark::kMicrosecond);

// The same scroll repainting the whole view, as without copying pixels.
void BM_TableScrollOneRowFullRepaint(benchmark::State& state) {
  TTableBench bench;
  TcxCustomGridTableController* controller = bench.View->GetTableController();
  Integer top = 0;
  for (auto _ : state) {
    top = top + 1 < kRecords - 2 * kRows ? top + 1 : 0;
    controller->SetTopRecordIndex(top);
    bench.View->GetSite()->Invalidate();
    bench.View->GetSite()->Update();
  }
}
BENCHMARK(BM_TableScrollOneRowFullRepaint)->Unit(benchmark::kMicrosecond);

// Every shown cell invalidated under one lock of the grid (as a program that changes a screenful
// of values at once does): 40 x 8 distinct record changes are queued, sorted out and run when
// the lock ends. Against the same with one change per shown row (40), and a full frame (x_frame).
void InvalidateShownRecords(TTableBench& bench, Boolean everyCell) {
  TcxCustomGridTableViewData* data = bench.View->GetTableViewData();
  const Integer top = bench.View->GetTableController()->GetTopRecordIndex();
  const Integer shown = bench.ViewInfo()->VisibleRecordCount();
  bench.Grid->BeginUpdate();
  for (Integer r = top; r < top + shown; ++r) {
    TcxCustomGridRecord* record = data->RecordAt(r);
    if (!everyCell) {
      record->Invalidate(nullptr);
      continue;
    }
    for (Integer c = 0; c < bench.View->GetColumnCount(); ++c) record->Invalidate(bench.View->GetColumn(c));
  }
  bench.Grid->EndUpdate();
  bench.View->GetSite()->Update();
}

// Every shown cell given a new value through the data controller under one lock of the grid (a
// program that rewrites a screenful of values at once): the values differ from the shown ones on
// every pass, so each cell's text is made, measured and painted anew.
void ChangeShownValues(TTableBench& bench, Integer pass) {
  TcxCustomDataController* dc = bench.View->GetDataController();
  const Integer top = bench.View->GetTableController()->GetTopRecordIndex();
  const Integer shown = bench.ViewInfo()->VisibleRecordCount();
  const AnsiString mark = pass % 2 ? "*"_a : AnsiString();
  bench.Grid->BeginUpdate();
  for (Integer r = top; r < top + shown; ++r)
    for (Integer c = 0; c < bench.View->GetColumnCount(); ++c)
      dc->SetValue(r, c, Variant((c == 0 ? "Российская Федерация"_a : "Москва "_a + IntToStr(r * kColumns + c)) + mark));
  bench.Grid->EndUpdate();
  bench.View->GetSite()->Update();
}

// Each iteration is followed (untimed) by one full frame painted through the view's painter, its
// baseline: x_frame is the iterations' time over the frames'.
template <typename TChange>
void TimeAgainstFrames(benchmark::State& state, TTableBench& bench, TChange change) {
  using TClock = std::chrono::steady_clock;
  TcxCustomGridPainter* painter = bench.View->GetPainter();
  double total = 0, frames = 0;
  for (auto _ : state) {
    auto start = TClock::now();
    change();
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    start = TClock::now();
    painter->Paint(bench.Canvas.get(), bench.ViewInfo());
    benchmark::ClobberMemory();
    frames += std::chrono::duration<double>(TClock::now() - start).count();
  }
  state.counters["x_frame"] = frames > 0 ? total / frames : 0;
}

void InvalidateUnderOneLock(benchmark::State& state, Boolean everyCell) {
  TTableBench bench;
  TimeAgainstFrames(state, bench, [&] { InvalidateShownRecords(bench, everyCell); });
  const Integer shown = bench.ViewInfo()->VisibleRecordCount();
  state.counters["changes"] = double(everyCell ? shown * bench.View->GetColumnCount() : shown);
}

void BM_TableInvalidateShownRowsUnderOneLock(benchmark::State& state) { InvalidateUnderOneLock(state, false); }
BENCHMARK(BM_TableInvalidateShownRowsUnderOneLock)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TableInvalidateShownCellsUnderOneLock(benchmark::State& state) { InvalidateUnderOneLock(state, true); }
BENCHMARK(BM_TableInvalidateShownCellsUnderOneLock)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TableChangeShownValuesUnderOneLock(benchmark::State& state) {
  TTableBench bench;
  Integer pass = 0;
  TimeAgainstFrames(state, bench, [&] { ChangeShownValues(bench, ++pass); });
  state.counters["changes"] = double(bench.ViewInfo()->VisibleRecordCount() * bench.View->GetColumnCount());
}
BENCHMARK(BM_TableChangeShownValuesUnderOneLock)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The data's current record moves to the next shown row (as a dataset's cursor does under the
// grid) and the focus follows it: the old and the new row repainted. Against invalidating and
// repainting the same two rows directly, the least the focus move can cost.
void MoveWithinScreen(TTableBench& bench, Integer& row) {
  const Integer top = bench.View->GetTableController()->GetTopRecordIndex();
  const Integer shown = bench.ViewInfo()->VisibleRecordCount();
  row = row + 1 < top + shown ? row + 1 : top;
}

void BM_TableFocusFollowsTheCurrentRecord(benchmark::State& state) {
  TTableBench bench;
  TcxCustomDataController* dc = bench.View->GetDataController();
  Integer row = 0;
  dc->ChangeFocusedRowIndex(row);
  bench.View->GetSite()->Update();
  for (auto _ : state) {
    MoveWithinScreen(bench, row);
    dc->ChangeFocusedRowIndex(row);
    bench.View->GetSite()->Update();
  }
  state.counters["top"] = double(bench.View->GetTableController()->GetTopRecordIndex());
}
BENCHMARK(BM_TableFocusFollowsTheCurrentRecord)->Unit(benchmark::kMicrosecond);

void BM_TableTwoRowsRepainted(benchmark::State& state) {
  TTableBench bench;
  TcxCustomGridTableViewData* data = bench.View->GetTableViewData();
  Integer row = 0;
  for (auto _ : state) {
    const Integer previous = row;
    MoveWithinScreen(bench, row);
    data->RecordAt(previous)->Invalidate(nullptr);
    data->RecordAt(row)->Invalidate(nullptr);
    bench.View->GetSite()->Update();
  }
}
BENCHMARK(BM_TableTwoRowsRepainted)->Unit(benchmark::kMicrosecond);

}  // namespace
