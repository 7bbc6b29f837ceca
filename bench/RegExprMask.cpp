// links: components_editors
// Typing into a regular-expression mask with the letter case ignored: each iteration restarts the
// expression and types a short text, one step a character. A typed letter is handed on from state
// to state through every way the junctions of the groups make, and its shown case is the last
// symbol's that takes it; repeated groups of groups that may match nothing make those ways
// exponentially many. The time should grow with the size of the mask, not with the number of ways.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "components/editors/cxRegExpr.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/Streams.h"

namespace {

using TRegExprPtr = std::unique_ptr<TcxRegExpr, orv::FreeDeleter>;

TRegExprPtr CompileMask(const std::string& mask) {
  TRegExprPtr expression(new TcxRegExpr);
  expression->SetCaseInsensitive(true);
  TStringStream stream{AnsiString(mask)};
  expression->Compile(&stream);
  return expression;
}

void TypeInto(benchmark::State& state, const std::string& mask, const std::string& text) {
  orv::TLocaleScope locale(orv::TLocaleProfile::Russian);
  TRegExprPtr expression = CompileMask(mask);
  for (auto _ : state) {
    expression->Restart();
    for (char c : text) {
      char ch = c;
      benchmark::DoNotOptimize(expression->Step(ch));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// (((a?)|(B?))((a?)|(B?))...){0,} with as many groups of two alternatives as the argument.
void BM_TypeIntoRepeatedEmptyGroups(benchmark::State& state) {
  std::string mask = "(";
  for (std::int64_t k = 0; k < state.range(0); ++k) mask += "((a?)|(B?))";
  mask += "){0,}";
  TypeInto(state, mask, "abABab");
}
BENCHMARK(BM_TypeIntoRepeatedEmptyGroups)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_TypeIntoNestedRepeats(benchmark::State& state) {
  TypeInto(state, "((((B?|x){2,}|[A-Z]){2,}){0,})b", "bxbxb");
}
BENCHMARK(BM_TypeIntoNestedRepeats)->Unit(benchmark::kMicrosecond);

void BM_TypeIntoTownNames(benchmark::State& state) {
  TypeInto(state, "[A-Z][a-z]+(' '[A-Z][a-z]+)*", "Nizhny Novgorod");
}
BENCHMARK(BM_TypeIntoTownNames)->Unit(benchmark::kMicrosecond);

void BM_TypeIntoPhoneNumber(benchmark::State& state) {
  TypeInto(state, "(\\+7' ')?\\(\\d\\d\\d\\)' '\\d\\d\\d-\\d\\d-\\d\\d", "+7 (495) 123-45-67");
}
BENCHMARK(BM_TypeIntoPhoneNumber)->Unit(benchmark::kMicrosecond);

}  // namespace
