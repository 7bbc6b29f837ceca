// links: memdata dbf tools
// Copying a town table into the in-memory dataset and sorting it by country and then by town
// (the two passes of the pick lists), for 100 000 and 1 000 000 synthetic towns, against sorting
// the same country and town texts in a plain vector with the same collation in the same run.
//
//   BM_CopyAndSortTwice   table -> memory dataset, sorted by COUNTRY, then by CITY
//   BM_Copy               the copy alone
//   BM_SortTwice          the two sorts alone, on a loaded dataset
//   BM_FillPickLists      the program's pick lists (copy, two sorts, two walks into string lists,
//                         the copy discarded) against reading the table's file with read() in
//                         128 KiB chunks, measured right after each iteration (x_read)
//   BM_PlainSortTwice     baseline: (country, city) pairs in a std::vector, stable-sorted by
//                         collation sort keys made once per pass (the fastest plain way)
//
// The reported complexity fits time to N log N over the two sizes. Read BM_SortTwice against
// BM_PlainSortTwice for the cost of sorting records instead of bare texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "dbf/DsDatabase.h"
#include "dbf/DsDbfTable.h"
#include "memdata/PickLists.h"
#include "memdata/RxMemDS.h"
#include "platform/runtime/Collation.h"
#include "tools/SyntheticTownTable.h"

namespace {

constexpr std::uint64_t kSeed = 7;

// A folder of synthetic town tables, one per size, written on first use and removed at exit.
struct TableFolder {
  TableFolder() : Path(std::filesystem::temp_directory_path() / ("orv-memdata-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(Path);
  }
  ~TableFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  std::string TableFor(std::size_t count) {
    const std::string name = "TOWNS" + std::to_string(count) + ".DBF";
    if (!std::filesystem::exists(Path / name)) orv::WriteSyntheticTownTable((Path / name).string(), count, kSeed);
    return name;
  }
  std::filesystem::path Path;
};

TableFolder& Folder() {
  static TableFolder folder;
  return folder;
}

// The table component over a synthetic table of `count` towns, as the program sets it up.
struct Components {
  explicit Components(std::size_t count) : Owner(new TComponent(nullptr)) {
    const std::string table = Folder().TableFor(count);
    Database = new TDsDatabase(Owner.get());
    Database->SetDatabaseName(Folder().Path.string());
    Table = new TDsDbfTable(Owner.get());
    Table->SetCodePage(dBASE_RUS_cp866);
    Table->SetDatabase(Database);
    Table->SetReadOnly(true);
    Table->SetTableName(table);
    Database->SetConnected(true);
    Memory = new TRxMemoryData(Owner.get());
  }
  std::unique_ptr<TComponent, orv::FreeDeleter> Owner;
  TDsDatabase* Database;
  TDsDbfTable* Table;
  TRxMemoryData* Memory;
};

void SortTwice(TRxMemoryData* memory) {
  memory->SortByFields("COUNTRY", true, false);
  memory->SortByFields("CITY", true, false);
}

void BM_CopyAndSortTwice(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Components c(count);
  for (auto _ : state) {
    c.Memory->Close();
    c.Table->Open();
    c.Memory->LoadRecordsFrom(c.Table);
    c.Table->Close();
    SortTwice(c.Memory);
    benchmark::DoNotOptimize(c.Memory->GetRecordCount());
  }
  state.SetComplexityN(static_cast<std::int64_t>(count));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_CopyAndSortTwice)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void BM_Copy(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Components c(count);
  for (auto _ : state) {
    c.Memory->Close();
    c.Table->Open();
    c.Memory->LoadRecordsFrom(c.Table);
    c.Table->Close();
    benchmark::DoNotOptimize(c.Memory->GetRecordCount());
  }
  state.SetComplexityN(static_cast<std::int64_t>(count));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_Copy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SortTwice(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Components c(count);
  c.Memory->LoadRecordsFrom(c.Table);
  for (auto _ : state) {
    // Each pass starts from the other pass's order, as in the program.
    SortTwice(c.Memory);
    benchmark::DoNotOptimize(c.Memory->GetRecordCount());
  }
  state.SetComplexityN(static_cast<std::int64_t>(count));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_SortTwice)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

struct Pair {
  AnsiString Country;
  AnsiString City;
};

// The same towns as the synthetic table of that size (same generator, same seed).
const std::vector<Pair>& PlainPairs(std::size_t count) {
  static std::map<std::size_t, std::vector<Pair>> cache;
  std::vector<Pair>& pairs = cache[count];
  if (pairs.empty()) {
    orv::SyntheticTownGenerator generator(kSeed);
    pairs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      orv::TownRecord town = generator.Next();
      pairs.push_back({std::move(town.Country), std::move(town.City)});
    }
  }
  return pairs;
}

template <class KeyOf>
void StableSortByKey(std::vector<Pair>& pairs, KeyOf keyOf) {
  std::vector<std::pair<std::string, std::uint32_t>> keyed;
  keyed.reserve(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i)
    keyed.emplace_back(orv::AnsiSortKey(keyOf(pairs[i]), NORM_IGNORECASE), static_cast<std::uint32_t>(i));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Pair> sorted;
  sorted.reserve(pairs.size());
  for (const auto& k : keyed) sorted.push_back(std::move(pairs[k.second]));
  pairs.swap(sorted);
}

void BM_PlainSortTwice(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Pair> pairs = PlainPairs(count);
  for (auto _ : state) {
    StableSortByKey(pairs, [](const Pair& p) -> const AnsiString& { return p.Country; });
    StableSortByKey(pairs, [](const Pair& p) -> const AnsiString& { return p.City; });
    benchmark::DoNotOptimize(pairs.data());
  }
  state.SetComplexityN(static_cast<std::int64_t>(count));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_PlainSortTwice)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

// One sort by the town's name (case-sensitive, as a name sort of the dataset runs) on a loaded
// dataset that stands in table order (restored by a sort on ID, untimed), against std::sort of the
// same names' bytes in table order, measured right after each iteration: x_bytes is the sum of the
// sorts' times over the sum of the byte-wise sorts'.
void BM_SortCity(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto count = static_cast<std::size_t>(state.range(0));
  Components c(count);
  c.Memory->LoadRecordsFrom(c.Table);
  std::vector<AnsiString> names;
  names.reserve(count);
  for (const Pair& p : PlainPairs(count)) names.push_back(p.City);
  double own = 0, bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    c.Memory->SortByFields("ID", false, false);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    c.Memory->SortByFields("CITY", false, false);
    own += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    std::vector<AnsiString> copy = names;
    const auto b0 = Clock::now();
    std::sort(copy.begin(), copy.end());
    bytes += std::chrono::duration<double>(Clock::now() - b0).count();
    benchmark::DoNotOptimize(copy.data());
    state.ResumeTiming();
  }
  state.counters["x_bytes"] = own / bytes;
}
BENCHMARK(BM_SortCity)->Arg(100000)->Unit(benchmark::kMillisecond);

// The pick lists' walk of the dataset sorted by town (First, then Next to the end, reading each
// town's text), against reading the same names from a vector in the same order, measured right
// after each iteration: x_plain is the sum of the walks' times over the sum of the plain reads'.
void BM_WalkSortedCity(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto count = static_cast<std::size_t>(state.range(0));
  Components c(count);
  c.Memory->LoadRecordsFrom(c.Table);
  c.Memory->SetActive(true);
  c.Memory->SortByFields("CITY", true, false);
  TField* city = c.Memory->FieldByName("CITY");
  std::vector<AnsiString> names;
  names.reserve(count);
  for (c.Memory->First(); !c.Memory->GetEOF(); c.Memory->Next()) names.push_back(city->GetAsString());
  double own = 0, plain = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (c.Memory->First(); !c.Memory->GetEOF(); c.Memory->Next()) bytes += city->GetAsString().size();
    own += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    const auto b0 = Clock::now();
    for (const AnsiString& name : names) {
      AnsiString copy = name;
      bytes += copy.size();
      benchmark::DoNotOptimize(copy.data());
    }
    plain += std::chrono::duration<double>(Clock::now() - b0).count();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["x_plain"] = plain > 0 ? own / plain : 0;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_WalkSortedCity)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reads the whole file with read() in 128 KiB chunks; the bytes read.
std::size_t ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  std::vector<char> chunk(128 << 10);
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  close(fd);
  return total;
}

void BM_FillPickLists(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto count = static_cast<std::size_t>(state.range(0));
  Components c(count);
  const std::string file = (Folder().Path / Folder().TableFor(count)).string();
  double own = 0, read = 0;
  for (auto _ : state) {
    TStringList countries, cities;
    const auto t0 = Clock::now();
    orv::FillCountryCityLists(c.Table, c.Memory, countries, cities);
    own += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    benchmark::DoNotOptimize(cities.GetCount());
    const auto r0 = Clock::now();
    benchmark::DoNotOptimize(ReadWholeFile(file));
    read += std::chrono::duration<double>(Clock::now() - r0).count();
    state.ResumeTiming();
  }
  state.counters["x_read"] = read > 0 ? own / read : 0;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_FillPickLists)->Arg(1000000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
