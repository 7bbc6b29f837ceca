// Destroying a window tree while WM_DESTROY handlers destroy other windows of the same tree (a
// program that frees controls, and with them their windows, when it hears that one window goes).
#include <algorithm>
#include <functional>
#include <string>

#include "TestWindows.h"

namespace orv::test {
namespace {

using DestroyHandlers = TWindowTest;

// frame -> top -> a (-> a1), b (-> b1), c; a row's handler destroy windows of it from inside the walk.
struct TDestroyTree {
  HWND Frame, Top, A, A1, B, B1, C;
};

// What each window of the tree heard of its destruction, in order, as text: "top:D" for
// WM_DESTROY, "top:N" for WM_NCDESTROY.
std::string DestroyTrace(const std::vector<TRecorded>& log, const TDestroyTree& t) {
  const std::pair<HWND, const char*> names[] = {{t.Frame, "frame"}, {t.Top, "top"}, {t.A, "a"}, {t.A1, "a1"},
                                                {t.B, "b"},         {t.B1, "b1"},   {t.C, "c"}};
  std::string out;
  for (const TRecorded& m : log) {
    if (m.Message != WM_DESTROY && m.Message != WM_NCDESTROY) continue;
    for (const auto& [h, name] : names)
      if (h == m.Window) out += std::string(out.empty() ? "" : " ") + name + (m.Message == WM_DESTROY ? ":D" : ":N");
  }
  return out;
}

TEST_F(DestroyHandlers, EveryWindowHearsItsDestructionOnceWhenHandlersDestroyWindowsOfTheTree) {
  struct TRow {
    const char* Name;
    // Which window's WM_DESTROY acts, and what it destroys.
    std::function<HWND(const TDestroyTree&)> Hearer;
    std::function<std::vector<HWND>(const TDestroyTree&)> Destroys;
    const char* Expected;
  };
  // The walk goes parents first, each window's children from the top of their z-order: top, c,
  // b (b1), a (a1).
  const TRow rows[] = {
      {"a later sibling, with its child",
       [](const TDestroyTree& t) { return t.C; },
       [](const TDestroyTree& t) { return std::vector<HWND>{t.B}; },
       "top:D c:D b:D b1:D b1:N b:N a:D a1:D c:N a1:N a:N top:N"},
      {"its own parent, already told, and that parent's later sibling",
       [](const TDestroyTree& t) { return t.B1; },
       [](const TDestroyTree& t) { return std::vector<HWND>{t.B, t.A}; },
       "top:D c:D b:D b1:D a:D a1:D a1:N a:N c:N b1:N b:N top:N"},
      {"every window of the tree, itself and the root too",
       [](const TDestroyTree& t) { return t.B; },
       [](const TDestroyTree& t) { return std::vector<HWND>{t.C, t.A1, t.A, t.B1, t.B, t.Top}; },
       "top:D c:D b:D a1:D a1:N a:D a:N b1:D b1:N c:N b:N top:N"},
      {"the window the destroyed one lives in",
       [](const TDestroyTree& t) { return t.B; },
       [](const TDestroyTree& t) { return std::vector<HWND>{t.Frame}; },
       "top:D c:D b:D frame:D b1:D a:D a1:D c:N b1:N b:N a1:N a:N top:N frame:N"},
  };
  for (const TRow& row : rows) {
    TDestroyTree t{};
    t.Frame = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    t.Top = MakeChild(t.Frame, 0, 0, 200, 200);
    t.A = MakeChild(t.Top, 0, 0, 50, 50);
    t.A1 = MakeChild(t.A, 0, 0, 10, 10);
    t.B = MakeChild(t.Top, 60, 0, 50, 50);
    t.B1 = MakeChild(t.B, 0, 0, 10, 10);
    t.C = MakeChild(t.Top, 120, 0, 50, 50);
    const HWND hearer = row.Hearer(t);
    bool acted = false;
    Handlers[hearer] = [&](HWND, UINT m, WPARAM, LPARAM, bool&) -> LRESULT {
      if (m != WM_DESTROY || acted) return 0;
      acted = true;
      for (HWND h : row.Destroys(t)) EXPECT_TRUE(DestroyWindow(h)) << row.Name;
      return 0;
    };
    Clear();
    EXPECT_TRUE(DestroyWindow(t.Top)) << row.Name;
    EXPECT_TRUE(acted) << row.Name;
    EXPECT_EQ(DestroyTrace(Log, t), row.Expected) << row.Name;
    for (HWND h : {t.Top, t.A, t.A1, t.B, t.B1, t.C}) EXPECT_FALSE(IsWindow(h)) << row.Name;
    Handlers.clear();
    DestroyWindow(t.Frame);
  }
}

TEST_F(DestroyHandlers, AWindowAHandlerMovesOutOfTheTreeCanStillBeDestroyed) {
  for (const bool toDesktop : {true, false}) {
    HWND frame = Make(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND top = MakeChild(frame, 0, 0, 200, 200);
    HWND a = MakeChild(top, 0, 0, 50, 50);
    HWND c = MakeChild(top, 120, 0, 50, 50);
    // c hears WM_DESTROY before a (the top of the z-order first) and keeps a by moving it out.
    Handlers[c] = [&](HWND, UINT m, WPARAM, LPARAM, bool&) -> LRESULT {
      if (m == WM_DESTROY) SetParent(a, toDesktop ? nullptr : frame);
      return 0;
    };
    EXPECT_TRUE(DestroyWindow(top));
    Handlers.clear();
    ASSERT_TRUE(IsWindow(a)) << toDesktop;
    Clear();
    EXPECT_TRUE(DestroyWindow(a)) << toDesktop;
    EXPECT_FALSE(IsWindow(a)) << toDesktop;
    EXPECT_EQ(Count(a, WM_NCDESTROY), 1) << toDesktop;
    DestroyWindow(frame);
  }
}

}  // namespace
}  // namespace orv::test
