// links: platform_controls
// Laying out one long hard line in a multi-line edit that wraps it: the text set into a shown
// memo 185 px wide and its line count asked (every shown line found), for lines of words and for
// one word with no blank in it, at growing lengths. The time should grow with the text's length,
// not with its square.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/UserControls.h"
#include "platform/runtime/AnsiString.h"
#include "platform/windowing/Headless.h"
#include "platform/windowing/User.h"

namespace {

struct TMemoFixture {
  TMemoFixture() {
    orv::headless::Reset();
    Form.reset(new TForm(nullptr));
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 240, 200);
    Memo = new TMemo(Form.get());
    Memo->SetParent(Form.get());
    Memo->SetBounds(8, 8, 185, 89);
    Memo->SetWordWrap(true);
    Form->AfterConstruction();
    Form->Show();
    Application->ProcessMessages();
  }
  ~TMemoFixture() {
    Form.reset();
    orv::headless::Reset();
  }
  std::unique_ptr<TForm, orv::FreeDeleter> Form;
  TMemo* Memo = nullptr;
};

AnsiString LongLine(std::size_t length, bool words) {
  AnsiString text;
  static const AnsiString word = "Новосибирск "_a;
  while (text.size() < length) text += words ? word : AnsiString("x");
  text.resize(length);
  return text;
}

void WrapLongLine(benchmark::State& state, bool words) {
  TMemoFixture f;
  const AnsiString text = LongLine(std::size_t(state.range(0)), words);
  const HWND h = f.Memo->GetHandle();
  for (auto _ : state) {
    f.Memo->SetText(text);
    benchmark::DoNotOptimize(SendMessage(h, EM_GETLINECOUNT, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WrapLineOfWords(benchmark::State& state) { WrapLongLine(state, true); }
void BM_WrapOneLongWord(benchmark::State& state) { WrapLongLine(state, false); }
BENCHMARK(BM_WrapLineOfWords)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapOneLongWord)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(70000)->Unit(benchmark::kMillisecond);

}  // namespace
