// links: app components_data dbf tools
// The search road as a program meets it right after it starts: every iteration runs in a process
// of its own (this executable started again), which opens the town table and does one piece of
// work once. Nothing a walk, a load or a search builds on its way (blocks, mappings, memory) is
// warm from an earlier iteration, so the first touch of each is counted; the page cache is.
//
//   BM_FreshRawRead        baseline: the table file read with 128 KiB reads
//   BM_FreshWalkCity       the table opened, (city = 'На*') set, one walk First to EOF with Next
//   BM_FreshWalkBox        the same under the coordinate box of the program's first search
//   BM_FreshWalkNone       the same under (city = 'Ан*'), which no synthetic name matches
//   BM_FreshBindController the grid's dataset-bound controller bound to the open table: its first
//                          load
//   BM_FreshDataModule     the program's data module started on the table, both pick lists
//                          filled: the program's start without its window
//   BM_FreshSearchCountry  after the data module's start and the controller's first load (not
//                          timed), the name search for the country with the most towns
//   BM_FreshSearchBox      the same, the program's first coordinate search
//   BM_FreshSearchNone     the same, a name search for a country no town has
//
// Each reports records (what the work found), reads (the read calls of its timed part) and
// rss_mb (the process's peak resident memory when the work was done).
//
// The table: $ORV_TABLE when set (scripts/bench-compare gives both sides the same one), else a
// synthetic table of 1M towns (seed 1) made for the run. scripts/bench-compare builds this file
// for the base commit as well, so it uses only calls that older versions of the library have.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/TownSearch.h"
#include "app/UDM.h"
#include "components/data/cxDBData.h"
#include "dbf/DsCP.h"
#include "dbf/DsDatabase.h"
#include "dbf/DsDbfTable.h"
#include "platform/controls/Forms.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Fields.h"
#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Strings.h"
#include "tools/SyntheticTownTable.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The read calls (read, pread, readv) the process has made so far; -1 where the system does not
// say.
long ReadCallsSoFar() {
  const int fd = open("/proc/self/io", O_RDONLY);
  if (fd < 0) return -1;
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  text[n] = 0;
  const char* field = std::strstr(text, "syscr:");
  return field ? std::atol(field + 6) : -1;
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// ---- the child: one piece of work in a fresh process ----

const char* const kColumnFields[] = {"COUNTRY", "CITY", "G_DOLG", "G_SHIR", "E_DOLG",
                                     "E_SHIR",  "LON",  "LAT",    "ECLLON", "ECLLAT"};

class TFreshColumn : public TObject {
  ORV_CLASS(TFreshColumn, TObject)
 public:
  TFreshColumn() = default;
};

// The grid view's data controller: one item per column, the view's options. Its members are
// written without `override`: the base commit's library may lack a hook this file answers
// (KeepsAfterReadRecord: the grid's own controller keeps the quick loads, and so does this one).
class TFreshController : public TcxDBDataController {
  ORV_CLASS(TFreshController, TcxDBDataController)
 public:
  TFreshController() : TcxDBDataController(nullptr) {
    BeginUpdate();
    for (const char* name : kColumnFields) {
      FItems.push_back(new TFreshColumn);
      AddItem(FItems.back());
      ChangeItemFieldName(Integer(FItems.size()) - 1, name);
    }
    SetOptions(GetOptions() + TcxDataControllerOptions{dcoAnsiSort, dcoAssignGroupingValues,
                                                       dcoAssignMasterDetailKeys, dcoSaveExpanding});
    EndUpdate();
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsuggest-override"
  TObject* GetItem(Integer index) { return FItems.at(std::size_t(index)); }
  Boolean KeepsAfterReadRecord() { return true; }
  void BeforeDestruction() {
    inherited::BeforeDestruction();
    for (TObject* item : FItems) item->Free();
  }
#pragma GCC diagnostic pop

 private:
  std::vector<TObject*> FItems;
};

// The data module started on the table's folder instead of the one beside the program.
class TFreshDM : public TDM {
  ORV_CLASS(TFreshDM, TDM)
 public:
  explicit TFreshDM(TComponent* owner) : TDM(owner) {}
  static AnsiString& Folder() {
    static AnsiString folder;
    return folder;
  }

 protected:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsuggest-override"
  AnsiString DataFolder() const { return Folder(); }
#pragma GCC diagnostic pop
};

struct TFreshTable {
  explicit TFreshTable(const AnsiString& folder) : Owner(new TComponent(nullptr)) {
    auto* database = new TDsDatabase(Owner.get());
    database->SetDatabaseName(folder);
    Table = new TDsDbfTable(Owner.get());
    Table->SetDatabase(database);
    Table->SetCodePage(dBASE_RUS_cp866);
    Table->SetTableName("ORVANE.DBF");
    Table->Open();
  }
  std::unique_ptr<TComponent, orv::FreeDeleter> Owner;
  TDsDbfTable* Table = nullptr;
};

Integer Walk(TDataSet* table) {
  Integer n = 0;
  for (table->First(); !table->GetEOF(); table->Next()) ++n;
  return n;
}

std::vector<AnsiString> Pieces(const char* text) {
  std::vector<AnsiString> pieces;
  if (text && *text) pieces.push_back(AnsiString(text));
  return pieces;
}

// What the child measured, written to its standard output: milliseconds, read calls, records,
// peak resident KiB.
[[noreturn]] void RunChild(const char* work) {
  const AnsiString folder = orv::Utf8ToAnsi(std::string(std::getenv("ORV_FRESH_FOLDER")) + "/");
  const char* filter = std::getenv("ORV_FRESH_FILTER");
  const std::string w = work;
  double ms = 0;
  long reads = 0;
  Integer records = 0;
  Clock::time_point start;
  long readsAtStart = 0;
  auto begin = [&] {
    readsAtStart = ReadCallsSoFar();
    start = Clock::now();
  };
  auto end = [&] {
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    reads = ReadCallsSoFar() - readsAtStart - 1;
  };
  if (w == "raw") {
    std::vector<char> block(128 << 10);
    begin();
    const std::string path = std::string(std::getenv("ORV_FRESH_FOLDER")) + "/ORVANE.DBF";
    const int fd = open(path.c_str(), O_RDONLY);
    long bytes = 0;
    for (ssize_t n; fd >= 0 && (n = read(fd, block.data(), block.size())) > 0;) bytes += n;
    if (fd >= 0) close(fd);
    end();
    records = Integer(bytes / 1024);
  } else if (w == "walk") {
    begin();
    TFreshTable town(folder);
    town.Table->SetFilter(AnsiString(filter));
    town.Table->SetFiltered(true);
    records = Walk(town.Table);
    end();
  } else if (w == "bind") {
    TFreshTable town(folder);
    auto* source = new TDataSource(town.Owner.get());
    source->SetDataSet(town.Table);
    std::unique_ptr<TFreshController, orv::FreeDeleter> controller(new TFreshController);
    begin();
    controller->SetDataSource(source);
    records = controller->GetRecordCount();
    end();
  } else if (w == "datamodule") {
    TFreshDM::Folder() = folder;
    TStringList countries, cities;
    begin();
    Application->CreateForm(TFreshDM::StaticClass(), [](TComponent* c) { DM = static_cast<TDM*>(c); });
    orv::FillTownPickLists(DM, countries, cities);
    end();
    records = countries.GetCount() + cities.GetCount();
  } else if (w == "search") {
    TFreshDM::Folder() = folder;
    Application->CreateForm(TFreshDM::StaticClass(), [](TComponent* c) { DM = static_cast<TDM*>(c); });
    auto* source = new TDataSource(DM);
    source->SetDataSet(DM->tblOrvane);
    std::unique_ptr<TFreshController, orv::FreeDeleter> controller(new TFreshController);
    controller->SetDataSource(source);
    begin();
    orv::ApplyTownFilter(DM->tblOrvane, Pieces(filter));
    records = controller->GetRecordCount();
    end();
  }
  std::printf("%.6f %ld %d %ld\n", ms, reads, int(records), PeakResidentKiB());
  std::fflush(stdout);
  std::_Exit(0);
}


// ---- the parent ----

// The table's folder: ORVANE.DBF in it, a link to $ORV_TABLE or a synthetic table made now.
struct TFreshFolder {
  fs::path Dir;
  TFreshFolder() {
    char pattern[] = "/tmp/bench-fresh-XXXXXX";
    if (!mkdtemp(pattern)) return;
    Dir = pattern;
    const fs::path table = Dir / "ORVANE.DBF";
    if (const char* given = std::getenv("ORV_TABLE")) {
      std::error_code error;
      fs::create_symlink(fs::absolute(given), table, error);
    } else {
      orv::WriteSyntheticTownTable(table.string(), 1000000, 1);
      WaitUntilSettled(table.string());
    }
  }
  // A table written a moment ago has a stamp that cannot yet prove it unchanged (the library
  // takes a stamp as settled two seconds after the file's last change); the program's table was
  // written long before it starts.
  static void WaitUntilSettled(const std::string& path) {
    struct stat st {};
    while (stat(path.c_str(), &st) == 0 && std::max(st.st_mtime, st.st_ctime) + 3 > time(nullptr))
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~TFreshFolder() {
    std::error_code error;
    if (!Dir.empty()) fs::remove_all(Dir, error);
  }
  AnsiString Folder() const { return orv::Utf8ToAnsi(Dir.string()); }
};

const TFreshFolder& Folder() {
  static TFreshFolder folder;
  return folder;
}

// The filters, worked out once from the table.
struct TFilters {
  AnsiString Box, Country;
};

const TFilters& Filters() {
  static const TFilters filters = [] {
    TFilters f;
    TFreshTable town(Folder().Folder());
    // The coordinate search around the first town, 5 degrees each way.
    town.Table->First();
    const double lon = town.Table->FieldByName("LON")->GetAsFloat();
    const double lat = town.Table->FieldByName("LAT")->GetAsFloat();
    orv::TCoordinateSearch search;
    const bool west = lon > 180;
    search.Longitude = IntToStr(Int64(std::lround(west ? 360 - lon : lon)));
    search.LongitudeSign = west ? "З"_a : "В"_a;
    search.Latitude = IntToStr(Int64(std::lround(std::fabs(lat))));
    search.LatitudeSign = lat < 0 ? "Ю"_a : "С"_a;
    search.LongitudeTolerance = "5"_a;
    search.LatitudeTolerance = "5"_a;
    for (const AnsiString& piece : orv::CoordinateFilterPieces(search)) f.Box += piece;
    // The country with the most towns.
    std::map<AnsiString, Integer> towns;
    TField* country = town.Table->FieldByName("COUNTRY");
    for (town.Table->First(); !town.Table->GetEOF(); town.Table->Next()) ++towns[country->GetAsString()];
    AnsiString most;
    for (const auto& [name, n] : towns)
      if (most.empty() || n > towns[most]) most = name;
    for (const AnsiString& piece : orv::NameFilterPieces(1, most, 0, "*"_a)) f.Country += piece;
    return f;
  }();
  return filters;
}

struct TChildResult {
  bool Ok = false;
  double Ms = 0;
  long Reads = 0;
  long Records = 0;
  long PeakKiB = 0;
};

// Runs this executable again for one piece of work; what it measured.
TChildResult RunFresh(const std::string& work, const AnsiString& filter) {
  TChildResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back("ORV_FRESH_WORK=" + work);
  env.push_back("ORV_FRESH_FOLDER=" + Folder().Dir.string());
  env.push_back("ORV_FRESH_FILTER=" + filter);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), nullptr};
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(out[0]);
  int status = 0;
  if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
  result.Ok = std::sscanf(text.c_str(), "%lf %ld %ld %ld", &result.Ms, &result.Reads, &result.Records,
                          &result.PeakKiB) == 4;
  return result;
}

// `filter` in the system's text (Windows-1251), as the child hands it to the table.
void Fresh(benchmark::State& state, const std::string& work, const AnsiString& filter) {
  double reads = 0, records = 0, peak = 0;
  for (auto _ : state) {
    const TChildResult r = RunFresh(work, filter);
    if (!r.Ok) {
      state.SkipWithError("the child process failed");
      return;
    }
    state.SetIterationTime(r.Ms / 1e3);
    reads += double(r.Reads);
    records = double(r.Records);
    peak = std::max(peak, double(r.PeakKiB));
  }
  state.counters["reads"] = reads / double(state.iterations());
  state.counters["records"] = records;
  state.counters["rss_mb"] = peak / 1024;
}

void BM_FreshRawRead(benchmark::State& state) { Fresh(state, "raw", ""); }
void BM_FreshWalkCity(benchmark::State& state) { Fresh(state, "walk", "(city = 'На*')"_a); }
void BM_FreshWalkBox(benchmark::State& state) { Fresh(state, "walk", Filters().Box); }
void BM_FreshWalkNone(benchmark::State& state) { Fresh(state, "walk", "(city = 'Ан*')"_a); }
void BM_FreshBindController(benchmark::State& state) { Fresh(state, "bind", ""); }
void BM_FreshDataModule(benchmark::State& state) { Fresh(state, "datamodule", ""); }
void BM_FreshSearchCountry(benchmark::State& state) { Fresh(state, "search", Filters().Country); }
void BM_FreshSearchBox(benchmark::State& state) { Fresh(state, "search", Filters().Box); }
void BM_FreshSearchNone(benchmark::State& state) {
  AnsiString none;
  for (const AnsiString& piece : orv::NameFilterPieces(1, "Антарктида"_a, 0, "*"_a)) none += piece;
  Fresh(state, "search", none);
}

void Runs(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_FreshRawRead)->Apply(Runs);
BENCHMARK(BM_FreshWalkCity)->Apply(Runs);
BENCHMARK(BM_FreshWalkBox)->Apply(Runs);
BENCHMARK(BM_FreshWalkNone)->Apply(Runs);
BENCHMARK(BM_FreshBindController)->Apply(Runs);
BENCHMARK(BM_FreshDataModule)->Apply(Runs);
BENCHMARK(BM_FreshSearchCountry)->Apply(Runs);
BENCHMARK(BM_FreshSearchBox)->Apply(Runs);
BENCHMARK(BM_FreshSearchNone)->Apply(Runs);

}  // namespace

// The child's work runs from main, once every part of the library has started.
int main(int argc, char** argv) {
  if (const char* work = std::getenv("ORV_FRESH_WORK")) RunChild(work);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
