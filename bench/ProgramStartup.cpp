// links: X11 SDL2
// The real program's start on a real X server, seen from outside as a user sees it: from the
// program's exec to its splash window on the screen painted, and to its main window on the
// screen painted, against an empty SDL window made, filled and shown the same way (exec to
// painted) in the same run.
//
//   BM_ProgramStart   one start of build/app/orvane (or $ORV_PROGRAM) per iteration, killed once
//                     its main window shows painted; the iteration time is exec to the painted
//                     main window. Counters: splash_ms and main_ms (means; the splash over the
//                     starts in which it was seen painted, splash_seen their share), x_splash and
//                     x_main, the two over the empty window's time measured after each start;
//                     reads, the read calls (read, pread, readv) the program had made when its
//                     main window showed painted (a table read in smaller pieces shows in it).
//
// On the X server in DISPLAY, else on a virtual one (Xvfb) started for the run; no window manager
// runs on the virtual one. "Painted" is a pixel in the middle of the window that is not black
// (a window the desktop has mapped but nobody has drawn is black).
// With ORV_TABLE set to a town table (e.g. one of 1M towns from make_town_table --synthetic), the
// program is copied into a temporary folder with that table as its DB/ORVANE.DBF, and the run
// also reports the program's peak resident memory (rss_mb) and its ratio to the table's size
// (x_file); without it the program starts with its bundled table.
//   bench_ProgramStartup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   ORV_TABLE=/tmp/towns-1m.dbf bench_ProgramStartup ...
//   SDL_FRAMEBUFFER_ACCELERATION=1 bench_ProgramStartup ...   (the accelerated framebuffer)
#include <benchmark/benchmark.h>

#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <algorithm>
#include <string>
#include <thread>

#include "platform/backends/tests/support/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// The baseline's own process: this executable started again with ORV_EMPTY_SDL_WINDOW set opens
// one 210 x 91 window, fills it and shows it, then waits to be killed. It presents its surface
// as the program does (no accelerated framebuffer, unless the environment asks for one for both).
[[noreturn]] void RunEmptyWindow() {
  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(2);
  SDL_Window* w = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 210, 91,
                                   SDL_WINDOW_BORDERLESS);
  if (!w) std::_Exit(2);
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_Surface* s = SDL_GetWindowSurface(w);
    if (s) {
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0xEC, 0xE9, 0xD8));
      SDL_UpdateWindowSurface(w);
    }
    SDL_Delay(5);
  }
}

const bool kEmptyWindowChild = [] {
  if (std::getenv("ORV_EMPTY_SDL_WINDOW")) RunEmptyWindow();
  return false;
}();

// A started process, killed when it goes.
class TChild {
 public:
  TChild(const std::string& path, bool emptyWindow) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    if (emptyWindow) env.push_back("ORV_EMPTY_SDL_WINDOW=1");
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg = path;
    char* argv[] = {arg.data(), nullptr};
    Start = TClock::now();
    if (posix_spawn(&FPid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) FPid = 0;
  }
  ~TChild() { Stop(); }
  // Kills the process (when it still runs); its peak resident memory in KiB (0 when unknown).
  long Stop() {
    if (!FPid) return 0;
    kill(FPid, SIGKILL);
    rusage usage{};
    const pid_t ended = wait4(FPid, nullptr, 0, &usage);
    FPid = 0;
    return ended > 0 ? usage.ru_maxrss : 0;
  }
  // The read calls (read, pread, readv) the process has made so far, as the system counts them
  // (syscr in /proc/<pid>/io); -1 when unknown.
  long ReadCalls() const {
    if (!FPid) return -1;
    std::ifstream io("/proc/" + std::to_string(FPid) + "/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
      if (key == "syscr:") return value;
    return -1;
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  bool Started() const { return FPid != 0; }
  bool Ended() { return FPid && waitpid(FPid, nullptr, WNOHANG) == FPid && (FPid = 0, true); }
  TClock::time_point Start;

 private:
  pid_t FPid = 0;
};

// Whether `seen` holds for a mapped top-level window (given with its attributes).
template <class TSeen>
bool AnyMappedWindow(Display* x, TSeen seen) {
  Window parent = 0, root = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) found = seen(children[i], a);
  }
  if (children) XFree(children);
  return found;
}

// Whether a mapped top-level window of the size shows a drawn (not black) pixel in its middle.
bool PaintedWindowOfSize(Display* x, int width, int height) {
  return AnyMappedWindow(x, [&](Window w, const XWindowAttributes& a) {
    if (a.width != width || a.height != height) return false;
    XImage* image = XGetImage(x, w, width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool painted = (XGetPixel(image, 0, 0) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return painted;
  });
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The program copied beside a given town table (ORV_TABLE), removed when the run ends.
struct TProgramWithTable {
  fs::path Dir;
  std::string Program;
  TProgramWithTable(const std::string& program, const std::string& table) {
    char pattern[] = "/tmp/bench-start-XXXXXX";
    if (!mkdtemp(pattern)) return;
    Dir = pattern;
    std::error_code error;
    fs::create_directory(Dir / "DB", error);
    fs::create_symlink(fs::absolute(table), Dir / "DB" / "ORVANE.DBF", error);
    fs::copy_file(program, Dir / "orvane", error);
    if (!error) Program = (Dir / "orvane").string();
  }
  ~TProgramWithTable() {
    std::error_code error;
    if (!Dir.empty()) fs::remove_all(Dir, error);
  }
};

// How long a start may take before the run gives up: generous, for a loaded machine.
constexpr std::chrono::seconds kDeadline{120};

// Milliseconds from the child's exec until a window of the first size shows painted (`first`,
// -1 when none was seen) and until one of the second size does (the answer; -1 after the
// deadline or when the child ends).
double MillisecondsToPainted(Display* x, TChild& child, int width, int height, double* first = nullptr,
                             int firstWidth = 0, int firstHeight = 0) {
  if (first) *first = -1;
  while (TClock::now() - child.Start < kDeadline) {
    if (child.Ended()) return -1;
    const double now = std::chrono::duration<double, std::milli>(TClock::now() - child.Start).count();
    if (first && *first < 0 && PaintedWindowOfSize(x, firstWidth, firstHeight)) *first = now;
    if (PaintedWindowOfSize(x, width, height)) return now;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return -1;
}

void BM_ProgramStart(benchmark::State& state) {
  static orv::test::TXvfbDisplay display;
  if (!display.Ok()) {
    state.SkipWithError(display.Why().c_str());
    return;
  }
  const char* programEnv = std::getenv("ORV_PROGRAM");
  std::string program = programEnv ? programEnv : std::string(ORV_SOURCE_DIR) + "/build/app/orvane";
  if (!fs::exists(program)) {
    state.SkipWithError(("no program at " + program + " (set ORV_PROGRAM)").c_str());
    return;
  }
  const char* tableEnv = std::getenv("ORV_TABLE");
  std::unique_ptr<TProgramWithTable> withTable;
  double tableBytes = 0;
  if (tableEnv) {
    std::error_code error;
    tableBytes = double(fs::file_size(tableEnv, error));
    withTable = std::make_unique<TProgramWithTable>(program, tableEnv);
    if (error || withTable->Program.empty()) {
      state.SkipWithError((std::string("cannot start the program with the table ") + tableEnv).c_str());
      return;
    }
    program = withTable->Program;
  }
  Display* x = XOpenDisplay(nullptr);
  if (!x) {
    state.SkipWithError("the X server does not answer");
    return;
  }
  XSetErrorHandler(&IgnoreXError);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  double splash = 0, main = 0, empty = 0, reads = 0;
  bool readsKnown = true;
  long peakKiB = 0;
  int splashSeen = 0;
  for (auto _ : state) {
    double s = 0, m = 0;
    {
      TChild child(program, false);
      if (!child.Started()) {
        state.SkipWithError("the program could not be started");
        break;
      }
      m = MillisecondsToPainted(x, child, 652, 445, &s, 210, 91);
      const long calls = child.ReadCalls();
      if (calls < 0) readsKnown = false;
      reads += double(calls);
      peakKiB = std::max(peakKiB, child.Stop());
    }
    if (m < 0) {
      state.SkipWithError("no painted main window within the deadline");
      break;
    }
    state.SetIterationTime(m / 1000);
    if (s >= 0) {
      splash += s;
      ++splashSeen;
    }
    main += m;
    state.PauseTiming();
    {
      TChild child(self, true);
      const double e = MillisecondsToPainted(x, child, 210, 91);
      if (e < 0) {
        state.SkipWithError("no painted empty window within the deadline");
        break;
      }
      empty += e;
    }
    // Both windows gone before the next start.
    const TClock::time_point gone = TClock::now() + kDeadline;
    // (a killed client's windows go when the server has noticed its connection close)
    while (AnyMappedWindow(x, [](Window, const XWindowAttributes&) { return true; }) && TClock::now() < gone)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.ResumeTiming();
  }
  XCloseDisplay(x);
  if (empty <= 0) return;
  const double n = double(state.iterations());
  // The splash over the starts in which it was seen painted (a black splash is never seen).
  state.counters["splash_seen"] = splashSeen / n;
  if (splashSeen) {
    state.counters["splash_ms"] = splash / splashSeen;
    state.counters["x_splash"] = (splash / splashSeen) / (empty / n);
  }
  state.counters["main_ms"] = main / n;
  state.counters["empty_ms"] = empty / n;
  state.counters["x_main"] = main / empty;
  if (readsKnown) state.counters["reads"] = reads / n;
  state.counters["rss_mb"] = double(peakKiB) / 1024;
  if (tableBytes > 0) state.counters["x_file"] = double(peakKiB) * 1024 / tableBytes;
}
BENCHMARK(BM_ProgramStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
