// The real program on a real X display (a virtual one when none is set): started as a user
// starts it, its window found by the title "Орване", photographed, checked to be the painted main
// window, and closed by the desktop's close request. Skipped, saying why, where no X server can
// be started.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backends/tests/support/XvfbDisplay.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/drawing/Surface.h"
#include "tools/SyntheticTownTable.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// How long a test waits for what it expects of the program or the X server. Generous: on a
// loaded machine (one busy core shared with builds) the program's start and the server's answers
// take many times their usual second; a change that never comes costs the whole wait, and only in
// a failing test.
constexpr std::chrono::seconds kDeadline{120};

// Polls `seen` until it holds or the deadline passes; whether it held.
template <class TSeen>
bool WaitFor(TSeen seen, std::chrono::milliseconds deadline = kDeadline) {
  const TClock::time_point end = TClock::now() + deadline;
  for (;;) {
    if (seen()) return true;
    if (TClock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The program beside this test executable (the build puts both in the same folder).
fs::path ProgramPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "orvane"; }

// The program started as a user starts it; whatever way a test leaves, the program goes with it
// (a program left running keeps the test runner's output open and the run never ends).
class TRunningProgram {
 public:
  explicit TRunningProgram(const fs::path& program) {
    const std::string path = program.string();
    const char* argv[] = {path.c_str(), nullptr};
    if (posix_spawn(&FPid, path.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) FPid = 0;
  }
  TRunningProgram(const TRunningProgram&) = delete;
  TRunningProgram& operator=(const TRunningProgram&) = delete;
  ~TRunningProgram() { Kill(); }
  bool Started() const { return FPid != 0; }
  // Whether the program has ended (its status then in `status`), without waiting.
  bool Ended(int& status) {
    if (!FPid) return true;
    if (waitpid(FPid, &status, WNOHANG) != FPid) return false;
    FPid = 0;
    return true;
  }
  void Kill() {
    if (!FPid) return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = 0;
  }

 private:
  pid_t FPid = 0;
};

// The test's connection to the display. The program makes and destroys windows while the test
// walks the window tree (the splash window, menus), so a request about a window that has just
// gone fails; such failures are expected and must not end the test process (the default
// handler exits), which would leave the program and the server behind.
class TDisplayConnection {
 public:
  TDisplayConnection() : FDisplay(XOpenDisplay(nullptr)) {
    if (FDisplay) FPreviousHandler = XSetErrorHandler(&IgnoreError);
  }
  TDisplayConnection(const TDisplayConnection&) = delete;
  TDisplayConnection& operator=(const TDisplayConnection&) = delete;
  ~TDisplayConnection() {
    if (!FDisplay) return;
    XCloseDisplay(FDisplay);
    XSetErrorHandler(FPreviousHandler);
  }
  Display* Get() const { return FDisplay; }

 private:
  static int IgnoreError(Display*, XErrorEvent*) { return 0; }
  Display* FDisplay;
  XErrorHandler FPreviousHandler = nullptr;
};

// The text of a window's _NET_WM_NAME (UTF-8), else of its WM_NAME.
std::string WindowTitle(Display* x, Window w) {
  const Atom netName = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(x, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(x, w, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

// The first window below `root` (depth first) with the title, else 0.
Window FindWindowByTitle(Display* x, Window root, const std::string& title) {
  Window parent = 0, rootReturn = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, root, &rootReturn, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (WindowTitle(x, children[i]) == title) found = children[i];
    if (!found) found = FindWindowByTitle(x, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// What the X server shows of a window, as a surface.
orv::TSurface Photograph(Display* x, Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(x, w, &a);
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
  orv::TSurface shot(a.width, a.height);
  XImage* image = XGetImage(x, DefaultRootWindow(x), rx, ry, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) return orv::TSurface();
  for (int y = 0; y < a.height; ++y)
    for (int px = 0; px < a.width; ++px) shot.Row(y)[px] = orv::TPixel(XGetPixel(image, px, y) & 0xFFFFFF);
  XDestroyImage(image);
  return shot;
}

// The share of pixels in which two surfaces of one size agree (red, green and blue).
double Agreement(const orv::TSurface& a, const orv::TSurface& b, int bx, int by) {
  long same = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.Row(y)[x] & 0xFFFFFF) == (b.Row(y + by)[x + bx] & 0xFFFFFF)) ++same;
  return double(same) / (double(a.Width()) * a.Height());
}

// Each test's X display (a virtual one when none is set), the program beside the test and the
// test's connection to the display; a test is skipped, saying why, where there is no display.
class ProgramOnTheDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FDisplay.Ok()) GTEST_SKIP() << "no X display: " << FDisplay.Why();
    Program = ProgramPath();
    ASSERT_TRUE(fs::exists(Program)) << Program;
    FConnection = std::make_unique<TDisplayConnection>();
    X = FConnection->Get();
    if (!X) GTEST_SKIP() << "no X display: the server does not answer";
  }
  fs::path Program;
  Display* X = nullptr;

 private:
  orv::test::TXvfbDisplay FDisplay;
  std::unique_ptr<TDisplayConnection> FConnection;
};

// The top-level windows of the display that are mapped (the program's windows: no window
// manager frames them).
std::vector<Window> MappedWindows(Display* x) {
  std::vector<Window> mapped;
  Window parent = 0, root = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return mapped;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) mapped.push_back(children[i]);
  }
  if (children) XFree(children);
  return mapped;
}

// The window that holds the display's keyboard focus (0 for none, 1 for the pointer's root).
Window FocusWindow(Display* x) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x, &focus, &revert);
  return focus;
}

// The server's own input-faking extension, looked up at run time (a machine without it skips):
// the pointer moved and clicked, keys pressed and let go, as a user does them. Each call returns
// once the server has taken its input in, so that the program receives it in the order given.
class TFakeInput {
 public:
  TFakeInput() : FLibrary(dlopen("libXtst.so.6", RTLD_NOW)) {
    if (!FLibrary) return;
    FMotion = reinterpret_cast<TMotion>(dlsym(FLibrary, "XTestFakeMotionEvent"));
    FButton = reinterpret_cast<TButton>(dlsym(FLibrary, "XTestFakeButtonEvent"));
    FKey = reinterpret_cast<TKey>(dlsym(FLibrary, "XTestFakeKeyEvent"));
  }
  TFakeInput(const TFakeInput&) = delete;
  TFakeInput& operator=(const TFakeInput&) = delete;
  bool Ok() const { return FMotion && FButton && FKey; }
  void MoveTo(Display* x, int rootX, int rootY) const {
    FMotion(x, DefaultScreen(x), rootX, rootY, 0);
    XSync(x, False);
  }
  void Click(Display* x, int rootX, int rootY) const {
    MoveTo(x, rootX, rootY);
    FButton(x, 1, True, 0);
    XSync(x, False);
    FButton(x, 1, False, 0);
    XSync(x, False);
  }
  void Type(Display* x, KeySym key) const {
    FKey(x, XKeysymToKeycode(x, key), True, 0);
    XSync(x, False);
    FKey(x, XKeysymToKeycode(x, key), False, 0);
    XSync(x, False);
  }
  // Lower-case Latin letters, digits, '/', '-' and '.': the keys that need no Shift.
  void TypeText(Display* x, const std::string& text) const {
    for (char c : text) Type(x, c == '/' ? XK_slash : c == '-' ? XK_minus : c == '.' ? XK_period : KeySym(c));
  }

 private:
  using TMotion = int (*)(Display*, int, int, int, unsigned long);
  using TButton = int (*)(Display*, unsigned int, int, unsigned long);
  using TKey = int (*)(Display*, unsigned int, int, unsigned long);
  void* FLibrary;
  TMotion FMotion = nullptr;
  TButton FButton = nullptr;
  TKey FKey = nullptr;
};

// The program's main window once it stands on the screen with its pick lists filled (the
// splash, the one 210 x 91 window, gone); else 0 (the program ended, or the deadline passed).
Window WaitForFilledMainWindow(Display* x, TRunningProgram& running) {
  Window found = 0;
  WaitFor([&] {
    int status = 0;
    if (running.Ended(status)) return true;
    const Window window = FindWindowByTitle(x, DefaultRootWindow(x), "Орване");
    if (!window) return false;
    bool mainShown = false, splashShown = false;
    for (Window w : MappedWindows(x)) {
      XWindowAttributes a{};
      XGetWindowAttributes(x, w, &a);
      if (w == window && a.width == 652) mainShown = true;
      if (a.width == 210 && a.height == 91) splashShown = true;
    }
    if (mainShown && !splashShown) found = window;
    return found != 0;
  });
  return found;
}

// The filled main window (as WaitForFilledMainWindow) and, in `rx`, `ry`, its top left on the
// screen, where the tests aim their clicks from.
Window WaitForFilledMainWindowAt(Display* x, TRunningProgram& running, int& rx, int& ry) {
  const Window window = WaitForFilledMainWindow(x, running);
  Window child = 0;
  if (window) XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
  return window;
}

// A mapped top-level window that was not in `before`, larger than a hint; else 0 after the
// deadline.
Window WaitForNewPopup(Display* x, const std::vector<Window>& before) {
  Window found = 0;
  WaitFor([&] {
    for (Window w : MappedWindows(x)) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      XWindowAttributes a{};
      XGetWindowAttributes(x, w, &a);
      if (a.width > 50 && a.height > 20) found = w;
    }
    return found != 0;
  });
  return found;
}

// Waits until the keyboard focus is on the window; whether it came. A key typed before would
// reach another window, or none.
bool WaitForFocusOn(Display* x, Window w) {
  return WaitFor([&] { return FocusWindow(x) == w; });
}

// Whether `upper` lies above `lower` in the display's stacking order (both top-level).
bool StacksAbove(Display* x, Window upper, Window lower) {
  Window parent = 0, root = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
  int upperAt = -1, lowerAt = -1;  // the children come bottom first
  for (unsigned int i = 0; i < count; ++i) {
    if (children[i] == upper) upperAt = int(i);
    if (children[i] == lower) lowerAt = int(i);
  }
  if (children) XFree(children);
  return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

bool IsMapped(Display* x, Window w) {
  const std::vector<Window> mapped = MappedWindows(x);
  return std::find(mapped.begin(), mapped.end(), w) != mapped.end();
}

// Waits until the window is no longer mapped; whether it went.
bool WaitForUnmapped(Display* x, Window w) {
  return WaitFor([&] { return !IsMapped(x, w); });
}

TEST_F(ProgramOnTheDesktop, ShowsThePaintedMainWindowAndClosesOnTheDesktopsRequest) {
  Display* x = X;
  const fs::path& program = Program;

  TRunningProgram running(program);
  ASSERT_TRUE(running.Started());

  // The window, once the program has opened its table and filled its pick lists.
  Window window = 0;
  orv::TSurface shot;
  const orv::TSurface* expected = nullptr;
  orv::TSurface golden;
  ASSERT_TRUE(orv::ReadPng(std::string(ORV_SOURCE_DIR) + "/app/tests/golden/main.png", golden));
  double agreement = 0;
  int status = 0;
  bool ended = false;
  WaitFor([&] {
    if ((ended = running.Ended(status))) return true;
    if (!window) window = FindWindowByTitle(x, DefaultRootWindow(x), "Орване");
    if (!window) return false;
    XWindowAttributes a{};
    XGetWindowAttributes(x, window, &a);
    if (a.map_state != IsViewable) return false;
    shot = Photograph(x, window);
    // The desktop shows the client area the headless desktop draws inside its classic frame.
    if (shot.Width() == 652 && shot.Height() == 445) {
      expected = &golden;
      agreement = Agreement(shot, golden, 4, 23);
    }
    return agreement >= 0.9;
  });
  ASSERT_FALSE(ended) << "the program ended at once with status " << status;
  ASSERT_NE(window, 0u) << "no window titled Орване";
  ASSERT_EQ(shot.Width(), 652);
  ASSERT_EQ(shot.Height(), 445);
  ASSERT_NE(expected, nullptr);
  // Painted, and as the golden image of the main window shows it (focus and hot states aside).
  EXPECT_GE(agreement, 0.9);
  if (const char* out = std::getenv("ORV_SCREENSHOT_DIR")) orv::WritePng(shot, std::string(out) + "/main-window.png", false);

  // The desktop's close box.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &close);
  XFlush(x);
  status = -1;
  ASSERT_TRUE(WaitFor([&] { return running.Ended(status); })) << "the program did not end when its window was closed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}


// Started where no "DB" folder lies beside it, the program shows the connection error box on the
// desktop as one of its own windows: its Russian text readable (the desktop shows what the
// headless desktop draws in the golden image), Enter closes it and the program ends.
TEST_F(ProgramOnTheDesktop, TheConnectionErrorBoxIsReadableAndEnterClosesIt) {
  Display* x = X;
  const fs::path& program = Program;
  const TFakeInput input;
  if (!input.Ok()) GTEST_SKIP() << "no input-faking extension library (libXtst)";
  orv::TSurface golden;
  ASSERT_TRUE(orv::ReadPng(std::string(ORV_SOURCE_DIR) + "/app/tests/golden/connection_error_box.png", golden));
  const fs::path dir = fs::temp_directory_path() / ("orv-nodb-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(program, dir / "orvane");
  TRunningProgram running(dir / "orvane");
  ASSERT_TRUE(running.Started());
  Window box = 0;
  orv::TSurface shot;
  double agreement = 0;
  int status = -1;
  bool ended = false;
  WaitFor([&] {
    if ((ended = running.Ended(status))) return true;
    if (!box) box = FindWindowByTitle(x, DefaultRootWindow(x), "Ошибка");
    if (!box) return false;
    shot = Photograph(x, box);
    // The desktop shows the client area; the golden image has the classic frame around it.
    const int frameX = (golden.Width() - shot.Width()) / 2, frameY = golden.Height() - shot.Height() - frameX;
    if (shot.Width() > 0 && frameX >= 0 && frameY >= 0) agreement = Agreement(shot, golden, frameX, frameY);
    return agreement >= 0.9;
  });
  std::error_code ignored;
  ASSERT_FALSE(ended) << "the program ended before its box was seen, status " << status;
  ASSERT_NE(box, 0u) << "no window titled Ошибка";
  if (const char* out = std::getenv("ORV_SCREENSHOT_DIR")) orv::WritePng(shot, std::string(out) + "/connection-error-box.png", false);
  EXPECT_GE(agreement, 0.9);
  ASSERT_TRUE(WaitForFocusOn(x, box)) << "the box did not take the keyboard focus";
  input.Type(x, XK_Return);
  ended = WaitFor([&] { return running.Ended(status); });
  fs::remove_all(dir, ignored);
  ASSERT_TRUE(ended) << "Enter did not close the box";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
}

// Started with no desktop at all (no X11 or Wayland display in its environment), the program
// says so on its error output and ends with status 2 before it shows anything; it must not run
// unseen on a driver that draws off screen, waiting for input that never comes.
TEST(ProgramWithoutADesktop, SaysSoOnItsErrorOutputAndEndsWithStatusTwo) {
  const fs::path program = ProgramPath();
  ASSERT_TRUE(fs::exists(program)) << program;
  // An empty runtime folder: no Wayland desktop's socket is found in it by its default name.
  char pattern[] = "/tmp/orvane-no-desktop-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path runtime = pattern;
  const auto desktopSetting = [](const std::string& entry) {
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER="})
      if (entry.rfind(name, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!desktopSetting(*e)) env.push_back(*e);
  env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string path = program.string();
  const char* argv[] = {path.c_str(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ASSERT_EQ(spawned, 0);

  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::string errors;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, std::size_t(n));
  close(out[0]);
  std::error_code ignored;
  fs::remove_all(runtime, ignored);

  ASSERT_TRUE(ended) << "the program still runs without a desktop";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
  EXPECT_NE(errors.find("orvane: no desktop to show the window on: "), std::string::npos) << errors;
}


// A copy of the program in a folder of its own, with a large synthetic town table in "DB"
// beside it; removed with the folder.
class TProgramWithLargeTable {
 public:
  TProgramWithLargeTable(const fs::path& program, std::size_t towns) {
    FDir = fs::temp_directory_path() / ("orv-splash-" + std::to_string(getpid()));
    fs::remove_all(FDir);
    fs::create_directories(FDir / "DB");
    fs::copy_file(program, FDir / "orvane");
    orv::WriteSyntheticTownTable((FDir / "DB" / "ORVANE.DBF").string(), towns, 1);
  }
  ~TProgramWithLargeTable() {
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }
  TProgramWithLargeTable(const TProgramWithLargeTable&) = delete;
  TProgramWithLargeTable& operator=(const TProgramWithLargeTable&) = delete;
  fs::path Program() const { return FDir / "orvane"; }

 private:
  fs::path FDir;
};

// The splash window "Загрузка данных..." stands on the screen while the pick lists fill from a
// large table, painted: on a real X server it is mapped and exposed only after it is shown, and
// the fill that follows blocks the loop, so it stayed a black rectangle unless the program
// waited for the desktop to show it before the work started.
TEST_F(ProgramOnTheDesktop, TheSplashIsPaintedWhileALargeTableFills) {
  Display* x = X;
  const fs::path& program = Program;
  orv::TSurface golden;
  ASSERT_TRUE(orv::ReadPng(std::string(ORV_SOURCE_DIR) + "/app/tests/golden/splash.png", golden));
  TProgramWithLargeTable copy(program, 300000);
  TRunningProgram running(copy.Program());
  ASSERT_TRUE(running.Started());
  // Photographs of the splash window (210 x 91, the only mapped window of that size) until the
  // main window shows. One taken between the splash's mapping and its first paint shows it black,
  // however long that takes on a loaded machine; once painted, it must stay painted in every
  // photograph taken while it still stands alone on the screen.
  const auto look = [&](Window& splash, bool& mainShown) {
    splash = 0;
    mainShown = false;
    for (Window w : MappedWindows(x)) {
      XWindowAttributes a{};
      XGetWindowAttributes(x, w, &a);
      if (a.width == 210 && a.height == 91)
        splash = w;
      else if (a.width == 652 && FindWindowByTitle(x, DefaultRootWindow(x), "Орване") == w)
        mainShown = true;
    }
  };
  std::vector<double> afterPainted;  // the photographs after the first painted one
  orv::TSurface best;
  double bestAgreement = -1;
  int status = 0;
  bool ended = false, mainShown = false;
  WaitFor([&] {
    if ((ended = running.Ended(status))) return true;
    Window splash = 0;
    look(splash, mainShown);
    if (mainShown) return true;
    if (!splash) return false;
    orv::TSurface shot = Photograph(x, splash);
    Window still = 0;
    bool mainSince = false;
    look(still, mainSince);
    if (still != splash || mainSince || shot.Width() != 210 || shot.Height() != 91) return false;
    const double agreement = Agreement(shot, golden, 0, 0);
    if (bestAgreement >= 0.9) afterPainted.push_back(agreement);
    if (agreement > bestAgreement) {
      bestAgreement = agreement;
      best = std::move(shot);
    }
    return false;
  });
  running.Kill();
  ASSERT_FALSE(ended) << "the program ended with status " << status;
  ASSERT_TRUE(mainShown) << "the main window did not show";
  ASSERT_GE(bestAgreement, 0.0) << "the splash window was never seen";
  if (const char* out = std::getenv("ORV_SCREENSHOT_DIR")) orv::WritePng(best, std::string(out) + "/splash.png", false);
  // Painted as the headless desktop paints it.
  EXPECT_GE(bestAgreement, 0.9);
  const auto black = std::count_if(afterPainted.begin(), afterPainted.end(), [](double a) { return a < 0.9; });
  EXPECT_EQ(black, 0) << black << " of the " << afterPainted.size()
                      << " photographs after the first painted one do not show the painted splash";
}


// On a bare X server (no window manager, as here) the country combo box's list, opened with its
// button, takes the desktop's keyboard focus when it maps. Closed with Escape, the list must give
// the focus back: F4 typed next reaches the combo box, which opens its list again. The focus
// was left on the unmapped list and every control of the window was deaf to the keyboard.
TEST_F(ProgramOnTheDesktop, AfterAComboBoxListClosesWithEscapeTheKeyboardReachesTheComboBox) {
  Display* x = X;
  const TFakeInput input;
  if (!input.Ok()) GTEST_SKIP() << "no input-faking extension library (libXtst)";
  TRunningProgram running(Program);
  ASSERT_TRUE(running.Started());
  int rx = 0, ry = 0;
  const Window window = WaitForFilledMainWindowAt(x, running, rx, ry);
  ASSERT_NE(window, 0u) << "no filled main window titled Орване";
  // The button of "Страна:", the right end of the first combo box of "Страны и Орване".
  const std::vector<Window> before = MappedWindows(x);
  input.Click(x, rx + 593, ry + 61);
  const Window list = WaitForNewPopup(x, before);
  ASSERT_NE(list, 0u) << "the combo box's button opened no list";
  ASSERT_TRUE(WaitForFocusOn(x, list)) << "the opened list did not take the keyboard focus";
  input.Type(x, XK_Escape);
  ASSERT_TRUE(WaitForUnmapped(x, list)) << "Escape did not close the list";
  // The focus was left on the unmapped list, where the next key reached nobody.
  ASSERT_TRUE(WaitForFocusOn(x, window)) << "the keyboard focus did not come back to the main window";
  // Taken before the key: the list may be mapped again before the test looks.
  const std::vector<Window> closed = MappedWindows(x);
  input.Type(x, XK_F4);
  const Window again = WaitForNewPopup(x, closed);
  if (const char* out = std::getenv("ORV_SCREENSHOT_DIR"))
    orv::WritePng(Photograph(x, window), std::string(out) + "/combo-after-escape-and-f4.png", false);
  EXPECT_NE(again, 0u) << "F4 typed after the list closed did not reach the combo box";
}

// The export's file dialog answers a folder that does not exist with a message box; closed with
// Enter, the box gives the keyboard back to the dialog beneath, which Escape then closes. On a
// bare X server the box took the focus when it was mapped and left it nowhere when it went.
TEST_F(ProgramOnTheDesktop, AfterAMessageBoxClosesTheKeyboardReachesTheDialogBeneath) {
  Display* x = X;
  const TFakeInput input;
  if (!input.Ok()) GTEST_SKIP() << "no input-faking extension library (libXtst)";
  TRunningProgram running(Program);
  ASSERT_TRUE(running.Started());
  int rx = 0, ry = 0;
  const Window window = WaitForFilledMainWindowAt(x, running, rx, ry);
  ASSERT_NE(window, 0u) << "no filled main window titled Орване";
  // The pointer rests on the grid's left edge, outside the dialog to come.
  input.Click(x, rx + 8, ry + 250);
  ASSERT_TRUE(WaitForFocusOn(x, window)) << "the main window does not hold the keyboard focus";
  std::vector<Window> before = MappedWindows(x);
  input.Type(x, XK_F2);
  const Window dialog = WaitForNewPopup(x, before);
  ASSERT_NE(dialog, 0u) << "F2 opened no file dialog";
  ASSERT_EQ(WindowTitle(x, dialog), "Сохранить как");
  ASSERT_TRUE(WaitForFocusOn(x, dialog)) << "the file dialog did not take the keyboard focus";
  before = MappedWindows(x);
  input.TypeText(x, "/no-such-folder/towns.txt");
  input.Type(x, XK_Return);
  const Window box = WaitForNewPopup(x, before);
  ASSERT_NE(box, 0u) << "no message box for the missing folder";
  if (const char* out = std::getenv("ORV_SCREENSHOT_DIR"))
    orv::WritePng(Photograph(x, box), std::string(out) + "/missing-folder-box.png", false);
  ASSERT_TRUE(WaitForFocusOn(x, box)) << "the message box did not take the keyboard focus";
  input.Type(x, XK_Return);
  ASSERT_TRUE(WaitForUnmapped(x, box)) << "Enter did not close the box";
  // The box left the focus nowhere, where the next key reached nobody.
  ASSERT_TRUE(WaitForFocusOn(x, dialog)) << "the keyboard focus did not come back to the file dialog";
  input.Type(x, XK_Escape);
  EXPECT_TRUE(WaitForUnmapped(x, dialog)) << "Escape typed after the box closed did not reach the file dialog";
}

// A click on "Программа" in the real program's menu bar opens the menu as a popup window of
// the desktop just below the bar item.
TEST_F(ProgramOnTheDesktop, TheMenuOpensAsAPopupWindowBelowItsBarItem) {
  Display* x = X;
  const TFakeInput input;
  if (!input.Ok()) GTEST_SKIP() << "no input-faking extension library (libXtst)";
  TRunningProgram running(Program);
  ASSERT_TRUE(running.Started());
  int rx = 0, ry = 0;
  const Window window = WaitForFilledMainWindowAt(x, running, rx, ry);
  ASSERT_NE(window, 0u) << "no filled main window titled Орване";
  const std::vector<Window> before = MappedWindows(x);
  // "Программа", the first bar item, at the window's top left.
  input.Click(x, rx + 40, ry + 12);
  const Window menu = WaitForNewPopup(x, before);
  int mx = 0, my = 0;
  bool shown = false, hot = false, onTop = false;
  if (menu) {
    XWindowAttributes a{};
    XGetWindowAttributes(x, menu, &a);
    mx = a.x;
    my = a.y;
    // A photograph of the screen shows whatever covers the menu: it is the menu's only while the
    // menu stands above the main window, before and after it is taken.
    const auto photographAbove = [&](orv::TSurface& shot) {
      if (!StacksAbove(x, menu, window)) return false;
      shot = Photograph(x, menu);
      return shot.Width() > 0 && StacksAbove(x, menu, window);
    };
    orv::TSurface painted;
    shown = WaitFor([&] {
      return photographAbove(painted) && (painted.Row(painted.Height() / 2)[painted.Width() / 2] & 0xFFFFFF) != 0;
    });
    // The program handles its input in order: once the pointer moved onto the menu's first item
    // shows that item hot, what followed the click (the main window activated and raised, the
    // menu kept above it) has run.
    if (shown) {
      input.MoveTo(x, mx + a.width / 2, my + 12);
      hot = WaitFor([&] {
        orv::TSurface now;
        return photographAbove(now) && now.Width() == painted.Width() && now.Height() == painted.Height() &&
               Agreement(now, painted, 0, 0) < 1;
      });
      onTop = IsMapped(x, menu) && StacksAbove(x, menu, window);
    }
  }
  running.Kill();
  ASSERT_NE(menu, 0u) << "no menu window appeared";
  // Without a window manager nobody keeps a menu above the window it opened from.
  ASSERT_TRUE(shown) << "the menu never stood painted above the main window, where nobody sees it";
  ASSERT_TRUE(hot) << "the menu item under the pointer did not turn hot";
  // Nor, once the main window is raised, does the menu pass under it for a moment.
  EXPECT_TRUE(onTop) << "the menu lies under the main window, where nobody sees it";
  // Below the bar item: at its left edge (inside the bar's border and grip), under the bar.
  EXPECT_GE(mx, rx);
  EXPECT_LT(mx, rx + 30);
  EXPECT_GT(my, ry + 10);
  EXPECT_LT(my, ry + 40);
}

}  // namespace
